// The main menu against the demo database: building from the operator's
// rights, the dispatch of a click, the work-plan modes and the Gantt steps.
#include "app/services/DataModule.h"
#include "app/windows/FrmMenuProductie.h"
#include "app/door/WindowContracts.h"
#include "app/door/WindowRegistry.h"
#include "core/WindowCommand.h"
#include "support/FakeDialogs.h"
#include "MenuFixture.h"
#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <iostream>

using namespace qir;
using qir::test::MenuDbTest;

namespace {

// The menu tests set up operator rows in SQL, build the menu with openMenu(), send a mouse release
// to the tree and check what opened. Stand swaps the factories in WindowRegistry for small forms,
// and these append to the shared list events, so the order of creating and showing windows can be
// compared as plain strings. Rights and language have to be changed before openMenu(), because the
// tree is built there. The fixture empties events before a test and destroys the forms after it,
// so no log or window passes to the next test. The last test checks the dispatch table alone,
// without a menu.
QStringList events; // "create:<class>", "show:<class>"

// Stand-ins for the windows that other parts of the program build.
template <int N>
class TfrmFals : public Form {
public:
    // form<T>() builds the form without arguments, so the class name arrives through the static
    // nextName, which must be set before. "create:" is logged here only, so reusing an existing
    // instance adds no second "create:" line.
    TfrmFals() : Form(QStringLiteral("frmFals%1").arg(N)), cls(nextName) { events << "create:" + cls; }
    QString cls;
    // Each N is a type of its own, with its own nextName and its own form<>() instance. Two
    // windows in one test therefore need different numbers, as in<1> and in<2>.
    static inline QString nextName;

protected:
    // Logs every showing, also when a closed instance is brought back: one "create:" can be
    // followed by several "show:" lines.
    void FormShow() override { events << "show:" + cls; }
};

// Registers stand-ins under window class names; puts back what was there.
class Stand {
public:
    // An empty saved factory means that nothing was registered under the name, so the name is
    // removed again instead of being given an empty factory. A Stand is local to the test body, so
    // this runs before TearDown destroys the forms.
    ~Stand() {
        for (auto it = m_saved.begin(); it != m_saved.end(); ++it) {
            if (*it)
                WindowRegistry::add(it.key(), *it);
            else
                WindowRegistry::remove(it.key());
        }
    }
    // Registers a logging form for a class whose window needs no special interface.
    template <int N>
    void in(const QString& cls) {
        save(cls);
        // cls is captured by value because the factory runs later, at the click, when the caller's
        // argument may be gone.
        WindowRegistry::add(cls, [cls] {
            // Set right before form<>() so that a constructor run by that call picks up this name.
            // Once the form exists the assignment no longer changes its cls.
            TfrmFals<N>::nextName = cls;
            return static_cast<Form*>(&form<TfrmFals<N>>());
        });
    }
    template <class T>
    void window(const QString& cls) {
        save(cls);
        WindowRegistry::add(cls, [] { return static_cast<Form*>(&form<T>()); });
    }
    // Leaves the class without a factory for the length of the test, whether or not the program
    // registered one.
    void missing(const QString& cls) {
        save(cls);
        WindowRegistry::remove(cls);
    }

private:
    void save(const QString& cls) {
        if (!m_saved.contains(cls)) m_saved.insert(cls, WindowRegistry::factory(cls));
    }
    // Class name to the factory found before the first change; an empty factory stands for "not
    // registered".
    QHash<QString, WindowRegistry::Factory> m_saved;
};

// Searches by the identifier kept with the node and not by its text, so it also works with
// translated labels. Null means that no level of the tree has the node, which some tests use as
// the expected result.
QTreeWidgetItem* nodeById(QTreeWidget* tree, const QString& id) {
    // The iterator goes through all levels, including nodes inside collapsed branches.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (TfrmMenuProductie::idMenu(*it).ID == id) return *it;
    return nullptr;
}

// Gives the labels as shown, in tree order, so a comparison also checks order and language.
QStringList topLabels(QTreeWidget* tree) {
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) out << tree->topLevelItem(i)->text(0);
    return out;
}

class MenuDispatch : public MenuDbTest {
protected:
    // The event list and the modal handler are global, so both are reset after the base set-up and
    // before the test opens a window.
    void SetUp() override {
        MenuDbTest::SetUp();
        events.clear();
        Form::setModalHandler(nullptr);
    }
    void TearDown() override {
        Form::setModalHandler(nullptr);
        CaptionHook::uninstall();
        destroyAllForms();
        MenuDbTest::TearDown();
    }
    // A left click on the node, as the operator does it.
    void click(TfrmMenuProductie& menu, const QString& id) {
        QTreeWidgetItem* item = nodeById(menu.TreeView1, id);
        // A failed ASSERT leaves only click(); the calling test goes on, and its own check of
        // events then shows that nothing ran.
        ASSERT_NE(item, nullptr) << id.toStdString();
        // Only a release is sent, and it is the press that normally moves the current item.
        // Without this line the menu would act on the node that was current before.
        menu.TreeView1->setCurrentItem(item);
        // visualItemRect() works in viewport coordinates, so the event goes to the viewport and
        // not to the tree widget itself.
        const QPoint p = menu.TreeView1->visualItemRect(item).center();
        QMouseEvent release(QEvent::MouseButtonRelease, p, menu.TreeView1->viewport()->mapToGlobal(p), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        // sendEvent() delivers at once, so when click() returns the windows are open and events
        // can be compared without an event loop.
        QCoreApplication::sendEvent(menu.TreeView1->viewport(), &release);
    }
    // Collects the texts of messages and errors in separate lists, so a test can tell a plain
    // notice from a reported error.
    test::FakeDialogs dlg;
};

TEST_F(MenuDispatch, BuildsTheOperatorsMenuInRomanian) {
    TfrmMenuProductie& menu = openMenu();
    EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("; ").toStdString();
    EXPECT_TRUE(profile().gLang.isEmpty());
    EXPECT_EQ(topLabels(menu.TreeView1),
              (QStringList{"Productie", "Calculatie", "Analize Productie", "Service", "Planuri de munca"}));
    // every identifier of the dispatch table is reachable in the demo menu,
    // and every leaf of the demo menu is an entry of the table
    for (const MenuEntry& e : TfrmMenuProductie::dispatchTable())
        EXPECT_NE(nodeById(menu.TreeView1, e.id), nullptr) << e.id.toStdString();
    // Leaves only: a node with children is a category and needs no entry in the table.
    for (QTreeWidgetItemIterator it(menu.TreeView1); *it; ++it)
        if ((*it)->childCount() == 0)
            EXPECT_NE(TfrmMenuProductie::entryOf(TfrmMenuProductie::idMenu(*it).ID), nullptr)
                << (*it)->text(0).toStdString();
    // Counts the leaves straight from the rows, whatever the operator's rights: a row is a leaf if
    // no row of the same application names it in menuqir_sup. A leaf hidden from this operator and
    // unknown to the table would pass both loops above, but it makes this count too high.
    EXPECT_EQ(session()
                  .conQIR
                  .scalar("select count(*) from menuqir m where aplicatie = 'Rivizuvoz' and not exists "
                          "(select 1 from menuqir c where c.menuqir_sup = m.menuqir "
                          "and c.aplicatie = m.aplicatie)")
                  .asInt(),
              TfrmMenuProductie::dispatchTable().size());
    EXPECT_TRUE(CaptionHook::isInstalled());
    EXPECT_EQ(menu.lblStatus->text(), "ZADi Rivizuvoz XE v. 27.03.2025 15:25");
    EXPECT_EQ(menu.pos(), QPoint(0, 0));
    // The rows are needed only while the tree is built; the dataset has to be closed again
    // afterwards.
    EXPECT_FALSE(menu.dsMeniu.isActive());
}

TEST_F(MenuDispatch, TranslatedLabelsDispatchOnTheItemText) {
    // Changed before openMenu(), since the labels are chosen while the tree is built.
    db().execCommand("update emitent set lang = 'engleza' where emitent = 'QIR'");
    Stand stand;
    stand.in<1>("TfrmProdReparatiiInService");
    stand.in<2>("TfrmProdRepServCauta");
    TfrmMenuProductie& menu = openMenu();
    EXPECT_EQ(profile().gLang, "engleza");
    EXPECT_EQ(topLabels(menu.TreeView1),
              (QStringList{"Production", "Costing", "Production analyses", "Service", "Work plans"}));
    // The identifier stays "Reparatii in service" while the shown text becomes "Repair sheets".
    // The click has to find its windows although the two differ.
    QTreeWidgetItem* item = nodeById(menu.TreeView1, "Reparatii in service");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(0), "Repair sheets");
    click(menu, "Reparatii in service");
    // The first window is created and shown before the second one is created, so the log
    // alternates between create and show.
    EXPECT_EQ(events, (QStringList{"create:TfrmProdReparatiiInService", "show:TfrmProdReparatiiInService",
                                   "create:TfrmProdRepServCauta", "show:TfrmProdRepServCauta"}));
}

TEST_F(MenuDispatch, RowsFollowTheOperatorsRights) {
    // Starts from no rights at all, so the tree below comes from the rows inserted here and from
    // nothing else.
    db().execCommand("delete from emitent_menuqir where emitent = 'QIR'");
    // the top item and the deepest items are held; "Nomenclatoare" in
    // between is not, "Analiza Dezasamblare Produse" is not held itself
    for (const char* m : {"Service", "Reparatii in service", "Nomenclatoare Service", "Analize Service"})
        db().execCommand("insert into emitent_menuqir (emitent, aplicatie, menuqir) "
                         "values ('QIR', 'Rivizuvoz', :m)",
                         {{"m", QString::fromUtf8(m)}});
    // an item held by another operator does not count
    db().execCommand("insert into emitent_menuqir (emitent, aplicatie, menuqir) "
                     "select e.emitent, 'Rivizuvoz', 'Calculatie' from emitent e where e.emitent <> 'QIR' limit 1");
    TfrmMenuProductie& menu = openMenu();
    // Were the other operator's "Calculatie" counted, there would be two top items. It is an
    // ASSERT because the next line takes item 0.
    ASSERT_EQ(menu.TreeView1->topLevelItemCount(), 1);
    QTreeWidgetItem* service = menu.TreeView1->topLevelItem(0);
    QStringList kids;
    for (int i = 0; i < service->childCount(); ++i) kids << service->child(i)->text(0);
    EXPECT_EQ(kids, (QStringList{"Reparatii in service", "Nomenclatoare"}));
    // The search covers the whole tree, so null means the item is nowhere, not just absent from
    // the direct children of "Service".
    EXPECT_EQ(nodeById(menu.TreeView1, "Analiza Dezasamblare Produse"), nullptr);
    EXPECT_NE(nodeById(menu.TreeView1, "Nomenclatoare Service"), nullptr);
}

// Having no rights is a notice and not a failure: the menu window still comes up, one text lands
// in messages and errors stays empty. The caption hook, which a filled menu installs, must stay
// off, and the dataset is closed on this path too.
TEST_F(MenuDispatch, NoRightsLeaveTheMenuEmptyWithoutCaptionPrefix) {
    db().execCommand("delete from emitent_menuqir where emitent = 'QIR'");
    TfrmMenuProductie& menu = openMenu();
    EXPECT_EQ(menu.TreeView1->topLevelItemCount(), 0);
    ASSERT_EQ(dlg.messages.size(), 1);
    EXPECT_EQ(dlg.messageAt(0), "Nu aveti acordate drepturi detaliate pentru modulul Rivizuvoz !");
    EXPECT_TRUE(dlg.errors.isEmpty());
    EXPECT_FALSE(CaptionHook::isInstalled());
    EXPECT_FALSE(menu.dsMeniu.isActive());
}

TEST_F(MenuDispatch, SecondClickBringsBackTheSameInstance) {
    Stand stand;
    stand.in<1>("TfrmStructuri");
    TfrmMenuProductie& menu = openMenu();
    click(menu, "Structuri Constructive");
    Form* first = findWindow(win::TfrmStructuri);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    // Closing only hides the form. The pointer stays valid, and the next click has to find this
    // same instance.
    first->close();
    click(menu, "Structuri Constructive");
    EXPECT_EQ(findWindow(win::TfrmStructuri), first);
    EXPECT_TRUE(first->isVisible());
    // One creation and two showings. A second "create:" would mean that the closed window was
    // built anew and its state lost.
    EXPECT_EQ(events, (QStringList{"create:TfrmStructuri", "show:TfrmStructuri", "show:TfrmStructuri"}));
    EXPECT_TRUE(dlg.messages.isEmpty());
}

// A click on the empty area below the last node hits no node: the entry
// clicked before is not run again.
TEST_F(MenuDispatch, AClickOnTheEmptyAreaRunsNothing) {
    Stand stand;
    stand.in<1>("TfrmStructuri");
    TfrmMenuProductie& menu = openMenu();
    // A tall window with a single branch expanded leaves free space below the last row, which the
    // test needs for its second click.
    menu.resize(360, 900);
    menu.TreeView1->collapseAll();
    menu.TreeView1->expandItem(nodeById(menu.TreeView1, "Productie"));
    menu.show();
    // Lets the pending show and layout events run, so that the viewport height and itemAt() below
    // refer to the real layout.
    QCoreApplication::processEvents();
    click(menu, "Structuri Constructive");
    ASSERT_EQ(events, (QStringList{"create:TfrmStructuri", "show:TfrmStructuri"}));
    // Five pixels above the lower edge of the viewport. The ASSERT that follows makes sure that no
    // row reaches down there, otherwise the test would prove nothing.
    const QPoint empty(20, menu.TreeView1->viewport()->height() - 5);
    ASSERT_EQ(menu.TreeView1->itemAt(empty), nullptr);
    // Built by hand because click() needs a node to aim at. "Structuri Constructive" is still the
    // current item, so a menu that looked only at the current item would run it again.
    QMouseEvent release(QEvent::MouseButtonRelease, empty, menu.TreeView1->viewport()->mapToGlobal(empty),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(menu.TreeView1->viewport(), &release);
    EXPECT_EQ(events, (QStringList{"create:TfrmStructuri", "show:TfrmStructuri"}));
    EXPECT_TRUE(dlg.messages.isEmpty());
    // Hidden and not closed, since closing the menu window counts as the shutdown of the program.
    menu.hide();
}

TEST_F(MenuDispatch, EveryClickRefreshesTheLockDatesCategoryNodesOpenNothing) {
    // Adds only the rows that are absent. Without them the updates below would change nothing and
    // raise no error, and the date checks would fail for a misleading reason.
    db().execCommand("insert into aplicatie (aplicatie) select a from (values ('Clienti'), ('Contabilitate')) v(a) "
                     "where not exists (select 1 from aplicatie where aplicatie = v.a)");
    db().execCommand("update aplicatie set data_blocare = date '2025-01-31' where aplicatie = 'Clienti'");
    db().execCommand("update aplicatie set data_co = date '2025-01-31' where aplicatie = 'Contabilitate'");
    TfrmMenuProductie& menu = openMenu();
    // Includes the menu itself, so the later checks compare with this number and not with zero.
    const int formsBefore = allForms().size();
    click(menu, "Service");
    EXPECT_EQ(profile().gDataBlocareClienti, QDate(2025, 1, 31));
    EXPECT_EQ(profile().gDataCOContabilitate, QDate(2025, 1, 31));
    EXPECT_EQ(profile().gDataIncepPerioadaImplicita, QDate(2025, 1, 31));
    // The default period ends one month after its start, less one day. 31 January plus a month is
    // cut to 28 February, less a day gives 27 February. In the second round 1 March becomes 1
    // April and then 31 March.
    EXPECT_EQ(profile().gDataSfPerioadaImplicita, QDate(2025, 2, 27));
    EXPECT_EQ(allForms().size(), formsBefore);
    EXPECT_TRUE(dlg.messages.isEmpty());

    db().execCommand("update aplicatie set data_blocare = date '2025-03-01', data_co = date '2025-03-01' "
                     "where aplicatie in ('Clienti', 'Contabilitate')");
    // A different category node, with new dates in the rows: the values must be read again at this
    // click and not kept from the first one.
    click(menu, "Analize Service");
    EXPECT_EQ(profile().gDataBlocareClienti, QDate(2025, 3, 1));
    EXPECT_EQ(profile().gDataSfPerioadaImplicita, QDate(2025, 3, 31));

    // with no node selected a click only refreshes the dates
    menu.TreeView1->setCurrentItem(nullptr);
    // Called directly, since there is no node for click() to aim at. The call must get through
    // without an error although the current item is null.
    EXPECT_TRUE(runGuarded([&] { menu.TreeView1Click(); }));
    EXPECT_EQ(allForms().size(), formsBefore);
}

TEST_F(MenuDispatch, EntryWithoutWindowSaysSoPlainly) {
    Stand stand;
    stand.in<1>("TfrmPVD");
    stand.missing("TfrmPVD_Cauta");
    TfrmMenuProductie& menu = openMenu();
    click(menu, "Proces Verbal de Dezasamblare");
    ASSERT_EQ(dlg.messages.size(), 1);
    EXPECT_TRUE(dlg.messageAt(0).contains("nu este inca disponibila")) << dlg.messageAt(0).toStdString();
    EXPECT_EQ(dlg.messageAt(0),
              "Fereastra \"Proces Verbal de Dezasamblare\" nu este inca disponibila in aceasta versiune.");
    EXPECT_FALSE(dlg.messageAt(0).contains("Tfrm")); // no class names for the operator
    EXPECT_TRUE(events.isEmpty()); // nothing half-opened
}

// The message names the entry as the operator sees it in the menu.
TEST_F(MenuDispatch, EntryWithoutWindowIsNamedByItsShownLabel) {
    db().execCommand("update emitent set lang = 'engleza' where emitent = 'QIR'");
    Stand stand;
    stand.missing("TfrmProdReparatiiInService");
    TfrmMenuProductie& menu = openMenu();
    click(menu, "Reparatii in service");
    ASSERT_EQ(dlg.messages.size(), 1);
    // The message uses the translated text of the node and not its identifier, which would read
    // "Reparatii in service".
    EXPECT_TRUE(dlg.messageAt(0).startsWith("Fereastra \"Repair sheets\" nu este inca disponibila"))
        << dlg.messageAt(0).toStdString();
    // An absent window is told as a message; the error dialog is kept for exceptions.
    EXPECT_TRUE(dlg.errors.isEmpty());
}

class TfrmCuEroare : public Form {
public:
    // Throws after the Form base has been built, so the object never comes to exist and nothing is
    // added to events.
    TfrmCuEroare() : Form("frmCuEroare") { throw UserError("Nu pot deschide fereastra"); }
};

TEST_F(MenuDispatch, ErrorsReachTheErrorDialogAndAbandonTheClick) {
    Stand stand;
    stand.window<TfrmCuEroare>("TfrmStructuri");
    stand.in<1>("TfrmAntecalculatie");
    TfrmMenuProductie& menu = openMenu();
    click(menu, "Structuri Constructive");
    ASSERT_EQ(dlg.errors.size(), 1);
    EXPECT_EQ(dlg.errorAt(0), "Nu pot deschide fereastra");
    // The failed construction leaves no half-built instance behind that a later click could bring
    // back.
    EXPECT_EQ(existingForm<TfrmCuEroare>(), nullptr);

    // the period locks cannot be read: nothing opens
    db().execCommand("alter table aplicatie rename to aplicatie_veche");
    click(menu, "Antecalculatie Pret");
    // Two, because the error of the first click is still in the list.
    EXPECT_EQ(dlg.errors.size(), 2);
    EXPECT_TRUE(events.isEmpty());
    // Renamed back so that the same entry can be clicked again: an abandoned click must leave
    // nothing behind that blocks the next one.
    db().execCommand("alter table aplicatie_veche rename to aplicatie");
    click(menu, "Antecalculatie Pret");
    EXPECT_EQ(events, (QStringList{"create:TfrmAntecalculatie", "show:TfrmAntecalculatie"}));
}

// One menu entry with its window classes and the full log expected from one click. The first class
// gets TfrmFals<1>, a second one TfrmFals<2>.
struct OrderCase {
    const char* id;
    QStringList classes;
    QStringList expected;
};

class MenuOrder : public MenuDispatch, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(MenuOrder, WindowsAreCreatedAndShownInTheirOrder) {
    const OrderCase& c = GetParam();
    Stand stand;
    ASSERT_LE(c.classes.size(), 2);
    stand.in<1>(c.classes[0]);
    if (c.classes.size() > 1) stand.in<2>(c.classes[1]);
    TfrmMenuProductie& menu = openMenu();
    click(menu, c.id);
    EXPECT_EQ(events, c.expected);
}

// The cases cover the different orders: both created and then the search shown first, both created
// and then the main window shown first, each window created and shown in turn, and an entry with a
// single window. The tests are named by index, as "Entry0", because the identifiers contain
// spaces, which are not allowed in test names.
INSTANTIATE_TEST_SUITE_P(
    Entries, MenuOrder,
    ::testing::Values(OrderCase{"Proces Verbal de Dezasamblare",
                                {"TfrmPVD", "TfrmPVD_Cauta"},
                                {"create:TfrmPVD", "create:TfrmPVD_Cauta", "show:TfrmPVD_Cauta", "show:TfrmPVD"}},
                      OrderCase{"Aparate cu contorizare",
                                {"TfrmAparateContor", "TfrmAparateContorCauta"},
                                {"create:TfrmAparateContor", "create:TfrmAparateContorCauta", "show:TfrmAparateContor",
                                 "show:TfrmAparateContorCauta"}},
                      OrderCase{"Certificate de garantie",
                                {"TfrmProdCertificateGarantie", "TfrmProdCertGarCauta"},
                                {"create:TfrmProdCertificateGarantie", "show:TfrmProdCertificateGarantie",
                                 "create:TfrmProdCertGarCauta", "show:TfrmProdCertGarCauta"}},
                      OrderCase{"Plan Lansare",
                                {"TfrmLansare", "TfrmLansare_Cauta"},
                                {"create:TfrmLansare", "show:TfrmLansare", "create:TfrmLansare_Cauta",
                                 "show:TfrmLansare_Cauta"}},
                      OrderCase{"Comenzi interne", {"TfrmCom_int"}, {"create:TfrmCom_int", "show:TfrmCom_int"}}),
    [](const ::testing::TestParamInfo<OrderCase>& i) { return "Entry" + std::to_string(i.index); });

// Both identifiers lead to the same class, so the second entry must reuse the instance the first
// one made. The form is closed in between, which gives two showings for one creation.
TEST_F(MenuDispatch, TwoEntriesShareOneWindow) {
    Stand stand;
    stand.in<1>("TfrmGrupa_Articol_Defecte");
    TfrmMenuProductie& menu = openMenu();
    click(menu, "Nomenclatoare Service");
    Form* f = findWindow(win::TfrmGrupa_Articol_Defecte);
    f->close();
    click(menu, "Manopera pe Grupe de produs");
    EXPECT_EQ(findWindow(win::TfrmGrupa_Articol_Defecte), f);
    EXPECT_EQ(events.count("create:TfrmGrupa_Articol_Defecte"), 1);
    EXPECT_EQ(events.count("show:TfrmGrupa_Articol_Defecte"), 2);
}

// --- work plans ----------------------------------------------------------

// The work-plan window sets the mode on its own plans (tested with the
// window itself); the menu sets it before it shows the window.
class TfrmUPFals : public Form, public WorkPlanWindow {
public:
    // Logs nothing, so the expected lists hold no "create:TfrmUP" line.
    TfrmUPFals() : Form("frmUP") {}
    void setFollowUpMode(FollowUpMode mode) override {
        // The mode goes into the same list as the showings, which makes it possible to check that
        // it is set before FormShow.
        events << (mode == FollowUpMode::Proiectare ? "mode:Proiectare" : "mode:Executie");
    }

protected:
    void FormShow() override { events << "show:TfrmUP"; }
};

// mode holds the whole event text, such as "mode:Executie", and is compared as it stands.
struct UpCase {
    const char* id;
    const char* mode;
};

class MenuUp : public MenuDispatch, public ::testing::WithParamInterface<UpCase> {};

TEST_P(MenuUp, SetsTheModeThenShowsBoth) {
    const UpCase& c = GetParam();
    Stand stand;
    stand.window<TfrmUPFals>("TfrmUP");
    stand.in<2>("TfrmUP_Cauta");
    // The window exists before the click, so the mode has to reach an instance already there and
    // not only one that has just been created.
    form<TfrmUPFals>();
    TfrmMenuProductie& menu = openMenu();
    click(menu, c.id);
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
    // both created first, the mode set, then both shown in order
    EXPECT_EQ(events, (QStringList{"create:TfrmUP_Cauta", c.mode, "show:TfrmUP", "show:TfrmUP_Cauta"}));
}

// Both entries open the same two windows; the mode is all that differs between them.
INSTANTIATE_TEST_SUITE_P(Modes, MenuUp,
                         ::testing::Values(UpCase{"Urmarire activitati de proiectare", "mode:Proiectare"},
                                           UpCase{"Urmarire executie", "mode:Executie"}));

// --- Gantt ---------------------------------------------------------------

class TfrmPerioadaFals : public Form, public GanttPeriodDialog {
public:
    // showModal() is answered by the handler that the test installs. Any answer but Accepted gives
    // no period, and the menu must then stop.
    std::optional<Period> askPeriod() override {
        if (showModal() != QDialog::Accepted) return std::nullopt;
        return Period{start->date(), end->date()};
    }
    // Each place in the query has a parameter of its own, so either date is set twice. The
    // spelling here differs from the query in upper and lower case, so the names have to match
    // regardless of it.
    void fillTempGantt(const Period& p) override {
        cmd->setParam("data_incep", p.start);
        cmd->setParam("data_incep1", p.start);
        cmd->setParam("data_sf", p.end);
        cmd->setParam("data_sf1", p.end);
        cmd->execute();
    }
    TfrmPerioadaFals() : Form("frmPerioada") {
        start = new QDateEdit(QDate(2025, 1, 1), this);
        start->setObjectName("DateTimePicker1");
        end = new QDateEdit(QDate(2025, 1, 31), this);
        end->setObjectName("DateTimePicker2");
        // A row is taken if its start or its end falls in the period. For January 2025, "a" and
        // "b" start inside it, "c" starts on 20 December but ends on 1 January and is taken too,
        // and "z" lies in 2026 and is left out. "create temp table" fails if tempgantt still
        // exists, so the menu has to remove an old one before it calls fillTempGantt().
        cmd = new SqlCommand(&session().conQIR,
                             "create temp table tempgantt as "
                             "select * from (values "
                             "  ('b', 'Op2', date '2025-01-05', null::integer, date '2025-01-06', -1), "
                             "  ('a', 'Op1', date '2025-01-02', null::integer, date '2025-01-03', -1), "
                             "  ('c', 'Op1', date '2024-12-20', null::integer, date '2025-01-01', -1), "
                             "  ('z', 'Op0', date '2026-01-01', null::integer, date '2026-01-02', -1)) "
                             "  v(op, operatie, data_incep_propus, ordine, data_sf_propus, dep) "
                             "where data_incep_propus between :Data_Incep and :data_sf "
                             "   or data_sf_propus between :data_Incep1 and :data_sf1",
                             this);
        cmd->setObjectName("ADOCommand1");
    }
    QDateEdit *start, *end;
    SqlCommand* cmd;
};

class TfrmGanttPerFals : public Form, public GanttChartWindow {
public:
    // as the chart window does: tempgantt read again, its rows numbered
    void readNumbered() override {
        // Closed first so that open() runs the query again and sees the table just built, not rows
        // from an earlier click.
        dsGantt.close();
        dsGantt.open();
        int ordine = 1;
        // Numbers from 1 in the order of the query. That order does not use "ordine", so writing
        // the numbers cannot move a row.
        for (dsGantt.first(); !dsGantt.eof(); dsGantt.next()) {
            dsGantt.edit();
            dsGantt.setValue("ordine", ordine++);
            dsGantt.post();
        }
    }
    int showModalChart() override { return showModal(); }
    TfrmGanttPerFals() : Form("frmGanttPer") {
        dsGantt.setObjectName("dsGantt");
        // The dataset is a member and also a child of the form. Members are destroyed before the
        // QObject base deletes its children, and the dataset then leaves its parent, so it is not
        // deleted twice.
        dsGantt.setParent(this);
        dsGantt.setConnection(&session().conQIR);
        dsGantt.setSql("select * from tempgantt order by operatie,data_incep_propus");
        // "op" is the key by which post() finds the row to update, so its values have to be unique
        // in tempgantt.
        dsGantt.setUpdateTable("tempgantt", {"op"});
    }
    Dataset dsGantt;
};

TEST_F(MenuDispatch, GanttBuildsTheTableNumbersTheRowsAndShowsTheChart) {
    Stand stand;
    stand.window<TfrmPerioadaFals>("TfrmPerioada");
    stand.window<TfrmGanttPerFals>("TfrmGanttPer");
    QStringList modal;
    QStringList numbered;
    // Runs in place of a modal dialog. The numbers are read at the moment the chart would appear,
    // which shows that readNumbered() ran before showModalChart().
    Form::setModalHandler([&](Form& f) {
        modal << f.objectName();
        if (auto* g = dynamic_cast<TfrmGanttPerFals*>(&f)) {
            for (int r = 0; r < g->dsGantt.recordCount(); ++r)
                numbered << g->dsGantt.valueAt(r, "op").asString() + "=" + g->dsGantt.valueAt(r, "ordine").asString();
        }
        return int(QDialog::Accepted);
    });
    // It has other columns than the new table, so the run succeeds only if the menu drops it
    // first.
    session().conQIR.execCommand("create temp table tempgantt (x integer)"); // left by an earlier run
    TfrmMenuProductie& menu = openMenu();
    click(menu, "Analiza activitati - Grafice Gantt");
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
    EXPECT_EQ(modal, (QStringList{"frmPerioada", "frmGanttPer"}));
    // Sorted by operation and then by start: "Op1" has "c" (20 December) before "a" (2 January),
    // and "Op2" has "b". The numbers are therefore c=1, a=2, b=3.
    EXPECT_EQ(numbered, (QStringList{"c=1", "a=2", "b=3"}));

    // the period dialog cancelled: nothing else happens
    modal.clear();
    Form::setModalHandler([&](Form& f) {
        modal << f.objectName();
        return int(QDialog::Rejected);
    });
    click(menu, "Analiza activitati - Grafice Gantt");
    EXPECT_EQ(modal, (QStringList{"frmPerioada"}));
    // The three rows of the first run are still there, so cancelling neither drops nor refills the
    // table.
    EXPECT_EQ(session().conQIR.scalar("select count(*) from tempgantt").asInt(), 3);
}

// --- the table itself ------------------------------------------------------

TEST(MenuTable, IsCompleteAndListsEntriesWithoutWindow) {
    const auto& table = TfrmMenuProductie::dispatchTable();
    // exactly the entries of the production menu, in the order they are compared
    const QStringList expectedIds = {
        "Structuri Constructive", "Plan Lansare", "Necesar de Materiale pe Comanda", "Antecalculatie Pret",
        "Import structuri format matriceal", "Calcul Pret pe Produs", "Calcul Pret pe Comanda",
        "Verificare Emitere NIR / BC", "Analiza Cantitativa Retete Produse",
        "Analiza Cantitativa Retete Produse - Cumulat", "Analiza Adaos pe Produse",
        "Componente in Structuri Superioare", "Analiza Pret de Cost pe Produse", "Analiza Profitabilitate",
        // not an entry of the production menu: the voucher's way in until the windows
        // that issue vouchers (launch plans, production notes, repair sheets) exist
        "Bon de Consum",
        // likewise the goods receipt's, until the purchasing menu exists
        "NIR",
        // nor this one: the client invoice's way in, the editor with its
        // search (the older invoice editor that opens the search is not built)
        "Factura Client",
        // and the client orders' way in, with their search
        "Comenzi Client",
        // and the delivery note's, until the note search exists
        "Aviz Client", "Emitere BC colectiv", "Emitere Bon Consum din Note de Predare",
        "Emitere Bon de Transfer din Plan", "Comanda tipografie", "Retete Lipsa in perioada",
        "Diferente NP - Plan Lansare in perioada", "Comenzi interne", "Analiza Consumuri-Produse",
        "Necesar de aprovizionat in perioada", "Analiza Necesar de Comandat", "Certificate de garantie",
        "Reparatii in service", "Analiza Reparatii in service", "Nomenclatoare Service", "Stoc curent magazia Service",
        "Proces Verbal de Dezasamblare", "Manopera pe Grupe de produs", "Analiza Dezasamblare Produse",
        "Aparate cu contorizare", "Analiza activitate de service", "Analiza Raport productie Service",
        "Analiza planuri de munca", "Analiza Materiale si Manopera", "Urmarire activitati de proiectare",
        "Urmarire executie", "Analiza activitati - Grafice Gantt", "Activitati", "Operatii",
        "Activitati standard pe grupe de produse"};
    QStringList tableIds;
    for (const MenuEntry& e : table) tableIds << e.id;
    EXPECT_EQ(tableIds, expectedIds);
    EXPECT_EQ(TfrmMenuProductie::entryOf("Articole"), nullptr);
    // entryOf() looks an entry up by its identifier alone, so two entries with the same one could
    // not be told apart.
    QSet<QString> ids;
    for (const MenuEntry& e : table) {
        EXPECT_FALSE(ids.contains(e.id)) << "twice: " << e.id.toStdString();
        ids.insert(e.id);
        EXPECT_FALSE(e.windows().isEmpty());
        for (const QString& w : e.windows()) EXPECT_TRUE(w.startsWith("Tfrm"));
    }
    // A category node has no entry, which is why clicking it opens nothing.
    EXPECT_EQ(TfrmMenuProductie::entryOf("Productie"), nullptr);
    ASSERT_NE(TfrmMenuProductie::entryOf("Comenzi interne"), nullptr);

    const QStringList missing = TfrmMenuProductie::entriesWithoutWindow();
    for (const QString& id : missing) {
        // One unregistered class is enough: an entry with two windows is listed even if the other
        // one is registered.
        bool someMissing = false;
        for (const QString& w : TfrmMenuProductie::entryOf(id)->windows())
            someMissing = someMissing || !WindowRegistry::has(w);
        EXPECT_TRUE(someMissing) << id.toStdString();
    }
    // The list is printed and recorded as a test property, not compared with a fixed number, so it
    // may shrink as windows are added without breaking the test.
    std::cout << "Menu entries without a window yet (" << missing.size() << " of " << table.size() << "):\n";
    for (const QString& id : missing) std::cout << "  - " << id.toStdString() << "\n";
    ::testing::Test::RecordProperty("entries_without_window", missing.join(" | ").toStdString());
}

} // namespace
