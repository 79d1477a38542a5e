/*
 * Sorts rows by one or more columns in two stages. rankColumn turns a column into whole-number
 * ranks, one per position in the given row list, with 0 for null and equal values sharing a rank;
 * orderByKeys then merges the ranks of the sort columns and returns the positions in order.
 * Ranking reads the cells by the cheapest route that applies: libpq's own bytes, a packed column
 * in place, or one Value per cell, with a generic comparison when the values are not of the
 * expected type. Ranks are ascending on each route, and the descending flag is applied only in
 * orderByKeys.
 */
#include "core/grid/SortKeys.h"
#include "core/Dataset.h"
#include "core/PackedRows.h"
#include "core/Result.h"
#include "core/grid/GridFilter.h"
#include <QHash>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string_view>

namespace qir::grid {

namespace {

// The typed array a column is collected into; Generic has none and compares whole Values instead.
enum class Kind { Text, Dec, Real, Int, Generic };

// Dates, timestamps and booleans rank as integers (Julian day, milliseconds, 0 or 1), so they
// share the integer code. Unknown is tried as text first; rankColumn turns to Generic if a value
// proves to be something else.
Kind kindOf(FieldType t) {
    switch (t) {
        case FieldType::Text:
        case FieldType::Unknown:
            return Kind::Text;
        case FieldType::Decimal:
            return Kind::Dec;
        case FieldType::Double:
            return Kind::Real;
        case FieldType::Int:
        case FieldType::BigInt:
        case FieldType::Bool:
        case FieldType::Date:
        case FieldType::Timestamp:
            return Kind::Int;
        default:
            return Kind::Generic;
    }
}

// Ranks from positions sorted by value: `same(a, b)` tells equal neighbours.
template <class Same>
uint32_t assignRanks(const std::vector<uint32_t>& sorted, std::vector<uint32_t>& rank, Same&& same) {
    // Numbering starts at 1 because 0 is kept for null. The result counts rank 0 too: sorted
    // values 5, 5, 9 get ranks 1, 1, 2 and the function returns 3, so a rank is always below the
    // count.
    uint32_t r = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i == 0 || !same(sorted[i - 1], sorted[i])) ++r;
        rank[sorted[i]] = r;
    }
    return r + 1;
}

// Ranks of values already in their order, or in the reverse one (rows read
// in a key's order come so): one pass, no sort. False when they are not.
template <class T>
bool rankSorted(const std::vector<std::pair<T, uint32_t>>& v, std::vector<uint32_t>& rank, uint32_t& count) {
    const size_t n = v.size();
    // Both flags stay true when all values are equal or there are none; the ascending walk then
    // serves. An empty input gives count 1, the null rank alone.
    bool up = true, down = true;
    for (size_t i = 1; i < n && (up || down); ++i) {
        if (v[i].first < v[i - 1].first) up = false;
        if (v[i - 1].first < v[i].first) down = false;
    }
    // Leaves before anything is written to rank, so the caller can go on with another method.
    if (!up && !down) return false;
    uint32_t r = 0;
    for (size_t j = 0; j < n; ++j) {
        const size_t i = up ? j : n - 1 - j; // in ascending order
        // At the first step this index lies outside the array (it wraps for the ascending walk),
        // which is why j == 0 is tested before v[before] is read. For 9, 7, 7 the walk runs from
        // the end: both 7s get rank 1, 9 gets rank 2, and the count is 3.
        const size_t before = up ? i - 1 : i + 1;
        if (j == 0 || v[before].first < v[i].first) ++r;
        rank[v[i].second] = r;
    }
    count = r + 1;
    return true;
}

// General ranking by sorting; it reorders v, which is harmless because each pair carries its
// position. T needs a consistent `<`, so NaN must be taken out beforehand.
template <class T>
uint32_t rankPairs(std::vector<std::pair<T, uint32_t>>& v, std::vector<uint32_t>& rank) {
    if (uint32_t count = 0; rankSorted(v, rank, count)) return count;
    std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    uint32_t r = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        if (i == 0 || v[i - 1].first < v[i].first) ++r;
        rank[v[i].second] = r;
    }
    return r + 1;
}

// Sorts texts (code unit order, a shorter text before its longer
// continuations) by eight code units at a time: integer sorts of (units,
// id) within each run of equal leading units.
constexpr size_t kUnitsPerPass = 8;

struct TextItem {
    // Earlier units sit in higher bits, so comparing hi and then lo as integers compares the texts
    // unit by unit.
    uint64_t hi, lo; // eight code units from `depth`, zero-padded
    // Tells a text that ends here from one padded with the same zeros, and the value 9 means that
    // there is more text after these eight units.
    uint32_t rest; // code units left from `depth`, at most kUnitsPerPass + 1
    uint32_t id;
};

// Sorts the items [b, e) in place. Their texts must already agree in the first `depth` units, as
// these are not compared again.
void sortTexts(TextItem* b, TextItem* e, const std::vector<std::u16string_view>& v, size_t depth) {
    constexpr ptrdiff_t ahead = 8; // texts asked for before they are read
    while (e - b > 1) {
        for (TextItem* it = b; it != e; ++it) {
            // Two steps of prefetch: the view 16 items ahead, then the characters of the item 8
            // ahead, whose view was asked for earlier. The bound keeps both look-aheads inside the
            // range.
            if (e - it > 2 * ahead) {
                __builtin_prefetch(&v[it[2 * ahead].id]);
                const std::u16string_view& next = v[it[ahead].id];
                if (next.size() > depth) __builtin_prefetch(next.data() + depth);
            }
            const std::u16string_view s = v[it->id];
            const size_t left = s.size() - std::min(depth, s.size());
            uint64_t k[2] = {0, 0};
            // Four units go into each half. "ab" at depth 0 gives hi = 0x0061006200000000, lo = 0
            // and rest = 2, so it sorts before "abc", whose third unit is not zero.
            for (size_t i = 0; i < kUnitsPerPass; ++i) k[i / 4] = (k[i / 4] << 16) | (i < left ? s[depth + i] : 0);
            it->hi = k[0];
            it->lo = k[1];
            it->rest = uint32_t(std::min(left, kUnitsPerPass + 1));
        }
        // With equal units the shorter rest goes first: "abcdefgh" (rest 8) comes before
        // "abcdefghi" (rest 9).
        std::sort(b, e, [](const TextItem& x, const TextItem& y) {
            if (x.hi != y.hi) return x.hi < y.hi;
            if (x.lo != y.lo) return x.lo < y.lo;
            return x.rest < y.rest;
        });
        // runs that continue past these units are sorted on by the next ones
        TextItem* largest = nullptr;
        TextItem* largestEnd = nullptr;
        for (TextItem* i = b; i != e;) {
            TextItem* j = i + 1;
            while (j != e && j->hi == i->hi && j->lo == i->lo && j->rest == i->rest) ++j;
            // Items equal in all three fields with rest up to 8 are equal texts and need no more
            // sorting; only rest 9 leaves units to compare.
            if (i->rest == kUnitsPerPass + 1 && j - i > 1) {
                // Smaller runs are sorted by recursion and the largest is kept for the outer loop.
                // A run handed to recursion is never larger than another separate run in the same
                // range, so it holds at most half the items; this keeps the recursion shallow even
                // for texts with long common beginnings.
                if (!largest || j - i > largestEnd - largest) {
                    if (largest) sortTexts(largest, largestEnd, v, depth + kUnitsPerPass);
                    largest = i;
                    largestEnd = j;
                } else {
                    sortTexts(i, j, v, depth + kUnitsPerPass);
                }
            }
            i = j;
        }
        if (!largest) return;
        b = largest; // the largest run without recursion
        e = largestEnd;
        depth += kUnitsPerPass;
    }
}

// Ranks of integers in a small range: a slot per possible value.
bool denseRanks(const std::vector<std::pair<__int128, uint32_t>>& v, std::vector<uint32_t>& rank, uint32_t& count) {
    // No values at all: only the null rank exists, so the count is 1.
    if (v.empty()) {
        count = 1;
        return true;
    }
    __int128 lo = v[0].first, hi = v[0].first;
    for (const auto& x : v) {
        lo = std::min(lo, x.first);
        hi = std::max(hi, x.first);
    }
    // Bounds the memory to about four slots per value plus a fixed 4096; a wider range is left to
    // rankPairs.
    if (hi - lo > __int128(4) * __int128(v.size()) + 4096) return false;
    std::vector<uint32_t> slot(size_t(hi - lo) + 1, 0);
    // Marks the values present, then numbers the marked slots in order. For 10, 12, 10 the slots
    // 1, 0, 1 become 1, 0, 2, so the ranks are 1, 2, 1 and the count is 3.
    for (const auto& x : v) slot[size_t(x.first - lo)] = 1;
    uint32_t r = 0;
    for (uint32_t& s : slot) s = s ? ++r : 0;
    for (const auto& x : v) rank[x.second] = slot[size_t(x.first - lo)];
    count = r + 1;
    return true;
}

// The callers' largest power, 10^36, fits in a signed 128-bit number, which ends near 1.7 * 10^38.
__int128 pow10(int n) {
    __int128 p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// Ranks of texts (case-folded, `start` their beginnings in `chars`) at the
// positions `pos`.
void rankTexts(std::u16string& chars, std::vector<size_t>& start, const std::vector<uint32_t>& pos, RankedKey& k) {
    const size_t nn = pos.size();
    // Closes the last text, so that text i always runs from start[i] to start[i + 1]. The views
    // made below point into chars, which must not change from here on.
    start.push_back(chars.size());
    std::vector<std::u16string_view> text(nn);
    for (size_t i = 0; i < nn; ++i) text[i] = std::u16string_view(chars.data() + start[i], start[i + 1] - start[i]);
    // few distinct texts (a look at the first ones tells): equal texts
    // share an id and only the distinct ones are sorted
    size_t seen = 0;
    {
        QHash<QStringView, char> probe;
        const size_t look = std::min<size_t>(nn, 2048);
        for (size_t i = 0; i < look; ++i) probe[QStringView(text[i].data(), qsizetype(text[i].size()))] = 1;
        seen = size_t(probe.size());
        // With 2048 texts looked at, 512 distinct ones still take the shared ids, while 513 mean
        // that hashing would save too little.
        if (look > 0 && seen * 4 > look) seen = 0; // mostly distinct: sort them all
    }
    std::vector<uint32_t> idOf(nn);
    std::vector<std::u16string_view> distinct;
    if (seen > 0) {
        QHash<QStringView, uint32_t> ids;
        ids.reserve(qsizetype(seen * 2));
        for (size_t i = 0; i < nn; ++i) {
            if (i > 0 && text[i] == text[i - 1]) { // runs of one text: no look-up
                idOf[i] = idOf[i - 1];
                continue;
            }
            // A new key comes out of the hash as 0, so ids are stored from 1 and 0 means "not seen
            // yet"; idOf holds them less one, as indexes into distinct.
            uint32_t& id = ids[QStringView(text[i].data(), qsizetype(text[i].size()))];
            if (id == 0) {
                distinct.push_back(text[i]);
                id = uint32_t(distinct.size());
            }
            idOf[i] = id - 1;
        }
    } else {
        distinct = text;
        std::iota(idOf.begin(), idOf.end(), 0u);
    }
    std::vector<TextItem> items(distinct.size());
    for (size_t i = 0; i < items.size(); ++i) items[i].id = uint32_t(i);
    // Only the items are moved; distinct keeps its order, so an id stays a valid index after the
    // sort.
    sortTexts(items.data(), items.data() + items.size(), distinct, 0);
    std::vector<uint32_t> rankOfId(distinct.size());
    uint32_t r = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        // The comparison is needed because distinct still holds repeated texts when the shared ids
        // were skipped.
        if (i == 0 || distinct[items[i].id] != distinct[items[i - 1].id]) ++r;
        rankOfId[items[i].id] = r;
    }
    for (size_t i = 0; i < nn; ++i) k.rank[pos[i]] = rankOfId[idOf[i]];
    k.count = r + 1;
}

// A cell of libpq's text form, case-folded as appendCaseFolded folds it: an
// ASCII byte is its own code unit; other texts are decoded first.
void appendFoldedPgText(const char* p, int len, std::u16string& out) {
    const size_t at = out.size();
    out.resize(at + size_t(len));
    char16_t* o = out.data() + at;
    for (int i = 0; i < len; ++i) {
        const unsigned char ch = static_cast<unsigned char>(p[i]);
        if (ch >= 0x80) {
            // The ASCII start written so far is dropped and the whole cell is folded again from
            // its decoded text, so no cell is folded half one way and half the other.
            out.resize(at);
            appendCaseFolded(QString::fromUtf8(p, len), out);
            return;
        }
        o[i] = ch >= 'A' && ch <= 'Z' ? char16_t(ch + 32) : char16_t(ch);
    }
}

// A decimal in libpq's text form ("-12.340"): its units at its scale. False
// for what is not plain digits (NaN, infinities) or does not fit.
bool parsePgDecimal(const char* p, int len, __int128& units, int& scale) {
    // "-12.340" gives units -12340 and scale 3: trailing zeros are kept here and evened out when
    // rankSource brings the column to one scale.
    int i = 0;
    const bool neg = len > 0 && p[0] == '-';
    if (neg) ++i;
    __int128 u = 0;
    int digits = 0, frac = -1;
    for (; i < len; ++i) {
        const char ch = p[i];
        if (ch == '.' && frac < 0) {
            frac = 0;
            continue;
        }
        // More than 36 digits are refused, leading zeros included, so u stays below 10^36. A
        // second point ends here as well, since it is not a digit.
        if (ch < '0' || ch > '9' || ++digits > 36) return false;
        u = u * 10 + (ch - '0');
        if (frac >= 0) ++frac;
    }
    if (digits == 0) return false;
    units = neg ? -u : u;
    scale = frac < 0 ? 0 : frac;
    return true;
}

bool parsePgInt(const char* p, int len, qint64& out) {
    int i = 0;
    const bool neg = len > 0 && p[0] == '-';
    if (neg) ++i;
    // A lone "-" or an empty text is refused too. A valid 19-digit bigint is also turned away,
    // which sends the whole column to the reading by values.
    if (i >= len || len - i > 18) return false; // 18 digits never overflow
    qint64 v = 0;
    for (; i < len; ++i) {
        if (p[i] < '0' || p[i] > '9') return false;
        v = v * 10 + (p[i] - '0');
    }
    out = neg ? -v : v;
    return true;
}

// rankColumn on libpq's bytes (ranksSourceBytes); rows that hold their own
// values are read as values. False when a cell is not one this reads (the
// caller then reads the column as values).
bool rankSource(const Dataset& ds, const std::vector<int>& rows, int field, RankedKey& k) {
    // Needs ranksSourceBytes to be true for this field, which makes sure that there is a source
    // result, and k.rank already filled with zeros, since null cells are skipped and keep theirs.
    const Result& res = *ds.sourceResult();
    const FieldType type = ds.fieldDef(field).type;
    const size_t m = rows.size();
    std::vector<int> src;
    const bool identity = ds.packedRows(src);
    std::vector<uint32_t> pos;
    pos.reserve(m);
    Value tmp;
    if (type == FieldType::Text) {
        std::u16string chars;
        std::vector<size_t> start;
        start.reserve(m + 1);
        for (size_t r = 0; r < m; ++r) {
            // The source row of this cell: the visible row itself under identity, else its entry
            // in src. A negative entry marks a row that holds its own values.
            const int s = identity ? rows[r] : src[size_t(rows[r])];
            if (s >= 0) {
                const int len = res.rawLength(s, field);
                // Null is asked about only for zero-length cells, as libpq gives a null no length.
                // An empty text that is not null goes on and gets a rank above the nulls.
                if (len == 0 && res.isNull(s, field)) continue;
                start.push_back(chars.size());
                appendFoldedPgText(res.rawText(s, field), len, chars);
            } else {
                const Value& v = ds.valueRefAt(rows[r], field, tmp);
                if (v.isNull()) continue;
                if (v.type() != FieldType::Text) return false;
                start.push_back(chars.size());
                appendCaseFolded(std::get<QString>(v.storage()), chars);
            }
            pos.push_back(uint32_t(r));
        }
        rankTexts(chars, start, pos, k);
        return true;
    }
    std::vector<std::pair<__int128, uint32_t>> v;
    v.reserve(m);
    if (type == FieldType::Decimal) {
        // every value brought to the largest scale, when that fits
        std::vector<uint8_t> scales;
        scales.reserve(m);
        int top = 0;
        for (size_t r = 0; r < m; ++r) {
            const int s = identity ? rows[r] : src[size_t(rows[r])];
            __int128 u = 0;
            int sc = 0;
            if (s >= 0) {
                const int len = res.rawLength(s, field);
                if (len == 0 && res.isNull(s, field)) continue;
                if (!parsePgDecimal(res.rawText(s, field), len, u, sc)) return false;
            } else {
                const Value& x = ds.valueRefAt(rows[r], field, tmp);
                if (x.isNull()) continue;
                if (x.type() != FieldType::Decimal) return false;
                u = std::get<Decimal>(x.storage()).units();
                sc = std::get<Decimal>(x.storage()).scale();
                if (sc < 0 || sc > 36) return false;
            }
            top = std::max(top, sc);
            scales.push_back(uint8_t(sc));
            v.emplace_back(u, uint32_t(r));
        }
        // 1.5 and 2.25 have the largest scale 2, so their units 15 and 225 become 150 and 225 and
        // compare as integers. The limit is divided by the factor before multiplying, so the test
        // itself cannot overflow.
        const __int128 limit = pow10(36);
        for (size_t i = 0; i < v.size(); ++i) {
            if (scales[i] == top) continue;
            const __int128 f = pow10(top - scales[i]);
            if (v[i].first > limit / f || v[i].first < -limit / f) return false;
            v[i].first *= f;
        }
    } else {
        for (size_t r = 0; r < m; ++r) {
            const int s = identity ? rows[r] : src[size_t(rows[r])];
            qint64 x = 0;
            if (s >= 0) {
                const int len = res.rawLength(s, field);
                if (len == 0 && res.isNull(s, field)) continue;
                if (!parsePgInt(res.rawText(s, field), len, x)) return false;
            } else {
                const Value& val = ds.valueRefAt(rows[r], field, tmp);
                if (val.isNull()) continue;
                if (val.type() == FieldType::Int)
                    x = std::get<int>(val.storage());
                else if (val.type() == FieldType::BigInt)
                    x = std::get<long long>(val.storage());
                else
                    return false;
            }
            v.emplace_back(x, uint32_t(r));
        }
    }
    // Cheapest method first: one pass for ordered values, slots for a small range, and a real sort
    // only when both decline.
    if (!rankSorted(v, k.rank, k.count) && !denseRanks(v, k.rank, k.count)) k.count = rankPairs(v, k.rank);
    return true;
}

} // namespace

// Packed columns are left out because rankColumn reads them in place. The source type must equal
// the field's type, or the bytes would be parsed as something they are not.
bool ranksSourceBytes(const Dataset& ds, int field) {
    const Result* res = ds.sourceResult();
    if (!res || field < 0 || field >= ds.fieldCount() || field >= res->columnCount() || ds.packedColumn(field))
        return false;
    const FieldType t = ds.fieldDef(field).type;
    return res->columnType(field) == t &&
           (t == FieldType::Text || t == FieldType::Decimal || t == FieldType::Int || t == FieldType::BigInt);
}

// Ranks are indexed by position in `rows`, not by dataset row: with rows {7, 3}, rank[0] belongs
// to row 7. The direction is only noted in the key.
RankedKey rankColumn(const Dataset& ds, const std::vector<int>& rows, int field, bool descending) {
    RankedKey k;
    k.desc = descending;
    const size_t m = rows.size();
    k.rank.assign(m, 0);
    if (ranksSourceBytes(ds, field)) {
        if (rankSource(ds, rows, field, k)) return k;
        // The bytes held a cell that could not be parsed, so the column starts again from all-null
        // ranks and is read as values.
        std::fill(k.rank.begin(), k.rank.end(), 0u);
        k.count = 1;
    }
    Kind kind = kindOf(ds.fieldDef(field).type);

    // read every cell once into a typed array (positions of non-null cells)
    std::vector<uint32_t> pos;
    pos.reserve(m);
    std::u16string chars;
    std::vector<size_t> start;
    if (kind == Kind::Text) start.reserve(m + 1);
    std::vector<Decimal> dec;
    std::vector<double> real;
    std::vector<qint64> ints;
    Value tmp;
    // a packed column (the rows given to loadRows, or converted) is read in
    // place, without a value per cell: src gives each visible row's packed row
    const PackedColumn* col = ds.packedColumn(field);
    std::vector<int> src;
    const bool identity = col && ds.packedRows(src);
    using Rep = PackedColumn::Rep;
    const Rep rep = col ? col->rep() : Rep::Other;
    // A packed column is read in place only if it has no odd values and its representation matches
    // the kind; otherwise each cell goes through valueRefAt below.
    const bool inPlace =
        col && !col->hasOdd() &&
        ((kind == Kind::Text && rep == Rep::Text) || (kind == Kind::Dec && rep == Rep::Dec) ||
         (kind == Kind::Real && rep == Rep::Real) ||
         (kind == Kind::Int && (rep == Rep::Int || rep == Rep::BigInt || rep == Rep::Bool || rep == Rep::Date)));
    // Cell i of the typed array belongs to position pos[i], so each non-null cell must add exactly
    // one entry to both. The loop ends as soon as the kind turns Generic.
    for (size_t r = 0; r < m && kind != Kind::Generic; ++r) {
        if (inPlace) {
            const int s = identity ? rows[r] : src[size_t(rows[r])];
            // A row without a packed row falls through to the reading by value and adds to the
            // same arrays, so both routes must deliver the same units.
            if (s >= 0) {
                if (col->isNull(size_t(s))) continue;
                switch (rep) {
                    case Rep::Text: {
                        const std::u16string_view t = col->text(size_t(s));
                        start.push_back(chars.size());
                        appendCaseFolded(QStringView(t.data(), qsizetype(t.size())), chars);
                        break;
                    }
                    case Rep::Dec:
                        dec.push_back(col->decAt(size_t(s)));
                        break;
                    case Rep::Real:
                        real.push_back(col->realAt(size_t(s)));
                        break;
                    case Rep::Int:
                        ints.push_back(col->int32At(size_t(s)));
                        break;
                    case Rep::BigInt:
                    case Rep::Date:
                        ints.push_back(col->int64At(size_t(s)));
                        break;
                    case Rep::Bool:
                        ints.push_back(col->flagAt(size_t(s)) ? 1 : 0);
                        break;
                    default:
                        break;
                }
                pos.push_back(uint32_t(r));
                continue;
            }
        }
        const Value& v = ds.valueRefAt(rows[r], field, tmp);
        if (v.isNull()) continue;
        const FieldType t = v.type();
        bool ok = true;
        switch (kind) {
            case Kind::Text:
                if ((ok = t == FieldType::Text)) {
                    start.push_back(chars.size());
                    appendCaseFolded(std::get<QString>(v.storage()), chars);
                }
                break;
            case Kind::Dec:
                if ((ok = t == FieldType::Decimal)) dec.push_back(std::get<Decimal>(v.storage()));
                break;
            case Kind::Real:
                if ((ok = t == FieldType::Double)) real.push_back(std::get<double>(v.storage()));
                break;
            case Kind::Int:
                switch (t) {
                    case FieldType::Int:
                        ints.push_back(std::get<int>(v.storage()));
                        break;
                    case FieldType::BigInt:
                        ints.push_back(std::get<long long>(v.storage()));
                        break;
                    case FieldType::Bool:
                        ints.push_back(std::get<bool>(v.storage()) ? 1 : 0);
                        break;
                    case FieldType::Date:
                        ints.push_back(std::get<QDate>(v.storage()).toJulianDay());
                        break;
                    case FieldType::Timestamp:
                        ints.push_back(std::get<QDateTime>(v.storage()).toMSecsSinceEpoch());
                        break;
                    default:
                        ok = false;
                        break;
                }
                break;
            case Kind::Generic:
                break;
        }
        if (!ok)
            kind = Kind::Generic; // a value of another kind: compare every value generically
        else
            pos.push_back(uint32_t(r));
    }

    const size_t nn = pos.size();
    switch (kind) {
        case Kind::Text:
            rankTexts(chars, start, pos, k);
            break;
        case Kind::Dec: {
            // exact: every value brought to the largest scale, when that fits
            int scale = 0;
            for (const Decimal& d : dec) scale = std::max(scale, d.scale());
            std::vector<std::pair<__int128, uint32_t>> v(nn);
            // Scaling is exact only while the units stay within 10^36; otherwise the decimals are
            // sorted with compare, which is slower but needs no common scale.
            bool fits = scale <= 36;
            const __int128 limit = pow10(36);
            for (size_t i = 0; i < nn && fits; ++i) {
                const int up = scale - dec[i].scale();
                const __int128 u = dec[i].units();
                const __int128 f = pow10(up);
                if (u > limit / f || u < -limit / f)
                    fits = false;
                else
                    v[i] = {u * f, pos[i]};
            }
            if (fits) {
                if (!rankSorted(v, k.rank, k.count) && !denseRanks(v, k.rank, k.count)) k.count = rankPairs(v, k.rank);
            } else {
                // These indexes point into dec, so the ranks are first built per index and then
                // carried to row positions through pos.
                std::vector<uint32_t> idx(nn);
                std::iota(idx.begin(), idx.end(), 0u);
                std::sort(idx.begin(), idx.end(), [&](uint32_t a, uint32_t b) { return compare(dec[a], dec[b]) < 0; });
                std::vector<uint32_t> rankByIdx(nn);
                k.count =
                    assignRanks(idx, rankByIdx, [&](uint32_t a, uint32_t b) { return compare(dec[a], dec[b]) == 0; });
                for (size_t i = 0; i < nn; ++i) k.rank[pos[i]] = rankByIdx[i];
            }
            break;
        }
        case Kind::Real: {
            // NaN (never equal to anything) after every number
            std::vector<std::pair<double, uint32_t>> v;
            v.reserve(nn);
            std::vector<uint32_t> nans;
            // NaN is taken out because it would break the order that the sort relies on. With 1.0,
            // 2.0 and NaN, rankPairs returns 3, the NaN takes rank 3 and the count becomes 4;
            // several NaNs share that rank.
            for (size_t i = 0; i < nn; ++i)
                if (std::isnan(real[i]))
                    nans.push_back(pos[i]);
                else
                    v.emplace_back(real[i], pos[i]);
            k.count = rankPairs(v, k.rank);
            for (uint32_t p : nans) k.rank[p] = k.count;
            if (!nans.empty()) ++k.count;
            break;
        }
        case Kind::Int: {
            std::vector<std::pair<__int128, uint32_t>> v(nn);
            for (size_t i = 0; i < nn; ++i) v[i] = {ints[i], pos[i]};
            if (!rankSorted(v, k.rank, k.count) && !denseRanks(v, k.rank, k.count)) k.count = rankPairs(v, k.rank);
            break;
        }
        case Kind::Generic: {
            // Starts afresh from all rows, since the typed arrays stopped at the first value of
            // another type. The values are copied once so that the sort does not fetch them at
            // each comparison.
            std::vector<Value> g(m);
            std::vector<uint32_t> idx;
            idx.reserve(m);
            for (size_t r = 0; r < m; ++r) {
                g[r] = ds.valueAt(rows[r], field);
                if (!g[r].isNull()) idx.push_back(uint32_t(r));
            }
            std::stable_sort(idx.begin(), idx.end(),
                             [&](uint32_t a, uint32_t b) { return compareValues(g[a], g[b], true) < 0; });
            std::fill(k.rank.begin(), k.rank.end(), 0u);
            k.count =
                assignRanks(idx, k.rank, [&](uint32_t a, uint32_t b) { return compareValues(g[a], g[b], true) == 0; });
            break;
        }
    }
    return k;
}

namespace {
// Stable LSD radix sort of (key << 32 | position) by the key's bytes; the
// input is in position order, so equal keys keep it.
void radixSortHigh(std::vector<uint64_t>& a) {
    std::vector<uint64_t> b(a.size());
    // Only the upper four bytes are sorted on; the position in the lower half just travels along.
    for (int shift = 32; shift < 64; shift += 8) {
        // Counts are stored one place up, so after the running sum count[b] is where the first
        // item with byte b goes.
        size_t count[257] = {};
        for (uint64_t x : a) ++count[((x >> shift) & 0xff) + 1];
        // All items share this byte, so the pass would change nothing and is skipped.
        if (std::any_of(count + 1, count + 257, [&](size_t c) { return c == a.size(); })) continue;
        for (int i = 0; i < 256; ++i) count[i + 1] += count[i];
        for (uint64_t x : a) b[count[(x >> shift) & 0xff]++] = x;
        a.swap(b);
    }
}
} // namespace

// Returns positions, not dataset rows: out[0] is the position that comes first. Earlier keys weigh
// more, and full ties keep their position order. Each key needs a rank for all n positions.
std::vector<int> orderByKeys(const std::vector<RankedKey>& keys, size_t n) {
    std::vector<int> out(n);
    std::iota(out.begin(), out.end(), 0);
    if (keys.empty() || n < 2) return out;
    // the ranks of all keys combined into one number, when it fits
    unsigned __int128 span = 1;
    // The number of possible rank combinations. Stopping once it passes 64 bits also keeps the
    // 128-bit product from overflowing, as a count has at most 32 bits.
    for (const RankedKey& k : keys) {
        span *= k.count;
        if (span > (unsigned __int128)UINT64_MAX) break;
    }
    auto composite = [&](size_t p) {
        uint64_t c = 0;
        // Mixed-radix number with the first key as the highest digit. Ranks 2 and 1 with counts 3
        // and 4 give 2 * 4 + 1 = 9; with the second key descending, its digit is 4 - 1 - 1 = 2 and
        // the result 10. Nulls therefore come first ascending and last descending.
        for (const RankedKey& k : keys) c = c * k.count + (k.desc ? k.count - 1 - k.rank[p] : k.rank[p]);
        return c;
    };
    // The combined number is below span, so here it fits in the upper 32 bits with the position
    // beneath it.
    if (span <= (uint64_t(1) << 32)) {
        std::vector<uint64_t> a(n);
        for (size_t p = 0; p < n; ++p) a[p] = (composite(p) << 32) | uint64_t(p);
        radixSortHigh(a);
        for (size_t i = 0; i < n; ++i) out[i] = int(uint32_t(a[i]));
    } else if (span <= (unsigned __int128)UINT64_MAX) {
        std::vector<std::pair<uint64_t, uint32_t>> a(n);
        for (size_t p = 0; p < n; ++p) a[p] = {composite(p), uint32_t(p)};
        std::sort(a.begin(), a.end()); // position breaks ties: stable
        for (size_t i = 0; i < n; ++i) out[i] = int(a[i].second);
    } else {
        // Too many combinations for one number: the keys are compared one by one, in the same
        // order and with nulls placed as above.
        std::stable_sort(out.begin(), out.end(), [&](int a, int b) {
            for (const RankedKey& k : keys)
                if (k.rank[a] != k.rank[b]) return k.desc ? k.rank[a] > k.rank[b] : k.rank[a] < k.rank[b];
            return false;
        });
    }
    return out;
}

} // namespace qir::grid
