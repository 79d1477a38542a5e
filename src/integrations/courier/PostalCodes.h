#pragma once
// The postal codes of an address, from the public address-search service
// ("/api/addresses.json?description=<street>&location=<locality>&county=
// <county>", a JSON array of {zip, county, location, description}), and the
// window that lists them for a choice (TfrmCautaCodPostalOPENAPI). The
// service needs no account; its address is the setting QIR_POSTAL_SEARCH_URL
// (default the public service), its time-out QIR_POSTAL_SEARCH_TIMEOUT
// seconds (default 30).
#include "core/Dataset.h"
#include "core/Window.h"
#include "integrations/WebService.h"

namespace qir {

struct PostalCodeRow {
    QString codPostal, judet, localitate, sector, adresa;
};

// The request's path and query, each value escaped ("&" travels as "%26").
QString postalSearchPath(const QString& judet, const QString& localitate, const QString& strada);
// The rows of an answer, in its order. An answer that is not a JSON array is
// a WebServiceError(Answer) with the operator's text.
QList<PostalCodeRow> readPostalCodes(const QByteArray& json);

class PostalCodeSearch {
public:
    PostalCodeSearch();
    static QString defaultAddress() { return QStringLiteral("https://api.openapi.ro"); }
    WebServiceClient& http() { return m_http; }
    QList<PostalCodeRow> cauta(const QString& judet, const QString& localitate, const QString& strada);

private:
    WebServiceClient m_http;
};

// The results of the last search (dxMemDataCodPostal: cod_postal, judet,
// localitate, sector, adresa; sorted by locality, then address) and "Ok".
class TfrmCautaCodPostalOPENAPI : public Form {
    Q_OBJECT
public:
    explicit TfrmCautaCodPostalOPENAPI(QWidget* parent = nullptr);
    Dataset dxMemDataCodPostal;
    PostalCodeSearch& search() { return m_search; }
    // Searches (a failure shown, the list left empty) and shows the list
    // modally; the chosen postal code on "Ok" with a row, else nothing.
    std::optional<QString> choose(const QString& judet, const QString& localitate, const QString& strada);
    // Replaces the list by the codes found.
    void fill(const QList<PostalCodeRow>& rows);

private:
    PostalCodeSearch m_search;
};

} // namespace qir
