#pragma once
// Typed contracts between windows.
//
// A window that another window opens with parameters says so in C++: it
// derives from its contract next to `Form`, its key in app/door/WindowKeys.inc
// carries the contract, and the caller asks the door for the contract
// (`contractOf<T>(win::TfrmX)`, app/door/WindowKey.h), never for a widget or
// dataset of the window by object name. The contracts live here, in the
// application framework, because windows of one area open windows of
// another. Choosing a row from a list is one contract for every list:
// PickList (app/door/Pick.h).
//
//   class TfrmUP : public Form, public WorkPlanWindow {
//       WorkPlanDatasets workPlanDatasets() override { return {dsUP, dsup_plan, dsup_plan_angajat}; }
//   };
//   contractOf<WorkPlanWindow>(win::TfrmUP).setFollowUpMode(FollowUpMode::Executie);
#include "app/door/Pick.h"
#include "app/door/WindowKeys.h"
#include "core/Dialogs.h"
#include "core/DocumentKey.h"
#include "core/Value.h"
#include "core/Window.h"
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace qir {

class Connection;
class Dataset;
struct DocCommand;
class Session;
class TCodeListWindow;

// --- report filters: tick lists ---------------------------------------------
// A report filter lets the operator tick several rows of a list (partner
// groups, partners, locations, article groups, articles, commission agents).
// The list stages its rows for this choice only, shows them modally and, on
// "Accepta", hands back the ticked codes as values; closing it otherwise
// answers nothing.
struct TickRequest {
    // Offer only the rows of these groups and those without a group (the
    // partner and article lists after their groups were ticked); unset: all.
    std::optional<QStringList> groups = std::nullopt;
    // The report's own restriction of the offered rows: an SQL condition on
    // the list's table written by the program (never the operator's text).
    QString condition = {};
    // The partner-group list: the reporting partners of the conversion table
    // (`partener_conversie.partener_nou`) in place of the groups.
    bool reportingPartners = false;
};

struct TickChoice {
    QStringList codes; // the ticked codes, in code order
    QStringList names; // their names, where the list has them (partner groups)
    // The codes as quoted SQL literals joined by "," (empty when none was
    // ticked), ready for "in (...)".
    QString quoted;
    QString quotedNames; // the names the same way
};

class TickList {
public:
    virtual ~TickList() = default;
    virtual std::optional<TickChoice> chooseTicked(const TickRequest& request = {}) = 0;
};

// --- windows opened on one partner or one article ---------------------------
// The partner card's detail windows, the further functions of the partner and
// article lists: the caller hands the key over, the window reopens its rows
// for it (a null key: none chosen), then the caller shows it.

class PartnerWindow {
public:
    virtual ~PartnerWindow() = default;
    virtual void openOnPartner(const Value& partener) = 0;
};

class ArticleWindow {
public:
    virtual ~ArticleWindow() = default;
    virtual void openOnArticle(const Value& articol) = 0;
};

// --- work plans: TfrmUP ---------------------------------------------------

enum class FollowUpMode {
    Proiectare, // design follow-up: plans and their people editable
    Executie, // execution follow-up: plans read-only
};

// The work-plan window. The menu sets the follow-up mode, then shows it with
// its search window.
class WorkPlanWindow {
public:
    virtual ~WorkPlanWindow() = default;

    // The window closes its plans and their employees and sets what may be
    // changed in this mode (design: the planned fields and the line's start;
    // execution: neither, the employees read only); the settings hold when
    // it reopens them.
    virtual void setFollowUpMode(FollowUpMode mode) = 0;
    // The plan fields that only the design follow-up changes.
    static const QStringList& plannedFields();
};

// --- Gantt charts of the work plans: TfrmPerioada, TfrmGanttPer -------------------

// A period chosen by the operator.
struct Period {
    QDate start, end;
};

// The period dialog of the Gantt analysis: asks the period (modal) and fills
// the session's table `tempgantt` for it.
class GanttPeriodDialog {
public:
    virtual ~GanttPeriodDialog() = default;
    // Shows the dialog modally; the period when the operator confirmed.
    virtual std::optional<Period> askPeriod() = 0;
    // Fills tempgantt (on `conQIR`, where the chart reads it) for the period.
    virtual void fillTempGantt(const Period& p) = 0;
};

// The Gantt chart window over `tempgantt`.
class GanttChartWindow {
public:
    virtual ~GanttChartWindow() = default;
    // Reads tempgantt again and numbers its rows in the chart's order
    // (`ordine` 1, 2, ...).
    virtual void readNumbered() = 0;
    virtual int showModalChart() = 0;

    // The whole analysis: the period, a fresh tempgantt on the session's
    // conQIR, the chart's rows read and numbered, then the chart (modal).
    // Nothing happens when the period is cancelled.
    static void runAnalysis(Session& s, GanttPeriodDialog& perioada, GanttChartWindow& chart);
};

// --- windows opened on one document or one of its lines --------------------
// TfrmVerifStocTerminaleMobile ("Scanari", on the document), TfrmSeriiProduse
// (serial numbers of a line): the document editor sets the key, then shows
// the window modally.

struct DocumentLineRef {
    QDate dataDoc;
    QString tipDoc, nrDoc;
    int scv = 0; // 0: the whole document
    QString articol; // the line's article (lines only)
};

class DocumentSideWindow {
public:
    virtual ~DocumentSideWindow() = default;
    virtual void openOn(const DocumentLineRef& ref) = 0;
    // A document editor's command that opens the registered side window on
    // its document, modally (nothing without a document).
    static DocCommand command(const QString& caption, KeyOf<DocumentSideWindow> window);
    // The same, the window shown beside the editor (the caller goes on).
    static DocCommand modelessCommand(const QString& caption, KeyOf<DocumentSideWindow> window);
};

// --- a document editor opened on one document ------------------------------
// The one way to open a document in its editor (every editor of the
// document-editor family offers it: app/families/DocEditorWindow.h): a window that
// made the document (a client order), a list or a search shows it in its
// own editor.

enum class OpenMode {
    Modeless, // shown, the caller goes on
    Modal, // returns when the operator closes the editor
};

class DocumentEditorWindow {
public:
    virtual ~DocumentEditorWindow() = default;
    // The editor on the document (data_doc, tip_doc, nr_doc), shown. Pending
    // edits are the editor's to keep or drop as it always does; a document
    // that is not there leaves what the editor shows for a missing one.
    virtual void show(const DocumentKey& key, OpenMode mode) = 0;
};

// --- a document generated from a base document: TfrmGenereazaDoc ----------
// The client order's delivery order from its reservations: the caller hands
// the base document over with the proposed date, kind and number of the new
// one; the window shows them without waiting, the operator may change them,
// and "Genereaza Documentul" generates, reports and closes.

class DocumentFromBaseWindow {
public:
    virtual ~DocumentFromBaseWindow() = default;
    virtual void proposeFromBase(const QDate& dataBaza, const QString& tipBaza, const QString& nrBaza,
                                 const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc) = 0;
};

// --- a partner's delegate on a document: TfrmDelegat ------------------------

class DelegatePasswordCheck {
public:
    virtual ~DelegatePasswordCheck() = default;
    // True when `nume` may be the partner's delegate on a document: it has no
    // password, or the operator typed it (asked here). A wrong password raises
    // "Parola gresita !"; a cancelled question raises AbortSilently.
    virtual bool delegateAccepted(Connection& conn, const Value& partener, const Value& nume) = 0;
};

// --- a spreadsheet staged for an import: TfrmImportDocPoz_NP_BC_din_excel ----

class SheetImportWindow {
public:
    virtual ~SheetImportWindow() = default;
    // Shown modally: the sheet the operator chooses (a workbook or the
    // clipboard) staged in the temporary table `table` of the session's
    // pgConn, one text column per header. True when it was staged.
    virtual bool stageSheetInto(const QString& table) = 0;
};

// --- lines pasted from the clipboard: TfrmImportDocPozFromClipBoard ----------

class ClipboardLinesWindow {
public:
    virtual ~ClipboardLinesWindow() = default;
    // Shown without waiting over the document an editor has open (opener:
    // "frmAvz_C_" for a delivery note, "frmClientFacturiInterne_pg" for a
    // client invoice); `changed` runs after every transfer, also a refused one.
    virtual void openOnDocument(const DocumentLineRef& doc, const QString& opener, std::function<void()> changed) = 0;
};

// --- stock views of a document, for the editors of other areas --------------

// TfrmVerifScadStoc: the document's lines sold below the price of the lots
// they took.
class BelowStockPriceCheck {
public:
    virtual ~BelowStockPriceCheck() = default;
    // Opens the check for the document (scv unused); shows the window
    // non-modally with its message only when such a line exists.
    virtual bool checkBelowStockPrice(const DocumentLineRef& doc) = 0;
};

// TfrmOfertaStoc: the document's articles against the stock of a warehouse
// and its sub-warehouses, shown modally.
class StockAvailabilityWindow {
public:
    virtual ~StockAvailabilityWindow() = default;
    virtual void showAvailability(const DocumentLineRef& doc, const QString& magazieSursa) = 0;
};

// TfrmQZ_Stoc_Curent: the lots of one article with a balance, in one
// warehouse (an empty warehouse: in every warehouse), shown without waiting.
class CurrentStockWindow {
public:
    virtual ~CurrentStockWindow() = default;
    virtual void showCurrentStock(const Value& articol, const QString& magazie) = 0;
};

// --- collections of a client invoice ----------------------------------------
// TfrmFactIncasCh_INC_pg (cash), TfrmFactIncasDecont_pg (settlement),
// TfrmFactIncasBO_INC_pg, TfrmFactIncasCEC_INC_pg, TfrmFactIncasCard_pg,
// TfrmFactIncasB_Cadou_pg, TfrmFactIncasB_Masa_pg, TfrmFactIncasVOU_INC_pg:
// the invoice editor hands over the invoice's key; the window reads the
// invoice itself, makes its opening checks, shows itself modally and calls
// `written` after every collection it stored (the editor re-reads the
// invoice). The financial documents of an invoice (TfrmDoc_fin_show) open
// as a DocumentSideWindow on the invoice's key.

class InvoiceCollectionWindow {
public:
    virtual ~InvoiceCollectionWindow() = default;
    virtual void collectInvoice(const DocumentLineRef& invoice, const std::function<void()>& written) = 0;
};

// --- consignment notes (AWB) of a document: TfrmAWB_Vizualizare_Gen --------
// The courier entries of the client invoice, delivery-note and repair-sheet
// menus: the editor lists `entries(kind)` in its menu and hands the chosen
// caption and its document over; the integrations choose the lines, issue
// the note with the courier and list, print and delete the notes.

class ConsignmentNotes {
public:
    virtual ~ConsignmentNotes() = default;
    virtual void runEntry(const QString& caption, const DocumentLineRef& doc) = 0;
    // The entries of a document kind (FactCI, AVZ_C, RepServ), in menu
    // order; `olderEditor`: those of the kind's older editor (no Memex; the
    // older delivery note also lists and forgets its Fan Courier notes).
    static QStringList entries(const QString& tipDoc, bool olderEditor = false);
    // The entries appended to a document editor's menu (guarded: refused
    // while the document has pending edits); each hands the editor's
    // document over to the registered window.
    static void addMenuEntries(QList<DocCommand>& menu, const QString& tipDoc, bool olderEditor = false);
    static ConsignmentNotes& window() { return contractOf<ConsignmentNotes>(win::TfrmAWB_Vizualizare_Gen); }
};

// --- the courier transport cost of a document's products: TfrmCalculatorTransport
// The repair sheet hands over its key, its client and the client's locality
// (the tariff follows the locality) and the articles whose cost is wanted;
// the calculator shows their gross weights and the cost, the operator may
// change the weight, add kilometres and drop the collector account.

struct TransportCostRequest {
    DocumentLineRef doc;
    QString partener, localitate;
    QStringList articole; // in the caller's order, repeats kept
};

struct TransportCost {
    QStringList articole; // the calculator's list, in its order
    Decimal valTransport; // the total cost ("Valoare Transport")
};

class TransportCalculator {
public:
    virtual ~TransportCalculator() = default;
    // Shown modally; the list and the total when the operator pressed "Ok".
    virtual std::optional<TransportCost> calculateTransport(const TransportCostRequest& r) = 0;
};

// --- the vouchers of a production launch: TfrmBonConsum --------------------

class LaunchVoucherPrint {
public:
    virtual ~LaunchVoucherPrint() = default;
    // The list of the vouchers issued by the launch of `launch`; false when
    // there were none.
    virtual bool printLaunchVouchers(Connection* conn, const QDateTime& launch, QWidget* parent) = 0;
};

// --- split VAT and discount of a client invoice: TfrmSplitTVA,
// TfrmPlatiDetaliat_SplitTVA, TfrmClientDiscount ------------------------------

class SplitVatWindow {
public:
    virtual ~SplitVatWindow() = default;
    // Distributes the invoice's payments made since `dataIncepSplitTva`
    // between base and VAT (o_repartizare_plati_split_tva) on `conn`, the
    // editor's session, and shows the result without waiting.
    virtual void showSplitVat(Connection* conn, const Value& dataDoc, const Value& tipDoc, const Value& nrDoc,
                              const Value& dataIncepSplitTva) = 0;
};

// The own company's split VAT as the tax authority's VAT register says it
// (the integrations' hidden window TfrmAnafTva), asked by the invoice
// editor's split-VAT entries before they distribute the payments.
class SplitVatRegister {
public:
    virtual ~SplitVatRegister() = default;
    // The date from which the company of fiscal code `codCci` applies split
    // VAT (null when the register gives none). Raises UserError with the
    // operator's text: "err.apel getMFinanteInformation=" + the register's
    // message, "Nu sunteti firma aplicanta de SplitTVA!", or the failure of
    // the request (the code refused, the service down or answering garbage).
    virtual QDate splitVatStart(const QString& codCci) = 0;
};

class DiscountDialog {
public:
    virtual ~DiscountDialog() = default;
    // Shows the document's `proc_discount_initial` (read only) and
    // `proc_discount_aplicat`, as the editor hands them, modally. On OK the
    // typed applied percentage (an empty field counts as 0); nothing on
    // Cancel. The editor writes it into its own row and posts.
    virtual std::optional<Decimal> editDiscount(const Value& procInitial, const Value& procAplicat) = 0;
};

// The rate of a currency at a document's date (the rates window of the
// document editors). `rateAt` shows the rates of `moneda` at `dataCurs`
// modally; when there is none a row for exactly that date and currency is
// started for the operator to type and save. After "Ok" the row's
// `curs_bnr`; nothing on Cancel or when no rate was saved.
class ExchangeRateWindow {
public:
    virtual ~ExchangeRateWindow() = default;
    virtual std::optional<Decimal> rateAt(const QString& moneda, const QDate& dataCurs) = 0;
};

} // namespace qir
