// The partner list's report windows: the open balance revalued in a
// reference currency, the client sheet, the goods sold, the legal-person
// correction (all the chosen rows or none) and the export of partners with
// their bank accounts.
#include "app/door/WindowRegistry.h"
#include "core/Connection.h"
#include "core/XlsxReader.h"
#include "core/grid/GridView.h"
#include "masterdata/partners/FrmPartener.h"
#include "masterdata/partners/FrmPartenerRapoarte.h"
#include "support/CodeListFixture.h"
#include "support/FakeDialogs.h"
#include "support/PickRoad.h"
#include <QDateEdit>
#include <QLineEdit>
#include <QMap>
#include <QTemporaryDir>
#include <QPushButton>
#include <QToolButton>

using namespace qir;
using qir::test::FakeDialogs;

namespace {

// Fixture for the report windows. A test opens a window through the registry or the partner list's
// menu, drives it by its own buttons, and reads the result back from the grid or the dataset. Most
// expected figures are computed by SQL on the same database, so they follow the seed rows. Message
// boxes go to the fake dialogs, where a test queues its answers before the click that asks and
// reads the messages after it.
class PartenerRapoarte : public qir::test::CodeListDbTest {
protected:
    void SetUp() override {
        CodeListDbTest::SetUp();
        // The documents inserted by the tests below carry the same emitent, "QIR".
        ts.profile().gEmitent = "QIR";
    }
    // The list on `partener`, its menu entry run; `act` runs in the modal window.
    void fromMenu(const QString& partener, const QString& entry, std::function<void(TQueryWindow&)> act) {
        // The search takes the name as a prefix and may load several partners, so the exact row is
        // located afterwards; the menu entry then works on that current row. The helper returns
        // void because ASSERT_TRUE needs it, which is why the caller's checks come in as a
        // callback.
        TfrmPartener& list = form<TfrmPartener>();
        list.setSearch(partener, "partener", TfrmPartener::Potrivire::Inceput);
        list.cauta();
        ASSERT_TRUE(list.dsPartener.locate("partener", Value(partener)));
        // Shows whether the entry opened a modal window at all. Without it, an entry that opens
        // nothing would skip every check in `act` and the test would still pass.
        bool ran = false;
        Form::setModalHandler([&](Form& f) {
            ran = true;
            // The cast is unchecked: an entry passed here must open a window derived from
            // TQueryWindow.
            act(static_cast<TQueryWindow&>(f));
            return int(QDialog::Rejected);
        });
        list.runAlteFunctiuni(entry);
        // The handler holds references to `ran` and `act`, which end with this call, so it has to
        // be removed before returning.
        Form::setModalHandler(nullptr);
        EXPECT_TRUE(ran) << entry.toStdString();
    }
    // Values come in the grid's row order, so callers may compare whole sequences or take the last
    // row as the closing one.
    static QStringList column(TQueryWindow& w, const QString& field) {
        QStringList out;
        const int col = w.grid().columnIndex(field);
        for (int r = 0; r < w.grid().rowCount(); ++r) out << w.grid().cell(r, col).asString();
        return out;
    }
    FakeDialogs dlg;
};

TEST_F(PartenerRapoarte, TheOpenBalanceIsRevaluedInTheReferenceCurrencyAndBadRatesAreRefused) {
    // The expected rest is asked from the database function that works on one invoice, so the
    // window's figure is checked against a separate calculation.
    const Decimal rest = Decimal::parse(
        db().scalar("select o_incas_rest_factura('2026-11-14', 'FactCI', 'RVZ000001')::text").asString());
    // With a rest of zero the division by the rate further down would hold for any rate, so the
    // test insists on a positive amount.
    ASSERT_TRUE(rest > Decimal());
    // In SQL a null joined to a text gives null, so each part falls back to "-": two unset columns
    // read as "--". The text is compared again after the refused rates.
    const QString before = db().scalar("select coalesce(moneda_raportare, '-') || coalesce(curs_raportare::text, '-') "
                                       "from data_list")
                               .asString();
    auto& w = form<TfrmRestIncPlCrt>();
    w.openOnPartner(Value("MICRO IMPEX SRL"));
    w.showForm();
    {
        EXPECT_EQ(w.monedaReferinta()->text(), "Lei");
        EXPECT_EQ(w.cursReferinta()->text(), "1");
        // the red invoice is settled against the black one: it is not open
        EXPECT_EQ(column(w, "nr_doc"), QStringList({"RVZ000001", "RVZ000003"}));
        // The dataset reads its current row, so the invoice must be located before its columns are
        // looked at.
        ASSERT_TRUE(w.ds().locate("nr_doc", Value("RVZ000001")));
        EXPECT_EQ(Decimal::parse(w.ds().asString("rest_mon_com")), rest);
        // refused: nothing kept, nothing read again
        struct Case {
            const char* moneda;
            const char* curs;
            const char* text;
        };
        // The first case has a good rate but no currency; the other four have a currency and a
        // rate that is zero, negative, blank or not a number. All four bad rates get the same
        // message.
        for (const Case& c : {Case{"", "5", "Completati moneda de referinta !"},
                              Case{"EUR", "0", "Completati cursul de referinta pozitiv !"},
                              Case{"EUR", "-2", "Completati cursul de referinta pozitiv !"},
                              Case{"EUR", "", "Completati cursul de referinta pozitiv !"},
                              Case{"EUR", "cinci", "Completati cursul de referinta pozitiv !"}}) {
            SCOPED_TRACE(c.curs);
            dlg.messages.clear();
            w.monedaReferinta()->setText(c.moneda);
            w.cursReferinta()->setText(c.curs);
            EXPECT_TRUE(test::clickButton(w, "Cauta"));
            // The whole list is compared, so a second message, or one left from the case before,
            // would fail the check.
            EXPECT_EQ(dlg.messages, QStringList{c.text});
        }
        EXPECT_EQ(db().scalar("select coalesce(moneda_raportare, '-') || coalesce(curs_raportare::text, '-') "
                              "from data_list")
                      .asString(),
                  before);
        // the currency from its list, the rate typed: the rest revalued and divided by it
        dlg.messages.clear();
        // The tool button opens a modal list inside the click, so the handler that chooses the EUR
        // row must be in place before it.
        Form::setModalHandler(test::chooseRow("moneda", "EUR"));
        // The last refused case left "EUR" in the box. Once it is emptied, the "EUR" checked below
        // can only come from the list.
        w.monedaReferinta()->clear();
        QTest::mouseClick(w.findChild<QToolButton*>("btn_MonedaReferinta"), Qt::LeftButton);
        EXPECT_EQ(w.monedaReferinta()->text(), "EUR");
        w.cursReferinta()->setText("5");
        EXPECT_TRUE(test::clickButton(w, "Cauta"));
        EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("|").toStdString();
        ASSERT_TRUE(w.ds().locate("nr_doc", Value("RVZ000001")));
        EXPECT_EQ(w.ds().asString("moneda_raportare"), "EUR");
        // The rest is divided by the rate and rounded half up to two decimals: a rest of 10.03 at
        // rate 5 gives 2.006, shown as 2.01.
        EXPECT_EQ(Decimal::parse(w.ds().asString("rest_mon_com_mon_raportare")),
                  Decimal::divide(rest, Decimal::parse("5"), 2, Decimal::Rounding::HalfUp));
        // Only the reporting amount is divided by the rate; for this invoice the revalued amount
        // in lei stays equal to the rest.
        EXPECT_EQ(Decimal::parse(w.ds().asString("rest_mon_com_reev_lei")), rest);
    }
    Form::setModalHandler(nullptr);
}

// A client with invoices in lei and in EUR: every row of the sheet names its
// currency, and each currency runs its own balance (the EUR invoice is never
// added to the lei balance): the last balance of a currency is its invoices
// less their collections.
TEST_F(PartenerRapoarte, TheClientSheetKeepsOneBalancePerCurrency) {
    fromMenu("GAMA LOGISTIC SRL", "FisaClient", [&](TQueryWindow& w) {
        const QStringList monede = column(w, "moneda");
        const QStringList sold = column(w, "sold");
        // The two columns are paired by row index below, so they must have the same length.
        ASSERT_EQ(monede.size(), sold.size());
        EXPECT_EQ(monede.count(""), 0);
        QMap<QString, QString> last;
        // Later rows overwrite earlier ones, so the map ends with the closing balance of each
        // currency. Rows Lei 100, EUR 50, Lei 80 leave Lei 80 and EUR 50. This relies on the sheet
        // listing its rows in running order.
        for (int i = 0; i < monede.size(); ++i) last[monede[i]] = sold[i];
        // QMap keeps its keys sorted, so EUR comes before Lei whichever currency the sheet shows
        // first.
        EXPECT_EQ(last.keys(), QStringList({"EUR", "Lei"}));
        for (auto it = last.cbegin(); it != last.cend(); ++it) {
            // Sums the partner's invoices that are not cancelled and subtracts the collections
            // tied to them by date, type and number. A collection whose own document is cancelled
            // does not count. The inner coalesce turns "no collections" into 0, as a null there
            // would make the whole difference null. An invoice with a blank currency counts as
            // Lei.
            const QString want = db().scalar(R"(
select (sum(d.val_mon) - coalesce(sum((select sum(f.val_com) from doc_fin f
                                        where (f.data_doc_com, f.tip_doc_com, f.nr_doc_com) = (d.data_doc, d.tip_doc, d.nr_doc)
                                          and not exists (select from doc x
                                                           where (x.data_doc, x.tip_doc, x.nr_doc)
                                                                 = (f.data_doc_fin, f.tip_doc_fin, f.nr_doc_fin)
                                                             and x.data_anulare is not null))), 0))::numeric(18,4)::text
  from doc d
 where d.partener = 'GAMA LOGISTIC SRL' and d.tip_doc in ('FactCI', 'FactCE', 'FactINT') and d.data_anulare is null
   and coalesce(nullif(d.moneda, ''), 'Lei') = :m)",
                                             {{"m", it.key()}})
                                     .asString();
            // Both sides are parsed to Decimal, so the amounts are compared by value and
            // "315.8100" equals "315.81".
            EXPECT_EQ(Decimal::parse(it.value()), Decimal::parse(want)) << it.key().toStdString();
        }
        // A fixed figure next to the computed one: it would catch the sheet and the query above
        // drifting in the same way.
        EXPECT_EQ(Decimal::parse(last.value("EUR")), Decimal::parse("315.81"));
    });
}

TEST_F(PartenerRapoarte, TheClientSheetAndTheGoodsSoldOpenOnTheListsPartner) {
    fromMenu("MICRO IMPEX SRL", "FisaClient", [&](TQueryWindow& w) {
        // Exactly one row for the collection and one for the invoice: a join that repeats a
        // document would give two.
        EXPECT_EQ(column(w, "nr_doc_inc").count("CHQ0001"), 1);
        EXPECT_EQ(column(w, "nr_doc").count("RVZ000002"), 1);
        const QString last = db().scalar("select (sum(val_mon) - 700)::numeric(18,4)::text from doc "
                                         "where partener = 'MICRO IMPEX SRL' and tip_doc = 'FactCI'")
                                 .asString();
        // The balance runs from row to row, so only the last one is comparable with a total over
        // all the invoices.
        EXPECT_EQ(Decimal::parse(column(w, "sold").last()), Decimal::parse(last));
    });
    fromMenu("MICRO IMPEX SRL", "ProduseVandute", [&](TQueryWindow& w) {
        // Each row becomes "type article delivered|sold|returned". Cutting at "|" gives the
        // returned quantity as section 2, so "AVZ_C X 2||" has an empty one and does not count as
        // a return.
        QStringList rows;
        for (int r = 0; r < w.grid().rowCount(); ++r)
            rows << QString("%1 %2 %3|%4|%5")
                        .arg(w.grid().cell(r, w.grid().columnIndex("tip_doc")).asString(),
                             w.grid().cell(r, w.grid().columnIndex("articol")).asString(),
                             w.grid().cell(r, w.grid().columnIndex("cant_livrat")).asString(),
                             w.grid().cell(r, w.grid().columnIndex("cant_vandut")).asString(),
                             w.grid().cell(r, w.grid().columnIndex("cant_e_retur")).asString());
        // the labour is not a stock article; the red invoice brings one can back
        EXPECT_EQ(rows.size(),
                  db().scalar("select count(*) from doc d join doc_poz l using (data_doc, tip_doc, nr_doc) "
                              "join articol a on a.articol = l.articol where d.partener = 'MICRO IMPEX "
                              "SRL' and d.tip_doc in ('AVZ_C', 'FactCI') and a.da_nu_stocabil")
                      .asInt())
            << rows.join("\n").toStdString();
        // Matching row counts alone would not show that the right lines were left out, so the
        // labour is looked for by name.
        EXPECT_FALSE(rows.join(" ").contains("Manopera"));
        QStringList returned;
        for (const QString& r : rows)
            if (!r.section('|', 2).isEmpty()) returned << r;
        // An ASSERT, because the single element is read by index right after it.
        ASSERT_EQ(returned.size(), 1) << rows.join("\n").toStdString();
        EXPECT_TRUE(returned[0].startsWith("FactCI Freon")) << returned[0].toStdString();
        EXPECT_EQ(Decimal::parse(returned[0].section('|', 2)), Decimal::parse("1"));
        // the stock sheet's rows: what is on the way too
        const grid::GridColumn* traseu = w.grid().column(QStringLiteral("cant_pe_traseu"));
        // The column is looked up by field name and may be null; the test stops here before its
        // caption is read.
        ASSERT_NE(traseu, nullptr);
        EXPECT_EQ(traseu->caption, "pe_traseu");
    });
}

TEST_F(PartenerRapoarte, TheLegalPersonFlagIsClearedForAllTheChosenRowsOrForNone) {
    // natural persons (13-digit codes) wrongly flagged, with documents in the period
    db().exec("update partener set da_nu_persoana_juridica = true where partener = 'IONESCU MARIA'");
    // These two partners have no documents of their own yet; the orders inserted next bring them
    // into the period searched.
    db().exec("insert into partener (partener, cod_cci, tara, da_nu_persoana_juridica) "
              "values ('MUNTEANU ION', '1800101400012', 'RO', true), ('VASILE ANA', '2900101400013', 'RO', true)");
    db().exec("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs) values "
              "('2026-12-02', 'Cmd_C', 'T1', 'QIR', 'QIR', 'MUNTEANU ION', 'Lei', 1), "
              "('2026-12-02', 'Cmd_C', 'T2', 'QIR', 'QIR', 'VASILE ANA', 'Lei', 1)");
    auto& w = form<TfrmCorectareDaNuPersoanaJuridica>();
    w.showForm();
    w.setPeriod({QDate(2026, 11, 1), QDate(2026, 12, 31)});
    // The button is found by its object name and clicked with the mouse, so the search runs
    // through the window's own wiring.
    QPushButton* cauta = w.findChild<QPushButton*>("btnCauta");
    ASSERT_TRUE(cauta);
    QTest::mouseClick(cauta, Qt::LeftButton);
    // The list comes in name order, which the row numbers selected below depend on: row 1 is the
    // partner whose update will be refused.
    EXPECT_EQ(column(w, "partener"), QStringList({"IONESCU MARIA", "MUNTEANU ION", "VASILE ANA"}));

    // the second update refused: nothing changes, the error names that partner
    db().exec("create function test_refuz() returns trigger language plpgsql as $$ begin "
              "if new.partener = 'MUNTEANU ION' then raise exception using errcode = 'QR001', "
              "message = 'Partener blocat'; end if; return new; end $$");
    // The trigger fires before each updated row, and only the middle partner raises the error; the
    // other two would pass.
    db().exec("create trigger test_refuz before update on partener for each row execute function test_refuz()");
    w.grid().setSelectedRows({0, 1, 2});
    // The confirmation is asked during the click, so the "yes" has to be queued first.
    dlg.answers.enqueue(true);
    EXPECT_TRUE(test::clickButton(w, "Modifica"));
    EXPECT_EQ(dlg.questions, QStringList{"Sigur doriti updatarea da_nu_persoana_juridica la randurile selectate?"});
    ASSERT_EQ(dlg.messages.size(), 1);
    EXPECT_EQ(dlg.messageAt(0), "Eroare:  MUNTEANU ION Partener blocat");
    // Still 3: had the first partner's update been kept when the second was refused, the count
    // would be 2.
    EXPECT_EQ(db().scalar("select count(*) from partener where da_nu_persoana_juridica and partener in "
                          "('IONESCU MARIA', 'MUNTEANU ION', 'VASILE ANA')")
                  .asInt(),
              3);
    // without the refusal: all three corrected, the success said
    db().exec("drop trigger test_refuz on partener");
    dlg.messages.clear();
    // The selection is made again, so the second attempt does not depend on what the refused one
    // left selected.
    w.grid().setSelectedRows({0, 1, 2});
    dlg.answers.enqueue(true);
    EXPECT_TRUE(test::clickButton(w, "Modifica"));
    EXPECT_EQ(dlg.messages, QStringList{"S-a updatat da_nu_persoana_juridica pentru partenerii selectati!"});
    EXPECT_EQ(db().scalar("select count(*) from partener where da_nu_persoana_juridica and partener in "
                          "('IONESCU MARIA', 'MUNTEANU ION', 'VASILE ANA')")
                  .asInt(),
              0);
    // a period ending before it starts, typed into the two dates, is refused
    // by the window before anything is asked; the database refuses it too,
    // whatever a client sends
    dlg.messages.clear();
    // The dates go into the editors one after the other. The period is reversed only after the
    // second one is set, and the search click then has to refuse it.
    w.dateFrom()->setDate(QDate(2026, 12, 31));
    w.dateTo()->setDate(QDate(2026, 11, 1));
    QTest::mouseClick(cauta, Qt::LeftButton);
    EXPECT_EQ(dlg.messages, QStringList{"Data de sfarsit (01.11.2026) este inaintea datei de inceput (31.12.2026)!"});
    try {
        // The next line is reached only when the call does not throw, so a reversed period taken
        // by the database function fails the test.
        db().exec("select o_corectare_da_nu_persoana_juridica('2026-12-31', '2026-11-01')");
        ADD_FAILURE() << "a reversed period was accepted";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Data de inceput este dupa data de sfirsit!");
    }
}

// A failure of the server while the partners are staged ("Cauta") or
// corrected ("Modifica") is shown as "Eroare" and the server's text; nothing
// is changed and the window stays usable.
TEST_F(PartenerRapoarte, TheLegalPersonCorrectionShowsAServerFailure) {
    db().exec("insert into partener (partener, cod_cci, tara, da_nu_persoana_juridica) "
              "values ('MUNTEANU ION', '1800101400012', 'RO', true)");
    db().exec("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs) values "
              "('2026-12-02', 'Cmd_C', 'T1', 'QIR', 'QIR', 'MUNTEANU ION', 'Lei', 1)");
    // The function raises for any row it is fired on, with PostgreSQL's internal error code. It is
    // created once; each step below ties it to the table where that step writes.
    db().exec("create function test_cadere() returns trigger language plpgsql as $$ begin "
              "raise exception using errcode = 'XX000', message = 'cadere de test a serverului'; end $$");
    auto& w = form<TfrmCorectareDaNuPersoanaJuridica>();
    w.showForm();
    w.setPeriod({QDate(2026, 11, 1), QDate(2026, 12, 31)});
    QPushButton* cauta = w.findChild<QPushButton*>("btnCauta");
    ASSERT_TRUE(cauta);
    // One row per step. The order matters: the failed search runs first and expects an empty list,
    // while the correction needs a search that worked.
    const struct {
        const char* step;
        const char* table; // where the server fails
        const char* shown;
        QStringList listed; // the partners listed after the step
    } rows[] = {
        {"Cauta", "corectie_pj_sesiune", "Eroare: cadere de test a serverului", {}},
        {"Modifica", "partener", "Eroare:  MUNTEANU ION cadere de test a serverului", {"MUNTEANU ION"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.step);
        // The correction needs a listed partner to select, so a search runs here before the
        // failing trigger is created.
        if (QString(r.step) == "Modifica") {
            QTest::mouseClick(cauta, Qt::LeftButton);
            ASSERT_EQ(column(w, "partener"), QStringList{"MUNTEANU ION"});
        }
        // A table name cannot be a bound parameter, so it is put into the statement's text; it
        // comes from the fixed rows above.
        db().exec(QString("create trigger test_cadere before insert or update on %1 for each row "
                          "execute function test_cadere()")
                      .arg(r.table));
        dlg.messages.clear();
        dlg.errors.clear();
        if (QString(r.step) == "Cauta") {
            QTest::mouseClick(cauta, Qt::LeftButton);
        } else {
            w.grid().setSelectedRows({0});
            dlg.answers.enqueue(true);
            EXPECT_TRUE(test::clickButton(w, "Modifica"));
        }
        // Both failures must arrive as one plain message and leave the error list empty, so the
        // window handled them itself.
        EXPECT_EQ(dlg.messages, QStringList{r.shown});
        EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join('\n').toStdString();
        // After the failed search nothing is listed; after the failed correction the partner is
        // still there and can be tried again.
        EXPECT_EQ(column(w, "partener"), r.listed);
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(
            db().scalar("select da_nu_persoana_juridica from partener where partener = 'MUNTEANU ION'").asBool());
        // Dropped at the end of each step, so the next step's own search can write its rows.
        db().exec(QString("drop trigger test_cadere on %1").arg(r.table));
    }
}

TEST_F(PartenerRapoarte, TheExportWritesOneRowPerBankAccount) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TfrmPartener& list = form<TfrmPartener>();
    list.showForm();
    // The answer to the file dialog is queued before the click and has no extension; the window
    // adds ".xlsx", as the file name and message below show.
    dlg.fileAnswers.enqueue(dir.filePath("parteneri"));
    ASSERT_TRUE(test::clickButton(list, "Export Date"));
    auto& w = form<TfrmPartenerExportDate>();
    ASSERT_TRUE(w.isVisible());
    // The list's button only opens the export window; the file is written by that window's own
    // button.
    ASSERT_TRUE(test::clickButton(w, "Export"));
    const QString file = dir.filePath("parteneri.xlsx");
    EXPECT_EQ(dlg.messages, QStringList{" Export reusit in " + dir.filePath("parteneri") + ".xlsx"});
    const auto rows = xlsx::readActiveSheet(file).rows;
    // A partner's rows are counted by the name in the first column, skipping empty rows so that
    // `first()` is never called on one.
    int alfa = 0;
    for (const QStringList& r : rows)
        if (!r.isEmpty() && r.first() == "ALFA CONSTRUCT SRL") ++alfa;
    EXPECT_EQ(alfa, db().scalar("select count(*) from partener_banca where partener = 'ALFA CONSTRUCT SRL'").asInt());
    // With a single account, one row per partner and one row per account would look the same; at
    // least two are needed to tell them apart.
    EXPECT_GE(alfa, 2);
    // a partner without accounts still has its row
    int delta = 0;
    for (const QStringList& r : rows)
        if (!r.isEmpty() && r.first() == "DELTA ASIGURARI SA") ++delta;
    // Exactly one: joining partners to accounts without keeping the unmatched ones would drop this
    // partner.
    EXPECT_EQ(delta, 1);
}

} // namespace
