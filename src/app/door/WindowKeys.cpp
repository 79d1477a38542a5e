/*
 * Turns the key lists into one run-time catalogue and opens windows by key name. Each .inc list is
 * expanded into rows holding the name, the pending flag and a contract check; rows named in
 * built.inc then lose the flag. The door functions below do not consult that catalogue: they ask
 * WindowRegistry, so whether a window is available depends on its registration alone.
 */
#include "app/door/WindowKeys.h"
#include "app/door/keys/CollectionsKeys.h"
#include "app/door/keys/DeliveryKeys.h"
#include "app/door/keys/IntegrationsKeys.h"
#include "app/door/keys/InvoicesKeys.h"
#include "app/door/keys/MasterdataKeys.h"
#include "app/door/keys/OrdersKeys.h"
#include "app/door/keys/ProductionKeys.h"
#include "app/door/keys/StockKeys.h"
#include "app/door/CreditInformationWindow.h"
#include "app/door/DocumentContracts.h"
#include "app/door/EInvoiceUpload.h"
#include "app/door/EdiTransmission.h"
#include "app/door/LinkedReceiptPrint.h"
#include "app/door/NeedsAnalysis.h"
#include "app/door/Pick.h"
#include "app/door/WindowContracts.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include <cstring>

namespace qir {

namespace {
// The fold is true for a key without contracts. Each contract must be a complete type here for
// dynamic_cast, hence the contract headers included above.
template <class... Contracts>
bool offersAll(Form& f) {
    return ((dynamic_cast<Contracts*>(&f) != nullptr) && ...);
}

// Every key as declared: the first catalogue, then the areas' own lists.
std::vector<WindowKeyInfo> declaredKeys() {
    return {
#define QIR_WINDOW(Name, ...) {#Name, false, &offersAll<__VA_ARGS__>},
#define QIR_PENDING(Name, ...) {#Name, true, &offersAll<__VA_ARGS__>},
#include "app/door/WindowKeys.inc"
#include "app/door/keys/masterdata.inc"
#include "app/door/keys/stock.inc"
#include "app/door/keys/production.inc"
#include "app/door/keys/invoices.inc"
#include "app/door/keys/integrations.inc"
#include "app/door/keys/collections.inc"
#include "app/door/keys/delivery.inc"
#include "app/door/keys/orders.inc"
#undef QIR_WINDOW
#undef QIR_PENDING
    };
}

// Windows built since their key was declared QIR_PENDING (app/door/keys/built.inc).
const std::vector<WindowKeyInfo>& catalogue() {
    // Built once, at the first call, so the reference handed out stays valid until the program
    // ends.
    static const std::vector<WindowKeyInfo> keys = [] {
        static const char* const built[] = {
#define QIR_BUILT(Name) #Name,
#include "app/door/keys/built.inc"
#undef QIR_BUILT
            nullptr};
        std::vector<WindowKeyInfo> all = declaredKeys();
        // Clears the flag of each pending row named in built.inc; a name there that matches no
        // pending row changes nothing. The closing nullptr ends the inner loop and keeps the array
        // valid when built.inc is empty.
        for (WindowKeyInfo& k : all)
            for (const char* const* b = built; *b; ++b)
                if (k.pending && std::strcmp(k.name, *b) == 0) k.pending = false;
        return all;
    }();
    return keys;
}
} // namespace

const std::vector<WindowKeyInfo>& allWindowKeys() { return catalogue(); }

namespace door {

Form* find(const char* name) { return WindowRegistry::instance(QString::fromLatin1(name)); }

Form& resolve(const char* name) {
    // Goes through find(), so a first call also creates the window.
    if (Form* f = find(name)) return *f;
    throw UserError(QStringLiteral("Fereastra %1 nu este disponibila.").arg(QString::fromLatin1(name)));
}

void refuseContract(const char* name) {
    throw UserError(QStringLiteral("Fereastra %1 nu ofera legatura ceruta.").arg(QString::fromLatin1(name)));
}

} // namespace door
} // namespace qir
