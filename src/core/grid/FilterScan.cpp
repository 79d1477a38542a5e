// filterRows: a compiled grid filter run over a dataset's packed columns.
#include "core/grid/FilterScan.h"
#include "core/Dataset.h"
#include <algorithm>
#include <numeric>
#include <string>
#include <string_view>
#include <type_traits>

namespace qir::grid {

namespace {

using Cond = GridFilter::Compiled::Cond;
using Rep = PackedColumn::Rep;
using Shape = Cond::Shape;

// The unit at `i` of a text case-folded as QString's case-insensitive
// comparison folds it: a low surrogate after a high one (within the text)
// as the whole code point, keeping the low half of the folded one.
inline char16_t foldAt(const char16_t* p, size_t i) {
    const char16_t ch = p[i];
    if (ch < 0x80) return ch >= u'A' && ch <= u'Z' ? char16_t(ch + 32) : ch;
    char32_t u = ch;
    if (i > 0 && QChar::isLowSurrogate(u) && QChar::isHighSurrogate(p[i - 1])) u = QChar::surrogateToUcs4(p[i - 1], ch);
    const char32_t f = QChar::toCaseFolded(u);
    return QChar::requiresSurrogates(f) ? QChar::lowSurrogate(f) : char16_t(f);
}

// QString::compare(t, folded-text-of-k, Qt::CaseInsensitive) for a
// pre-folded `k`: folded units first, then the lengths.
inline int compareFolded(std::u16string_view t, std::u16string_view k) {
    const size_t m = std::min(t.size(), k.size());
    for (size_t i = 0; i < m; ++i) {
        const char16_t a = foldAt(t.data(), i);
        if (a != k[i]) return a < k[i] ? -1 : 1;
    }
    return t.size() < k.size() ? -1 : (t.size() > k.size() ? 1 : 0);
}
inline bool startsFolded(std::u16string_view t, std::u16string_view k) {
    if (t.size() < k.size()) return false;
    for (size_t i = 0; i < k.size(); ++i)
        if (foldAt(t.data(), i) != k[i]) return false;
    return true;
}

// What a comparison's sign (-1, 0, 1) gives, looked up as ok[sign + 1].
struct Outcome {
    bool ok[3];
    explicit Outcome(FilterOp op) : ok{comparisonHolds(op, -1), comparisonHolds(op, 0), comparisonHolds(op, 1)} {}
    bool operator()(int sign) const { return ok[sign + 1]; }
};

std::u16string folded(const QString& s) {
    std::u16string out;
    appendCaseFolded(s, out);
    return out;
}
std::u16string_view units(const QString& s) { return {reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())}; }

// (a zero unit would stand for the end of libpq's text)
bool asciiOnly(const QString& s) {
    for (const QChar ch : s)
        if (ch.unicode() >= 0x80 || ch.unicode() == 0) return false;
    return true;
}

// The kinds of condition read on libpq's bytes (see readsSourceBytes).
enum class Raw { None, Bool, Prefix, Exact };

Raw rawKind(const Cond& c, const Dataset& ds) {
    const Result* res = ds.sourceResult();
    if (!res || c.col < 0 || c.col >= res->columnCount() || ds.packedColumn(c.col)) return Raw::None;
    const FieldType t = res->columnType(c.col);
    switch (c.op) {
        case FilterOp::Equal:
        case FilterOp::NotEqual:
        case FilterOp::Less:
        case FilterOp::LessEqual:
        case FilterOp::Greater:
        case FilterOp::GreaterEqual:
            return t == FieldType::Bool && !c.null && c.value.type() == FieldType::Bool ? Raw::Bool : Raw::None;
        case FilterOp::Like:
        case FilterOp::NotLike:
            if (t != FieldType::Text || !asciiOnly(c.literal)) return Raw::None;
            return c.shape == Shape::Prefix ? Raw::Prefix : c.shape == Shape::Exact ? Raw::Exact : Raw::None;
        default:
            return Raw::None;
    }
}

// A condition read on libpq's bytes (see readsSourceBytes): test(bytes)
// (libpq's text, ended by a zero byte; a text holds none) gives 1 (kept),
// 0 (dropped) or -1 (read as a value).
struct RawTest {
    const Cond* c = nullptr;
    int col = -1;
    Raw kind = Raw::None;
    bool onNull = false; // what a null cell gives
    bool ok[3] = {}; // a boolean: what the comparison's sign gives
    int flag = 0; // a boolean: the value compared with
    int want = 1; // a text: 1 for LIKE, 0 for NOT LIKE
    // a text: the literal's bytes (ASCII) as they may stand in the cell,
    // lower and upper case when the case is ignored (an ASCII byte is its
    // own code unit, folded as QString folds it), the same byte otherwise
    std::string lower, upper;

    RawTest(const Cond& cond, Raw k, bool caseInsensitive, bool nullGives)
        : c(&cond), col(cond.col), kind(k), onNull(nullGives) {
        if (kind == Raw::Bool) {
            const Outcome holds(cond.op);
            for (int i = 0; i < 3; ++i) ok[i] = holds(i - 1);
            flag = int(cond.value.asBool());
            return;
        }
        lower = upper = cond.literal.toStdString();
        if (caseInsensitive)
            for (size_t i = 0; i < lower.size(); ++i) {
                const char ch = lower[i];
                if (ch >= 'A' && ch <= 'Z') lower[i] = char(ch + 32);
                if (ch >= 'a' && ch <= 'z') upper[i] = char(ch - 32);
            }
        want = cond.op == FilterOp::Like ? 1 : 0;
    }

    int test(const char* b) const {
        switch (kind) {
            case Raw::Bool:
                return ok[int(b[0] == 't') - flag + 1] ? 1 : 0;
            case Raw::Prefix: {
                // a text that ends first (its zero byte matches no letter of the
                // literal; all ASCII up to there) is shorter in code units too
                const char* lo = lower.data();
                const char* up = upper.data();
                const size_t m = lower.size();
                for (size_t i = 0; i < m; ++i)
                    if (b[i] != lo[i] && b[i] != up[i]) return static_cast<unsigned char>(b[i]) >= 0x80 ? -1 : 1 - want;
                return want;
            }
            case Raw::Exact: {
                // the whole text: any byte past ASCII may fold to the literal's
                const size_t m = lower.size();
                bool same = true;
                size_t i = 0;
                for (; b[i]; ++i) {
                    if (static_cast<unsigned char>(b[i]) >= 0x80) return -1;
                    same = same && i < m && (b[i] == lower[i] || b[i] == upper[i]);
                }
                return same && i == m ? want : 1 - want;
            }
            case Raw::None:
                break;
        }
        return -1;
    }
};

// What a condition costs per row, in ranks: a missing column (no row
// passes), then a test of a number, flag or date (packed, or a boolean on
// libpq's bytes), a decimal, a text compared on its first units or whole,
// a text searched, and last a general LIKE or the per-cell match.
int costOf(const Cond& c, const Dataset& ds) {
    if (c.col < 0) return 0;
    if (c.op == FilterOp::IsNull || c.op == FilterOp::NotNull) return 1;
    const PackedColumn* col = ds.packedColumn(c.col);
    if (!col) {
        switch (rawKind(c, ds)) {
            case Raw::Bool:
                return 1;
            case Raw::Prefix:
            case Raw::Exact:
                return 3;
            case Raw::None:
                return 5;
        }
        return 5;
    }
    const bool like = c.op == FilterOp::Like || c.op == FilterOp::NotLike;
    switch (col->rep()) {
        case Rep::Int:
        case Rep::BigInt:
        case Rep::Real:
        case Rep::Bool:
        case Rep::Date:
            return like ? 5 : 1;
        case Rep::Dec:
            return like ? 5 : 2;
        case Rep::Text:
            if (!like) return 3;
            switch (c.shape) {
                case Shape::Exact:
                case Shape::Prefix:
                case Shape::Suffix:
                    return 3;
                case Shape::Contains:
                    return 4;
                case Shape::General:
                    return 5;
            }
            return 5;
        default:
            return 5;
    }
}

class Scan {
public:
    // `rows` receives the kept rows (the caller's buffer, reused between
    // passes); `src` holds the rows' places in the packed data
    Scan(const GridFilter::Compiled& f, const Dataset& ds, std::vector<int>& rows, std::vector<int>& src)
        : m_f(f), m_ds(ds), m_src(src), m_rows(rows) {
        m_identity = ds.packedRows(m_src);
        m_n = m_identity ? ds.recordCount() : int(m_src.size());
    }

    // Keeps the candidate rows for which keep(visibleRow, packedRow) holds.
    // (one loop per case, so that the loop itself holds no test of the case)
    template <class Keep>
    [[gnu::flatten]] void narrow(Keep&& keep) {
        if (!m_started) {
            m_rows.resize(size_t(m_n));
            int* o = m_rows.data();
            const int n = m_n;
            if (m_identity)
                for (int r = 0; r < n; ++r) {
                    *o = r;
                    o += keep(r, r) ? 1 : 0;
                }
            else
                for (int r = 0; r < n; ++r) {
                    *o = r;
                    o += keep(r, m_src[size_t(r)]) ? 1 : 0;
                }
            m_rows.resize(size_t(o - m_rows.data()));
            m_started = true;
            return;
        }
        int* const first = m_rows.data();
        int* o = first;
        const int* const end = first + m_rows.size();
        if (m_identity)
            for (const int* i = first; i != end; ++i) {
                const int r = *i;
                *o = r;
                o += keep(r, r) ? 1 : 0;
            }
        else
            for (const int* i = first; i != end; ++i) {
                const int r = *i;
                *o = r;
                o += keep(r, m_src[size_t(r)]) ? 1 : 0;
            }
        m_rows.resize(size_t(o - first));
    }

    // The per-cell match of a row that holds its own values, or of a cell
    // of another kind than its column's.
    [[gnu::noinline]] bool generic(const Cond& c, int r) const {
        Value tmp;
        return m_f.matchOne(c, m_ds.valueRefAt(r, c.col, tmp));
    }

    void condition(const Cond& c) {
        const Value none;
        const bool onNull = m_f.matchOne(c, none); // a null cell (and a missing column) gives the same
        if (c.col < 0) {
            if (!onNull) narrow([](int, int) { return false; });
            return;
        }
        const PackedColumn* col = m_ds.packedColumn(c.col);
        if (!col) {
            return narrow([&](int r, int) { return generic(c, r); });
        }
        const bool odd = col->hasOdd();
        // `test(packedRow)` for the column's own non-null cells; a column
        // without nulls or odd cells is read without looking for them
        auto typed = [&](auto&& test) {
            if (odd || col->hasNull())
                return narrow([this, &c, &test, col, odd, onNull](int r, int s) {
                    if (s < 0 || (odd && col->isOdd(size_t(s)))) [[unlikely]]
                        return generic(c, r);
                    if (col->isNull(size_t(s))) return onNull;
                    return bool(test(size_t(s)));
                });
            narrow([this, &c, &test](int r, int s) {
                if (s < 0) [[unlikely]]
                    return generic(c, r);
                return bool(test(size_t(s)));
            });
        };
        const FilterOp op = c.op;
        const Outcome holds(op);
        if (op == FilterOp::IsNull || op == FilterOp::NotNull)
            return typed([&](size_t) { return op == FilterOp::NotNull; });
        if (op == FilterOp::Like || op == FilterOp::NotLike) {
            if (col->rep() != Rep::Text) return narrow([&](int r, int) { return generic(c, r); });
            return like(c, *col, typed);
        }
        // comparisons
        if (c.null) return typed([&](size_t) { return op == FilterOp::NotEqual; });
        const Value& v = c.value;
        const FieldType vt = v.type();
        switch (col->rep()) {
            case Rep::Text: {
                // other kinds of value compare by their text
                const QString k = vt == FieldType::Text ? std::get<QString>(v.storage()) : v.asString();
                const PackedColumn::Texts tx = col->texts();
                if (!m_f.ci) {
                    const std::u16string_view ku = units(k);
                    return typed([tx, ku, holds](size_t s) { return holds(sign(tx.at(s).compare(ku))); });
                }
                const std::u16string kfs = folded(k);
                const std::u16string_view kf(kfs);
                if (op == FilterOp::Equal || op == FilterOp::NotEqual) {
                    const bool eq = op == FilterOp::Equal;
                    return typed([tx, kf, eq](size_t s) {
                        const std::u16string_view t = tx.at(s);
                        return (t.size() == kf.size() && startsFolded(t, kf)) == eq;
                    });
                }
                return typed([tx, kf, holds](size_t s) { return holds(compareFolded(tx.at(s), kf)); });
            }
            case Rep::Int:
                if (vt != FieldType::Int) break;
                return typed([&, k = v.asInt()](size_t s) { return holds(cmp3(col->int32At(s), int32_t(k))); });
            case Rep::BigInt:
                if (vt != FieldType::BigInt) break;
                return typed([&, k = int64_t(v.asInt64())](size_t s) { return holds(cmp3(col->int64At(s), k)); });
            case Rep::Real:
                if (vt != FieldType::Double) break;
                return typed([&, k = v.asDouble()](size_t s) { return holds(cmp3(col->realAt(s), k)); });
            case Rep::Bool:
                if (vt != FieldType::Bool) break;
                return typed([&, k = int(v.asBool())](size_t s) { return holds(int(col->flagAt(s)) - k); });
            case Rep::Date:
                if (vt != FieldType::Date) break;
                return typed(
                    [&, k = int64_t(v.asDate().toJulianDay())](size_t s) { return holds(cmp3(col->int64At(s), k)); });
            case Rep::Dec:
                if (vt != FieldType::Decimal) break;
                return typed([&, &k = std::get<Decimal>(v.storage())](size_t s) {
                    return holds(sign(compare(col->decAt(s), k)));
                });
            default:
                break;
        }
        narrow([&](int r, int) { return generic(c, r); });
    }

    // The conditions read on libpq's bytes of columns not converted, in one
    // pass: libpq keeps a row's cells together, so each row is brought into
    // the cache once for all of them (a pass per condition would walk the
    // whole result again). They are tested in the order given, a row dropped
    // at the first that fails.
    void raw(const std::vector<RawTest>& tests) {
        const Result& res = *m_ds.sourceResult();
        const RawTest* const first = tests.data();
        const RawTest* const last = first + tests.size();
        narrow([&](int r, int s) {
            for (const RawTest* t = first; t != last; ++t) {
                if (s < 0) [[unlikely]] {
                    if (!generic(*t->c, r)) return false;
                    continue;
                }
                const char* b = res.rawText(s, t->col);
                int k;
                if (!*b && res.isNull(s, t->col)) [[unlikely]]
                    k = t->onNull;
                else
                    k = t->test(b);
                if (k < 0) [[unlikely]]
                    k = generic(*t->c, r);
                if (!k) return false;
            }
            return true;
        });
    }

    template <class Typed>
    void like(const Cond& c, const PackedColumn& col, Typed&& typed) {
        const bool want = c.op == FilterOp::Like;
        const bool ci = m_f.ci;
        switch (c.shape) {
            case Shape::Exact:
            case Shape::Prefix:
            case Shape::Suffix: {
                const std::u16string k = ci ? folded(c.literal) : std::u16string(units(c.literal));
                const std::u16string_view kv(k);
                const PackedColumn::Texts tx = col.texts();
                const Shape shape = c.shape;
                // the cell's first (last) units as a text of their own, as
                // QString::startsWith (endsWith) compares them
                auto run = [&](auto ciTag) {
                    auto same = [kv](std::u16string_view t) {
                        if constexpr (decltype(ciTag)::value)
                            return startsFolded(t, kv);
                        else
                            return t == kv;
                    };
                    if (shape == Shape::Prefix)
                        return typed([tx, kv, same, want](size_t s) {
                            const std::u16string_view t = tx.at(s);
                            return (t.size() >= kv.size() && same(std::u16string_view(t.data(), kv.size()))) == want;
                        });
                    if (shape == Shape::Suffix)
                        return typed([tx, kv, same, want](size_t s) {
                            const std::u16string_view t = tx.at(s);
                            return (t.size() >= kv.size() &&
                                    same(std::u16string_view(t.data() + (t.size() - kv.size()), kv.size()))) == want;
                        });
                    return typed([tx, kv, same, want](size_t s) {
                        const std::u16string_view t = tx.at(s);
                        return (t.size() == kv.size() && same(t)) == want;
                    });
                };
                return ci ? run(std::true_type()) : run(std::false_type());
            }
            case Shape::Contains: {
                const std::u16string_view lit = units(c.literal);
                if (!ci) {
                    const PackedColumn::Texts tx = col.texts();
                    return typed([tx, lit, want](size_t s) {
                        return (tx.at(s).find(lit) != std::u16string_view::npos) == want;
                    });
                }
                // a literal starting with a low surrogate would be folded without
                // the high one before it in QString's search: left to matchOne
                if (!lit.empty() && QChar::isLowSurrogate(lit[0])) break;
                const std::u16string k = folded(c.literal);
                return typed([&](size_t s) { return (col.folded(s).find(k) != std::u16string_view::npos) == want; });
            }
            case Shape::General: {
                const QString& p = c.text;
                return typed([&](size_t s) {
                    const std::u16string_view t = col.text(s);
                    return likeMatch(QStringView(t.data(), qsizetype(t.size())), p, ci) == want;
                });
            }
        }
        narrow([&](int r, int) {
            Value tmp;
            return m_f.matchOne(c, m_ds.valueRefAt(r, c.col, tmp));
        });
    }

    void finish(int editing) {
        if (!m_started) {
            m_rows.resize(size_t(m_n));
            std::iota(m_rows.begin(), m_rows.end(), 0);
        }
        if (editing >= 0 && editing < m_n) {
            auto it = std::lower_bound(m_rows.begin(), m_rows.end(), editing);
            if (it == m_rows.end() || *it != editing) m_rows.insert(it, editing);
        }
    }

private:
    const GridFilter::Compiled& m_f;
    const Dataset& m_ds;
    std::vector<int>& m_src;
    std::vector<int>& m_rows;
    int m_n = 0;
    bool m_identity = false; // visible row r is packed row r, for every row
    bool m_started = false;
};

} // namespace

bool readsSourceBytes(const GridFilter::Compiled::Cond& c, const Dataset& ds) { return rawKind(c, ds) != Raw::None; }

void filterRows(const GridFilter::Compiled& f, const Dataset& ds, int editing, std::vector<int>& rows) {
    std::vector<int> src; // stays empty (no allocation) while every row is packed and visible in order
    Scan scan(f, ds, rows, src);
    // the conditions are combined with AND, so their order changes no row:
    // those read on libpq's bytes first, in one pass, then the others each
    // in a pass of its own; the cheapest first within each, so that the
    // dearer ones read only the rows left
    std::vector<std::pair<int, const Cond*>> order;
    order.reserve(f.conds.size());
    for (const Cond& c : f.conds) order.emplace_back(costOf(c, ds), &c);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<RawTest> raw;
    const Value none;
    for (const auto& [cost, c] : order)
        if (const Raw kind = rawKind(*c, ds); kind != Raw::None) raw.emplace_back(*c, kind, f.ci, f.matchOne(*c, none));
    if (!raw.empty()) scan.raw(raw);
    for (const auto& [cost, c] : order)
        if (raw.empty() || rawKind(*c, ds) == Raw::None) scan.condition(*c);
    scan.finish(editing);
}

std::vector<int> filterRows(const GridFilter::Compiled& f, const Dataset& ds, int editing) {
    std::vector<int> rows;
    filterRows(f, ds, editing, rows);
    return rows;
}

} // namespace qir::grid
