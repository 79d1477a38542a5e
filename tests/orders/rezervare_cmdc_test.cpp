// Stock reservations of a client order in the database: the order's stock
// moved into its reservation warehouse at the value of its takes, completed
// in steps, refused when complete, cancelled back to the lots it came from,
// and two operators reserving one order at once. Every test ends with the
// ledger check (LedgerDbTest).
#include "app/door/WindowKeys.h"
#include "core/grid/GridWidget.h"
#include "documents/DocFixture.h"
#include "orders/FrmCmd_C.h"
#include "orders/reservations/FrmRezervari.h"
#include "stock/FrmOfertaStocFIFO.h"
#include "support/FakeDialogs.h"
#include "support/OperatorSteps.h"
#include "support/SessionWait.h"
#include "support/TestSession.h"
#include "support/TypingSteps.h"
#include "support/WindowFixture.h"
#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <optional>

using namespace qir;
using namespace qir::test;

namespace {

class ReservationDbTest : public DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        db().execScript(R"(
insert into magazie (magazie, den_magazie) values ('RS1', 'Sursa'), ('RZ1', 'Rezervari') on conflict do nothing;
insert into articol (articol, um, proc_tva, da_nu_stocabil) values
  ('Rez A', 'BUC', 19, true), ('Rez B', 'BUC', 19, true), ('Rez S', 'ORA', 19, false)
on conflict do nothing;
insert into partener (partener) values ('Client Rez') on conflict do nothing;
)");
        // A: 10 at 5, then 10 at 7; B: 3 at 4
        receipt("2026-11-01", {{"Rez A", "10", "5"}, {"Rez B", "3", "4"}});
        receipt("2026-11-01", {{"Rez A", "10", "7"}});
    }
    void receipt(const QString& data, const QList<std::tuple<QString, QString, QString>>& lines) {
        const QString nr = insertDoc(data, "NIR", {}, "RS1");
        for (const auto& [a, cant, pret] : lines)
            db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                             "values (:d, 'NIR', :nr, :a, 'BUC', :c::numeric, :p::numeric, 19)",
                             {{"d", Value(QDate::fromString(data, Qt::ISODate))},
                              {"nr", Value(nr)},
                              {"a", Value(a)},
                              {"c", Value(cant)},
                              {"p", Value(pret)}});
        db().scalar("select o_stoc_scad(:d, 'NIR', :nr)",
                    {{"d", Value(QDate::fromString(data, Qt::ISODate))}, {"nr", Value(nr)}});
    }
    // An order of 'Client Rez' from RS1 reserving into `dest`, lines "articol cant".
    void order(const QString& nr, const QStringList& lines, const QString& dest = "RZ1") {
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, "
                         "magazie_dest, moneda, curs) values ('2026-11-02', 'Cmd_C', :nr, 'QIR', 'QIR', 'Client Rez', "
                         "'RS1', nullif(:m, ''), 'Lei', 1)",
                         {{"nr", Value(nr)}, {"m", Value(dest)}});
        for (const QString& l : lines) {
            const int sp = l.lastIndexOf(' ');
            db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                             "values ('2026-11-02', 'Cmd_C', :nr, :a, 'BUC', :c::numeric, 100, 19)",
                             {{"nr", Value(nr)}, {"a", Value(l.left(sp))}, {"c", Value(l.mid(sp + 1))}});
        }
    }
    std::optional<QString> refusal(const QString& sql, const Params& p = {}) {
        try {
            db().exec(sql, p);
            return std::nullopt;
        } catch (const DbError& e) {
            EXPECT_TRUE(e.sqlState().startsWith("QR")) << e.sqlState().toStdString();
            return e.message();
        }
    }
    QString reserve(const QString& nr) {
        try {
            return db()
                .scalar("select o_cmdc_rezervare('2026-11-02', 'Cmd_C', :nr, 'QIR')", {{"nr", Value(nr)}})
                .asString();
        } catch (const DbError& e) {
            EXPECT_TRUE(e.sqlState().startsWith("QR")) << e.sqlState().toStdString();
            return "! " + e.message();
        }
    }
    QString text(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).asString(); }
    // "quantity/value" of an article's lots in a warehouse.
    QString stock(const QString& mag, const QString& art) {
        return text("select coalesce(trim_scale(sum(cant_sold)), 0) || '/' || "
                    "coalesce(trim_scale(round(sum(cant_sold * pret), 4)), 0) from view_stoc_lot "
                    "where magazie_sursa = :m and articol = :a",
                    {{"m", Value(mag)}, {"a", Value(art)}});
    }
    QString state(const QString& nr) {
        return text("select case when data_stoc is null then 'nerezervat' when da_nu_scazut_total_stoc then 'complet' "
                    "else 'partial' end from doc where tip_doc = 'Cmd_C' and nr_doc = :nr",
                    {{"nr", Value(nr)}});
    }
    QString receipts(const QString& nr) {
        return text("select coalesce(string_agg(q.articol || ' ' || trim_scale(q.cant) || '@' || trim_scale(q.pret), "
                    "', ' order by n.nr_doc, q.scv), '') from doc n join doc_poz q using (data_doc, tip_doc, nr_doc) "
                    "where n.tip_doc = 'NIR' and n.tip_doc_baza = 'Cmd_C' and n.nr_doc_baza = :nr "
                    "and n.magazie_sursa = 'RZ1' and n.data_stoc is not null",
                    {{"nr", Value(nr)}});
    }
    QString toReserve(const QString& nr) {
        return text("select coalesce(string_agg(articol || ' ' || trim_scale(cant_nerezervata), ', ' order by scv), "
                    "'') from view_rest_de_rezervat_cmd where tip_cmd = 'Cmd_C' and nr_cmd = :nr",
                    {{"nr", Value(nr)}});
    }
};

// A first reservation takes what the source has (FIFO, at the lots' values)
// and receives it in the reservation warehouse at exactly that value; the
// completion takes only what came since; a complete one is refused; the
// cancellation gives every lot back what it gave.
TEST_F(ReservationDbTest, ReserveCompleteRefuseAndCancelMoveExactlyTheTakes) {
    order("R1", {"Rez A 12", "Rez B 5", "Rez S 1"});
    const QString beforeA = stock("RS1", "Rez A");
    const QString beforeB = stock("RS1", "Rez B");
    EXPECT_EQ(beforeA, "20/120");
    EXPECT_EQ(toReserve("R1"), "Rez A 12, Rez B 5");

    const QString nir = reserve("R1");
    ASSERT_FALSE(nir.startsWith("!")) << nir.toStdString();
    ASSERT_FALSE(nir.isEmpty());
    // 10 at 5 + 2 at 7 = 64 over 12; B short by 2
    EXPECT_EQ(receipts("R1"), "Rez A 12@5.333333, Rez B 3@4");
    EXPECT_EQ(stock("RS1", "Rez A"), "8/56");
    EXPECT_EQ(stock("RZ1", "Rez A"), "12/64"); // 12 x 5.333333, to 4 decimals
    EXPECT_EQ(stock("RS1", "Rez B"), "0/0");
    EXPECT_EQ(state("R1"), "partial");
    EXPECT_EQ(text("select data_doc::text from doc where tip_doc = 'NIR' and nr_doc = :n", {{"n", Value(nir)}}),
              "2026-11-02");
    EXPECT_EQ(toReserve("R1"), "Rez B 2");
    EXPECT_EQ(text("select string_agg(scv || ':' || articol || ' ' || trim_scale(cant_rez_initial) || '/' || "
                   "trim_scale(cant_rez_sold), ', ' order by scv) from doc_poz_rez where nr_doc = 'R1'"),
              "1:Rez A 12/12, 2:Rez B 3/3");

    // nothing more in the source: refused, nothing made
    EXPECT_EQ(reserve("R1"), "! Stoc insuficient in magazia RS1: nu s-a rezervat nicio cantitate");
    EXPECT_EQ(text("select count(*) from doc where tip_doc = 'NIR' and nr_doc_baza = 'R1'"), "1");

    // 5 more B: the completion receives the 2 missing only
    receipt("2026-11-01", {{"Rez B", "5", "6"}});
    const QString second = reserve("R1");
    ASSERT_FALSE(second.startsWith("!")) << second.toStdString();
    EXPECT_NE(second, nir);
    EXPECT_EQ(receipts("R1"), "Rez A 12@5.333333, Rez B 3@4, Rez B 2@6");
    EXPECT_EQ(state("R1"), "complet");
    EXPECT_EQ(toReserve("R1"), "");
    EXPECT_EQ(reserve("R1"), "! Rezervarea este deja facuta (rezervare completa)");

    // the receipt of a reservation is not cancelled on its own
    EXPECT_EQ(refusal("select o_stoc_scad_anul('2026-11-02', 'NIR', :n)", {{"n", Value(nir)}}).value_or("(accepted)"),
              "Document creat prin rezervare stoc! Folositi anularea rezervarii din Comanda Client!");

    ASSERT_FALSE(refusal("select o_stoc_rezervare_anul('2026-11-02', 'Cmd_C', 'R1')"));
    EXPECT_EQ(stock("RS1", "Rez A"), beforeA);
    EXPECT_EQ(stock("RS1", "Rez B"), "8/42"); // 3 at 4 + 5 at 6, as before the reservation
    EXPECT_EQ(stock("RZ1", "Rez A"), "0/0");
    EXPECT_EQ(text("select count(*) from doc where tip_doc = 'NIR' and nr_doc_baza = 'R1'"), "0");
    EXPECT_EQ(state("R1"), "nerezervat");
    EXPECT_EQ(toReserve("R1"), "Rez A 12, Rez B 5");
    Q_UNUSED(beforeB);
}

// Refusals change nothing: a missing or equal reservation warehouse, a
// closed or cancelled order, no stock at all, nothing to cancel. An order
// number with a quote reaches the functions unchanged. (A reservation
// delivered from since: ReservationAfterDeliveryTest.)
TEST_F(ReservationDbTest, RefusalsChangeNothing) {
    order("N1", {"Rez A 2"}, "");
    order("N2", {"Rez A 2"}, "RS1");
    order("N3", {"Rez A 2"});
    db().execCommand("update doc set data_anulare = now() where nr_doc = 'N3'");
    order("N4", {"Rez S 2"});
    order("N5", {"Rez A 1"});
    struct Case {
        const char* nr;
        const char* text;
    };
    const Case cases[] = {
        {"N1", "! Rezervarea nu este permisa: magazia de rezervare necompletata"},
        {"N2", "! Rezervarea nu este permisa: magazia de rezervare este aceeasi cu magazia sursa"},
        {"N3", "! Rezervarea nu este permisa: documentul este anulat"},
        {"N4", "! Nu exista cantitati ramase de rezervat!"}, // a service is never reserved
        {"NX", "! Documentul Cmd_C NX din 02.11.2026 nu exista."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reserve(c.nr), c.text) << c.nr;
        EXPECT_EQ(state(c.nr), c.nr == QString("NX") ? "" : "nerezervat") << c.nr;
    }
    EXPECT_EQ(text("select count(*) from doc where tip_doc = 'NIR' and tip_doc_baza = 'Cmd_C'"), "0");
    EXPECT_EQ(refusal("select o_rezervare_anul('2026-11-02', 'Cmd_C', 'N5')").value_or("(accepted)"),
              "Nu exista rezervare de anulat");
    EXPECT_EQ(refusal("select o_cmdc_rezervare_anul_pozitie('2026-11-02', 'Cmd_C', 'LX', 1)").value_or("(accepted)"),
              "Documentul Cmd_C LX din 02.11.2026 nu exista.");

    // a quoted number
    order("Q'1", {"Rez A 1"});
    EXPECT_FALSE(reserve("Q'1").startsWith("!"));
    EXPECT_EQ(state("Q'1"), "complet");
}

// Two operators reserve one order at once: the second waits for the order the
// first holds, then finds it completely reserved. One receipt, one refusal.
TEST_F(ReservationDbTest, TwoReservationsOfOneOrderAtOnceGiveOneReceiptAndOneRefusal) {
    order("C1", {"Rez A 12"});
    auto holder = newConnection();
    auto other = newConnection();
    const int otherPid = backendPid(*other);
    holder->execCommand("begin");
    holder->scalar("select o_cmdc_rezervare('2026-11-02', 'Cmd_C', 'C1', 'QIR')");
    SessionThread second([&] { other->scalar("select o_cmdc_rezervare('2026-11-02', 'Cmd_C', 'C1', 'QIR')"); });
    EXPECT_TRUE(waitsForLock(db(), otherPid, second.finished()));
    holder->execCommand("commit");
    EXPECT_EQ(second.join().value_or("(accepted)"), "Rezervarea este deja facuta (rezervare completa)");
    EXPECT_EQ(text("select count(*) from doc where tip_doc = 'NIR' and nr_doc_baza = 'C1'"), "1");
    EXPECT_EQ(receipts("C1"), "Rez A 12@5.333333");
    EXPECT_EQ(stock("RS1", "Rez A"), "8/56");
}

// "Anuleaza Rezervarea pozitiei": one line's reservation (both of its steps)
// leaves the reservation warehouse and its takes go back to the lots they came
// from, at their values; the other line keeps its reservation; a receipt left
// empty goes; the order is stamped again each time and can be reserved again.
TEST_F(ReservationDbTest, LineCancellationGivesBackExactlyWhatTheLineTook) {
    order("L1", {"Rez A 12", "Rez B 5"});
    ASSERT_FALSE(reserve("L1").startsWith("!"));
    receipt("2026-11-01", {{"Rez B", "5", "6"}});
    ASSERT_FALSE(reserve("L1").startsWith("!")); // B completed: 3 at 4, then 2 at 6
    EXPECT_EQ(receipts("L1"), "Rez A 12@5.333333, Rez B 3@4, Rez B 2@6");
    EXPECT_EQ(state("L1"), "complet");
    auto cancel = [&](int scv) {
        return refusal("select o_cmdc_rezervare_anul_pozitie('2026-11-02', 'Cmd_C', 'L1', :s)", {{"s", Value(scv)}});
    };

    EXPECT_EQ(cancel(2).value_or("(accepted)"), "(accepted)");
    EXPECT_EQ(stock("RS1", "Rez B"), "8/42"); // 3 at 4 + 5 at 6, as before any reservation
    EXPECT_EQ(stock("RZ1", "Rez B"), "0/0");
    EXPECT_EQ(stock("RS1", "Rez A"), "8/56"); // line 1 keeps what it took
    EXPECT_EQ(stock("RZ1", "Rez A"), "12/64");
    EXPECT_EQ(receipts("L1"), "Rez A 12@5.333333");
    EXPECT_EQ(text("select count(*) from doc where tip_doc = 'NIR' and nr_doc_baza = 'L1'"), "1"); // the empty one went
    EXPECT_EQ(state("L1"), "partial");
    EXPECT_EQ(toReserve("L1"), "Rez B 5");
    EXPECT_EQ(text("select string_agg(scv || ':' || articol, ', ') from doc_poz_rez where nr_doc = 'L1'"), "1:Rez A");
    EXPECT_EQ(text("select count(*) from actiuni_doc where tip_doc = 'Cmd_C' and nr_doc = 'L1' "
                   "and ce = 'anulare rezervare pozitia 2'"),
              "1");

    // nothing left to cancel on the line: refused, nothing moves
    EXPECT_EQ(cancel(2).value_or("(accepted)"), "Pozitia 2 nu are rezervare de anulat");
    EXPECT_EQ(cancel(9).value_or("(accepted)"), "Pozitia 9 nu are rezervare de anulat");
    EXPECT_EQ(stock("RS1", "Rez B"), "8/42");

    EXPECT_EQ(cancel(1).value_or("(accepted)"), "(accepted)");
    EXPECT_EQ(stock("RS1", "Rez A"), "20/120");
    EXPECT_EQ(stock("RZ1", "Rez A"), "0/0");
    EXPECT_EQ(text("select count(*) from doc where tip_doc = 'NIR' and nr_doc_baza = 'L1'"), "0");
    EXPECT_EQ(state("L1"), "nerezervat");
    EXPECT_EQ(toReserve("L1"), "Rez A 12, Rez B 5");

    // reserved again from the lots as they were
    ASSERT_FALSE(reserve("L1").startsWith("!"));
    EXPECT_EQ(receipts("L1"), "Rez A 12@5.333333, Rez B 5@4.8"); // 3 at 4 + 2 at 6 over 5
    EXPECT_EQ(state("L1"), "complet");
}

// Two operators cancel the same line's reservation at once: the second waits
// for the order the first holds, then finds nothing to cancel. The lots get
// the line's takes back once.
TEST_F(ReservationDbTest, TwoCancellationsOfOneLineAtOnceGiveOneCancellationAndOneRefusal) {
    order("L3", {"Rez A 12"});
    ASSERT_FALSE(reserve("L3").startsWith("!"));
    auto holder = newConnection();
    auto other = newConnection();
    const int otherPid = backendPid(*other);
    holder->execCommand("begin");
    holder->scalar("select o_cmdc_rezervare_anul_pozitie('2026-11-02', 'Cmd_C', 'L3', 1)");
    SessionThread second(
        [&] { other->scalar("select o_cmdc_rezervare_anul_pozitie('2026-11-02', 'Cmd_C', 'L3', 1)"); });
    EXPECT_TRUE(waitsForLock(db(), otherPid, second.finished()));
    holder->execCommand("commit");
    EXPECT_EQ(second.join().value_or("(accepted)"), "Pozitia 1 nu are rezervare de anulat");
    EXPECT_EQ(stock("RS1", "Rez A"), "20/120");
    EXPECT_EQ(stock("RZ1", "Rez A"), "0/0");
    EXPECT_EQ(state("L3"), "nerezervat");
}

// A reservation only takes: an order with a negative line to reserve is
// refused with the line named, and nothing moves (a negative line would come
// back into the source as stock never received).
TEST_F(ReservationDbTest, NegativeLinesAreNotReserved) {
    order("G1", {"Rez A 1", "Rez A -2"});
    EXPECT_EQ(reserve("G1"), "! Pozitia 2 (Rez A) are cantitate negativa: se rezerva doar cantitati pozitive");
    EXPECT_EQ(stock("RS1", "Rez A"), "20/120");
    EXPECT_EQ(stock("RZ1", "Rez A"), "0/0");
    EXPECT_EQ(state("G1"), "nerezervat");
    EXPECT_EQ(text("select count(*) from doc where tip_doc = 'NIR' and nr_doc_baza = 'G1'"), "0");
    EXPECT_EQ(text("select count(*) from doc_poz_stoc where nr_doc_e = 'G1'"), "0");
}

// Reserved goods belong to the document that reserved them. Two orders and a
// needs document reserve into one warehouse; a delivery note of one order,
// the needs document's voucher and a plain voucher from the warehouse's
// parent each take only what is theirs (or nothing); every undelivered
// reservation is cancelled in turn. The ledger holds after every step.
class ReservationOwnerTest : public ReservationDbTest {
protected:
    void SetUp() override {
        ReservationDbTest::SetUp();
        db().execScript(R"(
insert into magazie (magazie, den_magazie) values ('RP1', 'Depozit') on conflict do nothing;
update magazie set magazie_sup = 'RP1' where magazie = 'RZ1';
)");
    }
    void ledger(const char* step) {
        const QStringList v = ledgerViolations(db());
        EXPECT_TRUE(v.isEmpty()) << step << ": " << v.join("; ").toStdString();
    }
    // What each reserving document still holds in the reservation warehouse.
    QString held(const QString& nr) {
        return text(
            "select coalesce(trim_scale(sum(o_stoc_lot_sold(q.data_doc, q.tip_doc, q.nr_doc, q.scv))), 0) || '/' "
            "|| coalesce(trim_scale(round(sum(o_stoc_lot_sold(q.data_doc, q.tip_doc, q.nr_doc, q.scv) * q.pret), "
            "4)), 0) from doc n join doc_poz q using (data_doc, tip_doc, nr_doc) "
            "where n.tip_doc = 'NIR' and n.nr_doc_baza = :nr and n.data_stoc is not null",
            {{"nr", Value(nr)}});
    }
    // A delivery note of order `nr` in `mag` for its line 1, made from it.
    QString orderNote(const QString& nr, const QString& cant, const QString& mag = "RZ1") {
        const QString avz = insertDoc("2026-11-05", "AVZ_C", {}, mag);
        db().execCommand("update doc set partener = 'Client Rez' where tip_doc = 'AVZ_C' and nr_doc = :n",
                         {{"n", Value(avz)}});
        db().exec("select o_gen_link('2026-11-05', 'AVZ_C', :n, '2026-11-02', 'Cmd_C', :o)",
                  {{"n", Value(avz)}, {"o", Value(nr)}});
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva, "
                         "data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial) "
                         "values ('2026-11-05', 'AVZ_C', :n, 'Rez A', 'BUC', :c::numeric, 100, 19, "
                         "'2026-11-02', 'Cmd_C', :o, 1)",
                         {{"n", Value(avz)}, {"c", Value(cant)}, {"o", Value(nr)}});
        return avz;
    }
    std::optional<QString> operate(const QString& tip, const QString& nr, const QString& data = "2026-11-05") {
        return refusal("select o_stoc_scad(:d, :t, :n)",
                       {{"d", Value(QDate::fromString(data, Qt::ISODate))}, {"t", Value(tip)}, {"n", Value(nr)}});
    }
};

TEST_F(ReservationOwnerTest, ReservedLotsAreTakenOnlyByTheirReservationsDocuments) {
    // RS1 A: 10 at 5, 10 at 7
    order("W1", {"Rez A 5"});
    ASSERT_FALSE(reserve("W1").startsWith("!")); // 5 at 5
    order("W2", {"Rez A 4"});
    ASSERT_FALSE(reserve("W2").startsWith("!")); // 4 at 5
    // the needs document: 1 at 5 + 2 at 7 = 19
    db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, magazie_dest, "
                     "moneda, curs) values ('2026-11-02', 'NecCom', 'WN1', 'QIR', 'QIR', 'RS1', 'RZ1', 'Lei', 1)");
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant) "
                     "values ('2026-11-02', 'NecCom', 'WN1', 'Rez A', 'BUC', 3)");
    db().scalar("select o_rezervare_verif('2026-11-02', 'NecCom', 'WN1')");
    db().scalar("select o_stoc_scad('2026-11-02', 'NecCom', 'WN1')");
    db().scalar(
        "select o_gen_generare_nir('2026-11-02', 'NIR', '', 'RZ1', 'QIR', 'QIR', '2026-11-02', 'NecCom', 'WN1')");
    const QString nirN = text("select nr_doc from doc where tip_doc = 'NIR' and nr_doc_baza = 'WN1'");
    ASSERT_FALSE(operate("NIR", nirN, "2026-11-02"));
    EXPECT_EQ(held("W1"), "5/25");
    EXPECT_EQ(held("W2"), "4/20");
    EXPECT_EQ(held("WN1"), "3/19");
    EXPECT_EQ(stock("RS1", "Rez A"), "8/56");
    ledger("reserved");

    // another order's reservation is not taken by a further reservation from the parent
    order("W3", {"Rez A 9"});
    db().execCommand("update doc set magazie_sursa = 'RP1', magazie_dest = 'RS1' where nr_doc = 'W3'");
    EXPECT_EQ(reserve("W3"), "! Stoc insuficient in magazia RP1: nu s-a rezervat nicio cantitate");

    // W2's note in the reservation warehouse takes W2's goods, not W1's older lot
    const QString n2 = orderNote("W2", "2");
    ASSERT_FALSE(operate("AVZ_C", n2));
    EXPECT_EQ(held("W1"), "5/25");
    EXPECT_EQ(held("W2"), "2/10");
    EXPECT_EQ(held("WN1"), "3/19");
    EXPECT_EQ(toReserve("W1"), "");
    EXPECT_EQ(toReserve("W2"), "");
    ledger("W2 delivered 2");
    // more than W2 holds: refused, nobody else's goods taken
    const QString n2b = orderNote("W2", "3");
    EXPECT_EQ(operate("AVZ_C", n2b).value_or("(accepted)"), "Stoc insuficient la pozitia 1 (Rez A)");
    EXPECT_EQ(held("W1"), "5/25");
    EXPECT_EQ(held("W2"), "2/10");
    ledger("W2 refused");

    // a note of no reservation and a plain voucher from the parent find nothing
    const QString plain = insertDoc("2026-11-05", "AVZ_C", {}, "RZ1");
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                     "values ('2026-11-05', 'AVZ_C', :n, 'Rez A', 'BUC', 1, 100, 19)",
                     {{"n", Value(plain)}});
    EXPECT_EQ(operate("AVZ_C", plain).value_or("(accepted)"), "Stoc insuficient la pozitia 1 (Rez A)");
    const QString bc = insertDoc("2026-11-05", "BC", {}, "RP1");
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant) "
                     "values ('2026-11-05', 'BC', :n, 'Rez A', 'BUC', 1)",
                     {{"n", Value(bc)}});
    EXPECT_EQ(operate("BC", bc).value_or("(accepted)"), "Stoc insuficient la pozitia 1 (Rez A)");
    // nor does the stock offer show them as available
    db().scalar("select o_stoc_scad_oferta_stoc('2026-11-05', 'BC', :n)", {{"n", Value(bc)}});
    EXPECT_EQ(text("select count(*) from pg_temp.tmp_ofertafifo where nr_doc_i is not null"), "0");
    db().execCommand("drop table if exists pg_temp.tmp_ofertafifo");
    db().execCommand("drop table if exists pg_temp.tmp_cerereoperare");
    EXPECT_EQ(held("W1"), "5/25");
    EXPECT_EQ(held("WN1"), "3/19");
    ledger("others refused");

    // the needs document's voucher consumes its own 3, at their 19
    db().scalar("select o_productie_gen_bc_din_necesar('2026-11-02', 'NecCom', 'WN1', '2026-11-05', 'BC', '', 'QIR')");
    const QString bcN = text("select nr_doc from doc where tip_doc = 'BC' and nr_doc_baza = 'WN1'");
    ASSERT_FALSE(operate("BC", bcN));
    EXPECT_EQ(text("select trim_scale(sum(s.cant)) || '/' || trim_scale(round(sum(s.cant * q.pret), 4)) "
                   "from doc_poz_stoc s join doc_poz q on (q.data_doc, q.tip_doc, q.nr_doc, q.scv) = "
                   "(s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i) where s.tip_doc_e = 'BC' and s.nr_doc_e = :n",
                   {{"n", Value(bcN)}}),
              "3/19");
    EXPECT_EQ(held("W1"), "5/25");
    EXPECT_EQ(held("W2"), "2/10");
    EXPECT_EQ(held("WN1"), "0/0");
    ledger("needs consumed");

    // W1 delivered nothing: its cancellation goes through, its lot gets back 5 at 5
    EXPECT_EQ(refusal("select o_cmdc_rezervare_anul('2026-11-02', 'Cmd_C', 'W1')").value_or("(accepted)"),
              "(accepted)");
    EXPECT_EQ(held("W1"), "0/0");
    EXPECT_EQ(stock("RS1", "Rez A"), "13/81");
    EXPECT_EQ(toReserve("W1"), "Rez A 5");
    ledger("W1 cancelled");
    // W2's note cancelled, then its reservation: 4 at 5 back
    ASSERT_FALSE(refusal("select o_stoc_scad_anul('2026-11-05', 'AVZ_C', :n)", {{"n", Value(n2)}}));
    EXPECT_EQ(held("W2"), "4/20");
    EXPECT_EQ(refusal("select o_cmdc_rezervare_anul('2026-11-02', 'Cmd_C', 'W2')").value_or("(accepted)"),
              "(accepted)");
    EXPECT_EQ(stock("RS1", "Rez A"), "17/101");
    EXPECT_EQ(stock("RZ1", "Rez A"), "0/0");
    ledger("W2 cancelled");
    // the needs document's voucher cancelled and deleted, then its reservation: the source whole again
    ASSERT_FALSE(refusal("select o_stoc_scad_anul('2026-11-05', 'BC', :n)", {{"n", Value(bcN)}}));
    EXPECT_EQ(held("WN1"), "3/19");
    db().execCommand("delete from doc where tip_doc = 'BC' and nr_doc = :n", {{"n", Value(bcN)}});
    EXPECT_EQ(refusal("select o_rezervare_anul('2026-11-02', 'NecCom', 'WN1')").value_or("(accepted)"), "(accepted)");
    EXPECT_EQ(stock("RS1", "Rez A"), "20/120");
    EXPECT_EQ(stock("RZ1", "Rez A"), "0/0");
    ledger("needs cancelled");
}

// "GenDoc" on a reserved order delivers the reserved goods: a note in the
// reservation warehouse for what the lines hold there, taking the order's
// lots; only what was never reserved comes from the source, in a note of its
// own. The source is not discharged a second time.
TEST_F(ReservationOwnerTest, GeneratedNoteDeliversTheReservedGoodsAndOnlyTheRestFromTheSource) {
    order("D1", {"Rez A 5", "Rez B 5"});
    ASSERT_FALSE(reserve("D1").startsWith("!")); // A 5 at 5; B 3 at 4 (all the source had)
    // the completion's offer: B's 2 still to take, the 3 the order holds in its reservation warehouse
    db().scalar("select o_stoc_scad_oferta_stoc('2026-11-02', 'Cmd_C', 'D1')");
    EXPECT_EQ(text("select string_agg(articol || ' ' || trim_scale(cant_necesar) || '/' || trim_scale(cant_sold_dest), "
                   "', ') from (select distinct articol, cant_necesar, cant_sold_dest from pg_temp.tmp_ofertafifo) x"),
              "Rez B 2/3");
    db().execCommand("drop table if exists pg_temp.tmp_ofertafifo");
    db().execCommand("drop table if exists pg_temp.tmp_cerereoperare");
    receipt("2026-11-01", {{"Rez B", "5", "6"}});
    EXPECT_EQ(stock("RS1", "Rez A"), "15/95");
    EXPECT_EQ(stock("RS1", "Rez B"), "5/30");
    ledger("reserved");
    const QString first = text("select pnrdoc from o_gen_generare_doc_din_doc_conversie('QIR', '2026-11-02', 'Cmd_C', "
                               "'D1', null, '2026-11-06', 'AVZ_C', 'Lei', 'cursBNR', null)");
    EXPECT_EQ(
        text("select string_agg(d.magazie_sursa || ':' || q.articol || ' ' || trim_scale(q.cant), ', ' "
             "order by d.magazie_sursa desc, q.articol) from doc d join doc_poz q using (data_doc, tip_doc, nr_doc) "
             "where d.tip_doc = 'AVZ_C' and d.nr_doc_baza = 'D1'"),
        "RZ1:Rez A 5, RZ1:Rez B 3, RS1:Rez B 2");
    EXPECT_EQ(text("select magazie_sursa from doc where tip_doc = 'AVZ_C' and nr_doc = :n", {{"n", Value(first)}}),
              "RZ1");
    const QStringList notes =
        text("select string_agg(nr_doc, ',' order by nr_doc) from doc where tip_doc = 'AVZ_C' and nr_doc_baza = 'D1'")
            .split(',');
    for (const QString& n : notes) ASSERT_FALSE(operate("AVZ_C", n, "2026-11-06")) << n.toStdString();
    EXPECT_EQ(stock("RS1", "Rez A"), "15/95"); // not taken again
    EXPECT_EQ(stock("RZ1", "Rez A"), "0/0");
    EXPECT_EQ(stock("RZ1", "Rez B"), "0/0");
    EXPECT_EQ(stock("RS1", "Rez B"), "3/18"); // 2 of the 5 at 6
    EXPECT_EQ(held("D1"), "0/0");
    EXPECT_EQ(text("select trim_scale(sum(cant_rest)) from view_cmdc_poz_rest where nr_doc = 'D1'"), "0");
    ledger("delivered");
}

// Goods the client sends back from a note delivered out of a reservation go
// back into the reservation's lots, where only the order's documents take
// them: a transfer to the free warehouse finds no stock. The line's
// reservation cancelled ("Anuleaza Rezervarea pozitiei") sends what the line
// still holds there back to the source warehouse, by a transfer made from
// the order and its receipt: no longer reserved for the order, sold freely.
// "Anulare Rezervare" of the whole order does the same, line by line. The
// ledger holds after every step.
TEST_F(ReservationOwnerTest, GoodsReturnedToAReservationAreFreedByItsCancellation) {
    order("T1", {"Rez A 5"});
    ASSERT_FALSE(reserve("T1").startsWith("!")); // 5 at 5
    const QString note = text("select pnumere from o_gen_doc_din_rest_livr_cmdc('QIR', '2026-11-05', 'AVZ_C', "
                              "'Lei', '2026-11-02', 'Cmd_C', 'T1')");
    ASSERT_FALSE(operate("AVZ_C", note));
    // the client sends 2 back, by lots
    auto giveBack = [&](const QString& from, const QString& nr, const QString& cant) {
        insertDoc("2026-11-06", "AVZ_C", nr, "RZ1");
        db().execCommand("update doc set partener = 'Client Rez' where tip_doc = 'AVZ_C' and nr_doc = :n",
                         {{"n", Value(nr)}});
        db().scalar("select o_aviz_retur_candidati('AVZ_C', 'Client Rez')");
        db().execCommand("update temp_selectie_avize_retur set selectat = true "
                         "where session_key = qir_session_key() and nr_doc = :n",
                         {{"n", Value(from)}});
        db().scalar("select o_aviz_retur_loturi()");
        db().execCommand("update temp_genavzretur set cant_retur = :c::numeric where session_key = qir_session_key()",
                         {{"c", Value(cant)}});
        return refusal("select o_aviz_retur_pe_loturi('2026-11-06', 'AVZ_C', :n)", {{"n", Value(nr)}});
    };
    ASSERT_FALSE(giveBack(note, "T1R", "2"));
    auto line = [&](const QString& nr) {
        return text("select trim_scale(cant_livrata) || '/' || trim_scale(cant_rez) || '/' || trim_scale(cant_rest) "
                    "from view_cmdc_poz_rest where tip_doc = 'Cmd_C' and nr_doc = :n",
                    {{"n", Value(nr)}});
    };
    EXPECT_EQ(line("T1"), "3/5/2"); // delivered / reserved / rest
    EXPECT_EQ(stock("RZ1", "Rez A"), "2/10");
    EXPECT_EQ(held("T1"), "2/10");
    ledger("returned");
    // only the order's documents take them
    const QString bt = insertDoc("2026-11-07", "BT", "TB1", "RZ1");
    db().execCommand("update doc set magazie_dest = 'RS1' where tip_doc = 'BT' and nr_doc = :n", {{"n", Value(bt)}});
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                     "values ('2026-11-07', 'BT', :n, 'Rez A', 'BUC', 2, 5, 19)",
                     {{"n", Value(bt)}});
    EXPECT_EQ(operate("BT", bt, "2026-11-07").value_or("(accepted)"), "Stoc insuficient la pozitia 1 (Rez A)");
    db().execCommand("delete from doc where tip_doc = 'BT' and nr_doc = :n", {{"n", Value(bt)}});

    // the line's reservation cancelled: the 2 go back to the source
    EXPECT_EQ(refusal("select o_cmdc_rezervare_anul_pozitie('2026-11-02', 'Cmd_C', 'T1', 1)").value_or("(accepted)"),
              "(accepted)");
    EXPECT_EQ(stock("RZ1", "Rez A"), "0/0");
    EXPECT_EQ(stock("RS1", "Rez A"), "17/105"); // 10 at 7, 5 at 5, the 2 back at 5
    EXPECT_EQ(held("T1"), "0/0");
    EXPECT_EQ(line("T1"), "3/3/2");
    EXPECT_EQ(text("select string_agg(d.tip_doc || ' ' || d.magazie_sursa || '>' || coalesce(d.magazie_dest, '') || "
                   "' ' || d.tip_doc_baza || ' ' || (d.data_stoc is not null), ', ' order by d.tip_doc) from doc d "
                   "where d.tip_doc in ('BT', 'NIR') and (d.nr_doc_baza = 'T1' and d.tip_doc_baza = 'Cmd_C' "
                   "and d.tip_doc = 'BT' or d.tip_doc_baza = 'BT')"),
              "BT RZ1>RS1 Cmd_C true, NIR RS1> BT true");
    ledger("freed");
    EXPECT_EQ(refusal("select o_cmdc_rezervare_anul_pozitie('2026-11-02', 'Cmd_C', 'T1', 1)").value_or("(accepted)"),
              "Pozitia 1 nu are rezervare de anulat");
    // sold freely: another client's note takes all of the source's A
    const QString sale = insertDoc("2026-11-08", "AVZ_C", "TS1", "RS1");
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                     "values ('2026-11-08', 'AVZ_C', :n, 'Rez A', 'BUC', 17, 100, 19)",
                     {{"n", Value(sale)}});
    EXPECT_EQ(operate("AVZ_C", sale, "2026-11-08").value_or("(accepted)"), "(accepted)");
    EXPECT_EQ(stock("RS1", "Rez A"), "0/0");
    ledger("sold");

    // the whole order's cancellation, after a return of 1 of B's 3
    order("T2", {"Rez B 3"});
    ASSERT_FALSE(reserve("T2").startsWith("!")); // 3 at 4
    const QString noteB = text("select pnumere from o_gen_doc_din_rest_livr_cmdc('QIR', '2026-11-05', 'AVZ_C', "
                               "'Lei', '2026-11-02', 'Cmd_C', 'T2')");
    ASSERT_FALSE(operate("AVZ_C", noteB));
    ASSERT_FALSE(giveBack(noteB, "T2R", "1"));
    EXPECT_EQ(stock("RZ1", "Rez B"), "1/4");
    EXPECT_EQ(refusal("select o_cmdc_rezervare_anul('2026-11-02', 'Cmd_C', 'T2')").value_or("(accepted)"),
              "(accepted)");
    EXPECT_EQ(stock("RZ1", "Rez B"), "0/0");
    EXPECT_EQ(stock("RS1", "Rez B"), "1/4");
    EXPECT_EQ(line("T2"), "2/2/1");
    EXPECT_EQ(refusal("select o_cmdc_rezervare_anul('2026-11-02', 'Cmd_C', 'T2')").value_or("(accepted)"),
              "Nu exista rezervare de anulat");
    ledger("order cancelled");
}

// A reserved order after a partial delivery. An order of 10 C reserved from
// RS1 (at 5) into RZ1; a note of its rest lowered to 6 and operated: RZ1
// holds 4. Each row takes such an order (or its unreserved twin, whose note
// came from RS1) through one change, then reads its line (delivered /
// reserved / rest @ price), what it holds in RZ1, what RS1 got back, and
// its state; the delivered note stays operated and the ledger holds after
// every row.
class ReservationAfterDeliveryTest : public ReservationOwnerTest {
protected:
    void SetUp() override {
        ReservationOwnerTest::SetUp();
        db().execScript("insert into articol (articol, um, proc_tva, da_nu_stocabil) values ('Rez C', 'BUC', 19, true) "
                        "on conflict do nothing");
        receipt("2026-11-01", {{"Rez C", "600", "5"}});
    }
    // The order `nr` of 10 C, reserved or not, and its note of 6 operated;
    // returns the note's number.
    QString deliveredOrder(const QString& nr, bool reserved) {
        order(nr, {"Rez C 10"});
        if (reserved) EXPECT_FALSE(reserve(nr).startsWith("!")) << nr.toStdString();
        const QString note = noteOfTheRest(nr);
        db().execCommand("update doc_poz set cant = 6 where tip_doc = 'AVZ_C' and nr_doc = :n", {{"n", Value(note)}});
        EXPECT_FALSE(operate("AVZ_C", note)) << nr.toStdString();
        return note;
    }
    // "Generare Document din rest de livrat in limita stocului" (a note).
    QString noteOfTheRest(const QString& nr, Connection* c = nullptr) {
        return (c ? *c : db())
            .scalar("select pnumere from o_gen_doc_din_rest_livr_cmdc('QIR', '2026-11-05', 'AVZ_C', 'Lei', "
                    "'2026-11-02', 'Cmd_C', :nr)",
                    {{"nr", Value(nr)}})
            .asString();
    }
    QString line(const QString& nr) {
        return text("select trim_scale(cant_livrata) || '/' || trim_scale(cant_rez) || '/' || trim_scale(cant_rest) "
                    "|| '@' || trim_scale(pret) from view_cmdc_poz_rest where tip_doc = 'Cmd_C' and nr_doc = :n",
                    {{"n", Value(nr)}});
    }
    // RS1's C as "quantity/value", and what it gained from `before`.
    QString source() { return stock("RS1", "Rez C"); }
    static QString gained(const QString& before, const QString& after) {
        const QStringList b = before.split('/');
        const QStringList a = after.split('/');
        return (Decimal::parse(a[0]) - Decimal::parse(b[0])).normalized().toString() + '/' +
               (Decimal::parse(a[1]) - Decimal::parse(b[1])).normalized().toString();
    }
    bool operated(const QString& tip, const QString& nr) {
        return text("select (data_stoc is not null)::text from doc where tip_doc = :t and nr_doc = :n",
                    {{"t", Value(tip)}, {"n", Value(nr)}}) == "true";
    }
    // The note of order `nr` operated (`true`) or not operated yet.
    QString noteOf(const QString& nr, bool operatedNote = true) {
        return text("select max(p.nr_doc) from doc_poz p join doc h using (data_doc, tip_doc, nr_doc) "
                    "where p.tip_doc = 'AVZ_C' and p.tip_doc_initial = 'Cmd_C' and p.nr_doc_initial = :n "
                    "and (h.data_stoc is not null) = :o",
                    {{"n", Value(nr)}, {"o", Value(operatedNote)}});
    }
    // The client's return by lots of `cant` C of order `nr`'s operated note,
    // prepared on `c` up to its last step: the return note `nr`R in RZ1 dated
    // 06.11.2026 and the quantity typed; returnByLots runs that step.
    void prepareReturn(Connection& c, const QString& nr, const QString& cant) {
        const QString note = noteOf(nr);
        c.execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, moneda, "
                      "curs) values ('2026-11-06', 'AVZ_C', :r, 'QIR', 'QIR', 'Client Rez', 'RZ1', 'Lei', 1)",
                      {{"r", Value(nr + 'R')}});
        c.scalar("select o_aviz_retur_candidati('AVZ_C', 'Client Rez')");
        c.execCommand("update temp_selectie_avize_retur set selectat = (nr_doc = :n) "
                      "where session_key = qir_session_key()",
                      {{"n", Value(note)}});
        c.scalar("select o_aviz_retur_loturi()");
        c.execCommand("update temp_genavzretur set cant_retur = :c::numeric where session_key = qir_session_key()",
                      {{"c", Value(cant)}});
    }
    // A return note `nr`S in RZ1 dated 06.11.2026 of `cant` C, its line
    // naming the line of order `nr`'s operated note (not operated yet).
    void returnNote(const QString& nr, const QString& cant) {
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, "
                         "moneda, curs) values ('2026-11-06', 'AVZ_C', :r, 'QIR', 'QIR', 'Client Rez', 'RZ1', 'Lei', 1)",
                         {{"r", Value(nr + 'S')}});
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva, "
                         "data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial) "
                         "values ('2026-11-06', 'AVZ_C', :r, 'Rez C', 'BUC', -(:c::numeric), 100, 19, "
                         "'2026-11-05', 'AVZ_C', :n, 1)",
                         {{"r", Value(nr + 'S')}, {"c", Value(cant)}, {"n", Value(noteOf(nr))}});
    }
    static inline const QString returnByLots = "select o_aviz_retur_pe_loturi('2026-11-06', 'AVZ_C', :nr || 'R')";
    // A transfer made from order `nr` out of its reservation warehouse to
    // RP1, of `cant` C, operated: goods gone by another road than a note.
    QString transferOut(const QString& nr, const QString& cant) {
        const QString bt = insertDoc("2026-11-05", "BT", {}, "RZ1");
        db().execCommand("update doc set magazie_dest = 'RP1', partener = 'Client Rez' where tip_doc = 'BT' "
                         "and nr_doc = :n",
                         {{"n", Value(bt)}});
        db().exec("select o_gen_link('2026-11-05', 'BT', :n, '2026-11-02', 'Cmd_C', :o)",
                  {{"n", Value(bt)}, {"o", Value(nr)}});
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                         "values ('2026-11-05', 'BT', :n, 'Rez C', 'BUC', :c::numeric, 5, 19)",
                         {{"n", Value(bt)}, {"c", Value(cant)}});
        EXPECT_FALSE(operate("BT", bt));
        return bt;
    }
};

// Lowered, repriced, raised and cancelled, each beside its twin; the
// reservation warehouse keeps what is left to deliver, no more, and what
// leaves it goes back to RS1 at the lots' value, by a transfer and its
// receipt made from the order.
TEST_F(ReservationAfterDeliveryTest, TheOrderIsChangedAndFreedAsItsRestAsks) {
    const QString lower8 = "update doc_poz set cant = 8 where tip_doc = 'Cmd_C' and nr_doc = :nr";
    const QString cancel = "select o_cmdc_rezervare_anul('2026-11-02', 'Cmd_C', :nr)";
    const QString cancelLine = "select o_cmdc_rezervare_anul_pozitie('2026-11-02', 'Cmd_C', :nr, 1)";
    const auto none = [](const QString&) { return QString(); };
    const auto lowered8 = [this](const QString& nr) {
        db().execCommand("update doc_poz set cant = 8 where tip_doc = 'Cmd_C' and nr_doc = :n", {{"n", Value(nr)}});
        return QString();
    };
    const QString raise10 = "update doc_poz set cant = 10 where tip_doc = 'Cmd_C' and nr_doc = :nr";
    const auto close = [this](const QString& nr) {
        db().execCommand("update doc set data_inchidere = current_date where tip_doc = 'Cmd_C' and nr_doc = :n",
                         {{"n", Value(nr)}});
        return QString();
    };
    const QString closeSql = "update doc set data_inchidere = current_date where tip_doc = 'Cmd_C' and nr_doc = :nr";
    const QString lower6at90 = "update doc_poz set cant = 6, pret = 90 where tip_doc = 'Cmd_C' and nr_doc = :nr";
    const auto repriced90 = [this](const QString& nr) {
        db().execCommand("update doc_poz set pret = 90 where tip_doc = 'Cmd_C' and nr_doc = :n", {{"n", Value(nr)}});
        return QString();
    };
    // returns "order;its reservation receipt": the refusal names both
    const auto lowered6 = [this](const QString& nr) {
        db().execCommand("update doc_poz set cant = 6 where tip_doc = 'Cmd_C' and nr_doc = :n", {{"n", Value(nr)}});
        return nr + ';' +
               text("select nr_doc from doc where tip_doc = 'NIR' and tip_doc_baza = 'Cmd_C' and nr_doc_baza = :n",
                    {{"n", Value(nr)}});
    };
    struct Case {
        const char* what;
        bool reserved;
        std::function<QString(const QString&)> before; // returns the document a refusal names
        QString action;
        const char* refusal; // "%1": the document `before` returned; null: accepted
        const char* line;
        const char* held;
        const char* back;
        const char* state;
        const char* toReserve; // "Produse din Comanda Nerezervate"
    };
    const Case cases[] = {
        {"lowered to 8", true, none, lower8, nullptr, "6/8/2@100", "2/10", "2/10", "complet", ""},
        {"lowered to 8, not reserved", false, none, lower8, nullptr, "6/0/2@100", "0/0", "0/0", "nerezervat",
         "Rez C 2"},
        {"lowered to what was delivered: holds nothing, reads as not reserved", true, none,
         "update doc_poz set cant = 6 where tip_doc = 'Cmd_C' and nr_doc = :nr", nullptr, "6/6/0@100", "0/0", "4/20",
         "nerezervat", ""},
        {"lowered below what was delivered", true, none,
         "update doc_poz set cant = 5 where tip_doc = 'Cmd_C' and nr_doc = :nr",
         "Pozitia 1 (Rez C): cantitatea 5 este mai mica decat cantitatea deja livrata (6)", "6/10/4@100", "4/20", "0/0",
         "complet", ""},
        {"repriced", true, none, "update doc_poz set pret = 90 where tip_doc = 'Cmd_C' and nr_doc = :nr", nullptr,
         "6/10/4@90", "4/20", "0/0", "complet", ""},
        {"repriced, not reserved", false, none, "update doc_poz set pret = 90 where tip_doc = 'Cmd_C' and nr_doc = :nr",
         nullptr, "6/0/4@90", "0/0", "0/0", "nerezervat", "Rez C 4"},
        {"lowered to 8 and repriced", true, none,
         "update doc_poz set cant = 8, pret = 90 where tip_doc = 'Cmd_C' and nr_doc = :nr", nullptr, "6/8/2@90", "2/10",
         "2/10", "complet", ""},
        {"raised to 12", true, none, "update doc_poz set cant = 12 where tip_doc = 'Cmd_C' and nr_doc = :nr", nullptr,
         "6/10/6@100", "4/20", "0/0", "partial", "Rez C 2"},
        {"lowered to 8, then raised back to 10: 2 left to reserve", true, lowered8, raise10, nullptr, "6/8/4@100",
         "2/10", "0/0", "partial", "Rez C 2"},
        {"lowered to 8, then raised back to 10, not reserved", false, lowered8, raise10, nullptr, "6/0/4@100", "0/0",
         "0/0", "nerezervat", "Rez C 4"},
        {"\"Anulare Rezervare\": holds nothing, reads as not reserved", true, none, cancel, nullptr, "6/6/4@100", "0/0",
         "4/20", "nerezervat", "Rez C 4"},
        {"\"Anuleaza Rezervarea pozitiei\": holds nothing, reads as not reserved", true, none, cancelLine, nullptr,
         "6/6/4@100", "0/0", "4/20", "nerezervat", "Rez C 4"},
        // "Data Inchid" frees what the order still holds: nothing is left to cancel or lower
        {"\"Anulare Rezervare\" after \"Data Inchid\": closing freed it", true, close, cancel,
         "Nu exista rezervare de anulat", "6/6/0@100", "0/0", "0/0", "nerezervat", ""},
        {"\"Anuleaza Rezervarea pozitiei\" after \"Data Inchid\": closing freed it", true, close, cancelLine,
         "Pozitia 1 nu are rezervare de anulat", "6/6/0@100", "0/0", "0/0", "nerezervat", ""},
        {"lowered after \"Data Inchid\": closing freed it", true, close, lower8, nullptr, "6/6/0@100", "0/0", "0/0",
         "nerezervat", ""},
        {"\"Data Inchid\": the 4 it still holds go back, it reads as not reserved", true, none, closeSql, nullptr,
         "6/6/0@100", "0/0", "4/20", "nerezervat", ""},
        {"\"Data Inchid\", not reserved", false, none, closeSql, nullptr, "6/0/0@100", "0/0", "0/0", "nerezervat", ""},
        {"\"Data Inchid\", delivered in full: nothing to free", true,
         [this](const QString& nr) {
             const QString n = noteOfTheRest(nr);
             EXPECT_FALSE(operate("AVZ_C", n));
             return n;
         },
         closeSql, nullptr, "10/10/0@100", "0/0", "0/0", "nerezervat", ""},
        {"\"Data Inchid\" with a note of 3 of the rest not operated: keeps its 3, frees 1", true,
         [this](const QString& nr) {
             const QString n = noteOfTheRest(nr);
             db().execCommand("update doc_poz set cant = 3 where tip_doc = 'AVZ_C' and nr_doc = :n", {{"n", Value(n)}});
             return n;
         },
         closeSql, nullptr, "9/9/0@100", "3/15", "1/5", "complet", ""},
        {"\"Data Inchid\" dated tomorrow: still open, holds its rest", true, none,
         "update doc set data_inchidere = current_date + 1 where tip_doc = 'Cmd_C' and nr_doc = :nr", nullptr,
         "6/10/4@100", "4/20", "0/0", "complet", ""},
        {"\"Data Inchid\" then cleared: reopened, nothing reserved, its rest to reserve", true, close,
         "update doc set data_inchidere = null where tip_doc = 'Cmd_C' and nr_doc = :nr", nullptr, "6/6/4@100", "0/0",
         "0/0", "nerezervat", "Rez C 4"},
        {"\"Data Inchid\" then cleared, not reserved", false, close,
         "update doc set data_inchidere = null where tip_doc = 'Cmd_C' and nr_doc = :nr", nullptr, "6/0/4@100", "0/0",
         "0/0", "nerezervat", "Rez C 4"},
        {"\"Anulare Rezervare\", delivered in full", true,
         [this](const QString& nr) {
             const QString n = noteOfTheRest(nr);
             EXPECT_FALSE(operate("AVZ_C", n));
             return n;
         },
         cancel, "Nu exista rezervare de anulat", "10/10/0@100", "0/0", "0/0", "complet", ""},
        {"\"Anulare Rezervare\", the rest asked by a note not operated", true,
         [this](const QString& nr) { return noteOfTheRest(nr); }, cancel,
         "Rezervarea pozitiei 1 este ceruta de AVZ_C nr %1 din 05.11.2026, neoperat in stoc; operati-l sau "
         "stergeti-l intai",
         "10/10/0@100", "4/20", "0/0", "complet", ""},
        {"\"Anulare Rezervare\", the rest asked by a note not operated, another order's note made first", true,
         [this](const QString& nr) {
             // another order reserved into the same warehouse, delivered as this one, its note of the rest first
             deliveredOrder(nr + "X", true);
             noteOfTheRest(nr + "X");
             return noteOfTheRest(nr);
         },
         cancel,
         "Rezervarea pozitiei 1 este ceruta de AVZ_C nr %1 din 05.11.2026, neoperat in stoc; operati-l sau "
         "stergeti-l intai",
         "10/10/0@100", "4/20", "0/0", "complet", ""},
        {"\"Anulare Rezervare\", 1 taken out by a transfer", true,
         [this](const QString& nr) { return transferOut(nr, "1"); }, cancel,
         "Rezervarea pozitiei 1 a fost scoasa din magazia de rezervare RZ1 prin BT nr %1 din 05.11.2026; anulati "
         "intai operarea in stoc a acestuia",
         "6/10/4@100", "3/15", "0/0", "complet", "Rez C 1"},
        {"\"Anuleaza Rezervarea pozitiei\", 1 taken out by a transfer", true,
         [this](const QString& nr) { return transferOut(nr, "1"); }, cancelLine,
         "Rezervarea pozitiei 1 a fost scoasa din magazia de rezervare RZ1 prin BT nr %1 din 05.11.2026; anulati "
         "intai operarea in stoc a acestuia",
         "6/10/4@100", "3/15", "0/0", "complet", "Rez C 1"},
        // lowered to what was delivered and repriced: one edit passes as the
        // repricing and the lowering one after the other do; a line with
        // nothing left is not repriced, nor lowered below what was delivered
        {"lowered to what was delivered and repriced in one edit", true, none, lower6at90, nullptr, "6/6/0@90", "0/0",
         "4/20", "nerezervat", ""},
        {"lowered to what was delivered and repriced in one edit, not reserved", false, none, lower6at90, nullptr,
         "6/0/0@90", "0/0", "0/0", "nerezervat", ""},
        {"repriced, then lowered to what was delivered", true, repriced90,
         "update doc_poz set cant = 6 where tip_doc = 'Cmd_C' and nr_doc = :nr", nullptr, "6/6/0@90", "0/0", "4/20",
         "nerezervat", ""},
        {"lowered to what was delivered, then repriced: nothing is left to reprice", true, lowered6,
         "update doc_poz set pret = 90 where tip_doc = 'Cmd_C' and nr_doc = :nr",
         "Pozitia 1 (Rez C) a documentului Cmd_C nr %1 din 02.11.2026 este detinuta de NIR nr %2 din 02.11.2026: "
         "articolul, cantitatea, valoarea si numarul pozitiei nu se mai modifica",
         "6/6/0@100", "0/0", "0/0", "nerezervat", ""},
        {"lowered below what was delivered and repriced in one edit", true, none,
         "update doc_poz set cant = 5, pret = 90 where tip_doc = 'Cmd_C' and nr_doc = :nr",
         "Pozitia 1 (Rez C): cantitatea 5 este mai mica decat cantitatea deja livrata (6)", "6/10/4@100", "4/20", "0/0",
         "complet", ""},
        // what reaches the reservation warehouse for a closed order, or what
        // its note not operated yet no longer asks, goes back to RS1 when the
        // change is committed; the open order keeps it for its rest
        {"closed, then 2 of its goods returned by lots: they go back to the source", true,
         [this, close](const QString& nr) {
             prepareReturn(db(), nr, "2");
             return close(nr);
         },
         returnByLots, nullptr, "4/4/0@100", "0/0", "2/10", "nerezervat", ""},
        {"2 of its goods returned by lots, not closed: kept for its rest", true,
         [this](const QString& nr) {
             prepareReturn(db(), nr, "2");
             return QString();
         },
         returnByLots, nullptr, "4/10/6@100", "6/30", "0/0", "complet", ""},
        {"closed, then 2 of its goods returned by a return note operated: they go back to the source", true,
         [this, close](const QString& nr) {
             returnNote(nr, "2");
             return close(nr);
         },
         "select o_stoc_scad('2026-11-06', 'AVZ_C', :nr || 'S')", nullptr, "4/4/0@100", "0/0", "2/10", "nerezervat",
         ""},
        {"2 of its goods returned by a return note operated, not closed: kept for its rest", true,
         [this](const QString& nr) {
             returnNote(nr, "2");
             return QString();
         },
         "select o_stoc_scad('2026-11-06', 'AVZ_C', :nr || 'S')", nullptr, "4/10/6@100", "6/30", "0/0", "complet", ""},
        {"closed with its note of the rest not operated, the note deleted: its 4 go back", true,
         [this, close](const QString& nr) {
             const QString n = noteOfTheRest(nr);
             close(nr);
             return n;
         },
         "delete from doc where tip_doc = 'AVZ_C' and nr_doc in (select p.nr_doc from doc_poz p "
         "where p.tip_doc = 'AVZ_C' and p.nr_doc_initial = :nr and p.tip_doc_initial = 'Cmd_C') and data_stoc is null",
         nullptr, "6/6/0@100", "0/0", "4/20", "nerezervat", ""},
        {"its note of the rest not operated deleted, not closed: keeps its 4", true,
         [this](const QString& nr) { return noteOfTheRest(nr); },
         "delete from doc where tip_doc = 'AVZ_C' and nr_doc in (select p.nr_doc from doc_poz p "
         "where p.tip_doc = 'AVZ_C' and p.nr_doc_initial = :nr and p.tip_doc_initial = 'Cmd_C') and data_stoc is null",
         nullptr, "6/10/4@100", "4/20", "0/0", "complet", ""},
        {"closed with its note of the rest not operated, the note lowered to 1: 3 go back", true,
         [this, close](const QString& nr) {
             const QString n = noteOfTheRest(nr);
             close(nr);
             return n;
         },
         "update doc_poz set cant = 1 where tip_doc = 'AVZ_C' and nr_doc_initial = :nr and tip_doc_initial = 'Cmd_C' "
         "and nr_doc in (select nr_doc from doc where tip_doc = 'AVZ_C' and data_stoc is null)",
         nullptr, "7/7/0@100", "1/5", "3/15", "complet", ""},
        {"its note of the rest not operated lowered to 1, not closed: keeps its 4", true,
         [this](const QString& nr) { return noteOfTheRest(nr); },
         "update doc_poz set cant = 1 where tip_doc = 'AVZ_C' and nr_doc_initial = :nr and tip_doc_initial = 'Cmd_C' "
         "and nr_doc in (select nr_doc from doc where tip_doc = 'AVZ_C' and data_stoc is null)",
         nullptr, "7/10/3@100", "4/20", "0/0", "complet", ""},
        {"closed with its note of the rest not operated, the note cancelled: its 4 go back", true,
         [this, close](const QString& nr) {
             const QString n = noteOfTheRest(nr);
             close(nr);
             return n;
         },
         "update doc set data_anulare = current_date where tip_doc = 'AVZ_C' and data_stoc is null and nr_doc in "
         "(select p.nr_doc from doc_poz p where p.tip_doc = 'AVZ_C' and p.nr_doc_initial = :nr "
         "and p.tip_doc_initial = 'Cmd_C')",
         nullptr, "6/6/0@100", "0/0", "4/20", "nerezervat", ""},
        {"its note of the rest not operated cancelled, not closed: keeps its 4", true,
         [this](const QString& nr) { return noteOfTheRest(nr); },
         "update doc set data_anulare = current_date where tip_doc = 'AVZ_C' and data_stoc is null and nr_doc in "
         "(select p.nr_doc from doc_poz p where p.tip_doc = 'AVZ_C' and p.nr_doc_initial = :nr "
         "and p.tip_doc_initial = 'Cmd_C')",
         nullptr, "6/10/4@100", "4/20", "0/0", "complet", ""},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString nr = QStringLiteral("P%1").arg(++i);
        const QString note = deliveredOrder(nr, c.reserved);
        const QString named = c.before(nr);
        const QString before = source();
        const std::optional<QString> r = refusal(c.action, {{"nr", Value(nr)}});
        QString want = c.refusal ? QString::fromUtf8(c.refusal) : QStringLiteral("(accepted)");
        if (want.contains("%2")) want = want.arg(named.section(';', 0, 0), named.section(';', 1));
        else if (want.contains("%1")) want = want.arg(named);
        EXPECT_EQ(r.value_or("(accepted)"), want);
        EXPECT_EQ(line(nr), QString::fromUtf8(c.line));
        EXPECT_EQ(held(nr), QString::fromUtf8(c.held));
        EXPECT_EQ(gained(before, source()), QString::fromUtf8(c.back));
        EXPECT_EQ(state(nr), QString::fromUtf8(c.state));
        EXPECT_EQ(toReserve(nr), QString::fromUtf8(c.toReserve));
        EXPECT_TRUE(operated("AVZ_C", note));
        ledger(c.what);
    }
    // what went back came by a transfer made from the order and its receipt in RS1, both operated
    EXPECT_EQ(text("select string_agg(d.tip_doc || ' ' || d.magazie_sursa || '>' || coalesce(d.magazie_dest, '') || "
                   "' ' || trim_scale(q.cant) || '@' || trim_scale(q.pret) || ' ' || (d.data_stoc is not null), ', ' "
                   "order by d.tip_doc) from doc d join doc_poz q using (data_doc, tip_doc, nr_doc) "
                   "where d.tip_doc = 'BT' and d.nr_doc_baza = 'P1' and d.tip_doc_baza = 'Cmd_C' "
                   "or d.tip_doc = 'NIR' and d.tip_doc_baza = 'BT' and d.nr_doc_baza = "
                   "(select b.nr_doc from doc b where b.tip_doc = 'BT' and b.nr_doc_baza = 'P1')"),
              QString("BT RZ1>RS1 2@5 true, NIR RS1> 2@5 true"));
    const auto numberOf = [&cases](const char* what) {
        for (std::size_t k = 0; k < std::size(cases); ++k)
            if (QString::fromUtf8(cases[k].what) == QString::fromUtf8(what)) return QStringLiteral("P%1").arg(k + 1);
        ADD_FAILURE() << what;
        return QString();
    };
    // a reopened order is reserved again for what it has left: 4 from RS1,
    // and closed again it frees them
    const QString reopened = numberOf("\"Data Inchid\" then cleared: reopened, nothing reserved, its rest to reserve");
    QString rs = source();
    EXPECT_FALSE(reserve(reopened).startsWith("!"));
    EXPECT_EQ(line(reopened), QString("6/10/4@100"));
    EXPECT_EQ(held(reopened), QString("4/20"));
    EXPECT_EQ(state(reopened), QString("complet"));
    EXPECT_EQ(gained(rs, source()), QString("-4/-20"));
    ledger("reopened and reserved again");
    rs = source();
    EXPECT_FALSE(refusal(closeSql, {{"nr", Value(reopened)}}));
    EXPECT_EQ(held(reopened), QString("0/0"));
    EXPECT_EQ(gained(rs, source()), QString("4/20"));
    EXPECT_EQ(state(reopened), QString("nerezervat"));
    ledger("closed again");
    // a closed order is not reserved
    EXPECT_EQ(reserve(reopened), QString("! Rezervarea nu este permisa: documentul este inchis"));
    // a cancelled order is reserved again for what it has left: 4 from RS1
    const QString again = numberOf("\"Anulare Rezervare\": holds nothing, reads as not reserved");
    EXPECT_FALSE(reserve(again).startsWith("!"));
    EXPECT_EQ(line(again), QString("6/10/4@100"));
    EXPECT_EQ(held(again), QString("4/20"));
    EXPECT_EQ(state(again), QString("complet"));
    // lowered after that: the 2 it no longer needs go back
    EXPECT_FALSE(refusal(lower8, {{"nr", Value(again)}}));
    EXPECT_EQ(line(again), QString("6/8/2@100"));
    EXPECT_EQ(held(again), QString("2/10"));
    ledger("reserved again and lowered");
}

// A cancellation of the reservation and a note of the order's rest at once:
// the second waits for the order the first holds. Whichever comes first gets
// the 4 the reservation warehouse holds: the cancellation sends them back to
// RS1 and the note is made from RS1; or the note is made in RZ1 and the
// cancellation is refused, naming it. Operated, the note takes the goods
// once; nothing stays in RZ1.
TEST_F(ReservationAfterDeliveryTest, ACancellationAndANoteOfTheRestAtOnceUseTheGoodsOnce) {
    struct Case {
        const char* what;
        bool cancelFirst;
        const char* second; // the second session's outcome ("%1": the note)
        const char* noteFrom; // the warehouse of the note of the rest
    };
    const Case cases[] = {
        {"the cancellation first", true, "(accepted)", "RS1"},
        {"the note first", false,
         "Rezervarea pozitiei 1 este ceruta de AVZ_C nr %1 din 05.11.2026, neoperat in stoc; operati-l sau stergeti-l "
         "intai",
         "RZ1"},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString nr = QStringLiteral("S%1").arg(++i);
        deliveredOrder(nr, true);
        const QString rs = source();
        auto holder = newConnection();
        auto other = newConnection();
        const int otherPid = backendPid(*other);
        QString note;
        const QString cancelSql = "select o_cmdc_rezervare_anul('2026-11-02', 'Cmd_C', :nr)";
        holder->execCommand("begin");
        if (c.cancelFirst)
            holder->exec(cancelSql, {{"nr", Value(nr)}});
        else
            note = noteOfTheRest(nr, holder.get());
        SessionThread second([&] {
            if (c.cancelFirst)
                note = noteOfTheRest(nr, other.get());
            else
                other->exec(cancelSql, {{"nr", Value(nr)}});
        });
        EXPECT_TRUE(waitsForLock(db(), otherPid, second.finished()));
        holder->execCommand("commit");
        QString want = QString::fromUtf8(c.second);
        if (want.contains("%1")) want = want.arg(note);
        EXPECT_EQ(second.join().value_or("(accepted)"), want);
        ASSERT_FALSE(note.isEmpty());
        EXPECT_EQ(text("select magazie_sursa || ' ' || (select trim_scale(sum(cant)) from doc_poz q "
                       "where q.tip_doc = 'AVZ_C' and q.nr_doc = :n) from doc where tip_doc = 'AVZ_C' and nr_doc = :n",
                       {{"n", Value(note)}}),
                  QString::fromUtf8(c.noteFrom) + " 4");
        EXPECT_FALSE(operate("AVZ_C", note));
        EXPECT_EQ(line(nr), "10/" + QString(c.cancelFirst ? "6" : "10") + "/0@100");
        EXPECT_EQ(held(nr), QString("0/0"));
        EXPECT_EQ(stock("RZ1", "Rez C"), QString("0/0"));
        // the cancellation: 4 back, 4 delivered from RS1; the note first: RS1 untouched
        EXPECT_EQ(gained(rs, source()), QString("0/0"));
        EXPECT_EQ(toReserve(nr), QString(""));
        ledger(c.what);
    }
}

// A reserved order's line lowered while another session holds the order (a
// note of its rest being generated): refused at once, without waiting with
// the line held (the other session may need it next); lowered once that
// session is gone, it goes through and frees what it no longer needs.
TEST_F(ReservationAfterDeliveryTest, ALineLoweredWhileAnotherSessionHoldsTheOrderIsRefusedAtOnce) {
    deliveredOrder("H1", true);
    auto holder = newConnection();
    auto other = newConnection();
    const int otherPid = backendPid(*other);
    const QString lower = "update doc_poz set cant = 8 where tip_doc = 'Cmd_C' and nr_doc = 'H1'";
    holder->execCommand("begin");
    noteOfTheRest("H1", holder.get());
    SessionThread edit([&] { other->execCommand(lower); });
    EXPECT_FALSE(waitsForLock(db(), otherPid, edit.finished()));
    EXPECT_EQ(edit.join().value_or("(accepted)"),
              QString("Documentul este operat in stoc de alt operator in acest moment, reincercati!"));
    holder->execCommand("rollback");
    EXPECT_EQ(line("H1"), QString("6/10/4@100"));
    EXPECT_EQ(held("H1"), QString("4/20"));
    ledger("refused");
    EXPECT_FALSE(refusal(lower));
    EXPECT_EQ(line("H1"), QString("6/8/2@100"));
    EXPECT_EQ(held("H1"), QString("2/10"));
    ledger("lowered");
}

// What each line of an order holds in its reservation warehouse, as every
// reader counts it: "scv:held/to hand out" per line.
class ReservationCountTest : public ReservationAfterDeliveryTest {
protected:
    QString count(const QString& nr) {
        return text("select string_agg(scv || ':' || trim_scale(tinut) || '/' || trim_scale(de_livrat), ' ' "
                    "order by scv) from o_cmdc_rezervare_linii('2026-11-02', 'Cmd_C', :nr)",
                    {{"nr", Value(nr)}});
    }
    // Order `nr` of two lines of C, 5 at 40 and 5 at 44, reserved or not, and
    // its note of 4 + 1 operated (from the reservation: both from line 1's
    // lot, the older one; returns the note).
    QString twoLinesDelivered(const QString& nr, bool reserved) {
        order(nr, {"Rez C 5", "Rez C 5"});
        db().execCommand("update doc_poz set pret = case scv when 1 then 40 else 44 end where tip_doc = 'Cmd_C' "
                         "and nr_doc = :n",
                         {{"n", Value(nr)}});
        if (reserved) EXPECT_FALSE(reserve(nr).startsWith("!")) << nr.toStdString();
        const QString note = noteOfTheRest(nr);
        db().execCommand("update doc_poz set cant = case scv when 1 then 4 else 1 end where tip_doc = 'AVZ_C' "
                         "and nr_doc = :n",
                         {{"n", Value(note)}});
        EXPECT_FALSE(operate("AVZ_C", note)) << nr.toStdString();
        return note;
    }
    // the lots the note took from: "note line <- receipt line"
    QString noteTakes(const QString& note) {
        return text("select string_agg(s.scv_e || '<' || s.tip_doc_i || '/' || s.scv_i || '=' || trim_scale(s.cant), "
                    "' ' order by s.scv_e, s.scv_i) from doc_poz_stoc s where s.tip_doc_e = 'AVZ_C' "
                    "and s.nr_doc_e = :n",
                    {{"n", Value(note)}});
    }
};

// Two lines of one article each hold their own, whichever line's lot a note
// took from: a note of 4 + 1 takes both from line 1's lot, and still line 1
// holds 1 and line 2 holds 4. Line 1 lowered to what it delivered frees its
// 1 (from line 2's lot: line 1's is empty); line 2's reservation cancelled
// frees its 4, not line 1's unit, and the notes of the rest then operate:
// line 1's unit from the reservation, line 2's 4 from RS1. Each step beside
// the unreserved twin, the ledger after each.
TEST_F(ReservationCountTest, TwoLinesOfOneArticleEachHoldTheirOwn) {
    const QString note = twoLinesDelivered("A1", true);
    EXPECT_EQ(noteTakes(note), QString("1<NIR/1=4 2<NIR/1=1")); // both from line 1's lot
    EXPECT_EQ(count("A1"), QString("1:1/1 2:4/4"));
    EXPECT_EQ(state("A1"), QString("complet"));
    ledger("delivered 4 + 1");
    const QString twinNote = twoLinesDelivered("A2", false);
    ledger("twin delivered 4 + 1");

    // line 1 lowered to what it delivered: its unit goes back to RS1, at 5
    const QString lower1 = "update doc_poz set cant = 4 where tip_doc = 'Cmd_C' and nr_doc = :nr and scv = 1";
    QString before = source();
    EXPECT_EQ(refusal(lower1, {{"nr", Value("A1")}}).value_or("(accepted)"), QString("(accepted)"));
    EXPECT_EQ(gained(before, source()), QString("1/5"));
    EXPECT_EQ(count("A1"), QString("1:0/0 2:4/4"));
    EXPECT_EQ(held("A1"), QString("4/20"));
    EXPECT_EQ(state("A1"), QString("complet"));
    ledger("line 1 lowered");
    EXPECT_EQ(refusal(lower1, {{"nr", Value("A2")}}).value_or("(accepted)"), QString("(accepted)"));
    ledger("twin's line 1 lowered");

    // another order of the same: line 2's reservation cancelled frees its own 4
    twoLinesDelivered("A3", true);
    before = source();
    EXPECT_EQ(refusal("select o_cmdc_rezervare_anul_pozitie('2026-11-02', 'Cmd_C', 'A3', 2)").value_or("(accepted)"),
              QString("(accepted)"));
    EXPECT_EQ(gained(before, source()), QString("4/20"));
    EXPECT_EQ(count("A3"), QString("1:1/1 2:0/4"));
    EXPECT_EQ(held("A3"), QString("1/5"));
    EXPECT_EQ(state("A3"), QString("partial"));
    EXPECT_EQ(toReserve("A3"), QString("Rez C 4"));
    ledger("line 2 cancelled");
    // the notes of the rest: line 1's unit from the reservation, line 2's 4 from RS1; both operate
    const QStringList rest = noteOfTheRest("A3").split(", ");
    EXPECT_EQ(rest.size(), 2);
    for (const QString& n : rest)
        EXPECT_EQ(operate("AVZ_C", n).value_or("(accepted)"), "(accepted)") << n.toStdString();
    EXPECT_EQ(text("select string_agg(d.magazie_sursa || ':' || q.scv_initial || ' ' || trim_scale(q.cant), ', ' "
                   "order by d.magazie_sursa desc) from doc d join doc_poz q using (data_doc, tip_doc, nr_doc) "
                   "where d.tip_doc = 'AVZ_C' and d.nr_doc = any(string_to_array(:n, ', '))",
                   {{"n", Value(rest.join(", "))}}),
              QString("RZ1:1 1, RS1:2 4"));
    EXPECT_EQ(count("A3"), QString("1:0/0 2:0/0"));
    EXPECT_EQ(held("A3"), QString("0/0"));
    ledger("the rest delivered");

    // another order of the same, closed: each line frees what it holds (1 + 4, at 5)
    twoLinesDelivered("A4", true);
    before = source();
    EXPECT_FALSE(refusal("update doc set data_inchidere = current_date where tip_doc = 'Cmd_C' and nr_doc = 'A4'"));
    EXPECT_EQ(gained(before, source()), QString("5/25"));
    EXPECT_EQ(count("A4"), QString("1:0/0 2:0/0"));
    EXPECT_EQ(held("A4"), QString("0/0"));
    EXPECT_EQ(text("select string_agg(q.scv_initial || ' ' || trim_scale(q.cant), ', ' order by q.scv_initial) "
                   "from doc b join doc_poz q using (data_doc, tip_doc, nr_doc) "
                   "where b.tip_doc = 'BT' and b.nr_doc_baza = 'A4'"),
              QString("1 1, 2 4"));
    EXPECT_EQ(state("A4"), QString("nerezervat"));
    ledger("closed");
    Q_UNUSED(twinNote);
}

// Two reserved orders share a reservation warehouse. The other order's
// client sent 2 back into it; this order's note of part of its rest is not
// operated yet. This order's cancellation frees only what this order holds
// and its note does not ask (1), the other order keeps all it holds, and the
// note then operates from what is left.
TEST_F(ReservationCountTest, ACancellationFreesOnlyWhatThisOrderHoldsInASharedWarehouse) {
    const QString otherNote = deliveredOrder("B1", true); // holds 4
    deliveredOrder("B2", true); // holds 4
    // the other order's client sends 2 back, by lots, into the reservation warehouse
    insertDoc("2026-11-06", "AVZ_C", "B1R", "RZ1");
    db().execCommand("update doc set partener = 'Client Rez' where tip_doc = 'AVZ_C' and nr_doc = 'B1R'");
    db().scalar("select o_aviz_retur_candidati('AVZ_C', 'Client Rez')");
    db().execCommand("update temp_selectie_avize_retur set selectat = true "
                     "where session_key = qir_session_key() and nr_doc = :n",
                     {{"n", Value(otherNote)}});
    db().scalar("select o_aviz_retur_loturi()");
    db().execCommand("update temp_genavzretur set cant_retur = 2 where session_key = qir_session_key()");
    ASSERT_FALSE(refusal("select o_aviz_retur_pe_loturi('2026-11-06', 'AVZ_C', 'B1R')"));
    EXPECT_EQ(held("B1"), QString("6/30"));
    EXPECT_EQ(stock("RZ1", "Rez C"), QString("10/50"));
    // this order's note of 3 of its 4, not operated
    const QString pending = noteOfTheRest("B2");
    db().execCommand("update doc_poz set cant = 3 where tip_doc = 'AVZ_C' and nr_doc = :n", {{"n", Value(pending)}});
    EXPECT_EQ(count("B2"), QString("1:4/4"));
    ledger("returned, note pending");

    const QString before = source();
    EXPECT_EQ(refusal("select o_cmdc_rezervare_anul_pozitie('2026-11-02', 'Cmd_C', 'B2', 1)").value_or("(accepted)"),
              QString("(accepted)"));
    EXPECT_EQ(gained(before, source()), QString("1/5"));
    EXPECT_EQ(held("B1"), QString("6/30"));
    EXPECT_EQ(held("B2"), QString("3/15"));
    EXPECT_EQ(count("B2"), QString("1:3/4")); // the note's 3 and the 1 left, no longer reserved
    ledger("cancelled");
    EXPECT_EQ(operate("AVZ_C", pending).value_or("(accepted)"), QString("(accepted)"));
    EXPECT_EQ(held("B2"), QString("0/0"));
    EXPECT_EQ(held("B1"), QString("6/30"));
    EXPECT_EQ(stock("RZ1", "Rez C"), QString("6/30"));
    ledger("the note operated");
}

// The ledger sees a reservation warehouse holding more for an order than it
// still has to deliver: an order line lowered by plain SQL past the guards
// (the trigger that frees what it no longer needs passed by), beside the
// same order lowered through its guards, which frees it.
TEST_F(ReservationCountTest, TheLedgerFlagsAReservationHoldingMoreThanIsLeftToDeliver) {
    deliveredOrder("G1", true); // holds 4 of 4 left
    deliveredOrder("G2", true);
    EXPECT_TRUE(ledgerViolations(db()).isEmpty());
    db().execCommand("update doc_poz set cant = 8 where tip_doc = 'Cmd_C' and nr_doc = 'G1'");
    EXPECT_TRUE(ledgerViolations(db()).isEmpty()) << ledgerViolations(db()).join("; ").toStdString();
    db().execScript("begin; set local qir.stoc_operare = 'da'; "
                    "update doc_poz set cant = 8 where tip_doc = 'Cmd_C' and nr_doc = 'G2'; commit;");
    EXPECT_EQ(ledgerViolations(db()), QStringList({"rezervarea comenzii G2/1 tine 4, de livrat 2"}));
    // put back as it was: the ledger holds again
    db().execScript("begin; set local qir.stoc_operare = 'da'; "
                    "update doc_poz set cant = 10 where tip_doc = 'Cmd_C' and nr_doc = 'G2'; commit;");
}

// The transfer that freed a reserved line and its receipt are held as the
// reservation's own receipt is: their stock operation is not cancelled on
// its own (the refusal names the order; "Anulare Rezervare" is the road),
// while a transfer of the same goods made from no order, and its receipt,
// are cancelled as any other.
TEST_F(ReservationCountTest, AFreeingTransferAndItsReceiptAreCancelledOnlyWithTheReservation) {
    deliveredOrder("F1", true);
    ASSERT_FALSE(refusal("update doc_poz set cant = 8 where tip_doc = 'Cmd_C' and nr_doc = 'F1'"));
    const QString bt = text("select nr_doc from doc where tip_doc = 'BT' and nr_doc_baza = 'F1'");
    const QString nir =
        text("select nr_doc from doc where tip_doc = 'NIR' and tip_doc_baza = 'BT' and nr_doc_baza = :b",
             {{"b", Value(bt)}});
    ASSERT_FALSE(bt.isEmpty());
    ASSERT_FALSE(nir.isEmpty());
    // a plain transfer of 2 C to RP1 and its receipt
    const QString plain = insertDoc("2026-11-05", "BT", {}, "RS1");
    db().execCommand("update doc set magazie_dest = 'RP1' where tip_doc = 'BT' and nr_doc = :n", {{"n", Value(plain)}});
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                     "values ('2026-11-05', 'BT', :n, 'Rez C', 'BUC', 2, 5, 19)",
                     {{"n", Value(plain)}});
    ASSERT_FALSE(operate("BT", plain));
    db().scalar("select o_gen_generare_nir('2026-11-05', 'NIR', '', 'RP1', 'QIR', 'QIR', '2026-11-05', 'BT', :n)",
                {{"n", Value(plain)}});
    const QString plainNir = text("select nr_doc from doc where tip_doc = 'NIR' and tip_doc_baza = 'BT' "
                                  "and nr_doc_baza = :b",
                                  {{"b", Value(plain)}});
    ASSERT_FALSE(operate("NIR", plainNir));
    ledger("transfers made");
    const QString byTheOrder =
        "Document creat prin eliberarea rezervarii comenzii Cmd_C nr F1 din 02.11.2026! Folositi "
        "anularea rezervarii din Comanda Client!";
    const QString anul = "select o_stoc_scad_anul(current_date, :t, :n)";
    const QString anulPlain = "select o_stoc_scad_anul('2026-11-05'::date, :t, :n)";
    EXPECT_EQ(refusal(anul, {{"t", Value("NIR")}, {"n", Value(nir)}}).value_or("(accepted)"), byTheOrder);
    EXPECT_EQ(refusal(anul, {{"t", Value("BT")}, {"n", Value(bt)}}).value_or("(accepted)"), byTheOrder);
    EXPECT_EQ(refusal(anulPlain, {{"t", Value("NIR")}, {"n", Value(plainNir)}}).value_or("(accepted)"),
              QString("(accepted)"));
    EXPECT_EQ(refusal(anulPlain, {{"t", Value("BT")}, {"n", Value(plain)}}).value_or("(accepted)"),
              QString("(accepted)"));
    EXPECT_EQ(held("F1"), QString("2/10"));
    ledger("cancellations");
}

// A cancellation that undoes the order's freeing transfer (nothing delivered,
// a line lowered) and a reservation of the same order at once: the second
// waits for the order the first holds, then reserves the order whole again
// from the source, as if it had never been reserved.
TEST_F(ReservationCountTest, ACancellationUndoingAFreeingTransferAndAReservationAtOnce) {
    const QString rs = source();
    order("U1", {"Rez C 10"});
    ASSERT_FALSE(reserve("U1").startsWith("!"));
    ASSERT_FALSE(refusal("update doc_poz set cant = 8 where tip_doc = 'Cmd_C' and nr_doc = 'U1'"));
    EXPECT_EQ(text("select count(*) from doc where tip_doc = 'BT' and nr_doc_baza = 'U1'"), QString("1"));
    auto holder = newConnection();
    auto other = newConnection();
    const int otherPid = backendPid(*other);
    holder->execCommand("begin");
    holder->scalar("select o_cmdc_rezervare_anul('2026-11-02', 'Cmd_C', 'U1')");
    SessionThread second([&] { other->scalar("select o_cmdc_rezervare('2026-11-02', 'Cmd_C', 'U1', 'QIR')"); });
    EXPECT_TRUE(waitsForLock(db(), otherPid, second.finished()));
    holder->execCommand("commit");
    EXPECT_EQ(second.join().value_or("(accepted)"), QString("(accepted)"));
    // the transfer and its receipt are gone; one receipt of 8 at 5
    EXPECT_EQ(text("select count(*) from doc where tip_doc = 'BT' and nr_doc_baza = 'U1'"), QString("0"));
    EXPECT_EQ(receipts("U1"), QString("Rez C 8@5"));
    EXPECT_EQ(gained(rs, source()), QString("-8/-40"));
    EXPECT_EQ(state("U1"), QString("complet"));
    ledger("cancelled and reserved again");
}

// ----------------------------------------------------------------- the editor's reservation commands

// The order editor over a reservations fixture: the session, the dialogs and
// the modal windows' answers (none: rejected).
template <class Base>
class WithOrderEditor : public Base {
protected:
    TestSession ts;
    FakeDialogs dialogs;
    ModalAnswers modals;

    void SetUp() override {
        Base::SetUp();
        ts.session.configureAll(this->settings());
        ts.profile().gEmitent = "QIR";
        Form::setModalHandler([this](Form& f) {
            const QString cls = QString::fromLatin1(f.metaObject()->className()).section("::", -1);
            auto it = modals.find(cls);
            return it == modals.end() ? int(QDialog::Rejected) : (*it)(f);
        });
    }
    void TearDown() override {
        Form::setModalHandler(nullptr);
        destroyAllForms();
        Base::TearDown();
    }
    TfrmCmd_C& editorOn(const QString& nr) {
        auto& w = form<TfrmCmd_C>();
        if (!w.isVisible()) w.showForm();
        w.openFrom(QDate(2026, 1, 1));
        EXPECT_TRUE(w.header().locate("nr_doc", Value(nr)));
        return w;
    }
};

class ReservationEditorTest : public WithOrderEditor<ReservationDbTest> {
protected:
    // The rows a window's grid shows, "a|b|..." of the given fields.
    static QStringList rows(TOrderKeyGrid& g, const QStringList& fields) {
        QStringList out;
        Dataset& d = g.dataset();
        for (d.first(); !d.eof(); d.next()) {
            QStringList r;
            for (const QString& f : fields) {
                const Value v = d.value(f);
                r << (v.type() == FieldType::Decimal ? v.asDecimal().normalized().toString() : v.asString());
            }
            out << r.join('|');
        }
        return out;
    }
};

// The operator lists what is left to reserve, reserves, sees the reservations
// and what is left, is refused a second reservation and cancels it: the
// header shows each state the database stamped.
TEST_F(ReservationEditorTest, ReserveListAndCancelFromTheOrder) {
    order("E1", {"Rez A 12", "Rez B 5"});
    TfrmCmd_C& w = editorOn("E1");
    QStringList rest;
    modals[win::TfrmRestDeRezervat.className()] = [&](Form& f) {
        auto& r = static_cast<TfrmRestDeRezervat&>(f);
        EXPECT_EQ(r.title(), "Cmd_C, nr.Doc E1 din 02.11.2026");
        rest = rows(r, {"articol", "cant_nerezervata", "partener"});
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(w.runCommand("Produse din Comanda Nerezervate"));
    EXPECT_EQ(rest, (QStringList{"Rez A|12|Client Rez", "Rez B|5|Client Rez"}));

    EXPECT_TRUE(w.runCommand("Rezervare Stoc"));
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.errors.join("; ").toStdString();
    const QString nir = text("select nr_doc from doc where tip_doc = 'NIR' and nr_doc_baza = 'E1'");
    EXPECT_EQ(dialogs.lastMessage(), "S-a generat si operat NIR-ul " + nir);
    EXPECT_FALSE(w.header().isNull("data_stoc"));
    EXPECT_FALSE(w.header().asBool("da_nu_scazut_total_stoc"));
    EXPECT_TRUE(w.runCommand("Produse din Comanda Nerezervate"));
    EXPECT_EQ(rest, (QStringList{"Rez B|2|Client Rez"}));
    QStringList rez;
    modals[win::TfrmClientRezervareStoc.className()] = [&](Form& f) {
        rez = rows(static_cast<TfrmClientRezervareStoc&>(f), {"articol", "cant_rez_initial", "nr_doc_i"});
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(w.runCommand("Verifica Rezervari curente"));
    EXPECT_EQ(rez, (QStringList{"Rez A|12|" + nir, "Rez B|3|" + nir}));

    // the rest of B arrives: the partly reserved order is completed through
    // the lot offer, which takes nothing before the operator's Ok
    receipt("2026-11-01", {{"Rez B", "2", "6"}});
    dialogs.messages.clear();
    EXPECT_TRUE(w.runCommand("Rezervare Stoc"));
    auto* offer = static_cast<TfrmOfertaStocFIFO_Pg*>(findWindow(win::TfrmOfertaStocFIFO_Pg));
    ASSERT_TRUE(offer);
    ASSERT_TRUE(offer->isVisible());
    EXPECT_EQ(state("E1"), "partial");
    EXPECT_EQ(stock("RS1", "Rez B"), "2/12");
    offer->cxButton1Click();
    EXPECT_EQ(dialogs.messages, (QStringList{"S-a operat scaderea stocului "}));
    // the order complete, as the editor re-read it; the rest received in the reservation warehouse
    EXPECT_EQ(state("E1"), "complet");
    EXPECT_TRUE(w.header().asBool("da_nu_scazut_total_stoc"));
    EXPECT_EQ(stock("RS1", "Rez B"), "0/0");
    EXPECT_EQ(stock("RZ1", "Rez B"), "5/24");
    EXPECT_EQ(text("select trim_scale(sum(p.cant)) from doc_poz p join doc n on (n.data_doc, n.tip_doc, n.nr_doc) = "
                   "(p.data_doc, p.tip_doc, p.nr_doc) where n.tip_doc = 'NIR' and n.nr_doc_baza = 'E1' "
                   "and n.data_stoc is not null and p.articol = 'Rez B'"),
              "5");
    // complete now: refused before any offer
    offer->hide();
    dialogs.messages.clear();
    EXPECT_TRUE(w.runCommand("Rezervare Stoc"));
    EXPECT_EQ(dialogs.messages, (QStringList{"Rezervarea este deja facuta (rezervare completa)"}));
    EXPECT_FALSE(offer->isVisible());

    // a line pending: refused before anything
    w.lines().edit();
    w.lines().setValue("cant", Decimal(13));
    dialogs.messages.clear();
    EXPECT_TRUE(w.runCommand("Rezervare Stoc"));
    EXPECT_EQ(dialogs.messages, (QStringList{"Tastati Commit sau RollBack"}));
    w.lines().cancel();

    dialogs.messages.clear();
    EXPECT_TRUE(w.runCommand("Anulare Rezervare"));
    EXPECT_EQ(dialogs.messages, (QStringList{"Rezervare Anulata!"}));
    EXPECT_TRUE(w.header().isNull("data_stoc"));
    EXPECT_EQ(stock("RS1", "Rez A"), "20/120");
    // a second cancellation: the database's text in a message, nothing else
    dialogs.messages.clear();
    EXPECT_TRUE(w.runCommand("Anulare Rezervare"));
    EXPECT_EQ(dialogs.messages, (QStringList{"Nu exista rezervare de anulat"}));

    // a first reservation again takes everything at once: completely reserved,
    // and the list of what is left refuses
    EXPECT_TRUE(w.runCommand("Rezervare Stoc"));
    EXPECT_TRUE(w.header().asBool("da_nu_scazut_total_stoc"));
    dialogs.messages.clear();
    EXPECT_TRUE(w.runCommand("Produse din Comanda Nerezervate"));
    EXPECT_TRUE(w.runCommand("Rezervare Stoc"));
    EXPECT_EQ(dialogs.messages,
              (QStringList{"Documentul e complet rezervat!", "Rezervarea este deja facuta (rezervare completa)"}));
}

// "Anuleaza Rezervarea pozitiei" in the order's reservations: the chosen
// row's line gives back what it took, the list and the order are re-read; a
// refusal is shown with its text and the row stays.
TEST_F(ReservationEditorTest, CancelOneLinesReservationFromTheReservationsList) {
    order("E2", {"Rez A 12", "Rez B 3"});
    TfrmCmd_C& w = editorOn("E2");
    EXPECT_TRUE(w.runCommand("Rezervare Stoc"));
    ASSERT_TRUE(w.header().asBool("da_nu_scazut_total_stoc"));
    QStringList before, after;
    QString cancelOn = "Rez B";
    modals[win::TfrmClientRezervareStoc.className()] = [&](Form& f) {
        auto& r = static_cast<TfrmClientRezervareStoc&>(f);
        before = rows(r, {"articol"});
        EXPECT_TRUE(clickRow(r.gridWidget(), "articol", cancelOn));
        r.cancelLineAction()->trigger();
        after = rows(r, {"articol"});
        return int(QDialog::Accepted);
    };
    dialogs.messages.clear();
    EXPECT_TRUE(w.runCommand("Verifica Rezervari curente"));
    EXPECT_EQ(before, (QStringList{"Rez A", "Rez B"}));
    EXPECT_EQ(after, (QStringList{"Rez A"}));
    EXPECT_EQ(dialogs.messages, QStringList{});
    EXPECT_EQ(stock("RS1", "Rez B"), "3/12");
    EXPECT_EQ(stock("RZ1", "Rez B"), "0/0");
    EXPECT_FALSE(w.header().asBool("da_nu_scazut_total_stoc")); // the order re-read
    EXPECT_FALSE(w.header().isNull("data_stoc"));

    // the reserved A partly delivered since: what the line still holds goes
    // back to RS1; the row stays (the delivered one came from it), and a
    // second cancellation is refused with its text
    const QString avz = insertDoc("2026-11-05", "AVZ_C", "AE2", "RZ1");
    db().execCommand("update doc set partener = 'Client Rez' where tip_doc = 'AVZ_C' and nr_doc = :n",
                     {{"n", Value(avz)}});
    db().exec("select o_gen_link('2026-11-05', 'AVZ_C', :n, '2026-11-02', 'Cmd_C', 'E2')", {{"n", Value(avz)}});
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                     "values ('2026-11-05', 'AVZ_C', :n, 'Rez A', 'BUC', 1, 100, 19)",
                     {{"n", Value(avz)}});
    db().scalar("select o_stoc_scad('2026-11-05', 'AVZ_C', :n)", {{"n", Value(avz)}});
    cancelOn = "Rez A";
    EXPECT_TRUE(w.runCommand("Verifica Rezervari curente"));
    EXPECT_EQ(dialogs.messages, QStringList{});
    EXPECT_EQ(after, (QStringList{"Rez A"}));
    EXPECT_EQ(stock("RZ1", "Rez A"), "0/0");
    EXPECT_EQ(stock("RS1", "Rez A"), "19/114.6667"); // 8 at 7 and the 11 back at 64/12
    EXPECT_FALSE(w.header().asBool("da_nu_scazut_total_stoc"));
    EXPECT_TRUE(w.runCommand("Verifica Rezervari curente"));
    EXPECT_EQ(dialogs.messages, (QStringList{"Pozitia 1 nu are rezervare de anulat"}));
    EXPECT_EQ(after, (QStringList{"Rez A"}));
    EXPECT_EQ(stock("RS1", "Rez A"), "19/114.6667");
    const QStringList v = ledgerViolations(db());
    EXPECT_TRUE(v.isEmpty()) << v.join("; ").toStdString();
}

// ----------------------------------------------------------------- every road, through the order window

class ReservationWindowTest : public WithOrderEditor<ReservationCountTest> {
protected:
    // The order's reservation receipts, by number.
    QStringList receiptNumbers(const QString& nr) {
        return text("select coalesce(string_agg(nr_doc, ',' order by nr_doc), '') from doc where tip_doc = 'NIR' "
                    "and tip_doc_baza = 'Cmd_C' and nr_doc_baza = :n",
                    {{"n", Value(nr)}})
            .split(',', Qt::SkipEmptyParts);
    }
    // What an order still takes, drops and changes: a line added (another
    // article), that line set to 0, then deleted, the source warehouse
    // changed, the date changed, the order cancelled. Each: "ok", "operat"
    // (the stock guard's refusal: the order is reserved), "detinut" (a
    // document made from it holds it), "-" (nothing to drop: no line was
    // added) or the refusal's text. The ledger holds after each.
    QString followUps(const QString& nr) {
        const QStringList steps = {
            "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
            "values ('2026-11-02', 'Cmd_C', :nr, 'Rez B', 'BUC', 3, 100, 19)",
            "update doc_poz set cant = 0 where tip_doc = 'Cmd_C' and nr_doc = :nr and articol = 'Rez B'",
            "delete from doc_poz where tip_doc = 'Cmd_C' and nr_doc = :nr and articol = 'Rez B'",
            "update doc set magazie_sursa = 'RP1' where tip_doc = 'Cmd_C' and nr_doc = :nr",
            "update doc set data_doc = '2026-11-03' where tip_doc = 'Cmd_C' and nr_doc = :nr",
            "update doc set data_anulare = now() where tip_doc = 'Cmd_C' and nr_doc = :nr"};
        QStringList out;
        bool added = false;
        for (int i = 0; i < steps.size(); ++i) {
            if ((i == 1 || i == 2) && !added) {
                out << "-";
                continue;
            }
            const std::optional<QString> r = refusal(steps[i], {{"nr", Value(nr)}});
            if (i == 0) added = !r.has_value();
            out << (!r                                                                      ? QString("ok")
                    : r->startsWith("Document operat in stoc!")                             ? QString("operat")
                    : r->contains(" este detinut de ") || r->contains(" este detinuta de ") ? QString("detinut")
                                                                                            : *r);
            ledger(qPrintable(nr + " " + out.last()));
        }
        return out.join(' ');
    }
};

// Every road that leaves a reserved order holding less than it still has to
// deliver, then "Rezervare Stoc" in the order window: on the first
// reservation's road (the order reads as not reserved) or the lot offer's
// and its Ok (partly reserved), it reserves what is left and says what it
// did; the offer that takes nothing says so and writes nothing. What the
// reservation warehouse then holds for the order is checked with the
// messages. Beside it, the same order after the same road (not reserved
// again) takes a new line, drops it, changes its warehouse and its date and
// is cancelled as its unreserved twin with the same deliveries is, or, while
// it still holds part of its reservation, is refused as reserved. The ledger
// holds after every step.
TEST_F(ReservationWindowTest, ReserveAgainReservesWhatIsLeftAndAnOrderHoldingNothingIsChangedAsAnUnreservedOne) {
    const auto delivered6 = [this](const QString& nr, bool reserved) { deliveredOrder(nr, reserved); };
    const auto nothingDelivered = [this](const QString& nr, bool reserved) {
        order(nr, {"Rez C 10"});
        if (reserved) EXPECT_FALSE(reserve(nr).startsWith("!")) << nr.toStdString();
    };
    const auto closed6 = [this](const QString& nr, bool reserved) {
        deliveredOrder(nr, reserved);
        db().execCommand("update doc set data_inchidere = current_date where tip_doc = 'Cmd_C' and nr_doc = :n",
                         {{"n", Value(nr)}});
    };
    const auto twoLines = [this](const QString& nr, bool reserved) { twoLinesDelivered(nr, reserved); };
    const auto sql = [this](const QString& text) {
        return [this, text](const QString& nr) {
            ASSERT_FALSE(refusal(text, {{"nr", Value(nr)}})) << text.toStdString();
        };
    };
    const auto cancel = sql("select o_cmdc_rezervare_anul('2026-11-02', 'Cmd_C', :nr)");
    const auto lowerThenRaise = [sql](const QString& nr) {
        sql("update doc_poz set cant = 8 where tip_doc = 'Cmd_C' and nr_doc = :nr")(nr);
        sql("update doc_poz set cant = 10 where tip_doc = 'Cmd_C' and nr_doc = :nr")(nr);
    };
    const auto lowerThenCancel = [sql, cancel](const QString& nr) {
        sql("update doc_poz set cant = 8 where tip_doc = 'Cmd_C' and nr_doc = :nr")(nr);
        cancel(nr);
    };
    // RS1's C all sold to another client (once), then the line raised to 12
    const auto drainedThenRaised = [this, sql](const QString& nr) {
        const QString left = text("select coalesce(trim_scale(sum(cant_sold)), 0) from view_stoc_lot "
                                  "where magazie_sursa = 'RS1' and articol = 'Rez C'");
        if (left != "0") {
            const QString sale = insertDoc("2026-11-05", "AVZ_C", {}, "RS1");
            db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                             "values ('2026-11-05', 'AVZ_C', :n, 'Rez C', 'BUC', :c::numeric, 100, 19)",
                             {{"n", Value(sale)}, {"c", Value(left)}});
            ASSERT_FALSE(operate("AVZ_C", sale));
        }
        sql("update doc_poz set cant = 12 where tip_doc = 'Cmd_C' and nr_doc = :nr")(nr);
    };
    struct Case {
        const char* what;
        std::function<void(const QString&, bool)> setup; // the order, reserved or not, and its deliveries
        std::function<void(const QString&)> road; // what is done to the reserved order
        const char* stateAfterRoad;
        bool offer; // "Rezervare Stoc" opens the lot offer, then its Ok
        const char* messages; // "|" between them; "%1": the receipt made
        const char* held; // what the reservation warehouse then holds for the order
        const char* stateAfter;
        qsizetype receiptsMade; // reservation receipts "Rezervare Stoc" made
        const char* followUps; // on the order after the road
        const char* twinFollowUps; // on its unreserved twin
    };
    const Case cases[] = {
        {"6 of 10 delivered, \"Anulare Rezervare\"", delivered6, cancel, "nerezervat", false,
         "S-a generat si operat NIR-ul %1", "4/20", "complet", 1, "ok ok ok ok detinut detinut",
         "ok ok ok ok detinut detinut"},
        {"6 of 10 delivered, \"Anuleaza Rezervarea pozitiei\"", delivered6,
         sql("select o_cmdc_rezervare_anul_pozitie('2026-11-02', 'Cmd_C', :nr, 1)"), "nerezervat", false,
         "S-a generat si operat NIR-ul %1", "4/20", "complet", 1, "ok ok ok ok detinut detinut",
         "ok ok ok ok detinut detinut"},
        {"6 of 10 delivered, lowered to 8, raised back to 10", delivered6, lowerThenRaise, "partial", true,
         "S-a operat scaderea stocului ", "4/20", "complet", 1, "operat - - operat operat operat",
         "ok ok ok ok detinut detinut"},
        {"nothing delivered, lowered to 8, \"Anulare Rezervare\"", nothingDelivered, lowerThenCancel, "nerezervat",
         false, "S-a generat si operat NIR-ul %1", "8/40", "complet", 1, "ok ok ok ok ok ok", "ok ok ok ok ok ok"},
        {"closed, 6 of 10 delivered: closing freed the 4, nothing is reserved again", closed6, [](const QString&) {},
         "nerezervat", false, "Rezervarea nu este permisa: documentul este inchis", "0/0", "nerezervat", 0,
         "ok ok ok ok detinut detinut", "ok ok ok ok detinut detinut"},
        {"closed, 6 of 10 delivered, then reopened: the 4 reserved again", closed6,
         sql("update doc set data_inchidere = null where tip_doc = 'Cmd_C' and nr_doc = :nr"), "nerezervat", false,
         "S-a generat si operat NIR-ul %1", "4/20", "complet", 1, "ok ok ok ok detinut detinut",
         "ok ok ok ok detinut detinut"},
        {"two lines of one article, a note of 4 + 1, line 2's reservation cancelled", twoLines,
         sql("select o_cmdc_rezervare_anul_pozitie('2026-11-02', 'Cmd_C', :nr, 2)"), "partial", true,
         "S-a operat scaderea stocului ", "5/25", "complet", 1, "operat - - operat operat operat",
         "ok ok ok ok detinut detinut"},
        // its notes took the last of the reservation and did not stamp the
        // order (they do not lock it): the guards read what it holds
        {"delivered in full from the reservation: nothing left to reserve", delivered6,
         [this](const QString& nr) { ASSERT_FALSE(operate("AVZ_C", noteOfTheRest(nr))); }, "complet", false,
         "Nu exista cantitati ramase de rezervat!", "0/0", "nerezervat", 0, "ok ok ok ok detinut detinut",
         "ok ok ok ok detinut detinut"},
        // (last: it sells what is left in RS1)
        {"6 of 10 delivered, raised to 12, the source empty: the offer takes nothing", delivered6, drainedThenRaised,
         "partial", true, "Oferta nu scade nicio cantitate din stoc, nu se opereaza in stoc", "4/20", "partial", 0,
         "operat - - operat operat operat", "ok ok ok ok detinut detinut"},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++i;
        const QString nr = QStringLiteral("W%1").arg(i), same = nr + "S", twin = nr + "T";
        c.setup(twin, false);
        c.setup(nr, true);
        c.setup(same, true);
        c.road(nr);
        c.road(same);
        EXPECT_EQ(state(nr), QString::fromUtf8(c.stateAfterRoad));
        ledger("the road");

        // "Rezervare Stoc", through the window
        const QStringList receiptsBefore = receiptNumbers(nr);
        TfrmCmd_C& w = editorOn(nr);
        dialogs.messages.clear();
        dialogs.errors.clear();
        // (a refusal of the database reaches the default error dialog)
        const bool ran = w.runCommand("Rezervare Stoc");
        EXPECT_EQ(ran, dialogs.errors.isEmpty());
        auto* offer = static_cast<TfrmOfertaStocFIFO_Pg*>(findWindow(win::TfrmOfertaStocFIFO_Pg));
        const bool offered = offer && offer->isVisible();
        EXPECT_EQ(offered, c.offer);
        if (offered) {
            EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
            offer->cxButton1Click();
            if (offer->isVisible()) offer->close();
        }
        QStringList made = receiptNumbers(nr);
        for (const QString& n : receiptsBefore) made.removeAll(n);
        QString want = QString::fromUtf8(c.messages);
        if (want.contains("%1")) {
            ASSERT_EQ(made.size(), 1);
            want = want.arg(made.first());
        }
        EXPECT_EQ(dialogs.messages.join("|"), want);
        EXPECT_EQ(held(nr), QString::fromUtf8(c.held));
        EXPECT_EQ(state(nr), QString::fromUtf8(c.stateAfter));
        EXPECT_EQ(w.header().isNull("data_stoc"), QString(c.stateAfter) == "nerezervat"); // as the window re-read it
        EXPECT_EQ(made.size(), c.receiptsMade);
        ledger("\"Rezervare Stoc\"");

        // the same order after the same road, and its unreserved twin
        EXPECT_EQ(followUps(same), QString::fromUtf8(c.followUps));
        EXPECT_EQ(followUps(twin), QString::fromUtf8(c.twinFollowUps));
    }
}

// "Data Inchid" typed into the order window's header and saved with
// "Commit": the reserved order frees the 4 it still holds back to RS1 at
// their value and reads, as the window re-reads it, as not reserved; its
// unreserved twin closes with nothing moved. The date cleared the same way
// reopens it, and "Rezervare Stoc" reserves its rest of 4 again. The
// ledger holds after each step.
TEST_F(ReservationWindowTest, AnOrderClosedInTheWindowFreesWhatItHoldsAndReopenedIsReservedAgain) {
    const auto typeDate = [this](TfrmCmd_C& w, const QString& date) {
        auto* box = qobject_cast<QLineEdit*>(w.headerEditor("data_inchidere"));
        EXPECT_TRUE(box);
        if (!box) return;
        dialogs.errors.clear();
        typeOver(*box, date);
        EXPECT_TRUE(clickButton(w, "Commit"));
        EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
    };
    const QString today = QDate::currentDate().toString("dd.MM.yyyy");
    struct Case {
        const char* what;
        bool reserved;
        const char* closedBack; // what RS1 got back by the closing
        const char* closedState;
    };
    const Case cases[] = {
        {"reserved, 6 of 10 delivered", true, "4/20", "nerezervat"},
        {"not reserved, 6 of 10 delivered", false, "0/0", "nerezervat"},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString nr = QStringLiteral("WC%1").arg(++i);
        deliveredOrder(nr, c.reserved);
        EXPECT_EQ(held(nr), QString(c.reserved ? "4/20" : "0/0"));
        QString rs = source();
        TfrmCmd_C& w = editorOn(nr);
        typeDate(w, today);
        EXPECT_EQ(text("select data_inchidere = current_date from doc where tip_doc = 'Cmd_C' and nr_doc = :n",
                       {{"n", Value(nr)}}),
                  "true");
        EXPECT_EQ(line(nr), QString(c.reserved ? "6/6/0@100" : "6/0/0@100"));
        EXPECT_EQ(held(nr), QString("0/0"));
        EXPECT_EQ(gained(rs, source()), QString(c.closedBack));
        EXPECT_EQ(state(nr), QString(c.closedState));
        ASSERT_TRUE(w.header().locate("nr_doc", Value(nr)));
        EXPECT_TRUE(w.header().isNull("data_stoc")); // as the window re-read it
        ledger("closed");

        // reopened: the rest is to deliver again, nothing reserved
        typeDate(w, "");
        EXPECT_EQ(line(nr), QString(c.reserved ? "6/6/4@100" : "6/0/4@100"));
        EXPECT_EQ(toReserve(nr), QString("Rez C 4"));
        ledger("reopened");
        rs = source();
        ASSERT_TRUE(w.header().locate("nr_doc", Value(nr)));
        dialogs.messages.clear();
        EXPECT_TRUE(w.runCommand("Rezervare Stoc"));
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messageAt(0).startsWith("S-a generat si operat NIR-ul "))
            << dialogs.messageAt(0).toStdString();
        EXPECT_EQ(held(nr), QString("4/20"));
        EXPECT_EQ(gained(rs, source()), QString("-4/-20"));
        EXPECT_EQ(state(nr), QString("complet"));
        ledger("reserved again");
    }
}

// A closing and a note of the order's rest operated from the reservation at
// once, or a closing and "Anulare Rezervare": the second waits for what the
// first holds (the reservation's lots, the order), then finds the goods
// used: the 4 are delivered once or freed once, never both.
TEST_F(ReservationCountTest, AClosingAndAnotherUseOfTheReservationAtOnceUseTheGoodsOnce) {
    const QString closeSql = "update doc set data_inchidere = current_date where tip_doc = 'Cmd_C' and nr_doc = :nr";
    const QString cancelSql = "select o_cmdc_rezervare_anul('2026-11-02', 'Cmd_C', :nr)";
    struct Case {
        const char* what;
        bool noteFirst; // the first session operates the note of the rest, the second closes
        const char* second; // the second session's outcome
        const char* line;
        const char* back; // what RS1 got back
    };
    const Case cases[] = {
        {"the note of the rest operated first, then the closing", true, "(accepted)", "10/10/0@100", "0/0"},
        {"the closing first, then \"Anulare Rezervare\"", false, "Nu exista rezervare de anulat", "6/6/0@100", "4/20"},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString nr = QStringLiteral("K%1").arg(++i);
        deliveredOrder(nr, true);
        const QString note = c.noteFirst ? noteOfTheRest(nr) : QString();
        const QString rs = source();
        auto holder = newConnection();
        auto other = newConnection();
        const int otherPid = backendPid(*other);
        holder->execCommand("begin");
        if (c.noteFirst)
            holder->scalar("select o_stoc_scad('2026-11-05', 'AVZ_C', :n)", {{"n", Value(note)}});
        else
            holder->execCommand(closeSql, {{"nr", Value(nr)}});
        SessionThread second([&] {
            if (c.noteFirst)
                other->execCommand(closeSql, {{"nr", Value(nr)}});
            else
                other->exec(cancelSql, {{"nr", Value(nr)}});
        });
        EXPECT_TRUE(waitsForLock(db(), otherPid, second.finished()));
        holder->execCommand("commit");
        EXPECT_EQ(second.join().value_or("(accepted)"), QString::fromUtf8(c.second));
        EXPECT_EQ(line(nr), QString::fromUtf8(c.line));
        EXPECT_EQ(held(nr), QString("0/0"));
        EXPECT_EQ(gained(rs, source()), QString::fromUtf8(c.back));
        EXPECT_EQ(state(nr), QString("nerezervat"));
        if (c.noteFirst) EXPECT_TRUE(operated("AVZ_C", note));
        ledger(c.what);
    }
}

// What a closed order's note not operated yet asks is read when the
// transaction ends: the note lowered and raised back in one transaction
// keeps the goods it asks (lowered alone, the table above frees them), and
// operated then, it takes them from the reservation.
TEST_F(ReservationCountTest, AClosedOrdersNoteLoweredAndRaisedBackInOneTransactionKeepsItsGoods) {
    deliveredOrder("L1", true);
    const QString note = noteOfTheRest("L1");
    EXPECT_FALSE(refusal("update doc set data_inchidere = current_date where tip_doc = 'Cmd_C' and nr_doc = 'L1'"));
    EXPECT_EQ(held("L1"), QString("4/20"));
    const QString rs = source();
    const QString setCant = "update doc_poz set cant = :c::numeric where tip_doc = 'AVZ_C' and nr_doc = :n";
    db().execCommand("begin");
    db().execCommand(setCant, {{"c", Value("1")}, {"n", Value(note)}});
    db().execCommand(setCant, {{"c", Value("4")}, {"n", Value(note)}});
    db().execCommand("commit");
    EXPECT_EQ(held("L1"), QString("4/20"));
    EXPECT_EQ(gained(rs, source()), QString("0/0"));
    ledger("lowered and raised back");
    EXPECT_FALSE(operate("AVZ_C", note));
    EXPECT_EQ(line("L1"), QString("10/10/0@100"));
    EXPECT_EQ(held("L1"), QString("0/0"));
    EXPECT_EQ(gained(rs, source()), QString("0/0"));
    ledger("operated");
}

// A closing and, in another session, a change that leaves goods in the
// reservation warehouse (the note of the rest deleted, goods returned by
// lots) at once: the second session's commit waits for the order the
// closing holds, then sees it closed and sends what the order no longer
// needs back to RS1; the closing rolled back, the order keeps its rest.
TEST_F(ReservationCountTest, AClosingAndAChangeLeavingGoodsForTheOrderAtOnceFreeThemAll) {
    const QString closeSql = "update doc set data_inchidere = current_date where tip_doc = 'Cmd_C' and nr_doc = :nr";
    const QString deleteNote = "delete from doc where tip_doc = 'AVZ_C' and nr_doc = :n";
    struct Case {
        const char* what;
        bool returned; // the second session returns 2 by lots; otherwise it deletes the note of the rest
        bool commit; // the closing committed (or rolled back)
        const char* line;
        const char* held;
        const char* back; // what RS1 got back
        const char* state;
    };
    const Case cases[] = {
        {"the note of the rest deleted while the order is closed", false, true, "6/6/0@100", "0/0", "4/20",
         "nerezervat"},
        {"the note of the rest deleted while the order is closed, the closing rolled back", false, false, "6/10/4@100",
         "4/20", "0/0", "complet"},
        {"2 returned by lots while the order is closed", true, true, "4/4/0@100", "0/0", "6/30", "nerezervat"},
        {"2 returned by lots while the order is closed, the closing rolled back", true, false, "4/10/6@100", "6/30",
         "0/0", "complet"},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString nr = QStringLiteral("J%1").arg(++i);
        deliveredOrder(nr, true);
        auto holder = newConnection();
        auto other = newConnection();
        const int otherPid = backendPid(*other);
        const QString note = c.returned ? QString() : noteOfTheRest(nr);
        if (c.returned) prepareReturn(*other, nr, "2");
        const QString rs = source();
        holder->execCommand("begin");
        holder->execCommand(closeSql, {{"nr", Value(nr)}});
        SessionThread second([&] {
            if (c.returned)
                other->exec(returnByLots, {{"nr", Value(nr)}});
            else
                other->execCommand(deleteNote, {{"n", Value(note)}});
        });
        EXPECT_TRUE(waitsForLock(db(), otherPid, second.finished()));
        holder->execCommand(c.commit ? "commit" : "rollback");
        EXPECT_EQ(second.join().value_or("(accepted)"), QString("(accepted)"));
        EXPECT_EQ(line(nr), QString::fromUtf8(c.line));
        EXPECT_EQ(held(nr), QString::fromUtf8(c.held));
        EXPECT_EQ(gained(rs, source()), QString::fromUtf8(c.back));
        EXPECT_EQ(state(nr), QString::fromUtf8(c.state));
        ledger(c.what);
    }
}

// The ledger counts an order's reservation from the raw tables: a closed
// order whose reservation warehouse still holds its rest (closed by plain
// SQL past the trigger that frees it) is flagged, beside the same order
// closed through its trigger, which frees it.
TEST_F(ReservationCountTest, TheLedgerFlagsAClosedOrderStillHoldingItsRest) {
    deliveredOrder("Z1", true); // holds 4 of 4 left
    deliveredOrder("Z2", true);
    ledger("delivered");
    EXPECT_FALSE(refusal("update doc set data_inchidere = current_date where tip_doc = 'Cmd_C' and nr_doc = 'Z1'"));
    EXPECT_EQ(held("Z1"), QString("0/0"));
    ledger("closed");
    db().execCommand("begin");
    db().execCommand("alter table doc disable trigger doc_cmdc_inchidere_rezervare");
    db().execCommand("update doc set data_inchidere = current_date where tip_doc = 'Cmd_C' and nr_doc = 'Z2'");
    db().execCommand("alter table doc enable trigger doc_cmdc_inchidere_rezervare");
    EXPECT_EQ(held("Z2"), QString("4/20"));
    EXPECT_EQ(ledgerViolations(db()), QStringList({"rezervarea comenzii Z2/1 tine 4, de livrat 0"}));
    db().execCommand("rollback");
    ledger("put back");
}

} // namespace
