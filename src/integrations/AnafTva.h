#pragma once
// The tax authority's (ANAF) register of VAT payers, a JSON web service:
// given fiscal codes and a date it answers, for each company found, its
// name, address and VAT statuses (VAT registration, VAT at collection,
// inactivity, split VAT payment).
//
// - verifAnaf(): one code's raw answer, handed by the partner card to the
//   database (o_anaf_json_orm), which fills the partner from it;
// - verificareAnaf(): one code's answer as the 22 lines read by the split-VAT
//   entries of the invoice editor (splitTvaAplicat());
// - the list request of several codes (cerereLista()).
// A code is refused before any request when it has more than 10 or fewer
// than 2 digits, or (the partner card and the split-VAT check) when its
// control digit is wrong.
//
// One client (AnafTvaClient) makes every request to the register: the raw
// look-up proc_VerifANAF of the integrations' service object (FrmProc.h) is
// a call of it too.
#include "app/door/WindowContracts.h"
#include "core/Window.h"
#include "integrations/WebService.h"
#include <QDate>
#include <QStringList>

namespace qir {

// The digits of a typed fiscal code ("RO 123-45" -> "12345").
QString cuiCifre(const QString& typed);
// A company fiscal code of 2 to 10 digits, the first not 0, whose last digit
// is the control digit of the key 753217532.
bool cuiCifraControlOk(const QString& digits);
// The digits of a typed code, of an accepted length (2 to 10); otherwise
// throws WebServiceError(Refused) with the operator's text, which names the
// look-up (`routine`).
QString cuiDeTrimis(const QString& typed, const QString& routine = QStringLiteral("proc_VerifANAF"));
// The same, with the control digit checked too.
QString cuiDeVerificat(const QString& typed, const QString& routine = QStringLiteral("proc_VerifANAF"));

// The request body of one code: [{"cui":123, "data":"2026-12-14" }].
QByteArray cerereAnaf(const QString& digits, const QDate& data);
// The request body of a list: [{"cui":11,"data":"..."},{"cui":22,"data":"..."}].
QByteArray cerereLista(const QStringList& codes, const QDate& data);

// The diacritics folding of names and addresses (the same table as the
// database's o_elimina_diacritice).
QString fncEliminaDiacritice(QString text);

// The 22 lines of the first company found in an answer; `message` gets the
// answer's `message`. An answer that is not a JSON object is a
// WebServiceError(Answer); an answer without a company gives no lines.
QStringList liniiAnaf(const QByteArray& answer, QString* message);

// Certificate authorities trusted for the register besides the system's and
// QIR_WEB_CA_FILE's (a test register); every client made afterwards uses them.
void setAnafCaCertificates(const QList<QSslCertificate>& certs);

class AnafTvaClient {
public:
    // The address: setting QIR_ANAF_URL, else the register's public address;
    // time-out: QIR_ANAF_TIMEOUT seconds, else 30; both read when the client
    // is made.
    AnafTvaClient();
    static QString defaultAddress() {
        return QStringLiteral("https://webservicesp.anaf.ro/api/PlatitorTvaRest/v9/tva");
    }
    WebServiceClient& http() { return m_http; }

    // The raw answer for one code (proc_VerifANAF). Throws WebServiceError:
    // Refused (bad code), the transport errors, Answer ("EROARE - Raspuns
    // ANAF = " + the answer, when it is not JSON).
    QByteArray verifAnaf(const QString& typed, const QDate& data = QDate::currentDate());
    // The request itself, for a code already checked (digits): the answer
    // when it is JSON (content type application/json), else
    // WebServiceError(Answer) "EROARE - Raspuns ANAF = " + the answer.
    QByteArray raspuns(const QString& digits, const QDate& data);
    // The 22 lines for one code (proc_VerificareANAF); `message` is the
    // answer's message ("SUCCESS"), lines empty otherwise. Its refusals name
    // "(proc_VerificareANAF)"; an answer that is not a JSON object, whatever
    // its content type, is WebServiceError(Answer) "Eroare=" + the answer.
    QStringList verificareAnaf(const QString& typed, QString* message, const QDate& data = QDate::currentDate());

private:
    WebServiceClient m_http;
};

// Whether the own company (fiscal code `codEu`) applies split VAT, as the
// invoice editor's split-VAT entries ask it: the start date of split VAT.
// Throws UserError-like WebServiceError(Answer): "err.apel
// getMFinanteInformation=" + message when the register did not answer
// SUCCESS, "Nu sunteti firma aplicanta de SplitTVA!" when it does not apply.
QDate splitTvaAplicat(AnafTvaClient& client, const QString& codEu, const QDate& data = QDate::currentDate());

// The hidden window through which the other areas ask the register
// (SplitVatRegister); its client reads the settings when the window is made.
class TfrmAnafTva : public Form, public SplitVatRegister {
    Q_OBJECT
public:
    TfrmAnafTva();
    AnafTvaClient& client() { return m_client; }
    QDate splitVatStart(const QString& codCci) override;

private:
    AnafTvaClient m_client;
};

} // namespace qir
