#pragma once
// Typed clients of the three registered SOAP services over the program's
// SOAP layer (SoapCall.h). A caller makes a client with the service's
// address (and, for the two services whose namespace is installation data,
// that namespace), then calls the operations:
//
//   soap::QueryServiceClient onrc(address, namespaceUri);
//   soap::SoapObjectPtr r = onrc.searchCompaniesByFiscalCode("RO123", user, password);
//   for (const soap::SoapValue& c : r->items("results")) ... c.object->text("name_") ...
//
// Each service's registration (namespace, SOAP version, style, action and
// response element) is a ServiceDef; its operations are OperationDefs in
// declaration order. Envelopes are built and read by `requestEnvelope` and
// `readResponse`, which the clients use and the tests check.
#include "integrations/SoapCall.h"
#include "integrations/soap/RegisteredTypes.h"
#include <QDateTime>

namespace qir::soap {

enum class Style { DocumentLiteral, RpcEncoded };

struct ParamDef {
    QString name; // the code's name (a trailing "_" is dropped on the wire)
    Kind kind = Kind::String;
    QString type; // Object: the type's name
};

struct OperationDef {
    QString name;
    QList<ParamDef> params;
    Kind resultKind = Kind::String;
    QString resultType; // Object: the type's name; empty with `noResult`
    bool noResult = false;
};

struct ServiceDef {
    QString name;
    QString ns; // target namespace (installation data for QueryService and ServiceERPSoap)
    SoapVersion version = SoapVersion::V11;
    Style style = Style::DocumentLiteral;
    QByteArray encoding = "UTF-8";
    bool qualifiedMembers = false; // parameters and members in the namespace
    bool actionIsNsPlusName = false; // SOAP action: the namespace followed by the operation
    QList<OperationDef> operations; // declaration order
    // The element of the answer that holds the result.
    QString responseElement(const OperationDef& op) const;
    QString action(const OperationDef& op) const;
    const OperationDef* operation(const QString& name) const;
};

// The registrations; `ns` replaces the namespace where it is installation data.
ServiceDef queryServiceDef(const QString& ns);
ServiceDef serviceErpSoapDef(const QString& ns);
ServiceDef wsQirOnrcDef(); // "http://serv/"

// XML Schema's namespace, where `Array_Of_string` is registered; the
// namespace of an array type of a service.
inline constexpr const char* kXsdNs = "http://www.w3.org/2001/XMLSchema";
QString arrayTypeName(const MemberDef& m); // "Array_Of_" + the element's type
QString arrayTypeNamespace(const ServiceDef& s, const MemberDef& m);

// One operation's request envelope; `args` in the order of the operation's
// parameters (scalars as QVariant, objects as SoapObjectPtr in a SoapValue).
QByteArray requestEnvelope(const ServiceDef& s, const OperationDef& op, const QList<SoapValue>& args);
// The result of an answer: a scalar, an object, or nothing (`noResult`).
// A fault raises SoapError(Fault) with its message.
SoapValue readResponse(const ServiceDef& s, const OperationDef& op, const QByteArray& answer);

// Posts one operation over a channel of its own.
class RegisteredServiceClient {
public:
    RegisteredServiceClient(ServiceDef def, const QString& address);
    const ServiceDef& definition() const { return m_def; }
    SoapHttpChannel& channel() { return m_channel; }
    SoapValue call(const QString& operation, const QList<SoapValue>& args);

private:
    ServiceDef m_def;
    SoapHttpChannel m_channel;
};

inline SoapValue arg(const QVariant& v) { return SoapValue{v, nullptr, {}}; }
inline SoapValue arg(SoapObjectPtr o) { return SoapValue{{}, std::move(o), {}}; }

// The trade register's company queries.
class QueryServiceClient : public RegisteredServiceClient {
public:
    QueryServiceClient(const QString& address, const QString& ns);
    SoapObjectPtr searchCompaniesByName(const QString& name_, const QString& matchingRule, const QString& county,
                                        int pageNumber, const QString& username, const QString& password);
    QString getServiceVersion(const QString& username, const QString& password);
    SoapObjectPtr getDataPrice(const QString& recomCompanyId, SoapObjectPtr dataRequest, const QString& username,
                               const QString& password);
    void switchDataSource(const QString& username, const QString& password);
    SoapObjectPtr searchCompaniesByAdministratorPersonName(const QString& name_, const QString& matchingRule,
                                                           const QString& birthDate, const QString& county,
                                                           int pageNumber, const QString& username,
                                                           const QString& password);
    SoapObjectPtr searchCompaniesByAdministratorCompanyName(const QString& name_, const QString& matchingRule,
                                                            const QString& county, int pageNumber,
                                                            const QString& username, const QString& password);
    QString getDataSourceNameList(const QString& username, const QString& password);
    SoapObjectPtr getData(const QString& recomCompanyId, SoapObjectPtr dataRequest, const QString& username,
                          const QString& password);
    SoapObjectPtr searchCompaniesByFiscalCode(const QString& fiscalCode, const QString& username,
                                              const QString& password);
    QString getCurrentDataSourceName(const QString& username, const QString& password);
    SoapObjectPtr searchCompaniesByAssociatePersonName(const QString& name_, const QString& matchingRule,
                                                       const QString& birthDate, const QString& county, int pageNumber,
                                                       const QString& username, const QString& password);
    SoapObjectPtr searchCompaniesByAssociateCompanyName(const QString& name_, const QString& matchingRule,
                                                        const QString& county, int pageNumber, const QString& username,
                                                        const QString& password);
    SoapObjectPtr searchCompaniesByRegistrationNumber(const QString& registrationNumber, const QString& username,
                                                      const QString& password);
    SoapObjectPtr searchCompaniesByOldName(const QString& oldName, const QString& matchingRule, const QString& county,
                                           int pageNumber, const QString& username, const QString& password);
};

// The exchange reports: every operation answers an `Export_`.
class ServiceErpSoapClient : public RegisteredServiceClient {
public:
    ServiceErpSoapClient(const QString& address, const QString& ns);
    SoapObjectPtr GETErpZReport(const QString& webUID, const QString& webPWD, const QDateTime& date_start,
                                const QDateTime& date_stop, const QString& cod_agent);
    SoapObjectPtr GETErpInvoice(const QString& webUID, const QString& webPWD, const QDateTime& date_start,
                                const QDateTime& date_stop, const QString& cod_agent);
    SoapObjectPtr GETErpReceipts(const QString& webUID, const QString& webPWD, const QDateTime& date_start,
                                 const QDateTime& date_stop, const QString& cod_agent);
};

// The company information by fiscal code.
class WsQirOnrcClient : public RegisteredServiceClient {
public:
    explicit WsQirOnrcClient(const QString& address);
    QString getCuiInfo(const QString& cuiFirma, const QString& user, const QString& pass);
};

} // namespace qir::soap
