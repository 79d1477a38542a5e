// The "..." of a plain window's grid: its declared pickers run the one way -
// a refusal shown with nothing opened, nothing opened without a row to fill,
// the copy then `after` on the list's own "Ok", `afterCancel` when the list
// is closed, a choice the operator may not make left uncopied.
#include "app/MenuFixture.h"
#include "app/door/WindowContracts.h"
#include "app/families/FormGrid.h"
#include "core/Dataset.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "support/FakeDialogs.h"
#include "support/PickRoad.h"
#include <QVBoxLayout>

using namespace qir;

namespace {

class TfrmUnitatiAlese : public Form {
public:
    TfrmUnitatiAlese() : Form(QStringLiteral("frmUnitatiAlese")) {
        ds->addField(QStringLiteral("um"), FieldType::Text);
        ds->addField(QStringLiteral("obs"), FieldType::Text);
        ds->open();
        grid = new grid::GridWidget(this);
        grid->setObjectName(QStringLiteral("gridUnitati"));
        grid->setDataset(ds.get(), false);
        grid->grid().addColumn(QStringLiteral("um"), QStringLiteral("UM"));
        grid->grid().addColumn(QStringLiteral("obs"), QStringLiteral("Observatii"));
        emit grid->grid().columnsChanged();
        (new QVBoxLayout(this))->addWidget(grid);
    }
    std::unique_ptr<Dataset> ds = std::make_unique<Dataset>();
    grid::GridWidget* grid = nullptr;
};

class FormGridRoad : public test::MenuDbTest {
protected:
    void SetUp() override {
        MenuDbTest::SetUp();
        dm->pgConn.configure(settings());
        Form::setModalHandler([this](Form& f) {
            shown << f.objectName();
            return answer ? answer(f) : int(QDialog::Rejected);
        });
    }
    void TearDown() override {
        Form::setModalHandler(nullptr);
        destroyAllForms();
        MenuDbTest::TearDown();
    }
    test::FakeDialogs dlg;
    QStringList shown;
    std::function<int(Form&)> answer;
};

TEST_F(FormGridRoad, ADeclaredPickerRunsTheFamiliesRoad) {
    TfrmUnitatiAlese w;
    w.show();
    QStringList log;
    FormGridPicker um = listPicker<FormGrid>(DocPart::None, "um", win::TfrmUm, {{"um", "um"}});
    um.refuse = [](const FormGrid& g) {
        return g.ds->asString("obs").isEmpty() ? QStringLiteral("Completati observatiile") : QString();
    };
    um.after = [&](FormGrid& g, const PickedRow& row) {
        log << "after " + row.value("um").asString() + " " + g.ds->asString("um");
    };
    um.afterCancel = [&](FormGrid&) { log << "cancel"; };
    FormGridPicker obs = listPicker<FormGrid>(DocPart::None, "obs", win::TfrmUm, {{"um", "obs"}});
    obs.allowed = [](const OperatorProfile&) { return false; };
    obs.after = [&](FormGrid&, const PickedRow&) { log << "after obs"; };
    auto* buttons = new FormGridButtons({&w, w.grid, w.ds.get()}, {um, obs});
    EXPECT_EQ(w.grid->grid().column("um")->kind, grid::ColumnKind::Button);

    // no row to fill: nothing opens
    EXPECT_FALSE(buttons->run("obs"));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(dlg.messages.isEmpty());

    // refused: the text shown, nothing opens
    w.ds->append();
    ASSERT_TRUE(test::clickCellButton(*w.grid, 0, "um"));
    EXPECT_EQ(dlg.messages, QStringList{"Completati observatiile"});
    EXPECT_TRUE(shown.isEmpty());

    // chosen through the list's "Ok": copied, then `after`
    w.ds->setValue("obs", QStringLiteral("x"));
    answer = test::chooseRow("um", "MM");
    ASSERT_TRUE(test::clickCellButton(*w.grid, 0, "um"));
    EXPECT_EQ(shown, QStringList{"frmUm"});
    EXPECT_EQ(w.ds->asString("um"), "MM");
    EXPECT_EQ(log, QStringList{"after MM MM"});

    // the list closed: nothing copied, `afterCancel`
    answer = test::closeWithoutChoosing();
    ASSERT_TRUE(test::clickCellButton(*w.grid, 0, "um"));
    EXPECT_EQ(w.ds->asString("um"), "MM");
    EXPECT_EQ(log, QStringList({"after MM MM", "cancel"}));

    // a choice the operator may not make: nothing copied, no `after`
    answer = test::chooseRow("um", "SET");
    ASSERT_TRUE(test::clickCellButton(*w.grid, 0, "obs"));
    EXPECT_EQ(w.ds->asString("obs"), "x");
    EXPECT_EQ(log, QStringList({"after MM MM", "cancel"}));
    EXPECT_EQ(dlg.messages, QStringList{"Completati observatiile"});
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join('\n').toStdString();
}

} // namespace
