// The invoice's "Mail" command end to end: its refusals, the PDF from the
// report service sent through the operator's server (a fake SMTP server on
// 127.0.0.1) with the decrypted password, the log window's lines and the
// e-mail log row only for an accepted mail.
#include "app/services/MailUtilities.h"
#include "invoices/FacturaListare.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "support/MailPrintFixture.h"
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace qir;
using namespace qir::test;

namespace {

class InvoiceMailTest : public MailPrintTest {
protected:
    InvoiceMailTest() : MailPrintTest("facturi@rivizuvoz-demo.ro") {}

    void SetUp() override {
        MailPrintTest::SetUp();
        db().execCommand("update doc set data_listare = '2026-12-01', com_int = null "
                         "where tip_doc = 'FactCI' and nr_doc = 'EF000001'");
    }
    TfrmClientFacturiInterne_pg& open(const QString& nr) {
        auto& w = form<TfrmClientFacturiInterne_pg>();
        w.show({QDate(2026, 12, 1), "FactCI", nr}, OpenMode::Modeless);
        QComboBox* t = invoices::templateList(w);
        t->clear();
        t->addItem("rFactCI_std");
        return w;
    }
    int logRows() {
        return db().scalar("select count(*) from doc_email where tip_doc = 'FactCI' and nr_doc = 'EF000001'").asInt();
    }
};

TEST_F(InvoiceMailTest, TheInvoicePdfIsSentAndLogged) {
    auto& w = open("EF000001");
    EXPECT_TRUE(w.runCommand("Mail"));
    ASSERT_EQ(smtp.messages.size(), 1) << form<TfrmMesajeTransmitereEmail>().lines().join("|").toStdString();
    const FakeSmtpServer::Message& m = smtp.messages[0];
    EXPECT_EQ(m.user, "facturi@rivizuvoz-demo.ro");
    EXPECT_EQ(m.password, "parola smtp");
    EXPECT_EQ(m.from, "<facturi@rivizuvoz-demo.ro>");
    EXPECT_EQ(m.to, QStringList{"<dispecerat@gama-logistic.example>"});
    EXPECT_TRUE(m.data.contains("Subject: Trimitere factura email FactCI EF000001 \r\n"));
    EXPECT_TRUE(QByteArray(m.data).replace("\r\n", "").contains(report.pdf.toBase64()));
    EXPECT_EQ(form<TfrmMesajeTransmitereEmail>().lines(),
              (QStringList{"Se transmite documentul FactCI EF000001 ", "OK"}));
    const Result r = db().exec("select emitent, email_adr, raspuns_server from doc_email "
                               "where tip_doc = 'FactCI' and nr_doc = 'EF000001'");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, 0).asString(), "QIR");
    EXPECT_EQ(r.value(0, 1).asString(), "dispecerat@gama-logistic.example");
    EXPECT_EQ(r.value(0, 2).asString(), "250 2.0.0 OK queued as 1");
    // the invoice is not marked as listed by the mail's own print
    const XmlNode* op = report.requests.last().operation();
    ASSERT_TRUE(op);
    EXPECT_EQ(op->child("paramsCall")->childText("marcheazaListare"), "false");
}

TEST_F(InvoiceMailTest, ARefusingServerIsLoggedAndNothingIsMarkedAsSent) {
    smtp.refuseRecipients = true;
    auto& w = open("EF000001");
    w.runCommand("Mail");
    const QStringList lines = form<TfrmMesajeTransmitereEmail>().lines();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[1], "Eroare");
    EXPECT_TRUE(lines.join("|").contains("550 5.1.1 Mailbox unavailable"));
    EXPECT_EQ(logRows(), 0);
}

TEST_F(InvoiceMailTest, RefusalsBeforeSending) {
    struct Case {
        const char* what;
        const char* sql;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{
             {"not listed", "update doc set data_listare = null where tip_doc = 'FactCI' and nr_doc = 'EF000001'",
              "Factura trebuie listata inainte de a fi transmisa prin e-mail"},
             {"no partner address", "update partener set email_adr = null where partener = 'GAMA LOGISTIC SRL'",
              "Completati e-mail-ul partenerului!"}}) {
        SCOPED_TRACE(c.what);
        db().execCommand(c.sql);
        auto& w = open("EF000001");
        dialogs.messages.clear();
        w.runCommand("Mail");
        EXPECT_EQ(dialogs.messages, QStringList{c.text});
        db().execCommand("update doc set data_listare = '2026-12-01' where tip_doc = 'FactCI' and nr_doc = 'EF000001'");
    }
    EXPECT_TRUE(smtp.messages.isEmpty());
    EXPECT_EQ(logRows(), 0);
}

// The older editor's e-mail image: a never-printed invoice refused; the
// report-service template rendered as FactCI_<nr>_<partner> and sent over
// SMTP with the issuer's settings ("e-Mail transmis!", logged under the
// operator); a refusing server: "e-Mail netransmis", nothing logged; an
// issuer who sends through the mail program hands the message to it.
TEST_F(InvoiceMailTest, OlderEditorsMailImageSendsThePrintedInvoice) {
    const QString kImagine = "Trimite e-mail la Client cu atasament lista facturii in format pdf";
    db().execScript("delete from raport_tipizate where tipizat = 'FactCI';"
                    "insert into raport_tipizate (tipizat, raport, den_raport, r_java_service, da_nu_r_java_service) "
                    "values ('FactCI', 'rFact', 'Factura', 'rFactCI_std', true);");
    auto& w = form<TfrmClientFacturiInterne>();
    w.show({QDate(2026, 12, 1), "FactCI", "EF000001"}, OpenMode::Modeless);
    ASSERT_TRUE(w.hasDocument());
    QComboBox* t = invoices::templateList(w);
    t->clear();
    t->addItem("rFactCI_std");
    db().execCommand("update doc set data_listare = null where tip_doc = 'FactCI' and nr_doc = 'EF000001'");
    w.refreshHeader();
    ASSERT_TRUE(w.runCommand(kImagine));
    EXPECT_EQ(dialogs.messages, QStringList{"Factura trebuie listata inainte de a fi transmisa prin e-mail"});
    db().execCommand("update doc set data_listare = '2026-12-01' where tip_doc = 'FactCI' and nr_doc = 'EF000001'");
    w.refreshHeader();
    dialogs.messages.clear();
    ASSERT_TRUE(w.runCommand(kImagine));
    EXPECT_EQ(dialogs.messages, QStringList{"e-Mail transmis!"});
    ASSERT_EQ(smtp.messages.size(), 1);
    const FakeSmtpServer::Message& m = smtp.messages[0];
    EXPECT_EQ(m.to, QStringList{"<dispecerat@gama-logistic.example>"});
    EXPECT_TRUE(m.data.contains("Subject: Trimitere factura email\r\n")) << m.data.left(600).toStdString();
    EXPECT_TRUE(m.data.contains("FactCI_EF000001_GAMALO.pdf") || m.data.contains("FactCI_EF000001_GAMA L"))
        << m.data.left(1200).toStdString();
    EXPECT_TRUE(QByteArray(m.data).replace("\r\n", "").contains(report.pdf.toBase64()));
    EXPECT_EQ(logRows(), 1);
    EXPECT_EQ(db().scalar("select emitent from doc_email where nr_doc = 'EF000001'").asString(), "QIR");
    // a refusing server
    smtp.refuseRecipients = true;
    dialogs.messages.clear();
    ASSERT_TRUE(w.runCommand(kImagine));
    EXPECT_EQ(dialogs.messages, QStringList{"e-Mail netransmis"});
    EXPECT_EQ(logRows(), 1);
    // through the workstation's mail program
    db().execCommand("update emitent set em_outlook = true where emitent = (select emitent from doc "
                     "where tip_doc = 'FactCI' and nr_doc = 'EF000001')");
    dialogs.messages.clear();
    ASSERT_TRUE(w.runCommand(kImagine));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
    ASSERT_EQ(shell.mails.size(), 1);
    EXPECT_EQ(shell.mails[0].draft.subject, "Factura nr EF000001 din 01.12.2026");
    EXPECT_EQ(shell.mails[0].draft.body, "Am trimis Factura nr EF000001 din 01.12.2026");
    EXPECT_EQ(shell.mails[0].draft.toAddress, "dispecerat@gama-logistic.example");
    EXPECT_EQ(shell.mails[0].attachment, report.pdf);
    EXPECT_EQ(logRows(), 2);
}

// The older editor's e-mail image through the workstation's mail program:
// a failing report service is shown with its own text, and nothing reaches
// the mail program or the e-mail log; without a mail program the operator
// reads, in Romanian, that none was found and where the PDF was saved.
TEST_F(InvoiceMailTest, OlderEditorsMailImageThroughTheMailProgram) {
    const QString kImagine = "Trimite e-mail la Client cu atasament lista facturii in format pdf";
    db().execScript("delete from raport_tipizate where tipizat = 'FactCI';"
                    "insert into raport_tipizate (tipizat, raport, den_raport, r_java_service, da_nu_r_java_service) "
                    "values ('FactCI', 'rFact', 'Factura', 'rFactCI_std', true);"
                    "update emitent set em_outlook = true where emitent = (select emitent from doc "
                    "where tip_doc = 'FactCI' and nr_doc = 'EF000001');");
    auto& w = form<TfrmClientFacturiInterne>();
    w.show({QDate(2026, 12, 1), "FactCI", "EF000001"}, OpenMode::Modeless);
    ASSERT_TRUE(w.hasDocument());
    QComboBox* t = invoices::templateList(w);
    t->clear();
    t->addItem("rFactCI_std");
    const QString kNoProgram = "Nu a fost gasit nici un program de e-mail pe acest calculator; mesajul nu a fost "
                               "trimis.\nFisierul PDF a fost salvat in: ";
    struct Case {
        const char* what;
        bool reportFails;
        int mailAnswer;
        QString error; // what the operator reads (up to the file's path)
        int mails; // messages handed to the mail program so far
    };
    for (const Case& c : std::vector<Case>{{"report service fails", true, 0, report.faultMessage, 0},
                                           {"no mail program", false, -1, kNoProgram, 1},
                                           {"handed over", false, 0, QString(), 2}}) {
        SCOPED_TRACE(c.what);
        report.answer = c.reportFails ? FakeReportServer::Answer::Fault : FakeReportServer::Answer::Pdf;
        shell.mailAnswer = c.mailAnswer;
        dialogs.errors.clear();
        dialogs.messages.clear();
        w.runCommand(kImagine);
        const QStringList said = dialogs.messages; // (an error is noted there too)
        if (c.error.isEmpty()) {
            EXPECT_EQ(said, QStringList());
        } else {
            ASSERT_EQ(said.size(), 1) << said.join("|").toStdString();
            EXPECT_TRUE(said[0].startsWith(c.error)) << said[0].toStdString();
        }
        ASSERT_EQ(shell.mails.size(), c.mails);
        if (c.mails > 0) EXPECT_EQ(shell.mails.last().attachment, report.pdf);
        if (c.mailAnswer == -1) {
            // the file named is the PDF the mail program would have had
            const QString named = said.value(0).mid(kNoProgram.size());
            EXPECT_EQ(QDir::fromNativeSeparators(named),
                      QFileInfo(shell.mails.last().draft.attachment).absoluteFilePath());
            QFile f(QDir::fromNativeSeparators(named));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << named.toStdString();
            EXPECT_EQ(f.readAll(), report.pdf);
        }
        // only a message handed over is logged
        EXPECT_EQ(logRows(), c.error.isEmpty() ? 1 : 0);
    }
}

} // namespace
