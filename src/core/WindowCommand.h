#pragma once
// A window's SQL command: a statement with `:name` parameters run on one of
// the data module's connections (the counterpart of a dataset for statements
// that return no rows). Windows make it a named child so that other windows
// can set its parameters and execute it.
#include "core/Connection.h"
#include "core/Params.h"
#include <QObject>
#include <QString>

namespace qir {

class SqlCommand : public QObject {
    Q_OBJECT
public:
    SqlCommand(Connection* conn, const QString& sql, QObject* parent = nullptr)
        : QObject(parent), m_conn(conn), m_sql(sql) {}

    void setConnection(Connection* c) { m_conn = c; }
    Connection* connection() const { return m_conn; }
    void setSql(const QString& sql) { m_sql = sql; }
    const QString& sql() const { return m_sql; }
    Params& params() { return m_params; }
    SqlCommand& setParam(const QString& name, const Value& v) {
        m_params.set(name, v);
        return *this;
    }
    // Runs the statement; returns the affected row count.
    long long execute() {
        if (!m_conn) throw DbError(QStringLiteral("Comanda fara conexiune: ") + objectName());
        return m_conn->execCommand(m_sql, m_params);
    }

private:
    Connection* m_conn;
    QString m_sql;
    Params m_params;
};

} // namespace qir
