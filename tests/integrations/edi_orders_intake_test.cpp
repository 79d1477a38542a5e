// Purchase orders taken in from TecNet (form posts, Base64 messages, marked
// downloaded) and ExpertSupp (multipart forms, JSON lists, confirmed with the
// MD5 of the text), against a fake HTTPS service on 127.0.0.1 whose forms
// are parsed strictly; MD5 and Base64 checked against their RFC vectors.
#include "documents/DocFixture.h"
#include "integrations/EdiOrderIntake.h"
#include "integrations/FrmEdiComenzi.h"
#include "support/FakeDialogs.h"
#include "support/FakeHttpsServer.h"
#include "support/FakeSmtpServer.h"
#include "support/ScopedEnv.h"
#include "support/TestSession.h"
#include <QNetworkProxy>
#include <QCryptographicHash>

using namespace qir;
using namespace qir::test;

namespace {

// Both arguments go into one arg call, so a %1 or %2 inside the description is not expanded again.
// They are inserted without XML escaping: a text with & or < would make the document malformed.
// The ILN and the EAN must equal the gln and cod_ean that SetUp writes.
QByteArray orderXml(const QString& nr, const QString& description = "Cablu") {
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?><Document-Order><Order-Header>)"
                          "<OrderNumber>%1</OrderNumber><OrderDate>2026-12-10</OrderDate></Order-Header><Order-Parties>"
                          "<Buyer><ILN>5940000000017</ILN></Buyer></Order-Parties><Order-Lines><Line><Line-Item>"
                          "<EAN>5941234567890</EAN><ItemDescription>%2</ItemDescription><OrderedQuantity>2"
                          "</OrderedQuantity></Line-Item></Line></Order-Lines></Document-Order>")
        .arg(nr, description)
        .toUtf8();
}

// The fields of a multipart form, in order; a malformed part fails the test.
QList<QPair<QByteArray, QByteArray>> multipart(const FakeHttpsServer::Request& r) {
    QList<QPair<QByteArray, QByteArray>> out;
    // The EXPECT checks here do not stop the function, so a missing boundary also needs the early
    // return below; it then gives back an empty list.
    const qsizetype at = r.contentType.indexOf("boundary=");
    EXPECT_TRUE(r.contentType.startsWith("multipart/form-data; boundary=")) << r.contentType.toStdString();
    if (at < 0) return out;
    // The 9 skips the length of "boundary=". In the body each delimiter is the declared boundary
    // with two dashes in front.
    const QByteArray boundary = "--" + r.contentType.mid(at + 9);
    EXPECT_TRUE(r.body.endsWith(boundary + "--\r\n")) << r.body.toStdString();
    QByteArray body = r.body;
    // Cuts the closing delimiter: the boundary plus the 4 characters of "--\r\n". What stays ends
    // with the line break that came before that delimiter, and the length of the last value below
    // allows for it.
    body.chop(boundary.size() + 4);
    qsizetype pos = 0;
    while (true) {
        const qsizetype start = body.indexOf(boundary + "\r\n", pos);
        if (start < 0) break;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", start);
        // Searching from headEnd, not after it, still handles an empty value: its delimiter begins
        // at headEnd + 4, which gives a length of 0. The last part finds no further delimiter, so
        // next is -1.
        const qsizetype next = body.indexOf("\r\n" + boundary, headEnd);
        const QByteArray head = body.mid(start + boundary.size() + 2, headEnd - start - boundary.size() - 2);
        const QByteArray prefix = "Content-Disposition: form-data; name=\"";
        // A part may carry just one header line; a Content-Type line of its own, for example,
        // fails here.
        EXPECT_TRUE(head.startsWith(prefix) && head.endsWith("\"") && !head.contains("\r\n")) << head.toStdString();
        // For the last part the 6 is the 4 characters of the blank line after the header plus the
        // 2 of the line break left at the end of the body. In the other parts next already stands
        // before that line break, so only the 4 come off.
        const QByteArray value =
            next < 0 ? body.mid(headEnd + 4, body.size() - headEnd - 6) : body.mid(headEnd + 4, next - headEnd - 4);
        out.append({head.mid(prefix.size(), head.size() - prefix.size() - 1), value});
        // Adding 2 steps over the line break, onto the next delimiter. After the last part the
        // position is the end of the body, so the next search finds nothing and the loop ends.
        pos = next < 0 ? body.size() : next + 2;
    }
    return out;
}

// The fields of a TecNet form post ("&name=value..."), in order, decoded.
QList<QPair<QString, QString>> formFields(const FakeHttpsServer::Request& r) {
    EXPECT_EQ(r.contentType, "application/x-www-form-urlencoded");
    // The leading & is required, and mid(1) drops it so that split gives no empty first piece.
    // Splitting comes before decoding, so a raw & inside a value would show up as an extra field.
    EXPECT_TRUE(r.body.startsWith("&")) << r.body.toStdString();
    QList<QPair<QString, QString>> out;
    for (const QByteArray& f : r.body.mid(1).split('&')) {
        const qsizetype eq = f.indexOf('=');
        EXPECT_GT(eq, 0) << f.toStdString();
        // Only the first = separates name and value. fromPercentEncoding leaves a + as it is, so a
        // space sent as + would not compare equal to a space.
        out.append({QString::fromUtf8(f.left(eq)), QUrl::fromPercentEncoding(f.mid(eq + 1))});
    }
    return out;
}

QString field(const QList<QPair<QString, QString>>& fields, const QString& name) {
    for (const auto& [n, v] : fields)
        if (n == name) return v;
    return "<none>";
}

// A test stores the service row with account(), sets server.answer, then drives a form and checks
// its rows, the recorded requests, the dialogs and the database. Without account() the service
// counts as not configured, which two tests rely on.
class EdiOrdersTest : public LedgerDbTest {
protected:
    TestSession ts;
    FakeDialogs dialogs;
    ScopedEnv env;
    FakeHttpsServer server;
    void SetUp() override {
        LedgerDbTest::SetUp();
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        ts.session.configureAll(settings());
        ts.profile().gEmitent = "QIR";
        // The HTTPS client needs this CA file to accept the server's certificate;
        // TecNetFailuresAreNamed empties the variable to make the call itself fail.
        env.set("QIR_WEB_CA_FILE", FakeSmtpServer::caFile().toUtf8());
        env.set("QIR_EDI_ORDERS_TIMEOUT", "20");
        // Must be the same key that account() passes to o_secret_cripteaza, otherwise the stored
        // password cannot be read back.
        env.set("QIR_SECRET_KEY", "cheia-testului");
        // Ties the buyer and the article in orderXml to existing records, by the same GLN and EAN
        // codes.
        db().execCommand("update partener set gln = '5940000000017' where partener = 'GAMA LOGISTIC SRL'");
        db().execCommand("update articol set cod_ean = '5941234567890' where articol = 'Cablu Electrice nr. 8 (D1)'");
    }
    void TearDown() override {
        // The forms go first, before the base class takes down its part of the fixture.
        destroyAllForms();
        LedgerDbTest::TearDown();
    }
    void account(const QString& firma, const QString& pass) {
        db().execCommand("delete from firma_servicii_web where firma = :f", {{"f", Value(firma)}});
        db().execCommand("insert into firma_servicii_web (firma, user_name, user_pass, adresa_ip, protocol_transmisie) "
                         "values (:f, 'edi', o_secret_cripteaza(:p, 'cheia-testului'), :a, 'https')",
                         {{"f", Value(firma)}, {"p", Value(pass)}, {"a", Value(server.address("/api").mid(8))}});
    }
    int orders(const QString& nr) {
        return db()
            .scalar("select count(*) from doc where tip_doc = 'Cmd_C' and purchase_order_no = :n", {{"n", Value(nr)}})
            .asInt();
    }
    // Builds the expected row message from the stored document, since date and number are known
    // only after the order is taken in. Call it after the import, not before.
    QString orderText(const QString& nr) {
        const Result r = db().exec(
            "select data_doc, nr_doc from doc where tip_doc = 'Cmd_C' and purchase_order_no = :n", {{"n", Value(nr)}});
        return QStringLiteral("Comanda preluata in QIR, data = %1, nr = %2")
            .arg(r.value(0, 0).asDate().toString("dd.MM.yyyy"), r.value(0, 1).asString());
    }
};

TEST(EdiOrderDigests, Md5AndBase64MatchTheirRfcVectors) {
    // RFC 1321 appendix A.5
    for (const auto& [text, md5] : std::vector<std::pair<QString, QByteArray>>{
             {"", "D41D8CD98F00B204E9800998ECF8427E"},
             {"a", "0CC175B9C0F1B6A831C399E269772661"},
             {"abc", "900150983CD24FB0D6963F7D28E17F72"},
             {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
             {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
             {QStringLiteral("Comandă ștearsă"), "5DF32313391A3DF5DFD0DCE5D21C5A19"}}) // over the UTF-8 bytes
        EXPECT_EQ(edi::md5Utf8(text), md5) << text.toStdString();
    // RFC 4648 section 10, as the TecNet messages are read
    for (const auto& [plain, b64] :
         std::vector<std::pair<QByteArray, QByteArray>>{{"", ""},
                                                        {"f", "Zg=="},
                                                        {"fo", "Zm8="},
                                                        {"foo", "Zm9v"},
                                                        {"foob", "Zm9vYg=="},
                                                        {"fooba", "Zm9vYmE="},
                                                        {"foobar", "Zm9vYmFy"},
                                                        {QStringLiteral("Țară").toUtf8(), "yJphcsSD"}}) {
        // Encoding checks the table itself; decoding then runs in the strict mode, which stops at
        // an illegal character instead of skipping it.
        EXPECT_EQ(plain.toBase64(), b64);
        EXPECT_EQ(*QByteArray::fromBase64Encoding(b64, QByteArray::AbortOnBase64DecodingErrors), plain);
    }
    // Text before the XML declaration and after the closing tag is dropped, as needed for messages
    // wrapped in other text.
    EXPECT_EQ(edi::tecNetOrderText("junk<?xml a?><Document-Order>x</Document-Order>tail"),
              "<?xml a?><Document-Order>x</Document-Order>");
    EXPECT_EQ(edi::tecNetOrderText("<Document-Order>x</Document-Order>"), "<Document-Order>x</Document-Order>");
    // With no closing tag the result is the first 16 characters: the same as a not-found position
    // of -1 plus the 17 characters of "</Document-Order>". This pins the present result for such
    // input.
    EXPECT_EQ(edi::tecNetOrderText("<?xml version='1.0'?><Alt/>"), "<?xml version='1");
    // First means first in the text. A parsed QJsonObject would not show this, as it keeps its
    // keys sorted and would put "documents" ahead of "error" in both examples.
    EXPECT_EQ(edi::firstJsonMember(R"( {"error": false, "documents": []})"), "error");
    EXPECT_EQ(edi::firstJsonMember(R"({"documents": [], "error": false})"), "documents");
    // A top-level array has no member name, so the answer is empty.
    EXPECT_EQ(edi::firstJsonMember("[1]"), "");
}

TEST_F(EdiOrdersTest, ExpertSuppOrdersAreTakenInAndConfirmedWithTheirMd5) {
    account("ExpertSupp", "cheie&1");
    const QByteArray good = orderXml("PO-E1", QStringLiteral("Cablu ștefan"));
    server.answer = [&](const FakeHttpsServer::Request& r) -> FakeHttpsServer::Reply {
        // Parsing at the top puts each request, the confirmation included, through the strict form
        // checks.
        const auto f = multipart(r);
        // One id is a JSON number and the other a string; both forms have to be accepted.
        if (r.path == "/api/ListDocuments")
            return {200, "application/json",
                    R"({"error": false, "documents": [{"documentId": 101}, {"documentId": "102"}]})"};
        // The id is read as the second field, after the key. Document 102 gets an unclosed tag, so
        // its row must end in an error while 101 goes through.
        if (r.path == "/api/DownloadDocument")
            return {200, "text/plain", f.value(1).second == "101" ? good : QByteArray("<Document-Order>")};
        return {200, "application/json", R"({"error": false})"};
    };
    auto& w = form<TfrmComenziEdiExpertSupp>();
    w.preluareComenzi();
    ASSERT_EQ(w.rows().size(), 2);
    EXPECT_EQ(w.rows()[0].idComanda, "101");
    EXPECT_EQ(w.rows()[0].mesajPreluare, orderText("PO-E1") + " confirmata");
    EXPECT_EQ(w.rows()[1].mesajPreluare, "Mesajul ORDERS nu este un document XML valid");
    EXPECT_TRUE(w.logText().contains("documentId")) << w.logText().toStdString();
    // list, download, confirmation, download (only the order taken in is confirmed)
    ASSERT_EQ(server.requests.size(), 4);
    EXPECT_EQ(server.requests[3].path, "/api/DownloadDocument");
    const auto list = multipart(server.requests[0]);
    // Multipart values travel unencoded, so the & in the key must arrive unchanged. The key is the
    // stored password; no user name is sent.
    EXPECT_EQ(list, (QList<QPair<QByteArray, QByteArray>>{{"key", "cheie&1"}, {"documentType", "ORDERS"}}));
    const auto confirm = multipart(server.requests[2]);
    EXPECT_EQ(server.requests[2].path, "/api/ConfirmDocument");
    // The digest is computed here from the exact bytes served, in upper-case hex, so any change of
    // encoding between download and hashing would show.
    EXPECT_EQ(confirm, (QList<QPair<QByteArray, QByteArray>>{
                           {"key", "cheie&1"},
                           {"documentId", "101"},
                           {"md5", QCryptographicHash::hash(good, QCryptographicHash::Md5).toHex().toUpper()}}));
    // The line keeps the description from the order, not the name of the article matched by EAN.
    EXPECT_EQ(db().scalar("select detaliu_articol from doc_poz where purchase_order_no_poz = 'PO-E1'").asString(),
              QStringLiteral("Cablu ștefan"));
    // the same document listed again (a lost confirmation): refused, one order
    w.preluareComenzi();
    EXPECT_TRUE(w.rows()[0].mesajPreluare.contains("a fost deja preluata")) << w.rows()[0].mesajPreluare.toStdString();
    EXPECT_EQ(orders("PO-E1"), 1);
}

// Each bad list reply must raise one error dialog and leave nothing recorded. The first case is
// valid JSON with error false, refused only because "error" is not the first member.
TEST_F(EdiOrdersTest, ExpertSuppRefusalsStopWithTheirText) {
    struct Case {
        const char* what;
        QByteArray list;
        int status;
        QString text;
    };
    account("ExpertSupp", "k");
    auto& w = form<TfrmComenziEdiExpertSupp>();
    for (const Case& c :
         std::vector<Case>{{"error first missing", R"({"documents": [{"documentId": 1}], "error": false})", 200,
                            "mesaj json nu contine tag-ul \"error\""},
                           {"not json", "<html/>", 200, "mesaj json nu contine tag-ul \"error\""},
                           {"error true", R"({"error": true})", 200, "mesaj json are eroare"},
                           {"server error", "x", 500, "eroare de apel (urlList) server ExpertSupp="}}) {
        SCOPED_TRACE(c.what);
        // Cleared on each pass because exactly one error is expected per case.
        dialogs.errors.clear();
        server.answer = [&](const FakeHttpsServer::Request&) {
            return FakeHttpsServer::Reply{c.status, "application/json", c.list};
        };
        EXPECT_FALSE(runGuarded([&] { w.preluareComenzi(); }));
        ASSERT_EQ(dialogs.errors.size(), 1);
        // Only the beginning is compared, as details may follow the fixed text.
        EXPECT_TRUE(dialogs.errorAt(0).startsWith(c.text)) << dialogs.errorAt(0).toStdString();
    }
    // The same form is used again after the row is gone, so the settings have to be read at each
    // call and not kept from the earlier ones.
    db().execCommand("delete from firma_servicii_web where firma = 'ExpertSupp'");
    dialogs.errors.clear();
    EXPECT_FALSE(runGuarded([&] { w.preluareComenzi(); }));
    EXPECT_EQ(dialogs.errors, QStringList{"Serviciul Edi ExpertSupp nu este configurat."});
    EXPECT_EQ(db().scalar("select count(*) from edi_cmd_c_preluata").asInt(), 0);
}

// Listing and taking in are separate steps here: getListaMesaje fills the rows and preiaComenzi
// works through them. All requests go to one path, and http_message_type tells them apart.
TEST_F(EdiOrdersTest, TecNetOrdersAreListedDownloadedInBase64AndMarked) {
    account("TECNET", "p&ss=1");
    server.answer = [&](const FakeHttpsServer::Request& r) -> FakeHttpsServer::Reply {
        EXPECT_EQ(r.path, "/api/xml_servlet_download/data");
        const auto f = formFields(r);
        const QString type = field(f, "http_message_type");
        // Of the four messages only 11 and 13 may become rows: 12 has another type and 14 has the
        // type in lower case, so the comparison is case-sensitive.
        if (type == "HttpMsgListOfMessagesToDownload")
            return {200, "text/xml",
                    R"(<messages><message messageType="ORDERS" id="11"/><message messageType="INVOIC" id="12"/>)"
                    R"(<message messageType="orders" id="14"/><message messageType="ORDERS" id="13"/></messages>)"};
        if (type == "GeneralHttpMsg") {
            // The order sits between other words and the whole text is then encoded, so the client
            // must decode first and cut out the XML afterwards.
            const QByteArray order =
                orderXml(field(f, "idMessage") == "11" ? "PO-T1" : "PO-T3", QStringLiteral("Țară"));
            return {200, "text/plain", ("antet " + order + " coada").toBase64()};
        }
        // the mark of message 13 fails
        return {field(f, "idMessage") == "13" ? 500 : 200, "text/plain", "OK"};
    };
    auto& w = form<TfrmComenziEdiTecNet>();
    w.getListaMesaje();
    ASSERT_EQ(w.rows().size(), 2);
    EXPECT_EQ(w.rows()[0].idComanda, "11");
    EXPECT_EQ(w.rows()[1].idComanda, "13");
    const auto list = formFields(server.requests[0]);
    EXPECT_EQ(list, (QList<QPair<QString, QString>>{{"username", "edi"},
                                                    {"password", "p&ss=1"},
                                                    {"http_message_type", "HttpMsgListOfMessagesToDownload"},
                                                    {"retailerId", "-666"},
                                                    {"nonEdiTecnet", "true"}}));
    // Looks at the raw body because formFields has already decoded the values: & must travel as
    // %26 and = as %3D.
    EXPECT_TRUE(server.requests[0].body.contains("password=p%26ss%3D1")) << "values are encoded";
    // Drops the list request, so the indexes below start at the first download.
    server.requests.clear();
    w.preiaComenzi();
    // The suffix appears only when the mark succeeded. Message 13 is answered with 500 at that
    // step, yet its order stays saved and its row shows the plain text.
    EXPECT_EQ(w.rows()[0].mesajPreluare, orderText("PO-T1") + " (mesaj sters)");
    EXPECT_EQ(w.rows()[1].mesajPreluare, orderText("PO-T3"));
    // Two requests per message, in the order download 11, mark 11, download 13, mark 13.
    ASSERT_EQ(server.requests.size(), 4);
    const auto download = formFields(server.requests[0]);
    EXPECT_EQ(download, (QList<QPair<QString, QString>>{{"username", "edi"},
                                                        {"password", "p&ss=1"},
                                                        {"http_message_type", "GeneralHttpMsg"},
                                                        {"idMessage", "11"},
                                                        {"retailerId", "-666"},
                                                        {"nonEdiTecnet", "true"},
                                                        {"messageType", "ORDERS"}}));
    EXPECT_EQ(field(formFields(server.requests[1]), "http_message_type"), "HttpMsgMessageDownloadedOk");
    EXPECT_EQ(db().scalar("select detaliu_articol from doc_poz where purchase_order_no_poz = 'PO-T1'").asString(),
              QStringLiteral("Țară"));
    // message 13, not marked, comes again: refused, still one order
    w.preiaComenzi();
    EXPECT_TRUE(w.rows()[1].mesajPreluare.contains("a fost deja preluata")) << w.rows()[1].mesajPreluare.toStdString();
    EXPECT_EQ(orders("PO-T3"), 1);
    // The failed mark and the refused duplicate are reported in the row text, not through an error
    // dialog.
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("\n").toStdString();
}

// Three failures in the order a call meets them by depth: no settings, an answer that is not
// complete XML, and a connection that fails. Each has its own message.
TEST_F(EdiOrdersTest, TecNetFailuresAreNamed) {
    auto& w = form<TfrmComenziEdiTecNet>();
    EXPECT_FALSE(runGuarded([&] { w.getListaMesaje(); }));
    EXPECT_EQ(dialogs.errors, QStringList{"Serviciul Edi TecNet nu este configurat."});
    account("TECNET", "p");
    server.answer = [](const FakeHttpsServer::Request&) {
        return FakeHttpsServer::Reply{200, "text/xml", "<messages><m"};
    };
    dialogs.errors.clear();
    EXPECT_FALSE(runGuarded([&] { w.getListaMesaje(); }));
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errorAt(0).startsWith("eroare incarcare raspuns XML de la server TECNET="))
        << dialogs.errorAt(0).toStdString();
    // The server still gives the broken XML, but without the CA file the call fails before any
    // answer is parsed, so the message changes to the call error.
    env.set("QIR_WEB_CA_FILE", "");
    dialogs.errors.clear();
    EXPECT_FALSE(runGuarded([&] { w.getListaMesaje(); }));
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errorAt(0).startsWith("eroare de apel server TECNET=")) << dialogs.errorAt(0).toStdString();
}

} // namespace
