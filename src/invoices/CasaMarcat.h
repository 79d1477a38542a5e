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

// `BON.txt`; nothing for a return (no file is written).
std::optional<QByteArray> fisierBon(const Bon& b);
// `casa.txt`, first variant ('DATPRINT') or second ('FPRINT', 'FPRINT2', 'FPRINT3').
QByteArray fisierCasa(const Bon& b, bool fprint);
// The file a program writes: "BON.txt", "casa.txt", or empty for an unknown program.
QString numeFisier(const QString& programCasa);

} // namespace qir::casa
