// A collection settling an invoice of the travel back office is sent to it
// once written: the receipt reaches the service (a fake on 127.0.0.1) and its
// outcome is recorded; a refusal is shown to the operator and the collection
// stays; a collection of our own invoices sends nothing. The ledger check
// ends each test.
#include "collections/Incasari.h"
#include "core/Connection.h"
#include "documents/DocFixture.h"
#include "support/FakeDialogs.h"
#include "support/FakeSoapServer.h"
#include "support/LedgerCheck.h"
#include "support/ScopedEnv.h"
#include "support/TestSession.h"
#include <QNetworkProxy>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::test;

namespace {

// The date of both seeded invoices and of the collections. The insert script in SetUp repeats it
// as a literal, and readInvoice looks an invoice up by date, kind and number, so the two must
// change together.
const QDate kData(2026, 11, 2);
const QString kVexaNs = QStringLiteral("urn:QirVexaImport");
const QString kSoap11 = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

// Each test sets the reply it wants in code and message, calls collect(), then compares three
// traces of that one write: the requests the fake server received, the rows of doc_web_service and
// the messages shown to the operator.
class CollectionBackOfficeTest : public DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        // Keeps the request to the fake server on this machine from going through a configured
        // proxy; the setting holds for the whole process.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        // Must equal the key passed to o_web_service_seteaza_parola below, under which the
        // service's password is stored.
        env.set("QIR_SECRET_KEY", "cheia-testului");
        env.set("QIR_VEXA_TIMEOUT", "60");
        // The two invoices differ in what the tests depend on: V1 has the back office as operator
        // and the external id 1001, N1 has our own operator and no external id. One line each
        // without VAT makes the totals 100 and 80.
        db().execScript(R"(
insert into emitent (emitent) values ('Vexa') on conflict do nothing;
insert into tip_doc (tip_doc, denumire_doc, clasa, val_din_pozitii, sens_fin)
  values ('OP_INC', 'Ordin de plata incasare', 'Financiar', false, 'INC') on conflict do nothing;
insert into partener (partener, da_nu_persoana_juridica) values ('Agentia Soare', true) on conflict do nothing;
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, doc_id_ext, data_scadenta) values
  ('2026-11-02', 'FactCI', 'V1', 'QIR', 'Vexa', 'Agentia Soare', 'Lei', 1, 1001, '2026-11-30'),
  ('2026-11-02', 'FactCI', 'N1', 'QIR', 'QIR', 'Agentia Soare', 'Lei', 1, null, '2026-11-30');
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values
  ('2026-11-02', 'FactCI', 'V1', 'A', 'BUC', 1, 100, 0), ('2026-11-02', 'FactCI', 'N1', 'A', 'BUC', 1, 80, 0);
)");
        // The address comes from the running fake server, so it is bound as a parameter instead of
        // standing in the script above.
        db().execCommand("insert into web_service (web_service, wsdl_address, user_name) "
                         "values ('VexaImportDocFin', :a, 'qir')",
                         {{"a", server.url(QStringLiteral("/vexa/plugins/import"))}});
        db().exec("select o_web_service_seteaza_parola('VexaImportDocFin', 'parola', 'cheia-testului')");
        // Runs at each request and reads code and message then, so a test can change them after
        // SetUp. The answer is named after the operation called, docIncasareInsert giving
        // docIncasareInsertResponse; a request without an operation gets xResponse instead of a
        // null dereference.
        server.handler = [this](const ReceivedRequest& r) {
            const QString op = r.operation() ? r.operation()->name : QStringLiteral("x");
            return SoapReply{200, "text/xml; charset=utf-8",
                             FakeSoapServer::envelope(kSoap11, [&](QXmlStreamWriter& w) {
                                 w.writeNamespace(kVexaNs, QStringLiteral("ns1"));
                                 w.writeStartElement(kVexaNs, op + QStringLiteral("Response"));
                                 w.writeStartElement(QStringLiteral("return"));
                                 w.writeTextElement(QStringLiteral("errorCode"), code);
                                 w.writeTextElement(QStringLiteral("message"), message);
                                 w.writeEndElement();
                                 w.writeEndElement();
                             })};
        };
    }
    // An OP_INC of `val` collecting invoice `nr`, as the collection windows write it.
    QString collect(const QString& nr, const char* val) {
        const collections::Invoice i = collections::readInvoice(db(), kData, "FactCI", nr);
        collections::Collection col;
        col.dataDoc = kData;
        col.tipDoc = "OP_INC";
        // A fixed number, V1 giving OP-V1, lets the tests name the document; a second call for the
        // same invoice would repeat it.
        col.nrDoc = "OP-" + nr;
        col.columns = {{"partener", Value(i.partener)},
                       {"moneda", Value("Lei")},
                       {"curs", Value(Decimal(1))},
                       {"val_mon", Value(Decimal::parse(val))},
                       {"emitent", Value("QIR")}};
        // Invoice and collection are both in Lei at rate 1, so the amount received and the amount
        // settled have to be the same.
        col.valFin = col.valCom = Decimal::parse(val);
        col.dataRepartizare = kData;
        return collections::writeCollection(db(), i, col).nrDoc;
    }
    // The calls kept in doc_web_service, each as number/method/error; the fixed order makes the
    // list comparable. A call that succeeded ends in a bare slash.
    QStringList recorded() {
        QStringList out;
        const Result r =
            db().exec("select nr_doc, metoda, web_service_err from doc_web_service order by data_doc, nr_doc");
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.value(i, 0).asString() + "/" + r.value(i, 1).asString() + "/" + r.value(i, 2).asString();
        return out;
    }
    void expectLedger() {
        const QStringList v = ledgerViolations(db());
        EXPECT_TRUE(v.isEmpty()) << v.join("\n").toStdString();
    }

    ScopedEnv env;
    FakeSoapServer server;
    TestSession ts;
    FakeDialogs dialogs;
    // The reply of a service that accepts; the refusal test overwrites both before collecting.
    QString code = QStringLiteral("0"), message;
};

TEST_F(CollectionBackOfficeTest, ACollectionOfABackOfficeInvoiceIsSentAndRecorded) {
    EXPECT_EQ(collect("V1", "60"), "OP-V1");
    // Fatal on purpose, since first() below needs a request to be there.
    ASSERT_EQ(server.requests.size(), 1);
    const ReceivedRequest& r = server.requests.first();
    EXPECT_EQ(r.headers.value("soapaction"), "\"urn:QirVexaImport#docIncasareInsert\"");
    ASSERT_NE(r.operation(), nullptr);
    // 1001 is V1's doc_id_ext: the service is told its own id of the invoice, not our number.
    EXPECT_TRUE(r.body.contains("<vexaId>1001</vexaId>")) << r.body.constData();
    const QRegularExpressionMatch total = QRegularExpression("<totalValue>([^<]*)</totalValue>").match(r.body);
    ASSERT_TRUE(total.hasMatch()) << r.body.constData();
    // Compared as a number, so 60 and 60.00 both pass.
    EXPECT_EQ(Decimal::parse(total.captured(1)), Decimal(60));
    EXPECT_EQ(recorded(), QStringList{"OP-V1/docIncasareInsert/"});
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
    expectLedger();
}

TEST_F(CollectionBackOfficeTest, ARefusalIsShownAndTheCollectionStays) {
    code = "3";
    message = "Factura 1001 nu exista in Vexa";
    // The number still comes back: a refusal by the service does not make writeCollection throw.
    EXPECT_EQ(collect("V1", "100"), "OP-V1");
    EXPECT_EQ(dialogs.messages, QStringList{"Factura 1001 nu exista in Vexa"});
    EXPECT_EQ(recorded(), QStringList{"OP-V1/docIncasareInsert/Factura 1001 nu exista in Vexa"});
    // The whole total of 100 stays collected on the invoice, so the refusal rolled nothing back.
    EXPECT_EQ(db().scalar("select val_mon_inc from doc where tip_doc = 'FactCI' and nr_doc = 'V1'").asDecimal(),
              Decimal(100));
    expectLedger();
}

TEST_F(CollectionBackOfficeTest, ACollectionOfOurOwnInvoicesSendsNothing) {
    EXPECT_EQ(collect("N1", "80"), "OP-N1");
    EXPECT_TRUE(server.requests.isEmpty());
    // Not even an attempt is recorded, which tells an invoice that is not sent from one whose
    // sending failed.
    EXPECT_TRUE(recorded().isEmpty());
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
    expectLedger();
}

} // namespace
