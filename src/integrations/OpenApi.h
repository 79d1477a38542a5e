#pragma once
// The open company-data service: the XML document of one company by its
// fiscal code ("/api/companies/<code>.xml"), of which the first element of
// each name is read: cif, address, city, name, phone, registration-id
// ("J08/1234/2010": first part, second part, year), authorization-number,
// state, vat (a Boolean) and zip. An element that is absent leaves its datum
// empty.
#include "integrations/WebService.h"
#include <QDate>
#include <optional>

namespace qir {

struct OpenApiFirma {
    QString cui, adresa, localitate, nume, telefon, nrInmatriculare, j, nr, nrAutorizatie, judet, codPostal;
    QDate data; // 1 January of the registration year, when given
    std::optional<bool> platitoareTva; // absent when the document has no vat
};

// The Romanian letters with diacritics replaced by their plain letters
// (Ă Â -> A, ă â -> a, Î -> I, î -> i, Ș -> S, ș -> s, Ț -> T, ț -> t).
QString faraDiacriticeOpenApi(QString text);

// Reads a company document. Throws WebServiceError(Answer): a document that
// is not XML, or a vat that does not read as a Boolean.
OpenApiFirma parseOpenApi(const QByteArray& xml);

class OpenApiClient {
public:
    // The service: setting QIR_OPENAPI_URL, else the public service;
    // time-out QIR_OPENAPI_TIMEOUT seconds, else 30.
    OpenApiClient();
    static QString defaultAddress() { return QStringLiteral("https://api.openapi.ro"); }
    WebServiceClient& http() { return m_http; }
    // The company of the code; "CUI <code> negasit!" (Answer) when the
    // service has no document for it.
    OpenApiFirma cauta(const QString& cui);

private:
    WebServiceClient m_http;
};

} // namespace qir
