// The text of a failed FTP or SFTP transfer: the server's host:port with the
// protocol's own port when none was given, the server's refusal line and
// never the password, even when the server repeats it. The failures met
// against real servers are checked by the tests of each exchange.
#include "integrations/RemoteFiles.h"
#include <curl/curl.h>
#include <gtest/gtest.h>

using namespace qir;

namespace {

// Checks the address, URL and failure text built for a remote server, without opening a
// connection. Both tests start from endpoint(), which varies only the protocol, host and port;
// user, password and label stay fixed, so the expected texts can name the label Vama and look for
// the password s3cret-77. Each test then walks a table of cases, tracing the case so that a
// failure tells which row broke.
remote::Endpoint endpoint(bool sftp, const QString& host, int port) {
    remote::Endpoint e;
    e.sftp = sftp;
    e.host = host;
    e.port = port;
    e.user = QStringLiteral("edi");
    e.password = QStringLiteral("s3cret-77");
    e.timeoutMs = 30000;
    e.label = QStringLiteral("Vama");
    return e;
}

TEST(RemoteFilesTest, TheServerIsNamedWithThePortAsUsed) {
    struct Case {
        bool sftp;
        const char* host;
        int port;
        const char* address;
    };
    // Port 0 stands for none given and becomes 21 for FTP or 22 for SFTP. In the last row the port
    // written in the host, 2121, wins over the separate 21, and the spaces around the host are
    // dropped.
    for (const Case& c : std::vector<Case>{{false, "ftp.vama.test", 0, "ftp.vama.test:21"},
                                           {true, "sftp.vama.test", 0, "sftp.vama.test:22"},
                                           {true, "sftp.vama.test", 10023, "sftp.vama.test:10023"},
                                           {false, " ftp.vama.test:2121 ", 21, "ftp.vama.test:2121"}}) {
        SCOPED_TRACE(c.host);
        const remote::Endpoint e = endpoint(c.sftp, c.host, c.port);
        EXPECT_EQ(remote::address(e), c.address);
        // An FTP URL path is relative to the login directory, so the leading slash goes out as %2F
        // to keep /out absolute; SFTP needs no such escape. The space becomes %20 in both.
        EXPECT_EQ(remote::url(e, "/out/a b.xml"), QString(c.sftp ? "sftp://" : "ftp://") + c.address +
                                                      (c.sftp ? "/out/a%20b.xml" : "/%2Fout/a%20b.xml"));
    }
}

TEST(RemoteFilesTest, TheFailureNamesTheCauseAndTheRefusalButNeverThePassword) {
    const remote::Endpoint ftp = endpoint(false, "ftp.vama.test", 0);
    struct Case {
        const char* what;
        remote::Failure failure;
        QString text;
    };
    // The server's last line is quoted only when it is a refusal: 530 appears in the text, with
    // the password masked, while 226 reports success and is left out.
    for (const Case& c : std::vector<Case>{
             {"a refusal repeating the password",
              {CURLE_LOGIN_DENIED, "530 Password s3cret-77 refused for edi", -1, {}},
              "Transferul FTP cu serverul Vama (ftp.vama.test:21) a esuat: serverul a refuzat utilizatorul sau "
              "parola (530 Password **** refused for edi)."},
             {"a last line that is no refusal",
              {CURLE_RECV_ERROR, "226 Transfer complete", -1, {}},
              "Transferul FTP cu serverul Vama (ftp.vama.test:21) a esuat: conexiunea cu serverul s-a intrerupt."},
             {"an unknown name",
              {CURLE_COULDNT_RESOLVE_HOST, {}, -1, {}},
              "Transferul FTP cu serverul Vama (ftp.vama.test:21) a esuat: numele serverului nu a putut fi gasit."},
             {"a certificate not trusted",
              {CURLE_PEER_FAILED_VERIFICATION, {}, -1, {}},
              "Transferul FTP cu serverul Vama (ftp.vama.test:21) a esuat: certificatul serverului nu este de "
              "incredere."}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(remote::failureText(ftp, c.failure), c.text);
    }
}

} // namespace
