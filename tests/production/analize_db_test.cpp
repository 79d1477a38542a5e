// The production analyses of the database, each on a small fixture with
// hand-computed figures (March 2025, away from the demo's documents):
//   P1 = 2 SA + 1.5 M1;  SA = 3 M1 + 0.25 M2;  P2 (recipe for 4) = 1 SA + 2 SF;
//   SF (semi-finished, a leaf for launches and norms) = 1.2 M2.
// Stock: M1 100 @ 2.5, M2 10 @ 8, SF 10 @ 20. Handover notes in March: P1 2 @ 20
// (order C1 from the header), P1 1 @ 26 (C1), P2 4 @ 12.5 (C2); one in
// February (P1 5). Voucher B1: M1 20, M2 2, SF 2. Launches: P1 2 for March 4th,
// P1 7 for February 28th. Invoices: P1 2 @ 50 (C1), P2 2 @ 15 (C2).
#include "production/Analize.h"
#include "support/LedgerCheck.h"
#include "support/TestDb.h"
#include "core/Connection.h"
#include "core/Params.h"
#include "core/Result.h"
#include <gtest/gtest.h>

namespace qir::test {
namespace {

class AnalizeDb : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db().execScript(R"(
update aplicatie set data_co = null where aplicatie = 'Contabilitate'; update aplicatie set data_blocare = null where aplicatie = 'Clienti';
insert into magazie (magazie, den_magazie) values ('S', 'Sursa'), ('P', 'Produse');
insert into grupa_articol (grupa_articol, grupa_articol_sup) values ('GS', null), ('GA', 'GS');
insert into com_int (com_int) values ('C1'), ('C2');
insert into articol (articol, um, proc_tva, grupa_articol, da_nu_stocabil, da_nu_operatie, da_nu_semifabricat, da_nu_produs_finit,
                     greutate_neta, greutate_bruta, pret_vanz_lei, pret_amanunt) values
  ('M1', 'BUC', 19, 'GA', true, false, false, false, 2, 2.5, null, null),
  ('M2', 'KG', 19, 'GA', true, false, false, false, null, null, null, null),
  ('SA', 'BUC', 19, 'GA', true, false, false, false, null, null, null, null),
  ('SF', 'BUC', 19, 'GA', true, false, true, false, null, null, null, null),
  ('P1', 'BUC', 19, 'GA', true, false, false, true, 10, null, 100, 121),
  ('P2', 'BUC', 19, 'GA', true, false, false, true, null, null, null, null),
  ('NR', 'BUC', 19, 'GA', true, false, false, true, null, null, null, null);
insert into produs (produs, um, lot_structura) values ('P1', 'BUC', null), ('SA', 'BUC', 1), ('P2', 'BUC', 4), ('SF', 'BUC', null);
insert into structura (produs, scv, articol_component, cant, um) values
  ('P1', 1, 'SA', 2, 'BUC'), ('P1', 2, 'M1', 1.5, 'BUC'),
  ('SA', 1, 'M1', 3, 'BUC'), ('SA', 2, 'M2', 0.25, 'KG'),
  ('P2', 1, 'SA', 1, 'BUC'), ('P2', 2, 'SF', 2, 'BUC'),
  ('SF', 1, 'M2', 1.2, 'KG');
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) values ('2025-03-01', 'NIR', 'I1', 'S', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) values
  ('2025-03-01', 'NIR', 'I1', 1, 'M1', 'BUC', 100, 2.5), ('2025-03-01', 'NIR', 'I1', 2, 'M2', 'KG', 10, 8),
  ('2025-03-01', 'NIR', 'I1', 3, 'SF', 'BUC', 10, 20);
select o_stoc_scad('2025-03-01', 'NIR', 'I1');
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs, com_int) values
  ('2025-03-05', 'NP', 'N1', 'P', 'Lei', 1, 'C1'), ('2025-03-06', 'NP', 'N2', 'P', 'Lei', 1, null),
  ('2025-02-20', 'NP', 'N0', 'P', 'Lei', 1, 'C1');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, com_int) values
  ('2025-03-05', 'NP', 'N1', 1, 'P1', 'BUC', 2, 20, null),
  ('2025-03-06', 'NP', 'N2', 1, 'P1', 'BUC', 1, 26, 'C1'), ('2025-03-06', 'NP', 'N2', 2, 'P2', 'BUC', 4, 12.5, 'C2'),
  ('2025-02-20', 'NP', 'N0', 1, 'P1', 'BUC', 5, 20, 'C1');
select o_stoc_scad(d.data_doc, 'NP', d.nr_doc) from doc d where d.tip_doc = 'NP';
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) values ('2025-03-10', 'BC', 'B1', 'S', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant) values
  ('2025-03-10', 'BC', 'B1', 1, 'M1', 'BUC', 20), ('2025-03-10', 'BC', 'B1', 2, 'M2', 'KG', 2), ('2025-03-10', 'BC', 'B1', 3, 'SF', 'BUC', 2);
select o_stoc_scad('2025-03-10', 'BC', 'B1');
insert into lans (data_lansare, data_pentru_care_se_lanseaza) values ('2025-03-04 08:00', '2025-03-04'), ('2025-02-27 08:00', '2025-02-28');
insert into lans_prod (data_lansare, scv, produs, cant_lans, com_int) values
  ('2025-03-04 08:00', 1, 'P1', 2, 'C1'), ('2025-02-27 08:00', 1, 'P1', 7, 'C1');
insert into doc (data_doc, tip_doc, nr_doc, moneda, curs, com_int) values
  ('2025-03-15', 'FactCI', 'F1', 'Lei', 1, 'C1'), ('2025-03-16', 'FactCI', 'F2', 'Lei', 1, 'C2');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) values
  ('2025-03-15', 'FactCI', 'F1', 1, 'P1', 'BUC', 2, 50), ('2025-03-16', 'FactCI', 'F2', 1, 'P2', 'BUC', 2, 15);
)");
    }
    void TearDown() override {
        if (!HasFatalFailure()) {
            const QStringList v = ledgerViolations(db());
            EXPECT_TRUE(v.isEmpty()) << v.join("\n").toStdString();
        }
        DbTest::TearDown();
    }
    // Every row of a query, its columns joined by "|".
    QStringList rows(const QString& sql, const Params& p = {}) {
        const Result r = db().exec(sql, p);
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < r.columnCount(); ++c) cells << r.value(i, c).asString();
            out << cells.join('|');
        }
        return out;
    }
    void period(const char* from, const char* to) {
        db().execCommand("update data_list set data_incep = :a, data_sf = :b", {{"a", from}, {"b", to}});
    }
    // The statement of an analysis window, as the window runs it.
    static QString windowSql(AnyWindowKey key) {
        for (const AnalysisWindow& a : analysisWindows())
            if (a.key.className() == key.className()) return a.spec().sql;
        ADD_FAILURE() << "no analysis " << key.name;
        return {};
    }
    static QString detailSql(AnyWindowKey key) {
        for (const AnalysisWindow& a : analysisWindows())
            if (a.key.className() == key.className()) return a.spec().details.value(0).sql;
        return {};
    }
    static Params march() { return {{"pdata_incep", QDate(2025, 3, 1)}, {"pdata_sf", QDate(2025, 3, 31)}}; }
};

TEST_F(AnalizeDb, NormsOfTheHandoverNotesAndTheirDeviations) {
    // norms: P1 3 x 7.5 M1 and 3 x 0.5 M2 (C1: one note's order from its header, one from its line);
    // P2 4 (recipe for 4): SA 1 -> M1 3, M2 0.25; SF 2 stays a leaf; February's note is out
    EXPECT_EQ(rows("select com_int, produs, trim_scale(cant_produs), material, trim_scale(cant_material) "
                   "from o_productie_analiza_consumuri(:pdata_incep, :pdata_sf)",
                   march()),
              QStringList({"C1|P1|3|M1|22.5", "C1|P1|3|M2|1.5", "C2|P2|4|M1|3", "C2|P2|4|M2|0.25", "C2|P2|4|SF|2"}));
    // deviations, norms against the voucher: M1 25.5 - 20, M2 1.75 - 2, SF 2 - 2
    EXPECT_EQ(rows("select material, trim_scale(cant_material_np), trim_scale(cant_material_bc), trim_scale(diferenta) "
                   "from (" +
                       windowSql(win::TfrmAnalizaConsumuriProduse_Abateri) + ") x",
                   march()),
              QStringList({"M1|25.5|20|5.5", "M2|1.75|2|-0.25", "SF|2|2|0"}));
    // the voucher lines, one per batch consumed, at the batch's entry price
    EXPECT_EQ(rows("select material, trim_scale(cant_material), trim_scale(pret), trim_scale(valoare), nr_doc_1, scv_1 "
                   "from (" +
                       detailSql(win::TfrmAnalizaConsumuriProduse) + ") x order by material",
                   march()),
              QStringList({"M1|20|2.5|50|I1|1", "M2|2|8|16|I1|2", "SF|2|20|40|I1|3"}));
    // an empty period: no rows, no error
    EXPECT_TRUE(rows("select * from o_productie_analiza_consumuri(:pdata_incep, :pdata_sf)",
                     {{"pdata_incep", QDate(2025, 1, 1)}, {"pdata_sf", QDate(2025, 1, 31)}})
                    .isEmpty());
}

TEST_F(AnalizeDb, SupplyNeedsOfTheLaunchesWithGrossWeightsAndTheImplosionTree) {
    // the launch for March 4th: P1 2 -> M1 15, M2 1 (February 28th's launch is out).
    // M1 weighs 2.5 gross / 2 net: gross 18.75; price 2.5 (the only batch): 37.50 and 46.875 -> 46.88.
    // M2 has no weights: gross = net; price 8.
    EXPECT_EQ(rows("select coalesce(eu_punct_lucru, '-'), material, um, trim_scale(pret_stoc_max), "
                   "trim_scale(cant_material), cantitate_bruta, valoare, valoare_bruta from (" +
                       windowSql(win::TfrmProductie_Consumuri_Lansare_Perioada).chopped(1) + ") x order by material",
                   march()),
              QStringList({"-|M1|BUC|2.5|15|18.75|37.50|46.88", "-|M2|KG|8|1|1.00|8.00|8.00"}));
    // the same session's tree, read by the implosion window
    EXPECT_EQ(rows("select root, produs, articol_component, trim_scale(cant_lans), trim_scale(cantitate) from (" +
                   windowSql(win::TfrmImplozie) + ") x order by produs, articol_component"),
              QStringList({"P1|P1|M1|2|3", "P1|P1|SA|2|4", "P1|SA|M1|2|12", "P1|SA|M2|2|1"}));
}

TEST_F(AnalizeDb, LaunchesAgainstHandoverNotesInTheReportPeriod) {
    period("2025-03-01", "2025-03-31");
    EXPECT_EQ(
        rows("select produs_lansat, com_int, trim_scale(cant_lans), trim_scale(cant_np), trim_scale(diferenta), "
             "um_lans, um_np, data_incep, data_sf from view_verif_lans order by produs_lansat"),
        QStringList({"P1|C1|2|3|-1|BUC|BUC|2025-03-01|2025-03-31", "P2|C2|0|4|-4|BUC|BUC|2025-03-01|2025-03-31"}));
    // February: the launch of 7 for the 28th against the note of 5
    period("2025-02-01", "2025-02-28");
    EXPECT_EQ(rows("select produs_lansat, com_int, trim_scale(cant_lans), trim_scale(cant_np), trim_scale(diferenta) "
                   "from view_verif_lans"),
              QStringList({"P1|C1|7|5|2"}));
    period("2025-01-01", "2025-01-31");
    EXPECT_TRUE(rows("select * from view_verif_lans").isEmpty());
}

TEST_F(AnalizeDb, PostCalculationPerProductAndComponent) {
    // prices of March: M1 and M2 at what the voucher paid (2.5, 8), SF at its receipt (20); VAT 19 %
    period("2025-03-01", "2025-03-31");
    EXPECT_EQ(rows("select articol, trim_scale(cant_produs), component, trim_scale(cant), trim_scale(valoare), "
                   "trim_scale(valoare_cu_tva) from view_productie_postcalculatie_det order by articol, component"),
              QStringList({"P1|3|M1|22.5|56.25|66.9375", "P1|3|M2|1.5|12|14.28", "P2|4|M1|3|7.5|8.925",
                           "P2|4|M2|0.25|2|2.38", "P2|4|SF|2|40|47.6"}));
    // P1: 68.25 for 3 -> 22.75 a piece; sold at 100: mark-up 77.25 = 339.56 % of the cost
    EXPECT_EQ(
        rows("select articol, trim_scale(cant), trim_scale(valoare), trim_scale(valoare_cu_tva), trim_scale(pret), "
             "trim_scale(pret_cu_tva), trim_scale(pret_vanz_lei), trim_scale(pret_amanunt), proc_adaos, "
             "trim_scale(adaos) from view_productie_postcalculatie order by articol"),
        QStringList({"P1|3|68.25|81.2175|22.75|27.0725|100|121|339.56|77.25", "P2|4|49.5|58.905|12.375|14.7263||||"}));
    period("2025-01-01", "2025-01-31");
    EXPECT_TRUE(rows("select * from view_productie_postcalculatie").isEmpty());
}

TEST_F(AnalizeDb, ProfitabilityPerOrderGroupAndProduct) {
    // cost per piece from the notes: P1 (2 x 20 + 26) / 3 = 22, P2 12.5.
    // C1 sold 2 P1 for 100 against 44: 56 = 127.27 %; C2 sold 2 P2 for 30 against 25: 5 = 20 %;
    // the group GS (over GA) and the total: 61 / 69 = 88.41 %
    EXPECT_EQ(rows("select com_intc, grupa_articol_sup, produsc, trim_scale(cant_plan), trim_scale(cant_vandut), "
                   "val_cump, val_vandut, adaos, proc_adaos, proc_adaos_com_int, proc_adaos_grupa_sup, "
                   "proc_adaos_produs, proc_adaos_total from " +
                       windowSql(win::TfrmProductie_Analiza_Profitabilitate).section(" from ", 1),
                   march()),
              QStringList({"C1|GS|P1|3|2|44.00|100.00|56.00|127.27|127.27|88.41|127.27|88.41",
                           "C2|GS|P2|4|2|25.00|30.00|5.00|20.00|20.00|88.41|20.00|88.41"}));
}

TEST_F(AnalizeDb, ComponentsInSuperiorStructures) {
    // M2 per unit of the highest level reached: in SA under P1 0.25 x 2, under P2 0.25 x 1/4, in SF under P2 1.2 x 2/4
    EXPECT_EQ(rows("select articol_component_sup1, trim_scale(cant_sup1), um_sup1, articol_component_sup2, "
                   "trim_scale(cant_sup2), trim_scale(cant_total), coalesce(articol_component_sup3, '-') "
                   "from view_arbori_structura where articol_component = 'M2' "
                   "order by articol_component_sup1, articol_component_sup2"),
              QStringList({"SA|0.25|BUC|P1|2|0.5|-", "SA|0.25|BUC|P2|1|0.0625|-", "SF|1.2|BUC|P2|2|0.6|-"}));
    // a product used nowhere above has no superior levels
    EXPECT_EQ(rows("select articol_component, articol_component_sup1, coalesce(articol_component_sup2, '-'), "
                   "trim_scale(cant_total) from view_arbori_structura where articol_component_sup1 = 'P1' "
                   "order by articol_component"),
              QStringList({"M1|P1|-|1.5", "SA|P1|-|2"}));
}

TEST_F(AnalizeDb, RecipeMassesAgainstNetWeights) {
    // only P1 has a net weight (10): M1 7.5 x 2 = 15; M2 has none, so no mass
    EXPECT_EQ(
        rows("select produs_root, um_root, trim_scale(greutate_neta_root), material, trim_scale(cant_mat_reteta), "
             "um_material, trim_scale(greutate_neta_material), trim_scale(masa_material) from (" +
             windowSql(win::TfrmProductie_AnalizaCantitativa_ReteteProduse) + ") x order by material"),
        QStringList({"P1|BUC|10|M1|7.5|BUC|2|15", "P1|BUC|10|M2|0.5|KG||"}));
    EXPECT_EQ(
        rows("select produs_root, trim_scale(greutate_neta_root), trim_scale(greutate_reteta), trim_scale(abatere) "
             "from (" +
             windowSql(win::TfrmProductie_AnalizaCantitativa_ReteteProduse_Cumulat) + ") x"),
        QStringList({"P1|10|15|-5"}));
}

TEST_F(AnalizeDb, MissingRecipesOfThePeriod) {
    // NR handed over without a recipe; SX, a semi-finished component of P2, has none either;
    // NS sold in March is not a finished product: not listed
    db().execScript(R"(
insert into articol (articol, um, da_nu_stocabil, da_nu_semifabricat, da_nu_produs_finit) values
  ('SX', 'BUC', true, true, false), ('NS', 'BUC', true, false, false);
insert into structura (produs, scv, articol_component, cant, um) values ('P2', 3, 'SX', 1, 'BUC');
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) values ('2025-03-20', 'NP', 'N3', 'P', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) values ('2025-03-20', 'NP', 'N3', 1, 'NR', 'BUC', 1, 5);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) values ('2025-03-16', 'FactCI', 'F2', 2, 'NS', 'BUC', 1, 5);
)");
    const auto lipsa = [&](QDate a, QDate b) {
        db().exec("select o_productie_retete_lipsa(:data_incep, :data_sf)", {{"data_incep", a}, {"data_sf", b}});
        return rows(windowSql(win::TfrmReteteLipsa));
    };
    EXPECT_EQ(lipsa(QDate(2025, 3, 1), QDate(2025, 3, 31)),
              QStringList({"NR|2025-03-01|2025-03-31", "SX|2025-03-01|2025-03-31"}));
    // February: only P1, which has its recipe
    EXPECT_TRUE(lipsa(QDate(2025, 2, 1), QDate(2025, 2, 28)).isEmpty());
}

TEST_F(AnalizeDb, NeedsToOrderOverAllInternalOrders) {
    db().execScript(R"(
insert into articol (articol, um, da_nu_stocabil) values ('M3', 'BUC', true);
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs, com_int) values
  ('2025-03-02', 'NecCom', 'K1', 'S', 'Lei', 1, 'C1'), ('2025-03-02', 'NecCom', 'K2', 'S', 'Lei', 1, 'C2'),
  ('2025-03-02', 'Cmd_F', 'O1', 'S', 'Lei', 1, null);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant) values
  ('2025-03-02', 'NecCom', 'K1', 1, 'M1', 'BUC', 10), ('2025-03-02', 'NecCom', 'K1', 2, 'M2', 'KG', 1),
  ('2025-03-02', 'NecCom', 'K2', 1, 'M1', 'BUC', 5), ('2025-03-02', 'NecCom', 'K2', 2, 'M3', 'BUC', 7),
  ('2025-03-02', 'Cmd_F', 'O1', 1, 'M3', 'BUC', 2);
)");
    // rest = need - reserved; to order = rest - (stock + ordered) when positive:
    // M1 15 against 80 in stock, M2 1 against 8, M3 7 - (0 + 2) = 5
    EXPECT_EQ(rows("select articol, trim_scale(necesar), trim_scale(rezervat), trim_scale(rest), trim_scale(stoc), "
                   "trim_scale(cant_comandata), trim_scale(cantdecomandat) from (" +
                   windowSql(win::TfrmAnaliza_Necesar_de_Comandat) + ") x where articol in ('M1', 'M2', 'M3')"),
              QStringList({"M1|15|0|15|80|0|0", "M2|1|0|1|8|0|0", "M3|7|0|7|0|2|5"}));
    EXPECT_EQ(rows("select com_int, trim_scale(cant), trim_scale(rest) from (" +
                       detailSql(win::TfrmAnaliza_Necesar_de_Comandat) + ") x",
                   {{"articol", "M1"}}),
              QStringList({"C1|10|10", "C2|5|5"}));
}

TEST_F(AnalizeDb, ServiceAnalysesOfARepairSheet) {
    // sheet R1 of March 10th: line 1 repaired (thermostat 1 at 12 from stock, 45 minutes of labour as the
    // group's list gives them, an article sold by the hour at 90), line 2 only received
    db().execScript(R"(
insert into magazie (magazie, den_magazie) values ('D', 'Defecte');
insert into articol (articol, um, proc_tva, grupa_articol, da_nu_stocabil, da_nu_operatie, pret_vanz_lei) values
  ('TERM', 'BUC', 19, 'Electrocasnice', true, false, 30);
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) values ('2025-03-01', 'NIR', 'I2', 'S', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) values ('2025-03-01', 'NIR', 'I2', 1, 'TERM', 'BUC', 10, 12);
select o_stoc_scad('2025-03-01', 'NIR', 'I2');
insert into doc (data_doc, tip_doc, nr_doc, titular_contract, delegat_nume, adr_livrare_persoana_contact_telefon,
                 cine_primeste, cine_preda, magazie_sursa, magazie_dest, moneda, curs, transport_nr, data_livrare) values
  ('2025-03-10', 'RepServ', 'R1', 'Ion Pop', 'Ana Pop', '0740', 'QIR', 'QIR', 'S', 'D', 'Lei', 1, 'AWB1', '2025-03-09');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, inf_aq, detaliu_articol, cod_rezervare_furn,
                     cine_confirma, data_incep, data_sf) values
  ('2025-03-10', 'RepServ', 'R1', 1, 'Frigider Arctic 300 L', '-', 1, 'Nu raceste', 'Termostat defect', 'FA300-0001',
   'QIR', '2025-03-11', '2025-03-12'),
  ('2025-03-10', 'RepServ', 'R1', 2, 'Frigider Arctic 300 L', '-', 1, 'Zgomot', null, 'FA300-0002', 'QIR', null, null);
insert into doc_poz_component (data_doc, tip_doc, nr_doc, scv, scv_component, articol, cant, um, da_nu_facturare) values
  ('2025-03-10', 'RepServ', 'R1', 1, 1, 'TERM', 1, 'BUC', true),
  ('2025-03-10', 'RepServ', 'R1', 1, 2, 'Inlocuire termostat', 45, '-', true);
)");
    period("2025-03-01", "2025-03-31");
    EXPECT_EQ(rows("select nr_doc, beneficiar, contact, telefon, diagnostic, simptom, data_interventie, "
                   "data_solutionare, seria, receptioner, scv from view_analiza_reparatii_service order by scv"),
              QStringList({"R1|Ion Pop|Ana Pop|0740|Termostat defect|Nu raceste|2025-03-11|2025-03-12|FA300-0001|QIR|1",
                           "R1|Ion Pop|Ana Pop|0740||Zgomot|||FA300-0002|QIR|2"}));
    EXPECT_EQ(rows("select tip, serie, articol, trim_scale(minute), trim_scale(cantitate), depanator, luna_consum, "
                   "trim_scale(pret_stoc) from view_service_consumuri order by articol"),
              QStringList({"Manopera|FA300-0001|Inlocuire termostat|45|45|QIR|2025-03|",
                           "Material|FA300-0001|TERM||1|QIR|2025-03|12"}));
    // the product's unit price: 1 x 12 + 45 min = 0.75 h x 90 = 79.5; the window's three values
    EXPECT_EQ(rows("select scv, articol_det, trim_scale(pret_unitar_produs), trim_scale(pret_unitar_component), "
                   "trim_scale(valoare_produs_pret_productie), trim_scale(valoare_produs_pret_vanzare), "
                   "trim_scale(valoare_component) from (" +
                   windowSql(win::TfrmAnalizaRaportService).chopped(1) + ") x"),
              QStringList({"1|TERM|79.5|12|79.5|1890|12", "1|Inlocuire termostat|79.5|90|79.5|1890|67.5"}));
    // the sheet's documents: voucher, receipt of the replaced parts and the line's invoice missing,
    // then the voucher issued and operated
    const auto verif = [&] {
        return rows("select scv, coalesce(nr_doc_bc, '-'), coalesce(eroarebc, '-'), coalesce(eroarenir, '-'), "
                    "coalesce(eroarefactci, '-') from (" +
                        windowSql(win::TfrmVerificareNIRBC) + ") x",
                    {{"pdata", QDate(2025, 3, 1)}, {"pdata_sf", QDate(2025, 3, 31)}});
    };
    EXPECT_EQ(verif(), QStringList({"1|-|Lipseste BC|Lipseste NIR|Lipseste factura", "2|-|-|-|-"}));
    db().exec("select o_productie_generare_doc_service('2025-03-12', 'BC', 'BS1', 'S', 'QIR', 'QIR', null, null, "
              "null, '2025-03-10', 'RepServ', 'R1', true)");
    EXPECT_EQ(verif(), QStringList({"1|BS1|-|Lipseste NIR|Lipseste factura", "2|BS1|-|-|-"}));
    // the sheet list between two dates, with the state of each line
    EXPECT_EQ(rows("select scv, seria, simptom, coalesce(diagnostic, '-'), comanda_procesata, comanda_receptionata, "
                   "produs_reparat, produs_expediat from (" +
                       windowSql(win::TfrmAnalizaService) + ") x",
                   {{"data_incep", QDate(2025, 3, 1)}, {"data_sf", QDate(2025, 3, 31)}}),
              QStringList({"1|FA300-0001|Nu raceste|Termostat defect|true|true|true|false",
                           "2|FA300-0002|Zgomot|-|false|true|false|false"}));
}

TEST_F(AnalizeDb, WorkPlanOperationsMeetingTheReportPeriod) {
    // order K9 line 1 (P1, lot L7): design realised 3rd-6th by two employees, cutting started on the
    // 30th (proposed until April 2nd), assembly proposed in April, an offer in February
    db().execScript(R"(
insert into angajat (marca, nume, prenume) values ('A1', 'Pop', 'Ion'), ('A2', 'Ionescu', 'Ana');
insert into doc (data_doc, tip_doc, nr_doc, moneda, curs) values ('2025-03-02', 'Cmd_C', 'K9', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, lot) values ('2025-03-02', 'Cmd_C', 'K9', 1, 'P1', 'BUC', 2, 'L7');
insert into up_plan (data_doc, tip_doc, nr_doc, scv, activitate, operatie, scv_operatie, cod_locm,
                     data_incep_propus, data_sf_propus, data_incep_realizat, data_sf_realizat) values
  ('2025-03-02', 'Cmd_C', 'K9', 1, 'Proiectare', 'Desen', 1, null, '2025-03-03', '2025-03-05', '2025-03-03', '2025-03-06'),
  ('2025-03-02', 'Cmd_C', 'K9', 1, 'Executie', 'Debitare', 2, null, '2025-03-28', '2025-04-02', '2025-03-30', null),
  ('2025-03-02', 'Cmd_C', 'K9', 1, 'Executie', 'Montaj', 3, null, '2025-04-03', '2025-04-05', null, null),
  ('2025-03-02', 'Cmd_C', 'K9', 1, 'Ofertare', 'Oferta', 4, null, '2025-02-10', '2025-02-12', null, null);
insert into up_plan_angajat (data_doc, tip_doc, nr_doc, scv, activitate, operatie, marca) values
  ('2025-03-02', 'Cmd_C', 'K9', 1, 'Proiectare', 'Desen', 'A1'), ('2025-03-02', 'Cmd_C', 'K9', 1, 'Proiectare', 'Desen', 'A2');
)");
    const QString sql = "select nr_doc, articol, lot, operatie, detaliu_operatie, coalesce(emitent, '-'), rol_win, "
                        "data_incep, data_sf, scv, scv_component, tip_doc from (" +
                        windowSql(win::TfrmAnalizaPlanuriMunca) + ") x order by scv_component";
    period("2025-03-01", "2025-03-31");
    EXPECT_EQ(rows(sql),
              QStringList({"K9|P1|L7|Desen|Proiectare|Ionescu Ana, Pop Ion|Realizat|2025-03-03|2025-03-06|1|1|Cmd_C",
                           "K9|P1|L7|Debitare|Executie|-|In executie|2025-03-30|2025-04-02|1|2|Cmd_C"}));
    period("2025-04-01", "2025-04-30");
    EXPECT_EQ(rows("select operatie, rol_win from (" + windowSql(win::TfrmAnalizaPlanuriMunca) +
                   ") x order by scv_component"),
              QStringList({"Debitare|In executie", "Montaj|Planificat"}));
    period("2025-02-01", "2025-02-28");
    EXPECT_EQ(rows("select operatie from view_analiza_planuri_de_munca"), QStringList({"Oferta"}));
    period("2025-01-01", "2025-01-31");
    EXPECT_TRUE(rows("select * from view_analiza_planuri_de_munca").isEmpty());
}

TEST_F(AnalizeDb, ServiceStockAndItsDisassemblies) {
    // SV receives products from repair sheets: a fridge batch of 2 at 100 (receipt I9 based on sheet R9);
    // S (the fixture's receipt, not based on a sheet) is no service warehouse
    db().execScript(R"(
insert into magazie (magazie, den_magazie) values ('SV', 'Service'), ('D', 'Defecte');
insert into articol (articol, um, proc_tva, grupa_articol, da_nu_stocabil, da_nu_operatie) values
  ('FRIG', 'BUC', 19, 'GA', true, false), ('COMP', 'BUC', 19, 'GA', true, false), ('TERM2', 'BUC', 19, 'GA', true, false);
insert into doc (data_doc, tip_doc, nr_doc, moneda, curs) values ('2025-03-03', 'RepServ', 'R9', 'Lei', 1);
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs, data_doc_baza, tip_doc_baza, nr_doc_baza) values
  ('2025-03-04', 'NIR', 'I9', 'SV', 'Lei', 1, '2025-03-03', 'RepServ', 'R9');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) values ('2025-03-04', 'NIR', 'I9', 1, 'FRIG', 'BUC', 2, 100);
select o_stoc_scad('2025-03-04', 'NIR', 'I9');
)");
    const auto stoc = [&] {
        db().exec("select o_productie_stoc_curent_service()");
        return rows(
            "select magazie_sursa, articol, grupa_articol, trim_scale(cant_sold), trim_scale(cant_dezasamblare), "
            "trim_scale(pret), nr_doc, scv from (" +
            windowSql(win::TfrmStoc_curent) + ") x");
    };
    EXPECT_EQ(stoc(), QStringList({"SV|FRIG|GA|2|2|100|I9|1"}));
    // the batch disassembled whole: the compressor (30 % of the value) good into SV, the thermostat
    // (10 %) defective into D; the voucher takes the 2 fridges out of SV
    db().execScript(R"(
insert into doc_poz_piese_recuperate (data_doc, tip_doc, nr_doc, scv, piesa_recuperata, piesa_standard, cant_recuperata,
                                      este_defecta, proc_din_val_articol, magazie_consum, magazie_defecte) values
  ('2025-03-04', 'NIR', 'I9', 1, 'COMP', 'FRIG', 2, false, 30, 'SV', 'D'),
  ('2025-03-04', 'NIR', 'I9', 1, 'TERM2', 'FRIG', 2, true, 10, 'SV', 'D');
select o_productie_generare_nir_dezasamblare('2025-03-04', 'NIR', 'I9', 1, 'SV', 2, 'QIR', true);
)");
    // receipts in the order they were numbered; the parts carry the 200 the voucher took (2 x 100),
    // 30 : 10 of it: D 2 x 25 = 50, then SV 2 x 75 = 150
    db().execCommand("update data_list set data_incep = current_date, data_sf = current_date");
    EXPECT_EQ(rows("select (data_doc1 = current_date)::text, nr_bc is not null, mag_bc, mag1 || ' ' || valoare1, "
                   "mag2 || ' ' || valoare2, articol, trim_scale(cant), val_bon, data_doc_baza, tip_doc_baza, "
                   "nr_doc_baza, scv, emitent, tip_doc1, tip_doc2 from (" +
                   windowSql(win::TfrmAnaliza_Dezasamblare) + ") x"),
              QStringList({"true|true|SV|D 50.00|SV 150.00|FRIG|2|200.00|2025-03-04|NIR|I9|1|QIR|NIR|NIR"}));
    // the stock now holds the salvaged compressors, the fridges are gone
    EXPECT_EQ(stoc(), QStringList({"SV|COMP|GA|2|2|75|" +
                                   rows("select nr_doc from doc where tip_doc = 'NIR' and magazie_sursa = 'SV' "
                                        "and nr_doc_baza = 'I9'")
                                       .join("") +
                                   "|1"}));
    // another day: no disassembly
    db().execCommand("update data_list set data_incep = current_date - 1, data_sf = current_date - 1");
    EXPECT_TRUE(rows("select * from view_dezasamblare").isEmpty());
}

} // namespace
} // namespace qir::test
