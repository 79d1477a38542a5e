#pragma once
// Each test gets its own database, cloned from the template that the
// `db_start` CTest fixture loaded (schema + demo data) into a throwaway
// PostgreSQL cluster. Connections log in as the application role.
#include "core/Connection.h"
#include <gtest/gtest.h>
#include <memory>

namespace qir::test {

struct TestCluster {
    QString host; // 127.0.0.1
    int port = 0;
    QString adminUser; // superuser of the throwaway cluster
    QString appUser; // qir
    QString appPassword;
    QString templateDb;
    QString socketDir;
    static const TestCluster& get(); // reads the fixture's env file
};

// Creates a database cloned from the template and drops it at the end.
class ScratchDatabase {
public:
    ScratchDatabase();
    ~ScratchDatabase();
    const QString& name() const { return m_name; }
    ConnectionSettings settings(const QString& emitent = "QIR") const;
    // The cluster's superuser on this database (what the application role may not do).
    ConnectionSettings adminSettings() const;

private:
    QString m_name;
};

// Fixture base: a fresh database per test and a connection `db()` to it,
// with the session settings of operator "QIR".
class DbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    Connection& db() { return *m_conn; }
    const ScratchDatabase& database() const { return *m_db; }
    ConnectionSettings settings(const QString& emitent = "QIR") const { return m_db->settings(emitent); }
    // A second, independent session to the same database.
    std::unique_ptr<Connection> newConnection(const QString& emitent = "QIR") const;

private:
    std::unique_ptr<ScratchDatabase> m_db;
    std::unique_ptr<Connection> m_conn;
};

} // namespace qir::test
