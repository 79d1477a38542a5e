/*
 * Builds the XML of an e-invoice or credit note in UBL 2.1 from a filled Factura, and supplies the
 * code lookups its fields need. ceLipseste() lists what would keep the document from being
 * complete; xml() doesn't call it, so the check has to come first. Both take their amounts from
 * totaluri(), which works out the lines, groups the VAT by category and rate, and adds up the
 * document totals. Signs are settled in linieDoc() for the sums and the written lines alike, so
 * the two agree. The lookups return an empty string for a value they can't map.
 */
#include "invoices/EFactura.h"
#include "invoices/InvoiceRules.h"
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamWriter>
#include <algorithm>

namespace qir::efactura {

namespace {

using R = Decimal::Rounding;

// The UBL 2.1 document namespaces: one OASIS URN prefix and the schema's
// name. (The prefix is written in two literals that join into the exact URN
// the schemas declare; the e-invoice tests validate the documents against them.)
const QString kUblXsd = QStringLiteral("urn:oasis:names:spec") + QStringLiteral("ification:ubl:schema:xsd:");
const QString kCac = kUblXsd + QStringLiteral("CommonAggregateComponents-2");
const QString kCbc = kUblXsd + QStringLiteral("CommonBasicComponents-2");
const QString kInvoiceNs = kUblXsd + QStringLiteral("Invoice-2");
const QString kCreditNoteNs = kUblXsd + QStringLiteral("CreditNote-2");

// Half-even rounding sends a tie to the even digit: 0.125 becomes 0.12 and 0.135 becomes 0.14.
Decimal bani(const Decimal& d) { return d.rounded(2, R::HalfEven); }
QString suma(const Decimal& d) { return bani(d).withScale(2).toString(); }
// quantities, prices and rates without trailing zeros
QString numar(const Decimal& d) { return d.normalized().toString(); }

// a line as the document states it: the credit note's sign, and a negative
// price carried by the quantity (an item's net price is never negative)
struct LinieDoc {
    Decimal cant, pret;
};
// An invoice line of 1 at -5 becomes -1 at 5, with the same value. On a credit note -2 at 10
// becomes 2 at 10, so a value stored as -20 is stated as 20; a line of -1 at -5 is turned twice
// there and comes out as -1 at 5.
LinieDoc linieDoc(const Factura& f, const Linie& l) {
    LinieDoc d{f.notaCredit ? -l.cant : l.cant, l.pret};
    if (d.pret.sign() < 0) {
        d.pret = -d.pret;
        d.cant = -d.cant;
    }
    return d;
}

// Canonical decomposition splits a letter with a diacritic into its base letter and a combining
// mark, and the filter drops the mark along with blanks, hyphens and points: "Bistrița-Năsăud"
// becomes "BISTRITANASAUD".
QString fara(const QString& s) {
    // without diacritics, upper case, letters and digits only
    QString n = s.normalized(QString::NormalizationForm_D);
    QString out;
    for (QChar c : n)
        if (c.isLetterOrNumber() && c.category() != QChar::Mark_NonSpacing) out += c.toUpper();
    return out;
}

// The keys are compared with the output of fara(), so a name added here has to be in capitals
// without blanks, hyphens or diacritics, or it is never found. The table is built at the first
// call and kept.
const QHash<QString, QString>& judete() {
    static const QHash<QString, QString> m = [] {
        QHash<QString, QString> h;
        const char* const pairs[][2] = {{"AB", "ALBA"},
                                        {"AG", "ARGES"},
                                        {"AR", "ARAD"},
                                        {"B", "BUCURESTI"},
                                        {"BC", "BACAU"},
                                        {"BH", "BIHOR"},
                                        {"BN", "BISTRITANASAUD"},
                                        {"BR", "BRAILA"},
                                        {"BT", "BOTOSANI"},
                                        {"BV", "BRASOV"},
                                        {"BZ", "BUZAU"},
                                        {"CJ", "CLUJ"},
                                        {"CL", "CALARASI"},
                                        {"CS", "CARASSEVERIN"},
                                        {"CT", "CONSTANTA"},
                                        {"CV", "COVASNA"},
                                        {"DB", "DAMBOVITA"},
                                        {"DJ", "DOLJ"},
                                        {"GJ", "GORJ"},
                                        {"GL", "GALATI"},
                                        {"GR", "GIURGIU"},
                                        {"HD", "HUNEDOARA"},
                                        {"HR", "HARGHITA"},
                                        {"IF", "ILFOV"},
                                        {"IL", "IALOMITA"},
                                        {"IS", "IASI"},
                                        {"MH", "MEHEDINTI"},
                                        {"MM", "MARAMURES"},
                                        {"MS", "MURES"},
                                        {"NT", "NEAMT"},
                                        {"OT", "OLT"},
                                        {"PH", "PRAHOVA"},
                                        {"SB", "SIBIU"},
                                        {"SJ", "SALAJ"},
                                        {"SM", "SATUMARE"},
                                        {"SV", "SUCEAVA"},
                                        {"TL", "TULCEA"},
                                        {"TM", "TIMIS"},
                                        {"TR", "TELEORMAN"},
                                        {"VL", "VALCEA"},
                                        {"VN", "VRANCEA"},
                                        {"VS", "VASLUI"}};
        // Each county goes in under three keys. For Cluj, "CJ", "ROCJ" and "CLUJ" all lead to
        // "RO-CJ"; the middle one is what fara() leaves of "RO-CJ", so a value that is already a
        // code maps to itself.
        for (const auto& p : pairs) {
            const QString code = QStringLiteral("RO-") + QString::fromLatin1(p[0]);
            h.insert(QString::fromLatin1(p[0]), code);
            h.insert(QStringLiteral("RO") + QString::fromLatin1(p[0]), code);
            h.insert(QString::fromLatin1(p[1]), code);
        }
        h.insert(QStringLiteral("MUNICIPIULBUCURESTI"), QStringLiteral("RO-B"));
        h.insert(QStringLiteral("VILCEA"), QStringLiteral("RO-VL"));
        h.insert(QStringLiteral("DIMBOVITA"), QStringLiteral("RO-DB"));
        return h;
    }();
    return m;
}

// Thin layer over the stream writer that picks the namespace: cbc() and amount() write leaf
// elements with text, open() starts an aggregate in the other one. Every open() needs its close(),
// which ends whatever element is innermost. The byte array passed in must outlive the writer,
// since the output goes into it.
class Writer {
public:
    explicit Writer(QByteArray* out) : w(out) { w.setAutoFormatting(true); }
    QXmlStreamWriter w;
    void cbc(const char* name, const QString& text) { w.writeTextElement(kCbc, QString::fromLatin1(name), text); }
    void cbcIf(const char* name, const QString& text) {
        if (!text.trimmed().isEmpty()) cbc(name, text.trimmed());
    }
    void amount(const char* name, const Decimal& d, const QString& currency) {
        w.writeStartElement(kCbc, QString::fromLatin1(name));
        w.writeAttribute(QStringLiteral("currencyID"), currency);
        w.writeCharacters(suma(d));
        w.writeEndElement();
    }
    void open(const char* name) { w.writeStartElement(kCac, QString::fromLatin1(name)); }
    void close() { w.writeEndElement(); }
    void vatScheme() {
        open("TaxScheme");
        cbc("ID", QStringLiteral("VAT"));
        close();
    }
};

void writeParty(Writer& x, const Parte& p, bool seller) {
    x.open("Party");
    // A buyer without a VAT code is identified by its fiscal code here. One with a VAT code gets
    // it in PartyTaxScheme below instead, and the seller never gets this element.
    if (!seller && !p.codFiscal.isEmpty() && p.codTva.isEmpty()) {
        x.open("PartyIdentification");
        x.cbc("ID", p.codFiscal);
        x.close();
    }
    x.open("PartyName");
    x.cbc("Name", p.denumire);
    x.close();
    x.open("PostalAddress");
    x.cbcIf("StreetName", p.adresa.strada);
    x.cbcIf("CityName", p.adresa.localitate);
    x.cbcIf("PostalZone", p.adresa.codPostal);
    x.cbcIf("CountrySubentity", p.adresa.judet);
    x.open("Country");
    x.cbc("IdentificationCode", p.adresa.tara);
    x.close();
    x.close();
    if (!p.codTva.isEmpty()) {
        x.open("PartyTaxScheme");
        x.cbc("CompanyID", p.codTva);
        x.vatScheme();
        x.close();
    }
    x.open("PartyLegalEntity");
    x.cbc("RegistrationName", p.denumire);
    x.cbcIf("CompanyID", p.codFiscal);
    if (seller) x.cbcIf("CompanyLegalForm", p.regCom);
    x.close();
    if (!p.email.isEmpty() || !p.telefon.isEmpty()) {
        x.open("Contact");
        x.cbcIf("Telephone", p.telefon);
        x.cbcIf("ElectronicMail", p.email);
        x.close();
    }
    x.close();
}

// Serves both places a VAT category appears: the subtotals (TaxCategory) and each line's item
// (ClassifiedTaxCategory). The rate of a category other than Standard is written as 0 whatever
// `procent` holds, since the lines pass their stored rate.
void writeCategory(Writer& x, const char* element, Categorie c, const Decimal& procent, const QString& motiv) {
    x.open(element);
    x.cbc("ID", codCategorie(c));
    x.cbc("Percent", c == Categorie::Standard ? numar(procent) : QStringLiteral("0"));
    // The conversion makes this compare the text; two char pointers would compare addresses. A
    // reason for charging no VAT is written in the subtotals alone, so the lines can pass an empty
    // `motiv`.
    if (QByteArray(element) == "TaxCategory") {
        if (c == Categorie::TaxareInversa) {
            x.cbc("TaxExemptionReasonCode", QStringLiteral("VATEX-EU-AE"));
        } else if (c == Categorie::IntraComunitar) {
            x.cbc("TaxExemptionReasonCode", QStringLiteral("VATEX-EU-IC"));
        } else if (c == Categorie::Scutit) {
            x.cbc("TaxExemptionReason", motiv.left(100));
        }
    }
    x.vatScheme();
    x.close();
}

} // namespace

QString customizationId() {
    return QStringLiteral("urn:cen.eu:en16931:2017#compliant#urn:efactura.mfinante.ro:CIUS-RO:1.0.1");
}

QString codCategorie(Categorie c) {
    switch (c) {
        case Categorie::Standard:
            return QStringLiteral("S");
        case Categorie::Scutit:
            return QStringLiteral("E");
        case Categorie::TaxareInversa:
            return QStringLiteral("AE");
        case Categorie::IntraComunitar:
            return QStringLiteral("K");
    }
    return {};
}

// Amounts are built from the lines upwards: the VAT of a group, and of the document, is the sum of
// the line VATs and isn't recomputed from base times rate. This keeps the subtotals adding up to
// the totals, because each line enters both with the same values.
Totaluri totaluri(const Factura& f) {
    Totaluri t;
    for (const Linie& l : f.linii) {
        const LinieDoc d = linieDoc(f, l);
        const Decimal net = invoices::lineValue(d.cant, d.pret);
        const Decimal tva =
            l.categorie == Categorie::Standard ? invoices::lineVat(d.cant, d.pret, l.procTva) : Decimal(0);
        // These two lists stay parallel to f.linii, one entry per line in the same order; xml()
        // reads liniiNet by the line's index.
        t.liniiNet << net;
        t.liniiTva << tva;
        t.net += net;
        t.tva += tva;
        // Lines outside Standard are grouped at rate 0, even if a rate is stored on them. Standard
        // lines at 19 and 9 plus two exempt ones stored with 19 and 0 give three subtotals, not
        // four.
        const Decimal procent = l.categorie == Categorie::Standard ? l.procTva : Decimal(0);
        auto it = std::find_if(t.subtotaluri.begin(), t.subtotaluri.end(),
                               [&](const Subtotal& s) { return s.categorie == l.categorie && s.procent == procent; });
        if (it == t.subtotaluri.end()) {
            // The first line of a group sets its reason; later lines add only amounts. The default
            // text guarantees a non-empty reason for exempt groups, and the other categories hold
            // it without writeCategory() printing it.
            t.subtotaluri << Subtotal{l.categorie, procent, net, tva,
                                      l.motivScutire.trimmed().isEmpty() ? QStringLiteral("Operatiune scutita de TVA")
                                                                         : l.motivScutire.trimmed()};
        } else {
            it->baza += net;
            it->tva += tva;
        }
    }
    t.cuTva = t.net + t.tva;
    // Converted once from the total and then rounded: 19.99 at a rate of 4.9765 is 99.480235, so
    // 99.48. Rounding each line in RON could drift from that. For an invoice in RON the field
    // isn't written, so its rate may be left at zero.
    t.tvaRon = bani(t.tva * f.curs);
    return t;
}

// Gathers every problem it finds instead of stopping at the first, so one call shows them
// together; an empty list means that none of these checks failed.
QStringList ceLipseste(const Factura& f) {
    QStringList out;
    auto parte = [&](const Parte& p, const QString& cine) {
        if (p.denumire.trimmed().isEmpty()) out << QStringLiteral("Lipseste denumirea la %1").arg(cine);
        if (p.codTva.trimmed().isEmpty() && p.codFiscal.trimmed().isEmpty())
            out << QStringLiteral("Lipseste codul fiscal la %1").arg(cine);
        if (p.adresa.strada.trimmed().isEmpty()) out << QStringLiteral("Lipseste adresa (strada) la %1").arg(cine);
        if (p.adresa.localitate.trimmed().isEmpty()) out << QStringLiteral("Lipseste localitatea la %1").arg(cine);
        if (p.adresa.tara.trimmed().isEmpty()) out << QStringLiteral("Lipseste tara (cod ISO) la %1").arg(cine);
        // These checks match the forms the lookups produce: codTara() gives "RO", codJudet() gives
        // "RO-B" for Bucharest and codSector() gives "SECTOR3" for "3". A locality such as
        // "Bucuresti" or "Sector 3" fails the pattern.
        if (p.adresa.tara == QLatin1String("RO")) {
            if (p.adresa.judet.isEmpty())
                out << QStringLiteral("Lipseste judetul (cod RO-XX) la %1").arg(cine);
            else if (p.adresa.judet == QLatin1String("RO-B") &&
                     !QRegularExpression(QStringLiteral("^SECTOR[1-6]$")).match(p.adresa.localitate).hasMatch())
                out << QStringLiteral("Localitatea din Bucuresti trebuie sa fie sectorul (SECTOR1..SECTOR6) la %1")
                           .arg(cine);
        }
    };
    if (!QRegularExpression(QStringLiteral("[0-9]")).match(f.numar).hasMatch())
        out << QStringLiteral("Numarul facturii trebuie sa contina cel putin o cifra");
    if (!f.dataEmitere.isValid()) out << QStringLiteral("Lipseste data facturii");
    if (f.moneda.size() != 3) out << QStringLiteral("Lipseste codul monedei");
    if (f.moneda != QLatin1String("RON") && f.curs.sign() <= 0) out << QStringLiteral("Lipseste cursul valutar");
    parte(f.vanzator, QStringLiteral("furnizor"));
    parte(f.cumparator, QStringLiteral("client"));
    // none_of is true for an empty list, so a credit note without references is reported like one
    // whose references all have blank numbers. xml() skips the blank ones.
    if (f.notaCredit && std::none_of(f.referinte.begin(), f.referinte.end(),
                                     [](const Referinta& r) { return !r.numar.trimmed().isEmpty(); }))
        out << QStringLiteral("Lipseste factura stornata (document baza)");
    if (f.linii.isEmpty()) out << QStringLiteral("Factura nu are pozitii");
    // an amount due needs its due date or its payment terms
    if (!f.notaCredit && !f.dataScadenta.isValid() && f.termenePlata.trimmed().isEmpty() &&
        totaluri(f).cuTva.sign() > 0)
        out << QStringLiteral("Lipseste data scadentei (completati data scadentei sau scadentele multiple)");
    // Too long a text is reported here because xml() writes the terms whole, while it cuts the
    // free note to its first 300 characters.
    if (f.termenePlata.trimmed().size() > 300)
        out << QStringLiteral("Termenele de plata (scadentele multiple) depasesc 300 de caractere");
    // Collected over the lines so that the demand for both VAT codes appears once per document,
    // not once for each line concerned.
    bool taxareInversa = false, intraComunitar = false;
    for (int i = 0; i < f.linii.size(); ++i) {
        const Linie& l = f.linii[i];
        const QString poz = QStringLiteral("pozitia %1 (%2)").arg(i + 1).arg(l.articol);
        if (l.articol.trimmed().isEmpty())
            out << QStringLiteral("Lipseste denumirea articolului la pozitia %1").arg(i + 1);
        if (l.codUm.isEmpty()) out << QStringLiteral("Lipseste codul unitatii de masura la %1").arg(poz);
        if (l.categorie == Categorie::Standard && l.procTva.sign() <= 0)
            out << QStringLiteral("Cota de TVA lipseste la %1").arg(poz);
        if (l.categorie == Categorie::TaxareInversa) taxareInversa = true;
        if (l.categorie == Categorie::IntraComunitar) intraComunitar = true;
    }
    if (taxareInversa && (f.cumparator.codTva.isEmpty() || f.vanzator.codTva.isEmpty()))
        out << QStringLiteral("Taxarea inversa cere codul de TVA al furnizorului si al clientului");
    if (intraComunitar && (f.cumparator.codTva.isEmpty() || f.vanzator.codTva.isEmpty()))
        out << QStringLiteral("Livrarea intracomunitara cere codul de TVA al furnizorului si al clientului");
    return out;
}

// Writes the document front to back in the element order the UBL schema fixes, so a new element
// has to go in at its schema position or validation fails. It refuses nothing: `f` is expected to
// have come through ceLipseste() with no messages.
QByteArray xml(const Factura& f) {
    const Totaluri t = totaluri(f);
    const bool valuta = f.moneda != QLatin1String("RON");
    QByteArray out;
    Writer x(&out);
    QXmlStreamWriter& w = x.w;
    w.writeStartDocument();
    // Declared before the root element so that they land on it with these prefixes; otherwise the
    // stream writer would invent its own prefixes where the namespaces are first used.
    w.writeNamespace(kCac, QStringLiteral("cac"));
    w.writeNamespace(kCbc, QStringLiteral("cbc"));
    w.writeDefaultNamespace(f.notaCredit ? kCreditNoteNs : kInvoiceNs);
    w.writeStartElement(f.notaCredit ? kCreditNoteNs : kInvoiceNs,
                        f.notaCredit ? QStringLiteral("CreditNote") : QStringLiteral("Invoice"));
    x.cbc("CustomizationID", customizationId());
    x.cbc("ID", f.numar.trimmed());
    x.cbc("IssueDate", f.dataEmitere.toString(Qt::ISODate));
    // A credit note has no DueDate element at this level in UBL; its date goes into PaymentMeans
    // further down.
    if (!f.notaCredit && f.dataScadenta.isValid()) x.cbc("DueDate", f.dataScadenta.toString(Qt::ISODate));
    x.cbc(f.notaCredit ? "CreditNoteTypeCode" : "InvoiceTypeCode",
          f.notaCredit ? QStringLiteral("381") : QStringLiteral("380"));
    x.cbcIf("Note", f.nota.left(300));
    x.cbc("DocumentCurrencyCode", f.moneda);
    if (valuta) x.cbc("TaxCurrencyCode", QStringLiteral("RON"));
    if (!f.comanda.trimmed().isEmpty()) {
        x.open("OrderReference");
        x.cbc("ID", f.comanda.trimmed());
        x.close();
    }
    // one reference per corrected invoice (an invoice named twice, once)
    QList<Referinta> scrise;
    // Number and date together identify an invoice: "A1" and " A1 " of the same day are written
    // once, while the same number on another day is a reference of its own.
    for (const Referinta& r : f.referinte) {
        const QString nr = r.numar.trimmed();
        if (nr.isEmpty() || std::any_of(scrise.begin(), scrise.end(), [&](const Referinta& s) {
                return s.numar.trimmed() == nr && s.data == r.data;
            }))
            continue;
        scrise << r;
        x.open("BillingReference");
        x.open("InvoiceDocumentReference");
        x.cbc("ID", nr);
        if (r.data.isValid()) x.cbc("IssueDate", r.data.toString(Qt::ISODate));
        x.close();
        x.close();
    }
    x.open("AccountingSupplierParty");
    writeParty(x, f.vanzator, true);
    x.close();
    x.open("AccountingCustomerParty");
    writeParty(x, f.cumparator, false);
    x.close();
    // an intra-Community supply states when and into which country the goods
    // were delivered: the invoice's date, the buyer's address
    if (std::any_of(f.linii.begin(), f.linii.end(),
                    [](const Linie& l) { return l.categorie == Categorie::IntraComunitar; })) {
        x.open("Delivery");
        x.cbc("ActualDeliveryDate", f.dataEmitere.toString(Qt::ISODate));
        x.open("DeliveryLocation");
        x.open("Address");
        x.cbcIf("StreetName", f.cumparator.adresa.strada);
        x.cbcIf("CityName", f.cumparator.adresa.localitate);
        x.cbcIf("PostalZone", f.cumparator.adresa.codPostal);
        // (the national rules ask a subdivision of every delivery address: a
        // foreign one without its region is named by its country)
        x.cbc("CountrySubentity",
              f.cumparator.adresa.judet.isEmpty() ? f.cumparator.adresa.tara : f.cumparator.adresa.judet);
        x.open("Country");
        x.cbc("IdentificationCode", f.cumparator.adresa.tara);
        x.close();
        x.close();
        x.close();
        x.close();
    }
    const QString codPlata = f.codMijlocPlata.trimmed();
    // Any one of the three is reason enough for the element, and the code must then be there. A
    // given code wins; otherwise an account gives 42, and a credit note with just a due date gives
    // 1.
    if (!f.iban.trimmed().isEmpty() || (f.notaCredit && f.dataScadenta.isValid()) || !codPlata.isEmpty()) {
        x.open("PaymentMeans");
        x.cbc("PaymentMeansCode", !codPlata.isEmpty()          ? codPlata
                                  : f.iban.trimmed().isEmpty() ? QStringLiteral("1")
                                                               : QStringLiteral("42"));
        if (f.notaCredit && f.dataScadenta.isValid()) x.cbc("PaymentDueDate", f.dataScadenta.toString(Qt::ISODate));
        if (!f.iban.trimmed().isEmpty()) {
            x.open("PayeeFinancialAccount");
            // remove() changes the string in place, so it works on a copy of the const field. An
            // account typed in groups, "RO49 AAAA", goes out as "RO49AAAA".
            x.cbc("ID", QString(f.iban).remove(QLatin1Char(' ')));
            x.close();
        }
        x.close();
    }
    if (!f.termenePlata.trimmed().isEmpty()) {
        x.open("PaymentTerms");
        x.cbc("Note", f.termenePlata.trimmed());
        x.close();
    }
    x.open("TaxTotal");
    x.amount("TaxAmount", t.tva, f.moneda);
    for (const Subtotal& s : t.subtotaluri) {
        x.open("TaxSubtotal");
        x.amount("TaxableAmount", s.baza, f.moneda);
        x.amount("TaxAmount", s.tva, f.moneda);
        writeCategory(x, "TaxCategory", s.categorie, s.procent, s.motiv);
        x.close();
    }
    x.close();
    if (valuta) {
        x.open("TaxTotal");
        x.amount("TaxAmount", t.tvaRon, QStringLiteral("RON"));
        x.close();
    }
    x.open("LegalMonetaryTotal");
    // The first two amounts are equal because no document-level discount or charge is written, and
    // the last two because no prepayment is.
    x.amount("LineExtensionAmount", t.net, f.moneda);
    x.amount("TaxExclusiveAmount", t.net, f.moneda);
    x.amount("TaxInclusiveAmount", t.cuTva, f.moneda);
    x.amount("PayableAmount", t.cuTva, f.moneda);
    x.close();
    for (int i = 0; i < f.linii.size(); ++i) {
        const Linie& l = f.linii[i];
        const LinieDoc d = linieDoc(f, l);
        x.open(f.notaCredit ? "CreditNoteLine" : "InvoiceLine");
        x.cbc("ID", QString::number(i + 1));
        w.writeStartElement(kCbc,
                            f.notaCredit ? QStringLiteral("CreditedQuantity") : QStringLiteral("InvoicedQuantity"));
        w.writeAttribute(QStringLiteral("unitCode"), l.codUm);
        w.writeCharacters(numar(d.cant));
        w.writeEndElement();
        x.amount("LineExtensionAmount", t.liniiNet[i], f.moneda);
        x.open("Item");
        x.cbc("Name", l.articol.trimmed().left(200));
        if (!l.codArticol.trimmed().isEmpty()) {
            x.open("SellersItemIdentification");
            x.cbc("ID", l.codArticol.trimmed());
            x.close();
        }
        writeCategory(x, "ClassifiedTaxCategory", l.categorie, l.procTva, {});
        x.close();
        x.open("Price");
        w.writeStartElement(kCbc, QStringLiteral("PriceAmount"));
        w.writeAttribute(QStringLiteral("currencyID"), f.moneda);
        // The price keeps its decimals instead of going through amount(), so that 0.1234 isn't
        // stated as 0.12 and the line amount still follows from quantity times price.
        w.writeCharacters(numar(d.pret));
        w.writeEndElement();
        x.close();
        x.close();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Blanks around the unit and its case don't matter, but its punctuation does: "ML" gives MLT while
// "ML." gives MTR. An unlisted unit gives an empty code, which ceLipseste() reports once it stands
// in a line's codUm.
QString codUnitate(const QString& um) {
    static const QHash<QString, QString> m = {
        {QStringLiteral("BUC"), QStringLiteral("H87")},  {QStringLiteral("BUCATA"), QStringLiteral("H87")},
        {QStringLiteral("KG"), QStringLiteral("KGM")},   {QStringLiteral("G"), QStringLiteral("GRM")},
        {QStringLiteral("T"), QStringLiteral("TNE")},    {QStringLiteral("TO"), QStringLiteral("TNE")},
        {QStringLiteral("L"), QStringLiteral("LTR")},    {QStringLiteral("LITRU"), QStringLiteral("LTR")},
        {QStringLiteral("ML"), QStringLiteral("MLT")},   {QStringLiteral("M"), QStringLiteral("MTR")},
        {QStringLiteral("ML."), QStringLiteral("MTR")},  {QStringLiteral("MP"), QStringLiteral("MTK")},
        {QStringLiteral("M2"), QStringLiteral("MTK")},   {QStringLiteral("MC"), QStringLiteral("MTQ")},
        {QStringLiteral("M3"), QStringLiteral("MTQ")},   {QStringLiteral("ORA"), QStringLiteral("HUR")},
        {QStringLiteral("H"), QStringLiteral("HUR")},    {QStringLiteral("ZI"), QStringLiteral("DAY")},
        {QStringLiteral("LUNA"), QStringLiteral("MON")}, {QStringLiteral("SET"), QStringLiteral("SET")},
        {QStringLiteral("PER"), QStringLiteral("PR")},   {QStringLiteral("CUT"), QStringLiteral("XBX")},
        {QStringLiteral("PAC"), QStringLiteral("XPK")},  {QStringLiteral("KM"), QStringLiteral("KMT")},
        {QStringLiteral("KWH"), QStringLiteral("KWH")},  {QStringLiteral("SERV"), QStringLiteral("C62")},
        {QStringLiteral("ROLA"), QStringLiteral("XRO")}, {QStringLiteral("PAL"), QStringLiteral("XPX")}};
    return m.value(um.trimmed().toUpper());
}

QString codTara(const QString& tara) {
    const QString t = fara(tara);
    static const QHash<QString, QString> m = {
        {QStringLiteral("ROU"), QStringLiteral("RO")}, {QStringLiteral("ROMANIA"), QStringLiteral("RO")},
        {QStringLiteral("DEU"), QStringLiteral("DE")}, {QStringLiteral("GERMANIA"), QStringLiteral("DE")},
        {QStringLiteral("AUT"), QStringLiteral("AT")}, {QStringLiteral("HUN"), QStringLiteral("HU")},
        {QStringLiteral("BGR"), QStringLiteral("BG")}, {QStringLiteral("FRA"), QStringLiteral("FR")},
        {QStringLiteral("ITA"), QStringLiteral("IT")}, {QStringLiteral("POL"), QStringLiteral("PL")},
        {QStringLiteral("MDA"), QStringLiteral("MD")}, {QStringLiteral("NLD"), QStringLiteral("NL")},
        {QStringLiteral("ESP"), QStringLiteral("ES")}, {QStringLiteral("GBR"), QStringLiteral("GB")}};
    // Two characters are taken for an ISO code as they stand and aren't looked up, so "de" gives
    // "DE" and "XX" stays "XX". Longer names and three-letter codes must be in the table.
    if (t.size() == 2) return t;
    return m.value(t);
}

// Only a whole match counts: "cluj" gives "RO-CJ", while "Jud. Cluj" is reduced to "JUDCLUJ" and
// gives an empty string.
QString codJudet(const QString& judet) { return judete().value(fara(judet)); }

// Takes the bare number alone: " 3 " gives "SECTOR3", while "Sector 3", "7" or an empty text gives
// an empty string.
QString codSector(const QString& sector) {
    const QString s = sector.trimmed();
    return QRegularExpression(QStringLiteral("^[1-6]$")).match(s).hasMatch() ? QStringLiteral("SECTOR") + s : QString();
}

QString numeFisier(const QDate& dataDoc, const QString& nrDoc) {
    // Blanks inside the number go too, so "AB 12" becomes "AB12". The date is written year first,
    // so names in alphabetical order are in date order as well.
    QString nr = nrDoc;
    nr.remove(QRegularExpression(QStringLiteral("\\s")));
    return QStringLiteral("EFactura_") + dataDoc.toString(QStringLiteral("yyyy.MM.dd")) + QLatin1Char('_') + nr +
           QStringLiteral(".xml");
}

} // namespace qir::efactura
