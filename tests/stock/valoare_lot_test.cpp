// The value of a take. Every reader of what a line took from stock (the
// discharge's posting, the invoice's stock price, the declared value of a
// courier note, the stock movements, the order costs, a receipt made from the
// takes, the price check after a discharge) reads the lot's stock value in
// lei: for a lot made by a client's return (its own price, not the sale
// price) and for the lot of a receipt made from a note in EUR (a receipt in
// lei at rate 1, at what the note took). A receipt made from takes keeps
// their exact value, to the cent, whatever its quantity.
// Every test ends with the ledger check.
#include "StockFixture.h"
#include "core/Result.h"
#include "stock/StockService.h"
#include "stock/StockWindows.h"
#include "support/FakeDialogs.h"
#include "support/TestSession.h"

using namespace qir;
using namespace qir::test;

namespace {
const QDate d1(2026, 11, 2), d2(2026, 11, 3), d3(2026, 11, 4);

// A lot the readers read: its article, warehouse, document and unit value.
struct Lot {
    QString articol;
    QString magazie;
    QString nr;
    QString unitate; // the stock value of one unit, in lei
};

class LotValueTest : public StockTest {
protected:
    TestSession ts;
    FakeDialogs dialogs;
    void SetUp() override {
        StockTest::SetUp();
        StockService::setConnectionOverride(&db());
        db().execScript(R"(
insert into magazie (magazie, den_magazie) values ('D1', 'Destinatie'), ('D2', 'A doua destinatie');
insert into moneda (moneda) values ('EUR') on conflict do nothing;
update data_list set data_incep = '2026-11-01', data_sf = '2026-11-30';
)");
    }
    void TearDown() override {
        delete existingForm<TfrmVerifScadStoc>();
        StockService::setConnectionOverride(nullptr);
        StockTest::TearDown();
    }
    void operate(const DocumentKey& k) {
        const auto err = scad(k);
        ASSERT_EQ(err, std::nullopt) << err.value_or("").toStdString();
    }
    // A receipt generated from a source's takes (o_gen_generare_nir) and operated.
    void receiptFrom(const DocumentKey& src, const QString& nr, const QString& mag) {
        scalar("select o_gen_generare_nir(:d, 'NIR', :nr, :m, 'QIR', 'QIR', :d, :t, :n)",
               {{"d", src.dataDoc}, {"nr", nr}, {"m", mag}, {"t", src.tipDoc}, {"n", src.nrDoc}});
        operate({src.dataDoc, "NIR", nr});
    }

    // 5 B back from a client into S2 on a note at the sale price 25: S2 has
    // no lot of B, so the lot is worth the article's entry price, 4.
    Lot returnedLot() {
        db().execCommand("update articol set pret_intrare_lei = 4 where articol = 'B'");
        operate(doc("AVZ_C", d1, "RET", "S2", {{"B", "-5", "25"}}));
        return {"B", "S2", "RET", "4"};
    }
    // A note in EUR at rate 5 takes 4 A at 10 lei from R1; the receipt made
    // from it brings them into D1.
    Lot eurNoteReceipt() {
        receipt(d1, "R1", "S1", {{"A", "10", "10"}});
        doc("AVZ_C", d1, "NE", "S1", {{"A", "4", "30"}});
        db().execCommand("update doc set moneda = 'EUR', curs = 5 where tip_doc = 'AVZ_C' and nr_doc = 'NE'");
        operate({d1, "AVZ_C", "NE"});
        receiptFrom({d1, "AVZ_C", "NE"}, "NRE", "D1");
        return {"A", "D1", "NRE", "10"};
    }

    // Every reader of a take's value over an invoice of 2 and a consumption
    // voucher of 1 taken from the lot: "reader=value" each, values in lei.
    QStringList readers(const Lot& lot) {
        const DocumentKey f = doc("FactCI", d2, "F", lot.magazie, {{lot.articol, "2", "1"}});
        operate(f);
        EXPECT_EQ(takes(f, 1), QStringList({lot.nr + "/1=2"}));
        operate(doc("BC", d3, "BC1", lot.magazie, {{lot.articol, "1", "0"}}));
        QStringList out;
        auto read = [&](const QString& name, const QString& sql) {
            out << name + "=" + scalar(sql, {{"d", d2}, {"a", lot.articol}});
        };
        read("nota contabila", "select sum(val_poz_lei)::numeric(18,2) from view_contab_client "
                               "where tip_doc = 'FactCI' and nr_doc = 'F' and explicatie like 'Descarcare%'");
        read("pret stoc factura", "select o_fact_pret_stoc_linie(:d, 'FactCI', 'F', 1)::numeric(18,2)");
        scalar("select o_awb_selectie_pozitii(:d, 'FactCI', 'F')", {{"d", d2}});
        read("valoare declarata", "select o_awb_cost_selectie()");
        scalar("select o_awb_temp_awb(:d, 'FactCI', 'F')", {{"d", d2}});
        db().execCommand("update temp_awb set selectat = true");
        read("cost curier", "select cost from o_awb_temp_awb_valori()");
        read("miscari stoc", "select string_agg(pret::numeric(18,2)::text, ',') from view_stoc_misc "
                             "where ie = 'e' and tip_doc = 'FactCI' and nr_doc = 'F'");
        read("costuri comenzi", "select sum(cheltuieli_lei)::numeric(18,2) from view_postc_rulaj_det "
                                "where nr_doc = 'BC1'");
        // the production costing: a product made of the lot's article, handed over in the period
        db().execCommand("insert into articol (articol, um, da_nu_stocabil, da_nu_produs_finit) "
                         "values ('P', 'BUC', true, true)");
        db().execCommand("insert into produs (produs, um) values ('P', 'BUC')");
        db().execCommand(
            "insert into structura (produs, scv, articol_component, cant, um) values ('P', 1, :a, 1, 'BUC')",
            {{"a", lot.articol}});
        doc("NP", d3, "NP1", lot.magazie, {{"P", "1", "0"}});
        read("pret mediu productie", "select pret_mediu::numeric(18,2) from view_prod_calc_pret_produs_4 "
                                     "where articol = :a");
        // the price check after the discharge: the invoice sells under the lot's value
        TfrmVerifScadStoc w;
        EXPECT_TRUE(w.showWhenBelowStockPrice(f));
        out << "verificare scadere=" + w.ds().value("pret_nir").asString();
        // a receipt made from what the invoice took, elsewhere
        receiptFrom(f, "NRF", "D2");
        read("NIR din factura", "select string_agg(trim_scale(pret)::text, ',') from doc_poz "
                                "where tip_doc = 'NIR' and nr_doc = 'NRF'");
        return out;
    }
    static QStringList expected(const Lot& lot) {
        const QString u = lot.unitate + ".00";
        const QString u2 = QString::number(2 * lot.unitate.toInt()) + ".00";
        return {"nota contabila=" + u2,      "pret stoc factura=" + u,  "valoare declarata=" + u2,
                "cost curier=" + u2,         "miscari stoc=" + u,       "costuri comenzi=" + u,
                "pret mediu productie=" + u, "verificare scadere=" + u, "NIR din factura=" + lot.unitate};
    }
};
} // namespace

// A lot made by a client's return is read at its stock value (4), never at
// the return's sale price (25).
TEST_F(LotValueTest, EveryReaderReadsALotMadeByAReturnAtItsStockValue) {
    const Lot lot = returnedLot();
    EXPECT_EQ(readers(lot), expected(lot));
}

// A receipt made from a note in EUR at rate 5 is in lei at rate 1, at what
// the note took (10 a unit); what is later taken from it is read at 10 lei,
// not at 10 times the note's rate.
TEST_F(LotValueTest, EveryReaderReadsTheLotOfAReceiptFromAEurNoteInLei) {
    const Lot lot = eurNoteReceipt();
    EXPECT_EQ(
        scalar("select concat_ws(' ', moneda, trim_scale(curs)) from doc where tip_doc = 'NIR' and nr_doc = 'NRE'"),
        "Lei 1");
    EXPECT_EQ(scalar("select string_agg(articol || ' ' || trim_scale(cant) || ' x ' || trim_scale(pret), '; ') "
                     "from doc_poz where tip_doc = 'NIR' and nr_doc = 'NRE'"),
              "A 4 x 10");
    EXPECT_EQ(readers(lot), expected(lot));
}

// A receipt made from a source that took nothing from stock is in lei too:
// the source's EUR prices at its rate.
TEST_F(LotValueTest, AReceiptFromASupplierInvoiceInACurrencyIsInLeiAtItsRate) {
    // a supplier's invoice takes nothing out of stock: its prices, at its rate
    doc("FactFE", d1, "FX", "S1", {{"A", "3", "2.5"}});
    db().execCommand("update doc set moneda = 'EUR', curs = 5 where tip_doc = 'FactFE' and nr_doc = 'FX'");
    scalar("select o_gen_generare_nir(:d, 'NIR', 'NRX', 'D1', 'QIR', 'QIR', :d, 'FactFE', 'FX')", {{"d", d1}});
    EXPECT_EQ(
        scalar("select concat_ws(' ', moneda, trim_scale(curs)) from doc where tip_doc = 'NIR' and nr_doc = 'NRX'"),
        "Lei 1");
    EXPECT_EQ(scalar("select trim_scale(pret) from doc_poz where tip_doc = 'NIR' and nr_doc = 'NRX'"), "12.5");
}

// 20,000 units taken from two lots at 1 and 1.000001 are worth 20,000.01; the
// receipt made from them keeps that value (its unit price alone, to 6
// decimals, would give 20,000.02), and what is later taken from it whole is
// worth 20,000.01 again.
TEST_F(LotValueTest, AReceiptMadeFromTakesCarriesTheirExactValue) {
    receipt(d1, "R1", "S1", {{"A", "10000", "1"}});
    receipt(d2, "R2", "S1", {{"A", "10000", "1.000001"}});
    const DocumentKey n = doc("AVZ_C", d2, "N", "S1", {{"A", "20000", "3"}});
    operate(n);
    receiptFrom(n, "NRN", "D1");
    operate(doc("BC", d3, "BC1", "D1", {{"A", "20000", "0"}}));
    EXPECT_EQ(takes({d3, "BC", "BC1"}, 1), QStringList({"NRN/1=20000"}));
    EXPECT_EQ(scalar("select sum(cheltuieli_lei)::numeric(18,2) from view_postc_rulaj_det where nr_doc = 'BC1'"),
              "20000.01");
    EXPECT_EQ(scalar("select sum(val_poz_lei)::numeric(18,2) from view_contab_client "
                     "where tip_doc = 'AVZ_C' and nr_doc = 'N' and explicatie like 'Descarcare%'"),
              "20000.01");
}

// A generated line keeps the value of its takes only while it is as it was
// made: its price changed, the lot is worth the new price. (Operated, the
// receipt keeps what its note sent: its price is changed only once its
// operation is cancelled, and it is operated again only at that value.)
TEST_F(LotValueTest, AGeneratedLineChangedAfterwardsIsWorthItsNewPrice) {
    eurNoteReceipt();
    const QString unit =
        "select trim_scale(o_stoc_lot_pret(data_doc, tip_doc, nr_doc, scv)) || ' ' || "
        "coalesce(trim_scale(val_stoc)::text, '-') from doc_poz where tip_doc = 'NIR' and nr_doc = 'NRE'";
    EXPECT_EQ(scalar(unit), "10 40");
    EXPECT_EQ(run("update doc_poz set pret = 12 where tip_doc = 'NIR' and nr_doc = 'NRE'"),
              QString("NIR-ul nr NRE din 02.11.2026 provine din AVZ_C nr NE din 02.11.2026 si aduce exact ce a scos "
                      "acesta din stoc: pozitiile lui nu se adauga, nu se sterg, iar articolul, cantitatea si "
                      "valoarea lor nu se modifica"));
    EXPECT_EQ(scalar(unit), "10 40");
    ASSERT_EQ(anul({d1, "NIR", "NRE"}), std::nullopt);
    db().execCommand("update doc_poz set pret = 12 where tip_doc = 'NIR' and nr_doc = 'NRE'");
    EXPECT_EQ(scalar(unit), "12 -");
    db().execCommand("update doc_poz set pret = 10 where tip_doc = 'NIR' and nr_doc = 'NRE'");
    EXPECT_EQ(scalar(unit), "10 -");
}
