#pragma once
// Typed contracts between windows.
//
// A window that another window opens with parameters says so in C++: it
// derives from its contract next to `Form` and the caller asks the registry
// for the contract (`contractOf<T>("TfrmX")`), never for a widget or dataset
// of the window by object name. The contracts live here, in the application
// framework, because the menu (framework) opens windows of the areas; a
// contract between two windows of the same area lives in that area.
//
//   class TfrmUP : public Form, public WorkPlanWindow {
//       WorkPlanDatasets workPlanDatasets() override { return {dsUP, dsup_plan, dsup_plan_angajat}; }
//   };
//   contractOf<WorkPlanWindow>("TfrmUP").setFollowUpMode(FollowUpMode::Executie);
#include "core/Dialogs.h"
#include "core/Value.h"
#include "core/Window.h"
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace qir {

class Connection;
class Dataset;
class Session;

// The window registered under `className`, as its contract; raises with the
// operator's text when the window is missing or does not offer it.
Form& registeredWindow(const QString& className);
template <class Contract> Contract& contractOf(const QString& className) {
    Form& f = registeredWindow(className);
    if (auto* c = dynamic_cast<Contract*>(&f)) return *c;
    throw UserError(QStringLiteral("Fereastra %1 nu ofera legatura ceruta.").arg(className));
}

// --- lists that hand a row over through their card: TfrmArticol, TfrmPartener

// Shown modally for a choice; the chosen row's fields are then read from the
// list's card (the hand-over dataset), a field the card lacks as null.
class CardPickWindow {
public:
    virtual ~CardPickWindow() = default;
    // true when the operator chose a row with "Ok"
    virtual bool pickRow() = 0;
    virtual Value pickedValue(const QString& field) = 0;
};

// --- the article list: TfrmArticol ---------------------------------------

// The chosen article, as the other areas copy it.
struct ArticleRow {
    Value articol; // the key
    Value codArt;  // cod_art
    Value um;
};

enum class ArticleChoice {
    Any,
    FinishedProducts, // da_nu_produs_finit
    Operations,       // da_nu_operatie (labour and other operations)
};

// The article picker: the list shown modally (restricted when asked).
class ArticlePickWindow {
public:
    virtual ~ArticlePickWindow() = default;
    // The article the operator chose with "Ok", or nothing.
    virtual std::optional<ArticleRow> pickArticleRow(ArticleChoice choice = ArticleChoice::Any) = 0;
};

// --- work plans: TfrmUP ---------------------------------------------------

enum class FollowUpMode {
    Proiectare, // design follow-up: plans and their people editable
    Executie,   // execution follow-up: plans read-only
};

// The datasets of the work-plan window the follow-up mode acts on.
struct WorkPlanDatasets {
    Dataset& dsUP;
    Dataset& dsup_plan;
    Dataset& dsup_plan_angajat;
};

// The work-plan window. The menu sets the follow-up mode, then shows it with
// its search window.
class WorkPlanWindow {
public:
    virtual ~WorkPlanWindow() = default;
    virtual WorkPlanDatasets workPlanDatasets() = 0;

    // Closes the two plan datasets and sets what may be changed in this mode;
    // the settings hold when the window reopens them.
    void setFollowUpMode(FollowUpMode mode);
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
    virtual Dataset& ganttDataset() = 0; // dsGantt
    virtual int showModalChart() = 0;

    // The whole analysis: the period, a fresh tempgantt on the session's
    // conQIR, the rows numbered in the chart's order (`ordine` 1, 2, ...),
    // then the chart (modal). Nothing happens when the period is cancelled.
    static void runAnalysis(Session& s, GanttPeriodDialog& perioada, GanttChartWindow& chart);
};

// --- windows opened on one document or one of its lines --------------------
// TfrmVerifStocTerminaleMobile ("Scanari", on the document), TfrmSeriiProduse
// (serial numbers of a line): the document editor sets the key, then shows
// the window modally.

struct DocumentLineRef {
    QDate dataDoc;
    QString tipDoc, nrDoc;
    int scv = 0;          // 0: the whole document
    QString articol;      // the line's article (lines only)
};

class DocumentSideWindow {
public:
    virtual ~DocumentSideWindow() = default;
    virtual void openOn(const DocumentLineRef& ref) = 0;
};

// --- pickers opened with parameters -----------------------------------------

// A partner's work points: TfrmPartener_Punct_Lucru_Partener.
class WorkPointPickWindow {
public:
    virtual ~WorkPointPickWindow() = default;
    // The list of `partener`'s work points shown modally; true on "Ok".
    virtual bool pickWorkPoint(const Value& partener) = 0;
    virtual Value pickedValue(const QString& field) = 0;
};

// The current stock of a warehouse, lot by lot: TfrmStoc_curent_map.
class StockPickWindow {
public:
    virtual ~StockPickWindow() = default;
    // The lots of `magazie` (and its sub-warehouses) shown modally; the rows
    // already read are kept while the warehouse is the same. True on "Ok".
    virtual bool pickFromStock(const QString& lang, const QString& magazie) = 0;
    virtual Value pickedValue(const QString& field) = 0;
};

// An account and its analytic: TfrmConta.
struct AccountPair {
    QString conts;
    QString conta;
};

class AccountPickWindow {
public:
    virtual ~AccountPickWindow() = default;
    // The accounts like `conts` (empty: all), in `moneda` when given.
    virtual std::optional<AccountPair> pickAccountPair(const QString& conts, const QString& moneda = {}) = 0;
};

// --- the vouchers of a production launch: TfrmBonConsum --------------------

class LaunchVoucherPrint {
public:
    virtual ~LaunchVoucherPrint() = default;
    // The list of the vouchers issued by the launch of `launch`; false when
    // there were none.
    virtual bool printLaunchVouchers(Connection* conn, const QDateTime& launch, QWidget* parent) = 0;
};

// --- the client invoice editor: TfrmClientFacturiInterne_pg ----------------

// Windows that issue a client invoice (the repair sheet's line invoice) show
// it in the invoice editor, opened on its key, not modal.
class ClientInvoiceWindow {
public:
    virtual ~ClientInvoiceWindow() = default;
    virtual void showInvoice(const QDate& dataDoc, const QString& nrDoc) = 0;
};

} // namespace qir
