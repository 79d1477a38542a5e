#pragma once
// The tax authority's e-invoice upload service stood in for on 127.0.0.1:
// every file is accepted with upload index 5001. While the object lives the
// program is pointed at it (its address, a token file written in `folder`,
// the fake's certificate); the settings are put back when it goes.
#include "support/FakeHttpsServer.h"
#include "support/FakeReportServer.h"
#include "support/ScopedEnv.h"
#include <QDir>
#include <QFile>
#include <QNetworkProxy>

namespace qir::test {

struct FakeEInvoiceUpload {
    explicit FakeEInvoiceUpload(const QString& folder) {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        spv.answer = [](const FakeHttpsServer::Request&) {
            return FakeHttpsServer::Reply{200, "application/xml",
                                          "<header xmlns=\"mfp:anaf:dgti:spv:respUploadFisier:v1\" "
                                          "ExecutionStatus=\"0\" index_incarcare=\"5001\"/>"};
        };
        QFile token(QDir(folder).filePath(QStringLiteral("token")));
        if (token.open(QIODevice::WriteOnly)) token.write("tok");
        token.close();
        env.set("QIR_EFACTURA_URL", spv.address().toUtf8());
        env.set("QIR_EFACTURA_TOKEN_FILE", token.fileName().toUtf8());
        env.set("QIR_WEB_CA_FILE", FakeReportServer::fixturePath("fake_report_server.crt").toUtf8());
    }
    FakeHttpsServer spv;
    ScopedEnv env;
};

} // namespace qir::test
