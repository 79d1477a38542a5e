// Every entry of the menu and every command of both delivery-note editors,
// run on the demo's note with the operator closing whatever it asks: none
// says that a window it needs is not available. The services the entries
// call are pointed at a closed port of 127.0.0.1. The test ends with the
// ledger check (the entries discharge and cancel the note).
#include "delivery/AvzFixture.h"
#include <QNetworkProxy>

using namespace qir;
using namespace qir::test;

namespace {

class AvzMeniuriTest : public AvzTest {
protected:
    void SetUp() override {
        AvzTest::SetUp();
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", 9));
        ts.profile().gJasProtocol = "http";
        ts.profile().gJasIp = "127.0.0.1:9";
        db().execCommand("update firma_servicii_web set adresa_ip = '127.0.0.1:9', protocol_transmisie = 'http'");
    }
    void TearDown() override {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        AvzTest::TearDown();
    }
    DocumentKey demoNote() {
        const Result r = db().exec("select data_doc, nr_doc from doc where tip_doc = 'AVZ_C' and emitent = 'QIR' "
                                   "order by data_doc, nr_doc limit 1");
        if (r.rowCount() == 0) return {};
        return {r.value(0, 0).asDate(), "AVZ_C", r.value(0, 1).asString()};
    }
    // Runs every entry of the editor T on the note, each on a freshly opened
    // editor; answers the entries whose messages say a window is missing.
    template <class T>
    QStringList missingWindows(const DocumentKey& k, int& entries) {
        QStringList out;
        QStringList captions[2];
        {
            auto& w = editor<T>();
            w.show(k, OpenMode::Modeless);
            captions[0] = w.menuCaptions();
            captions[1] = w.commandCaptions();
        }
        for (int kind = 0; kind < 2; ++kind) {
            for (const QString& caption : captions[kind]) {
                destroyAllForms();
                dialogs.messages.clear();
                dialogs.errors.clear();
                auto& w = editor<T>();
                w.show(k, OpenMode::Modeless);
                ++entries;
                runGuarded([&] { kind == 0 ? w.runMenuItem(caption) : w.runCommand(caption); });
                for (const QString& m : dialogs.messages + dialogs.errors)
                    if (m.contains("nu este disponibil", Qt::CaseInsensitive)) out << caption + ": " + m;
            }
        }
        destroyAllForms();
        return out;
    }
};

TEST_F(AvzMeniuriTest, EveryEntryOfBothEditorsFindsItsWindows) {
    const DocumentKey k = demoNote();
    ASSERT_FALSE(k.nrDoc.isEmpty());
    int entries = 0;
    EXPECT_EQ(missingWindows<TfrmAVZ_C_>(k, entries), QStringList());
    const int newer = entries;
    EXPECT_GT(newer, 30);
    EXPECT_EQ(missingWindows<TfrmAVZ_C>(k, entries), QStringList());
    EXPECT_GT(entries - newer, 15);
}

TEST_F(AvzMeniuriTest, TheStockViewsOfTheNote) {
    receipt("R1", "S1", "A", "10", "12", "L1");
    receipt("R2", "S2", "A", "4", "14", "L2");
    note("N1", "Client Avz", {"A:3"});
    db().execCommand("update doc set magazie_dest = 'S2' where nr_doc = 'N1'");
    TfrmAVZ_C_& w = open("N1");
    // the current line's article in the destination warehouse
    ASSERT_TRUE(w.runMenuItem("Stoc Curent"));
    Form& stoc = windowOf(win::TfrmQZ_Stoc_Curent);
    ASSERT_TRUE(stoc.isVisible());
    bool shown = false;
    for (Dataset* ds : stoc.findChildren<Dataset*>())
        if (ds->params().contains("pMagazie"))
            shown = ds->param("pMagazie").asString() == "S2" && ds->param("pArticol").asString() == "A";
    EXPECT_TRUE(shown);
    // what the note asks against the stock of its warehouse: a modal list
    modalsShown.clear();
    ASSERT_TRUE(w.runCommand("OfertaStoc"));
    EXPECT_EQ(modalsShown.value(0), "TfrmOfertaStoc");
    modalsShown.clear();
    ASSERT_TRUE(w.runCommand("Verif cu Terminale Mobile"));
    EXPECT_EQ(modalsShown.value(0), "TfrmVerifStocTerminaleMobile");
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
}

// "Fisa Titlu": the stock sheet of the current line's article in the note's
// warehouse; "NIR" without a receipt made from the note says so.
TEST_F(AvzMeniuriTest, TheStockSheetAndTheReceiptOfTheNote) {
    receipt("R1", "S1", "A", "10", "12", "L1");
    note("N1", "Client Avz", {"A:3"});
    db().execCommand("update doc set magazie_dest = 'S2' where nr_doc = 'N1'");
    TfrmAVZ_C_& w = open("N1");
    ASSERT_TRUE(w.runMenuItem("Fisa Titlu"));
    Form& fisa = windowOf(win::TfrmQZFisa_mag);
    ASSERT_TRUE(fisa.isVisible());
    bool shown = false;
    for (Dataset* ds : fisa.findChildren<Dataset*>())
        if (ds->params().contains("particol"))
            shown = ds->param("pmagazie").asString() == "S2" && ds->param("particol").asString() == "A";
    EXPECT_TRUE(shown);
    dialogs.messages.clear();
    ASSERT_TRUE(w.runMenuItem("NIR"));
    EXPECT_EQ(dialogs.messages, QStringList{"Nu exista NIR asociat acestui aviz"});
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
}

} // namespace
