/*
 * Builds the table of window keys from one shared list and looks windows up by name, either
 * returning null or raising the operator's message.
 */
#include "app/WindowKeys.h"
#include "app/NotAvailable.h"
#include "app/WindowRegistry.h"
#include "core/Dialogs.h"

namespace qir {

const std::vector<WindowKeyInfo>& allWindowKeys() {
    // The list is expanded in place: QIR_WINDOW entries get false, QIR_PENDING entries true, and
    // #Name turns each name into text.
    static const std::vector<WindowKeyInfo> keys = {
#define QIR_WINDOW(Name, ...) {#Name, false},
#define QIR_PENDING(Name, ...) {#Name, true},
#include "app/WindowKeys.inc"
#undef QIR_WINDOW
#undef QIR_PENDING
    };
    return keys;
}

namespace door {

Form* find(const char* name) { return WindowRegistry::instance(QString::fromLatin1(name)); }

Form& resolve(const char* name) {
    if (Form* f = find(name)) return *f;
    throw UserError(QStringLiteral("Fereastra %1 nu este disponibila.").arg(QString::fromLatin1(name)));
}

void refuseContract(const char* name) {
    throw UserError(QStringLiteral("Fereastra %1 nu ofera legatura ceruta.").arg(QString::fromLatin1(name)));
}

} // namespace door
} // namespace qir
