// The structures window against the demo database: the menu entry that opens
// it, the check into the tree (demo products of two and three levels, the
// loop), the master-detail edits with their pickers and the database's
// stamps, copying a structure, the guards.
#include "support/PickRoad.h"
#include "app/MenuFixture.h"
#include "app/door/WindowRegistry.h"
#include "core/Result.h"
#include "core/grid/GridWidget.h"
#include "masterdata/articles/FrmArticol.h"
#include "masterdata/articles/FrmArticolForma.h"
#include "production/FrmCosturi.h"
#include "production/FrmStructuri.h"
#include "production/costing/FrmAntecalculatieProdus.h"
#include "production/StructureWalk.h"
#include "support/FakeDialogs.h"
#include "support/Screenshot.h"
#include <QFontMetrics>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

using namespace qir;
using qir::test::MenuDbTest;

namespace {

QString treeOutline(QTreeWidget* t) {
    QStringList out;
    for (QTreeWidgetItemIterator it(t); *it; ++it) {
        int depth = 0;
        for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent()) ++depth;
        out << QString(depth * 2, ' ') + (*it)->text(0);
    }
    return out.join("|");
}

// The window the operator works in: active, so the keyboard focus moves
// between its widgets as on the screen.
void activate(QWidget* window) {
    window->activateWindow();
    for (int i = 0; i < 200 && !window->isActiveWindow(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(window->isActiveWindow());
}

// Keys as the operator types them, each to the widget that has the
// window's keyboard focus at that moment.
void type(QWidget* window, const QString& text) {
    for (QChar c : text) {
        QWidget* to = window->focusWidget();
        ASSERT_NE(to, nullptr);
        QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(to, &e);
    }
}

void pressReturn(QWidget* window) {
    QWidget* to = window->focusWidget();
    ASSERT_NE(to, nullptr);
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &e);
    QCoreApplication::processEvents();
}

class Structuri : public MenuDbTest {
protected:
    void SetUp() override {
        MenuDbTest::SetUp();
        dm->pgConn.configure(settings());
    }
    void TearDown() override {
        Form::setModalHandler(nullptr);
        destroyAllForms();
        MenuDbTest::TearDown();
    }
    TfrmStructuri& open() {
        TfrmStructuri& w = form<TfrmStructuri>();
        w.showForm();
        return w;
    }
    Value scalar(const QString& sql) { return db().exec(sql).value(0, 0); }
    // Answers the next modal window: picks the row whose `field` is `value`
    // (Ok), or cancels when `value` is empty.
    void answerPick(const QString& field, const QString& value, QStringList* seen = nullptr) {
        Form::setModalHandler([=](Form& f) {
            auto& list = dynamic_cast<TCodeListWindow&>(f);
            if (seen) {
                for (int i = 0; i < list.ds().recordCount(); ++i) *seen << list.ds().valueAt(i, field).asString();
            }
            if (value.isEmpty()) return int(QDialog::Rejected);
            return test::chooseRow(field, value)(f);
        });
    }
    // Answers the next article pick as an operator would: searches every
    // active article, notes the rows listed, then answers Ok on the row named
    // `value`, or cancels when `value` is empty.
    void answerArticlePick(const QString& value, QStringList* seen = nullptr) {
        Form::setModalHandler([=](Form& f) {
            auto& list = dynamic_cast<TfrmArticol&>(f);
            list.setSearch("", "articol", TfrmArticol::Potrivire::Mijloc, TfrmArticol::Stare::Active);
            list.cauta();
            if (seen) {
                for (int i = 0; i < list.dsArticol.recordCount(); ++i)
                    *seen << list.dsArticol.valueAt(i, "articol").asString();
            }
            if (value.isEmpty()) return int(QDialog::Rejected);
            EXPECT_TRUE(list.dsArticol.locate("articol", Value(value))) << value.toStdString();
            list.pressOk();
            return f.result();
        });
    }
    bool articleListRestricted() { return form<TfrmArticol>().dsArticol.isFiltered(); }
    test::FakeDialogs dlg;
};

TEST_F(Structuri, MenuEntryOpensTheWindow) {
    TfrmMenuProductie& menu = openMenu();
    EXPECT_FALSE(TfrmMenuProductie::entriesWithoutWindow().contains("Structuri Constructive"));
    QTreeWidgetItem* item = nullptr;
    for (QTreeWidgetItemIterator it(menu.TreeView1); *it; ++it)
        if (TfrmMenuProductie::idMenu(*it).ID == "Structuri Constructive") item = *it;
    ASSERT_NE(item, nullptr);
    menu.TreeView1->setCurrentItem(item);
    const QPoint p = menu.TreeView1->visualItemRect(item).center();
    QMouseEvent release(QEvent::MouseButtonRelease, p, menu.TreeView1->viewport()->mapToGlobal(p), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(menu.TreeView1->viewport(), &release);

    auto* w = existingForm<TfrmStructuri>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("; ").toStdString();
    EXPECT_EQ(w->findChild<QLabel*>("lblTitlu")->text(), " Structuri constructive");
    // the lists are open on the demo products, the components follow the product
    EXPECT_EQ(w->dsProdus->recordCount(), 6);
    ASSERT_TRUE(w->dsProdus->locate("produs", Value("Frigider FR-200")));
    EXPECT_EQ(w->dsProdus->asString("cod_art"), "FR200");
    EXPECT_EQ(w->dsStructura->recordCount(), 3);
    EXPECT_EQ(w->dsStructura->asString("cod_component"), "AF1");
    EXPECT_EQ(w->findChild<QComboBox*>("ComboBox1")->count(), 6);
    EXPECT_GT(w->findChild<QComboBox*>("cbmag")->count(), 0);
}

// "Calculatie pret" opens the price sheet of the product current in the
// window, computed for it; another product current, its own sheet.
TEST_F(Structuri, PriceSheetIsTheCurrentProducts) {
    TfrmStructuri& w = open();
    auto* button = w.findChild<QPushButton*>("cxButton1");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Calculatie pret");
    const Result products = db().exec("select produs from produs order by produs limit 2");
    ASSERT_EQ(products.rowCount(), 2);
    for (int i = 0; i < products.rowCount(); ++i) {
        const QString produs = products.value(i, 0).asString();
        SCOPED_TRACE(produs.toStdString());
        ASSERT_TRUE(w.dsProdus->locate("produs", Value(produs)));
        button->click();
        auto* sheet = existingForm<TfrmCalculatiePret>();
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(sheet->isVisible());
        Dataset& ds = sheet->dsAantecalc();
        ASSERT_TRUE(ds.isActive());
        EXPECT_GT(ds.recordCount(), 0);
        for (ds.first(); !ds.eof(); ds.next()) EXPECT_EQ(ds.asString("produs"), produs);
        ds.last();
        EXPECT_EQ(ds.asString("articol_calculatie"), "Pret calculat");
    }
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
    EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("; ").toStdString();
}

TEST_F(Structuri, CheckFillsTheTreeAndReportsTheLoop) {
    TfrmStructuri& w = open();
    ASSERT_TRUE(w.dsProdus->locate("produs", Value("Frigider FR-200")));
    w.findChild<QPushButton*>("Button1")->click();
    EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("; ").toStdString();
    EXPECT_EQ(treeOutline(w.findChild<QTreeWidget*>("TreeView2")),
              "Frigider FR-200|  Agregat frigorific AF-1|    Compresor frigider 1/4 CP|    Circuit racire CR-1|"
              "      Teava cupru 1/4|      Freon R600a 420 g|  Cablu alimentare 3x1.5|  Manopera montaj");
    EXPECT_EQ(w.findChild<QTreeWidget*>("TreeView2")->currentItem()->text(0), "Frigider FR-200");
    EXPECT_TRUE(w.findChild<QTreeWidget*>("TreeView2")->currentItem()->isExpanded());

    // a click on a sub-assembly moves the product list to it; a plain
    // component (no structure of its own) leaves the list where it is
    QTreeWidgetItem* root = w.findChild<QTreeWidget*>("TreeView2")->topLevelItem(0);
    w.treeClicked(root->child(0)->child(0)); // Compresor frigider 1/4 CP
    EXPECT_EQ(w.dsProdus->asString("produs"), "Frigider FR-200");
    w.treeClicked(root->child(0)->child(1)); // Circuit racire CR-1
    EXPECT_EQ(w.dsProdus->asString("produs"), "Circuit racire CR-1");
    EXPECT_EQ(w.dsStructura->recordCount(), 2);

    ASSERT_TRUE(w.dsProdus->locate("produs", Value("Modul control MC-1")));
    w.findChild<QPushButton*>("Button1")->click();
    EXPECT_EQ(dlg.messages, QStringList{"Bucla la articolul Modul control MC-1"});
    EXPECT_EQ(treeOutline(w.findChild<QTreeWidget*>("TreeView2")),
              "Modul control MC-1|  Placa electronica PE-1|    Modul control MC-1|  Cablu alimentare 3x1.5");
    EXPECT_EQ(w.lastWalk().loopArticles(), QStringList{"Modul control MC-1"});
}

TEST_F(Structuri, WalkReadsComponentsInLineOrderThenByCode) {
    db().execScript(R"(
insert into produs (produs, um) values ('Compresor frigider 1/4 CP', 'BUC');
insert into structura (produs, scv, articol_component, cant, um) values
  ('Compresor frigider 1/4 CP', 2, 'Manopera montaj', 1, 'ORA'),
  ('Compresor frigider 1/4 CP', 1, 'Freon R600a 420 g', 1, 'BUC'),
  ('Compresor frigider 1/4 CP', 1, 'Cablu alimentare 3x1.5', 1, 'M');)");
    const auto lists = production::loadStructure(db(), "Kit service SK-1");
    // only what is reachable, each article once
    EXPECT_EQ(lists.size(), 4);
    EXPECT_EQ(lists.value("Compresor frigider 1/4 CP"),
              (QStringList{"Cablu alimentare 3x1.5", "Freon R600a 420 g", "Manopera montaj"}));
    const production::WalkResult r = production::walkStructure("Kit service SK-1", lists);
    EXPECT_TRUE(r.isClean());
    // the shared circuit is walked under the kit and under the aggregate
    EXPECT_EQ(r.nodes.size(), 1 + 3 + 1 + 1 + 3 + 3);
}

TEST_F(Structuri, NewProductWithPickersIsStampedByTheDatabaseAndReRead) {
    TfrmStructuri& w = open();
    w.dsProdus->append();
    // the product pick lists finished products only, for that pick only;
    // a cancelled pick changes nothing
    QStringList listed;
    answerArticlePick("", &listed);
    EXPECT_FALSE(w.pickProdus());
    EXPECT_FALSE(listed.contains("Teava cupru 1/4"));
    EXPECT_TRUE(listed.contains("Frigider FR-200"));
    EXPECT_TRUE(w.dsProdus->isNull("produs"));
    EXPECT_FALSE(articleListRestricted());

    db().execCommand("update articol set da_nu_produs_finit = true where articol = 'Compresor frigider 1/4 CP'");
    answerArticlePick("Compresor frigider 1/4 CP");
    ASSERT_TRUE(w.pickProdus());
    EXPECT_FALSE(articleListRestricted());
    EXPECT_EQ(w.dsProdus->asString("produs"), "Compresor frigider 1/4 CP");
    EXPECT_EQ(w.dsProdus->asString("um"), "BUC");
    answerPick("loc", "ATELIER");
    ASSERT_TRUE(w.pickProdusLoc());
    answerPick("um", "SET");
    ASSERT_TRUE(w.pickProdusUm());
    // the client's stamp is not the one kept
    w.dsProdus->setValueQuiet("emitent", Value("ALTCINEVA"));
    w.dsProdus->post();

    EXPECT_EQ(w.dsProdus->state(), DsState::Browse);
    EXPECT_EQ(w.dsProdus->asString("produs"), "Compresor frigider 1/4 CP");
    EXPECT_EQ(w.dsProdus->asString("cod_art"), "CF14"); // joined: the list was read again
    EXPECT_EQ(w.dsProdus->asString("emitent"), "QIR");
    EXPECT_EQ(w.dsProdus->asString("um"), "SET");
    EXPECT_EQ(w.dsProdus->asString("loc"), "ATELIER");
    EXPECT_EQ(scalar("select count(*) from produs where produs = 'Compresor frigider 1/4 CP' and emitent = 'QIR' "
                     "and data_timp_crt > localtimestamp - interval '1 hour'")
                  .asInt(),
              1);
    EXPECT_EQ(w.findChild<QLabel*>("Label1")->text(), QString("Inreg. %1 din 7").arg(w.dsProdus->recNo() + 1));

    // components: numbered after the existing lines, article and unit picked
    for (const char* art : {"Freon R600a 420 g", "Cablu alimentare 3x1.5"}) {
        w.dsStructura->append();
        QStringList all;
        answerArticlePick(art, &all);
        ASSERT_TRUE(w.pickComponent());
        EXPECT_TRUE(all.contains("Teava cupru 1/4")); // components: every article
        w.dsStructura->setValue("cant", Value(Decimal::parse(QStringLiteral("0.25"))));
        w.dsStructura->post();
    }
    EXPECT_EQ(w.dsStructura->recordCount(), 2);
    EXPECT_EQ(w.dsStructura->valueAt(1, "scv").asInt(), 2);
    EXPECT_EQ(w.dsStructura->valueAt(1, "um").asString(), "M");
    EXPECT_EQ(w.dsStructura->valueAt(1, "cod_component").asString(), "CA315");
    EXPECT_EQ(w.dsStructura->valueAt(1, "emitent").asString(), "QIR");
    // a picked unit, cancelled pick leaves the line as it was
    w.dsStructura->moveTo(1);
    answerPick("um", "");
    EXPECT_FALSE(w.pickComponentUm());
    EXPECT_EQ(w.dsStructura->state(), DsState::Browse);
    answerPick("um", "MM");
    ASSERT_TRUE(w.pickComponentUm());
    w.dsStructura->post();
    EXPECT_EQ(
        scalar("select string_agg(scv || ':' || articol_component || ':' || um || ':' || cant, ', ' order by scv) "
               "from structura where produs = 'Compresor frigider 1/4 CP'")
            .asString(),
        "1:Freon R600a 420 g:BUC:0.250000, 2:Cablu alimentare 3x1.5:MM:0.250000");

    // edit of a product: re-read, stamps kept
    w.dsProdus->edit();
    w.dsProdus->setValue("revizie", Value("R2"));
    w.dsProdus->post();
    EXPECT_EQ(scalar("select revizie || emitent from produs where produs = 'Compresor frigider 1/4 CP'").asString(),
              "R2QIR");
}

// An article may have a name of 300 characters: it becomes a product and
// gets components like any other. Every column that refers to an article
// (directly or through the product) is as wide as the article's name.
TEST_F(Structuri, AnArticleWithTheLongestNameBecomesAProduct) {
    const QString name = QString("Ansamblu ") + QString(291, QChar('x'));
    ASSERT_EQ(name.size(), 300);
    db().exec("insert into articol (articol, um, da_nu_produs_finit) values (:a, 'BUC', true)", {{"a", Value(name)}});
    TfrmStructuri& w = open();
    w.dsProdus->append();
    w.dsProdus->setValue("produs", Value(name));
    w.dsProdus->setValue("um", Value("BUC"));
    EXPECT_TRUE(runGuarded([&] { w.dsProdus->post(); }));
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
    ASSERT_EQ(w.dsProdus->asString("produs"), name);
    w.dsStructura->append();
    w.dsStructura->setValue("articol_component", Value("Manopera montaj"));
    w.dsStructura->setValue("um", Value("ORA"));
    w.dsStructura->setValue("cant", Value(Decimal(1)));
    EXPECT_TRUE(runGuarded([&] { w.dsStructura->post(); }));
    EXPECT_EQ(scalar("select count(*) from structura where produs = '" + name + "'").asInt(), 1);

    const Result narrow = db().exec(R"(
        select c.relname || '.' || a.attname
          from pg_constraint k
          join pg_class c on c.oid = k.conrelid
          join pg_attribute a on a.attrelid = k.conrelid and a.attnum = k.conkey[1]
         where k.contype = 'f' and array_length(k.conkey, 1) = 1
           and k.confrelid in ('articol'::regclass, 'produs'::regclass)
           and a.atttypmod <> -1 and a.atttypmod - 4 <> 300
         order by 1)");
    QStringList cols;
    for (int r = 0; r < narrow.rowCount(); ++r) cols << narrow.value(r, 0).asString();
    EXPECT_TRUE(cols.isEmpty()) << cols.join(", ").toStdString();
}

TEST_F(Structuri, CloseIsRefusedOverAProductEditAndTheFilterFindsByPrefix) {
    TfrmStructuri& w = open();
    w.findChild<QLineEdit*>("Edit1")->setText("  frig");
    EXPECT_EQ(w.gridProdus->grid().rowCount(), 1);
    w.findChild<QLineEdit*>("Edit1")->setText("");
    EXPECT_EQ(w.gridProdus->grid().rowCount(), 6);

    w.dsProdus->edit();
    w.dsProdus->setValue("revizie", Value("X"));
    w.close();
    EXPECT_EQ(dlg.messages, QStringList{"Tastati Comit sau RollBack.."});
    EXPECT_TRUE(w.isVisible());
    w.dsProdus->cancel();
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.dsProdus->isActive());

    // ante-calculation without a warehouse; the cost tree of the current product
    dlg.messages.clear();
    w.showForm();
    w.findChild<QComboBox*>("cbmag")->setCurrentIndex(-1);
    w.findChild<QPushButton*>("Button4")->click();
    w.findChild<QPushButton*>("Button5")->click();
    ASSERT_EQ(dlg.messages.size(), 1);
    EXPECT_EQ(dlg.messageAt(0), "Alegeti mai intai o magazie!");
    auto* tree = existingForm<TfrmProductie_AntecalculatieProdus>();
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->isVisible());
    EXPECT_EQ(tree->produs(), w.dsProdus->asString("produs"));
}

TEST_F(Structuri, CopyStructureFromTheChosenProductToTheCurrentOne) {
    TfrmStructuri& w = open();
    db().execCommand("insert into produs (produs, um) values ('Teava cupru 1/4', 'M')");
    w.refreshLists("Teava cupru 1/4");
    ASSERT_EQ(w.dsProdus->asString("produs"), "Teava cupru 1/4");
    w.findChild<QComboBox*>("ComboBox1")->setCurrentText("Kit service SK-1");
    w.findChild<QPushButton*>("Button3")->click();
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
    EXPECT_EQ(w.dsProdus->asString("produs"), "Teava cupru 1/4");
    ASSERT_EQ(w.dsStructura->recordCount(), 2);
    EXPECT_EQ(w.dsStructura->valueAt(0, "articol_component").asString(), "Circuit racire CR-1");
    EXPECT_EQ(w.dsStructura->valueAt(1, "articol_component").asString(), "Agregat frigorific AF-1");

    // a destination that has a structure already is refused and kept whole;
    // a code with a quote is only a value
    const QString before = scalar("select string_agg(articol_component, ',' order by scv) from structura "
                                  "where produs = 'Teava cupru 1/4'")
                               .asString();
    for (const char* src : {"Frigider FR-200", "x', 'y', 'z'); delete from structura; --"}) {
        dlg.errors.clear();
        dlg.messages.clear();
        w.findChild<QComboBox*>("ComboBox1")->setCurrentText(src);
        w.findChild<QPushButton*>("Button3")->click();
        EXPECT_EQ(dlg.errors.size(), 1) << dlg.messages.join("; ").toStdString();
    }
    EXPECT_EQ(scalar("select string_agg(articol_component, ',' order by scv) from structura "
                     "where produs = 'Teava cupru 1/4'")
                  .asString(),
              before);
    EXPECT_EQ(scalar("select count(*) from structura").asInt(), 14);

    // a destination among the source's components would be its own component: refused
    try {
        scalar("select o_productie_copiaza_produs('Circuit racire CR-1', 'Freon R600a 420 g', 'QIR')");
        ADD_FAILURE() << "copied onto its own component";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Produsul Freon R600a 420 g nu poate fi propria componenta");
    }
    EXPECT_EQ(scalar("select count(*) from produs where produs = 'Freon R600a 420 g'").asInt(), 0);
    // a destination that is not a product yet becomes one
    EXPECT_EQ(scalar("select o_productie_copiaza_produs('Circuit racire CR-1', 'Compresor frigider 1/4 CP', 'QIR')")
                  .asString(),
              "Au fost copiate 2 componente.");
    EXPECT_EQ(scalar("select um || emitent from produs where produs = 'Compresor frigider 1/4 CP'").asString(),
              "BUCQIR");
}

TEST_F(Structuri, AnalysisListsEveryLineGroupedByProduct) {
    TfrmStructuri& w = open();
    Form::setModalHandler([](Form& f) {
        auto& a = dynamic_cast<TfrmAnalizaStructura&>(f);
        EXPECT_EQ(a.ds().recordCount(), 12);
        EXPECT_EQ(a.grid().groupColumns(), QStringList{"produs"});
        EXPECT_EQ(a.grid().topGroups().size(), 6u);
        return int(QDialog::Rejected);
    });
    w.findChild<QPushButton*>("Button2")->click();
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
    EXPECT_NE(existingForm<TfrmAnalizaStructura>(), nullptr);
}

// Layout: the names in the two grids are shown whole (not cut to the default
// 80 pixels), and the analysis opens at a size that shows its columns.
TEST_F(Structuri, NamesFitTheirColumnsAndTheAnalysisOpensShowingItsColumns) {
    TfrmStructuri& w = open();
    w.resize(1180, 720);
    QCoreApplication::processEvents();
    ASSERT_TRUE(w.dsProdus->locate("produs", Value("Frigider FR-200")));
    QCoreApplication::processEvents();
    for (auto [gridName, field, ds] : {std::tuple{"gridProdus", "produs", w.dsProdus},
                                       std::tuple{"gridStructura", "articol_component", w.dsStructura}}) {
        SCOPED_TRACE(gridName);
        auto* g = w.findChild<grid::GridWidget*>(gridName);
        ASSERT_NE(g, nullptr);
        const int col = g->grid().columnIndex(field);
        ASSERT_GE(col, 0);
        const int mc = g->model().modelColumn(col);
        const int shownWidth = g->view()->header()->sectionSize(mc);
        const QFontMetrics fm(g->view()->font());
        int widest = 0;
        QString name;
        for (int r = 0; r < ds->recordCount(); ++r) {
            const QString t = ds->valueAt(r, field).asString();
            if (fm.horizontalAdvance(t) > widest) {
                widest = fm.horizontalAdvance(t);
                name = t;
            }
        }
        ASSERT_GT(widest, 80);
        EXPECT_GE(shownWidth, widest + 8) << name.toStdString();
    }
    test::keepScreenshot(w, "structuri");

    int shownW = 0, shownH = 0, columnsW = 0;
    bool captionsFit = true;
    Form::setModalHandler([&](Form& f) {
        auto& a = dynamic_cast<TfrmAnalizaStructura&>(f);
        QCoreApplication::processEvents();
        shownW = a.width();
        shownH = a.height();
        QHeaderView* h = a.gridWidget().view()->header();
        const QFontMetrics fm(h->font());
        const QFontMetrics cells(a.gridWidget().view()->font());
        const QList<int> shown = a.grid().visibleColumns();
        for (int c : shown) {
            columnsW += a.grid().column(c).width;
            const QString cap = a.grid().column(c).caption;
            const int section = h->sectionSize(a.gridWidget().model().modelColumn(c));
            if (section < fm.horizontalAdvance(cap)) captionsFit = false;
            // the rows' texts too; the first column also holds the group indentation
            const int indent = c == shown.first() ? 2 * a.gridWidget().view()->indentation() : 0;
            for (int r = 0; r < a.grid().rowCount(); ++r)
                if (section < cells.horizontalAdvance(a.grid().cellText(r, c)) + indent) {
                    captionsFit = false;
                    ADD_FAILURE() << "cut: " << a.grid().cellText(r, c).toStdString();
                }
        }
        test::keepScreenshot(a, "analiza_structura");
        return int(QDialog::Rejected);
    });
    w.findChild<QPushButton*>("Button2")->click();
    const QRect avail = w.screen()->availableGeometry();
    EXPECT_GE(shownW, qMin(columnsW, avail.width() * 9 / 10 - 40)) << shownW << " for columns of " << columnsW;
    EXPECT_GE(shownH, qMin(500, avail.height() * 9 / 10));
    EXPECT_TRUE(captionsFit);
}

} // namespace

// "+" of the components gives them the keyboard: a component typed after it
// is a new line of the product, never a new name of the product the product
// list had in focus; and a product already written is not renamed by typing.
TEST_F(Structuri, AComponentTypedAfterPlusIsANewLineAndNeverRenamesTheProduct) {
    TfrmStructuri& w = open();
    activate(&w);
    auto structure = [&](const QString& produs) {
        return scalar("select coalesce(string_agg(articol_component || ':' || cant::numeric(10,2), ', ' order by scv), "
                      "'') "
                      "from structura where produs = '" +
                      produs + "'")
            .asString();
    };
    const QString kit = structure("Kit service SK-1");
    ASSERT_TRUE(w.dsProdus->locate("produs", Value("Kit service SK-1")));
    grid::GridWidget* gp = w.gridProdus;
    const int produsCol = gp->model().modelColumn(gp->grid().columnIndex("produs"));
    gp->view()->setCurrentIndex(gp->model().indexOfDataRow(gp->grid().focusedRow(), produsCol));
    gp->view()->setFocus();
    ASSERT_EQ(w.focusWidget(), gp->view());

    w.gridStructura->findChild<QToolButton*>("navInsert")->click();
    ASSERT_EQ(w.dsStructura->state(), DsState::Insert);
    type(&w, "Teava cupru 1/4");
    pressReturn(&w);
    type(&w, "2");
    pressReturn(&w);
    EXPECT_EQ(w.dsProdus->state(), DsState::Browse);
    EXPECT_EQ(w.dsProdus->asString("produs"), "Kit service SK-1");
    EXPECT_EQ(w.dsStructura->asString("articol_component"), "Teava cupru 1/4");
    EXPECT_EQ(w.dsStructura->asDecimal("cant"), Decimal::parse("2"));
    w.dsStructura->setValue("um", Value("M"));
    // another product clicked: the line is written under its own product
    gp->view()->setCurrentIndex(gp->model().indexOfDataRow(0, produsCol));
    const int other = w.dsProdus->recNo();
    EXPECT_NE(w.dsProdus->asString("produs"), "Kit service SK-1");
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
    EXPECT_EQ(structure("Kit service SK-1"), kit + ", Teava cupru 1/4:2.00");
    EXPECT_EQ(scalar("select count(*) from produs where produs = 'Teava cupru 1/4'").asInt(), 0);
    EXPECT_EQ(scalar("select count(*) from produs").asInt(), 6);

    // the name of a product already written is not typed over
    gp->view()->setCurrentIndex(gp->model().indexOfDataRow(gp->grid().rowOfDatasetRow(other), produsCol));
    gp->view()->setFocus();
    const QString name = w.dsProdus->asString("produs");
    const QString lines = structure(name);
    type(&w, "Teava cupru 1/4");
    pressReturn(&w);
    EXPECT_EQ(w.dsProdus->state(), DsState::Browse);
    EXPECT_EQ(w.dsProdus->asString("produs"), name);
    EXPECT_EQ(structure(name), lines);
}

// The grids' "..." pressed in the cell, each list answered through its own
// "Ok": a new product takes a finished product and its unit; a new component
// any article with its unit, then another unit from the unit list.
TEST_F(Structuri, GridButtonsTakeTheRowChosenInTheList) {
    db().execCommand("update articol set da_nu_produs_finit = true where articol = 'Compresor frigider 1/4 CP'");
    TfrmStructuri& w = open();
    QTest::mouseClick(w.gridProdus->findChild<QToolButton*>("navInsert"), Qt::LeftButton);
    ASSERT_TRUE(w.dsProdus->isEditing());
    Form::setModalHandler(test::searchAndChooseArticle("Compresor frigider 1/4 CP"));
    ASSERT_TRUE(test::clickCellButton(*w.gridProdus, w.gridProdus->grid().focusedRow(), "produs"));
    EXPECT_EQ(w.dsProdus->asString("produs"), "Compresor frigider 1/4 CP");
    EXPECT_EQ(w.dsProdus->asString("um"), "BUC");
    w.dsProdus->cancel();

    ASSERT_TRUE(w.dsProdus->locate("produs", Value("Kit service SK-1")));
    QTest::mouseClick(w.gridStructura->findChild<QToolButton*>("navInsert"), Qt::LeftButton);
    ASSERT_TRUE(w.dsStructura->isEditing());
    Form::setModalHandler(test::searchAndChooseArticle("Cablu alimentare 3x1.5"));
    ASSERT_TRUE(test::clickCellButton(*w.gridStructura, w.gridStructura->grid().focusedRow(), "articol_component"));
    EXPECT_EQ(w.dsStructura->asString("articol_component"), "Cablu alimentare 3x1.5");
    EXPECT_EQ(w.dsStructura->asString("um"), "M");
    Form::setModalHandler(test::chooseRow("um", "MM"));
    ASSERT_TRUE(test::clickCellButton(*w.gridStructura, w.gridStructura->grid().focusedRow(), "um"));
    EXPECT_EQ(w.dsStructura->asString("um"), "MM");
    w.dsStructura->cancel();
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join('\n').toStdString();
}

// A name picked for a product already written is a rename: asked first; a
// "no" keeps the name (and writes the rest), a "yes" takes the structure along.
TEST_F(Structuri, APickedNameForAWrittenProductIsARenameAskedFirst) {
    TfrmStructuri& w = open();
    db().execCommand("update articol set da_nu_produs_finit = true where articol = 'Compresor frigider 1/4 CP'");
    ASSERT_TRUE(w.dsProdus->locate("produs", Value("Kit service SK-1")));
    for (bool yes : {false, true}) {
        answerArticlePick("Compresor frigider 1/4 CP");
        ASSERT_TRUE(w.pickProdus());
        w.dsProdus->setValue("revizie", Value(yes ? "R3" : "R2"));
        dlg.answers.enqueue(yes);
        w.dsProdus->post();
        ASSERT_EQ(dlg.questions.size(), 1);
        EXPECT_TRUE(dlg.takeFirstQuestion().contains("\"Kit service SK-1\" in \"Compresor frigider 1/4 CP\""));
        EXPECT_EQ(w.dsProdus->state(), DsState::Browse);
        const QString kept = yes ? "Compresor frigider 1/4 CP" : "Kit service SK-1";
        EXPECT_EQ(w.dsProdus->asString("produs"), kept);
        EXPECT_EQ(scalar("select revizie from produs where produs = '" + kept + "'").asString(), yes ? "R3" : "R2");
        EXPECT_EQ(scalar("select count(*) from structura where produs = '" + kept + "'").asInt(), 2);
    }
    EXPECT_EQ(scalar("select count(*) from produs where produs = 'Kit service SK-1'").asInt(), 0);
}
