// The parameter dialogs of document generation: what each shows when the
// opener has set it, and what the opener reads back after "OK".
#include "app/windows/FrmGenerareParametrii.h"
#include "support/TestDb.h"
#include "support/TestSession.h"
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>

using namespace qir;

namespace {

class GenerareParametrii : public test::DbTest {
protected:
    test::TestSession ts; // first: outlives the windows
    void SetUp() override {
        DbTest::SetUp();
        ts.session.configureAll(settings());
        db().execScript("insert into moneda (moneda, discontinued) values ('USD', false), ('CHF', true) "
                        "on conflict (moneda) do update set discontinued = excluded.discontinued;");
        Form::setModalHandler([this](Form& f) {
            shown = f.objectName();
            if (auto* ok = f.findChild<QPushButton*>("btnOK")) ok->click();
            return f.result();
        });
    }
    void TearDown() override {
        Form::setModalHandler(nullptr);
        destroyAllForms();
        DbTest::TearDown();
    }
    QStringList items(Form& f) {
        auto* c = f.findChild<QComboBox*>("cxComboBoxMonedaDest");
        QStringList l;
        for (int i = 0; i < c->count(); ++i) l << c->itemText(i);
        return l;
    }
    QStringList active() {
        QStringList l;
        const Result r = db().exec("select moneda from moneda where not discontinued order by moneda");
        for (int i = 0; i < r.rowCount(); ++i) l << r.value(i, 0).asString();
        return l;
    }
    QString shown;
};

} // namespace

// TfrmGenerareParametrii: the second group and the rate reset to their first
// items on every showing, the target list the active currencies with the
// source one selected; the opener reads the date and the chosen captions.
TEST_F(GenerareParametrii, GenerationDialogShowsTheOpenersChoicesAndActiveCurrencies) {
    auto& p = form<TfrmGenerareParametrii>();
    EXPECT_EQ(p.tipDocument.items(),
              QStringList({"AVZ_C", "AVZ_C cate unul pe fiecare cota de TVA", "FactCI", "FactCE", "NP"}));
    EXPECT_EQ(p.tipDocument.value(), "AVZ_C");
    p.cumulare.setValue("CumulatArticol");
    p.cursConversie.setValue("Conversie la cursul de vanzare");
    p.tipDocument.setValue("NP");
    p.setDataDoc(QDate(2026, 12, 1));
    p.setMonedaSursa("USD");
    p.setCumulareVisible(false);
    ASSERT_EQ(p.showModal(), int(QDialog::Accepted));
    EXPECT_EQ(shown, "frmGenerareParametrii");
    EXPECT_EQ(p.cumulare.value(), "Necumulat");
    EXPECT_EQ(p.cursConversie.value(), "Conversie la cursul BNR");
    EXPECT_EQ(p.tipDocument.value(), "NP");
    EXPECT_EQ(p.dataDoc(), QDate(2026, 12, 1));
    EXPECT_TRUE(p.cumulare.box()->isHidden());
    EXPECT_EQ(items(p), active());
    EXPECT_FALSE(items(p).contains("CHF"));
    EXPECT_EQ(p.monedaDest(), "USD");

    // a second showing does not repeat the list; a retired source selects nothing
    p.setMonedaSursa("CHF");
    p.showModal();
    EXPECT_EQ(items(p), active());
    EXPECT_EQ(p.monedaDest(), "");
}

// TfrmGenerareParametriiFactCI: the work point is the line's delivery
// location, or the order's partner work point when the line has none.
TEST_F(GenerareParametrii, InvoiceDialogProposesTheDeliveryLocationOrThePartnersWorkPoint) {
    auto& p = form<TfrmGenerareParametriiFactCI>();
    EXPECT_EQ(p.windowTitle(), "Parametri generare factura (FactCI/FactCE)");
    const struct {
        QString locatie, partener, expected;
    } cases[] = {
        {"Depozit Nord", "Sediu", "Depozit Nord"}, {"", "Sediu", "Sediu"}, {"  ", "Sediu", "Sediu"}, {"", "", ""}};
    for (const auto& c : cases) {
        p.setPunctLucruSurse(c.locatie, c.partener);
        p.setMonedaSursa("Lei");
        p.modCumulare.setValue("Necumulat");
        p.careAviz.setValue("Avizul curent");
        p.tipDocument.setValue("FactCE");
        ASSERT_EQ(p.showModal(), int(QDialog::Accepted));
        EXPECT_EQ(p.punctLucru(), c.expected);
        EXPECT_EQ(p.modCumulare.value(), "Necumulat"); // kept: the opener sets them
        EXPECT_EQ(p.careAviz.value(), "Avizul curent");
        EXPECT_EQ(p.tipDocument.value(), "FactCE");
        EXPECT_EQ(p.monedaDest(), "Lei");
        EXPECT_EQ(items(p), active());
    }
}
