/*
 * Turns a receipt into the records a cash-register program reads, either the item file or the
 * record file. The register computes its own total from the rounded prices and quantities, so both
 * builders repeat that arithmetic while they write the lines and then close the gap to the invoice
 * total with one correction record. A return takes another path in each: no file at all, or a
 * single record for the whole amount.
 */
#include "invoices/CasaMarcat.h"

namespace qir::casa {

namespace {
const char* kCrLf = "\r\n";

// integer and fraction digits of |d| rounded to `decimals`
QString digits(const Decimal& d, int decimals, int minInt) {
    // The sign is taken after rounding, so -0.001 at 2 decimals gives ".00" without a minus. The
    // padding counts integer digits alone and cuts nothing: 12345.6 at 3 decimals stays
    // "12345.600" even when minInt is 4.
    const Decimal r = d.rounded(decimals, Decimal::Rounding::HalfUp);
    QString s = (r.sign() < 0 ? -r : r).withScale(decimals).toString();
    QString intPart = s.section(QLatin1Char('.'), 0, 0);
    const QString frac = s.section(QLatin1Char('.'), 1);
    if (minInt == 0 && intPart == QLatin1String("0")) intPart.clear();
    while (intPart.size() < minInt) intPart.prepend(QLatin1Char('0'));
    QString out = decimals > 0 ? intPart + QLatin1Char('.') + frac : intPart;
    if (r.sign() < 0) out.prepend(QLatin1Char('-'));
    return out;
}
// What the register charges for a sale record: the price with VAT as written
// (to the ban) times the quantity as written (3 decimals), to the ban.
Decimal suma(const LinieBon& l) {
    // Both factors are rounded before the product, as the record shows them: 9.99 times 0.333 is
    // 3.32667, charged as 3.33.
    return (l.pretCuTva.rounded(2, Decimal::Rounding::HalfUp) * l.cant.rounded(3, Decimal::Rounding::HalfUp))
        .rounded(2, Decimal::Rounding::HalfUp);
}
} // namespace

bool Bon::retur() const {
    for (const LinieBon& l : linii)
        if (l.cant.sign() < 0) return true;
    return false;
}

QString zero4_3(const Decimal& d) { return digits(d, 3, 4); }
QString sute8(const Decimal& d) { return digits(d * Decimal(100), 0, 8); }
QString zero3(const Decimal& d) { return digits(d, 0, 3); }
QString diez(const Decimal& d, int decimals) { return digits(d, decimals, 0); }

std::optional<QByteArray> fisierBon(const Bon& b) {
    if (b.retur()) return std::nullopt;
    QByteArray out;
    Decimal discount;
    Decimal items; // what the register charges
    for (const LinieBon& l : b.linii) {
        if (l.cant.sign() > 0) {
            const QString rec = l.denScurta.leftJustified(20, QLatin1Char(' ')) + QLatin1Char(',') + zero4_3(l.cant) +
                                QLatin1Char(',') + sute8(l.pretCuTva) + QLatin1Char(',') + b.magazie;
            out += rec.toLocal8Bit() + kCrLf;
            items += suma(l);
        } else if (l.cant.isZero()) {
            // A line of quantity zero carries a discount amount in its price; it gets no item
            // record and is added up for the "!" record.
            discount += l.pretCuTva;
        }
    }
    if (discount.sign() > 0) {
        out += (QStringLiteral("!") + zero3(discount)).toLocal8Bit() + kCrLf;
        // The register takes off the whole lei printed, not the exact discount. Items of 100.00
        // with a discount of 12.50 and a total of 87.50 print "!013", leave 87.00 here, and so
        // need "+00000050" below.
        items -= discount.rounded(0, Decimal::Rounding::HalfUp);
    }
    const Decimal diff = b.valMon.rounded(2, Decimal::Rounding::HalfUp) - items;
    if (!diff.isZero())
        out += (QLatin1Char(diff.sign() > 0 ? '+' : '-') + sute8(diff.sign() > 0 ? diff : -diff)).toLocal8Bit() + kCrLf;
    out += (QStringLiteral("<") + sute8(b.valMon)).toLocal8Bit() + kCrLf;
    return out;
}

QByteArray fisierCasa(const Bon& b, bool fprint) {
    const QString head = fprint ? QStringLiteral(",1,______,_,__;") : QStringLiteral(",1,,,;");
    QStringList rec;
    rec << QStringLiteral("H") + head;
    rec << QStringLiteral("P") + head + QStringLiteral("Nr:") + b.nrDoc + QLatin1Char('/') +
               b.dataDoc.toString(QStringLiteral("dd.MM")) + QStringLiteral(";Ca:") + b.emitent + QLatin1Char('(') +
               QString::number(b.linii.size()) + QStringLiteral(");;;;");
    if (b.retur()) {
        rec << QStringLiteral("S") + head + QStringLiteral("CVF:") + b.nrDoc + QLatin1Char(';') + diez(b.valMon, 2) +
                   QStringLiteral(";1.000;1;1;1;0;0;");
    } else {
        Decimal items; // what the register charges
        for (const LinieBon& l : b.linii) {
            rec << QStringLiteral("S") + head + l.denScurta + QLatin1Char(';') + diez(l.pretCuTva, 2) +
                       QLatin1Char(';') + diez(l.cant, 3) + QStringLiteral(";1;1;") + l.nrGrupaTva +
                       QStringLiteral(";0;0;");
            // A line of quantity zero adds nothing here, so an amount it takes off the invoice
            // total reaches the register through the "C" record.
            items += suma(l);
        }
        const Decimal diff = b.valMon.rounded(2, Decimal::Rounding::HalfUp) - items;
        if (!diff.isZero()) rec << QStringLiteral("C") + head + diez(diff, 2) + QLatin1Char(';');
    }
    rec << QStringLiteral("T") + head + (fprint ? QStringLiteral("0;;;;;") : QString());
    rec << QStringLiteral("F") + head;
    QByteArray out;
    for (const QString& r : rec) out += r.toLocal8Bit() + kCrLf;
    return out;
}

QString numeFisier(const QString& programCasa) {
    if (programCasa == QLatin1String("ASID")) return QStringLiteral("BON.txt");
    if (programCasa == QLatin1String("DATPRINT") || programCasa == QLatin1String("FPRINT") ||
        programCasa == QLatin1String("FPRINT2") || programCasa == QLatin1String("FPRINT3"))
        return QStringLiteral("casa.txt");
    return {};
}

} // namespace qir::casa
