// The accounting note of a delivery note the company posts and of the
// invoices made from it (view_contab_client): the note debits 418 "Clienti -
// facturi de intocmit" against revenue and 4428 "TVA neexigibila"; each
// invoice credits 418 with what the note posted of the goods it bills and
// moves that VAT from 4428 to 4427; what it bills beyond (a higher price,
// another rate) goes to revenue. Checked on a ledger of the accounts summed
// here from the view's rows (the notes counted only when posted): over a
// note and its invoices 707 is credited with what the invoices billed,
// once, 418 and 4428 end at 0.00 and 4427 holds the invoices' VAT. A
// document in a currency without its rate still gives every row. Every test
// ends with the stock and money ledgers.
#include "documents/DocFixture.h"
#include "support/MoneyLedger.h"
#include <QMap>
#include <functional>
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::test;

namespace {

struct Line {
    const char *cant, *pret;
};

class ContareAvizFacturaTest : public DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        // the company posts its notes; 1,000 pieces of "Marfa A" (revenue 707) in the lot RA of SA
        db().execScript(R"(
update eu set da_nu_contare_avz_c = true;
insert into partener (partener) values ('Client Aviz') on conflict do nothing;
insert into magazie (magazie, den_magazie) values ('SA', 'Avize') on conflict do nothing;
insert into articol (articol, um, proc_tva, da_nu_stocabil, conts_venit, conta_venit)
values ('Marfa A', 'BUC', 21, true, '707', '707') on conflict do nothing;
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, moneda, curs) values
  ('2026-11-01', 'NIR', 'RA', 'QIR', 'QIR', 'SA', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-11-01', 'NIR', 'RA', 1, 'Marfa A', 'BUC', 1000, 30, 21);
select o_stoc_scad('2026-11-01', 'NIR', 'RA');
)");
    }

    // A note's header of 2026-11-02 (a return's: 2026-11-04) with the accounts a partner pick gives it
    // (the rule of notes), posted or not.
    void noteHeader(const QString& nr, const char* data, bool posted, const char* moneda = "Lei",
                    const char* curs = "1") {
        db().execCommand(
            "insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, moneda, curs, "
            "tip_doc_fel, da_nu_contare, conts_doc, conta_doc, conts_doc_tva, conta_doc_tva) "
            "select :d::date, 'AVZ_C', :n, 'QIR', 'QIR', 'Client Aviz', 'SA', :m, :c::numeric, 'Urmeaza factura', :p, "
            "i.conts_doc, i.conta_doc, i.conts_doc_tva, i.conta_doc_tva "
            "from o_partener_antet_implicit('Client Aviz', 'AVZ_C', :d::date, :m, true) i",
            {{"d", Value(QString::fromLatin1(data))},
             {"n", Value(nr)},
             {"m", Value(QString::fromLatin1(moneda))},
             {"c", Value(QString::fromLatin1(curs))},
             {"p", Value(posted)}});
    }
    // The note <nr> of 2026-11-02 with its lines of "Marfa A" at 21 %, discharged.
    void note(const QString& nr, const std::vector<Line>& lines, bool posted = true, const char* moneda = "Lei",
              const char* curs = "1") {
        noteHeader(nr, "2026-11-02", posted, moneda, curs);
        int scv = 0;
        for (const Line& l : lines)
            db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) "
                             "values ('2026-11-02', 'AVZ_C', :n, :s, 'Marfa A', 'BUC', :q::numeric, :p::numeric, 21)",
                             {{"n", Value(nr)},
                              {"s", Value(++scv)},
                              {"q", Value(QString::fromLatin1(l.cant))},
                              {"p", Value(QString::fromLatin1(l.pret))}});
        db().exec("select o_stoc_scad_aviz('2026-11-02', 'AVZ_C', :n, 'QIR')", {{"n", Value(nr)}});
    }
    void invoiceHeader(const QString& nr, const char* data, const char* moneda = "Lei", const char* curs = "1") {
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, "
                         "tip_doc_fel) values (:d::date, 'FactCI', :n, 'QIR', 'QIR', 'Client Aviz', :m, :c::numeric, "
                         "'Intern')",
                         {{"d", Value(QString::fromLatin1(data))},
                          {"n", Value(nr)},
                          {"m", Value(QString::fromLatin1(moneda))},
                          {"c", Value(QString::fromLatin1(curs))}});
    }
    // The invoice <nr> of 2026-11-03 generated from what the note <aviz> has left to invoice, its line
    // lowered to the quantity q when given.
    void invoiceFromNote(const QString& nr, const QString& aviz, const char* q = nullptr, const char* moneda = "Lei",
                         const char* curs = "1") {
        invoiceHeader(nr, "2026-11-03", moneda, curs);
        db().exec("select o_gen_factci_din_avz_c('2026-11-03', 'FactCI', :f, '2026-11-02', 'AVZ_C', :a)",
                  {{"f", Value(nr)}, {"a", Value(aviz)}});
        if (q)
            db().execCommand("update doc_poz set cant = :q::numeric where tip_doc = 'FactCI' and nr_doc = :f",
                             {{"q", Value(QString::fromLatin1(q))}, {"f", Value(nr)}});
    }
    // "Generare Aviz de Retur pe Loturi": q pieces of the note <aviz> back into its lot by the posted
    // return <nr> (its header saved first), then its red invoice <red> generated from it.
    void returnAndRedInvoice(const QString& aviz, const QString& nr, const QString& red, int q) {
        noteHeader(nr, "2026-11-04", true);
        invoiceHeader(red, "2026-11-04");
        db().exec("select o_aviz_retur_candidati('AVZ_C', 'Client Aviz')");
        db().execCommand("update temp_selectie_avize_retur set selectat = (nr_doc = :a) where session_key = "
                         "qir_session_key()",
                         {{"a", Value(aviz)}});
        db().exec("select o_aviz_retur_loturi()");
        db().execCommand("update temp_genavzretur set cant_retur = :q where session_key = qir_session_key()",
                         {{"q", Value(q)}});
        db().exec("select o_aviz_retur_pe_loturi('2026-11-04', 'AVZ_C', :r)", {{"r", Value(nr)}});
        db().exec("select o_gen_factci_din_avz_c('2026-11-04', 'FactCI', :f, '2026-11-04', 'AVZ_C', :r)",
                  {{"f", Value(red)}, {"r", Value(nr)}});
    }

    // The ledger of the documents named: per synthetic account, its debits less its credits in lei over
    // the view's rows; a note counts only when posted (the company posts its notes and the note is marked).
    QMap<QString, Decimal> ledger(const QStringList& docs) {
        const Result r = db().exec(R"(
with v as (
  select v.* from view_contab_client v
    join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = (v.data_doc, v.tip_doc, v.nr_doc)
   where d.nr_doc = any (string_to_array(:n, ','))
     and (d.tip_doc <> 'AVZ_C' or (d.da_nu_contare and exists (select from eu where eu.da_nu_contare_avz_c)))
)
select x.conts, sum(x.v)::text
  from (select conts_doc as conts, val_poz_lei as v from v
        union all
        select conts_coresp, -val_poz_lei from v) x
 group by x.conts)",
                                   {{"n", Value(docs.join(','))}});
        QMap<QString, Decimal> out;
        for (int i = 0; i < r.rowCount(); ++i) out[r.value(i, 0).asString()] = Decimal::parse(r.value(i, 1).asString());
        return out;
    }
    // What the invoices named billed in lei, from their headers: value without VAT, VAT.
    std::pair<Decimal, Decimal> billed(const QStringList& invoices) {
        const Result r = db().exec(
            "select coalesce(sum(round((val_mon - val_mon_tva) * x.c, 2)), 0)::text, "
            "coalesce(sum(round(val_mon_tva * x.c, 2)), 0)::text from doc d "
            "cross join lateral (select case when coalesce(nullif(d.moneda, ''), 'Lei') = 'Lei' then 1 "
            "else d.curs end as c) x where d.tip_doc = 'FactCI' and d.nr_doc = any (string_to_array(:n, ','))",
            {{"n", Value(invoices.join(','))}});
        return {Decimal::parse(r.value(0, 0).asString()), Decimal::parse(r.value(0, 1).asString())};
    }
    // A document's rows: "debit/credit explanation value", sorted.
    QStringList rows(const QString& tip, const QString& nr) {
        const Result r = db().exec("select conta_doc || '/' || coalesce(conta_coresp, '-') || ' ' || explicatie || ' ' "
                                   "|| val_poz_lei::numeric(18,2) from view_contab_client where tip_doc = :t "
                                   "and nr_doc = :n order by 1",
                                   {{"t", Value(tip)}, {"n", Value(nr)}});
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asString();
        return out;
    }
    // An account's balance, 2 decimals ("0.00" when it has no row).
    static QString balance(const QMap<QString, Decimal>& l, const char* conts) {
        return l.value(QString::fromLatin1(conts), Decimal(0)).rounded(2).toString();
    }
    static QString money(const Decimal& d) { return d.rounded(2).toString(); }
};

// A table of roads from a posted note to its invoices; each row's ledger:
// 418 and 4428 at 0.00, 707 credited with what the invoices billed (worked
// out by hand, and equal to their headers), 4427 with their VAT, the client
// debited with their value. Twins: a note not posted, and the company that
// does not post its notes (last): their invoice posts as any invoice.
TEST_F(ContareAvizFacturaTest, ANotesRevenueIsCountedOnceAcrossItsInvoices) {
    const QString dr = QStringLiteral("2026-11-05");
    struct Case {
        const char* what;
        std::function<void()> make;
        QStringList docs, invoices;
        const char* revenue; // 707 credited, by hand
        QStringList rows = {}; // the rows of the first invoice, when given
    };
    const std::vector<Case> cases = {
        {"invoiced whole",
         [&] {
             note("A1", {{"10", "50"}});
             invoiceFromNote("FA1", "A1");
         },
         {"A1", "FA1"},
         {"FA1"},
         "500.00",
         {"4111/418 Aviz A1 Marfa A 500.00", "4111/418 TVA aviz A1 Marfa A 105.00",
          "4428/4427 TVA exigibila aviz A1 Marfa A 105.00"}},
        // the note posts 333.35 (70.00 VAT); 3 then 7: 100.00 (half to even of 100.005) and 233.35 of 418,
        // the second invoice bills 233.34, so 0.01 less revenue
        {"in two invoices, 3 then 7",
         [&] {
             note("B1", {{"10", "33.335"}});
             invoiceFromNote("FB1", "B1", "3");
             invoiceFromNote("FB2", "B1");
         },
         {"B1", "FB1", "FB2"},
         {"FB1", "FB2"},
         "333.34"},
        // one line billing the lines of two notes (doc_poz_surse)
        {"two notes cumulated into one line",
         [&] {
             note("C1", {{"4", "50"}});
             note("C2", {{"6", "50"}, {"2", "10"}});
             invoiceHeader("FC1", "2026-11-03");
             db().exec("select o_gen_factura_din_surse('2026-11-03', 'FactCI', 'FC1', 'cumulat', "
                       "'[{\"data_doc\": \"2026-11-02\", \"tip_doc\": \"AVZ_C\", \"nr_doc\": \"C1\"}, "
                       "{\"data_doc\": \"2026-11-02\", \"tip_doc\": \"AVZ_C\", \"nr_doc\": \"C2\"}]'::jsonb)");
         },
         {"C1", "C2", "FC1"},
         {"FC1"},
         "520.00"},
        {"a return of 4 and its red invoice",
         [&] {
             note("D1", {{"10", "50"}});
             invoiceFromNote("FD1", "D1");
             returnAndRedInvoice("D1", "RD1", "FD2", 4);
         },
         {"D1", "FD1", "RD1", "FD2"},
         {"FD1", "FD2"},
         "300.00"},
        // the red copy names the invoice's lines: it reverses the invoice's sale, the note's 418 stays cleared
        {"the invoice's red copy",
         [&] {
             note("E1", {{"10", "50"}});
             invoiceFromNote("FE1", "E1");
             db().exec("select o_fact_copiere_doc_rosu_negru(:d::date, 'FactCI', 'FE2', '2026-11-03', 'FactCI', "
                       "'FE1', 'QIR', null, true)",
                       {{"d", Value(dr)}});
         },
         {"E1", "FE1", "FE2"},
         {"FE1", "FE2"},
         "0.00"},
        {"a price raised on the invoice",
         [&] {
             note("G1", {{"10", "50"}});
             invoiceFromNote("FG1", "G1");
             db().execCommand("update doc_poz set pret = 55 where tip_doc = 'FactCI' and nr_doc = 'FG1'");
         },
         {"G1", "FG1"},
         {"FG1"},
         "550.00"},
        // 100 EUR posted at 5 (500.00, 105.00 VAT), invoiced at 5.1 (510.00, 107.10): the difference to revenue
        {"an EUR note invoiced at another rate",
         [&] {
             note("H1", {{"10", "10"}}, true, "EUR", "5");
             invoiceFromNote("FH1", "H1", nullptr, "EUR", "5.1");
         },
         {"H1", "FH1"},
         {"FH1"},
         "510.00",
         {"4111.EUR/418.EUR Aviz H1 Marfa A 500.00", "4111.EUR/418.EUR TVA aviz H1 Marfa A 105.00",
          "4111.EUR/4427 TVA Marfa A 2.10", "4111.EUR/707 Venit Marfa A 10.00",
          "4428/4427 TVA exigibila aviz H1 Marfa A 105.00"}},
        {"twin: a note not posted",
         [&] {
             note("K1", {{"10", "50"}}, false);
             invoiceFromNote("FK1", "K1");
         },
         {"K1", "FK1"},
         {"FK1"},
         "500.00",
         {"4111/4427 TVA Marfa A 105.00", "4111/707 Venit Marfa A 500.00"}},
        {"twin: the company does not post its notes",
         [&] {
             db().execCommand("update eu set da_nu_contare_avz_c = false");
             note("L1", {{"10", "50"}});
             invoiceFromNote("FL1", "L1");
         },
         {"L1", "FL1"},
         {"FL1"},
         "500.00",
         {"4111/4427 TVA Marfa A 105.00", "4111/707 Venit Marfa A 500.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const QMap<QString, Decimal> l = ledger(c.docs);
        const auto [value, vat] = billed(c.invoices);
        EXPECT_EQ(money(value), QString::fromLatin1(c.revenue));
        EXPECT_EQ(balance(l, "418"), "0.00");
        EXPECT_EQ(balance(l, "4428"), "0.00");
        EXPECT_EQ(balance(l, "707"), money(-value));
        EXPECT_EQ(balance(l, "4427"), money(-vat));
        EXPECT_EQ(balance(l, "4111"), money(value + vat));
        if (!c.rows.isEmpty()) EXPECT_EQ(rows("FactCI", c.invoices.first()), c.rows);
    }
    // the note's own rows: its goods on 418 against revenue and 4428
    EXPECT_EQ(rows("AVZ_C", "A1").filter(" Marfa A "),
              QStringList({"418/4428 TVA Marfa A 105.00", "418/707 Venit Marfa A 500.00"}));
    EXPECT_EQ(moneyViolations(db()), QStringList());
    EXPECT_EQ(ledgerViolations(db()), QStringList());
}

// A document in a currency whose rate is missing still gives every row: at
// the currency's rate of its date, else its newest rate before it (the
// demo's EUR: 5.0937 of 11.12.2026), else at 1 with every explanation
// naming the missing rate. Its header is one stored before a rate was
// required (written past the database's checks).
TEST_F(ContareAvizFacturaTest, ADocumentWithoutItsRateStillGivesItsRows) {
    const struct {
        const char *nr, *data;
        QStringList want;
    } cases[] = {
        {"X1", "2026-12-11", {"4111.EUR/4427 TVA Marfa A 320.90", "4111.EUR/707 Venit Marfa A 1528.11"}},
        {"X2", "2026-12-18", {"4111.EUR/4427 TVA Marfa A 320.90", "4111.EUR/707 Venit Marfa A 1528.11"}},
        {"X3",
         "2026-06-01",
         {"4111.EUR/4427 Lipsa curs EUR: TVA Marfa A 63.00", "4111.EUR/707 Lipsa curs EUR: Venit Marfa A 300.00"}},
    };
    Connection admin("admin");
    admin.configure(database().adminSettings());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nr);
        invoiceHeader(c.nr, c.data, "EUR", "5");
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) "
                         "values (:d::date, 'FactCI', :n, 1, 'Marfa A', 'BUC', 3, 100, 21)",
                         {{"d", Value(QString::fromLatin1(c.data))}, {"n", Value(QString::fromLatin1(c.nr))}});
        admin.execScript(QStringLiteral("set session_replication_role = replica; "
                                        "update doc set curs = null where tip_doc = 'FactCI' and nr_doc = '%1'; "
                                        "reset session_replication_role")
                             .arg(QString::fromLatin1(c.nr)));
        EXPECT_EQ(rows("FactCI", c.nr), c.want);
    }
    // a posted note of 2.11.2026 (no EUR rate up to it) without its rate, invoiced at 5: its shares at 1,
    // named so; the rest to revenue
    note("N1", {{"3", "100"}}, true, "EUR", "5");
    admin.execScript("set session_replication_role = replica; "
                     "update doc set curs = null where tip_doc = 'AVZ_C' and nr_doc = 'N1'; "
                     "reset session_replication_role");
    invoiceFromNote("FN1", "N1", nullptr, "EUR", "5");
    EXPECT_EQ(rows("AVZ_C", "N1").filter(" Marfa A "),
              QStringList({"418.EUR/4428 Lipsa curs EUR: TVA Marfa A 63.00",
                           "418.EUR/707 Lipsa curs EUR: Venit Marfa A 300.00"}));
    EXPECT_EQ(rows("FactCI", "FN1"),
              QStringList({"4111.EUR/418.EUR Lipsa curs EUR: Aviz N1 Marfa A 300.00",
                           "4111.EUR/418.EUR Lipsa curs EUR: TVA aviz N1 Marfa A 63.00",
                           "4111.EUR/4427 TVA Marfa A 252.00", "4111.EUR/707 Venit Marfa A 1200.00",
                           "4428/4427 Lipsa curs EUR: TVA exigibila aviz N1 Marfa A 63.00"}));
    EXPECT_EQ(moneyViolations(db()), QStringList());
    EXPECT_EQ(ledgerViolations(db()), QStringList());
}

} // namespace
