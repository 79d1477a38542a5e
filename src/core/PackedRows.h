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

class PackedRows {
public:
    // Packs `rows` (one value per column; missing values are null), freeing
    // each source row as it goes. Values of another kind than the column's
    // type are kept as they are.
    PackedRows(const std::vector<FieldType>& types, std::vector<std::vector<Value>>& rows);
    int rowCount() const { return m_rowCount; }
    int columnCount() const { return int(m_cols.size()); }
    Value value(int row, int col) const;

private:
    enum class Rep { Text, Int, BigInt, Real, Bool, Date, Stamp, Dec, Other };
    struct Column {
        Rep rep = Rep::Other;
        std::vector<bool> null;
        std::u16string chars;          // Text: every cell's units, one after the other
        std::vector<uint64_t> end;     // Text: end of each cell in `chars`
        std::vector<int64_t> num;      // BigInt, Date (julian day), Stamp (ms since julian day 0)
        std::vector<int32_t> num32;    // Int
        std::vector<double> real;      // Real
        std::vector<uint8_t> flag;     // Bool
        std::vector<Decimal> dec;      // Dec
        std::vector<Value> other;      // Other
        std::unordered_map<int, Value> odd; // cells of another kind than the column's
    };
    void put(Column& c, int row, const Value& v);
    std::vector<Column> m_cols;
    int m_rowCount = 0;
};

} // namespace qir
