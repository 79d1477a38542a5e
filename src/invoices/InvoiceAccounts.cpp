/*
 * Proposes the accounts of an invoice header from the accounting rule and the partner's own
 * account, and warns about lines without a revenue account. The default step first decides whether
 * the present account may stay, then hands over to the proposal step. Values are set on the header
 * dataset and not saved here, so the caller has to have it ready for writing.
 */
#include "invoices/InvoiceAccounts.h"
#include "app/services/AppService.h"
#include "core/Connection.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "core/SqlCatalog.h"

namespace qir::invoices {

namespace {
const QString kAccountingRule =
    QStringLiteral("select r.*, t.jurnal from regula_contare r join tip_doc t on r.tip_doc = t.tip_doc "
                   "where t.tip_doc = :tip and r.moneda = :moneda");
// The join with the chart of accounts drops a partner account whose pair no longer exists there,
// so it is not proposed.
const QString kPartnerAccount =
    QStringLiteral("select m.conts_client, m.conta_client from part_mon_conta m "
                   "join conta on m.conts_client = conta.conts and m.conta_client = conta.conta "
                   "where m.moneda = :moneda and m.partener = :p and m.conts_client is not null");

QIR_SQL_STATEMENT("invoices", "accounts/accountingRule", kAccountingRule)
QIR_SQL_STATEMENT("invoices", "accounts/partnerAccount", kPartnerAccount)

bool emptyValue(const Value& v) { return v.isNull() || v.asString().trimmed().isEmpty(); }
} // namespace

void defaultAccounts(Connection& c, Dataset& h, const QString& tipDoc, const QStringList& noneSet) {
    const Value moneda = h.value(QStringLiteral("moneda"));
    // Stays true while each listed field is null or blank; one filled field turns it false. An
    // empty list also leaves it true, which leads straight to a proposal.
    bool none = true;
    for (const QString& f : noneSet) none = none && emptyValue(h.value(f));
    if (!none) {
        const Value monedaCont =
            AppService::accountCurrency(c, h.value(QStringLiteral("conts_doc")), h.value(QStringLiteral("conta_doc")));
        // An invoice in EUR with an account in EUR keeps it; if the account is in Lei, or its
        // currency is unknown, the accounts are proposed anew.
        if (!monedaCont.isNull() && monedaCont.asString() == moneda.asString())
            return; // the account is of the invoice's currency
    }
    proposeAccounts(c, h, tipDoc);
}

void proposeAccounts(Connection& c, Dataset& h, const QString& tipDoc) {
    const Value moneda = h.value(QStringLiteral("moneda"));
    const Result rule = c.exec(kAccountingRule, {{QStringLiteral("tip"), tipDoc}, {QStringLiteral("moneda"), moneda}});
    // Without a rule for this kind and currency the header keeps its values. With one, all nine
    // fields are overwritten, so a null in the rule empties the field.
    if (rule.rowCount() > 0) {
        for (const char* f : {"conts_doc", "conta_doc", "conts_doc_tva", "conta_doc_tva", "conts_gar", "conta_gar",
                              "conts_gar_tva", "conta_gar_tva", "jurnal"})
            h.setValue(QString::fromLatin1(f), rule.value(0, QString::fromLatin1(f)));
    }
    const Result part = c.exec(kPartnerAccount, {{QStringLiteral("moneda"), moneda},
                                                 {QStringLiteral("p"), h.value(QStringLiteral("partener"))}});
    // This must follow the rule: the partner's pair replaces the rule's main account, while the
    // VAT and guarantee accounts and the journal stay as the rule gave them.
    if (part.rowCount() > 0) {
        h.setValue(QStringLiteral("conts_doc"), part.value(0, QStringLiteral("conts_client")));
        h.setValue(QStringLiteral("conta_doc"), part.value(0, QStringLiteral("conta_client")));
    }
}

QString missingRevenueAccountText(const QString& articol) {
    return QStringLiteral("Articolul %1 nu are cont de venit, nici propriu, nici al grupei de contare: pozitia s-a "
                          "salvat, dar nota contabila a facturii nu are cont de venit pentru ea. Completati contul de "
                          "venit al articolului sau al grupei sale de contare!")
        .arg(articol);
}

// Informs without changing the line. The cheap checks come first, so the article is looked up just
// for a line that has an article but no revenue account of its own.
void warnMissingRevenueAccount(Connection& c, const Dataset& line) {
    if (!line.isActive() || line.isEmpty()) return;
    const Value articol = line.value(QStringLiteral("articol"));
    if (emptyValue(articol) || !emptyValue(line.value(QStringLiteral("conts_venit")))) return;
    const QHash<QString, Value> art = AppService::articleLineDefaults(c, articol);
    // an unknown article has no answer: the database refuses its line
    if (art.isEmpty() || !emptyValue(art.value(QStringLiteral("conts_venit")))) return;
    dialogs().message(missingRevenueAccountText(articol.asString()));
}

} // namespace qir::invoices
