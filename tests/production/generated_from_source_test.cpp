// A document generated from a source is operated only with what its source
// computes: the voucher of a metered-device reading, of a repair sheet, of a
// launch (its own, or the collective one of several launches, counted
// together), and a launch's handover note, edited between "Anulare Operare
// Stoc" and their operation again, are refused naming their source; the same
// steps without the edit pass. A launch takes no line once its handover
// note exists, and issues a new note once its note was deleted or
// cancelled. A client order's negative line is refused at its discharge as
// a needs document's is. One table of cases (road x harmful step, beside
// the same road without the harm), each on its own database and ending with
// the ledger check; the launch window issues the note again; a line added
// while the note is being issued waits for it and is refused.
#include "ServiceFixture.h"
#include "core/Result.h"
#include "production/FrmLansare.h"
#include "support/FakeDialogs.h"
#include "support/LedgerCheck.h"
#include "support/SessionWait.h"
#include <QPushButton>
#include <QTest>

using namespace qir;
using namespace qir::test;

namespace {

// Warehouses GS (source), GP (products), GR (reservations); 100 GM1 at 2.5
// and 50 GKG at 4 received in GS. Product GP1 = 2 GM1.
//  * device GAP read on 03.12 for 15 GKG: consumed by voucher GB1, billed
//    15 by invoice GF1;
//  * launch 05.12 08:00 (1 GP1): its voucher operated, no handover note yet;
//    launch 06.12 08:00 (1 GP1): its voucher operated, its handover note
//    issued (not operated);
//  * client orders GC1 (1 GM1 and -3 GM1) and GC2 (1 GM1), from GS into GR;
//  * repair sheet HRS of today: 1 "Termostat frigider" on line 1, its
//    voucher HBS operated and the line invoiced.
const char* kFixture = R"(
insert into magazie (magazie, den_magazie) values ('GS', 'Sursa G'), ('GP', 'Produse G'), ('GR', 'Rezervare G');
update emitent set magazie_sursa_default = 'GS', magazie_dest_default = 'GP' where emitent = 'QIR';
insert into articol (articol, um, da_nu_stocabil, da_nu_semifabricat, pret_vanz_lei, proc_tva) values
  ('GM1', 'BUC', true, false, null, 19), ('GP1', 'BUC', true, false, null, 19), ('GKG', 'KG', true, false, 6, 19);
insert into produs (produs, um) values ('GP1', 'BUC');
insert into structura (produs, scv, articol_component, cant, um) values ('GP1', 1, 'GM1', 2, 'BUC');
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) values ('2026-12-01', 'NIR', 'GI1', 'GS', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) values
  ('2026-12-01', 'NIR', 'GI1', 1, 'GM1', 'BUC', 100, 2.5), ('2026-12-01', 'NIR', 'GI1', 2, 'GKG', 'KG', 50, 4);
select o_stoc_scad('2026-12-01', 'NIR', 'GI1');

insert into partener (partener) values ('Client Aparat G'), ('Client Comanda G') on conflict do nothing;
insert into obiect_urm_chelt (nr_obiect, tip_obiect_urm_chelt, magazie, partener, emitent)
values ('GAP', 'Aparate cu contor', 'GS', 'Client Aparat G', 'QIR');
insert into obiect_urm_chelt_contor (nr_obiect, nr_spira, data_citire, emitent) values ('GAP', 'A', '2026-12-03', 'QIR');
insert into obiect_urm_chelt_contor_det values ('GAP', 'A', '2026-12-03', 1, 'GKG', 15, 0, 6);
select o_generare_bc_din_citire_contor('GAP', 'A', 'GS', 'QIR', '2026-12-03', 'GB1');
select o_generare_factci_din_citire_contor('2026-12-04', 'GF1', 'GAP');

insert into lans (data_lansare, data_pentru_care_se_lanseaza, emitent) values
  ('2026-12-05 08:00', '2026-12-05', 'QIR'), ('2026-12-06 08:00', '2026-12-06', 'QIR');
insert into lans_prod (data_lansare, scv, produs, cant_lans) values
  ('2026-12-05 08:00', 1, 'GP1', 1), ('2026-12-06 08:00', 1, 'GP1', 1);
select * from o_productie_lansare('2026-12-05 08:00', 'QIR', true, '2026-12-05');
select * from o_productie_lansare('2026-12-06 08:00', 'QIR', false, '2026-12-06');
select * from o_productie_genereaza_np('2026-12-06 08:00', 'QIR', '2026-12-06');

insert into doc (data_doc, tip_doc, nr_doc, partener, magazie_sursa, magazie_dest, moneda, curs, emitent, operator)
values ('2026-12-02', 'Cmd_C', 'GC1', 'Client Comanda G', 'GS', 'GR', 'Lei', 1, 'QIR', 'QIR'),
       ('2026-12-02', 'Cmd_C', 'GC2', 'Client Comanda G', 'GS', 'GR', 'Lei', 1, 'QIR', 'QIR');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) values
  ('2026-12-02', 'Cmd_C', 'GC1', 1, 'GM1', 'BUC', 1, 10), ('2026-12-02', 'Cmd_C', 'GC1', 2, 'GM1', 'BUC', -3, 10),
  ('2026-12-02', 'Cmd_C', 'GC2', 1, 'GM1', 'BUC', 1, 10);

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
select mesaj from o_productie_generare_factci_din_repserv(current_date, 'RepServ', 'HRS', 1, 'QIR');
)";

// Everything a refused step could have changed, as one digest.
const char* kState = R"(
select md5(string_agg(t, '|' order by t)) from (
  select concat_ws(',', 'd', data_doc, tip_doc, nr_doc, data_stoc is not null, data_anulare is not null) as t from doc
  union all select concat_ws(',', 'p', data_doc, tip_doc, nr_doc, scv, articol, cant) from doc_poz
  union all select concat_ws(',', 's', data_doc_e, tip_doc_e, nr_doc_e, scv_e, data_doc_i, tip_doc_i, nr_doc_i, scv_i,
                             cant) from doc_poz_stoc
  union all select concat_ws(',', 'l', data_lansare, data_emitere_bon is not null) from lans
  union all select concat_ws(',', 'lp', data_lansare, scv, produs, cant_lans, data_emitere_bon is not null)
              from lans_prod) x
)";

// One road: the steps that lead to it, then the step under test, refused
// with `text` (its database state unchanged) or, when `text` is empty,
// passing; `check` then answers `expect`. %BC5%: the voucher of the launch of
// 05.12; %BC6% and %NP6%: the voucher and the note of the launch of 06.12;
// %BC7%: the collective voucher of 07.12, %BC7L%: the own voucher of its
// launch of 08:00; %TODAY%: today as the refusals write it.
struct Road {
    const char* name;
    QStringList steps;
    QString step;
    QString text;
    QString check = {};
    QString expect = {};
};

const QString kReadingAgain = "select o_stoc_scad('2026-12-03', 'BC', 'GB1')";
const QString kSheetAgain = "select o_stoc_scad(current_date, 'BC', 'HBS')";
const QString kLaunchAgain = "select o_stoc_scad('2026-12-05', 'BC', '%BC5%')";
// Two launches of 07.12 (1 GP1 each) issued on one collective voucher
// (%BC7%, 4 GM1), then its operation cancelled.
const QStringList kCollective = {"insert into lans (data_lansare, data_pentru_care_se_lanseaza, emitent) values "
                                 "('2026-12-07 08:00', '2026-12-07', 'QIR'), ('2026-12-07 09:00', '2026-12-07', 'QIR')",
                                 "insert into lans_prod (data_lansare, scv, produs, cant_lans) values "
                                 "('2026-12-07 08:00', 1, 'GP1', 1), ('2026-12-07 09:00', 1, 'GP1', 1)",
                                 "select * from o_productie_lansare_bc_cumulat_loc('2026-12-07', 'QIR')",
                                 "select o_stoc_scad_anul('2026-12-07', 'BC', '%BC7%')"};
const QString kCollectiveAgain = "select o_stoc_scad('2026-12-07', 'BC', '%BC7%')";
// The launch of 07.12 08:00 issued its first line on a voucher of its own
// (%BC7L%, 2 GM1); then its second line and the launch of 09:00 (1 GP1
// each) on one collective voucher (4 GM1); then its own voucher's operation
// cancelled. Its vouchers carry 6 GM1 only with the launch of 09:00 counted.
const QStringList kOwnAndCollective = {
    "insert into lans (data_lansare, data_pentru_care_se_lanseaza, emitent) values "
    "('2026-12-07 08:00', '2026-12-07', 'QIR'), ('2026-12-07 09:00', '2026-12-07', 'QIR')",
    "insert into lans_prod (data_lansare, scv, produs, cant_lans) values ('2026-12-07 08:00', 1, 'GP1', 1)",
    "select * from o_productie_lansare('2026-12-07 08:00', 'QIR', true, '2026-12-07')",
    "insert into lans_prod (data_lansare, scv, produs, cant_lans) values "
    "('2026-12-07 08:00', 2, 'GP1', 1), ('2026-12-07 09:00', 1, 'GP1', 1)",
    "select * from o_productie_lansare_bc_cumulat_loc('2026-12-07', 'QIR')",
    "select o_stoc_scad_anul('2026-12-07', 'BC', '%BC7L%')"};
const QString kOwnAgain = "select o_stoc_scad('2026-12-07', 'BC', '%BC7L%')";
const QString kNoteOperated = "select o_stoc_scad('2026-12-06', 'NP', '%NP6%')";
const QString kNoteAgain = "select ve_nr from o_productie_genereaza_np('2026-12-06 08:00', 'QIR', '2026-12-07')";
// The valid notes of the launch of 06.12, and its stamp.
const QString kNoteOfTheLaunch =
    "select count(*) || ' note, stamped ' || bool_and(l.data_emitere_bon is not null) from doc d "
    "join lans l on l.data_lansare = d.data_expediere where d.tip_doc = 'NP' and d.data_anulare is null "
    "and d.data_expediere = '2026-12-06 08:00'";
const QString kStock = "select coalesce(trim_scale(sum(cant_sold)), 0)::text from view_stoc_lot "
                       "where magazie_sursa = '%1' and articol = '%2'";

const Road kRoads[] = {
    // a reading's voucher: 15 kg billed, 1 consumed
    {"ReadingVoucherLowered",
     {"select o_stoc_scad_anul('2026-12-03', 'BC', 'GB1')", "update doc_poz set cant = 1 where nr_doc = 'GB1'"},
     kReadingAgain,
     "Documentul BC nr GB1 din 03.12.2026 nu mai corespunde cu citirea din 03.12.2026 a spirei A a aparatului GAP din "
     "care a fost emis: articolul GKG este 15 in sursa si 1 pe document, nu se opereaza in stoc"},
    {"ReadingVoucherOperatedAgain",
     {"select o_stoc_scad_anul('2026-12-03', 'BC', 'GB1')"},
     kReadingAgain,
     "",
     QString(kStock).arg("GS", "GKG"),
     "35"},
    // a repair sheet's voucher: 1 billed, 0.5 consumed
    {"SheetVoucherLowered",
     {"select o_stoc_scad_anul(current_date, 'BC', 'HBS')", "update doc_poz set cant = 0.5 where nr_doc = 'HBS'"},
     kSheetAgain,
     "Documentul BC nr HBS din %TODAY% nu mai corespunde cu fisa RepServ HRS din %TODAY% din care a fost emis: "
     "articolul Termostat frigider este 1 in sursa si 0.5 pe document, nu se opereaza in stoc"},
    {"SheetVoucherOperatedAgain",
     {"select o_stoc_scad_anul(current_date, 'BC', 'HBS')"},
     kSheetAgain,
     "",
     QString(kStock).arg("MP", "Termostat frigider"),
     "9"},
    // a launch's voucher: 2 materials needed, 1 consumed, or a line added
    {"LaunchVoucherLowered",
     {"select o_stoc_scad_anul('2026-12-05', 'BC', '%BC5%')", "update doc_poz set cant = 1 where nr_doc = '%BC5%'"},
     kLaunchAgain,
     "Documentul BC nr %BC5% din 05.12.2026 nu mai corespunde cu lansarea din 05.12.2026 08:00:00 din care a fost "
     "emis: articolul GM1 este 2 in sursa si 1 pe bonurile ei, nu se opereaza in stoc"},
    {"LaunchVoucherLineAdded",
     {"select o_stoc_scad_anul('2026-12-05', 'BC', '%BC5%')",
      "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant) "
      "values ('2026-12-05', 'BC', '%BC5%', 2, 'GM1', 'BUC', 3)"},
     kLaunchAgain,
     "Documentul BC nr %BC5% din 05.12.2026 nu mai corespunde cu lansarea din 05.12.2026 08:00:00 din care a fost "
     "emis: articolul GM1 este 2 in sursa si 5 pe bonurile ei, nu se opereaza in stoc"},
    {"LaunchVoucherOperatedAgain",
     {"select o_stoc_scad_anul('2026-12-05', 'BC', '%BC5%')"},
     kLaunchAgain,
     "",
     QString(kStock).arg("GS", "GM1"),
     "96"},
    // a collective voucher of two launches: 4 materials needed, the 2 of one launch consumed
    {"CollectiveVoucherLowered",
     kCollective + QStringList{"update doc_poz set cant = 2 where tip_doc = 'BC' and nr_doc = '%BC7%'"},
     kCollectiveAgain,
     "Documentul BC nr %BC7% din 07.12.2026 nu mai corespunde cu lansarea din 07.12.2026 08:00:00 din care a fost "
     "emis: articolul GM1 este 4 in sursa si 2 pe bonurile ei, nu se opereaza in stoc"},
    {"CollectiveVoucherOperatedAgain", kCollective, kCollectiveAgain, "", QString(kStock).arg("GS", "GM1"), "92"},
    // a launch's own voucher beside the collective one it shares with another launch
    {"OwnVoucherBesideACollectiveOneLowered",
     kOwnAndCollective + QStringList{"update doc_poz set cant = 1 where tip_doc = 'BC' and nr_doc = '%BC7L%'"},
     kOwnAgain,
     "Documentul BC nr %BC7L% din 07.12.2026 nu mai corespunde cu lansarea din 07.12.2026 08:00:00 din care a fost "
     "emis: articolul GM1 este 6 in sursa si 5 pe bonurile ei, nu se opereaza in stoc"},
    {"OwnVoucherBesideACollectiveOneOperatedAgain", kOwnAndCollective, kOwnAgain, "", QString(kStock).arg("GS", "GM1"),
     "90"},
    // a launch's handover note: 99 products for the materials of 1
    {"NoteRaised",
     {kNoteOperated, "select o_stoc_scad_anul('2026-12-06', 'NP', '%NP6%')",
      "update doc_poz set cant = 99 where tip_doc = 'NP' and nr_doc = '%NP6%'"},
     kNoteOperated,
     "Documentul NP nr %NP6% din 06.12.2026 nu mai corespunde cu lansarea din 06.12.2026 08:00:00 din care a fost "
     "emis: articolul GP1 este 1 in sursa si 99 pe notele ei de predare, nu se opereaza in stoc"},
    {"NoteOperatedAgain",
     {kNoteOperated, "select o_stoc_scad_anul('2026-12-06', 'NP', '%NP6%')"},
     kNoteOperated,
     "",
     QString(kStock).arg("GP", "GP1"),
     "1"},
    // a line added to a launch: not once its note exists; before, it is
    // launched and handed over with the others
    {"LineAddedAfterTheNote",
     {},
     "insert into lans_prod (data_lansare, scv, produs, cant_lans) values ('2026-12-06 08:00', 2, 'GP1', 1)",
     "Lansarea din 06.12.2026 08:00:00 are documentele emise NP nr %NP6% din 06.12.2026, nu se poate adauga o "
     "pozitie"},
    {"LineAddedBeforeTheNote",
     {"insert into lans_prod (data_lansare, scv, produs, cant_lans) values ('2026-12-05 08:00', 2, 'GP1', 1)",
      "select * from o_productie_lansare('2026-12-05 08:00', 'QIR', true, '2026-12-05')"},
     "select * from o_productie_genereaza_np('2026-12-05 08:00', 'QIR', '2026-12-05')",
     "",
     "select trim_scale(sum(p.cant)) from doc d join doc_poz p using (data_doc, tip_doc, nr_doc) "
     "where d.tip_doc = 'NP' and d.data_expediere = '2026-12-05 08:00'",
     "2"},
    // a client order's negative line would come back into GS as stock
    {"OrderNegativeLineDischarged",
     {},
     "select o_stoc_scad('2026-12-02', 'Cmd_C', 'GC1')",
     "Pozitia 2 (GM1) are cantitate negativa: se rezerva doar cantitati pozitive"},
    {"OrderDischarged",
     {},
     "select o_stoc_scad('2026-12-02', 'Cmd_C', 'GC2')",
     "",
     QString(kStock).arg("GS", "GM1"),
     "95"},
    // a launch's note issued again once its note is gone, not while it exists
    {"NoteIssuedWhileItExists", {}, kNoteAgain, "Nota de predare a lansarii a fost deja emisa"},
    {"NoteIssuedAfterItsDeletion",
     {"delete from doc where tip_doc = 'NP' and nr_doc = '%NP6%'"},
     kNoteAgain,
     "",
     kNoteOfTheLaunch,
     "1 note, stamped true"},
    {"NoteIssuedAfterItsCancellation",
     {"update doc set data_anulare = now() where tip_doc = 'NP' and nr_doc = '%NP6%'"},
     kNoteAgain,
     "",
     kNoteOfTheLaunch,
     "1 note, stamped true"},
};

class GeneratedFromSource : public ServiceSheetTest {
protected:
    void SetUp() override {
        ServiceSheetTest::SetUp();
        db().execScript(kFixture);
        bc5 = scalar("select nr_doc from doc where tip_doc = 'BC' and data_expediere = '2026-12-05 08:00'");
        bc6 = scalar("select nr_doc from doc where tip_doc = 'BC' and data_expediere = '2026-12-06 08:00'");
        np6 = scalar("select nr_doc from doc where tip_doc = 'NP' and data_expediere = '2026-12-06 08:00'");
        ASSERT_FALSE(bc5.isEmpty() || bc6.isEmpty() || np6.isEmpty());
    }
    // %BC7%: the collective voucher of 07.12, %BC7L%: the own voucher of its
    // launch of 08:00, once issued.
    QString fill(QString s) {
        if (s.contains("%BC7%"))
            s.replace("%BC7%", scalar("select nr_doc from lans_doc where data_lansare = '2026-12-07 09:00'"));
        if (s.contains("%BC7L%"))
            s.replace("%BC7L%",
                      scalar("select nr_doc from doc where tip_doc = 'BC' and data_expediere = '2026-12-07 08:00'"));
        return s.replace("%BC5%", bc5)
            .replace("%BC6%", bc6)
            .replace("%NP6%", np6)
            .replace("%TODAY%", today.toString("dd.MM.yyyy"));
    }
    // The step's refusal; empty when it passes.
    QString refusal(const QString& sql, Connection* c = nullptr) {
        try {
            (c ? *c : db()).exec(sql);
        } catch (const DbError& e) {
            EXPECT_EQ(e.sqlState(), "QR001") << e.message().toStdString();
            return e.message();
        }
        return {};
    }
    QString bc5, bc6, np6;
};

class GeneratedFromSourceRoads : public GeneratedFromSource, public ::testing::WithParamInterface<Road> {};

TEST_P(GeneratedFromSourceRoads, AreRefusedWithTheirSourceOrPass) {
    const Road& r = GetParam();
    for (const QString& s : r.steps) {
        SCOPED_TRACE(s.toStdString());
        ASSERT_EQ(refusal(fill(s)), "");
    }
    const QString before = scalar(kState);
    EXPECT_EQ(refusal(fill(r.step)), fill(r.text));
    if (!r.text.isEmpty()) EXPECT_EQ(scalar(kState), before);
    if (!r.check.isEmpty()) EXPECT_EQ(scalar(fill(r.check)), r.expect);
    const QStringList v = ledgerViolations(db());
    EXPECT_TRUE(v.isEmpty()) << v.join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, GeneratedFromSourceRoads, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& i) { return std::string(i.param.name); });

// A line added to a launch while its handover note is being issued waits for
// the note and is then refused naming it; the note hands over the launch's
// one line.
TEST_F(GeneratedFromSource, ALineAddedWhileTheNoteIsIssuedWaitsAndIsRefused) {
    auto holder = newConnection();
    auto other = newConnection();
    const int otherPid = backendPid(*other);
    holder->execCommand("begin");
    const QString np =
        holder->exec("select ve_nr from o_productie_genereaza_np('2026-12-05 08:00', 'QIR', '2026-12-05')")
            .value(0, 0)
            .asString();
    SessionThread line([&] {
        other->exec(
            "insert into lans_prod (data_lansare, scv, produs, cant_lans) values ('2026-12-05 08:00', 2, 'GP1', 1)");
    });
    EXPECT_TRUE(waitsForLock(db(), otherPid, line.finished()));
    holder->execCommand("commit");
    EXPECT_EQ(line.join().value_or("(accepted)"), "Lansarea din 05.12.2026 08:00:00 are documentele emise NP nr " + np +
                                                      " din 05.12.2026, nu se poate adauga o pozitie");
    EXPECT_EQ(line.state(), "QR001");
    EXPECT_EQ(scalar("select count(*) from lans_prod where data_lansare = '2026-12-05 08:00'"), "1");
}

// "Lanseaza Nota de Predare" of a launch whose note exists says so; once the
// note is deleted, the launch found again issues a new one.
TEST_F(GeneratedFromSource, TheLaunchWindowIssuesTheNoteAgainOnceItIsDeleted) {
    TfrmLansare& l = form<TfrmLansare>();
    l.showForm();
    const Value launch(QDateTime(QDate(2026, 12, 6), QTime(8, 0)));
    l.cauta(QDate(2026, 12, 1));
    ASSERT_TRUE(l.dsLans().locate("data_lansare", launch));
    auto* note = l.findChild<QPushButton*>("BitBtn2");
    ASSERT_TRUE(note);
    QTest::mouseClick(note, Qt::LeftButton);
    EXPECT_EQ(dialogs.messages.join("|"), "Lansarea are deja generata NP !");

    db().execCommand("delete from doc where tip_doc = 'NP' and nr_doc = :n", {{"n", np6}});
    dialogs.messages.clear();
    l.cauta(QDate(2026, 12, 1));
    ASSERT_TRUE(l.dsLans().locate("data_lansare", launch));
    EXPECT_TRUE(l.dsLans().isNull("data_emitere_bon"));
    QTest::mouseClick(note, Qt::LeftButton);
    const QString np = scalar("select nr_doc from doc where tip_doc = 'NP' and data_expediere = '2026-12-06 08:00'");
    ASSERT_FALSE(np.isEmpty()) << dialogs.errors.join("|").toStdString();
    EXPECT_EQ(dialogs.messages.join("|"), "S-a generat NP cu numarul : " + np + " din data : 06.12.2026");
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
    EXPECT_EQ(scalar("select trim_scale(cant) from doc_poz where tip_doc = 'NP' and nr_doc = '" + np + "'"), "1");
}

} // namespace
