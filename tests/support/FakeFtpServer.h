/*
 * Speaks enough FTP for a client to log in and to store, list, fetch, rename and delete files held
 * in memory. Control bytes go to `read`, which cuts them into lines, then to `command`, which
 * updates the connection's Session and replies. EPSV or PASV must come before a transfer, as it
 * opens the listener for the data connection. That connection and the transfer command can arrive
 * in either order, so `sendData` and `finishStore` are called from both sides and act once both
 * halves are there.
 */
#pragma once
// An FTP server for tests, on 127.0.0.1 (port chosen by the system), run by
// the test's event loop (the client must transfer from another thread, as
// the program's libcurl transfers do). It offers no TLS (AUTH is refused, as
// a plain server does), accepts one account, keeps the folders of `folders`
// (others are missing: "550"), passive mode (EPSV and PASV), STOR, and for
// the intake of files NLST, RETR, DELE and RNFR/RNTO on `files`; every
// stored file is recorded by its full path. It can refuse the login, the
// upload or the deletion, or stay silent after the connection (a server that
// does not answer).
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <stdexcept>

namespace qir::test {

class FakeFtpServer : public QTcpServer {
public:
    FakeFtpServer() {
        if (!listen(QHostAddress(QStringLiteral("127.0.0.1")), 0))
            throw std::runtime_error("the fake FTP server cannot listen on 127.0.0.1");
    }
    // Frees the passive listeners here: when QObject later deletes the child sockets, the handler
    // on `destroyed` is already disconnected and would not do it.
    ~FakeFtpServer() override {
        for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
            if (it.key()) it.key()->abort();
            delete it.value().data;
        }
        close();
    }

    QString hostPort() const { return QStringLiteral("127.0.0.1:%1").arg(serverPort()); }

    QString user = QStringLiteral("edi"), password = QStringLiteral("parola");
    // CWD and NLST look a folder up here by its full path, without a trailing slash; STOR and RNTO
    // do not consult it.
    QSet<QString> folders{QStringLiteral("/"), QStringLiteral("/in")};
    bool refuseStore = false; // "553" to every STOR
    bool refuseDelete = false; // "550" to every DELE
    // Read when a connection comes in, so it must be set before the client connects.
    bool silent = false; // no greeting: the client waits for it
    QHash<QString, QByteArray> files; // full path -> content
    QStringList commands; // every command received (PASS masked)
    QStringList loggedIn; // user names that logged in
    QStringList deleted; // paths deleted by DELE

protected:
    void incomingConnection(qintptr fd) override {
        auto* s = new QTcpSocket(this);
        if (!s->setSocketDescriptor(fd)) {
            delete s;
            return;
        }
        // The session must exist before the first readyRead, because `read` ignores a socket that
        // is not in the map.
        m_sessions.insert(s, Session{});
        connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        // The socket is already partly destroyed here, so its pointer serves only as a key.
        // Deleting the listener also deletes its data sockets, which are its children.
        connect(s, &QObject::destroyed, this, [this, s] {
            auto it = m_sessions.find(s);
            if (it == m_sessions.end()) return;
            delete it->data;
            m_sessions.erase(it);
        });
        if (!silent) s->write("220 fake FTP ready\r\n");
    }

private:
    struct Session {
        QByteArray buffer;
        QString cwd = QStringLiteral("/");
        QString pendingUser;
        bool logged = false;
        QTcpServer* data = nullptr; // the passive listener
        // Belongs to the listener, so it turns null by itself when the listener is deleted.
        QPointer<QTcpSocket> dataSocket;
        QByteArray received;
        // The end of an upload: the client sends no length, so the closed data connection is what
        // marks the content as complete.
        bool dataClosed = false;
        QString storing; // the path of a STOR under way
        QByteArray sending; // what NLST or RETR sends once the client connects
        bool pendingSend = false;
        QString renameFrom;
    };

    // The names of the files in `folder`, sorted.
    QStringList namesIn(const QString& folder) const {
        QStringList names;
        for (auto it = files.begin(); it != files.end(); ++it) {
            // For "/in/a.csv" the last slash is at 3, giving parent "/in" and name "a.csv"; for
            // "/a.csv" it is at 0 and the parent is "/". Files in deeper folders have another
            // parent and are left out.
            const qsizetype slash = it.key().lastIndexOf(QLatin1Char('/'));
            const QString parent = slash <= 0 ? QStringLiteral("/") : it.key().left(slash);
            if (parent == folder) names << it.key().mid(slash + 1);
        }
        names.sort();
        return names;
    }

    // Called when the data connection opens and again when NLST or RETR is accepted; the later of
    // the two finds both conditions met and sends. Clearing `pendingSend` first keeps the content
    // from going out twice, and disconnectFromHost closes only after the queued bytes are written.
    void sendData(QTcpSocket* s, Session& st) {
        if (!st.pendingSend || !st.dataSocket) return;
        st.pendingSend = false;
        st.dataSocket->write(st.sending);
        st.dataSocket->disconnectFromHost();
        reply(s, "226 Transfer complete");
    }

    static void reply(QTcpSocket* s, const QByteArray& line) { s->write(line + "\r\n"); }

    // One readyRead may carry part of a line or several lines. From "USER edi\r\nPA" the loop
    // handles "USER edi" and leaves "PA" in the buffer for the next call.
    void read(QTcpSocket* s) {
        if (!m_sessions.contains(s)) return;
        m_sessions[s].buffer += s->readAll();
        for (;;) {
            if (!m_sessions.contains(s)) return;
            // Looked up again on each pass, so that no reference into the hash is kept from one
            // command to the next.
            Session& st = m_sessions[s];
            const qsizetype nl = st.buffer.indexOf("\r\n");
            if (nl < 0) return;
            const QByteArray line = st.buffer.left(nl);
            st.buffer.remove(0, nl + 2);
            command(s, st, line);
        }
    }

    // Makes a full path without trailing slashes, the form used as key in `files` and `folders`.
    // In "/in", "a.csv" gives "/in/a.csv"; in "/" it gives "/a.csv", as the root adds no second
    // slash. "/in/" becomes "/in", and "/" stays. Dots are not interpreted.
    QString resolve(const Session& st, const QString& p) const {
        QString path = p.startsWith(QLatin1Char('/'))
                           ? p
                           : (st.cwd == QLatin1String("/") ? QString() : st.cwd) + QLatin1Char('/') + p;
        while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
        return path;
    }

    void openPassive(QTcpSocket* s, Session& st) {
        // Each passive command starts afresh: the old listener goes with its sockets, and the
        // bytes and the end mark of the previous transfer are reset so they cannot complete the
        // next STOR.
        delete st.data;
        st.data = new QTcpServer;
        st.data->listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        st.received.clear();
        st.dataClosed = false;
        QObject::connect(st.data, &QTcpServer::newConnection, this, [this, s] {
            if (!m_sessions.contains(s)) return;
            Session& x = m_sessions[s];
            x.dataSocket = x.data->nextPendingConnection();
            QTcpSocket* d = x.dataSocket;
            // Does nothing for an upload, where `pendingSend` is false.
            sendData(s, x);
            connect(d, &QTcpSocket::readyRead, this, [this, s, d] {
                if (m_sessions.contains(s)) m_sessions[s].received += d->readAll();
            });
            connect(d, &QTcpSocket::disconnected, this, [this, s, d] {
                if (!m_sessions.contains(s)) return;
                Session& y = m_sessions[s];
                // Bytes that came just before the close may still be unread, so they are taken
                // before the upload is finished.
                if (d->isOpen()) y.received += d->readAll();
                y.dataClosed = true;
                finishStore(s, y);
            });
        });
    }

    // Stores the file once its path is known and the data connection has closed. A small upload
    // may be over before STOR is handled, so STOR calls this too. After a download `storing` is
    // empty and nothing happens.
    void finishStore(QTcpSocket* s, Session& st) {
        if (st.storing.isEmpty() || !st.dataClosed) return;
        files.insert(st.storing, st.received);
        st.storing.clear();
        reply(s, "226 Transfer complete");
    }

    void command(QTcpSocket* s, Session& st, const QByteArray& line) {
        const QByteArray verb = line.split(' ').value(0).toUpper();
        // The whole rest of the line, so a file name with spaces stays in one piece.
        const QString arg = QString::fromUtf8(line.mid(verb.size()).trimmed());
        commands << (verb == "PASS" ? QStringLiteral("PASS ****") : QString::fromUtf8(line));
        if (verb == "USER") {
            st.pendingUser = arg;
            reply(s, "331 Password required");
        } else if (verb == "PASS") {
            if (st.pendingUser == user && arg == password) {
                st.logged = true;
                loggedIn << st.pendingUser;
                reply(s, "230 Logged in");
            } else {
                reply(s, "530 Login incorrect");
            }
        } else if (verb == "QUIT") {
            reply(s, "221 Bye");
            s->disconnectFromHost();
        } else if (!st.logged) {
            reply(s, verb == "AUTH" ? "502 AUTH not supported" : "530 Please login with USER and PASS");
        } else if (verb == "PWD") {
            reply(s, "257 \"" + st.cwd.toUtf8() + "\" is the current directory");
        } else if (verb == "CWD") {
            const QString to = resolve(st, arg);
            if (!folders.contains(to)) {
                reply(s, "550 " + arg.toUtf8() + ": No such directory");
                return;
            }
            st.cwd = to;
            reply(s, "250 Directory changed");
        } else if (verb == "TYPE") {
            reply(s, "200 Type set");
        } else if (verb == "EPSV") {
            openPassive(s, st);
            reply(s, "229 Entering Extended Passive Mode (|||" + QByteArray::number(st.data->serverPort()) + "|)");
        } else if (verb == "PASV") {
            openPassive(s, st);
            // The port travels as two numbers, high byte first: 50000 is sent as 195,80, since 195
            // * 256 + 80 = 50000.
            const quint16 p = st.data->serverPort();
            reply(s, "227 Entering Passive Mode (127,0,0,1," + QByteArray::number(p / 256) + "," +
                         QByteArray::number(p % 256) + ")");
        } else if (verb == "STOR") {
            if (refuseStore || !st.data) {
                reply(s, "553 Could not create file");
                // The client may already be connected for the data, so that connection is dropped
                // along with the refusal.
                if (st.dataSocket) st.dataSocket->abort();
                return;
            }
            st.storing = resolve(st, arg);
            reply(s, "150 Ok to send data");
            finishStore(s, st);
        } else if (verb == "NLST" || verb == "RETR") {
            // Without an argument this is the current folder, as a bare NLST expects.
            const QString path = resolve(st, arg.isEmpty() ? st.cwd : arg);
            if (!st.data) {
                reply(s, "425 Use PASV first");
                return;
            }
            if (verb == "NLST") {
                if (!folders.contains(path)) {
                    reply(s, "550 " + arg.toUtf8() + ": No such directory");
                    return;
                }
                const QStringList names = namesIn(path);
                // Every name ends with CRLF, the last one too; an empty folder sends no bytes at
                // all.
                st.sending = names.isEmpty() ? QByteArray() : names.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
            } else {
                if (!files.contains(path)) {
                    reply(s, "550 " + arg.toUtf8() + ": No such file");
                    return;
                }
                st.sending = files.value(path);
            }
            st.pendingSend = true;
            // The 150 must be written before `sendData`, which may send the closing 226 at once.
            reply(s, "150 Opening data connection");
            sendData(s, st);
        } else if (verb == "SIZE") {
            const QString path = resolve(st, arg);
            if (files.contains(path))
                reply(s, "213 " + QByteArray::number(files.value(path).size()));
            else
                reply(s, "550 " + arg.toUtf8() + ": No such file");
        } else if (verb == "DELE") {
            const QString path = resolve(st, arg);
            if (refuseDelete || !files.contains(path)) {
                reply(s, "550 " + arg.toUtf8() + ": Permission denied");
                return;
            }
            files.remove(path);
            deleted << path;
            reply(s, "250 Deleted");
        } else if (verb == "RNFR") {
            // Kept even when the file is missing; RNTO looks it up again and then answers 503.
            st.renameFrom = resolve(st, arg);
            reply(s, files.contains(st.renameFrom) ? "350 Ready for RNTO" : "550 No such file");
        } else if (verb == "RNTO") {
            if (!files.contains(st.renameFrom)) {
                reply(s, "503 RNFR first");
                return;
            }
            // `take` removes the old entry, so the content moves to the new path and replaces a
            // file already there.
            files.insert(resolve(st, arg), files.take(st.renameFrom));
            reply(s, "250 Renamed");
        } else {
            reply(s, "502 Command not implemented");
        }
    }

    QHash<QTcpSocket*, Session> m_sessions;
};

} // namespace qir::test
