// The registered SOAP services (the trade register's QueryService, the
// exchange reports' ServiceERPSoap, the company information WsQIR_ONRC):
// every remotable type against its table (members in order, kinds, optional
// marks), each type written and read back, the wire rules (a trailing "_"
// dropped, optional members only when set, arrays as repeated elements,
// XML fragments unparsed), and every operation's envelope posted to a SOAP
// stand-in on 127.0.0.1 and its answer read.
#include "integrations/soap/RegisteredClients.h"
#include "support/FakeSoapServer.h"
#include <QNetworkProxy>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::soap;
using namespace qir::test;

namespace {

// Checks the declared types and operations of three SOAP services together with the shared code
// that writes and reads them. The type tests compare the registry with kTables by way of
// describe(), then send objects made by filled() through serialize() and parse() and compare the
// XML. The client tests make real calls to a FakeSoapServer: its handler builds the answer, and
// its requests list keeps what was posted in call order. Tables and calls are matched by position,
// so an added type, member or operation has to be entered here in its registered place.
const QString kQueryNs = QStringLiteral("http://query.onrc.example/");
// The query and exchange services take their namespace from the caller, so these values must come
// back in the requests; the company information service has its own fixed one.
const QString kErpNs = QStringLiteral("http://tempuri.org/");

// The tables: "member:kind" with kind s(tring) i(nteger) l(64-bit) b(oolean)
// d(ouble) x(ml) or a type name, "[...]" an array, "?" optional.
struct TypeRow {
    const char* service;
    const char* type;
    const char* base;
    // The element name on the wire, which may differ from the registered name: "Export_" is
    // written as "Export", and "LoginFailedException2" shares its name with
    // "LoginFailedException".
    const char* xmlName;
    const char* members;
};
// The order of members inside a row is part of the check. A member that is an object is marked by
// its type's name, as in "total:currencyValue?". WsQIR_ONRC has no row, so a type registered for
// it would upset the count in the first test.
const std::vector<TypeRow> kTables = {
    {"QueryService", "searchResults", "", "searchResults",
     "totalPageCount:i totalResultCount:i pageNumber:i pageSize:i results:[companyBrief]?"},
    {"QueryService", "companyBrief", "", "companyBrief",
     "recomId:s? name_:s? county:s? country:s? city:s? fiscalCode:s? registrationNumber:s? registrationDate:s? "
     "legalForm:s? dateOfLastUpdate:s? status:s? matchedCompany:companyBrief? matchedPerson:personBrief? "
     "matchedOldName:s?"},
    {"QueryService", "personBrief", "", "personBrief", "name_:s? birthDate:s? birthPlace:s? city:s?"},
    {"QueryService", "dataRequest", "", "dataRequest", "requestShortInfo:b requestExtenedInfo:b"},
    {"QueryService", "company", "", "company",
     "recomId:s? name_:s? oldNames:[s]? registeredOffice:office? address:address? legalForm:s? fiscalCode:s? "
     "registrationNumber:s? registrationDate:s? companyAge:s? status:s? warningSignals:s? "
     "primaryActivities:[companyActivity]? secondaryActivities:[companyActivity]? dateOfLastUpdate:s? "
     "subscribedCapital:currencyValue? paidUpCapital:currencyValue? foreignCapitalRON:currencyValue? "
     "foreignCapitalUSD:currencyValue? numberOfSharesOrSocialParts:l valueOfOneShareOrSocialPart:currencyValue? "
     "administratorPersonList:[administratorPerson]? administratorCompanyList:[administratorCompany]? "
     "associatePersonList:[associatePerson]? associateCompanyList:[associateCompany]? "
     "associateGroupList:[associateGroup]? branchList:[company]? secondaryOfficeList:[office]? "
     "annualBalanceReportList:[annualBalanceReport]? recomPrice:recomPrice?"},
    {"QueryService", "office", "", "office", "name_:s? address:address? proof:s? validityDuration:s?"},
    {"QueryService", "address", "", "address",
     "street:s? city:s? county:s? sector:s? country:s? zipCode:s? additionalInfo:s?"},
    {"QueryService", "companyActivity", "", "companyActivity", "activityCode:s? activityPriority:i"},
    {"QueryService", "currencyValue", "", "currencyValue", "currencyCode:s? value:d"},
    {"QueryService", "person", "", "person",
     "name_:s? birthDate:s? birthPlace:address? citizenship:s? address:address?"},
    {"QueryService", "administratorPerson", "person", "administratorPerson",
     "role:s? abilities:s? mandateInstatementDate:s? mandateExpirationDate:s? mandateDuration:i"},
    {"QueryService", "associatePerson", "person", "associatePerson",
     "contributionToCapital:currencyValue? percentageShareInBenefitsAndLosses:d numberOfShares:i"},
    {"QueryService", "associateCompany", "company", "associateCompany",
     "contributionToCapital:currencyValue? percentageShareInBenefitsAndLosses:d"},
    {"QueryService", "administratorCompany", "company", "administratorCompany",
     "representative:person? role:s? abilities:s? mandateInstatementDate:s? mandateExpirationDate:s? "
     "mandateDuration:i"},
    {"QueryService", "associateGroup", "", "associateGroup",
     "totalNumber:i totalContributionToCapital:currencyValue? totalPercentageShareInBenefitsAndLosses:d "
     "legalForm:s? totalNumberOfShares:l"},
    {"QueryService", "annualBalanceReport", "", "annualBalanceReport",
     "year:i turnover:currencyValue? numberOfEmployees:i grossProfit:currencyValue?"},
    {"QueryService", "recomPrice", "", "recomPrice",
     "itemPriceList:[recomInfoItemPrice]? total:currencyValue? accountBalance:currencyValue?"},
    {"QueryService", "recomInfoItemPrice", "", "recomInfoItemPrice",
     "itemName:s? itemCount:i unitPrice:currencyValue? total:currencyValue?"},
    {"QueryService", "InsufficientFundsException", "", "InsufficientFundsException", "recomPrice:recomPrice"},
    {"QueryService", "InvalidInputException", "", "InvalidInputException", ""},
    {"QueryService", "ProcessingErrorException", "", "ProcessingErrorException", ""},
    {"QueryService", "LoginFailedException", "", "LoginFailedException", ""},
    {"QueryService", "InsufficientFundsException2", "", "InsufficientFundsException", "recomPrice:recomPrice"},
    {"QueryService", "InvalidInputException2", "", "InvalidInputException", ""},
    {"QueryService", "ProcessingErrorException2", "", "ProcessingErrorException", ""},
    {"QueryService", "LoginFailedException2", "", "LoginFailedException", ""},
    {"ServiceERPSoap", "Export_", "", "Export", "isOK:b error:s dataSet:dataSet"},
    {"ServiceERPSoap", "dataSet", "", "dataSet", "schema:x"},
};

// Puts a registered member into the notation of the tables, so that a mismatch reads as two
// comparable strings. A switch without a default lets the compiler point out a kind that was added
// but not handled.
QString describe(const MemberDef& m) {
    QString k;
    switch (m.kind) {
        case Kind::String:
            k = "s";
            break;
        case Kind::Integer:
            k = "i";
            break;
        case Kind::Int64:
            k = "l";
            break;
        case Kind::Boolean:
            k = "b";
            break;
        case Kind::Double:
            k = "d";
            break;
        case Kind::Xml:
            k = "x";
            break;
        case Kind::DateTime:
            // No row uses "t"; a date member would therefore show up as a difference from its
            // table.
            k = "t";
            break;
        case Kind::Object:
            k = m.type;
            break;
    }
    // The brackets go on before the question mark: an optional array of companyBrief becomes
    // "results:[companyBrief]?".
    if (m.array) k = "[" + k + "]";
    return m.name + ":" + k + (m.optional ? "?" : "");
}

// A value for every member of a type, nested objects two levels deep
// (deeper optional objects left out); `seed` varies the values.
SoapObjectPtr filled(const QString& service, const QString& type, int depth, int seed = 1) {
    // The object is made through the registry, so the members walked below are those of the
    // registered type.
    SoapObjectPtr o = SoapObject::make(service, type);
    // The counter moves on for each member, so neighbours get different values and a mix-up
    // between them changes the XML. With seed 1 the first member gets 2, and an integer there
    // becomes 14.
    int n = seed;
    // Inherited members are included, so derived types are filled completely and not just in their
    // own part.
    for (const MemberDef& m : allMembers(o->type())) {
        ++n;
        auto scalar = [&](int k) -> QVariant {
            switch (m.kind) {
                case Kind::Integer:
                    return k * 7;
                case Kind::Int64:
                    // Multiples of ten billion do not fit in 32 bits, so a 64-bit member handled
                    // as an int would lose its value.
                    return qint64(k) * 10000000000LL;
                case Kind::Boolean:
                    return k % 2 == 0;
                case Kind::Double:
                    // A quarter is exact in binary, so writing and reading it brings no rounding
                    // into the comparison.
                    return k + 0.25;
                case Kind::Xml:
                    // The fragment has two top elements side by side, its own namespace prefixes
                    // and an escaped ampersand, which are the things a careless copy of raw XML
                    // would damage.
                    return QStringLiteral("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" id=\"NewDataSet\">"
                                          "<xs:element name=\"t\"/></xs:schema><diffgr:diffgram "
                                          "xmlns:diffgr=\"urn:schemas-microsoft-com:xml-diffgram-v1\"><r a=\"1\">"
                                          "Z &amp; R</r></diffgr:diffgram>");
                default:
                    // The text holds characters that XML must escape and a letter outside ASCII,
                    // so both escaping and encoding take part in the round trip.
                    return QStringLiteral("%1 %2 & <ș>").arg(m.name).arg(k);
            }
        };
        if (m.kind == Kind::Object) {
            // Ends the recursion. companyBrief contains a companyBrief and company a list of
            // companies, so filling them without a limit would never finish. A required object is
            // still filled at depth 0, since leaving it out would not be a valid object of its
            // type.
            if (depth <= 0 && m.optional) continue;
            if (m.array) {
                if (depth <= 0) continue;
                // The two items get seeds n and n + 50, so an item lost, repeated or swapped
                // changes the XML.
                o->setItems(m.name, {SoapValue{{}, filled(service, m.type, depth - 1, n), {}},
                                     SoapValue{{}, filled(service, m.type, depth - 1, n + 50), {}}});
            } else {
                o->setObject(m.name, filled(service, m.type, depth - 1, n));
            }
        } else if (m.array) {
            // Two different values per array, n and n + 1, show that the order of the repeated
            // elements is kept.
            o->setItems(m.name, {SoapValue{scalar(n), {}, {}}, SoapValue{scalar(n + 1), {}, {}}});
        } else {
            o->set(m.name, scalar(n));
        }
    }
    return o;
}

// write() puts out the members alone, so a root element is needed around them. An empty namespace
// gives unqualified members, another one qualifies them.
QByteArray serialize(const SoapObject& o, const QString& ns = {}) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartElement(ns, "root");
    o.write(w, ns);
    w.writeEndElement();
    return out;
}

SoapObjectPtr parse(const QByteArray& xml, const TypeDef& t) {
    QXmlStreamReader r(xml);
    // read() expects the reader to stand on the start of the element that holds the members, so
    // the root is entered first.
    r.readNextStartElement();
    return SoapObject::read(r, t);
}

// The child element names of the root, in order.
QStringList childNames(const QByteArray& xml) {
    QXmlStreamReader r(xml);
    r.readNextStartElement();
    QStringList out;
    // Returns false at the root's end tag, which ends the loop.
    while (r.readNextStartElement()) {
        out << r.name().toString();
        // Skips the child's content; without this the next call would step into the child and list
        // its children as if they belonged to the root.
        r.skipCurrentElement();
    }
    return out;
}

TEST(RegisteredSoapTypes, EveryTypeHasTheMembersOfItsTableInOrder) {
    // The sizes are added up over the three services and compared once, so an extra type in one of
    // them is noticed even though the loop below walks just the tables.
    int count = 0;
    for (const QString service : {"QueryService", "ServiceERPSoap", "WsQIR_ONRC"})
        count += int(registeredTypes(service).size());
    EXPECT_EQ(count, int(kTables.size())); // no type beyond the tables
    for (const TypeRow& row : kTables) {
        SCOPED_TRACE(row.type);
        const TypeDef* t = findType(row.service, row.type);
        // Stops the whole test, because the lines below use the pointer.
        ASSERT_TRUE(t);
        EXPECT_EQ(t->base, row.base);
        EXPECT_EQ(t->xmlName, row.xmlName);
        QStringList own;
        // Only the type's own members are joined; a type without members gives an empty string, as
        // in the rows for the exceptions.
        for (const MemberDef& m : t->own) own << describe(m);
        EXPECT_EQ(own.join(' '), row.members);
    }
    // a derived type's members: its base's first
    const QList<MemberDef> admin = allMembers(*findType("QueryService", "administratorPerson"));
    // Five members from person and five of its own make 10, so index 0 is the base's name_ and
    // index 5 the first own member, role.
    ASSERT_EQ(admin.size(), 10);
    EXPECT_EQ(admin[0].name, "name_");
    EXPECT_EQ(admin[5].name, "role");
    // company has 30 members and associateCompany adds 2.
    EXPECT_EQ(allMembers(*findType("QueryService", "associateCompany")).size(), 32);
}

TEST(RegisteredSoapTypes, EveryTypeWrittenAndReadBackIsTheSame) {
    for (const TypeRow& row : kTables) {
        SCOPED_TRACE(row.type);
        // Depth 2 gives objects within objects within the type under test, enough to exercise
        // nested reading and repeated objects.
        const SoapObjectPtr o = filled(row.service, row.type, 2);
        const QByteArray xml = serialize(*o);
        const SoapObjectPtr back = parse(xml, o->type());
        // The set of members that were given a value has to survive as well: a member read back as
        // unset could otherwise go unnoticed if it were written with its empty value.
        EXPECT_EQ(back->specified(), o->specified());
        // Comparing the written bytes covers the nested objects too, without a comparison of
        // objects member by member.
        EXPECT_EQ(serialize(*back), xml);
        // the same in a namespace (the qualified members of the exchange reports)
        const QByteArray qualified = serialize(*o, kErpNs);
        // Reading takes no namespace: the same parse() has to find the members by name whether
        // they are qualified or not.
        EXPECT_EQ(serialize(*parse(qualified, o->type()), kErpNs), qualified);
    }
}

TEST(RegisteredSoapTypes, TheWireRules) {
    // optional members only when set; the others always, with their empty value
    SoapObjectPtr r = SoapObject::make("QueryService", "searchResults");
    // The four integers are required and are written though nothing set them; results is optional
    // and stays out.
    EXPECT_EQ(childNames(serialize(*r)), (QStringList{"totalPageCount", "totalResultCount", "pageNumber", "pageSize"}));
    EXPECT_TRUE(serialize(*r).contains("<totalPageCount>0</totalPageCount>"));
    SoapObjectPtr brief = SoapObject::make("QueryService", "companyBrief");
    // A companyBrief has only optional members, so a new one writes nothing inside its root.
    EXPECT_TRUE(childNames(serialize(*brief)).isEmpty());
    // set() returns the object, so calls can be chained. The elements follow the table's order and
    // not the order of these calls.
    brief->set("name_", "ACME SRL").set("fiscalCode", "RO123");
    // the trailing underscore dropped, the order of the table kept
    EXPECT_EQ(childNames(serialize(*brief)), (QStringList{"name", "fiscalCode"}));
    // arrays: repeated elements of the member's name, none when empty
    r->setItems("results", {arg(brief), arg(brief)});
    EXPECT_EQ(childNames(serialize(*r)),
              (QStringList{"totalPageCount", "totalResultCount", "pageNumber", "pageSize", "results", "results"}));
    SoapObjectPtr c = SoapObject::make("QueryService", "company");
    c->setItems("oldNames", {arg("VECHI 1"), arg("VECHI 2")});
    EXPECT_TRUE(serialize(*c).contains("<oldNames>VECHI 1</oldNames><oldNames>VECHI 2</oldNames>"));
    // numberOfSharesOrSocialParts is the one required member of company, so it follows the old
    // names although it was never set.
    EXPECT_EQ(childNames(serialize(*c)), (QStringList{"oldNames", "oldNames", "numberOfSharesOrSocialParts"}));
    // the array types and their namespaces
    const ServiceDef q = queryServiceDef(kQueryNs);
    // Positions in the table of own members, counted from 0: oldNames is the third of company and
    // results the fifth of searchResults. A change in either table's order has to be followed
    // here.
    const MemberDef& oldNames = findType("QueryService", "company")->own[2];
    const MemberDef& results = findType("QueryService", "searchResults")->own[4];
    EXPECT_EQ(arrayTypeName(oldNames), "Array_Of_string");
    // The namespace goes with the item type: strings belong to XML Schema, companyBrief to the
    // service itself.
    EXPECT_EQ(arrayTypeNamespace(q, oldNames), "http://www.w3.org/2001/XMLSchema");
    EXPECT_EQ(arrayTypeName(results), "Array_Of_companyBrief");
    EXPECT_EQ(arrayTypeNamespace(q, results), kQueryNs);
    // read: nil and unknown elements leave members unset; "name" is name_
    const SoapObjectPtr read = parse(
        "<r xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><recomId xsi:nil=\"true\"/><altceva>1</altceva>"
        "<name>BETA SA</name><matchedPerson><name>Ion</name></matchedPerson></r>",
        *findType("QueryService", "companyBrief"));
    // The nil recomId does not count as given, and the unknown "altceva" is passed over without an
    // error. Only the two members that had content are listed.
    EXPECT_EQ(read->specified(), (QStringList{"name_", "matchedPerson"}));
    EXPECT_EQ(read->text("name_"), "BETA SA");
    EXPECT_EQ(read->object("matchedPerson")->text("name_"), "Ion");
    // a value that does not fit its kind is refused with the member's name
    try {
        // "doua" is not an integer. It must be refused and not read as 0, which a caller could
        // take for an empty search.
        parse("<r><totalPageCount>doua</totalPageCount></r>", *findType("QueryService", "searchResults"));
        ADD_FAILURE() << "accepted";
    } catch (const SoapError& e) {
        // The kind separates an answer that cannot be read from a fault the service sent on
        // purpose.
        EXPECT_EQ(e.kind(), SoapError::Kind::Answer);
        EXPECT_TRUE(e.text().contains("searchResults.totalPageCount")) << e.text().toStdString();
    }
}

// An encoded (RPC) request names the XML Schema type of every scalar
// parameter by its kind: a double goes as "xsd:double" (never a string or a
// decimal), each with its value written the wire's way.
TEST(RegisteredSoapTypes, EncodedRequestsTypeEachScalarByItsKind) {
    // Each row gives a parameter's kind and value with the type and text expected on the wire. The
    // values catch the usual losses: 0.19 must not grow extra digits, and 1 shifted left by 40,
    // which is 1099511627776, must not be cut to 32 bits.
    const struct {
        const char* name;
        Kind kind;
        QVariant value;
        const char* type;
        const char* text;
    } rows[] = {
        {"suma", Kind::Double, 1234.5, "xsd:double", "1234.5"},
        {"procent", Kind::Double, 0.19, "xsd:double", "0.19"},
        {"numar", Kind::Integer, 7, "xsd:int", "7"},
        {"mare", Kind::Int64, QVariant(qlonglong(1) << 40), "xsd:long", "1099511627776"},
        {"activ", Kind::Boolean, true, "xsd:boolean", "true"},
        {"cui", Kind::String, "RO123", "xsd:string", "RO123"},
    };
    ServiceDef s = wsQirOnrcDef();
    // The rest of the test depends on this style, since other styles need not write a type on each
    // parameter. The definition is borrowed for it, while the operation is made up here.
    ASSERT_EQ(s.style, Style::RpcEncoded);
    OperationDef op{"calcul"};
    QList<SoapValue> args;
    for (const auto& r : rows) {
        // Parameters and arguments are filled side by side because they are matched by position.
        op.params << ParamDef{r.name, r.kind};
        args << SoapValue{r.value, {}, {}};
    }
    const XmlNode envelope = parseXml(requestEnvelope(s, op, args));
    EXPECT_EQ(envelope.name, "Envelope");
    const XmlNode* body = envelope.child("Body");
    // The null check comes first, so a missing Body fails the test and is not dereferenced.
    ASSERT_TRUE(body && body->children.size() == 1);
    const XmlNode& call = body->children[0];
    EXPECT_EQ(call.name, "calcul");
    // A fatal check, because the loop below indexes the children by row.
    ASSERT_EQ(call.children.size(), int(std::size(rows)));
    for (int i = 0; i < int(std::size(rows)); ++i) {
        SCOPED_TRACE(rows[i].name);
        const XmlNode& p = call.children[i];
        EXPECT_EQ(p.name, rows[i].name);
        // The attribute is looked up by its namespace, so the prefix chosen for it does not
        // matter. Its value is compared as written and has to use the prefix "xsd".
        EXPECT_EQ(p.attrs.value("http://www.w3.org/2001/XMLSchema-instance", "type"), QLatin1String(rows[i].type));
        EXPECT_EQ(p.text, rows[i].text);
    }
}

class RegisteredSoapClients : public ::testing::Test {
protected:
    // Keeps a proxy of the machine from getting between the clients and the local server.
    void SetUp() override { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }
    FakeSoapServer server;
    // An answer of `version` whose response element `wrapper` holds what `inner` writes.
    static QByteArray answer(bool soap12, const QString& ns, const QString& wrapper,
                             const std::function<void(QXmlStreamWriter&)>& inner) {
        // The flag picks the envelope's namespace, which is what tells SOAP 1.1 from 1.2 in the
        // XML.
        return FakeSoapServer::envelope(soap12 ? kSoap12EnvelopeNs : kSoap11EnvelopeNs, [&](QXmlStreamWriter& w) {
            w.writeStartElement(ns, wrapper);
            inner(w);
            w.writeEndElement();
        });
    }
};

TEST_F(RegisteredSoapClients, QueryServiceOperationsInOrderWithTheirParameters) {
    const ServiceDef def = queryServiceDef(kQueryNs);
    struct OpRow {
        const char* name;
        const char* params;
        const char* result;
    };
    // The one list serves three times: for the definition's operations, for the calls made below
    // and for the recorded requests. The three have to stay in the same order.
    const std::vector<OpRow> ops = {
        {"searchCompaniesByName", "name matchingRule county pageNumber username password", "searchResults"},
        {"getServiceVersion", "username password", "string"},
        {"getDataPrice", "recomCompanyId dataRequest username password", "recomPrice"},
        {"switchDataSource", "username password", ""},
        {"searchCompaniesByAdministratorPersonName", "name matchingRule birthDate county pageNumber username password",
         "searchResults"},
        {"searchCompaniesByAdministratorCompanyName", "name matchingRule county pageNumber username password",
         "searchResults"},
        {"getDataSourceNameList", "username password", "string"},
        {"getData", "recomCompanyId dataRequest username password", "company"},
        {"searchCompaniesByFiscalCode", "fiscalCode username password", "searchResults"},
        {"getCurrentDataSourceName", "username password", "string"},
        {"searchCompaniesByAssociatePersonName", "name matchingRule birthDate county pageNumber username password",
         "searchResults"},
        {"searchCompaniesByAssociateCompanyName", "name matchingRule county pageNumber username password",
         "searchResults"},
        {"searchCompaniesByRegistrationNumber", "registrationNumber username password", "searchResults"},
        {"searchCompaniesByOldName", "oldName matchingRule county pageNumber username password", "searchResults"},
    };
    // Fatal, because the loop reads both lists at the same index.
    ASSERT_EQ(def.operations.size(), int(ops.size()));
    for (int i = 0; i < int(ops.size()); ++i) {
        SCOPED_TRACE(ops[i].name);
        const OperationDef& o = def.operations[i];
        EXPECT_EQ(o.name, ops[i].name);
        QStringList wire;
        // The names are compared as they go on the wire, so a parameter declared as name_ appears
        // here as "name".
        for (const ParamDef& p : o.params) wire << wireName(p.name);
        EXPECT_EQ(wire.join(' '), ops[i].params);
        // An operation without a result gives an empty string, an object its type's name. Any
        // other kind is shown as "string", so this column does not tell scalar kinds apart.
        EXPECT_EQ(o.noResult                     ? QString()
                  : o.resultKind == Kind::Object ? o.resultType
                                                 : QString("string"),
                  ops[i].result);
    }

    // every operation posted: SOAP 1.1, no action, document/literal in the namespace, the answer read from "return"
    QueryServiceClient c(server.url("/onrc/QueryService"), kQueryNs);
    server.handler = [](const ReceivedRequest& r) {
        const QString op = r.operation()->name;
        return SoapReply{200, "text/xml; charset=utf-8",
                         answer(false, kQueryNs, op + "Response", [&](QXmlStreamWriter& w) {
                             // switchDataSource has no result, so its response element stays empty
                             // and the client must accept that.
                             if (op == "switchDataSource") return;
                             w.writeStartElement("return");
                             // The searches share one answer, since they return the same type.
                             if (op.startsWith("search")) {
                                 w.writeTextElement("totalPageCount", "1");
                                 w.writeTextElement("totalResultCount", "2");
                                 w.writeTextElement("pageNumber", "1");
                                 w.writeTextElement("pageSize", "20");
                                 // Two results, so that the list's size and its order can both be
                                 // checked.
                                 for (const char* n : {"ALFA SRL", "BETA SA"}) {
                                     w.writeStartElement("results");
                                     w.writeTextElement("name", n);
                                     w.writeTextElement("fiscalCode", "RO1");
                                     w.writeEndElement();
                                 }
                             } else if (op == "getData") {
                                 w.writeTextElement("name", "ALFA SRL");
                                 w.writeTextElement("oldNames", "ALFA VECHE");
                                 w.writeTextElement("oldNames", "ALFA MAI VECHE");
                                 // The number is above the 32-bit range and shows that the member
                                 // is read as a 64-bit value.
                                 w.writeTextElement("numberOfSharesOrSocialParts", "12345678901");
                                 w.writeStartElement("subscribedCapital");
                                 w.writeTextElement("currencyCode", "RON");
                                 w.writeTextElement("value", "200.5");
                                 w.writeEndElement();
                             } else if (op == "getDataPrice") {
                                 // The price holds a total without a currency code and no item
                                 // list, so the test can check that absent optional members stay
                                 // unset.
                                 w.writeStartElement("total");
                                 w.writeTextElement("value", "15");
                                 w.writeEndElement();
                             } else {
                                 // The text starts with the operation's name, so each string
                                 // result proves that it belongs to its own call.
                                 w.writeCharacters(op + " 2.1");
                             }
                             w.writeEndElement();
                         })};
    };
    SoapObjectPtr req = SoapObject::make("QueryService", "dataRequest");
    // One member is true and the other false; the false one is required and has to be written, not
    // left out as if it were unset.
    req->set("requestShortInfo", true).set("requestExtenedInfo", false);
    // From here the calls follow the order of ops, since request i is compared with ops[i] below.
    // Results are kept just where the test looks at them later.
    const SoapObjectPtr byName = c.searchCompaniesByName("ALFA", "contains", "Cluj", 2, "u", "p");
    EXPECT_EQ(c.getServiceVersion("u", "p"), "getServiceVersion 2.1");
    const SoapObjectPtr price = c.getDataPrice("J12/1/2020", req, "u", "p");
    c.switchDataSource("u", "p");
    c.searchCompaniesByAdministratorPersonName("Pop Ion", "exact", "1970-01-01", "Cluj", 1, "u", "p");
    c.searchCompaniesByAdministratorCompanyName("GAMA", "exact", "Alba", 1, "u", "p");
    EXPECT_EQ(c.getDataSourceNameList("u", "p"), "getDataSourceNameList 2.1");
    const SoapObjectPtr company = c.getData("J12/1/2020", req, "u", "p");
    c.searchCompaniesByFiscalCode("RO123", "u", "p");
    EXPECT_EQ(c.getCurrentDataSourceName("u", "p"), "getCurrentDataSourceName 2.1");
    c.searchCompaniesByAssociatePersonName("Pop Ion", "exact", "1970-01-01", "Cluj", 1, "u", "p");
    c.searchCompaniesByAssociateCompanyName("GAMA", "exact", "Alba", 1, "u", "p");
    c.searchCompaniesByRegistrationNumber("J12/1/2020", "u", "p");
    c.searchCompaniesByOldName("ALFA VECHE", "exact", "Cluj", 3, "u", "p");
    // One request per operation; a repeated or missing call would shift the positions used below.
    ASSERT_EQ(server.requests.size(), int(ops.size()));
    for (int i = 0; i < int(ops.size()); ++i) {
        SCOPED_TRACE(ops[i].name);
        const ReceivedRequest& r = server.requests[i];
        EXPECT_EQ(r.target, "/onrc/QueryService");
        // SOAP 1.1 requires the SOAPAction header even when there is no action, and then it is a
        // pair of quotes.
        EXPECT_EQ(r.headers.value("soapaction"), "\"\"");
        EXPECT_TRUE(r.headers.value("content-type").startsWith("text/xml"));
        // The helper returns the errors as text, so an empty string means that the envelope fits
        // the schema. The flag chooses SOAP 1.2 when true and 1.1 when false.
        EXPECT_EQ(envelopeSchemaErrors(r.body, false), "");
        EXPECT_TRUE(r.body.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        // Checked before use, because operation() gives a pointer.
        ASSERT_TRUE(r.operation());
        EXPECT_EQ(r.operation()->name, ops[i].name);
        EXPECT_EQ(r.operation()->ns, kQueryNs);
        EXPECT_EQ(r.operation()->childNames().join(' '), ops[i].params);
        // The operation's element is in the service's namespace, but its parameters are in none.
        for (const XmlNode& p : r.operation()->children) EXPECT_EQ(p.ns, "") << p.name.toStdString();
    }
    const XmlNode* first = server.requests[0].operation();
    EXPECT_EQ(first->childText("name"), "ALFA");
    EXPECT_EQ(first->childText("pageNumber"), "2");
    // Request 2 is getDataPrice, the first of the two operations that send the dataRequest object.
    const XmlNode* dr = server.requests[2].operation()->child("dataRequest");
    ASSERT_TRUE(dr);
    EXPECT_EQ(dr->childNames(), (QStringList{"requestShortInfo", "requestExtenedInfo"}));
    EXPECT_EQ(dr->childText("requestShortInfo"), "true");
    EXPECT_EQ(dr->childText("requestExtenedInfo"), "false");
    // the answers
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->value("totalResultCount").toInt(), 2);
    ASSERT_EQ(byName->items("results").size(), 2);
    EXPECT_EQ(byName->items("results")[1].object->text("name_"), "BETA SA");
    ASSERT_TRUE(company);
    EXPECT_EQ(company->items("oldNames").size(), 2);
    EXPECT_EQ(company->value("numberOfSharesOrSocialParts").toLongLong(), 12345678901LL);
    EXPECT_DOUBLE_EQ(company->object("subscribedCapital")->value("value").toDouble(), 200.5);
    EXPECT_EQ(price->object("total")->value("value").toDouble(), 15.0);
    // Not specified is different from empty: the answer had no itemPriceList element at all.
    EXPECT_FALSE(price->isSpecified("itemPriceList"));
}

TEST_F(RegisteredSoapClients, QueryServiceFaultsAndAnswersWithoutResult) {
    QueryServiceClient c(server.url("/q"), kQueryNs);
    server.handler = [](const ReceivedRequest&) {
        // The fault comes with HTTP status 500, as SOAP 1.1 over HTTP prescribes. The client has
        // to read the body all the same, or the service's own message would be lost.
        return SoapReply{500, "text/xml; charset=utf-8",
                         FakeSoapServer::envelope(kSoap11EnvelopeNs, [](QXmlStreamWriter& w) {
                             w.writeStartElement(kSoap11EnvelopeNs, "Fault");
                             w.writeTextElement("faultcode", "S:Server");
                             w.writeTextElement("faultstring", "Autentificare esuata");
                             // The detail names a registered exception type; the test itself asks
                             // just for the fault's text.
                             w.writeStartElement("detail");
                             w.writeStartElement(kQueryNs, "LoginFailedException");
                             w.writeEndElement();
                             w.writeEndElement();
                             w.writeEndElement();
                         })};
    };
    try {
        c.getServiceVersion("u", "gresit");
        ADD_FAILURE() << "no fault";
    } catch (const SoapError& e) {
        // A fault must be recognised as such and not taken for an unreadable answer.
        EXPECT_EQ(e.kind(), SoapError::Kind::Fault);
        EXPECT_TRUE(e.text().contains("Autentificare esuata")) << e.text().toStdString();
    }
    // The second half answers with status 200 and a response element that is empty. That is right
    // for switchDataSource but not for a search, which has a result to give.
    server.handler = [](const ReceivedRequest& r) {
        return SoapReply{200, "text/xml; charset=utf-8",
                         answer(false, kQueryNs, r.operation()->name + "Response", [](QXmlStreamWriter&) {})};
    };
    try {
        c.searchCompaniesByFiscalCode("RO1", "u", "p");
        ADD_FAILURE() << "an answer without its result was accepted";
    } catch (const SoapError& e) {
        EXPECT_EQ(e.kind(), SoapError::Kind::Answer);
        // The message must name the operation, since the same failure can come from each operation
        // that returns something.
        EXPECT_TRUE(e.text().contains("searchCompaniesByFiscalCode")) << e.text().toStdString();
    }
}

TEST_F(RegisteredSoapClients, ServiceErpSoapIsSoap12WithTheActionAndItsResultElement) {
    const ServiceDef def = serviceErpSoapDef(kErpNs);
    QStringList names;
    for (const OperationDef& o : def.operations) names << o.name;
    EXPECT_EQ(names, (QStringList{"GETErpZReport", "GETErpInvoice", "GETErpReceipts"}));
    // A schema and a diffgram side by side, with the row's data inside the second one. The text
    // "100.50" keeps its last zero only if nobody reads it as a number.
    const QString fragment = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" id=\"NewDataSet\"/>"
                             "<diffgr:diffgram xmlns:diffgr=\"urn:schemas-microsoft-com:xml-diffgram-v1\">"
                             "<NewDataSet><Z nr=\"1\">100.50</Z></NewDataSet></diffgr:diffgram>";
    // the answer as a .NET service writes it, the data set's XML in its own words
    server.handler = [&](const ReceivedRequest& r) {
        const QString op = r.operation()->name;
        // The invoice call gets isOK false with a text. This is a normal answer, so the client
        // returns it without throwing and leaves the decision to its caller.
        const bool bad = op == "GETErpInvoice";
        // The answer is put together as text, so its prefixes and declarations differ from those
        // the shared writer would make. The default namespace on the response element also covers
        // the result's members, which tests reading them qualified.
        const QString body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                             "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><" +
                             op + "Response xmlns=\"" + kErpNs + "\"><" + op + "Result><isOK>" +
                             (bad ? "false" : "true") + "</isOK><error>" + (bad ? "Agent necunoscut" : "") +
                             "</error><dataSet>" + fragment + "</dataSet></" + op + "Result></" + op +
                             "Response></soap:Body></soap:Envelope>";
        return SoapReply{200, "application/soap+xml; charset=utf-8", body.toUtf8()};
    };
    ServiceErpSoapClient c(server.url("/erp.asmx"), kErpNs);
    // The times carry no zone, and the request must show them unchanged, without an offset or a
    // trailing Z.
    const QDateTime from(QDate(2026, 11, 1), QTime(0, 0)), to(QDate(2026, 11, 30), QTime(23, 59, 59));
    const SoapObjectPtr z = c.GETErpZReport("uid", "pwd", from, to, "AG1");
    const SoapObjectPtr inv = c.GETErpInvoice("uid", "pwd", from, to, "AG9");
    c.GETErpReceipts("uid", "pwd", from, to, "AG1");
    ASSERT_EQ(server.requests.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i].toStdString());
        const ReceivedRequest& r = server.requests[i];
        EXPECT_EQ(r.headers.value("content-type"),
                  "application/soap+xml; charset=utf-8; action=\"" + (kErpNs + names[i]).toUtf8() + "\"");
        EXPECT_EQ(envelopeSchemaErrors(r.body, true), "");
        EXPECT_TRUE(r.body.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
        EXPECT_EQ(r.operation()->name, names[i]);
        EXPECT_EQ(r.operation()->ns, kErpNs);
        EXPECT_EQ(r.operation()->childNames(),
                  (QStringList{"webUID", "webPWD", "date_start", "date_stop", "cod_agent"}));
        // Here the parameters are in the service's namespace too, unlike those of QueryService.
        for (const XmlNode& p : r.operation()->children) EXPECT_EQ(p.ns, kErpNs);
        EXPECT_EQ(r.operation()->childText("date_start"), "2026-11-01T00:00:00");
        EXPECT_EQ(r.operation()->childText("date_stop"), "2026-11-30T23:59:59");
    }
    ASSERT_TRUE(z && inv);
    // The object knows its type's wire name, without the underscore of the registered "Export_".
    EXPECT_EQ(z->type().xmlName, "Export");
    EXPECT_TRUE(z->value("isOK").toBool());
    EXPECT_FALSE(inv->value("isOK").toBool());
    EXPECT_EQ(inv->text("error"), "Agent necunoscut");
    // the data set's XML carried unparsed: read again, the same elements and attributes
    const QString schema = z->object("dataSet")->text("schema");
    EXPECT_TRUE(schema.contains("id=\"NewDataSet\"")) << schema.toStdString();
    EXPECT_TRUE(schema.contains("<Z nr=\"1\">100.50</Z>")) << schema.toStdString();
    QByteArray again;
    QXmlStreamWriter w(&again);
    w.writeStartElement("root");
    // Writing the object again must put the fragment out as markup. If it were escaped like
    // ordinary text, the output would hold "&lt;Z" and the last check would fail.
    z->object("dataSet")->write(w, {});
    w.writeEndElement();
    EXPECT_TRUE(again.contains("<Z nr=\"1\">100.50</Z>")) << again.toStdString();
}

TEST_F(RegisteredSoapClients, WsQirOnrcIsRpcInItsNamespace) {
    const ServiceDef def = wsQirOnrcDef();
    // This definition takes no argument, so the namespace is part of it and is checked as a
    // literal.
    EXPECT_EQ(def.ns, "http://serv/");
    ASSERT_EQ(def.operations.size(), 1);
    server.handler = [](const ReceivedRequest&) {
        return SoapReply{200, "text/xml; charset=utf-8",
                         answer(false, "http://serv/", "getCuiInfoResponse", [](QXmlStreamWriter& w) {
                             w.writeStartElement("return");
                             // The result is JSON inside a string element. The client hands it on
                             // as text, and reading it is left to the caller.
                             w.writeCharacters("{\"cui\":\"123\",\"denumire\":\"ALFA SRL\"}");
                             w.writeEndElement();
                         })};
    };
    WsQirOnrcClient c(server.url("/WsQIR_ONRC"));
    EXPECT_EQ(c.getCuiInfo("RO123", "user", "parola"), "{\"cui\":\"123\",\"denumire\":\"ALFA SRL\"}");
    ASSERT_EQ(server.requests.size(), 1);
    const ReceivedRequest& r = server.requests[0];
    EXPECT_EQ(envelopeSchemaErrors(r.body, false), "");
    EXPECT_EQ(r.headers.value("soapaction"), "\"\"");
    EXPECT_EQ(r.operation()->name, "getCuiInfo");
    EXPECT_EQ(r.operation()->ns, "http://serv/");
    // The names on the wire are matched in order; the values passed above fill them by position.
    EXPECT_EQ(r.operation()->childNames(), (QStringList{"cuiFirma", "user", "pass"}));
    EXPECT_EQ(r.operation()->childText("cuiFirma"), "RO123");
    // encoded: each parameter with its XML Schema type, the encoding style named
    EXPECT_TRUE(r.body.contains("encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\""));
    for (const XmlNode& p : r.operation()->children) {
        EXPECT_EQ(p.ns, "");
        // The three parameters are strings. The other kinds are covered by the test of encoded
        // requests, which uses this same service definition.
        EXPECT_EQ(p.attrs.value("http://www.w3.org/2001/XMLSchema-instance", "type"), QLatin1String("xsd:string"));
    }
}

} // namespace
