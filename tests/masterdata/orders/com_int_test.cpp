// Internal orders: the server search and its open-order rule, the picker
// contract as a document window uses it, new and edited orders, the bulk
// correction of destinations and the reservation to-do list.
#include "support/TestSession.h"
#include "app/door/WindowRegistry.h"
#include "core/grid/GridWidget.h"
#include "masterdata/orders/FrmCom_int.h"
#include "masterdata/orders/FrmImportCurseAvioaneExcel.h"
#include "masterdata/orders/FrmCorectieDestinatie.h"
#include "masterdata/accounts/AccountCodeLists.h"
#include "masterdata/partners/FrmPartener.h"
#include "masterdata/orders/FrmToDoListAgTurismRezervare.h"
#include "support/FakeDialogs.h"
#include "support/Screenshot.h"
#include "app/windows/FrmExportGrid.h"
#include <QCoreApplication>
#include <QDir>
#include "support/TestDb.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace qir;
using qir::test::FakeDialogs;

namespace {

class ComIntTest : public qir::test::DbTest {
protected:
    qir::test::TestSession ts; // first: outlives the windows
    void SetUp() override {
        DbTest::SetUp();
        ts.profile().gEmitent = "QIR";
        ts.profile().gEuPunctLucru = Value("SEDIUL CENTRAL");
        ts.profile().gDataCOContabilitate = QDate(2026, 10, 31);
        ts.session.pgConn.configure(settings());
        ts.session.pgConnGrid.configure(settings());
        ts.session.conQIR.configure(settings());
    }
    void TearDown() override {
        Form::setModalHandler(nullptr);
        destroyAllForms();
        ts.session.closeAll();
        DbTest::TearDown();
    }
    // Codes of the rows the grid shows, in order.
    static QStringList shown(TCodeListWindow& w) {
        QStringList out;
        const int col = w.ds().fieldIndex("com_int");
        for (int r = 0; r < w.grid().rowCount(); ++r) out << w.ds().valueAt(w.grid().datasetRow(r), col).asString();
        return out;
    }
    static void focusRow(TCodeListWindow& w, const QString& code) {
        const int col = w.ds().fieldIndex("com_int");
        for (int r = 0; r < w.grid().rowCount(); ++r)
            if (w.ds().valueAt(w.grid().datasetRow(r), col).asString() == code) {
                w.grid().setFocusedRow(r);
                return;
            }
        ADD_FAILURE() << "row not shown: " << code.toStdString();
    }
    // Modal shows are answered in order: each act runs on the window shown.
    void operateInOrder(QList<std::function<void(Form&)>> acts) {
        auto queue = std::make_shared<QList<std::function<void(Form&)>>>(std::move(acts));
        Form::setModalHandler([queue](Form& f) {
            if (queue->isEmpty()) {
                ADD_FAILURE() << "unexpected modal window " << f.objectName().toStdString();
                return int(QDialog::Rejected);
            }
            queue->takeFirst()(f);
            return f.isVisible() ? int(QDialog::Rejected) : f.result();
        });
    }
    QString str(const QString& sql) { return db().scalar(sql).asString(); }

    FakeDialogs dlg;
};

// ---------------------------------------------------------------- search

struct OpenRuleCase {
    const char* name;
    QDate closeDate;
    bool doarDeschise;
    QStringList expected; // demo orders CI-* that are listed
};

TEST_F(ComIntTest, OpenOrderRuleAroundTheCloseDate) {
    // CI-2026-001 no end; CI-2026-002 ends on 2026-10-31; CI-2026-003 the day
    // before; CI-2026-004 after; CI-2025-017 a year before.
    const OpenRuleCase cases[] = {
        {"close date 2026-10-31", QDate(2026, 10, 31), true, {"CI-2026-001", "CI-2026-002", "CI-2026-004"}},
        {"close date a day later", QDate(2026, 11, 1), true, {"CI-2026-001", "CI-2026-004"}},
        {"close date a day earlier",
         QDate(2026, 10, 30),
         true,
         {"CI-2026-001", "CI-2026-002", "CI-2026-003", "CI-2026-004"}},
        {"no close date", QDate(), true, {"CI-2025-017", "CI-2026-001", "CI-2026-002", "CI-2026-003", "CI-2026-004"}},
        {"all orders",
         QDate(2026, 10, 31),
         false,
         {"CI-2025-017", "CI-2026-001", "CI-2026-002", "CI-2026-003", "CI-2026-004"}},
    };
    TfrmCom_int& w = form<TfrmCom_int>();
    for (const OpenRuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        ts.profile().gDataCOContabilitate = c.closeDate;
        w.search()->set("ci-", "com_int", ComIntSearch::Potrivire::Inceput, c.doarDeschise);
        w.search()->btnCauta->click();
        EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("\n").toStdString();
        EXPECT_EQ(shown(w), c.expected);
        // the date travels as a bound value, never as text of the statement
        EXPECT_FALSE(w.ds().sql().contains("2026"));
    }
}

TEST_F(ComIntTest, SearchPositionsQuotesAndRefusedFields) {
    db().execCommand("insert into com_int (com_int, den_comanda) values ('XABX-1', 'mijloc'), ('O''B-7', 'apostrof')");
    ts.profile().gDataCOContabilitate = QDate();
    TfrmCom_int& w = form<TfrmCom_int>();
    struct {
        const char* text;
        ComIntSearch::Potrivire p;
        QStringList expected;
    } cases[] = {{"AB", ComIntSearch::Potrivire::Mijloc, {"XABX-1"}},
                 {"AB", ComIntSearch::Potrivire::Inceput, {}},
                 {"-012", ComIntSearch::Potrivire::Sfarsit, {"TUR-2026-012"}},
                 {"o'b", ComIntSearch::Potrivire::Inceput, {"O'B-7"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        w.search()->set(c.text, "com_int", c.p, false);
        w.cauta();
        EXPECT_EQ(shown(w), c.expected);
    }
    // a field outside the window's own list is refused before anything runs
    w.search()->set("x", "com_int) is not null or (true", ComIntSearch::Potrivire::Inceput, false);
    w.search()->btnCauta->click();
    ASSERT_EQ(dlg.errors.size(), 1);
    EXPECT_TRUE(dlg.errorAt(0).startsWith("Cautarea se face doar dupa"));
    EXPECT_FALSE(w.ds().isActive());
    // the superior-order picker also searches by name, but nothing else
    TfrmCom_int_sup& sup = form<TfrmCom_int_sup>();
    sup.search()->set("flota", "den_comanda", ComIntSearch::Potrivire::Mijloc, true);
    sup.cauta();
    EXPECT_EQ(shown(sup), QStringList{"CI-2026-001"});
    EXPECT_THROW(ComIntSearch::searchSql("*", "partener", {"com_int", "den_comanda"}, true), UserError);
}

// Layout: the search box keeps its width when the name of the last exported
// file, shown in the same row, is long.
TEST_F(ComIntTest, SearchBoxKeepsItsWidthAfterAnExport) {
    TfrmCom_int& w = form<TfrmCom_int>();
    w.resize(1100, 600);
    w.showForm();
    QCoreApplication::processEvents();
    const int before = w.search()->edCauta->width();
    EXPECT_GE(before, w.search()->edCauta->fontMetrics().horizontalAdvance(QString(16, QLatin1Char('M'))));
    const QString longName = QDir::tempPath() + "/exporturi/comenzi interne/lista comenzilor interne deschise "
                                                "la sfarsitul lunii pentru raportare.xlsx";
    TCodeListWindow::setExportRunner([&](Tfrm_Export_Grid& d) {
        d.sFileName = longName;
        return int(QDialog::Accepted);
    });
    w.exportGrid();
    TCodeListWindow::setExportRunner(nullptr);
    QCoreApplication::processEvents();
    ASSERT_EQ(w.findChild<QLabel*>("lblExportString")->text(), longName);
    EXPECT_GE(w.search()->edCauta->width(), before);
    test::keepScreenshot(w, "comenzi_interne_dupa_export");
    w.hide();
}

// ---------------------------------------------------------------- picker

// What a document window does with its internal-order button.
struct DocumentLine {
    Value com_int{QStringLiteral("NESCHIMBAT")};
    Value loc{QStringLiteral("NESCHIMBAT")};
    bool pickOrder() {
        const std::optional<PickedRow> row = pick({win::TfrmCom_int});
        if (!row) return false;
        com_int = row->value("com_int");
        loc = row->value("loc");
        return true;
    }
};

TEST_F(ComIntTest, PickerContractFromADocument) {
    DocumentLine line;
    // "Ok" before any search loads the open orders and keeps the window open;
    // the operator then chooses a row and "Ok" hands it over.
    operateInOrder({[](Form& f) {
        auto& w = static_cast<TfrmCom_int&>(f);
        EXPECT_FALSE(w.ds().isActive());
        w.pressOk();
        EXPECT_TRUE(w.isVisible());
        ASSERT_TRUE(w.ds().isActive());
        EXPECT_TRUE(shown(w).contains("CI-2026-002"));
        EXPECT_FALSE(shown(w).contains("CI-2026-003")); // closed before 2026-10-31
        EXPECT_FALSE(shown(w).contains("CI-2024-099")); // inactive: hidden by the grid
        focusRow(w, "CI-2026-002");
        w.pressOk();
    }});
    ASSERT_TRUE(line.pickOrder());
    EXPECT_EQ(line.com_int.asString(), "CI-2026-002");
    EXPECT_EQ(line.loc.asString(), "ATELIER REPARATII");

    // The list is not reloaded between uses: an order added since is not
    // listed until the operator searches again; Cancel changes nothing.
    db().execCommand("insert into com_int (com_int, den_comanda) values ('CI-2026-050', 'noua')");
    operateInOrder({[](Form& f) {
        auto& w = static_cast<TfrmCom_int&>(f);
        EXPECT_FALSE(shown(w).contains("CI-2026-050"));
        w.reject();
    }});
    EXPECT_FALSE(line.pickOrder());
    EXPECT_EQ(line.com_int.asString(), "CI-2026-002");

    // "Ok" over an empty result answers Cancel, never a stale row.
    operateInOrder({[](Form& f) {
        auto& w = static_cast<TfrmCom_int&>(f);
        w.search()->set("nu-exista", "com_int");
        w.cauta();
        w.pressOk();
    }});
    EXPECT_FALSE(line.pickOrder());
    EXPECT_EQ(line.com_int.asString(), "CI-2026-002");

    // The cost-centre window's "..." reaches the order list by class name.
    TfrmLoc& locw = form<TfrmLoc>();
    locw.showForm();
    locw.ds().locate("loc", Value("PRODUCTIE"));
    operateInOrder({[](Form& f) {
        auto& w = static_cast<TfrmCom_int&>(f);
        w.search()->set("CI-2026-004", "com_int");
        w.cauta();
        focusRow(w, "CI-2026-004");
        w.pressOk();
    }});
    ASSERT_TRUE(locw.runPicker("com_int"));
    locw.ds().post();
    EXPECT_EQ(str("select com_int from loc where loc = 'PRODUCTIE'"), "CI-2026-004");
}

// ---------------------------------------------------------------- editor

TEST_F(ComIntTest, NewAndEditedOrders) {
    // an operator without a work point still signs his new orders
    ts.profile().gEmitent = "MARIA";
    ts.profile().gEuPunctLucru = Value();
    TfrmCom_int& w = form<TfrmCom_int>();
    w.showForm();
    w.search()->set("", "com_int", ComIntSearch::Potrivire::Inceput, true);
    w.cauta();
    w.ds().append();
    w.ds().setValue("com_int", Value("CI-2026-100"));
    w.ds().setValue("den_comanda", Value("Comanda noua"));
    w.ds().setValue("data_sf", Value(QDate(2026, 12, 1)));
    w.ds().post();
    EXPECT_EQ(str("select emitent_com_int from com_int where com_int = 'CI-2026-100'"), "MARIA");
    EXPECT_TRUE(db().scalar("select eu_punct_lucru from com_int where com_int = 'CI-2026-100'").isNull());

    // the group and the superior order through their pickers
    operateInOrder({[](Form& f) {
                        auto& g = static_cast<TfrmGr_com_int&>(f);
                        g.ds().locate("gr_com_int", Value("SERVICE"));
                        g.pressOk();
                    },
                    [](Form& f) {
                        auto& s = static_cast<TfrmCom_int_sup&>(f);
                        s.pressOk(); // loads the open orders first
                        focusRow(s, "CI-2026-001");
                        s.pressOk();
                    }});
    ASSERT_TRUE(w.runPicker("gr_com_int"));
    ASSERT_TRUE(w.runPicker("com_int_sup"));
    w.ds().setValue("val_comanda", Value(Decimal::parse("1234.5678")));
    w.ds().post();
    EXPECT_EQ(str("select gr_com_int || '/' || com_int_sup || '/' || val_comanda::text from com_int "
                  "where com_int = 'CI-2026-100'"),
              "SERVICE/CI-2026-001/1234.5678");

    // a pending edit keeps the window open
    w.ds().edit();
    w.ds().setValue("den_comanda", Value("schimbata"));
    w.close();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(dlg.messages.contains("Apasati Commit sau RollBack.."));
    w.ds().cancel();

    // the flight import opens beside the list
    w.importCurseAvioane();
    EXPECT_TRUE(form<TfrmImportCurseAvioaneExcel>().isVisible());
    EXPECT_FALSE(dlg.messages.contains("Importul curselor de avion nu este disponibil inca."));
    EXPECT_TRUE(isAvailable(win::TfrmCom_int));
}

TEST_F(ComIntTest, PartnerButtonAsksForAClient) {
    TfrmCom_int& w = form<TfrmCom_int>();
    w.search()->set("CI-2026-004", "com_int");
    w.cauta();
    ASSERT_EQ(w.ds().recordCount(), 1);
    QString role;
    operateInOrder({[&role](Form& f) {
                        auto& p = static_cast<TfrmPartener&>(f);
                        role = p.lblSourceForm->text();
                        p.setSearch("GAMA");
                        p.cauta();
                        p.pressOk();
                    },
                    [](Form& f) { f.reject(); }});
    ASSERT_TRUE(w.pickPartener());
    EXPECT_EQ(role, "client");
    w.ds().post();
    EXPECT_EQ(str("select partener from com_int where com_int = 'CI-2026-004'"), "GAMA LOGISTIC SRL");
    // Cancel in the partner list leaves the order as it was
    EXPECT_FALSE(w.pickPartener());
    EXPECT_FALSE(w.ds().isEditing());
    EXPECT_EQ(w.ds().value("partener").asString(), "GAMA LOGISTIC SRL");
}

// ---------------------------------------------------------------- correction

TEST_F(ComIntTest, CorrectionWorkTableRows) {
    db().execCommand("insert into com_int (com_int, gr_com_int, tara_destinatie, oras_destinatie) values "
                     "('D1', 'TURISM', null, 'Roma'), ('D2', 'TURISM', '', 'Roma'), ('D3', 'TURISM', null, null), "
                     "('D4', 'TURISM', '', ''), ('D5', 'TURISM', null, 'Roma')");
    TfrmCom_int& w = form<TfrmCom_int>();
    w.corectiiDestinatii();
    TfrmCorectieDestinatie& c = form<TfrmCorectieDestinatie>();
    ASSERT_TRUE(c.isVisible());
    QStringList rows;
    QList<int> scv;
    for (int r = 0; r < c.dstemp_cordest.recordCount(); ++r) {
        const Value t = c.dstemp_cordest.valueAt(r, "tara_destinatie");
        scv << c.dstemp_cordest.valueAt(r, "scv").asInt();
        rows << QString("%1|%2|%3")
                    .arg(c.dstemp_cordest.valueAt(r, "gr_com_int").asString(), t.isNull() ? "null" : t.asString(),
                         c.dstemp_cordest.valueAt(r, "oras_destinatie").asString());
    }
    rows.sort();
    // null and empty country are two triples; both-null and both-empty are left out
    EXPECT_EQ(rows, (QStringList{"TURISM|Austria|Viena", "TURISM|Grecia|Atena", "TURISM|grecia|Atena",
                                 "TURISM|null|Roma", "TURISM||Roma"}));
    EXPECT_EQ(scv, (QList<int>{1, 2, 3, 4, 5}));
    // the work table belongs to the window's session only
    EXPECT_TRUE(db().scalar("select to_regclass('temp_cordest')::text").isNull());
    // a second start builds it again
    w.corectiiDestinatii();
    EXPECT_EQ(c.dstemp_cordest.recordCount(), 5);
}

TEST_F(ComIntTest, BulkCorrectionIsAllOrNothing) {
    TfrmCom_int& w = form<TfrmCom_int>();
    w.corectiiDestinatii();
    TfrmCorectieDestinatie& c = form<TfrmCorectieDestinatie>();
    Dataset& d = c.dstemp_cordest;
    const auto correct = [&](const char* tara, const char* gr, const char* taraC, const char* orasC) {
        ASSERT_TRUE(d.locate("tara_destinatie", Value(QString(tara))));
        d.edit();
        d.setValue("gr_com_int_corectat", gr ? Value(QString(gr)) : Value());
        d.setValue("tara_destinatie_corectat", Value(QString(taraC)));
        d.setValue("oras_destinatie_corectat", Value(QString(orasC)));
        d.post();
    };
    const QString before = str("select string_agg(concat_ws('|', com_int, gr_com_int, tara_destinatie, "
                               "oras_destinatie), ';' order by com_int) from com_int");

    // a row with a value missing cannot be posted
    EXPECT_THROW(correct("Austria", nullptr, "Austria", "Wien"), AbortSilently);
    EXPECT_TRUE(dlg.messages.contains(QString::fromLatin1(TfrmCorectieDestinatie::kMesajIncomplet)));
    d.cancel();

    // one good row and one with an unknown group: nothing changes
    correct("grecia", "TURISM", "Grecia", "Atena");
    correct("Grecia", "NU EXISTA", "Grecia", "Atena");
    c.btnCorecteaza->click();
    ASSERT_EQ(dlg.errors.size(), 1);
    EXPECT_TRUE(c.isVisible());
    EXPECT_EQ(str("select string_agg(concat_ws('|', com_int, gr_com_int, tara_destinatie, oras_destinatie), ';' "
                  "order by com_int) from com_int"),
              before);

    // fixed, both rows apply at once; the Austrian order is left as it was
    correct("Grecia", "TURISM", "Grecia", "Atena");
    c.btnCorecteaza->click();
    EXPECT_EQ(dlg.errors.size(), 1);
    EXPECT_FALSE(c.isVisible());
    EXPECT_EQ(str("select string_agg(com_int || ':' || tara_destinatie, ',' order by com_int) from com_int "
                  "where tara_destinatie is not null"),
              "TUR-2026-005:Austria,TUR-2026-011:Grecia,TUR-2026-012:Grecia");
}

// ---------------------------------------------------------------- to-do list

TEST_F(ComIntTest, ReservationToDoList) {
    TfrmCom_int& w = form<TfrmCom_int>();
    w.search()->set("TUR-2026-011", "com_int");
    w.cauta();
    w.toDoList();
    TfrmToDoListAgTurismRezervare& t = form<TfrmToDoListAgTurismRezervare>();
    Dataset& d = t.dsto_do_list_ag_turism_rezervare;
    EXPECT_EQ(t.lblAgent->text(), "Agent QIR");
    ASSERT_EQ(d.recordCount(), 3);
    EXPECT_EQ(d.valueAt(0, "operatie").asString(), "Confirmare hotel");
    EXPECT_EQ(d.valueAt(2, "operatie").asString(), "Trimitere documente client");
    EXPECT_EQ(d.valueAt(0, "den_comanda").asString(), "Circuit Grecia - grup CARPATI");
    EXPECT_TRUE(d.fieldDef("den_comanda").readOnly);

    // a new item belongs to the order shown
    d.append();
    d.setValue("operatie", Value("Decont final"));
    d.setValue("data_limita_rezolvare", Value(QDate(2026, 11, 27)));
    d.post();
    EXPECT_EQ(str("select com_int from to_do_list_ag_turism_rezervare where operatie = 'Decont final'"),
              "TUR-2026-011");
    EXPECT_EQ(d.recordCount(), 4);

    // the operation comes from the catalogue's picker: a cancelled pick changes
    // nothing, an accepted one takes the focused operation
    db().execCommand("insert into to_do_list_tip_op_rezervare (operatie, scv) values ('Transfer aeroport', 5)");
    operateInOrder({[](Form& f) { f.done(QDialog::Rejected); }});
    EXPECT_FALSE(t.pickOperatie());
    EXPECT_EQ(d.value("operatie").asString(), "Decont final");
    operateInOrder({[](Form& f) {
        auto* ds = f.findChild<Dataset*>("dsto_do_list_tip_op_rezervare");
        ASSERT_NE(ds, nullptr);
        ASSERT_TRUE(ds->locate("operatie", "Transfer aeroport"));
        f.done(QDialog::Accepted);
    }});
    EXPECT_TRUE(t.pickOperatie());
    d.post();
    EXPECT_EQ(str("select string_agg(operatie, ',' order by operatie) from to_do_list_ag_turism_rezervare "
                  "where com_int = 'TUR-2026-011' and operatie in ('Decont final', 'Transfer aeroport')"),
              "Transfer aeroport");
}

} // namespace
