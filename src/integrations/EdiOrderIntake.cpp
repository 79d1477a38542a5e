/*
 * Fetches waiting purchase orders from two web services and has the database make an order from
 * the text of each message. The intake classes read their account once, in the constructor, and
 * share the helpers for the account, the HTTP post and the database call. Both acknowledge a
 * message to the service only after the database has made its order, so a refused one is never
 * acknowledged. For TecNet the caller lists ids first and passes rows to take, while the
 * ExpertSupp run does listing, download, intake and confirmation in one pass.
 */
#include "integrations/EdiOrderIntake.h"
#include "core/Connection.h"
#include "core/DbErrorTexts.h"
#include "core/Dialogs.h"
#include "core/SqlCatalog.h"
#include "integrations/ServicePassword.h"
#include "integrations/WebService.h"
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>
#include <QXmlStreamReader>

namespace qir::edi {

namespace {

const QString kSqlAccount = QStringLiteral(
    "select id, protocol_transmisie, adresa_ip, user_name from firma_servicii_web where firma = :firma");
const QString kSqlTecNet =
    QStringLiteral("select * from o_preluare_xml_cmd_c_edi_tecnet(pemitent => :pemitent, pcmdc => :pcmdc)");
const QString kSqlExpSup =
    QStringLiteral("select * from o_exp_sup_preluare_cmd_c(pemitent => :pemitent, pcmdc => :pcmdc)");
QIR_SQL_STATEMENT("integrations", "dsFirmaServiciiWebEdiComenzi", kSqlAccount)
QIR_SQL_STATEMENT("integrations", "o_preluare_xml_cmd_c_edi_tecnet", kSqlTecNet, "o_preluare_xml_cmd_c_edi_tecnet")
QIR_SQL_STATEMENT("integrations", "o_exp_sup_preluare_cmd_c", kSqlExpSup, "o_exp_sup_preluare_cmd_c")

struct Account {
    QString base, user, pass;
};

Account account(Connection& c, const QString& firma, const QString& notConfigured) {
    const Result r = c.exec(kSqlAccount, {{QStringLiteral("firma"), Value(firma)}});
    if (r.rowCount() != 1) throw UserError(notConfigured);
    return {r.value(0, QStringLiteral("protocol_transmisie")).asString().trimmed() + QStringLiteral("://") +
                r.value(0, QStringLiteral("adresa_ip")).asString().trimmed(),
            r.value(0, QStringLiteral("user_name")).asString(),
            serviceAccountPassword(c, r.value(0, QStringLiteral("id")).asInt64())};
}

WebServiceReply send(const QString& service, const QString& url, const QByteArray& body,
                     const QByteArray& contentType) {
    WebServiceClient http(service, url, "", "QIR_EDI_ORDERS_TIMEOUT");
    // The client is given the name of the time-out variable; the 60 seconds apply only when that
    // variable is unset or empty.
    if (qEnvironmentVariableIsEmpty("QIR_EDI_ORDERS_TIMEOUT")) http.setTimeoutMs(60000);
    return http.post(body, contentType);
}

// The order made by `sql` from `text`: "Comanda preluata in QIR, data = ..., nr = ...".
QString takeOrder(Connection& c, const QString& sql, const QString& emitent, const QString& text, bool& taken) {
    // Cleared first so that the early return and the catch below both leave the caller with false.
    taken = false;
    try {
        const Result r =
            c.exec(sql, {{QStringLiteral("pemitent"), Value(emitent)}, {QStringLiteral("pcmdc"), Value(text)}});
        // No row, or a row without a document date, means that no order was made: the message is
        // empty and nothing is raised.
        if (r.rowCount() == 0 || r.value(0, QStringLiteral("pdatadoc")).isNull()) return QString();
        taken = true;
        return QStringLiteral("Comanda preluata in QIR, data = ") +
               r.value(0, QStringLiteral("pdatadoc")).asDate().toString(QStringLiteral("dd.MM.yyyy")) +
               QStringLiteral(", nr = ") + r.value(0, QStringLiteral("pnrdoc")).asString();
    } catch (const DbError& e) {
        // A refusal becomes the row's message instead of an exception, which lets the callers'
        // loops go on to the next order.
        return DbErrorTexts::instance().textFor(e);
    }
}

} // namespace

QByteArray md5Utf8(const QString& text) {
    // toHex writes lower-case digits, hence the toUpper; the 16 bytes of the hash become 32
    // characters.
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper();
}

QString tecNetOrderText(const QString& decoded) {
    QString t = decoded;
    const qsizetype start = t.indexOf(QLatin1String("<?xml"));
    // The test covers two cases at once: -1 (no declaration) and 0 (already in front) both leave
    // the text whole.
    if (start > 0) t = t.mid(start);
    const QString end = QStringLiteral("</Document-Order>");
    const qsizetype e = t.indexOf(end);
    // The closing tag is 17 characters long, so one found at position 100 keeps the first 117
    // characters and drops whatever follows.
    return e >= 0 ? t.left(e + end.size()) : t.left(16);
}

QString firstJsonMember(const QByteArray& json) {
    // Parsing first rules out arrays and broken text, so the pattern below only has to find a key
    // in a valid object.
    if (!QJsonDocument::fromJson(json).isObject()) return QString();
    // QJsonObject keeps its members sorted by key, so the order as written has to be read from the
    // raw text. The pattern steps over escaped quotes, and the captured name keeps its
    // backslashes.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^\\s*\\{\\s*\"((?:[^\"\\\\]|\\\\.)*)\"")).match(QString::fromUtf8(json));
    return m.hasMatch() ? m.captured(1) : QString();
}

// ----------------------------------------------------------------- TecNet

TecNetIntake::TecNetIntake(Connection& c, QString emitent) : m_c(c), m_emitent(std::move(emitent)) {
    // A missing account raises here, so no intake object exists without a base address and login.
    const Account a = account(c, QStringLiteral("TECNET"), QStringLiteral("Serviciul Edi TecNet nu este configurat."));
    m_base = a.base;
    m_user = a.user;
    m_pass = a.pass;
}

QByteArray TecNetIntake::post(const QList<QPair<QByteArray, QString>>& fields) {
    QByteArray body;
    // Each field, the first included, is preceded by an ampersand. Only values are encoded (a&b
    // becomes a%26b), so field names must be plain.
    for (const auto& [name, value] : fields) body += '&' + name + '=' + QUrl::toPercentEncoding(value);
    try {
        return send(QStringLiteral("TecNet"), m_base + QStringLiteral("/xml_servlet_download/data"), body,
                    "application/x-www-form-urlencoded")
            .body;
    } catch (const WebServiceError& e) {
        // Callers see only UserError for a failed call; the acknowledgement in take relies on this
        // when it catches that type.
        throw UserError(QStringLiteral("eroare de apel server TECNET=") + e.text());
    }
}

QStringList TecNetIntake::list() {
    const QByteArray reply = post({{"username", m_user},
                                   {"password", m_pass},
                                   {"http_message_type", QStringLiteral("HttpMsgListOfMessagesToDownload")},
                                   {"retailerId", QStringLiteral("-666")},
                                   {"nonEdiTecnet", QStringLiteral("true")}});
    QXmlStreamReader x(reply);
    QStringList ids;
    // Depth 1 is the root and depth 2 its direct children. Only the latter are read as messages,
    // so a messageType attribute deeper down is ignored.
    int depth = 0;
    while (!x.atEnd()) {
        const auto t = x.readNext();
        if (t == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2 && x.attributes().value(QLatin1String("messageType")) == QLatin1String("ORDERS"))
                ids << x.attributes().value(QLatin1String("id")).toString();
        } else if (t == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    // The loop also ends on malformed XML, so the error is checked afterwards; ids gathered up to
    // that point are then discarded.
    if (x.hasError())
        throw UserError(QStringLiteral("eroare incarcare raspuns XML de la server TECNET=") + x.errorString());
    return ids;
}

void TecNetIntake::take(QList<OrderMessage>& rows, const std::function<void()>& changed) {
    for (OrderMessage& row : rows) {
        // A failed download is not caught: it ends the loop, and the rows already done keep their
        // messages.
        const QByteArray reply = post({{"username", m_user},
                                       {"password", m_pass},
                                       {"http_message_type", QStringLiteral("GeneralHttpMsg")},
                                       {"idMessage", row.idComanda},
                                       {"retailerId", QStringLiteral("-666")},
                                       {"nonEdiTecnet", QStringLiteral("true")},
                                       {"messageType", QStringLiteral("ORDERS")}});
        // With this option a foreign character fails the decoding instead of being skipped; the
        // reply is trimmed first because a trailing line break would count as one.
        const auto decoded = QByteArray::fromBase64Encoding(reply.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            row.mesajPreluare =
                QStringLiteral("Mesajul %1 de la TECNET nu este in Base64; nu s-a preluat.").arg(row.idComanda);
            changed();
            continue;
        }
        bool taken = false;
        row.mesajPreluare = takeOrder(m_c, kSqlTecNet, m_emitent, tecNetOrderText(QString::fromUtf8(*decoded)), taken);
        // The service is told only once the order exists. Acknowledging earlier could lose an
        // order that the database then refuses.
        if (taken) {
            try {
                post({{"username", m_user},
                      {"password", m_pass},
                      {"http_message_type", QStringLiteral("HttpMsgMessageDownloadedOk")},
                      {"idMessage", row.idComanda},
                      {"nonEdiTecnet", QStringLiteral("true")},
                      {"messageType", QStringLiteral("ORDERS")}});
                // Reached only when the acknowledgement did not throw, so a row without this
                // suffix was taken but not acknowledged.
                row.mesajPreluare += QStringLiteral(" (mesaj sters)");
            } catch (const UserError&) {
                // the message is offered again by the next list; the database refuses it then
            }
        }
        changed();
    }
}

// ----------------------------------------------------------------- ExpertSupp

ExpertSuppIntake::ExpertSuppIntake(Connection& c, QString emitent) : m_c(c), m_emitent(std::move(emitent)) {
    const Account a =
        account(c, QStringLiteral("ExpertSupp"), QStringLiteral("Serviciul Edi ExpertSupp nu este configurat."));
    m_base = a.base;
    // The account's password serves as the key sent in each form; its user name is not used here.
    m_key = a.pass;
}

QByteArray ExpertSuppIntake::post(const QString& path, const QList<QPair<QByteArray, QByteArray>>& fields) {
    // A fresh random boundary of 32 hexadecimal digits is practically certain not to occur inside
    // a value.
    const QByteArray boundary = "----qir" + QUuid::createUuid().toRfc4122().toHex();
    QByteArray body;
    // Values go in as raw bytes, since the boundary and not an escape marks where each one ends.
    // The empty line separates a part's header from its value.
    for (const auto& [name, value] : fields)
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    body += "--" + boundary + "--\r\n";
    return send(QStringLiteral("ExpertSupp"), m_base + path, body, "multipart/form-data; boundary=" + boundary).body;
}

void ExpertSuppIntake::run(QList<OrderMessage>& rows, const std::function<void()>& changed,
                           const std::function<void(const QString&)>& log) {
    QByteArray reply;
    try {
        reply = post(QStringLiteral("/ListDocuments"), {{"key", m_key.toUtf8()}, {"documentType", "ORDERS"}});
    } catch (const WebServiceError& e) {
        throw UserError(QStringLiteral("eroare de apel (urlList) server ExpertSupp=") + e.text());
    }
    // Logged before the checks, so a reply that is then refused can still be read in the log.
    log(QString::fromUtf8(reply));
    // The position counts: a reply with documents written before error is refused, even if it
    // holds both.
    if (firstJsonMember(reply) != QLatin1String("error"))
        throw UserError(QStringLiteral("mesaj json nu contine tag-ul \"error\""));
    const QJsonObject o = QJsonDocument::fromJson(reply).object();
    // toBool gives false for anything but a JSON true, so only that value stops the run here.
    if (o.value(QStringLiteral("error")).toBool()) throw UserError(QStringLiteral("mesaj json are eroare"));
    // Cleared only after the list was accepted; a failed listing leaves the earlier rows in place.
    rows.clear();
    changed();
    // A missing or null list ends the run without an error and with no rows.
    if (!o.value(QStringLiteral("documents")).isArray()) return;
    for (const QJsonValue& d : o.value(QStringLiteral("documents")).toArray()) {
        const QJsonValue idValue = d.toObject().value(QStringLiteral("documentId"));
        // The id may come as a number or as a string. Going through qint64 keeps all digits:
        // 1234567 formatted directly as a double would read 1.23457e+06.
        const QString id = idValue.isDouble() ? QString::number(qint64(idValue.toDouble())) : idValue.toString();
        rows.append({id, QString()});
        // This reference points into the list, whose next append may move its storage, so it must
        // not be used beyond this pass.
        OrderMessage& row = rows.last();
        QByteArray text;
        try {
            text = post(QStringLiteral("/DownloadDocument"), {{"key", m_key.toUtf8()}, {"documentId", id.toUtf8()}});
        } catch (const WebServiceError& e) {
            // The row is shown, with an empty message, before the exception ends the whole run.
            changed();
            throw UserError(QStringLiteral("eroare de apel (urlDownload) server ExpertSupp=") + e.text());
        }
        const QString order = QString::fromUtf8(text);
        bool taken = false;
        row.mesajPreluare = takeOrder(m_c, kSqlExpSup, m_emitent, order, taken);
        if (taken) {
            try {
                const QByteArray confirm =
                    post(QStringLiteral("/ConfirmDocument"),
                         {{"key", m_key.toUtf8()}, {"documentId", id.toUtf8()}, {"md5", md5Utf8(order)}});
                // Whatever the first member is called, only a JSON false as its value counts as
                // confirmed. An empty or unreadable answer adds nothing to the message.
                const QString first = firstJsonMember(confirm);
                if (!first.isEmpty() && QJsonDocument::fromJson(confirm).object().value(first) == QJsonValue(false))
                    row.mesajPreluare += QStringLiteral(" confirmata");
            } catch (const WebServiceError& e) {
                // The error takes the place of the order's text, but the order stays made and the
                // loop continues.
                row.mesajPreluare = QStringLiteral("eroare de apel (urlConfirmDocument) server ExpertSupp=") + e.text();
            }
        }
        changed();
    }
}

} // namespace qir::edi
