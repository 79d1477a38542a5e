// Every window the menu opens, every list its "..." opens and every window
// registered for other code to open speaks to the operator: no title that is
// a class name ("frm...", "Tfrm...") or has a double blank, no grid header
// that is an identifier (a column's name, a name_with_underscores or any
// other word in lower case such as "echipament"), no box label that is a bare
// column name, and no search list offering a column's name. The menu's
// entries and the registered windows are swept in four parts each, so that
// each part stays short.
#include "app/windows/FrmMenuProductie.h"
#include "app/door/WindowRegistry.h"
#include "app/door/Pick.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "support/FakeDialogs.h"
#include "support/FilterDialogSteps.h"
#include "support/FakeShell.h"
#include "MenuFixture.h"
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <QToolButton>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTableWidget>
#include <QTimer>

using namespace qir;

namespace {


bool technicalTitle(const QString& title) {
    static const QRegularExpression cls(QStringLiteral(R"(^\s*T?frm)"), QRegularExpression::CaseInsensitiveOption);
    return title.trimmed().isEmpty() || cls.match(title).hasMatch() || title.contains(QLatin1String("  ")) ||
           title != title.trimmed();
}

// A column's name shown as a label: the name itself, or any name_with_underscores.
bool technicalHeader(const QString& header, const QString& field) {
    static const QRegularExpression snake(QStringLiteral(R"(^[a-z][a-z0-9]*(_[a-z0-9]+)+$)"));
    const QString h = header.trimmed();
    return (!field.isEmpty() && h == field && h == h.toLower()) || snake.match(h).hasMatch();
}

// A grid header that is only an identifier: its column's name as the column
// reads, or a word (or name_with_underscores) in lower case.
bool identifierHeader(const QString& header, const QString& field) {
    static const QRegularExpression identifier(QStringLiteral(R"(^[a-z][a-z0-9]*(_[a-z0-9]+)*$)"));
    const QString h = header.trimmed();
    return h.isEmpty() || (!field.isEmpty() && h == field && field.contains(QLatin1Char('_'))) ||
           identifier.match(h).hasMatch();
}

// The columns "Filtru..." of a grid offers (the dialog opened and closed).
QStringList filterDialogColumns(grid::GridWidget& g) {
    QStringList out;
    test::inFilterDialog(
        g, [&](QDialog& d) { out = test::filterDialogColumns(d); }, false);
    return out;
}

// The totals a header's menu offers ("Total in subsol", "Total pe grupa").
QStringList totalsOffered(grid::GridWidget& g, int modelColumn) {
    QMenu menu;
    g.fillHeaderMenu(menu, modelColumn);
    QStringList out;
    for (QAction* a : menu.actions())
        if (a->menu() && a->text().startsWith(QLatin1String("Total")))
            for (QAction* s : a->menu()->actions()) out << s->text();
    return out;
}

class OperatorTexts : public test::MenuDbTest, public ::testing::WithParamInterface<int> {
protected:
    static constexpr int kParts = 4;
    test::QuietDialogs dlg;
    test::FakeShell shellFake;

    // The title without the database prefix the caption hook adds.
    QString operatorTitle(const QString& title) {
        const QString prefix = profile().gBazaDate.toUpper() + QStringLiteral(" - ");
        return title.startsWith(prefix) ? title.mid(prefix.size()) : title;
    }
    void check(Form& f, const QString& where, QStringList& wrong) {
        const QString name = where + " / " + f.objectName();
        if (technicalTitle(operatorTitle(f.windowTitle())))
            wrong << name + ": title \"" + f.windowTitle() + "\"";
        QSet<QString> fields;
        for (grid::GridWidget* gw : f.findChildren<grid::GridWidget*>()) {
            if (!gw->isVisibleTo(&f)) continue;
            grid::GridView& g = gw->grid();
            // the headers as the grid shows them
            for (int c = 0; c < g.columnCount(); ++c) {
                const grid::GridColumn& col = g.column(c);
                fields << col.fieldName;
                if (!col.visible) continue;
                const int section = gw->model().modelColumn(c);
                if (section < 0) continue;
                const QString shown = gw->model().headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
                if (identifierHeader(shown, col.fieldName))
                    wrong << name + ": header \"" + shown + "\" of " + gw->objectName();
            }
            // the group-by box names the grouped columns by their headers
            if (auto* box = gw->findChild<QLabel*>(QStringLiteral("groupByBox")); box && g.isGrouped())
                for (const QString& h : box->text().section(QStringLiteral(": "), 1).split(QStringLiteral(" > ")))
                    if (identifierHeader(h, QString()))
                        wrong << name + ": group-by box \"" + box->text() + "\" of " + gw->objectName();
            // "Filtru..." offers the columns by their headers
            for (const QString& c : filterDialogColumns(*gw))
                if (identifierHeader(c, QString())) wrong << name + ": Filtru... column \"" + c + "\"";
            // the header menu's totals are Romanian words
            static const QStringList totals = {"Suma", "Numar", "Minim", "Maxim", "Medie", "Fara"};
            if (const QList<int> vis = g.visibleColumns(); !vis.isEmpty())
                if (totalsOffered(*gw, gw->model().modelColumn(vis.first())) != totals + totals)
                    wrong << name + ": totals \"" + totalsOffered(*gw, 0).join(", ") + "\"";
        }
        for (QLabel* l : f.findChildren<QLabel*>()) {
            if (!l->isVisibleTo(&f)) continue;
            QString t = l->text().trimmed();
            if (t.endsWith(QLatin1Char(':'))) t.chop(1);
            if (technicalHeader(t, fields.contains(t) ? t : QString()))
                wrong << name + ": label \"" + l->text() + "\"";
        }
        // a list of the columns to search in offers their headers, not their names
        for (QComboBox* c : f.findChildren<QComboBox*>()) {
            if (!c->isVisibleTo(&f)) continue;
            for (int i = 0; i < c->count(); ++i)
                if (fields.contains(c->itemText(i)) && identifierHeader(c->itemText(i), c->itemText(i)))
                    wrong << name + ": list item \"" + c->itemText(i) + "\" of " + c->objectName();
        }
    }
    // Every "..." of the window's grids (on the focused or first row) and boxes.
    void pressPickers(Form& f, int& pressed) {
        for (grid::GridWidget* gw : f.findChildren<grid::GridWidget*>()) {
            grid::GridView& g = gw->grid();
            for (int c = 0; c < g.columnCount(); ++c) {
                const auto onButton = g.column(c).onButton;
                if (!onButton || !g.column(c).visible) continue;
                const int row = g.focusedRow() >= 0 ? g.focusedRow() : (g.rowCount() > 0 ? 0 : -1);
                ++pressed;
                runGuarded([&] { onButton(g, row); });
                runGuarded([&] { gw->navigatorAction(grid::NavCancel); });
            }
        }
        for (QToolButton* b : f.findChildren<QToolButton*>()) {
            if (b->text() != QLatin1String("...") || !b->isVisible() || !b->isEnabled()) continue;
            ++pressed;
            runGuarded([&] { b->click(); });
        }
    }
};

TEST(OperatorTextRules, TitlesAndHeadersThatAreNamesAreFound) {
    EXPECT_TRUE(technicalTitle("frmMagazie"));
    EXPECT_TRUE(technicalTitle("frmGenerareParametriiFactCI/FactCE"));
    EXPECT_TRUE(technicalTitle("QIR1 -  Lansare"));
    EXPECT_FALSE(technicalTitle("Magazii"));
    EXPECT_TRUE(technicalHeader("cant_lans", "cant_lans"));
    EXPECT_TRUE(technicalHeader("scv", "scv"));
    EXPECT_TRUE(technicalHeader("da_nu_tva_la_incasare", ""));
    EXPECT_FALSE(technicalHeader("Cantitate", "cant"));
    EXPECT_FALSE(technicalHeader("UM", "um"));
    EXPECT_FALSE(technicalHeader("inactiv", "discontinued"));
    // grid headers: any identifier, the column's own name in any case
    const struct {
        const char* header;
        const char* field;
        bool technical;
    } headers[] = {{"echipament", "articol", true},
                   {"min", "cant", true},
                   {"data_achizitie", "", true},
                   {"cod_CAEN", "cod_CAEN", true},
                   {"", "obs", true},
                   {"Echipament", "articol", false},
                   {"Nr. crt.", "scv", false},
                   {"UM", "um", false},
                   {"Lot", "lot", false},
                   {"TVA la incasare", "da_nu_tva_la_incasare", false}};
    for (const auto& h : headers) EXPECT_EQ(identifierHeader(h.header, h.field), h.technical) << h.header;
}

TEST_P(OperatorTexts, EveryMenuWindowAndItsListsShowOperatorTitlesAndHeaders) {
    TfrmMenuProductie& menu = openMenu();
    QStringList wrong;
    QString where;
    int pickers = 0, windows = 0, lists = 0;
    Form::setModalHandler([&](Form& f) {
        QCoreApplication::processEvents();
        ++lists;
        check(f, where + " (list)", wrong);
        return int(QDialog::Rejected);
    });
    const QStringList without = TfrmMenuProductie::entriesWithoutWindow();
    const QList<MenuEntry>& table = TfrmMenuProductie::dispatchTable();
    for (int i = GetParam(); i < table.size(); i += kParts) {
        const MenuEntry& e = table[i];
        if (without.contains(e.id)) continue;
        where = e.id;
        for (Form* f : allForms())
            if (f != &menu && f->isVisible()) f->hide();
        runGuarded([&] { menu.dispatch(e.id); });
        QCoreApplication::processEvents();
        for (Form* f : allForms()) {
            if (f == &menu || !f->isVisible()) continue;
            ++windows;
            check(*f, where, wrong);
            pressPickers(*f, pickers);
        }
    }
    EXPECT_GT(windows, 5);
    wrong.removeDuplicates();
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " texts:\n" << wrong.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Parts, OperatorTexts, ::testing::Range(0, 4));

// Every pick list of the program (every registered window that offers the
// picker contract), shown as the "..." that needs it would show it.
class PickListTexts : public OperatorTexts {};

TEST_P(PickListTexts, EveryPickListShowsAnOperatorTitleAndHeaders) {
    Form::setModalHandler([](Form&) { return int(QDialog::Rejected); });
    QStringList wrong;
    int lists = 0;
    const QStringList names = WindowRegistry::names();
    for (int i = GetParam(); i < names.size(); i += 2) {
        Form* f = nullptr;
        runGuarded([&] { f = WindowRegistry::instance(names[i]); });
        if (!f || !dynamic_cast<PickList*>(f)) continue;
        ++lists;
        runGuarded([&] { f->showForm(); });
        QCoreApplication::processEvents();
        check(*f, names[i], wrong);
        runGuarded([&] { f->close(); });
    }
    EXPECT_GT(lists, 20);
    wrong.removeDuplicates();
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " texts:\n" << wrong.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Halves, PickListTexts, ::testing::Range(0, 2));

// Every registered window (the dialogs, editors and side windows other code
// opens as well as the lists), shown as its caller would show it.
class RegisteredWindowTexts : public OperatorTexts {};

TEST_P(RegisteredWindowTexts, EveryRegisteredWindowShowsAnOperatorTitleAndHeaders) {
    Form::setModalHandler([](Form&) { return int(QDialog::Rejected); });
    QStringList wrong;
    int windows = 0;
    const QStringList names = WindowRegistry::names();
    for (int i = GetParam(); i < names.size(); i += kParts) {
        Form* f = nullptr;
        runGuarded([&] { f = WindowRegistry::instance(names[i]); });
        if (!f) continue;
        ++windows;
        runGuarded([&] { f->showForm(); });
        QCoreApplication::processEvents();
        check(*f, names[i], wrong);
        runGuarded([&] { f->close(); });
        if (f->isVisible()) f->hide();
    }
    EXPECT_GT(windows, 50);
    wrong.removeDuplicates();
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " texts:\n" << wrong.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Parts, RegisteredWindowTexts, ::testing::Range(0, 4));

// The shared grid in the invoice search: "Filtru..." names the columns by
// their headers, the totals of a header's menu are Romanian words, and a
// grouping by partner reads "Grupare: Partener" with group rows in the
// same words.
class GridTexts : public test::MenuDbTest {
protected:
    test::QuietDialogs dlg;
};

TEST_F(GridTexts, FiltruTotalsAndGroupsNameColumnsByTheirHeaders) {
    Form* f = nullptr;
    runGuarded([&] { f = WindowRegistry::instance("TfrmClientFacturiInterne_Cauta"); });
    ASSERT_NE(f, nullptr);
    f->showForm();
    QCoreApplication::processEvents();
    grid::GridWidget* gw = f->findChild<grid::GridWidget*>();
    ASSERT_NE(gw, nullptr);
    grid::GridView& g = gw->grid();
    const QStringList cols = filterDialogColumns(*gw);
    EXPECT_TRUE(cols.contains("Numar")) << cols.join(", ").toStdString();
    EXPECT_TRUE(cols.contains("Partener"));
    EXPECT_TRUE(cols.contains("Nr proforma"));
    for (const QString& c : cols) EXPECT_FALSE(identifierHeader(c, QString())) << c.toStdString();
    const int valMon = gw->model().modelColumn(g.columnIndex("val_mon"));
    const QStringList words = {"Suma", "Numar", "Minim", "Maxim", "Medie", "Fara"};
    EXPECT_EQ(totalsOffered(*gw, valMon), words + words);
    // a group total chosen in the menu, then grouped by partner
    QMenu menu;
    gw->fillHeaderMenu(menu, valMon);
    for (QAction* a : menu.actions())
        if (a->menu() && a->text() == "Total pe grupa") a->menu()->actions().front()->trigger();
    ASSERT_EQ(g.groupSummaries().size(), 1);
    g.addGroupColumn("partener");
    QCoreApplication::processEvents();
    EXPECT_EQ(gw->findChild<QLabel*>("groupByBox")->text(), "Grupare: Partener");
    if (!g.topGroups().empty()) {
        const QString row = g.groupRowText(g.topGroups().front());
        EXPECT_TRUE(row.startsWith("Partener : ")) << row.toStdString();
        EXPECT_TRUE(row.contains("(Suma Valoare=")) << row.toStdString();
    }
    // the columns' menu lists the headers too
    QStringList shownCols;
    for (QAction* a : menu.actions())
        if (a->menu() && a->text() == "Coloane")
            for (QAction* c : a->menu()->actions()) shownCols << c->text();
    EXPECT_TRUE(shownCols.contains("Numar"));
    for (const QString& c : shownCols) EXPECT_FALSE(identifierHeader(c, QString())) << c.toStdString();
}

} // namespace
