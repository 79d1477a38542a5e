#pragma once
// The tick lists of the report filters (TickList contract,
// app/door/WindowContracts.h): partner groups, partners, locations, article
// groups, articles and commission agents. Each list stages its rows for one
// choice in a temporary table of its connection (so two operators never
// touch each other's ticks), shows them with the tick column first, and on
// "Accepta" hands back the ticked codes (in code order, also as quoted SQL
// literals); the table is dropped when the choice ends, whatever the answer.
#include "app/door/WindowContracts.h"
#include "core/ConnectionRole.h"
#include "core/Dataset.h"
#include "core/Window.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qir {
namespace grid {
class GridWidget;
}

struct TickListSpec {
    QString name = {}; // "frmPartener_select"
    QString caption = {};
    ConnectionRole role = ConnectionRole::ConQIR;
    QString table = {}; // the staging table ("temp_partener_listare")
    QString key = {}; // the code column
    QString nameColumn = {}; // a second value handed back (empty: none)
    QString groupColumn = {}; // the column a request's groups restrict (empty: none)
    QString order = {}; // order of the staged rows (empty: the key)
    // The staged rows: a select of every column but `da_nu_listare`, without
    // order; `reportingPartners` gives the partner groups' other source.
    std::function<QString(const TickRequest&)> select = {};
    QList<QPair<QString, QString>> columns = {}; // shown after the tick: (field, caption)
    QStringList searchFields = {}; // the search box's drop-down: (field) ... ; empty: no search box
    QStringList searchCaptions = {}; // its items as the operator reads them
    bool multiSelect = false; // "Selectie multipla"
};

class TTickListWindow : public Form, public TickList {
    Q_OBJECT
public:
    TTickListWindow(TickListSpec spec, QWidget* parent = nullptr);
    std::optional<TickChoice> chooseTicked(const TickRequest& request = {}) override;

    const TickListSpec& tickSpec() const { return m_spec; }
    Dataset& ds() { return m_ds; }
    grid::GridWidget& gridWidget() { return *m_grid; }
    QLineEdit* searchEdit() const { return m_searchEdit; }
    QComboBox* searchCombo() const { return m_searchCombo; }
    // "Accepta": a pending tick is saved, the list closes with OK.
    void accepta();
    // "Selectie multipla": ticks every row whose code starts with the search
    // text (any case) and shows the ticked rows only.
    void selectieMultipla();

protected:
    void FormShow() override;

private:
    Connection& conn() const;
    void stage();
    void dropTable();
    void applySearch();

    TickListSpec m_spec;
    TickRequest m_request;
    Dataset m_ds;
    grid::GridWidget* m_grid = nullptr;
    QLineEdit* m_searchEdit = nullptr;
    QComboBox* m_searchCombo = nullptr;
    int m_searchCondition = 0;
    bool m_onlyTicked = false;
};

class TfrmGrupe_partener_select : public TTickListWindow {
    Q_OBJECT
public:
    explicit TfrmGrupe_partener_select(QWidget* parent = nullptr);
};

class TfrmPartener_select : public TTickListWindow {
    Q_OBJECT
public:
    explicit TfrmPartener_select(QWidget* parent = nullptr);
};

class TfrmLoc_select : public TTickListWindow {
    Q_OBJECT
public:
    explicit TfrmLoc_select(QWidget* parent = nullptr);
};

class TfrmGrupe_articol_select : public TTickListWindow {
    Q_OBJECT
public:
    explicit TfrmGrupe_articol_select(QWidget* parent = nullptr);
};

class TfrmArticol_Select : public TTickListWindow {
    Q_OBJECT
public:
    explicit TfrmArticol_Select(QWidget* parent = nullptr);
};

class TfrmComisionar_Select : public TTickListWindow {
    Q_OBJECT
public:
    explicit TfrmComisionar_Select(QWidget* parent = nullptr);
};

} // namespace qir
