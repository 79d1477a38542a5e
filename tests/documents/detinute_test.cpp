// What another document holds does not change, on every road that writes it.
// One table of (held field or step x holder): each case builds its document
// twice, once held (a delivery note made from an order, a cash receipt of an
// invoice, a red invoice and the invoice it reduces, linked, an invoice
// made from a note, a receipt generated from a transfer, the handover note
// made with a voucher) and once as its legitimate twin (the same document
// nobody holds); the same change is refused on the first with a text
// naming the holder and nothing written, and passes on the second. The
// stock and money ledgers hold after every case.
#include "documents/DocFixture.h"
#include "support/MoneyLedger.h"
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <utility>
#include <vector>

using namespace qir;
using namespace qir::test;

namespace {

const QDate kIn(2026, 11, 1), kOrder(2026, 11, 2), kDoc(2026, 11, 5), kLater(2026, 11, 6);

// A scene: the document the change acts on, the document that holds it
// (empty on the twin) and, for a generation link, its source.
struct Scene {
    QString tip, nr;
    QDate data;
    QString holder; // "TIP nr NR" named by the refusal
};

class HeldDocumentsTest : public DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        db().execScript(R"(
insert into magazie (magazie, den_magazie) values ('H1', 'Sursa H'), ('H2', 'Destinatie H') on conflict do nothing;
insert into articol (articol, um, proc_tva, pret_vanz_lei, da_nu_stocabil) values
  ('Marfa H', 'BUC', 21, 10, true), ('Alta marfa H', 'BUC', 21, 10, true) on conflict do nothing;
insert into articol (articol, um, da_nu_stocabil, da_nu_produs_finit) values ('Produs H', 'BUC', true, true)
on conflict do nothing;
insert into produs (produs, um) values ('Produs H', 'BUC') on conflict do nothing;
insert into structura (produs, scv, articol_component, cant, um) values ('Produs H', 1, 'Marfa H', 2, 'BUC')
on conflict do nothing;
insert into partener (partener) values ('Client H'), ('Alt client H') on conflict do nothing;
insert into moneda (moneda) values ('EUR') on conflict do nothing;
insert into curs (data_curs, moneda, curs_bnr) values ('2026-11-05', 'EUR', 4.97) on conflict do nothing;
update aplicatie set data_co = null where aplicatie = 'Contabilitate';
update aplicatie set data_blocare = null where aplicatie = 'Clienti';
)");
        const QString r = header(kIn, "NIR", "HR1", "H1");
        line(kIn, "NIR", r, "Marfa H", "100", "5");
        exec("select o_stoc_scad(:d, 'NIR', :n)", {{"d", Value(kIn)}, {"n", Value(r)}});
    }

public:
    QString text(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).asString(); }
    void exec(const QString& sql, const Params& p = {}) { db().exec(sql, p); }
    // The refusal of a statement (its QR state kept), nothing when it passes.
    std::optional<QString> refusal(const QString& sql, const Params& p = {}) {
        try {
            db().exec(sql, p);
            return std::nullopt;
        } catch (const DbError& e) {
            EXPECT_TRUE(e.sqlState().startsWith("QR"))
                << e.sqlState().toStdString() << " " << e.message().toStdString();
            return e.message();
        }
    }
    QString header(const QDate& d, const QString& tip, const QString& nr, const QString& mag = {},
                   const QString& partener = "Client H") {
        db().execCommand(
            "insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, "
            "moneda, curs, tip_doc_fel) values (:d, :t, :n, 'QIR', 'QIR', :p, nullif(:m, ''), 'Lei', 1, :f)",
            {{"d", Value(d)},
             {"t", Value(tip)},
             {"n", Value(nr)},
             {"p", Value(partener)},
             {"m", Value(mag)},
             {"f", tip == "FactCI" ? Value("Intern") : Value()}});
        return nr;
    }
    void line(const QDate& d, const QString& tip, const QString& nr, const QString& articol, const QString& cant,
              const QString& pret) {
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                         "values (:d, :t, :n, :a, 'BUC', :c::numeric, :p::numeric, 21)",
                         {{"d", Value(d)},
                          {"t", Value(tip)},
                          {"n", Value(nr)},
                          {"a", Value(articol)},
                          {"c", Value(cant)},
                          {"p", Value(pret)}});
    }
    QString madeFrom(const QString& tip, const Scene& s) {
        return text("select nr_doc from doc where tip_doc = :t and (data_doc_baza, tip_doc_baza, nr_doc_baza) = "
                    "(:d, :ts, :n) order by nr_doc limit 1",
                    {{"t", Value(tip)}, {"d", Value(s.data)}, {"ts", Value(s.tip)}, {"n", Value(s.nr)}});
    }
    // Everything a refused change could have written.
    QString snapshot() {
        return text("select md5(string_agg(x, E'\\n' order by x)) from ("
                    " select 'd' || d::text as x from doc d"
                    " union all select 'p' || p::text from doc_poz p"
                    " union all select 's' || s::text from doc_poz_stoc s"
                    " union all select 'c' || c::text from doc_creare c"
                    " union all select 'f' || f::text from doc_fin f"
                    " union all select 'm' || m::text from doc_dimin m) t");
    }

    // ---- the scenes; `p` makes the numbers of one case its own

    // Order p+"C" of 2 Marfa H; held: delivered in full by "Generare Document
    // din rest de livrat in limita stocului" and discharged.
    Scene order(const QString& p, bool held) {
        Scene s{"Cmd_C", header(kOrder, "Cmd_C", p + "C", "H1"), kOrder, {}};
        line(kOrder, "Cmd_C", s.nr, "Marfa H", "2", "10");
        if (held) {
            const QString nota =
                text("select pnumere from o_gen_doc_din_rest_livr_cmdc('QIR', :dd, 'AVZ_C', 'Lei', :d, 'Cmd_C', :n)",
                     {{"dd", Value(kDoc)}, {"d", Value(kOrder)}, {"n", Value(s.nr)}});
            exec("select o_stoc_scad(:d, 'AVZ_C', :n)", {{"d", Value(kDoc)}, {"n", Value(nota)}});
            s.holder = "AVZ_C nr " + nota;
        }
        return s;
    }
    // Invoice p+"F" of 121.00 lei; held: a cash receipt of 100 lei settles it.
    Scene invoice(const QString& p, bool held) {
        Scene s{"FactCI", header(kDoc, "FactCI", p + "F"), kDoc, {}};
        line(kDoc, "FactCI", s.nr, "Marfa H", "1", "100");
        if (held) {
            header(kDoc, "Ch_INC", p + "I");
            exec("update doc set val_mon = 100 where tip_doc = 'Ch_INC' and nr_doc = :n", {{"n", Value(p + "I")}});
            exec("insert into doc_fin (data_doc_com, tip_doc_com, nr_doc_com, data_doc_fin, tip_doc_fin, nr_doc_fin, "
                 "val_fin, val_com, data_repartizare) values (:d, 'FactCI', :n, :d, 'Ch_INC', :i, 100, 100, :d)",
                 {{"d", Value(kDoc)}, {"n", Value(s.nr)}, {"i", Value(p + "I")}});
            s.holder = "Ch_INC nr " + p + "I";
        }
        return s;
    }
    // Invoice p+"F" of 121.00 lei and red invoice p+"R" of -60.50 lei, one
    // client; held: the red one reduces the other by 60.50 (a credit link).
    // The change acts on the red one or on the one it reduces.
    Scene creditLink(const QString& p, bool red, bool held) {
        header(kDoc, "FactCI", p + "F");
        line(kDoc, "FactCI", p + "F", "Marfa H", "1", "100");
        header(kDoc, "FactCI", p + "R");
        line(kDoc, "FactCI", p + "R", "Marfa H", "-1", "50");
        if (held)
            exec("insert into doc_dimin (data_doc_rosu, tip_doc_rosu, nr_doc_rosu, data_doc_negru, tip_doc_negru, "
                 "nr_doc_negru, val_dimin, data_repartizare) values (:d, 'FactCI', :r, :d, 'FactCI', :f, 60.5, :d)",
                 {{"d", Value(kDoc)}, {"r", Value(p + "R")}, {"f", Value(p + "F")}});
        return {"FactCI", red ? p + "R" : p + "F", kDoc, held ? "FactCI nr " + p + (red ? "F" : "R") : QString()};
    }
    // Delivery note p+"V" of 1 Marfa H, discharged; held: its invoice made from it.
    Scene note(const QString& p, bool held) {
        Scene s{"AVZ_C", header(kDoc, "AVZ_C", p + "V", "H1"), kDoc, {}};
        line(kDoc, "AVZ_C", s.nr, "Marfa H", "1", "10");
        exec("select o_stoc_scad(:d, 'AVZ_C', :n)", {{"d", Value(kDoc)}, {"n", Value(s.nr)}});
        if (held) {
            header(kLater, "FactCI", p + "F");
            exec(QString("select o_gen_factura_din_surse(:d, 'FactCI', :f, 'separat', "
                         "'[{\"data_doc\":\"2026-11-05\",\"tip_doc\":\"AVZ_C\",\"nr_doc\":\"%1\"}]')")
                     .arg(s.nr),
                 {{"d", Value(kLater)}, {"f", Value(p + "F")}});
            s.holder = "FactCI nr " + p + "F";
        }
        return s;
    }
    // Receipt p+"N" generated into H2 from transfer p+"T" of 1 Marfa H, not
    // operated; the twin: its lines deleted (nothing of the transfer in it).
    Scene receipt(const QString& p, bool held) {
        header(kDoc, "BT", p + "T", "H1");
        exec("update doc set magazie_dest = 'H2' where tip_doc = 'BT' and nr_doc = :n", {{"n", Value(p + "T")}});
        line(kDoc, "BT", p + "T", "Marfa H", "1", "5");
        exec("select o_stoc_scad(:d, 'BT', :n)", {{"d", Value(kDoc)}, {"n", Value(p + "T")}});
        exec("select o_gen_generare_nir(:d, 'NIR', :n, 'H2', 'QIR', 'QIR', :ds, 'BT', :t)",
             {{"d", Value(kLater)}, {"n", Value(p + "N")}, {"ds", Value(kDoc)}, {"t", Value(p + "T")}});
        if (!held) exec("delete from doc_poz where tip_doc = 'NIR' and nr_doc = :n", {{"n", Value(p + "N")}});
        return {"NIR", p + "N", kLater, held ? "pozitiile lui provin din sursa" : QString()};
    }
    // "Emitere NP, BC" from note p+"P" of 1 Produs H: its voucher (held by
    // the handover note) or the handover note (operated); the twin: a
    // voucher, or a handover note, written by hand with the same base, not
    // operated.
    Scene pair(const QString& p, const QString& tip, bool held) {
        Scene src{"AVZ_C", header(kDoc, "AVZ_C", p + "P", "H1"), kDoc, {}};
        line(kDoc, "AVZ_C", src.nr, "Produs H", "1", "50");
        if (held) {
            exec("select mesaj from o_generare_np_bc_din_avz_c(:d, 'AVZ_C', :n, 'QIR')",
                 {{"d", Value(kDoc)}, {"n", Value(src.nr)}});
            const QString np = madeFrom("NP", src);
            return {tip, madeFrom(tip, src), kDoc,
                    tip == "BC" ? "NP nr " + np : "operat in stoc din AVZ_C nr " + src.nr};
        }
        const QString nr = header(kDoc, tip, p + tip, "H1");
        exec("update doc set data_doc_baza = :d, tip_doc_baza = 'AVZ_C', nr_doc_baza = :s "
             "where tip_doc = :t and nr_doc = :n",
             {{"d", Value(kDoc)}, {"s", Value(src.nr)}, {"t", Value(tip)}, {"n", Value(nr)}});
        return {tip, nr, kDoc, {}};
    }
    // Credit note p+"K" (an invoice of -2 Marfa H, not operated); held: its
    // red copy, whose line names the credit line.
    Scene credit(const QString& p, bool held) {
        Scene s{"FactCI", header(kDoc, "FactCI", p + "K"), kDoc, {}};
        line(kDoc, "FactCI", s.nr, "Marfa H", "-2", "10");
        if (held) {
            exec("select o_fact_copiere_doc_rosu_negru(:d2, 'FactCI', :c, :d, 'FactCI', :n, 'QIR', null, true)",
                 {{"d2", Value(kLater)}, {"c", Value(p + "R")}, {"d", Value(kDoc)}, {"n", Value(s.nr)}});
            s.holder = "FactCI nr " + p + "R";
        }
        return s;
    }
    // Receipt p+"N" into H2 of 2 Marfa H from supplier invoice p+"S",
    // operated. Held: generated from the invoice ("Generare NIR"); the twin:
    // written by hand without a base, and the invoice's number typed as its
    // base after the operation.
    Scene supplierReceipt(const QString& p, bool held) {
        const QString f = header(kDoc, "FactFI", p + "S");
        line(kDoc, "FactFI", f, "Marfa H", "2", "5");
        const Params k{{"d", Value(kDoc)}, {"n", Value(p + "N")}, {"f", Value(f)}};
        if (held) {
            exec("select o_gen_generare_nir(:d, 'NIR', :n, 'H2', 'QIR', 'QIR', :d, 'FactFI', :f)", k);
        } else {
            header(kDoc, "NIR", p + "N", "H2");
            line(kDoc, "NIR", p + "N", "Marfa H", "2", "5");
        }
        exec("select o_stoc_scad(:d, 'NIR', :n)", k);
        if (!held)
            exec("update doc set data_doc_baza = :d, tip_doc_baza = 'FactFI', nr_doc_baza = :f "
                 "where tip_doc = 'NIR' and nr_doc = :n",
                 k);
        return {"NIR", p + "N", kDoc, held ? "operat in stoc din FactFI nr " + f : QString()};
    }
    // A voucher issued from a note: with its handover note ("Emitere NP,
    // BC"), or alone ("Emitere BC din Aviz"); both operated.
    Scene voucher(const QString& p, bool held) {
        Scene src{"AVZ_C", header(kDoc, "AVZ_C", p + "P", "H1"), kDoc, {}};
        line(kDoc, "AVZ_C", src.nr, "Produs H", "1", "50");
        exec(held ? "select mesaj from o_generare_np_bc_din_avz_c(:d, 'AVZ_C', :n, 'QIR')"
                  : "select o_generare_bc_din_avz_c(:d, 'AVZ_C', :n, 'QIR')",
             {{"d", Value(kDoc)}, {"n", Value(src.nr)}});
        return {"BC", madeFrom("BC", src), kDoc, held ? "NP nr " + madeFrom("NP", src) : QString()};
    }
};

using Build = std::function<Scene(HeldDocumentsTest&, const QString&, bool)>;

struct Case {
    const char* what;
    Build build;
    // the change, on :d :t :n (the scene's document)
    QString change;
    // the refusal's text holds this and the holder
    QString says;
};

Build orderScene() {
    return [](HeldDocumentsTest& t, const QString& p, bool h) { return t.order(p, h); };
}
Build invoiceScene() {
    return [](HeldDocumentsTest& t, const QString& p, bool h) { return t.invoice(p, h); };
}
Build creditScene(bool red) {
    return [red](HeldDocumentsTest& t, const QString& p, bool h) { return t.creditLink(p, red, h); };
}
Build noteScene() {
    return [](HeldDocumentsTest& t, const QString& p, bool h) { return t.note(p, h); };
}
Build receiptScene() {
    return [](HeldDocumentsTest& t, const QString& p, bool h) { return t.receipt(p, h); };
}
Build voucherScene() {
    return [](HeldDocumentsTest& t, const QString& p, bool h) { return t.voucher(p, h); };
}
Build creditScene() {
    return [](HeldDocumentsTest& t, const QString& p, bool h) { return t.credit(p, h); };
}
Build supplierReceiptScene() {
    return [](HeldDocumentsTest& t, const QString& p, bool h) { return t.supplierReceipt(p, h); };
}
Build pairScene(const char* tip) {
    return [tip](HeldDocumentsTest& t, const QString& p, bool h) { return t.pair(p, tip, h); };
}

const QString kWhere = " where data_doc = :d and tip_doc = :t and nr_doc = :n";

TEST_F(HeldDocumentsTest, WhatIsHeldIsRefusedNamingTheHolderAndTheSameChangeOnAnUnheldDocumentPasses) {
    const QString clearBase = "update doc set data_doc_baza = null, tip_doc_baza = null, nr_doc_baza = null" + kWhere;
    const std::vector<Case> cases{
        // an order delivered in full: its key, cancellation, lines
        {"order date", orderScene(), "update doc set data_doc = data_doc + 1" + kWhere, "data, tipul si numarul"},
        {"order number", orderScene(), "update doc set nr_doc = nr_doc || 'X'" + kWhere, "data, tipul si numarul"},
        {"order cancelled", orderScene(), "update doc set data_anulare = localtimestamp" + kWhere, "nu se poate anula"},
        {"order line article", orderScene(), "update doc_poz set articol = 'Alta marfa H'" + kWhere, "articolul"},
        {"order line number", orderScene(), "update doc_poz set scv = 7" + kWhere, "numarul pozitiei"},
        {"order line price", orderScene(), "update doc_poz set pret = 11" + kWhere, "valoarea"},
        // an invoice a cash receipt settles: its partner, currency, rate, kind
        {"invoice currency", invoiceScene(), "update doc set moneda = 'EUR', curs = 4.97" + kWhere, "moneda"},
        // (its currency alone: emptied, lei all the same; a foreign one comes with its rate)
        {"invoice currency alone", invoiceScene(), "update doc set moneda = null" + kWhere, "moneda"},
        {"invoice rate", invoiceScene(), "update doc set curs = 2" + kWhere, "cursul"},
        {"invoice partner", invoiceScene(), "update doc set partener = 'Alt client H'" + kWhere, "partenerul"},
        {"invoice kind", invoiceScene(), "update doc set tip_doc_fel = 'Taxare Inversa'" + kWhere,
         "felul documentului"},
        // a red invoice and the invoice it reduces: each holds the other's partner and currency
        {"red invoice partner", creditScene(true), "update doc set partener = 'Alt client H'" + kWhere, "partenerul"},
        {"red invoice currency", creditScene(true), "update doc set moneda = 'EUR', curs = 4.97" + kWhere, "moneda"},
        {"reduced invoice partner", creditScene(false), "update doc set partener = 'Alt client H'" + kWhere,
         "partenerul"},
        {"reduced invoice currency", creditScene(false), "update doc set moneda = 'EUR', curs = 4.97" + kWhere,
         "moneda"},
        // a note its invoice holds: its discharge, its partner, its line's price
        {"note line price", noteScene(), "update doc_poz set pret = 12" + kWhere, "valoarea"},
        {"note discharge cancelled", noteScene(), "select o_stoc_scad_anul('QIR', :d, :t, :n)",
         "operarea in stoc nu se poate anula"},
        {"note partner", noteScene(), "update doc set partener = 'Alt client H'" + kWhere, "partenerul"},
        // a credit note's line its red copy names: lowered in size, it is no larger quantity
        {"negative line lowered in size", creditScene(), "update doc_poz set cant = -1" + kWhere, "cantitatea"},
        // a receipt generated from a transfer: its generation link
        {"receipt link deleted", receiptScene(),
         "delete from doc_creare where data_doc = :d and tip_doc = :t and nr_doc = :n", "Legatura documentului NIR"},
        // "Emitere NP, BC": the voucher's and the handover note's base, the voucher's operation
        {"voucher base cleared", pairScene("BC"), clearBase, "documentul de baza"},
        {"handover note base cleared", pairScene("NP"), clearBase, "documentul de baza"},
        {"voucher operation cancelled", voucherScene(), "select o_stoc_scad_anul('QIR', :d, :t, :n)", "predate prin"},
        // an operated receipt: the base its goods came from; a base typed afterwards is the operator's text
        {"receipt base corrected", supplierReceiptScene(),
         "update doc set data_doc_baza = null, tip_doc_baza = null, nr_doc_baza = 'FL-H'" + kWhere,
         "documentul de baza nu se mai modifica"},
        {"receipt base cleared", supplierReceiptScene(), clearBase, "documentul de baza nu se mai modifica"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool held : {true, false}) {
            const QString p = QString("H%1%2").arg(++n).arg(held ? "D" : "L");
            const Scene s = c.build(*this, p, held);
            ASSERT_FALSE(s.nr.isEmpty());
            const Params k{{"d", Value(s.data)}, {"t", Value(s.tip)}, {"n", Value(s.nr)}};
            const QString before = snapshot();
            const std::optional<QString> r = refusal(c.change, k);
            if (held) {
                ASSERT_TRUE(r.has_value()) << "held change passed";
                EXPECT_TRUE(r->contains(c.says)) << r->toStdString();
                EXPECT_TRUE(r->contains(s.holder)) << r->toStdString() << " / " << s.holder.toStdString();
                EXPECT_EQ(snapshot(), before) << "a refused change wrote";
            } else {
                EXPECT_FALSE(r.has_value()) << r.value_or("").toStdString();
                EXPECT_NE(snapshot(), before) << "the twin's change wrote nothing";
            }
            EXPECT_EQ(ledgerViolations(db()), QStringList()) << (held ? "held" : "twin");
            EXPECT_EQ(moneyViolations(db()), QStringList()) << (held ? "held" : "twin");
        }
    }
}

// What no holder reads stays editable on a held document: the remarks and
// the delivery address of a delivered order, the due date of a paid invoice,
// a delivered order's lower line... the rest of what a month of work writes:
// a note edited before its invoice exists, an order line lowered before
// delivery, a delivered line lowered back to what was delivered and what is
// left of it repriced, a credit line raised in size.
TEST_F(HeldDocumentsTest, WhatNoHolderReadsStaysEditable) {
    const Scene o = order("E1", true);
    const Params ko{{"d", Value(o.data)}, {"t", Value(o.tip)}, {"n", Value(o.nr)}};
    EXPECT_EQ(refusal("update doc set obs_txt = 'livrare partiala', adr_livrare_strada = 'Str. Noua 1'" + kWhere, ko),
              std::nullopt);
    const Scene f = invoice("E2", true);
    EXPECT_EQ(refusal("update doc set data_scadenta = data_doc + 30" + kWhere,
                      {{"d", Value(f.data)}, {"t", Value(f.tip)}, {"n", Value(f.nr)}}),
              std::nullopt);
    // a note before its invoice: its line and partner, then its discharge undone
    const Scene v = note("E3", false);
    const Params kv{{"d", Value(v.data)}, {"t", Value(v.tip)}, {"n", Value(v.nr)}};
    EXPECT_EQ(refusal("select o_stoc_scad_anul('QIR', :d, :t, :n)", kv), std::nullopt);
    EXPECT_EQ(refusal("update doc_poz set cant = 2, pret = 12" + kWhere, kv), std::nullopt);
    EXPECT_EQ(refusal("update doc set partener = 'Alt client H'" + kWhere, kv), std::nullopt);
    // an order line lowered before delivery
    const Scene u = order("E4", false);
    EXPECT_EQ(refusal("update doc_poz set cant = 1" + kWhere,
                      {{"d", Value(u.data)}, {"t", Value(u.tip)}, {"n", Value(u.nr)}}),
              std::nullopt);
    // a delivered order line raised: more is left to deliver
    EXPECT_EQ(refusal("update doc_poz set cant = 3" + kWhere, ko), std::nullopt);
    // ... then lowered back to what was delivered, and what is left repriced
    EXPECT_EQ(refusal("update doc_poz set cant = 2.5, pret = 12" + kWhere, ko), std::nullopt);
    EXPECT_EQ(refusal("update doc_poz set cant = 2" + kWhere, ko), std::nullopt);
    EXPECT_EQ(text("select trim_scale(cant) || ' x ' || trim_scale(pret) from doc_poz" + kWhere, ko), "2 x 12");
    // a held credit line raised in size: more to give back
    const Scene k = credit("E5", true);
    EXPECT_EQ(refusal("update doc_poz set cant = -3" + kWhere,
                      {{"d", Value(k.data)}, {"t", Value(k.tip)}, {"n", Value(k.nr)}}),
              std::nullopt);
    EXPECT_EQ(ledgerViolations(db()), QStringList());
    EXPECT_EQ(moneyViolations(db()), QStringList());
}

// The base typed on an operated receipt: a supplier's invoice number, or one
// of our documents named before or after the operation, is the operator's
// text, corrected or cleared; one of ours is not put in place of a typed
// one. The base a receipt's goods came from (generated from the supplier
// invoice) stays, its lines' source links changed since or not. The
// refusals name only the parts of the base that are there.
TEST_F(HeldDocumentsTest, AReceiptsTypedBaseIsCorrectedAndTheBaseItCameFromStays) {
    const QString n = header(kIn, "NIR", "HB1", "H1");
    exec("update doc set nr_doc_baza = 'FL-X' where tip_doc = 'NIR' and nr_doc = :n", {{"n", Value(n)}});
    line(kIn, "NIR", n, "Marfa H", "3", "5");
    exec("select o_stoc_scad(:d, 'NIR', :n)", {{"d", Value(kIn)}, {"n", Value(n)}});
    const QString f = header(kIn, "FactFI", "FL-Z", {}, "Client H");
    line(kIn, "FactFI", f, "Marfa H", "3", "5");
    const Params k{{"d", Value(kIn)}, {"t", Value("NIR")}, {"n", Value(n)}};
    EXPECT_EQ(refusal("update doc set nr_doc_baza = 'FL-Y'" + kWhere, k), std::nullopt);
    EXPECT_EQ(text("select nr_doc_baza from doc" + kWhere, k), "FL-Y");
    const QString before = snapshot();
    EXPECT_EQ(refusal("update doc set data_doc_baza = :d, tip_doc_baza = 'FactFI', nr_doc_baza = 'FL-Z'" + kWhere, k),
              "Documentul NIR nr HB1 din 01.11.2026 este operat in stoc: documentul de baza nu devine FactFI nr FL-Z "
              "din 01.11.2026");
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(refusal("update doc set data_doc_baza = null, nr_doc_baza = null" + kWhere, k), std::nullopt);
    // the invoice typed afterwards on the receipt without a base, then corrected
    EXPECT_EQ(refusal("update doc set data_doc_baza = :d, tip_doc_baza = 'FactFI', nr_doc_baza = 'FL-Z'" + kWhere, k),
              std::nullopt);
    EXPECT_EQ(refusal("update doc set data_doc_baza = null, tip_doc_baza = null, nr_doc_baza = 'FL-Z1'" + kWhere, k),
              std::nullopt);
    EXPECT_EQ(text("select concat_ws(' ', data_doc_baza, tip_doc_baza, nr_doc_baza) from doc" + kWhere, k), "FL-Z1");
    // typed before the operation on a receipt written by hand: corrected too
    const QString m = header(kIn, "NIR", "HB2", "H1");
    const Params km{{"d", Value(kIn)}, {"t", Value("NIR")}, {"n", Value(m)}};
    exec("update doc set data_doc_baza = :d, tip_doc_baza = 'FactFI', nr_doc_baza = 'FL-Z'" + kWhere, km);
    line(kIn, "NIR", m, "Marfa H", "3", "5");
    exec("select o_stoc_scad(:d, 'NIR', :n)", km);
    EXPECT_EQ(refusal("update doc set tip_doc_baza = null, nr_doc_baza = 'FL-Z1'" + kWhere, km), std::nullopt);
    EXPECT_EQ(text("select concat_ws(' ', data_doc_baza, tip_doc_baza, nr_doc_baza) from doc" + kWhere, km),
              "2026-11-01 FL-Z1");
    // generated from an invoice and operated: its base stays, whether its
    // lines name the invoice's lines (HB3) or no longer do (HB4: their
    // source link taken off before the operation; the generation link stays)
    header(kIn, "FactFI", "FL-W", {}, "Client H");
    line(kIn, "FactFI", "FL-W", "Marfa H", "2", "5");
    const std::vector<std::pair<QString, QString>> generated{{"HB3", "FL-Z"}, {"HB4", "FL-W"}};
    for (const auto& [g, source] : generated) {
        SCOPED_TRACE(g.toStdString());
        const Params kg{{"d", Value(kIn)}, {"t", Value("NIR")}, {"n", Value(g)}, {"f", Value(source)}};
        exec("select o_gen_generare_nir(:d, 'NIR', :n, 'H2', 'QIR', 'QIR', :d, 'FactFI', :f)", kg);
        if (g == "HB4")
            EXPECT_EQ(refusal("update doc_poz set data_doc_initial = null, tip_doc_initial = null, "
                              "nr_doc_initial = null, scv_initial = null" +
                                  kWhere,
                              kg),
                      std::nullopt);
        exec("select o_stoc_scad(:d, 'NIR', :n)", kg);
        const QString kept = snapshot();
        const QString held = QString("Documentul NIR nr %1 din 01.11.2026 este operat in stoc din FactFI nr %2 din "
                                     "01.11.2026: documentul de baza nu se mai modifica")
                                 .arg(g, source);
        EXPECT_EQ(refusal("update doc set nr_doc_baza = 'FL-Z1'" + kWhere, kg), held);
        EXPECT_EQ(refusal("update doc set data_doc_baza = null, tip_doc_baza = null, nr_doc_baza = null" + kWhere, kg),
                  held);
        EXPECT_EQ(snapshot(), kept);
    }
    EXPECT_EQ(ledgerViolations(db()), QStringList());
    EXPECT_EQ(moneyViolations(db()), QStringList());
}

// Road of a delivered order: with its date retyped the rest to deliver would
// be asked again. Refused, the second generation still finds nothing left.
TEST_F(HeldDocumentsTest, ADeliveredOrderRetypedIsNotDeliveredTwice) {
    const Scene o = order("R8", true);
    const Params k{{"d", Value(o.data)}, {"t", Value(o.tip)}, {"n", Value(o.nr)}};
    ASSERT_TRUE(refusal("update doc set data_doc = '2026-11-03'" + kWhere, k).has_value());
    EXPECT_TRUE(refusal("select pnumere from o_gen_doc_din_rest_livr_cmdc('QIR', '2026-11-05', 'AVZ_C', 'Lei', :d, "
                        "'Cmd_C', :n)",
                        k)
                    .has_value());
    EXPECT_EQ(text("select trim_scale(sum(q.cant)) from doc d join doc_poz q using (data_doc, tip_doc, nr_doc) "
                   "where d.tip_doc = 'AVZ_C' and d.nr_doc_baza = :n",
                   {{"n", Value(o.nr)}}),
              "2");
}

} // namespace
