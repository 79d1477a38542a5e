// Beside the consignment notes: the postal-code search of the DPD window
// against a fake address service on 127.0.0.1 (escaping, order, a second
// search, a malformed answer and a refusal), the small lists the courier
// windows pick from, and the gross weights of a document's stockable lines
// opened from the client invoice, delivery-note and client-order editors.
// The tests over documents end with the ledger check.
#include "app/families/CodeListWindow.h"
#include "app/families/DocEditorWindow.h"
#include "app/door/WindowContracts.h"
#include "core/Result.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "documents/DocFixture.h"
#include "integrations/courier/AwbLists.h"
#include "integrations/courier/AwbWindows.h"
#include "integrations/courier/FrmGreutatePoz.h"
#include "integrations/courier/PostalCodes.h"
#include "support/FakeHttpsServer.h"
#include "support/PickRoad.h"
#include "support/WindowFixture.h"
#include <QLineEdit>
#include <QNetworkProxy>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace qir;
using qir::test::FakeHttpsServer;

namespace {

class AwbListsTest : public qir::test::WindowTest<qir::test::LedgerDbTest> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    }
    // The locality / street of the DPD window, then its "..." of CodPostal (the
    // address box holds more than the street and is not searched by).
    void searchPostalCode(const QString& localitate, const QString& strada) {
        auto& w = form<TfrmAWB_DPD_Trimite>();
        w.setText("Localitate", localitate);
        w.setText("Strada", strada);
        w.setText("Adresa", "ap. 2");
        auto& c = form<TfrmCautaCodPostalOPENAPI>();
        c.search().http().setAddress(server.address());
        c.search().http().addCaCertificates(FakeHttpsServer::trusted());
        ASSERT_TRUE(w.runPicker("CodPostal"));
    }
    QStringList listed() {
        QStringList out;
        Dataset& d = form<TfrmCautaCodPostalOPENAPI>().dxMemDataCodPostal;
        for (int i = 0; i < d.recordCount(); ++i)
            out << d.valueAt(i, "cod_postal").asString() + " " + d.valueAt(i, "localitate").asString() + " " +
                       d.valueAt(i, "adresa").asString();
        return out;
    }
    FakeHttpsServer server;
};

TEST_F(AwbListsTest, PostalCodeSearchEscapesSortsAndHandsTheChosenCodeOver) {
    auto& w = form<TfrmAWB_DPD_Trimite>();
    // nothing to search by: refused, nothing asked
    searchPostalCode("", "");
    EXPECT_EQ(dialogs.messages, QStringList({"Trebuie sa completati Localitate sau Strada!"}));
    EXPECT_TRUE(server.requests.isEmpty());

    server.answer = [](const FakeHttpsServer::Request&) {
        return FakeHttpsServer::Reply{
            200, "application/json",
            R"([{"zip":"400620","county":"Cluj","location":"Cluj-Napoca","description":"Strada Fabricii 7-21"},)"
            R"({"zip":"400001","county":"Cluj","location":"Apahida","description":"Strada Fabricii"},)"
            R"({"zip":"400600","county":"Cluj","location":"Cluj-Napoca","description":"Strada Fabricii 1-5"}])"};
    };
    lists[win::TfrmCautaCodPostalOPENAPI] = [](Form& f) {
        auto& c = dynamic_cast<TfrmCautaCodPostalOPENAPI&>(f);
        c.dxMemDataCodPostal.moveTo(2);
        return int(QDialog::Accepted);
    };
    searchPostalCode("Cluj-Napoca", "Fabricii & Co");
    ASSERT_EQ(server.requests.size(), 1);
    const QString path = server.requests[0].path;
    EXPECT_TRUE(path.startsWith("/api/addresses.json?description=Fabricii%20%26%20Co&location=Cluj-Napoca&county="))
        << path.toStdString();
    const QUrlQuery q(QUrl(path).query());
    EXPECT_EQ(q.queryItemValue("description", QUrl::FullyDecoded), "Fabricii & Co"); // one key, not split
    EXPECT_EQ(q.queryItems().size(), 3);
    // by locality, then address
    EXPECT_EQ(listed(), QStringList({"400001 Apahida Strada Fabricii", "400600 Cluj-Napoca Strada Fabricii 1-5",
                                     "400620 Cluj-Napoca Strada Fabricii 7-21"}));
    EXPECT_EQ(w.text("CodPostal"), "400620");

    // a second search replaces the rows; leaving the list without "Ok" changes nothing
    server.answer = [](const FakeHttpsServer::Request&) {
        return FakeHttpsServer::Reply{
            200, "application/json",
            R"([{"zip":"500001","county":"Brasov","location":"Brasov","description":"Str. X"}])"};
    };
    lists[win::TfrmCautaCodPostalOPENAPI] = [](Form&) { return int(QDialog::Rejected); };
    searchPostalCode("Brasov", "");
    EXPECT_EQ(listed(), QStringList({"500001 Brasov Str. X"}));
    EXPECT_EQ(w.text("CodPostal"), "400620");
}

TEST_F(AwbListsTest, PostalCodeSearchFailuresAreShownAndLeaveTheListEmpty) {
    const struct {
        const char* name;
        FakeHttpsServer::Reply reply;
        const char* message; // part of the text shown
    } cases[] = {
        {"not a list", {200, "text/html", "<html>pagina</html>"}, "nu este o lista de adrese"},
        {"an object", {200, "application/json", R"({"error":"limita"})"}, "nu este o lista de adrese"},
        {"refused", {500, "text/plain", "eroare interna"}, "eroarea HTTP 500"},
    };
    for (const auto& c : cases) {
        auto& w = form<TfrmAWB_DPD_Trimite>();
        w.setText("CodPostal", "999999");
        server.answer = [&c](const FakeHttpsServer::Request&) { return c.reply; };
        dialogs.messages.clear();
        modalsShown.clear();
        searchPostalCode("Cluj-Napoca", "Fabricii");
        ASSERT_EQ(dialogs.messages.size(), 1) << c.name;
        EXPECT_TRUE(dialogs.messageAt(0).contains(QString::fromLatin1(c.message)))
            << c.name << ": " << dialogs.messageAt(0).toStdString();
        EXPECT_FALSE(modalsShown.contains(win::TfrmCautaCodPostalOPENAPI.className())) << c.name;
        EXPECT_TRUE(listed().isEmpty()) << c.name;
        EXPECT_EQ(w.text("CodPostal"), "999999") << c.name;
    }
}

// The Fan Courier window's lists: the service type brings the default bank
// account for "Cont Colector" and empties it otherwise (also when the list is
// left without "Ok"); the payer; the remarks appended; the locality with its
// county. The DPD window's parcel types are DPD's, and a new one is DPD's.
TEST_F(AwbListsTest, CourierWindowsPickFromTheirLists) {
    db().execCommand("insert into fc_observatii values ('Fragil'), ('A se suna inainte'), ('Livrare sambata') on "
                     "conflict do nothing");
    auto& fan = form<TfrmAWB_FanCourier_Trimite>();
    const auto choose = [](const QString& field, const QString& value) {
        return test::chooseRow(field, value); // the row clicked, the list's own "Ok"
    };
    lists[win::Tfrmfc_tip_serviciu] = choose("tip_serviciu", "Cont Colector");
    ASSERT_TRUE(fan.runPicker("Tip serviciu"));
    EXPECT_EQ(fan.text("Tip serviciu"), "Cont Colector");
    EXPECT_EQ(fan.text("Banca"), "Banca Transilvania");
    EXPECT_EQ(fan.text("IBAN"), "RO89BTRL01301202A12345XX");
    fan.setText("Tip serviciu", "Standard");
    lists[win::Tfrmfc_tip_serviciu] = [](Form&) { return int(QDialog::Rejected); };
    ASSERT_TRUE(fan.runPicker("Tip serviciu"));
    EXPECT_EQ(fan.text("Banca"), "");
    EXPECT_EQ(fan.text("IBAN"), "");

    lists[win::Tfrmfc_tip_plata] = choose("tip_plata", "Destinatar");
    ASSERT_TRUE(fan.runPicker("Plata transport ramburs"));
    EXPECT_EQ(fan.text("Plata transport ramburs"), "Destinatar");

    fan.setText("Observatii", "FactCI nr.7");
    lists[win::Tfrmfc_observatii] = [](Form& f) {
        auto& l = dynamic_cast<Tfrmfc_observatii&>(f);
        QList<int> rows;
        for (int i = 0; i < l.ds().recordCount(); ++i)
            if (l.ds().valueAt(i, "observatie").asString() != "A se suna inainte") rows << i;
        l.grid().setSelectedRows(rows);
        EXPECT_TRUE(test::pressListOk(f)); // the list's own "Ok"
        return f.result();
    };
    ASSERT_TRUE(fan.runPicker("Observatii"));
    EXPECT_EQ(fan.text("Observatii"), "FactCI nr.7;Fragil;Livrare sambata");

    lists[win::Tfrmlocalitate_judet_tara] = choose("localitate", "Timisoara");
    ASSERT_TRUE(fan.runPicker("Judet"));
    EXPECT_EQ(fan.text("Localitate"), "Timisoara");
    EXPECT_EQ(fan.text("Judet"), "Timis");
    EXPECT_FALSE(fan.runPicker("Telefon")); // no list behind it

    auto& dpd = form<TfrmAWB_DPD_Trimite>();
    db().execCommand("insert into tip_awb (firma_curier, tip_awb, den_tip_awb) values ('Fan Courier', 'FX', 'doar "
                     "Fan') on conflict do nothing");
    QStringList offered;
    lists[win::TfrmTip_AWB] = [&offered](Form& f) {
        auto& l = dynamic_cast<TfrmTip_AWB&>(f);
        for (int i = 0; i < l.ds().recordCount(); ++i) offered << l.ds().valueAt(i, "tip_awb").asString();
        l.ds().append(); // a new type typed in place belongs to DPD
        l.ds().setValue("tip_awb", "ZZ");
        l.ds().setValue("den_tip_awb", "Palet");
        l.ds().post();
        EXPECT_TRUE(test::pressListOk(f)); // the new row chosen with the list's own "Ok"
        return f.result();
    };
    ASSERT_TRUE(dpd.runPicker("TipColete"));
    EXPECT_FALSE(offered.isEmpty());
    EXPECT_FALSE(offered.contains("FX"));
    EXPECT_EQ(dpd.text("TipColete"), "ZZ");
    EXPECT_EQ(db().scalar("select firma_curier from tip_awb where tip_awb = 'ZZ'").asString(), "DPD");
}

// The weights of the stockable lines, from the editors' "GreutatiArticole".
TEST_F(AwbListsTest, LineWeightsOfTheStockableLinesWithTheirTotal) {
    db().execScript(
        "insert into articol (articol, um, greutate_bruta, da_nu_stocabil) values ('Cutie C1', 'BUC', 1.25, true), "
        "('Fara G', 'BUC', null, true), ('Transport T', 'BUC', 9, false) on conflict do nothing;"
        "insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel) values "
        "('2026-12-04', 'FactCI', 'G1', qir_emitent(), 'IONESCU MARIA', 'Lei', 1, 'Intern');"
        "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values "
        "('2026-12-04', 'FactCI', 'G1', 1, 'Cutie C1', 'BUC', 3, 10, 21), "
        "('2026-12-04', 'FactCI', 'G1', 2, 'Transport T', 'BUC', 1, 50, 21), "
        "('2026-12-04', 'FactCI', 'G1', 3, 'Fara G', 'BUC', 2, 5, 21);"
        "insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel) values "
        "('2026-12-04', 'FactCI', 'G2', qir_emitent(), 'IONESCU MARIA', 'Lei', 1, 'Intern');");
    for (AnyWindowKey editor :
         {AnyWindowKey(win::TfrmAVZ_C), AnyWindowKey(win::TfrmCmd_C), AnyWindowKey(win::TfrmClientFacturiInterne_pg)})
        EXPECT_TRUE(dynamic_cast<TDocEditorWindow&>(windowOf(editor)).commandCaptions().contains("GreutatiArticole"))
            << editor.name;

    QStringList rows;
    Value footer;
    lists[win::TfrmGreutatePoz] = [&](Form& f) {
        auto& g = dynamic_cast<TfrmGreutatePoz&>(f);
        rows.clear();
        for (int i = 0; i < g.dsGreutate.recordCount(); ++i)
            rows << g.dsGreutate.valueAt(i, "articol").asString() + " " +
                        (g.dsGreutate.valueAt(i, "greutate_bruta_totala").isNull()
                             ? QString("-")
                             : g.dsGreutate.valueAt(i, "greutate_bruta_totala").asDecimal().normalized().toString());
        footer = g.gridWidget().grid().footerValue(0);
        return int(QDialog::Accepted);
    };
    contractOf<DocumentEditorWindow>(win::TfrmClientFacturiInterne_pg)
        .show({QDate(2026, 12, 4), "FactCI", "G1"}, OpenMode::Modeless);
    auto& fci = dynamic_cast<TDocEditorWindow&>(windowOf(win::TfrmClientFacturiInterne_pg));
    ASSERT_TRUE(fci.runCommand("GreutatiArticole"));
    EXPECT_EQ(rows, QStringList({"Cutie C1 3.75", "Fara G -"})); // the service line is not listed
    EXPECT_EQ(footer.asDecimal(), Decimal::parse("3.75"));

    // a document without stockable lines: nothing listed, a zero total
    contractOf<DocumentEditorWindow>(win::TfrmClientFacturiInterne_pg)
        .show({QDate(2026, 12, 4), "FactCI", "G2"}, OpenMode::Modeless);
    ASSERT_TRUE(fci.runCommand("GreutatiArticole"));
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_TRUE(footer.isNull() || footer.asDecimal().isZero());
}

} // namespace
