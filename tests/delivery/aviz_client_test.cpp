// The client delivery note: the editor's path (new note under its save rules,
// lines, discharge by the database, cancellation of the discharge and of the
// note) against the ledger; the discharge's refusals (nothing written); the
// lines with a chosen lot; the lot offer of both generations and the finished
// products' voucher; the three roads of the line from stock as a table; the
// article by the partner's policy; the local print read back from its PDF,
// the delivery details and the searches; and the older editor's differences
// as cases. Every test ends with the ledger check (DocDbTest).
#include "app/families/CodeListWindow.h"
#include "documents/DocFixture.h"
#include "delivery/FrmAVZ_C.h"
#include "delivery/FrmAVZ_C_Cauta.h"
#include "app/families/QueryWindow.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "invoices/FrmClientFacturiInterneAdrLivrare.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "core/report/ReportEngine.h"
#include "core/report/ReportLayout.h"
#include "masterdata/articles/FrmArticol.h"
#include "masterdata/partners/FrmPartener.h"
#include "app/families/CardListWindow.h"
#include "support/MoneyLedger.h"
#include "stock/FrmOfertaStocFIFO.h"
#include "support/CommissionAgentPick.h"
#include "support/PdfText.h"
#include "support/PickRoad.h"
#include "support/WindowFixture.h"
#include "delivery/AvzFixture.h"
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace qir;
using namespace qir::test;

namespace {

// ----------------------------------------------------------------- the path end to end

TEST_F(AvzTest, NewNoteLinesDischargeAndItsCancellations) {
    receipt("R1", "S1", "A", "10", "12");
    TfrmAVZ_C_& w = open("NU-EXISTA");
    Dataset& h = w.header();
    ASSERT_EQ(h.state(), DsState::Insert); // no such note: a new one, the asked key unused
    EXPECT_TRUE(h.isNull("nr_doc"));
    EXPECT_EQ(h.asDate("data_doc"), QDate::currentDate());
    for (const auto& [col, want] : std::vector<std::pair<const char*, const char*>>{{"tip_doc", "AVZ_C"},
                                                                                    {"tip_doc_fel", "Urmeaza factura"},
                                                                                    {"jurnal", "Clienti"},
                                                                                    {"moneda", "Lei"},
                                                                                    {"magazie_sursa", "S1"},
                                                                                    {"emitent", "QIR"}})
        EXPECT_EQ(h.asString(col), want) << col;
    h.setValue("nr_doc", "AV1");
    h.setValue("data_doc", kData);
    h.setValue("partener", "Client Avz");
    h.setValue("curs", D("4.9")); // a note in lei is stored at rate 1
    w.saveHeader();
    ASSERT_EQ(h.state(), DsState::Browse);
    EXPECT_EQ(w.key().nrDoc, "AV1");
    EXPECT_EQ(headAvz("AV1", "curs"), "1.000000");
    EXPECT_EQ(headAvz("AV1", "conts_doc") + "/" + headAvz("AV1", "conts_doc_tva"), "4111/4428"); // the rule of "Lei"
    EXPECT_EQ(headAvz("AV1", "da_nu_contare"), "true");

    w.newLine();
    w.lines().setValue("articol", "A");
    w.lines().setValue("um", "BUC");
    w.lines().setValue("cant", D("3"));
    w.lines().setValue("pret", D("20"));
    w.lines().setValue("proc_tva", D("19"));
    w.saveLine();
    EXPECT_EQ(w.header().value("val_mon_marfa").asDecimal(), D("60")); // the header re-read

    ASSERT_TRUE(w.runCommand("Operare Stoc"));
    EXPECT_TRUE(dialogs.messages.contains("S-a operat scaderea stocului")) << dialogs.messages.join("|").toStdString();
    EXPECT_FALSE(w.header().isNull("data_stoc")); // shown without a refresh by the operator
    EXPECT_EQ(takes("AV1", 1), QStringList({"R1/1=3"}));

    // the note is not cancelled while operated; the discharge is not cancelled while an invoice comes from it
    w.runMenuItem("&Anulare Document Fiscal");
    EXPECT_EQ(dialogs.lastMessage(), "Document operat in stoc. Nu se anuleaza!");
    db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, moneda, curs) values (:d, 'FactCI', 'F1', "
                     "'QIR', 'Lei', 1)",
                     {{"d", kData}});
    db().scalar("select o_gen_link(:d, 'FactCI', 'F1', :d, 'AVZ_C', 'AV1')", {{"d", kData}});
    w.runCommand("Anulare Operare Stoc");
    EXPECT_EQ(dialogs.lastMessage(),
              "Acest Aviz este sursa pentru FactCI F1, eliminati documentul emis si reluati anularea!");
    EXPECT_TRUE(operated("AV1"));
    db().execCommand("delete from doc where tip_doc = 'FactCI' and nr_doc = 'F1'");
    // a note dated before the accounting close date: refused; on that day: cancelled
    ts.profile().gDataCOContabilitate = kData.addDays(1);
    w.runCommand("Anulare Operare Stoc");
    EXPECT_EQ(
        dialogs.lastMessage(),
        "Operatiune refuzata! Avizul nu este operat sau este anterior perioadelor de blocare (contabila/stocuri)!");
    EXPECT_TRUE(operated("AV1"));
    ts.profile().gDataCOContabilitate = kData;
    w.runCommand("Anulare Operare Stoc");
    EXPECT_FALSE(operated("AV1"));
    EXPECT_TRUE(takes("AV1", 1).isEmpty());
    EXPECT_TRUE(w.header().isNull("data_stoc"));
    // not operated any more: a second cancellation is refused
    w.runCommand("Anulare Operare Stoc");
    EXPECT_TRUE(dialogs.lastMessage().startsWith("Operatiune refuzata! Avizul nu este operat"));

    // the note cancelled once; then neither cancelled again nor discharged
    w.runMenuItem("&Anulare Document Fiscal");
    EXPECT_FALSE(headAvz("AV1", "data_anulare").isEmpty());
    w.runMenuItem("&Anulare Document Fiscal");
    EXPECT_EQ(dialogs.lastMessage(), "Documentul este deja anulat...");
    w.runCommand("Operare Stoc");
    EXPECT_EQ(dialogs.lastMessage(), "Document anulat, nu se opereaza in stoc");
    EXPECT_FALSE(operated("AV1"));
}

// ----------------------------------------------------------------- refusals of the discharge

// The note's header boxes, the newer grid's columns written by other
// documents (shown, never typed) and the older editor's print hints.
TEST_F(AvzTest, HeaderBoxesOtherDocumentsColumnsAndPrintHints) {
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "older" : "newer");
        TfrmAVZ_C_& w = older ? static_cast<TfrmAVZ_C_&>(editor<TfrmAVZ_C>()) : editor();
        const struct {
            const char* title;
            QStringList fields;
        } boxes[] = {{" Valoare ", {"val_mon_marfa", "val_mon_tva"}},
                     {" Date privind Expeditia ",
                      {"delegat_nume", "delegat_ci_serie", "delegat_ci_nr", "delegat_ci_eliberat", "data_expediere",
                       "transport_mijloc", "transport_nr"}},
                     {" Data ", {"data_emitere", "data_listare", "data_anulare", "data_livrare", "data_scadenta"}},
                     {" Stoc ", {"magazie_sursa", "magazie_dest", "data_stoc", "da_nu_scazut_total_stoc"}}};
        for (const auto& b : boxes) {
            SCOPED_TRACE(b.title);
            QGroupBox* box = nullptr;
            for (QGroupBox* g : w.headerPanel()->findChildren<QGroupBox*>())
                if (g->title() == b.title) box = g;
            ASSERT_TRUE(box);
            for (const QString& f : b.fields) {
                QWidget* ed = w.headerEditor(f);
                ASSERT_TRUE(ed) << f.toStdString();
                EXPECT_TRUE(box->isAncestorOf(ed)) << f.toStdString();
            }
            EXPECT_FALSE(box->isAncestorOf(w.headerEditor("partener")));
        }
        // the quantity left out at a launch and the outside service's line id: the newer grid's, read-only
        grid::GridView& g = w.linesGrid().grid();
        for (const char* f : {"cant_exceptata_la_lansare", "doc_poz_id_ext_serviciu"}) {
            const int at = g.columnIndex(f);
            EXPECT_EQ(at >= 0, !older) << f;
            if (at >= 0) EXPECT_TRUE(g.column(at).readOnly) << f;
        }
        if (!older) EXPECT_EQ(g.column(g.columnIndex("cant_exceptata_la_lansare")).caption, "CantExceptataLaLansare");
        // what the older print images print, in full
        const struct {
            const char* button;
            const char* hint;
        } hints[] = {{"cmd_Print DeclConf", "Print Declaratie de Conformitate"},
                     {"cmd_Print Transfer", "Print Transfer intre magazii"}};
        for (const auto& h : hints) {
            auto* b = w.findChild<QPushButton*>(h.button);
            EXPECT_EQ(b != nullptr, older) << h.button;
            if (b) EXPECT_EQ(b->toolTip(), h.hint);
        }
    }
}

TEST_F(AvzTest, DischargeRefusalsWriteNothing) {
    receipt("R1", "S1", "A", "10", "12", "L1");
    receipt("R2", "S2", "A", "10", "12", "L2");
    // lent in custody before: 2 of A
    note("C0", "Client Avz", {"A:2"}, "Custodie");
    ASSERT_EQ(db().scalar("select o_stoc_scad_aviz(:d, 'AVZ_C', 'C0', 'QIR')", {{"d", kData}}).asString(),
              "S-a operat scaderea stocului");
    AvzCompanyLists::get().rebate = {"RO123"}; // the rebate lines go with the discharge, or not at all
    struct Case {
        QString nr;
        QStringList linii;
        QString fel;
        QString text;
    };
    const std::vector<Case> cases = {
        {"P1", {"A:50"}, "Urmeaza factura", "Stoc insuficient la pozitia 1 (A)"},
        {"P2", {"A:1:L2"}, "Urmeaza factura", "Lotul L2 nu se afla in magazia S1 (pozitia 1, A)"},
        {"P3",
         {"A:-3"},
         "Custodie",
         "Cantitatea returnata din custodie depaseste cantitatea data in custodie (pozitia 1, A)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nr.toStdString());
        note(c.nr, "Client Avz", c.linii, c.fel);
        TfrmAVZ_C_& w = open(c.nr);
        w.runCommand("Operare Stoc");
        EXPECT_EQ(dialogs.lastMessage(), c.text);
        EXPECT_FALSE(operated(c.nr));
        EXPECT_EQ(count(QString("select count(*) from doc_poz where nr_doc = '%1' and articol = 'RABAT'").arg(c.nr)),
                  0);
        EXPECT_EQ(count(QString("select count(*) from doc_poz_stoc where nr_doc_e = '%1'").arg(c.nr)), 0);
    }
    // a return within what was lent, with the rebate line of the company
    note("P4", "Client Avz", {"A:-2"}, "Custodie");
    open("P4").runCommand("Operare Stoc");
    EXPECT_EQ(dialogs.lastMessage(), "S-a operat scaderea stocului");
    EXPECT_EQ(count("select count(*) from doc_poz where nr_doc = 'P4' and articol = 'RABAT'"), 1);
    // a closed period
    db().execCommand("update aplicatie set data_co = :d where aplicatie = 'Contabilitate'", {{"d", kData}});
    note("P5", "Client Avz", {"A:1"});
    open("P5").runCommand("Operare Stoc");
    EXPECT_EQ(dialogs.lastMessage(), "Data document anterioara perioadei contabile!");
    EXPECT_FALSE(operated("P5"));
}

// ----------------------------------------------------------------- the chosen lot

TEST_F(AvzTest, LinesWithAChosenLotTakeFromThatLot) {
    // two lots of A in the warehouse, the older first by FIFO; a third in a sub-warehouse
    receipt("R1", "S1", "A", "10", "12", "L1");
    receipt("R2", "S1", "A", "10", "13", "L2");
    receipt("R3", "S1A", "A", "5", "14", "L3");
    struct Case {
        QString nr;
        QStringList linii;
        QList<QStringList> luari;
        QString text;
    };
    const std::vector<Case> cases = {
        // the chosen lot, not the oldest
        {"L1", {"A:4:L2"}, {{"R2/1=4"}}, "S-a operat scaderea stocului"},
        // a line without a lot takes FIFO what the chosen lines leave
        {"L2", {"A:6", "A:5:L1"}, {{"R1/1=5", "R2/1=1"}, {"R1/1=5"}}, "S-a operat scaderea stocului"},
        // lines of one lot share it in line order; a lot of a warehouse under the note's
        {"L3", {"A:2:L2", "A:2:L2", "A:4:L3"}, {{"R2/1=2"}, {"R2/1=2"}, {"R3/1=4"}}, "S-a operat scaderea stocului"},
    };
    // what each note leaves for the next: the cases run in order on one stock
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nr.toStdString());
        note(c.nr, "Client Avz", c.linii);
        open(c.nr).runCommand("Operare Stoc");
        EXPECT_EQ(dialogs.lastMessage(), c.text);
        for (int i = 0; i < c.luari.size(); ++i) EXPECT_EQ(takes(c.nr, i + 1), c.luari[i]) << "line " << i + 1;
    }
    // left: L1 none, L2 10 - 4 - 1 - 2 - 2 = 1, L3 1: a lot is never made up from another
    struct Refusal {
        QString nr;
        QStringList linii;
        QString text;
    };
    const std::vector<Refusal> refusals = {
        {"X1", {"A:2:L2"}, "Stoc insuficient la pozitia 1 (A)"},
        {"X2", {"A:1", "A:2:L3"}, "Stoc insuficient la pozitia 2 (A)"},
        {"X5", {"A:1:L1"}, "Stoc insuficient la pozitia 1 (A)"},
        // two lines of one lot asking more than it holds together
        {"X3", {"A:1:L2", "A:1:L2"}, "Stoc insuficient la pozitia 2 (A)"},
    };
    for (const Refusal& c : refusals) {
        SCOPED_TRACE(c.nr.toStdString());
        note(c.nr, "Client Avz", c.linii);
        open(c.nr).runCommand("Operare Stoc");
        EXPECT_EQ(dialogs.lastMessage(), c.text);
        EXPECT_FALSE(operated(c.nr));
        EXPECT_EQ(count(QString("select count(*) from doc_poz_stoc where nr_doc_e = '%1'").arg(c.nr)), 0);
    }
    // the balances left, lot by lot
    EXPECT_EQ(db().scalar("select string_agg(l.nr_doc || '=' || trim_scale(l.cant_sold), ',' order by l.nr_doc) "
                          "from o_stoc_loturi('A', array['S1', 'S1A']::varchar[]) l")
                  .asString(),
              "R1=0,R2=1,R3=1");
    // the cancellation gives the chosen lot back
    ts.profile().gDataCOContabilitate = QDate();
    open("L1").runCommand("Anulare Operare Stoc");
    EXPECT_FALSE(operated("L1"));
    note("X4", "Client Avz", {"A:5:L2"});
    open("X4").runCommand("Operare Stoc");
    EXPECT_EQ(takes("X4", 1), QStringList({"R2/1=5"}));
}

// ----------------------------------------------------------------- the offer and the voucher

TEST_F(AvzTest, DischargeThroughTheLotOfferInBothGenerations) {
    receipt("R1", "S1", "A", "10", "12", "L1");
    receipt("R2", "S1", "A", "10", "12", "L2");
    AvzCompanyLists::get().rebate = {"RO123"};
    // the refusals of both generations (the newer's texts end in "!"): no rebate line, no offer
    note("O1", "Client Avz", {"A:1"});
    db().scalar("select o_stoc_scad_aviz(:d, 'AVZ_C', 'O1', 'QIR')", {{"d", kData}});
    note("O2", "Client Avz", {"A:1"});
    db().execCommand("update doc set data_anulare = :d where nr_doc = 'O2'", {{"d", kData}});
    note("O3", "Client Avz", {"A:1"});
    db().execCommand("update doc set magazie_sursa = null where nr_doc = 'O3'");
    struct Case {
        QString nr;
        QString text;
    };
    const std::vector<Case> cases = {{"O1", "Document operat in stoc"},
                                     {"O2", "Document anulat, nu se opereaza in stoc"},
                                     {"O3", "Magazie necompletata, nu se opereaza in stoc"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nr.toStdString());
        open(c.nr).runCommand("Operare Stoc cu Oferta");
        EXPECT_EQ(dialogs.lastMessage(), c.text + "!");
        TfrmAvz_C_UnDoc& older = editor<TfrmAvz_C_UnDoc>();
        older.setNote(kData, c.nr);
        older.runCommand(" Operare Stoc cu Oferta");
        EXPECT_EQ(dialogs.lastMessage(), c.text);
        EXPECT_EQ(count(QString("select count(*) from doc_poz where nr_doc = '%1' and articol = 'RABAT'").arg(c.nr)),
                  0);
    }
    EXPECT_FALSE(existingForm<TfrmOfertaStocFIFO_Pg>() && existingForm<TfrmOfertaStocFIFO_Pg>()->isVisible());
    EXPECT_FALSE(existingForm<TfrmOfertaStocFIFO>() && existingForm<TfrmOfertaStocFIFO>()->isVisible());

    // the newer editor: the rebate lines, the offer shown without waiting; its Ok discharges
    note("O4", "Client Avz", {"A:4"});
    TfrmAVZ_C_& w = open("O4");
    ASSERT_TRUE(w.runCommand("Operare Stoc cu Oferta"));
    EXPECT_EQ(count("select count(*) from doc_poz where nr_doc = 'O4' and articol = 'RABAT'"), 1);
    auto& offer = form<TfrmOfertaStocFIFO_Pg>();
    ASSERT_TRUE(offer.isVisible());
    EXPECT_EQ(offer.prepareStatement(), TfrmOfertaStocFIFO_Pg::defaultStatement());
    EXPECT_FALSE(operated("O4")); // nothing before the operator accepts
    ASSERT_TRUE(runGuarded([&] { offer.cxButton1Click(); }));
    EXPECT_EQ(takes("O4", 1), QStringList({"R1/1=4"}));
    EXPECT_FALSE(w.header().isNull("data_stoc")); // the editor's note re-read by the offer
    EXPECT_TRUE(dialogs.messages.contains("S-a operat scaderea stocului "));

    // the same-day company: the choice made anew at each use
    AvzCompanyLists::get().sameDay = {"RO123"};
    note("O5", "Client Avz", {"A:1"});
    open("O5").runCommand("Operare Stoc cu Oferta");
    EXPECT_EQ(form<TfrmOfertaStocFIFO_Pg>().prepareStatement(), TfrmOfertaStocFIFO_Pg::sameDayStatement());
    form<TfrmOfertaStocFIFO_Pg>().close(); // closed without Ok: nothing discharged
    EXPECT_FALSE(operated("O5"));
    AvzCompanyLists::get().sameDay = {};
    open("O5").runCommand("Operare Stoc cu Oferta");
    EXPECT_EQ(form<TfrmOfertaStocFIFO_Pg>().prepareStatement(), TfrmOfertaStocFIFO_Pg::defaultStatement());
    form<TfrmOfertaStocFIFO_Pg>().close();

    // the older editor on one note: the older offer, told who opened it
    note("O6", "Client Avz", {"A:7"});
    TfrmAvz_C_UnDoc& older = editor<TfrmAvz_C_UnDoc>();
    older.setNote(kData, "O6");
    ASSERT_TRUE(older.runCommand(" Operare Stoc cu Oferta"));
    auto& olderOffer = form<TfrmOfertaStocFIFO>();
    ASSERT_TRUE(olderOffer.isVisible());
    EXPECT_EQ(olderOffer.vFrm, "frmAvz_C_UnDoc");
    ASSERT_TRUE(runGuarded([&] { olderOffer.cxButton1Click(); }));
    EXPECT_EQ(takes("O6", 1), QStringList({"R1/1=5", "R2/1=2"})); // R1 gave 1 to O1 and 4 to O4
    EXPECT_TRUE(operated("O6"));
}

TEST_F(AvzTest, FinishedProductsVoucherBeforeTheDischarge) {
    receipt("R1", "S1", "A", "10", "12");
    db().execScript(R"(
insert into articol (articol, um, proc_tva, da_nu_stocabil, da_nu_produs_finit) values ('Produs', 'BUC', 19, false, true);
insert into produs (produs, um) values ('Produs', 'BUC');
insert into structura (produs, scv, articol_component, cant, um) values ('Produs', 1, 'A', 2, 'BUC');
)");
    // a company outside the list: no voucher
    note("F0", "Client Avz", {"Produs:1"});
    dialogs.messages.clear();
    open("F0").runCommand("Operare Stoc");
    EXPECT_EQ(dialogs.messages, QStringList({"S-a operat scaderea stocului"}));
    EXPECT_EQ(count("select count(*) from doc_creare where tip_doc = 'BC' and tip_doc_sursa = 'AVZ_C'"), 0);
    // a listed company: the voucher's number first, then the discharge
    AvzCompanyLists::get().finishedProducts = {"RO123"};
    AvzCompanyLists::get().rebate = {"RO123"};
    note("F1", "Client Avz", {"Produs:3", "A:1"});
    dialogs.messages.clear();
    open("F1").runCommand("Operare Stoc");
    ASSERT_EQ(dialogs.messages.size(), 2) << dialogs.messages.join("|").toStdString();
    const QString bc = dialogs.messageAt(0);
    EXPECT_EQ(dialogs.messageAt(1), "S-a operat scaderea stocului");
    EXPECT_EQ(db().scalar("select string_agg(p.articol || ' ' || trim_scale(p.cant), ',') from doc_poz p "
                          "where p.tip_doc = 'BC' and p.nr_doc = :n",
                          {{"n", bc}})
                  .asString(),
              "A 6");
    EXPECT_EQ(takes("F1", 2), QStringList({"R1/1=1"}));
    // the discharge fails: its rebate lines go with it, the voucher stays
    note("F2", "Client Avz", {"Produs:1", "A:50"});
    dialogs.messages.clear();
    open("F2").runCommand("Operare Stoc");
    ASSERT_EQ(dialogs.messages.size(), 2) << dialogs.messages.join("|").toStdString();
    EXPECT_EQ(dialogs.messageAt(1), "Stoc insuficient la pozitia 2 (A)");
    EXPECT_FALSE(operated("F2"));
    EXPECT_EQ(count("select count(*) from doc_poz where nr_doc = 'F2' and articol = 'RABAT'"), 0);
    EXPECT_EQ(count("select count(*) from doc_creare c join doc d using (data_doc, tip_doc, nr_doc) "
                    "where c.tip_doc = 'BC' and c.tip_doc_sursa = 'AVZ_C' and d.data_stoc is not null"),
              2);
}

// ----------------------------------------------------------------- the line from stock

TEST_F(AvzTest, StockChoiceRoadsAsATable) {
    receipt("R1", "S1", "A", "10", "12", "L1");
    receipt("R2", "S2", "A", "3", "14", "L2");
    QStringList mapLots;
    lists[win::TfrmStoc_curent_map] = [&mapLots](Form& f) {
        // the lots of the note's warehouse and of its destination
        mapLots.clear();
        for (Dataset* ds : f.findChildren<Dataset*>()) {
            if (!ds->isActive() || !ds->fieldNames().contains("lot")) continue;
            for (int i = 0; i < ds->recordCount(); ++i) {
                ds->moveTo(i);
                mapLots << ds->asString("magazie_sursa") + "/" + ds->asString("lot");
            }
            ds->moveTo(0);
        }
        return chooseRow("lot", "L1")(f);
    };
    // road C: the warehouse's articles
    lists[win::TfrmStoc_curent_ma] = chooseRow("articol", "A");
    struct Case {
        const char* road;
        QString partener;
        QStringList lotList;
        QString fel;
        const char *pret, *lot, *conts, *conta, *adaos;
    };
    const std::vector<Case> cases = {
        // the lot's stock price, its lot and the expense accounts, even on a note without invoice
        {"A", "Client Stoc", {}, "Fara factura", "12", "L1", "607", "607", ""},
        // a lot at the policy price, the custody counterpart of 371, the lot's rebate as markup
        {"B", "Client Avz", {"RO123"}, "Custodie", "25", "L1", "357", ".", "12"},
        {"B", "Client Avz", {"RO123"}, "Urmeaza factura", "25", "L1", "371", "371", "12"},
        // an article of the warehouse at the policy price: no lot
        {"C", "Client Avz", {}, "Urmeaza factura", "25", "", "607", "607", ""},
        {"C", "Client Avz", {}, "Fara factura", "25", "", "371", "371", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString nr = QString("S%1").arg(++n);
        SCOPED_TRACE((nr + " road " + c.road).toStdString());
        AvzCompanyLists::get().lotStock = c.lotList;
        note(nr, c.partener, {}, c.fel);
        db().execCommand("update doc set magazie_dest = 'S2' where nr_doc = :n", {{"n", nr}});
        TfrmAVZ_C_& w = open(nr);
        mapLots.clear();
        w.newLine();
        // the "..." of the pending line's Scv cell
        ASSERT_TRUE(clickCellButton(w.linesGrid(), w.linesGrid().grid().focusedRow(), "scv"));
        Dataset& l = w.lines();
        EXPECT_EQ(l.asString("articol"), "A");
        EXPECT_EQ(mapLots.join(","), QString(c.road) == "C" ? QString() : QString("S1/L1,S2/L2"));
        EXPECT_EQ(l.value("pret").asDecimal(), D(c.pret));
        EXPECT_EQ(l.asString("lot"), c.lot);
        EXPECT_EQ(l.asString("conts") + "/" + l.asString("conta"), QString(c.conts) + "/" + c.conta);
        EXPECT_EQ(l.isNull("proc_adaos") ? QString() : l.value("proc_adaos").asDecimal().normalized().toString(),
                  c.adaos);
        if (QString(c.conta) == ".") { // the custody analytic is the chart's business: not stored here
            w.cancelHeader();
            continue;
        }
        l.setValue("cant", D("1"));
        w.saveLine();
        EXPECT_EQ(count(QString("select count(*) from doc_poz where nr_doc = '%1'").arg(nr)), 1);
    }
    // the stock window closed without "Ok": the line untouched
    lists[win::TfrmStoc_curent_map] = [](Form&) { return int(QDialog::Rejected); };
    lists[win::TfrmStoc_curent_ma] = [](Form&) { return int(QDialog::Rejected); };
    note("S9", "Client Avz", {"B:1"});
    TfrmAVZ_C_& w = open("S9");
    w.pickFromStock();
    EXPECT_EQ(w.lines().state(), DsState::Browse);
    EXPECT_EQ(w.lines().asString("articol"), "B");
}

// ----------------------------------------------------------------- the article by the policy

TEST_F(AvzTest, ArticleByThePartnersPolicyAndTheLineRules) {
    // a negotiated partner without prices never sees a list
    note("N0", "Client Gol", {});
    TfrmAVZ_C_& w = open("N0");
    w.newLine();
    w.pickArticle();
    EXPECT_EQ(dialogs.lastMessage(),
              "Acest client are politica de pret 'client' si nu are declarate preturi. Rezolvati si reluati!");
    EXPECT_FALSE(modalsShown.contains(win::TfrmArticolPartener_articol.className()));
    w.lines().cancel();
    // the negotiated price in lei, the client's code and bar code after the detail
    note("N1", "Client Negociat", {});
    open("N1");
    lists[win::TfrmArticolPartener_articol] = chooseRow("articol", "A");
    w.newLine();
    w.pickArticle();
    EXPECT_EQ(w.lines().value("pret").asDecimal(), D("21.5"));
    EXPECT_EQ(w.lines().asString("detaliu_articol"), "CA (99)");
    EXPECT_EQ(w.lines().asString("conts"), "607");
    w.lines().setValue("cant", D("1"));
    w.saveLine();
    // the general list, priced by the engine
    note("N2", "Client Avz", {});
    open("N2");
    lists[win::TfrmArticol] = [](Form& f) {
        auto& list = dynamic_cast<TfrmArticol&>(f);
        list.setSearch("A", "articol", TfrmArticol::Potrivire::Inceput, TfrmArticol::Stare::Active);
        list.cauta();
        return chooseRow("articol", "A")(f);
    };
    w.newLine();
    w.pickArticle();
    EXPECT_EQ(w.lines().value("pret").asDecimal(), D("25"));
    EXPECT_EQ(w.lines().asString("politica_pret_init").isEmpty(), false);
    // a return line of a custody company: the markup becomes the issuer's discount
    AvzCompanyLists::get().custody = {"RO123"};
    w.lines().setValue("cant", D("-2"));
    w.lines().setValue("proc_adaos", D("15"));
    w.saveLine();
    EXPECT_EQ(db().scalar("select trim_scale(proc_discont_emitent)::text || '/' || trim_scale(proc_adaos)::text "
                          "from doc_poz where nr_doc = 'N2'")
                  .asString(),
              "15/0");
    // square metres in whole boxes
    db().execCommand("update articol set um_coresp = 'CUT', coef_um_coresp = 1.44 where articol = 'B'");
    w.newLine();
    for (const auto& [f, v] : std::vector<std::pair<const char*, Value>>{
             {"articol", Value("B")}, {"um", Value("MP")}, {"cant", Value(D("10"))}, {"pret", Value(D("5"))}})
        w.lines().setValue(f, v);
    w.saveLine();
    EXPECT_EQ(db().scalar("select trim_scale(cant)::text || ' ' || detaliu_articol from doc_poz "
                          "where nr_doc = 'N2' and articol = 'B'")
                  .asString(),
              "10.08 Cutii:7");
}

// ----------------------------------------------------------------- printing and delivery details

TEST_F(AvzTest, OlderEditorPrintsTheNoteLocallyAndListsItOnce) {
    // no template of the kind: the standard note, printed to PDF and read back
    db().execCommand("update raport_tipizate set discontinued = true where tipizat = 'AVZ_C'");
    db().execCommand("update eu set eu = 'Firma Noastra SRL'");
    note("T1", "Client Negociat", {"A:3", "B:2"});
    QTemporaryDir dir;
    const QString pdf = dir.filePath("aviz.pdf");
    int printed = 0;
    TfrmAVZ_C_::setReportRunner([&](const report::Report& r, const report::ReportData& data) {
        ++printed;
        report::writeReport(r, data, report::OutputFormat::Pdf, pdf);
    });
    TfrmAvz_C_UnDoc& w = editor<TfrmAvz_C_UnDoc>();
    w.setNote(kData, "T1");
    ASSERT_TRUE(w.runCommand("Print Aviz"));
    const QString text = pdfText(pdf);
    for (const char* want : {"AVIZ DE INSOTIRE A MARFII", "T1", "02.11.2026", "Firma Noastra SRL", "Client Negociat",
                             "90,00", "60,00", "150,00", "28,50", "178,50"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(want))) << want << "\n" << text.toStdString();
    const QString listed = headAvz("T1", "data_listare");
    EXPECT_FALSE(listed.isEmpty());
    EXPECT_TRUE(w.header().state() == DsState::Browse);
    // printed again: the first listing date stays
    ASSERT_TRUE(w.runCommand("Print Aviz"));
    EXPECT_EQ(printed, 2);
    EXPECT_EQ(headAvz("T1", "data_listare"), listed);
    // a note of a closed period is printed, not listed; an exported note is not printed
    note("T2", "Client Avz", {"A:1"});
    ts.profile().gDataCOContabilitate = kData.addDays(1);
    w.setNote(kData, "T2");
    ASSERT_TRUE(w.runCommand("Print Aviz"));
    EXPECT_EQ(printed, 3);
    EXPECT_TRUE(headAvz("T2", "data_listare").isEmpty());
    db().execCommand("update doc set data_export = localtimestamp where nr_doc = 'T2'");
    w.refreshHeader();
    ASSERT_TRUE(w.runCommand("Print Aviz"));
    EXPECT_EQ(dialogs.lastMessage(), "Deocamdata nu listeaza documente exportate...");
    EXPECT_EQ(printed, 3);
}

TEST_F(AvzTest, DeliveryDetailsGoToTheHeaderOnOk) {
    note("D1", "Client Avz", {});
    db().execCommand("update doc set adr_livrare_localitate = 'Cluj', autorizatie_perfectionare = '123456789012345678' "
                     "where nr_doc = 'D1'");
    TfrmAVZ_C_& w = open("D1");
    QString shownSscc;
    lists[win::TfrmClientFacturiInterneAdrLivrare] = [&](Form& f) {
        auto& d = dynamic_cast<TfrmClientFacturiInterneAdrLivrare&>(f);
        shownSscc = d.edit("sscc")->text();
        EXPECT_EQ(d.edit("adr_livrare_localitate")->text(), "Cluj");
        d.edit("adr_livrare_strada")->setText("Libertatii");
        d.edit("scr_gar")->setText("4 C");
        d.edit("sscc")->setText("");
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(w.runCommand("DetaliiLivrare"));
    EXPECT_EQ(shownSscc, "123456789012345678");
    ASSERT_EQ(w.header().state(), DsState::Edit); // the operator saves
    EXPECT_TRUE(headAvz("D1", "adr_livrare_strada").isEmpty());
    w.saveHeader();
    EXPECT_EQ(headAvz("D1", "adr_livrare_strada") + "|" + headAvz("D1", "scr_gar") + "|" +
                  headAvz("D1", "autorizatie_perfectionare") + "|" + headAvz("D1", "adr_livrare_localitate"),
              "Libertatii|4 C||Cluj");
    // cancelled: nothing changes
    lists[win::TfrmClientFacturiInterneAdrLivrare] = [](Form&) { return int(QDialog::Rejected); };
    ASSERT_TRUE(w.runCommand("DetaliiLivrare"));
    EXPECT_EQ(w.header().state(), DsState::Browse);
}

TEST_F(AvzTest, TheOlderEditorsDeliveryDetailsLeaveTemperatureNoteAndSsccAlone) {
    note("D2", "Client Avz", {});
    db().execCommand("update doc set autorizatie_perfectionare = '999', scr_gar = '2 C' where nr_doc = 'D2'");
    auto& w = editor<TfrmAvz_C_UnDoc>();
    w.setNote(kData, "D2");
    lists[win::TfrmClientFacturiInterneAdrLivrare] = [&](Form& f) {
        auto& d = dynamic_cast<TfrmClientFacturiInterneAdrLivrare&>(f);
        EXPECT_TRUE(d.edit("sscc")->text().isEmpty()); // not shown
        d.edit("adr_livrare_strada")->setText("Libertatii");
        d.edit("scr_gar")->setText("4 C");
        d.edit("sscc")->setText("1");
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(w.runCommand("Adr"));
    w.saveHeader();
    EXPECT_EQ(headAvz("D2", "adr_livrare_strada") + "|" + headAvz("D2", "scr_gar") + "|" +
                  headAvz("D2", "autorizatie_perfectionare"),
              "Libertatii|2 C|999");
    ASSERT_TRUE(w.runMenuItem("&Help"));
    EXPECT_EQ(dialogs.lastMessage(), "Functie in curs de elaborare...");
}

// "Comisionar" offers the commission agents only.
TEST_F(AvzTest, TheCommissionAgentPickerOffersOnlyCommissionAgents) {
    addCommissionAgentAndOperator(db());
    note("CA1", "Client Avz", {});
    TfrmAVZ_C_& w = open("CA1");
    QStringList offered;
    lists[win::TfrmEmitenti] = chooseCommissionAgent(offered);
    ASSERT_TRUE(w.runPicker(DocPart::Header, "comisionar"));
    EXPECT_EQ(offered, commissionAgents(db()));
    EXPECT_FALSE(offered.contains(kOperatorSimplu));
    EXPECT_EQ(w.header().asString("comisionar"), kAgentComisionar);
    w.saveHeader();
    EXPECT_EQ(headAvz("CA1", "comisionar"), kAgentComisionar);
}

TEST_F(AvzTest, TheWorkPointPickerListsTheNotePartnersWorkPointsAndCopiesTheChosenOne) {
    db().execScript(R"(
insert into partener_punct_lucru (partener, partener_punct_lucru) values
  ('Client Avz', 'Depozit Nord'), ('Client Avz', 'Magazin Centru'), ('Client Stoc', 'Alt Depozit');
)");
    note("WP1", "Client Avz", {});
    TfrmAVZ_C_& w = open("WP1");
    QStringList listed;
    lists[win::TfrmPartenerPunctLucru] = [&listed](Form& f) {
        auto& l = dynamic_cast<TCodeListWindow&>(f);
        for (int i = 0; i < l.ds().recordCount(); ++i) listed << l.ds().valueAt(i, "partener_punct_lucru").asString();
        return chooseRow("partener_punct_lucru", "Magazin Centru")(f);
    };
    ASSERT_TRUE(w.runPicker(DocPart::Header, "partener_punct_lucru")) << dialogs.messages.join("|").toStdString();
    EXPECT_EQ(listed, QStringList({"Depozit Nord", "Magazin Centru"}));
    EXPECT_EQ(w.header().asString("partener_punct_lucru"), "Magazin Centru");
    w.saveHeader();
    EXPECT_EQ(headAvz("WP1", "partener_punct_lucru"), "Magazin Centru");
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
}

// ----------------------------------------------------------------- the searches

TEST_F(AvzTest, SearchListsTheNotesOfThePeriodAndTheEditorFollowsIt) {
    receipt("R1", "S1", "A", "10", "12");
    note("K1", "Client Avz", {"A:1"});
    note("K2", "Client Stoc", {"A:2"});
    note("K3", "Client Avz", {});
    db().execScript(R"(
update doc set eu_punct_lucru = 'MAGAZIN CENTRU' where tip_doc = 'AVZ_C' and nr_doc in ('K1', 'K2');
update doc set data_doc = date '2026-10-30' where tip_doc = 'AVZ_C' and nr_doc = 'K3';
insert into actiuni_doc (data_doc, tip_doc, nr_doc, ce, cine, cand) values
  ('2026-11-02', 'AVZ_C', 'K1', 'blocatG', 'ANA', '2026-11-02 10:00'),
  ('2026-11-02', 'AVZ_C', 'K1', 'deblocatG', 'ION', '2026-11-02 11:00'),
  ('2026-11-02', 'AVZ_C', 'K1', 'Listare', 'ION', '2026-11-02 12:00');
insert into doc (data_doc, tip_doc, nr_doc, emitent, moneda, curs) values
  ('2026-11-05', 'FactCI', 'F2', 'QIR', 'Lei', 1), ('2026-11-09', 'FactCI', 'F9', 'QIR', 'Lei', 1);
)");
    // two invoices from K1: the first one is shown, with the days from the note to it
    db().scalar("select o_gen_link('2026-11-05', 'FactCI', 'F2', :d, 'AVZ_C', 'K1')", {{"d", kData}});
    db().scalar("select o_gen_link('2026-11-09', 'FactCI', 'F9', :d, 'AVZ_C', 'K1')", {{"d", kData}});

    auto& cauta = form<TfrmAVZ_C_Cauta_>();
    cauta.showForm();
    EXPECT_EQ(cauta.period().from, QDate::currentDate()); // today, read only by "Cauta"
    EXPECT_FALSE(cauta.ds().isActive());
    auto listed = [&] {
        QStringList out;
        for (int r = 0; r < cauta.ds().recordCount(); ++r)
            out << cauta.ds().valueAt(r, "nr_doc").asString() + " " + cauta.ds().valueAt(r, "ce_cine").asString() +
                       " " + cauta.ds().valueAt(r, "nr_fact").asString() + " " +
                       cauta.ds().valueAt(r, "termen_aviz").asString();
        return out;
    };
    cauta.setPeriod({kData, kData});
    cauta.search();
    EXPECT_EQ(listed(), QStringList({"K1 deblocatG ION F2 3", "K2   "}));
    // an operator bound to a work point sees its notes only; the right to change it shows all
    ts.profile().gEuPunctLucru = Value("SEDIUL CENTRAL");
    ts.profile().gDaNuSchimbarePL = false;
    cauta.setPeriod({kData.addDays(-5), kData});
    cauta.search();
    EXPECT_TRUE(listed().isEmpty());
    ts.profile().gDaNuSchimbarePL = true;
    cauta.search();
    EXPECT_EQ(listed().size(), 3);

    // "Editeaza" shows the editor on the row; then it follows the focused row
    ASSERT_TRUE(cauta.ds().locate("nr_doc", Value("K2")));
    ASSERT_TRUE(runGuarded([&] { cauta.editeaza(); }));
    auto& w = form<TfrmAVZ_C_>();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.key().nrDoc, "K2");
    ASSERT_TRUE(cauta.ds().locate("nr_doc", Value("K1")));
    EXPECT_EQ(w.key().nrDoc, "K1");
    EXPECT_EQ(w.lines().recordCount(), 1);
    cauta.ds().first();
    EXPECT_EQ(w.key().nrDoc, "K3");
    // no e-Transport program here
    EXPECT_FALSE(runGuarded([&] { cauta.eTransport(); }));
    EXPECT_EQ(dialogs.lastError(), "Nu aveti drepturi de acces pentru a utiliza aplicatia e-Transport.");

    // the newer editor's "Cautare" opens it; the older editor's list moves the older editor
    w.runCommand("Cautare");
    EXPECT_TRUE(cauta.isVisible());
    auto& vechi = editor<TfrmAVZ_C>();
    ASSERT_TRUE(vechi.runCommand(" CautareAviz"));
    auto& older = form<TfrmAVZ_C_Cauta>();
    ASSERT_TRUE(older.isVisible());
    older.setPeriod({kData, kData});
    older.search();
    ASSERT_TRUE(older.ds().locate("nr_doc", Value("K2")));
    EXPECT_EQ(vechi.key().nrDoc, "K2");
    EXPECT_FALSE(editor<TfrmAvz_C_UnDoc>().commandCaptions().contains(" CautareAviz"));
}

// ----------------------------------------------------------------- the older editor

TEST_F(AvzTest, OlderEditorIsAConfiguredVariant) {
    receipt("R1", "S1", "A", "10", "12");
    // the configuration each generation gets
    TfrmAVZ_C_& nou = editor();
    TfrmAVZ_C& vechi = editor<TfrmAVZ_C>();
    struct Case {
        const char* what;
        QString newer, older;
    };
    const std::vector<Case> cases = {
        {"guard", nou.docSpec().guardText, vechi.docSpec().guardText},
        {"close", closeTextOf(nou.docSpec().closeText), closeTextOf(vechi.docSpec().closeText)},
        {"direct", nou.docSpec().stock.directCaption, vechi.docSpec().stock.directCaption},
        {"menu", nou.docSpec().menuCaption, vechi.docSpec().menuCaption},
    };
    const QStringList want[] = {{"Tastati Commit sau RollBack..", "Tastati Commit sau RollBack"},
                                {"Tastati Commit sau RollBack..", "Apasati Commit sau RollBack.."},
                                {"Operare Stoc", " Operare Stoc"},
                                {"Menu", " MenuAviz"}};
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ((QStringList{cases[i].newer, cases[i].older}), want[i]) << cases[i].what;

    // a new note of the older editor: no kind, numbered at its save whatever was typed
    vechi.newDocument();
    Dataset& h = vechi.header();
    EXPECT_TRUE(h.isNull("tip_doc_fel"));
    h.setValue("nr_doc", "TASTAT");
    h.setValue("data_doc", kData);
    h.setValue("magazie_sursa", "S1");
    vechi.saveHeader();
    const QString nr = vechi.key().nrDoc;
    EXPECT_NE(nr, "TASTAT");
    EXPECT_FALSE(nr.isEmpty());
    EXPECT_EQ(headAvz(nr, "da_nu_jurnal_tva"), "true"); // for every company in the older editor

    // its direct discharge only refuses, as an error
    vechi.runCommand(" Operare Stoc");
    EXPECT_EQ(dialogs.errors.value(0), "Functia este inhibata, folositi meniul nou de Aviz !");
    // its cancellation is stopped only by an invoice made from the note, with its own texts
    note("V1", "Client Avz", {"A:1"});
    db().scalar("select o_stoc_scad_aviz(:d, 'AVZ_C', 'V1', 'QIR')", {{"d", kData}});
    db().execCommand(
        "insert into doc (data_doc, tip_doc, nr_doc, emitent, moneda, curs) values (:d, 'BC', 'BC9', 'QIR', 'Lei', 1)",
        {{"d", kData}});
    db().scalar("select o_gen_link(:d, 'BC', 'BC9', :d, 'AVZ_C', 'V1')", {{"d", kData}});
    TfrmAvz_C_UnDoc& unDoc = editor<TfrmAvz_C_UnDoc>();
    unDoc.setNote(kData, "V1");
    ASSERT_EQ(unDoc.key().nrDoc, "V1");
    ts.profile().gDataCOContabilitate = kData.addDays(1);
    unDoc.runCommand(" Anulare Operare Stoc");
    EXPECT_EQ(
        dialogs.lastMessage(),
        "Operatiune refuzata! Avizul nu este operat sau este anterior perioadelor de blocare (contabila/stocuri)");
    ts.profile().gDataCOContabilitate = QDate();
    unDoc.runCommand(" Anulare Operare Stoc");
    EXPECT_FALSE(operated("V1"));
    // the newer editor is stopped by any document made from the note
    db().scalar("select o_stoc_scad_aviz(:d, 'AVZ_C', 'V1', 'QIR')", {{"d", kData}});
    open("V1").runCommand("Anulare Operare Stoc");
    EXPECT_EQ(dialogs.lastMessage(),
              "Acest Aviz este sursa pentru BC BC9, eliminati documentul emis si reluati anularea!");
    EXPECT_TRUE(operated("V1"));
}

// " Anulare Operare Stoc" of the older editor on a note "Fara factura" of a
// company of the group-reservation list: once the discharge is undone, each
// line returns one open group reservation of this database, of exactly its
// article, quantity and order, from the destination warehouse to the source
// warehouse. A refused cancellation, another kind of note, a company outside
// the list and the newer editor move none.
TEST_F(AvzTest, OlderCancellationReturnsTheNotesGroupReservations) {
    ts.profile().gBazaDate = "firma_test";
    AvzCompanyLists::get().groupReservations = {"RO123"};
    receipt("RZ1", "S1", "A", "10", "5");
    receipt("RZ2", "S1", "B", "10", "5");
    for (const char* nr : {"G1", "G2", "G3"}) {
        note(nr, "Client Avz", {"A:2", "B:1"}, QString(nr) == "G2" ? "Urmeaza factura" : "Fara factura");
        db().execCommand("update doc set magazie_dest = 'S2' where tip_doc = 'AVZ_C' and nr_doc = :n", {{"n", nr}});
        db().execCommand("update doc_poz set data_doc_initial = '2026-10-01', tip_doc_initial = 'Cmd_C', "
                         "nr_doc_initial = 'C1' where tip_doc = 'AVZ_C' and nr_doc = :n",
                         {{"n", nr}});
        db().scalar("select o_stoc_scad_aviz(:d, 'AVZ_C', :n, 'QIR')", {{"d", kData}, {"n", nr}});
        ASSERT_TRUE(operated(nr)) << nr;
    }
    db().execScript(R"(
insert into rezervari_holding_doc (id_rezervari_holding_doc, data_doc_contr_cmd, tip_doc_contr_cmd, nr_doc_contr_cmd)
values (901, '2026-10-01', 'Cmd_C', 'C1'), (902, '2026-10-01', 'Cmd_C', 'C2');
insert into rezervari_holding (id_rezervari_holding, id_rezervari_holding_doc, data_inchidere_rezervare, articol,
  firma_rezervare, magazie_rezervare, cant_rezervata)
values (1, 901, null, 'A', 'firma_test', 'S2', 2),       -- returns
       (2, 901, null, 'A', 'firma_test', 'S2', 2),       -- the same again: one per line
       (3, 901, null, 'B', 'firma_test', 'S2', 5),       -- another quantity
       (4, 901, null, 'B', 'alta_firma', 'S2', 1),       -- another company's database
       (5, 901, '2026-10-20', 'B', 'firma_test', 'S2', 1), -- closed
       (6, 902, null, 'B', 'firma_test', 'S2', 1),       -- another order
       (7, 901, null, 'B', 'firma_test', 'S1A', 1),      -- another warehouse
       (8, 901, null, 'B', 'firma_test', 'S2', 1);       -- returns
)");
    const auto where = [this] {
        return db()
            .scalar("select string_agg(id_rezervari_holding || ':' || magazie_rezervare, ' ' "
                    "order by id_rezervari_holding) from rezervari_holding")
            .asString();
    };
    const QString before = "1:S2 2:S2 3:S2 4:S2 5:S2 6:S2 7:S1A 8:S2";
    ASSERT_EQ(where(), before);

    TfrmAvz_C_UnDoc& vechi = editor<TfrmAvz_C_UnDoc>();
    // refused (accounting closed after the note): the discharge stands, nothing moves
    vechi.setNote(kData, "G1");
    ASSERT_EQ(vechi.key().nrDoc, "G1");
    ts.profile().gDataCOContabilitate = kData.addDays(1);
    vechi.runCommand(" Anulare Operare Stoc");
    EXPECT_EQ(
        dialogs.messages.value(0),
        "Operatiune refuzata! Avizul nu este operat sau este anterior perioadelor de blocare (contabila/stocuri)");
    EXPECT_TRUE(operated("G1"));
    EXPECT_EQ(where(), before);
    ts.profile().gDataCOContabilitate = QDate();
    // a note that goes on to an invoice: undone, its reservations stay
    vechi.setNote(kData, "G2");
    vechi.runCommand(" Anulare Operare Stoc");
    EXPECT_FALSE(operated("G2"));
    EXPECT_EQ(where(), before);
    // the newer editor has no such step
    open("G3").runCommand("Anulare Operare Stoc");
    EXPECT_FALSE(operated("G3"));
    EXPECT_EQ(where(), before);
    // a company outside the list
    db().scalar("select o_stoc_scad_aviz(:d, 'AVZ_C', 'G3', 'QIR')", {{"d", kData}});
    AvzCompanyLists::get().groupReservations = {"RO999"};
    vechi.setNote(kData, "G3");
    vechi.runCommand(" Anulare Operare Stoc");
    EXPECT_FALSE(operated("G3"));
    EXPECT_EQ(where(), before);
    // listed, "Fara factura", undone: one reservation per line goes back to the source warehouse
    AvzCompanyLists::get().groupReservations = {"RO123"};
    vechi.setNote(kData, "G1");
    vechi.runCommand(" Anulare Operare Stoc");
    EXPECT_FALSE(operated("G1"));
    EXPECT_EQ(where(), "1:S1 2:S2 3:S2 4:S2 5:S2 6:S2 7:S1A 8:S1");
    EXPECT_EQ(dialogs.errors.size(), 0) << dialogs.errors.join("; ").toStdString();
}

} // namespace

// The partner chosen on a note, in both editors, brings its default bank
// account, as the invoice editor's pick of the same partner does: not its
// first account, and none when it has no default one (the former partner's
// emptied). The note keeps it when saved.
TEST_F(AvzTest, AChosenPartnerBringsItsDefaultBankNotItsFirstAccount) {
    db().execScript(R"(
insert into partener (partener) values ('Client Banca'), ('Client Fara Banca') on conflict do nothing;
insert into partener_banca (partener, banca, cont_banca, da_nu_implicit) values
  ('Client Avz', 'CEC Bank', 'RO11VECH0000000000000001', true),
  ('Client Banca', 'BCR', 'RO22AAAA0000000000000001', false),
  ('Client Banca', 'ING Bank', 'RO33ZZZZ0000000000000002', true),
  ('Client Fara Banca', 'BRD', 'RO44BBBB0000000000000003', false)
on conflict do nothing;
)");
    auto choosePartner = [this](const QString& partener) {
        lists[win::TfrmPartener] = [partener](Form& f) {
            auto& list = dynamic_cast<TCardListWindow&>(f);
            static_cast<TfrmPartener&>(list).setSearch(partener, "partener");
            list.cauta();
            list.pressOk();
            return f.result();
        };
    };
    struct Row {
        const char* partener;
        const char* cont; // the account the note takes, empty: none
    };
    const std::vector<Row> rows{{"Client Banca", "RO33ZZZZ0000000000000002"}, {"Client Fara Banca", ""}};
    int n = 0;
    for (const bool older : {false, true}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(older ? "older " : "") + r.partener);
            const QString nr = QString("PB%1").arg(++n);
            note(nr, "Client Avz", {});
            TDocEditorWindow* w = nullptr;
            if (older) {
                auto& o = editor<TfrmAVZ_C>();
                o.show({kData, "AVZ_C", nr}, OpenMode::Modeless);
                w = &o;
            } else {
                w = &open(nr);
            }
            ASSERT_EQ(w->key().nrDoc, nr);
            choosePartner("Client Avz");
            ASSERT_TRUE(w->runPicker(DocPart::Header, "partener"));
            EXPECT_EQ(w->header().asString("cont_banca"), "RO11VECH0000000000000001");
            choosePartner(r.partener);
            ASSERT_TRUE(w->runPicker(DocPart::Header, "partener"));
            EXPECT_EQ(w->header().asString("cont_banca"), r.cont);
            w->saveHeader();
            ASSERT_EQ(w->header().state(), DsState::Browse) << dialogs.messages.join("; ").toStdString();
            EXPECT_EQ(headAvz(nr, "cont_banca"), r.cont);
            EXPECT_EQ(headAvz(nr, "partener"), r.partener);

            // the invoice editor's pick of the same partner: the same account
            auto& inv = form<TfrmClientFacturiInterne_pg>();
            if (!inv.isVisible()) inv.showForm();
            inv.show({kData, "FactCI", "NU-EXISTA"}, OpenMode::Modeless);
            ASSERT_TRUE(inv.runPicker(DocPart::Header, "partener"));
            EXPECT_EQ(inv.header().asString("cont_banca"), r.cont);
            inv.cancelHeader();
            destroyAllForms();
        }
    }
    EXPECT_EQ(moneyViolations(db()), QStringList());
}
