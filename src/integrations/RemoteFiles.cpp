/*
 * Moves files to and from an FTP or SFTP server through one libcurl handle per Session. The file
 * operations end in perform, which resets the handle, sets the common options, lets the operation
 * add its own through a callback, and runs the transfer on a worker thread while the calling
 * thread serves events. Callbacks leave the last server reply and the host key comparison in Impl,
 * from which a failure message is built. After a failure the handle is closed and the next
 * operation opens a new one. A Session must not be used from an event handled during its own
 * transfer.
 */
#include "integrations/RemoteFiles.h"
#include "core/Dialogs.h"
#include <QCoreApplication>
#include <QEventLoop>
#include <QRegularExpression>
#include <QUrl>
#include <cstring>
#include <curl/curl.h>
#include <functional>
#include <thread>

namespace qir::remote {

namespace {

// Appends a received block to the QByteArray behind out. libcurl takes a return value other than
// the number of bytes given as a write error and aborts the transfer.
size_t writeTo(char* data, size_t size, size_t n, void* out) {
    static_cast<QByteArray*>(out)->append(data, qsizetype(size * n));
    return size * n;
}

// Hands libcurl the next block of an upload and cuts it off the front of the buffer: with 10 bytes
// left and room for 4, the calls return 4, 4, 2 and then 0, which ends the upload.
size_t readFrom(char* buf, size_t size, size_t n, void* data) {
    auto* src = static_cast<QByteArray*>(data);
    const size_t len = std::min(size * n, size_t(src->size()));
    memcpy(buf, src->constData(), len);
    src->remove(0, qsizetype(len));
    return len;
}

// Every reply line of the FTP server: the last one tells a refusal.
int serverLines(CURL*, curl_infotype type, char* data, size_t size, void* out) {
    // Only incoming protocol lines count. Each line starting with three digits overwrites the one
    // before, so after 331 and 530 the 530 remains.
    if (type != CURLINFO_HEADER_IN) return 0;
    const QString line = QString::fromUtf8(data, qsizetype(size)).trimmed();
    static const QRegularExpression reply(QStringLiteral("^\\d\\d\\d"));
    if (reply.match(line).hasMatch()) *static_cast<QString*>(out) = line;
    return 0;
}

// Only the key known_hosts holds for the host is accepted; how it compared
// is kept for the message.
int hostKeyCheck(CURL*, const curl_khkey*, const curl_khkey*, curl_khmatch match, void* out) {
    *static_cast<int*>(out) = int(match);
    return match == CURLKHMATCH_OK ? CURLKHSTAT_FINE : CURLKHSTAT_REJECT;
}

// A path with every segment percent-encoded, for the URL.
QString encodedPath(const QString& path) {
    QStringList parts = path.split(QLatin1Char('/'));
    for (QString& p : parts) p = QString::fromLatin1(QUrl::toPercentEncoding(p));
    return parts.join(QLatin1Char('/'));
}

// The path as the server's commands take it: "./x" is "x" (under the login folder).
QString commandPath(QString path) {
    while (path.startsWith(QLatin1String("./"))) path.remove(0, 2);
    return path;
}

// For SFTP commands, where libcurl splits the arguments at blanks; the quotes keep a path with
// spaces in one piece.
QString quoted(const QString& path) { return QLatin1Char('"') + commandPath(path) + QLatin1Char('"'); }

// Runs `work` on a worker thread while this thread keeps serving its events
// (a server of this process, as in tests, answers on them).
void aside(const std::function<void()>& work) {
    if (!QCoreApplication::instance()) {
        work();
        return;
    }
    QEventLoop loop;
    std::thread worker([&] {
        work();
        // Queued, so that the quit is handled inside exec() even when the work ends before the
        // loop has started; a direct quit() at that moment would be lost and exec() would not
        // return.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    // User input is held back, so a click cannot start another action in the middle of the
    // transfer.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The work refers to the caller's locals, so the thread must have ended before this returns.
    worker.join();
}

// Closing says goodbye to the server (FTP "QUIT"), so it runs aside too.
void close(CURL*& curl) {
    if (!curl) return;
    // The caller's pointer is cleared before the event loop runs, so code reached from an event no
    // longer finds the handle being freed.
    CURL* c = curl;
    curl = nullptr;
    aside([c] { curl_easy_cleanup(c); });
}

} // namespace

// The connection and what its last transfer left (kept with the handle,
// which writes into them until it is closed).
struct Session::Impl {
    CURL* curl = nullptr;
    char error[CURL_ERROR_SIZE] = {0};
    QString lastReply;
    int hostKey = -1;
    ~Impl() { close(curl); }
};

Session::Session(Endpoint e) : m_e(std::move(e)), m_d(std::make_unique<Impl>()) {
    // Done once per process and before any handle exists; the result is remembered, so a failed
    // start refuses each later session too.
    static const bool init = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!init) throw UserError(QStringLiteral("Transferul de fisiere nu poate fi pornit."));
    if (m_e.sftp && m_e.knownHosts.isEmpty())
        throw UserError(
            QStringLiteral("Cheia serverului SFTP %1 (%2) nu este cunoscuta: lipseste fisierul known_hosts.")
                .arg(m_e.label, address(m_e)));
}

Session::~Session() = default;

namespace {
struct HostPort {
    QString host;
    int port;
};
HostPort hostPort(const Endpoint& e) {
    // A port written in the host wins over the port field: ftp.x.ro:2121 with port 990 gives 2121,
    // while ftp.x.ro with port 0 gives 21, or 22 for SFTP.
    static const QRegularExpression withPort(QStringLiteral("^(.+):(\\d{1,5})$"));
    const QString host = e.host.trimmed();
    const QRegularExpressionMatch m = withPort.match(host);
    if (m.hasMatch()) return {m.captured(1), m.captured(2).toInt()};
    return {host, e.port > 0 ? e.port : (e.sftp ? 22 : 21)};
}

QString cause(const Endpoint& e, const Failure& f) {
    switch (f.code) {
        case CURLE_COULDNT_RESOLVE_HOST:
            return QStringLiteral("numele serverului nu a putut fi gasit");
        case CURLE_COULDNT_CONNECT:
            return QStringLiteral(
                "serverul nu accepta conexiuni pe acest port (portul este inchis sau serverul este oprit)");
        case CURLE_OPERATION_TIMEDOUT:
            return QStringLiteral("serverul nu a raspuns in %1 secunde").arg(e.timeoutMs / 1000);
        case CURLE_LOGIN_DENIED:
            return QStringLiteral("serverul a refuzat utilizatorul sau parola");
        case CURLE_REMOTE_ACCESS_DENIED:
            return QStringLiteral("folderul nu exista sau accesul la el este refuzat");
        case CURLE_REMOTE_FILE_NOT_FOUND:
        case CURLE_FTP_COULDNT_RETR_FILE:
            return QStringLiteral("fisierul sau folderul nu exista pe server");
        case CURLE_UPLOAD_FAILED:
            return QStringLiteral("serverul a refuzat fisierul trimis");
        case CURLE_QUOTE_ERROR:
            return QStringLiteral("serverul a refuzat ") +
                   (f.command.isEmpty() ? QStringLiteral("comanda") : f.command);
        case CURLE_REMOTE_DISK_FULL:
            return QStringLiteral("serverul nu mai are spatiu");
        case CURLE_REMOTE_FILE_EXISTS:
            return QStringLiteral("fisierul exista deja pe server");
        case CURLE_PEER_FAILED_VERIFICATION:
            // libcurl uses this code both for a TLS certificate and for an SSH host key, so the
            // protocol decides which message fits.
            if (!e.sftp) return QStringLiteral("certificatul serverului nu este de incredere");
            if (f.hostKey == CURLKHMATCH_MISMATCH)
                return QStringLiteral("cheia serverului nu corespunde celei din known_hosts (s-a schimbat); "
                                      "nu s-a transferat nimic");
            return QStringLiteral("cheia serverului nu este in known_hosts; nu s-a transferat nimic");
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_USE_SSL_FAILED:
            return QStringLiteral("conexiunea securizata (TLS) nu a putut fi stabilita");
        case CURLE_SSH:
            return QStringLiteral("sesiunea SSH a fost intrerupta de server");
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
            return QStringLiteral("conexiunea cu serverul s-a intrerupt");
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_FTP_WEIRD_PASV_REPLY:
        case CURLE_FTP_WEIRD_227_FORMAT:
        case CURLE_FTP_CANT_GET_HOST:
        case CURLE_FTP_ACCEPT_FAILED:
        case CURLE_FTP_ACCEPT_TIMEOUT:
            return QStringLiteral("serverul a raspuns neasteptat");
        default:
            return QStringLiteral("eroare de transfer (cod %1)").arg(f.code);
    }
}
} // namespace

QString address(const Endpoint& e) {
    const HostPort hp = hostPort(e);
    return hp.host + QLatin1Char(':') + QString::number(hp.port);
}

// An FTP path in a URL starts at the login folder, so an absolute one needs its first slash as
// %2F: /out/x.xml becomes /%2Fout/x.xml, and ./out/x.xml becomes /out/x.xml. An SFTP path starts
// at the root, and the login folder is written /~/, giving /~/out/x.xml.
QString url(const Endpoint& e, const QString& path) {
    QString urlPath;
    if (e.sftp)
        urlPath = path.startsWith(QLatin1Char('/')) ? encodedPath(path)
                                                    : QStringLiteral("/~/") + encodedPath(commandPath(path));
    else
        urlPath = path.startsWith(QLatin1Char('/')) ? QStringLiteral("/%2F") + encodedPath(path.mid(1))
                                                    : QLatin1Char('/') + encodedPath(commandPath(path));
    return (e.sftp ? QStringLiteral("sftp://") : QStringLiteral("ftp://")) + address(e) + urlPath;
}

QString failureText(const Endpoint& e, const Failure& f) {
    QString text = QStringLiteral("Transferul %1 cu serverul %2 (%3) a esuat: %4")
                       .arg(e.sftp ? QStringLiteral("SFTP") : QStringLiteral("FTP"), e.label, address(e), cause(e, f));
    // Only a 4xx or 5xx line is quoted; after a broken connection the last reply may be a success
    // such as 226, which would mislead.
    static const QRegularExpression refusal(QStringLiteral("^[45]\\d\\d"));
    if (refusal.match(f.reply).hasMatch()) {
        QString reply = f.reply;
        // a server may repeat what it was sent
        if (!e.password.isEmpty()) reply.replace(e.password, QStringLiteral("****"));
        text += QStringLiteral(" (") + reply + QLatin1Char(')');
    }
    return text + QLatin1Char('.');
}

// Runs one transfer on the session's connection (on a worker thread while
// this thread keeps serving its events); `command` names a command refused.
static void perform(const Endpoint& e, Session::Impl& d, const QString& path, const std::function<void(CURL*)>& setup,
                    const QString& command = {}) {
    CURL*& curl = d.curl;
    if (!curl) curl = curl_easy_init();
    if (!curl) throw UserError(QStringLiteral("Transferul de fisiere nu poate fi pornit."));
    // Drops the options of the previous transfer, among them pointers to buffers that are gone by
    // now, but keeps the open connection for reuse.
    curl_easy_reset(curl);
    d.error[0] = 0;
    d.lastReply.clear();
    d.hostKey = -1;
    const QByteArray target = url(e, path).toUtf8();
    const QByteArray u = e.user.toUtf8(), p = e.password.toUtf8(), known = e.knownHosts.toUtf8(),
                     caFile = qgetenv("QIR_WEB_CA_FILE");
    curl_easy_setopt(curl, CURLOPT_URL, target.constData());
    // Time-outs must not rely on signals, because the transfer runs on a worker thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, d.error);
    curl_easy_setopt(curl, CURLOPT_USERNAME, u.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, p.constData());
    // curl_easy_setopt is variadic and reads these values as long, hence the casts here and below.
    // This limit covers the whole transfer, not just silence from the server.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(e.timeoutMs));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(e.timeoutMs));
    curl_easy_setopt(curl, CURLOPT_IPRESOLVE, long(CURL_IPRESOLVE_V4));
    // libcurl calls the debug function only in verbose mode, and serverLines depends on it.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &serverLines);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &d.lastReply);
    if (e.sftp) {
        curl_easy_setopt(curl, CURLOPT_SSH_AUTH_TYPES, long(CURLSSH_AUTH_PASSWORD));
        curl_easy_setopt(curl, CURLOPT_SSH_KNOWNHOSTS, known.constData());
        curl_easy_setopt(curl, CURLOPT_SSH_KEYFUNCTION, &hostKeyCheck);
        curl_easy_setopt(curl, CURLOPT_SSH_KEYDATA, &d.hostKey);
    } else {
        // passive, the data connection to the control host; TLS when offered
        curl_easy_setopt(curl, CURLOPT_FTP_SKIP_PASV_IP, 1L);
        curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!caFile.isEmpty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    }
    setup(curl);
    CURLcode code = CURLE_OK;
    // The outcome comes back as a code and is thrown on the calling thread; an exception leaving
    // the worker would end the program.
    aside([&] { code = curl_easy_perform(curl); });
    if (code == CURLE_OK) return;
    // Copied before closing, because the reply to QUIT can overwrite lastReply.
    const Failure f{int(code), d.lastReply, d.hostKey, command};
    // the connection is not reused after a failure
    close(curl);
    throw UserError(failureText(e, f));
}

QStringList Session::list(const QString& folder) {
    QByteArray out;
    QString path = folder;
    // libcurl lists a folder only when the URL ends in a slash; without it the path would be
    // fetched as a file.
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    perform(m_e, *m_d, path, [&](CURL* c) {
        curl_easy_setopt(c, CURLOPT_DIRLISTONLY, 1L);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &writeTo);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &out);
    });
    QStringList names;
    for (const QByteArray& line : out.split('\n')) {
        QString n = QString::fromUtf8(line);
        if (n.endsWith(QLatin1Char('\r'))) n.chop(1);
        // some servers answer NLST with the folder in front
        const qsizetype slash = n.lastIndexOf(QLatin1Char('/'));
        // out/a.xml becomes a.xml. The piece after the last line break is empty and is skipped
        // below.
        if (slash >= 0) n = n.mid(slash + 1);
        if (n.isEmpty() || n == QLatin1String(".") || n == QLatin1String("..")) continue;
        names << n;
    }
    return names;
}

QByteArray Session::download(const QString& path) {
    QByteArray out;
    perform(m_e, *m_d, path, [&](CURL* c) {
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &writeTo);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &out);
    });
    return out;
}

void Session::upload(const QString& path, const QByteArray& content, bool replace) {
    if (!replace) {
        // /out/x.xml gives folder /out/ and name x.xml. Without a slash the index is -1, so mid(0)
        // is the whole path and the login folder is listed.
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        const QString folder = slash >= 0 ? path.left(slash + 1) : QStringLiteral("./");
        const QString name = path.mid(slash + 1);
        if (list(folder).contains(name))
            throw UserError(QStringLiteral("Fisierul %1 exista deja pe serverul %2 (%3); nu a fost inlocuit.")
                                .arg(path, m_e.label, address(m_e)));
    }
    // readFrom empties this buffer, so it works on a copy and the caller's content stays whole.
    QByteArray rest = content;
    perform(m_e, *m_d, path, [&](CURL* c) {
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c, CURLOPT_READFUNCTION, &readFrom);
        curl_easy_setopt(c, CURLOPT_READDATA, &rest);
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(content.size()));
    });
}

namespace {

// Commands sent after the login, with no transfer.
void commands(const Endpoint& e, Session::Impl& d, const QStringList& cmds, const QString& what) {
    QList<QByteArray> bytes;
    for (const QString& c : cmds) bytes << c.toUtf8();
    curl_slist* list = nullptr;
    for (const QByteArray& b : bytes) list = curl_slist_append(list, b.constData());
    // libcurl keeps only a pointer to the list, so it must outlive the transfer and be freed on
    // both ways out, as perform throws on failure.
    try {
        perform(
            e, d, QStringLiteral("/"),
            [&](CURL* c) {
                curl_easy_setopt(c, CURLOPT_QUOTE, list);
                curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
            },
            what);
    } catch (...) {
        curl_slist_free_all(list);
        throw;
    }
    curl_slist_free_all(list);
}

} // namespace

void Session::remove(const QString& path) {
    const QString what = QStringLiteral("stergerea fisierului ") + path;
    // rm is a command word of libcurl's own for SFTP, with a quoted argument. DELE goes to the
    // server as it is, with the rest of the line as the path, so quotes would become part of the
    // name.
    if (m_e.sftp)
        commands(m_e, *m_d, {QStringLiteral("rm ") + quoted(path)}, what);
    else
        commands(m_e, *m_d, {QStringLiteral("DELE ") + commandPath(path)}, what);
}

void Session::rename(const QString& from, const QString& to) {
    const QString what = QStringLiteral("mutarea fisierului %1 in %2").arg(from, to);
    // FTP moves a file in two steps, in this order; a refused RNFR ends the list, so RNTO is then
    // not sent.
    if (m_e.sftp)
        commands(m_e, *m_d, {QStringLiteral("rename ") + quoted(from) + QLatin1Char(' ') + quoted(to)}, what);
    else
        commands(m_e, *m_d, {QStringLiteral("RNFR ") + commandPath(from), QStringLiteral("RNTO ") + commandPath(to)},
                 what);
}

} // namespace qir::remote
