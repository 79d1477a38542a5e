// The action log and the lock state read and switched by DocumentLock.
#include "DocFixture.h"
#include "app/families/DocumentLock.h"
#include <atomic>
#include <thread>

using namespace qir;
using namespace qir::test;

namespace {
class Lock : public DocDbTest {
protected:
    DocumentKey key{QDate(2030, 9, 1), "RepServ", "L1"};
    void SetUp() override {
        DocDbTest::SetUp();
        insertDoc("2030-09-01", "RepServ", "L1");
    }
};
} // namespace

TEST_F(Lock, StateIsTheNewestLockRow) {
    DocumentLock lock(db());
    DocumentLockState s = lock.state(key);
    EXPECT_FALSE(s.locked);
    EXPECT_TRUE(s.ce.isEmpty());
    EXPECT_TRUE(s.ceCine.isEmpty());

    s = lock.setLocked(key, true, "QIR");
    EXPECT_TRUE(s.locked);
    EXPECT_EQ(s.ce, "blocatG");
    EXPECT_EQ(s.cine, "QIR");
    EXPECT_TRUE(s.ceCine.startsWith("blocatG QIR "));
    EXPECT_TRUE(s.cand.isValid());

    // Other actions of the log do not change the state.
    db().scalar("select o_actiuni_doc_ins('MARIA', 'tiparit', '2030-09-01', 'RepServ', 'L1')");
    EXPECT_TRUE(lock.isLocked(key));

    s = lock.toggle(key, "MARIA");
    EXPECT_FALSE(s.locked);
    EXPECT_EQ(s.ce, "deblocatG");
    EXPECT_EQ(s.cine, "MARIA");
    EXPECT_TRUE(lock.toggle(key, "QIR").locked);
    EXPECT_EQ(count("select count(*) from actiuni_doc where nr_doc = 'L1'"), 4);
    // Another document has its own state.
    EXPECT_FALSE(lock.isLocked({QDate(2030, 9, 2), "RepServ", "L1"}));
    // The log goes with its document: a new document with the same key starts unlocked.
    db().execCommand("delete from doc where tip_doc = 'RepServ' and nr_doc = 'L1'");
    EXPECT_EQ(count("select count(*) from actiuni_doc where nr_doc = 'L1'"), 0);
    insertDoc("2030-09-01", "RepServ", "L1");
    EXPECT_FALSE(lock.isLocked(key));
}

TEST_F(Lock, TwoRowsInOneClockTickAreOrderedByTheirSequence) {
    DocumentLock lock(db());
    for (const char* last : {"deblocatG", "blocatG", "deblocatG"}) {
        SCOPED_TRACE(last);
        const char* first = QString::fromLatin1(last) == "blocatG" ? "deblocatG" : "blocatG";
        db().execCommand("insert into actiuni_doc (data_doc, tip_doc, nr_doc, ce, cine, cand) values "
                         "('2030-09-01', 'RepServ', 'L1', :a, 'QIR', timestamp '2030-09-01 10:00:00'),"
                         "('2030-09-01', 'RepServ', 'L1', :b, 'QIR', timestamp '2030-09-01 10:00:00')",
                         {{"a", Value(first)}, {"b", Value(last)}});
        EXPECT_EQ(lock.state(key).ce, last);
        EXPECT_EQ(db().scalar("select o_doc_blocat('2030-09-01', 'RepServ', 'L1')").asBool(),
                  QString(last) == "blocatG");
        db().execCommand("delete from actiuni_doc");
    }
    // Rows written through the function within one transaction share their moment's order.
    db().begin();
    db().scalar("select o_actiuni_doc_ins('QIR', 'blocatG', '2030-09-01', 'RepServ', 'L1')");
    db().scalar("select o_actiuni_doc_ins('QIR', 'deblocatG', '2030-09-01', 'RepServ', 'L1')");
    db().commit();
    EXPECT_FALSE(lock.isLocked(key));
}

TEST_F(Lock, ToggleOfAMissingDocumentIsRefused) {
    DocumentLock lock(db());
    EXPECT_THROW(lock.toggle({QDate(2030, 9, 1), "RepServ", "NU"}, "QIR"), DbError);
    EXPECT_EQ(count("select count(*) from actiuni_doc where nr_doc = 'NU'"), 0);
}

// Sessions toggling at once: each toggle acts on the state the previous one
// left, so an even number of toggles ends unlocked.
TEST_F(Lock, ConcurrentTogglesAlternate) {
    constexpr int kSessions = 4, kEach = 25;
    std::vector<std::unique_ptr<Connection>> conns;
    for (int i = 0; i < kSessions; ++i) conns.push_back(newConnection());
    std::atomic<int> errors{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kSessions; ++i)
        threads.emplace_back([&, i] {
            try {
                DocumentLock lock(*conns[i]);
                for (int k = 0; k < kEach; ++k) lock.toggle(key, "QIR");
            } catch (const std::exception& e) {
                ++errors;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(errors.load(), 0);
    EXPECT_FALSE(DocumentLock(db()).isLocked(key));
    // Read in order, the rows alternate.
    EXPECT_EQ(count("select count(*) from (select ce, lag(ce) over (order by cand, actiuni_doc_id) prev from "
                    "actiuni_doc where nr_doc = 'L1') x "
                    "where ce = prev"),
              0);
}
