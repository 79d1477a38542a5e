#pragma once
// Product structures: the products that have a bill of materials (`produs`)
// and the components of the current one (`structura`), master and detail;
// the structure check "Verificare Arbore" into a tree; copying a structure
// from another product; the flat list of every structure
// (TfrmAnalizaStructura). The costing and import buttons open their windows
// when those exist and otherwise say that they are not available yet.
#include "core/Dataset.h"
#include "core/Window.h"
#include "app/families/CodeListWindow.h"
#include "app/families/QueryWindow.h"
#include "production/StructureWalk.h"
#include <memory>

class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class FrmStructuri;
}

namespace qir {

namespace grid {
class GridWidget;
}

class FormGridButtons;

class TfrmStructuri : public Form {
    Q_OBJECT
public:
    explicit TfrmStructuri(QWidget* parent = nullptr);
    ~TfrmStructuri() override;

    Dataset* dsProdus = nullptr;
    Dataset* dsStructura = nullptr;
    grid::GridWidget* gridProdus = nullptr;
    grid::GridWidget* gridStructura = nullptr;
    Ui::FrmStructuri& ui() { return *m_ui; }

    static const QString sqlProdus;
    static const QString sqlStructura;

    // "Verificare Arbore": walks the current product into TreeView2; each
    // loop and each limit reached is told to the operator.
    void verificareArbore();
    // The tree view of a walk: one item per node, the root selected and
    // everything expanded.
    static void fillTree(QTreeWidget* tree, const production::WalkResult& walk);
    const production::WalkResult& lastWalk() const { return m_walk; }
    // A click on a node of the tree: the product list moves to that article
    // (case-insensitive) when it has a structure of its own.
    void treeClicked(QTreeWidgetItem* item);
    // "Copiaza Structura" / "Start": from the product named in ComboBox1 to
    // the current product.
    void copiazaStructura();
    // "Antecalculatie" / "Start": the ante-calculation of the current product
    // from the stock of the warehouse chosen beside it.
    void antecalculatie();
    // "AntecalculatieProdus": the cost tree of the current product.
    void arboreCost();
    // The grid pickers ("..." buttons), as the operator uses them; false when
    // the pick list was not answered with "Ok".
    bool pickProdus();
    bool pickProdusUm();
    bool pickProdusLoc();
    bool pickComponent();
    bool pickComponentUm();
    // The product filter (Edit1).
    void applyFilter(const QString& text);
    // Re-reads both lists (and positions the products on `produs` when given).
    void refreshLists(const QString& produs = {});
    // Whether the product list is open (a structure imported elsewhere is shown only then).
    bool listsOpen() const { return dsProdus && dsProdus->isActive(); }

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void buildGrids();
    void updateCounter();
    void openOther(AnyWindowKey window);
    void fillCombos();

    std::unique_ptr<Ui::FrmStructuri> m_ui;
    production::WalkResult m_walk;
    int m_filterId = 0;
    FormGridButtons* m_produsPickers = nullptr;
    FormGridButtons* m_structuraPickers = nullptr;
};

// The flat list of every structure line, grouped by product.
// On each showing the list is read again (busy cursor).
class TfrmAnalizaStructura : public TQueryWindow {
    Q_OBJECT
public:
    explicit TfrmAnalizaStructura(QWidget* parent = nullptr);
};

} // namespace qir
