#pragma once
// Named statement parameters and the `:name` to `$n` translation.
#include "core/Value.h"
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>
#include <vector>

namespace qir {

class Params {
public:
    Params() = default;
    Params(std::initializer_list<std::pair<QString, Value>> init);

    // Names are compared case-insensitively, as the database does.
    Params& set(const QString& name, const Value& v);
    bool contains(const QString& name) const;
    Value value(const QString& name) const; // null when absent
    void remove(const QString& name);
    void clear() { m_items.clear(); }
    int size() const { return int(m_items.size()); }
    const std::vector<std::pair<QString, Value>>& items() const { return m_items; }

private:
    int indexOf(const QString& name) const;
    std::vector<std::pair<QString, Value>> m_items;
};

// SQL text with `:name` parameters rewritten as `$1..$n`. A repeated name gets
// one number. `::type` casts, `:=`, quoted text, quoted identifiers,
// dollar-quoted bodies and comments are left alone.
struct ParsedSql {
    QByteArray sql; // UTF-8, with $n placeholders
    QStringList names; // names in order of their number (lower case)
};
ParsedSql parseNamedParams(const QString& sql);

} // namespace qir
