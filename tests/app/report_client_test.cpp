// The report-server client against a fake server on 127.0.0.1: the
// envelopes as the server receives them, answers, faults, transport
// failures, time-outs, the address and the certificate check.
#include "support/TestSession.h"
#include "app/services/QirWebReport.h"
#include "support/FakeReportServer.h"
#include "core/NetworkTexts.h"
#include <QMetaEnum>
#include <QNetworkReply>

#include <QElapsedTimer>
#include <QNetworkProxy>
#include <gtest/gtest.h>

using namespace qir;
using qir::test::FakeReportServer;
using qir::test::XmlNode;

namespace {

// Drives QirWebReport through a SoapChannel against an in-process fake server, then checks the
// request the server recorded, the bytes handed back or the QirWebReportError raised. SetUp writes
// the fake server's address into the session profile that the client was built with, so a test
// redirects the next call by changing the profile. lastOperation() reads the newest recorded
// request and therefore has to follow a call. The closing test needs no server: it walks Qt's
// network error codes through networkFailureReason().
class ReportClientTest : public ::testing::Test {
protected:
    test::TestSession ts; // first: outlives the windows
    void SetUp() override {
        // Without this, a proxy configured on the machine could take the requests meant for the
        // loopback server.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        ts.profile().gJasProtocol = "http";
        ts.profile().gJasIp = server.hostPort();
        access.dataBase = "qir_demo";
        access.fileType = "pdf";
        access.password = "secret";
        access.reportName = "FactCI_std";
        access.user = "QIR";
    }

    FakeReportServer server;
    SoapChannel channel;
    // Built from channel and the session profile, so it must stay declared after both: members are
    // initialised in declaration order and destroyed in reverse.
    QirWebReport ws{channel, ts.session.profile()};
    // SetUp assigns all five members, which is why the tests can expect all five in accessPoint.
    accessClass access;
};

const QString kNs = "http://qirWebReport/";

// The operation element of the last request, checked for the parts every
// request shares.
const XmlNode& lastOperation(const FakeReportServer& server, const QString& op) {
    // last() needs a non-empty list, so a call must have reached the server first. The node
    // returned below belongs to this recorded request; finish with it before sending another one.
    const auto& req = server.requests.last();
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.target, "/JavaReportService/QirWebReportService?WSDL");
    // Case and spaces are removed first, so "text/xml; charset=UTF-8" passes as well.
    EXPECT_EQ(req.headers.value("content-type").toLower().replace(" ", ""), "text/xml;charset=utf-8");
    EXPECT_TRUE(req.headers.contains("soapaction"));
    // The expected value is two quote characters, not an empty header.
    EXPECT_EQ(req.headers.value("soapaction"), "\"\"");
    EXPECT_TRUE(req.body.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << req.body.left(60).toStdString();
    EXPECT_EQ(req.envelope.name, "Envelope");
    EXPECT_EQ(req.envelope.ns, "http://schemas.xmlsoap.org/soap/envelope/");
    const XmlNode* o = req.operation();
    // Static because the function returns a reference, which would dangle if it named an ordinary
    // local. ADD_FAILURE only records the failure, so something still has to be returned.
    static XmlNode none;
    if (!o) {
        ADD_FAILURE() << "no operation element";
        return none;
    }
    EXPECT_EQ(o->name, op);
    EXPECT_EQ(o->ns, kNs);
    // Only the operation element carries the service namespace. Its parameters and their members,
    // two levels down, must have none.
    for (const XmlNode& part : o->children) {
        EXPECT_EQ(part.ns, "") << "parameter " << part.name.toStdString() << " must be unqualified";
        for (const XmlNode& member : part.children)
            EXPECT_EQ(member.ns, "") << "member " << member.name.toStdString() << " must be unqualified";
    }
    return *o;
}

} // namespace

// Every operation of the contract: the element names of its parameters,
// the members written, and the answer read back.
TEST_F(ReportClientTest, EachOperationSendsItsElementsAndReturnsTheBytes) {
    // Each structure gets just the members its case expects below, as unassigned members would not
    // be written.
    parametersClass doc;
    doc.dataDoc = reportDateUtc(QDate(2024, 3, 5), false);
    doc.marcheazaListare = true;
    doc.nrDoc = "123";
    doc.tipDoc = "FactCI";
    parametersClassListaDocCuData lista;
    lista.dataList = reportDateUtc(QDate(2024, 3, 5), false);
    lista.numeLista = "L1";
    lista.partener = "ACME SRL";
    paramDataList period;
    period.dataIncep = reportDateUtc(QDate(2024, 1, 1), true);
    period.dataSf = reportDateUtc(QDate(2024, 1, 31), true);
    period.titluRaport = "Vanzari";

    // The lists are compared in order, so they fix the sequence of the elements as well as their
    // names.
    const QStringList docMembers{"dataDoc", "marcheazaListare", "nrDoc", "tipDoc"};
    const QStringList accessMembers{"dataBase", "fileType", "password", "reportName", "user"};
    struct Case {
        QString op;
        // The lambdas capture by reference and run later in the loop, so the structures above must
        // stay alive and unchanged until then.
        std::function<QByteArray()> call;
        QStringList parts;
        QStringList secondPartMembers; // members of the part after accessPoint
    };
    // The name of the second element depends on the operation, not on the argument's type: the
    // same doc travels as paramsCall in printDoc but as parametersClass in printDocFaraTip.
    const QList<Case> cases{
        {"printDocFaraTip",
         [&] { return ws.printDocFaraTip(access, doc); },
         {"accessPoint", "parametersClass"},
         docMembers},
        {"printConfInstPlata",
         [&] { return ws.printConfInstPlata(access, lista); },
         {"accessPoint", "paramsCall"},
         {"dataList", "numeLista", "partener"}},
        {"printDoc", [&] { return ws.printDoc(access, doc); }, {"accessPoint", "paramsCall"}, docMembers},
        {"printFoaieParcurs",
         [&] { return ws.printFoaieParcurs(access, doc); },
         {"accessPoint", "parametersClass"},
         docMembers},
        {"printRaportUnParam",
         [&] { return ws.printRaportUnParam(access, doc); },
         {"accessPoint", "parametersClass"},
         docMembers},
        {"printRaportDoiParam",
         [&] { return ws.printRaportDoiParam(access, "Titlu", "a = 1"); },
         {"accessPoint", "pTitluRaport", "pWhere"},
         {}},
        {"printRaportDataList",
         [&] { return ws.printRaportDataList(access, period); },
         {"accessPoint", "paramDataList"},
         {"dataIncep", "dataSf", "titluRaport"}},
        {"printRaportDataListOLD",
         [&] { return ws.printRaportDataListOLD(access, period); },
         {"accessPoint", "paramDataList"},
         {"dataIncep", "dataSf", "titluRaport"}},
        {"printSalRaportFaraParam", [&] { return ws.printSalRaportFaraParam(access); }, {"accessPoint"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op.toStdString());
        const QByteArray bytes = c.call();
        EXPECT_EQ(bytes, server.pdf);
        const XmlNode& op = lastOperation(server, c.op);
        EXPECT_EQ(op.childNames(), c.parts);
        EXPECT_EQ(op.children.value(0).childNames(), accessMembers);
        // Only two-part requests have a structure in second place. printRaportDoiParam sends two
        // plain texts after accessPoint and printSalRaportFaraParam sends nothing, so their empty
        // lists are not compared.
        if (c.parts.size() == 2) EXPECT_EQ(op.children.value(1).childNames(), c.secondPartMembers);
    }

    // version: no parameters at all, a text answer
    EXPECT_EQ(ws.version(), server.versionText);
    EXPECT_TRUE(lastOperation(server, "version").children.isEmpty());
    // Nine cases plus version make ten requests: one per call, with no retry and no separate fetch
    // of the service description.
    EXPECT_EQ(server.requests.size(), cases.size() + 1);
}

TEST_F(ReportClientTest, MembersCarryTheirValuesAndUnassignedOnesAreAbsent) {
    parametersClass p;
    // The true flag puts the time at noon UTC, hence the T12:00:00.000Z expected below.
    p.dataDoc = reportDateUtc(QDate(2024, 12, 31), true);
    p.nrDoc = "FC-0007";
    p.marcheazaListare = false; // a false boolean is still sent
    ws.printDoc(access, p);
    const XmlNode& op = lastOperation(server, "printDoc");
    const XmlNode* params = op.child("paramsCall");
    // Stops the test here, since the lines below dereference the pointer.
    ASSERT_TRUE(params);
    // nrDoc was assigned before marcheazaListare but is expected after it: the order written is
    // fixed and does not follow the assignments. tipDoc was not assigned and is absent.
    EXPECT_EQ(params->childNames(), QStringList({"dataDoc", "marcheazaListare", "nrDoc"}));
    EXPECT_EQ(params->childText("dataDoc"), "2024-12-31T12:00:00.000Z");
    EXPECT_EQ(params->childText("marcheazaListare"), "false");
    EXPECT_EQ(params->childText("nrDoc"), "FC-0007");
    const XmlNode* ap = op.child("accessPoint");
    ASSERT_TRUE(ap);
    EXPECT_EQ(ap->childText("dataBase"), "qir_demo");
    EXPECT_EQ(ap->childText("fileType"), "pdf");
    EXPECT_EQ(ap->childText("password"), "secret");
    EXPECT_EQ(ap->childText("reportName"), "FactCI_std");
    EXPECT_EQ(ap->childText("user"), "QIR");

    // With only reportName assigned, the other four members must be missing altogether, not sent
    // as empty elements.
    accessClass partial;
    partial.reportName = "R";
    ws.printSalRaportFaraParam(partial);
    EXPECT_EQ(lastOperation(server, "printSalRaportFaraParam").child("accessPoint")->childNames(),
              QStringList({"reportName"}));
}

TEST_F(ReportClientTest, TextTravelsAsUtf8AndSpecialCharactersSurvive) {
    const QString title = QString::fromUtf8("Situație vânzări – «ăîșțâ» €");
    // Holds characters that have a meaning in XML. Left unescaped, the ampersand and the < would
    // break the envelope or change its structure.
    const QString where = "partener = 'A&B <SRL>' and \"x\" > 1";
    ws.printRaportDoiParam(access, title, where);
    const auto& req = server.requests.last();
    // Looks at the raw bytes because the parsed value alone proves less: numeric character
    // references would read back the same.
    EXPECT_TRUE(req.body.contains(title.toUtf8())) << "title must be written as UTF-8";
    const XmlNode& op = lastOperation(server, "printRaportDoiParam");
    EXPECT_EQ(op.childText("pTitluRaport"), title);
    EXPECT_EQ(op.childText("pWhere"), where);
}

TEST_F(ReportClientTest, DatesAndNumbersUseTheSchemaForms) {
    // False gives midnight and true gives noon, both in UTC. The leap day shows that the date is
    // carried over without shifting.
    EXPECT_EQ(xsdDateTime(reportDateUtc(QDate(2024, 2, 29), false)), "2024-02-29T00:00:00.000Z");
    EXPECT_EQ(xsdDateTime(reportDateUtc(QDate(2024, 2, 29), true)), "2024-02-29T12:00:00.000Z");
    paramDataList p;
    // 4.9772 has no exact binary form, so this catches a conversion that writes stray digits such
    // as 4.9771999999999998.
    p.cursRaportare = 4.9772;
    p.monedaRaportare = "EUR";
    ws.printRaportDataList(access, p);
    const XmlNode* params = lastOperation(server, "printRaportDataList").child("paramDataList");
    ASSERT_TRUE(params);
    EXPECT_EQ(params->childNames(), QStringList({"cursRaportare", "monedaRaportare"}));
    EXPECT_EQ(params->childText("cursRaportare"), "4.9772");
}

TEST_F(ReportClientTest, AnswersAreDecodedWhateverTheirLayout) {
    // Makes the server break the base64 text into lines, which the decoder has to skip.
    server.wrapBase64 = true;
    QByteArray big;
    // Since 7 and 256 have no common factor, the low byte runs through all 256 values before
    // repeating. The data therefore includes zero bytes, which would cut short any handling as a C
    // string.
    for (int i = 0; i < 5000; ++i) big.append(char((i * 7) & 0xff));
    server.pdf = big;
    EXPECT_EQ(ws.printDoc(access, {}), big);

    // A nil answer counts as an empty document, not as an error.
    server.answer = FakeReportServer::Answer::Nil;
    EXPECT_TRUE(ws.printDoc(access, {}).isEmpty());

    // Back to an ordinary answer, now with no content: it must give the same empty result as nil.
    server.answer = FakeReportServer::Answer::Pdf;
    server.pdf.clear();
    EXPECT_TRUE(ws.printDoc(access, {}).isEmpty());
}

TEST_F(ReportClientTest, FaultsAndTransportFailuresRaiseErrorsWithTheirMessage) {
    struct Case {
        FakeReportServer::Answer answer;
        bool fault;
        QString messagePart;
    };
    server.faultMessage = "Raportul FactCI_std nu exista pe server";
    // The first two are answers in which the service itself reports a fault, with and without a
    // detail part; both must yield the same message. In the other two no usable SOAP answer
    // arrives, so isFault() is false.
    const QList<Case> cases{
        {FakeReportServer::Answer::Fault, true, "Raportul FactCI_std nu exista pe server"},
        {FakeReportServer::Answer::FaultWithoutDetail, true, "Raportul FactCI_std nu exista pe server"},
        {FakeReportServer::Answer::HttpError, false, "a raspuns cu eroarea HTTP 503."},
        {FakeReportServer::Answer::Garbage, false, "nu este un raspuns SOAP valid"},
    };
    for (const Case& c : cases) {
        server.answer = c.answer;
        try {
            ws.printDoc(access, {});
            // ADD_FAILURE rather than FAIL, so the remaining answers are still tried.
            ADD_FAILURE() << "no error for answer " << int(c.answer);
        } catch (const QirWebReportError& e) {
            EXPECT_EQ(e.isFault(), c.fault) << e.message().toStdString();
            // A fault's text must arrive unaltered, with nothing put around it. The other messages
            // are only searched, because they hold more than the part listed.
            if (c.fault)
                EXPECT_EQ(e.message(), c.messagePart);
            else
                EXPECT_TRUE(e.message().contains(c.messagePart)) << e.message().toStdString();
        }
    }
}

TEST_F(ReportClientTest, AnUnreachableServerRaisesATransportError) {
    quint16 closedPort;
    {
        // Port 0 lets the system choose a free port. The probe is destroyed at the end of this
        // block, which closes the port again, so the connection below is refused at once instead
        // of timing out.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress("127.0.0.1"), 0));
        closedPort = probe.serverPort();
    }
    ts.profile().gJasIp = QString("127.0.0.1:%1").arg(closedPort);
    try {
        ws.printDoc(access, {});
        FAIL() << "no error";
    } catch (const QirWebReportError& e) {
        EXPECT_FALSE(e.isFault());
        // The message names the host only; the port given in the profile is left out.
        EXPECT_EQ(e.message(), "Nu se poate contacta serverul de rapoarte (127.0.0.1): conexiunea a fost refuzata "
                               "(serviciul nu ruleaza sau portul este gresit).");
    }
}

TEST_F(ReportClientTest, ASilentServerRunsIntoTheReceiveTimeout) {
    server.answer = FakeReportServer::Answer::Silent;
    // In milliseconds, so the test waits about a third of a second.
    channel.setReceiveTimeout(300);
    QElapsedTimer t;
    t.start();
    try {
        ws.printDoc(access, {});
        FAIL() << "no time-out";
    } catch (const QirWebReportError& e) {
        EXPECT_FALSE(e.isFault());
        EXPECT_EQ(e.message(), "Nu se poate contacta serverul de rapoarte (127.0.0.1): serverul nu a raspuns in timp util.");
    }
    EXPECT_EQ(server.requests.size(), 1) << "the request reached the server before the wait began";
    // The bound is far above the 300 ms set, to tolerate a slow machine while still catching a
    // wait that ignores the setting.
    EXPECT_LT(t.elapsed(), 20000);
}

TEST_F(ReportClientTest, TheAddressIsRebuiltBeforeEveryCall) {
    FakeReportServer second;
    ws.printDoc(access, {});
    EXPECT_EQ(channel.url(), "http://" + server.hostPort() + "/JavaReportService/QirWebReportService?WSDL");
    // Only the profile changes; the channel and the client stay the same, so a URL kept from the
    // first call would send the next one to the old server.
    ts.profile().gJasIp = second.hostPort();
    ws.printDoc(access, {});
    // One request each: the second call reached the new server and was not sent to the first as
    // well.
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_EQ(second.requests.size(), 1);
    EXPECT_EQ(qirWebReportAddress("https", "rapoarte.example:8443"),
              "https://rapoarte.example:8443/JavaReportService/QirWebReportService?WSDL");
    // A bad address is refused before anything is sent.
    ts.profile().gJasProtocol = "ftp";
    // The ftp scheme is refused with the same exception type as other failures, so callers need
    // only one handler.
    EXPECT_THROW(ws.printDoc(access, {}), QirWebReportError);
}

TEST_F(ReportClientTest, HttpsRefusesAnUntrustedCertificate) {
    // The argument makes this server speak TLS, with the certificate that is added as a trust
    // anchor further down.
    FakeReportServer tls(true);
    ts.profile().gJasProtocol = "https";
    ts.profile().gJasIp = tls.hostPort();
    try {
        ws.printDoc(access, {});
        FAIL() << "a self-signed certificate was accepted";
    } catch (const QirWebReportError& e) {
        // A refused certificate is reported as a transport failure, since no SOAP answer was ever
        // read.
        EXPECT_FALSE(e.isFault());
        EXPECT_TRUE(e.message().contains("certificatul serverului nu este de incredere")) << e.message().toStdString();
    }
    EXPECT_TRUE(tls.requests.isEmpty()) << "nothing may be sent over an unverified connection";

    // The same server is accepted once its certificate is a trust anchor,
    // so the refusal above came from the check, not from a broken TLS path.
    SoapChannel trusting;
    trusting.addCaCertificates({FakeReportServer::certificate()});
    // A separate client on its own channel, so the added trust does not reach the fixture's
    // channel. It uses the same profile, which still points at the TLS server.
    QirWebReport ws2(trusting, ts.session.profile());
    EXPECT_EQ(ws2.printDoc(access, {}), tls.pdf);
    // The count includes the refused attempt, which left no request behind.
    EXPECT_EQ(tls.requests.size(), 1);
}

// A date that was assigned but is empty or invalid is left out of the
// request, as if it had not been assigned; the bytes sent show it.
TEST_F(ReportClientTest, AssignedButEmptyOrInvalidDatesAreLeftOut) {
    // Four ways to an unusable date: a null date-time, a null date through the helper, 30
    // February, and a valid time joined to a null date. The last shows that a time alone does not
    // make the value count as present.
    const QDateTime dates[] = {QDateTime(), reportDateUtc(QDate(), true), reportDateUtc(QDate(2024, 2, 30), false),
                               QDateTime(QDate(), QTime(12, 0), Qt::UTC)};
    for (const QDateTime& d : dates) {
        SCOPED_TRACE(d.toString().toStdString());
        parametersClass p;
        p.dataDoc = d;
        p.nrDoc = "FC-1";
        ws.printDoc(access, p);
        const QByteArray sent = server.requests.last().body;
        // Searching the raw body for the bare name also catches an empty or nil element, which
        // would still contain it.
        EXPECT_FALSE(sent.contains("dataDoc")) << sent.toStdString();
        EXPECT_TRUE(sent.contains("<nrDoc>FC-1</nrDoc>")) << sent.toStdString();
        paramDataList l;
        // A valid date beside the bad one shows that only the bad member is dropped, not the whole
        // structure.
        l.dataIncep = reportDateUtc(QDate(2024, 1, 1), true);
        l.dataSf = d;
        ws.printRaportDataList(access, l);
        const QByteArray sent2 = server.requests.last().body;
        EXPECT_FALSE(sent2.contains("dataSf")) << sent2.toStdString();
        EXPECT_TRUE(sent2.contains("<dataIncep>2024-01-01T12:00:00.000Z</dataIncep>")) << sent2.toStdString();
    }
}

namespace {

// Every way a network exchange can fail has a Romanian reason; none hands on
// Qt's English text ("Host rapoarte.exemplu.ro not found").
TEST(NetworkFailureReason, EveryFailureHasARomanianReason) {
    // The codes come from Qt's own metadata, so those added by a newer Qt are tested without
    // editing a list here.
    const QMetaEnum errors = QMetaEnum::fromType<QNetworkReply::NetworkError>();
    for (int i = 0; i < errors.keyCount(); ++i) {
        const auto e = QNetworkReply::NetworkError(errors.value(i));
        // NoError is part of the same enumeration but is no failure, so it needs no reason.
        if (e == QNetworkReply::NoError) continue;
        SCOPED_TRACE(errors.key(i));
        // 500 is passed as the HTTP status for every code, including those where no HTTP answer
        // would exist; the text must still be in Romanian.
        const QString t = networkFailureReason(e, 500);
        EXPECT_FALSE(t.isEmpty());
        // Fragments typical of Qt's English messages, compared without regard to case. Romanian
        // words such as "eroarea" and "conexiunea" contain none of them.
        for (const char* english : {"not found", "refused", "timed out", "error ", "host", "SSL", "connection"})
            EXPECT_FALSE(t.contains(english, Qt::CaseInsensitive)) << t.toStdString();
    }
    EXPECT_EQ(networkFailureReason(QNetworkReply::HostNotFoundError),
              "serverul nu a fost gasit (verificati adresa din setari si conexiunea la retea)");
    // With a status given, the reason quotes its number: 404 here.
    EXPECT_EQ(networkFailureReason(QNetworkReply::ContentNotFoundError, 404), "serverul a raspuns cu eroarea HTTP 404");
}

} // namespace
