#pragma once
// The service nomenclatures: the names of defects, the four lists kept per
// article group (defects, labour, disassembly recipe, parcel contents) in one
// editor under the groups, the reception modes, and the check lists from
// which a repair line takes the defects, labour operations and parcel
// contents of its product's group.
#include "core/Dataset.h"
#include "core/Window.h"
#include "app/families/CodeListWindow.h"
#include <QStringList>

class QTabWidget;

namespace qir {
namespace grid {
class GridWidget;
}

// The names of defects ("OK" hands the current one to the caller).
class TfrmService_defect : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmService_defect(QWidget* parent = nullptr);

protected:
    void reopen() override; // closed and opened again at every showing
};

// Document groups: the repair sheet's reception modes.
class TfrmGrDoc : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmGrDoc(QWidget* parent = nullptr);
};

// "Nomenclatoare Service" / "Manopera pe Grupe de produs": the article groups
// in use and, under the current group, its four lists in tabs.
class TfrmGrupa_Articol_Defecte : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmGrupa_Articol_Defecte(QWidget* parent = nullptr);

    Dataset& dsDefecte() { return *m_defecte; }
    Dataset& dsManopera() { return *m_manopera; }
    Dataset& dsDezasamblare() { return *m_dezasamblare; }
    Dataset& dsContinutColet() { return *m_continut; }
    QTabWidget* tabs() const { return m_tabs; }

    // The "..." of each tab, as the operator presses it on the current row;
    // false when the list was not answered with "Ok".
    bool pickDefect(); // "Defecte": from the defect names
    bool pickOperatie(); // "Manopera": among the articles that are operations
    bool pickPiesa(); // "Dezasamblare": any article

protected:
    void reopen() override;

private:
    Dataset* detail(const QString& table, const QStringList& key, const QString& order);
    grid::GridWidget* detailGrid(Dataset* ds, const QList<CodeListColumn>& cols, const QString& button,
                                 std::function<bool()> onButton);
    Dataset* m_defecte = nullptr;
    Dataset* m_manopera = nullptr;
    Dataset* m_dezasamblare = nullptr;
    Dataset* m_continut = nullptr;
    QTabWidget* m_tabs = nullptr;
};

// A modal check list of one article group: every row unticked when shown,
// "OK" closes it; the caller reads the ticked rows.
class TServiceCheckList : public Form {
    Q_OBJECT
public:
    TServiceCheckList(const QString& name, const QString& caption, QString sql, QStringList columns,
                      QWidget* parent = nullptr);
    void setGroup(const QString& grupaArticol) { m_group = grupaArticol; }
    QString group() const { return m_group; }
    Dataset& ds() { return m_ds; }
    // The ticked rows' values of a field, in the list's order.
    QList<Value> ticked(const QString& field);
    // The ticked rows' values of the fields (one list per row, in the
    // fields' order), in the list's order.
    QList<QList<Value>> tickedRows(const QStringList& fields);
    // Ticks the rows whose field holds one of the values (as the operator does).
    void tick(const QString& field, const QStringList& values);
    void pressOk();
    bool pick(); // shown modally; true on "OK"
    grid::GridWidget& gridWidget() { return *m_grid; }

protected:
    void FormShow() override;

private:
    QString m_sql, m_group;
    QStringList m_columns;
    Dataset m_ds;
    grid::GridWidget* m_grid = nullptr;
};

class Tfrmgr_articol_defecte : public TServiceCheckList {
    Q_OBJECT
public:
    explicit Tfrmgr_articol_defecte(QWidget* parent = nullptr);
};

class Tfrmgr_articol_manopera_service : public TServiceCheckList {
    Q_OBJECT
public:
    explicit Tfrmgr_articol_manopera_service(QWidget* parent = nullptr);
};

class Tfrmgr_articol_continut_colet : public TServiceCheckList {
    Q_OBJECT
public:
    explicit Tfrmgr_articol_continut_colet(QWidget* parent = nullptr);
};

} // namespace qir
