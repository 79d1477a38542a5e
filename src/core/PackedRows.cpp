/*
 * Packs cells into one array per column and rebuilds a Value when a cell is read. The constructor
 * picks the representation from the field type, and every append then adds one null flag and one
 * slot to the matching array, so a row number indexes them all. A value of another kind leaves a
 * zero or empty slot and is kept in `m_odd`, which value() consults before the arrays. Case-folded
 * text is a second buffer built on demand, which shares the cell ends of the original text.
 */
#include "core/PackedRows.h"

namespace qir {

namespace {
constexpr int64_t kMsPerDay = 86400000;
}

PackedColumn::PackedColumn(FieldType type, size_t n, size_t textUnits) {
    switch (type) {
        case FieldType::Text:
            m_rep = Rep::Text;
            m_end.reserve(n);
            m_chars.reserve(textUnits);
            break;
        case FieldType::Int:
            m_rep = Rep::Int;
            m_num32.reserve(n);
            break;
        case FieldType::BigInt:
            m_rep = Rep::BigInt;
            m_num.reserve(n);
            break;
        case FieldType::Double:
            m_rep = Rep::Real;
            m_real.reserve(n);
            break;
        case FieldType::Bool:
            m_rep = Rep::Bool;
            m_flag.reserve(n);
            break;
        case FieldType::Date:
            m_rep = Rep::Date;
            m_num.reserve(n);
            break;
        case FieldType::Timestamp:
            m_rep = Rep::Stamp;
            m_num.reserve(n);
            break;
        case FieldType::Decimal:
            m_rep = Rep::Dec;
            m_dec.reserve(n);
            break;
        default:
            // Whole Values are stored for the remaining types, so nothing is ever odd in such a
            // column.
            m_rep = Rep::Other;
            m_other.reserve(n);
            break;
    }
    m_null.reserve(n);
}

void PackedColumn::append(const Value& v) {
    // Taken before the null flag is pushed, so it is the index of the new cell and the key for
    // `m_odd`.
    const size_t row = m_null.size();
    const bool null = v.isNull();
    m_null.push_back(null);
    m_nullCount += null ? 1 : 0;
    const FieldType t = v.type();
    bool odd = false;
    // a slot is taken in every case, so that cells stay at their row
    switch (m_rep) {
        case Rep::Text:
            if (!null && t == FieldType::Text) {
                const QString& s = std::get<QString>(v.storage());
                m_chars.append(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size()));
            } else
                odd = !null;
            // A null or odd cell repeats the previous end and so has length zero. The cells "ab",
            // null, "c" give the units "abc" and the ends 2, 2, 3; the third cell is then the
            // range from 2 to 3.
            m_end.push_back(m_chars.size());
            break;
        case Rep::Int:
            odd = !null && t != FieldType::Int;
            // The 0 only fills the slot. A reader of the typed arrays must ask isNull() and
            // isOdd() first, as the number alone does not tell a null from a real zero.
            m_num32.push_back(!null && !odd ? std::get<int>(v.storage()) : 0);
            break;
        case Rep::BigInt:
            odd = !null && t != FieldType::BigInt;
            m_num.push_back(!null && !odd ? std::get<long long>(v.storage()) : 0);
            break;
        case Rep::Real:
            odd = !null && t != FieldType::Double;
            m_real.push_back(!null && !odd ? std::get<double>(v.storage()) : 0.0);
            break;
        case Rep::Bool:
            odd = !null && t != FieldType::Bool;
            m_flag.push_back(!null && !odd && std::get<bool>(v.storage()) ? 1 : 0);
            break;
        case Rep::Date:
            odd = !null && t != FieldType::Date;
            m_num.push_back(!null && !odd ? std::get<QDate>(v.storage()).toJulianDay() : 0);
            break;
        case Rep::Stamp: {
            int64_t x = 0;
            if (!null) {
                // local date and time; other kinds of time (UTC, an offset, a zone) stay as they are
                const QDateTime* dt = std::get_if<QDateTime>(&v.storage());
                odd = !dt || dt->timeSpec() != Qt::LocalTime;
                // Day and time share one number: julian day 2 at 01:00 is 2 * 86400000 + 3600000 =
                // 176400000.
                if (!odd) x = dt->date().toJulianDay() * kMsPerDay + dt->time().msecsSinceStartOfDay();
            }
            m_num.push_back(x);
            break;
        }
        case Rep::Dec:
            odd = !null && t != FieldType::Decimal;
            m_dec.push_back(!null && !odd ? std::get<Decimal>(v.storage()) : Decimal());
            break;
        case Rep::Other:
            m_other.push_back(v);
            break;
    }
    if (odd) m_odd.emplace(row, v);
}

// Booleans and texts skip the Value and write straight to the arrays. These shortcuts push the
// null flag themselves and leave `m_nullCount` alone, because they take only non-null cells.
// Everything else, including a type that does not match the column, goes through append(), which
// does the counting and keeps odd cells.
void PackedColumn::appendPgText(const char* s, int len, bool null, FieldType type) {
    if (!null && m_rep == Rep::Bool && type == FieldType::Bool) {
        m_null.push_back(false);
        m_flag.push_back(len > 0 && s[0] == 't' ? 1 : 0);
        return;
    }
    if (null || m_rep != Rep::Text || type != FieldType::Text) {
        append(null ? Value() : valueFromPgText(s, len, type));
        return;
    }
    // ASCII widens unit by unit; anything else is decoded as UTF-8
    m_null.push_back(false);
    const size_t at = m_chars.size();
    if (at + size_t(len) > m_chars.capacity()) {
        // room for as many units again as the cells so far held, per cell
        const size_t cells = m_end.size() + 1;
        const size_t left = m_end.capacity() > cells ? m_end.capacity() - cells : 0;
        // Estimates the final size from the average so far, to avoid repeated copying of a large
        // buffer. With room for 100 cells and 9 cells holding 90 units, a tenth cell of 10 units
        // reserves 100 + 10 * 90 + 64 = 1064.
        m_chars.reserve(at + size_t(len) + (at + size_t(len)) / cells * left + 64);
    }
    m_chars.resize(at + size_t(len));
    char16_t* o = m_chars.data() + at;
    int i = 0;
    for (; i < len; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) break;
        o[i] = char16_t(c);
    }
    if (i < len) {
        // The units widened so far are dropped and the whole cell is decoded again, because UTF-8
        // may give fewer units than bytes: "ăb" is 3 bytes but 2 units, and the cell must not keep
        // the spare one.
        m_chars.resize(at);
        const QString u = QString::fromUtf8(s, len);
        m_chars.append(reinterpret_cast<const char16_t*>(u.utf16()), size_t(u.size()));
    }
    m_end.push_back(m_chars.size());
}

Value PackedColumn::value(size_t r) const {
    // A row past the end reads as null, just as a null cell does.
    if (r >= m_null.size() || m_null[r]) return {};
    if (!m_odd.empty())
        if (auto it = m_odd.find(r); it != m_odd.end()) return it->second;
    switch (m_rep) {
        case Rep::Text: {
            const uint64_t b = r == 0 ? 0 : m_end[r - 1];
            return Value(QString(reinterpret_cast<const QChar*>(m_chars.data() + b), qsizetype(m_end[r] - b)));
        }
        case Rep::Int:
            return Value(int(m_num32[r]));
        case Rep::BigInt:
            return Value(static_cast<long long>(m_num[r]));
        case Rep::Real:
            return Value(m_real[r]);
        case Rep::Bool:
            return Value(m_flag[r] != 0);
        case Rep::Date:
            return Value(QDate::fromJulianDay(m_num[r]));
        case Rep::Stamp: {
            const int64_t x = m_num[r];
            int64_t day = x / kMsPerDay, ms = x % kMsPerDay;
            // Division rounds toward zero, so a moment before julian day 0 leaves a negative
            // remainder. For x = -1 the day is 0 and ms is -1, corrected to day -1 and 86399999
            // ms.
            if (ms < 0) {
                ms += kMsPerDay;
                --day;
            }
            return Value(QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(ms))));
        }
        case Rep::Dec:
            return Value(m_dec[r]);
        case Rep::Other:
            return m_other[r];
    }
    return {};
}

void appendCaseFolded(QStringView s, std::u16string& out) {
    // Code unit by code unit, as QString's case-insensitive comparison folds:
    // a low surrogate after a high one folds as the whole code point and
    // keeps the low half of the folded one.
    const char16_t* p = s.utf16();
    const qsizetype n = s.size();
    const size_t at = out.size();
    // One unit out for each unit in: folded() relies on this to use the ends of the original text.
    out.resize(at + size_t(n));
    char16_t* o = out.data() + at;
    char16_t last = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ch = p[i];
        if (ch < 0x80) {
            o[i] = ch >= u'A' && ch <= u'Z' ? char16_t(ch + 32) : ch;
        } else {
            char32_t u = ch;
            // The pair D801 DC00 is U+10400, which folds to U+10428, so DC28 is written here; the
            // high half was copied in the round before.
            if (QChar::isLowSurrogate(u) && QChar::isHighSurrogate(last)) u = QChar::surrogateToUcs4(last, ch);
            const char32_t f = QChar::toCaseFolded(u);
            o[i] = QChar::requiresSurrogates(f) ? QChar::lowSurrogate(f) : char16_t(f);
        }
        last = ch;
    }
}

// Fold after the last append: the buffer is built once for the cells present then and is not
// extended by later ones. The first call writes mutable members without a lock, so it must be
// finished before other threads read the column.
std::u16string_view PackedColumn::folded(size_t r) const {
    if (!m_foldedMade) {
        // each cell on its own: a cell's first unit has no unit before it
        m_folded.clear();
        m_folded.reserve(m_chars.size());
        uint64_t b = 0;
        for (uint64_t e : m_end) {
            appendCaseFolded(QStringView(m_chars.data() + b, qsizetype(e - b)), m_folded);
            b = e;
        }
        m_foldedMade = true;
    }
    const uint64_t b = r == 0 ? 0 : m_end[r - 1];
    return {m_folded.data() + b, size_t(m_end[r] - b)};
}

PackedRows::PackedRows(const std::vector<FieldType>& types, std::vector<std::vector<Value>>& rows) {
    m_rowCount = int(rows.size());
    const size_t n = rows.size();
    m_cols.reserve(types.size());
    for (FieldType t : types) m_cols.emplace_back(t, n);
    for (size_t r = 0; r < n; ++r) {
        std::vector<Value>& row = rows[r];
        // A row shorter than the column list is filled up with nulls; values beyond the last
        // column are dropped.
        for (size_t c = 0; c < m_cols.size(); ++c) m_cols[c].append(c < row.size() ? row[c] : Value());
        // Swapping with an empty vector gives the memory back, which clear() would not, so the two
        // forms of the data do not both stay in memory in full.
        std::vector<Value>().swap(row);
    }
    // Only the text buffers are trimmed; the other arrays were reserved for exactly `n` cells.
    for (PackedColumn& col : m_cols) col.shrink();
}

} // namespace qir
