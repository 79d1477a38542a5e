#pragma once
// Collections of a client invoice, without windows: the invoice as the
// collection windows read it, the number proposal, and the writing of one
// collection (the financial document and its settlement row) in one
// transaction, with the cash-ceiling question of the cash receipt.
//
// The database keeps the rules: the rest to collect (o_incas_rest_factura),
// the settlement that refuses an amount over the rest (a card payment or
// vouchers may be let past it), a closed period, a
// currency document without a rate (o_incas_repartizeaza, with the
// invoice's row locked, so two operators collecting one invoice at once never
// collect more than it asks), the number of a document inserted without one,
// and the cash ceiling (o_verif_plafon_casa).
#include "core/Decimal.h"
#include "core/DocumentKey.h"
#include "core/Value.h"
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

namespace qir {
class Connection;
}

namespace qir::collections {

// The invoice's header fields the collection windows use.
struct Invoice {
    QDate dataDoc;
    QString tipDoc, nrDoc, tipDocFel, moneda, partener, comInt, contsDoc, contaDoc, magazieSursa;
    QString bancaEu, contBancaEu, banca, contBanca;
    Value euPunctLucru;
    Decimal valMon;
    // The rest to collect (the reverse-charge VAT left out), sign kept.
    Decimal rest;
    // The settlement's rest: without the foreseen collections (the
    // reverse-charge VAT left out as well: the client never owes it).
    Decimal restDecont;
    bool anulata = false; // cancelled: nothing is collected on it, its rest is 0
    bool negative() const { return valMon.sign() < 0; }
    // The invoice's date as the operator reads it ("dd.MM.yyyy").
    QString dateText() const;
};

// Reads the invoice; raises "Factura nu exista!" when it is gone.
Invoice readInvoice(Connection& c, const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc);

// The number the database proposes for a document of `tipDoc` (it reserves nothing).
QString proposeNumber(Connection& c, const QString& tipDoc, const QString& emitent, const QString& magazie,
                      const QDate& dataDoc);

// The central-bank rate of `moneda` at `data`: 1 for "Lei"; nothing when missing.
std::optional<Decimal> bnrRate(Connection& c, const QString& moneda, const QDate& data);

// The two currencies of a collection: the financial document's and the
// invoice's, each with its central-bank rate of the collection's day. Every
// collection window where the two can differ converts through here.
struct CollectionRates {
    QString docCurrency, invoiceCurrency;
    Decimal docRate = Decimal(1), invoiceRate = Decimal(1);
    bool sameCurrency() const;
    // An amount of the document in the invoice's currency: the amount itself
    // in one currency, else amount x document rate / invoice rate, 2
    // decimals half to even. The amount `whole` (the rest to collect)
    // converts to settles `whole` itself: a cent of the document's currency
    // may be worth several bani of the invoice's.
    Decimal toInvoice(const Decimal& amount, const std::optional<Decimal>& whole = std::nullopt) const;
    // An amount of the invoice in the document's currency (the amount a
    // document in another currency is proposed for), the same way back.
    Decimal toDocument(const Decimal& invoiceAmount) const;
};
// Both rates of `data`; nothing (and the rate that misses named in `missing`)
// when one of the two currencies has no rate that day.
std::optional<CollectionRates> collectionRates(Connection& c, const QString& docCurrency,
                                               const QString& invoiceCurrency, const QDate& data,
                                               QString* missing = nullptr);
// An equivalent the operator typed (an agreed rate) is his: when it differs
// from the amount at the day's rates by more than a ban, he is asked once,
// with both amounts and both rates, before anything is written; true goes
// on (also when nothing differs).
bool confirmAgreedEquivalent(const CollectionRates& r, const Decimal& amount, const Decimal& typed,
                             const std::optional<Decimal>& whole = std::nullopt);
// An amount of a money box: two decimals, half to even.
Decimal moneyAmount(const Decimal& typed);

// The allocation date of a cash receipt or settlement: the later of the invoice's and the receipt's.
QDate allocationDate(const QDate& invoiceDate, const QDate& docDate);

// An amount typed by the operator: a decimal with '.' or ',' as separator;
// nothing when it is not a number.
std::optional<Decimal> parseAmount(const QString& text);

// One collection to write.
struct Collection {
    QDate dataDoc;
    QString tipDoc;
    QString nrDoc; // empty: numbered by the database
    QList<QPair<QString, Value>> columns; // the other columns of the doc row
    Decimal valFin; // in the document's currency
    Decimal valCom; // in the invoice's currency
    QDate dataRepartizare;
    bool cuPreviz = true; // false: the settlement's rest (no foreseen collections)
    bool checkCashCeiling = false;
    // A card payment or vouchers taken as the client paid them, also for
    // more than the rest (the database lets only these kinds past it).
    bool pesteRest = false;
    // A regularisation kept as a guarantee retention, due on its date.
    bool garantie = false;
    QDate dataScadentaGar;
};

struct Written {
    QString nrDoc; // the stored number
    Decimal rest; // the invoice's rest after the collection
};

// The ceiling exceeded: the function's text is shown, then this question;
// true goes on.
inline const QString kIntrebarePlafon = QStringLiteral("Sunteti sigur ca doriti generarea chitantei?");

// --- what the collection windows read --------------------------------------

// The operator's default cash desk (emitent.casa), null when none.
Value operatorCashDesk(Connection& c, const QString& emitent);
// The journal of the operator's default cash desk, null when none.
Value operatorCashJournal(Connection& c, const QString& emitent);
struct CashDesk {
    QString casa, moneda, conts, conta;
};
// The cash desk `casa` in `moneda`.
std::optional<CashDesk> cashDesk(Connection& c, const QString& casa, const QString& moneda);
// The first cash desk of the work point in `moneda` that is still in use.
std::optional<CashDesk> firstCashDeskOf(Connection& c, const Value& euPunctLucru, const QString& moneda);
// The settlement's rest (without the foreseen collections) with the
// reverse-charge VAT left out (a reverse-charge invoice's settlement).
Decimal settlementRestWithoutReverseChargeVat(Connection& c, const Invoice& inv);
// The partner's non-cash collection code; nothing when the partner is gone.
std::optional<QString> nonCashCode(Connection& c, const QString& partener);
// The posting rule of `tipDoc` in lei (conts_doc, conta_doc, moneda); all
// null when there is none.
struct LeiRule {
    bool found = false;
    Value conts, conta, moneda;
};
LeiRule leiRule(Connection& c, const QString& tipDoc);
// The journal of the document kind (tip_doc.jurnal), null when none.
Value kindJournal(Connection& c, const QString& tipDoc);
// An own bank account: the terminal's (the default for card payments), or
// the posting of one (conts, conta, jurnal; null when the account is unknown).
struct OwnBankAccount {
    QString banca, cont, moneda;
};
std::optional<OwnBankAccount> cardTerminalAccount(Connection& c);
struct BankPosting {
    Value conts, conta, jurnal;
};
BankPosting bankPosting(Connection& c, const QString& banca, const QString& cont);
// The first revenue account (class 7) of the chart; nothing when none.
std::optional<std::pair<QString, QString>> firstRevenueAccount(Connection& c);
// The currency of the account conts/conta (empty when unknown).
QString accountCurrency(Connection& c, const QString& conts, const QString& conta);

// The statements of the printed receipt's data: the financial document with
// its work point's kind (:data_doc, :tip_doc, :nr_doc) and the own company;
// its partner is AppService::sqlPartnerRow().
extern const QString kSqlReceipt;
extern const QString kSqlOwnCompany;

// Writes the document and its settlement in one transaction. When the cash
// ceiling is checked and exceeded, its text is shown and the question asked;
// "No" rolls everything back and raises "Err : Operation aborted".
// Database refusals are raised as they come (nothing stays written).
// Once committed, the collection is sent to the travel back office when it
// settles invoices of its own (sendToBackOffice); a refusal is shown as a
// warning.
Written writeCollection(Connection& c, const Invoice& inv, const Collection& col);

// The financial document `k` exported to the travel back office: empty when
// sent and accepted or when there is nothing to send (the export not
// configured, no invoice of the back office settled), else the operator's text.
QString sendToBackOffice(Connection& c, const DocumentKey& k);

} // namespace qir::collections
