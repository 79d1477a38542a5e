// The EDI intake from the DocXchange exchange: purchase orders and receiving
// advices listed in the exchange's folder "out", taken in by the database and
// removed from the waiting folder (deleted on FTP, moved to "out/okOrders" on
// SFTP), against a fake FTP server and a fake SFTP server on 127.0.0.1. An
// order file taken twice (again, or by two operators at once) makes one order.
#include "documents/DocFixture.h"
#include "integrations/DocXchange.h"
#include "integrations/FrmCmdB2BPreluare.h"
#include "integrations/FrmDocXchange.h"
#include "integrations/FrmEdiComenzi.h"
#include "orders/FrmCmd_C.h"
#include <QPushButton>
#include "support/FakeDialogs.h"
#include "support/FakeFtpServer.h"
#include "support/FakeSftpServer.h"
#include "support/ScopedEnv.h"
#include "support/SessionWait.h"
#include "support/TestSession.h"
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace qir;
using namespace qir::test;

namespace {

// The article that SetUp gives the default EAN of orderXml, so an order line with that EAN
// resolves to it.
const QString kArticol = QStringLiteral("Cablu Electrice nr. 8 (D1)");

// Builds an order with one line. The defaults fit the data SetUp writes, so a test changes only
// the argument it is about. The values go into the XML unescaped and must not hold markup
// characters. All four are filled in by one arg() call, so a value containing something like %1
// would not be replaced again.
QByteArray orderXml(const QString& nr, const QString& qty = "12.5", const QString& description = "Cablu",
                    const QString& ean = "5941234567890") {
    return QStringLiteral(
               R"(<?xml version="1.0" encoding="UTF-8"?><Document-Order><Order-Header>)"
               "<OrderNumber>%1</OrderNumber><OrderDate>2026-12-10</OrderDate>"
               "<ExpectedDeliveryDate>2026-12-18</ExpectedDeliveryDate></Order-Header><Order-Parties>"
               "<Buyer><ILN>5940000000017</ILN></Buyer><DeliveryPoint><ILN>5940000000031</ILN></DeliveryPoint>"
               "</Order-Parties><Order-Lines><Line><Line-Item><LineNumber>1</LineNumber><EAN>%4</EAN>"
               "<ItemDescription>%3</ItemDescription><OrderedQuantity>%2</OrderedQuantity>"
               "<OrderedUnitNetPrice>3.10</OrderedUnitNetPrice></Line-Item></Line></Order-Lines></Document-Order>")
        .arg(nr, qty, description, ean)
        .toUtf8();
}

// A receiving advice from the same buyer as orderXml. Its BuyerOrderNumber is the client's order
// number, by which the advice is tied to an order taken in earlier.
QByteArray adviceXml(const QString& nr, const QString& order) {
    return QStringLiteral("<Document-ReceivingAdvice><ReceivingAdvice-Header><ReceivingAdviceNumber>%1"
                          "</ReceivingAdviceNumber><ReceivingAdviceDate>2026-12-20</ReceivingAdviceDate>"
                          "<BuyerOrderNumber>%2</BuyerOrderNumber><DespatchNumber>AVC00001</DespatchNumber>"
                          "</ReceivingAdvice-Header><ReceivingAdvice-Parties><Buyer><ILN>5940000000017</ILN></Buyer>"
                          "</ReceivingAdvice-Parties></Document-ReceivingAdvice>")
        .arg(nr, order)
        .toUtf8();
}

class DocXchangeTest : public LedgerDbTest {
protected:
    TestSession ts;
    FakeDialogs dialogs;
    ScopedEnv env;

    // The base fixture comes first because the updates below need its database. The two GLNs and
    // the EAN are those written by orderXml and adviceXml; without them the buyer, the delivery
    // point and the line would not be found, and the orders would be refused.
    void SetUp() override {
        LedgerDbTest::SetUp();
        // The fake servers listen on the loopback address, which a proxy set on the machine could
        // not reach.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        ts.session.configureAll(settings());
        // The issuer that the order taken in is expected to carry in its emitent column.
        ts.profile().gEmitent = "QIR";
        env.set("QIR_DOCPROCESS_TIMEOUT", "30");
        db().execCommand("update partener set gln = '5940000000017' where partener = 'GAMA LOGISTIC SRL'");
        db().execCommand("update partener_punct_lucru set gln_pl = '5940000000031' "
                         "where partener = 'GAMA LOGISTIC SRL' and partener_punct_lucru = 'HUB BACAU'");
        db().execCommand("update articol set cod_ean = '5941234567890' where articol = :a", {{"a", Value(kArticol)}});
    }
    void TearDown() override {
        // The windows go first, while the base fixture they work with still stands.
        destroyAllForms();
        LedgerDbTest::TearDown();
    }
    // Leaves exactly one account, whatever was there before. The host decides the protocol: the
    // window compares it with the configured FTP and SFTP addresses, so it must equal one of them.
    // User and password are those the fake servers accept by default.
    void account(const QString& host) {
        db().execCommand("delete from ws_docprocess");
        db().execCommand(
            "insert into ws_docprocess (partener, user_n, psw, wsdl_loc) values ('GAMA LOGISTIC SRL', 'edi', "
            "'parola', :h)",
            {{"h", Value(host)}});
    }
    // Counts the orders by the client's own number, so a second take of the same file would show
    // as 2.
    int orders(const QString& nr) {
        return db()
            .scalar("select count(*) from doc where tip_doc = 'Cmd_C' and purchase_order_no = :n", {{"n", Value(nr)}})
            .asInt();
    }
    QStringList names(const TDocXchangeIntakeWindow& w) {
        QStringList out;
        for (const auto& r : w.rows()) out << r.numeFisier;
        return out;
    }
    // A missing row gives a text of its own, so it cannot be mistaken for a row whose state is
    // still empty.
    QString stare(const TDocXchangeIntakeWindow& w, const QString& name) {
        for (const auto& r : w.rows())
            if (r.numeFisier == name) return r.stare;
        return "<no row>";
    }
};

// ----------------------------------------------------------------- FTP

class DocXchangeFtpTest : public DocXchangeTest {
protected:
    FakeFtpServer ftp;
    // Only the FTP address matches the account, so the window has to choose FTP. Both folders must
    // exist on the server before the window can list /out.
    void SetUp() override {
        DocXchangeTest::SetUp();
        env.set("QIR_DOCPROCESS_FTP_HOST", ftp.hostPort().toUtf8());
        env.set("QIR_DOCPROCESS_SFTP_HOST", "sftp.docprocess.test");
        account(ftp.hostPort());
        ftp.folders = {"/", "/out"};
    }
};

TEST_F(DocXchangeFtpTest, OnlyOrdersFilesAreListedAndOneTakenInLeavesTheServer) {
    // Two of these five names fit: the prefix in small letters, the extension in capitals and the
    // other message type are passed over. The letter ș in ORDERS_1 is outside Latin-1, so a wrong
    // decoding would show in the stored description.
    ftp.files = {{"/out/ORDERS_2.xml", orderXml("PO-2")},
                 {"/out/orders_3.xml", orderXml("PO-3")},
                 {"/out/ORDERS_4.XML", orderXml("PO-4")},
                 {"/out/RECADV_1.xml", adviceXml("NR1", "PO-2")},
                 {"/out/ORDERS_1.xml", orderXml("PO-1", "12.5", "Cablu ștefan")}};
    auto& w = form<TfrmComenziDocXchange>();
    w.vizualizare();
    EXPECT_EQ(w.tipConectare, "FTP");
    EXPECT_EQ(w.tipFisier, "ORDERS");
    ASSERT_EQ(names(w), (QStringList{"ORDERS_1.xml", "ORDERS_2.xml"})) << ftp.commands.join(" | ").toStdString();

    // Row 0 is ORDERS_1.xml, as the list asserted above is in name order.
    w.preluareComanda(0);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("\n").toStdString();
    // the order: partner and delivery point by GLN, the line by EAN, as the message says
    const Result o = db().exec("select d.partener, d.partener_punct_lucru, d.data_livrare, d.emitent, p.articol, "
                               "p.cant::text, p.pret::text, p.detaliu_articol, d.val_mon_marfa::text "
                               "from doc d join doc_poz p using (data_doc, tip_doc, nr_doc) "
                               "where d.tip_doc = 'Cmd_C' and d.purchase_order_no = 'PO-1'");
    // One row from the join means one order with one line.
    ASSERT_EQ(o.rowCount(), 1);
    EXPECT_EQ(o.value(0, 0).asString(), "GAMA LOGISTIC SRL");
    EXPECT_EQ(o.value(0, 1).asString(), "HUB BACAU");
    EXPECT_EQ(o.value(0, 2).asDate(), QDate(2026, 12, 18));
    EXPECT_EQ(o.value(0, 3).asString(), "QIR");
    EXPECT_EQ(o.value(0, 4).asString(), kArticol);
    EXPECT_EQ(o.value(0, 5).asString(), "12.500000");
    EXPECT_EQ(o.value(0, 6).asString(), "3.100000");
    EXPECT_EQ(o.value(0, 7).asString(), QStringLiteral("Cablu ștefan"));
    // The value of the goods is 12.5 x 3.10 = 38.75, shown with the column's four decimals.
    EXPECT_EQ(o.value(0, 8).asString(), "38.7500");
    // deleted from the server, its row gone from the list; the others wait
    EXPECT_EQ(ftp.deleted, QStringList{"/out/ORDERS_1.xml"});
    // Over FTP, taking a single file removes its row. Over SFTP the row stays and shows the
    // outcome, and preluareToate keeps the rows over FTP as well.
    EXPECT_EQ(names(w), QStringList{"ORDERS_2.xml"});
    EXPECT_TRUE(ftp.files.contains("/out/orders_3.xml"));

    // an empty folder leaves the list on screen
    ftp.files.clear();
    w.vizualizare();
    // The opposite of SFTP, where listing an empty folder clears the rows.
    EXPECT_EQ(names(w), QStringList{"ORDERS_2.xml"});
}

TEST_F(DocXchangeFtpTest, AMalformedOrRefusedFileStaysWithItsReasonAndWritesNothing) {
    // One file is cut off, one names an EAN that no article has, one has a quantity that is not a
    // number, and one is good. They are taken in a single run, so a refusal must not stop the
    // files after it.
    ftp.files = {{"/out/ORDERS_bad.xml", "<Document-Order><Order-Header>"},
                 {"/out/ORDERS_ean.xml", orderXml("PO-9", "1", "x", "5940000000000")},
                 {"/out/ORDERS_qty.xml", orderXml("PO-8", "abc")},
                 {"/out/ORDERS_ok.xml", orderXml("PO-7")}};
    // The test database may already hold orders, so the check below is on the difference.
    const int before = db().scalar("select count(*) from doc where tip_doc = 'Cmd_C'").asInt();
    auto& w = form<TfrmComenziDocXchange>();
    w.vizualizare();
    ASSERT_EQ(w.rows().size(), 4);
    w.preluareToate();
    EXPECT_EQ(stare(w, "ORDERS_bad.xml"), "Comanda nepreluata! Mesajul ORDERS nu este un document XML valid");
    EXPECT_EQ(stare(w, "ORDERS_ean.xml"),
              "Comanda nepreluata! Linia 1: articolul cu EAN 5940000000000 / cod client - nu exista in nomenclator");
    EXPECT_EQ(stare(w, "ORDERS_qty.xml"), "Comanda nepreluata! Linia 1, cantitatea: abc nu este un numar");
    EXPECT_EQ(stare(w, "ORDERS_ok.xml"), "Comanda preluata!");
    // every row stays with its outcome; only the taken file left the server
    EXPECT_EQ(w.rows().size(), 4);
    EXPECT_EQ(ftp.deleted, QStringList{"/out/ORDERS_ok.xml"});
    EXPECT_EQ(db().scalar("select count(*) from doc where tip_doc = 'Cmd_C'").asInt(), before + 1);
    // The log of files taken in has a row for the good file alone; a refused file leaves no trace
    // there.
    EXPECT_EQ(db().scalar("select count(*) from edi_cmd_c_preluata").asInt(), 1);
    // the memo shows the current row's outcome whole
    w.files().moveTo(0);
    // The expected text is looked up by the file name of the current row, so the check does not
    // depend on which file comes first.
    EXPECT_EQ(w.memoText(), stare(w, w.files().value("NumeFisier").asString()));
}

TEST_F(DocXchangeFtpTest, AFileThatCouldNotBeDeletedIsTakenOnceAndRefusedAfter) {
    // Two files with the same client order number: the first makes the order, the second must be
    // recognised as a repeat.
    ftp.files = {{"/out/ORDERS_1.xml", orderXml("PO-1")}, {"/out/ORDERS_1copy.xml", orderXml("PO-1")}};
    // The order is saved before the file is removed, so a server that refuses the removal leaves
    // both an order and its file.
    ftp.refuseDelete = true;
    auto& w = form<TfrmComenziDocXchange>();
    w.vizualizare();
    w.preluareToate();
    // the order is made; the removal failure is shown, the file waits
    EXPECT_EQ(orders("PO-1"), 1);
    EXPECT_EQ(stare(w, "ORDERS_1.xml"), "Comanda preluata!");
    // Only the file taken in is due for removal. The refused copy is never sent for deletion, so
    // there is one message and not two.
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messageAt(0), "Transferul FTP cu serverul DocXchange (" + ftp.hostPort() +
                                       ") a esuat: serverul a refuzat stergerea fisierului /out/ORDERS_1.xml "
                                       "(550 /out/ORDERS_1.xml: Permission denied).");
    // Compared by its beginning, because the text goes on with the number and date of the order,
    // which change from run to run.
    EXPECT_TRUE(stare(w, "ORDERS_1copy.xml")
                    .startsWith("Comanda nepreluata! Comanda PO-1 a clientului GAMA LOGISTIC SRL "
                                "a fost deja preluata in comanda "))
        << stare(w, "ORDERS_1copy.xml").toStdString();
    // offered again, it is refused: still one order
    ftp.refuseDelete = false;
    w.vizualizare();
    ASSERT_EQ(names(w), (QStringList{"ORDERS_1.xml", "ORDERS_1copy.xml"}));
    w.preluareComanda(0);
    EXPECT_TRUE(stare(w, "ORDERS_1.xml").contains("a fost deja preluata")) << stare(w, "ORDERS_1.xml").toStdString();
    EXPECT_TRUE(ftp.deleted.isEmpty());
    EXPECT_EQ(orders("PO-1"), 1);
}

TEST_F(DocXchangeFtpTest, AccountAndConnectionFailuresAreNamed) {
    // One window serves all the cases. Account, host and time-out are therefore read at each
    // listing, and a failed listing leaves the window fit for the next.
    auto& w = form<TfrmComenziDocXchange>();
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QString text;
    };
    // a port where nothing listens
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    const QString closedHost = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    const QString failed = "Transferul FTP cu serverul DocXchange (" + ftp.hostPort() + ") a esuat: ";
    // The stored address has to match the configured host exactly; a trailing blank is enough for
    // it not to be recognised. The texts separate failures found in the account, before any
    // connection, from those of the transfer, which share the prefix above.
    for (const Case& c :
         std::vector<Case>{{"no account", [&] { db().execCommand("delete from ws_docprocess"); },
                            "Tabela ws_docprocess nu este configurata!"},
                           {"unknown host", [&] { account("ftp.altceva.test"); },
                            "Tabela ws_docprocess nu contine o adresa de serviciu recunoscuta!"},
                           {"host in another case", [&] { account(ftp.hostPort().toUpper() + " "); },
                            "Tabela ws_docprocess nu contine o adresa de serviciu recunoscuta!"},
                           {"login refused", [&] { ftp.password = "alta"; },
                            failed + "serverul a refuzat utilizatorul sau parola (530 Login incorrect)."},
                           {"no folder out", [&] { ftp.folders = {"/"}; },
                            failed + "folderul nu exista sau accesul la el este refuzat (550 out: No such directory)."},
                           {"closed port",
                            [&] {
                                // The configured host must change together with the account.
                                // Otherwise the address would be reported as not recognised and no
                                // connection would be tried.
                                env.set("QIR_DOCPROCESS_FTP_HOST", closedHost.toUtf8());
                                account(closedHost);
                            },
                            "Transferul FTP cu serverul DocXchange (" + closedHost +
                                ") a esuat: serverul nu accepta conexiuni pe acest port (portul este inchis sau "
                                "serverul este oprit)."},
                           {"no answer",
                            [&] {
                                ftp.silent = true;
                                env.set("QIR_DOCPROCESS_TIMEOUT", "3");
                            },
                            failed + "serverul nu a raspuns in 3 secunde."}}) {
        SCOPED_TRACE(c.what);
        // Puts back everything a case may have changed, before arrange() breaks one thing. This
        // has to come first, or the reset would undo the case.
        env.set("QIR_DOCPROCESS_FTP_HOST", ftp.hostPort().toUtf8());
        account(ftp.hostPort());
        ftp.password = "parola";
        ftp.folders = {"/", "/out"};
        ftp.silent = false;
        env.set("QIR_DOCPROCESS_TIMEOUT", "30");
        dialogs.errors.clear();
        c.arrange();
        // The error of the listing is caught by runGuarded, which returns false and shows it as a
        // dialog; the fake dialogs keep its text.
        EXPECT_FALSE(runGuarded([&] { w.vizualizare(); }));
        ASSERT_EQ(dialogs.errors.size(), 1);
        EXPECT_EQ(dialogs.errorAt(0), c.text);
    }
}

TEST_F(DocXchangeFtpTest, ReceivingAdvicesAreRecordedWithTheirOrderAndNote) {
    ftp.files = {{"/out/ORDERS_1.xml", orderXml("PO-1")},
                 {"/out/RECADV_1.xml", adviceXml("NR5", "PO-1")},
                 {"/out/RECADV_2.xml", adviceXml("NR5", "PO-1")},
                 {"/out/RECADV_3.xml", "nu este xml"}};
    // The window's name hides the fixture's orders() in this test, so the order is looked up by a
    // query below. The order has to be taken in before the advices, which refer to it.
    auto& orders = form<TfrmComenziDocXchange>();
    orders.vizualizare();
    orders.preluareToate();
    const Result cmd =
        db().exec("select data_doc, nr_doc from doc where tip_doc = 'Cmd_C' and purchase_order_no = 'PO-1'");
    ASSERT_EQ(cmd.rowCount(), 1);

    auto& w = form<TfrmNirClientDocXchange>();
    w.vizualizare();
    EXPECT_EQ(w.tipFisier, "RECADV");
    ASSERT_EQ(names(w), (QStringList{"RECADV_1.xml", "RECADV_2.xml", "RECADV_3.xml"}));
    // RECADV_2 repeats the client, number and date of RECADV_1 and is refused as already taken;
    // RECADV_3 is not XML. Neither is removed from the server, and neither adds a row to
    // edi_rec_adv.
    w.preluareToate();
    EXPECT_EQ(stare(w, "RECADV_1.xml"), "DataNirClient : 20.12.2026, NrNirClient : NR5");
    EXPECT_EQ(stare(w, "RECADV_2.xml"),
              "Nir nepreluat! NIR-ul client NR5 din 20.12.2026 al clientului GAMA LOGISTIC SRL a fost deja preluat");
    EXPECT_EQ(stare(w, "RECADV_3.xml"), "Nir nepreluat! Mesajul RECADV nu este un document XML valid");
    EXPECT_EQ(ftp.deleted, (QStringList{"/out/ORDERS_1.xml", "/out/RECADV_1.xml"}));
    const Result r =
        db().exec("select client, data_cmd_c, nr_cmd_c, nr_avz_c, firma_edi, nume_fisier from edi_rec_adv");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, 0).asString(), "GAMA LOGISTIC SRL");
    // The advice carries only the client's number PO-1; the date and number stored with it are
    // those of our own order.
    EXPECT_EQ(r.value(0, 1).asDate(), cmd.value(0, 0).asDate());
    EXPECT_EQ(r.value(0, 2).asString(), cmd.value(0, 1).asString());
    EXPECT_EQ(r.value(0, 3).asString(), "AVC00001");
    EXPECT_EQ(r.value(0, 4).asString(), "DocProcess");
    EXPECT_EQ(r.value(0, 5).asString(), "RECADV_1.xml");

    // the advices taken in, listed by the viewer
    auto& v = form<TfrmEDI_NIR_Client>();
    v.showForm();
    ASSERT_EQ(v.ds().recordCount(), 1);
    EXPECT_EQ(v.ds().value("nr_nir_client").asString(), "NR5");
}

// ----------------------------------------------------------------- SFTP

class DocXchangeSftpTest : public DocXchangeTest {
protected:
    FakeSftpServer sftp;
    // The mirror image of the FTP fixture: now only the SFTP address matches the account. The
    // known_hosts file holds the fake server's key, without which nothing is transferred.
    void SetUp() override {
        DocXchangeTest::SetUp();
        env.set("QIR_DOCPROCESS_FTP_HOST", "ftp.docxchange.test");
        env.set("QIR_DOCPROCESS_SFTP_HOST", sftp.hostPort().toUtf8());
        env.set("QIR_DOCPROCESS_KNOWN_HOSTS", sftp.knownHosts().toUtf8());
        account(sftp.hostPort());
        // Makes sure okOrders exists before the first move into it.
        sftp.put("./out/okOrders/.keep", "");
    }
};

TEST_F(DocXchangeSftpTest, OrdersAreTakenInAndMovedToOkOrders) {
    sftp.put("./out/ORDERS_1.xml", orderXml("PO-1"));
    // A quantity of 0 is a valid number but not a positive one, so the line is refused with
    // another reason than a text would get.
    sftp.put("./out/ORDERS_2.xml", orderXml("PO-2", "0"));
    sftp.put("./out/RECADV_1.xml", adviceXml("NR1", "PO-1"));
    auto& w = form<TfrmComenziDocXchange>();
    w.vizualizare();
    EXPECT_EQ(w.tipConectare, "SFTP");
    ASSERT_EQ(names(w), (QStringList{"ORDERS_1.xml", "ORDERS_2.xml"})); // "okOrders", ".", ".." left out
    w.preluareComanda(0);
    EXPECT_EQ(stare(w, "ORDERS_1.xml"), "Comanda preluata!"); // the row stays over SFTP
    EXPECT_FALSE(sftp.exists("out/ORDERS_1.xml"));
    // The file is moved with its content unchanged.
    EXPECT_EQ(sftp.read("out/okOrders/ORDERS_1.xml"), orderXml("PO-1"));
    EXPECT_EQ(orders("PO-1"), 1);
    // Still row 1, since the row of the file just taken stays in the list over SFTP.
    w.preluareComanda(1);
    EXPECT_EQ(stare(w, "ORDERS_2.xml"), "Comanda nepreluata! Linia 1 nu are o cantitate comandata pozitiva");
    EXPECT_TRUE(sftp.exists("out/ORDERS_2.xml"));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("\n").toStdString();

    // a failed move is shown; the order stays made and the file waits
    sftp.put("./out/ORDERS_3.xml", orderXml("PO-3"));
    sftp.refuseRename = true;
    w.vizualizare();
    // ORDERS_2 is offered again and refused again, which causes no move. The single message below
    // comes from ORDERS_3 alone.
    w.preluareToate();
    EXPECT_EQ(orders("PO-3"), 1);
    EXPECT_TRUE(sftp.exists("out/ORDERS_3.xml"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messageAt(0), "Transferul SFTP cu serverul DocXchange (" + sftp.hostPort() +
                                       ") a esuat: serverul a refuzat mutarea fisierului ./out/ORDERS_3.xml in "
                                       "./out/okOrders/ORDERS_3.xml.");

    // an empty folder empties the list
    QFile::remove(sftp.local("out/ORDERS_2.xml"));
    QFile::remove(sftp.local("out/ORDERS_3.xml"));
    w.vizualizare();
    EXPECT_TRUE(w.rows().isEmpty());
}

TEST_F(DocXchangeSftpTest, FilesInTheWindowsCodePageAndInUtf8KeepTheirLetters) {
    QByteArray ansi = orderXml("PO-1", "1", "Cablu X");
    // The three bytes are not valid UTF-8, so the text is read as Windows-1250 although the XML
    // header still declares UTF-8: the bytes decide, not the declaration.
    ansi.replace("Cablu X", "Cablu \xBA\xFE\xE3"); // ş ţ ă in Windows-1250
    sftp.put("./out/ORDERS_1.xml", ansi);
    // The byte-order mark must be dropped before the XML is read. The expected letters differ too:
    // ș and ț with a comma below here, ş and ţ with a cedilla in the Windows file, and neither
    // form is turned into the other.
    sftp.put("./out/ORDERS_2.xml", "\xEF\xBB\xBF" + orderXml("PO-2", "1", QStringLiteral("Cablu șțăîâ")));
    auto& w = form<TfrmComenziDocXchange>();
    w.vizualizare();
    w.preluareToate();
    EXPECT_EQ(stare(w, "ORDERS_1.xml"), "Comanda preluata!");
    EXPECT_EQ(stare(w, "ORDERS_2.xml"), "Comanda preluata!");
    EXPECT_EQ(db().scalar("select detaliu_articol from doc_poz where purchase_order_no_poz = 'PO-1'").asString(),
              QStringLiteral("Cablu şţă"));
    EXPECT_EQ(db().scalar("select detaliu_articol from doc_poz where purchase_order_no_poz = 'PO-2'").asString(),
              QStringLiteral("Cablu șțăîâ"));
}

TEST_F(DocXchangeSftpTest, AnUnknownHostKeyOrASilentServerStopsWithItsReason) {
    sftp.put("./out/ORDERS_1.xml", orderXml("PO-1"));
    auto& w = form<TfrmComenziDocXchange>();
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QString text;
    };
    // known_hosts that names only another host
    QTemporaryDir hostsDir;
    const QString otherHost = hostsDir.filePath("known_hosts");
    {
        QFile f(otherHost);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QFile mine(sftp.knownHosts());
        ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
        // The key stays right and only the host changes, so the server counts as unknown. With
        // knownHosts(true) the host is listed with a different key, which has its own message.
        f.write(mine.readAll().replace("[127.0.0.1]", "[127.0.0.2]"));
    }
    const QString failed = "Err SFTP:Transferul SFTP cu serverul DocXchange (" + sftp.hostPort() + ") a esuat: ";
    // The silent server comes last because the loop does not reset sftp.silent; a case added after
    // it would time out as well. A missing known_hosts has a text without the common prefix.
    for (const Case& c : std::vector<Case>{
             {"another key", [&] { env.set("QIR_DOCPROCESS_KNOWN_HOSTS", sftp.knownHosts(true).toUtf8()); },
              failed + "cheia serverului nu corespunde celei din known_hosts (s-a schimbat); nu s-a transferat nimic."},
             {"unknown key", [&] { env.set("QIR_DOCPROCESS_KNOWN_HOSTS", otherHost.toUtf8()); },
              failed + "cheia serverului nu este in known_hosts; nu s-a transferat nimic."},
             {"no known_hosts", [&] { env.set("QIR_DOCPROCESS_KNOWN_HOSTS", ""); },
              "Cheia serverului SFTP DocXchange (" + sftp.hostPort() +
                  ") nu este cunoscuta: lipseste fisierul known_hosts."},
             {"wrong password", [&] { sftp.password = "alta"; },
              failed + "serverul a refuzat utilizatorul sau parola."},
             {"no answer",
              [&] {
                  sftp.silent = true;
                  env.set("QIR_DOCPROCESS_TIMEOUT", "3");
              },
              failed + "serverul nu a raspuns in 3 secunde."}}) {
        SCOPED_TRACE(c.what);
        // Back to a working setup before each case, so that arrange() is the only cause of the
        // failure.
        env.set("QIR_DOCPROCESS_KNOWN_HOSTS", sftp.knownHosts().toUtf8());
        sftp.password = "parola";
        env.set("QIR_DOCPROCESS_TIMEOUT", "30");
        dialogs.errors.clear();
        c.arrange();
        EXPECT_FALSE(runGuarded([&] { w.vizualizare(); }));
        ASSERT_EQ(dialogs.errors.size(), 1);
        EXPECT_EQ(dialogs.errorAt(0), c.text);
        EXPECT_TRUE(w.rows().isEmpty());
    }
    sftp.silent = false;
    // The wrong password does get as far as the login, so zero here covers accepted logins only.
    EXPECT_EQ(sftp.logins.load(), 0) << "nothing was said to a server whose key is not known";
    EXPECT_EQ(orders("PO-1"), 0);
    EXPECT_TRUE(sftp.exists("out/ORDERS_1.xml"));
}

// ----------------------------------------------------------------- two operators

TEST_F(DocXchangeTest, TwoOperatorsTakingTheSameOrderMakeOneOrderAndOneRefusal) {
    const QString text = QString::fromUtf8(orderXml("PO-1"));
    // Each operator needs a connection of their own, because locks and transactions belong to the
    // database session.
    auto first = newConnection();
    auto second = newConnection();
    // The open transaction keeps the first order uncommitted while the second operator sends the
    // same file.
    first->execCommand("begin");
    const Result made = first->exec("select * from o_doc_process_preluare_xml_cmd_c(pemitent => 'QIR', pcmdc => :t)",
                                    {{"t", Value(text)}});
    ASSERT_FALSE(made.value(0, 0).isNull());
    // Read before the thread starts using this connection, as it is the thread's from then on.
    const int pid = backendPid(*second);
    SessionThread other([&] {
        second->exec("select * from o_doc_process_preluare_xml_cmd_c(pemitent => 'QIR', pcmdc => :t)",
                     {{"t", Value(text)}});
    });
    // Commits only once the second session is seen waiting for a lock. Committing earlier could
    // let the two calls run one after the other, and the test would no longer show what happens
    // when they overlap. If the second call ends without waiting, the wait ends too and the test
    // fails.
    ASSERT_TRUE(waitsForLock(db(), pid, other.finished()));
    first->execCommand("commit");
    // The commit lets the second session go on: it now sees the order and refuses. join() gives
    // its error text, or nothing if the call succeeded.
    const std::optional<QString> refusal = other.join();
    ASSERT_TRUE(refusal.has_value());
    // Columns 2 and 0 of the first operator's result are the number and date of the order made,
    // and the refusal names that same order.
    EXPECT_EQ(*refusal,
              QStringLiteral("Comanda PO-1 a clientului GAMA LOGISTIC SRL a fost deja preluata in comanda %1 din %2")
                  .arg(made.value(0, 2).asString(), made.value(0, 0).asDate().toString("dd.MM.yyyy")));
    EXPECT_EQ(other.state(), "QR001");
    EXPECT_EQ(orders("PO-1"), 1);
    EXPECT_EQ(db().scalar("select count(*) from doc_poz where purchase_order_no_poz = 'PO-1'").asInt(), 1);
}

// The order search opens each intake window without waiting.
TEST_F(DocXchangeTest, TheOrderSearchOpensEveryIntakeWindow) {
    // The test sets up no account or server, so opening a window must not depend on reaching one.
    auto& search = form<TfrmCmd_Cauta>();
    // Each caption is paired with a look-up of the window it should open. The look-ups are
    // functions because they must run after the click, when the window exists.
    const QList<QPair<QString, std::function<Form*()>>> buttons{
        {"Comenzi DocXchange", [] { return existingForm<TfrmComenziDocXchange>(); }},
        {"NirClient DocXchange", [] { return existingForm<TfrmNirClientDocXchange>(); }},
        {"Comenzi Tecnet(Api)", [] { return existingForm<TfrmComenziEdiTecNet>(); }},
        {"Comenzi ExpSup (Api)", [] { return existingForm<TfrmComenziEdiExpertSupp>(); }},
        {"Vizualizare NIR Client preluate", [] { return existingForm<TfrmEDI_NIR_Client>(); }},
        {"Preluare Comenzi B2B", [] { return existingForm<TfrmCmdB2Bpreluare>(); }},
        {"Comenzi B2B (QIR)", [] { return existingForm<TfrmCmdB2B_QIR>(); }}};
    for (const auto& [caption, window] : buttons) {
        SCOPED_TRACE(caption.toStdString());
        QPushButton* b = nullptr;
        // Buttons are found by their exact caption, so a caption changed in the search window has
        // to be changed in the list above.
        for (QPushButton* p : search.findChildren<QPushButton*>())
            if (p->text() == caption) b = p;
        ASSERT_TRUE(b);
        b->click();
        ASSERT_TRUE(window());
        EXPECT_TRUE(window()->isVisible());
    }
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("\n").toStdString();
}

// The waiting folder by the connection's protocol; any other protocol is
// refused before anything is listed or taken.
TEST(DocXchangeNames, TheWaitingFolderFollowsTheProtocolAndAnUnknownOneIsRefused) {
    struct Case {
        const char* tipConectare;
        const char* folder; // nullptr: refused
    };
    for (const Case& c :
         std::vector<Case>{{"FTP", "/out/"}, {"SFTP", "./out/"}, {"ftp", nullptr}, {"FTPS", nullptr}, {"", nullptr}}) {
        SCOPED_TRACE(c.tipConectare);
        if (c.folder) {
            // The FTP path starts at the server's root, the SFTP one at the directory the login
            // lands in. The protocol name is case-sensitive: "ftp" is refused although "FTP" is
            // known.
            EXPECT_EQ(edi::waitingFolder(c.tipConectare), QString::fromLatin1(c.folder));
            continue;
        }
        try {
            edi::waitingFolder(c.tipConectare);
            ADD_FAILURE() << "not refused";
        } catch (const UserError& e) {
            EXPECT_EQ(e.text(), "TipConectare Necunoscut");
        }
    }
}

TEST(DocXchangeNames, TheMessageTypeAndExtensionAreCaseSensitive) {
    struct Case {
        const char* name;
        const char* type;
        bool listed;
    };
    // A name is listed when it begins with the message type and ends in .xml, both in exactly
    // these letters. What lies between is free and may be missing, as in ORDERS.xml, but ORDER.xml
    // falls one letter short of the prefix.
    for (const Case& c : std::vector<Case>{{"ORDERS.xml", "ORDERS", true},
                                           {"ORDERS_20261201_1.xml", "ORDERS", true},
                                           {"orders_1.xml", "ORDERS", false},
                                           {"ORDERS_1.XML", "ORDERS", false},
                                           {"ORDERS_1.xml.bak", "ORDERS", false},
                                           {"RECADV_1.xml", "ORDERS", false},
                                           {"RECADV_1.xml", "RECADV", true},
                                           {"ORDER.xml", "ORDERS", false}}) {
        EXPECT_EQ(edi::isMessageFile(c.name, c.type), c.listed) << c.name << " " << c.type;
    }
    // the text of a file: UTF-8 (without its byte-order mark), else Windows-1250
    EXPECT_EQ(edi::receivedText("\xEF\xBB\xBF"
                                "a\xC8\x99"),
              QStringLiteral("aș"));
    // The first byte, AA, can only continue a UTF-8 sequence and never start one, so the whole
    // text falls back to Windows-1250, where AA is Ş, BA is ş and 80 is the euro sign.
    EXPECT_EQ(edi::receivedText("\xAA\xBA\xDE\xFE\xC3\xE3\xCE\xEE\xC2\xE2\x80"), QStringLiteral("ŞşŢţĂăÎîÂâ€"));
}

} // namespace
