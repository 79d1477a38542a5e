// The client invoice handed to outside parties from the editor's "Alte
// Functiuni" menu: the retailer's invoice XML (golden file) saved and put on
// the client's FTP server (a fake on 127.0.0.1: stored, refused, unreachable,
// silent), the invoice lines and the logistics provider's delivery lines
// exported. The amounts exported are the invoice's own totals.
#include "core/XlsxReader.h"
#include "core/grid/GridExport.h"
#include "core/grid/GridView.h"
#include "documents/DocFixture.h"
#include "integrations/FrmFactCI_ExportExcelDSV.h"
#include "invoices/FacturaExporturi.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "qir_paths.h"
#include "support/FakeFtpServer.h"
#include "support/ScopedEnv.h"
#include "support/WindowFixture.h"
#include <QDir>
#include <QLabel>
#include <QNetworkProxy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::test;

namespace {

// These constants name one invoice of the test database, but header() and xmlLines() repeat its
// date and number as SQL literals, so a change here has to be made there too.
const QDate kData(2026, 12, 1);
const QString kNr = QStringLiteral("EF000002");
const QString kPartener = QStringLiteral("GAMA LOGISTIC SRL");

// A file that can't be opened gives the text <missing> and not an empty array, so a comparison
// fails with a readable value and can't be taken for an empty file.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Each test gets its own temporary folder and environment settings. The helpers read the expected
// amounts and XML straight from the database, so what the editor shows or writes is checked
// against a second reading and not against itself.
class InvoiceExportTest : public WindowTest<DocDbTest> {
protected:
    QTemporaryDir temp;
    ScopedEnv env;

    void SetUp() override {
        WindowTest::SetUp();
        // The FTP servers of these tests listen on the loopback address and have to be reached
        // directly, whatever proxy the machine is set up with.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        ASSERT_TRUE(temp.isValid());
        // The same text is written out in ftpAccount() as the key for the stored password; the two
        // have to change together.
        env.set("QIR_SECRET_KEY", "cheia-testului");
        env.set("QIR_PARTNER_FTP_TIMEOUT", "60"); // the silent server's case sets 2
        // The XML function refuses a buyer without GLN, so the partner is given one here; the
        // golden file test takes it away again at its end.
        db().execCommand("update partener set gln = '5940000000017' where partener = :p", {{"p", Value(kPartener)}});
    }
    TfrmClientFacturiInterne_pg& editor() {
        auto& w = form<TfrmClientFacturiInterne_pg>();
        // The window is shown once and then moved to the invoice, so editor() can be called again
        // on a window that is already open.
        if (!w.isVisible()) w.showForm();
        w.show({kData, "FactCI", kNr}, OpenMode::Modeless);
        return w;
    }
    // The client's FTP host and its account (the password kept encrypted).
    void ftpAccount(const QString& host, const QString& user, const QString& password) {
        db().execCommand("update partener set ftp_adr = :h where partener = :p",
                         {{"h", Value(host)}, {"p", Value(kPartener)}});
        // Old accounts go first, so a call leaves the partner with one account at most. An empty
        // user stops after this delete, which is how the missing account case is made.
        db().execCommand("delete from partener_ftp_user where partener = :p", {{"p", Value(kPartener)}});
        if (user.isEmpty()) return;
        db().execCommand("insert into partener_ftp_user (partener, user_name) values (:p, :u)",
                         {{"p", Value(kPartener)}, {"u", Value(user)}});
        db().scalar("select o_partener_ftp_seteaza_parola(:p, :u, :w, 'cheia-testului')",
                    {{"p", Value(kPartener)}, {"u", Value(user)}, {"w", Value(password)}});
    }
    // The column name is put into the SQL text because an identifier can't be a bound parameter,
    // so pass only literal column names. The value is read as a Decimal, which lets the tests
    // compare totals exactly.
    Decimal header(const char* column) {
        return db()
            .scalar(QStringLiteral("select %1 from doc where data_doc = '2026-12-01' and tip_doc = 'FactCI' "
                                   "and nr_doc = 'EF000002'")
                        .arg(QLatin1String(column)))
            .asDecimal();
    }
    // The function returns one row per line of the file, in a column that bears the function's own
    // name. A refusal comes out as DbError and is left to the caller.
    QStringList xmlLines() {
        const Result r = db().exec("select * from o_gen_fact_carrefour_xml('2026-12-01', 'FactCI', 'EF000002')");
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, "o_gen_fact_carrefour_xml").asString();
        return out;
    }
};

// ----------------------------------------------------------------- the retailer's XML

TEST_F(InvoiceExportTest, RetailerXmlIsTheGoldenFileWithTheInvoicesOwnTotals) {
    const QStringList lines = xmlLines();
    const QByteArray golden =
        readFile(QStringLiteral(QIR_SOURCE_DIR "/tests/invoices/golden/factura_carrefour_EF000002.xml"));
    // The lines come without endings: join puts a newline between them and the last one is added
    // by hand. The golden file therefore has plain LF endings, unlike the file saved for the
    // client, which has CRLF and a byte order mark.
    EXPECT_EQ(lines.join("\n").toUtf8() + "\n", golden) << lines.join("\n").toStdString();
    // the totals of the file are the header's (printed = collected = exported)
    const QString all = lines.join(QString());
    EXPECT_TRUE(all.contains("<TotalGrossAmount>" + header("val_mon").rounded(2).toString() + "</TotalGrossAmount>"))
        << all.toStdString();
    EXPECT_TRUE(all.contains("<TotalNetAmount>" + header("val_mon_marfa").rounded(2).toString() + "</TotalNetAmount>"));
    EXPECT_TRUE(all.contains("<TotalTaxAmount>" + header("val_mon_tva").rounded(2).toString() + "</TotalTaxAmount>"));
    // a buyer without GLN is refused with its text
    db().execCommand("update partener set gln = null where partener = :p", {{"p", Value(kPartener)}});
    // Caught by hand because the exact text matters, not just the exception type; ADD_FAILURE
    // covers the case where nothing is thrown.
    try {
        xmlLines();
        ADD_FAILURE() << "a buyer without GLN was accepted";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "EDI: partenerul GAMA LOGISTIC SRL nu are cod GLN");
    }
}

TEST_F(InvoiceExportTest, FtpSendingSavesTheFileAndStoresItOnTheClientsServer) {
    FakeFtpServer ftp;
    ftpAccount(ftp.hostPort(), "gama", "parola-ftp");
    ftp.user = "gama";
    ftp.password = "parola-ftp";
    auto& w = editor();
    // before any choice in the run: the temporary folder
    EXPECT_EQ(invoices::proposedRetailerXmlPath(kNr), QDir(QDir::tempPath()).filePath("facturaEF000002.xml"));
    const QString path = temp.filePath("factura.xml");
    // The file dialog takes its answer from this queue, so the path has to be queued before the
    // menu item runs.
    dialogs.fileAnswers.enqueue(path);
    EXPECT_TRUE(w.runMenuItem("Transmitere factura prin FTP"));
    EXPECT_EQ(dialogs.messages, QStringList{"S-a  scris " + QDir::toNativeSeparators(path)});
    const QByteArray bytes = readFile(path);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Document-Invoice>\r\n"));
    EXPECT_TRUE(bytes.endsWith("</Document-Invoice>\r\n"));
    // Rebuilding the bytes from the database lines covers the whole saved file, including the line
    // endings that the golden comparison can't see.
    EXPECT_EQ(bytes, invoices::retailerXmlFile(xmlLines()));
    // The name on the server is the chosen file's own name in the root folder, not the proposed
    // facturaEF000002.xml. The assertion stops the test here and prints the FTP commands if
    // nothing or something else was stored.
    ASSERT_EQ(ftp.files.keys(), QStringList{"/factura.xml"}) << ftp.commands.join(" | ").toStdString();
    EXPECT_EQ(ftp.files.value("/factura.xml"), bytes);
    EXPECT_EQ(ftp.loggedIn, QStringList{"gama"});
    // the next file of the run is proposed in the folder chosen now
    EXPECT_EQ(invoices::proposedRetailerXmlPath("X1"), QDir(temp.path()).filePath("facturaX1.xml"));
    // a cancelled dialog writes and sends nothing
    ftp.files.clear();
    dialogs.messages.clear();
    dialogs.fileAnswers.enqueue(QString());
    // A cancelled dialog still returns true; false is what the next test gets when the address or
    // the account is missing.
    EXPECT_TRUE(w.runMenuItem("Transmitere factura prin FTP"));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(ftp.files.isEmpty());
}

TEST_F(InvoiceExportTest, FtpRefusalsAndFailuresSayWhatIsWrong) {
    FakeFtpServer ftp;
    ftp.user = "gama";
    ftp.password = "parola-ftp";
    auto& w = editor();
    const QString path = temp.filePath("f.xml");
    // missing address or account: refused before anything is written
    for (const auto& [host, user, text] : std::initializer_list<std::tuple<QString, QString, QString>>{
             {QString(), "gama", "Nu aveti adresa ftp completata"},
             {ftp.hostPort(), QString(), "Nu aveti nume si parola completate"}}) {
        ftpAccount(host, user, "parola-ftp");
        dialogs.messages.clear();
        // No file answer is queued here, since the refusal has to come before the dialog is asked
        // for a path.
        EXPECT_FALSE(w.runMenuItem("Transmitere factura prin FTP"));
        EXPECT_EQ(dialogs.messages, QStringList{text});
        EXPECT_FALSE(QFile::exists(path));
    }
    // a server that never answers, a closed port, a wrong password, a refused
    // upload: the file is written, the failure shown, then "S-a  scris"
    QTcpServer silent;
    // This server listens but never accepts or writes. The system still completes the connection,
    // so the client waits for a greeting until its timeout. Port 0 lets the system choose a free
    // port.
    ASSERT_TRUE(silent.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    const QString closedHost = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
    // Listening for a moment gives a port number that was free; once closed, a connection to it is
    // refused at once, which is a different failure from the silent server's timeout.
    closed.close();
    const QString silentHost = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());
    // The host and the reason are filled in by a single two-argument arg() call, which replaces
    // both places in one pass.
    const QString failed = "Transferul FTP cu serverul " + QString(kPartener) + " (%1) a esuat: %2.";
    for (const auto& [host, password, refuse, text] :
         std::initializer_list<std::tuple<QString, QString, bool, QString>>{
             {silentHost, "parola-ftp", false, failed.arg(silentHost, "serverul nu a raspuns in 2 secunde")},
             {closedHost, "parola-ftp", false,
              failed.arg(closedHost,
                         "serverul nu accepta conexiuni pe acest port (portul este inchis sau serverul este oprit)")},
             {ftp.hostPort(), "gresita", false,
              failed.arg(ftp.hostPort(), "serverul a refuzat utilizatorul sau parola (530 Login incorrect)")},
             {ftp.hostPort(), "parola-ftp", true,
              failed.arg(ftp.hostPort(), "serverul a refuzat fisierul trimis (553 Could not create file)")}}) {
        SCOPED_TRACE(host.toStdString() + " " + password.toStdString());
        ftpAccount(host, "gama", password);
        // The 2 seconds have to agree with the "2 secunde" of the expected text. The other cases
        // keep 60, so a slow machine doesn't turn their refusals into timeouts.
        env.set("QIR_PARTNER_FTP_TIMEOUT", host == silentHost ? "2" : "60");
        ftp.refuseStore = refuse;
        // The path is the same in every round; without this removal a file left by the previous
        // round would satisfy the exists check below.
        QFile::remove(path);
        dialogs.messages.clear();
        dialogs.fileAnswers.enqueue(path);
        // The result is true although the transfer fails, because the file itself was saved. The
        // failure is told only through the first of the two messages.
        EXPECT_TRUE(w.runMenuItem("Transmitere factura prin FTP"));
        ASSERT_EQ(dialogs.messages.size(), 2) << dialogs.messages.join(" | ").toStdString();
        EXPECT_EQ(dialogs.messageAt(0), text);
        EXPECT_EQ(dialogs.messageAt(1), "S-a  scris " + QDir::toNativeSeparators(path));
        EXPECT_TRUE(QFile::exists(path));
        EXPECT_TRUE(ftp.files.isEmpty());
    }
    // nothing marked on the invoice
    EXPECT_TRUE(
        db().scalar("select data_edi is null from doc where tip_doc = 'FactCI' and nr_doc = 'EF000002'").asBool());
}

// ----------------------------------------------------------------- the spreadsheets

TEST_F(InvoiceExportTest, ExportExcelShowsTheLinesWhoseValuesMakeTheTotals) {
    auto& w = editor();
    int rows = -1;
    Decimal valoare, tva;
    QString caption;
    // The handler runs while the window is open, inside runMenuItem below. It only collects values
    // into the locals above, which are compared after the window has closed.
    lists[win::TfrmFactCI_ExportExcel] = [&](Form& f) {
        auto& x = static_cast<TfrmFactCI_ExportExcel&>(f);
        caption = x.windowTitle();
        Dataset& ds = x.dsFactCI_ExportExcel();
        rows = ds.recordCount();
        for (ds.first(); !ds.eof(); ds.next()) {
            valoare += ds.value("valoare").asDecimal();
            tva += ds.value("tva").asDecimal();
        }
        // the workbook the grid's export writes holds the same values
        grid::GridExporter(x.grid(), grid::ExportFormat::Xlsx, true).write(temp.filePath("linii.xlsx"));
        return int(QDialog::Rejected);
    };
    EXPECT_TRUE(w.runMenuItem("ExportExcel"));
    const xlsx::Sheet sheet = xlsx::readActiveSheet(temp.filePath("linii.xlsx"));
    // One row of captions and four invoice lines. The assertion has to stop the test on any other
    // count, as the rows are indexed directly below.
    ASSERT_EQ(int(sheet.rows.size()), 5);
    const int col = int(sheet.rows[0].indexOf("valoare"));
    ASSERT_GE(col, 0) << sheet.rows[0].join(",").toStdString();
    Decimal inFile;
    for (int r = 1; r < 5; ++r) inFile += Decimal::parse(sheet.rows[r].value(col));
    EXPECT_EQ(inFile, header("val_mon_marfa"));
    EXPECT_EQ(rows, 4);
    EXPECT_TRUE(caption.endsWith("Export Excel facturi")) << caption.toStdString();
    EXPECT_EQ(valoare, header("val_mon_marfa"));
    EXPECT_EQ(tva, header("val_mon_tva"));
    // Goods and VAT summed from the lines give the header's total exactly, with no rounding
    // difference allowed.
    EXPECT_EQ(valoare + tva, header("val_mon"));
}

TEST_F(InvoiceExportTest, ExportExcelDsvChecksTheStockThenExportsCsvAndExcel) {
    auto& w = editor();
    // the check on, the invoice neither discharged nor made from delivery notes
    db().execCommand("update config_qir set da_nu_verif_stoc_la_listare_factura = true");
    EXPECT_FALSE(w.runMenuItem("ExportExcelDSV"));
    EXPECT_EQ(dialogs.takeLastMessage(), "Factura nu este operata in stoc ! Nu se poate transmite.");
    // The refusal comes before the export window is opened, not from inside it.
    EXPECT_TRUE(modalsShown.isEmpty());
    // the check off: the window, its exports
    db().execCommand("update config_qir set da_nu_verif_stoc_la_listare_factura = false");
    const QString csv = temp.filePath("dsv.csv"), xlsx = temp.filePath("dsv.xlsx");
    int rows = -1;
    Decimal cant;
    lists[win::TfrmFactCI_ExportExcelDSV] = [&](Form& f) {
        auto& x = static_cast<TfrmFactCI_ExportExcelDSV&>(f);
        EXPECT_EQ(x.windowTitle(), "Export Excel DSV");
        Dataset& ds = x.ds();
        rows = ds.recordCount();
        // The sum is signed: a line of -1 lowers the total, so an export that dropped the sign
        // would give 27 and not 25.
        for (ds.first(); !ds.eof(); ds.next()) cant += ds.value("cant").asDecimal();
        dialogs.fileAnswers.enqueue(csv);
        // True exports the CSV and false the Excel workbook. Each call takes one queued path and
        // leaves the final one in sFileName, so "dsv" becomes "dsv.xlsx" in the second call.
        x.exportGrid(true);
        EXPECT_EQ(x.sFileName, csv);
        EXPECT_EQ(dialogs.lastMessage(), " Export reusit in " + csv);
        dialogs.fileAnswers.enqueue(temp.filePath("dsv")); // the extension added
        x.exportGrid(false);
        EXPECT_EQ(x.sFileName, xlsx);
        return int(QDialog::Rejected);
    };
    EXPECT_TRUE(w.runMenuItem("ExportExcelDSV"));
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(cant, Decimal(25)); // 20 - 1 + 5 + 1
    const QByteArray text = readFile(csv);
    // The file is named .csv, but its fields are separated by tabs and its captions are in quotes.
    EXPECT_TRUE(text.contains("\"doc_id\"\t\"Categorie\"")) << text.toStdString(); // the provider's captions
    EXPECT_TRUE(text.contains("Suport metalic SM-40"));
    // The local string xlsx doesn't hide the namespace here, because a name before :: is looked up
    // only among namespaces and types.
    const xlsx::Sheet sheet = xlsx::readActiveSheet(xlsx);
    EXPECT_EQ(int(sheet.rows.size()), 5); // the captions and the four lines
}

} // namespace
