#pragma once
// The national e-invoice of a client invoice: UBL 2.1 Invoice or CreditNote
// under the Romanian customization (CIUS-RO) of EN 16931.
//
// Pure: the invoice's data in, the XML out. The data come from the database
// (EFacturaDb.h) or from a test; nothing here reads the database or files.
//
// Amounts: the invoice's own (invoices/InvoiceRules.h): a line's net amount
// and its VAT are rounded to 2 decimals with a half to the even cent, the VAT
// breakdown groups the lines by category and rate, its taxable amount and
// its tax are the sums of its lines' (the rules allow a tax within one unit
// of taxable amount x rate), and the totals are the sums of these: the
// amount payable is the invoice's printed total to the ban. A currency
// invoice states its VAT also in RON at the invoice's rate.
//
// An invoice with an amount due states its due date or its payment terms
// (the due dates of an invoice paid in instalments).
#include "core/Decimal.h"
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace qir::efactura {

// The customization identifier of the rules in force.
QString customizationId();

struct Adresa {
    QString strada; // line 1
    QString localitate; // city; in Bucharest the sector code "SECTOR1".."SECTOR6"
    QString codPostal;
    QString judet; // ISO 3166-2 subdivision ("RO-BV"); required for RO
    QString tara; // ISO 3166-1 alpha-2 ("RO")
};

struct Parte {
    QString denumire;
    QString codTva; // the VAT identifier with its country prefix ("RO25436871"); empty when not a VAT payer
    QString codFiscal; // the legal registration identifier (fiscal code without prefix, or the CNP)
    QString regCom; // trade register number (seller's legal information)
    Adresa adresa;
    QString email, telefon;
};

// VAT categories of UNCL 5305 used by the client invoices: an intra-Community
// supply (0 % to a VAT payer of another EU country) is K, not an exemption.
enum class Categorie { Standard, Scutit, TaxareInversa, IntraComunitar };
QString codCategorie(Categorie c); // "S", "E", "AE", "K""

struct Linie {
    QString articol; // item name
    QString codArticol; // seller's item identifier (may be empty)
    QString codUm; // UN/ECE recommendation 20 unit code
    Decimal cant; // as on the invoice (negative on a return)
    Decimal pret; // unit price without VAT, in the invoice's currency
    Decimal procTva;
    Categorie categorie = Categorie::Standard;
    QString motivScutire; // exemption reason (category E)
};

// An invoice a credit note corrects (BG-3): its number and its date.
struct Referinta {
    QString numar;
    QDate data;
};

struct Factura {
    QString numar;
    QDate dataEmitere, dataScadenta;
    // A credit note states every quantity with the opposite sign of the
    // invoice (a return invoice becomes a credit note with positive amounts).
    bool notaCredit = false;
    // The invoices a credit note corrects, each its own BillingReference:
    // its base document first, then every other invoice whose goods it
    // credits (the goods of a return billed by several invoices).
    QList<Referinta> referinte;
    QString moneda = QStringLiteral("RON"); // ISO 4217
    Decimal curs = Decimal(1); // RON for one unit of `moneda`
    QString comanda; // buyer's order reference
    QString nota;
    Parte vanzator, cumparator;
    QString termenePlata; // payment terms (BT-20), at most 300 characters
    QString iban; // the seller's account (payment means 42)
    // The payment-means code (UN/ECE 4461) of the invoice's payment mode;
    // empty: 42 with the seller's account, else 1.
    QString codMijlocPlata;
    QList<Linie> linii;
};

struct Subtotal {
    Categorie categorie = Categorie::Standard;
    Decimal procent, baza, tva;
    QString motiv;
};

struct Totaluri {
    QList<Decimal> liniiNet; // each line's net amount, in line order (credit-note sign applied)
    QList<Decimal> liniiTva; // each line's VAT (0 outside the standard category), the same way
    QList<Subtotal> subtotaluri; // by category and rate, in order of first appearance
    Decimal net, tva, cuTva; // BT-106 (= BT-109), BT-110, BT-112 (= BT-115)
    Decimal tvaRon; // BT-111 for a currency invoice
};

Totaluri totaluri(const Factura& f);

// What the invoice lacks for an e-invoice, as texts for the operator ("Lipseste
// ..."); empty when it can be written.
QStringList ceLipseste(const Factura& f);

// The XML, UTF-8 without a byte-order mark. Call only when ceLipseste() is empty.
QByteArray xml(const Factura& f);

// --- code lists ----------------------------------------------------------------
// Our unit of measure to its UN/ECE recommendation 20 code; empty when unknown.
QString codUnitate(const QString& um);
// A country as ISO 3166-1 alpha-2 ("ROU", "RO", "Romania" -> "RO"); empty when unknown.
QString codTara(const QString& tara);
// A Romanian county (name, code "BV" or "RO-BV") as its ISO 3166-2 code; empty when unknown.
QString codJudet(const QString& judet);
// Bucharest's sector number ("1".."6") as the city code "SECTOR1".."SECTOR6".
QString codSector(const QString& sector);

// "EFactura_" + the date as yyyy.MM.dd + "_" + the number without any blank + ".xml"
QString numeFisier(const QDate& dataDoc, const QString& nrDoc);

} // namespace qir::efactura
