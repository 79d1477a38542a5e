/*
 * Serves SFTP from a temporary folder on its own thread, so a blocking client can run on the
 * test's thread. The constructor makes the keys and the listening socket, then starts `run`, which
 * accepts connections and hands each to `serve` for the key exchange, the login and the file
 * requests. Connections are served one after another; a second client waits until the first has
 * left. `put`, `exists` and `read` reach the same folder directly on disk, and both sides map
 * account paths with `normalise`.
 */
#include "support/FakeSftpServer.h"
// the password of an SSH message (deprecated as a bad idea for real servers)
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <arpa/inet.h>
#include <cstring>
#include <fcntl.h>
#include <libssh/libssh.h>
#include <libssh/server.h>
#define WITH_SERVER 1 // the server half of libssh's SFTP interface
#include <libssh/sftp.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qir::test {

// Holds the key the server presents and a second one that it does not use, with which a test can
// simulate a changed host key.
struct FakeSftpServer::Keys {
    ssh_key host = nullptr, other = nullptr;
    ssh_bind bind = nullptr; // owns the host key once given it
    ~Keys() {
        // Freeing the bind frees the host key too, so the key is freed directly only if
        // construction stopped before the bind was made.
        if (bind)
            ssh_bind_free(bind);
        else
            ssh_key_free(host);
        ssh_key_free(other);
    }
};

namespace {

// Gives the key type and the base64 key separated by a space, such as "ssh-ed25519 AAAA...", as a
// known_hosts entry has them after the host. The library allocates the base64 text, so it is
// released with the library's own function once copied.
QString publicLine(ssh_key key) {
    char* b64 = nullptr;
    ssh_pki_export_pubkey_base64(key, &b64);
    const QString line =
        QString::fromLatin1(ssh_key_type_to_char(ssh_key_type(key))) + QLatin1Char(' ') + QString::fromLatin1(b64);
    ssh_string_free_char(b64);
    return line;
}

// An account path as a path under the root ("." and "" dropped, ".." kept inside).
QString normalise(const QString& path) {
    // Works on the text alone: "/a/./b//../c" gives "/a/c", "../../x" gives "/x", and an empty
    // path or "." gives "/". The result starts with a slash, so it can be appended to the root
    // folder.
    QStringList out;
    for (const QString& part : path.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            if (!out.isEmpty()) out.removeLast();
            continue;
        }
        out << part;
    }
    return QLatin1Char('/') + out.join(QLatin1Char('/'));
}

// What an open SFTP handle stands for: a folder with its names, or a file with its QFile. READ,
// WRITE and READDIR check which kind they got before using it.
struct Handle {
    bool dir = false;
    // Taken when the folder is opened, so files added later do not show up in this listing.
    QStringList names;
    bool listed = false;
    QString path; // on this machine
    QFile* file = nullptr;
    ~Handle() { delete file; }
};

// Describes a file with fixed permissions, whatever they are on disk, so the results do not depend
// on the machine. A path that does not exist comes out as an empty regular file, so callers for
// which that matters check first.
sftp_attributes_struct attributesOf(const QFileInfo& fi) {
    sftp_attributes_struct a;
    memset(&a, 0, sizeof a);
    // Tells the client which fields are filled in; the rest stay zero from the memset.
    a.flags = SSH_FILEXFER_ATTR_SIZE | SSH_FILEXFER_ATTR_PERMISSIONS;
    a.size = fi.isDir() ? 0 : quint64(fi.size());
    a.permissions = fi.isDir() ? (S_IFDIR | 0755) : (S_IFREG | 0644);
    return a;
}

} // namespace

FakeSftpServer::FakeSftpServer() : m_keys(std::make_unique<Keys>()) {
    if (!m_dir.isValid()) throw std::runtime_error("the fake SFTP server has no folder");
    m_root = m_dir.path();
    ssh_init();
    if (ssh_pki_generate(SSH_KEYTYPE_ED25519, 0, &m_keys->host) != SSH_OK ||
        ssh_pki_generate(SSH_KEYTYPE_ED25519, 0, &m_keys->other) != SSH_OK)
        throw std::runtime_error("the fake SFTP server cannot make its key");
    m_keys->bind = ssh_bind_new();
    // From here the bind owns the host key. The bind itself does not listen: it only lends its key
    // to connections that `run` accepts on the plain socket.
    ssh_bind_options_set(m_keys->bind, SSH_BIND_OPTIONS_IMPORT_KEY, m_keys->host);
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose; getsockname below reads back the port it gave.
    addr.sin_port = 0;
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listen, 8) != 0)
        throw std::runtime_error("the fake SFTP server cannot listen on 127.0.0.1");
    socklen_t len = sizeof addr;
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    // Started last, because the thread uses the keys, the root folder and the listening socket
    // from its first moment.
    m_thread = std::thread([this] { run(); });
}

FakeSftpServer::~FakeSftpServer() {
    // The flag is read between connections, so the join also waits for a session still being
    // served: clients should disconnect before the server is destroyed. The socket is closed only
    // after the join, since the thread polls it until then.
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    ::close(m_listen);
}

QString FakeSftpServer::local(const QString& path) const { return m_root + normalise(path); }

void FakeSftpServer::put(const QString& path, const QByteArray& content) {
    const QString p = local(path);
    // Makes the parent folders, so a test can place "/in/a.csv" without creating "/in" first.
    QDir().mkpath(QFileInfo(p).path());
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("the fake SFTP server cannot write");
    f.write(content);
}

bool FakeSftpServer::exists(const QString& path) const { return QFileInfo::exists(local(path)); }

QByteArray FakeSftpServer::read(const QString& path) const {
    QFile f(local(path));
    // A file that is missing or cannot be opened gives the same empty result as an empty file;
    // `exists` tells them apart.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes a file with one entry for this server and returns its absolute path. With `otherKey` the
// address is the same but the key differs, so a client that checks host keys should refuse the
// connection. The two variants have separate names and can exist together.
QString FakeSftpServer::knownHosts(bool otherKey) const {
    const QString path =
        m_hostsDir.filePath(otherKey ? QStringLiteral("known_hosts_other") : QStringLiteral("known_hosts"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("known_hosts cannot be written");
    // The brackets with the port are the known_hosts form for a server that is not on port 22.
    f.write(QStringLiteral("[127.0.0.1]:%1 %2\n")
                .arg(m_port)
                .arg(publicLine(otherKey ? m_keys->other : m_keys->host))
                .toUtf8());
    return QFileInfo(path).absoluteFilePath();
}

void FakeSftpServer::run() {
    std::vector<int> held; // connections of a silent server
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        // Waits at most 50 ms, so that an idle thread soon notices the stop flag.
        if (::poll(&p, 1, 50) <= 0) continue;
        const int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0) continue;
        if (silent) {
            // The descriptor is kept open without an SSH banner, so the client connects and then
            // waits. It is closed when the thread ends.
            held.push_back(fd);
            continue;
        }
        serve(fd);
    }
    for (int fd : held) ::close(fd);
}

void FakeSftpServer::serve(int fd) {
    ssh_bind bind = m_keys->bind;
    ssh_session s = ssh_new();
    long timeout = 10;
    // In seconds; it bounds the library's waits on a client that stops talking.
    ssh_options_set(s, SSH_OPTIONS_TIMEOUT, &timeout);
    bool ok = ssh_bind_accept_fd(bind, s, fd) == SSH_OK && ssh_handle_key_exchange(s) == SSH_OK;
    bool authed = false;
    ssh_channel chan = nullptr;
    bool subsystem = false;
    // Three steps must succeed before SFTP starts: login, a session channel and the "sftp"
    // subsystem. Each message is matched against the step still missing, and a null message, as
    // after a disconnect, ends the attempt.
    while (ok && !(authed && chan && subsystem)) {
        ssh_message m = ssh_message_get(s);
        if (!m) {
            ok = false;
            break;
        }
        const int type = ssh_message_type(m), sub = ssh_message_subtype(m);
        if (!authed && type == SSH_REQUEST_AUTH && sub == SSH_AUTH_METHOD_PASSWORD &&
            QString::fromUtf8(ssh_message_auth_user(m)) == user &&
            QString::fromUtf8(ssh_message_auth_password(m)) == password) {
            ssh_message_auth_reply_success(m, 0);
            authed = true;
            ++logins;
        } else if (!authed) {
            // Wrong credentials and other methods land here; the reply names password as the
            // method to use, and the client may try again on the same connection.
            ssh_message_auth_set_methods(m, SSH_AUTH_METHOD_PASSWORD);
            ssh_message_reply_default(m);
        } else if (!chan && type == SSH_REQUEST_CHANNEL_OPEN && sub == SSH_CHANNEL_SESSION) {
            chan = ssh_message_channel_request_open_reply_accept(m);
        } else if (chan && type == SSH_REQUEST_CHANNEL && sub == SSH_CHANNEL_REQUEST_SUBSYSTEM &&
                   qstrcmp(ssh_message_channel_request_subsystem(m), "sftp") == 0) {
            ssh_message_channel_request_reply_success(m);
            subsystem = true;
        } else {
            // The default reply turns the request down, which covers anything outside the three
            // steps.
            ssh_message_reply_default(m);
        }
        ssh_message_free(m);
    }
    if (ok) {
        sftp_session sftp = sftp_server_new(s, chan);
        // Cleared so that the channel is not freed a second time at the end; it is freed there
        // only if no SFTP session took it over.
        if (sftp) chan = nullptr; // the SFTP session owns the channel
        if (sftp && sftp_server_init(sftp) == 0) {
            std::vector<Handle*> handles;
            // Handles one request at a time until the client closes the connection and no message
            // comes. Each case sends its reply, and the message is freed after the switch.
            while (sftp_client_message msg = sftp_get_client_message(sftp)) {
                // Requests that work on a handle carry no file name; their `path` is then the root
                // and goes unused.
                const QString name = msg->filename ? QString::fromUtf8(msg->filename) : QString();
                const QString path = m_root + normalise(name);
                switch (msg->type) {
                    case SSH_FXP_REALPATH: {
                        // Answered for paths that do not exist as well, so a client can resolve
                        // the name of a file it is about to create.
                        sftp_attributes_struct a = attributesOf(QFileInfo(path));
                        sftp_reply_name(msg, normalise(name).toUtf8().constData(), &a);
                        break;
                    }
                    case SSH_FXP_STAT:
                    case SSH_FXP_LSTAT: {
                        const QFileInfo fi(path);
                        if (!fi.exists()) {
                            sftp_reply_status(msg, SSH_FX_NO_SUCH_FILE, "No such file");
                            break;
                        }
                        sftp_attributes_struct a = attributesOf(fi);
                        sftp_reply_attr(msg, &a);
                        break;
                    }
                    case SSH_FXP_FSTAT: {
                        auto* h = static_cast<Handle*>(sftp_handle(sftp, msg->handle));
                        if (!h) {
                            sftp_reply_status(msg, SSH_FX_BAD_MESSAGE, "Bad handle");
                            break;
                        }
                        sftp_attributes_struct a = attributesOf(QFileInfo(h->path));
                        sftp_reply_attr(msg, &a);
                        break;
                    }
                    case SSH_FXP_OPENDIR: {
                        if (!QFileInfo(path).isDir()) {
                            sftp_reply_status(msg, SSH_FX_NO_SUCH_FILE, "No such folder");
                            break;
                        }
                        auto* h = new Handle;
                        h->dir = true;
                        h->path = path;
                        h->names = QStringList{QStringLiteral("."), QStringLiteral("..")} +
                                   QDir(path).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
                        handles.push_back(h);
                        // Gives the client an opaque string that `sftp_handle` turns back into
                        // this pointer. The string can be freed after the reply; the Handle itself
                        // must live until CLOSE or the end of the session.
                        ssh_string hs = sftp_handle_alloc(sftp, h);
                        sftp_reply_handle(msg, hs);
                        ssh_string_free(hs);
                        break;
                    }
                    case SSH_FXP_READDIR: {
                        auto* h = static_cast<Handle*>(sftp_handle(sftp, msg->handle));
                        // The first call returns all the names in one reply; the second finds
                        // `listed` set and gets end of file, which tells the client to stop.
                        if (!h || !h->dir || h->listed) {
                            sftp_reply_status(msg, SSH_FX_EOF, "End of folder");
                            break;
                        }
                        h->listed = true;
                        for (const QString& n : h->names) {
                            sftp_attributes_struct a = attributesOf(QFileInfo(h->path + QLatin1Char('/') + n));
                            sftp_reply_names_add(msg, n.toUtf8().constData(), n.toUtf8().constData(), &a);
                        }
                        sftp_reply_names(msg);
                        break;
                    }
                    case SSH_FXP_OPEN: {
                        const bool write = msg->flags & SSH_FXF_WRITE;
                        if (write && (msg->flags & SSH_FXF_EXCL) && QFileInfo::exists(path)) {
                            sftp_reply_status(msg, SSH_FX_FAILURE, "File exists");
                            break;
                        }
                        auto* h = new Handle;
                        h->path = path;
                        h->file = new QFile(path);
                        // ReadWrite rather than WriteOnly, because Qt empties a file opened with
                        // WriteOnly alone; existing content is lost only when the client asks for
                        // truncation. Opening for writing creates a missing file.
                        QIODevice::OpenMode mode = write ? QIODevice::ReadWrite : QIODevice::ReadOnly;
                        if (write && (msg->flags & SSH_FXF_TRUNC)) mode |= QIODevice::Truncate;
                        // A missing file to read, a missing parent folder and a failed open all
                        // get the same answer. Deleting the Handle deletes its QFile as well.
                        if ((!write && !QFileInfo::exists(path)) || !QFileInfo(QFileInfo(path).path()).isDir() ||
                            !h->file->open(mode)) {
                            delete h;
                            sftp_reply_status(msg, SSH_FX_NO_SUCH_FILE, "No such file");
                            break;
                        }
                        handles.push_back(h);
                        ssh_string hs = sftp_handle_alloc(sftp, h);
                        sftp_reply_handle(msg, hs);
                        ssh_string_free(hs);
                        break;
                    }
                    case SSH_FXP_READ: {
                        auto* h = static_cast<Handle*>(sftp_handle(sftp, msg->handle));
                        // Each request brings its own offset, so the position is set every time
                        // instead of relying on the previous read.
                        if (!h || !h->file || !h->file->seek(qint64(msg->offset))) {
                            sftp_reply_status(msg, SSH_FX_EOF, "End of file");
                            break;
                        }
                        // At most 32768 bytes per reply; the client asks again for the rest. Asked
                        // for 100000 bytes at once, a client gets 32768 and continues from that
                        // offset. An empty read means the end.
                        const QByteArray data = h->file->read(qint64(std::min<quint32>(msg->len, 32768)));
                        if (data.isEmpty())
                            sftp_reply_status(msg, SSH_FX_EOF, "End of file");
                        else
                            sftp_reply_data(msg, data.constData(), int(data.size()));
                        break;
                    }
                    case SSH_FXP_WRITE: {
                        auto* h = static_cast<Handle*>(sftp_handle(sftp, msg->handle));
                        if (!h || !h->file || !h->file->seek(qint64(msg->offset))) {
                            sftp_reply_status(msg, SSH_FX_FAILURE, "Cannot write");
                            break;
                        }
                        h->file->write(static_cast<const char*>(ssh_string_data(msg->data)),
                                       qint64(ssh_string_len(msg->data)));
                        sftp_reply_status(msg, SSH_FX_OK, "Ok");
                        break;
                    }
                    case SSH_FXP_CLOSE: {
                        auto* h = static_cast<Handle*>(sftp_handle(sftp, msg->handle));
                        if (h) {
                            // Taken out of the library's table before the delete, so the client's
                            // string cannot lead to a freed object. Deleting the QFile flushes and
                            // closes it before the reply, so the content is on disk when the
                            // client gets its answer.
                            sftp_handle_remove(sftp, h);
                            std::erase(handles, h);
                            delete h;
                        }
                        sftp_reply_status(msg, SSH_FX_OK, "Ok");
                        break;
                    }
                    case SSH_FXP_REMOVE:
                        if (QFileInfo(path).isFile() && QFile::remove(path))
                            sftp_reply_status(msg, SSH_FX_OK, "Ok");
                        else
                            sftp_reply_status(msg, SSH_FX_NO_SUCH_FILE, "No such file");
                        break;
                    case SSH_FXP_RENAME: {
                        // For a rename the message carries the new path in `data`; the converted
                        // copy has to be freed here.
                        char* to = ssh_string_to_char(msg->data);
                        const QString target = m_root + normalise(QString::fromUtf8(to));
                        ssh_string_free_char(to);
                        if (refuseRename)
                            sftp_reply_status(msg, SSH_FX_PERMISSION_DENIED, "Permission denied");
                        else if (!QFileInfo(path).isFile() || QFileInfo::exists(target) || !QFile::rename(path, target))
                            sftp_reply_status(msg, SSH_FX_FAILURE, "Cannot rename");
                        else
                            sftp_reply_status(msg, SSH_FX_OK, "Ok");
                        break;
                    }
                    case SSH_FXP_MKDIR:
                        // Makes one level only: it fails if the parent is missing or the folder
                        // already exists.
                        if (QDir().mkdir(path))
                            sftp_reply_status(msg, SSH_FX_OK, "Ok");
                        else
                            sftp_reply_status(msg, SSH_FX_FAILURE, "Cannot make the folder");
                        break;
                    case SSH_FXP_SETSTAT:
                    case SSH_FXP_FSETSTAT:
                        // Accepted without any effect, so clients that set times or permissions
                        // after an upload can go on.
                        sftp_reply_status(msg, SSH_FX_OK, "Ok");
                        break;
                    default:
                        sftp_reply_status(msg, SSH_FX_OP_UNSUPPORTED, "Unsupported");
                }
                sftp_client_message_free(msg);
            }
            // Handles the client left open when it disconnected; those it closed were already
            // removed from the list.
            for (Handle* h : handles) delete h;
        }
        if (sftp) sftp_free(sftp);
    }
    if (chan) ssh_channel_free(chan);
    ssh_disconnect(s);
    ssh_free(s);
}

} // namespace qir::test
