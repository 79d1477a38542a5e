#pragma once
// The tax authority's e-invoice service (SPV): the upload of one invoice's
// XML. HTTPS only, the certificate verified; the address is the setting
// QIR_EFACTURA_URL (default the production service), the time-out
// QIR_EFACTURA_TIMEOUT seconds (default 60); the access token is read from
// the file named by QIR_EFACTURA_TOKEN_FILE (its first line), never from the
// code or the database, and never logged.
//
//   POST <address>/upload?standard=UBL&cif=<digits>   (body: the XML)
//   answer: <header ExecutionStatus="0" index_incarcare="..."/>, or
//           ExecutionStatus="1" with <Errors errorMessage="..."/>
#include "app/door/EInvoiceUpload.h"
#include "core/Window.h"
#include "integrations/WebService.h"

namespace qir {

// The upload index of an answer; a refusal, or an answer that is not the
// service's, is a WebServiceError(Answer) with the service's message.
QString efacturaIndexIncarcare(const QByteArray& answer);

class AnafEFacturaClient {
public:
    AnafEFacturaClient();
    static QString defaultAddress() { return QStringLiteral("https://api.anaf.ro/prod/FCTEL/rest"); }
    WebServiceClient& http() { return m_http; }
    // The upload index. Throws WebServiceError (Refused when no token is configured).
    QString upload(const QByteArray& xml, const QString& cif);

private:
    WebServiceClient m_http;
};

// The hidden window the invoice editor reaches through the EInvoiceUpload contract.
class TfrmEFacturaAnaf : public Form, public EInvoiceUpload {
    Q_OBJECT
public:
    TfrmEFacturaAnaf();
    AnafEFacturaClient& client() { return m_client; }
    QString uploadEInvoice(const QByteArray& xml, const QString& cif) override;

private:
    AnafEFacturaClient m_client;
};

} // namespace qir
