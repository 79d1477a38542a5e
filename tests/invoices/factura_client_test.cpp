// The client invoice: the price-policy engine and the invoice's database
// functions as tables of cases with exact amounts, the invoice's own
// arithmetic, and the editor's path (new invoice, save rules, lines by
// article and bar code, prices, discounts, VAT, delete) under its refusals.
// Every database test ends with the ledger check (DocDbTest).
#include "documents/DocFixture.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "invoices/FacturaWindows.h"
#include "invoices/FacturaGenerare.h"
#include "invoices/InvoiceRules.h"
#include "app/families/DocRules.h"
#include "app/families/CodeListWindow.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "masterdata/articles/FrmArticol.h"
#include "masterdata/partners/FrmPartener.h"
#include "app/families/CardListWindow.h"
#include "support/LineValues.h"
#include "support/OperatorSteps.h"
#include "support/PickRoad.h"
#include "support/CommissionAgentPick.h"
#include "support/WindowFixture.h"
#include "support/HandTotals.h"
#include "support/MoneyLedger.h"
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>

using namespace qir;
using namespace qir::test;

namespace {

const QDate kData(2026, 11, 2);
Decimal D(const char* s) { return Decimal::parse(QString::fromLatin1(s)); }

// ----------------------------------------------------------------- pure arithmetic

TEST(InvoiceRules, DiscountedPricesHalfToEvenAtTwoDecimals) {
    struct Case {
        const char *pret, *proc, *want;
    };
    for (const Case& c : std::vector<Case>{{"19.99", "10", "17.99"}, // 17.991
                                           {"5.00", "10", "4.50"},
                                           {"0.125", "0", "0.12"}, // half to even
                                           {"0.135", "0", "0.14"},
                                           {"100", "100", "0.00"},
                                           {"33.33", "12.5", "29.16"}}) { // 29.163750
        EXPECT_EQ(invoices::discountedPrice(D(c.pret), D(c.proc)), D(c.want)) << c.pret << " " << c.proc;
    }
}

TEST(InvoiceRules, SingleDiscountLineSignFollowsTheInvoice) {
    const QList<invoices::InvoiceLine> lines{{D("2"), D("100"), D("19")}, {D("1"), D("50"), D("19")}};
    struct Case {
        const char *valMon, *pret, *cant;
    };
    for (const Case& c : std::vector<Case>{{"297.50", "25", "-1"}, {"0", "-25", "1"}, {"-10", "-25", "1"}}) {
        const auto d = invoices::singleDiscountLine(lines, D("10"), D(c.valMon));
        EXPECT_EQ(d.pret, D(c.pret)) << c.valMon;
        EXPECT_EQ(d.cant, D(c.cant)) << c.valMon;
    }
}

TEST(InvoiceRules, SquareMetresInWholeBoxes) {
    struct Case {
        const char* cant;
        const char* coef;
        const char* want;
        long long boxes;
    };
    for (const Case& c : std::vector<Case>{{"10", "1.44", "10.08", 7},
                                           {"8.64", "1.44", "8.64", 6},
                                           {"7.201", "1.44", "7.2", 5}, // 5.0007 -> 5.00 -> 5 boxes
                                           {"7.21", "1.44", "8.64", 6}}) { // 5.0069 -> 5.01 -> 6 boxes
        const auto b = docrules::roundToBoxes(D(c.cant), D(c.coef));
        ASSERT_TRUE(b.has_value()) << c.cant;
        EXPECT_EQ(b->cant, D(c.want)) << c.cant;
        EXPECT_EQ(b->boxes, c.boxes) << c.cant;
    }
    EXPECT_FALSE(docrules::roundToBoxes(D("10"), std::nullopt).has_value());
    EXPECT_FALSE(docrules::roundToBoxes(D("10"), D("0")).has_value());
}

TEST(InvoiceRules, DueDaysAndTotalsCheck) {
    EXPECT_EQ(invoices::dueDate(QDate(2024, 1, 31), 30), QDate(2024, 3, 1));
    EXPECT_EQ(invoices::dueDays(QDate(2024, 3, 1), QDate(2024, 1, 31)), 30);
    // lines 3 x 3.335 (10.005 -> 10.00, the half to the even cent) at 19 % (1.90095 -> 1.90) and 1 x 2 at 9 %
    const QList<invoices::InvoiceLine> lines{{D("3"), D("3.335"), D("19")}, {D("1"), D("2"), D("9")}};
    const auto t = invoices::calcValFact({D("14.0906"), D("12.005"), D("2.0856")}, lines, QDate(2026, 1, 5));
    EXPECT_EQ(t.marfaSum, D("12.00"));
    EXPECT_EQ(t.tvaSum, D("2.08"));
    EXPECT_EQ(t.docSum, D("14.08"));
    EXPECT_EQ(t.difDoc, D("0.0106"));
    EXPECT_EQ(t.difMarfa, D("0.005"));
    EXPECT_EQ(t.difTva, D("0.0056"));
    // a header kept by the same rule agrees with its lines
    const auto same = invoices::calcValFact({D("14.08"), D("12.00"), D("2.08")}, lines, QDate(2026, 1, 5));
    EXPECT_EQ(same.difDoc, D("0"));
    EXPECT_EQ(same.difMarfa, D("0"));
    EXPECT_EQ(same.difTva, D("0"));
    // before the denomination, whole lei
    const auto old = invoices::calcValFact({D("0"), D("0"), D("0")}, lines, QDate(2004, 1, 5), false);
    EXPECT_EQ(old.marfaSum, D("12"));
}

// ----------------------------------------------------------------- database fixture

class InvoiceDbTest : public DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        db().execScript(R"(
insert into articol (articol, um, proc_tva, pret_vanz_lei, pret_vanz_mon, moneda, gr_articol_pret, cod_bare, cod_ean,
                     conts_venit, conta_venit)
values ('Fac A', 'BUC', 19, 100, null, null, 'GR1', '5940000000017', null, '707', '707'),
       ('Fac B', 'BUC', 9, 12.345, 3.10, 'EUR', 'GR2', null, '5940000000024', '707', '707'),
       ('Fac C', 'BUC', 19, 10, null, null, 'GR1', 'DUBLU', null, null, null),
       ('Fac D', 'BUC', 19, 20, null, null, 'GR1', null, 'DUBLU', null, null),
       ('Fac MP', 'MP', 19, 30, null, null, null, null, null, null, null),
       ('Disc 19', 'BUC', 19, 0, null, null, null, null, null, '707', '707'),
       ('Disc 9', 'BUC', 9, 0, null, null, null, null, null, '707', '707'),
       ('RABAT', 'BUC', 19, 0, null, null, null, null, null, '707', '707')
on conflict do nothing;
update articol set da_nu_discount = true where articol in ('Disc 19', 'Disc 9');
update articol set um_coresp = 'CUT', coef_um_coresp = 1.44 where articol = 'Fac MP';
insert into partener (partener, politica_pret, gr_partener, tip_dealer) values
  ('Client General', null, null, null), ('Client Negociat', 'client', null, null),
  ('Client GrDisc', 'pretdisc', 'G1', null), ('Client GrDiscPl', 'pretdiscpl', 'G1', null),
  ('Client Dealer', 'dealer_poz', null, 'D1'), ('Client Fara Preturi', 'client', null, null)
on conflict do nothing;
insert into partener_articol (partener, articol, moneda, pret_la_client, pret_la_client_lei, cod_art_la_client, cod_bare)
values ('Client Negociat', 'Fac A', 'Lei', null, 88.50, 'X1', '77'),
       ('Client Negociat', 'Fac A', 'EUR', 17.25, null, 'X1', null),
       ('Client Negociat', 'Fac B', 'Lei', null, 11.111, null, null);
insert into gr_partener_discount (gr_partener, gr_articol_pret, data_incep, proc_discount) values
  ('G1', 'GR1', '2026-01-01', 7.5), ('G1', 'GR1', '2027-01-01', 50);
insert into tip_dealer (tip_dealer, proc_dealer) values ('D1', 4);
insert into articol_tip_dealer (articol, tip_dealer, proc_dealer) values ('Fac A', 'D1', 12);
insert into discount_alte_ambalare (nr_um_ambalare, proc_discount) values (6, 3) on conflict (nr_um_ambalare) do update set proc_discount = 3;
insert into curs (data_curs, moneda, curs_bnr) values ('2026-11-02', 'EUR', 4.9750) on conflict do nothing;
)");
    }
    // An invoice of the partner in `moneda` at `curs`, else at the day's rate
    // of the rates table (a foreign currency without either: an invoice
    // stored before its rate was required).
    QString invoice(const QString& nr, const QString& partener, const QString& moneda = "Lei",
                    const QString& curs = {}) {
        const QString insert =
            "insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel) "
            "select :d::date, 'FactCI', :nr, qir_emitent(), nullif(:p, ''), :m::text, "
            "coalesce(nullif(:c, '')::numeric, (select k.curs_bnr from curs k where k.moneda = :m::text "
            "and k.data_curs = :d::date and :m::text <> 'Lei')), 'Intern'";
        const Params p{{"d", Value(kData)}, {"nr", Value(nr)}, {"p", Value(partener)}, {"m", Value(moneda)},
                       {"c", Value(curs)}};
        const bool fara = moneda != "Lei" && curs.isEmpty() &&
                          db().scalar("select not exists (select from curs where moneda = :m and data_curs = :d)",
                                      {{"m", Value(moneda)}, {"d", Value(kData)}})
                              .asBool();
        if (fara)
            storedBeforeTheRateRule([&] { db().execCommand(insert, p); });
        else
            db().execCommand(insert, p);
        return nr;
    }
    void line(const QString& nr, const QString& articol, const QString& cant, const QString& pret,
              const QString& tva = "19", const QString& disc = {}) {
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva, "
                         "proc_discont_emitent, pret_vanz_lei_initial) values (:d, 'FactCI', :nr, :a, 'BUC', "
                         ":cant::numeric, :pret::numeric, :tva::numeric, nullif(:disc, '')::numeric, :pret::numeric)",
                         {{"d", Value(kData)},
                          {"nr", Value(nr)},
                          {"a", Value(articol)},
                          {"cant", Value(cant)},
                          {"pret", Value(pret)},
                          {"tva", Value(tva)},
                          {"disc", Value(disc)}});
    }
    // The invoice's lines as "articol cant pret" (numbers without trailing zeros), in line order.
    QStringList lines(const QString& nr) {
        QStringList out;
        const Result r =
            db().exec("select articol || ' ' || trim_scale(cant)::text || ' ' || trim_scale(pret)::text "
                      "from doc_poz where data_doc = :d and tip_doc = 'FactCI' and nr_doc = :nr order by scv",
                      {{"d", Value(kData)}, {"nr", Value(nr)}});
        for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asString();
        return out;
    }
    QString call(const QString& fn, const QString& nr) {
        try {
            db().exec(QStringLiteral("select %1(:d, 'FactCI', :nr)").arg(fn), {{"d", Value(kData)}, {"nr", Value(nr)}});
            return {};
        } catch (const DbError& e) {
            return e.message();
        }
    }
    QString headFci(const QString& nr, const QString& col) { return head("2026-11-02", "FactCI", nr, col); }
};

// ----------------------------------------------------------------- the price engine

TEST_F(InvoiceDbTest, PricePoliciesAsATableOfCases) {
    struct Case {
        const char *partener, *articol, *moneda, *ambalare;
        const char *pret, *politica, *discount, *lista; // lista: the list price in lei (cant)
    };
    const std::vector<Case> cases = {
        // general list in lei, and in a currency: the article's own currency price, or lei at the rate
        {"Client General", "Fac A", "Lei", "", "100", "general", "", "100"},
        {"Client General", "Fac B", "EUR", "", "3.1", "general", "", "15.4225"},
        {"Client General", "Fac A", "EUR", "", "20.1", "general", "", "99.9975"}, // 100 / 4.975 = 20.1005
        // negotiated list: lei price, the currency's own price, the lei price converted
        {"Client Negociat", "Fac A", "Lei", "", "88.5", "client", "", "88.5"},
        {"Client Negociat", "Fac A", "EUR", "", "17.25", "client", "", "85.8188"},
        {"Client Negociat", "Fac B", "EUR", "", "2.23", "client", "",
         "11.0942"}, // 11.111 / 4.975 = 2.2334; 2.23 * 4.975 = 11.09425
        {"Client Negociat", "Fac C", "Lei", "", "10", "general", "", "10"}, // not negotiated: the list
        // partner group: the discount told (separate lines) or taken off the price
        {"Client GrDisc", "Fac A", "Lei", "", "100", "pretdisc", "7.5", "100"},
        {"Client GrDiscPl", "Fac A", "Lei", "", "92.5", "pretdiscpl", "7.5", "100"},
        {"Client GrDiscPl", "Fac B", "Lei", "", "12.345", "pretdiscpl", "", "12.345"}, // no group discount
        // dealer: the article's percentage, else the kind's
        {"Client Dealer", "Fac A", "Lei", "", "100", "dealer_poz", "12", "100"},
        {"Client Dealer", "Fac C", "Lei", "", "10", "dealer_poz", "4", "10"},
        // quantity break of the packaging unit, on top of the policy
        {"Client General", "Fac A", "Lei", "6", "97", "general", "", "100"},
        {"Client GrDiscPl", "Fac A", "Lei", "6", "89.72", "pretdiscpl", "7.5", "100"}, // 100 * .925 * .97 = 89.725
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString nr = invoice(QString("P%1").arg(++n), c.partener, c.moneda);
        const Result r = db().exec(
            "select trim_scale(pret_vanz_lei)::text, politica, trim_scale(discount)::text, trim_scale(cant)::text, "
            "scv, "
            "proc_tva::int, conts_venit from o_pos_proceseaza_pret('', :a, :p, null, :d, :nr, 'FactCI', null, "
            "nullif(:amb, '')::int)",
            {{"a", Value(c.articol)},
             {"p", Value(c.partener)},
             {"d", Value(kData)},
             {"nr", Value(nr)},
             {"amb", Value(c.ambalare)}});
        ASSERT_EQ(r.rowCount(), 1) << c.partener << " " << c.articol;
        EXPECT_EQ(r.value(0, 0).asString(), c.pret) << c.partener << " " << c.articol << " " << c.moneda;
        EXPECT_EQ(r.value(0, 1).asString(), c.politica) << c.partener << " " << c.articol;
        EXPECT_EQ(r.value(0, 2).asString(), c.discount) << c.partener << " " << c.articol;
        EXPECT_EQ(r.value(0, 3).asString(), c.lista) << c.partener << " " << c.articol << " " << c.moneda;
        EXPECT_EQ(r.value(0, 4).asInt(), 1);
    }
    // the price check reads the same engine
    EXPECT_EQ(db().scalar("select trim_scale(ppret_vanz_fara_tva_lei)::text from o_afla_pret_articol('Fac A', "
                          "'Client GrDiscPl', '2026-11-02')")
                  .asString(),
              "92.5");
    // the next line number follows the largest one
    line("P1", "Fac A", "1", "100");
    line("P1", "Fac A", "1", "100");
    db().execCommand("delete from doc_poz where nr_doc = 'P1' and scv = 1");
    EXPECT_EQ(db().scalar("select scv from o_pos_proceseaza_pret('', 'Fac A', 'Client General', null, '2026-11-02', "
                          "'P1', 'FactCI', null, null)")
                  .asInt(),
              3);
}

// The set pricing of many lines in one call gives each line exactly what
// the one-line engine gives it (every column, numbers with their scale), for
// every policy, currency and packaging unit; a line whose article does not
// exist gives no row, and the lines keep their places.
TEST_F(InvoiceDbTest, SetPricingEqualsTheOneLineEngine) {
    // a currency without a rate is refused by the set path as by a line (before the rate is entered below)
    invoice("S99", "Client General", "USD");
    try {
        db().exec("select * from o_pos_proceseaza_pret_linii(array['Fac A', 'Fac B'], 'Client General', null, "
                  "'2026-11-02', 'S99', 'FactCI', null, null)");
        ADD_FAILURE() << "priced without a rate";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Completati cursul valutar al monedei la data documentului!");
    }
    db().execScript(R"(
insert into partener (partener, politica_pret, gr_partener, tip_dealer)
values ('Client NegDealer', 'client', null, 'D1');
insert into partener_articol (partener, articol, moneda, pret_la_client, pret_la_client_lei)
values ('Client NegDealer', 'Fac B', 'EUR', 2.5, null), ('Client NegDealer', 'Fac C', 'USD', 7, 30);
update articol set rotunjire_mon = 3, rotunjire_lei = 1 where articol = 'Fac C';
insert into curs (data_curs, moneda, curs_bnr) values ('2026-11-02', 'USD', 4.3333) on conflict do nothing;
)");
    // the lines of every invoice: every policy's articles, one twice, one unknown, packaging units on some
    const QString articole = "Fac A|Fac B|Fac C|Fac D|Fac MP|Disc 19|Nu exista|Fac A|Fac C";
    const QString ambalare = "|6||6||||6|99";
    struct Case {
        const char *partener, *moneda, *curs, *data;
        bool antet;
    };
    const std::vector<Case> cases = {
        {"Client General", "Lei", "", "2026-11-02", true},
        {"Client General", "EUR", "", "2026-11-02", true},
        {"Client General", "USD", "4.1", "2026-11-02", true},
        {"Client Negociat", "Lei", "", "2026-11-02", true},
        {"Client Negociat", "EUR", "", "2026-11-02", true},
        {"Client Negociat", "EUR", "5.0123", "2026-11-02", true},
        {"Client GrDisc", "Lei", "", "2026-11-02", true},
        {"Client GrDiscPl", "EUR", "", "2026-11-02", true},
        {"Client GrDiscPl", "Lei", "", "2027-02-01", false}, // no header: lei at the given date (the later discount)
        {"Client Dealer", "Lei", "", "2026-11-02", true},
        {"Client NegDealer", "Lei", "", "2026-11-02", true},
        {"Client NegDealer", "EUR", "", "2026-11-02", true},
        {"Client NegDealer", "USD", "", "2026-11-02", true},
        {"Client Fara Preturi", "USD", "", "2026-11-02", true},
        {"Nimeni", "Lei", "", "2026-11-02", false}, // a partner that does not exist: the general list
    };
    const char* cols = "scv, articol, detaliu_articol, um, cant, pret_vanz_lei, proc_tva, conts_venit, conta_venit, "
                       "conts_chelt, conta_chelt, da_nu_avans, discount, politica, gr_art_contare";
    int n = 0;
    for (const Case& c : cases) {
        const QString nr = QString("S%1").arg(++n);
        if (c.antet) invoice(nr, c.partener, c.moneda, c.curs);
        if (n % 2 == 0 && c.antet) line(nr, "Fac A", "1", "1"); // the next line number follows the lines
        const QString what = QString("%1 %2 %3").arg(c.partener, c.moneda, c.data);
        const Value data(QDate::fromString(c.data, Qt::ISODate));
        const Result set = db().exec(
            QString("select nr, row(%1)::text from o_pos_proceseaza_pret_linii(string_to_array(:a, '|'), :p, null, "
                    ":d, :nr, 'FactCI', null, string_to_array(:amb, '|', '')::int[]) order by nr")
                .arg(cols),
            {{"a", Value(articole)},
             {"p", Value(c.partener)},
             {"d", data},
             {"nr", Value(nr)},
             {"amb", Value(ambalare)}});
        QStringList perLine, together;
        const QStringList art = articole.split('|'), amb = ambalare.split('|');
        for (int i = 0; i < art.size(); ++i) {
            const Result one = db().exec(
                QString("select row(%1)::text from o_pos_proceseaza_pret('', :a, :p, null, :d, :nr, 'FactCI', null, "
                        "nullif(:amb, '')::int)")
                    .arg(cols),
                {{"a", Value(art[i])},
                 {"p", Value(c.partener)},
                 {"d", data},
                 {"nr", Value(nr)},
                 {"amb", Value(amb[i])}});
            for (int r = 0; r < one.rowCount(); ++r)
                perLine << QString("%1 %2").arg(i + 1).arg(one.value(r, 0).asString());
        }
        for (int r = 0; r < set.rowCount(); ++r)
            together << QString("%1 %2").arg(set.value(r, 0).asInt()).arg(set.value(r, 1).asString());
        EXPECT_EQ(perLine.size(), art.size() - 1) << qPrintable(what); // the unknown article only is missing
        EXPECT_EQ(together, perLine) << qPrintable(what);
    }
}

TEST_F(InvoiceDbTest, CurrencyWithoutARateIsRefused) {
    invoice("R1", "Client General", "USD");
    try {
        db().exec("select * from o_pos_proceseaza_pret('', 'Fac A', 'Client General', null, '2026-11-02', 'R1', "
                  "'FactCI', null, null)");
        ADD_FAILURE() << "priced without a rate";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Completati cursul valutar al monedei la data documentului!");
        EXPECT_EQ(e.sqlState(), "QR001");
    }
    // the invoice's own rate is enough
    invoice("R2", "Client General", "USD", "4.5");
    EXPECT_EQ(db().scalar("select trim_scale(pret_vanz_lei)::text from o_pos_proceseaza_pret('', 'Fac A', "
                          "'Client General', null, '2026-11-02', 'R2', 'FactCI', null, null)")
                  .asString(),
              "22.22");
}

// ----------------------------------------------------------------- bar codes

TEST_F(InvoiceDbTest, BarCodeLinesAndTheirRefusals) {
    invoice("B1", "Client Negociat");
    auto scan = [&](const QString& code) -> QString {
        try {
            db().exec("select o_doc_poz_ins_din_cod_bare(:c, :d, 'FactCI', 'B1')",
                      {{"c", Value(code)}, {"d", Value(kData)}});
            return {};
        } catch (const DbError& e) {
            return e.message();
        }
    };
    EXPECT_EQ(scan("5940000000017"), "");
    EXPECT_EQ(scan(" 5940000000017 "), ""); // the same article: one more of it
    EXPECT_EQ(scan("5940000000024"), ""); // by its EAN code
    EXPECT_EQ(lines("B1"), QStringList({"Fac A 2 88.5", "Fac B 1 11.111"}));
    EXPECT_EQ(headFci("B1", "val_mon_marfa"), "188.1100"); // 177 + 11.111 (11.11)
    struct Refusal {
        const char *code, *text;
    };
    for (const Refusal& r :
         std::vector<Refusal>{{"0000", "Cod de bare necunoscut: 0000"},
                              {"DUBLU", "Codul de bare DUBLU apartine mai multor articole: Fac C, Fac D"}}) {
        EXPECT_EQ(scan(r.code), r.text);
    }
    EXPECT_EQ(lines("B1").size(), 2);
}

// ----------------------------------------------------------------- VAT extraction and reversal

TEST_F(InvoiceDbTest, VatExtractionAndReversalRoundTrip) {
    invoice("V1", "Client General");
    line("V1", "Fac A", "3", "119");
    line("V1", "Fac B", "7", "10.99", "9");
    line("V1", "Fac A", "1", "0.01");
    const QString before = headFci("V1", "val_mon");
    EXPECT_EQ(call("o_extragere_tva", "V1"), "");
    // 119 / 1.19 = 100; 10.99 / 1.09 = 10.08256.. -> 10.0826; 0.01 / 1.19 = 0.0084
    EXPECT_EQ(lines("V1"), QStringList({"Fac A 3 100", "Fac B 7 10.0826", "Fac A 1 0.0084"}));
    // a line's VAT and the invoice's VAT agree: the header sums the lines' own VAT
    {
        const Result l = db().exec("select cant, pret, proc_tva from doc_poz where nr_doc = 'V1'");
        Decimal vat;
        for (int i = 0; i < l.rowCount(); ++i)
            vat += test::handLineVat(l.value(i, 0).asDecimal(), l.value(i, 1).asDecimal(), l.value(i, 2).asDecimal());
        EXPECT_EQ(Decimal::parse(headFci("V1", "val_mon_tva")), vat);
    }
    EXPECT_EQ(headFci("V1", "val_mon_tva"), "63.3500"); // 57 + 6.35 + 0.00 (rounded per line to the cent)
    // a second extraction is refused with the date it was done
    const QString again = call("o_extragere_tva", "V1");
    EXPECT_TRUE(again.startsWith("TVA extras deja la data ")) << again.toStdString();
    EXPECT_EQ(call("o_extragere_pret", "V1").left(25), "Pret extras deja la data ");
    // the reversal gives back exactly the typed prices and totals
    EXPECT_EQ(call("o_extragere_tva_anulare", "V1"), "");
    EXPECT_EQ(lines("V1"), QStringList({"Fac A 3 119", "Fac B 7 10.99", "Fac A 1 0.01"}));
    EXPECT_EQ(headFci("V1", "val_mon"), before);
    EXPECT_EQ(headFci("V1", "data_extragere_tva"), "");
    EXPECT_EQ(call("o_extragere_tva_anulare", "V1"), "TVA nu este extras din pret!");
    // the price extraction: the typed price is the line's value with VAT
    invoice("V2", "Client General");
    line("V2", "Fac A", "4", "476");
    EXPECT_EQ(call("o_extragere_pret", "V2"), "");
    EXPECT_EQ(lines("V2"), QStringList({"Fac A 4 100"}));
}

// ----------------------------------------------------------------- discounts and rebates

TEST_F(InvoiceDbTest, DiscountAndRebateLinesAreReplacedNotAdded) {
    invoice("D1", "Client General");
    line("D1", "Fac A", "2", "100", "19", "10");
    line("D1", "Fac A", "1", "33.33", "19", "5");
    line("D1", "Fac B", "3", "12.345", "9");
    auto gen = [&](const QString& proc) -> QString {
        try {
            db().exec("select o_gen_discount_poz_separate(:d, 'FactCI', 'D1', :p::numeric, 'QIR')",
                      {{"d", Value(kData)}, {"p", Value(proc)}});
            return {};
        } catch (const DbError& e) {
            return e.message();
        }
    };
    // per VAT rate: 10 % of 233.33 = 23.333 -> 23.33; of 37.035 = 3.7035 -> 3.70
    EXPECT_EQ(gen("10"), "");
    EXPECT_EQ(gen("10"), ""); // again: the same set
    EXPECT_EQ(lines("D1").mid(3), QStringList({"Disc 9 -1 3.7", "Disc 19 -1 23.33"}));
    EXPECT_EQ(headFci("D1", "proc_discount_aplicat"), "10.000000");
    for (const char* bad : {"0", "100.01", "-5"})
        EXPECT_EQ(gen(bad), "Procentul de discount trebuie sa fie intre 0 si 100!") << bad;
    // rebate lines from the lines' percentages: 20 + 1.6665 = 21.6665 -> 21.67
    EXPECT_EQ(call("o_generare_pozitii_rabat", "D1"), "");
    EXPECT_EQ(call("o_generare_pozitii_rabat", "D1"), "");
    EXPECT_EQ(lines("D1").mid(5), QStringList({"RABAT -1 21.67"}));
    // discount lines per percentage: 10 % of 200, 5 % of 33.33 = 1.6665 -> 1.67
    EXPECT_EQ(call("o_generare_pozitii_discount", "D1"), "");
    EXPECT_EQ(lines("D1").mid(6), QStringList({"Disc 19 -1 1.67", "Disc 19 -1 20"}));
    // the lines' percentages reduce the invoice once: not also in the prices
    // while their discount lines stand, nor as lines once in the prices
    EXPECT_EQ(call("o_calc_pret_pozitii_discount", "D1"),
              "Discountul din %disc de pe pozitii este aplicat deja prin pozitii separate de discount! "
              "Folositi functia de revenire la pret (conform politicii de pret)!");
    EXPECT_EQ(lines("D1").mid(0, 2), QStringList({"Fac A 2 100", "Fac A 1 33.33"}));
    EXPECT_EQ(call("o_revenire_pret_initial", "D1"), "");
    // the prices lowered by the lines' percentages, once only
    EXPECT_EQ(call("o_calc_pret_pozitii_discount", "D1"), "");
    EXPECT_EQ(call("o_calc_pret_pozitii_discount", "D1"), "");
    EXPECT_EQ(lines("D1").mid(0, 2), QStringList({"Fac A 2 90", "Fac A 1 31.66"})); // 31.6635 -> 31.66
    EXPECT_EQ(headFci("D1", "proc_discount_aplicat"), "0.001100");
    EXPECT_EQ(call("o_generare_pozitii_discount", "D1"),
              "Discountul din %disc de pe pozitii este aplicat deja pe preturi! "
              "Folositi functia de revenire la pret (conform politicii de pret)!");
    // back to the policy prices: the generated lines gone, the marker cleared
    EXPECT_EQ(call("o_revenire_pret_initial", "D1"), "");
    EXPECT_EQ(lines("D1"), QStringList({"Fac A 2 100", "Fac A 1 33.33", "Fac B 3 12.345"}));
    EXPECT_EQ(headFci("D1", "proc_discount_aplicat"), "0.000000");
    EXPECT_EQ(headFci("D1", "val_mon_marfa"), "270.3700"); // 200 + 33.33 + 37.035 (37.04)
}

// Every generator writes its lines alike: the rate's discount article (or
// RABAT) with its revenue accounts, one unit out (a unit in for a negative
// amount), its marker and its text; the lines are replaced, never added.
TEST_F(InvoiceDbTest, GeneratedReductionLinesOfEveryGenerator) {
    // accounts of the chart that tell the articles apart
    db().execScript("update articol set conts_venit = '371', conta_venit = '371.MAG' where articol = 'RABAT';"
                    "update articol set conts_venit = '302', conta_venit = '302.01' where articol = 'Disc 9';");
    struct Case {
        const char* nr;
        const char* partener;
        const char* sql; // :d, :n
        QStringList want; // articol cant pret tva conts conta marker detail
    };
    const std::vector<Case> cases = {
        {"S1",
         "Client General",
         "select o_gen_discount_poz_separate(:d, 'FactCI', :n, 12.5, 'QIR')",
         {"Disc 9 1 6.25 9 302 302.01 gen_disc Discount 12.5%", "Disc 19 -1 25 19 707 707 gen_disc Discount 12.5%"}},
        {"S2",
         "Client General",
         "select o_generare_pozitii_rabat(:d, 'FactCI', :n)",
         {"RABAT 1 10 9 371 371.MAG gen_rabat -", "RABAT -1 20 19 371 371.MAG gen_rabat -"}},
        {"S3",
         "Client General",
         "select o_generare_pozitii_discount(:d, 'FactCI', :n)",
         {"Disc 19 -1 20 19 707 707 gen_proc Discount 10%", "Disc 9 1 10 9 302 302.01 gen_proc Discount 20%"}},
        {"S4",
         "Client GrDisc",
         "select o_pol_pret_pretdisc_ins_discount(:d, 'FactCI', :n)",
         {"Disc 19 -1 15 19 707 707 gen_grdisc Discount 7.5% GR1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nr);
        invoice(c.nr, c.partener);
        line(c.nr, "Fac A", "2", "100", "19", "10");
        line(c.nr, "Fac B", "-1", "50", "9", "20"); // a return: its reduction goes back in
        for (int run = 0; run < 2; ++run) db().exec(c.sql, {{"d", Value(kData)}, {"n", Value(c.nr)}});
        QStringList got;
        const Result r = db().exec(
            "select concat_ws(' ', articol, trim_scale(cant), trim_scale(pret), trim_scale(proc_tva), conts_venit, "
            "conta_venit, politica_pret_init, coalesce(detaliu_articol, '-')) from doc_poz "
            "where data_doc = :d and tip_doc = 'FactCI' and nr_doc = :n and politica_pret_init like 'gen\\_%' order by "
            "scv",
            {{"d", Value(kData)}, {"n", Value(c.nr)}});
        for (int i = 0; i < r.rowCount(); ++i) got << r.value(i, 0).asString();
        EXPECT_EQ(got, c.want);
    }
}

TEST_F(InvoiceDbTest, GroupDiscountLinesAndCurrencyIntoLei) {
    invoice("G1", "Client GrDisc");
    line("G1", "Fac A", "3", "100");
    line("G1", "Fac B", "1", "12.345", "9");
    EXPECT_EQ(call("o_pol_pret_pretdisc_ins_discount", "G1"), "");
    EXPECT_EQ(lines("G1").mid(2), QStringList({"Disc 19 -1 22.5"})); // 7.5 % of GR1's 300; GR2 has none
    // a currency invoice into lei at its rate
    invoice("E1", "Client General", "EUR", "4.9750");
    line("E1", "Fac B", "2", "3.10", "9");
    EXPECT_EQ(call("o_doc_valuta_in_lei", "E1"), "");
    EXPECT_EQ(lines("E1"), QStringList({"Fac B 2 15.4225"}));
    EXPECT_EQ(headFci("E1", "moneda"), "Lei");
    EXPECT_EQ(headFci("E1", "val_mon_marfa"), "30.8400"); // 30.845: the half to the even cent
    EXPECT_EQ(call("o_doc_valuta_in_lei", "E1"), "Factura este deja in lei");
}

TEST_F(InvoiceDbTest, RestToCollectFollowsReverseCharge) {
    struct Case {
        const char *fel, *valMon, *marfa, *inc, *dim, *want;
    };
    for (const Case& c : std::vector<Case>{{"Taxare Inversa", "1190", "1000", "0", "0", "1000.00"},
                                           {"Intern", "1190", "1000", "0", "0", "1190.00"},
                                           {"Intern", "1190", "1000", "200.125", "0", "989.88"},
                                           {"Intern", "1190", "1000", "200.135", "100", "889.86"}}) {
        EXPECT_EQ(
            db().scalar("select o_fact_rest_de_incasat(:f, :v::numeric, :m::numeric, :i::numeric, :d::numeric)::text",
                        {{"f", Value(c.fel)},
                         {"v", Value(c.valMon)},
                         {"m", Value(c.marfa)},
                         {"i", Value(c.inc)},
                         {"d", Value(c.dim)}})
                .asString(),
            c.want)
            << c.fel << " " << c.inc;
    }
}

// ----------------------------------------------------------------- the editor

// The price floor of a line (the article's minimum sale price in lei): a
// sale under it is refused unless the operator has the right to the price
// policy; returns and reductions are not priced by it.
TEST_F(InvoiceDbTest, PriceFloorWithoutTheRightIsRefused) {
    db().execScript("update articol set pret_minim_ofertare = 50 where articol = 'Fac A';");
    invoice("M1", "Client General");
    invoice("M2", "Client General", "EUR", "4.975");
    const QString refusal = "Pretul articolului Fac A este sub pretul minim de vanzare (50 lei)! Nu aveti dreptul sa "
                            "vindeti sub pretul minim.";
    struct Case {
        const char *nr, *cant, *pret;
        bool right;
        QString want; // the refusal, or empty
    };
    const std::vector<Case> cases{
        {"M1", "1", "49.99", false, refusal}, {"M1", "1", "50", false, {}},
        {"M2", "1", "10", false, refusal}, // 49.75 lei
        {"M2", "1", "10.06", false, {}}, // 50.0485 lei
        {"M1", "-1", "10", false, {}}, // a return
        {"M1", "1", "10", true, {}}, // the operator's right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.nr) + " " + c.cant + " x " + c.pret + (c.right ? " with the right" : ""));
        db().execCommand("update emitent set da_nu_acces_la_politica_pret = :r where emitent = qir_emitent()",
                         {{"r", c.right}});
        QString got;
        try {
            line(c.nr, "Fac A", c.cant, c.pret);
        } catch (const DbError& e) {
            got = e.message();
            EXPECT_EQ(e.sqlState(), "QR001");
        }
        EXPECT_EQ(got, c.want);
    }
    // a line written under the floor with the right keeps its other changes;
    // its price lowered again without the right is refused
    db().execCommand("update emitent set da_nu_acces_la_politica_pret = false where emitent = qir_emitent()");
    const QString where = " where nr_doc = 'M1' and tip_doc = 'FactCI' and pret = 10 and cant = 1";
    EXPECT_NO_THROW(db().execCommand("update doc_poz set detaliu_articol = 'x'" + where));
    EXPECT_THROW(db().execCommand("update doc_poz set pret = 9" + where), DbError);
    EXPECT_EQ(lines("M1"), (QStringList{"Fac A 1 50", "Fac A -1 10", "Fac A 1 10"}));
}

class InvoiceEditorTest : public WindowTest<InvoiceDbTest> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ts.profile().gDaNuSchimbarePL = true;
        db().execScript(R"(
insert into regula_contare (tip_doc, moneda, conts_doc, conta_doc, conts_doc_tva, conta_doc_tva)
values ('FactCI', 'Lei', '4111', '4111', '4427', '4427'), ('FactCI', 'EUR', '4111', '4111.EUR', '4427', '4427')
on conflict do nothing;
insert into tara (tara, den_tara, da_nu_ue) values ('DE', 'Germania', true) on conflict do nothing;
insert into partener (partener, tara, tip_transfer_marfa) values ('Client UE', 'DE', 'UE ART.143a-d') on conflict do nothing;
)");
    }
    TfrmClientFacturiInterne_pg& editor() {
        auto& w = form<TfrmClientFacturiInterne_pg>();
        if (!w.isVisible()) w.showForm();
        return w;
    }
    // Header stamps written as the stock functions write them (past the stock guard).
    void stamp(const QString& nr, const QString& set) {
        db().execScript(
            QString("begin; select set_config('qir.stoc_operare', 'da', true); "
                    "update doc set %1 where data_doc = '2026-11-02' and tip_doc = 'FactCI' and nr_doc = '%2'; "
                    "commit;")
                .arg(set, nr));
    }
    void open(const QString& nr) {
        auto& w = editor();
        w.show({kData, "FactCI", nr}, OpenMode::Modeless);
    }
};

TEST_F(InvoiceEditorTest, NewInvoiceSavedWithItsRulesThenLinesByArticleAndBarCode) {
    TfrmClientFacturiInterne_pg& w = editor();
    w.show({kData, "FactCI", "NU-EXISTA"}, OpenMode::Modeless);
    Dataset& h = w.header();
    ASSERT_EQ(h.state(), DsState::Insert);
    EXPECT_EQ(h.asString("tip_doc"), "FactCI");
    EXPECT_EQ(h.asString("tip_doc_fel"), "Intern");
    EXPECT_EQ(h.asDate("data_doc"), QDate::currentDate());
    EXPECT_EQ(h.asDate("data_scadenta"), QDate::currentDate());
    EXPECT_EQ(h.asString("emitent"), "QIR");
    EXPECT_EQ(h.asString("cine_preda"), "QIR");
    EXPECT_TRUE(h.asBool("da_nu_contare"));
    EXPECT_TRUE(h.asBool("da_nu_jurnal_tva"));
    EXPECT_FALSE(h.asBool("da_nu_emis_calculator"));
    EXPECT_TRUE(h.isNull("nr_doc"));
    EXPECT_TRUE(h.isNull("moneda"));
    // typed number, the invoice's date, the partner by its list with its defaults
    h.setValue("nr_doc", "F100");
    h.setValue("data_doc", kData);
    h.setValue("moneda", "Lei");
    db().execScript(
        "update partener set moneda_default = 'EUR', nr_zile_scadenta_default = 30 where partener = 'Client UE';"
        "insert into partener_banca (partener, banca, cont_banca, da_nu_implicit) "
        "values ('Client UE', 'BRD', 'RO49AAAA1B31007593840000', true) on conflict do nothing;");
    lists[win::TfrmPartener.className()] = [](Form& f) {
        auto& list = dynamic_cast<TCardListWindow&>(f);
        static_cast<TfrmPartener&>(list).setSearch("Client UE", "partener");
        list.cauta();
        list.pressOk();
        return f.result();
    };
    ASSERT_TRUE(w.runPicker(DocPart::Header, "partener")) << modalsShown.join(",").toStdString();
    EXPECT_EQ(h.asString("partener"), "Client UE");
    EXPECT_EQ(h.asString("moneda"), "EUR"); // the partner's currency, at its rate of the date
    EXPECT_EQ(h.asDate("data_scadenta"), QDate(2026, 12, 2));
    EXPECT_EQ(h.asString("cont_banca"), "RO49AAAA1B31007593840000");
    // the currency by its list: a rate at the date sets it
    lists[win::TfrmMoneda.className()] = [](Form& f) {
        return test::chooseRow("moneda", "EUR", dynamic_cast<TCodeListWindow&>(f).okButton()->text())(f);
    };
    ASSERT_TRUE(w.runPicker(DocPart::Header, "moneda"));
    EXPECT_EQ(h.value("curs").asDecimal(), D("4.975"));
    w.saveHeader();
    ASSERT_EQ(h.state(), DsState::Browse);
    EXPECT_EQ(w.key().nrDoc, "F100");
    EXPECT_EQ(headFci("F100", "conta_doc"), "4111.EUR"); // the posting rule of the currency
    EXPECT_EQ(headFci("F100", "col_jurnal_v"), "14"); // EU delivery
    EXPECT_EQ(headFci("F100", "data_listare"), "2026-11-02 00:00:00");
    EXPECT_EQ(w.dsCalcule().value("zile_scadenta").asInt(), 30);

    // a line by the article list, priced by the engine in the invoice's currency
    lists[win::TfrmArticol.className()] = [](Form& f) {
        auto& list = dynamic_cast<TfrmArticol&>(f);
        list.setSearch("Fac", "articol", TfrmArticol::Potrivire::Mijloc, TfrmArticol::Stare::Active);
        list.cauta();
        return test::chooseRow("articol", "Fac B")(f);
    };
    w.newLine();
    ASSERT_TRUE(w.runPicker(DocPart::Lines, "articol"));
    w.lines().setValue("cant", D("4"));
    w.saveLine();
    EXPECT_EQ(lines("F100"), QStringList({"Fac B 4 3.1"}));
    EXPECT_EQ(w.header().value("val_mon_marfa").asDecimal(), D("12.4")); // the header re-read
    // a line by bar code; an unknown code: the field cleared, the lines re-read, the refusal raised
    w.barcodeEdit()->setText("5940000000017");
    w.addBarcode(w.barcodeEdit()->text());
    EXPECT_EQ(w.barcodeEdit()->text(), "");
    EXPECT_EQ(w.lines().recordCount(), 2);
    w.barcodeEdit()->setText("nimic");
    EXPECT_THROW(w.addBarcode("nimic"), DbError);
    EXPECT_EQ(w.barcodeEdit()->text(), "");
    EXPECT_EQ(lines("F100"), QStringList({"Fac B 4 3.1", "Fac A 1 20.1"}));
    // duplicated line: next number, left for the operator to save
    w.duplicateLine();
    EXPECT_EQ(w.lines().state(), DsState::Insert);
    EXPECT_EQ(w.lines().value("scv").asInt(), 3);
    w.saveLine();
    EXPECT_EQ(lines("F100").size(), 3);
}

// The saved header takes the processing work point of its own work point,
// none for the registered office (even when the office names one).
TEST_F(InvoiceEditorTest, TheSavedHeaderTakesTheOwnWorkPointsProcessingPoint) {
    db().execScript("update eu_punct_lucru set eu_punct_lucru_procesare = 'ATELIER SERVICE' "
                    "where eu_punct_lucru = 'SEDIUL CENTRAL';");
    struct Case {
        const char *nr, *workPoint, *want;
    };
    for (const Case& c : std::vector<Case>{{"P1", "ATELIER SERVICE", "SEDIUL CENTRAL"}, {"P2", "SEDIUL CENTRAL", ""}}) {
        SCOPED_TRACE(c.workPoint);
        TfrmClientFacturiInterne_pg& w = editor();
        w.show({kData, "FactCI", "NU-EXISTA"}, OpenMode::Modeless);
        Dataset& h = w.header();
        ASSERT_EQ(h.state(), DsState::Insert);
        h.setValue("nr_doc", c.nr);
        h.setValue("data_doc", kData);
        h.setValue("moneda", "Lei");
        h.setValue("partener", "Client General");
        h.setValue("eu_punct_lucru", c.workPoint);
        w.saveHeader();
        ASSERT_EQ(h.state(), DsState::Browse);
        EXPECT_EQ(headFci(c.nr, "eu_punct_lucru"), c.workPoint);
        EXPECT_EQ(headFci(c.nr, "eu_punct_lucru_procesare"), c.want);
    }
}

TEST_F(InvoiceEditorTest, NegotiatedPolicyArticlesAndSquareMetreLines) {
    invoice("N1", "Client Fara Preturi");
    open("N1");
    TfrmClientFacturiInterne_pg& w = editor();
    w.newLine();
    EXPECT_FALSE(w.runPicker(DocPart::Lines, "articol"));
    EXPECT_EQ(
        dialogs.messages.value(0),
        "Acest client are politica de pret 'client' si nu are declarate preturi. Va rugam sa remediati situatia!");
    EXPECT_FALSE(modalsShown.contains(win::TfrmArticolPartener_articol.className()));
    w.lines().cancel();

    invoice("N2", "Client Negociat");
    open("N2");
    lists[win::TfrmArticolPartener_articol.className()] = [](Form& f) {
        // the rows: Fac A EUR, Fac A Lei, Fac B Lei (the partner's only)
        EXPECT_EQ(dynamic_cast<TfrmArticolPartener_articol&>(f).dsArticolPartener().recordCount(), 3);
        return test::chooseRow("moneda", "Lei")(f);
    };
    w.newLine();
    w.lines().setValue("detaliu_articol", "AB");
    ASSERT_TRUE(w.runPicker(DocPart::Lines, "articol"));
    EXPECT_EQ(w.lines().asString("detaliu_articol"), "ABX1 (77)");
    EXPECT_EQ(w.lines().value("pret").asDecimal(), D("88.5"));
    w.lines().setValue("cant", D("1"));
    w.saveLine();
    // square metres in whole boxes
    w.newLine();
    w.lines().setValue("articol", "Fac MP");
    w.lines().setValue("um", "MP");
    w.lines().setValue("cant", D("10"));
    w.lines().setValue("pret", D("30"));
    w.saveLine();
    EXPECT_EQ(lines("N2").value(1), "Fac MP 10.08 30");
    EXPECT_EQ(db().scalar("select detaliu_articol from doc_poz where nr_doc = 'N2' and scv = 2").asString(), "Cutii:7");
}

// An article typed into a line's Articol cell (its key, or its bar code as a
// scanner types it) fills the line as its "..." does: the same unit, VAT,
// accounts and engine price as the line picked for it, and the invoice's
// total holds the line's VAT (100.00 + 2 x 100.00 + 19 % = 338.00, not
// 300.00). A text that names no article, or a bar code of two, is refused
// and the line keeps what it had, nothing written.
TEST_F(InvoiceEditorTest, ATypedArticleFillsTheLineAsThePickedOne) {
    db().execScript("insert into conta (conts, conta, den_conta) values ('607', '607.FA', 'Cheltuieli Fac A') "
                    "on conflict do nothing;"
                    "update articol set conts_chelt = '607', conta_chelt = '607.FA' where articol = 'Fac A';");
    invoice("T1", "Client General");
    line("T1", "Fac B", "1", "100", "0");
    open("T1");
    TfrmClientFacturiInterne_pg& w = editor();
    grid::GridWidget& g = w.linesGrid();
    lists[win::TfrmArticol] = searchAndChooseArticle("Fac A");
    w.newLine();
    ASSERT_TRUE(clickCellButton(g, g.grid().focusedRow(), "articol"));
    const QStringList picked = lineValues(w.lines());
    w.lines().cancel();
    for (const QString typed : {"Fac A", "5940000000017"}) {
        SCOPED_TRACE(typed.toStdString());
        w.newLine();
        ASSERT_TRUE(test::typeInCell(g, g.grid().focusedRow(), "articol", typed));
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
        EXPECT_EQ(differences(lineValues(w.lines()), picked), QStringList());
        Dataset& l = w.lines();
        EXPECT_EQ(l.asString("articol"), "Fac A");
        EXPECT_EQ(l.asString("um"), "BUC");
        EXPECT_EQ(l.value("proc_tva").asDecimal(), D("19"));
        EXPECT_EQ(l.asString("conts_venit") + "/" + l.asString("conts") + "/" + l.asString("conta"), "707/607/607.FA");
        EXPECT_EQ(l.value("pret").asDecimal(), D("100"));
        l.cancel();
    }
    w.newLine();
    ASSERT_TRUE(test::typeInCell(g, g.grid().focusedRow(), "articol", "Fac A"));
    w.lines().setValue("cant", D("2"));
    w.saveLine();
    EXPECT_EQ(lines("T1"), QStringList({"Fac B 1 100", "Fac A 2 100"}));
    EXPECT_EQ(w.header().value("val_mon").asDecimal(), D("338"));
    EXPECT_EQ(db().scalar("select trim_scale(val_mon)::text from doc where tip_doc = 'FactCI' and nr_doc = 'T1'")
                  .asString(),
              "338");

    // refused over the saved line: the line as it was, nothing written
    ASSERT_TRUE(w.lines().locate("scv", 2));
    const QStringList shown = lineValues(w.lines());
    struct Case {
        const char *typed, *text;
    };
    for (const Case& c : std::vector<Case>{{"Fac Z", "Articolul Fac Z nu exista"},
                                           {"fac a", "Articolul fac a nu exista"},
                                           {"DUBLU", "Codul de bare DUBLU apartine mai multor articole: Fac C, Fac D"}}) {
        SCOPED_TRACE(c.typed);
        dialogs.messages.clear();
        ASSERT_TRUE(test::typeInCell(g, g.grid().focusedRow(), "articol", c.typed));
        EXPECT_EQ(dialogs.messages, QStringList{c.text});
        EXPECT_EQ(w.lines().state(), DsState::Browse);
        EXPECT_EQ(differences(lineValues(w.lines()), shown), QStringList());
        EXPECT_EQ(lines("T1"), QStringList({"Fac B 1 100", "Fac A 2 100"}));
    }
    // its twin over the same line: another article taken, priced by the engine
    dialogs.messages.clear();
    ASSERT_TRUE(test::typeInCell(g, g.grid().focusedRow(), "articol", "Fac C"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
    w.saveLine();
    EXPECT_EQ(lines("T1"), QStringList({"Fac B 1 100", "Fac C 2 10"}));
}

// A negotiated partner's invoice: the typed article is the partner's row of
// the invoice's currency, as picked from the partner's list; an article the
// partner has no price for is refused, the line kept.
TEST_F(InvoiceEditorTest, ATypedArticleOfANegotiatedPartnerIsThePartnersRow) {
    invoice("T2", "Client Negociat");
    open("T2");
    TfrmClientFacturiInterne_pg& w = editor();
    grid::GridWidget& g = w.linesGrid();
    lists[win::TfrmArticolPartener_articol] = [](Form& f) { return test::chooseRow("moneda", "Lei")(f); };
    w.newLine();
    ASSERT_TRUE(clickCellButton(g, g.grid().focusedRow(), "articol"));
    const QStringList picked = lineValues(w.lines());
    ASSERT_EQ(w.lines().asString("articol"), "Fac A");
    EXPECT_EQ(w.lines().value("pret").asDecimal(), D("88.5"));
    w.lines().cancel();
    w.newLine();
    ASSERT_TRUE(test::typeInCell(g, g.grid().focusedRow(), "articol", "Fac A"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
    EXPECT_EQ(differences(lineValues(w.lines()), picked), QStringList());
    EXPECT_EQ(w.lines().asString("detaliu_articol"), "X1 (77)");
    // an article of ours the partner has no price for
    const QStringList before = lineValues(w.lines());
    ASSERT_TRUE(test::typeInCell(g, g.grid().focusedRow(), "articol", "Fac C"));
    EXPECT_EQ(dialogs.messages, QStringList{"Articolul Fac C nu este in lista articolelor clientului"});
    EXPECT_EQ(differences(lineValues(w.lines()), before), QStringList());
    w.lines().setValue("cant", D("1"));
    w.saveLine();
    EXPECT_EQ(lines("T2"), QStringList({"Fac A 1 88.5"}));
}

// The negotiated articles are listed for the partner of the request only: a
// list used for one client right before shows nothing of it to the next, and
// a request without a partner is shown no article.
TEST_F(InvoiceEditorTest, TheNegotiatedArticleListShowsTheRequestsPartnerOnly) {
    QStringList listed;
    lists[win::TfrmArticolPartener_articol.className()] = [&listed](Form& f) {
        Dataset& d = dynamic_cast<TfrmArticolPartener_articol&>(f).dsArticolPartener();
        listed.clear();
        for (int r = 0; r < d.recordCount(); ++r)
            listed << d.valueAt(r, "partener").asString() + ":" + d.valueAt(r, "articol").asString();
        if (d.isEmpty()) return test::closeWithoutChoosing()(f);
        return test::chooseRow("articol", "Fac B")(f);
    };
    const std::optional<PickedRow> row =
        pick({win::TfrmArticolPartener_articol, {.partener = Value("Client Negociat")}});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value("articol").asString(), "Fac B");
    EXPECT_EQ(row->value("pret_la_client_lei").asDecimal(), D("11.111"));
    EXPECT_EQ(listed, QStringList({"Client Negociat:Fac A", "Client Negociat:Fac A", "Client Negociat:Fac B"}));
    // the next partner has no negotiated article: none of the first one's, nothing chosen
    EXPECT_FALSE(pick({win::TfrmArticolPartener_articol, {.partener = Value("Client General")}}));
    EXPECT_TRUE(listed.isEmpty()) << listed.join(",").toStdString();
    EXPECT_FALSE(pick({win::TfrmArticolPartener_articol}));
    EXPECT_TRUE(listed.isEmpty()) << listed.join(",").toStdString();
}

// The base document's "..." lists the invoice partner's open contracts and
// orders; the one clicked and accepted with "Ok" fills the three base fields.
TEST_F(InvoiceEditorTest, TheBaseDocumentPickerTakesAContractOfTheInvoicePartner) {
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs) values
  ('2026-10-01', 'Contr_C', 'BC1', qir_emitent(), 'Client General', 'Lei', 1),
  ('2026-10-05', 'Cmd_C', 'BK1', qir_emitent(), 'Client General', 'Lei', 1),
  ('2026-10-02', 'Contr_C', 'BC2', qir_emitent(), 'Client Negociat', 'Lei', 1);
)");
    invoice("BD1", "Client General");
    open("BD1");
    QStringList offered;
    lists[win::TfrmComanda_Contract.className()] = [&offered](Form& f) {
        auto& l = dynamic_cast<TfrmComanda_Contract&>(f);
        for (int r = 0; r < l.rowCount(); ++r) offered << l.keyAt(r).nrDoc;
        // the operator clicks the contract's row, then the list's own "Ok"
        auto* table = f.findChild<QTableWidget*>();
        if (!table) return int(QDialog::Rejected);
        for (int r = 0; r < l.rowCount(); ++r) {
            if (l.keyAt(r).nrDoc != "BC1") continue;
            QTableWidgetItem* it = table->item(r, 0);
            if (!it) return int(QDialog::Rejected);
            const QRect rect = table->visualItemRect(it);
            QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        }
        EXPECT_TRUE(test::clickButton(f, "Ok"));
        return f.result();
    };
    ASSERT_TRUE(editor().runPicker(DocPart::Header, "nr_doc_baza")) << modalsShown.join(",").toStdString();
    EXPECT_EQ(offered, QStringList({"BK1", "BC1"})); // newest first; not another partner's
    const Dataset& h = editor().header();
    EXPECT_EQ(h.asString("tip_doc_baza"), "Contr_C");
    EXPECT_EQ(h.asString("nr_doc_baza"), "BC1");
    EXPECT_EQ(h.asDate("data_doc_baza"), QDate(2026, 10, 1));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
}

// The client bank's "..." lists the invoice partner's accounts only; the
// one clicked and accepted fills the bank and the account.
TEST_F(InvoiceEditorTest, TheBankAccountPickerListsTheInvoicePartnersAccounts) {
    db().execScript(R"(
insert into banca (banca) values ('BCR'), ('ING'), ('BRD') on conflict do nothing;
insert into partener_banca (partener, banca, cont_banca) values
  ('Client General', 'BCR', 'RO49RNCB0082044415320001'), ('Client General', 'ING', 'RO66INGB0000999901234567'),
  ('Client Negociat', 'BRD', 'RO16BRDE450SV01234567890');
)");
    invoice("BK1", "Client General");
    open("BK1");
    QStringList listed;
    lists[win::TfrmPartener_Banca.className()] = [&listed](Form& f) {
        auto& l = dynamic_cast<TCodeListWindow&>(f);
        for (int i = 0; i < l.ds().recordCount(); ++i) listed << l.ds().valueAt(i, "banca").asString();
        return test::chooseRow("cont_banca", "RO66INGB0000999901234567", l.okButton()->text())(f);
    };
    ASSERT_TRUE(editor().runPicker(DocPart::Header, "cont_banca")) << modalsShown.join(",").toStdString();
    listed.sort();
    EXPECT_EQ(listed, QStringList({"BCR", "ING"})); // not another partner's
    EXPECT_EQ(editor().header().asString("banca"), "ING");
    EXPECT_EQ(editor().header().asString("cont_banca"), "RO66INGB0000999901234567");
}

TEST_F(InvoiceEditorTest, TheDelegatePickerListsTheInvoicePartnersDelegates) {
    db().execScript(R"(
insert into partener_delegat (partener, nume, ci_serie, ci_nr, ci_elib, transport_mijloc, transport_nr)
values ('Client General', 'Ion Pop', 'BV', '123456', 'SPCLEP Brasov', 'Auto', 'BV-10-ABC'),
       ('Client Negociat', 'Altul', 'B', '1', null, null, null);
)");
    invoice("DL1", "Client General");
    open("DL1");
    QStringList listed;
    lists[win::TfrmDelegat.className()] = [&listed](Form& f) {
        auto& l = dynamic_cast<TCodeListWindow&>(f);
        for (int i = 0; i < l.ds().recordCount(); ++i)
            listed << l.ds().valueAt(i, "cine").asString() + ":" + l.ds().valueAt(i, "nume").asString();
        return test::chooseRow("nume", "Ion Pop", l.okButton()->text())(f);
    };
    ASSERT_TRUE(editor().runPicker(DocPart::Header, "delegat_nume")) << modalsShown.join(",").toStdString();
    // the partner's own delegates, not another partner's
    EXPECT_TRUE(listed.contains("el:Ion Pop")) << listed.join(",").toStdString();
    EXPECT_FALSE(listed.contains("el:Altul"));
    const Dataset& h = editor().header();
    EXPECT_EQ(h.asString("delegat_nume"), "Ion Pop");
    EXPECT_EQ(h.asString("delegat_ci_serie"), "BV");
    EXPECT_EQ(h.asString("delegat_ci_nr"), "123456");
    EXPECT_EQ(h.asString("delegat_ci_eliberat"), "SPCLEP Brasov");
    EXPECT_EQ(h.asString("transport_mijloc"), "Auto");
    EXPECT_EQ(h.asString("transport_nr"), "BV-10-ABC");
}

// "Comisionar" offers the commission agents only, in the newer and the
// older editor; the person list shown for itself keeps every person.
TEST_F(InvoiceEditorTest, TheCommissionAgentPickerOffersOnlyCommissionAgents) {
    addCommissionAgentAndOperator(db());
    invoice("CA1", "Client General");
    QStringList offered;
    lists[win::TfrmEmitenti.className()] = chooseCommissionAgent(offered);
    open("CA1");
    ASSERT_TRUE(editor().runPicker(DocPart::Header, "comisionar")) << modalsShown.join(",").toStdString();
    EXPECT_EQ(offered, commissionAgents(db()));
    EXPECT_FALSE(offered.contains(kOperatorSimplu));
    EXPECT_FALSE(offered.contains("QIR"));
    EXPECT_EQ(editor().header().asString("comisionar"), kAgentComisionar);
    editor().saveHeader();
    EXPECT_EQ(db().scalar("select comisionar from doc where tip_doc = 'FactCI' and nr_doc = 'CA1'").asString(),
              kAgentComisionar);

    auto& older = form<TfrmClientFacturiInterne>();
    older.show({kData, "FactCI", "CA1"}, OpenMode::Modeless);
    offered.clear();
    ASSERT_TRUE(older.runPicker(DocPart::Header, "comisionar"));
    EXPECT_EQ(offered, commissionAgents(db()));
    older.header().cancel();

    // the issuer's picker still offers every person
    lists[win::TfrmEmitenti.className()] = [&offered](Form& f) {
        chooseCommissionAgent(offered)(f);
        return int(QDialog::Rejected);
    };
    editor().runPicker(DocPart::Header, "emitent");
    EXPECT_TRUE(offered.contains(kOperatorSimplu)) << offered.join(",").toStdString();
    EXPECT_TRUE(offered.contains("QIR"));
}

TEST_F(InvoiceEditorTest, TheWorkPointPickerListsTheInvoicePartnersWorkPointsAndCopiesTheChosenOne) {
    db().execScript(R"(
insert into partener_punct_lucru (partener, partener_punct_lucru, localit_punct_lucru) values
  ('Client General', 'Depozit Nord', 'Brasov'), ('Client General', 'Magazin Centru', 'Sibiu'),
  ('Client Negociat', 'Alt Depozit', 'Cluj');
)");
    invoice("WP1", "Client General");
    open("WP1");
    QStringList listed;
    lists[win::TfrmPartenerPunctLucru.className()] = [&listed](Form& f) {
        auto& l = dynamic_cast<TCodeListWindow&>(f);
        for (int i = 0; i < l.ds().recordCount(); ++i) listed << l.ds().valueAt(i, "partener_punct_lucru").asString();
        return test::chooseRow("partener_punct_lucru", "Magazin Centru", l.okButton()->text())(f);
    };
    ASSERT_TRUE(editor().runPicker(DocPart::Header, "partener_punct_lucru")) << modalsShown.join(",").toStdString();
    EXPECT_EQ(listed, QStringList({"Depozit Nord", "Magazin Centru"}));
    EXPECT_EQ(editor().header().asString("partener_punct_lucru"), "Magazin Centru");
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
}

TEST_F(InvoiceEditorTest, DeleteRefusalsInOrderAndTheLog) {
    struct Case {
        const char* set;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"da_nu_emis_calculator = true, data_listare = now(), data_stoc = now(), data_anulare = now()",
         "Nu se pot sterge Facturi Emise pe Calculator si Listate "},
        {"data_listare = now(), data_stoc = now(), data_anulare = now()", "Nu se pot sterge facturi Operate in Stoc"},
        {"data_anulare = now()", "Nu se pot sterge facturi Anulate"}};
    int n = 0;
    for (const Case& c : cases) {
        const QString nr = invoice(QString("S%1").arg(++n), "Client General");
        // the stamps as the other work leaves them (the stock stamp as the stock functions write it)
        stamp(nr, c.set);
        open(nr);
        dialogs.messages.clear();
        editor().deleteHeader();
        EXPECT_EQ(dialogs.messages, QStringList({c.text}));
        EXPECT_EQ(count(QString("select count(*) from doc where nr_doc = '%1'").arg(nr)), 1);
        stamp(nr, "data_stoc = null, data_listare = null");
    }
    EXPECT_EQ(count("select count(*) from actiuni_baza_date where actiune = 'Sterg Doc'"), 0);
    invoice("S9", "Client General");
    line("S9", "Fac A", "1", "10");
    open("S9");
    dialogs.answers.enqueue(true);
    editor().deleteHeader();
    EXPECT_EQ(count("select count(*) from doc where nr_doc = 'S9'"), 0);
    EXPECT_EQ(count("select count(*) from doc_poz where nr_doc = 'S9'"), 0);
    EXPECT_EQ(db().scalar("select obs from actiuni_baza_date where actiune = 'Sterg Doc' and nr_doc = 'S9'").asString(),
              "Client General, moneda=Lei, ValMon=11.9000");
}

TEST_F(InvoiceEditorTest, PriceMenuGuardsAndTheDiscountPanel) {
    invoice("M1", "Client General");
    line("M1", "Fac A", "1", "19.99");
    line("M1", "Fac A", "2", "5.00");
    open("M1");
    TfrmClientFacturiInterne_pg& w = editor();
    // a pending line, then a pending header: the guard's text, nothing runs
    w.newLine();
    EXPECT_FALSE(w.modificarePret("Modificare pret (fara pozitie separata de discount)"));
    w.lines().cancel();
    w.header().edit();
    w.header().setValue("obs_txt", "x");
    EXPECT_FALSE(w.modificarePret("Modificare pret (fara pozitie separata de discount)"));
    w.cancelHeader();
    EXPECT_EQ(dialogs.messages, QStringList({"Tastati Commit sau RollBack", "Tastati Commit sau RollBack"}));
    // the discount panel: 10 % on every price
    dialogs.messages.clear();
    ASSERT_TRUE(w.modificarePret("Modificare pret (fara pozitie separata de discount)"));
    ASSERT_FALSE(w.discountPanel()->isHidden());
    w.discountPanelOk();
    EXPECT_EQ(dialogs.messages, QStringList({"Completati procentul de discount, sau folositi \"Cancel\""}));
    w.header().edit();
    w.header().setValue("proc_discount_aplicat", D("10"));
    w.discountPanelOk();
    EXPECT_TRUE(w.discountPanel()->isHidden());
    EXPECT_EQ(lines("M1"), QStringList({"Fac A 1 17.99", "Fac A 2 4.5"}));
    EXPECT_EQ(w.header().value("val_mon_marfa").asDecimal(), D("26.99"));
    // applied once: the panel refuses with the percentage, or the mark of the lines' percentages
    dialogs.messages.clear();
    w.modificarePret("Modificare pret (fara pozitie separata de discount)");
    db().execCommand("update doc set proc_discount_aplicat = 0.0011 where nr_doc = 'M1'");
    w.RefreshDoc();
    w.modificarePret("Modificare pret (fara pozitie separata de discount)");
    EXPECT_EQ(
        dialogs.messages,
        QStringList({"Exista discount aplicat de 10 % ! Folositi functia de anulare aplicare discount!",
                     "Exista discount aplicat din pozitii %disc ! Folositi functia de anulare aplicare discount!"}));
    // VAT extraction button: done once, then only the date
    dialogs.messages.clear();
    w.extragTva();
    EXPECT_EQ(lines("M1"), QStringList({"Fac A 1 15.1176", "Fac A 2 3.7815"}));
    w.extragTva();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messageAt(0), "TVA extras deja la data " + QDate::currentDate().toString("dd.MM.yyyy"));
    // the menu entry has no such guard: the database refuses the second extraction
    dialogs.messages.clear();
    w.modificarePret("Extragere TVA din pret");
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messageAt(0).startsWith("TVA extras deja la data "));
    w.modificarePret("Adaugare TVA in pret");
    EXPECT_EQ(lines("M1"), QStringList({"Fac A 1 17.99", "Fac A 2 4.5"}));
    w.CalcValFact();
    // the check and the database round each line alike (VAT 3.4181 -> 3.42): no difference
    EXPECT_EQ(w.dsCalcule().value("dif_tva_calc").asDecimal(), D("0"));
    EXPECT_EQ(w.dsCalcule().value("dif_marfa_calc").asDecimal(), D("0"));
    // a partner with a policy is asked first; No stops
    invoice("M2", "Client Dealer");
    line("M2", "Fac A", "1", "10");
    open("M2");
    dialogs.answers.enqueue(false);
    EXPECT_FALSE(w.modificarePret("Revenire la pret (conform politicii de pret)"));
    EXPECT_EQ(dialogs.questions.value(0), "Acest partener are politica de pret.\rSigur doriti modificare pretului?");
    // a printed computer-issued, an operated or a cancelled invoice refuses
    db().execCommand("update doc set data_anulare = now() where nr_doc = 'M2'");
    w.RefreshDoc();
    dialogs.messages.clear();
    EXPECT_FALSE(w.modificarePret("Revenire la pret (conform politicii de pret)"));
    EXPECT_EQ(dialogs.messages, QStringList({"Operatiune interzisa pe Facturi Emise pe calculator si Listate sau "
                                             "Facturi Operate in Stoc sau Facturi Anulate"}));
}

TEST_F(InvoiceEditorTest, SingleDiscountLineAndCurrencyInvoiceIntoLei) {
    invoice("L1", "Client General");
    line("L1", "Fac A", "2", "100", "9"); // another VAT rate than the discount line's (the last line's)
    line("L1", "Fac A", "1", "50");
    open("L1");
    TfrmClientFacturiInterne_pg& w = editor();
    // the percentage is typed in the client discount window, on the invoice's header
    QString shownInitial;
    const auto typePercent = [&](const QString& percent, int answer) {
        lists[win::TfrmClientDiscount_pg.className()] = [&shownInitial, percent, answer](Form& f) {
            auto* initial = f.findChild<QLineEdit*>("edProcDiscountInitial");
            auto* applied = f.findChild<QLineEdit*>("edProcDiscountAplicat");
            if (!initial || !applied) return int(QDialog::Rejected);
            shownInitial = initial->text();
            applied->setText(percent);
            return answer;
        };
    };
    db().execCommand("update doc set proc_discount_initial = 4 where nr_doc = 'L1'");
    w.RefreshDoc();
    typePercent("10", QDialog::Rejected); // Cancel: nothing
    w.modificarePret("Pozitie separata de discount pentru proc_tva unic ");
    EXPECT_EQ(modalsShown, QStringList({win::TfrmClientDiscount_pg.className()}));
    EXPECT_EQ(Decimal::parse(shownInitial), D("4")); // the invoice's initial percentage, read only
    EXPECT_EQ(lines("L1").size(), 2);
    typePercent("10", QDialog::Accepted);
    ASSERT_TRUE(w.modificarePret("Pozitie separata de discount pentru proc_tva unic "));
    EXPECT_EQ(lines("L1").value(2), "Disc 19 -1 25");
    // the one discount line discounts every goods line, whatever its VAT rate
    EXPECT_EQ(db().scalar("select string_agg(k.scv_tinta::text, ',' order by k.scv_tinta) from doc_poz_discount k "
                          "join doc_poz p using (data_doc, tip_doc, nr_doc, scv) where k.nr_doc = 'L1' "
                          "and p.articol = 'Disc 19'")
                  .asString(),
              db().scalar("select string_agg(scv::text, ',' order by scv) from doc_poz where nr_doc = 'L1' "
                          "and cant > 0")
                  .asString());
    EXPECT_EQ(db().scalar("select proc_discount_aplicat from doc where nr_doc = 'L1'").asDecimal(), D("10"));
    typePercent("101", QDialog::Accepted);
    EXPECT_THROW(w.modificarePret("Pozitii separate discount pentru fiecare proc_tva"), UserError);
    EXPECT_EQ(modalsShown.size(), 3);
    EXPECT_FALSE(w.header().isEditing());

    invoice("L2", "Client General", "EUR", "4.9750");
    line("L2", "Fac B", "2", "3.10", "9");
    open("L2");
    w.runMenuItem("Transformare valuta - lei");
    EXPECT_EQ(w.header().asString("moneda"), "Lei");
    EXPECT_EQ(lines("L2"), QStringList({"Fac B 2 15.4225"}));
}

// The source-line list of a line, by its article and column: what it offers
// (the partner's and currency's lines with more than 0.01 still to invoice,
// newest first, the invoice's own lines left out) and the four columns it fills.
TEST_F(InvoiceEditorTest, SourceLinesOfALineByItsArticleAndColumn) {
    db().execScript(R"(
insert into articol (articol, um, proc_tva, da_nu_avans, da_nu_garantie) values
  ('Avans S', 'BUC', 19, true, false), ('Garantie S', 'BUC', 19, false, true), ('Avans Garantie S', 'BUC', 19, true, true)
on conflict do nothing;
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs) values
  ('2026-10-01', 'Contr_C', 'C1', qir_emitent(), 'Client General', 'Lei', 1),
  ('2026-10-05', 'Cmd_C', 'K1', qir_emitent(), 'Client General', 'Lei', 1),
  ('2026-10-10', 'AVZ_C', 'A1', qir_emitent(), 'Client General', 'Lei', 1),
  ('2026-10-02', 'Contr_C', 'C2', qir_emitent(), 'Client Negociat', 'Lei', 1),
  ('2026-10-03', 'Contr_C', 'C3', qir_emitent(), 'Client General', 'EUR', 5),
  ('2026-10-20', 'FactCI', 'F0', qir_emitent(), 'Client General', 'Lei', 1),
  ('2026-10-21', 'FactCI', 'FA', qir_emitent(), 'Client General', 'Lei', 1),
  ('2026-10-22', 'FactCI', 'FG', qir_emitent(), 'Client General', 'Lei', 1),
  ('2026-10-23', 'FactCI', 'FX', qir_emitent(), 'Client General', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, da_nu_avans) values
  ('2026-10-01', 'Contr_C', 'C1', 1, 'Fac A', 'BUC', 10, 100, 19, false),
  ('2026-10-05', 'Cmd_C', 'K1', 1, 'Fac A', 'BUC', 1, 50, 19, false),
  ('2026-10-10', 'AVZ_C', 'A1', 1, 'Fac A', 'BUC', 2, 100, 19, false),
  ('2026-10-02', 'Contr_C', 'C2', 1, 'Fac A', 'BUC', 1, 100, 19, false),
  ('2026-10-03', 'Contr_C', 'C3', 1, 'Fac A', 'BUC', 1, 100, 19, false),
  ('2026-10-21', 'FactCI', 'FA', 1, 'Avans S', 'BUC', 1, 500, 19, true),
  ('2026-10-21', 'FactCI', 'FA', 2, 'Fac A', 'BUC', 1, 70, 19, true),
  ('2026-10-22', 'FactCI', 'FG', 1, 'Garantie S', 'BUC', 1, 50, 19, false),
  ('2026-10-23', 'FactCI', 'FX', 1, 'Avans S', 'BUC', 1, 30, 19, true);
-- the invoice F0 took 4 of the contract line and the whole order line
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, data_doc_initial, tip_doc_initial,
                     nr_doc_initial, scv_initial) values
  ('2026-10-20', 'FactCI', 'F0', 1, 'Fac A', 'BUC', 4, 100, 19, '2026-10-01', 'Contr_C', 'C1', 1),
  ('2026-10-20', 'FactCI', 'F0', 2, 'Fac A', 'BUC', 1, 50, 19, '2026-10-05', 'Cmd_C', 'K1', 1),
  -- the advance FX reversed by a later invoice: nothing left of it
  ('2026-10-20', 'FactCI', 'F0', 3, 'Avans S', 'BUC', -1, 30, 19, '2026-10-23', 'FactCI', 'FX', 1);
)");
    invoice("S1", "Client General");
    line("S1", "Fac A", "1", "100");
    TfrmClientFacturiInterne_pg& w = editor();
    QStringList offered;
    lists[win::TfrmDoc_poz_din_initial.className()] = [&offered](Form& f) {
        Dataset& d = dynamic_cast<TfrmDoc_poz_din_initial&>(f).dsDoc_poz_din_initial();
        offered.clear();
        for (int r = 0; r < d.recordCount(); ++r)
            offered << d.valueAt(r, "tip_doc").asString() + " " + d.valueAt(r, "nr_doc").asString() + "/" +
                           d.valueAt(r, "scv").asString() + " " +
                           d.valueAt(r, "val_ramasa").asDecimal().normalized().toString();
        if (d.isEmpty()) return test::closeWithoutChoosing()(f);
        return test::chooseRow("nr_doc", d.valueAt(0, "nr_doc").asString())(f);
    };
    struct Case {
        const char *articol, *column;
        bool lineAdvance;
        QStringList want;
    };
    const QStringList ordinary{"AVZ_C A1/1 200", "Contr_C C1/1 600"};
    const std::vector<Case> cases{
        {"Fac A", "scv_initial", false, ordinary},
        {"Fac A", "data_doc_initial", false, ordinary},
        {"Fac A",
         "nr_doc_initial",
         false,
         {"FactCI FG/1 50", "FactCI FA/1 500", "FactCI FA/2 70", "FactCI F0/1 400", "FactCI F0/2 50", "AVZ_C A1/1 200",
          "Contr_C C1/1 600"}},
        {"Fac A", "tip_doc_initial", true, {"FactCI FA/1 500", "FactCI FA/2 70"}}, // the line marked as an advance
        {"Avans S", "scv_initial", false, {"FactCI FA/1 500", "FactCI FA/2 70"}},
        {"Garantie S", "scv_initial", false, {"FactCI FG/1 50"}},
        {"Avans Garantie S", "scv_initial", false, {"FactCI FG/1 50"}}, // the guarantee wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.articol) + " " + c.column);
        open("S1");
        ASSERT_TRUE(w.lines().locate("scv", Value(1)));
        w.lines().edit();
        w.lines().setValue("articol", c.articol);
        w.lines().setValue("da_nu_avans", c.lineAdvance);
        EXPECT_EQ(w.runPicker(DocPart::Lines, c.column), !c.want.isEmpty());
        EXPECT_EQ(offered, c.want);
        // the first offered line is the line's origin, all four columns
        const QStringList origin = c.want.first().section(' ', 0, 1).split(QRegularExpression("[ /]"));
        EXPECT_EQ(w.lines().asString("tip_doc_initial"), origin.value(0));
        EXPECT_EQ(w.lines().asString("nr_doc_initial"), origin.value(1));
        EXPECT_EQ(w.lines().value("scv_initial").asInt(), origin.value(2).toInt());
        EXPECT_TRUE(w.lines().value("data_doc_initial").asDate().isValid());
        w.lines().cancel();
    }
}

// The print-template lists follow the invoice's currency (refilled only when
// it changes), and the role's column rights are applied at every Sync.
TEST_F(InvoiceEditorTest, TemplateListsByCurrencyAndRoleColumnsAtEverySync) {
    db().execScript(R"(
delete from raport_tipizate where tipizat like 'FactCI%';
insert into raport_tipizate (tipizat, den_raport, r_java_service, da_nu_r_java_service, da_nu_valuta) values
  ('FactCI', 'Factura', 'factura_lei', true, false), ('FactCI', 'Factura valuta', 'factura_valuta', true, true),
  ('FactCI_aviz', 'Factura si aviz', 'factura_aviz_lei', true, false),
  ('FactCI_aviz', 'Factura si aviz valuta', 'factura_aviz_valuta', true, true);
)");
    invoice("T1", "Client General");
    invoice("T2", "Client General");
    invoice("T3", "Client General", "EUR", "4.975");
    auto items = [](QComboBox* c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
        return out;
    };
    TfrmClientFacturiInterne_pg& w = editor();
    auto* first = w.findChild<QComboBox*>("cxComboBox1");
    auto* other = w.findChild<QComboBox*>("cxComboBox2");
    ASSERT_TRUE(first && other);
    auto rights = [&](bool lotVisible, const QString& missing = {}) {
        db().execCommand("delete from rol_forma_tabela_col");
        db().execCommand(
            "insert into rol_forma_tabela_col (rol_win, forma_win, tabela, coloana, vizibil) "
            "select rol_win, 'frmClientFacturiInterne_pg', 'doc_poz', c, v from emitent, "
            "(values ('lot', :v), (nullif(:m, ''), false)) x(c, v) where emitent = 'QIR' and c is not null",
            {{"v", lotVisible}, {"m", missing}});
    };
    auto lotShown = [&] {
        grid::GridView& g = w.linesGrid().grid();
        return g.column(g.columnIndex("lot")).visible;
    };
    struct Case {
        const char* nr;
        bool lotVisible;
        QString missing;
        QStringList first, other, messages;
    };
    const std::vector<Case> cases{
        {"T1", false, {}, {"factura_lei"}, {"factura_aviz_lei"}, {}},
        {"T3", true, {}, {"factura_valuta"}, {"factura_aviz_valuta"}, {}},
        // a column the lines lack is told, the others still applied
        {"T1",
         false,
         "coloana_straina",
         {"factura_lei"},
         {"factura_aviz_lei"},
         {"Coloana inexistenta in pozitii: coloana_straina"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nr);
        rights(c.lotVisible, c.missing);
        dialogs.messages.clear();
        open(c.nr);
        EXPECT_EQ(items(first), c.first);
        EXPECT_EQ(items(other), c.other);
        EXPECT_EQ(lotShown(), c.lotVisible);
        EXPECT_EQ(dialogs.messages, c.messages);
    }
    // the same currency again: the lists are not filled again
    first->clear();
    open("T2");
    EXPECT_TRUE(items(first).isEmpty());
}

TEST_F(InvoiceEditorTest, TheExternalisationRecordFollowsTheInvoiceOpened) {
    invoice("E1", "Client General");
    invoice("E2", "Client General");
    db().execCommand("insert into doc_stoc_extern values (:d, 'FactCI', 'E1', timestamp '2026-11-02 10:11:12', "
                     "'LOGISTIC SRL')",
                     {{"d", Value(kData)}});
    auto& w = editor();
    auto* firma = w.findChild<QLineEdit*>("cxDBTextEdit_FirmaExternalizareStoc");
    auto* data = w.findChild<QLineEdit*>("cxDBTextEdit_DataComandaLivrare");
    ASSERT_TRUE(firma && data);
    // with a record, without one, with it again, then no such invoice (a new one)
    const struct {
        const char* nr;
        const char* firma;
        const char* data;
    } openings[] = {{"E1", "LOGISTIC SRL", "02.11.2026 10:11:12"}, {"E2", "", ""}, {"E1", "LOGISTIC SRL", "02.11.2026 10:11:12"},
                    {"E9", "", ""}};
    // the window kept open between the openings (the header read again), then closed before each (read anew)
    for (const bool closed : {false, true})
        for (const auto& o : openings) {
            SCOPED_TRACE(std::string(o.nr) + (closed ? " closed before" : ""));
            if (w.header().isEditing()) w.header().cancel();
            if (closed) w.close();
            open(o.nr);
            EXPECT_EQ(firma->text(), o.firma);
            EXPECT_EQ(data->text(), o.data);
            EXPECT_EQ(w.dsDocStocExtern().isActive() ? w.dsDocStocExtern().recordCount() : 0, *o.firma ? 1 : 0);
        }
    w.header().cancel();
}

TEST_F(InvoiceEditorTest, TheTotalsCheckRoundsToWholeLeiBeforeTheDenominationOnlyForACompanyWithoutIt) {
    // one line of 10.50 with 19 % VAT (1.995): to the cent 10.50 + 2.00, to whole lei 10 + 2 (halves to even)
    const QDate old(2004, 3, 1);
    db().execCommand("update aplicatie set data_blocare = null, data_co = null");
    db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel) "
                     "values (:d, 'FactCI', 'R1', qir_emitent(), 'Client General', 'Lei', 1, 'Intern')",
                     {{"d", Value(old)}});
    insertLine("2004-03-01", "FactCI", "R1", "1", "10.5", "19");
    invoice("R2", "Client General");
    insertLine("2026-11-02", "FactCI", "R2", "1", "10.5", "19");
    const struct {
        QDate date;
        const char* nr;
        const char* denominare;
        const char* total;
    } cases[] = {{old, "R1", nullptr, "12"}, {old, "R1", "2005-07-01", "12.5"}, {kData, "R2", nullptr, "12.5"}};
    auto& w = editor();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.nr) + " " + (c.denominare ? c.denominare : "-"));
        db().execCommand("update eu set data_denominare = :d::date",
                         {{"d", c.denominare ? Value(QString::fromLatin1(c.denominare)) : Value()}});
        w.show({c.date, "FactCI", c.nr}, OpenMode::Modeless);
        ASSERT_EQ(w.header().asString("nr_doc"), c.nr);
        w.CalcValFact();
        EXPECT_EQ(w.dsCalcule().value("val_doc_calc").asDecimal(), D(c.total));
    }
}

} // namespace

// ----------------------------------------------------------------- the cancelled invoice

// An invoice cancelled as a fiscal document (through the editor) owes
// nothing and takes nothing more: a new line typed in the editor, a line's
// price changed, a line deleted, a collection and the undoing of the
// cancellation are each refused by the database and leave it as it was.
TEST_F(InvoiceEditorTest, ACancelledInvoiceTakesNoLinesChangesOrCollectionsAndOwesNothing) {
    invoice("X1", "Client General");
    line("X1", "Fac A", "2", "100"); // 238.00
    open("X1");
    TfrmClientFacturiInterne_pg& w = editor();
    EXPECT_EQ(w.header().value("rest_de_incasat").asDecimal(), D("238"));
    dialogs.answers.enqueue(true);
    ASSERT_TRUE(w.runMenuItem("Anulare Document Fiscal"));
    ASSERT_FALSE(w.header().isNull("data_anulare"));
    EXPECT_EQ(w.header().value("rest_de_incasat").asDecimal(), D("0"));
    EXPECT_EQ(db().scalar("select o_incas_rest_factura('2026-11-02', 'FactCI', 'X1')").asDecimal(), D("0"));

    const QString refused = "Factura FactCI X1 din 02.11.2026 este anulata: nu se mai modifica!";
    // a new line typed and saved in the editor
    dialogs.errors.clear();
    w.newLine();
    w.lines().setValue("articol", "Fac A");
    w.lines().setValue("um", "BUC");
    w.lines().setValue("cant", D("0.5"));
    w.lines().setValue("pret", D("100"));
    w.lines().setValue("proc_tva", D("19"));
    EXPECT_FALSE(runGuarded([&] { w.saveLine(); }));
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errorAt(0).contains(refused)) << dialogs.errorAt(0).toStdString();
    w.lines().cancel();
    // the price of the line changed in the editor
    dialogs.errors.clear();
    w.lines().first();
    w.lines().edit();
    w.lines().setValue("pret", D("125"));
    EXPECT_FALSE(runGuarded([&] { w.saveLine(); }));
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errorAt(0).contains(refused)) << dialogs.errorAt(0).toStdString();
    w.lines().cancel();

    const auto refusal = [&](const QString& sql) -> QString {
        try {
            db().exec(sql);
            return {};
        } catch (const DbError& e) {
            EXPECT_EQ(e.sqlState(), "QR001") << e.message().toStdString();
            return e.message();
        }
    };
    EXPECT_EQ(refusal("delete from doc_poz where nr_doc = 'X1'"), refused);
    EXPECT_EQ(refusal("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                      "values ('2026-11-02', 'FactCI', 'X1', 'Fac B', 'BUC', 1, 50, 19)"),
              refused);
    // a collection, whatever the client sends
    db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, val_mon) "
                     "values ('2026-11-02', 'Ch_INC', 'CX1', 'QIR', 'Client General', 'Lei', 1, 238)");
    const QString notCollected = "Documentul FactCI X1 din 02.11.2026 este anulat: nu se mai incaseaza!";
    EXPECT_EQ(refusal("select o_incas_repartizeaza('2026-11-02', 'Ch_INC', 'CX1', '2026-11-02', 'FactCI', 'X1', "
                      "238, 238, '2026-11-02')"),
              notCollected);
    EXPECT_EQ(refusal("insert into doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, "
                      "nr_doc_com, val_fin, val_com) values ('2026-11-02', 'Ch_INC', 'CX1', '2026-11-02', 'FactCI', "
                      "'X1', 238, 238)"),
              notCollected);
    db().execCommand("delete from doc where tip_doc = 'Ch_INC' and nr_doc = 'CX1'");
    // nor its header's partner, currency, rate or VAT treatment
    for (const char* set : {"partener = 'Client Negociat'", "moneda = 'EUR'", "curs = 2", "tip_doc_fel = 'Export'"})
        EXPECT_EQ(refusal(QString("update doc set %1 where tip_doc = 'FactCI' and nr_doc = 'X1'").arg(set)), refused)
            << set;
    // the cancellation is not undone
    EXPECT_EQ(refusal("update doc set data_anulare = null where tip_doc = 'FactCI' and nr_doc = 'X1'"),
              "Documentul FactCI X1 din 02.11.2026 este anulat! Nu se poate reveni asupra anularii.");

    EXPECT_EQ(lines("X1"), QStringList({"Fac A 2 100"}));
    EXPECT_EQ(headFci("X1", "val_mon"), "238.0000");
    EXPECT_EQ(headFci("X1", "val_mon_inc"), "0.0000");
    EXPECT_FALSE(headFci("X1", "data_anulare").isEmpty());
    EXPECT_EQ(ledgerViolations(db()), QStringList());
}

namespace {
// The header box of `field` given `text` as typed, then left with Enter.
void typeIntoBox(TDocEditorWindow& w, const char* field, const QString& text) {
    auto* box = qobject_cast<QLineEdit*>(w.headerEditor(QString::fromLatin1(field)));
    ASSERT_TRUE(box) << field;
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}
} // namespace

// A due date before the invoice's date, typed in the editor's box: the
// message, then the change is stopped (the due date held before comes back,
// the days agree) and a save keeps the stored one. The days box typed
// negative goes the same way. The database refuses such a header on every
// road: an insert, an update of either date or of the kind; the same day
// and later pass, and other kinds are not concerned.
TEST_F(InvoiceEditorTest, ADueDateBeforeTheInvoiceDateIsStoppedAndRefused) {
    invoice("SC1", "Client General");
    db().execCommand("update doc set data_scadenta = '2026-11-12' where tip_doc = 'FactCI' and nr_doc = 'SC1'");
    open("SC1");
    TfrmClientFacturiInterne_pg& w = editor();
    ASSERT_TRUE(w.hasDocument());
    EXPECT_EQ(w.dsCalcule().value("zile_scadenta").asInt(), 10);
    struct Typed {
        const char* what;
        const char* field; // the header box, or the days box
        const char* text;
        const char* due; // the due date shown afterwards
        int days;
        bool refused;
    };
    for (const Typed& t : std::vector<Typed>{{"a day before", "data_scadenta", "01.11.2026", "12.11.2026", 10, true},
                                             {"the same day", "data_scadenta", "02.11.2026", "02.11.2026", 0, false},
                                             {"a month before", "data_scadenta", "02.10.2026", "02.11.2026", 0, true},
                                             {"later", "data_scadenta", "20.11.2026", "20.11.2026", 18, false},
                                             {"minus five days", "", "-5", "20.11.2026", 18, true}}) {
        SCOPED_TRACE(t.what);
        dialogs.messages.clear();
        if (*t.field) {
            typeIntoBox(w, t.field, t.text);
        } else {
            auto* days = w.findChild<QLineEdit*>("cxDBTextEdit_ZileScadenta");
            ASSERT_TRUE(days);
            days->setText(t.text);
            emit days->editingFinished();
        }
        EXPECT_EQ(dialogs.messages,
                  t.refused ? QStringList{"Data Scadentei trebuie sa fie ulterioara Datei Facturii"} : QStringList());
        EXPECT_EQ(w.header().asDate("data_scadenta").toString("dd.MM.yyyy"), t.due);
        EXPECT_EQ(qobject_cast<QLineEdit*>(w.headerEditor("data_scadenta"))->text(), t.due);
        EXPECT_EQ(w.dsCalcule().value("zile_scadenta").asInt(), t.days);
    }
    w.saveHeader();
    ASSERT_EQ(w.header().state(), DsState::Browse) << dialogs.errors.join("|").toStdString();
    EXPECT_EQ(headFci("SC1", "data_scadenta"), "2026-11-20");

    // in SQL: insert, update of the due date, of the invoice's date, of the kind
    db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, data_scadenta) "
                     "values ('2026-11-02', 'FactCE', 'SE1', 'QIR', '2026-11-02'), "
                     "('2026-11-02', 'FactFI', 'SF1', 'QIR', '2026-11-01')");
    struct Case {
        const char* what;
        const char* sql;
        bool refused;
    };
    for (const Case& c : std::vector<Case>{
             {"insert",
              "insert into doc (data_doc, tip_doc, nr_doc, emitent, data_scadenta) "
              "values ('2026-11-02', 'FactCI', 'SC2', 'QIR', '2026-11-01')",
              true},
             {"insert the same day",
              "insert into doc (data_doc, tip_doc, nr_doc, emitent, data_scadenta) "
              "values ('2026-11-02', 'FactCI', 'SC3', 'QIR', '2026-11-02')",
              false},
             {"due date", "update doc set data_scadenta = '2026-10-31' where nr_doc = 'SC1'", true},
             {"invoice date", "update doc set data_doc = '2026-11-21' where nr_doc = 'SC1'", true},
             {"export invoice", "update doc set data_scadenta = '2026-11-01' where nr_doc = 'SE1'", true},
             {"into an invoice", "update doc set tip_doc = 'FactCI' where nr_doc = 'SF1'", true},
             {"another kind", "update doc set data_scadenta = '2026-10-01' where nr_doc = 'SF1'", false}}) {
        SCOPED_TRACE(c.what);
        const QString before = db().scalar("select string_agg(concat_ws(' ', tip_doc, nr_doc, data_doc, "
                                           "data_scadenta), '; ' order by nr_doc) from doc where nr_doc in ('SC1', "
                                           "'SC2', 'SC3', 'SE1', 'SF1')")
                                   .asString();
        QString refusal;
        try {
            db().execScript(QString::fromLatin1(c.sql));
        } catch (const DbError& e) {
            refusal = e.message();
        }
        EXPECT_EQ(refusal, c.refused ? "Data Scadentei trebuie sa fie ulterioara Datei Facturii" : "");
        if (c.refused)
            EXPECT_EQ(db().scalar("select string_agg(concat_ws(' ', tip_doc, nr_doc, data_doc, data_scadenta), '; ' "
                                  "order by nr_doc) from doc where nr_doc in ('SC1', 'SC2', 'SC3', 'SE1', 'SF1')")
                          .asString(),
                      before);
        EXPECT_TRUE(ledgerViolations(db()).isEmpty());
    }
}

// The invoice's date moved past its due date, in either editor: the due
// date is proposed again, as many days after the new date as the invoice
// gave to pay, and the operator is told; a date moved within the days to
// pay keeps the due date (the days follow). The header is saved as shown.
TEST_F(InvoiceEditorTest, ADateMovedPastTheDueDateTakesTheDaysToPayAgain) {
    const auto told = [](const char* due, int days) {
        return QStringLiteral("Data Facturii este ulterioara Datei Scadentei: Data Scadentei devine %1 (%2 zile de la "
                              "Data Facturii)")
            .arg(QString::fromLatin1(due))
            .arg(days);
    };
    struct Typed {
        const char* date; // typed into the invoice's date box
        const char* due; // the due date shown afterwards
        int days;
        bool told;
    };
    const std::vector<Typed> steps = {{"20.11.2026", "30.11.2026", 10, true},
                                      {"25.11.2026", "30.11.2026", 5, false},
                                      {"30.11.2026", "30.11.2026", 0, false},
                                      {"01.12.2026", "01.12.2026", 0, true}};
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "older editor" : "newer editor");
        const QString nr = older ? "SDV" : "SDN";
        invoice(nr, "Client General");
        db().execCommand("update doc set data_scadenta = '2026-11-12' where tip_doc = 'FactCI' and nr_doc = :n",
                         {{"n", nr}});
        TfrmClientFacturiInterne_pg& w =
            older ? static_cast<TfrmClientFacturiInterne_pg&>(form<TfrmClientFacturiInterne>()) : editor();
        if (!w.isVisible()) w.showForm();
        w.show({kData, "FactCI", nr}, OpenMode::Modeless);
        ASSERT_TRUE(w.hasDocument());
        if (!older) ASSERT_EQ(w.dsCalcule().value("zile_scadenta").asInt(), 10);
        for (const Typed& t : steps) {
            SCOPED_TRACE(t.date);
            dialogs.messages.clear();
            typeIntoBox(w, "data_doc", t.date);
            EXPECT_EQ(dialogs.messages, t.told ? QStringList{told(t.due, t.days)} : QStringList());
            EXPECT_EQ(w.header().asDate("data_scadenta").toString("dd.MM.yyyy"), t.due);
            EXPECT_EQ(qobject_cast<QLineEdit*>(w.headerEditor("data_scadenta"))->text(), t.due);
            EXPECT_EQ(w.dsCalcule().value("zile_scadenta").asInt(), t.days);
        }
        w.saveHeader();
        ASSERT_EQ(w.header().state(), DsState::Browse) << dialogs.errors.join("|").toStdString();
        EXPECT_EQ(db().scalar("select data_doc || ' ' || data_scadenta from doc where tip_doc = 'FactCI' "
                              "and nr_doc = :n",
                              {{"n", nr}})
                      .asString(),
                  "2026-12-01 2026-12-01");
        w.close();
    }
    EXPECT_TRUE(ledgerViolations(db()).isEmpty());
    EXPECT_TRUE(moneyViolations(db()).isEmpty());
}

// A partner chosen in place of another replaces what the former one filled:
// its term, delegate, agent, bank and receivable account where it has them;
// where it has none, what the former partner had filled is emptied (the due
// date back to the invoice's date) while a value the operator typed stays.
TEST_F(InvoiceEditorTest, AChangedPartnerReplacesWhatTheFormerOneFilled) {
    db().execScript(R"(
insert into partener (partener, nr_zile_scadenta_default, delegat_nume_default, transport_nr_default)
values ('Client Primul', 30, 'Ion Primul', 'BV-01-PRI'), ('Client Gol', null, null, null) on conflict do nothing;
insert into conta (conts, conta, den_conta, moneda) values ('4111', '4111.PRI', 'Client Primul', 'Lei')
  on conflict do nothing;
insert into part_mon_conta (partener, moneda, conts_client, conta_client) values ('Client Primul', 'Lei', '4111', '4111.PRI')
  on conflict (partener, moneda) do update set conts_client = excluded.conts_client, conta_client = excluded.conta_client;
insert into partener_banca (partener, banca, cont_banca, da_nu_implicit) values
  ('Client Primul', 'BRD', 'RO49AAAA1B31007593840099', true) on conflict do nothing;
)");
    auto choose = [this](const QString& partener) {
        lists[win::TfrmPartener.className()] = [partener](Form& f) {
            auto& list = dynamic_cast<TCardListWindow&>(f);
            static_cast<TfrmPartener&>(list).setSearch(partener, "partener");
            list.cauta();
            list.pressOk();
            return f.result();
        };
    };
    auto shown = [](const Dataset& h) {
        QStringList out;
        for (const char* f : {"partener", "data_scadenta", "delegat_nume", "transport_nr", "cont_banca", "conta_doc"})
            out << h.value(QString::fromLatin1(f)).asString();
        return out.join('|');
    };
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "the transport typed by the operator" : "all filled by the former partner");
        TfrmClientFacturiInterne_pg& w = editor();
        w.show({kData, "FactCI", "NU-EXISTA"}, OpenMode::Modeless);
        Dataset& h = w.header();
        h.setValue("data_doc", kData);
        h.setValue("moneda", "Lei");
        choose("Client Primul");
        ASSERT_TRUE(w.runPicker(DocPart::Header, "partener"));
        EXPECT_EQ(shown(h), "Client Primul|" + kData.addDays(30).toString(Qt::ISODate) +
                                "|Ion Primul|BV-01-PRI|RO49AAAA1B31007593840099|4111.PRI");
        if (typed) h.setValue("transport_nr", "CJ-77-OPR");
        choose("Client Gol");
        ASSERT_TRUE(w.runPicker(DocPart::Header, "partener"));
        // the company's rule for the account, no bank, due on its date
        EXPECT_EQ(shown(h), "Client Gol|" + kData.toString(Qt::ISODate) + "||" + (typed ? "CJ-77-OPR" : "") +
                                "||" + db().scalar("select conta_doc from regula_contare where tip_doc = 'FactCI' "
                                                   "and moneda = 'Lei'")
                                           .asString());
        w.cancelHeader();
        destroyAllForms();
    }
}
