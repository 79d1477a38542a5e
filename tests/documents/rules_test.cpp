// Line numbers, deletion, links, stamps and the refusal of bad input.
#include "DocFixture.h"

using namespace qir;
using namespace qir::test;

namespace {
// Drives a PostgreSQL database through the fixture's connection and checks the rules it keeps on
// documents, their lines and the rows that link them. The tests create rows with insertDoc and
// insertLine, run raw SQL through db(), then read the outcome back with count, head, scalar or
// scvs. A refusal arrives as a DbError, whose message, SQL state or constraint name is compared
// with the expected one. Inside a test the statements build on each other: later expectations
// count on rows added, cancelled or deleted by earlier ones, so steps cannot be reordered freely.
class Rules : public DocDbTest {
protected:
    QList<int> scvs(const QString& nr) {
        QList<int> out;
        // Sorting makes the comparison independent of insertion order, and a number given twice
        // would show up twice. The date is not part of the filter, so a test needs a different
        // nr_doc for each BC document it wants to tell apart.
        const Result r = db().exec("select scv from doc_poz where tip_doc = 'BC' and nr_doc = :nr order by scv",
                                   {{"nr", Value(nr)}});
        for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asInt();
        return out;
    }
    // Passes quantity 1, price 1 and VAT 0 but no line number, so the numbers read back by scvs
    // are the database's choice.
    void line(const QString& nr) { insertLine("2030-04-01", "BC", nr, "1", "1", "0"); }
};
} // namespace

// L1 collects lines through single inserts, deletions and a typed number, while L2 stays empty
// until the multi-row insert. That shows the numbering is kept per document.
TEST_F(Rules, LineWithoutScvGetsLargestPlusOne) {
    insertDoc("2030-04-01", "BC", "L1");
    insertDoc("2030-04-01", "BC", "L2");
    line("L1");
    line("L1");
    line("L1");
    EXPECT_EQ(scvs("L1"), (QList<int>{1, 2, 3}));
    // A hole in the middle separates the two possible rules: two lines are left, so counting them
    // and adding one would give 3 again, while the largest plus one gives 4.
    db().execCommand("delete from doc_poz where nr_doc = 'L1' and scv = 2");
    line("L1");
    EXPECT_EQ(scvs("L1"), (QList<int>{1, 3, 4})); // never a repeated number
    // Now the top line goes. The largest falls back to 3, so the next line gets 4 once more: a
    // number freed at the end is reused, a hole further down is not.
    db().execCommand("delete from doc_poz where nr_doc = 'L1' and scv = 4");
    line("L1");
    EXPECT_EQ(scvs("L1"), (QList<int>{1, 3, 4})); // the largest + 1
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um) values "
                     "('2030-04-01', 'BC', 'L1', 10, 'x', 'BUC')"); // a typed scv is kept
    // A multi-row statement numbers its rows one after the other; other documents start at 1.
    db().execCommand(
        "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um) select '2030-04-01', 'BC', n, 'x', 'BUC' "
        "from (values ('L1'), ('L1'), ('L2'), ('L1'), ('L2')) v(n)");
    // The typed 10 was the largest, so the three L1 rows become 11, 12 and 13 even though L2 rows
    // sit between them. The gap from 5 to 9 stays open.
    EXPECT_EQ(scvs("L1"), (QList<int>{1, 3, 4, 10, 11, 12, 13}));
    EXPECT_EQ(scvs("L2"), (QList<int>{1, 2}));
    // Typed numbers before the first line to number, and a typed number between
    // two of them, in one statement: the numbered lines follow the largest.
    insertDoc("2030-04-01", "BC", "L3");
    // The rows arrive as 5, null, 20, null. The first null follows 5 and becomes 6, the second
    // follows 20 and becomes 21. The order by matters: with 20 ahead of both nulls the expected
    // numbers would be different.
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um) select '2030-04-01', 'BC', "
                     "'L3', s, 'x', 'BUC' "
                     "from (values (1, 5), (2, null), (3, 20), (4, null)) v(o, s) order by o");
    EXPECT_EQ(scvs("L3"), (QList<int>{5, 6, 20, 21}));
}

// E1 is the centre: it gets one row in each dependent table, each pointing at another document.
// Deleting E1 must clear those rows and leave the documents at the other end in place.
TEST_F(Rules, DeletingADocumentTakesItsDependants) {
    insertDoc("2030-04-01", "NIR", "I1");
    insertLine("2030-04-01", "NIR", "I1", "10", "5", "21");
    insertDoc("2030-04-02", "BC", "E1");
    insertLine("2030-04-02", "BC", "E1", "4", "5", "0");
    insertDoc("2030-04-03", "Ch_INC", "R1");
    // (the settlement's receipt and the storno link's other side cancelled:
    // a valid one would hold the document, which is then not deleted)
    insertDoc("2030-04-01", "NIR", "K1");
    db().execScript("update doc set data_anulare = '2030-04-04' where nr_doc = 'K1';"
                    "insert into doc_poz_stoc values ('2030-04-02', 'BC', 'E1', 1, '2030-04-01', 'NIR', 'I1', 1, 4);"
                    "insert into doc_scadenta values ('2030-04-02', 'BC', 'E1', '2030-05-01', 10, null);"
                    "insert into doc_fin (data_doc_com, tip_doc_com, nr_doc_com, data_doc_fin, tip_doc_fin, "
                    "nr_doc_fin, val_fin, val_com) "
                    "  values ('2030-04-02', 'BC', 'E1', '2030-04-03', 'Ch_INC', 'R1', 1, 1);"
                    "update doc set data_anulare = '2030-04-04' where nr_doc = 'R1';"
                    "insert into doc_dimin (data_doc_rosu, tip_doc_rosu, nr_doc_rosu, data_doc_negru, tip_doc_negru, "
                    "nr_doc_negru, val_dimin) "
                    "  values ('2030-04-02', 'BC', 'E1', '2030-04-01', 'NIR', 'K1', 1);");
    // Adds the doc_creare row, the last of the six dependants counted after the deletion.
    db().scalar("select o_gen_link('2030-04-02', 'BC', 'E1', '2030-04-01', 'NIR', 'I1')");

    // The entry line whose lot was consumed cannot go while its consumer exists.
    EXPECT_THROW(db().execCommand("delete from doc where tip_doc = 'NIR' and nr_doc = 'I1'"), DbError);
    // Also frees the lot of I1, because the consumption row goes along with its consumer.
    db().execCommand("delete from doc where tip_doc = 'BC' and nr_doc = 'E1'");
    // Link tables name both of their documents, so each query filters on the column holding E1's
    // side: the issuing side in doc_poz_stoc, the settled one in doc_fin, the red one in
    // doc_dimin.
    const char* left[] = {"select count(*) from doc_poz where nr_doc = 'E1'",
                          "select count(*) from doc_poz_stoc where nr_doc_e = 'E1'",
                          "select count(*) from doc_scadenta where nr_doc = 'E1'",
                          "select count(*) from doc_fin where nr_doc_com = 'E1'",
                          "select count(*) from doc_dimin where nr_doc_rosu = 'E1'",
                          "select count(*) from doc_creare where nr_doc = 'E1'"};
    // Streaming the query text tells which table still had rows when the check fails.
    for (const char* sql : left) EXPECT_EQ(count(sql), 0) << sql;
    EXPECT_EQ(count("select count(*) from doc where nr_doc in ('I1', 'R1')"), 2);
    // With the storno link gone nothing reduces K1 any more. Header amounts are compared as text,
    // so the four decimals are part of the expectation.
    EXPECT_EQ(head("2030-04-01", "NIR", "K1", "val_mon_dimin_negru"), "0.0000");
    // The same statement that was refused above passes now that no consumer is left.
    db().execCommand("delete from doc where tip_doc = 'NIR' and nr_doc = 'I1'");
    EXPECT_EQ(count("select count(*) from doc_poz where nr_doc = 'I1'"), 0);
}

// The same delete is tried twice, before and after the stock operation is undone by
// o_stoc_scad_anul, so the operation alone accounts for the refusal.
TEST_F(Rules, DocumentOperatedInStockIsNotDeleted) {
    insertDoc("2030-04-01", "NIR", "S1", "MP");
    insertLine("2030-04-01", "NIR", "S1", "1", "1", "0");
    db().scalar("select o_stoc_scad('2030-04-01', 'NIR', 'S1')");
    // A try block is used in place of EXPECT_THROW because the message itself is checked, word for
    // word.
    try {
        db().execCommand("delete from doc where nr_doc = 'S1'");
        // FAIL leaves the test at once, so the steps below never run against a document that is
        // already gone.
        FAIL() << "deleted";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Document operat in stoc! Anulati operarea in stoc inainte de stergere.");
    }
    // The refused statement must not have taken the lines away before it failed.
    EXPECT_EQ(count("select count(*) from doc_poz where nr_doc = 'S1'"), 1);
    db().scalar("select o_stoc_scad_anul('2030-04-01', 'NIR', 'S1')");
    db().execCommand("delete from doc where nr_doc = 'S1'");
    EXPECT_EQ(count("select count(*) from doc where nr_doc = 'S1'"), 0);
}

// The cases run one after another against the same data, and a snapshot taken before the first is
// compared after the last, so a stray write by any of them is noticed.
TEST_F(Rules, BadInputIsRefusedAndNothingIsWritten) {
    // A valid document with one line, so that a case naming B1 fails for its one bad value and not
    // for a missing header.
    insertDoc("2030-04-01", "FactCI", "B1");
    insertLine("2030-04-01", "FactCI", "B1", "1", "10", "21");
    // The message is a fragment to look for: a constraint name, a piece of PostgreSQL's own text
    // or a piece of the database functions' text.
    struct Case {
        const char* what;
        const char* sql;
        const char* message;
    };
    // The lengths are one over the limit: 16 characters for a number of at most 15, 8 for a kind
    // of at most 7. In the multi-row case the first row is good and the second overflows at about
    // 1e22, so the good row must vanish with it.
    const Case cases[] = {
        {"line of an unknown document",
         "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um) values ('2030-04-01', 'FactCI', 'NU', 'x', "
         "'BUC')",
         "doc_poz_doc_fk"},
        {"negative line number",
         "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um) values ('2030-04-01', 'FactCI', 'B1', -1, "
         "'x', 'BUC')",
         "doc_poz_scv_pozitiv"},
        {"absurd quantity",
         "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret) values ('2030-04-01', 'FactCI', "
         "'B1', 'x', 'BUC', 1e30, 1)",
         "numeric field overflow"},
        {"absurd amount in a multi-row statement",
         "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret) values "
         "('2030-04-01', 'FactCI', 'B1', 'x', 'BUC', 1, 1), ('2030-04-01', 'FactCI', 'B1', 'y', 'BUC', 99999999999999, "
         "99999999)",
         "numeric field overflow"},
        {"number longer than 15",
         "insert into doc (data_doc, tip_doc, nr_doc) values ('2030-04-01', 'FactCI', '1234567890123456')",
         "value too long for type character varying(15)"},
        {"kind longer than 7", "insert into doc (data_doc, tip_doc, nr_doc) values ('2030-04-01', 'FactCIXX', '1')",
         "value too long for type character varying(7)"},
        {"unknown kind", "insert into doc (data_doc, tip_doc, nr_doc) values ('2030-04-01', 'XX', '1')",
         "doc_tip_doc_fkey"},
        {"unknown kind to number", "insert into doc (data_doc, tip_doc, nr_doc) values ('2030-04-01', 'XX', '')",
         "Tip de document necunoscut"},
        {"settlement of a missing document",
         "insert into doc_fin (data_doc_com, tip_doc_com, nr_doc_com, data_doc_fin, tip_doc_fin, nr_doc_fin, val_com) "
         "values ('2030-04-01', 'FactCI', 'NU', '2030-04-01', 'FactCI', 'B1', 5)",
         "doc_fin_com_fk"},
        {"storno of a missing document",
         "insert into doc_dimin (data_doc_rosu, tip_doc_rosu, nr_doc_rosu, data_doc_negru, tip_doc_negru, "
         "nr_doc_negru, val_dimin) "
         "values ('2030-04-01', 'FactCI', 'B1', '2030-04-01', 'FactCI', 'NU', 5)",
         "doc_dimin_negru_fk"},
        {"unknown unit",
         "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um) values ('2030-04-01', 'FactCI', 'B1', 'x', "
         "'XYZ')",
         "doc_poz_um_fkey"},
        {"action on a missing document", "select o_actiuni_doc_ins('QIR', 'blocatG', '2030-04-01', 'FactCI', 'NU')",
         "nu exista"},
    };
    // Each row is cast to text and joined in a fixed order, so a changed column shows as well as
    // an added row. Both tables need at least one row: string_agg over nothing is null, and null
    // joined to text is null, which would hide the other table's content.
    const QString before = db().scalar("select (select string_agg(d::text, '|' order by doc_id) from doc d) || "
                                       "(select string_agg(p::text, '|' order by nr_doc, scv) from doc_poz p)")
                               .asString();
    // For the tables of settlements, storno links and actions the number of rows is compared, not
    // their content.
    const long long fin = count("select count(*) from doc_fin") + count("select count(*) from doc_dimin") +
                          count("select count(*) from actiuni_doc");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            db().exec(c.sql);
            // ADD_FAILURE records the problem and carries on, so one accepted case does not keep
            // the remaining ones from running.
            ADD_FAILURE() << "accepted";
        } catch (const DbError& e) {
            // A substring is enough because the server puts the constraint name inside a longer
            // sentence.
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.message))) << e.message().toStdString();
        }
    }
    // The query has to stay identical to the one behind the earlier snapshot, ordering included,
    // or the two strings would differ without any write.
    EXPECT_EQ(db().scalar("select (select string_agg(d::text, '|' order by doc_id) from doc d) || "
                          "(select string_agg(p::text, '|' order by nr_doc, scv) from doc_poz p)")
                  .asString(),
              before);
    EXPECT_EQ(count("select count(*) from doc_fin") + count("select count(*) from doc_dimin") +
                  count("select count(*) from actiuni_doc"),
              fin);
}

TEST_F(Rules, GenerationLinkRecordsBaseAndSource) {
    insertDoc("2030-04-01", "Cmd_C", "S1");
    insertDoc("2030-04-02", "AVZ_C", "D1");
    // The new document comes first and its source second. The call leaves two traces, checked
    // below: the base columns on the new document's header and a row in doc_creare.
    db().scalar("select o_gen_link('2030-04-02', 'AVZ_C', 'D1', '2030-04-01', 'Cmd_C', 'S1')");
    db().scalar("select o_gen_link('2030-04-02', 'AVZ_C', 'D1', '2030-04-01', 'Cmd_C', 'S1')"); // twice: one row
    // Kind, number and date are joined so that one comparison covers the whole key of the base
    // document.
    EXPECT_EQ(head("2030-04-02", "AVZ_C", "D1", "tip_doc_baza") + "/" +
                  head("2030-04-02", "AVZ_C", "D1", "nr_doc_baza") + "/" +
                  head("2030-04-02", "AVZ_C", "D1", "data_doc_baza"),
              "Cmd_C/S1/2030-04-01");
    EXPECT_EQ(
        count(
            "select count(*) from doc_creare where nr_doc = 'D1' and tip_doc_sursa = 'Cmd_C' and nr_doc_sursa = 'S1'"),
        1);
    // A missing document on either side: a message, and nothing written.
    EXPECT_THROW(db().scalar("select o_gen_link('2030-04-02', 'AVZ_C', 'D1', '2030-04-01', 'Cmd_C', 'NU')"), DbError);
    EXPECT_THROW(db().scalar("select o_gen_link('2030-04-02', 'AVZ_C', 'NU', '2030-04-01', 'Cmd_C', 'S1')"), DbError);
    // The one row is the link made at the start; neither failed call added another, not even under
    // the number that does not exist.
    EXPECT_EQ(count("select count(*) from doc_creare where nr_doc in ('D1', 'NU')"), 1);
    // The source is held by the valid document made from it; once that one is
    // cancelled, the link goes with the source document.
    try {
        db().execCommand("delete from doc where tip_doc = 'Cmd_C' and nr_doc = 'S1'");
        ADD_FAILURE() << "an order held by its note was deleted";
    } catch (const DbError& e) {
        // The message names the order and the document issued from it, with dates written day
        // first: 2030-04-02 appears as 02.04.2030.
        EXPECT_EQ(e.message(), "Comanda S1 din 01.04.2030 nu se poate sterge: din ea s-au emis AVZ_C nr D1 din 02.04.2030");
    }
    // A filled data_anulare marks D1 as cancelled. The document itself stays, it merely stops
    // holding its source.
    db().execCommand("update doc set data_anulare = now() where tip_doc = 'AVZ_C' and nr_doc = 'D1'");
    db().execCommand("delete from doc where tip_doc = 'Cmd_C' and nr_doc = 'S1'");
    // The row is looked up by D1, which was not deleted, so its absence shows that removing the
    // source is what cleared it.
    EXPECT_EQ(count("select count(*) from doc_creare where nr_doc = 'D1'"), 0);
}

// Two sessions write the same document: MARIA's creates it, the fixture's own changes it later.
// The stamp has to follow whoever wrote last.
TEST_F(Rules, WritesAreStampedWithTheSessionsOperator) {
    // insertDoc receives this connection as its last argument, so the header too is written in
    // MARIA's session and not through db().
    auto maria = newConnection("MARIA");
    insertDoc("2030-04-01", "BC", "M1", {}, maria.get());
    // The statement names another operator on purpose; the session's name must win over the typed
    // one.
    maria->execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, ultima_modif_emitent) "
                       "values ('2030-04-01', 'BC', 'M1', 'x', 'BUC', 'ALTCINEVA')");
    // This is read through db(), the other session, and still shows MARIA: reading does not move
    // the stamp.
    EXPECT_EQ(head("2030-04-01", "BC", "M1", "ultima_modif_emitent"), "MARIA");
    EXPECT_EQ(db().scalar("select ultima_modif_emitent from doc_poz where nr_doc = 'M1'").asString(), "MARIA");
    // lines of typed numbers, the stamp columns left out or given
    maria->execCommand(
        "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, ultima_modif_data) values "
        "('2030-04-01', 'BC', 'M1', 7, 'x', 'BUC', null), ('2030-04-01', 'BC', 'M1', 8, 'x', 'BUC', default)");
    const Result typed = db().exec("select ultima_modif_emitent, ultima_modif_data is not null from doc_poz "
                                   "where nr_doc = 'M1' and scv in (7, 8) order by scv");
    // ASSERT_EQ stops the test here when a row is missing, so the loop does not read past the
    // result.
    ASSERT_EQ(typed.rowCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(typed.value(i, 0).asString(), "MARIA");
        EXPECT_TRUE(typed.value(i, 1).asBool());
    }
    // Neither update mentions the stamp columns, so the change from MARIA to QIR comes from the
    // database.
    db().execCommand("update doc set obs_txt = 'x' where nr_doc = 'M1'");
    db().execCommand("update doc_poz set cant = 2 where nr_doc = 'M1'");
    EXPECT_EQ(head("2030-04-01", "BC", "M1", "ultima_modif_emitent"), "QIR");
    EXPECT_EQ(db().scalar("select ultima_modif_emitent from doc_poz where nr_doc = 'M1'").asString(), "QIR");
    EXPECT_FALSE(db().scalar("select ultima_modif_data from doc where nr_doc = 'M1'").isNull());
    EXPECT_GT(db().scalar("select doc_id from doc where nr_doc = 'M1'").asInt64(), 0);
}

// Codes named by documents and lines: an unknown code is refused, a code in
// use cannot be deleted, and renaming it carries the documents along.
TEST_F(Rules, MasterCodesAreCheckedKeptAndFollowed) {
    // All the cases share this one document and pile up on it. Its line is worth 10 plus 2.10 VAT,
    // the 12.1000 expected again at the very end.
    insertDoc("2030-04-01", "FactCI", "F1");
    insertLine("2030-04-01", "FactCI", "F1", "1", "10", "21");
    // The statements are run in the order of the fields: create the code, use it, try an unknown
    // one, try to delete it, rename it, read it back.
    struct Ref {
        const char* what;
        const char* master; // makes the master row
        const char* use; // the document starts using it
        const char* unknown; // a write naming a code that does not exist
        const char* constraint;
        const char* remove; // deletes the master row in use
        const char* rename;
        const char* read; // the document's code after the rename
        const char* renamed;
    };
    // The account pair is a key of two columns: conts stays 4111 while conta is the half that is
    // unknown or renamed. The article case tries its unknown code with an insert; since that is
    // refused, F1 keeps its single line and its total.
    const Ref refs[] = {
        {"partner", "insert into partener (partener) values ('PARTENER TEST')",
         "update doc set partener = 'PARTENER TEST' where nr_doc = 'F1'",
         "update doc set partener = 'NIMENI' where nr_doc = 'F1'", "doc_partener_fk",
         "delete from partener where partener = 'PARTENER TEST'",
         "update partener set partener = 'PARTENER NOU' where partener = 'PARTENER TEST'",
         "select partener from doc where nr_doc = 'F1'", "PARTENER NOU"},
        {"article of a line", "insert into articol (articol, um) values ('ARTICOL TEST', 'BUC')",
         "update doc_poz set articol = 'ARTICOL TEST' where nr_doc = 'F1'",
         "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um) values ('2030-04-01', 'FactCI', 'F1', 'NU "
         "EXISTA', 'BUC')",
         "doc_poz_articol_fk", "delete from articol where articol = 'ARTICOL TEST'",
         "update articol set articol = 'ARTICOL NOU' where articol = 'ARTICOL TEST'",
         "select articol from doc_poz where nr_doc = 'F1'", "ARTICOL NOU"},
        {"currency", "insert into moneda (moneda) values ('XTS')",
         "update doc set moneda = 'XTS', curs = 4.5 where nr_doc = 'F1'",
         "update doc set moneda = 'XYZ' where nr_doc = 'F1'", "doc_moneda_fk",
         "delete from moneda where moneda = 'XTS'", "update moneda set moneda = 'XTT' where moneda = 'XTS'",
         "select moneda from doc where nr_doc = 'F1'", "XTT"},
        {"account pair", "insert into conta (conts, conta, den_conta) values ('4111', '4111.T', 'Clienti test')",
         "update doc set conts_doc = '4111', conta_doc = '4111.T' where nr_doc = 'F1'",
         "update doc set conts_doc = '4111', conta_doc = '4111.X' where nr_doc = 'F1'", "doc_cont_doc_fk",
         "delete from conta where conta = '4111.T'", "update conta set conta = '4111.N' where conta = '4111.T'",
         "select conta_doc from doc where nr_doc = 'F1'", "4111.N"},
        {"internal order of a line", "insert into com_int (com_int) values ('CI-TEST')",
         "update doc_poz set com_int = 'CI-TEST' where nr_doc = 'F1'",
         "update doc_poz set com_int = 'CI-NU' where nr_doc = 'F1'", "doc_poz_com_int_fk",
         "delete from com_int where com_int = 'CI-TEST'",
         "update com_int set com_int = 'CI-NOU' where com_int = 'CI-TEST'",
         "select com_int from doc_poz where nr_doc = 'F1'", "CI-NOU"},
        {"cash desk", "insert into casa (casa) values ('Casa test')",
         "update doc set casa = 'Casa test' where nr_doc = 'F1'",
         "update doc set casa = 'Casa nimanui' where nr_doc = 'F1'", "doc_casa_fk",
         "delete from casa where casa = 'Casa test'", "update casa set casa = 'Casa noua' where casa = 'Casa test'",
         "select casa from doc where nr_doc = 'F1'", "Casa noua"},
    };
    for (const Ref& r : refs) {
        SCOPED_TRACE(r.what);
        db().execCommand(r.master);
        // Must come before the delete and the rename: without a document using the code there
        // would be nothing to hold it and nothing to carry along.
        db().execCommand(r.use);
        try {
            db().execCommand(r.unknown);
            ADD_FAILURE() << "unknown code accepted";
        } catch (const DbError& e) {
            // 23503 is PostgreSQL's state for a foreign key violation. The constraint name is
            // compared too, so a refusal caused by some other key does not pass.
            EXPECT_EQ(e.sqlState(), "23503");
            EXPECT_EQ(e.constraint(), r.constraint);
        }
        try {
            db().execCommand(r.remove);
            ADD_FAILURE() << "a code in use was deleted";
        } catch (const DbError& e) {
            EXPECT_EQ(e.sqlState(), "23503");
        }
        // Works on the master row that survived the refused delete. The document is not touched
        // directly, so the new code read from it can only have come through the rename.
        db().execCommand(r.rename);
        EXPECT_EQ(db().scalar(r.read).asString(), r.renamed);
    }
    // The header's totals and stamps are not disturbed by the renames.
    EXPECT_EQ(head("2030-04-01", "FactCI", "F1", "val_mon"), "12.1000");
}

// The areas' generations and discharges take a document's header through one
// function: a missing document is refused alike everywhere, and a present one
// is answered whole, locked or not.
TEST_F(Rules, MissingDocumentIsRefusedAlikeByEveryArea) {
    // %1 takes the document kind; number and date are the same in all the calls below.
    const QString missing = "Documentul %1 NU din 01.04.2030 nu exista.";
    // tip is the kind the message must name. It matters in the last call, which passes two kinds:
    // the missing document is the NEC one, not the BC to be generated.
    const struct {
        const char* call;
        const char* tip;
    } cases[] = {
        {"select o_doc_antet('2030-04-01', 'BC', 'NU')", "BC"},
        {"select o_doc_antet('2030-04-01', 'BC', 'NU', true)", "BC"},
        {"select o_fact_doc('2030-04-01', 'FactCI', 'NU')", "FactCI"},
        {"select o_service_fisa_blocata('2030-04-01', 'RepServ', 'NU')", "RepServ"},
        {"select o_nir_antet_generare('2030-04-01', 'NIR', 'NU')", "NIR"},
        {"select o_stoc_scad_aviz('2030-04-01', 'AVZ_C', 'NU', 'QIR')", "AVZ_C"},
        {"select o_productie_generare_bc_din_np('2030-04-01', 'FactCI', 'NU')", "FactCI"},
        {"select o_productie_gen_bc_din_necesar('2030-04-01', 'NEC', 'NU', '2030-04-01', 'BC', '', 'QIR')", "NEC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        try {
            db().scalar(QString::fromLatin1(c.call));
            ADD_FAILURE() << "not refused";
        } catch (const DbError& e) {
            // QR001 is not one of PostgreSQL's own states, so a caller can tell this refusal from
            // a constraint or syntax error.
            EXPECT_EQ(e.sqlState(), "QR001");
            EXPECT_EQ(e.message(), missing.arg(QLatin1String(c.tip)));
        }
    }
    insertDoc("2030-04-01", "BC", "H1");
    // Both values of the last argument must return the header. The parentheses around the call
    // pick one field out of the row it returns.
    for (const char* lock : {"false", "true"})
        EXPECT_EQ(db().scalar(QStringLiteral("select (o_doc_antet('2030-04-01', 'BC', 'H1', %1)).nr_doc")
                                  .arg(QLatin1String(lock)))
                      .asString(),
                  "H1");
    // H1 exists but was given no lines, so this gets past the header and fails on the position,
    // with a different message.
    try {
        db().scalar("select o_service_linie('2030-04-01', 'BC', 'H1', 7)");
        ADD_FAILURE() << "not refused";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Pozitia 7 nu exista pe documentul H1");
    }
}
