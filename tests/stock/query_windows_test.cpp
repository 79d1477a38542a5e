// The stock query windows as an operator uses them: the per-warehouse
// availability, the lot picker's custody stock, the consumption vouchers a
// return is matched with, and the family's filter box, print and export.
#include "StockFixture.h"
#include "app/windows/FrmExportGrid.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "app/door/Pick.h"
#include "app/door/WindowKeys.h"
#include "stock/StockWindows.h"
#include "support/FakeDialogs.h"
#include "support/FakeShell.h"
#include "support/PickRoad.h"
#include "support/TestSession.h"
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

using namespace qir;
using namespace qir::test;

namespace {
const QDate d1(2026, 11, 2), d2(2026, 11, 3), d3(2026, 11, 4);

class QueryWindowsTest : public StockTest {
protected:
    TestSession ts;
    void SetUp() override {
        StockTest::SetUp();
        StockService::setConnectionOverride(&db());
    }
    void TearDown() override {
        Form::setModalHandler(nullptr);
        TQueryWindow::setPrintRunner(nullptr);
        destroyAllForms();
        StockService::setConnectionOverride(nullptr);
        StockTest::TearDown();
    }
    // "field:field:..." of every row, in the dataset's order.
    static QStringList rows(Dataset& d, const QStringList& fields) {
        QStringList out;
        for (d.first(); !d.eof(); d.next()) {
            QStringList r;
            for (const QString& f : fields) r << d.value(f).asString();
            out << r.join(':');
        }
        return out;
    }
    // Keys of the rows the grid shows.
    static QStringList shown(TQueryWindow& w, const QString& field) {
        QStringList out;
        const int col = w.ds().fieldIndex(field);
        for (int r = 0; r < w.grid().rowCount(); ++r) out << w.ds().valueAt(w.grid().datasetRow(r), col).asString();
        return out;
    }
    FakeDialogs dialogs;
};
} // namespace

TEST_F(QueryWindowsTest, PerWarehouseAvailabilityOfADocument) {
    receipt(d1, "R1", "S1", {{"A", "3"}, {"A", "2"}});
    receipt(d1, "R2", "S1A", {{"B", "9"}}); // another warehouse: not counted
    DocumentKey f = doc("FactCI", d2, "F1", "S1", {{"A", "4"}, {"A", "2"}, {"B", "1"}, {"SRV", "5"}});
    TfrmOfertaStocCumulat w;
    w.setDocument({f.dataDoc, f.tipDoc, f.nrDoc}, "S1");
    w.load();
    // lines summed per article, stock of that warehouse only, services left out
    EXPECT_EQ(rows(w.ds(), {"articol", "cant", "magazie_sursa", "cant_sold", "rest"}),
              (QStringList{"A:6.000000:S1:5.000000:-1.000000", "B:1.000000:::-1.000000"}));
    QStringList captions;
    for (int i = 0; i < w.grid().columnCount(); ++i) captions << w.grid().column(i).caption;
    EXPECT_EQ(captions, (QStringList{"Articol", "CantNecesara", "CantStoc", "Rest", "MagazieSursa"}));
    // an opener that forgot a parameter is told so, nothing is read
    TfrmOfertaStocCumulat w2;
    EXPECT_FALSE(runGuarded([&] { w2.load(); }));
    EXPECT_FALSE(w2.ds().isActive());
}

TEST_F(QueryWindowsTest, LotPickerShowsTheCustodyStockOfTheCurrentArticle) {
    receipt(d1, "R1", "S1", {{"A", "10"}, {"B", "2"}});
    receipt(d1, "R2", "S2", {{"A", "1"}});
    // 4 of A handed into custody, held for S2
    db().execScript("update tip_doc set stoc_iesire = true where tip_doc = 'PVC'");
    DocumentKey pv = doc("PVC", d2, "PV1", "S1", {{"A", "4"}});
    db().exec("update doc set magazie_dest = 'S2' where tip_doc = 'PVC' and nr_doc = 'PV1'");
    ASSERT_FALSE(scad(pv));

    TfrmStoc_curent_map w;
    w.setWarehouses("", "S1", "S1", "S1");
    w.setCustody("S2", "S2");
    w.showForm();
    ASSERT_TRUE(w.edStocCustodie());
    EXPECT_TRUE(w.edStocCustodie()->isReadOnly());
    ASSERT_TRUE(w.ds().locate("articol", Value("A")));
    // S2's own lot of A (1) and the custody of A held for S2 (4)
    EXPECT_EQ(w.edStocCustodie()->text(), "5");
    ASSERT_TRUE(w.ds().locate("articol", Value("B")));
    EXPECT_EQ(w.edStocCustodie()->text(), "0");
    // without custody warehouses the box stays empty
    TfrmStoc_curent_map plain;
    plain.setWarehouses("", "S1", "S1", "S1");
    plain.showForm();
    EXPECT_EQ(plain.edStocCustodie()->text(), "");
}

// The lot list asked through the door: each request shows the lots of the
// warehouse it names (never those of the warehouse asked before), and the
// lot clicked with the list's own "Ok" is answered whole after the list has
// closed; closed without a choice, nothing is answered.
TEST_F(QueryWindowsTest, LotListAnswersTheLotChosenWithOkFromTheWarehouseAsked) {
    receipt(d1, "R1", "S1", {{"A", "10", "7"}});
    receipt(d1, "R2", "S2", {{"B", "2", "9"}});
    QStringList shown;
    QString choose;
    Form* met = nullptr;
    Form::setModalHandler([&](Form& f) {
        shown.clear();
        grid::GridWidget* g = pickGridOf(f, "articol");
        if (g)
            for (int r = 0; r < g->grid().rowCount(); ++r)
                shown << g->grid().cell(r, g->grid().columnIndex("articol")).asString();
        if (choose.isEmpty()) return closeWithoutChoosing()(f);
        return chooseRow("articol", choose, "Ok", &met)(f);
    });
    choose = "A";
    const auto a = pick({win::TfrmStoc_curent_map, {.magazie = "S1"}});
    ASSERT_TRUE(a);
    EXPECT_EQ(shown, QStringList({"A"}));
    EXPECT_EQ(a->value("articol").asString(), "A");
    EXPECT_EQ(a->value("magazie_sursa").asString(), "S1");
    EXPECT_EQ(a->value("pret").asDecimal(), Decimal::parse("7"));
    ASSERT_NE(met, nullptr);
    EXPECT_FALSE(met->isVisible()); // answered after the list closed

    choose = "B";
    const auto b = pick({win::TfrmStoc_curent_map, {.magazie = "S2"}});
    ASSERT_TRUE(b);
    EXPECT_EQ(shown, QStringList({"B"}));
    EXPECT_EQ(b->value("articol").asString(), "B");
    EXPECT_EQ(b->value("magazie_sursa").asString(), "S2");

    choose.clear();
    EXPECT_FALSE(pick({win::TfrmStoc_curent_map, {.magazie = "S1"}}));
    EXPECT_EQ(shown, QStringList({"A"}));
}

TEST_F(QueryWindowsTest, ReturnVoucherListsTheOperatedVouchersOfItsOrder) {
    db().execScript("insert into com_int (com_int) values ('CI1'), ('CI2')");
    receipt(d1, "R1", "S1", {{"A", "20"}, {"B", "20"}});
    auto voucher = [&](const QString& nr, const QDate& d, const char* comInt, const std::vector<Linie>& l,
                       bool operate) {
        DocumentKey k = doc("BC", d, nr, "S1", l);
        db().exec("update doc set com_int = :c where tip_doc = 'BC' and nr_doc = :n",
                  {{"c", comInt ? Value(QString::fromLatin1(comInt)) : Value()}, {"n", nr}});
        if (operate) EXPECT_FALSE(scad(k));
        return k;
    };
    voucher("BC1", d1, "CI1", {{"A", "3", "7"}, {"B", "1"}}, true);
    voucher("BC2", d2, "CI1", {{"A", "2", "5"}}, true);
    voucher("BC3", d2, "CI2", {{"A", "4"}}, true); // another order
    voucher("BC4", d2, "CI1", {{"A", "1"}}, false); // not operated
    voucher("BC5", d2, nullptr, {{"A", "6"}}, true); // no order
    // the return: A back (negative), B taken again
    DocumentKey ret = voucher("BC9", d3, "CI1", {{"A", "-2"}, {"B", "1"}}, false);

    TfrmVerificareReturBC w;
    w.setVoucher({ret.dataDoc, ret.tipDoc, ret.nrDoc}, "CI1");
    w.showForm();
    // only A (negative on the return), of operated vouchers of the same order, by price
    EXPECT_EQ(rows(w.ds(), {"articol", "pret", "nr_doc", "com_int"}),
              (QStringList{"A:5.000000:BC2:CI1", "A:7.000000:BC1:CI1"}));
    EXPECT_EQ(w.grid().groupColumns(), QStringList{"articol"});
    // a voucher without an order matches those without one
    DocumentKey ret0 = voucher("BC8", d3, nullptr, {{"A", "-1"}}, false);
    w.setVoucher({ret0.dataDoc, ret0.tipDoc, ret0.nrDoc}, "");
    w.load();
    EXPECT_EQ(rows(w.ds(), {"nr_doc"}), QStringList{"BC5"});
}

TEST_F(QueryWindowsTest, FilterBoxPrintAndExportOfAQueryWindow) {
    db().execScript("insert into articol (articol, um) values ('AB', 'BUC'), ('BA', 'BUC')");
    receipt(d1, "R1", "S1", {{"A", "3"}, {"AB", "3"}, {"BA", "3"}});
    DocumentKey f = doc("FactCI", d2, "F1", "S1", {{"A", "1"}, {"AB", "1"}, {"BA", "1"}});
    TfrmOfertaStoc w;
    w.setDocument({f.dataDoc, f.tipDoc, f.nrDoc}, "S1");
    w.showForm();
    ASSERT_EQ(shown(w, "articol"), (QStringList{"A", "AB", "BA"}));

    // " Filtru ": the typed text at the start of the column, as it is typed
    QGroupBox* box = nullptr;
    for (QGroupBox* g : w.findChildren<QGroupBox*>())
        if (g->title() == " Filtru ") box = g;
    ASSERT_TRUE(box);
    auto* edit = box->findChild<QLineEdit*>();
    auto* combo = box->findChild<QComboBox*>();
    ASSERT_TRUE(edit && combo);
    EXPECT_EQ(combo->currentText(), "Articol"); // the column's header, not its field
    EXPECT_EQ(combo->currentData().toString(), "articol");
    edit->setText("a");
    EXPECT_EQ(shown(w, "articol"), (QStringList{"A", "AB"}));
    edit->setText("ab");
    EXPECT_EQ(shown(w, "articol"), QStringList{"AB"});
    edit->setText("");
    EXPECT_EQ(shown(w, "articol"), (QStringList{"A", "AB", "BA"}));

    // "Print": the print step gets this window; the grid prints under its name
    TQueryWindow* printed = nullptr;
    TQueryWindow::setPrintRunner([&](TQueryWindow& q) { printed = &q; });
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->text() == "Print") b->click();
    EXPECT_EQ(printed, &w);
    QTemporaryDir dir;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("oferta.pdf"));
    w.printGrid(printer);
    QFile pdf(dir.filePath("oferta.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));

    // "E&xportGrid": the export window on this grid, the file's name shown, "&Deschide" opens it
    edit->setText("b");
    Form::setModalHandler([&](Form& form) {
        auto* d = dynamic_cast<Tfrm_Export_Grid*>(&form);
        EXPECT_TRUE(d);
        if (!d) return int(QDialog::Rejected);
        EXPECT_EQ(d->ExpGrid.data(), &w.grid());
        d->setTipFisier(4);
        runGuarded([&] { d->btnExportaClick(); });
        return d->result();
    });
    dialogs.fileAnswers.enqueue(dir.filePath("oferta"));
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->text() == "E&xportGrid") b->click();
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("; ").toStdString();
    EXPECT_EQ(w.lblExportString()->text(), dir.filePath("oferta.csv"));
    QFile csv(dir.filePath("oferta.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    EXPECT_TRUE(text.contains("\"BA\"")) << text.toStdString();
    EXPECT_FALSE(text.contains("\"AB\"")) << "the grid's rows: the filter holds";
    FakeShell sh;
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->text() == "&Deschide") b->click();
    ASSERT_EQ(sh.calls.size(), 1);
    EXPECT_EQ(sh.calls[0].file, dir.filePath("oferta.csv"));
}
