/*
 * Reads names, types and cells out of a libpq result. The constructor works out the column types
 * once from their OIDs, and value() uses them to convert each cell it is asked for. Copies of a
 * Result share one pg_result, which is cleared when the last copy goes.
 */
#include "core/Result.h"
#include <libpq-fe.h>
#include <cstdlib>

namespace qir {

Result::Result(pg_result* res) {
    m_res.reset(res, [](pg_result* r) { PQclear(r); });
    auto types = std::make_shared<std::vector<FieldType>>();
    const int n = PQnfields(res);
    types->reserve(n);
    for (int c = 0; c < n; ++c) types->push_back(fieldTypeFromOid(PQftype(res, c)));
    m_types = std::move(types);
}

int Result::rowCount() const { return m_res ? PQntuples(m_res.get()) : 0; }
int Result::columnCount() const { return m_res ? PQnfields(m_res.get()) : 0; }
QString Result::columnName(int col) const { return QString::fromUtf8(PQfname(m_res.get(), col)); }

QStringList Result::columnNames() const {
    QStringList l;
    for (int c = 0; c < columnCount(); ++c) l << columnName(c);
    return l;
}

int Result::columnIndex(const QString& name) const {
    for (int c = 0; c < columnCount(); ++c)
        if (columnName(c).compare(name, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

unsigned Result::columnOid(int col) const { return PQftype(m_res.get(), col); }
// Needs a Result built from a pg_result, because a default-constructed one has no type list.
FieldType Result::columnType(int col) const { return m_types->at(col); }
bool Result::isNull(int row, int col) const { return PQgetisnull(m_res.get(), row, col); }

Value Result::value(int row, int col) const {
    // The null test comes first because PQgetvalue returns an empty string for NULL, just as for
    // empty text.
    if (PQgetisnull(m_res.get(), row, col)) return {};
    return valueFromPgText(PQgetvalue(m_res.get(), row, col), PQgetlength(m_res.get(), row, col), (*m_types)[col]);
}

Value Result::value(int row, const QString& column) const {
    const int c = columnIndex(column);
    return c < 0 ? Value() : value(row, c);
}

const char* Result::rawText(int row, int col) const { return PQgetvalue(m_res.get(), row, col); }
int Result::rawLength(int row, int col) const { return PQgetlength(m_res.get(), row, col); }

long long Result::affectedRows() const {
    if (!m_res) return 0;
    // libpq gives the count as text, empty for commands that affect no rows.
    const char* t = PQcmdTuples(m_res.get());
    return t && *t ? std::atoll(t) : 0;
}

} // namespace qir
