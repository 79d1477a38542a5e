// Printing the client invoice: the price check with its loss window and
// question (also read by "Mail"), the transport-code question, the
// simplified print, the invoice written by the local layout and read back
// from its PDF, the hand-over to the mail program, the scanned copy, the
// deposit-return lines and the tourism buttons. Every test ends with the
// ledger check (DocDbTest).
#include "core/grid/GridView.h"
#include "core/report/AmountInWords.h"
#include "core/report/ReportEngine.h"
#include "core/report/ReportLayout.h"
#include "documents/DocFixture.h"
#include "invoices/FacturaListare.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "invoices/FrmVerifPretScadere.h"
#include "support/FakeDialogs.h"
#include "support/FakeReportServer.h"
#include "support/FakeShell.h"
#include "support/TestSession.h"
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkProxy>
#include <QPushButton>
#include <QTemporaryDir>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>

using namespace qir;
using namespace qir::test;

namespace {

const QDate kData(2026, 11, 2);

QString pdfText(const QByteArray& bytes) {
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_raw_data(bytes.constData(), bytes.size()));
    if (!doc) return {};
    QString out;
    for (int i = 0; i < doc->pages(); ++i) {
        std::unique_ptr<poppler::page> p(doc->create_page(i));
        const auto utf8 = p->text().to_utf8();
        out += QString::fromUtf8(utf8.data(), int(utf8.size()));
    }
    return out;
}

class InvoiceListingTest : public DocDbTest {
protected:
    TestSession ts;
    FakeDialogs dialogs;
    FakeShell shell;
    FakeReportServer report;
    QTemporaryDir temp;
    QByteArray oldTemp;
    // what the price-loss window showed and how it was closed
    int lossWindowResult = QDialog::Rejected;
    QStringList lossRows;

    void SetUp() override {
        DocDbTest::SetUp();
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        oldTemp = qgetenv("Temp");
        qputenv("Temp", temp.path().toUtf8());
        ts.session.configureAll(settings());
        ts.profile().gEmitent = "QIR";
        ts.profile().gJasProtocol = "http";
        ts.profile().gJasIp = report.hostPort();
        ts.profile().gBazaDate = "qir_demo";
        ts.session.setOperatorPassword("pw");
        db().execScript(R"(
insert into magazie (magazie, den_magazie) values ('S1', 'Sursa') on conflict do nothing;
insert into articol (articol, um, proc_tva, da_nu_stocabil) values ('Marfa', 'BUC', 19, true),
  ('Serviciu', 'BUC', 19, false) on conflict do nothing;
insert into partener (partener, email_adr) values ('Client General', 'client@general.example') on conflict do nothing;
-- a lot of Marfa at 10 lei
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) values ('2026-11-01', 'NIR', 'R1', 'S1', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret) values ('2026-11-01', 'NIR', 'R1', 1, 'Marfa', 50, 10);
select o_stoc_scad('2026-11-01', 'NIR', 'R1');
)");
        Form::setModalHandler([this](Form& f) {
            if (auto* v = qobject_cast<TfrmVerifPretScadereFacturaDinStoc*>(&f)) {
                Dataset& ds = v->ds();
                for (int i = 0; i < ds.recordCount(); ++i)
                    lossRows << QStringLiteral("%1 %2 %3/%4 %5")
                                    .arg(ds.valueAt(i, "scv").asString(), ds.valueAt(i, "articol").asString(),
                                         ds.valueAt(i, "pret_factura").asDecimal().rounded(2).toString(),
                                         ds.valueAt(i, "pret_stoc").asDecimal().rounded(2).toString(),
                                         ds.valueAt(i, "pierdere").asDecimal().rounded(2).toString());
                return lossWindowResult;
            }
            ADD_FAILURE() << "unexpected modal window " << f.objectName().toStdString();
            return int(QDialog::Rejected);
        });
    }
    void TearDown() override {
        Form::setModalHandler(nullptr);
        destroyAllForms();
        qputenv("Temp", oldTemp);
        DocDbTest::TearDown();
    }

    // An invoice of 'Client General' in lei from S1 (lines: article, quantity, price).
    void invoice(const QString& nr, const QList<QStringList>& lines) {
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, "
                         "tip_doc_fel, magazie_sursa, da_nu_emis_calculator) values (:d, 'FactCI', :nr, 'QIR', 'QIR', "
                         "'Client General', 'Lei', 1, 'Intern', 'S1', true)",
                         {{"d", kData}, {"nr", nr}});
        for (const QStringList& l : lines)
            db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                             "values (:d, 'FactCI', :nr, :a, 'BUC', :c::numeric, :p::numeric, 19)",
                             {{"d", kData}, {"nr", nr}, {"a", l.value(0)}, {"c", l.value(1)}, {"p", l.value(2)}});
    }
    TfrmClientFacturiInterne_pg& open(const QString& nr, const QString& tpl = "rFactCI_std") {
        auto& w = form<TfrmClientFacturiInterne_pg>();
        w.show({kData, "FactCI", nr}, OpenMode::Modeless);
        QComboBox* t = invoices::templateList(w);
        t->clear();
        t->addItem(tpl);
        return w;
    }
    int prints() const { return int(report.requests.size()); }
    QString reportName() const {
        const XmlNode* op = report.requests.last().operation();
        return op ? op->child("accessPoint")->childText("reportName") : QString();
    }
    bool listed(const QString& nr) {
        return !db().scalar("select data_listare from doc where tip_doc = 'FactCI' and nr_doc = :n", {{"n", nr}})
                    .isNull();
    }
};

// ----------------------------------------------------------------- the price check

TEST_F(InvoiceListingTest, ThePriceCheckListsTheLinesSoldAtALossForTheSessionOnly) {
    invoice("F1", {{"Marfa", "4", "8"}, {"Marfa", "2", "12"}, {"Serviciu", "1", "1"}, {"Marfa", "-1", "1"}});
    // not discharged: the lot the discharge would meet gives the stock price
    EXPECT_EQ(
        db().scalar("select pnr from o_verif_pret_scadere_facturi_din_stoc('2026-11-02', 'FactCI', 'F1')").asInt(), 1);
    // discharged: the lots taken; a second check replaces the rows
    db().exec("select o_stoc_scad('2026-11-02', 'FactCI', 'F1')");
    EXPECT_EQ(
        db().scalar("select pnr from o_verif_pret_scadere_facturi_din_stoc('2026-11-02', 'FactCI', 'F1')").asInt(), 1);
    const Result r = db().exec("select scv, articol, cant, pret_factura, pret_stoc, diferenta_pret, pierdere "
                               "from tverif_facturi where session_key = qir_session_key()");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, "scv").asInt(), 1);
    EXPECT_EQ(r.value(0, "pret_stoc").asDecimal(), Decimal(10));
    EXPECT_EQ(r.value(0, "diferenta_pret").asDecimal(), Decimal(2));
    EXPECT_EQ(r.value(0, "pierdere").asDecimal(), Decimal(8));
    // another session's rows stay
    db().execCommand("insert into tverif_facturi (session_key, data_doc, tip_doc, nr_doc, scv) "
                     "values ('alta', '2026-11-02', 'FactCI', 'F1', 9)");
    db().exec("select o_verif_pret_scadere_facturi_din_stoc('2026-11-02', 'FactCI', 'F1')");
    EXPECT_EQ(db().scalar("select count(*) from tverif_facturi where nr_doc = 'F1'").asInt(), 2);
    // a currency invoice compares its price in lei: 2.5 EUR x 5 = 12.5 lei is above the stock price, 1.5 EUR under it
    invoice("F2", {{"Marfa", "1", "2.5"}, {"Marfa", "1", "1.5"}});
    db().execCommand("update doc set moneda = 'EUR', curs = 5 where tip_doc = 'FactCI' and nr_doc = 'F2'");
    EXPECT_EQ(
        db().scalar("select pnr from o_verif_pret_scadere_facturi_din_stoc('2026-11-02', 'FactCI', 'F2')").asInt(), 1);
    EXPECT_EQ(
        db().scalar("select pret_factura from tverif_facturi where nr_doc = 'F2' and session_key = qir_session_key()")
            .asDecimal(),
        Decimal::parse("7.5"));
    // no such invoice: refused
    try {
        db().exec("select o_verif_pret_scadere_facturi_din_stoc('2026-11-02', 'FactCI', 'NU')");
        ADD_FAILURE() << "no refusal";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState(), "QR001");
        EXPECT_EQ(e.message(), "Documentul FactCI NU din 02.11.2026 nu exista.");
    }
}

TEST_F(InvoiceListingTest, PrintingWithLossLinesAsksThroughTheLossWindowAndTheMailAsksAgain) {
    invoice("F1", {{"Marfa", "4", "8"}, {"Marfa", "2", "12"}});
    db().execCommand("update config_qir set da_nu_verif_pret_la_listare_factura = true");
    auto& w = open("F1");
    const QString question = "Sunteti sigur ca doriti listarea facturii in situatia in care aveti pierdere?";
    struct Case {
        const char* what;
        int window;
        std::vector<bool> answers;
        bool printed;
    };
    for (const Case& c : std::vector<Case>{{"window closed", QDialog::Rejected, {}, false},
                                           {"question answered No", QDialog::Accepted, {false}, false},
                                           {"question answered Yes", QDialog::Accepted, {true}, true}}) {
        SCOPED_TRACE(c.what);
        lossWindowResult = c.window;
        lossRows.clear();
        dialogs.questions.clear();
        for (bool a : c.answers) dialogs.answers.enqueue(a);
        const int before = prints();
        w.runCommand("Print");
        EXPECT_EQ(lossRows, QStringList{"1 Marfa 8.00/10.00 8.00"});
        EXPECT_EQ(dialogs.questions, c.answers.empty() ? QStringList() : QStringList{question});
        EXPECT_EQ(prints() - before, c.printed ? 1 : 0);
        EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
    }
    // the mail reads the count the last print left, even with the check now off
    db().execCommand("update config_qir set da_nu_verif_pret_la_listare_factura = false");
    db().execCommand("update doc set data_listare = '2026-11-02' where tip_doc = 'FactCI' and nr_doc = 'F1'");
    w.refreshHeader();
    lossRows.clear();
    dialogs.questions.clear();
    dialogs.answers.enqueue(false);
    const int before = prints();
    w.runCommand("Mail");
    EXPECT_EQ(lossRows.size(), 1);
    EXPECT_EQ(
        dialogs.questions,
        QStringList{"Sunteti sigur ca doriti transmiterea pe email a facturii in situatia in care aveti pierdere?"});
    EXPECT_EQ(prints(), before);

    // the check off: a new window prints without asking
    destroyAllForms();
    auto& w2 = open("F1");
    lossRows.clear();
    dialogs.questions.clear();
    EXPECT_TRUE(w2.runCommand("Preview"));
    EXPECT_TRUE(lossRows.isEmpty());
    EXPECT_TRUE(dialogs.questions.isEmpty());
}

// A price check that fails (here the check's table refuses its rows) stops
// the print with the database's reason, worded in Romanian; nothing printed
// or marked.
TEST_F(InvoiceListingTest, AFailingPriceCheckStopsThePrintWithItsReason) {
    invoice("F1", {{"Marfa", "4", "8"}});
    db().execScript(R"(
update config_qir set da_nu_verif_pret_la_listare_factura = true;
create function t_tverif_refuz() returns trigger language plpgsql as $$
begin
  raise exception using errcode = 'QR001', message = 'Tabela verificarii este blocata';
end $$;
create trigger tverif_refuz before delete on tverif_facturi for each statement execute function t_tverif_refuz();
)");
    auto& w = open("F1");
    w.runCommand("Print");
    EXPECT_EQ(dialogs.errors,
              QStringList{"Verificarea pretului de stoc nu s-a putut face: Tabela verificarii este blocata"});
    EXPECT_EQ(prints(), 0);
    EXPECT_TRUE(shell.calls.isEmpty());
    EXPECT_FALSE(listed("F1"));
}

TEST_F(InvoiceListingTest, TheTransportCodeQuestionOnlyForTheListedFirmAndOnlyWhenPrinting) {
    invoice("F1", {{"Serviciu", "1", "100"}});
    auto& w = open("F1");
    // not in the list: no question
    EXPECT_TRUE(w.runCommand("Print"));
    EXPECT_TRUE(dialogs.questions.isEmpty());
    db().execCommand(
        "insert into firma_lista (lista, cod_cci) select 'FactCI_cod_UIT', o_cod_cci_fara_ro(cod_cci) from eu");
    const QString q = "Acest document nu are cod UIT. Sigur doriti listarea facturii?";
    dialogs.answers.enqueue(false);
    int before = prints();
    w.runCommand("Print");
    EXPECT_EQ(dialogs.questions, QStringList{q});
    EXPECT_EQ(prints(), before);
    // the preview does not ask
    dialogs.questions.clear();
    EXPECT_TRUE(w.runCommand("Preview"));
    EXPECT_TRUE(dialogs.questions.isEmpty());
    // with a transport code the print goes on without a question
    db().execCommand("insert into anaf_e_transp_actiuni (data_doc, tip_doc, nr_doc, uit) "
                     "values ('2026-11-02', 'FactCI', 'F1', '4X1B2C3D4E5F6G7H')");
    before = prints();
    EXPECT_TRUE(w.runCommand("Print"));
    EXPECT_TRUE(dialogs.questions.isEmpty());
    EXPECT_EQ(prints(), before + 1);
}

// ----------------------------------------------------------------- the simplified print and the local layout

TEST_F(InvoiceListingTest, TheSimplifiedPrintIsShownForTheListedFirmsAndMarksTheInvoice) {
    invoice("F1", {{"Serviciu", "2", "50"}});
    auto& w = open("F1");
    auto* b = w.findChild<QPushButton*>("cmd_PrintFactCI Simplificata");
    ASSERT_NE(b, nullptr);
    w.hide();
    w.showForm();
    EXPECT_FALSE(b->isVisibleTo(&w));
    db().execCommand("insert into firma_lista (lista, cod_cci) select 'FactCI_ticketing', cod_cci from eu");
    w.hide();
    w.showForm();
    EXPECT_TRUE(b->isVisibleTo(&w));
    // printed by its own layout, the price check (on) not asking even with a loss
    db().execCommand("update config_qir set da_nu_verif_pret_la_listare_factura = true");
    db().execCommand("update doc_poz set articol = 'Marfa', pret = 1 where tip_doc = 'FactCI' and nr_doc = 'F1'");
    w.lines().refresh();
    const int before = prints();
    EXPECT_TRUE(w.runCommand("PrintFactCI Simplificata"));
    EXPECT_TRUE(lossRows.isEmpty());
    EXPECT_EQ(prints(), before); // not through the report service
    ASSERT_EQ(shell.calls.size(), 1);
    EXPECT_EQ(shell.calls[0].file, temp.filePath("FactCI_F1_26.11.02.pdf"));
    const QString text = pdfText(shell.calls[0].content);
    EXPECT_TRUE(text.contains("FACTURA SIMPLIFICATA")) << text.toStdString();
    EXPECT_TRUE(text.contains("Nr. F1 din 02.11.2026")) << text.toStdString();
    EXPECT_TRUE(text.contains("2,38")) << text.toStdString(); // 2 x 1 + VAT 19%
    EXPECT_TRUE(listed("F1"));
    EXPECT_FALSE(w.header().isNull("data_listare"));
    EXPECT_EQ(db().scalar("select count(*) from tverif_facturi where nr_doc = 'F1'").asInt(), 1);
}

TEST_F(InvoiceListingTest, TheInvoicePrintedByTheLocalLayoutReadsBackWithItsTotalsAndWords) {
    invoice("F1", {{"Marfa", "3", "12.5"}, {"Serviciu", "1.5", "200"}});
    db().execCommand("insert into anaf_e_transp_actiuni (data_doc, tip_doc, nr_doc, uit) "
                     "values ('2026-11-02', 'FactCI', 'F1', '4X1B2C3D4E5F6G7H')");
    auto& w = open("F1", "FacturaCI");
    ASSERT_TRUE(invoices::localReport("FacturaCI").has_value());
    EXPECT_FALSE(invoices::localReport("rFactCI_std").has_value());
    // a preview: shown, not marked
    EXPECT_TRUE(w.runCommand("Preview"));
    EXPECT_FALSE(listed("F1"));
    EXPECT_TRUE(w.runCommand("Print"));
    EXPECT_TRUE(listed("F1"));
    EXPECT_FALSE(w.header().isNull("data_listare"));
    EXPECT_EQ(prints(), 0);
    ASSERT_EQ(shell.calls.size(), 2);
    EXPECT_EQ(shell.calls[1].verb, "Open");
    const QString text = pdfText(shell.calls[1].content);
    // the totals as the database keeps them, to the ban; the total in words
    const Result t =
        db().exec("select val_mon_marfa, val_mon_tva, val_mon from doc where tip_doc = 'FactCI' and nr_doc = 'F1'");
    const auto ro = [](const Decimal& d) { return report::formatValue(Value(d), ",0.00"); };
    EXPECT_EQ(t.value(0, "val_mon_marfa").asDecimal(), Decimal::parse("337.50"));
    EXPECT_EQ(ro(t.value(0, "val_mon_marfa").asDecimal()), "337,50");
    QStringList expected{"FACTURA",
                         "Nr. F1 din 02.11.2026",
                         "Client General",
                         "Marfa",
                         "Serviciu",
                         "37,50",
                         "300,00",
                         ro(t.value(0, "val_mon_marfa").asDecimal()),
                         ro(t.value(0, "val_mon_tva").asDecimal()),
                         ro(t.value(0, "val_mon").asDecimal()),
                         "Adica: " + NumarInLitere(t.value(0, "val_mon").asDecimal(), "Lei"),
                         "UIT: 4X1B2C3D4E5F6G7H"};
    for (const QString& s : expected) EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
}

// ----------------------------------------------------------------- mail program, scanned copy, SGR

TEST_F(InvoiceListingTest, ClientMailHandsThePdfToTheMailProgram) {
    invoice("F1", {{"Serviciu", "1", "100"}});
    auto& w = open("F1");
    w.runCommand("ClientMail");
    EXPECT_EQ(dialogs.messages, QStringList{"Factura trebuie listata inainte de a fi transmisa prin e-mail"});
    EXPECT_TRUE(shell.mails.isEmpty());
    db().execCommand("update doc set data_listare = '2026-11-02' where tip_doc = 'FactCI' and nr_doc = 'F1'");
    db().execCommand("update config_qir set text_body_mail_fact_ci = 'Buna ziua'");
    w.refreshHeader();
    EXPECT_TRUE(w.runCommand("ClientMail"));
    ASSERT_EQ(shell.mails.size(), 1);
    const MailDraft& m = shell.mails[0].draft;
    EXPECT_EQ(m.subject, "Factura nr F1 din 02.11.2026");
    EXPECT_EQ(m.body, "Buna ziua");
    EXPECT_EQ(m.toAddress, "client@general.example");
    EXPECT_EQ(m.toName, "Client General");
    EXPECT_EQ(m.fromName, "QIR");
    EXPECT_EQ(m.attachment, temp.filePath("FactCI_F1_CLIENT.pdf"));
    EXPECT_EQ(shell.mails[0].attachment, report.pdf);
    // the mail's own print does not mark, opens nothing
    EXPECT_EQ(report.requests.last().operation()->child("paramsCall")->childText("marcheazaListare"), "false");
    EXPECT_TRUE(shell.calls.isEmpty());
    EXPECT_EQ(dialogs.messages, QStringList{"Factura trebuie listata inainte de a fi transmisa prin e-mail"});
    // without a mail program: the operator reads that none was found and
    // where the PDF the mail would have carried was saved
    shell.mailAnswer = -1;
    dialogs.messages.clear();
    EXPECT_TRUE(w.runCommand("ClientMail"));
    ASSERT_EQ(shell.mails.size(), 2);
    const QString kNoProgram = "Nu a fost gasit nici un program de e-mail pe acest calculator; mesajul nu a fost "
                               "trimis.\nFisierul PDF a fost salvat in: ";
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.join("|").toStdString();
    ASSERT_TRUE(dialogs.messageAt(0).startsWith(kNoProgram)) << dialogs.messageAt(0).toStdString();
    const QString named = QDir::fromNativeSeparators(dialogs.messageAt(0).mid(kNoProgram.size()));
    EXPECT_EQ(named, QFileInfo(temp.filePath("FactCI_F1_CLIENT.pdf")).absoluteFilePath());
    QFile saved(named);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << named.toStdString();
    EXPECT_EQ(saved.readAll(), report.pdf);
    EXPECT_TRUE(shell.calls.isEmpty());
}

TEST_F(InvoiceListingTest, TheMailAttachmentNameOfTheListedFirm) {
    db().execCommand("insert into partener (partener) values ('ab cd efgh')");
    invoice("123", {{"Serviciu", "1", "100"}});
    db().execCommand(
        "update doc set partener = 'ab cd efgh', com_int = null where tip_doc = 'FactCI' and nr_doc = '123'");
    auto& w = open("123");
    EXPECT_EQ(invoices::mailFileName(w), "FactCI 123 ");
    db().execCommand("insert into firma_lista (lista, cod_cci) select 'FactCI_email_partener', cod_cci from eu");
    EXPECT_EQ(invoices::mailFileName(w), "FactCI_123_ABCDEF");
}

TEST_F(InvoiceListingTest, TheScannedInvoiceIsOpenedFromTheScanFolder) {
    invoice("F1", {{"Serviciu", "1", "100"}});
    QTemporaryDir scans;
    qputenv("QIR_SCAN_FOLDER", scans.path().toUtf8());
    auto& w = open("F1");
    struct Case {
        const char* nrScanat;
        const char* message; // empty: opened
    };
    QFile tif(scans.filePath("F1-scan.tif"));
    ASSERT_TRUE(tif.open(QIODevice::WriteOnly));
    tif.write("II*");
    tif.close();
    for (const Case& c : std::vector<Case>{{"", "Factura nu are completat numar document scanat"},
                                           {"F2-scan.txt", "Document scanat inexistent"},
                                           {"F1-scan.TXT", ""}}) {
        SCOPED_TRACE(c.nrScanat);
        db().execCommand("update doc set nr_doc_scanat = nullif(:s, '') where tip_doc = 'FactCI' and nr_doc = 'F1'",
                         {{"s", QString::fromLatin1(c.nrScanat)}});
        w.refreshHeader();
        dialogs.messages.clear();
        shell.calls.clear();
        w.runMenuItem("Vizualizare Document Scanat");
        EXPECT_EQ(dialogs.messages, *c.message ? QStringList{c.message} : QStringList());
        EXPECT_EQ(shell.calls.size(), *c.message ? 0 : 1);
        if (!*c.message && !shell.calls.isEmpty()) EXPECT_EQ(shell.calls[0].file, tif.fileName());
    }
    qunsetenv("QIR_SCAN_FOLDER");
}

TEST_F(InvoiceListingTest, TheDepositReturnLinesAreWrittenOnceAndShown) {
    db().execScript(R"(
insert into articol (articol, um, proc_tva, da_nu_stocabil, pret_vanz_lei) values ('Garantie SGR test', 'BUC', 0, false, 0.5)
  on conflict do nothing;
update articol set articol_gar_sgr = 'Garantie SGR test', nr_articole_gar_sgr = 6 where articol = 'Serviciu';
)");
    invoice("F1", {{"Serviciu", "2", "30"}});
    auto& w = open("F1");
    for (int i = 0; i < 2; ++i) {
        w.runCommand("SGR");
        EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
        EXPECT_EQ(w.lines().recordCount(), 2);
    }
    EXPECT_EQ(
        db().scalar("select trim_scale(cant)::text from doc_poz where nr_doc = 'F1' and articol = 'Garantie SGR test'")
            .asString(),
        "12");
    // the header's totals follow the new line
    EXPECT_EQ(w.header().asDecimal("val_mon"), Decimal::parse("77.40")); // 60 + 11.40 + 6
}

// ----------------------------------------------------------------- tourism

TEST_F(InvoiceListingTest, TheTourismReportsWithATourismLicence) {
    invoice("F1", {{"Serviciu", "1", "100"}});
    auto& w = open("F1");
    auto* gdpr = w.findChild<QPushButton*>("cmd_ConsimtamantGDPR");
    ASSERT_NE(gdpr, nullptr);
    EXPECT_FALSE(gdpr->isVisibleTo(&w));
    db().execCommand("update eu set nr_licenta_turism = 'LIC-1'");
    w.hide();
    w.showForm();
    EXPECT_TRUE(gdpr->isVisibleTo(&w));
    EXPECT_TRUE(w.runCommand("ContrTransport"));
    EXPECT_EQ(reportName(), "rCLContractTransportTurist");
    EXPECT_EQ(report.requests.last().operation()->child("paramsCall")->childText("marcheazaListare"), "true");
    ASSERT_EQ(shell.calls.size(), 1);
    EXPECT_EQ(shell.calls[0].file, temp.filePath("rCLContractTransportTurist.pdf"));
    EXPECT_EQ(shell.calls[0].verb, "open");

    // the travel contract: the invoice's HTML with a byte-order mark, opened
    db().execCommand("update doc set delegat_nume = 'Ion <Popescu>' where tip_doc = 'FactCI' and nr_doc = 'F1'");
    EXPECT_TRUE(w.runCommand("ContrTurist HTML"));
    ASSERT_EQ(shell.calls.size(), 2);
    EXPECT_EQ(shell.calls[1].file, temp.filePath("ContractVanzari.html"));
    const QByteArray html = shell.calls[1].content;
    EXPECT_TRUE(html.startsWith("\xEF\xBB\xBF<!DOCTYPE html>"));
    for (const char* s : {"Nr. F1 din 02.11.2026", "Turist: Ion &lt;Popescu&gt;", "Pachet: Serviciu",
                          "Pret total: 119.00 Lei", "licenta de turism nr. LIC-1"})
        EXPECT_TRUE(html.contains(s)) << s << "\n" << html.toStdString();
    // a number the view does not hold
    db().execCommand("update eu set nr_licenta_turism = null");
    dialogs.errors.clear();
    EXPECT_FALSE(w.runCommand("ContrTurist HTML"));
    EXPECT_EQ(dialogs.errors, QStringList{"Contract inexistent"});
}

// ----------------------------------------------------------------- the older editor's print menu

// "Aviz": the invoice laid out as a delivery note. The database's listing check
// first; a never-printed invoice is marked before it prints, a printed one is
// printed again after the warning; without a template of its kind the local
// layout prints the invoice's own totals, with one the report service renders it.
TEST_F(InvoiceListingTest, TheInvoiceAsADeliveryNoteIsMarkedFirstAndCarriesTheInvoicesTotals) {
    invoice("F1", {{"Marfa", "3", "12.5"}, {"Serviciu", "1.5", "200.05"}});
    auto& w = form<TfrmClientFacturiInterne>();
    w.show({kData, "FactCI", "F1"}, OpenMode::Modeless);
    ASSERT_TRUE(w.hasDocument());
    ASSERT_TRUE(w.runMenuItem("Aviz"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
    EXPECT_TRUE(listed("F1"));
    EXPECT_FALSE(w.header().isNull("data_listare"));
    EXPECT_EQ(prints(), 0);
    ASSERT_EQ(shell.calls.size(), 1);
    EXPECT_EQ(shell.calls[0].verb, "Open");
    const QString text = pdfText(shell.calls[0].content);
    const Result t =
        db().exec("select val_mon_marfa, val_mon_tva, val_mon from doc where tip_doc = 'FactCI' and nr_doc = 'F1'");
    const auto ro = [](const Value& v) { return report::formatValue(v, ",0.00"); };
    // 3 x 12.5 = 37.50; 1.5 x 200.05 = 300.075, to the ban half to even 300.08
    EXPECT_EQ(t.value(0, "val_mon_marfa").asDecimal(), Decimal::parse("337.58"));
    for (const QString& e :
         {QString("AVIZ DE INSOTIRE A MARFII"), QString("Nr. F1 din 02.11.2026"), QString("Client General"),
          ro(t.value(0, "val_mon_marfa")), ro(t.value(0, "val_mon_tva")), ro(t.value(0, "val_mon"))})
        EXPECT_TRUE(text.contains(e)) << e.toStdString() << "\n" << text.toStdString();
    // printed already: the warning, then the print
    ASSERT_TRUE(w.runMenuItem("Aviz"));
    EXPECT_EQ(dialogs.messages, QStringList{"Atentie!!! Avizul a mai fost listat!"});
    EXPECT_EQ(shell.calls.size(), 2);
    // a template of its kind at the report service
    db().execCommand("insert into raport_tipizate (tipizat, raport, den_raport, r_java_service, da_nu_r_java_service) "
                     "values ('FactAV', 'rAviz', 'Aviz', 'rFactCI_Aviz', true)");
    ASSERT_TRUE(w.runMenuItem("Aviz"));
    ASSERT_EQ(prints(), 1);
    EXPECT_EQ(reportName(), "rFactCI_Aviz");
    EXPECT_EQ(shell.calls.size(), 3);
    // a cancelled invoice is refused by the database, nothing printed, nothing marked again
    db().execCommand(
        "update doc set data_anulare = now(), data_listare = null where tip_doc = 'FactCI' and nr_doc = 'F1'");
    w.refreshHeader();
    dialogs.errors.clear();
    dialogs.messages.clear();
    EXPECT_FALSE(w.runMenuItem("Aviz"));
    EXPECT_EQ(dialogs.messages, QStringList{"Documentul FactCI F1 este anulat, nu se listeaza!"});
    EXPECT_EQ(prints(), 1);
    EXPECT_FALSE(listed("F1"));
}

// "DeclConf": exactly one template prints without the chooser; none or several
// show it (nothing printed when it is closed without a choice).
TEST_F(InvoiceListingTest, TheDeclarationOfConformityTakesItsOnlyTemplateAndAsksOtherwise) {
    invoice("F1", {{"Serviciu", "1", "100"}});
    auto& w = form<TfrmClientFacturiInterne>();
    w.show({kData, "FactCI", "F1"}, OpenMode::Modeless);
    int choosers = 0;
    Form::setModalHandler([&](Form& f) {
        if (f.metaObject()->className() == QByteArray("qir::TfrmAlegeTipizat"))
            ++choosers;
        else
            ADD_FAILURE() << "unexpected modal window " << f.objectName().toStdString();
        return int(QDialog::Rejected);
    });
    // none: the (empty) chooser, nothing printed
    w.runMenuItem("DeclConf");
    EXPECT_EQ(choosers, 1);
    EXPECT_EQ(prints(), 0);
    EXPECT_FALSE(listed("F1"));
    // one: printed by the service without the chooser, the invoice marked
    db().execCommand("insert into raport_tipizate (tipizat, raport, den_raport, r_java_service, da_nu_r_java_service) "
                     "values ('DeclConfF', 'rDecl', 'Declaratie', 'rDeclConformitate', true)");
    ASSERT_TRUE(w.runMenuItem("DeclConf"));
    EXPECT_EQ(choosers, 1);
    ASSERT_EQ(prints(), 1);
    EXPECT_EQ(reportName(), "rDeclConformitate");
    EXPECT_EQ(report.requests.last().operation()->child("paramsCall")->childText("marcheazaListare"), "true");
    // two: the chooser again
    db().execCommand("insert into raport_tipizate (tipizat, raport, den_raport, r_java_service, da_nu_r_java_service) "
                     "values ('DeclConfF', 'rDecl2', 'Declaratie 2', 'rDeclConformitate2', true)");
    w.runMenuItem("DeclConf");
    EXPECT_EQ(choosers, 2);
    EXPECT_EQ(prints(), 1);
    Form::setModalHandler(nullptr);
}

// "PrintFacturaLimbaStraina": the operator's language picks the translated template;
// a language without translations prints nothing and says nothing; a known language
// without its template is told so instead of asking the service for a nameless report.
TEST_F(InvoiceListingTest, TheForeignLanguageInvoiceFollowsTheOperatorsLanguage) {
    invoice("F1", {{"Serviciu", "1", "100"}});
    db().execScript(R"(
insert into lang (lang) values ('engleza'), ('romana'), ('germana') on conflict do nothing;
insert into raport_tipizate (tipizat, raport, den_raport, r_java_service, da_nu_r_java_service, da_nu_valuta, da_nu_traducere)
values ('FactCI', 'rFactCI_EN', 'Invoice', 'rFactCI_Invoice_EN', true, true, true),
       ('FactCI', 'rFactCI_XEN', 'Not translated', 'rFactCI_XEN', true, true, false),
       ('FactCI', 'rFactCI_GEN', 'Ends in GEN', 'rFactCI_GEN', true, true, true);
)");
    auto& w = form<TfrmClientFacturiInterne>();
    w.show({kData, "FactCI", "F1"}, OpenMode::Modeless);
    struct Case {
        const char* lang; // the operator's language (null: none)
        const char* message; // what the operator is told
        const char* printed; // the service's report, empty: nothing printed
    };
    for (const Case& c : std::vector<Case>{{nullptr, "Setati limba emitentului", ""},
                                           {"romana", "", ""},
                                           {"germana", "Nu aveti niciun tipizat pentru raport!", ""},
                                           {"engleza", "", "rFactCI_Invoice_EN"}}) {
        SCOPED_TRACE(c.lang ? c.lang : "none");
        db().execCommand("update emitent set lang = :l where emitent = 'QIR'",
                         {{"l", c.lang ? Value(QString(c.lang)) : Value()}});
        dialogs.messages.clear();
        const int before = prints();
        w.runMenuItem("PrintFacturaLimbaStraina");
        EXPECT_EQ(dialogs.messages, *c.message ? QStringList{c.message} : QStringList());
        EXPECT_EQ(prints() - before, *c.printed ? 1 : 0);
        if (*c.printed && prints() > before) EXPECT_EQ(reportName(), c.printed);
    }
    EXPECT_EQ(report.requests.last().operation()->child("paramsCall")->childText("marcheazaListare"), "true");
    // a gas-supply invoice is printed elsewhere
    db().execCommand("update doc set gr_doc = 'FG' where tip_doc = 'FactCI' and nr_doc = 'F1'");
    w.refreshHeader();
    dialogs.messages.clear();
    const int before = prints();
    w.runMenuItem("PrintFacturaLimbaStraina");
    EXPECT_EQ(dialogs.messages, QStringList{"Facturile de Furnizare Gaze se listeaza din meniul Citiri Contoare !"});
    EXPECT_EQ(prints(), before);
}

// The postal bulletins: the service's reports, the invoice not marked printed.
TEST_F(InvoiceListingTest, ThePostalBulletinsPrintWithoutMarkingTheInvoice) {
    invoice("F1", {{"Serviciu", "1", "100"}});
    auto& w = form<TfrmClientFacturiInterne>();
    w.show({kData, "FactCI", "F1"}, OpenMode::Modeless);
    ASSERT_TRUE(w.runMenuItem("BuletinDeExpeditie"));
    ASSERT_EQ(prints(), 1);
    EXPECT_EQ(reportName(), "rBuletinDeExpeditie");
    ASSERT_TRUE(w.runMenuItem("BuletinCorespondenta"));
    ASSERT_EQ(prints(), 2);
    EXPECT_EQ(reportName(), "rBuletinCorespondenta");
    EXPECT_EQ(report.requests.last().operation()->child("paramsCall")->childText("marcheazaListare"), "false");
    EXPECT_FALSE(listed("F1"));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
}

} // namespace

// ----------------------------------------------------------------- the older editor's own print

// The one-invoice window the order's "Vizualizare document" opens (the older
// editor) prints the demo's invoice template, marked for the report service,
// as the menu's editor prints it: its layout of its own in Rv_FactCI.rpt is
// written on the workstation by "Preview" (not marked), "Print Factura" and
// the group's "Print" (marked); the report service is not asked.
TEST_F(InvoiceListingTest, TheOlderEditorPrintsATemplateWithItsOwnLayoutOnTheWorkstation) {
    db().execCommand("delete from raport_tipizate where tipizat = 'FactCI' and not da_nu_valuta and "
                     "r_java_service is distinct from 'FacturaCI'");
    ASSERT_TRUE(db().scalar("select da_nu_r_java_service from raport_tipizate where tipizat = 'FactCI' and "
                            "r_java_service = 'FacturaCI'")
                    .asBool());
    ASSERT_TRUE(invoices::localReport("FacturaCI").has_value());
    invoice("U1", {{"Serviciu", "2", "50"}});
    auto& w = form<TfrmClientFacturiInterne_UnDoc>();
    w.show({kData, "FactCI", "U1"}, OpenMode::Modeless);
    ASSERT_TRUE(w.hasDocument());
    QComboBox* t = invoices::templateList(w);
    ASSERT_NE(t, nullptr);
    t->clear();
    t->addItem("FacturaCI");
    struct Step {
        const char* command;
        bool marked; // the invoice listed afterwards
    } steps[] = {{"Preview", false}, {"Print Factura", true}, {"Print", true}};
    for (const Step& st : steps) {
        SCOPED_TRACE(st.command);
        const qsizetype before = shell.calls.size();
        ASSERT_TRUE(w.runCommand(st.command));
        EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
        ASSERT_EQ(shell.calls.size(), before + 1);
        EXPECT_TRUE(shell.calls.last().file.endsWith(".pdf")) << shell.calls.last().file.toStdString();
        const QString text = pdfText(shell.calls.last().content);
        EXPECT_TRUE(text.contains("Nr. U1 din 02.11.2026")) << text.toStdString();
        EXPECT_TRUE(text.contains("Client General")) << text.toStdString();
        EXPECT_EQ(listed("U1"), st.marked);
        EXPECT_EQ(w.header().isNull("data_listare"), !st.marked);
    }
    EXPECT_EQ(prints(), 0);
}

// The discount text of the older print: the goods' value over the rest of 100 %.
TEST(OlderInvoiceDiscountText, ValueBeforeTheDiscountAndThePercentage) {
    struct Case {
        const char* marfa;
        Value proc;
        QString text;
    } cases[] = {
        {"900", Value(Decimal(10)), "Valoare Discount: " + QLocale().toString(100.0, 'f', 2) + " Proc.Discount: 10"},
        {"900", Value(Decimal(100)), ""},
        {"900", Value(), ""},
        {"900", Value(Decimal(0)), ""},
        {"1000", Value(Decimal::parse("20")),
         "Valoare Discount: " + QLocale().toString(250.0, 'f', 2) + " Proc.Discount: 20"},
    };
    for (const Case& c : cases) EXPECT_EQ(invoices::discountText(Decimal::parse(c.marfa), c.proc), c.text) << c.marfa;
}

// "Print Factura" of the older editor: its refusals, the contract warning
// (the print goes on), the local "Report1" without a template, a
// report-service template rendered as "FactCI_<nr>", "BelmorTexgar" refused
// without a reference currency; the printed mark written once, whatever the
// outcome; the group's "Print" refused without a template.
TEST_F(InvoiceListingTest, OlderEditorsPrintWarnsRefusesAndMarksOnce) {
    db().execScript(R"(
update partener set da_nu_persoana_juridica = true where partener = 'Client General';
delete from raport_tipizate where tipizat = 'FactCI';
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel, data_sf)
values ('2026-01-01', 'Contr_C', 'CT1', 'QIR', 'Client General', 'Lei', 1, 'ServiciiPer', '2026-10-31');
)");
    invoice("V1", {{"Serviciu", "1", "100"}});
    db().execCommand("update doc set data_doc_baza = '2026-01-01', tip_doc_baza = 'Contr_C', nr_doc_baza = 'CT1' "
                     "where tip_doc = 'FactCI' and nr_doc = 'V1'");
    auto& w = form<TfrmClientFacturiInterne>();
    w.show({kData, "FactCI", "V1"}, OpenMode::Modeless);
    ASSERT_TRUE(w.hasDocument());
    EXPECT_TRUE(w.commandCaptions().contains("Print Factura"));
    // a pending header: refused, nothing printed or marked
    w.header().edit();
    w.header().setValue("obs_txt", QString("x"));
    ASSERT_TRUE(w.runCommand("Print Factura"));
    EXPECT_EQ(dialogs.messages, QStringList{"Tastati Commit sau RollBack"});
    w.header().cancel();
    EXPECT_FALSE(listed("V1"));
    // no template: the warning, the local Report1, the invoice marked
    dialogs.messages.clear();
    ASSERT_TRUE(w.runCommand("Print Factura"));
    EXPECT_EQ(dialogs.messages, QStringList{"Atentie ! Data contract depasita!"});
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
    ASSERT_EQ(shell.calls.size(), 1);
    EXPECT_TRUE(shell.calls[0].file.endsWith(".pdf"));
    EXPECT_EQ(prints(), 0);
    ASSERT_TRUE(listed("V1"));
    const QString first = db().scalar("select data_listare::text from doc where nr_doc = 'V1'").asString();
    // one report-service template: taken without the chooser, named FactCI_<nr>; the first mark kept
    db().execCommand("insert into raport_tipizate (tipizat, raport, den_raport, r_java_service, da_nu_r_java_service) "
                     "values ('FactCI', 'rFact', 'Factura', 'rFactCI_std', true)");
    dialogs.messages.clear();
    ASSERT_TRUE(w.runCommand("Print Factura"));
    ASSERT_EQ(prints(), 1);
    EXPECT_EQ(reportName(), "rFactCI_std");
    ASSERT_EQ(shell.calls.size(), 2);
    EXPECT_TRUE(QFileInfo(shell.calls[1].file).fileName().startsWith("FactCI_V1")) << shell.calls[1].file.toStdString();
    EXPECT_EQ(db().scalar("select data_listare::text from doc where nr_doc = 'V1'").asString(), first);
    // "BelmorTexgar" without a reference currency: refused, nothing printed, a never-printed invoice marked
    db().execCommand("update raport_tipizate set raport = 'BelmorTexgar', da_nu_r_java_service = false "
                     "where tipizat = 'FactCI'");
    db().execCommand("update doc set data_listare = null where tip_doc = 'FactCI' and nr_doc = 'V1'");
    w.refreshHeader();
    dialogs.messages.clear();
    ASSERT_TRUE(w.runCommand("Print Factura"));
    EXPECT_EQ(dialogs.messages, QStringList({"Atentie ! Data contract depasita!",
                                             "Pentru acest raport completati moneda si cursul de referinta!"}));
    EXPECT_EQ(shell.calls.size(), 2);
    EXPECT_EQ(prints(), 1);
    EXPECT_TRUE(listed("V1"));
    EXPECT_FALSE(w.header().isNull("data_listare"));
    // the group's "Print" without a template in its list
    invoices::templateList(w)->clear();
    dialogs.errors.clear();
    EXPECT_FALSE(w.runCommand("Print"));
    EXPECT_EQ(dialogs.errors, QStringList{"Nu aveti nici un tipizat pentru raport!"});
}
