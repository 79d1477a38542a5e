#include "core/report/AmountInWords.h"
#include "core/Dialogs.h"
#include <cmath>

namespace qir {

namespace {

const char* const kMasculine[20] = {"",           "unu",          "doi",           "trei",
                                    "patru",      "cinci",        "sase",          "sapte",
                                    "opt",        "noua",         "zece",          "unsprezece",
                                    "doisprezece", "treisprezece", "paisprezece",  "cinsprezece",
                                    "saisprezece", "saptisprezece", "optisprezece", "nouasprezece"};
const char* const kPlural[5] = {"", "", "mii", "milioane", "miliarde"};

QString masculine(int n) { return QString::fromLatin1(kMasculine[n]); }
QString feminine(int n) {
    if (n == 1) return QStringLiteral("o");
    if (n == 2) return QStringLiteral("doua");
    return masculine(n);
}

} // namespace

QString TripletInLitere(const QString& group, int index) {
    if (group.size() != 3 || !group[0].isDigit() || !group[1].isDigit() || !group[2].isDigit() ||
        group[0].unicode() > '9' || group[1].unicode() > '9' || group[2].unicode() > '9')
        throw UserError(QStringLiteral("Grupul \"%1\" nu are exact trei cifre.").arg(group));
    if (index < 1 || index > 4)
        throw UserError(QStringLiteral("Indicele de grup %1 nu este intre 1 si 4.").arg(index));
    const int h = group[0].unicode() - '0', t = group[1].unicode() - '0', u = group[2].unicode() - '0';
    const int n = h * 100 + t * 10 + u, r = t * 10 + u;
    const QString name = QString::fromLatin1(kPlural[index]);
    if (n == 0) return {};
    if (n == 1) {
        switch (index) {
        case 1: return QStringLiteral("unu");
        case 2: return QStringLiteral("omie");
        case 3: return QStringLiteral("unmilion");
        default: return QStringLiteral("unmiliard");
        }
    }
    if (n < 20) return masculine(n) + name;
    const QString hundreds = h == 0 ? QString() : (h == 1 ? QStringLiteral("suta") : QStringLiteral("sute"));
    if (r >= 20) {
        const QString joiner = u != 0 ? QStringLiteral("zecisi") : QStringLiteral("zeci");
        const QString units = (index != 1 && u == 2) ? feminine(u) : masculine(u);
        return feminine(h) + hundreds + feminine(t) + joiner + units + name;
    }
    const QString teen = (index != 1 && u == 2) ? feminine(r) : masculine(r);
    return feminine(h) + hundreds + teen + name;
}

QString NumarInLitere(const Decimal& amount, const QString& currency) {
    const Decimal rounded = amount.rounded(2, Decimal::Rounding::HalfEven).withScale(2);
    static const Decimal kMax = Decimal::parse(QStringLiteral("2147483647.99"));
    if (rounded.sign() < 0 || rounded > kMax)
        throw UserError(QStringLiteral("Suma %1 nu poate fi scrisa in litere: se scriu sumele de la 0 la "
                                       "2147483647.99.")
                            .arg(amount.toString()));
    const long long whole = rounded.toLongLong(); // not negative: truncation is the floor
    const Decimal cents = (rounded - Decimal(whole)).withScale(2);
    const QString decimals = cents.toString().right(2);
    const QString digits = QStringLiteral("%1").arg(whole, 12, 10, QChar(u'0'));
    QString words;
    for (int g = 0; g < 4; ++g) words += TripletInLitere(digits.mid(g * 3, 3), 4 - g);
    return words + u' ' + currency + u' ' + decimals + QStringLiteral(" %");
}

QString NumarInLitere(double amount, const QString& currency) {
    if (!std::isfinite(amount))
        throw UserError(QStringLiteral("Suma nu este un numar si nu poate fi scrisa in litere."));
    if (std::fabs(amount) > 1e15)
        throw UserError(QStringLiteral("Suma %1 nu poate fi scrisa in litere: se scriu sumele de la 0 la "
                                       "2147483647.99.")
                            .arg(amount, 0, 'f', 2));
    return NumarInLitere(Decimal::fromDouble(amount, 6), currency);
}

} // namespace qir
