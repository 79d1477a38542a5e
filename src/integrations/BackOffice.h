#pragma once
// The back office's import of financial documents (travel back office
// "Vexa"): documents that came from it carry operator "Vexa" and its own
// identifier in doc_id_ext; a collection or payment of ours that settles
// such invoices is sent to its SOAP service (contract QIR_VEXA_ImportPortType,
// namespace "urn:QirVexaImport", RPC style, SOAP 1.1 in ISO-8859-1, SOAPAction
// "urn:QirVexaImport#" + operation; every member always sent).
//
// VexaImportClient writes and reads the four operations. BackOfficeExport
// decides what a financial document sends (receipt or payment, sign, one
// document or two split by the sign of the settlements, or the withdrawal
// when no settlement is left), sends it, and records each call: the request
// in log_vexa before it leaves (kept whatever happens next; the account's
// password masked), then in one transaction the response and the row of
// doc_web_service with the service's message (empty when accepted). A
// failure to reach the service is the answer "99" with the operator's text,
// recorded and returned like any refusal.
#include "core/Decimal.h"
#include "core/DocumentKey.h"
#include "integrations/SoapCall.h"
#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace qir {

class Connection;

inline constexpr const char* kVexaNamespace = "urn:QirVexaImport";

namespace vexa {

struct auth {
    QString username, password;
};
struct response {
    QString errorCode, message_;
};
struct incDocInfo {
    QString documentId, docType;
    qint64 docNumber = 0;
    QString docSeries;
    QDate docDate;
    QString currency;
    Decimal value;
    QString bankAccount, explanations, comments;
};
struct clientInfo {
    QString clientType, firstName, lastName, PNC, alias, company, prefix, suffix, address, zipCode, fiscalCode, regNo,
        bankAccount;
};
struct clInvoice {
    qint64 vexaId = 0;
    QString number;
    QDate date, dueDate;
    Decimal totalValue;
    QString currency;
};
using fnInvoice = clInvoice;
struct plDocInfo {
    QString documentId, docType, docNumber;
    QDate docDate;
    QString currency;
    Decimal value;
    QString bankAccount, explanations, comments;
};
struct supplierInfo {
    QString alias, company, prefix, suffix, address, zipCode, fiscalCode, regNo, bankAccount;
};

// "&", the double quote, the apostrophe, "<" and ">" as entities, in that
// order (the company name, before it is put into the message).
QString escapeCompany(const QString& s);

} // namespace vexa

class VexaImportClient {
public:
    VexaImportClient();
    SoapHttpChannel& channel() { return m_channel; }
    // Called with each request before it is posted and each answer received.
    std::function<void(const QByteArray&)> onRequest, onResponse;

    vexa::response docIncasareInsert(const vexa::auth& a, const vexa::incDocInfo& d, const vexa::clientInfo& c,
                                     const QList<vexa::clInvoice>& invoices);
    vexa::response docPlataInsert(const vexa::auth& a, const vexa::plDocInfo& d, const vexa::supplierInfo& s,
                                  const QList<vexa::fnInvoice>& invoices);
    vexa::response docIncasareCancel(const vexa::auth& a, const QString& documentId);
    vexa::response docPlataCancel(const vexa::auth& a, const QString& documentId);

    // The envelope of an operation (the same the calls post).
    static QByteArray envelope(const QString& operation, const std::function<void(QXmlStreamWriter&)>& params);

private:
    vexa::response call(const QString& operation, const QByteArray& envelope);
    // A cancellation: the account and the document's id.
    vexa::response cancel(const QString& operation, const vexa::auth& a, const QString& documentId);
    SoapHttpChannel m_channel;
};

class BackOfficeExport {
public:
    // The service's time-out is the setting QIR_VEXA_TIMEOUT in seconds
    // (default 30); the password is read with the deployment's key.
    explicit BackOfficeExport(Connection& c);
    VexaImportClient& client() { return m_client; }

    // Exports one financial document: empty when sent and accepted or when
    // there is nothing to send, else the operator's text (every refused or
    // failed call's message, in order).
    QString docFinUpdInsVexa(const DocumentKey& k);

private:
    struct Link {
        QString nrDocCom, tipDocCom, moneda;
        QDate dataDocCom, dataScadenta;
        Decimal valMon;
        qint64 docIdExt = 0;
    };
    struct Sending {
        Decimal value;
        QList<Link> links;
        bool second = false;
    };
    QString send(bool receipt, bool negative, const QList<Sending>& sendings);
    QString record(bool receipt, const vexa::response& r);
    void logExchange(const QString& kind, const QByteArray& message);

    Connection& m_c;
    VexaImportClient m_client;
    QByteArray m_lastResponse; // the answer of the call being recorded
    DocumentKey m_key;
    QString m_user, m_password;
    // the document as read for the export
    QString m_docType, m_currency, m_bank, m_explanation, m_clientType, m_lastName, m_pnc, m_company, m_address, m_zip,
        m_fiscal, m_regNo, m_clientBank;
    QDate m_docDate;
    qint64 m_docNumber = 0;
    Decimal m_value;
};

} // namespace qir
