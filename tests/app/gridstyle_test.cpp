/*
 * Saves and restores grid layouts through the layout store form, checking both the arranged grid
 * and the grid_style rows in the test database. A save passes the layout of the form's v_grid
 * through a temporary file into a row kept under v_grid_name; a restore takes the selected row
 * back to whatever grid v_grid then points at. Tests put rows of other owners, dates and formats
 * straight into the table before FormShow or showForm loads the list. Automatic restore and
 * role-based column visibility work on a grid directly, without the list being shown.
 */
#include "app/windows/FrmGridStyle.h"
#include "support/TestSession.h"
#include "../core/grid_fixture.h"
#include "core/grid/GridWidget.h"
#include "support/FakeDialogs.h"
#include "support/TestDb.h"
#include <QDir>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::grid;

// Holds one grid over the sample articles and a store form bound to it. The form and the grid keep
// plain pointers, so the dataset and the grid have to outlive their users; the declaration order
// sees to that on destruction.
class GridStyleTest : public test::DbTest {
protected:
    test::TestSession ts; // first: outlives the windows
    test::FakeDialogs dlg;
    QTemporaryDir dir;
    std::unique_ptr<Dataset> ds;
    std::unique_ptr<GridView> grid;
    std::unique_ptr<TfrmGridStyle> frm;

    void SetUp() override {
        DbTest::SetUp();
        ts.profile().gEmitent = "QIR";
        // The accessor returns a reference, so assigning to it redirects the temporary layout file
        // into this test's own folder. Without it a save would write to the path used outside the
        // tests.
        gFisierStilGrid() = dir.filePath("temp.ini");
        ds = test::makeArticles();
        grid = std::make_unique<GridView>();
        grid->setDataset(ds.get());
        frm = std::make_unique<TfrmGridStyle>(&db());
        // The key a saved layout is filed under. insertRow writes the same text, and a row with
        // another grid_name does not appear in the form's list.
        frm->v_grid_name = "ArticolCautare";
        frm->v_grid = grid.get();
    }
    void TearDown() override {
        // The form was built on the test's database, so it goes before the base class tears down.
        // Left to the member destructors, it would be destroyed only after TearDown had finished.
        frm.reset();
        DbTest::TearDown();
    }
    // A layout different from the grid's design arrangement.
    QByteArray arrangedLayout() {
        // A separate view over the same dataset, so the fixture's grid stays in its design
        // arrangement. Tests recognise this layout after a restore by cant as the first column and
        // by the 4 rows its filter on discontinued leaves.
        GridView g;
        g.setDataset(ds.get());
        g.moveColumn(g.columnIndex("cant"), 0);
        g.setColumnVisible("pret", false);
        g.groupBy({"grupa"});
        g.filter().add("discontinued", FilterOp::Equal, Value(false));
        g.applyFilter();
        g.addFooterSummary("cant", SummaryKind::Sum);
        return g.saveLayout();
    }
    // Writes the row by plain SQL, past the form's ownership checks, which is how a test gets rows
    // of another operator. The current format goes in bytea and the older one in text; a current
    // row has a single space as its text, and a default Value() stores null.
    void insertRow(const QString& name, const QString& emitent, const Value& bytea, const Value& text,
                   const QDate& date = QDate::currentDate(), bool discontinued = false) {
        db().execCommand("insert into grid_style (grid_name, style_name, data_creare, emitent, grid_style_bytea, "
                         "grid_style_string, discontinued) values (:g, :s, :d, :e, :b, :t, :x)",
                         {{"g", "ArticolCautare"},
                          {"s", name},
                          {"d", date},
                          {"e", emitent},
                          {"b", bytea},
                          {"t", text},
                          {"x", discontinued}});
    }
    Value dbValue(const QString& col, const QString& name) {
        // A column name cannot be a bound parameter, so it is put into the statement text; the
        // style name is bound. One value comes back, so a test should give each row it reads this
        // way its own name.
        return db().scalar(QStringLiteral("select %1 from grid_style where style_name = :s").arg(col), {{"s", name}});
    }
};

TEST_F(GridStyleTest, SaveOnAnEmptyListCreatesTheOperatorsRowAndRestoresIt) {
    frm->FormShow();
    EXPECT_EQ(frm->styleGrid()->grid().rowCount(), 0);
    grid->moveColumn(grid->columnIndex("grupa"), 0);
    grid->setSort("articol", SortDir::Desc);
    // Taken before the save, so that the stored bytes can be compared with exactly what the grid
    // held when the button was clicked.
    const QByteArray layout = grid->saveLayout();
    frm->btnSalveazaClick();
    ASSERT_EQ(db().scalar("select count(*) from grid_style").asInt(), 1);
    EXPECT_EQ(dbValue("style_name", "").asString(), "");
    EXPECT_EQ(db().scalar("select emitent from grid_style").asString(), "QIR");
    EXPECT_EQ(db().scalar("select grid_name from grid_style").asString(), "ArticolCautare");
    EXPECT_EQ(db().scalar("select grid_style_string from grid_style").asString(), " ");
    EXPECT_EQ(db().scalar("select data_creare from grid_style").asDate(), QDate::currentDate());
    EXPECT_EQ(db().scalar("select grid_style_bytea from grid_style").asBytes(), layout);
    EXPECT_TRUE(QFile::exists(gFisierStilGrid())); // left in place after saving

    // another grid gets the layout back, and the temporary file goes away
    GridView other;
    other.setDataset(ds.get());
    // The form works on whatever v_grid points at when the button is clicked, so the same form can
    // restore the saved layout onto a second grid.
    frm->v_grid = &other;
    frm->btnRestaureazaClick();
    EXPECT_EQ(other.column(0).name, "grupa");
    EXPECT_EQ(other.sortColumns(), QStringList{"articol"});
    EXPECT_TRUE(other.groupFootersAlwaysVisible());
    EXPECT_FALSE(QFile::exists(gFisierStilGrid()));
}

TEST_F(GridStyleTest, SavingOverAnotherOperatorsLayoutIsRefused) {
    insertRow("al lui ALT", "ALT", Value(QByteArray("[Grid]\nFormat=QIR-GRID-LAYOUT\n")), Value(" "));
    frm->FormShow();
    ASSERT_EQ(frm->styleGrid()->grid().rowCount(), 1);
    // Caught by hand instead of with EXPECT_THROW because the message is checked too: saving and
    // deleting refuse with different texts.
    try {
        frm->btnSalveazaClick();
        FAIL() << "saving over another operator's layout must be refused";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), "Nu puteti modifica o inregistare creata de alt emitent!");
    }
    EXPECT_EQ(dbValue("grid_style_bytea", "al lui ALT").asBytes(), QByteArray("[Grid]\nFormat=QIR-GRID-LAYOUT\n"));
    // A refused save must not leave the list's dataset in edit or insert state, or the pending
    // change could still be posted later.
    EXPECT_EQ(frm->ds_style.state(), DsState::Browse);
    // nor may it be deleted
    frm->ds_style.first();
    // remove() acts on the current row, hence the move to the first one just before.
    try {
        frm->ds_style.remove();
        FAIL() << "deleting another operator's layout must be refused";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), "Nu puteti sterge o inregistare creata de alt emitent!");
    }
    EXPECT_EQ(db().scalar("select count(*) from grid_style").asInt(), 1);
}

TEST_F(GridStyleTest, OlderFormatIsRestoredAndConvertedForItsOwner) {
    // One section per column, with Index giving its place: cant has 0 and articol has 1, so cant
    // comes first although it is written second. Columns without a section are dropped, which
    // leaves 2.
    const QString older = "[Col:articol]\nIndex=1\nWidth=150\n[Col:cant]\nIndex=0\nVisible=False\n";
    insertRow("vechi", "QIR", Value(), Value(older));
    frm->FormShow();
    frm->btnRestaureazaClick();
    ASSERT_EQ(grid->columnCount(), 2);
    EXPECT_EQ(grid->column(0).name, "cant");
    // Conversion moves the layout from one field to the other: the text becomes the single space
    // of a current row and the bytes get the new format with its header.
    EXPECT_TRUE(dbValue("grid_style_string", "vechi").asString() == " ");
    const QByteArray converted = dbValue("grid_style_bytea", "vechi").asBytes();
    EXPECT_TRUE(converted.startsWith("[Grid]\nFormat=QIR-GRID-LAYOUT")) << converted.constData();
    EXPECT_FALSE(dbValue("discontinued", "vechi").asBool());
    // the converted row restores as a current one
    GridView other;
    other.setDataset(ds.get());
    other.restoreLayout(converted);
    other.setGroupFootersAlwaysVisible(true); // as every restore of the store does
    EXPECT_EQ(QString::fromUtf8(other.saveLayout()), QString::fromUtf8(grid->saveLayout()));
}

// The order of steps matters here: the grid is rearranged first and only then is the row
// rewritten, which the ownership check refuses. The caller therefore gets an exception with the
// grid already changed and the row still in its older format.
TEST_F(GridStyleTest, OlderFormatOfAnotherOperatorRearrangesThenRefusesTheConversion) {
    insertRow("vechi ALT", "ALT", Value(), Value("[Col:pret]\nIndex=0\n[Col:articol]\nIndex=1\n"), QDate::currentDate(),
              true);
    frm->FormShow();
    EXPECT_THROW(frm->btnRestaureazaClick(), UserError);
    EXPECT_EQ(grid->columnCount(), 2); // rearranged first
    EXPECT_EQ(grid->column(0).name, "pret");
    EXPECT_TRUE(dbValue("grid_style_bytea", "vechi ALT").isNull()); // not converted
    EXPECT_TRUE(dbValue("discontinued", "vechi ALT").asBool());
}

// With both fields null there is nothing to apply. The operator gets a message rather than an
// exception, and the grid keeps its arrangement byte for byte.
TEST_F(GridStyleTest, RowWithNeitherFormatIsInvalid) {
    insertRow("gol", "QIR", Value(), Value());
    frm->FormShow();
    const QByteArray before = grid->saveLayout();
    frm->btnRestaureazaClick();
    EXPECT_EQ(dlg.messages, QStringList{"Style invalid!"});
    EXPECT_EQ(grid->saveLayout(), before);
}

TEST_F(GridStyleTest, FilterRadioAndSelection) {
    insertRow("a", "QIR", Value(arrangedLayout()), Value(" "));
    insertRow("b", "QIR", Value(arrangedLayout()), Value(" "), QDate::currentDate(), true);
    insertRow("c", "ALT", Value(arrangedLayout()), Value(" "));
    frm->FormShow();
    auto& g = frm->styleGrid()->grid();
    // The filter starts at 2, which lists all rows; 0 keeps those in use and 1 the discontinued
    // ones. Layouts of other operators are listed too, so c appears under 0.
    EXPECT_EQ(frm->filtru(), 2);
    EXPECT_EQ(g.rowCount(), 3);
    frm->setFiltru(0);
    EXPECT_EQ(test::columnTexts(g, "style_name"), (QStringList{"a", "c"}));
    frm->setFiltru(1);
    EXPECT_EQ(test::columnTexts(g, "style_name"), QStringList{"b"});
    // Back to all rows first: b is discontinued and is filtered out under 0, so it could not be
    // picked from that list.
    frm->setFiltru(2);
    EXPECT_TRUE(frm->selectStyle("b"));
    frm->btnRestaureazaClick();
    EXPECT_EQ(grid->column(0).name, "cant");
    EXPECT_EQ(grid->rowCount(), 4); // the stored filter applies
}

// The first column tells which row was taken: articol for the design layout, cant for the arranged
// one. Of the first three rows, the one dated today wins over the one three days old, even though
// it is discontinued, and tomorrow's is passed over because it belongs to ALT.
TEST_F(GridStyleTest, AutomaticRestoreTakesTheOperatorsNewestLayout) {
    GridView design;
    design.setDataset(ds.get());
    const QByteArray designLayout = design.saveLayout();
    // nothing saved: the grid keeps its design arrangement
    EXPECT_FALSE(frm->restoreUserLayout(*grid, "ArticolCautare"));
    EXPECT_EQ(grid->saveLayout(), designLayout);

    insertRow("vechi", "QIR", Value(designLayout), Value(" "), QDate::currentDate().addDays(-3));
    insertRow("nou inactiv", "QIR", Value(arrangedLayout()), Value(" "), QDate::currentDate(), true);
    insertRow("al altuia", "ALT", Value(designLayout), Value(" "), QDate::currentDate().addDays(1));
    EXPECT_TRUE(frm->restoreUserLayout(*grid, "ArticolCautare"));
    EXPECT_EQ(grid->column(0).name, "cant");
    EXPECT_TRUE(grid->groupFootersAlwaysVisible());
    // among equal dates, the latest saved
    insertRow("nou 2", "QIR", Value(designLayout), Value(" "), QDate::currentDate());
    EXPECT_TRUE(frm->restoreUserLayout(*grid, "ArticolCautare"));
    EXPECT_EQ(grid->column(0).name, "articol");
    // a damaged layout reaches the caller as an error
    insertRow("stricat", "QIR", Value(QByteArray("gunoi")), Value(" "), QDate::currentDate().addDays(2));
    // Dated two days ahead, the damaged row is now the newest of this operator. The restore fails
    // on it and does not fall back to an older good layout.
    EXPECT_THROW(frm->restoreUserLayout(*grid, "ArticolCautare"), std::runtime_error);
}

TEST_F(GridStyleTest, RoleColumnVisibility) {
    // The role is read from the operator's own emitent row, so the test needs no role name. If QIR
    // had no such row, nothing would be inserted and pret would stay visible.
    db().execCommand("insert into rol_forma_tabela_col (rol_win, forma_win, tabela, coloana, vizibil) "
                     "select rol_win, 'frmTest', 'doc_poz', 'pret', false from emitent where emitent = 'QIR'");
    Dataset rol(&db(), "select rol_forma_tabela_col.* from rol_forma_tabela_col inner join emitent on "
                       "rol_forma_tabela_col.rol_win = emitent.rol_win where emitent.emitent = :pemitent "
                       "and forma_win = :pforma_win and tabela = :ptabela");
    // The three texts correspond to the query's operator, form and table parameters, which the
    // test itself leaves unset. A column without a row for the role, such as cant, stays visible.
    applyRolForma(*grid, rol, "QIR", "frmTest", "doc_poz");
    EXPECT_FALSE(grid->column(grid->columnIndex("pret")).visible);
    EXPECT_TRUE(grid->column(grid->columnIndex("cant")).visible);
}

// The list's titles read as words, and the store keeps a fixed border.
TEST_F(GridStyleTest, ListTitlesAndFixedBorder) {
    frm->showForm();
    QCoreApplication::processEvents();
    const GridView& g = frm->styleGrid()->grid();
    QStringList titles;
    for (int c : g.visibleColumns()) titles << g.column(c).caption;
    EXPECT_EQ(titles, (QStringList{"Stil", "Data creare", "Emitent", "inactiv"}));
    EXPECT_TRUE(g.column(g.columnIndex("data_creare")).readOnly);
    EXPECT_TRUE(g.column(g.columnIndex("emitent")).readOnly);
    EXPECT_FALSE(g.column(g.columnIndex("style_name")).readOnly);
    // Equal minimum and maximum sizes are what keep the window from being resized.
    EXPECT_EQ(frm->minimumSize(), frm->maximumSize());
    frm->close();
}

TEST_F(GridStyleTest, ShowingTheStoreListsTheKeysLayouts) {
    insertRow("x", "QIR", Value(arrangedLayout()), Value(" "));
    // Written out here because insertRow always files its rows under ArticolCautare, and this one
    // has to belong to another grid.
    db().execCommand("insert into grid_style (grid_name, style_name, emitent) values ('AltaGrila', 'y', 'QIR')");
    frm->showForm(); // the show logic runs as the window appears
    EXPECT_TRUE(frm->ds_style.isActive());
    EXPECT_EQ(test::columnTexts(frm->styleGrid()->grid(), "style_name"), QStringList{"x"});
    frm->close();
    EXPECT_FALSE(frm->ds_style.isActive());
}

// A fresh machine has no Documents folder: the temporary layout file's
// folder is made on first use, so layouts still save and restore.
TEST_F(GridStyleTest, SaveAndRestoreWorkWhenTheFoldersOfTheTemporaryFileAreMissing) {
    gFisierStilGrid() = dir.filePath("Documents/rivizuvoz/temp.ini");
    frm->FormShow();
    grid->moveColumn(grid->columnIndex("grupa"), 0);
    const QByteArray layout = grid->saveLayout();
    frm->btnSalveazaClick();
    EXPECT_EQ(db().scalar("select grid_style_bytea from grid_style").asBytes(), layout);
    // The save has already made these folders, so they are removed again: the restore has to make
    // them itself before it can write the temporary file.
    QDir(dir.filePath("Documents")).removeRecursively();
    GridView other;
    other.setDataset(ds.get());
    frm->v_grid = &other;
    frm->btnRestaureazaClick();
    EXPECT_EQ(other.column(0).name, "grupa");
}
