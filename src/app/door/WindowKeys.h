#pragma once
// The catalogue of window keys: every window that other code reaches, with
// the contracts it offers (app/door/WindowKey.h). The list itself is
// app/door/WindowKeys.inc, one line per window:
//
//   QIR_WINDOW(TfrmMoneda, PickList)        a window of this version
//   QIR_PENDING(TfrmPolitica_Pret)          a window this version does not have
//                                           yet: callers are written against its
//                                           key, the door answers that it is not
//                                           available
//
// A window's registration (QIR_REGISTER_WINDOW in app/door/WindowRegistry.h) takes
// its key from here: a window without a key, or whose class does not offer
// its key's contracts, does not compile.
//
// Every source sees this list, so a line changed here rebuilds nearly the
// whole program. New windows therefore take their key from their area's own
// list (app/door/keys/<area>.inc, declared by app/door/keys/<Area>Keys.h,
// which only the window and its callers include), and a window built against
// a QIR_PENDING line is listed in app/door/keys/built.inc until this list is
// next changed anyway.
#include "app/door/WindowKey.h"
#include <vector>

namespace qir {

// The contracts keys carry (declared in app/door/WindowContracts.h,
// app/door/DocumentContracts.h, app/door/Pick.h and the other contract headers).
class ArticleWindow;
class BelowStockPriceCheck;
class ClipboardLinesWindow;
class ConsignmentNotes;
class CreditInformationWindow;
class CurrentStockWindow;
class DelegatePasswordCheck;
class DeliveryDetailsDialog;
class DiscountDialog;
class DocumentEditorWindow;
class DocumentFromBaseWindow;
class DocumentLocalPrint;
class DocumentSideWindow;
class EInvoiceUpload;
class EdiTransmission;
class ExchangeRateWindow;
class GanttChartWindow;
class GanttPeriodDialog;
class InvoiceCollectionWindow;
class LaunchVoucherPrint;
class LinkedReceiptReport;
class PartnerWindow;
class PickList;
class SheetImportWindow;
class SplitVatRegister;
class SplitVatWindow;
class StockAvailabilityWindow;
class StockOfferWindow;
class TickList;
class TransportCalculator;
class WorkPlanWindow;

namespace win {
#define QIR_WINDOW(Name, ...) inline constexpr WindowKey<__VA_ARGS__> Name{#Name};
#define QIR_PENDING(Name, ...) inline constexpr WindowKey<__VA_ARGS__> Name{#Name};
#include "app/door/WindowKeys.inc"
#undef QIR_WINDOW
#undef QIR_PENDING
} // namespace win

struct WindowKeyInfo {
    const char* name;
    bool pending; // not in this version yet
    // Whether a window offers every contract of the key (the registered
    // window, made: what the compiler cannot see of a family's configured
    // windows).
    bool (*offersContracts)(Form& window);
};
// Every key of the catalogue, in its order.
const std::vector<WindowKeyInfo>& allWindowKeys();

} // namespace qir
