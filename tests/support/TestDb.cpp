/*
 * Reads the test cluster's connection data once per process, then gives each test a database of
 * its own, cloned from the template and dropped when its owner goes. Creating and dropping run as
 * the superuser through the socket folder, while the connections of the tests log in as the
 * application role. The fixture makes the database before the connection and lets them go in the
 * reverse order.
 */
#include "qir_test_paths.h"
#include "support/TestDb.h"
#include <QFile>
#include <QThread>
#include <QUuid>
#include <stdexcept>

namespace qir::test {

const TestCluster& TestCluster::get() {
    static TestCluster c = []() {
        TestCluster t;
        QFile f(QStringLiteral(QIR_TEST_PGENV));
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("test database cluster not started (run the tests through ctest)");
        QHash<QString, QString> kv;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const int eq = line.indexOf('=');
            // Splits at the first '=', so "password=a=b" keeps "a=b" as its value; blank lines and
            // lines without a key are skipped.
            if (eq > 0) kv.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
        }
        t.host = kv.value("host");
        t.port = kv.value("port").toInt();
        t.adminUser = kv.value("admin");
        t.appUser = kv.value("user");
        t.appPassword = kv.value("password");
        t.templateDb = kv.value("template");
        t.socketDir = kv.value("socket");
        return t;
    }();
    return c;
}

namespace {
ConnectionSettings clusterAdminSettings() {
    const TestCluster& c = TestCluster::get();
    ConnectionSettings s;
    s.host = c.socketDir;
    s.port = c.port;
    s.user = c.adminUser;
    // PostgreSQL refuses to drop the database a session is connected to, so these statements run
    // from "postgres".
    s.database = "postgres";
    s.sslMode = "disable";
    return s;
}
} // namespace

ScratchDatabase::ScratchDatabase() {
    const TestCluster& c = TestCluster::get();
    // Two characters and 20 hex digits make 22, well under PostgreSQL's limit of 63 bytes for a
    // name.
    m_name = "t_" + QUuid::createUuid().toString(QUuid::Id128).left(20);
    Connection admin("admin");
    admin.configure(clusterAdminSettings());
    // the template accepts no connections while it is copied; retry briefly.
    // A copy of the template's files: several times faster than the default
    // (every page written again through the log), and the cluster is thrown
    // away after the run.
    for (int attempt = 0;; ++attempt) {
        try {
            admin.execScript(QStringLiteral("create database %1 template %2 owner %3 strategy file_copy")
                                 .arg(quoteIdent(m_name), quoteIdent(c.templateDb), quoteIdent(c.appUser)));
            break;
        } catch (const DbError& e) {
            // 55006 means the template is in use. Attempts 0 to 50 each sleep 50 ms, about 2.5
            // seconds in all; the next failure, or any other error, reaches the test.
            if (attempt > 50 || e.sqlState() != "55006") throw;
            QThread::msleep(50);
        }
    }
}

ScratchDatabase::~ScratchDatabase() {
    try {
        Connection admin("admin");
        admin.configure(clusterAdminSettings());
        // Force ends sessions still open on the database, which would otherwise block the drop.
        // Errors are swallowed because a destructor must not throw.
        admin.execScript(QStringLiteral("drop database if exists %1 with (force)").arg(quoteIdent(m_name)));
    } catch (...) {
    }
}

ConnectionSettings ScratchDatabase::adminSettings() const {
    ConnectionSettings s = clusterAdminSettings();
    s.database = m_name;
    return s;
}

ConnectionSettings ScratchDatabase::settings(const QString& emitent) const {
    const TestCluster& c = TestCluster::get();
    ConnectionSettings s;
    s.host = c.host;
    s.port = c.port;
    s.user = c.appUser;
    s.password = c.appPassword;
    s.database = m_name;
    s.sslMode = "disable";
    s.connectTimeoutSeconds = 10;
    s.sessionSettings = {{"qir.emitent", emitent}, {"qir.session_key", "test-" + m_name}};
    return s;
}

void DbTest::SetUp() {
    m_db = std::make_unique<ScratchDatabase>();
    m_conn = newConnection();
}

void DbTest::TearDown() {
    m_conn.reset();
    m_db.reset();
}

std::unique_ptr<Connection> DbTest::newConnection(const QString& emitent) const {
    auto c = std::make_unique<Connection>("test");
    // Needs the database made in SetUp.
    c->configure(m_db->settings(emitent));
    return c;
}

} // namespace qir::test
