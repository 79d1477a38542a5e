// What a client order's goods and lines belong to, on every road that writes:
// the reserved goods go only to the order's own documents whatever base an
// operator types on a header; a generation within the stock counts what the
// documents not operated yet ask of it; a delivered order line, or the order,
// is held by what was made from it; what moved to the order of the unreserved
// products leaves the base order. Each case is checked in plain SQL and
// through its window, with the ledger check after every step.
#include "app/door/WindowKeys.h"
#include "app/windows/FrmGenerareParametrii.h"
#include "core/grid/GridWidget.h"
#include "delivery/FrmAVZ_C.h"
#include "documents/DocFixture.h"
#include "orders/FrmCmd_C.h"
#include "support/OperatorSteps.h"
#include "support/SessionWait.h"
#include "support/WindowFixture.h"
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace qir;
using namespace qir::test;

namespace {

const QDate kOrder(2026, 11, 2);
const QDate kDoc(2026, 11, 5);
const QString kRefusedStock = "Stoc insuficient la pozitia 1 (Cablu)";
const QString kNothingWithinStock = "Nu exista cantitati de livrat in limita stocului!";

class OrderHoldersTest : public WindowTest<DocDbTest> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ts.profile().gDaNuSchimbarePL = true;
        db().execScript(R"(
insert into magazie (magazie, den_magazie) values ('OS1', 'Sursa comenzi'), ('OR1', 'Rezervari comenzi')
on conflict do nothing;
insert into articol (articol, um, proc_tva, pret_vanz_lei, da_nu_stocabil) values
  ('Cablu', 'BUC', 19, 10, true), ('Montaj', 'ORA', 19, 50, false)
on conflict do nothing;
insert into partener (partener) values ('MICRO IMPEX SRL'), ('ALT CLIENT SRL') on conflict do nothing;
update aplicatie set data_co = null where aplicatie = 'Contabilitate';
update aplicatie set data_blocare = null where aplicatie = 'Clienti';
)");
    }
    QString text(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).asString(); }
    // An operated receipt of one line; its number.
    QString receipt(const QString& data, const QString& mag, const QString& cant, const QString& pret) {
        const QString nr = insertDoc(data, "NIR", {}, mag);
        const QDate d = QDate::fromString(data, Qt::ISODate);
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                         "values (:d, 'NIR', :n, 'Cablu', 'BUC', :c::numeric, :p::numeric, 19)",
                         {{"d", Value(d)}, {"n", Value(nr)}, {"c", Value(cant)}, {"p", Value(pret)}});
        db().scalar("select o_stoc_scad(:d, 'NIR', :n)", {{"d", Value(d)}, {"n", Value(nr)}});
        return nr;
    }
    // An order of `partener` from OS1 reserving into `dest`, lines "articol cant".
    void order(const QString& nr, const QString& partener, const QStringList& lines, const QString& dest = "OR1") {
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, "
                         "magazie_dest, moneda, curs) values (:d, 'Cmd_C', :nr, 'QIR', 'QIR', :p, 'OS1', "
                         "nullif(:m, ''), 'Lei', 1)",
                         {{"d", Value(kOrder)}, {"nr", Value(nr)}, {"p", Value(partener)}, {"m", Value(dest)}});
        for (const QString& l : lines) {
            const int sp = l.lastIndexOf(' ');
            db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                             "select :d, 'Cmd_C', :nr, a.articol, a.um, :c::numeric, a.pret_vanz_lei, 19 "
                             "from articol a where a.articol = :a",
                             {{"d", Value(kOrder)}, {"nr", Value(nr)}, {"a", Value(l.left(sp))}, {"c", Value(l.mid(sp + 1))}});
        }
    }
    // A document written by hand in `mag` for `partener`, asking `cant`
    // Cablu: its header's base typed as order `base` (empty: none), its line
    // naming the order's line 1 or nothing.
    QString handDoc(const QString& tip, const QString& mag, const QString& partener, const QString& base,
                    const QString& cant, bool namesOrderLine) {
        const QString nr = insertDoc(kDoc.toString(Qt::ISODate), tip, {}, mag);
        db().execCommand("update doc set partener = :p, data_doc_baza = case when :b <> '' then :o::date end, "
                         "tip_doc_baza = case when :b <> '' then 'Cmd_C' end, nr_doc_baza = nullif(:b, '') "
                         "where data_doc = :d and tip_doc = :t and nr_doc = :n",
                         {{"p", Value(partener)},
                          {"b", Value(base)},
                          {"o", Value(kOrder)},
                          {"d", Value(kDoc)},
                          {"t", Value(tip)},
                          {"n", Value(nr)}});
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva, "
                         "data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial) "
                         "values (:d, :t, :n, 'Cablu', 'BUC', :c::numeric, 10, 19, "
                         "case when :l then :o::date end, case when :l then 'Cmd_C' end, "
                         "case when :l then nullif(:b, '') end, case when :l then 1 end)",
                         {{"d", Value(kDoc)},
                          {"t", Value(tip)},
                          {"n", Value(nr)},
                          {"c", Value(cant)},
                          {"l", Value(namesOrderLine)},
                          {"o", Value(kOrder)},
                          {"b", Value(base)}});
        return nr;
    }
    std::optional<QString> refusal(const QString& sql, const Params& p = {}, Connection* c = nullptr) {
        try {
            (c ? *c : db()).exec(sql, p);
            return std::nullopt;
        } catch (const DbError& e) {
            EXPECT_TRUE(e.sqlState().startsWith("QR")) << e.sqlState().toStdString() << " " << e.message().toStdString();
            return e.message();
        }
    }
    std::optional<QString> operate(const QString& tip, const QString& nr, Connection* c = nullptr) {
        return refusal("select o_stoc_scad(:d, :t, :n)", {{"d", Value(kDoc)}, {"t", Value(tip)}, {"n", Value(nr)}}, c);
    }
    std::optional<QString> reserve(const QString& nr) {
        return refusal("select o_cmdc_rezervare(:d, 'Cmd_C', :nr, 'QIR')", {{"d", Value(kOrder)}, {"nr", Value(nr)}});
    }
    // "quantity/value" of Cablu's lots in a warehouse.
    QString stock(const QString& mag) {
        return text("select coalesce(trim_scale(sum(cant_sold)), 0) || '/' || "
                    "coalesce(trim_scale(round(sum(cant_sold * pret), 4)), 0) from view_stoc_lot "
                    "where magazie_sursa = :m and articol = 'Cablu'",
                    {{"m", Value(mag)}});
    }
    // What an order's reservation receipts still hold, "quantity/value".
    QString held(const QString& nr) {
        return text(
            "select coalesce(trim_scale(sum(o_stoc_lot_sold(q.data_doc, q.tip_doc, q.nr_doc, q.scv))), 0) || '/' "
            "|| coalesce(trim_scale(round(sum(o_stoc_lot_sold(q.data_doc, q.tip_doc, q.nr_doc, q.scv) * q.pret), "
            "4)), 0) from doc n join doc_poz q using (data_doc, tip_doc, nr_doc) "
            "where n.tip_doc = 'NIR' and n.tip_doc_baza = 'Cmd_C' and n.nr_doc_baza = :nr and n.data_stoc is not null",
            {{"nr", Value(nr)}});
    }
    // Who took from an order's reserved lots: "tip nr=cant", by document.
    QString reservedTakers(const QString& nr) {
        return text("select coalesce(string_agg(s.tip_doc_e || ' ' || s.nr_doc_e || '=' || trim_scale(s.cant), ', ' "
                    "order by s.nr_doc_e), '') from doc_poz_stoc s join doc n on (n.data_doc, n.tip_doc, n.nr_doc) "
                    "= (s.data_doc_i, s.tip_doc_i, s.nr_doc_i) where n.tip_doc = 'NIR' and n.tip_doc_baza = 'Cmd_C' "
                    "and n.nr_doc_baza = :nr and s.tip_doc_e <> 'Cmd_C'",
                    {{"nr", Value(nr)}});
    }
    // The lines of a document, "articol cant".
    QString docLines(const QString& tip, const QString& nr) {
        return text("select coalesce(string_agg(articol || ' ' || trim_scale(cant), ', ' order by scv), '') "
                    "from doc_poz where tip_doc = :t and nr_doc = :n",
                    {{"t", Value(tip)}, {"n", Value(nr)}});
    }
    // "Generare Document din rest de livrat in limita stocului" in SQL: the numbers or "! refusal".
    QString fromRest(const QString& nr, Connection* c = nullptr) {
        try {
            return (c ? *c : db())
                .scalar("select pnumere from o_gen_doc_din_rest_livr_cmdc('QIR', :dd, 'AVZ_C', 'Lei', :d, 'Cmd_C', :nr)",
                        {{"dd", Value(kDoc)}, {"d", Value(kOrder)}, {"nr", Value(nr)}})
                .asString();
        } catch (const DbError& e) {
            EXPECT_EQ(e.sqlState(), "QR001");
            return "! " + e.message();
        }
    }
    // "GenDoc" (a delivery note of the lines without a location) in SQL: the numbers made.
    QString genDoc(const QString& nr) {
        return text("select pnumere from o_gen_generare_doc_din_doc_conversie('QIR', :d, 'Cmd_C', :nr, null, :dd, "
                    "'AVZ_C', 'Lei', 'cursBNR', null)",
                    {{"d", Value(kOrder)}, {"nr", Value(nr)}, {"dd", Value(kDoc)}});
    }
    QString restToDeliver(const QString& nr) {
        return text("select coalesce(string_agg(articol || ':' || trim_scale(cant_rest_de_livrat), ', ' "
                    "order by scv_min), '') from view_cmdc_cant_rest_de_livrat where nr_cmd = :nr",
                    {{"nr", Value(nr)}});
    }
    QString restToReserve(const QString& nr) {
        return text("select coalesce(string_agg(articol || ' ' || trim_scale(cant_nerezervata), ', ' order by scv), "
                    "'') from view_rest_de_rezervat_cmd where nr_cmd = :nr",
                    {{"nr", Value(nr)}});
    }
    void ledger(const QString& step) {
        const QStringList v = ledgerViolations(db());
        EXPECT_TRUE(v.isEmpty()) << step.toStdString() << ": " << v.join("; ").toStdString();
    }
    TfrmCmd_C& orderEditorOn(const QString& nr) {
        auto& w = form<TfrmCmd_C>();
        if (!w.isVisible()) w.showForm();
        w.openFrom(QDate(2026, 1, 1));
        EXPECT_TRUE(w.header().locate("nr_doc", Value(nr)));
        return w;
    }
    void acceptGenerationOn(const QDate& d) {
        lists[win::TfrmGenerareParametrii] = [d](Form& f) {
            auto& p = static_cast<TfrmGenerareParametrii&>(f);
            p.setDataDoc(d);
            return int(QDialog::Accepted);
        };
    }
};

// ----------------------------------------------------------------- reserved goods

// Order OC of MICRO IMPEX SRL reserved 2 Cablu into OR1. Every document that
// is not the order's own (another client's, or the client's own with only a
// typed base) passes the reserved lot by, on each road of the discharge; the
// reservation stays whole and can still be cancelled; the order's own note,
// made by "GenDoc", takes it.
TEST_F(OrderHoldersTest, ReservedGoodsGoOnlyToTheOrdersOwnDocuments) {
    receipt("2026-11-01", "OS1", "5", "4");
    order("OC", "MICRO IMPEX SRL", {"Cablu 2"});
    ASSERT_FALSE(reserve("OC"));
    ASSERT_EQ(held("OC"), "2/8");
    ledger("reserved");
    struct Case {
        const char* name;
        const char* tip;
        const char* partener;
        bool namesOrderLine;
        bool offer; // the lot offer instead of the direct discharge
        std::optional<QString> want;
    };
    const std::vector<Case> cases{
        {"another client's note, base typed", "AVZ_C", "ALT CLIENT SRL", false, false, kRefusedStock},
        {"another client's note, base typed, line naming the order's line", "AVZ_C", "ALT CLIENT SRL", true, false,
         kRefusedStock},
        {"the client's own note, only its base typed", "AVZ_C", "MICRO IMPEX SRL", false, false, kRefusedStock},
        {"another client's voucher, base typed", "BC", "ALT CLIENT SRL", true, false, kRefusedStock},
        {"another client's note through the lot offer", "AVZ_C", "ALT CLIENT SRL", true, true,
         QString("Stoc insuficient la pozitia 1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString nr = handDoc(c.tip, "OR1", c.partener, "OC", "1", c.namesOrderLine);
        if (c.offer) {
            db().scalar("select o_stoc_scad_oferta_stoc(:d, :t, :n)",
                        {{"d", Value(kDoc)}, {"t", Value(c.tip)}, {"n", Value(nr)}});
            // the reserved lot is not offered: the line gets no lot
            EXPECT_EQ(text("select count(*) from pg_temp.tmp_ofertafifo where nr_doc_i is not null"), "0");
            db().execCommand("update pg_temp.tmp_ofertafifo set cant_propusa = 1");
            EXPECT_EQ(refusal("select o_stoc_scad_oferta()").value_or("(accepted)"), c.want.value_or("(accepted)"));
            db().execCommand("drop table if exists pg_temp.tmp_ofertafifo");
            db().execCommand("drop table if exists pg_temp.tmp_cerereoperare");
        } else {
            EXPECT_EQ(operate(c.tip, nr).value_or("(accepted)"), c.want.value_or("(accepted)"));
        }
        EXPECT_EQ(held("OC"), "2/8");
        EXPECT_EQ(reservedTakers("OC"), "");
        EXPECT_TRUE(head(kDoc.toString(Qt::ISODate), c.tip, nr, "data_stoc").isEmpty());
        ledger(c.name);
    }

    // the reservation is whole: the order cancels it, every lot gets back what it gave (the
    // documents above, which took nothing, deleted first: their lines name the order's line)
    db().execCommand("delete from doc where nr_doc_baza = 'OC' and tip_doc in ('AVZ_C', 'BC')");
    ASSERT_EQ(refusal("select o_cmdc_rezervare_anul(:d, 'Cmd_C', 'OC')", {{"d", Value(kOrder)}}).value_or("(accepted)"),
              "(accepted)");
    EXPECT_EQ(stock("OS1"), "5/20");
    EXPECT_EQ(stock("OR1"), "0/0");
    ledger("cancelled");

    // reserved again; the order's own note takes the reserved goods
    ASSERT_FALSE(reserve("OC"));
    const QString own = genDoc("OC");
    EXPECT_EQ(text("select magazie_sursa from doc where tip_doc = 'AVZ_C' and nr_doc = :n", {{"n", Value(own)}}),
              "OR1");
    EXPECT_EQ(operate("AVZ_C", own).value_or("(accepted)"), "(accepted)");
    EXPECT_EQ(reservedTakers("OC"), "AVZ_C " + own + "=2");
    EXPECT_EQ(held("OC"), "0/0");
    EXPECT_EQ(stock("OS1"), "3/12");
    ledger("delivered");
}

// The same harm through the newer note editor, whose base boxes are
// editable: the operator types the order as the base of another client's
// note and presses "Operare Stoc"; the database refuses, the reservation
// stays.
TEST_F(OrderHoldersTest, ATypedBaseInTheNoteEditorTakesNoReservedGoods) {
    receipt("2026-11-01", "OS1", "5", "4");
    order("OC", "MICRO IMPEX SRL", {"Cablu 2"});
    ASSERT_FALSE(reserve("OC"));
    const QString nr = handDoc("AVZ_C", "OR1", "ALT CLIENT SRL", "", "1", false);
    db().execCommand("update doc set data_doc_baza = :o where tip_doc = 'AVZ_C' and nr_doc = :n",
                     {{"o", Value(kOrder)}, {"n", Value(nr)}});
    auto& w = form<TfrmAVZ_C_>();
    w.showForm();
    w.show({kDoc, "AVZ_C", nr}, OpenMode::Modeless);
    for (const auto& [box, typed] : {std::pair{"ed_tip_doc_baza", "Cmd_C"}, std::pair{"ed_nr_doc_baza", "OC"}}) {
        auto* e = w.findChild<QLineEdit*>(box);
        ASSERT_TRUE(e && e->isEnabled() && !e->isReadOnly()) << box;
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, typed);
    }
    auto* commit = w.findChild<QPushButton*>("btnCommit");
    ASSERT_TRUE(commit);
    QTest::mouseClick(commit, Qt::LeftButton);
    ASSERT_EQ(head(kDoc.toString(Qt::ISODate), "AVZ_C", nr, "tip_doc_baza") + " " +
                  head(kDoc.toString(Qt::ISODate), "AVZ_C", nr, "nr_doc_baza"),
              "Cmd_C OC");
    w.runCommand("Operare Stoc");
    EXPECT_EQ(dialogs.messages.value(dialogs.messages.size() - 1), kRefusedStock);
    EXPECT_TRUE(head(kDoc.toString(Qt::ISODate), "AVZ_C", nr, "data_stoc").isEmpty());
    EXPECT_EQ(held("OC"), "2/8");
    EXPECT_EQ(reservedTakers("OC"), "");
    ledger("refused in the editor");
}

// Eight discharges released together: the order's own note and seven notes of
// another client with the order typed as their base, all in the reservation
// warehouse, which also holds a free lot of 4 (1 taken by a voucher that
// holds the lots while the eight start). Each waits; then the order's note
// takes the reserved 2, three of the others the free 3, four are refused;
// no other document touches the reserved lot.
TEST_F(OrderHoldersTest, EightDischargesAtOnceLeaveTheReservedGoodsToTheOrdersNote) {
    receipt("2026-11-01", "OS1", "5", "4");
    order("OC", "MICRO IMPEX SRL", {"Cablu 2"});
    ASSERT_FALSE(reserve("OC"));
    receipt("2026-11-03", "OR1", "4", "6"); // free, younger than the reserved lot
    const QString own = genDoc("OC");
    QStringList notes{own};
    for (int i = 0; i < 7; ++i) notes << handDoc("AVZ_C", "OR1", "ALT CLIENT SRL", "OC", "1", true);
    const QString bc = handDoc("BC", "OR1", "ALT CLIENT SRL", "", "1", false);

    auto holder = newConnection();
    holder->execCommand("begin");
    ASSERT_FALSE(operate("BC", bc, holder.get()));
    std::vector<std::unique_ptr<Connection>> conns;
    std::vector<std::unique_ptr<SessionThread>> sessions;
    std::vector<std::optional<QString>> results(notes.size());
    std::vector<int> pids;
    for (int i = 0; i < notes.size(); ++i) {
        conns.push_back(newConnection());
        pids.push_back(backendPid(*conns.back()));
    }
    for (int i = 0; i < notes.size(); ++i) {
        Connection* c = conns[i].get();
        const QString n = notes[i];
        sessions.push_back(std::make_unique<SessionThread>(
            [c, n] { c->scalar("select o_stoc_scad(:d, 'AVZ_C', :n)", {{"d", Value(kDoc)}, {"n", Value(n)}}); }));
    }
    for (int i = 0; i < notes.size(); ++i)
        EXPECT_TRUE(waitsForLock(db(), pids[i], sessions[i]->finished())) << notes[i].toStdString();
    holder->execCommand("commit");
    int accepted = 0, refused = 0;
    for (int i = 0; i < notes.size(); ++i) {
        results[i] = sessions[i]->join();
        if (i == 0) continue;
        if (results[i]) {
            ++refused;
            EXPECT_EQ(*results[i], kRefusedStock) << notes[i].toStdString();
        } else {
            ++accepted;
        }
    }
    EXPECT_EQ(results[0].value_or("(accepted)"), "(accepted)");
    EXPECT_EQ(accepted, 3);
    EXPECT_EQ(refused, 4);
    EXPECT_EQ(reservedTakers("OC"), "AVZ_C " + own + "=2");
    EXPECT_EQ(held("OC"), "0/0");
    EXPECT_EQ(stock("OR1"), "0/0");
    ledger("eight at once");
}

// A planted fault the suite must catch: the offer of a note of another order
// proposes a free lot; the row pointed at order OC's reserved lot instead is
// refused, and neither the reservation nor the free lot moves.
TEST_F(OrderHoldersTest, AnOfferRowPointedAtAnotherOrdersReservedLotIsRefused) {
    receipt("2026-11-01", "OS1", "5", "4");
    order("OC", "MICRO IMPEX SRL", {"Cablu 2"});
    ASSERT_FALSE(reserve("OC"));
    receipt("2026-11-03", "OR1", "1", "6");
    order("OB", "ALT CLIENT SRL", {"Cablu 1"}, "");
    const QString nr = handDoc("AVZ_C", "OR1", "ALT CLIENT SRL", "OB", "1", true);
    db().scalar("select o_stoc_scad_oferta_stoc(:d, 'AVZ_C', :n)", {{"d", Value(kDoc)}, {"n", Value(nr)}});
    ASSERT_EQ(text("select count(*) from pg_temp.tmp_ofertafifo where nr_doc_i is not null and cant_propusa = 1"), "1");
    db().execCommand("update pg_temp.tmp_ofertafifo o set data_doc_i = q.data_doc, tip_doc_i = q.tip_doc, "
                     "nr_doc_i = q.nr_doc, scv_i = q.scv from doc n join doc_poz q using (data_doc, tip_doc, nr_doc) "
                     "where n.tip_doc = 'NIR' and n.nr_doc_baza = 'OC' and o.nr_doc_i is not null");
    EXPECT_EQ(refusal("select o_stoc_scad_oferta()").value_or("(accepted)"), "Stoc insuficient la pozitia 1");
    EXPECT_EQ(held("OC"), "2/8");
    EXPECT_EQ(reservedTakers("OC"), "");
    EXPECT_EQ(stock("OR1"), "3/14"); // the reserved 2 at 4 and the free 1 at 6
    EXPECT_TRUE(head(kDoc.toString(Qt::ISODate), "AVZ_C", nr, "data_stoc").isEmpty());
    db().execCommand("drop table if exists pg_temp.tmp_ofertafifo");
    db().execCommand("drop table if exists pg_temp.tmp_cerereoperare");
    ledger("planted offer refused");
}

// ----------------------------------------------------------------- within the stock

// Order G7 wants 50 Cablu, 2 are in stock: the generation within the stock
// counts what the documents not operated yet ask of it, so the second press,
// another order and the same order after its note left are refused; an
// invoice made from the note asks nothing of the stock; new stock is
// generated once.
TEST_F(OrderHoldersTest, GenerationWithinTheStockCountsWhatDocumentsNotOperatedAsk) {
    receipt("2026-11-01", "OS1", "2", "5");
    order("G7", "MICRO IMPEX SRL", {"Cablu 50"}, "");
    order("G8", "ALT CLIENT SRL", {"Cablu 5"}, "");
    QString first;
    struct Step {
        const char* name;
        std::function<QString()> run;
        QString want; // "lines" of the document made, or "! refusal"
    };
    const std::vector<Step> steps{
        {"first press", [&] { return first = fromRest("G7"); }, "Cablu 2"},
        {"second press", [&] { return fromRest("G7"); }, "! " + kNothingWithinStock},
        {"another order", [&] { return fromRest("G8"); }, "! " + kNothingWithinStock},
        {"the note left the warehouse",
         [&] {
             EXPECT_FALSE(operate("AVZ_C", first));
             return fromRest("G7");
         },
         "! " + kNothingWithinStock},
        {"invoiced from its note",
         [&] {
             return text("select pnrfact from o_gen_fact_din_avizele_cmdc('QIR', :d, 'Cmd_C', 'G7', 'Necumulat', "
                         "'2026-11-06', 'FactCI', 'Lei', null, '', '')",
                         {{"d", Value(kOrder)}});
         },
         "Cablu 2"},
        {"2 more arrive, the other order takes them",
         [&] {
             receipt("2026-11-04", "OS1", "2", "6");
             return fromRest("G8");
         },
         "Cablu 2"},
        {"the first order finds them asked for", [&] { return fromRest("G7"); }, "! " + kNothingWithinStock},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const QString made = s.run();
        if (made.startsWith("!"))
            EXPECT_EQ(made, s.want);
        else
            EXPECT_EQ(docLines(QString(s.name).startsWith("invoiced") ? "FactCI" : "AVZ_C", made), s.want);
        ledger(s.name);
    }
    EXPECT_EQ(restToDeliver("G7"), "Cablu:48");
    EXPECT_EQ(restToDeliver("G8"), "Cablu:3");
    EXPECT_EQ(text("select count(*) from doc where tip_doc = 'AVZ_C' and nr_doc_baza in ('G7', 'G8')"), "2");
}

// Eight operators press at once, four on G7 and four on G8, while a first
// press on G7 is still open: the G7 presses wait for the order, the G8
// presses for the stock's lots; all eight then find the 2 asked for.
TEST_F(OrderHoldersTest, EightPressesAtOnceMakeOneDocumentWithinTheStock) {
    receipt("2026-11-01", "OS1", "2", "5");
    order("G7", "MICRO IMPEX SRL", {"Cablu 50"}, "");
    order("G8", "ALT CLIENT SRL", {"Cablu 5"}, "");
    auto holder = newConnection();
    holder->execCommand("begin");
    const QString first = fromRest("G7", holder.get());
    ASSERT_FALSE(first.startsWith("!")) << first.toStdString();
    std::vector<std::unique_ptr<Connection>> conns;
    std::vector<std::unique_ptr<SessionThread>> sessions;
    std::vector<int> pids;
    for (int i = 0; i < 8; ++i) {
        conns.push_back(newConnection());
        pids.push_back(backendPid(*conns.back()));
    }
    for (int i = 0; i < 8; ++i) {
        Connection* c = conns[i].get();
        const QString nr = i % 2 ? "G8" : "G7";
        sessions.push_back(std::make_unique<SessionThread>([c, nr] {
            c->scalar("select pnumere from o_gen_doc_din_rest_livr_cmdc('QIR', :dd, 'AVZ_C', 'Lei', :d, 'Cmd_C', :nr)",
                      {{"dd", Value(kDoc)}, {"d", Value(kOrder)}, {"nr", Value(nr)}});
        }));
    }
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(waitsForLock(db(), pids[i], sessions[i]->finished())) << i;
    holder->execCommand("commit");
    for (int i = 0; i < 8; ++i) EXPECT_EQ(sessions[i]->join().value_or("(accepted)"), kNothingWithinStock) << i;
    EXPECT_EQ(text("select count(*) from doc where tip_doc = 'AVZ_C' and nr_doc_baza in ('G7', 'G8')"), "1");
    EXPECT_EQ(docLines("AVZ_C", first), "Cablu 2");
    EXPECT_EQ(restToDeliver("G7"), "Cablu:48");
    ledger("eight presses");
}

// ----------------------------------------------------------------- deleting what documents hold

// An order line a note was made from, and the order, are held by the note and
// by the invoice made from it: deleting them is refused naming the holders,
// in SQL and from the editor's navigators; a line nothing was made from goes.
TEST_F(OrderHoldersTest, DeliveredOrderLinesAndTheOrderAreHeldByTheirDocuments) {
    receipt("2026-11-01", "OS1", "5", "4");
    order("D13", "MICRO IMPEX SRL", {"Cablu 3", "Montaj 1"}, "");
    const QString avz = genDoc("D13");
    ASSERT_FALSE(operate("AVZ_C", avz));
    const QString fact = text("select pnrfact from o_gen_fact_din_avizele_cmdc('QIR', :d, 'Cmd_C', 'D13', 'Necumulat', "
                              "'2026-11-06', 'FactCI', 'Lei', null, '', '')",
                              {{"d", Value(kOrder)}});
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) "
                     "values (:d, 'Cmd_C', 'D13', 3, 'Cablu', 'BUC', 1, 10, 19)",
                     {{"d", Value(kOrder)}});
    const QString note = "AVZ_C nr " + avz + " din 05.11.2026";
    struct Case {
        const char* name;
        QString sql;
        std::optional<QString> want;
    };
    const std::vector<Case> cases{
        {"a delivered line", "delete from doc_poz where tip_doc = 'Cmd_C' and nr_doc = 'D13' and scv = 1",
         "Pozitia 1 (Cablu) a comenzii nu se poate sterge: din ea s-au emis " + note},
        {"a delivered service line", "delete from doc_poz where tip_doc = 'Cmd_C' and nr_doc = 'D13' and scv = 2",
         "Pozitia 2 (Montaj) a comenzii nu se poate sterge: din ea s-au emis " + note},
        {"the order", "delete from doc where tip_doc = 'Cmd_C' and nr_doc = 'D13'",
         "Comanda D13 din 02.11.2026 nu se poate sterge: din ea s-au emis " + note + ", FactCI nr " + fact +
             " din 06.11.2026"},
        {"a line nothing was made from", "delete from doc_poz where tip_doc = 'Cmd_C' and nr_doc = 'D13' and scv = 3",
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal(c.sql).value_or("(accepted)"), c.want.value_or("(accepted)"));
        ledger(c.name);
    }
    EXPECT_EQ(docLines("Cmd_C", "D13"), "Cablu 3, Montaj 1");
    EXPECT_EQ(text("select count(*) from doc_poz where tip_doc = 'AVZ_C' and nr_doc = :n and nr_doc_initial = 'D13'",
                   {{"n", Value(avz)}}),
              "2");

    // from the editor: the lines navigator's Delete on line 1, then the order's "Sterge"
    TfrmCmd_C& w = orderEditorOn("D13");
    ASSERT_TRUE(w.lines().locate("scv", Value(1)));
    QToolButton* del = navButton(w.linesGrid(), grid::NavDelete);
    ASSERT_TRUE(del && del->isEnabled());
    for (int i = 0; i < 4; ++i) dialogs.answers.enqueue(true);
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_TRUE(dialogs.messages.contains(cases[0].want.value())) << dialogs.messages.join("|").toStdString();
    auto* sterge = w.findChild<QPushButton*>("btnSterge");
    ASSERT_TRUE(sterge);
    QTest::mouseClick(sterge, Qt::LeftButton);
    EXPECT_TRUE(dialogs.messages.contains(cases[2].want.value())) << dialogs.messages.join("|").toStdString();
    EXPECT_EQ(docLines("Cmd_C", "D13"), "Cablu 3, Montaj 1");
    ledger("editor");
}

// ----------------------------------------------------------------- the order of the unreserved products

// B14 wants 10 Cablu and 1 Montaj and reserved the 3 in stock. Its order of
// the unreserved products takes the 7 Cablu (never the service): they leave
// B14's rest to deliver and to reserve and the forecast, B14 cannot reserve
// them again, and the two orders deliver 10 Cablu in all. "GenDoc" on B14
// makes two documents (the reserved goods, the service) and names both.
TEST_F(OrderHoldersTest, WhatMovesToTheOrderOfTheUnreservedProductsLeavesTheBaseOrder) {
    receipt("2026-11-01", "OS1", "3", "4");
    order("B14", "MICRO IMPEX SRL", {"Cablu 10", "Montaj 1"});
    ASSERT_FALSE(reserve("B14"));
    ASSERT_EQ(held("B14"), "3/12");
    order("F1", "ALT CLIENT SRL", {"Cablu 1"}, "");
    db().execCommand("update doc set data_incep = '2026-11-15', data_livrare = '2026-11-20' where nr_doc = 'F1'");
    auto unreserved = [&](const QString& nr) {
        return db()
            .exec("select * from o_generare_cmd_nerezervate(:d, 'Cmd_C', 'B14', '2026-11-09', 'Cmd_C', :n, 'QIR')",
                  {{"d", Value(kOrder)}, {"n", Value(nr)}})
            .value(0, "o_generare_cmd_nerezervate")
            .asBool();
    };
    EXPECT_EQ(restToDeliver("B14"), "Cablu:10, Montaj:1");
    EXPECT_EQ(restToReserve("B14"), "Cablu 7");
    ASSERT_TRUE(unreserved("B15"));
    EXPECT_EQ(docLines("Cmd_C", "B15"), "Cablu 7");
    EXPECT_FALSE(unreserved("B16"));
    EXPECT_EQ(restToDeliver("B14"), "Cablu:3, Montaj:1");
    EXPECT_EQ(restToReserve("B14"), "");
    EXPECT_EQ(restToReserve("B15"), "Cablu 7");
    // the forecast of another order counts B14's 3 and B15's 7 once
    EXPECT_EQ(text("select string_agg(distinct trim_scale(alte_comenzi)::text, ',') "
                   "from o_stoc_previzionat(:d, 'Cmd_C', 'F1')",
                   {{"d", Value(kOrder)}}),
              "10");
    EXPECT_EQ(text("select string_agg(distinct trim_scale(rest_de_livrat)::text, ',') "
                   "from o_stoc_previzionat(:d, 'Cmd_C', 'B14') where articol = 'Cablu'",
                   {{"d", Value(kOrder)}}),
              "3");
    ledger("moved");

    // 7 more arrive: B14 does not reserve what moved (it holds all it still
    // has to deliver: its reservation is complete), B15 does
    receipt("2026-11-03", "OS1", "7", "5");
    EXPECT_EQ(reserve("B14").value_or("(accepted)"), QString("Rezervarea este deja facuta (rezervare completa)"));
    EXPECT_EQ(stock("OS1"), "7/35");
    EXPECT_EQ(held("B14"), "3/12");
    ASSERT_FALSE(refusal("select o_cmdc_rezervare('2026-11-09', 'Cmd_C', 'B15', 'QIR')"));
    EXPECT_EQ(held("B15"), "7/35");
    ledger("reserved apart");

    // "GenDoc" on B14 through its editor: the reserved Cablu and the service, both named
    TfrmCmd_C& w = orderEditorOn("B14");
    ASSERT_TRUE(w.lines().locate("scv", Value(1)));
    acceptGenerationOn(kDoc);
    dialogs.messages.clear();
    w.genDoc();
    const QString made = text("select string_agg(nr_doc, ', ' order by magazie_sursa) from doc "
                              "where tip_doc = 'AVZ_C' and nr_doc_baza = 'B14'");
    EXPECT_EQ(made.split(", ").size(), 2);
    EXPECT_EQ(dialogs.messages, QStringList{"S-au generat documentele cu nr " + made});
    // the reserved Cablu leaves the reservation warehouse
    EXPECT_FALSE(operate("AVZ_C", made.split(", ").value(0)));
    EXPECT_EQ(text("select string_agg(d.magazie_sursa || ':' || q.articol || ' ' || trim_scale(q.cant), ', ' "
                   "order by d.magazie_sursa desc) from doc d join doc_poz q using (data_doc, tip_doc, nr_doc) "
                   "where d.tip_doc = 'AVZ_C' and d.nr_doc_baza = 'B14'"),
              "OS1:Montaj 1, OR1:Cablu 3");
    EXPECT_EQ(restToDeliver("B14"), "Cablu:0, Montaj:0");
    // B15 delivers its 7; 10 Cablu left for the client in all
    const QString b15 = text("select pnumere from o_gen_generare_doc_din_doc_conversie('QIR', '2026-11-09', 'Cmd_C', "
                             "'B15', null, '2026-11-10', 'AVZ_C', 'Lei', 'cursBNR', null)");
    EXPECT_FALSE(refusal("select o_stoc_scad('2026-11-10', 'AVZ_C', :n)", {{"n", Value(b15)}}));
    EXPECT_EQ(text("select trim_scale(sum(q.cant)) from doc d join doc_poz q using (data_doc, tip_doc, nr_doc) "
                   "where d.tip_doc = 'AVZ_C' and d.partener = 'MICRO IMPEX SRL' and q.articol = 'Cablu' "
                   "and d.data_stoc is not null"),
              "10");
    EXPECT_EQ(held("B14"), "0/0");
    EXPECT_EQ(held("B15"), "0/0");
    ledger("delivered");
}

// "Generare Document din rest de livrat in limita stocului" from the editor,
// pressed twice: the document, then the refusal; on a partly reserved order
// the message names both documents made.
TEST_F(OrderHoldersTest, TheRestWithinTheStockFromTheEditorOnceAndNamingEveryDocument) {
    receipt("2026-11-01", "OS1", "2", "5");
    order("G9", "MICRO IMPEX SRL", {"Cablu 50"}, "");
    TfrmCmd_C& w = orderEditorOn("G9");
    acceptGenerationOn(kDoc);
    const QString caption = "Generare Document din rest de livrat in limita stocului";
    EXPECT_TRUE(w.runCommand(caption));
    const QString first = text("select nr_doc from doc where tip_doc = 'AVZ_C' and nr_doc_baza = 'G9'");
    EXPECT_EQ(dialogs.messages, QStringList{"S-a generat documentul cu nr " + first});
    dialogs.messages.clear();
    EXPECT_FALSE(w.runCommand(caption));
    EXPECT_EQ(dialogs.errors, QStringList{kNothingWithinStock});
    EXPECT_EQ(text("select count(*) from doc where tip_doc = 'AVZ_C' and nr_doc_baza = 'G9'"), "1");
    ledger("twice");
    ASSERT_FALSE(operate("AVZ_C", first));

    // partly reserved: the reserved 2 and the 3 that came since
    receipt("2026-11-01", "OS1", "2", "5");
    order("H1", "MICRO IMPEX SRL", {"Cablu 5"});
    ASSERT_FALSE(reserve("H1"));
    receipt("2026-11-03", "OS1", "3", "6");
    TfrmCmd_C& h = orderEditorOn("H1");
    dialogs.messages.clear();
    EXPECT_TRUE(h.runCommand(caption));
    const QString made = text("select string_agg(nr_doc, ', ' order by nr_doc) from doc "
                              "where tip_doc = 'AVZ_C' and nr_doc_baza = 'H1'");
    EXPECT_EQ(made.split(", ").size(), 2);
    EXPECT_EQ(text("select string_agg(d.magazie_sursa || ':' || trim_scale(q.cant), ', ' order by d.magazie_sursa) "
                   "from doc d join doc_poz q using (data_doc, tip_doc, nr_doc) "
                   "where d.tip_doc = 'AVZ_C' and d.nr_doc_baza = 'H1'"),
              "OR1:2, OS1:3");
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messageAt(0).startsWith("S-au generat documentele cu nr ")) << dialogs.messageAt(0).toStdString();
    for (const QString& n : made.split(", ")) EXPECT_TRUE(dialogs.messageAt(0).contains(n)) << n.toStdString();
    ledger("named both");
}

} // namespace
