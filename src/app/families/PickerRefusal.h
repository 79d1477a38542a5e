#pragma once
// The opening refusal of a family's picker, shared by the code lists and the
// document editors.
#include "core/Dialogs.h"
#include <QString>

namespace qir {

// The text `refuse` gives for the window (when the picker has one), said to
// the operator; true when the picker is refused.
template <class Refuse, class Window>
bool pickerRefused(const Refuse& refuse, Window& w) {
    if (!refuse) return false;
    const QString why = refuse(w);
    if (why.isEmpty()) return false;
    dialogs().message(why);
    return true;
}

} // namespace qir
