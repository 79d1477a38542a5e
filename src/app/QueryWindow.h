#pragma once
// The family of read-only query windows: one query with parameters set by
// the opener (or typed), shown in the project grid with a filter row, the
// " Filtru " box, export and open, print; optional "Ok" for pickers. A member
// fills a QueryWindowSpec in its constructor; the few that need code override
// statement(), beforeLoad() or afterLoad(). See docs/ARCHITECTURE.md.
#include "core/Dataset.h"
#include "core/Value.h"
#include "core/Window.h"
#include "core/Session.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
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
    QString caption = {};   // empty: the field name
    bool hidden = false;
};

// Columns hidden for some companies (the area asks its settings, e.g. whether
// the own company's fiscal code is in a configured list); asked at each load.
struct CompanyColumns {
    std::function<bool()> hidden;
    QStringList columns;
};

struct QueryWindowSpec {
    QueryWindowSpec(QString name, QString caption, QString subject)
        : name(std::move(name)), caption(std::move(caption)), subject(std::move(subject)) {}
    QString name, caption, subject;      // name: print title, layouts; dataset "ds" + subject
    // The session's connection of this role (conQIR for the older windows).
    ConnectionRole role = ConnectionRole::PgConn;
    // A given connection instead of the session's (an area's test seam); the
    // session's connection when unset or when it answers nullptr.
    std::function<Connection*()> connection;
    QString sql;                         // :params only, never pasted values
    QStringList params;                  // what the opener must set before a load
    QList<QueryColumn> columns;          // empty: every field
    QStringList filterFields;            // the " Filtru " box (empty: none)
    bool filterRow = false;
    QStringList groupBy;
    bool exportOpen = false;
    bool print = false;
    bool picker = false;                 // "Ok" closes with OK and the caller reads the row
    bool translate = true;
    QList<CompanyColumns> companyColumns;
    std::function<void(grid::GridView&, const Dataset&)> initialCondition; // only when the grid has none
};

class TQueryWindow : public Form {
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

    // Refreshes the query when open, else opens it (busy cursor). Refused when
    // the opener did not set a parameter.
    void load();
    bool pick();                           // picker: modal; true on "Ok"
    Value value(const QString& field) const { return m_ds->value(field); }

    void setSearchColumn(const QString& field); // clears the text
    void setSearchText(const QString& text);
    void exportGrid();
    void openExported();
    QLabel* lblExportString() const { return m_lblExport; }
    void printGrid(QPrinter& printer);
    // The print step (the print dialog by default; tests replace it).
    static void setPrintRunner(std::function<void(TQueryWindow&)> r);
    void pressPrint();

protected:
    virtual QString statement() const { return m_spec.sql; }
    virtual void beforeLoad() {}
    virtual void afterLoad() {}
    void FormShow() override;
    void FormClose() override;
    QHBoxLayout* bottomBar() const { return m_bottom; }

private:
    void applyCompanyColumns();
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
};

} // namespace qir
