// The lot offer's database side and concurrent discharges.
#include "StockFixture.h"
#include "core/Result.h"
#include <atomic>
#include <thread>

using namespace qir;
using namespace qir::test;

namespace {
const QDate d1(2026, 11, 2), d2(2026, 11, 3), d3(2026, 11, 4);

void prepare(Connection& c, const DocumentKey& k, bool aceeasiZi = false) {
    c.exec(aceeasiZi ? "select o_stoc_scad_oferta_stoc_aceeasi_zi(:d, :t, :n)"
                     : "select o_stoc_scad_oferta_stoc(:d, :t, :n)",
           {{"d", k.dataDoc}, {"t", k.tipDoc}, {"n", k.nrDoc}});
}

QStringList offer(Connection& c) {
    Result r =
        c.exec("select scv || ':' || coalesce(nr_doc_i, '-') || '/' || coalesce(scv_i::text, '-') || "
               "' sold ' || coalesce(trim_scale(cant_sold)::text, '-') || ' propus ' || trim_scale(cant_propusa)::text "
               "from tmp_ofertafifo order by scv, scv_sortare");
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asString();
    return out;
}
} // namespace

TEST_F(StockTest, OfferProposesFifoListsEveryLotAndMarksLinesWithoutLot) {
    receipt(d2, "R2", "S1", {{"A", "5"}});
    receipt(d1, "R1", "S1A", {{"A", "3"}});
    DocumentKey f = doc("FactCI", d3, "F1", "S1", {{"A", "4"}, {"B", "1"}, {"SRV", "2"}, {"A", "0.0005"}});
    prepare(db(), f);
    EXPECT_EQ(offer(db()), QStringList({"1:R1/1 sold 3 propus 3", "1:R2/1 sold 5 propus 1", "2:-/- sold - propus 0"}));
    // remainder above 0.001 only, non-stockable left out
    EXPECT_EQ(
        scalar("select string_agg(scv || '=' || trim_scale(cant)::text, ',' order by scv) from tmp_cerereoperare"),
        "1=4,2=1");
    EXPECT_EQ(scalar("select magazie_sursa from tmp_ofertafifo where nr_doc_i = 'R1'"), "S1A");
    // preparing again replaces the tables (a window closed abnormally)
    prepare(db(), f);
    EXPECT_EQ(scalar("select count(*) from tmp_ofertafifo"), "3");
}

TEST_F(StockTest, SameDayVariantPrefersLotsOfTheDocumentsDate) {
    receipt(d1, "R1", "S1", {{"A", "5"}});
    receipt(d3, "R3", "S1", {{"A", "5"}});
    DocumentKey f = doc("FactCI", d3, "F1", "S1", {{"A", "2"}});
    prepare(db(), f, true);
    EXPECT_EQ(offer(db()), QStringList({"1:R3/1 sold 5 propus 2", "1:R1/1 sold 5 propus 0"}));
}

TEST_F(StockTest, OfferDischargeFromEditedProposals) {
    receipt(d1, "R1", "S1", {{"A", "5"}});
    receipt(d2, "R2", "S1", {{"A", "5"}});
    DocumentKey f = doc("FactCI", d3, "F1", "S1", {{"A", "4"}});
    prepare(db(), f);
    // the operator prefers the newer lot
    db().execCommand("update tmp_ofertafifo set cant_propusa = case nr_doc_i when 'R1' then 1 else 3 end");
    db().exec("select o_stoc_scad_oferta()");
    EXPECT_EQ(takes(f, 1), QStringList({"R1/1=1", "R2/1=3"}));
    EXPECT_TRUE(total(f));
}

// An offer whose proposals are all 0 (a kind that allows a partial
// discharge, the operator took nothing) writes nothing, not even the header's
// stamp, and answers false; beside it the same offer with 1 proposed takes 1.
TEST_F(StockTest, AnOfferThatTakesNothingWritesNothing) {
    receipt(d1, "R1", "S1", {{"A", "5"}});
    struct Case {
        const char* what;
        const char* proposal;
        const char* answer;
        QStringList takes;
        bool operated;
    };
    const Case cases[] = {
        {"nothing proposed", "0", "false", {}, false},
        {"1 proposed", "1", "true", {"R1/1=1"}, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DocumentKey f = doc("FactCI", d3, QString("FN%1").arg(++n), "S1", {{"A", "4"}});
        prepare(db(), f);
        db().execCommand("update tmp_ofertafifo set cant_propusa = :p::numeric", {{"p", Value(c.proposal)}});
        EXPECT_EQ(scalar("select o_stoc_scad_oferta()::text"), c.answer);
        EXPECT_EQ(takes(f, 1), c.takes);
        EXPECT_EQ(operated(f), c.operated);
        EXPECT_FALSE(total(f));
    }
}

TEST_F(StockTest, OfferRechecksBalancesAtDischarge) {
    receipt(d1, "R1", "S1", {{"A", "5"}});
    DocumentKey f = doc("FactCI", d3, "F1", "S1", {{"A", "5"}});
    prepare(db(), f);
    // meanwhile another operator takes 2 from the same lot
    auto other = newConnection();
    DocumentKey g = doc("FactCI", d2, "G1", "S1", {{"A", "2"}}, other.get());
    ASSERT_FALSE(scad(g, other.get()));
    try {
        db().exec("select o_stoc_scad_oferta()");
        FAIL() << "discharged beyond the balance";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Stoc insuficient la pozitia 1");
    }
    EXPECT_FALSE(operated(f));
    EXPECT_TRUE(takes(f, 1).isEmpty());
}

// The offer was made before other operators took from its lot. While the
// article's lots still hold what the line asks, the proposal is refused as
// no longer available (open the offer again), not as a shortage; the offer
// made again discharges. With nothing else left the shortage stands.
TEST_F(StockTest, StaleProposalAsksToOpenTheOfferAgain) {
    struct Case {
        const char* what;
        const char* other; // what other operators take meanwhile (from the proposed lot, the oldest: 5)
        const char* secondLot; // the article's other lot, "" none
        QString state, message; // %1 the article, %2 the proposed lot's receipt
    };
    const QString stale = "Propunerea pentru pozitia 1 (%1) nu mai este disponibila: lotul NIR %2/1 a fost luat "
                          "intre timp de alte documente (mai are %3). Deschideti din nou oferta de stoc!";
    const Case cases[] = {
        {"another lot holds 50", "3", "50", "QR002", stale.arg("%1", "%2", "2")},
        {"the lot taken whole, another holds exactly the rest", "5", "5", "QR002", stale.arg("%1", "%2", "0")},
        {"the article's lots no longer hold the line", "3", "1", "QR001", "Stoc insuficient la pozitia 1"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString art = QString("OF%1").arg(++n), lot = QString("R%1").arg(n);
        db().execCommand("insert into articol (articol, um, da_nu_stocabil) values (:a, 'BUC', true)", {{"a", art}});
        receipt(d1, lot, "S1", {{art, "5"}});
        if (*c.secondLot) receipt(d2, lot + "B", "S1A", {{art, c.secondLot}});
        DocumentKey v = doc("BC", d3, QString("V%1").arg(n), "S1", {{art, "5"}});
        prepare(db(), v);
        ASSERT_EQ(offer(db()).value(0), QString("1:%1/1 sold 5 propus 5").arg(lot));
        // meanwhile another operator takes from the same lot
        auto other = newConnection();
        DocumentKey g = doc("FactCI", d2, QString("G%1").arg(n), "S1", {{art, c.other}}, other.get());
        ASSERT_FALSE(scad(g, other.get()));
        ASSERT_EQ(takes(g, 1).value(0), QString("%1/1=%2").arg(lot, c.other));
        try {
            db().exec("select o_stoc_scad_oferta()");
            ADD_FAILURE() << "discharged from a stale proposal";
        } catch (const DbError& e) {
            EXPECT_EQ(e.sqlState(), c.state);
            EXPECT_EQ(e.message(), QString(c.message).replace("%1", art).replace("%2", lot));
        }
        EXPECT_FALSE(operated(v));
        EXPECT_TRUE(takes(v, 1).isEmpty());
        if (c.state == "QR002") {
            // the offer made again proposes from the stock of now and discharges
            prepare(db(), v);
            db().exec("select o_stoc_scad_oferta()");
            EXPECT_TRUE(total(v));
            EXPECT_EQ(
                scalar("select trim_scale(sum(cant))::text from doc_poz_stoc where nr_doc_e = :n", {{"n", v.nrDoc}}),
                "5");
        }
    }
}

TEST_F(StockTest, OfferToleranceTakesNoMoreThanTheBalance) {
    receipt(d1, "R1", "S1", {{"A", "2.00005"}});
    DocumentKey f = doc("FactCI", d3, "F1", "S1", {{"A", "2.0001"}});
    prepare(db(), f);
    db().execCommand("update tmp_ofertafifo set cant_propusa = 2.0001");
    db().exec("select o_stoc_scad_oferta()");
    EXPECT_EQ(takes(f, 1), QStringList({"R1/1=2.00005"}));
    EXPECT_EQ(sold("R1", 1), "0");
}

TEST_F(StockTest, OfferRefusesMoreThanTheLineAsksAndForeignReturnLots) {
    receipt(d1, "R1", "S1", {{"A", "5"}});
    receipt(d1, "R2", "S1", {{"A", "5"}});
    DocumentKey f = doc("FactCI", d3, "F1", "S1", {{"A", "2"}});
    prepare(db(), f);
    db().execCommand("update tmp_ofertafifo set cant_propusa = 2");
    EXPECT_THROW(db().exec("select o_stoc_scad_oferta()"), DbError);
    EXPECT_FALSE(operated(f));
    // a return line may only go back to its own origin
    DocumentKey g = doc("FactCI", d2, "G1", "S1", {{"A", "1"}});
    ASSERT_FALSE(scad(g)); // takes R1
    DocumentKey r = doc("FactCI", d3, "RT", "S1", {{"A", "-1", "10", "G1", 1, "FactCI", d2}});
    prepare(db(), r);
    EXPECT_EQ(offer(db()), QStringList({"1:R1/1 sold 4 propus -1"}));
    db().execCommand("update tmp_ofertafifo set nr_doc_i = 'R2'");
    EXPECT_THROW(db().exec("select o_stoc_scad_oferta()"), DbError);
    prepare(db(), r);
    db().exec("select o_stoc_scad_oferta()");
    EXPECT_EQ(takes(r, 1), QStringList({"R1/1=-1"}));
}

// A red receipt's line in the offer: its own receipt's lot is the one
// proposed, another supplier's older lot is refused.
TEST_F(StockTest, OfferOfARedReceiptKeepsItsOwnLot) {
    receipt(d1, "R1", "S1", {{"A", "5", "9.99"}});
    const DocumentKey r2 = receipt(d2, "R2", "S1", {{"A", "3", "4"}});
    db().execCommand("select o_fact_copiere_doc_rosu_negru(:d, 'NIR', 'RR', :ds, 'NIR', 'R2', 'QIR', null, true)",
                     {{"d", d3}, {"ds", r2.dataDoc}});
    const DocumentKey rr{d3, "NIR", "RR"};
    prepare(db(), rr);
    EXPECT_EQ(offer(db()), QStringList({"1:R2/1 sold 3 propus 3"}));
    db().execCommand("update tmp_ofertafifo set nr_doc_i = 'R1', data_doc_i = :d", {{"d", d1}});
    try {
        db().exec("select o_stoc_scad_oferta()");
        ADD_FAILURE() << "took another lot";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Lotul propus la pozitia 1 nu este lotul din care provine pozitia");
    }
    EXPECT_FALSE(operated(rr));
    prepare(db(), rr);
    db().exec("select o_stoc_scad_oferta()");
    EXPECT_EQ(takes(rr, 1), QStringList({"R2/1=3"}));
    EXPECT_EQ(sold("R1", 1), "5");
}

// Eight sessions discharge consumption vouchers (complete kind) that compete
// for the same three lots: no lot goes below 0, and every voucher is either
// discharged in full or refused with nothing written.
TEST_F(StockTest, EightConcurrentSessionsNeverOverdraw) {
    receipt(d1, "R1", "S1", {{"A", "4"}, {"B", "3"}});
    receipt(d1, "R2", "S1A", {{"A", "4"}, {"B", "3"}});
    receipt(d2, "R3", "S1", {{"A", "2"}, {"B", "3"}});
    constexpr int n = 8;
    std::vector<DocumentKey> docs;
    for (int i = 0; i < n; ++i) // half of them ask B before A: opposite lock orders
        docs.push_back(
            doc("BC", d3, QString("BC%1").arg(i), "S1",
                i % 2 ? std::vector<Linie>{{"B", "2"}, {"A", "3"}} : std::vector<Linie>{{"A", "3"}, {"B", "2"}}));
    std::vector<std::unique_ptr<Connection>> cons;
    for (int i = 0; i < n; ++i) cons.push_back(newConnection());
    std::atomic<int> ready{0};
    std::vector<std::optional<QString>> results(n);
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i)
        threads.emplace_back([&, i] {
            ++ready;
            while (ready < n) std::this_thread::yield();
            results[i] = scad(docs[i], cons[i].get());
        });
    for (auto& t : threads) t.join();
    int done = 0;
    for (int i = 0; i < n; ++i) {
        if (!results[i]) {
            ++done;
            EXPECT_TRUE(total(docs[i]));
        } else {
            EXPECT_FALSE(operated(docs[i])) << results[i]->toStdString();
            EXPECT_TRUE(takes(docs[i], 1).isEmpty());
            EXPECT_TRUE(takes(docs[i], 2).isEmpty());
        }
    }
    EXPECT_EQ(done, 3); // 10 of A allow three vouchers of 3
    EXPECT_EQ(scalar("select trim_scale(sum(cant_sold))::text from view_stoc_lot where articol = 'A' and nr_doc in "
                     "('R1','R2','R3')"),
              "1");
}
