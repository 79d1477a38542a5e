// The production functions of the database: the structure explosion, the
// needs of an internal order with its reservation and vouchers, launches,
// the cost tree and the post-calculation. Small structures with known
// answers; every scenario that moves stock ends with the ledger check.
#include "production/CostingService.h"
#include "production/StructureService.h"
#include "support/LedgerCheck.h"
#include "support/SessionWait.h"
#include "support/TestDb.h"
#include "core/Connection.h"
#include "core/Params.h"
#include "core/Result.h"
#include <gtest/gtest.h>
#include <optional>

namespace qir::test {
namespace {

class ProductieDb : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // S: source warehouse, R: reservation, P: finished products.
        // P1 = 2 SA + 1.5 M1 + 0.5 OP;  SA = 3 M1 + 0.25 M2 (a sub-assembly, exploded);
        // P2 (written for a lot of 4) = 1 SA + 2 SF;  SF (semi-finished) = 1.2 M2;
        // P3 = 5 M3 (little stock);  L1 <-> L2 a loop;  P4 = M4 + M5 (no price anywhere).
        db().execScript(R"(
insert into magazie (magazie, den_magazie) values ('S', 'Sursa'), ('R', 'Rezervare'), ('P', 'Produse');
update emitent set magazie_sursa_default = 'S', magazie_dest_default = 'P' where emitent = 'QIR';
insert into articol (articol, um, da_nu_stocabil, da_nu_semifabricat, pret_vanz_lei) values
  ('M1', 'BUC', true, false, null), ('M2', 'KG', true, false, null), ('M3', 'BUC', true, false, null),
  ('M4', 'BUC', true, false, null), ('M5', 'BUC', true, false, null), ('OP', 'ORA', false, false, 50),
  ('SA', 'BUC', true, false, null), ('SF', 'BUC', true, true, null), ('P1', 'BUC', true, false, null),
  ('P2', 'BUC', true, false, null), ('P3', 'BUC', true, false, null), ('P4', 'BUC', true, false, null),
  ('L1', 'BUC', true, false, null), ('L2', 'BUC', true, false, null), ('NOS', 'BUC', true, false, null);
insert into produs (produs, um, lot_structura) values
  ('P1', 'BUC', null), ('SA', 'BUC', 1), ('P2', 'BUC', 4), ('SF', 'BUC', null), ('P3', 'BUC', null),
  ('P4', 'BUC', null), ('L1', 'BUC', null), ('L2', 'BUC', null);
insert into structura (produs, scv, articol_component, cant, um) values
  ('P1', 1, 'SA', 2, 'BUC'), ('P1', 2, 'M1', 1.5, 'BUC'), ('P1', 3, 'OP', 0.5, 'ORA'),
  ('SA', 1, 'M1', 3, 'BUC'), ('SA', 2, 'M2', 0.25, 'KG'),
  ('P2', 1, 'SA', 1, 'BUC'), ('P2', 2, 'SF', 2, 'BUC'),
  ('SF', 1, 'M2', 1.2, 'KG'),
  ('P3', 1, 'M3', 5, 'BUC'),
  ('P4', 1, 'M4', 1, 'BUC'), ('P4', 2, 'M5', 1, 'BUC'),
  ('L1', 1, 'L2', 1, 'BUC'), ('L2', 1, 'L1', 1, 'BUC');
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) values ('2026-12-01', 'NIR', 'I1', 'S', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) values
  ('2026-12-01', 'NIR', 'I1', 1, 'M1', 'BUC', 100, 2.5), ('2026-12-01', 'NIR', 'I1', 2, 'M2', 'KG', 10, 8),
  ('2026-12-01', 'NIR', 'I1', 3, 'SF', 'BUC', 10, 20), ('2026-12-01', 'NIR', 'I1', 4, 'M3', 'BUC', 2, 3);
select o_stoc_scad('2026-12-01', 'NIR', 'I1');
)");
    }

    void TearDown() override {
        if (!HasFatalFailure()) {
            const QStringList v = ledgerViolations(db());
            EXPECT_TRUE(v.isEmpty()) << v.join("\n").toStdString();
        }
        DbTest::TearDown();
    }

    // Order C1 launched for 2 P1 (its vouchers: 15 M1 x 2.5 + 1 M2 x 8) and
    // handed over on a note priced 40; the note's number.
    QString orderHandoverNote() {
        db().execCommand("insert into com_int (com_int) values ('C1')");
        db().execCommand("insert into lans (data_lansare, data_pentru_care_se_lanseaza, emitent) "
                         "values ('2026-12-15 08:00:00', '2026-12-15', 'QIR')");
        db().execCommand("insert into lans_prod (data_lansare, scv, produs, cant_lans, com_int) values "
                         "('2026-12-15 08:00:00', 1, 'P1', 2, 'C1')");
        db().execCommand("select * from o_productie_lansare('2026-12-15 08:00:00', 'QIR', false, '2026-12-15')");
        const QString np =
            scalar("select ve_nr from o_productie_genereaza_np('2026-12-15 08:00:00', 'QIR', '2026-12-15')");
        db().execCommand("update doc_poz set pret = 40 where tip_doc = 'NP' and nr_doc = :n", {{"n", np}});
        return np;
    }

    // "article=quantity;..." of a query's two columns, in its order.
    QString pairs(const QString& sql, const Params& p = {}) {
        const Result r = db().exec(sql, p);
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asString() + "=" + r.value(i, 1).asString();
        return out.join(';');
    }
    QString scalar(const QString& sql, const Params& p = {}) {
        const Result r = db().exec(sql, p);
        return r.rowCount() ? r.value(0, 0).asString() : QString();
    }
    std::optional<QString> refusal(const QString& sql) {
        try {
            db().exec(sql);
            return std::nullopt;
        } catch (const DbError& e) {
            EXPECT_TRUE(e.sqlState().startsWith("QR")) << e.sqlState().toStdString();
            return e.message();
        }
    }
    void needs(const QString& nr, const QList<QPair<QString, QString>>& products, const QString& dest = "R") {
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, magazie_dest, "
                         "moneda, curs) values ('2026-12-10', 'NecCom', :n, 'QIR', 'QIR', 'S', :r, 'Lei', 1)",
                         {{"n", nr}, {"r", dest.isEmpty() ? Value() : Value(dest)}});
        int scv = 0;
        for (const auto& p : products)
            db().execCommand("insert into doc_necesar_produse (data_doc, tip_doc, nr_doc, scv, produs, cant) "
                             "values ('2026-12-10', 'NecCom', :n, :s, :p, :c::numeric)",
                             {{"n", nr}, {"s", ++scv}, {"p", p.first}, {"c", p.second}});
    }
    // The reservation as the needs window runs it: discharge, receipt, receipt into stock.
    void reserve(const QString& nr, const QString& nir) {
        db().execCommand("select o_rezervare_verif('2026-12-10', 'NecCom', :n)", {{"n", nr}});
        db().execCommand("select o_stoc_scad('2026-12-10', 'NecCom', :n)", {{"n", nr}});
        db().execCommand("select o_gen_generare_nir('2026-12-10', 'NIR', :r, 'R', 'QIR', 'QIR', '2026-12-10', "
                         "'NecCom', :n)",
                         {{"r", nir}, {"n", nr}});
        db().execCommand("select o_stoc_scad('2026-12-10', 'NIR', :r)", {{"r", nir}});
    }
    QString lines(const QString& tip, const QString& nr, const QString& cols = "articol, trim_scale(cant)") {
        return pairs(QString("select %1 from doc_poz where tip_doc = :t and nr_doc = :n order by scv").arg(cols),
                     {{"t", tip}, {"n", nr}});
    }
    QString stock(const QString& mag, const QString& art) {
        return scalar("select coalesce(trim_scale(sum(cant_sold)), 0)::text from view_stoc_lot "
                      "where magazie_sursa = :m and articol = :a",
                      {{"m", mag}, {"a", art}});
    }
};

TEST_F(ProductieDb, ExplosionMultipliesExactlyDownTheTree) {
    struct Case {
        const char* produs;
        const char* cant;
        bool semiLeaf;
        const char* materials;
    };
    const Case cases[] = {
        // a sub-assembly used twice, a direct material and an operation
        {"P1", "1", true, "M1=7.5;M2=0.5;OP=0.5"},
        {"P1", "2", true, "M1=15;M2=1;OP=1"},
        // the structure of P2 is written for 4 units; SF stays a leaf
        {"P2", "1", true, "M1=0.75;M2=0.0625;SF=0.5"},
        {"P2", "3", true, "M1=2.25;M2=0.1875;SF=1.5"},
        // exploded down to its materials: 0.0625 + 0.5 x 1.2
        {"P2", "1", false, "M1=0.75;M2=0.6625"},
        {"P2", "0.001", false, "M1=0.00075;M2=0.0006625"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pairs("select articol, trim_scale(cantitate) from o_productie_materiale(:p, :c::numeric, :s) "
                        "order by articol",
                        {{"p", c.produs}, {"c", c.cant}, {"s", c.semiLeaf}}),
                  c.materials)
            << c.produs << " x " << c.cant;
    // the leaves under their immediate superior, for the ante-calculation
    EXPECT_EQ(pairs("select produs || '/' || articol_component, trim_scale(cantitate) "
                    "from o_productie_gettree_leaf_all('P2', 1, 1)"),
              "SA/M1=0.75;SA/M2=0.0625;P2/SF=0.5");
}

// The explosion reads each component by its key (articol_pkey), never
// through the trigram index of the article list's search: that index
// answers an equality too, and while its own statistics are those of a
// catalogue loaded since its last vacuum the planner takes it for the
// components' look-up at a fraction of what it reads (the trigrams the whole
// catalogue shares). Whether a given database tempts the planner so depends
// on when autovacuum last ran, so the function itself runs without bitmap
// scans (the only way a gin index is read): its settings say so, and one
// explosion of an analysed tree of 254 lines over 7 levels, in a
// transaction of its own, reads the key index once per component and the
// search index never (index scans counted, whatever the machine's speed).
TEST_F(ProductieDb, ExplosionReadsComponentsByTheirKeyNotTheSearchIndex) {
    EXPECT_EQ(scalar("select array_to_string(proconfig, ' ') from pg_proc "
                     "where oid = 'o_productie_explozie(text, numeric, boolean)'::regprocedure"),
              "jit=off enable_bitmapscan=off");
    db().execScript(R"(
insert into articol (articol, um)
select 'EX_' || k || '_' || i, 'BUC' from generate_series(0, 7) k, generate_series(0, (2 ^ k)::int - 1) i;
insert into produs (produs, um)
select 'EX_' || k || '_' || i, 'BUC' from generate_series(0, 6) k, generate_series(0, (2 ^ k)::int - 1) i;
insert into structura (produs, scv, articol_component, cant, um)
select 'EX_' || k || '_' || (i / 2), i % 2 + 1, 'EX_' || (k + 1) || '_' || i, 1.5, 'BUC'
  from generate_series(0, 6) k, generate_series(0, (2 ^ (k + 1))::int - 1) i;
analyze articol, produs, structura;
)");
    // index scans of the article name's search index and of its key
    const QString scans = "select pg_stat_get_xact_numscans('articol_trgm_articol'::regclass) || ' ' || "
                          "pg_stat_get_xact_numscans('articol_pkey'::regclass)";
    db().begin();
    const QStringList before = scalar(scans).split(' ');
    // 128 leaves of 2 x 1.5^7 each
    EXPECT_EQ(scalar("select count(*) || ' x ' || trim_scale(sum(cantitate)) "
                     "from o_productie_materiale('EX_0_0', 2, true)"),
              "128 x 4374");
    const QStringList after = scalar(scans).split(' ');
    db().rollback();
    EXPECT_EQ(after[0].toLongLong() - before[0].toLongLong(), 0);
    EXPECT_GE(after[1].toLongLong() - before[1].toLongLong(), 254);
}

TEST_F(ProductieDb, RefusalsSayWhy) {
    needs("NX", {});
    needs("NR", {{"P1", "1"}}, "");
    needs("NL", {{"L1", "1"}});
    needs("NN", {{"NOS", "1"}});
    needs("NS", {{"P3", "1"}});
    db().execCommand("insert into lans (data_lansare, data_pentru_care_se_lanseaza) values "
                     "('2026-12-12 08:00:00', '2026-12-12'), ('2026-12-12 09:00:00', '2026-12-12'), "
                     "('2026-12-12 10:00:00', '2026-12-12')");
    db().execCommand("insert into lans_prod (data_lansare, scv, produs, cant_lans) values "
                     "('2026-12-12 09:00:00', 1, 'P1', 1), ('2026-12-12 09:00:00', 2, 'L2', 1), "
                     "('2026-12-12 10:00:00', 1, 'NOS', 1)");
    const QString docsBefore = scalar("select count(*) from doc");
    struct Case {
        const char* sql;
        const char* text;
    };
    const Case cases[] = {
        {"select o_productie_calcul_necesar('2026-12-10', 'NecCom', 'NX', 'QIR')",
         "Nu exista produse pentru calcul necesar"},
        {"select o_productie_calcul_necesar('2026-12-10', 'NecCom', 'NN', 'QIR')", "Produsul NOS nu are structura."},
        {"select o_productie_calcul_necesar('2026-12-10', 'NecCom', 'NL', 'QIR')", "Bucla la articolul L1"},
        {"select * from o_productie_cost_produs('L2')", "Bucla la articolul L2"},
        {"select * from o_productie_cost_produs('P4')", "Lipseste pretul pentru componentele: M4, M5"},
        {"select o_rezervare_verif('2026-12-10', 'NecCom', 'NR')",
         "Rezervarea nu este permisa: magazia de rezervare necompletata"},
        {"select o_rezervare_verif('2026-12-10', 'NecCom', 'NX')",
         "Rezervarea nu este permisa: documentul nu are pozitii"},
        {"select o_rezervare_anul('2026-12-10', 'NecCom', 'NX')", "Nu exista rezervare de anulat"},
        {"select o_productie_gen_bc_din_necesar('2026-12-10', 'NecCom', 'NX', '2026-12-11', 'BC', 'B9', 'QIR')",
         "Necesarul nu este rezervat, nu se emite bon de consum"},
        {"select o_gen_generare_nir('2026-12-10', 'NIR', 'R9', '', 'QIR', 'QIR', '2026-12-10', 'NecCom', 'NX')",
         "Magazia destinatie necompletata, nu se genereaza NIR"},
        {"select * from o_productie_lansare('2026-12-12 08:00:00', 'QIR', true, '2026-12-12')",
         "Toate produsele sunt lansate in productie!"},
        {"select * from o_productie_generare_din_np('2026-01-01', '2026-01-31', 'QIR', '2026-12-12 11:00:00')",
         "Nu exista note de predare operate in perioada aleasa"},
        // a loop in one line of the launch: no voucher for any line
        {"select * from o_productie_lansare('2026-12-12 09:00:00', 'QIR', true, '2026-12-12')",
         "Bucla la articolul L2"},
        {"select * from o_productie_lansare('2026-12-12 10:00:00', 'QIR', false, '2026-12-12')",
         "Produsul NOS nu are structura."},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal(c.sql).value_or("(accepted)"), c.text) << c.sql;
    // nothing was generated by the refused calls
    EXPECT_EQ(scalar("select count(*) from doc_poz where tip_doc = 'NecCom'"), "0");
    EXPECT_EQ(scalar("select count(*) from doc"), docsBefore);
    EXPECT_EQ(scalar("select count(*) from lans_prod where data_emitere_bon is not null"), "0");
}

TEST_F(ProductieDb, NeedsReservationVouchersAndCancellation) {
    needs("N1", {{"P1", "2"}, {"P2", "4"}});
    ASSERT_EQ(scalar("select o_productie_calcul_necesar('2026-12-10', 'NecCom', 'N1', 'QIR')"), "true");
    // P1 x2: M1 15, M2 1; P2 x4: M1 3, M2 0.25, SF 2; the operation is no material
    EXPECT_EQ(lines("NecCom", "N1"), "M1=18;M2=1.25;SF=2");
    EXPECT_EQ(refusal("select o_productie_calcul_necesar('2026-12-10', 'NecCom', 'N1', 'QIR')").value_or(""),
              "S-a generat deja Necesarul");

    reserve("N1", "R1");
    EXPECT_EQ(scalar("select da_nu_scazut_total_stoc::text from doc where nr_doc = 'N1'"), "true");
    EXPECT_EQ(lines("NIR", "R1", "articol, trim_scale(cant) || '@' || trim_scale(pret)"),
              "M1=18@2.5;M2=1.25@8;SF=2@20");
    EXPECT_EQ(stock("S", "M1"), "82");
    EXPECT_EQ(stock("R", "M1"), "18");
    EXPECT_EQ(stock("R", "M2"), "1.25");
    EXPECT_EQ(scalar("select data_doc_baza || tip_doc_baza || nr_doc_baza from doc where nr_doc = 'R1'"),
              "2026-12-10NecComN1");

    // a voucher for what is reserved and not yet consumed; a second finds nothing left
    ASSERT_EQ(scalar("select o_productie_gen_bc_din_necesar('2026-12-10', 'NecCom', 'N1', '2026-12-11', 'BC', "
                     "'B1', 'QIR')"),
              "true");
    EXPECT_EQ(lines("BC", "B1"), "M1=18;M2=1.25;SF=2");
    EXPECT_EQ(scalar("select magazie_sursa from doc where tip_doc = 'BC' and nr_doc = 'B1'"), "R");
    EXPECT_EQ(refusal("select o_productie_gen_bc_din_necesar('2026-12-10', 'NecCom', 'N1', '2026-12-11', 'BC', "
                      "'B2', 'QIR')")
                  .value_or(""),
              "Nu mai exista cantitati rezervate de consumat");

    // the cancellation waits for the vouchers to go, then gives everything back
    EXPECT_EQ(refusal("select o_rezervare_anul('2026-12-10', 'NecCom', 'N1')").value_or(""),
              "Rezervarea a fost consumata partial; anulati intai documentele emise: BC nr B1 din 11.12.2026");
    db().execCommand("delete from doc where tip_doc = 'BC' and nr_doc = 'B1'");
    ASSERT_FALSE(refusal("select o_rezervare_anul('2026-12-10', 'NecCom', 'N1')"));
    EXPECT_EQ(stock("S", "M1"), "100");
    EXPECT_EQ(stock("R", "M1"), "0");
    EXPECT_EQ(scalar("select count(*) from doc where tip_doc = 'NIR' and data_doc_baza is not null"), "0");
    EXPECT_EQ(scalar("select (data_stoc is null)::text from doc where nr_doc = 'N1'"), "true");
}

// A voucher from a needs document, the needs' lines, a launch's voucher and
// handover note: none is written on a cancelled needs document or dated in
// a closed month; the stock functions' texts.
TEST_F(ProductieDb, ClosedMonthsAndCancelledNeedsIssueNothing) {
    needs("N1", {{"P1", "2"}});
    db().execCommand("select o_productie_calcul_necesar('2026-12-10', 'NecCom', 'N1', 'QIR')");
    reserve("N1", "R1");
    needs("NC", {{"P1", "1"}});
    db().execCommand("update doc set data_anulare = '2026-12-10' where nr_doc = 'NC'");
    db().execCommand("insert into lans (data_lansare, data_pentru_care_se_lanseaza, emitent) "
                     "values ('2026-12-12 08:00:00', '2026-12-12', 'QIR')");
    db().execCommand("insert into lans_prod (data_lansare, scv, produs, cant_lans) values "
                     "('2026-12-12 08:00:00', 1, 'P1', 1)");
    db().execCommand("insert into aplicatie (aplicatie, data_co) values ('Contabilitate', '2026-12-10') "
                     "on conflict (aplicatie) do update set data_co = excluded.data_co");
    const QString docsBefore = scalar("select count(*) from doc");
    struct Case {
        const char* sql;
        const char* text;
    };
    const Case cases[] = {
        {"select o_productie_gen_bc_din_necesar('2026-12-10', 'NecCom', 'N1', '2026-12-10', 'BC', 'B1', 'QIR')",
         "Data document anterioara perioadei contabile!"},
        {"select o_productie_calcul_necesar('2026-12-10', 'NecCom', 'NC', 'QIR')",
         "Document anulat, nu se opereaza in stoc"},
        {"select o_productie_gen_bc_din_necesar('2026-12-10', 'NecCom', 'NC', '2026-12-11', 'BC', 'B2', 'QIR')",
         "Document anulat, nu se opereaza in stoc"},
        {"select * from o_productie_lansare('2026-12-12 08:00:00', 'QIR', true, '2026-12-09')",
         "Data document anterioara perioadei contabile!"},
        {"select * from o_productie_genereaza_np('2026-12-12 08:00:00', 'QIR', '2026-12-09')",
         "Data document anterioara perioadei contabile!"},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal(c.sql).value_or("(accepted)"), c.text) << c.sql;
    EXPECT_EQ(scalar("select count(*) from doc"), docsBefore);
    EXPECT_EQ(scalar("select count(*) from doc_poz where nr_doc = 'NC'"), "0");
    EXPECT_EQ(scalar("select count(*) from lans where data_emitere_bon is not null"), "0");
    // after the close the voucher is issued
    EXPECT_EQ(scalar("select o_productie_gen_bc_din_necesar('2026-12-10', 'NecCom', 'N1', '2026-12-11', 'BC', 'B1', "
                     "'QIR')"),
              "true");
}

// Two operators issue the voucher of one reserved needs document at once:
// the second waits for the first (the needs document is locked before what
// is left is read) and is then refused; one voucher, the reservation whole.
TEST_F(ProductieDb, VoucherFromNeedsTwiceAtOnceGivesOneVoucherAndOneRefusal) {
    needs("N1", {{"P1", "2"}});
    db().execCommand("select o_productie_calcul_necesar('2026-12-10', 'NecCom', 'N1', 'QIR')");
    reserve("N1", "R1");
    auto holder = newConnection();
    auto other = newConnection();
    const int otherPid = backendPid(*other);
    holder->execCommand("begin");
    holder->execCommand("select o_productie_gen_bc_din_necesar('2026-12-10', 'NecCom', 'N1', '2026-12-11', 'BC', "
                        "'B1', 'QIR')");
    SessionThread second([&] {
        other->execCommand("select o_productie_gen_bc_din_necesar('2026-12-10', 'NecCom', 'N1', '2026-12-11', 'BC', "
                           "'B2', 'QIR')");
    });
    EXPECT_TRUE(waitsForLock(db(), otherPid, second.finished()));
    holder->execCommand("commit");
    EXPECT_EQ(second.join().value_or("(accepted)"), "Nu mai exista cantitati rezervate de consumat");
    EXPECT_EQ(scalar("select string_agg(nr_doc, ',') from doc where tip_doc = 'BC' and nr_doc_baza = 'N1'"), "B1");
    EXPECT_EQ(lines("BC", "B1"), "M1=15;M2=1");
    // what the voucher takes is what the reservation holds
    EXPECT_FALSE(refusal("select o_stoc_scad('2026-12-11', 'BC', 'B1')"));
    EXPECT_EQ(stock("R", "M1"), "0");
    EXPECT_EQ(stock("R", "M2"), "0");
}

// Two operators issue the vouchers, then the handover note, of one launch at
// once, generate a plan for the same moment or compute the needs of one
// order: the second waits for the first and is then refused; one set of
// vouchers, one note, one plan, one set of needs, the stock taken once.
TEST_F(ProductieDb, LaunchIssuesTwiceAtOnceGiveOneIssueAndOneRefusal) {
    db().execCommand("insert into lans (data_lansare, data_pentru_care_se_lanseaza, emitent) "
                     "values ('2026-12-12 08:00:00', '2026-12-12', 'QIR')");
    db().execCommand("insert into lans_prod (data_lansare, scv, produs, cant_lans) values "
                     "('2026-12-12 08:00:00', 1, 'P1', 1), ('2026-12-12 08:00:00', 2, 'P1', 1)");
    db().execScript("insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) values "
                    "('2026-12-11', 'NP', 'NPC', 'P', 'Lei', 1);"
                    "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant) values "
                    "('2026-12-11', 'NP', 'NPC', 1, 'P3', 'BUC', 1);"
                    "select o_stoc_scad('2026-12-11', 'NP', 'NPC');");
    needs("NX", {{"P1", "2"}});
    struct Case {
        const char* name;
        const char* sql;
        const char* refusal;
        const char* count; // what was made, counted: 1
    };
    const Case cases[] = {
        {"vouchers", "select * from o_productie_lansare('2026-12-12 08:00:00', 'QIR', true, '2026-12-12')",
         "Toate produsele sunt lansate in productie!",
         "select count(*) from doc where tip_doc = 'BC' and data_expediere = '2026-12-12 08:00:00'"},
        {"handover note", "select * from o_productie_genereaza_np('2026-12-12 08:00:00', 'QIR', '2026-12-12')",
         "Nota de predare a lansarii a fost deja emisa",
         "select count(*) from doc where tip_doc = 'NP' and data_expediere = '2026-12-12 08:00:00'"},
        {"plan from the notes",
         "select * from o_productie_generare_din_np('2026-12-11', '2026-12-11', 'QIR', '2026-12-13 08:00:00')",
         "Exista deja o lansare la 13.12.2026 08:00:00",
         "select count(*) from lans_prod where data_lansare = '2026-12-13 08:00:00'"},
        {"needs of an order", "select o_productie_calcul_necesar('2026-12-10', 'NecCom', 'NX', 'QIR')",
         "S-a generat deja Necesarul",
         "select (count(*) = 2)::int from doc_poz where tip_doc = 'NecCom' and nr_doc = 'NX'"}, // M1 and M2 once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto holder = newConnection();
        auto other = newConnection();
        const int otherPid = backendPid(*other);
        holder->execCommand("begin");
        holder->execCommand(c.sql);
        SessionThread second([&] { other->execCommand(c.sql); });
        EXPECT_TRUE(waitsForLock(db(), otherPid, second.finished()));
        holder->execCommand("commit");
        EXPECT_EQ(second.join().value_or("(accepted)"), c.refusal);
        EXPECT_EQ(second.state(), "QR001");
        EXPECT_EQ(scalar(c.count), "1");
    }
    // the two products' materials taken once: 2 x (2 x 3 + 1.5) M1 and 2 x 2 x 0.25 M2
    EXPECT_EQ(pairs("select p.articol, trim_scale(sum(p.cant)) from doc_poz p join doc d on (d.data_doc, d.tip_doc, "
                    "d.nr_doc) = (p.data_doc, p.tip_doc, p.nr_doc) where d.tip_doc = 'BC' and d.data_expediere = "
                    "'2026-12-12 08:00:00' group by p.articol order by p.articol"),
              "M1=15;M2=1");
    EXPECT_EQ(pairs("select p.articol, trim_scale(sum(p.cant)) from doc_poz p join doc d on (d.data_doc, d.tip_doc, "
                    "d.nr_doc) = (p.data_doc, p.tip_doc, p.nr_doc) where d.tip_doc = 'NP' and d.data_expediere = "
                    "'2026-12-12 08:00:00' group by p.articol"),
              "P1=2");
}

// A launch short of a material names the warehouse, the material and the
// products that need it (the rolled-back vouchers' line numbers would mean
// nothing), and issues nothing.
TEST_F(ProductieDb, LaunchShortageNamesTheProductAndTheMaterial) {
    db().execCommand("insert into lans (data_lansare, data_pentru_care_se_lanseaza, emitent) values "
                     "('2026-12-12 08:00:00', '2026-12-12', 'QIR'), ('2026-12-12 09:00:00', '2026-12-12', 'QIR')");
    db().execCommand("insert into lans_prod (data_lansare, scv, produs, cant_lans) values "
                     "('2026-12-12 08:00:00', 1, 'P1', 1), ('2026-12-12 08:00:00', 2, 'P3', 1), "
                     "('2026-12-12 09:00:00', 1, 'P1', 10), ('2026-12-12 09:00:00', 2, 'P2', 40)");
    struct Case {
        const char* launch;
        bool collective;
        const char* text;
    };
    const Case cases[] = {
        // P3 needs 5 M3, 2 in stock
        {"2026-12-12 08:00:00", true,
         "Stoc insuficient in magazia S pentru materialul M3 (produsul P3): necesar 5, in stoc 2"},
        {"2026-12-12 08:00:00", false,
         "Stoc insuficient in magazia S pentru materialul M3 (produsul P3): necesar 5, in stoc 2"},
        // 10 P1 need 75 M1 and 5 M2; 40 P2 need 30 M1 and 2.5 M2: M1 suffices for neither together
        {"2026-12-12 09:00:00", true,
         "Stoc insuficient in magazia S pentru materialul M1 (produsele P1, P2): necesar 105, in stoc 100"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusal(QString("select * from o_productie_lansare('%1', 'QIR', %2, '2026-12-12')")
                              .arg(c.launch, c.collective ? "true" : "false"))
                      .value_or("(accepted)"),
                  c.text)
            << c.launch << (c.collective ? " collective" : " individual");
    EXPECT_EQ(scalar("select count(*) from doc where tip_doc = 'BC' and data_expediere is not null"), "0");
    EXPECT_EQ(scalar("select count(*) from lans_prod where data_emitere_bon is not null"), "0");
    EXPECT_EQ(stock("S", "M1"), "100");
}

// "Actualizare preturi pe NP": the note lines a voucher consumed for are
// priced at what the operated vouchers took for them, per unit; again the
// same; nothing for an unoperated voucher or an operated note.
TEST_F(ProductieDb, NotePricesFollowWhatTheVouchersTook) {
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) values
  ('2026-12-15', 'NP', 'NP1', 'P', 'Lei', 1), ('2026-12-15', 'BC', 'B1', 'S', 'Lei', 1),
  ('2026-12-15', 'BC', 'B2', 'S', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) values
  ('2026-12-15', 'NP', 'NP1', 1, 'P1', 'BUC', 2, 40), ('2026-12-15', 'NP', 'NP1', 2, 'P3', 'BUC', 1, 7);
-- B1: the materials of 2 P1 (15 M1 x 2.5, 1 M2 x 8); B2: one more M3 x 3 for the note's P3
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, data_doc_initial, tip_doc_initial,
                     nr_doc_initial, scv_initial) values
  ('2026-12-15', 'BC', 'B1', 1, 'M1', 'BUC', 15, '2026-12-15', 'NP', 'NP1', 1),
  ('2026-12-15', 'BC', 'B1', 2, 'M2', 'KG', 1, '2026-12-15', 'NP', 'NP1', 1),
  ('2026-12-15', 'BC', 'B2', 1, 'M3', 'BUC', 2, '2026-12-15', 'NP', 'NP1', 2);
)");
    auto upd = [this](const char* nr) {
        return scalar(QString("select * from o_productie_upd_pret_np('2026-12-15', 'BC', '%1')").arg(nr));
    };
    const QString prices = "articol, trim_scale(pret)";
    EXPECT_EQ(upd("B1"), "0"); // not operated: nothing
    EXPECT_EQ(lines("NP", "NP1", prices), "P1=40;P3=7");
    db().execCommand("select o_stoc_scad('2026-12-15', 'BC', 'B1')");
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(upd("B1"), "1");
        EXPECT_EQ(lines("NP", "NP1", prices), "P1=22.75;P3=7"); // 45.5 / 2
    }
    // an operated note keeps its price
    db().execCommand("select o_stoc_scad('2026-12-15', 'BC', 'B2')");
    db().execCommand("select o_stoc_scad('2026-12-15', 'NP', 'NP1')");
    EXPECT_EQ(upd("B2"), "0");
    EXPECT_EQ(lines("NP", "NP1", prices), "P1=22.75;P3=7");
    db().execCommand("select o_stoc_scad_anul('2026-12-15', 'NP', 'NP1')");
    EXPECT_EQ(upd("B2"), "1");
    EXPECT_EQ(lines("NP", "NP1", prices), "P1=22.75;P3=6"); // 2 x 3
}

TEST_F(ProductieDb, ShortStockReservesWhatExistsAndNothingRefuses) {
    needs("N3", {{"P3", "1"}});
    db().execCommand("select o_productie_calcul_necesar('2026-12-10', 'NecCom', 'N3', 'QIR')");
    reserve("N3", "R3");
    EXPECT_EQ(lines("NIR", "R3"), "M3=2");
    EXPECT_EQ(scalar("select da_nu_scazut_total_stoc::text from doc where nr_doc = 'N3'"), "false");
    // the stock is gone now: a second needs document takes nothing and generates nothing
    needs("N4", {{"P3", "1"}});
    db().execCommand("select o_productie_calcul_necesar('2026-12-10', 'NecCom', 'N4', 'QIR')");
    try {
        Transaction t(db());
        reserve("N4", "R4");
        ADD_FAILURE() << "reserved without stock";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Stoc insuficient in magazia S: nu s-a scazut nicio cantitate, nu se genereaza NIR");
    }
    EXPECT_EQ(scalar("select (data_stoc is null)::text from doc where nr_doc = 'N4'"), "true");
}

// A reservation made in two steps receives each step at the value that step
// took: 249.255 kg of 279.955 at 12, then, after 100 kg came in at 13, the
// rest at 13 (never the average of all the takes of the line).
TEST_F(ProductieDb, PartialReservationReceivesEachStepAtWhatItTook) {
    db().execScript(R"(
insert into articol (articol, um, da_nu_stocabil) values ('M6', 'KG', true);
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) values ('2026-12-01', 'NIR', 'I5', 'S', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) values
  ('2026-12-01', 'NIR', 'I5', 1, 'M6', 'KG', 249.255, 12);
select o_stoc_scad('2026-12-01', 'NIR', 'I5');
)");
    needs("N5", {});
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant) "
                     "values ('2026-12-10', 'NecCom', 'N5', 1, 'M6', 'KG', 279.955)");
    reserve("N5", "R5");
    EXPECT_EQ(scalar("select da_nu_scazut_total_stoc::text from doc where nr_doc = 'N5'"), "false");
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) values ('2026-12-11', 'NIR', 'I6', 'S', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) values
  ('2026-12-11', 'NIR', 'I6', 1, 'M6', 'KG', 100, 13);
select o_stoc_scad('2026-12-11', 'NIR', 'I6');
)");
    reserve("N5", "R6");
    EXPECT_EQ(lines("NIR", "R5", "articol, trim_scale(cant) || '@' || trim_scale(pret)"), "M6=249.255@12");
    EXPECT_EQ(lines("NIR", "R6", "articol, trim_scale(cant) || '@' || trim_scale(pret)"), "M6=30.7@13");
    // what left the source warehouse arrived in the reservation warehouse
    const QString valoare = "select (sum(cant_sold * pret))::numeric(18,2)::text from view_stoc_lot "
                            "where articol = 'M6' and magazie_sursa = :m";
    EXPECT_EQ(scalar(valoare, {{"m", "R"}}), "3390.16");
    EXPECT_EQ(scalar(valoare, {{"m", "S"}}), "900.90"); // 69.3 x 13
}

TEST_F(ProductieDb, LaunchVouchersCollectiveAndIndividual) {
    struct Case {
        bool collective;
        const char* vouchers;
    };
    const Case cases[] = {
        {true, "1: M1=15|C1;M1=3|C2;M2=1|C1;M2=0.25|C2;SF=2|C2"},
        {false, "2: M1=15|C1;M2=1|C1;M1=3|C2;M2=0.25|C2;SF=2|C2"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString t = QString("2026-12-12 1%1:00:00").arg(n++);
        db().execCommand("insert into com_int (com_int) values ('C1'), ('C2') on conflict do nothing");
        db().execCommand("insert into lans (data_lansare, data_pentru_care_se_lanseaza, emitent) "
                         "values (:t::timestamp, '2026-12-13', 'QIR')",
                         {{"t", t}});
        db().execCommand("insert into lans_prod (data_lansare, scv, produs, cant_lans, com_int) values "
                         "(:t::timestamp, 1, 'P1', 2, 'C1'), (:t::timestamp, 2, 'P2', 4, 'C2')",
                         {{"t", t}});
        const Result r = db().exec("select * from o_productie_lansare(:t::timestamp, 'QIR', :c, '2026-12-12')",
                                   {{"t", t}, {"c", c.collective}});
        EXPECT_EQ(QString::number(r.rowCount()) + ": " +
                      pairs("select p.articol, trim_scale(p.cant) || '|' || p.com_int from doc d join doc_poz p "
                            "using (data_doc, tip_doc, nr_doc) where d.tip_doc = 'BC' "
                            "and d.data_expediere = :t::timestamp and d.data_stoc is not null "
                            "and d.da_nu_scazut_total_stoc order by d.nr_doc, p.scv",
                            {{"t", t}}),
                  c.vouchers)
            << (c.collective ? "collective" : "individual");
        EXPECT_EQ(scalar("select count(*) from lans_prod where data_lansare = :t::timestamp "
                         "and data_emitere_bon is null",
                         {{"t", t}}),
                  "0");
    }
    EXPECT_EQ(stock("S", "M1"), "64"); // 100 - 2 x 18
}

TEST_F(ProductieDb, CostTreeRollsUpAndPostCalculationPricesTheNote) {
    // per unit of P1: SA = 3 x 2.5 + 0.25 x 8 = 9.5 (twice), M1 1.5 x 2.5, OP 0.5 x 50
    EXPECT_EQ(pairs("select produs || '/' || articol_component, trim_scale(cost) || '@' || trim_scale(pret_aproviz) "
                    "from o_productie_cost_produs('P1')"),
              "P1/SA=19@9.5;SA/M1=15@2.5;SA/M2=4@8;P1/M1=3.75@2.5;P1/OP=25@50");
    db().execCommand("select o_generare_ivoset_calculatie_pret('P1', 'QIR')");
    EXPECT_EQ(pairs("select articol_calculatie, trim_scale(valoare_estimata) from aantecalc order by scv"),
              "SA=19;M1=3.75;OP=25;Total materiale si manopera=47.75;Profit=0;Pret calculat=47.75");

    // launched, issued, handed over, post-calculated from what the vouchers paid
    db().execCommand("insert into lans (data_lansare, data_pentru_care_se_lanseaza, emitent) "
                     "values ('2026-12-14 08:00:00', '2026-12-14', 'QIR')");
    db().execCommand("insert into lans_prod (data_lansare, scv, produs, cant_lans) values "
                     "('2026-12-14 08:00:00', 1, 'P1', 2)");
    db().execCommand("select * from o_productie_lansare('2026-12-14 08:00:00', 'QIR', true, '2026-12-14')");
    const Result np = db().exec("select * from o_productie_genereaza_np('2026-12-14 08:00:00', 'QIR', '2026-12-14')");
    ASSERT_EQ(np.rowCount(), 1);
    EXPECT_EQ(
        refusal("select * from o_productie_genereaza_np('2026-12-14 08:00:00', 'QIR', '2026-12-14')").value_or(""),
        "Nota de predare a lansarii a fost deja emisa");
    EXPECT_EQ(scalar("select o_productie_actualiz_pret_in_np('2026-12-01', '2026-12-31')"), "1");
    EXPECT_EQ(lines("NP", np.value(0, 0).asString(), "articol, trim_scale(cant) || '@' || trim_scale(pret)"),
              "P1=2@47.75");
    EXPECT_EQ(scalar("select o_stoc_scad(data_doc, tip_doc, nr_doc)::text from doc where tip_doc = 'NP'"), "true");
    EXPECT_EQ(stock("P", "P1"), "2");
}

TEST_F(ProductieDb, OrderCostsPriceTheNotesAndTheRestoreGivesTheFirstPriceBack) {
    const QString np = orderHandoverNote();
    // C1's vouchers: 15 M1 x 2.5 + 1 M2 x 8 = 45.5 over 2 units
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(scalar("select vrow_count from o_productie_actualiz_pret_in_np_din_postcalcul('2026-12-01', "
                         "'2026-12-31')"),
                  "1");
    EXPECT_EQ(lines("NP", np, "articol, trim_scale(pret) || '/' || trim_scale(pret_vanz_lei_initial)"), "P1=22.75/40");
    EXPECT_EQ(scalar("select vrow_count from o_productie_revenire_pret_in_np_din_postcalcul('2026-12-01', "
                     "'2026-12-31')"),
              "1");
    EXPECT_EQ(lines("NP", np, "articol, trim_scale(pret)"), "P1=40");
}

// The costs count a voucher's return line at the value it came back with (its
// own lot's price), not at 0: C1's launch vouchers (45.5) and a voucher of
// +10 M1 and -4 M1 back, both at 2.5 (+15).
TEST_F(ProductieDb, CostsCountVoucherReturnsAtTheirValue) {
    const QString np = orderHandoverNote();
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs, com_int)
values ('2026-12-15', 'BC', 'BR1', 'S', 'Lei', 1, 'C1');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant) values
  ('2026-12-15', 'BC', 'BR1', 1, 'M1', 'BUC', 10), ('2026-12-15', 'BC', 'BR1', 2, 'M1', 'BUC', -4);
select o_stoc_scad('2026-12-15', 'BC', 'BR1');
update data_list set data_incep = '2026-12-01', data_sf = '2026-12-31';
)");
    EXPECT_EQ(scalar("select sum(cheltuieli_lei)::numeric(18,2)::text from view_postc_rulaj_det "
                     "where nr_doc = 'BR1'"),
              "15.00");
    EXPECT_EQ(scalar("select trim_scale(pret_mediu) from view_prod_calc_pret_produs_4 where articol = 'M1'"), "2.5");
    EXPECT_EQ(scalar("select vrow_count from o_productie_actualiz_pret_in_np_din_postcalcul('2026-12-01', "
                     "'2026-12-31')"),
              "1");
    EXPECT_EQ(lines("NP", np, "articol, trim_scale(pret)"), "P1=30.25"); // (45.5 + 15) / 2
}

// The services the windows call hand each function its own arguments: the
// order costs into the notes and back, and a structure copied from the
// chosen source to the current product (never the other way round).
TEST_F(ProductieDb, CostingAndStructureServicesCallTheirFunctionsTheRightWayRound) {
    const QString np = orderHandoverNote();
    CostingService costs(db());
    const QDate from(2026, 12, 1), to(2026, 12, 31);
    EXPECT_EQ(costs.pricesFromOrderCosts(from, to).asString(), "1");
    EXPECT_EQ(lines("NP", np, "articol, trim_scale(pret) || '/' || trim_scale(pret_vanz_lei_initial)"), "P1=22.75/40");
    EXPECT_EQ(costs.initialPricesBack(from, to).asString(), "1");
    EXPECT_EQ(lines("NP", np, "articol, trim_scale(pret)"), "P1=40");
    // a month without notes changes nothing
    EXPECT_EQ(costs.pricesFromOrderCosts(QDate(2026, 11, 1), QDate(2026, 11, 30)).asString(), "0");

    StructureService structures(db());
    structures.copyProduct("SA", "NOS", "QIR");
    EXPECT_EQ(pairs("select articol_component, trim_scale(cant) from structura where produs = 'NOS' order by scv"),
              "M1=3;M2=0.25");
    EXPECT_EQ(pairs("select articol_component, trim_scale(cant) from structura where produs = 'SA' order by scv"),
              "M1=3;M2=0.25");
    EXPECT_TRUE(structures.warehouses().contains("R"));
}

} // namespace
} // namespace qir::test
