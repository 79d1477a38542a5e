// Two entries of the invoice editor that reach stock windows: "Fisa Titlu"
// opens the stock sheet of the current line's article in the invoice's
// warehouse, and "din Istoric Vanzari" the supply-needs analysis, whose
// generated lines the invoice shows at once. The ledger check ends every test.
#include "app/door/WindowRegistry.h"
#include "app/door/keys/StockKeys.h"
#include "app/families/QueryWindow.h"
#include "core/grid/GridView.h"
#include "documents/DocFixture.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "support/WindowFixture.h"
#include <QDateEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::test;

namespace {

// SetUp builds a short stock history in the warehouse FSI: the receipt FSN1, the sale FSV1 and the
// December invoice FSF1, which editor() opens. Each test then starts from a menu entry of the
// editor and looks at the window it leads to, found through windowOf or caught by a handler in
// lists. The expected rows and the analysis periods follow from the dates and articles seeded
// here, so they change together.
const QString kClient = QStringLiteral("GAMA LOGISTIC SRL");

class InvoiceStockWindowsTest : public WindowTest<DocDbTest> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The articles A and B are only updated, so they must exist already. They are marked as
        // kept in stock before any document uses them.
        db().execScript("insert into magazie (magazie, den_magazie) values ('FSI', 'Depozit fisa') "
                        "on conflict do nothing;"
                        "update articol set da_nu_stocabil = true, pret_vanz_lei = 20, proc_tva = 19 "
                        "where articol in ('A', 'B');");
        // supplied, then sold to the client in November (operated)
        doc("2026-11-02", "NIR", "FSN1", {{"A", "30"}, {"B", "30"}});
        // The receipt is operated before the sale is, so that the 30 pieces of each article are in
        // stock when 6 of A and 2 of B go out.
        db().execCommand("select o_stoc_scad('2026-11-02', 'NIR', 'FSN1')");
        doc("2026-11-10", "FactCI", "FSV1", {{"A", "6"}, {"B", "2"}});
        db().execCommand("select o_stoc_scad('2026-11-10', 'FactCI', 'FSV1')");
        // Left without o_stoc_scad, unlike the two documents before it; the stock sheet is still
        // expected to list it.
        doc("2026-12-01", "FactCI", "FSF1", {{"A", "1"}});
    }
    // Writes a document and its lines in the warehouse FSI. Only a FactCI gets the client as
    // partner, any other type gets null. Quantities come as text and are cast to numeric by the
    // database.
    void doc(const QString& data, const QString& tip, const QString& nr, const QList<QPair<QString, QString>>& lines) {
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, magazie_sursa, moneda, curs) "
                         "values (:d::date, :t, :n, 'QIR', :p, 'FSI', 'Lei', 1)",
                         {{"d", data}, {"t", tip}, {"n", nr}, {"p", tip == "FactCI" ? Value(kClient) : Value()}});
        // Raised before use, so the lines are numbered from 1 in the order given.
        int scv = 0;
        for (const auto& [art, cant] : lines)
            db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) "
                             "values (:d::date, :t, :n, :s, :a, 'BUC', :c::numeric, 10, 19)",
                             {{"d", data}, {"t", tip}, {"n", nr}, {"s", ++scv}, {"a", art}, {"c", cant}});
    }
    TfrmClientFacturiInterne_pg& editor() {
        auto& w = form<TfrmClientFacturiInterne_pg>();
        if (!w.isVisible()) w.showForm();
        w.show({QDate(2026, 12, 1), "FactCI", "FSF1"}, OpenMode::Modeless);
        return w;
    }
};

TEST_F(InvoiceStockWindowsTest, FisaTitluShowsTheLinesArticleInTheInvoicesWarehouse) {
    auto& w = editor();
    // FSF1 has a single line, so the current line is the one with article A.
    w.qzMenu("Fisa Titlu");
    // The cast gives null when the registered window is not a query window, which the next check
    // reports before the grid is used.
    auto* sheet = dynamic_cast<TQueryWindow*>(&windowOf(win::TfrmQZFisa_mag));
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
    QStringList rows;
    const grid::GridView& g = sheet->grid();
    for (int r = 0; r < g.rowCount(); ++r)
        rows << g.cell(r, g.columnIndex("nr_doc")).asString() + " " + g.cell(r, g.columnIndex("articol")).asString();
    // FSN1 and FSV1 also have lines of B, so their absence shows that the sheet keeps to the
    // line's article. The rows run by date: 2 November, 10 November, 1 December.
    EXPECT_EQ(rows, QStringList({"FSN1 A", "FSV1 A", "FSF1 A"}));
}

TEST_F(InvoiceStockWindowsTest, IstoricVanzariWritesTheProposedLinesIntoTheInvoice) {
    auto& w = editor();
    // Empties the invoice, so every line counted at the end was written by the analysis.
    db().execCommand("delete from doc_poz where tip_doc = 'FactCI' and nr_doc = 'FSF1'");
    w.generareFactura("din Istoric Vanzari");
    Form* n = &windowOf(win::TfrmAnalizaNecesar);
    ASSERT_TRUE(n->isVisible());
    // sales of November, supplies of December, nothing received since
    n->findChild<QDateEdit*>("cxDateEdit_DataIncepAnaliza")->setDate(QDate(2026, 11, 1));
    n->findChild<QDateEdit*>("cxDateEdit_DataSfAnaliza")->setDate(QDate(2026, 11, 30));
    n->findChild<QDateEdit*>("cxDateEdit_DataIncepCrt")->setDate(QDate(2026, 12, 1));
    n->findChild<QDateEdit*>("cxDateEdit_DataSfCrt")->setDate(QDate(2026, 12, 31));
    n->findChild<QDateEdit*>("cxDateEdit_DataStoc")->setDate(QDate(2026, 12, 1));
    // The search comes first, since the generation works from the needs it finds; after
    // generating, the window is expected to have closed itself.
    n->findChild<QPushButton*>("btnCauta")->click();
    n->findChild<QPushButton*>("btnGenerare")->click();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
    EXPECT_FALSE(n->isVisible());
    // the invoice shows the lines the analysis wrote
    EXPECT_EQ(w.lines().recordCount(),
              db().scalar("select count(*) from doc_poz where tip_doc = 'FactCI' and nr_doc = 'FSF1'").asInt());
    // Without this the comparison above would also pass with no lines on either side.
    EXPECT_GT(w.lines().recordCount(), 0);
}

// "Alte contari" opens the extra postings on the invoice.
TEST_F(InvoiceStockWindowsTest, AlteContariOpensThePostingsOfTheInvoice) {
    auto& w = editor();
    // The second posting belongs to FSV1 and must not be shown, so one row is expected and not
    // two.
    db().execCommand(
        "insert into doc_contare (data_doc, tip_doc, nr_doc, scv, valoare_db, valoare_cr, valoare_lei) "
        "values ('2026-12-01', 'FactCI', 'FSF1', 1, 5, 5, 5), ('2026-11-10', 'FactCI', 'FSV1', 1, 7, 7, 7)");
    // Tells the failures apart: -1 means the window never opened, -2 that it opened without the
    // dataset.
    int shown = -1;
    // Stands in for the operator. The rows are counted inside the handler, while the window is up,
    // and the result then leaves it as cancelled.
    lists[win::TfrmDoc_contare] = [&](Form& f) {
        auto* rows = f.findChild<Dataset*>("dsDoc_Contare");
        shown = rows ? rows->recordCount() : -2;
        return int(QDialog::Rejected);
    };
    EXPECT_TRUE(w.runMenuItem("Alte contari"));
    EXPECT_EQ(shown, 1);
}

} // namespace
