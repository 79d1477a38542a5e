// The lot lookup of the discharge (o_stoc_loturi) and the lot locks
// (o_stoc_blocheaza_loturi) read one article's lines through doc_poz_articol
// whatever the planner's costs and statistics say: never the documents of
// the warehouse set (doc_stoc_magazie) and every receipt line under them.
// Checked by the index scans of the transaction, after the tables grew past
// their last analyse, under planner settings that make the warehouse side
// look cheaper.
#include "StockFixture.h"
#include "core/Result.h"

using namespace qir;
using namespace qir::test;

namespace {

// 20 warehouses under BM, 500 articles, 24 operated receipts of 1,000 lines
// (each article 48 lots) and 120 invoices of 200 lines not operated; analysed
// at 20 receipts and 100 invoices, then grown by 20%.
const char* kLoad = R"(
set qir.stoc_operare = 'da';
insert into magazie (magazie, den_magazie) values ('BM', 'Bench');
insert into magazie (magazie, den_magazie, magazie_sup)
select 'W' || lpad(g::text, 2, '0'), 'W ' || g, 'BM' from generate_series(1, 20) g;
insert into articol (articol, um) select 'ART' || lpad(g::text, 5, '0'), 'BUC' from generate_series(1, 500) g;
create function pg_temp.incarca(r0 int, r1 int, f0 int, f1 int) returns void language sql as $f$
  insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, data_stoc, da_nu_scazut_total_stoc)
  select date '2026-11-02', 'NIR', 'BN' || g, 'W' || lpad((g % 20 + 1)::text, 2, '0'), localtimestamp, true
    from generate_series(r0, r1) g;
  insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret)
  select date '2026-11-02', 'NIR', 'BN' || d, l, 'ART' || lpad(((d * 1000 + l) % 500 + 1)::text, 5, '0'), 50, 10
    from generate_series(r0, r1) d, generate_series(1, 1000) l;
  insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa) select date '2026-11-03', 'FactCI', 'BF' || g, 'BM'
    from generate_series(f0, f1) g;
  insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret)
  select date '2026-11-03', 'FactCI', 'BF' || f, l, 'ART' || lpad(((f * 200 + l) % 500 + 1)::text, 5, '0'), 5, 20
    from generate_series(f0, f1) f, generate_series(1, 200) l;
$f$;
select pg_temp.incarca(1, 20, 1, 100);
analyze doc; analyze doc_poz; analyze doc_poz_stoc; analyze tip_doc; analyze magazie; analyze articol;
select pg_temp.incarca(21, 24, 101, 120);
reset qir.stoc_operare;
)";

} // namespace

TEST_F(StockTest, LotLookupAndLocksReadTheArticleNotTheWarehousesAfterGrowth) {
    db().execScript(kLoad);
    db().execCommand(
        "insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa) values ('2026-11-04', 'FactCI', 'BX', 'BM')");
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret) "
                     "select '2026-11-04', 'FactCI', 'BX', g, 'ART' || lpad((g * 5 % 500 + 1)::text, 5, '0'), 60, 20 "
                     "from generate_series(1, 20) g");
    const char* scans = "select pg_stat_get_xact_numscans('doc_stoc_magazie'::regclass) || '/' "
                        "|| (pg_stat_get_xact_numscans('doc_poz_articol'::regclass) > 0)";
    struct Case {
        const char* setting;
        const char* call;
    } cases[] = {
        {"", "select count(*) from o_stoc_loturi('ART00007', array(select o_stoc_magazii('BM')))"},
        {"set local enable_bitmapscan = off",
         "select count(*) from o_stoc_loturi('ART00007', array(select o_stoc_magazii('BM')))"},
        {"set local random_page_cost = 40",
         "select count(*) from o_stoc_loturi('ART00007', array(select o_stoc_magazii('BM')))"},
        {"", "select o_stoc_blocheaza_loturi('2026-11-04', 'FactCI', 'BX')::text"},
        {"set local enable_bitmapscan = off", "select o_stoc_blocheaza_loturi('2026-11-04', 'FactCI', 'BX')::text"},
        {"set local random_page_cost = 40", "select o_stoc_blocheaza_loturi('2026-11-04', 'FactCI', 'BX')::text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " | " + c.setting);
        db().begin();
        if (*c.setting) db().execCommand(c.setting);
        const QString got = scalar(c.call);
        // the article's 48 lots (24 receipts, two lines of the article each)
        if (QString(c.call).contains("count")) EXPECT_EQ(got, "48");
        EXPECT_EQ(scalar(scans), "0/true");
        db().rollback();
    }
    // the discharge after the growth takes FIFO as before: the 60 of each line
    // from the article's two oldest lots
    ASSERT_FALSE(scad({QDate(2026, 11, 4), "FactCI", "BX"}));
    EXPECT_EQ(scalar("select count(*) || '/' || trim_scale(sum(cant)) from doc_poz_stoc where nr_doc_e = 'BX'"),
              "40/1200");
    EXPECT_EQ(takes({QDate(2026, 11, 4), "FactCI", "BX"}, 1), QStringList({"BN1/5=50", "BN1/505=10"}));
}

// Refused discharges leave dead lines of the article behind them (the lines
// written in the transaction that was rolled back): the lot lookup still
// finds the article's lots, and the lot locks pass the dead lines without
// reading them again once one lookup met them. Counted as the index entries
// each call reads: as many after refused discharges as before them.
TEST_F(StockTest, LotLookupsStayFlatAfterRefusedDischarges) {
    db().execScript(kLoad);
    const DocumentKey bon = doc("BC", QDate(2026, 11, 4), "BY", "BM", {{"ART00007", "60"}});
    // the index entries of doc_poz_articol one call reads (in a transaction rolled back)
    auto reads = [&](const QString& call) {
        db().begin();
        const int before = scalar("select pg_stat_get_xact_tuples_returned('doc_poz_articol'::regclass)").toInt();
        scalar(call);
        const int after = scalar("select pg_stat_get_xact_tuples_returned('doc_poz_articol'::regclass)").toInt();
        db().rollback();
        return after - before;
    };
    const QString lookup = "select count(*) from o_stoc_loturi('ART00007', array(select o_stoc_magazii('BM')))";
    const QString locks = "select o_stoc_blocheaza_loturi('2026-11-04', 'BC', 'BY')::text";
    // the article's live lines: 48 lots, 48 lines of invoices, the voucher's
    const int live = scalar("select count(*) from doc_poz where articol = 'ART00007'").toInt();
    ASSERT_EQ(live, 97);
    // what one lock call reads before any refusal: the article's live lines at
    // most (which of them the plan needs depends on the planner's costs)
    reads(locks);
    const int fresh = reads(locks);
    EXPECT_GT(fresh, 0);
    EXPECT_LE(fresh, live);
    int refused = 0;
    for (const int upTo : {1, 4}) {
        for (; refused < upTo; ++refused) {
            // a voucher asking more than the stock: refused, its transaction rolled back
            db().begin();
            const DocumentKey prea =
                doc("BC", QDate(2026, 11, 4), "BR", "BM", {{"ART00007", "100000"}, {"ART00008", "1"}});
            const std::optional<QString> refuz = scad(prea);
            db().rollback();
            ASSERT_TRUE(refuz.has_value());
            EXPECT_TRUE(refuz->startsWith("Stoc insuficient la pozitia 1")) << refuz->toStdString();
        }
        SCOPED_TRACE("refused discharges: " + std::to_string(refused));
        EXPECT_EQ(scalar(lookup), "48");
        // the first lookup after a refusal may meet its dead line; the next one no longer does
        reads(locks);
        EXPECT_EQ(reads(locks), fresh);
    }
    // the discharge after them takes FIFO: the 60 from the article's two oldest lots
    ASSERT_FALSE(scad(bon));
    EXPECT_EQ(takes(bon, 1), QStringList({"BN1/6=50", "BN1/506=10"}));
}
