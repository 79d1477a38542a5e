// The family of one-table editors and pick lists: the shared behaviour of
// the base (filter, search box, closing check, pick-list contract, "..."
// pickers, export/open, help) and the windows told by their row alone.
#include "app/windows/FrmExportGrid.h"
#include "support/TestSession.h"
#include "app/services/Traducere.h"
#include "core/grid/GridWidget.h"
#include "app/families/CodeListWindow.h"
#include "masterdata/codelists/CodeLists.h"
#include "masterdata/orders/FrmCom_int.h"
#include "masterdata/articles/ArticleCodeLists.h"
#include "support/FakeDialogs.h"
#include "support/OperatorSteps.h"
#include "support/FakeShell.h"
#include "support/TestDb.h"
#include <cstring>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScreen>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

using namespace qir;
using qir::test::FakeDialogs;
using qir::test::FakeShell;

namespace qir {

// Windows configured only for these tests: a search box with a drop-down,
// the key-only search box, export/open with F2, no closing check and the
// "Inactiv" condition added on each showing.
class TfrmTestFunctieCautare : public TCodeListWindow {
public:
    // The lambda is called on the spot: the base constructor takes the finished specification, and
    // no member function of this class could be used to build it before the base exists.
    TfrmTestFunctieCautare()
        : TCodeListWindow([] {
              CodeListSpec s("frmTestFunctieCautare", "Functii", "FunctieCautare", "functie", {"functie"});
              s.columns = {{"functie", "Functie", 30},
                           {"den_functie_cor", "Denumire COR", 60},
                           {"cod_cor", "Cod COR", 6},
                           {"discontinued", "Inactiv"}};
              // With a drop-down the operator chooses the searched column from searchItems, and
              // the first entry, functie, is the one selected at the start.
              s.search = SearchBoxKind::DropDown;
              s.searchItems = {"functie", "den_functie_cor", "cod_cor", "scv"}; // scv: not a grid column
              s.focus = ShowFocus::SearchBox;
              return s;
          }()) {}
};

// Serves the tests of the key-only search, of F2 and of export and open. It reads the same table
// um as TfrmUm, so the two can be compared where only one has an option.
class TfrmTestUmCheie : public TCodeListWindow {
public:
    TfrmTestUmCheie()
        : TCodeListWindow([] {
              CodeListSpec s("frmTestUmCheie", "UM", "UmCheie", "um", {"um"});
              s.columns = {{"um", "UM", 5}, {"um_inf", "UM inf", 5}, {"discontinued", "Inactiv"}};
              // No searchItems are given: this kind of box has no drop-down and takes its column
              // from the key, here um.
              s.search = SearchBoxKind::KeyOnly;
              s.exportOpen = true;
              s.f2PressesOk = true;
              return s;
          }()) {}
};

// Differs from TfrmTip_Benef_taxe, on the same table, in two settings that the tests look at: what
// happens on closing over a pending row, and when the "Inactiv" condition is added.
class TfrmTestFaraVerificare : public TCodeListWindow {
public:
    TfrmTestFaraVerificare()
        : TCodeListWindow([] {
              CodeListSpec s("frmTestFaraVerificare", "Tip beneficiar", "FaraVerificare", "tip_benef_taxe",
                             {"tip_benef_taxe"});
              s.columns = {{"tip_benef_taxe", "Tip", 30}, {"discontinued", "Inactiv"}};
              // Closing neither asks nor refuses, so a half-typed row stays pending in the hidden
              // window.
              s.closing = ClosingCheck::None;
              // The condition does not exist until the first showing, and a showing adds it back
              // if the operator has removed it.
              s.inactiv = InactivFilter::OnEachShow;
              return s;
          }()) {}
};

} // namespace qir

namespace {

// The windows come from form<T>(), which hands out one instance per class. Filter, search text and
// current row therefore last through a whole test, across closings and showings, and are dropped
// only by destroyAllForms between tests.
class CodeListTest : public qir::test::DbTest {
protected:
    test::TestSession ts; // first: outlives the windows
    // All the session's connections get the same settings, so a window finds the rows a test
    // writes through db() whichever connection it reads from; TfrmBilete, for one, uses
    // pgConnGrid.
    void SetUp() override {
        DbTest::SetUp();
        ts.session.pgConn.configure(settings());
        ts.session.pgConnGrid.configure(settings());
        // the lists of the central database and of the ODBC connection read the test database
        ts.session.pgConQirGen.configure(settings());
        // Without this a list read over the ODBC connection would not see the demo rows that the
        // window cases expect.
        ts.session.conQIR.configure(settings());
    }
    void TearDown() override {
        // The handlers are static, and the lambdas given to them often hold references to a test's
        // local variables. They are cleared first, so that nothing run during the teardown or in
        // the next test can call into a finished test.
        Form::setModalHandler(nullptr);
        TCodeListWindow::setUrlOpener(nullptr);
        TCodeListWindow::setHelpSite(QString());
        TCodeListWindow::setExportRunner(nullptr);
        // The windows go while the session's connections are still open, because their datasets
        // use them; closeAll and the base's teardown come after.
        destroyAllForms();
        setTraducere(nullptr);
        ts.session.closeAll();
        DbTest::TearDown();
    }

    // Values of a field over the rows the grid shows, in the grid's order.
    static QStringList shown(TCodeListWindow& w, const QString& field) {
        // Grid rows and dataset rows are numbered differently once a filter or a sort order
        // applies. Each grid row is therefore turned into its dataset row before the value is
        // read, and filtered-out rows never appear in the list.
        QStringList out;
        const int col = w.ds().fieldIndex(field);
        for (int r = 0; r < w.grid().rowCount(); ++r) out << w.ds().valueAt(w.grid().datasetRow(r), col).asString();
        return out;
    }
    // Focuses the first shown row whose field has this text. A row hidden by the filter counts as
    // not found: the failure is recorded, the focus stays where it was and the test goes on.
    static void focusRow(TCodeListWindow& w, const QString& field, const QString& value) {
        const int col = w.ds().fieldIndex(field);
        for (int r = 0; r < w.grid().rowCount(); ++r)
            if (w.ds().valueAt(w.grid().datasetRow(r), col).asString() == value) {
                w.grid().setFocusedRow(r);
                return;
            }
        ADD_FAILURE() << "row not shown: " << value.toStdString();
    }
    static QToolButton* navButton(TCodeListWindow& w, grid::NavButton b) {
        return test::navButton(w.gridWidget(), b);
    }
    // The operator of a modal show: acts, then the window's result (Rejected
    // while it is still open).
    static void operate(std::function<void(Form&)> act) {
        // The action is copied into the handler, which runs later, inside pickRow or runPicker,
        // and stays in place until the next operate or the teardown. A window whose closing was
        // refused is still visible here, and reporting it as Rejected lets the modal show end
        // without a picked row.
        Form::setModalHandler([act](Form& f) {
            act(f);
            return f.isVisible() ? int(QDialog::Rejected) : f.result();
        });
    }
    // The contracts are inserted with C2 first although C1 has the earlier date, so the expected
    // order C1, C2 cannot come from the order of insertion. The FactCI row is there to be left out
    // of the contract list.
    void makeContracts() {
        db().execScript(R"(
            create table if not exists doc (
              data_doc date not null, tip_doc varchar(7) not null, nr_doc varchar(15) not null,
              moneda varchar(3), curs numeric(18,6), tip_doc_fel varchar(15), data_inchidere date,
              data_incep date, data_sf date, partener varchar(100), obs_txt varchar(200),
              primary key (data_doc, tip_doc, nr_doc));
            insert into partener (partener) values ('ALFA SRL'), ('BETA SA') on conflict do nothing;
            insert into doc (data_doc, tip_doc, nr_doc, moneda, curs, partener, data_incep, data_sf)
            values ('2026-02-01', 'Contr_C', 'C2', 'Lei', 1, 'ALFA SRL', '2026-02-01', '2026-12-31'),
                   ('2026-01-10', 'Contr_C', 'C1', 'EUR', 4.97, 'BETA SA', '2026-01-10', '2027-01-09'),
                   ('2026-01-05', 'FactCI', 'F1', 'Lei', 1, 'ALFA SRL', null, null);)");
    }

    // Takes the place of the operator at message boxes: errors and messages are recorded, while
    // questions and file choices take their replies from queues that a test fills beforehand.
    FakeDialogs dlg;
};

// ---------------------------------------------------------------- every window

struct WindowCase {
    // Used twice: its text picks out the contract case, which needs extra rows, and it becomes the
    // last part of the test's name, so it must be unique within a suite.
    KeyOf<PickList> name;
    // A function and not a reference, because the cases are listed before any fixture has set up a
    // connection; the window is created only when the test body calls it.
    std::function<TCodeListWindow&()> open;
    // Column whose text identifies a row, both in the rows shown and in the row a pick returns.
    const char* key;
    // May be shorter than the list, or empty as for TfrmCuloare. The list itself still needs two
    // rows, since the pick takes the second one.
    QStringList firstRows; // keys of the first rows shown, in order
};

// Each test of this class runs once for every case of both instantiations in this file, the second
// being at the end. A new window needs only a new case to get all these checks.
class EveryWindow : public CodeListTest, public ::testing::WithParamInterface<WindowCase> {};

// One window instance goes through three showings: as an editor, as a pick list closed with "Ok",
// and as a pick list closed without a choice. The keys read at the first showing are the reference
// for the other two.
TEST_P(EveryWindow, OpensAsEditorAndAsPickList) {
    const WindowCase& c = GetParam();
    // The names are C strings, so they are compared by content. Only the contract list needs the
    // table doc, and the other windows run without it.
    if (std::strcmp(c.name.name, win::TfrmContract.name) == 0) makeContracts();
    // Decides what the ticket list shows: its case expects the tickets issued since this date. The
    // date has to be set before the window is shown.
    ts.profile().gDataCOContabilitate = QDate(2026, 10, 31);

    TCodeListWindow& w = c.open();
    EXPECT_EQ(&w, &c.open()) << "one instance per window class";
    w.showForm();
    ASSERT_TRUE(w.ds().isActive());
    // Kept for the whole test. The row picked later is compared with keys.at(1), so the list must
    // come back in the same order at the second showing.
    const QStringList keys = shown(w, c.key);
    ASSERT_GE(keys.size(), c.firstRows.size());
    // Only the beginning of the list is compared; the size check before it makes a list that is
    // too short fail with its own message.
    EXPECT_EQ(keys.mid(0, c.firstRows.size()), c.firstRows);
    w.close();
    EXPECT_FALSE(w.isVisible());

    // As a pick list: "Ok" on the second row returns it.
    operate([&](Form&) {
        // Rows count from 0, so this is the second one. For TfrmTVA the keys begin 0.0000, 5.0000,
        // and the pick must return 5.0000. The first row would prove less, as it could be current
        // without any choice.
        w.grid().setFocusedRow(1);
        w.pressOk();
    });
    // Returns only after the handler set above has acted on the window. The result is empty unless
    // the window was closed with "Ok".
    const std::optional<PickedRow> row = w.pickRow({});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(c.key).asString(), keys.at(1));
    // The window's own current row must agree with the row handed to the caller.
    EXPECT_EQ(w.value(c.key).asString(), keys.at(1));
    // Closing it any other way returns nothing; the row and filter stay.
    operate([&](Form& f) { f.close(); });
    // The caller learns that nothing was chosen from the empty result alone; the row that is still
    // current, checked next, must not be taken for a choice.
    EXPECT_FALSE(w.pickRow({}));
    EXPECT_EQ(w.value(c.key).asString(), keys.at(1));
    // Errors shown in a dialog do not stop the test, so they are looked for here, after all three
    // showings.
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
}

// As the operator first sees it: every column title in full, and every
// column (the last, often "Inactiv", too) in sight without scrolling unless
// the window already spans the screen.
TEST_P(EveryWindow, TitlesShowInFullAndEveryColumnIsInSight) {
    // The measurements are taken from the real header and viewport after the first showing, before
    // anything has resized a column or the window.
    const WindowCase& c = GetParam();
    if (std::strcmp(c.name.name, win::TfrmContract.name) == 0) makeContracts();
    ts.profile().gDataCOContabilitate = QDate(2026, 10, 31);
    TCodeListWindow& w = c.open();
    w.showForm();
    // Lets the pending layout and resize events run first; the section positions and the viewport
    // width read below would otherwise still be the old ones.
    QCoreApplication::processEvents();

    QTreeView* view = w.gridWidget().view();
    QHeaderView* h = view->header();
    QFont bold = h->font();
    // The titles are measured in bold, wider than the normal face in most fonts, with 8 pixels to
    // spare: a title 50 pixels wide needs a section of at least 58.
    bold.setBold(true);
    const QFontMetrics fm(bold);
    // The right edge of the farthest column, in viewport coordinates. The maximum is taken because
    // the loop runs in logical order, which need not be the order on the screen.
    int right = 0, shownColumns = 0;
    for (int i = 0; i < h->count(); ++i) {
        if (h->isSectionHidden(i)) continue;
        ++shownColumns;
        const QString title = view->model()->headerData(i, Qt::Horizontal).toString();
        EXPECT_GE(h->sectionSize(i), fm.horizontalAdvance(title) + 8) << title.toStdString();
        right = std::max(right, h->sectionViewportPosition(i) + h->sectionSize(i));
    }
    // Guards the loop above, which skips hidden sections: a column of the specification that is
    // hidden would otherwise pass unnoticed.
    EXPECT_EQ(shownColumns, w.codeListSpec().columns.size());
    // Nine tenths of the usable screen width, multiplied before dividing to keep the integer
    // result exact: 1920 pixels give 1728.
    const int screenCap = w.screen()->availableGeometry().width() * 9 / 10;
    // On a very narrow screen the minimum size of the window's contents may be larger than the
    // cap, and then that minimum is the limit.
    EXPECT_LE(w.width(), std::max(screenCap, w.minimumSizeHint().width()));
    // A window narrower than the cap still had room to grow, so its last column must end inside
    // the viewport. Only a window that has reached the cap may leave columns to scrolling.
    if (w.width() < screenCap)
        EXPECT_LE(right, view->viewport()->width());
    else
        EXPECT_EQ(w.width(), screenCap);
}

// Keys are compared as text, so numbers carry the scale of their column: 5 % is "5.0000". The
// order is still numeric, with 5 before 11. A case may name only the beginning of its list, as
// TfrmFunctie_sup does with three functions.
INSTANTIATE_TEST_SUITE_P(CodeLists, EveryWindow,
                         ::testing::Values(
                             // only active rows at the first opening: 9 % and 19 % are retired
                             WindowCase{win::TfrmTVA,
                                        []() -> TCodeListWindow& { return form<TfrmTVA>(); },
                                        "proc_tva",
                                        {"0.0000", "5.0000", "11.0000", "21.0000"}},
                             WindowCase{win::TfrmUm,
                                        []() -> TCodeListWindow& { return form<TfrmUm>(); },
                                        "um",
                                        {"-", "BUC", "G", "KG", "KM", "L", "M"}},
                             WindowCase{win::TfrmTip_Garantie,
                                        []() -> TCodeListWindow& { return form<TfrmTip_Garantie>(); },
                                        "tip_garantie",
                                        {"Buna executie", "Comerciala", "Participare", "Retinere 5%"}},
                             WindowCase{win::TfrmTip_Benef_taxe,
                                        []() -> TCodeListWindow& { return form<TfrmTip_Benef_taxe>(); },
                                        "tip_benef_taxe",
                                        {"Institutie publica", "Persoana fizica", "Persoana juridica", "Scutit"}},
                             WindowCase{win::TfrmCor,
                                        []() -> TCodeListWindow& { return form<TfrmCor>(); },
                                        "cod_cor",
                                        {"112019", "121101", "122101"}},
                             WindowCase{win::TfrmFunctie,
                                        []() -> TCodeListWindow& { return form<TfrmFunctie>(); },
                                        "functie",
                                        {"Agent vanzari", "Contabil", "Director", "Director financiar", "Magaziner",
                                         "Receptie", "Sef service", "Tehnician service"}},
                             WindowCase{win::TfrmFunctie_sup,
                                        []() -> TCodeListWindow& { return form<TfrmFunctie_sup>(); },
                                        "functie",
                                        {"Agent vanzari", "Contabil", "Director"}},
                             WindowCase{win::TfrmContract,
                                        []() -> TCodeListWindow& { return form<TfrmContract>(); },
                                        "nr_doc",
                                        {"C1", "C2"}},
                             // tickets issued since the accounting closing date
                             WindowCase{win::TfrmBilete,
                                        []() -> TCodeListWindow& { return form<TfrmBilete>(); },
                                        "ticket",
                                        {"0812345670011", "0812345670012", "2812345670101"}}),
                         [](const ::testing::TestParamInfo<WindowCase>& i) { return std::string(i.param.name.name); });

// ---------------------------------------------------------------- filter

TEST_F(CodeListTest, TickingInactivHidesTheRowAtOnce) {
    // The four guarantee types start out active. Marking one and posting it must take it out of
    // the grid without a new reading or a new showing.
    auto& w = form<TfrmTip_Garantie>();
    w.showForm();
    ASSERT_TRUE(shown(w, "tip_garantie").contains("Comerciala"));
    // The only condition is the one on "Inactiv", so the row's later disappearance has a single
    // possible cause.
    EXPECT_EQ(w.grid().filter().conditions().size(), 1);
    focusRow(w, "tip_garantie", "Comerciala");
    w.ds().edit();
    w.ds().setValue("discontinued", true);
    // Posts through the navigator's button, the way an operator does, so the button's own path is
    // tested along with the dataset's.
    navButton(w, grid::NavPost)->click();
    EXPECT_EQ(w.ds().state(), DsState::Browse);
    EXPECT_FALSE(shown(w, "tip_garantie").contains("Comerciala"));
    EXPECT_EQ(shown(w, "tip_garantie").size(), 3);
    // Read through the test's own connection: the change is stored, not just hidden in the grid.
    EXPECT_TRUE(db().scalar("select discontinued from tip_garantie where tip_garantie = 'Comerciala'").asBool());
}

TEST_F(CodeListTest, NewRowValuesAreSetOnInsertAndTheRowIsReadBack) {
    // TfrmTVA is the window with new-row values, and the second half of the test uses
    // TfrmTip_Benef_taxe as the one without. The same column, discontinued, is followed in both.
    auto& w = form<TfrmTVA>();
    w.showForm();
    navButton(w, grid::NavInsert)->click();
    ASSERT_EQ(w.ds().state(), DsState::Insert);
    // Both checks are needed: the column must hold an explicit false, and not merely be empty.
    EXPECT_FALSE(w.ds().isNull("discontinued"));
    EXPECT_FALSE(w.ds().asBool("discontinued"));
    w.ds().setValue("proc_tva", Value(Decimal::parse("7.5")));
    navButton(w, grid::NavPost)->click();
    ASSERT_EQ(w.ds().state(), DsState::Browse) << dlg.errors.join("; ").toStdString();
    // read back from the database: the scale of the column shows
    EXPECT_EQ(w.ds().asString("proc_tva"), "7.5000");
    EXPECT_TRUE(shown(w, "proc_tva").contains("7.5000"));

    // A window without new-row values leaves the column to the database.
    auto& b = form<TfrmTip_Benef_taxe>();
    b.showForm();
    b.ds().append();
    // Null up to the post, so the value seen afterwards can only have come from the database.
    EXPECT_TRUE(b.ds().isNull("discontinued"));
    b.ds().setValue("tip_benef_taxe", "ONG");
    b.ds().post();
    EXPECT_FALSE(b.ds().isNull("discontinued")) << "the database default is read back";
    EXPECT_TRUE(shown(b, "tip_benef_taxe").contains("ONG"));
}

TEST_F(CodeListTest, InactivConditionCanBeAddedOnEachShowing) {
    auto& w = form<TfrmTestFaraVerificare>();
    // Zero stands for no condition. The number is read again after the showing, when it identifies
    // the condition to remove.
    EXPECT_EQ(w.inactivCondition(), 0) << "not at creation";
    w.showForm();
    EXPECT_FALSE(shown(w, "tip_benef_taxe").contains("Nedefinit"));
    // the operator removes it through the filter panel
    w.grid().filter().remove(w.inactivCondition());
    w.grid().applyFilter();
    EXPECT_TRUE(shown(w, "tip_benef_taxe").contains("Nedefinit"));
    w.close();
    // The second showing finds the condition gone and adds it, which hides "Nedefinit" again. The
    // showings after it find the condition in place and must not add another.
    w.showForm();
    EXPECT_FALSE(shown(w, "tip_benef_taxe").contains("Nedefinit"));
    EXPECT_EQ(w.grid().filter().conditions().size(), 1); // showing again with the condition still there: still only one
    w.close();
    w.showForm();
    EXPECT_EQ(w.grid().filter().conditions().size(), 1);
    w.close();
    w.showForm();
    EXPECT_EQ(w.grid().filter().conditions().size(), 1);
}

// ---------------------------------------------------------------- search box

TEST_F(CodeListTest, SearchBoxMatchesPrefixIgnoringCaseWithWildcards) {
    // Each row has a part in the cases: "ABC Sef" and "abur" differ in case, "Axb" and "aXYb" have
    // one and two characters between a and b, "Bab" holds the letters but not at the start, and
    // "Abis" would match but is inactive.
    db().execScript(R"(
        insert into functie (functie, den_functie_cor, discontinued) values
          ('ABC Sef', 'Depozit', false), ('abur', null, false), ('Axb', null, false),
          ('aXYb', null, false), ('Bab', null, false), ('Abis', null, true);)");
    auto& w = form<TfrmTestFunctieCautare>();
    w.showForm();
    EXPECT_EQ(w.focusTarget(), w.searchEdit());
    EXPECT_EQ(w.searchColumn(), "functie") << "first item preselected";
    // Zero until something is typed. From then on it identifies the search condition in the grid's
    // filter, so that typing can change that condition in place.
    EXPECT_EQ(w.fci1, 0);

    struct Case {
        QString typed;
        QStringList expected;
    };
    // The text is matched as the beginning of the value. "a_b" finds "Axb" but not "aXYb", where
    // two characters stand between the letters, and "a%b" also finds "abur", since % may stand for
    // nothing. An empty box shows all 13 active functions, the 8 demo ones and 5 of the 6 added.
    const QList<Case> cases = {
        {"a", {"ABC Sef", "abur", "Agent vanzari", "Axb", "aXYb"}},
        {"ab", {"ABC Sef", "abur"}},
        {"a%b", {"ABC Sef", "abur", "Axb", "aXYb"}},
        {"a_b", {"Axb"}},
        {"zzz", {}},
        {"",
         {"ABC Sef", "abur", "Agent vanzari", "Axb", "aXYb", "Bab", "Contabil", "Director", "Director financiar",
          "Magaziner", "Receptie", "Sef service", "Tehnician service"}},
    };
    for (const Case& c : cases) {
        // typed one character at a time, as the operator does
        w.setSearchText(QString());
        // For "a%b" the box goes through "a", "a%" and "a%b". A search that added a condition for
        // each keystroke would leave several behind, which the count of conditions below would
        // show. For the empty text the loop does nothing and the clearing call before it is the
        // search.
        for (int i = 1; i <= c.typed.size(); ++i) w.setSearchText(c.typed.left(i));
        QStringList got = shown(w, "functie");
        // Both lists are sorted the same way, so the comparison does not depend on how the grid
        // orders upper and lower case.
        got.sort(Qt::CaseInsensitive);
        QStringList want = c.expected;
        want.sort(Qt::CaseInsensitive);
        EXPECT_EQ(got, want) << "typed: " << c.typed.toStdString();
        // one search condition, combined with "Inactiv"
        ASSERT_NE(w.fci1, 0);
        // The search condition and the "Inactiv" one. The next check makes sure that the second of
        // them is still the original.
        EXPECT_EQ(w.grid().filter().conditions().size(), 2);
        EXPECT_NE(w.grid().filter().find(w.inactivCondition()), nullptr);
    }
}

TEST_F(CodeListTest, SwitchingTheColumnEmptiesTheBoxAndSearchesTheNewColumn) {
    // The rows are still listed by functie after the switch, although the search looks at
    // den_functie_cor. The name found and the text typed therefore have different beginnings.
    auto& w = form<TfrmTestFunctieCautare>();
    w.showForm();
    w.setSearchText("Di");
    EXPECT_EQ(shown(w, "functie"), QStringList({"Director", "Director financiar"}));
    w.setSearchColumn("den_functie_cor");
    EXPECT_EQ(w.searchText(), "");
    // The condition is not removed by the switch but moved to the new column, with the pattern "%"
    // for the empty box. Its number is therefore not zero, and the filter keeps its two
    // conditions.
    ASSERT_NE(w.fci1, 0);
    const grid::FilterCondition* c = w.grid().filter().find(w.fci1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->field, "den_functie_cor");
    EXPECT_EQ(c->value.asString(), "%");
    EXPECT_EQ(w.grid().filter().conditions().size(), 2);
    // The lower-case text has to match at the start of the COR name; one function's name fits.
    w.setSearchText("dep");
    EXPECT_EQ(shown(w, "functie"), QStringList({"Tehnician service"}));
    // the box, its column and the filter are kept between showings
    w.close();
    w.showForm();
    // Showing the window again re-reads the rows but leaves the box and its condition alone, so
    // text and rows still agree.
    EXPECT_EQ(w.searchText(), "dep");
    EXPECT_EQ(shown(w, "functie"), QStringList({"Tehnician service"}));
}

TEST_F(CodeListTest, SearchOnAColumnTheGridLacksKeepsThePreviousRows) {
    // The entry scv is offered in the drop-down but is no grid column, so there is nothing to put
    // a condition on.
    auto& w = form<TfrmTestFunctieCautare>();
    w.showForm();
    w.setSearchText("Di");
    const int before = w.fci1;
    w.setSearchColumn("scv");
    EXPECT_EQ(w.searchText(), "");
    // The box is emptied while the filter still holds the search for "Di" on functie, which is why
    // the two directors stay in sight.
    EXPECT_EQ(w.fci1, before) << "no condition on a column the grid does not show";
    EXPECT_EQ(shown(w, "functie"), QStringList({"Director", "Director financiar"}));
    // The operator is not told: the choice is ignored without a message.
    EXPECT_TRUE(dlg.messages.isEmpty());
    w.setSearchColumn("functie");
    // Going back to a real column replaces the old "Di" with the pattern of the empty box, and all
    // 8 active functions return.
    EXPECT_EQ(shown(w, "functie").size(), 8);
}

TEST_F(CodeListTest, KeyOnlySearchBoxSearchesTheKeyColumn) {
    auto& w = form<TfrmTestUmCheie>();
    w.showForm();
    // There is no drop-down, so code that uses searchCombo() has to allow for null in this kind of
    // window.
    EXPECT_EQ(w.searchCombo(), nullptr);
    EXPECT_EQ(w.searchColumn(), "um");
    // One small letter is enough to find the upper-case codes that begin with it. KM is not among
    // them, because the match starts at the first character.
    w.setSearchText("m");
    EXPECT_EQ(shown(w, "um"), QStringList({"M", "MC", "ML", "MM", "MP"})) << "MII is retired";
}

// ---------------------------------------------------------------- closing over a pending edit

TEST_F(CodeListTest, OkOverAHalfTypedRowIsRefusedUntilTheRowIsPosted) {
    auto& w = form<TfrmTip_Garantie>();
    // Recorded inside the modal show, because by the time pickRow returns the window has been
    // closed after all.
    bool refused = false;
    operate([&](Form&) {
        // The actions run inside the modal show, in the order an operator might try them: "Ok",
        // then the title bar, both over a row that has not been posted, then a post and "Ok"
        // again.
        w.ds().append();
        w.ds().setValue("tip_garantie", "Avans");
        w.pressOk();
        refused = w.isVisible();
        // Comparing the whole list shows that the refusal gives exactly one message. The attempt
        // through the title bar then brings the count to two.
        EXPECT_EQ(dlg.messages, QStringList({"Apasati Commit sau RollBack.."}));
        w.close(); // the title bar: refused too
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(dlg.messages.size(), 2);
        // Posting ends the insert, and the same pressOk that was refused before now closes the
        // window and returns the new row.
        w.ds().post();
        w.pressOk();
    });
    const std::optional<PickedRow> row = w.pickRow({});
    ASSERT_TRUE(row);
    EXPECT_TRUE(refused);
    EXPECT_EQ(row->value("tip_garantie").asString(), "Avans");
    // The refused attempts must not have posted anything on their own, so the row is there once.
    EXPECT_EQ(db().scalar("select count(*) from tip_garantie where tip_garantie = 'Avans'").asInt(), 1);
}

TEST_F(CodeListTest, PendingRowSurvivesARefusedCloseAndTheNextShowing) {
    auto& w = form<TfrmUm>();
    // The close is refused here because the row is pending. The handler then finds the window
    // visible and reports Rejected, so pickRow returns nothing although the window never closed.
    operate([&](Form&) {
        w.ds().append();
        w.ds().setValue("um", "CUT");
        w.close();
    });
    EXPECT_FALSE(w.pickRow({}));
    EXPECT_EQ(w.ds().state(), DsState::Insert);
    // shown again: not re-read over the pending row
    operate([&](Form&) {
        // A showing normally reads the table again, which would throw away the typed "CUT". With a
        // row pending the reading has to be left out.
        EXPECT_EQ(w.ds().state(), DsState::Insert);
        EXPECT_EQ(w.ds().asString("um"), "CUT");
        // Cancelling discards the row, and with nothing pending the next close is accepted.
        w.ds().cancel();
        w.close();
    });
    EXPECT_FALSE(w.pickRow({}));
    EXPECT_EQ(w.ds().state(), DsState::Browse);
    EXPECT_TRUE(dlg.errors.isEmpty());
}

TEST_F(CodeListTest, WindowWithoutClosingCheckClosesLeavingTheRowPending) {
    auto& w = form<TfrmTestFaraVerificare>();
    w.showForm();
    w.ds().append();
    w.ds().setValue("tip_benef_taxe", "Nou");
    // The same action that TfrmUm refuses in the test before. Here the window is hidden at once
    // and without a message.
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(dlg.messages.isEmpty());
    // The row is neither posted nor cancelled: closing leaves the decision open.
    EXPECT_EQ(w.ds().state(), DsState::Insert);
}

TEST_F(CodeListTest, DuplicateCodeReachesTheErrorDialogWithTheRowStillInEdit) {
    // One inserted row is refused three times for three reasons. Each failed post adds one error
    // and keeps the row in insert with its values, so the operator can correct a single field and
    // try again.
    auto& w = form<TfrmUm>();
    w.showForm();
    navButton(w, grid::NavInsert)->click();
    w.ds().setValue("um", "KG");
    navButton(w, grid::NavPost)->click();
    ASSERT_EQ(dlg.errors.size(), 1);
    // Either the server's words or the name of the key's constraint will do, because the wording
    // of the server's messages depends on its language setting.
    EXPECT_TRUE(dlg.errorAt(0).contains("duplicate key") || dlg.errorAt(0).contains("um_pkey"))
        << dlg.errorAt(0).toStdString();
    EXPECT_EQ(w.ds().state(), DsState::Insert);
    EXPECT_EQ(w.ds().asString("um"), "KG");
    // a code too long for the column: the same
    w.ds().setValue("um", "KILOGRAM");
    navButton(w, grid::NavPost)->click();
    EXPECT_EQ(dlg.errors.size(), 2);
    EXPECT_EQ(w.ds().state(), DsState::Insert);
    // a reference to a missing code
    w.ds().setValue("um", "HG");
    // um_inf refers to another unit's code. HG itself is new and short enough, so only this
    // reference can be refused.
    w.ds().setValue("um_inf", "XX");
    navButton(w, grid::NavPost)->click();
    EXPECT_EQ(dlg.errors.size(), 3);
    EXPECT_EQ(w.ds().state(), DsState::Insert);
    // Three refused posts leave the number of units as it was.
    EXPECT_EQ(db().scalar("select count(*) from um").asInt(), 16); // the demo units and the workshop's "-"
}

TEST_F(CodeListTest, CodeListRefusalsReachTheDialogInTheirOwnWords) {
    // Through the window's navigator: the code list's own text leads the
    // dialog (the server's report stays under "Detalii").
    auto& w = form<TfrmUm>();
    w.showForm();
    // Hides the fixture's shown() within this test. It keeps what stands before the "Detalii"
    // part, or the whole text when there is no such part, and gives an empty string when no error
    // has been shown.
    auto shown = [&] { return dlg.errors.isEmpty() ? QString() : dlg.lastError().section("\n\nDetalii:", 0, 0); };
    // A null um is entered as a null value, while a null umInf means that the column is not
    // touched.
    struct Case {
        const char* um;
        const char* umInf;
        const char* text;
    };
    const Case inserts[] = {
        {"KG", nullptr, "Unitatea de masura exista deja!"},
        {"HG", "XX", "Unitatea de masura inferioara nu exista!"},
        {nullptr, nullptr, "Completati unitatea de masura!"},
    };
    for (const Case& c : inserts) {
        SCOPED_TRACE(c.text);
        navButton(w, grid::NavInsert)->click();
        // The missing code must reach the database as null. An empty string would satisfy the
        // not-null rule and would not bring up the text expected here.
        w.ds().setValue("um", c.um ? Value(c.um) : Value());
        if (c.umInf) w.ds().setValue("um_inf", c.umInf);
        navButton(w, grid::NavPost)->click();
        EXPECT_EQ(shown(), c.text);
        EXPECT_EQ(w.ds().state(), DsState::Insert);
        // The refused row is still in insert, and it has to be given up before the next case can
        // start with a new one.
        w.ds().cancel();
    }
    // deleting the smaller unit of another: the referenced side's own text
    focusRow(w, "um", "MM");
    // The answer to the delete question is queued beforehand, since the question is asked and
    // answered within the click.
    dlg.answers.enqueue(true);
    navButton(w, grid::NavDelete)->click();
    EXPECT_EQ(shown(), "Unitatea de masura este unitatea inferioara a altei unitati de masura!");
    // The unit is still stored: the database refused the delete because another unit names MM in
    // um_inf.
    EXPECT_EQ(db().scalar("select count(*) from um where um = 'MM'").asInt(), 1);
}

// ---------------------------------------------------------------- "..." pickers

TEST_F(CodeListTest, PickerCopiesTheChosenCodeAndLeavesTheRowInEdit) {
    // Three picks are made on one row before anything is posted, so the later ones have to join an
    // edit that is already open.
    auto& w = form<TfrmFunctie>();
    w.showForm();
    focusRow(w, "functie", "Magaziner");
    operate([&](Form& f) {
        // A failed assertion leaves only this lambda. The list then stays open, the show counts as
        // Rejected, and runPicker returns false, which stops the test itself.
        ASSERT_EQ(&f, static_cast<Form*>(&form<TfrmCor>()));
        focusRow(form<TfrmCor>(), "cod_cor", "742102");
        form<TfrmCor>().pressOk();
    });
    // True means that a row was chosen and copied. The picker opens the edit itself; the test has
    // only focused the row.
    ASSERT_TRUE(w.runPicker("cod_cor"));
    EXPECT_EQ(w.ds().state(), DsState::Edit);
    EXPECT_EQ(w.ds().asString("functie"), "Magaziner");
    EXPECT_EQ(w.ds().asString("cod_cor"), "742102");
    EXPECT_EQ(w.ds().asString("den_functie_cor"), "Magaziner") << "only the listed field is copied";
    // The database still has the old code, which shows that the copy lives in the pending row
    // alone.
    EXPECT_EQ(db().scalar("select cod_cor from functie where functie = 'Magaziner'").asString(), "432102")
        << "not posted";

    // the name column copies the occupation's name; the row stays in edit
    operate([&](Form&) {
        focusRow(form<TfrmCor>(), "cod_cor", "742102");
        form<TfrmCor>().pressOk();
    });
    // The same window TfrmCor serves both columns, and what is copied depends on the column the
    // picker was started from: the code for cod_cor, the occupation's name here.
    ASSERT_TRUE(w.runPicker("den_functie_cor"));
    EXPECT_EQ(w.ds().asString("den_functie_cor"), "Depanator aparate electronice");

    // the superior function comes from its own pick list
    operate([&](Form& f) {
        // The superior is chosen in a window class of its own. With one instance per class,
        // TfrmFunctie could not serve as the pick list while it is itself the caller.
        ASSERT_EQ(&f, static_cast<Form*>(&form<TfrmFunctie_sup>()));
        focusRow(form<TfrmFunctie_sup>(), "functie", "Sef service");
        form<TfrmFunctie_sup>().pressOk();
    });
    ASSERT_TRUE(w.runPicker("functie_sup"));
    EXPECT_EQ(w.ds().asString("functie_sup"), "Sef service");
    // A single post writes all three copied fields, which the query below then reads from the
    // database.
    w.ds().post();
    Result r = db().exec("select cod_cor, den_functie_cor, functie_sup from functie where functie = 'Magaziner'");
    EXPECT_EQ(r.value(0, 0).asString(), "742102");
    EXPECT_EQ(r.value(0, 1).asString(), "Depanator aparate electronice");
    EXPECT_EQ(r.value(0, 2).asString(), "Sef service");
}

// The counterpart of the test before: moving to a row in the pick list is not a choice unless "Ok"
// follows.
TEST_F(CodeListTest, CancelledPickListLeavesTheCallersRowUnchanged) {
    auto& w = form<TfrmFunctie_sup>();
    w.showForm();
    focusRow(w, "functie", "Contabil");
    operate([&](Form& f) {
        focusRow(form<TfrmCor>(), "cod_cor", "112019");
        f.close(); // the title bar
    });
    EXPECT_FALSE(w.runPicker("den_functie_cor"));
    // The caller's row goes into edit only after a choice, so a cancelled pick leaves nothing to
    // roll back and nothing that would hold up the closing.
    EXPECT_EQ(w.ds().state(), DsState::Browse);
    EXPECT_EQ(w.ds().asString("den_functie_cor"), "Contabil");
    EXPECT_FALSE(w.ds().isModified());
}

// Starts the picker from the cell's own button instead of runPicker, and on a row that was not
// focused before.
TEST_F(CodeListTest, PickerButtonInTheGridCell) {
    auto& w = form<TfrmFunctie>();
    w.showForm();
    const grid::GridColumn* col = w.grid().column("cod_cor");
    ASSERT_NE(col, nullptr);
    // The picker on cod_cor makes the column a button column. The key column functie has no picker
    // and keeps the default kind.
    EXPECT_EQ(col->kind, grid::ColumnKind::Button);
    ASSERT_TRUE(bool(col->onButton));
    EXPECT_EQ(w.grid().column("functie")->kind, grid::ColumnKind::Auto);
    operate([&](Form&) {
        focusRow(form<TfrmCor>(), "cod_cor", "331301");
        form<TfrmCor>().pressOk();
    });
    // Stays at -1 if the function is not shown, which the assertion after the loop catches before
    // the number is used as a row.
    int row = -1;
    for (int r = 0; r < w.grid().rowCount(); ++r)
        if (w.ds().valueAt(w.grid().datasetRow(r), "functie").asString() == "Receptie") row = r;
    ASSERT_GE(row, 0);
    // The button is given the row's number in the grid, not in the dataset. It has to make that
    // row current before it copies, or the code would land in whichever row was current before.
    col->onButton(w.grid(), row);
    EXPECT_EQ(w.ds().state(), DsState::Edit);
    EXPECT_EQ(w.ds().asString("functie"), "Receptie");
    EXPECT_EQ(w.ds().asString("cod_cor"), "331301");
}

// ---------------------------------------------------------------- keyboard and focus

TEST_F(CodeListTest, F2PressesOkWhereAsked) {
    auto& w = form<TfrmTestUmCheie>();
    // The shortcut is found by its object name and exists only in windows that ask for it. The
    // last check of this test finds none in TfrmUm.
    QShortcut* f2 = w.findChild<QShortcut*>("scF2");
    ASSERT_NE(f2, nullptr);
    EXPECT_EQ(f2->key(), QKeySequence(Qt::Key_F2));
    EXPECT_TRUE(w.okButton()->isDefault());
    operate([&](Form&) {
        w.grid().setFocusedRow(3); // after "-" (the workshop's unit), "BUC" and "G"
        // Emits the shortcut's signal directly. A real key press would need the window to be
        // active, which is not certain on a test machine.
        emit f2->activated();
    });
    const std::optional<PickedRow> row = w.pickRow({});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value("um").asString(), "KG");
    EXPECT_EQ(form<TfrmUm>().findChild<QShortcut*>("scF2"), nullptr);
}

TEST_F(CodeListTest, UmShowsTheFilterRowWithTheFocusOnItsFirstColumn) {
    auto& w = form<TfrmUm>();
    w.showForm();
    EXPECT_TRUE(w.gridWidget().filterRowVisible());
    // The focus goes to a cell of the filter row here and not to the grid or a search box. The
    // cast gives null, and the test stops, if the target is some other kind of widget.
    auto* e = qobject_cast<QLineEdit*>(w.focusTarget());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e, w.gridWidget().filterRowEditor(0)); // under the first column's title
    // The filter row's editors belong to the header and not to the area with the rows, so they
    // stay in sight when the list scrolls.
    EXPECT_TRUE(w.gridWidget().view()->header()->isAncestorOf(e));
    // A filter cell matches the beginning of the value without regard to case, like the search
    // box.
    w.gridWidget().setFilterRowCell(0, "k");
    EXPECT_EQ(shown(w, "um"), QStringList({"KG", "KM"}));
}

// ---------------------------------------------------------------- export, open, help

TEST_F(CodeListTest, DeschideWithAnEmptyLabelDoesNothing) {
    // From here on the fake shell receives what would go to the desktop and records it, so an
    // empty list of calls proves that nothing was opened.
    FakeShell sh;
    auto& w = form<TfrmTestUmCheie>();
    w.showForm();
    ASSERT_EQ(w.lblExportString()->text(), "");
    w.findChild<QPushButton*>("btnDeschide")->click();
    EXPECT_TRUE(sh.calls.isEmpty());
    EXPECT_TRUE(dlg.messages.isEmpty());
}

TEST_F(CodeListTest, DeschideOfADeletedFileShowsFisierInexistent) {
    QTemporaryDir dir;
    const QString file = dir.filePath("export.xlsx");
    {
        // The inner block closes the file before it is removed, so that the removal cannot fail on
        // an open file.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    auto& w = form<TfrmTestUmCheie>();
    w.showForm();
    w.lblExportString()->setText(file);
    // The label keeps the path of a file that is gone, as when an export is deleted while the
    // window stays open.
    QFile::remove(file);
    w.findChild<QPushButton*>("btnDeschide")->click(); // the desktop shell: the file is missing
    EXPECT_EQ(dlg.errors, QStringList({"Fisier Inexistent!"}));
}

TEST_F(CodeListTest, DeschideMapsEveryShellAnswer) {
    FakeShell sh;
    auto& w = form<TfrmTestUmCheie>();
    // The path is put into the label by hand, so no export is needed. The file does not have to
    // exist either, because the fake shell answers from its queue.
    w.lblExportString()->setText("/tmp/oricare.xlsx");
    // An answer with an empty text must pass without an error. That holds for 42 but also for 11
    // and 32, which have no words of their own.
    const QList<QPair<int, QString>> cases = {{0, "Insuficienta memorie sau resurse system!"},
                                              {2, "Fisier Inexistent!"},
                                              {3, "Director Inexistent!"},
                                              {5, "Nu aveti acces asupra fisierului!"},
                                              {8, "Insuficienta memorie!"},
                                              {26, "Sharing violation!"},
                                              {27, "Aplicatie asocitata in mod eronat!"},
                                              {31, "Nu exista nici o alplicatie asociata acestui tip de fisier!"},
                                              {11, ""},
                                              {32, ""},
                                              {42, ""}};
    for (const auto& [answer, text] : cases) {
        // Emptied for each answer, so that a message left from the answer before cannot pass for
        // this one.
        dlg.errors.clear();
        sh.answers.append(answer);
        w.findChild<QPushButton*>("btnDeschide")->click();
        EXPECT_EQ(dlg.errors, text.isEmpty() ? QStringList() : QStringList({text})) << answer;
    }
    // Every click reaches the shell once, whatever the answer. The count is also what makes it
    // valid to read the first call below.
    ASSERT_EQ(sh.calls.size(), cases.size());
    EXPECT_EQ(sh.calls[0].verb, "Open");
    EXPECT_EQ(sh.calls[0].file, "/tmp/oricare.xlsx");
}

TEST_F(CodeListTest, ExportGridShowsTheWrittenFileName) {
    QTemporaryDir dir;
    auto& w = form<TfrmTestUmCheie>();
    w.showForm();
    // the operator in the export dialog: Csv, "E&xporta"
    grid::GridView* exported = nullptr;
    // Acts in place of the operator while the export dialog would be open. It is static, so it
    // stays for both clicks of this test and is called again by the second.
    TCodeListWindow::setExportRunner([&](Tfrm_Export_Grid& d) {
        exported = d.ExpGrid.data();
        d.setTipFisier(4);
        runGuarded([&] { d.btnExportaClick(); });
        return d.result();
    });
    // cancelled in the file choice: nothing written, the label stays empty
    dlg.fileAnswers.enqueue("");
    w.findChild<QPushButton*>("btnExportGrid")->click();
    // The dialog was handed the window's own grid and not a copy, which is why the file later
    // follows the grid's filter.
    EXPECT_EQ(exported, &w.grid());
    EXPECT_EQ(w.lblExportString()->text(), "");
    // The name is given without an extension, and the label must show the complete name, um.csv,
    // because that text is what "Deschide" passes on.
    dlg.fileAnswers.enqueue(dir.filePath("um"));
    w.findChild<QPushButton*>("btnExportGrid")->click();
    ASSERT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
    EXPECT_EQ(w.lblExportString()->text(), dir.filePath("um.csv"));
    QFile f(dir.filePath("um.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains("\"KG\"")) << text.toStdString();
    EXPECT_FALSE(text.contains("\"MII\"")) << "the grid's rows: retired units are filtered out";
    // and "Deschide" hands it to the shell
    FakeShell sh;
    w.findChild<QPushButton*>("btnDeschide")->click();
    ASSERT_EQ(sh.calls.size(), 1);
    EXPECT_EQ(sh.calls[0].file, dir.filePath("um.csv"));
    EXPECT_EQ(sh.calls[0].verb, "Open");
}

TEST_F(CodeListTest, HelpLabelOpensTheWindowsPageUnderTheConfiguredSite) {
    QList<QUrl> opened;
    // Takes the place of the desktop's browser. Returning true tells the window that the address
    // was opened.
    TCodeListWindow::setUrlOpener([&](const QUrl& u) {
        opened << u;
        return true;
    });
    TCodeListWindow::setHelpSite("https://ajutor.test/manual");
    auto& w = form<TfrmUm>();
    auto* help = w.findChild<QLabel*>("lblHelp");
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->text(), " help ");
    EXPECT_EQ(help->cursor().shape(), Qt::PointingHandCursor);
    // The address is the site, then "/help_qir/", then the window's name and ".htm". The site is
    // configured without a slash at its end, and the result must have exactly one there.
    w.openHelp();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(), "https://ajutor.test/manual/help_qir/frmUm.htm");
}

// ---------------------------------------------------------------- windows with their own steps

TEST_F(CodeListTest, BileteStartsAtTheClosingDateAndCautaReopensWithTheBox) {
    // Tickets issued before this date are left out at first, which leaves one of the five.
    ts.profile().gDataCOContabilitate = QDate(2026, 11, 10);
    auto& w = form<TfrmBilete>();
    // This list reads over the grid connection, so it depends on the fixture having configured
    // that one too.
    EXPECT_EQ(w.ds().connection(), &ts.session.pgConnGrid);
    w.showForm();
    EXPECT_EQ(w.deLaData()->date(), QDate(2026, 11, 10));
    EXPECT_EQ(shown(w, "ticket"), QStringList({"2812345670101"}));
    EXPECT_TRUE(w.gridWidget().filterRowVisible());
    EXPECT_EQ(w.grid().filter().conditions().size(), 0) << "no Inactiv condition";
    // An earlier date widens the list once "Cauta" reads it again with the date in the box.
    w.deLaData()->setDate(QDate(2026, 9, 1));
    w.findChild<QPushButton*>("btnCauta")->click();
    EXPECT_EQ(shown(w, "ticket").size(), 5);
    // The footer counts the rows, and it must follow the new reading. It is trimmed because only
    // the number matters here.
    EXPECT_EQ(w.grid().footerTextForColumn(w.grid().columnIndex("ticket")).trimmed(), "5");
    // a new showing starts again at the closing date
    w.close();
    // The date typed by the operator does not survive a closing: five tickets before, one again
    // after.
    w.showForm();
    EXPECT_EQ(shown(w, "ticket").size(), 1);
}

// Before any closing date is known the list shows every ticket, from a date
// the operator can read (not the calendar's earliest day).
TEST_F(CodeListTest, BileteWithoutAClosingDateListsEveryTicketFrom1900) {
    // An invalid date stands for a closing date that is not known. It has to be turned into a real
    // one, as the date box needs a day to show and the query a day to compare with.
    ts.profile().gDataCOContabilitate = QDate();
    auto& w = form<TfrmBilete>();
    w.showForm();
    EXPECT_EQ(w.deLaData()->date(), QDate(1900, 1, 1));
    EXPECT_EQ(w.deLaData()->text(), "01.01.1900");
    EXPECT_EQ(shown(w, "ticket").size(), 5);
}

TEST_F(CodeListTest, ContractIsAReadOnlyPickListOfClientContracts) {
    // The rows have to exist before the window is shown. F1 is an invoice by its tip_doc, and its
    // absence shows that the list filters on the document type.
    makeContracts();
    auto& w = form<TfrmContract>();
    w.showForm();
    EXPECT_EQ(shown(w, "nr_doc"), QStringList({"C1", "C2"}));
    EXPECT_EQ(w.okButton()->text(), "OK");
    // isVisibleTo asks whether the button would show if the window did, so the answer concerns the
    // button itself and not the state of the window.
    EXPECT_FALSE(navButton(w, grid::NavInsert)->isVisibleTo(&w));
    // Without a table to update, the dataset has nowhere to write a change, in addition to the
    // insert button being hidden.
    EXPECT_TRUE(w.ds().updateTable().isEmpty());
    operate([&](Form&) {
        focusRow(w, "nr_doc", "C2");
        w.pressOk();
    });
    const std::optional<PickedRow> row = w.pickRow({});
    ASSERT_TRUE(row);
    // Date, type and number together are the primary key of doc, so the caller needs all three to
    // find the contract again.
    EXPECT_EQ(row->value("data_doc").asDate(), QDate(2026, 2, 1));
    EXPECT_EQ(row->value("tip_doc").asString(), "Contr_C");
    EXPECT_EQ(row->value("nr_doc").asString(), "C2");
}

TEST_F(CodeListTest, ActivationTranslatesExceptWhereMarked) {
    // The statement works whether or not the demo data already translate "ok" and leaves the same
    // text in both cases. The language is then set before the activation, which is when the
    // captions are translated.
    db().execCommand("insert into den_frm_lang (lang, den, den_lang) values ('engleza', 'ok', 'Choose') on conflict "
                     "(lang, den) do update set den_lang = excluded.den_lang");
    ts.profile().gLang = "engleza";
    auto& tva = form<TfrmTVA>();
    auto& contract = form<TfrmContract>();
    QEvent activate(QEvent::WindowActivate);
    // The event is sent directly and handled before the call returns, so the test does not wait
    // for a window system to activate anything.
    QApplication::sendEvent(&tva, &activate);
    QApplication::sendEvent(&contract, &activate);
    EXPECT_EQ(tva.okButton()->text(), "Choose");
    EXPECT_EQ(contract.okButton()->text(), "OK") << "the contract list is not translated";
}

TEST_F(CodeListTest, CorIsNotReadBackAfterPosting) {
    // The opposite of TfrmTVA, where a posted 7.5 is read back at once as 7.5000.
    auto& w = form<TfrmCor>();
    w.showForm();
    EXPECT_EQ(w.grid().filter().conditions().size(), 0);
    // a value the database changes on insert stays as typed until the next showing
    db().execScript(R"(
        create function cor_upper() returns trigger language plpgsql as
          $$ begin new.den_ocupatie := upper(new.den_ocupatie); return new; end $$;
        create trigger cor_upper before insert on cor for each row execute function cor_upper();)");
    w.ds().append();
    w.ds().setValue("cod_cor", "999999");
    w.ds().setValue("den_ocupatie", "Operator test");
    w.ds().post();
    // The trigger has already stored the name in capitals, so the grid and the database differ
    // here. That is what tells a row kept as typed from one that was read back.
    EXPECT_EQ(w.ds().asString("den_ocupatie"), "Operator test");
    w.close();
    w.showForm();
    // The new showing has read the table again. The row is looked up by its code, because its
    // position in the list is not fixed.
    ASSERT_TRUE(w.ds().locate("cod_cor", "999999"));
    EXPECT_EQ(w.ds().asString("den_ocupatie"), "OPERATOR TEST");
}

TEST_F(CodeListTest, ShowingReReadsRowsAddedElsewhere) {
    auto& w = form<TfrmTip_Garantie>();
    w.showForm();
    focusRow(w, "tip_garantie", "Participare");
    w.close();
    // Written past the window while it is closed, as another workstation would do it.
    db().execCommand("insert into tip_garantie (tip_garantie) values ('Avans')");
    w.showForm();
    EXPECT_TRUE(shown(w, "tip_garantie").contains("Avans"));
    // "Avans" comes before the current row in the list's order and pushes it down by one, so the
    // row must have been found again by its key and not by its number.
    EXPECT_EQ(w.ds().asString("tip_garantie"), "Participare") << "current row kept";
}

} // namespace

// T is used for two things, the constant in win and the window class, which therefore must have
// the same name. The first rows are variadic because they are a list with commas, and leaving them
// out, as for TfrmCuloare, gives an empty list: the window is then only opened, picked from and
// measured.
#define QIR_LIST_CASE(T, key, ...)                                                                                     \
    WindowCase {                                                                                                       \
        win::T, []() -> TCodeListWindow& { return form<T>(); }, key, { __VA_ARGS__ }                                   \
    }

// The article groupings, the article code lists and detail code lists, VAT
// treatments and geography, on the demo lists.
INSTANTIATE_TEST_SUITE_P(
    ArticleAndGeographyLists, EveryWindow,
    ::testing::Values(
        QIR_LIST_CASE(TfrmGrupa_articol, "grupa_articol", "Alimentare", "Bricolaj", "Carti"),
        QIR_LIST_CASE(TfrmGrupa_articol_sup, "grupa_articol", "Alimentare", "Bricolaj", "Carti"),
        QIR_LIST_CASE(TfrmGrupa_articol_LookUp, "grupa_articol", "Alimentare", "Bricolaj", "Carti"),
        QIR_LIST_CASE(TfrmGrArticolPret, "gr_articol_pret", "Premium", "Promotie", "Standard"),
        QIR_LIST_CASE(TfrmGr_art_contare, "gr_art_contare", "Marfuri", "Materii prime", "Produse finite",
                      "Semifabricate", "Servicii"),
        // ordered by the group's name
        QIR_LIST_CASE(TfrmGr_articol_394, "cod_gr_articol_394", "1", "4", "5", "3", "2"),
        QIR_LIST_CASE(TfrmTip_Chelt_Pr, "tip_chelt_pr", "Amortizare", "Energie", "Manopera", "Regie"),
        QIR_LIST_CASE(TfrmTip_Dealer, "tip_dealer", "Dealer 10", "Dealer 5"),
        QIR_LIST_CASE(TfrmLang, "lang", "engleza", "germana"),
        QIR_LIST_CASE(TfrmCategorie, "categorie", "Bovine", "Ovine", "Vaci de lapte"),
        QIR_LIST_CASE(TfrmTip_ies_mif, "tip_ies_mif", "Casare", "Deces", "Vanzare"),
        QIR_LIST_CASE(TfrmDrepturiAutorRegCalcul, "regula_calcul", "FIX", "PNET"),
        QIR_LIST_CASE(TfrmCuloare, "cod_culoare"),
        QIR_LIST_CASE(TfrmTip_tratare_tva, "tip_tratare_tva", "Export", "LIC", "Neimpoz", "Normal", "Scutit", "TaxInv"),
        QIR_LIST_CASE(TfrmTip_deductibilitate, "tip_deductibilitate", "N", "P", "T"),
        QIR_LIST_CASE(TfrmTarif_Vamal, "poz_tarifara", "3208 10", "7318 15", "8544 49"),
        QIR_LIST_CASE(TfrmComis_vandabilitate_articol, "comis_vandabilitate_art", "Greu vandabil", "Normal"),
        QIR_LIST_CASE(TfrmBrand, "brand", "Bosch", "Dedeman", "Rivizuvoz"),
        QIR_LIST_CASE(TfrmActivitate, "activitate", "Comert", "Productie", "Service", "Service garantie"),
        QIR_LIST_CASE(TfrmActivitate_sup, "activitate", "Comert", "Productie", "Service", "Service garantie"),
        QIR_LIST_CASE(Tfrmcaen, "cod_caen", "3312", "4520", "4669", "4941", "6201"),
        QIR_LIST_CASE(TfrmEu_caen, "cod_caen", "3312", "4520", "4669"),
        QIR_LIST_CASE(TfrmAcciza, "acciza_id", "1", "2", "10"), QIR_LIST_CASE(TfrmSaftTaxe, "cod_imp", "120", "300"),
        QIR_LIST_CASE(TfrmCodNC, "cod_nc", "7318 15 90", "8544 49 93"),
        QIR_LIST_CASE(TfrmCodCPV, "cod_cpv", "44531000-1", "50110000-9"),
        QIR_LIST_CASE(TfrmTaxa_verde, "taxa_verde", "Ambalaje", "DEEE"),
        QIR_LIST_CASE(TfrmTipTratareTVA, "tip_tratare_tva", "Export", "LIC", "Neimpoz", "Normal", "Scutit", "TaxInv"),
        QIR_LIST_CASE(TfrmTipTratareTVAsup, "tip_tratare_tva", "Export", "LIC", "Neimpoz", "Normal"),
        QIR_LIST_CASE(TfrmVatexEU, "vatex_code", "VATEX-EU-132", "VATEX-EU-132-1A"),
        QIR_LIST_CASE(TfrmCatalog_pret_furn, "cod_art", "CAT0001", "CAT0010", "CAT0011"),
        QIR_LIST_CASE(TfrmZona, "zona", "Banat", "Bucuresti", "Crisana"),
        QIR_LIST_CASE(TfrmJudet, "judet", "Alba", "Arad", "Arges"),
        QIR_LIST_CASE(TfrmLocalitate, "localit", "Brasov", "Bucuresti", "Cluj-Napoca"),
        QIR_LIST_CASE(TfrmTara, "tara", "ABW", "AFG", "AGO"),
        QIR_LIST_CASE(Tfrmlocalitate_judet_tara, "localitate", "Brasov", "Bucuresti", "Cluj-Napoca"),
        QIR_LIST_CASE(TfrmSIRUTA, "cod_siruta", "40198", "179132", "54975")),
    [](const ::testing::TestParamInfo<WindowCase>& i) { return std::string(i.param.name.name); });

#undef QIR_LIST_CASE
