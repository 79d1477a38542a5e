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
insert into partener (partener) values ('Client M'), ('Alt client M') on conflict do nothing;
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
    auto first = newConnection();
    auto second = newConnection();
    const int secondPid = backendPid(*second);
    first->execCommand("begin");
    first->execScript(r.first);
    SessionThread other([&] {
        second->execCommand("begin");
        try {
            second->execScript(r.second);
            second->execCommand("commit");
        } catch (const DbError&) {
            second->execCommand("rollback");
            throw;
        }
    });
    const bool waited = waitsForLock(db(), secondPid, other.finished());
    first->execCommand("commit");
    const std::optional<QString> refusal = other.join();
    EXPECT_TRUE(waited) << "the second session did not wait for the first";
    ASSERT_TRUE(refusal.has_value()) << "both committed";
    EXPECT_TRUE(refusal->contains(r.says)) << refusal->toStdString();
    EXPECT_TRUE(other.state().startsWith("QR")) << other.state().toStdString();
    EXPECT_EQ(text(r.kept), r.expect);
    EXPECT_EQ(ledgerViolations(db()), QStringList());
    EXPECT_EQ(moneyViolations(db()), QStringList());
}

const Race kRaces[] = {
    {"CurrencyChangedThenACollectionInTheOldOne", kInvoice, kCurrency, kCollection, "neschimbata la curs",
     kInvoiceState, "EUR 0.0000 0 0"},
    {"CollectionThenTheCurrencyChanged", kInvoice, kCollection, kCurrency, "moneda nu se mai modifica",
     kInvoiceState, "Lei 100.0000 1 1"},
    {"NotePartnerChangedThenItsInvoicing", kNoteScene, kNotePartner, kInvoicing,
     "este al partenerului Alt client M", kNoteState, "Alt client M 0 0"},
    {"InvoicingThenTheNotePartnerChanged", kNoteScene, kInvoicing, kNotePartner, "partenerul nu se mai modifica",
     kNoteState, "Client M 1 1"},
};

INSTANTIATE_TEST_SUITE_P(Races, MoneyRaceTest, ::testing::ValuesIn(kRaces),
                         [](const ::testing::TestParamInfo<Race>& i) { return std::string(i.param.what); });

} // namespace
