// The check lists of a product group the repair sheet picks from: what the
// operator sees in them, and their way back.
#include "ServiceFixture.h"
#include "production/service/FrmServiceNomenclatoare.h"
#include "support/OperatorSteps.h"
#include <QPushButton>
#include <QTreeView>

using namespace qir;
using namespace qir::test;

namespace {

class ServiceListsTest : public ServiceWindowTest {};

// The labour list shows each operation's time, as the group's rows hold it.
TEST_F(ServiceListsTest, TheLabourListShowsTheTimeOfEachOperation) {
    auto& l = form<Tfrmgr_articol_manopera_service>();
    l.setGroup("Electrocasnice");
    for (int showing = 0; showing < 2; ++showing) { // read again at every showing
        SCOPED_TRACE(showing);
        l.showForm();
        grid::GridWidget& g = l.gridWidget();
        ASSERT_EQ(g.grid().rowCount(), 3);
        QStringList shown;
        for (int r = 0; r < 3; ++r)
            shown << cellIndex(g, r, "operatie").data().toString() + "=" + cellIndex(g, r, "timp_operatie").data().toString();
        EXPECT_EQ(shown, (QStringList{"Incarcare freon=60", "Inlocuire termostat=45", "Verificare etanseitate=30"}));
        // the times are right-aligned: the whole column is inside the list as it opens
        const QRect cell = g.view()->visualRect(cellIndex(g, 0, "timp_operatie"));
        EXPECT_GT(cell.width(), 0);
        EXPECT_LE(cell.right(), g.view()->viewport()->width()) << "the column ends outside the list";
        l.close();
    }
}

// "Renunta" closes a list without a choice: the opener reads nothing ticked.
TEST_F(ServiceListsTest, RenuntaLeavesTheListWithoutAChoice) {
    auto& l = form<Tfrmgr_articol_manopera_service>();
    l.setGroup("Electrocasnice");
    lists[win::Tfrmgr_articol_manopera_service] = [](Form& f) {
        auto& list = static_cast<Tfrmgr_articol_manopera_service&>(f);
        list.tick("operatie", {"Incarcare freon"});
        EXPECT_TRUE(clickButton(f, "Renunta"));
        return f.result();
    };
    EXPECT_FALSE(l.pick());
}

} // namespace
