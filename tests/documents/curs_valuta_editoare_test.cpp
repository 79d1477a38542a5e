// The editors' roads that set a client document's currency, over the demo's
// partner DUNA TRADE KFT (default currency EUR) and its EUR rates (5.0937 on
// 11.12.2026, none on 18.12.2026): the partner picks of the delivery note,
// of both invoice editors and of the client order bring the partner's
// currency at the rate of the document's date, and the document is saved so
// (a rate typed over it stays when the partner is picked again); on a day
// without a rate they bring it without one, say so, and the
// database refuses the save naming the document: nothing is saved. The
// currency picks of the export invoice and of the older note (whose partner
// picks leave the currency alone) take the rate the same way, and on a day
// without one keep the currency and rate the document had. Both ledgers end
// the test.
#include "app/families/CardListWindow.h"
#include "app/families/CodeListWindow.h"
#include "documents/DocFixture.h"
#include "delivery/FrmAVZ_C.h"
#include "invoices/FrmClientFacturiExterne.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "masterdata/partners/FrmPartener.h"
#include "orders/FrmCmd_C.h"
#include "support/MoneyLedger.h"
#include "support/PickRoad.h"
#include "support/WindowFixture.h"

using namespace qir;
using namespace qir::test;

namespace {

const QString kFaraCurs = QStringLiteral("Completati cursul valutar al monedei la data documentului!");
const QString kFaraCursFactura = QStringLiteral("Completati cursul monedei facturii la data facturii !");
const QDate kCuCurs(2026, 12, 11);
const QDate kFaraCursZi(2026, 12, 18);

class ForeignCurrencyPicks : public WindowTest<DocDbTest> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ts.profile().gDaNuSchimbarePL = true;
        lists[win::TfrmPartener] = [](Form& f) {
            auto& list = dynamic_cast<TCardListWindow&>(f);
            static_cast<TfrmPartener&>(list).setSearch("DUNA TRADE KFT", "partener");
            list.cauta();
            list.pressOk();
            return f.result();
        };
        lists[win::TfrmMoneda] = [](Form& f) {
            return test::chooseRow("moneda", "EUR", dynamic_cast<TCodeListWindow&>(f).okButton()->text())(f);
        };
    }

public:
    // The editor of class W, shown.
    template <class W>
    TDocEditorWindow& editor() {
        auto& w = form<W>();
        if (!w.isVisible()) w.showForm();
        return w;
    }
};

TEST_F(ForeignCurrencyPicks, APickThatSetsTheCurrencyTakesTheRateOfTheDocumentsDateOrNothingIsSaved) {
    using Open = TDocEditorWindow& (ForeignCurrencyPicks::*)();
    struct Road {
        const char* name;
        const char* tip;
        Open open; // the editor, on which a new document is started
        const char* picker; // "partener": the partner brings the currency; "moneda": the currency list
        QStringList faraCurs; // what the operator is told on a day without a rate
        bool typedNumber; // the number typed (else the database's)
    };
    using F = ForeignCurrencyPicks;
    const std::vector<Road> roads{
        {"nota", "AVZ_C", &F::editor<TfrmAVZ_C_>, "partener", {kFaraCurs}, true},
        {"factura", "FactCI", &F::editor<TfrmClientFacturiInterne_pg>, "partener", {kFaraCurs}, true},
        {"factura veche", "FactCI", &F::editor<TfrmClientFacturiInterne>, "partener", {kFaraCursFactura}, true},
        {"comanda", "Cmd_C", &F::editor<TfrmCmd_C>, "partener", {kFaraCursFactura}, true},
        // the rates window offers a row to type (here closed), then the editor says so
        {"factura externa", "FactCE", &F::editor<TfrmClientFacturiExterne>, "moneda", {kFaraCurs, kFaraCursFactura},
         false},
        {"nota veche", "AVZ_C", &F::editor<TfrmAVZ_C>, "moneda", {kFaraCurs}, false},
    };
    int n = 0;
    for (const Road& r : roads) {
        for (const QDate& data : {kCuCurs, kFaraCursZi}) {
            SCOPED_TRACE(std::string(r.name) + " " + data.toString(Qt::ISODate).toStdString());
            const QString nr = QString("KV%1").arg(++n);
            TDocEditorWindow& w = (this->*r.open)();
            if (auto* o = dynamic_cast<TfrmCmd_C*>(&w)) o->openFrom(QDate(2026, 1, 1));
            w.newDocument();
            Dataset& h = w.header();
            h.setValue("data_doc", data);
            if (r.typedNumber) h.setValue("nr_doc", nr);
            if (QLatin1String(r.picker) == QLatin1String("moneda")) h.setValue("partener", "DUNA TRADE KFT");
            const QString monedaInainte = h.asString("moneda");
            const Value cursInainte = h.value("curs");
            dialogs.messages.clear();
            ASSERT_TRUE(w.runPicker(DocPart::Header, r.picker)) << modalsShown.join(",").toStdString();
            const auto saved = [&] {
                return db()
                    .scalar("select count(*) from doc where tip_doc = :t and data_doc = :d",
                            {{"t", QString(r.tip)}, {"d", data}})
                    .asInt64();
            };
            if (data == kCuCurs) {
                // the partner's currency at the day's rate, saved so
                EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
                EXPECT_EQ(h.asString("moneda"), "EUR");
                EXPECT_EQ(h.value("curs").asDecimal(), Decimal::parse("5.0937"));
                w.saveHeader();
                ASSERT_EQ(h.state(), DsState::Browse);
                EXPECT_EQ(db().scalar("select trim_scale(curs)::text from doc where tip_doc = :t and data_doc = :d "
                                      "and nr_doc = :n",
                                      {{"t", QString(r.tip)}, {"d", data}, {"n", w.key().nrDoc}})
                              .asString(),
                          "5.0937");
                // a rate the operator typed stays when the partner is picked again
                if (QLatin1String(r.picker) == QLatin1String("partener")) {
                    h.edit();
                    h.setValue("curs", Decimal::parse("5.1"));
                    ASSERT_TRUE(w.runPicker(DocPart::Header, r.picker));
                    EXPECT_EQ(h.value("curs").asDecimal(), Decimal::parse("5.1"));
                    w.cancelHeader();
                }
            } else if (QLatin1String(r.picker) == QLatin1String("partener")) {
                // the currency without a rate, the operator told; the save refused naming the document: nothing saved
                EXPECT_EQ(dialogs.messages, r.faraCurs);
                EXPECT_EQ(h.asString("moneda"), "EUR");
                EXPECT_TRUE(h.isNull("curs"));
                try {
                    w.saveHeader();
                    ADD_FAILURE() << "saved without a rate";
                } catch (const DbError& e) {
                    EXPECT_EQ(e.message(), kFaraCurs + QString(" (%1 %2 din 18.12.2026, moneda EUR)").arg(r.tip, nr));
                }
                EXPECT_EQ(saved(), 0);
                w.cancelHeader();
            } else {
                // the currency list: the document keeps its currency and rate, the operator told
                EXPECT_EQ(dialogs.messages, r.faraCurs);
                EXPECT_EQ(h.asString("moneda"), monedaInainte);
                EXPECT_EQ(h.value("curs").asString(), cursInainte.asString());
                w.cancelHeader();
                EXPECT_EQ(saved(), 0);
            }
        }
        destroyAllForms();
    }
    EXPECT_EQ(moneyViolations(db()), QStringList());
}

} // namespace
