/*
 * Describes the SOAP types of two services as tables of members and moves objects of these types
 * to and from XML by walking the tables. A SoapObject keeps a pointer to its table entry and a map
 * of the values set, keyed by the code's member name. Setters check names and kinds against the
 * table, `write` emits members in table order with the base type's first, and `read` matches
 * elements by wire name and recurses into nested types. Both directions share the scalar
 * conversions, so a new kind needs a case in each of them.
 */
#include "integrations/soap/RegisteredTypes.h"
#include "integrations/SoapCall.h"
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <stdexcept>

namespace qir::soap {

namespace {

// Namespace of the `nil` attribute looked for when reading and of the `type` attribute added to
// typed scalars when writing.
const QString kXsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

// Builders of the tables below.
MemberDef S(const char* n, bool opt = true) { return {QString::fromLatin1(n), Kind::String, {}, opt, false}; }
// Numbers and booleans are required members: left unset, they still go out, as 0 or false. Strings
// and objects are optional by default and are then left out.
MemberDef I(const char* n) { return {QString::fromLatin1(n), Kind::Integer, {}, false, false}; }
MemberDef L(const char* n) { return {QString::fromLatin1(n), Kind::Int64, {}, false, false}; }
MemberDef B(const char* n) { return {QString::fromLatin1(n), Kind::Boolean, {}, false, false}; }
MemberDef D(const char* n) { return {QString::fromLatin1(n), Kind::Double, {}, false, false}; }
MemberDef X(const char* n) { return {QString::fromLatin1(n), Kind::Xml, {}, false, false}; }
MemberDef O(const char* n, const char* type, bool opt = true) {
    return {QString::fromLatin1(n), Kind::Object, QString::fromLatin1(type), opt, false};
}
// An array member names the type of one item; on the wire each item is an element of its own with
// the member's name, with no element around the list.
MemberDef A(const char* n, const char* type, bool opt = true) {
    return {QString::fromLatin1(n), Kind::Object, QString::fromLatin1(type), opt, true};
}
MemberDef AS(const char* n, bool opt = true) { return {QString::fromLatin1(n), Kind::String, {}, opt, true}; }

// `base` names another type of the same service, whose members come first. `xml` is given only
// where the wire name differs from `name`, which has to stay unique within the service because
// `findType` searches by it.
TypeDef T(const char* service, const char* name, QList<MemberDef> own, const char* base = "", const char* xml = nullptr,
          bool fault = false) {
    return {QString::fromLatin1(service),
            QString::fromLatin1(name),
            QString::fromLatin1(xml ? xml : name),
            QString::fromLatin1(base),
            std::move(own),
            fault};
}

// Built once, on first use, and constant afterwards: `findType` gives out pointers into this list,
// and objects and the member cache hold on to them. Member order within an entry is the order
// written to the wire. Every type named by an object or array member needs an entry here, since
// `readValue` uses the lookup's result without a check.
const QList<TypeDef>& queryServiceTypes() {
    static const QList<TypeDef> t = [] {
        const char* q = "QueryService";
        QList<TypeDef> out;
        out << T(q, "searchResults",
                 {I("totalPageCount"), I("totalResultCount"), I("pageNumber"), I("pageSize"),
                  A("results", "companyBrief")})
            << T(q, "companyBrief",
                 {S("recomId"), S("name_"), S("county"), S("country"), S("city"), S("fiscalCode"),
                  S("registrationNumber"), S("registrationDate"), S("legalForm"), S("dateOfLastUpdate"), S("status"),
                  O("matchedCompany", "companyBrief"), O("matchedPerson", "personBrief"), S("matchedOldName")})
            << T(q, "personBrief", {S("name_"), S("birthDate"), S("birthPlace"), S("city")})
            << T(q, "dataRequest", {B("requestShortInfo"), B("requestExtenedInfo")})
            << T(q, "company",
                 {S("recomId"),
                  S("name_"),
                  AS("oldNames"),
                  O("registeredOffice", "office"),
                  O("address", "address"),
                  S("legalForm"),
                  S("fiscalCode"),
                  S("registrationNumber"),
                  S("registrationDate"),
                  S("companyAge"),
                  S("status"),
                  S("warningSignals"),
                  A("primaryActivities", "companyActivity"),
                  A("secondaryActivities", "companyActivity"),
                  S("dateOfLastUpdate"),
                  O("subscribedCapital", "currencyValue"),
                  O("paidUpCapital", "currencyValue"),
                  O("foreignCapitalRON", "currencyValue"),
                  O("foreignCapitalUSD", "currencyValue"),
                  L("numberOfSharesOrSocialParts"),
                  O("valueOfOneShareOrSocialPart", "currencyValue"),
                  A("administratorPersonList", "administratorPerson"),
                  A("administratorCompanyList", "administratorCompany"),
                  A("associatePersonList", "associatePerson"),
                  A("associateCompanyList", "associateCompany"),
                  A("associateGroupList", "associateGroup"),
                  A("branchList", "company"),
                  A("secondaryOfficeList", "office"),
                  A("annualBalanceReportList", "annualBalanceReport"),
                  O("recomPrice", "recomPrice")})
            << T(q, "office", {S("name_"), O("address", "address"), S("proof"), S("validityDuration")})
            << T(q, "address",
                 {S("street"), S("city"), S("county"), S("sector"), S("country"), S("zipCode"), S("additionalInfo")})
            << T(q, "companyActivity", {S("activityCode"), I("activityPriority")})
            << T(q, "currencyValue", {S("currencyCode"), D("value")})
            << T(q, "person",
                 {S("name_"), S("birthDate"), O("birthPlace", "address"), S("citizenship"), O("address", "address")})
            << T(q, "administratorPerson",
                 {S("role"), S("abilities"), S("mandateInstatementDate"), S("mandateExpirationDate"),
                  I("mandateDuration")},
                 "person")
            << T(q, "associatePerson",
                 {O("contributionToCapital", "currencyValue"), D("percentageShareInBenefitsAndLosses"),
                  I("numberOfShares")},
                 "person")
            << T(q, "associateCompany",
                 {O("contributionToCapital", "currencyValue"), D("percentageShareInBenefitsAndLosses")}, "company")
            << T(q, "administratorCompany",
                 {O("representative", "person"), S("role"), S("abilities"), S("mandateInstatementDate"),
                  S("mandateExpirationDate"), I("mandateDuration")},
                 "company")
            << T(q, "associateGroup",
                 {I("totalNumber"), O("totalContributionToCapital", "currencyValue"),
                  D("totalPercentageShareInBenefitsAndLosses"), S("legalForm"), L("totalNumberOfShares")})
            << T(q, "annualBalanceReport",
                 {I("year"), O("turnover", "currencyValue"), I("numberOfEmployees"), O("grossProfit", "currencyValue")})
            << T(q, "recomPrice",
                 {A("itemPriceList", "recomInfoItemPrice"), O("total", "currencyValue"),
                  O("accountBalance", "currencyValue")})
            << T(q, "recomInfoItemPrice",
                 {S("itemName"), I("itemCount"), O("unitPrice", "currencyValue"), O("total", "currencyValue")})
            // the fault types, and the plain types registered under the faults' names
            << T(q, "InsufficientFundsException", {O("recomPrice", "recomPrice", false)}, "", nullptr, true)
            << T(q, "InvalidInputException", {}, "", nullptr, true)
            << T(q, "ProcessingErrorException", {}, "", nullptr, true)
            << T(q, "LoginFailedException", {}, "", nullptr, true)
            << T(q, "InsufficientFundsException2", {O("recomPrice", "recomPrice", false)}, "",
                 "InsufficientFundsException")
            << T(q, "InvalidInputException2", {}, "", "InvalidInputException")
            << T(q, "ProcessingErrorException2", {}, "", "ProcessingErrorException")
            << T(q, "LoginFailedException2", {}, "", "LoginFailedException");
        return out;
    }();
    return t;
}

// `error` and `dataSet` are marked as not optional, so an `Export_` written without them still
// carries both elements, empty. The `schema` member is raw XML and takes in whatever follows it
// inside `dataSet` too.
const QList<TypeDef>& erpTypes() {
    static const QList<TypeDef> t = {
        T("ServiceERPSoap", "Export_", {B("isOK"), S("error", false), O("dataSet", "dataSet", false)}, "", "Export"),
        T("ServiceERPSoap", "dataSet", {X("schema")}),
    };
    return t;
}

[[noreturn]] void badAnswer(const QString& type, const QString& member, const QString& text) {
    // The three texts go in through one `arg` call, so a "%1" inside the service's own text is not
    // taken for a placeholder.
    throw SoapError(
        SoapError::Kind::Answer,
        QStringLiteral("Raspunsul serviciului are o valoare gresita la %1.%2: \"%3\".").arg(type, member, text));
}

// The result is written as attribute text, so the stream writer does not declare the "xsd" prefix
// by itself; the surrounding envelope has to bind it.
const char* xsdTypeName(Kind k) {
    switch (k) {
        case Kind::Integer:
            return "xsd:int";
        case Kind::Int64:
            return "xsd:long";
        case Kind::Boolean:
            return "xsd:boolean";
        case Kind::Double:
            return "xsd:double";
        case Kind::DateTime:
            return "xsd:dateTime";
        default:
            return "xsd:string";
    }
}

// One token copied as it is written: names with their own prefixes, the
// namespace declarations and attributes as they stand (no prefixes made up).
void copyToken(QXmlStreamReader& r, QXmlStreamWriter& w) {
    switch (r.tokenType()) {
        case QXmlStreamReader::StartElement:
            w.writeStartElement(r.qualifiedName().toString());
            // The reader reports namespace declarations apart from the attributes, so they are
            // written here by hand; without them the copied prefixes would be unbound.
            for (const QXmlStreamNamespaceDeclaration& d : r.namespaceDeclarations())
                w.writeAttribute(d.prefix().isEmpty() ? QStringLiteral("xmlns")
                                                      : QStringLiteral("xmlns:") + d.prefix().toString(),
                                 d.namespaceUri().toString());
            for (const QXmlStreamAttribute& a : r.attributes())
                w.writeAttribute(a.qualifiedName().toString(), a.value().toString());
            break;
        case QXmlStreamReader::EndElement:
            w.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (r.isCDATA())
                w.writeCDATA(r.text().toString());
            else
                w.writeCharacters(r.text().toString());
            break;
        case QXmlStreamReader::Comment:
            w.writeComment(r.text().toString());
            break;
        // Other tokens, such as processing instructions, are dropped; so is the invalid token that
        // the reader gives on malformed input.
        default:
            break;
    }
}

// The tokens after the reader's, copied up to the end of the element they
// stand in (`depth`: the elements opened within it so far); the reader is
// left on that end.
void copyToEnclosingEnd(QXmlStreamReader& r, QXmlStreamWriter& w, int depth) {
    // Malformed input also ends the loop, because the reader counts as at its end once it has an
    // error.
    while (!r.atEnd()) {
        r.readNext();
        // Tested before `depth` changes, so the enclosing end tag is neither copied nor counted.
        // For `<a><b/></a></f>` from depth 0 the count goes 1, 2, 1, 0, and then `</f>` stops the
        // loop.
        if (r.isEndElement() && depth == 0) break;
        if (r.isStartElement()) ++depth;
        if (r.isEndElement()) --depth;
        copyToken(r, w);
    }
}

// From the current start element to the end of its parent, copied token by
// token: the reader is left on the parent's end.
QString readFragment(QXmlStreamReader& r) {
    QString out;
    QXmlStreamWriter w(&out);
    copyToken(r, w);
    // Starts at depth 1 because the current element's start tag is already copied and its end tag
    // is still to come.
    copyToEnclosingEnd(r, w, 1);
    return out;
}

// Looks the attribute up by namespace, so the prefix used in the answer does not matter. A missing
// attribute counts as not nil.
bool isNil(const QXmlStreamReader& r) {
    const QStringView v = r.attributes().value(kXsi, QStringLiteral("nil"));
    return v == QLatin1String("true") || v == QLatin1String("1");
}

// Reads one element, so an array member takes one call per item. The reader moves from the
// element's start to its end.
SoapValue readValue(QXmlStreamReader& r, const TypeDef& owner, const MemberDef& m) {
    SoapValue v;
    if (m.kind == Kind::Object) {
        const TypeDef* t = findType(owner.service, m.type);
        v.object = SoapObject::read(r, *t);
        return v;
    }
    // Text of child elements is joined in rather than raising a reader error.
    const QString text = r.readElementText(QXmlStreamReader::IncludeChildElements);
    bool ok = false;
    v.scalar = scalarFromText(m.kind, text, &ok);
    // An empty element is fine for a string but fails for a number, boolean or date, so an empty
    // `pageSize` ends the whole read with a SoapError.
    if (!ok) badAnswer(owner.xmlName, m.wireName(), text);
    return v;
}

} // namespace

// Drops a single trailing underscore: "name_" becomes "name", and "city" stays as it is.
QString wireName(const QString& name) { return name.endsWith(QLatin1Char('_')) ? name.chopped(1) : name; }
QString MemberDef::wireName() const { return soap::wireName(name); }

const QList<TypeDef>& registeredTypes(const QString& service) {
    // Static because a reference to it is returned.
    static const QList<TypeDef> none;
    if (service == QLatin1String("QueryService")) return queryServiceTypes();
    if (service == QLatin1String("ServiceERPSoap")) return erpTypes();
    return none; // WsQIR_ONRC carries strings only
}

// Searches by the code's name, not the XML name, which can be shared: "InvalidInputException" and
// "InvalidInputException2" are both "InvalidInputException" on the wire. The pointer stays valid
// because the tables are static; null means an unknown service or type.
const TypeDef* findType(const QString& service, const QString& name) {
    for (const TypeDef& t : registeredTypes(service))
        if (t.name == name) return &t;
    return nullptr;
}

// Flattens the inheritance chain, base first. An `administratorPerson` gives the five members of
// `person`, from `name_` to `address`, and then its own five from `role` on. Reading, writing and
// `specified` all rely on this order or set.
QList<MemberDef> allMembers(const TypeDef& t) {
    QList<MemberDef> out;
    if (!t.base.isEmpty())
        if (const TypeDef* b = findType(t.service, t.base)) out = allMembers(*b);
    out += t.own;
    return out;
}

// An unknown name is treated as a programming error and throws, unlike `findType`, which returns
// null.
SoapObjectPtr SoapObject::make(const QString& service, const QString& type) {
    const TypeDef* t = findType(service, type);
    if (!t) throw std::invalid_argument(("unknown SOAP type " + service + "." + type).toStdString());
    return std::make_shared<SoapObject>(*t);
}

// The flattened list is built once per type and kept by the type's address, which works because
// types live in the static tables. The returned reference points into that cached list. Takes the
// code's name, "name_" and not "name".
const MemberDef& SoapObject::member(const QString& name) const {
    static QHash<const TypeDef*, QList<MemberDef>> cache;
    auto it = cache.find(m_type);
    if (it == cache.end()) it = cache.insert(m_type, allMembers(*m_type));
    for (const MemberDef& m : *it)
        if (m.name == name) return m;
    throw std::invalid_argument(("no member " + name + " in " + m_type->name).toStdString());
}

// Only the member's kind is checked here; the variant is converted when written. Even an invalid
// variant makes the member count as set, so an optional one then goes out as an empty value.
SoapObject& SoapObject::set(const QString& name, const QVariant& scalar) {
    const MemberDef& m = member(name);
    if (m.kind == Kind::Object || m.array) throw std::invalid_argument(("not a scalar: " + name).toStdString());
    m_values[name].scalar = scalar;
    return *this;
}

// Does not compare the object's type with the one the member declares, so the caller has to pass a
// matching one. A null pointer still marks the member as set and is written as an empty element.
SoapObject& SoapObject::setObject(const QString& name, SoapObjectPtr o) {
    const MemberDef& m = member(name);
    if (m.kind != Kind::Object || m.array) throw std::invalid_argument(("not an object: " + name).toStdString());
    m_values[name].object = std::move(o);
    return *this;
}

// Replaces the items held so far. Each item must carry its scalar or its object according to the
// member's kind. An empty list counts as set but writes nothing.
SoapObject& SoapObject::setItems(const QString& name, const QList<SoapValue>& items) {
    const MemberDef& m = member(name);
    if (!m.array) throw std::invalid_argument(("not an array: " + name).toStdString());
    m_values[name].items = items;
    return *this;
}

// Names come in table order, whatever order they were set in.
QStringList SoapObject::specified() const {
    QStringList out;
    for (const MemberDef& m : allMembers(*m_type))
        if (m_values.contains(m.name)) out << m.name;
    return out;
}

QString scalarText(Kind k, const QVariant& v) {
    switch (k) {
        case Kind::Integer:
        case Kind::Int64:
            return QString::number(v.toLongLong());
        case Kind::Boolean:
            return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case Kind::Double:
            // The shortest text that reads back as the same double, so 0.1 goes out as "0.1".
            return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        case Kind::DateTime:
            // Whole seconds only; milliseconds are not sent, though reading accepts them.
            return v.toDateTime().toString(Qt::ISODate);
        default:
            return v.toString();
    }
}

QVariant scalarFromText(Kind k, const QString& raw, bool* ok) {
    // Blanks are part of a string or XML value but only padding around the other kinds, so " 42 "
    // reads as the integer 42.
    const QString text = k == Kind::String || k == Kind::Xml ? raw : raw.trimmed();
    *ok = true;
    switch (k) {
        case Kind::Integer: {
            // Text outside the 32-bit range clears `ok`: 3000000000 is refused here but accepted
            // as Int64.
            const int n = text.toInt(ok);
            return n;
        }
        case Kind::Int64:
            return text.toLongLong(ok);
        case Kind::Boolean:
            // Just these four spellings count, in lower case; "True" is refused.
            if (text == QLatin1String("true") || text == QLatin1String("1")) return true;
            if (text == QLatin1String("false") || text == QLatin1String("0")) return false;
            *ok = false;
            return {};
        case Kind::Double: {
            if (text == QLatin1String("INF")) return std::numeric_limits<double>::infinity();
            if (text == QLatin1String("-INF")) return -std::numeric_limits<double>::infinity();
            if (text == QLatin1String("NaN")) return std::numeric_limits<double>::quiet_NaN();
            return text.toDouble(ok);
        }
        case Kind::DateTime: {
            const QDateTime d = QDateTime::fromString(text, Qt::ISODateWithMs);
            *ok = d.isValid();
            return d;
        }
        default:
            return text;
    }
}

// Stands in for a value that was not given. An invalid date turns into empty text in `scalarText`,
// so it gives an empty element.
QVariant emptyScalar(Kind k) {
    switch (k) {
        case Kind::Integer:
            return 0;
        case Kind::Int64:
            return qint64(0);
        case Kind::Boolean:
            return false;
        case Kind::Double:
            return 0.0;
        case Kind::DateTime:
            return QDateTime();
        default:
            return QString();
    }
}

// `typed` adds a type attribute to scalar elements only; an object's element gets none.
void writeMember(QXmlStreamWriter& w, const QString& ns, const MemberDef& m, const SoapValue& v, bool typed) {
    auto one = [&](const SoapValue& x) {
        if (m.kind == Kind::Xml) {
            // the fragment as it came, its own elements: parsed only to be copied
            QXmlStreamReader r(QStringLiteral("<f>") + x.scalar.toString() + QStringLiteral("</f>"));
            // Steps onto the wrapper `f`, which gives the fragment the single root a parser needs
            // even when it holds several elements side by side. Copying from depth 0 then leaves
            // the wrapper out. The member's own name is not written, as the fragment brings its
            // elements itself.
            r.readNextStartElement();
            copyToEnclosingEnd(r, w, 0);
            return;
        }
        w.writeStartElement(ns, m.wireName());
        if (m.kind == Kind::Object) {
            if (x.object) x.object->write(w, ns);
        } else {
            if (typed) w.writeAttribute(kXsi, QStringLiteral("type"), QString::fromLatin1(xsdTypeName(m.kind)));
            w.writeCharacters(scalarText(m.kind, x.scalar.isValid() ? x.scalar : emptyScalar(m.kind)));
        }
        w.writeEndElement();
    };
    if (m.array) {
        for (const SoapValue& x : v.items) one(x);
        return;
    }
    one(v);
}

// Writes the members only; the caller opens and closes the element around them.
void SoapObject::write(QXmlStreamWriter& w, const QString& ns) const {
    for (const MemberDef& m : allMembers(*m_type)) {
        const auto it = m_values.constFind(m.name);
        if (it == m_values.cend()) {
            if (m.optional || m.array) continue; // only what was set
            // A required member that was not set goes out with its empty value: a `dataRequest`
            // with just `requestShortInfo` set also sends `requestExtenedInfo` as false.
            writeMember(w, ns, m, SoapValue{});
            continue;
        }
        writeMember(w, ns, m, *it);
    }
}

// Expects the reader on the object's start element and leaves it on the matching end, which lets
// nested reads continue with the next sibling. Elements are matched by local name in any order,
// whatever their namespace.
SoapObjectPtr SoapObject::read(QXmlStreamReader& r, const TypeDef& t) {
    auto o = std::make_shared<SoapObject>(t);
    const QList<MemberDef> members = allMembers(t);
    // Also ends on malformed XML, returning the members read so far; the error stays in the reader
    // for the caller to look at.
    while (r.readNextStartElement()) {
        const MemberDef* m = nullptr;
        for (const MemberDef& x : members)
            if (x.wireName() == r.name()) m = &x;
        if (!m) {
            // An element the table does not know is passed over whole; otherwise its children
            // would be taken for members of this object.
            r.skipCurrentElement();
            continue;
        }
        // A nil element is treated as absent, so `specified` does not list it and a nil array item
        // adds nothing to the list.
        if (isNil(r)) {
            r.skipCurrentElement();
            continue;
        }
        if (m->kind == Kind::Xml) { // this element and what follows it, unparsed
            o->m_values[m->name].scalar = readFragment(r);
            // `readFragment` has already moved the reader to this object's end, so another turn of
            // the loop would read on in the parent.
            return o;
        }
        SoapValue v = readValue(r, t, *m);
        // Repeated elements add up for an array, so two `results` elements give two items; for any
        // other member the last one replaces those before it.
        if (m->array)
            o->m_values[m->name].items.append(v);
        else
            o->m_values[m->name] = v;
    }
    return o;
}

} // namespace qir::soap
