// The offer windows and the stock query windows against a scratch database.
#include "StockFixture.h"
#include "core/Decimal.h"
#include "core/Result.h"
#include "stock/FrmOfertaStocFIFO.h"
#include "stock/StockWindows.h"
#include "core/grid/GridView.h"
#include "support/FakeDialogs.h"
#include "support/SessionWait.h"
#include "support/TestSession.h"
#include <QApplication>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTreeView>
#include "core/grid/GridWidget.h"
#include "support/Screenshot.h"
#include <memory>

using namespace qir;
using namespace qir::test;

namespace {
const QDate d1(2026, 11, 2), d2(2026, 11, 3), d3(2026, 11, 4);

class OfferWindowTest : public StockTest {
protected:
    TestSession ts; // the windows' session (their connections come from the override)
    void SetUp() override {
        StockTest::SetUp();
        StockService::setConnectionOverride(&db());
    }
    void TearDown() override {
        for (Form* f : std::initializer_list<Form*>{existingForm<TfrmOfertaStoc>(), existingForm<TfrmVerifScadStoc>()})
            delete f;
        Form::setModalHandler(nullptr);
        StockService::setConnectionOverride(nullptr);
        StockTest::TearDown();
    }
    // The caller's header dataset, positioned on the document.
    std::unique_ptr<Dataset> header(const DocumentKey& k) {
        auto ds =
            std::make_unique<Dataset>(&db(), "select * from doc where data_doc = :d and tip_doc = :t and nr_doc = :n");
        ds->setParam("d", k.dataDoc).setParam("t", k.tipDoc).setParam("n", k.nrDoc);
        ds->open();
        return ds;
    }
    // The offer opened as its caller opens it: the document's key and
    // warehouses read from the caller's header, which is re-read afterwards.
    template <class Window>
    void offer(Window& w, Dataset& hdr) {
        w.offerDocument({{hdr.value("data_doc").asDate(), hdr.asString("tip_doc"), hdr.asString("nr_doc")},
                         hdr.asString("magazie_sursa"),
                         hdr.asString("magazie_dest")},
                        false, {}, [&hdr] { hdr.refresh(); });
    }
    void propose(TOfertaStocFIFO& w, int scv, const QString& lot, const QString& cant) {
        Dataset& o = w.dsOferta_FIFO();
        ASSERT_TRUE(o.locate({"scv", "nr_doc_i"}, {scv, lot}));
        o.edit();
        o.setValue("cant_propusa", Decimal::parse(cant));
        o.post();
    }
    bool offerTablesExist() {
        return scalar("select (to_regclass('pg_temp.tmp_ofertafifo') is not null)::text") == "true";
    }
    FakeDialogs dialogs;
};
} // namespace

TEST_F(OfferWindowTest, NewerOfferDischargesMarksAndCloses) {
    receipt(d1, "R1", "S1", {{"A", "3"}});
    receipt(d2, "R2", "S1A", {{"A", "5"}});
    DocumentKey f = doc("FactCI", d3, "F1", "S1", {{"A", "4"}, {"SRV", "1"}});
    auto hdr = header(f);
    TfrmOfertaStocFIFO_Pg w;
    offer(w, *hdr); // returns at once, the window stays open
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(operated(f));
    EXPECT_EQ(w.dsOferta_FIFO().recordCount(), 2);
    EXPECT_TRUE(runGuarded([&] { w.cxButton1Click(); }));
    EXPECT_EQ(dialogs.messages, QStringList({"S-a operat scaderea stocului "}));
    EXPECT_TRUE(total(f));
    EXPECT_EQ(takes(f, 1), QStringList({"R1/1=3", "R2/1=1"}));
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(offerTablesExist());
    EXPECT_EQ(hdr->value("da_nu_scazut_total_stoc").asString(), "true"); // the caller's header refreshed
}

// The offer discharges the document its key names, whatever else the caller
// shows; the caller's re-read runs once, after the discharge is written, and
// not at all when the window closes without Ok. A document not named is refused.
TEST_F(OfferWindowTest, DischargesTheDocumentOfTheKeyAndTheCallerRereads) {
    receipt(d1, "R1", "S1", {{"A", "5"}});
    const DocumentKey f1 = doc("FactCI", d2, "F1", "S1", {{"A", "1"}});
    const DocumentKey f2 = doc("FactCI", d2, "F2", "S1", {{"A", "2"}});
    TfrmOfertaStocFIFO_Pg w;
    QStringList rereads; // what the caller found at each re-read
    auto reread = [&] { rereads << QString(operated(f2) ? "F2 operated" : "F2 not operated"); };
    w.offerDocument({f1, "S1", ""}, false, {}, reread);
    w.close(); // closed without Ok
    w.offerDocument({f2, "S1", ""}, false, {}, reread);
    EXPECT_EQ(w.dsOferta_FIFO().recordCount(), 1);
    EXPECT_TRUE(rereads.isEmpty());
    EXPECT_TRUE(runGuarded([&] { w.cxButton1Click(); }));
    EXPECT_EQ(rereads, QStringList({"F2 operated"}));
    EXPECT_EQ(takes(f2, 1), QStringList({"R1/1=2"}));
    EXPECT_FALSE(operated(f1));
    EXPECT_FALSE(w.isVisible());

    dialogs.messages.clear();
    dialogs.errors.clear();
    EXPECT_FALSE(runGuarded([&] { w.offerDocument({}, false, {}, reread); }));
    EXPECT_EQ(dialogs.messages, QStringList({"Documentul de operat nu este selectat"}));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(rereads.size(), 1);
    EXPECT_TRUE(ledgerViolations().isEmpty());
}

TEST_F(OfferWindowTest, ChecksOfLotsAndLines) {
    struct Case {
        const char* kind;
        QString request;
        QString proposal;
        QStringList messages;
        bool discharged;
    };
    const QString ok = "S-a operat scaderea stocului ";
    const QString nu = "Oferta nu acopera cererea";
    const Case cases[] = {
        {"FactCI", "5", "5.0001", {"Cantitate propusa  > cantitate ceruta la A", nu}, false}, // lot tolerance passes
        {"FactCI",
         "5",
         "5.0002",
         {"Stoc insuficient la pozitia 1", "Cantitate propusa  > cantitate ceruta la A", nu},
         false},
        {"BC", "5", "4", {"Cantitate propusa  diferita de  cantitate ceruta la A", nu}, false},
        {"FactCI", "5", "4", {ok}, true}, // partial kind: short line, no message
        // partial kind, nothing taken: said so, nothing written
        {"FactCI", "5", "0", {"Oferta nu scade nicio cantitate din stoc, nu se opereaza in stoc"}, false},
        {"FactCI", "4.999995", "5", {ok}, true}, // equal in numeric(18,5)
    };
    int n = 0;
    receipt(d1, "R1", "S1", {{"A", "5"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.proposal.toStdString());
        ++n;
        DocumentKey k = doc(c.kind, d2, QString("D%1").arg(n), "S1", {{"A", c.request}});
        auto hdr = header(k);
        TfrmOfertaStocFIFO_Pg w;
        dialogs.messages.clear();
        offer(w, *hdr);
        propose(w, 1, "R1", c.proposal);
        runGuarded([&] { w.cxButton1Click(); });
        EXPECT_EQ(dialogs.messages, c.messages);
        EXPECT_EQ(operated(k), c.discharged);
        if (c.discharged) EXPECT_EQ(total(k), c.request == "4.999995");
        w.close();
        if (c.discharged) ASSERT_FALSE(anul(k));
    }
}

TEST_F(OfferWindowTest, ReturnLinesShortAndExcessive) {
    receipt(d1, "R1", "S1", {{"A", "5"}});
    DocumentKey f = doc("FactCI", d2, "F1", "S1", {{"A", "3"}});
    ASSERT_FALSE(scad(f));
    DocumentKey r = doc("FactCI", d3, "F2", "S1", {{"A", "-2", "10", "F1", 1, "FactCI", d2}});
    auto hdr = header(r);
    TfrmOfertaStocFIFO_Pg w;
    offer(w, *hdr); // a return: no availability pre-check
    EXPECT_FALSE(existingForm<TfrmOfertaStoc>() && existingForm<TfrmOfertaStoc>()->ds().isActive());
    propose(w, 1, "R1", "-3");
    runGuarded([&] { w.cxButton1Click(); });
    EXPECT_EQ(dialogs.messages,
              QStringList({"Cantitate propusa  > cantitate ceruta la A", "Oferta nu acopera cererea"}));
    // Ok again after the correction: closer to zero is a short line (partial kind)
    dialogs.messages.clear();
    propose(w, 1, "R1", "-1");
    runGuarded([&] { w.cxButton1Click(); });
    EXPECT_EQ(dialogs.messages, QStringList({"S-a operat scaderea stocului "}));
    EXPECT_EQ(takes(r, 1), QStringList({"R1/1=-1"}));
    EXPECT_FALSE(total(r));
}

// A voucher's offer made before another operator took from its lot, while
// another lot of the article still holds 50: Ok tells the operator that the
// proposal is no longer available and to open the offer again (not that the
// stock is short), writes nothing and leaves the window open; the offer
// opened again proposes from the stock of now and discharges.
TEST_F(OfferWindowTest, StaleProposalIsNotAShortage) {
    receipt(d1, "R1", "S1", {{"A", "5"}});
    receipt(d2, "R2", "S1A", {{"A", "50"}});
    DocumentKey v = doc("BC", d3, "BC1", "S1", {{"A", "5"}});
    auto hdr = header(v);
    TfrmOfertaStocFIFO_Pg w;
    offer(w, *hdr);
    ASSERT_TRUE(w.dsOferta_FIFO().locate({"scv", "nr_doc_i"}, {1, "R1"}));
    ASSERT_EQ(w.dsOferta_FIFO().value("cant_propusa").asDecimal(), Decimal(5));
    auto other = newConnection();
    DocumentKey g = doc("FactCI", d2, "G1", "S1", {{"A", "3"}}, other.get());
    ASSERT_FALSE(scad(g, other.get()));
    EXPECT_FALSE(runGuarded([&] { w.cxButton1Click(); }));
    EXPECT_EQ(dialogs.errors, QStringList({"Propunerea pentru pozitia 1 (A) nu mai este disponibila: lotul NIR R1/1 a "
                                           "fost luat intre timp de alte documente (mai are 2). Deschideti din nou "
                                           "oferta de stoc!"}));
    EXPECT_EQ(dialogs.messages, dialogs.errors); // and nothing else: no "Stoc insuficient"
    EXPECT_FALSE(operated(v));
    EXPECT_TRUE(w.isVisible());
    w.close();
    dialogs.errors.clear();
    dialogs.messages.clear();
    offer(w, *hdr);
    EXPECT_TRUE(runGuarded([&] { w.cxButton1Click(); }));
    EXPECT_EQ(dialogs.messages, QStringList({"S-a operat scaderea stocului "}));
    EXPECT_EQ(takes(v, 1), QStringList({"R1/1=2", "R2/1=3"}));
    EXPECT_TRUE(total(v));
}

TEST_F(OfferWindowTest, OlderWindowRefusesRowsWithoutLotEvenOnPartialKinds) {
    DocumentKey f = doc("FactCI", d2, "F1", "S1", {{"B", "1"}});
    auto hdr = header(f);
    TfrmOfertaStocFIFO w;
    offer(w, *hdr);
    runGuarded([&] { w.cxButton1Click(); });
    EXPECT_EQ(dialogs.messages, QStringList({"Stoc insuficient la pozitia 1", "Oferta nu acopera cererea"}));
    w.close();
    // the newer window lets a partial kind through its checks; with no lot
    // at all it takes nothing, says so and writes nothing
    dialogs.messages.clear();
    TfrmOfertaStocFIFO_Pg p;
    offer(p, *hdr);
    runGuarded([&] { p.cxButton1Click(); });
    EXPECT_EQ(dialogs.messages, QStringList({"Oferta nu scade nicio cantitate din stoc, nu se opereaza in stoc"}));
    EXPECT_FALSE(operated(f));
    EXPECT_TRUE(p.isVisible()); // open as it was
    p.close();
}

TEST_F(OfferWindowTest, PreCheckStopsShortCompleteKindsBeforeShowing) {
    receipt(d1, "R1", "S1", {{"A", "1"}});
    DocumentKey bc = doc("BC", d2, "BC1", "S1", {{"A", "2"}});
    auto hdr = header(bc);
    int modal = 0;
    Form::setModalHandler([&](Form& f) {
        modal += dynamic_cast<TfrmOfertaStoc*>(&f) != nullptr;
        return 0;
    });
    TfrmOfertaStocFIFO_Pg w;
    EXPECT_FALSE(runGuarded([&] { offer(w, *hdr); }));
    EXPECT_EQ(modal, 1);
    EXPECT_EQ(dialogs.messages, QStringList({"Oferta din stoc insuficienta"}));
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(offerTablesExist());
    EXPECT_FALSE(operated(bc));
}

// The offers open at a size that shows their columns and a page of rows:
// as wide as their columns (or most of the screen when they are more), the
// availability's few columns whole in sight.
TEST_F(OfferWindowTest, TheOffersOpenAtTheSizeOfTheirColumns) {
    receipt(d1, "R1", "S1", {{"A", "5"}});
    DocumentKey f = doc("FactCI", d2, "F1", "S1", {{"A", "2"}});
    auto hdr = header(f);
    const auto opensWide = [](Form& w, grid::GridWidget& g, bool allInSight) {
        QApplication::processEvents();
        const QRect avail = w.screen()->availableGeometry();
        int columns = 0;
        for (int c = 0; c < g.view()->header()->count(); ++c)
            if (!g.view()->isColumnHidden(c)) columns += g.view()->columnWidth(c);
        EXPECT_GE(w.width(), std::min(columns, avail.width() * 9 / 10 - 60)) << w.objectName().toStdString();
        EXPECT_GE(w.height(), std::min(400, avail.height() * 9 / 10 - 1)) << w.objectName().toStdString();
        if (allInSight) EXPECT_EQ(g.view()->horizontalScrollBar()->maximum(), 0) << "columns cut off";
        test::keepScreenshot(w, w.objectName());
    };
    // the lot offer of the discharge
    TfrmOfertaStocFIFO_Pg fifo;
    offer(fifo, *hdr);
    ASSERT_TRUE(fifo.isVisible());
    opensWide(fifo, fifo.gridWidget(), false);
    fifo.close();
    // the availability of the document's articles
    bool shown = false;
    Form::setModalHandler([&](Form& w) {
        shown = true;
        auto& q = dynamic_cast<TfrmOfertaStoc&>(w);
        opensWide(q, q.gridWidget(), true);
        return 0;
    });
    form<TfrmOfertaStoc>().showAvailability({f.dataDoc, f.tipDoc, f.nrDoc, 0, {}}, "S1");
    EXPECT_TRUE(shown);
}

TEST_F(OfferWindowTest, ClosingWithoutOkDischargesNothing) {
    receipt(d1, "R1", "S1", {{"A", "5"}});
    DocumentKey f = doc("FactCI", d2, "F1", "S1", {{"A", "2"}});
    auto hdr = header(f);
    TfrmOfertaStocFIFO_Pg w;
    offer(w, *hdr);
    EXPECT_TRUE(offerTablesExist());
    w.close();
    EXPECT_FALSE(offerTablesExist());
    EXPECT_FALSE(operated(f));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// An order offered lot by lot is a reservation: what the offer took goes
// into the order's reservation warehouse by an operated receipt, at the value
// of the takes, in the discharge's transaction. Without a reservation
// warehouse the whole Ok is refused and nothing is taken.
TEST_F(OfferWindowTest, OrderOfferReservesIntoTheReservationWarehouse) {
    receipt(d1, "R1", "S1", {{"A", "5", "4"}});
    DocumentKey o = doc("Cmd_C", d2, "C1", "S1", {{"A", "2", "9"}});
    auto hdr = header(o);
    TfrmOfertaStocFIFO_Pg w;
    offer(w, *hdr);
    EXPECT_FALSE(runGuarded([&] { w.cxButton1Click(); }));
    EXPECT_EQ(dialogs.errors, QStringList({"Magazia de rezervare (destinatie) necompletata: nu se rezerva stocul"}));
    EXPECT_FALSE(operated(o));
    EXPECT_TRUE(w.isVisible());
    w.close();
    dialogs.errors.clear();
    db().execCommand("update doc set magazie_dest = 'S2' where tip_doc = 'Cmd_C' and nr_doc = 'C1'");
    hdr->refresh();
    offer(w, *hdr);
    EXPECT_TRUE(runGuarded([&] { w.cxButton1Click(); }));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("; ").toStdString();
    EXPECT_TRUE(operated(o));
    EXPECT_EQ(takes(o, 1), QStringList({"R1/1=2"}));
    // the reservation receipt: the order as its source, in S2, operated, at the takes' value
    EXPECT_EQ(scalar("select string_agg(concat_ws('|', h.magazie_sursa, p.articol, trim_scale(p.cant), "
                     "trim_scale(p.pret), (h.data_stoc is not null)::text), ';') from doc h join doc_poz p "
                     "using (data_doc, tip_doc, nr_doc) where h.tip_doc = 'NIR' and h.nr_doc_baza = 'C1'"),
              "S2|A|2|4|true");
    EXPECT_FALSE(w.isVisible());
}

// "NIR Rosu Negru": the lot whose data the operator changed in the offer is
// entered again under it (a red receipt out of the old lot, a black one into
// the new, same quantity and price); a lot left as it was is not touched.
// The offer is opened again before Ok.
TEST_F(OfferWindowTest, RedBlackReceiptsEnterAChangedLotAgain) {
    receipt(d1, "R1", "S1", {{"A", "5", "4"}});
    receipt(d1, "R2", "S1", {{"A", "5", "6"}});
    DocumentKey f = doc("FactCI", d3, "F1", "S1", {{"A", "7"}});
    auto hdr = header(f);
    TfrmOfertaStocFIFO_Pg w;
    offer(w, *hdr);
    ASSERT_EQ(w.dsOferta_FIFO().recordCount(), 2);
    w.cxButton2Click();
    EXPECT_EQ(dialogs.messages, QStringList({"Nu exista loturi modificate in oferta: nu s-a generat NIR rosu-negru"}));
    Dataset& o = w.dsOferta_FIFO();
    ASSERT_TRUE(o.locate({"scv", "nr_doc_i"}, {1, "R1"}));
    o.edit();
    o.setValue("lot", QString("LOT-NOU"));
    o.setValue("data_expirare", QDate(2027, 5, 1)); // left in edit: the button posts it
    dialogs.messages.clear();
    w.cxButton2Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messageAt(0).startsWith("S-a generat NIR rosu ")) << dialogs.messageAt(0).toStdString();
    EXPECT_TRUE(dialogs.messageAt(0).endsWith("Redeschideti oferta de stoc.")) << dialogs.messageAt(0).toStdString();
    // R1 gave its 5 to the red receipt; the black one holds them under the new lot at 4
    EXPECT_EQ(sold("R1", 1), "0");
    EXPECT_EQ(scalar("select string_agg(concat_ws('|', trim_scale(p.cant), trim_scale(p.pret), p.lot, p.data_expirare, "
                     "p.nr_doc_initial), ';' order by p.cant) from doc_poz p join doc h using (data_doc, tip_doc, "
                     "nr_doc) where h.tip_doc = 'NIR' and h.obs_txt like '% FactCI F1 %' and h.data_stoc is not null"),
              "-5|4|R1;5|4|LOT-NOU|2027-05-01");
    EXPECT_EQ(sold("R2", 1), "5");
    // the offer opened again proposes from the new lot (entered on the
    // document's date: after R2), and discharges
    w.close();
    offer(w, *hdr);
    EXPECT_TRUE(runGuarded([&] { w.cxButton1Click(); }));
    EXPECT_TRUE(total(f));
    EXPECT_EQ(scalar("select string_agg(trim_scale(s.cant)::text || '@' || coalesce(i.lot, '-'), ' ' order by i.lot) "
                     "from doc_poz_stoc s join doc_poz i on (i.data_doc, i.tip_doc, i.nr_doc, i.scv) = "
                     "(s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i) where s.nr_doc_e = 'F1'"),
              "2@LOT-NOU 5@-");
}

// Two operators with an offer each on the same document make the red/black
// pair at once: the second waits for the document the first holds, then is
// refused (the lot it would enter again was emptied by the first).
TEST_F(OfferWindowTest, RedBlackReceiptsAtOnceMakeOnePair) {
    receipt(d1, "R1", "S1", {{"A", "5", "4"}});
    doc("FactCI", d3, "F1", "S1", {{"A", "5"}});
    auto holder = newConnection();
    auto other = newConnection();
    const int otherPid = backendPid(*other);
    const QString prepare = "select o_stoc_scad_oferta_stoc('2026-11-04', 'FactCI', 'F1'); "
                            "update tmp_ofertafifo set lot = 'NOU'";
    holder->execScript(prepare);
    other->execScript(prepare);
    holder->execCommand("begin");
    holder->scalar("select mesaj from o_gen_generare_nir_rosu_negru_din_oferta_stoc()");
    SessionThread second([&] { other->scalar("select mesaj from o_gen_generare_nir_rosu_negru_din_oferta_stoc()"); });
    EXPECT_TRUE(waitsForLock(db(), otherPid, second.finished()));
    holder->execCommand("commit");
    const auto refusal = second.join();
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(scalar("select count(*) from doc where tip_doc = 'NIR' and obs_txt like '% FactCI F1 %'"), "2");
    EXPECT_EQ(scalar("select trim_scale(sum(p.cant)) from doc_poz p join doc h using (data_doc, tip_doc, nr_doc) "
                     "where h.tip_doc = 'NIR' and h.obs_txt like '% FactCI F1 %' and p.lot = 'NOU'"),
              "5");
}

// The consumption voucher's offer on a voucher made for a handover note:
// after Ok the note's line is priced at what was taken, never before (closing
// without Ok changes no price), and the operator is told.
TEST_F(OfferWindowTest, VoucherOfferPricesTheHandoverNoteAfterOk) {
    receipt(d1, "R1", "S1", {{"A", "10", "2.5"}});
    doc("NP", d2, "NP1", "S1", {{"B", "2", "40"}});
    const DocumentKey bc = doc("BC", d3, "BCN", "S1", {{"A", "3", "0", "NP1", 1, "NP", d2}});
    TfrmOfertaStocFIFO w;
    w.offerDocument({bc, "S1", ""}, false, "frmBonConsum", [] {});
    w.close();
    EXPECT_EQ(scalar("select trim_scale(pret)::text from doc_poz where nr_doc = 'NP1'"), "40");
    w.offerDocument({bc, "S1", ""}, false, "frmBonConsum", [] {});
    EXPECT_TRUE(runGuarded([&] { w.cxButton1Click(); }));
    EXPECT_EQ(dialogs.messages,
              QStringList({"S-a operat scaderea stocului ", "S-au actualizat preturile pe NP la 1 pozitii"}));
    EXPECT_TRUE(operated(bc));
    EXPECT_EQ(scalar("select trim_scale(pret)::text from doc_poz where nr_doc = 'NP1'"), "3.75"); // 3 x 2.5 / 2
}

TEST_F(OfferWindowTest, AvailabilityWindowRows) {
    receipt(d1, "R1", "S1A", {{"A", "3"}});
    receipt(d1, "R2", "S1AA", {{"B", "9"}}); // grandchild: not counted
    db().execScript("insert into articol (articol, um) values ('C', 'BUC'), ('Z', 'BUC')"); // Z: never received
    DocumentKey f = doc("FactCI", d2, "F1", "S1", {{"A", "2"}, {"B", "1"}, {"SRV", "4"}, {"Z", "1"}});
    TfrmOfertaStoc w;
    w.setDocument({f.dataDoc, f.tipDoc, f.nrDoc}, "S1");
    w.load();
    QStringList rows;
    for (w.ds().first(); !w.ds().eof(); w.ds().next())
        rows << w.ds().value("articol").asString() + ":" + w.ds().value("cant_sold").asString() + ":" +
                    w.ds().value("rest").asString();
    EXPECT_EQ(rows, QStringList({"A:3.000000:1.000000", "B::-1.000000", "SRV::", "Z::-1.000000"}));
    EXPECT_TRUE(w.isShort());
}

TEST_F(OfferWindowTest, LotPickerKeepsTheOperatorsFilter) {
    receipt(d1, "R1", "S1", {{"A", "3"}});
    receipt(d1, "R2", "S1A", {{"B", "2"}});
    TfrmStoc_curent_map w;
    w.setWarehouses("EN", "S1", "S1", "S2");
    w.load();
    EXPECT_EQ(w.grid().filter().conditions().size(), 1); // Magazie = S1
    EXPECT_EQ(w.grid().rowCount(), 1);
    w.grid().filter().clear();
    w.grid().filter().add("articol", grid::FilterOp::Like, Value("B%"));
    w.grid().applyFilter();
    w.load();
    ASSERT_EQ(w.grid().filter().conditions().size(), 1);
    EXPECT_EQ(w.grid().filter().conditions()[0].field, "articol");
    EXPECT_EQ(w.grid().rowCount(), 1);
}

TEST_F(OfferWindowTest, PriceCheckOfAnInvoiceFromADeliveryNote) {
    receipt(d1, "R1", "S1", {{"A", "5", "10"}});
    DocumentKey a = doc("AVZ_C", d2, "AV1", "S1", {{"A", "2", "8"}});
    ASSERT_FALSE(scad(a));
    DocumentKey f = doc("FactCI", d2, "F1", "S1", {{"A", "2", "8"}});
    db().exec("select o_gen_link(:d, 'FactCI', 'F1', :d, 'AVZ_C', 'AV1')", {{"d", d2}});
    TfrmVerifScadStoc w;
    EXPECT_TRUE(w.showWhenBelowStockPrice({f.dataDoc, f.tipDoc, f.nrDoc}));
    EXPECT_EQ(dialogs.messages, QStringList({"Aveti articole cu preturi sub/la pretul de stoc (diferenta_pret<0)! "}));
    EXPECT_EQ(w.ds().recordCount(), 1);
    EXPECT_EQ(w.ds().value("nr_nir").asString(), "R1");
    EXPECT_EQ(w.ds().value("diferenta_pret").asString(), "-2.00");
}
