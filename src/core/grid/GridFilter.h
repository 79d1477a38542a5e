#pragma once
// The client filter of a grid: conditions on columns combined with AND.
//
// Operators: equal, not equal, less, less-or-equal, greater, greater-or-equal,
// LIKE / NOT LIKE ("%" any run of characters, "_" one character), is null,
// is not null. Text comparisons follow the filter's case setting
// (case-insensitive by default). A condition value given as text is
// converted to the column's type when the filter is compiled ("False" for a
// boolean column, "12.5" for a numeric one).
//
// Null cells: equal matches only a null value, not equal matches any
// non-null value against a null condition value and any value against a
// non-null one; ordering comparisons never match a null cell; LIKE treats a
// null cell as empty text (so "%" shows every row).
#include "core/Value.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace qir {
class Dataset;
}

namespace qir::grid {

enum class FilterOp { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, Like, NotLike, IsNull, NotNull };

QString filterOpName(FilterOp op); // "=", "<>", "<", "<=", ">", ">=", "LIKE", "NOT LIKE", ...
bool filterOpFromName(const QString& name, FilterOp& op);

struct FilterCondition {
    int id = 0; // given by the filter; stable while the condition lives
    QString field; // field name of the column
    FilterOp op = FilterOp::Equal;
    Value value;
    QString displayText; // what the filter panel shows; defaults to the value's text
};

// LIKE matching with "%" and "_" wildcards; every other character, the
// backslash included, stands for itself.
bool likeMatch(QStringView text, QStringView pattern, bool caseInsensitive);
// The same pattern for the server's LIKE / ILIKE, whose escape character is
// the backslash: a backslash typed by the operator is doubled, so it stays
// literal there too (and a pattern ending in one is still valid).
QString sqlLikePattern(const QString& pattern);
// Orders two non-null values; numbers by value (exact), texts by the case
// setting, dates by date. Values of different kinds compare by their text.
int compareValues(const Value& a, const Value& b, bool caseInsensitive);

// Whatever filters a list is what the filter panel shows: the conditions in
// force, or - switched off with the panel's box - the conditions it would
// apply when ticked again (shown unticked, filtering nothing). A condition
// added while the filter is off (the filter row, a search box, a window's
// own filter) replaces those: unticked conditions are gone then, and the
// filter is on with the new one.
class GridFilter {
public:
    // Adds a condition (in force; see above when the filter is off); returns its id.
    int add(const QString& field, FilterOp op, const Value& value, const QString& displayText = {});
    bool remove(int id);
    void removeField(const QString& field); // every condition on a column
    void clear();
    const QList<FilterCondition>& conditions() const { return m_conds; }
    bool isEmpty() const { return m_conds.isEmpty(); }
    FilterCondition* find(int id);

    bool isActive() const { return m_active; }
    void setActive(bool on) { m_active = on; }
    bool caseInsensitive() const { return m_ci; }
    void setCaseInsensitive(bool on) { m_ci = on; }
    // One line for the filter panel, e.g. "(Inactiv = False) AND (Articol LIKE a%)".
    QString describe(const std::function<QString(const QString& field)>& caption = {}) const;

    // A filter compiled against the columns of a row source.
    struct Compiled {
        struct Cond {
            int col = -1; // -1: column missing, the condition fails
            FilterOp op;
            Value value; // converted to the column's type
            QString text; // value as text (LIKE, text comparisons)
            bool null = false;
            // LIKE patterns of one literal part: "abc", "abc%", "%abc", "%abc%"
            enum class Shape { General, Exact, Prefix, Suffix, Contains } shape = Shape::General;
            QString literal;
        };
        std::vector<Cond> conds;
        bool ci = true;
        bool alwaysTrue() const { return conds.empty(); }
        // `cell(col, tmp)` returns the row's value of a column (a reference
        // to the stored value, or to `tmp` filled with it).
        template <class CellFn>
        bool matches(CellFn&& cell) const {
            Value tmp;
            static const Value none;
            for (const Cond& c : conds)
                if (!matchOne(c, c.col < 0 ? none : cell(c.col, tmp))) return false;
            return true;
        }
        bool matchOne(const Cond& c, const Value& v) const;
    };
    // `fieldIndex` maps a field name to a column (-1 when absent) and
    // `fieldType` gives the column's type.
    Compiled compile(const std::function<int(const QString&)>& fieldIndex,
                     const std::function<FieldType(int)>& fieldType) const;

private:
    QList<FilterCondition> m_conds;
    int m_nextId = 1;
    bool m_active = true;
    bool m_ci = true;
};

// The visible rows of `ds` a compiled filter keeps, in ascending order; the
// visible row `editing` (the one being edited, or -1) is kept whatever its
// values. The same rows as Compiled::matches over every row, read without a
// Value per cell: each condition is one pass over its packed column (texts
// compared case-folded on the fly, CONTAINS patterns in the column's folded
// texts, made once and kept while the column is filtered on); rows holding
// their own values and cells of another kind than the column's go through
// matchOne.
std::vector<int> filterRows(const GridFilter::Compiled& f, const Dataset& ds, int editing);

} // namespace qir::grid
