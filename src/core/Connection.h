#pragma once
// A named database session over libpq.
//
// A Connection connects on first use, keeps one PostgreSQL session for the
// life of the process (temporary tables made by one call are seen by the next
// call on the same connection), reconnects after the server has dropped it,
// and reports every database error as a DbError carrying PostgreSQL's own
// message and SQLSTATE. Statements use `:name` parameters and are always sent
// with bind parameters.
#include "core/Params.h"
#include "core/Result.h"
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

struct pg_conn;

namespace qir {

// The parts of the server's error report beyond message and SQLSTATE (empty
// when the server did not send them).
struct DbErrorFields {
    QString constraint, schema, table, column, dataType, hint, context;
};

class DbError : public std::runtime_error {
public:
    DbError(const QString& message, const QString& sqlState = {}, const QString& detail = {},
            DbErrorFields fields = {});
    QString message() const { return m_message; }
    QString sqlState() const { return m_sqlState; }
    QString detail() const { return m_detail; }
    const DbErrorFields& fields() const { return m_fields; }
    QString constraint() const { return m_fields.constraint; }
    QString table() const { return m_fields.table; }
    QString column() const { return m_fields.column; }
    QString hint() const { return m_fields.hint; }
    QString context() const { return m_fields.context; }
    bool isConnectionError() const { return m_sqlState.startsWith("08"); }
    // The server's whole report (message, detail, hint, context), as shown
    // under "Detalii" in the default error dialog.
    QString serverText() const;

private:
    QString m_message, m_sqlState, m_detail;
    DbErrorFields m_fields;
};

struct ConnectionSettings {
    QString host = "127.0.0.1";
    int port = 5432;
    QString user;
    QString password; // empty: libpq's own sources (PGPASSWORD, ~/.pgpass, service file)
    QString database;
    QString sslMode = "prefer";
    QString applicationName = "Rivizuvoz";
    int connectTimeoutSeconds = 120;
    int statementTimeoutSeconds = 0; // 0: no limit
    QString service; // optional libpq service name
    // Session settings (`set name = value`) applied each time the session opens,
    // for example qir.emitent and qir.session_key.
    QList<QPair<QString, QString>> sessionSettings;
};

// One row of a bulk load: an empty optional (or an empty text, see copyIn) is NULL.
using CopyRow = std::vector<std::optional<QString>>;

class Connection {
public:
    explicit Connection(QString name = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& name() const { return m_name; }
    void configure(const ConnectionSettings& s); // closes an open session first
    const ConnectionSettings& settings() const { return m_settings; }
    void setSessionSetting(const QString& name, const QString& value); // applied now if open

    void open(); // connects now (otherwise the first statement does)
    void close();
    bool isOpen() const;
    // Called after each successful (re)connection.
    std::vector<std::function<void(Connection&)>> afterConnect;
    // Counts the sessions opened so far (a reconnection is a new session).
    int sessionCount() const { return m_sessionCount; }
    int backendPid() const;

    // Runs one statement with `:name` parameters taken from `params`.
    Result exec(const QString& sql, const Params& params = {});
    // The same, keeping the statement prepared on the session: a statement run
    // again and again (a list's search) is parsed once and, once the server
    // settles on a plan for it, not planned again. The prepared statements
    // belong to the session and are made again after a reconnection; one
    // whose result shape changed under it (a table re-created) is made again.
    Result execReusingPlan(const QString& sql, const Params& params = {});
    // Runs one statement and hands its rows over one at a time, each as a
    // result of one row (libpq's single-row mode), so that the whole result
    // is never held at once. `onRow` may throw: the rest of the rows are
    // then read and dropped, and the exception goes on.
    void execRows(const QString& sql, const Params& params, const std::function<void(const Result& row)>& onRow);
    // Runs one statement; returns the affected row count.
    long long execCommand(const QString& sql, const Params& params = {});
    // First column of the first row, or null when no row.
    Value scalar(const QString& sql, const Params& params = {});
    // Runs SQL text without parameters; may hold several statements (scripts).
    void execScript(const QString& sql);

    // Transactions. Statements outside a transaction autocommit.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_txDepth > 0; }

    // Bulk load through COPY FROM STDIN. With emptyIsNull, empty texts load as NULL.
    long long copyIn(const QString& table, const QStringList& columns, const std::vector<CopyRow>& rows,
                     bool emptyIsNull = true);

    // Raw libpq handle (benchmarks); connects when needed.
    pg_conn* handle();

private:
    void ensureOpen();
    void applySessionSettings();
    [[noreturn]] void throwConnError(const QString& what);
    void sessionLost();
    [[noreturn]] void throwTransactionLost();
    Result run(const QByteArray& sql, const std::vector<Value>& values, bool simple = false);
    Result checked(struct pg_result* res);
    std::shared_ptr<const struct ParsedSql> parsed(const QString& sql);

    QString m_name;
    ConnectionSettings m_settings;
    pg_conn* m_conn = nullptr;
    int m_txDepth = 0;
    bool m_txLost = false; // the session died inside a transaction: its statements fail until it is ended
    int m_sessionCount = 0;
    QHash<QString, std::shared_ptr<const struct ParsedSql>> m_parsed;
    QHash<QByteArray, QByteArray> m_prepared; // statement and parameter types -> prepared name
    int m_preparedSession = 0; // the session m_prepared belongs to
    int m_preparedCount = 0;
};

// Scope guard: begins a transaction, rolls it back unless commit() was called.
class Transaction {
public:
    explicit Transaction(Connection& c);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Connection& m_conn;
    bool m_done = false;
};

// Quotes an identifier that must be built into SQL text (table, column).
QString quoteIdent(const QString& ident);
// Quotes a possibly schema-qualified name: "a.b" -> "a"."b".
QString quoteQualified(const QString& name);

} // namespace qir
