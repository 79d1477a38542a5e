// What filters a list is what the list shows: the filter panel's line, the
// filter row's cells and a window's " Filtru " box. A condition switched off
// in the panel is gone once another one is set (it never comes back unseen
// behind it), and the box a condition came from is emptied once the grid no
// longer has it. The shared grid names columns by the headers it shows:
// "Filtru...", the group-by box, group rows and the totals of the header menu.
#include "app/door/WindowRegistry.h"
#include "app/families/QueryWindow.h"
#include "core/Window.h"
#include "core/report/ReportLayout.h"
#include "core/report/ReportPreview.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "support/FakeDialogs.h"
#include "support/FilterDialogSteps.h"
#include "support/OperatorSteps.h"
#include "support/Screenshot.h"
#include "MenuFixture.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace qir;
using namespace qir::grid;

namespace {

class GridFilterShown : public test::MenuDbTest {
protected:
    test::QuietDialogs dlg;

    void SetUp() override {
        MenuDbTest::SetUp();
        for (const char* p : {"ELECTRO ALFA SRL", "HOLD ELECTRO SA", "HOLDING MARE SRL", "BETA SRL", "HOLT SRL"})
            db().exec("insert into partener (partener, tara) values (:p, 'RO') on conflict do nothing",
                      {{"p", Value(QString::fromLatin1(p))}});
        // two invoices of today for the invoice search
        for (const char* nr : {"TSTF01", "TSTF02"})
            db().exec("insert into doc (data_doc, tip_doc, nr_doc, tip_doc_fel, emitent, operator, partener, "
                      "magazie_sursa, moneda, curs, proc_tva, data_emitere, data_scadenta) "
                      "values (current_date, 'FactCI', :nr, 'Intern', 'QIR', 'QIR', 'HOLD ELECTRO SA', 'MP', 'Lei', "
                      "1, 21, current_date, current_date + 30)",
                      {{"nr", Value(QString::fromLatin1(nr))}});
    }

    Form& window(const QString& name) {
        Form* f = nullptr;
        runGuarded([&] { f = WindowRegistry::instance(name); });
        if (!f) throw std::runtime_error("no window " + name.toStdString());
        return *f;
    }
    static GridWidget& gridOf(Form& f) {
        GridWidget* g = f.findChild<GridWidget*>();
        if (!g) throw std::runtime_error("no grid");
        return *g;
    }
    // The texts a column shows, in the grid's order.
    static QStringList shown(GridWidget& g, const QString& field) {
        QStringList out;
        const int c = g.grid().columnIndex(field);
        for (int r = 0; r < g.grid().rowCount(); ++r) out << g.grid().cell(r, c).asString();
        return out;
    }
    static QStringList shownOf(GridWidget& g, const QString& field, const QStringList& among) {
        QStringList out;
        for (const QString& t : shown(g, field))
            if (among.contains(t)) out << t;
        return out;
    }
    // The filter panel as the operator sees it: its line, and whether its box is ticked.
    static QString panel(GridWidget& g) {
        QCheckBox* on = g.findChild<QCheckBox*>();
        if (g.grid().filter().isEmpty()) return QString();
        return (on && on->isChecked() ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) + g.filterPanelText();
    }
    static void typeInFilterRow(GridWidget& g, const QString& field, const QString& text) {
        QLineEdit* cell = g.filterRowEditor(g.model().modelColumn(g.grid().columnIndex(field)));
        ASSERT_NE(cell, nullptr);
        QTest::keyClicks(cell, text);
    }
    static QLineEdit* filtruBox(Form& f) {
        for (QGroupBox* box : f.findChildren<QGroupBox*>())
            if (box->title() == " Filtru ") return box->findChild<QLineEdit*>();
        return nullptr;
    }
    static void untickPanel(GridWidget& g) {
        QCheckBox* on = g.findChild<QCheckBox*>();
        ASSERT_NE(on, nullptr);
        ASSERT_TRUE(on->isVisibleTo(&g));
        ASSERT_TRUE(on->isChecked());
        on->click();
    }
    // A new condition in the open dialog: column (as the list shows it), operator, value.
    static void addCondition(QDialog& d, const QString& column, const QString& op, const QString& value) {
        QToolButton* add = nullptr;
        for (QToolButton* b : d.findChildren<QToolButton*>())
            if (b->text() == "Adauga") add = b;
        ASSERT_NE(add, nullptr);
        add->click();
        auto* t = d.findChild<QTableWidget*>("tblConditii");
        ASSERT_NE(t, nullptr);
        const int r = t->rowCount() - 1;
        auto* col = qobject_cast<QComboBox*>(t->cellWidget(r, 0));
        auto* opBox = qobject_cast<QComboBox*>(t->cellWidget(r, 1));
        ASSERT_TRUE(col && opBox);
        const int i = col->findText(column);
        ASSERT_GE(i, 0) << column.toStdString() << " not among " << col->count() << " columns";
        col->setCurrentIndex(i);
        opBox->setCurrentText(op);
        t->item(r, 2)->setText(value);
    }
    // The partner list shown, read with a search of every partner.
    Form& partnerList() {
        Form& f = window("TfrmPartener");
        f.showForm();
        QCoreApplication::processEvents();
        auto* query = f.findChild<QPushButton*>("btnQuery");
        if (!query) throw std::runtime_error("no Query button");
        query->click();
        QCoreApplication::processEvents();
        return f;
    }
    // The invoice search shown over every invoice of the test's range.
    TQueryWindow& invoiceSearch() {
        auto& q = dynamic_cast<TQueryWindow&>(window("TfrmClientFacturiInterne_Cauta"));
        q.showForm();
        q.setPeriod({QDate(2000, 1, 1), QDate::currentDate().addYears(1)});
        q.search();
        QCoreApplication::processEvents();
        return q;
    }
};

const QStringList kPartners = {"ELECTRO ALFA SRL", "HOLD ELECTRO SA", "HOLDING MARE SRL", "BETA SRL", "HOLT SRL"};

} // namespace

// The roads where a condition used to stay behind the list unseen, or come
// back once ticked off: the rows shown and what the filter panel and the
// boxes say, after each.
TEST_F(GridFilterShown, WhatFiltersAListIsWhatItShows) {
    struct Case {
        const char* name;
        std::function<void(Form&, GridWidget&)> steps;
        QStringList rows; // the test's partners shown, in order
        QString panel; // the filter panel ("" when the list has no filter)
        QString filtru; // the window's " Filtru " box
    };
    const std::vector<Case> cases = {
        {"the Filtru box, the list reopened and searched again, a text typed in the filter row",
         [this](Form& f, GridWidget& g) {
             QTest::keyClicks(filtruBox(f), "ELECTRO");
             ASSERT_EQ(shownOf(g, "partener", kPartners), (QStringList{"ELECTRO ALFA SRL", "HOLD ELECTRO SA"}));
             f.close();
             partnerList(); // reopened; its search switches the box's filter off
             ASSERT_EQ(panel(g), "[ ] (Partener LIKE %ELECTRO%)");
             typeInFilterRow(g, "partener", "HOLD");
         },
         {"HOLD ELECTRO SA", "HOLDING MARE SRL"},
         "[x] (Partener LIKE HOLD)",
         ""},
        {"the Filtru box, the list reopened, a text typed in the filter row",
         [this](Form& f, GridWidget& g) {
             QTest::keyClicks(filtruBox(f), "ELECTRO");
             f.close();
             f.showForm();
             QCoreApplication::processEvents();
             typeInFilterRow(g, "partener", "HOLD");
         },
         {"HOLD ELECTRO SA"},
         "[x] (Partener LIKE %ELECTRO%) AND (Partener LIKE HOLD)",
         "ELECTRO"},
        {"a condition of Filtru... unticked, then the filter row",
         [](Form&, GridWidget& g) {
             EXPECT_TRUE(test::inFilterDialog(g, [](QDialog& d) { addCondition(d, "Partener", "=", "BETA SRL"); }));
             ASSERT_EQ(panel(g), "[x] (Partener = BETA SRL)");
             untickPanel(g);
             typeInFilterRow(g, "partener", "HOL");
         },
         {"HOLD ELECTRO SA", "HOLDING MARE SRL", "HOLT SRL"},
         "[x] (Partener LIKE HOL)",
         ""},
        {"the filter row's condition taken out in Filtru...",
         [](Form&, GridWidget& g) {
             typeInFilterRow(g, "partener", "HOL");
             EXPECT_TRUE(test::inFilterDialog(g, [](QDialog& d) {
                 auto* t = d.findChild<QTableWidget*>("tblConditii");
                 ASSERT_EQ(t->rowCount(), 1);
                 t->removeRow(0);
             }));
             ASSERT_EQ(g.filterRowEditor(g.model().modelColumn(g.grid().columnIndex("partener")))->text(), "");
         },
         kPartners, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        destroyAllForms();
        Form& f = partnerList();
        GridWidget& g = gridOf(f);
        ASSERT_EQ(shownOf(g, "partener", kPartners).size(), kPartners.size());
        c.steps(f, g);
        QCoreApplication::processEvents();
        QStringList want = c.rows;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(shownOf(g, "partener", kPartners), want);
        EXPECT_EQ(panel(g), c.panel);
        EXPECT_EQ(filtruBox(f)->text(), c.filtru);
        // the filter row's cell shows its condition, and only while it filters
        QLineEdit* cell = g.filterRowEditor(g.model().modelColumn(g.grid().columnIndex("partener")));
        if (!cell->text().isEmpty()) EXPECT_TRUE(c.panel.contains("(Partener LIKE " + cell->text() + ")"));
    }
}

// In the invoice search, a condition set in Filtru... and unticked is gone
// once the search box is typed in: only the box's condition filters, and
// the panel says so.
TEST_F(GridFilterShown, AnUntickedConditionStaysGoneWhenTheSearchBoxIsTyped) {
    TQueryWindow& q = invoiceSearch();
    GridWidget& g = q.gridWidget();
    const int all = g.grid().rowCount();
    ASSERT_GE(shown(g, "nr_doc").count("TSTF01"), 1);
    ASSERT_GE(all, 2);
    const QString first = QStringLiteral("TSTF01");
    EXPECT_TRUE(test::inFilterDialog(g, [&](QDialog& d) {
        // the columns by their headers, never their names
        const QStringList cols = test::filterDialogColumns(d);
        auto* t = d.findChild<QTableWidget*>("tblConditii");
        t->removeRow(t->rowCount() - 1); // the row added to read them
        EXPECT_TRUE(cols.contains("Numar")) << cols.join(", ").toStdString();
        EXPECT_TRUE(cols.contains("Partener"));
        EXPECT_FALSE(cols.contains("nr_doc"));
        EXPECT_FALSE(cols.contains("data_doc"));
        addCondition(d, "Numar", "<>", first);
    }));
    EXPECT_EQ(panel(g), "[x] (Numar <> " + first + ")");
    EXPECT_EQ(g.grid().rowCount(), all - 1);
    untickPanel(g);
    EXPECT_EQ(g.grid().rowCount(), all);
    EXPECT_EQ(panel(g), "[ ] (Numar <> " + first + ")"); // shown while off

    q.setSearchColumn("nr_doc");
    QTest::keyClicks(filtruBox(q), first);
    QCoreApplication::processEvents();
    // the unticked condition would hide the only row the box leaves
    EXPECT_EQ(shown(g, "nr_doc").count(first), 1);
    EXPECT_EQ(g.grid().filter().conditions().size(), 1);
    EXPECT_EQ(panel(g), "[x] (Numar LIKE " + first + "%)");
    // the panel's clear empties the box the condition came from
    QToolButton* clear = nullptr;
    for (QToolButton* b : g.findChildren<QToolButton*>())
        if (b->toolTip() == "Sterge filtrul") clear = b;
    ASSERT_NE(clear, nullptr);
    clear->click();
    EXPECT_EQ(filtruBox(q)->text(), "");
    EXPECT_EQ(g.grid().rowCount(), all);
    EXPECT_EQ(panel(g), "");

    // a partner's group and its totals read in the operator's words
    g.grid().addGroupColumn("partener");
    QCoreApplication::processEvents();
    EXPECT_EQ(g.findChild<QLabel*>("groupByBox")->text(), "Grupare: Partener");
    ASSERT_FALSE(g.grid().topGroups().empty());
    EXPECT_TRUE(g.grid().groupRowText(g.grid().topGroups().front()).startsWith("Partener : "));
}

// Pictures of the Filtru dialog and of a grouped grid of the invoice search
// at the two screen sizes the program is used at (kept when
// QIR_SCREENSHOT_DIR names a folder); both fit their screen.
TEST_F(GridFilterShown, FilterDialogAndGroupedGridAtBothScreenSizes) {
    TQueryWindow& q = invoiceSearch();
    GridWidget& g = q.gridWidget();
    for (const QSize screen : {QSize(1600, 1000), QSize(1280, 800)}) {
        SCOPED_TRACE(screen.width());
        const QString size = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
        q.resize(screen.width() * 9 / 10, screen.height() * 9 / 10);
        g.grid().groupBy({});
        g.grid().filter().clear();
        g.grid().applyFilter();
        EXPECT_TRUE(test::inFilterDialog(
            g,
            [&](QDialog& d) {
                addCondition(d, "Partener", "LIKE", "%SRL%");
                addCondition(d, "Numar", ">=", "1");
                QCoreApplication::processEvents();
                EXPECT_LE(d.width(), screen.width());
                EXPECT_LE(d.height(), screen.height());
                auto* t = d.findChild<QTableWidget*>("tblConditii");
                for (int r = 0; r < t->rowCount(); ++r) {
                    auto* col = qobject_cast<QComboBox*>(t->cellWidget(r, 0));
                    EXPECT_GE(t->columnWidth(0), col->fontMetrics().horizontalAdvance(col->currentText()));
                }
                test::keepScreenshot(d, "grid_filtru_dialog_" + size);
            },
            false));
        g.grid().addGroupColumn("partener");
        g.grid().addGroupSummary("val_mon", SummaryKind::Sum);
        g.grid().setGroupFootersAlwaysVisible(true);
        g.grid().expandAll(true);
        QCoreApplication::processEvents();
        EXPECT_EQ(g.findChild<QLabel*>("groupByBox")->text(), "Grupare: Partener");
        EXPECT_LE(q.width(), screen.width());
        test::keepScreenshot(q, "grid_grupat_" + size);
        g.grid().groupSummaries().clear();
    }
}

// The proforma's preview is titled as every window the operator works in,
// from the moment it shows.
TEST_F(GridFilterShown, TheProformasPreviewIsTitledWithTheDatabaseLikeEveryWindow) {
    CaptionHook::install([this] { return profile().gBazaDate; });
    const report::Report proforma = report::loadProject("Rv_CMD_C_Factura_Proforma").report("StandardQirProforma");
    ASSERT_EQ(proforma.title, "Factura proforma");
    // a page under the proforma's title (its own bands read the order's data)
    const report::Report r = report::parseProject("report P title=\"" + proforma.title +
                                                      "\"\n  band title height=10\n    text x=0 y=0 "
                                                      "w=90 h=5 \"FACTURA PROFORMA\"\nend\n",
                                                  "p.rpt")
                                 .reports.at(0);
    report::ReportPreview* w = nullptr;
    runGuarded([&] { w = report::ReportPreview::show(r, report::ReportData()); });
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), profile().gBazaDate.toUpper() + " - Factura proforma");
    w->close();
}
