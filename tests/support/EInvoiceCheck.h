/*
 * Judges a generated invoice or credit note given as bytes and returns its faults as text, an
 * empty list meaning that none was found. brokenRules parses the bytes into a Doc and puts it
 * through the table of rules(), whose entries build their XPath from the helpers in detail.
 * schemaErrors and officialFatalRules work without Doc: one validates with libxml2, the other
 * writes the documents to a temporary folder, runs a Java process over it and reads the reports
 * back. Namespaces, parsed schemas, code lists and the rule table are static and filled on first
 * use, so the reference folder must be in place before the first check.
 */
#pragma once
// Checks of a national e-invoice (UBL 2.1, CIUS-RO) for the tests:
// - the schema check of libxml2 against the OASIS UBL 2.1 schemas;
// - the business rules the generator can break, written from the asserts of
//   the published Schematron (rule set 1.0.9), each the assert's condition
//   evaluated over the document with libxml2's XPath and exact decimals
//   (fast, for every document of the tests). The code lists (units,
//   countries, currencies) are read from the Schematron's own code-list
//   asserts;
// - the published rules themselves, compiled to XSLT 2 and run by Saxon-HE
//   over a folder of documents at once (a few seconds a run).
//
// Needs the reference material: QIR_EINVOICE_DIR (compile definition) is the
// folder with ubl-2.1/ and ro16931-ubl-1.0.9/.
#include "core/Decimal.h"
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <memory>
#include <vector>

namespace qir::test::einvoice {

// The macro must expand to a string literal, because QStringLiteral builds the string at compile
// time.
inline QString referenceDir() { return QStringLiteral(QIR_EINVOICE_DIR); }
inline QString invoiceXsd() { return referenceDir() + QStringLiteral("/ubl-2.1/xsd/maindoc/UBL-Invoice-2.1.xsd"); }
inline QString creditNoteXsd() {
    return referenceDir() + QStringLiteral("/ubl-2.1/xsd/maindoc/UBL-CreditNote-2.1.xsd");
}

// --- schema ------------------------------------------------------------------------

namespace detail {
// libxml2 calls this printf-style for each complaint; ctx is the QStringList handed over with the
// callback. Text beyond 1023 bytes is cut by vsnprintf, and trimming drops the line end libxml2
// puts after a message.
inline void collect(void* ctx, const char* fmt, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    static_cast<QStringList*>(ctx)->append(QString::fromUtf8(buf).trimmed());
}
// One parsed schema, kept for later documents because parsing the UBL files is slow compared with
// a validation. The pointer stays null after a failed parse, so the next call tries again.
struct SchemaCache {
    QString path;
    xmlSchemaPtr schema = nullptr;
};
} // namespace detail

// The schema's complaints about the document (empty: valid). The document is
// checked against the Invoice or the CreditNote schema by its root element.
inline QStringList schemaErrors(const QByteArray& xml) {
    QStringList errors;
    // XML_PARSE_NONET keeps the parser off the network, so a document that names an outside
    // resource cannot make a test fetch it.
    xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), "einvoice.xml", nullptr, XML_PARSE_NONET);
    if (!doc) return {QStringLiteral("not well-formed XML")};
    // libxml2 keeps the local name here, so a prefixed root is recognised too. A root other than
    // CreditNote goes to the invoice schema, which then reports it.
    const bool credit = QByteArray(reinterpret_cast<const char*>(xmlDocGetRootElement(doc)->name)) == "CreditNote";
    static detail::SchemaCache cache[2];
    detail::SchemaCache& c = cache[credit ? 1 : 0];
    if (!c.schema) {
        c.path = credit ? creditNoteXsd() : invoiceXsd();
        xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt(c.path.toUtf8().constData());
        c.schema = xmlSchemaParse(pc);
        xmlSchemaFreeParserCtxt(pc);
        if (!c.schema) {
            // This early return has to free the document itself, as the release further down is
            // not reached.
            xmlFreeDoc(doc);
            return {QStringLiteral("schema not readable: ") + c.path};
        }
    }
    xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(c.schema);
    // Errors and warnings share one callback and one list, so a warning alone also makes the
    // result non-empty.
    xmlSchemaSetValidErrors(vc, &detail::collect, &detail::collect, &errors);
    const int rc = xmlSchemaValidateDoc(vc, doc);
    xmlSchemaFreeValidCtxt(vc);
    xmlFreeDoc(doc);
    // A non-zero code without a message still gets an entry; otherwise a failed validation would
    // look like a valid document.
    if (rc != 0 && errors.isEmpty()) errors << QStringLiteral("invalid (code %1)").arg(rc);
    return errors;
}

// The namespaces of the UBL schemas the tests validate against: the invoice
// and credit-note schemas' target namespaces and the component namespaces
// the invoice schema declares ("cac", "cbc"), plus Schematron's.
inline QByteArray schemaAttribute(const QString& xsd, const QString& prefix) {
    QFile f(xsd);
    if (!f.open(QIODevice::ReadOnly)) return {};
    // Reading stops at the root element, because the target namespace and the prefix declarations
    // looked for stand on it.
    QXmlStreamReader r(&f);
    while (!r.atEnd() && !r.isStartElement()) r.readNext();
    // An empty prefix asks for the schema's own target namespace; any other prefix asks for the
    // URI the root binds to it.
    if (prefix.isEmpty()) return r.attributes().value(QStringLiteral("targetNamespace")).toUtf8();
    for (const auto& d : r.namespaceDeclarations())
        if (d.prefix() == prefix) return d.namespaceUri().toUtf8();
    return {};
}
inline const QList<QPair<QByteArray, QByteArray>>& schemaNamespaces() {
    // XPath 1.0 has no default namespace: a name without a prefix matches only elements in no
    // namespace. The two document roots therefore need prefixes of their own, "ubl" and "cn", even
    // where the document itself writes none.
    static const QList<QPair<QByteArray, QByteArray>> ns{{"cac", schemaAttribute(invoiceXsd(), QStringLiteral("cac"))},
                                                         {"cbc", schemaAttribute(invoiceXsd(), QStringLiteral("cbc"))},
                                                         {"ubl", schemaAttribute(invoiceXsd(), QString())},
                                                         {"cn", schemaAttribute(creditNoteXsd(), QString())},
                                                         {"sch", "http://purl.oclc.org/dsdl/schematron"}};
    return ns;
}

// --- the document under XPath --------------------------------------------------------

class Doc {
public:
    // After a failed parse both pointers stay null: ok() is false and each query finds nothing.
    // The prefixes are registered here once, as an expression with an unknown prefix cannot be
    // evaluated.
    explicit Doc(const QByteArray& xml) {
        m_doc = xmlReadMemory(xml.constData(), int(xml.size()), "einvoice.xml", nullptr, XML_PARSE_NONET);
        if (!m_doc) return;
        m_ctx = xmlXPathNewContext(m_doc);
        // The prefixes the checks use, bound to the namespaces the UBL
        // schemas themselves declare (not to the builder's constants).
        for (const auto& p : schemaNamespaces())
            xmlXPathRegisterNs(m_ctx, reinterpret_cast<const xmlChar*>(p.first.constData()),
                               reinterpret_cast<const xmlChar*>(p.second.constData()));
    }
    // The context refers to the document, so it is freed first.
    ~Doc() {
        if (m_ctx) xmlXPathFreeContext(m_ctx);
        if (m_doc) xmlFreeDoc(m_doc);
    }
    // The object owns both libxml2 pointers, and a copy would free them a second time.
    Doc(const Doc&) = delete;
    Doc& operator=(const Doc&) = delete;
    bool ok() const { return m_doc != nullptr; }

    // The string values of the nodes of an XPath 1.0 expression, relative to `node` (null: the root).
    QStringList values(const QString& xpath, xmlNodePtr node = nullptr) const {
        QStringList out;
        for (xmlNodePtr n : nodes(xpath, node)) {
            // The content is a fresh string that the caller must release with xmlFree. The call
            // works on attribute nodes too, which lets paths such as //@unitCode be read like
            // elements.
            xmlChar* s = xmlNodeGetContent(n);
            out << QString::fromUtf8(reinterpret_cast<const char*>(s)).trimmed();
            xmlFree(s);
        }
        return out;
    }
    // A missing node and an empty one both give a string for which isEmpty() is true; callers that
    // must tell them apart use exists().
    QString value(const QString& xpath, xmlNodePtr node = nullptr) const {
        const QStringList v = values(xpath, node);
        return v.isEmpty() ? QString() : v.first();
    }
    bool exists(const QString& xpath, xmlNodePtr node = nullptr) const { return !nodes(xpath, node).empty(); }
    std::vector<xmlNodePtr> nodes(const QString& xpath, xmlNodePtr node = nullptr) const {
        std::vector<xmlNodePtr> out;
        if (!m_ctx) return out;
        // Set again for each call, so the node of an earlier query does not carry over. It matters
        // for relative paths only: one that starts with a slash goes from the document's root even
        // when a node is passed.
        m_ctx->node = node ? node : xmlDocGetRootElement(m_doc);
        xmlXPathObjectPtr r =
            xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath.toUtf8().constData()), m_ctx);
        // A failed expression, or one that yields a number or text instead of nodes, leaves the
        // result empty. A mistyped path therefore looks like an absent element.
        if (r && r->nodesetval)
            for (int i = 0; i < r->nodesetval->nodeNr; ++i) out.push_back(r->nodesetval->nodeTab[i]);
        // This frees the result object, not the elements and attributes in it. They belong to the
        // document, so the returned pointers are valid only while this Doc lives.
        if (r) xmlXPathFreeObject(r);
        return out;
    }
    // Exact decimal of a node's text (0 when missing).
    Decimal dec(const QString& xpath, xmlNodePtr node = nullptr) const {
        const QString v = value(xpath, node);
        return v.isEmpty() ? Decimal(0) : Decimal::parse(v);
    }
    // Adds in Decimal because XPath's own sum() works in floating point, where 0.1 + 0.2 is not
    // exactly 0.3. Empty nodes are skipped before parsing.
    Decimal sum(const QString& xpath, xmlNodePtr node = nullptr) const {
        Decimal s;
        for (const QString& v : values(xpath, node))
            if (!v.isEmpty()) s += Decimal::parse(v);
        return s;
    }

private:
    xmlDocPtr m_doc = nullptr;
    xmlXPathContextPtr m_ctx = nullptr;
};

// The codes of a code-list assert of the published rules (its `contains(' A B C ', ...)` list).
inline QSet<QString> codeList(const QString& ruleId) {
    QFile f(referenceDir() + QStringLiteral("/ro16931-ubl-1.0.9/codelist/EN16931-UBL-codes.sch"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    // The rule file is itself XML, so the same class reads it, through the "sch" prefix registered
    // beside the UBL ones.
    Doc sch(f.readAll());
    const QString test = sch.value(QStringLiteral("//sch:assert[@id='%1']/@test").arg(ruleId));
    // Captures what stands between the quote-and-space pairs: from contains(' A B C ', ...) it
    // takes "A B C", which is split into three codes. Without a match the set stays empty, and the
    // rules that use it count that as broken.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("contains\\('\\s([^']*)\\s'")).match(test);
    QSet<QString> out;
    for (const QString& c : m.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) out.insert(c);
    return out;
}

// --- the rules ---------------------------------------------------------------------

struct Rule {
    const char* id;
    // Returns true when the document keeps the rule and also when the rule does not apply to it.
    std::function<bool(const Doc&)> holds;
};

namespace detail {
// Half a cent goes up: 1.005 becomes 1.01.
inline Decimal round2(const Decimal& d) { return d.rounded(2, Decimal::Rounding::HalfUp); }
// The limit of 1 is itself outside: 19.00 and 19.99 agree, 19.00 and 20.00 do not.
inline bool within1(const Decimal& a, const Decimal& b) { return a - b < Decimal(1) && b - a < Decimal(1); }
// A document without a CreditNote root is treated as an invoice. The result is an absolute path,
// to which the rules append their own steps.
inline QString root(const Doc& d) {
    return d.exists(QStringLiteral("/cn:CreditNote")) ? QStringLiteral("/cn:CreditNote")
                                                      : QStringLiteral("/ubl:Invoice");
}
inline QString lines(const Doc& d) {
    return d.exists(QStringLiteral("/cn:CreditNote")) ? QStringLiteral("/cn:CreditNote/cac:CreditNoteLine")
                                                      : QStringLiteral("/ubl:Invoice/cac:InvoiceLine");
}
inline QString docCurrency(const Doc& d) { return d.value(root(d) + QStringLiteral("/cbc:DocumentCurrencyCode")); }
// the TaxTotal in the document's currency
inline QString taxTotal(const Doc& d) {
    // A document may carry a second TaxTotal in the accounting currency. With EUR as document
    // currency and totals in EUR and RON, the filter keeps the EUR one, so amounts of two
    // currencies are never added together.
    return root(d) + QStringLiteral("/cac:TaxTotal[cbc:TaxAmount/@currencyID='%1']").arg(docCurrency(d));
}
inline QString party(const Doc& d, bool seller) {
    return root(d) + (seller ? QStringLiteral("/cac:AccountingSupplierParty/cac:Party")
                             : QStringLiteral("/cac:AccountingCustomerParty/cac:Party"));
}
// Tests each matching node; no match passes. The length counts QString's UTF-16 units, not UTF-8
// bytes, so a letter like ș counts once.
inline bool maxLen(const Doc& d, const QString& xpath, int n) {
    for (const QString& v : d.values(xpath))
        if (v.size() > n) return false;
    return true;
}
// Codes are compared whole and with their case: RO-CJ is found, while CJ or ro-cj is not.
inline const QStringList& roCounties() {
    static const QStringList c = QStringLiteral("RO-AB RO-AG RO-AR RO-B RO-BC RO-BH RO-BN RO-BR RO-BT RO-BV RO-BZ "
                                                "RO-CJ RO-CL RO-CS RO-CT RO-CV RO-DB RO-DJ "
                                                "RO-GJ RO-GL RO-GR RO-HD RO-HR RO-IF RO-IL RO-IS RO-MH RO-MM RO-MS "
                                                "RO-NT RO-OT RO-PH RO-SB RO-SJ RO-SM RO-SV "
                                                "RO-TL RO-TM RO-TR RO-VL RO-VN RO-VS")
                                     .split(QLatin1Char(' '));
    return c;
}
// Serves two pairs of rules, for seller and buyer, and lets an address outside RO pass. Without
// sectorRule the county must be in the list. With it, only RO-B is looked at and the city must
// name a sector: RO-B with city "Bucuresti" keeps the county rule but breaks the sector rule.
inline bool addressRo(const Doc& d, bool seller, bool sectorRule) {
    const QString a = party(d, seller) + QStringLiteral("/cac:PostalAddress");
    if (d.value(a + QStringLiteral("/cac:Country/cbc:IdentificationCode")) != QLatin1String("RO")) return true;
    const QString sub = d.value(a + QStringLiteral("/cbc:CountrySubentity"));
    if (!sectorRule) return roCounties().contains(sub);
    if (sub != QLatin1String("RO-B")) return true;
    // The anchors make the whole city name count: SECTOR3 passes, while SECTOR7, SECTOR12 and
    // "SECTOR 3" do not.
    return QRegularExpression(QStringLiteral("^SECTOR[1-6]$"))
        .match(d.value(a + QStringLiteral("/cbc:CityName")))
        .hasMatch();
}
// taxable amount of a category and rate from the lines (no document-level allowances are written)
inline Decimal linesOf(const Doc& d, const QString& cat, const QString& percent) {
    Decimal s;
    for (xmlNodePtr l : d.nodes(lines(d))) {
        // The path has no leading slash, so it is read from the line l; a leading slash would read
        // the first line of the document each time.
        if (d.value(QStringLiteral("cac:Item/cac:ClassifiedTaxCategory/cbc:ID"), l) != cat) continue;
        // An empty percent switches the rate test off, and the category alone then decides which
        // lines are added.
        if (!percent.isEmpty() &&
            d.dec(QStringLiteral("cac:Item/cac:ClassifiedTaxCategory/cbc:Percent"), l) != Decimal::parse(percent))
            continue;
        s += d.dec(QStringLiteral("cbc:LineExtensionAmount"), l);
    }
    return s;
}
// A document without a subtotal in the category passes, since the loop has nothing to test. Only
// the TaxTotal in the document's currency is searched.
inline bool eachSubtotal(const Doc& d, const QString& cat, const std::function<bool(xmlNodePtr)>& f) {
    for (xmlNodePtr s : d.nodes(taxTotal(d) + QStringLiteral("/cac:TaxSubtotal[cac:TaxCategory/cbc:ID='%1']").arg(cat)))
        if (!f(s)) return false;
    return true;
}
// BR-E-08 / BR-AE-08: the category's taxable amount is the sum of its lines
inline bool taxableIsItsLines(const Doc& d, const QString& cat) {
    // The empty percent adds the category's lines whatever their rate. The match must be exact,
    // unlike BR-S-08: lines of 60 and 40 need a taxable amount of 100.
    return eachSubtotal(
        d, cat, [&](xmlNodePtr s) { return d.dec(QStringLiteral("cbc:TaxableAmount"), s) == linesOf(d, cat, {}); });
}
// BR-E-09 / BR-AE-09: no tax in the category
inline bool noTax(const Doc& d, const QString& cat) {
    return eachSubtotal(d, cat, [&](xmlNodePtr s) { return d.dec(QStringLiteral("cbc:TaxAmount"), s).isZero(); });
}
// BR-E-10 / BR-AE-10: the exemption reason or its code
inline bool exemptionGiven(const Doc& d, const QString& cat) {
    // Either element is enough, and only its presence is tested, not its text.
    return eachSubtotal(d, cat, [&](xmlNodePtr s) {
        return d.exists(
            QStringLiteral("cac:TaxCategory/cbc:TaxExemptionReason | cac:TaxCategory/cbc:TaxExemptionReasonCode"), s);
    });
}
// Searches lines and totals alike, so a category used in just one of them still brings in the
// identifier rules that depend on it.
inline bool hasCategory(const Doc& d, const QString& cat) {
    return d.exists(
        QStringLiteral("//cac:ClassifiedTaxCategory[cbc:ID='%1'] | //cac:TaxCategory[cbc:ID='%1']").arg(cat));
}
} // namespace detail

// The rules, each with its published identifier.
inline const std::vector<Rule>& rules() {
    using namespace detail;
    // Built on the first call and shared afterwards. The lambdas capture nothing and get the
    // document as an argument; the order of the table is the order in which brokenRules reports.
    static const std::vector<Rule> r = {
        {"BR-RO-001",
         [](const Doc& d) {
             return d.value(root(d) + QStringLiteral("/cbc:CustomizationID")) ==
                    QLatin1String("urn:cen.eu:en16931:2017#compliant#urn:efactura.mfinante.ro:CIUS-RO:1.0.1");
         }},
        {"BR-RO-010",
         [](const Doc& d) {
             // One digit anywhere is enough: "FCT-A1" passes, "FCT" does not.
             return QRegularExpression(QStringLiteral("[0-9]"))
                 .match(d.value(root(d) + QStringLiteral("/cbc:ID")))
                 .hasMatch();
         }},
        {"BR-RO-020",
         [](const Doc& d) {
             // Invoices and credit notes name this element differently, so the union picks
             // whichever the document has.
             const QString c = d.value(root(d) + QStringLiteral("/cbc:InvoiceTypeCode | ") + root(d) +
                                       QStringLiteral("/cbc:CreditNoteTypeCode"));
             return QStringList{"380", "389", "384", "381", "751"}.contains(c);
         }},
        {"BR-RO-030",
         [](const Doc& d) {
             // A document in another currency can still pass by naming RON as its tax currency:
             // EUR with TaxCurrencyCode RON is accepted.
             return docCurrency(d) == QLatin1String("RON") ||
                    d.value(root(d) + QStringLiteral("/cbc:TaxCurrencyCode")) == QLatin1String("RON");
         }},
        {"BR-53",
         [](const Doc& d) { // the VAT total in the accounting currency when one is given
             const QString tc = d.value(root(d) + QStringLiteral("/cbc:TaxCurrencyCode"));
             // Applies only to a tax currency that differs from the document's: EUR with
             // TaxCurrencyCode RON needs a TaxAmount whose currencyID is RON.
             return tc.isEmpty() || tc == docCurrency(d) ||
                    d.exists(root(d) + QStringLiteral("/cac:TaxTotal/cbc:TaxAmount[@currencyID='%1']").arg(tc));
         }},
        {"BR-RO-065",
         [](const Doc& d) {
             return d.exists(party(d, true) + QStringLiteral("/cac:PartyTaxScheme/cbc:CompanyID")) ||
                    d.exists(party(d, true) + QStringLiteral("/cac:PartyLegalEntity/cbc:CompanyID"));
         }},
        {"BR-RO-081",
         [](const Doc& d) {
             // Values arrive trimmed, so a street made of blanks counts as missing. The next three
             // rules work the same way.
             return !d.value(party(d, true) + QStringLiteral("/cac:PostalAddress/cbc:StreetName")).isEmpty();
         }},
        {"BR-RO-082",
         [](const Doc& d) {
             return !d.value(party(d, false) + QStringLiteral("/cac:PostalAddress/cbc:StreetName")).isEmpty();
         }},
        {"BR-RO-091",
         [](const Doc& d) {
             return !d.value(party(d, true) + QStringLiteral("/cac:PostalAddress/cbc:CityName")).isEmpty();
         }},
        {"BR-RO-092",
         [](const Doc& d) {
             return !d.value(party(d, false) + QStringLiteral("/cac:PostalAddress/cbc:CityName")).isEmpty();
         }},
        {"BR-RO-100", [](const Doc& d) { return addressRo(d, true, true); }},
        {"BR-RO-101", [](const Doc& d) { return addressRo(d, false, true); }},
        {"BR-RO-110", [](const Doc& d) { return addressRo(d, true, false); }},
        {"BR-RO-111", [](const Doc& d) { return addressRo(d, false, false); }},
        {"BR-RO-120",
         [](const Doc& d) {
             // as published: it applies when an invoice line (not a credit-note line)
             // or an allowance or charge has one of these VAT categories
             const QString cats = QStringLiteral("[cbc:ID='S' or cbc:ID='Z' or cbc:ID='E' or cbc:ID='AE' or cbc:ID='K' "
                                                 "or cbc:ID='G' or cbc:ID='L' or cbc:ID='M']");
             const bool applies =
                 d.exists(QStringLiteral("/ubl:Invoice/cac:InvoiceLine/cac:Item/cac:ClassifiedTaxCategory") + cats) ||
                 d.exists(root(d) + QStringLiteral("/cac:AllowanceCharge/cac:TaxCategory") + cats);
             // Once the rule applies, the buyer's legal identifier counts by presence alone, while
             // the tax identifier must also hold text that is not blank.
             return !applies || d.exists(party(d, false) + QStringLiteral("/cac:PartyLegalEntity/cbc:CompanyID")) ||
                    d.exists(party(d, false) +
                             QStringLiteral("/cac:PartyTaxScheme/cbc:CompanyID[normalize-space(.) != '']"));
         }},
        {"BR-RO-L155", [](const Doc& d) { return maxLen(d, root(d) + QStringLiteral("/cbc:ID"), 200); }},
        {"BR-RO-L050", [](const Doc& d) { return maxLen(d, QStringLiteral("//cac:PostalAddress/cbc:CityName"), 50); }},
        {"BR-RO-L020",
         [](const Doc& d) { return maxLen(d, QStringLiteral("//cac:PostalAddress/cbc:PostalZone"), 20); }},
        {"BR-RO-L150",
         [](const Doc& d) { return maxLen(d, QStringLiteral("//cac:PostalAddress/cbc:StreetName"), 150); }},
        {"BR-RO-L1019", [](const Doc& d) { return maxLen(d, QStringLiteral("//cbc:TaxExemptionReason"), 100); }},
        {"BR-RO-A020", [](const Doc& d) { return d.nodes(root(d) + QStringLiteral("/cbc:Note")).size() <= 20; }},
        {"BR-CO-10",
         [](const Doc& d) {
             // The declared total is compared with the rounded sum of the lines: 10.10 and 20.25
             // need 30.35.
             return d.dec(root(d) + QStringLiteral("/cac:LegalMonetaryTotal/cbc:LineExtensionAmount")) ==
                    round2(d.sum(lines(d) + QStringLiteral("/cbc:LineExtensionAmount")));
         }},
        {"BR-CO-13",
         [](const Doc& d) {
             const QString t = root(d) + QStringLiteral("/cac:LegalMonetaryTotal/");
             // Charges and allowances are optional and read as 0 when absent. With lines of 100, a
             // charge of 5 and an allowance of 10, the amount without tax must be 95.
             return d.dec(t + QStringLiteral("cbc:TaxExclusiveAmount")) ==
                    round2(d.dec(t + QStringLiteral("cbc:LineExtensionAmount")) +
                           d.dec(t + QStringLiteral("cbc:ChargeTotalAmount")) -
                           d.dec(t + QStringLiteral("cbc:AllowanceTotalAmount")));
         }},
        {"BR-CO-14",
         [](const Doc& d) {
             // Both sides read the TaxTotal of the document's currency: subtotals of 19 and 4.50
             // need a total of 23.50.
             return d.dec(taxTotal(d) + QStringLiteral("/cbc:TaxAmount")) ==
                    round2(d.sum(taxTotal(d) + QStringLiteral("/cac:TaxSubtotal/cbc:TaxAmount")));
         }},
        {"BR-CO-15",
         [](const Doc& d) {
             const QString t = root(d) + QStringLiteral("/cac:LegalMonetaryTotal/");
             // The count comes first because dec() reads only the first match, so a second total
             // in the same currency would go unnoticed. With one total, 100 plus 19 of tax must
             // give 119.
             return d.nodes(taxTotal(d)).size() == 1 &&
                    d.dec(t + QStringLiteral("cbc:TaxInclusiveAmount")) ==
                        round2(d.dec(t + QStringLiteral("cbc:TaxExclusiveAmount")) +
                               d.dec(taxTotal(d) + QStringLiteral("/cbc:TaxAmount")));
         }},
        {"BR-CO-16",
         [](const Doc& d) {
             const QString t = root(d) + QStringLiteral("/cac:LegalMonetaryTotal/");
             // The rounding amount is part of what is payable, so it is taken off before
             // comparing. With 119.98 including tax, 20 prepaid and 0.02 of rounding, payable is
             // 100.00, and both sides come to 99.98.
             return d.dec(t + QStringLiteral("cbc:PayableAmount")) -
                        d.dec(t + QStringLiteral("cbc:PayableRoundingAmount")) ==
                    round2(d.dec(t + QStringLiteral("cbc:TaxInclusiveAmount")) -
                           d.dec(t + QStringLiteral("cbc:PrepaidAmount")));
         }},
        {"BR-CO-17",
         [](const Doc& d) {
             for (xmlNodePtr s : d.nodes(taxTotal(d) + QStringLiteral("/cac:TaxSubtotal"))) {
                 const Decimal rate = d.dec(QStringLiteral("cac:TaxCategory/cbc:Percent"), s);
                 const Decimal tax = d.dec(QStringLiteral("cbc:TaxAmount"), s);
                 const Decimal base = d.dec(QStringLiteral("cbc:TaxableAmount"), s);
                 // A zero rate allows no tax at all, while other rates get the tolerance of
                 // within1. For a base of 100 at 19 the tax is 19.00; 19.99 still passes and 20.00
                 // does not.
                 if (rate.isZero() ? !tax.isZero()
                                   : !within1(tax, round2(Decimal::divide(base * rate, Decimal(100), 8))))
                     return false;
             }
             return true;
         }},
        {"BR-S-08",
         [](const Doc& d) {
             return eachSubtotal(d, QStringLiteral("S"), [&](xmlNodePtr s) {
                 // Each subtotal is held against the lines of its own rate, so lines at 9 do not
                 // count towards the subtotal at 19. A subtotal without a Percent passes an empty
                 // text, and linesOf then adds the category's lines of every rate.
                 return within1(
                     d.dec(QStringLiteral("cbc:TaxableAmount"), s),
                     linesOf(d, QStringLiteral("S"), d.value(QStringLiteral("cac:TaxCategory/cbc:Percent"), s)));
             });
         }},
        {"BR-S-09",
         [](const Doc& d) {
             return eachSubtotal(d, QStringLiteral("S"), [&](xmlNodePtr s) {
                 // The same arithmetic as in BR-CO-17, limited to category S and without a
                 // separate branch for a zero rate.
                 const Decimal want =
                     round2(Decimal::divide(d.dec(QStringLiteral("cbc:TaxableAmount"), s) *
                                                d.dec(QStringLiteral("cac:TaxCategory/cbc:Percent"), s),
                                            Decimal(100), 8));
                 return within1(d.dec(QStringLiteral("cbc:TaxAmount"), s), want);
             });
         }},
        {"BR-E-08", [](const Doc& d) { return taxableIsItsLines(d, QStringLiteral("E")); }},
        {"BR-E-09", [](const Doc& d) { return noTax(d, QStringLiteral("E")); }},
        {"BR-E-10", [](const Doc& d) { return exemptionGiven(d, QStringLiteral("E")); }},
        {"BR-E-02",
         [](const Doc& d) {
             // Written as "category absent, or condition met", so a document that does not use the
             // category passes.
             return !hasCategory(d, QStringLiteral("E")) ||
                    d.exists(party(d, true) + QStringLiteral("/cac:PartyTaxScheme/cbc:CompanyID"));
         }},
        {"BR-AE-02",
         [](const Doc& d) {
             // Both parties are tested here: the seller needs a tax identifier, while for the
             // buyer a tax or a legal identifier will do.
             return !hasCategory(d, QStringLiteral("AE")) ||
                    (d.exists(party(d, true) + QStringLiteral("/cac:PartyTaxScheme/cbc:CompanyID")) &&
                     (d.exists(party(d, false) + QStringLiteral("/cac:PartyTaxScheme/cbc:CompanyID")) ||
                      d.exists(party(d, false) + QStringLiteral("/cac:PartyLegalEntity/cbc:CompanyID"))));
         }},
        {"BR-AE-08", [](const Doc& d) { return taxableIsItsLines(d, QStringLiteral("AE")); }},
        {"BR-AE-09", [](const Doc& d) { return noTax(d, QStringLiteral("AE")); }},
        {"BR-AE-10", [](const Doc& d) { return exemptionGiven(d, QStringLiteral("AE")); }},
        {"BR-27",
         [](const Doc& d) {
             // A price of zero passes; only one below zero breaks the rule.
             for (const QString& p : d.values(lines(d) + QStringLiteral("/cac:Price/cbc:PriceAmount")))
                 if (Decimal::parse(p).sign() < 0) return false;
             return true;
         }},
        {"BR-DEC",
         [](const Doc& d) { // BR-DEC-09..-23: document amounts have at most two decimals
             // Looks at each element with a currencyID except prices and base amounts. The digits
             // after the point are counted as text: "12.30" and "12" pass, "12.345" does not, and
             // neither does "12.300".
             for (const QString& v : d.values(QStringLiteral(
                      "//*[@currencyID][local-name() != 'PriceAmount' and local-name() != 'BaseAmount']")))
                 if (v.contains(QLatin1Char('.')) && v.section(QLatin1Char('.'), 1).size() > 2) return false;
             return true;
         }},
        {"BR-CL-23",
         [](const Doc& d) {
             // Static, so the rule file is read and parsed once and not for each document.
             static const QSet<QString> units = codeList(QStringLiteral("BR-CL-23"));
             for (const QString& u : d.values(QStringLiteral("//@unitCode")))
                 if (!units.contains(u)) return false;
             // An empty set means the list could not be read. Returning false then reports the
             // rule even for a document with no units, so a missing reference file does not pass
             // as a kept rule.
             return !units.isEmpty();
         }},
        {"BR-CL-14",
         [](const Doc& d) {
             static const QSet<QString> countries = codeList(QStringLiteral("BR-CL-14"));
             for (const QString& c : d.values(QStringLiteral("//cac:Country/cbc:IdentificationCode")))
                 if (!countries.contains(c)) return false;
             return !countries.isEmpty();
         }},
        {"BR-CL-04",
         [](const Doc& d) {
             static const QSet<QString> currencies = codeList(QStringLiteral("BR-CL-04"));
             return currencies.contains(docCurrency(d));
         }},
    };
    return r;
}

// The identifiers of the rules the document breaks (empty: it passes them all).
inline QStringList brokenRules(const QByteArray& xml) {
    Doc d(xml);
    // Needed before the loop: on a document that was not parsed the queries find nothing, and many
    // rules would hold just because there is nothing to test.
    if (!d.ok()) return {QStringLiteral("not well-formed XML")};
    QStringList out;
    for (const Rule& r : rules())
        if (!r.holds(d)) out << QString::fromLatin1(r.id);
    return out;
}

// --- the official rules, run by an XSLT 2 processor ---------------------------------

// The published rule set compiled to XSLT 2, run by Saxon-HE (Debian's
// default-jre-headless and libsaxonhe-java, installed by scripts/setup.sh)
// once over a folder of documents: for each document (by its name in
// `documents`), the fatal rules it breaks as "ID: text" (empty: it passes
// them all). A document without its report, or a processor that cannot be
// run, is reported under the name "saxon".
inline QMap<QString, QStringList> officialFatalRules(const QMap<QString, QByteArray>& documents) {
    // The keys of documents become file names in the temporary folder, so they must be valid as
    // such and differ from "saxon", the key kept for failures.
    QMap<QString, QStringList> out;
    // The folder and its contents are deleted when this object goes out of scope, so the reports
    // have to be read before the function returns.
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in")), svrl = dir.filePath(QStringLiteral("svrl"));
    QDir().mkpath(in);
    QDir().mkpath(svrl);
    for (auto it = documents.begin(); it != documents.end(); ++it) {
        QFile f(QDir(in).filePath(it.key()));
        // The byte count is compared as well, so a partly written document is reported instead of
        // checked. The file is closed at the end of each pass, before the Java process reads the
        // folder.
        if (!f.open(QIODevice::WriteOnly) || f.write(it.value()) != it.value().size()) {
            out[QStringLiteral("saxon")] << QStringLiteral("cannot write ") + f.fileName();
            return out;
        }
    }
    QProcess java;
    // Joins the error output to the standard output, so readAll() below returns what Saxon printed
    // about a failure.
    java.setProcessChannelMode(QProcess::MergedChannels);
    // Source and output are both folders, so one start of Java serves all the documents. The
    // reading loop relies on each report having the same name as its document.
    java.start(QStringLiteral("java"), {QStringLiteral("-cp"), QStringLiteral("/usr/share/java/Saxon-HE.jar"),
                                        QStringLiteral("net.sf.saxon.Transform"), QStringLiteral("-s:") + in,
                                        QStringLiteral("-xsl:") + referenceDir() +
                                            QStringLiteral("/ro16931-ubl-1.0.9/EN16931-CIUS_RO-UBL-validation.xslt"),
                                        QStringLiteral("-o:") + svrl});
    // Waits up to five minutes for the whole folder. The wait also fails when java cannot be
    // started, and no report is read after a failed run.
    if (!java.waitForFinished(300000) || java.exitStatus() != QProcess::NormalExit || java.exitCode() != 0) {
        out[QStringLiteral("saxon")] << QStringLiteral("Saxon failed: ") + QString::fromLocal8Bit(java.readAll());
        return out;
    }
    for (auto it = documents.begin(); it != documents.end(); ++it) {
        QFile f(QDir(svrl).filePath(it.key()));
        if (!f.open(QIODevice::ReadOnly)) {
            out[QStringLiteral("saxon")] << QStringLiteral("no report for ") + it.key();
            // Goes on with the other reports. This document gets no entry of its own in the
            // result, which is how officialFatalRulesOfAll recognises it.
            continue;
        }
        // operator[] creates the entry even when nothing is added later, so a present but empty
        // list means that no fatal rule was broken.
        QStringList& broken = out[it.key()];
        QXmlStreamReader r(&f);
        // Holds the identifier only between the start and the end of a fatal failed-assert. For
        // other flags it stays empty, so the text of a warning is passed over.
        QString id;
        while (!r.atEnd()) {
            r.readNext();
            // The identifier stands on the failed-assert element and the message in a text element
            // inside it, so the two are joined across events: id BR-RO-010 with text T becomes
            // "BR-RO-010: T".
            if (r.isStartElement() && r.name() == QLatin1String("failed-assert") &&
                r.attributes().value(QStringLiteral("flag")) == QLatin1String("fatal"))
                id = r.attributes().value(QStringLiteral("id")).toString();
            else if (r.isStartElement() && r.name() == QLatin1String("text") && !id.isEmpty())
                broken << id + QStringLiteral(": ") + r.readElementText().simplified();
            else if (r.isEndElement() && r.name() == QLatin1String("failed-assert"))
                id.clear();
        }
        // The loop also ends on a parse error, so a truncated report would otherwise look like one
        // with few faults or none.
        if (r.hasError()) broken << QStringLiteral("unreadable report: ") + r.errorString();
    }
    return out;
}

// Every fatal rule any of `documents` breaks, as "name: ID: text"; a
// document without its report as "name: no report", a processor that cannot
// be run as "saxon: ..." (empty: every document passes them all).
inline QStringList officialFatalRulesOfAll(const QMap<QString, QByteArray>& documents) {
    const QMap<QString, QStringList> broken = officialFatalRules(documents);
    QStringList out;
    // Failures of the run go first, joined into one line, ahead of the lines for single documents.
    if (broken.contains(QStringLiteral("saxon")))
        out << QStringLiteral("saxon: ") + broken.value(QStringLiteral("saxon")).join(QStringLiteral("; "));
    // Goes through the input rather than the result, so a document missing from the result still
    // gets a line. After a failed run that is every document.
    for (auto it = documents.begin(); it != documents.end(); ++it) {
        if (!broken.contains(it.key())) {
            out << it.key() + QStringLiteral(": no report");
            continue;
        }
        for (const QString& r : broken[it.key()]) out << it.key() + QStringLiteral(": ") + r;
    }
    return out;
}

} // namespace qir::test::einvoice
