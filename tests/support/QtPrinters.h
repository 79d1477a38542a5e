#pragma once
// How a failed comparison prints Qt's texts and our exact decimals: as the
// text itself, not as the bytes of the object. Every test program includes this first (the tests'
// CMakeLists), so gtest finds these printers by argument-dependent lookup.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <ostream>

#include "core/Decimal.h"

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '{';
    for (qsizetype i = 0; i < l.size(); ++i) {
        if (i) *os << ", ";
        PrintTo(l.at(i), os);
    }
    *os << '}';
}

inline void PrintTo(const QByteArray& b, std::ostream* os) {
    *os << '"' << b.toStdString() << '"';
}

namespace qir {
// "605.00", not "32-byte object <...>": a failed money comparison shows its numbers
inline void PrintTo(const Decimal& d, std::ostream* os) {
    *os << d.toStdString();
}
} // namespace qir
