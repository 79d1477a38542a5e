#pragma once
// The readings of what an operator typed in a courier window, shared by the
// couriers that check their values before any request: whole counts,
// amounts (a comma or a dot as separator) and the amounts' travelling text.
#include "core/Decimal.h"
#include <QString>
#include <optional>

namespace qir::courier_checks {

// The longest recipient name or contact person any courier is sent.
inline constexpr int kMaxNume = 160;

// A whole number as typed (blanks around allowed); nothing when it is not one.
inline std::optional<int> wholeNumber(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// An amount typed with a comma or a dot; nothing when it is not a number.
inline std::optional<Decimal> amount(const QString& text) {
    return Decimal::tryParse(QString(text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')));
}

// An amount as it travels: 2 decimals, a dot.
inline QString amountText(const Decimal& d) { return d.rounded(2).withScale(2).toString(); }

// The refusal of a name over kMaxNume characters, or empty.
inline QString nameTooLong(const QString& nume, const QString& persoanaContact) {
    if (nume.trimmed().size() > kMaxNume)
        return QStringLiteral("Numele destinatarului este prea lung (maxim %1 caractere)").arg(kMaxNume);
    if (persoanaContact.trimmed().size() > kMaxNume)
        return QStringLiteral("Persoana de contact este prea lunga (maxim %1 caractere)").arg(kMaxNume);
    return {};
}

// The counts and amounts of a parcel form that the SOAP couriers read first.
struct ParcelNumbers {
    int colete = 0, plicuri = 0, greutate = 0;
    Decimal declarata, ramburs;
};

// The refusal of the first of them that does not read, in the order the
// couriers check them (empty when all read; `out` then holds them).
inline QString parcelNumbersRefusal(const QString& colete, const QString& plicuri, const QString& greutate,
                                    const QString& declarata, const QString& ramburs, ParcelNumbers& out) {
    const std::optional<int> c = wholeNumber(colete), p = wholeNumber(plicuri), g = wholeNumber(greutate);
    if (!c) return QStringLiteral("eroare nrColete. trebuie sa fie intreg");
    if (!p) return QStringLiteral("eroare nrPlicuri. trebuie sa fie intreg");
    if (!g) return QStringLiteral("eroare greutateTotala. trebuie sa fie intreg");
    const std::optional<Decimal> d = amount(declarata), r = amount(ramburs);
    if (!d) return QStringLiteral("eroare valoareDeclarata. trebuie sa fie double");
    if (!r) return QStringLiteral("eroare valoareRamburs. trebuie sa fie double");
    out = {*c, *p, *g, *d, *r};
    return {};
}

} // namespace qir::courier_checks
