// A partner's commercial terms: price policies and volume commissions picked
// by the card, the late-payment scale of the list's menu, insolvency notes
// stamped with their last writer, posting accounts picked per class and
// currency, and the turnover history audited by the database.
#include "app/door/WindowRegistry.h"
#include "masterdata/partners/FrmPartener.h"
#include "masterdata/partners/FrmPartenerConditii.h"
#include "masterdata/partners/FrmPartenerForma.h"
#include "support/CodeListFixture.h"
#include "support/FakeDialogs.h"
#include "support/PickRoad.h"
#include <QDate>
#include <QLineEdit>

using namespace qir;
using qir::test::FakeDialogs;

namespace {

// Tests of windows that mostly open on one partner, run as operator "QIR", whose name is later
// expected in the stamps and audit rows.
class PartenerConditii : public qir::test::CodeListDbTest {
protected:
    void SetUp() override {
        CodeListDbTest::SetUp();
        ts.profile().gEmitent = "QIR";
        ts.profile().gDaNuAdaugarePartener = true;
    }
    // What the pick list showed of `field` when the operator chose in it.
    static std::function<int(Form&)> chooseAndRecord(const QString& field, const QString& text, QStringList& seen,
                                                     const QString& shownField = QString()) {
        // `seen` is held by reference and must outlive the handler, while the texts are copied.
        // The rows are noted before the choice is made, because the choice ends the modal form.
        // `shownField` serves lists chosen by one column and judged by another, such as choosing
        // by `conta` while noting `conts`. With no such grid nothing is noted.
        return [=, &seen](Form& f) {
            if (grid::GridWidget* g = test::pickGridOf(f, shownField.isEmpty() ? field : shownField)) {
                const int col = g->grid().columnIndex(shownField.isEmpty() ? field : shownField);
                for (int r = 0; r < g->grid().rowCount(); ++r) seen << g->grid().cell(r, col).asString();
            }
            return test::chooseRow(field, text)(f);
        };
    }
    int audits(const QString& action) {
        // The action is pasted into the SQL text, so it has to be a constant of the test without
        // quotes.
        return db().scalar("select count(*) from actiuni_baza_date where actiune = '" + action + "'").asInt();
    }
    FakeDialogs dlg;
};

// Each pick opens a list that the handler answers, and the chosen text lands in the card's record.
// Both picks are then saved together and read back from the table.
TEST_F(PartenerConditii, TheCardPicksPricePolicyAndVolumeCommissionFromTheirActiveRows) {
    auto& card = form<TfrmPartenerForma>();
    card.openOn(Value("BETA METAL SA"));
    card.showForm();
    struct Case {
        const char* field;
        const char* choice;
        const char* hidden; // an inactive row the list does not offer
    };
    // The last value retires this policy, which the list must then leave out. It is added before
    // the first pick so that its absence from `seen` proves the filter.
    db().exec("insert into politica_pret values ('vechi', 'Politica retrasa', true)");
    const QList<Case> cases = {{"politica_pret", "pretdisc", "vechi"},
                               {"comis_volum_vinz_client", "VOLUM MARE", "VOLUM VECHI"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // The list is fresh for each case, otherwise rows of the first picker would be taken for
        // rows of the second.
        QStringList seen;
        Form::setModalHandler(chooseAndRecord(c.field, c.choice, seen));
        card.pick(c.field);
        EXPECT_EQ(card.dsPartener.asString(c.field), c.choice);
        EXPECT_TRUE(seen.contains(c.choice));
        EXPECT_FALSE(seen.contains(c.hidden)) << seen.join(",").toStdString();
    }
    card.salveaza();
    EXPECT_EQ(db().scalar("select politica_pret || '/' || comis_volum_vinz_client from partener "
                          "where partener = 'BETA METAL SA'")
                  .asString(),
              "pretdisc/VOLUM MARE");
    EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("|").toStdString();
}

TEST_F(PartenerConditii, TheLatePaymentScaleOpensFromTheListMenuInDayOrderAndTakesNewRows) {
    TfrmPartener& list = form<TfrmPartener>();
    // The menu entry itself has to open the window; `form` then merely fetches it, and the
    // visibility check proves that the menu did the work.
    list.runAlteFunctiuni("ComisioanePeZileIntarziere");
    auto& w = form<TfrmComisNrZileInt>();
    ASSERT_TRUE(w.isVisible());
    EXPECT_EQ(shown(w, "nr_zile_int"), QStringList({"0", "30", "60", "90"}));
    w.ds().append();
    EXPECT_FALSE(w.ds().value("discontinued").asBool());
    w.ds().setValue("nr_zile_int", 45);
    // The percentage is parsed from text as a decimal, without passing through a binary fraction.
    // Read back as text it shows the column's six decimals, so 2.125 becomes 2.125000.
    w.ds().setValue("proc_comis", Value(Decimal::parse("2.125")));
    w.ds().post();
    EXPECT_EQ(db().scalar("select proc_comis::text from comis_nr_zile_int where nr_zile_int = 45").asString(),
              "2.125000");
    // a repeated number is refused with a Romanian text and changes nothing
    w.ds().append();
    // 30 is already in the scale. The refused row would remain pending, so it is cancelled, and
    // the count of 5 is the four original steps plus 45.
    w.ds().setValue("nr_zile_int", 30);
    EXPECT_ANY_THROW(w.ds().post());
    w.ds().cancel();
    EXPECT_EQ(db().scalar("select count(*) from comis_nr_zile_int").asInt(), 5);
}

// The stamp is checked on two roads: a note posted in the window, and a note updated by plain SQL
// from another operator's connection, where no window code takes part.
TEST_F(PartenerConditii, InsolvencyNotesCarryTheirLastWriterAndDate) {
    auto& w = form<TfrmClienti_Nesolvabili>();
    w.openOnPartner(Value("GAMA LOGISTIC SRL"));
    w.showForm();
    EXPECT_EQ(shown(w, "obs"), QStringList{"Plati intarziate in 2024"});
    w.ds().append();
    EXPECT_EQ(w.ds().asString("partener"), "GAMA LOGISTIC SRL");
    w.ds().setValue("obs", "Executare silita");
    w.ds().post();
    EXPECT_EQ(w.ds().asString("emitent"), "QIR");
    // an older note changed by another operator carries that operator and today
    db().exec("update clienti_nesolvabili set data_ins = '2024-05-01' where obs = 'Plati intarziate in 2024'");
    // The second connection belongs to "ANA", and its statement names neither writer nor date, so
    // both values read below must come from the database.
    auto other = newConnection("ANA");
    other->exec("update clienti_nesolvabili set obs = 'Plati intarziate 2024-2025' "
                "where obs = 'Plati intarziate in 2024'");
    const auto r = db().exec("select emitent, data_ins from clienti_nesolvabili where obs like 'Plati%'");
    EXPECT_EQ(r.value(0, 0).asString(), "ANA");
    EXPECT_EQ(r.value(0, 1).asDate(), QDate::currentDate());
}

TEST_F(PartenerConditii, PostingAccountsPickBothColumnsOfAPairFromItsClassInTheRowsCurrency) {
    auto& w = form<TfrmPartenerConta>();
    w.openOnPartner(Value("ALFA CONSTRUCT SRL"));
    w.showForm();
    EXPECT_EQ(shown(w, "moneda"), QStringList{"Lei"});
    w.ds().append();
    EXPECT_EQ(w.ds().asString("partener"), "ALFA CONSTRUCT SRL");
    // the currency from its list, then each account from its class in that currency
    Form::setModalHandler(test::chooseRow("moneda", "EUR"));
    ASSERT_TRUE(test::clickCellButton(w.gridWidget(), w.grid().focusedRow(), "moneda"));
    QStringList seenClient, seenFurn;
    // The row is chosen by the full account 4111.EUR, while the general accounts beside it are
    // recorded for the class check.
    Form::setModalHandler(chooseAndRecord("conta", "4111.EUR", seenClient, "conts"));
    ASSERT_TRUE(test::clickCellButton(w.gridWidget(), w.grid().focusedRow(), "conta_client"));
    Form::setModalHandler(chooseAndRecord("conta", "401.EUR", seenFurn, "conts"));
    // This button sits on the first column of the supplier pair, the client's on the second.
    // Either one fills both columns, as 401 and 401.EUR show in the saved row.
    ASSERT_TRUE(test::clickCellButton(w.gridWidget(), w.grid().focusedRow(), "conts_furn"));
    Form::setModalHandler(nullptr);
    for (const QString& c : seenClient) EXPECT_TRUE(c.startsWith("411")) << c.toStdString();
    for (const QString& c : seenFurn) EXPECT_TRUE(c.startsWith("40")) << c.toStdString();
    // The check for 401 also makes sure that the list was really recorded, since the loop above
    // would pass on an empty one.
    EXPECT_TRUE(seenFurn.contains("401") && !seenFurn.contains("4111"));
    w.ds().post();
    const auto r = db().exec("select conts_client, conta_client, conts_furn, conta_furn from part_mon_conta "
                             "where partener = 'ALFA CONSTRUCT SRL' and moneda = 'EUR'");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, 0).asString(), "4111");
    EXPECT_EQ(r.value(0, 1).asString(), "4111.EUR");
    EXPECT_EQ(r.value(0, 2).asString(), "401");
    EXPECT_EQ(r.value(0, 3).asString(), "401.EUR");
    EXPECT_EQ(TfrmPartenerConta::accountPattern("conta_avzf"), "40%");
    EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("|").toStdString();
}

TEST_F(PartenerConditii, TurnoverChangesAreAuditedInTheSameStatementAndARefusedOneLeavesNone) {
    const QString added = "adaugare/modificare in partener_cifra_afaceri";
    const QString deleted = "stergere in partener_cifra_afaceri";
    // The count of additions starts from whatever the test data already holds, so later checks
    // compare with `before`. Deletions are expected to start at none.
    const int before = audits(added);
    auto& card = form<TfrmPartenerForma>();
    card.openOn(Value("PRIMARIA MUNICIPIULUI BRASOV"));
    // The detail window is opened from the card and takes over its partner, which the new row
    // needs.
    card.openDetail("Cifra de Afaceri");
    auto& w = form<TfrmPartenerCifraAfaceri>();
    ASSERT_TRUE(w.isVisible());
    EXPECT_EQ(w.partenerEdit()->text(), "PRIMARIA MUNICIPIULUI BRASOV");
    w.ds().append();
    w.ds().setValue("data_schimbare_plafon", Value(QDate(2025, 3, 1)));
    w.ds().setValue("da_nu_tva_la_incasare", true);
    // The turnover is larger than a 32-bit integer can hold, hence the long literal.
    w.ds().setValue("cifra_afaceri", Value(4500000000LL));
    w.ds().post();
    EXPECT_EQ(audits(added), before + 1);
    // the note is cut to 50 characters by the database
    EXPECT_EQ(db().scalar("select obs from actiuni_baza_date where actiune = '" + added + "' order by id desc limit 1")
                  .asString(),
              QString("PRIMARIA MUNICIPIULUI BRASOV 01.03.2025 True 4500000000").left(50));
    // a repeated date is refused: no audit row
    w.ds().append();
    w.ds().setValue("data_schimbare_plafon", Value(QDate(2025, 3, 1)));
    EXPECT_ANY_THROW(w.ds().post());
    // The refused row is dropped before the good one is located; the removal below must strike the
    // row that was posted first.
    w.ds().cancel();
    EXPECT_EQ(audits(added), before + 1);
    ASSERT_TRUE(w.ds().locate("data_schimbare_plafon", Value(QDate(2025, 3, 1))));
    w.ds().remove();
    EXPECT_EQ(audits(deleted), 1);
    EXPECT_EQ(db().scalar("select emitent from actiuni_baza_date where actiune = '" + deleted + "'").asString(), "QIR");
}

} // namespace
