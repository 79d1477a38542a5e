// Building the menu tree from the rows of the menu query.
#include "app/windows/FrmMenuProductie.h"
#include <QLabel>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace qir;

namespace {

// A row from "label=id" parts; a part without "=" uses the label as its id.
MenuRow row(std::initializer_list<const char*> parts) {
    // The position of a part is its level: {"A", "B"} fills nod[0] and nod[1] and leaves the
    // deeper levels as MenuRow starts them. A row must not have more parts than MenuRow has
    // levels, because k runs on with the parts.
    MenuRow r;
    int k = 0;
    for (const char* p : parts) {
        const QString s = QString::fromUtf8(p);
        const int eq = s.indexOf('=');
        // Only the first "=" splits: "Production=Productie" has it at index 10, so the label is
        // the first 10 characters and the identifier starts at 11. A later "=" would stay in the
        // identifier.
        r.nod[k] = eq < 0 ? s : s.left(eq);
        r.id[k] = eq < 0 ? s : s.mid(eq + 1);
        ++k;
    }
    return r;
}

// Writes a node and, by calling itself, everything below it: A with children B and C, where B
// holds D, becomes "A(B(D),C)". An identifier is added only where it differs from the label, so
// with withIds on a bare label means that both are equal.
QString dump(const QTreeWidgetItem* item, bool withIds) {
    QString s = item->text(0);
    const QString id = TfrmMenuProductie::idMenu(item).ID;
    if (withIds && id != item->text(0)) s += "=" + id;
    if (item->childCount()) {
        QStringList kids;
        for (int i = 0; i < item->childCount(); ++i) kids << dump(item->child(i), withIds);
        s += "(" + kids.join(",") + ")";
    }
    return s;
}

// Top items are joined by blanks and siblings by commas, so "A(x) B(y)" is two tops while "A(x,y)"
// is one. An empty tree gives an empty text.
QString dump(QTreeWidget& tree, bool withIds = false) {
    QStringList tops;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) tops << dump(tree.topLevelItem(i), withIds);
    return tops.join(" ");
}

struct TreeCase {
    const char* name;
    QList<MenuRow> rows;
    const char* expected;
    bool withIds = false;
};

class MenuTree : public ::testing::TestWithParam<TreeCase> {};

TEST_P(MenuTree, BuildsTheExpectedTree) {
    const TreeCase& c = GetParam();
    QTreeWidget tree;
    TfrmMenuProductie::buildTree(&tree, c.rows);
    EXPECT_EQ(dump(tree, c.withIds).toStdString(), c.expected);
}

// Read together, the cases fix the lookup rule: the first row of a new top item is added whole
// without a search, and later rows under that top reuse the first equal label in the whole tree.
// In ReuseAcrossTopItems the row B/b1 opens B, so B/Rapoarte/r2 then finds Rapoarte under A and r2
// lands there. The case names become part of the test names, so they must be unique and free of
// blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuTree,
    ::testing::Values(
        TreeCase{"NoRows", {}, ""}, TreeCase{"TopItemAlone", {row({"Service"})}, "Service"},
        TreeCase{"OnePathAddedWhole", {row({"A", "B", "C", "D"})}, "A(B(C(D)))"},
        TreeCase{
            "ConsecutiveRowsReuseNodes", {row({"A", "B", "C"}), row({"A", "B", "D"}), row({"A", "E"})}, "A(B(C,D),E)"},
        TreeCase{
            "NonConsecutiveTopsGetOwnNodes", {row({"A", "x"}), row({"B", "y"}), row({"A", "z"})}, "A(x) B(y) A(z)"},
        // after the second "A" top, a row of the same top item looks the
        // label up in the whole tree and finds the first "A"
        TreeCase{"SameTopReusesFirstMatchInTree",
                 {row({"A", "x"}), row({"B", "y"}), row({"A", "z"}), row({"A", "w"})},
                 "A(x,w) B(y) A(z)"},
        // a level-3 label equal to a level-2 label elsewhere: the rest of the
        // later branch attaches under the earlier node
        TreeCase{"EqualLabelsMergeIntoFirst", {row({"P", "Q", "R"}), row({"P", "S", "Q", "T"})}, "P(Q(R,T),S)"},
        // a label existing under another top item is reused too
        TreeCase{"ReuseAcrossTopItems",
                 {row({"A", "Rapoarte", "r1"}), row({"B", "b1"}), row({"B", "Rapoarte", "r2"})},
                 "A(Rapoarte(r1,r2)) B(b1)"},
        TreeCase{"FirstRowOfNewTopAddsDuplicates",
                 {row({"A", "Rapoarte"}), row({"B", "Rapoarte"})},
                 "A(Rapoarte) B(Rapoarte)"},
        TreeCase{"TranslatedLabelsKeepIdentifiers",
                 {row({"Production=Productie", "Launch plan=Plan Lansare"}),
                  row({"Production=Productie", "Product structures=Structuri Constructive"})},
                 "Production=Productie(Launch plan=Plan Lansare,Product structures=Structuri "
                 "Constructive)",
                 true},
        TreeCase{"LabelsAreCaseSensitive",
                 {row({"A", "Rapoarte", "x"}), row({"A", "rapoarte", "y"})},
                 "A(Rapoarte(x),rapoarte(y))"}),
    [](const ::testing::TestParamInfo<TreeCase>& i) { return std::string(i.param.name); });

TEST(MenuTreeNode, CarriesTheUntranslatedIdentifier) {
    QTreeWidget tree;
    TfrmMenuProductie::buildTree(&tree, {row({"Service", "Repair sheets=Reparatii in service"})});
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    const QTreeWidgetItem* leaf = tree.topLevelItem(0)->child(0);
    EXPECT_EQ(leaf->text(0), "Repair sheets");
    EXPECT_EQ(TfrmMenuProductie::idMenu(leaf).ID, "Reparatii in service");
    EXPECT_TRUE(TfrmMenuProductie::idMenu(nullptr).ID.isEmpty());
}

} // namespace

namespace {

TEST(MenuWindow, LooksAsDesignedAndSelectsNodesOnExpandOrCollapse) {
    TfrmMenuProductie menu; // without the database part of its creation
    EXPECT_EQ(menu.objectName(), "frmMenuProductie");
    EXPECT_EQ(menu.TreeView1->indentation(), 19);
    EXPECT_EQ(menu.TreeView1->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_TRUE(menu.TreeView1->styleSheet().contains("#FFFFD9"));
    EXPECT_EQ(menu.lblStatus->text(), "ZADi Rivizuvoz XE v. 27.03.2025 15:25");
    EXPECT_TRUE(menu.lblStatus->font().bold());
    EXPECT_TRUE(menu.lblStatus->styleSheet().contains("#EDB712"));
    EXPECT_EQ(frmMenuProductie(), &menu);

    // Gives A(B(C)) and D(E): A and B can both be expanded, and D lies outside them as a place to
    // park the selection.
    TfrmMenuProductie::buildTree(menu.TreeView1, {row({"A", "B", "C"}), row({"D", "E"})});
    QTreeWidgetItem* a = menu.TreeView1->topLevelItem(0);
    QTreeWidgetItem* b = a->child(0);
    QTreeWidgetItem* d = menu.TreeView1->topLevelItem(1);
    // The selection starts on D, so finding it on A afterwards shows that the expansion moved it.
    menu.TreeView1->setCurrentItem(d);
    menu.TreeView1->expandItem(a);
    EXPECT_EQ(menu.TreeView1->currentItem(), a);
    menu.TreeView1->expandItem(b);
    EXPECT_EQ(menu.TreeView1->currentItem(), b);
    // Parked on D again, because the selection is still inside A at this point and the collapse
    // must be seen to fetch it from elsewhere.
    menu.TreeView1->setCurrentItem(d);
    menu.TreeView1->collapseItem(a);
    EXPECT_EQ(menu.TreeView1->currentItem(), a);
}

} // namespace
