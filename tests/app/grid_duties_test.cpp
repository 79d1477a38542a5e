// The window base's grid duties: on the first show every project grid gets
// the operator's newest layout and the column rights of the role.
#include "../core/grid_fixture.h"
#include "core/Window.h"
#include "core/grid/GridWidget.h"
#include "support/FakeDialogs.h"
#include "support/TestDb.h"
#include "support/TestSession.h"
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::grid;

namespace {

// Two grids over separate datasets give the tests one grid to compare against the other. The
// object names match the grid names under which SetUp stores layouts, and the form name and update
// table match its column-rights row, so changing any of them here means changing SetUp too.
class TfrmGrila : public Form {
public:
    // `duties` switches the whole window, `secondGridDuties` only the second grid. The datasets
    // declared below already exist here, because member initializers run before the constructor
    // body.
    explicit TfrmGrila(bool duties = true, bool secondGridDuties = true) : Form("frmGrila") {
        setGridDuties(duties);
        ds->setUpdateTable("doc_poz", {"articol"});
        auto* lay = new QVBoxLayout(this);
        articole = new GridWidget(this);
        articole->setObjectName("GrilaArticole");
        articole->setDataset(ds.get());
        lay->addWidget(articole);
        alta = new GridWidget(this);
        alta->setObjectName("GrilaAlta");
        alta->setDataset(ds2.get());
        Form::setGridDuties(*alta, secondGridDuties);
        lay->addWidget(alta);
    }
    std::unique_ptr<Dataset> ds = test::makeArticles();
    std::unique_ptr<Dataset> ds2 = test::makeArticles();
    GridWidget* articole;
    GridWidget* alta;
};

class GridDuties : public test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        ts.session.configureAll(settings());
        ts.profile().gEmitent = "QIR";
        // The role comes from the QIR row of `emitent`; without that row the select inserts
        // nothing and "grupa" would stay visible.
        db().execCommand("insert into rol_forma_tabela_col (rol_win, forma_win, tabela, coloana, vizibil) "
                         "select rol_win, 'frmGrila', 'doc_poz', 'grupa', false from emitent where emitent = 'QIR'");
        // a layout that puts cant first, for each grid; an older one and another operator's are not used
        GridView g;
        g.setDataset(design.get());
        g.moveColumn(g.columnIndex("cant"), 0);
        for (const char* grid : {"GrilaArticole", "GrilaAlta"}) {
            // Only this row is both readable and QIR's newest. The two below hold unreadable
            // bytes, one five days older and one another operator's dated tomorrow, so choosing by
            // date alone or ignoring the date order shows up as an error or as "articol" still
            // first.
            saveLayout(grid, "QIR", g.saveLayout(), QDate::currentDate());
            saveLayout(grid, "QIR", QByteArray("vechi si stricat"), QDate::currentDate().addDays(-5));
            saveLayout(grid, "ALT", QByteArray("al altuia, stricat"), QDate::currentDate().addDays(1));
        }
    }
    void TearDown() override {
        // Windows go first, while the session and database they use are still open.
        destroyAllForms();
        ts.session.closeAll();
        DbTest::TearDown();
    }
    void saveLayout(const QString& grid, const QString& emitent, const QByteArray& layout, const QDate& d) {
        db().execCommand("insert into grid_style (grid_name, style_name, data_creare, emitent, grid_style_bytea) "
                         "values (:g, 's', :d, :e, :b)",
                         {{"g", grid}, {"d", d}, {"e", emitent}, {"b", layout}});
    }
    static bool visible(GridWidget* w, const char* col) { return w->grid().column(w->grid().columnIndex(col)).visible; }

    test::TestSession ts;
    test::FakeDialogs dlg;
    std::unique_ptr<Dataset> design = test::makeArticles();
};

TEST_F(GridDuties, FirstShowRestoresTheNewestLayoutAndAppliesTheRoleRights) {
    auto& w = form<TfrmGrila>();
    EXPECT_EQ(w.articole->grid().column(0).name, "articol"); // the design, before the show
    w.showForm();
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
    EXPECT_EQ(w.articole->grid().column(0).name, "cant");
    EXPECT_FALSE(visible(w.articole, "grupa"));
    EXPECT_TRUE(visible(w.articole, "pret"));
    EXPECT_EQ(w.alta->grid().column(0).name, "cant"); // every grid of the window

    // only on the first show: the operator's own arrangement stays afterwards
    w.articole->grid().setColumnVisible("grupa", true);
    // "grupa" was just made visible against the role's right, so applying the rights again on the
    // second show would hide it and fail the check below.
    w.hide();
    w.showForm();
    EXPECT_TRUE(visible(w.articole, "grupa"));
}

TEST_F(GridDuties, WindowsAndGridsCanOptOut) {
    // Windows built on the stack are destroyed when the test body ends, before TearDown closes the
    // session.
    TfrmGrila whole(false);
    whole.showForm();
    EXPECT_EQ(whole.articole->grid().column(0).name, "articol");
    EXPECT_TRUE(visible(whole.articole, "grupa"));

    TfrmGrila one(true, false);
    one.showForm();
    EXPECT_EQ(one.articole->grid().column(0).name, "cant");
    EXPECT_EQ(one.alta->grid().column(0).name, "articol");
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
}

TEST_F(GridDuties, ADamagedLayoutIsReportedAndTheWindowStillOpens) {
    // Two days ahead makes this newer than the good layout of today, so it is the one picked for
    // this grid.
    saveLayout("GrilaArticole", "QIR", QByteArray("gunoi"), QDate::currentDate().addDays(2));
    auto& w = form<TfrmGrila>();
    w.showForm();
    EXPECT_TRUE(w.isVisible());
    // One error, since the second grid still has its good layout. "articol" staying first also
    // shows that today's older, readable layout is not used as a fallback.
    ASSERT_EQ(dlg.errors.size(), 1);
    EXPECT_EQ(w.articole->grid().column(0).name, "articol"); // left as it was
}

} // namespace
