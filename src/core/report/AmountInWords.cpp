#include "core/report/AmountInWords.h"
#include "core/Dialogs.h"
#include <cmath>

namespace qir {

namespace {

const char* const kMasculine[20] = {"",
                                    "unu",
                                    "doi",
                                    "trei",
                                    "patru",
                                    "cinci",
                                    "sase",
                                    "sapte",
                                    "opt",
                                    "noua",
                                    "zece",
                                    "unsprezece",
                                    "doisprezece",
                                    "treisprezece",
                                    "paisprezece",
                                    "cinsprezece",
                                    "saisprezece",
                                    "saptisprezece",
                                    "optisprezece",
                                    "nouasprezece"};
const char* const kPlural[5] = {"", "", "mii", "milioane", "miliarde"};

QString masculine(int n) { return QString::fromLatin1(kMasculine[n]); }
// The form that goes before a feminine noun (mii, sute, and the plural of
// milioane and miliarde, which are feminine in the plural): "o", "doua",
// "douasprezece".
QString feminine(int n) {
    if (n == 1) return QStringLiteral("o");
    if (n == 2) return QStringLiteral("doua");
    if (n == 12) return QStringLiteral("douasprezece");
    return masculine(n);
}
// The tens word: "douazeci" ... "nouazeci", with sixty written "saizeci".
QString tens(int t) { return t == 6 ? QStringLiteral("sai") : feminine(t); }

} // namespace

QString TripletInLitere(const QString& group, int index) {
    if (group.size() != 3 || !group[0].isDigit() || !group[1].isDigit() || !group[2].isDigit() ||
        group[0].unicode() > '9' || group[1].unicode() > '9' || group[2].unicode() > '9')
        throw UserError(QStringLiteral("Grupul \"%1\" nu are exact trei cifre.").arg(group));
    if (index < 1 || index > 4) throw UserError(QStringLiteral("Indicele de grup %1 nu este intre 1 si 4.").arg(index));
    const int h = group[0].unicode() - '0', t = group[1].unicode() - '0', u = group[2].unicode() - '0';
    const int n = h * 100 + t * 10 + u, r = t * 10 + u;
    const QString name = QString::fromLatin1(kPlural[index]);
    if (n == 0) return {};
    if (n == 1) {
        switch (index) {
            case 1:
                return QStringLiteral("unu");
            case 2:
                return QStringLiteral("omie");
            case 3:
                return QStringLiteral("unmilion");
            default:
                return QStringLiteral("unmiliard");
        }
    }
    // Thousands, millions and thousands of millions count a feminine noun in
    // the plural (doua mii, douasprezece milioane, douazeci si doua de
    // miliarde); the units count the currency (doi lei).
    const auto word = [index](int k) { return index == 1 ? masculine(k) : feminine(k); };
    if (n < 20) return word(n) + name;
    const QString hundreds = h == 0 ? QString() : (h == 1 ? QStringLiteral("suta") : QStringLiteral("sute"));
    if (r >= 20) {
        const QString joiner = u != 0 ? QStringLiteral("zecisi") : QStringLiteral("zeci");
        const QString units = u == 1 ? masculine(u) : word(u);
        return feminine(h) + hundreds + tens(t) + joiner + units + name;
    }
    const QString teen = r == 1 ? masculine(r) : word(r);
    return feminine(h) + hundreds + teen + name;
}

QString NumarInLitere(const Decimal& amount, const QString& currency) {
    const Decimal rounded = amount.rounded(2, Decimal::Rounding::HalfEven).withScale(2);
    static const Decimal kMax = Decimal::parse(QStringLiteral("2147483647.99"));
    // A storno (a refund, a cancelled receipt) carries a negative amount: it
    // is written as "minus" before the words of its size.
    const bool negative = rounded.sign() < 0;
    const Decimal size = negative ? -rounded : rounded;
    if (size > kMax)
        throw UserError(QStringLiteral("Suma %1 nu poate fi scrisa in litere: se scriu sumele de la -2147483647.99 "
                                       "la 2147483647.99.")
                            .arg(amount.toString()));
    const long long whole = size.toLongLong(); // not negative: truncation is the floor
    const Decimal cents = (size - Decimal(whole)).withScale(2);
    const QString decimals = cents.toString().right(2);
    const QString digits = QStringLiteral("%1").arg(whole, 12, 10, QChar(u'0'));
    QString words = negative ? QStringLiteral("minus") : QString();
    for (int g = 0; g < 4; ++g) words += TripletInLitere(digits.mid(g * 3, 3), 4 - g);
    return words + u' ' + currency + u' ' + decimals + QStringLiteral(" %");
}

QString NumarInLitere(double amount, const QString& currency) {
    if (!std::isfinite(amount))
        throw UserError(QStringLiteral("Suma nu este un numar si nu poate fi scrisa in litere."));
    if (std::fabs(amount) > 1e15)
        throw UserError(QStringLiteral("Suma %1 nu poate fi scrisa in litere: se scriu sumele de la -2147483647.99 "
                                       "la 2147483647.99.")
                            .arg(amount, 0, 'f', 2));
    return NumarInLitere(Decimal::fromDouble(amount, 6), currency);
}

} // namespace qir
