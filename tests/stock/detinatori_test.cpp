// Goods that moved on are counted once. A transfer note or a client note
// received in its destination by a receipt (generated from it or associated
// with it) cannot be received again, have its stock operation cancelled, be
// reversed by a red copy or returned by lots while that receipt holds the
// goods: each refusal names the receipt, and nothing is written. A receipt
// is not made from a note that took nothing. The receipt brings in what the
// note's lines took out, at their lots' value. The undo of a receipt's later
// decreases cancels the receipts holding what its exits took before the
// exits. A receipt whose lots a transfer, voucher or invoice took, a
// production launch whose vouchers (its own or its date's collective ones)
// consumed its materials and a repair sheet whose voucher consumed its rows
// are held the same way: the refusal, or its detail, names the holder. The
// ledger (quantity and value) is checked after every case.
#include "StockFixture.h"
#include "core/Result.h"
#include <QDateTime>
#include <functional>

using namespace qir;
using namespace qir::test;

namespace {
const QDate d1(2026, 11, 2), d2(2026, 11, 3), d3(2026, 11, 4);

enum class Kind { Transfer, ClientNote, Receipt, Launch, RepairSheet };
// Association: a receipt by "Asociere documente", a launch's collective
// voucher; Take: a document that took from the source's lots
enum class Road { Generation, Association, Take };

class DetinatoriTest : public StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        db().execScript("insert into partener (partener) values ('CLI DET') on conflict do nothing;");
    }

public:
    using StockTest::db;
    using StockTest::doc;
    using StockTest::receipt;
    using StockTest::scad;
    using StockTest::scalar;

    std::optional<QString> run(const QString& sql, const Params& p = {}) {
        lastDetail.clear();
        try {
            db().exec(sql, p);
            return std::nullopt;
        } catch (const DbError& e) {
            lastDetail = e.detail();
            return e.message();
        }
    }
    // the detail of the last refusal run() met (shown under "Detalii")
    QString lastDetail;
    // Everything a refused command could have written.
    QString snapshot() {
        return scalar("select md5(string_agg(x, E'\\n' order by x)) from ("
                      " select 'd' || d::text as x from doc d"
                      " union all select 'p' || p::text from doc_poz p"
                      " union all select 's' || s::text from doc_poz_stoc s"
                      " union all select 'c' || c::text from doc_creare c"
                      " union all select 'n' || n::text from nir_poz_doc_sursa_poz n"
                      " union all select 'l' || l::text from lans l"
                      " union all select 'lp' || l::text from lans_prod l"
                      " union all select 'ld' || l::text from lans_doc l"
                      " union all select 'm' || m::text from doc_poz_component m) t");
    }
    static QString tip(Kind k) { return k == Kind::Transfer ? "BT" : "AVZ_C"; }

    // A receipt of 6 A at 7 in S1 (value 42) and, from its goods, the source:
    // a transfer note into S2 made from the receipt ("Emitere Transfer"), or a
    // client note of 6 A at 20 with S2 as its destination, discharged.
    DocumentKey source(const QString& p, Kind k, bool operate = true) {
        receipt(d1, p + "R", "S1", {{"A", "6", "7"}});
        if (k == Kind::Transfer) {
            db().exec("select o_gen_generare_bt(:d, 'BT', :n, 'S2', 'QIR', 'QIR', null, null, null, :dr, 'NIR', :r, "
                      ":op, null, null)",
                      {{"d", d2}, {"n", p + "T"}, {"dr", d1}, {"r", p + "R"}, {"op", operate}});
            return {d2, "BT", p + "T"};
        }
        const DocumentKey v = doc("AVZ_C", d2, p + "V", "S1", {{"A", "6", "20"}});
        db().execCommand("update doc set partener = 'CLI DET', magazie_dest = 'S2', emitent = 'QIR' "
                         "where tip_doc = 'AVZ_C' and nr_doc = :n",
                         {{"n", v.nrDoc}});
        if (operate)
            EXPECT_EQ(run("select o_stoc_scad_aviz(:d, 'AVZ_C', :n, 'QIR')", {{"d", d2}, {"n", v.nrDoc}}),
                      std::nullopt);
        return v;
    }
    // The receipt of the source into S2, by one road, operated.
    std::optional<QString> receive(const DocumentKey& s, const QString& nr, Road r) {
        if (r == Road::Generation)
            return run("select o_gen_generare_nir(:d, 'NIR', :n, 'S2', 'QIR', 'QIR', :ds, :ts, :ns)",
                       {{"d", d3}, {"n", nr}, {"ds", s.dataDoc}, {"ts", s.tipDoc}, {"ns", s.nrDoc}});
        if (auto e = run("insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) "
                         "values (:d, 'NIR', :n, 'S2', 'Lei', 1) on conflict do nothing",
                         {{"d", d3}, {"n", nr}}))
            return e;
        if (auto e = run("insert into doc_creare (data_doc, tip_doc, nr_doc, data_doc_sursa, tip_doc_sursa, "
                         "nr_doc_sursa) values (:d, 'NIR', :n, :ds, :ts, :ns)",
                         {{"d", d3}, {"n", nr}, {"ds", s.dataDoc}, {"ts", s.tipDoc}, {"ns", s.nrDoc}}))
            return e;
        return run("select o_gen_nir_din_doc_creare(:d, 'NIR', :n, 'QIR')", {{"d", d3}, {"n", nr}});
    }
    // What the receipt's lines carry: quantity x unit cost.
    QString value(const QString& nr) {
        return scalar("select trim_scale(sum(cant))::text || ' x ' || trim_scale(sum(cant * pret) / sum(cant))::text"
                      " from doc_poz where tip_doc = 'NIR' and nr_doc = :n",
                      {{"n", nr}});
    }
};

// ----------------------------------------------------------------- held by the receipt

// A source and the number of the document that holds it.
struct Held {
    DocumentKey source;
    QString holder;
};

struct Holding {
    const char* name;
    Kind kind;
    Road road;
    // written before the receipt (a red copy made while nothing held the note)
    std::function<void(DetinatoriTest&, const QString&, const DocumentKey&)> before;
    // the refused action; answers the refusal
    std::function<std::optional<QString>(DetinatoriTest&, const QString&, const DocumentKey&)> action;
    // the refusal, "%1" being the holder's number, "%2 %3" the source
    QString text;
    // for the kinds that are not received by a receipt: writes the source and
    // what holds it, answers both (else the source is received into S2 by
    // the case's road)
    std::function<Held(DetinatoriTest&, const QString&)> hold = {};
};

const QString kReceivedAgain = "Documentul %2 %3 a fost deja asociat NIR-ului %1 din 04.11.2026!";
const QString kHeld = "Operatiune refuzata! Marfa a fost receptionata in magazia S2 prin NIR %1 din 04.11.2026: "
                      "anulati intai operarea in stoc a acestuia";

std::optional<QString> againByAssociation(DetinatoriTest& t, const QString& p, const DocumentKey& s) {
    return t.receive(s, p + "X", Road::Association);
}
std::optional<QString> againByGeneration(DetinatoriTest& t, const QString& p, const DocumentKey& s) {
    return t.receive(s, p + "Y", Road::Generation);
}
std::optional<QString> cancel(DetinatoriTest& t, const QString&, const DocumentKey& s) {
    return t.run("select o_stoc_scad_anul('TEST'::text, :d, :t, :n)",
                 {{"d", s.dataDoc}, {"t", s.tipDoc}, {"n", s.nrDoc}});
}
std::optional<QString> storno(DetinatoriTest& t, const QString& p, const DocumentKey& s) {
    return t.run("select o_fact_copiere_doc_rosu_negru(:d, :t, :n, :ds, :t, :ns, 'QIR', null, true)",
                 {{"d", d3}, {"t", s.tipDoc}, {"n", p + "S"}, {"ds", s.dataDoc}, {"ns", s.nrDoc}});
}
void stornoWritten(DetinatoriTest& t, const QString& p, const DocumentKey& s) {
    EXPECT_EQ(storno(t, p, s), std::nullopt);
}
std::optional<QString> stornoOperated(DetinatoriTest& t, const QString& p, const DocumentKey& s) {
    return t.run(s.tipDoc == "AVZ_C" ? "select o_stoc_scad_aviz(:d, :t, :n, 'QIR')" : "select o_stoc_scad(:d, :t, :n)",
                 {{"d", d3}, {"t", s.tipDoc}, {"n", p + "S"}});
}
// the return note, saved without lines
void returnNoteWritten(DetinatoriTest& t, const QString& p, const DocumentKey&) {
    EXPECT_EQ(t.run("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, magazie_sursa, moneda, curs) "
                    "values (:d, 'AVZ_C', :n, 'QIR', 'CLI DET', 'S1', 'Lei', 1)",
                    {{"d", d3}, {"n", p + "RT"}}),
              std::nullopt);
}
std::optional<QString> returnByLots(DetinatoriTest& t, const QString& p, const DocumentKey& s) {
    auto& a = t;
    a.run("select o_aviz_retur_candidati('AVZ_C', 'CLI DET')");
    a.run("update temp_selectie_avize_retur set selectat = (nr_doc = :n) where session_key = qir_session_key()",
          {{"n", s.nrDoc}});
    EXPECT_EQ(a.scalar("select o_aviz_retur_loturi()"), "1");
    a.run("update temp_genavzretur set cant_retur = cant where session_key = qir_session_key()");
    return a.run("select o_aviz_retur_pe_loturi(:d, 'AVZ_C', :n)", {{"d", d3}, {"n", p + "RT"}});
}

// the source itself: an operated document is neither deleted nor changed
// in its lines (its operation, which the receipt keeps, is cancelled first)
std::optional<QString> deleteSource(DetinatoriTest& t, const QString&, const DocumentKey& s) {
    return t.run("delete from doc where data_doc = :d and tip_doc = :t and nr_doc = :n",
                 {{"d", s.dataDoc}, {"t", s.tipDoc}, {"n", s.nrDoc}});
}
std::optional<QString> editSourceLine(DetinatoriTest& t, const QString&, const DocumentKey& s) {
    return t.run("update doc_poz set cant = 99 where data_doc = :d and tip_doc = :t and nr_doc = :n and scv = 1",
                 {{"d", s.dataDoc}, {"t", s.tipDoc}, {"n", s.nrDoc}});
}
const QString kDelete = "Document operat in stoc! Anulati operarea in stoc inainte de stergere.";
const QString kEdit = "Document operat in stoc! Anulati operarea in stoc inainte de modificarea pozitiilor.";

// ---- a receipt whose lots another document took: a transfer made from it
// ("Emitere Transfer"), a voucher or an invoice that took from its lots
// (an article of its own: what the taker takes comes from this receipt's lot)
void receiptOfItsOwnArticle(DetinatoriTest& t, const QString& p) {
    t.db().execCommand("insert into articol (articol, um, da_nu_stocabil) values (:a, 'BUC', true)", {{"a", p + "K"}});
    t.receipt(d1, p + "R", "S1", {{p + "K", "6", "7"}});
}
Held receiptTakenByTransfer(DetinatoriTest& t, const QString& p) {
    receiptOfItsOwnArticle(t, p);
    EXPECT_EQ(t.run("select o_gen_generare_bt(:d, 'BT', :n, 'S2', 'QIR', 'QIR', null, null, null, :dr, 'NIR', :r, "
                    "true, null, null)",
                    {{"d", d2}, {"n", p + "T"}, {"dr", d1}, {"r", p + "R"}}),
              std::nullopt);
    return {{d1, "NIR", p + "R"}, p + "T"};
}
Held receiptTaken(DetinatoriTest& t, const QString& p, const QString& tip) {
    receiptOfItsOwnArticle(t, p);
    const DocumentKey k = t.doc(tip, d2, p + "C", "S1", {{p + "K", "2", "20"}});
    EXPECT_EQ(t.scad(k), std::nullopt);
    return {{d1, "NIR", p + "R"}, p + "C"};
}
Held receiptTakenByVoucher(DetinatoriTest& t, const QString& p) { return receiptTaken(t, p, "BC"); }
Held receiptTakenByInvoice(DetinatoriTest& t, const QString& p) { return receiptTaken(t, p, "FactCI"); }
const QString kTaken =
    "NIR-ul are loturi consumate de alte documente (vezi NIR DocUlterioare): %5 nr %1 din 03.11.2026";
const QString kCost = "Pretul pozitiei 1 (%4K) nu se mai modifica: din lotul ei a consumat %5 nr %1 din 03.11.2026";
std::optional<QString> editCost(DetinatoriTest& t, const QString&, const DocumentKey& s) {
    return t.run("update doc_poz set pret = 9 where data_doc = :d and tip_doc = :t and nr_doc = :n and scv = 1",
                 {{"d", s.dataDoc}, {"t", s.tipDoc}, {"n", s.nrDoc}});
}

// ---- a production launch (asked as 'Lansare', its day, its time) of 2 PL
// (1 A each), its materials consumed by its own vouchers or by the
// collective voucher of its target date
Held launch(DetinatoriTest& t, const QString& p, bool collective) {
    t.receipt(d1, p + "R", "S1", {{"A", "6", "7"}});
    const QString time = QString("10:%1:00").arg(p.mid(1).toInt(), 2, 10, QChar('0'));
    const QDateTime at(d2, QTime::fromString(time, "HH:mm:ss"));
    t.db().execScript(R"(
insert into articol (articol, um, da_nu_stocabil) values ('PL', 'BUC', true) on conflict do nothing;
insert into produs (produs, um) values ('PL', 'BUC') on conflict do nothing;
insert into structura (produs, scv, articol_component, cant, um) values ('PL', 1, 'A', 1, 'BUC') on conflict do nothing;
update emitent set magazie_sursa_default = 'S1' where emitent = 'QIR';
)");
    t.db().execCommand("insert into lans (data_lansare, data_pentru_care_se_lanseaza, emitent) values (:l, :d, 'QIR')",
                       {{"l", at}, {"d", d2}});
    t.db().execCommand("insert into lans_prod (data_lansare, scv, produs, cant_lans) values (:l, 1, 'PL', 2)",
                       {{"l", at}});
    const QString bc =
        collective ? t.scalar("select nr_doc from o_productie_lansare_bc_cumulat_loc(:d, 'QIR')", {{"d", d2}})
                   : t.scalar("select nr_doc from o_productie_lansare(:l, 'QIR', true, :d)", {{"l", at}, {"d", d2}});
    EXPECT_FALSE(bc.isEmpty());
    return {{d2, "Lansare", time}, bc};
}
Held launchWithItsVoucher(DetinatoriTest& t, const QString& p) { return launch(t, p, false); }
Held launchWithTheCollectiveVoucher(DetinatoriTest& t, const QString& p) { return launch(t, p, true); }
const QString kLaunchAt = "(:d::date + :t::time)";
std::optional<QString> deleteLaunch(DetinatoriTest& t, const QString&, const DocumentKey& s) {
    return t.run("delete from lans where data_lansare = " + kLaunchAt, {{"d", s.dataDoc}, {"t", s.nrDoc}});
}
std::optional<QString> editLaunchLine(DetinatoriTest& t, const QString&, const DocumentKey& s) {
    return t.run("update lans_prod set cant_lans = 99 where scv = 1 and data_lansare = " + kLaunchAt,
                 {{"d", s.dataDoc}, {"t", s.nrDoc}});
}
const QString kLaunch = "Lansarea din 03.11.2026 %3 are documentele emise BC nr %1 din 03.11.2026, nu se poate ";
const QString kLaunchLine =
    "Pozitia 1 a lansarii din 03.11.2026 %3 are documentele emise BC nr %1 din 03.11.2026, nu se poate ";

// ---- a repair sheet: its line 1 consumes 1 A, issued on the sheet's voucher
Held sheetWithItsVoucher(DetinatoriTest& t, const QString& p) {
    t.receipt(d1, p + "R", "S1", {{"A", "6", "7"}});
    const QString nr = p + "W";
    t.db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, partener, emitent, operator, magazie_sursa, "
                       "moneda, curs) values (:d, 'RepServ', :n, 'CLI DET', 'QIR', 'QIR', 'S1', 'Lei', 1)",
                       {{"d", d2}, {"n", nr}});
    t.db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant) "
                       "values (:d, 'RepServ', :n, 1, 'SRV', 'BUC', 1)",
                       {{"d", d2}, {"n", nr}});
    t.db().execCommand("insert into doc_poz_component (data_doc, tip_doc, nr_doc, scv, scv_component, articol, um, "
                       "cant) values (:d, 'RepServ', :n, 1, 1, 'A', 'BUC', 1)",
                       {{"d", d2}, {"n", nr}});
    const QString bc = t.scalar("select o_productie_generare_doc_service(:d, 'BC', '', 'S1', 'QIR', 'QIR', null, "
                                "null, null, :d, 'RepServ', :n, true)",
                                {{"d", d2}, {"n", nr}});
    EXPECT_FALSE(bc.isEmpty());
    return {{d2, "RepServ", nr}, bc};
}
std::optional<QString> editSheetRow(DetinatoriTest& t, const QString&, const DocumentKey& s) {
    return t.run("update doc_poz_component set cant = 4 where data_doc = :d and tip_doc = :t and nr_doc = :n "
                 "and scv = 1",
                 {{"d", s.dataDoc}, {"t", s.tipDoc}, {"n", s.nrDoc}});
}
std::optional<QString> deleteSheetRow(DetinatoriTest& t, const QString&, const DocumentKey& s) {
    return t.run("delete from doc_poz_component where data_doc = :d and tip_doc = :t and nr_doc = :n and scv = 1",
                 {{"d", s.dataDoc}, {"t", s.tipDoc}, {"n", s.nrDoc}});
}
const QString kSheetRow = "Pozitia 1 are documentul emis BC %1 din 03.11.2026, A nu se poate ";

// Every source kind x road into its holder x action, each refused naming the
// holder, nothing written, the ledger whole.
TEST_F(DetinatoriTest, WhatAnotherDocumentHoldsIsNotReceivedAgainCancelledReversedReturnedDeletedOrEdited) {
    const std::vector<Holding> cases = {
        {"transfer, generated, received again by association",
         Kind::Transfer,
         Road::Generation,
         {},
         againByAssociation,
         kReceivedAgain},
        {"transfer, associated, received again by association",
         Kind::Transfer,
         Road::Association,
         {},
         againByAssociation,
         kReceivedAgain},
        {"transfer, associated, received again by generation",
         Kind::Transfer,
         Road::Association,
         {},
         againByGeneration,
         kReceivedAgain},
        {"transfer, generated, cancelled", Kind::Transfer, Road::Generation, {}, cancel, kHeld},
        {"transfer, associated, cancelled", Kind::Transfer, Road::Association, {}, cancel, kHeld},
        {"transfer, associated, red copy", Kind::Transfer, Road::Association, {}, storno, kHeld},
        {"note, generated, received again by association",
         Kind::ClientNote,
         Road::Generation,
         {},
         againByAssociation,
         kReceivedAgain},
        {"note, associated, received again by generation",
         Kind::ClientNote,
         Road::Association,
         {},
         againByGeneration,
         kReceivedAgain},
        {"note, generated, cancelled", Kind::ClientNote, Road::Generation, {}, cancel, kHeld},
        {"note, associated, cancelled", Kind::ClientNote, Road::Association, {}, cancel, kHeld},
        {"note, generated, red copy", Kind::ClientNote, Road::Generation, {}, storno, kHeld},
        {"note, associated, red copy", Kind::ClientNote, Road::Association, {}, storno, kHeld},
        {"note, generated, red copy written before, operated", Kind::ClientNote, Road::Generation, stornoWritten,
         stornoOperated, kHeld},
        {"note, associated, red copy written before, operated", Kind::ClientNote, Road::Association, stornoWritten,
         stornoOperated, kHeld},
        {"note, generated, return by lots", Kind::ClientNote, Road::Generation, returnNoteWritten, returnByLots, kHeld},
        {"note, associated, return by lots", Kind::ClientNote, Road::Association, returnNoteWritten, returnByLots,
         kHeld},
        {"transfer, associated, deleted", Kind::Transfer, Road::Association, {}, deleteSource, kDelete},
        {"transfer, generated, line edited", Kind::Transfer, Road::Generation, {}, editSourceLine, kEdit},
        {"note, associated, line edited", Kind::ClientNote, Road::Association, {}, editSourceLine, kEdit},
        {"note, generated, deleted", Kind::ClientNote, Road::Generation, {}, deleteSource, kDelete},
        {"transfer, generated, received again by generation",
         Kind::Transfer,
         Road::Generation,
         {},
         againByGeneration,
         kReceivedAgain},
        {"transfer, generated, red copy", Kind::Transfer, Road::Generation, {}, storno, kHeld},
        {"transfer, generated, deleted", Kind::Transfer, Road::Generation, {}, deleteSource, kDelete},
        {"transfer, associated, line edited", Kind::Transfer, Road::Association, {}, editSourceLine, kEdit},
        {"note, generated, line edited", Kind::ClientNote, Road::Generation, {}, editSourceLine, kEdit},
        {"note, associated, deleted", Kind::ClientNote, Road::Association, {}, deleteSource, kDelete},
        // (a transfer is not returned by lots: returns by lots give back a client note's goods)

        // a receipt whose lots were taken; it is not received again, nor
        // returned by lots (it is the receipt)
        {"receipt, transfer made from it, cancelled",
         Kind::Receipt,
         Road::Generation,
         {},
         cancel,
         QString(kTaken).replace("%5", "BT"),
         receiptTakenByTransfer},
        {"receipt, transfer made from it, red copy",
         Kind::Receipt,
         Road::Generation,
         {},
         storno,
         "Stornare refuzata! " + QString(kTaken).replace("%5", "BT"),
         receiptTakenByTransfer},
        {"receipt, transfer made from it, deleted",
         Kind::Receipt,
         Road::Generation,
         {},
         deleteSource,
         kDelete,
         receiptTakenByTransfer},
        {"receipt, transfer made from it, cost edited",
         Kind::Receipt,
         Road::Generation,
         {},
         editCost,
         QString(kCost).replace("%5", "BT"),
         receiptTakenByTransfer},
        {"receipt, voucher took its lots, cancelled",
         Kind::Receipt,
         Road::Take,
         {},
         cancel,
         QString(kTaken).replace("%5", "BC"),
         receiptTakenByVoucher},
        {"receipt, voucher took its lots, red copy",
         Kind::Receipt,
         Road::Take,
         {},
         storno,
         "Stornare refuzata! " + QString(kTaken).replace("%5", "BC"),
         receiptTakenByVoucher},
        {"receipt, voucher took its lots, deleted",
         Kind::Receipt,
         Road::Take,
         {},
         deleteSource,
         kDelete,
         receiptTakenByVoucher},
        {"receipt, voucher took its lots, cost edited",
         Kind::Receipt,
         Road::Take,
         {},
         editCost,
         QString(kCost).replace("%5", "BC"),
         receiptTakenByVoucher},
        {"receipt, invoice took its lots, cancelled",
         Kind::Receipt,
         Road::Take,
         {},
         cancel,
         QString(kTaken).replace("%5", "FactCI"),
         receiptTakenByInvoice},
        {"receipt, invoice took its lots, red copy",
         Kind::Receipt,
         Road::Take,
         {},
         storno,
         "Stornare refuzata! " + QString(kTaken).replace("%5", "FactCI"),
         receiptTakenByInvoice},
        {"receipt, invoice took its lots, deleted",
         Kind::Receipt,
         Road::Take,
         {},
         deleteSource,
         kDelete,
         receiptTakenByInvoice},
        {"receipt, invoice took its lots, cost edited",
         Kind::Receipt,
         Road::Take,
         {},
         editCost,
         QString(kCost).replace("%5", "FactCI"),
         receiptTakenByInvoice},

        // a launch is no stock document: it is not received, cancelled,
        // reversed or returned; its vouchers are issued by generation, or by
        // the collective issue of its target date (linked to it)
        {"launch, its voucher, deleted",
         Kind::Launch,
         Road::Generation,
         {},
         deleteLaunch,
         kLaunch + "sterge",
         launchWithItsVoucher},
        {"launch, its voucher, line edited",
         Kind::Launch,
         Road::Generation,
         {},
         editLaunchLine,
         kLaunchLine + "modifica",
         launchWithItsVoucher},
        {"launch, collective voucher, deleted",
         Kind::Launch,
         Road::Association,
         {},
         deleteLaunch,
         kLaunch + "sterge",
         launchWithTheCollectiveVoucher},
        {"launch, collective voucher, line edited",
         Kind::Launch,
         Road::Association,
         {},
         editLaunchLine,
         kLaunchLine + "modifica",
         launchWithTheCollectiveVoucher},

        // a repair sheet is no stock document either, and its documents are
        // issued from it only (generation)
        {"repair sheet, its voucher, row edited",
         Kind::RepairSheet,
         Road::Generation,
         {},
         editSheetRow,
         kSheetRow + "modifica",
         sheetWithItsVoucher},
        {"repair sheet, its voucher, row deleted",
         Kind::RepairSheet,
         Road::Generation,
         {},
         deleteSheetRow,
         kSheetRow + "sterge",
         sheetWithItsVoucher},
        {"repair sheet, its voucher, sheet deleted",
         Kind::RepairSheet,
         Road::Generation,
         {},
         deleteSource,
         "Fisa %3 din 03.11.2026 are documentul emis BC %1 din 03.11.2026, nu se poate sterge",
         sheetWithItsVoucher},
    };
    int i = 0;
    for (const Holding& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = QString("H%1").arg(++i);
        DocumentKey s;
        QString holder = p + "N";
        if (c.hold) {
            const Held h = c.hold(*this, p);
            s = h.source;
            holder = h.holder;
        } else {
            s = source(p, c.kind);
            if (c.before) c.before(*this, p, s);
            ASSERT_EQ(receive(s, p + "N", c.road), std::nullopt);
            ASSERT_EQ(run("select o_stoc_scad(:d, 'NIR', :n)", {{"d", d3}, {"n", p + "N"}}), std::nullopt);
            // the receipt brings in what the source took out, at the lots' value
            EXPECT_EQ(value(p + "N"), "6 x 7");
            // the second receipt's header, saved empty, for a second association
            ASSERT_EQ(run("insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) "
                          "values (:d, 'NIR', :n, 'S2', 'Lei', 1)",
                          {{"d", d3}, {"n", p + "X"}}),
                      std::nullopt);
        }
        ASSERT_EQ(ledgerViolations(), QStringList());
        const QString before = snapshot();
        const std::optional<QString> refused = c.action(*this, p, s);
        EXPECT_EQ(
            refused,
            QString(c.text).replace("%1", holder).replace("%2", s.tipDoc).replace("%3", s.nrDoc).replace("%4", p));
        // the refusal, or its detail, names the holder
        EXPECT_TRUE(refused.value_or("").contains(holder) || lastDetail.contains(holder))
            << refused.value_or("").toStdString() << " / " << lastDetail.toStdString();
        EXPECT_EQ(snapshot(), before) << "written by a refused command";
        EXPECT_EQ(ledgerViolations(), QStringList());
        // cleared for the next case: the red copy made before the receipt, the
        // return note written without lines
        run("delete from doc where tip_doc in ('AVZ_C', 'BT', 'NIR') and nr_doc in (:s, :rt) and data_stoc is null",
            {{"s", p + "S"}, {"rt", p + "RT"}});
    }
}

// The holders of a note, as the guards read them: the receipt by its road,
// the red copy by its lines; a cancelled receipt holds nothing.
TEST_F(DetinatoriTest, HoldersAreNamedByTheirRoad) {
    const DocumentKey v = source("G", Kind::ClientNote);
    ASSERT_EQ(receive(v, "GN", Road::Association), std::nullopt);
    auto holders = [&](int scv) {
        return scalar("select string_agg(concat_ws(' ', rol, operat, denumire), '; ' order by denumire) "
                      "from o_doc_detinatori(:d, 'AVZ_C', 'GV', nullif(:s, 0))",
                      {{"d", d2}, {"s", scv}});
    };
    EXPECT_EQ(holders(0), "asociere f NIR nr GN din 04.11.2026");
    // by its line: the receipt's cost share names it
    EXPECT_EQ(holders(1), "asociere f NIR nr GN din 04.11.2026");
    EXPECT_EQ(holders(2), "");
    // the note that took the receipt's lots: a taker of them
    EXPECT_EQ(scalar("select string_agg(concat_ws(' ', rol, tip_doc, nr_doc), '; ') "
                     "from o_doc_detinatori(:d, 'NIR', 'GR')",
                     {{"d", d1}}),
              "consum AVZ_C GV");
    // a red copy (made from the note, its lines reversing the note's) is a return
    ASSERT_EQ(storno(*this, "G", v), std::nullopt);
    EXPECT_EQ(holders(0), "retur f AVZ_C nr GS din 04.11.2026; asociere f NIR nr GN din 04.11.2026");
    // a cancelled document holds nothing
    ASSERT_EQ(run("update doc set data_anulare = now() where tip_doc = 'NIR' and nr_doc = 'GN'"), std::nullopt);
    EXPECT_EQ(holders(0), "retur f AVZ_C nr GS din 04.11.2026");
}

// ----------------------------------------------------------------- nothing taken, nothing received

// A receipt is made only from a note that took the goods out: not discharged
// (or its discharge cancelled by another operator since the editor read it),
// the goods are still in the source, by either road.
TEST_F(DetinatoriTest, NoReceiptFromANoteThatTookNothing) {
    struct Case {
        const char* name;
        Kind kind;
        Road road;
        bool cancelDischarge; // discharged, then the discharge cancelled
    };
    const std::vector<Case> cases = {
        {"note not discharged, generation", Kind::ClientNote, Road::Generation, false},
        {"note not discharged, association", Kind::ClientNote, Road::Association, false},
        {"note's discharge cancelled, generation", Kind::ClientNote, Road::Generation, true},
        {"transfer not operated, generation", Kind::Transfer, Road::Generation, false},
        {"transfer not operated, association", Kind::Transfer, Road::Association, false},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = QString("Z%1").arg(++i);
        const DocumentKey s = source(p, c.kind, c.cancelDischarge);
        if (c.cancelDischarge) ASSERT_EQ(anul(s), std::nullopt);
        if (c.road == Road::Association) {
            // the association itself is written; its lines are refused
            ASSERT_EQ(run("insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) "
                          "values (:d, 'NIR', :n, 'S2', 'Lei', 1)",
                          {{"d", d3}, {"n", p + "N"}}),
                      std::nullopt);
            ASSERT_EQ(run("insert into doc_creare values (:d, 'NIR', :n, :ds, :ts, :ns)",
                          {{"d", d3}, {"n", p + "N"}, {"ds", s.dataDoc}, {"ts", s.tipDoc}, {"ns", s.nrDoc}}),
                      std::nullopt);
        }
        const QString before = snapshot();
        const auto e = c.road == Road::Generation
                           ? receive(s, p + "N", c.road)
                           : run("select o_gen_nir_din_doc_creare(:d, 'NIR', :n, 'QIR')", {{"d", d3}, {"n", p + "N"}});
        EXPECT_EQ(e, QString("Documentul %1 %2 din 03.11.2026 nu este operat in stoc, nu se genereaza NIR")
                         .arg(s.tipDoc, s.nrDoc));
        EXPECT_EQ(snapshot(), before) << "written by a refused command";
        EXPECT_EQ(ledgerViolations(), QStringList());
    }
}

// The receipt made from a note, not operated yet, while the note's goods
// went back to its warehouse (its discharge cancelled, or a red copy
// operated): operating the receipt then would bring in goods that never
// left. Refused, naming the note and what gave its goods back.
TEST_F(DetinatoriTest, AReceiptIsNotOperatedOnceItsNotesGoodsCameBack) {
    struct Case {
        const char* name;
        Kind kind;
        Road road;
        bool redCopy; // else the note's own operation cancelled
        QString text;
    };
    const QString kNotOperated = "Documentul %1 %2 din 03.11.2026 din care provine nu este operat in stoc, nu se "
                                 "opereaza in stoc";
    const QString kGivenBack = "Marfa documentului %1 %2 din 03.11.2026 din care provine a fost restituita prin %1 nr "
                               "%3 din 04.11.2026, nu se opereaza in stoc";
    const std::vector<Case> cases = {
        {"note, generated, discharge cancelled", Kind::ClientNote, Road::Generation, false, kNotOperated},
        {"transfer, associated, operation cancelled", Kind::Transfer, Road::Association, false, kNotOperated},
        {"note, associated, red copy operated", Kind::ClientNote, Road::Association, true, kGivenBack},
        {"transfer, generated, red copy operated", Kind::Transfer, Road::Generation, true, kGivenBack},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = QString("B%1").arg(++i);
        const DocumentKey s = source(p, c.kind);
        ASSERT_EQ(receive(s, p + "N", c.road), std::nullopt);
        if (c.redCopy) {
            ASSERT_EQ(storno(*this, p, s), std::nullopt);
            ASSERT_EQ(stornoOperated(*this, p, s), std::nullopt);
        } else {
            ASSERT_EQ(anul(s), std::nullopt);
        }
        const QString before = snapshot();
        EXPECT_EQ(scad({d3, "NIR", p + "N"}), c.text.arg(s.tipDoc, s.nrDoc, p + "S"));
        EXPECT_EQ(snapshot(), before) << "written by a refused command";
        EXPECT_EQ(ledgerViolations(), QStringList());
    }
}

// ----------------------------------------------------------------- the receipt's later decreases

// A receipt whose goods a transfer took, the transfer received in S2 by
// either road: the undo's list shows that receipt, and the undo cancels it
// before the transfer, so that no goods stay in S2 that left nowhere.
TEST_F(DetinatoriTest, LaterDecreasesUndoCancelsTheTransfersReceiptFirst) {
    for (Road r : {Road::Generation, Road::Association}) {
        const QString p = r == Road::Generation ? "UG" : "UA";
        SCOPED_TRACE(p.toStdString());
        const DocumentKey bt = source(p, Kind::Transfer);
        ASSERT_EQ(receive(bt, p + "N", r), std::nullopt);
        ASSERT_EQ(run("select o_stoc_scad(:d, 'NIR', :n)", {{"d", d3}, {"n", p + "N"}}), std::nullopt);
        EXPECT_EQ(scalar("select string_agg(concat_ws(' ', tip_doc, nr_doc, rol), '; ' order by rol, tip_doc, nr_doc) "
                         "from o_nir_scaderi_ulterioare(:d, 'NIR', :n)",
                         {{"d", d1}, {"n", p + "R"}}),
                  QString("BT %1T iesire_directa; NIR %1N receptie; NIR %1R receptie").arg(p));
        EXPECT_EQ(scalar("select concat_ws(' ', nr_indirecte, nr_directe, nr_receptii) "
                         "from o_nir_anulare_scaderi_ulterioare(:d, 'NIR', :n, 'TEST')",
                         {{"d", d1}, {"n", p + "R"}}),
                  "0 1 2");
        EXPECT_FALSE(operated({d3, "NIR", p + "N"}));
        EXPECT_FALSE(operated(bt));
        EXPECT_EQ(scalar("select count(*) from doc_poz_stoc s join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc, "
                         "p.scv) = (s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i) where p.articol = 'A'"),
                  "0");
        EXPECT_EQ(ledgerViolations(), QStringList());
    }
}

} // namespace
