// The client order printed and sent through the report service: the groups
// " Comanda (WebService) " and " Proforma (WebService) " driven through their
// buttons, the PDF from a fake report server on 127.0.0.1, the mail through a
// fake SMTP server, the guards, and the sales contract's buttons of the
// companies of the list.
#include "app/services/MailUtilities.h"
#include "orders/FrmCmd_C.h"
#include "support/MailPrintFixture.h"
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>

using namespace qir;
using namespace qir::test;

namespace {

// Must stay equal to the date literals in the SQL of SetUp, because open() finds the order by
// date, type and number. The expected texts and file names repeat it as 05.11.2026.
const QDate kData(2026, 11, 5);

// Each test clicks buttons on the real form and then reads what the fakes recorded:
// report.requests for the service, shell.calls for opened files, smtp.messages for mails and
// dialogs.messages for texts shown to the user. These lists grow during a test, so the expected
// sizes count from its start or from the last clear.
class OrderPrintTest : public MailPrintTest {
protected:
    OrderPrintTest() : MailPrintTest("comenzi@rivizuvoz-demo.ro") {}

    void SetUp() override {
        MailPrintTest::SetUp();
        // The templates of both kinds are deleted first so that the lists hold known rows. Two
        // Cmd_C rows are there to be left out: 'C locala' has da_nu_r_java_service false and 'A
        // valuta' has da_nu_valuta true. The partner needs an address, or the mail buttons would
        // stop at their guard.
        db().execScript(R"(
insert into partener (partener, email_adr) values ('Client Print', 'achizitii@client-print.example') on conflict do nothing;
insert into articol (articol, um, proc_tva, da_nu_stocabil) values ('Art Print', 'BUC', 19, true) on conflict do nothing;
delete from raport_tipizate where tipizat in ('Cmd_C', 'Proforma');
insert into raport_tipizate (tipizat, raport, den_raport, da_nu_valuta, r_java_service, da_nu_r_java_service) values
  ('Cmd_C', null, 'A comanda', false, 'rCmdC_Std', true),
  ('Cmd_C', null, 'B comanda', false, 'rCmdC_Lat', true),
  ('Cmd_C', 'LocalDoar', 'C locala', false, 'rLocal', false),
  ('Cmd_C', null, 'A valuta', true, 'rCmdC_Valuta', true),
  ('Proforma', null, 'Proforma', false, 'rProforma_Std', true);
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs) values
  ('2026-11-05', 'Cmd_C', 'CP/1', 'QIR', 'Client Print', 'EUR', 5);
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values
  ('2026-11-05', 'Cmd_C', 'CP/1', 'Art Print', 'BUC', 2, 10, 19);
)");
    }
    // May be called again within a test: form<> is relied on to give the same instance, so
    // references and child pointers taken earlier stay usable.
    TfrmCmd_C& open() {
        auto& w = form<TfrmCmd_C>();
        w.show({kData, "Cmd_C", "CP/1"}, OpenMode::Modeless);
        return w;
    }
    // A failed ASSERT leaves only this helper, not the calling test, which goes on to its own
    // checks; the button's name in the message tells which lookup failed.
    void click(TfrmCmd_C& w, const QString& name) {
        auto* b = w.findChild<QPushButton*>(name);
        ASSERT_TRUE(b) << name.toStdString();
        b->click();
    }
    // Looks at the newest request on every call, so reportName() and marks() follow the latest
    // click. With no request it gives null, which those two turn into an empty string, and the
    // comparison fails instead of crashing.
    const XmlNode* lastCall() const { return report.requests.isEmpty() ? nullptr : report.requests.last().operation(); }
    QString reportName() const {
        return lastCall() ? lastCall()->child("accessPoint")->childText("reportName") : QString();
    }
    QString marks() const {
        return lastCall() ? lastCall()->child("paramsCall")->childText("marcheazaListare") : QString();
    }
};

TEST_F(OrderPrintTest, TheListsHoldTheServiceTemplatesOfEachGroup) {
    auto& w = open();
    QComboBox* order = w.templateList(TfrmCmd_C::PrintGroup::Order);
    QComboBox* proforma = w.templateList(TfrmCmd_C::PrintGroup::Proforma);
    ASSERT_TRUE(order && proforma);
    QStringList items;
    for (int i = 0; i < order->count(); ++i) items << order->itemText(i);
    // The order matters too: it agrees with den_raport ('A comanda' before 'B comanda'), while
    // sorting by service name would put rCmdC_Lat first.
    EXPECT_EQ(items, (QStringList{"rCmdC_Std", "rCmdC_Lat"})); // in lei, service templates only
    ASSERT_EQ(proforma->count(), 1);
    EXPECT_EQ(proforma->itemText(0), "rProforma_Std");
    EXPECT_EQ(w.findChild<QGroupBox*>("grpWebServiceComanda")->title(), " Comanda (WebService) ");
    EXPECT_EQ(w.findChild<QGroupBox*>("grpWebServiceProforma")->title(), " Proforma (WebService) ");
}

TEST_F(OrderPrintTest, PrintOpensTheChosenTemplateAndOnlyTheProformaMarksTheListing) {
    auto& w = open();
    // Picks the second entry on purpose: a print that ignored the choice and took the first would
    // ask for rCmdC_Std.
    w.templateList(TfrmCmd_C::PrintGroup::Order)->setCurrentIndex(1);
    click(w, "btnPrintComanda");
    ASSERT_EQ(report.requests.size(), 1) << dialogs.messages.join("|").toStdString();
    EXPECT_EQ(reportName(), "rCmdC_Lat");
    EXPECT_EQ(marks(), "false");
    EXPECT_EQ(lastCall()->child("paramsCall")->childText("nrDoc"), "CP/1");
    ASSERT_EQ(shell.calls.size(), 1);
    EXPECT_EQ(shell.calls[0].verb, "open");
    EXPECT_EQ(shell.calls[0].file, temp.filePath("rCmdC_Lat.pdf"));
    // Comparing the bytes shows that the service's PDF was already in the file when it was opened.
    EXPECT_EQ(shell.calls[0].content, report.pdf);
    click(w, "btnPrintProforma");
    ASSERT_EQ(report.requests.size(), 2);
    EXPECT_EQ(reportName(), "rProforma_Std");
    EXPECT_EQ(marks(), "true");
    EXPECT_EQ(shell.calls.size(), 2);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
}

TEST_F(OrderPrintTest, PrintRefusesAPendingEditAndAnEmptyList) {
    struct Case {
        const char* what;
        std::function<void(TfrmCmd_C&)> arrange;
        const char* button;
        const char* text;
    };
    const std::vector<Case> cases{
        {"header in edit", [](TfrmCmd_C& w) { w.header().edit(); }, "btnPrintComanda", "Tastati Comit sau RollBack.."},
        {"line in edit", [](TfrmCmd_C& w) { w.lines().edit(); }, "btnPrintProforma", "Tastati Comit sau RollBack.."},
        {"no template", [](TfrmCmd_C& w) { w.templateList(TfrmCmd_C::PrintGroup::Proforma)->clear(); },
         "btnPrintProforma", "Nu aveti nici un tipizat pentru raport!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& w = open();
        c.arrange(w);
        // The check below compares the whole list, so texts left from the previous case or raised
        // by arrange must go first.
        dialogs.messages.clear();
        click(w, c.button);
        EXPECT_EQ(dialogs.messages, QStringList{c.text});
        // The cases share one form. A header edit left open would let the line case pass for the
        // wrong reason, as both expect the same text.
        if (w.header().isEditing()) w.header().cancel();
        if (w.lines().isEditing()) w.lines().cancel();
    }
    EXPECT_TRUE(report.requests.isEmpty());
    EXPECT_TRUE(shell.calls.isEmpty());
}

TEST_F(OrderPrintTest, MailSendsTheFirstTemplateInLeiToThePartner) {
    auto& w = open();
    // the list's choice and a pending edit do not matter: the order as stored
    w.templateList(TfrmCmd_C::PrintGroup::Order)->setCurrentIndex(1);
    // The same pending edit makes the print button refuse; here the mail must still go out.
    w.header().edit();
    w.header().setValue("obs_txt", "nesalvat");
    click(w, "btnMailComanda");
    // Cancelled before the ASSERT, which would leave the test on failure with the form still in
    // edit.
    w.header().cancel();
    ASSERT_EQ(smtp.messages.size(), 1) << dialogs.messages.join("|").toStdString();
    EXPECT_EQ(reportName(), "rCmdC_Std");
    EXPECT_EQ(marks(), "false");
    EXPECT_TRUE(shell.calls.isEmpty()); // written, not opened
    // The slash of CP/1 is dropped, since it would act as a path separator. The printed file, by
    // contrast, is named by the template alone.
    const QString file = temp.filePath("rCmdC_Std - nr. CP1 din 05.11.2026.pdf");
    EXPECT_TRUE(QFile::exists(file));
    const FakeSmtpServer::Message& m = smtp.messages[0];
    EXPECT_EQ(m.user, "comenzi@rivizuvoz-demo.ro");
    EXPECT_EQ(m.password, "parola smtp");
    EXPECT_EQ(m.from, "<comenzi@rivizuvoz-demo.ro>");
    EXPECT_EQ(m.to, QStringList{"<achizitii@client-print.example>"});
    // Base64 in a mail is broken into lines while toBase64() gives one unbroken string, so the
    // line ends are removed from a copy. The subject check needs them and reads the original.
    const QByteArray data = QByteArray(m.data).replace("\r\n", "");
    EXPECT_TRUE(m.data.contains("Subject: Comanda\r\n"));
    EXPECT_TRUE(data.contains("Atasat veti gasi Comanda nr. CP/1 din 05.11.2026"));
    EXPECT_TRUE(data.contains(report.pdf.toBase64()));
    EXPECT_EQ(dialogs.messages, QStringList{"E-mail trimis catre achizitii@client-print.example."});
    // the proforma's text; no e-mail log is written by these mails
    dialogs.messages.clear();
    click(w, "btnMailProforma");
    ASSERT_EQ(smtp.messages.size(), 2);
    EXPECT_EQ(reportName(), "rProforma_Std");
    EXPECT_TRUE(smtp.messages[1].data.contains("Subject: Proforma\r\n"));
    EXPECT_TRUE(QByteArray(smtp.messages[1].data)
                    .replace("\r\n", "")
                    .contains("Atasat veti gasi Proforma pentru Comanda nr. CP/1 din 05.11.2026"));
    EXPECT_EQ(db().scalar("select count(*) from doc_email where tip_doc = 'Cmd_C'").asInt(), 0);
}

TEST_F(OrderPrintTest, AFailedMailShowsTheServersLinesInTheLog) {
    // Has to be set before the click, so that the server turns the recipient down during the
    // sending.
    smtp.refuseRecipients = true;
    auto& w = open();
    click(w, "btnMailComanda");
    auto& log = form<TfrmMesajeTransmitereEmail>();
    // The test does not show the log itself, so being visible means the failed mail opened it.
    EXPECT_TRUE(log.isVisible());
    const QStringList lines = log.lines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], "Eroare");
    EXPECT_TRUE(lines.join("|").contains("550 5.1.1 Mailbox unavailable"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
}

TEST_F(OrderPrintTest, MailRefusesWithoutTemplateOrAddress) {
    db().execCommand("delete from raport_tipizate where tipizat = 'Proforma'");
    db().execCommand("update partener set email_adr = null where partener = 'Client Print'");
    auto& w = open();
    // At this point the template and the address are both missing, yet one text is expected: the
    // template is checked before the address. The order's templates are still there, so the second
    // click gets as far as the address.
    click(w, "btnMailProforma");
    click(w, "btnMailComanda");
    EXPECT_EQ(dialogs.messages,
              (QStringList{"Nu aveti nici un tipizat pentru raport!", "Completati e-mail-ul partenerului!"}));
    EXPECT_TRUE(report.requests.isEmpty());
    EXPECT_TRUE(smtp.messages.isEmpty());
}

TEST_F(OrderPrintTest, SalesContractButtonsOfTheListedCompany) {
    auto& w = open();
    auto* annex = w.findChild<QPushButton*>("btnAnexaEditabil");
    auto* contract = w.findChild<QPushButton*>("btnContractVanzari");
    ASSERT_TRUE(annex && contract);
    EXPECT_EQ(annex->text(), "Anexa (Editabil)");
    EXPECT_EQ(contract->text(), "Contract Vanzari");
    // (shown on the order's "Listare" tab when it is chosen)
    EXPECT_TRUE(annex->isHidden());
    // isHidden() tells whether the button itself was hidden; isVisible() would also be false just
    // because its tab is not the current one.
    EXPECT_TRUE(contract->isHidden());
    // Takes the code from eu, so the company being listed is the one the database belongs to.
    db().execCommand("insert into firma_lista (lista, cod_cci) select 'Cmd_C_contract_vanzari', cod_cci from eu");
    // Hidden and shown again so that the form meets the changed company list on a new show.
    w.hide();
    open();
    EXPECT_FALSE(annex->isHidden());
    EXPECT_FALSE(contract->isHidden());

    // the annex: the view's HTML written and opened
    click(w, "btnAnexaEditabil");
    ASSERT_EQ(shell.calls.size(), 1) << dialogs.messages.join("|").toStdString();
    EXPECT_EQ(shell.calls[0].verb, "open");
    EXPECT_EQ(shell.calls[0].file, temp.filePath("ContractVanzari.html"));
    const QString html = QString::fromUtf8(shell.calls[0].content);
    EXPECT_TRUE(html.contains("Comanda nr. CP/1 din 05.11.2026"));
    EXPECT_TRUE(html.contains("Art Print"));
    // the contract from the report service, marked
    click(w, "btnContractVanzari");
    // Still one request after two clicks: the annex was made without the report service.
    ASSERT_EQ(report.requests.size(), 1);
    EXPECT_EQ(reportName(), "rCI_ContractVAnzari_Marevolanta");
    EXPECT_EQ(marks(), "true");
    EXPECT_EQ(shell.calls.last().file, temp.filePath("rCI_ContractVAnzari_Marevolanta.pdf"));
}

TEST_F(OrderPrintTest, AnnexWithoutRowOrHtmlWritesNoFile) {
    // Without this row the annex button stays hidden, as the test above shows.
    db().execCommand("insert into firma_lista (lista, cod_cci) select 'Cmd_C_contract_vanzari', cod_cci from eu");
    auto& w = open();
    // the view without html: a replacement view over the same order
    db().execScript(R"(
create or replace view views_marevolanta_anexa_contract_vanzare_produse_html as
select d.data_doc, d.tip_doc, d.nr_doc, d.partener, case when d.nr_doc = 'CP/1' then null else 'x' end as text_html
  from doc d where d.tip_doc = 'Cmd_C' and d.nr_doc <> 'CP/2';
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs) values
  ('2026-11-06', 'Cmd_C', 'CP/2', 'QIR', 'Client Print', 'Lei', 1);
)");
    // For CP/1 the replaced view gives a row whose text_html is null, which leads to the first
    // text expected below.
    click(w, "btnAnexaEditabil");
    // CP/2 is filtered out of the view, so there is no row at all and the second text is expected.
    // The order itself exists, so the form can show it.
    w.show({QDate(2026, 11, 6), "Cmd_C", "CP/2"}, OpenMode::Modeless);
    click(w, "btnAnexaEditabil");
    EXPECT_EQ(dialogs.messages, (QStringList{"Eroare la crearea HTML. Contactati QIR...", "Contract inexistent"}));
    EXPECT_TRUE(shell.calls.isEmpty());
    EXPECT_FALSE(QFile::exists(temp.filePath("ContractVanzari.html")));
}

} // namespace
