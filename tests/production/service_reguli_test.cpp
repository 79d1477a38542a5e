// What a repair sheet may issue and when, against the demo database: labour
// recorded in minutes billed in its article's unit, a line invoiced once
// whichever way it is invoiced, a cancelled sheet and quantities not above
// zero refused, a sheet or line with issued documents kept, and two sessions
// issuing the same document getting one document and one refusal. Every test
// ends with the ledger check.
#include "core/Dialogs.h"
#include "production/service/FrmProdReparatiiInService.h"
#include "production/service/FrmServiceNomenclatoare.h"
#include "support/SessionWait.h"
#include "ServiceFixture.h"
#include "support/OperatorSteps.h"
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <functional>

using namespace qir;
using namespace qir::test;

namespace {

class ServiceRulesTest : public ServiceSheetTest {
protected:
    // A sheet of two fridges: line 1 with 45 minutes of "Inlocuire termostat"
    // (sold by the hour, 90 lei) and 1 "Termostat frigider" (95.50), both
    // invoiced; line 2 with 2 "Termostat frigider", not invoiced, and 60
    // minutes of "Incarcare freon" (120 lei an hour), invoiced. Consumption
    // from MP, defects into SRV.
    QString sheetWithWork() {
        const QString nr =
            scalar("insert into doc (data_doc, tip_doc, nr_doc, partener, gr_doc, emitent, operator, magazie_sursa, "
                   "magazie_dest, moneda, curs) values (current_date, 'RepServ', '', 'IONESCU MARIA', 'Direct', 'QIR', "
                   "'QIR', 'MP', 'SRV', 'Lei', 1) returning nr_doc");
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, activitate) values "
                         "(current_date, 'RepServ', :n, 1, 'Frigider Arctic 300 L', '-', 1, 'G'),"
                         "(current_date, 'RepServ', :n, 2, 'Frigider Arctic 300 L', '-', 1, 'PG')",
                         {{"n", nr}});
        db().execCommand(
            "insert into doc_poz_component (data_doc, tip_doc, nr_doc, scv, scv_component, articol, um, cant, "
            "da_nu_facturare) values "
            "(current_date, 'RepServ', :n, 1, 1, 'Inlocuire termostat', '-', 45, true),"
            "(current_date, 'RepServ', :n, 1, 1, 'Termostat frigider', 'BUC', 1, true),"
            "(current_date, 'RepServ', :n, 2, 2, 'Termostat frigider', 'BUC', 2, false),"
            "(current_date, 'RepServ', :n, 2, 1, 'Incarcare freon', '-', 60, true)",
            {{"n", nr}});
        return nr;
    }
    // An empty client invoice of today (the invoice editor's generation target).
    QString newInvoice(Connection* c = nullptr) {
        return (c ? *c : db())
            .scalar("insert into doc (data_doc, tip_doc, nr_doc, partener, emitent, operator, moneda, curs) values "
                    "(current_date, 'FactCI', '', 'IONESCU MARIA', 'QIR', 'QIR', 'Lei', 1) returning nr_doc")
            .asString();
    }
    // The database's refusal of a statement (empty when it went through).
    QString refusal(const QString& sql, const Params& p, Connection* c = nullptr) {
        try {
            (c ? *c : db()).exec(sql, p);
        } catch (const DbError& e) {
            return e.message();
        }
        return {};
    }
    // "tip: article um qty x price" of the documents issued from the sheet
    QString issued(const QString& nr) {
        return scalar("select string_agg(d.tip_doc || ': ' || p.articol || ' ' || p.um || ' ' || p.cant::numeric(12,2) "
                      "|| ' x ' || coalesce(p.pret, 0)::numeric(12,2), ' | ' order by d.tip_doc, d.nr_doc, p.scv) "
                      "from doc d join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc) = (d.data_doc, d.tip_doc, "
                      "d.nr_doc) where d.tip_doc <> 'RepServ' and ((d.tip_doc_baza, d.nr_doc_baza) = ('RepServ', :n) "
                      "or (p.tip_doc_initial, p.nr_doc_initial) = ('RepServ', :n))",
                      {{"n", nr}});
    }
    QString invoiceCount(const QString& nr) {
        return scalar("select count(distinct d.nr_doc) from doc d left join doc_poz p on (p.data_doc, p.tip_doc, "
                      "p.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc) where d.tip_doc = 'FactCI' and "
                      "(d.nr_doc_baza = :n or p.nr_doc_initial = :n)",
                      {{"n", nr}});
    }
};

const QString kBC = "select o_productie_generare_doc_service(current_date, 'BC', '', 'MP', 'QIR', 'QIR', null, null, "
                    "null, current_date, 'RepServ', :n, true)";
const QString kNIR = "select o_productie_generare_doc_service(current_date, 'NIR', '', 'SRV', 'QIR', 'QIR', null, "
                     "null, null, current_date, 'RepServ', :n, true)";
const QString kLineInvoice =
    "select mesaj from o_productie_generare_factci_din_repserv(current_date, 'RepServ', :n, :scv, 'QIR')";
const QString kSheetInvoice =
    "select o_gen_generare_factura_din_repserv(current_date, 'RepServ', :n, current_date, 'FactCI', :f)";

} // namespace

// Labour picked from the group's list keeps its minutes (45); the line's
// invoice, the invoice editor's generation from the sheet and the estimate
// price it in its article's unit: 0.75 ORA x 90 = 67.50. A labour article
// sold in a unit that is no time refuses, naming it.
TEST_F(ServiceRulesTest, LabourInMinutesIsBilledInItsArticlesUnit) {
    const QString nr = scalar(
        "insert into doc (data_doc, tip_doc, nr_doc, partener, gr_doc, emitent, operator, magazie_sursa, magazie_dest, "
        "moneda, curs) values (current_date, 'RepServ', '', 'IONESCU MARIA', 'Direct', 'QIR', 'QIR', 'MP', 'SRV', "
        "'Lei', 1) returning nr_doc");
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, activitate) values "
                     "(current_date, 'RepServ', :n, 1, 'Frigider Arctic 300 L', '-', 1, 'G')",
                     {{"n", nr}});
    auto& w = sheet();
    ASSERT_TRUE(w.openDocument({today, "RepServ", nr}));
    lists[win::Tfrmgr_articol_manopera_service] = [](Form& f) {
        auto& l = dynamic_cast<TServiceCheckList&>(f);
        l.tick("operatie", {"Inlocuire termostat"});
        l.pressOk();
        return f.result();
    };
    ASSERT_TRUE(w.alegeManopera());
    EXPECT_EQ(
        scalar("select articol || ' ' || cant::numeric(10,2) || ' ' || um from doc_poz_component where nr_doc = :n",
               {{"n", nr}}),
        "Inlocuire termostat 45.00 -");
    db().execCommand("update doc_poz_component set da_nu_facturare = true where nr_doc = :n", {{"n", nr}});
    w.dsManopera().refresh();

    // the estimate of the line: 0.75 h x 90
    EXPECT_EQ(scalar("select cant::numeric(10,2) || ' ' || um || ' ' || valoare::numeric(10,2) from (" +
                         TfrmProdReparatiiInService::sqlDocPozListare() + ") x",
                     {{"data_doc", today}, {"tip_doc", "RepServ"}, {"nr_doc", nr}, {"scv", 1}}),
              "0.75 ORA 67.50");

    // the line's invoice from the sheet
    ASSERT_TRUE(w.runMenuItem("Emitere Factura"));
    EXPECT_EQ(issued(nr), "FactCI: Inlocuire termostat ORA 0.75 x 90.00");
    EXPECT_EQ(scalar("select val_mon_marfa from doc where tip_doc = 'FactCI' and nr_doc_baza = :n", {{"n", nr}}),
              "67.5000");
    // the courier's selection names that invoice and takes its value as cash on delivery
    db().scalar("select o_awb_selectie_pozitii(current_date, 'RepServ', :n)", {{"n", nr}});
    EXPECT_EQ(scalar("select count(*) from temp_awb_select_pozdoc t join doc d on (d.data_doc, d.nr_doc) = "
                     "(t.data_fact, t.nr_fact) where d.tip_doc = 'FactCI' and d.val_mon_marfa = 67.5"),
              "1");

    // the invoice editor's generation from a whole sheet: the same price
    const QString nr2 = sheetWithWork();
    const QString f = newInvoice();
    EXPECT_EQ(refusal(kSheetInvoice, {{"n", nr2}, {"f", f}}), "");
    EXPECT_EQ(issued(nr2), "FactCI: Termostat frigider BUC 1.00 x 95.50 | FactCI: Inlocuire termostat ORA 0.75 x 90.00 "
                           "| FactCI: Incarcare freon ORA 1.00 x 120.00");
    EXPECT_EQ(scalar("select val_mon_marfa from doc where tip_doc = 'FactCI' and nr_doc = :f", {{"f", f}}), "283.0000");

    // labour sold by the piece cannot be billed from minutes: refused, naming it, nothing written
    db().execScript("insert into articol (articol, cod_art, um, proc_tva, grupa_articol, da_nu_stocabil, "
                    "da_nu_operatie, pret_vanz_lei, conts_venit) values ('Diagnoza electronica', 'OP-DIAG', 'BUC', "
                    "21, 'Servicii', false, true, 50, '704')");
    const QString nr3 = sheetWithWork();
    db().execCommand("update doc_poz_component set articol = 'Diagnoza electronica' where nr_doc = :n and "
                     "articol = 'Inlocuire termostat'",
                     {{"n", nr3}});
    const QString unit =
        "Manopera Diagnoza electronica are unitatea de masura BUC, care nu este de timp (ORA, MIN): nu "
        "se poate calcula din minute";
    EXPECT_EQ(refusal(kLineInvoice, {{"n", nr3}, {"scv", 1}}), unit);
    EXPECT_EQ(refusal(kSheetInvoice, {{"n", nr3}, {"f", newInvoice()}}), unit);
    EXPECT_EQ(issued(nr3), "");
}

// Invoiced by the invoice editor from the whole sheet, a line is not
// invoiced again from the sheet, and the couriers see that invoice; the other
// way round the editor refuses the sheet. One invoice each time.
TEST_F(ServiceRulesTest, ALineIsInvoicedOnceEitherWayRound) {
    // the editor first
    const QString nr = sheetWithWork();
    const QString f = newInvoice();
    EXPECT_EQ(refusal(kSheetInvoice, {{"n", nr}, {"f", f}}), "");
    auto& w = sheet();
    ASSERT_TRUE(w.openDocument({today, "RepServ", nr}));
    w.lines().locate("scv", 2);
    dialogs.messages.clear();
    ASSERT_TRUE(w.runMenuItem("Emitere Factura"));
    EXPECT_TRUE(dialogs.messages.contains("Pozitia 2 are deja factura " + f + " din " + today.toString("dd.MM.yyyy")))
        << dialogs.messages.join("|").toStdString();
    EXPECT_EQ(invoiceCount(nr), "1");
    // the couriers: both lines billable and invoiced, so none is refused as "billable without invoice"
    db().scalar("select o_awb_selectie_pozitii(current_date, 'RepServ', :n)", {{"n", nr}});
    EXPECT_EQ(scalar("select string_agg(scv || ' ' || facturabil || ' ' || nr_fact, '|' order by scv) from "
                     "temp_awb_select_pozdoc"),
              QString("1 true %1|2 true %1").arg(f));

    // the sheet first: the editor refuses the sheet, its invoice keeps no line
    const QString nr2 = sheetWithWork();
    EXPECT_EQ(scalar(kLineInvoice, {{"n", nr2}, {"scv", 1}}).left(20), "S-a generat factura ");
    const QString own = scalar("select nr_doc from doc where tip_doc = 'FactCI' and nr_doc_baza = :n", {{"n", nr2}});
    const QString f2 = newInvoice();
    EXPECT_EQ(
        refusal(kSheetInvoice, {{"n", nr2}, {"f", f2}}),
        QString("Documentul RepServ %1 din %2 este deja facturat in %3!").arg(nr2, today.toString("dd.MM.yyyy"), own));
    EXPECT_EQ(scalar("select count(*) from doc_poz where tip_doc = 'FactCI' and nr_doc = :f", {{"f", f2}}), "0");
    EXPECT_EQ(invoiceCount(nr2), "1");
    // a cancelled invoice no longer holds the line
    db().execCommand("update doc set data_anulare = current_date where tip_doc = 'FactCI' and nr_doc = :f", {{"f", f}});
    EXPECT_EQ(scalar(kLineInvoice, {{"n", nr}, {"scv", 2}}).left(20), "S-a generat factura ");
}

// A cancelled sheet issues nothing: voucher, receipt, a line's invoice, the
// editor's invoice, the disassembly and its receipts all refuse.
TEST_F(ServiceRulesTest, ACancelledSheetIssuesNothing) {
    const QString nr = sheetWithWork();
    db().execCommand("update doc set data_anulare = current_date where tip_doc = 'RepServ' and nr_doc = :n",
                     {{"n", nr}});
    const QString text = QString("Documentul RepServ %1 din %2 este anulat!").arg(nr, today.toString("dd.MM.yyyy"));
    const struct {
        const char* name;
        QString sql;
    } cases[] = {
        {"voucher", kBC},
        {"receipt", kNIR},
        {"invoice of a line", kLineInvoice},
        {"invoice editor", kSheetInvoice},
        {"disassembly", "select * from o_productie_generare_dezasamblare(current_date, 'RepServ', :n, 1, 'QIR')"},
        {"disassembly receipts",
         "select * from o_productie_generare_nir_dezasamblare(current_date, 'RepServ', :n, 1, 'MP', 1, 'QIR', true)"},
    };
    const QString f = newInvoice();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal(c.sql, {{"n", nr}, {"scv", 1}, {"f", f}}), text);
    }
    EXPECT_EQ(issued(nr), "");
    EXPECT_EQ(scalar("select count(*) from doc_creare where nr_doc_sursa = :n", {{"n", nr}}), "0");
    EXPECT_EQ(scalar("select count(*) from doc_poz_piese_recuperate where nr_doc = :n", {{"n", nr}}), "0");
    // and through the sheet's label
    auto& w = sheet();
    ASSERT_TRUE(w.openDocument({today, "RepServ", nr}));
    lists[win::TfrmEmitereDoc] = [](Form&) { return int(QDialog::Accepted); };
    dialogs.errors.clear();
    EXPECT_FALSE(runGuarded([&] { w.emitereBC(); }));
    EXPECT_EQ(dialogs.errors.join("|"), text);
    EXPECT_EQ(issued(nr), "");
}

// Labour and materials are used, never given back: a quantity not above
// zero is refused when written (the materials grid, a direct statement), and
// rows written before that rule stop every issue of the sheet.
TEST_F(ServiceRulesTest, QuantitiesNotAboveZeroAreRefused) {
    const QString nr = sheetWithWork();
    auto& w = sheet();
    ASSERT_TRUE(w.openDocument({today, "RepServ", nr}));
    w.lines().locate("scv", 1);
    w.dsMateriale().append();
    w.dsMateriale().setValue("articol", "Freon R600a 420 g");
    w.dsMateriale().setValue("um", "BUC");
    w.dsMateriale().setValue("cant", Decimal::parse("-3"));
    dialogs.errors.clear();
    EXPECT_FALSE(runGuarded([&] { w.dsMateriale().post(); }));
    EXPECT_EQ(dialogs.errors.join("|"),
              "Cantitatea -3 la Freon R600a 420 g (pozitia 1) trebuie sa fie mai mare decat zero");
    w.dsMateriale().cancel();
    const struct {
        const char* name;
        QString sql;
        const char* text;
    } writes[] = {
        {"labour of -30 minutes",
         "insert into doc_poz_component (data_doc, tip_doc, nr_doc, scv, scv_component, articol, um, cant, "
         "da_nu_facturare) values (current_date, 'RepServ', :n, 1, 2, 'Incarcare freon', '-', -30, true)",
         "Cantitatea -30 la Incarcare freon (pozitia 1) trebuie sa fie mai mare decat zero"},
        {"a material set to zero",
         "update doc_poz_component set cant = 0 where nr_doc = :n and articol = 'Termostat frigider' and scv = 2",
         "Cantitatea 0 la Termostat frigider (pozitia 2) trebuie sa fie mai mare decat zero"},
    };
    for (const auto& c : writes) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal(c.sql, {{"n", nr}}), c.text);
    }
    EXPECT_EQ(scalar("select string_agg(articol || ' ' || cant::numeric(10,0), '|' order by scv, articol) from "
                     "doc_poz_component where nr_doc = :n",
                     {{"n", nr}}),
              "Inlocuire termostat 45|Termostat frigider 1|Incarcare freon 60|Termostat frigider 2");

    // rows from before the rule: every issue refuses, naming the row, and nothing moves in stock
    db().execScript("begin; alter table doc_poz_component disable trigger doc_poz_component_cant;");
    db().execCommand("update doc_poz_component set cant = -3 where nr_doc = :n and articol = 'Termostat frigider' "
                     "and scv = 1",
                     {{"n", nr}});
    db().execScript("alter table doc_poz_component enable trigger doc_poz_component_cant; commit;");
    const QString text = "Cantitatea -3 la Termostat frigider (pozitia 1) trebuie sa fie mai mare decat zero";
    const QString f = newInvoice();
    for (const QString& sql : {kBC, kNIR, kLineInvoice, kSheetInvoice}) {
        SCOPED_TRACE(sql.toStdString());
        EXPECT_EQ(refusal(sql, {{"n", nr}, {"scv", 1}, {"f", f}}), text);
    }
    EXPECT_EQ(issued(nr), "");
    EXPECT_EQ(scalar("select count(*) from doc_creare where nr_doc_sursa = :n", {{"n", nr}}), "0");
}

// A line with an issued document and a sheet with any stay, and so do the
// links; the refusal names the document. A line without documents goes.
TEST_F(ServiceRulesTest, DeletingWhatIssuedDocumentsIsRefused) {
    const QString nr = sheetWithWork();
    const QString bc = db().scalar(kBC, {{"n", nr}}).asString();
    const QString d = today.toString("dd.MM.yyyy");
    // line 3: labour only, invoiced on its own; line 4: nothing issued
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, activitate) values "
                     "(current_date, 'RepServ', :n, 3, 'Frigider Arctic 300 L', '-', 1, 'G'),"
                     "(current_date, 'RepServ', :n, 4, 'Frigider Arctic 300 L', '-', 1, 'G')",
                     {{"n", nr}});
    db().execCommand("insert into doc_poz_component (data_doc, tip_doc, nr_doc, scv, scv_component, articol, um, cant, "
                     "da_nu_facturare) values (current_date, 'RepServ', :n, 3, 1, 'Incarcare freon', '-', 30, true)",
                     {{"n", nr}});
    const QString fact = [&] {
        db().scalar(kLineInvoice, {{"n", nr}, {"scv", 3}});
        return scalar("select nr_doc from doc where tip_doc = 'FactCI' and nr_doc_baza = :n", {{"n", nr}});
    }();
    const QString links = "select count(*) from doc_creare where nr_doc_sursa = :n";
    const QString linksBefore = scalar(links, {{"n", nr}});
    const struct {
        const char* name;
        QString sql;
        QString text;
    } cases[] = {
        {"the invoiced line", "delete from doc_poz where tip_doc = 'RepServ' and nr_doc = :n and scv = 3",
         QString("Pozitia 3 are documentul emis FactCI %1 din %2, nu se poate sterge").arg(fact, d)},
        {"a line whose materials are on the voucher",
         "delete from doc_poz where tip_doc = 'RepServ' and nr_doc = :n and scv = 2",
         QString("Pozitia 2 are documentul emis BC %1 din %2, nu se poate sterge").arg(bc, d)},
        {"the sheet", "delete from doc where tip_doc = 'RepServ' and nr_doc = :n",
         QString("Fisa %1 din %2 are documentul emis BC %3 din %2, nu se poate sterge").arg(nr, d, bc)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal(c.sql, {{"n", nr}}), c.text);
    }
    // emptying the sheet at once stops at the first line that holds a document
    EXPECT_TRUE(refusal("delete from doc_poz where tip_doc = 'RepServ' and nr_doc = :n", {{"n", nr}})
                    .endsWith(", nu se poate sterge"));
    EXPECT_EQ(scalar("select count(*) from doc_poz where tip_doc = 'RepServ' and nr_doc = :n", {{"n", nr}}), "4");
    EXPECT_EQ(scalar(links, {{"n", nr}}), linksBefore);
    // the sheet's "Stergere pozitii": the database's refusal shown, every line kept
    auto& w = sheet();
    ASSERT_TRUE(w.openDocument({today, "RepServ", nr}));
    dialogs.answers.enqueue(true);
    dialogs.messages.clear();
    runGuarded([&] { w.runMenuItem("Stergere pozitii"); });
    EXPECT_TRUE(dialogs.messages.join("|").contains(", nu se poate sterge"))
        << dialogs.messages.join("|").toStdString();
    EXPECT_EQ(scalar("select count(*) from doc_poz where tip_doc = 'RepServ' and nr_doc = :n", {{"n", nr}}), "4");
    // a line with nothing issued goes; so does a sheet that issued nothing
    EXPECT_EQ(refusal("delete from doc_poz where tip_doc = 'RepServ' and nr_doc = :n and scv = 4", {{"n", nr}}), "");
    const QString bare = sheetWithWork();
    EXPECT_EQ(refusal("delete from doc where tip_doc = 'RepServ' and nr_doc = :n", {{"n", bare}}), "");
}

// A labour or material row that an issued document holds keeps what that
// document took from it: a material is on the sheet's voucher, an
// invoiceable row on its line's invoice. Changing or deleting it is refused,
// naming the document, and nothing changes; a row no document holds stays
// editable. The materials grid, a quantity typed and saved, shows the refusal.
TEST_F(ServiceRulesTest, RowsThatIssuedDocumentsAreNotChanged) {
    const QString nr = sheetWithWork();
    const QString bc = db().scalar(kBC, {{"n", nr}}).asString();
    ASSERT_EQ(scalar(kLineInvoice, {{"n", nr}, {"scv", 1}}).left(20), "S-a generat factura ");
    const QString fact = scalar("select nr_doc from doc where tip_doc = 'FactCI' and nr_doc_baza = :n", {{"n", nr}});
    const QString d = today.toString("dd.MM.yyyy");
    const QString byBC =
        QString("Pozitia %2 are documentul emis BC %1 din %3, Termostat frigider nu se poate ").arg(bc);
    const QString rows = "select string_agg(scv || ' ' || articol || ' ' || trim_scale(cant) || ' ' || um || ' ' || "
                         "da_nu_facturare || ' ' || coalesce(detaliu_articol, '-'), '|' order by scv, articol) "
                         "from doc_poz_component where nr_doc = :n";
    const QString before = scalar(rows, {{"n", nr}});
    const QString row = " where nr_doc = :n and scv = %1 and articol = '%2'";
    const struct {
        const char* name;
        QString sql;
        QString text;
    } cases[] = {
        {"a material's quantity on the voucher",
         "update doc_poz_component set cant = 4" + row.arg(2).arg("Termostat frigider"),
         byBC.arg(2).arg(d) + "modifica"},
        {"a material made invoiceable",
         "update doc_poz_component set da_nu_facturare = true" + row.arg(2).arg("Termostat frigider"),
         byBC.arg(2).arg(d) + "modifica"},
        {"an invoiced material's article",
         "update doc_poz_component set articol = 'Freon R600a 420 g'" + row.arg(1).arg("Termostat frigider"),
         byBC.arg(1).arg(d) + "modifica"},
        {"invoiced labour's minutes", "update doc_poz_component set cant = 50" + row.arg(1).arg("Inlocuire termostat"),
         QString("Pozitia 1 are documentul emis FactCI %1 din %2, Inlocuire termostat nu se poate modifica")
             .arg(fact, d)},
        {"invoiced labour's text",
         "update doc_poz_component set detaliu_articol = 'x'" + row.arg(1).arg("Inlocuire termostat"),
         QString("Pozitia 1 are documentul emis FactCI %1 din %2, Inlocuire termostat nu se poate modifica")
             .arg(fact, d)},
        {"invoiced labour deleted", "delete from doc_poz_component" + row.arg(1).arg("Inlocuire termostat"),
         QString("Pozitia 1 are documentul emis FactCI %1 din %2, Inlocuire termostat nu se poate sterge")
             .arg(fact, d)},
        {"a material deleted", "delete from doc_poz_component" + row.arg(2).arg("Termostat frigider"),
         byBC.arg(2).arg(d) + "sterge"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal(c.sql, {{"n", nr}}), c.text);
        EXPECT_EQ(scalar(rows, {{"n", nr}}), before);
    }
    // labour of a line not invoiced yet is on no document: it stays editable
    EXPECT_EQ(refusal("update doc_poz_component set cant = 75" + row.arg(2).arg("Incarcare freon"), {{"n", nr}}), "");
    EXPECT_EQ(refusal("update doc_poz_component set loc = null" + row.arg(1).arg("Termostat frigider"), {{"n", nr}}),
              "");

    // the window: line 2's thermostat typed as 4 and saved
    auto& w = sheet();
    ASSERT_TRUE(w.openDocument({today, "RepServ", nr}));
    ASSERT_TRUE(w.lines().locate("scv", 2));
    auto* g = w.findChild<grid::GridWidget*>("gridMateriale");
    ASSERT_TRUE(g);
    const int r = shownRowOf(*g, "articol", "Termostat frigider");
    ASSERT_GE(r, 0);
    const QModelIndex idx = cellIndex(*g, r, "cant");
    g->view()->setCurrentIndex(idx);
    g->view()->edit(idx);
    QWidget* ed = g->view()->indexWidget(idx);
    ASSERT_TRUE(ed);
    QLineEdit* box = qobject_cast<QLineEdit*>(ed);
    if (!box) box = ed->findChild<QLineEdit*>();
    ASSERT_TRUE(box);
    box->selectAll();
    QTest::keyClicks(box, "4");
    QTest::keyClick(box, Qt::Key_Return); // the cell committed: the row is being edited
    QToolButton* post = test::navButton(*g, grid::NavPost);
    ASSERT_TRUE(post);
    EXPECT_TRUE(post->isEnabled());
    dialogs.errors.clear();
    QTest::mouseClick(post, Qt::LeftButton);
    EXPECT_EQ(dialogs.errors.join("|"), byBC.arg(2).arg(d) + "modifica") << dialogs.messages.join("|").toStdString();
    if (w.dsMateriale().isEditing()) w.dsMateriale().cancel();
    EXPECT_EQ(
        scalar("select trim_scale(cant) from doc_poz_component" + row.arg(2).arg("Termostat frigider"), {{"n", nr}}),
        "2");
}

// The sheet's materials leave stock once, whichever of its documents is
// operated first. The invoice of a sheet whose voucher consumed its
// materials bills them without taking them again: a warehouse filled in by
// the operator and the discharge run are refused, naming the voucher. The
// other way round, an invoice of the sheet filled in with a warehouse and
// operated first: the sheet's voucher issued afterwards is refused, naming
// the invoice. Both roads to the invoice (a line's invoice, the invoice
// editor's from the whole sheet); nothing more moves in stock and the
// refused document is not written.
TEST_F(ServiceRulesTest, ASheetsMaterialsLeaveStockOnceWhicheverDocumentIsOperatedFirst) {
    const QString left = "select trim_scale(sum(cant)) from view_stoc_curent_ma_simplu "
                         "where articol = 'Termostat frigider' and magazie_sursa = 'MP'";
    const QString d = today.toString("dd.MM.yyyy");
    const struct {
        const char* name;
        QString issue;
        bool voucherFirst;
    } cases[] = {
        {"voucher, then a line's invoice", kLineInvoice, true},
        {"voucher, then the editor's invoice from the sheet", kSheetInvoice, true},
        {"a line's invoice, then the voucher", kLineInvoice, false},
        {"the editor's invoice from the sheet, then the voucher", kSheetInvoice, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString nr = sheetWithWork();
        const QString bc = c.voucherFirst ? db().scalar(kBC, {{"n", nr}}).asString() : QString();
        QString f = newInvoice();
        db().exec(c.issue, {{"n", nr}, {"scv", 1}, {"f", f}});
        if (c.issue == kLineInvoice) {
            db().execCommand("delete from doc where tip_doc = 'FactCI' and nr_doc = :f", {{"f", f}});
            f = scalar("select nr_doc from doc where tip_doc = 'FactCI' and nr_doc_baza = :n", {{"n", nr}});
        }
        const QString scv = scalar("select min(scv) from doc_poz where tip_doc = 'FactCI' and nr_doc = :f and "
                                   "articol = 'Termostat frigider'",
                                   {{"f", f}});
        ASSERT_FALSE(scv.isEmpty());
        db().execCommand("update doc set magazie_sursa = 'MP' where tip_doc = 'FactCI' and nr_doc = :f", {{"f", f}});
        if (c.voucherFirst) {
            const QString stock = scalar(left, {});
            EXPECT_EQ(refusal("select o_stoc_scad(current_date, 'FactCI', :f)", {{"f", f}}),
                      QString("Articolul Termostat frigider (pozitia %1) a fost consumat prin bonul de consum BC %2 "
                              "din %3 emis din documentul sursa, nu se opereaza in stoc")
                          .arg(scv, bc, d));
            EXPECT_EQ(
                scalar("select count(*) from doc_poz_stoc where tip_doc_e = 'FactCI' and nr_doc_e = :f", {{"f", f}}),
                "0");
            EXPECT_EQ(
                scalar("select count(*) from doc where tip_doc = 'FactCI' and nr_doc = :f and data_stoc is not null",
                       {{"f", f}}),
                "0");
            EXPECT_EQ(scalar(left, {}), stock);
        } else {
            ASSERT_EQ(refusal("select o_stoc_scad(current_date, 'FactCI', :f)", {{"f", f}}), "");
            const QString stock = scalar(left, {});
            const QString vouchers = "select count(*) from doc where tip_doc = 'BC' and nr_doc_baza = :n";
            EXPECT_EQ(refusal(kBC, {{"n", nr}}),
                      QString("Articolul Termostat frigider (pozitia 1) a fost descarcat din stoc prin FactCI %1 din "
                              "%2 emis din documentul sursa, nu se opereaza in stoc")
                          .arg(f, d));
            EXPECT_EQ(scalar(vouchers, {{"n", nr}}), "0");
            EXPECT_EQ(scalar(left, {}), stock);
        }
    }
}

// Two sessions issue the same document from one sheet: the second waits for
// the first, then sees its document and refuses with its own text. One
// document each time.
TEST_F(ServiceRulesTest, ConcurrentIssuesGiveOneDocumentAndOneRefusal) {
    const QString d = today.toString("dd.MM.yyyy");
    struct Case {
        const char* name;
        QString sql;
        QString tip;
        // the second session's refusal (or answer), given the sheet and the first document
        std::function<QString(const QString& nr, const QString& first)> expected;
        std::function<void(const QString& nr)> prepare = nullptr;
    };
    // the salvaged parts of line 1 proposed from the group's recipe and replaced by the real parts
    const auto salvagedParts = [this](const QString& nr) {
        db().scalar("select * from o_productie_generare_dezasamblare(current_date, 'RepServ', :n, 1, 'QIR')",
                    {{"n", nr}});
        for (const auto& [standard, real] : {std::pair{"Termostat frigider", "Freon R600a 420 g"},
                                             std::pair{"Compresor frigider 1/4 CP", "Termostat frigider"}})
            db().execCommand("update doc_poz_piese_recuperate set piesa_recuperata = :r where nr_doc = :n and "
                             "piesa_standard = :s",
                             {{"n", nr}, {"s", QString(standard)}, {"r", QString(real)}});
    };
    const Case cases[] = {
        {"voucher", kBC, "BC",
         [](const QString&, const QString&) { return QString("Exista deja un BC generat din acest document"); }},
        {"receipt", kNIR, "NIR",
         [](const QString&, const QString&) { return QString("Exista deja un NIR generat din acest document"); }},
        {"invoice of a line", kLineInvoice, "FactCI",
         [d](const QString&, const QString& first) {
             return QString("Pozitia 1 are deja factura %1 din %2").arg(first, d);
         }},
        {"invoice editor from the sheet", kSheetInvoice, "FactCI",
         [d](const QString& nr, const QString& first) {
             return QString("Documentul RepServ %1 din %2 este deja facturat in %3!").arg(nr, d, first);
         }},
        {"receipts of a disassembled line",
         "select * from o_productie_generare_nir_dezasamblare(current_date, 'RepServ', :n, 1, null, 1, 'QIR', false)",
         "NIR",
         [](const QString&, const QString&) { return QString("Documentele dezasamblarii pozitiei 1 sunt deja emise"); },
         salvagedParts},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString nr = sheetWithWork();
        if (c.prepare) c.prepare(nr);
        auto holder = newConnection();
        auto other = newConnection();
        const QString f1 = newInvoice(holder.get());
        const QString f2 = newInvoice(other.get());
        const int otherPid = backendPid(*other);
        holder->execCommand("begin");
        const Result first = holder->exec(c.sql, {{"n", nr}, {"scv", 1}, {"f", f1}});
        QString answer;
        SessionThread second([&] {
            const Result r = other->exec(c.sql, {{"n", nr}, {"scv", 1}, {"f", f2}});
            answer = r.value(0, 0).isNull() ? QString() : r.value(0, 0).asString();
        });
        EXPECT_TRUE(waitsForLock(db(), otherPid, second.finished()));
        holder->execCommand("commit");
        const std::optional<QString> err = second.join();
        const QString firstDoc =
            c.tip == "FactCI"
                ? scalar(
                      "select string_agg(distinct d.nr_doc, ',') from doc d join doc_poz p on (p.data_doc, p.tip_doc, "
                      "p.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc) where d.tip_doc = 'FactCI' and "
                      "(d.nr_doc_baza = :n or p.nr_doc_initial = :n)",
                      {{"n", nr}})
                : first.value(0, 0).asString();
        const QString got = err ? *err : answer;
        EXPECT_EQ(got, c.expected(nr, firstDoc));
        EXPECT_EQ(scalar("select count(*) from doc where tip_doc = :t and (nr_doc_baza = :n or nr_doc in (select "
                         "p.nr_doc from doc_poz p where p.tip_doc = :t and p.nr_doc_initial = :n))",
                         {{"t", c.tip}, {"n", nr}}),
                  "1");
    }
}

namespace {

// Two operators take the lines of one warranty certificate into the same
// empty sheet at once: the second waits for the first and is then refused
// with the sheet's own text; the lines are there once. A sheet that has
// lines is refused by the database too.
TEST_F(ServiceRulesTest, LinesFromTheCertificateTwiceAtOnceGiveOneCopyAndOneRefusal) {
    db().execScript(
        "insert into doc (data_doc, tip_doc, nr_doc, partener, emitent, moneda, curs) values "
        "(current_date, 'CertGar', 'CG-C1', 'IONESCU MARIA', 'QIR', 'Lei', 1);"
        "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, cod_rezervare_furn) values "
        "(current_date, 'CertGar', 'CG-C1', 1, 'Frigider Arctic 300 L', '-', 1, 'FA300-0101'),"
        "(current_date, 'CertGar', 'CG-C1', 2, 'Frigider Arctic 300 L', '-', 1, 'FA300-0102')");
    const QString nr =
        scalar("insert into doc (data_doc, tip_doc, nr_doc, partener, gr_doc, emitent, operator, moneda, curs, "
               "data_doc_baza, tip_doc_baza, nr_doc_baza) values (current_date, 'RepServ', '', 'IONESCU MARIA', "
               "'Direct', 'QIR', 'QIR', 'Lei', 1, current_date, 'CertGar', 'CG-C1') returning nr_doc");
    const QString sql = "select * from o_gen_generare_pozitii_document_negru(current_date, 'CertGar', 'CG-C1', "
                        "current_date, 'RepServ', :n, 'QIR', false, 'Lei', 1, false, false, false)";
    const QString refused = "Stergeti toate pozitiile inainte de a incerc generarea!";
    auto holder = newConnection();
    auto other = newConnection();
    const int otherPid = backendPid(*other);
    holder->execCommand("begin");
    holder->execCommand(sql, {{"n", nr}});
    SessionThread second([&] { other->execCommand(sql, {{"n", nr}}); });
    EXPECT_TRUE(waitsForLock(db(), otherPid, second.finished()));
    holder->execCommand("commit");
    EXPECT_EQ(second.join().value_or("(accepted)"), refused);
    EXPECT_EQ(second.state(), "QR001");
    EXPECT_EQ(scalar("select string_agg(scv || ' ' || cod_rezervare_furn, ', ' order by scv) from doc_poz where "
                     "tip_doc = 'RepServ' and nr_doc = :n",
                     {{"n", nr}}),
              "1 FA300-0101, 2 FA300-0102");
    // the same refusal later, on one session
    EXPECT_EQ(refusal(sql, {{"n", nr}}), refused);
}

} // namespace
