/*
 * Turns cell values into text by picture formats. A number picture is split into sections, the
 * section that fits the sign of the rounded value is parsed into a Picture, and render() lays the
 * unsigned digits into it; the sign is added separately or written by the section. Date pictures
 * are instead translated into Qt's syntax and left to Qt. formatValue() is the entry for cells and
 * picks the route by the value's type, not by the format.
 */
#include "core/grid/DisplayFormat.h"
#include <QStringList>
#include <cmath>

namespace qir::grid {
namespace {

// Splits a picture on ';' outside quotes.
QStringList splitSections(const QString& fmt) {
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : fmt) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            cur += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            // Quotes stay in the section: parsePicture() needs them to tell text from
            // placeholders, and a section of '' must not count as empty.
            cur += c;
        } else if (c == u';') {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

struct Picture {
    QString prefix, suffix;
    int intMin = 0; // '0' digits before the point
    int fracMin = 0; // '0' digits after the point
    int fracMax = 0; // '0' and '#' digits after the point
    bool thousands = false;
    bool hasDigits = false;
};

// The first placeholder, point or comma closes the prefix, and text after the last placeholder
// becomes the suffix. "$,0.00 net" gives prefix "$", thousands on, intMin 1, fracMin and fracMax
// 2, suffix " net".
Picture parsePicture(const QString& s) {
    Picture p;
    bool afterPoint = false;
    QChar quote;
    QString pending; // literal text seen since the last placeholder
    for (QChar c : s) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                pending += c;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            continue;
        }
        if (c == u'0' || c == u'#') {
            if (!p.hasDigits) p.prefix = pending;
            pending.clear();
            p.hasDigits = true;
            if (afterPoint) {
                ++p.fracMax;
                // A required digit makes the optional ones before it required too: "0.#0" has
                // fracMin 2.
                if (c == u'0') p.fracMin = p.fracMax;
            } else if (c == u'0') {
                ++p.intMin;
            }
        } else if (c == u'.') {
            if (!p.hasDigits) {
                p.prefix = pending;
                pending.clear();
                p.hasDigits = true;
            }
            afterPoint = true;
        } else if (c == u',') {
            if (!p.hasDigits) {
                p.prefix = pending;
                pending.clear();
                p.hasDigits = true;
            }
            if (!afterPoint) p.thousands = true;
        } else {
            pending += c;
        }
    }
    // Without a placeholder the whole section is literal text, which render() returns in place of
    // the number.
    if (p.hasDigits)
        p.suffix = pending;
    else
        p.prefix = pending;
    return p;
}

// Digits of |v| rounded to `frac` places, as "int.frac" (no sign).
QString absDigits(const Decimal& v, int frac) {
    Decimal a = v.sign() < 0 ? -v : v;
    QString t = a.rounded(frac, Decimal::Rounding::HalfUp).toString();
    return t;
}

// Expects digits already rounded to fracMax places. With "#.0##", "0.500" loses its optional zeros
// and its lone integer zero and becomes ".5".
QString render(const Picture& p, const QString& digits, NumberSeparators sep) {
    if (!p.hasDigits) return p.prefix;
    QString ip = digits, fp;
    int dot = digits.indexOf(u'.');
    if (dot >= 0) {
        ip = digits.left(dot);
        fp = digits.mid(dot + 1);
    }
    while (fp.size() < p.fracMax) fp += u'0';
    fp.truncate(p.fracMax);
    while (fp.size() > p.fracMin && fp.endsWith(u'0')) fp.chop(1);
    // leading zeros beyond the required digits are dropped
    int i = 0;
    while (i < ip.size() - 1 && ip[i] == u'0') ++i;
    ip = ip.mid(i);
    if (ip == u"0" && p.intMin == 0) ip.clear();
    while (ip.size() < p.intMin) ip.prepend(u'0');
    // Grouping follows the padding, so filled-in zeros are grouped as well: 5 with ",0000" is
    // "0,005". A separator goes where a multiple of three digits remains.
    if (p.thousands && ip.size() > 3) {
        QString g;
        int n = int(ip.size());
        for (int k = 0; k < n; ++k) {
            if (k > 0 && (n - k) % 3 == 0) g += sep.thousands;
            g += ip[k];
        }
        ip = g;
    }
    QString out = p.prefix + ip;
    if (!fp.isEmpty()) out += sep.decimal + fp;
    return out + p.suffix;
}

bool digitsZero(const QString& d) {
    for (QChar c : d)
        if (c.isDigit() && c != u'0') return false;
    return true;
}

} // namespace

// The sections are optional: a missing or empty second or third one falls back to the first.
QString formatDecimal(const Decimal& v, const QString& format, NumberSeparators sep) {
    if (format.isEmpty()) return v.toString();
    const QStringList sections = splitSections(format);
    const Picture p0 = parsePicture(sections[0]);
    const QString d0 = absDigits(v, p0.fracMax);
    // Zero is judged after rounding to the first section's places and before the sign is looked
    // at, so -0.004 with "0.00" is "0.00", without a minus.
    if (digitsZero(d0)) {
        if (sections.size() >= 3 && !sections[2].isEmpty()) {
            Picture pz = parsePicture(sections[2]);
            return render(pz, absDigits(Decimal(0), pz.fracMax), sep);
        }
        return render(p0, d0, sep);
    }
    if (v.sign() < 0) {
        if (sections.size() >= 2 && !sections[1].isEmpty()) {
            Picture pn = parsePicture(sections[1]);
            // Rounded afresh from v, as this section may have other places: -12.5 with "0.0;(0)"
            // is "(13)".
            return render(pn, absDigits(v, pn.fracMax), sep);
        }
        // The minus goes before the prefix: -5 with "$0" is "-$5".
        return u'-' + render(p0, d0, sep);
    }
    return render(p0, d0, sep);
}

QString formatDouble(double v, const QString& format, NumberSeparators sep) {
    if (std::isnan(v) || std::isinf(v)) return QString::number(v);
    if (format.isEmpty()) return QString::number(v, 'g', 15);
    if (std::fabs(v) < 1e15) return formatDecimal(Decimal::fromDouble(v, 9), format, sep);
    // very large values: plain digits, then the same rendering
    const QStringList sections = splitSections(format);
    Picture p = parsePicture(sections[0]);
    QString d = QString::number(std::fabs(v), 'f', p.fracMax);
    // Values here are at least 1e15 in size, so the zero section cannot apply.
    if (v < 0) {
        if (sections.size() >= 2 && !sections[1].isEmpty()) {
            Picture pn = parsePicture(sections[1]);
            return render(pn, QString::number(std::fabs(v), 'f', pn.fracMax), sep);
        }
        return u'-' + render(p, d, sep);
    }
    return render(p, d, sep);
}

namespace {
// Reads runs of one letter, ignoring case, and clips them to lengths Qt knows. "dd.mm.yyyy hh:mm"
// becomes "dd.MM.yyyy HH:mm": the first mm follows a day, the second an hour.
QString toQtDatePicture(const QString& f) {
    QString out;
    bool afterHour = false;
    for (int i = 0; i < f.size();) {
        QChar c = f[i];
        if (c == u'\'' || c == u'"') {
            int j = f.indexOf(c, i + 1);
            if (j < 0) j = int(f.size());
            // Qt quotes text with single quotes only, so both kinds end up as those; an unclosed
            // quote runs to the end.
            out += u'\'' + f.mid(i + 1, j - i - 1) + u'\'';
            i = j + 1;
            continue;
        }
        if (!c.isLetter()) {
            // afterHour is left alone, so the colon in "hh:mm" does not turn the minutes into a
            // month.
            out += c;
            ++i;
            continue;
        }
        int j = i;
        QChar lc = c.toLower();
        while (j < f.size() && f[j].toLower() == lc) ++j;
        int n = j - i;
        switch (lc.unicode()) {
            case 'd':
                out += QString(qMin(n, 4), u'd');
                afterHour = false;
                break;
            case 'm':
                // Only a lower-case m can mean minutes; "MM" stays the month even after an hour.
                if (afterHour && c == u'm') {
                    out += n >= 2 ? u"mm" : u"m";
                    afterHour = false;
                } else
                    out += QString(qMin(n, 4), u'M');
                break;
            case 'n':
                out += n >= 2 ? u"mm" : u"m";
                break;
            case 'y':
                out += n <= 2 ? u"yy" : u"yyyy";
                afterHour = false;
                break;
            case 'h':
                out += n >= 2 ? u"HH" : u"H";
                afterHour = true;
                break;
            case 's':
                out += n >= 2 ? u"ss" : u"s";
                afterHour = false;
                break;
            case 'z':
                out += u"zzz";
                break;
            default:
                // Other letters are quoted so that Qt does not take them for fields of its own.
                out += u'\'' + f.mid(i, n) + u'\'';
                break;
        }
        i = j;
    }
    return out;
}
} // namespace

// The first telling character decides: "0.00 m" is a number picture because its 0 comes before the
// m. With none of them the answer is false.
bool isDateFormat(const QString& format) {
    for (QChar c : format) {
        QChar l = c.toLower();
        if (l == u'd' || l == u'y' || l == u'h' || l == u'm') return true;
        if (c == u'0' || c == u'#') return false;
    }
    return false;
}

QString formatDateTime(const QDateTime& v, const QString& format) {
    if (!v.isValid()) return {};
    if (format.isEmpty()) return v.toString(u"dd.MM.yyyy HH:mm:ss");
    return v.toString(toQtDatePicture(format));
}

QString formatDate(const QDate& v, const QString& format) {
    if (!v.isValid()) return {};
    if (format.isEmpty()) return v.toString(u"dd.MM.yyyy");
    return v.toString(toQtDatePicture(format));
}

QString formatValue(const Value& v, const QString& format, NumberSeparators sep) {
    if (v.isNull()) return {};
    switch (v.type()) {
        case FieldType::Int:
        case FieldType::BigInt:
            // Integers go through Decimal rather than double, which could not hold large 64-bit
            // values exactly.
            return format.isEmpty() ? v.asString() : formatDecimal(Decimal(v.asInt64()), format, sep);
        case FieldType::Decimal:
            // without a picture a decimal shows no trailing fraction zeros
            // (21.0000 is "21", 4.970000 is "4.97"); the stored value keeps its scale
            return format.isEmpty() ? v.asDecimal().normalized().toString() : formatDecimal(v.asDecimal(), format, sep);
        case FieldType::Double:
            return formatDouble(v.asDouble(), format, sep);
        case FieldType::Bool:
            return v.asBool() ? QStringLiteral("True") : QStringLiteral("False");
        case FieldType::Date:
            return formatDate(v.asDate(), format);
        case FieldType::Timestamp:
            return formatDateTime(v.asDateTime(), format);
        default:
            return v.asString();
    }
}

} // namespace qir::grid
