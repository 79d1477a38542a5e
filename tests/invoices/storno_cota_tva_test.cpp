// A credit keeps the VAT rate of the line it credits: the source-line pick
// of the invoice editors gives a credit line the rate and the treatment of
// the line it names, whatever the article's rate is now; a credit line at
// another rate than the billed line it credits (directly, through the note
// line it billed, a return of that note line, or among its source lines) is
// refused when its transaction ends, whichever side changed first, in one
// session or in two; its twins pass; the money ledger's own rule shows one
// planted past the check. Every test ends with the ledger check (DocDbTest)
// and the money ledger.
#include "documents/DocFixture.h"
#include "invoices/FacturaWindows.h"
#include "invoices/FrmClientFacturiExterne.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "support/MoneyLedger.h"
#include "support/PickRoad.h"
#include "support/SessionWait.h"
#include "support/WindowFixture.h"
#include <QDialog>

using namespace qir;
using namespace qir::test;

namespace {

Decimal D(const char* s) { return Decimal::parse(QString::fromLatin1(s)); }

// An article of 21 % in stock (1,000 pieces), a client without a price
// policy; its notes of 10 x 100, invoices and returns as each test needs.
class StornoCotaTvaTest : public DocDbTest {
protected:
    static constexpr const char* kClient = "HOLDING TRANSILVANIA SA";
    void SetUp() override {
        DocDbTest::SetUp();
        db().execScript(R"(
insert into magazie (magazie, den_magazie) values ('SCT', 'Stoc cota TVA') on conflict do nothing;
insert into articol (articol, cod_art, um, proc_tva, da_nu_stocabil, conts_venit, conta_venit)
values ('Marfa CT', 'MCT1', 'BUC', 21, true, '707', '707') on conflict do nothing;
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, moneda, curs) values
  ('2026-11-01', 'NIR', 'CTN1', 'QIR', 'QIR', 'SCT', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-11-01', 'NIR', 'CTN1', 1, 'Marfa CT', 'BUC', 1000, 30, 21);
select o_stoc_scad('2026-11-01', 'NIR', 'CTN1');
)");
    }
    // The header of a client invoice of the client (of 03.11.2026 billed, of 07.11.2026 a credit).
    void header(const QString& data, const QString& nr) {
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, "
                         "tip_doc_fel) values (:d::date, 'FactCI', :n, 'QIR', 'QIR', :p, 'Lei', 1, 'Intern')",
                         {{"d", Value(data)}, {"n", Value(nr)}, {"p", Value(QString(kClient))}});
    }
    // The invoice `nr` of 03.11.2026 typed: `cant` x 100 at `tva`, treatment "Normal".
    void billed(const QString& nr, const QString& cant, const QString& tva) {
        header("2026-11-03", nr);
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, "
                         "tip_tratare_tva, conts_venit, conta_venit) values ('2026-11-03', 'FactCI', :n, 1, "
                         "'Marfa CT', 'BUC', :c::numeric, 100, :t::numeric, 'Normal', '707', '707')",
                         {{"n", Value(nr)}, {"c", Value(cant)}, {"t", Value(tva)}});
    }
    // The note A<k> of 02.11.2026 (10 x 100 at 21 %, discharged), billed whole by F<k>; the return R<k> of
    // 06.11.2026 takes 3 of it back by lots.
    void noteBilledAndReturned(const QString& k) {
        db().execScript(QString(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, moneda, curs, tip_doc_fel)
values ('2026-11-02', 'AVZ_C', 'A%1', 'QIR', 'QIR', '%2', 'SCT', 'Lei', 1, 'Urmeaza factura');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-11-02', 'AVZ_C', 'A%1', 1, 'Marfa CT', 'BUC', 10, 100, 21);
select o_stoc_scad_aviz('2026-11-02', 'AVZ_C', 'A%1', 'QIR');
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel)
values ('2026-11-03', 'FactCI', 'F%1', 'QIR', 'QIR', '%2', 'Lei', 1, 'Intern');
select o_gen_factci_din_avz_c('2026-11-03', 'FactCI', 'F%1', '2026-11-02', 'AVZ_C', 'A%1');
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, moneda, curs)
values ('2026-11-06', 'AVZ_C', 'R%1', 'QIR', 'QIR', '%2', 'SCT', 'Lei', 1);
select o_aviz_retur_candidati('AVZ_C', '%2');
update temp_selectie_avize_retur set selectat = (nr_doc = 'A%1') where session_key = qir_session_key();
select o_aviz_retur_loturi();
update temp_genavzretur set cant_retur = 3 where session_key = qir_session_key();
select o_aviz_retur_pe_loturi('2026-11-06', 'AVZ_C', 'R%1');
)")
                              .arg(k, kClient));
    }
    // A script run in its own transaction: the refusal's text, "" when it passed.
    QString script(const QString& sql) {
        try {
            db().execScript("begin;\n" + sql + ";\ncommit;");
            return {};
        } catch (const DbError& e) {
            db().execScript("rollback;");
            EXPECT_EQ(e.sqlState(), "QR001") << e.message().toStdString();
            return e.message();
        }
    }
    // Every client-invoice line of the article: "nr/scv cant pret tva initial".
    QString invoiceLines() {
        return db()
            .scalar("select string_agg(nr_doc || '/' || scv || ' ' || trim_scale(cant) || ' ' || trim_scale(pret) || ' '"
                    " || coalesce(trim_scale(proc_tva)::text, '-') || ' ' || coalesce(nr_doc_initial || '/' || "
                    "scv_initial, '-'), ', ' order by nr_doc, scv) from doc_poz where tip_doc = 'FactCI' "
                    "and articol = 'Marfa CT'")
            .asString();
    }
    // What is left of the client invoice to collect.
    QString rest(const QString& data, const QString& nr) {
        return db()
            .scalar("select o_incas_rest_factura(:d::date, 'FactCI', :n)::text", {{"d", Value(data)}, {"n", Value(nr)}})
            .asString();
    }
    // The red invoice linked to the invoice for what "Diminuari" proposes.
    void link(const QString& dataRosu, const QString& rosu, const QString& negru) {
        db().execCommand(
            "insert into doc_dimin (data_doc_rosu, tip_doc_rosu, nr_doc_rosu, data_doc_negru, tip_doc_negru, "
            "nr_doc_negru, val_dimin, data_repartizare, emitent, data_crono, da_nu_validat_contabil) "
            "select :dr::date, 'FactCI', :r::text, '2026-11-03', 'FactCI', :n::text, "
            "o_fact_dimin_propunere(:dr::date, 'FactCI', :r::text, '2026-11-03', 'FactCI', :n::text), :dr::date, "
            "'QIR', now(), false",
            {{"dr", Value(dataRosu)}, {"r", Value(rosu)}, {"n", Value(negru)}});
    }
    void ledgersClean() {
        EXPECT_EQ(ledgerViolations(db()), QStringList());
        EXPECT_EQ(moneyViolations(db()), QStringList());
    }
    void TearDown() override {
        if (!HasFatalFailure()) EXPECT_EQ(moneyViolations(db()), QStringList());
        DocDbTest::TearDown();
    }
};

// The refusal of the credit line C<nr>/<scv> at <tva> % of the billed line <billed>/1 at <at> %.
QString refusal(const QString& credit, int scv, const QString& tva, const QString& billedNr, const QString& at) {
    return QString("Pozitia %1 (Marfa CT) a facturii FactCI nr %2 din 07.11.2026, cu TVA %3%, storneaza pozitia 1 "
                   "(Marfa CT) a facturii FactCI nr %4 din 03.11.2026, facturata cu TVA %5%: se storneaza numai cu "
                   "cota de TVA facturata!")
        .arg(scv)
        .arg(credit, tva, billedNr, at);
}

// A credit line of the red invoice C (scv, quantity, price, VAT rate, the line it names).
QString credit(int scv, const QString& cant, const QString& pret, const QString& tva, const QString& names) {
    return QString("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, "
                   "data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial) values ('2026-11-07', 'FactCI', "
                   "'C', %1, 'Marfa CT', 'BUC', %2, %3, %4, %5);")
        .arg(scv)
        .arg(cant, pret, tva, names);
}
// The credit line C/<scv> as one line of the source lines of the returns R1 and R2 (one piece of each).
QString creditOfTwoReturns(int scv, const QString& tva) {
    return credit(scv, "-2", "100", tva, "'2026-11-06', 'AVZ_C', 'R1', 1") +
           QString("\ninsert into doc_poz_surse (data_doc, tip_doc, nr_doc, scv, data_doc_sursa, tip_doc_sursa, "
                   "nr_doc_sursa, scv_sursa, cant) values ('2026-11-07', 'FactCI', 'C', %1, '2026-11-06', 'AVZ_C', "
                   "'R1', 1, -1), ('2026-11-07', 'FactCI', 'C', %1, '2026-11-06', 'AVZ_C', 'R2', 1, -1);")
               .arg(scv);
}

const QString kF3 = "'2026-11-03', 'FactCI', 'F3', 1", kF4 = "'2026-11-03', 'FactCI', 'F4', 1",
              kA1 = "'2026-11-02', 'AVZ_C', 'A1', 1", kR1 = "'2026-11-06', 'AVZ_C', 'R1', 1",
              kNone = "null, null, null, null";

// Typed by plain SQL, one transaction each (a row's state stays for the
// next): the issue's invoice of 1 x 100 at 21 % (121.00) credited at 0 % or
// 9 % is refused when the transaction ends, naming the credit, the line and
// its invoice, with nothing written; at 21 % it passes. The same through
// the note line an invoice billed, a return of it, a line of several
// returns' lines; a credit retyped to another rate or to name a line of
// another rate; the billed line's rate changed after its credit (also
// through its note line). The twins pass: a value credit at the billed
// rate, a lump credit and a discount line at any rate, the billed line and
// its credit changed together.
TEST_F(StornoCotaTvaTest, ACreditAtAnotherRateThanTheLineItCreditsIsRefusedAtCommit) {
    noteBilledAndReturned("1");
    noteBilledAndReturned("2");
    billed("F3", "1", "21");
    billed("F4", "5", "9");
    header("2026-11-07", "C");
    ASSERT_EQ(head("2026-11-03", "FactCI", "F3", "val_mon"), "121.0000");
    struct Case {
        const char* name;
        QString sql;
        QString refusal; // "" passes
    };
    const std::vector<Case> cases{
        {"the issue's credit at 0 %", credit(1, "-1", "100", "0", kF3), refusal("C", 1, "0", "F3", "21")},
        {"... at 9 %", credit(1, "-1", "100", "9", kF3), refusal("C", 1, "9", "F3", "21")},
        {"... at 21 %, the billed rate", credit(1, "-1", "100", "21", kF3), ""},
        {"a value credit of a line billed at 9 %, at 21 %", credit(2, "-1", "0.025", "21", kF4),
         refusal("C", 2, "21", "F4", "9")},
        {"... at 9 %", credit(2, "-1", "0.025", "9", kF4), ""},
        {"a credit of a positive quantity at a negative price, at 21 %", credit(3, "1", "-10", "21", kF4),
         refusal("C", 3, "21", "F4", "9")},
        {"a lump credit naming no line, at 9 %", credit(4, "-1", "10", "9", kNone), ""},
        {"a discount line of the invoice billed at 9 %, at 21 %",
         "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values "
         "('2026-11-03', 'FactCI', 'F4', 2, 'Marfa CT', 'BUC', -1, 5, 21);",
         ""},
        {"the note line F1 billed, at 9 %", credit(5, "-1", "100", "9", kA1), refusal("C", 5, "9", "F1", "21")},
        {"... at 21 %", credit(5, "-1", "100", "21", kA1), ""},
        {"the return of the note line F1 billed, at 9 %", credit(6, "-1", "100", "9", kR1),
         refusal("C", 6, "9", "F1", "21")},
        {"... at 21 %", credit(6, "-1", "100", "21", kR1), ""},
        {"a line of the lines of the returns of F1 and F2, at 9 %", creditOfTwoReturns(7, "9"),
         refusal("C", 7, "9", "F1", "21")},
        {"... at 21 %", creditOfTwoReturns(7, "21"), ""},
        {"the credit of F3 retyped to 9 %", "update doc_poz set proc_tva = 9 where tip_doc = 'FactCI' and nr_doc = 'C' "
                                            "and scv = 1;",
         refusal("C", 1, "9", "F3", "21")},
        {"the credit of F3 retyped to name the line billed at 9 %",
         "update doc_poz set nr_doc_initial = 'F4' where tip_doc = 'FactCI' and nr_doc = 'C' and scv = 1;",
         refusal("C", 1, "21", "F4", "9")},
        {"the line F3 billed changed to 9 % after its credit",
         "update doc_poz set proc_tva = 9 where tip_doc = 'FactCI' and nr_doc = 'F3';", refusal("C", 1, "21", "F3", "9")},
        {"the line F1 billed from the note changed to 9 % after its credits",
         "update doc_poz set proc_tva = 9 where tip_doc = 'FactCI' and nr_doc = 'F1';", refusal("C", 5, "21", "F1", "9")},
        {"the line F3 billed and its credit changed to 9 % together",
         "update doc_poz set proc_tva = 9 where tip_doc = 'FactCI' and nr_doc = 'F3';\n"
         "update doc_poz set proc_tva = 9 where tip_doc = 'FactCI' and nr_doc = 'C' and scv = 1;",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = invoiceLines();
        EXPECT_EQ(script(c.sql), c.refusal);
        if (!c.refusal.isEmpty()) EXPECT_EQ(invoiceLines(), before);
        ledgersClean();
    }
}

// Two sessions: the first changes the rate of a billed line and holds its
// transaction; the second writes a credit of that line at its old rate: it
// waits for the first (read from pg_stat_activity), then reads the rate the
// first left and refuses. The other way: the credit written first and held,
// the change of the billed line's rate waits and is refused when it sees
// the credit.
TEST_F(StornoCotaTvaTest, TwoSessionsChangingEitherSideAtOnceLeaveNoCreditAtAnotherRate) {
    billed("B1", "1", "21");
    billed("B2", "1", "21");
    header("2026-11-07", "K1");
    header("2026-11-07", "K2");
    const QString line = "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, "
                         "data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial) values ('2026-11-07', "
                         "'FactCI', '%1', 1, 'Marfa CT', 'BUC', -1, 100, 21, '2026-11-03', 'FactCI', '%2', 1)";
    const QString rate = "update doc_poz set proc_tva = 9 where tip_doc = 'FactCI' and nr_doc = '%1'";
    struct Case {
        const char* name;
        QString first, second;
        QString refusal;
    };
    const std::vector<Case> cases{
        {"the billed line's rate changed first, the credit waits", rate.arg("B1"), line.arg("K1", "B1"),
         refusal("K1", 1, "21", "B1", "9")},
        {"the credit first, the billed line's change waits", line.arg("K2", "B2"), rate.arg("B2"),
         refusal("K2", 1, "21", "B2", "9")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = newConnection();
        auto second = newConnection();
        const HeldRace r = secondWhileFirstHolds(db(), *first, *second, c.first, c.second);
        EXPECT_TRUE(r.waited) << "the second session did not wait for the first";
        EXPECT_EQ(r.refusal, std::optional<QString>(c.refusal));
        EXPECT_TRUE(r.state.startsWith("QR")) << r.state.toStdString();
        ledgersClean();
    }
    EXPECT_EQ(invoiceLines(), "B1/1 1 100 9 -, B2/1 1 100 21 -, K2/1 -1 100 21 B2/1");
}

// The money ledger's own rule, in its own SQL: a credit at another rate
// than the billed line it credits, planted past the database's check (its
// triggers off inside a transaction rolled back), is shown, directly,
// through the note line, a return of it, the lines of several returns, or
// by the billed line's rate changed after it; its twins show nothing: the
// credit at the billed rate, a lump credit, a credit on a cancelled
// invoice.
TEST_F(StornoCotaTvaTest, TheMoneyLedgerShowsACreditAtAnotherRatePlantedPastTheCheck) {
    noteBilledAndReturned("1");
    noteBilledAndReturned("2");
    billed("F3", "2", "21");
    header("2026-11-07", "C");
    struct Case {
        const char* name;
        QString planted;
        QStringList shown;
    };
    const std::vector<Case> cases{
        {"a typed credit at 9 % of a line billed at 21 %", credit(1, "-1", "100", "9", kF3),
         {"credit C/1 (TVA 9) al F3/1 (TVA 21)"}},
        {"... at 21 %", credit(1, "-1", "100", "21", kF3), {}},
        {"the note line F1 billed, at 9 %", credit(1, "-1", "100", "9", kA1), {"credit C/1 (TVA 9) al F1/1 (TVA 21)"}},
        {"the return of that note line, at 9 %", credit(1, "-1", "100", "9", kR1),
         {"credit C/1 (TVA 9) al F1/1 (TVA 21)"}},
        {"a line of the lines of two returns, at 9 %", creditOfTwoReturns(1, "9"),
         {"credit C/1 (TVA 9) al F1/1 (TVA 21)", "credit C/1 (TVA 9) al F2/1 (TVA 21)"}},
        {"... at 21 %", creditOfTwoReturns(1, "21"), {}},
        {"the line billed changed to 9 % after its credit",
         credit(1, "-1", "100", "21", kF3) +
             "\nupdate doc_poz set proc_tva = 9 where tip_doc = 'FactCI' and nr_doc = 'F3';",
         {"credit C/1 (TVA 21) al F3/1 (TVA 9)"}},
        {"a lump credit at 9 %", credit(1, "-1", "10", "9", kNone), {}},
        {"a credit at 9 % on a cancelled invoice",
         credit(1, "-1", "100", "9", kF3) +
             "\nupdate doc set data_anulare = '2026-11-08' where tip_doc = 'FactCI' and nr_doc = 'C';",
         {}},
    };
    EXPECT_EQ(creditRateViolations(db()), QStringList());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execScript("begin;\n"
                        "alter table doc_poz disable trigger doc_poz_credit_tratare;\n"
                        "alter table doc_poz disable trigger doc_poz_credit_tratare_modif;\n"
                        "alter table doc_poz_surse disable trigger doc_poz_surse_credit_tratare;\n" +
                        c.planted);
        EXPECT_EQ(creditRateViolations(db()), c.shown);
        EXPECT_EQ(moneyViolations(db()), c.shown);
        db().execScript("rollback;");
    }
    EXPECT_EQ(creditRateViolations(db()), QStringList());
}

class StornoCotaTvaEditorTest : public WindowTest<StornoCotaTvaTest> {
protected:
    TfrmClientFacturiInterne_pg& editor(const QString& nr) {
        auto& w = form<TfrmClientFacturiInterne_pg>();
        if (!w.isVisible()) w.showForm();
        w.show({QDate(2026, 11, 7), "FactCI", nr}, OpenMode::Modeless);
        return w;
    }
};

// In the invoice editor: the credit typed on a red invoice, its article
// typed (the article's rate now: 0 % exempt, 9 %, or 21 % where the line
// was billed at 19 %), -1 x 100, then named through the source-line list
// ("..." of nr_doc_initial): the line takes the rate and the treatment the
// line it names was billed at, and is saved so. Billed at 19 %: the red copy
// of the rest then credits the 2 pieces left at 19 %, and the invoice,
// linked to both red invoices as "Diminuari" proposes, owes 0.00. The rate
// typed over the pick is refused when the line is saved, with the
// database's text, nothing written.
TEST_F(StornoCotaTvaEditorTest, TheSourceLinePickGivesACreditTheRateItCredits) {
    struct Case {
        const char *name, *billedTva, *articleTva, *articleTreatment, *cant;
        const char *value, *valueTva; // the red invoice
    };
    const std::vector<Case> cases{
        {"billed at 21 %, the article now exempt at 0 %", "21", "0", "Scutit", "1", "-100.0000", "-21.0000"},
        {"billed at 21 %, the article now at 9 %", "21", "9", "Normal", "1", "-100.0000", "-21.0000"},
        {"billed at 19 %, the article now at 21 %", "19", "21", "Normal", "3", "-100.0000", "-19.0000"},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString f = QString("F%1").arg(++k), red = QString("C%1").arg(k);
        db().execCommand("update articol set proc_tva = 21, tip_tratare_tva = null where articol = 'Marfa CT'");
        billed(f, c.cant, c.billedTva);
        db().execCommand("update articol set proc_tva = :rate::numeric, tip_tratare_tva = :treatment "
                         "where articol = 'Marfa CT'",
                         {{"rate", Value(QString(c.articleTva))}, {"treatment", Value(QString(c.articleTreatment))}});
        header("2026-11-07", red);
        TfrmClientFacturiInterne_pg& w = editor(red);
        grid::GridWidget& g = w.linesGrid();
        w.newLine();
        ASSERT_TRUE(test::typeInCell(g, g.grid().focusedRow(), "articol", "Marfa CT"));
        Dataset& l = w.lines();
        EXPECT_EQ(l.value("proc_tva").asDecimal(), D(c.articleTva));
        l.setValue("cant", D("-1"));
        l.setValue("pret", D("100"));
        lists[win::TfrmDoc_poz_din_initial] = test::chooseRow("nr_doc", f);
        ASSERT_TRUE(test::clickCellButton(g, g.grid().focusedRow(), "nr_doc_initial"));
        EXPECT_EQ(l.asString("tip_doc_initial") + " " + l.asString("nr_doc_initial") + "/" + l.asString("scv_initial"),
                  "FactCI " + f + "/1");
        EXPECT_EQ(l.value("proc_tva").asDecimal(), D(c.billedTva));
        EXPECT_EQ(l.asString("tip_tratare_tva"), "Normal");
        w.saveLine();
        EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
        EXPECT_EQ(head("2026-11-07", "FactCI", red, "val_mon_marfa"), c.value);
        EXPECT_EQ(head("2026-11-07", "FactCI", red, "val_mon_tva"), c.valueTva);
        EXPECT_EQ(db().scalar("select trim_scale(proc_tva) || ' ' || tip_tratare_tva from doc_poz "
                              "where tip_doc = 'FactCI' and nr_doc = :n",
                              {{"n", Value(red)}})
                      .asString(),
                  QString(c.billedTva) + " Normal");
        ledgersClean();
    }
    // billed at 19 %: the red copy of what is left, then both red invoices linked: 0.00 owed on every one
    ASSERT_EQ(script("select o_fact_copiere_doc_rosu_negru('2026-11-08', 'FactCI', 'R3', '2026-11-03', 'FactCI', "
                     "'F3', 'QIR', null, true)"),
              QString());
    EXPECT_EQ(db().scalar("select string_agg(trim_scale(cant) || ' x ' || trim_scale(pret) || ' ' || "
                          "trim_scale(proc_tva), ', ' order by scv) from doc_poz where tip_doc = 'FactCI' "
                          "and nr_doc = 'R3'")
                  .asString(),
              "-2 x 100 19");
    link("2026-11-07", "C3", "F3");
    link("2026-11-08", "R3", "F3");
    EXPECT_EQ(rest("2026-11-03", "F3"), "0.00");
    EXPECT_EQ(rest("2026-11-07", "C3"), "0.00");
    EXPECT_EQ(rest("2026-11-08", "R3"), "0.00");
    ledgersClean();

    // the rate typed over the pick: refused on save with the database's text, nothing written
    billed("F4", "1", "21");
    header("2026-11-07", "C4");
    TfrmClientFacturiInterne_pg& w = editor("C4");
    grid::GridWidget& g = w.linesGrid();
    w.newLine();
    ASSERT_TRUE(test::typeInCell(g, g.grid().focusedRow(), "articol", "Marfa CT"));
    w.lines().setValue("cant", D("-1"));
    w.lines().setValue("pret", D("100"));
    lists[win::TfrmDoc_poz_din_initial] = test::chooseRow("nr_doc", "F4");
    ASSERT_TRUE(test::clickCellButton(g, g.grid().focusedRow(), "nr_doc_initial"));
    w.lines().setValue("proc_tva", D("9"));
    dialogs.errors.clear();
    EXPECT_FALSE(runGuarded([&] { w.saveLine(); }));
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errorAt(0).contains(refusal("C4", 1, "9", "F4", "21"))) << dialogs.errorAt(0).toStdString();
    EXPECT_EQ(count("select count(*) from doc_poz where tip_doc = 'FactCI' and nr_doc = 'C4'"), 0);
    w.lines().cancel();
}

class StornoCotaTvaExportEditorTest : public WindowTest<StornoCotaTvaTest> {};

// The export invoice editor: the advance of an earlier invoice deducted on
// a line (its "..." of nr_doc_initial) takes the advance's rate and
// treatment, not the article's, and is saved so.
TEST_F(StornoCotaTvaExportEditorTest, TheAdvancePickGivesTheDeductionTheAdvancesRate) {
    db().execScript(QString(R"(
insert into moneda (moneda) values ('EUR') on conflict do nothing;
insert into articol (articol, um, proc_tva, tip_tratare_tva, da_nu_avans) values ('Avans CT', 'BUC', 21, null, true)
on conflict do nothing;
insert into doc (data_doc, tip_doc, nr_doc, tip_doc_fel, emitent, partener, moneda, curs) values
  ('2026-10-01', 'FactCE', 'E1', 'Extern', 'QIR', '%1', 'EUR', 4.975),
  ('2026-11-07', 'FactCE', 'E2', 'Extern', 'QIR', '%1', 'EUR', 4.975);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, tip_tratare_tva, da_nu_avans)
values ('2026-10-01', 'FactCE', 'E1', 1, 'Avans CT', 'BUC', 1, 500, 0, 'Scutit', true);
)")
                            .arg(kClient));
    auto& w = form<TfrmClientFacturiExterne>();
    if (!w.isVisible()) w.showForm();
    w.show({QDate(2026, 11, 7), "FactCE", "E2"}, OpenMode::Modeless);
    w.newLine();
    Dataset& l = w.lines();
    l.setValue("articol", "Avans CT");
    l.setValue("um", "BUC");
    l.setValue("cant", D("-1"));
    l.setValue("pret", D("500"));
    l.setValue("proc_tva", D("21"));
    lists[win::TfrmDoc_poz_din_avans] = test::chooseRow("nr_doc", "E1");
    ASSERT_TRUE(w.runPicker(DocPart::Lines, "nr_doc_initial"));
    EXPECT_EQ(l.value("proc_tva").asDecimal(), D("0"));
    EXPECT_EQ(l.asString("tip_tratare_tva"), "Scutit");
    w.saveLine();
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
    EXPECT_EQ(db().scalar("select trim_scale(proc_tva) || ' ' || tip_tratare_tva || ' ' || nr_doc_initial from doc_poz "
                          "where tip_doc = 'FactCE' and nr_doc = 'E2'")
                  .asString(),
              "0 Scutit E1");
    ledgersClean();
}

} // namespace
