#pragma once
// The invoice's own arithmetic, as pure functions (exact decimals): the
// discount on every price, the single discount line, the square-metre to
// whole-box rounding of a line, the due days and the totals check.
#include "app/families/DocRules.h"
#include "core/Decimal.h"
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace qir::invoices {

// A price lowered by a percentage: pret * (1 - proc / 100), 2 decimals, half to even.
Decimal discountedPrice(const Decimal& pret, const Decimal& proc);

// One line of an invoice as the discount and the totals check read it.
struct InvoiceLine {
    Decimal cant, pret, procTva;
};

// The single discount line for a percentage: the sum over the lines of
// cant * pret * proc / 100 (2 decimals, half to even); priced at the sum with
// quantity -1 when the invoice's value is positive, else at minus the sum
// with quantity 1.
struct DiscountLine {
    Decimal pret, cant;
};
DiscountLine singleDiscountLine(const QList<InvoiceLine>& lines, const Decimal& proc, const Decimal& valMon);

// The square-metre lines in whole boxes: shared with the other editors.
using docrules::Boxes;
using docrules::roundToBoxes;

// The whole days between the invoice's date and its due date (absolute),
// and the due date that many days after the invoice's date.
int dueDays(const QDate& dataDoc, const QDate& dataScadenta);
QDate dueDate(const QDate& dataDoc, int days);

// A line's amounts as the invoice states them everywhere (the database's
// header totals, the print, the totals check, the e-invoice): its value
// cant * pret and its VAT cant * pret * proc_tva / 100, each rounded to
// 2 decimals with an exact half to the even cent. Exact before rounding.
Decimal lineValue(const Decimal& cant, const Decimal& pret);
Decimal lineVat(const Decimal& cant, const Decimal& pret, const Decimal& procTva);

// The totals check: the header's values less the sums of the lines, each
// line's value and VAT rounded as lineValue and lineVat do (to whole lei,
// halves to even, for a document dated before 2005-07-01 of a company
// without the denomination date), then summed. The database keeps its
// header by the same rule, so a header that agrees with its lines shows
// three zero differences.
struct TotalsCheck {
    Decimal docSum, marfaSum, tvaSum; // from the lines
    Decimal difDoc, difMarfa, difTva; // header - lines
};
struct HeaderTotals {
    Decimal valMon, valMonMarfa, valMonTva;
};
TotalsCheck calcValFact(const HeaderTotals& header, const QList<InvoiceLine>& lines, const QDate& dataDoc,
                        bool denominated = true);
// Whether the company's denomination decides the totals check's rounding of
// a document of that date (one dated before 2005-07-01); a later one is
// rounded to the cent whatever it is.
bool roundingNeedsDenomination(const QDate& dataDoc);

// The source lines a line of the invoice may name as its origin, by the
// flags of the line's article, the later choice winning: an ordinary
// article the contract, order and delivery-note lines (with the invoice
// lines too when `withInvoices`), an advance (the article's flag, or the
// line's when `lineAdvance` counts) the advance lines, a guarantee the
// guarantee lines.
enum class SourceLines { Ordinary, OrdinaryAndInvoices, Advance, Guarantee };
SourceLines sourceLines(bool articleAdvance, bool articleGuarantee, bool lineAdvance, bool withInvoices);
// The condition of the source-line list for the choice (over doc_poz and articol).
QString sourceLinesCondition(SourceLines s);
// The choice by name, as a pick request hands it to the source-line list,
// and back (an unknown name: no condition).
QString sourceLinesName(SourceLines s);
QString sourceLinesCondition(const QString& name);

} // namespace qir::invoices
