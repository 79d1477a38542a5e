// Cost-tracking objects: the classes stamped with the last change (also when
// another client changes them), the object list with its "..." pickers, the
// inactive rows hidden, and the object picked by a document as the voucher's
// "*Obiect chelt" does.
#include "app/door/Pick.h"
#include "app/door/WindowKeys.h"
#include "masterdata/codelists/CodeLists.h"
#include "support/CodeListFixture.h"
#include "support/FakeDialogs.h"
#include "support/OperatorSteps.h"
#include "support/PickRoad.h"
#include <QDialog>
#include <QLineEdit>

using namespace qir;

namespace {

// Seeds each list with one row that should be offered and one that should not: an active and a
// discontinued class, an asset with no exit date and one with it, an active and a discontinued
// object. A filter that lets too much through therefore shows up as an extra name in the compared
// lists. Both grids are worked as an operator would, through cell editors and "..." buttons, and
// the results are then read back with plain SQL.
class ObiectUrmCheltTest : public qir::test::CodeListDbTest {
protected:
    qir::test::FakeDialogs dlg;
    void SetUp() override {
        CodeListDbTest::SetUp();
        ts.profile().gEmitent = "QIR";
        ts.session.conQIR.configure(settings()); // the fixed assets' list
        // Each class and object is inserted with its discontinued flag written out, because the
        // tests compare whole lists and not just the presence of a row. The currency may be in the
        // database already, hence its "on conflict do nothing".
        db().execScript(R"(
            insert into moneda (moneda) values ('EUR') on conflict do nothing;
            insert into tip_obiect_urm_chelt (tip_obiect_urm_chelt, tarif, moneda, discontinued) values
              ('Autoturism', 1.2, 'EUR', false), ('Utilaj vechi', 3, 'EUR', true);
            insert into tip_obiect_urm_chelt_grupa (tip_obiect_urm_chelt_grupa) values ('Flota');
            insert into mifix (nr_inv, den_mif, data_doc_ies) values (1001, 'Dacia in uz', null),
              (1002, 'Dacia casata', '2025-01-10');
            insert into obiect_urm_chelt (nr_obiect, tip_obiect_urm_chelt, com_int, loc, discontinued) values
              ('B-01-QIR', 'Autoturism', null, null, false), ('B-99-OLD', 'Autoturism', null, null, true);
        )");
    }
    // Types into a cell through its real editor, so that the grid's own editing path is exercised
    // and not just the dataset. The ASSERTs leave this helper only: after a failure here the
    // calling test goes on with the cell unchanged.
    static void typeCell(grid::GridWidget& g, int row, const QString& field, const QString& text) {
        const QModelIndex idx = qir::test::cellIndex(g, row, field);
        g.view()->setCurrentIndex(idx);
        g.view()->edit(idx);
        QWidget* ed = g.view()->indexWidget(idx);
        ASSERT_TRUE(ed);
        auto* line = qobject_cast<QLineEdit*>(ed);
        // The cell's editor may be a line edit itself or a widget that holds one.
        if (!line) line = ed->findChild<QLineEdit*>();
        ASSERT_TRUE(line);
        // Without the selection the typed text would be added to what the cell already shows.
        line->selectAll();
        QTest::keyClicks(line, text);
        g.commitEditor();
    }
};

} // namespace

// The columns the database stamps with the last change are shown, never
// typed: on a class's row and on a new one, the cell opens no editor.
TEST_F(ObiectUrmCheltTest, TheLastChangeColumnsAreReadOnly) {
    TfrmTip_obiect_urm_chelt& w = form<TfrmTip_obiect_urm_chelt>();
    w.showForm();
    grid::GridWidget& g = w.gridWidget();
    const char* stamped[] = {"emitent_ultima_modif", "data_ultima_modif"};
    for (const bool newRow : {false, true}) {
        SCOPED_TRACE(newRow ? "new row" : "class row");
        // The inserted row is the focused one, so its index is asked of the grid and not assumed
        // to be the last or the first.
        if (newRow) g.navigatorAction(grid::NavInsert);
        const int row = newRow ? g.grid().focusedRow() : 0;
        for (const char* field : stamped) {
            SCOPED_TRACE(field);
            const grid::GridColumn* col = g.grid().column(field);
            ASSERT_NE(col, nullptr);
            EXPECT_TRUE(col->visible);
            EXPECT_TRUE(col->readOnly);
            const QModelIndex idx = qir::test::cellIndex(g, row, field);
            ASSERT_TRUE(idx.isValid());
            // The flag and the attempt to edit are checked separately: the model may refuse an
            // edit that the column's settings seem to allow, and the other way round.
            EXPECT_FALSE(idx.flags() & Qt::ItemIsEditable);
            g.view()->setCurrentIndex(idx);
            g.view()->edit(idx);
            EXPECT_EQ(g.view()->indexWidget(idx), nullptr) << "an editor opened on the stamped cell";
        }
    }
    // Drops the row inserted in the second pass, which was never posted.
    g.navigatorAction(grid::NavCancel);
}

TEST_F(ObiectUrmCheltTest, ClassesRecordTheirLastChange) {
    TfrmTip_obiect_urm_chelt& w = form<TfrmTip_obiect_urm_chelt>();
    w.showForm();
    // the inactive class is hidden
    EXPECT_EQ(shown(w, "tip_obiect_urm_chelt"), QStringList{"Autoturism"});
    grid::GridWidget& g = w.gridWidget();
    g.navigatorAction(grid::NavInsert);
    const int row = g.grid().focusedRow();
    typeCell(g, row, "tip_obiect_urm_chelt", "Cuptor");
    typeCell(g, row, "tarif", "2.5");
    // The handler answers the modal list opened by the cell button, so it must be in place before
    // the click. It is removed afterwards so that a later modal window does not get this answer.
    Form::setModalHandler(qir::test::chooseRow("moneda", "EUR"));
    ASSERT_TRUE(qir::test::clickCellButton(g, row, "moneda"));
    Form::setModalHandler(nullptr);
    g.navigatorAction(grid::NavPost);
    EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("; ").toStdString();
    // trim_scale drops trailing zeros, so the tariff compares as 2.5 whatever scale the column
    // keeps. The time is tested against a one-hour window because its exact value cannot be known.
    EXPECT_EQ(db().scalar("select emitent_ultima_modif || '/' || moneda || '/' || trim_scale(tarif)::text || '/' || "
                          "(data_ultima_modif > localtimestamp - interval '1 hour')::text "
                          "from tip_obiect_urm_chelt where tip_obiect_urm_chelt = 'Cuptor'")
                  .asString(),
              "QIR/EUR/2.5/true");
    // another client changing only the flag is stamped too
    auto alt = newConnection("ALT");
    // The update sends its own author and an old date on purpose. Expecting ALT and a later date
    // below proves that values supplied by a client do not survive the stamping.
    alt->execCommand("update tip_obiect_urm_chelt set discontinued = true, emitent_ultima_modif = 'fals', "
                     "data_ultima_modif = '2000-01-01' where tip_obiect_urm_chelt = 'Autoturism'");
    EXPECT_EQ(db().scalar("select emitent_ultima_modif || '/' || (data_ultima_modif > '2000-01-01')::text "
                          "from tip_obiect_urm_chelt where tip_obiect_urm_chelt = 'Autoturism'")
                  .asString(),
              "ALT/true");
}

TEST_F(ObiectUrmCheltTest, ObjectListPickersAndTheDocumentsPick) {
    TfrmObiect_urm_chelt& w = form<TfrmObiect_urm_chelt>();
    w.showForm();
    EXPECT_EQ(shown(w, "nr_obiect"), QStringList{"B-01-QIR"});
    grid::GridWidget& g = w.gridWidget();
    // the class list offers the active classes only; the tariff is not copied
    QStringList offered;
    // Reads the offered rows before choosing one, since the list closes with the choice. The
    // nested chooseRow call builds a handler and runs it at once on the same window, and its
    // result becomes the answer of the modal window.
    Form::setModalHandler([&](Form& f) {
        if (auto* pg = qir::test::pickGridOf(f, "tip_obiect_urm_chelt")) {
            const int col = pg->grid().columnIndex("tip_obiect_urm_chelt");
            for (int r = 0; r < pg->grid().rowCount(); ++r) offered << pg->grid().cell(r, col).asString();
        }
        return qir::test::chooseRow("tip_obiect_urm_chelt", "Autoturism")(f);
    });
    ASSERT_TRUE(qir::test::clickCellButton(g, 0, "tip_obiect_urm_chelt"));
    EXPECT_EQ(offered, QStringList{"Autoturism"});
    // the fixed assets still in use only
    offered.clear();
    Form::setModalHandler([&](Form& f) {
        if (auto* pg = qir::test::pickGridOf(f, "nr_inv")) {
            const int col = pg->grid().columnIndex("nr_inv");
            for (int r = 0; r < pg->grid().rowCount(); ++r) offered << pg->grid().cell(r, col).asString();
        }
        return qir::test::chooseRow("nr_inv", "1001")(f);
    });
    ASSERT_TRUE(qir::test::clickCellButton(g, 0, "nr_inv"));
    // Asset 1002 has an exit date, so 1001 alone remains.
    EXPECT_EQ(offered, QStringList{"1001"});
    Form::setModalHandler(qir::test::chooseRow("tip_obiect_urm_chelt_grupa", "Flota"));
    ASSERT_TRUE(qir::test::clickCellButton(g, 0, "tip_obiect_urm_chelt_grupa"));
    Form::setModalHandler(nullptr);
    // One post writes the three picks made on row 0, and none of them may have raised a message on
    // the way.
    g.navigatorAction(grid::NavPost);
    EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("; ").toStdString();
    // The "-" stands for a null tariff: the class has 1.2, and the object must not have received
    // it.
    EXPECT_EQ(db().scalar("select tip_obiect_urm_chelt || '/' || nr_inv || '/' || tip_obiect_urm_chelt_grupa || '/' "
                          "|| coalesce(tarif::text, '-') from obiect_urm_chelt where nr_obiect = 'B-01-QIR'")
                  .asString(),
              "Autoturism/1001/Flota/-");
    w.close();
    // a document's "*Obiect chelt": the list shown modally, the row chosen with "Ok"
    db().execCommand("update obiect_urm_chelt set com_int = 'CI-7', loc = 'L1' where nr_obiect = 'B-01-QIR'");
    Form::setModalHandler(qir::test::chooseRow("nr_obiect", "B-01-QIR"));
    // com_int and loc were null when the list was last open and were changed by SQL since then.
    // Getting the new values back shows that the pick works on rows read again and not on those
    // loaded earlier.
    const auto row = pick({win::TfrmObiect_urm_chelt});
    Form::setModalHandler(nullptr);
    // An empty result means that nothing was chosen; stopping here keeps the lines below from
    // dereferencing it.
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value("nr_obiect").asString(), "B-01-QIR");
    EXPECT_EQ(row->value("com_int").asString(), "CI-7");
    EXPECT_EQ(row->value("loc").asString(), "L1");
}
