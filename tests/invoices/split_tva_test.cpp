// The invoice editor's split-VAT entries: the VAT register (a fake on
// 127.0.0.1) is asked for the own company's split-VAT status and start date,
// then the view window distributes the invoice's payments from that date.
#include "app/families/CodeListWindow.h"
#include "documents/DocFixture.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "support/FakeDialogs.h"
#include "support/FakeHttpsServer.h"
#include "support/TestSession.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>

using namespace qir;
using namespace qir::test;

namespace {

// The three values are put in by one arg() call, so a percent sign inside the message is not taken
// for a placeholder. %3 stands without quotes because statusSplitTVA has to be a JSON boolean,
// while the dates are strings and an empty start stays "". The cui is the same number the test
// later expects in the request.
QByteArray registerAnswer(const char* message, bool split, const char* start) {
    return QStringLiteral(R"({"cod":200,"message":"%1","found":[{"cui":25436871,"data":"2030-06-01",)"
                          R"("denumire":"RIVIZUVOZ SERVICE SRL","adresa":"BRASOV","scpTVA":true,)"
                          R"("statusTvaIncasare":false,"statusInactivi":false,)"
                          R"("dataInceputSplitTVA":"%2","dataAnulareSplitTVA":"","statusSplitTVA":%3}]})")
        .arg(QLatin1String(message), QLatin1String(start), split ? QStringLiteral("true") : QStringLiteral("false"))
        .toUtf8();
}

class SplitTvaEntryTest : public DocDbTest {
protected:
    TestSession ts;
    FakeDialogs dialogs;
    FakeHttpsServer anaf;
    // Unsets the variables when the fixture is destroyed, so a test that fails halfway does not
    // leave its fake server's address to the next one in the process. A variable newly set in
    // SetUp has to be added to this list too.
    struct Env {
        QList<QByteArray> names;
        ~Env() {
            for (const QByteArray& n : names) qunsetenv(n.constData());
        }
    } env{{"QIR_ANAF_URL", "QIR_WEB_CA_FILE"}};

    // The base SetUp comes first because settings() and db() are used below.
    void SetUp() override {
        DocDbTest::SetUp();
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        qputenv("QIR_ANAF_URL", anaf.address("/api/PlatitorTvaRest/v9/tva").toUtf8());
        qputenv("QIR_WEB_CA_FILE", FakeReportServer::fixturePath("fake_report_server.crt").toUtf8());
        ts.session.configureAll(settings());
        // The same issuer as F1 has in the script below.
        ts.profile().gEmitent = "QIR";
        // F1 of 2030-05-01: 1000 at 21 % and 500 at 11 %; paid 300 on 05-10 and 1000 on 05-20
        db().execScript(R"(
            insert into doc (data_doc, tip_doc, nr_doc, emitent, moneda, curs)
              values ('2030-05-01', 'FactCI', 'F1', 'QIR', 'Lei', 1);
            insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values
              ('2030-05-01', 'FactCI', 'F1', 'A', 'BUC', 1, 1000, 21),
              ('2030-05-01', 'FactCI', 'F1', 'B', 'BUC', 2, 250, 11);
            insert into doc (data_doc, tip_doc, nr_doc, val_mon) values
              ('2030-05-10', 'Ch_INC', 'P1', 300), ('2030-05-20', 'Ch_INC', 'P2', 1000);
            insert into doc_fin (data_doc_com, tip_doc_com, nr_doc_com, data_doc_fin, tip_doc_fin, nr_doc_fin, val_fin, val_com)
              values ('2030-05-01', 'FactCI', 'F1', '2030-05-10', 'Ch_INC', 'P1', 300, 300),
                     ('2030-05-01', 'FactCI', 'F1', '2030-05-20', 'Ch_INC', 'P2', 1000, 1000);
        )");
    }
    // The windows go before the base class tears down, while the session, the dialogs and the fake
    // server, which are members of the fixture, still exist.
    void TearDown() override {
        destroyAllForms();
        DocDbTest::TearDown();
    }
    // The key is F1's date, type and number, as SetUp inserts them. Modeless lets show() return,
    // so the test can go on to run menu entries on the window.
    TfrmClientFacturiInterne_pg& open() {
        auto& w = form<TfrmClientFacturiInterne_pg>();
        w.show({QDate(2030, 5, 1), "FactCI", "F1"}, OpenMode::Modeless);
        return w;
    }
    // Gives the field's text row by row in the dataset's own order, so the comparison also checks
    // the sorting and the number of decimals: "263.4500" and "263.45" would differ.
    static QStringList shown(TCodeListWindow& l, const QString& field) {
        QStringList out;
        Dataset& d = l.ds();
        for (int i = 0; i < d.recordCount(); ++i) out << d.valueAt(i, field).asString();
        return out;
    }
};

TEST_F(SplitTvaEntryTest, TheRegisterDecidesWhetherAndFromWhenThePaymentsAreSplit) {
    struct Case {
        const char* name;
        QByteArray contentType, answer;
        const char* entry;
        // A case without a view leaves the key empty; its null name sends the loop to the branch
        // that expects a message.
        AnyWindowKey window; // the view shown, or nothing
        QString field;
        QStringList values; // the view's rows (by VAT rate, highest first)
        QString message; // the operator's message otherwise
    };
    // Worked for the 21 % rate. With both payments, the 300 gives it 300 x 1210 / 1765 = 205.67,
    // or 169.98 without VAT. That leaves 1004.33 of 1465, so the 1000 gives it 685.55, or 566.57
    // without VAT, and 1000 - 169.98 - 566.57 = 263.45 remains. From 05-15 the payment of 05-10
    // drops out: the 1000 is shared 1210 to 555, again 566.57 without VAT, and 433.43 remains.
    const QList<Case> cases = {
        // 1765 to pay (1210 at 21 %, 555 at 11 %): each payment shared by what is left per rate
        {"split since the invoice: both payments count",
         "application/json",
         registerAnswer("SUCCESS", true, "2030-05-01"),
         "Rest Incasari Split TVA",
         win::TfrmSplitTVA,
         "rest_plata_baza",
         {"263.4500", "131.7300"},
         {}},
        {"split since 05-15: only the second payment",
         "application/json",
         registerAnswer("SUCCESS", true, "2030-05-15"),
         "Rest Incasari Split TVA",
         win::TfrmSplitTVA,
         "rest_plata_baza",
         {"433.4300", "216.7100"},
         {}},
        {"the detailed payments from 05-15",
         "application/json",
         registerAnswer("SUCCESS", true, "2030-05-15"),
         "Incasari Detaliat pe Split TVA",
         win::TfrmPlatiDetaliat_SplitTVA,
         "val_baza",
         {"566.57", "283.29"},
         {}},
        {"no split VAT",
         "application/json",
         registerAnswer("SUCCESS", false, ""),
         "Rest Incasari Split TVA",
         {},
         {},
         {},
         "Nu sunteti firma aplicanta de SplitTVA!"},
        {"the register did not answer the request",
         "application/json",
         R"({"cod":500,"message":"Serviciu indisponibil","found":[]})",
         "Incasari Detaliat pe Split TVA",
         {},
         {},
         {},
         "err.apel getMFinanteInformation=Serviciu indisponibil"},
        {"garbage",
         "text/html",
         "<html>eroare</html>",
         "Rest Incasari Split TVA",
         {},
         {},
         {},
         "Eroare=<html>eroare</html>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests and messages pile up in the fakes, and the checks below count them for this
        // case alone.
        anaf.requests.clear();
        dialogs.messages.clear();
        // The HTTP status is 200 in every case, so the refusals can be told only from the body:
        // its "cod", its message or its not being JSON.
        anaf.answer = [&](const FakeHttpsServer::Request&) {
            return FakeHttpsServer::Reply{200, c.contentType, c.answer};
        };
        auto& w = open();
        w.runMenuItem(QString::fromLatin1(c.entry));
        // the own company's code is asked, as a number, with today's date
        ASSERT_EQ(anaf.requests.size(), 1);
        // The request body is a JSON array whose first object holds the question. A body of
        // another shape gives an empty object here, and the two checks below then fail.
        const QJsonObject asked = QJsonDocument::fromJson(anaf.requests[0].body).array().at(0).toObject();
        EXPECT_EQ(asked.value("cui").toInteger(), 25436871);
        EXPECT_EQ(asked.value("data").toString(), QDate::currentDate().toString("yyyy-MM-dd"));
        if (c.window.name) {
            // The cast to a reference throws if the key leads to a window of another class, which
            // fails the test.
            auto& view = dynamic_cast<TCodeListWindow&>(windowOf(c.window));
            EXPECT_TRUE(view.isVisible());
            EXPECT_EQ(shown(view, c.field), c.values);
            EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
            // Closed so that the later cases, which expect both views hidden, do not find this one
            // still open.
            view.close();
        } else {
            // Compares the whole list, so a second message fails the case as well as a wrong one.
            EXPECT_EQ(dialogs.messages, QStringList{c.message});
            for (AnyWindowKey v : {AnyWindowKey(win::TfrmSplitTVA), AnyWindowKey(win::TfrmPlatiDetaliat_SplitTVA)})
                EXPECT_FALSE(windowOf(v).isVisible());
        }
    }
    // a failing distribution is shown as "Eroare" and its text
    anaf.answer = [](const FakeHttpsServer::Request&) {
        // The register has to confirm split VAT here, otherwise the entry would stop at its own
        // message before reaching the distribution.
        return FakeHttpsServer::Reply{200, "application/json", registerAnswer("SUCCESS", true, "2030-05-01")};
    };
    // Renaming the function makes the call fail in the database with an error that names the
    // missing function, the text looked for below.
    db().execScript("alter function o_repartizare_plati_split_tva(date, text, text, date) rename to o_split_ascuns");
    dialogs.messages.clear();
    open().runMenuItem("Rest Incasari Split TVA");
    // The name is put back before the checks, since a failing ASSERT leaves the test at once and
    // would skip it.
    db().execScript("alter function o_split_ascuns(date, text, text, date) rename to o_repartizare_plati_split_tva");
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messageAt(0).startsWith("Eroare")) << dialogs.messageAt(0).toStdString();
    EXPECT_TRUE(dialogs.messageAt(0).contains("o_repartizare_plati_split_tva")) << dialogs.messageAt(0).toStdString();
}

} // namespace
