// The goods receipt made from a delivery note printed by the report service,
// and the note laid out as a goods receipt: staged for the service (newer
// editor, the note listed) or printed by the local layout and read back from
// its PDF (older editor, nothing written). Every test ends with the ledger
// check.
#include "delivery/AvzFixture.h"
#include "app/door/LinkedReceiptPrint.h"
#include "app/door/WindowRegistry.h"
#include "app/door/keys/StockKeys.h"
#include "app/windows/FrmAlegeTipizat.h"
#include "core/grid/GridWidget.h"
#include "core/report/ReportEngine.h"
#include "core/report/ReportLayout.h"
#include "support/OperatorSteps.h"
#include "support/PdfText.h"
#include "stock/nir/FrmNIR.h"
#include "support/ReportServiceStandIn.h"
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace qir;
using namespace qir::test;

namespace {

class AvzListareNirTest : public AvzTest, protected ReportServiceStandIn {
protected:
    void SetUp() override {
        AvzTest::SetUp();
        pointAtReportService(ts.profile());
        ts.session.setOperatorPassword("pw");
        db().execScript(R"(
update magazie set gestionar = 'QIR', localit = 'Brasov', adresa = 'Str. Depozit 1' where magazie = 'S1';
update magazie set localit = 'Cluj', adresa = 'Str. Magazin 2' where magazie = 'S2';
update articol set cod_art = 'CA-' || articol, pret_amanunt = 40, nr_timbre_pe_serie = null where articol in ('A', 'B');
update articol set nr_timbre_pe_serie = 3 where articol = 'B';
insert into raport_tipizate (tipizat, raport, den_raport, r_java_service, da_nu_r_java_service) values
  ('NIR', 'NirLocal', 'A local', null, false),
  ('NIR', 'NirB', 'B service', 'NirServiciu', true),
  ('NIR', 'NirC', 'C service', 'NirAltServiciu', true),
  ('AVZ_C_NIR', 'AvzNir', 'Aviz ca NIR', 'AvizCaNir', true);
)");
        note("N1", "Client Avz", {"A:3:L1", "B:2"});
        db().execCommand("update doc set magazie_dest = 'S2' where nr_doc = 'N1'");
        db().execCommand("update doc_poz set data_expirare = '2027-05-01', inf_aq = 'BA7' where nr_doc = 'N1' "
                         "and scv = 1");
        db().execCommand("update doc_poz set pret_mon = 45 where nr_doc = 'N1' and scv = 2");
    }
    // The receipt dialog answered with `nr` (the proposal kept when empty).
    void answerReceipt(const QString& nr, QString* proposed = nullptr) {
        lists["TfrmNIRdinAVZ_C"] = [this, nr, proposed](Form& f) {
            auto* e = f.findChild<QLineEdit*>("cxTextEdit_NrDoc");
            if (proposed) *proposed = e->text();
            if (!nr.isEmpty()) e->setText(nr);
            EXPECT_TRUE(clickButton(f, "Ok"));
            return f.result();
        };
    }
    void receiptFromNote(const QString& nr) {
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) "
                         "values ('2026-11-03', 'NIR', :n, 'S2', 'Lei', 1)",
                         {{"n", nr}});
        // (linked directly: the generation links a note to one receipt only)
        db().execCommand("insert into doc_creare (data_doc, tip_doc, nr_doc, data_doc_sursa, tip_doc_sursa, "
                         "nr_doc_sursa) values ('2026-11-03', 'NIR', :n, '2026-11-02', 'AVZ_C', 'N1')",
                         {{"n", nr}});
    }
};

TEST_F(AvzListareNirTest, TheReceiptMadeFromTheNoteIsPrintedByTheFirstServiceTemplate) {
    TfrmAVZ_C_& w = open("N1");
    ASSERT_TRUE(w.runMenuItem("&Listare Nir Asociat"));
    EXPECT_EQ(dialogs.messages, QStringList({"Nu exista NIR asociat acestui aviz!"}));
    EXPECT_TRUE(report.requests.isEmpty());
    receiptFromNote("R5");
    ASSERT_TRUE(w.runMenuItem("&Listare Nir Asociat"));
    ASSERT_EQ(report.requests.size(), 1);
    // the first template of the service in name order, the receipt, listed as the receipt's
    EXPECT_EQ(lastReport(), "NirServiciu");
    EXPECT_EQ(lastParam("nrDoc"), "R5");
    EXPECT_EQ(lastParam("marcheazaListare"), "true");
    // a failing service: nothing shown
    report.answer = FakeReportServer::Answer::Fault;
    dialogs.messages.clear();
    w.runMenuItem("&Listare Nir Asociat");
    EXPECT_TRUE(dialogs.messages.isEmpty() && dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
}

// The receipt is the one the receipt list finds for the note (its first,
// dated and numbered): another note's receipt is never taken.
TEST_F(AvzListareNirTest, TheReceiptIsTheOneTheReceiptListFindsForTheNote) {
    note("N2", "Client Avz", {"A:1"});
    db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) "
                     "values ('2026-11-04', 'NIR', 'R9', 'S2', 'Lei', 1)");
    db().execCommand("insert into doc_creare (data_doc, tip_doc, nr_doc, data_doc_sursa, tip_doc_sursa, nr_doc_sursa) "
                     "values ('2026-11-04', 'NIR', 'R9', '2026-11-02', 'AVZ_C', 'N2')");
    auto& list = contractOf<LinkedReceiptPrint>(win::TfrmFurnizor_Nir_Asociat);
    EXPECT_EQ(list.firstReceiptOf({kData, "AVZ_C", "N1"}), std::nullopt);
    TfrmAVZ_C_& w = open("N1");
    ASSERT_TRUE(w.runMenuItem("&Listare Nir Asociat"));
    EXPECT_EQ(dialogs.messages, QStringList({"Nu exista NIR asociat acestui aviz!"}));
    EXPECT_TRUE(report.requests.isEmpty());
    receiptFromNote("R5");
    const std::optional<DocumentKey> r = list.firstReceiptOf({kData, "AVZ_C", "N1"});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->dataDoc, QDate(2026, 11, 3));
    EXPECT_EQ(r->tipDoc, "NIR");
    EXPECT_EQ(r->nrDoc, "R5");
    ASSERT_TRUE(w.runMenuItem("&Listare Nir Asociat"));
    ASSERT_EQ(report.requests.size(), 1);
    EXPECT_EQ(lastParam("nrDoc"), "R5");
}

// "NIR" (newer) and "Print NIR" (older): the receipt made from the note printed
// by the receipt editor's local report. An ordinary receipt takes the receipt
// kind's template (several: the operator's choice, nothing when cancelled); a
// receipt with trade markup its own report over the note's date. The receipt
// is printed for the note, not listed.
TEST_F(AvzListareNirTest, TheReceiptOfTheNoteIsPrintedByItsTemplateOrItsMarkupReport) {
    receiptFromNote("R5"); // dated the day after the note
    db().execScript(R"(
update raport_tipizate set raport = 'NirAdaosComercial' where raport = 'NirC';
)");
    QStringList printed;
    TfrmNIR::setReportRunner([&](const report::Report& r, const report::ReportData& data) {
        const Dataset* h = data.connections.value("rvdscdoc");
        printed << r.name + " " + (h ? h->asString("nr_doc") : QString("-"));
    });
    struct Case {
        const char* name;
        bool older;
        const char* fel; // the receipt's tip_doc_fel
        int pick; // the chooser's row picked (-1: cancelled; -2: not expected)
        QStringList offered, printed;
        const char* period;
    };
    // the fixture's three and the stock "NirNormal", in name order
    const QStringList all = {"NirLocal", "NirB", "NirAdaosComercial", "NirNormal"};
    const std::vector<Case> cases = {
        {"several templates: the one picked", false, nullptr, 2, all, {"NirAdaosComercial R5"}, "2020-01-01 2020-12-31"},
        {"several templates, the older image", true, nullptr, 3, all, {"NirNormal R5"}, "2020-01-01 2020-12-31"},
        {"the chooser cancelled: nothing", false, nullptr, -1, all, {}, "2020-01-01 2020-12-31"},
        {"trade markup: its report over the note's date", false, "Intern", -2, {}, {"NirAdaosComercial R5"},
         "2026-11-02 2026-11-02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execCommand("update data_list set data_incep = '2020-01-01', data_sf = '2020-12-31'");
        db().execCommand("update doc set tip_doc_fel = :f where nr_doc = 'R5'",
                         {{"f", c.fel ? Value(QString(c.fel)) : Value()}});
        printed.clear();
        QStringList offered;
        lists["TfrmAlegeTipizat"] = [&](Form& f) {
            auto& ch = static_cast<TfrmAlegeTipizat&>(f);
            for (int r = 0; r < ch.dsTipizat.recordCount(); ++r) offered << ch.dsTipizat.valueAt(r, "raport").asString();
            if (c.pick < 0) return int(QDialog::Rejected);
            ch.cxGrid1->view()->setCurrentIndex(ch.cxGrid1->view()->model()->index(c.pick, 0));
            ch.btnOk->click();
            return int(QDialog::Accepted);
        };
        TfrmAVZ_C_& w = c.older ? editor<TfrmAVZ_C>() : editor();
        w.show({kData, "AVZ_C", "N1"}, OpenMode::Modeless);
        dialogs.messages.clear();
        ASSERT_TRUE(w.runMenuItem(c.older ? "Print NIR" : "NIR")) << dialogs.errors.join("|").toStdString();
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
        EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(printed, c.printed);
        EXPECT_EQ(db().scalar("select data_incep || ' ' || data_sf from data_list").asString(), c.period);
        EXPECT_EQ(db().scalar("select coalesce(data_listare::text, '-') from doc where tip_doc = 'NIR' and nr_doc = 'R5'")
                      .asString(),
                  "-");
        lists.remove("TfrmAlegeTipizat");
    }
    TfrmNIR::setReportRunner(nullptr);
}

TEST_F(AvzListareNirTest, TheNoteLaidOutAsAReceiptIsStagedForTheServiceAndListed) {
    TfrmAVZ_C_& w = open("N1");
    // a line in edit: the operator posts it first (the menu itself opens only over saved rows)
    w.lines().moveTo(0);
    w.lines().edit();
    w.listareAvizCaNir();
    EXPECT_EQ(dialogs.messages.join("|").toStdString(), "Tastati Commit sau RollBack pe pozitii aviz");
    dialogs.messages.clear();
    w.lines().cancel();
    // the dialog cancelled: nothing
    w.runMenuItem("Listare Aviz ca NIR");
    EXPECT_TRUE(report.requests.isEmpty());
    QString proposed;
    answerReceipt("NIR-0123456789-XYZ", &proposed); // 18 characters: cut to 15
    ASSERT_TRUE(w.runMenuItem("Listare Aviz ca NIR"));
    EXPECT_EQ(proposed, "N1");
    ASSERT_EQ(report.requests.size(), 1);
    EXPECT_EQ(lastReport(), "AvizCaNir");
    EXPECT_EQ(lastParam("nrDoc"), "N1");
    EXPECT_EQ(lastParam("marcheazaListare"), "true");
    const Result r =
        db().exec("select scv, nr_doc_nir, data_doc_nir, trim_scale(valoare), trim_scale(valoare_cu_tva), "
                  "trim_scale(valoare_tva), cod_art, trim_scale(pret_amanunt), trim_scale(nr_bucati), inf_sorintexa, "
                  "den_magazie, gestionar, localit_1, magazie_dest from temp_listare_aviz_ca_nir "
                  "where session_key = qir_session_key() order by scv");
    ASSERT_EQ(r.rowCount(), 2);
    QStringList rows;
    for (int i = 0; i < r.rowCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < r.columnCount(); ++c) cells << r.value(i, c).asString();
        rows << cells.join(",");
    }
    // 3 x 30 = 90, VAT 17.1, retail 3 x 40; B: retail from pret_mon 45, 3 pieces a set
    EXPECT_EQ(rows.join("|").toStdString(),
              "1,NIR-0123456789-,2026-11-02,90,120,17.1,CA-A,40,3,Lot:L1 DataExpirare:01.05.2027Buletin analiza:BA7,"
              "Sursa,QIR,Cluj,S2|"
              "2,NIR-0123456789-,2026-11-02,60,90,11.4,CA-B,45,6,,Sursa,QIR,Cluj,S2");
    // another listing replaces the session's rows
    answerReceipt("77");
    ASSERT_TRUE(w.runMenuItem("Listare Aviz ca NIR"));
    EXPECT_EQ(db().scalar("select string_agg(distinct nr_doc_nir, ',') from temp_listare_aviz_ca_nir").asString(),
              "77");
}

TEST_F(AvzListareNirTest, TheOlderEditorPrintsTheNoteAsAReceiptByItsLocalLayout) {
    const QString pdf = temp.filePath("nir.pdf");
    TfrmAVZ_C_::setReportRunner([&](const report::Report& r, const report::ReportData& data) {
        report::writeReport(r, data, report::OutputFormat::Pdf, pdf);
    });
    auto& w = editor<TfrmAvz_C_UnDoc>();
    w.setNote(kData, "N1");
    answerReceipt("77");
    ASSERT_TRUE(w.runMenuItem("&Listare Nir"));
    const QString text = pdfText(pdf);
    for (const char* want :
         {"NOTA DE RECEPTIE", "NIR nr. 77 din 02.11.2026", "Predator: S1 Sursa Brasov", "Primitor: S2 Alta Cluj",
          "CA-A", "Lot:L1 DataExpirare:", "90,00", "17,10", "150,00", "Gestionar predator: QIR"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(want))) << want << "\n" << text.toStdString();
    // nothing written, nothing listed
    EXPECT_EQ(db().scalar("select count(*) from temp_listare_aviz_ca_nir").asInt(), 0);
    EXPECT_TRUE(headAvz("N1", "data_listare").isEmpty());
}


// "AlteListari" pops up the other listings of the note (the older editor
// without "NIR"); an entry chosen runs as the note's own entry: "Fisa Titlu"
// shows the line's article in the note's destination warehouse. A pending
// line keeps the popup closed.
TEST_F(AvzListareNirTest, AlteListariPopsUpTheOtherListings) {
    struct Case {
        bool older;
        const char* popup;
        QStringList entries;
        const char* guard; // the refusal over a pending line
    };
    const Case cases[] = {
        {false, "PopupMenuAlteListari", {"Fisa Titlu", "Stoc Curent", "NIR"}, "Tastati Commit sau RollBack.."},
        {true, "PopupMenu2", {"Fisa Titlu", "Stoc Curent"}, "Tastati Commit sau RollBack"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.older ? "older" : "newer");
        TfrmAVZ_C_& w = k.older ? editor<TfrmAVZ_C>() : editor();
        w.show({kData, "AVZ_C", "N1"}, OpenMode::Modeless);
        auto* button = w.findChild<QPushButton*>("cmd_AlteListari");
        ASSERT_NE(button, nullptr);
        QStringList seen;
        // the button clicked; `entry` chosen in the popup when one opens
        auto choose = [&](const QString& entry) {
            seen.clear();
            QTest::mouseClick(button, Qt::LeftButton);
            auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!m) return;
            seen << m->objectName();
            QAction* chosen = nullptr;
            for (QAction* a : m->actions()) {
                seen << a->text();
                if (a->text() == entry) chosen = a;
            }
            m->close();
            if (chosen) chosen->trigger();
        };
        Form& fisa = windowOf(win::TfrmQZFisa_mag);
        fisa.hide();
        choose("Fisa Titlu");
        EXPECT_EQ(seen, QStringList{k.popup} + k.entries);
        ASSERT_TRUE(fisa.isVisible());
        bool shown = false;
        for (Dataset* ds : fisa.findChildren<Dataset*>())
            if (ds->params().contains("particol"))
                shown = ds->param("pmagazie").asString() == "S2" && ds->param("particol").asString() == "A";
        EXPECT_TRUE(shown);
        fisa.hide();
        // a line in edit: the guard, no popup
        w.lines().edit();
        w.lines().setValue("cant", Value(D("5")));
        dialogs.messages.clear();
        choose("Fisa Titlu");
        EXPECT_TRUE(seen.isEmpty());
        EXPECT_FALSE(fisa.isVisible());
        EXPECT_EQ(dialogs.messages, QStringList{k.guard});
        w.lines().cancel();
        EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
        w.close();
    }
}

} // namespace
