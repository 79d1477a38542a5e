#pragma once
// How a failed comparison prints Qt's texts and our exact decimals: as the
// text itself, not as the bytes of the object nor as an address. Every test
// program includes this first (the tests' CMakeLists), so gtest finds these
// printers by argument-dependent lookup.
// Covered: QString and its views (QStringView, QLatin1String, a QString's
// own characters `const QChar*`), QChar, QByteArray and its view, QStringList,
// dates and times, QVariant, QUrl, and our Decimal and Value. A string
// literal compared with one of Qt's texts (EXPECT_EQ(e.sqlState(), "QR010"))
// prints as its text too: gtest prints a C string as an address unless the
// other side is a standard string.
#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTime>
#include <QUrl>
#include <QVariant>
#include <gtest/gtest-printers.h>
#include <optional>
#include <ostream>

#include "core/Decimal.h"
#include "core/Value.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

inline void PrintTo(QStringView s, std::ostream* os) { PrintTo(s.toString(), os); }

inline void PrintTo(QLatin1String s, std::ostream* os) { PrintTo(QString(s), os); }

// The characters of a QString (constData(), data(), unicode()): its text up
// to the terminating 0, not the address.
inline void PrintTo(const QChar* p, std::ostream* os) {
    if (!p) {
        *os << "NULL";
        return;
    }
    PrintTo(QString(p), os);
}

inline void PrintTo(QChar* p, std::ostream* os) { PrintTo(static_cast<const QChar*>(p), os); }

inline void PrintTo(QChar c, std::ostream* os) { *os << '\'' << QString(c).toStdString() << '\''; }

inline void PrintTo(QLatin1Char c, std::ostream* os) { PrintTo(QChar(c), os); }

inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '{';
    for (qsizetype i = 0; i < l.size(); ++i) {
        if (i) *os << ", ";
        PrintTo(l.at(i), os);
    }
    *os << '}';
}

inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << '"' << b.toStdString() << '"'; }

inline void PrintTo(QByteArrayView b, std::ostream* os) { PrintTo(b.toByteArray(), os); }

inline void PrintTo(const QDate& d, std::ostream* os) {
    *os << (d.isValid() ? d.toString(Qt::ISODate).toStdString() : std::string("(invalid date)"));
}

inline void PrintTo(const QTime& t, std::ostream* os) {
    *os << (t.isValid() ? t.toString(Qt::ISODateWithMs).toStdString() : std::string("(invalid time)"));
}

inline void PrintTo(const QDateTime& t, std::ostream* os) {
    *os << (t.isValid() ? t.toString(Qt::ISODateWithMs).toStdString() : std::string("(invalid date and time)"));
}

inline void PrintTo(const QUrl& u, std::ostream* os) { PrintTo(u.toString(), os); }

inline void PrintTo(const QVariant& v, std::ostream* os) {
    if (!v.isValid()) {
        *os << "QVariant()";
        return;
    }
    *os << "QVariant(" << v.typeName() << ", ";
    PrintTo(v.toString(), os);
    *os << ')';
}

namespace qir {
// "605.00", not "32-byte object <...>": a failed money comparison shows its numbers
inline void PrintTo(const Decimal& d, std::ostream* os) { *os << d.toStdString(); }

// A database value as its text ("null" when it is null).
inline void PrintTo(const Value& v, std::ostream* os) {
    if (v.isNull()) {
        *os << "null";
        return;
    }
    ::PrintTo(v.asString(), os);
}
} // namespace qir

namespace testing::internal {
#define QIR_FORMAT_C_STRING_AS_TEXT(CharType, OtherText)                                                               \
    template <>                                                                                                        \
    class FormatForComparison<CharType*, OtherText> {                                                                  \
    public:                                                                                                            \
        static ::std::string Format(CharType* value) { return ::testing::PrintToString(value); }                       \
    }
QIR_FORMAT_C_STRING_AS_TEXT(char, QString);
QIR_FORMAT_C_STRING_AS_TEXT(const char, QString);
QIR_FORMAT_C_STRING_AS_TEXT(char16_t, QString);
QIR_FORMAT_C_STRING_AS_TEXT(const char16_t, QString);
QIR_FORMAT_C_STRING_AS_TEXT(char, QByteArray);
QIR_FORMAT_C_STRING_AS_TEXT(const char, QByteArray);
QIR_FORMAT_C_STRING_AS_TEXT(char, QLatin1String);
QIR_FORMAT_C_STRING_AS_TEXT(const char, QLatin1String);
QIR_FORMAT_C_STRING_AS_TEXT(char, QStringView);
QIR_FORMAT_C_STRING_AS_TEXT(const char, QStringView);
QIR_FORMAT_C_STRING_AS_TEXT(char16_t, QStringView);
QIR_FORMAT_C_STRING_AS_TEXT(const char16_t, QStringView);
QIR_FORMAT_C_STRING_AS_TEXT(char, std::optional<QString>);
QIR_FORMAT_C_STRING_AS_TEXT(const char, std::optional<QString>);
QIR_FORMAT_C_STRING_AS_TEXT(char, qir::Value);
QIR_FORMAT_C_STRING_AS_TEXT(const char, qir::Value);
QIR_FORMAT_C_STRING_AS_TEXT(char, QVariant);
QIR_FORMAT_C_STRING_AS_TEXT(const char, QVariant);
#undef QIR_FORMAT_C_STRING_AS_TEXT
} // namespace testing::internal
