#pragma once
// Windows that this build does not have yet: the operator is told so
// instead of an error.
#include "app/WindowKey.h"
#include <QString>

namespace qir {

class Form;

// "Fereastra "<caption>" nu este inca disponibila in aceasta versiune."
QString notAvailableText(const QString& caption);

// The window registered under `className` when this build has it; otherwise
// tells the operator that it is not available yet (an information message)
// and returns nullptr.
Form* windowOrNotAvailable(const QString& className, const QString& caption);
inline Form* windowOrNotAvailable(AnyWindowKey key, const QString& caption) {
    return windowOrNotAvailable(key.className(), caption);
}

} // namespace qir
