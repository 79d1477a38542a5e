// Values the master-data windows must not save: a blank article name, an
// empty price-policy code, negative late-payment days, commissions and
// turnover, a partner group as its own parent, a debtor/creditor row of an
// unknown partner. Each is refused by the database, whoever writes it, with
// a text naming the field; the windows keep the edit and show that text.
// Deleting an article that documents use says so.
#include "core/Connection.h"
#include "core/DbErrorTexts.h"
#include "masterdata/articles/FrmArticolForma.h"
#include "masterdata/partners/FrmDeb_Cred.h"
#include "masterdata/partners/FrmListePartener.h"
#include "masterdata/partners/FrmPartenerConditii.h"
#include "support/CodeListFixture.h"
#include "support/FakeDialogs.h"
#include "support/OperatorSteps.h"
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace qir;
using qir::test::FakeDialogs;

namespace {

// Fixture for both routes to a refusal. refusal() sends SQL straight to the database and hands
// back the operator's text, while the window tests drive real forms and read what dlg recorded.
// dlg is shared by every step of a test, so each step clears dlg.errors before the click it
// checks.
class RefusedValues : public qir::test::CodeListDbTest {
protected:
    void SetUp() override {
        // The base set-up runs first, then the profile values go in, so they are in place before a
        // test body opens a form.
        CodeListDbTest::SetUp();
        ts.profile().gEmitent = "QIR";
        ts.profile().gDaNuAdaugarePartener = true;
        ts.profile().gDaNuAdaugareArticol = true;
        ts.profile().gDaNuAccesLaPoliticaPret = true;
    }
    // The operator's text of a statement's refusal; empty when it is accepted.
    QString refusal(const QString& sql) {
        // An accepted statement really runs, so later statements of the same test may meet its
        // row. Only DbError becomes text; another exception leaves the helper and fails the test.
        try {
            db().execCommand(sql);
            return QString();
        } catch (const DbError& e) {
            return DbErrorTexts::instance().operatorText(e);
        }
    }
    // The test:: prefix is needed: inside the class a bare navButton would find this member and
    // not the helper that takes a grid.
    static QToolButton* navButton(TCodeListWindow& w, grid::NavButton b) {
        return test::navButton(w.gridWidget(), b);
    }
    int count(const QString& sql) { return db().scalar(sql).asInt(); }
    FakeDialogs dlg;
};

// The SQL test compares these with the whole operator text. The window tests compare them with the
// first line of the dialog only, so further lines there do not matter.
const QString kArticleName = "Completati denumirea articolului (Articol)!";
const QString kPolicy = "Completati codul politicii de pret (Politica de pret)!";
const QString kCommission = "Procentul de comision (% Comision) nu poate fi negativ!";
const QString kDays = "Numarul de zile de intarziere nu poate fi negativ!";
const QString kTurnover = "Cifra de afaceri nu poate fi negativa!";
const QString kOwnParent = "O grupa nu poate fi propria grupa superioara (Grupa superioara)!";
const QString kNoPartner = "Partenerul nu exista in lista de parteneri (Partener)!";

TEST_F(RefusedValues, TheDatabaseRefusesEachValueWhoeverWritesIt) {
    // An empty text means that the statement must be accepted.
    struct Case {
        const char* sql;
        QString text;
    };
    // Each negative row breaks one rule only, so the expected text is certain: (-15, 1) has a
    // valid commission and (15, -1) has valid days. The accepted (15, 0) fixes the limit, as zero
    // is not negative. The updates need matching rows in the fixture data, since a row check has
    // nothing to refuse when no row is touched.
    const Case cases[] = {
        {"insert into articol (articol) values ('')", kArticleName},
        {"insert into articol (articol) values ('   ')", kArticleName},
        {"insert into politica_pret (politica_pret) values ('')", kPolicy},
        {"insert into politica_pret (politica_pret) values (' ')", kPolicy},
        {"insert into comis_nr_zile_int (nr_zile_int, proc_comis) values (-15, 1)", kDays},
        {"insert into comis_nr_zile_int (nr_zile_int, proc_comis) values (15, -1)", kCommission},
        {"update comis_volum_vinz_client set proc_comis = -2", kCommission},
        {"insert into partener_cifra_afaceri (partener, data_schimbare_plafon, cifra_afaceri) "
         "values ('ALFA CONSTRUCT SRL', '2026-01-01', -100)",
         kTurnover},
        {"update gr_partener set gr_partener_sup = 'CLIENTI' where gr_partener = 'CLIENTI'", kOwnParent},
        {"insert into deb_cred (partener, conts, conta) values ('NU EXISTA SRL', '461', '')", kNoPartner},
        // what stays allowed
        {"insert into comis_nr_zile_int (nr_zile_int, proc_comis) values (15, 0)", QString()},
        {"insert into deb_cred (partener, conts, conta) values ('ALFA CONSTRUCT SRL', '461', '')", QString()},
        {"update gr_partener set gr_partener_sup = 'TERTI' where gr_partener = 'FURNIZORI'", QString()},
    };
    // EXPECT lets the remaining cases run after a mismatch, and the streamed SQL tells which one
    // failed.
    for (const Case& c : cases) EXPECT_EQ(refusal(c.sql), c.text) << c.sql;
    // btrim reduces '' and '   ' to the same empty text, so one count covers both refused inserts.
    EXPECT_EQ(count("select count(*) from articol where btrim(articol) = ''"), 0);
    EXPECT_EQ(count("select count(*) from comis_nr_zile_int where nr_zile_int < 0 or proc_comis < 0"), 0);
    // a partner that is a debtor or creditor is not deleted from under its row
    EXPECT_EQ(refusal("delete from partener where partener = 'ALFA CONSTRUCT SRL'").isEmpty(), false);
}

TEST_F(RefusedValues, TheArticleCardRefusesABlankNameAndSaysAnArticleInUseIsNotDeleted) {
    TfrmArticolForma& card = form<TfrmArticolForma>();
    card.openOn(Value(QString()));
    card.showForm();
    // Taken before the first insert; every refused save must leave the count at this number.
    const int before = count("select count(*) from articol");
    // The empty string types no key at all, so the name stays untouched; the second pass types
    // three spaces.
    for (const QString& typed : {QString(), QStringLiteral("   ")}) {
        ASSERT_TRUE(test::clickButton(card, "Adaugare"));
        ASSERT_TRUE(card.dsArticol.isEditing());
        auto* name = card.findChild<QLineEdit*>("articol");
        ASSERT_TRUE(name);
        name->setFocus();
        QTest::keyClicks(name, typed);
        dlg.errors.clear();
        ASSERT_TRUE(test::clickButton(card, "Salvare"));
        // ASSERT stops here when no dialog came, because errorAt(0) below needs an entry.
        ASSERT_EQ(dlg.errors.size(), 1) << typed.toStdString();
        EXPECT_EQ(dlg.errorAt(0).section('\n', 0, 0), kArticleName);
        EXPECT_TRUE(card.dsArticol.isEditing());
        EXPECT_EQ(count("select count(*) from articol"), before);
        // Cancelling ends the refused insert, so the next pass starts from a new record.
        ASSERT_TRUE(test::clickButton(card, "Anulare"));
    }

    // an article on a receipt's lines
    card.openOn(Value("Freon R600a 420 g"));
    // Proves the card found the article, so the delete below acts on a real record.
    ASSERT_FALSE(card.dsArticol.isEmpty());
    dlg.errors.clear();
    // The yes is queued before the click because the question is answered while the click is being
    // handled.
    dlg.answers.enqueue(true);
    ASSERT_TRUE(test::clickButton(card, "Stergere"));
    ASSERT_EQ(dlg.errors.size(), 1);
    // Only the start of the text is fixed; what follows it may change without breaking the test.
    EXPECT_TRUE(dlg.errorAt(0).startsWith("Articolul \"Freon R600a 420 g\" este folosit in documente"))
        << dlg.errorAt(0).toStdString();
    EXPECT_EQ(count("select count(*) from articol where articol = 'Freon R600a 420 g'"), 1);
}

TEST_F(RefusedValues, TheListsKeepTheEditAndShowTheFieldsText) {
    struct Row {
        const char* field;
        Value value;
    };
    // Holds a pointer to a form obtained below, the fields to fill in order, and the expected
    // first line of the error.
    struct Case {
        TCodeListWindow* w;
        QList<Row> row;
        QString text;
        const char* unchanged; // a count that the refusal leaves as it was
    };
    auto& politica = form<TfrmPolitica_Pret>();
    auto& zile = form<TfrmComisNrZileInt>();
    auto& volum = form<TfrmComis_volum_vinz_client>();
    auto& cifra = form<TfrmPartenerCifraAfaceri>();
    // The turnover row below sets only a date and an amount, so the window is put on its partner
    // beforehand.
    cifra.openOnPartner(Value("ALFA CONSTRUCT SRL"));
    auto& debCred = form<TfrmDeb_Cred>();
    const QList<Case> cases = {
        {&politica, {{"politica_pret", Value("")}, {"politica_pret_den", Value("fara cod")}}, kPolicy,
         "select count(*) from politica_pret"},
        {&zile, {{"nr_zile_int", Value(-10)}, {"proc_comis", Value(2)}}, kDays,
         "select count(*) from comis_nr_zile_int"},
        {&volum, {{"comis_volum_vinz_client", Value("NEGATIV")}, {"proc_comis", Value(-3)}}, kCommission,
         "select count(*) from comis_volum_vinz_client"},
        {&cifra, {{"data_schimbare_plafon", Value(QDate(2026, 1, 1))}, {"cifra_afaceri", Value(-5)}}, kTurnover,
         "select count(*) from partener_cifra_afaceri"},
        {&debCred, {{"partener", Value("NU EXISTA SRL")}, {"conts", Value("461")}}, kNoPartner,
         "select count(*) from deb_cred"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        c.w->showForm();
        const int before = count(c.unchanged);
        navButton(*c.w, grid::NavInsert)->click();
        ASSERT_TRUE(c.w->ds().isEditing());
        // Values go directly into the dataset, not through the cell editors, so the refusal is
        // tested at posting.
        for (const Row& r : c.row) c.w->ds().setValue(r.field, r.value);
        dlg.errors.clear();
        navButton(*c.w, grid::NavPost)->click();
        ASSERT_EQ(dlg.errors.size(), 1);
        EXPECT_EQ(dlg.errorAt(0).section('\n', 0, 0), c.text);
        // The refused row is still being edited and the table has not grown: a count of 4 before
        // the insert must still be 4.
        EXPECT_TRUE(c.w->ds().isEditing());
        EXPECT_EQ(count(c.unchanged), before);
        c.w->ds().cancel();
    }

    // a group chosen as its own parent
    auto& gr = form<TfrmGr_Partener>();
    gr.showForm();
    int row = test::shownRowOf(gr.gridWidget(), "gr_partener", "CLIENTI");
    ASSERT_GE(row, 0);
    // The focus moves before Edit is clicked, so that the edit opens on CLIENTI and not on another
    // group.
    gr.grid().setFocusedRow(row);
    navButton(gr, grid::NavEdit)->click();
    gr.ds().setValue("gr_partener_sup", Value("CLIENTI"));
    dlg.errors.clear();
    navButton(gr, grid::NavPost)->click();
    ASSERT_EQ(dlg.errors.size(), 1);
    EXPECT_EQ(dlg.errorAt(0).section('\n', 0, 0), kOwnParent);
    // An update would not change a row count, so the stored parent itself is read back.
    EXPECT_EQ(db().scalar("select gr_partener_sup from gr_partener where gr_partener = 'CLIENTI'").asString(),
              "TERTI");
    gr.ds().cancel();
}

} // namespace
