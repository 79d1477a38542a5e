#pragma once
// The rows of one statement, kept in libpq's own result; cells are
// converted to typed values only when read.
#include "core/Value.h"
#include <QString>
#include <QStringList>
#include <memory>

struct pg_result;

namespace qir {

class Result {
public:
    Result() = default;
    explicit Result(pg_result* res); // takes ownership

    bool isValid() const { return bool(m_res); }
    int rowCount() const;
    int columnCount() const;
    QString columnName(int col) const;
    QStringList columnNames() const;
    int columnIndex(const QString& name) const; // -1 when absent; case-insensitive
    unsigned columnOid(int col) const;
    FieldType columnType(int col) const;
    bool isNull(int row, int col) const;
    Value value(int row, int col) const;
    Value value(int row, const QString& column) const;
    // Raw text of a cell as libpq holds it.
    const char* rawText(int row, int col) const;
    int rawLength(int row, int col) const;
    long long affectedRows() const;

private:
    std::shared_ptr<pg_result> m_res;
    std::shared_ptr<std::vector<FieldType>> m_types;
};

} // namespace qir
