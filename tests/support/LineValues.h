#pragma once
// A document line's values as text, to compare two lines filled by two roads
// (a picked and a typed article): every field but the line's number.
#include "core/Dataset.h"
#include <QStringList>
#include <algorithm>

namespace qir::test {

// The current row as "field=value", every field but `scv`, sorted.
inline QStringList lineValues(const Dataset& l) {
    QStringList out;
    for (const QString& f : l.fieldNames())
        if (f != QLatin1String("scv")) out << f + QLatin1Char('=') + l.value(f).asString();
    out.sort();
    return out;
}

// The fields in which two rows differ, as "field=one | field=other".
inline QStringList differences(const QStringList& one, const QStringList& other) {
    QStringList out;
    for (qsizetype i = 0; i < std::max(one.size(), other.size()); ++i)
        if (one.value(i) != other.value(i)) out << one.value(i) + QStringLiteral(" | ") + other.value(i);
    return out;
}

} // namespace qir::test
