#pragma once
// Rows of a memory dataset packed by column: one typed array per column
// (texts in one UTF-16 buffer, numbers, dates and flags as plain numbers,
// nulls as bits), about as small as libpq's own text form of the same
// rows. A cell becomes a Value only when it is read.
#include "core/Value.h"
#include <cstdint>
#include <QStringView>
#include <string>
#include <string_view>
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

    // Typed reading of the cells (filters read a column this way, without a
    // Value per cell). A cell of another kind than the column's ("odd") is
    // read only through value().
    enum class Rep { Text, Int, BigInt, Real, Bool, Date, Stamp, Dec, Other };
    Rep rep() const { return m_rep; }
    bool isNull(size_t r) const { return m_null[r]; }
    bool hasNull() const { return m_nullCount != 0; }
    bool hasOdd() const { return !m_odd.empty(); }
    bool isOdd(size_t r) const { return m_odd.count(r) != 0; }
    // A text column's cells as plain arrays, for a loop over many cells:
    // at(r) is text(r) without going through the column each time.
    struct Texts {
        const char16_t* units;
        const uint64_t* ends;
        std::u16string_view at(size_t r) const {
            const uint64_t b = r == 0 ? 0 : ends[r - 1];
            return {units + b, size_t(ends[r] - b)};
        }
    };
    Texts texts() const { return {m_chars.data(), m_end.data()}; }
    std::u16string_view text(size_t r) const { return texts().at(r); }
    int32_t int32At(size_t r) const { return m_num32[r]; }
    int64_t int64At(size_t r) const { return m_num[r]; } // BigInt; Date: julian day
    double realAt(size_t r) const { return m_real[r]; }
    bool flagAt(size_t r) const { return m_flag[r] != 0; }
    const Decimal& decAt(size_t r) const { return m_dec[r]; }
    // A text column's cells case-folded (appendCaseFolded), at the same
    // positions as text(r): made on the first call and kept until
    // dropFolded().
    std::u16string_view folded(size_t r) const;
    bool hasFolded() const { return m_foldedMade; }
    void dropFolded() const {
        std::u16string().swap(m_folded);
        m_foldedMade = false;
    }

private:
    Rep m_rep = Rep::Other;
    mutable std::u16string m_folded; // see folded()
    mutable bool m_foldedMade = false;
    std::vector<bool> m_null;
    size_t m_nullCount = 0; // null cells in `m_null`
    std::u16string m_chars; // Text: every cell's units, one after the other
    std::vector<uint64_t> m_end; // Text: end of each cell in `m_chars`
    std::vector<int64_t> m_num; // BigInt, Date (julian day), Stamp (ms since julian day 0)
    std::vector<int32_t> m_num32; // Int
    std::vector<double> m_real; // Real
    std::vector<uint8_t> m_flag; // Bool
    std::vector<Decimal> m_dec; // Dec
    std::vector<Value> m_other; // Other
    std::unordered_map<size_t, Value> m_odd; // cells of another kind than the column's
};

// Appends the case-folded code units of `s` (one unit for each unit):
// comparing two folded texts code unit by code unit gives the order of
// QString::compare(a, b, Qt::CaseInsensitive).
void appendCaseFolded(QStringView s, std::u16string& out);

class PackedRows {
public:
    // Packs `rows` (one value per column; missing values are null), freeing
    // each source row as it goes. Values of another kind than the column's
    // type are kept as they are.
    PackedRows(const std::vector<FieldType>& types, std::vector<std::vector<Value>>& rows);
    // Columns filled already, each of `rowCount` cells.
    PackedRows(std::vector<PackedColumn> cols, int rowCount) : m_cols(std::move(cols)), m_rowCount(rowCount) {}
    int rowCount() const { return m_rowCount; }
    int columnCount() const { return int(m_cols.size()); }
    const PackedColumn& column(int col) const { return m_cols[size_t(col)]; }
    Value value(int row, int col) const {
        if (row < 0 || row >= m_rowCount || col < 0 || col >= int(m_cols.size())) return {};
        return m_cols[size_t(col)].value(size_t(row));
    }

private:
    std::vector<PackedColumn> m_cols;
    int m_rowCount = 0;
};

} // namespace qir
