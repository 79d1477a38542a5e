// The documents a repair sheet issues, against the demo database: the
// consumption voucher of its materials and the receipt of the replaced parts
// (through the issue dialog), the invoice of one line (opened in the invoice
// editor through its contract), the disassembly of a line into salvaged parts
// and their receipts, the certificate and voucher pick lists. Every test ends
// with the ledger check.
#include "support/PickRoad.h"
#include "support/WindowStandIns.h"
#include "app/door/WindowContracts.h"
#include "app/door/WindowRegistry.h"
#include "app/families/DocEditorWindow.h"
#include "app/services/MailUtilities.h"
#include "core/Dialogs.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "production/service/FrmProdReparatiiInService.h"
#include "production/service/FrmServiceAlegeri.h"
#include "production/service/FrmReteteDezasamblare.h"
#include "support/FakeReportServer.h"
#include "support/FakeShell.h"
#include "stock/FrmBonConsum.h"
#include "stock/nir/FrmNIR.h"
#include "orders/FrmContinut_Doc.h"
#include "invoices/FrmClientFacturiInterneAdrLivrare.h"
#include "app/families/CodeListWindow.h"
#include "app/families/CardListWindow.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "masterdata/partners/FrmPartener.h"
#include "support/MoneyLedger.h"
#include <QLineEdit>
#include "core/Decimal.h"
#include "core/report/ReportEngine.h"
#include "support/FakeSmtpServer.h"
#include "ServiceFixture.h"
#include "support/OperatorSteps.h"
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>
#include <memory>

using namespace qir;
using namespace qir::test;

namespace {

QString pdfText(const QString& path) {
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(path.toStdString()));
    if (!doc) return QStringLiteral("<no pdf>");
    QString out;
    for (int i = 0; i < doc->pages(); ++i) {
        std::unique_ptr<poppler::page> pg(doc->create_page(i));
        const auto utf8 = pg->text().to_utf8();
        out += QString::fromUtf8(utf8.data(), int(utf8.size()));
    }
    return out.simplified();
}

// The database's refusal text of a statement (empty when it went through).
QString dbRefusal(const std::function<void()>& f) {
    try {
        f();
    } catch (const DbError& e) {
        return e.message();
    }
    return {};
}

class ServiceDocTest : public ServiceSheetTest {
protected:
    // The sheet's prints written as PDFs into a folder of the test, listed
    // in `printed` in their order (the test resets the runner at its end).
    void printToPdf() {
        TfrmProdReparatiiInService::setReportRunner([this](const report::Report& r, const report::ReportData& d) {
            const QString f = m_pdfDir.filePath(r.name + ".pdf");
            report::writeReport(r, d, report::OutputFormat::Pdf, f);
            printed << f;
        });
    }
    QString lastPrinted() const { return printed.isEmpty() ? QString() : printed.last(); }
    QTemporaryDir m_pdfDir;
    QStringList printed;

    // A sheet of two lines (a fridge each) with labour and materials:
    //  line 1: "Inlocuire termostat" 45 min (sold by the hour) and 1 "Termostat frigider", both invoiced;
    //  line 2: 2 "Termostat frigider" and 1 "Freon R600a 420 g" not invoiced, "Incarcare freon" 60 min invoiced.
    // Consumption from MP, defects into SRV. Opened in the editor.
    QString sheetWithWork(const QString& magConsum = "MP") {
        const QString nr =
            scalar("insert into doc (data_doc, tip_doc, nr_doc, partener, gr_doc, emitent, operator, magazie_sursa, "
                   "magazie_dest, moneda, curs) values (current_date, 'RepServ', '', 'IONESCU MARIA', 'Direct', 'QIR', "
                   "'QIR', nullif(:mag, ''), 'SRV', 'Lei', 1) returning nr_doc",
                   {{"mag", magConsum}});
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, activitate) values "
                         "(current_date, 'RepServ', :n, 1, 'Frigider Arctic 300 L', '-', 1, 'G'),"
                         "(current_date, 'RepServ', :n, 2, 'Frigider Arctic 300 L', '-', 1, 'PG')",
                         {{"n", nr}});
        db().execCommand(
            "insert into doc_poz_component (data_doc, tip_doc, nr_doc, scv, scv_component, articol, um, cant, "
            "da_nu_facturare) values "
            "(current_date, 'RepServ', :n, 1, 1, 'Inlocuire termostat', '-', 45, true),"
            "(current_date, 'RepServ', :n, 1, 1, 'Termostat frigider', 'BUC', 1, true),"
            "(current_date, 'RepServ', :n, 2, 2, 'Termostat frigider', 'BUC', 2, false),"
            "(current_date, 'RepServ', :n, 2, 3, 'Freon R600a 420 g', 'BUC', 1, false),"
            "(current_date, 'RepServ', :n, 2, 1, 'Incarcare freon', '-', 60, true)",
            {{"n", nr}});
        EXPECT_TRUE(sheet().openDocument({today, "RepServ", nr}));
        return nr;
    }
    // The issue dialog answered with `nr` (empty: the proposal kept), or cancelled.
    void answerIssue(const QString& nr, bool ok = true) {
        lists[win::TfrmEmitereDoc] = [this, nr, ok](Form& f) {
            auto& d = dynamic_cast<TfrmEmitereDoc&>(f);
            proposed << d.nrDoc();
            EXPECT_EQ(d.dataDoc(), today);
            if (!nr.isEmpty()) d.setNrDoc(nr);
            return ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
    }
    QStringList proposed;
    // "tip nr: article qty x price | ..." of the documents of a kind based on the sheet
    QString issued(const QString& nrSheet, const QString& tip) {
        return scalar("select string_agg(d.tip_doc || ' ' || d.magazie_sursa || ': ' || p.articol || ' ' || "
                      "p.cant::numeric(12,2) || ' x ' || coalesce(p.pret, 0)::numeric(12,2) || "
                      "case when d.data_stoc is null then ' neoperat' else '' end, ' | ' order by d.nr_doc, p.scv) "
                      "from doc d join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = "
                      "d.nr_doc where d.tip_doc_baza = 'RepServ' and d.nr_doc_baza = :n and d.tip_doc = :t",
                      {{"n", nrSheet}, {"t", tip}});
    }
    QString links(const QString& nrSheet) {
        return scalar(
            "select string_agg(c.tip_doc || ' ' || c.nr_doc, ', ' order by c.tip_doc, c.nr_doc) from doc_creare c "
            "where c.tip_doc_sursa = 'RepServ' and c.nr_doc_sursa = :n",
            {{"n", nrSheet}});
    }
};

// From the sheet's labels: the voucher of all its materials and the receipt
// of the replaced parts, each once; the invoice of one line, once, opened in
// the invoice editor from "Documente create".
TEST_F(ServiceDocTest, VoucherReceiptAndLineInvoiceFromTheSheet) {
    const QString nr = sheetWithWork();
    auto& w = sheet();
    ASSERT_TRUE(w.commandCaptions().contains("Emitere BC"));

    // the voucher: every material of every line, one line per article, discharged from MP
    answerIssue("BCS0001");
    ASSERT_TRUE(w.runCommand("Emitere BC"));
    EXPECT_EQ(dialogs.lastMessage(), "S-a emis BC BCS0001");
    EXPECT_EQ(issued(nr, "BC"), "BC MP: Freon R600a 420 g 1.00 x 0.00 | BC MP: Termostat frigider 3.00 x 0.00");
    EXPECT_EQ(scalar("select sum(cant) from doc_poz_stoc where nr_doc_e = 'BCS0001'"), "4.000000");
    // a second click refuses before the dialog; the database refuses a direct second call too
    modalsShown.clear();
    ASSERT_TRUE(w.runCommand("Emitere BC"));
    EXPECT_EQ(dialogs.lastMessage(), "Exista deja un BC generat din acest document");
    EXPECT_FALSE(modalsShown.contains(win::TfrmEmitereDoc.className()));
    const QString e = dbRefusal([&] {
        db().scalar("select o_productie_generare_doc_service(current_date, 'BC', '', 'MP', 'QIR', 'QIR', null, null, "
                    "null, current_date, 'RepServ', :n, true)",
                    {{"n", nr}});
    });
    EXPECT_EQ(e, "Exista deja un BC generat din acest document");

    // the receipt: the replaced parts into the defects warehouse, without value, numbered by the database
    answerIssue("");
    ASSERT_TRUE(w.runCommand("Emitere NIR"));
    ASSERT_EQ(proposed.size(), 2);
    EXPECT_EQ(issued(nr, "NIR"), "NIR SRV: Freon R600a 420 g 1.00 x 0.00 | NIR SRV: Termostat frigider 3.00 x 0.00");
    EXPECT_EQ(dialogs.lastMessage(), "S-a emis NIR " + proposed.last());
    EXPECT_EQ(links(nr), "BC BCS0001, NIR " + proposed.last());
    EXPECT_EQ(w.dsDocBaza().recordCount(), 2); // listed under "Documente create"

    // the invoice of line 1: its invoiced labour and material at sale prices
    w.lines().locate("scv", 1);
    ASSERT_TRUE(w.runMenuItem("Emitere Factura"));
    const QString fact =
        scalar("select nr_doc from doc where tip_doc = 'FactCI' and nr_doc_baza = :n and scv = 1", {{"n", nr}});
    ASSERT_FALSE(fact.isEmpty());
    EXPECT_TRUE(dialogs.messages.contains("S-a generat factura " + fact + " din " + today.toString("dd.MM.yyyy")));
    EXPECT_EQ(scalar("select string_agg(articol || ' ' || cant::numeric(12,2) || ' x ' || pret::numeric(12,2), ' | ' "
                     "order by scv) from doc_poz where tip_doc = 'FactCI' and nr_doc = :f",
                     {{"f", fact}}),
              "Termostat frigider 1.00 x 95.50 | Inlocuire termostat 0.75 x 90.00");
    EXPECT_EQ(scalar("select partener || ' ' || val_mon_marfa || ' ' || val_mon_tva from doc where tip_doc = 'FactCI' "
                     "and nr_doc = :f",
                     {{"f", fact}}),
              "IONESCU MARIA 163.0000 34.2400"); // VAT 20.055 -> 20.06 and 14.175 -> 14.18, each line to the cent
    // a second invoice of the same line is not made; the answer says which exists
    ASSERT_TRUE(w.runMenuItem("Emitere Factura"));
    EXPECT_TRUE(
        dialogs.messages.contains("Pozitia 1 are deja factura " + fact + " din " + today.toString("dd.MM.yyyy")));
    EXPECT_EQ(scalar("select count(*) from doc where tip_doc = 'FactCI' and nr_doc_baza = :n", {{"n", nr}}), "1");

    // "VizualizareDoc": a voucher only refuses; the invoice opens in the older invoice editor
    ASSERT_TRUE(w.dsDocBaza().locate("tip_doc", "BC"));
    dialogs.messages.clear();
    w.vizualizareDoc();
    EXPECT_EQ(dialogs.messages, QStringList{"Acest tip de document nu se poate vizualiza deocamdata!"});
    ASSERT_TRUE(w.dsDocBaza().locate("tip_doc", "FactCI"));
    ASSERT_TRUE(w.vizualizareDoc());
    auto& inv = dynamic_cast<TDocEditorWindow&>(windowOf(win::TfrmClientFacturiInterne));
    EXPECT_TRUE(inv.isVisible());
    EXPECT_EQ(inv.header().asString("nr_doc"), fact);
    EXPECT_EQ(inv.lines().recordCount(), 2);
}

// Refusals before anything is written, as a table: each leaves no document.
TEST_F(ServiceDocTest, IssueRefusalsWriteNothing) {
    struct Case {
        const char* name;
        const char* command;
        std::function<void(const QString& nr)> prepare;
        bool dialogOk;
        const char* message;
    };
    const Case cases[] = {
        {"no materials on any line", "Emitere BC",
         [this](const QString& nr) {
             db().execCommand(
                 "delete from doc_poz_component where nr_doc = :n and articol not in ('Inlocuire termostat', "
                 "'Incarcare freon')",
                 {{"n", nr}});
         },
         true, "Nu ati completat materiale"},
        {"the dialog cancelled", "Emitere BC", [](const QString&) {}, false, ""},
        {"a voucher linked from elsewhere", "Emitere BC",
         [this](const QString& nr) {
             db().execScript("insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, emitent, moneda, curs) values "
                             "(current_date, 'BC', 'BCALT1', 'MP', 'QIR', 'Lei', 1)");
             db().execCommand("insert into doc_creare (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, data_doc, tip_doc, "
                              "nr_doc) values (current_date, 'RepServ', :n, current_date, 'BC', 'BCALT1')",
                              {{"n", nr}});
         },
         true, "Exista deja un BC generat din acest document"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString nr = sheetWithWork();
        c.prepare(nr);
        answerIssue("", c.dialogOk);
        dialogs.messages.clear();
        ASSERT_TRUE(sheet().runCommand(c.command));
        EXPECT_EQ(dialogs.messages.join("|"), QString::fromUtf8(c.message));
        EXPECT_EQ(issued(nr, "BC"), "");
    }
    // a sheet without a consumption warehouse: the database's text, nothing written
    const QString nr = sheetWithWork("");
    answerIssue("");
    dialogs.errors.clear();
    EXPECT_FALSE(runGuarded([&] { sheet().emitereBC(); }));
    EXPECT_EQ(dialogs.errors.join("|"), "Completati magazia de consum pe fisa!");
    EXPECT_EQ(issued(nr, "BC"), "");
    // the proposal was computed for the sheet's date, the dialog's date is today
    EXPECT_FALSE(proposed.isEmpty());
}

// A material or labour row of the current line left in edit holds the
// voucher and the line's invoice with their own texts; nothing is issued and
// the pending row keeps its value.
TEST_F(ServiceDocTest, PendingMaterialOrLabourRowsHoldTheIssue) {
    struct Case {
        const char* command;
        bool labour; // the labour row pending, else the material row
        const char* message;
        const char* tip;
    };
    const Case cases[] = {
        {"Emitere BC", false, "Apasati Commit sau RollBack..pe forma de materiale", "BC"},
        {"Emitere Factura", false, "Apasati Commit sau RollBack..pe forma de materiale", "FactCI"},
        {"Emitere Factura", true, "Apasati Commit sau RollBack..pe forma de manopera", "FactCI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + (c.labour ? " / labour" : " / materials"));
        const QString nr = sheetWithWork();
        auto& w = sheet();
        ASSERT_TRUE(w.lines().locate("scv", 1));
        Dataset& pending = c.labour ? w.dsManopera() : w.dsMateriale();
        ASSERT_FALSE(pending.isEmpty());
        pending.edit();
        pending.setValue("cant", Decimal::parse("5"));
        answerIssue("");
        modalsShown.clear();
        dialogs.messages.clear();
        if (QString(c.command) == "Emitere BC")
            ASSERT_TRUE(w.runCommand(c.command));
        else
            ASSERT_TRUE(w.runMenuItem(c.command));
        EXPECT_EQ(dialogs.messages, QStringList{c.message});
        EXPECT_FALSE(modalsShown.contains(win::TfrmEmitereDoc.className()));
        EXPECT_EQ(scalar("select count(*) from doc where tip_doc = :t and nr_doc_baza = :n",
                         {{"t", QString(c.tip)}, {"n", nr}}),
                  "0");
        ASSERT_TRUE(pending.isEditing());
        EXPECT_EQ(pending.value("cant").asDecimal().normalized().toString(), "5");
        pending.cancel();
    }
}

// "Dezasamblare" on a sheet of one line needs no selection; on a sheet of
// two, two selected rows are refused.
TEST_F(ServiceDocTest, DisassemblyChoosesTheOneLine) {
    const QString nr = sheetWithWork();
    auto& w = sheet();
    w.linesGrid().grid().setSelectedRows({0, 1});
    dialogs.messages.clear();
    ASSERT_TRUE(w.runMenuItem("Dezasamblare"));
    EXPECT_EQ(dialogs.messages, QStringList{"Selectati un singur produs"});
    EXPECT_EQ(scalar("select count(*) from doc_poz_piese_recuperate where nr_doc = :n", {{"n", nr}}), "0");

    db().execCommand("delete from doc_poz_component where tip_doc = 'RepServ' and nr_doc = :n and scv = 2",
                     {{"n", nr}});
    db().execCommand("delete from doc_poz where tip_doc = 'RepServ' and nr_doc = :n and scv = 2", {{"n", nr}});
    w.lines().refresh();
    ASSERT_EQ(w.lines().recordCount(), 1);
    w.linesGrid().grid().clearSelection();
    dialogs.messages.clear();
    ASSERT_TRUE(w.runMenuItem("Dezasamblare"));
    EXPECT_FALSE(dialogs.messages.contains("Nu ati selectat nici un produs"))
        << dialogs.messages.join("|").toStdString();
    auto& p = form<Tfrmdoc_poz_piese_recuperate>();
    EXPECT_TRUE(p.isVisible());
    EXPECT_EQ(p.line().scv, 1);
    EXPECT_GT(p.dsdoc_poz_piese_recuperate.recordCount(), 0);
    EXPECT_EQ(scalar("select count(distinct scv) from doc_poz_piese_recuperate where nr_doc = :n", {{"n", nr}}), "1");
    p.close();
}

// The voucher pick list offers only vouchers no sheet has; the linked one
// then counts as the sheet's voucher.
TEST_F(ServiceDocTest, LinkingAVoucherIssuedElsewhere) {
    db().execScript(
        "insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, emitent, moneda, curs) values "
        "(current_date, 'BC', 'BCLIB1', 'MP', 'QIR', 'Lei', 1), (current_date, 'BC', 'BCLIB2', 'MP', 'QIR', "
        "'Lei', 1)");
    const QString nr = sheetWithWork();
    auto& w = sheet();
    QStringList offered;
    lists[win::TfrmProdRepAlegeBC] = [&offered](Form& f) {
        auto& l = dynamic_cast<TfrmProdRepAlegeBC&>(f);
        offered.clear();
        for (int r = 0; r < l.ds.recordCount(); ++r) offered << l.ds.valueAt(r, "nr_doc").asString();
        return l.ds.locate("nr_doc", "BCLIB2") ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    ASSERT_TRUE(w.runMenuItem("Adauga Consumuri de materiale/manopera"));
    EXPECT_TRUE(offered.contains("BCLIB1"));
    EXPECT_TRUE(offered.contains("BCLIB2"));
    EXPECT_EQ(links(nr), "BC BCLIB2");
    // offered no more; and the sheet refuses its own voucher
    const QString nr2 = sheetWithWork();
    ASSERT_TRUE(w.runMenuItem("Adauga Consumuri de materiale/manopera"));
    EXPECT_EQ(links(nr2), "");
    EXPECT_TRUE(offered.contains("BCLIB1"));
    EXPECT_FALSE(offered.contains("BCLIB2"));
    EXPECT_TRUE(w.openDocument({today, "RepServ", nr}));
    answerIssue("");
    ASSERT_TRUE(w.runCommand("Emitere BC"));
    EXPECT_EQ(dialogs.lastMessage(), "Exista deja un BC generat din acest document");
    // a period without vouchers, confirmed: said so, nothing linked
    ASSERT_TRUE(w.openDocument({today, "RepServ", nr2}));
    lists[win::TfrmProdRepAlegeBC] = [&offered](Form& f) {
        auto& l = dynamic_cast<TfrmProdRepAlegeBC&>(f);
        l.deDataIncep->setDate(QDate(2001, 1, 1));
        l.deDataSf->setDate(QDate(2001, 1, 31));
        l.cauta();
        offered.clear();
        for (int r = 0; r < l.ds.recordCount(); ++r) offered << l.ds.valueAt(r, "nr_doc").asString();
        return int(QDialog::Accepted);
    };
    dialogs.messages.clear();
    ASSERT_TRUE(w.runMenuItem("Adauga Consumuri de materiale/manopera"));
    EXPECT_TRUE(offered.isEmpty()) << offered.join(",").toStdString();
    EXPECT_EQ(dialogs.messages, QStringList{"Nu exista bonuri in perioada!"});
    EXPECT_EQ(links(nr2), "");
}

// A repair sheet based on a warranty certificate: the certificates no sheet
// uses are offered (all of them when ticked), and the lines come from it.
TEST_F(ServiceDocTest, LinesFromTheWarrantyCertificate) {
    db().execScript(
        "insert into doc (data_doc, tip_doc, nr_doc, partener, titular_contract, emitent, moneda, curs) values "
        "(current_date, 'CertGar', 'CG-T1', 'POPESCU ION', 'POPESCU ION', 'QIR', 'Lei', 1),"
        "(current_date, 'CertGar', 'CG-T2', 'IONESCU MARIA', null, 'QIR', 'Lei', 1);"
        "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, cod_rezervare_furn, data_doc_initial) "
        "values (current_date, 'CertGar', 'CG-T1', 1, 'Frigider Arctic 300 L', '-', 1, 'FA300-0001', '2026-01-31'),"
        "(current_date, 'CertGar', 'CG-T1', 2, 'Frigider Arctic 300 L', '-', 1, 'FA300-0002', null);"
        "insert into doc (data_doc, tip_doc, nr_doc, partener, gr_doc, emitent, moneda, curs, data_doc_baza, "
        "tip_doc_baza, nr_doc_baza) values (current_date, 'RepServ', 'RS-T0', 'IONESCU MARIA', 'Direct', 'QIR', 'Lei', "
        "1, current_date, 'CertGar', 'CG-T2');"
        "insert into doc (data_doc, tip_doc, nr_doc, partener, gr_doc, emitent, moneda, curs) values "
        "(current_date, 'RepServ', 'RS-T1', 'IONESCU MARIA', 'Direct', 'QIR', 'Lei', 1)");
    auto& w = sheet();
    ASSERT_TRUE(w.openDocument({today, "RepServ", "RS-T1"}));
    dialogs.messages.clear();
    ASSERT_TRUE(w.runMenuItem("Generare din certificat de garantie"));
    EXPECT_EQ(dialogs.messages, QStringList{"Asociati intai un certificat de garantie!"});

    QStringList offered;
    bool tickAll = false;
    lists[win::TfrmProdCertGarAlege] = [&](Form& f) {
        auto& l = dynamic_cast<TfrmProdCertGarAlege&>(f);
        if (tickAll && !l.cbToate->isChecked()) l.cbToate->click();
        offered.clear();
        for (int r = 0; r < l.ds.recordCount(); ++r) offered << l.ds.valueAt(r, "nr_doc").asString();
        return l.ds.locate("nr_doc", "CG-T1") ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    ASSERT_TRUE(w.alegeCertificat());
    EXPECT_TRUE(offered.contains("CG-T1"));
    EXPECT_FALSE(offered.contains("CG-T2")); // RS-T0 is based on it
    EXPECT_EQ(w.header().asString("partener"), "POPESCU ION");
    EXPECT_EQ(w.header().asString("titular_contract"), "POPESCU ION");
    w.saveHeader();
    ASSERT_TRUE(w.runMenuItem("Generare din certificat de garantie"));
    EXPECT_EQ(
        scalar("select string_agg(scv || ' ' || cod_rezervare_furn || ' ' || coalesce(data_doc_initial::text, '-') "
               "|| ' ' || data_incep || ' ' || coalesce(data_sf::text, '-'), '|' order by scv) from doc_poz where "
               "tip_doc = 'RepServ' and nr_doc = 'RS-T1'"),
        QString("1 FA300-0001 2026-01-31 %1 -|2 FA300-0002 - %1 -").arg(today.toString("yyyy-MM-dd")));
    EXPECT_EQ(w.lines().recordCount(), 2);
    dialogs.messages.clear();
    ASSERT_TRUE(w.runMenuItem("Generare din certificat de garantie"));
    EXPECT_EQ(dialogs.messages, QStringList{"Stergeti toate pozitiile inainte de a incerc generarea!"});
    // the used certificates come back with "Toate Certificatele De Garantie"
    tickAll = true;
    w.alegeCertificat();
    EXPECT_TRUE(offered.contains("CG-T2"));
    w.header().cancel();
}

// Disassembling a line: the group's recipe proposed once, the real parts
// chosen, the receipts of the good and the defective parts at their share of
// the product's value; the refusals on the way.
TEST_F(ServiceDocTest, DisassemblyProposalRealPartsAndReceipts) {
    const QString nr = sheetWithWork();
    auto& w = sheet();
    // two lines: exactly one must be selected
    w.linesGrid().grid().clearSelection();
    dialogs.messages.clear();
    ASSERT_TRUE(w.runMenuItem("Dezasamblare"));
    EXPECT_EQ(dialogs.messages, QStringList{"Nu ati selectat nici un produs"});
    w.linesGrid().grid().setSelectedRows({1});
    ASSERT_TRUE(w.runMenuItem("Dezasamblare"));
    auto& p = form<Tfrmdoc_poz_piese_recuperate>();
    EXPECT_TRUE(p.isVisible());
    EXPECT_EQ(p.line().scv, 2);
    const Params line{{"n", nr}};
    const QString partsSql =
        "select string_agg(piesa_standard || '>' || piesa_recuperata || ' ' || "
        "cant_recuperata::numeric(12,2) || ' ' || coalesce(magazie_consum, '-') || '/' || "
        "coalesce(magazie_defecte, '-') || case when este_defecta then ' defecta' else '' end, ' | ' "
        "order by piesa_standard, este_defecta) from doc_poz_piese_recuperate where nr_doc = :n and scv = 2";
    EXPECT_EQ(scalar(partsSql, line), "Compresor frigider 1/4 CP>Compresor frigider 1/4 CP 1.00 MP/SRV | "
                                      "Termostat frigider>Termostat frigider 1.00 MP/SRV");
    // shown again: not proposed twice; the database refuses a second proposal
    ASSERT_TRUE(w.runMenuItem("Dezasamblare"));
    EXPECT_EQ(p.dsdoc_poz_piese_recuperate.recordCount(), 2);
    EXPECT_EQ(dbRefusal([&] {
                  db().scalar("select * from o_productie_generare_dezasamblare(current_date, 'RepServ', :n, 2, 'QIR')",
                              line);
              }),
              "Pozitia 2 are deja piese recuperate");
    // the receipt waits for the real parts
    dialogs.messages.clear();
    EXPECT_FALSE(p.emitereNir());
    EXPECT_EQ(dialogs.messages,
              QStringList{"Inlocuiti piesa standard cu piesa reala la pozitia Compresor frigider 1/4 CP"});
    // the compressor's real part chosen from the article list; the thermostat recorded as defective
    db().execCommand(
        "update doc_poz_piese_recuperate set piesa_recuperata = 'Cablu alimentare 3x1.5' where nr_doc = :n "
        "and scv = 2 and piesa_standard = 'Compresor frigider 1/4 CP'",
        line);
    db().execCommand("update doc_poz_piese_recuperate set piesa_recuperata = 'Freon R600a 420 g', este_defecta = true "
                     "where nr_doc = :n and scv = 2 and piesa_standard = 'Termostat frigider'",
                     line);
    // a part without its warehouse is refused by the database, nothing received
    db().execCommand("update doc_poz_piese_recuperate set magazie_defecte = null where nr_doc = :n and scv = 2", line);
    dialogs.errors.clear();
    EXPECT_FALSE(runGuarded([&] { p.emitereNir(); }));
    EXPECT_EQ(dialogs.errors.join("|"), "Piesa recuperata Freon R600a 420 g nu are magazie");
    EXPECT_EQ(scalar("select count(*) from doc where tip_doc = 'NIR' and nr_doc_baza = :n", line), "0");
    db().execCommand("update doc_poz_piese_recuperate set magazie_defecte = 'SRV' where nr_doc = :n and scv = 2", line);
    ASSERT_TRUE(p.emitereNir());
    // one receipt per warehouse, at the recipe's share of 1890 (25 % and 5 %), operated, under line 2
    EXPECT_EQ(
        scalar("select string_agg(d.magazie_sursa || ' ' || p.articol || ' ' || p.cant::numeric(12,2) || ' x ' || "
               "p.pret::numeric(12,2) || ' scv ' || d.scv || case when d.data_stoc is null then ' neoperat' else '' "
               "end, ' | ' order by d.magazie_sursa) from doc d join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc) "
               "= (d.data_doc, d.tip_doc, d.nr_doc) where d.tip_doc = 'NIR' and d.nr_doc_baza = :n",
               line),
        "MP Cablu alimentare 3x1.5 1.00 x 472.50 scv 2 | SRV Freon R600a 420 g 1.00 x 94.50 scv 2");
    EXPECT_TRUE(dialogs.lastMessage().startsWith("S-a emis NIR "));
    // issued once; and these line documents do not stand for the sheet's own receipt
    EXPECT_EQ(dbRefusal([&] {
                  db().scalar(
                      "select * from o_productie_generare_nir_dezasamblare(current_date, 'RepServ', :n, 2, null, "
                      "1, 'QIR', false)",
                      line);
              }),
              "Documentele dezasamblarii pozitiei 2 sunt deja emise");
    answerIssue("");
    ASSERT_TRUE(w.runCommand("Emitere NIR"));
    EXPECT_TRUE(dialogs.lastMessage().startsWith("S-a emis NIR "));
}

// "Cautare Reteta" on a repair line: the proposed parts replaced by the real
// parts of an earlier disassembly of the group, good and defective, at the
// line's quantity; refused once a real part is chosen.
TEST_F(ServiceDocTest, RecipeFromAnEarlierDisassemblyOnARepairLine) {
    const QString nr = sheetWithWork();
    const Params line{{"n", nr}};
    // an earlier disassembly of a fridge on another sheet
    const QString earlier = scalar("insert into doc (data_doc, tip_doc, nr_doc, partener, gr_doc, emitent, moneda, "
                                   "curs) values (current_date - 3, "
                                   "'RepServ', '', 'IONESCU MARIA', 'Direct', 'QIR', 'Lei', 1) returning nr_doc");
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, activitate) values "
                     "(current_date - 3, 'RepServ', :n, 1, 'Frigider Arctic 300 L', '-', 1, 'G')",
                     {{"n", earlier}});
    db().execCommand("insert into doc_poz_piese_recuperate (data_doc, tip_doc, nr_doc, scv, piesa_standard, "
                     "piesa_recuperata, cant_recuperata, este_defecta) values (current_date - 3, 'RepServ', :n, 1, "
                     "'Termostat frigider', 'Cablu alimentare 3x1.5', 1, false)",
                     {{"n", earlier}});
    db().execCommand("update doc_poz set cant = 2 where tip_doc = 'RepServ' and nr_doc = :n and scv = 1", line);
    auto& w = sheet();
    w.lines().refresh();
    w.linesGrid().grid().clearSelection();
    w.linesGrid().grid().setSelectedRows({0});
    ASSERT_TRUE(w.runMenuItem("Dezasamblare"));
    auto& p = form<Tfrmdoc_poz_piese_recuperate>();
    const QString partsSql = "select string_agg(piesa_standard || '>' || piesa_recuperata || ' ' || "
                             "trim_scale(cant_recuperata) || case when este_defecta then ' defecta' else '' end, ' | ' "
                             "order by piesa_standard, piesa_recuperata, este_defecta) from doc_poz_piese_recuperate "
                             "where nr_doc = :n and scv = 1";
    const QString proposed = scalar(partsSql, line);
    ASSERT_FALSE(proposed.isEmpty());
    lists[win::TfrmReteteDezasamblare] = [](Form& f) {
        auto& r = dynamic_cast<TfrmReteteDezasamblare&>(f);
        EXPECT_EQ(r.dsRetetaM.asString("articol"), "Frigider Arctic 300 L");
        r.asociereReteta();
        return f.result();
    };
    ASSERT_TRUE(p.cautareReteta());
    EXPECT_EQ(scalar(partsSql, line),
              "Termostat frigider>Cablu alimentare 3x1.5 2 | Termostat frigider>Cablu alimentare 3x1.5 2 defecta");
    EXPECT_EQ(p.dsdoc_poz_piese_recuperate.recordCount(), 2);
    dialogs.messages.clear();
    EXPECT_FALSE(p.cautareReteta());
    EXPECT_EQ(dialogs.messages, QStringList{"Piesa standard diferita de  piesa reala la pozitia Termostat frigider"});
}

// The sheet printed by the report service (a fake one on 127.0.0.1): the
// "RepServ" template's service report, the PDF handed to the shell; none
// without a service template; "Listare PVRP" waits for a pending line.
TEST_F(ServiceDocTest, SheetPrintedByTheReportService) {
    FakeReportServer reports;
    FakeShell shell;
    QTemporaryDir temp;
    qputenv("Temp", temp.path().toUtf8());
    ts.profile().gJasProtocol = "http";
    ts.profile().gJasIp = reports.hostPort();
    reports.pdf = "%PDF-1.4 fisa service";
    const QString nr = sheetWithWork();
    auto& w = sheet();
    db().execCommand("delete from raport_tipizate where tipizat = 'RepServ'");
    EXPECT_TRUE(w.runCommand("PrintFisaService"));
    EXPECT_TRUE(reports.requests.isEmpty());
    // a local template only: the chooser shows it, nothing goes to the service
    db().execCommand("insert into raport_tipizate (tipizat, raport, den_raport) values ('RepServ', 'Local', 'Local')");
    lists[win::TfrmAlegeTipizat] = [](Form&) { return int(QDialog::Accepted); };
    EXPECT_TRUE(w.runCommand("PrintFisaService"));
    EXPECT_TRUE(reports.requests.isEmpty());
    db().execScript("delete from raport_tipizate where tipizat = 'RepServ'; insert into raport_tipizate (tipizat, "
                    "den_raport, r_java_service, da_nu_r_java_service) values ('RepServ', 'Fisa', 'FisaServiceWeb', "
                    "true)");
    EXPECT_TRUE(w.runCommand("PrintFisaService")) << dialogs.messages.join("|").toStdString();
    ASSERT_EQ(reports.requests.size(), 1);
    const XmlNode* op = reports.requests.last().operation();
    ASSERT_TRUE(op);
    EXPECT_EQ(op->child("accessPoint")->childText("reportName"), "FisaServiceWeb");
    EXPECT_EQ(op->child("paramsCall")->childText("nrDoc"), nr);
    ASSERT_EQ(shell.calls.size(), 1);
    EXPECT_EQ(shell.calls.last().content, "%PDF-1.4 fisa service");
    // a line being edited: "Listare PVRP" refuses, "PrintFisaService" does not look
    w.lines().edit();
    dialogs.messages.clear();
    EXPECT_FALSE(w.listarePVRP());
    EXPECT_EQ(dialogs.messages, QStringList{"Apasati Commit sau RollBack.."});
    EXPECT_EQ(reports.requests.size(), 1);
    w.lines().cancel();
    EXPECT_TRUE(w.listarePVRP());
    EXPECT_EQ(reports.requests.size(), 2);
    qunsetenv("Temp");
}

// The sheet's prints take their template as the sheet's protocol says: one
// report-service template prints at once; one other shows the chooser and
// prints nothing; none or several print nothing and show no chooser. The
// line's invoice is generated in every case.
TEST_F(ServiceDocTest, TemplatesOfTheSheetsServicePrints) {
    FakeReportServer reports;
    FakeShell shell;
    QTemporaryDir temp;
    qputenv("Temp", temp.path().toUtf8());
    ts.profile().gJasProtocol = "http";
    ts.profile().gJasIp = reports.hostPort();
    struct Case {
        const char* name;
        const char* templates; // values rows of (den_raport, r_java_service, da_nu_r_java_service)
        const char* printed; // the report asked of the service, empty: none
        bool chooser;
    };
    const Case cases[] = {
        {"none", "", "", false},
        {"one report-service template", "('Unu', 'WebUnu', true)", "WebUnu", false},
        {"one local template", "('Local', null, false)", "", true},
        {"two report-service templates", "('Unu', 'WebUnu', true), ('Doi', 'WebDoi', true)", "", false},
    };
    for (const char* tipizat : {"FactCI", "RepServ"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(tipizat) + ": " + c.name);
            db().execCommand("delete from raport_tipizate where tipizat = :t", {{"t", QString(tipizat)}});
            if (*c.templates)
                db().execCommand(QString("insert into raport_tipizate (tipizat, den_raport, r_java_service, "
                                         "da_nu_r_java_service) select :t, d, r, w from (values %1) as v(d, r, w)")
                                     .arg(c.templates),
                                 {{"t", QString(tipizat)}});
            const QString nr = sheetWithWork();
            auto& w = sheet();
            reports.requests.clear();
            modalsShown.clear();
            lists[win::TfrmAlegeTipizat] = [](Form&) { return int(QDialog::Accepted); };
            if (QString(tipizat) == "FactCI") {
                w.lines().locate("scv", 1);
                ASSERT_TRUE(w.runMenuItem("Emitere Factura"));
                EXPECT_EQ(scalar("select count(*) from doc where tip_doc = 'FactCI' and nr_doc_baza = :n", {{"n", nr}}),
                          "1");
            } else {
                w.printFisaService();
            }
            EXPECT_EQ(modalsShown.contains(win::TfrmAlegeTipizat.className()), c.chooser);
            if (!*c.printed) {
                EXPECT_TRUE(reports.requests.isEmpty());
                continue;
            }
            ASSERT_EQ(reports.requests.size(), 1);
            const XmlNode* op = reports.requests.last().operation();
            ASSERT_TRUE(op);
            EXPECT_EQ(op->child("accessPoint")->childText("reportName"), c.printed);
            const QString printedDoc = op->child("paramsCall")->childText("nrDoc");
            if (QString(tipizat) == "FactCI")
                EXPECT_EQ(printedDoc,
                          scalar("select nr_doc from doc where tip_doc = 'FactCI' and nr_doc_baza = :n", {{"n", nr}}));
            else
                EXPECT_EQ(printedDoc, nr);
        }
    }
    qunsetenv("Temp");
}

// "Print Doc": the one selected created document, a voucher or a receipt,
// printed by its own editor's report on that document; an invoice prints
// nothing; the selection refusals.
TEST_F(ServiceDocTest, CreatedDocumentsPrintedByTheirEditors) {
    QStringList printed;
    auto runner = [&](const report::Report& r, const report::ReportData& d) {
        const Dataset* h = d.connection("RvDSCDoc");
        printed << r.name + " " + (h ? h->asString("tip_doc") + " " + h->asString("nr_doc") : QString("?"));
    };
    TfrmBonConsum::setReportRunner(runner);
    TfrmNIR::setReportRunner(runner);
    const QString nr = sheetWithWork();
    auto& w = sheet();
    answerIssue("BCS0002");
    ASSERT_TRUE(w.runCommand("Emitere BC"));
    answerIssue("NIRS0002");
    ASSERT_TRUE(w.runCommand("Emitere NIR"));
    w.lines().locate("scv", 1);
    ASSERT_TRUE(w.runMenuItem("Emitere Factura"));
    ASSERT_EQ(w.dsDocBaza().recordCount(), 3);
    grid::GridView& g = w.gridDocumenteCreate().grid();
    auto rowOf = [&](const QString& tip) {
        for (int r = 0; r < w.dsDocBaza().recordCount(); ++r)
            if (w.dsDocBaza().valueAt(r, "tip_doc").asString() == tip) return r;
        return -1;
    };
    g.clearSelection();
    dialogs.messages.clear();
    EXPECT_TRUE(w.runCommand("Print Doc"));
    EXPECT_EQ(dialogs.messages, QStringList{"Nu ati selectat nici un document"});
    g.setSelectedRows({rowOf("BC"), rowOf("NIR")});
    EXPECT_TRUE(w.runCommand("Print Doc"));
    EXPECT_EQ(dialogs.lastMessage(), "Selectati un singur document");
    EXPECT_TRUE(printed.isEmpty());
    g.setSelectedRows({rowOf("BC")});
    EXPECT_TRUE(w.printDoc());
    g.setSelectedRows({rowOf("NIR")});
    EXPECT_TRUE(w.printDoc());
    g.setSelectedRows({rowOf("FactCI")});
    EXPECT_FALSE(w.printDoc());
    EXPECT_EQ(printed, QStringList({"BonOperat BC BCS0002", "NirNormal NIR NIRS0002"}));
    TfrmBonConsum::setReportRunner(nullptr);
    TfrmNIR::setReportRunner(nullptr);
}

// "Document Asociat": the sheet's attachments; a chosen file stored with the
// last three characters of its name as extension, opened again from the
// temporary folder; another sheet's attachments are not listed.
TEST_F(ServiceDocTest, AttachmentsOfTheSheet) {
    FakeShell shell;
    QTemporaryDir dir;
    qputenv("Temp", dir.path().toUtf8());
    const QString file = dir.filePath("poza.docx");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("continut atasat");
    }
    const QString other = sheetWithWork();
    const QString nr = sheetWithWork();
    db().execCommand("insert into doc_text (data_doc, tip_doc, nr_doc, descriere) values (current_date, 'RepServ', "
                     ":n, 'alta fisa')",
                     {{"n", other}});
    auto& w = sheet();
    ASSERT_TRUE(w.runMenuItem("Document Asociat"));
    auto& a = form<TfrmContinut_Doc>();
    EXPECT_TRUE(a.isVisible());
    EXPECT_TRUE(a.PgQueryDoc_Text.isEmpty());
    a.PgQueryDoc_Text.append();
    a.PgQueryDoc_Text.setValue("descriere", "Poza produs");
    dialogs.fileAnswers.enqueue(file);
    ASSERT_TRUE(a.alegeFisier());
    a.PgQueryDoc_Text.post();
    EXPECT_EQ(scalar("select descriere || ' ' || extensie || ' ' || convert_from(continut, 'UTF8') || ' ' || "
                     "(select partener from doc where tip_doc = 'RepServ' and nr_doc = :n) from doc_text where "
                     "nr_doc = :n",
                     {{"n", nr}}),
              "Poza produs ocx continut atasat IONESCU MARIA");
    dialogs.fileAnswers.enqueue(""); // a file dialog left: nothing changes
    EXPECT_FALSE(a.alegeFisier());
    ASSERT_TRUE(a.deschide());
    ASSERT_EQ(shell.calls.size(), 1);
    EXPECT_EQ(shell.calls.last().file, QDir(dir.path()).filePath("temp.ocx"));
    EXPECT_EQ(shell.calls.last().content, "continut atasat");
    qunsetenv("Temp");
}

// "AdrLivrare": the dialog shows the sheet's delivery details (no receipt
// date shown empty), the locality brings its country and county codes, the
// SSCC's length is named; "Ok" writes the values back into the header being
// edited, "Renunta" changes nothing.
TEST_F(ServiceDocTest, DeliveryDetailsOfTheSheet) {
    const QString nr = sheetWithWork();
    db().execCommand("update doc set adr_livrare_cod_postal = '400001', adr_livrare_persoana_contact = 'Ion' where "
                     "tip_doc = 'RepServ' and nr_doc = :n",
                     {{"n", nr}});
    auto& w = sheet();
    w.header().refresh();
    QStringList sscc;
    lists[win::Tfrmlocalitate_judet_tara] = test::chooseRow("localitate", "Cluj-Napoca");
    db().execCommand("insert into partener_cod_eu (partener, cod_la_partener_eu) values ('IONESCU MARIA', 'FZ-7'), "
                     "('IONESCU MARIA', 'FZ-9')");
    QString codesShownFor;
    lists[win::TfrmPartenerCodEu] = [&](Form& f) {
        auto& l = dynamic_cast<TCodeListWindow&>(f);
        if (!l.ds().isActive()) l.ds().open();
        codesShownFor = l.ds().asString("partener") + ":" + QString::number(l.ds().recordCount());
        return test::chooseRow("cod_la_partener_eu", "FZ-9")(f);
    };
    lists[win::TfrmClientFacturiInterneAdrLivrare] = [&](Form& f) {
        auto& d = dynamic_cast<TfrmClientFacturiInterneAdrLivrare&>(f);
        EXPECT_EQ(d.paramPartener, "IONESCU MARIA");
        EXPECT_EQ(d.edit("adr_livrare_cod_postal")->text(), "400001");
        EXPECT_TRUE(d.values().value("data_nir_client").isNull());
        EXPECT_TRUE(d.alege("Localitate"));
        EXPECT_TRUE(d.alege("CodLaPartenerEu"));
        EXPECT_EQ(d.edit("cod_la_partener_eu")->text(), "FZ-9");
        d.edit("adr_livrare_strada")->setText("Memorandumului");
        d.edit("adr_livrare_persoana_contact")->setText("");
        for (const char* code : {"", "12345678901234567A", "12345678901234567", "1234567890123456789"}) {
            dialogs.messages.clear();
            d.edit("sscc")->setText(code);
            d.verificaSscc();
            sscc << QString::number(QString(code).size()) + ":" + QString::number(dialogs.messages.size());
        }
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(w.runCommand("AdrLivrare"));
    EXPECT_EQ(codesShownFor, "IONESCU MARIA:2");
    EXPECT_EQ(sscc, QStringList({"0:0", "18:0", "17:1", "19:1"}));
    EXPECT_EQ(dialogs.lastMessage(), "Codul SSCC trebuie sa aibe 18 cifre!");
    ASSERT_TRUE(w.header().isEditing());
    EXPECT_EQ(w.header().asString("adr_livrare_localitate") + "/" + w.header().asString("adr_livrare_cod_iso_tara") +
                  "/" + w.header().asString("adr_livrare_strada"),
              "Cluj-Napoca/RO/Memorandumului");
    EXPECT_TRUE(w.header().isNull("adr_livrare_persoana_contact"));
    w.saveHeader();
    EXPECT_EQ(scalar("select adr_livrare_localitate || ' ' || adr_livrare_cod_postal || ' ' || "
                     "coalesce(adr_livrare_persoana_contact, '-') from doc where tip_doc = 'RepServ' and nr_doc = :n",
                     {{"n", nr}}),
              "Cluj-Napoca 400001 -");
    lists[win::TfrmClientFacturiInterneAdrLivrare] = [](Form& f) {
        dynamic_cast<TfrmClientFacturiInterneAdrLivrare&>(f).edit("adr_livrare_strada")->setText("Alta");
        return int(QDialog::Rejected);
    };
    ASSERT_TRUE(w.runCommand("AdrLivrare"));
    EXPECT_FALSE(w.header().isEditing());
    EXPECT_EQ(w.header().asString("adr_livrare_strada"), "Memorandumului");
}

// The delivery details show, read-only, the partner's latest reception
// advice for the order (the newest order date first, then the newest
// receipt): the client's receipt date and number and, twice, the EDI firm.
// Another order, or a partner without advices, leaves them empty; they are
// not among the values handed back.
TEST_F(ServiceDocTest, DeliveryDetailsShowTheLatestReceptionAdvice) {
    db().execScript(R"(
insert into edi_rec_adv (data_nir_client, nr_nir_client, client, data_cmd_c, nr_cmd_c, data_avz_c, nr_avz_c,
                         firma_edi, nume_fisier) values
 ('2026-11-03', 'N-10', 'IONESCU MARIA', '2026-11-01', 'CMD-7', '2026-11-02', 'AV-1', 'EDITEL', 'RECADV_1.xml'),
 ('2026-11-05', 'N-12', 'IONESCU MARIA', '2026-11-01', 'CMD-7', '2026-11-04', 'AV-2', 'EDITEL', 'RECADV_2.xml'),
 ('2026-11-09', 'N-13', 'IONESCU MARIA', '2026-10-01', 'CMD-7', null, null, 'DOCPROCESS', 'RECADV_3.xml'),
 ('2026-11-07', 'N-20', 'IONESCU MARIA', '2026-11-01', 'CMD-8', null, null, 'DOCPROCESS', 'RECADV_4.xml'),
 ('2026-11-08', 'N-30', 'ALT CLIENT SRL', '2026-11-20', 'CMD-7', null, null, 'EDITEL', 'RECADV_5.xml');
)");
    struct Case {
        const char *partener, *nrCmdC, *shown;
    };
    const Case cases[] = {
        {"IONESCU MARIA", "CMD-7", "05.11.2026|N-12|EDITEL|EDITEL"},
        {"IONESCU MARIA", "CMD-8", "07.11.2026|N-20|DOCPROCESS|DOCPROCESS"},
        {"IONESCU MARIA", "CMD-9", "|||"},
        {"FARA AVIZ SRL", "CMD-7", "|||"},
    };
    auto& d = form<TfrmClientFacturiInterneAdrLivrare>();
    for (const Case& c : cases) {
        QString shown;
        lists[win::TfrmClientFacturiInterneAdrLivrare] = [&](Form&) {
            QStringList t;
            for (const auto& [f, i] : {std::pair{"data_nir_client", 0}, std::pair{"nr_nir_client", 0},
                                       std::pair{"firma_edi", 0}, std::pair{"firma_edi", 1}}) {
                QLineEdit* e = d.recAdvEdit(f, i);
                EXPECT_TRUE(e && e->isReadOnly()) << f;
                t << (e ? e->text() : "?");
            }
            shown = t.join('|');
            return int(QDialog::Accepted);
        };
        QHash<QString, Value> values{{"nr_nir_client", Value(QStringLiteral("propriu"))}};
        ASSERT_TRUE(d.editDeliveryDetails(values, c.partener, c.nrCmdC)) << c.partener << c.nrCmdC;
        EXPECT_EQ(shown, c.shown) << c.partener << " " << c.nrCmdC;
        EXPECT_EQ(values.value("nr_nir_client").asString(), "propriu") << c.nrCmdC;
        EXPECT_FALSE(values.contains("firma_edi"));
    }
}

// The customer's copy from "Listare" / "RepServ Client", read back from its PDF.
TEST_F(ServiceDocTest, CustomersCopyPrintedToPdf) {
    printToPdf();
    const QString nr = sheetWithWork();
    db().execCommand("update doc_poz set cod_colet = '356938035643809', inf_aq = 'Nu raceste' where tip_doc = "
                     "'RepServ' and nr_doc = :n and scv = 2",
                     {{"n", nr}});
    auto& w = sheet();
    ASSERT_TRUE(w.runMenuItem("RepServ Client"));
    TfrmProdReparatiiInService::setReportRunner(nullptr);
    const QString text = pdfText(lastPrinted());
    EXPECT_TRUE(text.contains("FISA PRIMIRE IN SERVICE")) << text.toStdString();
    EXPECT_TRUE(text.contains("Nr. " + nr)) << text.toStdString();
    EXPECT_TRUE(text.contains("Client: IONESCU MARIA")) << text.toStdString();
    EXPECT_TRUE(text.contains("356938035643809 Nu raceste PG")) << text.toStdString();
    EXPECT_EQ(text.count("Frigider Arctic 300 L"), 2) << text.toStdString();
}

// Closing the parts window drops the parts whose real part was never chosen.
TEST_F(ServiceDocTest, ClosingThePartsWindowDropsUnfilledParts) {
    const QString nr = sheetWithWork();
    auto& w = sheet();
    w.linesGrid().grid().clearSelection();
    w.linesGrid().grid().setSelectedRows({0});
    ASSERT_TRUE(w.runMenuItem("Dezasamblare"));
    db().execCommand(
        "update doc_poz_piese_recuperate set piesa_recuperata = 'Cablu alimentare 3x1.5' where nr_doc = :n "
        "and scv = 1 and piesa_standard = 'Termostat frigider'",
        {{"n", nr}});
    form<Tfrmdoc_poz_piese_recuperate>().close();
    EXPECT_EQ(
        scalar("select string_agg(piesa_recuperata, '|') from doc_poz_piese_recuperate where nr_doc = :n", {{"n", nr}}),
        "Cablu alimentare 3x1.5");
}

// The service sheet of one line printed in the local report layer and read
// back from its PDF: the warranty state, the labour and material codes, the
// values with VAT; the estimate lists only the invoiced rows.
TEST_F(ServiceDocTest, ServiceSheetAndEstimatePrintedToPdf) {
    printToPdf();
    const QString nr = sheetWithWork();
    auto& w = sheet();
    db().execCommand(
        "update doc_poz set data_doc_initial = current_date - interval '2 years' where tip_doc = 'RepServ' "
        "and nr_doc = :n",
        {{"n", nr}});
    w.linesGrid().grid().clearSelection();
    dialogs.messages.clear();
    ASSERT_TRUE(w.runCommand("Listare Fisa Service"));
    EXPECT_EQ(dialogs.messages, QStringList{"Nu ati selectat nici un produs"});
    EXPECT_TRUE(printed.isEmpty());
    w.linesGrid().grid().setSelectedRows({1});
    ASSERT_TRUE(w.runCommand("Listare Fisa Service"));
    ASSERT_EQ(printed.size(), 1);
    const QString fisa = pdfText(printed.last());
    EXPECT_TRUE(fisa.contains("FISA SERVICE")) << fisa.toStdString();
    EXPECT_TRUE(fisa.contains("Stare: Garantie")) << fisa.toStdString(); // two years to the day, a person
    EXPECT_TRUE(fisa.contains("Operatii: ,Incarcare freon")) << fisa.toStdString();
    EXPECT_TRUE(fisa.contains("Materiale: ,Termostat frigider,Freon R600a 420 g")) << fisa.toStdString();
    // 120 + 21 % = 145,20; 2 x 95,50 + 59,99 = 250,99 + 21 % = 303,6979
    EXPECT_TRUE(fisa.contains("Manopera: 145,20 Materiale: 303,70 Total: 448,90")) << fisa.toStdString();

    w.linesGrid().grid().setSelectedRows({0});
    ASSERT_TRUE(w.runCommand("Listare Deviz"));
    const QString deviz = pdfText(printed.last());
    EXPECT_TRUE(deviz.contains("DEVIZ")) << deviz.toStdString();
    EXPECT_TRUE(deviz.contains("Desfasurator de materiale")) << deviz.toStdString();
    EXPECT_TRUE(deviz.contains("Inlocuire termostat")) << deviz.toStdString();
    // 0,75 x 90 = 67,50 and 95,50: 163,00 without VAT, 197,23 with it
    EXPECT_TRUE(deviz.contains("Total deviz 163,00 197,23")) << deviz.toStdString();
    EXPECT_FALSE(deviz.contains("Incarcare freon")) << deviz.toStdString(); // another line's labour
    TfrmProdReparatiiInService::setReportRunner(nullptr);
}

// The pick-up order e-mailed to the courier through the operator's server (a
// fake one on 127.0.0.1): the PDF attached, the log row; the refusals send
// nothing; a refusing or silent server leaves a row that says so.
TEST_F(ServiceDocTest, PickUpOrderMailedToTheCourier) {
    int previews = 0;
    TfrmProdReparatiiInService::setReportRunner([&](const report::Report&, const report::ReportData&) { ++previews; });
    const QString nr = sheetWithWork();
    auto& w = sheet();
    const Params key{{"n", nr}};
    auto setSheet = [&](const char* sql) {
        db().execCommand(QString::fromUtf8(sql), key);
        w.refreshHeader();
    };
    auto sentRows = [&] {
        return scalar("select count(*) || '/' || count(eroare_transmitere) from doc_email where tip_doc = 'RepServ' "
                      "and nr_doc = :n",
                      key);
    };
    // the address checks, in order
    db().execCommand("update partener set adresa = null, adr_strada = null, adr_nr_strada = null, adr_adresa = null "
                     "where partener = 'IONESCU MARIA'");
    dialogs.messages.clear();
    ASSERT_TRUE(w.runCommand("Trimite E-mail la Fan Curier cu comanda atasata"));
    EXPECT_EQ(dialogs.messages, QStringList{"Adresa partener lipsa"});
    db().execCommand("update partener set adresa = 'Str. Lunga 5', localit = null, adr_localitate = null "
                     "where partener = 'IONESCU MARIA'");
    ASSERT_TRUE(w.runCommand("Trimite E-mail la Fan Curier cu comanda atasata"));
    EXPECT_EQ(dialogs.lastMessage(), "Localitate partener lipsa");
    db().execCommand("update partener set localit = 'Brasov' where partener = 'IONESCU MARIA'");
    setSheet("update doc set loc_destinatie = null where tip_doc = 'RepServ' and nr_doc = :n");
    ASSERT_TRUE(w.runCommand("Trimite E-mail la Fan Curier cu comanda atasata"));
    EXPECT_EQ(dialogs.lastMessage(), "Adresa email curier lipsa");
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(sentRows(), "0/0");

    setSheet("update doc set loc_destinatie = 'comenzi@fancourier.demo; service@rivizuvoz.demo' where tip_doc = "
             "'RepServ' and nr_doc = :n");
    FakeSmtpServer smtp;
    auto useServer = [&](const FakeSmtpServer& server) {
        db().execCommand("update emitent set em_outgoing_email_server = '127.0.0.1', em_outgoing_email_port = :p, "
                         "em_outgoing_email_user = 'service@rivizuvoz.demo', em_outgoing_email_secure = false, "
                         "em_outgoing_email_psw = null where emitent = 'QIR'",
                         {{"p", Value(int(server.port()))}});
    };
    useServer(smtp);
    const int oldTimeout = mailUtilities().timeoutMs();
    mailUtilities().setTimeoutMs(1500); // the silent server below
    // "No": previewed, nothing sent, nothing logged
    dialogs.answers.enqueue(false);
    ASSERT_TRUE(w.runCommand("Trimite E-mail la Fan Curier cu comanda atasata"));
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(smtp.connections, 0);
    EXPECT_EQ(sentRows(), "0/0");
    // "Yes": sent with the PDF, logged, the sheet can no longer be deleted
    dialogs.answers.enqueue(true);
    ASSERT_TRUE(w.trimiteComandaCurier());
    ASSERT_EQ(smtp.messages.size(), 1);
    const FakeSmtpServer::Message m = smtp.messages.first();
    EXPECT_EQ(m.from, "<service@rivizuvoz.demo>");
    EXPECT_EQ(m.to, QStringList({"<comenzi@fancourier.demo>", "<service@rivizuvoz.demo>"}));
    const QString eu = scalar("select eu from eu limit 1");
    EXPECT_TRUE(m.data.contains(("Subject: " + QString("Comanda ridicare colet - %1 %2").arg(eu, nr)).toUtf8()) ||
                m.data.contains("Subject: =?UTF-8?B?"))
        << m.data.left(400).toStdString();
    EXPECT_TRUE(m.data.contains("filename=\"Comanda.pdf\""));
    const qsizetype at = m.data.indexOf("filename=\"Comanda.pdf\"");
    const QByteArray pdf = QByteArray::fromBase64(m.data.mid(m.data.indexOf("\r\n\r\n", at) + 4).split('-').first());
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_EQ(dialogs.lastMessage(), "Mail transmis la comenzi@fancourier.demo; service@rivizuvoz.demo");
    EXPECT_EQ(sentRows(), "1/0");
    EXPECT_EQ(w.dsEmail().recordCount(), 1);

    // a server that refuses the recipient, then one that says nothing: the reason shown and logged
    struct Bad {
        bool refuse;
        const char* rows;
        const char* why;
    };
    for (const Bad& b :
         {Bad{true, "2/1", "550 5.1.1 Mailbox unavailable"}, Bad{false, "3/2", "ERROR: HOST 127.0.0.1"}}) {
        SCOPED_TRACE(b.why);
        FakeSmtpServer bad;
        bad.refuseRecipients = b.refuse;
        bad.silent = !b.refuse;
        useServer(bad);
        dialogs.answers.enqueue(true);
        dialogs.messages.clear();
        EXPECT_FALSE(w.trimiteComandaCurier());
        ASSERT_EQ(dialogs.messages.size(), 1);
        const QString shown = dialogs.firstMessage();
        EXPECT_TRUE(shown.startsWith("EroareTransmitere=")) << shown.toStdString();
        EXPECT_TRUE(shown.contains(b.why)) << shown.toStdString();
        EXPECT_EQ(sentRows(), QString(b.rows));
        EXPECT_EQ("EroareTransmitere=" + scalar("select eroare_transmitere from doc_email where tip_doc = 'RepServ' "
                                                "and nr_doc = :n order by doc_email_id desc limit 1",
                                                key),
                  shown);
        EXPECT_EQ(bad.connections, 1);
        EXPECT_TRUE(bad.messages.isEmpty());
    }
    EXPECT_EQ(w.dsEmail().recordCount(), 1); // the failures do not count as sent
    mailUtilities().setTimeoutMs(oldTimeout);
    TfrmProdReparatiiInService::setReportRunner(nullptr);
}

// Leaving a grid under the lines with a pending edit brings the focus back
// with the guard's text; the edit stays.
TEST_F(ServiceDocTest, LeavingADetailGridWithAPendingEdit) {
    sheetWithWork();
    auto& w = sheet();
    w.lines().locate("scv", 2);
    ASSERT_FALSE(w.dsMateriale().isEmpty());
    for (grid::GridWidget* g : {&w.gridMateriale(), &w.gridManopera()}) {
        Dataset& d = *g->grid().dataset();
        dialogs.messages.clear();
        EXPECT_TRUE(w.leaveDetailGrid(*g));
        EXPECT_TRUE(dialogs.messages.isEmpty());
        d.edit();
        d.setValue("cant", Decimal::parse("3"));
        EXPECT_FALSE(w.leaveDetailGrid(*g));
        EXPECT_EQ(dialogs.messages, QStringList{"Tastati Commit sau RollBack"});
        EXPECT_TRUE(d.isEditing());
        d.cancel();
    }
}

// A material's "..." on a new row not yet saved: the article list opens and
// takes the focus at once (no guard's text first), and the chosen article
// lands in the row. Leaving the grid for another part of the sheet is still
// refused while the row is pending.
TEST_F(ServiceDocTest, MaterialPickerOpensFromAPendingRowWithoutTheGuard) {
    sheetWithWork();
    auto& w = sheet();
    w.lines().locate("scv", 2);
    QApplication::setActiveWindow(&w);
    grid::GridWidget& g = w.gridMateriale();
    QTest::mouseClick(g.findChild<QToolButton*>("navInsert"), Qt::LeftButton);
    ASSERT_EQ(w.dsMateriale().state(), DsState::Insert);
    g.view()->setFocus();
    QStringList messagesWhenShown;
    lists[win::TfrmArticol] = [&](Form& f) {
        // the list comes up over the sheet and takes the focus
        QApplication::setActiveWindow(&f);
        auto* text = f.findChild<QLineEdit*>("cxTextEdit1");
        EXPECT_NE(text, nullptr);
        if (!text) return int(QDialog::Rejected);
        text->setFocus();
        messagesWhenShown = dialogs.messages;
        QTest::keyClicks(text, "Freon");
        EXPECT_TRUE(test::clickButton(f, "Cauta"));
        for (auto* gw : f.findChildren<grid::GridWidget*>())
            if (test::shownRowOf(*gw, "articol", "Freon R600a 420 g") >= 0)
                EXPECT_TRUE(test::clickRow(*gw, "articol", "Freon R600a 420 g"));
        EXPECT_TRUE(test::clickButton(f, "Ok"));
        return f.result();
    };
    ASSERT_TRUE(test::clickCellButton(g, g.grid().focusedRow(), "articol"));
    EXPECT_TRUE(messagesWhenShown.isEmpty()) << messagesWhenShown.join('\n').toStdString();
    EXPECT_TRUE(modalsShown.contains(win::TfrmArticol.className()));
    ASSERT_TRUE(w.dsMateriale().isEditing());
    EXPECT_EQ(w.dsMateriale().asString("articol"), "Freon R600a 420 g");
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();

    // the focus moved to the lines while the row is pending: refused
    QApplication::setActiveWindow(&w);
    g.view()->setFocus();
    w.linesGrid().view()->setFocus();
    EXPECT_EQ(dialogs.messages, QStringList{"Tastati Commit sau RollBack"});
    w.dsMateriale().cancel();
}

} // namespace

// "Listare" / "RepServ Consum": the sheet's materials and labour per product
// line, read back from its PDF.
TEST_F(ServiceDocTest, ConsumptionOfTheSheetPrintedToPdf) {
    printToPdf();
    const QString nr = sheetWithWork();
    auto& w = sheet();
    ASSERT_TRUE(w.runMenuItem("RepServ Consum"));
    TfrmProdReparatiiInService::setReportRunner(nullptr);
    ASSERT_FALSE(lastPrinted().isEmpty());
    const QString text = pdfText(lastPrinted());
    EXPECT_TRUE(text.contains("CONSUMURI FISA SERVICE")) << text.toStdString();
    EXPECT_TRUE(text.contains("Nr. " + nr)) << text.toStdString();
    EXPECT_TRUE(text.contains("Client: IONESCU MARIA")) << text.toStdString();
    for (const char* s : {"1. Frigider Arctic 300 L", "2. Frigider Arctic 300 L", "Inlocuire termostat",
                          "Incarcare freon", "Freon R600a 420 g"})
        EXPECT_TRUE(text.contains(s)) << s << "\n" << text.toStdString();
    EXPECT_EQ(text.count("Termostat frigider"), 2) << text.toStdString();
    // each line's materials before its labour
    EXPECT_LT(text.indexOf("Freon R600a 420 g"), text.indexOf("Incarcare freon")) << text.toStdString();
    EXPECT_EQ(text.count("Manopera"), 2) << text.toStdString();
}

namespace {
// The consignment-note windows as the sheet hands its key over.
class NotesStandIn : public Form, public ConsignmentNotes {
public:
    NotesStandIn() : Form("frmNotesStandIn") {}
    void runEntry(const QString& caption, const DocumentLineRef& doc) override {
        ran << caption + " " + doc.tipDoc + " " + doc.nrDoc;
    }
    QStringList ran;
};
} // namespace

// The courier entries of the sheet: none runs over a pending line; both Fan
// Courier sends refuse it with the sheet's own text ("Tastati Comit sau
// RollBack..": the lines only, a header being edited does not stop them); the
// two older Fan Courier entries stay out of the menu and run on the sheet.
TEST_F(ServiceDocTest, CourierEntriesOfTheSheet) {
    const QString nr = sheetWithWork();
    auto& w = sheet();
    test::WindowStandIns standIns;
    NotesStandIn notes;
    standIns.put(win::TfrmAWB_Vizualizare_Gen, [&notes] { return static_cast<Form*>(&notes); });
    const QStringList menu = w.menuCaptions();
    EXPECT_TRUE(menu.contains("AWB FanCourier - Trimite"));
    for (const char* hidden : {"AWB FanCurier -Trimite (Vechi)", "AWB FanCurier -Print"})
        EXPECT_FALSE(menu.contains(hidden)) << hidden;
    // a line being edited
    w.lines().edit();
    w.lines().setValue("detaliu_text", QString("in lucru"));
    dialogs.messages.clear();
    w.runMenuItem("AWB FanCourier - Trimite");
    EXPECT_TRUE(w.runHiddenCourierEntry("AWB FanCurier -Trimite (Vechi)"));
    w.runMenuItem("AWB DPD - Trimite");
    EXPECT_EQ(dialogs.messages, (QStringList{"Tastati Comit sau RollBack..", "Tastati Comit sau RollBack..",
                                             "Tastati Commit sau RollBack"}));
    EXPECT_TRUE(notes.ran.isEmpty());
    w.lines().cancel();
    // a header being edited stops the other entries, not the Fan Courier send
    w.header().edit();
    w.header().setValue("obs_txt", QString("in lucru"));
    dialogs.messages.clear();
    w.runMenuItem("AWB DPD - Trimite");
    EXPECT_EQ(dialogs.messages, QStringList{"Tastati Commit sau RollBack"});
    EXPECT_TRUE(notes.ran.isEmpty());
    ASSERT_TRUE(w.runMenuItem("AWB FanCourier - Trimite"));
    EXPECT_EQ(notes.ran, QStringList{"AWB FanCourier - Trimite RepServ " + nr});
    notes.ran.clear();
    w.header().cancel();
    w.lines().edit();
    w.lines().setValue("detaliu_text", QString("in lucru"));
    // the print of the sheet's notes does not wait for the line
    EXPECT_TRUE(w.runHiddenCourierEntry("AWB FanCurier -Print"));
    w.lines().cancel();
    ASSERT_TRUE(w.runMenuItem("AWB FanCourier - Trimite"));
    EXPECT_TRUE(w.runHiddenCourierEntry("AWB FanCurier -Trimite (Vechi)"));
    EXPECT_FALSE(w.runHiddenCourierEntry("AWB DPD - Trimite"));
    EXPECT_EQ(notes.ran, (QStringList{"AWB FanCurier -Print RepServ " + nr, "AWB FanCourier - Trimite RepServ " + nr,
                                      "AWB FanCurier -Trimite (Vechi) RepServ " + nr}));
}

// A material without a sale price would be invoiced and estimated at 0 lei:
// before the line's invoice and before its estimate the operator reads which
// ones and decides; "Nu" writes and prints nothing, "Da" goes on.
TEST_F(ServiceDocTest, AMaterialWithoutASalePriceIsNamedBeforeTheInvoiceAndTheEstimate) {
    printToPdf();
    const QString nr = sheetWithWork();
    db().execCommand("update articol set pret_vanz_lei = null where articol = 'Termostat frigider'");
    // only what is invoiced counts: line 2's thermostats are not invoiced
    EXPECT_EQ(scalar("select string_agg(scv || ' ' || articol, ', ') from "
                     "o_service_componente_fara_pret(current_date, 'RepServ', :n, null)",
                     {{"n", nr}}),
              "1 Termostat frigider");
    auto& w = sheet();
    const QString question = "Urmatoarele materiale sau manopere nu au pret de vanzare si apar pe factura cu 0 lei: "
                             "Termostat frigider.\nEmiteti factura?";
    auto invoices = [&] {
        return scalar("select count(*) from doc where tip_doc = 'FactCI' and nr_doc_baza = :n", {{"n", nr}});
    };
    w.lines().locate("scv", 1);
    dialogs.answers.enqueue(false);
    EXPECT_FALSE(w.runMenuItem("Emitere Factura") && invoices() != "0");
    EXPECT_EQ(dialogs.questions, QStringList{question});
    EXPECT_EQ(invoices(), "0");
    dialogs.answers.enqueue(true);
    ASSERT_TRUE(w.runMenuItem("Emitere Factura"));
    EXPECT_EQ(invoices(), "1");
    EXPECT_EQ(scalar("select string_agg(articol || ' x ' || pret::numeric(12,2), ' | ' order by scv) from doc_poz "
                     "where tip_doc = 'FactCI' and nr_doc = (select nr_doc from doc where tip_doc = 'FactCI' and "
                     "nr_doc_baza = :n)",
                     {{"n", nr}}),
              "Termostat frigider x 0.00 | Inlocuire termostat x 90.00");

    // the estimate of the line
    dialogs.questions.clear();
    w.linesGrid().grid().setSelectedRows({0});
    dialogs.answers.enqueue(false);
    w.runCommand("Listare Deviz");
    EXPECT_EQ(dialogs.questions, QStringList{"Urmatoarele materiale sau manopere nu au pret de vanzare si apar in "
                                             "deviz cu 0 lei: Termostat frigider.\nListati devizul?"});
    EXPECT_TRUE(printed.isEmpty());
    dialogs.answers.enqueue(true);
    ASSERT_TRUE(w.runCommand("Listare Deviz"));
    ASSERT_EQ(printed.size(), 1);
    // priced again: no question
    db().execCommand("update articol set pret_vanz_lei = 95.5 where articol = 'Termostat frigider'");
    dialogs.questions.clear();
    ASSERT_TRUE(w.runCommand("Listare Deviz"));
    EXPECT_TRUE(dialogs.questions.isEmpty());
    EXPECT_EQ(printed.size(), 2);
    TfrmProdReparatiiInService::setReportRunner(nullptr);
}

// The invoice the database writes for a repair sheet's line ("Emitere
// Factura") and for a metered device's reading carries its partner's
// defaults as the invoice editor's pick of the same partner gives them,
// column by column: the currency and rate, the receivable account (the
// partner's own, else the company's rule), the due date from its term, its
// default bank account, the delegate and transport, the agent. One row per
// partner: a term without an account or bank of its own (30 days: due
// 30 days after today, 4111), one with its own account, bank, delegate and
// agent, one billed in euro (the lei prices at the rate of the day). Each
// invoice has its debit account in the accounting note.
TEST_F(ServiceDocTest, GeneratedInvoicesCarryThePartnersDefaultsAsTheEditorsPick) {
    db().execScript(R"(
insert into conta (conts, conta, moneda, den_conta) values ('4111', '4111.ALFA', 'Lei', 'Clienti ALFA')
  on conflict do nothing;
update part_mon_conta set conts_client = '4111', conta_client = '4111.ALFA'
 where partener = 'ALFA CONSTRUCT SRL' and moneda = 'Lei';
update partener set nr_zile_scadenta_default = 15, delegat_nume_default = 'Vasile Marin',
       delegat_ci_serie_default = 'BV', delegat_ci_nr_default = '112233', transport_nr_default = 'BV-10-ALF',
       comisionar_default = 'QIR'
 where partener = 'ALFA CONSTRUCT SRL';
update partener set nr_zile_scadenta_default = 10 where partener = 'EUROLEASING IFN SA';
insert into partener_banca (partener, banca, cont_banca, moneda, da_nu_implicit)
values ('EUROLEASING IFN SA', 'ING Bank', 'RO12INGB0000999912345678', 'EUR', true) on conflict do nothing;
insert into curs (data_curs, moneda, curs_bnr) values (current_date, 'EUR', 5) on conflict (data_curs, moneda)
  do update set curs_bnr = 5;
insert into obiect_urm_chelt (nr_obiect, tip_obiect_urm_chelt, magazie) values ('AP-ANT', 'Aparate cu contor', 'MP');
)");
    const QStringList columns{"moneda",        "curs",           "conts_doc",         "conta_doc",
                              "conts_doc_tva", "conta_doc_tva",  "data_scadenta",     "banca",
                              "cont_banca",    "delegat_nume",   "delegat_ci_serie",  "delegat_ci_nr",
                              "transport_nr",  "comisionar",     "proc_penaliz_intirziere"};
    auto header = [&](const QString& nr) {
        QStringList out;
        for (const QString& c : columns)
            out << c + "=" + scalar(QString("select %1::text from doc where data_doc = current_date and tip_doc = "
                                            "'FactCI' and nr_doc = :n")
                                        .arg(c),
                                    {{"n", nr}});
        return out;
    };
    struct Row {
        const char* partener;
        const char* conta; // the receivable account expected
        int zile;
        const char* cont_banca;
        const char* moneda;
        const char* linie; // the repair line's first invoice line as written
    };
    const std::vector<Row> rows{
        {"HOLDING TRANSILVANIA SA", "4111", 30, "", "Lei", "Termostat frigider 1.00 x 95.50"},
        {"ALFA CONSTRUCT SRL", "4111.ALFA", 15, "RO24BTRL0080123456789012", "Lei", "Termostat frigider 1.00 x 95.50"},
        {"EUROLEASING IFN SA", "4111.EUR", 10, "RO12INGB0000999912345678", "EUR", "Termostat frigider 1.00 x 19.10"},
    };
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.partener);
        // the repair sheet's line 1, invoiced from the sheet's menu
        const QString nr = sheetWithWork();
        db().execCommand("update doc set partener = :p where tip_doc = 'RepServ' and nr_doc = :n",
                         {{"p", r.partener}, {"n", nr}});
        auto& w = sheet();
        ASSERT_TRUE(w.openDocument({today, "RepServ", nr}));
        w.lines().locate("scv", 1);
        ASSERT_TRUE(w.runMenuItem("Emitere Factura"));
        const QString fromSheet =
            scalar("select nr_doc from doc where tip_doc = 'FactCI' and nr_doc_baza = :n and scv = 1", {{"n", nr}});
        ASSERT_FALSE(fromSheet.isEmpty()) << dialogs.messages.join("; ").toStdString();
        EXPECT_EQ(scalar("select articol || ' ' || cant::numeric(12,2) || ' x ' || pret::numeric(12,2) from doc_poz "
                         "where tip_doc = 'FactCI' and nr_doc = :f and scv = 1",
                         {{"f", fromSheet}}),
                  r.linie);

        // the metered device's reading of today, invoiced
        db().execCommand("update obiect_urm_chelt set partener = :p where nr_obiect = 'AP-ANT'", {{"p", r.partener}});
        db().execScript(QString("insert into obiect_urm_chelt_contor (nr_obiect, nr_spira, data_citire) "
                                "values ('AP-ANT', 'S%1', current_date);"
                                "insert into obiect_urm_chelt_contor_det (nr_obiect, nr_spira, data_citire, scv, "
                                "articol, contor, cant_proba, pret_vanz_lei) values ('AP-ANT', 'S%1', current_date, "
                                "1, 'Termostat frigider', 2, 0, 95.5)")
                            .arg(++n));
        const QString fromReading =
            scalar("select o_generare_factci_din_citire_contor(current_date, '', 'AP-ANT')");
        ASSERT_FALSE(fromReading.isEmpty());

        // the invoice editor: a new invoice of today, the partner by its list (and, in euro, the currency by its list)
        auto& e = form<TfrmClientFacturiInterne_pg>();
        if (!e.isVisible()) e.showForm();
        e.show({today, "FactCI", "NU-EXISTA"}, OpenMode::Modeless);
        ASSERT_EQ(e.header().state(), DsState::Insert);
        e.header().setValue("nr_doc", QString("PICK%1").arg(n));
        e.header().setValue("moneda", "Lei");
        const QString partener = r.partener;
        lists[win::TfrmPartener] = [partener](Form& f) {
            auto& list = dynamic_cast<TCardListWindow&>(f);
            static_cast<TfrmPartener&>(list).setSearch(partener, "partener");
            list.cauta();
            list.pressOk();
            return f.result();
        };
        ASSERT_TRUE(e.runPicker(DocPart::Header, "partener")) << modalsShown.join(",").toStdString();
        if (QString(r.moneda) != "Lei") {
            const QString moneda = r.moneda;
            lists[win::TfrmMoneda] = [moneda](Form& f) {
                return chooseRow("moneda", moneda, dynamic_cast<TCodeListWindow&>(f).okButton()->text())(f);
            };
            ASSERT_TRUE(e.runPicker(DocPart::Header, "moneda"));
        }
        e.saveHeader();
        ASSERT_EQ(e.header().state(), DsState::Browse) << dialogs.messages.join("; ").toStdString();
        const QStringList picked = header(QString("PICK%1").arg(n));

        // column by column, with the values each row expects
        EXPECT_EQ(header(fromSheet), picked);
        EXPECT_EQ(header(fromReading), picked);
        EXPECT_TRUE(picked.contains("conta_doc=" + QString(r.conta))) << picked.join(", ").toStdString();
        EXPECT_TRUE(picked.contains("data_scadenta=" + today.addDays(r.zile).toString(Qt::ISODate)));
        EXPECT_TRUE(picked.contains("cont_banca=" + QString(r.cont_banca)));
        EXPECT_TRUE(picked.contains("moneda=" + QString(r.moneda)));
        // the accounting note has its debit account for each
        for (const QString& f : {fromSheet, fromReading})
            EXPECT_EQ(scalar("select count(*) from view_contab_client where tip_doc = 'FactCI' and nr_doc = :f "
                             "and (conts_doc is null or conta_doc is null)",
                             {{"f", f}}),
                      "0")
                << f.toStdString();
        destroyAllForms();
    }
    EXPECT_EQ(moneyViolations(db()), QStringList());
}
