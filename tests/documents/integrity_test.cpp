// Totals that stay equal to their sources through renames and multi-document
// statements, and the series lock of a typed number. The fixture checks the
// ledger (totals included) after every test.
#include "DocFixture.h"
#include "support/SessionWait.h"

using namespace qir;
using namespace qir::test;

namespace {

class Integrity : public DocDbTest {
protected:
    // The kept totals of the header with this doc_id (its key changes under the test).
    std::string totals(long long id) {
        return db()
            .scalar("select concat_ws(' ', tip_doc, nr_doc, data_doc, val_mon, val_mon_marfa, val_mon_tva, "
                    "val_mon_inc + val_mon_pl, val_mon_dimin_negru, val_mon_dimin_rosu) from doc where doc_id = :id",
                    {{"id", Value(id)}})
            .asString()
            .toStdString();
    }
    long long id(const QString& tip, const QString& nr) {
        return db()
            .scalar("select doc_id from doc where tip_doc = :t and nr_doc = :n", {{"t", Value(tip)}, {"n", Value(nr)}})
            .asInt64();
    }
};

} // namespace

// An invoice whose lines sum to 71.40, collected 20 and reduced by a storno
// of 5 (worth -5): every change of its key, of its storno's key and of the kinds keeps
// each total where it was.
TEST_F(Integrity, RenamingKeepsEveryTotalEqualToItsSources) {
    insertDoc("2030-05-01", "FactCI", "K1");
    // due after every date the steps move it to (an invoice is never due before its date)
    db().execCommand("update doc set data_scadenta = '2030-06-30' where tip_doc = 'FactCI' and nr_doc = 'K1'");
    insertLine("2030-05-01", "FactCI", "K1", "1", "60", "19");
    insertDoc("2030-05-02", "Ch_INC", "P1");
    insertDoc("2030-05-03", "FactCI", "S1");
    insertLine("2030-05-03", "FactCI", "S1", "-1", "5", "0"); // gives no more than its own value
    db().execScript("insert into doc_fin (data_doc_com, tip_doc_com, nr_doc_com, data_doc_fin, tip_doc_fin, "
                    "nr_doc_fin, val_fin, val_com) "
                    "  values ('2030-05-01', 'FactCI', 'K1', '2030-05-02', 'Ch_INC', 'P1', 20, 20);"
                    "insert into doc_dimin (data_doc_rosu, tip_doc_rosu, nr_doc_rosu, data_doc_negru, tip_doc_negru, "
                    "nr_doc_negru, val_dimin) "
                    "  values ('2030-05-03', 'FactCI', 'S1', '2030-05-01', 'FactCI', 'K1', 5);");
    const long long k = id("FactCI", "K1"), s = id("FactCI", "S1");
    struct Step {
        const char* what;
        const char* sql;
        const char* invoice;
        const char* storno;
    };
    const Step steps[] = {
        {"as written", "select 1", "FactCI K1 2030-05-01 71.4000 60.0000 11.4000 20.0000 5.0000 0.0000",
         "FactCI S1 2030-05-03 -5.0000 -5.0000 0.0000 0.0000 0.0000 5.0000"},
        {"number", "update doc set nr_doc = 'K2' where nr_doc = 'K1'",
         "FactCI K2 2030-05-01 71.4000 60.0000 11.4000 20.0000 5.0000 0.0000", nullptr},
        {"date", "update doc set data_doc = '2030-05-04' where nr_doc = 'K2'",
         "FactCI K2 2030-05-04 71.4000 60.0000 11.4000 20.0000 5.0000 0.0000", nullptr},
        {"kind", "update doc set tip_doc = 'FactCE' where nr_doc = 'K2'",
         "FactCE K2 2030-05-04 71.4000 60.0000 11.4000 20.0000 5.0000 0.0000", nullptr},
        {"the kind itself", "update tip_doc set tip_doc = 'FactCX' where tip_doc = 'FactCE'",
         "FactCX K2 2030-05-04 71.4000 60.0000 11.4000 20.0000 5.0000 0.0000", nullptr},
        {"the settling document's kind", "update tip_doc set tip_doc = 'ChINC2' where tip_doc = 'Ch_INC'",
         "FactCX K2 2030-05-04 71.4000 60.0000 11.4000 20.0000 5.0000 0.0000", nullptr},
        {"the settling document's number", "update doc set nr_doc = 'P2' where nr_doc = 'P1'",
         "FactCX K2 2030-05-04 71.4000 60.0000 11.4000 20.0000 5.0000 0.0000", nullptr},
        {"the storno's number", "update doc set nr_doc = 'S2' where nr_doc = 'S1'",
         "FactCX K2 2030-05-04 71.4000 60.0000 11.4000 20.0000 5.0000 0.0000",
         "FactCI S2 2030-05-03 -5.0000 -5.0000 0.0000 0.0000 0.0000 5.0000"},
        {"the storno's kind", "update tip_doc set tip_doc = 'FactC9' where tip_doc = 'FactCI'",
         "FactCX K2 2030-05-04 71.4000 60.0000 11.4000 20.0000 5.0000 0.0000",
         "FactC9 S2 2030-05-03 -5.0000 -5.0000 0.0000 0.0000 0.0000 5.0000"},
        {"a second time the number", "update doc set nr_doc = 'K3' where nr_doc = 'K2'",
         "FactCX K3 2030-05-04 71.4000 60.0000 11.4000 20.0000 5.0000 0.0000", nullptr},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        db().execCommand(st.sql);
        EXPECT_EQ(totals(k), std::string(st.invoice));
        if (st.storno) EXPECT_EQ(totals(s), std::string(st.storno));
    }
    // and the sources still move them
    insertLine("2030-05-04", "FactCX", "K3", "1", "10", "0");
    EXPECT_EQ(totals(k), "FactCX K3 2030-05-04 81.4000 70.0000 11.4000 20.0000 5.0000 0.0000");
}

// Statements that write the lines of several documents at once: each header
// gets exactly its own lines (value, VAT and excise; added on insert,
// subtracted on delete).
TEST_F(Integrity, MultiDocumentStatementsKeepEachHeader) {
    insertDoc("2030-06-01", "FactCI", "M1");
    insertDoc("2030-06-01", "FactCI", "M2");
    auto head3 = [&](const char* nr) {
        return db()
            .scalar("select concat_ws(' ', val_mon_marfa, val_mon_tva, val_mon, val_mon_acciza) from doc "
                    "where tip_doc = 'FactCI' and nr_doc = :n",
                    {{"n", Value(QString::fromLatin1(nr))}})
            .asString()
            .toStdString();
    };
    db().execCommand(
        "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva, val_lei_acciza) values "
        "('2030-06-01', 'FactCI', 'M1', 'A', 'BUC', 2, 10, 19, 1.5),"
        "('2030-06-01', 'FactCI', 'M2', 'A', 'BUC', 3, 4, 19, 2.25),"
        "('2030-06-01', 'FactCI', 'M1', 'B', 'BUC', 1, 5, 9, null)");
    EXPECT_EQ(head3("M1"), "25.0000 4.2500 29.2500 1.5000");
    EXPECT_EQ(head3("M2"), "12.0000 2.2800 14.2800 2.2500");
    db().execCommand("update doc_poz set cant = cant + 1 where nr_doc in ('M1', 'M2') and articol = 'A'");
    EXPECT_EQ(head3("M1"), "35.0000 6.1500 41.1500 1.5000");
    EXPECT_EQ(head3("M2"), "16.0000 3.0400 19.0400 2.2500");
    db().execCommand("delete from doc_poz where nr_doc in ('M1', 'M2') and articol = 'A'");
    EXPECT_EQ(head3("M1"), "5.0000 0.4500 5.4500 0.0000");
    EXPECT_EQ(head3("M2"), "0.0000 0.0000 0.0000 0.0000");
}

// A typed number locks its series: a session numbering the same series
// meanwhile waits for it and then gets the next number, never the typed one.
TEST_F(Integrity, TypedNumberLocksItsSeries) {
    db().execCommand("insert into tip_doc_serie (tip_doc, serie, nr_incep, latime) values ('PVC', 'PV', 1, 4)");
    auto holder = newConnection();
    auto other = newConnection();
    const int otherPid = backendPid(*other);
    holder->execCommand("begin");
    EXPECT_EQ(insertDoc("2030-01-10", "PVC", "PV0005", {}, holder.get()), "PV0005");
    std::string got;
    SessionThread numbering([&] { got = insertDoc("2030-01-11", "PVC", "", {}, other.get()).toStdString(); });
    EXPECT_TRUE(waitsForLock(db(), otherPid, numbering.finished()));
    holder->execCommand("commit");
    EXPECT_FALSE(numbering.join());
    EXPECT_EQ(got, "PV0006");
}
