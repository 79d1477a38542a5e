#pragma once
// The family of read-only query windows: one query with parameters set by
// the opener (or typed), shown in the project grid with a filter row, the
// " Filtru " box, export and open, print; optional "Ok" for pickers. A member
// fills a QueryWindowSpec in its constructor; the few that need code override
// statement(), beforeLoad() or afterLoad(). See docs/ARCHITECTURE.md.
#include "app/door/Pick.h"
#include "app/families/SearchShowing.h"
#include "core/Dataset.h"
#include "core/Value.h"
#include "core/Window.h"
#include "core/ConnectionRole.h"
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <QStringList>
#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QHBoxLayout;
class QPrinter;

namespace qir {
namespace grid {
class GridWidget;
class GridView;
} // namespace grid

struct QueryColumn {
    QString field;
    QString caption = {}; // empty: the field name
    bool hidden = false;
    QString displayFormat = {}; // the grid's number format (empty: the field's)
};

// Columns hidden for some companies (the area asks its settings, e.g. whether
// the own company's fiscal code is in a configured list); asked at each load.
struct CompanyColumns {
    std::function<bool()> hidden;
    QStringList columns;
};

// The period of an analysis: two dates typed by the operator, bound to the
// statement's date parameters or written to the operator's report period
// (data_list) right before every read of a view that reads it.
struct DateRange {
    QDate from, to;
};
DateRange periodToday();
DateRange periodYesterday();
DateRange periodMonthToDate(); // first day of the month ... today
DateRange periodWholeMonth(QDate any = {}); // first ... last day of the month (today's)
DateRange periodLastDays(int days); // today - days ... today
enum class PeriodKind { None, Range, From }; // From: one date, "De la:"
enum class PeriodTarget { Params, DataList };
enum class PeriodReset { EachShow, KeepAfterFirstShow };
enum class LoadOn { Show, Search };
struct QueryPeriod {
    PeriodKind kind = PeriodKind::None;
    PeriodTarget target = PeriodTarget::Params;
    QString fromParam = QStringLiteral("pdata_incep"), toParam = QStringLiteral("pdata_sf");
    // the dates proposed at showing (from the operator's settings where the
    // window's defaults are settings)
    std::function<DateRange(const OperatorProfile&)> initial = [](const OperatorProfile&) { return periodToday(); };
    PeriodReset reset = PeriodReset::EachShow;
    QString fromCaption = QStringLiteral("De la:"), toCaption = QStringLiteral("la:"), hint = {};
};
// A second grid: the rows of the main row (masterFields: parameter -> field
// of the main row) or, without master fields, read with the main parameters.
struct QueryDetail {
    QString subject, sql, caption;
    QList<QueryColumn> columns;
    QHash<QString, QString> masterFields;
    bool followsFilter = false; // the " Filtru " box filters it too (the field of the same name)
};
class TQueryWindow;
struct QueryCommand {
    QString caption;
    std::function<void(TQueryWindow&)> run;
};

struct QueryWindowSpec {
    QueryWindowSpec(QString name, QString caption, QString subject)
        : name(std::move(name)), caption(std::move(caption)), subject(std::move(subject)) {}
    QString name, caption, subject; // name: print title, layouts; dataset "ds" + subject
    // The session's connection of this role (conQIR for the older windows).
    ConnectionRole role = ConnectionRole::PgConn;
    // A given connection instead of the session's (an area's test seam); the
    // session's connection when unset or when it answers nullptr.
    std::function<Connection*()> connection;
    QString sql; // :params only, never pasted values
    QStringList params; // what the opener must set before a load
    QList<QueryColumn> columns; // empty: every field
    QStringList filterFields; // the " Filtru " box (empty: none)
    bool clearFilterOnShow = false; // each show: the box empty, the grid's filter off, the box focused
    bool filterRow = false;
    QStringList groupBy;
    bool exportOpen = false;
    bool print = false;
    // The print: on A4 in landscape, at this scale (percent), when set.
    bool printLandscape = false;
    int printScale = 100;
    bool picker = false; // "Ok" closes with OK and the caller reads the row
    QString pickerCaption = QStringLiteral("Ok"); // the caption of that button
    bool translate = true;
    QList<CompanyColumns> companyColumns;
    std::function<void(grid::GridView&, const Dataset&)> initialCondition; // only when the grid has none
    QueryPeriod period;
    LoadOn load = LoadOn::Show;
    // A search list: once read, a showing again reads it again for the
    // period the operator left, with the filter, on the row it was on (found
    // by `rowKey`), as app/families/SearchShowing.h says; the list is kept
    // while the window is hidden. `readAgain`, when set, is that read (a
    // document search keeps its editor on its document); else load().
    bool readAgainWhenShown = false;
    QStringList rowKey = {QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc")};
    std::function<void(TQueryWindow&)> readAgain;
    bool closeOnHide = false;
    QString layoutKey; // "Salvare / Restaurare mod prezentare grid" (empty: none)
    bool help = false; // the help page of `name`
    QString warning; // a fixed note above the grid
    // What the window waits for (tables of a part not built yet): the window
    // opens with this text and reads nothing.
    QString waitsFor;
    QList<QueryDetail> details;
    QList<QueryCommand> commands;
    // Steps of the load on the window's connection (fill a work table, check
    // the inputs), and after it (warnings, conditions set at every load).
    std::function<void(TQueryWindow&)> beforeLoad, afterLoad;
    // The read of a load done by the window itself instead of opening `sql`
    // (a document search reads its own dataset with its editor's list
    // statement and moves the editor).
    std::function<void(TQueryWindow&)> reload;
};

class TQueryWindow : public Form, public PickList {
    Q_OBJECT
public:
    explicit TQueryWindow(QueryWindowSpec spec, QWidget* parent = nullptr);
    ~TQueryWindow() override;

    // (not named spec(): see TCodeListWindow::codeListSpec)
    const QueryWindowSpec& querySpec() const { return m_spec; }
    Dataset& ds() { return *m_ds; }
    grid::GridWidget& gridWidget() { return *m_grid; }
    grid::GridView& grid();
    void setParam(const QString& name, const Value& v) { m_ds->setParam(name, v); }
    Connection* connection() const { return m_ds->connection(); }

    // The period boxes (PeriodKind::Range).
    DateRange period() const;
    void setPeriod(const DateRange& r);
    QDateEdit* dateFrom() const { return m_from; }
    QDateEdit* dateTo() const { return m_to; }
    // The "cauta" picture: the period, then the load.
    void search() { load(); }
    // The second grids, in the order they are set.
    Dataset& detail(int i) { return *m_details.at(i).ds; }
    grid::GridWidget& detailGrid(int i) { return *m_details.at(i).grid; }
    QLabel* waitLabel() const { return m_waitLabel; }
    void showLayoutStore();
    // A search list being read again by a showing (its row followers wait
    // for the row it is put back on).
    bool readingAgain() const { return m_readingAgain; }

    // Refreshes the query when open, else opens it (busy cursor). Refused when
    // the opener did not set a parameter.
    void load();
    // A picker (QueryWindowSpec::picker): shown modally, the row current
    // when the operator pressed "Ok" (captured before the list closes and
    // closes its data), or nothing. A window that is not a picker refuses.
    // Parameters go through applyPickParams().
    std::optional<PickedRow> pickRow(const PickParams& params = {}) override;
    // The current row's field.
    Value value(const QString& field) const { return m_ds->value(field); }

    void setSearchColumn(const QString& field); // clears the text
    void setSearchText(const QString& text);
    QString searchText() const;
    void exportGrid();
    void openExported();
    QLabel* lblExportString() const { return m_lblExport; }
    void printGrid(QPrinter& printer);
    // The page the print proposes (size, orientation) before the print dialog.
    void configurePrinter(QPrinter& printer) const;
    // The print step (the print dialog by default; tests replace it).
    static void setPrintRunner(std::function<void(TQueryWindow&)> r);
    void pressPrint();

protected:
    virtual QString statement() const { return m_spec.sql; }
    virtual void beforeLoad() {}
    virtual void afterLoad() {}
    void FormShow() override;
    void FormClose() override;
    // "Ok" keeps the current row before the window closes its data.
    void done(int r) override;
    // Narrows the list for one pick (a warehouse's lots...); the default
    // ignores the parameters. endPick() runs after the pick, whatever the answer.
    virtual void applyPickParams(const PickParams&) {}
    virtual void endPick() {}
    QHBoxLayout* bottomBar() const { return m_bottom; }

private:
    void applyCompanyColumns();
    void applyPeriod();
    void followGridFilter();
    void loadDetails();
    struct Detail {
        Dataset* ds = nullptr;
        grid::GridWidget* grid = nullptr;
        bool built = false;
        int searchCond = 0;
    };
    QList<Detail> m_details;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QLabel* m_waitLabel = nullptr;
    bool m_periodSet = false;
    SearchShowing m_showing;
    bool m_readingAgain = false;
    // First show: the columns fit their texts and the window opens wide and
    // tall enough to show them (within the screen).
    void sizeToContent();
    QueryWindowSpec m_spec;
    Dataset* m_ds = nullptr;
    grid::GridWidget* m_grid = nullptr;
    QComboBox* m_searchCombo = nullptr;
    QLineEdit* m_searchEdit = nullptr;
    QLabel* m_lblExport = nullptr;
    QHBoxLayout* m_bottom = nullptr;
    int m_searchCond = 0;
    bool m_columnsBuilt = false;
    bool m_sizedToContent = false;
    // the row "Ok" was pressed over (field name lower-cased -> value)
    std::optional<PickedRow> m_chosen;
};

} // namespace qir
