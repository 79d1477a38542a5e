// What the delivery-note editor sends outside: the DESADV as an EDINET file,
// an ExpertSupp connector file and an ExpertSupp upload; the delivery order
// to the logistics providers (EKOL and Cargo Part by FTP, DSV by SFTP with
// its host key checked) and the DSV confirmations taken in; against fakes on
// 127.0.0.1.
#include "AvzFixture.h"
#include "integrations/EdiSend.h"
#include "integrations/FrmFactCI_ExportExcelDSV.h"
#include "integrations/Logistics.h"
#include "integrations/RemoteFiles.h"
#include "integrations/Sql2Xml.h"
#include "support/FakeFtpServer.h"
#include "support/FakeHttpsServer.h"
#include "support/FakeSftpServer.h"
#include "support/FakeSmtpServer.h"
#include "support/ScopedEnv.h"
#include <QCryptographicHash>
#include <QDir>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using namespace qir;
using namespace qir::test;

namespace {

// The marker returned for a file that cannot be opened keeps a missing file apart from an empty
// one, and a failed comparison then prints it in place of the content.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Shared ground for the sending tests: one delivery note, AVX1, whose expected texts all derive
// from the rows set here. The FTP and SFTP fixtures below extend it and call its SetUp before
// adding their own server and accounts.
class AvizExterneTest : public AvzTest {
protected:
    QTemporaryDir temp;
    ScopedEnv env;
    // The base SetUp has to be called by hand because this override replaces it; the database work
    // below comes after it.
    void SetUp() override {
        AvzTest::SetUp();
        // The proxy setting holds for the whole process. Without it a proxy configured on the
        // machine could catch Qt connections meant for the fakes on the loopback address.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        // The same key is handed to the database functions that encrypt the account passwords in
        // these tests. If the two differ, the stored credentials cannot be read back in clear and
        // the sendings fail.
        env.set("QIR_SECRET_KEY", "cheie-de-test");
        // The values are chosen to be recognised in the outputs: gln comes back as the ILN of the
        // DESADV, the article codes become CAA and CAB, and the Ș of the address shows whether the
        // encoding survived.
        db().execScript(R"(
update partener set gln = '5940000000048', adresa = 'Str. Ștefan 1', localit = 'Iasi' where partener = 'Client Avz';
update articol set cod_art = 'CA' || articol where articol in ('A', 'B');
)");
        // Two lines with quantities 2 and 3, so a file's closing totals must read 2 lines and 5
        // pieces.
        note("AVX1", "Client Avz", {"A:2", "B:3"});
    }
    // mkpath also succeeds when the folder is already there, so a test may ask for the same folder
    // again, as the connector test does with "out".
    QString path(const QString& sub) {
        QDir().mkpath(temp.filePath(sub));
        return temp.filePath(sub);
    }
    // Asks the database for the XML directly, so that a test compares what was sent with its
    // source instead of with a copied text. The function name is spliced in because SQL cannot
    // bind an identifier as a parameter; callers pass fixed names.
    QString xmlOf(const char* function) {
        return db()
            .scalar(QStringLiteral("select ptextxml from %1('2026-11-02', 'AVZ_C', 'AVX1')").arg(function))
            .asString();
    }
};

// ----------------------------------------------------------------- DESADV

TEST_F(AvizExterneTest, EdinetWritesTheDespatchAdviceAndStampsTheNote) {
    path("avize");
    // The configured folder ends in a backslash, as a Windows path would, yet the file is expected
    // at avize/AVX1.xml under the temporary folder.
    db().execCommand("insert into config_edi (director_edi) values (:d)", {{"d", Value(temp.path() + "\\")}});
    auto& w = open("AVX1");
    ASSERT_TRUE(w.menuCaptions().contains("Trimite Aviz prin EDI Net"));
    ASSERT_TRUE(w.runMenuItem("Trimite Aviz prin EDI Net"));
    EXPECT_EQ(dialogs.messages, QStringList{"Aviz trimis prin edinet"});
    const QByteArray bytes = readAll(temp.filePath("avize/AVX1.xml"));
    // The file holds the XML in windows-1250 with one CRLF after it, so comparing it with the
    // UTF-8 text would fail at the first Romanian letter.
    EXPECT_EQ(bytes, edi::windows1250(xmlOf("o_gen_xml_tecnet_aviz")) + "\r\n");
    EXPECT_TRUE(bytes.contains("<DespatchAdviceNumber>AVX1</DespatchAdviceNumber>")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("<ILN>5940000000048</ILN>"));
    const QString first = headAvz("AVX1", "data_edi");
    EXPECT_FALSE(first.isEmpty());
    // sent again: the file replaced, data_edi moved on
    QFile::remove(temp.filePath("avize/AVX1.xml"));
    // An old stamp makes the second sending visible: two stamps taken moments apart could hardly
    // be told from each other.
    db().execCommand("update doc set data_edi = '2026-01-01' where nr_doc = 'AVX1'");
    // The row was changed behind the open window, so the header is read again before the note is
    // sent from it.
    w.refreshHeader();
    ASSERT_TRUE(w.runMenuItem("Trimite Aviz prin EDI Net"));
    EXPECT_TRUE(QFile::exists(temp.filePath("avize/AVX1.xml")));
    // Compared as text, which follows time order for year-month-day values. The bound is the last
    // minute of the old day, so the old stamp fails even when it is printed with a midnight time.
    EXPECT_GT(headAvz("AVX1", "data_edi"), QString("2026-01-01 23:59"));
}

TEST_F(AvizExterneTest, ExpertSupplierConnectorFileGoesToTheOwnCompanysFolder) {
    // An empty company list and a list naming only RO999 both lead to "out"; the third list, with
    // two entries parted by a comma and a space, leads to the separate folder.
    for (const auto& [list, sub] : std::vector<std::pair<QString, QString>>{
             {"", "out"}, {"RO999", "out"}, {"RO111, 123", "DExpertConnectorOUT_AVIZ_KORVELIN"}}) {
        SCOPED_TRACE(sub.toStdString());
        path(sub);
        // One configuration row at a time: a row left from the previous pass would make it unclear
        // which list chose the folder.
        db().execCommand("delete from config_edi_exp_sup");
        db().execCommand("insert into config_edi_exp_sup (director_edi, firme_lista_aviz) values (:d, :l)",
                         {{"d", Value(temp.path())}, {"l", Value(list)}});
        // The first two passes write to the same path, so without this the second could pass on
        // the file left by the first.
        QFile::remove(temp.filePath(sub + "/AVX1.xml"));
        dialogs.messages.clear();
        ASSERT_TRUE(open("AVX1").runMenuItem("Trimite Aviz prin EDI Expert Supplier(Conector)"));
        EXPECT_EQ(dialogs.messages, QStringList{"Aviz trimis prin edi expert supplier!"});
        EXPECT_EQ(readAll(temp.filePath(sub + "/AVX1.xml")),
                  edi::windows1250(xmlOf("o_gen_xml_edi_exp_sup_aviz")) + "\r\n");
    }
    EXPECT_TRUE(headAvz("AVX1", "data_edi").isEmpty()) << "the connector leaves data_edi alone";
}

TEST_F(AvizExterneTest, ExpertSupplierUploadPostsTheDespatchAdviceWithItsMd5) {
    FakeHttpsServer server;
    // The fake's certificate is signed by the test authority that the SMTP fake also uses; the
    // client has to be told of it or the TLS handshake is refused.
    env.set("QIR_WEB_CA_FILE", FakeSmtpServer::caFile().toUtf8());
    server.answer = [](const FakeHttpsServer::Request&) { return FakeHttpsServer::Reply{200, "text/plain", "OK"}; };
    // The scheme and the address sit in separate columns, so mid(8) cuts the eight characters of
    // the "https" prefix from the fake's address and leaves host, port and /api.
    db().execCommand("insert into firma_servicii_web (firma, user_pass, adresa_ip, protocol_transmisie) "
                     "values ('ExpertSupp', o_secret_cripteaza('cheie', 'cheie-de-test'), :a, 'https')",
                     {{"a", Value(server.address("/api").mid(8))}});
    ASSERT_TRUE(open("AVX1").runMenuItem("Trimite Aviz prin EDI Expert Supplier (Api)"));
    ASSERT_EQ(server.requests.size(), 1);
    const auto& r = server.requests[0];
    // The operation name is appended to the path stored with the account: /api becomes
    // /api/UploadDocument.
    EXPECT_EQ(r.path, "/api/UploadDocument");
    // The upload carries the same XML as the connector file but in UTF-8 and without the closing
    // CRLF. The MD5 is taken over exactly these bytes and written as uppercase hex, so any change
    // of encoding breaks both checks below.
    const QByteArray xml = xmlOf("o_gen_xml_edi_exp_sup_aviz").toUtf8();
    EXPECT_TRUE(xml.contains("Ștefan") || xml.contains("<DespatchAdviceNumber>AVX1")) << xml.toStdString();
    EXPECT_TRUE(r.body.contains("name=\"type\"\r\n\r\nDESADV\r\n")) << r.body.toStdString();
    // the account's key in clear, read through the one decrypting function
    EXPECT_TRUE(r.body.contains("name=\"key\"\r\n\r\ncheie\r\n")) << r.body.toStdString();
    EXPECT_TRUE(r.body.contains("name=\"md5\"\r\n\r\n" +
                                QCryptographicHash::hash(xml, QCryptographicHash::Md5).toHex().toUpper()));
    EXPECT_TRUE(r.body.contains("Content-Type: text/plain\r\n\r\n" + xml + "\r\n"));
    // two accounts: nothing sent
    db().execCommand("insert into firma_servicii_web (firma, user_pass, adresa_ip, protocol_transmisie) values "
                     "('ExpertSupp', 'k', 'x', 'https')");
    dialogs.errors.clear();
    open("AVX1").runMenuItem("Trimite Aviz prin EDI Expert Supplier (Api)");
    EXPECT_EQ(dialogs.errors, QStringList{"In tabela firma_servicii_web ExpSupplier nu este bine configurat."});
    // The count is still that of the first upload, which shows the ambiguous account was refused
    // before any request went out.
    EXPECT_EQ(server.requests.size(), 1);
}

// ----------------------------------------------------------------- EKOL and Cargo Part

TEST(AvizExterneNames, TheProposedFileNames) {
    // EKOL's name drops the space of the number and writes the date as 20240506, while Cargo
    // Part's keeps the space and writes 06.05.2024.
    EXPECT_EQ(logistics::ekolFileName({QDate(2024, 5, 6), "AVZ_C", "OM 123"}), "20240506AVZ_COM123.txt");
    EXPECT_EQ(logistics::cargoPartFileName({QDate(2024, 5, 6), "AVZ_C", "OM 123"}), "06.05.2024AVZ_COM 123.txt");
    // The document id stands on both sides of the time stamp, and each part of the time is padded
    // to two digits: 14:07:09 gives 140709.
    EXPECT_EQ(logistics::dsvRemoteName(123, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))),
              "/inbox/DSV_INSDES0100_123_20240305140709_123.xml");
}

// Both providers are pointed at one fake FTP server with the same user and password, so only the
// folder tells whose file arrived.
class AvizFtpTest : public AvizExterneTest {
protected:
    FakeFtpServer ftp;
    void SetUp() override {
        AvizExterneTest::SetUp();
        // Each level of a path is listed, parents included, and names differ by case: /IN belongs
        // to EKOL and /in to Cargo Part.
        ftp.folders = {"/", "/IN", "/IN/GOODSOUT", "/in", "/in/wa"};
        ftp.password = "secret-ftp-7";
        db().execCommand("insert into partener (partener, ftp_adr) values ('EKOL INTERNATIONAL LOGISTICS SRL', :h), "
                         "('CARGO PART SRL', :h)",
                         {{"h", Value(ftp.hostPort())}});
        for (const char* p : {"EKOL INTERNATIONAL LOGISTICS SRL", "CARGO PART SRL"}) {
            db().execCommand("insert into partener_ftp_user (partener, user_name) values (:p, 'edi')",
                             {{"p", Value(QString(p))}});
            // The password is set through the database function, which receives the key, and only
            // after the account row exists.
            db().scalar("select o_partener_ftp_seteaza_parola(:p, 'edi', 'secret-ftp-7', 'cheie-de-test')",
                        {{"p", Value(QString(p))}});
        }
        // Cargo Part is found through this supplier code, whereas EKOL is looked up by its fixed
        // partner name. That is why the two have different refusals in the test of missing
        // settings.
        db().execCommand("insert into furnizori_import_facturi (furnizor, cod_furnizor) values ('CARGO PART SRL', "
                         "'StocExternalizat')");
    }
};

TEST_F(AvizFtpTest, EkolAndCargoPartFilesAreWrittenAndPutOnTheirFolders) {
    const QString ekol = temp.filePath("ekol.txt"), cargo = temp.filePath("cargo.txt");
    // The answer must be queued before the command runs, because the file dialog is answered while
    // the command is still running.
    dialogs.fileAnswers.enqueue(ekol);
    ASSERT_TRUE(open("AVX1").runCommand("Ext Stoc EKOL"));
    EXPECT_EQ(dialogs.messages, (QStringList{"Exportat in " + ekol, "Fisierul a fost pus pe FTP!"}));
    const QByteArray lines = readAll(ekol);
    // The header joins type and number into AVZ_CAVX1, and the trailer counts 2 lines and sums 2 +
    // 3 = 5. The empty fields keep their separators, so the columns do not shift.
    EXPECT_EQ(lines, "HDR|AVZ_CAVX1|20261102|Client Avz||\r\nDET|1|CAA||A|BUC|2\r\nDET|2|CAB||B|BUC|3\r\nTRL|2|5\r\n");
    // The remote name is that of the file the operator chose, not the proposed one, and the bytes
    // are those written locally.
    EXPECT_EQ(ftp.files.value("/IN/GOODSOUT/ekol.txt"), lines);
    EXPECT_EQ(ftp.loggedIn, QStringList{"edi"});

    dialogs.messages.clear();
    dialogs.fileAnswers.enqueue(cargo);
    ASSERT_TRUE(open("AVX1").runCommand("Ext Stoc Cargo Part"));
    EXPECT_EQ(dialogs.messages, (QStringList{"Exportat in " + cargo, "Fisierul a fost pus pe FTP!"}));
    EXPECT_EQ(ftp.files.value("/in/wa/cargo.txt"),
              "H;AVX1;02.11.2026;Client Avz;;;\r\nL;1;CAA;;A;BUC;2\r\nL;2;CAB;;B;BUC;3\r\n");

    // the operator cancels the dialog: nothing
    dialogs.messages.clear();
    // An empty file name stands for a cancelled dialog. The command still counts as run, but it
    // neither reports nor sends anything.
    dialogs.fileAnswers.enqueue("");
    ASSERT_TRUE(open("AVX1").runCommand("Ext Stoc EKOL"));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(AvizFtpTest, MissingPartnerAccountOrServerAreNamed) {
    // Each case spoils one setting through arrange and lists every message expected, in order.
    struct Case {
        const char* what;
        const char* command;
        std::function<void()> arrange;
        QStringList texts;
    };
    const QString file = temp.filePath("f.txt");
    // The order of the cases matters. Before each one only the EKOL account and its password are
    // restored; the deleted supplier code and the reduced folder list stay as they are. The case
    // that deletes the EKOL partner itself comes last, since nothing puts that partner back.
    for (const Case& c : std::vector<Case>{
             {"no EKOL account",
              "Ext Stoc EKOL",
              [&] { db().execCommand("delete from partener_ftp_user where partener like 'EKOL%'"); },
              {"Nu e completat  nume si parola pentru partenerul caruia i s-a  externalizat stocul"}},
             {"no provider",
              "Ext Stoc Cargo Part",
              [&] { db().execCommand("delete from furnizori_import_facturi"); },
              {"Nu e completat numele si parola pentru partenerul caruia i s-a externalizat stocul!"}},
             {"no folder",
              "Ext Stoc EKOL",
              [&] {
                  // With only the root left, the change of folder stops at the first missing
                  // level, so the error names IN and not GOODSOUT. The local export has already
                  // succeeded by then and its message comes first.
                  ftp.folders = {"/"};
                  dialogs.fileAnswers.enqueue(file);
              },
              {"Exportat in " + file,
               "Transferul FTP cu serverul EKOL INTERNATIONAL LOGISTICS SRL (" + ftp.hostPort() +
                   ") a esuat: folderul nu exista sau accesul la el este refuzat (550 IN: No such directory).",
               "Fisierul nu a fost pus pe FTP!"}},
             {"no EKOL partner",
              "Ext Stoc EKOL",
              [&] {
                  // The account goes before the partner it refers to.
                  db().execScript("delete from partener_ftp_user where partener like 'EKOL%'; "
                                  "delete from partener where partener = 'EKOL INTERNATIONAL LOGISTICS SRL'");
              },
              {"Partenerul EKOL INTERNATIONAL LOGISTICS SRL trebuie sa existe in nomenclatorul de parteneri!"}}}) {
        SCOPED_TRACE(c.what);
        dialogs.messages.clear();
        // The account row normally survives from SetUp or an earlier pass, so the conflict is
        // ignored; only after the first case is it really inserted.
        db().execCommand(
            "insert into partener_ftp_user (partener, user_name) values ('EKOL INTERNATIONAL LOGISTICS SRL', "
            "'edi') on conflict do nothing");
        db().scalar("select o_partener_ftp_seteaza_parola('EKOL INTERNATIONAL LOGISTICS SRL', 'edi', 'secret-ftp-7', "
                    "'cheie-de-test')");
        c.arrange();
        open("AVX1").runCommand(c.command);
        ASSERT_EQ(dialogs.messages.size(), c.texts.size()) << dialogs.messages.join("\n").toStdString();
        EXPECT_EQ(dialogs.messages, c.texts);
    }
    // Checked once after all the cases: none of the refusals may leave a file on the server.
    EXPECT_TRUE(ftp.files.isEmpty());
}

// ----------------------------------------------------------------- DSV

class AvizDsvTest : public AvizExterneTest {
protected:
    // The DSV tests talk to this server, whose files are also reachable directly, so results can
    // be checked without going through the code under test.
    FakeSftpServer sftp;
    void SetUp() override {
        AvizExterneTest::SetUp();
        // The expected host key is the fake's own. The refusal test replaces it with another key
        // to show that a mismatch stops the transfer.
        env.set("QIR_DSV_KNOWN_HOSTS", sftp.knownHosts().toUtf8());
        // In seconds: when the refusal test sets 3, the error text says "in 3 secunde".
        env.set("QIR_DSV_TIMEOUT", "20");
        // The placeholder files bring the two folders into being on the fake; inbox() leaves them
        // out of its list.
        sftp.put("/inbox/.keep", "");
        sftp.put("/outbox_archive/.keep", "");
        // The account is tied to warehouse S1, the one the note needs; moved to S2, it no longer
        // serves and the sending is refused.
        db().execCommand("insert into firma_servicii_web (firma, user_name, user_pass, adresa_ip, magazie) "
                         "values ('DSV', 'edi', o_secret_cripteaza('parola', 'cheie-de-test'), :h, 'S1')",
                         {{"h", Value(sftp.hostPort())}});
    }
    QStringList inbox() {
        QStringList names = QDir(sftp.local("/inbox")).entryList(QDir::Files);
        names.removeAll(".keep");
        return names;
    }
};

TEST_F(AvizDsvTest, TheDeliveryOrderIsUploadedOnceAndRecorded) {
    // With this setting true, a note not yet discharged from stock can be refused, as the DSV list
    // test shows; AVX1 is not discharged.
    db().execCommand("update config_qir set da_nu_verif_stoc_la_listare_factura = false");
    ASSERT_TRUE(open("AVX1").runCommand("Ext Stoc DSV"));
    EXPECT_EQ(dialogs.messages, QStringList{"Fisierul a fost pus pe FTP!"});
    const QString docId = db().scalar("select doc_id from doc where nr_doc = 'AVX1'").asString();
    const QStringList files = inbox();
    ASSERT_EQ(files.size(), 1);
    // The time in the name depends on the clock, so only its 14 digits are checked, while the
    // document id must match on both sides.
    EXPECT_TRUE(
        QRegularExpression("^DSV_INSDES0100_" + docId + "_\\d{14}_" + docId + "\\.xml$").match(files[0]).hasMatch())
        << files[0].toStdString();
    const QByteArray xml = sftp.read("/inbox/" + files[0]);
    // The upload must be the database function's text byte for byte in UTF-8; the next check rules
    // out a byte order mark in front of it.
    EXPECT_EQ(xml, db().scalar("select aviz_xml_dsv from o_externalizare_aviz_dsv('2026-11-02', 'AVZ_C', 'AVX1')")
                       .asString()
                       .toUtf8());
    EXPECT_FALSE(xml.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(xml.contains("Str. Ștefan 1"));
    EXPECT_EQ(db().scalar("select firma_externalizare_stoc from doc_stoc_extern where nr_doc = 'AVX1'").asString(),
              "DSV");
    // a file of that name is never overwritten
    remote::Endpoint e{true, sftp.hostPort(), 0, "edi", "parola", sftp.knownHosts(), 20000, "DSV"};
    // A second session with the same account, opened directly on the transfer layer, because the
    // window would produce a new name instead of repeating this one.
    remote::Session s(e);
    try {
        // The last argument forbids replacing an existing file. The call has to throw, and the
        // content read afterwards must still be the delivery order.
        s.upload("/inbox/" + files[0], "alt continut", false);
        ADD_FAILURE() << "overwritten";
    } catch (const UserError& err) {
        EXPECT_TRUE(err.text().contains("exista deja")) << err.text().toStdString();
    }
    EXPECT_EQ(sftp.read("/inbox/" + files[0]), xml);
}

TEST_F(AvizDsvTest, ARefusedSendingRecordsNothing) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QString text;
    };
    // The cases go from failures of the connection to failures of the data. Each is independent,
    // because the loop restores the host key, timeout, account and address before spoiling one of
    // them.
    for (const Case& c : std::vector<Case>{
             {"another host key", [&] { env.set("QIR_DSV_KNOWN_HOSTS", sftp.knownHosts(true).toUtf8()); },
              "Err SFTP:Transferul SFTP cu serverul DSV (" + sftp.hostPort() +
                  ") a esuat: cheia serverului nu corespunde celei din known_hosts (s-a schimbat); "
                  "nu s-a transferat nimic."},
             {"no answer",
              [&] {
                  sftp.silent = true;
                  // Shortened so the test waits three seconds, not twenty, for a server that stays
                  // silent.
                  env.set("QIR_DSV_TIMEOUT", "3");
              },
              "Err SFTP:Transferul SFTP cu serverul DSV (" + sftp.hostPort() +
                  ") a esuat: serverul nu a raspuns in 3 secunde."},
             {"warehouse without account",
              [&] { db().execCommand("update firma_servicii_web set magazie = 'S2' where firma = 'DSV'"); },
              "La firma externalizatoare DSV (tabela firma_servicii_web) nu aveti configurata magazia S1"},
             {"no credentials",
              [&] { db().execCommand("update firma_servicii_web set user_pass = '' where firma = 'DSV'"); },
              "Nu aveti completate credentialele de acces pentru partenerul caruia i s-a  externalizat stocul "
              "(tabela firma_servicii_web)"},
             {"no address",
              [&] { db().execCommand("update partener set adresa = null where partener = 'Client Avz'"); },
              "Eroare din procedura =partenerul Client Avz nu are adresa de livrare"}}) {
        SCOPED_TRACE(c.what);
        // Restoring comes before arrange; done after it, it would undo the very fault the case
        // sets up.
        env.set("QIR_DSV_KNOWN_HOSTS", sftp.knownHosts().toUtf8());
        env.set("QIR_DSV_TIMEOUT", "20");
        sftp.silent = false;
        db().execCommand("update firma_servicii_web set magazie = 'S1', "
                         "user_pass = o_secret_cripteaza('parola', 'cheie-de-test') where firma = 'DSV'");
        db().execCommand("update partener set adresa = 'Str. Ștefan 1' where partener = 'Client Avz'");
        c.arrange();
        try {
            // Called directly and not through the window, so the UserError reaches the test with
            // its full text instead of ending in a dialog.
            logistics::trimiteComandaLivrareDsv(db(), {kData, "AVZ_C", "AVX1"});
            ADD_FAILURE() << "sent";
        } catch (const UserError& e) {
            EXPECT_EQ(e.text(), c.text);
        }
        // The record must mean that the order reached DSV, so a failed sending leaves no row,
        // whether it failed in the transfer or before it.
        EXPECT_EQ(db().scalar("select count(*) from doc_stoc_extern").asInt(), 0);
    }
    sftp.silent = false;
    EXPECT_TRUE(inbox().isEmpty());
}

TEST_F(AvizDsvTest, ConfirmationsAreStoredArchivedAndApplied) {
    // The order has to be sent first: a confirmation is applied only to a document recorded as
    // sent to DSV.
    logistics::trimiteComandaLivrareDsv(db(), {kData, "AVZ_C", "AVX1"});
    sftp.put("/outbox/DSV_DESADV_1.xml",
             "<DESADV><Header><DocumentNumber>AVX1</DocumentNumber><DocumentType>AVZ_C</DocumentType>"
             "<DocumentDate>2026-11-02</DocumentDate><DeliveredAt>2026-11-03T10:15:00</DeliveredAt></Header></DESADV>");
    // This one differs in several ways: lowercase "desadv" in the name, a space instead of T in
    // the time, and no DocumentType. The error expected below still says AVZ_C, which is therefore
    // the type assumed when none is given.
    sftp.put("/outbox/DSV_desadv_2.xml",
             "<DESADV><Header><DocumentNumber>NUEXISTA</DocumentNumber>"
             "<DocumentDate>2026-11-02</DocumentDate><DeliveredAt>2026-11-03 10:15</DeliveredAt></Header></DESADV>");
    sftp.put("/outbox/STOCK_1.xml", "<STOCK/>");
    dialogs.messages.clear();
    // The result counts the files taken in, not those applied: all three are stored, though only
    // the first changes a document.
    EXPECT_EQ(logistics::preluareMesajeDsv(db()), 3);
    // the operator is told once everything pending was applied
    EXPECT_EQ(dialogs.messages, QStringList{"Mesaje Preluate!"});
    // Every file leaves the outbox, including the one that failed and the one not applied, so the
    // next run does not take it again.
    for (const char* f : {"DSV_DESADV_1.xml", "DSV_desadv_2.xml", "STOCK_1.xml"}) {
        EXPECT_FALSE(sftp.exists(QString("/outbox/") + f)) << f;
        EXPECT_TRUE(sftp.exists(QString("/outbox_archive/") + f)) << f;
    }
    // Sorted by name, row 0 is the applied confirmation, row 1 the one for an unknown document and
    // row 2 the stock file. The date column is turned into a true or false because its value
    // depends on the clock.
    const Result r =
        db().exec("select nume_fisier, data_preluare_in_qir is not null, coalesce(err_msg, ''), de_la_cine "
                  "from mesaje_externe order by nume_fisier");
    ASSERT_EQ(r.rowCount(), 3);
    EXPECT_EQ(r.value(0, 0).asString(), "DSV_DESADV_1.xml");
    EXPECT_EQ(r.value(0, 1).asString(), "true");
    EXPECT_EQ(r.value(1, 2).asString(), "Documentul AVZ_C NUEXISTA din 02.11.2026 nu a fost trimis la DSV");
    EXPECT_EQ(r.value(1, 1).asString(), "false");
    EXPECT_EQ(r.value(2, 0).asString(), "STOCK_1.xml");
    EXPECT_EQ(r.value(2, 1).asString(), "false") << "a file without DESADV in its name is kept, not applied";
    EXPECT_EQ(r.value(2, 2).asString(), "");
    EXPECT_EQ(r.value(0, 3).asString(), "DSV");
    // The DeliveredAt of the first file, 2026-11-03T10:15:00, ends up as the delivery date of the
    // sent note.
    EXPECT_EQ(db().scalar("select data_comanda_livrare::text from doc_stoc_extern where nr_doc = 'AVX1'").asString(),
              "2026-11-03 10:15:00");
    // nothing new: nothing taken, and said the same
    dialogs.messages.clear();
    EXPECT_EQ(logistics::preluareMesajeDsv(db()), 0);
    EXPECT_EQ(dialogs.messages, QStringList{"Mesaje Preluate!"});
}

TEST_F(AvizExterneTest, TheDsvDeliveryListShowsEachLineAndIsExportedUnderTheProvidersId) {
    // the settings ask for a discharged note: refused before anything opens
    db().execCommand("update config_qir set da_nu_verif_stoc_la_listare_factura = true");
    auto& w = open("AVX1");
    w.runMenuItem("ExportExcelDSV");
    EXPECT_EQ(dialogs.errors, QStringList{"Avizul nu este operat in stoc ! Nu se poate transmite."});
    // The refusal must come before the list window is created, not be shown over it.
    EXPECT_TRUE(modalsShown.isEmpty());

    db().execCommand("update config_qir set da_nu_verif_stoc_la_listare_factura = false");
    db().execCommand(
        "insert into awb (awb, firma_curier, data_doc, tip_doc, nr_doc) values ('AWB7', 'DPD', :d, 'AVZ_C', 'AVX1')",
        {{"d", Value(kData)}});
    // Only the second line gets the waybill, so the courier DPD must appear on its row and stay
    // empty on the first; a join by document alone would put it on both.
    db().execCommand("update doc_poz set awb = 'AWB7' where nr_doc = 'AVX1' and scv = 2");
    const QString id = db().scalar("select doc_id from doc where nr_doc = 'AVX1'").asString();
    // Given without an extension: the export adds .csv, and the message and sFileName must both
    // carry the full name.
    const QString csv = temp.filePath("lista");
    QStringList seen;
    // This handler stands in for the operator while the window is modal, so it must be in place
    // before the menu item runs. It collects the title and rows into seen for checking after the
    // window closes, and queues the file name just before the export asks for it.
    lists[win::TfrmFactCI_ExportExcelDSV] = [&](Form& f) {
        auto& x = static_cast<TfrmFactCI_ExportExcelDSV&>(f);
        seen << x.windowTitle();
        for (x.ds().first(); !x.ds().eof(); x.ds().next())
            seen << x.ds().value("doc_id_dsv").asString() + "|" + x.ds().value("codinterna").asString() + "|" +
                        x.ds().value("cant").asString() + "|" + x.ds().value("firma_curier").asString() + "|" +
                        x.ds().value("adresa").asString();
        dialogs.fileAnswers.enqueue(csv);
        x.exportGrid(true);
        return int(QDialog::Accepted);
    };
    dialogs.errors.clear();
    ASSERT_TRUE(w.runMenuItem("ExportExcelDSV"));
    EXPECT_EQ(seen, (QStringList{"Export Excel DSV aviz", "C" + id + "|CAA|2.000000||Str. Ștefan 1",
                                 "C" + id + "|CAB|3.000000|DPD|Str. Ștefan 1"}));
    EXPECT_EQ(dialogs.lastMessage(), " Export reusit in " + csv + ".csv");
    // Read after the window was closed, so the form and the name it kept must outlive the modal
    // call.
    EXPECT_EQ(form<TfrmFactCI_ExportExcelDSV>().sFileName, csv + ".csv");
    EXPECT_TRUE(readAll(csv + ".csv").contains("CAB")) << readAll(csv + ".csv").toStdString();
}

// ----------------------------------------------------------------- the query export to XML

TEST_F(AvizExterneTest, AQueryIsWrittenAsADataPacketOverAnyOlderContent) {
    const QString base = temp.filePath("export");
    QFile old(base + ".xml");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Far longer than the packet to be written, so if the file were overwritten without being
    // truncated, a tail of x would remain and be caught below.
    old.write(QByteArray(20000, 'x'));
    old.close();
    TSql2Xml x;
    x.setSSql("select 1");
    x.setSFile(base);
    // With a query and a file set but no connection, the export must refuse with a message for the
    // operator.
    EXPECT_THROW(x.ExportSql2Xml(), UserError) << "no connection";
    x.setConnection(&db());
    // The column gol is null on every row, to show how a null is written: the field is still
    // declared, but the row carries no attribute for it, unlike an empty text.
    x.setSSql("select nr_doc, scv, articol, cant, null::text as gol from doc_poz where nr_doc = 'AVX1' order by scv");
    x.ExportSql2Xml();
    const QByteArray xml = readAll(base + ".xml");
    EXPECT_FALSE(xml.contains("xxx"));
    QXmlStreamReader r(xml);
    QStringList fields, rows;
    // The loop also ends on malformed XML, which is why hasError is checked after it; otherwise a
    // broken packet would only look short.
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement) continue;
        if (r.name() == u"FIELD")
            fields << r.attributes().value("attrname").toString() + ":" + r.attributes().value("fieldtype").toString();
        if (r.name() == u"ROW")
            rows << r.attributes().value("scv").toString() + "," + r.attributes().value("articol").toString() + "," +
                        r.attributes().value("cant").toString() + "," +
                        (r.attributes().hasAttribute("gol") ? "gol" : "-");
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString() << xml.left(300).toStdString();
    // The types follow the query's columns: the integer scv becomes i4, the numeric cant fixedFMT,
    // and the texts string, even for the column that is null throughout.
    EXPECT_EQ(fields, (QStringList{"nr_doc:string", "scv:i4", "articol:string", "cant:fixedFMT", "gol:string"}));
    EXPECT_EQ(rows, (QStringList{"1,A,2.000000,-", "2,B,3.000000,-"}));
    // A failure reported by the database comes out as DbError and is not swallowed by the export.
    x.setSSql("select * from tabel_inexistent");
    EXPECT_THROW(x.ExportSql2Xml(), DbError);
}

} // namespace
