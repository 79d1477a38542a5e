// The client order's local printouts, driven through their buttons: the
// proforma in lei, by the mail program, the delivery order and the proforma
// in a foreign language (printed, sent by the mail program or by the
// operator's mail server, a fake on 127.0.0.1), with the template and
// language choices answered in their windows and the refusals. Each printed
// report is written to PDF and read back.
#include "app/door/WindowKeys.h"
#include "app/services/MailUtilities.h"
#include "app/windows/FrmAlegeTipizat.h"
#include "core/report/ReportEngine.h"
#include "core/report/ReportLayout.h"
#include "documents/DocFixture.h"
#include "orders/FrmCmd_C.h"
#include "support/FakeShell.h"
#include "support/LedgerCheck.h"
#include "support/FakeSmtpServer.h"
#include "support/PdfText.h"
#include "support/PickRoad.h"
#include "support/ScopedEnv.h"
#include "support/WindowFixture.h"
#include <QFile>
#include <QFileInfo>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QPushButton>
#include <QTemporaryDir>

using namespace qir;
using namespace qir::test;

namespace {

// Must agree with the '2026-11-09' written out in the SetUp script and with the "09.11.2026" in
// the expected texts; change them together.
const QDate kData(2026, 11, 9);

// The mail program answering what the test says.
class AnsweringShell : public FakeShell {
public:
    // At 0 the window reports the mail as sent. The mail test also sets 1, 3 and -1, each with its
    // own message to the operator.
    int answer = 0;
    // The base call comes first so that the draft and its attachment are recorded in mails even
    // when the answer is a refusal. The tests read the attachment after failed sendings too. The
    // base's own result is dropped in favour of answer.
    int composeMail(const MailDraft& m) override {
        FakeShell::composeMail(m);
        return answer;
    }
};

// Fixture around one order, PF/1, with two lines. A test sets the answers of the modal windows in
// `lists`, adds templates, opens the order and clicks a button by its object name. A printed
// report then arrives in `printed`, a mail either in shell.mails or in smtp.messages, and a
// refusal in dialogs.messages or dialogs.errors.
class OrderLocalPrintTest : public WindowTest<DocDbTest> {
protected:
    AnsweringShell shell;
    // Its port is written into the issuer's row in SetUp, so the window finds the server through
    // its ordinary settings.
    FakeSmtpServer smtp;
    // Serves two purposes: the runner's print files go here, and the variable "Temp" points here,
    // which is why the mail tests look for cmd_c.pdf in it.
    QTemporaryDir temp;
    ScopedEnv env;
    QStringList printed; // report name: the text of its PDF
    QStringList offered; // the templates the chooser showed

    void SetUp() override {
        WindowTest<DocDbTest>::SetUp();
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        env.set("Temp", temp.path().toUtf8());
        // The same text is the last argument of o_emitent_seteaza_parola_email below. Keep the two
        // equal, as the password is stored under one and the window runs with the other.
        env.set("QIR_SECRET_KEY", "cheia-testului");
        env.set("QIR_WEB_CA_FILE", FakeSmtpServer::caFile().toUtf8());
        // em_outlook = false sends the foreign-language proforma through the mail server; the last
        // test turns it to true to reach the mail program with the same button. The proforma in
        // lei goes to the mail program even with false here.
        db().execCommand("update emitent set em_outgoing_email_server = '127.0.0.1', em_outgoing_email_port = :p, "
                         "em_outgoing_email_user = 'comenzi@rivizuvoz-demo.ro', em_outgoing_email_secure = false, "
                         "em_outlook = false where emitent = 'QIR'",
                         {{"p", Value(int(smtp.port()))}});
        db().exec("select o_emitent_seteaza_parola_email('QIR', 'parola smtp', 'cheia-testului')");
        // The two articles differ on purpose. Timbru A has a price group, 4 stamps per series,
        // boxes of 10 and translations in EN and DE; Timbru B has no group, 2 per series, a zero
        // box coefficient and no translation. Templates for both kinds are deleted so that each
        // test starts with none and adds its own.
        db().execScript(R"(
update eu set email_adr = 'vanzari@rivizuvoz-demo.ro';
insert into partener (partener, email_adr) values ('Client Export', 'buyer@export.example') on conflict do nothing;
insert into articol (articol, um, proc_tva, da_nu_stocabil, cod_art, gr_articol_pret, nr_timbre_pe_serie, coef_um_coresp)
  values ('Timbru A', 'BUC', 19, true, 'OB12', 'STAMPS', 4, 10), ('Timbru B', 'BUC', 19, true, '7', null, 2, 0)
  on conflict do nothing;
insert into lang (lang, da_nu_traducere_articol) values ('EN', true), ('DE', true) on conflict do nothing;
insert into articol_lang (articol, lang, articol_lang, um_lang) values ('Timbru A', 'EN', 'Stamp A', 'pcs'),
  ('Timbru A', 'DE', 'Briefmarke A', 'Stk') on conflict do nothing;
delete from raport_tipizate where tipizat in ('Cmd_C', 'Cmd_DL');
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, obs_txt) values
  ('2026-11-09', 'Cmd_C', 'PF/1', 'QIR', 'Client Export', 'Lei', 1, 'Livrare rapida');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-11-09', 'Cmd_C', 'PF/1', 1, 'Timbru A', 'BUC', 20, 2.5, 19),
  ('2026-11-09', 'Cmd_C', 'PF/1', 2, 'Timbru B', 'BUC', 3, 10, 19);
)");
        // The runner stands in for showing the report: it writes a PDF and keeps its text.
        // simplified() turns runs of white space into single blanks, which lets the tests search
        // for neighbouring cells as one string, such as "20,000 15,000 2,00 1,50".
        TfrmCmd_C::setReportRunner([this](const report::Report& r, const report::ReportData& data) {
            // The number is the count of reports printed so far, so files do not overwrite each
            // other unless a test clears `printed`; then numbering starts again at print0.pdf.
            const QString path = temp.filePath(QStringLiteral("print%1.pdf").arg(printed.size()));
            report::writeReport(r, data, report::OutputFormat::Pdf, path);
            printed << r.name + ": " + pdfText(path).simplified();
        });
        // By default the template chooser is cancelled. A test that wants a template taken
        // replaces this entry before its click.
        lists["TfrmAlegeTipizat"] = chooser(-1);
    }
    // The runner is set on the class, not on a window, and holds a pointer to this fixture, so it
    // has to be removed before the fixture goes away.
    void TearDown() override {
        TfrmCmd_C::setReportRunner(nullptr);
        WindowTest<DocDbTest>::TearDown();
    }
    // The template chooser: its rows noted, row `pick` taken (-1: cancelled).
    ModalAnswers::Answer chooser(int pick) {
        // Nothing happens at this call: the returned function runs later, when the chooser opens.
        // It holds `this` and its own copy of pick, and it must be registered under
        // "TfrmAlegeTipizat" only, because the cast inside is unchecked.
        return [this, pick](Form& f) {
            auto& ch = static_cast<TfrmAlegeTipizat&>(f);
            // Rows are noted before pick is looked at, so a cancelled chooser also leaves its list
            // in `offered`. The list grows with each opening; clear it before reading positions of
            // a later one.
            for (int r = 0; r < ch.dsTipizat.recordCount(); ++r)
                offered << ch.dsTipizat.valueAt(r, "raport").asString();
            if (pick < 0) return int(QDialog::Rejected);
            // pick counts from 0 in the order the grid shows and must be an existing row. The row
            // is made current first because the OK button is then clicked as the operator would do
            // it.
            ch.cxGrid1->view()->setCurrentIndex(ch.cxGrid1->view()->model()->index(pick, 0));
            ch.btnOk->click();
            return int(QDialog::Accepted);
        };
    }
    // kind is "Cmd_C" for the proformas and "Cmd_DL" for the delivery order. Rows add to those of
    // earlier calls: two calls with one report each leave two templates, which is enough to bring
    // up the chooser for the proforma in lei.
    void templates(const QString& kind, const QStringList& reports, bool valuta = false) {
        for (const QString& r : reports)
            db().execCommand("insert into raport_tipizate (tipizat, raport, den_raport, da_nu_valuta) "
                             "values (:k, :r, :r, :v)",
                             {{"k", kind}, {"r", r}, {"v", valuta}});
    }
    // Modeless, so show() returns at once and the test can go on clicking in the open window.
    TfrmCmd_C& open() {
        auto& w = form<TfrmCmd_C>();
        w.show({kData, "Cmd_C", "PF/1"}, OpenMode::Modeless);
        return w;
    }
    // A missing button fails the test but ends only this helper, as ASSERT returns from the
    // function it stands in; the caller continues with its next line.
    void click(TfrmCmd_C& w, const char* name) {
        auto* b = w.findChild<QPushButton*>(name);
        ASSERT_TRUE(b) << name;
        b->click();
    }
    int logRows() { return db().scalar("select count(*) from doc_email where tip_doc = 'Cmd_C'").asInt(); }
};

// The template table grows from none to one to two rows during the test, and printed[i] belongs to
// click i + 1, so the steps depend on their order.
TEST_F(OrderLocalPrintTest, TheProformaInLeiByItsTemplate) {
    auto& w = open();
    EXPECT_EQ(w.findChild<QPushButton*>("btnPrintFacturaProforma")->text(), "Print Factura Proforma");
    // no template: the standard one
    click(w, "btnPrintFacturaProforma");
    // The count is asserted before printed[0] is read, since indexing an empty list would abort
    // the run. The dialog texts are added because a refusal is the likeliest reason for no print.
    ASSERT_EQ(printed.size(), 1) << (dialogs.errors + dialogs.messages).join("|").toStdString();
    EXPECT_TRUE(printed[0].startsWith("StandardQirProforma: ")) << printed[0].toStdString();
    EXPECT_TRUE(printed[0].contains("FACTURA PROFORMA")) << printed[0].toStdString();
    EXPECT_TRUE(printed[0].contains("Comanda nr. PF/1 din 09.11.2026")) << printed[0].toStdString();
    EXPECT_TRUE(printed[0].contains("Client Export"));
    // 20 x 2.5 + 3 x 10 = 80, VAT 15.20, 95.20
    EXPECT_TRUE(printed[0].contains("80,00") && printed[0].contains("15,20") && printed[0].contains("95,20"))
        << printed[0].toStdString();
    // one template: printed without asking
    templates("Cmd_C", {"ProformaQIR"});
    click(w, "btnPrintFacturaProforma");
    ASSERT_EQ(printed.size(), 2);
    EXPECT_TRUE(printed[1].startsWith("ProformaQIR: "));
    EXPECT_FALSE(modalsShown.contains("TfrmAlegeTipizat"));
    // several: the chooser; cancelled, the project's default report
    templates("Cmd_C", {"ProformaLimbaStraina"});
    click(w, "btnPrintFacturaProforma");
    ASSERT_EQ(printed.size(), 3);
    EXPECT_TRUE(printed[2].startsWith("StandardQirProforma: "));
    // Two rows come from a single opening of the chooser: the first two clicks added nothing.
    EXPECT_EQ(offered.size(), 2);
    lists["TfrmAlegeTipizat"] = chooser(1);
    offered.clear();
    click(w, "btnPrintFacturaProforma");
    ASSERT_EQ(printed.size(), 4);
    // The expected name is taken from what the chooser showed in its second row, so the test does
    // not depend on the order in which templates are listed.
    EXPECT_TRUE(printed[3].startsWith(offered.value(1) + ": ")) << printed[3].toStdString();
}

// The two refusals come by different ways: a pending header gives a plain message, once per
// button, while a cancelled order gives an error.
TEST_F(OrderLocalPrintTest, TheProformaIsRefusedWhilePendingOrCancelled) {
    auto& w = open();
    w.header().edit();
    click(w, "btnPrintFacturaProforma");
    click(w, "btnPrintDispozitieLivrare");
    EXPECT_EQ(dialogs.messages, (QStringList{"Tastati Commit sau RollBack", "Tastati Commit sau RollBack"}));
    w.header().cancel();
    // The cancellation is written straight to the database while the window stays open on the
    // order. The refusal therefore has to come from the order's present state, not from the row
    // loaded by open().
    db().execCommand("update doc set data_anulare = now() where tip_doc = 'Cmd_C' and nr_doc = 'PF/1'");
    click(w, "btnPrintFacturaProforma");
    ASSERT_FALSE(dialogs.errors.isEmpty());
    EXPECT_EQ(dialogs.lastError(), "Documentul Cmd_C PF/1 este anulat, nu se listeaza!");
    EXPECT_TRUE(printed.isEmpty());
}

TEST_F(OrderLocalPrintTest, TheDeliveryOrderAsksEvenForOneTemplate) {
    // 15 of Timbru A in the order's warehouse, taken by the order's line
    db().execScript(R"(
insert into magazie (magazie, den_magazie) values ('MDL', 'Livrari') on conflict do nothing;
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) values ('2026-11-01', 'NIR', 'RDL', 'MDL', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret) values ('2026-11-01', 'NIR', 'RDL', 1, 'Timbru A', 15, 1);
select o_stoc_scad('2026-11-01', 'NIR', 'RDL');
update doc set magazie_sursa = 'MDL' where tip_doc = 'Cmd_C' and nr_doc = 'PF/1';
update doc_poz set cant_aprov_trim1 = 2 where tip_doc = 'Cmd_C' and nr_doc = 'PF/1' and scv = 2;
select o_stoc_scad('2026-11-09', 'Cmd_C', 'PF/1');
)");
    // Checks the preparation before the print: the line asks for 20 but the receipt brought in 15,
    // so 15 is all that can be taken. With another figure the quantities expected below would mean
    // nothing.
    ASSERT_EQ(db().scalar("select sum(cant) from doc_poz_stoc where tip_doc_e = 'Cmd_C' and nr_doc_e = 'PF/1'")
                  .asDecimal()
                  .rounded(0)
                  .toString(),
              "15");
    // Opened only now, so that the window loads the order with its warehouse and planned quantity
    // already set.
    auto& w = open();
    click(w, "btnPrintDispozitieLivrare");
    ASSERT_EQ(printed.size(), 1) << (dialogs.errors + dialogs.messages).join("|").toStdString();
    EXPECT_TRUE(printed[0].startsWith("DispozitieLivrare: "));
    EXPECT_TRUE(printed[0].contains("DISPOZITIE DE LIVRARE"));
    // Timbru A: 20 ordered, 15 taken, 2.00 and 1.50 boxes of 10; Timbru B: nothing taken, its planned 2
    EXPECT_TRUE(printed[0].contains("20,000 15,000 2,00 1,50")) << printed[0].toStdString();
    EXPECT_TRUE(printed[0].contains("3,000 2,000")) << printed[0].toStdString();
    EXPECT_TRUE(printed[0].contains("Livrare rapida"));
    // The first click, with no template, printed directly. From one template on the chooser opens,
    // and cancelling it prints nothing, unlike the proforma in lei, which falls back to its
    // standard report.
    templates("Cmd_DL", {"DispozitieLivrare"});
    click(w, "btnPrintDispozitieLivrare"); // cancelled: nothing
    EXPECT_EQ(printed.size(), 1);
    EXPECT_EQ(offered, QStringList{"DispozitieLivrare"});
    lists["TfrmAlegeTipizat"] = chooser(0);
    click(w, "btnPrintDispozitieLivrare");
    EXPECT_EQ(printed.size(), 2);
}

TEST_F(OrderLocalPrintTest, TheForeignLanguageProformaInTheChosenLanguage) {
    auto& w = open();
    // refusals: no template; no partner; lines pending
    click(w, "btnPrintProformaLimbaStraina");
    EXPECT_EQ(dialogs.lastMessage(), "Nu aveti definit raport personalizat in tabela raport_tipizate !");
    templates("Cmd_C", {"ProformaLimbaStraina"});
    // Two windows have to be answered for one print, the language and the template; each has its
    // own entry in `lists`.
    lists[win::TfrmAleg_Lang] = chooseRow("lang", "EN");
    lists["TfrmAlegeTipizat"] = chooser(0);
    click(w, "btnPrintProformaLimbaStraina");
    ASSERT_EQ(printed.size(), 1) << (dialogs.errors + dialogs.messages).join("|").toStdString();
    EXPECT_TRUE(modalsShown.contains("TfrmAlegeTipizat")); // also for one template
    EXPECT_EQ(w.lastLanguage(), "EN");
    EXPECT_TRUE(printed[0].contains("PROFORMA INVOICE"));
    EXPECT_TRUE(printed[0].contains("Stamp A pcs")) << printed[0].toStdString();
    EXPECT_TRUE(printed[0].contains("Timbru B -")) << printed[0].toStdString(); // no translation: code, "-"
    // the pieces: 20 x 4 stamps and 3 x 2 without a price group
    EXPECT_TRUE(printed[0].contains("Pieces: 6 DIV, 80 STAMPS")) << printed[0].toStdString();
    // the language window cancelled: the previous language
    lists[win::TfrmAleg_Lang] = [](Form&) { return int(QDialog::Rejected); };
    // The chooser entry is still in place, so only the language is cancelled. The print goes on in
    // EN, the language kept from the click before.
    click(w, "btnPrintProformaLimbaStraina");
    ASSERT_EQ(printed.size(), 2);
    EXPECT_TRUE(printed[1].contains("Stamp A pcs"));
    // The whole list is compared below, so the message of the first refusal must be out of it.
    dialogs.messages.clear();
    w.lines().edit();
    click(w, "btnPrintProformaLimbaStraina");
    // The pending lines are dropped before the header is touched; otherwise their refusal would
    // hide the one for the missing partner.
    w.lines().cancel();
    w.header().edit(); // an order without partner: its refusal comes before the pending header's
    w.header().setValue("partener", Value());
    click(w, "btnPrintProformaLimbaStraina");
    w.header().cancel();
    EXPECT_EQ(dialogs.messages, (QStringList{"Tastati Commit sau RollBack", "Completati Partenerul"}))
        << dialogs.messages.join("|").toStdString();
    // The two refused clicks added no print.
    EXPECT_EQ(printed.size(), 2);
}

TEST_F(OrderLocalPrintTest, TheStampIssuersFormAndOrdering) {
    // Puts the running company on the list by copying its cod_cci from eu, so the test holds
    // whatever code the database has.
    db().execCommand("insert into firma_lista (lista, cod_cci) select 'Cmd_C_proforma_timbre', cod_cci from eu");
    // The date is counted back from current_date, so the stamp is ten days old on whichever day
    // the test runs. The price 1.5 times 4 gives the 6.00 expected at the end; Timbru B gets no
    // retail price here and its text after the bar is empty.
    db().execCommand("update articol set data_aparitie = current_date - 10, pret_amanunt = 1.5 "
                     "where articol = 'Timbru A'");
    templates("Cmd_C", {"ProfCastelvorinaLS"});
    lists[win::TfrmAleg_Lang] = chooseRow("lang", "DE");
    lists["TfrmAlegeTipizat"] = chooser(0);
    auto& w = open();
    // Stays null if no report is run or if the report's data has no connection of that name, and
    // the assertion after the click catches both.
    const Dataset* ls = nullptr;
    QStringList rows;
    // Replaces the PDF runner of SetUp, because this test looks at the rows handed to the report
    // and not at its text. It refers to local variables, so it may not run after the test body;
    // TearDown removes it.
    TfrmCmd_C::setReportRunner([&](const report::Report&, const report::ReportData& data) {
        ls = data.connection("RvDSC_CMD_C_View_doc_poz_ls");
        if (!ls) return;
        // The values are copied into rows while the report runs. Afterwards ls is only tested for
        // null and not read, so it does not matter how long the dataset lives.
        for (int i = 0; i < ls->recordCount(); ++i)
            rows << ls->valueAt(i, "articol_tradus").asString().simplified() + "|" +
                        ls->valueAt(i, "pret_amanunt").asString();
    });
    click(w, "btnPrintProformaLimbaStraina");
    ASSERT_TRUE(ls) << (dialogs.errors + dialogs.messages).join("|").toStdString();
    // by the catalogue code's digits: 7 before OB12; a stamp of an "OB" code at four times its price
    EXPECT_EQ(rows, (QStringList{"Timbru B|", "Briefmarke A|6.00"}));
}

TEST_F(OrderLocalPrintTest, TheProformaGoesToTheMailProgram) {
    auto& w = open();
    click(w, "btnEmailFacturaProforma");
    ASSERT_EQ(shell.mails.size(), 1) << (dialogs.errors + dialogs.messages).join("|").toStdString();
    const MailDraft& m = shell.mails[0].draft;
    EXPECT_EQ(m.subject, "Comanda nr PF/1 din 09.11.2026");
    EXPECT_EQ(m.body, "Am trimis Comanda nr PF/1 din 09.11.2026");
    // The folder comes from the "Temp" variable set in SetUp.
    EXPECT_EQ(m.attachment, temp.filePath("cmd_c.pdf"));
    EXPECT_EQ(m.fromName, "QIR");
    // The sender's address is email_adr of eu, not the em_outgoing_email_user that the mail server
    // road uses.
    EXPECT_EQ(m.fromAddress, "vanzari@rivizuvoz-demo.ro");
    EXPECT_EQ(m.toName, "Client Export");
    EXPECT_EQ(m.toAddress, "buyer@export.example");
    EXPECT_TRUE(pdfTextOfBytes(shell.mails[0].attachment).contains("PROFORMA"));
    ASSERT_EQ(printed.size(), 1); // printed first
    // With no template defined, mailing uses ProformaQIR, whereas the print button uses
    // StandardQirProforma.
    EXPECT_TRUE(printed[0].startsWith("ProformaQIR: "));
    EXPECT_EQ(dialogs.messages, QStringList{"e_mail validat transmisie!"});
    // This button leaves no row in doc_email, even after a successful sending; the
    // foreign-language one does.
    EXPECT_EQ(logRows(), 0);
    // the mail program's refusals; without a mail program, where the PDF is
    const QString pdf = QDir::toNativeSeparators(QFileInfo(temp.filePath("cmd_c.pdf")).absoluteFilePath());
    for (const auto& [answer, text] : std::vector<std::pair<int, QString>>{
             {1, "e-Mail netransmis"},
             {3, "Error sending mail (3)."},
             {-1, "Nu a fost gasit nici un program de e-mail pe acest calculator; mesajul nu a fost trimis.\n"
                  "Fisierul PDF a fost salvat in: " +
                      pdf}}) {
        SCOPED_TRACE(answer);
        shell.answer = answer;
        // Without removing the file, the one left by the previous click would satisfy the
        // existence check below.
        QFile::remove(temp.filePath("cmd_c.pdf"));
        click(w, "btnEmailFacturaProforma");
        ASSERT_FALSE(dialogs.messages.isEmpty());
        EXPECT_EQ(dialogs.lastMessage(), text);
        EXPECT_TRUE(pdfTextOfBytes(shell.mails.last().attachment).contains("PROFORMA"));
        EXPECT_TRUE(QFileInfo::exists(temp.filePath("cmd_c.pdf")));
    }
    EXPECT_EQ(logRows(), 0);
    // several templates, cancelled: nothing printed, nothing sent
    templates("Cmd_C", {"ProformaQIR", "StandardQirProforma"});
    click(w, "btnEmailFacturaProforma");
    // One successful sending and three refused ones make 4 mails and 4 prints; the cancelled click
    // adds to neither. The print button would have fallen back to the standard report here.
    EXPECT_EQ(shell.mails.size(), 4);
    EXPECT_EQ(printed.size(), 4);
}

// The proforma states the total of its order and of the invoice made of the
// same lines: every line's value and VAT rounded to the cent (an exact half
// to the even cent), then summed, as the invoice's lines are. The ledger
// holds after each case.
TEST_F(OrderLocalPrintTest, TheProformaStatesTheTotalOfItsOrderAndOfItsInvoice) {
    // Kept as text and cast to numeric in the insert, so that halves such as 10.005 arrive exact;
    // a binary floating number could fall to either side of the half and change the rounding.
    struct Line {
        const char *cant, *pret, *tva;
    };
    struct Case {
        const char* what;
        std::vector<Line> lines;
        const char *marfa, *tva, *total; // worked out by hand
    };
    // For "several lines" the sums are 10.00 + 0.14 + 0.12 = 10.26 and 1.90 + 0.03 + 0.00 = 1.93,
    // together 12.19.
    const std::vector<Case> cases{
        // 10.005 -> 10.00 (not 10.01), VAT 1.10055 -> 1.10
        {"half a cent of value", {{"1", "10.005", "11"}}, "10.00", "1.10", "11.10"},
        // 2.50, VAT 0.525 -> 0.52 (not 0.53)
        {"half a cent of VAT", {{"1", "2.5", "21"}}, "2.50", "0.52", "3.02"},
        // 3 x 3.335 = 10.005 -> 10.00 (VAT 1.90095 -> 1.90); 0.135 -> 0.14 (VAT 0.02565 -> 0.03); 0.125 -> 0.12
        {"several lines", {{"3", "3.335", "19"}, {"1", "0.135", "19"}, {"1", "0.125", "0"}}, "10.26", "1.93", "12.19"},
        // a return: -10.005 -> -10.00, VAT -1.10
        {"a return", {{"-1", "10.005", "11"}}, "-10.00", "-1.10", "-11.10"},
    };
    // One window serves every case; the order's lines are replaced in the database underneath it.
    auto& w = open();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The invoices of earlier cases stay in the database, so each case takes a new number:
        // PFI1, PFI2 and so on. The order keeps its number and has its old lines deleted instead.
        const QString fact = QStringLiteral("PFI%1").arg(++n);
        db().execCommand("delete from doc_poz where tip_doc = 'Cmd_C' and nr_doc = 'PF/1'");
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs) "
                         "values (:d, 'FactCI', :n, 'QIR', 'Client Export', 'Lei', 1)",
                         {{"d", Value(kData)}, {"n", Value(fact)}});
        // Each line goes into both documents with the same values, which is what makes their
        // totals comparable.
        for (const Line& l : c.lines)
            for (const QString tip : {QStringLiteral("Cmd_C"), QStringLiteral("FactCI")})
                db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                                 "values (:d, :t, :n, 'Timbru B', 'BUC', :c::numeric, :p::numeric, :v::numeric)",
                                 {{"d", Value(kData)},
                                  {"t", Value(tip)},
                                  {"n", Value(tip == "Cmd_C" ? QStringLiteral("PF/1") : fact)},
                                  {"c", Value(QString(l.cant))},
                                  {"p", Value(QString(l.pret))},
                                  {"v", Value(QString(l.tva))}});
        // val_mon includes VAT, so it is compared with the total to pay. The test does not write
        // it: it inserts lines and reads what the database made of them.
        const Decimal total = Decimal::parse(QString(c.total));
        // the order and its invoice keep the same total
        for (const auto& [tip, nr] : {std::pair{"Cmd_C", QStringLiteral("PF/1")}, std::pair{"FactCI", fact}})
            EXPECT_EQ(db().scalar("select val_mon from doc where data_doc = :d and tip_doc = :t and nr_doc = :n",
                                  {{"d", Value(kData)}, {"t", Value(QString(tip))}, {"n", Value(nr)}})
                          .asDecimal(),
                      total)
                << tip;
        // the proforma prints it
        printed.clear();
        // The lines were changed by SQL, so the window has to read the order's header again before
        // it prints.
        w.refreshHeader();
        click(w, "btnPrintFacturaProforma");
        ASSERT_EQ(printed.size(), 1) << (dialogs.errors + dialogs.messages).join("|").toStdString();
        for (const auto& [label, amount] :
             {std::pair{"Total fara TVA", c.marfa}, std::pair{"TVA", c.tva}, std::pair{"Total de plata", c.total}}) {
            // Formatted by the report's own function, so the expected text has the same separators
            // as the printed one.
            const QString shown = report::formatValue(Value(Decimal::parse(QString(amount))), ",0.00");
            // The amount must follow its label directly and end there, so 10,00 does not match the
            // start of a longer number. "TVA" is also the end of "Total fara TVA", but the two
            // amounts differ in each case, so a match needs the VAT's own figure. The escape keeps
            // separators from being read as pattern signs.
            EXPECT_TRUE(printed[0].contains(
                QRegularExpression(QString(label) + "\\s+" + QRegularExpression::escape(shown) + "(\\s|$)")))
                << label << " " << shown.toStdString() << "\n"
                << printed[0].toStdString();
        }
        // Checked inside the loop so that a violation is reported under the case that caused it.
        EXPECT_TRUE(ledgerViolations(db()).isEmpty()) << ledgerViolations(db()).join("\n").toStdString();
    }
}

TEST_F(OrderLocalPrintTest, TheForeignLanguageProformaByTheMailServerIsLogged) {
    templates("Cmd_C", {"ProformaLimbaStraina"});
    lists[win::TfrmAleg_Lang] = chooseRow("lang", "EN");
    auto& w = open();
    // the chooser cancelled; then no template at all
    click(w, "btnEmailProformaLimbaStraina");
    EXPECT_EQ(dialogs.lastMessage(), "Nu ati ales nici un raport!");
    lists["TfrmAlegeTipizat"] = chooser(0);
    click(w, "btnEmailProformaLimbaStraina");
    // Exactly one message also shows that the click with the cancelled chooser sent nothing.
    ASSERT_EQ(smtp.messages.size(), 1) << (dialogs.errors + dialogs.messages).join("|").toStdString();
    const FakeSmtpServer::Message& m = smtp.messages[0];
    EXPECT_EQ(m.from, "<comenzi@rivizuvoz-demo.ro>");
    EXPECT_EQ(m.to, QStringList{"<buyer@export.example>"});
    EXPECT_TRUE(m.data.contains("Subject: Trimitere Factura Proforma\r\n"));
    // Line breaks are taken out first, since the message body may be wrapped in the middle of the
    // sentence.
    EXPECT_TRUE(
        QByteArray(m.data).replace("\r\n", "").contains("Factura Proforma se gaseste in fisierul atasat - cmd_c.pdf"));
    EXPECT_EQ(dialogs.lastMessage(), "e-Mail transmis!");
    EXPECT_TRUE(printed.isEmpty()); // rendered, not shown
    const Result r = db().exec("select emitent, email_adr, raspuns_server from doc_email where tip_doc = 'Cmd_C'");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, 0).asString(), "QIR");
    EXPECT_EQ(r.value(0, 1).asString(), "buyer@export.example");
    // Only the presence of the server's answer is required, not its wording.
    EXPECT_FALSE(r.value(0, 2).asString().isEmpty());
    // a refusing server: not logged
    smtp.refuseRecipients = true;
    click(w, "btnEmailProformaLimbaStraina");
    EXPECT_EQ(dialogs.lastMessage(), "e-Mail netransmis");
    EXPECT_EQ(logRows(), 1);
    // through the mail program: its subject, logged without a server's answer
    db().execCommand("update emitent set em_outlook = true where emitent = 'QIR'");
    // The setting changed in the database takes effect in the window already open, without
    // reopening the order.
    click(w, "btnEmailProformaLimbaStraina");
    ASSERT_EQ(shell.mails.size(), 1);
    EXPECT_EQ(shell.mails[0].draft.subject, "Proforma nr PF/1 din 09.11.2026");
    EXPECT_EQ(shell.mails[0].draft.body, "Am trimis Proforma nr PF/1 din 09.11.2026");
    EXPECT_TRUE(pdfTextOfBytes(shell.mails[0].attachment).contains("Stamp A"));
    // One row from the mail server and one from the mail program; the refused sending is not among
    // them.
    EXPECT_EQ(logRows(), 2);
    // With the templates gone the refusal has its own wording, different from that of the print
    // button.
    db().execCommand("delete from raport_tipizate where tipizat = 'Cmd_C'");
    click(w, "btnEmailProformaLimbaStraina");
    EXPECT_EQ(dialogs.lastMessage(),
              "Nu aveti definit raport e_mail personalizat pentru comanda client in tabela raport_tipizate !");
}

} // namespace
