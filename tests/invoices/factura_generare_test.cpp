// Invoice lines from source documents and from a spreadsheet: each way of
// generation as a table (sources -> lines and totals), run twice to show it
// generates once, then undone back to exactly what was there; contracts with
// their rates; the spreadsheet import with good and broken sheets; the
// editor's menu path. Every test ends with the ledger check (DocDbTest).
#include "documents/DocFixture.h"
#include "invoices/EFactura.h"
#include "invoices/EFacturaDb.h"
#include "invoices/FacturaGenerare.h"
#include "invoices/FacturaWindows.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "invoices/SeriiProduse.h"
#include "stock/FrmImportDocPozBC.h"
#include "app/door/keys/StockKeys.h"
#include "support/EInvoiceCheck.h"
#include "support/MoneyLedger.h"
#include "support/OperatorSteps.h"
#include "support/WindowFixture.h"
#include "core/grid/GridWidget.h"
#include <QApplication>
#include <QDateEdit>
#include <QTreeView>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <functional>

using namespace qir;
using namespace qir::test;

namespace {

const QDate kFact(2026, 11, 20);

class GenerareDbTest : public DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        db().execScript(R"(
insert into articol (articol, um, proc_tva, pret_vanz_lei, cod_art, articol_gar_sgr, nr_articole_gar_sgr,
                     conts_venit, conta_venit)
values ('Gen SGR', 'BUC', 0, 0.50, 'SGR', null, null, '707', '707'),
       ('Gen A', 'BUC', 19, 10, 'CA', null, null, '707', '707'),
       ('Gen B', 'BUC', 9, 5, 'CB', null, null, '707', '707'),
       ('Gen Sticla', 'BUC', 19, 4, 'CS', 'Gen SGR', 2, '707', '707')
on conflict do nothing;
insert into partener (partener) values ('Client Gen'), ('Alt Client') on conflict do nothing;
insert into loc (loc) values ('CI1'), ('L1') on conflict do nothing;
)");
        note("N1", "2026-11-03", "Client Gen", {{"Gen A", "2", "10", "L1"}, {"Gen B", "1", "5", ""}}, "CI1");
        note("N2", "2026-11-04", "Client Gen", {{"Gen A", "3", "10", "L1"}, {"Gen A", "1", "12", "L1"}}, "");
        note("N3", "2026-11-05", "Alt Client", {{"Gen A", "7", "10", ""}}, "");
        note("N4", "2026-11-06", "Client Gen", {{"Gen B", "9", "5", ""}}, "");
        db().execCommand("update doc set data_anulare = '2026-11-07' where tip_doc = 'AVZ_C' and nr_doc = 'N4'");
    }
    struct L {
        const char *articol, *cant, *pret, *loc;
    };
    void note(const QString& nr, const QString& data, const QString& partener, const QList<L>& lines,
              const QString& comInt) {
        db().execCommand(
            "insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel, loc) "
            "values (:d, 'AVZ_C', :nr, qir_emitent(), :p, 'Lei', 1, 'Urmeaza factura', nullif(:ci, ''))",
            {{"d", Value(QDate::fromString(data, Qt::ISODate))},
             {"nr", Value(nr)},
             {"p", Value(partener)},
             {"ci", Value(comInt)}});
        for (const L& l : lines)
            db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva, loc) "
                             "select :d, 'AVZ_C', :nr, a.articol, a.um, :c::numeric, :p::numeric, a.proc_tva, "
                             "nullif(:loc, '') from articol a where a.articol = :a",
                             {{"d", Value(QDate::fromString(data, Qt::ISODate))},
                              {"nr", Value(nr)},
                              {"a", Value(l.articol)},
                              {"c", Value(l.cant)},
                              {"p", Value(l.pret)},
                              {"loc", Value(l.loc)}});
    }
    QString invoice(const QString& nr, const QString& moneda = "Lei", const QString& curs = "1") {
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel) "
                         "values (:d, 'FactCI', :nr, qir_emitent(), 'Client Gen', :m, :c::numeric, 'Intern')",
                         {{"d", Value(kFact)}, {"nr", Value(nr)}, {"m", Value(moneda)}, {"c", Value(curs)}});
        return nr;
    }
    // "articol cant pret <- note" per line, in line order
    QStringList lines(const QString& nr) {
        QStringList out;
        const Result r =
            db().exec("select articol || ' ' || trim_scale(cant)::text || ' ' || trim_scale(pret)::text || "
                      "coalesce(' <- ' || nr_doc_initial, '') from doc_poz "
                      "where data_doc = :d and tip_doc = 'FactCI' and nr_doc = :nr order by scv",
                      {{"d", Value(kFact)}, {"nr", Value(nr)}});
        for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asString();
        return out;
    }
    QString total(const QString& nr) { return head("2026-11-20", "FactCI", nr, "val_mon"); }
    // The invoice as stored: its lines and its header without the change stamps.
    QString snapshot(const QString& nr) {
        const Params k{{"d", Value(kFact)}, {"nr", Value(nr)}};
        return db()
            .scalar("select (select to_jsonb(d) - 'ultima_modif_data' - 'ultima_modif_emitent' from doc d "
                    "where data_doc = :d and tip_doc = 'FactCI' and nr_doc = :nr)::text || "
                    "coalesce((select string_agg(to_jsonb(p)::text, '|' order by scv) from doc_poz p "
                    "where data_doc = :d and tip_doc = 'FactCI' and nr_doc = :nr), '') || "
                    "(select count(*) from doc_creare where data_doc = :d and tip_doc = 'FactCI' and nr_doc = :nr)",
                    k)
            .asString();
    }
    QString run(const QString& sql, const QString& nr) {
        try {
            db().exec(sql, {{"d", Value(kFact)}, {"nr", Value(nr)}});
            return {};
        } catch (const DbError& e) {
            return e.message();
        }
    }
    static QString surse(const QStringList& notes) {
        QStringList o;
        for (const QString& n : notes) {
            const QString data = n == "N1"   ? "2026-11-03"
                                 : n == "N2" ? "2026-11-04"
                                 : n == "N3" ? "2026-11-05"
                                             : "2026-11-06";
            o << QString(R"({"data_doc":"%1","tip_doc":"AVZ_C","nr_doc":"%2"})").arg(data, n);
        }
        return "'[" + o.join(',') + "]'";
    }
};

TEST_F(GenerareDbTest, EveryWayFromDeliveryNotesGeneratesOnceAndIsUndoneExactly) {
    struct Case {
        const char* name;
        QString call; // the generation, :d / :nr = the invoice
        QStringList want; // its lines
        const char* valMon; // the invoice's total
        QString second; // the refusal of the same click again (empty: it runs and adds nothing)
    };
    const QString cum = "select o_gen_factura_din_surse(:d, 'FactCI', :nr, 'cumulat', " + surse({"N1", "N2"}) + ")";
    const QString sep = "select o_gen_factura_din_surse(:d, 'FactCI', :nr, 'separat', " + surse({"N1", "N2"}) + ")";
    const QStringList separate{"Gen A 2 10 <- N1", "Gen B 1 5 <- N1", "Gen A 3 10 <- N2", "Gen A 1 12 <- N2"};
    const std::vector<Case> cases{
        // cumulated per article, price, location: 2 + 3 of Gen A at 10 in L1 are one line
        {"cumulat",
         cum,
         {"Gen A 5 10 <- N1", "Gen B 1 5 <- N1", "Gen A 1 12 <- N2"},
         "79.2300",
         "Factura are deja pozitii!"},
        {"separat", sep, separate, "79.2300", {}},
        {"un aviz",
         "select o_gen_factci_din_avz_c(:d, 'FactCI', :nr, '2026-11-04', 'AVZ_C', 'N2')",
         {"Gen A 3 10 <- N2", "Gen A 1 12 <- N2"},
         "49.9800",
         "Nu exista pozitii nefacturate pentru documentul solicitat"},
        // the partner's notes to invoice: not the other partner's N3, not the cancelled N4
        {"automat", "select o_gen_generare_automata_poz_factci_din_avizec(:d, 'FactCI', :nr)", separate, "79.2300",
         "Factura are deja pozitii!"},
    };
    int i = 0;
    for (const Case& c : cases) {
        const QString nr = invoice(QString("G%1").arg(++i));
        const QString before = snapshot(nr);
        ASSERT_EQ(run(c.call, nr), QString()) << c.name;
        EXPECT_EQ(lines(nr), c.want) << c.name;
        EXPECT_EQ(total(nr), c.valMon) << c.name;
        EXPECT_EQ(run(c.call, nr), c.second) << c.name;
        EXPECT_EQ(lines(nr), c.want) << c.name << ": twice the same click generates once";
        EXPECT_EQ(total(nr), c.valMon) << c.name;
        // the notes are invoiced: nothing left of them, not offered again
        EXPECT_EQ(count("select count(*) from o_gen_doc_sursa('2026-11-20', 'FactCI', '" + nr + "', 'AVZ_C')"),
                  c.name == QString("un aviz") ? 1 : 0)
            << c.name;
        ASSERT_EQ(run("select o_gen_anulare_generare_factura(:d, 'FactCI', :nr)", nr), QString()) << c.name;
        EXPECT_EQ(snapshot(nr), before) << c.name << ": the undo restores the invoice exactly";
    }
}

TEST_F(GenerareDbTest, UndoKeepsTypedLinesAndRefusesStockOrNoLinks) {
    const QString nr = invoice("U1");
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                     "values (:d, 'FactCI', 'U1', 'Gen B', 'BUC', 4, 5.5, 9)",
                     {{"d", Value(kFact)}});
    EXPECT_EQ(run("select o_gen_anulare_generare_factura(:d, 'FactCI', :nr)", nr),
              "Pozitiile acestei facturi nu au fost create prin generare");
    const QString before = snapshot(nr);
    // one note onto an invoice with a typed line; a bottle brings its deposit lines
    note("N5", "2026-11-08", "Client Gen", {{"Gen Sticla", "3", "4", ""}}, "");
    ASSERT_EQ(run("select o_gen_factura_din_surse(:d, 'FactCI', :nr, 'separat', "
                  "'[{\"data_doc\":\"2026-11-08\",\"tip_doc\":\"AVZ_C\",\"nr_doc\":\"N5\"}]')",
                  nr),
              QString());
    EXPECT_EQ(lines(nr), (QStringList{"Gen B 4 5.5", "Gen Sticla 3 4 <- N5", "Gen SGR 6 0.5"}));
    // another invoice cannot take the same note
    invoice("U2");
    EXPECT_EQ(run("select o_gen_generare_factce_din_avz_c('2026-11-08', 'AVZ_C', 'N5', :d, 'FactCI', :nr)", "U2"),
              "Documentul AVZ_C N5 din 08.11.2026 este deja facturat in U1!");
    // operated in stock: refused, nothing changes
    db().execScript("begin; select set_config('qir.stoc_operare', 'da', true); "
                    "update doc set data_stoc = '2026-11-20' where tip_doc = 'FactCI' and nr_doc = 'U1'; commit;");
    EXPECT_EQ(run("select o_gen_anulare_generare_factura(:d, 'FactCI', :nr)", nr),
              "Anulati operarea in stoc a facturii client!");
    db().execScript("begin; select set_config('qir.stoc_operare', 'da', true); "
                    "update doc set data_stoc = null where tip_doc = 'FactCI' and nr_doc = 'U1'; commit;");
    ASSERT_EQ(run("select o_gen_anulare_generare_factura(:d, 'FactCI', :nr)", nr), QString());
    EXPECT_EQ(snapshot(nr), before);
}

// A cancelled invoice no longer counts against its delivery note: the note's
// rest to invoice comes back whole, and every way of generation takes it again.
TEST_F(GenerareDbTest, CancelledInvoiceGivesTheNotesRestBack) {
    auto rest = [&](const QString& note) {
        return db()
            .scalar("select coalesce(trim_scale(cant_rest_de_livrat)::text, '-') from view_avzc_cant_rest_de_livrat "
                    "where tip_cmd = 'AVZ_C' and nr_cmd = :n",
                    {{"n", Value(note)}})
            .asString();
    };
    struct Case {
        const char* name;
        QString call;
    };
    const std::vector<Case> cases{
        {"un aviz", "select o_gen_factci_din_avz_c(:d, 'FactCI', :nr, '2026-11-04', 'AVZ_C', 'N2')"},
        {"separat", "select o_gen_factura_din_surse(:d, 'FactCI', :nr, 'separat', " + surse({"N2"}) + ")"},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString first = invoice(QString("C%1").arg(++i));
        ASSERT_EQ(run(c.call, first), QString());
        EXPECT_EQ(rest("N2"), "0");
        const QString second = invoice(QString("C%1").arg(++i));
        EXPECT_NE(run(c.call, second), QString()); // nothing left while the first invoice stands
        EXPECT_TRUE(lines(second).isEmpty());
        db().execCommand("update doc set data_anulare = localtimestamp where tip_doc = 'FactCI' and nr_doc = :n",
                         {{"n", Value(first)}});
        EXPECT_EQ(rest("N2"), "4");
        ASSERT_EQ(run(c.call, second), QString());
        EXPECT_EQ(lines(second), (QStringList{"Gen A 3 10 <- N2", "Gen A 1 12 <- N2"}));
        EXPECT_EQ(rest("N2"), "0");
        // the second invoice cancelled too, for the next way
        db().execCommand("update doc set data_anulare = localtimestamp where tip_doc = 'FactCI' and nr_doc = :n",
                         {{"n", Value(second)}});
    }
}

TEST_F(GenerareDbTest, WorkPointFromTheNotes) {
    db().execScript("insert into partener_punct_lucru (partener, partener_punct_lucru) values ('Client Gen', 'PL1'), "
                    "('Client Gen', 'PL2') on conflict do nothing; "
                    "update doc set partener_punct_lucru = 'PL1' where tip_doc = 'AVZ_C' and nr_doc in ('N1', 'N2');");
    const QString nr = invoice("P1");
    ASSERT_EQ(run("select o_gen_factura_din_surse(:d, 'FactCI', :nr, 'cumulat', " + surse({"N1", "N2"}) + ")", nr),
              QString());
    EXPECT_EQ(db().scalar("select ppartener_punct_lucru from o_genereaza_plp_din_aviz('2026-11-20', 'FactCI', 'P1')")
                  .asString(),
              "PL1");
    EXPECT_EQ(head("2026-11-20", "FactCI", nr, "partener_punct_lucru"), "PL1");
    db().execCommand("update doc set partener_punct_lucru = 'PL2' where tip_doc = 'AVZ_C' and nr_doc = 'N2'");
    EXPECT_EQ(db().scalar("select ppartener_punct_lucru from o_genereaza_plp_din_aviz('2026-11-20', 'FactCI', 'P1')")
                  .asString(),
              "MULTI");
    EXPECT_EQ(head("2026-11-20", "FactCI", nr, "partener_punct_lucru"), "PL1");
}

TEST_F(GenerareDbTest, ContractLinesAtTheContractCurrencyRate) {
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs) values
  ('2026-10-01', 'Contr_C', 'CE1', qir_emitent(), 'Client Gen', 'EUR', 5),
  ('2026-10-01', 'Contr_C', 'CE2', qir_emitent(), 'Client Gen', 'EUR', 5),
  ('2026-10-01', 'Contr_C', 'CL1', qir_emitent(), 'Client Gen', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values
  ('2026-10-01', 'Contr_C', 'CE1', 'Gen A', 'BUC', 2, 3.5, 19),
  ('2026-10-01', 'Contr_C', 'CE1', 'Gen B', 'BUC', 1, null, null),
  ('2026-10-01', 'Contr_C', 'CE2', 'Gen A', 'BUC', 2, 3.5, 19),
  ('2026-10-01', 'Contr_C', 'CE2', 'Gen B', 'BUC', 1, null, null),
  ('2026-10-01', 'Contr_C', 'CL1', 'Gen A', 'BUC', 4, 10, 19);
)");
    struct Case {
        const char *nr, *moneda, *curs, *cursRef, *contract;
        QStringList want;
        const char* pretLei;
    };
    const std::vector<Case> cases{
        // a lei invoice of a EUR contract: price x curs_ref; a missing price counts as 1, the article's VAT
        {"K1", "Lei", "1", "4.9", "CE1", {"Gen A 2 17.15 <- CE1", "Gen B 1 4.9 <- CE1"}, "17.15"},
        // a EUR invoice of the EUR contract keeps the contract's prices; lei prices at the invoice's rate
        {"K2", "EUR", "5.1", "", "CE2", {"Gen A 2 3.5 <- CE2", "Gen B 1 1 <- CE2"}, "17.85"},
        // lei into lei
        {"K3", "Lei", "1", "", "CL1", {"Gen A 4 10 <- CL1"}, "10"},
    };
    for (const Case& c : cases) {
        invoice(c.nr, c.moneda, c.curs);
        db().execCommand("update doc set data_doc_baza = '2026-10-01', tip_doc_baza = 'Contr_C', nr_doc_baza = :c, "
                         "curs_ref = nullif(:r, '')::numeric where tip_doc = 'FactCI' and nr_doc = :nr",
                         {{"c", Value(c.contract)}, {"r", Value(c.cursRef)}, {"nr", Value(c.nr)}});
        ASSERT_EQ(run("select o_gen_fact_din_contract(:d, 'FactCI', :nr)", c.nr), QString()) << c.nr;
        EXPECT_EQ(lines(c.nr), c.want) << c.nr;
        EXPECT_EQ(db().scalar("select trim_scale(pret_vanz_lei_initial)::text from doc_poz where tip_doc = 'FactCI' "
                              "and nr_doc = :nr and scv = 1",
                              {{"nr", Value(c.nr)}})
                      .asString(),
                  c.pretLei)
            << c.nr;
    }
    // the rest is taken: a second lei invoice of CL1 finds nothing; an invoice with lines is refused first
    invoice("K4");
    db().execCommand("update doc set data_doc_baza = '2026-10-01', tip_doc_baza = 'Contr_C', nr_doc_baza = 'CL1' "
                     "where tip_doc = 'FactCI' and nr_doc = 'K4'");
    EXPECT_EQ(run("select o_gen_fact_din_contract(:d, 'FactCI', :nr)", "K4"),
              "Nu exista pozitii nefacturate pentru documentul solicitat");
    EXPECT_EQ(run("select o_gen_fact_din_contract(:d, 'FactCI', :nr)", "K3"),
              "Stergeti pozitiile facturii si reluati generarea!");
    // a currency contract without the rate on a lei invoice
    invoice("K5");
    db().execCommand("update doc set data_doc_baza = '2026-10-01', tip_doc_baza = 'Contr_C', nr_doc_baza = 'CE1' "
                     "where tip_doc = 'FactCI' and nr_doc = 'K5'");
    EXPECT_EQ(run("select o_gen_fact_din_contract(:d, 'FactCI', :nr)", "K5"),
              "Completati in tabela CURS, cursul valutar al monedei contractului la data facturii!");
}

// One contract, both ways ("din Contracte Clienti": the contract named as the
// base, then o_gen_fact_din_contract; "Proiectare": o_gen_generare_doc_din_doc_baza):
// the same lines, prices, lei prices and the same rate kept on the header.
// The rate is the contract currency's on the invoice's date (curs), kept as
// moneda_ref / curs_ref, or the one the header keeps already; never the
// contract's own rate of its date.
TEST_F(GenerareDbTest, BothContractWaysConvertTheContractCurrencyByOneRule) {
    db().execScript(R"(
insert into moneda (moneda) values ('EUR'), ('USD'), ('GBP') on conflict do nothing;
insert into curs (data_curs, moneda, curs_bnr) values ('2026-11-20', 'EUR', 5), ('2026-11-20', 'USD', 4.5);
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel) values
  ('2026-10-01', 'Contr_C', 'KE', qir_emitent(), 'Client Gen', 'EUR', 4.9, 'Proiectare'),
  ('2026-10-01', 'Contr_C', 'KL', qir_emitent(), 'Client Gen', 'Lei', 1, 'Proiectare'),
  ('2026-10-01', 'Contr_C', 'KG', qir_emitent(), 'Client Gen', 'GBP', 6, 'Proiectare');
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values
  ('2026-10-01', 'Contr_C', 'KE', 'Gen A', 'BUC', 2, 3.5, 19),
  ('2026-10-01', 'Contr_C', 'KE', 'Gen B', 'BUC', 3, 1.25, 9),
  ('2026-10-01', 'Contr_C', 'KL', 'Gen A', 'BUC', 2, 10, 19),
  ('2026-10-01', 'Contr_C', 'KG', 'Gen A', 'BUC', 1, 2, 19);
)");
    // "moneda_ref curs_ref ; articol cant pret pret_vanz_lei_initial pret_fara_adaos_lei_init, ..." and the total
    auto got = [&](const QString& nr) {
        return db()
            .scalar(
                "select concat_ws(' ; ', (select concat_ws(' ', d.moneda_ref, trim_scale(d.curs_ref)) || ' ; ' || "
                "trim_scale(d.val_mon) from doc d where d.data_doc = :d and d.tip_doc = 'FactCI' and d.nr_doc = :nr), "
                "(select string_agg(concat_ws(' ', p.articol, trim_scale(p.cant), trim_scale(p.pret), "
                "coalesce(trim_scale(p.pret_vanz_lei_initial)::text, '-'), "
                "coalesce(trim_scale(p.pret_fara_adaos_lei_init)::text, '-')), ', ' order by p.scv) "
                "from doc_poz p where p.data_doc = :d and p.tip_doc = 'FactCI' and p.nr_doc = :nr))",
                {{"d", Value(kFact)}, {"nr", Value(nr)}})
            .asString();
    };
    struct Case {
        const char *name, *moneda, *curs, *cursRef, *contract;
        QString refusal, want;
    };
    const std::vector<Case> cases{
        // a lei invoice: the EUR rate of the invoice's date (5), not the contract's 4.9, kept on the header
        {"lei din EUR", "Lei", "1", "", "KE", {}, "EUR 5 ; 62.09 ; Gen A 2 17.5 17.5 17.5, Gen B 3 6.25 6.25 6.25"},
        // a rate the header keeps already is used as it is
        {"curs_ref pus", "Lei", "1", "5.2", "KE", {}, "5.2 ; 64.58 ; Gen A 2 18.2 18.2 18.2, Gen B 3 6.5 6.5 6.5"},
        // the contract's currency: its prices; lei prices at the invoice's rate
        {"EUR din EUR", "EUR", "5.1", "", "KE", {}, " ; 12.42 ; Gen A 2 3.5 17.85 17.85, Gen B 3 1.25 6.375 6.375"},
        // another currency: through lei (EUR 5 / USD 4.5), 4 decimals
        {"USD din EUR",
         "USD",
         "4.5",
         "",
         "KE",
         {},
         "EUR 5 ; 13.81 ; Gen A 2 3.8889 17.5 17.5, Gen B 3 1.3889 6.25 6.25"},
        // a lei contract on a currency invoice: at the invoice's rate, no lei price
        {"EUR din Lei", "EUR", "5", "", "KL", {}, " ; 4.76 ; Gen A 2 2 - -"},
        // no rate of the contract's currency on the invoice's date: refused, nothing written
        {"fara curs", "Lei", "1", "", "KG",
         "Completati in tabela CURS, cursul valutar al monedei contractului la data facturii!", " ; 0"},
    };
    int i = 0;
    for (const Case& c : cases) {
        QStringList byWay;
        for (const char* way : {"contract", "doc_baza"}) {
            const QString nr = invoice(QString("B%1%2").arg(++i).arg(way[0]), c.moneda, c.curs);
            db().execCommand(
                "update doc set curs_ref = nullif(:r, '')::numeric where tip_doc = 'FactCI' and nr_doc = :nr",
                {{"r", Value(c.cursRef)}, {"nr", Value(nr)}});
            const QString call = way == QLatin1String("contract")
                                     ? "select o_gen_fact_din_contract(:d, 'FactCI', :nr)"
                                     : "select * from o_gen_generare_doc_din_doc_baza('2026-10-01', 'Contr_C', '" +
                                           QString(c.contract) + "', :d, 'FactCI', :nr, qir_emitent())";
            if (way == QLatin1String("contract")) // the editor names the chosen contract as the base first
                db().execCommand(
                    "update doc set data_doc_baza = '2026-10-01', tip_doc_baza = 'Contr_C', nr_doc_baza = :c "
                    "where tip_doc = 'FactCI' and nr_doc = :nr",
                    {{"c", Value(c.contract)}, {"nr", Value(nr)}});
            const QString based = snapshot(nr);
            EXPECT_EQ(run(call, nr), c.refusal) << c.name << " " << way;
            byWay << got(nr);
            if (!c.refusal.isEmpty()) {
                EXPECT_EQ(snapshot(nr), based) << c.name << " " << way << ": a refusal writes nothing";
                continue;
            }
            // the contract is linked: the undo gives back the invoice as it was, rate included
            ASSERT_EQ(run("select o_gen_anulare_generare_factura(:d, 'FactCI', :nr)", nr), QString())
                << c.name << " " << way;
            EXPECT_EQ(snapshot(nr), based) << c.name << " " << way;
        }
        EXPECT_EQ(byWay.at(0), c.want) << c.name << ": o_gen_fact_din_contract";
        EXPECT_EQ(byWay.at(1), c.want) << c.name << ": o_gen_generare_doc_din_doc_baza";
    }
}

TEST_F(GenerareDbTest, SpreadsheetImportAllOrNothingNamingRowAndColumn) {
    struct Case {
        const char* name;
        QString columns;
        QString rows;
        QString want;
        QStringList lines;
    };
    const std::vector<Case> cases{
        {"bun",
         "articol text, cant text, pret text",
         "('Gen A', '2', '7,5'), ('CB', '1.5', null), (null, null, null), ('Gen A', '-1', '7.5')",
         {},
         {"Gen A 2 7.5", "Gen B 1.5 5", "Gen A -1 7.5"}},
        {"fara cant",
         "articol text, pret text",
         "('Gen A', '1')",
         "Fisierul trebuie sa aiba coloanele articol si cant",
         {}},
        {"text in cant",
         "articol text, cant text",
         "('Gen A', '1'), ('Gen B', 'doi')",
         "Cantitate invalida pe randul 3, coloana cant: doi",
         {}},
        {"text in pret",
         "articol text, cant text, pret text",
         "('Gen A', '1', 'x')",
         "Pret invalid pe randul 2, coloana pret: x",
         {}},
        {"articol necunoscut",
         "articol text, cant text",
         "('Gen A', '1'), ('Gen A', '1'), ('XX', '1')",
         "Articol inexistent sau inactiv pe randul 4: XX",
         {}},
        {"foaie goala", "articol text, cant text", "", "Fisierul nu are nici un rand de importat", {}},
        // the first broken row in sheet order, whatever its fault; in a row, its cells in column order
        {"primul rand gresit",
         "articol text, cant text, pret text",
         "('Gen A', '1', null), ('Gen A', '2', '1,2,3'), ('XX', 'doi', '1'), ('Gen B', '0', null)",
         "Pret invalid pe randul 3, coloana pret: 1,2,3",
         {}},
        {"articolul inaintea celorlalte",
         "articol text, cant text, pret text",
         "('Gen A', '1', '2'), ('XX', 'doi', 'x')",
         "Articol inexistent sau inactiv pe randul 3: XX",
         {}},
        {"cantitatea inaintea pretului",
         "articol text, cant text, pret text",
         "('Gen A', '1', null), ('Gen B', ' 0,0 ', 'x')",
         "Cantitate invalida pe randul 3, coloana cant: 0,0",
         {}},
        {"pret gol, cantitate cu semn",
         "articol text, cant text, pret text",
         "('Gen A', ' +2, ', '  '), ('Gen B', '-,5', ' 3. ')",
         {},
         {"Gen A 2 10", "Gen B -0.5 3"}},
    };
    int i = 0;
    for (const Case& c : cases) {
        const QString nr = invoice(QString("I%1").arg(++i));
        db().execCommand("drop table if exists pg_temp.temp_importdocpozexcel");
        db().execCommand("create temp table temp_importdocpozexcel (" + c.columns + ")");
        if (!c.rows.isEmpty()) db().execCommand("insert into temp_importdocpozexcel values " + c.rows);
        EXPECT_EQ(run("select o_import_doc_poz_from_excel('QIR', :d, 'FactCI', :nr)", nr), c.want) << c.name;
        EXPECT_EQ(lines(nr), c.lines) << c.name;
    }
}

// The customers' own sheets, each through its staging table and function:
// all or nothing, the first broken row named with its number and column.
TEST_F(GenerareDbTest, CustomerSheetsAllOrNothingNamingRowAndColumn) {
    db().execScript("update articol set cod_la_producator = 'PA' where articol = 'Gen A'; "
                    "update articol set cod_la_producator = 'PB', cod_ean = '5940000000017' where articol = 'Gen B'; "
                    "update articol set cod_la_producator = 'PB' where articol = 'Gen Sticla';");
    const QString qz = "select nr_poz from o_qz_import_doc_poz_cod_din_excel(:d, 'FactCI', :nr)";
    const QString dels = "select nr_poz from o_luvra_import_factci_delsarom(:d, 'FactCI', :nr)";
    const QString prod = "select nr_poz from o_import_facturi_clienti_cod_la_producator_din_excel(:d, 'FactCI', :nr)";
    struct Case {
        const char* name;
        QString call, table, columns, rows;
        bool typedLine; // the invoice has a line typed before the import
        QString want;
        QStringList lines;
    };
    const QString typed = "Gen B 4 5.5";
    const std::vector<Case> cases{
        {"QZ bun",
         qz,
         "import_qz_cod_excel",
         "cod text, cant text, pret text",
         "('CA', '2', '7,5'), (null, null, null), ('5940000000017', '1', null)",
         false,
         {},
         {"Gen A 2 7.5", "Gen B 1 5"}},
        {"QZ cod necunoscut",
         qz,
         "import_qz_cod_excel",
         "cod text, cant text, pret text",
         "('CA', '1', null), ('XX', '1', null)",
         false,
         "Cod inexistent sau inactiv pe randul 3, coloana cod: XX",
         {}},
        {"QZ fara cant",
         qz,
         "import_qz_cod_excel",
         "cod text, cantitate text",
         "('CA', '1')",
         false,
         "Fisierul trebuie sa aiba coloanele cod si cant",
         {}},
        {"QZ pe factura cu pozitii",
         qz,
         "import_qz_cod_excel",
         "cod text, cant text",
         "('CA', '1')",
         true,
         "Pentru import, factura nu trebuie sa aiba deja pozitii!",
         {typed}},
        {"DELSAROM bun",
         dels,
         "aimport_delsarom",
         "nr text, cod_produs text, denumire text, cantitate text, pret_unitar text",
         "('1', 'CB', 'Bere', '3', '4.5'), ('2', 'CS', 'Sticla', '1', '4')",
         false,
         {},
         {"Gen B 3 4.5", "Gen Sticla 1 4"}},
        {"DELSAROM text in cantitate",
         dels,
         "aimport_delsarom",
         "cod_produs text, cantitate text, pret_unitar text",
         "('CB', '1', '1'), ('CB', 'trei', '1')",
         false,
         "Cantitate invalida pe randul 3, coloana cantitate: trei",
         {}},
        {"DELSAROM text in pret",
         dels,
         "aimport_delsarom",
         "cod_produs text, cantitate text, pret_unitar text",
         "('CA', '1', 'abc')",
         false,
         "Pret invalid pe randul 2, coloana pret_unitar: abc",
         {}},
        {"DELSAROM pe factura cu pozitii",
         dels,
         "aimport_delsarom",
         "cod_produs text, cantitate text",
         "('CA', '1')",
         true,
         "Pentru import, factura nu trebuie sa aiba pozitii!",
         {typed}},
        {"DELSAROM foaie goala",
         dels,
         "aimport_delsarom",
         "cod_produs text, cantitate text",
         "",
         false,
         "Fisierul nu are nici un rand de importat",
         {}},
        // appended to the lines the invoice has
        {"CodLaProducator bun",
         prod,
         "aimport_qz",
         "cod_la_producator text, cant text, pret text",
         "('PA', '2', '9')",
         true,
         {},
         {typed, "Gen A 2 9"}},
        // a producer's code of two active articles names no article
        {"CodLaProducator ambiguu",
         prod,
         "aimport_qz",
         "cod_la_producator text, cant text, pret text",
         "('PA', '1', null), ('PB', '1', null)",
         true,
         "Codul de pe randul 3, coloana cod_la_producator, este pe 2 articole: PB",
         {typed}},
        {"CodLaProducator nestadiat", prod, "", "", "", false, "Nu s-a ales nici un fisier...", {}},
    };
    int i = 0;
    for (const Case& c : cases) {
        const QString nr = invoice(QString("Q%1").arg(++i));
        if (c.typedLine)
            db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                             "values (:d, 'FactCI', :nr, 'Gen B', 'BUC', 4, 5.5, 9)",
                             {{"d", Value(kFact)}, {"nr", Value(nr)}});
        for (const char* t : {"import_qz_cod_excel", "aimport_delsarom", "aimport_qz"})
            db().execCommand(QString("drop table if exists pg_temp.%1").arg(t));
        if (!c.table.isEmpty()) db().execCommand("create temp table " + c.table + " (" + c.columns + ")");
        if (!c.rows.isEmpty()) db().execCommand("insert into " + c.table + " values " + c.rows);
        EXPECT_EQ(run(c.call, nr), c.want) << c.name;
        EXPECT_EQ(lines(nr), c.lines) << c.name;
    }
}

TEST_F(GenerareDbTest, RepairSheetAndClientOrderNamedAsTheBase) {
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs) values
  ('2026-11-10', 'RepServ', 'RS1', qir_emitent(), 'Client Gen', 'Lei', 1),
  ('2026-11-10', 'Cmd_C', 'CM1', qir_emitent(), 'Client Gen', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-11-10', 'RepServ', 'RS1', 1, 'Gen A', 'BUC', 1, 0, 19),
  ('2026-11-10', 'Cmd_C', 'CM1', 1, 'Gen A', 'BUC', 5, 10, 19),
  ('2026-11-10', 'Cmd_C', 'CM1', 2, 'Gen B', 'BUC', 2, 5, 9);
insert into doc_poz_component (data_doc, tip_doc, nr_doc, scv, scv_component, articol, um, cant, da_nu_facturare) values
  ('2026-11-10', 'RepServ', 'RS1', 1, 1, 'Gen B', 'BUC', 2, true),
  ('2026-11-10', 'RepServ', 'RS1', 1, 2, 'Gen A', 'BUC', 1, false);
)");
    struct Case {
        const char* nr;
        QString call;
        QStringList want;
        const char* valMon;
    };
    const std::vector<Case> cases{
        // the sheet's invoiceable component at the article's price
        {"R1",
         "select o_gen_generare_factura_din_repserv('2026-11-10', 'RepServ', 'RS1', :d, 'FactCI', :nr)",
         {"Gen B 2 5 <- RS1"},
         "10.9000"},
        // the order's rest, the order as the invoice's base document
        {"R2",
         "select o_gen_factci_din_cmdc_poz(:d, 'FactCI', :nr, '2026-11-10', 'Cmd_C', 'CM1')",
         {"Gen A 5 10 <- CM1", "Gen B 2 5 <- CM1"},
         "70.4000"},
    };
    for (const Case& c : cases) {
        const QString nr = invoice(c.nr);
        const QString before = snapshot(nr);
        ASSERT_EQ(run(c.call, nr), QString()) << c.nr;
        EXPECT_EQ(lines(nr), c.want) << c.nr;
        EXPECT_EQ(total(nr), c.valMon) << c.nr;
        run(c.call, nr); // the same click again adds nothing
        EXPECT_EQ(lines(nr), c.want) << c.nr;
        ASSERT_EQ(run("select o_gen_anulare_generare_factura(:d, 'FactCI', :nr)", nr), QString()) << c.nr;
        EXPECT_EQ(snapshot(nr), before) << c.nr;
    }
}

// Design and periodic-services contracts through o_gen_generare_doc_din_doc_baza.
TEST_F(GenerareDbTest, DesignAndPeriodicContractsByTheirKind) {
    db().execScript(R"(
insert into moneda (moneda) values ('EUR') on conflict do nothing;
insert into curs (data_curs, moneda, curs_bnr) values ('2026-11-20', 'EUR', 5);
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel) values
  ('2026-10-01', 'Contr_C', 'CS1', qir_emitent(), 'Client Gen', 'EUR', 5, 'ServiciiPer'),
  ('2026-10-01', 'Contr_C', 'CP1', qir_emitent(), 'Client Gen', 'Lei', 1, 'Proiectare');
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values
  ('2026-10-01', 'Contr_C', 'CS1', 'Gen B', 'BUC', 1, 2, null),
  ('2026-10-01', 'Contr_C', 'CP1', 'Gen A', 'BUC', 4, 10, 19);
)");
    auto gen = [&](const QString& contract, const QString& nr) {
        return run("select * from o_gen_generare_doc_din_doc_baza('2026-10-01', 'Contr_C', '" + contract +
                       "', :d, 'FactCI', :nr, qir_emitent())",
                   nr);
    };
    auto period = [&](const QString& nr) {
        return db()
            .scalar("select string_agg(concat_ws(' ', data_incep, data_sf), ',') from doc_poz "
                    "where tip_doc = 'FactCI' and nr_doc = :nr",
                    {{"nr", Value(nr)}})
            .asString();
    };
    struct Case {
        const char *contract, *nr;
        QString want;
        QStringList lines;
        const char* period;
    };
    const std::vector<Case> cases{
        // the whole contract for the invoice's month, EUR x 5 (the rate of the invoice's date) into lei, the article's VAT rate
        {"CS1", "S1", "", {"Gen B 1 10 <- CS1"}, "2026-11-01 2026-11-30"},
        // the same month again: in another invoice refused, in the same one its lines refuse it
        {"CS1", "S2", "Contractul CS1 este deja facturat pe luna 11.2026 in factura S1!", {}, ""},
        {"CS1",
         "S1",
         "Stergeti pozitiile facturii si reluati generarea!",
         {"Gen B 1 10 <- CS1"},
         "2026-11-01 2026-11-30"},
        // a design contract: its rest, once
        {"CP1", "S3", "", {"Gen A 4 10 <- CP1"}, ""},
        {"CP1", "S4", "Nu exista pozitii nefacturate pentru documentul solicitat", {}, ""},
    };
    QMap<QString, QString> before;
    for (const Case& c : cases) {
        if (!before.contains(c.nr)) before[c.nr] = snapshot(invoice(c.nr));
        EXPECT_EQ(gen(c.contract, c.nr), c.want) << c.contract << " " << c.nr;
        EXPECT_EQ(lines(c.nr), c.lines) << c.nr;
        EXPECT_EQ(period(c.nr), c.period) << c.nr;
        if (!c.lines.isEmpty())
            EXPECT_EQ(head("2026-11-20", "FactCI", c.nr, "nr_doc_baza"), c.contract) << c.nr;
        else
            EXPECT_EQ(snapshot(c.nr), before[c.nr]) << c.nr << ": a refusal writes nothing";
    }
    EXPECT_EQ(total("S1"), "10.9000");
    // undone, the invoice is as it was and the month may be invoiced again
    ASSERT_EQ(run("select o_gen_anulare_generare_factura(:d, 'FactCI', :nr)", "S1"), QString());
    EXPECT_EQ(snapshot("S1"), before["S1"]);
    EXPECT_EQ(gen("CS1", "S2"), QString());
}

TEST_F(GenerareDbTest, InvoiceToDrawUpIssuedOnceCancelledAndNotInvoicedTwice) {
    const QString nr = invoice("T1");
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values "
                     "(:d, 'FactCI', 'T1', 'Gen A', 'BUC', 2, 10, 19), "
                     "(:d, 'FactCI', 'T1', 'Gen B', 'BUC', 1, 5, 9)",
                     {{"d", Value(kFact)}});
    const QString invoiceBefore = snapshot(nr);
    auto issued = [&] {
        return db()
            .scalar("select coalesce(string_agg(concat_ws(' ', to_char(d.data_doc, 'DD.MM.YYYY'), d.nr_doc, "
                    "d.tip_doc_baza, d.nr_doc_baza, trim_scale(d.val_mon)::text, "
                    "(select string_agg(p.articol || ' ' || trim_scale(p.cant) || ' <- ' || p.nr_doc_initial || '/' "
                    "|| p.scv_initial, ', ' order by p.scv) from doc_poz p where p.data_doc = d.data_doc "
                    "and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc)), ' | '), '') "
                    "from doc d join doc_creare c on c.data_doc = d.data_doc and c.tip_doc = d.tip_doc "
                    "and c.nr_doc = d.nr_doc where c.tip_doc_sursa = 'FactCI' and c.nr_doc_sursa = 'T1' "
                    "and d.tip_doc = 'FactINT'")
            .asString();
    };
    // an invoice without lines issues nothing
    invoice("T0");
    EXPECT_EQ(run("select o_turism_doc_anticipate_doc(:d, 'FactCI', :nr, qir_emitent())", "T0"),
              "Factura nu are pozitii de emis pe factura de intocmit!");
    // issued on the last day of the month before, from the invoice's lines, the invoice as its base
    ASSERT_EQ(run("select o_turism_doc_anticipate_doc(:d, 'FactCI', :nr, qir_emitent())", nr), QString());
    const QString once = issued();
    ASSERT_TRUE(once.startsWith("31.10.2026 ")) << once.toStdString();
    EXPECT_TRUE(once.endsWith(" FactCI T1 29.25 Gen A 2 <- T1/1, Gen B 1 <- T1/2")) << once.toStdString();
    // the second click is refused and writes nothing
    EXPECT_TRUE(run("select o_turism_doc_anticipate_doc(:d, 'FactCI', :nr, qir_emitent())", nr)
                    .startsWith("Factura de intocmit "));
    EXPECT_EQ(issued(), once);
    EXPECT_EQ(snapshot(nr), invoiceBefore);
    // it is invoiced already: another invoice of the partner is neither offered it nor may take it
    const QString other = invoice("T2");
    EXPECT_EQ(count("select count(*) from o_gen_doc_sursa('2026-11-20', 'FactCI', 'T2', 'FactINT')"), 0);
    const QString nrInt =
        db().scalar("select nr_doc from doc where tip_doc = 'FactINT' and nr_doc_baza = 'T1'").asString();
    EXPECT_EQ(run("select o_gen_generare_factce_din_avz_c('2026-10-31', 'FactINT', '" + nrInt + "', :d, 'FactCI', :nr)",
                  other),
              "Documentul FactINT " + nrInt + " din 31.10.2026 este deja facturat in T1!");
    // cancelled: gone with its lines and links; a second cancellation finds none
    EXPECT_EQ(db().scalar("select mesaj from o_gen_anulare_doc_anticipate('2026-11-20', 'FactCI', 'T1')").asString(),
              "S-a anulat FactINT nr " + nrInt + " din 31.10.2026");
    EXPECT_EQ(issued(), QString());
    EXPECT_EQ(count("select count(*) from doc where tip_doc = 'FactINT'"), 0);
    EXPECT_TRUE(db().scalar("select mesaj from o_gen_anulare_doc_anticipate('2026-11-20', 'FactCI', 'T1')").isNull());
    EXPECT_EQ(snapshot(nr), invoiceBefore);
    // one invoiced in another valid invoice is not cancelled
    ASSERT_EQ(run("select o_turism_doc_anticipate_doc(:d, 'FactCI', :nr, qir_emitent())", nr), QString());
    db().execCommand(
        "insert into doc_creare (data_doc, tip_doc, nr_doc, data_doc_sursa, tip_doc_sursa, nr_doc_sursa) "
        "select '2026-11-20', 'FactCI', 'T2', data_doc, tip_doc, nr_doc from doc where tip_doc = 'FactINT'");
    const QString again = issued();
    EXPECT_TRUE(run("select o_gen_anulare_doc_anticipate(:d, 'FactCI', :nr)", nr)
                    .endsWith(" este facturata in T2! Anulati intai generarea acelei facturi."));
    EXPECT_EQ(issued(), again);
}

// ----------------------------------------------------------------- lines pasted from the clipboard

QString fields(const QStringList& f) { return f.join('\t'); }

TEST(ClipboardLines, FourteenColumnsConvertedOrRefusedNamingTheLine) {
    const QString good = fields({"Gen A", "2,5", "10.25", "d1     x", "d2", "d3     y", "act", "L1", "", "OB", " lot ",
                                 "", "01.02.2027", "2027-02-27"});
    struct Case {
        const char* name;
        QString text;
        bool invoice;
        QString error;
    };
    const std::vector<Case> cases{
        {"13 coloane", fields(QStringList(13, "x")), false,
         "Numarul de coloane trebuie sa fie 14. Numar de coloane actual=13, la linia=1"},
        {"linie goala", good + "\n\n" + good, true,
         "Numarul de coloane trebuie sa fie 14. Numar de coloane actual=1, la linia=2"},
        {"cantitate", good + "\n" + fields({"Gen A", "doi", "1", "", "", "", "", "", "", "", "", "", "", ""}), false,
         "Cantitate eronata=doi, la linia=2"},
        {"pret", fields({"Gen A", "1", "1.2.3", "", "", "", "", "", "", "", "", "", "", ""}), false,
         "Pret eronat=1.2.3, la linia=1"},
        {"cantitate peste ce tine o pozitie",
         good + "\n" + fields({"Gen A", "123456789012345", "1", "", "", "", "", "", "", "", "", "", "", ""}), true,
         "Cantitate eronata=123456789012345, la linia=2"},
        {"pret peste ce tine o pozitie",
         fields({"Gen A", "1", "-100000000000000,5", "", "", "", "", "", "", "", "", "", "", ""}), false,
         "Pret eronat=-100000000000000,5, la linia=1"},
        {"data", fields({"Gen A", "1", "1", "", "", "", "", "", "", "", "", "", "31.02.2027", ""}), true,
         "Data inceput eronata=31.02.2027, la linia=1"},
        {"data sf", fields({"Gen A", "1", "1", "", "", "", "", "", "", "", "", "", "", "azi"}), true,
         "Data sfarsit eronata=azi, la linia=1"},
    };
    for (const Case& c : cases) {
        try {
            TfrmImportDocPozFromClipBoard::parse(c.text, c.invoice);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const UserError& e) {
            EXPECT_EQ(e.text(), c.error) << c.name;
        }
    }
    // 15 fields: the extra one ignored; the invoice cuts its details, the note trims its batch
    const QJsonArray inv = TfrmImportDocPozFromClipBoard::parse(good + "\tin plus\n", true);
    ASSERT_EQ(inv.size(), 1);
    EXPECT_EQ(inv[0]["cant"].toString(), "2.5");
    EXPECT_EQ(inv[0]["pret"].toString(), "10.25");
    EXPECT_EQ(inv[0]["detaliu_articol"].toString(), "d1 * d2* d3 ");
    EXPECT_EQ(inv[0]["lot"].toString(), " lot ");
    EXPECT_EQ(inv[0]["data_incep"].toString(), "2027-02-01");
    const QJsonArray avz = TfrmImportDocPozFromClipBoard::parse(good, false);
    EXPECT_EQ(avz[0]["detaliu_articol"].toString(), "d1     x* d2* d3     y");
    EXPECT_EQ(avz[0]["lot"].toString(), "lot");
}

TEST_F(GenerareDbTest, ClipboardPasteAllOrNothing) {
    db().execScript(R"(
insert into conta (conts, conta, den_conta) values ('472', '472', 'Venituri in avans') on conflict do nothing;
insert into articol (articol, um, proc_tva, pret_vanz_lei, da_nu_serviciu_anticipat, conts_chelt, conta_chelt)
values ('Gen Abonament', 'BUC', 19, 100, true, null, null) on conflict do nothing;
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel)
values ('2027-01-15', 'AVZ_C', 'NC1', qir_emitent(), 'Client Gen', 'Lei', 1, 'Urmeaza factura'),
       ('2027-01-15', 'FactCI', 'FC1', qir_emitent(), 'Client Gen', 'Lei', 1, 'Intern');
)");
    auto paste = [&](const QString& tip, const QString& nr, const QString& text) -> QString {
        try {
            const QJsonArray rows = TfrmImportDocPozFromClipBoard::parse(text, tip == "FactCI");
            db().exec("select o_import_doc_poz_clipboard('2027-01-15', :t, :n, cast(:r as jsonb))",
                      {{"t", Value(tip)},
                       {"n", Value(nr)},
                       {"r", Value(QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact)))}});
            return {};
        } catch (const DbError& e) {
            return e.message();
        }
    };
    auto row = [](const char* a, const char* cant, const char* start = "") {
        return fields({a, cant, "3", "", "", "", "", "", "", "", "", "", start, ""});
    };
    auto noteLines = [&] { return count("select count(*) from doc_poz where tip_doc = 'AVZ_C' and nr_doc = 'NC1'"); };
    // the third line names a discontinued article: nothing of the paste stays
    db().execCommand("update articol set discontinued = true where articol = 'Gen B'");
    EXPECT_EQ(paste("AVZ_C", "NC1", row("Gen A", "1") + "\n" + row("Gen A", "2") + "\n" + row("Gen B", "1")),
              "Articolul Gen B nu este introdus in baza de date!, la linia=3");
    EXPECT_EQ(noteLines(), 0);
    EXPECT_EQ(paste("AVZ_C", "NC1", row("Gen A", "1") + "\n" + row("Gen A", "2")), QString());
    EXPECT_EQ(noteLines(), 2);
    EXPECT_EQ(count("select count(*) from doc_poz where tip_doc = 'AVZ_C' and nr_doc = 'NC1' and proc_tva = 0"), 2);
    EXPECT_EQ(paste("AVZ_C", "NC1", row("Gen A", "1")), "Pentru import, avizul nu trebuie sa aiba deja pozitii!");
    // the invoice appends; an advance-billed service of 15 January is billed for February
    EXPECT_EQ(paste("FactCI", "FC1", row("Gen Abonament", "1") + "\n" + row("Gen A", "1", "03.01.2027")), QString());
    EXPECT_EQ(
        db().scalar("select string_agg(concat_ws(' ', articol, proc_tva::int, conts, conta, data_incep, data_sf), "
                    "' | ' order by scv) from doc_poz where tip_doc = 'FactCI' and nr_doc = 'FC1'")
            .asString(),
        "Gen Abonament 19 472 472 2027-02-01 2027-02-27 | Gen A 19 2027-01-03");
}

// A pasted line the lines could not hold (a text longer than its column, a
// code the database does not know, a number beyond a line's) is named with
// its line before anything is written, for either kind of document.
TEST_F(GenerareDbTest, ClipboardLineTheLinesCannotHoldIsNamed) {
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel)
values ('2027-01-15', 'AVZ_C', 'NC2', qir_emitent(), 'Client Gen', 'Lei', 1, 'Urmeaza factura'),
       ('2027-01-15', 'FactCI', 'FC2', qir_emitent(), 'Client Gen', 'Lei', 1, 'Intern');
insert into com_int (com_int) values ('CI') on conflict do nothing;
)");
    auto row = [](const QString& detail, const QString& loc, const QString& comInt) {
        return fields({"Gen A", "1", "3", detail, "", "", "", loc, comInt, "", "", "", "", ""});
    };
    auto json = [](const QString& text, bool invoice) {
        return QString::fromUtf8(
            QJsonDocument(TfrmImportDocPozFromClipBoard::parse(text, invoice)).toJson(QJsonDocument::Compact));
    };
    const QString ok = row("", "", "");
    struct Case {
        const char* name;
        QString tip, nr, rows, error;
    };
    const Case cases[] = {
        {"a detail longer than the line's", "AVZ_C", "NC2",
         json(ok + "\n" + row(QString(120, 'x'), "", "") + "\n" + ok, false),
         "Linia=2, err=Text prea lung in coloana detaliu_articol: cel mult 100 caractere"},
        {"an internal order longer than the line's", "FactCI", "FC2",
         json(ok + "\n" + ok + "\n" + row("", "", QString(30, 'C')), true),
         "Linia=3, err=Text prea lung in coloana com_int: cel mult 25 caractere"},
        {"an internal order the database does not know", "FactCI", "FC2",
         json(ok + "\n" + row("", "", "NU EXISTA"), true), "Linia=2, err=Comanda interna inexistenta: NU EXISTA"},
        {"a location the database does not know", "AVZ_C", "NC2", json(row("", "NICIUNUL", "CI"), false),
         "Linia=1, err=Loc inexistent: NICIUNUL"},
        {"a quantity beyond a line's, given to the database directly", "AVZ_C", "NC2",
         R"([{"n": 1, "articol": "Gen A", "cant": "1"}, {"n": 2, "articol": "Gen A", "cant": "100000000000000"}])",
         "Linia=2, err=Cantitate eronata=100000000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        try {
            db().exec("select o_import_doc_poz_clipboard('2027-01-15', :t, :n, cast(:r as jsonb))",
                      {{"t", Value(c.tip)}, {"n", Value(c.nr)}, {"r", Value(c.rows)}});
        } catch (const DbError& e) {
            EXPECT_EQ(e.sqlState(), "QR001");
            error = e.message();
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(
            count(QString("select count(*) from doc_poz where tip_doc = '%1' and nr_doc = '%2'").arg(c.tip, c.nr)), 0);
    }
    // the same lines within their columns and with known codes are written, in their order
    db().exec("select o_import_doc_poz_clipboard('2027-01-15', 'AVZ_C', 'NC2', cast(:r as jsonb))",
              {{"r", Value(json(ok + "\n" + row(QString(50, 'x'), "ATELIER", "CI"), false))}});
    EXPECT_EQ(db().scalar("select string_agg(concat_ws(' ', scv, length(detaliu_articol), loc, com_int), ';' "
                          "order by scv) from doc_poz where tip_doc = 'AVZ_C' and nr_doc = 'NC2'")
                  .asString(),
              "1 4;2 54 ATELIER CI");
}

// ----------------------------------------------------------------- the editor

class GenerareEditorTest : public WindowTest<GenerareDbTest> {
protected:
    TfrmClientFacturiInterne_pg& open(const QString& nr) {
        auto& w = form<TfrmClientFacturiInterne_pg>();
        w.show({kFact, "FactCI", nr}, OpenMode::Modeless);
        return w;
    }
};

TEST_F(GenerareEditorTest, MonthOfNotesInOneStepThenUndoThenSpreadsheet) {
    TfrmClientFacturiInterne_pg& w = open(invoice("E1"));
    EXPECT_TRUE(
        TfrmClientFacturiInterne_pg::generareCaptions().contains("din Avize Cumulat pe Articol,Pret,Loc,Com,Ob"));
    QStringList offered;
    lists[win::TfrmDoc_sursa.className()] = [&](Form& f) {
        auto& s = static_cast<TfrmDoc_sursa&>(f);
        for (int r = 0; r < s.rowCount(); ++r) {
            offered << s.keyAt(r).nrDoc;
            s.setSelected(r, true);
        }
        return int(QDialog::Accepted);
    };
    w.generareFactura("din Avize Cumulat pe Articol,Pret,Loc,Com,Ob");
    EXPECT_EQ(offered, (QStringList{"N1", "N2"}));
    EXPECT_EQ(w.lines().recordCount(), 3);
    EXPECT_EQ(w.header().asString("val_mon"), "79.2300");
    EXPECT_EQ(w.header().asString("loc"), "CI1"); // the header's empty loc from the notes
    // the same click again: refused before the list opens
    offered.clear();
    w.generareFactura("din Avize Cumulat pe Articol,Pret,Loc,Com,Ob");
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_EQ(dialogs.lastMessage(), "Lansati meniul de Anulare Generare si apoi reluati Generarea ! ");
    w.generareFactura("din Avize Necumulat pe Articol,Pret");
    EXPECT_EQ(dialogs.lastMessage(), "Lansati meniul de Anulare Generare si apoi reluati Generarea ! ");
    EXPECT_EQ(w.lines().recordCount(), 3);

    ASSERT_TRUE(w.runMenuItem("Anulare Generare Factura din documentele de provenienta"));
    EXPECT_EQ(w.lines().recordCount(), 0);
    EXPECT_FALSE(w.runMenuItem("Anulare Generare Factura din documentele de provenienta")); // refused
    EXPECT_EQ(dialogs.lastError(), "Pozitiile acestei facturi nu au fost create prin generare");

    // the spreadsheet through the import window, then the function
    lists[win::TfrmImportDocPozFromExcel.className()] = [](Form& f) {
        static_cast<TSheetImportForm&>(f).load("Articol\tCant\tPret\nGen A\t2\t9\nCB\t1\t\n");
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(w.runMenuItem("Import Pozitii Factura Excel"));
    EXPECT_EQ(dialogs.lastMessage(), "Import realizat!");
    EXPECT_EQ(lines("E1"), (QStringList{"Gen A 2 9", "Gen B 1 5"}));
    ASSERT_TRUE(w.runMenuItem("Import Pozitii Factura Excel"));
    EXPECT_EQ(dialogs.lastMessage(), "Pentru import, factura nu trebuie sa aiba deja pozitii!");

    // pasted lines are appended to the invoice, in one step, and the editor follows
    ASSERT_TRUE(w.runMenuItem("Import Pozitii Factura"));
    auto& clip = form<TfrmImportDocPozFromClipBoard>();
    ASSERT_TRUE(clip.isVisible());
    clip.memo()->setPlainText(fields({"Gen B", "3", "4,5", "", "", "", "", "", "", "", "", "", "", ""}) + "\n");
    clip.transfer();
    EXPECT_EQ(dialogs.lastMessage(), "Gata");
    EXPECT_EQ(w.lines().recordCount(), 3);
    EXPECT_EQ(lines("E1").last(), "Gen B 3 4.5");
}

// The older editor's "Import Pozitii Factura": its own clipboard window
// (frmDoc_poz_ImpClipBoard, not the newer editor's) appends the pasted lines
// to the invoice it shows, a decimal comma as a Romanian clipboard writes it;
// a broken line writes nothing of the paste.
TEST_F(GenerareEditorTest, OlderEditorPastesThroughItsOwnClipboardWindow) {
    invoice("V1");
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values "
                     "(:d, 'FactCI', 'V1', 1, 'Gen A', 'BUC', 1, 10, 19)",
                     {{"d", Value(kFact)}});
    auto& w = form<TfrmClientFacturiInterne>();
    w.show({kFact, "FactCI", "V1"}, OpenMode::Modeless);
    ASSERT_TRUE(w.runMenuItem("Import Pozitii Factura"));
    auto& clip = form<TfrmDoc_poz_ImpClipBoard>();
    ASSERT_TRUE(clip.isVisible());
    EXPECT_EQ(clip.windowTitle(), "Import pozitii din ClipBoard");
    EXPECT_EQ(clip.objectName(), "frmDoc_poz_ImpClipBoard");
    EXPECT_FALSE(form<TfrmImportDocPozFromClipBoard>().isVisible());
    auto row = [](const char* a, const char* cant, const char* pret) {
        return fields({a, cant, pret, "", "", "", "", "", "", "", "", "", "", ""});
    };
    clip.memo()->setPlainText(row("Gen B", "1,5", "4,5") + "\r\n" + row("Nimic", "1", "1") + "\r\n");
    try {
        clip.transfer();
        ADD_FAILURE() << "a missing article accepted";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Articolul Nimic nu este introdus in baza de date!");
    }
    EXPECT_EQ(lines("V1"), QStringList{"Gen A 1 10"});
    clip.memo()->setPlainText(row("Gen B", "1,5", "4,5") + "\r\n" + row("Gen A", "2", "3.25") + "\r\n");
    clip.transfer();
    EXPECT_EQ(dialogs.lastMessage(), "Gata");
    EXPECT_EQ(lines("V1"), (QStringList{"Gen A 1 10", "Gen B 1.5 4.5", "Gen A 2 3.25"}));
    EXPECT_EQ(w.lines().recordCount(), 3); // the editor re-read its lines
}

// A delivery note that has lines refuses the paste before it is read (a
// broken paste says the note's refusal, not its own fault); an invoice reads
// the paste, as it appends to its lines.
TEST_F(GenerareEditorTest, ClipboardOnANoteWithLinesIsRefusedBeforeThePasteIsRead) {
    invoice("V9");
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values "
                     "(:d, 'FactCI', 'V9', 1, 'Gen A', 'BUC', 1, 10, 19)",
                     {{"d", Value(kFact)}});
    const QString good = fields({"Gen A", "1", "2", "", "", "", "", "", "", "", "", "", "", ""});
    const QString broken = fields(QStringList(13, "x"));
    struct Case {
        const char *name, *opener, *tip, *nr;
        QDate data;
        QString text, error;
    };
    const QDate noteDay(2026, 11, 3);
    const Case cases[] = {
        {"a good paste on a note with lines", "frmAvz_C_", "AVZ_C", "N1", noteDay, good,
         "Pentru import, avizul nu trebuie sa aiba deja pozitii!"},
        {"a broken paste on a note with lines", "frmAvz_C_", "AVZ_C", "N1", noteDay, broken,
         "Pentru import, avizul nu trebuie sa aiba deja pozitii!"},
        {"a broken paste on an invoice with lines", "frmClientFacturiInterne", "FactCI", "V9", kFact, broken,
         "Numarul de coloane trebuie sa fie 14. Numar de coloane actual=13, la linia=1"},
    };
    auto& clip = form<TfrmImportDocPozFromClipBoard>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = count(
            QStringLiteral("select count(*) from doc_poz where tip_doc = '%1' and nr_doc = '%2'").arg(c.tip, c.nr));
        clip.openOnDocument({c.data, c.tip, c.nr, 0, {}}, c.opener, {});
        clip.memo()->setPlainText(c.text + "\n");
        try {
            clip.transfer();
            ADD_FAILURE() << "accepted";
        } catch (const UserError& e) {
            EXPECT_EQ(e.text(), c.error);
        }
        EXPECT_EQ(
            count(
                QStringLiteral("select count(*) from doc_poz where tip_doc = '%1' and nr_doc = '%2'").arg(c.tip, c.nr)),
            before);
    }
}

// A pasted article that is missing or discontinued, per opener: the delivery
// note names it with its line, the invoice (either editor) names the article
// only; nothing of the paste is written.
TEST_F(GenerareEditorTest, ClipboardMissingArticleTextPerOpener) {
    note("NC9", "2026-11-20", "Client Gen", {}, "");
    invoice("V7");
    invoice("V8");
    db().execCommand("update articol set discontinued = true where articol = 'Gen B'");
    struct Case {
        const char* opener;
        const char* tip;
        const char* nr;
        const char* missing;
        const char* error;
    };
    const Case cases[] = {
        {"frmAvz_C_", "AVZ_C", "NC9", "Nimic", "Articolul Nimic nu este introdus in baza de date!, la linia=2"},
        {"frmAvz_C_", "AVZ_C", "NC9", "Gen B", "Articolul Gen B nu este introdus in baza de date!, la linia=2"},
        {"frmClientFacturiInterne", "FactCI", "V7", "Nimic", "Articolul Nimic nu este introdus in baza de date!"},
        {"frmClientFacturiInterne", "FactCI", "V7", "Gen B", "Articolul Gen B nu este introdus in baza de date!"},
        {"frmClientFacturiInterne_pg", "FactCI", "V8", "Nimic", "Articolul Nimic nu este introdus in baza de date!"},
    };
    auto row = [](const char* a) { return fields({a, "1", "2", "", "", "", "", "", "", "", "", "", "", ""}); };
    auto& clip = form<TfrmImportDocPozFromClipBoard>();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.opener) + " " + c.missing);
        clip.openOnDocument({kFact, c.tip, c.nr, 0, {}}, c.opener, {});
        clip.memo()->setPlainText(row("Gen A") + "\n" + row(c.missing) + "\n");
        try {
            clip.transfer();
            ADD_FAILURE() << "a missing article accepted";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), QString(c.error));
        }
        EXPECT_EQ(
            count(
                QStringLiteral("select count(*) from doc_poz where tip_doc = '%1' and nr_doc = '%2'").arg(c.tip, c.nr)),
            0);
    }
}

// The customers' sheets from the editor: the window stages the sheet into
// the function's table; a cancelled window calls nothing; a broken sheet
// leaves the invoice as it was.
TEST_F(GenerareEditorTest, CustomerSheetsFromTheEditor) {
    db().execCommand("update articol set cod_la_producator = 'PA' where articol = 'Gen A'");
    QString sheet;
    int shown = 0;
    QStringList windows; // each command opens its own import window
    for (const QString& k :
         {win::TfrmImportDocPozExcelDELSAROM.className(), win::Tfrm_QZImportDocPozCodExcel.className(),
          win::TfrmImportFacturiClCodProducatorExcel.className()})
        lists[k] = [&](Form& f) {
            ++shown;
            windows << f.windowTitle();
            if (sheet.isEmpty()) return int(QDialog::Rejected);
            static_cast<TSheetImportForm&>(f).load(sheet);
            return int(QDialog::Accepted);
        };
    TfrmClientFacturiInterne_pg& w = open(invoice("D1"));
    // cancelled in the window: no call, no message
    const int messages = int(dialogs.messages.size());
    ASSERT_TRUE(w.runMenuItem("Import Pozitii Factura DELSAROM"));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(int(dialogs.messages.size()), messages);
    // a broken row: the database's text, then the report; nothing written
    sheet = "Cod Produs\tDenumire\tCantitate\tPret Unitar\nCA\tx\t1\t2\nXX\ty\t1\t2\n";
    ASSERT_TRUE(w.runMenuItem("Import Pozitii Factura DELSAROM"));
    EXPECT_EQ(dialogs.messages.mid(dialogs.messages.size() - 2),
              (QStringList{"Cod inexistent sau inactiv pe randul 3, coloana cod_produs: XX",
                           "Nu s-au generat pozitiile facturii."}));
    EXPECT_EQ(w.lines().recordCount(), 0);
    sheet = "Cod Produs\tDenumire\tCantitate\tPret Unitar\nCA\tx\t1\t2\nCB\ty\t2\t3\n";
    ASSERT_TRUE(w.runMenuItem("Import Pozitii Factura DELSAROM"));
    EXPECT_EQ(dialogs.lastMessage(), "S-au generat pozitiile facturii Nr: D1/20.11.2026");
    EXPECT_EQ(w.lines().recordCount(), 2);
    // QZ refuses an invoice with lines before its window opens
    shown = 0;
    w.importQz();
    EXPECT_EQ(dialogs.lastMessage(), "Pentru import, factura nu trebuie sa aiba deja pozitii!");
    EXPECT_EQ(shown, 0);
    // the producer's codes are appended
    sheet = "Cod_la_producator\tCant\nPA\t5\n";
    w.generareFactura("din Excel CodLaProducator");
    EXPECT_EQ(dialogs.lastMessage(), "GATA!");
    EXPECT_EQ(lines("D1"), (QStringList{"Gen A 1 2", "Gen B 2 3", "Gen A 5 10"}));
    EXPECT_EQ(w.lines().recordCount(), 3);
    // the status line says what came of it: written, refused (the text, then nothing imported), or
    // cleared when the sheet's window is left
    ASSERT_TRUE(w.statusLine());
    EXPECT_EQ(w.statusLine()->text(), "Import realizat");
    sheet = "Cod_la_producator\tCant\nPA\tdoi\n";
    w.generareFactura("din Excel CodLaProducator");
    EXPECT_EQ(w.statusLine()->text(), "Import nerealizat");
    EXPECT_EQ(dialogs.messages.mid(dialogs.messages.size() - 2), (QStringList{"Nu s-a importat nimic!", "GATA!"}));
    EXPECT_EQ(w.lines().recordCount(), 3);
    sheet.clear();
    w.generareFactura("din Excel CodLaProducator");
    EXPECT_EQ(w.statusLine()->text(), "");
    // QZ on an empty invoice, a text where the quantity goes
    TfrmClientFacturiInterne_pg& w2 = open(invoice("D2"));
    sheet = "Cod\tCant\nCA\tdoi\n";
    w2.importQz();
    EXPECT_EQ(dialogs.lastMessage(), "Import nerealizat!Cantitate invalida pe randul 2, coloana cant: doi");
    EXPECT_TRUE(lines("D2").isEmpty());
    sheet = "Cod\tCant\nCA\t2\n";
    w2.importQz();
    EXPECT_EQ(dialogs.lastMessage(), "Import realizat!");
    EXPECT_EQ(lines("D2"), QStringList{"Gen A 2 10"});
    windows.removeDuplicates();
    EXPECT_EQ(windows, (QStringList{"Import pozitii din Excel DELSAROM", "Import facturi client cu cod producator din Excel",
                                    "Import pozitii cu cod din Excel"}));
}

// "Serii produse" on an invoice line: the units tied to the line listed;
// "Asociere SN" offers the article's free units from receipts operated in
// stock and ties the ticked ones, all or none, never more than the line's
// quantity; "Sterge Asociere" frees one again.
TEST_F(GenerareEditorTest, SerialNumbersOfAnInvoiceLine) {
    db().execScript(R"(
insert into articol (articol, um, proc_tva, pret_vanz_lei, da_nu_serial_no) values ('Gen Telefon', 'BUC', 19, 100, true);
begin;
select set_config('qir.stoc_operare', 'da', true);
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, data_stoc)
values ('2026-11-01', 'NIR', 'R1', qir_emitent(), 'Client Gen', 'Lei', 1, '2026-11-01');
commit;
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs)
values ('2026-11-02', 'NIR', 'R2', qir_emitent(), 'Client Gen', 'Lei', 1);
insert into serial_no (serial_no, articol, data_doc_i, tip_doc_i, nr_doc_i, scv_i, lot) values
  ('SN3', 'Gen Telefon', '2026-11-01', 'NIR', 'R1', 1, 'L2'),
  ('SN1', 'Gen Telefon', '2026-11-01', 'NIR', 'R1', 1, 'L1'),
  ('SN2', 'Gen Telefon', '2026-11-01', 'NIR', 'R1', 1, 'L1'),
  ('SN9', 'Gen Telefon', '2026-11-02', 'NIR', 'R2', 1, 'L1'),
  ('SA1', 'Gen A', '2026-11-01', 'NIR', 'R1', 2, 'L1');
)");
    invoice("SR");
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values "
                     "(:d, 'FactCI', 'SR', 1, 'Gen A', 'BUC', 1, 10, 19), "
                     "(:d, 'FactCI', 'SR', 2, 'Gen Telefon', 'BUC', 2, 100, 19)",
                     {{"d", Value(kFact)}});
    TfrmClientFacturiInterne_pg& w = open("SR");
    ASSERT_TRUE(w.lines().locate("scv", 2));
    auto tied = [&] {
        return db()
            .scalar("select coalesce(string_agg(serial_no || '@' || scv_e, ' ' order by serial_no), '') "
                    "from serial_no where nr_doc_e = 'SR'")
            .asString();
    };
    QStringList offered, listed;
    std::function<void(TfrmAsociereSerialNo&)> choose;
    lists[win::TfrmAsociereSerialNo.className()] = [&](Form& f) {
        auto& a = static_cast<TfrmAsociereSerialNo&>(f);
        offered.clear();
        for (int r = 0; r < a.rowCount(); ++r) offered << a.serialAt(r);
        choose(a);
        return a.result();
    };
    std::function<void(TfrmSeriiProduse&)> operate;
    lists[win::TfrmSeriiProduse.className()] = [&](Form& f) {
        auto& s = static_cast<TfrmSeriiProduse&>(f);
        operate(s);
        listed.clear();
        for (s.dsSerial_No().first(); !s.dsSerial_No().eof(); s.dsSerial_No().next())
            listed << s.dsSerial_No().asString("serial_no");
        return int(QDialog::Accepted);
    };
    auto tick = [](TfrmAsociereSerialNo& a, const QStringList& serii) {
        for (int r = 0; r < a.rowCount(); ++r) a.setChosen(r, serii.contains(a.serialAt(r)));
        a.accepta();
    };
    // the free units of receipts operated in stock, by number; the filter narrows by lot
    operate = [&](TfrmSeriiProduse& s) { s.asociereSN(); };
    choose = [&](TfrmAsociereSerialNo& a) {
        a.setFilter("lot", "L2");
        EXPECT_FALSE(a.isRowShown(0));
        EXPECT_TRUE(a.isRowShown(2));
        a.setFilter("lot", "");
        tick(a, {"SN1", "SN3"});
    };
    ASSERT_TRUE(w.runMenuItem("Serii produse"));
    EXPECT_EQ(offered, (QStringList{"SN1", "SN2", "SN3"}));
    EXPECT_EQ(tied(), "SN1@2 SN3@2");
    EXPECT_EQ(listed, (QStringList{"SN1", "SN3"}));
    // a third unit on a line of 2 is refused: nothing tied
    choose = [&](TfrmAsociereSerialNo& a) { tick(a, {"SN2"}); };
    EXPECT_FALSE(w.runMenuItem("Serii produse"));
    EXPECT_EQ(offered, QStringList{"SN2"});
    EXPECT_EQ(dialogs.lastError(), "Numarul de serii asociate (3) depaseste cantitatea pozitiei (2)!");
    EXPECT_EQ(tied(), "SN1@2 SN3@2");
    // freed: offered again
    operate = [&](TfrmSeriiProduse& s) {
        ASSERT_TRUE(s.dsSerial_No().locate("serial_no", "SN3"));
        s.stergeAsociere();
        s.asociereSN();
    };
    choose = [&](TfrmAsociereSerialNo& a) { a.done(QDialog::Rejected); };
    ASSERT_TRUE(w.runMenuItem("Serii produse"));
    EXPECT_EQ(offered, (QStringList{"SN2", "SN3"}));
    EXPECT_EQ(tied(), "SN1@2");
    EXPECT_EQ(listed, QStringList{"SN1"});
    // a unit another operator tied meanwhile is not taken over, and the tick with it is not kept
    choose = [&](TfrmAsociereSerialNo& a) {
        db().execCommand("update serial_no set data_doc_e = :d, tip_doc_e = 'FactCI', nr_doc_e = 'SR', scv_e = 1 "
                         "where serial_no = 'SN2'",
                         {{"d", Value(kFact)}});
        tick(a, {"SN2", "SN3"});
    };
    operate = [&](TfrmSeriiProduse& s) { s.asociereSN(); };
    EXPECT_FALSE(w.runMenuItem("Serii produse"));
    EXPECT_TRUE(dialogs.lastError().startsWith("Seria SN2 nu se poate asocia"))
        << dialogs.lastError().toStdString();
    EXPECT_EQ(tied(), "SN1@2 SN2@1");
}

TEST_F(GenerareEditorTest, InvoiceToDrawUpIssuedAndCancelledFromTheMenu) {
    TfrmClientFacturiInterne_pg& w = open(invoice("E2"));
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                     "values (:d, 'FactCI', 'E2', 'Gen A', 'BUC', 2, 10, 19)",
                     {{"d", Value(kFact)}});
    ASSERT_TRUE(w.runMenuItem("Emitere Factura de intocmit"));
    EXPECT_EQ(dialogs.lastMessage(), "S-a generat.");
    ASSERT_TRUE(w.runMenuItem("Emitere Factura de intocmit"));
    EXPECT_TRUE(dialogs.lastMessage().startsWith("Factura de intocmit ")) << dialogs.lastMessage().toStdString();
    EXPECT_EQ(count("select count(*) from doc where tip_doc = 'FactINT' and nr_doc_baza = 'E2'"), 1);
    ASSERT_TRUE(w.runMenuItem("Anulare Generare Factura de Intocmit"));
    EXPECT_TRUE(dialogs.lastMessage().startsWith("S-a anulat FactINT nr ")) << dialogs.lastMessage().toStdString();
    ASSERT_TRUE(w.runMenuItem("Anulare Generare Factura de Intocmit"));
    EXPECT_EQ(dialogs.lastMessage(), "Nu s-a anulat niciun document");
    EXPECT_EQ(count("select count(*) from doc where tip_doc = 'FactINT'"), 0);
}

// The ways that pick their source: contracts by kind, orders, repair sheets.
TEST_F(GenerareEditorTest, PickedSourcesFromTheMenu) {
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel, titular_contract) values
  ('2026-10-01', 'Contr_C', 'CS9', qir_emitent(), 'Client Gen', 'Lei', 1, 'ServiciiPer', null),
  ('2026-10-01', 'Contr_C', 'CX9', qir_emitent(), 'Client Gen', 'Lei', 1, 'Proiectare', null),
  ('2026-11-10', 'RepServ', 'RS9', qir_emitent(), 'Client Gen', 'Lei', 1, null, 'Ion');
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values
  ('2026-10-01', 'Contr_C', 'CS9', 'Gen B', 'BUC', 2, 5, 9),
  ('2026-10-01', 'Contr_C', 'CX9', 'Gen A', 'BUC', 1, 10, 19),
  ('2026-11-10', 'RepServ', 'RS9', 'Gen A', 'BUC', 1, 0, 19);
insert into doc_poz_component (data_doc, tip_doc, nr_doc, scv, scv_component, articol, um, cant, da_nu_facturare) values
  ('2026-11-10', 'RepServ', 'RS9', 1, 1, 'Gen B', 'BUC', 3, true);
)");
    QStringList offered;
    lists[win::TfrmComanda_Contract.className()] = [&](Form& f) {
        auto& p = static_cast<TfrmComanda_Contract&>(f);
        for (int r = 0; r < p.rowCount(); ++r) offered << p.keyAt(r).nrDoc;
        if (p.rowCount() == 0) return int(QDialog::Rejected);
        p.setSelected(0, true);
        return int(QDialog::Accepted);
    };
    TfrmClientFacturiInterne_pg& w = open(invoice("W1"));
    w.generareFactura("din Contracte Clienti Servicii Periodice");
    EXPECT_EQ(offered, QStringList{"CS9"}); // only the periodic-services contracts
    EXPECT_EQ(dialogs.lastMessage(), "S-au generat pozitii la FactCI Nr:W1/20.11.2026");
    EXPECT_EQ(w.lines().recordCount(), 1);
    EXPECT_EQ(w.header().asString("nr_doc_baza"), "CS9");
    w.generareFactura("din Contracte Clienti Proiectare");
    EXPECT_EQ(dialogs.lastMessage(), "Stergeti pozitiile facturii si reluati generarea!");

    // the repair sheets of the chosen dates
    lists[win::TfrmAlegeRepServ.className()] = [&](Form& f) {
        auto& p = static_cast<TfrmAlegeRepServ&>(f);
        p.dela()->setDate(QDate(2026, 11, 1));
        p.cauta();
        for (int r = 0; r < p.rowCount(); ++r)
            if (p.keyAt(r).nrDoc == "RS9") {
                p.setSelected(r, true);
                return int(QDialog::Accepted);
            }
        return int(QDialog::Rejected);
    };
    TfrmClientFacturiInterne_pg& w2 = open(invoice("W2"));
    w2.generareFactura("din Reparatii Service");
    EXPECT_EQ(lines("W2"), QStringList{"Gen B 3 5 <- RS9"}) << dialogs.messages.join(" | ").toStdString();
    EXPECT_EQ(w2.header().asString("nr_doc_baza"), "RS9");
    EXPECT_TRUE(dialogs.questions.isEmpty());

    // a component without a sale price is named before the generation: "Nu" generates nothing
    db().execCommand("update articol set pret_vanz_lei = null where articol = 'Gen B'");
    TfrmClientFacturiInterne_pg& w3 = open(invoice("W3"));
    dialogs.answers.enqueue(false);
    w3.generareFactura("din Reparatii Service");
    EXPECT_EQ(dialogs.questions, QStringList{"Urmatoarele materiale sau manopere nu au pret de vanzare si apar pe "
                                             "factura cu 0 lei: Gen B.\nGenerati factura?"});
    EXPECT_TRUE(lines("W3").isEmpty());
}

// The components of a line: the window follows the line it is given; rows
// typed in it belong to that line only.
TEST_F(GenerareEditorTest, LineComponentsFollowTheirLine) {
    invoice("C1");
    db().execCommand(
        "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values "
        "(:d, 'FactCI', 'C1', 1, 'Gen A', 'BUC', 1, 10, 19), (:d, 'FactCI', 'C1', 2, 'Gen B', 'BUC', 1, 5, 9)",
        {{"d", Value(kFact)}});
    auto& c = form<TfrmDoc_poz_component>();
    c.setLine(kFact, "FactCI", "C1", 2);
    c.showForm();
    Dataset& ds = c.dsDoc_poz_component();
    ASSERT_TRUE(ds.isActive());
    EXPECT_TRUE(ds.isEmpty());
    ds.append();
    ds.setValue("scv_component", 1);
    ds.setValue("articol", "Gen Sticla");
    ds.setValue("um", "BUC");
    ds.setValue("cant", Decimal::parse("2"));
    ds.setValue("nr_luni_garantie", 24);
    ds.post();
    EXPECT_EQ(db().scalar("select string_agg(concat_ws(' ', scv, scv_component, articol, trim_scale(cant), "
                          "nr_luni_garantie), '|') "
                          "from doc_poz_component where tip_doc = 'FactCI' and nr_doc = 'C1'")
                  .asString(),
              "2 1 Gen Sticla 2 24");
    c.setLine(kFact, "FactCI", "C1", 1);
    c.showForm();
    EXPECT_TRUE(c.dsDoc_poz_component().isEmpty());
}

} // namespace

// The older editor's invoice to draw up: dated the last day of the month
// before the invoice's, of the current line's internal order; the database's
// message, else that nothing was issued or cancelled.
TEST_F(GenerareEditorTest, OlderEditorIssuesTheInvoiceToDrawUpOfTheCurrentLinesOrder) {
    const QString nr = invoice("E3");
    db().execCommand("insert into com_int (com_int) values ('C1'), ('C2') on conflict do nothing");
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, com_int) "
                     "values (:d, 'FactCI', 'E3', 1, 'Gen A', 'BUC', 2, 10, 19, 'C1'), "
                     "(:d, 'FactCI', 'E3', 2, 'Gen A', 'BUC', 3, 10, 19, 'C2')",
                     {{"d", Value(kFact)}});
    auto& w = form<TfrmClientFacturiInterne>();
    w.show({kFact, "FactCI", nr}, OpenMode::Modeless);
    ASSERT_TRUE(w.lines().locate("scv", 2));
    dialogs.messages.clear();
    ASSERT_TRUE(w.runMenuItem("Emitere Factura de intocmit"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.lastMessage().startsWith("S-a generat FactINT nr ")) << dialogs.lastMessage().toStdString();
    const QDate lastOfMonthBefore = QDate(kFact.year(), kFact.month(), 1).addDays(-1);
    EXPECT_EQ(count("select count(*) from doc where tip_doc = 'FactINT' and data_doc = '" +
                    lastOfMonthBefore.toString(Qt::ISODate) + "' and com_int = 'C2'"),
              1);
    EXPECT_EQ(count("select count(*) from doc_poz where tip_doc = 'FactINT'"), 1);
    // a second issue is refused by the database: its text, then that nothing was issued
    dialogs.messages.clear();
    ASSERT_TRUE(w.runMenuItem("Emitere Factura de intocmit"));
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_TRUE(dialogs.firstMessage().startsWith("Factura de intocmit ")) << dialogs.firstMessage().toStdString();
    EXPECT_EQ(dialogs.lastMessage(), "Nu s-a generat nici un document");
    ASSERT_TRUE(w.runMenuItem("Anulare Generare Factura de Intocmit"));
    EXPECT_TRUE(dialogs.lastMessage().startsWith("S-a anulat FactINT nr ")) << dialogs.lastMessage().toStdString();
    ASSERT_TRUE(w.runMenuItem("Anulare Generare Factura de Intocmit"));
    EXPECT_EQ(dialogs.lastMessage(), "Nu s-a anulat nici un document");
    EXPECT_EQ(count("select count(*) from doc where tip_doc = 'FactINT'"), 0);
    w.close();
}

// The partner's open orders and contracts: its caption and twelve columns,
// newest first, neither cancelled nor closed ones.
TEST_F(GenerareEditorTest, TheOpenOrdersAndContractsOfThePartner) {
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel, data_incep, data_sf, obs_txt,
                 data_anulare, data_inchidere) values
  ('2026-10-01', 'Contr_C', 'OC1', qir_emitent(), 'Client Gen', 'EUR', 4.97, 'ServiciiPer', '2026-10-01', '2027-09-30',
   'contract anual', null, null),
  ('2026-10-05', 'Cmd_C', 'OC2', qir_emitent(), 'Client Gen', 'Lei', 1, null, null, null, null, null, null),
  ('2026-10-06', 'Cmd_C', 'OC3', qir_emitent(), 'Client Gen', 'Lei', 1, null, null, null, null, now(), null),
  ('2026-10-07', 'Cmd_C', 'OC4', qir_emitent(), 'Client Gen', 'Lei', 1, null, null, null, null, null, '2026-10-08');
)");
    auto& p = form<TfrmComanda_Contract>();
    EXPECT_EQ(p.windowTitle(), "Comenzi si contracte ale partenerului");
    QStringList captions, rows;
    lists[win::TfrmComanda_Contract.className()] = [&](Form& f) {
        auto& c = static_cast<TfrmComanda_Contract&>(f);
        captions = c.columnCaptions();
        for (int r = 0; r < c.rowCount(); ++r)
            if (c.keyAt(r).nrDoc.startsWith("OC"))
                rows << QStringList{c.cellText(r, "NrDoc"), c.cellText(r, "DataSfarsit"), c.cellText(r, "Curs"),
                                    c.cellText(r, "Observatii")}
                            .join('|');
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(pick({win::TfrmComanda_Contract, {.partener = Value("Client Gen")}}));
    EXPECT_EQ(captions, (QStringList{"DataDoc", "TipDoc", "NrDoc", "DataInchidere", "TipDocFel", "Moneda", "Curs",
                                     "DataInceput", "DataSfarsit", "Observatii", "Partener", "PartenerPunctLucru"}));
    EXPECT_EQ(rows, (QStringList{"OC2||1.000000|", "OC1|30.09.2027|4.970000|contract anual"}));
}

namespace {

// At 1280x800 the invoice's lines get the height: the header scrolls within
// two fifths of the window and the lines grid shows many rows.
TEST_F(GenerareEditorTest, TheLinesGetTheHeightAt1280x800) {
    TfrmClientFacturiInterne_pg& w = open(invoice("H1"));
    w.resize(1280, 800);
    QApplication::processEvents();
    QTreeView* v = w.linesGrid().view();
    const int row = std::max(1, v->fontMetrics().height() + 4);
    EXPECT_GE(v->viewport()->height() / row, 8) << "lines grid " << v->viewport()->height() << " px";
    QWidget* header = w.headerPanel();
    ASSERT_NE(header, nullptr);
    EXPECT_LE(header->parentWidget()->parentWidget()->height(), 800 * 2 / 5 + 1);
}

} // namespace

namespace {

namespace ef = qir::efactura;
namespace chk = qir::test::einvoice;

// A return's red invoice ("din Aviz (se genereaza numai dintr-un aviz)" on a
// return note): its goods came back from a note an invoice billed, so it
// names that invoice as its base and its e-invoice refers to it (and to
// each invoice when several billed the returned goods). A client with every
// datum the e-invoice needs; goods in stock, each note discharged.
class FacturaReturTest : public DocDbTest {
protected:
    static constexpr const char* kClient = "GAMA LOGISTIC SRL";
    void SetUp() override {
        DocDbTest::SetUp();
        db().execScript(R"(
insert into magazie (magazie, den_magazie) values ('SRF', 'Retur factura') on conflict do nothing;
insert into articol (articol, cod_art, um, proc_tva, da_nu_stocabil) values ('Retur EF', 'REF1', 'BUC', 21, true)
on conflict do nothing;
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, moneda, curs) values
  ('2026-11-01', 'NIR', 'RFN1', 'QIR', 'QIR', 'SRF', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-11-01', 'NIR', 'RFN1', 1, 'Retur EF', 'BUC', 1000, 30, 21);
select o_stoc_scad('2026-11-01', 'NIR', 'RFN1');
)");
    }
    // The note A<k> of 2026-11-02, a line of each quantity at 50 (or at the price given for it), discharged.
    void note(const QString& k, const QList<int>& cant, const QStringList& pret = {}) {
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, "
                         "moneda, curs, tip_doc_fel) values ('2026-11-02', 'AVZ_C', :n, 'QIR', 'QIR', :p, 'SRF', "
                         "'Lei', 1, 'Urmeaza factura')",
                         {{"n", Value("A" + k)}, {"p", Value(QString(kClient))}});
        for (int i = 0; i < cant.size(); ++i)
            db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) "
                             "values ('2026-11-02', 'AVZ_C', :n, :s, 'Retur EF', 'BUC', :c, :pr::numeric, 21)",
                             {{"n", Value("A" + k)},
                              {"s", Value(i + 1)},
                              {"c", Value(cant[i])},
                              {"pr", Value(i < pret.size() ? pret[i] : QStringLiteral("50"))}});
        db().exec("select o_stoc_scad_aviz('2026-11-02', 'AVZ_C', :n, 'QIR')", {{"n", Value("A" + k)}});
    }
    // An empty client invoice of the client (its base document as given).
    void header(const QString& data, const QString& nr, const QString& bazaTip = {}, const QString& bazaNr = {},
                const QString& bazaData = {}) {
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, "
                         "tip_doc_fel, data_doc_baza, tip_doc_baza, nr_doc_baza) values (:d::date, 'FactCI', :n, "
                         "'QIR', 'QIR', :p, 'Lei', 1, 'Intern', nullif(:bd, '')::date, nullif(:bt, ''), "
                         "nullif(:bn, ''))",
                         {{"d", Value(data)},
                          {"n", Value(nr)},
                          {"p", Value(QString(kClient))},
                          {"bd", Value(bazaData)},
                          {"bt", Value(bazaTip)},
                          {"bn", Value(bazaNr)}});
    }
    // The invoice <nr> of <data> from what is left of the note <aviz>.
    void invoiceFromNote(const QString& data, const QString& nr, const QString& aviz) {
        db().exec("select o_gen_factci_din_avz_c(:d::date, 'FactCI', :n, '2026-11-02', 'AVZ_C', :a)",
                  {{"d", Value(data)}, {"n", Value(nr)}, {"a", Value(aviz)}});
    }
    // "Generare Aviz de Retur pe Loturi": all of the note A<k> back, by the return R<k> of 2026-11-06.
    void returnAll(const QString& k) {
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, "
                         "moneda, curs) values ('2026-11-06', 'AVZ_C', :n, 'QIR', 'QIR', :p, 'SRF', 'Lei', 1)",
                         {{"n", Value("R" + k)}, {"p", Value(QString(kClient))}});
        db().exec("select o_aviz_retur_candidati('AVZ_C', :p)", {{"p", Value(QString(kClient))}});
        db().execCommand("update temp_selectie_avize_retur set selectat = (nr_doc = :n) "
                         "where session_key = qir_session_key()",
                         {{"n", Value("A" + k)}});
        db().exec("select o_aviz_retur_loturi()");
        db().execCommand("update temp_genavzretur set cant_retur = cant where session_key = qir_session_key()");
        db().exec("select o_aviz_retur_pe_loturi('2026-11-06', 'AVZ_C', :n)", {{"n", Value("R" + k)}});
    }
    // The red invoice I<k> of 2026-11-07 generated from the return R<k>.
    QString generateFromReturn(const QString& k) {
        try {
            db().exec("select o_gen_factci_din_avz_c('2026-11-07', 'FactCI', :i, '2026-11-06', 'AVZ_C', :r)",
                      {{"i", Value("I" + k)}, {"r", Value("R" + k)}});
            return {};
        } catch (const DbError& e) {
            return e.message();
        }
    }
    // "tip nr data" of the invoice's base document ("- - -" when none).
    QString base(const QString& data, const QString& nr) {
        return db()
            .scalar("select coalesce(tip_doc_baza, '-') || ' ' || coalesce(nr_doc_baza, '-') || ' ' || "
                    "coalesce(to_char(data_doc_baza, 'YYYY-MM-DD'), '-') from doc "
                    "where data_doc = :d::date and tip_doc = 'FactCI' and nr_doc = :n",
                    {{"d", Value(data)}, {"n", Value(nr)}})
            .asString();
    }
    ef::Factura einvoice(const QString& data, const QString& nr) {
        return ef::citeste(db(), QDate::fromString(data, Qt::ISODate), "FactCI", nr);
    }
    // "nr@date" of each BillingReference the XML states.
    static QStringList references(const QByteArray& xml) {
        chk::Doc d(xml);
        QStringList out;
        for (xmlNodePtr r : d.nodes("/cn:CreditNote/cac:BillingReference/cac:InvoiceDocumentReference"))
            out << d.value("cbc:ID", r) + "@" + d.value("cbc:IssueDate", r);
        return out;
    }
    void TearDown() override {
        if (!HasFatalFailure()) EXPECT_EQ(moneyViolations(db()), QStringList());
        DocDbTest::TearDown();
    }
};

// The red invoice of a return of goods one invoice billed names that invoice
// as its base, whatever the header named before: nothing, an order (kept:
// the e-invoice still refers to the invoice, never to the order), or another
// invoice of the client its lines do not credit (replaced). Its e-invoice is
// a credit note referring to the invoice, valid against the schema, our
// checks and the published rules; the undo of the generation gives the
// header back as it was. Beside it, the return of a note not invoiced yet:
// no base, and the e-invoice lists what it lacks until the operator names
// the invoice.
TEST_F(FacturaReturTest, TheReturnsRedInvoiceNamesTheInvoiceOfItsGoodsAndItsEInvoicePasses) {
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs) values
  ('2026-10-20', 'Cmd_C', 'RCMD1', 'QIR', 'QIR', 'GAMA LOGISTIC SRL', 'Lei', 1);
)");
    // an earlier invoice of the client, for other goods
    header("2026-11-01", "F0");
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                     "values ('2026-11-01', 'FactCI', 'F0', 'Retur EF', 'BUC', 1, 50, 21)");
    struct Case {
        const char* name;
        QString bazaTip, bazaNr, bazaData; // the red invoice's base before the generation
        QString want; // its base after
    };
    const std::vector<Case> cases{
        {"no base", {}, {}, {}, "FactCI F1 2026-11-03"},
        {"an order", "Cmd_C", "RCMD1", "2026-10-20", "Cmd_C RCMD1 2026-10-20"},
        {"another invoice", "FactCI", "F0", "2026-11-01", "FactCI F1 2026-11-03"},
    };
    QMap<QString, QByteArray> xmls;
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString k = QString::number(++i);
        note(k, {10});
        header("2026-11-03", "F" + k);
        invoiceFromNote("2026-11-03", "F" + k, "A" + k);
        returnAll(k);
        header("2026-11-07", "I" + k, c.bazaTip, c.bazaNr, c.bazaData);
        const QString before = base("2026-11-07", "I" + k);
        ASSERT_EQ(generateFromReturn(k), QString());
        EXPECT_EQ(head("2026-11-07", "FactCI", "I" + k, "val_mon"), "-605.0000");
        EXPECT_EQ(base("2026-11-07", "I" + k), QString(c.want).replace("F1", "F" + k));
        const ef::Factura f = einvoice("2026-11-07", "I" + k);
        ASSERT_EQ(ef::ceLipseste(f), QStringList());
        const QByteArray xml = ef::xml(f);
        EXPECT_EQ(chk::schemaErrors(xml), QStringList());
        EXPECT_EQ(chk::brokenRules(xml), QStringList());
        EXPECT_EQ(references(xml), QStringList{"F" + k + "@2026-11-03"});
        EXPECT_EQ(chk::Doc(xml).value("/cn:CreditNote/cac:LegalMonetaryTotal/cbc:PayableAmount"), "605.00");
        xmls.insert("I" + k + ".xml", xml);
        // undone: the header as it was before the generation
        db().exec("select o_gen_anulare_generare_factura('2026-11-07', 'FactCI', :n)", {{"n", Value("I" + k)}});
        EXPECT_EQ(base("2026-11-07", "I" + k), before);
        ASSERT_EQ(generateFromReturn(k), QString());
    }
    // a note not invoiced yet: its return's red invoice names no invoice
    note("9", {10});
    returnAll("9");
    header("2026-11-07", "I9");
    ASSERT_EQ(generateFromReturn("9"), QString());
    EXPECT_EQ(base("2026-11-07", "I9"), "- - -");
    EXPECT_EQ(ef::ceLipseste(einvoice("2026-11-07", "I9")),
              QStringList{"Lipseste factura stornata (document baza)"});
    // ... until the operator names the invoice
    db().execCommand("update doc set nr_doc_baza = 'F0', data_doc_baza = '2026-11-01' "
                     "where data_doc = '2026-11-07' and tip_doc = 'FactCI' and nr_doc = 'I9'");
    const ef::Factura typed = einvoice("2026-11-07", "I9");
    ASSERT_EQ(ef::ceLipseste(typed), QStringList());
    EXPECT_EQ(references(ef::xml(typed)), QStringList{"F0@2026-11-01"});
    // the published rules themselves
    EXPECT_EQ(chk::officialFatalRulesOfAll(xmls), QStringList());
}

// A note whose two lines two invoices billed (the first invoice kept one
// line, the second took the rest), returned whole: the red invoice names
// the first invoice as its base and its e-invoice refers to both, each once.
TEST_F(FacturaReturTest, AReturnOfGoodsBilledByTwoInvoicesRefersToEach) {
    note("1", {6, 4});
    header("2026-11-03", "F1");
    invoiceFromNote("2026-11-03", "F1", "A1");
    db().execCommand("delete from doc_poz where data_doc = '2026-11-03' and tip_doc = 'FactCI' and nr_doc = 'F1' "
                     "and scv_initial = 2");
    header("2026-11-05", "F2");
    invoiceFromNote("2026-11-05", "F2", "A1");
    EXPECT_EQ(head("2026-11-03", "FactCI", "F1", "val_mon"), "363.0000");
    EXPECT_EQ(head("2026-11-05", "FactCI", "F2", "val_mon"), "242.0000");
    returnAll("1");
    header("2026-11-07", "I1");
    ASSERT_EQ(generateFromReturn("1"), QString());
    EXPECT_EQ(head("2026-11-07", "FactCI", "I1", "val_mon"), "-605.0000");
    EXPECT_EQ(base("2026-11-07", "I1"), "FactCI F1 2026-11-03");
    const ef::Factura f = einvoice("2026-11-07", "I1");
    ASSERT_EQ(ef::ceLipseste(f), QStringList());
    const QByteArray xml = ef::xml(f);
    EXPECT_EQ(chk::schemaErrors(xml), QStringList());
    EXPECT_EQ(chk::brokenRules(xml), QStringList());
    EXPECT_EQ(references(xml), (QStringList{"F1@2026-11-03", "F2@2026-11-05"}));
    const QMap<QString, QStringList> broken = chk::officialFatalRules({{"I1.xml", xml}});
    EXPECT_FALSE(broken.contains("saxon")) << broken.value("saxon").join("\n").toStdString();
    EXPECT_EQ(broken.value("I1.xml"), QStringList());
}

// Every generation from notes that writes the return's lines names the
// invoice of the returned goods: one note's rest, "separat", "cumulat". The
// same from a note of two lines of one article (6 + 4 at 50; 6 at 50 and 4
// at 40), the invoice made line by line or cumulated, given 10 % per VAT rate
// or not, the whole note returned by a return of two lines: the red invoice
// credits exactly what the lines owe (a cumulated red line counts against
// each returned line for the part it took of it), so the invoice ends at
// 0.00; a red line raised past what its returned lines owe is refused, as
// on the one-line note.
TEST_F(FacturaReturTest, EveryWayFromTheReturnNoteNamesTheInvoice) {
    enum class Fact { Aviz, Cumulat };
    struct Case {
        const char* name;
        QString call; // :i the red invoice, :r the return note
        QList<int> cant{10};
        QStringList pret{};
        Fact fact = Fact::Aviz; // how the invoice is made from the note
        bool discount = false; // 10 % per VAT rate on the invoice
        const char* val = "-605.0000"; // the red invoice's value ("" all the invoice's)
        const char* raise = ""; // then its lines retyped (set ...)
        const char* refusal = ""; // what the retyping is refused with ("" passes)
    };
    const QString surse = R"('[{"data_doc": "2026-11-06", "tip_doc": "AVZ_C", "nr_doc": "' || :r || '"}]')";
    const QString unAviz = "select o_gen_factci_din_avz_c('2026-11-07', 'FactCI', :i, '2026-11-06', 'AVZ_C', :r)";
    const QString separat = "select o_gen_factura_din_surse('2026-11-07', 'FactCI', :i, 'separat', (" + surse + ")::jsonb)";
    const QString cumulat = "select o_gen_factura_din_surse('2026-11-07', 'FactCI', :i, 'cumulat', (" + surse + ")::jsonb)";
    const QStringList doua{"50", "40"};
    const char* peste = "peste valoarea facturata";
    const std::vector<Case> cases{
        {"un aviz", unAviz},
        {"separat", separat},
        {"cumulat", cumulat},
        {"one line, the red line raised to 51: refused", cumulat, {10}, {}, Fact::Aviz, false, "-605.0000",
         "pret = 51", peste},
        {"6 + 4, un aviz", unAviz, {6, 4}},
        {"6 + 4, separat", separat, {6, 4}},
        {"6 + 4, cumulat", cumulat, {6, 4}},
        {"6 + 4 invoiced cumulat, cumulat", cumulat, {6, 4}, {}, Fact::Cumulat},
        {"6 + 4 less 10 %, separat", separat, {6, 4}, {}, Fact::Aviz, true, "-544.5000"},
        {"6 + 4 less 10 %, cumulat", cumulat, {6, 4}, {}, Fact::Aviz, true, "-544.5000"},
        {"6 + 4 invoiced cumulat less 10 %, cumulat", cumulat, {6, 4}, {}, Fact::Cumulat, true, "-544.5000"},
        {"6 at 50 + 4 at 40, separat", separat, {6, 4}, doua, Fact::Aviz, false, "-556.6000"},
        {"6 at 50 + 4 at 40, cumulat", cumulat, {6, 4}, doua, Fact::Aviz, false, "-556.6000"},
        {"6 at 50 + 4 at 40 less 10 %, cumulat", cumulat, {6, 4}, doua, Fact::Aviz, true, "-500.9400"},
        {"6 + 4 at 36.583 less 10 %, separat", separat, {6, 4}, {"36.583", "36.583"}, Fact::Aviz, true, ""},
        {"6 + 4 at 36.583 less 10 %, cumulat", cumulat, {6, 4}, {"36.583", "36.583"}, Fact::Aviz, true, ""},
        {"7 + 3 at 36.583 less 10 %, invoiced cumulat, un aviz", unAviz, {7, 3}, {"36.583", "36.583"}, Fact::Cumulat,
         true, ""},
        {"7 + 3 at 36.583 less 10 %, invoiced cumulat, separat", separat, {7, 3}, {"36.583", "36.583"}, Fact::Cumulat,
         true, ""},
        {"7 + 3 at 36.583 less 10 %, invoiced cumulat, cumulat", cumulat, {7, 3}, {"36.583", "36.583"}, Fact::Cumulat,
         true, ""},
        {"6 + 4, cumulat, the red line raised to 51: refused", cumulat, {6, 4}, {}, Fact::Aviz, false, "-605.0000",
         "pret = 51", peste},
        {"6 + 4 invoiced cumulat less 10 %, cumulat, the red line raised to 45.01: refused", cumulat, {6, 4}, {},
         Fact::Cumulat, true, "-544.5000", "pret = 45.01", "peste valoarea facturata (544.5)"},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString k = QString::number(++i);
        note(k, c.cant, c.pret);
        header("2026-11-03", "F" + k);
        if (c.fact == Fact::Cumulat)
            db().exec("select o_gen_factura_din_surse('2026-11-03', 'FactCI', :n, 'cumulat', "
                      "('[{\"data_doc\": \"2026-11-02\", \"tip_doc\": \"AVZ_C\", \"nr_doc\": \"' || :a || '\"}]')::jsonb)",
                      {{"n", Value("F" + k)}, {"a", Value("A" + k)}});
        else
            invoiceFromNote("2026-11-03", "F" + k, "A" + k);
        if (c.discount)
            db().exec("select o_gen_discount_poz_separate('2026-11-03', 'FactCI', :n, 10, 'QIR')",
                      {{"n", Value("F" + k)}});
        returnAll(k);
        header("2026-11-07", "I" + k);
        db().exec(c.call, {{"i", Value("I" + k)}, {"r", Value("R" + k)}});
        const QString val = *c.val ? QString::fromLatin1(c.val)
                                   : db().scalar("select (-val_mon)::text from doc where data_doc = '2026-11-03' "
                                                 "and tip_doc = 'FactCI' and nr_doc = 'F' || :k",
                                                 {{"k", Value(k)}})
                                         .asString();
        EXPECT_EQ(head("2026-11-07", "FactCI", "I" + k, "val_mon"), val);
        // the invoice credited in full owes nothing
        EXPECT_EQ(db().scalar("select trim_scale(sum(val_mon)) from doc where tip_doc = 'FactCI' "
                              "and nr_doc in ('F' || :k, 'I' || :k)",
                              {{"k", Value(k)}})
                      .asString(),
                  "0");
        EXPECT_EQ(base("2026-11-07", "I" + k), "FactCI F" + k + " 2026-11-03");
        const ef::Factura f = einvoice("2026-11-07", "I" + k);
        ASSERT_EQ(ef::ceLipseste(f), QStringList());
        const QByteArray xml = ef::xml(f);
        EXPECT_EQ(chk::brokenRules(xml), QStringList());
        EXPECT_EQ(references(xml), QStringList{"F" + k + "@2026-11-03"});
        if (*c.raise) {
            QString refusal;
            try {
                db().execCommand(QStringLiteral("update doc_poz set %1 where data_doc = '2026-11-07' and "
                                                "tip_doc = 'FactCI' and nr_doc = :i")
                                     .arg(QString::fromLatin1(c.raise)),
                                 {{"i", Value("I" + k)}});
            } catch (const DbError& e) {
                EXPECT_EQ(e.sqlState(), "QR001") << e.message().toStdString();
                refusal = e.message();
            }
            EXPECT_TRUE(refusal.contains(QString::fromLatin1(c.refusal))) << refusal.toStdString();
            EXPECT_EQ(head("2026-11-07", "FactCI", "I" + k, "val_mon"), val);
        }
    }
}

class FacturaReturEditorTest : public WindowTest<FacturaReturTest> {};

// In the invoice editor: "din Aviz (se genereaza numai dintr-un aviz)" on the
// red invoice, the return note chosen: the header shows the invoice of the
// returned goods as "Doc. baza". Its "..." lists the client's invoices
// (black, valid, other than this one) beside its orders and contracts, not
// another client's; the one chosen fills the three base fields. A pick of
// orders and contracts for no invoice lists no invoice.
TEST_F(FacturaReturEditorTest, TheRedInvoiceFromTheReturnNoteShowsItsInvoiceAndThePickerOffersTheClientsInvoices) {
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, data_anulare) values
  ('2026-10-20', 'Cmd_C', 'RCMD1', 'QIR', 'QIR', 'GAMA LOGISTIC SRL', 'Lei', 1, null),
  ('2026-10-01', 'Contr_C', 'RCTR1', 'QIR', 'QIR', 'GAMA LOGISTIC SRL', 'Lei', 1, null),
  ('2026-11-04', 'FactCI', 'FX', 'QIR', 'QIR', 'GAMA LOGISTIC SRL', 'Lei', 1, null);
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values
  ('2026-11-04', 'FactCI', 'FX', 'Retur EF', 'BUC', 1, 50, 21);
update doc set data_anulare = '2026-11-05' where data_doc = '2026-11-04' and tip_doc = 'FactCI' and nr_doc = 'FX';
)");
    note("1", {10});
    header("2026-11-03", "F1");
    invoiceFromNote("2026-11-03", "F1", "A1");
    returnAll("1");
    header("2026-11-07", "I1");
    auto& w = form<TfrmClientFacturiInterne_pg>();
    w.show({QDate(2026, 11, 7), "FactCI", "I1"}, OpenMode::Modeless);
    ASSERT_TRUE(w.hasDocument());
    QStringList notes;
    lists[win::TfrmAnalizaAVZ_C.className()] = [&](Form& f) {
        auto& a = static_cast<TfrmDoc_sursa&>(f);
        for (int r = 0; r < a.rowCount(); ++r) {
            notes << a.keyAt(r).nrDoc;
            if (a.keyAt(r).nrDoc == "R1") a.setSelected(r, true);
        }
        return int(QDialog::Accepted);
    };
    w.generareFactura("din Aviz (se genereaza numai dintr-un aviz)");
    EXPECT_TRUE(notes.contains("R1")) << notes.join(",").toStdString();
    EXPECT_EQ(w.lines().recordCount(), 1);
    EXPECT_EQ(w.header().asString("val_mon"), "-605.0000");
    EXPECT_EQ(w.header().asString("tip_doc_baza"), "FactCI");
    EXPECT_EQ(w.header().asString("nr_doc_baza"), "F1");
    EXPECT_EQ(w.header().asDate("data_doc_baza"), QDate(2026, 11, 3));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();

    // the base's "...": the operator takes the contract, then the invoice again
    QStringList offered;
    QString choose = "RCTR1";
    lists[win::TfrmComanda_Contract.className()] = [&](Form& f) {
        auto& p = static_cast<TfrmComanda_Contract&>(f);
        offered.clear();
        for (int r = 0; r < p.rowCount(); ++r) {
            offered << p.keyAt(r).tipDoc + " " + p.keyAt(r).nrDoc;
            if (p.keyAt(r).nrDoc == choose) p.setSelected(r, true);
        }
        // the list's own "Ok"
        EXPECT_TRUE(test::clickButton(f, "Ok"));
        return f.result();
    };
    ASSERT_TRUE(w.runPicker(DocPart::Header, "nr_doc_baza"));
    for (const char* want : {"FactCI F1", "FactCI EF000001", "Cmd_C RCMD1", "Contr_C RCTR1"})
        EXPECT_TRUE(offered.contains(want)) << want << " in " << offered.join(",").toStdString();
    // not itself, not cancelled, not red, not another client's
    for (const char* not_ : {"FactCI I1", "FactCI FX", "FactCI EF000004", "FactCI EF000006"})
        EXPECT_FALSE(offered.contains(not_)) << not_ << " in " << offered.join(",").toStdString();
    EXPECT_EQ(w.header().asString("tip_doc_baza"), "Contr_C");
    EXPECT_EQ(w.header().asString("nr_doc_baza"), "RCTR1");
    choose = "F1";
    ASSERT_TRUE(w.runPicker(DocPart::Header, "nr_doc_baza"));
    EXPECT_EQ(w.header().asString("tip_doc_baza"), "FactCI");
    EXPECT_EQ(w.header().asString("nr_doc_baza"), "F1");
    EXPECT_EQ(w.header().asDate("data_doc_baza"), QDate(2026, 11, 3));

    // the same list picked for no invoice (an order's or a note's pick): orders and contracts only
    offered.clear();
    choose = "RCMD1";
    EXPECT_TRUE(pick({win::TfrmComanda_Contract, {.partener = Value(QString(kClient))}}));
    EXPECT_TRUE(offered.contains("Contr_C RCTR1")) << offered.join(",").toStdString();
    EXPECT_FALSE(std::any_of(offered.begin(), offered.end(), [](const QString& o) { return o.startsWith("FactCI"); }))
        << offered.join(",").toStdString();
}

} // namespace
