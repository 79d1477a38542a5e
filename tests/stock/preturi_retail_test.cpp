// The retail price of an article from a receipt's shelf labels: the
// markup advice and the sale price as tables of cases; "Intrari/ModifPret"
// with its three outcomes (the work point's own price policy, a failed
// look-up counting as one); the window over an article's lots of the last
// twelve months, the prices it writes read back; each against the ledger.
#include "StockFixture.h"
#include "core/Dataset.h"
#include "stock/nir/Labels.h"
#include "stock/nir/PreturiRetail.h"
#include "support/WindowFixture.h"
#include <QLabel>
#include <QLineEdit>

#include "app/door/WindowKeys.h"

using namespace qir;
using namespace qir::test;

namespace {

Decimal d(const char* t) { return Decimal::parse(QString::fromLatin1(t)); }
QString text(const std::optional<Decimal>& v) { return v ? v->toString() : QStringLiteral("-"); }

// Σ left × cost ÷ Σ left to 2 decimals, the shelf price's markup over it, the
// group's preferred markup ± tolerance, halves to even throughout.
TEST(RetailMarkupAdvice, FromTheLotsLeftAndThePriceGroup) {
    using R = RetailMarkupAdvice::Recommendation;
    struct Case {
        const char* what;
        QList<StockEntryBalance> entries;
        const char *shelf, *preferred, *tolerance;
        QString cost, markup;
        R rec;
        std::optional<QString> adaos;
    };
    const QList<Case> cases = {
        {"no entries", {}, "7", "30", "5", "-", "-", R::None, std::nullopt},
        {"stock used up", {{d("5"), d("0")}, {d("6"), d("0")}}, "7", "30", "5", "-", "-", R::None, std::nullopt},
        {"several lots, far from the group's markup",
         {{d("5.00"), d("10")}, {d("6.00"), d("30")}, {d("9"), d("0")}},
         "7.00",
         "30",
         "5",
         "5.75",
         "21.74",
         R::Change,
         "30"},
        {"several lots, within the tolerance",
         {{d("5.00"), d("10")}, {d("6.00"), d("30")}},
         "7.00",
         "20",
         "5",
         "5.75",
         "21.74",
         R::Keep,
         ""},
        {"on the tolerance's edge keeps",
         {{d("5.00"), d("10")}, {d("6.00"), d("30")}},
         "7.00",
         "20",
         "1.74",
         "5.75",
         "21.74",
         R::Keep,
         ""},
        {"below the group's markup", {{d("10"), d("1")}}, "10.50", "10", "2", "10.00", "5.00", R::Change, "10"},
        {"a fractional preferred markup",
         {{d("10"), d("1")}},
         "10.50",
         "12.5",
         "0",
         "10.00",
         "5.00",
         R::Change,
         localNumberText(d("12.5"))},
        {"no preferred markup", {{d("5"), d("2")}}, "6", "0", "5", "5.00", "20.00", R::NoPreferredMarkup, std::nullopt},
        {"zero cost: no markup, no advice",
         {{d("0"), d("5")}, {d("0"), d("1")}},
         "7",
         "30",
         "5",
         "0.00",
         "-",
         R::None,
         std::nullopt},
        {"cost rounds to zero", {{d("0.004"), d("1")}}, "7", "30", "5", "0.00", "-", R::None, std::nullopt},
        // 1.125 → 1.12 and 0.005 → 0.00 (halves up would give 1.13 and 0.01)
        {"cost: half to even",
         {{d("1.12"), d("1")}, {d("1.13"), d("1")}},
         "1.12",
         "30",
         "5",
         "1.12",
         "0.00",
         R::Change,
         "30"},
        {"markup: half to even", {{d("2"), d("1")}}, "2.0001", "30", "5", "2.00", "0.00", R::Change, "30"},
        {"a shelf price under the cost", {{d("4"), d("3")}}, "3", "10", "5", "4.00", "-25.00", R::Change, "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RetailMarkupAdvice a = adviseRetailMarkup(c.entries, d(c.shelf), d(c.preferred), d(c.tolerance));
        EXPECT_EQ(text(a.averageCost), c.cost);
        EXPECT_EQ(text(a.averageMarkup), c.markup);
        EXPECT_EQ(a.recommendation, c.rec);
        EXPECT_EQ(adviceMarkupText(a).value_or("<none>"), c.adaos.value_or("<none>"));
    }
    RetailMarkupAdvice change;
    change.recommendation = R::Change;
    change.recommendedMarkup = d("30.000000");
    EXPECT_EQ(adviceCaption(change), "Se recomanda modificarea adaosului cu 30%");
}

TEST(RetailSalePrice, CostToFourDecimalsMarkupToTwoPriceToTwo) {
    const struct {
        const char *cost, *markup, *price;
    } cases[] = {
        {"6.00", "30", "7.80"},    {"6.00005", "30", "7.80"}, // the cost: 6.0000 (half to even)
        {"6.00015", "30", "7.80"}, // 6.0002 × 1.3 = 7.80026
        {"1", "12.345", "1.12"}, // the markup: 12.34 (half to even)
        {"1", "12.355", "1.12"}, // 12.36 → 1.1236
        {"1.25", "-10", "1.12"}, // 1.125 → 1.12
        {"1.35", "-10", "1.22"}, // 1.215 → 1.22
        {"0", "30", "0.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(retailSalePrice(d(c.cost), d(c.markup)).toString(), c.price) << c.cost << " + " << c.markup;
}

TEST(ModifPret, OwnPolicyOfTheWorkPointThenTheRight) {
    const struct {
        const char* pl;
        std::optional<bool> own;
        bool right;
        ModifPretOutcome out;
    } cases[] = {
        {"MAGAZIN", true, true, ModifPretOutcome::OwnPricePolicy},
        {"MAGAZIN", true, false, ModifPretOutcome::OwnPricePolicy},
        {"MAGAZIN", std::nullopt, true, ModifPretOutcome::OwnPricePolicy}, // failed look-up
        {"MAGAZIN", false, true, ModifPretOutcome::OpenWindow},
        {"MAGAZIN", false, false, ModifPretOutcome::NoRight},
        {"SEDIUL CENTRAL", true, true, ModifPretOutcome::OpenWindow},
        {"SEDIUL CENTRAL", std::nullopt, false, ModifPretOutcome::NoRight},
    };
    for (const auto& c : cases) EXPECT_EQ(modifPretOutcome(QString::fromLatin1(c.pl), c.own, c.right), c.out) << c.pl;
}

class PreturiRetailTest : public WindowTest<StockTest> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ts.profile().gDaNuAccesLaPoliticaPret = true;
        db().execScript(
            // the lots are dated from today back: the accounting period stays open
            "update aplicatie set data_co = null where aplicatie = 'Contabilitate';"
            "insert into gr_articol_pret (gr_articol_pret, proc_abatere_pret_raft, proc_adaos_preferat) "
            "values ('G30', 5, 30);"
            "update articol set gr_articol_pret = 'G30', pret_vanz_lei = 7, emitent = null where articol = 'A';"
            "update articol set pret_vanz_lei = 4 where articol = 'B';"
            "insert into eu_punct_lucru (eu_punct_lucru, da_nu_pret_pe_punct_lucru) values "
            "('PL PROPRIU', true), ('PL COMUN', false), ('PL FARA VALOARE', false);"
            "update eu_punct_lucru set da_nu_pret_pe_punct_lucru = true where eu_punct_lucru = 'SEDIUL CENTRAL';");
        const QDate today = QDate::currentDate();
        // A: 10 left at 5.00 and 30 at 6.00; the oldest lots (one older than
        // twelve months, one of the period) taken whole
        receipt(today.addMonths(-13), "PR0", "S1", {{"A", "100", "1.00"}});
        receipt(today.addDays(-50), "PR3", "S1", {{"A", "4", "50.00"}});
        receipt(today.addDays(-40), "PR1", "S1", {{"A", "10", "5.00"}});
        receipt(today.addDays(-20), "PR2", "S1", {{"A", "30", "6.00"}});
        const DocumentKey bc = doc("BC", today.addDays(-5), "PRB", "S1", {{"A", "104", "0"}});
        EXPECT_FALSE(scad(bc));
        // the receipt the labels are printed for: A at cost 6 with a shelf price of 7 on its line
        labelsOf = doc("NIR", today.addDays(-1), "PRL", "S1", {{"A", "2", "6.00"}, {"B", "1", "3.00"}});
        db().execCommand("update doc_poz set adaos = 7 where nr_doc = 'PRL' and articol = 'A'");
    }
    TfrmNIRListareCod_bare& labels(const QString& workPoint) {
        auto& l = form<TfrmNIRListareCod_bare>();
        l.setReceipt(labelsOf, workPoint);
        l.showForm();
        EXPECT_TRUE(l.dsCbNir().locate("articol", Value("A")));
        return l;
    }
    QString price(const char* art) {
        return scalar("select pret_vanz_lei::numeric(12,2) || ' ' || coalesce(emitent, '-') from articol "
                      "where articol = :a",
                      {{"a", art}});
    }
    DocumentKey labelsOf;
};

// Each work point's outcome: its own policy (also when it cannot be looked
// up), the head office, an empty value, the operator's right.
TEST_F(PreturiRetailTest, ModifPretOutcomes) {
    db().execScript("alter table eu_punct_lucru alter column da_nu_pret_pe_punct_lucru drop not null;"
                    "update eu_punct_lucru set da_nu_pret_pe_punct_lucru = null "
                    "where eu_punct_lucru = 'PL FARA VALOARE';");
    const struct {
        const char* pl;
        bool right;
        ModifPretOutcome out;
    } cases[] = {
        {"PL PROPRIU", true, ModifPretOutcome::OwnPricePolicy},
        {"PL NECUNOSCUT", true, ModifPretOutcome::OwnPricePolicy},
        {"SEDIUL CENTRAL", true, ModifPretOutcome::OpenWindow},
        {"PL COMUN", true, ModifPretOutcome::OpenWindow},
        {"PL FARA VALOARE", true, ModifPretOutcome::OpenWindow},
        {"PL COMUN", false, ModifPretOutcome::NoRight},
        {"SEDIUL CENTRAL", false, ModifPretOutcome::NoRight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pl);
        ts.profile().gDaNuAccesLaPoliticaPret = c.right;
        dialogs.messages.clear();
        modalsShown.clear();
        EXPECT_EQ(labels(c.pl).modifPret(), c.out);
        const QStringList expected = c.out == ModifPretOutcome::OwnPricePolicy ? QStringList{kTextPoliticaPunctLucru}
                                     : c.out == ModifPretOutcome::NoRight      ? QStringList{kTextFaraDrepturiPolitica}
                                                                               : QStringList{};
        EXPECT_EQ(dialogs.messages, expected);
        EXPECT_EQ(modalsShown, c.out == ModifPretOutcome::OpenWindow
                                   ? QStringList{win::TfrmNir_PreturiRetail.className()}
                                   : QStringList{});
    }
    // a look-up that fails counts as the work point's own policy
    db().execCommand("alter table eu_punct_lucru rename column da_nu_pret_pe_punct_lucru to pret_propriu");
    ts.profile().gDaNuAccesLaPoliticaPret = true;
    dialogs.messages.clear();
    EXPECT_EQ(labels("PL COMUN").modifPret(), ModifPretOutcome::OwnPricePolicy);
    EXPECT_EQ(dialogs.messages, QStringList{kTextPoliticaPunctLucru});
    db().execCommand("alter table eu_punct_lucru rename column pret_propriu to da_nu_pret_pe_punct_lucru");
    EXPECT_EQ(price("A"), "7.00 -"); // nothing written
    EXPECT_TRUE(ledgerViolations().isEmpty());
}

// The window over A from the label list: the lots left of the last twelve
// months give 5.75 and 21.74 %, the group recommends 30 %; "Aplica" on the
// 6.00 lot writes 7.80 with the operator, Enter in "Adaos" prices the
// receipt line's cost, "Modifica Pret" the typed price; a markup that is not
// a number writes nothing. The label list is refreshed after a save.
TEST_F(PreturiRetailTest, WindowAdvisesAndWritesTheSalePrice) {
    QStringList seen;
    lists[win::TfrmNir_PreturiRetail] = [&](Form& f) {
        auto& w = static_cast<TfrmNir_PreturiRetail&>(f);
        Dataset& in = w.dsIntrari();
        QStringList lots;
        for (int i = 0; i < in.recordCount(); ++i)
            lots << in.valueAt(i, "nr_doc").asString() + ":" +
                        in.valueAt(i, "pret").asDecimal().normalized().toString() + "x" +
                        in.valueAt(i, "cant_sold").asDecimal().normalized().toString();
        seen << lots.join(",");
        seen << w.adaosMediuBox()->text() << w.recommendationLabel()->text() << w.adaosBox()->text()
             << w.priceBox()->text();
        EXPECT_TRUE(w.periodLabel()->text().startsWith("INTRARI in perioada "));

        EXPECT_TRUE(in.locate("nr_doc", Value("PR2")));
        w.aplica();
        seen << price("A");
        db().execCommand("update articol set emitent = null where articol = 'A'");
        w.adaosBox()->setText("10");
        w.aplicaAdaosPeLinie();
        seen << price("A");
        w.adaosBox()->setText("zece");
        EXPECT_THROW(w.aplicaAdaosPeLinie(), UserError);
        EXPECT_THROW(w.aplica(), UserError);
        w.priceBox()->setText(localNumberText(d("8.15")));
        w.modificaPret();
        seen << price("A") << w.priceBox()->text();
        return int(QDialog::Accepted);
    };
    TfrmNIRListareCod_bare& l = labels("SEDIUL CENTRAL");
    EXPECT_EQ(l.modifPret(), ModifPretOutcome::OpenWindow);
    const QStringList expected = {
        "PRL:6x0,PR2:6x30,PR1:5x10,PR3:50x0", // newest first; the consumption voucher is not an entry
        localNumberText(d("21.74")),
        "Se recomanda modificarea adaosului cu 30%",
        "30",
        "7",
        "7.80 QIR",
        "6.60 -", // the markup over the receipt line's cost; the operator is not written
        "8.15 QIR",
        localNumberText(d("8.15")),
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(dialogs.firstMessage(),
              "Se va aplica adaosul la pretul de intrare selectat in gridul de intrari: " + localNumberText(d("6")));
    ASSERT_TRUE(l.dsCbNir().locate("articol", Value("A"))); // the list shows the current article again

    // B has no shelf price on its line: the list shows the new sale price once refreshed
    lists[win::TfrmNir_PreturiRetail] = [&](Form& f) {
        auto& w = static_cast<TfrmNir_PreturiRetail&>(f);
        EXPECT_EQ(w.adaosMediuBox()->text(), ""); // no lot of B left
        EXPECT_EQ(w.recommendationLabel()->text(), "");
        w.priceBox()->setText("4.5");
        w.modificaPret();
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(l.dsCbNir().locate("articol", Value("B")));
    l.modifPret();
    EXPECT_EQ(l.dsCbNir().value("articol").asString(), "B");
    EXPECT_EQ(l.dsCbNir().value("pret_raft").asDecimal().normalized().toString(), "4.5");
    EXPECT_EQ(price("B"), "4.50 QIR");
    EXPECT_TRUE(ledgerViolations().isEmpty());
}

} // namespace
