#include "core/grid/SortKeys.h"
#include "core/Dataset.h"
#include "core/PackedRows.h"
#include "core/grid/GridFilter.h"
#include <QHash>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string_view>

namespace qir::grid {

namespace {

enum class Kind { Text, Dec, Real, Int, Generic };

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
    uint32_t r = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i == 0 || !same(sorted[i - 1], sorted[i])) ++r;
        rank[sorted[i]] = r;
    }
    return r + 1;
}

template <class T>
uint32_t rankPairs(std::vector<std::pair<T, uint32_t>>& v, std::vector<uint32_t>& rank) {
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
    uint64_t hi, lo; // eight code units from `depth`, zero-padded
    uint32_t rest; // code units left from `depth`, at most kUnitsPerPass + 1
    uint32_t id;
};

void sortTexts(TextItem* b, TextItem* e, const std::vector<std::u16string_view>& v, size_t depth) {
    constexpr ptrdiff_t ahead = 8; // texts asked for before they are read
    while (e - b > 1) {
        for (TextItem* it = b; it != e; ++it) {
            if (e - it > 2 * ahead) {
                __builtin_prefetch(&v[it[2 * ahead].id]);
                const std::u16string_view& next = v[it[ahead].id];
                if (next.size() > depth) __builtin_prefetch(next.data() + depth);
            }
            const std::u16string_view s = v[it->id];
            const size_t left = s.size() - std::min(depth, s.size());
            uint64_t k[2] = {0, 0};
            for (size_t i = 0; i < kUnitsPerPass; ++i) k[i / 4] = (k[i / 4] << 16) | (i < left ? s[depth + i] : 0);
            it->hi = k[0];
            it->lo = k[1];
            it->rest = uint32_t(std::min(left, kUnitsPerPass + 1));
        }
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
            if (i->rest == kUnitsPerPass + 1 && j - i > 1) {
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
    if (v.empty()) {
        count = 1;
        return true;
    }
    __int128 lo = v[0].first, hi = v[0].first;
    for (const auto& x : v) {
        lo = std::min(lo, x.first);
        hi = std::max(hi, x.first);
    }
    if (hi - lo > __int128(4) * __int128(v.size()) + 4096) return false;
    std::vector<uint32_t> slot(size_t(hi - lo) + 1, 0);
    for (const auto& x : v) slot[size_t(x.first - lo)] = 1;
    uint32_t r = 0;
    for (uint32_t& s : slot) s = s ? ++r : 0;
    for (const auto& x : v) rank[x.second] = slot[size_t(x.first - lo)];
    count = r + 1;
    return true;
}

__int128 pow10(int n) {
    __int128 p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

} // namespace

RankedKey rankColumn(const Dataset& ds, const std::vector<int>& rows, int field, bool descending) {
    RankedKey k;
    k.desc = descending;
    const size_t m = rows.size();
    k.rank.assign(m, 0);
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
    const bool inPlace =
        col && !col->hasOdd() &&
        ((kind == Kind::Text && rep == Rep::Text) || (kind == Kind::Dec && rep == Rep::Dec) ||
         (kind == Kind::Real && rep == Rep::Real) ||
         (kind == Kind::Int && (rep == Rep::Int || rep == Rep::BigInt || rep == Rep::Bool || rep == Rep::Date)));
    for (size_t r = 0; r < m && kind != Kind::Generic; ++r) {
        if (inPlace) {
            const int s = identity ? rows[r] : src[size_t(rows[r])];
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
        case Kind::Text: {
            start.push_back(chars.size());
            std::vector<std::u16string_view> text(nn);
            for (size_t i = 0; i < nn; ++i)
                text[i] = std::u16string_view(chars.data() + start[i], start[i + 1] - start[i]);
            // few distinct texts (a look at the first ones tells): equal texts
            // share an id and only the distinct ones are sorted
            size_t seen = 0;
            {
                QHash<QStringView, char> probe;
                const size_t look = std::min<size_t>(nn, 2048);
                for (size_t i = 0; i < look; ++i) probe[QStringView(text[i].data(), qsizetype(text[i].size()))] = 1;
                seen = size_t(probe.size());
                if (look > 0 && seen * 4 > look) seen = 0; // mostly distinct: sort them all
            }
            std::vector<uint32_t> idOf(nn);
            std::vector<std::u16string_view> distinct;
            if (seen > 0) {
                QHash<QStringView, uint32_t> ids;
                ids.reserve(qsizetype(seen * 2));
                for (size_t i = 0; i < nn; ++i) {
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
            sortTexts(items.data(), items.data() + items.size(), distinct, 0);
            std::vector<uint32_t> rankOfId(distinct.size());
            uint32_t r = 0;
            for (size_t i = 0; i < items.size(); ++i) {
                if (i == 0 || distinct[items[i].id] != distinct[items[i - 1].id]) ++r;
                rankOfId[items[i].id] = r;
            }
            for (size_t i = 0; i < nn; ++i) k.rank[pos[i]] = rankOfId[idOf[i]];
            k.count = r + 1;
            break;
        }
        case Kind::Dec: {
            // exact: every value brought to the largest scale, when that fits
            int scale = 0;
            for (const Decimal& d : dec) scale = std::max(scale, d.scale());
            std::vector<std::pair<__int128, uint32_t>> v(nn);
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
                if (!denseRanks(v, k.rank, k.count)) k.count = rankPairs(v, k.rank);
            } else {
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
            if (!denseRanks(v, k.rank, k.count)) k.count = rankPairs(v, k.rank);
            break;
        }
        case Kind::Generic: {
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
    for (int shift = 32; shift < 64; shift += 8) {
        size_t count[257] = {};
        for (uint64_t x : a) ++count[((x >> shift) & 0xff) + 1];
        if (std::any_of(count + 1, count + 257, [&](size_t c) { return c == a.size(); })) continue;
        for (int i = 0; i < 256; ++i) count[i + 1] += count[i];
        for (uint64_t x : a) b[count[(x >> shift) & 0xff]++] = x;
        a.swap(b);
    }
}
} // namespace

std::vector<int> orderByKeys(const std::vector<RankedKey>& keys, size_t n) {
    std::vector<int> out(n);
    std::iota(out.begin(), out.end(), 0);
    if (keys.empty() || n < 2) return out;
    // the ranks of all keys combined into one number, when it fits
    unsigned __int128 span = 1;
    for (const RankedKey& k : keys) {
        span *= k.count;
        if (span > (unsigned __int128)UINT64_MAX) break;
    }
    auto composite = [&](size_t p) {
        uint64_t c = 0;
        for (const RankedKey& k : keys) c = c * k.count + (k.desc ? k.count - 1 - k.rank[p] : k.rank[p]);
        return c;
    };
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
        std::stable_sort(out.begin(), out.end(), [&](int a, int b) {
            for (const RankedKey& k : keys)
                if (k.rank[a] != k.rank[b]) return k.desc ? k.rank[a] > k.rank[b] : k.rank[a] < k.rank[b];
            return false;
        });
    }
    return out;
}

} // namespace qir::grid
