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

size_t writeTo(char* data, size_t size, size_t n, void* out) {
    static_cast<QByteArray*>(out)->append(data, qsizetype(size * n));
    return size * n;
}

size_t readFrom(char* buf, size_t size, size_t n, void* data) {
    auto* src = static_cast<QByteArray*>(data);
    const size_t len = std::min(size * n, size_t(src->size()));
    memcpy(buf, src->constData(), len);
    src->remove(0, qsizetype(len));
    return len;
}

// The server's last refusal (a 4xx/5xx reply line of FTP).
int serverLines(CURL*, curl_infotype type, char* data, size_t size, void* out) {
    if (type != CURLINFO_HEADER_IN) return 0;
    const QString line = QString::fromUtf8(data, qsizetype(size)).trimmed();
    if (QRegularExpression(QStringLiteral("^[45]\\d\\d")).match(line).hasMatch()) *static_cast<QString*>(out) = line;
    return 0;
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
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
}

// Closing says goodbye to the server (FTP "QUIT"), so it runs aside too.
void close(CURL*& curl) {
    if (!curl) return;
    CURL* c = curl;
    curl = nullptr;
    aside([c] { curl_easy_cleanup(c); });
}

} // namespace

struct Session::Impl {
    CURL* curl = nullptr;
    ~Impl() { close(curl); }
};

Session::Session(Endpoint e) : m_e(std::move(e)), m_d(std::make_unique<Impl>()) {
    static const bool init = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!init) throw UserError(QStringLiteral("Transferul de fisiere nu poate fi pornit."));
    if (m_e.sftp && m_e.knownHosts.isEmpty())
        throw UserError(QStringLiteral("Cheia serverului SFTP %1 nu este cunoscuta: lipseste fisierul known_hosts.")
                            .arg(m_e.label));
}

Session::~Session() = default;

// Runs one transfer on the session's connection (on a worker thread while
// this thread keeps serving its events).
static void perform(const Endpoint& e, CURL*& curl, const QString& path, const std::function<void(CURL*)>& setup) {
    if (!curl) curl = curl_easy_init();
    if (!curl) throw UserError(QStringLiteral("Transferul de fisiere nu poate fi pornit."));
    curl_easy_reset(curl);
    QString host = e.host.trimmed();
    if (e.port > 0 && !host.contains(QLatin1Char(':'))) host += QLatin1Char(':') + QString::number(e.port);
    QString urlPath;
    if (e.sftp)
        urlPath = path.startsWith(QLatin1Char('/')) ? encodedPath(path)
                                                    : QStringLiteral("/~/") + encodedPath(commandPath(path));
    else
        urlPath = path.startsWith(QLatin1Char('/')) ? QStringLiteral("/%2F") + encodedPath(path.mid(1))
                                                    : QLatin1Char('/') + encodedPath(commandPath(path));
    const QByteArray url = ((e.sftp ? QStringLiteral("sftp://") : QStringLiteral("ftp://")) + host + urlPath).toUtf8();
    const QByteArray u = e.user.toUtf8(), p = e.password.toUtf8(), known = e.knownHosts.toUtf8(),
                     caFile = qgetenv("QIR_WEB_CA_FILE");
    char err[CURL_ERROR_SIZE] = {0};
    QString refusal;
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, err);
    curl_easy_setopt(curl, CURLOPT_USERNAME, u.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, p.constData());
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(e.timeoutMs));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(e.timeoutMs));
    curl_easy_setopt(curl, CURLOPT_IPRESOLVE, long(CURL_IPRESOLVE_V4));
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &serverLines);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &refusal);
    if (e.sftp) {
        curl_easy_setopt(curl, CURLOPT_SSH_AUTH_TYPES, long(CURLSSH_AUTH_PASSWORD));
        curl_easy_setopt(curl, CURLOPT_SSH_KNOWNHOSTS, known.constData());
    } else {
        curl_easy_setopt(curl, CURLOPT_FTP_SKIP_PASV_IP, 1L);
        curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!caFile.isEmpty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    }
    setup(curl);
    CURLcode code = CURLE_OK;
    aside([&] { code = curl_easy_perform(curl); });
    if (code == CURLE_OK) return;
    const QString proto = e.sftp ? QStringLiteral("SFTP") : QStringLiteral("FTP");
    // the connection is not reused after a failure
    close(curl);
    if (code == CURLE_OPERATION_TIMEDOUT)
        throw UserError(QStringLiteral("Serverul %1 %2 nu a raspuns in %3 secunde.")
                            .arg(proto, e.label, QString::number(e.timeoutMs / 1000)));
    if (e.sftp && code == CURLE_PEER_FAILED_VERIFICATION)
        throw UserError(QStringLiteral("Cheia serverului SFTP %1 nu corespunde celei cunoscute (known_hosts). "
                                       "Nu s-a transferat nimic.")
                            .arg(e.label));
    QString why = err[0] ? QString::fromUtf8(err) : QString::fromUtf8(curl_easy_strerror(code));
    if (!refusal.isEmpty()) why += QStringLiteral(" (") + refusal + QLatin1Char(')');
    why.replace(e.password, QStringLiteral("****"));
    throw UserError(QStringLiteral("Transferul %1 %2 a esuat: %3").arg(proto, e.label, why));
}

QStringList Session::list(const QString& folder) {
    QByteArray out;
    QString path = folder;
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    perform(m_e, m_d->curl, path, [&](CURL* c) {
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
        if (slash >= 0) n = n.mid(slash + 1);
        if (n.isEmpty() || n == QLatin1String(".") || n == QLatin1String("..")) continue;
        names << n;
    }
    return names;
}

QByteArray Session::download(const QString& path) {
    QByteArray out;
    perform(m_e, m_d->curl, path, [&](CURL* c) {
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &writeTo);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &out);
    });
    return out;
}

void Session::upload(const QString& path, const QByteArray& content, bool replace) {
    if (!replace) {
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        const QString folder = slash >= 0 ? path.left(slash + 1) : QStringLiteral("./");
        const QString name = path.mid(slash + 1);
        if (list(folder).contains(name))
            throw UserError(
                QStringLiteral("Fisierul %1 exista deja pe serverul %2; nu a fost inlocuit.").arg(path, m_e.label));
    }
    QByteArray rest = content;
    perform(m_e, m_d->curl, path, [&](CURL* c) {
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c, CURLOPT_READFUNCTION, &readFrom);
        curl_easy_setopt(c, CURLOPT_READDATA, &rest);
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(content.size()));
    });
}

namespace {

// Commands sent after the login, with no transfer.
void commands(const Endpoint& e, CURL*& curl, const QStringList& cmds) {
    QList<QByteArray> bytes;
    for (const QString& c : cmds) bytes << c.toUtf8();
    curl_slist* list = nullptr;
    for (const QByteArray& b : bytes) list = curl_slist_append(list, b.constData());
    try {
        perform(e, curl, QStringLiteral("/"), [&](CURL* c) {
            curl_easy_setopt(c, CURLOPT_QUOTE, list);
            curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
        });
    } catch (...) {
        curl_slist_free_all(list);
        throw;
    }
    curl_slist_free_all(list);
}

} // namespace

void Session::remove(const QString& path) {
    if (m_e.sftp)
        commands(m_e, m_d->curl, {QStringLiteral("rm ") + quoted(path)});
    else
        commands(m_e, m_d->curl, {QStringLiteral("DELE ") + commandPath(path)});
}

void Session::rename(const QString& from, const QString& to) {
    if (m_e.sftp)
        commands(m_e, m_d->curl, {QStringLiteral("rename ") + quoted(from) + QLatin1Char(' ') + quoted(to)});
    else
        commands(m_e, m_d->curl,
                 {QStringLiteral("RNFR ") + commandPath(from), QStringLiteral("RNTO ") + commandPath(to)});
}

} // namespace qir::remote
