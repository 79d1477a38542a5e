// The exchange office's reports R38 and R39 (SOAP 1.2) against a fake on
// 127.0.0.1: both reports stored in the caller's table, R38's rows first,
// and on a fault, a broken answer or an amount that is no number the
// operator's text and the earlier table untouched.
#include "core/Connection.h"
#include "integrations/ExchangeReports.h"
#include "support/FakeDialogs.h"
#include "support/FakeSoapServer.h"
#include "support/TestDb.h"
#include <QNetworkProxy>
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::test;

namespace {

// Runs StimaGetR38R39 against a fake SOAP service and a test database, then reads back the table
// it fills. The fixture registers the fake's address in web_service and creates an earlier one-row
// table; run() makes the call and table() flattens the result to text for comparison. Each test
// installs a handler that builds its answers with report() or fault(). The handler, the recorded
// requests and the dialog messages are shared state and are reset between the failure cases.
const QString kSoap12 = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
const QString kWsdlNs = QStringLiteral("http://schemas.xmlsoap.org/wsdl/");

struct Account {
    // Amounts are kept as text so that a test can send forms such as "1E-2" or an empty string,
    // which a numeric field could not carry.
    QString cont, nume, sursa, intrari; // every other amount 0
};

// A DataSet answer: the schema first, then the diffgram with the rows.
QByteArray report(const QString& op, const QList<Account>& rows) {
    // The callback writes the body's content; the envelope around it comes from FakeSoapServer in
    // the SOAP 1.2 namespace.
    return FakeSoapServer::envelope(kSoap12, [&](QXmlStreamWriter& w) {
        w.writeDefaultNamespace(kWsdlNs);
        w.writeStartElement(kWsdlNs, op + "Response");
        w.writeStartElement(kWsdlNs, op + "Result");
        w.writeStartElement("http://www.w3.org/2001/XMLSchema", "schema");
        w.writeEndElement();
        w.writeStartElement("urn:schemas-microsoft-com:xml-diffgram-v1", "diffgram");
        w.writeStartElement("", "NewDataSet");
        for (const Account& a : rows) {
            // One Table element per account, holding three texts and twelve amounts. Only
            // intrari_lei_pf takes the account's amount, so a value stored in the wrong column
            // shows up in the comparison.
            w.writeStartElement("", "Table");
            w.writeTextElement("", "cont", a.cont);
            w.writeTextElement("", "cont_nume", a.nume);
            w.writeTextElement("", "sursa_nume", a.sursa);
            for (const char* e : {"intrari_lei_pf", "intrari_usd_pf", "intrari_euro_pf", "intrari_lei_pj",
                                  "intrari_usd_pj", "intrari_euro_pj", "iesiri_lei_pf", "iesiri_usd_pf",
                                  "iesiri_euro_pf", "iesiri_lei_pj", "iesiri_usd_pj", "iesiri_euro_pj"})
                w.writeTextElement("", e, QString(e) == "intrari_lei_pf" ? a.intrari : QStringLiteral("0"));
            w.writeEndElement();
        }
        // The four ends close NewDataSet, diffgram, the Result and the Response, in that order;
        // the schema element was closed before the diffgram began.
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
    });
}

// A SOAP 1.2 fault, which carries its message in Reason/Text and not in the faultstring of SOAP
// 1.1. The text given here is the one the operator must see.
QByteArray fault(const QString& text) {
    return FakeSoapServer::envelope(kSoap12, [&](QXmlStreamWriter& w) {
        w.writeStartElement(kSoap12, "Fault");
        w.writeStartElement(kSoap12, "Code");
        w.writeTextElement(kSoap12, "Value", "soap:Receiver");
        w.writeEndElement();
        w.writeStartElement(kSoap12, "Reason");
        w.writeTextElement(kSoap12, "Text", text);
        w.writeEndElement();
        w.writeEndElement();
    });
}

class ExchangeReportsTest : public DbTest {
protected:
    void SetUp() override {
        // The base set-up goes first because the statements below already use db().
        DbTest::SetUp();
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        // The import finds the service by this name, so the row must match the name in the error
        // messages expected below. The address comes from the running fake.
        db().execCommand("insert into web_service (web_service, wsdl_address) values ('StimaSoft R38R39', :a)",
                         {{"a", server.url("/WQTN_WS.asmx")}});
        // The earlier table has one text column, unlike the sixteen of a stored report, so a
        // successful run has to replace the table and cannot just add rows to it.
        db().execScript("create table stima_r38r39 (vechi text); insert into stima_r38r39 values ('raport vechi');");
    }
    // Returns false when the failure was shown in a dialog; a missing configuration leaves as a
    // UserError instead. The client is passed in so that the test can set its time limit.
    bool run() {
        StimaExchangeClient client;
        client.channel().setTimeoutMs(10000);
        return StimaGetR38R39(db(), QDate(2026, 2, 28), "stima_r38r39", &client);
    }
    // Cells are joined by "|" and rows by a line end, in the order the database returns them. The
    // earlier table therefore reads simply "raport vechi".
    QString table() {
        const Result r = db().exec("select * from stima_r38r39");
        QStringList rows;
        for (int i = 0; i < r.rowCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < r.columnCount(); ++c) cells << r.value(i, c).asString();
            rows << cells.join("|");
        }
        return rows.join("\n");
    }

    FakeDialogs dialogs;
    FakeSoapServer server;
};

TEST_F(ExchangeReportsTest, BothReportsAreStoredR38First) {
    server.handler = [](const ReceivedRequest& r) {
        const QString op = r.operation()->name;
        // The values are chosen for their edges: spaces around the account and the source, an
        // apostrophe that must survive the SQL, and an exponent, where "1E-2" has to be stored as
        // 0.010000.
        return SoapReply{200, "application/soap+xml; charset=utf-8",
                         op == "Get_R38" ? report(op, {{" 5311 ", "Casa lei", " Ghiseu 1 ", "1500.25"}})
                                         : report(op, {{"5314", "Casa d'schimb", "Ghiseu 2", "1E-2"}})};
    };
    ASSERT_TRUE(run()) << dialogs.messages.join("|").toStdString();
    ASSERT_EQ(server.requests.size(), 2);
    for (const char* op : {"Get_R38", "Get_R39"}) {
        // Request 0 must be R38 and request 1 R39, so the checks below also fix the order of the
        // calls.
        const ReceivedRequest& r = server.requests[QString(op) == "Get_R38" ? 0 : 1];
        EXPECT_EQ(r.operation()->name, op);
        EXPECT_EQ(r.operation()->ns, kWsdlNs);
        // The parameter is a date and time on the wire: 28 February 2026 goes out as midnight of
        // that day.
        EXPECT_EQ(r.operation()->childText("dataEnd"), "2026-02-28T00:00:00");
        EXPECT_EQ(r.headers.value("content-type"),
                  "application/soap+xml; charset=UTF-8; action=\"http://schemas.xmlsoap.org/wsdl/" + QByteArray(op) +
                      "\"");
        EXPECT_EQ(envelopeSchemaErrors(r.body, true), "");
    }
    // trimmed account and source, the name as sent, exact amounts
    EXPECT_EQ(table(),
              "5311|Casa lei|Ghiseu 1|1500.250000|0.000000|0.000000|0.000000|0.000000|0.000000|0.000000|0.000000|"
              "0.000000|0.000000|0.000000|0.000000|2026-02-28\n"
              "5314|Casa d'schimb|Ghiseu 2|0.010000|0.000000|0.000000|0.000000|0.000000|0.000000|0.000000|0.000000|"
              "0.000000|0.000000|0.000000|0.000000|2026-02-28");
}

TEST_F(ExchangeReportsTest, AFailureLeavesTheEarlierTable) {
    struct Case {
        const char* what;
        std::function<SoapReply(const ReceivedRequest&)> reply;
        // Shows how far the import got: 1 when it stopped at R38, 2 when R39 was asked as well.
        int requests;
        const char* want;
    };
    const std::vector<Case> cases = {
        // a fault for R38: R39 is not asked
        {"fault R38",
         [](const ReceivedRequest&) {
             return SoapReply{500, "application/soap+xml", fault("Data invalida")};
         },
         1, "Data invalida"},
        // an empty amount in R39
        {"suma goala",
         [](const ReceivedRequest& r) {
             // R38 is answered correctly with "1" and only R39 carries the empty amount. The table
             // must still be untouched, so the good first report may not be stored before the
             // second has been read.
             const QString op = r.operation()->name;
             return SoapReply{200, "application/soap+xml",
                              report(op, {{"5311", "Casa", "G1", op == "Get_R39" ? QString() : QStringLiteral("1")}})};
         },
         2, "Valoarea intrari_lei_pf a contului 5311 din Get_R39 nu este un numar: \"\"."},
        // an answer without the data part
        {"fara date",
         [](const ReceivedRequest& r) {
             return SoapReply{200, "application/soap+xml", FakeSoapServer::envelope(kSoap12, [&](QXmlStreamWriter& w) {
                                  w.writeStartElement(kWsdlNs, r.operation()->name + "Response");
                                  // The Result element is present but has neither schema nor
                                  // diffgram, and it is reported in the same words as a missing
                                  // one.
                                  w.writeTextElement(kWsdlNs, r.operation()->name + "Result", "");
                                  w.writeEndElement();
                              })};
         },
         1, "Raspunsul Get_R38 al serviciului StimaSoft R38R39 nu are Get_R38Result."},
    };
    // The cases share one table. Each must leave it as it was, which also gives the next case its
    // starting point.
    for (const Case& c : cases) {
        server.requests.clear();
        server.handler = c.reply;
        dialogs.messages.clear();
        EXPECT_FALSE(run()) << c.what;
        // Exactly one message is expected, so a failure reported twice would fail here too.
        EXPECT_EQ(dialogs.messages, QStringList{c.want}) << c.what;
        EXPECT_EQ(server.requests.size(), c.requests) << c.what;
        EXPECT_EQ(table(), "raport vechi") << c.what;
    }
    // not configured: refused to the caller with its text
    db().execCommand("delete from web_service");
    // Without its row in web_service the import throws and shows no dialog. Returning at all, with
    // true or false, counts as a failure.
    try {
        run();
        ADD_FAILURE() << "not refused";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), "In tabela web_service nu este configurat serviciul \"StimaSoft R38R39\".");
    }
}

} // namespace
