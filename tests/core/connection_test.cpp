#include "core/Connection.h"
#include "support/ScopedEnv.h"
#include "support/TestDb.h"
#include <ctime>
#include <QThread>
#include <optional>
#include <gtest/gtest.h>

using namespace qir;
using qir::test::DbTest;

class ConnectionTest : public DbTest {};

TEST_F(ConnectionTest, TypedValuesRoundTripExactly) {
    const Decimal big = Decimal::parse("123456789012345.123456");
    Result r =
        db().exec("select :t::text as t, :i::int as i, :b::bigint as b, :n::numeric(21,6) as n, :f::boolean as f, "
                  ":d::date as d, :ts::timestamp as ts, :x::bytea as x, :nul::text as nul",
                  {{"t", "Ştefan 'O' \"x\""},
                   {"i", 42},
                   {"b", 9007199254740993LL},
                   {"n", big},
                   {"f", false},
                   {"d", QDate(2026, 2, 28)},
                   {"ts", QDateTime(QDate(2026, 12, 13), QTime(10, 11, 12, 345))},
                   {"x", QByteArray("\x00\x01\xff", 3)},
                   {"nul", Value()}});
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, "t").asString(), QString::fromUtf8("Ştefan 'O' \"x\""));
    EXPECT_EQ(r.value(0, "i").type(), FieldType::Int);
    EXPECT_EQ(r.value(0, "b").asInt64(), 9007199254740993LL); // beyond a double's precision
    EXPECT_EQ(r.value(0, "n").type(), FieldType::Decimal);
    EXPECT_EQ(r.value(0, "n").asDecimal().toString(), "123456789012345.123456");
    EXPECT_EQ(r.value(0, "f").type(), FieldType::Bool);
    EXPECT_FALSE(r.value(0, "f").asBool());
    EXPECT_EQ(r.value(0, "d").asDate(), QDate(2026, 2, 28));
    EXPECT_EQ(r.value(0, "ts").asDateTime(), QDateTime(QDate(2026, 12, 13), QTime(10, 11, 12, 345)));
    EXPECT_EQ(r.value(0, "x").asBytes(), QByteArray("\x00\x01\xff", 3));
    EXPECT_TRUE(r.value(0, "nul").isNull());
}

TEST_F(ConnectionTest, SqlShapedTextStaysData) {
    db().execScript("create table t (name text primary key)");
    const QString evil = "x'); drop table t; --";
    db().execCommand("insert into t values (:n)", {{"n", evil}});
    EXPECT_EQ(db().scalar("select count(*) from t where name = :n", {{"n", evil}}).asInt(), 1);
    EXPECT_EQ(db().scalar("select name from t").asString(), evil);
    // an identifier built into SQL text is quoted, never executed
    EXPECT_THROW(db().exec("select * from " + quoteIdent("t; drop table t")), DbError);
    EXPECT_EQ(db().scalar("select count(*) from t").asInt(), 1);
}

TEST_F(ConnectionTest, DatabaseErrorsCarryMessageAndSqlState) {
    db().execScript("create table t (k int primary key)");
    db().execCommand("insert into t values (1)");
    try {
        db().execCommand("insert into t values (1)");
        FAIL() << "duplicate key accepted";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState(), "23505");
        EXPECT_TRUE(e.message().contains("duplicate key")) << e.message().toStdString();
    }
    try {
        db().exec("select 1/0");
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState(), "22012");
    }
    try {
        db().exec("do $$ begin raise exception 'Document operat in stoc!'; end $$");
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Document operat in stoc!");
    }
    // the session is still usable after errors
    EXPECT_EQ(db().scalar("select 7").asInt(), 7);
}

TEST_F(ConnectionTest, TemporaryTablesLiveOnTheirSession) {
    db().execScript("create temp table temp_x (a int); insert into temp_x values (1)");
    EXPECT_EQ(db().scalar("select count(*) from temp_x").asInt(), 1);
    auto other = newConnection();
    EXPECT_THROW(other->exec("select * from temp_x"), DbError);
}

TEST_F(ConnectionTest, SessionKnowsTheOperator) {
    EXPECT_EQ(db().scalar("select qir_emitent()").asString(), "QIR");
    db().setSessionSetting("qir.emitent", "MARIA");
    EXPECT_EQ(db().scalar("select qir_emitent()").asString(), "MARIA");
}

// Every session runs without JIT compilation (its set-up cost outweighed the
// short document statements many times), unless the settings say otherwise;
// a session replaced after a drop gets it again.
TEST_F(ConnectionTest, SessionsRunWithoutJitUnlessTheSettingsSayOtherwise) {
    Connection plain("plain");
    plain.configure(settings());
    EXPECT_EQ(plain.scalar("show jit").asString(), "off");
    ConnectionSettings s = settings();
    s.sessionSettings.append(qMakePair(QString("jit"), QString("on")));
    Connection withJit("withJit");
    withJit.configure(s);
    EXPECT_EQ(withJit.scalar("show jit").asString(), "on");
    const int pid = plain.backendPid();
    auto killer = newConnection();
    ASSERT_TRUE(killer->scalar("select pg_terminate_backend(:p, 10000)", {{"p", pid}}).asBool());
    EXPECT_THROW(plain.exec("select 1"), DbError);
    EXPECT_EQ(plain.scalar("show jit").asString(), "off");
}

TEST_F(ConnectionTest, BrokenSessionIsReplacedOnNextUse) {
    db().execScript("create temp table temp_x (a int)");
    const int pid = db().backendPid();
    auto killer = newConnection();
    // waits until the session has ended
    ASSERT_TRUE(killer->scalar("select pg_terminate_backend(:p, 10000)", {{"p", pid}}).asBool());
    EXPECT_THROW(db().exec("select 1"), DbError); // the failure is reported, not hidden
    EXPECT_EQ(db().scalar("select 1").asInt(), 1); // next use: a new session
    EXPECT_NE(db().backendPid(), pid);
    EXPECT_EQ(db().sessionCount(), 2);
    EXPECT_EQ(db().scalar("select qir_emitent()").asString(), "QIR"); // settings re-applied
    EXPECT_THROW(db().exec("select * from temp_x"), DbError); // never the old session
}

TEST_F(ConnectionTest, TransactionGuardRollsBackOnError) {
    db().execScript("create table t (k int primary key)");
    try {
        Transaction tx(db());
        db().execCommand("insert into t values (1)");
        db().execCommand("insert into t values (1)"); // fails
        tx.commit();
    } catch (const DbError&) {
    }
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(db().scalar("select count(*) from t").asInt(), 0);
    {
        Transaction tx(db());
        db().execCommand("insert into t values (2)");
        {
            Transaction inner(db()); // nested: a savepoint
            db().execCommand("insert into t values (3)");
        } // rolled back alone
        tx.commit();
    }
    EXPECT_EQ(db().scalar("select string_agg(k::text, ',') from t").asString(), "2");
}

TEST_F(ConnectionTest, CopyLoadsRowsWithEmptyCellsAsNull) {
    db().execScript("create table imp (a text, b numeric, c text)");
    std::vector<CopyRow> rows = {{QString("x\ty"), QString("1.50"), QString("")},
                                 {QString("back\\slash\nnl"), std::nullopt, QString("z")}};
    EXPECT_EQ(db().copyIn("imp", {"a", "b", "c"}, rows), 2);
    Result r = db().exec("select a, b, c from imp order by c nulls first");
    EXPECT_EQ(r.value(0, 0).asString(), "x\ty");
    EXPECT_EQ(r.value(0, 1).asDecimal().toString(), "1.50");
    EXPECT_TRUE(r.value(0, 2).isNull());
    EXPECT_EQ(r.value(1, 0).asString(), "back\\slash\nnl");
    EXPECT_TRUE(r.value(1, 1).isNull());
    // a bad cell fails the whole load
    EXPECT_THROW(db().copyIn("imp", {"a", "b", "c"}, {{QString("a"), QString("nan?"), QString("c")}}), DbError);
    EXPECT_EQ(db().scalar("select count(*) from imp").asInt(), 2);
}

TEST_F(ConnectionTest, WrongPasswordIsRefused) {
    ConnectionSettings s = settings();
    s.password = "wrong";
    Connection c("bad");
    c.configure(s);
    try {
        c.open();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isConnectionError());
        EXPECT_TRUE(e.message().contains("password")) << e.message().toStdString();
    }
}

TEST_F(ConnectionTest, ServerDateFormsAreReadExactly) {
    Result r = db().exec("select timestamp '2026-03-01 23:59:58.123456' as ts, date 'infinity' as inf, "
                         "timestamp '2026-03-01 00:00:00' as midnight, date '0001-01-01' as first");
    EXPECT_EQ(r.value(0, "ts").asDateTime(), QDateTime(QDate(2026, 3, 1), QTime(23, 59, 58, 123)));
    EXPECT_EQ(r.value(0, "inf").asString(), "infinity");
    EXPECT_EQ(r.value(0, "midnight").asDateTime(), QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    EXPECT_EQ(r.value(0, "first").asDate(), QDate(1, 1, 1));
}

// A session lost inside a transaction must not let the rest of the
// transaction run (and commit) on a fresh session.
TEST_F(ConnectionTest, LostSessionFailsTheWholeTransaction) {
    db().execScript("create table t (k int primary key)");
    auto other = newConnection();
    try {
        Transaction tx(db());
        db().execCommand("insert into t values (1)");
        EXPECT_TRUE(other->scalar("select pg_terminate_backend(:p, 10000)", {{"p", db().backendPid()}}).asBool());
        EXPECT_THROW(db().execCommand("insert into t values (2)"), DbError);
        EXPECT_THROW(db().execCommand("insert into t values (3)"), DbError); // no silent autocommit
        EXPECT_TRUE(db().inTransaction());
        tx.commit();
        ADD_FAILURE() << "commit of a lost transaction reported success";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isConnectionError()) << e.message().toStdString();
    }
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(other->scalar("select count(*) from t").asInt(), 0);
    EXPECT_EQ(db().scalar("select 1").asInt(), 1); // the next use opens a new session
}

// The server ends a failed transaction with ROLLBACK even when asked to
// commit; the caller must hear about it.
TEST_F(ConnectionTest, CommitAfterASwallowedErrorRaises) {
    db().execScript("create table t (k int primary key)");
    for (int depth : {1, 2}) {
        SCOPED_TRACE(depth);
        Transaction outer(db());
        std::optional<Transaction> inner;
        if (depth == 2) inner.emplace(db());
        db().execCommand("insert into t values (1)");
        try {
            db().execCommand("insert into t values (1)");
        } catch (const DbError&) {
        }
        Transaction& tx = depth == 2 ? *inner : outer;
        EXPECT_THROW(tx.commit(), DbError);
        if (depth == 2) {
            inner.reset();
            db().execCommand("insert into t values (5)"); // the outer transaction goes on
            outer.commit();
            EXPECT_EQ(db().scalar("select string_agg(k::text, ',') from t").asString(), "5");
        } else {
            EXPECT_EQ(db().scalar("select count(*) from t").asInt(), 0);
        }
        EXPECT_FALSE(db().inTransaction());
        db().execScript("delete from t");
    }
}

TEST_F(ConnectionTest, FailedSessionSetUpIsNotReused) {
    ConnectionSettings s = settings();
    s.sessionSettings.append(qMakePair(QString("statement_timeout"), QString("not a number")));
    Connection c("x");
    c.configure(s);
    EXPECT_THROW(c.exec("select 1"), DbError);
    EXPECT_THROW(c.exec("select 1"), DbError); // never a session without its settings
}

// The server's own time zone may differ from the workstation's; timestamps
// with a time zone must still mean the same instant on both sides.
TEST_F(ConnectionTest, TimestampsKeepTheirInstantWhenTheServerZoneDiffers) {
    // the workstation's own zone is not UTC either (on a UTC machine a value
    // sent or read in the wrong zone would look right)
    struct ZoneBack {
        ~ZoneBack() { tzset(); } // after TZ is put back
    } zoneBack;
    qir::test::ScopedEnv env;
    env.set("TZ", "Europe/Bucharest");
    tzset();
    ASSERT_NE(QDateTime(QDate(2026, 1, 15), QTime(12, 0)).offsetFromUtc(), 0);
    db().execScript("create table ev (at timestamptz, local_at timestamp)");
    db().execScript(
        QStringLiteral("alter database %1 set timezone = 'Pacific/Kiritimati'").arg(quoteIdent(database().name())));
    auto c = newConnection();
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime nowMs = QDateTime::fromMSecsSinceEpoch(now.toMSecsSinceEpoch());
    c->execCommand("insert into ev values (:t, :t)", {{"t", nowMs}});
    EXPECT_EQ(c->scalar("select floor(extract(epoch from at))::bigint from ev").asInt64(), nowMs.toSecsSinceEpoch());
    const QDateTime back = c->scalar("select at from ev").asDateTime();
    EXPECT_EQ(back.toMSecsSinceEpoch(), nowMs.toMSecsSinceEpoch());
    EXPECT_EQ(c->scalar("select local_at from ev").asDateTime().toMSecsSinceEpoch(), nowMs.toMSecsSinceEpoch());
    // fractions of one to six digits, with an offset
    for (const char* frac : {"5", "67", "125", "1234", "999999"}) {
        const QDateTime t =
            c->scalar(QStringLiteral("select '2024-03-01 10:20:30.%1+02'::timestamptz").arg(frac)).asDateTime();
        EXPECT_EQ(t.toUTC().toString("yyyy-MM-dd HH:mm:ss.zzz"),
                  QStringLiteral("2024-03-01 08:20:30.%1").arg((QString(frac) + "00").left(3)))
            << frac;
    }
    // the server's clock read back is within a minute of ours
    EXPECT_LT(std::llabs(c->scalar("select now()").asDateTime().secsTo(QDateTime::currentDateTime())), 60);
    // a UTC value is the same instant as its local form
    c->execCommand("update ev set at = :t", {{"t", nowMs.toUTC()}});
    EXPECT_EQ(c->scalar("select floor(extract(epoch from at))::bigint from ev").asInt64(), nowMs.toSecsSinceEpoch());
}

// The session lost inside a nested transaction (a savepoint): the inner
// commit fails, and so must the outer one; nothing is written.
TEST_F(ConnectionTest, LostSessionInANestedTransactionFailsTheOuterCommit) {
    db().execScript("create table t (k int primary key)");
    auto other = newConnection();
    bool outerCommitted = false;
    try {
        Transaction outer(db());
        db().execCommand("insert into t values (1)");
        try {
            Transaction inner(db());
            db().execCommand("insert into t values (2)");
            EXPECT_TRUE(other->scalar("select pg_terminate_backend(:p, 10000)", {{"p", db().backendPid()}}).asBool());
            inner.commit();
            ADD_FAILURE() << "the inner commit of a lost session reported success";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.isConnectionError()) << e.message().toStdString();
        }
        outer.commit();
        outerCommitted = true;
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isConnectionError()) << e.message().toStdString();
    }
    EXPECT_FALSE(outerCommitted) << "the outer commit of a lost session reported success";
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(other->scalar("select count(*) from t").asInt(), 0);
    EXPECT_EQ(db().scalar("select 1").asInt(), 1);
}

TEST_F(ConnectionTest, StatementKeptPreparedAnswersLikeAFreshOneThroughReconnectsAndNewColumns) {
    db().execScript("create temp table temp_p (a int, b text);"
                    "insert into temp_p select g, 'r' || g from generate_series(1, 50) g");
    const QString sql = QStringLiteral("select * from temp_p where a <= :n order by a");
    // many runs with changing values: the server's own plan choice after
    // five runs must not change the answers
    for (int n : {3, 10, 1, 50, 0, 7, 7, 20, 2, 49, 5}) {
        const Result fresh = db().exec(sql, {{"n", n}});
        const Result kept = db().execReusingPlan(sql, {{"n", n}});
        ASSERT_EQ(kept.rowCount(), fresh.rowCount()) << n;
        for (int r = 0; r < kept.rowCount(); ++r) EXPECT_EQ(kept.value(r, 1).asString(), fresh.value(r, 1).asString());
    }
    // one prepared statement on the session for all those runs
    EXPECT_EQ(db().scalar("select count(*) from pg_prepared_statements where name like 'qir_stmt_%'").asInt(), 1);

    // the table re-created with other columns: the server refuses the old
    // statement's result shape, and the statement is made again
    db().execScript("drop table temp_p; create temp table temp_p (c text, a int, b text);"
                    "insert into temp_p values ('x', 1, 'nou')");
    const Result again = db().execReusingPlan(sql, {{"n", 5}});
    ASSERT_EQ(again.rowCount(), 1);
    ASSERT_EQ(again.columnCount(), 3);
    EXPECT_EQ(again.value(0, 2).asString(), "nou");

    // a new session: the statements of the old one are gone, made again
    auto killer = newConnection();
    ASSERT_TRUE(killer->scalar("select pg_terminate_backend(:p, 10000)", {{"p", db().backendPid()}}).asBool());
    EXPECT_THROW(db().execReusingPlan("select 1"), DbError);
    const Result afterReconnect = db().execReusingPlan("select :v::int + 1", {{"v", 41}});
    EXPECT_EQ(afterReconnect.value(0, 0).asInt(), 42);

    // inside a transaction an error ends it as any statement's error does
    db().begin();
    EXPECT_THROW(db().execReusingPlan("select 1 / :z", {{"z", 0}}), DbError);
    EXPECT_THROW(db().execReusingPlan("select :v::int", {{"v", 1}}), DbError); // the transaction is aborted
    db().rollback();
    EXPECT_EQ(db().execReusingPlan("select :v::int", {{"v", 3}}).value(0, 0).asInt(), 3);
}
