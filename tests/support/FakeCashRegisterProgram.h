#pragma once
// The outside cash-register program as it reads its files, for tests: the
// total its register charges for a `BON.txt` or a `casa.txt` (invoices/
// CasaMarcat.h). Every sale is charged price x quantity rounded to the ban;
// BON.txt's "!" takes off whole lei, its "-"/"+" records hundredths, and its
// "<" record is the total announced; casa.txt's "C" record adds its signed
// amount.
#include "core/Decimal.h"
#include <QByteArray>
#include <QStringList>

namespace qir::test {

struct RegisterReceipt {
    Decimal total; // what the register charges
    Decimal announced; // BON.txt: the "<" record
    int sales = 0, corrections = 0;
};

inline RegisterReceipt readBonTxt(const QByteArray& file) {
    using R = Decimal::Rounding;
    RegisterReceipt r;
    for (const QString& line : QString::fromLocal8Bit(file).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const QChar c = line.at(0);
        if (c == QLatin1Char('!')) {
            r.total -= Decimal::parse(line.mid(1));
        } else if (c == QLatin1Char('-') || c == QLatin1Char('+')) {
            const Decimal v = Decimal::divide(Decimal::parse(line.mid(1)), Decimal(100), 2);
            r.total += c == QLatin1Char('+') ? v : -v;
            ++r.corrections;
        } else if (c == QLatin1Char('<')) {
            r.announced = Decimal::divide(Decimal::parse(line.mid(1)), Decimal(100), 2);
        } else {
            const QStringList f = line.split(QLatin1Char(','));
            const Decimal price = Decimal::divide(Decimal::parse(f.value(2)), Decimal(100), 2);
            r.total += (Decimal::parse(f.value(1)) * price).rounded(2, R::HalfUp);
            ++r.sales;
        }
    }
    return r;
}

inline Decimal numberOf(const QString& s) {
    QString t = s.trimmed();
    if (t.startsWith(QLatin1String("-."))) t.insert(1, QLatin1Char('0'));
    if (t.startsWith(QLatin1Char('.'))) t.prepend(QLatin1Char('0'));
    return Decimal::parse(t);
}

inline RegisterReceipt readCasaTxt(const QByteArray& file) {
    using R = Decimal::Rounding;
    RegisterReceipt r;
    for (const QString& line : QString::fromLocal8Bit(file).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char(';'));
        if (line.startsWith(QLatin1Char('S'))) {
            r.total += (numberOf(f.value(2)) * numberOf(f.value(3))).rounded(2, R::HalfUp);
            ++r.sales;
        } else if (line.startsWith(QLatin1Char('C'))) {
            r.total += numberOf(f.value(1));
            ++r.corrections;
        }
    }
    return r;
}

} // namespace qir::test
