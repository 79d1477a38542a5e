#pragma once
// The server search of the lists (articles, partners, internal orders): one
// column holding the typed text at the start, in the middle or at the end
// ("Inceput", "Mijloc", "Sfarsit"), ignoring case, over the active, inactive
// or all rows.
//
// The text is a bound value (quotes are plain characters). "%" and "_" are
// the wildcards of LIKE as the operator types them; a backslash is a plain
// character, also at the end of the text (the pattern escapes it, and only
// it, with grid::sqlLikePattern).
#include <QString>
#include <QStringList>

namespace qir {

class ServerSearch {
public:
    // Where the text stands in the column (the match box's items, in order);
    // Niciuna: the box holds none of them, and the search finds nothing.
    enum class Potrivire { Inceput, Mijloc, Sfarsit, Niciuna };
    // Which rows are searched, by the list's "inactive" flag.
    enum class Stare { Active, Inactive, Toate };

    // The match box's items.
    static QStringList potriviri();
    // The item at an index of the match box (-1 or beyond: Niciuna).
    static Potrivire potrivireAt(int index);

    // The bound pattern of a text ("" for Niciuna).
    static QString pattern(const QString& text, Potrivire p);

    // How the column is compared, by the index that serves it.
    enum class Index {
        Trigram, // a trigram index on the column: `<expr> ilike :p`
        LowerPrefix, // a prefix index on lower(column): `lower(<expr>) like lower(:p)`
    };
    // The condition on `expr` (a quoted column or an expression the caller
    // builds from fixed names) against the bound parameter `param`.
    static QString condition(const QString& expr, Index index, const QString& param = QStringLiteral("pattern"));
    // The condition on the rows' "inactive" flag: " and not <flag>",
    // " and <flag>" or nothing.
    static QString stareCondition(const QString& inactiveFlag, Stare s);
};

} // namespace qir
