// The consumption voucher editor and, through it, the document-editor family:
// the whole path of a voucher (create, lines by the pickers, save, discharge,
// print, cancel, delete), the guards, pickers, lock state and refusals as
// tables of cases, and discharge and cancellation against the ledger.
#include "StockFixture.h"
#include "app/windows/FrmMenuProductie.h"
#include "app/door/WindowRegistry.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "core/report/ReportEngine.h"
#include "app/families/CodeListWindow.h"
#include "stock/FrmBonConsum.h"
#include "stock/FrmBonConsumContare.h"
#include "stock/FrmImportDocPozBC.h"
#include "stock/FrmOfertaStocFIFO.h"
#include "masterdata/accounts/FrmConta.h"
#include "app/door/WindowContracts.h"
#include <QDateEdit>
#include "stock/StockWindows.h"
#include "stock/VoucherService.h"
#include "support/WindowStandIns.h"
#include "support/WindowFixture.h"
#include "support/PickRoad.h"
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <xlsxwriter.h>
#include "support/PdfText.h"
#include "support/SessionWait.h"

using namespace qir;
using namespace qir::test;

namespace {
const QDate d1(2026, 11, 2), d2(2026, 11, 3), d3(2026, 11, 4);

class BonConsumTest : public WindowTest<StockTest> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ts.profile().gNrZileCautare = 3650;
        ts.profile().gDaNuSchimbarePL = true;
        db().execScript("update magazie set gestionar = 'QIR', jurnal = 'Casa' where magazie = 'S1';"
                        "insert into com_int (com_int, den_comanda, loc) values ('CI1', 'Comanda 1', 'ATELIER') "
                        "on conflict do nothing;");
    }
    void TearDown() override {
        TfrmBonConsum::setReportRunner(nullptr);
        WindowTest::TearDown();
    }
    TfrmBonConsum& editor() {
        auto& w = form<TfrmBonConsum>();
        if (!w.isVisible()) w.showForm();
        return w;
    }
    // A code list where the operator clicks the row whose field has the
    // value and presses the list's own "Ok".
    std::function<int(Form&)> choose(const QString& field, const QString& value) {
        return [field, value](Form& f) {
            auto& l = dynamic_cast<TCodeListWindow&>(f);
            if (!l.ds().isActive() || l.ds().isEmpty()) { // lists that start empty: the operator's search
                l.ds().close();
                l.ds().setSql(QString("select * from %1").arg(quoteIdent(l.codeListSpec().table)));
                l.ds().open();
            }
            return chooseRow(field, value)(f);
        };
    }
    // A saved voucher on S1 with the given lines, the editor on it.
    DocumentKey voucher(const QString& nr, const std::vector<Linie>& linii, const QString& mag = "S1") {
        DocumentKey k = doc("BC", d3, nr, mag, linii);
        EXPECT_TRUE(editor().openDocument({k.dataDoc, k.tipDoc, k.nrDoc}));
        return k;
    }
    QString headerValue(const DocumentKey& k, const QString& col) {
        return scalar(QString("select %1::text from doc where data_doc = :d and tip_doc = 'BC' and nr_doc = :n")
                          .arg(quoteIdent(col)),
                      {{"d", k.dataDoc}, {"n", k.nrDoc}});
    }
};
} // namespace

// An operator's whole path: from the menu's entry to a printed, cancelled and deleted voucher.
TEST_F(BonConsumTest, CreateAddLinesDischargePrintCancelDelete) {
    receipt(d1, "R1", "S1", {{"A", "5", "10"}});
    // reached from the menu: the entry opens the editor with its search window
    const auto& table = TfrmMenuProductie::dispatchTable();
    const auto entry =
        std::find_if(table.begin(), table.end(), [](const MenuEntry& e) { return e.id == "Bon de Consum"; });
    ASSERT_NE(entry, table.end());
    EXPECT_EQ(entry->show, QStringList({win::TfrmBonConsum.className(), win::TfrmBonConsum_Cauta.className()}));
    for (const QString& w : entry->create) EXPECT_TRUE(WindowRegistry::has(w)) << w.toStdString();

    TfrmBonConsum& w = editor();
    w.newDocument();
    Dataset& h = w.header();
    EXPECT_EQ(h.asString("tip_doc"), "BC");
    EXPECT_EQ(h.asString("emitent"), "QIR");
    EXPECT_EQ(h.asString("moneda"), "Lei");
    EXPECT_TRUE(h.asBool("da_nu_contare"));
    EXPECT_FALSE(h.asBool("da_nu_nevoi_firma"));
    h.setValue("data_doc", d3);
    lists[win::TfrmMagazie] = choose("magazie", "S1");
    ASSERT_TRUE(w.runPicker(DocPart::Header, "magazie_sursa"));
    EXPECT_EQ(h.asString("cine_preda"), "QIR"); // the warehouse keeper
    EXPECT_EQ(h.asString("jurnal"), "Casa");
    w.saveHeader(); // numbered by the database
    const QString nr = h.asString("nr_doc");
    ASSERT_FALSE(nr.isEmpty());
    const DocumentKey k{d3, "BC", nr};

    // a line from the stock picker: the lot's article, price and accounts
    w.newLine();
    lists[win::TfrmStoc_curent_map] = chooseRow("articol", "A");
    // the "..." of the pending line's Scv cell, clicked with its editor open
    ASSERT_TRUE(clickCellButton(w.linesGrid(), w.linesGrid().grid().focusedRow(), "scv"));
    EXPECT_EQ(w.lines().asString("articol"), "A");
    w.lines().setValue("cant", Decimal::parse("3"));
    w.saveLine();
    EXPECT_EQ(scalar("select string_agg(scv || ' ' || articol || ' ' || cant::numeric(10,2) || ' ' || "
                     "pret::numeric(10,2), ';') from doc_poz where nr_doc = :n",
                     {{"n", nr}}),
              "1 A 3.00 10.00");

    // discharge as a whole: the lot gives 3, the voucher is stamped
    EXPECT_TRUE(w.runCommand("Operare Stoc"));
    EXPECT_EQ(takes(k, 1), QStringList({"R1/1=3"}));
    EXPECT_TRUE(total(k));
    EXPECT_FALSE(headerValue(k, "data_listare").isEmpty());
    EXPECT_FALSE(w.header().isNull("data_stoc")); // the header re-read

    // printed locally to PDF and read back
    QTemporaryDir dir;
    const QString pdf = dir.filePath("bc.pdf");
    TfrmBonConsum::setReportRunner([&](const report::Report& r, const report::ReportData& data) {
        report::writeReport(r, data, report::OutputFormat::Pdf, pdf);
    });
    EXPECT_TRUE(w.runCommand("Listare Bon Operat "));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("BON DE CONSUM")) << text.toStdString();
    EXPECT_TRUE(text.contains(nr)) << text.toStdString();
    EXPECT_TRUE(text.contains("30,00")) << text.toStdString(); // 3 x 10 from the lot
    EXPECT_TRUE(text.contains("Sursa")) << text.toStdString(); // the warehouse's name

    // the operated voucher cannot be deleted; cancelled, it can
    dialogs.answers.enqueue(true);
    EXPECT_FALSE(runGuarded([&] { w.deleteHeader(); }));
    EXPECT_EQ(scalar("select count(*) from doc where nr_doc = :n", {{"n", nr}}), "1");
    EXPECT_TRUE(w.runCommand("Anulare Operare Stoc"));
    EXPECT_FALSE(operated(k));
    EXPECT_TRUE(takes(k, 1).isEmpty());
    EXPECT_EQ(sold("R1", 1), "5");
    dialogs.answers.enqueue(true);
    EXPECT_TRUE(runGuarded([&] { w.deleteHeader(); }));
    EXPECT_EQ(scalar("select count(*) from doc where nr_doc = :n", {{"n", nr}}), "0");
    EXPECT_EQ(scalar("select count(*) from doc_poz where nr_doc = :n", {{"n", nr}}), "0");
}

// A lot chosen in the "Stoc curent" list after the operator narrowed it by
// its "Articol" cell, so that the list's first lot (the current one until
// then) is hidden: the row drawn as current, clicked, then "Ok", is the line's
// article and price, and the discharge takes from that lot.
TEST_F(BonConsumTest, LotChosenInTheFilteredStockListIsTheLinesAndTheDischargesLot) {
    receipt(d1, "R1", "S1", {{"A", "5", "4.35"}});
    receipt(d1, "R2", "S1", {{"B", "5", "20"}});
    TfrmBonConsum& w = editor();
    w.newDocument();
    Dataset& h = w.header();
    h.setValue("data_doc", d3);
    lists[win::TfrmMagazie] = choose("magazie", "S1");
    ASSERT_TRUE(w.runPicker(DocPart::Header, "magazie_sursa"));
    w.saveHeader();
    const DocumentKey k{d3, "BC", h.asString("nr_doc")};

    w.newLine();
    QString shownFirst; // the article of the list's current row before the filter
    lists[win::TfrmStoc_curent_map] = [&](Form& f) {
        QCoreApplication::processEvents(); // the list shows what its data read
        auto& list = dynamic_cast<TQueryWindow&>(f);
        grid::GridWidget& g = list.gridWidget();
        shownFirst = list.ds().asString("articol");
        const int art = g.grid().columnIndex("articol");
        QLineEdit* cell = g.filterRowEditor(g.model().modelColumn(art));
        EXPECT_NE(cell, nullptr);
        if (!cell) return int(QDialog::Rejected);
        QTest::keyClicks(cell, "B");
        // the first row left is drawn as current: the operator clicks it and presses "Ok"
        EXPECT_EQ(g.grid().cell(g.grid().focusedRow(), art).asString(), "B");
        EXPECT_TRUE(clickRow(g, "articol", "B"));
        EXPECT_TRUE(pressListOk(f));
        return f.result();
    };
    ASSERT_TRUE(clickCellButton(w.linesGrid(), w.linesGrid().grid().focusedRow(), "scv"));
    EXPECT_EQ(shownFirst, "A"); // the lot the filter hid
    EXPECT_EQ(w.lines().asString("articol"), "B");
    EXPECT_EQ(w.lines().asDecimal("pret"), Decimal::parse("20"));
    w.lines().setValue("cant", Decimal::parse("1"));
    w.saveLine();

    EXPECT_TRUE(w.runCommand("Operare Stoc"));
    EXPECT_EQ(takes(k, 1), QStringList({"R2/1=1"}));
    EXPECT_EQ(sold("R1", 1), "5");
    EXPECT_EQ(sold("R2", 1), "4");
    EXPECT_TRUE(ledgerViolations().isEmpty()) << ledgerViolations().join("\n").toStdString();
}

// The operated voucher's print carries the retail side of each lot: pieces
// per unit (1 when the article has none), pieces, the retail price of the
// voucher's stamp year (the year's price before the new one applies, the
// new one from its date, the article's when the year has none) and value.
TEST_F(BonConsumTest, OperatedPrintCarriesTheRetailPricesOfTheStampYear) {
    receipt(d1, "RRA", "S1", {{"A", "10"}, {"B", "10"}});
    const DocumentKey k = doc("BC", d3, "BCRA", "S1", {{"A", "2"}, {"B", "3"}});
    ASSERT_FALSE(scad(k));
    db().execScript("update articol set pret_amanunt = 99, nr_timbre_pe_serie = null where articol = 'A';"
                    "update articol set pret_amanunt = 4, nr_timbre_pe_serie = 5 where articol = 'B';"
                    "insert into kz_preturi_filatelice (articol, an_filatelic, pret_amanunt_an_filatelic, "
                    "pret_amanunt_nou, data_aplicare_pret) values ('A', '2026', 7, 8, '2026-11-05'), "
                    "('B', '2025', 1, 1, null);");
    TfrmBonConsum& w = editor();
    ASSERT_TRUE(w.openDocument(k));
    QTemporaryDir dir;
    const QString pdf = dir.filePath("operat.pdf");
    QString rows;
    TfrmBonConsum::setReportRunner([&](const report::Report& r, const report::ReportData& data) {
        EXPECT_EQ(r.name, "BonOperat");
        Dataset& ds = w.dsDoc_poz_listare_pret();
        rows.clear();
        for (ds.first(); !ds.eof(); ds.next())
            rows +=
                QString("%1 %2 %3 %4 %5;")
                    .arg(ds.asString("articol"), ds.value("nr_timbre_pe_serie").asString(),
                         ds.value("nr_bucati").asString(), ds.value("pret_amanunt").asDecimal().rounded(2).toString(),
                         ds.value("valoare_amanunt").asDecimal().rounded(2).toString());
        report::writeReport(r, data, report::OutputFormat::Pdf, pdf);
    });
    struct Case {
        const char* name;
        const char* setup;
        const char* rows;
        const char* total;
    };
    const Case cases[] = {
        {"before the new price applies", "", "A 1 2 7.00 14.00;B 5 15 4.00 12.00;", "26,00"},
        {"from the new price's date",
         "update kz_preturi_filatelice set data_aplicare_pret = '2026-11-04' "
         "where articol = 'A'",
         "A 1 2 8.00 16.00;B 5 15 4.00 12.00;", "28,00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.setup) db().execCommand(c.setup);
        EXPECT_TRUE(w.runCommand("Listare Bon Operat "));
        EXPECT_EQ(rows, c.rows);
        const QString text = pdfText(pdf);
        for (const char* t : {"Pret am.", "Val. am.", "Nr.buc", c.total})
            EXPECT_TRUE(text.contains(t)) << t << "\n" << text.toStdString();
    }
    EXPECT_TRUE(ledgerViolations().isEmpty());
}

// The unoperated voucher prints its lines and stamps the first printing once.
TEST_F(BonConsumTest, UnoperatedPrintListsTheLinesAndStampsTheListingOnce) {
    const DocumentKey k = voucher("BCP1", {{"A", "2"}, {"B", "7"}});
    QTemporaryDir dir;
    const QString pdf = dir.filePath("neoperat.pdf");
    TfrmBonConsum::setReportRunner([&](const report::Report& r, const report::ReportData& data) {
        EXPECT_EQ(r.name, "BonConsumNeoperat");
        report::writeReport(r, data, report::OutputFormat::Pdf, pdf);
    });
    EXPECT_TRUE(editor().runCommand("Print"));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("NEOPERAT IN STOC")) << text.toStdString();
    EXPECT_TRUE(text.contains("BCP1")) << text.toStdString();
    EXPECT_TRUE(text.contains("Total pozitii: 2")) << text.toStdString();
    const QString first = headerValue(k, "data_listare");
    EXPECT_FALSE(first.isEmpty());
    db().execCommand("update doc set data_listare = '2026-01-01' where nr_doc = 'BCP1'");
    editor().refreshHeader();
    EXPECT_TRUE(editor().runCommand("Print"));
    EXPECT_EQ(headerValue(k, "data_listare"), "2026-01-01 00:00:00"); // kept: the first printing
}

// Commands, the menu, opening another voucher and closing, over a pending
// header or line: refused with the kind's text, the edit kept.
TEST_F(BonConsumTest, GuardsRefuseOverPendingEditsWithTheKindsTexts) {
    voucher("BCG1", {{"A", "1"}});
    doc("BC", d3, "BCG2", "S1", {});
    struct Case {
        const char* pending; // "header" or "line"
        const char* action;
        QString text;
    };
    const QString guard = "Tastati Commit sau RollBack";
    const QString closing = "Apasati Commit sau RollBack..";
    const std::vector<Case> cases = {
        {"header", "Operare Stoc", guard},
        {"line", "Operare Stoc", guard},
        {"header", "Print", guard},
        {"line", "Cautare", guard},
        {"header", "menu", guard},
        {"line", "menu", guard},
        {"header", "open", guard},
        {"line", "open", guard},
        {"header", "close", closing},
        {"line", "close", closing}, // a pending line holds the window too
        {"line", " BC (WebService) ", "Tastati Comit sau RollBack.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pending) + " / " + c.action);
        TfrmBonConsum& w = editor();
        ASSERT_TRUE(w.openDocument({d3, "BC", "BCG1"}));
        if (QString(c.pending) == "header") {
            w.header().edit();
            w.header().setValue("obs_txt", "pending");
        } else {
            w.lines().edit();
            w.lines().setValue("cant", Decimal::parse("9"));
        }
        dialogs.messages.clear();
        const QString action = c.action;
        if (action == "menu")
            w.runMenuItem("Stergere Pozitii Bon");
        else if (action == "open")
            EXPECT_FALSE(w.openDocument({d3, "BC", "BCG2"}));
        else if (action == "close") {
            w.close();
            EXPECT_TRUE(w.isVisible());
        } else
            w.runCommand(action);
        EXPECT_EQ(dialogs.messages, QStringList({c.text}));
        EXPECT_EQ(w.header().asString("nr_doc"), "BCG1");
        EXPECT_TRUE(w.hasPendingEdits());
        w.cancelHeader();
    }
    EXPECT_EQ(scalar("select count(*) from doc_poz where nr_doc = 'BCG1'"), "1"); // nothing deleted
    EXPECT_FALSE(operated({d3, "BC", "BCG1"}));
}

// The refusals of the voucher's commands, in the kind's order and texts;
// nothing is written after a refusal.
TEST_F(BonConsumTest, RefusalsOfTheCommands) {
    receipt(d1, "R1", "S1", {{"A", "10"}});
    struct Case {
        const char* name;
        std::function<void()> setup; // the voucher BCR is current
        const char* command; // "menu:" prefix for menu items
        QString text;
    };
    const std::vector<Case> cases = {
        {"offer on a fully operated voucher",
         [this] {
             scad({d3, "BC", "BCR"});
         },
         "Operare Stoc cu Oferta", "Document operat total in stoc"},
        {"offer on a cancelled voucher",
         [this] { db().execCommand("update doc set data_anulare = now() where nr_doc = 'BCR'"); },
         "Operare Stoc cu Oferta", "Document anulat, nu se opereaza in stoc"},
        {"offer without a warehouse",
         [this] { db().execCommand("update doc set magazie_sursa = null where nr_doc = 'BCR'"); },
         "Operare Stoc cu Oferta", "Magazie necompletata, nu se opereaza in stoc"},
        {"cancel of an unoperated voucher", [] {}, "Anulare Operare Stoc",
         "Operatiune refuzata! Bonul nu este operat)"},
        {"cancel before the accounting threshold",
         [this] {
             scad({d3, "BC", "BCR"});
             ts.profile().gDataPragDoc = QDate::currentDate().addDays(1);
         },
         "Anulare Operare Stoc", "Operatiune refuzata! Data operarii anterioara perioadei contabile"},
        {"delete of the lines of an operated voucher",
         [this] {
             scad({d3, "BC", "BCR"});
         },
         "menu:Stergere Pozitii Bon", "Anulati operarea Bonului si apoi lansati functia de stergere!"},
        {"import into a voucher with lines", [] {}, "menu:Import din Excel Bon",
         "Pentru import, BC nu trebuie sa aiba deja pozitii!"},
        {"associated products without an internal order", [] {}, "menu:Produse asociate",
         "Nu ati asociat com_int pe bonul de consum"},
        {"operated listing of an unoperated voucher", [] {}, "Listare Bon Operat ", "Bon neoperat in stoc!"},
        {"web print without templates", [this] { editor().webTemplates()->clear(); }, " BC (WebService) ",
         "Nu aveti nici un tipizat pentru raport!"},
        {"discharge past the stock", [this] { db().execCommand("update doc_poz set cant = 25 where nr_doc = 'BCR'"); },
         "Operare Stoc", "Stoc insuficient la pozitia 1 (A)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        voucher("BCR", {{"A", "4"}});
        c.setup();
        editor().refreshHeader();
        const QString before = scalar("select count(*) || '/' || coalesce(sum(s.cant), 0) from doc_poz p "
                                      "left join doc_poz_stoc s on s.nr_doc_e = p.nr_doc and s.scv_e = p.scv "
                                      "where p.nr_doc = 'BCR'");
        dialogs.messages.clear();
        const QString cmd = c.command;
        if (cmd.startsWith("menu:"))
            editor().runMenuItem(cmd.mid(5));
        else
            editor().runCommand(cmd);
        EXPECT_EQ(dialogs.messages, QStringList({c.text}));
        EXPECT_EQ(scalar("select count(*) || '/' || coalesce(sum(s.cant), 0) from doc_poz p "
                         "left join doc_poz_stoc s on s.nr_doc_e = p.nr_doc and s.scv_e = p.scv "
                         "where p.nr_doc = 'BCR'"),
                  before);
        EXPECT_FALSE(modalsShown.contains(win::TfrmOfertaStocFIFO.className()));
        ts.profile().gDataPragDoc = QDate();
        destroyAllForms();
        db().execScript("select o_stoc_scad_anul(data_doc, tip_doc, nr_doc) from doc "
                        "where nr_doc = 'BCR' and data_stoc is not null; delete from doc where nr_doc = 'BCR';");
    }
}

// "Operare Stoc" stamps the listing date even when the discharge failed.
TEST_F(BonConsumTest, FailedDischargeStampsTheListingAndWritesNoTake) {
    const DocumentKey k = voucher("BCF", {{"A", "3"}}); // no stock at all
    editor().runCommand("Operare Stoc");
    EXPECT_EQ(dialogs.messages, QStringList({"Stoc insuficient la pozitia 1 (A)"}));
    EXPECT_FALSE(operated(k));
    EXPECT_TRUE(takes(k, 1).isEmpty());
    EXPECT_EQ(headerValue(k, "data_listare").left(10), QDate::currentDate().toString("yyyy-MM-dd"));
}

// A voucher made for a handover note: "Operare Stoc" prices the note's line
// at what the voucher took per unit and says so (the discharge is never
// reported as "nothing operated"); "Actualizare preturi pe NP" says what it
// did, also when there is nothing to do.
TEST_F(BonConsumTest, DischargePricesTheHandoverNoteAndSaysWhatHappened) {
    receipt(d1, "R1", "S1", {{"A", "10", "2.5"}});
    doc("NP", d2, "NP1", "S1", {{"B", "2", "40"}});
    const DocumentKey k = doc("BC", d3, "BCN", "S1", {{"A", "3", "0", "NP1", 1, "NP", d2}});
    ASSERT_TRUE(editor().openDocument({k.dataDoc, k.tipDoc, k.nrDoc}));
    editor().runCommand("Operare Stoc");
    EXPECT_EQ(dialogs.messages, QStringList({"S-au actualizat preturile pe NP la 1 pozitii"}));
    EXPECT_TRUE(operated(k));
    EXPECT_EQ(scalar("select trim_scale(pret)::text from doc_poz where nr_doc = 'NP1'"), "3.75"); // 3 x 2.5 / 2
    dialogs.messages.clear();
    EXPECT_TRUE(editor().runMenuItem("Actualizare preturi pe NP"));
    EXPECT_EQ(dialogs.messages, QStringList({"S-au actualizat preturile pe NP la 1 pozitii"}));
    // an unoperated voucher and one without note lines: nothing, and the reason
    const struct {
        const char* nr;
        std::vector<Linie> linii;
        const char* text;
    } cases[] = {
        {"BCU",
         {{"A", "1", "0", "NP1", 1, "NP", d2}},
         "Bonul nu este operat in stoc; preturile pe NP nu s-au actualizat"},
        {"BCX", {{"A", "1"}}, "Bonul nu are pozitii din note de predare; nu s-a actualizat niciun pret pe NP"},
    };
    for (const auto& c : cases) {
        const DocumentKey v = doc("BC", d3, c.nr, "S1", c.linii);
        ASSERT_TRUE(editor().openDocument({v.dataDoc, v.tipDoc, v.nrDoc}));
        dialogs.messages.clear();
        EXPECT_TRUE(editor().runMenuItem("Actualizare preturi pe NP"));
        EXPECT_EQ(dialogs.messages, QStringList({c.text}));
    }
    EXPECT_EQ(scalar("select trim_scale(pret)::text from doc_poz where nr_doc = 'NP1'"), "3.75");
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("\n").toStdString();
}

// A period closed by the lock dates: the database refuses, nothing is taken.
TEST_F(BonConsumTest, ClosedPeriodRefusesTheDischarge) {
    receipt(d1, "R1", "S1", {{"A", "10"}});
    const DocumentKey k = voucher("BCL", {{"A", "3"}});
    db().execCommand("update aplicatie set data_co = :d where aplicatie = 'Contabilitate'", {{"d", d3}});
    editor().runCommand("Operare Stoc");
    EXPECT_EQ(dialogs.messages, QStringList({"Data document anterioara perioadei contabile!"}));
    EXPECT_FALSE(operated(k));
    EXPECT_EQ(sold("R1", 1), "10");
}

// Two operators discharge the same voucher: the second gets a clear message
// and the ledger holds the voucher's quantity once.
TEST_F(BonConsumTest, SecondDischargeOfTheSameVoucherIsRefused) {
    receipt(d1, "R1", "S1", {{"A", "10"}});
    const DocumentKey k = voucher("BCC", {{"A", "4"}});
    auto other = newConnection();
    EXPECT_FALSE(scad(k, other.get())); // the other operator wins
    editor().runCommand("Operare Stoc"); // this editor still shows it unoperated
    EXPECT_EQ(dialogs.messages, QStringList({"Document operat total in stoc"}));
    EXPECT_EQ(takes(k, 1), QStringList({"R1/1=4"}));
    EXPECT_EQ(sold("R1", 1), "6");
    EXPECT_FALSE(editor().header().isNull("data_stoc"));
}

// Header and line pickers: only "Ok" changes the row; refusals open nothing.
TEST_F(BonConsumTest, PickersCopyOnOkOnly) {
    voucher("BCK", {{"A", "1"}});
    struct Case {
        DocPart part;
        const char* field;
        KeyOf<PickList> list;
        bool ok;
        QString expect; // "field=value;..." of the row after the pick
        QString message;
        bool profileMayChangePL = true;
    };
    const std::vector<Case> cases = {
        {DocPart::Header, "magazie_sursa", win::TfrmMagazie, true, "magazie_sursa=S2;jurnal=;cine_preda="},
        {DocPart::Header, "magazie_sursa", win::TfrmMagazie, false, "magazie_sursa=S1"},
        {DocPart::Header, "com_int", win::TfrmCom_int, true, "com_int=CI1;loc=ATELIER"},
        {DocPart::Header, "bsi", win::TfrmBSI, true, "bsi=P1"},
        {DocPart::Header, "eu_punct_lucru", win::TfrmEu_punct_lucru, true,
         "eu_punct_lucru=", "Nu sunteti un emitent cu drept de schimbare punct de lucru pe document", false},
        {DocPart::Header, "activitate", win::TfrmActivitate, true, "activitate=Productie"},
        {DocPart::Lines, "com_int", win::TfrmCom_int, true, "com_int=CI1;loc=ATELIER"},
        {DocPart::Lines, "um", win::TfrmUm, false, "um="},
    };
    const QHash<QString, std::pair<QString, QString>> rowOf = {
        {win::TfrmMagazie.className(), {"magazie", "S2"}},
        {win::TfrmCom_int.className(), {"com_int", "CI1"}},
        {win::TfrmBSI.className(), {"bsi", "P1"}},
        {win::TfrmEu_punct_lucru.className(), {"eu_punct_lucru", "x"}},
        {win::TfrmUm.className(), {"um", "BUC"}},
        {win::TfrmActivitate.className(), {"activitate", "Productie"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + (c.ok ? " ok" : " cancelled"));
        TfrmBonConsum& w = editor();
        ts.profile().gDaNuSchimbarePL = c.profileMayChangePL;
        modalsShown.clear();
        dialogs.messages.clear();
        const auto row = rowOf.value(c.list.className());
        lists[c.list] = c.ok ? choose(row.first, row.second) : [](Form&) { return int(QDialog::Rejected); };
        runGuarded([&] { w.runPicker(c.part, c.field); });
        Dataset& ds = c.part == DocPart::Header ? w.header() : w.lines();
        QStringList got;
        for (const QString& pair : c.expect.split(';')) {
            const QString f = pair.section('=', 0, 0);
            got << f + "=" + ds.asString(f);
        }
        EXPECT_EQ(got.join(';'), c.expect);
        EXPECT_EQ(ds.isEditing(), c.ok && c.message.isEmpty());
        EXPECT_EQ(dialogs.messages, c.message.isEmpty() ? QStringList() : QStringList({c.message}));
        if (c.message.startsWith("Nu sunteti")) EXPECT_TRUE(modalsShown.isEmpty()); // the list never opens
        w.cancelHeader();
    }
}

// The date pickers beside "*Data" and "Inchidere ": they show today until
// used; a pick puts the header in edit with the date (a saved voucher and a
// new one alike); without a voucher nothing changes. Other dates have none.
TEST_F(BonConsumTest, DatePickersPutTheHeaderInEditAndCopyTheDate) {
    TfrmBonConsum& w = editor();
    for (const char* f : {"data_doc", "data_sf"}) {
        ASSERT_NE(w.datePicker(f), nullptr) << f;
        EXPECT_EQ(w.datePicker(f)->date(), QDate::currentDate());
    }
    for (const char* f : {"data_stoc", "data_listare", "nr_doc"}) EXPECT_EQ(w.datePicker(f), nullptr) << f;

    w.openFrom(QDate(2099, 1, 1)); // an empty list: no voucher to take the date
    EXPECT_FALSE(w.pickDate("data_sf", d2));
    EXPECT_FALSE(w.header().isEditing());

    const DocumentKey k = voucher("BCD", {});
    const struct {
        const char* field;
        QDate date;
    } picks[] = {{"data_sf", d2}, {"data_doc", d1}};
    for (const auto& p : picks) {
        SCOPED_TRACE(p.field);
        w.datePicker(p.field)->setDate(p.date); // as the operator's calendar does
        EXPECT_TRUE(w.header().isEditing());
        EXPECT_EQ(w.header().asDate(p.field), p.date);
        EXPECT_EQ(w.datePicker(p.field)->date(), p.date);
    }
    w.saveHeader();
    EXPECT_EQ(scalar("select data_doc || ' ' || data_sf from doc where nr_doc = 'BCD'"), "2026-11-02 2026-11-03");
    EXPECT_EQ(w.header().asString("nr_doc"), "BCD"); // re-keyed on the new date
    (void)k;

    w.newDocument(); // a new voucher takes it as well
    ASSERT_TRUE(w.pickDate("data_doc", d3));
    EXPECT_EQ(w.header().asDate("data_doc"), d3);
    w.cancelHeader();
}

// The posting proposal: the "..." of `conts` offers the expense accounts only
// and copies the account pair into the current line; the filter goes away
// whatever the answer. The post-calculation window picks from the lists of
// the editor's own pickers: the header's order and location, each line's
// order, location and cost group. Both work on their own rows of the voucher
// and post them when they close; the editor shows what they wrote.
TEST_F(BonConsumTest, PostingProposalAndPostCalculationChangeTheVouchersRows) {
    voucher("BCX", {{"A", "1"}, {"B", "2"}});
    TfrmBonConsum& w = editor();
    ASSERT_TRUE(w.lines().locate("scv", 2));
    QStringList offered;
    bool accept = false;
    lists[win::TfrmConta] = [&](Form& f) {
        auto& l = dynamic_cast<TCodeListWindow&>(f);
        offered.clear();
        const int n = l.grid().rowCount();
        for (int r = 0; r < n; ++r) offered << l.ds().valueAt(l.grid().datasetRow(r), "conts").asString();
        return accept ? chooseRow("conta", "602.01")(f) : int(QDialog::Rejected);
    };
    lists[win::TfrmPropunere_ContareBC] = [&](Form& f) {
        auto& p = static_cast<TfrmPropunere_ContareBC&>(f);
        Dataset& lines = p.dsDoc_Poz();
        EXPECT_FALSE(p.pickAccount()); // cancelled: nothing changes
        EXPECT_FALSE(lines.isEditing());
        EXPECT_FALSE(offered.isEmpty());
        for (const QString& c : offered) EXPECT_TRUE(c.startsWith("60")) << c.toStdString();
        EXPECT_EQ(form<TfrmConta>().vContsCondition(), 0); // the filter taken off
        accept = true;
        EXPECT_TRUE(p.pickAccount());
        EXPECT_EQ(lines.asString("conts") + "/" + lines.asString("conta"), "602/602.01");
        EXPECT_EQ(lines.asInt("scv"), 2); // the editor's current line
        return int(QDialog::Rejected); // closed with the line pending: posted
    };
    modalsShown.clear();
    EXPECT_TRUE(w.runCommand("Propunere Contare"));
    EXPECT_EQ(modalsShown, QStringList({win::TfrmPropunere_ContareBC.className(), win::TfrmConta.className(),
                                        win::TfrmConta.className()}));
    EXPECT_EQ(scalar("select scv || ':' || coalesce(conts, '-') || '/' || coalesce(conta, '-') from doc_poz "
                     "where nr_doc = 'BCX' order by scv desc limit 1"),
              "2:602/602.01");
    EXPECT_EQ(w.lines().asInt("scv"), 2);
    EXPECT_EQ(w.lines().asString("conts") + "/" + w.lines().asString("conta"), "602/602.01"); // re-read

    lists[win::TfrmCom_int] = choose("com_int", "CI1");
    lists[win::TfrmGr_Chelt_Ven_Postc] = choose("gr_chelt_ven_postc", "MATERIALE");
    lists[win::TfrmPostcalcul_BC] = [&](Form& f) {
        auto& pc = static_cast<TfrmPostcalcul_BC&>(f);
        EXPECT_TRUE(pc.pickHeader("com_int"));
        EXPECT_EQ(pc.dsDoc().asString("com_int") + "/" + pc.dsDoc().asString("loc"), "CI1/ATELIER");
        EXPECT_TRUE(pc.dsDoc_Poz().locate("scv", 1));
        EXPECT_TRUE(pc.pickLine("com_int"));
        EXPECT_TRUE(pc.pickLine("gr_chelt_ven_postc"));
        pc.reject(); // the closing posts the line and the header
        EXPECT_FALSE(pc.dsDoc().isEditing() || pc.dsDoc_Poz().isEditing());
        EXPECT_EQ(scalar("select com_int || '/' || loc from doc where nr_doc = 'BCX'"), "CI1/ATELIER");
        return int(QDialog::Rejected);
    };
    EXPECT_TRUE(w.runCommand("Postcalcul"));
    EXPECT_EQ(scalar("select com_int || '/' || loc from doc where nr_doc = 'BCX'"), "CI1/ATELIER");
    EXPECT_EQ(scalar("select scv || ':' || com_int || '/' || loc || '/' || coalesce(gr_chelt_ven_postc, '-') "
                     "from doc_poz where nr_doc = 'BCX' and scv = 1"),
              "1:CI1/ATELIER/MATERIALE");
    EXPECT_EQ(w.header().asString("com_int") + "/" + w.header().asString("loc"), "CI1/ATELIER"); // re-read
    ASSERT_TRUE(w.lines().locate("scv", 1));
    EXPECT_EQ(w.lines().asString("gr_chelt_ven_postc"), "MATERIALE");
}

// Each of the two windows opens its own rows of the stored voucher: the
// editor's unsaved header and line edits are saved before (not lost), the
// editor's rows stay as they were while the window is open, and the editor
// shows the window's writes once it closes.
TEST_F(BonConsumTest, SatellitesWorkOnTheirOwnRowsAndTheEditorRereadsThem) {
    struct Case {
        const char* command;
        AnyWindowKey window;
        std::function<bool(TBonConsumSatellite&)> act; // the operator in the window
        const char* written; // header com_int | line 1 conts | line 1 com_int
    };
    const std::vector<Case> cases = {
        {"Propunere Contare", win::TfrmPropunere_ContareBC,
         [](TBonConsumSatellite& s) { return static_cast<TfrmPropunere_ContareBC&>(s).pickAccount(); }, "|602|"},
        {"Postcalcul", win::TfrmPostcalcul_BC,
         [](TBonConsumSatellite& s) {
             auto& p = static_cast<TfrmPostcalcul_BC&>(s);
             return p.pickHeader("com_int") && p.pickLine("com_int");
         },
         "CI1||CI1"},
    };
    lists[win::TfrmConta] = choose("conta", "602.01");
    lists[win::TfrmCom_int] = choose("com_int", "CI1");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const QString nr = QString("BCW%1").arg(++n);
        voucher(nr, {{"A", "1"}, {"B", "2"}});
        TfrmBonConsum& w = editor();
        auto shown = [&w] {
            return w.header().asString("com_int") + "|" + w.lines().asString("conts") + "|" +
                   w.lines().asString("com_int");
        };
        auto stored = [&] {
            return scalar("select coalesce(d.com_int, '') || '|' || coalesce(p.conts, '') || '|' || "
                          "coalesce(p.com_int, '') from doc d join doc_poz p using (data_doc, tip_doc, nr_doc) "
                          "where d.tip_doc = 'BC' and d.nr_doc = :n and p.scv = 1",
                          {{"n", nr}});
        };
        // unsaved in the editor: a header remark and the first line's quantity
        ASSERT_TRUE(w.lines().locate("scv", 1));
        w.header().edit();
        w.header().setValue("obs_txt", QString("de pastrat"));
        w.lines().edit();
        w.lines().setValue("cant", Decimal::parse("3"));
        bool shownWindow = false;
        lists[c.window] = [&](Form& f) {
            auto& s = dynamic_cast<TBonConsumSatellite&>(f);
            shownWindow = true;
            // the stored voucher, the editor's edits in it, on the editor's line
            EXPECT_EQ(s.voucherKey().nrDoc, nr);
            EXPECT_EQ(s.dsDoc().asString("obs_txt"), "de pastrat");
            EXPECT_EQ(s.dsDoc_Poz().asInt("scv"), 1);
            EXPECT_EQ(s.dsDoc_Poz().asDecimal("cant"), Decimal::parse("3"));
            EXPECT_TRUE(c.act(s));
            EXPECT_TRUE(s.dsDoc_Poz().isEditing());
            // the editor's own rows untouched while the window is open
            EXPECT_FALSE(w.header().isEditing() || w.lines().isEditing());
            EXPECT_EQ(shown(), "||");
            EXPECT_EQ(stored(), "||");
            return int(QDialog::Rejected);
        };
        EXPECT_TRUE(w.runCommand(c.command));
        EXPECT_TRUE(shownWindow);
        EXPECT_EQ(stored(), c.written);
        EXPECT_EQ(w.lines().asInt("scv"), 1);
        EXPECT_EQ(shown(), c.written); // the editor re-read the voucher and its lines
        EXPECT_EQ(w.header().asString("obs_txt"), "de pastrat");
        EXPECT_EQ(w.lines().asDecimal("cant"), Decimal::parse("3"));
        EXPECT_EQ(scalar("select obs_txt || ' ' || (select cant::numeric(12,2) from doc_poz where nr_doc = :n and "
                         "scv = 1) from doc where tip_doc = 'BC' and nr_doc = :n",
                         {{"n", nr}}),
                  "de pastrat 3.00");
    }
    EXPECT_TRUE(ledgerViolations().isEmpty());
}

// "Operare Stoc cu Oferta": the lot offer is opened on the voucher by its key
// and, on its Ok, discharges that voucher; the editor re-reads it then.
TEST_F(BonConsumTest, OfferDischargesTheVoucherAndTheEditorRereadsIt) {
    receipt(d1, "R1", "S1", {{"A", "5", "10"}});
    voucher("BCO2", {{"A", "1"}});
    const DocumentKey k = voucher("BCO1", {{"A", "2"}});
    TfrmBonConsum& w = editor();
    ASSERT_TRUE(w.runCommand("Operare Stoc cu Oferta"));
    auto& offer = form<TfrmOfertaStocFIFO>();
    ASSERT_TRUE(offer.isVisible());
    EXPECT_EQ(offer.vFrm, "frmBonConsum");
    EXPECT_FALSE(operated(k));
    ASSERT_TRUE(w.openDocument({d3, "BC", "BCO2"})); // the editor moves on while the offer is open
    ASSERT_TRUE(runGuarded([&] { offer.cxButton1Click(); }));
    EXPECT_TRUE(dialogs.messages.contains("S-a operat scaderea stocului "));
    EXPECT_EQ(takes(k, 1), QStringList({"R1/1=2"}));
    EXPECT_FALSE(operated({d3, "BC", "BCO2"}));
    EXPECT_EQ(w.key().nrDoc, "BCO2"); // the editor stays where it is, re-read
    ASSERT_TRUE(w.openDocument(k));
    EXPECT_FALSE(w.header().isNull("data_stoc"));
    EXPECT_TRUE(w.header().asBool("da_nu_scazut_total_stoc"));
    EXPECT_TRUE(ledgerViolations().isEmpty());
}

// "Scanari" and "SeriiProduse" open their window, modally, on the voucher
// (and on the current line with its article) through its contract; a window
// that is not there is named in the error.
namespace {
class SideWindowStandIn : public Form, public DocumentSideWindow {
public:
    SideWindowStandIn() : Form("frmSideStandIn") {}
    void openOn(const DocumentLineRef& r) override { ref = r; }
    DocumentLineRef ref;
};
} // namespace

TEST_F(BonConsumTest, SideWindowsOpenOnTheVoucherOrItsLine) {
    voucher("BCS", {{"A", "1"}, {"B", "2"}});
    TfrmBonConsum& w = editor();
    ASSERT_TRUE(w.lines().locate("scv", 2));
    const struct {
        const char* cls;
        bool menu;
        int scv;
        const char* articol;
    } cases[] = {{win::TfrmVerifStocTerminaleMobile.name, false, 0, ""}, {win::TfrmSeriiProduse.name, true, 2, "B"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        test::WindowStandIns standIns;
        standIns.remove(c.cls);
        dialogs.errors.clear();
        if (c.menu)
            w.runMenuItem("SeriiProduse");
        else
            w.runCommand("Scanari");
        ASSERT_EQ(dialogs.errors.size(), 1);
        EXPECT_TRUE(dialogs.firstError().contains(c.cls)) << dialogs.firstError().toStdString();

        SideWindowStandIn standIn;
        standIns.put(c.cls, [&standIn] { return static_cast<Form*>(&standIn); });
        modalsShown.clear();
        if (c.menu)
            EXPECT_TRUE(w.runMenuItem("SeriiProduse"));
        else
            EXPECT_TRUE(w.runCommand("Scanari"));
        EXPECT_EQ(modalsShown, QStringList({"Form"})); // the stand-in (a plain Form), shown modally
        EXPECT_EQ(standIn.ref.dataDoc, d3);
        EXPECT_EQ(standIn.ref.tipDoc + " " + standIn.ref.nrDoc, "BC BCS");
        EXPECT_EQ(standIn.ref.scv, c.scv);
        EXPECT_EQ(standIn.ref.articol, c.articol);
    }
}

// The lock state: none, then "blocatG", then "deblocatG", each by the operator.
TEST_F(BonConsumTest, LockStateTogglesThroughTheActionLog) {
    voucher("BCB", {});
    TfrmBonConsum& w = editor();
    EXPECT_EQ(w.lockText(), "");
    w.toggleLock();
    EXPECT_TRUE(w.lockText().startsWith("blocatG QIR ")) << w.lockText().toStdString();
    w.toggleLock();
    EXPECT_TRUE(w.lockText().startsWith("deblocatG QIR ")) << w.lockText().toStdString();
    EXPECT_EQ(scalar("select string_agg(ce, ',' order by actiuni_doc_id) from actiuni_doc where nr_doc = 'BCB'"),
              "blocatG,deblocatG");
    // the voucher deleted under the window: the function's own text, state re-read
    db().execCommand("delete from doc where nr_doc = 'BCB'");
    w.toggleLock();
    EXPECT_EQ(dialogs.messages, QStringList({"Documentul BC BCB din 04.11.2026 nu exista."}));
    EXPECT_EQ(w.lockText(), "");
}

// New lines are numbered after the largest number, also after a middle line
// was deleted; a typed voucher number is kept, an empty one is numbered.
TEST_F(BonConsumTest, LineNumbersAndVoucherNumbers) {
    voucher("BCN", {{"A", "1"}, {"A", "2"}, {"A", "3"}});
    TfrmBonConsum& w = editor();
    ASSERT_TRUE(w.lines().locate("scv", 2));
    w.deleteLine();
    w.newLine();
    EXPECT_EQ(w.lines().asInt("scv"), 4);
    w.lines().setValue("articol", "B");
    w.lines().setValue("cant", Decimal::parse("1"));
    w.saveLine();
    EXPECT_EQ(scalar("select string_agg(scv::text, ',' order by scv) from doc_poz where nr_doc = 'BCN'"), "1,3,4");

    for (const QString& typed : {QString("BC-TASTAT"), QString()}) {
        w.newDocument();
        w.header().setValue("nr_doc", typed);
        w.header().setValue("magazie_sursa", "S1");
        w.saveHeader();
        const QString nr = w.header().asString("nr_doc");
        if (!typed.isEmpty())
            EXPECT_EQ(nr, typed);
        else
            EXPECT_EQ(nr, scalar("select max(nr_doc) from doc where tip_doc = 'BC' and nr_doc like 'BC0%'"));
        EXPECT_EQ(w.header().asDate("data_doc"), QDate::currentDate()); // an empty date is today
        EXPECT_EQ(scalar("select count(*) from doc where nr_doc = :n", {{"n", nr}}), "1");
    }
}

// Saving a line, changed or new, rebuilds the lines grid once, and the grid
// shows the saved row as the database returned it: the typed quantity and the
// columns the database fills on saving (the change stamp).
TEST_F(BonConsumTest, SavedLineIsShownByTheGridAfterOneRebuild) {
    const DocumentKey k = doc("BC", d3, "BCG", "S1", {{"A", "1"}, {"A", "2"}});
    // another operator's stamp, which the saving replaces
    db().execScript("alter table doc_poz disable trigger doc_poz_scv_modif;"
                    "update doc_poz set ultima_modif_emitent = 'ALTUL' where nr_doc = 'BCG';"
                    "alter table doc_poz enable trigger doc_poz_scv_modif;");
    TfrmBonConsum& w = editor();
    ASSERT_TRUE(w.openDocument({k.dataDoc, k.tipDoc, k.nrDoc}));
    grid::GridView& g = w.linesGrid().grid();
    g.addColumn("ultima_modif_emitent", "ultima_modif_emitent");
    const int cant = g.columnIndex("cant"), stamp = g.columnIndex("ultima_modif_emitent");
    ASSERT_GE(cant, 0);
    auto shown = [&](int scv) {
        for (int r = 0; r < g.rowCount(); ++r)
            if (w.lines().valueAt(g.datasetRow(r), QStringLiteral("scv")).asInt() == scv)
                return g.cellText(r, cant) + " " + g.cellText(r, stamp);
        return QString("missing");
    };
    ASSERT_EQ(shown(2), "2 ALTUL");

    struct Case {
        const char* what;
        bool newLine;
        int scv;
        const char* cant;
    };
    for (const Case& c : {Case{"changed line", false, 2, "7"}, Case{"new line", true, 3, "4"}}) {
        SCOPED_TRACE(c.what);
        if (c.newLine) {
            w.newLine();
            w.lines().setValue("articol", "A");
        } else {
            ASSERT_TRUE(w.lines().locate("scv", c.scv));
            w.lines().edit();
        }
        w.lines().setValue("cant", Decimal::parse(c.cant));
        int rebuilds = 0;
        const auto conn = QObject::connect(&g, &grid::GridView::rowsChanged, [&] { ++rebuilds; });
        w.saveLine();
        QObject::disconnect(conn);
        EXPECT_EQ(rebuilds, 1);
        EXPECT_EQ(shown(c.scv), QString(c.cant) + " QIR");
        EXPECT_EQ(g.rowCount(), c.scv);
        EXPECT_EQ(
            scalar("select cant::numeric(10,0)::text from doc_poz where nr_doc = 'BCG' and scv = :s", {{"s", c.scv}}),
            c.cant);
    }
    // a cancelled change rebuilds once too and shows the saved row again
    ASSERT_TRUE(w.lines().locate("scv", 1));
    w.lines().edit();
    w.lines().setValue("cant", Decimal::parse("9"));
    int rebuilds = 0;
    const auto conn = QObject::connect(&g, &grid::GridView::rowsChanged, [&] { ++rebuilds; });
    w.lines().cancel();
    QObject::disconnect(conn);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(shown(1), "1 ALTUL");
}

// The search window lists the editor's vouchers from a date, filters them and
// positions the editor on the chosen one; "Copiere Bon" makes an unoperated copy.
TEST_F(BonConsumTest, SearchWindowPositionsTheEditorAndCopyMakesAnUnoperatedVoucher) {
    receipt(d1, "R1", "S1", {{"A", "10"}});
    doc("BC", d2, "BCS1", "S1", {{"A", "1"}});
    doc("BC", d3, "BCS2", "S1", {{"A", "2"}});
    scad({d3, "BC", "BCS2"});
    auto& s = form<TfrmBonConsum_Cauta>();
    s.showForm();
    s.setFrom(d3);
    s.cauta();
    TfrmBonConsum& w = form<TfrmBonConsum>();
    EXPECT_FALSE(w.header().locate("nr_doc", "BCS1")); // before the date
    EXPECT_TRUE(w.header().locate("nr_doc", "BCS2"));
    s.setFrom(d1);
    s.cauta();
    s.setFilterText("BCS1");
    EXPECT_EQ(s.gridWidget().grid().rowCount(), 1);
    s.gridWidget().grid().setFocusedRow(0);
    s.chooseCurrent();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.header().asString("nr_doc"), "BCS1");

    ASSERT_TRUE(w.openDocument({d3, "BC", "BCS2"}));
    // the copy window proposes today and the next number of the voucher's
    // series (the database's numbering for BC, issuer and source warehouse)
    const QString proposed =
        scalar("select vser_nr_doc from o_gen_calc_nr_doc('BC', (select emitent from doc where nr_doc = 'BCS2'), "
               "'S1', current_date)");
    ASSERT_FALSE(proposed.isEmpty());
    QString shownNr;
    QDate shownDate;
    lists[win::TfrmCopiereDoc] = [&](Form& f) {
        auto& c = static_cast<TfrmCopiereDoc&>(f);
        shownNr = c.nrDoc->text();
        shownDate = c.dataDoc->date();
        EXPECT_TRUE(c.dataDoc->calendarPopup()); // a date picker, not a text box
        c.dataDoc->setDate(d3);
        c.nrDoc->setText("BCS3");
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(w.runMenuItem("Copiere Bon"));
    EXPECT_EQ(shownNr, proposed);
    EXPECT_EQ(shownDate, QDate::currentDate());
    EXPECT_EQ(w.header().asString("nr_doc"), "BCS3");
    EXPECT_EQ(w.header().value("data_doc").asDate(), d3);
    EXPECT_TRUE(w.header().isNull("data_stoc"));
    EXPECT_EQ(w.lines().recordCount(), 1);
    EXPECT_EQ(scalar("select count(*) from doc_poz_stoc where nr_doc_e = 'BCS3'"), "0");
}

// The copy carries what it is given in the function's own order: issuer,
// operator, work point, warehouse, order, place and journal.
TEST_F(BonConsumTest, CopyServiceWritesEachGivenValueInItsColumn) {
    receipt(d1, "R1", "S1", {{"A", "10"}});
    doc("BC", d2, "BCS1", "S1", {{"A", "1"}});
    db().execCommand("insert into emitent (emitent) values ('OP2') on conflict do nothing");
    const QString nr = VoucherService(db()).copy(
        {{d2, "BC", "BCS1"}, d3, "BCS9", Value("QIR"), Value("OP2"), Value(), Value("S1"), Value(), Value(), Value()});
    EXPECT_EQ(nr, "BCS9");
    EXPECT_EQ(
        scalar("select concat_ws('|', emitent, operator, magazie_sursa, data_doc) from doc where nr_doc = 'BCS9'"),
        "QIR|OP2|S1|" + d3.toString(Qt::ISODate));
    EXPECT_EQ(scalar("select count(*) from doc_poz where nr_doc = 'BCS9'"), "1");
}

// "Copiere Bon" records an operator on the copy: the voucher's own, or the
// operator making the copy when the voucher has none.
TEST_F(BonConsumTest, CopyFromTheEditorRecordsAnOperator) {
    db().execCommand("insert into emitent (emitent) values ('OP2') on conflict do nothing");
    struct Case {
        const char* nr;
        Value sourceOperator;
        QString copyOperator;
    };
    const Case cases[] = {
        {"BCO1", Value(), "QIR"},
        {"BCO2", Value(QString("OP2")), "OP2"},
    };
    TfrmBonConsum& w = form<TfrmBonConsum>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nr);
        doc("BC", d2, c.nr, "S1", {{"A", "1"}});
        db().execCommand("update doc set operator = :o where nr_doc = :n",
                         {{"o", c.sourceOperator}, {"n", QString(c.nr)}});
        ASSERT_TRUE(w.openDocument({d2, "BC", c.nr}));
        lists[win::TfrmCopiereDoc] = [&c](Form& f) {
            auto& d = static_cast<TfrmCopiereDoc&>(f);
            d.dataDoc->setDate(d3);
            d.nrDoc->setText(QString("C") + c.nr);
            return int(QDialog::Accepted);
        };
        EXPECT_TRUE(w.runMenuItem("Copiere Bon"));
        EXPECT_EQ(w.header().asString("nr_doc"), QString("C") + c.nr);
        EXPECT_EQ(scalar("select coalesce(operator, 'null') from doc where tip_doc = 'BC' and nr_doc = :n",
                         {{"n", QString("C") + c.nr}}),
                  c.copyOperator);
    }
    EXPECT_TRUE(ledgerViolations().isEmpty());
}

// The reception commission follows the editor's voucher and numbers its
// members after the largest; the associated products are the client-order
// lines of the voucher's internal order.
// Two operators copying the same voucher under the same new number: the
// second waits for the first's copy, then is refused with the text of an
// existing key; one copy is made, unoperated, with the source's lines.
TEST_F(BonConsumTest, TwoCopiesUnderOneNumberMakeOneVoucherAndOneRefusal) {
    doc("BC", d1, "CS", "S1", {{"A", "2"}, {"B", "1"}});
    const QString copy = "select o_nr_doc from o_gen_copiere_doc(:d, 'BC', 'CP1', 'QIR', 'QIR', null, 'S1', null, "
                         "null, :ds, 'BC', 'CS', null)";
    const Params p = {{"d", d2}, {"ds", d1}};
    auto first = newConnection();
    auto second = newConnection();
    first->begin();
    EXPECT_EQ(first->exec(copy, p).value(0, 0).asString(), "CP1");
    const int pid = backendPid(*second);
    SessionThread other([&] { second->exec(copy, p); });
    EXPECT_TRUE(waitsForLock(db(), pid, other.finished()));
    first->commit();
    EXPECT_EQ(other.join(), std::optional<QString>("Documentul BC CP1 din 03.11.2026 exista deja"));
    EXPECT_EQ(other.state(), "QR001");
    EXPECT_EQ(scalar("select count(*) || ' ' || count(data_stoc) from doc where tip_doc = 'BC' and nr_doc = 'CP1'"),
              "1 0");
    EXPECT_EQ(scalar("select count(*) from doc_poz where tip_doc = 'BC' and nr_doc = 'CP1'"), "2");
    EXPECT_TRUE(ledgerViolations().isEmpty());
}

TEST_F(BonConsumTest, CommissionFollowsTheVoucherAndAssociatedProductsListTheOrdersLines) {
    voucher("BCM2", {});
    voucher("BCM1", {});
    auto& c = form<TfrmComisieReceptieBC>();
    lists[win::TfrmComisieReceptieBC] = [](Form& f) {
        Dataset& d = static_cast<TfrmComisieReceptieBC&>(f).dsComisiaReceptie();
        for (const char* who : {"Ion", "Maria", "Ana"}) {
            d.append();
            d.setValue("nume_persoana", QString(who));
            d.post();
        }
        EXPECT_TRUE(d.locate("nume_persoana", "Maria"));
        d.remove();
        d.append();
        d.setValue("nume_persoana", QString("Dan"));
        d.post();
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(editor().runCommand("Comisia de Receptie"));
    EXPECT_EQ(scalar("select string_agg(scv || ' ' || nume_persoana, ',' order by scv) from doc_comisie_receptie "
                     "where nr_doc = 'BCM1'"),
              "1 Ion,3 Ana,4 Dan");
    ASSERT_TRUE(editor().openDocument({d3, "BC", "BCM2"}));
    bool empty = false;
    lists[win::TfrmComisieReceptieBC] = [&empty](Form& f) {
        empty = static_cast<TfrmComisieReceptieBC&>(f).dsComisiaReceptie().isEmpty();
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(editor().runCommand("Comisia de Receptie"));
    EXPECT_TRUE(empty); // the other voucher's members: none
    EXPECT_TRUE(c.dsComisiaReceptie().isEmpty());

    db().execScript(
        "insert into doc (data_doc, tip_doc, nr_doc, moneda, curs) values ('2026-11-01', 'Cmd_C', 'CMD1', 'Lei', 1);"
        "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, com_int) values "
        "('2026-11-01', 'Cmd_C', 'CMD1', 1, 'A', 2, 5, 'CI1'), ('2026-11-01', 'Cmd_C', 'CMD1', 2, 'B', 1, 5, null);"
        "update doc set com_int = 'CI1' where nr_doc = 'BCM2';");
    editor().refreshHeader();
    QStringList shown;
    lists[win::TfrmProduseAsociate] = [&shown](Form& f) {
        Dataset& d = static_cast<TfrmProduseAsociate&>(f).dsComInt();
        for (int r = 0; r < d.recordCount(); ++r) shown << d.valueAt(r, "articol").asString();
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(editor().runMenuItem("Produse asociate"));
    EXPECT_EQ(shown, QStringList({"A"}));
    // handed the voucher's order each time: another order, only its lines
    db().execScript("insert into com_int (com_int) values ('CI2') on conflict do nothing;"
                    "update doc_poz set com_int = 'CI2' where nr_doc = 'CMD1' and scv = 2;"
                    "update doc set com_int = 'CI2' where nr_doc = 'BCM2';");
    editor().refreshHeader();
    shown.clear();
    EXPECT_TRUE(editor().runMenuItem("Produse asociate"));
    EXPECT_EQ(shown, QStringList({"B"}));
    EXPECT_TRUE(ledgerViolations().isEmpty());
}

// Lines imported from a pasted sheet: staged under the normalised headers in
// the session's own table, written by the database in the sheet's order with
// the article's unit and price where the sheet has none; a bad row writes
// nothing and shows "Import nerealizat!" with the database's text, naming
// the row as the sheet numbers it (the header is row 1).
TEST_F(BonConsumTest, ImportStagesThePastedSheetAndWritesTheLinesOrNone) {
    db().execCommand("update articol set pret_intrare_lei = 7.5, conts_chelt = '6028' where articol = 'B'");
    const DocumentKey k = voucher("IMP1", {});
    TfrmBonConsum& w = editor();
    auto& imp = form<TfrmImportDocPoz_NP_BC_din_excel>();
    QString sheet;
    lists[win::TfrmImportDocPoz_NP_BC_din_excel] = [&](Form&) {
        imp.load(sheet);
        return imp.result();
    };

    // the header names as staged, one text column each
    EXPECT_EQ(TfrmImportDocPoz_NP_BC_din_excel::columnName("Pret Unitar (%)"), "pret_unitar_");
    EXPECT_EQ(TfrmImportDocPoz_NP_BC_din_excel::columnName("Data-Livrare"), "datalivrare");
    EXPECT_EQ(TfrmImportDocPoz_NP_BC_din_excel::columnName("Cant,Buc"), "cant_buc");

    // a quantity that is not a number: nothing written, the database's text
    sheet = "Articol\tCant\tPret\nA\t2\t10\nB\tdoi\t\n";
    EXPECT_TRUE(w.runMenuItem("Import din Excel Bon"));
    EXPECT_EQ(imp.columns(), QStringList({"articol", "cant", "pret"}));
    EXPECT_EQ(dialogs.lastMessage(), "Import nerealizat!Cantitate invalida pe randul 3, coloana cant: doi");
    EXPECT_EQ(scalar("select count(*) from doc_poz where nr_doc = 'IMP1'"), "0");

    // a retired article, a zero quantity on a voucher, a number that is
    // neither with a decimal point nor with a decimal comma: refused the same way
    for (const auto& [rows, text] : std::vector<std::pair<QString, QString>>{
             {"articol\tcant\nSRV\t1\n", "Import nerealizat!Articol inexistent sau inactiv pe randul 2: SRV"},
             {"articol\tcant\nA\t0\n", "Import nerealizat!Cantitate invalida pe randul 2, coloana cant: 0"},
             {"articol\tcant\nA\t1,5.3\n", "Import nerealizat!Cantitate invalida pe randul 2, coloana cant: 1,5.3"},
             {"articol\tcant\nA\t1.234,5\n", "Import nerealizat!Cantitate invalida pe randul 2, coloana cant: 1.234,5"},
             {"articol\tcant\tpret\nA\t1,5\t2,5,0\n",
              "Import nerealizat!Pret invalid pe randul 2, coloana pret: 2,5,0"},
             {"articol\tpret\nA\t1\n", "Import nerealizat!Fisierul trebuie sa aiba coloanele articol si cant"},
             // nothing but headers and empty rows: nothing written, never "Import realizat!"
             {"articol\tcant\tpret\n\t\t\n\t\t\n", "Import nerealizat!Fisierul nu are nici un rand de importat"},
             {"articol\tcant\n", "Import nerealizat!Fisierul nu are nici un rand de importat"}}) {
        if (rows.startsWith("articol\tcant\nSRV"))
            db().execCommand("update articol set discontinued = true where articol = 'SRV'");
        sheet = rows;
        EXPECT_TRUE(w.runMenuItem("Import din Excel Bon"));
        EXPECT_EQ(dialogs.lastMessage(), text);
        EXPECT_EQ(scalar("select count(*) from doc_poz where nr_doc = 'IMP1'"), "0");
    }

    // a good sheet: lines in the sheet's order, empty cells staged as NULL
    // (a decimal comma as a Romanian clipboard writes it, a decimal point)
    sheet = "Articol\tCant\tPret\tDetaliu Articol\r\nB\t1,5\t\tvopsit\r\nA\t2.25\t10,5\t\r\n\t\t\t\r\n";
    EXPECT_TRUE(w.runMenuItem("Import din Excel Bon"));
    EXPECT_EQ(dialogs.lastMessage(), "Import realizat!");
    // staged in the importing session only, empty cells as NULL
    EXPECT_EQ(
        imp.connection()->scalar("select count(*) from pg_temp.temp_importdocpozexcel where pret is null").asInt(), 1);
    EXPECT_EQ(scalar("select (to_regclass('pg_temp.temp_importdocpozexcel') is null)::text"), "true");
    EXPECT_EQ(scalar("select string_agg(scv || ' ' || articol || ' ' || um || ' ' || cant::numeric(10,2) || ' ' || "
                     "pret::numeric(10,2) || ' ' || coalesce(conts, '-') || ' ' || coalesce(detaliu_articol, '-'), ';' "
                     "order by scv) from doc_poz where nr_doc = 'IMP1'"),
              "1 B BUC 1.50 7.50 6028 vopsit;2 A BUC 2.25 10.50 - -");
    EXPECT_EQ(w.lines().recordCount(), 2); // the editor re-read its lines

    // a voucher with lines refuses a second import before the window opens
    modalsShown.clear();
    EXPECT_TRUE(w.runMenuItem("Import din Excel Bon"));
    EXPECT_EQ(dialogs.lastMessage(), "Pentru import, BC nu trebuie sa aiba deja pozitii!");
    EXPECT_FALSE(modalsShown.contains(win::TfrmImportDocPoz_NP_BC_din_excel.className()));
    (void)k;
}

// Lines imported from a workbook file ("Importa Fisier Excel"): the active
// sheet's cells staged as the pasted ones are, numbers as the sheet shows
// them; no file chosen refuses with the window's text and stages nothing.
TEST_F(BonConsumTest, ImportReadsTheChosenWorkbook) {
    db().execCommand("update articol set pret_intrare_lei = 7.5 where articol = 'B'");
    voucher("IMPX", {});
    TfrmBonConsum& w = editor();
    auto& imp = form<TfrmImportDocPoz_NP_BC_din_excel>();
    QTemporaryDir dir;
    const QString book = dir.filePath("pozitii.xlsx");
    {
        lxw_workbook* wb = workbook_new(QFile::encodeName(book).constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
        const char* head[] = {"Articol", "Cant", "Pret", "Detaliu Articol"};
        for (int c = 0; c < 4; ++c) worksheet_write_string(ws, 0, lxw_col_t(c), head[c], nullptr);
        worksheet_write_string(ws, 1, 0, "B", nullptr);
        worksheet_write_number(ws, 1, 1, 0.1 + 0.2, nullptr); // shown as 0.3
        worksheet_write_string(ws, 1, 3, "vopsit", nullptr);
        worksheet_write_string(ws, 2, 0, "A", nullptr);
        worksheet_write_number(ws, 2, 1, 2, nullptr);
        worksheet_write_number(ws, 2, 2, 49.699999999999996, nullptr);
        ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    }
    lists[win::TfrmImportDocPoz_NP_BC_din_excel] = [&](Form&) {
        runGuarded([&] { imp.pressLoadFile(); }); // the button, as clicked
        return imp.result(); // then the window closes
    };
    // no file chosen: the refusal, the window's result Cancel, no import called
    dialogs.fileAnswers.enqueue("");
    EXPECT_TRUE(w.runMenuItem("Import din Excel Bon"));
    EXPECT_EQ(dialogs.lastError(), "Nu s-a ales nici un fisier...");
    EXPECT_EQ(scalar("select count(*) from doc_poz where nr_doc = 'IMPX'"), "0");

    dialogs.fileAnswers.enqueue(book);
    EXPECT_TRUE(w.runMenuItem("Import din Excel Bon"));
    EXPECT_EQ(imp.columns(), QStringList({"articol", "cant", "pret", "detaliu_articol"}));
    EXPECT_TRUE(dialogs.messages.contains("Fisierul Excel a fost importat!"));
    EXPECT_EQ(dialogs.lastMessage(), "Import realizat!");
    EXPECT_EQ(scalar("select string_agg(scv || ' ' || articol || ' ' || cant::numeric(10,3) || ' ' || "
                     "pret::numeric(10,3) || ' ' || coalesce(detaliu_articol, '-'), ';' order by scv) "
                     "from doc_poz where nr_doc = 'IMPX'"),
              "1 B 0.300 7.500 vopsit;2 A 2.000 49.700 -");
    EXPECT_EQ(w.lines().recordCount(), 2);
}

// The import window: an empty paste or a bad header refuses, the window's
// result stays Cancel and nothing is staged.
TEST_F(BonConsumTest, ImportWindowRefusesAnEmptyPasteAndBadHeaders) {
    auto& imp = form<TfrmImportDocPoz_NP_BC_din_excel>();
    const struct {
        QString text;
        QString refusal;
    } cases[] = {
        {"", "Nu s-a ales nici un fisier..."},
        {"\r\n\r\n", "Nu s-a ales nici un fisier..."},
        {"articol\t\tcant\nA\t\t1\n", "Coloana 2 nu are nume in primul rand"},
        {"Cant\tcant\n1\t2\n", "Coloana 2 are acelasi nume ca o coloana dinaintea ei: cant"},
        {"1articol\tcant\nA\t1\n", "Nume de coloana invalid: 1articol"},
        {"art.cod\tcant\nA\t1\n", "Nume de coloana invalid: art.cod"},
    };
    for (const auto& c : cases) {
        try {
            imp.load(c.text);
            ADD_FAILURE() << "accepted: " << c.text.toStdString();
        } catch (const UserError& e) {
            EXPECT_EQ(e.text(), c.refusal);
        }
        EXPECT_EQ(imp.result(), int(QDialog::Rejected));
    }
    // a header row alone stages an empty table
    imp.load("articol\tcant\n");
    EXPECT_EQ(imp.result(), int(QDialog::Accepted));
    EXPECT_EQ(imp.nrCol, 2);
    EXPECT_EQ(imp.connection()->scalar("select count(*) from pg_temp.temp_importdocpozexcel").asInt(), 0);
}

// " Listare Borderou BC": the vouchers of one launch, printed to PDF and read
// back: each voucher a group with its lines, the order of the line or else of
// the voucher with its launched quantity; vouchers of other launches left out.
TEST_F(BonConsumTest, LaunchListPrintsTheVouchersOfTheLaunchOnly) {
    const QDateTime launch(d3, QTime(8, 30, 15));
    db().execScript(
        "insert into com_int (com_int, den_comanda, loc, cant_lans) values ('CI2', 'Comanda 2', 'ATELIER', 4) "
        "on conflict do nothing; update com_int set cant_lans = 12 where com_int = 'CI1';");
    doc("BC", d3, "L1", "S1", {{"A", "2"}, {"B", "1.5"}});
    doc("BC", d3, "L2", "S1", {{"B", "7"}});
    doc("BC", d3, "ALTA", "S1", {{"A", "99"}});
    db().execScript(
        "update doc set com_int = 'CI1', data_expediere = '2026-11-04 08:30:15' where nr_doc in ('L1', 'L2');"
        "update doc set data_expediere = '2026-11-04 08:30:16' where nr_doc = 'ALTA';"
        "update doc_poz set com_int = 'CI2' where nr_doc = 'L2';");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("borderou.pdf");
    int printed = 0;
    TfrmBonConsum::setReportRunner([&](const report::Report& r, const report::ReportData& data) {
        ++printed;
        report::writeReport(r, data, report::OutputFormat::Pdf, pdf);
    });
    Connection* c = &ts.session.connection(ConnectionRole::ConQIR);
    ASSERT_TRUE(TfrmBonConsum::printLaunchList(c, launch));
    const QString text = pdfText(pdf);
    for (const char* s :
         {"BORDEROU BONURI DE CONSUM", "04.11.2026 08:30:15", "Bon de consum nr. L1 din 04.11.2026",
          "Bon de consum nr. L2 din 04.11.2026", "12,000", "4,000", "1,500", "7,000", "Total pozitii: 3"})
        EXPECT_TRUE(text.contains(s)) << s << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains("ALTA")) << text.toStdString();
    EXPECT_FALSE(text.contains("99,000")) << text.toStdString();
    EXPECT_LT(text.indexOf("nr. L1"), text.indexOf("nr. L2"));

    // a launch that issued no voucher: the message, nothing printed
    EXPECT_FALSE(TfrmBonConsum::printLaunchList(c, launch.addSecs(60)));
    EXPECT_EQ(dialogs.lastMessage(), "Nu au fost emise bonuri pentru aceasta lansare");
    EXPECT_EQ(printed, 1);
}
