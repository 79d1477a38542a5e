// A guard holds on every road that writes stock. One fixture: a note and a
// transfer of ours, each received by a receipt generated from it or
// associated with it; a voucher and a handover note issued together from a
// note ("Emitere NP, BC"); a receipt whose goods a note took that an invoice
// holds; a voucher discharged through the offer after its lots were
// re-labelled ("NIR Rosu Negru"). One table of cases (road x harmful step):
// each refused with a text naming what holds (or what no longer sends), and
// nothing written; the ledger (quantity and value) whole after every case,
// among them a receipt of ours (a note's, a transfer's, a needs document's
// reservation) operated again after a cancelled operation and a repricing,
// each beside the same receipt operated again as it was and a supplier's
// receipt operated again at its new price; and a receipt of ours (a
// transfer's, a note's, a voucher's, generated, associated or from one
// source; a needs document's; one beside a supplier's transport) operated
// with a line none of its sources took, typed before its first operation or
// after a cancelled one, each beside a supplier's receipt operated with such
// a line. Then what must pass: the voucher's operation cancelled after its pair, the
// later decreases followed through a receipt by association, and the
// windows (the receipt editor, the later decreases, the offer) showing the
// refusals and what the database holds.
#include "StockFixture.h"
#include "core/Dataset.h"
#include "core/Decimal.h"
#include "core/Result.h"
#include "stock/FrmOfertaStocFIFO.h"
#include "stock/nir/FrmNIR.h"
#include "stock/nir/FrmNIRScaderiUlterioare.h"
#include "support/FakeDialogs.h"
#include "support/SessionWait.h"
#include "support/TestSession.h"
#include "support/WindowFixture.h"
#include <QPushButton>
#include <functional>
#include <string>

using namespace qir;
using namespace qir::test;

namespace {
const QDate d1(2026, 11, 2), d2(2026, 11, 3), d3(2026, 11, 4), d4(2026, 11, 5);

enum class Kind { Note, Transfer, Voucher, Supplier };
enum class Road { Generation, Association, OneSource };

class GuardRoadsStockTest : public StockTest {
protected:
    TestSession ts;
    FakeDialogs dialogs;

    void SetUp() override {
        StockTest::SetUp();
        ts.session.configureAll(settings());
        ts.profile().gEmitent = "QIR";
        ts.profile().gNrZileCautare = 3650;
        db().execScript(R"(
insert into partener (partener) values ('CLI GR') on conflict do nothing;
)");
    }
    void TearDown() override {
        destroyAllForms();
        StockTest::TearDown();
    }

public:
    using StockTest::anul;
    using StockTest::operated;
    using StockTest::db;
    using StockTest::doc;
    using StockTest::receipt;
    using StockTest::scad;
    using StockTest::scalar;

    using StockTest::run;
    using StockTest::snapshot;
    // The case's own article p+"A" (the cases of one table share the
    // database: each takes only its own lots).
    QString article(const QString& p) {
        db().execCommand("insert into articol (articol, um, da_nu_stocabil) values (:a, 'BUC', true) "
                         "on conflict do nothing",
                         {{"a", p + "A"}});
        return p + "A";
    }
    // Two lots of p+"A" in S1: 3 at 7 (p+R1, first out), 3 at 9 (p+R2).
    void twoLots(const QString& p) {
        const QString a = article(p);
        receipt(d1, p + "R1", "S1", {{a, "3", "7"}});
        receipt(d1, p + "R2", "S1", {{a, "3", "9"}});
    }
    // A note of ours (3 p+"A", S1 -> S2): a client note, a transfer or a
    // voucher, discharged; or a supplier's invoice of 3 p+"A" at 20.
    DocumentKey source(const QString& p, Kind k) {
        const char* tip = k == Kind::Note ? "AVZ_C" : k == Kind::Transfer ? "BT" : k == Kind::Voucher ? "BC" : "FactFI";
        const DocumentKey s = doc(tip, d2, p + "V", k == Kind::Supplier ? "" : "S1", {{p + "A", "3", "20"}});
        db().execCommand("update doc set partener = 'CLI GR', magazie_dest = 'S2', emitent = 'QIR' "
                         "where data_doc = :d and tip_doc = :t and nr_doc = :n",
                         {{"d", s.dataDoc}, {"t", s.tipDoc}, {"n", s.nrDoc}});
        if (k != Kind::Supplier) EXPECT_EQ(discharge(s), std::nullopt);
        return s;
    }
    std::optional<QString> discharge(const DocumentKey& s) {
        return s.tipDoc == "AVZ_C" ? run("select o_stoc_scad_aviz(:d, :t, :n, 'QIR')",
                                         {{"d", s.dataDoc}, {"t", s.tipDoc}, {"n", s.nrDoc}})
                                   : scad(s);
    }
    // Its receipt in S2 by one road, not operated.
    DocumentKey receive(const DocumentKey& s, const QString& nr, Road r) {
        if (r == Road::Generation) {
            EXPECT_EQ(run("select o_gen_generare_nir(:d, 'NIR', :n, 'S2', 'QIR', 'QIR', :ds, :ts, :ns)",
                          {{"d", d3}, {"n", nr}, {"ds", s.dataDoc}, {"ts", s.tipDoc}, {"ns", s.nrDoc}}),
                      std::nullopt);
        } else if (r == Road::OneSource) {
            // "Generare NIR dintr-un document sursa" into the saved empty header
            EXPECT_EQ(run("insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) "
                          "values (:d, 'NIR', :n, 'S2', 'Lei', 1)",
                          {{"d", d3}, {"n", nr}}),
                      std::nullopt);
            EXPECT_EQ(run("select o_gen_nir_din_doc_sursa(:d, 'NIR', :n, :ds, :ts, :ns)",
                          {{"d", d3}, {"n", nr}, {"ds", s.dataDoc}, {"ts", s.tipDoc}, {"ns", s.nrDoc}}),
                      std::nullopt);
        } else {
            EXPECT_EQ(run("insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) "
                          "values (:d, 'NIR', :n, 'S2', 'Lei', 1)",
                          {{"d", d3}, {"n", nr}}),
                      std::nullopt);
            EXPECT_EQ(run("insert into doc_creare (data_doc, tip_doc, nr_doc, data_doc_sursa, tip_doc_sursa, "
                          "nr_doc_sursa) values (:d, 'NIR', :n, :ds, :ts, :ns)",
                          {{"d", d3}, {"n", nr}, {"ds", s.dataDoc}, {"ts", s.tipDoc}, {"ns", s.nrDoc}}),
                      std::nullopt);
            EXPECT_EQ(run("select o_gen_nir_din_doc_creare(:d, 'NIR', :n, 'QIR')", {{"d", d3}, {"n", nr}}),
                      std::nullopt);
        }
        return {d3, "NIR", nr};
    }
    // The number of the document of a kind made from a note.
    QString madeFrom(const QString& tip, const DocumentKey& s) {
        return scalar("select nr_doc from doc_creare where tip_doc = :t and (data_doc_sursa, tip_doc_sursa, "
                      "nr_doc_sursa) = (:d, :ts, :n)",
                      {{"t", tip}, {"d", s.dataDoc}, {"ts", s.tipDoc}, {"n", s.nrDoc}});
    }
    // "Emitere NP, BC" from a note of 2 p+"PF" (materials: 4 p+"A" out of
    // p+R1 and p+R2)
    DocumentKey voucherWithHandoverNote(const QString& p, QString* np) {
        twoLots(p);
        db().execCommand("insert into articol (articol, um, da_nu_stocabil, da_nu_produs_finit) "
                         "values (:pf, 'BUC', true, true)",
                         {{"pf", p + "PF"}});
        db().execCommand("insert into produs (produs, um) values (:pf, 'BUC')", {{"pf", p + "PF"}});
        db().execCommand("insert into structura (produs, scv, articol_component, cant, um) "
                         "values (:pf, 1, :a, 2, 'BUC')",
                         {{"pf", p + "PF"}, {"a", p + "A"}});
        const DocumentKey v = doc("AVZ_C", d2, p + "P", "S1", {{p + "PF", "2", "50"}});
        db().execCommand("update doc set partener = 'CLI GR', emitent = 'QIR' where tip_doc = 'AVZ_C' and nr_doc = :n",
                         {{"n", v.nrDoc}});
        EXPECT_EQ(run("select mesaj from o_generare_np_bc_din_avz_c(:d, 'AVZ_C', :n, 'QIR')",
                      {{"d", v.dataDoc}, {"n", v.nrDoc}}),
                  std::nullopt);
        *np = madeFrom("NP", v);
        return {d2, "BC", madeFrom("BC", v)};
    }
    // "Operare Corectii" of the note's line 1 to 1 unit, lot by lot
    std::optional<QString> correctLine(const DocumentKey& k, const QString& articol, bool keepQuantity) {
        if (auto e = run("select o_oferta_stoc_pe_lot_pregatire('S1', :d, :t, :n, 1, :a)",
                         {{"d", k.dataDoc}, {"t", k.tipDoc}, {"n", k.nrDoc}, {"a", articol}}))
            return e;
        if (!keepQuantity)
            run("update aoferta_stoc_pe_lot set cant_necesar = case when cant_necesar > 0 then 1 else 0 end "
                "where session_key = qir_session_key() and id = (select min(id) from aoferta_stoc_pe_lot "
                "where session_key = qir_session_key() and cant_necesar > 0)");
        return run(keepQuantity ? "select o_oferta_stoc_pe_scv_lot_data_expirare(:d, :t, :n, 1)"
                                : "select o_oferta_stoc_pe_scv_lot_data_expirare_corectare(:d, :t, :n, 1)",
                   {{"d", k.dataDoc}, {"t", k.tipDoc}, {"n", k.nrDoc}});
    }
};

// ----------------------------------------------------------------- the table

// What a case built: the document acted on, and the number of the document
// the refusal names (its holder, or the source that no longer sends).
struct Scene {
    DocumentKey target;
    QString named;
    QString art = {}; // the case's article
};

struct Case {
    std::string name;
    std::function<Scene(GuardRoadsStockTest&, const QString&)> build;
    std::function<std::optional<QString>(GuardRoadsStockTest&, const Scene&)> harm;
    // the refusal: %1 the named document, %2 the target's number, %6 the
    // document that took the target's goods, %a the case's article, %p its prefix
    QString text;
    // after the refusal, the road the refusal asks for (none: nothing to do)
    std::function<void(GuardRoadsStockTest&, const Scene&)> repair = {};
};

// ---- a receipt operated with what its note no longer sends: the receipt
// made (and operated, and its operation cancelled), then the note's
// discharge cancelled and done again on a lowered line or from other lots
Scene redischarged(GuardRoadsStockTest& t, const QString& p, Kind k, Road r, bool lowered) {
    t.twoLots(p);
    const DocumentKey s = t.source(p, k);
    const DocumentKey n = t.receive(s, p + "N", r);
    EXPECT_EQ(t.scad(n), std::nullopt);
    EXPECT_EQ(t.anul(n), std::nullopt);
    EXPECT_EQ(t.anul(s), std::nullopt); // nothing operated holds the note now
    if (lowered) {
        t.db().execCommand("update doc_poz set cant = 1 where data_doc = :d and tip_doc = :t and nr_doc = :n",
                           {{"d", s.dataDoc}, {"t", s.tipDoc}, {"n", s.nrDoc}});
    } else {
        // the lot at 7 goes to a voucher; the note takes the lot at 9
        EXPECT_EQ(t.scad(t.doc("BC", d2, p + "C", "S1", {{p + "A", "3"}})), std::nullopt);
    }
    EXPECT_EQ(t.discharge(s), std::nullopt);
    return {n, s.nrDoc, p + "A"};
}
std::optional<QString> operate(GuardRoadsStockTest& t, const Scene& s) { return t.scad(s.target); }
// the receipt generated again from what its note sends now, then operated:
// it brings in exactly the note's takes (a receipt generated from the note
// is made anew, an associated one gets its lines again)
void generatedAgain(GuardRoadsStockTest& t, const Scene& s) {
    const QString base = t.scalar("select coalesce(nr_doc_baza, '') from doc where tip_doc = 'NIR' and nr_doc = :n",
                                  {{"n", s.target.nrDoc}});
    if (!base.isEmpty()) {
        const QString tip =
            t.scalar("select tip_doc_baza from doc where tip_doc = 'NIR' and nr_doc = :n", {{"n", s.target.nrDoc}});
        ASSERT_EQ(t.run("delete from doc where data_doc = :d and tip_doc = 'NIR' and nr_doc = :n",
                        {{"d", s.target.dataDoc}, {"n", s.target.nrDoc}}),
                  std::nullopt);
        t.receive({d2, tip, base}, s.target.nrDoc, Road::Generation);
    } else {
        ASSERT_EQ(t.run("delete from doc_poz where data_doc = :d and tip_doc = 'NIR' and nr_doc = :n",
                        {{"d", s.target.dataDoc}, {"n", s.target.nrDoc}}),
                  std::nullopt);
        ASSERT_EQ(t.run("select o_gen_nir_din_doc_creare(:d, 'NIR', :n, 'QIR')",
                        {{"d", s.target.dataDoc}, {"n", s.target.nrDoc}}),
                  std::nullopt);
    }
    EXPECT_EQ(t.scad(s.target), std::nullopt);
}
const QString kNoLongerSends = "NIR generat incorect! Documentul %3 %1 din 03.11.2026 din care provine scoate acum din "
                               "stoc la pozitia 1 (%a) %4, NIR-ul aduce 3 (valoare 21.00): stergeti pozitiile "
                               "NIR-ului si reluati generarea !";
QString noLongerSends(const QString& tip, const QString& sends) {
    return QString(kNoLongerSends).replace("%3", tip).replace("%4", sends);
}

// ---- the lot-by-lot correction of a note's line a receipt holds
Scene noteReceivedAndOperated(GuardRoadsStockTest& t, const QString& p, Road r) {
    t.twoLots(p);
    const DocumentKey s = t.source(p, Kind::Note);
    const DocumentKey n = t.receive(s, p + "N", r);
    EXPECT_EQ(t.scad(n), std::nullopt);
    return {s, n.nrDoc, p + "A"};
}
std::optional<QString> correctTo1(GuardRoadsStockTest& t, const Scene& s) {
    return t.correctLine(s.target, s.art, false);
}
const QString kLineTaken =
    "Operatiune refuzata! Pozitia 1 a fost preluata prin %5 %1 din %6: anulati intai operarea in stoc a acestuia";

// ---- the voucher of "Emitere NP, BC", held by its handover note
Scene voucherHeld(GuardRoadsStockTest& t, const QString& p) {
    QString np;
    const DocumentKey bc = t.voucherWithHandoverNote(p, &np);
    return {bc, np, p + "A"};
}
// both operations cancelled (the handover note's first), a lot at 7 taken
// by another voucher, the voucher operated again from other lots
Scene voucherOperatedAgain(GuardRoadsStockTest& t, const QString& p) {
    QString np;
    const DocumentKey bc = t.voucherWithHandoverNote(p, &np);
    EXPECT_EQ(t.anul({d2, "NP", np}), std::nullopt);
    EXPECT_EQ(t.anul(bc), std::nullopt);
    EXPECT_EQ(t.scad(t.doc("BC", d2, p + "C", "S1", {{p + "A", "1"}})), std::nullopt);
    EXPECT_EQ(t.scad(bc), std::nullopt);
    return {{d2, "NP", np}, bc.nrDoc, p + "A"};
}
std::optional<QString> cancelOperation(GuardRoadsStockTest& t, const Scene& s) { return t.anul(s.target); }
std::optional<QString> reoperateLine(GuardRoadsStockTest& t, const Scene& s) {
    return t.correctLine(s.target, s.art, true);
}
const QString kHandedOver = "Operatiune refuzata! Produsele facute din materialele bonului au fost predate prin NP nr "
                            "%1 din 03.11.2026: anulati intai operarea in stoc a acesteia";

// ---- a note with no lines
Scene emptyNote(GuardRoadsStockTest& t, const QString& p) {
    const DocumentKey v = t.doc("AVZ_C", d2, p + "E", "S1", {});
    t.db().execCommand("update doc set partener = 'CLI GR', emitent = 'QIR' where tip_doc = 'AVZ_C' and nr_doc = :n",
                       {{"n", v.nrDoc}});
    return {v, v.nrDoc};
}
Scene emptyVoucher(GuardRoadsStockTest& t, const QString& p) {
    const DocumentKey v = t.doc("BC", d2, p + "E", "S1", {});
    return {v, v.nrDoc};
}
std::optional<QString> dischargeNote(GuardRoadsStockTest& t, const Scene& s) { return t.discharge(s.target); }
std::optional<QString> prepareOffer(GuardRoadsStockTest& t, const Scene& s) {
    return t.run("select o_stoc_scad_oferta_stoc(:d, :t, :n)",
                 {{"d", s.target.dataDoc}, {"t", s.target.tipDoc}, {"n", s.target.nrDoc}});
}
const QString kNoLines = "Documentul nu are pozitii, nu se opereaza in stoc";

// ---- the later decreases' undo of a receipt whose goods left on a note held
// by its invoice, or on the voucher of "Emitere NP, BC"
Scene noteInvoiced(GuardRoadsStockTest& t, const QString& p) {
    const DocumentKey r = t.receipt(d1, p + "R", "S1", {{t.article(p), "6", "7"}});
    const DocumentKey v = t.source(p, Kind::Note);
    t.db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, partener, emitent, moneda, curs) "
                       "values (:d, 'FactCI', :n, 'CLI GR', 'QIR', 'Lei', 1)",
                       {{"d", d3}, {"n", p + "F"}});
    EXPECT_EQ(t.run("select o_gen_factci_din_avz_c(:d, 'FactCI', :n, :dv, 'AVZ_C', :nv)",
                    {{"d", d3}, {"n", p + "F"}, {"dv", v.dataDoc}, {"nv", v.nrDoc}}),
              std::nullopt);
    return {r, p + "F"};
}
Scene voucherOfTheReceiptHeld(GuardRoadsStockTest& t, const QString& p) {
    QString np;
    t.voucherWithHandoverNote(p, &np);
    return {{d1, "NIR", p + "R1"}, np};
}
std::optional<QString> undoLaterDecreases(GuardRoadsStockTest& t, const Scene& s) {
    return t.run("select * from o_nir_anulare_scaderi_ulterioare(:d, 'NIR', :n, 'TEST')",
                 {{"d", s.target.dataDoc}, {"n", s.target.nrDoc}});
}
const QString kHeldOutside = "Operatiune refuzata! %5 %6 din 03.11.2026 este detinut de %7 nr %1 din %8, pe care "
                             "anularea nu il anuleaza: anulati-l intai";

// ---- a receipt made from a document of ours keeps, once operated, what
// it brought in: the reservation receipt of an order, the receipt of the
// transfer that frees part of it, the receipt of a transfer (generated or
// associated); beside a supplier's receipt, repriced while nothing took
// from it
QString named(const QString& tip, const QString& nr, const QDate& d) {
    return QString("%1 nr %2 din %3").arg(tip, nr, d.toString("dd.MM.yyyy"));
}
// an order of 4 p+"A" (S1 -> S2) reserved: its receipt brings in 3 x 7 + 1 x 9
Scene reservationReceipt(GuardRoadsStockTest& t, const QString& p) {
    t.twoLots(p);
    const DocumentKey o = t.doc("Cmd_C", d2, p + "O", "S1", {{p + "A", "4", "20"}});
    t.db().execCommand("update doc set partener = 'CLI GR', magazie_dest = 'S2', emitent = 'QIR', operator = 'QIR' "
                       "where tip_doc = 'Cmd_C' and nr_doc = :n",
                       {{"n", o.nrDoc}});
    const QString nir = t.scalar("select o_cmdc_rezervare(:d, 'Cmd_C', :n, 'QIR')", {{"d", d2}, {"n", o.nrDoc}});
    EXPECT_FALSE(nir.isEmpty());
    return {{d2, "NIR", nir}, named("Cmd_C", o.nrDoc, d2), p + "A"};
}
// the reserved order's line lowered to 1: the 3 it no longer needs go back
// to S1 by a transfer made from the order and that transfer's receipt
Scene freeingReceipt(GuardRoadsStockTest& t, const QString& p) {
    const Scene r = reservationReceipt(t, p);
    EXPECT_EQ(t.run("update doc_poz set cant = 1 where tip_doc = 'Cmd_C' and nr_doc = :n", {{"n", p + "O"}}),
              std::nullopt);
    const QString bt = t.scalar("select nr_doc from doc where tip_doc = 'BT' and tip_doc_baza = 'Cmd_C' "
                                "and nr_doc_baza = :n",
                                {{"n", p + "O"}});
    const QDate day = QDate::fromString(t.scalar("select current_date::text"), Qt::ISODate);
    const QString nir = t.scalar("select nr_doc from doc where tip_doc = 'NIR' and tip_doc_baza = 'BT' "
                                 "and nr_doc_baza = :n and data_stoc is not null",
                                 {{"n", bt}});
    EXPECT_FALSE(nir.isEmpty());
    return {{day, "NIR", nir}, named("BT", bt, day), r.art};
}
Scene transferReceipt(GuardRoadsStockTest& t, const QString& p, Road road) {
    t.twoLots(p);
    const DocumentKey s = t.source(p, Kind::Transfer);
    const DocumentKey n = t.receive(s, p + "N", road);
    EXPECT_EQ(t.scad(n), std::nullopt);
    return {n, named("BT", s.nrDoc, s.dataDoc), p + "A"};
}
Scene supplierReceipt(GuardRoadsStockTest& t, const QString& p) {
    return {t.receipt(d1, p + "R", "S1", {{t.article(p), "3", "7"}}), {}, p + "A"};
}
std::optional<QString> onLine1(GuardRoadsStockTest& t, const Scene& s, const QString& sql) {
    return t.run(QString(sql).replace("%line", "data_doc = :d and tip_doc = :t and nr_doc = :n and scv = 1"),
                 {{"d", s.target.dataDoc}, {"t", s.target.tipDoc}, {"n", s.target.nrDoc}});
}
std::optional<QString> reprice(GuardRoadsStockTest& t, const Scene& s) {
    return onLine1(t, s, "update doc_poz set pret = pret + 1 where %line");
}
std::optional<QString> revalue(GuardRoadsStockTest& t, const Scene& s) {
    return onLine1(t, s, "update doc_poz set val_stoc = coalesce(val_stoc, cant * pret) + 1 where %line");
}
std::optional<QString> requantify(GuardRoadsStockTest& t, const Scene& s) {
    return onLine1(t, s, "update doc_poz set cant = cant + 1 where %line");
}
std::optional<QString> addLine(GuardRoadsStockTest& t, const Scene& s) {
    return onLine1(t, s,
                   "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) "
                   "select data_doc, tip_doc, nr_doc, 99, articol, um, 1, pret from doc_poz where %line");
}
std::optional<QString> deleteLine(GuardRoadsStockTest& t, const Scene& s) {
    return onLine1(t, s, "delete from doc_poz where %line");
}
// ---- a receipt made from a document of ours, its operation cancelled, its
// line repriced (+3 a unit) and operated again: it would bring in what its
// source never took; a supplier's receipt is operated again at its new price
Scene noteReceipt(GuardRoadsStockTest& t, const QString& p, Road road) {
    t.twoLots(p);
    const DocumentKey s = t.source(p, Kind::Note);
    const DocumentKey n = t.receive(s, p + "N", road);
    EXPECT_EQ(t.scad(n), std::nullopt);
    return {n, named("AVZ_C", s.nrDoc, s.dataDoc), p + "A"};
}
// a needs document of 4 p+"A" (S1 -> S2) reserved by SQL: it takes 3 x 7 +
// 1 x 9, its reservation receipt brings in 30 for the 4
Scene needsReservationReceiptMade(GuardRoadsStockTest& t, const QString& p, bool operate) {
    t.twoLots(p);
    const DocumentKey o = t.doc("NecCom", d2, p + "Q", "S1", {{p + "A", "4"}});
    t.db().execCommand("update doc set magazie_dest = 'S2', emitent = 'QIR', operator = 'QIR' "
                       "where tip_doc = 'NecCom' and nr_doc = :n",
                       {{"n", o.nrDoc}});
    EXPECT_EQ(t.run("select o_rezervare_verif(:d, 'NecCom', :n)", {{"d", d2}, {"n", o.nrDoc}}), std::nullopt);
    EXPECT_EQ(t.scad(o), std::nullopt);
    EXPECT_EQ(t.run("select o_gen_generare_nir(:d, 'NIR', :r, 'S2', 'QIR', 'QIR', :ds, 'NecCom', :n)",
                    {{"d", d3}, {"r", p + "N"}, {"ds", d2}, {"n", o.nrDoc}}),
              std::nullopt);
    const DocumentKey n{d3, "NIR", p + "N"};
    if (operate) EXPECT_EQ(t.scad(n), std::nullopt);
    return {n, named("NecCom", o.nrDoc, d2), p + "A"};
}
Scene needsReservationReceipt(GuardRoadsStockTest& t, const QString& p) {
    return needsReservationReceiptMade(t, p, true);
}
// a transfer of ours and a supplier's invoice of transport (6) associated
// with one receipt: its line is worth what the transfer took and the
// transport spread over it, 21 + 6
Scene transferWithTransportMade(GuardRoadsStockTest& t, const QString& p, bool operate) {
    t.twoLots(p);
    const DocumentKey s = t.source(p, Kind::Transfer);
    const DocumentKey f = t.doc("FactFI", d2, p + "F", "", {{"SRV", "1", "6"}});
    EXPECT_EQ(t.run("insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) "
                    "values (:d, 'NIR', :n, 'S2', 'Lei', 1)",
                    {{"d", d3}, {"n", p + "N"}}),
              std::nullopt);
    for (const DocumentKey& k : {s, f})
        EXPECT_EQ(t.run("insert into doc_creare (data_doc, tip_doc, nr_doc, data_doc_sursa, tip_doc_sursa, "
                        "nr_doc_sursa) values (:d, 'NIR', :n, :ds, :ts, :ns)",
                        {{"d", d3}, {"n", p + "N"}, {"ds", k.dataDoc}, {"ts", k.tipDoc}, {"ns", k.nrDoc}}),
                  std::nullopt);
    EXPECT_EQ(t.run("select o_gen_nir_din_doc_creare(:d, 'NIR', :n, 'QIR')", {{"d", d3}, {"n", p + "N"}}),
              std::nullopt);
    const DocumentKey n{d3, "NIR", p + "N"};
    if (operate) EXPECT_EQ(t.scad(n), std::nullopt);
    return {n, named("BT", s.nrDoc, s.dataDoc), p + "A"};
}
Scene transferWithTransport(GuardRoadsStockTest& t, const QString& p) {
    return transferWithTransportMade(t, p, true);
}
Scene cancelled(GuardRoadsStockTest& t, const Scene& s) {
    EXPECT_EQ(t.anul(s.target), std::nullopt);
    return s;
}
std::optional<QString> repriceBy(GuardRoadsStockTest& t, const Scene& s, const char* by) {
    return t.run(QString("update doc_poz set pret = pret + %1 where data_doc = :d and tip_doc = :t and nr_doc = :n "
                         "and scv = 1")
                     .arg(by),
                 {{"d", s.target.dataDoc}, {"t", s.target.tipDoc}, {"n", s.target.nrDoc}});
}
Scene cancelledAndRepriced(GuardRoadsStockTest& t, const Scene& s) {
    cancelled(t, s);
    EXPECT_EQ(repriceBy(t, s, "3"), std::nullopt);
    return s;
}
// priced back, the receipt is operated with what its source took
void pricedBackAndOperated(GuardRoadsStockTest& t, const Scene& s) {
    ASSERT_EQ(repriceBy(t, s, "-3"), std::nullopt);
    EXPECT_EQ(t.scad(s.target), std::nullopt);
    EXPECT_TRUE(t.operated(s.target));
}
// %v what the line brings in, %w what its source took for it
const QString kOwnSourceOperated = "NIR-ul nr %2 din %t provine din %1 si aduce exact ce a scos acesta din stoc: "
                                   "pozitia 1 (%a) aduce %v, acesta a scos pentru ea %w";
QString ownSourceOperated(const char* brings, const char* took) {
    return QString(kOwnSourceOperated).replace("%v", brings).replace("%w", took);
}

// ---- a receipt made from a document of ours takes no line that none of
// its sources took: 1 p+"A" at 7 typed as its line 2 before its first
// operation, or after a cancelled one, and the receipt operated (it would
// bring in 4 pieces worth 28 for the 3 worth 21 its source took): refused
// naming the source, on every kind and road; the line deleted, it operates
// with what its source took. A supplier's receipt with such a line (its
// invoice generated, associated or received alone; a plain one) operates
// with it.
Scene withTypedLine(GuardRoadsStockTest& t, const Scene& s) {
    EXPECT_EQ(t.run("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) "
                    "values (:d, 'NIR', :n, 2, :a, 'BUC', 1, 7)",
                    {{"d", s.target.dataDoc}, {"n", s.target.nrDoc}, {"a", s.art}}),
              std::nullopt);
    return s;
}
Scene operatedAndCancelled(GuardRoadsStockTest& t, const Scene& s) {
    EXPECT_EQ(t.scad(s.target), std::nullopt);
    EXPECT_EQ(t.anul(s.target), std::nullopt);
    return s;
}
Scene receiptOf(GuardRoadsStockTest& t, const QString& p, Kind k, Road r) {
    if (k == Kind::Supplier)
        t.article(p);
    else
        t.twoLots(p);
    const DocumentKey s = t.source(p, k);
    return {t.receive(s, p + "N", r), named(s.tipDoc, s.nrDoc, s.dataDoc), p + "A"};
}
void typedLineDeleted(GuardRoadsStockTest& t, const Scene& s) {
    ASSERT_EQ(t.run("delete from doc_poz where data_doc = :d and tip_doc = 'NIR' and nr_doc = :n and scv = 2",
                    {{"d", s.target.dataDoc}, {"n", s.target.nrDoc}}),
              std::nullopt);
    EXPECT_EQ(t.scad(s.target), std::nullopt);
    EXPECT_TRUE(t.operated(s.target));
}
const QString kNoSource = "NIR-ul nr %2 din %t provine din %1 si aduce exact ce a scos acesta din stoc: pozitia 2 "
                          "(%a) nu provine din niciun document sursa al lui, stergeti-o";
// ---- the same for its line 1 turned into goods of another article (p+"B",
// same quantity and value): no source took them; given back its article,
// the receipt operates
std::optional<QString> setArticle(GuardRoadsStockTest& t, const Scene& s, const QString& a) {
    return t.run("update doc_poz set articol = :a where data_doc = :d and tip_doc = 'NIR' and nr_doc = :n and scv = 1",
                 {{"d", s.target.dataDoc}, {"n", s.target.nrDoc}, {"a", a}});
}
Scene withOtherArticle(GuardRoadsStockTest& t, const Scene& s) {
    const QString p = s.art.chopped(1);
    t.db().execCommand("insert into articol (articol, um, da_nu_stocabil) values (:a, 'BUC', true) "
                       "on conflict do nothing",
                       {{"a", p + "B"}});
    EXPECT_EQ(setArticle(t, s, p + "B"), std::nullopt);
    return s;
}
void articleGivenBack(GuardRoadsStockTest& t, const Scene& s) {
    ASSERT_EQ(setArticle(t, s, s.art), std::nullopt);
    EXPECT_EQ(t.scad(s.target), std::nullopt);
    EXPECT_TRUE(t.operated(s.target));
}
const QString kOtherArticle = QString(kNoSource).replace("pozitia 2 (%a)", "pozitia 1 (%pB)");

// %t: the receipt's date
const QString kOwnSource = "NIR-ul nr %2 din %t provine din %1 si aduce exact ce a scos acesta din stoc: pozitiile "
                           "lui nu se adauga, nu se sterg, iar articolul, cantitatea si valoarea lor nu se modifica";
const QString kAccepted = "(accepted)";

TEST_F(GuardRoadsStockTest, EveryRoadIsRefusedNamingWhatHoldsAndWritesNothing) {
    using T = GuardRoadsStockTest;
    auto held = [](const char* kind, const char* date) {
        return QString(kLineTaken).replace("%5", kind).replace("%6", date);
    };
    std::vector<Case> cases = {
        // a receipt operated only with what its note sends now
        {"note, generated, line lowered, receipt operated",
         [](T& t, const QString& p) { return redischarged(t, p, Kind::Note, Road::Generation, true); }, operate,
         noLongerSends("AVZ_C", "1 (valoare 7.00)"), generatedAgain},
        {"note, associated, line lowered, receipt operated",
         [](T& t, const QString& p) { return redischarged(t, p, Kind::Note, Road::Association, true); }, operate,
         noLongerSends("AVZ_C", "1 (valoare 7.00)"), generatedAgain},
        {"note, generated, other lots, receipt operated",
         [](T& t, const QString& p) { return redischarged(t, p, Kind::Note, Road::Generation, false); }, operate,
         noLongerSends("AVZ_C", "3 (valoare 27.00)"), generatedAgain},
        {"note, associated, other lots, receipt operated",
         [](T& t, const QString& p) { return redischarged(t, p, Kind::Note, Road::Association, false); }, operate,
         noLongerSends("AVZ_C", "3 (valoare 27.00)"), generatedAgain},
        {"transfer, generated, line lowered, receipt operated",
         [](T& t, const QString& p) { return redischarged(t, p, Kind::Transfer, Road::Generation, true); }, operate,
         noLongerSends("BT", "1 (valoare 7.00)"), generatedAgain},
        {"transfer, associated, line lowered, receipt operated",
         [](T& t, const QString& p) { return redischarged(t, p, Kind::Transfer, Road::Association, true); }, operate,
         noLongerSends("BT", "1 (valoare 7.00)"), generatedAgain},
        {"transfer, generated, other lots, receipt operated",
         [](T& t, const QString& p) { return redischarged(t, p, Kind::Transfer, Road::Generation, false); }, operate,
         noLongerSends("BT", "3 (valoare 27.00)"), generatedAgain},
        {"transfer, associated, other lots, receipt operated",
         [](T& t, const QString& p) { return redischarged(t, p, Kind::Transfer, Road::Association, false); }, operate,
         noLongerSends("BT", "3 (valoare 27.00)"), generatedAgain},
        // the lot-by-lot correction asks the holders
        {"note, associated, its line corrected",
         [](T& t, const QString& p) { return noteReceivedAndOperated(t, p, Road::Association); }, correctTo1,
         held("NIR", "04.11.2026")},
        {"note, generated, its line corrected",
         [](T& t, const QString& p) { return noteReceivedAndOperated(t, p, Road::Generation); }, correctTo1,
         held("NIR", "04.11.2026")},
        // the voucher of "Emitere NP, BC" is held by its handover note
        {"voucher with its handover note, operation cancelled", voucherHeld, cancelOperation, kHandedOver},
        {"voucher with its handover note, line operated again", voucherHeld, reoperateLine, held("NP", "03.11.2026")},
        // 4 materials took 3 x 7 + 1 x 9 = 30 for the 2 products, now 2 x 7 + 2 x 9 = 32
        {"voucher operated again from other lots, its handover note operated", voucherOperatedAgain, operate,
         "Produsul %pPF (pozitia 1) valoreaza 30.00, iar materialele lui ies acum din stoc prin BC %1 din "
         "03.11.2026 cu 32.00: nota de predare nu se opereaza in stoc"},
        // a note (or a voucher) with no lines is not discharged
        {"note without lines, discharged", emptyNote, dischargeNote, kNoLines},
        {"note without lines, offered", emptyNote, prepareOffer, kNoLines},
        {"voucher without lines, operated", emptyVoucher, operate, kNoLines},
        // the later decreases' undo stops at a holder it does not undo
        {"receipt, its note invoiced, later decreases undone", noteInvoiced, undoLaterDecreases,
         QString(kHeldOutside).replace("%5", "AVZ_C").replace("%7", "FactCI").replace("%8", "04.11.2026")},
        {"receipt, voucher of a handover note took it, later decreases undone", voucherOfTheReceiptHeld,
         undoLaterDecreases, QString(kHeldOutside).replace("%5", "BC").replace("%7", "NP").replace("%8", "03.11.2026")},
    };
    // a receipt made from a document of ours, operated, on every road of its
    // lines; a supplier's receipt repriced (nothing took from it) passes
    using Build = std::function<Scene(T&, const QString&)>;
    using Harm = std::function<std::optional<QString>(T&, const Scene&)>;
    const std::vector<std::pair<const char*, Build>> ours = {
        {"reservation receipt", reservationReceipt},
        {"freeing receipt", freeingReceipt},
        {"transfer's receipt, generated", [](T& t, const QString& p) { return transferReceipt(t, p, Road::Generation); }},
        {"transfer's receipt, associated",
         [](T& t, const QString& p) { return transferReceipt(t, p, Road::Association); }},
    };
    const std::vector<std::pair<const char*, Harm>> harms = {
        {"repriced", reprice},     {"revalued", revalue},         {"re-quantified", requantify},
        {"line added", addLine}, {"line deleted", deleteLine},
    };
    for (const auto& [what, build] : ours)
        for (const auto& [how, harm] : harms)
            cases.push_back({std::string(what) + ", operated, " + how, build, harm, kOwnSource});
    cases.push_back({"supplier's receipt, operated, repriced", supplierReceipt, reprice, kAccepted});
    cases.push_back({"supplier's receipt, operated, revalued", supplierReceipt, revalue, kAccepted});
    // operated again after a cancelled operation and a repricing: refused
    // naming the source, generated or associated, a note of ours or a
    // reserving document; beside each, the same receipt operated again as it
    // was, and a supplier's receipt operated again at its new price
    auto again = [](Build b, bool repriced) -> Build {
        return [b, repriced](T& t, const QString& p) {
            return repriced ? cancelledAndRepriced(t, b(t, p)) : cancelled(t, b(t, p));
        };
    };
    const Build transferAssociated = [](T& t, const QString& p) { return transferReceipt(t, p, Road::Association); };
    const Build noteAssociated = [](T& t, const QString& p) { return noteReceipt(t, p, Road::Association); };
    const Build noteGenerated = [](T& t, const QString& p) { return noteReceipt(t, p, Road::Generation); };
    cases.push_back({"transfer's receipt, associated, cancelled, repriced, operated",
                     again(transferAssociated, true), operate, ownSourceOperated("30.00", "21.00"),
                     pricedBackAndOperated});
    cases.push_back({"transfer's receipt, associated, cancelled, operated", again(transferAssociated, false), operate,
                     kAccepted});
    cases.push_back({"note's receipt, associated, cancelled, repriced, operated", again(noteAssociated, true),
                     operate, ownSourceOperated("30.00", "21.00"), pricedBackAndOperated});
    cases.push_back({"note's receipt, associated, cancelled, operated", again(noteAssociated, false), operate,
                     kAccepted});
    // (generated, the note's check names what it sends)
    cases.push_back({"note's receipt, generated, cancelled, repriced, operated", again(noteGenerated, true), operate,
                     "NIR generat incorect! Documentul AVZ_C %pV din 03.11.2026 din care provine scoate acum din "
                     "stoc la pozitia 1 (%a) 3 (valoare 21.00), NIR-ul aduce 3 (valoare 30.00): stergeti pozitiile "
                     "NIR-ului si reluati generarea !",
                     pricedBackAndOperated});
    cases.push_back({"note's receipt, generated, cancelled, operated", again(noteGenerated, false), operate,
                     kAccepted});
    cases.push_back({"needs document's reservation receipt, cancelled, repriced, operated",
                     again(needsReservationReceipt, true), operate, ownSourceOperated("42.00", "30.00"),
                     pricedBackAndOperated});
    cases.push_back({"needs document's reservation receipt, cancelled, operated",
                     again(needsReservationReceipt, false), operate, kAccepted});
    // the transport a supplier's invoice spread over the line is not the transfer's
    cases.push_back({"transfer's receipt with a supplier's transport, cancelled, repriced, operated",
                     again(transferWithTransport, true), operate, ownSourceOperated("30.00", "21.00"),
                     pricedBackAndOperated});
    cases.push_back({"transfer's receipt with a supplier's transport, cancelled, operated",
                     again(transferWithTransport, false), operate, kAccepted});
    cases.push_back({"supplier's receipt, cancelled, repriced, operated", again(supplierReceipt, true), operate,
                     kAccepted});
    // a line none of its sources took, typed before the first operation or
    // after a cancelled one: refused on every kind and road of ours; the
    // supplier's twin operates with it
    using Step = std::function<Scene(T&, const Scene&)>;
    const std::vector<std::pair<const char*, Step>> moments = {
        {"line typed before its first operation", [](T&, const Scene& s) { return s; }},
        {"line typed after a cancelled operation", operatedAndCancelled},
    };
    const std::vector<std::pair<const char*, Kind>> kinds = {
        {"transfer's receipt", Kind::Transfer},
        {"note's receipt", Kind::Note},
        {"voucher's receipt", Kind::Voucher},
        {"supplier's invoice's receipt", Kind::Supplier},
    };
    const std::vector<std::pair<const char*, Road>> roads = {
        {"generated", Road::Generation},
        {"associated", Road::Association},
        {"from one source", Road::OneSource},
    };
    std::vector<std::pair<std::string, Build>> typed;
    for (const auto& [kind, k] : kinds)
        for (const auto& [road, r] : roads) {
            if (k == Kind::Voucher && r == Road::Association) continue; // a voucher gives no lines by association
            typed.push_back({std::string(kind) + ", " + road,
                             [k = k, r = r](T& t, const QString& p) { return receiptOf(t, p, k, r); }});
        }
    typed.push_back({"needs document's reservation receipt",
                     [](T& t, const QString& p) { return needsReservationReceiptMade(t, p, false); }});
    typed.push_back({"transfer's receipt with a supplier's transport",
                     [](T& t, const QString& p) { return transferWithTransportMade(t, p, false); }});
    typed.push_back({"supplier's receipt", [](T& t, const QString& p) {
                         return Scene{t.doc("NIR", d1, p + "R", "S1", {{t.article(p), "3", "7"}}), {}, p + "A"};
                     }});
    for (const auto& [moment, step] : moments)
        for (const auto& [what, build] : typed) {
            const bool ours = what.rfind("supplier's", 0) != 0;
            cases.push_back({what + ", " + moment + ", operated",
                             [build = build, step = step](T& t, const QString& p) {
                                 return withTypedLine(t, step(t, build(t, p)));
                             },
                             operate, ours ? kNoSource : kAccepted,
                             ours ? std::function<void(T&, const Scene&)>(typedLineDeleted) : nullptr});
        }
    // its line's article changed after a cancelled operation
    const std::vector<std::pair<const char*, Build>> changed = {
        {"transfer's receipt, generated",
         [](T& t, const QString& p) { return receiptOf(t, p, Kind::Transfer, Road::Generation); }},
        {"transfer's receipt, associated",
         [](T& t, const QString& p) { return receiptOf(t, p, Kind::Transfer, Road::Association); }},
        {"needs document's reservation receipt",
         [](T& t, const QString& p) { return needsReservationReceiptMade(t, p, false); }},
        {"supplier's invoice's receipt, associated",
         [](T& t, const QString& p) { return receiptOf(t, p, Kind::Supplier, Road::Association); }},
        {"supplier's receipt", [](T& t, const QString& p) {
             return Scene{t.doc("NIR", d1, p + "R", "S1", {{t.article(p), "3", "7"}}), {}, p + "A"};
         }},
    };
    for (const auto& [what, build] : changed) {
        const bool ours = std::string(what).rfind("supplier's", 0) != 0;
        cases.push_back({std::string(what) + ", its line's article changed after a cancelled operation, operated",
                         [build = build](T& t, const QString& p) {
                             return withOtherArticle(t, operatedAndCancelled(t, build(t, p)));
                         },
                         operate, ours ? kOtherArticle : kAccepted,
                         ours ? std::function<void(T&, const Scene&)>(articleGivenBack) : nullptr});
    }
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = QString("G%1").arg(++i);
        const Scene s = c.build(*this, p);
        // (a receipt generated from a note that took otherwise since is the
        // one the ledger flags: the refusal keeps it out of stock until it
        // is generated again)
        if (!c.repair) ASSERT_EQ(ledgerViolations(), QStringList());
        const QString before = snapshot();
        const std::optional<QString> refused = c.harm(*this, s);
        // the held document of the undo is the note (or the voucher) that took the receipt's goods
        const QString heldNr =
            scalar("select nr_doc from doc where tip_doc in ('AVZ_C', 'BC') and "
                   "(data_doc, tip_doc, nr_doc) in (select data_doc_e, tip_doc_e, nr_doc_e from doc_poz_stoc "
                   "where nr_doc_i = :r) limit 1",
                   {{"r", s.target.nrDoc}});
        EXPECT_EQ(refused.value_or(kAccepted), QString(c.text)
                                                   .replace("%1", s.named)
                                                   .replace("%2", s.target.nrDoc)
                                                   .replace("%t", s.target.dataDoc.toString("dd.MM.yyyy"))
                                                   .replace("%6", heldNr)
                                                   .replace("%a", s.art)
                                                   .replace("%p", p));
        if (c.text == kAccepted)
            EXPECT_NE(snapshot(), before) << "the accepted change was not written";
        else
            EXPECT_EQ(snapshot(), before) << "written by a refused command";
        if (c.repair) c.repair(*this, s);
        EXPECT_EQ(ledgerViolations(), QStringList());
        // (the correction's work rows are the session's: left for the next case to replace)
    }
}

// Operating the receipt while another session cancels its note's discharge
// and discharges it again on a lowered line: the receipt waits for the note
// (its source is locked before it), then reads what the note sends now.
TEST_F(GuardRoadsStockTest, AReceiptOperatedWhileItsNoteIsDischargedAgainWaitsAndIsRefused) {
    twoLots("W");
    const DocumentKey s = source("W", Kind::Note);
    const DocumentKey n = receive(s, "WN", Road::Association);
    auto holder = newConnection();
    auto other = newConnection();
    const int otherPid = backendPid(*other);
    holder->execCommand("begin");
    holder->exec("select o_stoc_scad_anul('TEST'::text, :d, 'AVZ_C', :n)", {{"d", s.dataDoc}, {"n", s.nrDoc}});
    SessionThread second([&] { other->exec("select o_stoc_scad(:d, 'NIR', 'WN')", {{"d", n.dataDoc}}); });
    EXPECT_TRUE(waitsForLock(db(), otherPid, second.finished()));
    holder->execCommand("update doc_poz set cant = 1 where tip_doc = 'AVZ_C' and nr_doc = 'WV'");
    holder->exec("select o_stoc_scad_aviz(:d, 'AVZ_C', 'WV', 'QIR')", {{"d", s.dataDoc}});
    holder->execCommand("commit");
    EXPECT_EQ(second.join(), noLongerSends("AVZ_C", "1 (valoare 7.00)").replace("%1", "WV").replace("%a", "WA"));
    EXPECT_FALSE(operated(n));
    // generated again from what the note sends now, it is operated
    ASSERT_EQ(run("delete from doc_poz where tip_doc = 'NIR' and nr_doc = 'WN'"), std::nullopt);
    ASSERT_EQ(run("select o_gen_nir_din_doc_creare(:d, 'NIR', 'WN', 'QIR')", {{"d", d3}}), std::nullopt);
    EXPECT_EQ(scad(n), std::nullopt);
    EXPECT_EQ(scalar("select trim_scale(sum(cant))::text || ' x ' || trim_scale(sum(cant * pret))::text "
                     "from doc_poz where tip_doc = 'NIR' and nr_doc = 'WN'"),
              "1 x 7");
}

// A transfer's receipt repriced (not operated yet) while another session
// operates it: the operation waits for the repricing, then reads the new
// price and is refused by what the transfer sends; priced back, the
// receipt is operated, and from then on its repricing is refused naming
// the transfer. The receipt keeps what the transfer sent.
TEST_F(GuardRoadsStockTest, AReceiptOperatedWhileItIsRepricedWaitsAndKeepsItsValue) {
    twoLots("K");
    const DocumentKey s = source("K", Kind::Transfer);
    const DocumentKey n = receive(s, "KN", Road::Generation);
    const QString repriced = "update doc_poz set pret = pret + 1 where tip_doc = 'NIR' and nr_doc = 'KN' and scv = 1";
    auto holder = newConnection();
    auto other = newConnection();
    const int otherPid = backendPid(*other);
    holder->execCommand("begin");
    holder->execCommand(repriced);
    SessionThread second([&] { other->exec("select o_stoc_scad(:d, 'NIR', 'KN')", {{"d", n.dataDoc}}); });
    EXPECT_TRUE(waitsForLock(db(), otherPid, second.finished()));
    holder->execCommand("commit");
    EXPECT_EQ(second.join(), QString("NIR generat incorect! Documentul BT KV din 03.11.2026 din care provine scoate "
                                     "acum din stoc la pozitia 1 (KA) 3 (valoare 21.00), NIR-ul aduce 3 (valoare "
                                     "24.00): stergeti pozitiile NIR-ului si reluati generarea !"));
    EXPECT_FALSE(operated(n));
    ASSERT_EQ(run("update doc_poz set pret = 7 where tip_doc = 'NIR' and nr_doc = 'KN' and scv = 1"), std::nullopt);
    ASSERT_EQ(scad(n), std::nullopt);
    EXPECT_EQ(run(repriced), QString(kOwnSource)
                                 .replace("%2", "KN")
                                 .replace("%t", "04.11.2026")
                                 .replace("%1", "BT nr KV din 03.11.2026"));
    EXPECT_EQ(scalar("select trim_scale(sum(coalesce(val_stoc, cant * pret))) from doc_poz "
                     "where tip_doc = 'NIR' and nr_doc = 'KN'"),
              "21");
    EXPECT_EQ(ledgerViolations(), QStringList());
}

// A receipt of ours (associated with a transfer; a needs document's
// reservation receipt), its operation cancelled, repriced in one session
// while another operates it: the operation waits for the repricing, then
// reads the new price and is refused naming the source; priced back, it is
// operated. A supplier's receipt, the same way, is operated at its new price.
TEST_F(GuardRoadsStockTest, AReceiptOfOursRepricedWhileItIsOperatedAgainWaitsAndIsRefused) {
    struct Row {
        Scene s;
        QString refusal; // empty: operated at the new price
    };
    const Scene transfer = cancelled(*this, transferReceipt(*this, "JT", Road::Association));
    const Scene needs = cancelled(*this, needsReservationReceipt(*this, "JR"));
    const Scene supplier = cancelled(*this, supplierReceipt(*this, "JS"));
    const auto refusal = [](const Scene& s, const char* brings, const char* took) {
        return ownSourceOperated(brings, took)
            .replace("%2", s.target.nrDoc)
            .replace("%t", s.target.dataDoc.toString("dd.MM.yyyy"))
            .replace("%1", s.named)
            .replace("%a", s.art);
    };
    const std::vector<Row> rows = {
        {transfer, refusal(transfer, "30.00", "21.00")},
        {needs, refusal(needs, "42.00", "30.00")},
        {supplier, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.s.target.nrDoc.toStdString());
        const Params k{{"d", r.s.target.dataDoc}, {"n", r.s.target.nrDoc}};
        auto holder = newConnection();
        auto other = newConnection();
        const int otherPid = backendPid(*other);
        holder->execCommand("begin");
        holder->execCommand("update doc_poz set pret = pret + 3 where data_doc = :d and tip_doc = 'NIR' "
                            "and nr_doc = :n and scv = 1",
                            k);
        SessionThread second([&] { other->exec("select o_stoc_scad(:d, 'NIR', :n)", k); });
        EXPECT_TRUE(waitsForLock(db(), otherPid, second.finished()));
        holder->execCommand("commit");
        const std::optional<QString> got = second.join();
        if (r.refusal.isEmpty()) {
            EXPECT_EQ(got, std::nullopt);
            EXPECT_TRUE(operated(r.s.target));
            EXPECT_EQ(scalar("select trim_scale(sum(coalesce(val_stoc, cant * pret))) from doc_poz "
                             "where data_doc = :d and tip_doc = 'NIR' and nr_doc = :n",
                             k),
                      "30"); // 3 x (7 + 3)
        } else {
            EXPECT_EQ(got.value_or(kAccepted), r.refusal);
            EXPECT_FALSE(operated(r.s.target));
            pricedBackAndOperated(*this, r.s);
        }
        EXPECT_EQ(ledgerViolations(), QStringList());
    }
}

// A line none of its sources took typed into a transfer's receipt (its
// operation cancelled) in one session while another operates the receipt:
// the operation waits for the line's transaction, then reads the line and
// is refused naming the transfer; the receipt keeps out of stock.
TEST_F(GuardRoadsStockTest, AReceiptOperatedWhileALineWithoutASourceIsTypedWaitsAndIsRefused) {
    const Scene s = cancelled(*this, transferReceipt(*this, "X", Road::Generation));
    const Params k{{"d", s.target.dataDoc}, {"n", s.target.nrDoc}};
    auto holder = newConnection();
    auto other = newConnection();
    const int otherPid = backendPid(*other);
    holder->execCommand("begin");
    holder->execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) "
                        "values (:d, 'NIR', :n, 2, 'XA', 'BUC', 1, 7)",
                        k);
    SessionThread second([&] { other->exec("select o_stoc_scad(:d, 'NIR', :n)", k); });
    EXPECT_TRUE(waitsForLock(db(), otherPid, second.finished()));
    holder->execCommand("commit");
    EXPECT_EQ(second.join().value_or(kAccepted), QString(kNoSource)
                                                     .replace("%2", "XN")
                                                     .replace("%t", "04.11.2026")
                                                     .replace("%1", s.named)
                                                     .replace("%a", "XA"));
    EXPECT_FALSE(operated(s.target));
    EXPECT_EQ(scalar("select count(*) from doc_poz_stoc where nr_doc_i = 'XN'"), "0");
    EXPECT_EQ(ledgerViolations(), QStringList());
}

// A needs document's reservation receipt operated again while another
// session cancels the needs document's discharge (the receipt's operation
// was cancelled, so nothing holds it): the operation waits for the needs
// document (locked before the receipt), then reads that it took nothing
// and is refused; the receipt never brings in goods nobody took.
TEST_F(GuardRoadsStockTest, AReservationReceiptOperatedWhileItsSourceIsCancelledWaitsAndIsRefused) {
    const Scene r = cancelled(*this, needsReservationReceipt(*this, "JN"));
    const Params nec{{"d", d2}, {"n", QString("JNQ")}};
    auto holder = newConnection();
    auto other = newConnection();
    const int otherPid = backendPid(*other);
    holder->execCommand("begin");
    holder->exec("select o_stoc_scad_anul('TEST'::text, :d, 'NecCom', :n)", nec);
    SessionThread second([&] { other->exec("select o_stoc_scad(:d, 'NIR', 'JNN')", {{"d", d3}}); });
    EXPECT_TRUE(waitsForLock(db(), otherPid, second.finished()));
    holder->execCommand("commit");
    EXPECT_EQ(second.join().value_or(kAccepted), ownSourceOperated("30.00", "0.00")
                                                     .replace("%2", "JNN")
                                                     .replace("%t", "04.11.2026")
                                                     .replace("%1", r.named)
                                                     .replace("%a", "JNA"));
    EXPECT_FALSE(operated(r.target));
    EXPECT_EQ(sold("JNR1", 1), "3");
    EXPECT_EQ(ledgerViolations(), QStringList());
}

// ----------------------------------------------------------------- what passes

// "NIR Rosu Negru" on a voucher's offer: the pair only re-labels the lot, so
// it holds nothing of the voucher; the offer read before the pair is not
// accepted (its Ok would take from the old lot), the offer read again takes
// the new lot, and the voucher's operation is cancelled afterwards.
TEST_F(GuardRoadsStockTest, AVoucherIsCancelledAfterItsRedBlackPair) {
    receipt(d1, "ZR", "S1", {{"A", "3", "4"}});
    const DocumentKey bc = doc("BC", d2, "ZB7", "S1", {{"A", "3"}});
    ASSERT_EQ(run("select o_stoc_scad_oferta_stoc(:d, 'BC', 'ZB7')", {{"d", d2}}), std::nullopt);
    ASSERT_EQ(run("update tmp_ofertafifo set lot = 'NOU'"), std::nullopt);
    EXPECT_TRUE(scalar("select mesaj from o_gen_generare_nir_rosu_negru_din_oferta_stoc()").startsWith("S-a generat"));
    // the pair is no holder of the voucher
    EXPECT_EQ(scalar("select count(*) from o_doc_detinatori(:d, 'BC', 'ZB7')", {{"d", d2}}), "0");
    const QString before = snapshot();
    EXPECT_EQ(run("select o_stoc_scad_oferta()"),
              QString("Loturile ofertei au fost reintroduse prin NIR rosu-negru: deschideti din nou oferta de stoc!"));
    EXPECT_EQ(snapshot(), before);
    ASSERT_EQ(run("select o_stoc_scad_oferta_stoc(:d, 'BC', 'ZB7')", {{"d", d2}}), std::nullopt);
    ASSERT_EQ(run("select o_stoc_scad_oferta()"), std::nullopt);
    EXPECT_EQ(scalar("select string_agg(trim_scale(s.cant)::text || '@' || coalesce(i.lot, '-'), ' ') "
                     "from doc_poz_stoc s join doc_poz i on (i.data_doc, i.tip_doc, i.nr_doc, i.scv) = "
                     "(s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i) where s.nr_doc_e = 'ZB7'"),
              "3@NOU");
    EXPECT_EQ(anul(bc), std::nullopt);
    EXPECT_FALSE(operated(bc));
    EXPECT_EQ(sold("ZR", 1), "0");
}

// The later decreases of a receipt whose goods a transfer took, the transfer
// received in S2 by either road and that receipt's lot taken by a voucher:
// the voucher is listed (and undone first) with the rest.
TEST_F(GuardRoadsStockTest, LaterDecreasesFollowTheReceiptOfATransferByEitherRoad) {
    for (Road r : {Road::Generation, Road::Association}) {
        const QString p = r == Road::Generation ? "LG" : "LA";
        SCOPED_TRACE(p.toStdString());
        const QString a = article(p);
        receipt(d1, p + "R", "S1", {{a, "6", "7"}});
        ASSERT_EQ(run("select o_gen_generare_bt(:d, 'BT', :n, 'S2', 'QIR', 'QIR', null, null, null, :dr, 'NIR', :r, "
                      "true, null, null)",
                      {{"d", d2}, {"n", p + "T"}, {"dr", d1}, {"r", p + "R"}}),
                  std::nullopt);
        const DocumentKey n = receive({d2, "BT", p + "T"}, p + "N", r);
        ASSERT_EQ(scad(n), std::nullopt);
        const DocumentKey x = doc("BC", d4, p + "X", "S2", {{a, "2"}});
        ASSERT_EQ(scad(x), std::nullopt);
        EXPECT_EQ(scalar("select string_agg(concat_ws(' ', tip_doc, nr_doc, rol), '; ' order by rol, tip_doc, nr_doc) "
                         "from o_nir_scaderi_ulterioare(:d, 'NIR', :n)",
                         {{"d", d1}, {"n", p + "R"}}),
                  QString("BT %1T iesire_directa; BC %1X iesire_indirecta; NIR %1N receptie; NIR %1R receptie").arg(p));
        EXPECT_EQ(scalar("select concat_ws(' ', nr_indirecte, nr_directe, nr_receptii) "
                         "from o_nir_anulare_scaderi_ulterioare(:d, 'NIR', :n, 'TEST')",
                         {{"d", d1}, {"n", p + "R"}}),
                  "1 1 2");
        for (const DocumentKey& k : {x, n, DocumentKey{d2, "BT", p + "T"}, DocumentKey{d1, "NIR", p + "R"}})
            EXPECT_FALSE(operated(k)) << k.nrDoc.toStdString();
        EXPECT_EQ(ledgerViolations(), QStringList());
    }
}

// ----------------------------------------------------------------- the windows

// The receipt editor's " Operare Stoc" shows the refusal of a receipt whose
// note no longer sends what it brings in, and leaves it unoperated.
TEST_F(GuardRoadsStockTest, TheReceiptEditorShowsTheRefusalOfAReceiptItsNoteNoLongerSends) {
    const Scene s = redischarged(*this, "E", Kind::Note, Road::Association, true);
    auto& ed = form<TfrmNIR>();
    ed.showForm();
    ASSERT_TRUE(ed.openDocument(s.target));
    dialogs.messages.clear();
    EXPECT_TRUE(ed.runCommand(" Operare Stoc"));
    EXPECT_TRUE(
        dialogs.messages.contains(noLongerSends("AVZ_C", "1 (valoare 7.00)").replace("%1", "EV").replace("%a", "EA")))
        << dialogs.messages.join(" | ").toStdString();
    EXPECT_FALSE(operated(s.target));
    EXPECT_TRUE(ed.header().isNull("data_stoc"));
}

// The receipt editor: " Anulare Operare Stoc" of a receipt associated with
// a transfer of ours, its price 7 -> 10 saved, " Operare Stoc": the
// database's refusal reaches the operator naming the transfer, the receipt
// stays not operated; a supplier's receipt, the same way, is operated at
// its new price.
TEST_F(GuardRoadsStockTest, TheReceiptEditorRefusesAReceiptOfOursRepricedAfterItsOperationWasCancelled) {
    const Scene ours = transferReceipt(*this, "H", Road::Association);
    const Scene supplier = supplierReceipt(*this, "HS");
    auto& ed = form<TfrmNIR>();
    ed.showForm();
    struct Row {
        const Scene& s;
        QString message; // empty: operated
    };
    const Row rows[] = {
        {ours, ownSourceOperated("30.00", "21.00")
                   .replace("%2", "HN")
                   .replace("%t", "04.11.2026")
                   .replace("%1", ours.named)
                   .replace("%a", "HA")},
        {supplier, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.s.target.nrDoc.toStdString());
        ASSERT_TRUE(ed.openDocument(r.s.target));
        dialogs.messages.clear();
        EXPECT_TRUE(ed.runCommand(" Anulare Operare Stoc"));
        EXPECT_FALSE(operated(r.s.target));
        ed.lines().edit();
        ed.lines().setValue("pret", Decimal::parse("10"));
        EXPECT_TRUE(runGuarded([&] { ed.saveLine(); }));
        EXPECT_TRUE(ed.runCommand(" Operare Stoc"));
        EXPECT_EQ(dialogs.messages, r.message.isEmpty() ? QStringList() : QStringList({r.message}));
        EXPECT_EQ(operated(r.s.target), r.message.isEmpty());
        EXPECT_EQ(ed.header().isNull("data_stoc"), !r.message.isEmpty());
        EXPECT_EQ(scalar("select trim_scale(sum(coalesce(val_stoc, cant * pret))) from doc_poz "
                         "where data_doc = :d and tip_doc = 'NIR' and nr_doc = :n",
                         {{"d", r.s.target.dataDoc}, {"n", r.s.target.nrDoc}}),
                  "30");
    }
    // what is operated is what the sources took
    EXPECT_EQ(ledgerViolations(), QStringList());
}

// The receipt editor: " Anulare Operare Stoc" of a receipt associated with
// a transfer of ours, a line of 1 at 7 of the same article typed and saved,
// " Operare Stoc" with the cursor on the first line (its source shares
// shown): the database's refusal reaches the operator naming the transfer,
// and the receipt stays not operated with its 4 pieces worth 28; deleted,
// the receipt operates with the 3 worth 21 the transfer took. A supplier's
// receipt, the same way, is operated with the typed line.
TEST_F(GuardRoadsStockTest, TheReceiptEditorRefusesALineWithoutASourceTypedAfterACancelledOperation) {
    const Scene ours = transferReceipt(*this, "T", Road::Association);
    const Scene supplier = supplierReceipt(*this, "TS");
    const QString value = "select trim_scale(sum(cant))::text || ' x ' || trim_scale(sum(coalesce(val_stoc, cant * "
                          "pret)))::text from doc_poz where data_doc = :d and tip_doc = 'NIR' and nr_doc = :n";
    auto& ed = form<TfrmNIR>();
    ed.showForm();
    struct Row {
        const Scene& s;
        QString message; // empty: operated
    };
    const Row rows[] = {
        {ours, QString(kNoSource)
                   .replace("%2", "TN")
                   .replace("%t", "04.11.2026")
                   .replace("%1", ours.named)
                   .replace("%a", "TA")},
        {supplier, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.s.target.nrDoc.toStdString());
        const Params k{{"d", r.s.target.dataDoc}, {"n", r.s.target.nrDoc}};
        ASSERT_TRUE(ed.openDocument(r.s.target));
        dialogs.messages.clear();
        EXPECT_TRUE(ed.runCommand(" Anulare Operare Stoc"));
        EXPECT_FALSE(operated(r.s.target));
        ed.newLine();
        ASSERT_TRUE(ed.typeArticle(r.s.art));
        ed.lines().setValue("cant", Decimal::parse("1"));
        ed.lines().setValue("pret", Decimal::parse("7"));
        EXPECT_TRUE(runGuarded([&] { ed.saveLine(); }));
        EXPECT_EQ(dialogs.messages, QStringList());
        ed.lines().first();
        EXPECT_TRUE(ed.runCommand(" Operare Stoc"));
        EXPECT_EQ(dialogs.messages, r.message.isEmpty() ? QStringList() : QStringList({r.message}));
        EXPECT_EQ(operated(r.s.target), r.message.isEmpty());
        EXPECT_EQ(ed.header().isNull("data_stoc"), !r.message.isEmpty());
        EXPECT_EQ(scalar(value, k), "4 x 28");
        if (!r.message.isEmpty()) {
            ASSERT_TRUE(ed.lines().locate("scv", 2));
            ed.deleteLine();
            dialogs.messages.clear();
            EXPECT_TRUE(ed.runCommand(" Operare Stoc"));
            EXPECT_EQ(dialogs.messages, QStringList());
            EXPECT_TRUE(operated(r.s.target));
            EXPECT_EQ(scalar(value, k), "3 x 21");
        }
    }
    EXPECT_EQ(ledgerViolations(), QStringList());
}

// The receipt editor reprices a line of an operated reservation receipt:
// the database's refusal names the order and the receipt keeps its value;
// a supplier's receipt is repriced in the same editor.
TEST_F(GuardRoadsStockTest, TheReceiptEditorShowsTheRefusalOfARepricedReservationReceipt) {
    const Scene ours = reservationReceipt(*this, "Y");
    const Scene supplier = supplierReceipt(*this, "YS");
    const QString value = "select trim_scale(sum(coalesce(val_stoc, cant * pret))) from doc_poz "
                          "where data_doc = :d and tip_doc = 'NIR' and nr_doc = :n";
    auto& ed = form<TfrmNIR>();
    ed.showForm();
    struct Row {
        const Scene& s;
        QString message; // empty: saved
        const char* value;
    };
    const Row rows[] = {
        {ours, QString(kOwnSource).replace("%2", ours.target.nrDoc).replace("%t", "03.11.2026").replace("%1", ours.named),
         "30"},
        {supplier, {}, "24"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.s.target.nrDoc.toStdString());
        ASSERT_TRUE(ed.openDocument(r.s.target));
        dialogs.messages.clear();
        ed.lines().edit();
        ed.lines().setValue("pret", Decimal::parse("8"));
        // (as the grid's own save: a refusal reaches the operator's error dialog)
        EXPECT_EQ(runGuarded([&] { ed.saveLine(); }), r.message.isEmpty());
        EXPECT_EQ(dialogs.messages, r.message.isEmpty() ? QStringList() : QStringList({r.message}));
        EXPECT_EQ(scalar(value, {{"d", r.s.target.dataDoc}, {"n", r.s.target.nrDoc}}), r.value);
        if (ed.lines().isEditing()) ed.lines().cancel();
    }
    EXPECT_EQ(ledgerViolations(), QStringList());
}

// "NIR DocUlterioare" -> "Anulari Operari Stoc": refused while an invoice
// holds the note that took the receipt's goods (the window says which, the
// editor still shows the receipt operated with its line); undone once the
// invoice is cancelled, after which the editor shows the receipt as the
// database holds it: not operated, without lines.
TEST_F(GuardRoadsStockTest, TheUndoWindowStopsAtTheInvoiceAndTheEditorReadsTheReceiptAgain) {
    const Scene s = noteInvoiced(*this, "U");
    auto& ed = form<TfrmNIR>();
    ed.showForm();
    ASSERT_TRUE(ed.openDocument(s.target));
    ASSERT_TRUE(ed.runMenuItem("NIR DocUlterioare"));
    auto* w = existingForm<TfrmNIR_ScaderiUlterioare>();
    ASSERT_NE(w, nullptr);
    auto* undo = w->findChild<QPushButton*>("btnAnulariOperariStoc");
    ASSERT_NE(undo, nullptr);
    dialogs.messages.clear();
    dialogs.answers.enqueue(true);
    undo->click();
    EXPECT_EQ(dialogs.messages, QStringList({QString(kHeldOutside)
                                                 .replace("%5", "AVZ_C")
                                                 .replace("%6", "UV")
                                                 .replace("%7", "FactCI")
                                                 .replace("%1", "UF")
                                                 .replace("%8", "04.11.2026")}));
    EXPECT_TRUE(operated(s.target));
    EXPECT_FALSE(ed.header().isNull("data_stoc"));
    EXPECT_EQ(ed.lines().recordCount(), 1);

    ASSERT_EQ(run("update doc set data_anulare = localtimestamp where tip_doc = 'FactCI' and nr_doc = 'UF'"),
              std::nullopt);
    w->showOn(s.target); // the list read again
    dialogs.messages.clear();
    dialogs.answers.enqueue(true);
    undo->click();
    EXPECT_EQ(dialogs.messages, QStringList({"Numar documente indirecte dezoperate stoc = 0",
                                             "Numar documente directe dezoperate stoc = 1"}));
    EXPECT_FALSE(operated(s.target));
    EXPECT_TRUE(ed.header().isNull("data_stoc"));
    EXPECT_TRUE(ed.lines().isEmpty());
}

// The offer window's "NIR Rosu Negru" reads the offer again: its grid shows
// the new lot, and Ok discharges from it.
TEST_F(GuardRoadsStockTest, TheOfferWindowReadsItsOfferAgainAfterTheRedBlackPair) {
    receipt(d1, "OR", "S1", {{"A", "3", "4"}});
    const DocumentKey bc = doc("BC", d2, "OB", "S1", {{"A", "3"}});
    TfrmOfertaStocFIFO_Pg w;
    w.offerDocument({bc, "S1", ""}, false, {}, [] {});
    Dataset& o = w.dsOferta_FIFO();
    ASSERT_EQ(o.recordCount(), 1);
    o.edit();
    o.setValue("lot", QString("NOU"));
    w.cxButton2Click();
    ASSERT_EQ(w.dsOferta_FIFO().recordCount(), 1);
    EXPECT_EQ(w.dsOferta_FIFO().value("lot").asString(), "NOU");
    EXPECT_NE(w.dsOferta_FIFO().value("nr_doc_i").asString(), "OR");
    dialogs.messages.clear();
    EXPECT_TRUE(runGuarded([&] { w.cxButton1Click(); }));
    EXPECT_TRUE(operated(bc));
    EXPECT_EQ(sold("OR", 1), "0");
    EXPECT_EQ(anul(bc), std::nullopt);
}

} // namespace
