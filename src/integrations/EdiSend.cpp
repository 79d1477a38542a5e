/*
 * Has the database generate the XML of a document and delivers it as a file in a local folder, by
 * FTP or SFTP, or over HTTP. The free functions work out paths, forms, query strings and reply
 * values, while the EdiSend methods read the configuration and the XML, call those functions and
 * send the result last. Configuration is checked before anything is transferred, and problems with
 * it are raised as UserError. Only the TECNET path opens a transaction and marks the document as
 * sent, which is what stops a second sending.
 */
#include "integrations/EdiSend.h"
#include "core/FileTexts.h"
#include "app/services/SecretKey.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/SqlCatalog.h"
#include "integrations/ServicePassword.h"
#include "integrations/WebService.h"
#include "core/DocumentKeyParams.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>
#include <QDateTime>
#include <QLocale>
#include <QXmlStreamReader>

namespace qir::edi {

namespace {

const QString kSqlEdinetFolder = QStringLiteral("select director_edi from config_edi limit 1");
const QString kSqlExpSupFolder =
    QStringLiteral("select director_edi, firme_lista_p, firme_lista_h from config_edi_exp_sup limit 1");
const QString kSqlEdinetXml =
    QStringLiteral("select ptextxml from o_gen_xml_edinet_fact(:pdatadoc, :ptipdoc, :pnrdoc)");
const QString kSqlExpSupXml =
    QStringLiteral("select ptextxml from o_gen_xml_edi_exp_sup_fact(:pdatadoc, :ptipdoc, :pnrdoc)");
const QString kSqlDocProcessFactCI =
    QStringLiteral("select fact from o_doc_process_gen_xml_factci(:pdatadoc, :ptipdoc, :pnrdoc)");
const QString kSqlDocProcessAviz =
    QStringLiteral("select ptextxml from o_gen_xml_docprocess_aviz(:pdatadoc, :ptipdoc, :pnrdoc)");
const QString kSqlDoc =
    QStringLiteral("select partener from doc where data_doc = :pdatadoc and tip_doc = :ptipdoc and nr_doc = :pnrdoc");
// Having no from clause, this returns one row even when eu is empty, with an empty cod_cci. The
// time stamp has 20 digits, down to microseconds, and goes into file names.
const QString kSqlEuTime = QStringLiteral("select coalesce((select cod_cci from eu limit 1), '') as cod_cci, "
                                          "to_char(current_timestamp, 'YYYYMMDDHH24MISSUS') as data_postgresql_fmt");
const QString kSqlWsDocProcess =
    QStringLiteral("select user_n, psw, wsdl_loc from ws_docprocess where partener = :partener");
const QString kSqlExpSupAccount = QStringLiteral(
    "select id, protocol_transmisie, adresa_ip from firma_servicii_web where firma = 'ExpertSupp'");

// The left join keeps a partner that has no FTP user, with a null user_name, so retailerInvoiceFtp
// can tell a missing address from a missing user. Of several users the first by name is taken.
const QString kSqlPartnerFtp =
    QStringLiteral("select coalesce(trim(p.ftp_adr), '') as ftp_adr, u.user_name from partener p "
                   "left join lateral (select user_name from partener_ftp_user where partener = p.partener "
                   "order by user_name limit 1) u on true where p.partener = :partener");
const QString kSqlPartnerFtpPassword = QStringLiteral("select o_partener_ftp_parola(:partener, :user, :k)");

// The row lock lasts until the transaction ends, so a second sender of the same invoice waits here
// instead of reading data_edi while the first is still sending.
const QString kSqlTecnetDoc = QStringLiteral(
    "select data_edi from doc where data_doc = :pdatadoc and tip_doc = :ptipdoc and nr_doc = :pnrdoc for update");
// The function may return the XML in several rows; joining them lets one scalar read fetch the
// whole text.
const QString kSqlTecnetXml = QStringLiteral("select string_agg(o_gen_xml_tecnet_fact, '') as string_xml from "
                                             "o_gen_xml_tecnet_fact(:pdatadoc, :ptipdoc, :pnrdoc)");
// When a client has several accounts, the one with the lowest id is used.
const QString kSqlTecnetAccount = QStringLiteral(
    "select id, user_name, coalesce(trim(adresa_ip), '') as adresa_ip, "
    "coalesce(trim(protocol_transmisie), '') as protocol_transmisie from firma_servicii_web "
    "where firma = 'TECNET' and client_id = :client_id order by id limit 1");
const QString kSqlTecnetSent = QStringLiteral("update doc set data_edi = localtimestamp(0) where data_doc = :pdatadoc "
                                              "and tip_doc = :ptipdoc and nr_doc = :pnrdoc");

QIR_SQL_STATEMENT("integrations", "dsDocTecnet", kSqlTecnetDoc)
QIR_SQL_STATEMENT("integrations", "dsXML", kSqlTecnetXml, "o_gen_xml_tecnet_fact")
QIR_SQL_STATEMENT("integrations", "dsFirmaServiciiWeb", kSqlTecnetAccount)
QIR_SQL_STATEMENT("integrations", "tecnetSent", kSqlTecnetSent)
QIR_SQL_STATEMENT("integrations", "dsPartener_ftp_user", kSqlPartnerFtp)
QIR_SQL_STATEMENT("integrations", "o_partener_ftp_parola", kSqlPartnerFtpPassword, "o_partener_ftp_parola")
QIR_SQL_STATEMENT("integrations", "dsConfigEdi", kSqlEdinetFolder)
QIR_SQL_STATEMENT("integrations", "dsConfigEdiExpSup", kSqlExpSupFolder)
QIR_SQL_STATEMENT("integrations", "o_gen_xml_edinet_fact", kSqlEdinetXml, "o_gen_xml_edinet_fact")
QIR_SQL_STATEMENT("integrations", "o_gen_xml_edi_exp_sup_fact", kSqlExpSupXml, "o_gen_xml_edi_exp_sup_fact")
QIR_SQL_STATEMENT("integrations", "dsXmlDocProcessFactCI", kSqlDocProcessFactCI, "o_doc_process_gen_xml_factci")
QIR_SQL_STATEMENT("integrations", "dsXmlDocProcessAVZ_C", kSqlDocProcessAviz, "o_gen_xml_docprocess_aviz")
QIR_SQL_STATEMENT("integrations", "dsDocEdi", kSqlDoc)
QIR_SQL_STATEMENT("integrations", "dsEuServerTime", kSqlEuTime)
QIR_SQL_STATEMENT("integrations", "dsws_docprocess", kSqlWsDocProcess)
QIR_SQL_STATEMENT("integrations", "dsFirmaServiciiWebExpSup", kSqlExpSupAccount)

// The fiscal code without its country prefix and separators.
QString codeDigits(QString code) {
    // For example, "ro 12.345" becomes RO12345 and then 12345. Only letters in front are dropped;
    // letters after the first digit stay.
    code = code.toUpper().remove(QRegularExpression(QStringLiteral("[^0-9A-Z]")));
    return code.remove(QRegularExpression(QStringLiteral("^[A-Z]+")));
}


// The XML as one line ended with CR LF, in the Windows code page.
void writeAnsiLine(const QString& path, const QString& text) {
    // Truncate replaces a file of the same name, so exporting a document again overwrites its
    // earlier export.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(windows1250(text) + "\r\n") < 0)
        throw UserError(QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(path, fileFailureReason(f)));
}

QString shortDate(const QDate& d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }

} // namespace

bool fiscalCodeInList(const QString& code, const QString& list) {
    const QString own = codeDigits(code);
    // A code without digits comes out empty and would equal a list entry such as "RO", which comes
    // out empty too; it must match nothing.
    if (own.isEmpty()) return false;
    // Commas and semicolons both separate entries, and both sides are reduced in the same way:
    // RO123 is found in "456;123".
    for (const QString& f : list.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts))
        if (codeDigits(f) == own) return true;
    return false;
}

QString edinetFolder(Connection& c) { return c.scalar(kSqlEdinetFolder).asString(); }

QByteArray windows1250(const QString& text) {
    // The letters with a comma below and those with a cedilla share one byte, because the code
    // page has only one form of each: ș and ş both give 0xBA. The table is built once, on the
    // first call.
    static const QHash<char16_t, char> extra{
        {u'ă', char(0xE3)}, {u'Ă', char(0xC3)}, {u'â', char(0xE2)}, {u'Â', char(0xC2)}, {u'î', char(0xEE)},
        {u'Î', char(0xCE)}, {u'ș', char(0xBA)}, {u'ş', char(0xBA)}, {u'Ș', char(0xAA)}, {u'Ş', char(0xAA)},
        {u'ț', char(0xFE)}, {u'ţ', char(0xFE)}, {u'Ț', char(0xDE)}, {u'Ţ', char(0xDE)}, {u'é', char(0xE9)},
        {u'É', char(0xC9)}, {u'ö', char(0xF6)}, {u'Ö', char(0xD6)}, {u'ü', char(0xFC)}, {u'Ü', char(0xDC)},
        {u'ä', char(0xE4)}, {u'Ä', char(0xC4)}, {u'ß', char(0xDF)}, {u'€', char(0x80)}, {u'„', char(0x84)},
        {u'”', char(0x94)}, {u'“', char(0x93)}, {u'–', char(0x96)}, {u'—', char(0x97)}, {u'°', char(0xB0)}};
    QByteArray out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        // A character that is neither ASCII nor in the table becomes a question mark. Each UTF-16
        // unit gives one byte, so a character made of a surrogate pair turns into two question
        // marks.
        if (u < 0x80)
            out += char(u);
        else
            out += extra.value(u, '?');
    }
    return out;
}

// Builds the full path of an export file and refuses an empty or missing folder; it creates
// nothing. The last parameter only names the setting in the error message.
QString fileInFolder(const QString& director, const QString& sub, const QString& name, const QString& what) {
    QString dir = director.trimmed();
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/'))) dir.chop(1);
    if (dir.isEmpty()) throw UserError(QStringLiteral("Folderul %1 nu este completat.").arg(what));
    QString s = sub;
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (s.endsWith(QLatin1Char('/'))) s.chop(1);
    // An empty subfolder means the configured folder itself, without a doubled slash before the
    // name.
    const QString folder = s.isEmpty() ? dir : dir + QLatin1Char('/') + s;
    if (!QDir(folder).exists()) throw UserError(QStringLiteral("Folderul %1 nu exista.").arg(folder));
    return folder + QLatin1Char('/') + name;
}

QString expertSupplierSubfolder(const QString& ownCode, const QString& listP, const QString& listH) {
    // This list is tested first, so a code found in both gets its folder. A code in neither list,
    // or one without digits, falls through to out.
    if (fiscalCodeInList(ownCode, listH)) return QStringLiteral("DExpertConnectorOUT_INVOIC_HORNBACH");
    if (fiscalCodeInList(ownCode, listP)) return QStringLiteral("OUT_INVOICE_PROFI");
    return QStringLiteral("out");
}

UploadForm expertSupplierForm(const QByteArray& key, const QByteArray& xmlUtf8, const QByteArray& type) {
    const QByteArray boundary = "----qir" + QUuid::createUuid().toRfc4122().toHex();
    // The hash covers exactly the bytes placed in the file part below, so the XML must not be
    // encoded again or changed between the two.
    const QByteArray md5 = QCryptographicHash::hash(xmlUtf8, QCryptographicHash::Md5).toHex().toUpper();
    // Builds one plain part: delimiter, header, empty line, value. The value is not escaped, as
    // the boundary marks its end.
    auto field = [&](const QByteArray& name, const QByteArray& value) {
        return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    };
    UploadForm f;
    f.contentType = "multipart/form-data; boundary=" + boundary;
    // The file part is written out by hand because it carries a content type of its own. The last
    // delimiter ends with two extra dashes, which close the form.
    f.body = field("key", key) + field("type", type) + field("md5", md5) + "--" + boundary +
             "\r\nContent-Disposition: form-data; name=\"file\"\r\nContent-Type: text/plain\r\n\r\n" + xmlUtf8 +
             "\r\n--" + boundary + "--\r\n";
    return f;
}

// Decides protocol, port and remote path from the stored address, which must equal one of the two
// configured hosts. Login data is not set here; upload adds it.
Transfer docProcessTransfer(const QString& wsdlLoc, const QString& fileName) {
    const QString host = wsdlLoc.trimmed();
    const QString ftpHost = qEnvironmentVariable("QIR_DOCPROCESS_FTP_HOST").trimmed();
    const QString sftpHost = qEnvironmentVariable("QIR_DOCPROCESS_SFTP_HOST").trimmed();
    bool okTimeout = false;
    const int seconds = qEnvironmentVariable("QIR_DOCPROCESS_TIMEOUT").toInt(&okTimeout);
    Transfer t;
    // A missing, non-numeric, zero or negative setting gives 30 seconds. DocXchange.cpp reads the
    // same variable but falls back to 60.
    t.endpoint.timeoutMs = okTimeout && seconds > 0 ? seconds * 1000 : 30000;
    t.endpoint.label = QStringLiteral("DocProcess");
    // Without the isEmpty test an empty address would match a host setting that is not filled in.
    if (!host.isEmpty() && host == ftpHost) {
        // the absolute folder /in/, not one under the login folder
        t.endpoint.host = host;
        t.path = QStringLiteral("/in/") + fileName;
    } else if (!host.isEmpty() && host == sftpHost) {
        t.endpoint.sftp = true;
        t.endpoint.knownHosts = qEnvironmentVariable("QIR_DOCPROCESS_KNOWN_HOSTS").trimmed();
        // Checked before any connection is made, so an SFTP transfer is never prepared without an
        // existing file of known host keys.
        if (t.endpoint.knownHosts.isEmpty() || !QFileInfo::exists(t.endpoint.knownHosts))
            throw UserError(QStringLiteral("Cheia serverului SFTP DocProcess nu este cunoscuta: lipseste fisierul "
                                           "known_hosts (QIR_DOCPROCESS_KNOWN_HOSTS)."));
        // "host" or "host:port" (2222 when none is given); "./in/" is the
        // folder in under the login folder
        static const QRegularExpression withPort(QStringLiteral("^(.+):(\\d{1,5})$"));
        // host:22 splits into host and 22; a bare host does not match and is used whole with port
        // 2222.
        const QRegularExpressionMatch m = withPort.match(host);
        const int port = m.hasMatch() ? m.captured(2).toInt() : 2222;
        // Five digits can still spell a number outside the port range, such as 99999, and 0 is no
        // usable port either.
        if (port <= 0 || port > 65535)
            throw UserError(QStringLiteral("Portul serverului SFTP DocProcess nu este valid: %1").arg(host));
        t.endpoint.host = m.hasMatch() ? m.captured(1) : host;
        t.endpoint.port = port;
        t.path = QStringLiteral("./in/") + fileName;
    } else {
        throw UserError(QStringLiteral("Adresa %1 din ws_docprocess nu este un server DocProcess configurat. "
                                       "Nu s-a transmis nimic.")
                            .arg(host));
    }
    return t;
}

Transfer partnerFtpTransfer(const QString& host, const QString& fileName, const QString& partener) {
    const QString h = host.trimmed();
    // A slash would bring in a folder and an @ a login, but the folder is fixed below and the
    // login comes from the database, so only a bare address is accepted.
    if (h.isEmpty() || h.contains(QLatin1Char('/')) || h.contains(QLatin1Char('@')))
        throw UserError(QStringLiteral("Adresa ftp a partenerului nu este valida: %1").arg(h));
    bool okTimeout = false;
    const int seconds = qEnvironmentVariable("QIR_PARTNER_FTP_TIMEOUT").toInt(&okTimeout);
    Transfer t;
    t.endpoint.timeoutMs = okTimeout && seconds > 0 ? seconds * 1000 : 30000;
    t.endpoint.host = h;
    t.endpoint.label = partener;
    // no folder in the path: the account's start folder
    t.path = QStringLiteral("./") + fileName;
    return t;
}

// Encodes a complete query string, so the separators & and = pass through unchanged. Since % is
// encoded as well, text that already holds an escape gets a second one: %26 becomes %2526.
QString tecnetEncode(const QString& text) {
    static const QByteArray special = "*<>#%\"{}|\\^[]`";
    QString out;
    // Working on UTF-8 bytes gives one escape for each byte: ă becomes %C4%83 and a space %20.
    for (const char ch : text.toUtf8()) {
        const auto b = static_cast<unsigned char>(ch);
        if (b <= 32 || b >= 128 || special.contains(ch))
            out += QStringLiteral("%%1").arg(uint(b), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += QLatin1Char(ch);
    }
    return out;
}

QString tecnetPhase1Query(const QString& xml, const QString& uploadId) {
    // An ampersand inside a value would be read as the start of the next parameter, and
    // tecnetEncode leaves it alone, so it is replaced here first. After both steps a&b in the XML
    // travels as a%2526b.
    auto amp = [](QString v) { return v.replace(QLatin1Char('&'), QStringLiteral("%26")); };
    return QStringLiteral("&http_message_type=") + amp(QStringLiteral("GeneralHttpMsg")) +
           QStringLiteral("&retailerId=") + amp(QStringLiteral("1")) +
           QStringLiteral("&nonEdiTecnet=true&uploaded_file=") + amp(xml) + QStringLiteral("&uploadUniqueId=") +
           uploadId;
}

QString tecnetPhase2Query(const QString& idMessage) {
    // Starts with an ampersand because it is appended to a base that already holds the user name
    // and password parameters.
    return QStringLiteral("&http_message_type=HttpMsgMessageUploadedOk&nonEdiTecnet=true&idMessage=") + idMessage;
}

namespace {
// A reply read as a tree of nodes (whitespace between elements dropped).
struct XNode {
    // Tells how to read value: the text itself when true, the element's name when false.
    bool text = false;
    QString value;
    QList<XNode> kids;
};
// Expects the reader to stand just after the parent's start tag and returns at the matching end
// tag, so each level of recursion consumes exactly one element. False means malformed XML and is
// passed up through all levels.
bool readChildren(QXmlStreamReader& r, XNode& parent) {
    while (!r.atEnd()) {
        const auto t = r.readNext();
        if (t == QXmlStreamReader::StartElement) {
            XNode e;
            e.value = r.name().toString();
            if (!readChildren(r, e)) return false;
            parent.kids.append(e);
        } else if (t == QXmlStreamReader::EndElement) {
            return true;
        } else if (t == QXmlStreamReader::Characters && !r.isWhitespace()) {
            // Text of white space alone is left out, so line breaks and indentation in a reply
            // cannot become the first child that tecnetReplyText looks at.
            XNode x;
            x.text = true;
            x.value = r.text().toString();
            parent.kids.append(x);
        }
    }
    return !r.hasError();
}
// A text node's text, or the text of an element holding only text.
QString nodeText(const XNode& n) {
    if (n.text) return n.value;
    QString out;
    // One child element is enough to make the result empty. Text can arrive in several pieces, for
    // instance around a comment, so 4 and 2 are joined into 42.
    for (const XNode& k : n.kids)
        if (!k.text)
            return {};
        else
            out += k.value;
    return out;
}
} // namespace

// Keeps two failures apart: nullopt for a reply that is not well-formed XML, and an empty string
// for a readable reply without a value in the expected place. tecnetInvoice words its errors by
// this difference.
std::optional<QString> tecnetReplyText(const QByteArray& reply, int phase) {
    QXmlStreamReader r(reply);
    // Steps over the declaration and any comments to reach the root element.
    while (!r.atEnd() && r.readNext() != QXmlStreamReader::StartElement) {
    }
    if (r.hasError() || !r.isStartElement()) return std::nullopt;
    XNode root;
    root.value = r.name().toString();
    if (!readChildren(r, root)) return std::nullopt;
    while (!r.atEnd()) r.readNext();
    // The reply is read to its end before it is judged, so broken content after the root element
    // also makes it unreadable.
    if (r.hasError()) return std::nullopt;
    if (root.kids.isEmpty()) return QString();
    const XNode& first = root.kids.first();
    // The second phase has its answer directly under the root: a root holding the text ok gives
    // "ok".
    if (phase == 2) return nodeText(first);
    // The first phase has its value one level deeper, in the first child of the root's first
    // element. With 17 in that place the result is "17"; a root holding only text gives an empty
    // string.
    if (first.text || first.kids.isEmpty()) return QString();
    return nodeText(first.kids.first());
}

// The transfer is taken by value, so the login is filled in on a copy and the caller's object
// stays without it.
void upload(Transfer t, const QString& user, const QString& password, const QByteArray& content) {
    t.endpoint.user = user;
    t.endpoint.password = password;
    // The session is a temporary that ends with this statement, so each upload uses a connection
    // of its own.
    remote::Session(t.endpoint).upload(t.path, content);
}

// --------------------------------------------------------------------------- EdiSend

QString EdiSend::xmlOf(const QString& sql, const DocumentKey& k) {
    // Fits only statements that take the three document key parameters and return the XML as a
    // single value.
    return m_c.scalar(sql, keyParams(k, kExportDocKeyNames)).asString();
}

QString EdiSend::edinetInvoice(const DocumentKey& k) {
    const QString director = edinetFolder(m_c);
    // The path is settled before the XML is generated, so a missing folder stops the export before
    // any file is touched.
    const QString path = fileInFolder(director, QStringLiteral("facturi"), k.nrDoc.trimmed() + QStringLiteral(".xml"),
                                      QStringLiteral("EDINET (config_edi)"));
    writeAnsiLine(path, xmlOf(kSqlEdinetXml, k));
    return path;
}

QString EdiSend::expertSupplierInvoice(const DocumentKey& k) {
    const Result cfg = m_c.exec(kSqlExpSupFolder);
    const QString ownCode = m_c.exec(kSqlEuTime).value(0, QStringLiteral("cod_cci")).asString();
    const auto col = [&](const char* f) {
        // With no configuration row each column reads as an empty string, and fileInFolder then
        // refuses the empty folder with its own message.
        return cfg.rowCount() ? cfg.value(0, QString::fromLatin1(f)).asString() : QString();
    };
    const QString path =
        fileInFolder(col("director_edi"), expertSupplierSubfolder(ownCode, col("firme_lista_p"), col("firme_lista_h")),
                     k.nrDoc.trimmed() + QStringLiteral(".xml"), QStringLiteral("ExpertSupp (config_edi_exp_sup)"));
    writeAnsiLine(path, xmlOf(kSqlExpSupXml, k));
    return path;
}

void uploadToExpertSupplier(Connection& c, const QByteArray& xmlUtf8, const QByteArray& type) {
    const Result acc = c.exec(kSqlExpSupAccount);
    // No account and several accounts are both refused, as there would be no telling which key to
    // use.
    if (acc.rowCount() != 1)
        throw UserError(QStringLiteral("In tabela firma_servicii_web ExpSupplier nu este bine configurat."));
    const QString address = acc.value(0, QStringLiteral("protocol_transmisie")).asString().trimmed() +
                            QStringLiteral("://") + acc.value(0, QStringLiteral("adresa_ip")).asString().trimmed();
    WebServiceClient http(QStringLiteral("ExpertSupp"), address, "", "QIR_EXPSUP_TIMEOUT");
    // The default of 60 seconds gives way to the variable as soon as that is filled in.
    if (qEnvironmentVariableIsEmpty("QIR_EXPSUP_TIMEOUT")) http.setTimeoutMs(60000);
    const UploadForm form = expertSupplierForm(
        serviceAccountPassword(c, acc.value(0, QStringLiteral("id")).asInt64()).toUtf8(), xmlUtf8, type);
    try {
        // The reply is not looked at: the upload counts as done when the call does not throw.
        http.post(form.body, form.contentType, QStringLiteral("/UploadDocument"));
    } catch (const WebServiceError& e) {
        throw UserError(e.text());
    }
}

void EdiSend::expertSupplierUpload(const DocumentKey& k) {
    // The XML is sent as UTF-8 here, whereas expertSupplierInvoice writes the output of the same
    // database function in Windows-1250.
    uploadToExpertSupplier(m_c, xmlOf(kSqlExpSupXml, k).toUtf8());
}

// Builds the file's name and content without sending anything; docProcess does the transfer.
DocProcessFile EdiSend::docProcessFile(const DocumentKey& k) {
    const QString where =
        QStringLiteral("dataDoc=%1, tipDoc=%2, nrDoc=%3").arg(shortDate(k.dataDoc), k.tipDoc, k.nrDoc);
    const bool invoice = k.tipDoc == QLatin1String("FactCI");
    // Only the two types that have a generating function are let through, and this is checked
    // before the first query.
    if (!invoice && k.tipDoc != QLatin1String("AVZ_C")) throw UserError(QStringLiteral("tipDocument eronat. ") + where);
    const Result doc = m_c.exec(kSqlDoc, keyParams(k, kExportDocKeyNames));
    // The document must exist because its partner decides which account docProcess uses.
    if (doc.rowCount() == 0) throw UserError(QStringLiteral("document inexistent. ") + where);
    const Result eu = m_c.exec(kSqlEuTime);
    DocProcessFile f;
    f.partener = doc.value(0, QStringLiteral("partener")).asString();
    // The name is the message type, the 20-digit server time, _VAT_ and the company's own code.
    // The microseconds keep names apart when documents are sent in quick succession.
    f.name = (invoice ? QStringLiteral("INVOIC_") : QStringLiteral("DESADV_")) +
             eu.value(0, QStringLiteral("data_postgresql_fmt")).asString() + QStringLiteral("_VAT_") +
             eu.value(0, QStringLiteral("cod_cci")).asString() + QStringLiteral(".xml");
    f.text =
        m_c.scalar(invoice ? kSqlDocProcessFactCI : kSqlDocProcessAviz, keyParams(k, kExportDocKeyNames)).asString();
    // Invoices go out in UTF-8 and delivery notes in Windows-1250; text keeps the form before
    // encoding.
    f.content = invoice ? f.text.toUtf8() : windows1250(f.text);
    return f;
}

QString EdiSend::docProcess(const DocumentKey& k) {
    const DocProcessFile f = docProcessFile(k);
    const Result acc = m_c.exec(kSqlWsDocProcess, {{QStringLiteral("partener"), Value(f.partener)}});
    // The query does not limit its rows, so a partner with several accounts gets the first one
    // returned.
    if (acc.rowCount() == 0)
        throw UserError(QStringLiteral("Partenerul ") + f.partener +
                        QStringLiteral(" nu este configurat in tabela ws_docprocess. Luati legatura cu QIR!"));
    // An unknown address or a missing host key file raises here, before a connection is opened.
    const Transfer t = docProcessTransfer(acc.value(0, QStringLiteral("wsdl_loc")).asString(), f.name);
    upload(t, acc.value(0, QStringLiteral("user_n")).asString(), acc.value(0, QStringLiteral("psw")).asString(),
           f.content);
    return f.name;
}

// Sends in two phases, the upload and then its confirmation under the id that the first reply
// returned. The order of steps is fixed: lock, check, upload, confirm, mark, commit.
bool EdiSend::tecnetInvoice(const DocumentKey& k, const QString& clientId) {
    Transaction tx(m_c); // the invoice stays locked until it is marked sent
    const Result d = m_c.exec(kSqlTecnetDoc, keyParams(k, kExportDocKeyNames));
    // This is the one way to a false result; failures further down raise instead.
    if (d.rowCount() != 1 || !d.value(0, QStringLiteral("data_edi")).isNull()) {
        dialogs().message(QStringLiteral("Factura a fost deja transmisa! Nu este permisa retransmiterea!"));
        return false;
    }
    const QString xml = m_c.scalar(kSqlTecnetXml, keyParams(k, kExportDocKeyNames)).asString();
    const Result acc = m_c.exec(kSqlTecnetAccount, {{QStringLiteral("client_id"), Value(clientId)}});
    if (acc.rowCount() == 0)
        throw UserError(QStringLiteral("Contul TECNET (client_id %1) nu este configurat in tabela firma_servicii_web.")
                            .arg(clientId));
    const QString user = acc.value(0, QStringLiteral("user_name")).asString().trimmed();
    const QString password = serviceAccountPassword(m_c, acc.value(0, QStringLiteral("id")).asInt64());
    WebServiceClient http(QStringLiteral("TECNET"),
                          acc.value(0, QStringLiteral("protocol_transmisie")).asString() + QStringLiteral("://") +
                              acc.value(0, QStringLiteral("adresa_ip")).asString(),
                          "", "QIR_TECNET_TIMEOUT");
    if (qEnvironmentVariableIsEmpty("QIR_TECNET_TIMEOUT")) http.setTimeoutMs(60000);
    // The login goes out twice, in this header and as parameters of the query string.
    http.setRawHeader("Authorization", "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64());
    const QString base =
        QStringLiteral("/xml_servlet_upload/data?username=") + user + QStringLiteral("&password=") + password;
    // Ends with a blank because the number of the failed phase is appended to it.
    const QString prefix = QStringLiteral("TECNET proc=EdiTectnetDocTrimite, Error=fisierul nu a fost transmis faza ");
    // the upload's time stamp: days since 30 December 1899 with the day's fraction
    const QDateTime now = QDateTime::currentDateTime();
    // The milliseconds of the day divided by 86400000 give the fraction: noon is 43200000 /
    // 86400000 = 0.5, so noon on the day after the starting date gives 1.5.
    const double days = double(QDate(1899, 12, 30).daysTo(now.date())) + now.time().msecsSinceStartOfDay() / 86400000.0;
    // Written with ten decimals and the decimal sign of the user's locale, so 1.5 reads
    // 1,5000000000 where that is a comma.
    const QString uploadId = QString::number(days, 'f', 10).replace(QLatin1Char('.'), QLocale().decimalPoint());
    QByteArray reply;
    try {
        // All data travels in the address, with an empty body and content type. The encoding is
        // applied once, over path, login and parameters together.
        reply = http.post({}, {}, tecnetEncode(base + tecnetPhase1Query(xml, uploadId))).body;
    } catch (const WebServiceError& e) {
        throw UserError(QStringLiteral("eroare de apel server TECNET=") + e.text());
    }
    const auto id = tecnetReplyText(reply, 1);
    // An unreadable reply is quoted in full in the error.
    if (!id)
        throw UserError(QStringLiteral("eroare incarcare raspuns XML de la server TECNET=") + QString::fromUtf8(reply));
    // The reply was readable but held no id; without one there is nothing to confirm in the second
    // phase.
    if (id->trimmed().isEmpty()) throw UserError(prefix + QLatin1Char('1'));
    try {
        // The confirmation names the upload by the id just received, trimmed of blanks.
        reply = http.post({}, {}, tecnetEncode(base + tecnetPhase2Query(id->trimmed()))).body;
    } catch (const WebServiceError& e) {
        throw UserError(e.text());
    }
    const auto ok = tecnetReplyText(reply, 2);
    if (!ok)
        throw UserError(QStringLiteral("eroare incarcare raspuns XML de la server TECNET=") + QString::fromUtf8(reply));
    // Compared exactly, without trimming or ignoring case, so OK would count as a failure.
    if (*ok != QLatin1String("ok")) throw UserError(prefix + QLatin1Char('2'));
    // Marked only after the service's ok, so an invoice that fails in either phase can be sent
    // again. The mark becomes lasting with the commit.
    m_c.exec(kSqlTecnetSent, keyParams(k, kExportDocKeyNames));
    tx.commit();
    return true;
}

void EdiSend::retailerInvoiceFtp(const QString& partener, const QString& localPath) {
    const Result acc = m_c.exec(kSqlPartnerFtp, {{QStringLiteral("partener"), Value(partener)}});
    // An unknown partner is treated like one without an address.
    const QString host = acc.rowCount() ? acc.value(0, QStringLiteral("ftp_adr")).asString() : QString();
    if (host.isEmpty()) throw UserError(QStringLiteral("Nu aveti adresa ftp completata"));
    // The null comes from the left join when the partner has no FTP user.
    if (acc.value(0, QStringLiteral("user_name")).isNull())
        throw UserError(QStringLiteral("Nu aveti nume si parola completate"));
    const QString user = acc.value(0, QStringLiteral("user_name")).asString();
    // The password comes from a database function, and the key goes to it as a bound parameter,
    // not as part of the SQL text.
    const QString password = m_c.scalar(kSqlPartnerFtpPassword, {{QStringLiteral("partener"), Value(partener)},
                                                                 {QStringLiteral("user"), Value(user)},
                                                                 {QStringLiteral("k"), Value(deploymentSecretKey())}})
                                 .asString();
    QFile f(localPath);
    if (!f.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("Fisierul %1 nu poate fi citit: %2").arg(localPath, fileFailureReason(f)));
    // The whole file is read into memory before the connection is opened, so a file that cannot be
    // opened never leads to a login.
    const QByteArray content = f.readAll();
    // The remote file gets the local file's name without its folders and lands in the account's
    // start folder.
    upload(partnerFtpTransfer(host, QFileInfo(localPath).fileName(), partener), user, password, content);
}

} // namespace qir::edi
