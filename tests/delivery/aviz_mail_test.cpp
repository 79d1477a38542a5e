// "ClientMail" of the delivery note: the listed note's PDF from the report
// service (a fake on 127.0.0.1) handed to the mail program (the test's
// shell) with the partner as recipient and the own company as sender; the
// refusals of an unlisted note and of an undischarged one under the stock
// setting. Nothing is written to the database.
#include "delivery/AvzFixture.h"
#include "support/ReportServiceStandIn.h"
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace qir;
using namespace qir::test;

namespace {

class AvzMailTest : public AvzTest, protected ReportServiceStandIn {
protected:
    void SetUp() override {
        AvzTest::SetUp();
        pointAtReportService(ts.profile());
        ts.session.setOperatorPassword("pw");
        db().execScript(R"(
update eu set email_adr = 'vanzari@rivizuvoz-demo.ro';
insert into partener (partener, email_adr) values ('AB CDEF GH', 'receptie@abcdef.example') on conflict do nothing;
)");
    }
    int emailLogRows() { return db().scalar("select count(*) from doc_email where tip_doc = 'AVZ_C'").asInt(); }
};

TEST_F(AvzMailTest, AListedNoteGoesToTheMailProgramAsItsPdf) {
    note("123", "AB CDEF GH", {"A:1"});
    db().execCommand("update doc set data_listare = '2026-11-02 10:00' where tip_doc = 'AVZ_C' and nr_doc = '123'");
    TfrmAVZ_C_& w = open("123");
    const QString listed = headAvz("123", "data_listare");
    ASSERT_FALSE(w.templateList()->currentText().isEmpty());
    ASSERT_TRUE(w.runCommand("ClientMail")) << (dialogs.errors + dialogs.messages).join("|").toStdString();
    ASSERT_EQ(shell.mails.size(), 1) << (dialogs.errors + dialogs.messages).join("|").toStdString();
    const MailDraft& m = shell.mails[0].draft;
    EXPECT_EQ(m.subject, "Avizul nr 123 din 02.11.2026");
    EXPECT_EQ(m.body, "Am trimis Avizul nr 123 din 02.11.2026");
    EXPECT_EQ(m.toAddress, "receptie@abcdef.example");
    EXPECT_EQ(m.toName, "AB CDEF GH");
    EXPECT_EQ(m.fromName, "QIR"); // the operator's code
    EXPECT_EQ(m.fromAddress, "vanzari@rivizuvoz-demo.ro");
    EXPECT_EQ(m.attachment, temp.filePath("AVZC_123_ABCDEF.pdf.pdf"));
    EXPECT_EQ(shell.mails[0].attachment, report.pdf);
    // the box's template, not marked, not opened; nothing changed or logged
    EXPECT_EQ(lastReport(), w.templateList()->currentText());
    EXPECT_EQ(lastParam("marcheazaListare"), "false");
    EXPECT_TRUE(shell.calls.isEmpty());
    EXPECT_EQ(headAvz("123", "data_listare"), listed);
    EXPECT_EQ(emailLogRows(), 0);
    EXPECT_TRUE(dialogs.messages.isEmpty() && dialogs.errors.isEmpty());
}

// Without a mail program the operator reads, in Romanian, that none was
// found and where the note's PDF was saved; nothing is marked or logged.
TEST_F(AvzMailTest, WithoutAMailProgramTheOperatorReadsWhereThePdfIs) {
    note("124", "AB CDEF GH", {"A:1"});
    db().execCommand("update doc set data_listare = '2026-11-02 10:00' where tip_doc = 'AVZ_C' and nr_doc = '124'");
    TfrmAVZ_C_& w = open("124");
    const QString listed = headAvz("124", "data_listare");
    shell.mailAnswer = -1;
    ASSERT_TRUE(w.runCommand("ClientMail"));
    ASSERT_EQ(shell.mails.size(), 1);
    const QString kNoProgram = "Nu a fost gasit nici un program de e-mail pe acest calculator; mesajul nu a fost "
                               "trimis.\nFisierul PDF a fost salvat in: ";
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.join("|").toStdString();
    ASSERT_TRUE(dialogs.messageAt(0).startsWith(kNoProgram)) << dialogs.messageAt(0).toStdString();
    const QString named = QDir::fromNativeSeparators(dialogs.messageAt(0).mid(kNoProgram.size()));
    EXPECT_EQ(named, QFileInfo(temp.filePath("AVZC_124_ABCDEF.pdf.pdf")).absoluteFilePath());
    EXPECT_EQ(named, QFileInfo(shell.mails[0].draft.attachment).absoluteFilePath());
    QFile saved(named);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << named.toStdString();
    EXPECT_EQ(saved.readAll(), report.pdf);
    EXPECT_EQ(headAvz("124", "data_listare"), listed);
    EXPECT_EQ(emailLogRows(), 0);
    EXPECT_TRUE(shell.calls.isEmpty());
}

TEST_F(AvzMailTest, ASlashInTheNumberAndAPartnerWithoutAddress) {
    note("AV/7", "Client Avz", {"A:1"});
    db().execCommand("update partener set email_adr = null where partener = 'Client Avz'");
    db().execCommand("update doc set data_listare = '2026-11-02 10:00' where tip_doc = 'AVZ_C' and nr_doc = 'AV/7'");
    TfrmAVZ_C_& w = open("AV/7");
    ASSERT_TRUE(w.runCommand("ClientMail"));
    ASSERT_EQ(shell.mails.size(), 1);
    const MailDraft& m = shell.mails[0].draft;
    EXPECT_EQ(m.attachment, temp.filePath("AVZC_AV7_CLIENT.pdf.pdf")); // the name the PDF was written under
    EXPECT_EQ(shell.mails[0].attachment, report.pdf);
    EXPECT_TRUE(m.toAddress.isEmpty()); // the operator types one in the mail program
    EXPECT_EQ(m.subject, "Avizul nr AV/7 din 02.11.2026");
}

TEST_F(AvzMailTest, RefusalsOfAnUnlistedOrUndischargedNote) {
    note("R1", "AB CDEF GH", {"A:1"});
    TfrmAVZ_C_& w = open("R1");
    w.runCommand("ClientMail");
    EXPECT_EQ(dialogs.messages, QStringList{"Avizul trebuie listat inainte de a fi transmis prin e-mail"});
    // listed but not discharged: refused only with the stock setting on
    db().execCommand("update doc set data_listare = '2026-11-02 10:00' where tip_doc = 'AVZ_C' and nr_doc = 'R1'");
    db().execCommand("update config_qir set da_nu_verif_stoc_la_listare_factura = true");
    w.refreshHeader();
    w.runCommand("ClientMail");
    ASSERT_FALSE(dialogs.errors.isEmpty());
    EXPECT_EQ(dialogs.lastError(), "Avizul nu este operat in stoc ! Nu se poate lista.");
    EXPECT_TRUE(shell.mails.isEmpty());
    EXPECT_TRUE(report.requests.isEmpty());
    db().execCommand("update config_qir set da_nu_verif_stoc_la_listare_factura = false");
    ASSERT_TRUE(w.runCommand("ClientMail"));
    EXPECT_EQ(shell.mails.size(), 1);
}

TEST_F(AvzMailTest, AReportServiceFailureComposesNoMail) {
    note("F1", "AB CDEF GH", {"A:1"});
    db().execCommand("update doc set data_listare = '2026-11-02 10:00' where tip_doc = 'AVZ_C' and nr_doc = 'F1'");
    report.answer = FakeReportServer::Answer::Fault;
    TfrmAVZ_C_& w = open("F1");
    w.runCommand("ClientMail");
    ASSERT_FALSE(dialogs.errors.isEmpty());
    EXPECT_EQ(dialogs.lastError(), report.faultMessage);
    EXPECT_TRUE(shell.mails.isEmpty());
}

} // namespace
