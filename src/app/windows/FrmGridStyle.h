#pragma once
// TfrmGridStyle: the store of grid layouts (table grid_style). Lists the
// layouts saved under a grid's key, saves the grid's arrangement into the
// selected layout and restores a layout into the grid. Windows also call
// restoreUserLayout when they open, to get the operator's newest layout back.
//
// Only the operator who created a layout may change or delete it.
#include "core/Dataset.h"
#include "core/grid/GridView.h"
#include "core/Window.h"
#include <QPointer>

class QButtonGroup;
class QLabel;

namespace qir {

namespace grid {
class GridWidget;
}

// Shared settings of the store: the temporary layout file (the operator's
// Documents folder + "/temp.ini" unless set otherwise, e.g. by tests).
QString& gFisierStilGrid();

class TfrmGridStyle : public Form {
    Q_OBJECT
public:
    // `conn`: the connection of the store's datasets (default: the session's pgConn).
    explicit TfrmGridStyle(Connection* conn = nullptr, QWidget* parent = nullptr);
    ~TfrmGridStyle() override;

    QString v_grid_name;
    QPointer<grid::GridView> v_grid;

    Dataset ds_style;
    Dataset dsStyleUser;

    // On show: opens the list of v_grid_name's layouts.
    void FormShow() override;
    // On close: closes the list.
    void FormClose() override;
    // "Salveaza": stores v_grid's arrangement into the selected layout (a new
    // one when the list is empty).
    void btnSalveazaClick();
    // "Restaureaza": restores the selected layout into v_grid (converting a
    // layout of the older format).
    void btnRestaureazaClick();
    // " Filtru ": 0 "active", 1 "inactive", 2 "toate".
    void setFiltru(int index);
    int filtru() const;
    grid::GridWidget* styleGrid() const { return m_grid; }
    // Moves the list to a layout by its name; false when not listed.
    bool selectStyle(const QString& styleName);

    // Automatic restore when a window opens: the operator's newest layout of
    // `gridName` (newest date, then the latest saved); true when one was applied.
    bool restoreUserLayout(grid::GridView& grid, const QString& gridName);

private:
    void writeTempFile(const QByteArray& bytes);
    QByteArray readTempFile();
    void postOrCancel(Dataset& ds);

    Connection* m_conn;
    grid::GridWidget* m_grid;
    QLabel* m_label;
    QButtonGroup* m_filtru;
    int m_filterCond = 0;
};

// The global instance (form<TfrmGridStyle>()), created on first use.
TfrmGridStyle* frmGridStyle();

} // namespace qir
