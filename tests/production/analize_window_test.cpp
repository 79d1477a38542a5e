// The analysis windows from the menu: every analysis entry opens its window
// and the window reads (or says what it waits for); the period rules of the
// family on real windows: the report period written on the window's own
// connection before each read, dates kept after the first showing, an end
// before the start refused, an empty period giving an empty grid, and the
// deviations kept to the rows that differ.
#include "app/MenuFixture.h"
#include "app/families/QueryWindow.h"
#include "app/door/WindowRegistry.h"
#include "core/Result.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "production/Analize.h"
#include "production/FrmLansare.h"
#include "production/service/FrmServiceAlegeri.h"
#include "support/FakeDialogs.h"
#include "support/LedgerCheck.h"
#include <QRegularExpression>
#include <QDateEdit>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>

using namespace qir;
using qir::test::MenuDbTest;

namespace {

// Shared ground for the tests below: each one takes windows by key from the menu fixture, drives
// them as an operator would (show, set a period, search, press a button) and then compares
// datasets, grids and the dialogs collected in dlg. The ledger is checked after each test, so a
// scenario that posts stock documents must also leave the stock ledger consistent.
class AnalizeWindows : public MenuDbTest {
protected:
    void SetUp() override {
        MenuDbTest::SetUp();
        // The three connections hang off dm and are pointed at the fixture's settings after the
        // base SetUp and before any window is used, so windows and test work on the same database.
        for (Connection* c : {&dm->conQIR, &dm->pgConn, &dm->pgConnGrid}) c->configure(settings());
    }
    void TearDown() override {
        // After a fatal failure the scenario stopped halfway and its documents may be half posted;
        // ledger complaints would then only bury the real cause. The check needs db(), so it runs
        // before the base TearDown.
        if (!HasFatalFailure()) {
            const QStringList v = test::ledgerViolations(db());
            EXPECT_TRUE(v.isEmpty()) << v.join("\n").toStdString();
        }
        MenuDbTest::TearDown();
    }
    // Throws instead of asserting, because the ASSERT macros of googletest can't be used in a
    // function that returns a value. The cast gives null both for a window that isn't found and
    // for one that is no TQueryWindow, so callers get a usable reference or the test ends with the
    // key's name.
    TQueryWindow& window(AnyWindowKey key) {
        auto* w = qobject_cast<TQueryWindow*>(findWindow(key));
        if (!w) throw std::runtime_error(key.name);
        return *w;
    }
    // Messages and errors pile up here over the whole test, so a test clears the list before the
    // action whose dialogs it wants to count.
    test::FakeDialogs dlg;
};

// Walks the table in one pass: the entry must be tied to exactly the expected window, dispatch
// must show it, and a search must leave the dataset open without errors. The label check rejects
// lower-case words joined by an underscore, so a text with "cant_sold" fails while "Cantitate
// sold" passes.
TEST_F(AnalizeWindows, EveryAnalysisEntryOfTheMenuOpensItsWindow) {
    struct Case {
        const char* entry;
        AnyWindowKey window;
        const char* waitsFor; // a word of what the window waits for; null: it reads
    };
    const Case cases[] = {
        {"Verificare Emitere NIR / BC", win::TfrmVerificareNIRBC, nullptr},
        {"Analiza Cantitativa Retete Produse", win::TfrmProductie_AnalizaCantitativa_ReteteProduse, nullptr},
        {"Analiza Cantitativa Retete Produse - Cumulat", win::TfrmProductie_AnalizaCantitativa_ReteteProduse_Cumulat,
         nullptr},
        {"Analiza Adaos pe Produse", win::TfrmProductie_Analiza_Adaos, nullptr},
        {"Componente in Structuri Superioare", win::TfrmComponenteInStructuri, nullptr},
        {"Analiza Pret de Cost pe Produse", win::TfrmProductie_analiza_pret_cost, nullptr},
        {"Analiza Profitabilitate", win::TfrmProductie_Analiza_Profitabilitate, nullptr},
        {"Retete Lipsa in perioada", win::TfrmReteteLipsa, nullptr},
        {"Diferente NP - Plan Lansare in perioada", win::TfrmDifNPPlan, nullptr},
        {"Analiza Consumuri-Produse", win::TfrmAnalizaConsumuriProduse, nullptr},
        {"Necesar de aprovizionat in perioada", win::TfrmProductie_Consumuri_Lansare_Perioada, nullptr},
        {"Analiza Necesar de Comandat", win::TfrmAnaliza_Necesar_de_Comandat, nullptr},
        {"Analiza Reparatii in service", win::TfrmAnalizaService, nullptr},
        {"Stoc curent magazia Service", win::TfrmStoc_curent, nullptr},
        {"Analiza Dezasamblare Produse", win::TfrmAnaliza_Dezasamblare, nullptr},
        {"Analiza activitate de service", win::TfrmAnalizaReparatiiService, nullptr},
        {"Analiza Raport productie Service", win::TfrmAnalizaRaportService, nullptr},
        {"Analiza planuri de munca", win::TfrmAnalizaPlanuriMunca, nullptr},
        {"Analiza Materiale si Manopera", win::TfrmAnalizaMaterialeManopera, nullptr},
    };
    TfrmMenuProductie& menu = openMenu();
    for (const Case& c : cases) {
        // All rows run through the same assertions, so the trace is what tells which menu entry
        // failed.
        SCOPED_TRACE(c.entry);
        EXPECT_FALSE(TfrmMenuProductie::entriesWithoutWindow().contains(c.entry));
        // Compares the whole list, so an entry that shows a second window fails too. It is an
        // ASSERT because the steps below would otherwise examine a window the entry doesn't open.
        ASSERT_EQ(TfrmMenuProductie::entryOf(c.entry)->show, QStringList{c.window.className()});
        // Cleared before the dispatch and not before the search, so a message raised while the
        // window opens counts as well.
        dlg.messages.clear();
        EXPECT_TRUE(menu.dispatch(c.entry));
        TQueryWindow& w = window(c.window);
        EXPECT_TRUE(w.isVisible());
        // its notes read in the operator's words, never a column's name
        for (const QLabel* l : w.findChildren<QLabel*>())
            EXPECT_FALSE(l->text().contains(QRegularExpression("\\b[a-z]+_[a-z_]+\\b"))) << l->text().toStdString();
        if (c.waitsFor) {
            ASSERT_NE(w.waitLabel(), nullptr);
            EXPECT_TRUE(w.waitLabel()->text().contains(c.waitsFor)) << w.waitLabel()->text().toStdString();
            EXPECT_FALSE(w.ds().isActive());
            continue;
        }
        runGuarded([&] { w.search(); });
        EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join('\n').toStdString();
        // An open dataset is enough here; the number of rows depends on the demo data and isn't
        // checked.
        EXPECT_TRUE(w.ds().isActive());
        if (c.window.className() == win::TfrmAnaliza_Necesar_de_Comandat.className()) {
            // the demo's supplier invoice without a goods receipt: warned, the analysis goes on
            EXPECT_EQ(dlg.messages.mid(dlg.messages.size() - 2),
                      QStringList({"Aveti facturi furnizori fara NIR generat, rezultatele analizei pot fi eronate",
                                   "Folositi functia Verificare Generare NIR-uri din Contabilitate "}));
        } else {
            EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join('\n').toStdString();
        }
        w.close();
        dlg.errors.clear();
    }
}

// The steps build on each other: the period row in data_list is common to the windows, so the
// order of the searches decides which dates it holds at each check.
TEST_F(AnalizeWindows, PeriodRules) {
    // the report period is written on the window's own connection right before the read
    TQueryWindow& dif = window(win::TfrmDifNPPlan);
    // The period is set after showForm, since showing a window may itself set the dates, as the
    // materials and labour window does further down.
    dif.showForm();
    dif.setPeriod({QDate(2025, 3, 1), QDate(2025, 3, 31)});
    runGuarded([&] { dif.search(); });
    EXPECT_EQ(dif.connection()->scalar("select data_incep from data_list").asDate(), QDate(2025, 3, 1));
    // another window writes its own period; a new search of the first writes the first one's again
    TQueryWindow& rep = window(win::TfrmAnalizaReparatiiService);
    rep.showForm();
    rep.setPeriod({QDate(2024, 1, 1), QDate(2024, 1, 31)});
    runGuarded([&] { rep.search(); });
    // Read through the first window's connection, yet it returns the second window's end date. A
    // window that trusted the dates of its last search would therefore report on 2024 here instead
    // of March 2025.
    EXPECT_EQ(dif.connection()->scalar("select data_sf from data_list").asDate(), QDate(2024, 1, 31));
    runGuarded([&] { dif.search(); });
    EXPECT_EQ(dif.connection()->scalar("select data_sf from data_list").asDate(), QDate(2025, 3, 31));

    // kept after the first showing (repaired lines), reset at every showing (materials and labour)
    rep.close();
    rep.showForm();
    EXPECT_EQ(rep.period().from, QDate(2024, 1, 1));
    TQueryWindow& mat = window(win::TfrmAnalizaMaterialeManopera);
    mat.showForm();
    mat.setPeriod({QDate(2024, 1, 1), QDate(2024, 1, 31)});
    mat.close();
    mat.showForm();
    // January 2024 was set before closing, so finding the current month proves that the second
    // showing replaced the dates.
    EXPECT_EQ(mat.period().from, periodMonthToDate().from);
    EXPECT_EQ(mat.period().to, QDate::currentDate());

    // an end before the start is refused with a message and reads nothing
    TQueryWindow& prof = window(win::TfrmProductie_Analiza_Profitabilitate);
    prof.showForm();
    prof.setPeriod({QDate(2025, 3, 31), QDate(2025, 3, 1)});
    dlg.messages.clear();
    runGuarded([&] { prof.search(); });
    ASSERT_EQ(dlg.messages.size(), 1);
    EXPECT_TRUE(dlg.firstMessage().contains("inaintea datei de inceput")) << dlg.firstMessage().toStdString();
    // This also requires that showForm alone read nothing; a dataset opened at showing would still
    // be active after the refusal.
    EXPECT_FALSE(prof.ds().isActive());
    // an empty period: an empty grid, no message
    prof.setPeriod({QDate(2001, 1, 1), QDate(2001, 1, 31)});
    dlg.messages.clear();
    runGuarded([&] { prof.search(); });
    EXPECT_TRUE(dlg.messages.isEmpty());
    // The active dataset tells an empty result from a refused search: both show no rows, but only
    // the first has run its query.
    EXPECT_TRUE(prof.ds().isActive());
    EXPECT_EQ(prof.grid().rowCount(), 0);
}

// The norm comes from the produced quantity times the recipe: 2 P1 need 2 x 2 = 4 M1 and 2 x 1 = 2
// M2. The voucher B1 took 4 M1 and 3 M2, so M2 alone deviates.
TEST_F(AnalizeWindows, DeviationsShowOnlyTheMaterialsThatDiffer) {
    // For each document the header and lines are inserted before o_stoc_scad is called with its
    // key, and the receipt comes first so that the 10 M1 and 10 M2 are there when the voucher
    // consumes them.
    db().execScript(R"(
update aplicatie set data_co = null where aplicatie = 'Contabilitate';
insert into magazie (magazie, den_magazie) values ('S', 'Sursa');
insert into articol (articol, um, da_nu_stocabil) values ('M1', 'BUC', true), ('M2', 'BUC', true), ('P1', 'BUC', true);
insert into produs (produs, um) values ('P1', 'BUC');
insert into structura (produs, scv, articol_component, cant, um) values ('P1', 1, 'M1', 2, 'BUC'), ('P1', 2, 'M2', 1, 'BUC');
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) values ('2025-03-01', 'NIR', 'I1', 'S', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) values
  ('2025-03-01', 'NIR', 'I1', 1, 'M1', 'BUC', 10, 1), ('2025-03-01', 'NIR', 'I1', 2, 'M2', 'BUC', 10, 1);
select o_stoc_scad('2025-03-01', 'NIR', 'I1');
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) values ('2025-03-05', 'NP', 'N1', 'S', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) values ('2025-03-05', 'NP', 'N1', 1, 'P1', 'BUC', 2, 1);
select o_stoc_scad('2025-03-05', 'NP', 'N1');
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) values ('2025-03-06', 'BC', 'B1', 'S', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant) values
  ('2025-03-06', 'BC', 'B1', 1, 'M1', 'BUC', 4), ('2025-03-06', 'BC', 'B1', 2, 'M2', 'BUC', 3);
select o_stoc_scad('2025-03-06', 'BC', 'B1');
)");
    TQueryWindow& cons = window(win::TfrmAnalizaConsumuriProduse);
    cons.showForm();
    cons.setPeriod({QDate(2025, 3, 1), QDate(2025, 3, 31)});
    runGuarded([&] { cons.search(); });
    // One row per material of the norm in the master, and one per voucher line in the detail.
    EXPECT_EQ(cons.ds().recordCount(), 2);
    EXPECT_EQ(cons.detail(0).recordCount(), 2);
    // "Abateri" takes this window's period: M1 4 against 4 is hidden, M2 2 against 3 shown
    TQueryWindow& ab = window(win::TfrmAnalizaConsumuriProduse_Abateri);
    // A day in 2020 that no step below uses, so the March start found after the click can only
    // have come from the calling window.
    ab.setPeriod({QDate(2020, 1, 1), QDate(2020, 1, 1)});
    // Without the flag, a renamed or missing button would let the loop end quietly and the later
    // checks fail for a misleading reason.
    bool pressed = false;
    for (QPushButton* b : cons.findChildren<QPushButton*>())
        if (b->text() == "Abateri") {
            b->click();
            pressed = true;
        }
    ASSERT_TRUE(pressed);
    EXPECT_TRUE(ab.isVisible());
    EXPECT_EQ(ab.period().from, QDate(2025, 3, 1));
    // The dataset still holds both materials; only the grid leaves out the one without a
    // difference. A count taken from the dataset would miss the filter.
    EXPECT_EQ(ab.ds().recordCount(), 2);
    ASSERT_EQ(ab.grid().rowCount(), 1);
    // With rows hidden, a grid row number is no longer a dataset row number, so it has to be
    // translated before valueAt.
    const int row = ab.grid().datasetRow(0);
    EXPECT_EQ(ab.ds().valueAt(row, "material").asString(), "M2");
    // The sign is norm minus consumption, 2 - 3 = -1: a negative value means more was used than
    // the recipe asks for.
    EXPECT_EQ(ab.ds().valueAt(row, "diferenta").asString().toDouble(), -1);
    // the " Filtru " box filters both grids: the norms and the voucher lines of M2 only
    cons.setSearchColumn("material");
    cons.setSearchText("M2");
    ASSERT_EQ(cons.grid().rowCount(), 1);
    EXPECT_EQ(cons.ds().valueAt(cons.grid().datasetRow(0), "material").asString(), "M2");
    ASSERT_EQ(cons.detailGrid(0).grid().rowCount(), 1);
    EXPECT_EQ(cons.detail(0).valueAt(cons.detailGrid(0).grid().datasetRow(0), "material").asString(), "M2");
    // An empty text lifts the filter, and both voucher lines come back in the detail grid.
    cons.setSearchText("");
    EXPECT_EQ(cons.detailGrid(0).grid().rowCount(), 2);
}

TEST_F(AnalizeWindows, ServicePrintsOnA4LandscapeAtOneAndAHalf) {
    // The explicit AnyWindowKey gives the braced list a single element type, which the range loop
    // needs to deduce it.
    for (AnyWindowKey name :
         {AnyWindowKey(win::TfrmAnalizaMaterialeManopera), AnyWindowKey(win::TfrmAnaliza_Dezasamblare),
          AnyWindowKey(win::TfrmAnalizaRaportService)}) {
        SCOPED_TRACE(name.name);
        TQueryWindow& w = window(name);
        EXPECT_EQ(w.querySpec().printScale, 150);
        QPrinter printer;
        // Portrait is set first, so landscape afterwards can only be the work of configurePrinter.
        printer.setPageOrientation(QPageLayout::Portrait);
        w.configurePrinter(printer);
        EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
        EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
    }
    // the others keep the printer's page
    QPrinter printer;
    // The same starting point as above, here to show that the orientation is left alone.
    printer.setPageOrientation(QPageLayout::Portrait);
    window(win::TfrmComponenteInStructuri).configurePrinter(printer);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
}

TEST_F(AnalizeWindows, MaterialsOfTheCurrentLaunch) {
    // launch of P1 4 and P2 1: P1 = 2 M1, P2 = 1 M1 + 3 M2; M1 in stock in two batches at 1.5 and 2
    db().execScript(R"(
update aplicatie set data_co = null where aplicatie = 'Contabilitate';
insert into magazie (magazie, den_magazie) values ('S', 'Sursa');
insert into articol (articol, um, da_nu_stocabil) values ('M1', 'BUC', true), ('M2', 'BUC', true), ('P1', 'BUC', true),
  ('P2', 'BUC', true);
insert into produs (produs, um) values ('P1', 'BUC'), ('P2', 'BUC');
insert into structura (produs, scv, articol_component, cant, um) values
  ('P1', 1, 'M1', 2, 'BUC'), ('P2', 1, 'M1', 1, 'BUC'), ('P2', 2, 'M2', 3, 'BUC');
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) values ('2025-03-01', 'NIR', 'I1', 'S', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) values
  ('2025-03-01', 'NIR', 'I1', 1, 'M1', 'BUC', 10, 1.5), ('2025-03-01', 'NIR', 'I1', 2, 'M1', 'BUC', 10, 2);
select o_stoc_scad('2025-03-01', 'NIR', 'I1');
insert into lans (data_lansare, data_pentru_care_se_lanseaza) values ('2031-03-04 08:00', '2031-03-04');
insert into lans_prod (data_lansare, scv, produs, cant_lans) values ('2031-03-04 08:00', 1, 'P1', 4), ('2031-03-04 08:00', 2, 'P2', 1);
)");
    auto& lans = form<TfrmLansare>();
    lans.showForm();
    // The search date lies before the launch, and showLaunch then needs the exact timestamp
    // inserted by the script, 08:00 included.
    lans.cauta(QDate(2031, 1, 1));
    ASSERT_TRUE(lans.showLaunch(QDateTime(QDate(2031, 3, 4), QTime(8, 0))));
    QStringList seen;
    // The button opens its window modally, so the handler must be in place before the click. It
    // reads the rows while the window exists and answers Rejected in place of an operator. The
    // reference cast throws if some other form turns up.
    Form::setModalHandler([&](Form& f) {
        auto& w = dynamic_cast<TQueryWindow&>(f);
        // Going through a double drops trailing zeros, so 9.000 is compared as "9"; an empty text
        // becomes 0.
        for (int i = 0; i < w.ds().recordCount(); ++i)
            seen << w.ds().valueAt(i, "material").asString() + " " +
                        QString::number(w.ds().valueAt(i, "cant_material").asString().toDouble()) + " " +
                        QString::number(w.ds().valueAt(i, "pret_stoc_max").asString().toDouble());
        return int(QDialog::Rejected);
    });
    bool pressed = false;
    for (QPushButton* b : lans.findChildren<QPushButton*>())
        if (b->text() == "Analiza Consumuri") {
            b->click();
            pressed = true;
        }
    // Removed before the assertion, which returns on failure: a handler left behind would refer to
    // the local list after it is gone.
    Form::setModalHandler(nullptr);
    ASSERT_TRUE(pressed);
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join('\n').toStdString();
    // The order of the rows isn't part of what is tested.
    seen.sort();
    // M1 is needed 4 x 2 for P1 plus 1 x 1 for P2, so 9, with the dearer batch's price of 2 and
    // not 1.5 or an average. M2 is needed 1 x 3 and was never received, so its price shows as 0.
    EXPECT_EQ(seen, QStringList({"M1 9 2", "M2 3 0"}));
    lans.close();
}

TEST_F(AnalizeWindows, ServiceStockBatchDisassembledFromTheStockWindow) {
    // a batch of 3 fridges received into SV from a repair sheet; the group's recipe: a compressor
    // (30 % of the value) and two thermostats (5 %) per fridge
    db().execScript(R"(
update aplicatie set data_co = null where aplicatie = 'Contabilitate';
insert into magazie (magazie, den_magazie) values ('SV', 'Service');
insert into grupa_articol (grupa_articol) values ('GF');
insert into articol (articol, um, proc_tva, grupa_articol, da_nu_stocabil, da_nu_operatie) values
  ('FRIG', 'BUC', 19, 'GF', true, false), ('COMP', 'BUC', 19, 'GF', true, false), ('TERM2', 'BUC', 19, 'GF', true, false),
  ('COMPR', 'BUC', 19, 'GF', true, false), ('TERM2R', 'BUC', 19, 'GF', true, false);
insert into grupa_articol_dezasamblare (grupa_articol, articol, cant, proc_din_val_articol) values
  ('GF', 'COMP', 1, 30), ('GF', 'TERM2', 2, 5);
insert into doc (data_doc, tip_doc, nr_doc, moneda, curs) values ('2025-03-03', 'RepServ', 'R9', 'Lei', 1);
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs, data_doc_baza, tip_doc_baza, nr_doc_baza) values
  ('2025-03-04', 'NIR', 'I9', 'SV', 'Lei', 1, '2025-03-03', 'RepServ', 'R9');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) values ('2025-03-04', 'NIR', 'I9', 1, 'FRIG', 'BUC', 3, 100);
select o_stoc_scad('2025-03-04', 'NIR', 'I9');
)");
    TQueryWindow& stoc = window(win::TfrmStoc_curent);
    stoc.showForm();
    ASSERT_TRUE(stoc.ds().isActive());
    // Locating also moves the dataset to the row found, and value() below reads from that current
    // row.
    ASSERT_TRUE(stoc.ds().locate(QStringList{"magazie_sursa", "articol"}, {Value("SV"), Value("FRIG")}));
    EXPECT_EQ(stoc.value("cant_dezasamblare").asString().toDouble(), 3);
    // Clicks the first button with the caption and reports whether there was one, so a missing
    // button fails at the caller's ASSERT.
    const auto press = [&](const QString& caption) {
        for (QPushButton* b : stoc.findChildren<QPushButton*>())
            if (b->text() == caption) {
                b->click();
                return true;
            }
        return false;
    };
    ASSERT_TRUE(press("Dezasamblare Produs"));
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join('\n').toStdString();
    // Cast to the concrete class because the test calls its emitereNir directly.
    auto* parts = qobject_cast<TfrmStoc_Piese_recuperate*>(findWindow(win::TfrmStoc_Piese_recuperate));
    ASSERT_NE(parts, nullptr);
    EXPECT_TRUE(parts->isVisible());
    // the recipe proposed, every part's quantity the whole balance
    const auto partRows = [&] {
        // Reads the table through db() and not the window's dataset, so it checks what was stored.
        // trim_scale removes trailing zeros to keep the text comparable.
        QStringList out;
        const Result r =
            db().exec("select piesa_standard || '>' || piesa_recuperata || ' ' || trim_scale(cant_recuperata) "
                      "|| ' ' || magazie_consum from doc_poz_piese_recuperate where nr_doc = 'I9' "
                      "order by piesa_standard");
        for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asString();
        return out;
    };
    // The recipe's count per fridge doesn't multiply the proposal: TERM2 stands at 3, not 2 x 3 =
    // 6. Each recovered part starts out equal to its standard part.
    EXPECT_EQ(partRows(), QStringList({"COMP>COMP 3 SV", "TERM2>TERM2 3 SV"}));
    // no receipt before the real parts are chosen
    dlg.messages.clear();
    // Both parts still equal their standard ones, yet the refusal names only COMP, the first
    // position.
    EXPECT_FALSE(parts->emitereNir());
    EXPECT_EQ(dlg.messages, QStringList{"Inlocuiti piesa standard cu piesa reala la pozitia COMP"});
    // Turns COMP into COMPR and TERM2 into TERM2R, both present in articol. The rows change behind
    // the open window, and emitereNir has to work with the new ones.
    db().execCommand(
        "update doc_poz_piese_recuperate set piesa_recuperata = piesa_standard || 'R' where nr_doc = 'I9'");
    dlg.messages.clear();
    ASSERT_TRUE(parts->emitereNir());
    ASSERT_EQ(dlg.messages.size(), 1);
    EXPECT_TRUE(dlg.messageAt(0).contains("in magazia SV") && dlg.messageAt(0).contains("din magazia SV"))
        << dlg.messageAt(0).toStdString();
    // the next search: the fridges gone, the salvaged parts in SV carrying the 300 the voucher
    // took, 30 : 5 of it (257.14 and 42.86 over 3 each)
    ASSERT_TRUE(press("Cautare"));
    // A batch used up entirely must no longer be listed, so the locate has to fail.
    EXPECT_FALSE(stoc.ds().locate(QStringList{"magazie_sursa", "articol"}, {Value("SV"), Value("FRIG")}));
    ASSERT_TRUE(stoc.ds().locate(QStringList{"magazie_sursa", "articol"}, {Value("SV"), Value("COMPR")}));
    EXPECT_EQ(stoc.value("cant_sold").asString().toDouble(), 3);
    // The shares are weights over their sum: 300 x 30 / 35 = 257.14. The tolerance is tight enough
    // to require the value rounded to two decimals before dividing by 3, since the unrounded share
    // would differ by about 0.001.
    EXPECT_NEAR(stoc.value("pret").asString().toDouble(), 257.14 / 3, 0.0001);
    ASSERT_TRUE(stoc.ds().locate(QStringList{"magazie_sursa", "articol"}, {Value("SV"), Value("TERM2R")}));
    // 300 x 5 / 35 = 42.86, which together with 257.14 gives back exactly the 300 of the three
    // fridges, so rounding loses nothing.
    EXPECT_NEAR(stoc.value("pret").asString().toDouble(), 42.86 / 3, 0.0001);
    parts->close();
}

} // namespace
