// The export invoice printed and mailed through the report service (a fake
// on 127.0.0.1) and the operator's mail server (a fake SMTP server with its
// own certificate): the template list of the invoice's currency, the print
// refused over pending edits or without a template, the listing marked by the
// service; the mail refused before anything is sent when the invoice is not
// listed or the partner has no address, sent as "FactCE.pdf" and recorded,
// and a refusing server logged with nothing recorded.
#include "app/services/MailUtilities.h"
#include "documents/DocFixture.h"
#include "invoices/FrmClientFacturiExterne.h"
#include "support/FakeReportServer.h"
#include "support/FakeShell.h"
#include "support/FakeSmtpServer.h"
#include "support/ScopedEnv.h"
#include "support/WindowFixture.h"
#include <QComboBox>
#include <QNetworkProxy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::test;

namespace {

// Each test starts from the EUR invoice E1 that SetUp seeds, opens it in the editor and runs
// "Print" or "Mail". The outcome is read from four places: the requests kept by the fake report
// service, the messages kept by the fake mail server, the captured dialogs and the rows of
// doc_email. SetUp has to point the profile and the issuer QIR at the fakes before a window is
// opened. It leaves data_listare out of the invoice, so a test that expects the mail to go out
// sets that date by SQL before calling open().
const QDate kData(2026, 11, 2);

class ExportInvoicePrintTest : public WindowTest<DocDbTest> {
protected:
    FakeShell shell;
    FakeReportServer report;
    FakeSmtpServer smtp;
    QTemporaryDir temp;
    ScopedEnv env;

    void SetUp() override {
        WindowTest::SetUp();
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        env.set("Temp", temp.path().toUtf8());
        // The same text is passed to o_emitent_seteaza_parola_email at the end of SetUp; change
        // both together.
        env.set("QIR_SECRET_KEY", "cheia-testului");
        // The fake mail server uses its own certificate, so the client is told which CA file
        // belongs to it.
        env.set("QIR_WEB_CA_FILE", FakeSmtpServer::caFile().toUtf8());
        ts.profile().gJasProtocol = "http";
        ts.profile().gJasIp = report.hostPort();
        ts.profile().gBazaDate = "qir_demo";
        ts.session.setOperatorPassword("pw");
        // The FactCE templates are deleted first, so exactly two remain: one for lei and one for
        // currency, told apart by da_nu_valuta. The partner's address is set again on conflict, so
        // it is there even when the partner exists already.
        db().execScript(R"(
insert into moneda (moneda) values ('EUR') on conflict do nothing;
insert into partener (partener, email_adr) values ('Client Extern', 'import@client-extern.example')
  on conflict (partener) do update set email_adr = excluded.email_adr;
delete from raport_tipizate where tipizat = 'FactCE';
insert into raport_tipizate (tipizat, den_raport, r_java_service, da_nu_r_java_service, da_nu_valuta) values
  ('FactCE', 'Factura externa lei', 'factce_lei', true, false),
  ('FactCE', 'Factura externa valuta', 'factce_valuta', true, true);
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel)
  values ('2026-11-02', 'FactCE', 'E1', 'QIR', 'QIR', 'Client Extern', 'EUR', 4.975, 'Extern');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva)
  values ('2026-11-02', 'FactCE', 'E1', 1, 'A', 'BUC', 2, 10, 0);
)");
        // The port is that of the running fake, hence a bound parameter instead of a fixed number
        // in the SQL.
        db().execCommand("update emitent set em_outgoing_email_server = '127.0.0.1', em_outgoing_email_port = :p, "
                         "em_outgoing_email_user = 'facturi@rivizuvoz-demo.ro', em_outgoing_email_secure = false "
                         "where emitent = 'QIR'",
                         {{"p", Value(int(smtp.port()))}});
        db().exec("select o_emitent_seteaza_parola_email('QIR', 'parola smtp', 'cheia-testului')");
    }
    // Opened modeless, so control returns to the test, which then drives the window itself.
    TfrmClientFacturiExterne& open() {
        auto& w = form<TfrmClientFacturiExterne>();
        w.show({kData, "FactCE", "E1"}, OpenMode::Modeless);
        return w;
    }
    QStringList templates(TfrmClientFacturiExterne& w) {
        QStringList out;
        for (int i = 0; i < w.templates()->count(); ++i) out << w.templates()->itemText(i);
        return out;
    }
    // Joins number, template and listing flag of the newest request, for example
    // "E1/factce_valuta/true". The result is empty when nothing was requested or the request holds
    // no operation.
    QString lastPrint() {
        if (report.requests.isEmpty()) return {};
        const XmlNode* op = report.requests.last().operation();
        if (!op) return {};
        return op->child("paramsCall")->childText("nrDoc") + "/" + op->child("accessPoint")->childText("reportName") +
               "/" + op->child("paramsCall")->childText("marcheazaListare");
    }
    int mailRows() {
        return db().scalar("select count(*) from doc_email where tip_doc = 'FactCE' and nr_doc = 'E1'").asInt();
    }
};

TEST_F(ExportInvoicePrintTest, PrintUsesTheCurrencysTemplateAndMarksTheListing) {
    auto& w = open();
    ASSERT_TRUE(w.hasDocument());
    // E1 is in EUR, so only the row with da_nu_valuta true is offered.
    EXPECT_EQ(templates(w), QStringList{"factce_valuta"});
    // pending edits: refused, nothing printed
    w.header().edit();
    w.header().setValue("obs_txt", "x");
    // The command returns true although the print is refused, so the refusal shows only in the
    // message and in the absence of a request.
    EXPECT_TRUE(w.runCommand("Print"));
    // The message is taken off the list here; left there, it would fail the empty-list check after
    // the successful print below.
    EXPECT_EQ(dialogs.takeLastMessage(), "Tastati Comit sau RollBack..");
    EXPECT_TRUE(report.requests.isEmpty());
    // Drops the pending obs_txt edit, which would otherwise block the next print too.
    w.cancelHeader();
    // printed with the template, the listing marked by the service
    EXPECT_TRUE(w.runCommand("Print"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
    EXPECT_EQ(lastPrint(), "E1/factce_valuta/true");
    // no template for the currency: refused
    db().execCommand("delete from raport_tipizate where tipizat = 'FactCE' and da_nu_valuta");
    // The rows were deleted behind the open window, so its list is filled again. The lei template
    // is still in the table, which shows that it is not used as a substitute for the missing
    // currency one.
    w.fillTemplates();
    // The earlier print already left a request, so the count is compared with this value and not
    // with zero.
    const int before = int(report.requests.size());
    EXPECT_TRUE(w.runCommand("Print"));
    EXPECT_EQ(dialogs.takeLastMessage(), "Nu aveti nici un tipizat pentru raport!");
    EXPECT_EQ(int(report.requests.size()), before);
}

TEST_F(ExportInvoicePrintTest, MailIsRefusedBeforeSendingWhenSomethingIsMissing) {
    struct Case {
        const char* what;
        const char* sql;
        const char* text;
    };
    // The cases share one database and run in this order. The second sets data_listare again after
    // the first cleared it, so that the address is the only thing missing.
    for (const Case& c : std::vector<Case>{
             {"not listed", "update doc set data_listare = null where tip_doc = 'FactCE' and nr_doc = 'E1'",
              "Factura trebuie listata inainte de a fi transmisa prin e-mail"},
             {"no partner address",
              "update doc set data_listare = '2026-11-02' where tip_doc = 'FactCE' and nr_doc = 'E1';"
              "update partener set email_adr = null where partener = 'Client Extern'",
              "Completati e-mail-ul partenerului!"}}) {
        SCOPED_TRACE(c.what);
        db().execScript(c.sql);
        auto& w = open();
        // Cleared after opening, so the exact comparison below sees only what "Mail" says.
        dialogs.messages.clear();
        EXPECT_TRUE(w.runCommand("Mail"));
        EXPECT_EQ(dialogs.messages, QStringList{QString::fromUtf8(c.text)});
        EXPECT_TRUE(report.requests.isEmpty());
        EXPECT_TRUE(smtp.messages.isEmpty());
        EXPECT_EQ(mailRows(), 0);
    }
}

TEST_F(ExportInvoicePrintTest, MailSendsTheInvoicePdfAndRecordsIt) {
    db().execCommand("update doc set data_listare = '2026-11-02' where tip_doc = 'FactCE' and nr_doc = 'E1'");
    auto& w = open();
    EXPECT_TRUE(w.runCommand("Mail"));
    // Stops the test here on any other count, since the first message is read next; the lines of
    // the sending log are printed to explain the failure.
    ASSERT_EQ(smtp.messages.size(), 1) << form<TfrmMesajeTransmitereEmail>().lines().join("|").toStdString();
    const FakeSmtpServer::Message& m = smtp.messages[0];
    EXPECT_EQ(m.to, QStringList{"<import@client-extern.example>"});
    EXPECT_TRUE(m.data.contains("Subject: Trimitere factura email\r\n")) << m.data.left(600).constData();
    // Base64 in a mail is broken into lines, so the line ends are removed from a copy before
    // looking for the whole PDF as one run.
    EXPECT_TRUE(QByteArray(m.data).replace("\r\n", "").contains(report.pdf.toBase64()));
    EXPECT_EQ(form<TfrmMesajeTransmitereEmail>().lines(), (QStringList{"Se transmite documentul FactCE.pdf", "OK"}));
    EXPECT_EQ(lastPrint(), "E1/factce_valuta/false"); // the mail's own print marks nothing
    EXPECT_EQ(mailRows(), 1);
}

TEST_F(ExportInvoicePrintTest, ARefusingMailServerIsLoggedAndNothingRecorded) {
    db().execCommand("update doc set data_listare = '2026-11-02' where tip_doc = 'FactCE' and nr_doc = 'E1'");
    // Makes the server reject the recipient, which gives the 550 reply looked for in the log
    // below.
    smtp.refuseRecipients = true;
    auto& w = open();
    EXPECT_TRUE(w.runCommand("Mail"));
    const QStringList lines = form<TfrmMesajeTransmitereEmail>().lines();
    // Needed before lines[1] is read. The server's reply is searched in the joined log, so it may
    // stand on any line.
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[1], "Eroare");
    EXPECT_TRUE(lines.join("|").contains("550 5.1.1 Mailbox unavailable"));
    EXPECT_EQ(mailRows(), 0);
}

} // namespace
