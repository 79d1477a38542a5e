// The document searches of the stock editors (the receipt's and the
// consumption voucher's), one table of kinds: the search keeps its own list,
// read with the editor's statement from its date; moving its row or choosing
// it shows that document in the editor, which reads its list again from the
// search's date when the document is not in it; an editor with an edit
// pending is never moved and its edit is kept; shown again once read, the
// search reads its list again, on the editor's document. Ends with the
// ledger check.
#include "StockFixture.h"
#include "app/families/DocSearchWindow.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "stock/FrmBonConsum.h"
#include "stock/nir/FrmNIR.h"
#include "support/WindowFixture.h"

using namespace qir;
using namespace qir::test;

namespace {

// later than every demo document
const QDate e1(2027, 2, 1), e2(2027, 2, 2), e3(2027, 2, 3);

class DocSearchTest : public WindowTest<StockTest> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ts.profile().gNrZileCautare = 3650;
        ts.profile().gDaNuSchimbarePL = true;
    }
};

struct Kind {
    const char* name;
    const char* tip;
    std::function<TDocSearchWindow&()> search;
    std::function<TDocEditorWindow&()> editor;
    bool readOnShow;
};

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> k = {
        {"receipt", "NIR", []() -> TDocSearchWindow& { return form<TfrmNir_Cauta>(); },
         []() -> TDocEditorWindow& { return form<TfrmNIR>(); }, false},
        {"consumption voucher", "BC", []() -> TDocSearchWindow& { return form<TfrmBonConsum_Cauta>(); },
         []() -> TDocEditorWindow& { return form<TfrmBonConsum>(); }, true},
    };
    return k;
}

// The numbers the search's grid shows, in order.
QStringList listed(TDocSearchWindow& s) {
    grid::GridView& g = s.gridWidget().grid();
    QStringList out;
    const int col = g.columnIndex("nr_doc");
    for (int r = 0; r < g.rowCount(); ++r) out << g.cell(r, col).asString();
    return out;
}

// The operator puts the search's grid on the row of the number.
void selectRow(TDocSearchWindow& s, const QString& nr) {
    const QStringList rows = listed(s);
    ASSERT_TRUE(rows.contains(nr)) << nr.toStdString();
    s.gridWidget().grid().setFocusedRow(int(rows.indexOf(nr)));
}

TEST_F(DocSearchTest, TheSearchKeepsItsOwnListAndMovesTheEditorWithItsRow) {
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        const QString tip = k.tip;
        doc(tip, e1, "X1", "S1", {{"A", "1"}});
        doc(tip, e2, "X2", "S1", {{"A", "2"}, {"B", "1"}});
        doc(tip, e3, "X3", "S1", {});
        TDocEditorWindow& w = k.editor();
        w.showForm();
        TDocSearchWindow& s = k.search();
        s.showForm();
        EXPECT_EQ(s.ds().isActive(), k.readOnShow);

        // "cauta" from a date: the documents from that date, in the search and the editor, on the last
        s.setFrom(e2);
        s.cauta();
        EXPECT_EQ(listed(s), QStringList({"X2", "X3"}));
        EXPECT_EQ(w.listFrom(), e2);
        EXPECT_EQ(w.key().nrDoc, "X3");
        s.setFrom(e1);
        s.cauta();
        EXPECT_EQ(listed(s), QStringList({"X1", "X2", "X3"}));

        // two lists: the grid shows the search's own, the editor moves alone
        EXPECT_EQ(s.gridWidget().grid().dataset(), &s.ds());
        EXPECT_NE(&s.ds(), &w.header());
        w.header().first();
        EXPECT_EQ(s.ds().asString("nr_doc"), "X3");

        // the row the operator moves to is the editor's document, with its lines
        selectRow(s, "X2");
        EXPECT_EQ(w.key().nrDoc, "X2");
        EXPECT_EQ(w.lines().recordCount(), 2);
        // not in the editor's list: read again from the search's date
        w.openFrom(e3);
        selectRow(s, "X1");
        EXPECT_EQ(w.key().nrDoc, "X1");
        EXPECT_EQ(w.listFrom(), e1);
        EXPECT_EQ(w.lines().recordCount(), 1);
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();

        // an edit pending holds the editor on its document, the edit kept:
        // a row change says nothing, "Ok" says the guard's text
        w.header().edit();
        w.header().setValue("obs_txt", "in lucru");
        selectRow(s, "X3");
        EXPECT_EQ(w.key().nrDoc, "X1");
        EXPECT_TRUE(dialogs.messages.isEmpty());
        s.chooseCurrent();
        EXPECT_EQ(dialogs.messages, QStringList({"Tastati Commit sau RollBack"}));
        // neither "cauta" nor a new showing takes the editor's list away
        s.setFrom(e2);
        s.cauta();
        EXPECT_EQ(listed(s), QStringList({"X2", "X3"}));
        s.hide();
        s.showForm();
        ASSERT_TRUE(w.header().isEditing());
        EXPECT_EQ(w.key().nrDoc, "X1");
        EXPECT_EQ(w.header().asString("obs_txt"), "in lucru");
        w.saveHeader();
        EXPECT_EQ(scalar("select obs_txt from doc where nr_doc = 'X1' and tip_doc = :t", {{"t", tip}}), "in lucru");

        // saved: the search's choice moves it again
        dialogs.messages.clear();
        s.setFrom(e1);
        s.cauta();
        selectRow(s, "X2");
        s.chooseCurrent();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.key().nrDoc, "X2");
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();

        // shown again once read (also a search that lists only from its
        // first "cauta"), the search reads its list again from its date, on
        // the editor's document, which stays
        doc(tip, e3, "X4", "S1", {});
        s.hide();
        s.showForm();
        EXPECT_TRUE(s.ds().isActive());
        EXPECT_EQ(s.from(), e1);
        EXPECT_EQ(listed(s), QStringList({"X1", "X2", "X3", "X4"}));
        EXPECT_EQ(s.ds().asString("nr_doc"), "X2");
        EXPECT_EQ(w.key().nrDoc, "X2");
        s.hide();
        w.hide();
    }
}

} // namespace
