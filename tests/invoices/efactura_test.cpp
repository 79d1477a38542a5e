// The national e-invoice: every kind of invoice checked against the UBL 2.1
// schema (libxml2) and the business rules of the national rule set (the
// asserts the generator can break, support/EInvoiceCheck.h); the checker
// itself proven on the tax authority's examples and on broken documents;
// the list of what an invoice lacks; the demo invoices read from the
// database with their XML totals equal to the database's to the ban.
#include "documents/DocFixture.h"
#include "invoices/EFactura.h"
#include "invoices/EFacturaDb.h"
#include "invoices/FacturaListare.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "support/EInvoiceCheck.h"
#include "support/FakeDialogs.h"
#include "support/FakeEInvoiceUpload.h"
#include "support/FakeHttpsServer.h"
#include "support/FakeShell.h"
#include "support/TestSession.h"
#include <QComboBox>
#include <QNetworkProxy>
#include <QTemporaryDir>
#include <QFile>
#include <QMap>

using namespace qir;
using namespace qir::test;
namespace ef = qir::efactura;
namespace chk = qir::test::einvoice;

namespace {

// Amounts are written as text and parsed as decimals, so a price such as 16.75 reaches the builder
// exactly, without passing through a binary double.
Decimal D(const char* s) { return Decimal::parse(QString::fromLatin1(s)); }

// A party with nothing missing, so that a message of ef::ceLipseste comes from what a test has
// spoiled. The VAT identifier carries the RO prefix and the fiscal code is the same number without
// it. Its county RO-BV is also the text that the BR-RO-110 case replaces.
ef::Parte seller() {
    ef::Parte p;
    p.denumire = "RIVIZUVOZ SERVICE SRL";
    p.codTva = "RO25436871";
    p.codFiscal = "25436871";
    p.regCom = "J08/412/2009";
    p.adresa = {"Str. Zizinului nr. 112", "Brasov", "500256", "RO-BV", "RO"};
    p.email = "office@rivizuvoz-demo.ro";
    return p;
}
// This address keeps the rule for Bucharest: with county RO-B the city must be a sector code, here
// SECTOR3. Two tests break exactly that. The fiscal code stays filled beside the VAT identifier,
// so a test can clear the latter and still have an identified buyer.
ef::Parte buyer() {
    ef::Parte p;
    p.denumire = "ALFA CONSTRUCT SRL";
    p.codTva = "RO14236584";
    p.codFiscal = "14236584";
    p.adresa = {"Str. Lunga nr. 12", "SECTOR3", "030167", "RO-B", "RO"};
    return p;
}
// Quantity, price and rate come as text for D(). The unit goes through ef::codUnitate, so the line
// holds the published code and not the operator's abbreviation; an unknown unit would leave the
// code empty and make the invoice incomplete.
ef::Linie line(const char* name, const char* um, const char* cant, const char* pret, const char* tva,
               ef::Categorie c = ef::Categorie::Standard) {
    ef::Linie l;
    l.articol = name;
    l.codArticol = "A1";
    l.codUm = ef::codUnitate(um);
    l.cant = D(cant);
    l.pret = D(pret);
    l.procTva = D(tva);
    l.categorie = c;
    // An exempt line gets a reason text of its own; for the other categories the field keeps its
    // default. The reverse charge and intra-Community kinds still state a reason code, which
    // therefore comes from the builder.
    if (c == ef::Categorie::Scutit) l.motivScutire = "Scutit art. 292 alin. (1) lit. a) Cod fiscal";
    return l;
}
// The shared base of the in-memory tests. The currency is left at the default of ef::Factura, and
// the texts replaced in BrokenDocumentsAreCaughtByTheirRule expect it to come out as RON. A credit
// note has to set its flag and its references itself.
ef::Factura invoice(QList<ef::Linie> lines) {
    ef::Factura f;
    f.numar = "RVZ 000123";
    f.dataEmitere = QDate(2026, 12, 1);
    f.dataScadenta = QDate(2026, 12, 31);
    f.vanzator = seller();
    f.cumparator = buyer();
    f.iban = "RO89BTRL01301202A12345XX";
    f.linii = std::move(lines);
    return f;
}

// EXPECT is used and not ASSERT, because a fatal assertion needs a function returning void. When
// the file does not open, the failure is recorded with its path and an empty array is returned to
// the caller.
QByteArray readFile(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// One invoice of each kind, with the totals the XML must state.
struct Kind {
    // The name goes into SCOPED_TRACE, so a failure inside the loop over the kinds tells which
    // invoice it belongs to.
    const char* name;
    ef::Factura f;
    // Kept as text with two decimals, because they are compared with the text of the XML; 1500
    // instead of 1500.00 would fail. For credit notes they are the positive amounts, although the
    // lines are entered with negative quantities.
    const char *net, *tva, *total;
};
// The order is part of the contract: other tests take kinds by index, 0 for the normal invoice, 2
// for currency, 6 for the intra-Community supply and so on. Add a new kind at the end, or those
// indexes point to another invoice.
std::vector<Kind> kinds() {
    // The totals are worked out by hand. For the normal invoice the net is 850 + 120 + 180 =
    // 1150.00; VAT is 21 % of 1030 = 216.30 plus 11 % of 120 = 13.20, together 229.50; the total
    // is 1379.50.
    std::vector<Kind> k;
    // normal: two rates, a fractional quantity
    k.push_back({"normal",
                 invoice({line("Suport", "BUC", "10", "85", "21"), line("Ghid", "BUC", "3", "40", "11"),
                          line("Manopera", "ORA", "1.5", "120", "21")}),
                 "1150.00", "229.50", "1379.50"});
    // discount lines: a negative quantity and a negative price (stated on the quantity)
    k.push_back({"discounts",
                 invoice({line("Suport", "BUC", "20", "85", "21"), line("Discount 21", "BUC", "-1", "170", "21"),
                          line("Ghid", "BUC", "5", "40", "11"), line("Discount 11", "BUC", "1", "-20", "11")}),
                 "1710.00", "341.10", "2051.10"});
    // currency: the VAT also in RON at the invoice's rate
    ef::Factura eur = invoice({line("Suport", "BUC", "12", "16.75", "21"), line("Manopera", "ORA", "2.5", "24", "21")});
    // The expected amounts stay in EUR: 12 x 16.75 = 201 and 2.5 x 24 = 60 give 261.00, and 21 %
    // of that is 54.81. The rate matters just for the second VAT total, the one in RON.
    eur.moneda = "EUR";
    eur.curs = D("5.0921");
    k.push_back({"currency", eur, "261.00", "54.81", "315.81"});
    // return: a credit note with positive amounts and the corrected invoice
    ef::Factura storno = invoice({line("Suport", "BUC", "-2", "85", "21")});
    // The flag changes the root element and turns the signs: -2 x 85 is stated as quantity 2 and
    // net 170.00, with 35.70 VAT. The reference set next is compulsory, since ef::ceLipseste
    // reports a credit note without one.
    storno.notaCredit = true;
    storno.referinte = {{"RVZ 000100", QDate(2026, 11, 20)}};
    k.push_back({"credit note", storno, "170.00", "35.70", "205.70"});
    // reverse charge: no VAT, the exemption code
    k.push_back({"reverse charge", invoice({line("Deseuri", "KG", "1250", "1.2", "21", ef::Categorie::TaxareInversa)}),
                 "1500.00", "0.00", "1500.00"});
    // exempt, to a buyer that is not a VAT payer (its fiscal code as the legal identifier)
    ef::Factura exempt = invoice({line("Curs", "ORA", "8", "150", "0", ef::Categorie::Scutit)});
    // The fiscal code set by buyer() remains and is enough to identify the buyer. The new address
    // is outside Bucharest, so a plain town name is accepted, and its empty postal code is not
    // reported as missing.
    exempt.cumparator.codTva.clear();
    exempt.cumparator.adresa = {"Str. Morii nr. 3", "Sacele", "", "RO-BV", "RO"};
    k.push_back({"exempt", exempt, "1200.00", "0.00", "1200.00"});
    // intra-Community supply: 0 % to a VAT payer of another EU country, its
    // VAT identifier, the delivery's date and country
    ef::Factura ic = invoice({line("Suport", "BUC", "40", "85", "0", ef::Categorie::IntraComunitar)});
    ic.cumparator.denumire = "KUNDE HANDEL GMBH";
    ic.cumparator.codTva = "DE123456789";
    // With the fiscal code gone, the VAT identifier alone has to satisfy the check for a buyer's
    // code. The empty county in the address below is accepted too, because the country is not
    // Romania.
    ic.cumparator.codFiscal.clear();
    ic.cumparator.adresa = {"Hauptstrasse 5", "Berlin", "10115", "", "DE"};
    k.push_back({"intra-community", ic, "3400.00", "0.00", "3400.00"});
    // a return of goods billed by two invoices: a reference to each (the
    // base named twice is written once)
    ef::Factura doua = invoice({line("Suport", "BUC", "-6", "85", "21"), line("Suport", "BUC", "-4", "85", "21")});
    doua.notaCredit = true;
    // Three references with two distinct numbers; the repeated one is not next to its twin, so
    // comparing neighbours would not be enough to drop it. The totals add both lines: 10 x 85 =
    // 850.00 and 178.50 VAT.
    doua.referinte = {{"RVZ 000100", QDate(2026, 11, 20)},
                      {"RVZ 000107", QDate(2026, 11, 24)},
                      {"RVZ 000100", QDate(2026, 11, 20)}};
    k.push_back({"credit note of two invoices", doua, "850.00", "178.50", "1028.50"});
    return k;
}

// ----------------------------------------------------------------- the checker on known documents

TEST(EInvoiceCheck, TheAuthoritysExamplesPassTheSchemaAndTheRulesOfTheirVersion) {
    // The whole list of broken rules is compared, not just searched. This shows that the checker
    // raises no false alarm on a known document, apart from the one rule expected for the older
    // identifier.
    for (const char* name : {"eInvoice_ex.xml", "creditNote_ex.xml"}) {
        const QByteArray xml = readFile(chk::referenceDir() + "/examples/" + name);
        EXPECT_EQ(chk::schemaErrors(xml), QStringList()) << name;
        // the examples carry the customization identifier 1.0.0; rule set 1.0.9 asks for 1.0.1
        EXPECT_EQ(chk::brokenRules(xml), QStringList{"BR-RO-001"}) << name;
    }
}

TEST(EInvoiceCheck, BrokenDocumentsAreCaughtByTheirRule) {
    // The texts replaced below are those of this invoice. It must break no rule beforehand,
    // otherwise a rule found after a replacement could have been broken already.
    const QByteArray good = ef::xml(kinds()[0].f);
    ASSERT_EQ(chk::brokenRules(good), QStringList());
    struct Case {
        const char *from, *to, *rule;
    };
    // Each edit touches one value and leaves the amounts that depend on it, so the sums no longer
    // agree. The 216.30 of the BR-S-09 case is the VAT of the 21 % subtotal, (850 + 180) x 21 %.
    for (const Case& c : std::vector<Case>{
             {"<cbc:TaxInclusiveAmount currencyID=\"RON\">1379.50",
              "<cbc:TaxInclusiveAmount currencyID=\"RON\">1379.51", "BR-CO-15"},
             {"<cbc:LineExtensionAmount currencyID=\"RON\">1150.00",
              "<cbc:LineExtensionAmount currencyID=\"RON\">1150.01", "BR-CO-10"},
             {"<cbc:CountrySubentity>RO-BV", "<cbc:CountrySubentity>BV", "BR-RO-110"},
             {"<cbc:CityName>SECTOR3", "<cbc:CityName>Bucuresti", "BR-RO-101"},
             {"<cbc:ID>RVZ 000123</cbc:ID>", "<cbc:ID>RVZ</cbc:ID>", "BR-RO-010"},
             {"unitCode=\"H87\"", "unitCode=\"BUC\"", "BR-CL-23"},
             {"<cbc:TaxAmount currencyID=\"RON\">216.30", "<cbc:TaxAmount currencyID=\"RON\">218.30", "BR-S-09"},
             {"CIUS-RO:1.0.1", "CIUS-RO:1.0.0", "BR-RO-001"}}) {
        QByteArray bad = good;
        // QByteArray::replace does nothing when the text is absent. Without this check, a change
        // in how the builder writes an element would look like a rule that the checker fails to
        // catch.
        ASSERT_TRUE(bad.contains(c.from)) << c.from;
        // This replaces every occurrence. The net total is still hit alone, since the lines amount
        // to 850, 120 and 180, and the RO-BV text does not match the buyer's RO-B. One edit may
        // break several rules, so the expected one is searched for in the list.
        bad.replace(c.from, c.to);
        EXPECT_TRUE(chk::brokenRules(bad).contains(c.rule))
            << c.rule << " " << chk::brokenRules(bad).join(",").toStdString();
    }
    // an element out of its place is refused by the schema
    QByteArray misplaced = good;
    // The element is removed first and then put back before the issue date. In the opposite order
    // the removal would delete the inserted copy as well. The content stays the same and the
    // sequence changes, which the business rules need not notice.
    misplaced.replace("<cbc:DocumentCurrencyCode>RON</cbc:DocumentCurrencyCode>", "");
    misplaced.replace("<cbc:IssueDate>", "<cbc:DocumentCurrencyCode>RON</cbc:DocumentCurrencyCode><cbc:IssueDate>");
    EXPECT_FALSE(chk::schemaErrors(misplaced).isEmpty());
}

// ----------------------------------------------------------------- the builder

TEST(EFactura, EveryKindIsSchemaValidPassesTheRulesAndStatesItsTotals) {
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        // The check for missing data comes before the builder, as it does for the operator; a kind
        // that is incomplete stops here with its list instead of failing later on some schema
        // message.
        ASSERT_EQ(ef::ceLipseste(k.f), QStringList());
        const QByteArray xml = ef::xml(k.f);
        // The bytes must not begin with a UTF-8 byte order mark.
        EXPECT_FALSE(xml.startsWith("\xEF\xBB\xBF"));
        EXPECT_EQ(chk::schemaErrors(xml), QStringList());
        EXPECT_EQ(chk::brokenRules(xml), QStringList());
        chk::Doc d(xml);
        // The prefixes ubl and cn belong to the XPath queries of the checker. The document itself
        // writes its root without a prefix, as the upload test shows by looking for <CreditNote.
        const QString root = k.f.notaCredit ? "/cn:CreditNote" : "/ubl:Invoice";
        const QString cur = k.f.moneda;
        EXPECT_EQ(d.value(root + "/cac:LegalMonetaryTotal/cbc:TaxExclusiveAmount"), k.net);
        // The filter on the currency is needed for the invoice in EUR, which has one VAT total in
        // EUR and another in RON. Without it the query would match both.
        EXPECT_EQ(d.value(root + QString("/cac:TaxTotal/cbc:TaxAmount[@currencyID='%1']").arg(cur)), k.tva);
        EXPECT_EQ(d.value(root + "/cac:LegalMonetaryTotal/cbc:PayableAmount"), k.total);
    }
}

TEST(EFactura, KindsShowInTheirCodes) {
    const std::vector<Kind> k = kinds();
    // The VAT is converted from the already rounded 54.81: times 5.0921 it is 279.098001, stated
    // as 279.10.
    chk::Doc eur(ef::xml(k[2].f));
    EXPECT_EQ(eur.value("/ubl:Invoice/cbc:TaxCurrencyCode"), "RON");
    EXPECT_EQ(eur.value("/ubl:Invoice/cac:TaxTotal/cbc:TaxAmount[@currencyID='RON']"), "279.10"); // 54.81 x 5.0921
    chk::Doc cn(ef::xml(k[3].f));
    EXPECT_EQ(cn.value("/cn:CreditNote/cbc:CreditNoteTypeCode"), "381");
    EXPECT_EQ(cn.value("/cn:CreditNote/cac:CreditNoteLine/cbc:CreditedQuantity"), "2");
    EXPECT_EQ(cn.value("/cn:CreditNote/cac:BillingReference/cac:InvoiceDocumentReference/cbc:ID"), "RVZ 000100");
    chk::Doc cn2(ef::xml(k[7].f));
    // Repeated references are dropped by number and the order of first appearance is kept. The
    // dates are checked as well, so each number is seen to keep its own date after the drop.
    EXPECT_EQ(cn2.values("/cn:CreditNote/cac:BillingReference/cac:InvoiceDocumentReference/cbc:ID"),
              (QStringList{"RVZ 000100", "RVZ 000107"}));
    EXPECT_EQ(cn2.values("/cn:CreditNote/cac:BillingReference/cac:InvoiceDocumentReference/cbc:IssueDate"),
              (QStringList{"2026-11-20", "2026-11-24"}));
    chk::Doc ae(ef::xml(k[4].f));
    // The line was entered with rate 21, yet the kind expects VAT 0.00 on 1250 x 1.2 = 1500.00.
    // The category decides, not the rate typed on the line.
    EXPECT_EQ(ae.value("//cac:TaxSubtotal/cac:TaxCategory/cbc:ID"), "AE");
    EXPECT_EQ(ae.value("//cac:TaxSubtotal/cac:TaxCategory/cbc:TaxExemptionReasonCode"), "VATEX-EU-AE");
    chk::Doc ic(ef::xml(k[6].f));
    EXPECT_EQ(ic.value("//cac:TaxSubtotal/cac:TaxCategory/cbc:ID"), "K");
    EXPECT_EQ(ic.value("//cac:TaxSubtotal/cac:TaxCategory/cbc:TaxExemptionReasonCode"), "VATEX-EU-IC");
    EXPECT_EQ(ic.value("/ubl:Invoice/cac:InvoiceLine/cac:Item/cac:ClassifiedTaxCategory/cbc:ID"), "K");
    EXPECT_EQ(ic.value("/ubl:Invoice/cac:AccountingCustomerParty/cac:Party/cac:PartyTaxScheme/cbc:CompanyID"),
              "DE123456789");
    // No delivery date is set on the invoice, so the date stated is that of issue. The delivery
    // country is taken from the buyer's address.
    EXPECT_EQ(ic.value("/ubl:Invoice/cac:Delivery/cbc:ActualDeliveryDate"), "2026-12-01");
    EXPECT_EQ(ic.value("/ubl:Invoice/cac:Delivery/cac:DeliveryLocation/cac:Address/cac:Country/cbc:IdentificationCode"),
              "DE");
    ef::Factura faraCod = k[6].f;
    faraCod.cumparator.codTva.clear();
    // A fiscal code is given so that the general message about a missing code does not appear.
    // What remains is the stricter demand of this category, which accepts nothing but VAT
    // identifiers.
    faraCod.cumparator.codFiscal = "DE-REG-1";
    EXPECT_EQ(ef::ceLipseste(faraCod),
              QStringList{"Livrarea intracomunitara cere codul de TVA al furnizorului si al clientului"});
    chk::Doc ex(ef::xml(k[5].f));
    EXPECT_EQ(ex.value("//cac:TaxSubtotal/cac:TaxCategory/cbc:ID"), "E");
    // Without a VAT identifier the buyer's fiscal code moves to the legal entity, and the tax
    // scheme element is left out altogether rather than written empty.
    EXPECT_EQ(ex.value("/ubl:Invoice/cac:AccountingCustomerParty/cac:Party/cac:PartyLegalEntity/cbc:CompanyID"),
              "14236584");
    EXPECT_FALSE(ex.exists("/ubl:Invoice/cac:AccountingCustomerParty/cac:Party/cac:PartyTaxScheme"));
    chk::Doc disc(ef::xml(k[1].f));
    EXPECT_EQ(disc.values("/ubl:Invoice/cac:InvoiceLine/cbc:InvoicedQuantity"), (QStringList{"20", "-1", "5", "-1"}));
    EXPECT_EQ(disc.values("/ubl:Invoice/cac:InvoiceLine/cac:Price/cbc:PriceAmount"),
              (QStringList{"85", "170", "40", "20"}));
}

TEST(EFactura, WhatIsMissingIsListedForTheOperator) {
    struct Case {
        const char* what;
        // Damages one thing in a complete invoice, in place. Cases that need a special kind, such
        // as reverse charge, first turn the invoice into it.
        std::function<void(ef::Factura&)> spoil;
        const char* text;
    };
    for (const Case& c :
         std::vector<Case>{{"buyer fiscal code",
                            [](ef::Factura& f) {
                                // Both codes have to go, because either one alone identifies a
                                // buyer: the exempt kind has just the fiscal code and the
                                // intra-Community kind just the VAT identifier.
                                f.cumparator.codTva.clear();
                                f.cumparator.codFiscal.clear();
                            },
                            "Lipseste codul fiscal la client"},
                           {"buyer street", [](ef::Factura& f) { f.cumparator.adresa.strada.clear(); },
                            "Lipseste adresa (strada) la client"},
                           {"seller county", [](ef::Factura& f) { f.vanzator.adresa.judet.clear(); },
                            "Lipseste judetul (cod RO-XX) la furnizor"},
                           {"Bucharest sector", [](ef::Factura& f) { f.cumparator.adresa.localitate = "Bucuresti"; },
                            "Localitatea din Bucuresti trebuie sa fie sectorul (SECTOR1..SECTOR6) la client"},
                           {"unit code", [](ef::Factura& f) { f.linii[0].codUm.clear(); },
                            "Lipseste codul unitatii de masura la pozitia 1 (Suport)"},
                           {"reverse charge buyer VAT",
                            [](ef::Factura& f) {
                                f.linii[0].categorie = ef::Categorie::TaxareInversa;
                                f.cumparator.codTva.clear();
                            },
                            "Taxarea inversa cere codul de TVA al furnizorului si al clientului"},
                           {"credit note reference", [](ef::Factura& f) { f.notaCredit = true; },
                            "Lipseste factura stornata (document baza)"},
                           {"credit note reference without a number",
                            [](ef::Factura& f) {
                                f.notaCredit = true;
                                // The number is a single space: a reference that is blank after
                                // trimming counts as no reference, so the message is the same as
                                // for an empty list.
                                f.referinte = {{" ", QDate(2026, 11, 20)}};
                            },
                            "Lipseste factura stornata (document baza)"}}) {
        // A fresh copy for each case, so the damage does not add up. The result must be exactly
        // one message, which also shows that one gap does not bring up messages about others.
        ef::Factura f = kinds()[0].f;
        c.spoil(f);
        EXPECT_EQ(ef::ceLipseste(f), QStringList{c.text}) << c.what;
    }
}

TEST(EFactura, CodeListsMapIntoThePublishedLists) {
    const QSet<QString> units = chk::codeList("BR-CL-23");
    // Stops at once if the published list was not read in full; otherwise every unit below would
    // be reported as unknown.
    ASSERT_GT(units.size(), 1000);
    for (const char* um : {"BUC",  "KG",  "G",   "T",   "L",   "ML", "M",   "MP",   "MC",   "ORA", "ZI",
                           "LUNA", "SET", "PER", "CUT", "PAC", "KM", "KWH", "SERV", "ROLA", "PAL"}) {
        EXPECT_TRUE(units.contains(ef::codUnitate(um))) << um << " -> " << ef::codUnitate(um).toStdString();
    }
    // An unknown unit gives an empty code and no error. The gap then surfaces in ef::ceLipseste as
    // a message naming the line.
    EXPECT_EQ(ef::codUnitate("xyz"), "");
    struct Case {
        const char *in, *out;
    };
    // The county may be typed as a name, with or without diacritics, as the two-letter code or as
    // the full code. A name that is not found gives an empty text, which is then reported as a
    // missing county.
    for (const Case& c : std::vector<Case>{{"Brasov", "RO-BV"},
                                           {"BV", "RO-BV"},
                                           {"RO-BV", "RO-BV"},
                                           {"Iași", "RO-IS"},
                                           {"Bistrita-Nasaud", "RO-BN"},
                                           {"Satu Mare", "RO-SM"},
                                           {"Bucuresti", "RO-B"},
                                           {"Valcea", "RO-VL"},
                                           {"Atlantis", ""}})
        EXPECT_EQ(ef::codJudet(c.in), c.out) << c.in;
    EXPECT_EQ(ef::codTara("ROU"), "RO");
    EXPECT_EQ(ef::codTara("DE"), "DE");
    EXPECT_EQ(ef::codSector("3"), "SECTOR3");
    // Bucharest has sectors 1 to 6; a number beyond them gives an empty text rather than a code
    // that the rules would refuse.
    EXPECT_EQ(ef::codSector("7"), "");
    // Spaces are removed inside the number as well as around it. The date goes first, with a
    // four-digit year, unlike invoices::printFileName, which puts a two-digit year at the end.
    EXPECT_EQ(ef::numeFisier(QDate(2026, 12, 1), " RVZ 0001 "), "EFactura_2026.12.01_RVZ0001.xml");
}

TEST(EFactura, AThousandLineInvoiceIsValid) {
    QList<ef::Linie> lines;
    for (int i = 0; i < 1000; ++i)
        lines << line("Articol", i % 2 ? "KG" : "BUC", i % 3 ? "1.5" : "2", i % 5 ? "12.35" : "7.01",
                      i % 4 ? "21" : "11");
    const QByteArray xml = ef::xml(invoice(lines));
    EXPECT_EQ(chk::schemaErrors(xml), QStringList());
    EXPECT_EQ(chk::brokenRules(xml), QStringList());
}

// ----------------------------------------------------------------- the demo invoices from the database

// An invoice of 3 December, one line in `um`, to a partner with neither fiscal code nor address.
void invoiceOfABarePartner(Connection& c, const QString& nr, const QString& um) {
    // The partner may exist already, as several invoices can be made for it. It gets just a name,
    // and the invoice gets no due date, so both gaps can be seen in what ef::citeste returns.
    c.execCommand("insert into partener (partener) values ('Client Fara Date') on conflict do nothing");
    c.execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel) "
                  "values ('2026-12-03', 'FactCI', :n, qir_emitent(), 'Client Fara Date', 'Lei', 1, 'Intern')",
                  {{"n", Value(nr)}});
    c.execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                  "values ('2026-12-03', 'FactCI', :n, 'Suport metalic SM-40', :um, 1, 10, 21)",
                  {{"n", Value(nr)}, {"um", Value(um)}});
}

// A name of its own for the fixture, so these tests form a separate suite; the database work is
// inherited.
class EFacturaDbTest : public DocDbTest {};

TEST_F(EFacturaDbTest, DemoInvoicesOfEveryKindAreValidAndEqualTheDatabaseTotals) {
    struct Case {
        const char *data, *nr, *root, *categories, *currency;
    };
    // The categories are those of the VAT subtotals in document order, joined by commas: S,S means
    // two subtotals, both at a standard rate.
    for (const Case& c : std::vector<Case>{{"2026-12-01", "EF000001", "Invoice", "S,S", "RON"},
                                           {"2026-12-01", "EF000002", "Invoice", "S,S", "RON"},
                                           {"2026-12-01", "EF000003", "Invoice", "S", "EUR"},
                                           {"2026-12-02", "EF000004", "CreditNote", "S", "RON"},
                                           {"2026-12-02", "EF000005", "Invoice", "AE", "RON"},
                                           {"2026-12-02", "EF000006", "Invoice", "E", "RON"}}) {
        SCOPED_TRACE(c.nr);
        const QDate data = QDate::fromString(c.data, Qt::ISODate);
        const ef::Factura f = ef::citeste(db(), data, "FactCI", c.nr);
        ASSERT_EQ(ef::ceLipseste(f), QStringList());
        const QByteArray xml = ef::xml(f);
        EXPECT_EQ(chk::schemaErrors(xml), QStringList());
        EXPECT_EQ(chk::brokenRules(xml), QStringList());
        chk::Doc d(xml);
        // The comparison needs a QString on one side; two plain const char pointers would be
        // compared by address. The root is then asserted, since a wrong one would make each later
        // query come back empty.
        const QString root = QString(c.root == QString("Invoice") ? "/ubl:Invoice" : "/cn:CreditNote");
        ASSERT_TRUE(d.exists(root));
        EXPECT_EQ(d.value(root + "/cbc:DocumentCurrencyCode"), c.currency);
        EXPECT_EQ(d.values(root + "/cac:TaxTotal/cac:TaxSubtotal/cac:TaxCategory/cbc:ID").join(","), c.categories);
        // the database's totals, to the ban (a credit note states them with the opposite sign)
        const Result r = db().exec("select val_mon_marfa, val_mon_tva, val_mon, tip_doc_fel from doc "
                                   "where data_doc = :d and tip_doc = 'FactCI' and nr_doc = :n",
                                   {{"d", Value(data)}, {"n", Value(QString(c.nr))}});
        // A return is stored with negative totals while the credit note states positive ones, so
        // the stored values are multiplied by -1 before comparing.
        const int sign = f.notaCredit ? -1 : 1;
        const Decimal marfa = r.value(0, 0).asDecimal() * Decimal(sign);
        // For reverse charge the XML states no VAT, whatever the database holds. The expected VAT
        // is therefore zero and the amount to pay equals the goods alone.
        const bool ae = r.value(0, 3).asString() == "Taxare Inversa";
        const Decimal tva = ae ? Decimal(0) : r.value(0, 1).asDecimal() * Decimal(sign);
        const Decimal total = ae ? marfa : r.value(0, 2).asDecimal() * Decimal(sign);
        // Stored totals may have more decimals than the XML, so they are rounded to two. Half goes
        // to the even digit: 0.125 becomes 0.12 and 0.135 becomes 0.14.
        const auto bani = [](const Decimal& x) { return x.rounded(2, Decimal::Rounding::HalfEven); };
        EXPECT_EQ(d.dec(root + "/cac:LegalMonetaryTotal/cbc:TaxExclusiveAmount"), bani(marfa));
        EXPECT_EQ(d.dec(root + QString("/cac:TaxTotal/cbc:TaxAmount[@currencyID='%1']").arg(c.currency)), bani(tva));
        EXPECT_EQ(d.dec(root + "/cac:LegalMonetaryTotal/cbc:PayableAmount"), bani(total));
    }
}

// A 0 % sale to a VAT payer of another EU country is an intra-Community
// supply (K, VATEX-EU-IC, the buyer's VAT identifier), whether its VAT
// treatment says so or it has none; a line whose treatment is an exemption
// stays E, and so does a 0 % sale to a client at home. Every one passes the
// schema, our checks and the published rules.
TEST_F(EFacturaDbTest, AZeroRateSaleToAnEuVatPayerIsAnIntraCommunitySupply) {
    // The three invoices share the buyer, the currency and the zero rate. What decides the
    // category is the VAT treatment of the line: none, LIC or Scutit.
    db().execScript(R"(
insert into partener (partener, cod_cci, adr_strada, adr_nr_strada, adr_localitate, adr_cod_iso_tara)
values ('KUNDE HANDEL GMBH', 'DE123456789', 'Hauptstrasse', '5', 'Berlin', 'DE');
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel, data_scadenta) values
  ('2026-12-03', 'FactCI', 'EFK1', qir_emitent(), 'KUNDE HANDEL GMBH', 'EUR', 5, 'Intern', '2026-12-31'),
  ('2026-12-03', 'FactCI', 'EFK2', qir_emitent(), 'KUNDE HANDEL GMBH', 'EUR', 5, 'Intern', '2026-12-31'),
  ('2026-12-03', 'FactCI', 'EFK3', qir_emitent(), 'KUNDE HANDEL GMBH', 'EUR', 5, 'Intern', '2026-12-31');
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva, tip_tratare_tva) values
  ('2026-12-03', 'FactCI', 'EFK1', 'Suport metalic SM-40', 'BUC', 40, 85, 0, null),
  ('2026-12-03', 'FactCI', 'EFK2', 'Suport metalic SM-40', 'BUC', 40, 85, 0, 'LIC'),
  ('2026-12-03', 'FactCI', 'EFK3', 'Curs instruire autorizat', 'ORA', 8, 150, 0, 'Scutit');
)");
    struct Case {
        const char *nr, *category, *reason;
    };
    // The documents are collected by file name, so that the published rules are run once over all
    // of them at the end instead of once for each invoice.
    QMap<QString, QByteArray> xmls;
    for (const Case& c :
         std::vector<Case>{{"EFK1", "K", "VATEX-EU-IC"}, {"EFK2", "K", "VATEX-EU-IC"}, {"EFK3", "E", ""}}) {
        SCOPED_TRACE(c.nr);
        const ef::Factura f = ef::citeste(db(), QDate(2026, 12, 3), "FactCI", c.nr);
        ASSERT_EQ(ef::ceLipseste(f), QStringList());
        const QByteArray xml = ef::xml(f);
        xmls.insert(QString(c.nr) + ".xml", xml);
        EXPECT_EQ(chk::schemaErrors(xml), QStringList());
        EXPECT_EQ(chk::brokenRules(xml), QStringList());
        chk::Doc d(xml);
        EXPECT_EQ(d.value("/ubl:Invoice/cac:TaxTotal/cac:TaxSubtotal/cac:TaxCategory/cbc:ID"), c.category);
        // For the exempt line an empty value is expected: no exemption code may be stated, in
        // particular not the intra-Community one.
        EXPECT_EQ(d.value("/ubl:Invoice/cac:TaxTotal/cac:TaxSubtotal/cac:TaxCategory/cbc:TaxExemptionReasonCode"),
                  c.reason);
        EXPECT_EQ(d.value("/ubl:Invoice/cac:AccountingCustomerParty/cac:Party/cac:PartyTaxScheme/cbc:CompanyID"),
                  "DE123456789");
    }
    // the demo's 0 % sale to a client at home stays an exemption
    const ef::Factura acasa = ef::citeste(db(), QDate(2026, 12, 2), "FactCI", "EF000006");
    xmls.insert("EF000006.xml", ef::xml(acasa));
    EXPECT_EQ(chk::Doc(xmls["EF000006.xml"]).value("//cac:TaxSubtotal/cac:TaxCategory/cbc:ID"), "E");
    EXPECT_EQ(chk::officialFatalRulesOfAll(xmls), QStringList());
}

TEST_F(EFacturaDbTest, AnInvoiceLackingDataGetsTheListAndTheLinesUnitCodeFromTheTable) {
    db().execCommand("insert into um (um) values ('CUTIE') on conflict do nothing");
    invoiceOfABarePartner(db(), "EFX1", "CUTIE");
    ef::Factura f = ef::citeste(db(), QDate(2026, 12, 3), "FactCI", "EFX1");
    // The order is fixed: the gaps of the party come first, then those of the lines with position
    // and article. The unit exists in the table but has no code there yet, so it is listed too.
    EXPECT_EQ(ef::ceLipseste(f),
              (QStringList{"Lipseste codul fiscal la client", "Lipseste adresa (strada) la client",
                           "Lipseste localitatea la client", "Lipseste judetul (cod RO-XX) la client",
                           "Lipseste codul unitatii de masura la pozitia 1 (Suport metalic SM-40)"}));
    // written without a due date, the invoice was saved due on its date (its partner has no term)
    EXPECT_EQ(f.dataScadenta, QDate(2026, 12, 3));
    // an invoice read without one is still named
    ef::Factura faraScadenta = f;
    faraScadenta.dataScadenta = QDate();
    EXPECT_TRUE(ef::ceLipseste(faraScadenta)
                    .contains("Lipseste data scadentei (completati data scadentei sau scadentele multiple)"));
    // The code comes from the unit's row in the table. The invoice has to be read again, because
    // the structure in f is a snapshot and does not follow the database.
    db().execCommand("update um set cod_um_ue = 'XBX' where um = 'CUTIE'");
    f = ef::citeste(db(), QDate(2026, 12, 3), "FactCI", "EFX1");
    EXPECT_EQ(f.linii[0].codUm, "XBX");
}

TEST_F(EFacturaDbTest, ThePaymentMeansCodeIsThatOfTheInvoicesPaymentMode) {
    db().execCommand("insert into mod_plata (mod_plata) values ('Fara cod') on conflict do nothing");
    const QDate data(2026, 12, 1);
    struct Case {
        const char *mode, *code; // code "": the seller's account decides (42 with it, else 1)
        bool withAccount;
    };
    for (const Case& c : std::vector<Case>{{"Numerar", "10", true},
                                           {"Numerar", "10", false},
                                           {"OP", "42", true},
                                           {"Transfer SEPA", "58", true},
                                           {"Compensare", "97", true},
                                           {"Card", "48", false},
                                           {"Fara cod", "", true},
                                           {"", "", true},
                                           {"", "", false}}) {
        SCOPED_TRACE(std::string(c.mode) + (c.withAccount ? " cont" : " fara cont"));
        // The same invoice is reused for every case. NULLIF turns the empty text into NULL, so the
        // last two cases test an invoice with no payment mode at all.
        db().execCommand(
            "update doc set conditii_plata = nullif(:m, '') where tip_doc = 'FactCI' and nr_doc = 'EF000001'",
            {{"m", Value(QString::fromLatin1(c.mode))}});
        ef::Factura f = ef::citeste(db(), data, "FactCI", "EF000001");
        // A mode without a code, like no mode, is read as an empty code. Choosing a code from the
        // seller's account is left to the builder and is checked further down in the XML.
        EXPECT_EQ(f.codMijlocPlata, QString::fromLatin1(c.code));
        // The account is set in memory, so a case does not depend on whether the seller has one in
        // the database.
        if (!c.withAccount)
            f.iban.clear();
        else if (f.iban.isEmpty())
            f.iban = "RO49AAAA1B31007593840000";
        const QByteArray xml = ef::xml(f);
        EXPECT_EQ(chk::schemaErrors(xml), QStringList());
        EXPECT_EQ(chk::brokenRules(xml), QStringList());
        chk::Doc d(xml);
        // The mode's own code wins, with or without an account. Lacking a code, an account gives
        // 42; with neither, the value is expected to be empty.
        const QString want = *c.code ? QString::fromLatin1(c.code) : c.withAccount ? QString("42") : QString();
        EXPECT_EQ(d.value("/ubl:Invoice/cac:PaymentMeans/cbc:PaymentMeansCode"), want);
        EXPECT_EQ(d.exists("/ubl:Invoice/cac:PaymentMeans/cac:PayeeFinancialAccount/cbc:ID"), c.withAccount);
    }
}

} // namespace

// ----------------------------------------------------------------- the editor's commands

namespace {

// Drives the invoice editor through its commands. Message boxes, file questions and the opening of
// files go to fakes held here, so the tests can queue answers and read back what the operator
// would have seen.
class InvoicePrintTest : public DocDbTest {
protected:
    TestSession ts;
    FakeDialogs dialogs;
    FakeShell shell;
    QTemporaryDir dir;

    void SetUp() override {
        DocDbTest::SetUp();
        ts.session.configureAll(settings());
        // The issuer must be the one whose row the test of the listing date changes; the right to
        // clear that date is kept per issuer.
        ts.profile().gEmitent = "QIR";
    }
    void TearDown() override {
        // The windows go first, while the database of the base fixture still exists for them.
        destroyAllForms();
        DocDbTest::TearDown();
    }
    // form<> returns the same window on each call, so opening another invoice replaces the one
    // shown, and a reference kept from an earlier call then works on the new one.
    TfrmClientFacturiInterne_pg& open(const QDate& d, const QString& nr) {
        auto& w = form<TfrmClientFacturiInterne_pg>();
        w.show({d, "FactCI", nr}, OpenMode::Modeless);
        return w;
    }
};

TEST_F(InvoicePrintTest, VeziXmlWritesAValidFileOrListsWhatIsMissing) {
    auto& w = open(QDate(2026, 12, 1), "EF000001");
    const QString path = dir.filePath("EFactura_2026.12.01_EF000001.xml");
    // The answer must be queued before the command runs, since the file question is asked during
    // it.
    dialogs.fileAnswers.enqueue(path);
    EXPECT_TRUE(w.runCommand("Vezi XML"));
    ASSERT_EQ(shell.calls.size(), 1);
    EXPECT_EQ(shell.calls[0].verb, "open");
    EXPECT_EQ(shell.calls[0].file, path);
    EXPECT_EQ(chk::schemaErrors(shell.calls[0].content), QStringList());
    EXPECT_EQ(chk::brokenRules(shell.calls[0].content), QStringList());

    // no viewer for XML: the operator is told so, and where the file is
    shell.answers = {shell_answer::NoAssociation};
    dialogs.fileAnswers.enqueue(path);
    dialogs.messages.clear();
    EXPECT_TRUE(w.runCommand("Vezi XML"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messageAt(0).startsWith("Nu exista nici o aplicatie asociata acestui tip de fisier"))
        << dialogs.messageAt(0).toStdString();
    EXPECT_TRUE(dialogs.messageAt(0).endsWith(QDir::toNativeSeparators(path))) << dialogs.messageAt(0).toStdString();
    // The call for the file without a viewer is dropped again, so the count of one at the end
    // proves that the incomplete invoice opened nothing.
    shell.calls.removeLast();

    // a partner without fiscal code and address: the list, no file asked for
    invoiceOfABarePartner(db(), "EFX2", "BUC");
    // No file answer is queued here: the list of gaps must come before the file question. The
    // reference w now acts on this invoice.
    open(QDate(2026, 12, 3), "EFX2");
    dialogs.messages.clear();
    EXPECT_TRUE(w.runCommand("Vezi XML"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messageAt(0).startsWith("Factura nu poate fi salvata ca e-Factura. Completati:"));
    EXPECT_TRUE(dialogs.messageAt(0).contains("Lipseste codul fiscal la client"));
    EXPECT_EQ(shell.calls.size(), 1);
}

TEST_F(InvoicePrintTest, PrintRefusalsBeforeTheReportService) {
    auto& w = open(QDate(2026, 12, 1), "EF000001");
    QComboBox* tpl = invoices::templateList(w);
    ASSERT_NE(tpl, nullptr);
    // a receipt template on an invoice with nothing collected
    tpl->clear();
    tpl->addItem("rFactCI_Stil_Chitanta");
    dialogs.messages.clear();
    w.runCommand("Print");
    EXPECT_EQ(dialogs.errors,
              QStringList{"Factura nu este incasata, nu se poate lista tipizatul de factura cu chitanta!"});
    // the stock check: a stockable line, not discharged, no delivery-note link
    db().execCommand("update articol set da_nu_stocabil = true where articol = 'Suport metalic SM-40'");
    db().execCommand("update config_qir set da_nu_verif_stoc_la_listare_factura = true");
    dialogs.errors.clear();
    w.runCommand("Preview");
    EXPECT_EQ(dialogs.errors, QStringList{"Factura nu este operata in stoc ! Nu se poate lista."});
    // Turned off again, otherwise the stock check would answer first and the refusal for an empty
    // template list would not be reached.
    db().execCommand("update config_qir set da_nu_verif_stoc_la_listare_factura = false");
    // no template
    tpl->clear();
    dialogs.errors.clear();
    w.runCommand("Print");
    EXPECT_EQ(dialogs.errors, QStringList{"Nu aveti niciun tipizat pentru raport!"});
    // None of the three refusals may mark the invoice as listed; the listing date stays empty.
    EXPECT_TRUE(w.header().isNull("data_listare"));
    EXPECT_EQ(invoices::printFileName(w), "FactCI_EF000001_26.12.01");
}

TEST_F(InvoicePrintTest, ClearingTheListingDateNeedsTheRightAndIsLogged) {
    // Set before the window opens, so that the header is read with a listing date to clear.
    db().execCommand("update doc set data_listare = '2026-12-01' where tip_doc = 'FactCI' and nr_doc = 'EF000001'");
    db().execCommand("update emitent set da_nu_modif_data_listare = false where emitent = 'QIR'");
    auto& w = open(QDate(2026, 12, 1), "EF000001");
    const QString caption = "Stergere data listare Factura (pentru utilizatori autorizati)";
    w.runMenuItem(caption);
    EXPECT_EQ(dialogs.messages, QStringList{"Nu aveti drepturi pentru stergere data listare factura!"});
    EXPECT_FALSE(w.header().isNull("data_listare"));
    // The right is granted while the window stays open, and the next click succeeds; it is
    // therefore looked up at each click and not remembered from the opening.
    db().execCommand("update emitent set da_nu_modif_data_listare = true where emitent = 'QIR'");
    w.runMenuItem(caption);
    EXPECT_TRUE(w.header().isNull("data_listare"));
    // Exactly one row is expected, which also shows that the refused attempt was not logged.
    EXPECT_EQ(db().scalar("select count(*) from actiuni_baza_date where actiune = 'stergere data listare' "
                          "and nr_doc = 'EF000001' and emitent = 'QIR'")
                  .asInt(),
              1);
}

TEST_F(InvoicePrintTest, TheEInvoiceIsUploadedAndItsIndexKept) {
    FakeEInvoiceUpload upload(dir.path());
    FakeHttpsServer& spv = upload.spv;
    auto& w = open(QDate(2026, 12, 2), "EF000004");
    EXPECT_TRUE(w.runMenuItem("Transmitere e-Factura la ANAF"));
    // A fatal check, because the lines below index the first request and would read past the end
    // of an empty list.
    ASSERT_EQ(spv.requests.size(), 1);
    // The cif parameter is the seller's fiscal code without the RO prefix, the same digits as in
    // seller().
    EXPECT_EQ(spv.requests[0].path, "/upload?standard=UBL&cif=25436871");
    EXPECT_EQ(chk::schemaErrors(spv.requests[0].body), QStringList());
    EXPECT_TRUE(spv.requests[0].body.contains("<CreditNote"));
    EXPECT_EQ(dialogs.messages, QStringList{"Factura a fost incarcata in SPV. Index incarcare: 5001"});
    // The index returned by the server is stored for this invoice, not merely shown in the
    // message.
    EXPECT_EQ(db().scalar("select index_incarcare from anaf_e_fact where tip_doc = 'FactCI' and nr_doc = 'EF000004'")
                  .asString(),
              "5001");
}

} // namespace
