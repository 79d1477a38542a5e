// A credit takes the VAT treatment of the invoice it credits: a credit of a
// reverse-charge invoice ("Taxare Inversa") gives back no VAT, a credit of
// another invoice gives back its VAT. The return's red invoice takes the
// kind of the invoice whose goods come back, on every generation road and
// in the editor; a credit line of another treatment than the line it
// credits is refused when the transaction ends, whichever side changed
// first, in one session or in two; the legitimate twins pass. Every test
// ends with the ledger check (DocDbTest) and the money ledger.
#include "documents/DocFixture.h"
#include "invoices/EFactura.h"
#include "invoices/EFacturaDb.h"
#include "invoices/FacturaGenerare.h"
#include "invoices/FacturaWindows.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "invoices/FrmClientiContare.h"
#include "support/EInvoiceCheck.h"
#include "support/MoneyLedger.h"
#include "support/SessionWait.h"
#include "support/WindowFixture.h"
#include <QDialog>

using namespace qir;
using namespace qir::test;

namespace {

namespace ef = qir::efactura;
namespace chk = qir::test::einvoice;

const char* const kTi = "Taxare Inversa";

// Notes of 100 a piece at 21 % to a client with every datum the e-invoice
// needs, each discharged from a stock of 1,000; their invoices and returns.
class StornoTaxareInversaTest : public DocDbTest {
protected:
    static constexpr const char* kClient = "GAMA LOGISTIC SRL";
    void SetUp() override {
        DocDbTest::SetUp();
        db().execScript(R"(
insert into magazie (magazie, den_magazie) values ('STI', 'Stoc taxare inversa') on conflict do nothing;
insert into articol (articol, cod_art, um, proc_tva, da_nu_stocabil) values ('Marfa TI', 'MTI1', 'BUC', 21, true)
on conflict do nothing;
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, moneda, curs) values
  ('2026-11-01', 'NIR', 'TIN1', 'QIR', 'QIR', 'STI', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-11-01', 'NIR', 'TIN1', 1, 'Marfa TI', 'BUC', 1000, 30, 21);
select o_stoc_scad('2026-11-01', 'NIR', 'TIN1');
)");
    }
    // The note A<k> of 2026-11-02: a line of each quantity at 100, 21 %, discharged.
    void note(const QString& k, const QList<int>& cant = {10}) {
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, "
                         "moneda, curs, tip_doc_fel) values ('2026-11-02', 'AVZ_C', :n, 'QIR', 'QIR', :p, 'STI', "
                         "'Lei', 1, 'Urmeaza factura')",
                         {{"n", Value("A" + k)}, {"p", Value(QString(kClient))}});
        for (int i = 0; i < cant.size(); ++i)
            db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) "
                             "values ('2026-11-02', 'AVZ_C', :n, :s, 'Marfa TI', 'BUC', :c, 100, 21)",
                             {{"n", Value("A" + k)}, {"s", Value(i + 1)}, {"c", Value(cant[i])}});
        db().exec("select o_stoc_scad_aviz('2026-11-02', 'AVZ_C', :n, 'QIR')", {{"n", Value("A" + k)}});
    }
    // An empty client invoice of the client, of the kind given.
    void header(const QString& data, const QString& nr, const QString& fel) {
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, "
                         "tip_doc_fel) values (:d::date, 'FactCI', :n, 'QIR', 'QIR', :p, 'Lei', 1, :f)",
                         {{"d", Value(data)}, {"n", Value(nr)}, {"p", Value(QString(kClient))}, {"f", Value(fel)}});
    }
    // The invoice F<k> of 2026-11-03, of the kind given, from what is left of the note A<k>.
    void invoice(const QString& k, const QString& fel, const QString& nr = {}) {
        const QString f = nr.isEmpty() ? "F" + k : nr;
        header("2026-11-03", f, fel);
        db().exec("select o_gen_factci_din_avz_c('2026-11-03', 'FactCI', :n, '2026-11-02', 'AVZ_C', :a)",
                  {{"n", Value(f)}, {"a", Value("A" + k)}});
    }
    // "Generare Aviz de Retur pe Loturi": `cant` pieces of each line of the note A<k> back, by the return
    // R<k> of 2026-11-06 (all of each line when 0).
    void returnOf(const QString& k, int cant = 0) {
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, "
                         "moneda, curs) values ('2026-11-06', 'AVZ_C', :n, 'QIR', 'QIR', :p, 'STI', 'Lei', 1)",
                         {{"n", Value("R" + k)}, {"p", Value(QString(kClient))}});
        db().exec("select o_aviz_retur_candidati('AVZ_C', :p)", {{"p", Value(QString(kClient))}});
        db().execCommand("update temp_selectie_avize_retur set selectat = (nr_doc = :n) "
                         "where session_key = qir_session_key()",
                         {{"n", Value("A" + k)}});
        db().exec("select o_aviz_retur_loturi()");
        db().execCommand("update temp_genavzretur set cant_retur = case when :c = 0 then cant else :c end "
                         "where session_key = qir_session_key()",
                         {{"c", Value(cant)}});
        db().exec("select o_aviz_retur_pe_loturi('2026-11-06', 'AVZ_C', :n)", {{"n", Value("R" + k)}});
    }
    // A statement (or script) run in its own transaction: the refusal's text, "" when it passed.
    QString run(const QString& sql, const Params& p = {}) {
        try {
            Transaction tx(db());
            db().exec(sql, p);
            tx.commit();
            return {};
        } catch (const DbError& e) {
            EXPECT_EQ(e.sqlState(), "QR001") << e.message().toStdString();
            return e.message();
        }
    }
    QString script(const QString& sql) {
        try {
            db().execScript("begin;\n" + sql + "\ncommit;");
            return {};
        } catch (const DbError& e) {
            db().execScript("rollback;");
            EXPECT_EQ(e.sqlState(), "QR001") << e.message().toStdString();
            return e.message();
        }
    }
    QString fel(const QString& data, const QString& nr) { return head(data, "FactCI", nr, "tip_doc_fel"); }
    // What its client owes on the invoice (without VAT under reverse charge), and its rest.
    QString owed(const QString& data, const QString& nr) {
        return db()
            .scalar("select o_fact_valoare_datorata(tip_doc_fel, val_mon, val_mon_tva)::numeric(18,2)::text from doc "
                    "where data_doc = :d::date and tip_doc = 'FactCI' and nr_doc = :n",
                    {{"d", Value(data)}, {"n", Value(nr)}})
            .asString();
    }
    QString rest(const QString& data, const QString& nr) {
        return db()
            .scalar("select o_incas_rest_factura(:d::date, 'FactCI', :n)::text", {{"d", Value(data)}, {"n", Value(nr)}})
            .asString();
    }
    // The VAT rows of the invoice's accounting note: "debit/credit explanation value".
    QStringList vatNote(const QString& data, const QString& nr) {
        const Result r = db().exec(invoices::accountingNoteSql(), {{"data_doc", Value(QDate::fromString(data, Qt::ISODate))},
                                                                   {"tip_doc", Value("FactCI")},
                                                                   {"nr_doc", Value(nr)}});
        QStringList rows;
        for (int i = 0; i < r.rowCount(); ++i)
            if (r.value(i, "explicatie").asString().startsWith("TVA"))
                rows << r.value(i, "conta_db").asString() + "/" + r.value(i, "conta_cr").asString() + " " +
                            r.value(i, "explicatie").asString() + " " +
                            r.value(i, "valoare_lei").asDecimal().rounded(2).toString();
        rows.sort();
        return rows;
    }
    long long count(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).asInt64(); }
    void TearDown() override {
        if (!HasFatalFailure()) EXPECT_EQ(moneyViolations(db()), QStringList());
        DocDbTest::TearDown();
    }
};

// The return of 3 of 10 pieces a reverse-charge invoice billed (1,000.00
// owed), generated into a header left "Intern" by one note's rest,
// "separat" and "cumulat": the red invoice becomes a reverse-charge one,
// -363.00 of which -63.00 VAT its client never paid, so -300.00 to give
// back; its note self-assesses the VAT (4426/4427) as the invoice did, its
// e-invoice is a credit note of category AE paying back 300.00, valid by the
// published rules; the undo of the generation gives the header its kind
// back. Beside them the twins: into a reverse-charge header it stays one;
// the return of a normal invoice's goods into a reverse-charge header makes
// it "Intern" (-363.00 owed back, 4111/4427, category S); into "Intern" it
// stays so.
TEST_F(StornoTaxareInversaTest, TheReturnsRedInvoiceTakesTheKindOfTheInvoiceWhoseGoodsComeBack) {
    const QString surse = R"('[{"data_doc": "2026-11-06", "tip_doc": "AVZ_C", "nr_doc": "' || :r || '"}]')";
    const QString unAviz = "select o_gen_factci_din_avz_c('2026-11-07', 'FactCI', :i, '2026-11-06', 'AVZ_C', :r)";
    const QString separat =
        "select o_gen_factura_din_surse('2026-11-07', 'FactCI', :i, 'separat', (" + surse + ")::jsonb)";
    const QString cumulat =
        "select o_gen_factura_din_surse('2026-11-07', 'FactCI', :i, 'cumulat', (" + surse + ")::jsonb)";
    struct Case {
        const char* name;
        QString call;
        const char *billed, *redHeader; // the kinds of the invoice and of the red header
        const char *fel, *owed, *vat, *category, *payable; // the red invoice after the generation
    };
    const char* ti = "4426/4427 TVA taxare inversa Marfa TI -63.00";
    const char* tva = "4111/4427 TVA Marfa TI -63.00";
    const std::vector<Case> cases{
        {"reverse charge into Intern, un aviz", unAviz, kTi, "Intern", kTi, "-300.00", ti, "AE", "300.00"},
        {"reverse charge into Intern, separat", separat, kTi, "Intern", kTi, "-300.00", ti, "AE", "300.00"},
        {"reverse charge into Intern, cumulat", cumulat, kTi, "Intern", kTi, "-300.00", ti, "AE", "300.00"},
        {"reverse charge into reverse charge", unAviz, kTi, kTi, kTi, "-300.00", ti, "AE", "300.00"},
        {"Intern into reverse charge", unAviz, "Intern", kTi, "Intern", "-363.00", tva, "S", "363.00"},
        {"Intern into Intern", separat, "Intern", "Intern", "Intern", "-363.00", tva, "S", "363.00"},
    };
    QMap<QString, QByteArray> xmls;
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString k = QString::number(++i);
        const QString red = "I" + k;
        note(k);
        invoice(k, c.billed);
        returnOf(k, 3);
        header("2026-11-07", red, c.redHeader);
        ASSERT_EQ(run(c.call, {{"i", Value(red)}, {"r", Value("R" + k)}}), QString());
        EXPECT_EQ(fel("2026-11-07", red), c.fel);
        EXPECT_EQ(head("2026-11-07", "FactCI", red, "val_mon"), "-363.0000");
        EXPECT_EQ(head("2026-11-07", "FactCI", red, "val_mon_tva"), "-63.0000");
        EXPECT_EQ(owed("2026-11-07", red), c.owed);
        EXPECT_EQ(vatNote("2026-11-07", red), QStringList{c.vat});
        const ef::Factura f = ef::citeste(db(), QDate(2026, 11, 7), "FactCI", red);
        ASSERT_EQ(ef::ceLipseste(f), QStringList());
        const QByteArray xml = ef::xml(f);
        const chk::Doc d(xml);
        EXPECT_EQ(d.value("/cn:CreditNote/cac:TaxTotal/cac:TaxSubtotal/cac:TaxCategory/cbc:ID"), c.category);
        EXPECT_EQ(d.value("/cn:CreditNote/cac:CreditNoteLine/cac:Item/cac:ClassifiedTaxCategory/cbc:ID"), c.category);
        EXPECT_EQ(d.value("/cn:CreditNote/cac:LegalMonetaryTotal/cbc:PayableAmount"), c.payable);
        EXPECT_EQ(chk::schemaErrors(xml), QStringList());
        EXPECT_EQ(chk::brokenRules(xml), QStringList());
        xmls.insert(red + ".xml", xml);
        // undone: the kind the header had; generated again: the same kind
        db().exec("select o_gen_anulare_generare_factura('2026-11-07', 'FactCI', :n)", {{"n", Value(red)}});
        EXPECT_EQ(fel("2026-11-07", red), c.redHeader);
        ASSERT_EQ(run(c.call, {{"i", Value(red)}, {"r", Value("R" + k)}}), QString());
        EXPECT_EQ(fel("2026-11-07", red), c.fel);
        EXPECT_EQ(owed("2026-11-07", red), c.owed);
    }
    EXPECT_EQ(chk::officialFatalRulesOfAll(xmls), QStringList());
}

// The reverse-charge invoice of 10 x 100 credited in full: the return of 3
// into a header left "Intern", "Diminuari" of what its lines credit, the
// red copy of the rest linked too: the invoice and both red invoices end at
// exactly 0.00, and a cash payment back of the VAT the client never paid is
// refused with nothing written; the twin payment on a normal invoice's
// return, of what it gave back, passes.
TEST_F(StornoTaxareInversaTest, AReverseChargeInvoiceCreditedInFullEndsAtZeroAndPaysBackNoVat) {
    note("1");
    invoice("1", kTi);
    EXPECT_EQ(owed("2026-11-03", "F1"), "1000.00");
    returnOf("1", 3);
    header("2026-11-07", "I1", "Intern");
    ASSERT_EQ(run("select o_gen_factci_din_avz_c('2026-11-07', 'FactCI', 'I1', '2026-11-06', 'AVZ_C', 'R1')"),
              QString());
    ASSERT_EQ(fel("2026-11-07", "I1"), kTi);
    // "Diminuari" proposes what its lines credit, without the VAT
    EXPECT_EQ(db().scalar("select trim_scale(o_fact_dimin_propunere('2026-11-07', 'FactCI', 'I1', '2026-11-03', "
                          "'FactCI', 'F1'))::text")
                  .asString(),
              "300");
    const auto link = [&](const QString& red, const QString& data, const QString& val) {
        return run("insert into doc_dimin (data_doc_rosu, tip_doc_rosu, nr_doc_rosu, data_doc_negru, tip_doc_negru, "
                   "nr_doc_negru, val_dimin, data_repartizare, emitent, data_crono, da_nu_validat_contabil) values "
                   "(:d::date, 'FactCI', :r, '2026-11-03', 'FactCI', 'F1', :v::numeric, :d::date, 'QIR', now(), false)",
                   {{"d", Value(data)}, {"r", Value(red)}, {"v", Value(val)}});
    };
    EXPECT_EQ(link("I1", "2026-11-07", "300"), QString());
    ASSERT_EQ(run("select o_fact_copiere_doc_rosu_negru('2026-11-08', 'FactCI', 'C1', '2026-11-03', 'FactCI', 'F1', "
                  "'QIR', null, true)"),
              QString());
    EXPECT_EQ(fel("2026-11-08", "C1"), kTi);
    EXPECT_EQ(owed("2026-11-08", "C1"), "-700.00");
    EXPECT_EQ(link("C1", "2026-11-08", "700"), QString());
    EXPECT_EQ(rest("2026-11-03", "F1"), "0.00");
    EXPECT_EQ(rest("2026-11-07", "I1"), "0.00");
    EXPECT_EQ(rest("2026-11-08", "C1"), "0.00");
    EXPECT_EQ(vatNote("2026-11-03", "F1"), QStringList{"4426/4427 TVA taxare inversa Marfa TI 210.00"});
    EXPECT_EQ(vatNote("2026-11-08", "C1"), QStringList{"4426/4427 TVA taxare inversa Marfa TI -147.00"});

    // a cash payment back: refused on the reverse-charge red invoice, nothing written
    const auto payBack = [&](const QString& data, const QString& nr, const QString& val) -> QString {
        const long long before = count("select count(*) from doc where tip_doc = 'Ch_PL'");
        try {
            Transaction tx(db());
            const QString fin =
                db().scalar("insert into doc (data_doc, tip_doc, nr_doc, val_mon, moneda, curs, partener, emitent) "
                            "values ('2026-11-09', 'Ch_PL', null, :v::numeric, 'Lei', 1, :p, 'QIR') returning nr_doc",
                            {{"v", Value(val)}, {"p", Value(QString(kClient))}})
                    .asString();
            db().execCommand("insert into doc_fin (data_doc_com, tip_doc_com, nr_doc_com, data_doc_fin, tip_doc_fin, "
                             "nr_doc_fin, val_fin, val_com, data_repartizare) values (:d::date, 'FactCI', :n, "
                             "'2026-11-09', 'Ch_PL', :f, :v::numeric, :v::numeric, '2026-11-09')",
                             {{"d", Value(data)}, {"n", Value(nr)}, {"f", Value(fin)}, {"v", Value(val)}});
            tx.commit();
            return {};
        } catch (const DbError& e) {
            EXPECT_TRUE(e.sqlState().startsWith("QR")) << e.sqlState().toStdString();
            EXPECT_EQ(count("select count(*) from doc where tip_doc = 'Ch_PL'"), before);
            return e.message();
        }
    };
    EXPECT_NE(payBack("2026-11-07", "I1", "63"), QString());
    EXPECT_EQ(rest("2026-11-07", "I1"), "0.00");
    // the twin: a normal invoice's return gives back its VAT, and is paid back what it gives
    note("2");
    invoice("2", "Intern");
    returnOf("2", 3);
    header("2026-11-07", "I2", "Intern");
    ASSERT_EQ(run("select o_gen_factci_din_avz_c('2026-11-07', 'FactCI', 'I2', '2026-11-06', 'AVZ_C', 'R2')"),
              QString());
    EXPECT_EQ(rest("2026-11-07", "I2"), "-363.00");
    EXPECT_EQ(payBack("2026-11-07", "I2", "363"), QString());
    EXPECT_EQ(rest("2026-11-07", "I2"), "0.00");
}

// A credit line of another treatment than the line it credits is refused
// when its transaction ends, naming the invoice, with nothing written;
// whichever side changed first: the line written or retyped, its header's
// kind changed after. The twins pass: a credit of the same treatment, a
// credit naming no line, a credit where neither line carries VAT, a kind
// set after the line in the same transaction.
TEST_F(StornoTaxareInversaTest, ACreditOfAnotherTreatmentThanTheLineItCreditsIsRefusedAtCommit) {
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel) values
  ('2026-11-03', 'FactCI', 'T', 'QIR', 'QIR', 'GAMA LOGISTIC SRL', 'Lei', 1, 'Taxare Inversa'),
  ('2026-11-03', 'FactCI', 'N', 'QIR', 'QIR', 'GAMA LOGISTIC SRL', 'Lei', 1, 'Intern');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-11-03', 'FactCI', 'T', 1, 'Marfa TI', 'BUC', 10, 100, 21),
  ('2026-11-03', 'FactCI', 'T', 2, 'Marfa TI', 'BUC', 10, 100, 0),
  ('2026-11-03', 'FactCI', 'N', 1, 'Marfa TI', 'BUC', 10, 100, 21);
)");
    note("9");
    invoice("9", kTi, "FT");
    const QString cuTi = "Pozitia 1 (Marfa TI) a facturii FactCI nr %1 din 07.11.2026 storneaza factura FactCI nr "
                         "%2 din 03.11.2026, cu taxare inversa: se storneaza numai printr-o factura de tipul Taxare "
                         "Inversa!";
    const QString faraTi = "Pozitia 1 (Marfa TI) a facturii FactCI nr %1 din 07.11.2026 storneaza factura FactCI nr "
                           "%2 din 03.11.2026, fara taxare inversa: nu se storneaza printr-o factura de tipul "
                           "Taxare Inversa!";
    // a red header of the kind and a credit line of it (its VAT rate, what it names)
    const auto credit = [](const QString& nr, const QString& fel, const QString& tva, const QString& names) {
        return QString("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, "
                       "tip_doc_fel) values ('2026-11-07', 'FactCI', '%1', 'QIR', 'QIR', 'GAMA LOGISTIC SRL', 'Lei', "
                       "1, '%2');\n"
                       "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, "
                       "data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial) values ('2026-11-07', "
                       "'FactCI', '%1', 1, 'Marfa TI', 'BUC', -1, 100, %3, %4);")
            .arg(nr, fel, tva, names);
    };
    // a red header of the kind whose two lines, written in one statement, credit the lines named, in order
    const auto twoCredits = [](const QString& nr, const QString& fel, const QString& first, const QString& tva2,
                               const QString& second) {
        return QString("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, "
                       "tip_doc_fel) values ('2026-11-07', 'FactCI', '%1', 'QIR', 'QIR', 'GAMA LOGISTIC SRL', 'Lei', "
                       "1, '%2');\n"
                       "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, "
                       "data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial) values ('2026-11-07', "
                       "'FactCI', '%1', 1, 'Marfa TI', 'BUC', -1, 100, 21, %3), ('2026-11-07', 'FactCI', '%1', 2, "
                       "'Marfa TI', 'BUC', -1, 100, %4, %5);")
            .arg(nr, fel, first, tva2, second);
    };
    const QString lineT1 = "'2026-11-03', 'FactCI', 'T', 1", lineT2 = "'2026-11-03', 'FactCI', 'T', 2",
                  lineN1 = "'2026-11-03', 'FactCI', 'N', 1", none = "null, null, null, null",
                  noteLine = "'2026-11-02', 'AVZ_C', 'A9', 1";
    struct Case {
        const char* name;
        QString sql;
        QString refusal; // "" passes
    };
    const std::vector<Case> cases{
        {"a reverse-charge line credited on an Intern invoice", credit("C1", "Intern", "21", lineT1),
         cuTi.arg("C1", "T")},
        {"... on a reverse-charge invoice", credit("C2", kTi, "21", lineT1), ""},
        {"... its VAT rate dropped to 0 on the Intern invoice", credit("C3", "Intern", "0", lineT1),
         cuTi.arg("C3", "T")},
        {"a normal line credited on a reverse-charge invoice", credit("C4", kTi, "21", lineN1), faraTi.arg("C4", "N")},
        {"... on an Intern invoice", credit("C5", "Intern", "21", lineN1), ""},
        {"a 0 % reverse-charge line credited at 0 % on an Intern invoice", credit("C6", "Intern", "0", lineT2), ""},
        {"a credit naming no line on an Intern invoice", credit("C7", "Intern", "21", none), ""},
        {"the note line a reverse-charge invoice billed, credited on an Intern invoice",
         credit("C8", "Intern", "21", noteLine), cuTi.arg("C8", "FT")},
        {"... on a reverse-charge invoice", credit("C9", kTi, "21", noteLine), ""},
        {"the Intern credit's header made reverse charge in the same transaction",
         credit("C10", "Intern", "21", lineT1) +
             "\nupdate doc set tip_doc_fel = 'Taxare Inversa' where tip_doc = 'FactCI' and nr_doc = 'C10';",
         ""},
        {"a reverse-charge credit's header made Intern afterwards",
         "update doc set tip_doc_fel = 'Intern' where tip_doc = 'FactCI' and nr_doc = 'C2';", cuTi.arg("C2", "T")},
        {"... a normal credit's header made reverse charge afterwards",
         "update doc set tip_doc_fel = 'Taxare Inversa' where tip_doc = 'FactCI' and nr_doc = 'C5';",
         faraTi.arg("C5", "N")},
        {"a reverse-charge credit retyped to name the normal line",
         "update doc_poz set tip_doc_initial = 'FactCI', nr_doc_initial = 'N', data_doc_initial = '2026-11-03', "
         "scv_initial = 1 where tip_doc = 'FactCI' and nr_doc = 'C2';",
         faraTi.arg("C2", "N")},
        {"the credit naming no line made to name the reverse-charge line",
         "update doc_poz set tip_doc_initial = 'FactCI', nr_doc_initial = 'T', data_doc_initial = '2026-11-03', "
         "scv_initial = 1 where tip_doc = 'FactCI' and nr_doc = 'C7';",
         cuTi.arg("C7", "T")},
        {"the 0 % credit given VAT", "update doc_poz set proc_tva = 21 where tip_doc = 'FactCI' and nr_doc = 'C6';",
         cuTi.arg("C6", "T")},
        {"the 0 % reverse-charge line it credits given VAT",
         "update doc_poz set proc_tva = 21 where tip_doc = 'FactCI' and nr_doc = 'T' and scv = 2;", cuTi.arg("C6", "T")},
        {"one Intern credit whose two lines, saved together, credit the normal line, then the reverse-charge one",
         twoCredits("C11", "Intern", lineN1, "21", lineT1),
         "Pozitia 2 (Marfa TI) a facturii FactCI nr C11 din 07.11.2026 storneaza factura FactCI nr T din 03.11.2026, "
         "cu taxare inversa: se storneaza numai printr-o factura de tipul Taxare Inversa!"},
        {"... twin: the normal line, then the 0 % reverse-charge line at 0 %",
         twoCredits("C12", "Intern", lineN1, "0", lineT2), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = db().scalar("select string_agg(nr_doc || ' ' || coalesce(tip_doc_fel, '-'), ', ' "
                                           "order by nr_doc) from doc where tip_doc = 'FactCI'")
                                   .asString();
        const long long lines = count("select count(*) from doc_poz where tip_doc = 'FactCI'");
        const QString initials = db().scalar("select string_agg(nr_doc || ':' || coalesce(nr_doc_initial, '-') || ':' "
                                             "|| trim_scale(proc_tva), ', ' order by nr_doc, scv) from doc_poz "
                                             "where tip_doc = 'FactCI'")
                                     .asString();
        EXPECT_EQ(script(c.sql), c.refusal);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(db().scalar("select string_agg(nr_doc || ' ' || coalesce(tip_doc_fel, '-'), ', ' "
                                  "order by nr_doc) from doc where tip_doc = 'FactCI'")
                          .asString(),
                      before);
            EXPECT_EQ(count("select count(*) from doc_poz where tip_doc = 'FactCI'"), lines);
            EXPECT_EQ(db().scalar("select string_agg(nr_doc || ':' || coalesce(nr_doc_initial, '-') || ':' "
                                  "|| trim_scale(proc_tva), ', ' order by nr_doc, scv) from doc_poz "
                                  "where tip_doc = 'FactCI'")
                          .asString(),
                      initials);
        }
    }
}

// The return's red invoice cannot take one kind: its goods came from a
// reverse-charge invoice and a normal one (the note invoiced in two), or its
// header has other lines with VAT that would change treatment. Refused
// before anything is written (no line, no link, the kind as it was); the
// twins pass: both invoices reverse charge, the header's other line at 0 %.
TEST_F(StornoTaxareInversaTest, TheReturnsRedInvoiceOfTwoTreatmentsIsRefusedWithNothingWritten) {
    // the note A<k> of 6 + 4, its first line billed by F<k>a, its second by F<k>b
    const auto twoInvoices = [&](const QString& k, const QString& felA, const QString& felB) {
        note(k, {6, 4});
        invoice(k, felA, "F" + k + "a");
        db().execCommand("delete from doc_poz where data_doc = '2026-11-03' and tip_doc = 'FactCI' and nr_doc = :n "
                         "and scv_initial = 2",
                         {{"n", Value("F" + k + "a")}});
        invoice(k, felB, "F" + k + "b");
        returnOf(k);
    };
    const auto generate = [&](const QString& k) {
        return run("select o_gen_factci_din_avz_c('2026-11-07', 'FactCI', :i, '2026-11-06', 'AVZ_C', :r)",
                   {{"i", Value("I" + k)}, {"r", Value("R" + k)}});
    };
    const auto written = [&](const QString& k) {
        return QString("%1 lines, %2 links")
            .arg(count("select count(*) from doc_poz where tip_doc = 'FactCI' and nr_doc = :n", {{"n", Value("I" + k)}}))
            .arg(count("select count(*) from doc_creare where tip_doc = 'FactCI' and nr_doc = :n",
                       {{"n", Value("I" + k)}}));
    };
    twoInvoices("1", kTi, "Intern");
    header("2026-11-07", "I1", "Intern");
    EXPECT_EQ(generate("1"), "Returul storneaza factura FactCI nr F1a din 03.11.2026, cu taxare inversa, si factura "
                             "FactCI nr F1b din 03.11.2026, fara taxare inversa: generati cate o factura in rosu "
                             "pentru fiecare tratare a TVA!");
    EXPECT_EQ(written("1"), "0 lines, 0 links");
    EXPECT_EQ(fel("2026-11-07", "I1"), "Intern");
    twoInvoices("2", kTi, kTi);
    header("2026-11-07", "I2", "Intern");
    EXPECT_EQ(generate("2"), QString());
    EXPECT_EQ(written("2"), "2 lines, 1 links");
    EXPECT_EQ(fel("2026-11-07", "I2"), kTi);
    EXPECT_EQ(owed("2026-11-07", "I2"), "-1000.00");

    // a header with a line of its own
    const auto ownLine = [&](const QString& k, const QString& tva) {
        note(k);
        invoice(k, kTi);
        returnOf(k, 3);
        header("2026-11-07", "I" + k, "Intern");
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) "
                         "values ('2026-11-07', 'FactCI', :n, 1, 'Marfa TI', 'BUC', 1, 10, :t::numeric)",
                         {{"n", Value("I" + k)}, {"t", Value(tva)}});
    };
    ownLine("3", "21");
    EXPECT_EQ(generate("3"), "Returul storneaza factura FactCI nr F3 din 03.11.2026, cu taxare inversa: factura "
                             "FactCI nr I3 din 07.11.2026 are si alte pozitii cu TVA, nu ia tipul Taxare Inversa; "
                             "generati returul intr-o factura noua!");
    EXPECT_EQ(written("3"), "1 lines, 0 links");
    EXPECT_EQ(fel("2026-11-07", "I3"), "Intern");
    ownLine("4", "0");
    EXPECT_EQ(generate("4"), QString());
    EXPECT_EQ(written("4"), "2 lines, 1 links");
    EXPECT_EQ(fel("2026-11-07", "I4"), kTi);
}

// Two sessions: the first makes a reverse-charge credit's header "Intern"
// and holds its transaction; the second writes a credit of the same
// reverse-charge line on that header: it waits for the first (read from
// pg_stat_activity), then reads the header as the first left it and
// refuses. The same when the first makes the credited invoice "Intern". The
// other way: the credit written first and held, the header's change waits
// and is refused when it sees it.
TEST_F(StornoTaxareInversaTest, TwoSessionsChangingEitherSideAtOnceLeaveNoCreditOfAnotherTreatment) {
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel) values
  ('2026-11-03', 'FactCI', 'T', 'QIR', 'QIR', 'GAMA LOGISTIC SRL', 'Lei', 1, 'Taxare Inversa'),
  ('2026-11-07', 'FactCI', 'C1', 'QIR', 'QIR', 'GAMA LOGISTIC SRL', 'Lei', 1, 'Taxare Inversa'),
  ('2026-11-07', 'FactCI', 'C2', 'QIR', 'QIR', 'GAMA LOGISTIC SRL', 'Lei', 1, 'Taxare Inversa'),
  ('2026-11-03', 'FactCI', 'U', 'QIR', 'QIR', 'GAMA LOGISTIC SRL', 'Lei', 1, 'Taxare Inversa'),
  ('2026-11-07', 'FactCI', 'C3', 'QIR', 'QIR', 'GAMA LOGISTIC SRL', 'Lei', 1, 'Taxare Inversa');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-11-03', 'FactCI', 'T', 1, 'Marfa TI', 'BUC', 10, 100, 21),
  ('2026-11-03', 'FactCI', 'U', 1, 'Marfa TI', 'BUC', 10, 100, 21);
)");
    const QString line = "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, "
                         "data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial) values ('2026-11-07', "
                         "'FactCI', '%1', %2, 'Marfa TI', 'BUC', -1, 100, 21, '2026-11-03', 'FactCI', '%3', 1)";
    const QString intern = "update doc set tip_doc_fel = 'Intern' where tip_doc = 'FactCI' and nr_doc = '%1'";
    const QString refusal = "Pozitia %1 (Marfa TI) a facturii FactCI nr %2 din 07.11.2026 storneaza factura FactCI nr "
                            "T din 03.11.2026, cu taxare inversa: se storneaza numai printr-o factura de tipul "
                            "Taxare Inversa!";
    const QString refusalU = "Pozitia 1 (Marfa TI) a facturii FactCI nr C3 din 07.11.2026 storneaza factura FactCI nr "
                             "U din 03.11.2026, fara taxare inversa: nu se storneaza printr-o factura de tipul "
                             "Taxare Inversa!";
    struct Case {
        const char* name;
        QString first, second, doc;
        QString refusal;
    };
    const std::vector<Case> cases{
        {"the header changed first, the credit waits", intern.arg("C1"), line.arg("C1", "1", "T"), "C1",
         refusal.arg("1", "C1")},
        {"the credit first, the header's change waits", line.arg("C2", "1", "T"), intern.arg("C2"), "C2",
         refusal.arg("1", "C2")},
        // the credited invoice made Intern first: the credit's check waits for it, then reads its new kind
        {"the credited invoice changed first, the credit waits", intern.arg("U"), line.arg("C3", "1", "U"), "C3",
         refusalU},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = newConnection();
        auto second = newConnection();
        const int secondPid = backendPid(*second);
        first->execCommand("begin");
        first->execScript(c.first);
        // (the credit's check run now, as at its commit: it holds what it locked)
        first->execCommand("set constraints all immediate");
        SessionThread other([&] {
            second->execCommand("begin");
            second->execScript(c.second);
            second->execCommand("commit");
        });
        const bool waited = waitsForLock(db(), secondPid, other.finished());
        first->execCommand("commit");
        const std::optional<QString> err = other.join();
        if (err) second->execCommand("rollback");
        EXPECT_TRUE(waited) << "the second session did not wait for the first";
        EXPECT_EQ(err, std::optional<QString>(c.refusal));
        EXPECT_TRUE(other.state().startsWith("QR")) << other.state().toStdString();
        // no credit of another treatment than its invoice stands
        EXPECT_EQ(db().scalar("select count(*) from doc_poz d join doc h using (data_doc, tip_doc, nr_doc) "
                              "join doc b on (b.data_doc, b.tip_doc, b.nr_doc) "
                              "= (d.data_doc_initial, d.tip_doc_initial, d.nr_doc_initial) "
                              "where d.nr_doc = :n and h.tip_doc_fel is distinct from b.tip_doc_fel",
                              {{"n", Value(c.doc)}})
                      .asInt64(),
                  0);
    }
}

// The money ledger's own count shows a credit of another treatment planted
// past the database's check (its trigger off inside a transaction rolled
// back): a typed credit of a reverse-charge line on an "Intern" invoice, the
// return's red invoice made "Intern"; their twins of the same treatment
// show nothing.
TEST_F(StornoTaxareInversaTest, TheMoneyLedgerShowsACreditOfAnotherTreatmentPlantedPastTheCheck) {
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel) values
  ('2026-11-03', 'FactCI', 'T', 'QIR', 'QIR', 'GAMA LOGISTIC SRL', 'Lei', 1, 'Taxare Inversa'),
  ('2026-11-07', 'FactCI', 'C1', 'QIR', 'QIR', 'GAMA LOGISTIC SRL', 'Lei', 1, 'Intern');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-11-03', 'FactCI', 'T', 1, 'Marfa TI', 'BUC', 10, 100, 21);
)");
    note("1");
    invoice("1", kTi);
    returnOf("1", 3);
    header("2026-11-07", "I1", "Intern");
    ASSERT_EQ(run("select o_gen_factci_din_avz_c('2026-11-07', 'FactCI', 'I1', '2026-11-06', 'AVZ_C', 'R1')"),
              QString());
    const QString typed = "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, "
                          "data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial) values ('2026-11-07', "
                          "'FactCI', 'C1', 1, 'Marfa TI', 'BUC', -1, 100, 21, '2026-11-03', 'FactCI', 'T', 1)";
    struct Case {
        const char* name;
        QString planted;
        QStringList shown;
    };
    const std::vector<Case> cases{
        {"a typed credit of the reverse-charge line on an Intern invoice", typed,
         {"credit C1/1 (Intern) al T/1 (Taxare Inversa)"}},
        {"... on a reverse-charge invoice",
         typed + ";\nupdate doc set tip_doc_fel = 'Taxare Inversa' where tip_doc = 'FactCI' and nr_doc = 'C1'", {}},
        {"the return's red invoice made Intern",
         "update doc set tip_doc_fel = 'Intern' where tip_doc = 'FactCI' and nr_doc = 'I1'",
         {"credit I1/1 (Intern) al F1/1 (Taxare Inversa)"}},
        {"... as it was generated", "select 1", {}},
    };
    EXPECT_EQ(creditTreatmentViolations(db()), QStringList());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execScript("begin;\n"
                        "alter table doc_poz disable trigger doc_poz_credit_tratare;\n"
                        "alter table doc disable trigger doc_credit_tratare;\n" +
                        c.planted + ";");
        EXPECT_EQ(creditTreatmentViolations(db()), c.shown);
        db().execScript("rollback;");
    }
    EXPECT_EQ(creditTreatmentViolations(db()), QStringList());
}

class StornoTaxareInversaEditorTest : public WindowTest<StornoTaxareInversaTest> {};

// In the invoice editor: a new invoice (its kind "Intern" by default),
// saved, then "din Aviz (se genereaza numai dintr-un aviz)" with the return
// of 3 of the reverse-charge invoice's 10 pieces: the header shows the kind
// "Taxare Inversa", -363.00 of which -63.00 VAT, -300.00 to give back; its
// e-invoice is a credit note of category AE.
TEST_F(StornoTaxareInversaEditorTest, TheRedInvoiceOfANewHeaderTakesReverseChargeFromTheReturnNote) {
    note("1");
    invoice("1", kTi);
    returnOf("1", 3);
    auto& w = form<TfrmClientFacturiInterne_pg>();
    w.show({QDate(2026, 11, 7), "FactCI", "NU-EXISTA"}, OpenMode::Modeless);
    Dataset& h = w.header();
    ASSERT_EQ(h.state(), DsState::Insert);
    ASSERT_EQ(h.asString("tip_doc_fel"), "Intern");
    h.setValue("nr_doc", "IW1");
    h.setValue("data_doc", QDate(2026, 11, 7));
    h.setValue("partener", QString(kClient));
    h.setValue("moneda", "Lei");
    h.setValue("curs", Decimal(1));
    w.saveHeader();
    ASSERT_EQ(h.state(), DsState::Browse) << dialogs.errors.join("|").toStdString();
    ASSERT_EQ(fel("2026-11-07", "IW1"), "Intern");
    lists[win::TfrmAnalizaAVZ_C.className()] = [&](Form& f) {
        auto& a = static_cast<TfrmDoc_sursa&>(f);
        for (int r = 0; r < a.rowCount(); ++r)
            if (a.keyAt(r).nrDoc == "R1") a.setSelected(r, true);
        return int(QDialog::Accepted);
    };
    w.generareFactura("din Aviz (se genereaza numai dintr-un aviz)");
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
    EXPECT_EQ(w.lines().recordCount(), 1);
    EXPECT_EQ(h.asString("tip_doc_fel"), kTi);
    EXPECT_EQ(h.asString("val_mon"), "-363.0000");
    EXPECT_EQ(h.asString("val_mon_tva"), "-63.0000");
    EXPECT_EQ(h.asString("tip_doc_baza"), "FactCI");
    EXPECT_EQ(h.asString("nr_doc_baza"), "F1");
    EXPECT_EQ(owed("2026-11-07", "IW1"), "-300.00");
    EXPECT_EQ(rest("2026-11-07", "IW1"), "-300.00");
    const QByteArray xml = ef::xml(ef::citeste(db(), QDate(2026, 11, 7), "FactCI", "IW1"));
    EXPECT_EQ(chk::Doc(xml).value("/cn:CreditNote/cac:TaxTotal/cac:TaxSubtotal/cac:TaxCategory/cbc:ID"), "AE");
    EXPECT_EQ(chk::Doc(xml).value("/cn:CreditNote/cac:LegalMonetaryTotal/cbc:PayableAmount"), "300.00");
    EXPECT_EQ(chk::brokenRules(xml), QStringList());
}

} // namespace
