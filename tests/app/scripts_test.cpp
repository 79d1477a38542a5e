// The private cluster of ./run.sh: started again on another port, it moves
// to that port instead of failing with a socket error.
#include "qir_paths.h"
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QString runBash(const QString& script, int* rc) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("bash", {"-c", script});
    p.waitForFinished(180000);
    *rc = p.exitCode();
    return QString::fromLocal8Bit(p.readAll());
}
} // namespace

TEST(PgClusterScript, AStartOnAnotherPortRestartsTheClusterThere) {
    QTemporaryDir where("/var/tmp/qirpgXXXXXX");
    ASSERT_TRUE(where.isValid());
    const QString lib = QStringLiteral(QIR_SOURCE_DIR "/scripts/pgcluster.sh");
    const QString prelude =
        QStringLiteral("set -e; . '%1'; dir=$(pg_dir '%2/c'); pg_init \"$dir\"; ").arg(lib, where.path());
    int rc = 0;
    const QString out =
        runBash(prelude + "a=$(pg_free_port); b=$(pg_free_port); while [ \"$b\" = \"$a\" ]; do b=$(pg_free_port); done;"
                          "pg_start \"$dir\" $a; pg_start \"$dir\" $a; echo A=$a;"
                          "pg_start \"$dir\" $b; echo B=$b;"
                          "psql -X -h \"$dir/run\" -p $b -U postgres -d postgres -tAc 'show port';"
                          "pg_stop \"$dir\"",
                &rc);
    EXPECT_EQ(rc, 0) << out.toStdString();
    const QString a = out.section("A=", 1).section('\n', 0, 0), b = out.section("B=", 1).section('\n', 0, 0);
    ASSERT_FALSE(b.isEmpty()) << out.toStdString();
    EXPECT_EQ(out.count("restarting it on port"), 1) << out.toStdString(); // not for the same port
    EXPECT_TRUE(out.contains(QStringLiteral("runs on port %1; restarting it on port %2.").arg(a, b)))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("\n%1\n").arg(b))) << out.toStdString(); // the server's own answer
}

// The test cluster's port is never one the system may hand to a client
// connection: it lies outside the ephemeral range the kernel reports.
TEST(PgClusterScript, FreePortsLieOutsideTheEphemeralRange) {
    QTemporaryDir where;
    ASSERT_TRUE(where.isValid());
    const QString lib = QStringLiteral(QIR_SOURCE_DIR "/scripts/pgcluster.sh");
    QFile range(where.filePath("range"));
    ASSERT_TRUE(range.open(QIODevice::WriteOnly));
    range.write("15000\t64000\n");
    range.close();
    int rc = 0;
    const QString out = runBash(QStringLiteral("set -e; . '%1'; export PG_EPHEMERAL_RANGE_FILE='%2';"
                                               "for i in $(seq 1 40); do pg_free_port; done")
                                    .arg(lib, range.fileName()),
                                &rc);
    ASSERT_EQ(rc, 0) << out.toStdString();
    const QStringList ports = out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(ports.size(), 40) << out.toStdString();
    bool below = false, above = false;
    for (const QString& p : ports) {
        const int port = p.toInt();
        EXPECT_TRUE((port >= 10000 && port < 15000) || (port > 64000 && port <= 65535)) << port;
        below = below || port < 15000;
        above = above || port > 64000;
    }
    EXPECT_TRUE(below && above) << "both sides of the range are used";
    // the machine's own range, as the kernel reports it
    QFile sys("/proc/sys/net/ipv4/ip_local_port_range");
    if (sys.open(QIODevice::ReadOnly)) {
        const QStringList lh = QString::fromLatin1(sys.readAll()).simplified().split(' ');
        const QString one = runBash(QStringLiteral(". '%1'; pg_free_port").arg(lib), &rc).trimmed();
        EXPECT_TRUE(one.toInt() < lh.value(0).toInt() || one.toInt() > lh.value(1).toInt()) << one.toStdString();
    }
}

// A port taken between the check and the server's bind: the start picks
// another port and the cluster runs there.
TEST(PgClusterScript, ABindFailureIsRetriedOnAnotherPort) {
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    QTemporaryDir where("/var/tmp/qirpgXXXXXX");
    ASSERT_TRUE(where.isValid());
    const QString lib = QStringLiteral(QIR_SOURCE_DIR "/scripts/pgcluster.sh");
    int rc = 0;
    // the first port handed out is the taken one, as if a client had just got it
    const QString out = runBash(
        QStringLiteral(
            "set -e; . '%1'; dir=$(pg_dir '%2/c'); pg_init \"$dir\";"
            "eval \"real_$(declare -f pg_free_port)\";"
            "pg_free_port() { if [ ! -e '%2/handed' ]; then : > '%2/handed'; echo %3; else real_pg_free_port; fi; };"
            "pg_start_free \"$dir\"; echo PORT=$PG_PORT;"
            "psql -X -h \"$dir/run\" -p $PG_PORT -U postgres -d postgres -tAc 'show port';"
            "pg_stop \"$dir\"")
            .arg(lib, where.path())
            .arg(taken.serverPort()),
        &rc);
    EXPECT_EQ(rc, 0) << out.toStdString();
    const QString port = out.section("PORT=", 1).section('\n', 0, 0);
    ASSERT_FALSE(port.isEmpty()) << out.toStdString();
    EXPECT_NE(port.toInt(), int(taken.serverPort()));
    EXPECT_TRUE(out.contains(QStringLiteral("Port %1 is taken").arg(taken.serverPort()))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("\n%1\n").arg(port))) << out.toStdString(); // the server's own answer
}

// An operator without a password hash can never log in: db/set_password.sh
// gives it one, read from the standard input.
#include "support/TestDb.h"

class SetPasswordScript : public qir::test::DbTest {
protected:
    int run(const QStringList& args, const QByteArray& input, QString* out) {
        const qir::ConnectionSettings s = settings();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PGHOST", s.host);
        env.insert("PGPORT", QString::number(s.port));
        env.insert("PGUSER", s.user);
        env.insert("PGPASSWORD", s.password);
        env.insert("PGSSLMODE", "disable");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(QIR_SOURCE_DIR "/db/set_password.sh"), args);
        p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(60000);
        *out = QString::fromLocal8Bit(p.readAll());
        return p.exitCode();
    }
    bool verifies(const QString& op, const QString& pw) {
        return db().scalar("select o_emitent_verifica_parola(:o, :p)", {{"o", op}, {"p", pw}}).asBool();
    }
};

TEST_F(SetPasswordScript, GivesAnOperatorWithoutAHashAPassword) {
    db().execCommand("insert into emitent (emitent, eu_punct_lucru) values ('NOU', 'SEDIUL CENTRAL')");
    ASSERT_FALSE(verifies("NOU", "")) << "no hash: never a match";
    QString out;
    EXPECT_EQ(run({database().name(), "NOU"}, "o parola cu 'ghilimele' si \\\n", &out), 0) << out.toStdString();
    EXPECT_TRUE(verifies("NOU", "o parola cu 'ghilimele' si \\")) << out.toStdString();
    EXPECT_FALSE(verifies("NOU", "alta"));
    EXPECT_FALSE(out.contains("ghilimele")) << "the password is not echoed";
    // an unknown operator or an empty password change nothing
    EXPECT_NE(run({database().name(), "NIMENI"}, "x\n", &out), 0);
    EXPECT_TRUE(out.contains("nu exista")) << out.toStdString();
    EXPECT_NE(run({database().name(), "NOU"}, "\n", &out), 0);
    EXPECT_TRUE(verifies("NOU", "o parola cu 'ghilimele' si \\"));
}

// ./run.sh builds before it starts anything, unless told to use the program
// already built (--no-build or QIR_NO_BUILD=1); without a built program that
// is refused with a clear text. Run on a copy whose package check and
// cluster script only say they ran.
TEST(RunScript, NoBuildStartsTheProgramAlreadyBuiltAndBuildsOtherwise) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkpath("scripts"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QIR_SOURCE_DIR "/run.sh"), root.filePath("run.sh")));
    auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(root.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    };
    write("scripts/setup.sh", "#!/bin/sh\necho SETUP-RAN\nexit 7\n");
    write("scripts/pgcluster.sh", "echo CLUSTER-STARTED\nexit 3\n");
    const QString run = QStringLiteral("cd '%1' && ").arg(root.path());
    int rc = 0;
    // nothing built yet: refused before anything starts
    QString out = runBash(run + "bash ./run.sh --no-build", &rc);
    EXPECT_EQ(rc, 1) << out.toStdString();
    EXPECT_TRUE(out.contains("No program in")) << out.toStdString();
    EXPECT_FALSE(out.contains("CLUSTER-STARTED")) << out.toStdString();
    // built: the package check and the build are skipped, the start goes on
    ASSERT_TRUE(QDir(root.path()).mkpath("build"));
    write("build/rivizuvoz", "#!/bin/sh\n");
    for (const QString& how : {QStringLiteral("bash ./run.sh --no-build"), QStringLiteral("QIR_NO_BUILD=1 bash ./run.sh"),
                               QStringLiteral("bash ./run.sh --no-build --reset")}) {
        out = runBash(run + how, &rc);
        EXPECT_EQ(rc, 3) << how.toStdString() << "\n" << out.toStdString();
        EXPECT_FALSE(out.contains("SETUP-RAN")) << how.toStdString();
        EXPECT_TRUE(out.contains("CLUSTER-STARTED")) << how.toStdString();
    }
    // by default: the package check (and the build) first
    out = runBash(run + "bash ./run.sh", &rc);
    EXPECT_EQ(rc, 7) << out.toStdString();
    EXPECT_TRUE(out.contains("SETUP-RAN")) << out.toStdString();
    // an unknown option is refused
    out = runBash(run + "bash ./run.sh --nobuild", &rc);
    EXPECT_EQ(rc, 2) << out.toStdString();
    EXPECT_TRUE(out.contains("usage: ./run.sh")) << out.toStdString();
}
