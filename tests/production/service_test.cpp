// The service workshop against the demo database: the repair sheet from its
// menu entry (reception, lines, warranty status, defects, parcel contents,
// labour and materials, the delete refusals, the search), the supervisor
// rules of the labour rows, the nomenclatures per article group and the
// warranty certificates. Every document test ends with the ledger check.
#include "support/PickRoad.h"
#include "app/windows/FrmMenuProductie.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "core/grid/GridWidget.h"
#include "app/families/CodeListWindow.h"
#include "production/service/FrmProdCertificateGarantie.h"
#include "production/service/FrmProdReparatiiInService.h"
#include "production/service/FrmServiceNomenclatoare.h"
#include "production/service/ServiceRules.h"
#include "ServiceFixture.h"
#include <QDateEdit>
#include <QTabWidget>

using namespace qir;
using namespace qir::test;
using namespace qir::service;

namespace {

QString q(const char* s) { return QString::fromUtf8(s); }

// ----------------------------------------------------------------- rules without windows

struct StatusCase {
    const char* name;
    QDate purchase, sheet;
    const char* grDoc;
    const char* current;
    const char* expected;
};

TEST(ServiceRules, WarrantyStatusFromThePurchaseDate) {
    const QDate d(2026, 12, 10);
    const StatusCase cases[] = {
        {"same day", d, d, "FAN", "", "G"},
        {"730 days before is still in warranty", d.addDays(-730), d, "FAN", "", "G"},
        {"731 days before is out of warranty", d.addDays(-731), d, "Direct", "G", "PG"},
        {"a purchase after the sheet counts the same way", d.addDays(731), d, "Direct", "", "PG"},
        {"a few days after the sheet", d.addDays(5), d, "Direct", "", "G"},
        {"no date keeps the status", QDate(), d, "Direct", "PG", "PG"},
        {"no date on a return sheet", QDate(), d, "RETUR", "G", "RETUR"},
        {"a return sheet whatever the date", d.addDays(-10), d, "RETUR", "", "RETUR"},
    };
    for (const StatusCase& c : cases)
        EXPECT_EQ(warrantyStatus(c.purchase, c.sheet, q(c.grDoc), q(c.current)), q(c.expected)) << c.name;
}

TEST(ServiceRules, WarrantyEndIsThirtyDaysAMonth) {
    const struct {
        QDate start;
        int months;
        QDate end;
    } cases[] = {
        {QDate(2024, 1, 31), 1, QDate(2024, 3, 1)}, // not 2024-02-29
        {QDate(2024, 1, 1), 12, QDate(2024, 1, 1).addDays(360)},
        {QDate(2024, 1, 1), 24, QDate(2024, 1, 1).addDays(720)},
        {QDate(2024, 5, 5), 0, QDate(2024, 5, 5)},
    };
    for (const auto& c : cases) EXPECT_EQ(warrantyEnd(c.start, c.months), c.end) << c.months;
}

TEST(ServiceRules, ItemsJoinedWithSemicolonsAndCourierAddresses) {
    EXPECT_EQ(appendItem("", "Nu raceste"), "Nu raceste");
    EXPECT_EQ(appendItem("Zgomot", "Nu raceste"), "Zgomot;Nu raceste");
    EXPECT_EQ(courierEmails("FAN", "f@x", "n@x", "s@x"), "f@x; s@x");
    EXPECT_EQ(courierEmails("NEMO", "f@x", "n@x", "s@x"), "n@x; s@x");
    EXPECT_EQ(courierEmails("Direct", "f@x", "n@x", "s@x"), "");
}

// ----------------------------------------------------------------- the windows

class ServiceTest : public ServiceWindowTest {
protected:
    void SetUp() override {
        ServiceWindowTest::SetUp();
        db().execScript("insert into emitent (emitent) values ('ION') on conflict do nothing;");
    }
    // The operator clicks the row in the list's grid and presses its "Ok".
    static std::function<int(Form&)> choose(const QString& field, const QString& value) {
        return test::chooseRow(field, value);
    }
    static std::function<int(Form&)> tick(const QString& field, const QStringList& values) {
        return [field, values](Form& f) {
            auto& l = dynamic_cast<TServiceCheckList&>(f);
            l.tick(field, values);
            l.pressOk();
            return f.result();
        };
    }
    TfrmProdReparatiiInService& sheet() {
        auto& w = form<TfrmProdReparatiiInService>();
        if (!w.isVisible()) w.showForm();
        return w;
    }
    // A saved sheet of the operator, received in `mod`, the editor on it.
    QString newSheet(const QString& mod = "Direct", const QString& partener = "IONESCU MARIA") {
        auto& w = sheet();
        w.newDocument();
        w.header().setValue("partener", partener);
        w.header().setValue("gr_doc", mod);
        w.saveHeader();
        return w.header().asString("nr_doc");
    }
    // A line of the product, saved, with status "G".
    void newProductLine(const QString& articol = "Frigider Arctic 300 L") {
        auto& w = sheet();
        w.newLine();
        w.lines().setValue("articol", articol);
        w.lines().setValue("activitate", "G");
        w.saveLine();
    }
};

// An operator's whole path from the menu: receive a product, record its
// defects, parcel contents, labour and materials, refuse the delete while
// anything hangs on the sheet, find it again.
TEST_F(ServiceTest, RepairSheetFromTheMenuReceiveRecordFindDelete) {
    const auto& table = TfrmMenuProductie::dispatchTable();
    for (const char* id :
         {"Reparatii in service", "Nomenclatoare Service", "Manopera pe Grupe de produs", "Certificate de garantie"}) {
        const auto e = std::find_if(table.begin(), table.end(), [id](const MenuEntry& m) { return m.id == id; });
        ASSERT_NE(e, table.end()) << id;
        for (const QString& w : e->create) EXPECT_TRUE(WindowRegistry::has(w)) << w.toStdString();
    }
    EXPECT_FALSE(TfrmMenuProductie::entriesWithoutWindow().contains("Reparatii in service"));

    // the window starts empty and a new sheet has the operator's defaults
    auto& w = sheet();
    EXPECT_TRUE(w.header().isActive());
    EXPECT_TRUE(w.header().isEmpty());
    w.newDocument();
    EXPECT_EQ(w.header().asString("tip_doc"), "RepServ");
    EXPECT_EQ(w.header().asDate("data_doc"), QDate::currentDate());
    EXPECT_EQ(w.header().asString("cine_preda"), "QIR");
    EXPECT_EQ(w.header().asString("cine_primeste"), "QIR");
    EXPECT_EQ(w.header().asString("emitent"), "QIR");
    w.header().setValue("partener", "IONESCU MARIA");
    // no reception mode: refused, nothing written
    EXPECT_FALSE(runGuarded([&] { w.saveHeader(); }));
    EXPECT_EQ(dialogs.messages.value(0), "Completati informatia ModReceptie");
    EXPECT_TRUE(w.header().isEditing());
    // the reception mode from its list brings the courier addresses
    lists[win::TfrmGrDoc] = choose("gr_doc", "FAN");
    ASSERT_TRUE(w.runPicker(DocPart::Header, "gr_doc"));
    EXPECT_EQ(w.header().asString("loc_destinatie"), "comenzi@fancourier.demo; service@rivizuvoz.demo");
    w.saveHeader();
    const QString nr = w.header().asString("nr_doc");
    ASSERT_FALSE(nr.isEmpty()); // numbered by the database
    const Params key{{"d", QDate::currentDate()}, {"n", nr}};
    EXPECT_EQ(scalar("select partener || '/' || gr_doc from doc where data_doc = :d and tip_doc = 'RepServ' and "
                     "nr_doc = :n",
                     key),
              "IONESCU MARIA/FAN");

    // a line: number 1, unit "-", quantity 1; the purchase date gives the status
    w.newLine();
    EXPECT_EQ(w.lines().asInt("scv"), 1);
    EXPECT_EQ(w.lines().asString("um"), "-");
    w.lines().setValue("articol", "Frigider Arctic 300 L");
    w.lines().setValue("cod_colet", "356938035643809");
    EXPECT_FALSE(runGuarded([&] { w.saveLine(); })); // no status yet
    EXPECT_EQ(dialogs.lastMessage(), "Completati stare produs");
    w.lines().setValue("data_doc_initial", QDate::currentDate().addDays(-800));
    EXPECT_EQ(w.lines().asString("activitate"), "PG");
    w.lines().setValue("data_doc_initial", QDate::currentDate().addDays(-100));
    EXPECT_EQ(w.lines().asString("activitate"), "G");
    w.saveLine();

    // defects of the product's group, ticked in the list, make the diagnosis
    lists[win::Tfrmgr_articol_defecte] = tick("service_defect", {"Nu raceste", "Scurgere freon"});
    ASSERT_TRUE(w.alegeDefecte());
    EXPECT_EQ(scalar("select detaliu_articol from doc_poz where nr_doc = :n and tip_doc = 'RepServ'", {{"n", nr}}),
              "Nu raceste;Scurgere freon");
    EXPECT_EQ(w.dsDefecte().recordCount(), 2);
    // the parcel contents
    lists[win::Tfrmgr_articol_continut_colet] = tick("continut_colet", {"Manual", "Rafturi"});
    ASSERT_TRUE(w.alegeContinutColet());
    EXPECT_EQ(w.lines().asString("detaliu_text"), "Manual;Rafturi");
    // labour from the group's list: minutes from the list, the operator as repairer
    lists[win::Tfrmgr_articol_manopera_service] = tick("operatie", {"Incarcare freon", "Inlocuire termostat"});
    w.dsManopera().append(); // the empty row opened to reach the button goes
    ASSERT_TRUE(w.alegeManopera());
    EXPECT_EQ(scalar("select string_agg(scv_component || ' ' || articol || ' ' || cant::numeric(10,0) || ' ' || um "
                     "|| ' ' || emitent, '|' order by scv_component) from doc_poz_component where nr_doc = :n",
                     {{"n", nr}}),
              "1 Incarcare freon 60 - QIR|2 Inlocuire termostat 45 - QIR");
    // a material typed in its grid: numbered apart from the labour
    w.dsMateriale().append();
    EXPECT_EQ(w.dsMateriale().asInt("scv_component"), 1);
    w.dsMateriale().setValue("articol", "Termostat frigider");
    w.dsMateriale().setValue("um", "BUC");
    w.dsMateriale().setValue("cant", Decimal::parse("1"));
    w.dsMateriale().post();
    EXPECT_EQ(w.dsManopera().recordCount(), 2);
    EXPECT_EQ(w.dsMateriale().recordCount(), 1);

    // found again by the search, which loads it into the editor
    auto& s = form<TfrmProdRepServCauta>();
    s.showForm();
    EXPECT_FALSE(s.daNuCautare());
    w.openDocument({QDate(2026, 12, 1), "RepServ", "FR00001"}); // another sheet first
    EXPECT_EQ(w.header().asString("nr_doc"), "FR00001");
    s.deDataIncep->setDate(QDate::currentDate());
    s.deDataSf->setDate(QDate::currentDate());
    s.cauta();
    ASSERT_TRUE(s.dsdoc.locate("nr_doc", nr));
    EXPECT_EQ(w.header().asString("nr_doc"), nr);
    EXPECT_EQ(w.dsManopera().recordCount(), 2);

    // nothing is deleted while the sheet has lines; "Stergere pozitii" takes them with their rows
    dialogs.messages.clear();
    EXPECT_TRUE(runGuarded([&] { w.deleteHeader(); }));
    EXPECT_EQ(dialogs.messages, QStringList({"Fisa are pozitii! Nu se sterge!"}));
    dialogs.answers.enqueue(false);
    EXPECT_TRUE(w.runMenuItem("Stergere pozitii"));
    EXPECT_EQ(scalar("select count(*) from doc_poz where nr_doc = :n and tip_doc = 'RepServ'", {{"n", nr}}), "1");
    dialogs.answers.enqueue(true);
    EXPECT_TRUE(w.runMenuItem("Stergere pozitii"));
    EXPECT_EQ(dialogs.lastQuestion(), "Sunteti sigur ca doriti stergerea tuturor pozitiilor?");
    EXPECT_EQ(scalar("select count(*) from doc_poz where nr_doc = :n and tip_doc = 'RepServ'", {{"n", nr}}), "0");
    EXPECT_EQ(scalar("select count(*) from doc_poz_component where nr_doc = :n", {{"n", nr}}), "0");
    EXPECT_EQ(scalar("select count(*) from doc_poz_defecte where nr_doc = :n", {{"n", nr}}), "0");
    dialogs.answers.enqueue(true);
    EXPECT_TRUE(runGuarded([&] { w.deleteHeader(); }));
    EXPECT_EQ(scalar("select count(*) from doc where nr_doc = :n and tip_doc = 'RepServ'", {{"n", nr}}), "0");
}

// Deleting a sheet: the first refusal that holds, in the sheet's order.
TEST_F(ServiceTest, DeleteRefusalsInOrder) {
    struct Case {
        const char* name;
        bool line, awb, email;
        const char* message; // empty: deleted
    };
    const Case cases[] = {
        {"lines and a reception consignment: only the first", true, true, true, "Fisa are pozitii! Nu se sterge!"},
        {"a reception consignment", false, true, true, "Fisa are AWB Receptie! Nu se sterge!"},
        {"an e-mail sent", false, false, true, "Fisa are completata informatia E_MAIL Transmis! Nu se sterge!"},
        {"nothing hangs on it", false, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString nr = newSheet();
        auto& w = sheet();
        if (c.line) newProductLine();
        if (c.awb) {
            w.header().edit();
            w.header().setValue("transport_nr", "AWB123");
            w.saveHeader();
        }
        if (c.email)
            db().execCommand("insert into doc_email (data_doc, tip_doc, nr_doc, emitent, email_adr) values "
                             "(current_date, 'RepServ', :n, 'QIR', 'client@x.ro')",
                             {{"n", nr}});
        w.openDocument({QDate::currentDate(), "RepServ", nr});
        dialogs.messages.clear();
        if (!*c.message) dialogs.answers.enqueue(true);
        EXPECT_TRUE(runGuarded([&] { w.deleteHeader(); }));
        EXPECT_EQ(dialogs.messages.join("|"), q(c.message));
        EXPECT_EQ(scalar("select count(*) from doc where tip_doc = 'RepServ' and nr_doc = :n", {{"n", nr}}),
                  *c.message ? "1" : "0");
        if (c.line) { // leave the ledger as it was
            dialogs.answers.enqueue(true);
            w.deleteAllLines();
        }
    }
}

// The customer of a sheet: its issuer or an operator with the work-point
// right may change it; the others are refused and the customer stays.
TEST_F(ServiceTest, CustomerChangeNeedsTheIssuerOrTheWorkPointRight) {
    const struct {
        const char* emitent;
        bool right;
        bool allowed;
    } cases[] = {{"QIR", false, true}, {"ION", false, false}, {"ION", true, true}};
    for (const auto& c : cases) {
        const QString nr = newSheet();
        db().execCommand("update doc set emitent = :e where tip_doc = 'RepServ' and nr_doc = :n",
                         {{"e", QString(c.emitent)}, {"n", nr}});
        ts.profile().gDaNuSchimbarePL = c.right;
        auto& w = sheet();
        w.refreshHeader();
        dialogs.messages.clear();
        w.header().edit();
        w.header().setValue("partener", "POPESCU ION");
        EXPECT_EQ(w.header().asString("partener"), c.allowed ? "POPESCU ION" : "IONESCU MARIA") << c.emitent;
        EXPECT_EQ(dialogs.messages.join("|"), c.allowed ? "" : "Nu aveti dreptul sa modificati partenerul");
        w.header().cancel();
        ts.profile().gDaNuSchimbarePL = false;
    }
    // the reception consignment names who received the parcel
    sheet().header().edit();
    db().execCommand("select 1");
    ts.profile().gEmitent = "ION";
    sheet().header().setValue("transport_nr", "AWB9");
    EXPECT_EQ(sheet().header().asString("cine_primeste"), "ION");
    sheet().header().cancel();
    ts.profile().gEmitent = "QIR";
}

// A return sheet: every new line and every purchase date gives "RETUR"; a
// new line takes the largest number + 1.
TEST_F(ServiceTest, ReturnSheetAndLineNumbers) {
    newSheet("RETUR");
    auto& w = sheet();
    w.newLine();
    EXPECT_EQ(w.lines().asString("activitate"), "RETUR");
    w.lines().setValue("articol", "Frigider Arctic 300 L");
    w.lines().setValue("data_doc_initial", QDate::currentDate().addDays(-5));
    EXPECT_EQ(w.lines().asString("activitate"), "RETUR");
    w.saveLine();
    newProductLine();
    newProductLine();
    EXPECT_EQ(w.lines().asInt("scv"), 3);
    dialogs.answers.enqueue(true);
    w.deleteAllLines();
}

// The line's status ("stare") from the activities list: the chosen one
// written on the line; leaving the list keeps the status it had.
TEST_F(ServiceTest, LineStatusFromTheActivitiesList) {
    db().execScript("insert into activitate (activitate) values ('In reparatie') on conflict do nothing;");
    const QString nr = newSheet();
    newProductLine();
    auto& w = sheet();
    lists[win::TfrmActivitate] = [](Form&) { return int(QDialog::Rejected); };
    EXPECT_FALSE(w.runPicker(DocPart::Lines, "activitate"));
    EXPECT_EQ(w.lines().asString("activitate"), "G");
    lists[win::TfrmActivitate] = choose("activitate", "In reparatie");
    ASSERT_TRUE(w.runPicker(DocPart::Lines, "activitate"));
    w.saveLine();
    EXPECT_EQ(scalar("select activitate from doc_poz where tip_doc = 'RepServ' and nr_doc = :n", {{"n", nr}}),
              "In reparatie");
    dialogs.answers.enqueue(true);
    w.deleteAllLines();
}

// Defects: a defect already on the line is refused by name and stops the
// rest; a diagnosis already written is appended to; the last defect deleted
// empties it, one of two keeps it; a cancelled list changes nothing.
TEST_F(ServiceTest, DefectsOfALine) {
    const QString nr = newSheet();
    newProductLine();
    auto& w = sheet();
    w.lines().edit();
    w.lines().setValue("detaliu_articol", "Zgomot");
    w.saveLine();
    lists[win::Tfrmgr_articol_defecte] = [](Form&) { return int(QDialog::Rejected); };
    EXPECT_FALSE(w.alegeDefecte());
    EXPECT_EQ(w.lines().asString("detaliu_articol"), "Zgomot");
    lists[win::Tfrmgr_articol_defecte] = tick("service_defect", {"Nu raceste", "Nu porneste"});
    ASSERT_TRUE(w.alegeDefecte());
    EXPECT_EQ(w.lines().asString("detaliu_articol"), "Zgomot;Nu porneste;Nu raceste");
    // the same defects again: the first is refused by name, the line stays in edit
    dialogs.messages.clear();
    ASSERT_TRUE(w.alegeDefecte());
    EXPECT_EQ(dialogs.messages, QStringList({"Defectul a mai fost selectat pt. aceasta pozitie - Nu porneste"}));
    EXPECT_TRUE(w.lines().isEditing());
    w.lines().cancel();
    EXPECT_EQ(w.dsDefecte().recordCount(), 2);
    w.dsDefecte().remove();
    EXPECT_FALSE(w.lines().isEditing());
    w.dsDefecte().remove();
    EXPECT_TRUE(w.lines().isEditing());
    EXPECT_TRUE(w.lines().isNull("detaliu_articol"));
    w.saveLine();
    EXPECT_EQ(
        scalar("select coalesce(detaliu_articol, '<null>') from doc_poz where nr_doc = :n and tip_doc = 'RepServ'",
               {{"n", nr}}),
        "<null>");
    dialogs.answers.enqueue(true);
    w.deleteAllLines();
}

// The labour rows' repairer: only a supervisor changes or deletes what
// another operator entered.
TEST_F(ServiceTest, SupervisorRulesOfTheLabourRows) {
    newSheet();
    newProductLine();
    auto& w = sheet();
    lists[win::Tfrmgr_articol_manopera_service] = tick("operatie", {"Incarcare freon"});
    ASSERT_TRUE(w.alegeManopera());
    Dataset& m = w.dsManopera();
    ASSERT_EQ(m.recordCount(), 1);
    EXPECT_EQ(m.asString("emitent"), "QIR");
    struct Case {
        const char* name;
        const char* role;
        const char* rowEmitent; // "" : none
        const char* action; // "change", "pick", "delete"
        const char* message; // "" : allowed
    };
    const Case cases[] = {
        {"operator changes the repairer", "Operator", "QIR", "change", "Se modifica numai de un Supervizor!"},
        {"supervisor changes the repairer", "Supervisor", "QIR", "change", ""},
        {"operator picks over a set repairer", "Operator", "QIR", "pick",
         "Informatia se modifica numai de un Supervizor!"},
        {"operator deletes another's row", "Operator", "ION", "delete",
         "Linia se poate sterge numai de  cel care a introdus-o sau de un Supervizor!"},
        {"operator deletes a row without repairer", "Operator", "", "delete", ""},
        {"operator deletes an own row", "Operator", "QIR", "delete", ""},
        {"supervisor deletes another's row", "Supervisor", "ION", "delete", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // a fresh row of the given repairer
        if (m.isEmpty()) {
            m.append();
            m.setValue("articol", "Incarcare freon");
            m.post();
        }
        db().execCommand("update doc_poz_component set emitent = :e",
                         {{"e", *c.rowEmitent ? Value(QString(c.rowEmitent)) : Value()}});
        m.refresh();
        ts.profile().gRolWin = c.role;
        dialogs.messages.clear();
        const QString before = m.asString("emitent");
        if (q(c.action) == "change") {
            m.edit();
            runGuarded([&] { m.setValue("emitent", "ION"); });
            EXPECT_EQ(m.asString("emitent"), *c.message ? before : QString("ION"));
            m.cancel();
        } else if (q(c.action) == "pick") {
            lists[win::TfrmEmitenti] = choose("emitent", "ION");
            EXPECT_FALSE(w.alegeDepanator());
        } else {
            runGuarded([&] { m.remove(); });
            EXPECT_EQ(m.recordCount(), *c.message ? 1 : 0);
        }
        EXPECT_EQ(dialogs.messages.join("|"), q(c.message));
    }
    ts.profile().gRolWin = "Operator";
    dialogs.answers.enqueue(true);
    w.deleteAllLines();
}

// Showing the window again keeps the sheet in it.
TEST_F(ServiceTest, ShowingAgainKeepsTheSheet) {
    const QString nr = newSheet();
    auto& w = sheet();
    w.close();
    w.showForm();
    EXPECT_EQ(w.header().asString("nr_doc"), nr);
}

// ----------------------------------------------------------------- nomenclatures

TEST_F(ServiceTest, NomenclaturesPerGroup) {
    auto& n = form<TfrmGrupa_Articol_Defecte>();
    n.showForm();
    ASSERT_TRUE(n.ds().locate("grupa_articol", "Electrocasnice"));
    EXPECT_EQ(n.dsDefecte().recordCount(), 4);
    EXPECT_EQ(n.dsManopera().recordCount(), 3);
    EXPECT_EQ(n.dsDezasamblare().recordCount(), 2);
    EXPECT_EQ(n.dsContinutColet().recordCount(), 4);
    EXPECT_EQ(n.tabs()->tabText(1), "Manopera");
    // a new row belongs to the current group; the defect from the names list
    lists[win::TfrmService_defect] = choose("service_defect", "Usa nu inchide");
    n.dsDefecte().append();
    ASSERT_TRUE(n.pickDefect());
    n.dsDefecte().post();
    EXPECT_EQ(scalar("select grupa_articol from grupa_articol_defecte where service_defect = 'Usa nu inchide'"),
              "Electrocasnice");
    n.dsContinutColet().append();
    n.dsContinutColet().setValue("continut_colet", "Cablu");
    n.dsContinutColet().post();
    // the check list of the group shows no tick left from an earlier showing
    auto& l = form<Tfrmgr_articol_defecte>();
    l.setGroup("Electrocasnice");
    lists[win::Tfrmgr_articol_defecte] = tick("service_defect", {"Nu raceste"});
    ASSERT_TRUE(l.pick());
    EXPECT_EQ(l.ticked("service_defect").size(), 1);
    lists[win::Tfrmgr_articol_defecte] = [](Form& f) {
        static_cast<TServiceCheckList&>(f).pressOk();
        return f.result();
    };
    ASSERT_TRUE(l.pick());
    EXPECT_TRUE(l.ticked("service_defect").isEmpty());
    EXPECT_EQ(l.ds().recordCount(), 5);
    // a discontinued group leaves the editor with its lists
    db().execCommand("update grupa_articol set discontinued = true where grupa_articol = 'Electrocasnice'");
    n.close();
    n.showForm();
    EXPECT_FALSE(n.ds().locate("grupa_articol", "Electrocasnice"));
}

// ----------------------------------------------------------------- warranty certificates

TEST_F(ServiceTest, WarrantyCertificateWithSerialsAndPeriods) {
    auto& c = form<TfrmProdCertificateGarantie>();
    c.showForm();
    c.newDocument();
    EXPECT_EQ(c.header().asString("tip_doc"), "CertGar");
    c.header().setValue("nr_doc", "CG1");
    c.header().setValue("titular_contract", "POPESCU ION");
    c.saveHeader();
    ASSERT_EQ(c.header().asString("nr_doc"), "CG1");
    c.newLine();
    c.lines().setValue("articol", "Frigider Arctic 300 L");
    // a serial with a client warranty: 24 months of 30 days
    lists[win::TfrmSerial_no] = choose("serial_no", "FA300-0001");
    ASSERT_TRUE(c.alegeSerie());
    EXPECT_EQ(c.lines().asString("lot"), "FA300-0001");
    EXPECT_EQ(c.lines().asDate("data_incep"), QDate(2026, 1, 31));
    EXPECT_EQ(c.lines().asDate("data_sf"), QDate(2026, 1, 31).addDays(720));
    c.saveLine();
    // a second line: number 2, unit "-", quantity 1; a serial without months keeps the dates
    c.newLine();
    EXPECT_EQ(c.lines().asInt("scv"), 2);
    EXPECT_EQ(c.lines().asString("um"), "-");
    EXPECT_EQ(c.lines().asDecimal("cant").toString(), "1");
    c.lines().setValue("articol", "Frigider Arctic 300 L");
    c.lines().setValue("data_incep", QDate(2026, 2, 1));
    lists[win::TfrmSerial_no] = choose("serial_no", "FA300-0002");
    ASSERT_TRUE(c.alegeSerie());
    EXPECT_EQ(c.lines().asString("lot"), "FA300-0002");
    EXPECT_EQ(c.lines().asDate("data_incep"), QDate(2026, 2, 1));
    EXPECT_TRUE(c.lines().isNull("data_sf"));
    // an end before the start is refused
    c.lines().setValue("data_sf", QDate(2026, 1, 1));
    EXPECT_FALSE(runGuarded([&] { c.saveLine(); }));
    EXPECT_EQ(dialogs.lastMessage(), "Data sfarsit garantie este anterioara datei de inceput!");
    c.lines().setValue("data_sf", QDate(2027, 1, 1));
    c.saveLine();
    EXPECT_EQ(scalar("select string_agg(scv || ' ' || lot || ' ' || data_sf, '|' order by scv) from doc_poz "
                     "where tip_doc = 'CertGar' and nr_doc = 'CG1'"),
              "1 FA300-0001 2028-01-21|2 FA300-0002 2027-01-01");
    // the search lists the period; showing the editor again keeps it
    db().execScript("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator) "
                    "values (current_date, 'CertGar', 'CG0', 'QIR', 'QIR');");
    auto& s = form<TfrmProdCertGarCauta>();
    s.showForm();
    s.deDataIncep->setDate(QDate::currentDate().addDays(-1));
    s.cauta();
    EXPECT_EQ(c.header().param("pDataIncep").asDate(), QDate::currentDate().addDays(-1));
    // the search's own list of the period; the editor follows its current row
    ASSERT_EQ(s.dsCauta().recordCount(), 2);
    EXPECT_EQ(c.header().recordCount(), 2);
    EXPECT_EQ(c.header().asString("nr_doc"), "CG0");
    ASSERT_TRUE(s.dsCauta().locate("nr_doc", "CG1"));
    EXPECT_EQ(c.header().asString("nr_doc"), "CG1");
    c.close();
    c.showForm();
    EXPECT_EQ(c.header().param("pDataIncep").asDate(), QDate::currentDate().addDays(-1));
    EXPECT_TRUE(c.header().locate("nr_doc", "CG1"));
}

} // namespace
