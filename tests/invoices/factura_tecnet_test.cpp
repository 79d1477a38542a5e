// "Transmitere factura prin TECNET": the invoice XML uploaded to the portal
// (a fake HTTPS service on 127.0.0.1) in the query of a POST, then the
// message the portal named confirmed; only then the invoice counts as sent
// (data_edi) and a second sending is refused without a request. Every
// failure of either phase is shown with its text and leaves the invoice
// unsent.
#include "documents/DocFixture.h"
#include "integrations/EdiOrderIntake.h"
#include "integrations/EdiSend.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "support/FakeHttpsServer.h"
#include "support/FakeSmtpServer.h"
#include "support/ScopedEnv.h"
#include "support/WindowFixture.h"
#include <QNetworkProxy>
#include <QUrl>
#include <QUrlQuery>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::test;

namespace {

// The demo invoice all cases send. Its date and number stand again as literals in sent() and in
// the SQL that builds the expected XML, so a change here has to be made there too.
const QDate kData(2026, 12, 1);
const QString kNr = QStringLiteral("EF000002");

// The status is 200 whatever the body says, so a failure arranged through this helper can come
// only from the reply's text.
FakeHttpsServer::Reply xml(const QByteArray& body) { return {200, "text/xml", body}; }

// SetUp leaves a state in which a sending succeeds: an account row pointing at the fake server,
// its password stored, the server's certificate accepted and the portal confirming. Each test then
// changes only what it is about.
class TecnetTest : public WindowTest<DocDbTest> {
protected:
    FakeHttpsServer server;
    ScopedEnv env;

    void SetUp() override {
        WindowTest::SetUp();
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        // The same text is passed as the key when the password is stored below; the two must stay
        // equal for the password to be read back.
        env.set("QIR_SECRET_KEY", "cheia-testului");
        env.set("QIR_WEB_CA_FILE", FakeSmtpServer::caFile().toUtf8());
        // a limit no live exchange reaches; the silent portal's case sets a short one
        env.set("QIR_TECNET_TIMEOUT", "60");
        db().execCommand("update partener set gln = '5940000000017' where partener = 'GAMA LOGISTIC SRL'");
        const qint64 id =
            db().scalar("insert into firma_servicii_web (firma, client_id, user_name, adresa_ip, protocol_transmisie) "
                        "values ('TECNET', '1', 'furnizor', :a, 'https') returning id",
                        {{"a", Value(server.address("/tecnet").mid(8))}})
                .asInt64();
        // The password goes in through the database function, which encrypts it; the insert above
        // leaves it out on purpose.
        db().scalar("select o_firma_servicii_web_seteaza_parola(:id, 'p@rola', 'cheia-testului')", {{"id", Value(id)}});
        portal("ID-77", "ok");
    }
    // The portal: the message identifier of the upload, the confirmation's text.
    void portal(const QByteArray& id, const QByteArray& confirmation) {
        // Both texts are captured by value, because the handler runs long after this call has
        // returned. The two phases are told apart by http_message_type in the path: GeneralHttpMsg
        // is the upload, and any other request gets the confirmation.
        server.answer = [id, confirmation](const FakeHttpsServer::Request& r) {
            if (r.path.contains("GeneralHttpMsg")) return xml("<raspuns><mesaj>" + id + "</mesaj></raspuns>");
            return xml("<raspuns>" + confirmation + "</raspuns>");
        };
    }
    // The failure test calls this once per case, so the window is shown only the first time, while
    // the invoice is opened anew at each call.
    TfrmClientFacturiInterne_pg& editor() {
        auto& w = form<TfrmClientFacturiInterne_pg>();
        if (!w.isVisible()) w.showForm();
        w.show({kData, "FactCI", kNr}, OpenMode::Modeless);
        return w;
    }
    // Asks the database rather than the window, so it sees what was really stored.
    bool sent() {
        return db()
            .scalar("select data_edi is not null from doc where tip_doc = 'FactCI' and nr_doc = 'EF000002'")
            .asBool();
    }
};

TEST_F(TecnetTest, UploadedThenConfirmedThenMarkedSentOnce) {
    auto& w = editor();
    // True does not mean sent: the refused second sending below returns true as well. Only the
    // message and data_edi tell them apart.
    ASSERT_TRUE(w.runMenuItem("Transmitere factura prin TECNET"));
    EXPECT_EQ(dialogs.messages, QStringList{"Factura transmisa!"});
    EXPECT_TRUE(sent());
    ASSERT_EQ(server.requests.size(), 2);
    // The function returns rows; they are joined with nothing between them to give the one text
    // the upload carries.
    const QString xmlText = db().scalar("select string_agg(o_gen_xml_tecnet_fact, '') from "
                                        "o_gen_xml_tecnet_fact('2026-12-01', 'FactCI', 'EF000002')")
                                .asString();
    const auto& up = server.requests[0];
    EXPECT_EQ(up.method, "POST");
    // The "@" of the password stays as it is in the query, so the expected text holds it
    // unescaped.
    const QString head = "/tecnet/xml_servlet_upload/data?username=furnizor&password=p@rola"
                         "&http_message_type=GeneralHttpMsg&retailerId=1&nonEdiTecnet=true&uploaded_file=";
    ASSERT_TRUE(up.path.startsWith(head)) << up.path.toStdString();
    // The value ends at the next parameter's name. An ampersand inside the XML is escaped, so it
    // cannot end the value early; the uploadUniqueId itself is not compared.
    const QString file = up.path.mid(head.size()).section("&uploadUniqueId=", 0, 0);
    // One decoding gives back the XML only while it holds no ampersand: that one travels as %2526
    // and would come out as %26.
    EXPECT_EQ(QUrl::fromPercentEncoding(file.toLatin1()), xmlText);
    // A fixed amount, so that the check does not rest only on comparing the upload with the
    // database's own output.
    EXPECT_TRUE(xmlText.contains("<TotalGrossAmount>2051.10</TotalGrossAmount>"));
    EXPECT_EQ(up.headers.value("authorization"), "Basic " + QByteArray("furnizor:p@rola").toBase64());
    // ID-77 is the text of <mesaj> in the first reply, which shows that the second phase asks
    // about the message just uploaded.
    EXPECT_EQ(server.requests[1].path, "/tecnet/xml_servlet_upload/data?username=furnizor&password=p@rola"
                                       "&http_message_type=HttpMsgMessageUploadedOk&nonEdiTecnet=true&idMessage=ID-77");
    // sent once: the second time is refused before any request
    dialogs.messages.clear();
    ASSERT_TRUE(w.runMenuItem("Transmitere factura prin TECNET"));
    EXPECT_EQ(dialogs.messages, QStringList{"Factura a fost deja transmisa! Nu este permisa retransmiterea!"});
    EXPECT_EQ(server.requests.size(), 2);
}

TEST_F(TecnetTest, TheQueryKeepsThePortalsEncodingAndReplies) {
    // an ampersand of the XML travels as %2526, a blank as %20, "<" as %3C
    const QString q = edi::tecnetEncode(edi::tecnetPhase1Query("<a>a & b</a>", "46357,5"));
    EXPECT_TRUE(q.contains("&uploaded_file=%3Ca%3Ea%20%2526%20b%3C/a%3E&uploadUniqueId=46357,5")) << q.toStdString();
    EXPECT_EQ(edi::tecnetEncode("Ș+=?"), "%C8%98+=?");
    // the texts the portal answers
    EXPECT_EQ(edi::tecnetReplyText("<r><m>ID-1</m></r>", 1), QString("ID-1"));
    EXPECT_EQ(edi::tecnetReplyText("<r>\n <m><id>ID-2</id></m>\n</r>", 1), QString("ID-2"));
    // An empty text means the reply was XML but named no message; nullopt, below, means it was not
    // XML at all. The sending shows a different error for each.
    EXPECT_EQ(edi::tecnetReplyText("<r><m/></r>", 1), QString());
    EXPECT_EQ(edi::tecnetReplyText("<r>ok</r>", 2), QString("ok"));
    EXPECT_EQ(edi::tecnetReplyText("<r><stare>OK</stare></r>", 2), QString("OK"));
    EXPECT_EQ(edi::tecnetReplyText("eroare interna", 1), std::nullopt);
}

TEST_F(TecnetTest, FailuresAreShownAndTheInvoiceStaysUnsent) {
    const QString faza = "TECNET proc=EdiTectnetDocTrimite, Error=fisierul nu a fost transmis faza ";
    // The number of requests tells how far the sending got: 0 when none reached the portal, 1 when
    // it stopped at the upload, 2 when the confirmation was asked for and not accepted. In the
    // last case "OK" is refused where "ok" passes, so the confirmation's letter case counts.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QString text;
        int requests;
    };
    for (const Case& c : std::vector<Case>{
             {"no account",
              [&] { db().execCommand("update firma_servicii_web set client_id = '2' where firma = 'TECNET'"); },
              "Contul TECNET (client_id 1) nu este configurat in tabela firma_servicii_web.", 0},
             {"untrusted certificate", [&] { env.set("QIR_WEB_CA_FILE", ""); },
              "eroare de apel server TECNET=Nu se poate contacta serviciul TECNET", 0},
             {"portal refuses",
              [&] {
                  server.answer = [](const FakeHttpsServer::Request&) {
                      return FakeHttpsServer::Reply{500, "text/plain", "x"};
                  };
              },
              "eroare de apel server TECNET=Serviciul TECNET a raspuns cu eroarea HTTP 500.", 1},
             {"portal silent",
              [&] {
                  server.silent = true;
                  // The limit appears in the expected text ("2 secunde"), so the two change
                  // together.
                  env.set("QIR_TECNET_TIMEOUT", "2");
              },
              "eroare de apel server TECNET=Serviciul TECNET nu a raspuns in 2 secunde.", 1},
             {"not XML", [&] { server.answer = [](const FakeHttpsServer::Request&) { return xml("eroare interna"); }; },
              "eroare incarcare raspuns XML de la server TECNET=eroare interna", 1},
             {"no message", [&] { portal("", "ok"); }, faza + "1", 1},
             {"not confirmed", [&] { portal("ID-9", "OK"); }, faza + "2", 2}}) {
        SCOPED_TRACE(c.what);
        // Everything a case may have changed is put back before the next one is arranged; a
        // missing reset would let one failure hide behind the previous one.
        db().execCommand("update firma_servicii_web set client_id = '1' where firma = 'TECNET'");
        env.set("QIR_WEB_CA_FILE", FakeSmtpServer::caFile().toUtf8());
        env.set("QIR_TECNET_TIMEOUT", "60");
        server.silent = false;
        portal("ID-77", "ok");
        server.requests.clear();
        dialogs.messages.clear();
        dialogs.errors.clear();
        c.arrange();
        auto& w = editor();
        EXPECT_FALSE(w.runMenuItem("Transmitere factura prin TECNET"));
        ASSERT_EQ(dialogs.errors.size(), 1);
        EXPECT_TRUE(dialogs.errorAt(0).startsWith(c.text)) << dialogs.errorAt(0).toStdString();
        // The password is part of the request's address, so an error text quoting that address
        // would show it.
        EXPECT_FALSE(dialogs.errorAt(0).contains("p@rola")) << "the password never shown";
        EXPECT_FALSE(dialogs.messages.contains("Factura transmisa!"));
        EXPECT_EQ(server.requests.size(), c.requests);
        EXPECT_FALSE(sent());
    }
}

// The order matters: DocProcess must leave the invoice unsent, EDINET then marks it, and TECNET is
// refused because of that mark, although another channel set it.
TEST_F(TecnetTest, TheOlderEditorSendsByTecnetEdinetAndDocProcess) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath("facturi");
    // The directory is stored with its closing slash; the invoice is expected in its "facturi"
    // folder, created above.
    db().execCommand("insert into config_edi (director_edi) values (:d)", {{"d", Value(dir.path() + "/")}});
    auto& w = form<TfrmClientFacturiInterne>();
    w.show({kData, "FactCI", kNr}, OpenMode::Modeless);
    ASSERT_TRUE(w.hasDocument());
    // DocProcess: a partner without account is shown, nothing marked
    ASSERT_TRUE(w.runMenuItem("Transmitere factura prin DocProcess"));
    EXPECT_EQ(dialogs.messages,
              QStringList{"err=Partenerul GAMA LOGISTIC SRL nu este configurat in tabela ws_docprocess. "
                          "Luati legatura cu QIR!"});
    EXPECT_FALSE(sent());
    // EDINET: the file written, the invoice marked
    dialogs.messages.clear();
    ASSERT_TRUE(w.runMenuItem("Transmitere factura prin EDINET"));
    EXPECT_EQ(dialogs.messages, QStringList{"Factura trimisa prin edinet"});
    EXPECT_TRUE(QFile::exists(dir.filePath("facturi/EF000002.xml")));
    EXPECT_TRUE(sent());
    // TECNET: refused on an invoice marked sent, no request
    dialogs.messages.clear();
    ASSERT_TRUE(w.runMenuItem("Transmitere factura prin TECNET"));
    EXPECT_EQ(dialogs.messages, QStringList{"Factura a fost deja transmisa! Nu este permisa retransmiterea!"});
    EXPECT_TRUE(server.requests.isEmpty());
}

} // namespace

namespace {

// TecNet's invoice sending and its order intake read one account row, whose
// password is stored encrypted: both send the password in clear, read through
// the one decrypting function; neither sends the stored text.
TEST_F(TecnetTest, TheSendingAndTheOrderIntakeReadOneAccountRow) {
    env.set("QIR_EDI_ORDERS_TIMEOUT", "20");
    const QString stored = db().scalar("select user_pass from firma_servicii_web where firma = 'TECNET'").asString();
    // Without this the search for "PGP" at the end would prove nothing, as the stored text might
    // not contain it.
    ASSERT_TRUE(stored.startsWith("-----BEGIN PGP MESSAGE-----"));
    // Replaces the usual portal, since the intake's download needs an answer of its own: an empty
    // list, hence no orders.
    server.answer = [](const FakeHttpsServer::Request& r) {
        if (r.path.contains("xml_servlet_download")) return xml("<messages/>");
        if (r.path.contains("GeneralHttpMsg")) return xml("<raspuns><mesaj>ID-77</mesaj></raspuns>");
        return xml("<raspuns>ok</raspuns>");
    };
    ASSERT_TRUE(editor().runMenuItem("Transmitere factura prin TECNET"));
    EXPECT_EQ(dialogs.messages, QStringList{"Factura transmisa!"});
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_TRUE(server.requests[0].path.contains("&password=p@rola&")) << server.requests[0].path.toStdString();

    edi::TecNetIntake intake(db(), "QIR");
    EXPECT_TRUE(intake.list().isEmpty());
    ASSERT_EQ(server.requests.size(), 3);
    // The intake sends the account as a form in the body, not in the path, so the values are
    // compared after percent-decoding.
    const QUrlQuery form(QString::fromUtf8(server.requests[2].body));
    EXPECT_EQ(form.queryItemValue("username", QUrl::FullyDecoded), "furnizor");
    EXPECT_EQ(form.queryItemValue("password", QUrl::FullyDecoded), "p@rola");
    // Covers all three requests, the two of the sending and the one of the intake, in path and
    // body alike.
    for (const auto& r : server.requests) {
        EXPECT_FALSE(r.body.contains("PGP")) << r.path.toStdString();
        EXPECT_FALSE(r.path.contains("PGP")) << r.path.toStdString();
    }
}

} // namespace
