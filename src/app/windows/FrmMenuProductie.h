#pragma once
// The main window: the operator's tree menu.
//
// At creation it reads the operator's language, builds the tree from the
// operator's menu rights and installs the caption prefix; a click refreshes
// the period-lock dates and opens the window of the clicked node through the
// window registry; closing it ends the program.
#include "core/Dataset.h"
#include "core/Window.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace qir {

// What every tree node carries: the untranslated item text, which is what the
// dispatch compares (never the label shown).
struct TIDMenu {
    QString ID;
};

// One row of the menu query: a path of up to four items from a top item.
struct MenuRow {
    std::array<QString, 4> nod; // labels (translated when a translation exists)
    std::array<QString, 4> id; // untranslated item texts
};

// One entry of the dispatch table.
struct MenuEntry {
    enum class Kind {
        Show, // each window created and shown in turn
        SendBehindFirst, // the menu window goes behind, then as Show
        CreateAllFirst, // all of `create` created, then `show` shown in order
        UpProiectare, // work plans, design follow-up (editable)
        UpExecutie, // work plans, execution follow-up (read-only)
        Gantt, // period dialog, temporary table, Gantt chart (both modal)
    };
    QString id;
    Kind kind = Kind::Show;
    QStringList create; // window classes in creation order
    QStringList show; // window classes in the order shown
    QStringList windows() const;
};

class TfrmMenuProductie : public Form {
    Q_OBJECT
public:
    // The creator runs create() next (guarded: an error there is shown and
    // the window still comes up, with whatever was built).
    TfrmMenuProductie();
    ~TfrmMenuProductie() override;

    static const QString statusText;

    QTreeWidget* TreeView1 = nullptr;
    QLabel* lblStatus = nullptr;
    Dataset dsMeniu;

    // The creation steps: language, menu, caption hook; errors propagate.
    void create() { FormCreate(); }
    void FormCreate();
    QTreeWidget* tree() const { return TreeView1; }
    // The shutdown sequence, run when the menu window closes (set by the
    // start-up); without one the event loop is asked to quit.
    std::function<void()> onClose;

    // The click on the tree: lock dates, then the selected node's window.
    void TreeView1Click();
    // Opens the window(s) of an identifier; false for a category node.
    // `label`: the node's text as shown (possibly translated), used when
    // telling the operator that a window is not there yet.
    bool dispatch(const QString& id, const QString& label = QString());

    // The menu query (parameters emitent and emitent1).
    static QString menuSql();
    // The rows of an open menu dataset.
    static QList<MenuRow> rowsOf(Dataset& ds);
    // Builds the tree from the rows, in their order.
    static void buildTree(QTreeWidget* tree, const QList<MenuRow>& rows);
    static TIDMenu idMenu(const QTreeWidgetItem* item);

    static const QList<MenuEntry>& dispatchTable();
    static const MenuEntry* entryOf(const QString& id);
    // Identifiers whose windows are not all registered yet.
    static QStringList entriesWithoutWindow();

protected:
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void refreshLockDates();
    void runEntry(const MenuEntry& e);
    void runUp(bool proiectare);
    void runGantt();
};

// The menu window of the run (null before it is created).
TfrmMenuProductie* frmMenuProductie();

} // namespace qir
