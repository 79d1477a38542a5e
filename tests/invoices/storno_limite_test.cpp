// Storno links (doc_dimin) never reduce a client invoice by more than its
// value, and red copies never reverse its lines by more than their
// quantity: refused by the database for one operator, and for two at once
// (the reduced invoice is locked first, the second waits, then counts the
// first and is refused). Every test ends with the ledger check.
#include "documents/DocFixture.h"
#include "support/SessionWait.h"
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::test;

namespace {

class StornoLimitTest : public DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        // B1 of 119 (100 + 19 % VAT); red invoices R1 and R2 of -119, R3 of -59.5
        db().execScript(R"(
insert into partener (partener) values ('Client Storno') on conflict do nothing;
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs) values
  ('2026-11-02', 'FactCI', 'B1', 'QIR', 'QIR', 'Client Storno', 'Lei', 1),
  ('2026-11-03', 'FactCI', 'R1', 'QIR', 'QIR', 'Client Storno', 'Lei', 1),
  ('2026-11-03', 'FactCI', 'R2', 'QIR', 'QIR', 'Client Storno', 'Lei', 1),
  ('2026-11-03', 'FactCI', 'R3', 'QIR', 'QIR', 'Client Storno', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-11-02', 'FactCI', 'B1', 1, 'A', 'BUC', 2, 50, 19),
  ('2026-11-03', 'FactCI', 'R1', 1, 'A', 'BUC', -2, 50, 19),
  ('2026-11-03', 'FactCI', 'R2', 1, 'A', 'BUC', -2, 50, 19),
  ('2026-11-03', 'FactCI', 'R3', 1, 'A', 'BUC', -1, 50, 19);
)");
    }
    static QString linkSql(const QString& red, const QString& val) {
        return QStringLiteral("insert into doc_dimin (data_doc_rosu, tip_doc_rosu, nr_doc_rosu, data_doc_negru, "
                              "tip_doc_negru, nr_doc_negru, val_dimin) values ('2026-11-03', 'FactCI', '%1', "
                              "'2026-11-02', 'FactCI', 'B1', %2)")
            .arg(red, val);
    }
    // The refusal's text, or empty.
    QString run(const QString& sql) {
        try {
            db().exec(sql);
            return {};
        } catch (const DbError& e) {
            EXPECT_TRUE(e.sqlState().startsWith("QR")) << e.message().toStdString();
            return e.message();
        }
    }
    QString reduced() { return head("2026-11-02", "FactCI", "B1", "val_mon_dimin_negru"); }
};

TEST_F(StornoLimitTest, AnInvoiceIsNotReducedByMoreThanItsValue) {
    const char* over = "Factura FactCI B1 din 02.11.2026 ar fi diminuata cu 120, peste valoarea ei (119)!";
    const struct {
        QString sql;
        const char* refusal;
        const char* reduced;
    } steps[] = {
        {linkSql("R1", "100"), "", "100.0000"},
        {linkSql("R2", "19"), "", "119.0000"},
        // one more leu, by raising a link or by a third one
        {"update doc_dimin set val_dimin = 20 where nr_doc_rosu = 'R2'", over, "119.0000"},
        {linkSql("R3", "1"), over, "119.0000"},
        // lowering is always allowed, and frees what it gave back
        {"update doc_dimin set val_dimin = 90 where nr_doc_rosu = 'R1'", "", "109.0000"},
        {linkSql("R3", "10"), "", "119.0000"},
        {"update doc_dimin set val_dimin = -1 where nr_doc_rosu = 'R3'", "Valoarea diminuata trebuie sa fie pozitiva!",
         "119.0000"},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(run(s.sql), s.refusal) << s.sql.toStdString();
        EXPECT_EQ(reduced(), s.reduced) << s.sql.toStdString();
    }
}

// A link put on another invoice is checked as a new one, whatever its
// amount; a reduced invoice's lines are not lowered under what its links
// take; a renamed invoice keeps its links.
TEST_F(StornoLimitTest, ALinkMovedOrAReducedInvoiceLoweredStaysWithinTheValue) {
    // B2 of 23.80
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs) values
  ('2026-11-02', 'FactCI', 'B2', 'QIR', 'QIR', 'Client Storno', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-11-02', 'FactCI', 'B2', 1, 'A', 'BUC', 1, 20, 19);
)");
    const auto reducedOf = [&](const char* nr) { return head("2026-11-02", "FactCI", nr, "val_mon_dimin_negru"); };
    const struct {
        QString sql;
        const char* refusal;
        const char *b1, *b2;
    } steps[] = {
        {linkSql("R1", "95.20"), "", "95.2000", "0.0000"},
        // the same amount put on the smaller invoice
        {"update doc_dimin set nr_doc_negru = 'B2' where nr_doc_rosu = 'R1'",
         "Factura FactCI B2 din 02.11.2026 ar fi diminuata cu 95.2, peste valoarea ei (23.8)!", "95.2000", "0.0000"},
        // moved with a smaller amount: within B2's value
        {"update doc_dimin set nr_doc_negru = 'B2', val_dimin = 20 where nr_doc_rosu = 'R1'", "", "0.0000", "20.0000"},
        {"update doc_dimin set nr_doc_negru = 'B1' where nr_doc_rosu = 'R1'", "", "20.0000", "0.0000"},
        // B1's price lowered: to 23.80 still covers the 20 reduced, to 11.90 no longer
        {"update doc_poz set pret = 10 where tip_doc = 'FactCI' and nr_doc = 'B1'", "", "20.0000", "0.0000"},
        {"update doc_poz set pret = 5 where tip_doc = 'FactCI' and nr_doc = 'B1'",
         "Factura FactCI B1 din 02.11.2026 ar fi diminuata cu 20, peste valoarea ei (11.9)!", "20.0000", "0.0000"},
        {"delete from doc_poz where tip_doc = 'FactCI' and nr_doc = 'B1'",
         "Factura FactCI B1 din 02.11.2026 ar fi diminuata cu 20, peste valoarea ei (0)!", "20.0000", "0.0000"},
        // renamed and back: its links follow it
        {"update doc set nr_doc = 'B1X' where tip_doc = 'FactCI' and nr_doc = 'B1'", "", "", "0.0000"},
        {"update doc set nr_doc = 'B1' where tip_doc = 'FactCI' and nr_doc = 'B1X'", "", "20.0000", "0.0000"},
    };
    for (const auto& st : steps) {
        EXPECT_EQ(run(st.sql), st.refusal) << st.sql.toStdString();
        EXPECT_EQ(reducedOf("B1"), st.b1) << st.sql.toStdString();
        EXPECT_EQ(reducedOf("B2"), st.b2) << st.sql.toStdString();
    }
    EXPECT_EQ(head("2026-11-02", "FactCI", "B1", "val_mon"), "23.8000");
    EXPECT_EQ(count("select count(*) from doc_dimin where nr_doc_rosu = 'R1' and nr_doc_negru = 'B1'"), 1);
    EXPECT_EQ(ledgerViolations(db()), QStringList());
}

// Two operators link two red invoices to B1 at once, each within B1's value
// alone: the second waits for the first, then is refused.
TEST_F(StornoLimitTest, TwoOperatorsAtOnceGetOneLinkAndOneRefusal) {
    auto first = newConnection();
    auto second = newConnection();
    const int secondPid = backendPid(*second);
    first->execCommand("begin");
    first->execCommand(linkSql("R1", "100"));
    SessionThread other([&] { second->execCommand(linkSql("R2", "100")); });
    const bool waited = waitsForLock(db(), secondPid, other.finished());
    first->execCommand("commit");
    const std::optional<QString> refusal = other.join();
    EXPECT_TRUE(waited) << "the second link did not wait for the first";
    EXPECT_EQ(refusal, QString("Factura FactCI B1 din 02.11.2026 ar fi diminuata cu 200, peste valoarea ei (119)!"));
    EXPECT_TRUE(other.state().startsWith("QR")) << other.state().toStdString();
    EXPECT_EQ(count("select count(*) from doc_dimin where nr_doc_negru = 'B1'"), 1);
    EXPECT_EQ(reduced(), "100.0000");
}

// A second red copy of an invoice would reverse its lines twice: refused,
// also when two operators make the copies at once; a cancelled copy
// reverses nothing.
TEST_F(StornoLimitTest, AnInvoiceIsReversedByRedCopiesOnce) {
    const char* twice = "Factura FactCI B1 din 02.11.2026 este deja stornata: pozitia 1 (A) ar fi stornata cu 4, "
                        "peste cantitatea ei (2)!";
    auto copy = [](const char* nr) {
        return QStringLiteral("select o_fact_copiere_doc_rosu_negru('2026-11-04', 'FactCI', '%1', '2026-11-02', "
                              "'FactCI', 'B1', 'QIR', null, true)")
            .arg(QString::fromLatin1(nr));
    };
    auto first = newConnection();
    auto second = newConnection();
    const int secondPid = backendPid(*second);
    first->execCommand("begin");
    first->exec(copy("C1"));
    SessionThread other([&] { second->exec(copy("C2")); });
    const bool waited = waitsForLock(db(), secondPid, other.finished());
    first->execCommand("commit");
    const std::optional<QString> refusal = other.join();
    EXPECT_TRUE(waited) << "the second copy did not wait for the first";
    EXPECT_EQ(refusal, QString(twice));
    EXPECT_EQ(count("select count(*) from doc where tip_doc = 'FactCI' and nr_doc in ('C1', 'C2')"), 1);
    // by one operator, later
    EXPECT_EQ(run(copy("C3")), twice);
    EXPECT_EQ(count("select count(*) from doc where tip_doc = 'FactCI' and nr_doc = 'C3'"), 0);
    // the first copy cancelled: one copy may be made again
    db().execCommand("update doc set data_anulare = '2026-11-05' where tip_doc = 'FactCI' and nr_doc = 'C1'");
    EXPECT_EQ(run(copy("C4")), "");
    EXPECT_EQ(count("select -sum(cant) from doc_poz where tip_doc = 'FactCI' and nr_doc = 'C4'"), 2);
}

} // namespace
