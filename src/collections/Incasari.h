#pragma once
// Collections of a client invoice, without windows: the invoice as the
// collection windows read it, the number proposal, and the writing of one
// collection (the financial document and its settlement row) in one
// transaction, with the cash-ceiling question of the cash receipt.
//
// The database keeps the rules: the rest to collect (o_incas_rest_factura),
// the settlement that refuses an amount over the rest, a closed period, a
// currency document without a rate (o_incas_repartizeaza, with the
// invoice's row locked, so two operators collecting one invoice at once never
// collect more than it asks), the number of a document inserted without one,
// and the cash ceiling (o_verif_plafon_casa).
#include "core/Decimal.h"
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
    // The settlement's rest: without the foreseen collections.
    Decimal restDecont;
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

// The allocation date of a cash receipt or settlement: the later of the invoice's and the receipt's.
QDate allocationDate(const QDate& invoiceDate, const QDate& docDate);

// An amount typed by the operator: a decimal with '.' or ',' as separator;
// nothing when it is not a number.
std::optional<Decimal> parseAmount(const QString& text);

// One collection to write.
struct Collection {
    QDate dataDoc;
    QString tipDoc;
    QString nrDoc;                             // empty: numbered by the database
    QList<QPair<QString, Value>> columns;      // the other columns of the doc row
    Decimal valFin;                            // in the document's currency
    Decimal valCom;                            // in the invoice's currency
    QDate dataRepartizare;
    bool cuPreviz = true;                      // false: the settlement's rest (no foreseen collections)
    bool checkCashCeiling = false;
    // A regularisation kept as a guarantee retention, due on its date.
    bool garantie = false;
    QDate dataScadentaGar;
};

struct Written {
    QString nrDoc;   // the stored number
    Decimal rest;    // the invoice's rest after the collection
};

// The ceiling exceeded: the function's text is shown, then this question;
// true goes on.
inline const QString kIntrebarePlafon = QStringLiteral("Sunteti sigur ca doriti generarea chitantei?");

// Writes the document and its settlement in one transaction. When the cash
// ceiling is checked and exceeded, its text is shown and the question asked;
// "No" rolls everything back and raises "Err : Operation aborted".
// Database refusals are raised as they come (nothing stays written).
Written writeCollection(Connection& c, const Invoice& inv, const Collection& col);

} // namespace qir::collections
