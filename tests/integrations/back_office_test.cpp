// The export of financial documents to the back office (Vexa): what each
// document sends (receipt or payment, sign, one document or two, the
// withdrawal), the envelopes against the SOAP 1.1 envelope schema and the
// contract, and what is kept of every call: the request (password masked)
// before it leaves, the response and the outcome row, also when the service
// refuses, faults, stays silent past its time-out or cannot be reached.
#include "core/Connection.h"
#include "integrations/BackOffice.h"
#include "support/FakeSoapServer.h"
#include "support/ScopedEnv.h"
#include "support/TestDb.h"
#include <QNetworkProxy>
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::test;

namespace {

// Runs the export against a fake SOAP server and checks each call from three sides: the text
// exportDoc() returns, the requests the server received, and the rows left in doc_web_service and
// log_vexa. SetUp seeds the invoices and the service settings and installs a handler that accepts
// everything. A test then adds a financial document with its settlements through financial(),
// exports it and compares, replacing the handler where it needs another answer. Invoices V1 and V2
// carry the operator Vexa and an external id while N1 has neither, and settlements of N1 alone
// send nothing.
const QDate kData(2026, 3, 7);
const QString kVexaNs = QStringLiteral("urn:QirVexaImport");
const QString kSoap11 = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

// The service's answer to an operation: its code and message.
QByteArray answer(const ReceivedRequest& r, const QString& code, const QString& message) {
    // A body in which no operation was found still gets a well-formed answer, under the name "x",
    // instead of a null pointer being followed.
    const QString op = r.operation() ? r.operation()->name : QStringLiteral("x");
    return FakeSoapServer::envelope(kSoap11, [&](QXmlStreamWriter& w) {
        w.writeNamespace(kVexaNs, QStringLiteral("ns1"));
        w.writeStartElement(kVexaNs, op + QStringLiteral("Response"));
        // From here on the elements are written without a namespace; only the Response element
        // belongs to kVexaNs.
        w.writeStartElement(QStringLiteral("return"));
        w.writeTextElement(QStringLiteral("errorCode"), code);
        w.writeTextElement(QStringLiteral("message"), message);
        w.writeEndElement();
        w.writeEndElement();
    });
}

class BackOfficeTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // Requests to the local server must not be routed through a proxy set on the machine.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        // The same key text is given to o_web_service_seteaza_parola below, so the two have to be
        // changed together.
        env.set("QIR_SECRET_KEY", "cheia-testului");
        // The first partner's name holds quotes, an ampersand and a letter outside Latin-1 to
        // exercise the escaping; the second is an individual. V2 is worth 1000 EUR with 100
        // collected by VC1, so 900 are owed; the settlement of -40 used later raises that to 940,
        // still under 1000.
        db().execScript(R"(
insert into emitent (emitent) values ('Vexa') on conflict do nothing;
insert into tip_doc (tip_doc, denumire_doc, clasa, val_din_pozitii, sens_fin) values
  ('OP_INC', 'Ordin de plata incasare', 'Financiar', false, 'INC'),
  ('OP_PL', 'Ordin de plata', 'Financiar', false, 'PL'),
  ('DI_Casa', 'Dispozitie incasare', 'Financiar', false, 'INC')
on conflict do nothing;
insert into partener (partener, da_nu_persoana_juridica, cod_cci, reg_comert_jud, reg_comert_nr, reg_comert_data,
                      adresa, cod_postal_adresa) values
  ('Agenția "Soare" & Co', true, 'RO123', 'J08', '123', '2020-01-02', 'Str. Lunga 1', '500001'),
  ('Ion Pop', false, '1800101080011', null, null, null, 'Str. Scurta 2', '500002');
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, doc_id_ext, data_scadenta) values
  ('2026-03-01', 'FactCI', 'V1', 'QIR', 'Vexa', 'Agenția "Soare" & Co', 'Lei', 1, 1001, '2026-03-31'),
  ('2026-03-02', 'FactCI', 'V2', 'QIR', 'Vexa', 'Agenția "Soare" & Co', 'EUR', 4.9, 1002, '2026-04-01'),
  ('2026-03-02', 'FactCI', 'N1', 'QIR', null, 'Agenția "Soare" & Co', 'Lei', 1, null, '2026-04-01');
-- what the invoices are worth: the settlements below never pass it
insert into articol (articol, um) values ('Servicii Vexa', 'BUC') on conflict do nothing;
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values
  ('2026-03-01', 'FactCI', 'V1', 'Servicii Vexa', 'BUC', 1, 1000, 0),
  ('2026-03-02', 'FactCI', 'V2', 'Servicii Vexa', 'BUC', 1, 1000, 0),
  ('2026-03-02', 'FactCI', 'N1', 'Servicii Vexa', 'BUC', 1, 1000, 0);
-- V2 already collected in part, so that a negative settlement (a compensation) leaves it owing no more than it is worth
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, val_mon) values
  ('2026-03-03', 'OP_INC', 'VC1', 'QIR', 'Agenția "Soare" & Co', 'EUR', 4.9, 100);
insert into doc_fin (data_doc_com, tip_doc_com, nr_doc_com, data_doc_fin, tip_doc_fin, nr_doc_fin, val_com, val_fin)
  values ('2026-03-02', 'FactCI', 'V2', '2026-03-03', 'OP_INC', 'VC1', 100, 100);
insert into web_service (web_service, wsdl_address, user_name) values ('VexaImportDocFin', 'http://127.0.0.1:9/vexa/plugins', 'qir');
)");
        // The password contains an ampersand, so the request shows whether it is escaped in the
        // XML and the log shows whether it is masked.
        db().exec("select o_web_service_seteaza_parola('VexaImportDocFin', 'parola&secreta', 'cheia-testului')");
        // Replaces the address from the insert with the one the fake server really has, which is
        // known only at run time.
        setAddress(server.url(QStringLiteral("/vexa/plugins/import")));
        // Error code 0 with an empty message is the accepting answer; a test that wants a refusal
        // puts its own handler here.
        server.handler = [](const ReceivedRequest& r) {
            return SoapReply{200, "text/xml; charset=utf-8", answer(r, "0", "")};
        };
    }
    void setAddress(const QString& a) {
        db().execCommand("update web_service set wsdl_address = :a where web_service = 'VexaImportDocFin'", {{"a", a}});
    }
    // A financial document of kData (in lei) settling the invoices given (number:value in the invoice's
    // currency; the lei it takes at the invoice's rate).
    void financial(const QString& tip, const QString& nr, const QString& partener, const QString& value,
                   const QStringList& links, const QString& op = {}) {
        // value goes into val_mon as given and is not derived from the links, so the caller keeps
        // the two in step. An empty op is stored as a null operator.
        db().execCommand(
            "insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, val_mon, "
            "cont_banca_eu, reprezentind, cont_banca) values (:d, :t, :n, 'QIR', nullif(:op, ''), :p, 'Lei', 1, "
            ":v::numeric, 'RO49BANC', 'Incasare Vexa', 'RO11CLNT')",
            {{"d", kData}, {"t", tip}, {"n", nr}, {"op", op}, {"p", partener}, {"v", value}});
        // "V1:100" stores 100 in both columns, while "V2:200" stores val_com 200 and val_fin 200 *
        // 4.9 = 980. The invoice is found by number alone, so the seeded numbers must stay unique;
        // an unknown number would insert no link and raise no error.
        for (const QString& l : links)
            db().execCommand(
                "insert into doc_fin (data_doc_com, tip_doc_com, nr_doc_com, data_doc_fin, tip_doc_fin, "
                "nr_doc_fin, val_com, val_fin) select data_doc, tip_doc, nr_doc, :d, :t, :n, :v::numeric, "
                ":v::numeric * case when coalesce(moneda, 'Lei') = 'Lei' then 1 else curs end from doc "
                "where tip_doc = 'FactCI' and nr_doc = :c",
                {{"d", kData}, {"t", tip}, {"n", nr}, {"c", l.section(':', 0, 0)}, {"v", l.section(':', 1)}});
    }
    // The result is empty both when the service accepted the document and when there was nothing
    // to send, so tests also look at server.requests to tell the two apart. The time-out is set on
    // the channel before the export starts.
    QString exportDoc(const QString& tip, const QString& nr, int timeoutMs = 60000) {
        BackOfficeExport e(db());
        e.client().channel().setTimeoutMs(timeoutMs);
        return e.docFinUpdInsVexa({kData, tip, nr});
    }
    // One "method/service/error" text per recorded call, in the order of the calls; nothing after
    // the last slash means success. Rows are found by document number only, so each exported
    // document in a test needs its own.
    QStringList recorded(const QString& nr) {
        QStringList out;
        const Result r = db().exec("select metoda, web_service, web_service_err from doc_web_service where nr_doc = :n "
                                   "order by id",
                                   {{"n", nr}});
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.value(i, 0).asString() + "/" + r.value(i, 1).asString() + "/" + r.value(i, 2).asString();
        return out;
    }
    // The kinds are single letters, C for the request and R for the response. Splitting "CR" on an
    // empty separator also yields empty strings at both ends, which are skipped; without any rows
    // string_agg gives null, hence the empty list.
    QStringList logKinds(const QString& nr) {
        const Value v =
            db().scalar("select string_agg(tip_cerere, '' order by id) from log_vexa where nr_doc = :n", {{"n", nr}});
        return v.isNull() ? QStringList() : v.asString().split(QString(), Qt::SkipEmptyParts);
    }

    ScopedEnv env;
    FakeSoapServer server;
};

TEST_F(BackOfficeTest, AReceiptOfTwoBackOfficeInvoicesAsTheContractWantsIt) {
    financial("OP_INC", "245", "Agenția \"Soare\" & Co", "300", {"V1:100", "V2:200"});
    EXPECT_EQ(exportDoc("OP_INC", "245"), "");
    ASSERT_EQ(server.requests.size(), 1);
    const ReceivedRequest& r = server.requests.first();
    // SOAP 1.1 in ISO-8859-1, the contract's action, the envelope schema
    EXPECT_EQ(r.headers.value("soapaction"), "\"urn:QirVexaImport#docIncasareInsert\"");
    EXPECT_EQ(r.headers.value("content-type"), "text/xml; charset=ISO-8859-1");
    EXPECT_TRUE(r.body.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
    EXPECT_EQ(envelopeSchemaErrors(r.body, false), "");
    // The same bytes must fail against the SOAP 1.2 schema, which shows that the empty result
    // above comes from a check able to fail.
    EXPECT_EQ(envelopeSchemaErrors(r.body, true).isEmpty(), false); // not a SOAP 1.2 envelope
    const XmlNode* op = r.operation();
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->name, "docIncasareInsert");
    EXPECT_EQ(op->ns, kVexaNs);
    // The comparison covers the order of the elements as well as their names.
    EXPECT_EQ(op->childNames(), QStringList({"auth", "incDocInfo", "clientInfo", "clInvoices"}));
    EXPECT_EQ(op->child("auth")->childText("username") + " " + op->child("auth")->childText("password"),
              "qir parola&secreta");
    const XmlNode* d = op->child("incDocInfo");
    EXPECT_EQ(d->childNames(), QStringList({"documentId", "docType", "docNumber", "docSeries", "docDate", "currency",
                                            "value", "bankAccount", "explanations", "comments"}));
    // The id is the date with an unpadded day, then the type, then the number: 2026-03-7, OP_INC,
    // 245. docDate further down does pad the day.
    EXPECT_EQ(d->childText("documentId"), "2026-03-7OP_INC245");
    EXPECT_EQ(d->childText("docType"), "paymentOrder");
    EXPECT_EQ(d->childText("docNumber"), "245");
    EXPECT_EQ(d->childText("docDate"), "2026-03-07");
    // The database's "Lei" leaves as RON, while other codes such as EUR go out unchanged.
    EXPECT_EQ(d->childText("currency"), "RON");
    // Compared as decimals, so the number of decimals written does not matter.
    EXPECT_EQ(Decimal::parse(d->childText("value")), Decimal::parse("300"));
    EXPECT_EQ(d->childText("bankAccount") + "|" + d->childText("explanations"), "RO49BANC|Incasare Vexa");
    const XmlNode* c = op->child("clientInfo");
    EXPECT_EQ(c->childNames().size(), 13);
    EXPECT_EQ(c->childText("clientType"), "legalEntity");
    // the partner's "&" replaced, then the company escaped; a letter outside Latin-1 as a reference
    EXPECT_EQ(c->childText("company"), "Agenția &quot;Soare&quot; - Co");
    // On the wire the quote is escaped twice, first into an entity and then that entity's
    // ampersand, so parsing the XML once still leaves the entity seen above. The letter with code
    // 539 does not exist in ISO-8859-1 and travels as a numeric reference.
    EXPECT_TRUE(r.body.contains("Agen&#539;ia &amp;quot;Soare&amp;quot; - Co"));
    // The register number is put together from its three columns with slashes; a company has an
    // empty last name.
    EXPECT_EQ(c->childText("fiscalCode") + "|" + c->childText("regNo") + "|" + c->childText("lastName"),
              "RO123|J08/123/2020-01-02|");
    EXPECT_EQ(c->childText("bankAccount"), "RO11CLNT");
    const XmlNode* inv = op->child("clInvoices");
    ASSERT_EQ(inv->children.size(), 2);
    EXPECT_EQ(inv->children[0].childText("vexaId") + " " + inv->children[0].childText("number") + " " +
                  inv->children[0].childText("date") + " " + inv->children[0].childText("dueDate") + " " +
                  inv->children[0].childText("currency"),
              "1001 V1 2026-03-01 2026-03-31 RON");
    EXPECT_EQ(inv->children[1].childText("currency"), "EUR");
    // The amount in the invoice's own currency, 200 EUR, and not the 980 lei the link takes.
    EXPECT_EQ(Decimal::parse(inv->children[1].childText("totalValue")), Decimal::parse("200"));
    // recorded: the call, the request without the password, the response
    EXPECT_EQ(recorded("245"), QStringList{"docIncasareInsert/Vexa/"});
    EXPECT_EQ(logKinds("245"), QStringList({"C", "R"}));
    const QString logged =
        db().scalar("select cerere from log_vexa where nr_doc = '245' and tip_cerere = 'C'").asString();
    EXPECT_TRUE(logged.contains("<password>********</password>")) << logged.toStdString();
    // Looks for the escaped form, since that is how the password would stand in the logged XML.
    EXPECT_FALSE(logged.contains("parola&amp;secreta"));
    EXPECT_TRUE(db().scalar("select cerere from log_vexa where nr_doc = '245' and tip_cerere = 'R'")
                    .asString()
                    .contains("errorCode"));
}

TEST_F(BackOfficeTest, WhatEachDocumentSends) {
    struct Case {
        const char* what;
        const char *tip, *nr, *partener, *value;
        QStringList links;
        const char* op;
        // operation:documentId:docNumber:value per request; the recorded methods
        QStringList sent, recordedMethods;
    };
    // Document 246 settles 100 and -40, so it is split by sign: the second request carries -40 and
    // gets a 0 after both its id and its number, 246 becoming 2460. The withdrawal of 247 covers
    // both ids a split could have used, 247 and 2470. Its calls go out as docPlataCancel but are
    // recorded as docPlataInsert, because the outcome is kept under the insert's name.
    const std::vector<Case> cases = {
        // an individual, settlements of both signs: two receipts, the second marked with a 0
        {"doua semne",
         "OP_INC",
         "246",
         "Ion Pop",
         "60",
         {"V1:100", "V2:-40"},
         "",
         {"docIncasareInsert:2026-03-7OP_INC246:246:100", "docIncasareInsert:2026-03-7OP_INC2460:2460:-40"},
         {"docIncasareInsert/Vexa/", "docIncasareInsert/Vexa/"}},
        // no settlement left: the withdrawal, as payments (the sign of a document without links)
        {"fara legaturi",
         "OP_INC",
         "247",
         "Ion Pop",
         "0",
         {},
         "",
         {"docPlataCancel:2026-03-7OP_INC247::", "docPlataCancel:2026-03-7OP_INC2470::"},
         {"docPlataInsert/Vexa/", "docPlataInsert/Vexa/"}},
        // a payment settling a client invoice: a negative receipt
        {"plata",
         "OP_PL",
         "248",
         "Ion Pop",
         "50",
         {"V1:50"},
         "",
         {"docIncasareInsert:2026-03-7OP_PL248:248:-50"},
         {"docIncasareInsert/Vexa/"}},
        // made by the back office itself, a cash entry, settling only our own invoices: nothing
        {"din Vexa", "OP_INC", "249", "Ion Pop", "10", {"V1:10"}, "Vexa", {}, {}},
        {"casa", "DI_Casa", "250", "Ion Pop", "10", {"V1:10"}, "", {}, {}},
        {"facturi proprii", "OP_INC", "251", "Ion Pop", "10", {"N1:10"}, "", {}, {}},
    };
    for (const Case& c : cases) {
        // The server is shared by all the cases, so the requests of the previous one are dropped
        // first.
        server.requests.clear();
        financial(c.tip, c.nr, c.partener, c.value, c.links, c.op);
        EXPECT_EQ(exportDoc(c.tip, c.nr), "") << c.what;
        QStringList sent;
        for (const ReceivedRequest& r : server.requests) {
            const XmlNode* op = r.operation();
            // A receipt has its data in incDocInfo and a payment in plDocInfo. A withdrawal has
            // neither, so d is null and documentId is read directly under the operation.
            const XmlNode* d = op->child(op->name.startsWith("docIncasare") ? "incDocInfo" : "plDocInfo");
            // Rounding to whole units keeps the expected texts free of trailing decimals, which is
            // why the cases use whole amounts only.
            const QString value = d ? Decimal::parse(d->childText("value")).rounded(0).toString() : QString();
            sent << op->name + ":" + (d ? d->childText("documentId") : op->childText("documentId")) + ":" +
                        (d ? d->childText("docNumber") : QString()) + ":" + value;
            EXPECT_EQ(envelopeSchemaErrors(r.body, false), "") << c.what;
        }
        // For the last three cases both expected lists are empty: the document is skipped without
        // a request and without an outcome row.
        EXPECT_EQ(sent, c.sent) << c.what;
        EXPECT_EQ(recorded(c.nr), c.recordedMethods) << c.what;
    }
    // the refusals of the document itself: nothing sent, nothing recorded
    server.requests.clear();
    EXPECT_EQ(exportDoc("OP_INC", "999"),
              "Web_Service err(QIR): data_doc=07.03.2026 tip_doc=OP_INC nr_doc=999 inexistent in doc");
    // Unlike 999 this document exists, but its type has no counterpart in the service, so it is
    // refused with another text.
    financial("OP_PL", "252", "Ion Pop", "10", {"V1:10"});
    db().execCommand("update doc set tip_doc = 'Reg_PL' where nr_doc = '252'");
    EXPECT_EQ(exportDoc("Reg_PL", "252"),
              "Web_Service err(QIR): data_doc=07.03.2026 tip_doc=Reg_PL nr_doc=252 nu se poate "
              "face conversia la tipul de document din serviciul WEB");
    EXPECT_TRUE(server.requests.isEmpty());
    // not configured: nothing at all
    db().execCommand("delete from web_service");
    EXPECT_EQ(exportDoc("OP_INC", "246"), "");
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(BackOfficeTest, RefusalsFaultsSilenceAndAnUnreachableServiceAreRecorded) {
    struct Case {
        const char* what;
        std::function<SoapReply(const ReceivedRequest&)> reply;
        bool unreachable;
        const char* want;
        const char* logged; // kinds kept in log_vexa
    };
    const std::vector<Case> cases = {
        {"refuz",
         [](const ReceivedRequest& r) {
             // The HTTP status is 200, so the refusal is recognised by the error code alone, and
             // the service's message becomes the result.
             return SoapReply{200, "text/xml", answer(r, "12", "Factura 1001 inexistenta")};
         },
         false, "Factura 1001 inexistenta", "CR"},
        {"fault",
         [](const ReceivedRequest&) {
             // Although the status is 500, the fault's own text is returned rather than an HTTP
             // error, and the answer is logged. The 503 page below is not SOAP: it yields the HTTP
             // text and leaves only the request in the log.
             return SoapReply{500, "text/xml", FakeSoapServer::envelope(kSoap11, [](QXmlStreamWriter& w) {
                                  w.writeStartElement(kSoap11, "Fault");
                                  w.writeTextElement("faultcode", "S:Server");
                                  w.writeTextElement("faultstring", "Baza de date Vexa indisponibila");
                                  w.writeEndElement();
                              })};
         },
         false, "Baza de date Vexa indisponibila", "CR"},
        {"eroare HTTP",
         [](const ReceivedRequest&) {
             return SoapReply{503, "text/html", "<html>down</html>"};
         },
         false, "Serviciul Vexa a raspuns cu eroarea HTTP 503.", "C"},
        {"tacere",
         [](const ReceivedRequest&) {
             // The last field makes the server accept the request and never answer. The 400 ms
             // time-out used below appears in the message as 1 second.
             return SoapReply{200, {}, {}, true};
         },
         false, "Serviciul Vexa nu a raspuns in 1 secunde.", "C"},
        {"inaccesibil", nullptr, true, "Nu se poate contacta serviciul Vexa (127.0.0.1): conexiunea a fost refuzata (serviciul nu ruleaza sau "
         "portul este gresit).", "C"},
    };
    int nr = 300;
    for (const Case& c : cases) {
        // A fresh number for each case, starting at 301, keeps the rows read by recorded() and
        // logKinds() apart.
        const QString n = QString::number(++nr);
        financial("OP_INC", n, "Ion Pop", "100", {"V1:100"});
        server.handler = c.reply;
        if (c.unreachable) {
            // an address where nothing listens any more
            auto gone = std::make_unique<FakeSoapServer>();
            const QString address = gone->url(QStringLiteral("/vexa/plugins/import"));
            gone.reset();
            setAddress(address);
        }
        EXPECT_EQ(exportDoc("OP_INC", n, 400), c.want) << c.what;
        // the outcome recorded under the insert's name, the request kept, no half-written answer
        EXPECT_EQ(recorded(n), QStringList{QString("docIncasareInsert/Vexa/") + c.want}) << c.what;
        // The request is kept in every case, even when the connection fails; the response is there
        // only where a SOAP envelope came back.
        EXPECT_EQ(logKinds(n).join(""), c.logged) << c.what;
    }
}

TEST_F(BackOfficeTest, TheSecondHalfOfASplitDoesNotHideTheFirstsRefusal) {
    // The same amounts as document 246, so the export again makes two calls, the positive half
    // first.
    financial("OP_INC", "260", "Ion Pop", "60", {"V1:100", "V2:-40"});
    int call = 0;
    server.handler = [&call](const ReceivedRequest& r) {
        // Only the first call is refused; the second gets code 0, which must not overwrite the
        // earlier error in the result.
        return SoapReply{200, "text/xml", ++call == 1 ? answer(r, "7", "Document deja importat") : answer(r, "0", "")};
    };
    EXPECT_EQ(exportDoc("OP_INC", "260"), "Document deja importat");
    // Both halves are recorded under the document's own number, 260, although the second one was
    // sent with a 0 added.
    EXPECT_EQ(recorded("260"),
              QStringList({"docIncasareInsert/Vexa/Document deja importat", "docIncasareInsert/Vexa/"}));
}

} // namespace
