// The small pick lists of the document editors (vehicles, languages with
// article translations, standard line details): what each lists and in which
// order, the rows the operator appends, the "Ok"/"Renunta" answers and the
// closing check and translation where each has them.
#include "StockFixture.h"
#include "app/services/Traducere.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "app/door/WindowKeys.h"
#include "stock/FrmListeDocumente.h"
#include "support/FakeDialogs.h"
#include "support/PickRoad.h"
#include "support/TestSession.h"
#include <QApplication>
#include <QDialog>
#include <QPushButton>

using namespace qir;
using namespace qir::test;

namespace {

// Each test drives a real pick list against the test database. The operator's part is a function
// given to operate(), which runs while pickRow() has the window open. The message boxes land in
// dialogs, where a test can read them back.
class ListeDocumenteTest : public StockTest {
protected:
    TestSession ts;
    FakeDialogs dialogs;

    // The rows go in out of order on purpose, so that a list showing insertion order would fail:
    // plates B, AG, AB and details vopsit, Ambalat, zincat. The languages are upserted because
    // some may already exist; "engleza", which the tests expect, is not inserted here and comes
    // from the data already present.
    void SetUp() override {
        StockTest::SetUp();
        ts.session.configureAll(settings());
        db().execScript(R"(
            insert into mifauto (nr_inv, nr_auto, marca, model) values
              (300, 'B-01-ZZZ', 'Dacia', 'Logan'), (100, 'AG-10-QIR', 'Ford', 'Transit'),
              (200, 'AB-22-QIR', 'Iveco', 'Daily');
            insert into lang (lang, da_nu_traducere_articol) values
              ('franceza', true), ('italiana', false), ('maghiara', true)
              on conflict (lang) do update set da_nu_traducere_articol = excluded.da_nu_traducere_articol;
            insert into detaliu_articol values ('vopsit'), ('Ambalat'), ('zincat');)");
    }
    // The modal handler goes first: it holds a test's function, which refers to locals of a test
    // body that has already ended. The windows are destroyed while the sessions are still open.
    void TearDown() override {
        Form::setModalHandler(nullptr);
        destroyAllForms();
        setTraducere(nullptr);
        ts.session.closeAll();
        StockTest::TearDown();
    }
    // The operator of a modal show: acts, then the window's result (Rejected
    // while it is still open).
    static void operate(std::function<void(Form&)> act) {
        // act is captured by value because the handler outlives this call. It stays installed
        // until the next operate() or TearDown, so a later modal show would run it again.
        Form::setModalHandler([act](Form& f) {
            act(f);
            return f.isVisible() ? int(QDialog::Rejected) : f.result();
        });
    }
    // Reads through the grid's row mapping, so the values come in displayed order and without the
    // rows a filter hides, which reading the dataset directly would not show.
    static QStringList shown(TCodeListWindow& w, const QString& field) {
        QStringList out;
        const int col = w.ds().fieldIndex(field);
        for (int r = 0; r < w.grid().rowCount(); ++r) out << w.ds().valueAt(w.grid().datasetRow(r), col).asString();
        return out;
    }
    // Focuses the first displayed row with that value. If there is none the test is marked failed
    // but goes on, with the focus left where it was.
    static void focusRow(TCodeListWindow& w, const QString& field, const QString& value) {
        const int col = w.ds().fieldIndex(field);
        for (int r = 0; r < w.grid().rowCount(); ++r)
            if (w.ds().valueAt(w.grid().datasetRow(r), col).asString() == value) {
                w.grid().setFocusedRow(r);
                return;
            }
        ADD_FAILURE() << "row not shown: " << value.toStdString();
    }
};

struct ListCase {
    const char* name;
    // A function rather than a reference, so that the window is made inside the running test,
    // after SetUp, and not when the parameter list is built.
    std::function<TCodeListWindow&()> open;
    const char* field;
    QStringList rows; // as listed, in order
    QStringList columns; // the grid's columns
    const char* caption;
};

class ListeDocumenteRows : public ListeDocumenteTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListeDocumenteRows, ListsItsRowsInOrderWithItsColumns) {
    const ListCase& c = GetParam();
    TCodeListWindow& w = c.open();
    w.showForm();
    QStringList cols;
    for (int i = 0; i < w.grid().columnCount(); ++i) cols << w.grid().column(i).fieldName;
    EXPECT_EQ(cols, c.columns);
    EXPECT_EQ(w.windowTitle(), c.caption);
    EXPECT_EQ(shown(w, c.field), c.rows);
}

// The vehicles are checked by inventory number: 200, 100, 300 stand for the plates AB-22-QIR,
// AG-10-QIR, B-01-ZZZ. "italiana" is missing because SetUp stores it with the flag false.
INSTANTIATE_TEST_SUITE_P(Liste, ListeDocumenteRows,
                         ::testing::Values(
                             // ordered by the number plate, not by the inventory number (the key)
                             ListCase{win::TfrmMifAuto.name,
                                      []() -> TCodeListWindow& { return form<TfrmMifAuto>(); },
                                      "nr_inv",
                                      {"200", "100", "300"},
                                      {"nr_inv", "nr_auto", "marca", "model", "tip_motor", "tip_caroserie",
                                       "serie_caroserie", "serie_motor"},
                                      "Mijloace auto"},
                             // only the languages with article translations
                             ListCase{win::TfrmAleg_Lang.name,
                                      []() -> TCodeListWindow& { return form<TfrmAleg_Lang>(); },
                                      "lang",
                                      {"engleza", "franceza", "maghiara"},
                                      {"lang"},
                                      "Alegere limba"},
                             ListCase{win::TfrmDetaliu_articol.name,
                                      []() -> TCodeListWindow& { return form<TfrmDetaliu_articol>(); },
                                      "detaliu_articol",
                                      {"Ambalat", "vopsit", "zincat"},
                                      {"detaliu_articol"},
                                      "Detalii articol"}),
                         [](const ::testing::TestParamInfo<ListCase>& i) { return std::string(i.param.name); });

// The appended row is left unposted for both pressOk() and close(); each attempt gives one
// message, hence two equal texts. Only after post() does the second pressOk() close the window
// with an answer.
TEST_F(ListeDocumenteTest, MifAutoRefusesToCloseOverAPendingRowAndAnswersOkWithTheAppendedVehicle) {
    auto& w = form<TfrmMifAuto>();
    bool refused = false;
    operate([&](Form&) {
        w.ds().append();
        w.ds().setValue("nr_inv", "400");
        w.ds().setValue("nr_auto", "CJ-04-QIR");
        w.pressOk();
        w.close();
        refused = w.isVisible();
        w.ds().post();
        w.pressOk();
    });
    const auto picked = w.pickRow({});
    ASSERT_TRUE(picked);
    EXPECT_TRUE(refused);
    EXPECT_EQ(dialogs.messages, QStringList({"Apasati Commit sau RollBack..", "Apasati Commit sau RollBack.."}));
    EXPECT_EQ(picked->value("nr_auto").asString(), "CJ-04-QIR");
    // Asked of the database, not of the window's dataset, so it proves the posted row was really
    // stored.
    EXPECT_EQ(scalar("select nr_inv::text from mifauto where nr_auto = 'CJ-04-QIR'"), "400");
    // shown again: re-read in plate order with the new vehicle
    w.showForm();
    EXPECT_EQ(shown(w, "nr_auto"), QStringList({"AB-22-QIR", "AG-10-QIR", "B-01-ZZZ", "CJ-04-QIR"}));
}

TEST_F(ListeDocumenteTest, AlegLangOkAndCancelAnswers) {
    auto& w = form<TfrmAleg_Lang>();
    // a language added here is one with article translations
    operate([&](Form&) {
        w.ds().append();
        w.ds().setValue("lang", "spaniola");
        w.ds().post();
        w.pressOk();
    });
    const auto picked = w.pickRow({});
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->value("lang").asString(), "spaniola");
    // The test sets only the name, so the true flag has to be filled in on the way to the table.
    EXPECT_EQ(scalar("select da_nu_traducere_articol::text from lang where lang = 'spaniola'"), "true");

    // "Renunta" closes with Cancel, whatever row is current
    operate([&](Form&) {
        // A row is focused first, so the empty answer below can't be put down to having nothing to
        // pick.
        focusRow(w, "lang", "franceza");
        // A failed ASSERT here leaves only the lambda; the test body goes on after pickRow().
        ASSERT_NE(w.cancelButton(), nullptr);
        EXPECT_EQ(w.cancelButton()->text(), "Renunta");
        w.cancelButton()->click();
    });
    EXPECT_FALSE(w.pickRow({}));
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(ListeDocumenteTest, DetaliuArticolReReadsAtEachShowingAndFiltersAsTyped) {
    auto& w = form<TfrmDetaliu_articol>();
    w.showForm();
    EXPECT_TRUE(w.gridWidget().filterRowVisible());
    w.gridWidget().setFilterRowCell(0, "v"); // applied as typed, ignoring case
    EXPECT_EQ(shown(w, "detaliu_articol"), QStringList({"vopsit"}));
    // Cleared before closing, so that the full list expected at the next showing does not depend
    // on what happens to an old filter.
    w.gridWidget().setFilterRowCell(0, "");
    w.close();
    // Inserted past the window while it is closed: "Lacuit" can appear only if the next showing
    // reads the table again.
    db().execCommand("insert into detaliu_articol values ('Lacuit')");
    operate([&](Form&) {
        EXPECT_EQ(shown(w, "detaliu_articol"), QStringList({"Ambalat", "Lacuit", "vopsit", "zincat"}));
        chooseRow("detaliu_articol", "Lacuit")(w); // the row clicked, the list's own "Ok"
    });
    const auto picked = w.pickRow({});
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->value("detaliu_articol").asString(), "Lacuit");
}

TEST_F(ListeDocumenteTest, OnlyTheVehicleListIsTranslated) {
    db().execCommand("insert into den_frm_lang (lang, den, den_lang) values ('engleza', 'ok', 'Choose') "
                     "on conflict (lang, den) do update set den_lang = excluded.den_lang");
    // Set before the windows are created and activated, so the language is already in place
    // whenever the captions are looked up.
    ts.profile().gLang = "engleza";
    QEvent activate(QEvent::WindowActivate);
    auto& auto_ = form<TfrmMifAuto>();
    auto& lang = form<TfrmAleg_Lang>();
    auto& det = form<TfrmDetaliu_articol>();
    // Activation is sent by hand, so the test needs no real window focus. sendEvent() returns
    // after delivery and does not take the event over, so one local event serves all three windows
    // and the captions can be checked at once.
    for (QWidget* w : {static_cast<QWidget*>(&auto_), static_cast<QWidget*>(&lang), static_cast<QWidget*>(&det)})
        QApplication::sendEvent(w, &activate);
    EXPECT_EQ(auto_.okButton()->text(), "Choose");
    EXPECT_EQ(lang.okButton()->text(), "Ok");
    EXPECT_EQ(det.okButton()->text(), "Ok");
}

} // namespace
