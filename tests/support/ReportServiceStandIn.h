#pragma once
// What a print test through the report service stands on: a fake report
// server on 127.0.0.1, the shell that is handed the returned PDF, and a
// temporary folder as the process's "Temp" (put back when the test ends).
// A test fixture derives from it beside its own base and calls
// `pointAtReportService` in its SetUp.
#include "core/Session.h"
#include "support/FakeReportServer.h"
#include "support/FakeShell.h"
#include "support/ScopedEnv.h"
#include <QNetworkProxy>
#include <QTemporaryDir>

namespace qir::test {

class ReportServiceStandIn {
protected:
    FakeShell shell;
    FakeReportServer report;
    QTemporaryDir temp;

    // No proxy between the client and the fake, "Temp" the test's folder, the
    // operator's profile addressing the fake's database "qir_demo".
    void pointAtReportService(OperatorProfile& p) {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        m_env.set("Temp", temp.path().toUtf8());
        p.gJasProtocol = "http";
        p.gJasIp = report.hostPort();
        p.gBazaDate = "qir_demo";
    }
    // A parameter and the report name of the last request.
    QString lastParam(const char* name) {
        const XmlNode* op = report.requests.last().operation();
        return op ? op->child("paramsCall")->childText(QString::fromLatin1(name)) : QString();
    }
    QString lastReport() {
        const XmlNode* op = report.requests.last().operation();
        return op ? op->child("accessPoint")->childText("reportName") : QString();
    }

private:
    ScopedEnv m_env;
};

} // namespace qir::test
