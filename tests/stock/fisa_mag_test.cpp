// The stock sheet of an article (view_qz_fisamag and its two windows), the
// transfer note of a receipt into a chosen warehouse (TfrmEmitBT,
// o_gen_generare_bt), the Zebra bar-code list of a receipt
// (o_zebra_stoc_listare_cod_bare_din_doc, o_multipl_poz_nir_cb) and the
// article labels window. The ledger check runs after every test.
#include "StockFixture.h"
#include "app/door/WindowRegistry.h"
#include "app/door/keys/StockKeys.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "stock/FrmEmitBT.h"
#include "support/RowCompare.h"
#include "stock/FrmEticheteArticol.h"
#include "stock/FrmQZFisaMag.h"
#include "stock/nir/FrmNIR.h"
#include "support/OperatorSteps.h"
#include "support/PickRoad.h"
#include "support/WindowFixture.h"
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

using namespace qir;
using namespace qir::test;

namespace {
const QDate d1(2026, 11, 2), d2(2026, 11, 3), d3(2026, 11, 4), d4(2026, 11, 5), d5(2026, 11, 6), d6(2026, 11, 9);

class FisaMagTest : public WindowTest<StockTest> {
protected:
    void SetUp() override {
        WindowTest<StockTest>::SetUp();
        ts.profile().gNrZileCautare = 3650;
        db().execScript("insert into partener (partener) values ('CLI FISA') on conflict do nothing;");
    }
    void TearDown() override {
        TfrmListareArticol_etichete_cod_bare::setReportRunner(nullptr);
        WindowTest<StockTest>::TearDown();
    }
    void partner(const DocumentKey& k) {
        db().execCommand("update doc set partener = 'CLI FISA' where data_doc = :d and tip_doc = :t and nr_doc = :n",
                         {{"d", k.dataDoc}, {"t", k.tipDoc}, {"n", k.nrDoc}});
    }
    void operate(const DocumentKey& k) {
        const auto err = scad(k);
        ASSERT_EQ(err, std::nullopt) << err.value_or("").toStdString();
    }
    // "tip_doc nr_doc: column=value ..." of the sheet's rows of A in a
    // warehouse, the empty columns left out, in the sheet's order.
    QStringList sheet(const QString& magazie) {
        const Result r = db().exec(R"(
select tip_doc || ' ' || nr_doc || ':' || concat_ws(' ',
         'aprov=' || trim_scale(cant_aprov), 'cump=' || trim_scale(cant_cump),
         'retur_i=' || trim_scale(cant_i_retur), 'livrat=' || trim_scale(cant_livrat),
         'vandut=' || trim_scale(cant_vandut), 'retur_e=' || trim_scale(cant_e_retur),
         'traseu=' || trim_scale(cant_pe_traseu), 'ff=' || trim_scale(cant_fara_factura),
         'stoc=' || trim_scale(cant_stoc_intern), 'depozit=' || trim_scale(cant_depozit), tip)
  from view_qz_fisamag where articol = 'A' and magazie = :m
 order by tip desc, data_doc, tip_doc, nr_doc, scv)",
                                   {{"m", magazie}});
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asString();
        return out;
    }
};

// Every kind of movement lands in its own column: supplied, sold, delivered
// and not invoiced, returned by the client, sent on a transfer not yet
// received, consumed; the stock effect of operated documents only; cancelled
// documents and other articles nowhere.
TEST_F(FisaMagTest, EveryMovementOfTheArticleLandsInItsColumn) {
    receipt(d1, "FR1", "S1", {{"A", "10", "10"}, {"B", "5", "4"}});
    operate(doc("BC", d2, "FB1", "S1", {{"A", "3", "0"}}));
    const DocumentKey note = doc("AVZ_C", d3, "FN1", "S1", {{"A", "4", "20"}});
    partner(note);
    operate(note);
    // one of the note's four invoiced (the note moved the goods)
    const DocumentKey inv = doc("FactCI", d4, "FF1", "S1", {{"A", "1", "20", "FN1", 1, "AVZ_C", d3}});
    partner(inv);
    const DocumentKey sale = doc("FactCI", d4, "FF2", "S1", {{"A", "2", "25"}});
    partner(sale);
    operate(sale);
    const DocumentKey red = doc("FactCI", d5, "FF3", "S1", {{"A", "-1", "25", "FF2", 1, "FactCI", d4}});
    partner(red);
    operate(red);
    // a transfer to S2 that no receipt took in yet
    const DocumentKey transfer = doc("BT", d5, "FT1", "S1", {{"A", "1", "10"}});
    db().execCommand("update doc set magazie_dest = 'S2' where tip_doc = 'BT' and nr_doc = 'FT1'");
    operate(transfer);
    // a cancelled sale counts nothing
    const DocumentKey cancelled = doc("FactCI", d5, "FF4", "S1", {{"A", "7", "25"}});
    db().execCommand("update doc set data_anulare = now() where tip_doc = 'FactCI' and nr_doc = 'FF4'");

    EXPECT_EQ(sheet("S1"),
              QStringList({"NIR FR1:aprov=10 stoc=10 I", "BC FB1:stoc=-3 E", "AVZ_C FN1:livrat=4 ff=3 stoc=-4 E",
                           "FactCI FF1:vandut=1 E", "FactCI FF2:vandut=2 stoc=-2 E", "BT FT1:traseu=1 stoc=-1 E",
                           "FactCI FF3:retur_e=1 stoc=1 E"}));
    EXPECT_TRUE(sheet("S2").isEmpty());
    // the sheet's own stock agrees with the lots
    EXPECT_EQ(
        scalar("select trim_scale(sum(cant_stoc_intern)) from view_qz_fisamag where articol = 'A' "
               "and magazie = 'S1'"),
        scalar("select trim_scale(sum(cant_sold)) from view_stoc_lot where articol = 'A' and magazie_sursa = 'S1'"));

    // the window of one warehouse shows the same rows, with the footer sums
    auto& w = form<TfrmQZFisa_mag>();
    static_cast<CurrentStockWindow&>(w).showCurrentStock(Value("A"), "S1");
    ASSERT_TRUE(w.isVisible());
    ASSERT_EQ(w.grid().rowCount(), 7);
    EXPECT_EQ(w.grid().cell(0, w.grid().columnIndex("tip_doc")).asString(), "NIR");
    const int vandut = w.grid().columnIndex("cant_vandut");
    EXPECT_EQ(w.grid().footerTextForColumn(vandut), "3");
    EXPECT_EQ(w.grid().footerTextForColumn(w.grid().columnIndex("cant_stoc_intern")), "1");
    // another warehouse re-reads the shown window
    static_cast<CurrentStockWindow&>(w).showCurrentStock(Value("A"), "S2");
    EXPECT_EQ(w.grid().rowCount(), 0);
    (void)cancelled;
}

// The article's sheet over every warehouse: the document's operator and the
// sales value, a missing discount counting as none on client documents.
TEST_F(FisaMagTest, TheArticlesSheetValuesEachSaleAfterItsDiscount) {
    receipt(d1, "FR1", "S1", {{"A", "10", "10"}});
    const DocumentKey sale = doc("FactCI", d2, "FF2", "S1", {{"A", "3", "25"}, {"A", "2", "10"}});
    partner(sale);
    db().execCommand("update doc_poz set proc_discont_emitent = 10 where tip_doc = 'FactCI' and nr_doc = 'FF2' "
                     "and scv = 1");
    db().execCommand("update doc set emitent = 'QIR' where tip_doc = 'FactCI' and nr_doc = 'FF2'");
    operate(sale);
    auto& w = form<TfrmQZ_FisaMag_art>();
    static_cast<ArticleWindow&>(w).openOnArticle(Value("A"));
    w.showForm();
    ASSERT_EQ(w.grid().rowCount(), 3);
    QStringList rows;
    const grid::GridView& g = w.grid();
    for (int r = 0; r < g.rowCount(); ++r)
        rows << QString("%1 %2 %3 %4")
                    .arg(g.cell(r, g.columnIndex("tip_doc")).asString(), g.cell(r, g.columnIndex("emitent")).asString(),
                         g.cell(r, g.columnIndex("val_vanzare")).asString(),
                         g.cell(r, g.columnIndex("tip")).asString());
    // 3 x 25 x 90 % = 67.50; 2 x 10 without a discount = 20.00; another kind
    // without a discount has no value
    EXPECT_EQ(rows, QStringList({"NIR   I", "FactCI QIR 67.50 E", "FactCI QIR 20.00 E"}));
    EXPECT_FALSE(g.column(g.columnIndex("tip")).visible);
}

// ----------------------------------------------------------------- transfer note

// The receipt editor's transfer note into a chosen warehouse: the dialog
// proposes the next number and the receipt's date, the pickers fill the
// warehouse and the account; the note takes every lot of the receipt left
// and is operated. A second note finds nothing left, the receipt's own
// warehouse and an empty destination are refused, each with its text.
TEST_F(FisaMagTest, TransferNoteOfAReceiptMovesItsLotsIntoTheChosenWarehouse) {
    receipt(d1, "R0", "S1", {{"A", "100"}}); // an older lot that FIFO would take first
    const DocumentKey nir = receipt(d2, "NT", "S1", {{"A", "4", "12"}, {"B", "6", "5"}});
    // the receipt's work point goes with the note
    db().execCommand("update doc set eu_punct_lucru = 'ATELIER SERVICE' where tip_doc = 'NIR' and nr_doc = 'NT'");
    operate(doc("BC", d3, "BX", "S1", {{"B", "2", "0"}}));
    auto& e = form<TfrmNIR>();
    e.showForm();
    ASSERT_TRUE(e.openDocument(nir));

    QString proposed;
    auto fill = [&](const QString& mag) {
        return [&, mag](Form& f) {
            auto& d = dynamic_cast<TfrmEmitBT&>(f);
            proposed = d.nrDoc->text();
            EXPECT_EQ(d.dataDoc->date(), d2);
            d.magazieDest->setText(mag);
            d.contS->setText("371");
            d.contA->setText("371.MAG");
            return int(QDialog::Accepted);
        };
    };
    // the receipt's own warehouse, then no warehouse: refused, nothing written
    lists[win::TfrmEmitBT] = fill("S1");
    e.runMenuItem("Generare Bon de Transfer in alta magazie");
    lists[win::TfrmEmitBT] = fill("");
    e.runMenuItem("Generare Bon de Transfer in alta magazie");
    EXPECT_EQ(dialogs.messages, QStringList({"Magazia destinatie S1 este magazia NIR-ului: transferul nu muta nimic!",
                                             "Alegeti magazia destinatie a bonului de transfer!"}));
    EXPECT_EQ(scalar("select count(*) from doc where tip_doc = 'BT'"), "0");

    dialogs.messages.clear();
    lists[win::TfrmEmitBT] = fill("S2");
    e.runMenuItem("Generare Bon de Transfer in alta magazie");
    ASSERT_FALSE(proposed.isEmpty());
    EXPECT_EQ(dialogs.messages, QStringList({"Bonul de Transfer " + proposed + " s-a generat si operat in stoc"}));
    const DocumentKey bt{d2, "BT", proposed};
    EXPECT_TRUE(operated(bt));
    EXPECT_EQ(scalar("select concat_ws(' ', magazie_sursa, magazie_dest, conts_doc, conta_doc, tip_doc_baza, "
                     "nr_doc_baza) from doc where tip_doc = 'BT' and nr_doc = :n",
                     {{"n", proposed}}),
              "S1 S2 371 371.MAG NIR NT");
    EXPECT_EQ(scalar("select eu_punct_lucru from doc where tip_doc = 'BT' and nr_doc = :n", {{"n", proposed}}),
              "ATELIER SERVICE");
    // every other column of header and line is the receipt's
    const QMap<QString, QString> head = test::differingColumns(
        db(), "doc", "tip_doc = 'NIR' and nr_doc = 'NT'", "tip_doc = 'BT' and nr_doc = :n", {{"n", Value(proposed)}});
    // different: the accounts typed in the dialog, the issued note marked for
    // posting, the receipt it comes from (..._baza), what is left of the
    // receipt (B 4 of 6) and the note's own key, issuer and warehouse
    EXPECT_EQ(head.keys(), QStringList({"conta_doc", "conts_doc", "da_nu_contare", "data_doc_baza", "doc_id", "emitent",
                                        "magazie_dest", "nr_doc", "nr_doc_baza", "operator", "tip_doc", "tip_doc_baza",
                                        "val_mon", "val_mon_marfa"}))
        << test::describe(head).toStdString();
    const QMap<QString, QString> line =
        test::differingColumns(db(), "doc_poz", "tip_doc = 'NIR' and nr_doc = 'NT' and scv = 1",
                               "tip_doc = 'BT' and nr_doc = :n and scv = 1", {{"n", Value(proposed)}});
    // the line names the receipt's line it moves
    EXPECT_EQ(line.keys(), QStringList({"data_doc_initial", "nr_doc", "nr_doc_initial", "scv_initial", "tip_doc",
                                        "tip_doc_initial"}))
        << test::describe(line).toStdString();
    EXPECT_EQ(takes(bt, 1), QStringList({"NT/1=4"}));
    EXPECT_EQ(takes(bt, 2), QStringList({"NT/2=4"}));
    EXPECT_EQ(sold("R0", 1), "100");
    // the transfer is on the way until a receipt takes it in
    EXPECT_EQ(scalar("select trim_scale(sum(cant_pe_traseu)) from view_qz_fisamag where tip_doc = 'BT'"), "8");

    dialogs.messages.clear();
    lists[win::TfrmEmitBT] = fill("S2");
    e.runMenuItem("Generare Bon de Transfer in alta magazie");
    EXPECT_EQ(dialogs.messages, QStringList({"NIR-ul nu mai are stoc disponibil!"}));
    EXPECT_EQ(scalar("select count(*) from doc where tip_doc = 'BT'"), "1");
}

// A transfer's goods are on the way until a receipt takes them in: also the
// receipt generated from the transfer's takes (its lines name the transfer's
// lines as their origin), not only one associated with the transfer.
TEST_F(FisaMagTest, ATransferIsNoLongerOnTheWayOnceTheReceiptMadeFromItTookItIn) {
    receipt(d1, "R1", "S1", {{"A", "8", "12"}});
    DocumentKey bt = doc("BT", d2, "BT1", "S1", {{"A", "5", "0"}});
    db().execCommand("update doc set magazie_dest = 'S2' where tip_doc = 'BT' and nr_doc = 'BT1'");
    operate(bt);
    EXPECT_EQ(scalar("select trim_scale(sum(cant_pe_traseu)) from view_qz_fisamag where tip_doc = 'BT'"), "5");
    scalar("select o_gen_generare_nir(:d, 'NIR', 'NRT', 'S2', 'QIR', 'QIR', :d, 'BT', 'BT1')", {{"d", d2}});
    operate({d2, "NIR", "NRT"});
    EXPECT_EQ(scalar("select trim_scale(sum(cant_pe_traseu)) from view_qz_fisamag where tip_doc = 'BT'"), "0");
    EXPECT_EQ(sheet("S2"), QStringList({"NIR NRT:aprov=5 stoc=5 I"}));
}

// What the operator types in the transfer-note dialog and the database does
// not know (an internal order, a location, a transfer account) is refused by
// name; nothing is written and the receipt's lots stay whole.
TEST_F(FisaMagTest, TransferNoteRefusesWhatTheDatabaseDoesNotKnow) {
    const DocumentKey nir = receipt(d2, "NK", "S1", {{"A", "4", "12"}});
    auto& e = form<TfrmNIR>();
    e.showForm();
    ASSERT_TRUE(e.openDocument(nir));
    struct Case {
        const char *name, *comInt, *loc, *contS, *contA, *refusal;
    };
    const Case cases[] = {
        {"an internal order", "NU EXISTA", "", "", "", "Comanda interna NU EXISTA nu exista!"},
        {"a location", "", "NICIUNUL", "", "", "Locul NICIUNUL nu exista!"},
        {"an account", "", "", "371", "371.NIMIC",
         "Contul de transfer 371 / 371.NIMIC nu exista in planul de conturi!"},
        {"a synthetic account alone", "", "", "371", "", "Contul de transfer 371 nu exista in planul de conturi!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lists[win::TfrmEmitBT] = [&](Form& f) {
            auto& d = dynamic_cast<TfrmEmitBT&>(f);
            d.magazieDest->setText("S2");
            d.comInt->setText(c.comInt);
            d.loc->setText(c.loc);
            d.contS->setText(c.contS);
            d.contA->setText(c.contA);
            return int(QDialog::Accepted);
        };
        dialogs.messages.clear();
        e.runMenuItem("Generare Bon de Transfer in alta magazie");
        EXPECT_EQ(dialogs.messages, QStringList({c.refusal}));
        EXPECT_EQ(scalar("select count(*) from doc where tip_doc = 'BT'"), "0");
        EXPECT_EQ(sold("NK", 1), "4");
    }
    EXPECT_TRUE(ledgerViolations().isEmpty());
}

// ----------------------------------------------------------------- labels

// The Zebra bar-code list of a receipt: one row per line with its copies;
// made one row per copy before the print, once (a second press changes
// nothing), the unticked rows left alone; another session's list is its own.
TEST_F(FisaMagTest, BarcodeListIsMultipliedByItsCopiesOnceAndPerSession) {
    db().execCommand("update articol set cod_bare = '5941234567899' where articol = 'A'");
    const DocumentKey nir = receipt(d1, "RL", "S1", {{"A", "2", "10"}, {"B", "1", "4"}, {"A", "2.5", "10"}});
    const Params key{{"d", d1}, {"t", "NIR"}, {"n", "RL"}};
    EXPECT_EQ(scalar("select o_stoc_codbare_list_refa(:d, :t, :n, null)", key), "3");
    EXPECT_EQ(
        scalar("select string_agg(scv || ':' || articol || '=' || nr_buc_dorite || ':' || coalesce(cod_bare, '-'), "
               "' ' order by scv) from codbare_list where session_key = qir_session_key()"),
        "1:A=2:5941234567899 2:B=1:- 3:A=3:5941234567899");
    auto other = newConnection(); // another operator's program
    other->execCommand("set qir.session_key = 'alt program'");
    other->execCommand("select o_stoc_codbare_list_refa(:d, :t, :n, null)", key);
    db().execCommand("update codbare_list set da_nu_listare = false where session_key = qir_session_key() and scv = 2");
    EXPECT_EQ(scalar("select o_multipl_poz_nir_cb(:d, :t, :n)", key), "5");
    EXPECT_EQ(scalar("select o_multipl_poz_nir_cb(:d, :t, :n)", key), "5");
    EXPECT_EQ(scalar("select string_agg(scv || '/' || copie || '=' || nr_buc_dorite, ' ' order by scv, copie) "
                     "from codbare_list where session_key = qir_session_key()"),
              "1/1=1 1/2=1 2/1=1 3/1=1 3/2=1 3/3=1");
    // the other operator's list is untouched
    EXPECT_EQ(other->scalar("select count(*) from codbare_list where session_key = qir_session_key()").asString(), "3");
    // copies below one are refused with the row named
    db().execCommand("update codbare_list set nr_buc_dorite = 0 where session_key = qir_session_key() and scv = 1 "
                     "and copie = 2");
    try {
        db().exec("select o_multipl_poz_nir_cb(:d, :t, :n)", key);
        ADD_FAILURE() << "copies of 0 accepted";
    } catch (const DbError& err) {
        EXPECT_TRUE(err.message().contains("articolului A (pozitia 1)")) << err.message().toStdString();
    }
    (void)nir;
}

// The article labels: the articles with a bar code, none ticked as read;
// the ticked ones give their labels numbered within each article, the bar
// code cut to 20 characters; nothing ticked runs the report on no rows.
TEST_F(FisaMagTest, ArticleLabelsAreTheTickedArticlesNumberedWithinEach) {
    db().execCommand("update articol set cod_bare = case articol when 'A' then '5941234567899' "
                     "else '123456789012345678901234' end, pret_vanz_lei = 10, proc_tva = 19, pret_amanunt = null "
                     "where articol in ('A', 'B')");
    QStringList printed;
    TfrmListareArticol_etichete_cod_bare::setReportRunner([&](const QString& report, Dataset& d) {
        QStringList rows;
        for (int i = 0; i < d.recordCount(); ++i)
            rows << QString("%1:%2:%3:%4")
                        .arg(d.valueAt(i, "id").asString(), d.valueAt(i, "articol").asString(),
                             d.valueAt(i, "cod_bare").asString(), d.valueAt(i, "pret_cu_tva").asString());
        printed << report + " " + rows.join(" ");
    });
    auto& w = form<TfrmListareArticol_etichete_cod_bare>();
    w.showForm();
    Dataset& ds = w.dsArtCodBare();
    ASSERT_TRUE(ds.locate("articol", Value("A")));
    EXPECT_FALSE(ds.asBool("da_nu_listare"));
    w.listeazaEticheta();
    for (const char* art : {"A", "B"}) {
        ASSERT_TRUE(ds.locate("articol", Value(art)));
        ds.edit();
        ds.setValue("da_nu_listare", true);
        ds.post();
    }
    ASSERT_TRUE(ds.locate("articol", Value("B")));
    ds.edit();
    ds.setValue("nr_perechi", 2);
    ds.post();
    w.listeazaCB();
    ASSERT_EQ(printed.size(), 2);
    EXPECT_EQ(printed[0], "Eticheta ");
    EXPECT_EQ(printed[1],
              "Tamorix 1:A:5941234567899:11.90 1:B:12345678901234567890:11.90 2:B:12345678901234567890:11.90");
    // the tick is the window's: nothing is written
    EXPECT_EQ(scalar("select count(*) from articol where articol in ('A', 'B') and cod_bare is null"), "0");
}


// In the labels window's grid the operator ticks which articles to print and
// changes nothing else: the tick is the one editable column. A tick given
// through the grid (the key that toggles a check cell) is what "Listeaza CB"
// prints.
TEST_F(FisaMagTest, ArticleLabelsGridLetsTheOperatorTickOnly) {
    db().execCommand("update articol set cod_bare = '5941234567899', pret_vanz_lei = 10, proc_tva = 19, "
                     "pret_amanunt = null where articol = 'A'");
    QStringList printed;
    TfrmListareArticol_etichete_cod_bare::setReportRunner([&](const QString& report, Dataset& d) {
        for (int i = 0; i < d.recordCount(); ++i) printed << report + " " + d.valueAt(i, "articol").asString();
    });
    auto& w = form<TfrmListareArticol_etichete_cod_bare>();
    w.showForm();
    auto* g = w.findChild<grid::GridWidget*>("cxGrid1");
    ASSERT_NE(g, nullptr);
    const int row = test::shownRowOf(*g, "articol", "A");
    ASSERT_GE(row, 0);
    QStringList editable;
    for (int c = 0; c < g->grid().columnCount(); ++c) {
        const QModelIndex idx = test::cellIndex(*g, row, g->grid().column(c).fieldName);
        if (g->model().flags(idx) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))
            editable << g->grid().column(c).fieldName;
    }
    EXPECT_EQ(editable, QStringList{"da_nu_listare"});
    // ticked as the operator does: the cell made current, the space bar
    const QModelIndex tick = test::cellIndex(*g, row, "da_nu_listare");
    g->view()->setFocus();
    g->view()->setCurrentIndex(tick);
    QTest::keyClick(g->view(), Qt::Key_Space);
    EXPECT_EQ(g->model().data(tick, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    ASSERT_TRUE(test::clickButton(w, "Listeaza CB"));
    EXPECT_EQ(printed, QStringList{"Tamorix A"});
}

} // namespace
