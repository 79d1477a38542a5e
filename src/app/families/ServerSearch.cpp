/*
 * Builds the text of a LIKE search: a match box index becomes a Potrivire, which shapes the
 * pattern, while the two condition methods return the SQL around it. The caller must bind the
 * pattern under the parameter name given to `condition`.
 */
#include "app/families/ServerSearch.h"
#include "core/grid/GridFilter.h"

namespace qir {

// The order must agree with the cases of `potrivireAt`, which goes by position.
QStringList ServerSearch::potriviri() {
    return {QStringLiteral("Inceput"), QStringLiteral("Mijloc"), QStringLiteral("Sfarsit")};
}

ServerSearch::Potrivire ServerSearch::potrivireAt(int index) {
    switch (index) {
        case 0:
            return Potrivire::Inceput;
        case 1:
            return Potrivire::Mijloc;
        case 2:
            return Potrivire::Sfarsit;
        default:
            return Potrivire::Niciuna;
    }
}

// "ab" gives "ab%", "%ab%" or "%ab". The added "%" stays outside the escaping, so it remains a
// wildcard even after a typed backslash.
QString ServerSearch::pattern(const QString& text, Potrivire p) {
    const QString t = grid::sqlLikePattern(text);
    switch (p) {
        case Potrivire::Inceput:
            return t + QLatin1Char('%');
        case Potrivire::Mijloc:
            return QLatin1Char('%') + t + QLatin1Char('%');
        case Potrivire::Sfarsit:
            return QLatin1Char('%') + t;
        case Potrivire::Niciuna:
            break;
    }
    return {};
}

// `like` heeds case, so both sides are lowered; `ilike` needs no such step.
QString ServerSearch::condition(const QString& expr, Index index, const QString& param) {
    // the backslash, which the pattern doubles, is LIKE's own escape character
    if (index == Index::LowerPrefix) return QStringLiteral("lower(%1) like lower(:%2)").arg(expr, param);
    return QStringLiteral("(%1) ilike :%2").arg(expr, param);
}

// The leading " and " means it must follow another condition. A row whose flag is NULL passes
// neither Active nor Inactive, only Toate.
QString ServerSearch::stareCondition(const QString& inactiveFlag, Stare s) {
    switch (s) {
        case Stare::Active:
            return QStringLiteral(" and not ") + inactiveFlag;
        case Stare::Inactive:
            return QStringLiteral(" and ") + inactiveFlag;
        case Stare::Toate:
            break;
    }
    return {};
}

} // namespace qir
