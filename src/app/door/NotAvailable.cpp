/*
 * Looks a window up by key and, when there is none, tells the operator and returns nullptr, so
 * callers must test the result before use.
 */
#include "app/door/NotAvailable.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"

namespace qir {

QString notAvailableText(const QString& caption) {
    return QStringLiteral("Fereastra \"%1\" nu este inca disponibila in aceasta versiune.").arg(caption);
}

Form* windowOrNotAvailable(AnyWindowKey key, const QString& caption) {
    if (Form* f = findWindow(key)) return f;
    dialogs().message(notAvailableText(caption), MessageKind::Information);
    return nullptr;
}

} // namespace qir
