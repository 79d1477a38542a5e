// The invoice sent by EDI from the editor's "Alte Functiuni" menu: the EDINET
// and ExpertSupp files in their folders, the ExpertSupp upload to a fake
// HTTPS service, DocProcess to a fake FTP server (and the SFTP transfer's
// form), the DocProcess XML preview of an invoice and of a delivery note.
// Every file's key fields and totals are checked against the database; every
// failure gives its text and leaves nothing sent.
#include "app/door/WindowRegistry.h"
#include "delivery/FrmAVZ_C.h"
#include "documents/DocFixture.h"
#include "integrations/EdiSend.h"
#include "integrations/FrmProcEdi.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "support/FakeDialogs.h"
#include "support/FakeFtpServer.h"
#include "support/FakeHttpsServer.h"
#include "support/FakeSftpServer.h"
#include "support/FakeSmtpServer.h"
#include "support/ScopedEnv.h"
#include "support/TestSession.h"
#include <QCryptographicHash>
#include <QDir>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using namespace qir;
using namespace qir::test;

namespace {

// total() and dataEdi() spell this number out again in their SQL, so a change here alone would
// make them read a different invoice from the one open() shows.
const QString kNr = QStringLiteral("EF000002");
// expectInvoice() and the SQL in the tests repeat this date as the text 2026-12-01; they have to
// change together.
const QDate kData(2026, 12, 1);

// The text of the first element `name` of an XML document.
QString xmlText(const QString& xml, const QString& name) {
    QXmlStreamReader r(xml);
    while (!r.atEnd())
        if (r.readNextStartElement() && r.name() == name) return r.readElementText();
    return QStringLiteral("<none>");
}
// Walks the document as xmlText() does. A parse error also makes atEnd() true, so for broken XML
// the result is the count up to the error, not a failure of its own.
int xmlCount(const QString& xml, const QString& name) {
    QXmlStreamReader r(xml);
    int n = 0;
    while (!r.atEnd())
        if (r.readNextStartElement() && r.name() == name) ++n;
    return n;
}

// A file that cannot be opened gives a marker instead of an empty array, so a missing file is not
// mistaken for an empty one and shows up as such in the output of a failed check.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class InvoiceEdiTest : public DocDbTest {
protected:
    // The state shared by all the tests below: the session the windows run in, the recorded
    // dialogs, a temporary folder that stands for the partner's EDI folder, and the environment
    // settings. The derived fixtures add their fake server and its account on top of this.
    TestSession ts;
    FakeDialogs dialogs;
    QTemporaryDir temp;
    ScopedEnv env;

    void setEnv(const char* name, const QByteArray& value) { env.set(name, value); }
    void SetUp() override {
        // The base fixture comes first because everything after it already uses settings() and
        // db().
        DocDbTest::SetUp();
        // Qt connections of this process go out directly, so a configured proxy cannot catch the
        // requests meant for the local fake servers.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        ASSERT_TRUE(temp.isValid());
        ts.session.configureAll(settings());
        ts.profile().gEmitent = "QIR";
        // a retailer with its GLN and an address with a multi-byte letter
        db().execCommand("update partener set gln = '5940000000017', adresa = 'Str. Ștefan cel Mare 5' "
                         "where partener = 'GAMA LOGISTIC SRL'");
        // This partner is the buyer of the delivery note in the preview test, which expects this
        // GLN as the first ILN of the note's XML.
        db().execCommand("update partener set gln = '5940000000024' where partener = 'MICRO IMPEX SRL'");
    }
    // The windows are destroyed while the base fixture is still up, since they work on its data;
    // the order of the two calls matters.
    void TearDown() override {
        destroyAllForms();
        DocDbTest::TearDown();
    }
    // Shows the invoice modeless, so the call returns at once and the test can drive the window
    // through runMenuItem(). Tests that change the database call it afterwards, so that the window
    // is opened on the changed data.
    TfrmClientFacturiInterne_pg& open(const QString& nr = kNr) {
        auto& w = form<TfrmClientFacturiInterne_pg>();
        w.show({kData, "FactCI", nr}, OpenMode::Modeless);
        return w;
    }
    // The column name is pasted into the SQL text, not bound, so pass only a numeric column of
    // doc. The result is text with two decimals and a plain dot, without padding: 2051.1 gives
    // "2051.10" and 0 gives "0.00".
    QString total(const char* column) {
        return db()
            .scalar(QStringLiteral("select to_char(round(%1, 2), 'FM999999990.00') from doc "
                                   "where data_doc = '2026-12-01' and tip_doc = 'FactCI' and nr_doc = 'EF000002'")
                        .arg(QString::fromLatin1(column)))
            .asString();
    }
    // The invoice's key fields and totals, as the database has them.
    void expectInvoice(const QString& xml) {
        // xmlText() gives the first occurrence in the document, so for names that occur more than
        // once these checks depend on the order in which the XML is written.
        EXPECT_EQ(xmlText(xml, "InvoiceNumber"), kNr);
        EXPECT_EQ(xmlText(xml, "InvoiceDate"), "2026-12-01");
        EXPECT_EQ(xmlText(xml, "ILN"), "5940000000017"); // the buyer's, first
        EXPECT_EQ(xmlText(xml, "TaxID"), "RO33561204");
        EXPECT_EQ(xmlCount(xml, "Line-Item"), 4);
        // The amounts are compared as text, so the XML has to carry exactly two decimals and a
        // dot: 2051.1 would fail against 2051.10.
        EXPECT_EQ(xmlText(xml, "TotalNetAmount"), total("val_mon_marfa"));
        EXPECT_EQ(xmlText(xml, "TotalTaxAmount"), total("val_mon_tva"));
        EXPECT_EQ(xmlText(xml, "TotalGrossAmount"), total("val_mon"));
        // A fixed amount beside the comparisons with the database: without it, an invoice whose
        // totals were empty or wrong in both places would still pass.
        EXPECT_EQ(total("val_mon"), "2051.10");
    }
    // A null stamp comes back as "", so an empty result means that the invoice is not marked as
    // sent.
    QString dataEdi() {
        return db()
            .scalar("select coalesce(data_edi::text, '') from doc where tip_doc = 'FactCI' and nr_doc = 'EF000002'")
            .asString();
    }
    // mkpath() also succeeds when the folder is already there, so loops may call this on every
    // pass.
    QString folder(const QString& sub) {
        const QString p = temp.filePath(sub);
        QDir().mkpath(p);
        return p;
    }
};

// ----------------------------------------------------------------- EDINET

TEST_F(InvoiceEdiTest, EdinetWritesTheInvoiceAsOneWindowsLineInTheFolder) {
    folder("facturi");
    // the folder with or without its trailing separator, either separator
    for (const QString& director : {temp.path() + "\\", temp.path(), temp.path() + "/"}) {
        SCOPED_TRACE(director.toStdString());
        // Removes the file of the previous pass; otherwise a pass that wrote nothing would be
        // satisfied by the old one.
        QFile::remove(temp.filePath("facturi/EF000002.xml"));
        // Delete and insert leave config_edi with exactly one row, the one under test.
        db().execCommand("delete from config_edi");
        db().execCommand("insert into config_edi (director_edi) values (:d)", {{"d", Value(director)}});
        dialogs.messages.clear();
        auto& w = open();
        ASSERT_TRUE(w.runMenuItem("Transmitere factura prin EDINET"));
        EXPECT_EQ(dialogs.messages, QStringList{"Factura trimisa prin edinet"});
        const QByteArray bytes = readFile(temp.filePath("facturi/EF000002.xml"));
        // Stops here when the file is absent or cut short, as the checks that follow would only
        // repeat that failure.
        ASSERT_TRUE(bytes.endsWith("</Document-Invoice>\r\n")) << bytes.right(40).toStdString();
        // The only line feed is the one of the closing CR LF, so the whole XML stands on a single
        // line.
        EXPECT_EQ(bytes.count('\n'), 1);
        // One byte, 0xAA, where UTF-8 would have two. Windows-1250 has only the cedilla form of
        // this letter, so the comma-below form of the address has to be mapped onto it.
        EXPECT_TRUE(bytes.contains("Str. \xAA"
                                   "tefan"))
            << "Ș in the Windows code page";
        // Latin-1 turns each byte into one character, so accented letters come out wrong here.
        // That does no harm: the fields checked are plain ASCII, and a reader built from a QString
        // does not apply the encoding the XML declares.
        const QString xml = QString::fromLatin1(bytes);
        EXPECT_TRUE(xml.startsWith(R"(<?xml version="1.0" encoding="windows-1250"?>)"));
        expectInvoice(xml);
    }
}

TEST_F(InvoiceEdiTest, EdinetFailuresWriteNothing) {
    struct Case {
        const char* what;
        const char* sql;
        QString text;
    };
    // This path is never created; the expected message contains it with the subfolder "facturi"
    // added.
    const QString missing = temp.filePath("lipsa");
    // Each statement spoils one thing in a setup that would otherwise work. The loop does not give
    // the buyer its GLN back, so that case has to stay last.
    for (const Case& c : std::vector<Case>{
             {"no folder configured", "delete from config_edi", "Folderul EDINET (config_edi) nu este completat."},
             {"missing folder", "update config_edi set director_edi = :d",
              QStringLiteral("Folderul %1/facturi nu exista.").arg(missing)},
             {"buyer without GLN", "update partener set gln = null where partener = 'GAMA LOGISTIC SRL'",
              "EDI: partenerul GAMA LOGISTIC SRL nu are cod GLN"}}) {
        SCOPED_TRACE(c.what);
        // Every pass starts from a valid row and an existing folder, so the error can only come
        // from the case's own statement, which runs after this.
        db().execCommand("delete from config_edi");
        db().execCommand("insert into config_edi (director_edi) values (:d)", {{"d", Value(temp.path())}});
        folder("facturi");
        // Only the statement with the :d placeholder gets a value bound to it; the others run
        // without parameters.
        if (QString(c.sql).contains(":d"))
            db().execCommand(c.sql, {{"d", Value(missing)}});
        else
            db().execCommand(c.sql);
        dialogs.messages.clear();
        dialogs.errors.clear();
        auto& w = open();
        w.runMenuItem("Transmitere factura prin EDINET");
        ASSERT_EQ(dialogs.errors.size(), 1);
        // Only the start of the text is compared, so details may follow it.
        EXPECT_TRUE(dialogs.errorAt(0).startsWith(c.text)) << dialogs.errorAt(0).toStdString();
        EXPECT_FALSE(dialogs.messages.contains("Factura trimisa prin edinet"));
        EXPECT_FALSE(QFile::exists(temp.filePath("facturi/EF000002.xml")));
    }
}

// ----------------------------------------------------------------- ExpertSupp

TEST_F(InvoiceEdiTest, ExpertSupplierFileGoesToTheOwnFirmsSubfolder) {
    struct Case {
        const char* listP;
        const char* listH;
        const char* sub;
    };
    // The two lists choose the subfolder by the own firm's code. Empty lists or another firm's
    // code lead to "out"; the code in the P list leads to the PROFI folder. In the last case the
    // firm stands in both lists, in H after a comma and a space, and the H folder is expected.
    for (const Case& c :
         std::vector<Case>{{"", "", "out"},
                           {"RO11111111", "", "out"},
                           {"25436871", "", "OUT_INVOICE_PROFI"},
                           {"RO25436871", "DE811234567, 25436871", "DExpertConnectorOUT_INVOIC_HORNBACH"}}) {
        SCOPED_TRACE(c.sub);
        // The expected folder is created beforehand, so the file has to land in exactly this one
        // to be found.
        folder(c.sub);
        db().execCommand("delete from config_edi_exp_sup");
        db().execCommand(
            "insert into config_edi_exp_sup (director_edi, firme_lista_p, firme_lista_h) values (:d, :p, :h)",
            {{"d", Value(temp.path() + "\\")}, {"p", Value(QString(c.listP))}, {"h", Value(QString(c.listH))}});
        const QString path = temp.filePath(QString(c.sub) + "/EF000002.xml");
        QFile::remove(path);
        dialogs.messages.clear();
        auto& w = open();
        ASSERT_TRUE(w.runMenuItem("Transmitere factura prin Expert Supplier"));
        EXPECT_EQ(dialogs.messages, QStringList{"Factura trimisa prin edi expert supplier!"});
        const QByteArray bytes = readFile(path);
        // A file written to another subfolder ends up here too, because readFile() then returns
        // its marker; the path in the output tells which folder was expected.
        ASSERT_TRUE(bytes.endsWith("</Document-Invoice>\r\n")) << path.toStdString();
        expectInvoice(QString::fromLatin1(bytes));
    }
}

TEST_F(InvoiceEdiTest, ExpertSupplierRefusesAPendingHeader) {
    db().execCommand("insert into config_edi_exp_sup (director_edi) values (:d)", {{"d", Value(temp.path())}});
    folder("out");
    auto& w = open();
    // Leaves the header in an edit that is neither committed nor rolled back. Both menu entries
    // have to notice it before they do anything, so no API account is needed for this test.
    w.header().edit();
    w.runMenuItem("Transmitere factura prin Expert Supplier");
    w.runMenuItem("Transmitere factura prin Expert Supplier (Api)");
    EXPECT_EQ(dialogs.messages, (QStringList{"Tastati Commit sau RollBack", "Tastati Commit sau RollBack"}));
    EXPECT_FALSE(QFile::exists(temp.filePath("out/EF000002.xml")));
    // Ends the edit, so that TearDown() does not destroy a window with a change still pending.
    w.header().cancel();
}

class ExpertSupplierApiTest : public InvoiceEdiTest {
protected:
    FakeHttpsServer server;
    void SetUp() override {
        InvoiceEdiTest::SetUp();
        // Makes the client trust the certificate of the fake server; the "untrusted certificate"
        // case empties this setting again.
        setEnv("QIR_WEB_CA_FILE", FakeSmtpServer::caFile().toUtf8());
        setEnv("QIR_EXPSUP_TIMEOUT", "60");
        // Has to be the same text as the second argument of o_secret_cripteaza in account(). With
        // a different one the stored key could not be decrypted and the form would not carry the
        // expected value.
        setEnv("QIR_SECRET_KEY", "cheia-testului");
        account("https", server.address("/api").mid(8));
        server.answer = [](const FakeHttpsServer::Request&) { return FakeHttpsServer::Reply{200, "text/plain", "OK"}; };
    }
    // Replaces all the rows of the service by one, so it serves both as the setup and as the reset
    // between cases. The password is stored encrypted, as the sending code expects it.
    void account(const QString& protocol, const QString& address) {
        db().execCommand("delete from firma_servicii_web where firma = 'ExpertSupp'");
        db().execCommand(
            "insert into firma_servicii_web (firma, client_id, user_name, user_pass, adresa_ip, protocol_transmisie) "
            "values ('ExpertSupp', '1', 'u', o_secret_cripteaza('cheie-secreta', 'cheia-testului'), :a, :p)",
            {{"a", Value(address)}, {"p", Value(protocol)}});
    }
};

// The parts of a multipart form, by name.
QHash<QByteArray, QByteArray> formParts(const QByteArray& contentType, const QByteArray& body,
                                        QHash<QByteArray, QByteArray>& types) {
    QHash<QByteArray, QByteArray> parts;
    // In the body every boundary is preceded by two more dashes. Everything after "boundary=" (9
    // characters) is taken as the value, so it has to be the last parameter and without quotes.
    const QByteArray boundary = "--" + contentType.mid(contentType.indexOf("boundary=") + 9);
    QList<QByteArray> pieces;
    // Collects what lies between two boundaries. The loop ends when no boundary is left, so the
    // closing dashes after the last one are not taken as a part.
    for (qsizetype at = 0;;) {
        const qsizetype next = body.indexOf(boundary, at);
        if (next < 0) break;
        if (next > at) pieces << body.mid(at, next - at);
        at = next + boundary.size();
    }
    for (QByteArray part : pieces) {
        // A real part begins with the CR LF that ends its boundary line; text before the first
        // boundary is skipped by this.
        if (!part.startsWith("\r\n")) continue;
        part = part.mid(2);
        // The first blank line separates the part's headers from its value; the 4 added below is
        // the length of CR LF CR LF.
        const qsizetype end = part.indexOf("\r\n\r\n");
        const QByteArray head = part.left(end);
        QByteArray value = part.mid(end + 4);
        value.chop(2); // the CR LF before the next boundary
        // This pattern would also match inside filename="...", and the first match counts, so
        // name= has to come before it in the header.
        const QRegularExpressionMatch m = QRegularExpression("name=\"([^\"]+)\"").match(QString::fromLatin1(head));
        const QByteArray name = m.captured(1).toLatin1();
        parts.insert(name, value);
        const QRegularExpressionMatch t = QRegularExpression("Content-Type: (\\S+)").match(QString::fromLatin1(head));
        // The suffix lets a test see whether a part was sent with a file name, without a second
        // map.
        types.insert(name, t.captured(1).toLatin1() + (head.contains("filename") ? " with file name" : ""));
    }
    return parts;
}

TEST_F(ExpertSupplierApiTest, TheXmlIsPostedWithTheKeyAndItsMd5) {
    auto& w = open();
    ASSERT_TRUE(w.runMenuItem("Transmitere factura prin Expert Supplier (Api)"));
    EXPECT_EQ(dialogs.messages, QStringList{"Factura trimisa prin edi expert supplier!"});
    ASSERT_EQ(server.requests.size(), 1);
    const auto& r = server.requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/api/UploadDocument");
    ASSERT_TRUE(r.contentType.startsWith("multipart/form-data; boundary=")) << r.contentType.toStdString();
    QHash<QByteArray, QByteArray> types;
    const auto parts = formParts(r.contentType, r.body, types);
    EXPECT_EQ(parts.value("key"), "cheie-secreta");
    EXPECT_EQ(parts.value("type"), "INVOIC");
    const QByteArray file = parts.value("file");
    // An exact match, so it also proves that the XML is sent as a part without a file name.
    EXPECT_EQ(types.value("file"), "text/plain");
    EXPECT_EQ(file, db().scalar("select ptextxml from o_gen_xml_edi_exp_sup_fact('2026-12-01', 'FactCI', 'EF000002')")
                        .asString()
                        .toUtf8());
    EXPECT_TRUE(file.contains("Ș")) << "the UTF-8 bytes, multi-byte letters included";
    // The digest is taken over the UTF-8 bytes as posted, not over the text, and is written in
    // upper-case hex.
    EXPECT_EQ(parts.value("md5"), QCryptographicHash::hash(file, QCryptographicHash::Md5).toHex().toUpper());
    // the form's order: key, type, md5, file
    EXPECT_LT(r.body.indexOf("name=\"key\""), r.body.indexOf("name=\"type\""));
    EXPECT_LT(r.body.indexOf("name=\"type\""), r.body.indexOf("name=\"md5\""));
    EXPECT_LT(r.body.indexOf("name=\"md5\""), r.body.indexOf("name=\"file\""));
    expectInvoice(QString::fromUtf8(file));
}

TEST_F(ExpertSupplierApiTest, FailuresSendNothingOrReportNothingSent) {
    const QString notConfigured = "In tabela firma_servicii_web ExpSupplier nu este bine configurat.";
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QString text;
        // How many requests the server must have seen: 0 when the sending stops before the HTTP
        // request, 1 when the server itself answered with an error.
        int requests;
    };
    for (const Case& c : std::vector<Case>{
             {"no account", [&] { db().execCommand("delete from firma_servicii_web where firma = 'ExpertSupp'"); },
              notConfigured, 0},
             {"two accounts",
              [&] {
                  // A second row for the same firm makes the account ambiguous, which has to be
                  // reported like a missing one instead of one row being picked.
                  db().execCommand("insert into firma_servicii_web (firma, client_id, user_name, user_pass, adresa_ip, "
                                   "protocol_transmisie) values ('ExpertSupp', '2', 'u', 'k', 'x', 'https')");
              },
              notConfigured, 0},
             {"plain http", [&] { account("http", server.address("/api").mid(8)); },
              "Adresa serviciului ExpertSupp nu este valida (https://...)", 0},
             {"untrusted certificate", [&] { setEnv("QIR_WEB_CA_FILE", ""); },
              "Nu se poate contacta serviciul ExpertSupp", 0},
             {"server refuses",
              [&] {
                  server.answer = [](const FakeHttpsServer::Request&) {
                      return FakeHttpsServer::Reply{500, "text/plain", "x"};
                  };
              },
              "Serviciul ExpertSupp a raspuns cu eroarea HTTP 500.", 1}}) {
        SCOPED_TRACE(c.what);
        // Account, certificate, answer and recorded requests are all put back before arrange()
        // changes one of them, so the cases do not depend on their order.
        account("https", server.address("/api").mid(8));
        setEnv("QIR_WEB_CA_FILE", FakeSmtpServer::caFile().toUtf8());
        server.answer = [](const FakeHttpsServer::Request&) { return FakeHttpsServer::Reply{200, "text/plain", "OK"}; };
        server.requests.clear();
        dialogs.messages.clear();
        dialogs.errors.clear();
        c.arrange();
        auto& w = open();
        w.runMenuItem("Transmitere factura prin Expert Supplier (Api)");
        ASSERT_EQ(dialogs.errors.size(), 1);
        EXPECT_TRUE(dialogs.errorAt(0).startsWith(c.text)) << dialogs.errorAt(0).toStdString();
        // The decrypted key must not show up in a message that the user sees.
        EXPECT_FALSE(dialogs.errorAt(0).contains("cheie-secreta"));
        EXPECT_FALSE(dialogs.messages.contains("Factura trimisa prin edi expert supplier!"));
        EXPECT_EQ(server.requests.size(), c.requests);
    }
}

// ----------------------------------------------------------------- DocProcess

class DocProcessTest : public InvoiceEdiTest {
protected:
    FakeFtpServer ftp;
    void SetUp() override {
        InvoiceEdiTest::SetUp();
        // The address in ws_docprocess is compared with these configured hosts. It also selects
        // the protocol, as TheSftpTransferChecksTheHostKey shows.
        setEnv("QIR_DOCPROCESS_FTP_HOST", ftp.hostPort().toUtf8());
        setEnv("QIR_DOCPROCESS_SFTP_HOST", "sftp.docprocess.test");
        // Given in seconds: the transfer test expects 60000 ms from it.
        setEnv("QIR_DOCPROCESS_TIMEOUT", "60");
        account(ftp.hostPort(), "edi", "parola");
    }
    void account(const QString& host, const QString& user, const QString& psw) {
        // Leaves one row for the invoice's buyer, so a later call replaces the account set up in
        // SetUp().
        db().execCommand("delete from ws_docprocess");
        db().execCommand(
            "insert into ws_docprocess (partener, user_n, psw, wsdl_loc) values ('GAMA LOGISTIC SRL', :u, :p, :h)",
            {{"u", Value(user)}, {"p", Value(psw)}, {"h", Value(host)}});
    }
};

TEST_F(DocProcessTest, TheInvoiceIsUploadedIntoInAndTheHeaderStamped) {
    auto& w = open();
    // Makes sure the invoice is unstamped at the start; otherwise the check for a stamp at the end
    // would prove nothing.
    ASSERT_EQ(dataEdi(), "");
    ASSERT_TRUE(w.runMenuItem("Transmitere factura prin DocProcess"));
    ASSERT_EQ(ftp.files.size(), 1) << ftp.commands.join(" | ").toStdString();
    const QString path = ftp.files.keys().first();
    // The 20 digits are not known in advance, so only their form is checked. The captured name is
    // then looked for in the message, which ties what the user reads to the file really stored.
    const QRegularExpressionMatch m = QRegularExpression("^/in/(INVOIC_\\d{20}_VAT_RO25436871\\.xml)$").match(path);
    ASSERT_TRUE(m.hasMatch()) << path.toStdString();
    EXPECT_EQ(dialogs.messages, QStringList{"Am scris fisierul " + m.captured(1)});
    const QByteArray content = ftp.files.value(path);
    // DocProcess gets the text as UTF-8, unlike the EDINET file, which is written in Windows-1250.
    EXPECT_EQ(content, db().scalar("select fact from o_doc_process_gen_xml_factci('2026-12-01', 'FactCI', 'EF000002')")
                           .asString()
                           .toUtf8());
    expectInvoice(QString::fromUtf8(content));
    EXPECT_EQ(ftp.loggedIn, QStringList{"edi"});
    // TLS asked for first; this server offers none, so the transfer went on plain
    EXPECT_TRUE(ftp.commands.filter(QRegularExpression("^AUTH ")).size() >= 1)
        << ftp.commands.join(" | ").toStdString();
    EXPECT_NE(dataEdi(), "");
    // The open window has to show the stamp as well, not only the row in the database.
    EXPECT_EQ(w.header().asString("data_edi").isEmpty(), false);
}

TEST_F(DocProcessTest, FailuresAreShownAndNothingIsMarkedSent) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QString text;
    };
    // DocProcess failures arrive as ordinary messages that begin with "err=", so this test looks
    // in dialogs.messages and not in dialogs.errors as the other failure tests do.
    const QString failed = "err=Transferul FTP cu serverul DocProcess (" + ftp.hostPort() + ") a esuat: ";
    for (const Case& c : std::vector<Case>{
             {"partner not configured", [&] { db().execCommand("delete from ws_docprocess"); },
              "err=Partenerul GAMA LOGISTIC SRL nu este configurat in tabela ws_docprocess. Luati legatura cu QIR!"},
             {"unknown host", [&] { account("ftp.altceva.test", "edi", "parola"); },
              "err=Adresa ftp.altceva.test din ws_docprocess nu este un server DocProcess configurat. Nu s-a "
              "transmis nimic."},
             {"login refused", [&] { account(ftp.hostPort(), "edi", "gresita"); },
              failed + "serverul a refuzat utilizatorul sau parola (530 Login incorrect)."},
             {"no folder in", [&] { ftp.folders = {"/"}; },
              failed + "folderul nu exista sau accesul la el este refuzat (550 in: No such directory)."},
             {"upload refused", [&] { ftp.refuseStore = true; },
              failed + "serverul a refuzat fisierul trimis (553 Could not create file)."},
             {"buyer without GLN",
              [&] { db().execCommand("update partener set gln = null where partener = 'GAMA LOGISTIC SRL'"); },
              "err=EDI: partenerul GAMA LOGISTIC SRL nu are cod GLN"}}) {
        SCOPED_TRACE(c.what);
        // Restores the account and the server before the case spoils one of them. The buyer's GLN
        // is not restored, so the case that removes it has to stay last.
        account(ftp.hostPort(), "edi", "parola");
        ftp.folders = {"/", "/in"};
        ftp.refuseStore = false;
        ftp.files.clear();
        dialogs.messages.clear();
        c.arrange();
        auto& w = open();
        w.runMenuItem("Transmitere factura prin DocProcess");
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messageAt(0), c.text);
        EXPECT_TRUE(ftp.files.isEmpty());
        // Nothing in the loop clears the stamp, so a single case that wrongly set it would make
        // the following ones fail too.
        EXPECT_EQ(dataEdi(), "");
    }
}

// The platform's SFTP host given with its port: the invoice goes over SFTP to
// that port, into "in" under the login folder, with the host key checked.
TEST_F(DocProcessTest, AnSftpHostWithItsPortReceivesTheInvoiceInIn) {
    FakeSftpServer sftp;
    // An empty file placed under "in" makes sure that the target folder exists before the upload.
    sftp.put("./in/.keep", "");
    // The configured host and the one in ws_docprocess have to agree, port included, so both are
    // pointed at the fake server.
    setEnv("QIR_DOCPROCESS_SFTP_HOST", sftp.hostPort().toUtf8());
    setEnv("QIR_DOCPROCESS_KNOWN_HOSTS", sftp.knownHosts().toUtf8());
    account(sftp.hostPort(), "edi", "parola");
    auto& w = open();
    ASSERT_TRUE(w.runMenuItem("Transmitere factura prin DocProcess"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QRegularExpressionMatch m =
        QRegularExpression("^Am scris fisierul (INVOIC_\\d{20}_VAT_RO25436871\\.xml)$").match(dialogs.messageAt(0));
    ASSERT_TRUE(m.hasMatch()) << dialogs.messageAt(0).toStdString();
    ASSERT_TRUE(sftp.exists("in/" + m.captured(1)));
    EXPECT_EQ(sftp.read("in/" + m.captured(1)),
              db().scalar("select fact from o_doc_process_gen_xml_factci('2026-12-01', 'FactCI', 'EF000002')")
                  .asString()
                  .toUtf8());
    // The whole transfer has to get by with one login.
    EXPECT_EQ(sftp.logins.load(), 1);
    EXPECT_NE(dataEdi(), "");

    // a host key that is not the known one: nothing sent, not marked
    db().execCommand("update doc set data_edi = null where tip_doc = 'FactCI' and nr_doc = 'EF000002'");
    // From here the known_hosts file holds a key other than the server's. The stamp of the first
    // transfer was cleared just before, so an empty data_edi at the end shows that the refused one
    // did not set it.
    setEnv("QIR_DOCPROCESS_KNOWN_HOSTS", sftp.knownHosts(true).toUtf8());
    dialogs.messages.clear();
    open().runMenuItem("Transmitere factura prin DocProcess");
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messageAt(0), "err=Transferul SFTP cu serverul DocProcess (" + sftp.hostPort() +
                                       ") a esuat: cheia serverului nu corespunde celei din known_hosts (s-a "
                                       "schimbat); nu s-a transferat nimic.");
    EXPECT_EQ(dataEdi(), "");
}

TEST_F(DocProcessTest, KindAndDocumentAreCheckedFirst) {
    // Calls the sender directly, without a window, so failures come as a UserError and not as a
    // dialog.
    edi::EdiSend s(db());
    struct Case {
        const char* tip;
        const char* nr;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{
             {"FactCE", "EF000002", "tipDocument eronat. dataDoc=01.12.2026, tipDoc=FactCE, nrDoc=EF000002"},
             {"FactCI", "NUEXISTA", "document inexistent. dataDoc=01.12.2026, tipDoc=FactCI, nrDoc=NUEXISTA"}}) {
        try {
            s.docProcess({kData, c.tip, c.nr});
            // Reached only when docProcess() did not throw.
            ADD_FAILURE() << c.tip;
        } catch (const UserError& e) {
            EXPECT_EQ(e.text(), c.text);
        }
    }
    // Not a single FTP command: both checks come before any connection is made.
    EXPECT_TRUE(ftp.commands.isEmpty());
}

TEST_F(DocProcessTest, TheSftpTransferChecksTheHostKey) {
    // no sshd can be started here without root: the transfer's form is checked
    const QString name = "DESADV_20261201103045123456_VAT_RO25436871.xml";
    // SetUp() names no known_hosts file, so the transfer must be refused while it is still being
    // built.
    try {
        edi::docProcessTransfer("sftp.docprocess.test", name);
        ADD_FAILURE() << "no known_hosts";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.text().startsWith("Cheia serverului SFTP DocProcess nu este cunoscuta"))
            << e.text().toStdString();
    }
    const QString known = temp.filePath("known_hosts");
    QFile f(known);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The form known_hosts uses for a port other than 22: the host in brackets, then the port.
    // Nothing connects in this test, so the key itself is not put to use.
    f.write("[sftp.docprocess.test]:2222 ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIDocProcessTestKey\n");
    // Closing writes out the buffered text, so the entry is on disk before the file is read.
    f.close();
    setEnv("QIR_DOCPROCESS_KNOWN_HOSTS", known.toUtf8());
    const edi::Transfer t = edi::docProcessTransfer("sftp.docprocess.test", name);
    EXPECT_TRUE(t.endpoint.sftp);
    // The host is given without a port, and 2222 is filled in. The "~" makes the path relative to
    // the login folder.
    EXPECT_EQ(t.url(), "sftp://sftp.docprocess.test:2222/~/in/" + name);
    EXPECT_EQ(t.endpoint.knownHosts, known);
    EXPECT_EQ(t.endpoint.timeoutMs, 60000);
    const edi::Transfer ftpT = edi::docProcessTransfer(ftp.hostPort(), name);
    EXPECT_FALSE(ftpT.endpoint.sftp);
    // In an FTP URL the slash after the host is only a separator; the encoded %2F makes the path
    // absolute, so the file goes to /in wherever the login lands.
    EXPECT_EQ(ftpT.url(), "ftp://" + ftp.hostPort() + "/%2Fin/" + name);
}

// ----------------------------------------------------------------- the XML preview

TEST_F(DocProcessTest, ThePreviewShowsAndSavesTheXmlOfAnInvoiceAndOfANote) {
    auto& w = open();
    ASSERT_TRUE(w.runMenuItem("Vizualizare fisier XML DocProcess"));
    auto& v = form<TfrmVizualizareFisierXMLDocProcess>();
    EXPECT_TRUE(v.isVisible());
    EXPECT_EQ(v.cxTextEdit1->text(), "FactCI");
    EXPECT_EQ(v.cxTextEdit2->text(), kNr);
    const QString invoicePath = temp.filePath("factura.xml");
    // The answer to the save dialog has to be queued before genereazaXml(), which asks for the
    // file name.
    dialogs.fileAnswers.enqueue(invoicePath);
    ASSERT_TRUE(v.genereazaXml());
    EXPECT_TRUE(v.memoText().startsWith(R"(<?xml version="1.0" encoding="UTF-8"?><Document-Invoice>)"));
    // Only ASCII fields are checked here, so this says nothing about the encoding of the saved
    // file; the comparison for the note below does.
    expectInvoice(QString::fromUtf8(readFile(invoicePath)));
    EXPECT_TRUE(ftp.commands.isEmpty()) << "a preview sends nothing";

    // another document typed into the editors: the demo delivery note's DESADV
    const QDate nota = db().scalar("select data_doc from doc where tip_doc = 'AVZ_C' and nr_doc = 'AVC00001'").asDate();
    v.openOn({nota, "AVZ_C", "AVC00001", 0, {}});
    const QString notePath = temp.filePath("aviz.xml");
    dialogs.fileAnswers.enqueue(notePath);
    ASSERT_TRUE(v.genereazaXml());
    const QString xml = v.memoText();
    EXPECT_EQ(xmlText(xml, "DespatchAdviceNumber"), "AVC00001");
    EXPECT_EQ(xmlText(xml, "ILN"), "5940000000024");
    // One Line-Item is expected for each position of the note, so the count follows the demo data.
    EXPECT_EQ(xmlCount(xml, "Line-Item"),
              db().scalar("select count(*) from doc_poz where tip_doc = 'AVZ_C' and nr_doc = 'AVC00001'").asInt());
    // The memo holds the text, while the saved file has it converted to Windows-1250.
    EXPECT_EQ(readFile(notePath), edi::windows1250(xml));
}

TEST_F(DocProcessTest, TheDeliveryNoteOffersTheDocProcessEntries) {
    auto& n = form<TfrmAVZ_C_>();
    EXPECT_TRUE(n.menuCaptions().contains("Trimite Aviz prin DocProcess"));
    EXPECT_TRUE(n.menuCaptions().contains("VizualizareFisierXMLDocProcess"));
    // The comma-below and the cedilla forms of the lower-case s and t give the same bytes, BA and
    // FE, because the code page has only one of each. The euro sign becomes 80.
    EXPECT_EQ(edi::windows1250(QStringLiteral("ăâîșțĂÂÎȘȚşţ€")),
              QByteArray("\xE3\xE2\xEE\xBA\xFE\xC3\xC2\xCE\xAA\xDE\xBA\xFE\x80"));
}

} // namespace
