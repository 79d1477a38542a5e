#include "core/PackedRows.h"

namespace qir {

namespace {
constexpr int64_t kMsPerDay = 86400000;
}

PackedRows::PackedRows(const std::vector<FieldType>& types, std::vector<std::vector<Value>>& rows) {
    m_rowCount = int(rows.size());
    const size_t n = rows.size();
    m_cols.resize(types.size());
    for (size_t c = 0; c < types.size(); ++c) {
        Column& col = m_cols[c];
        switch (types[c]) {
        case FieldType::Text: col.rep = Rep::Text; col.end.reserve(n); break;
        case FieldType::Int: col.rep = Rep::Int; col.num32.reserve(n); break;
        case FieldType::BigInt: col.rep = Rep::BigInt; col.num.reserve(n); break;
        case FieldType::Double: col.rep = Rep::Real; col.real.reserve(n); break;
        case FieldType::Bool: col.rep = Rep::Bool; col.flag.reserve(n); break;
        case FieldType::Date: col.rep = Rep::Date; col.num.reserve(n); break;
        case FieldType::Timestamp: col.rep = Rep::Stamp; col.num.reserve(n); break;
        case FieldType::Decimal: col.rep = Rep::Dec; col.dec.reserve(n); break;
        default: col.rep = Rep::Other; col.other.reserve(n); break;
        }
        col.null.reserve(n);
    }
    for (size_t r = 0; r < n; ++r) {
        std::vector<Value>& row = rows[r];
        for (size_t c = 0; c < m_cols.size(); ++c) put(m_cols[c], int(r), c < row.size() ? row[c] : Value());
        std::vector<Value>().swap(row);
    }
    for (Column& col : m_cols) col.chars.shrink_to_fit();
}

void PackedRows::put(Column& c, int row, const Value& v) {
    const bool null = v.isNull();
    c.null.push_back(null);
    const FieldType t = v.type();
    bool odd = false;
    // a slot is taken in every case, so that cells stay at their row
    switch (c.rep) {
    case Rep::Text:
        if (!null && t == FieldType::Text) {
            const QString& s = std::get<QString>(v.storage());
            c.chars.append(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size()));
        } else odd = !null;
        c.end.push_back(c.chars.size());
        break;
    case Rep::Int:
        odd = !null && t != FieldType::Int;
        c.num32.push_back(!null && !odd ? std::get<int>(v.storage()) : 0);
        break;
    case Rep::BigInt:
        odd = !null && t != FieldType::BigInt;
        c.num.push_back(!null && !odd ? std::get<long long>(v.storage()) : 0);
        break;
    case Rep::Real:
        odd = !null && t != FieldType::Double;
        c.real.push_back(!null && !odd ? std::get<double>(v.storage()) : 0.0);
        break;
    case Rep::Bool:
        odd = !null && t != FieldType::Bool;
        c.flag.push_back(!null && !odd && std::get<bool>(v.storage()) ? 1 : 0);
        break;
    case Rep::Date:
        odd = !null && t != FieldType::Date;
        c.num.push_back(!null && !odd ? std::get<QDate>(v.storage()).toJulianDay() : 0);
        break;
    case Rep::Stamp: {
        int64_t x = 0;
        if (!null) {
            // local date and time; other time specifications stay as they are
            const QDateTime* dt = std::get_if<QDateTime>(&v.storage());
            odd = !dt || dt->timeSpec() != Qt::LocalTime;
            if (!odd) x = dt->date().toJulianDay() * kMsPerDay + dt->time().msecsSinceStartOfDay();
        }
        c.num.push_back(x);
        break;
    }
    case Rep::Dec:
        odd = !null && t != FieldType::Decimal;
        c.dec.push_back(!null && !odd ? std::get<Decimal>(v.storage()) : Decimal());
        break;
    case Rep::Other: c.other.push_back(v); break;
    }
    if (odd) c.odd.emplace(row, v);
}

Value PackedRows::value(int row, int col) const {
    if (row < 0 || row >= m_rowCount || col < 0 || col >= int(m_cols.size())) return {};
    const Column& c = m_cols[size_t(col)];
    if (c.null[size_t(row)]) return {};
    if (!c.odd.empty())
        if (auto it = c.odd.find(row); it != c.odd.end()) return it->second;
    const size_t r = size_t(row);
    switch (c.rep) {
    case Rep::Text: {
        const uint64_t b = r == 0 ? 0 : c.end[r - 1];
        return Value(QString(reinterpret_cast<const QChar*>(c.chars.data() + b), qsizetype(c.end[r] - b)));
    }
    case Rep::Int: return Value(int(c.num32[r]));
    case Rep::BigInt: return Value(static_cast<long long>(c.num[r]));
    case Rep::Real: return Value(c.real[r]);
    case Rep::Bool: return Value(c.flag[r] != 0);
    case Rep::Date: return Value(QDate::fromJulianDay(c.num[r]));
    case Rep::Stamp: {
        const int64_t x = c.num[r];
        int64_t day = x / kMsPerDay, ms = x % kMsPerDay;
        if (ms < 0) { ms += kMsPerDay; --day; }
        return Value(QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(ms))));
    }
    case Rep::Dec: return Value(c.dec[r]);
    case Rep::Other: return c.other[r];
    }
    return {};
}

} // namespace qir
