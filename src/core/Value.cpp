/*
 * Converts a database value between its stored alternatives, the server's text, typed text and
 * Qt's variants. fieldTypeFromOid picks the type with which valueFromPgText reads the server's
 * text; fromText reads typed text by wrapping it as a text value and calling the conversion
 * methods. In the numeric, boolean and date methods null and blank text give zero, false or an
 * invalid date, while unreadable text throws std::invalid_argument. A decimal, date or timestamp
 * from the server that does not parse is kept as text instead, so a value's type can differ from
 * its column's.
 */
#include "core/Value.h"
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace qir {

namespace {
// Merges several lambdas into one object whose call operators overload each other, so std::visit
// picks the lambda by the type held. An alternative that no lambda accepts stops the build, but an
// int would slip silently into a long long lambda if its own were removed.
template <class... Ts>
struct overloaded : Ts... {
    using Ts::operator()...;
};
// Lets overloaded{...} be written without naming the lambdas' types, which have no names.
template <class... Ts>
overloaded(Ts...) -> overloaded<Ts...>;

// Must stay noreturn: the lambdas for dates and bytes end in this call without returning a value.
[[noreturn]] void badConversion(const QString& text, const char* to) {
    throw std::invalid_argument(
        QStringLiteral("Valoarea '%1' nu poate fi convertita in %2").arg(text, QString::fromLatin1(to)).toStdString());
}

// Tries the formats in order, day before month where separators are dots or slashes: 03/04/2024 is
// 3 April. Failure is an invalid date, not an exception, so callers must test the result.
QDate parseDate(const QString& s) {
    const QString t = s.trimmed();
    for (const char* f : {"yyyy-MM-dd", "dd.MM.yyyy", "d.M.yyyy", "dd/MM/yyyy", "yyyyMMdd"}) {
        QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid()) return d;
    }
    // a timestamp text: take its date
    if (t.size() > 10) {
        QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid()) return d;
    }
    return {};
}

// Reads ISO or day-first text, with or without a fraction and an offset. The offset is cut off
// first because the formats below do not know it, and is applied once the rest has parsed. Gives
// an invalid QDateTime when nothing fits.
QDateTime parseDateTime(const QString& s) {
    QString t = s.trimmed();
    t.replace('T', ' ');
    // drop a time-zone suffix (+02, +02:00) the server may send
    static const QRegularExpression tz(QStringLiteral("[+-]\\d\\d(:?\\d\\d)?$"));
    QRegularExpressionMatch m = tz.match(t);
    bool hasTz = false;
    int offsetSecs = 0;
    // The length test keeps the end of a plain date from passing for an offset: in 2024-05-01 the
    // "-01" matches the expression too.
    if (t.size() > 19 && m.hasMatch()) {
        const QString z = m.captured(0).remove(':');
        // Without its colon +05:30 is +0530: 5 * 3600 + 30 * 60 = 19800 seconds. The short form
        // +02 has three characters and no minutes.
        offsetSecs = (z.mid(1, 2).toInt() * 3600 + (z.size() >= 5 ? z.mid(3, 2).toInt() * 60 : 0)) *
                     (z.startsWith('-') ? -1 : 1);
        t.chop(m.capturedLength());
        hasTz = true;
    }
    // a time with its offset (timestamptz) is that instant in local time
    auto local = [&](QDateTime d) {
        if (!hasTz) return d;
        // Keeps the clock reading and only declares its offset; toLocalTime then moves it to local
        // time. In the other order the instant would be wrong.
        d.setOffsetFromUtc(offsetSecs);
        return d.toLocalTime();
    };
    for (const char* f : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "dd.MM.yyyy HH:mm:ss", "yyyy-MM-dd HH:mm",
                          "dd.MM.yyyy HH:mm"}) {
        QDateTime d = QDateTime::fromString(t, QString::fromLatin1(f));
        if (d.isValid()) return local(d);
    }
    // a fraction of one to six digits (the server drops trailing zeros): milliseconds
    int dot = t.indexOf('.');
    if (dot > 0 && t.size() - dot > 1) {
        // Padding then cutting gives exactly three digits: "5" becomes 500 and "123456" becomes
        // 123, cut rather than rounded.
        const QString ms = (t.mid(dot + 1) + QStringLiteral("00")).left(3);
        QDateTime d = QDateTime::fromString(t.left(dot + 1) + ms, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        if (d.isValid()) return local(d);
    }
    // A date alone stands for the first moment of that day in local time.
    QDate d = parseDate(t);
    if (d.isValid()) return d.startOfDay();
    return {};
}
} // namespace

// Null reports Unknown. Time is not among the answers: valueFromPgText keeps times as text, so
// they report Text.
FieldType Value::type() const {
    return std::visit(overloaded{
                          [](std::monostate) { return FieldType::Unknown; },
                          [](const QString&) { return FieldType::Text; },
                          [](int) { return FieldType::Int; },
                          [](long long) { return FieldType::BigInt; },
                          [](const Decimal&) { return FieldType::Decimal; },
                          [](double) { return FieldType::Double; },
                          [](bool) { return FieldType::Bool; },
                          [](const QDate&) { return FieldType::Date; },
                          [](const QDateTime&) { return FieldType::Timestamp; },
                          [](const QByteArray&) { return FieldType::Bytes; },
                      },
                      m_v);
}

// Null gives an empty string, the same as an empty text, so use isNull to tell them apart. Doubles
// are written with 15 significant digits, so 0.1 + 0.2 reads 0.3, and timestamps lose their
// milliseconds. operator== compares these texts for mixed types, so changing a format here also
// changes which values are equal.
QString Value::asString() const {
    return std::visit(overloaded{
                          [](std::monostate) { return QString(); },
                          [](const QString& s) { return s; },
                          [](int v) { return QString::number(v); },
                          [](long long v) { return QString::number(v); },
                          [](const Decimal& v) { return v.toString(); },
                          [](double v) { return QString::number(v, 'g', 15); },
                          [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); },
                          [](const QDate& v) { return v.toString(QStringLiteral("yyyy-MM-dd")); },
                          [](const QDateTime& v) { return v.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); },
                          [](const QByteArray& v) { return QString::fromUtf8(v); },
                      },
                      m_v);
}

// Text must be a whole number: "3.5" throws, whereas a double 3.5 is cut towards zero to 3. Dates,
// timestamps and bytes throw.
long long Value::asInt64() const {
    return std::visit(overloaded{
                          [](std::monostate) -> long long { return 0; },
                          [](const QString& s) -> long long {
                              if (s.trimmed().isEmpty()) return 0;
                              bool ok = false;
                              long long v = s.trimmed().toLongLong(&ok);
                              if (!ok) badConversion(s, "numar intreg");
                              return v;
                          },
                          [](int v) -> long long { return v; },
                          [](long long v) -> long long { return v; },
                          [](const Decimal& v) -> long long { return v.toLongLong(); },
                          [](double v) -> long long { return static_cast<long long>(v); },
                          [](bool v) -> long long { return v ? 1 : 0; },
                          [](const QDate& v) -> long long { badConversion(v.toString(), "numar intreg"); },
                          [](const QDateTime& v) -> long long { badConversion(v.toString(), "numar intreg"); },
                          [](const QByteArray& v) -> long long { badConversion(QString::fromUtf8(v), "numar intreg"); },
                      },
                      m_v);
}

int Value::asInt() const { return static_cast<int>(asInt64()); }

// Blank text counts as zero, but text that tryParse refuses throws, so a typing error does not
// turn into 0.
Decimal Value::asDecimal() const {
    return std::visit(overloaded{
                          [](std::monostate) { return Decimal(); },
                          [](const QString& s) {
                              if (s.trimmed().isEmpty()) return Decimal();
                              auto d = Decimal::tryParse(s);
                              if (!d) badConversion(s, "numar");
                              return *d;
                          },
                          [](int v) { return Decimal(v); },
                          [](long long v) { return Decimal(v); },
                          [](const Decimal& v) { return v; },
                          [](double v) { return Decimal::fromDouble(v, 10).normalized(); },
                          [](bool v) { return Decimal(v ? 1 : 0); },
                          [](const QDate& v) -> Decimal { badConversion(v.toString(), "numar"); },
                          [](const QDateTime& v) -> Decimal { badConversion(v.toString(), "numar"); },
                          [](const QByteArray& v) -> Decimal { badConversion(QString::fromUtf8(v), "numar"); },
                      },
                      m_v);
}

double Value::asDouble() const {
    if (auto d = std::get_if<double>(&m_v)) return *d;
    if (auto s = std::get_if<QString>(&m_v)) {
        if (s->trimmed().isEmpty()) return 0;
        bool ok = false;
        double v = s->trimmed().toDouble(&ok);
        if (!ok) badConversion(*s, "numar");
        return v;
    }
    return asDecimal().toDouble();
}

// Accepts the server's t and f as well as the Romanian da and nu, in either case. Words outside
// the two lists, such as "yes", throw rather than count as false. A number is true when it is not
// zero.
bool Value::asBool() const {
    return std::visit(overloaded{
                          [](std::monostate) { return false; },
                          [](const QString& s) {
                              const QString t = s.trimmed().toLower();
                              if (t.isEmpty() || t == "f" || t == "false" || t == "0" || t == "n" || t == "nu")
                                  return false;
                              if (t == "t" || t == "true" || t == "1" || t == "y" || t == "da") return true;
                              badConversion(s, "boolean");
                          },
                          [](int v) { return v != 0; },
                          [](long long v) { return v != 0; },
                          [](const Decimal& v) { return !v.isZero(); },
                          [](double v) { return v != 0; },
                          [](bool v) { return v; },
                          [](const QDate& v) -> bool { badConversion(v.toString(), "boolean"); },
                          [](const QDateTime& v) -> bool { badConversion(v.toString(), "boolean"); },
                          [](const QByteArray& v) -> bool { badConversion(QString::fromUtf8(v), "boolean"); },
                      },
                      m_v);
}

// Blank text and null give an invalid date, unreadable text throws, so a caller can tell "no date"
// from "wrong date". A timestamp loses its time; numbers and booleans throw.
QDate Value::asDate() const {
    if (auto d = std::get_if<QDate>(&m_v)) return *d;
    if (auto d = std::get_if<QDateTime>(&m_v)) return d->date();
    if (auto s = std::get_if<QString>(&m_v)) {
        if (s->trimmed().isEmpty()) return {};
        QDate d = parseDate(*s);
        if (!d.isValid()) badConversion(*s, "data");
        return d;
    }
    if (isNull()) return {};
    badConversion(asString(), "data");
}

// Follows the rules of asDate, but a plain date becomes the start of that day in local time.
QDateTime Value::asDateTime() const {
    if (auto d = std::get_if<QDateTime>(&m_v)) return *d;
    if (auto d = std::get_if<QDate>(&m_v)) return d->startOfDay();
    if (auto s = std::get_if<QString>(&m_v)) {
        if (s->trimmed().isEmpty()) return {};
        QDateTime d = parseDateTime(*s);
        if (!d.isValid()) badConversion(*s, "data si ora");
        return d;
    }
    if (isNull()) return {};
    badConversion(asString(), "data si ora");
}

// Values that are not bytes give the UTF-8 form of asString, so a number comes out as its digits
// and null as an empty array.
QByteArray Value::asBytes() const {
    if (auto b = std::get_if<QByteArray>(&m_v)) return *b;
    return asString().toUtf8();
}

QVariant Value::toVariant() const {
    return std::visit(overloaded{
                          [](std::monostate) { return QVariant(); },
                          [](const QString& s) { return QVariant(s); },
                          [](int v) { return QVariant(v); },
                          [](long long v) { return QVariant(v); },
                          [](const Decimal& v) { return QVariant(v.toDouble()); },
                          [](double v) { return QVariant(v); },
                          [](bool v) { return QVariant(v); },
                          [](const QDate& v) { return QVariant(v); },
                          [](const QDateTime& v) { return QVariant(v); },
                          [](const QByteArray& v) { return QVariant(v); },
                      },
                      m_v);
}

Value Value::fromVariant(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return {};
    switch (v.typeId()) {
        case QMetaType::Bool:
            return Value(v.toBool());
        case QMetaType::Int:
            return Value(v.toInt());
        // Unsigned and long integers are widened to 64 bits, since a UInt above 2147483647 would
        // not fit an int.
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Long:
            return Value(v.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            return Value(v.toDouble());
        case QMetaType::QDate:
            return Value(v.toDate());
        case QMetaType::QDateTime:
            return Value(v.toDateTime());
        case QMetaType::QByteArray:
            return Value(v.toByteArray());
        default:
            return Value(v.toString());
    }
}

// Empty text is null except for a Text field, where it remains an empty string. Only truly empty
// text counts: a few spaces in an Int field give 0 through asInt. Unreadable numbers, booleans and
// dates throw from the method called; types without a case, such as Time, keep the text.
Value Value::fromText(const QString& text, FieldType type) {
    if (text.isEmpty() && type != FieldType::Text) return {};
    switch (type) {
        case FieldType::Int:
            return Value(Value(text).asInt());
        case FieldType::BigInt:
            return Value(Value(text).asInt64());
        case FieldType::Decimal: {
            QString t = text.trimmed();
            t.replace(',', '.');
            return Value(Value(t).asDecimal());
        }
        case FieldType::Double: {
            // The comma becomes the point that the conversion expects: "0,5" is read as 0.5.
            // Thousands separators are not removed, so "1.234,5" turns into "1.234.5" and throws.
            QString t = text.trimmed();
            t.replace(',', '.');
            return Value(Value(t).asDouble());
        }
        case FieldType::Bool:
            return Value(Value(text).asBool());
        case FieldType::Date:
            return Value(Value(text).asDate());
        case FieldType::Timestamp:
            return Value(Value(text).asDateTime());
        case FieldType::Bytes:
            return Value(text.toUtf8());
        default:
            return Value(text);
    }
}

// Compares by meaning across types, in this order: nulls, numbers, equal types, dates, then text.
// Null equals only null, not zero or empty text. The relation is not transitive: a date equals two
// different timestamps of its day, so do not use it for grouping or as a base for hashing.
bool operator==(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    const FieldType ta = a.type(), tb = b.type();
    auto numeric = [](FieldType t) {
        return t == FieldType::Int || t == FieldType::BigInt || t == FieldType::Decimal || t == FieldType::Double;
    };
    if (numeric(ta) && numeric(tb)) {
        // Doubles are used only when one side already is one. As doubles 9007199254740993 and
        // 9007199254740992 are the same number, so other pairs compare as decimals.
        if (ta == FieldType::Double || tb == FieldType::Double) return a.asDouble() == b.asDouble();
        return a.asDecimal() == b.asDecimal();
    }
    if (ta == tb) return a.m_v == b.m_v;
    // With a date on one side only the day counts: 2024-05-01 equals a timestamp of that day at
    // 10:00. The other side may be text or a number that asDate refuses by throwing, which here
    // means unequal.
    if (ta == FieldType::Date || tb == FieldType::Date) {
        try {
            return a.asDate() == b.asDate();
        } catch (...) {
            return false;
        }
    }
    // The written forms decide: the integer 1 equals the text "1" but not "01", and the boolean
    // true, written "true", does not equal the integer 1.
    return a.asString() == b.asString();
}

// Maps PostgreSQL's type numbers to the program's field types. Numbers not listed give Text, so
// columns of other types are still readable as the server writes them.
FieldType fieldTypeFromOid(unsigned oid) {
    switch (oid) {
        case 16:
            return FieldType::Bool;
        case 17:
            return FieldType::Bytes;
        case 20:
            return FieldType::BigInt;
        case 21:
        case 23:
        case 26:
            return FieldType::Int;
        case 700:
        case 701:
            return FieldType::Double;
        case 1700:
        case 790:
            return FieldType::Decimal;
        case 1082:
            return FieldType::Date;
        case 1114:
        case 1184:
            return FieldType::Timestamp;
        case 1083:
        case 1266:
            return FieldType::Time;
        default:
            return FieldType::Text;
    }
}

namespace {
// "YYYY-MM-DD" as the server sends it (ISO date style); -1 when not that shape.
bool parseIsoDate(const char* s, int len, int& y, int& m, int& d) {
    // The length is tested before the fixed positions are read. Longer text passes, because
    // timestamps begin with the same ten characters. Only the shape is checked: 2024-13-45 returns
    // true, so the caller must still test the resulting date.
    if (len < 10 || s[4] != '-' || s[7] != '-') return false;
    auto dig = [](char c) { return c >= '0' && c <= '9'; };
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!dig(s[i])) return false;
    y = (s[0] - '0') * 1000 + (s[1] - '0') * 100 + (s[2] - '0') * 10 + (s[3] - '0');
    m = (s[5] - '0') * 10 + (s[6] - '0');
    d = (s[8] - '0') * 10 + (s[9] - '0');
    return true;
}
} // namespace

// Builds a value from a result cell's text. SQL null must be handled before the call, since empty
// text here gives 0, false or an empty string. The integer and double cases ignore len and read up
// to the first character that does not fit, so s must end in a zero byte.
Value valueFromPgText(const char* s, int len, FieldType type) {
    switch (type) {
        case FieldType::Bool:
            return Value(len > 0 && s[0] == 't');
        case FieldType::Int:
            return Value(static_cast<int>(std::strtol(s, nullptr, 10)));
        case FieldType::BigInt:
            return Value(static_cast<long long>(std::strtoll(s, nullptr, 10)));
        case FieldType::Double:
            return Value(std::strtod(s, nullptr));
        case FieldType::Decimal:
            try {
                return Value(Decimal::parse(s, len));
            } catch (...) {
                return Value(QString::fromUtf8(s, len));
            } // NaN
        case FieldType::Date: {
            int y, m, d;
            // The exact length matters: parseIsoDate looks only at the first ten characters and
            // would read 0044-03-15 BC as a date of our era.
            if (len == 10 && parseIsoDate(s, len, y, m, d)) {
                QDate date(y, m, d);
                if (date.isValid()) return Value(date);
            }
            return Value(QString::fromLatin1(s, len)); // infinity, BC dates
        }
        // Reads the usual form by position and leaves the rest, such as text with an offset, to
        // the slower parseDateTime.
        case FieldType::Timestamp: {
            int y, m, d;
            // "YYYY-MM-DD HH:MM:SS[.ffffff]"
            if (len >= 19 && parseIsoDate(s, len, y, m, d) && s[10] == ' ' && s[13] == ':' && s[16] == ':') {
                const int hh = (s[11] - '0') * 10 + (s[12] - '0');
                const int mi = (s[14] - '0') * 10 + (s[15] - '0');
                const int ss = (s[17] - '0') * 10 + (s[18] - '0');
                int ms = 0;
                if (len > 20 && s[19] == '.') {
                    // Each digit weighs a tenth of the one before: ".5" gives 500 and ".123456"
                    // gives 100 + 20 + 3 = 123. The loop stops after three digits, so the rest is
                    // cut off.
                    int scale = 100;
                    for (int i = 20; i < len && i < 23 && s[i] >= '0' && s[i] <= '9'; ++i, scale /= 10)
                        ms += (s[i] - '0') * scale;
                }
                // True only when nothing but fraction digits follows the seconds. Without this
                // test 10:00:00+02 would be taken as 10:00 local time and its offset lost.
                const bool plain =
                    len == 19 ||
                    (s[19] == '.' && std::all_of(s + 20, s + len, [](char c) { return c >= '0' && c <= '9'; }));
                if (plain) {
                    QDateTime dt(QDate(y, m, d), QTime(hh, mi, ss, ms));
                    if (dt.isValid()) return Value(dt);
                }
            }
            // Applies an offset if there is one; text such as infinity gives no valid time and is
            // kept as it came.
            QDateTime d2 = parseDateTime(QString::fromLatin1(s, len));
            if (d2.isValid()) return Value(d2);
            return Value(QString::fromLatin1(s, len));
        }
        case FieldType::Bytes: {
            // hex format: \x0a0b...
            if (len >= 2 && s[0] == '\\' && s[1] == 'x') return Value(QByteArray::fromHex(QByteArray(s + 2, len - 2)));
            // QByteArray copies the bytes, so the value does not depend on the buffer s
            // afterwards.
            return Value(QByteArray(s, len));
        }
        default:
            return Value(QString::fromUtf8(s, len));
    }
}

} // namespace qir
