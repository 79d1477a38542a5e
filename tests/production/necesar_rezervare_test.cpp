// The needs editor driven as the operator does: a new needs document whose
// header is filled through its look-ups (internal order bringing its
// partner, warehouses, place), lines taken through the article list and the
// stock list of the source warehouse; the materials reserved while the
// stock is short (a reservation in part), then, once stock came in, the rest
// reserved through the lot offer, whose Ok receives what it took in the
// reservation warehouse with the issue dialog's date and number. Ends with
// the ledger check.
#include "app/MenuFixture.h"
#include "app/door/WindowRegistry.h"
#include "core/Result.h"
#include "production/FrmNecesar.h"
#include "stock/FrmOfertaStocFIFO.h"
#include "stock/StockService.h"
#include "support/FakeDialogs.h"
#include "support/LedgerCheck.h"
#include "support/OperatorSteps.h"
#include "support/PickRoad.h"
#include "support/SessionWait.h"
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <thread>

using namespace qir;
using qir::test::MenuDbTest;

namespace {

class NecesarRezervare : public MenuDbTest {
protected:
    void SetUp() override {
        MenuDbTest::SetUp();
        dm->pgConn.configure(settings());
        profile().gMagazieSursaDefault = "";
        profile().gMagazieDestDefault = "";
        profile().gLocDefault = "";
        // five aggregates in the source warehouse
        db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, moneda, curs)
values ('2026-12-01', 'NIR', 'NT1', 'QIR', 'QIR', 'MP', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret)
values ('2026-12-01', 'NIR', 'NT1', 1, 'Agregat frigorific AF-1', 'BUC', 5, 400);
select o_stoc_scad('2026-12-01', 'NIR', 'NT1');
)");
    }
    void TearDown() override {
        Form::setModalHandler(nullptr);
        if (!HasFatalFailure()) {
            const QStringList v = test::ledgerViolations(db());
            EXPECT_TRUE(v.isEmpty()) << v.join("\n").toStdString();
        }
        MenuDbTest::TearDown();
    }
    QString scalar(const QString& sql) { return db().exec(sql).value(0, 0).asString(); }
    // Every modal: the issue dialog answered with Ok on (date, number), a
    // pick list answered by choosing the row whose `field` reads `text`.
    void operatorAnswers() {
        Form::setModalHandler([this](Form& f) {
            if (auto* d = dynamic_cast<TfrmENIR*>(&f)) {
                if (!nirNr.isEmpty()) d->setAnswer(nirDate, nirNr);
                return int(QDialog::Accepted);
            }
            // the lists that start empty: the operator searches first
            for (const char* box : {"edCauta", "cxTextEdit_CautaPartener", "cxTextEdit1"})
                if (auto* e = f.findChild<QLineEdit*>(box); e && e->isVisible()) {
                    e->clear();
                    QTest::keyClicks(e, text);
                    QPushButton* search = nullptr;
                    for (QPushButton* b : f.findChildren<QPushButton*>("btnCauta"))
                        if (b->isVisible()) search = b;
                    if (search)
                        QTest::mouseClick(search, Qt::LeftButton);
                    else
                        QTest::keyClick(e, Qt::Key_Return);
                }
            return test::chooseRow(field, text)(f);
        });
    }
    void choose(const QString& f, const QString& t) {
        field = f;
        text = t;
    }
    test::FakeDialogs dlg;
    QString field, text;
    QDate nirDate;
    QString nirNr;
};

TEST_F(NecesarRezervare, LookUpsThenAReservationInPartCompletedThroughTheOffer) {
    operatorAnswers();
    TfrmNecesarComanda& ed = form<TfrmNecesarComanda>();
    ed.showForm();
    ed.newDocument();
    ed.header().setValue("data_doc", QDate(2026, 12, 2));
    ed.header().setValue("nr_doc", "NEC9");

    // the header's look-ups: the internal order brings its partner
    choose("com_int", "CI-2026-004");
    ASSERT_TRUE(test::clickHeaderButton(ed, "com_int"));
    EXPECT_EQ(ed.header().asString("com_int"), "CI-2026-004");
    EXPECT_EQ(ed.header().asString("partener"), "CARPATI DISTRIBUTIE SRL");
    choose("magazie", "MP");
    ASSERT_TRUE(test::clickHeaderButton(ed, "magazie_sursa"));
    choose("magazie", "REZ");
    ASSERT_TRUE(test::clickHeaderButton(ed, "magazie_dest"));
    choose("loc", "ATELIER");
    ASSERT_TRUE(test::clickHeaderButton(ed, "loc"));
    EXPECT_EQ(ed.header().asString("magazie_sursa"), "MP");
    EXPECT_EQ(ed.header().asString("magazie_dest"), "REZ");
    EXPECT_EQ(ed.header().asString("loc"), "ATELIER");
    // a partner picked later replaces the order's
    choose("partener", "BETA METAL SA");
    ASSERT_TRUE(test::clickHeaderButton(ed, "partener"));
    EXPECT_EQ(ed.header().asString("partener"), "BETA METAL SA");
    // an internal order picked again keeps the partner the header has
    choose("com_int", "CI-2026-004");
    ASSERT_TRUE(test::clickHeaderButton(ed, "com_int"));
    EXPECT_EQ(ed.header().asString("partener"), "BETA METAL SA");
    ed.saveHeader();
    ASSERT_EQ(scalar("select magazie_sursa || '/' || magazie_dest || '/' || com_int || '/' || loc from doc "
                     "where tip_doc = 'NecCom' and nr_doc = 'NEC9'"),
              "MP/REZ/CI-2026-004/ATELIER");

    // the lines: an article from the article list, another from the stock
    // of the source warehouse
    ed.newLine();
    choose("articol", "Agregat frigorific AF-1");
    ASSERT_TRUE(test::clickCellButton(ed.linesGrid(), ed.linesGrid().grid().focusedRow(), "articol"));
    EXPECT_EQ(ed.lines().asString("articol"), "Agregat frigorific AF-1");
    EXPECT_EQ(ed.lines().asString("um"), "BUC");
    ed.lines().setValue("cant", Decimal::parse("7"));
    ed.saveLine();
    ed.newLine();
    choose("articol", "Cablu alimentare 3x1.5");
    ASSERT_TRUE(test::clickCellButton(ed.linesGrid(), ed.linesGrid().grid().focusedRow(), "scv"));
    EXPECT_EQ(ed.lines().asString("articol"), "Cablu alimentare 3x1.5");
    EXPECT_EQ(ed.lines().asString("um"), "M");
    ed.lines().setValue("cant", Decimal::parse("10"));
    ed.saveLine();
    ASSERT_EQ(ed.lines().recordCount(), 2);

    // a line in edit holds the reservation
    ed.lines().edit();
    ed.lines().setValue("cant", Decimal::parse("10"));
    ASSERT_TRUE(ed.runMenuItem("Rezervare Materiale"));
    EXPECT_EQ(dlg.messages.value(0), "Tastati Commit sau RollBack");
    EXPECT_TRUE(ed.header().isNull("data_stoc"));
    ed.lines().cancel();

    // five aggregates of seven: reserved in part
    nirDate = QDate(2026, 12, 3);
    nirNr = "REZ-1";
    ASSERT_TRUE(ed.runMenuItem("Rezervare Materiale"));
    EXPECT_EQ(dlg.messages.value(1), "S-a generat si operat NIR-ul REZ-1");
    EXPECT_FALSE(ed.header().isNull("data_stoc"));
    EXPECT_FALSE(ed.header().asBool("da_nu_scazut_total_stoc"));
    EXPECT_EQ(scalar("select string_agg(articol || ':' || cant::numeric(10,2) || ':' || pret::numeric(12,4), ' ' "
                     "order by articol) from doc_poz where tip_doc = 'NIR' and nr_doc = 'REZ-1'"),
              "Agregat frigorific AF-1:5.00:400.0000 Cablu alimentare 3x1.5:10.00:4.3500");

    // three more aggregates come in, dearer
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, moneda, curs)
values ('2026-12-03', 'NIR', 'NT2', 'QIR', 'QIR', 'MP', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret)
values ('2026-12-03', 'NIR', 'NT2', 1, 'Agregat frigorific AF-1', 'BUC', 3, 420);
select o_stoc_scad('2026-12-03', 'NIR', 'NT2');
)");
    // the rest through the offer: nothing moves before its Ok
    nirDate = QDate(2026, 12, 4);
    nirNr = "REZ-2";
    ASSERT_TRUE(ed.runMenuItem("Rezervare Materiale"));
    Form* offer = findWindow(win::TfrmOfertaStocFIFO_Pg);
    ASSERT_NE(offer, nullptr);
    ASSERT_TRUE(offer->isVisible()) << dlg.messages.join("|").toStdString();
    EXPECT_EQ(scalar("select count(*) from doc where tip_doc = 'NIR' and nr_doc = 'REZ-2'"), "0");
    QCoreApplication::processEvents();
    ASSERT_TRUE(test::clickButton(*offer, "Ok"));
    EXPECT_FALSE(offer->isVisible()) << dlg.messages.join("|").toStdString();
    EXPECT_TRUE(dlg.messages.contains("S-a generat si operat NIR-ul REZ-2")) << dlg.messages.join("|").toStdString();
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("|").toStdString();

    // the second receipt holds the two aggregates at what they cost, in the
    // reservation warehouse, dated as the dialog said
    EXPECT_EQ(scalar("select data_doc || '/' || magazie_sursa || '/' || nr_doc_baza || '/' || "
                     "(data_stoc is not null) from doc where tip_doc = 'NIR' and nr_doc = 'REZ-2'"),
              "2026-12-04/REZ/NEC9/true");
    EXPECT_EQ(scalar("select string_agg(articol || ':' || cant::numeric(10,2) || ':' || pret::numeric(12,4), ' ') "
                     "from doc_poz where tip_doc = 'NIR' and nr_doc = 'REZ-2'"),
              "Agregat frigorific AF-1:2.00:420.0000");
    // the needs reserved in full, the lines show it, the reservation
    // warehouse holds what the source gave, quantity and value
    EXPECT_TRUE(ed.header().asBool("da_nu_scazut_total_stoc"));
    EXPECT_EQ(
        scalar("select string_agg(articol || ':' || cant::numeric(10,2), ' ' order by articol) from (select articol, "
               "sum(cant_sold) as cant from view_stoc_lot where magazie_sursa = 'REZ' and cant_sold <> 0 "
               "group by articol) s"),
        "Agregat frigorific AF-1:7.00 Cablu alimentare 3x1.5:10.00");
    EXPECT_EQ(scalar("select sum(x.cant * i.pret)::numeric(14,4) from doc_poz_stoc x join doc_poz i "
                     "on i.data_doc = x.data_doc_i and i.tip_doc = x.tip_doc_i and i.nr_doc = x.nr_doc_i "
                     "and i.scv = x.scv_i where x.tip_doc_e = 'NecCom' and x.nr_doc_e = 'NEC9'"),
              "2883.5000");
    EXPECT_EQ(scalar("select sum(p.cant * p.pret)::numeric(14,4) from doc_poz p join doc d using (data_doc, tip_doc, "
                     "nr_doc) where d.tip_doc = 'NIR' and d.nr_doc_baza = 'NEC9'"),
              "2883.5000");
    // reserved in full: another reservation asks nothing and says nothing
    const int said = dlg.messages.size();
    ASSERT_TRUE(ed.runMenuItem("Rezervare Materiale"));
    EXPECT_EQ(dlg.messages.size(), said);
}

// Two operators complete the same reservation in part through the lot offer.
// Both offers are open on the two aggregates still missing; the first
// operator's Ok (discharge and receipt, one transaction) is held open, the
// second presses Ok and waits for the needs document; once the first
// commits, the second is refused with the database's text and writes
// nothing: one receipt, one refusal, no lot below zero.
TEST_F(NecesarRezervare, TwoOffersCompletingOneReservationGiveOneReceiptAndOneRefusal) {
    // seven aggregates needed, five reserved; three more come in, dearer
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, magazie_dest, moneda, curs)
values ('2026-12-02', 'NecCom', 'NEC7', 'QIR', 'QIR', 'MP', 'REZ', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant)
values ('2026-12-02', 'NecCom', 'NEC7', 1, 'Agregat frigorific AF-1', 'BUC', 7);
select o_rezervare_verif('2026-12-02', 'NecCom', 'NEC7');
select o_stoc_scad('2026-12-02', 'NecCom', 'NEC7');
select o_gen_generare_nir('2026-12-02', 'NIR', 'REZ-1', 'REZ', 'QIR', 'QIR', '2026-12-02', 'NecCom', 'NEC7');
select o_stoc_scad('2026-12-02', 'NIR', 'REZ-1');
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, moneda, curs)
values ('2026-12-03', 'NIR', 'NT2', 'QIR', 'QIR', 'MP', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret)
values ('2026-12-03', 'NIR', 'NT2', 1, 'Agregat frigorific AF-1', 'BUC', 3, 420);
select o_stoc_scad('2026-12-03', 'NIR', 'NT2');
)");
    const DocumentKey nec{QDate(2026, 12, 2), "NecCom", "NEC7"};
    ASSERT_EQ(scalar("select da_nu_scazut_total_stoc::text from doc where tip_doc = 'NecCom' and nr_doc = 'NEC7'"),
              "false");

    // the second operator: the needs editor's reservation opens the offer
    operatorAnswers();
    TfrmNecesarComanda& ed = form<TfrmNecesarComanda>();
    ed.showForm();
    ASSERT_TRUE(ed.openDocument(nec));
    nirDate = QDate(2026, 12, 4);
    nirNr = "REZ-B";
    ASSERT_TRUE(ed.runMenuItem("Rezervare Materiale"));
    Form* offer = findWindow(win::TfrmOfertaStocFIFO_Pg);
    ASSERT_NE(offer, nullptr);
    ASSERT_TRUE(offer->isVisible()) << dlg.messages.join("|").toStdString();
    QCoreApplication::processEvents();
    const int secondPid = test::backendPid(dm->pgConn);

    // the first operator, on a connection of his own: offer, then Ok held open
    auto first = newConnection();
    StockService firstStock(first.get());
    firstStock.prepareOffer(TOfertaStocFIFO::defaultStatement(), nec);
    first->execCommand("begin");
    firstStock.dischargeOffer();
    EXPECT_EQ(firstStock.reservationReceipt(nec, QDate(2026, 12, 4), "REZ-A", "REZ", "QIR"), "REZ-A");

    // the second Ok waits for the first; the first commits once it is seen waiting
    auto observer = newConnection();
    std::atomic<bool> okReturned{false};
    bool waited = false;
    std::thread committer([&] {
        waited = test::waitsForLock(*observer, secondPid, okReturned);
        first->execCommand("commit");
    });
    const bool clicked = test::clickButton(*offer, "Ok");
    okReturned = true;
    committer.join();
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(waited);
    EXPECT_EQ(dlg.errors, QStringList{"Cantitate propusa  > cantitate ceruta la Agregat frigorific AF-1"})
        << dlg.messages.join("|").toStdString();
    EXPECT_FALSE(dlg.messages.contains("S-a generat si operat NIR-ul REZ-B")) << dlg.messages.join("|").toStdString();
    offer->close();

    // one receipt of the two aggregates at what they cost; the needs
    // reserved in full, once; no lot below zero
    EXPECT_EQ(scalar("select string_agg(nr_doc, ',' order by nr_doc) from doc where tip_doc = 'NIR' "
                     "and nr_doc_baza = 'NEC7'"),
              "REZ-1,REZ-A");
    EXPECT_EQ(scalar("select string_agg(articol || ':' || cant::numeric(10,2) || ':' || pret::numeric(12,4), ' ') "
                     "from doc_poz where tip_doc = 'NIR' and nr_doc = 'REZ-A'"),
              "Agregat frigorific AF-1:2.00:420.0000");
    EXPECT_EQ(scalar("select sum(cant)::numeric(10,2) from doc_poz_stoc where tip_doc_e = 'NecCom' and nr_doc_e = "
                     "'NEC7'"),
              "7.00");
    EXPECT_EQ(scalar("select da_nu_scazut_total_stoc::text from doc where tip_doc = 'NecCom' and nr_doc = 'NEC7'"),
              "true");
    EXPECT_EQ(scalar("select count(*) from view_stoc_lot where cant_sold < 0"), "0");
    EXPECT_EQ(scalar("select string_agg(magazie_sursa || ':' || s::numeric(10,2), ' ' order by magazie_sursa) from "
                     "(select magazie_sursa, sum(cant_sold) as s from view_stoc_lot where articol = "
                     "'Agregat frigorific AF-1' group by magazie_sursa) x"),
              "MP:1.00 REZ:7.00");
}

} // namespace
