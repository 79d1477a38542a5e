#pragma once
// The Ministry of Finance's public company page: given a fiscal code it
// shows the company's identity and, per tax, the date from which the
// company is registered for it ("NU" when it is not).
//
// The answer is the fifth TABLE of the page (index 4 in document order);
// row i's value is the text of its second cell, trimmed. Rows 0-9 are texts
// (name, address, county, registration number, authorisation, postal code,
// phone, fax, state, remarks), 12-27 the tax dates. A table of one row is a
// code the ministry does not know. The page is read with libxml2's HTML
// parser (tolerant of the page's loose markup), never with patterns.
#include "integrations/WebService.h"
#include <QDate>
#include <QHash>
#include <QStringList>
#include <optional>

namespace qir {

struct MfinFirma {
    QString partener, adresa, judetul, nrRegCom, actAutorizatie, codPostal, telefon, fax, stareSocietate,
        observatiiPrivindSocietateaComerciala;
    // the tax dates by output name ("taxaPeValoareaAdaugata" ...); a tax the
    // company is not registered for is absent
    QHash<QString, QDate> date;
    bool platitorTva() const { return date.contains(QStringLiteral("taxaPeValoareaAdaugata")); }
};

// The names of the date outputs of rows 12..27, in order.
const QStringList& mfinDateOutputs();

// The texts of the second cells of the answer table's rows. Throws
// WebServiceError(Answer) when the page has no fifth table.
QStringList mfinAnswerRows(const QByteArray& html);

// Reads a page for `cui`. Throws WebServiceError(Answer): "CUI <cui> negasit!"
// for a table of one row; a table of fewer than 28 rows or a date that does
// not read (dd.MM.yyyy) is a malformed page.
MfinFirma parseMfinPage(const QByteArray& html, const QString& cui);

// The look-up form of the page: where it is sent, how, and the encoded
// fields (the code in the box named COD, the page's other fields as they
// are, the submit button pressed).
struct MfinForm {
    QString action; // as the page writes it (empty: the page itself)
    bool post = false;
    QByteArray fields;
};
// The form holding the input named COD, with a submit button; none when the
// page has no such box or no submit button.
std::optional<MfinForm> mfinFormOf(const QByteArray& html, const QString& cui);

class MfinClient {
public:
    // The site: setting QIR_MFIN_URL, else the ministry's public site;
    // time-out QIR_MFIN_TIMEOUT seconds, else 30.
    MfinClient();
    static QString defaultAddress() { return QStringLiteral("https://www.mfinante.gov.ro"); }
    WebServiceClient& http() { return m_http; }
    // Opens the look-up page ("/infocodfiscal.html"), fills its form with
    // the code and submits it; reads the answer. A page that cannot be
    // reached or has no such form: WebServiceError "Conectarea la site-ul
    // Ministerului de Finante a esuat!".
    MfinFirma cauta(const QString& cui);

private:
    WebServiceClient m_http;
};

} // namespace qir
