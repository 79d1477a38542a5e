/*
 * Holds the conditions a user sets on grid columns and decides which cell values satisfy them.
 * GridFilter keeps the conditions as they were given. compile() turns them into a snapshot with
 * column numbers, converted values and a ready shape for simple LIKE patterns, and matchOne()
 * judges one cell against one of its conditions through likeMatch() or compareValues(). The
 * snapshot does not follow later edits, so a change of conditions, case setting or columns needs a
 * new compile().
 */
#include "core/grid/GridFilter.h"
#include "core/grid/FilterScan.h"
#include <stdexcept>

namespace qir::grid {

QString filterOpName(FilterOp op) {
    switch (op) {
        case FilterOp::Equal:
            return QStringLiteral("=");
        case FilterOp::NotEqual:
            return QStringLiteral("<>");
        case FilterOp::Less:
            return QStringLiteral("<");
        case FilterOp::LessEqual:
            return QStringLiteral("<=");
        case FilterOp::Greater:
            return QStringLiteral(">");
        case FilterOp::GreaterEqual:
            return QStringLiteral(">=");
        case FilterOp::Like:
            return QStringLiteral("LIKE");
        case FilterOp::NotLike:
            return QStringLiteral("NOT LIKE");
        case FilterOp::IsNull:
            return QStringLiteral("IS NULL");
        case FilterOp::NotNull:
            return QStringLiteral("IS NOT NULL");
    }
    return {};
}

// Searches by the text filterOpName() gives, so each spelling lives in one place. Case and outer
// spaces are ignored (" like " is Like), and `op` keeps its old value when nothing fits.
bool filterOpFromName(const QString& name, FilterOp& op) {
    // A new operator must be listed here too, or its name can be written but not read back.
    static const FilterOp all[] = {FilterOp::Equal,   FilterOp::NotEqual,     FilterOp::Less, FilterOp::LessEqual,
                                   FilterOp::Greater, FilterOp::GreaterEqual, FilterOp::Like, FilterOp::NotLike,
                                   FilterOp::IsNull,  FilterOp::NotNull};
    for (FilterOp o : all)
        if (filterOpName(o).compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
            op = o;
            return true;
        }
    return false;
}

namespace {
inline bool charEq(QChar a, QChar b, bool ci) {
    if (a == b) return true;
    return ci && a.toCaseFolded() == b.toCaseFolded();
}
} // namespace

bool likeMatch(QStringView s, QStringView p, bool ci) {
    // Iterative matcher with back-tracking to the last '%'.
    qsizetype si = 0, pi = 0, starP = -1, starS = 0;
    while (si < s.size()) {
        // The wildcard is tested before the literal comparison; otherwise a '%' in the text would
        // use up the pattern's '%' as an ordinary character.
        if (pi < p.size() && p[pi] == u'%') {
            starP = pi++;
            starS = si;
        } else if (pi < p.size() && (p[pi] == u'_' || charEq(p[pi], s[si], ci))) {
            ++pi;
            ++si;
        } else if (starP >= 0) {
            // Lets the last '%' take one more character and tries again behind it. For "abcbd"
            // against "a%bd", the 'd' fails at 'c', so the '%' grows from nothing to "b", then to
            // "bc", and "bd" fits.
            pi = starP + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == u'%') ++pi;
    // Only trailing '%' may be left over, as they match nothing: "ab" fits "ab%" but not "abc". An
    // empty pattern fits only empty text.
    return pi == p.size();
}

QString sqlLikePattern(const QString& pattern) {
    QString s = pattern;
    // '%' and '_' are left alone, so they stay wildcards on the server.
    s.replace(u'\\', QStringLiteral("\\\\"));
    return s;
}

namespace {
bool isNumeric(FieldType t) {
    return t == FieldType::Int || t == FieldType::BigInt || t == FieldType::Decimal || t == FieldType::Double;
}
} // namespace

// Values of one type compare natively, mixed numbers by value, and the rest by text. An Int 2 is
// therefore below a Decimal 10, although the text "2" sorts after "10".
int compareValues(const Value& a, const Value& b, bool ci) {
    const FieldType ta = a.type(), tb = b.type();
    if (ta == tb) {
        switch (ta) {
            case FieldType::Int:
                return cmp3(a.asInt(), b.asInt());
            case FieldType::BigInt:
                return cmp3(a.asInt64(), b.asInt64());
            case FieldType::Decimal:
                return compare(std::get<Decimal>(a.storage()), std::get<Decimal>(b.storage()));
            case FieldType::Double:
                return cmp3(a.asDouble(), b.asDouble());
            case FieldType::Bool:
                return int(a.asBool()) - int(b.asBool());
            case FieldType::Date:
                return cmp3(a.asDate(), b.asDate());
            case FieldType::Timestamp:
                return cmp3(a.asDateTime(), b.asDateTime());
            case FieldType::Text:
                return sign(std::get<QString>(a.storage())
                                .compare(std::get<QString>(b.storage()), ci ? Qt::CaseInsensitive : Qt::CaseSensitive));
            // Types without a case of their own, such as Time and Bytes, go on to the text
            // comparison at the end.
            default:
                break;
        }
    }
    if (isNumeric(ta) && isNumeric(tb)) {
        // A Double on either side brings both to Double; other mixed pairs meet as Decimal and
        // avoid binary rounding.
        if (ta == FieldType::Double || tb == FieldType::Double) return cmp3(a.asDouble(), b.asDouble());
        return compare(a.asDecimal(), b.asDecimal());
    }
    return sign(a.asString().compare(b.asString(), ci ? Qt::CaseInsensitive : Qt::CaseSensitive));
}

int GridFilter::add(const QString& field, FilterOp op, const Value& value, const QString& displayText) {
    // conditions switched off are gone once another is set: they never come
    // back unseen behind the new one
    if (!m_active) {
        m_conds.clear();
        m_active = true;
    }
    FilterCondition c;
    // The counter is not reset by clear() or remove(), so an id held for a removed condition does
    // not come to mean a newer one.
    c.id = m_nextId++;
    c.field = field;
    c.op = op;
    c.value = value;
    c.displayText = displayText.isEmpty() ? value.asString() : displayText;
    m_conds << c;
    return c.id;
}

bool GridFilter::remove(int id) {
    for (int i = 0; i < m_conds.size(); ++i)
        if (m_conds[i].id == id) {
            m_conds.removeAt(i);
            return true;
        }
    return false;
}

void GridFilter::removeField(const QString& field) {
    m_conds.removeIf([&](const FilterCondition& c) { return c.field.compare(field, Qt::CaseInsensitive) == 0; });
}

void GridFilter::clear() { m_conds.clear(); }

// The pointer leads into the list itself: it allows editing in place, but must not be kept across
// an add or a removal.
FilterCondition* GridFilter::find(int id) {
    for (auto& c : m_conds)
        if (c.id == id) return &c;
    return nullptr;
}

// Lists the conditions even while the filter is off. A Bool value is worded from the value,
// ignoring displayText.
QString GridFilter::describe(const std::function<QString(const QString&)>& caption) const {
    QStringList parts;
    for (const auto& c : m_conds) {
        QString name = caption ? caption(c.field) : c.field;
        if (c.op == FilterOp::IsNull || c.op == FilterOp::NotNull)
            parts << QStringLiteral("(%1 %2)").arg(name, filterOpName(c.op));
        else if (c.value.type() == FieldType::Bool) // a yes/no in the operator's words
            parts << QStringLiteral("(%1 %2 %3)")
                         .arg(name, filterOpName(c.op), c.value.asBool() ? QStringLiteral("Da") : QStringLiteral("Nu"));
        else
            parts << QStringLiteral("(%1 %2 %3)").arg(name, filterOpName(c.op), c.displayText);
    }
    return parts.join(QStringLiteral(" AND "));
}

GridFilter::Compiled GridFilter::compile(const std::function<int(const QString&)>& fieldIndex,
                                         const std::function<FieldType(int)>& fieldType) const {
    Compiled out;
    out.ci = m_ci;
    // No conditions means alwaysTrue(), so a filter that is off keeps each row.
    if (!m_active) return out;
    for (const auto& c : m_conds) {
        Compiled::Cond k;
        k.col = fieldIndex(c.field);
        k.op = c.op;
        k.null = c.value.isNull();
        k.text = c.value.asString();
        k.value = c.value;
        if (c.op == FilterOp::Like || c.op == FilterOp::NotLike) {
            // patterns whose only wildcards are a leading and/or trailing '%'
            QString lit = k.text;
            // The length test makes a lone "%" count as leading only, so the same character is not
            // stripped twice.
            const bool lead = lit.startsWith(u'%'), trail = lit.size() > 1 && lit.endsWith(u'%');
            if (lead) lit.remove(0, 1);
            if (trail && !lit.isEmpty()) lit.chop(1);
            // "%abc%" leaves "abc" and becomes Contains; "a_c%" still holds a wildcard and stays
            // General for likeMatch(). "%" and "%%" leave nothing and stay General too.
            if (!lit.contains(u'%') && !lit.contains(u'_') && !(lead && lit.isEmpty())) {
                k.literal = lit;
                k.shape = lead && trail ? Compiled::Cond::Shape::Contains
                          : lead        ? Compiled::Cond::Shape::Suffix
                          : trail       ? Compiled::Cond::Shape::Prefix
                                        : Compiled::Cond::Shape::Exact;
            }
        }
        // LIKE works on text, so a pattern such as "12%" must not be converted to a number.
        if (k.col >= 0 && !k.null && c.op != FilterOp::Like && c.op != FilterOp::NotLike) {
            const FieldType t = fieldType(k.col);
            if (c.value.type() == FieldType::Text && t != FieldType::Text && t != FieldType::Unknown) {
                try {
                    k.value = Value::fromText(k.text.trimmed(), t);
                } catch (const std::exception&) {
                    // "abc" on an Int column stays Text, and compareValues() then compares the
                    // cell's text with it.
                    k.value = c.value; // compared as text
                }
            }
        }
        out.conds.push_back(std::move(k));
    }
    return out;
}

bool GridFilter::Compiled::matchOne(const Cond& c, const Value& v) const {
    switch (c.op) {
        case FilterOp::IsNull:
            return v.isNull();
        case FilterOp::NotNull:
            return !v.isNull();
        case FilterOp::Like:
        case FilterOp::NotLike: {
            // Text cells are read in place; other kinds need a string that lives as long as the
            // reference `t`.
            const QString tmp = v.type() == FieldType::Text ? QString() : (v.isNull() ? QString() : v.asString());
            const QString& t = v.type() == FieldType::Text ? std::get<QString>(v.storage()) : tmp;
            const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
            bool m;
            switch (c.shape) {
                case Cond::Shape::Exact:
                    m = t.compare(c.literal, cs) == 0;
                    break;
                case Cond::Shape::Prefix:
                    m = t.startsWith(c.literal, cs);
                    break;
                case Cond::Shape::Suffix:
                    m = t.endsWith(c.literal, cs);
                    break;
                case Cond::Shape::Contains:
                    m = t.contains(c.literal, cs);
                    break;
                default:
                    m = likeMatch(t, c.text, ci);
                    break;
            }
            // NOT LIKE is the plain opposite, so a null cell, read as empty text, passes NOT LIKE
            // "a%", where SQL would drop the row.
            return c.op == FilterOp::Like ? m : !m;
        }
        case FilterOp::Equal:
            if (v.isNull() || c.null) return v.isNull() && c.null;
            return compareValues(v, c.value, ci) == 0;
        case FilterOp::NotEqual:
            if (c.null) return !v.isNull();
            // A null cell counts as different from any real value, unlike SQL's <>, which would
            // leave it out.
            if (v.isNull()) return true;
            return compareValues(v, c.value, ci) != 0;
        default:
            break;
    }
    // Only the four ordering operators get here. The cell is the left operand, so Less asks
    // whether the cell is below the condition's value.
    if (v.isNull() || c.null) return false;
    return comparisonHolds(c.op, compareValues(v, c.value, ci));
}

} // namespace qir::grid
