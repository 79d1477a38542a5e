// The discharge of a delivery note by whole boxes: the proposal (whole boxes,
// nearest expiry first, no expired lot, no lot past the article's days),
// the operator's boxes becoming quantities, the checks before writing (boxes,
// quantities, a split box, a lot not to be sold, another note's proposal),
// the editor's refusals, "Sterge articol", and two operators discharging one
// note. Every test ends with the ledger check.
#include "delivery/AvzFixture.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "delivery/stock/FrmOperareStocBaxare.h"
#include "support/SessionWait.h"

using namespace qir;
using namespace qir::test;

namespace {

class AvzBaxareTest : public AvzTest {
protected:
    void SetUp() override {
        AvzTest::SetUp();
        db().execScript(R"(
insert into articol_baxare (articol, lot, uv_box) values ('A', 'L1', 12), ('A', 'L2', 12), ('A', 'L0', 12);
)");
        // L0 expired before the note's day, L2 expires first, L1 later
        lotReceipt("R0", "L0", "100", "9", "2026-10-15");
        lotReceipt("R1", "L1", "24", "10", "2027-05-01");
        lotReceipt("R2", "L2", "36", "11", "2027-01-01");
    }
    void lotReceipt(const QString& nr, const QString& lot, const char* cant, const char* pret, const char* expira,
                    const QDate& data = kIntrare, const QString& articol = "A") {
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) "
                         "values (:d, 'NIR', :n, 'S1', 'Lei', 1)",
                         {{"d", data}, {"n", nr}});
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, lot, "
                         "data_expirare) values (:d, 'NIR', :n, 1, :a, 'BUC', :c::numeric, :p::numeric, 19, :l, "
                         ":e::date)",
                         {{"d", data},
                          {"n", nr},
                          {"a", articol},
                          {"c", QString(cant)},
                          {"p", QString(pret)},
                          {"l", lot},
                          {"e", QString(expira)}});
        db().scalar("select o_stoc_scad(:d, 'NIR', :n)", {{"d", data}, {"n", nr}});
    }
    QStringList proposal(Connection& c) {
        QStringList out;
        const Result r =
            c.exec("select scv || ':' || lot || ' ' || trim_scale(nr_bax_necesar) || '/' || "
                   "trim_scale(nr_bax_propus) || ' ' || trim_scale(cant_propus) from aoferta_stoc_lot_temp "
                   "where session_key = qir_session_key() order by scv, id");
        for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asString();
        return out;
    }
    void propose(Connection& c, const QString& nr) {
        c.scalar("select o_stoc_scad_oferta_baxare_perisabilitate(:d, 'AVZ_C', :n, 'S1')", {{"d", kData}, {"n", nr}});
    }
    QString refusal(Connection& c, const QString& nr) {
        try {
            c.scalar("select o_stoc_scad_baxare(:d, 'AVZ_C', :n)", {{"d", kData}, {"n", nr}});
        } catch (const DbError& e) {
            return e.message();
        }
        return {};
    }
};

TEST_F(AvzBaxareTest, TheOperatorsBoxesFromTheEditor) {
    note("N1", "Client Avz", {"A:36"});
    TfrmAVZ_C_& w = open("N1");
    ASSERT_TRUE(w.runCommand("Operare Stoc Baxare"));
    auto& b = form<TfrmOperareStocBaxare>();
    ASSERT_TRUE(b.isVisible());
    // 3 boxes, all from the lot that expires first; the expired lot not offered
    EXPECT_EQ(proposal(db()), QStringList({"1:L2 3/3 36", "1:L1 3/0 0"}));
    Dataset& ds = b.dsOfertaStocLotTemp();
    ASSERT_EQ(ds.recordCount(), 2);
    // 2 boxes of L2 and 1 of L1: the quantities follow (12 a box)
    auto boxes = [&](const QString& lot, int n) {
        for (int i = 0; i < ds.recordCount(); ++i) {
            ds.moveTo(i);
            if (ds.asString("lot") != lot) continue;
            ds.edit();
            ds.setValue("nr_bax_propus", Decimal(n));
            EXPECT_EQ(ds.value("cant_propus").asDecimal(), Decimal(12 * n));
            ds.post();
        }
    };
    // the article's group: the largest need against the boxes given, and the filter row
    auto* g = b.findChild<grid::GridWidget*>("cxGridOfertaStocLotTemp");
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->filterRowVisible());
    EXPECT_EQ(g->navigatorButtons() & (grid::NavInsert | grid::NavDelete), 0u);
    auto expectGroup = [&](int needed, int given) {
        g->grid().rebuild();
        const auto& gs = g->grid().groups();
        ASSERT_EQ(gs.size(), 1u);
        EXPECT_EQ(gs[0].key.asString(), "A");
        ASSERT_EQ(gs[0].summaries.size(), 2u);
        EXPECT_EQ(gs[0].summaries[0].asDecimal(), Decimal(needed));
        EXPECT_EQ(gs[0].summaries[1].asDecimal(), Decimal(given));
    };
    boxes("L2", 2);
    expectGroup(3, 2);
    boxes("L1", 1);
    expectGroup(3, 3);
    // a pending edit stops "Scade Stoc"
    ds.edit();
    EXPECT_FALSE(b.scadeStoc());
    EXPECT_EQ(dialogs.takeLastMessage(), "Tastati Commit sau RollBack");
    ds.cancel();
    EXPECT_TRUE(b.scadeStoc());
    EXPECT_EQ(dialogs.takeLastMessage(), "OK!");
    EXPECT_EQ(takes("N1", 1), QStringList({"R1/1=12", "R2/1=24"}));
    EXPECT_EQ(headAvz("N1", "data_stoc").left(10), QDate::currentDate().toString(Qt::ISODate));
    EXPECT_EQ(headAvz("N1", "da_nu_scazut_total_stoc"), "true");
    EXPECT_FALSE(w.header().isNull("data_stoc")); // the editor re-read
    // discharged in full: the editor refuses before the window
    w.runCommand("Operare Stoc Baxare");
    EXPECT_EQ(dialogs.takeLastMessage(), "Document operat in stoc!");
}

TEST_F(AvzBaxareTest, TheEditorsRefusalsAndDroppingALine) {
    note("N2", "Client Avz", {"A:1"});
    db().execCommand("update doc set data_anulare = now() where nr_doc = 'N2'");
    open("N2").runCommand("Operare Stoc Baxare");
    EXPECT_EQ(dialogs.takeLastMessage(), "Document anulat, nu se opereaza in stoc!");
    note("N3", "Client Avz", {"A:1"});
    db().execCommand("update doc set magazie_sursa = null where nr_doc = 'N3'");
    open("N3").runCommand("Operare Stoc Baxare");
    EXPECT_EQ(dialogs.takeLastMessage(), "Magazie necompletata, nu se opereaza in stoc!");
    EXPECT_EQ(count("select count(*) from aoferta_stoc_lot_temp"), 0);

    note("N4", "Client Avz", {"A:12", "A:24"});
    TfrmAVZ_C_& w = open("N4");
    w.runCommand("Operare Stoc Baxare");
    auto& b = form<TfrmOperareStocBaxare>();
    Dataset& ds = b.dsOfertaStocLotTemp();
    for (int i = 0; i < ds.recordCount(); ++i) {
        ds.moveTo(i);
        if (ds.value("scv").asInt() == 2) break;
    }
    EXPECT_TRUE(b.stergeArticol());
    EXPECT_EQ(dialogs.takeLastMessage(), "OK!");
    EXPECT_EQ(count("select count(*) from doc_poz where nr_doc = 'N4'"), 1);
    EXPECT_EQ(w.lines().recordCount(), 1);
    EXPECT_EQ(proposal(db()), QStringList({"1:L2 1/1 12", "1:L1 1/0 0"}));
    EXPECT_TRUE(b.scadeStoc());
    EXPECT_EQ(takes("N4", 1), QStringList({"R2/1=12"}));
}

TEST_F(AvzBaxareTest, WhatIsCheckedBeforeWriting) {
    note("N1", "Client Avz", {"A:36"});
    note("N2", "Client Avz", {"A:12"});
    lotReceipt("RB", "LB", "36", "7", "2027-03-01", kIntrare, "B");
    Connection& c = db();
    // "assignments[ where condition]" on the session's proposal
    auto set = [&](const QString& change) {
        const QString what = change.section(" where ", 0, 0);
        const QString cond = change.contains(" where ") ? change.section(" where ", 1) : QString("true");
        c.execCommand(QString("update aoferta_stoc_lot_temp set %1 where session_key = qir_session_key() and (%2)")
                          .arg(what, cond));
    };
    struct Case {
        const char* change;
        const char* text;
    };
    for (const Case& k :
         std::vector<Case>{{"nr_bax_propus = 2 where lot = 'L2'", "Aveti pozitii cu nr_bax_necesar<>nr_bax_propus !"},
                           {"cant_propus = 35 where lot = 'L2'", "Aveti pozitii cu cant_necesar<>cant_propus !"},
                           // a box split: 2.5 boxes of L2 and half a box of L1
                           {"nr_bax_propus = case when lot = 'L2' then 2.5 else 0.5 end",
                            "Cantitatea propusa din lotul L2 (pozitia 1) nu este un numar intreg de baxuri"},
                           // the expired lot typed in
                           {"data_nir = '2026-11-01', nr_nir = 'R0', lot = 'L0' where lot = 'L2'",
                            "Lotul L0 nu se poate livra (pozitia 1): expirat sau peste perisabilitate"},
                           // another article's lot, the row's article changed with it
                           {"data_nir = '2026-11-01', nr_nir = 'RB', lot = 'LB', articol = 'B' where lot = 'L2'",
                            "Lotul LB nu se poate livra (pozitia 1): expirat sau peste perisabilitate"},
                           // boxes of 1 claimed: 30 of L2 and 6 of L1 split the lots' boxes of 12
                           {"baxare_standard = 1, nr_bax_necesar = 36, "
                            "nr_bax_propus = case when lot = 'L2' then 30 else 6 end, "
                            "cant_propus = case when lot = 'L2' then 30 else 6 end",
                            "Cantitatea propusa din lotul L2 (pozitia 1) nu este un numar intreg de baxuri"}}) {
        propose(c, "N1");
        set(k.change);
        EXPECT_EQ(refusal(c, "N1"), k.text) << k.change;
    }
    // another note's proposal
    propose(c, "N2");
    EXPECT_EQ(refusal(c, "N1"), "Propunerea nu este a acestui aviz, reluati Operare Stoc Baxare");
    EXPECT_FALSE(operated("N1"));
    EXPECT_TRUE(takes("N1", 1).isEmpty());
    // the lot's last partial box goes whole: 30 of a lot of 30 with boxes of 12
    lotReceipt("R3", "L3", "30", "8", "2026-12-01");
    note("N3", "Client Avz", {"A:30"});
    propose(c, "N3");
    EXPECT_EQ(proposal(c), QStringList({"1:L3 2.5/2 24", "1:L2 2.5/0 0", "1:L1 2.5/0 0"}));
    set("nr_bax_propus = 2.5, cant_propus = 30 where lot = 'L3'");
    EXPECT_EQ(refusal(c, "N3"), "");
    EXPECT_EQ(takes("N3", 1), QStringList({"R3/1=30"}));
}

TEST_F(AvzBaxareTest, ALotPastTheArticlesDaysIsNotProposed) {
    db().execCommand("update articol set nr_zile_perisabilitate = 20 where articol = 'B'");
    db().execCommand("insert into articol_baxare (articol, lot, uv_box) values ('B', 'V', 5), ('B', 'N', 5)");
    lotReceipt("RV", "V", "10", "4", "2027-06-01", QDate(2026, 10, 1), "B"); // 32 days before the note
    lotReceipt("RN", "N", "10", "4", "2027-06-01", QDate(2026, 10, 20), "B");
    note("N1", "Client Avz", {"B:10"});
    propose(db(), "N1");
    EXPECT_EQ(proposal(db()), QStringList({"1:N 2/2 10"}));
    EXPECT_EQ(refusal(db(), "N1"), "");
    EXPECT_EQ(takes("N1", 1), QStringList({"RN/1=10"}));
}

// Lots of one article boxed differently: each gives whole boxes of its own
// size, the line's need counted in units, never more than it asks.
TEST_F(AvzBaxareTest, LotsBoxedDifferentlyEachGiveWholeBoxesOfTheirOwnSize) {
    db().execCommand("insert into articol_baxare (articol, lot, uv_box) values ('B', 'M6', 6), ('B', 'M12', 12)");
    lotReceipt("RM6", "M6", "12", "4", "2027-02-01", kIntrare, "B"); // expires first: 2 boxes of 6
    lotReceipt("RM12", "M12", "48", "5", "2027-08-01", kIntrare, "B"); // 4 boxes of 12
    note("N1", "Client Avz", {"B:24"});
    Connection& c = db();
    propose(c, "N1");
    // 2 boxes of 6 and 1 of 12 make the 24 asked
    EXPECT_EQ(proposal(c), QStringList({"1:M6 4/2 12", "1:M12 2/1 12"}));
    struct Case {
        const char* change;
        const char* text;
    };
    for (const Case& k : std::vector<Case>{
             // 2 boxes of 12 over the 2 of 6: 36 for 24
             {"nr_bax_propus = 2 where lot = 'M12'", "Aveti pozitii cu nr_bax_necesar<>nr_bax_propus !"},
             // 1 box of 6 short
             {"nr_bax_propus = 1 where lot = 'M6'", "Aveti pozitii cu nr_bax_necesar<>nr_bax_propus !"},
             // the boxes right, a quantity typed apart from them
             {"cant_propus = 11 where lot = 'M12'", "Aveti pozitii cu cant_necesar<>cant_propus !"}}) {
        c.execCommand(QString("update aoferta_stoc_lot_temp set %1 and session_key = qir_session_key()")
                          .arg(QString(k.change)));
        EXPECT_EQ(refusal(c, "N1"), k.text) << k.change;
        EXPECT_FALSE(operated("N1"));
        propose(c, "N1");
    }
    // the proposal as made: written lot by lot
    EXPECT_EQ(refusal(c, "N1"), "");
    EXPECT_TRUE(operated("N1"));
    EXPECT_EQ(takes("N1", 1), QStringList({"RM12/1=12", "RM6/1=12"}));
}

TEST_F(AvzBaxareTest, TwoOperatorsDischargingOneNoteGetOneDischargeAndOneRefusal) {
    note("N1", "Client Avz", {"A:12"});
    auto holder = newConnection();
    auto other = newConnection();
    const int otherPid = backendPid(*other);
    propose(*holder, "N1");
    propose(*other, "N1");
    holder->execCommand("begin");
    holder->scalar("select o_stoc_scad_baxare('2026-11-02', 'AVZ_C', 'N1')");
    SessionThread second([&] { other->scalar("select o_stoc_scad_baxare('2026-11-02', 'AVZ_C', 'N1')"); });
    EXPECT_TRUE(waitsForLock(db(), otherPid, second.finished()));
    holder->execCommand("commit");
    const std::optional<QString> err = second.join();
    ASSERT_TRUE(err.has_value());
    EXPECT_EQ(*err, "Document operat in stoc!");
    EXPECT_EQ(takes("N1", 1), QStringList({"R2/1=12"}));
}

} // namespace
