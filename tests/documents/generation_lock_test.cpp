// Two operators generating a document from the same source at the same time
// get one document and one refusal: the first generation's transaction is
// held open, the second is seen waiting for the source's lock, and once the
// first commits the second reads what the first left and refuses with its
// own text. No rest (of an order, a note, a contract, a reservation, a lot)
// goes below zero.
#include "DocFixture.h"
#include "support/SessionWait.h"
#include <optional>

using namespace qir;
using namespace qir::test;

namespace {

// One row of the table below, filled by position, so the order of the fields matters to each row.
// The test runs setup, lets two sessions issue the same call one after the other's lock, then
// checks the second's refusal text and the number of documents the made query returns. A new way
// of generating documents is covered by adding a row; the test body stays as it is.
struct Generation {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // ASCII letters and digits, as GoogleTest requires.
    const char* name;
    // A std::string rather than a pointer because a row may join kNote with a statement of its
    // own, as NoteToReceipt does. An empty one is skipped. "{s}" is not replaced here, so a setup
    // has to name its documents in full.
    std::string setup; // run once before both sessions (the common data below is there already)
    // May hold several statements. Those that create a temporary table with "on commit drop" need
    // the whole script to run in one transaction, otherwise the table is gone before the next
    // statement reads it.
    const char* call; // the generation as one script; "{s}" is the session (1 or 2), naming its own target
    // A query returning one number, run after both sessions are through. It has to ignore what the
    // setup created: FI1, FI2, NR1 and NR2 exist as empty headers from the start, so rows that
    // fill them count the documents having lines, not the headers.
    const char* made; // how many documents the generation made: must be 1 after both
    // The full text, compared exactly. Where it names the document already made, that is FI1 or
    // NR1, never FI2 or NR2, because session 1 generates and commits first.
    std::optional<QString> refusal; // the second's refusal (none: the second finds nothing and writes nothing)
};

// An order of 10 "Gen A" (stock 20 in GC1), two client invoices FI1 and FI2
// and two receipts NR1 and NR2 to be filled by the first and the second
// session.
const char* kCommon = R"(
insert into magazie (magazie, den_magazie) values ('GC1', 'Depozit generari'), ('GC2', 'Depozit transfer')
on conflict do nothing;
insert into articol (articol, um, proc_tva, pret_vanz_lei, da_nu_stocabil) values
  ('Gen A', 'BUC', 19, 100, true), ('Gen S', 'ORA', 19, 50, false)
on conflict do nothing;
insert into partener (partener) values ('Client Gen') on conflict do nothing;
insert into doc (data_doc, tip_doc, nr_doc, emitent, magazie_sursa, moneda, curs)
values ('2026-11-01', 'NIR', 'GR1', 'QIR', 'GC1', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva)
values ('2026-11-01', 'NIR', 'GR1', 'Gen A', 'BUC', 20, 5, 19);
select o_stoc_scad('2026-11-01', 'NIR', 'GR1');
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, magazie_sursa, moneda, curs)
values ('2026-11-02', 'Cmd_C', 'O1', 'QIR', 'Client Gen', 'GC1', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva)
values ('2026-11-02', 'Cmd_C', 'O1', 'Gen A', 'BUC', 10, 100, 19);
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs) values
  ('2026-11-06', 'FactCI', 'FI1', 'QIR', 'Client Gen', 'Lei', 1), ('2026-11-06', 'FactCI', 'FI2', 'QIR', 'Client Gen', 'Lei', 1);
insert into doc (data_doc, tip_doc, nr_doc, emitent, magazie_sursa, moneda, curs) values
  ('2026-11-06', 'NIR', 'NR1', 'QIR', 'GC1', 'Lei', 1), ('2026-11-06', 'NIR', 'NR2', 'QIR', 'GC1', 'Lei', 1);
)";

// A delivery note N1 of 4 of the order, to be invoiced.
const char* kNote = R"(
insert into doc (data_doc, tip_doc, nr_doc, tip_doc_fel, emitent, partener, magazie_sursa, moneda, curs)
values ('2026-11-05', 'AVZ_C', 'N1', 'Urmeaza factura', 'QIR', 'Client Gen', 'GC1', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva,
                     data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial)
values ('2026-11-05', 'AVZ_C', 'N1', 'Gen A', 'BUC', 4, 100, 19, '2026-11-02', 'Cmd_C', 'O1', 1);
select o_gen_link('2026-11-05', 'AVZ_C', 'N1', '2026-11-02', 'Cmd_C', 'O1');
)";

// A design contract CT1 of 5 hours, the base of both invoices.
const char* kContract = R"(
insert into doc (data_doc, tip_doc, nr_doc, tip_doc_fel, emitent, partener, moneda, curs)
values ('2026-11-01', 'Contr_C', 'CT1', 'Proiectare', 'QIR', 'Client Gen', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva)
values ('2026-11-01', 'Contr_C', 'CT1', 'Gen S', 'ORA', 5, 50, 19);
update doc set data_doc_baza = '2026-11-01', tip_doc_baza = 'Contr_C', nr_doc_baza = 'CT1' where tip_doc = 'FactCI';
)";
// The same contract billed periodically (its kind written before any invoice
// names it: an invoice made from it holds its kind).
const char* kPeriodicContract = R"(
insert into doc (data_doc, tip_doc, nr_doc, tip_doc_fel, emitent, partener, moneda, curs)
values ('2026-11-01', 'Contr_C', 'CT1', 'ServiciiPer', 'QIR', 'Client Gen', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva)
values ('2026-11-01', 'Contr_C', 'CT1', 'Gen S', 'ORA', 5, 50, 19);
update doc set data_doc_baza = '2026-11-01', tip_doc_baza = 'Contr_C', nr_doc_baza = 'CT1' where tip_doc = 'FactCI';
)";

// The documents made (the demo data has documents of every kind already).
const char* kInvoicesMade = "select count(distinct p.nr_doc) from doc_poz p join doc d on d.data_doc = p.data_doc "
                            "and d.tip_doc = p.tip_doc and d.nr_doc = p.nr_doc where p.tip_doc = 'FactCI' "
                            "and d.partener = 'Client Gen'";
// Counting headers is enough here, unlike for the invoices: the rows using this query have no
// setup and the common data holds no delivery note, so a note based on O1 can only come from the
// calls under test.
const char* kNotesMade =
    "select count(*) from doc where tip_doc = 'AVZ_C' and nr_doc_baza = 'O1' and tip_doc_baza = 'Cmd_C'";

// What is left of every source, counted where it went below zero: an order
// line's rest to deliver and to hand over, its reservations put on delivery
// orders, a note line's rest to invoice, a contract line's rest to invoice.
const char* kNegativeRests = R"(
select (select count(*) from view_cmdc_poz_rest r where r.cant_rest < 0 or r.cant - r.cant_predata < 0
           or greatest(r.cant_rez - r.cant_livrata, 0)
              < (select coalesce(sum(x.cant), 0) from doc_poz x
                   join doc d on d.data_doc = x.data_doc and d.tip_doc = x.tip_doc and d.nr_doc = x.nr_doc
                  where x.tip_doc = 'ComLiv' and d.data_anulare is null and x.data_doc_initial = r.data_doc
                    and x.tip_doc_initial = r.tip_doc and x.nr_doc_initial = r.nr_doc and x.scv_initial = r.scv))
     + (select count(*) from view_avzc_poz_rest_de_facturat where cant_rest < 0)
     + (select count(*) from doc_poz p
          join view_doc_poz_facturat f on f.data_doc_initial = p.data_doc and f.tip_doc_initial = p.tip_doc
                                      and f.nr_doc_initial = p.nr_doc and f.scv_initial = p.scv
         where p.tip_doc = 'Contr_C' and p.cant - f.facturat < 0)
)";

// Each group below starts from another kind of source, and the quantities are chosen so that one
// generation uses the source up. The order has 10 pieces: a first document taking all 10 leaves 10
// - 10 = 0 for the second. Stock is 20, so even with 10 gone another 10 are there, and it is the
// order's rest that stops the second, not an empty warehouse. The rows starting from kNote have 4
// pieces on N1, which can be invoiced or received once although 6 of the order are still
// undelivered.
const std::vector<Generation> kGenerations = {
    // ---------------------------------------------------------------- from the order
    {"OrderToNote", "",
     "select o_gen_generare_doc_din_doc_conversie('QIR', '2026-11-02', 'Cmd_C', 'O1', null, '2026-11-05', 'AVZ_C', "
     "'Lei', "
     "'cursBNR', null)",
     kNotesMade, QString("Nu exista cantitati ramase de livrat!")},
    {"OrderRestWithinStockToNote", "",
     "select o_gen_doc_din_rest_livr_cmdc('QIR', '2026-11-05', 'AVZ_C', 'Lei', '2026-11-02', 'Cmd_C', 'O1')",
     kNotesMade, QString("Nu exista cantitati de livrat in limita stocului!")},
    {"OrderToInvoice", "",
     "select o_gen_generare_doc_din_doc_conversie('QIR', '2026-11-02', 'Cmd_C', 'O1', null, '2026-11-05', 'FactCI', "
     "'Lei', "
     "'cursBNR', null)",
     kInvoicesMade, QString("Nu exista cantitati ramase de livrat!")},
    {"OrderIntoTheInvoiceEditorsInvoice", "",
     "select o_gen_factci_din_cmdc_poz('2026-11-06', 'FactCI', 'FI{s}', '2026-11-02', 'Cmd_C', 'O1')", kInvoicesMade,
     QString("Nu exista cantitati ramase de livrat!")},
    {"OrderToHandoverNote", "",
     "select o_gen_generare_doc_poz_din_rest_doc_in_doc_baza('2026-11-02', 'Cmd_C', 'O1', '2026-11-05', 'NP', null)",
     "select count(*) from doc where tip_doc = 'NP' and nr_doc_baza = 'O1' and tip_doc_baza = 'Cmd_C'",
     QString("Nu exista cantitati ramase de livrat!")},
    {"OrderRestIntoAnInvoice", "",
     "select o_gen_generare_doc_poz_din_rest_doc_in_doc_baza('2026-11-02', 'Cmd_C', 'O1', '2026-11-06', 'FactCI', "
     "'FI{s}')",
     kInvoicesMade, QString("Nu exista cantitati ramase de livrat!")},
    {"OrderToNotesPerDeliveryLocation", "",
     "select o_gen_generare_cmdc_avzc_belvarin('QIR', '2026-11-02', 'Cmd_C', 'O1')", kNotesMade,
     QString("Nu exista cantitati ramase de livrat!")},
    {"OrderReservationsToDeliveryOrder",
     // 4 of the 10 reserved into GCR
     "insert into magazie (magazie, den_magazie) values ('GCR', 'Rezervari generari') on conflict do nothing;"
     "update doc set magazie_dest = 'GCR' where tip_doc = 'Cmd_C' and nr_doc = 'O1';"
     "update doc_poz set cant = 4 where tip_doc = 'Cmd_C' and nr_doc = 'O1';"
     "select o_cmdc_rezervare('2026-11-02', 'Cmd_C', 'O1', 'QIR');"
     "update doc_poz set cant = 10 where tip_doc = 'Cmd_C' and nr_doc = 'O1';",
     "select * from o_gen_generare_doc_din_doc_baza('2026-11-02', 'Cmd_C', 'O1', '2026-11-09', 'ComLiv', '', 'QIR')",
     "select count(*) from doc where tip_doc = 'ComLiv' and nr_doc_baza = 'O1' and tip_doc_baza = 'Cmd_C'",
     QString("Nu exista cantitati rezervate de livrat!")},
    // ---------------------------------------------------------------- from a delivery note
    {"StagedNotesToInvoice", kNote,
     "create temp table tmp_docuri_sursa (data_doc_sursa date, tip_doc_sursa varchar(7), nr_doc_sursa varchar(15), "
     "selectat boolean) on commit drop;"
     "insert into tmp_docuri_sursa values ('2026-11-05', 'AVZ_C', 'N1', null);"
     "select o_gen_generare_doc_din_docuri('QIR', null, null, '2026-11-06', 'FactCI', null, 'Necumulat')",
     kInvoicesMade, QString("Avizul N1 este deja facturat!")},
    {"AllNotesOfTheOrderToInvoice", kNote,
     "select o_gen_fact_din_avizele_cmdc('QIR', '2026-11-02', 'Cmd_C', 'O1', 'Cumulat pe articol', '2026-11-06', "
     "'FactCI', 'Lei', null, '', '')",
     kInvoicesMade, QString("Nu aveti aviz din care sa emiteti factura!")},
    {"OneNoteOfTheOrderToInvoice", kNote,
     "select o_gen_fact_din_avizele_cmdc('QIR', '2026-11-02', 'Cmd_C', 'O1', 'Necumulat', '2026-11-06', "
     "'FactCI', 'Lei', '2026-11-05', 'AVZ_C', 'N1')",
     kInvoicesMade, QString("Avizul N1 este deja facturat!")},
    {"NotesIntoTheInvoiceEditorsInvoice", kNote,
     "select o_gen_factura_din_surse('2026-11-06', 'FactCI', 'FI{s}', 'separat', "
     "'[{\"data_doc\": \"2026-11-05\", \"tip_doc\": \"AVZ_C\", \"nr_doc\": \"N1\"}]')",
     kInvoicesMade, QString("Documentul AVZ_C N1 din 05.11.2026 este deja facturat in FI1!")},
    {"NotesCumulatedIntoTheInvoiceEditorsInvoice", kNote,
     "select o_gen_factura_din_surse('2026-11-06', 'FactCI', 'FI{s}', 'cumulat', "
     "'[{\"data_doc\": \"2026-11-05\", \"tip_doc\": \"AVZ_C\", \"nr_doc\": \"N1\"}]')",
     kInvoicesMade, QString("Documentul AVZ_C N1 din 05.11.2026 este deja facturat in FI1!")},
    {"OneNoteIntoAnInvoice", kNote,
     "select o_gen_generare_factce_din_avz_c('2026-11-05', 'AVZ_C', 'N1', '2026-11-06', 'FactCI', 'FI{s}')",
     kInvoicesMade, QString("Documentul AVZ_C N1 din 05.11.2026 este deja facturat in FI1!")},
    {"LinkedNotesSummedIntoAnInvoice", kNote,
     "insert into doc_creare (data_doc, tip_doc, nr_doc, data_doc_sursa, tip_doc_sursa, nr_doc_sursa) "
     "values ('2026-11-06', 'FactCI', 'FI{s}', '2026-11-05', 'AVZ_C', 'N1');"
     "select o_gen_generare_fact_din_avz_c_sum('2026-11-06', 'FactCI', 'FI{s}')",
     kInvoicesMade, QString("Documentul AVZ_C N1 din 05.11.2026 este deja facturat in FI1!")},
    {"NoteRestIntoAnInvoice", kNote,
     "select o_gen_factci_din_avz_c('2026-11-06', 'FactCI', 'FI{s}', '2026-11-05', 'AVZ_C', 'N1')", kInvoicesMade,
     QString("Nu exista pozitii nefacturate pentru documentul solicitat")},
    // the database chooses the notes: the second finds none left and writes nothing
    {"PartnersNotesChosenByTheDatabase", kNote,
     "select o_gen_generare_automata_poz_factci_din_avizec('2026-11-06', 'FactCI', 'FI{s}')", kInvoicesMade,
     std::nullopt},
    {"NoteToReceipt", std::string(kNote) + "select o_stoc_scad('2026-11-05', 'AVZ_C', 'N1');",
     "insert into doc_creare (data_doc, tip_doc, nr_doc, data_doc_sursa, tip_doc_sursa, nr_doc_sursa) "
     "values ('2026-11-06', 'NIR', 'NR{s}', '2026-11-05', 'AVZ_C', 'N1');"
     "select o_gen_nir_din_doc_creare('2026-11-06', 'NIR', 'NR{s}', 'QIR')",
     "select count(distinct nr_doc) from doc_poz where tip_doc = 'NIR' and nr_doc in ('NR1', 'NR2')",
     QString("Documentul AVZ_C N1 a fost deja asociat NIR-ului NR1 din 06.11.2026!")},
    {"TransferNoteToReceipt",
     "select o_gen_generare_bt('2026-11-03', 'BT', 'GT1', 'GC2', 'QIR', 'QIR', null, null, null, '2026-11-01', "
     "'NIR', 'GR1', true, null, null);",
     "insert into doc_creare (data_doc, tip_doc, nr_doc, data_doc_sursa, tip_doc_sursa, nr_doc_sursa) "
     "values ('2026-11-06', 'NIR', 'NR{s}', '2026-11-03', 'BT', 'GT1');"
     "select o_gen_nir_din_doc_creare('2026-11-06', 'NIR', 'NR{s}', 'QIR')",
     "select count(distinct nr_doc) from doc_poz where tip_doc = 'NIR' and nr_doc in ('NR1', 'NR2')",
     QString("Documentul BT GT1 a fost deja asociat NIR-ului NR1 din 06.11.2026!")},
    // ---------------------------------------------------------------- from a contract
    {"ContractOfTheInvoiceToInvoice", kContract, "select o_gen_fact_din_contract('2026-11-06', 'FactCI', 'FI{s}')",
     kInvoicesMade, QString("Nu exista pozitii nefacturate pentru documentul solicitat")},
    {"ContractToInvoice", kContract,
     "select * from o_gen_generare_doc_din_doc_baza('2026-11-01', 'Contr_C', 'CT1', '2026-11-06', 'FactCI', 'FI{s}', "
     "'QIR')",
     kInvoicesMade, QString("Nu exista pozitii nefacturate pentru documentul solicitat")},
    {"ContractRestIntoAnInvoice", kContract,
     "select o_gen_generare_doc_poz_din_rest_doc_in_doc_baza('2026-11-01', 'Contr_C', 'CT1', '2026-11-06', 'FactCI', "
     "'FI{s}')",
     kInvoicesMade, QString("Nu exista pozitii nefacturate pentru documentul solicitat")},
    {"PeriodicContractToInvoice", kPeriodicContract,
     "select * from o_gen_generare_doc_din_doc_baza('2026-11-01', 'Contr_C', 'CT1', '2026-11-06', 'FactCI', 'FI{s}', "
     "'QIR')",
     kInvoicesMade, QString("Contractul CT1 este deja facturat pe luna 11.2026 in factura FI1!")},
    // ---------------------------------------------------------------- from a receipt
    {"ReceiptToConsumptionVoucher", "",
     "select o_gen_generare_bc('2026-11-07', 'BC', '', 'GC1', 'QIR', 'QIR', null, null, null, '2026-11-01', 'NIR', "
     "'GR1', true)",
     "select count(*) from doc where tip_doc = 'BC' and nr_doc_baza = 'GR1' and tip_doc_baza = 'NIR'",
     QString("NIR-ul nu mai are stoc disponibil!")},
    {"ReceiptToTransferNoteIntoAWarehouse", "",
     "select o_gen_generare_bt('2026-11-07', 'BT', '', 'GC2', 'QIR', 'QIR', null, null, null, '2026-11-01', 'NIR', "
     "'GR1', true, '371', '371.MAG')",
     "select count(*) from doc where tip_doc = 'BT' and nr_doc_baza = 'GR1' and tip_doc_baza = 'NIR'",
     QString("NIR-ul nu mai are stoc disponibil!")},
    {"ReceiptToTransferNote",
     "insert into doc (data_doc, tip_doc, nr_doc, emitent, magazie_sursa, moneda, curs) "
     "values ('2026-11-01', 'NIR', 'GR2', 'QIR', 'GC1', 'Lei', 1);"
     "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva, magazie) "
     "values ('2026-11-01', 'NIR', 'GR2', 'Gen A', 'BUC', 6, 5, 19, 'GC2');"
     "select o_stoc_scad('2026-11-01', 'NIR', 'GR2');",
     "create temp table temp_nir_bt on commit drop as select date '2026-11-01' as data_doc, 'NIR'::varchar as tip_doc, "
     "'GR2'::varchar as nr_doc, 'GC2'::varchar as magazie;"
     "select o_stoc_generare_bt_din_nir('GC2', 'QIR')",
     "select count(*) from doc where tip_doc = 'BT' and nr_doc_baza = 'GR2' and tip_doc_baza = 'NIR'",
     QString("Bonul de transfer pentru magazia GC2 a fost deja emis")},
};

// Joins the document database fixture with one Generation per test. The test needs real separate
// connections, since a lock held by a transaction does not block that same session.
class GenerationLockTest : public DocDbTest, public ::testing::WithParamInterface<Generation> {
protected:
    // Replaces every "{s}" in the script, not just the first, as some calls name their target
    // twice: for session 2, 'FI{s}' becomes 'FI2' throughout. A call without the placeholder goes
    // out identical from both sessions.
    static QString forSession(const char* sql, int session) {
        return QString::fromUtf8(sql).replace(QLatin1String("{s}"), QString::number(session));
    }
};

// The steps are strictly ordered: prepare, generate in the first session without committing, start
// the second in a thread, observe it waiting, commit, join, and only then check. The outcome does
// not depend on which thread is faster, because the second starts after the first already holds
// what it took.
TEST_P(GenerationLockTest, SecondGenerationWaitsForTheSourceThenRefuses) {
    const Generation& g = GetParam();
    // Has to be committed before the sessions start, or their connections would not see order O1
    // and its receipts. The warehouses, articles and partner may exist already; the documents are
    // inserted without "on conflict", so a leftover GR1 or O1 stops the test here.
    db().execScript(kCommon);
    // Comes after the common data because the setups refer to it: kNote delivers from order O1,
    // and the contracts are set as the base of the FactCI invoices.
    if (!g.setup.empty()) db().execScript(QString::fromStdString(g.setup));
    // Two connections besides db(): one keeps its transaction open, one gets blocked, and db()
    // stays free to watch them.
    auto first = newConnection();
    auto second = newConnection();
    // Asked for now, while the connection is idle. Once the thread runs its script, the connection
    // is busy and may be blocked, so it could not answer.
    const int secondPid = backendPid(*second);

    // Without an explicit transaction the first call's locks would be released as soon as its
    // script ended, and the second would find nothing to wait for.
    first->execCommand("begin");
    first->execScript(forSession(g.call, 1));
    // The lambda borrows g and second by reference. Both are declared before the thread object and
    // so outlive it.
    SessionThread other([&] { second->execScript(forSession(g.call, 2)); });
    // Kept in a variable and checked after the join: leaving the test at this point would leave
    // the first transaction open with the second still blocked behind it.
    const bool waited = waitsForLock(db(), secondPid, other.finished());
    // Must come before the join. The second waits for this transaction while the join waits for
    // the second, and PostgreSQL cannot detect that circle, as half of it lies in this process. It
    // has to be a commit: after a rollback the source would be unused again and the second would
    // rightly succeed.
    first->execCommand("commit");
    const std::optional<QString> refusal = other.join();
    EXPECT_TRUE(waited) << "the second generation did not wait for the first";
    // Compares optionals, so an unexpected refusal fails just as a missing or different one does.
    // A deadlock or a duplicate key would also stop the second session, but with another text.
    EXPECT_EQ(refusal, g.refusal);
    // The code tells a refusal raised on purpose from an error of PostgreSQL itself, such as 40P01
    // for a deadlock or 23505 for a duplicate key. It is read after the join, when the thread is
    // done, and skipped where the second had nothing to refuse.
    if (refusal) EXPECT_TRUE(other.state().startsWith("QR")) << other.state().toStdString();
    // 0 would mean that the first generation produced nothing, 2 that both did. In the row without
    // a refusal this is the check that the second wrote no invoice lines.
    EXPECT_EQ(count(g.made), 1);
    // Catches a source used twice even where the document count looks right. With 4 pieces
    // reserved, one delivery order of 4 gives 4 < 4, which is not counted; a second would give 4 <
    // 8, which is. A contract line of 5 hours invoiced twice gives 5 - 10 = -5 and is counted too.
    EXPECT_EQ(count(kNegativeRests), 0);
}

INSTANTIATE_TEST_SUITE_P(Generations, GenerationLockTest, ::testing::ValuesIn(kGenerations),
                         [](const ::testing::TestParamInfo<Generation>& i) { return std::string(i.param.name); });

} // namespace
