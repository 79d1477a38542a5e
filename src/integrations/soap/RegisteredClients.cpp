/*
 * Describes three SOAP services as data and calls them through one common path. The definition
 * functions list the operations, parameters, result types and protocol settings of a service;
 * RegisteredServiceClient::call() looks up the operation, builds the envelope with
 * requestEnvelope(), posts it over the channel and decodes the answer with readResponse(). The
 * typed methods of the three clients just pack their arguments in the declared order and pick the
 * object or the scalar from the result. A new operation therefore needs both an entry in the
 * definition and a method that agrees with it.
 */
#include "integrations/soap/RegisteredClients.h"
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <stdexcept>

namespace qir::soap {

namespace {

// Used in both directions: declared in RPC requests for the type attributes, and matched when an
// answer marks its result as nil.
const QString kXsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
const QString kSoapEncoding = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");

// The type name matters for object parameters; the others leave it empty.
ParamDef P(const char* n, Kind k = Kind::String, const char* type = "") {
    return {QString::fromLatin1(n), k, QString::fromLatin1(type)};
}
// The log-in pair of QueryService. The other two services name theirs differently and declare them
// on their own.
const ParamDef kUser = P("username");
const ParamDef kPassword = P("password");

// Without a result type the operation returns a string scalar; with one it returns an object of
// that registered type. The pointer is tested before it is read, so nullptr is a valid way to ask
// for a string.
OperationDef op(const char* name, QList<ParamDef> params, const char* resultType) {
    OperationDef o{QString::fromLatin1(name), std::move(params), Kind::String, {}, false};
    if (resultType && *resultType) {
        o.resultKind = Kind::Object;
        o.resultType = QString::fromLatin1(resultType);
    }
    return o;
}

// The parameter written as a member of the same shape.
MemberDef asMember(const ParamDef& p) { return {p.name, p.kind, p.type, false, false}; }

} // namespace

// The result of GETErpInvoice is looked for as "GETErpInvoiceResult", while the other services use
// plain "return". The choice hangs on the service's name, so renaming the definition would break
// the reading of its answers.
QString ServiceDef::responseElement(const OperationDef& op) const {
    return name == QLatin1String("ServiceERPSoap") ? op.name + QStringLiteral("Result") : QStringLiteral("return");
}

// Plain joining with no separator added: a namespace ending in "/" gives ".../GETErpInvoice".
// Services without the flag get an empty action.
QString ServiceDef::action(const OperationDef& op) const { return actionIsNsPlusName ? ns + op.name : QString(); }

// The match is exact, including case. The pointer leads into operations and holds as long as that
// list is not changed.
const OperationDef* ServiceDef::operation(const QString& n) const {
    for (const OperationDef& o : operations)
        if (o.name == n) return &o;
    return nullptr;
}

// The order of the parameters here is a contract: call() receives plain lists and pairs them with
// these names by position. Version, encoding and style are not set, so the defaults of ServiceDef
// apply. The name also serves as the key under which findType() looks up the result types.
ServiceDef queryServiceDef(const QString& ns) {
    ServiceDef s;
    s.name = QStringLiteral("QueryService");
    s.ns = ns;
    const QList<ParamDef> byName{P("name_"), P("matchingRule"), P("county"), P("pageNumber", Kind::Integer),
                                 kUser,      kPassword};
    // The searches by person take a birth date between the matching rule and the county; the
    // searches by company name do not.
    const QList<ParamDef> byPerson{
        P("name_"), P("matchingRule"), P("birthDate"), P("county"), P("pageNumber", Kind::Integer), kUser, kPassword};
    const QList<ParamDef> login{kUser, kPassword};
    // Shared by getData and getDataPrice, so the same arguments can ask the price first and fetch
    // the data after.
    const QList<ParamDef> data{P("recomCompanyId"), P("dataRequest", Kind::Object, "dataRequest"), kUser, kPassword};
    OperationDef sw = op("switchDataSource", login, nullptr);
    // Tells readResponse() to stop after the fault check instead of looking for a result element.
    sw.noResult = true;
    s.operations = {
        op("searchCompaniesByName", byName, "searchResults"),
        op("getServiceVersion", login, nullptr),
        op("getDataPrice", data, "recomPrice"),
        sw,
        op("searchCompaniesByAdministratorPersonName", byPerson, "searchResults"),
        op("searchCompaniesByAdministratorCompanyName", byName, "searchResults"),
        op("getDataSourceNameList", login, nullptr),
        op("getData", data, "company"),
        op("searchCompaniesByFiscalCode", {P("fiscalCode"), kUser, kPassword}, "searchResults"),
        op("getCurrentDataSourceName", login, nullptr),
        op("searchCompaniesByAssociatePersonName", byPerson, "searchResults"),
        op("searchCompaniesByAssociateCompanyName", byName, "searchResults"),
        op("searchCompaniesByRegistrationNumber", {P("registrationNumber"), kUser, kPassword}, "searchResults"),
        op("searchCompaniesByOldName",
           {P("oldName"), P("matchingRule"), P("county"), P("pageNumber", Kind::Integer), kUser, kPassword},
           "searchResults"),
    };
    return s;
}

// Unlike the other two, this service speaks SOAP 1.2, puts the parameters in its own namespace and
// expects an action. All three settings must stay together with its name, on which
// responseElement() depends.
ServiceDef serviceErpSoapDef(const QString& ns) {
    ServiceDef s;
    s.name = QStringLiteral("ServiceERPSoap");
    s.ns = ns;
    s.version = SoapVersion::V12;
    s.encoding = "utf-8";
    s.qualifiedMembers = true;
    s.actionIsNsPlusName = true;
    const QList<ParamDef> p{P("webUID"), P("webPWD"), P("date_start", Kind::DateTime), P("date_stop", Kind::DateTime),
                            P("cod_agent")};
    // The three reports differ by operation name alone: same parameters, same "Export_" result
    // type.
    for (const char* n : {"GETErpZReport", "GETErpInvoice", "GETErpReceipts"}) s.operations << op(n, p, "Export_");
    return s;
}

// The namespace is fixed here and not passed in, and this is the one definition in RPC/encoded
// style, which makes requestEnvelope() add the type namespaces and the encoding attribute.
ServiceDef wsQirOnrcDef() {
    ServiceDef s;
    s.name = QStringLiteral("WsQIR_ONRC");
    s.ns = QStringLiteral("http://serv/");
    s.style = Style::RpcEncoded;
    s.operations = {op("getCuiInfo", {P("cuiFirma"), P("user"), P("pass")}, nullptr)};
    return s;
}

// An array of objects of type "company" becomes "Array_Of_company"; any other kind of member is
// named "Array_Of_string".
QString arrayTypeName(const MemberDef& m) {
    return QStringLiteral("Array_Of_") + (m.kind == Kind::Object ? m.type : QStringLiteral("string"));
}

// Goes with arrayTypeName(): object types belong to the service's namespace, while the rest use
// the XML Schema one.
QString arrayTypeNamespace(const ServiceDef& s, const MemberDef& m) {
    return m.kind == Kind::Object ? s.ns : QString::fromLatin1(kXsdNs);
}

QByteArray requestEnvelope(const ServiceDef& s, const OperationDef& o, const QList<SoapValue>& args) {
    // Arguments have no names of their own, so a wrong count would shift values onto other
    // parameters. It is raised as a programming error, before anything is written.
    if (args.size() != o.params.size())
        throw std::invalid_argument(("wrong argument count for " + o.name).toStdString());
    const bool rpc = s.style == Style::RpcEncoded;
    return soapEnvelope(s.version, s.encoding, [&](QXmlStreamWriter& w) {
        // Declared ahead of the operation element, which then carries the "tns" prefix.
        w.writeNamespace(s.ns, QStringLiteral("tns"));
        // RPC/encoded messages state the type of each value through xsi:type, so both prefixes
        // must be declared for the members below.
        if (rpc) {
            w.writeNamespace(QString::fromLatin1(kXsdNs), QStringLiteral("xsd"));
            w.writeNamespace(kXsi, QStringLiteral("xsi"));
        }
        w.writeStartElement(s.ns, o.name);
        // An attribute has to follow the start tag directly, before any member is written. It is
        // taken from the SOAP 1.1 envelope namespace, so this style goes with version 1.1.
        if (rpc)
            w.writeAttribute(QString::fromLatin1(kSoap11EnvelopeNs), QStringLiteral("encodingStyle"), kSoapEncoding);
        // Qualified members are written in the service's namespace, the others in none. The
        // operation element itself is always qualified.
        const QString memberNs = s.qualifiedMembers ? s.ns : QString();
        for (int i = 0; i < o.params.size(); ++i) writeMember(w, memberNs, asMember(o.params[i]), args[i], rpc);
        w.writeEndElement();
    });
}

// The answer is read twice: first as a whole to raise a fault, then from the start again to find
// the result element and decode it by the operation's declared kind.
SoapValue readResponse(const ServiceDef& s, const OperationDef& o, const QByteArray& answer) {
    soapBodyContent(s.version, answer, s.name); // a fault is raised with its message
    SoapValue out;
    // Reached after the fault check, so even an operation without a result reports a refusal by
    // the service.
    if (o.noResult) return out;
    QXmlStreamReader r(answer);
    const QString wanted = s.responseElement(o);
    // Envelope / Body / <op>Response / the result element
    int depth = 0;
    while (!r.atEnd()) {
        r.readNext();
        // Lowered on each end tag and raised on each start tag, so siblings at one level see the
        // same depth. Envelope is 1, Body 2, the response 3 and the result 4.
        if (r.isEndElement()) --depth;
        if (!r.isStartElement()) continue;
        ++depth;
        // The depth keeps a member called "return" deeper in the tree from being taken for the
        // result. Names are compared without namespace, and the name of the response element is
        // not checked.
        if (depth == 4 && r.name() == wanted) {
            // A nil result is a valid answer and not an error: the value comes back empty, so
            // callers of object operations must be ready for no object.
            if (r.attributes().value(kXsi, QStringLiteral("nil")) == QLatin1String("true")) return out;
            const TypeDef owner{
                s.name, o.name + QStringLiteral("Response"), o.name + QStringLiteral("Response"), {}, {}, false};
            if (o.resultKind == Kind::Object) {
                // The reader stands on the start tag of the result element, and the registered
                // type tells how its members are read.
                const TypeDef* t = findType(s.name, o.resultType);
                out.object = SoapObject::read(r, *t);
            } else {
                // Text inside nested elements is joined in; the default mode of the reader would
                // make a child element an error.
                const QString text = r.readElementText(QXmlStreamReader::IncludeChildElements);
                bool ok = false;
                out.scalar = scalarFromText(o.resultKind, text, &ok);
                // Text that does not fit the declared kind is reported with the text itself, not
                // turned into a default value.
                if (!ok)
                    throw SoapError(
                        SoapError::Kind::Answer,
                        QStringLiteral("Raspunsul serviciului %1 are o valoare gresita: \"%2\".").arg(s.name, text));
            }
            return out;
        }
    }
    // Also reached when the XML breaks off, since atEnd() turns true on a parse error too. A
    // result at another depth or under another name ends here as well.
    throw SoapError(SoapError::Kind::Answer,
                    QStringLiteral("Raspunsul serviciului %1 nu contine rezultatul operatiei %2.").arg(s.name, o.name));
}

// The channel takes its name from m_def because def has already been moved from. Members are
// initialised in the order of their declaration, so m_def must stay declared before m_channel.
RegisteredServiceClient::RegisteredServiceClient(ServiceDef def, const QString& address)
    : m_def(std::move(def)), m_channel(m_def.name) {
    m_channel.setAddress(address);
}

// An unknown operation name is a programming error and is raised before anything is sent. The rest
// runs in sequence: post() gives back the answer, and readResponse() turns it into a value or
// raises a SoapError.
SoapValue RegisteredServiceClient::call(const QString& operation, const QList<SoapValue>& args) {
    const OperationDef* o = m_def.operation(operation);
    if (!o) throw std::invalid_argument(("unknown operation " + operation).toStdString());
    const QByteArray answer =
        m_channel.post(m_def.version, requestEnvelope(m_def, *o, args), m_def.encoding, m_def.action(*o));
    return readResponse(m_def, *o, answer);
}

// ----------------------------------------------------------------- QueryService

QueryServiceClient::QueryServiceClient(const QString& address, const QString& ns)
    : RegisteredServiceClient(queryServiceDef(ns), address) {}

// The arguments must follow the byName list of queryServiceDef(). Only their number is checked, so
// two strings swapped here would be sent under each other's names without an error.
SoapObjectPtr QueryServiceClient::searchCompaniesByName(const QString& name_, const QString& matchingRule,
                                                        const QString& county, int pageNumber, const QString& username,
                                                        const QString& password) {
    return call(QStringLiteral("searchCompaniesByName"),
                {arg(name_), arg(matchingRule), arg(county), arg(pageNumber), arg(username), arg(password)})
        .object;
}
// Declared without a result type, so the answer is in scalar and object stays unset.
QString QueryServiceClient::getServiceVersion(const QString& username, const QString& password) {
    return call(QStringLiteral("getServiceVersion"), {arg(username), arg(password)}).scalar.toString();
}
// dataRequest is handed over by move, as it is not needed here afterwards. The arguments match
// those of getData, but the result is of type "recomPrice".
SoapObjectPtr QueryServiceClient::getDataPrice(const QString& recomCompanyId, SoapObjectPtr dataRequest,
                                               const QString& username, const QString& password) {
    return call(QStringLiteral("getDataPrice"),
                {arg(recomCompanyId), arg(std::move(dataRequest)), arg(username), arg(password)})
        .object;
}
// Nothing is returned, but a fault in the answer still raises an error, so a normal return means
// the service did not refuse.
void QueryServiceClient::switchDataSource(const QString& username, const QString& password) {
    call(QStringLiteral("switchDataSource"), {arg(username), arg(password)});
}
// The birth date goes out as the string given; it is declared as plain text, so its format is up
// to the caller.
SoapObjectPtr QueryServiceClient::searchCompaniesByAdministratorPersonName(
    const QString& name_, const QString& matchingRule, const QString& birthDate, const QString& county, int pageNumber,
    const QString& username, const QString& password) {
    return call(QStringLiteral("searchCompaniesByAdministratorPersonName"),
                {arg(name_), arg(matchingRule), arg(birthDate), arg(county), arg(pageNumber), arg(username),
                 arg(password)})
        .object;
}
SoapObjectPtr QueryServiceClient::searchCompaniesByAdministratorCompanyName(const QString& name_,
                                                                            const QString& matchingRule,
                                                                            const QString& county, int pageNumber,
                                                                            const QString& username,
                                                                            const QString& password) {
    return call(QStringLiteral("searchCompaniesByAdministratorCompanyName"),
                {arg(name_), arg(matchingRule), arg(county), arg(pageNumber), arg(username), arg(password)})
        .object;
}
// The names come back as one string, which is not split here.
QString QueryServiceClient::getDataSourceNameList(const QString& username, const QString& password) {
    return call(QStringLiteral("getDataSourceNameList"), {arg(username), arg(password)}).scalar.toString();
}
// Same parameters as getDataPrice, with a "company" object as the result.
SoapObjectPtr QueryServiceClient::getData(const QString& recomCompanyId, SoapObjectPtr dataRequest,
                                          const QString& username, const QString& password) {
    return call(QStringLiteral("getData"),
                {arg(recomCompanyId), arg(std::move(dataRequest)), arg(username), arg(password)})
        .object;
}
SoapObjectPtr QueryServiceClient::searchCompaniesByFiscalCode(const QString& fiscalCode, const QString& username,
                                                              const QString& password) {
    return call(QStringLiteral("searchCompaniesByFiscalCode"), {arg(fiscalCode), arg(username), arg(password)}).object;
}
QString QueryServiceClient::getCurrentDataSourceName(const QString& username, const QString& password) {
    return call(QStringLiteral("getCurrentDataSourceName"), {arg(username), arg(password)}).scalar.toString();
}
SoapObjectPtr QueryServiceClient::searchCompaniesByAssociatePersonName(const QString& name_,
                                                                       const QString& matchingRule,
                                                                       const QString& birthDate, const QString& county,
                                                                       int pageNumber, const QString& username,
                                                                       const QString& password) {
    return call(QStringLiteral("searchCompaniesByAssociatePersonName"),
                {arg(name_), arg(matchingRule), arg(birthDate), arg(county), arg(pageNumber), arg(username),
                 arg(password)})
        .object;
}
SoapObjectPtr QueryServiceClient::searchCompaniesByAssociateCompanyName(const QString& name_,
                                                                        const QString& matchingRule,
                                                                        const QString& county, int pageNumber,
                                                                        const QString& username,
                                                                        const QString& password) {
    return call(QStringLiteral("searchCompaniesByAssociateCompanyName"),
                {arg(name_), arg(matchingRule), arg(county), arg(pageNumber), arg(username), arg(password)})
        .object;
}
SoapObjectPtr QueryServiceClient::searchCompaniesByRegistrationNumber(const QString& registrationNumber,
                                                                      const QString& username,
                                                                      const QString& password) {
    return call(QStringLiteral("searchCompaniesByRegistrationNumber"),
                {arg(registrationNumber), arg(username), arg(password)})
        .object;
}
// The first parameter travels as "oldName", not "name_", which is why this operation has its own
// list in the definition.
SoapObjectPtr QueryServiceClient::searchCompaniesByOldName(const QString& oldName, const QString& matchingRule,
                                                           const QString& county, int pageNumber,
                                                           const QString& username, const QString& password) {
    return call(QStringLiteral("searchCompaniesByOldName"),
                {arg(oldName), arg(matchingRule), arg(county), arg(pageNumber), arg(username), arg(password)})
        .object;
}

// ----------------------------------------------------------------- ServiceERPSoap

ServiceErpSoapClient::ServiceErpSoapClient(const QString& address, const QString& ns)
    : RegisteredServiceClient(serviceErpSoapDef(ns), address) {}

// The two limits are declared as DateTime and passed as such, unlike the dates of QueryService,
// which are text. The account comes first here, whereas QueryService takes it last.
SoapObjectPtr ServiceErpSoapClient::GETErpZReport(const QString& webUID, const QString& webPWD,
                                                  const QDateTime& date_start, const QDateTime& date_stop,
                                                  const QString& cod_agent) {
    return call(QStringLiteral("GETErpZReport"),
                {arg(webUID), arg(webPWD), arg(date_start), arg(date_stop), arg(cod_agent)})
        .object;
}
SoapObjectPtr ServiceErpSoapClient::GETErpInvoice(const QString& webUID, const QString& webPWD,
                                                  const QDateTime& date_start, const QDateTime& date_stop,
                                                  const QString& cod_agent) {
    return call(QStringLiteral("GETErpInvoice"),
                {arg(webUID), arg(webPWD), arg(date_start), arg(date_stop), arg(cod_agent)})
        .object;
}
// Returns the same "Export_" type as the other two reports, so the object's type does not show
// which operation produced it.
SoapObjectPtr ServiceErpSoapClient::GETErpReceipts(const QString& webUID, const QString& webPWD,
                                                   const QDateTime& date_start, const QDateTime& date_stop,
                                                   const QString& cod_agent) {
    return call(QStringLiteral("GETErpReceipts"),
                {arg(webUID), arg(webPWD), arg(date_start), arg(date_stop), arg(cod_agent)})
        .object;
}

// ----------------------------------------------------------------- WsQIR_ONRC

WsQirOnrcClient::WsQirOnrcClient(const QString& address) : RegisteredServiceClient(wsQirOnrcDef(), address) {}

// The company information is handed back as the text received, with no parsing here. The account
// follows the fiscal code, in the order wsQirOnrcDef() declares.
QString WsQirOnrcClient::getCuiInfo(const QString& cuiFirma, const QString& user, const QString& pass) {
    return call(QStringLiteral("getCuiInfo"), {arg(cuiFirma), arg(user), arg(pass)}).scalar.toString();
}

} // namespace qir::soap
