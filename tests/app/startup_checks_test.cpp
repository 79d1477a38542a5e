// The small start-up rules: the lock's name, the password in the process
// list, the connection time-outs, the period locks of a missing row.
#include "qir_test_paths.h"
#include "app/services/DataModule.h"
#include "app/windows/FrmMenuProductie.h"
#include "support/TestSession.h"
#include "app/services/Startup.h"
#include "core/StartupChecks.h"
#include "support/FakeDialogs.h"
#include "support/TestDb.h"
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace qir;

namespace {
struct EnvGuard {
    QByteArray name, old;
    bool had;
    EnvGuard(const char* n) : name(n), old(qgetenv(n)), had(qEnvironmentVariableIsSet(n)) {}
    ~EnvGuard() {
        if (had)
            qputenv(name.constData(), old);
        else
            qunsetenv(name.constData());
    }
};
} // namespace

TEST(StartupChecks, ArgumentCounts) {
    for (int n = 0; n <= 7; ++n) EXPECT_EQ(startupArgumentCountAccepted(n), n == 0 || n == 5) << n;
}

TEST(StartupChecks, ThePasswordArgumentIsBlankedInPlace) {
    char a0[] = "rivizuvoz", a1[] = "srv", a2[] = "qir1", a3[] = "QIR", a4[] = "parola-secreta", a5[] = "5432";
    char* argv[] = {a0, a1, a2, a3, a4, a5, nullptr};
    blankPasswordArgument(6, argv);
    EXPECT_STREQ(argv[4], "xxxxxxxxxxxxxx");
    EXPECT_STREQ(argv[3], "QIR");
    EXPECT_STREQ(argv[5], "5432");
    char b4[] = "secret";
    char* four[] = {a0, a1, a2, a3, b4, nullptr};
    blankPasswordArgument(5, four); // not a launcher's command line: nothing to blank
    EXPECT_STREQ(four[4], "secret");
}

// The lock is the user's whatever USER and USERNAME say.
TEST(StartupChecks, TheSingleInstanceLockIsNamedAfterTheRealUserId) {
    EnvGuard u("USER"), un("USERNAME"), dir("QIR_LOCK_DIR");
    QTemporaryDir locks;
    qputenv("QIR_LOCK_DIR", locks.path().toUtf8());
    test::FakeDialogs dlg;
    const QString expected = QStringLiteral("Rivizuvoz-%1.lock").arg(::getuid());
    qunsetenv("USER");
    qunsetenv("USERNAME");
    EXPECT_EQ(singleInstanceLockFileName(), expected);
    Startup first;
    ASSERT_TRUE(first.acquireSingleInstance());
    EXPECT_TRUE(QFile::exists(locks.filePath(expected)));
    // another name in USER does not get around it
    qputenv("USER", "altcineva");
    qputenv("USERNAME", "altcineva");
    EXPECT_EQ(singleInstanceLockFileName(), expected);
    Startup second;
    EXPECT_FALSE(second.acquireSingleInstance());
    EXPECT_EQ(dlg.messages, QStringList{"Aplicatia Rivizuvoz ruleaza deja!"});
}

TEST(StartupChecks, ConnectTimeOutIsShortAndASetting) {
    EnvGuard g("QIR_CONNECT_TIMEOUT");
    qunsetenv("QIR_CONNECT_TIMEOUT");
    EXPECT_EQ(connectTimeoutSeconds(), 10);
    qputenv("QIR_CONNECT_TIMEOUT", "25");
    EXPECT_EQ(connectTimeoutSeconds(), 25);
    for (const char* bad : {"0", "1", "-5", "zece", ""}) {
        qputenv("QIR_CONNECT_TIMEOUT", bad);
        EXPECT_EQ(connectTimeoutSeconds(), 10) << bad;
    }
}

// A row of `aplicatie` that is missing keeps the value read before.
TEST(StartupChecks, LockDatesOfAMissingAplicatieRowAreKept) {
    auto rows = [](std::vector<std::vector<Value>> r) {
        auto ds = std::make_unique<Dataset>();
        ds->addField("aplicatie", FieldType::Text);
        ds->addField("data_blocare", FieldType::Date);
        ds->addField("data_co", FieldType::Date);
        ds->loadRows(std::move(r));
        return ds;
    };
    OperatorProfile profile;
    auto both = rows({{Value("Clienti"), Value(QDate(2026, 3, 31)), Value()},
                      {Value("Contabilitate"), Value(), Value(QDate(2026, 2, 28))}});
    profile.loadLockDates(*both);
    EXPECT_EQ(profile.gDataBlocareClienti, QDate(2026, 3, 31));
    EXPECT_EQ(profile.gDataCOContabilitate, QDate(2026, 2, 28));
    struct Case {
        const char* name;
        std::vector<std::vector<Value>> rows;
        QDate blocare, co, incep, sf;
    };
    const Case cases[] = {
        {"no rows", {}, QDate(2026, 3, 31), QDate(2026, 2, 28), QDate(2026, 2, 28), QDate(2026, 3, 27)},
        {"only Clienti",
         {{Value("Clienti"), Value(QDate(2026, 4, 30)), Value()}},
         QDate(2026, 4, 30),
         QDate(2026, 2, 28),
         QDate(2026, 2, 28),
         QDate(2026, 3, 27)},
        {"only Contabilitate",
         {{Value("Contabilitate"), Value(), Value(QDate(2026, 1, 31))}},
         QDate(2026, 3, 31),
         QDate(2026, 1, 31),
         QDate(2026, 1, 31),
         QDate(2026, 2, 27)},
        {"rows present with null dates",
         {{Value("Clienti"), Value(), Value()}, {Value("Contabilitate"), Value(), Value()}},
         QDate(),
         QDate(),
         QDate(),
         QDate()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        profile.loadLockDates(*both);
        auto ds = rows(c.rows);
        profile.loadLockDates(*ds);
        EXPECT_EQ(profile.gDataBlocareClienti, c.blocare);
        EXPECT_EQ(profile.gDataCOContabilitate, c.co);
        EXPECT_EQ(profile.gDataIncepPerioadaImplicita, c.incep);
        EXPECT_EQ(profile.gDataSfPerioadaImplicita, c.sf);
    }
}

namespace {
class StartupDbChecks : public test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        dm = std::make_unique<TdmQIR>(ts.session);
        DeploymentSettings d;
        d.roleUser = settings().user;
        d.rolePassword = settings().password;
        d.sslMode = settings().sslMode;
        dm->configure(settings().host, settings().port, settings().database, "QIR", d);
    }
    void TearDown() override {
        dm->closeAll();
        dm.reset();
        DbTest::TearDown();
    }
    test::TestSession ts;
    std::unique_ptr<TdmQIR> dm;
};
} // namespace

// The command time-out applies to the main connection's statements.
TEST_F(StartupDbChecks, TheMainConnectionEndsStatementsAfter120Seconds) {
    EXPECT_EQ(dm->conQIR.scalar("select current_setting('statement_timeout')").asString(), "2min");
    EXPECT_EQ(dm->pgConn.scalar("select current_setting('statement_timeout')").asString(), "0");
}

// The typed password is a bound value: the statement text the server sees
// (and would log) does not hold it.
TEST_F(StartupDbChecks, ThePasswordCheckNeverPutsThePasswordInTheStatementText) {
    EXPECT_FALSE(dm->app().verifyOperatorPassword("QIR", "parola-gresita-7731"));
    const int pid = dm->conQIR.backendPid();
    const QString text = db().scalar("select query from pg_stat_activity where pid = :p", {{"p", pid}}).asString();
    EXPECT_TRUE(text.contains("o_emitent_verifica_parola")) << text.toStdString();
    EXPECT_FALSE(text.contains("parola-gresita-7731")) << text.toStdString();
}

// A server that accepts the connection but never answers: the start-up's
// connection gives up within its time-out instead of waiting two minutes.
TEST(StartupChecksNetwork, AnUnansweredConnectionFailsWithinItsTimeOut) {
    EnvGuard g("QIR_CONNECT_TIMEOUT");
    qputenv("QIR_CONNECT_TIMEOUT", "2");
    QTcpServer silent; // the system completes the handshake; nobody ever answers
    ASSERT_TRUE(silent.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    Session session;
    TdmQIR dm(session);
    DeploymentSettings d;
    d.rolePassword = "x";
    d.sslMode = "disable";
    dm.configure("127.0.0.1", silent.serverPort(), "qir1", "QIR", d);
    QElapsedTimer t;
    t.start();
    EXPECT_THROW(dm.conQIR.exec("select 1"), DbError);
    EXPECT_LT(t.elapsed(), 60000); // far below the old 120 s
}

// The launcher's command line carries the operator's password: once read it
// is gone from what the process list shows.
TEST_F(StartupDbChecks, ThePasswordLeavesTheProcessListOnceRead) {
    QTemporaryDir lock;
    const ConnectionSettings s = settings();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QIR_LOCK_DIR", lock.path());
    env.insert("QIR_DB_PASSWORD", s.password);
    env.insert("QIR_DB_SSLMODE", "disable");
    p.setProcessEnvironment(env);
    p.start(QIR_APP_BINARY, {s.host, s.database, "QIR", "zuv", QString::number(s.port)});
    ASSERT_TRUE(p.waitForStarted(10000));
    const QString cmdline = QStringLiteral("/proc/%1/cmdline").arg(p.processId());
    QByteArray seen;
    // wait until the program has logged in (it then has read its arguments)
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000 && p.state() == QProcess::Running &&
           db().scalar("select count(*) from super_login_log_apl where actiune = 'in'").asInt() < 2)
        QThread::msleep(50);
    QFile f(cmdline);
    if (f.open(QIODevice::ReadOnly)) seen = f.readAll();
    p.kill();
    p.waitForFinished(10000);
    ASSERT_FALSE(seen.isEmpty()) << p.readAllStandardError().toStdString();
    const QList<QByteArray> args = seen.split('\0');
    ASSERT_GE(args.size(), 6);
    EXPECT_EQ(args[3], "QIR");
    EXPECT_EQ(args[4], "xxx");
    EXPECT_FALSE(args.contains("zuv"));
}
