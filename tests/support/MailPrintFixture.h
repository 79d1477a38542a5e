#pragma once
// A document window's print and mail commands under test: the report service
// a fake report server, the operator's mail server a fake SMTP server on
// 127.0.0.1 (its password stored encrypted under the test's key, the sender
// given by the test), the temporary folder and the shell faked, every
// environment variable the test set put back afterwards.
#include "documents/DocFixture.h"
#include "support/FakeDialogs.h"
#include "support/FakeReportServer.h"
#include "support/FakeShell.h"
#include "support/FakeSmtpServer.h"
#include "support/TestSession.h"
#include <QHash>
#include <QNetworkProxy>
#include <QTemporaryDir>

namespace qir::test {

class MailPrintTest : public DocDbTest {
protected:
    explicit MailPrintTest(QString mailUser) : m_mailUser(std::move(mailUser)) {}

    TestSession ts;
    FakeDialogs dialogs;
    FakeShell shell;
    FakeReportServer report;
    FakeSmtpServer smtp;
    QTemporaryDir temp;
    QHash<QByteArray, QByteArray> oldEnv;

    void setEnv(const char* name, const QByteArray& value) {
        if (!oldEnv.contains(name)) oldEnv.insert(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        qputenv(name, value);
    }
    void SetUp() override {
        DocDbTest::SetUp();
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        setEnv("Temp", temp.path().toUtf8());
        setEnv("QIR_SECRET_KEY", "cheia-testului");
        setEnv("QIR_WEB_CA_FILE", FakeSmtpServer::caFile().toUtf8());
        ts.session.configureAll(settings());
        ts.profile().gEmitent = "QIR";
        ts.profile().gJasProtocol = "http";
        ts.profile().gJasIp = report.hostPort();
        ts.profile().gBazaDate = "qir_demo";
        ts.session.setOperatorPassword("pw");
        db().execCommand("update emitent set em_outgoing_email_server = '127.0.0.1', em_outgoing_email_port = :p, "
                         "em_outgoing_email_user = :u, em_outgoing_email_secure = false where emitent = 'QIR'",
                         {{"p", Value(int(smtp.port()))}, {"u", Value(m_mailUser)}});
        db().exec("select o_emitent_seteaza_parola_email('QIR', 'parola smtp', 'cheia-testului')");
    }
    void TearDown() override {
        destroyAllForms();
        for (auto it = oldEnv.begin(); it != oldEnv.end(); ++it) {
            if (it.value().isEmpty())
                qunsetenv(it.key().constData());
            else
                qputenv(it.key().constData(), it.value());
        }
        DocDbTest::TearDown();
    }

private:
    QString m_mailUser;
};

} // namespace qir::test
