#pragma once
// Rows of a memory dataset packed by column: one typed array per column
// (texts in one UTF-16 buffer, numbers, dates and flags as plain numbers,
// nulls as bits), about as small as libpq's own text form of the same
// rows. A cell becomes a Value only when it is read.
#include "core/Value.h"
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace qir {

// One column packed by its type. Cells are appended in row order.
class PackedColumn {
public:
    PackedColumn() = default;
    // `rows` and `textUnits` only reserve room (texts: code units in all).
    explicit PackedColumn(FieldType type, size_t rows = 0, size_t textUnits = 0);
    // A value of another kind than the column's type is kept as it is.
    void append(const Value& v);
    // A cell in libpq's text form, converted as valueFromPgText(s, len, type)
    // does; texts go straight into the column's buffer.
    void appendPgText(const char* s, int len, bool null, FieldType type);
    void shrink() { m_chars.shrink_to_fit(); }
    size_t size() const { return m_null.size(); }
    Value value(size_t row) const;

private:
    enum class Rep { Text, Int, BigInt, Real, Bool, Date, Stamp, Dec, Other };
    Rep m_rep = Rep::Other;
    std::vector<bool> m_null;
    std::u16string m_chars;          // Text: every cell's units, one after the other
    std::vector<uint64_t> m_end;     // Text: end of each cell in `m_chars`
    std::vector<int64_t> m_num;      // BigInt, Date (julian day), Stamp (ms since julian day 0)
    std::vector<int32_t> m_num32;    // Int
    std::vector<double> m_real;      // Real
    std::vector<uint8_t> m_flag;     // Bool
    std::vector<Decimal> m_dec;      // Dec
    std::vector<Value> m_other;      // Other
    std::unordered_map<size_t, Value> m_odd; // cells of another kind than the column's
};

class PackedRows {
public:
    // Packs `rows` (one value per column; missing values are null), freeing
    // each source row as it goes. Values of another kind than the column's
    // type are kept as they are.
    PackedRows(const std::vector<FieldType>& types, std::vector<std::vector<Value>>& rows);
    int rowCount() const { return m_rowCount; }
    int columnCount() const { return int(m_cols.size()); }
    Value value(int row, int col) const {
        if (row < 0 || row >= m_rowCount || col < 0 || col >= int(m_cols.size())) return {};
        return m_cols[size_t(col)].value(size_t(row));
    }

private:
    std::vector<PackedColumn> m_cols;
    int m_rowCount = 0;
};

} // namespace qir
