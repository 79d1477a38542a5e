/*
 * Fetches the short balance sheet from a SOAP service into a file, and loads text files into a
 * one-column table; the two jobs share no state. For the first, fisierBilantScurt reads the
 * service's row, sets the channel's address and asks the client, whose requests all go through
 * call: envelope built, posted, the answer's element checked, the text of "return" handed back.
 * SoapError and UserError end there as a message and false, while the loader throws its UserError
 * to the caller.
 */
#include "integrations/AccountingForms.h"
#include "core/FileTexts.h"
#include "integrations/ServicePassword.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/SqlCatalog.h"
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QXmlStreamWriter>

namespace qir {

namespace {

const QString kService = QStringLiteral("QirContabFormulare");
// Only the presence of a password is selected here; the password itself comes from
// webServicePassword. The name of the connected database travels to the service as its dataBase
// parameter.
const QString kServiceRow =
    QStringLiteral("select wsdl_address, user_name, passw is not null as are_parola, current_database() as baza "
                   "from web_service where web_service = :ws");
// A table name cannot be a bound parameter, so it is put into the text already quoted; the line is
// bound, so quotes and tabs in it need no escaping.
const QString kInsertLine = QStringLiteral("insert into %1 values(:pRand)");

QIR_SQL_STATEMENT("integrations", "contabFormulare/serviceRow", kServiceRow)

QString decodeText(const QByteArray& bytes) {
    // The byte-order marks are tested first and cut off, or the mark would stay as an invisible
    // first character.
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringConverter::Utf16LE);
        return d(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringConverter::Utf16BE);
        return d(bytes.mid(2));
    }
    // Stateless makes this one call stand for the whole text, with no partial character kept for a
    // next call.
    QStringDecoder utf8(QStringConverter::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion happens on assignment to the QString, so hasError has an answer only after
    // this line. A byte E3 followed by a plain letter, for instance, is an error in UTF-8 and
    // sends the file on to Windows-1250.
    const QString s = utf8(bytes);
    if (!utf8.hasError()) return s;
    QStringDecoder cp1250("windows-1250");
    // Whether this code page is available depends on the Qt build; Latin-1 is the last resort
    // because it accepts every byte.
    if (cp1250.isValid()) return cp1250(bytes);
    return QString::fromLatin1(bytes);
}

} // namespace

QirContabFormulareClient::QirContabFormulareClient() : m_channel(QStringLiteral("QirContabFormulare")) {
    bool ok = false;
    const int s = qEnvironmentVariableIntValue("QIR_CONTAB_FORMULARE_TIMEOUT", &ok);
    // Unset, not a number, zero or negative all give 60000 ms; a setting of 90 gives 90000.
    m_channel.setTimeoutMs(ok && s > 0 ? s * 1000 : 60000);
}

QByteArray QirContabFormulareClient::envelope(const QString& operation, const QList<QPair<QString, QString>>& params) {
    return soapEnvelope(SoapVersion::V12, "UTF-8", [&](QXmlStreamWriter& w) {
        // The prefix is declared before the element starts, otherwise the writer would make up a
        // prefix of its own. The parameters follow in the order of the list.
        w.writeNamespace(QString::fromLatin1(kContabFormulareNamespace), QStringLiteral("ns2"));
        w.writeStartElement(QString::fromLatin1(kContabFormulareNamespace), operation);
        for (const auto& [name, value] : params) w.writeTextElement(name, value);
        w.writeEndElement();
    });
}

QString QirContabFormulareClient::call(const QString& operation, const QList<QPair<QString, QString>>& params) {
    const QByteArray answer = m_channel.post(SoapVersion::V12, envelope(operation, params), "UTF-8", QString());
    const SoapNode content = soapBodyContent(SoapVersion::V12, answer, QStringLiteral("QirContabFormulare"));
    // An answer to another operation is refused: bilantScurt accepts only bilantScurtResponse.
    if (content.name != operation + QLatin1String("Response"))
        throw SoapError(
            SoapError::Kind::Answer,
            QStringLiteral("Raspunsul serviciului QirContabFormulare nu este raspunsul la %1.").arg(operation));
    return content.childText(QStringLiteral("return"));
}

QString QirContabFormulareClient::hello(const QString& name) {
    return call(QStringLiteral("hello"), {{QStringLiteral("name"), name}});
}

QByteArray QirContabFormulareClient::bilantScurt(const QString& user, const QString& pass, const QString& dataBase,
                                                 int an, const QString& perioada) {
    const QString b64 = call(QStringLiteral("bilantScurt"), {{QStringLiteral("user"), user},
                                                             {QStringLiteral("pass"), pass},
                                                             {QStringLiteral("dataBase"), dataBase},
                                                             {QStringLiteral("an"), QString::number(an)},
                                                             {QStringLiteral("perioada"), perioada}});
    // Strict decoding matters: without the abort flag Qt skips characters outside the alphabet and
    // would return a damaged file as if it were whole.
    const auto decoded = QByteArray::fromBase64Encoding(b64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors |
                                                                            QByteArray::Base64Encoding);
    // whitespace inside the text (line breaks of long answers) is allowed
    if (!decoded) {
        QByteArray compact = b64.toLatin1();
        // Only after the strict attempt fails are blanks and line breaks removed: "QUJD", a line
        // break and "REVG" fail at first, then decode to "ABCDEF". Any other foreign character
        // still fails the second attempt.
        compact.replace(' ', "").replace('\n', "").replace('\r', "").replace('\t', "");
        const auto again = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
        if (!again)
            throw SoapError(SoapError::Kind::Answer,
                            QStringLiteral("Fisierul trimis de serviciul QirContabFormulare nu poate fi citit."));
        return *again;
    }
    return *decoded;
}

bool fisierBilantScurt(Connection& c, int pAn, const QString& pPerioada, const QString& pNumeFisier,
                       QirContabFormulareClient* given) {
    QirContabFormulareClient own;
    // A client passed in keeps its own time-out, but its address is replaced below by the one in
    // the web_service row.
    QirContabFormulareClient& client = given ? *given : own;
    try {
        const Result row = c.exec(kServiceRow, {{QStringLiteral("ws"), kService}});
        if (row.rowCount() == 0)
            throw UserError(QStringLiteral("In tabela web_service nu este configurat serviciul \"%1\".").arg(kService));
        const QString password = webServicePassword(c, kService, row.value(0, QStringLiteral("are_parola")).asBool());
        client.channel().setAddress(row.value(0, QStringLiteral("wsdl_address")).asString());
        const QByteArray file = client.bilantScurt(row.value(0, QStringLiteral("user_name")).asString(), password,
                                                   row.value(0, QStringLiteral("baza")).asString(), pAn, pPerioada);
        // QSaveFile writes to a temporary file and replaces the target only in commit. The
        // conditions stop at the first failure, so after a failed open or a short write commit is
        // not reached and the old file remains.
        QSaveFile out(pNumeFisier);
        if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size() || !out.commit())
            throw UserError(QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(pNumeFisier, fileFailureReason(out)));
        return true;
    } catch (const SoapError& e) {
        dialogs().message(e.text(), MessageKind::Error);
    } catch (const UserError& e) {
        dialogs().message(e.text(), MessageKind::Error);
    }
    return false;
}

bool fncPreluareFisierTabDelimited(Connection& c, QString pNumeFisier, bool pDaNuDialog,
                                   const QString& pNumeTabelaTmp) {
    // The name becomes part of SQL text, so it is checked before anything else: "tmp_1" passes,
    // "Tmp" and "1tmp" are refused.
    static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    if (!plain.match(pNumeTabelaTmp).hasMatch())
        throw UserError(
            QStringLiteral("Numele tabelei \"%1\" nu este valid (litere mici, cifre si _).").arg(pNumeTabelaTmp));
    if (pDaNuDialog) {
        const QString chosen = dialogs().openFileName(QStringLiteral("Fisier"), pNumeFisier);
        if (chosen.isEmpty()) return false;
        pNumeFisier = chosen;
    }
    QFile f(pNumeFisier);
    if (!f.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("Fisierul %1 nu poate fi citit: %2").arg(pNumeFisier, fileFailureReason(f)));
    // The file is read and decoded in full before the transaction begins, so a file that cannot be
    // opened never touches the table.
    const QString text = decodeText(f.readAll());
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    // A text ending in a line break splits into one empty piece too many: header, one row and a
    // final break give three pieces, of which two stay. Just one is removed, so other blank lines
    // are loaded as empty rows. An empty file leaves no lines.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast(); // the end of the last line
    const QString table = quoteIdent(pNumeTabelaTmp);
    Transaction t(c);
    c.execCommand(QStringLiteral("drop table if exists %1").arg(table));
    c.execCommand(QStringLiteral("create table %1 (rand text)").arg(table));
    const QString insert = kInsertLine.arg(table);
    // Index 0 is the header, so the loop starts at 1 and inserts nothing for a file of one line or
    // none.
    for (int i = 1; i < lines.size(); ++i) c.execCommand(insert, {{QStringLiteral("pRand"), lines[i]}});
    t.commit();
    // Tested after the commit, so the new empty table stays and no transaction is held open while
    // the operator reads the message.
    if (lines.size() < 2) {
        dialogs().message(QStringLiteral("Fisierul nu contine date sau este intr-un format eronat."));
        return false;
    }
    return true;
}

} // namespace qir
