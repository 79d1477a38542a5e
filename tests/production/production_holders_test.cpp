// What production and service documents hold stays held on every road that
// writes: a metered-device reading with its voucher and invoice, a repair
// line with its voucher and invoice, launches with their vouchers and
// handover note, needs documents with their reservations. One fixture holds
// them all; one table of cases (road x harmful step) expects each step
// refused with a text naming the holder and nothing changed in the ledger,
// then the steps that must pass. The windows' own roads (the device's
// voucher issue and reading delete, a repair line's row inserted from its
// navigator, a voucher's "DataLansare" typed away, a needs document's
// reservation) show the same refusals. Every test ends with the ledger check.
#include "ServiceFixture.h"
#include "app/MenuFixture.h"
#include "core/Result.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "production/FrmNecesar.h"
#include "production/service/FrmAparateContor.h"
#include "production/service/FrmProdReparatiiInService.h"
#include "stock/FrmBonConsum.h"
#include "support/FakeDialogs.h"
#include "support/LedgerCheck.h"
#include "support/OperatorSteps.h"
#include "support/SessionWait.h"
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace qir;
using namespace qir::test;

namespace {

// Warehouses HS (source), HP (production), HR (reservations); 100 HM1 at
// 2.5, 52 CAFEA at 4 and 50 HKG at 12 received in HS. Product HP1 = 2 HM1.
//  * device HAP in HS, read on 03.12: spiral A (15 CAFEA) invoiced first by
//    HF1, operated in HS; spiral B (10) consumed by voucher HB1, then
//    invoiced by HF2 (a warehouse filled in, not operated); spiral C (5)
//    invoiced by HF3 (a warehouse filled in, not operated);
//  * launch 05.12 08:00 (1 HP1): its voucher operated, its handover note
//    issued; launch 05.12 09:00 (1 HP1): its voucher issued, then its stock
//    operation cancelled; launch 07.12 08:00 for 08.12: a collective voucher;
//  * needs HN1: HKG 3 and -5; HN2 (4 HKG) reserved by HR2, voucher HB2;
//    HN3 (2 HKG) reserved by HR3, voucher HB3 cancelled.
const char* kFixture = R"(
insert into magazie (magazie, den_magazie) values ('HS', 'Sursa H'), ('HP', 'Productie H'), ('HR', 'Rezervare H');
update emitent set magazie_sursa_default = 'HS', magazie_dest_default = 'HP' where emitent = 'QIR';
insert into articol (articol, um, da_nu_stocabil, da_nu_semifabricat, pret_vanz_lei, proc_tva) values
  ('HM1', 'BUC', true, false, null, 19), ('HP1', 'BUC', true, false, null, 19),
  ('HKG', 'KG', true, false, null, 19), ('CAFEA', 'BUC', true, false, 2, 19);
insert into produs (produs, um) values ('HP1', 'BUC');
insert into structura (produs, scv, articol_component, cant, um) values ('HP1', 1, 'HM1', 2, 'BUC');
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) values ('2026-12-01', 'NIR', 'HI1', 'HS', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) values
  ('2026-12-01', 'NIR', 'HI1', 1, 'HM1', 'BUC', 100, 2.5), ('2026-12-01', 'NIR', 'HI1', 2, 'CAFEA', 'BUC', 52, 4),
  ('2026-12-01', 'NIR', 'HI1', 3, 'HKG', 'KG', 50, 12);
select o_stoc_scad('2026-12-01', 'NIR', 'HI1');

insert into partener (partener) values ('Client Aparat H') on conflict do nothing;
insert into obiect_urm_chelt (nr_obiect, tip_obiect_urm_chelt, magazie, partener, emitent)
values ('HAP', 'Aparate cu contor', 'HS', 'Client Aparat H', 'QIR');
insert into obiect_urm_chelt_contor (nr_obiect, nr_spira, data_citire, emitent) values
  ('HAP', 'A', '2026-12-03', 'QIR'), ('HAP', 'B', '2026-12-03', 'QIR'), ('HAP', 'C', '2026-12-03', 'QIR');
insert into obiect_urm_chelt_contor_det values
  ('HAP', 'A', '2026-12-03', 1, 'CAFEA', 15, 0, 2.5), ('HAP', 'B', '2026-12-03', 1, 'CAFEA', 10, 0, 2.5),
  ('HAP', 'C', '2026-12-03', 1, 'CAFEA', 5, 0, 2.5);
select o_generare_factci_din_citire_contor('2026-12-04', 'HF1', 'HAP');
update doc set magazie_sursa = 'HS' where tip_doc = 'FactCI' and nr_doc = 'HF1';
select o_stoc_scad('2026-12-04', 'FactCI', 'HF1');
select o_generare_bc_din_citire_contor('HAP', 'B', 'HS', 'QIR', '2026-12-03', 'HB1');
select o_generare_factci_din_citire_contor('2026-12-04', 'HF2', 'HAP');
select o_generare_factci_din_citire_contor('2026-12-04', 'HF3', 'HAP');
update doc set magazie_sursa = 'HS' where tip_doc = 'FactCI' and nr_doc in ('HF2', 'HF3');

insert into lans (data_lansare, data_pentru_care_se_lanseaza) values
  ('2026-12-05 08:00', '2026-12-05'), ('2026-12-05 09:00', '2026-12-05'), ('2026-12-07 08:00', '2026-12-08');
insert into lans_prod (data_lansare, scv, produs, cant_lans) values
  ('2026-12-05 08:00', 1, 'HP1', 1), ('2026-12-05 09:00', 1, 'HP1', 1), ('2026-12-07 08:00', 1, 'HP1', 1);
select * from o_productie_lansare('2026-12-05 08:00', 'QIR', true, '2026-12-05');
select * from o_productie_genereaza_np('2026-12-05 08:00', 'QIR', '2026-12-06');
select * from o_productie_lansare('2026-12-05 09:00', 'QIR', true, '2026-12-05');
select o_stoc_scad_anul('2026-12-05', 'BC',
                        (select nr_doc from doc where tip_doc = 'BC' and data_expediere = '2026-12-05 09:00'));
select * from o_productie_lansare_bc_cumulat_loc('2026-12-08', 'QIR');

insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, magazie_dest, moneda, curs, emitent, operator) values
  ('2026-12-02', 'NecCom', 'HN1', 'HS', 'HR', 'Lei', 1, 'QIR', 'QIR'),
  ('2026-12-02', 'NecCom', 'HN2', 'HS', 'HR', 'Lei', 1, 'QIR', 'QIR'),
  ('2026-12-02', 'NecCom', 'HN3', 'HS', 'HR', 'Lei', 1, 'QIR', 'QIR');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant) values
  ('2026-12-02', 'NecCom', 'HN1', 1, 'HKG', 'KG', 3), ('2026-12-02', 'NecCom', 'HN1', 2, 'HKG', 'KG', -5),
  ('2026-12-02', 'NecCom', 'HN2', 1, 'HKG', 'KG', 4), ('2026-12-02', 'NecCom', 'HN3', 1, 'HKG', 'KG', 2);
select o_rezervare_verif('2026-12-02', 'NecCom', 'HN2');
select o_stoc_scad('2026-12-02', 'NecCom', 'HN2');
select o_gen_generare_nir('2026-12-02', 'NIR', 'HR2', 'HR', 'QIR', 'QIR', '2026-12-02', 'NecCom', 'HN2');
select o_stoc_scad('2026-12-02', 'NIR', 'HR2');
select o_productie_gen_bc_din_necesar('2026-12-02', 'NecCom', 'HN2', '2026-12-03', 'BC', 'HB2', 'QIR');
select o_rezervare_verif('2026-12-02', 'NecCom', 'HN3');
select o_stoc_scad('2026-12-02', 'NecCom', 'HN3');
select o_gen_generare_nir('2026-12-02', 'NIR', 'HR3', 'HR', 'QIR', 'QIR', '2026-12-02', 'NecCom', 'HN3');
select o_stoc_scad('2026-12-02', 'NIR', 'HR3');
select o_productie_gen_bc_din_necesar('2026-12-02', 'NecCom', 'HN3', '2026-12-03', 'BC', 'HB3', 'QIR');
update doc set data_anulare = now() where tip_doc = 'BC' and nr_doc = 'HB3';
)";

// A repair sheet HRS of today: line 1 with 45 minutes of "Inlocuire
// termostat" and 1 "Termostat frigider", both invoiced; line 2 with 60
// minutes of "Incarcare freon", not invoiced. The sheet's voucher and
// line 1's invoice issued.
const char* kSheet = R"(
insert into doc (data_doc, tip_doc, nr_doc, partener, gr_doc, emitent, operator, magazie_sursa, magazie_dest, moneda,
                 curs)
values (current_date, 'RepServ', 'HRS', 'IONESCU MARIA', 'Direct', 'QIR', 'QIR', 'MP', 'SRV', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, activitate) values
  (current_date, 'RepServ', 'HRS', 1, 'Frigider Arctic 300 L', '-', 1, 'G'),
  (current_date, 'RepServ', 'HRS', 2, 'Frigider Arctic 300 L', '-', 1, 'G');
insert into doc_poz_component (data_doc, tip_doc, nr_doc, scv, scv_component, articol, um, cant, da_nu_facturare)
values (current_date, 'RepServ', 'HRS', 1, 1, 'Inlocuire termostat', '-', 45, true),
       (current_date, 'RepServ', 'HRS', 1, 1, 'Termostat frigider', 'BUC', 1, true),
       (current_date, 'RepServ', 'HRS', 2, 1, 'Incarcare freon', '-', 60, false);
select o_productie_generare_doc_service(current_date, 'BC', 'HBS', 'MP', 'QIR', 'QIR', null, null, null, current_date,
                                        'RepServ', 'HRS', true);
select mesaj from o_productie_generare_factci_din_repserv(current_date, 'RepServ', 'HRS', 1, 'QIR');
)";

// Everything a refused step could have changed, as one digest.
const char* kState = R"(
select md5(string_agg(t, '|' order by t)) from (
  select concat_ws(',', 'd', data_doc, tip_doc, nr_doc, data_stoc is not null, data_anulare is not null, data_expediere,
                   magazie_sursa) as t from doc
  union all select concat_ws(',', 'p', data_doc, tip_doc, nr_doc, scv, articol, cant, pret) from doc_poz
  union all select concat_ws(',', 's', data_doc_e, tip_doc_e, nr_doc_e, scv_e, data_doc_i, tip_doc_i, nr_doc_i, scv_i,
                             cant) from doc_poz_stoc
  union all select concat_ws(',', 'c', data_doc, tip_doc, nr_doc, scv, articol, cant, da_nu_facturare)
              from doc_poz_component
  union all select concat_ws(',', 'r', nr_obiect, nr_spira, data_citire, contor_resetat, nr_doc_bc, nr_doc_factci)
              from obiect_urm_chelt_contor
  union all select concat_ws(',', 'rd', nr_obiect, nr_spira, data_citire, scv, articol, contor, cant_proba,
                             pret_vanz_lei) from obiect_urm_chelt_contor_det
  union all select concat_ws(',', 'l', data_lansare, data_emitere_bon) from lans
  union all select concat_ws(',', 'lp', data_lansare, scv, produs, cant_lans, data_emitere_bon) from lans_prod
  union all select concat_ws(',', 'ld', data_lansare, data_doc, tip_doc, nr_doc) from lans_doc) x
)";

// The stock of the fixture's warehouses from the raw tables: per warehouse
// and article, what the operated lots received less what was taken from
// them, in quantity and in value.
const char* kStock = R"(
select string_agg(m || ' ' || a || ' ' || trim_scale(q) || ' ' || trim_scale(v), '; ' order by m, a) from (
  select d.magazie_sursa as m, p.articol as a, sum(p.cant - coalesce(t.c, 0)) as q,
         sum((p.cant - coalesce(t.c, 0)) * coalesce(p.pret, 0)) as v
    from doc d join doc_poz p using (data_doc, tip_doc, nr_doc) join tip_doc k on k.tip_doc = d.tip_doc
    left join lateral (select sum(s.cant) as c from doc_poz_stoc s
                        where (s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i) = (p.data_doc, p.tip_doc, p.nr_doc, p.scv)) t
           on true
   where k.stoc_intrare and d.data_stoc is not null and p.cant > 0 and d.magazie_sursa in ('HS', 'HP', 'HR', 'MP')
   group by 1, 2) x
)";

struct Step {
    const char* road;
    QString sql;
    QString text; // the refusal; empty: the step passes
};

// The numbers the database gave: the vouchers and the note of the launches.
struct Numbers {
    QString bc8, np8, bc9, bcColectiv;
};

class ProductionHolds : public ServiceSheetTest {
protected:
    void SetUp() override {
        ServiceSheetTest::SetUp();
        db().execScript(kFixture);
        db().execScript(kSheet);
        n.bc8 = scalar("select nr_doc from doc where tip_doc = 'BC' and data_expediere = '2026-12-05 08:00'");
        n.np8 = scalar("select nr_doc from doc where tip_doc = 'NP' and data_expediere = '2026-12-05 08:00'");
        n.bc9 = scalar("select nr_doc from doc where tip_doc = 'BC' and data_expediere = '2026-12-05 09:00'");
        n.bcColectiv = scalar("select nr_doc from lans_doc where data_lansare = '2026-12-07 08:00'");
        ASSERT_FALSE(n.bc8.isEmpty() || n.np8.isEmpty() || n.bc9.isEmpty() || n.bcColectiv.isEmpty());
    }
    QString refusal(const QString& sql, Connection* c = nullptr) {
        try {
            (c ? *c : db()).exec(sql);
        } catch (const DbError& e) {
            EXPECT_TRUE(e.sqlState().startsWith("QR")) << e.sqlState().toStdString() << " " << e.message().toStdString();
            return e.message();
        }
        return {};
    }
    // Each step refused with its text, nothing changed, the ledger clean.
    void expectRefused(const QList<Step>& steps) {
        for (const Step& s : steps) {
            SCOPED_TRACE(s.road);
            const QString state = scalar(kState), stock = scalar(kStock);
            EXPECT_EQ(refusal(s.sql), s.text);
            EXPECT_EQ(scalar(kState), state);
            EXPECT_EQ(scalar(kStock), stock);
            const QStringList v = ledgerViolations(db());
            EXPECT_TRUE(v.isEmpty()) << v.join("\n").toStdString();
        }
    }
    QString d() const { return today.toString("dd.MM.yyyy"); }
    Numbers n;
};

TEST_F(ProductionHolds, EveryRoadToAHeldDocumentIsRefusedNamingItsHolder) {
    const QString readingA = "Citirea din 03.12.2026 a spirei A are documentele emise FactCI nr HF1 din 04.12.2026, ";
    const QString readingB = "Citirea din 03.12.2026 a spirei B are documentele emise BC nr HB1 din 03.12.2026, "
                             "FactCI nr HF2 din 04.12.2026, ";
    const QString line = " where nr_obiect = 'HAP' and nr_spira = '%1'";
    const QString fact = scalar("select nr_doc from doc where tip_doc = 'FactCI' and nr_doc_baza = 'HRS'");
    ASSERT_FALSE(fact.isEmpty());
    const QString component = "insert into doc_poz_component (data_doc, tip_doc, nr_doc, scv, scv_component, articol, "
                              "um, cant, da_nu_facturare) values (current_date, 'RepServ', 'HRS', %1, 2, '%2', '%3', "
                              "%4, %5)";
    const QString byBC = QString("are documentul emis BC HBS din %1, ").arg(d());
    const QString byFact = QString("are documentul emis FactCI %1 din %2, ").arg(fact, d());
    const QString launch8 = "lansarea din 05.12.2026 08:00:00";
    const QString launch9 = "lansarea din 05.12.2026 09:00:00";
    const QString bc8 = "BC nr " + n.bc8 + " din 05.12.2026", bc9 = "BC nr " + n.bc9 + " din 05.12.2026";
    const QString negative = "Pozitia 2 (HKG) are cantitate negativa: se rezerva doar cantitati pozitive";
    expectRefused({
        // a metered-device reading
        {"a reading's voucher after its operated invoice",
         "select o_generare_bc_din_citire_contor('HAP', 'A', 'HS', 'QIR', '2026-12-03', '')",
         "Articolul CAFEA (pozitia 1) a fost descarcat din stoc prin FactCI HF1 din 04.12.2026 emis din documentul "
         "sursa, nu se opereaza in stoc"},
        {"a reading's invoice after its voucher", "select o_stoc_scad('2026-12-04', 'FactCI', 'HF2')",
         "Articolul CAFEA (pozitia 1) a fost consumat prin bonul de consum BC HB1 din 03.12.2026 emis din documentul "
         "sursa, nu se opereaza in stoc"},
        {"an invoiced reading's meter", "update obiect_urm_chelt_contor_det set contor = 30" + line.arg("A"),
         readingA + "nu se poate modifica"},
        {"an invoiced reading's price", "update obiect_urm_chelt_contor_det set pret_vanz_lei = 3" + line.arg("A"),
         readingA + "nu se poate modifica"},
        {"an issued reading's tests", "update obiect_urm_chelt_contor_det set cant_proba = 4" + line.arg("B"),
         readingB + "nu se poate modifica"},
        {"a line added to an issued reading",
         "insert into obiect_urm_chelt_contor_det values ('HAP', 'B', '2026-12-03', 2, 'HM1', 3, 0, 1)",
         readingB + "nu se poate modifica"},
        {"an issued reading's line deleted", "delete from obiect_urm_chelt_contor_det" + line.arg("B"),
         readingB + "nu se poate sterge"},
        {"an issued reading deleted", "delete from obiect_urm_chelt_contor" + line.arg("B"),
         readingB + "nu se poate sterge"},
        {"an issued reading moved", "update obiect_urm_chelt_contor set data_citire = '2026-12-06'" + line.arg("A"),
         readingA + "nu se poate modifica"},
        {"an issued reading marked as reset",
         "update obiect_urm_chelt_contor set contor_resetat = true" + line.arg("B"), readingB + "nu se poate modifica"},
        {"a reading's invoice unlinked",
         "update obiect_urm_chelt_contor set data_doc_factci = null, tip_doc_factci = null, nr_doc_factci = null" +
             line.arg("A"),
         readingA + "nu se poate modifica"},
        {"a reading's voucher unlinked", "update obiect_urm_chelt_contor set nr_doc_bc = null" + line.arg("B"),
         readingB + "nu se poate modifica"},
        {"a reading added before an issued one",
         "insert into obiect_urm_chelt_contor (nr_obiect, nr_spira, data_citire) values ('HAP', 'A', '2026-12-02')",
         readingA + "nu se poate adauga o citire inaintea ei"},
        // a repair line with its voucher and invoice
        {"a material added to the issued line", component.arg(1).arg("Termostat frigider", "BUC").arg(3).arg("true"),
         "Pozitia 1 " + byBC + "Termostat frigider nu se poate adauga"},
        {"a material not invoiced added to the issued line",
         component.arg(1).arg("Termostat frigider", "BUC").arg(3).arg("false"),
         "Pozitia 1 " + byBC + "Termostat frigider nu se poate adauga"},
        {"invoiced labour added to the invoiced line",
         component.arg(1).arg("Inlocuire termostat", "-").arg(10).arg("true"),
         "Pozitia 1 " + byFact + "Inlocuire termostat nu se poate adauga"},
        {"a material added to a line of the sheet whose voucher is issued",
         component.arg(2).arg("Termostat frigider", "BUC").arg(1).arg("false"),
         "Pozitia 2 " + byBC + "Termostat frigider nu se poate adauga"},
        {"labour moved onto the invoiced line, invoiced",
         "update doc_poz_component set scv = 1, da_nu_facturare = true where nr_doc = 'HRS' and scv = 2",
         "Pozitia 1 " + byFact + "Incarcare freon nu se poate modifica"},
        // launches and their vouchers
        {"a launch voucher's DataLansare emptied",
         "update doc set data_expediere = null where tip_doc = 'BC' and nr_doc = '" + n.bc8 + "'",
         "Documentul " + bc8 + " este emis pentru " + launch8 + ": DataLansare nu se poate modifica"},
        {"the handover note's DataLansare moved",
         "update doc set data_expediere = data_expediere + interval '1 hour' where tip_doc = 'NP' and nr_doc = '" +
             n.np8 + "'",
         "Documentul NP nr " + n.np8 + " din 06.12.2026 este emis pentru " + launch8 +
             ": DataLansare nu se poate modifica"},
        {"a handed-over voucher's stock operation cancelled",
         "select o_stoc_scad_anul('2026-12-05', 'BC', '" + n.bc8 + "')",
         "Operatiune refuzata! Produsele lansarii din 05.12.2026 08:00:00 au fost predate prin NP nr " + n.np8 +
             " din 06.12.2026: bonul " + bc8 + " nu se poate anula din stoc"},
        {"a launch voucher deleted", "delete from doc where tip_doc = 'BC' and nr_doc = '" + n.bc9 + "'",
         "Bonul " + bc9 + " este emis pentru " + launch9 + ", nu se poate sterge"},
        {"a launch voucher cancelled",
         "update doc set data_anulare = now() where tip_doc = 'BC' and nr_doc = '" + n.bc9 + "'",
         "Bonul " + bc9 + " este emis pentru " + launch9 + ", nu se poate anula"},
        {"the stamped line of an unoperated voucher raised",
         "update lans_prod set cant_lans = 99 where data_lansare = '2026-12-05 09:00'",
         "Pozitia 1 a lansarii din 05.12.2026 09:00:00 are documentele emise " + bc9 + ", nu se poate modifica"},
        {"the note of a launch whose voucher is not operated",
         "select * from o_productie_genereaza_np('2026-12-05 09:00', 'QIR', '2026-12-06')",
         "Bonul " + bc9 + " al lansarii nu este operat in stoc, nu se emite nota de predare"},
        {"a collective voucher's link deleted", "delete from lans_doc where data_lansare = '2026-12-07 08:00'",
         "Bonul BC nr " + n.bcColectiv + " din 08.12.2026 este emis pentru lansarea din 07.12.2026 08:00:00: "
                                         "legatura nu se poate sterge"},
        // needs documents
        {"a negative line reserved", "select o_rezervare_verif('2026-12-02', 'NecCom', 'HN1')", negative},
        {"a negative line discharged", "select o_stoc_scad('2026-12-02', 'NecCom', 'HN1')", negative},
        {"a reservation its voucher consumed, cancelled", "select o_rezervare_anul('2026-12-02', 'NecCom', 'HN2')",
         "Rezervarea a fost consumata partial; anulati intai documentele emise: BC nr HB2 din 03.12.2026"},
    });
}

// What no document holds stays writable: a reservation whose voucher was
// cancelled goes back to its source, labour not invoiced joins the invoiced
// line, a reading's reader and a later reading, a launch line's remark.
TEST_F(ProductionHolds, WhatNoDocumentHoldsStaysWritable) {
    const QString stock = scalar(kStock);
    ASSERT_TRUE(stock.contains("HR HKG 6 72")) << stock.toStdString();
    const Step steps[] = {
        {"a reservation whose voucher was cancelled", "select o_rezervare_anul('2026-12-02', 'NecCom', 'HN3')", ""},
        {"labour not invoiced on the invoiced line",
         "insert into doc_poz_component (data_doc, tip_doc, nr_doc, scv, scv_component, articol, um, cant, "
         "da_nu_facturare) values (current_date, 'RepServ', 'HRS', 1, 2, 'Incarcare freon', '-', 10, false)",
         ""},
        {"a reading's reader", "update obiect_urm_chelt_contor set cine_citeste_contor = 'QIR' where nr_spira = 'A'",
         ""},
        {"a later reading",
         "insert into obiect_urm_chelt_contor (nr_obiect, nr_spira, data_citire) values ('HAP', 'A', '2026-12-10')", ""},
        {"the later reading's line",
         "insert into obiect_urm_chelt_contor_det values ('HAP', 'A', '2026-12-10', 1, 'CAFEA', 20, 0, 2.5)", ""},
        {"a launch line's remark", "update lans_prod set obs_txt = 'verificat' where data_lansare = '2026-12-05 09:00'",
         ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.road);
        EXPECT_EQ(refusal(s.sql), s.text);
    }
    // the reservation's 2 HKG back in HS; the voucher of the later reading takes 5
    EXPECT_TRUE(scalar(kStock).contains("HR HKG 4 48")) << scalar(kStock).toStdString();
    EXPECT_EQ(scalar("select count(*) from doc where tip_doc = 'NIR' and nr_doc = 'HR3'"), "0");
    EXPECT_FALSE(scalar("select o_generare_bc_din_citire_contor('HAP', 'A', 'HS', 'QIR', '2026-12-10', '')").isEmpty());
}

// Quantities under one are quantities too: a needs document of a quarter of
// a product computes half of its material; lines of half and a quarter of a
// kilo are reserved, taken from the source and received in the reservation
// warehouse as they are; only a line below zero is refused, however small.
TEST_F(ProductionHolds, FractionalNeedsAreComputedReservedAndTakenAsTheyAre) {
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, magazie_dest, moneda, curs, emitent, operator) values
  ('2026-12-02', 'NecCom', 'HN4', 'HS', 'HR', 'Lei', 1, 'QIR', 'QIR');
insert into doc_necesar_produse (data_doc, tip_doc, nr_doc, scv, produs, cant)
values ('2026-12-02', 'NecCom', 'HN4', 1, 'HP1', 0.25);
update doc_poz set cant = -0.25 where tip_doc = 'NecCom' and nr_doc = 'HN1' and scv = 2;
)");
    const QString negative = "Pozitia 2 (HKG) are cantitate negativa: se rezerva doar cantitati pozitive";
    expectRefused(
        {{"a line of minus a quarter reserved", "select o_rezervare_verif('2026-12-02', 'NecCom', 'HN1')", negative},
         {"a line of minus a quarter discharged", "select o_stoc_scad('2026-12-02', 'NecCom', 'HN1')", negative}});
    const QString before = scalar(kStock);
    ASSERT_TRUE(before.contains("HS HKG 44 528") && before.contains("HR HKG 6 72")) << before.toStdString();
    db().execCommand("update doc_poz set cant = 0.5 where tip_doc = 'NecCom' and nr_doc = 'HN1' and scv = 1");
    db().execCommand("update doc_poz set cant = 0.25 where tip_doc = 'NecCom' and nr_doc = 'HN1' and scv = 2");
    const Step steps[] = {
        {"the needs of a quarter of a product",
         "select o_productie_calcul_necesar('2026-12-02', 'NecCom', 'HN4', 'QIR')", ""},
        {"half a material reserved", "select o_rezervare_verif('2026-12-02', 'NecCom', 'HN4')", ""},
        {"half a material taken", "select o_stoc_scad('2026-12-02', 'NecCom', 'HN4')", ""},
        {"half and a quarter of a kilo reserved", "select o_rezervare_verif('2026-12-02', 'NecCom', 'HN1')", ""},
        {"half and a quarter of a kilo taken", "select o_stoc_scad('2026-12-02', 'NecCom', 'HN1')", ""},
        {"the reservation received",
         "select o_gen_generare_nir('2026-12-02', 'NIR', 'HR1', 'HR', 'QIR', 'QIR', '2026-12-02', 'NecCom', 'HN1')",
         ""},
        {"the reservation's receipt operated", "select o_stoc_scad('2026-12-02', 'NIR', 'HR1')", ""},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.road);
        EXPECT_EQ(refusal(st.sql), st.text);
    }
    EXPECT_EQ(scalar("select string_agg(articol || ' ' || trim_scale(cant), ', ' order by scv) from doc_poz "
                     "where tip_doc = 'NecCom' and nr_doc = 'HN4'"),
              "HM1 0.5");
    // what each line took: its own quantity, none rounded
    EXPECT_EQ(scalar("select string_agg(nr_doc_e || '/' || scv_e || ' ' || trim_scale(cant), ', ' "
                     "order by nr_doc_e, scv_e) from doc_poz_stoc where tip_doc_e = 'NecCom' and nr_doc_e in "
                     "('HN1', 'HN4')"),
              "HN1/1 0.5, HN1/2 0.25, HN4/1 0.5");
    const QString after = scalar(kStock);
    EXPECT_TRUE(after.contains("HS HKG 43.25 519")) << after.toStdString();
    EXPECT_TRUE(after.contains("HR HKG 6.75 81")) << after.toStdString();
    const QStringList v = ledgerViolations(db());
    EXPECT_TRUE(v.isEmpty()) << v.join("\n").toStdString();
}

// The invoice of a reading is being operated while a second operator issues
// the reading's voucher: the voucher waits for the invoice and is then
// refused naming it; the materials leave stock once.
TEST_F(ProductionHolds, AReadingsVoucherWaitsForItsInvoiceAndIsRefused) {
    auto holder = newConnection();
    auto other = newConnection();
    const int otherPid = backendPid(*other);
    holder->execCommand("begin");
    holder->exec("select o_stoc_scad('2026-12-04', 'FactCI', 'HF3')");
    SessionThread voucher(
        [&] { other->exec("select o_generare_bc_din_citire_contor('HAP', 'C', 'HS', 'QIR', '2026-12-03', '')"); });
    EXPECT_TRUE(waitsForLock(db(), otherPid, voucher.finished()));
    holder->execCommand("commit");
    EXPECT_EQ(voucher.join().value_or("(accepted)"),
              "Articolul CAFEA (pozitia 1) a fost descarcat din stoc prin FactCI HF3 din 04.12.2026 emis din "
              "documentul sursa, nu se opereaza in stoc");
    EXPECT_EQ(voucher.state(), "QR001");
    // 52 received, 15 + 10 + 5 out
    EXPECT_TRUE(scalar(kStock).contains("HS CAFEA 22 88")) << scalar(kStock).toStdString();
    EXPECT_EQ(scalar("select coalesce(nr_doc_bc, '-') from obiect_urm_chelt_contor where nr_spira = 'C'"), "-");
}

// A repair line's row inserted from the materials grid's navigator and saved
// is refused naming the voucher; the row is not written.
TEST_F(ProductionHolds, TheMaterialsNavigatorInsertIsRefusedOnAnIssuedLine) {
    auto& w = sheet();
    ASSERT_TRUE(w.openDocument({today, "RepServ", "HRS"}));
    ASSERT_TRUE(w.lines().locate("scv", 1));
    auto* g = w.findChild<grid::GridWidget*>("gridMateriale");
    ASSERT_TRUE(g);
    QToolButton* insert = navButton(*g, grid::NavInsert);
    ASSERT_TRUE(insert && insert->isEnabled());
    QTest::mouseClick(insert, Qt::LeftButton);
    ASSERT_TRUE(w.dsMateriale().isEditing());
    w.dsMateriale().setValue("articol", Value(QString("Termostat frigider")));
    w.dsMateriale().setValue("um", Value(QString("BUC")));
    w.dsMateriale().setValue("cant", Value(3));
    const QString state = scalar(kState);
    dialogs.errors.clear();
    QTest::mouseClick(navButton(*g, grid::NavPost), Qt::LeftButton);
    EXPECT_EQ(dialogs.errors.join("|"),
              QString("Pozitia 1 are documentul emis BC HBS din %1, Termostat frigider nu se poate adauga").arg(d()))
        << dialogs.messages.join("|").toStdString();
    if (w.dsMateriale().isEditing()) w.dsMateriale().cancel();
    EXPECT_EQ(scalar(kState), state);
    EXPECT_EQ(scalar("select count(*) from doc_poz_component where nr_doc = 'HRS' and articol = 'Termostat frigider'"),
              "1");
}

// The voucher editor's "DataLansare" emptied and saved on a launch's
// voucher: refused naming the launch, the link kept.
TEST_F(ProductionHolds, TheVoucherEditorKeepsItsLaunchDate) {
    auto& w = form<TfrmBonConsum>();
    w.showForm();
    ASSERT_TRUE(w.openDocument({QDate(2026, 12, 5), "BC", n.bc8}));
    auto* box = w.findChild<QLineEdit*>("ed_data_expediere");
    ASSERT_TRUE(box);
    ASSERT_FALSE(box->text().isEmpty());
    ASSERT_FALSE(box->isReadOnly());
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClick(box, Qt::Key_Return); // the box left: the emptied date is read
    ASSERT_TRUE(w.header().isEditing());
    dialogs.errors.clear();
    QPushButton* commit = w.findChild<QPushButton*>("btnCommit");
    ASSERT_TRUE(commit);
    QTest::mouseClick(commit, Qt::LeftButton);
    EXPECT_EQ(dialogs.errors.join("|"), "Documentul BC nr " + n.bc8 +
                                            " din 05.12.2026 este emis pentru lansarea din 05.12.2026 08:00:00: "
                                            "DataLansare nu se poate modifica")
        << dialogs.messages.join("|").toStdString();
    w.header().cancel();
    EXPECT_EQ(scalar("select to_char(data_expediere, 'DD.MM.YYYY HH24:MI') from doc where tip_doc = 'BC' and nr_doc = '" +
                     n.bc8 + "'"),
              "05.12.2026 08:00");
}

// The device window and the needs editor over the same fixture, opened from
// the production menu.
class ProductionHoldsWindows : public MenuDbTest {
protected:
    void SetUp() override {
        MenuDbTest::SetUp();
        dm->pgConn.configure(settings());
        db().execScript(kFixture);
    }
    void TearDown() override {
        if (!HasFatalFailure()) {
            const QStringList v = ledgerViolations(db());
            EXPECT_TRUE(v.isEmpty()) << v.join("\n").toStdString();
        }
        MenuDbTest::TearDown();
    }
    QString scalar(const QString& sql) { return db().exec(sql).value(0, 0).asString(); }
    FakeDialogs dlg;
};

// "Generare Bon Consum" stops at the reading whose invoice took its goods,
// naming the invoice; the readings grid's delete of an issued reading is
// refused naming its documents. Nothing moves.
TEST_F(ProductionHoldsWindows, TheDeviceWindowShowsTheReadingsHolders) {
    TfrmMenuProductie& menu = openMenu();
    clickMenu(menu, "Aparate cu contorizare");
    TfrmAparateContor& w = form<TfrmAparateContor>();
    ASSERT_TRUE(w.dsObiect().locate("nr_obiect", Value(QString("HAP"))));
    const QString state = scalar(kState);
    auto* bc = w.findChild<QPushButton*>("btnGenerareBC");
    ASSERT_TRUE(bc);
    QTest::mouseClick(bc, Qt::LeftButton);
    EXPECT_EQ(dlg.errors.value(0),
              "Articolul CAFEA (pozitia 1) a fost descarcat din stoc prin FactCI HF1 din 04.12.2026 emis din "
              "documentul sursa, nu se opereaza in stoc")
        << dlg.errors.join("|").toStdString();
    EXPECT_EQ(scalar(kState), state);

    auto* readings = w.findChild<grid::GridWidget*>("gridCitiri");
    ASSERT_TRUE(readings);
    ASSERT_TRUE(w.dsCitiri().locate("nr_spira", Value(QString("B"))));
    QToolButton* del = navButton(*readings, grid::NavDelete);
    ASSERT_TRUE(del && del->isEnabled());
    dlg.errors.clear();
    dlg.answers.enqueue(true);
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_EQ(dlg.errors.value(0), "Citirea din 03.12.2026 a spirei B are documentele emise BC nr HB1 din 03.12.2026, "
                                   "FactCI nr HF2 din 04.12.2026, nu se poate sterge")
        << dlg.errors.join("|").toStdString() << " / " << dlg.messages.join("|").toStdString();
    EXPECT_EQ(scalar(kState), state);
}

// "Rezervare Materiale" of a needs document with a negative line: refused
// naming the line, nothing reserved.
TEST_F(ProductionHoldsWindows, TheNeedsEditorRefusesANegativeLine) {
    TfrmMenuProductie& menu = openMenu();
    clickMenu(menu, "Necesar de Materiale pe Comanda");
    auto* cauta = existingForm<TfrmNecesarCauta>();
    ASSERT_NE(cauta, nullptr);
    cauta->setPeriod(QDate(2026, 12, 1), QDate(2026, 12, 31));
    cauta->cauta();
    ASSERT_TRUE(cauta->dsDocCauta().locate("nr_doc", Value(QString("HN1"))));
    cauta->editeaza();
    TfrmNecesarComanda& ed = form<TfrmNecesarComanda>();
    ASSERT_EQ(ed.key().nrDoc, "HN1");
    const QString state = scalar(kState);
    bool asked = false;
    Form::setModalHandler([&](Form&) {
        asked = true;
        return int(QDialog::Accepted);
    });
    EXPECT_FALSE(ed.runMenuItem("Rezervare Materiale")); // the refusal shown
    EXPECT_FALSE(asked); // refused before the receipt's number is asked
    EXPECT_EQ(dlg.errors.join("|"), "Pozitia 2 (HKG) are cantitate negativa: se rezerva doar cantitati pozitive");
    EXPECT_EQ(scalar(kState), state);
    EXPECT_TRUE(ed.header().isNull("data_stoc"));
}

} // namespace
