#pragma once
// The database side of the benchmarks: a connection to the throwaway
// cluster scripts/bench.sh starts, and the table `bench_rows` (1,000,000
// rows, 10 columns of the usual kinds) that the queries read.
#include "core/Connection.h"
#include "allocator.h"
#include <QString>

namespace qir::bench {

inline Connection* newBenchConnection(const char* name) {
    auto* c = new Connection(name);
    ConnectionSettings s;
    s.host = qEnvironmentVariable("QIR_BENCH_HOST", "127.0.0.1");
    s.port = qEnvironmentVariableIntValue("QIR_BENCH_PORT");
    s.user = qEnvironmentVariable("QIR_BENCH_USER", "qir");
    s.password = qEnvironmentVariable("QIR_BENCH_PASSWORD", "pexdal");
    s.database = qEnvironmentVariable("QIR_BENCH_DB", "qir_template");
    s.sslMode = "disable";
    c->configure(s);
    return c;
}

inline Connection& benchConnection() {
    static Connection* c = [] {
        Connection* c = newBenchConnection("bench");
        c->execScript(
            "create unlogged table if not exists bench_rows as select g as id, 'Articol ' || g as articol, "
            "(g % 1000)::numeric(18,6) / 7 as pret, (g * 3)::numeric(18,3) as cant, "
            "date '2026-01-01' + (g % 365) as data_doc, g % 2 = 0 as da_nu_stocabil, "
            "'MP' as magazie, case when g % 4 = 0 then 'BUC' else 'buc' end as um, g::bigint * 1000 as cod_bare, "
            "'Observatie ' || (g % 97) as obs from generate_series(1, 1000000) g; "
            "create index if not exists bench_rows_id on bench_rows (id); analyze bench_rows");
        return c;
    }();
    return *c;
}

// The first n rows, in order.
inline QString benchQuery(long long n) {
    return QStringLiteral("select * from bench_rows where id <= %1 order by id").arg(n);
}

} // namespace qir::bench
