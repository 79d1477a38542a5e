/*
 * Computes an invoice's amounts, discounts, due days and totals check without touching the
 * database, and maps the kinds of source line to SQL conditions. Line amounts pass through
 * exactValue and exactVat and are rounded once at the end, so lineValue, lineVat and calcValFact
 * agree to the cent. The source-line part goes from flags to a choice, from the choice to a name
 * or a condition, and from a name back to the condition.
 */
#include "invoices/InvoiceRules.h"
#include <cstdlib>

namespace qir::invoices {

namespace {
const Decimal kHundred(100);
// Kept to 12 decimals so that callers do the money rounding: 15 % of 19.99 is 2.9985 here.
Decimal pct(const Decimal& v, const Decimal& proc) { return Decimal::divide(v * proc, kHundred, 12); }
// the exact products (inputs without trailing zeros, so that no digit is
// dropped by the product's scale limit)
Decimal exactValue(const Decimal& cant, const Decimal& pret) { return cant.normalized() * pret.normalized(); }
// Multiplies by 0.01 instead of dividing by 100, which keeps the product exact.
Decimal exactVat(const Decimal& cant, const Decimal& pret, const Decimal& procTva) {
    return exactValue(cant, pret) * procTva.normalized() * Decimal::parse(QStringLiteral("0.01"));
}
} // namespace

Decimal lineValue(const Decimal& cant, const Decimal& pret) {
    // An exact half goes to the even cent: 2.5 * 0.05 = 0.125 gives 0.12, while 0.135 gives 0.14.
    return exactValue(cant, pret).rounded(2, Decimal::Rounding::HalfEven);
}

Decimal lineVat(const Decimal& cant, const Decimal& pret, const Decimal& procTva) {
    // Taken from the exact product, not from the rounded line value. For 0.5 * 0.37 at 19 %,
    // 0.03515 gives 0.04; starting from the rounded value 0.18 would give 0.03.
    return exactVat(cant, pret, procTva).rounded(2, Decimal::Rounding::HalfEven);
}

Decimal discountedPrice(const Decimal& pret, const Decimal& proc) {
    return (pret - pct(pret, proc)).rounded(2, Decimal::Rounding::HalfEven);
}

DiscountLine singleDiscountLine(const QList<InvoiceLine>& lines, const Decimal& proc, const Decimal& valMon) {
    Decimal sum;
    for (const InvoiceLine& l : lines) sum += pct(l.cant * l.pret, proc);
    // Rounded once over the whole sum, so the cents of single lines are not rounded one by one.
    sum = sum.rounded(2, Decimal::Rounding::HalfEven);
    // Lines worth 100 and 50 at 10 % give price 15, quantity -1. On a negative invoice of -150 the
    // sum is -15, so the line is price 15, quantity 1, and the total moves to -135. A zero value
    // takes the second form too.
    if (valMon.sign() > 0) return {sum, Decimal(-1)};
    return {-sum, Decimal(1)};
}

int dueDays(const QDate& dataDoc, const QDate& dataScadenta) {
    // A missing date counts as no days rather than as an error.
    if (!dataDoc.isValid() || !dataScadenta.isValid()) return 0;
    return int(std::llabs(dataDoc.daysTo(dataScadenta)));
}

QDate dueDate(const QDate& dataDoc, int days) { return dataDoc.isValid() ? dataDoc.addDays(days) : QDate(); }

bool roundingNeedsDenomination(const QDate& dataDoc) { return dataDoc < QDate(2005, 7, 1); }

TotalsCheck calcValFact(const HeaderTotals& header, const QList<InvoiceLine>& lines, const QDate& dataDoc,
                        bool denominated) {
    // Whole lei need both conditions: an early date and no denomination. Otherwise the scale is
    // the cent.
    const int scale = (roundingNeedsDenomination(dataDoc) && !denominated) ? 0 : 2;
    TotalsCheck t;
    for (const InvoiceLine& l : lines) {
        const Decimal marfa = exactValue(l.cant, l.pret).rounded(scale, Decimal::Rounding::HalfEven);
        const Decimal tva = exactVat(l.cant, l.pret, l.procTva).rounded(scale, Decimal::Rounding::HalfEven);
        t.marfaSum += marfa;
        t.tvaSum += tva;
        // The document sum adds the rounded parts. A line of 3 * 1.50 at 19 % gives 4.50 and 0.86,
        // so 5.36; a header of 5.35 then shows difDoc = -0.01.
        t.docSum += marfa + tva;
    }
    t.difDoc = header.valMon - t.docSum;
    t.difMarfa = header.valMonMarfa - t.marfaSum;
    t.difTva = header.valMonTva - t.tvaSum;
    return t;
}

SourceLines sourceLines(bool articleAdvance, bool articleGuarantee, bool lineAdvance, bool withInvoices) {
    SourceLines s = withInvoices ? SourceLines::OrdinaryAndInvoices : SourceLines::Ordinary;
    // The order of these tests is the precedence: an article flagged both as advance and as
    // guarantee ends as Guarantee, and withInvoices counts only when no flag is set.
    if (articleAdvance || lineAdvance) s = SourceLines::Advance;
    if (articleGuarantee) s = SourceLines::Guarantee;
    return s;
}

QString sourceLinesCondition(SourceLines s) {
    switch (s) {
        case SourceLines::Ordinary:
            return QStringLiteral("doc_poz.tip_doc in ('Contr_C', 'Cmd_C', 'AVZ_C')");
        case SourceLines::OrdinaryAndInvoices:
            return QStringLiteral("doc_poz.tip_doc in ('Contr_C', 'Cmd_C', 'FactCI', 'AVZ_C')");
        case SourceLines::Advance:
            return QStringLiteral("(articol.da_nu_avans or doc_poz.da_nu_avans)");
        case SourceLines::Guarantee:
            return QStringLiteral("articol.da_nu_garantie");
    }
    return {};
}

namespace {
// The lookup by name walks this list, so a new choice must be added here as well as to both
// switches, or its name finds no condition.
constexpr SourceLines kAllSourceLines[] = {SourceLines::Ordinary, SourceLines::OrdinaryAndInvoices,
                                           SourceLines::Advance, SourceLines::Guarantee};
} // namespace

QString sourceLinesName(SourceLines s) {
    switch (s) {
        case SourceLines::Ordinary:
            return QStringLiteral("ordinare");
        case SourceLines::OrdinaryAndInvoices:
            return QStringLiteral("ordinare_facturi");
        case SourceLines::Advance:
            return QStringLiteral("avans");
        case SourceLines::Guarantee:
            return QStringLiteral("garantie");
    }
    return {};
}

QString sourceLinesCondition(const QString& name) {
    // Matches against sourceLinesName, so the names are written in one place: "avans" finds
    // Advance and returns its condition. The match is case-sensitive.
    for (SourceLines s : kAllSourceLines)
        if (sourceLinesName(s) == name) return sourceLinesCondition(s);
    return {};
}

} // namespace qir::invoices
