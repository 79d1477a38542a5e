// Header totals kept by the database from the lines, the settlements and
// the storno links; what a client may and may not write on them.
#include "DocFixture.h"

using namespace qir;
using namespace qir::test;

namespace {

struct TotalsStep {
    const char* what;
    const char* sql; // run against the scratch database (documents of 2030-03-01)
    const char* nr; // the header checked after the step
    const char* marfa; // expected val_mon_marfa
    const char* tva; // expected val_mon_tva
    const char* total; // expected val_mon
};

class Totals : public DocDbTest {};

} // namespace

// One scenario, step by step: every statement shape a client or a function
// uses, with the expected header worked out by hand (each line's value and VAT
// to the cent, an exact half to the even cent, then summed).
TEST_F(Totals, HeaderFollowsEveryChangeOfItsLines) {
    insertDoc("2030-03-01", "FactCI", "T1");
    insertDoc("2030-03-01", "FactCI", "T2");
    const TotalsStep steps[] = {
        {"one line",
         "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
         "values ('2030-03-01', 'FactCI', 'T1', 'A', 'BUC', 2, 10.005, 21)",
         "T1", "20.0100", "4.2000", "24.2100"}, // VAT 4.2021 -> 4.20
        {"multi-row insert",
         "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values "
         "('2030-03-01', 'FactCI', 'T1', 'B', 'BUC', 1, 0.005, 21)," // 0.005 -> 0.00, VAT 0.00
         "('2030-03-01', 'FactCI', 'T1', 'C', 'BUC', 1, 0.015, 0)," // 0.015 -> 0.02
         "('2030-03-01', 'FactCI', 'T1', 'D', 'BUC', 3, 1.5, 19)", // 4.5, VAT 0.855 -> 0.86
         "T1", "24.5300", "5.0600", "29.5900"},
        {"update of one price", "update doc_poz set pret = 2.5 where nr_doc = 'T1' and articol = 'D'", "T1", "27.5300",
         "5.6200", "33.1500"}, // 7.5, VAT 1.425 -> 1.42
        {"update of many rows", "update doc_poz set cant = cant * 2 where nr_doc = 'T1'", "T1", "55.0600", "11.2500",
         "66.3100"}, // 40.02 (8.40), 0.01, 0.03, 15 (2.85)
        {"line moved to another document",
         "update doc_poz set nr_doc = 'T2', scv = 1 where nr_doc = 'T1' and articol = 'A'", "T1", "15.0400", "2.8500",
         "17.8900"},
        {"... and arrives there", "select 1", "T2", "40.0200", "8.4000", "48.4200"},
        {"delete of one line", "delete from doc_poz where nr_doc = 'T1' and articol = 'D'", "T1", "0.0400", "0.0000",
         "0.0400"},
        {"delete of all lines", "delete from doc_poz where nr_doc in ('T1', 'T2')", "T1", "0.0000", "0.0000", "0.0000"},
        {"storno line",
         "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
         "values ('2030-03-01', 'FactCI', 'T2', 'A', 'BUC', -3, 19.99, 21)",
         "T2", "-59.9700", "-12.5900", "-72.5600"}, // VAT -12.5937 -> -12.59
    };
    for (const TotalsStep& s : steps) {
        SCOPED_TRACE(s.what);
        db().execCommand(s.sql);
        EXPECT_EQ(head("2030-03-01", "FactCI", s.nr, "val_mon_marfa"), s.marfa);
        EXPECT_EQ(head("2030-03-01", "FactCI", s.nr, "val_mon_tva"), s.tva);
        EXPECT_EQ(head("2030-03-01", "FactCI", s.nr, "val_mon"), s.total);
    }
}

TEST_F(Totals, RoundingIsHalfToEvenPerLine) {
    struct Case {
        const char* cant;
        const char* pret;
        const char* tva;
        const char* val;
        const char* valTva;
    };
    const Case cases[] = {
        {"1", "0.005", "0", "0.00", "0.00"}, // half, even below
        {"1", "0.015", "0", "0.02", "0.00"}, // half, even above
        {"-1", "0.025", "0", "-0.02", "0.00"}, // negative half
        {"3", "3.335", "0", "10.00", "0.00"}, // 10.005 -> 10.00
        {"1.333", "10.01", "0", "13.34", "0.00"}, // 13.34333 -> 13.34
        {"1", "10", "19.05", "10.00", "1.90"}, // VAT 1.905 -> 1.90
        {"1", "0.5", "1", "0.50", "0.00"}, // VAT 0.005 -> 0.00
        {"1", "1.5", "1", "1.50", "0.02"}, // VAT 0.015 -> 0.02
        {"1", "0.0238", "21", "0.02", "0.00"}, // VAT 0.004998 -> 0.00
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2, %3%").arg(c.cant, c.pret, c.tva).toStdString());
        const Result r = db().exec("select o_doc_poz_val(:c::numeric, :p::numeric)::text, "
                                   "o_doc_poz_val_tva(:c::numeric, :p::numeric, :t::numeric)::text",
                                   {{"c", Value(c.cant)}, {"p", Value(c.pret)}, {"t", Value(c.tva)}});
        EXPECT_EQ(r.value(0, 0).asString(), c.val);
        EXPECT_EQ(r.value(0, 1).asString(), c.valTva);
    }
}

// The rounding every amount goes through (o_round_half_even): exact halves
// to the even neighbour, signed, at any scale, the result at the asked scale,
// null in null out; then a sweep of values at the scales money, prices and
// quantities use, against the client's own half-to-even rounding (Decimal).
TEST_F(Totals, RoundHalfEvenOverATableOfValues) {
    struct Case {
        const char* value;
        const char* scale;
        const char* want; // null: SQL null
    };
    const Case cases[] = {
        {"0.125", "2", "0.12"},
        {"0.135", "2", "0.14"},
        {"-0.125", "2", "-0.12"},
        {"-0.135", "2", "-0.14"},
        {"0.005", "2", "0.00"},
        {"-0.005", "2", "0.00"},
        {"0.015", "2", "0.02"},
        {"-0.015", "2", "-0.02"},
        {"0.1251", "2", "0.13"},
        {"0.1249999999999999999999", "2", "0.12"},
        {"0.1250000000000000000001", "2", "0.13"},
        {"2.5", "0", "2"},
        {"3.5", "0", "4"},
        {"-2.5", "0", "-2"},
        {"1.5", "2", "1.50"}, // fewer decimals than asked: the asked scale
        {"12.34565", "4", "12.3456"},
        {"12.34575", "4", "12.3458"},
        {"123456789012345678901234.125", "2", "123456789012345678901234.12"},
        {"-123456789012345678901234.135", "2", "-123456789012345678901234.14"},
        {"0.0000000000000000000005", "21", "0.000000000000000000000"}, // a half at the 22nd decimal
        {"0.0000000000000000000015", "21", "0.000000000000000000002"},
        {"125", "-1", "120"}, // to tens
        {"135", "-1", "140"},
        {"-125", "-1", "-120"},
        {"1350", "-2", "1400"},
        {nullptr, "2", nullptr},
        {"0.125", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 to %2").arg(c.value ? c.value : "null", c.scale ? c.scale : "null").toStdString());
        const Value got =
            db().scalar("select o_round_half_even(:v::numeric, :s::integer)::text",
                        {{"v", c.value ? Value(c.value) : Value()}, {"s", c.scale ? Value(c.scale) : Value()}});
        if (c.want)
            EXPECT_EQ(got.asString(), c.want);
        else
            EXPECT_TRUE(got.isNull()) << got.asString().toStdString();
    }
    // every value of 4 decimals from -3 to 3, and of 6 decimals around a few halves, to 0..4 decimals
    int rows = 0, differ = 0;
    db().execRows("select v::text, s, o_round_half_even(v, s)::text "
                  "from (select g / 10000.0 as v from generate_series(-30000, 30000) g "
                  "      union all select (h + g / 1000000.0) * k from generate_series(-50, 50) g, "
                  "        unnest(array[0.005, 0.015, 2.5, 1234.565]) h, unnest(array[1, -1]) k) x, "
                  "     generate_series(0, 4) s",
                  {}, [&](const Result& r) {
                      if (r.rowCount() == 0) return; // the last result: the columns only
                      ++rows;
                      const Decimal v = Decimal::parse(r.value(0, 0).asString());
                      const QString want = v.rounded(r.value(0, 1).asInt(), Decimal::Rounding::HalfEven).toString();
                      if (r.value(0, 2).asString() != want && ++differ <= 5)
                          ADD_FAILURE() << r.value(0, 0).asString().toStdString() << " to " << r.value(0, 1).asInt()
                                        << ": " << r.value(0, 2).asString().toStdString() << ", expected "
                                        << want.toStdString();
                  });
    EXPECT_EQ(rows, (60001 + 101 * 4 * 2) * 5);
    EXPECT_EQ(differ, 0);
}

TEST_F(Totals, AdvanceAndExciseLinesHaveTheirOwnTotals) {
    insertDoc("2030-03-01", "FactCI", "A1");
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva, da_nu_avans, "
                     "val_lei_acciza) values "
                     "('2030-03-01', 'FactCI', 'A1', 'Avans', 'BUC', 1, 100, 21, true, null),"
                     "('2030-03-01', 'FactCI', 'A1', 'Bere', 'BUC', 10, 5, 21, false, 3.25)");
    EXPECT_EQ(head("2030-03-01", "FactCI", "A1", "val_mon_avans"), "100.0000");
    EXPECT_EQ(head("2030-03-01", "FactCI", "A1", "val_mon_avans_tva"), "21.0000");
    EXPECT_EQ(head("2030-03-01", "FactCI", "A1", "val_mon_acciza"), "3.2500");
    EXPECT_EQ(head("2030-03-01", "FactCI", "A1", "val_mon"), "181.5000");
}

TEST_F(Totals, ClientWritesNeverReplaceKeptTotals) {
    // A header copied with its totals starts from zero; its lines bring them.
    db().execCommand(
        "insert into doc (data_doc, tip_doc, nr_doc, val_mon, val_mon_marfa, val_mon_inc, val_mon_dimin_negru) "
        "values ('2030-03-01', 'FactCI', 'C1', 500, 400, 50, 7)");
    EXPECT_EQ(head("2030-03-01", "FactCI", "C1", "val_mon"), "0.0000");
    EXPECT_EQ(head("2030-03-01", "FactCI", "C1", "val_mon_inc"), "0.0000");
    insertLine("2030-03-01", "FactCI", "C1", "1", "100", "21");
    // A header posted back with stale totals keeps the database's ones, and its other columns change.
    db().execCommand("update doc set val_mon = 1, val_mon_tva = 1, val_mon_inc = 1, obs_txt = 'nou' "
                     "where nr_doc = 'C1'");
    EXPECT_EQ(head("2030-03-01", "FactCI", "C1", "val_mon"), "121.0000");
    EXPECT_EQ(head("2030-03-01", "FactCI", "C1", "val_mon_tva"), "21.0000");
    EXPECT_EQ(head("2030-03-01", "FactCI", "C1", "val_mon_inc"), "0.0000");
    EXPECT_EQ(head("2030-03-01", "FactCI", "C1", "obs_txt"), "nou");
    // A financial document has no lines: its writer sets its amount.
    db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, val_mon) values ('2030-03-02', 'Ch_INC', 'R1', 250)");
    EXPECT_EQ(head("2030-03-02", "Ch_INC", "R1", "val_mon"), "250.0000");
    db().execCommand("update doc set val_mon = 260 where tip_doc = 'Ch_INC' and nr_doc = 'R1'");
    EXPECT_EQ(head("2030-03-02", "Ch_INC", "R1", "val_mon"), "260.0000");
}

TEST_F(Totals, SettlementsFillTheCollectedTotalsByKind) {
    insertDoc("2030-03-01", "FactCI", "F1");
    insertLine("2030-03-01", "FactCI", "F1", "1", "1000", "0");
    // a payment settles a red invoice (a black one takes only collections)
    insertDoc("2030-03-01", "FactCI", "R1");
    insertLine("2030-03-01", "FactCI", "R1", "-1", "1000", "0");
    struct Case {
        const char* kind;
        bool guarantee;
        const char* column;
        const char* invoice = "F1";
    };
    const Case cases[] = {
        {"Ch_INC", false, "val_mon_inc"},         {"CardINC", false, "val_mon_inc"},
        {"Ch_PL", false, "val_mon_pl", "R1"},     {"BO_INC", false, "val_mon_inc_previz"},
        {"CEC_INC", false, "val_mon_inc_previz"}, {"Reg_INC", true, "val_mon_inc_gar"},
        {"Reg_PL", true, "val_mon_pl_gar"},
    };
    const char* all[] = {"val_mon_inc",       "val_mon_pl",      "val_mon_inc_previz",
                         "val_mon_pl_previz", "val_mon_inc_gar", "val_mon_pl_gar"};
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const QString nr = QStringLiteral("P%1").arg(++i);
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, val_mon) values ('2030-03-05', :k, :nr, 10)",
                         {{"k", Value(c.kind)}, {"nr", Value(nr)}});
        db().execCommand(
            "insert into doc_fin (data_doc_com, tip_doc_com, nr_doc_com, data_doc_fin, tip_doc_fin, nr_doc_fin, "
            "val_fin, val_com, da_nu_garantie) values ('2030-03-01', 'FactCI', :f, '2030-03-05', :k, :nr, 10, 10, "
            ":g)",
            {{"k", Value(c.kind)}, {"nr", Value(nr)}, {"g", Value(c.guarantee)}, {"f", Value(c.invoice)}});
        for (const char* col : all)
            EXPECT_EQ(head("2030-03-01", "FactCI", c.invoice, col),
                      QString::fromLatin1(col) == c.column ? "10.0000" : "0.0000")
                << col;
        // Changing the amount (both sides: one currency) moves the total; deleting the financial document
        // lowers it again.
        db().execCommand("update doc_fin set val_com = 12.5, val_fin = 12.5 where nr_doc_fin = :nr",
                         {{"nr", Value(nr)}});
        EXPECT_EQ(head("2030-03-01", "FactCI", c.invoice, c.column), "12.5000");
        db().execCommand("delete from doc where tip_doc = :k and nr_doc = :nr",
                         {{"k", Value(c.kind)}, {"nr", Value(nr)}});
        EXPECT_EQ(head("2030-03-01", "FactCI", c.invoice, c.column), "0.0000");
        EXPECT_EQ(count(QString("select count(*) from doc_fin where nr_doc_com = '%1'").arg(c.invoice)), 0);
    }
}

TEST_F(Totals, StornoLinksFillBothHeaders) {
    insertDoc("2030-03-01", "FactCI", "N1");
    insertLine("2030-03-01", "FactCI", "N1", "1", "50", "0"); // reduced by no more than its value
    insertDoc("2030-03-02", "FactCI", "R1");
    insertLine("2030-03-02", "FactCI", "R1", "-1", "30", "0"); // each red invoice gives no more than its value
    insertDoc("2030-03-03", "FactCI", "R2");
    insertLine("2030-03-03", "FactCI", "R2", "-1", "12.25", "0");
    auto link = [&](const char* red, const char* val) {
        db().execCommand(
            "insert into doc_dimin (data_doc_rosu, tip_doc_rosu, nr_doc_rosu, data_doc_negru, tip_doc_negru, "
            "nr_doc_negru, val_dimin) select data_doc, 'FactCI', nr_doc, '2030-03-01', 'FactCI', 'N1', :v::numeric "
            "from doc where tip_doc = 'FactCI' and nr_doc = :r",
            {{"r", Value(red)}, {"v", Value(val)}});
    };
    link("R1", "30");
    link("R2", "12.25");
    EXPECT_EQ(head("2030-03-01", "FactCI", "N1", "val_mon_dimin_negru"), "42.2500");
    EXPECT_EQ(head("2030-03-02", "FactCI", "R1", "val_mon_dimin_rosu"), "30.0000");
    db().execCommand("update doc_dimin set val_dimin = 20 where nr_doc_rosu = 'R1'");
    EXPECT_EQ(head("2030-03-01", "FactCI", "N1", "val_mon_dimin_negru"), "32.2500");
    EXPECT_EQ(head("2030-03-02", "FactCI", "R1", "val_mon_dimin_rosu"), "20.0000");
    // (a red invoice linked to the one it reduces is held by it: its link goes first)
    db().execCommand("delete from doc_dimin where nr_doc_rosu = 'R2'");
    db().execCommand("delete from doc where nr_doc = 'R2' and tip_doc = 'FactCI'");
    EXPECT_EQ(head("2030-03-01", "FactCI", "N1", "val_mon_dimin_negru"), "20.0000");
}

TEST_F(Totals, DemoDocumentsAgreeWithTheirLines) {
    const long long docs = count("select count(*) from doc d join tip_doc t using (tip_doc) where t.val_din_pozitii");
    EXPECT_GE(docs, 5);
    EXPECT_EQ(count("select count(*) from doc d join tip_doc t using (tip_doc), "
                    "lateral o_doc_totaluri_din_pozitii(d.data_doc, d.tip_doc, d.nr_doc) s "
                    "where t.val_din_pozitii and (s.val_mon, s.val_mon_marfa, s.val_mon_tva) = (d.val_mon, "
                    "d.val_mon_marfa, d.val_mon_tva)"),
              docs);
    EXPECT_GE(count("select count(distinct tip_doc) from doc"), 5);
    EXPECT_EQ(
        count("select count(*) from doc where nr_doc = 'RVZ000001' and val_mon_inc = 700 and val_mon_dimin_negru > 0"),
        1);
}
