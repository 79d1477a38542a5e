/*
 * Runs SQL on a PostgreSQL session through libpq, opening the session on first use and again after
 * it drops. A statement has its named parameters parsed, its values bound to libpq's arrays, and
 * its outcome turned by checked() into a Result or a DbError. Nested transactions are a depth
 * counter: level one is a real transaction, deeper levels are savepoints. When a session dies
 * inside a transaction, m_txLost blocks further statements until the callers have unwound to depth
 * zero, so that later work cannot land half-done in a fresh session.
 */
#include "core/Connection.h"
#include <exception>
#include <libpq-fe.h>
#include <QByteArrayList>
#include <QTimeZone>

namespace qir {

DbError::DbError(const QString& message, const QString& sqlState, const QString& detail, DbErrorFields fields)
    : std::runtime_error(message.toStdString()), m_message(message), m_sqlState(sqlState), m_detail(detail),
      m_fields(std::move(fields)) {}

// The state joins the message's own line and the other parts each get a line: "duplicate key
// (23505)", then detail, hint and context. Empty parts leave no blank line.
QString DbError::serverText() const {
    QStringList parts{m_message};
    if (!m_sqlState.isEmpty()) parts.last() += QStringLiteral(" (%1)").arg(m_sqlState);
    if (!m_detail.isEmpty()) parts << m_detail;
    if (!m_fields.hint.isEmpty()) parts << m_fields.hint;
    if (!m_fields.context.isEmpty()) parts << m_fields.context;
    return parts.join(QLatin1Char('\n'));
}

namespace {

struct BoundValue {
    QByteArray text;
    Oid oid = 0;
    bool null = false;
    bool binary = false;
};

// Turns a value into the text, or raw bytes, that libpq sends. The oid tells the server the
// parameter's type; 0 leaves the server to infer it from the statement, which is what text and
// null values do.
BoundValue bind(const Value& v) {
    BoundValue b;
    switch (v.type()) {
        case FieldType::Unknown:
            b.null = true;
            break;
        case FieldType::Text:
            b.text = v.asString().toUtf8();
            break; // unknown: the server infers
        case FieldType::Int:
            b.text = QByteArray::number(v.asInt());
            b.oid = 23;
            break;
        case FieldType::BigInt:
            b.text = QByteArray::number(v.asInt64());
            b.oid = 20;
            break;
        case FieldType::Decimal:
            b.text = QByteArray::fromStdString(v.asDecimal().toStdString());
            b.oid = 1700;
            break;
        case FieldType::Double:
            // 17 significant digits are enough for a double to come back as exactly the same
            // number.
            b.text = QByteArray::number(v.asDouble(), 'g', 17);
            b.oid = 701;
            break;
        case FieldType::Bool:
            b.text = v.asBool() ? "t" : "f";
            b.oid = 16;
            break;
        case FieldType::Date:
            b.text = v.asDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
            b.oid = 1082;
            break;
        case FieldType::Timestamp: {
            // the session's time zone is the workstation's: send local wall time
            QDateTime t = v.asDateTime();
            if (t.timeSpec() != Qt::LocalTime) t = t.toLocalTime();
            b.text = t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
            b.oid = 1114;
            break;
        }
        // Sent in binary, so the bytes need no escaping and may include zeros; the length array
        // marks where they end.
        case FieldType::Bytes:
            b.text = v.asBytes();
            b.oid = 17;
            b.binary = true;
            break;
        default:
            b.text = v.asString().toUtf8();
            break;
    }
    return b;
}

// libpq's parameter arrays for a list of values (the values' texts live in `bound`).
struct BoundParams {
    // The pointers refer to the texts held in `bound`, so this object must live until the libpq
    // call that uses them has returned. A null value becomes a null pointer, whereas an empty text
    // keeps a valid pointer to a zero-length string, so the server sees NULL and '' as different.
    explicit BoundParams(const std::vector<Value>& values) {
        const size_t n = values.size();
        bound.reserve(n);
        for (const auto& v : values) bound.push_back(bind(v));
        types.resize(n);
        ptrs.resize(n);
        lengths.resize(n);
        formats.resize(n);
        for (size_t i = 0; i < n; ++i) {
            types[i] = bound[i].oid;
            ptrs[i] = bound[i].null ? nullptr : bound[i].text.constData();
            lengths[i] = bound[i].text.size();
            formats[i] = bound[i].binary ? 1 : 0;
        }
    }
    int count() const { return int(bound.size()); }
    std::vector<BoundValue> bound;
    std::vector<Oid> types;
    std::vector<const char*> ptrs;
    std::vector<int> lengths, formats;
};

QString fieldOf(PGresult* r, int code) {
    const char* s = PQresultErrorField(r, code);
    return s ? QString::fromUtf8(s) : QString();
}

DbErrorFields errorFieldsOf(PGresult* r) {
    DbErrorFields f;
    if (!r) return f;
    f.constraint = fieldOf(r, PG_DIAG_CONSTRAINT_NAME);
    f.schema = fieldOf(r, PG_DIAG_SCHEMA_NAME);
    f.table = fieldOf(r, PG_DIAG_TABLE_NAME);
    f.column = fieldOf(r, PG_DIAG_COLUMN_NAME);
    f.dataType = fieldOf(r, PG_DIAG_DATATYPE_NAME);
    f.hint = fieldOf(r, PG_DIAG_MESSAGE_HINT);
    f.context = fieldOf(r, PG_DIAG_CONTEXT);
    return f;
}

// Quotes a value for a libpq connection string: it's becomes 'it\'s'. Backslashes must be doubled
// first; in the other order the backslash added before a quote would itself be doubled and the
// quote would end the value early.
QByteArray connInfoValue(const QString& v) {
    QByteArray b = v.toUtf8();
    b.replace("\\", "\\\\");
    b.replace("'", "\\'");
    return "'" + b + "'";
}

// Escapes the characters that have a meaning in COPY's text format. Tab separates columns and
// newline ends a row; doubling the backslash also keeps a typed \N from being read as NULL. Going
// byte by byte is sound because multi-byte UTF-8 characters contain no ASCII bytes.
void appendCopyText(QByteArray& out, const QString& s) {
    const QByteArray u = s.toUtf8();
    for (char c : u) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
}

} // namespace

Connection::Connection(QString name) : m_name(std::move(name)) {}

Connection::~Connection() { close(); }

// Closes first, so the next statement opens a session with the new settings instead of carrying on
// in the old one.
void Connection::configure(const ConnectionSettings& s) {
    close();
    m_settings = s;
}

// The value is stored as well as applied, so a session opened later gets it too. On a closed
// connection it is only stored, and nothing connects.
void Connection::setSessionSetting(const QString& name, const QString& value) {
    bool found = false;
    for (auto& p : m_settings.sessionSettings)
        if (p.first == name) {
            p.second = value;
            found = true;
        }
    if (!found) m_settings.sessionSettings.append({name, value});
    if (isOpen()) exec(QStringLiteral("select set_config(:n, :v, false)"), {{"n", name}, {"v", value}});
}

bool Connection::isOpen() const { return m_conn && PQstatus(m_conn) == CONNECTION_OK; }

int Connection::backendPid() const { return m_conn ? PQbackendPID(m_conn) : 0; }

void Connection::open() { ensureOpen(); }

// Also forgets the transaction state, since the server drops an open transaction together with its
// session. Safe to repeat, as the pointer is cleared.
void Connection::close() {
    if (m_conn) {
        PQfinish(m_conn);
        m_conn = nullptr;
    }
    m_txDepth = 0;
    m_txLost = false;
}

pg_conn* Connection::handle() {
    ensureOpen();
    return m_conn;
}

// Called before a statement is sent. It returns at once on a healthy session, reconnects when none
// is open or the old one broke outside a transaction, and throws when a transaction was lost,
// because continuing in a new session would commit only the later half of the work.
void Connection::ensureOpen() {
    if (m_txLost) throwTransactionLost();
    if (m_conn && PQstatus(m_conn) == CONNECTION_OK) return;
    if (m_conn) { // dropped by the server: a new session, never the broken one
        PQfinish(m_conn);
        m_conn = nullptr;
        if (m_txDepth > 0) { // the open transaction went with it
            m_txLost = true;
            throwTransactionLost();
        }
    }
    QByteArray info;
    auto add = [&info](const char* key, const QString& v) {
        // An empty setting is omitted altogether, which lets libpq fall back to its service file,
        // environment variables or defaults.
        if (v.isEmpty()) return;
        info += key;
        info += '=';
        info += connInfoValue(v);
        info += ' ';
    };
    add("service", m_settings.service);
    add("host", m_settings.host);
    if (m_settings.port > 0) add("port", QString::number(m_settings.port));
    add("user", m_settings.user);
    add("password", m_settings.password);
    add("dbname", m_settings.database);
    add("sslmode", m_settings.sslMode);
    add("application_name", m_settings.applicationName);
    if (m_settings.connectTimeoutSeconds > 0) add("connect_timeout", QString::number(m_settings.connectTimeoutSeconds));
    add("client_encoding", QStringLiteral("UTF8"));
    m_conn = PQconnectdb(info.constData());
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const QString msg = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        // libpq returns a connection object even when connecting fails; its message has to be
        // copied before PQfinish frees it.
        PQfinish(m_conn);
        m_conn = nullptr;
        throw DbError(msg, QStringLiteral("08001"));
    }
    // Counted before the hooks run, so a statement they prepare through execReusingPlan already
    // belongs to this session. The hooks may call exec(): m_conn is healthy by now, so ensureOpen
    // returns without recursing.
    ++m_sessionCount;
    try {
        applySessionSettings();
        for (auto& f : afterConnect) f(*this);
    } catch (...) { // a session without its settings is never used
        PQfinish(m_conn);
        m_conn = nullptr;
        throw;
    }
}

// Outside a transaction nothing is marked: the next ensureOpen simply replaces the broken session.
void Connection::sessionLost() {
    if (m_txDepth > 0) m_txLost = true;
}

void Connection::throwTransactionLost() {
    throw DbError(
        QStringLiteral("Conexiunea la baza de date s-a intrerupt in timpul tranzactiei; tranzactia a fost anulata"),
        QStringLiteral("08006"));
}

// Settings are applied in list order and the last one wins. The defaults are prepended so that
// configured values override them, while the timeout is appended and so overrides a configured
// statement_timeout. It is converted to milliseconds: 30 seconds is sent as 30000.
void Connection::applySessionSettings() {
    QList<QPair<QString, QString>> all = m_settings.sessionSettings;
    all.prepend({QStringLiteral("datestyle"), QStringLiteral("ISO, DMY")});
    // No JIT compilation: the program's statements are short and run once per
    // document, and a large document's checks crossed the server's JIT cost
    // threshold and spent minutes compiling (a 1,000-line delivery note took
    // 99-129 s where it takes under 2 s without). Settings naming `jit` win.
    all.prepend({QStringLiteral("jit"), QStringLiteral("off")});
    if (m_settings.statementTimeoutSeconds > 0)
        all.append({QStringLiteral("statement_timeout"), QString::number(m_settings.statementTimeoutSeconds * 1000)});
    for (const auto& p : all) {
        std::vector<Value> vals{Value(p.first), Value(p.second)};
        // Uses run() and not exec(), as this is part of opening the session. The false makes the
        // setting last for the session and not just the current transaction.
        run("select set_config($1, $2, false)", vals);
    }
    // Timestamps travel as the workstation's wall time, so the session uses
    // the workstation's time zone whatever the server's default is (unless
    // the settings name one). A zone the server does not know keeps its default.
    bool ownZone = false;
    for (const auto& p : m_settings.sessionSettings)
        if (p.first.compare(QLatin1String("timezone"), Qt::CaseInsensitive) == 0) ownZone = true;
    const QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    if (!ownZone && !zone.isEmpty()) {
        try {
            run("select set_config('timezone', $1, false)", {Value(zone)});
        } catch (const DbError&) {
            // An unknown zone leaves the session usable and is ignored; a connection lost at this
            // point is still an error.
            if (!isOpen()) throw;
        }
    }
}

void Connection::throwConnError(const QString& what) {
    const QString msg = m_conn ? QString::fromUtf8(PQerrorMessage(m_conn)).trimmed() : what;
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) sessionLost();
    throw DbError(msg.isEmpty() ? what : msg, QStringLiteral("08006"));
}

// Sends on the current session without checking it, so callers that may reconnect call ensureOpen
// first. The simple form ignores `values` but accepts several statements separated by semicolons,
// which PQexecParams does not.
Result Connection::run(const QByteArray& sql, const std::vector<Value>& values, bool simple) {
    PGresult* res = nullptr;
    if (simple) {
        res = PQexec(m_conn, sql.constData());
    } else {
        const BoundParams b(values);
        res = PQexecParams(m_conn, sql.constData(), b.count(), b.types.data(), b.ptrs.data(), b.lengths.data(),
                           b.formats.data(), 0);
    }
    return checked(res);
}

// Takes over the result: on failure it is cleared here, otherwise it passes to the returned
// Result. A null result means libpq could not even send the statement or ran out of memory.
Result Connection::checked(PGresult* res) {
    if (!res) throwConnError(QStringLiteral("Conexiunea la baza de date a fost intrerupta"));
    const ExecStatusType st = PQresultStatus(res);
    if (st == PGRES_FATAL_ERROR || st == PGRES_BAD_RESPONSE || st == PGRES_NONFATAL_ERROR) {
        // These texts are copied out now because PQclear frees the memory they sit in.
        QString msg = fieldOf(res, PG_DIAG_MESSAGE_PRIMARY);
        QString state = fieldOf(res, PG_DIAG_SQLSTATE);
        const QString detail = fieldOf(res, PG_DIAG_MESSAGE_DETAIL);
        DbErrorFields fields = errorFieldsOf(res);
        if (msg.isEmpty()) msg = QString::fromUtf8(PQresultErrorMessage(res)).trimmed();
        PQclear(res);
        if (PQstatus(m_conn) != CONNECTION_OK) {
            sessionLost();
            // Errors raised by libpq itself carry no SQLSTATE, so a broken connection is given the
            // connection-failure code.
            if (state.isEmpty()) state = QStringLiteral("08006");
            if (msg.isEmpty()) msg = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        }
        throw DbError(msg, state, detail, std::move(fields));
    }
    return Result(res);
}

namespace {
// The statement's parameter values in the order of its placeholders.
std::vector<Value> valuesInOrder(const ParsedSql& p, const Params& params) {
    std::vector<Value> values;
    values.reserve(p.names.size());
    for (const QString& n : p.names) values.push_back(params.value(n));
    return values;
}
} // namespace

// Caches the parsed form by statement text. When the cache has grown past 2000 entries it is
// emptied as a whole; the shared pointer keeps a form that a caller still holds alive through
// that.
std::shared_ptr<const ParsedSql> Connection::parsed(const QString& sql) {
    auto it = m_parsed.constFind(sql);
    if (it != m_parsed.constEnd()) return *it;
    auto p = std::make_shared<ParsedSql>(parseNamedParams(sql));
    if (m_parsed.size() > 2000) m_parsed.clear();
    m_parsed.insert(sql, p);
    return p;
}

Result Connection::exec(const QString& sql, const Params& params) {
    ensureOpen();
    const auto p = parsed(sql);
    return run(p->sql, valuesInOrder(*p, params));
}

// Streams a result instead of holding it whole: in single-row mode libpq delivers one result per
// row, then a last one without rows. onRow must not run statements on this connection, since a new
// PQexec discards the results still arriving.
void Connection::execRows(const QString& sql, const Params& params,
                          const std::function<void(const Result& row)>& onRow) {
    ensureOpen();
    const auto p = parsed(sql);
    const std::vector<Value> values = valuesInOrder(*p, params);
    const BoundParams b(values);
    if (!PQsendQueryParams(m_conn, p->sql.constData(), b.count(), b.types.data(), b.ptrs.data(), b.lengths.data(),
                           b.formats.data(), 0))
        throwConnError(QStringLiteral("Conexiunea la baza de date a fost intrerupta"));
    PQsetSingleRowMode(m_conn);
    // every result is read, whatever happens, so that the session is free again
    std::exception_ptr failed;
    while (PGresult* res = PQgetResult(m_conn)) {
        // After a failure the remaining results are only released, and the first exception is the
        // one rethrown after the loop.
        if (failed) {
            PQclear(res);
            continue;
        }
        try {
            const ExecStatusType st = PQresultStatus(res);
            if (st == PGRES_SINGLE_TUPLE || st == PGRES_TUPLES_OK)
                onRow(Result(res)); // the last: no row, the columns
            else
                checked(res);
        } catch (...) {
            failed = std::current_exception();
        }
    }
    if (failed) std::rethrow_exception(failed);
    if (PQstatus(m_conn) != CONNECTION_OK)
        throwConnError(QStringLiteral("Conexiunea la baza de date a fost intrerupta"));
}

// Prepares a statement once per session and reuses it. Prepared statements live in the server
// session, so the map is dropped whenever m_sessionCount has moved on.
Result Connection::execReusingPlan(const QString& sql, const Params& params) {
    ensureOpen();
    if (m_preparedSession != m_sessionCount) { // a new session knows none of them
        m_prepared.clear();
        m_preparedSession = m_sessionCount;
    }
    const auto p = parsed(sql);
    const BoundParams b(valuesInOrder(*p, params));
    const int n = b.count();
    QByteArray key = p->sql;
    // Parameter types are part of the key, because a prepared statement fixes them: the same SQL
    // with an Int (oid 23) and with a BigInt (oid 20) gets two entries, and a null parameter (oid
    // 0) a third.
    for (Oid t : b.types) key += '\0' + QByteArray::number(t);
    for (int attempt = 0;; ++attempt) {
        QByteArray name = m_prepared.value(key);
        if (name.isEmpty()) {
            if (m_prepared.size() >= 200) { // a bounded set: forget them all, the server too
                checked(PQexec(m_conn, "deallocate all"));
                m_prepared.clear();
            }
            // The counter never goes back, so a new name cannot collide with one the server still
            // knows.
            name = "qir_stmt_" + QByteArray::number(++m_preparedCount);
            checked(PQprepare(m_conn, name.constData(), p->sql.constData(), n, b.types.data()));
            m_prepared.insert(key, name);
        }
        try {
            return checked(
                PQexecPrepared(m_conn, name.constData(), n, b.ptrs.data(), b.lengths.data(), b.formats.data(), 0));
        } catch (const DbError& e) {
            // "cached plan must not change result type": a table under the
            // statement was re-created with other columns; prepare it again
            // (outside a transaction only: inside one, the error has ended it)
            if (attempt > 0 || e.sqlState() != QLatin1String("0A000") || inTransaction() || !isOpen()) throw;
            PQclear(PQexec(m_conn, ("deallocate " + name).constData()));
            m_prepared.remove(key);
        }
    }
}

long long Connection::execCommand(const QString& sql, const Params& params) { return exec(sql, params).affectedRows(); }

// Yields a default-constructed Value when the statement returns no row or no column; further rows
// are ignored.
Value Connection::scalar(const QString& sql, const Params& params) {
    Result r = exec(sql, params);
    if (r.rowCount() == 0 || r.columnCount() == 0) return {};
    return r.value(0, 0);
}

// Sends the text as it stands, with no named parameters, so it may hold several statements.
// Outside an explicit transaction the server runs them as one: an error undoes them all.
void Connection::execScript(const QString& sql) {
    ensureOpen();
    run(sql.toUtf8(), {}, true);
}

// The savepoint is named after the depth before the increment: the second begin creates qir_sp_1
// and leaves the depth at 2. If opening or the statement fails, the depth stays as it was.
void Connection::begin() {
    ensureOpen();
    if (m_txDepth == 0)
        run("begin", {}, true);
    else
        run("savepoint qir_sp_" + QByteArray::number(m_txDepth), {}, true);
    ++m_txDepth;
}

void Connection::commit() {
    if (m_txDepth <= 0) return;
    if (m_txLost) {
        // Each level still counts itself down, and the lost mark goes only with the outermost one,
        // after which a new session may be opened.
        if (--m_txDepth == 0) m_txLost = false;
        throwTransactionLost();
    }
    if (m_conn && PQtransactionStatus(m_conn) == PQTRANS_INERROR) {
        // the server would answer COMMIT with a silent ROLLBACK
        rollback();
        throw DbError(QStringLiteral("Tranzactia a fost anulata din cauza unei erori anterioare"),
                      QStringLiteral("25P02"));
    }
    // Lowered first for two reasons: depth 2 becomes 1, which is the number in the savepoint's
    // name, and a connection lost during the outermost commit then finds depth 0 and leaves no
    // lost mark that no later commit or rollback would clear.
    --m_txDepth;
    if (m_txDepth == 0)
        run("commit", {}, true);
    else
        run("release savepoint qir_sp_" + QByteArray::number(m_txDepth), {}, true);
}

// Without an open transaction this does nothing, so a surplus call is harmless.
void Connection::rollback() {
    if (m_txDepth <= 0) return;
    --m_txDepth;
    if (m_txLost) { // nothing left on the server to roll back
        if (m_txDepth == 0) m_txLost = false;
        return;
    }
    if (!isOpen()) {
        m_txDepth = 0;
        return;
    }
    if (m_txDepth == 0)
        run("rollback", {}, true);
    else {
        const QByteArray sp = "qir_sp_" + QByteArray::number(m_txDepth);
        // Rolling back to a savepoint keeps it defined, hence the release. Two statements in one
        // string need the simple form.
        run("rollback to savepoint " + sp + "; release savepoint " + sp, {}, true);
    }
}

// Loads rows through COPY and returns the number the server reports. The rows go in as a single
// statement, so one bad row means none is kept.
long long Connection::copyIn(const QString& table, const QStringList& columns, const std::vector<CopyRow>& rows,
                             bool emptyIsNull) {
    ensureOpen();
    QStringList cols;
    for (const QString& c : columns) cols << quoteIdent(c);
    const QByteArray sql = ("copy " + quoteQualified(table) + " (" + cols.join(", ") + ") from stdin").toUtf8();
    PGresult* res = PQexec(m_conn, sql.constData());
    if (!res || PQresultStatus(res) != PGRES_COPY_IN) {
        const QString msg = res ? fieldOf(res, PG_DIAG_MESSAGE_PRIMARY) : QString();
        const QString state = res ? fieldOf(res, PG_DIAG_SQLSTATE) : QString();
        if (res) PQclear(res);
        if (!res) throwConnError(QStringLiteral("copy"));
        throw DbError(msg, state);
    }
    PQclear(res);
    QByteArray buf;
    buf.reserve(1 << 16);
    auto flush = [&]() {
        if (buf.isEmpty()) return true;
        const bool ok = PQputCopyData(m_conn, buf.constData(), buf.size()) == 1;
        buf.clear();
        return ok;
    };
    QString failure;
    for (const CopyRow& row : rows) {
        // Checked before anything of the row is buffered, so the buffer holds whole rows only.
        if (int(row.size()) != columns.size()) {
            failure = QStringLiteral("Numar de coloane diferit la incarcarea in %1").arg(table);
            break;
        }
        for (size_t i = 0; i < row.size(); ++i) {
            if (i) buf += '\t';
            if (!row[i] || (emptyIsNull && row[i]->isEmpty()))
                buf += "\\N";
            else
                appendCopyText(buf, *row[i]);
        }
        buf += '\n';
        // Data goes out in pieces of about 64 KB, which keeps memory use flat however many rows
        // there are.
        if (buf.size() > (1 << 16) && !flush()) break;
    }
    flush();
    // A non-null message makes the server fail the COPY, which discards the rows already sent.
    PQputCopyEnd(m_conn, failure.isEmpty() ? nullptr : failure.toUtf8().constData());
    long long count = 0;
    QString err, state;
    DbErrorFields fields;
    // Results must be read until null, otherwise the session stays busy and refuses the next
    // command.
    while ((res = PQgetResult(m_conn)) != nullptr) {
        if (PQresultStatus(res) == PGRES_COMMAND_OK) {
            const char* t = PQcmdTuples(res);
            count = t && *t ? std::atoll(t) : 0;
        } else if (err.isEmpty()) {
            err = fieldOf(res, PG_DIAG_MESSAGE_PRIMARY);
            state = fieldOf(res, PG_DIAG_SQLSTATE);
            fields = errorFieldsOf(res);
        }
        PQclear(res);
    }
    // The local reason comes first, because the server's error in that case merely reports the
    // aborted COPY.
    if (!failure.isEmpty()) throw DbError(failure, state);
    if (!err.isEmpty()) throw DbError(err, state, {}, fields);
    return count;
}

Transaction::Transaction(Connection& c) : m_conn(c) { m_conn.begin(); }

// Leaving the scope without commit() rolls back. Exceptions are swallowed, since one thrown from a
// destructor during unwinding would end the program.
Transaction::~Transaction() {
    if (!m_done) {
        try {
            m_conn.rollback();
        } catch (...) {
        }
    }
}

void Transaction::commit() {
    // Set before the call: Connection::commit lowers the depth even when it throws, so a rollback
    // from the destructor would hit the enclosing level.
    m_done = true;
    m_conn.commit();
}

// Doubles embedded quotes, so a"b becomes "a""b". Quoted names keep their case, so they must match
// the catalogue exactly.
QString quoteIdent(const QString& ident) {
    QString s = ident;
    s.replace('"', QStringLiteral("\"\""));
    return '"' + s + '"';
}

// Each dot separates parts: public.articol becomes "public"."articol". A name that itself contains
// a dot cannot be expressed here.
QString quoteQualified(const QString& name) {
    const QStringList parts = name.split('.');
    QStringList q;
    for (const QString& p : parts) q << quoteIdent(p);
    return q.join('.');
}

} // namespace qir
