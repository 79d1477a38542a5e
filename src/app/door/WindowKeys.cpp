#include "app/door/WindowKeys.h"
#include "app/door/DocumentContracts.h"
#include "app/door/EInvoiceUpload.h"
#include "app/door/EdiTransmission.h"
#include "app/door/Pick.h"
#include "app/door/WindowContracts.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"

namespace qir {

namespace {
template <class... Contracts>
bool offersAll(Form& f) {
    return ((dynamic_cast<Contracts*>(&f) != nullptr) && ...);
}
} // namespace

const std::vector<WindowKeyInfo>& allWindowKeys() {
    static const std::vector<WindowKeyInfo> keys = {
#define QIR_WINDOW(Name, ...) {#Name, false, &offersAll<__VA_ARGS__>},
#define QIR_PENDING(Name, ...) {#Name, true, &offersAll<__VA_ARGS__>},
#include "app/door/WindowKeys.inc"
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
