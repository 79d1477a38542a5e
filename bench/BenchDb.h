#pragma once
// The server a database benchmark runs against (the one scripts/bench.sh
// starts): QIR_BENCH_HOST, QIR_BENCH_PORT, QIR_BENCH_USER, QIR_BENCH_PASSWORD.
#include "core/Connection.h"
#include <QString>

namespace qir::bench {

inline ConnectionSettings benchSettings(const QString& db) {
    ConnectionSettings s;
    s.host = qEnvironmentVariable("QIR_BENCH_HOST", "127.0.0.1");
    s.port = qEnvironmentVariableIntValue("QIR_BENCH_PORT");
    s.user = qEnvironmentVariable("QIR_BENCH_USER", "qir");
    s.password = qEnvironmentVariable("QIR_BENCH_PASSWORD", "pexdal");
    s.database = db;
    s.sslMode = "disable";
    return s;
}

// The cluster's superuser over the server's socket (QIR_BENCH_SOCKET,
// QIR_BENCH_ADMIN, which scripts/bench.sh sets): for the set-up the
// application role may not do, such as clearing the planner's statistics.
inline ConnectionSettings adminSettings(const QString& db) {
    ConnectionSettings s;
    s.host = qEnvironmentVariable("QIR_BENCH_SOCKET");
    s.port = qEnvironmentVariableIntValue("QIR_BENCH_PORT");
    s.user = qEnvironmentVariable("QIR_BENCH_ADMIN", "postgres");
    s.database = db;
    s.sslMode = "disable";
    return s;
}

// A database of its own for one benchmark program, made again from the
// template (QIR_BENCH_DB, default qir_template); the settings to reach it as
// the emitent QIR.
inline ConnectionSettings freshDatabase(const QString& db) {
    {
        Connection admin("bench_admin");
        admin.configure(benchSettings("postgres"));
        admin.execCommand("drop database if exists " + db);
        admin.execCommand("create database " + db + " template " +
                          qEnvironmentVariable("QIR_BENCH_DB", "qir_template"));
    }
    ConnectionSettings s = benchSettings(db);
    s.sessionSettings = {{"qir.emitent", "QIR"}};
    return s;
}

// Between two timed writes that were rolled back (or undone): the dead rows
// they left under the keys the next write reads cleared, and the statistics
// taken again, outside any transaction. Call it with the timer paused; both
// sides of a pair call it, so each timed write starts from the same tables.
inline void vacuumTouched(Connection& c, const char* tables = "doc, doc_poz, doc_poz_stoc") {
    c.execCommand(QStringLiteral("vacuum analyze ") + QLatin1String(tables));
}

} // namespace qir::bench
