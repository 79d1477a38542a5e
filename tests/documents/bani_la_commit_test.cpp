// What a client invoice owes and what settles it agree when the transaction
// ends, on every road that writes its lines, header, settlements or storno
// links. One table of roads: each builds its invoice (or note) twice, once
// settled (a cash receipt, a storno link, an invoice made from the note)
// and once as its legitimate twin that nothing settles; the same change is
// refused on the first with its text and nothing written, and passes on the
// second. Then the changes a collected invoice does take, and two sessions:
// a currency changed while a collection in the old one is written, a note's
// partner changed under its invoicing. The stock and money ledgers hold
// after every case.
#include "collections/Incasari.h"
#include "documents/DocFixture.h"
#include "support/MoneyLedger.h"
#include "support/SessionWait.h"
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace qir;
using namespace qir::test;

namespace {

const QDate kNote(2026, 11, 4), kDoc(2026, 11, 5), kLater(2026, 11, 6);

// The document a change acts on; `other` a second document of the scene (the
// invoice a line moves to, the note a generation takes).
struct Scene {
    QString tip, nr;
    QDate data;
    QString other;
};

class MoneyAtCommitTest : public DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        db().execScript(R"(
insert into magazie (magazie, den_magazie) values ('M1', 'Depozit M') on conflict do nothing;
insert into articol (articol, um, proc_tva, pret_vanz_lei, da_nu_stocabil) values ('Marfa M', 'BUC', 21, 10, true)
on conflict do nothing;
insert into partener (partener) values ('Client M'), ('Alt client M'), ('POPESCU M') on conflict do nothing;
insert into moneda (moneda) values ('EUR') on conflict do nothing;
insert into curs (data_curs, moneda, curs_bnr) values ('2026-11-05', 'EUR', 4.97) on conflict do nothing;
update aplicatie set data_co = null where aplicatie = 'Contabilitate';
update aplicatie set data_blocare = null where aplicatie = 'Clienti';
)");
    }

public:
    QString text(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).asString(); }
    void exec(const QString& sql, const Params& p = {}) { db().exec(sql, p); }
    // The refusal of a statement (its state kept), nothing when it passes.
    std::optional<QString> refusal(const QString& sql, const Params& p = {}, QString* state = nullptr) {
        try {
            db().exec(sql, p);
            return std::nullopt;
        } catch (const DbError& e) {
            EXPECT_TRUE(e.sqlState().startsWith("QR"))
                << e.sqlState().toStdString() << " " << e.message().toStdString();
            if (state) *state = e.sqlState();
            return e.message();
        }
    }
    QString header(const QDate& d, const QString& tip, const QString& nr, const QString& partener = "Client M",
                   const QString& moneda = "Lei") {
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, "
                         "moneda, curs, tip_doc_fel) values (:d, :t, :n, 'QIR', 'QIR', :p, :m, :mo, :c, :f)",
                         {{"d", Value(d)},
                          {"t", Value(tip)},
                          {"n", Value(nr)},
                          {"p", Value(partener)},
                          {"m", tip == "AVZ_C" ? Value("M1") : Value()},
                          {"mo", Value(moneda)},
                          {"c", Value(moneda == "Lei" ? "1" : "4.97")},
                          {"f", tip == "FactCI" ? Value("Intern") : (tip == "AVZ_C" ? Value("Urmeaza factura") : Value())}});
        return nr;
    }
    void line(const QDate& d, const QString& tip, const QString& nr, const QString& cant, const QString& pret) {
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                         "values (:d, :t, :n, 'Marfa M', 'BUC', :c::numeric, :p::numeric, 21)",
                         {{"d", Value(d)}, {"t", Value(tip)}, {"n", Value(nr)}, {"c", Value(cant)}, {"p", Value(pret)}});
    }
    // A cash receipt `nr` of `amount` lei collecting `amount` of the invoice.
    void collect(const QString& invoice, const QString& nr, const QString& amount) {
        header(kDoc, "Ch_INC", nr);
        exec("update doc set val_mon = :v::numeric where tip_doc = 'Ch_INC' and nr_doc = :n",
             {{"n", Value(nr)}, {"v", Value(amount)}});
        exec("select o_incas_repartizeaza(:d, 'Ch_INC', :c, :d, 'FactCI', :f, :v::numeric, :v::numeric, :d)",
             {{"d", Value(kDoc)}, {"c", Value(nr)}, {"f", Value(invoice)}, {"v", Value(amount)}});
    }
    // A financial document `nr` of `kind` (in `moneda`, at 4.97 for EUR and
    // USD) settling `valCom` of the invoice for `valFin`, through
    // o_incas_repartizeaza as the collection windows call it: `pastRest` as
    // the card and voucher windows do, `debtor` as a settlement through a
    // debtor (the foreseen collections left out of its rest).
    void pay(const QString& invoice, const QString& kind, const QString& nr, const QString& valFin,
             const QString& valCom = {}, const QString& moneda = "Lei", bool pastRest = false, bool debtor = false) {
        header(kDoc, kind, nr, "Client M", moneda);
        exec("update doc set val_mon = :v::numeric, deb_cred = :dc where tip_doc = :k and nr_doc = :n",
             {{"k", Value(kind)},
              {"n", Value(nr)},
              {"v", Value(valFin)},
              {"dc", debtor ? Value("POPESCU M") : Value()}});
        exec("select o_incas_repartizeaza(:d, :k, :c, :d, 'FactCI', :f, :vf::numeric, :vc::numeric, :d, :previz, "
             ":peste)",
             {{"d", Value(kDoc)},
              {"k", Value(kind)},
              {"c", Value(nr)},
              {"f", Value(invoice)},
              {"vf", Value(valFin)},
              {"vc", Value(valCom.isEmpty() ? valFin : valCom)},
              {"previz", Value(!debtor)},
              {"peste", Value(pastRest)}});
    }
    // A card payment `nr` of `amount` lei on the invoice, written as the card
    // window writes it (collections::writeCollection, taken past the rest).
    void cardThroughWindow(const QString& invoice, const QString& nr, const QString& amount) {
        const collections::Invoice i = collections::readInvoice(db(), kDoc, "FactCI", invoice);
        collections::Collection col;
        col.dataDoc = kDoc;
        col.tipDoc = "CardINC";
        col.nrDoc = nr;
        col.columns = {{"partener", Value(i.partener)},
                       {"moneda", Value("Lei")},
                       {"curs", Value(Decimal(1))},
                       {"val_mon", Value(Decimal::parse(amount))},
                       {"emitent", Value("QIR")}};
        col.valFin = col.valCom = Decimal::parse(amount);
        col.dataRepartizare = kDoc;
        col.pesteRest = true;
        collections::writeCollection(db(), i, col);
    }
    // The statements in one transaction; the refusal, nothing when it commits.
    std::optional<QString> refusalInOne(const QStringList& sqls, const Params& p, QString* state = nullptr) {
        db().execCommand("begin");
        try {
            for (const QString& q : sqls) db().exec(q, p);
            db().execCommand("commit");
            return std::nullopt;
        } catch (const DbError& e) {
            db().execCommand("rollback");
            EXPECT_TRUE(e.sqlState().startsWith("QR"))
                << e.sqlState().toStdString() << " " << e.message().toStdString();
            if (state) *state = e.sqlState();
            return e.message();
        }
    }
    // A red invoice `nr` of -48.40 reducing the invoice by 48.40.
    void creditNote(const QString& invoice, const QString& nr) {
        header(kDoc, "FactCI", nr);
        line(kDoc, "FactCI", nr, "-1", "40");
        exec("insert into doc_dimin (data_doc_rosu, tip_doc_rosu, nr_doc_rosu, data_doc_negru, tip_doc_negru, "
             "nr_doc_negru, val_dimin) values (:d, 'FactCI', :r, :d, 'FactCI', :n, 48.40)",
             {{"d", Value(kDoc)}, {"r", Value(nr)}, {"n", Value(invoice)}});
    }
    // The invoice's rest as o_incas_rest_factura reads it.
    QString rest(const QString& nr) {
        return text("select o_incas_rest_factura(:d, 'FactCI', :n)::text", {{"d", Value(kDoc)}, {"n", Value(nr)}});
    }
    // The verdict of one row's change, `got` (its refusal's text and state):
    // refused with `state` in a text holding `says`, writing nothing; or,
    // with no `state`, passed and written. Then invoice `nr` rests at `rest`
    // and both ledgers are clean.
    void expectVerdict(const std::optional<QString>& got, const QString& gotState, const QString& state,
                       const QString& says, const QString& before, const QString& nr, const QString& rest) {
        if (!state.isEmpty() && !got) {
            ADD_FAILURE() << "the change passed";
        } else if (!state.isEmpty()) {
            EXPECT_EQ(gotState, state);
            EXPECT_TRUE(got->contains(says)) << got->toStdString() << " / " << says.toStdString();
            EXPECT_EQ(snapshot(), before) << "a refused change wrote";
        } else {
            EXPECT_EQ(got, std::nullopt);
            EXPECT_NE(snapshot(), before) << "the change wrote nothing";
        }
        EXPECT_EQ(this->rest(nr), rest);
        EXPECT_EQ(ledgerViolations(db()), QStringList());
        EXPECT_EQ(moneyViolations(db()), QStringList());
    }
    // `first` held open in one session while `second` runs in another, in one
    // transaction; then the first commits. Whether the second waited for a
    // lock, and its refusal and state (nothing when it committed).
    struct Second {
        bool waited;
        std::optional<QString> refusal;
        QString state;
    };
    Second secondWhileFirstHeld(const QString& first, const QString& second) {
        auto a = newConnection();
        auto b = newConnection();
        const int bPid = backendPid(*b);
        a->execCommand("begin");
        a->execScript(first);
        SessionThread other([&] {
            b->execCommand("begin");
            try {
                b->execScript(second);
                b->execCommand("commit");
            } catch (const DbError&) {
                b->execCommand("rollback");
                throw;
            }
        });
        const bool waited = waitsForLock(db(), bPid, other.finished());
        a->execCommand("commit");
        const std::optional<QString> refusal = other.join();
        return {waited, refusal, other.state()};
    }
    // Everything a refused change could have written.
    QString snapshot() {
        return text("select md5(string_agg(x, E'\\n' order by x)) from ("
                    " select 'd' || d::text as x from doc d"
                    " union all select 'p' || p::text from doc_poz p"
                    " union all select 'c' || c::text from doc_creare c"
                    " union all select 'f' || f::text from doc_fin f"
                    " union all select 'm' || m::text from doc_dimin m) t");
    }

    // ---- the scenes; `p` makes the numbers of one case its own

    // Invoice p+"F" of 121.00 lei (1 x 100 + VAT); settled: 100 collected.
    Scene invoice(const QString& p, bool settled) {
        Scene s{"FactCI", header(kDoc, "FactCI", p + "F"), kDoc, {}};
        line(kDoc, "FactCI", s.nr, "1", "100");
        if (settled) collect(s.nr, p + "I", "100");
        return s;
    }
    // Invoice p+"F" of 181.50 (100 + 50, VAT) and an empty one p+"G";
    // settled: 150 collected.
    Scene twoLines(const QString& p, bool settled) {
        Scene s{"FactCI", header(kDoc, "FactCI", p + "F"), kDoc, header(kDoc, "FactCI", p + "G")};
        line(kDoc, "FactCI", s.nr, "1", "100");
        line(kDoc, "FactCI", s.nr, "1", "50");
        if (settled) collect(s.nr, p + "I", "150");
        return s;
    }
    // Invoice p+"F" of 181.50 (100 + 50); settled: reduced by red p+"R"
    // (-48.40, naming no line) and 100 collected: rest 33.10.
    Scene reduced(const QString& p, bool settled) {
        Scene s = twoLines(p, false);
        if (settled) {
            creditNote(s.nr, p + "R");
            collect(s.nr, p + "I", "100");
        }
        return s;
    }
    // Invoice p+"F" of 121.00 reduced by red p+"R" (-48.40); the twin: no link.
    Scene underCreditLink(const QString& p, bool settled) {
        Scene s{"FactCI", header(kDoc, "FactCI", p + "F"), kDoc, {}};
        line(kDoc, "FactCI", s.nr, "1", "100");
        if (settled) creditNote(s.nr, p + "R");
        return s;
    }
    // Delivery note p+"V" of 1 Marfa M (not discharged); settled: invoiced in
    // p+"F" ("Generare din aviz").
    Scene noteInvoiced(const QString& p, bool settled) {
        Scene s{"AVZ_C", header(kNote, "AVZ_C", p + "V"), kNote, {}};
        line(kNote, "AVZ_C", s.nr, "1", "10");
        if (settled) {
            header(kLater, "FactCI", p + "F");
            exec("select o_gen_factci_din_avz_c(:d, 'FactCI', :f, :dv, 'AVZ_C', :v)",
                 {{"d", Value(kLater)}, {"f", Value(p + "F")}, {"dv", Value(kNote)}, {"v", Value(s.nr)}});
        }
        return s;
    }
    // Invoice p+"F" of Client M; settled: made from its note p+"V"; the twin
    // is typed by hand.
    Scene invoiceFromNote(const QString& p, bool settled) {
        header(kNote, "AVZ_C", p + "V");
        line(kNote, "AVZ_C", p + "V", "1", "10");
        Scene s{"FactCI", header(kLater, "FactCI", p + "F"), kLater, p + "V"};
        if (settled)
            exec("select o_gen_factci_din_avz_c(:d, 'FactCI', :f, :dv, 'AVZ_C', :v)",
                 {{"d", Value(kLater)}, {"f", Value(s.nr)}, {"dv", Value(kNote)}, {"v", Value(p + "V")}});
        else
            line(kLater, "FactCI", s.nr, "1", "10");
        return s;
    }
    // Note p+"V" of Client M and an empty invoice p+"F", of Alt client M
    // (refused) or of Client M (the twin).
    Scene noteOfAnotherClient(const QString& p, bool settled) {
        header(kNote, "AVZ_C", p + "V");
        line(kNote, "AVZ_C", p + "V", "1", "10");
        return {"FactCI", header(kLater, "FactCI", p + "F", settled ? "Alt client M" : "Client M"), kLater, p + "V"};
    }
};

using Build = std::function<Scene(MoneyAtCommitTest&, const QString&, bool)>;

struct Case {
    const char* what;
    Build build;
    // the change, on :d :t :n (the scene's document) and :o (its other)
    QString change;
    // the refusal's text holds these
    QStringList says;
};

template <class F>
Build scene(F f) {
    return [f](MoneyAtCommitTest& t, const QString& p, bool s) { return (t.*f)(p, s); };
}

const QString kWhere = " where data_doc = :d and tip_doc = :t and nr_doc = :n";

TEST_F(MoneyAtCommitTest, WhatWouldLeaveAnInvoiceOverSettledIsRefusedAndTheSameChangeOnAnUnsettledOnePasses) {
    const std::vector<Case> cases{
        {"price lowered", scene(&MoneyAtCommitTest::invoice), "update doc_poz set pret = 50" + kWhere,
         {"ar ramane cu 39,50 incasat peste valoarea ei", "valoarea 60,50, incasat 100,00"}},
        {"quantity lowered", scene(&MoneyAtCommitTest::invoice), "update doc_poz set cant = 0.5" + kWhere,
         {"ar ramane cu 39,50 incasat peste valoarea ei"}},
        {"line deleted", scene(&MoneyAtCommitTest::twoLines), "delete from doc_poz" + kWhere + " and scv = 1",
         {"ar ramane cu 89,50 incasat peste valoarea ei"}},
        {"line moved", scene(&MoneyAtCommitTest::twoLines), "update doc_poz set nr_doc = :o" + kWhere + " and scv = 1",
         {"ar ramane cu 89,50 incasat peste valoarea ei"}},
        {"line the red copy does not name lowered", scene(&MoneyAtCommitTest::reduced),
         "update doc_poz set pret = 20" + kWhere + " and scv = 2",
         {"ar ramane cu 3,20 incasat peste valoarea ei", "diminuat 48,40"}},
        {"collected invoice deleted", scene(&MoneyAtCommitTest::invoice), "delete from doc" + kWhere,
         {"este detinut de Ch_INC nr", "nu se poate sterge"}},
        {"invoice under a credit link deleted", scene(&MoneyAtCommitTest::underCreditLink), "delete from doc" + kWhere,
         {"este detinut de FactCI nr", "R din 05.11.2026: nu se poate sterge"}},
        {"note invoiced before its discharge deleted", scene(&MoneyAtCommitTest::noteInvoiced),
         "delete from doc" + kWhere, {"AVZ_C nr", "este detinut de FactCI nr", "nu se poate sterge"}},
        {"partner of an invoice made from a note", scene(&MoneyAtCommitTest::invoiceFromNote),
         "update doc set partener = 'Alt client M'" + kWhere,
         {"este facturata din AVZ_C nr", "partenerul si moneda facturii raman ale avizului", "Alt client M"}},
        {"currency of an invoice made from a note", scene(&MoneyAtCommitTest::invoiceFromNote),
         "update doc set moneda = 'EUR', curs = 4.97" + kWhere,
         {"este facturata din AVZ_C nr", "in Lei: partenerul si moneda facturii raman ale avizului", "in EUR"}},
        {"another client's note invoiced", scene(&MoneyAtCommitTest::noteOfAnotherClient),
         "select o_gen_factci_din_avz_c(:d, :t, :n, '2026-11-04', 'AVZ_C', :o)",
         {"este al partenerului Client M", "a partenerului Alt client M", "se factureaza numai avizele"}},
        {"another client's note among the sources", scene(&MoneyAtCommitTest::noteOfAnotherClient),
         "select o_gen_factura_din_surse(:d, :t, :n, 'separat', jsonb_build_array(jsonb_build_object('data_doc', "
         "'2026-11-04', 'tip_doc', 'AVZ_C', 'nr_doc', :o::text)))",
         {"este facturata din AVZ_C nr", "al partenerului Client M"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool settled : {true, false}) {
            const QString p = QString("B%1%2").arg(++n).arg(settled ? "S" : "L");
            const Scene s = c.build(*this, p, settled);
            const Params k{{"d", Value(s.data)}, {"t", Value(s.tip)}, {"n", Value(s.nr)}, {"o", Value(s.other)}};
            const QString before = snapshot();
            QString state;
            const std::optional<QString> r = refusal(c.change, k, &state);
            if (settled) {
                ASSERT_TRUE(r.has_value()) << "the change passed";
                for (const QString& w : c.says) EXPECT_TRUE(r->contains(w)) << r->toStdString() << " / " << w.toStdString();
                EXPECT_EQ(snapshot(), before) << "a refused change wrote";
            } else {
                EXPECT_FALSE(r.has_value()) << r.value_or("").toStdString();
                EXPECT_NE(snapshot(), before) << "the twin's change wrote nothing";
            }
            EXPECT_EQ(ledgerViolations(db()), QStringList()) << (settled ? "settled" : "twin");
            EXPECT_EQ(moneyViolations(db()), QStringList()) << (settled ? "settled" : "twin");
        }
    }
}

// What a collected invoice does take: a raised price or quantity, a line
// lowered while the rest stays at or above 0, its renumbering, its
// collection deleted and entered again, a partial credit note then one for
// the rest; each leaves the rest o_incas_rest says.
TEST_F(MoneyAtCommitTest, ACollectedInvoiceTakesWhatLeavesItsRestWithinWhatItOwes) {
    const Scene s = twoLines("T1", true); // 181.50, 150 collected
    const Params k{{"d", Value(s.data)}, {"t", Value(s.tip)}, {"n", Value(s.nr)}};
    struct Step {
        const char* what;
        QString sql;
        const char* rest;
    };
    const std::vector<Step> steps{
        {"price raised", "update doc_poz set pret = 120" + kWhere + " and scv = 1", "55.70"},
        {"quantity raised", "update doc_poz set cant = 2" + kWhere + " and scv = 2", "116.20"},
        {"a line lowered, the rest still above 0", "update doc_poz set pret = 24" + kWhere + " and scv = 1", "0.04"},
        {"collection deleted", "delete from doc where tip_doc = 'Ch_INC' and nr_doc = 'T1I'", "150.04"},
        {"collected again", "", "0.04"},
        {"renumbered", "update doc set nr_doc = 'T1X'" + kWhere, ""},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        if (st.sql.isEmpty())
            collect(s.nr, "T1J", "150");
        else
            EXPECT_EQ(refusal(st.sql, k), std::nullopt);
        if (*st.rest) EXPECT_EQ(rest(s.nr), st.rest);
        EXPECT_EQ(moneyViolations(db()), QStringList());
    }
    EXPECT_EQ(rest("T1X"), "0.04");
    EXPECT_EQ(text("select count(*) from doc_fin where nr_doc_com = 'T1X'"), "1");
    // a partial credit note, then one for the rest of an invoice collected in part
    const Scene r = twoLines("T2", false); // 181.50
    collect(r.nr, "T2I", "100");
    creditNote(r.nr, "T2R"); // 48.40
    EXPECT_EQ(rest(r.nr), "33.10");
    header(kDoc, "FactCI", "T2S");
    line(kDoc, "FactCI", "T2S", "-1", "27.36"); // -33.11: a ban more than the rest
    EXPECT_TRUE(refusal("insert into doc_dimin (data_doc_rosu, tip_doc_rosu, nr_doc_rosu, data_doc_negru, "
                        "tip_doc_negru, nr_doc_negru, val_dimin) values (:d, 'FactCI', 'T2S', :d, 'FactCI', :n, 33.11)",
                        {{"d", Value(kDoc)}, {"n", Value(r.nr)}})
                    .has_value());
    EXPECT_EQ(refusal("insert into doc_dimin (data_doc_rosu, tip_doc_rosu, nr_doc_rosu, data_doc_negru, "
                      "tip_doc_negru, nr_doc_negru, val_dimin) values (:d, 'FactCI', 'T2S', :d, 'FactCI', :n, 33.10)",
                      {{"d", Value(kDoc)}, {"n", Value(r.nr)}}),
              std::nullopt);
    EXPECT_EQ(rest(r.nr), "0.00");
    EXPECT_EQ(moneyViolations(db()), QStringList());
}

// In one currency there is no rate: a settlement brings what it settles.
// Two amounts in the currency of both documents are refused on every road
// (the collection function, a row written or changed straight in doc_fin,
// a financial document's currency changed afterwards), each beside its
// twin that passes: one currency and one amount, two currencies at their
// rate. The invoice is 121.00 of 1 x 100 + VAT, in `moneda`; the financial
// document :f of kind :k in `finMoneda`.
TEST_F(MoneyAtCommitTest, InOneCurrencyASettlementSettlesWhatItBrings) {
    exec("insert into moneda (moneda) values ('USD') on conflict do nothing");
    const QString fn = "select o_incas_repartizeaza(:d, :k, :f, :d, 'FactCI', :n, %1, %2, :d)";
    const QString ins = "insert into doc_fin (data_doc_com, tip_doc_com, nr_doc_com, data_doc_fin, tip_doc_fin, "
                        "nr_doc_fin, val_fin, val_com, data_repartizare) values (:d, 'FactCI', :n, :d, :k, :f, %1, "
                        "%2, :d)";
    const QString fnText = "Documentul financiar %1 %2 si factura FactCI %3 sunt amandoua in %4: echivalentul in "
                           "moneda facturii (%5) este suma incasata (%6)!";
    const QString commitText = "Factura FactCI nr %3 din 05.11.2026 in %4 este incasata prin %1 nr %2 din 05.11.2026 "
                               "tot in %4 cu doua sume: %6 incasat, %5 stins pe factura; intr-o singura moneda "
                               "echivalentul este suma incasata!";
    struct Row {
        const char* what;
        const char *moneda, *finTip, *finMoneda;
        QString before; // written first, passes
        QString change; // the road
        const char* state; // "" passes
        QString says; // %1 kind, %2 financial document, %3 invoice, %4 currency, %5 val_com, %6 val_fin
        QString valCom, valFin;
        const char* rest;
    };
    const std::vector<Row> rows{
        {"lei desk, lei invoice, 100 settling 200: the function", "Lei", "Ch_INC", "Lei", {}, fn.arg("100", "200"),
         "QR010", fnText, "200,00", "100,00", "121.00"},
        {"lei desk, lei invoice, 100 settling 100: the function", "Lei", "Ch_INC", "Lei", {}, fn.arg("100", "100"), "",
         {}, {}, {}, "21.00"},
        {"EUR desk, lei invoice, 20 EUR settling 99.40 lei: the function", "Lei", "Ch_INC", "EUR", {},
         fn.arg("20", "99.40"), "", {}, {}, {}, "21.60"},
        {"EUR desk, EUR invoice, 10 settling 49.70: the function", "EUR", "Ch_INC", "EUR", {}, fn.arg("10", "49.70"),
         "QR010", fnText, "49,70", "10,00", "121.00"},
        {"EUR card, EUR invoice, 10 settling 49.70: the function", "EUR", "CardINC", "EUR", {},
         fn.arg("10", "49.70"), "QR010", fnText, "49,70", "10,00", "121.00"},
        {"lei receipt, lei invoice, 100 settling 200: straight in doc_fin", "Lei", "Ch_INC", "Lei", {},
         ins.arg("100", "200"), "QR010", fnText, "200,00", "100,00", "121.00"},
        {"lei receipt, lei invoice, 100 settling 100: straight in doc_fin", "Lei", "Ch_INC", "Lei", {},
         ins.arg("100", "100"), "", {}, {}, {}, "21.00"},
        {"fiscal receipt (a kind of the other parts), 100 settling 200: straight in doc_fin", "Lei", "B_CasaF", "Lei",
         {}, ins.arg("100", "200"), "QRH01", commitText, "200,00", "100,00", "121.00"},
        {"fiscal receipt, 100 settling 100: straight in doc_fin", "Lei", "B_CasaF", "Lei", {}, ins.arg("100", "100"),
         "", {}, {}, {}, "21.00"},
        {"the settled amount alone lowered in doc_fin", "Lei", "Ch_INC", "Lei", fn.arg("100", "100"),
         "update doc_fin set val_com = 90 where nr_doc_fin = :f", "QRH01", commitText, "90,00", "100,00", "21.00"},
        {"both amounts lowered in doc_fin", "Lei", "Ch_INC", "Lei", fn.arg("100", "100"),
         "update doc_fin set val_com = 90, val_fin = 90 where nr_doc_fin = :f", "", {}, {}, {}, "31.00"},
        {"an EUR regularisation of a lei invoice turned to lei", "Lei", "Reg_INC", "EUR", fn.arg("20", "99.40"),
         "update doc set moneda = 'Lei', curs = 1 where tip_doc = :k and nr_doc = :f", "QRH01", commitText, "99,40",
         "20,00", "21.60"},
        {"an EUR regularisation of a lei invoice turned to USD at the same rate", "Lei", "Reg_INC", "EUR",
         fn.arg("20", "99.40"), "update doc set moneda = 'USD' where tip_doc = :k and nr_doc = :f", "", {}, {}, {},
         "21.60"},
        {"an EUR regularisation of an EUR invoice turned to lei", "EUR", "Reg_INC", "EUR", fn.arg("20", "20"),
         "update doc set moneda = 'Lei', curs = 1 where tip_doc = :k and nr_doc = :f", "QRH01",
         "este incasata prin Reg_INC nr %2 din 05.11.2026 in Lei cu aceeasi suma (20,00), neschimbata la curs", {}, {},
         "101.00"},
    };
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const QString p = QString("O%1").arg(++n);
        const QString nr = header(kDoc, "FactCI", p + "F", "Client M", r.moneda);
        line(kDoc, "FactCI", nr, "1", "100");
        const QString fin = header(kDoc, r.finTip, p + "P", "Client M", r.finMoneda);
        const Params k{{"d", Value(kDoc)}, {"k", Value(r.finTip)}, {"f", Value(fin)}, {"n", Value(nr)}};
        if (!r.before.isEmpty()) ASSERT_EQ(refusal(r.before, k), std::nullopt);
        const QString before = snapshot();
        QString state;
        const std::optional<QString> got = refusal(r.change, k, &state);
        const QString says = QString(r.says)
                                 .replace("%1", r.finTip)
                                 .replace("%2", fin)
                                 .replace("%3", nr)
                                 .replace("%4", r.moneda)
                                 .replace("%5", r.valCom)
                                 .replace("%6", r.valFin);
        expectVerdict(got, state, *r.state ? QString(r.state) : QString(), says, before, nr, r.rest);
    }
}

// A card payment or meal tickets may be taken past the rest when they are
// written (the terminal's amount; a settlement through a debtor leaves the
// foreseen collections out of its rest); that does not let the invoice be
// lowered afterwards: a change of what it owes never takes its rest further
// below 0 than what its payments took past the rest when they were written
// (remembered with each payment), so an invoice raised in one save and put
// back in another comes back to where its card left it, and no further. A
// credit note paid back in full holds its value the other way. Each refused
// change beside the one that passes, with the ledgers after each.
TEST_F(MoneyAtCommitTest, WhatWasTakenPastTheRestDoesNotLetTheInvoiceBeLowered) {
    using Pay = std::function<void(MoneyAtCommitTest&, const QString& invoice, const QString& p)>;
    const auto card = [](const char* amount) -> Pay {
        return [amount](MoneyAtCommitTest& t, const QString& f, const QString& p) {
            t.pay(f, "CardINC", p + "C", amount, {}, "Lei", true);
        };
    };
    const Pay cardThenTickets = [](MoneyAtCommitTest& t, const QString& f, const QString& p) {
        t.pay(f, "CardINC", p + "C", "121", {}, "Lei", true);
        t.pay(f, "B_Masa", p + "M", "48.40", {}, "Lei", true); // past the rest: -48.40
    };
    const Pay noteAndDebtor = [](MoneyAtCommitTest& t, const QString& f, const QString& p) {
        t.pay(f, "BO_INC", p + "B", "1000"); // rest 210
        t.pay(f, "Ch_INC", p + "D", "10", {}, "Lei", false, true); // rest 200
    };
    const Pay paidBack = [](MoneyAtCommitTest& t, const QString& f, const QString& p) {
        t.pay(f, "Ch_PL", p + "P", "121"); // the whole -121.00 paid back
    };
    // a card of 150 written by the card window, numbered <invoice>W
    const Pay cardWindow = [](MoneyAtCommitTest& t, const QString& f, const QString&) {
        t.cardThroughWindow(f, f + "W", "150");
    };
    const QString renumberCard = "update doc set nr_doc = nr_doc || 'R' where data_doc = :d and tip_doc = 'CardINC' "
                                 "and nr_doc = :n || 'W'";
    const QString price = "update doc_poz set pret = %1" + kWhere;
    const QString quantity = "update doc_poz set cant = %1" + kWhere;
    const QString cardDoc = "insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, val_mon) "
                            "values (:d, 'CardINC', :n || 'K', 'QIR', 'Client M', 'Lei', 1, %1)";
    const QString cardSettles = "select o_incas_repartizeaza(:d, 'CardINC', :n || 'K', :d, :t, :n, %1, %1, :d, true, "
                                "true)";
    const QString cashDoc = "insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, val_mon) "
                            "values (:d, 'Ch_INC', :n || 'I', 'QIR', 'Client M', 'Lei', 1, 92)";
    const QString cashSettles = "select o_incas_repartizeaza(:d, 'Ch_INC', :n || 'I', :d, :t, :n, 92, 92, :d)";
    const QString over = "ar ramane cu %1 incasat peste valoarea ei, peste cei %2 incasati peste rest inainte de "
                         "modificare: ce s-a incasat peste rest nu permite micsorarea facturii";
    struct Row {
        const char* what;
        const char *cant, *pret; // the invoice's line
        Pay pay;
        QStringList change; // one transaction
        QString says; // "" passes
        const char* rest;
        QStringList saved = {}; // an earlier save, its own transaction, before the change
        QStringList savedThen = {}; // a second earlier save, its own transaction, after `saved`
    };
    const std::vector<Row> rows{
        {"card for the whole invoice, price halved", "1", "100", card("121"), {price.arg("50")},
         over.arg("60,50", "0,00"), "0.00"},
        {"card for the whole invoice, price raised", "1", "100", card("121"), {price.arg("120")}, {}, "24.20"},
        {"card for the whole invoice, its line deleted and written again as two halves", "1", "100", card("121"),
         {"delete from doc_poz" + kWhere,
          "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values (:d, :t, :n, "
          "'Marfa M', 'BUC', 0.5, 100, 21), (:d, :t, :n, 'Marfa M', 'BUC', 0.5, 100, 21)"},
         {}, "0.00"},
        {"meal tickets for the whole invoice, quantity halved", "1", "100",
         [](MoneyAtCommitTest& t, const QString& f, const QString& p) {
             t.pay(f, "B_Masa", p + "M", "121", {}, "Lei", true);
         },
         {quantity.arg("0.5")}, over.arg("60,50", "0,00"), "0.00"},
        {"meal tickets for the whole invoice, quantity raised", "1", "100",
         [](MoneyAtCommitTest& t, const QString& f, const QString& p) {
             t.pay(f, "B_Masa", p + "M", "121", {}, "Lei", true);
         },
         {quantity.arg("1.5")}, {}, "60.50"},
        {"card, then meal tickets past the rest, price halved", "1", "100", cardThenTickets, {price.arg("50")},
         over.arg("108,90", "48,40"), "-48.40"},
        {"card, then meal tickets past the rest, price raised within it", "1", "100", cardThenTickets,
         {price.arg("120")}, {}, "-24.20"},
        {"card of 150 on 121.00, a ban lowered", "1", "100", card("150"), {price.arg("99.99")},
         over.arg("29,01", "29,00"), "-29.00"},
        {"card of 150 on 121.00, a ban raised", "1", "100", card("150"), {price.arg("100.01")}, {}, "-28.99"},
        {"card of 150 on 121.00, a ban raised, then lowered a ban below in another save", "1", "100", card("150"),
         {price.arg("99.99")}, over.arg("29,01", "29,00"), "-28.99", {price.arg("100.01")}},
        {"card of 150 on 121.00, a ban raised, then put back in another save", "1", "100", card("150"),
         {price.arg("100")}, {}, "-29.00", {price.arg("100.01")}},
        {"card of 150 on 121.00, doubled and its rest collected in cash, then put back", "1", "100", card("150"),
         {price.arg("100")}, over.arg("121,00", "29,00"), "0.00", {price.arg("200"), cashDoc, cashSettles}},
        {"card of 150 on 121.00, doubled and its rest collected in cash, then lowered to where the card left it", "1",
         "100", card("150"), {price.arg("176.04")}, {}, "-28.99", {price.arg("200"), cashDoc, cashSettles}},
        // the card's row changed later (its document renumbered) while the
        // invoice is raised past what the card brought keeps what the card
        // took when it was written
        {"card of 150 on 121.00 by the card window, tripled, the card renumbered, then put back", "1", "100",
         cardWindow, {price.arg("100")}, {}, "-29.00", {price.arg("300")}, {renumberCard}},
        {"card of 150 on 121.00 by the card window, tripled, the card renumbered, then lowered a ban below", "1",
         "100", cardWindow, {price.arg("99.99")}, over.arg("29,01", "29,00"), "213.00", {price.arg("300")},
         {renumberCard}},
        {"card of 150 on 121.00 by the card window, tripled and the card renumbered in one save, then put back", "1",
         "100", cardWindow, {price.arg("100")}, {}, "-29.00", {price.arg("300"), renumberCard}},
        {"card of 150 on 121.00 by the card window, tripled, then the card renumbered and the invoice put back in "
         "one save",
         "1", "100", cardWindow, {renumberCard, price.arg("100")}, {}, "-29.00", {price.arg("300")}},
        {"card of 150 on 121.00 by the card window, tripled, then the card renumbered and the invoice lowered a "
         "ban below in one save",
         "1", "100", cardWindow, {renumberCard, price.arg("99.99")}, over.arg("29,01", "29,00"), "213.00",
         {price.arg("300")}},
        {"card of 50, price lowered, then a card of 30 past the rest", "1", "100", card("50"),
         {price.arg("50"), cardDoc.arg("30"), cardSettles.arg("30")}, {}, "-19.50"},
        {"card of 50, price lowered past 0, then a card of 5", "1", "100", card("50"),
         {price.arg("30"), cardDoc.arg("5"), cardSettles.arg("5")}, over.arg("18,70", "5,00"), "71.00"},
        {"card for the whole invoice, price halved and the invoice renumbered", "1", "100", card("121"),
         {price.arg("50"), "update doc set nr_doc = nr_doc || 'X'" + kWhere}, over.arg("60,50", "0,00"), "0.00"},
        {"note of 1,000 and a debtor's 10, price lowered to 500", "1", "1000", noteAndDebtor, {price.arg("500")},
         "ar ramane cu 405,00 incasat peste valoarea ei (valoarea 605,00, incasat 1010,00", "200.00"},
        {"note of 1,000 and a debtor's 10, price lowered to 830 (5.70 under 0)", "1", "1000", noteAndDebtor,
         {price.arg("830")}, over.arg("5,70", "0,00"), "200.00"},
        {"note of 1,000 and a debtor's 10, price lowered to 835 (0.35 over 0)", "1", "1000", noteAndDebtor,
         {price.arg("835")}, {}, "0.35"},
        {"note of 1,000, then a debtor's 250 leaving it out (40.00 under 0)", "1", "1000",
         [](MoneyAtCommitTest& t, const QString& f, const QString& p) { t.pay(f, "BO_INC", p + "B", "1000"); },
         {"insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, val_mon, deb_cred) values "
          "(:d, 'Ch_INC', :n || 'D', 'QIR', 'Client M', 'Lei', 1, 250, 'POPESCU M')",
          "select o_incas_repartizeaza(:d, 'Ch_INC', :n || 'D', :d, :t, :n, 250, 250, :d, false)"},
         {}, "-40.00"},
        {"credit note paid back in full, its line made smaller (-5 to -3)", "-5", "20", paidBack, {quantity.arg("-3")},
         "ar ramane cu 48,40 restituit peste valoarea ei", "0.00"},
        {"credit note paid back in full, its line made larger (-5 to -7)", "-5", "20", paidBack, {quantity.arg("-7")},
         {}, "-48.40"},
    };
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const QString p = QString("K%1").arg(++n);
        const QString nr = header(kDoc, "FactCI", p + "F");
        line(kDoc, "FactCI", nr, r.cant, r.pret);
        r.pay(*this, nr, p);
        EXPECT_EQ(moneyViolations(db()), QStringList()) << "before the change";
        const Params k{{"d", Value(kDoc)}, {"t", Value("FactCI")}, {"n", Value(nr)}};
        if (!r.saved.isEmpty()) ASSERT_EQ(refusalInOne(r.saved, k), std::nullopt) << "the earlier save";
        if (!r.savedThen.isEmpty()) ASSERT_EQ(refusalInOne(r.savedThen, k), std::nullopt) << "the second save";
        if (!r.saved.isEmpty()) EXPECT_EQ(moneyViolations(db()), QStringList()) << "after the earlier saves";
        const QString before = snapshot();
        QString state;
        const std::optional<QString> got = refusalInOne(r.change, k, &state);
        expectVerdict(got, state, r.says.isEmpty() ? QString() : QStringLiteral("QRH01"), r.says, before, nr, r.rest);
    }
}

// What a payment took past the invoice's rest is remembered with it as it
// was written, whatever the road or the text typed for it: only card
// payments, vouchers and settlements through a debtor take anything past
// the rest; a change of the settlement keeps no more than it had nor than
// it brings; a row put on another invoice is counted there.
TEST_F(MoneyAtCommitTest, WhatAPaymentTookPastTheRestIsRememberedAsItWasWritten) {
    using Pay = std::function<void(MoneyAtCommitTest&, const QString& invoice, const QString& p)>;
    // a card of `amount`, after cash of `cash` when given
    const auto card = [](const char* amount, const char* cash = nullptr) -> Pay {
        return [amount, cash](MoneyAtCommitTest& t, const QString& f, const QString& p) {
            if (cash) t.pay(f, "Ch_INC", p + "I", cash);
            t.pay(f, "CardINC", p + "C", amount, {}, "Lei", true);
        };
    };
    const QString rows = "select string_agg(tip_doc_fin || '=' || trim_scale(val_com_peste_rest), ' ' "
                         "order by tip_doc_fin, nr_doc_fin) from doc_fin where nr_doc_com = :n";
    struct Row {
        const char* what;
        const char* pret; // of the invoice's one line (1 x pret + VAT)
        Pay pay;
        QString change; // afterwards, statements apart by "; ", on :n (the invoice), :o (an empty invoice of the
                        // client) and :c (the card of the rows that name it)
        const char* remembered; // the invoice's settlements after both
    };
    const std::vector<Row> table{
        {"card of 150 on 121.00", "100", card("150"), {}, "CardINC=29"},
        {"cash 100, then a card of 50", "100", card("50", "100"), {}, "CardINC=29 Ch_INC=0"},
        {"a card for the whole invoice, then meal tickets on it",
         "100",
         [](MoneyAtCommitTest& t, const QString& f, const QString& p) {
             t.pay(f, "CardINC", p + "C", "121", {}, "Lei", true);
             t.pay(f, "B_Masa", p + "M", "48.40", {}, "Lei", true);
         },
         {},
         "B_Masa=48.4 CardINC=0"},
        {"a note of 1,000, then a debtor's 250 leaving it out",
         "1000",
         [](MoneyAtCommitTest& t, const QString& f, const QString& p) {
             t.pay(f, "BO_INC", p + "B", "1000");
             t.pay(f, "Ch_INC", p + "D", "250", {}, "Lei", false, true);
         },
         {},
         "BO_INC=0 Ch_INC=40"},
        {"card of 150, its remembered amount typed", "100", card("150"),
         "update doc_fin set val_com_peste_rest = 1000 where nr_doc_com = :n", "CardINC=29"},
        {"cash 100, its remembered amount typed", "100",
         [](MoneyAtCommitTest& t, const QString& f, const QString& p) { t.pay(f, "Ch_INC", p + "I", "100"); },
         "update doc_fin set val_com_peste_rest = 50 where nr_doc_com = :n", "Ch_INC=0"},
        {"card of 150, written with a remembered amount of its own",
         "100",
         [](MoneyAtCommitTest& t, const QString& f, const QString& p) {
             t.header(kDoc, "CardINC", p + "C");
             t.exec("update doc set val_mon = 10 where tip_doc = 'CardINC' and nr_doc = :c", {{"c", Value(p + "C")}});
             t.exec("insert into doc_fin (data_doc_com, tip_doc_com, nr_doc_com, data_doc_fin, tip_doc_fin, "
                    "nr_doc_fin, val_fin, val_com, data_repartizare, val_com_peste_rest) values (:d, 'FactCI', :f, :d, "
                    "'CardINC', :c, 10, 10, :d, 500)",
                    {{"d", Value(kDoc)}, {"f", Value(f)}, {"c", Value(p + "C")}});
         },
         {},
         "CardINC=0"},
        {"card of 150, its settlement lowered to 10", "100", card("150"),
         "update doc_fin set val_com = 10, val_fin = 10 where nr_doc_com = :n", "CardINC=0"},
        {"cash 100 and a card of 50, the card's settlement lowered to 30", "100", card("50", "100"),
         "update doc_fin set val_com = 30, val_fin = 30 where tip_doc_fin = 'CardINC' and nr_doc_com = :n",
         "CardINC=9 Ch_INC=0"},
        {"card of 150, kept as a guarantee", "100", card("150"),
         "update doc_fin set da_nu_garantie = true where nr_doc_com = :n", "CardINC=0"},
        {"card of 150, the invoice renumbered", "100", card("150"),
         "update doc set nr_doc = :o || 'X' where tip_doc = 'FactCI' and nr_doc = :n", ""},
        {"cash 100 and a card of 100, the card put on another invoice of 121.00", "100", card("100", "100"),
         "update doc_fin set nr_doc_com = :o where tip_doc_fin = 'CardINC' and nr_doc_com = :n", "Ch_INC=0"},
        // a later change of the card's row (its document renumbered, its
        // invoice raised meanwhile) keeps what it took as it was written
        {"card of 150 by the card window, the invoice tripled, the card renumbered", "100",
         [](MoneyAtCommitTest& t, const QString& f, const QString& p) { t.cardThroughWindow(f, p + "C", "150"); },
         "update doc_poz set pret = 300 where data_doc = :d and tip_doc = 'FactCI' and nr_doc = :n; "
         "update doc set nr_doc = nr_doc || 'R' where data_doc = :d and tip_doc = 'CardINC' and nr_doc = :c",
         "CardINC=29"},
        {"card of 150 by the card window, the invoice tripled, the card's settlement moved to another date", "100",
         [](MoneyAtCommitTest& t, const QString& f, const QString& p) { t.cardThroughWindow(f, p + "C", "150"); },
         "update doc_poz set pret = 300 where data_doc = :d and tip_doc = 'FactCI' and nr_doc = :n; "
         "update doc_fin set data_repartizare = data_repartizare + 1 where nr_doc_com = :n",
         "CardINC=29"},
    };
    int n = 0;
    for (const Row& r : table) {
        SCOPED_TRACE(r.what);
        const QString p = QString("M%1").arg(++n);
        const QString nr = header(kDoc, "FactCI", p + "F");
        line(kDoc, "FactCI", nr, "1", r.pret);
        const QString other = header(kDoc, "FactCI", p + "G");
        line(kDoc, "FactCI", other, "1", "100");
        r.pay(*this, nr, p);
        const Params k{{"d", Value(kDoc)}, {"n", Value(nr)}, {"o", Value(other)}, {"c", Value(p + "C")}};
        for (const QString& change : r.change.split("; ", Qt::SkipEmptyParts))
            EXPECT_EQ(refusal(change, k), std::nullopt);
        EXPECT_EQ(text(rows, k), r.remembered);
        EXPECT_EQ(moneyViolations(db()), QStringList());
    }
    // the renumbered invoice keeps what its card took; the card put on another invoice took nothing past its rest
    EXPECT_EQ(text(rows, {{"n", Value("M11GX")}}), "CardINC=29");
    EXPECT_EQ(text(rows, {{"n", Value("M12G")}}), "CardINC=0");
}

// Two cards on one invoice of 121.00 at once: the second waits for the
// first's lock on the invoice, then remembers what it took past the rest the
// first left (99 of its 110, not nothing), so the invoice put back after a
// raise comes back to -99.00 and a ban lower is refused.
TEST_F(MoneyAtCommitTest, TwoCardsAtOnceTheSecondRemembersWhatItTookPastTheFirst) {
    const QString nr = header(kDoc, "FactCI", "RCF");
    line(kDoc, "FactCI", nr, "1", "100");
    const QString card = "insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, val_mon) "
                         "values ('2026-11-05', 'CardINC', '%1', 'QIR', 'Client M', 'Lei', 1, %2); "
                         "select o_incas_repartizeaza('2026-11-05', 'CardINC', '%1', '2026-11-05', 'FactCI', 'RCF', "
                         "%2, %2, '2026-11-05', true, true);";
    const Second second = secondWhileFirstHeld(card.arg("RC1", "110"), card.arg("RC2", "110"));
    EXPECT_EQ(second.refusal, std::nullopt);
    EXPECT_TRUE(second.waited) << "the second session did not wait for the first";
    EXPECT_EQ(text("select string_agg(nr_doc_fin || '=' || trim_scale(val_com_peste_rest), ' ' order by nr_doc_fin) "
                   "from doc_fin where nr_doc_com = 'RCF'"),
              "RC1=0 RC2=99");
    EXPECT_EQ(rest(nr), "-99.00");
    const QString price = "update doc_poz set pret = %1 where tip_doc = 'FactCI' and nr_doc = 'RCF'";
    EXPECT_EQ(refusal(price.arg("101")), std::nullopt);
    EXPECT_EQ(refusal(price.arg("100")), std::nullopt);
    EXPECT_EQ(rest(nr), "-99.00");
    const std::optional<QString> lower = refusal(price.arg("99.99"));
    ASSERT_TRUE(lower.has_value()) << "lowered past where the cards left it";
    EXPECT_TRUE(lower->contains("ar ramane cu 99,01 incasat peste valoarea ei, peste cei 99,00 incasati peste rest"))
        << lower->toStdString();
    EXPECT_EQ(rest(nr), "-99.00");
    EXPECT_EQ(ledgerViolations(db()), QStringList());
    EXPECT_EQ(moneyViolations(db()), QStringList());
}

// The money ledger reads what may be taken past the rest from the tables:
// a card-paid invoice whose cash alone passes what it owes, or a note left
// out by more than the debtor settled, shows; the same rest within what the
// card or the debtor brought does not. Written with the guards off, in a
// transaction rolled back.
TEST_F(MoneyAtCommitTest, TheMoneyLedgerShowsARestBelowWhatWasTakenPastIt) {
    using Pay = std::function<void(MoneyAtCommitTest&, const QString&, const QString&)>;
    struct Row {
        const char* what;
        const char* pret; // of the invoice's one line
        Pay pay;
        const char* lowered; // its price afterwards, the guards off
        QString shows; // "" nothing
    };
    const std::vector<Row> rows{
        {"cash 100 and a card of 21, lowered to 60.50", "100",
         [](MoneyAtCommitTest& t, const QString& f, const QString& p) {
             t.pay(f, "Ch_INC", p + "I", "100");
             t.pay(f, "CardINC", p + "C", "21", {}, "Lei", true);
         },
         "50", "rest -60.50 sub 0, dincolo de 21 incasat peste rest"},
        {"cash 60 and a card of 61, lowered to 60.50", "100",
         [](MoneyAtCommitTest& t, const QString& f, const QString& p) {
             t.pay(f, "Ch_INC", p + "I", "60");
             t.pay(f, "CardINC", p + "C", "61", {}, "Lei", true);
         },
         "50", {}},
        {"note of 1,000 and a debtor's 10, lowered to 605", "1000",
         [](MoneyAtCommitTest& t, const QString& f, const QString& p) {
             t.pay(f, "BO_INC", p + "B", "1000");
             t.pay(f, "Ch_INC", p + "D", "10", {}, "Lei", false, true);
         },
         "500", "rest -405.00 sub 0, dincolo de 10 incasat peste rest"},
        {"note of 1,000 and a debtor's 250, lowered to 1,089", "1000",
         [](MoneyAtCommitTest& t, const QString& f, const QString& p) {
             t.pay(f, "BO_INC", p + "B", "1000");
             t.pay(f, "Ch_INC", p + "D", "250", {}, "Lei", false, true);
         },
         "900", {}},
    };
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const QString p = QString("L%1").arg(++n);
        const QString nr = header(kDoc, "FactCI", p + "F");
        line(kDoc, "FactCI", nr, "1", r.pret);
        r.pay(*this, nr, p);
        ASSERT_EQ(moneyViolations(db()), QStringList());
        db().execCommand("begin");
        exec("alter table doc_poz disable trigger user");
        exec("update doc_poz set pret = :p::numeric where tip_doc = 'FactCI' and nr_doc = :n",
             {{"p", Value(r.lowered)}, {"n", Value(nr)}});
        const QStringList got = moneyViolations(db());
        db().execCommand("rollback");
        if (r.shows.isEmpty())
            EXPECT_EQ(got, QStringList());
        else
            EXPECT_EQ(got, QStringList{"factura FactCI " + nr + ": " + r.shows});
    }
    EXPECT_EQ(moneyViolations(db()), QStringList());
}

// Two operators: a change of the invoice (or the note) held open in one
// session while the other writes what depends on it; the second is seen
// waiting for the lock, and the pair ends with one refusal and nothing of
// the refused one written.
struct Race {
    const char* what;
    const char* setup;  // the scene
    const char* first;  // held open, then committed
    const char* second; // written meanwhile (one transaction)
    const char* says;   // the second's refusal
    const char* kept;   // what is stored after both, as one text
    const char* expect; // ... which is this
};

const char* kInvoice = R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel)
values ('2026-11-05', 'FactCI', 'RF1', 'QIR', 'Client M', 'Lei', 1, 'Intern');
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva)
values ('2026-11-05', 'FactCI', 'RF1', 'Marfa M', 'BUC', 1, 100, 21);
)";
const char* kCollection = R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, val_mon)
values ('2026-11-05', 'Ch_INC', 'RI1', 'QIR', 'Client M', 'Lei', 1, 100);
select o_incas_repartizeaza('2026-11-05', 'Ch_INC', 'RI1', '2026-11-05', 'FactCI', 'RF1', 100, 100, '2026-11-05');
)";
const char* kCurrency = "update doc set moneda = 'EUR', curs = 4.97 where tip_doc = 'FactCI' and nr_doc = 'RF1'";
// a receipt at the EUR desk computed for the invoice in lei: 10 EUR settling 49.70 lei
const char* kEurReceipt = R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, val_mon)
values ('2026-11-05', 'Ch_INC', 'RI1', 'QIR', 'Client M', 'EUR', 4.97, 10);
select o_incas_repartizeaza('2026-11-05', 'Ch_INC', 'RI1', '2026-11-05', 'FactCI', 'RF1', 10, 49.70, '2026-11-05');
)";
const char* kEurReceiptStraight = R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, val_mon)
values ('2026-11-05', 'Ch_INC', 'RI1', 'QIR', 'Client M', 'EUR', 4.97, 10);
insert into doc_fin (data_doc_com, tip_doc_com, nr_doc_com, data_doc_fin, tip_doc_fin, nr_doc_fin, val_fin, val_com,
                     data_repartizare)
values ('2026-11-05', 'FactCI', 'RF1', '2026-11-05', 'Ch_INC', 'RI1', 10, 49.70, '2026-11-05');
)";
const char* kNoteScene = R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, magazie_sursa, moneda, curs, tip_doc_fel)
values ('2026-11-04', 'AVZ_C', 'RV1', 'QIR', 'Client M', 'M1', 'Lei', 1, 'Urmeaza factura');
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva)
values ('2026-11-04', 'AVZ_C', 'RV1', 'Marfa M', 'BUC', 1, 10, 21);
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel)
values ('2026-11-06', 'FactCI', 'RF2', 'QIR', 'Client M', 'Lei', 1, 'Intern');
)";
const char* kNotePartner = "update doc set partener = 'Alt client M' where tip_doc = 'AVZ_C' and nr_doc = 'RV1'";
const char* kInvoicing = "select o_gen_factci_din_avz_c('2026-11-06', 'FactCI', 'RF2', '2026-11-04', 'AVZ_C', 'RV1')";

const char* kInvoiceState = "select concat_ws(' ', d.moneda, d.val_mon_inc, (select count(*) from doc_fin f where "
                            "f.nr_doc_com = 'RF1'), (select count(*) from doc x where x.tip_doc = 'Ch_INC' and "
                            "x.nr_doc = 'RI1')) from doc d where d.tip_doc = 'FactCI' and d.nr_doc = 'RF1'";
const char* kNoteState = "select concat_ws(' ', v.partener, (select count(*) from doc_poz p where p.nr_doc = 'RF2'), "
                         "(select count(*) from doc_creare c where c.nr_doc = 'RF2')) from doc v "
                         "where v.tip_doc = 'AVZ_C' and v.nr_doc = 'RV1'";

class MoneyRaceTest : public MoneyAtCommitTest, public ::testing::WithParamInterface<Race> {};

TEST_P(MoneyRaceTest, TheSecondWaitsForTheFirstThenIsRefused) {
    const Race& r = GetParam();
    db().execScript(r.setup);
    const Second second = secondWhileFirstHeld(r.first, r.second);
    EXPECT_TRUE(second.waited) << "the second session did not wait for the first";
    ASSERT_TRUE(second.refusal.has_value()) << "both committed";
    EXPECT_TRUE(second.refusal->contains(r.says)) << second.refusal->toStdString();
    EXPECT_TRUE(second.state.startsWith("QR")) << second.state.toStdString();
    EXPECT_EQ(text(r.kept), r.expect);
    EXPECT_EQ(ledgerViolations(db()), QStringList());
    EXPECT_EQ(moneyViolations(db()), QStringList());
}

const Race kRaces[] = {
    {"CurrencyChangedThenACollectionInTheOldOne", kInvoice, kCurrency, kCollection, "neschimbata la curs",
     kInvoiceState, "EUR 0.0000 0 0"},
    {"CollectionThenTheCurrencyChanged", kInvoice, kCollection, kCurrency, "moneda nu se mai modifica",
     kInvoiceState, "Lei 100.0000 1 1"},
    {"CurrencyChangedThenAReceiptInItComputedForTheOldOne", kInvoice, kCurrency, kEurReceipt,
     "sunt amandoua in EUR: echivalentul in moneda facturii (49,70) este suma incasata (10,00)!", kInvoiceState,
     "EUR 0.0000 0 0"},
    {"CurrencyChangedThenAReceiptInItWrittenStraight", kInvoice, kCurrency, kEurReceiptStraight,
     "sunt amandoua in EUR: echivalentul in moneda facturii (49,70) este suma incasata (10,00)!", kInvoiceState,
     "EUR 0.0000 0 0"},
    {"AReceiptInEurThenTheCurrencyChanged", kInvoice, kEurReceipt, kCurrency, "moneda nu se mai modifica",
     kInvoiceState, "Lei 49.7000 1 1"},
    {"NotePartnerChangedThenItsInvoicing", kNoteScene, kNotePartner, kInvoicing,
     "este al partenerului Alt client M", kNoteState, "Alt client M 0 0"},
    {"InvoicingThenTheNotePartnerChanged", kNoteScene, kInvoicing, kNotePartner, "partenerul nu se mai modifica",
     kNoteState, "Client M 1 1"},
};

INSTANTIATE_TEST_SUITE_P(Races, MoneyRaceTest, ::testing::ValuesIn(kRaces),
                         [](const ::testing::TestParamInfo<Race>& i) { return std::string(i.param.what); });

} // namespace
