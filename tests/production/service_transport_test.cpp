// The courier transport cost of a repair sheet: the calculator's tariff (a
// table of cases without a database), the calculator window over the
// articles' gross weights and the operator's edits, and the sheet's menu
// entry, which posts the whole cost on the first line of each article and
// writes nothing when the calculator is cancelled. Every document test ends
// with the ledger check.
#include "app/door/WindowContracts.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "integrations/courier/TransportCalculator.h"
#include "production/service/FrmProdReparatiiInService.h"
#include "ServiceFixture.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using namespace qir;
using namespace qir::test;

namespace {

Decimal dec(const char* s) { return Decimal::parse(QString::fromLatin1(s)); }

// ----------------------------------------------------------------- the tariff

TEST(TransportTariff, WeightRoundedUpAndPricedByLocality) {
    const struct {
        const char* name;
        QList<const char*> weights;
        const char* localitate;
        const char* totalG;
        const char* valG;
        const char* valTransport; // with the collector account
    } cases[] = {
        {"two light articles in Bucharest, any case", {"0.4", "0.3"}, "Bucuresti", "1", "5", "10"},
        {"one article elsewhere", {"1.2"}, "Oradea", "2", "9.7", "14.7"},
        {"exactly one kilogram elsewhere is the envelope rate", {"1"}, "Cluj-Napoca", "1", "7", "12"},
        {"exactly one kilogram in Bucharest", {"1.000"}, "BUCURESTI", "1", "5", "10"},
        {"a hundredth over goes to the next kilogram", {"1.01"}, "Oradea", "2", "9.7", "14.7"},
        {"a locality with a sector is the provinces", {"3"}, "Bucuresti Sector 1", "3", "10.4", "15.4"},
        {"Bucharest above one kilogram", {"2.5", "0.5"}, "bucuresti", "3", "6.4", "11.4"},
        {"nothing weighed", {}, "Oradea", "0", "7", "12"},
    };
    for (const auto& c : cases) {
        QList<Decimal> w;
        for (const char* g : c.weights) w << dec(g);
        const transport::Calcule k = transport::proposal(w, QString::fromLatin1(c.localitate));
        EXPECT_EQ(k.totalG, dec(c.totalG)) << c.name;
        EXPECT_EQ(k.valG, dec(c.valG)) << c.name;
        EXPECT_EQ(k.valContColector, dec("5")) << c.name;
        EXPECT_TRUE(k.kmSuplimentari.isZero()) << c.name;
        EXPECT_EQ(k.valTransport, dec(c.valTransport)) << c.name;
    }
    // a typed weight is priced as typed, without rounding
    EXPECT_EQ(transport::weightValue(dec("2.5"), "Oradea"), dec("10.05"));
    EXPECT_EQ(transport::kmValue(dec("10")), dec("6"));
    EXPECT_TRUE(transport::collectorValue(false).isZero());
}

// ----------------------------------------------------------------- the windows

class TransportTest : public ServiceWindowTest {
protected:
    void SetUp() override {
        ServiceWindowTest::SetUp();
        db().execScript(
            "insert into articol (articol, um, greutate_bruta) values ('Boxa B1', 'BUC', 0.4), ('Boxa B2', 'BUC', "
            "0.3), ('Cuptor C1', 'BUC', 1.2), ('BOXA B1', 'BUC', 0.4), ('Fara greutate', 'BUC', null) on conflict "
            "(articol) do update set "
            "greutate_bruta = excluded.greutate_bruta;"
            "insert into partener (partener, localit) values ('CLIENT CAPITALA', 'Bucuresti') on conflict do nothing;");
    }
    TfrmProdReparatiiInService& sheet() {
        auto& w = form<TfrmProdReparatiiInService>();
        if (!w.isVisible()) w.showForm();
        return w;
    }
    // A saved sheet with a line per article, each with a cost of 1.
    QString newSheet(const QString& partener, const QStringList& articole) {
        auto& w = sheet();
        w.newDocument();
        w.header().setValue("partener", partener);
        w.header().setValue("gr_doc", "Direct");
        w.saveHeader();
        for (const QString& a : articole) {
            w.newLine();
            w.lines().setValue("articol", a);
            w.lines().setValue("activitate", "G");
            w.lines().setValue("pret_mon", Decimal(1));
            w.saveLine();
        }
        return w.header().asString("nr_doc");
    }
    // scv: cost (and whether the moment was written), in line order
    QStringList costs(const QString& nr) {
        QStringList out;
        const Result r = db().exec("select scv || ':' || coalesce(pret_mon::numeric(10,2)::text, '-') || "
                                   "case when data_export is null then '' else ' @' end from doc_poz where tip_doc = "
                                   "'RepServ' and nr_doc = :n order by scv",
                                   {{"n", Value(nr)}});
        for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asString();
        return out;
    }
    // The calculator as the operator leaves it: what it showed, then "Ok".
    void acceptCalculator(std::function<void(TfrmCalculatorTransport&)> look = {}) {
        lists[win::TfrmCalculatorTransport] = [look](Form& f) {
            auto& c = dynamic_cast<TfrmCalculatorTransport&>(f);
            if (look) look(c);
            c.findChild<QPushButton*>("Ok")->click();
            return c.result();
        };
    }
};

TEST_F(TransportTest, CalculatorShowsTheWeightsAndFollowsTheOperatorsEdits) {
    auto& c = form<TfrmCalculatorTransport>();
    TransportCostRequest r;
    r.partener = "CLIENT CAPITALA";
    r.localitate = "Bucuresti";
    r.articole = {"Boxa B1", "Fara greutate", "Boxa B2"};
    lists[win::TfrmCalculatorTransport] = [](Form&) { return int(QDialog::Rejected); };
    EXPECT_FALSE(c.calculateTransport(r).has_value()); // closed without "Ok": nothing handed back

    // the articles in their order, the one without a weight adding nothing
    ASSERT_EQ(c.dsarticole.recordCount(), 3);
    EXPECT_EQ(c.dsarticole.valueAt(1, "articol").asString(), "Fara greutate");
    EXPECT_TRUE(c.dsarticole.valueAt(1, "greutate_bruta").isNull());
    EXPECT_EQ(c.edPartener->text(), "CLIENT CAPITALA");
    EXPECT_EQ(c.edLocalitate->text(), "Bucuresti");
    EXPECT_EQ(c.calcule().totalG, Decimal(1));
    EXPECT_EQ(c.calcule().valG, Decimal(5));
    EXPECT_TRUE(c.cbContColector->isChecked());
    EXPECT_EQ(c.edValTransport->text(), "10");

    // the operator's edits, each summing again
    r.localitate = "Oradea";
    r.articole = {"Cuptor C1"};
    acceptCalculator([](TfrmCalculatorTransport& w) {
        EXPECT_EQ(w.calcule().valTransport, dec("14.7"));
        w.edTotalG->setText("2.5");
        emit w.edTotalG->textEdited("2.5");
        EXPECT_EQ(w.calcule().valG, dec("10.05"));
        EXPECT_EQ(w.calcule().valTransport, dec("15.05"));
        w.edKmSuplimentari->setText("10");
        emit w.edKmSuplimentari->textEdited("10");
        EXPECT_EQ(w.calcule().valKmSuplimentari, Decimal(6));
        EXPECT_EQ(w.calcule().valTransport, dec("21.05"));
        w.cbContColector->click(); // unticked
        EXPECT_EQ(w.calcule().valTransport, dec("16.05"));
        EXPECT_EQ(w.edValTransport->text(), "16.05");
    });
    const std::optional<TransportCost> cost = c.calculateTransport(r);
    ASSERT_TRUE(cost.has_value());
    EXPECT_EQ(cost->articole, QStringList{"Cuptor C1"});
    EXPECT_EQ(cost->valTransport, dec("16.05"));
    // shown again: the proposal again, the collector account ticked
    lists[win::TfrmCalculatorTransport] = [](Form&) { return int(QDialog::Rejected); };
    c.calculateTransport(r);
    EXPECT_TRUE(c.cbContColector->isChecked());
    EXPECT_EQ(c.edKmSuplimentari->text(), "0");
    EXPECT_EQ(c.calcule().valTransport, dec("14.7"));
}

// From the sheet's menu: the selected products, the whole cost on the first
// line of each article (a repeated article gets it twice on its first line,
// its second line keeps its cost), the unselected line untouched.
TEST_F(TransportTest, SheetPostsTheWholeCostOnTheSelectedProducts) {
    const QString nr = newSheet("CLIENT CAPITALA", {"Boxa B1", "Boxa B2", "BOXA B1", "Cuptor C1"});
    auto& w = sheet();
    w.linesGrid().grid().setSelectedRows({0, 2, 3});
    QStringList shown;
    acceptCalculator([&](TfrmCalculatorTransport& c) {
        for (int i = 0; i < c.dsarticole.recordCount(); ++i) shown << c.dsarticole.valueAt(i, "articol").asString();
        EXPECT_EQ(c.edLocalitate->text(), "Bucuresti");
    });
    ASSERT_TRUE(w.runMenuItem("Calculator Transport"));
    EXPECT_EQ(shown, QStringList({"Boxa B1", "BOXA B1", "Cuptor C1"}));
    // 0.4 + 0.4 + 1.2 = 2 kg in Bucharest: 0.7 + 5 + 5
    EXPECT_EQ(costs(nr), QStringList({"1:10.70 @", "2:1.00", "3:1.00", "4:10.70 @"}));
}

TEST_F(TransportTest, WithoutSelectionEveryProductGetsTheSameTotal) {
    const QString nr = newSheet("IONESCU MARIA", {"Boxa B1", "Cuptor C1"});
    auto& w = sheet();
    w.linesGrid().grid().clearSelection();
    acceptCalculator();
    ASSERT_TRUE(w.runMenuItem("Calculator Transport"));
    // 1.6 kg goes to 2 kg in Oradea: 0.7 + 9 + 5, on each line, not shared
    EXPECT_EQ(costs(nr), QStringList({"1:14.70 @", "2:14.70 @"}));
    EXPECT_EQ(w.lines().asDecimal("pret_mon"), dec("14.7")); // the grid shows it
}

TEST_F(TransportTest, CancelledCalculatorWritesNothing) {
    const QString nr = newSheet("IONESCU MARIA", {"Boxa B1", "Cuptor C1"});
    auto& w = sheet();
    lists[win::TfrmCalculatorTransport] = [](Form&) { return int(QDialog::Rejected); };
    ASSERT_TRUE(w.runMenuItem("Calculator Transport"));
    EXPECT_TRUE(modalsShown.contains(win::TfrmCalculatorTransport.className()));
    EXPECT_EQ(costs(nr), QStringList({"1:1.00", "2:1.00"}));
}

} // namespace
