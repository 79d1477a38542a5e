// A source finds the documents it issued whatever happens to their keys: a
// metered-device reading's voucher and invoice, a repair sheet's voucher, a
// launch's voucher and a transfer's receipt, renamed, deleted, cancelled,
// made valid again, unlinked or operated again with less. Each harmful road
// is refused naming the source (or, for a deleted or cancelled document,
// frees the source to issue it again), beside the same road without the
// harm; each on its own database and ending with the ledger check and the
// money ledger. The voucher editor's own road (cancel the operation, retype
// the date, lower the line, operate) is refused in the window; the sheet's
// "Emitere BC" and the device's "Generare Bon Consum" issue again the
// voucher cancelled or deleted in its editor. A reading's and a repair
// sheet's invoices keep the quantities their source bills (lowered,
// emptied, a line deleted or moved away, a reading marked with an invoice
// that does not bill it: refused naming the source; a line split, repriced
// or added by hand, the invoice cancelled and issued again pass), in the
// invoice editor and for two operators at once too.
#include "ServiceFixture.h"
#include "app/door/WindowKeys.h"
#include "core/Decimal.h"
#include "core/Dialogs.h"
#include "core/Result.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "production/service/FrmAparateContor.h"
#include "production/service/FrmServiceAlegeri.h"
#include "stock/FrmBonConsum.h"
#include "support/FakeDialogs.h"
#include "support/LedgerCheck.h"
#include "support/MoneyLedger.h"
#include "support/SessionWait.h"

using namespace qir;
using namespace qir::test;

namespace {

// Warehouses GS (source) and GP (products); 100 GM1 at 2.5 and 50 GKG at 4
// received in GS. Product GP1 = 2 GM1.
//  * device GAP: reading A of 03.12 (15 GKG) consumed by voucher GB1 and
//    billed by invoice GF1 (not operated); reading B of 03.12 (10 GKG)
//    invoiced first by GF3, out of GS, not operated, no voucher yet;
//  * launch 05.12 08:00 (1 GP1): its voucher operated;
//  * transfer GT1 of 10 GM1 from GS to GP, operated, and the receipt GN1
//    generated from it (not operated);
//  * repair sheet HRS of today: 1 "Termostat frigider" on line 1, its
//    voucher HBS operated.
const char* kFixture = R"(
insert into magazie (magazie, den_magazie) values ('GS', 'Sursa G'), ('GP', 'Produse G');
update emitent set magazie_sursa_default = 'GS', magazie_dest_default = 'GP' where emitent = 'QIR';
insert into articol (articol, um, da_nu_stocabil, da_nu_semifabricat, pret_vanz_lei, proc_tva) values
  ('GM1', 'BUC', true, false, null, 19), ('GP1', 'BUC', true, false, null, 19), ('GKG', 'KG', true, false, 6, 19);
insert into produs (produs, um) values ('GP1', 'BUC');
insert into structura (produs, scv, articol_component, cant, um) values ('GP1', 1, 'GM1', 2, 'BUC');
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) values ('2026-12-01', 'NIR', 'GI1', 'GS', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) values
  ('2026-12-01', 'NIR', 'GI1', 1, 'GM1', 'BUC', 100, 2.5), ('2026-12-01', 'NIR', 'GI1', 2, 'GKG', 'KG', 50, 4);
select o_stoc_scad('2026-12-01', 'NIR', 'GI1');

insert into partener (partener) values ('Client Aparat G') on conflict do nothing;
insert into obiect_urm_chelt (nr_obiect, tip_obiect_urm_chelt, magazie, partener, emitent)
values ('GAP', 'Aparate cu contor', 'GS', 'Client Aparat G', 'QIR');
insert into obiect_urm_chelt_contor (nr_obiect, nr_spira, data_citire, emitent) values
  ('GAP', 'A', '2026-12-03', 'QIR'), ('GAP', 'B', '2026-12-03', 'QIR');
insert into obiect_urm_chelt_contor_det values
  ('GAP', 'A', '2026-12-03', 1, 'GKG', 15, 0, 6), ('GAP', 'B', '2026-12-03', 1, 'GKG', 10, 0, 6);
select o_generare_bc_din_citire_contor('GAP', 'A', 'GS', 'QIR', '2026-12-03', 'GB1');
select o_generare_factci_din_citire_contor('2026-12-04', 'GF1', 'GAP');
select o_generare_factci_din_citire_contor('2026-12-04', 'GF3', 'GAP');
update doc set magazie_sursa = 'GS' where tip_doc = 'FactCI' and nr_doc in ('GF1', 'GF3');

insert into lans (data_lansare, data_pentru_care_se_lanseaza, emitent) values ('2026-12-05 08:00', '2026-12-05', 'QIR');
insert into lans_prod (data_lansare, scv, produs, cant_lans) values ('2026-12-05 08:00', 1, 'GP1', 1);
select * from o_productie_lansare('2026-12-05 08:00', 'QIR', true, '2026-12-05');

insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, magazie_dest, moneda, curs)
values ('2026-12-07', 'BT', 'GT1', 'GS', 'GP', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant) values ('2026-12-07', 'BT', 'GT1', 1, 'GM1', 'BUC', 10);
select o_stoc_scad('2026-12-07', 'BT', 'GT1');
select o_gen_generare_nir('2026-12-07', 'NIR', 'GN1', 'GP', 'QIR', 'QIR', '2026-12-07', 'BT', 'GT1');

insert into doc (data_doc, tip_doc, nr_doc, partener, gr_doc, emitent, operator, magazie_sursa, magazie_dest, moneda,
                 curs)
values (current_date, 'RepServ', 'HRS', 'IONESCU MARIA', 'Direct', 'QIR', 'QIR', 'MP', 'SRV', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, activitate) values
  (current_date, 'RepServ', 'HRS', 1, 'Frigider Arctic 300 L', '-', 1, 'G');
insert into doc_poz_component (data_doc, tip_doc, nr_doc, scv, scv_component, articol, um, cant, da_nu_facturare)
values (current_date, 'RepServ', 'HRS', 1, 1, 'Inlocuire termostat', '-', 45, true),
       (current_date, 'RepServ', 'HRS', 1, 1, 'Termostat frigider', 'BUC', 1, true);
select o_productie_generare_doc_service(current_date, 'BC', 'HBS', 'MP', 'QIR', 'QIR', null, null, null, current_date,
                                        'RepServ', 'HRS', true);
)";

// Everything a refused step could have changed, as one digest.
const char* kState = R"(
select md5(string_agg(t, '|' order by t)) from (
  select concat_ws(',', 'd', data_doc, tip_doc, nr_doc, data_stoc is not null, data_anulare is not null, nr_doc_baza,
                   scv) as t from doc
  union all select concat_ws(',', 'p', data_doc, tip_doc, nr_doc, scv, articol, cant, nr_doc_initial, scv_initial)
              from doc_poz
  union all select concat_ws(',', 's', data_doc_e, tip_doc_e, nr_doc_e, scv_e, data_doc_i, tip_doc_i, nr_doc_i, scv_i,
                             cant) from doc_poz_stoc
  union all select concat_ws(',', 'k', data_doc, tip_doc, nr_doc, data_doc_sursa, tip_doc_sursa, nr_doc_sursa)
              from doc_creare
  union all select concat_ws(',', 'r', nr_obiect, nr_spira, data_citire, data_doc_bc, nr_doc_bc, data_doc_factci,
                             nr_doc_factci) from obiect_urm_chelt_contor) x
)";

// One road: the steps that lead to it (each passes), then the step under
// test, refused with `text` (its database state unchanged) or, when `text`
// is empty, passing; `check` then answers `expect`. %BC5%: the voucher of the
// launch; %NPA% and %NPV%: its cancelled and its valid handover note;
// %TODAY%: today as the refusals write it.
struct Road {
    const char* name;
    QStringList steps;
    QString step;
    QString text;
    QString check = {};
    QString expect = {};
};

const QString kStock = "select coalesce(trim_scale(sum(cant_sold)), 0)::text from view_stoc_lot "
                       "where magazie_sursa = '%1' and articol = '%2'";
const QString kReading = "select concat_ws(' ', coalesce(nr_doc_bc, '-'), coalesce(nr_doc_factci, '-')) "
                         "from obiect_urm_chelt_contor where nr_obiect = 'GAP' and nr_spira = '%1'";
const QString kVoucherOutOfOperation = "select o_stoc_scad_anul('2026-12-03', 'BC', 'GB1')";
const QString kVoucherAgain = "select o_generare_bc_din_citire_contor('GAP', 'A', 'GS', 'QIR', '2026-12-03', 'GB2')";
const QString kVoucherOfB = "select o_generare_bc_din_citire_contor('GAP', 'B', 'GS', 'QIR', '2026-12-03', 'GB3')";
const QString kSheetOutOfOperation = "select o_stoc_scad_anul(current_date, 'BC', 'HBS')";
const QString kSheetAgain = "select o_productie_generare_doc_service(current_date, 'BC', 'HBS2', 'MP', 'QIR', 'QIR', "
                            "null, null, null, current_date, 'RepServ', 'HRS', true)";
const QString kNote = "select ve_nr from o_productie_genereaza_np('2026-12-05 08:00', 'QIR', '2026-12-05')";
// the repair line's own invoice (%FS%), and an invoice typed by hand (GF9,
// to the sheet's client, no lines) that a line is moved to or a whole
// sheet is generated into
const QString kSheetInvoice = "select mesaj from o_productie_generare_factci_din_repserv(current_date, 'RepServ', "
                              "'HRS', 1, 'QIR')";
const QString kHandInvoice = "insert into doc (data_doc, tip_doc, nr_doc, partener, emitent, moneda, curs, "
                             "data_scadenta) values ('2026-12-04', 'FactCI', 'GF9', 'IONESCU MARIA', 'QIR', 'Lei', 1, "
                             "'2026-12-04')";
const QString kHandLine = "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) "
                          "values (%1, 'FactCI', '%2', 9, 'GM1', 'BUC', 2, 10, 19)";
const QString kWholeSheet = "select o_gen_generare_factura_din_repserv(current_date, 'RepServ', 'HRS', '2026-12-04', "
                            "'FactCI', 'GF9')";
// a delivery note and a receipt typed by hand (no lines), documents of
// another kind that an invoice's line is moved to
const QString kHandNote = "insert into doc (data_doc, tip_doc, nr_doc, partener, magazie_sursa, moneda, curs) "
                          "values ('2026-12-04', 'AVZ_C', 'GV9', 'IONESCU MARIA', 'GS', 'Lei', 1)";
const QString kHandReceipt = "insert into doc (data_doc, tip_doc, nr_doc, partener, magazie_dest, moneda, curs) "
                             "values ('2026-12-04', 'NIR', 'GN9', 'IONESCU MARIA', 'GP', 'Lei', 1)";
const QString kNoteLines = "select string_agg(articol || ' ' || trim_scale(cant), ', ' order by scv) from doc_poz "
                           "where tip_doc = '%1' and nr_doc = '%2'";
// reading B's invoice columns typed as GF9; GF9 given reading B's 10 GKG
const QString kTypeB = "update obiect_urm_chelt_contor set data_doc_factci = '2026-12-04', tip_doc_factci = 'FactCI', "
                       "nr_doc_factci = 'GF9' where nr_obiect = 'GAP' and nr_spira = 'B'";
const QString kHandGkg = "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) "
                         "values ('2026-12-04', 'FactCI', 'GF9', 1, 'GKG', 'KG', 10, 6, 19)";
// the reading's invoice line split in two, in one statement
const QString kSplit = "with u as (update doc_poz set cant = 10 where tip_doc = 'FactCI' and nr_doc = 'GF1' "
                       "returning data_doc) insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, "
                       "pret, proc_tva) select data_doc, 'FactCI', 'GF1', 2, 'GKG', 'KG', 5, 6, 19 from u";
const QString kReadingHolds = "Documentul FactCI nr GF1 din 04.12.2026 este detinut de citirea din 03.12.2026 a spirei "
                              "A a aparatului GAP din care a fost emis: articolul GKG este 15 in sursa si %1 pe "
                              "document, cantitatile facturate nu se mai modifica";
const QString kSheetInvoiceHolds = "Documentul FactCI nr %1 din %2 este detinut de fisa RepServ HRS din %TODAY% din "
                                   "care a fost emis: articolul %3 (pozitia 1 a fisei) este %4 in sursa si %5 pe "
                                   "document, cantitatile facturate nu se mai modifica";
const QString kInvoiceLines = "select string_agg(articol || ' ' || trim_scale(cant), ', ' order by scv) from doc_poz "
                              "where tip_doc = 'FactCI' and nr_doc = '%1'";
const QString kSheetHolds = "Documentul BC nr HBS din %TODAY% este emis din fisa RepServ HRS din %TODAY% si are "
                            "pozitiile ei: ";

const Road kRoads[] = {
    // ---- a reading's voucher
    // its key retyped, then lowered: the reading follows it and refuses
    {"ReadingVoucherRetypedAndLowered",
     {kVoucherOutOfOperation, "update doc set data_doc = '2026-12-05' where tip_doc = 'BC' and nr_doc = 'GB1'",
      "update doc_poz set cant = 1 where nr_doc = 'GB1'"},
     "select o_stoc_scad('2026-12-05', 'BC', 'GB1')",
     "Documentul BC nr GB1 din 05.12.2026 nu mai corespunde cu citirea din 03.12.2026 a spirei A a aparatului GAP din "
     "care a fost emis: articolul GKG este 15 in sursa si 1 pe document, nu se opereaza in stoc"},
    {"ReadingVoucherRenumberedAndOperated",
     {kVoucherOutOfOperation, "update doc set nr_doc = 'GB1X' where tip_doc = 'BC' and nr_doc = 'GB1'"},
     "select o_stoc_scad('2026-12-03', 'BC', 'GB1X')",
     "",
     kReading.arg("A"),
     "GB1X GF1"},
    // deleted: the reading issues it again; not while it exists
    {"ReadingVoucherIssuedWhileItExists",
     {},
     kVoucherAgain,
     "Citirea din 03.12.2026 a spirei A are deja bonul de consum GB1"},
    {"ReadingVoucherDeletedAndIssuedAgain",
     {kVoucherOutOfOperation, "delete from doc where tip_doc = 'BC' and nr_doc = 'GB1'"},
     kVoucherAgain,
     "",
     QString(kStock).arg("GS", "GKG"),
     "35"},
    // cancelled: the reading issues it again; made valid again it would be
    // a second voucher of the reading
    {"ReadingVoucherCancelledAndIssuedAgain",
     {kVoucherOutOfOperation, "update doc set data_anulare = now() where tip_doc = 'BC' and nr_doc = 'GB1'"},
     kVoucherAgain,
     "",
     kReading.arg("A"),
     "GB2 GF1"},
    {"ReadingVoucherMadeValidAgainAfterAnother",
     {kVoucherOutOfOperation, "update doc set data_anulare = now() where tip_doc = 'BC' and nr_doc = 'GB1'",
      kVoucherAgain},
     "update doc set data_anulare = null where tip_doc = 'BC' and nr_doc = 'GB1'",
     "Documentul BC nr GB1 din 03.12.2026 a fost emis pentru citirea din 03.12.2026 a spirei A a aparatului GAP, care "
     "are acum BC nr GB2 din 03.12.2026: nu se poate reveni asupra anularii"},
    {"ReadingVoucherMadeValidAgainInItsPlace",
     {kVoucherOutOfOperation, "update doc set data_anulare = now() where tip_doc = 'BC' and nr_doc = 'GB1'"},
     "update doc set data_anulare = null where tip_doc = 'BC' and nr_doc = 'GB1'",
     "",
     kReading.arg("A"),
     "GB1 GF1"},
    // ---- a reading's invoice: deleted or cancelled, issued again
    {"ReadingInvoicedTwice",
     {},
     "select o_generare_factci_din_citire_contor('2026-12-04', 'GF2', 'GAP')",
     "Toate citirile aparatului sunt facturate"},
    {"ReadingInvoiceDeletedAndIssuedAgain",
     {"delete from doc where tip_doc = 'FactCI' and nr_doc = 'GF1'"},
     "select o_generare_factci_din_citire_contor('2026-12-04', 'GF2', 'GAP')",
     "",
     kReading.arg("A"),
     "GB1 GF2"},
    {"ReadingInvoiceCancelledAndIssuedAgain",
     {"update doc set data_anulare = now() where tip_doc = 'FactCI' and nr_doc = 'GF1'"},
     "select o_generare_factci_din_citire_contor('2026-12-04', 'GF2', 'GAP')",
     "",
     kReading.arg("A"),
     "GB1 GF2"},
    // its lines carry what the reading bills: lowered, emptied, a line of it
    // deleted or moved to another invoice, refused naming the reading; a
    // line split in two, its price, a line added by hand pass
    {"ReadingInvoiceLowered",
     {},
     "update doc_poz set cant = 10 where tip_doc = 'FactCI' and nr_doc = 'GF1'",
     kReadingHolds.arg("10")},
    {"ReadingInvoiceEmptied",
     {},
     "delete from doc_poz where tip_doc = 'FactCI' and nr_doc = 'GF1'",
     kReadingHolds.arg("0")},
    {"ReadingInvoiceLineSplit",
     {},
     kSplit,
     "",
     kInvoiceLines.arg("GF1"),
     "GKG 10, GKG 5"},
    {"ReadingInvoiceSplitLineDeleted",
     {kSplit},
     "delete from doc_poz where tip_doc = 'FactCI' and nr_doc = 'GF1' and scv = 2",
     kReadingHolds.arg("10")},
    {"ReadingInvoiceLineMovedAway",
     {kHandInvoice},
     "update doc_poz set nr_doc = 'GF9' where tip_doc = 'FactCI' and nr_doc = 'GF1'",
     kReadingHolds.arg("0")},
    // ... or to a document of another kind; the twin: a line added by hand
    // moved there passes
    {"ReadingInvoiceLineMovedToANote",
     {kHandNote},
     "update doc_poz set tip_doc = 'AVZ_C', nr_doc = 'GV9' where tip_doc = 'FactCI' and nr_doc = 'GF1'",
     kReadingHolds.arg("0")},
    {"ReadingInvoiceLineMovedToAReceipt",
     {kHandReceipt},
     "update doc_poz set tip_doc = 'NIR', nr_doc = 'GN9' where tip_doc = 'FactCI' and nr_doc = 'GF1'",
     kReadingHolds.arg("0")},
    {"ReadingInvoiceHandLineMovedToANote",
     {kHandNote, kHandLine.arg("'2026-12-04'", "GF1")},
     "update doc_poz set tip_doc = 'AVZ_C', nr_doc = 'GV9' where tip_doc = 'FactCI' and nr_doc = 'GF1' and scv = 9",
     "",
     kNoteLines.arg("AVZ_C", "GV9"),
     "GM1 2"},
    // the invoice itself turned into a note (its lines follow it): refused;
    // made an export invoice it still bills the reading, checked at commit
    {"ReadingInvoiceTurnedIntoANote",
     {},
     "update doc set tip_doc = 'AVZ_C' where tip_doc = 'FactCI' and nr_doc = 'GF1'",
     "Documentul FactCI nr GF1 din 04.12.2026 este detinut de citirea din 03.12.2026 a spirei A a aparatului GAP din "
     "care a fost emis: nu devine AVZ_C"},
    {"ReadingInvoiceTurnedIntoAnExportInvoice",
     {},
     "update doc set tip_doc = 'FactCE' where tip_doc = 'FactCI' and nr_doc = 'GF1'",
     "",
     "select tip_doc_factci || ' ' || nr_doc_factci from obiect_urm_chelt_contor "
     "where nr_obiect = 'GAP' and nr_spira = 'A'",
     "FactCE GF1"},
    {"ReadingInvoiceRepriced",
     {},
     "update doc_poz set pret = 5.5 where tip_doc = 'FactCI' and nr_doc = 'GF1'",
     "",
     "select trim_scale(pret) || ' ' || trim_scale(cant) from doc_poz where tip_doc = 'FactCI' and nr_doc = 'GF1'",
     "5.5 15"},
    {"ReadingInvoiceHandLineChanged",
     {kHandLine.arg("'2026-12-04'", "GF1")},
     "update doc_poz set cant = 1, pret = 12 where tip_doc = 'FactCI' and nr_doc = 'GF1' and scv = 9",
     "",
     kInvoiceLines.arg("GF1"),
     "GKG 15, GM1 1"},
    {"ReadingInvoiceHandLineDeleted",
     {kHandLine.arg("'2026-12-04'", "GF1")},
     "delete from doc_poz where tip_doc = 'FactCI' and nr_doc = 'GF1' and scv = 9",
     "",
     kInvoiceLines.arg("GF1"),
     "GKG 15"},
    // retyped, cancelled and issued again: made valid again it would bill
    // the reading a second time
    {"ReadingInvoiceRetypedCancelledAndMadeValidAgain",
     {"update doc set nr_doc = 'GF1X' where tip_doc = 'FactCI' and nr_doc = 'GF1'",
      "update doc set data_anulare = now() where tip_doc = 'FactCI' and nr_doc = 'GF1X'",
      "select o_generare_factci_din_citire_contor('2026-12-04', 'GF2', 'GAP')"},
     "update doc set data_anulare = null where tip_doc = 'FactCI' and nr_doc = 'GF1X'",
     "Documentul FactCI nr GF1X din 04.12.2026 a fost emis pentru citirea din 03.12.2026 a spirei A a aparatului GAP, "
     "care are acum FactCI nr GF2 din 04.12.2026: nu se poate reveni asupra anularii"},
    {"ReadingInvoiceRetypedCancelledAndIssuedAgain",
     {"update doc set nr_doc = 'GF1X' where tip_doc = 'FactCI' and nr_doc = 'GF1'",
      "update doc set data_anulare = now() where tip_doc = 'FactCI' and nr_doc = 'GF1X'"},
     "select o_generare_factci_din_citire_contor('2026-12-04', 'GF2', 'GAP')",
     "",
     kReading.arg("A"),
     "GB1 GF2"},

    // reading B's invoice typed in the readings grid once GF3 was cancelled:
    // the invoice typed bills the reading; typed over again, cancelled and
    // issued again, GF3 made valid again would bill it a second time
    {"ReadingTypedToAnInvoiceThatDoesNotBillIt",
     {"update doc set data_anulare = now() where tip_doc = 'FactCI' and nr_doc = 'GF3'", kHandInvoice,
      kHandLine.arg("'2026-12-04'", "GF9")},
     kTypeB,
     "Documentul FactCI nr GF9 din 04.12.2026 este detinut de citirea din 03.12.2026 a spirei B a aparatului GAP din "
     "care a fost emis: articolul GKG este 10 in sursa si 0 pe document, cantitatile facturate nu se mai modifica"},
    {"ReadingTypedToAnInvoiceThatBillsIt",
     {"update doc set data_anulare = now() where tip_doc = 'FactCI' and nr_doc = 'GF3'", kHandInvoice, kHandGkg},
     kTypeB,
     "",
     kReading.arg("B"),
     "- GF9"},
    {"ReadingInvoiceTypedOverCancelledAndMadeValidAgain",
     {"update doc set data_anulare = now() where tip_doc = 'FactCI' and nr_doc = 'GF3'", kHandInvoice, kHandGkg, kTypeB,
      "update doc set data_anulare = now() where tip_doc = 'FactCI' and nr_doc = 'GF9'",
      "select o_generare_factci_din_citire_contor('2026-12-04', 'GF2', 'GAP')"},
     "update doc set data_anulare = null where tip_doc = 'FactCI' and nr_doc = 'GF3'",
     "Documentul FactCI nr GF3 din 04.12.2026 a fost emis pentru citirea din 03.12.2026 a spirei B a aparatului GAP, "
     "care are acum FactCI nr GF2 din 04.12.2026: nu se poate reveni asupra anularii"},

    // the invoice operated first took the goods out; renumbered and operated
    // again, it still did
    {"ReadingVoucherAfterItsInvoiceRenumbered",
     {"select o_stoc_scad('2026-12-04', 'FactCI', 'GF3')", "select o_stoc_scad_anul('2026-12-04', 'FactCI', 'GF3')",
      "update doc set nr_doc = 'GF3X' where tip_doc = 'FactCI' and nr_doc = 'GF3'",
      "select o_stoc_scad('2026-12-04', 'FactCI', 'GF3X')"},
     kVoucherOfB,
     "Articolul GKG (pozitia 1) a fost descarcat din stoc prin FactCI GF3X din 04.12.2026 emis din documentul sursa, "
     "nu se opereaza in stoc"},
    {"ReadingVoucherAfterItsInvoiceRenumberedNotOperated",
     {"update doc set nr_doc = 'GF3X' where tip_doc = 'FactCI' and nr_doc = 'GF3'"},
     kVoucherOfB,
     "",
     QString(kStock).arg("GS", "GKG"),
     "25"},

    // ---- a repair sheet's voucher
    {"SheetVoucherIssuedWhileItExists",
     {kSheetOutOfOperation},
     kSheetAgain,
     "Exista deja un BC generat din acest document"},
    {"SheetVoucherCancelledAndIssuedAgain",
     {kSheetOutOfOperation, "update doc set data_anulare = now() where tip_doc = 'BC' and nr_doc = 'HBS'"},
     kSheetAgain,
     "",
     QString(kStock).arg("MP", "Termostat frigider"),
     "9"},
    {"SheetVoucherDeletedAndIssuedAgain",
     {kSheetOutOfOperation, "delete from doc where tip_doc = 'BC' and nr_doc = 'HBS'"},
     kSheetAgain,
     "",
     QString(kStock).arg("MP", "Termostat frigider"),
     "9"},
    {"SheetVoucherMadeValidAgainAfterAnother",
     {kSheetOutOfOperation, "update doc set data_anulare = now() where tip_doc = 'BC' and nr_doc = 'HBS'", kSheetAgain},
     "update doc set data_anulare = null where tip_doc = 'BC' and nr_doc = 'HBS'",
     "Documentul BC nr HBS din %TODAY% este emis din fisa RepServ HRS din %TODAY%, care are acum BC nr HBS2 din "
     "%TODAY%: nu se poate reveni asupra anularii"},
    {"SheetVoucherRenumberedAndLowered",
     {kSheetOutOfOperation, "update doc set nr_doc = 'HBSX' where tip_doc = 'BC' and nr_doc = 'HBS'",
      "update doc_poz set cant = 0.5 where nr_doc = 'HBSX'"},
     "select o_stoc_scad(current_date, 'BC', 'HBSX')",
     "Documentul BC nr HBSX din %TODAY% nu mai corespunde cu fisa RepServ HRS din %TODAY% din care a fost emis: "
     "articolul Termostat frigider este 1 in sursa si 0.5 pe document, nu se opereaza in stoc"},
    {"SheetVoucherRenumberedAndOperated",
     {kSheetOutOfOperation, "update doc set nr_doc = 'HBSX' where tip_doc = 'BC' and nr_doc = 'HBS'"},
     "select o_stoc_scad(current_date, 'BC', 'HBSX')",
     "",
     QString(kStock).arg("MP", "Termostat frigider"),
     "9"},
    // its link to the sheet, its base and its line number stay while it has
    // the sheet's lines
    {"SheetVoucherUnlinked",
     {kSheetOutOfOperation},
     "delete from doc_creare where tip_doc = 'BC' and nr_doc = 'HBS'",
     "Legatura documentului BC nr HBS din %TODAY% cu fisa RepServ HRS din %TODAY% nu se poate sterge: documentul are "
     "pozitiile fisei, stergeti-l sau anulati-l"},
    {"SheetVoucherEmptiedAndUnlinked",
     {kSheetOutOfOperation, "delete from doc_poz where tip_doc = 'BC' and nr_doc = 'HBS'"},
     "delete from doc_creare where tip_doc = 'BC' and nr_doc = 'HBS'",
     "",
     "select count(*) from doc_creare where nr_doc = 'HBS'",
     "0"},
    {"SheetVoucherGivenALine",
     {kSheetOutOfOperation},
     "update doc set scv = 1 where tip_doc = 'BC' and nr_doc = 'HBS'",
     kSheetHolds + "nu devine documentul unei singure pozitii a fisei"},
    {"SheetVoucherBaseCleared",
     {kSheetOutOfOperation},
     "update doc set data_doc_baza = null, tip_doc_baza = null, nr_doc_baza = null "
     "where tip_doc = 'BC' and nr_doc = 'HBS'",
     kSheetHolds + "documentul de baza nu se mai modifica"},
    {"SheetVoucherRemarkChanged",
     {kSheetOutOfOperation},
     "update doc set obs_txt = 'termostat inlocuit' where tip_doc = 'BC' and nr_doc = 'HBS'",
     "",
     "select obs_txt from doc where tip_doc = 'BC' and nr_doc = 'HBS'",
     "termostat inlocuit"},

    // ---- a repair sheet's invoices carry what the sheet invoices
    {"SheetInvoiceLowered",
     {kSheetInvoice},
     "update doc_poz set cant = 0.5 where tip_doc = 'FactCI' and nr_doc = '%FS%' and articol = 'Termostat frigider'",
     kSheetInvoiceHolds.arg("%FS%", "%TODAY%", "Termostat frigider", "1", "0.5")},
    {"SheetInvoiceEmptied",
     {kSheetInvoice},
     "delete from doc_poz where tip_doc = 'FactCI' and nr_doc = '%FS%'",
     kSheetInvoiceHolds.arg("%FS%", "%TODAY%", "Inlocuire termostat", "%LABOUR%", "0")},
    {"SheetInvoiceLineDeleted",
     {kSheetInvoice},
     "delete from doc_poz where tip_doc = 'FactCI' and nr_doc = '%FS%' and articol = 'Termostat frigider'",
     kSheetInvoiceHolds.arg("%FS%", "%TODAY%", "Termostat frigider", "1", "0")},
    {"SheetInvoiceLineMovedAway",
     {kSheetInvoice, kHandInvoice},
     "update doc_poz set data_doc = '2026-12-04', nr_doc = 'GF9' "
     "where tip_doc = 'FactCI' and nr_doc = '%FS%' and articol = 'Termostat frigider'",
     kSheetInvoiceHolds.arg("%FS%", "%TODAY%", "Termostat frigider", "1", "0")},
    {"SheetInvoiceLineMovedToANote",
     {kSheetInvoice, kHandNote},
     "update doc_poz set data_doc = '2026-12-04', tip_doc = 'AVZ_C', nr_doc = 'GV9' "
     "where tip_doc = 'FactCI' and nr_doc = '%FS%' and articol = 'Termostat frigider'",
     kSheetInvoiceHolds.arg("%FS%", "%TODAY%", "Termostat frigider", "1", "0")},
    {"SheetInvoiceHandLineMovedToANote",
     {kSheetInvoice, kHandLine.arg("current_date", "%FS%"), kHandNote},
     "update doc_poz set data_doc = '2026-12-04', tip_doc = 'AVZ_C', nr_doc = 'GV9' "
     "where tip_doc = 'FactCI' and nr_doc = '%FS%' and scv = 9",
     "",
     kNoteLines.arg("AVZ_C", "GV9"),
     "GM1 2"},
    {"SheetInvoiceTurnedIntoAReceipt",
     {kSheetInvoice},
     "update doc set tip_doc = 'NIR' where tip_doc = 'FactCI' and nr_doc = '%FS%'",
     "Documentul FactCI nr %FS% din %TODAY% este detinut de fisa RepServ HRS din %TODAY% din care a fost emis: nu "
     "devine NIR"},
    {"SheetInvoiceHandLineChanged",
     {kSheetInvoice, kHandLine.arg("current_date", "%FS%")},
     "update doc_poz set cant = 1 where tip_doc = 'FactCI' and nr_doc = '%FS%' and scv = 9",
     "",
     kInvoiceLines.arg("%FS%"),
     "Termostat frigider 1, Inlocuire termostat %LABOUR%, GM1 1"},
    {"SheetInvoiceCancelledAndIssuedAgain",
     {kSheetInvoice, "update doc set data_anulare = now() where tip_doc = 'FactCI' and nr_doc = '%FS%'"},
     kSheetInvoice,
     "",
     "select count(distinct d.nr_doc) || ' ' || string_agg(p.articol || ' ' || trim_scale(p.cant), ', ' order by p.scv) "
     "from doc d join doc_poz p using (data_doc, tip_doc, nr_doc) "
     "where d.tip_doc = 'FactCI' and d.tip_doc_baza = 'RepServ' and d.data_anulare is null",
     "1 Termostat frigider 1, Inlocuire termostat %LABOUR%"},
    // generated from the whole sheet into an invoice typed by hand: its
    // lines keep what they took; the generation undone frees the sheet
    {"SheetWholeInvoiceLowered",
     {kHandInvoice, kWholeSheet},
     "update doc_poz set cant = 0.5 where tip_doc = 'FactCI' and nr_doc = 'GF9' and articol = 'Termostat frigider'",
     kSheetInvoiceHolds.arg("GF9", "04.12.2026", "Termostat frigider", "1", "0.5")},
    // the invoice is checked once per change, when the transaction ends:
    // checked early (every constraint made immediate, then deferred again),
    // then lowered again in the same transaction, it is checked again; put
    // back, it passes
    {"SheetWholeInvoiceLoweredAgainAfterAnEarlierCheck",
     {kHandInvoice, kWholeSheet},
     "do $$ begin "
     "update doc_poz set cant = 0.5 where tip_doc = 'FactCI' and nr_doc = 'GF9' and articol = 'Termostat frigider'; "
     "update doc_poz set cant = 1 where tip_doc = 'FactCI' and nr_doc = 'GF9' and articol = 'Termostat frigider'; "
     "set constraints all immediate; set constraints all deferred; "
     "update doc_poz set cant = 0.5 where tip_doc = 'FactCI' and nr_doc = 'GF9' and articol = 'Termostat frigider'; "
     "end $$",
     kSheetInvoiceHolds.arg("GF9", "04.12.2026", "Termostat frigider", "1", "0.5")},
    {"SheetWholeInvoiceLoweredAndPutBackAfterAnEarlierCheck",
     {kHandInvoice, kWholeSheet},
     "do $$ begin "
     "update doc_poz set cant = 0.5 where tip_doc = 'FactCI' and nr_doc = 'GF9' and articol = 'Termostat frigider'; "
     "update doc_poz set cant = 1 where tip_doc = 'FactCI' and nr_doc = 'GF9' and articol = 'Termostat frigider'; "
     "set constraints all immediate; set constraints all deferred; "
     "update doc_poz set cant = 0.5 where tip_doc = 'FactCI' and nr_doc = 'GF9' and articol = 'Termostat frigider'; "
     "update doc_poz set cant = 1 where tip_doc = 'FactCI' and nr_doc = 'GF9' and articol = 'Termostat frigider'; "
     "end $$",
     "",
     kInvoiceLines.arg("GF9"),
     "Termostat frigider 1, Inlocuire termostat %LABOUR%"},
    {"SheetWholeInvoiceGenerationUndone",
     {kHandInvoice, kWholeSheet},
     "select o_gen_anulare_generare_factura('2026-12-04', 'FactCI', 'GF9')",
     "",
     "select count(*) from o_service_factura_linie(current_date, 'RepServ', 'HRS', 1)",
     "0"},

    // ---- a launch's voucher: renumbered and lowered, its launch still finds it
    {"LaunchVoucherRenumberedAndLowered",
     {"select o_stoc_scad_anul('2026-12-05', 'BC', '%BC5%')",
      "update doc set nr_doc = 'GL5X' where tip_doc = 'BC' and nr_doc = '%BC5%'",
      "update doc_poz set cant = 1 where nr_doc = 'GL5X'"},
     "select o_stoc_scad('2026-12-05', 'BC', 'GL5X')",
     "Documentul BC nr GL5X din 05.12.2026 nu mai corespunde cu lansarea din 05.12.2026 08:00:00 din care a fost "
     "emis: articolul GM1 este 2 in sursa si 1 pe bonurile ei, nu se opereaza in stoc"},
    {"LaunchVoucherRenumberedAndOperated",
     {"select o_stoc_scad_anul('2026-12-05', 'BC', '%BC5%')",
      "update doc set nr_doc = 'GL5X' where tip_doc = 'BC' and nr_doc = '%BC5%'"},
     "select o_stoc_scad('2026-12-05', 'BC', 'GL5X')",
     "",
     QString(kStock).arg("GS", "GM1"),
     "88"},

    // a launch's note cancelled and issued again: the first one made valid
    // again would hand the products over twice
    {"LaunchNoteMadeValidAgainAfterAnother",
     {kNote, "update doc set data_anulare = now() where tip_doc = 'NP' and data_expediere = '2026-12-05 08:00'", kNote},
     "update doc set data_anulare = null where tip_doc = 'NP' and data_anulare is not null",
     "Documentul NP nr %NPA% din 05.12.2026 este emis pentru lansarea din 05.12.2026 08:00:00, care are acum NP nr "
     "%NPV% din 05.12.2026: nu se poate reveni asupra anularii"},
    {"LaunchNoteMadeValidAgainInItsPlace",
     {kNote, "update doc set data_anulare = now() where tip_doc = 'NP' and data_expediere = '2026-12-05 08:00'"},
     "update doc set data_anulare = null where tip_doc = 'NP' and data_anulare is not null",
     "",
     "select count(*) || ' ' || bool_and(l.data_emitere_bon is not null) from doc n join lans l "
     "on l.data_lansare = n.data_expediere where n.tip_doc = 'NP' and n.data_anulare is null",
     "1 true"},

    // ---- a receipt generated from a transfer keeps its lines' source
    {"ReceiptLinesStripped",
     {},
     "update doc_poz set data_doc_initial = null, tip_doc_initial = null, nr_doc_initial = null, scv_initial = null "
     "where tip_doc = 'NIR' and nr_doc = 'GN1'",
     "Pozitia 1 (GM1) a documentului NIR nr GN1 din 07.12.2026 provine din BT GT1 din 07.12.2026: legatura ei cu "
     "sursa nu se modifica, stergeti pozitia"},
    // ... as one generated from a delivery note of ours; one generated from a
    // supplier's invoice (which sends nothing out of our stock) is a plain
    // receipt: its lines' source link is the operator's to change
    {"NoteReceiptLinesStripped",
     {"insert into doc (data_doc, tip_doc, nr_doc, partener, magazie_sursa, moneda, curs) "
      "values ('2026-12-07', 'AVZ_C', 'GV1', 'Client Aparat G', 'GS', 'Lei', 1)",
      "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) "
      "values ('2026-12-07', 'AVZ_C', 'GV1', 1, 'GM1', 'BUC', 5, 4)",
      "select o_stoc_scad('2026-12-07', 'AVZ_C', 'GV1')",
      "select o_gen_generare_nir('2026-12-07', 'NIR', 'GN3', 'GP', 'QIR', 'QIR', '2026-12-07', 'AVZ_C', 'GV1')"},
     "update doc_poz set data_doc_initial = null, tip_doc_initial = null, nr_doc_initial = null, scv_initial = null "
     "where tip_doc = 'NIR' and nr_doc = 'GN3'",
     "Pozitia 1 (GM1) a documentului NIR nr GN3 din 07.12.2026 provine din AVZ_C GV1 din 07.12.2026: legatura ei cu "
     "sursa nu se modifica, stergeti pozitia"},
    {"SupplierInvoiceReceiptLinesStripped",
     {"insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, curs) "
      "values ('2026-12-07', 'FactFI', 'GFF1', 'Client Aparat G', 'Lei', 1)",
      "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) "
      "values ('2026-12-07', 'FactFI', 'GFF1', 1, 'GM1', 'BUC', 4, 3)",
      "select o_gen_generare_nir('2026-12-07', 'NIR', 'GN2', 'GP', 'QIR', 'QIR', '2026-12-07', 'FactFI', 'GFF1')"},
     "update doc_poz set data_doc_initial = null, tip_doc_initial = null, nr_doc_initial = null, scv_initial = null "
     "where tip_doc = 'NIR' and nr_doc = 'GN2'",
     "",
     "select count(*) || ' ' || count(nr_doc_initial) from doc_poz where tip_doc = 'NIR' and nr_doc = 'GN2'",
     "1 0"},
    {"ReceiptGenerationUndone",
     {"delete from doc_poz where tip_doc = 'NIR' and nr_doc = 'GN1'"},
     "delete from doc_creare where tip_doc = 'NIR' and nr_doc = 'GN1'",
     "",
     "select count(*) from doc_creare where nr_doc = 'GN1'",
     "0"},
    {"ReceiptOperated",
     {},
     "select o_stoc_scad('2026-12-07', 'NIR', 'GN1')",
     "",
     QString(kStock).arg("GP", "GM1"),
     "10"},
};

class SourceLinks : public ServiceSheetTest {
protected:
    void SetUp() override {
        ServiceSheetTest::SetUp();
        db().execScript(kFixture);
        bc5 = scalar("select nr_doc from doc where tip_doc = 'BC' and data_expediere = '2026-12-05 08:00'");
        ASSERT_FALSE(bc5.isEmpty());
    }
    QString fill(QString s) {
        if (s.contains("%NP"))
            s.replace("%NPA%", scalar("select nr_doc from doc where tip_doc = 'NP' and data_anulare is not null"))
                .replace("%NPV%", scalar("select nr_doc from doc where tip_doc = 'NP' and data_anulare is null"));
        if (s.contains("%FS%"))
            s.replace("%FS%", scalar("select nr_doc from doc where tip_doc = 'FactCI' and tip_doc_baza = 'RepServ' "
                                     "and scv = 1 and data_anulare is null"));
        if (s.contains("%LABOUR%"))
            s.replace("%LABOUR%", scalar("select trim_scale(cant) from view_service_componente_pret "
                                         "where tip_doc = 'RepServ' and nr_doc = 'HRS' and articol = 'Inlocuire termostat'"));
        return s.replace("%BC5%", bc5).replace("%TODAY%", today.toString("dd.MM.yyyy"));
    }
    // The step's refusal; empty when it passes. What a source holds of its
    // invoice is refused as what another document holds (QRH01: the invoice
    // editor takes its stored values back), the rest plainly.
    QString refusal(const QString& sql) {
        try {
            db().exec(sql);
        } catch (const DbError& e) {
            EXPECT_EQ(e.sqlState(), e.message().contains(" este detinut de ") ? "QRH01" : "QR001")
                << e.message().toStdString();
            return e.message();
        }
        return {};
    }
    QString bc5;
};

class SourceLinkRoads : public SourceLinks, public ::testing::WithParamInterface<Road> {};

TEST_P(SourceLinkRoads, AreRefusedWithTheirSourceOrFreeIt) {
    const Road& r = GetParam();
    for (const QString& s : r.steps) {
        SCOPED_TRACE(s.toStdString());
        ASSERT_EQ(refusal(fill(s)), "");
    }
    const QString before = scalar(kState);
    EXPECT_EQ(refusal(fill(r.step)), fill(r.text));
    if (!r.text.isEmpty()) EXPECT_EQ(scalar(kState), before);
    if (!r.check.isEmpty()) EXPECT_EQ(scalar(fill(r.check)), fill(r.expect));
    const QStringList v = ledgerViolations(db());
    EXPECT_TRUE(v.isEmpty()) << v.join("\n").toStdString();
    EXPECT_EQ(moneyViolations(db()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Table, SourceLinkRoads, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& i) { return std::string(i.param.name); });

// The voucher editor on the reading's voucher: "Anulare Operare Stoc", the
// date retyped, the line lowered to 1 and "Operare Stoc" are refused naming
// the reading; the line put back to 15, the voucher is operated under its new
// date and the reading names it.
TEST_F(SourceLinks, TheVoucherEditorRetypingTheReadingsVoucherIsRefusedNamingTheReading) {
    auto& w = form<TfrmBonConsum>();
    w.showForm();
    ASSERT_TRUE(w.openDocument({QDate(2026, 12, 3), "BC", "GB1"}));
    ASSERT_TRUE(w.runCommand("Anulare Operare Stoc"));
    ASSERT_TRUE(w.header().isNull("data_stoc"));
    w.header().edit();
    w.header().setValue("data_doc", QDate(2026, 12, 5));
    w.saveHeader();
    ASSERT_TRUE(w.lines().locate("scv", 1));
    w.lines().edit();
    w.lines().setValue("cant", Decimal::parse("1"));
    w.saveLine();
    ASSERT_EQ(scalar("select data_doc_bc || ' ' || nr_doc_bc from obiect_urm_chelt_contor where nr_spira = 'A'"),
              "2026-12-05 GB1");
    dialogs.messages.clear();
    w.runCommand("Operare Stoc");
    EXPECT_EQ(dialogs.messages.join("|"),
              "Documentul BC nr GB1 din 05.12.2026 nu mai corespunde cu citirea din 03.12.2026 a spirei A a aparatului "
              "GAP din care a fost emis: articolul GKG este 15 in sursa si 1 pe document, nu se opereaza in stoc")
        << dialogs.errors.join("|").toStdString();
    EXPECT_TRUE(w.header().isNull("data_stoc"));
    EXPECT_EQ(scalar(QString(kStock).arg("GS", "GKG")), "50");

    w.lines().edit();
    w.lines().setValue("cant", Decimal::parse("15"));
    w.saveLine();
    dialogs.messages.clear();
    w.runCommand("Operare Stoc");
    EXPECT_FALSE(w.header().isNull("data_stoc")) << dialogs.messages.join("|").toStdString();
    EXPECT_EQ(scalar(QString(kStock).arg("GS", "GKG")), "35");
    const QStringList v = ledgerViolations(db());
    EXPECT_TRUE(v.isEmpty()) << v.join("\n").toStdString();
}

// The invoice editor on the reading's invoice: its line lowered to 10 is
// refused when it is saved, naming the reading, and the grid shows the
// stored 15 again; a line the operator added by hand is changed and saved.
TEST_F(SourceLinks, TheInvoiceEditorLoweringTheReadingsInvoiceIsRefusedNamingTheReading) {
    db().exec(kHandLine.arg("'2026-12-04'", "GF1"));
    auto& w = form<TfrmClientFacturiInterne_pg>();
    w.showForm();
    w.show({QDate(2026, 12, 4), "FactCI", "GF1"}, OpenMode::Modeless);
    ASSERT_TRUE(w.hasDocument());
    ASSERT_TRUE(w.lines().locate("scv", Value(1)));
    w.lines().edit();
    w.lines().setValue("cant", Decimal::parse("10"));
    dialogs.errors.clear();
    EXPECT_FALSE(runGuarded([&] { w.saveLine(); }));
    ASSERT_EQ(dialogs.errors.size(), 1) << dialogs.messages.join("|").toStdString();
    EXPECT_TRUE(dialogs.errorAt(0).contains(kReadingHolds.arg("10"))) << dialogs.errorAt(0).toStdString();
    EXPECT_FALSE(w.lines().isEditing());
    EXPECT_EQ(w.lines().value("cant").asDecimal(), Decimal::parse("15"));
    EXPECT_EQ(scalar(kInvoiceLines.arg("GF1")), "GKG 15, GM1 2");

    ASSERT_TRUE(w.lines().locate("scv", Value(9)));
    w.lines().edit();
    w.lines().setValue("cant", Decimal::parse("3"));
    dialogs.errors.clear();
    EXPECT_TRUE(runGuarded([&] { w.saveLine(); })) << dialogs.errors.join("|").toStdString();
    EXPECT_EQ(scalar(kInvoiceLines.arg("GF1")), "GKG 15, GM1 3");
    const QStringList v = ledgerViolations(db());
    EXPECT_TRUE(v.isEmpty()) << v.join("\n").toStdString();
    EXPECT_EQ(moneyViolations(db()), QStringList());
}

// Two operators on the reading's invoice: one splits its line (10 and 5, in
// one transaction), the other lowers the first line by 5 meanwhile. The
// second waits for the first, then meets the split committed: 5 and 5 bill
// 10 of the reading's 15, refused naming the reading; the split stays.
TEST_F(SourceLinks, ALineLoweredWhileAnotherOperatorSplitsItWaitsAndIsRefused) {
    auto holder = newConnection();
    auto other = newConnection();
    const int otherPid = backendPid(*other);
    holder->execCommand("begin");
    holder->exec(kSplit);
    SessionThread lower([&] {
        other->exec("update doc_poz set cant = cant - 5 where tip_doc = 'FactCI' and nr_doc = 'GF1' and scv = 1");
    });
    EXPECT_TRUE(waitsForLock(db(), otherPid, lower.finished()));
    holder->execCommand("commit");
    EXPECT_EQ(lower.join().value_or("(accepted)"), kReadingHolds.arg("10"));
    EXPECT_EQ(lower.state(), "QRH01");
    EXPECT_EQ(scalar(kInvoiceLines.arg("GF1")), "GKG 10, GKG 5");
    const QStringList v = ledgerViolations(db());
    EXPECT_TRUE(v.isEmpty()) << v.join("\n").toStdString();
    EXPECT_EQ(moneyViolations(db()), QStringList());
}

// A sheet whose voucher was cancelled: "Emitere BC" issues the materials
// again (the cancelled voucher no longer counts); a second click refuses.
TEST_F(SourceLinks, TheSheetIssuesItsVoucherAgainOnceItIsCancelled) {
    db().execScript("select o_stoc_scad_anul(current_date, 'BC', 'HBS');"
                    "update doc set data_anulare = now() where tip_doc = 'BC' and nr_doc = 'HBS';");
    auto& w = sheet();
    ASSERT_TRUE(w.openDocument({today, "RepServ", "HRS"}));
    lists[win::TfrmEmitereDoc] = [](Form& f) {
        dynamic_cast<TfrmEmitereDoc&>(f).setNrDoc("HBS2");
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(w.runCommand("Emitere BC"));
    EXPECT_EQ(dialogs.messages.join("|"), "S-a emis BC HBS2") << dialogs.errors.join("|").toStdString();
    EXPECT_EQ(scalar(QString(kStock).arg("MP", "Termostat frigider")), "9");
    dialogs.messages.clear();
    ASSERT_TRUE(w.runCommand("Emitere BC"));
    EXPECT_EQ(dialogs.messages.join("|"), "Exista deja un BC generat din acest document");
    const QStringList v = ledgerViolations(db());
    EXPECT_TRUE(v.isEmpty()) << v.join("\n").toStdString();
}

// The device window shown while the reading's voucher is deleted in its
// editor: "Generare Bon Consum" sees the reading free and issues it again.
TEST_F(SourceLinks, TheDeviceIssuesTheReadingsVoucherAgainOnceItIsDeleted) {
    auto& w = form<TfrmAparateContor>();
    w.showForm();
    ASSERT_TRUE(w.dsObiect().locate("nr_obiect", Value(QString("GAP"))));
    EXPECT_EQ(w.generareBonConsum(), 1); // spiral B's reading
    db().execScript("select o_stoc_scad_anul('2026-12-03', 'BC', 'GB1');"
                    "delete from doc where tip_doc = 'BC' and nr_doc = 'GB1';");
    EXPECT_EQ(w.generareBonConsum(), 1);
    EXPECT_EQ(scalar("select count(*) from obiect_urm_chelt_contor where nr_obiect = 'GAP' and nr_doc_bc is null"),
              "0");
    EXPECT_EQ(scalar(QString(kStock).arg("GS", "GKG")), "25");
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
    const QStringList v = ledgerViolations(db());
    EXPECT_TRUE(v.isEmpty()) << v.join("\n").toStdString();
}

} // namespace
