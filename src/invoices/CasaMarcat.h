#pragma once
// The cash-register files of a receipt: the item file `BON.txt` of the
// 'ASID' program and the record file `casa.txt` of the 'DATPRINT' and
// 'FPRINT' programs. Pure: the receipt's lines in, the file's bytes out
// (records ended with CR LF, the decimal separator a point).
#include "core/Decimal.h"
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace qir::casa {

struct LinieBon {
    QString denScurta; // the article code cut to 14 characters
    Decimal cant;
    Decimal pretCuTva; // rounded to 2 decimals
    QString nrGrupaTva; // the VAT group of the rate
};

struct Bon {
    QString nrDoc;
    QDate dataDoc;
    Decimal valMon; // the invoice total
    QString emitent; // the current operator
    QString magazie; // the point of sale's warehouse (BON.txt)
    QList<LinieBon> linii;
    bool retur() const; // any line with a negative quantity
};

// The formats of the records: "0000.000", "00000000" (whole hundredths), "000", "#.00", "#.000".
QString zero4_3(const Decimal& d);
QString sute8(const Decimal& d);
QString zero3(const Decimal& d);
QString diez(const Decimal& d, int decimals);

// The register charges each sale record as its price with VAT (to the ban)
// times its quantity (3 decimals), rounded to the ban; the sum of those can
// differ from the invoice's total, whose values come from the exact prices.
// Both files then carry one correction record of the difference, so that
// the register's total is the invoice's:
//   BON.txt   after the items and the "!" discount record, before the "<"
//             total: "-" (discount) or "+" (surcharge) and the amount in
//             whole hundredths, "00000000"; the "!" discount counts as
//             written (whole lei).
//   casa.txt  after the sale records, before "T": "C" + the record head +
//             the signed amount "#.00" + ";" (below 0 a discount, above 0 a
//             surcharge). A return's single "CVF" record already carries the
//             invoice's total: no correction.
// `BON.txt`; nothing for a return (no file is written).
std::optional<QByteArray> fisierBon(const Bon& b);
// `casa.txt`, first variant ('DATPRINT') or second ('FPRINT', 'FPRINT2', 'FPRINT3').
QByteArray fisierCasa(const Bon& b, bool fprint);
// The file a program writes: "BON.txt", "casa.txt", or empty for an unknown program.
QString numeFisier(const QString& programCasa);

} // namespace qir::casa
