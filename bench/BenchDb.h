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

} // namespace qir::bench
