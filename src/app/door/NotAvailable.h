#pragma once
// Windows that this build does not have yet: the operator is told so
// instead of an error.
#include "app/door/WindowKey.h"
#include <QString>

namespace qir {

class Form;

// "Fereastra "<caption>" nu este inca disponibila in aceasta versiune."
QString notAvailableText(const QString& caption);

// The window of `key` when this build has it; otherwise tells the operator
// that it is not available yet (an information message) and returns nullptr.
Form* windowOrNotAvailable(AnyWindowKey key, const QString& caption);

} // namespace qir
