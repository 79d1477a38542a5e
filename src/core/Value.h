#pragma once
// A typed database value: null, text, integer, bigint, exact decimal,
// double, boolean, date, timestamp or bytes.
#include "core/Decimal.h"
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <variant>

namespace qir {

enum class FieldType { Unknown, Text, Int, BigInt, Decimal, Double, Bool, Date, Timestamp, Time, Bytes };

class Value {
public:
    using Storage =
        std::variant<std::monostate, QString, int, long long, Decimal, double, bool, QDate, QDateTime, QByteArray>;
    Value() = default;
    Value(std::nullptr_t) {}
    Value(const QString& v) : m_v(v) {}
    Value(const char* v) : m_v(QString::fromUtf8(v)) {}
    Value(int v) : m_v(v) {}
    Value(long long v) : m_v(v) {}
    Value(long v) : m_v(static_cast<long long>(v)) {}
    Value(const Decimal& v) : m_v(v) {}
    Value(double v) : m_v(v) {}
    Value(bool v) : m_v(v) {}
    Value(const QDate& v) {
        if (v.isValid()) m_v = v;
    }
    Value(const QDateTime& v) {
        if (v.isValid()) m_v = v;
    }
    Value(const QByteArray& v) : m_v(v) {}

    static Value null() { return Value(); }
    // From a QVariant as produced by editors; null/invalid become null.
    static Value fromVariant(const QVariant& v);
    // Converts a text typed by an operator (or read from a file) to `type`.
    // Empty text is null. Throws std::invalid_argument on malformed input.
    static Value fromText(const QString& text, FieldType type);

    bool isNull() const { return std::holds_alternative<std::monostate>(m_v); }
    FieldType type() const;

    // Conversions: null gives the empty value of the target (empty text, 0, false,
    // invalid date). Text that does not convert throws std::invalid_argument.
    QString asString() const;
    int asInt() const;
    long long asInt64() const;
    Decimal asDecimal() const;
    double asDouble() const;
    bool asBool() const;
    QDate asDate() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;
    QVariant toVariant() const;

    const Storage& storage() const { return m_v; }
    friend bool operator==(const Value& a, const Value& b);
    friend bool operator!=(const Value& a, const Value& b) { return !(a == b); }

private:
    Storage m_v;
};

// Type of a PostgreSQL column from its type OID.
FieldType fieldTypeFromOid(unsigned oid);
// Converts the text form PostgreSQL sends into a typed value.
Value valueFromPgText(const char* text, int len, FieldType type);

} // namespace qir
