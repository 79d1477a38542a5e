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

// The queues the triggers of document lines write and the checks at commit
// empty, in every transaction that writes such lines (rolled back or
// committed): the credits' and their VAT treatment's, the discount targets',
// the documents made from a source's, the orders' reservations'.
inline const char* const kQueues = "doc_storno_de_verificat, doc_storno_calcul, doc_tratare_de_verificat, "
                                   "doc_tratare_doc_de_verificat, doc_discount_de_completat, doc_sursa_de_verificat, "
                                   "doc_cmdc_de_eliberat";

// Between two timed writes that were rolled back (or undone): the dead rows
// they left under the keys the next write reads cleared, and the statistics
// taken again, outside any transaction, of the tables given and of the
// queues every write of document lines touches. Call it with the timer
// paused; both sides of a pair call it, so each timed write starts from the
// same tables.
inline void vacuumTouched(Connection& c, const char* tables = "doc, doc_poz, doc_poz_stoc") {
    c.execCommand(QStringLiteral("vacuum analyze %1, %2").arg(QLatin1String(tables), QLatin1String(kQueues)));
}

// The master data of a year of documents (the analyses' set-up and the
// documents written in one transaction): a warehouse, 20 cost centres, 200
// materials, 50 finished goods and their products, an hour of labour.
inline const char* const kAnMasterData = R"(
update aplicatie set data_blocare = null, data_co = null;
insert into magazie (magazie, den_magazie) values ('BAS', 'Bench');
insert into com_int (com_int) select 'BCI' || g from generate_series(1, 20) g;
insert into articol (articol, um, proc_tva, da_nu_stocabil, da_nu_operatie)
select 'BAM' || lpad(g::text, 3, '0'), 'BUC', 21, true, false from generate_series(1, 200) g;
insert into articol (articol, um, proc_tva, da_nu_stocabil, da_nu_operatie, da_nu_produs_finit, pret_vanz_lei)
select 'BAP' || lpad(g::text, 2, '0'), 'BUC', 21, true, false, true, 100 from generate_series(1, 50) g;
insert into articol (articol, um, proc_tva, da_nu_stocabil, da_nu_operatie, pret_vanz_lei)
values ('BAOP', 'ORA', 21, false, true, 80);
insert into produs (produs, um) select 'BAP' || lpad(g::text, 2, '0'), 'BUC' from generate_series(1, 50) g;
)";

} // namespace qir::bench
