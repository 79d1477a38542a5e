// Document numbers: the proposal of o_gen_calc_nr_doc and the numbers given
// to documents inserted without one, alone and under concurrent sessions.
#include "DocFixture.h"
#include "core/DbErrorTexts.h"
#include <QSet>
#include <atomic>
#include <chrono>
#include <thread>

using namespace qir;
using namespace qir::test;

namespace {

class Numbering : public DocDbTest {
protected:
    // The statement the data module runs for a proposal.
    QString propose(const QString& tip, const QString& emitent, const QString& magazie, const QString& data) {
        const Result r = db().exec(
            "select cast(vser_nr_doc as varchar(15)) as o_gen_calc_nr_doc, cast(vser_doc as varchar(5)), vnr_doc "
            "from o_gen_calc_nr_doc(:tip_doc, :emitent, :magazie, :data_doc)",
            {{"tip_doc", Value(tip)},
             {"emitent", Value(emitent)},
             {"magazie", Value(magazie)},
             {"data_doc", Value(QDate::fromString(data, Qt::ISODate))}});
        return r.value(0, "o_gen_calc_nr_doc").asString();
    }
    void series(const QString& values) {
        db().execCommand("insert into tip_doc_serie (tip_doc, an, emitent, magazie, eu_punct_lucru, serie, nr_incep, "
                         "latime) values " +
                         values);
    }
};

} // namespace

TEST_F(Numbering, EmptyNumberFollowsTheSeries) {
    series("('PVC', null, null, null, null, 'PV', 7, 4)");
    struct Step {
        const char* what;
        const char* data;
        const char* typed;
        const char* expected;
    };
    const Step steps[] = {
        {"first of the series starts at its start number", "2030-01-10", "", "PV0007"},
        {"the next one", "2030-01-11", "", "PV0008"},
        {"a typed number is kept", "2030-01-12", "PV0020", "PV0020"},
        {"and the series continues after it", "2030-02-01", "", "PV0021"},
        {"a typed number outside the series", "2030-02-01", "X-5", "X-5"},
        {"does not move the series", "2030-02-02", "", "PV0022"},
        {"an unpadded typed number belongs to the series", "2030-02-03", "PV30", "PV30"},
        {"and counts", "2030-02-03", "", "PV0031"},
        {"a null number is numbered too", "2030-02-04", nullptr, "PV0032"},
        {"a new year starts again", "2031-01-02", "", "PV0007"},
        {"the old year goes on", "2030-12-31", "", "PV0033"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const QString proposed = propose("PVC", "QIR", "", s.data);
        const QString got = insertDoc(s.data, "PVC", s.typed ? QString::fromLatin1(s.typed) : QString());
        EXPECT_EQ(got, s.expected);
        if (s.typed && *s.typed == 0) EXPECT_EQ(proposed, got); // the proposal is the number an empty insert gets
    }
    EXPECT_EQ(propose("PVC", "QIR", "", "2030-06-01"),
              propose("PVC", "QIR", "", "2030-06-01")); // stable, reserves nothing
}

TEST_F(Numbering, SeriesIsChosenByIssuerWarehouseAndWorkPoint) {
    series(
        "('NecCom', null, null, null, null, 'N', 1, 0), ('NecCom', null, null, 'MP', null, 'NM', 1, 0),"
        "('NecCom', null, 'MARIA', null, null, 'NA', 1, 0), ('NecCom', null, null, null, 'SEDIUL CENTRAL', 'NS', 1, 0),"
        "('NecCom', 2032, null, null, null, 'NY', 50, 0), ('NecCom', null, null, 'PF', null, 'OFF', 1, 0)");
    db().execCommand("update tip_doc_serie set activ = false where serie = 'OFF'");
    struct Case {
        const char* emitent;
        const char* magazie;
        const char* data;
        const char* expected;
    };
    const Case cases[] = {
        {"MARIA", "MP", "2030-05-01", "NA1"}, // the issuer's own series first
        {"QIR", "MP", "2030-05-01", "NM1"}, // then the warehouse's
        {"QIR", "", "2030-05-01", "NS1"}, // then the work point of the issuer (QIR: SEDIUL CENTRAL)
        {"QIR", "PF", "2030-05-01", "NS1"}, // an inactive series is ignored
        {"NIMENI", "", "2030-05-01", "N1"}, // then the kind's general series
        {"NIMENI", "", "2032-05-01", "NY50"}, // a series of that very year
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.emitent, c.magazie, c.data).toStdString());
        EXPECT_EQ(propose("NecCom", c.emitent, c.magazie, c.data), c.expected);
    }
    // The insert applies the same rule with the header's issuer and source warehouse.
    auto maria = newConnection("MARIA");
    EXPECT_EQ(insertDoc("2030-05-01", "NecCom", "", "MP", maria.get()), "NA1");
    EXPECT_EQ(insertDoc("2030-05-01", "NecCom", "", "MP"), "NM1");
    EXPECT_EQ(insertDoc("2030-05-01", "NecCom", "", "MP"), "NM2");
    // A kind without series rows uses its own series and start number.
    db().execCommand("update tip_doc set serie_doc = 'K', nr_doc = 40 where tip_doc = 'DVI'");
    EXPECT_EQ(insertDoc("2030-05-01", "DVI", ""), "K40");
}

TEST_F(Numbering, TwoKindsShareDateAndNumber) {
    EXPECT_EQ(insertDoc("2030-06-01", "NP", "77"), "77");
    EXPECT_EQ(insertDoc("2030-06-01", "NecCom", "77"), "77");
    EXPECT_EQ(insertDoc("2030-06-01", "NP", ""), "78");
    EXPECT_EQ(insertDoc("2030-06-01", "NecCom", ""), "78");
    EXPECT_THROW(insertDoc("2030-06-01", "NP", "77"), DbError); // the same kind cannot
}

TEST_F(Numbering, ExhaustedSeriesIsRefused) {
    series("('PVD', null, null, null, null, 'ABCDEFGHIJ', 1, 5)");
    EXPECT_EQ(insertDoc("2030-07-01", "PVD", "ABCDEFGHIJ99998"), "ABCDEFGHIJ99998");
    EXPECT_EQ(insertDoc("2030-07-01", "PVD", ""), "ABCDEFGHIJ99999");
    const long long before = count("select count(*) from doc");
    for (const char* what : {"proposal", "insert"}) {
        SCOPED_TRACE(what);
        try {
            if (QString::fromLatin1(what) == "proposal")
                propose("PVD", "QIR", "", "2030-07-02");
            else
                insertDoc("2030-07-02", "PVD", "");
            ADD_FAILURE() << "a number longer than 15 characters";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), "Numar document prea lung pentru seria ABCDEFGHIJ");
            // a refusal of our own (db/ERRORS.md): the operator reads the text itself
            EXPECT_EQ(e.sqlState(), "QR001");
            EXPECT_EQ(DbErrorTexts::instance().textFor(e), "Numar document prea lung pentru seria ABCDEFGHIJ");
        }
    }
    EXPECT_EQ(count("select count(*) from doc"), before);
    EXPECT_EQ(count("select count(*) from doc where length(nr_doc) > 15"), 0);
}

// 8 sessions each insert 1,000 documents of one series with empty numbers:
// 8,000 distinct, consecutive numbers and no error seen by any session.
TEST_F(Numbering, ConcurrentSessionsGetDistinctConsecutiveNumbers) {
    series("('ComLiv', null, null, null, null, 'CL', 1, 0)");
    constexpr int kSessions = 8, kEach = 1000;
    std::vector<std::unique_ptr<Connection>> conns;
    for (int i = 0; i < kSessions; ++i) {
        conns.push_back(newConnection());
        conns.back()->open();
    }
    std::atomic<int> errors{0};
    std::vector<QStringList> got(kSessions);
    std::vector<std::thread> threads;
    for (int i = 0; i < kSessions; ++i)
        threads.emplace_back([&, i] {
            try {
                for (int k = 0; k < kEach; ++k)
                    got[i] << conns[i]
                                  ->exec("insert into doc (data_doc, tip_doc, nr_doc, emitent) "
                                         "values (date '2030-08-01' + :k::int, 'ComLiv', '', 'QIR') returning nr_doc",
                                         {{"k", Value(k % 30)}})
                                  .value(0, 0)
                                  .asString();
            } catch (const std::exception& e) {
                ++errors;
                ADD_FAILURE() << e.what();
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(errors.load(), 0);
    QSet<QString> all;
    for (const QStringList& l : got)
        for (const QString& n : l) all.insert(n);
    EXPECT_EQ(all.size(), kSessions * kEach);
    const Result r =
        db().exec("select count(*), count(distinct nr_doc), min(o_nr_doc_numar(nr_doc)), max(o_nr_doc_numar(nr_doc)) "
                  "from doc where tip_doc = 'ComLiv'");
    EXPECT_EQ(r.value(0, 0).asInt64(), kSessions * kEach);
    EXPECT_EQ(r.value(0, 1).asInt64(), kSessions * kEach);
    EXPECT_EQ(r.value(0, 2).asInt64(), 1);
    EXPECT_EQ(r.value(0, 3).asInt64(), kSessions * kEach);
}

// A number is taken only by a committed document: a rolled-back insert, even
// one another session waited for, and a deleted newest document give their
// number again, so the series has no gaps.
TEST_F(Numbering, RolledBackAndDeletedNumbersAreGivenAgain) {
    series("('Contr_C', null, null, null, null, 'CT', 1, 0)");
    EXPECT_EQ(insertDoc("2030-09-01", "Contr_C", ""), "CT1");
    auto a = newConnection();
    auto b = newConnection();
    a->execScript("begin");
    EXPECT_EQ(insertDoc("2030-09-02", "Contr_C", "", {}, a.get()), "CT2");
    a->execScript("rollback");
    EXPECT_EQ(insertDoc("2030-09-03", "Contr_C", ""), "CT2");

    // B numbers while A holds the series: B waits and, A rolled back, takes A's number.
    a->execScript("begin");
    EXPECT_EQ(insertDoc("2030-09-04", "Contr_C", "", {}, a.get()), "CT3");
    QString gotB;
    std::thread t([&] { gotB = insertDoc("2030-09-04", "Contr_C", "", {}, b.get()); });
    const QString waiting = "select count(*) from pg_stat_activity where datname = current_database() "
                            "and wait_event_type = 'Lock' and query like 'insert into doc %'";
    for (int i = 0; i < 500 && count(waiting) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(count(waiting), 1);
    a->execScript("rollback");
    t.join();
    EXPECT_EQ(gotB, "CT3");

    // Deleting the newest document gives its number back.
    EXPECT_EQ(insertDoc("2030-09-05", "Contr_C", ""), "CT4");
    db().execCommand("delete from doc where tip_doc = 'Contr_C' and nr_doc = 'CT4'");
    EXPECT_EQ(insertDoc("2030-09-06", "Contr_C", ""), "CT4");
    EXPECT_EQ(count("select count(*) from doc where tip_doc = 'Contr_C'"), 4);
    EXPECT_EQ(
        count(
            "select max(o_nr_doc_numar(nr_doc)) - min(o_nr_doc_numar(nr_doc)) + 1 from doc where tip_doc = 'Contr_C'"),
        4);
}

// The next number is read from the end of its series in the index, whatever
// the planner's statistics say: with those of a table analyzed while it was
// empty, the look-up could keep a plan that reads every header of the kind
// (numbering a batch would then grow with the square of its size). The
// numbering session reads a handful of headers, not the 100,000 present.
TEST_F(Numbering, TheNextNumberReadsTheEndOfItsSeriesWhateverTheStatistics) {
    const TestCluster& cluster = TestCluster::get();
    ConnectionSettings superuser;
    superuser.host = cluster.socketDir;
    superuser.port = cluster.port;
    superuser.user = cluster.adminUser;
    superuser.database = database().name();
    superuser.sslMode = "disable";
    Connection admin("admin");
    admin.configure(superuser);
    // doc as a new database's planner sees it: no statistics, no size
    admin.execScript("alter table doc set (autovacuum_enabled = false)");
    admin.execCommand("delete from pg_statistic where starelid = 'doc'::regclass");
    admin.execCommand("update pg_class set reltuples = 0, relpages = 0 where oid = 'doc'::regclass "
                      "or oid in (select indexrelid from pg_index where indrelid = 'doc'::regclass)");
    db().execScript("alter table doc disable trigger user");
    db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, moneda, curs) "
                     "select date '2030-01-01' + g % 300, 'PVC', g::text, 'QIR', 'Lei', 1 "
                     "from generate_series(1, 100000) g");
    db().execScript("alter table doc enable trigger user");

    auto s = newConnection(); // plans made now, from those statistics
    s->execScript("begin");
    EXPECT_EQ(insertDoc("2030-11-01", "PVC", "", {}, s.get()), "100001");
    const Result read = s->exec("select seq_tup_read + idx_tup_fetch from pg_stat_xact_user_tables "
                                "where relid = 'doc'::regclass");
    EXPECT_LE(read.value(0, 0).asInt64(), 5);
    s->execScript("rollback");
}

// A function that turns sequential scans off makes every other road cost
// more than jit_above_cost: it never compiles, whoever's session runs it
// (a superuser's psql, a role whose JIT the loader did not turn off). Every
// such function of the database carries jit = off; the numbering of a header
// and its index lookups are among them.
TEST_F(Numbering, NoFunctionThatTurnsSequentialScansOffCompiles) {
    const Result r = db().exec(
        "select p.oid::regprocedure::text as f, 'jit=off' = any (p.proconfig) as fara_jit from pg_proc p "
        "join pg_namespace n on n.oid = p.pronamespace "
        "where n.nspname = current_schema() and 'enable_seqscan=off' = any (p.proconfig) order by 1");
    QStringList compiled, all;
    for (int i = 0; i < r.rowCount(); ++i) {
        all << r.value(i, "f").asString();
        if (!r.value(i, "fara_jit").asBool()) compiled << r.value(i, "f").asString();
    }
    EXPECT_EQ(compiled, QStringList{});
    EXPECT_TRUE(all.contains("o_doc_numerotare()")) << all.join(", ").toStdString();
    EXPECT_TRUE(all.contains("o_doc_nr_maxim(text,integer,text)")) << all.join(", ").toStdString();
    EXPECT_GE(all.size(), 8);
}
