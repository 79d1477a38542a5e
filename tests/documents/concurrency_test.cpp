// Concurrent line inserts and deletes on one document leave its header equal
// to the sum of its lines.
#include "DocFixture.h"
#include <atomic>
#include <random>
#include <thread>

using namespace qir;
using namespace qir::test;

namespace {
// Two statements that lock the same lines in opposite orders may deadlock;
// the server aborts one of them and the client runs it again.
void execRetrying(Connection& c, const QString& sql, const Params& params = {}) {
    for (int attempt = 0;; ++attempt) {
        try {
            c.execCommand(sql, params);
            return;
        } catch (const DbError& e) {
            if (e.sqlState() != QLatin1String("40P01") || attempt >= 20) throw;
        }
    }
}
} // namespace

TEST_F(DocDbTest, ConcurrentLineWritesKeepTheHeaderTotal) {
    insertDoc("2030-10-01", "FactCI", "K1");
    constexpr int kSessions = 6, kOps = 150;
    std::vector<std::unique_ptr<Connection>> conns;
    for (int i = 0; i < kSessions; ++i) conns.push_back(newConnection());
    std::atomic<int> errors{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kSessions; ++i)
        threads.emplace_back([&, i] {
            std::mt19937 rng(1000 + i);
            try {
                for (int k = 0; k < kOps; ++k) {
                    const int r = rng() % 10;
                    if (r < 6) // one line, numbered by the database
                        execRetrying(
                            *conns[i],
                            "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                            "values ('2030-10-01', 'FactCI', 'K1', 'x', 'BUC', :c::numeric, :p::numeric, 21)",
                            {{"c", Value(int(rng() % 9) + 1)}, {"p", Value(QStringLiteral("%1.37").arg(rng() % 500))}});
                    else if (r < 8) // several lines in one statement
                        execRetrying(
                            *conns[i],
                            "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                            "select '2030-10-01', 'FactCI', 'K1', 'y', 'BUC', g, 3.33, 19 from generate_series(1, 3) "
                            "g");
                    else if (r < 9) // someone's line goes
                        execRetrying(*conns[i], "delete from doc_poz where (data_doc, tip_doc, nr_doc, scv) in (select "
                                                "data_doc, tip_doc, nr_doc, scv "
                                                "from doc_poz where nr_doc = 'K1' order by random() limit 2)");
                    else // a price changes
                        execRetrying(*conns[i],
                                     "update doc_poz set pret = pret + 1 where nr_doc = 'K1' and scv % 7 = :m",
                                     {{"m", Value(int(rng() % 7))}});
                }
            } catch (const std::exception& e) {
                ++errors;
                ADD_FAILURE() << e.what();
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(errors.load(), 0);
    // The sum of the lines, computed here independently of the database's rounding function
    // (no line value or VAT here falls on a half cent).
    const Result r = db().exec(
        "select d.val_mon_marfa::text, d.val_mon_tva::text, d.val_mon::text, "
        "  (select sum(round(cant * pret, 2))::numeric(20,4)::text from doc_poz p where p.nr_doc = d.nr_doc), "
        "  (select sum(round(cant * pret * proc_tva / 100, 2))::numeric(20,4)::text from doc_poz p where p.nr_doc = "
        "d.nr_doc), "
        "  (select count(*) from doc_poz p where p.nr_doc = d.nr_doc) "
        "from doc d where tip_doc = 'FactCI' and nr_doc = 'K1'");
    EXPECT_GT(r.value(0, 5).asInt64(), 0);
    EXPECT_EQ(r.value(0, 0).asString(), r.value(0, 3).asString());
    EXPECT_EQ(r.value(0, 1).asString(), r.value(0, 4).asString());
    EXPECT_EQ(Decimal::parse(r.value(0, 2).asString()),
              Decimal::parse(r.value(0, 3).asString()) + Decimal::parse(r.value(0, 4).asString()));
}
