/*
 * Turns message files waiting in a remote folder into orders or receiving advices made by the
 * database. Listing and taking each open a session of their own from the first account row; the
 * host in that row decides the protocol, which must be stored in tipConectare before the folder
 * can be worked out. Each file is then downloaded, decoded, given to one SQL function and cleared
 * from the folder if something was made, after which its outcome is reported. A database refusal
 * or a failed clearing stays with its file, while connection and download errors end the run.
 */
#include "integrations/DocXchange.h"
#include "core/Connection.h"
#include "core/DbErrorTexts.h"
#include "core/Dialogs.h"
#include "core/SqlCatalog.h"
#include "integrations/RemoteFiles.h"
#include <QStringDecoder>

namespace qir::edi {

namespace {

// The sort makes the choice of account repeatable, because connection reads only row 0.
const QString kSqlAccount = QStringLiteral("select distinct user_n, psw, wsdl_loc from ws_docprocess order by user_n");
const QString kSqlOrder =
    QStringLiteral("select * from o_doc_process_preluare_xml_cmd_c(pemitent => :pemitent, pcmdc => :pcmdc)");
const QString kSqlAdvice =
    QStringLiteral("select * from o_doc_process_preluare_xml_rec_adv(pemitent => :pemitent, precadvxml => :precadvxml, "
                   "pnumefisier => :pnumefisier)");

QIR_SQL_STATEMENT("integrations", "dsWsDocProcess", kSqlAccount)
QIR_SQL_STATEMENT("integrations", "o_doc_process_preluare_xml_cmd_c", kSqlOrder, "o_doc_process_preluare_xml_cmd_c")
QIR_SQL_STATEMENT("integrations", "o_doc_process_preluare_xml_rec_adv", kSqlAdvice,
                  "o_doc_process_preluare_xml_rec_adv")

// The Windows-1250 letters of 0x80 .. 0xFF (0xFFFD where the page has none).
const char16_t kCp1250[128] = {
    0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021, 0xFFFD, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};

struct Account {
    QString user, password, host;
};

// toInt leaves ok false for an unset or non-numeric setting. So 15 gives 15000, while an empty
// value, 0 and -5 each give 60000.
int timeoutMs() {
    bool ok = false;
    const int seconds = qEnvironmentVariable("QIR_DOCPROCESS_TIMEOUT").toInt(&ok);
    return ok && seconds > 0 ? seconds * 1000 : 60000;
}

QString dbText(const DbError& e) { return DbErrorTexts::instance().textFor(e); }

} // namespace

QString receivedText(const QByteArray& bytes) {
    // Stateless makes a character cut off at the end of the bytes count as an error, instead of
    // being held back for a next call that never comes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        // A byte order mark left in the text would stand before the XML handed to the database.
        if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
        return text;
    }
    // One invalid byte sends the whole file through the table: the failed decoding is thrown away
    // and the raw bytes are read again from the start.
    text.clear();
    text.reserve(bytes.size());
    for (const char ch : bytes) {
        // A plain char may be signed, and a letter above 0x7F would then give a negative index. As
        // unsigned, byte 0xE3 reads entry 0x63 of the table.
        const auto b = static_cast<unsigned char>(ch);
        text += b < 0x80 ? QChar(b) : QChar(kCp1250[b - 0x80]);
    }
    return text;
}

bool isMessageFile(const QString& name, const QString& tipFisier) {
    // The type must be exactly six characters long to match at all, since it is compared with the
    // first six of the name. With ORDERS, ORDERS1.xml passes while orders1.xml and ORDERS1.XML do
    // not.
    return name.size() >= 6 && name.left(6) == tipFisier && name.endsWith(QLatin1String(".xml"), Qt::CaseSensitive);
}

// ConectareDocXchange: the account and the protocol its host chooses.
static remote::Endpoint connection(Connection& c, QString& tipConectare) {
    const Result r = c.exec(kSqlAccount);
    if (r.rowCount() == 0) throw UserError(QStringLiteral("Tabela ws_docprocess nu este configurata!"));
    const QString host = r.value(0, QStringLiteral("wsdl_loc")).asString();
    const QString ftpHost = qEnvironmentVariable("QIR_DOCPROCESS_FTP_HOST").trimmed();
    const QString sftpHost = qEnvironmentVariable("QIR_DOCPROCESS_SFTP_HOST").trimmed();
    remote::Endpoint e;
    e.user = r.value(0, QStringLiteral("user_n")).asString();
    e.password = r.value(0, QStringLiteral("psw")).asString();
    e.host = host;
    e.timeoutMs = timeoutMs();
    e.label = QStringLiteral("DocXchange");
    // An unset setting is an empty string and would equal an empty wsdl_loc; the isEmpty tests
    // send such a row to the error below. tipConectare changes only when a host matches.
    if (!host.isEmpty() && host == ftpHost) {
        tipConectare = QStringLiteral("FTP");
    } else if (!host.isEmpty() && host == sftpHost) {
        e.sftp = true;
        e.port = 2222;
        e.knownHosts = qEnvironmentVariable("QIR_DOCPROCESS_KNOWN_HOSTS").trimmed();
        tipConectare = QStringLiteral("SFTP");
    } else {
        throw UserError(QStringLiteral("Tabela ws_docprocess nu contine o adresa de serviciu recunoscuta!"));
    }
    return e;
}

QString waitingFolder(const QString& tipConectare) {
    // Both folders end in a slash because callers append the file name directly.
    if (tipConectare == QLatin1String("FTP")) return QStringLiteral("/out/");
    if (tipConectare == QLatin1String("SFTP")) return QStringLiteral("./out/");
    throw UserError(QStringLiteral("TipConectare Necunoscut"));
}

QStringList DocXchangeIntake::list(const QString& tipFisier) {
    // connection has to run first: it fills the tipConectare that waitingFolder reads on the next
    // line.
    remote::Session s(connection(m_c, tipConectare));
    const QString folder = waitingFolder(tipConectare);
    QStringList names;
    try {
        for (const QString& n : s.list(folder))
            if (isMessageFile(n, tipFisier)) names << n;
    } catch (const UserError& e) {
        // Only SFTP failures get the prefix; the bare throw passes an FTP failure on unchanged.
        if (s.endpoint().sftp) throw UserError(QStringLiteral("Err SFTP:") + e.text());
        throw;
    }
    return names;
}

void DocXchangeIntake::takeOrders(const QStringList& names, const Done& done) { take(names, true, done); }
void DocXchangeIntake::takeAdvices(const QStringList& names, const Done& done) { take(names, false, done); }

void DocXchangeIntake::take(const QStringList& names, bool orders, const Done& done) {
    remote::Session s(connection(m_c, tipConectare));
    const bool sftp = s.endpoint().sftp;
    const QString folder = waitingFolder(tipConectare);
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        // The download stands outside the try, so its failure leaves the loop and the remaining
        // files stay in the waiting folder, untouched.
        const QString text = receivedText(s.download(folder + name));
        Outcome o;
        try {
            if (orders) {
                const Result r = m_c.exec(kSqlOrder, {{QStringLiteral("pemitent"), Value(m_emitent)},
                                                      {QStringLiteral("pcmdc"), Value(text)}});
                // A returned row alone is no success: the function must also have filled in the
                // document date. Otherwise stare stays empty and the file is kept.
                o.taken = r.rowCount() > 0 && !r.value(0, QStringLiteral("pdatadoc")).isNull();
                if (o.taken) o.stare = QStringLiteral("Comanda preluata!");
            } else {
                const Result r = m_c.exec(kSqlAdvice, {{QStringLiteral("pemitent"), Value(m_emitent)},
                                                       {QStringLiteral("precadvxml"), Value(text)},
                                                       {QStringLiteral("pnumefisier"), Value(name)}});
                // The null test comes first because the date is formatted into the message only
                // for an advice that was made.
                o.taken = r.rowCount() > 0 && !r.value(0, QStringLiteral("pdatanirclient")).isNull();
                if (o.taken)
                    o.stare =
                        QStringLiteral("DataNirClient : ") +
                        r.value(0, QStringLiteral("pdatanirclient")).asDate().toString(QStringLiteral("dd.MM.yyyy")) +
                        QStringLiteral(", NrNirClient : ") + r.value(0, QStringLiteral("pnrnirclient")).asString();
            }
        } catch (const DbError& e) {
            // The exception leaves exec before taken is set, so a refused file is not cleared and
            // appears in the next list.
            o.stare = (orders ? QStringLiteral("Comanda nepreluata! ") : QStringLiteral("Nir nepreluat! ")) + dbText(e);
        }
        if (o.taken) {
            try {
                // On SFTP, ./out/ORDERS1.xml becomes ./out/okOrders/ORDERS1.xml; on FTP the file
                // is deleted.
                if (sftp)
                    s.rename(folder + name, folder + QStringLiteral("okOrders/") + name);
                else
                    s.remove(folder + name);
            } catch (const UserError& e) {
                // The database work is already done by now, so taken stays true and the failure is
                // reported beside it.
                o.removalError = e.text();
            }
        }
        // Called once for each file, after the clearing attempt, so the outcome is final; i is the
        // position in names.
        done(i, o);
    }
}

} // namespace qir::edi
