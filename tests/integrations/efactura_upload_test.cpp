// The e-invoice upload against a fake of the tax authority's service on
// 127.0.0.1: the request (address, seller's code, token, body), the upload
// index, the refusals (no token, the service's refusal, an HTTP error, an
// untrusted certificate, silence) with nothing taken as uploaded.
#include "integrations/AnafEFactura.h"
#include "support/FakeHttpsServer.h"
#include <QNetworkProxy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qir;
using qir::test::FakeHttpsServer;

namespace {

// Drives an upload client against a local HTTPS fake and compares both sides of the exchange: the
// request the fake recorded and the index or error text the caller got. The fixture points the
// client at the fake through two environment variables, with a token file in a temporary folder. A
// test takes a client from client(), calls upload directly or through failure(), then reads
// server.requests. The fake's answer function, silent flag and request list are shared state, so
// the table of failures resets them before a case arranges its own.
const QByteArray kOk = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<header xmlns="mfp:anaf:dgti:spv:respUploadFisier:v1" dateResponse="202612011036" ExecutionStatus="0" index_incarcare="3828"/>)";
const QByteArray kRefused = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<header xmlns="mfp:anaf:dgti:spv:respUploadFisier:v1" dateResponse="202612011036" ExecutionStatus="1"><Errors errorMessage="Fisierul transmis nu este valid."/></header>)";

class EFacturaUploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        // A fatal assertion here makes gtest skip the test body, while TearDown still runs and
        // restores what was saved so far.
        ASSERT_TRUE(dir.isValid());
        token = dir.filePath("token");
        QFile f(token);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The line end is deliberate input: the upload test expects exactly "Bearer tok-123", so
        // the newline must not reach the header.
        f.write("tok-123\n");
        f.close();
        set("QIR_EFACTURA_URL", server.address("/prod/FCTEL/rest").toUtf8());
        set("QIR_EFACTURA_TOKEN_FILE", token.toUtf8());
        // The default answer is an accepted upload; a test that needs another one replaces this
        // function before it calls upload.
        server.answer = [](const FakeHttpsServer::Request&) {
            return FakeHttpsServer::Reply{200, "application/xml", kOk};
        };
    }
    void TearDown() override {
        // A null value marks a variable that did not exist before the test, so it is removed
        // instead of being left behind as an empty one.
        for (auto it = old.begin(); it != old.end(); ++it)
            if (it.value().isNull())
                qunsetenv(it.key().constData());
            else
                qputenv(it.key().constData(), it.value());
    }
    void set(const char* name, const QByteArray& v) {
        // Only the first call for a name saves its value. The "no token" case sets the token
        // variable again; saving then would store the test's own path as the value to restore.
        if (!old.contains(name)) old.insert(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        qputenv(name, v);
    }
    // a client trusting the fake's certificate
    // a limit no live exchange reaches; the silent server's case asks for a short one
    std::unique_ptr<AnafEFacturaClient> client(bool trusted = true, int timeoutMs = 60000) {
        auto c = std::make_unique<AnafEFacturaClient>();
        if (trusted) c->http().addCaCertificates(FakeHttpsServer::trusted());
        c->http().setTimeoutMs(timeoutMs);
        return c;
    }
    // Gives the error's text, or an empty string when the upload succeeds, which cannot match a
    // non-empty expected beginning. An exception of another type passes through and fails the
    // test.
    QString failure(AnafEFacturaClient& c) {
        try {
            c.upload("<Invoice/>", "RO25436871");
            return {};
        } catch (const WebServiceError& e) {
            return e.text();
        }
    }

    FakeHttpsServer server;
    QTemporaryDir dir;
    QString token;
    QHash<QByteArray, QByteArray> old;
};

TEST_F(EFacturaUploadTest, TheXmlIsPostedWithTheTokenAndTheIndexComesBack) {
    auto c = client();
    // The letter outside ASCII makes the body comparison below cover the encoding: the posted
    // bytes must be the same UTF-8 bytes.
    EXPECT_EQ(c->upload("<Invoice>ă</Invoice>", "RO25436871"), "3828");
    ASSERT_EQ(server.requests.size(), 1);
    const auto& r = server.requests[0];
    EXPECT_EQ(r.method, "POST");
    // The seller's code loses its country prefix: "RO25436871" becomes cif=25436871.
    EXPECT_EQ(r.path, "/prod/FCTEL/rest/upload?standard=UBL&cif=25436871");
    EXPECT_EQ(r.headers.value("authorization"), "Bearer tok-123");
    EXPECT_EQ(r.body, QByteArray("<Invoice>ă</Invoice>"));
}

TEST_F(EFacturaUploadTest, RefusalsAndFailuresAreErrorsWithTheirText) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool trusted;
        const char* text; // the error's beginning
        // How many requests the fake must have recorded: 0 when the exchange stops before HTTP, 1
        // when the request arrived, even if it was never answered.
        int requests;
    };
    for (const Case& c :
         std::vector<Case>{{"no token", [&] { set("QIR_EFACTURA_TOKEN_FILE", dir.filePath("lipsa").toUtf8()); }, true,
                            "Accesul la e-Factura ANAF nu este configurat", 0},
                           {"refused",
                            [&] {
                                server.answer = [](const FakeHttpsServer::Request&) {
                                    return FakeHttpsServer::Reply{200, "application/xml", kRefused};
                                };
                            },
                            true, "Serviciul e-Factura ANAF a refuzat factura: Fisierul transmis nu este valid.", 1},
                           {"not the service's answer",
                            [&] {
                                server.answer = [](const FakeHttpsServer::Request&) {
                                    return FakeHttpsServer::Reply{200, "text/html", "<html/>"};
                                };
                            },
                            true, "Raspunsul serviciului e-Factura ANAF nu poate fi citit.", 1},
                           {"http error",
                            [&] {
                                server.answer = [](const FakeHttpsServer::Request&) {
                                    return FakeHttpsServer::Reply{500, "text/plain", "x"};
                                };
                            },
                            true, "Serviciul e-Factura ANAF a raspuns cu eroarea HTTP 500.", 1},
                           {"untrusted certificate", [] {}, false, "Nu se poate contacta serviciul e-Factura ANAF", 0},
                           {"silence", [&] { server.silent = true; }, true,
                            "Serviciul e-Factura ANAF nu a raspuns in 2 secunde.", 1}}) {
        SCOPED_TRACE(c.what);
        // The reset comes before arrange, which overrides just what its case needs. Without it the
        // missing token file or the refusal of one case would carry over into the next.
        server.requests.clear();
        server.silent = false;
        set("QIR_EFACTURA_TOKEN_FILE", token.toUtf8());
        server.answer = [](const FakeHttpsServer::Request&) {
            return FakeHttpsServer::Reply{200, "application/xml", kOk};
        };
        c.arrange();
        // The client is made after arrange because the limit depends on server.silent. The 2000 ms
        // given to the silent case are the "2 secunde" in its expected text.
        auto cl = client(c.trusted, server.silent ? 2000 : 60000);
        const QString t = failure(*cl);
        EXPECT_TRUE(t.startsWith(c.text)) << t.toStdString();
        EXPECT_EQ(server.requests.size(), c.requests);
    }
}

} // namespace
