// The costing of one product reached from the structures window, as the
// operator reaches it: the ante-calculation by warehouse ("Antecalculatie"
// with a warehouse chosen, "Start") priced from that warehouse's stock, the
// cost tree ("AntecalculatieProdus") and the price sheet ("Calculatie pret")
// of the current product; the post-calculation names its operator. The
// structure and the stock are designed here so that every price is known.
#include "app/MenuFixture.h"
#include "app/door/WindowRegistry.h"
#include "core/Result.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "production/FrmCosturi.h"
#include "production/FrmStructuri.h"
#include "production/costing/FrmAntecalculatieProdus.h"
#include "support/FakeDialogs.h"
#include "support/LedgerCheck.h"
#include "support/FakeReportServer.h"
#include "support/FakeShell.h"
#include "support/OperatorSteps.h"
#include <QTest>
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTemporaryDir>

using namespace qir;
using qir::test::MenuDbTest;

namespace {

class CostingFromStructures : public MenuDbTest {
protected:
    void SetUp() override {
        MenuDbTest::SetUp();
        // a product of a stocked part (lots in MP of two dates, the latest
        // at two prices, and a dearer lot in another warehouse), a part
        // without stock, an operation with its sale price and a service
        // without one
        db().execScript(R"(
set qir.emitent = 'QIR';
insert into articol (articol, cod_art, um, proc_tva, grupa_articol, da_nu_stocabil, da_nu_operatie, pret_vanz_lei) values
  ('TA Produs', 'TAP', 'BUC', 21, 'Produse', true, false, null),
  ('TA Piesa 1', 'TA1', 'BUC', 21, 'Consumabile', true, false, null),
  ('TA Piesa 2', 'TA2', 'BUC', 21, 'Consumabile', true, false, null),
  ('TA Op', 'TAO', 'ORA', 21, 'Consumabile', false, true, 50),
  ('TA Serv', 'TAS', 'BUC', 21, 'Consumabile', false, false, null);
insert into produs (produs, um, loc, lot_structura, proc_profit, proc_adaos) values ('TA Produs', 'BUC', 'ATELIER', 1, 10, 0);
insert into structura (produs, scv, articol_component, cant, um) values
  ('TA Produs', 1, 'TA Piesa 1', 2, 'BUC'), ('TA Produs', 2, 'TA Piesa 2', 3, 'BUC'),
  ('TA Produs', 3, 'TA Op', 1.5, 'ORA'), ('TA Produs', 4, 'TA Serv', 4, 'BUC');
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, moneda, curs) values
  ('2026-11-01', 'NIR', 'TA-N1', 'QIR', 'QIR', 'MP', 'Lei', 1),
  ('2026-11-05', 'NIR', 'TA-N2', 'QIR', 'QIR', 'MP', 'Lei', 1),
  ('2026-11-03', 'NIR', 'TA-N3', 'QIR', 'QIR', 'REZ', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) values
  ('2026-11-01', 'NIR', 'TA-N1', 1, 'TA Piesa 1', 'BUC', 4, 10),
  ('2026-11-05', 'NIR', 'TA-N2', 1, 'TA Piesa 1', 'BUC', 1, 12),
  ('2026-11-05', 'NIR', 'TA-N2', 2, 'TA Piesa 1', 'BUC', 1, 11),
  ('2026-11-03', 'NIR', 'TA-N3', 1, 'TA Piesa 1', 'BUC', 1, 30);
select o_stoc_scad('2026-11-01', 'NIR', 'TA-N1');
select o_stoc_scad('2026-11-05', 'NIR', 'TA-N2');
select o_stoc_scad('2026-11-03', 'NIR', 'TA-N3');
)");
    }
    void TearDown() override {
        if (!HasFatalFailure()) {
            const QStringList v = test::ledgerViolations(db());
            EXPECT_TRUE(v.isEmpty()) << v.join("\n").toStdString();
        }
        MenuDbTest::TearDown();
    }
    // The structures window on the product, as the menu shows it.
    TfrmStructuri& structuresOn(const QString& produs) {
        TfrmStructuri& s = form<TfrmStructuri>();
        s.showForm();
        EXPECT_TRUE(s.dsProdus->locate("produs", Value(produs)));
        return s;
    }
    static bool click(Form& f, const char* name) {
        auto* b = f.findChild<QPushButton*>(name);
        if (!b || !b->isVisible()) return false;
        QTest::mouseClick(b, Qt::LeftButton);
        return true;
    }
    static QComboBox* cbmag(Form& f) { return f.findChild<QComboBox*>("cbmag"); }
    static QString rows(Dataset& ds, const QStringList& cols) {
        QStringList out;
        for (int i = 0; i < ds.recordCount(); ++i) {
            QStringList r;
            for (const QString& c : cols) {
                const Value v = ds.valueAt(i, c);
                if (c == "articol_component" || c == "produs")
                    r << v.asString();
                else
                    r << (v.isNull() ? QString() : v.asDecimal().normalized().toString());
            }
            out << r.join('/');
        }
        return out.join(';');
    }
    test::FakeDialogs dlg;
};

TEST_F(CostingFromStructures, AnteCalculationByWarehouseFromTheChosenWarehouse) {
    TfrmStructuri& s = structuresOn("TA Produs");
    // without a warehouse nothing opens
    cbmag(s)->setCurrentIndex(-1);
    ASSERT_TRUE(click(s, "Button4"));
    EXPECT_EQ(dlg.messages.value(0), "Alegeti mai intai o magazie!");
    cbmag(s)->setCurrentText("MP");
    ASSERT_EQ(cbmag(s)->currentText(), "MP");
    QString shown, footer, title;
    int modals = 0;
    Form::setModalHandler([&](Form& f) {
        ++modals;
        auto& w = dynamic_cast<TfrmAntecalculatieProdus&>(f);
        QCoreApplication::processEvents();
        title = w.windowTitle();
        shown = rows(w.ds(), {"articol_component", "produs", "cantitate", "pret_recent", "pret_max", "pret_mediu",
                              "val_recent", "val_max", "val_mediu"});
        QStringList sums;
        for (const char* c : {"val_recent", "val_max", "val_mediu"})
            sums << w.grid().footerTextForColumn(w.grid().columnIndex(c));
        footer = sums.join('/');
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(click(s, "Button4"));
    ASSERT_EQ(modals, 1);
    EXPECT_TRUE(title.contains("TA Produs") && title.contains("MP")) << title.toStdString();
    // the part: latest entry 12 (the dearer lot of another warehouse is not
    // of MP's latest date), highest 12, average (40 + 12 + 11) / 6 = 10.5;
    // the part without stock at 0; the operation at its sale price; the
    // service (no stock, no operation) at 0
    EXPECT_EQ(shown, "TA Piesa 1/TA Produs/2/12/12/10.5/24/24/21;"
                     "TA Piesa 2/TA Produs/3/0/0/0/0/0/0;"
                     "TA Op/TA Produs/1.5/50/50/50/75/75/75;"
                     "TA Serv/TA Produs/4/0/0/0/0/0/0");
    EXPECT_EQ(footer, "99.00/99.00/96.00");
    // another warehouse prices from its own stock
    cbmag(s)->setCurrentText("REZ");
    ASSERT_TRUE(click(s, "Button4"));
    EXPECT_TRUE(shown.startsWith("TA Piesa 1/TA Produs/2/30/30/30/60/60/60;")) << shown.toStdString();
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("|").toStdString();
}

TEST_F(CostingFromStructures, CostTreeAndPriceSheetOfTheCurrentProduct) {
    // the cost needs a purchase price of every stocked part
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, moneda, curs)
values ('2026-11-02', 'NIR', 'TA-N4', 'QIR', 'QIR', 'REZ', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret)
values ('2026-11-02', 'NIR', 'TA-N4', 1, 'TA Piesa 2', 'BUC', 5, 7);
select o_stoc_scad('2026-11-02', 'NIR', 'TA-N4');
)");
    TfrmStructuri& s = structuresOn("TA Produs");
    ASSERT_TRUE(click(s, "Button5"));
    auto* tree = existingForm<TfrmProductie_AntecalculatieProdus>();
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(tree->isVisible());
    EXPECT_EQ(tree->produs(), "TA Produs");
    ASSERT_TRUE(tree->ds().isActive()) << dlg.messages.join("|").toStdString();
    // the operation at its sale price, the service without one at 1; VAT 21 %
    Dataset& c = tree->ds();
    ASSERT_TRUE(c.locate("articol_component", Value("TA Op")));
    EXPECT_EQ(c.value("pret_aproviz").asDecimal().normalized().toString(), "50");
    EXPECT_EQ(c.value("cost").asDecimal().normalized().toString(), "75");
    EXPECT_EQ(c.value("pret_aproviz_tva").asDecimal().normalized().toString(), "60.5");
    EXPECT_EQ(c.value("cost_tva").asDecimal().normalized().toString(), "90.75");
    ASSERT_TRUE(c.locate("articol_component", Value("TA Serv")));
    EXPECT_EQ(c.value("pret_aproviz").asDecimal().normalized().toString(), "1");
    EXPECT_EQ(c.value("cost").asDecimal().normalized().toString(), "4");
    EXPECT_FALSE(tree->grid().column("greutate_neta")->visible);
    EXPECT_EQ(tree->grid().column("pret_aproviz")->caption, "pret");

    // the price sheet of the same product, not an empty one
    ASSERT_TRUE(click(s, "cxButton1"));
    auto* sheet = existingForm<TfrmCalculatiePret>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->isVisible());
    QCoreApplication::processEvents();
    auto* g = sheet->findChild<grid::GridWidget*>("gridAantecalc");
    ASSERT_NE(g, nullptr);
    EXPECT_GE(g->grid().rowCount(), 4);
    EXPECT_GT(g->grid().columnIndex("articol_calculatie"), -1);
    ASSERT_TRUE(sheet->dsAantecalc().locate("articol_calculatie", Value("Total materiale si manopera")));
    EXPECT_EQ(sheet->dsAantecalc().asString("produs"), "TA Produs");
    // the report service's print is offered only with a report server
    EXPECT_FALSE(sheet->findChild<QPushButton*>("PServer")->isVisible());
    EXPECT_EQ(sheet->serverCondition(), " where produs = 'TA Produs' ");
    sheet->close();
    // with a report server (a fake one on 127.0.0.1): the sheet's report of this product, its PDF to the shell
    test::FakeReportServer reports;
    test::FakeShell shell;
    QTemporaryDir temp;
    qputenv("Temp", temp.path().toUtf8());
    profile().gJasProtocol = "http";
    profile().gJasIp = reports.hostPort();
    reports.pdf = "%PDF-1.4 calculatie pret";
    sheet->showForm();
    QPushButton* server = sheet->findChild<QPushButton*>("PServer");
    EXPECT_TRUE(server->isVisible());
    QTest::mouseClick(server, Qt::LeftButton);
    ASSERT_EQ(reports.requests.size(), 1) << dlg.errors.join("|").toStdString();
    const test::XmlNode* op = reports.requests.last().operation();
    ASSERT_TRUE(op);
    EXPECT_EQ(op->name, "printRaportDoiParam");
    EXPECT_EQ(op->child("accessPoint")->childText("reportName"), "rProdCalculatieDePret");
    EXPECT_EQ(op->childText("pWhere"), " where produs = 'TA Produs' ");
    ASSERT_EQ(shell.calls.size(), 1);
    EXPECT_EQ(shell.calls.last().content, "%PDF-1.4 calculatie pret");
    qunsetenv("Temp");
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("|").toStdString();
}

TEST_F(CostingFromStructures, PostCalculationNamesItsOperator) {
    profile().gEuPunctLucru = Value("SEDIUL CENTRAL");
    TfrmPostcalculatie& p = form<TfrmPostcalculatie>();
    p.showForm();
    EXPECT_EQ(p.operatorLabel(), " QIR (SEDIUL CENTRAL) ");
    p.close();
    profile().gEuPunctLucru = Value();
    p.showForm();
    EXPECT_EQ(p.operatorLabel(), " QIR () ");
}

} // namespace

namespace {

// The flat list of the structures keeps its grid layout under its own key.
TEST_F(CostingFromStructures, StructureListKeepsItsLayout) {
    TfrmStructuri& s = structuresOn("TA Produs");
    QString key;
    bool layoutButton = false;
    int rowsOfProduct = 0;
    Form::setModalHandler([&](Form& f) {
        auto& l = dynamic_cast<TfrmAnalizaStructura&>(f);
        key = l.querySpec().layoutKey;
        for (QPushButton* b : l.findChildren<QPushButton*>())
            if (b->text() == "Salvare / Restaurare mod prezentare grid") layoutButton = true;
        for (int i = 0; i < l.ds().recordCount(); ++i)
            if (l.ds().valueAt(i, "produs").asString() == "TA Produs") ++rowsOfProduct;
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(click(s, "Button2"));
    EXPECT_EQ(key, "rest_inc_pl_curent");
    EXPECT_TRUE(layoutButton);
    EXPECT_EQ(rowsOfProduct, 4);
}

} // namespace
