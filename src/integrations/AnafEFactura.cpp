/*
 * Uploads one invoice's XML to the tax authority and returns the index under which it was
 * received. The form's uploadEInvoice passes the call to the client, whose upload checks the
 * fiscal code and the token before sending, then has efacturaIndexIncarcare read the answer.
 * Failures travel as WebServiceError up to the form, which turns them into UserError.
 */
#include "integrations/AnafEFactura.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace qir {

namespace {
const QString kServiciu = QStringLiteral("e-Factura ANAF");
}

QString efacturaIndexIncarcare(const QByteArray& answer) {
    QXmlStreamReader r(answer);
    QString status, index, errors;
    bool header = false;
    while (!r.atEnd()) {
        // False also comes at each closing tag, so the loop goes on until the end of the document;
        // this way Errors is found whether it stands inside header or after it.
        if (!r.readNextStartElement()) continue;
        if (r.name() == QLatin1String("header")) {
            header = true;
            status = r.attributes().value(QStringLiteral("ExecutionStatus")).toString();
            index = r.attributes().value(QStringLiteral("index_incarcare")).toString();
        } else if (r.name() == QLatin1String("Errors")) {
            if (!errors.isEmpty()) errors += QStringLiteral("; ");
            errors += r.attributes().value(QStringLiteral("errorMessage")).toString();
        }
    }
    if (!header)
        throw WebServiceError(WebServiceError::Kind::Answer,
                              QStringLiteral("Raspunsul serviciului %1 nu poate fi citit.").arg(kServiciu));
    // Acceptance needs both status 0 and an index; otherwise the collected messages, joined by ";
    // ", become the reason.
    if (status != QLatin1String("0") || index.isEmpty())
        throw WebServiceError(WebServiceError::Kind::Answer,
                              QStringLiteral("Serviciul %1 a refuzat factura: %2")
                                  .arg(kServiciu, errors.isEmpty() ? QStringLiteral("fara motiv") : errors));
    return index;
}

AnafEFacturaClient::AnafEFacturaClient()
    : m_http(kServiciu, defaultAddress(), "QIR_EFACTURA_URL", "QIR_EFACTURA_TIMEOUT") {
    // Replaces the client's general time-out only when the setting is absent or empty.
    if (qEnvironmentVariableIsEmpty("QIR_EFACTURA_TIMEOUT")) m_http.setTimeoutMs(60000);
}

QString AnafEFacturaClient::upload(const QByteArray& xml, const QString& cif) {
    // The address takes digits only: "RO 124" is sent as 124.
    const QString digits = QString(cif).remove(QRegularExpression(QStringLiteral("[^0-9]")));
    if (digits.isEmpty())
        throw WebServiceError(WebServiceError::Kind::Refused, QStringLiteral("Lipseste codul fiscal al firmei."));
    // Read at each upload, so a renewed token works without a restart. No file name, an unreadable
    // file and a blank first line all end in the same refusal, before anything is sent.
    QFile f(qEnvironmentVariable("QIR_EFACTURA_TOKEN_FILE"));
    const QByteArray token =
        f.fileName().isEmpty() || !f.open(QIODevice::ReadOnly) ? QByteArray() : f.readLine().trimmed();
    if (token.isEmpty())
        throw WebServiceError(
            WebServiceError::Kind::Refused,
            QStringLiteral("Accesul la %1 nu este configurat (QIR_EFACTURA_TOKEN_FILE).").arg(kServiciu));
    m_http.setRawHeader("Authorization", "Bearer " + token);
    const WebServiceReply r = m_http.post(xml, "text/plain", QStringLiteral("/upload?standard=UBL&cif=") + digits);
    return efacturaIndexIncarcare(r.body);
}

TfrmEFacturaAnaf::TfrmEFacturaAnaf() : Form(QStringLiteral("frmEFacturaAnaf")) {
    setWindowTitle(QStringLiteral("e-Factura ANAF"));
}

QString TfrmEFacturaAnaf::uploadEInvoice(const QByteArray& xml, const QString& cif) {
    try {
        return m_client.upload(xml, cif);
    } catch (const WebServiceError& e) {
        throw UserError(e.text());
    }
}

QIR_REGISTER_WINDOW(TfrmEFacturaAnaf)

} // namespace qir
