#pragma once
// Every SQL statement of the program that is fixed text, by area, so that one
// test prepares them all against the demo database (tests/architecture).
//
// A service or window family registers its statements where it defines them:
//   const QString kSqlEmitent = QStringLiteral("select ... where emitent = :emitent");
//   QIR_SQL_STATEMENT("app", "dsEmitent", kSqlEmitent);
// Statements that call a database function not defined yet by db/ are
// registered with `requiresFunction` so the test skips them until it exists.
// A statement over a session's work table names the statement that creates
// it as its `setup`: the test runs it first (and rolls it back).
#include <QList>
#include <QString>

namespace qir {

struct SqlStatement {
    QString area, name, sql;
    QString requiresFunction; // empty: always prepared
    QString setup; // run before the planning, in a rolled-back transaction
};

class SqlCatalog {
public:
    static void add(SqlStatement s);
    static const QList<SqlStatement>& all();
};

struct SqlStatementRegistration {
    SqlStatementRegistration(const char* area, const char* name, const QString& sql, const char* requiresFunction = "",
                             const QString& setup = {}) {
        SqlCatalog::add(
            {QString::fromUtf8(area), QString::fromUtf8(name), sql, QString::fromUtf8(requiresFunction), setup});
    }
};
#define QIR_SQL_CAT2(a, b) a##b
#define QIR_SQL_CAT(a, b) QIR_SQL_CAT2(a, b)
#define QIR_SQL_STATEMENT(area, name, ...)                                                                             \
    static const ::qir::SqlStatementRegistration QIR_SQL_CAT(qirSqlStatement_, __LINE__)(area, name, __VA_ARGS__);

} // namespace qir
