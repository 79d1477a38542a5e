// Every billed line names its revenue account: an invoice made on each road
// that writes one (from a delivery note whose lines were typed, from a
// repair sheet, from a metered reading, lines pasted in, a copy, from an
// order whose lines were imported from a sheet, from a contract) has an
// accounting note whose every row names both its accounts, each goods or
// labour row credited to the article's revenue account (else its
// accounting group's sales account), a revenue account typed on the line
// kept; a line whose article has neither is named as such in the note; the
// money ledger sees a billed line written
// without its article's revenue account (planted with the database's fill
// switched off) and is clean on its twin. Every test ends with the ledger
// check (DocDbTest) and the money ledger.
#include "documents/DocFixture.h"
#include "support/MoneyLedger.h"

using namespace qir;
using namespace qir::test;

namespace {

class ContVenitTest : public DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        // goods (707, expense 607), a service (704 without analytic), a
        // service billed in advance (704), goods with no account of their own
        // in an accounting group that sells to 708; the partner of the documents
        db().execScript(R"(
insert into conta (conts, conta, den_conta) values ('707', '707', 'Venituri din vanzarea marfurilor'),
  ('708', '708', 'Venituri din activitati diverse'), ('704', '704', 'Venituri din servicii'),
  ('607', '607', 'Cheltuieli privind marfurile'), ('472', '472', 'Venituri inregistrate in avans')
on conflict do nothing;
insert into articol (articol, um, proc_tva, pret_vanz_lei, conts_venit, conta_venit, conts_chelt, conta_chelt,
                     da_nu_stocabil, da_nu_serviciu_anticipat)
values ('CV Marfa', 'BUC', 21, 10, '707', '707', '607', '607', false, false),
       ('CV Serviciu', 'BUC', 21, 50, '704', null, null, null, false, false),
       ('CV Abonament', 'BUC', 21, 100, '704', null, null, null, false, true)
on conflict do nothing;
insert into gr_art_contare (gr_art_contare, conts_vanz, conta_vanz) values ('CV Grup', '708', '708')
on conflict do nothing;
insert into articol (articol, um, proc_tva, pret_vanz_lei, gr_art_contare) values ('CV Grupa', 'BUC', 21, 20, 'CV Grup')
on conflict do nothing;
insert into partener (partener) values ('Client CV') on conflict do nothing;
)");
    }
    QString run(const QString& sql) {
        try {
            db().execScript(sql);
            return {};
        } catch (const DbError& e) {
            return e.message();
        }
    }
    // The invoice's accounting note, "explicatie: debit / credit" per row,
    // an empty account as "-".
    QStringList note(const QString& where) {
        const Result r = db().exec(
            "select v.explicatie || ': ' || coalesce(v.conts_doc, '-') || coalesce('.' || v.conta_doc, '') || ' / ' "
            "|| coalesce(v.conts_coresp, '-') || coalesce('.' || v.conta_coresp, '') from view_contab_client v "
            "join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = (v.data_doc, v.tip_doc, v.nr_doc) where " + where +
            " order by v.explicatie, v.conts_coresp");
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asString();
        return out;
    }
    long long incomplete(const QString& where) {
        return count("select count(*) from view_contab_client v join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = "
                     "(v.data_doc, v.tip_doc, v.nr_doc) where (" + where +
                     ") and (nullif(v.conts_doc, '') is null or nullif(v.conts_coresp, '') is null)");
    }
};

// Each road writes its invoice with the database's own commands, as the
// windows call them: the note's lines and the invoice header typed (plain
// inserts naming the article alone, as an editor saves a typed line), one
// line with a revenue account of its own (708) that stays.
TEST_F(ContVenitTest, EveryRoadThatWritesAnInvoiceBooksEachLineToBothAccounts) {
    struct Road {
        const char* name;
        QString steps; // writes the invoice
        QString where; // the invoice, over doc d
        QStringList want; // its accounting note
    };
    const QString header = "insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, "
                           "tip_doc_fel) values ('2026-11-10', '%1', '%2', 'QIR', 'QIR', 'Client CV', 'Lei', 1, '%3');";
    const std::vector<Road> roads{
        {"aviz cu pozitii tastate, factura din aviz",
         header.arg("AVZ_C", "NCV1", "Urmeaza factura") +
             "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values "
             "('2026-11-10', 'AVZ_C', 'NCV1', 'CV Marfa', 'BUC', 2, 10, 21), "
             "('2026-11-10', 'AVZ_C', 'NCV1', 'CV Serviciu', 'BUC', 1, 50, 21);"
             "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva, conts_venit, "
             "conta_venit) values ('2026-11-10', 'AVZ_C', 'NCV1', 'CV Marfa', 'BUC', 1, 12, 21, '708', '708');" +
             header.arg("FactCI", "FCV1", "Intern") +
             "select o_gen_factci_din_avz_c('2026-11-10', 'FactCI', 'FCV1', '2026-11-10', 'AVZ_C', 'NCV1');",
         "d.tip_doc = 'FactCI' and d.nr_doc = 'FCV1'",
         {"TVA CV Marfa: 4111.4111 / 4427.4427", "TVA CV Marfa: 4111.4111 / 4427.4427",
          "TVA CV Serviciu: 4111.4111 / 4427.4427", "Venit CV Marfa: 4111.4111 / 707.707",
          "Venit CV Marfa: 4111.4111 / 708.708", "Venit CV Serviciu: 4111.4111 / 704"}},
        {"fisa de service, Emitere Factura",
         "insert into doc (data_doc, tip_doc, nr_doc, partener, gr_doc, emitent, operator, magazie_sursa, "
         "magazie_dest, moneda, curs) values (current_date, 'RepServ', 'HCV', 'Client CV', 'Direct', 'QIR', 'QIR', "
         "'MP', 'SRV', 'Lei', 1);"
         "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant) values "
         "(current_date, 'RepServ', 'HCV', 1, 'CV Marfa', 'BUC', 1);"
         "insert into doc_poz_component (data_doc, tip_doc, nr_doc, scv, scv_component, articol, um, cant, "
         "da_nu_facturare) values (current_date, 'RepServ', 'HCV', 1, 1, 'CV Serviciu', 'BUC', 2, true), "
         "(current_date, 'RepServ', 'HCV', 1, 1, 'CV Marfa', 'BUC', 1, true);"
         "select mesaj from o_productie_generare_factci_din_repserv(current_date, 'RepServ', 'HCV', 1, 'QIR');",
         "d.tip_doc = 'FactCI' and d.tip_doc_baza = 'RepServ' and d.nr_doc_baza = 'HCV'",
         {"TVA CV Marfa: 4111.4111 / 4427.4427", "TVA CV Serviciu: 4111.4111 / 4427.4427",
          "Venit CV Marfa: 4111.4111 / 707.707", "Venit CV Serviciu: 4111.4111 / 704"}},
        {"citire de aparat cu contor",
         "insert into obiect_urm_chelt (nr_obiect, tip_obiect_urm_chelt, magazie, partener, emitent) values "
         "('CVAP', 'Aparate cu contor', 'MP', 'Client CV', 'QIR');"
         "insert into obiect_urm_chelt_contor (nr_obiect, nr_spira, data_citire, emitent) values "
         "('CVAP', 'A', '2026-12-03', 'QIR');"
         "insert into obiect_urm_chelt_contor_det values ('CVAP', 'A', '2026-12-03', 1, 'CV Marfa', 15, 0, 6), "
         "('CVAP', 'A', '2026-12-03', 2, 'CV Serviciu', 3, 0, 50);"
         "select o_generare_factci_din_citire_contor('2026-12-04', 'FCV3', 'CVAP');",
         "d.tip_doc = 'FactCI' and d.nr_doc = 'FCV3'",
         {"TVA CV Marfa: 4111.4111 / 4427.4427", "TVA CV Serviciu: 4111.4111 / 4427.4427",
          "Venit CV Marfa: 4111.4111 / 707.707", "Venit CV Serviciu: 4111.4111 / 704"}},
        // a service billed in advance is income in advance (472), goods their revenue account
        {"pozitii importate",
         header.arg("FactCI", "FCV4", "Intern") +
             "select o_import_doc_poz_clipboard('2026-11-10', 'FactCI', 'FCV4', "
             "'[{\"n\": 1, \"articol\": \"CV Marfa\", \"cant\": \"3\", \"pret\": \"10\"}, "
             "{\"n\": 2, \"articol\": \"CV Abonament\", \"cant\": \"1\", \"pret\": \"100\"}]'::jsonb);",
         "d.tip_doc = 'FactCI' and d.nr_doc = 'FCV4'",
         {"TVA CV Abonament: 4111.4111 / 4427.4427", "TVA CV Marfa: 4111.4111 / 4427.4427",
          "Venit CV Abonament: 4111.4111 / 472.472", "Venit CV Marfa: 4111.4111 / 707.707"}},
        // the copy of an invoice typed line by line, one line with its own account
        {"copie de factura",
         header.arg("FactCI", "FCV5", "Intern") +
             "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values "
             "('2026-11-10', 'FactCI', 'FCV5', 'CV Serviciu', 'BUC', 1, 50, 21);"
             "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva, conts_venit, "
             "conta_venit) values ('2026-11-10', 'FactCI', 'FCV5', 'CV Marfa', 'BUC', 1, 12, 21, '708', '708');"
             "select o_fact_copiere_doc_rosu_negru('2026-11-11', 'FactCI', 'FCV6', '2026-11-10', 'FactCI', 'FCV5', "
             "'QIR', null, false);",
         "d.tip_doc = 'FactCI' and d.nr_doc = 'FCV6'",
         {"TVA CV Marfa: 4111.4111 / 4427.4427", "TVA CV Serviciu: 4111.4111 / 4427.4427",
          "Venit CV Marfa: 4111.4111 / 708.708", "Venit CV Serviciu: 4111.4111 / 704"}},
        // the order's lines imported from a sheet (they name no account), the invoice from the order's rest
        {"comanda importata din foaie, factura din comanda",
         "insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs) values "
         "('2026-11-10', 'Cmd_C', 'CCV1', 'QIR', 'QIR', 'Client CV', 'Lei', 1);"
         "drop table if exists pg_temp.temp_importdocpozexcel_cmdc;"
         "create temp table temp_importdocpozexcel_cmdc (articol text, cant text, pret text);"
         "insert into temp_importdocpozexcel_cmdc values ('CV Marfa', '2', '10'), ('CV Grupa', '1', '20');"
         "select o_import_doc_poz_from_excel_cmdc('2026-11-10', 'Cmd_C', 'CCV1');" +
             header.arg("FactCI", "FCV10", "Intern") +
             "select o_gen_factci_din_cmdc_poz('2026-11-10', 'FactCI', 'FCV10', '2026-11-10', 'Cmd_C', 'CCV1');",
         "d.tip_doc = 'FactCI' and d.nr_doc = 'FCV10'",
         {"TVA CV Grupa: 4111.4111 / 4427.4427", "TVA CV Marfa: 4111.4111 / 4427.4427",
          "Venit CV Grupa: 4111.4111 / 708.708", "Venit CV Marfa: 4111.4111 / 707.707"}},
        // the invoice's lines imported from a sheet
        {"pozitii importate din foaie",
         header.arg("FactCI", "FCV13", "Intern") +
             "drop table if exists pg_temp.temp_importdocpozexcel;"
             "create temp table temp_importdocpozexcel (articol text, cant text, pret text);"
             "insert into temp_importdocpozexcel values ('CV Grupa', '1', '20'), ('CV Marfa', '3', '10');"
             "select o_import_doc_poz_from_excel('QIR', '2026-11-10', 'FactCI', 'FCV13');",
         "d.tip_doc = 'FactCI' and d.nr_doc = 'FCV13'",
         {"TVA CV Grupa: 4111.4111 / 4427.4427", "TVA CV Marfa: 4111.4111 / 4427.4427",
          "Venit CV Grupa: 4111.4111 / 708.708", "Venit CV Marfa: 4111.4111 / 707.707"}},
        // a contract's lines typed with the article alone, the invoice generated from its rest
        {"contract, factura din contract",
         "insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs) values "
         "('2026-10-01', 'Contr_C', 'KCV1', 'QIR', 'QIR', 'Client CV', 'Lei', 1);"
         "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret) values "
         "('2026-10-01', 'Contr_C', 'KCV1', 'CV Marfa', 1, 10), ('2026-10-01', 'Contr_C', 'KCV1', 'CV Grupa', 2, 20);" +
             header.arg("FactCI", "FCV11", "Intern") +
             "update doc set data_doc_baza = '2026-10-01', tip_doc_baza = 'Contr_C', nr_doc_baza = 'KCV1' "
             "where tip_doc = 'FactCI' and nr_doc = 'FCV11';"
             "select o_gen_fact_din_contract('2026-11-10', 'FactCI', 'FCV11');",
         "d.tip_doc = 'FactCI' and d.nr_doc = 'FCV11'",
         {"TVA CV Grupa: 4111.4111 / 4427.4427", "TVA CV Marfa: 4111.4111 / 4427.4427",
          "Venit CV Grupa: 4111.4111 / 708.708", "Venit CV Marfa: 4111.4111 / 707.707"}},
    };
    for (const Road& r : roads) {
        SCOPED_TRACE(r.name);
        ASSERT_EQ(run(r.steps), QString());
        EXPECT_EQ(note(r.where), r.want);
        EXPECT_EQ(incomplete(r.where), 0);
        EXPECT_EQ(moneyViolations(db()), QStringList());
    }
    // the note's typed lines took their articles' revenue accounts, the one typed with its own kept it
    EXPECT_EQ(db().scalar("select string_agg(articol || ' ' || conts_venit || coalesce('.' || conta_venit, ''), ', ' "
                          "order by scv) from doc_poz where tip_doc = 'AVZ_C' and nr_doc = 'NCV1'")
                  .asString(),
              "CV Marfa 707.707, CV Serviciu 704, CV Marfa 708.708");
    // the repair sheet's goods line books its cost to the article's expense account, not to its revenue one
    EXPECT_EQ(db().scalar("select string_agg(p.articol || ' ' || coalesce(p.conts, '-'), ', ' order by p.articol) "
                          "from doc_poz p join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = (p.data_doc, p.tip_doc, "
                          "p.nr_doc) where d.tip_doc = 'FactCI' and d.nr_doc_baza = 'HCV'")
                  .asString(),
              "CV Marfa 607, CV Serviciu -");
}

// A line saved without a revenue account takes its article's on every
// statement that writes it, also when the account is taken away later; one
// typed stays, and an article without one leaves the line without.
TEST_F(ContVenitTest, ALineSavedWithoutARevenueAccountTakesItsArticles) {
    ASSERT_EQ(run("insert into articol (articol, um, proc_tva) values ('CV Fara Cont', 'BUC', 21) on conflict do "
                  "nothing;"
                  "insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel) "
                  "values ('2026-11-10', 'FactCI', 'FCV7', 'QIR', 'QIR', 'Client CV', 'Lei', 1, 'Intern');"
                  "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, "
                  "conts_venit, conta_venit) values "
                  "('2026-11-10', 'FactCI', 'FCV7', 1, 'CV Marfa', 'BUC', 1, 10, 21, null, null), "
                  "('2026-11-10', 'FactCI', 'FCV7', 2, 'CV Marfa', 'BUC', 1, 10, 21, '708', '708'), "
                  "('2026-11-10', 'FactCI', 'FCV7', 3, 'CV Fara Cont', 'BUC', 1, 10, 21, null, null), "
                  "('2026-11-10', 'FactCI', 'FCV7', 4, 'B', 'BUC', 1, 10, 21, null, null);"),
              QString());
    auto accounts = [&] {
        return db().scalar("select string_agg(scv || ' ' || coalesce(conts_venit, '-') || coalesce('.' || conta_venit, "
                           "''), ', ' order by scv) from doc_poz where tip_doc = 'FactCI' and nr_doc = 'FCV7'")
            .asString();
    };
    EXPECT_EQ(accounts(), "1 707.707, 2 708.708, 3 -, 4 -");
    ASSERT_EQ(run("update doc_poz set conts_venit = null, conta_venit = null where tip_doc = 'FactCI' and nr_doc = "
                  "'FCV7' and scv in (1, 2)"),
              QString());
    EXPECT_EQ(accounts(), "1 707.707, 2 707.707, 3 -, 4 -");
    // the line's article changed to one without an account: the account the line has stays
    ASSERT_EQ(run("update doc_poz set articol = 'CV Fara Cont' where tip_doc = 'FactCI' and nr_doc = 'FCV7' and "
                  "scv = 1"),
              QString());
    EXPECT_EQ(accounts(), "1 707.707, 2 707.707, 3 -, 4 -");
    EXPECT_EQ(moneyViolations(db()), QStringList());
}

// An article without a revenue account of its own gives a line its
// accounting group's sales account, on a typed line and on every road (the
// roads above); one with neither leaves the line without, and its revenue
// row says so instead of passing as revenue; typing the account on the line
// mends the row; an order's generated discount line takes its group's.
TEST_F(ContVenitTest, AnArticleWithoutARevenueAccountGivesItsGroupsElseTheNoteSaysSo) {
    ASSERT_EQ(run("insert into articol (articol, um, proc_tva) values ('CV Fara Cont', 'BUC', 21) on conflict do "
                  "nothing;"
                  "insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel) "
                  "values ('2026-11-10', 'FactCI', 'FCV12', 'QIR', 'QIR', 'Client CV', 'Lei', 1, 'Intern');"
                  "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values "
                  "('2026-11-10', 'FactCI', 'FCV12', 1, 'CV Grupa', 'BUC', 1, 20, 21), "
                  "('2026-11-10', 'FactCI', 'FCV12', 2, 'CV Fara Cont', 'BUC', 1, 10, 21);"),
              QString());
    const QString where = "d.tip_doc = 'FactCI' and d.nr_doc = 'FCV12'";
    EXPECT_EQ(note(where), (QStringList{"Lipsa cont de venit: CV Fara Cont: 4111.4111 / -",
                                         "TVA CV Fara Cont: 4111.4111 / 4427.4427",
                                         "TVA CV Grupa: 4111.4111 / 4427.4427", "Venit CV Grupa: 4111.4111 / 708.708"}));
    EXPECT_EQ(incomplete(where), 1);
    EXPECT_EQ(moneyViolations(db()), QStringList());
    ASSERT_EQ(run("update doc_poz set conts_venit = '707', conta_venit = '707' where tip_doc = 'FactCI' and "
                  "nr_doc = 'FCV12' and scv = 2"),
              QString());
    EXPECT_EQ(note(where), (QStringList{"TVA CV Fara Cont: 4111.4111 / 4427.4427",
                                         "TVA CV Grupa: 4111.4111 / 4427.4427",
                                         "Venit CV Fara Cont: 4111.4111 / 707.707",
                                         "Venit CV Grupa: 4111.4111 / 708.708"}));
    EXPECT_EQ(incomplete(where), 0);
    // the pick's answer: the group's account for the article without one, the article's own first
    EXPECT_EQ(db().scalar("select string_agg(a.articol || ' ' || coalesce(i.conts_venit || '.' || i.conta_venit, '-'), "
                          "', ' order by a.articol) from articol a cross join lateral o_articol_linie_implicit("
                          "a.articol) i where a.articol in ('CV Grupa', 'CV Fara Cont', 'CV Marfa')")
                  .asString(),
              "CV Fara Cont -, CV Grupa 708.708, CV Marfa 707.707");
    // an order's discount line takes its article's group's account as the generation writes it
    ASSERT_EQ(run("insert into articol (articol, um, proc_tva, gr_art_contare, da_nu_stocabil) values ('-Discount', "
                  "'-', 21, 'CV Grup', false) on conflict do nothing;"
                  "insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs) values "
                  "('2026-11-10', 'Cmd_C', 'CCV2', 'QIR', 'QIR', 'Client CV', 'Lei', 1);"
                  "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values "
                  "('2026-11-10', 'Cmd_C', 'CCV2', 'CV Marfa', 'BUC', 2, 10, 21);"
                  "select o_cmdc_discount_pozitie_separata('2026-11-10', 'Cmd_C', 'CCV2', 10, 'QIR');"),
              QString());
    EXPECT_EQ(db().scalar("select string_agg(articol || ' ' || trim_scale(cant * pret) || ' ' || coalesce(conts_venit "
                          "|| '.' || conta_venit, '-'), ', ' order by scv) from doc_poz where tip_doc = 'Cmd_C' and "
                          "nr_doc = 'CCV2'")
                  .asString(),
              "CV Marfa 20 -, -Discount -2 708.708");
    EXPECT_EQ(moneyViolations(db()), QStringList());
}

// The money ledger's own rule: a billed line without the revenue account its
// article has, planted with the database's fill switched off, is seen (on a
// valid invoice; an advance line and a cancelled invoice's lines are
// credited elsewhere or not at all); the twin of each is clean.
TEST_F(ContVenitTest, TheMoneyLedgerSeesABilledLineWithoutItsRevenueAccount) {
    const auto planted = [this](const QString& sql) {
        db().execScript("alter table doc_poz disable trigger doc_poz_cont_venit_articol;" + sql +
                        ";alter table doc_poz enable trigger doc_poz_cont_venit_articol;");
    };
    ASSERT_EQ(run("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel) "
                  "values ('2026-11-10', 'FactCI', 'FCV8', 'QIR', 'QIR', 'Client CV', 'Lei', 1, 'Intern'), "
                  "('2026-11-10', 'FactCI', 'FCV9', 'QIR', 'QIR', 'Client CV', 'Lei', 1, 'Intern');"
                  "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values "
                  "('2026-11-10', 'FactCI', 'FCV8', 1, 'CV Marfa', 'BUC', 2, 10, 21), "
                  "('2026-11-10', 'FactCI', 'FCV8', 2, 'CV Serviciu', 'BUC', 1, 50, 21), "
                  "('2026-11-10', 'FactCI', 'FCV9', 1, 'CV Marfa', 'BUC', 1, 10, 21), "
                  "('2026-11-10', 'FactCI', 'FCV9', 2, 'CV Grupa', 'BUC', 1, 20, 21);"),
              QString());
    ASSERT_EQ(moneyViolations(db()), QStringList());
    struct Case {
        const char* what;
        QString plant, twin;
        QStringList seen;
    };
    const std::vector<Case> cases{
        {"no revenue account",
         "update doc_poz set conts_venit = null, conta_venit = null where nr_doc = 'FCV8' and scv = 1",
         "update doc_poz set conts_venit = '708', conta_venit = '708' where nr_doc = 'FCV8' and scv = 1",
         {"factura FactCI FCV8 pozitia 1 (CV Marfa): fara cont de venit, articolul are 707 707"}},
        {"the revenue account written into the expense column (the repair sheet's old fault)",
         "update doc_poz set conts = conts_venit, conta = conta_venit, conts_venit = null, conta_venit = null "
         "where nr_doc = 'FCV8' and scv = 2",
         "update doc_poz set conts = null, conta = null, conts_venit = '704' where nr_doc = 'FCV8' and scv = 2",
         {"factura FactCI FCV8 pozitia 2 (CV Serviciu): fara cont de venit, articolul are 704"}},
        {"its analytic account missing",
         "update doc_poz set conta_venit = null where nr_doc = 'FCV9' and scv = 1",
         "update doc_poz set da_nu_avans = true where nr_doc = 'FCV9' and scv = 1",
         {"factura FactCI FCV9 pozitia 1 (CV Marfa): fara cont de venit, articolul are 707 707"}},
        {"its article's group's sales account missing",
         "update doc_poz set conts_venit = null, conta_venit = null where nr_doc = 'FCV9' and scv = 2",
         "update doc_poz set conts_venit = '707', conta_venit = '707' where nr_doc = 'FCV9' and scv = 2",
         {"factura FactCI FCV9 pozitia 2 (CV Grupa): fara cont de venit, articolul are 708 708"}},
        {"a cancelled invoice's line",
         "update doc_poz set conts_venit = null, conta_venit = null, da_nu_avans = false where nr_doc = 'FCV9' "
         "and scv = 1",
         "update doc set data_anulare = '2026-11-11' where tip_doc = 'FactCI' and nr_doc = 'FCV9'",
         {"factura FactCI FCV9 pozitia 1 (CV Marfa): fara cont de venit, articolul are 707 707"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        planted(c.plant);
        EXPECT_EQ(moneyViolations(db()), c.seen);
        planted(c.twin);
        EXPECT_EQ(moneyViolations(db()), QStringList());
    }
}

} // namespace
