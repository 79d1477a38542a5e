// The B2B orders of both portals turned into client orders: one order per
// source row, linked back to it; a row that cannot be taken stays listed with
// its reason; two operators taking at once make one order per row.
#include "documents/DocFixture.h"
#include "integrations/FrmCmdB2BPreluare.h"
#include "support/FakeDialogs.h"
#include "support/SessionWait.h"
#include "support/TestSession.h"

using namespace qir;
using namespace qir::test;

namespace {

// Seeds orders of the two portals by SQL (b2b_cmd with b2b_cmd_poz, b2b_c with b2b_c_poz), runs
// the intake over them and reads doc, doc_poz and the source rows back. Two tests go through the
// windows' preiaComenzi; the third calls the database functions directly, because it must hold one
// session's transaction open while another session runs. Each test takes ordersCount() after
// seeding and checks the difference, so Cmd_C documents already in the database do not matter.
const QString kA = QStringLiteral("Cablu Electrice nr. 8 (D1)");
// SetUp gives a client price only to kA, so a line with this article shows the fall back to the
// list price, pret_vanz_lei.
const QString kB = QStringLiteral("Vopsea Vopsele nr. 15 (D2)");

class B2BIntakeTest : public LedgerDbTest {
protected:
    TestSession ts;
    FakeDialogs dialogs;
    // The base fixture comes first because settings() and db() are used right after it.
    void SetUp() override {
        LedgerDbTest::SetUp();
        ts.session.configureAll(settings());
        ts.profile().gEmitent = "QIR";
        db().execCommand(
            "insert into partener_articol (partener, articol, pret_la_client) values ('GAMA LOGISTIC SRL', :a, 7.25)",
            {{"a", Value(kA)}});
    }
    // The forms are destroyed before the base fixture goes down, so none is still alive while the
    // database side is being taken apart.
    void TearDown() override {
        destroyAllForms();
        LedgerDbTest::TearDown();
    }
    // The moment in crono is all that ties the lines to their header, so each order of a test
    // needs its own. An empty list writes a header without lines. Quantities stay text until the
    // server casts them to numeric, so "2.5" never passes through a double.
    void portalOrder(const QString& crono, const QString& partener, const QList<QPair<QString, QString>>& lines) {
        db().execCommand("insert into b2b_cmd (data_crono, partener, user_ext) values (:c::timestamp, :p, 'ion')",
                         {{"c", Value(crono)}, {"p", Value(partener)}});
        for (const auto& [a, q] : lines)
            db().execCommand(
                "insert into b2b_cmd_poz (data_crono, articol, cant) values (:c::timestamp, :a, :q::numeric)",
                {{"c", Value(crono)}, {"a", Value(a)}, {"q", Value(q)}});
    }
    // A null finalizare stores an order the client has not finished. Lines are numbered from 1 in
    // list order, and the delivery date is fixed at 2026-12-20, which the own-portal test expects
    // to find on the client order.
    void ownOrder(const QString& id, const char* finalizare, const QList<QPair<QString, QString>>& lines) {
        db().execCommand("insert into b2b_c (id_tranz, partener, data_livrare_cmd, data_finalizare) "
                         "values (:i, 'GAMA LOGISTIC SRL', '2026-12-20', :f::timestamp)",
                         {{"i", Value(id)}, {"f", finalizare ? Value(QString::fromLatin1(finalizare)) : Value()}});
        int scv = 0;
        for (const auto& [a, q] : lines)
            db().execCommand("insert into b2b_c_poz (id_tranz, scv, articol, cant) values (:i, :s, :a, :q::numeric)",
                             {{"i", Value(id)}, {"s", Value(++scv)}, {"a", Value(a)}, {"q", Value(q)}});
    }
    int ordersCount() { return db().scalar("select count(*) from doc where tip_doc = 'Cmd_C'").asInt(); }
};

TEST_F(B2BIntakeTest, PendingPortalOrdersBecomeClientOrdersAndTheRestStayWithTheirReason) {
    // One order that can be taken and three that cannot, each for another reason: unknown partner,
    // unknown article, no lines. The rising hours also fix the order in which the reasons are
    // expected later.
    portalOrder("2026-12-01 10:00", "GAMA LOGISTIC SRL", {{kA, "3"}, {kB, "2.5"}});
    portalOrder("2026-12-01 11:00", "NU EXISTA SRL", {{kA, "1"}});
    portalOrder("2026-12-01 12:00", "GAMA LOGISTIC SRL", {{"Articol necunoscut", "1"}});
    portalOrder("2026-12-01 13:00", "GAMA LOGISTIC SRL", {});
    auto& w = form<TfrmCmdB2Bpreluare>();
    w.showForm();
    ASSERT_EQ(w.ds().recordCount(), 4);
    const int before = ordersCount();
    w.preiaComenzi();
    // The three refused rows do not hold back the good one: exactly one order is added.
    EXPECT_EQ(ordersCount(), before + 1);
    // the order, linked back, with the client's price and the list price
    const Result b = db().exec("select data_doc, tip_doc, nr_doc from b2b_cmd where data_crono = '2026-12-01 10:00'");
    ASSERT_FALSE(b.value(0, 0).isNull());
    // Sorted by article, row 0 is kA with the client's 7.25 (shown as 7.250000) and row 1 is kB
    // with the list price.
    const Result lines = db().exec("select articol, cant::text, pret::text from doc_poz "
                                   "where data_doc = :d and tip_doc = :t and nr_doc = :n order by articol",
                                   {{"d", b.value(0, 0)}, {"t", b.value(0, 1)}, {"n", b.value(0, 2)}});
    ASSERT_EQ(lines.rowCount(), 2);
    EXPECT_EQ(lines.value(0, 0).asString(), kA);
    EXPECT_EQ(lines.value(0, 1).asString(), "3.000000");
    EXPECT_EQ(lines.value(0, 2).asString(), "7.250000");
    EXPECT_EQ(lines.value(1, 2).asString(),
              db().scalar("select pret_vanz_lei::text from articol where articol = :a", {{"a", Value(kB)}}).asString());
    EXPECT_EQ(db().scalar("select partener from doc where nr_doc = :n and tip_doc = 'Cmd_C'", {{"n", b.value(0, 2)}})
                  .asString(),
              "GAMA LOGISTIC SRL");
    // in lei, with the client's defaults as the order editor's pick gives them: its term, default bank, agent
    EXPECT_EQ(db().scalar("select moneda || ' ' || (data_scadenta - data_doc) || ' ' || cont_banca || ' ' || "
                          "coalesce(comisionar, '-') from doc where nr_doc = :n and tip_doc = 'Cmd_C'",
                          {{"n", b.value(0, 2)}})
                  .asString(),
              "Lei 30 RO54RZBR0000060012345678 " +
                  db().scalar("select coalesce(comisionar_default, '-') from partener "
                              "where partener = 'GAMA LOGISTIC SRL'")
                      .asString());
    // the list read again: the three left, each with its reason
    ASSERT_EQ(w.ds().recordCount(), 3);
    QStringList reasons;
    for (w.ds().first(); !w.ds().eof(); w.ds().next()) reasons << w.ds().value("err_msg").asString();
    EXPECT_EQ(reasons, (QStringList{"Partenerul NU EXISTA SRL nu exista in nomenclatorul de parteneri",
                                    "Articolul Articol necunoscut nu exista in nomenclator", "Comanda nu are linii"}));
    // taken again: nothing more
    w.preiaComenzi();
    EXPECT_EQ(ordersCount(), before + 1);
    // Refusals are reported through err_msg in the list, not through error dialogs, even when the
    // same rows are tried a second time.
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("\n").toStdString();
}

TEST_F(B2BIntakeTest, OnlyFinishedOwnPortalOrdersAreListedAndTakenOnce) {
    ownOrder("T1", "2026-12-01 09:00", {{kA, "4"}});
    // No finishing moment: this order must be neither listed nor taken.
    ownOrder("T2", nullptr, {{kA, "1"}});
    auto& w = form<TfrmCmdB2B_QIR>();
    w.showForm();
    ASSERT_EQ(w.ds().recordCount(), 1);
    EXPECT_EQ(w.ds().value("id_tranz").asString(), "T1");
    const int before = ordersCount();
    w.preiaComenzi();
    EXPECT_EQ(ordersCount(), before + 1);
    // The window has read its list again after the intake, so the row just taken is gone without
    // reopening it.
    EXPECT_EQ(w.ds().recordCount(), 0);
    const Result t1 = db().exec("select data_preluare_furnizor is not null, nr_doc from b2b_c where id_tranz = 'T1'");
    EXPECT_EQ(t1.value(0, 0).asString(), "true");
    EXPECT_EQ(
        db().scalar("select data_livrare from doc where tip_doc = 'Cmd_C' and nr_doc = :n", {{"n", t1.value(0, 1)}})
            .asDate(),
        QDate(2026, 12, 20));
    EXPECT_TRUE(db().scalar("select data_preluare_furnizor is null from b2b_c where id_tranz = 'T2'").asBool());
    w.preiaComenzi();
    EXPECT_EQ(ordersCount(), before + 1);
}

// Two operators press "Preia comenzi" at once: the second waits for the
// first's rows, then finds them taken: one order per row, none twice.
TEST_F(B2BIntakeTest, TwoOperatorsAtOnceMakeOneOrderPerRow) {
    struct Case {
        const char* function;
        std::function<void()> arrange;
    };
    for (const Case& c : std::vector<Case>{{"o_gen_cmd_din_b2b",
                                            [&] {
                                                portalOrder("2026-12-02 10:00", "GAMA LOGISTIC SRL", {{kA, "2"}});
                                            }},
                                           {"o_gen_cmd_din_b2b_qir", [&] {
                                                ownOrder("T9", "2026-12-02 09:00", {{kA, "2"}});
                                            }}}) {
        SCOPED_TRACE(c.function);
        c.arrange();
        const int before = ordersCount();
        auto first = newConnection();
        auto second = newConnection();
        const QString sql = QStringLiteral("select pnrcomenzi from %1('QIR')").arg(QString::fromLatin1(c.function));
        // The explicit transaction keeps the first session's row locks after its function has
        // returned; without it they would be released at once and the second session would have
        // nothing to wait for.
        first->execCommand("begin");
        EXPECT_EQ(first->scalar(sql).asInt(), 1);
        // The backend pid is read before the thread starts, while this connection is still idle;
        // afterwards the other thread is using it.
        const int pid = backendPid(*second);
        // Starts at -1 so that a call that never finished cannot pass for the expected 0.
        int made = -1;
        SessionThread other([&] { made = second->scalar(sql).asInt(); });
        // Commits only once the second session is seen waiting for a lock, so the overlap is
        // certain and does not depend on timing.
        ASSERT_TRUE(waitsForLock(db(), pid, other.finished()));
        first->execCommand("commit");
        // The join must come before made is read, since the other thread writes it.
        EXPECT_FALSE(other.join().has_value());
        EXPECT_EQ(made, 0) << "the second session found the row taken";
        EXPECT_EQ(ordersCount(), before + 1);
    }
}

} // namespace
