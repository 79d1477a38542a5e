#pragma once
// The posting accounts of a client invoice's header, derived on save.
#include <QString>
#include <QStringList>

namespace qir {
class Connection;
class Dataset;
} // namespace qir

namespace qir::invoices {

// When every column of `noneSet` is empty, or the customer account
// (conts_doc, conta_doc) is not in the invoice's currency (an account missing
// from the chart counts as another currency): the accounts and journal of the
// posting rule of `tipDoc` for the currency (a null rule value clears the
// column), then the partner's own customer account for that currency when it
// has one. Otherwise the header keeps its accounts.
void defaultAccounts(Connection& c, Dataset& header, const QString& tipDoc, const QStringList& noneSet);

// The proposal itself, whatever the header holds: the rule's four account
// pairs and the kind's journal (no rule: unchanged), then the partner's
// client account for the currency (a partner account missing from the
// chart is ignored). The header must be in edit.
void proposeAccounts(Connection& c, Dataset& header, const QString& tipDoc);

// A line of an invoice just saved (the current row of `line`) whose article
// has no revenue account, neither its own nor its accounting group's (the
// one answer of what an article gives a line, o_articol_linie_implicit),
// and which has none typed itself: the operator is told, naming the
// article, that the invoice's accounting note has no revenue account to
// credit for it. The line stays saved. Nothing is said of a line without an
// article or with a revenue account of its own.
void warnMissingRevenueAccount(Connection& c, const Dataset& line);
// The text of that message for the article.
QString missingRevenueAccountText(const QString& articol);

} // namespace qir::invoices
