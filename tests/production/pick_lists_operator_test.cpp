// The product "..." of the needs editor's products and of the launch lines,
// as the operator uses it: the cell editor open, "..." clicked, a row clicked
// in the list's grid, the list's own "Ok" pressed (which closes the list and
// its data). The chosen product lands in the row; a row saved without a
// product is refused by the database, with the operator's text.
#include "app/MenuFixture.h"
#include "app/families/QueryWindow.h"
#include "core/Result.h"
#include "production/FrmLansare.h"
#include "production/FrmNecesar.h"
#include "support/FakeDialogs.h"
#include "support/OperatorSteps.h"
#include <QToolButton>

using namespace qir;

namespace {

class ProductPickByOperator : public test::MenuDbTest {
protected:
    void SetUp() override {
        MenuDbTest::SetUp();
        dm->pgConn.configure(settings());
        db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, magazie_dest, moneda, curs, com_int)
values ('2026-12-02', 'NecCom', 'NEC1', 'QIR', 'QIR', 'MP', 'REZ', 'Lei', 1, 'CI-2026-003');
insert into lans (data_lansare, data_pentru_care_se_lanseaza, emitent) values ('2026-12-03 09:00:00', '2026-12-03', 'QIR');
insert into lans_prod (data_lansare, scv, produs, cant_lans) values ('2026-12-03 09:00:00', 1, 'Frigider FR-200', 1);
)");
    }
    QString scalar(const QString& sql) { return db().exec(sql).value(0, 0).asString(); }

    // The product list answered by the operator: `product` clicked in its
    // grid, then its "Ok" pressed; or closed with nothing clicked.
    void answerProductList(const QString& product) {
        Form::setModalHandler([this, product](Form& f) {
            shown << f.objectName();
            auto* list = dynamic_cast<TQueryWindow*>(&f);
            if (!list) return int(QDialog::Rejected);
            if (!product.isEmpty())
                EXPECT_TRUE(test::clickRow(list->gridWidget(), "produs", product)) << product.toStdString();
            EXPECT_TRUE(test::clickButton(f, "Ok"));
            EXPECT_FALSE(f.isVisible()); // "Ok" closed the list
            return f.result();
        });
    }
    void press(grid::GridWidget& g, const char* name) {
        auto* b = g.findChild<QToolButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    test::FakeDialogs dlg;
    QStringList shown;
};

TEST_F(ProductPickByOperator, NeedsProductTakesTheChosenRowAndARowWithoutProductIsRefused) {
    TfrmNecesarCauta& cauta = form<TfrmNecesarCauta>();
    cauta.showForm();
    cauta.setPeriod(QDate(2026, 12, 1), QDate(2026, 12, 31));
    cauta.cauta();
    cauta.editeaza();
    ASSERT_EQ(form<TfrmNecesarComanda>().key().nrDoc, "NEC1");
    TfrmNecesarProduse& prod = form<TfrmNecesarProduse>();
    prod.showForm();
    auto* g = prod.findChild<grid::GridWidget*>("gridNecesarProduse");
    ASSERT_NE(g, nullptr);

    press(*g, "navInsert");
    ASSERT_TRUE(prod.dsProduse().isEditing());
    answerProductList("Kit service SK-1");
    ASSERT_TRUE(test::clickCellButton(*g, g->grid().focusedRow(), "produs"));
    EXPECT_EQ(shown, QStringList{"frmProdusCauta"});
    EXPECT_EQ(prod.dsProduse().asString("produs"), "Kit service SK-1");
    press(*g, "navPost");
    EXPECT_EQ(scalar("select string_agg(produs, ';') from doc_necesar_produse where nr_doc = 'NEC1'"),
              "Kit service SK-1");

    // a row left without a product is refused when posted
    press(*g, "navInsert");
    ASSERT_TRUE(prod.dsProduse().isEditing());
    press(*g, "navPost");
    EXPECT_TRUE(dlg.errors.join('\n').contains("Completati Produsul!")) << dlg.errors.join('\n').toStdString();
    EXPECT_EQ(scalar("select count(*) from doc_necesar_produse where nr_doc = 'NEC1'"), "1");
    EXPECT_EQ(scalar("select count(*) from doc_necesar_produse where produs is null"), "0");
}

TEST_F(ProductPickByOperator, LaunchLineTakesTheChosenProductAndALineWithoutProductIsRefused) {
    TfrmLansare& l = form<TfrmLansare>();
    l.showForm();
    l.cauta(QDate(2026, 12, 1));
    ASSERT_EQ(l.dsLans_Prod().recordCount(), 1);
    auto* g = l.findChild<grid::GridWidget*>("gridLansProd");
    ASSERT_NE(g, nullptr);

    // the existing line's product changed through its "..."
    answerProductList("Kit service SK-1");
    ASSERT_TRUE(test::clickCellButton(*g, 0, "produs"));
    EXPECT_EQ(shown, QStringList{"frmProdusCauta"});
    ASSERT_TRUE(l.dsLans_Prod().isEditing());
    EXPECT_EQ(l.dsLans_Prod().asString("produs"), "Kit service SK-1");
    press(*g, "navPost");
    EXPECT_EQ(scalar("select string_agg(scv || ' ' || produs, ';') from lans_prod"), "1 Kit service SK-1");

    // a new line: the product chosen again, from a list opened afresh
    press(*g, "navInsert");
    ASSERT_TRUE(l.dsLans_Prod().isEditing());
    answerProductList("Frigider FR-200");
    ASSERT_TRUE(test::clickCellButton(*g, g->grid().focusedRow(), "produs"));
    EXPECT_EQ(l.dsLans_Prod().asString("produs"), "Frigider FR-200");
    press(*g, "navPost");
    EXPECT_EQ(scalar("select string_agg(scv || ' ' || produs, ';' order by scv) from lans_prod"),
              "1 Kit service SK-1;2 Frigider FR-200");

    // a line without a product is refused
    press(*g, "navInsert");
    press(*g, "navPost");
    EXPECT_TRUE(dlg.errors.join('\n').contains("Completati Produsul!")) << dlg.errors.join('\n').toStdString();
    EXPECT_EQ(scalar("select count(*) from lans_prod"), "2");
}

} // namespace
