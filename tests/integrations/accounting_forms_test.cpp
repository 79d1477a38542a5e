// The accounting-forms service (SOAP 1.2) against a fake on 127.0.0.1: the
// short balance sheet asked with the service's account and written whole,
// or, on a fault, silence past the time-out or an unreachable service, the
// operator's text and the earlier file untouched. And the loader of
// tab-delimited files: the header skipped, the lines kept as they are, the
// encodings, the refusals, and the table replaced all or nothing.
#include "core/Connection.h"
#include "integrations/AccountingForms.h"
#include "support/FakeDialogs.h"
#include "support/FakeSoapServer.h"
#include "support/ScopedEnv.h"
#include "support/TestDb.h"
#include <QNetworkProxy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::test;

namespace {

// Also the namespace of the fault's Code, Reason and Detail below, which belong to SOAP 1.2; a
// SOAP 1.1 fault is built from differently named parts.
const QString kSoap12 = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
const QString kFormsNs = QStringLiteral("http://formulare.contab.qir/");

// A file that cannot be opened reads as the marker, not as empty bytes, so a comparison tells a
// missing file from an empty one. None of the contents expected in these tests equals the marker.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<lipsa>");
}
// WriteOnly truncates, so the earlier content goes. The ASSERT leaves this function alone: the
// failure is recorded, but the calling test runs on. The bytes are flushed when f is closed at the
// end of the scope, before the code under test opens the file.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Points the web_service row at the fixture's own server, so the client finds its address and
// account through the table, as in use. gtest builds a new fixture for each test, so the server,
// the recorded dialogs and the directory are not shared between tests.
class AccountingFormsTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // Holds for the whole process and is not undone here. It keeps a configured proxy from
        // standing between the client and the loopback server.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        // Must stay the same text as the key handed to o_web_service_seteaza_parola below, since
        // the first test expects the stored password to reach the request in clear.
        env.set("QIR_SECRET_KEY", "cheia-testului");
        ASSERT_TRUE(dir.isValid());
        db().execCommand(
            "insert into web_service (web_service, wsdl_address, user_name) values ('QirContabFormulare', :a, "
            "'contabil')",
            {{"a", server.url(QStringLiteral("/QirContabFormulare/QirContabFormulareWebService"))}});
        // The password holds the characters XML reserves, so a client that pasted it unescaped
        // into the envelope would send a broken message instead of the text the first test reads
        // back.
        db().exec("select o_web_service_seteaza_parola('QirContabFormulare', 'secret<&>', 'cheia-testului')");
    }
    // The file travels as Base64 inside an unqualified "return" element, while its parent is in
    // the service's namespace. Base64 is plain ASCII, so fromLatin1 loses nothing. Declaring ns2
    // first gives the parent that prefix instead of one invented by the writer.
    static QByteArray balanceAnswer(const QByteArray& file) {
        return FakeSoapServer::envelope(kSoap12, [&](QXmlStreamWriter& w) {
            w.writeNamespace(kFormsNs, QStringLiteral("ns2"));
            w.writeStartElement(kFormsNs, QStringLiteral("bilantScurtResponse"));
            w.writeTextElement(QStringLiteral("return"), QString::fromLatin1(file.toBase64()));
            w.writeEndElement();
        });
    }
    // The client is made here and passed in so that its time-out can be shortened: the failure
    // cases give 400 ms, the others keep a full minute.
    bool balance(const QString& file, int timeoutMs = 60000) {
        QirContabFormulareClient client;
        client.channel().setTimeoutMs(timeoutMs);
        return fisierBilantScurt(db(), 2025, QStringLiteral("12"), file, &client);
    }

    ScopedEnv env;
    FakeDialogs dialogs;
    FakeSoapServer server;
    QTemporaryDir dir;
};

TEST_F(AccountingFormsTest, TheShortBalanceSheetIsAskedWithTheServiceAccountAndWrittenWhole) {
    QByteArray pdf("%PDF-1.4\n");
    // Covers the 256 byte values, among them NUL, CR, LF and those above 127, so a conversion to
    // text anywhere on the way to the disk would change the file and fail the comparison.
    for (int i = 0; i < 256; ++i) pdf.append(char(i));
    server.handler = [&](const ReceivedRequest&) {
        return SoapReply{200, "application/soap+xml; charset=utf-8", balanceAnswer(pdf)};
    };
    const QString file = dir.filePath("bilant.pdf");
    ASSERT_TRUE(balance(file)) << dialogs.messages.join("|").toStdString();
    EXPECT_EQ(readFile(file), pdf);
    // Exactly one request also means that the client fetched no service description before its
    // call. It is an ASSERT because first() below needs a non-empty list.
    ASSERT_EQ(server.requests.size(), 1);
    // A reference into the server's list. It is used up before the hello call further down, which
    // adds a request and may move the elements.
    const ReceivedRequest& r = server.requests.first();
    EXPECT_EQ(r.headers.value("content-type"), "application/soap+xml; charset=UTF-8");
    // SOAP 1.2 has no SOAPAction header; that one belongs to the 1.1 binding over HTTP.
    EXPECT_FALSE(r.headers.contains("soapaction"));
    EXPECT_EQ(envelopeSchemaErrors(r.body, true), "");
    EXPECT_FALSE(envelopeSchemaErrors(r.body, false).isEmpty()); // not a SOAP 1.1 envelope
    const XmlNode* op = r.operation();
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->name + " " + op->ns, "bilantScurt " + kFormsNs);
    // Comparing lists checks the order of the parameters as well as their names.
    EXPECT_EQ(op->childNames(), QStringList({"user", "pass", "dataBase", "an", "perioada"}));
    for (const XmlNode& p : op->children) EXPECT_TRUE(p.ns.isEmpty()) << p.name.toStdString(); // unqualified
    EXPECT_EQ(op->childText("user") + " " + op->childText("pass") + " " + op->childText("an") + " " +
                  op->childText("perioada"),
              "contabil secret<&> 2025 12");
    // The name is asked of the connection, so the test does not depend on what the test database
    // is called.
    EXPECT_EQ(op->childText("dataBase"), db().scalar("select current_database()").asString());
    // the short "hello" of the contract
    server.handler = [](const ReceivedRequest& r) {
        return SoapReply{200, "application/soap+xml", FakeSoapServer::envelope(kSoap12, [&](QXmlStreamWriter& w) {
                             w.writeStartElement(kFormsNs, QStringLiteral("helloResponse"));
                             w.writeTextElement(QStringLiteral("return"), "Hello " + r.operation()->childText("name"));
                             w.writeEndElement();
                         })};
    };
    // This client gets its address directly and no connection, so the call does not go through the
    // web_service row. The answer is built from the received "name", which proves that the
    // argument arrived.
    QirContabFormulareClient client;
    client.channel().setAddress(server.url());
    EXPECT_EQ(client.hello("Ana"), "Hello Ana");
}

TEST_F(AccountingFormsTest, AFailureShowsItsTextAndLeavesTheEarlierFile) {
    // The order of the cases matters. "unreachable" overwrites the stored address and
    // "unconfigured" deletes the row, and neither is undone, so they stay last and in this order:
    // with the row gone, the update would change nothing and the unreachable case would show the
    // other message.
    struct Case {
        const char* what;
        std::function<SoapReply(const ReceivedRequest&)> reply;
        bool unreachable, unconfigured;
        const char* want;
    };
    const std::vector<Case> cases = {
        {"fault",
         [](const ReceivedRequest&) {
             // The Reason carries a bare Java class name and the readable sentence sits in Detail.
             // The expected text is the latter, so the client has to look into Detail first, and
             // has to read the body in spite of the HTTP status 500.
             return SoapReply{500, "application/soap+xml", FakeSoapServer::envelope(kSoap12, [](QXmlStreamWriter& w) {
                                  w.writeStartElement(kSoap12, "Fault");
                                  w.writeStartElement(kSoap12, "Code");
                                  w.writeTextElement(kSoap12, "Value", "S:Receiver");
                                  w.writeEndElement();
                                  w.writeStartElement(kSoap12, "Reason");
                                  w.writeTextElement(kSoap12, "Text", "java.lang.Exception");
                                  w.writeEndElement();
                                  w.writeStartElement(kSoap12, "Detail");
                                  w.writeStartElement(kFormsNs, "Exception");
                                  w.writeTextElement("message", "Perioada 12/2025 nu este inchisa");
                                  w.writeEndElement();
                                  w.writeEndElement();
                                  w.writeEndElement();
                              })};
         },
         false, false, "Perioada 12/2025 nu este inchisa"},
        {"raspuns stricat",
         [](const ReceivedRequest&) {
             // The HTTP status is 200, so the failure can be told from the body alone.
             return SoapReply{200, "text/plain", "nu este xml"};
         },
         false, false, "Raspunsul serviciului QirContabFormulare nu este un mesaj SOAP valid."},
        {"tacere",
         [](const ReceivedRequest&) {
             // The time-out of this run is 400 ms, yet the text says 1: the wait is told in whole
             // seconds and does not fall to 0.
             return SoapReply{200, {}, {}, true};
         },
         false, false, "Serviciul QirContabFormulare nu a raspuns in 1 secunde."},
        {"inaccesibil", nullptr, true, false,
         "Nu se poate contacta serviciul QirContabFormulare (127.0.0.1): conexiunea a fost refuzata (serviciul nu "
         "ruleaza sau portul este gresit)."},
        {"neconfigurat", nullptr, false, true,
         "In tabela web_service nu este configurat serviciul \"QirContabFormulare\"."},
    };
    const QString file = dir.filePath("bilant.pdf");
    for (const Case& c : cases) {
        writeFile(file, "bilantul de luna trecuta");
        server.handler = c.reply;
        if (c.unreachable) {
            // A server is started just to obtain an address that was really in use, then
            // destroyed, so that the connection is refused at once instead of running into the
            // time-out. The address has to be copied before reset().
            auto gone = std::make_unique<FakeSoapServer>();
            const QString address = gone->url();
            gone.reset();
            db().execCommand("update web_service set wsdl_address = :a", {{"a", address}});
        }
        if (c.unconfigured) db().execCommand("delete from web_service");
        dialogs.messages.clear();
        EXPECT_FALSE(balance(file, 400)) << c.what;
        // The whole list is compared, so a second message for the same failure would fail the case
        // too.
        EXPECT_EQ(dialogs.messages, QStringList{c.want}) << c.what;
        EXPECT_EQ(readFile(file), "bilantul de luna trecuta") << c.what;
    }
}

TEST_F(AccountingFormsTest, TheTextFileLoader) {
    struct Case {
        const char* what;
        QByteArray bytes;
        bool result;
        QStringList rows;
    };
    // Empty columns stay, CR goes with the line end, and a last line without an end still counts.
    // The UTF-16 bytes need their explicit length of 14, since a plain literal would stop at the
    // first NUL. The last literal is split because "a" right after \x9B would be read as one more
    // hex digit.
    const std::vector<Case> cases = {
        {"doar antet", "cod\tdenumire\n", false, {}},
        {"trei linii", "cod\tdenumire\nA1\tSurub M8\nB2\t\tgol\n", true, {"A1\tSurub M8", "B2\t\tgol"}},
        {"CRLF fara sfarsit de linie", "h\r\nx\r\ny", true, {"x", "y"}},
        {"UTF-8 cu BOM", "\xEF\xBB\xBFh\nro\xC8\x99u\n", true, {"ro\u0219u"}},
        {"UTF-16LE", QByteArray("\xFF\xFEh\0\n\0a\0\t\0b\0\n\0", 14), true, {"a\tb"}},
        {"UTF-8 fara BOM",
         "h\n\xC8\x9B"
         "ar\xC4\x83\n",
         true,
         {"\u021Bar\u0103"}},
    };
    const QString file = dir.filePath("date.txt");
    for (const Case& c : cases) {
        writeFile(file, c.bytes);
        dialogs.messages.clear();
        EXPECT_EQ(fncPreluareFisierTabDelimited(db(), file, false, "tmp_preluare"), c.result) << c.what;
        EXPECT_EQ(dialogs.messages,
                  c.result ? QStringList() : QStringList{"Fisierul nu contine date sau este intr-un format eronat."})
            << c.what;
        QStringList rows;
        // ctid is the physical place of a row in PostgreSQL; in a freshly filled table it follows
        // the order of insertion. The query must also work after the header-only case, so that
        // refusal leaves a readable, empty table.
        const Result r = db().exec("select rand from tmp_preluare order by ctid");
        for (int i = 0; i < r.rowCount(); ++i) rows << r.value(i, 0).asString();
        EXPECT_EQ(rows, c.rows) << c.what;
    }
    // the file chosen by the operator; cancelled: nothing changes
    writeFile(file, "h\nales\n");
    dialogs.fileAnswers.enqueue(file);
    // With true the operator is asked, and the answer wins over the name passed in: "altul.txt"
    // was not written by this test.
    EXPECT_TRUE(fncPreluareFisierTabDelimited(db(), "altul.txt", true, "tmp_preluare"));
    EXPECT_EQ(db().scalar("select string_agg(rand, ',') from tmp_preluare").asString(), "ales");
    // A null string stands for a cancelled dialog.
    dialogs.fileAnswers.enqueue(QString());
    EXPECT_FALSE(fncPreluareFisierTabDelimited(db(), file, true, "tmp_preluare"));
    // refused before anything changes: a name that is not a plain table name, a file that cannot be read
    for (const auto& [name, path, text] : {std::tuple{"tmp_preluare; drop table doc", file,
                                                      "Numele tabelei \"tmp_preluare; drop table doc\" nu este valid"},
                                           std::tuple{"tmp_preluare", dir.filePath("lipsa.txt"), "Fisierul "}}) {
        try {
            // A refusal of this kind is thrown, unlike the empty file above, which gives false and
            // a message. Reaching the next line is therefore a failure.
            fncPreluareFisierTabDelimited(db(), path, false, name);
            ADD_FAILURE() << name;
        } catch (const UserError& e) {
            EXPECT_TRUE(e.text().startsWith(text)) << e.text().toStdString();
        }
    }
    // a missing file is told in Romanian, naming the file
    try {
        fncPreluareFisierTabDelimited(db(), dir.filePath("lipsa.txt"), false, "tmp_preluare");
        ADD_FAILURE() << "lipsa.txt";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), QString("Fisierul %1 nu poate fi citit: fisierul nu exista").arg(dir.filePath("lipsa.txt")));
    }
    // Still the row of the chosen file: the cancelled and the refused calls changed nothing, and
    // the text after the semicolon in the bad name was not run.
    EXPECT_EQ(db().scalar("select string_agg(rand, ',') from tmp_preluare").asString(), "ales");
    // all or nothing: a table that cannot be replaced keeps its rows
    db().execCommand("create view tmp_preluare_vedere as select * from tmp_preluare");
    writeFile(file, "h\nnou\n");
    // The view created above depends on the table, and PostgreSQL refuses to drop a table that
    // another object depends on, so the replacement fails midway.
    EXPECT_ANY_THROW(fncPreluareFisierTabDelimited(db(), file, false, "tmp_preluare"));
    // Besides the kept row, this shows that the connection still takes commands after the failure.
    EXPECT_EQ(db().scalar("select string_agg(rand, ',') from tmp_preluare").asString(), "ales");
}

} // namespace
