// The mail layer against a fake SMTP server on 127.0.0.1: the missing-value
// lines, a message with its attachment, STARTTLS and implicit TLS with the
// certificate verified, and the failures (bad certificate, no STARTTLS,
// refused recipient, silence, unreadable attachment) with their seven lines.
#include "app/services/MailUtilities.h"
#include "support/FakeSmtpServer.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qir;
using qir::test::FakeSmtpServer;

namespace {

// Sends through one mail object that lasts the whole test, so a test with several sends also shows
// that nothing of an earlier one is carried into the next. Trust in the fake server's certificate
// comes from an environment variable, which is put back afterwards.
class MailTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Whether the variable was set is kept apart from its value, since qgetenv gives an empty
        // array for an unset variable as well. TearDown can then unset it again instead of leaving
        // it set but empty.
        m_hadCa = qEnvironmentVariableIsSet("QIR_WEB_CA_FILE");
        m_oldCa = qgetenv("QIR_WEB_CA_FILE");
        qputenv("QIR_WEB_CA_FILE", FakeSmtpServer::caFile().toUtf8());
        ASSERT_TRUE(dir.isValid());
        pdf = dir.filePath("FactCI 7.pdf");
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pdfBytes);
    }
    void TearDown() override {
        if (m_hadCa)
            qputenv("QIR_WEB_CA_FILE", m_oldCa);
        else
            qunsetenv("QIR_WEB_CA_FILE");
    }
    // tls chooses how the connection is secured. ssl does not: with it false, the STARTTLS and
    // implicit sends are still encrypted, and the failure tests see it only in the SSL line.
    // disconnectLine adds "Deconectat" after a successful send.
    void send(FakeSmtpServer& s, MailTls tls, bool ssl, const QString& attachment = {}, bool disconnectLine = false) {
        mail.send(tls, disconnectLine, "127.0.0.1", s.port(), ssl, "secret pw", "vanzari@firma.example",
                  "Firma <vanzari@firma.example>", "client@alfa.example; contabil@alfa.example",
                  "Trimitere factura email FactCI 7 ", "Factura se gaseste în fișierul atașat", attachment);
    }
    // The six setting lines that follow the cause of a failure. The port stays a placeholder
    // because each fake server has its own; ssl is "-1" for true and "0" for false.
    QStringList errorLines(const char* ssl) const {
        return {"ERROR: HOST 127.0.0.1",
                QString("ERROR: PORT %1"),
                QString("ERROR: SSL  ") + ssl,
                "ERROR: USER vanzari@firma.example",
                "ERROR: FROM Firma <vanzari@firma.example>",
                "ERROR: DESTINATION client@alfa.example; contabil@alfa.example"};
    }
    // Reads the list from its end: six setting lines, and before them the cause. Lines such as
    // "Conectat" may come earlier, hence at least 7 and not exactly 7. An empty why matches any
    // text, so only the "ERROR: " prefix of the cause is then checked.
    void expectFailure(const FakeSmtpServer& s, const char* ssl, const QString& why) {
        EXPECT_FALSE(mail.da_nu_transmis);
        const QStringList& m = mail.emailServerMessage;
        ASSERT_GE(m.size(), 7) << m.join("|").toStdString();
        const QStringList tail = m.mid(m.size() - 6);
        QStringList want = errorLines(ssl);
        want[1] = want[1].arg(s.port());
        EXPECT_EQ(tail, want);
        EXPECT_TRUE(m[m.size() - 7].startsWith("ERROR: ")) << m[m.size() - 7].toStdString();
        EXPECT_TRUE(m[m.size() - 7].contains(why)) << m[m.size() - 7].toStdString();
        // Each line is followed by a space, the last one included.
        EXPECT_EQ(mail.msgErrSendMail, m.join(" ") + " ");
        EXPECT_TRUE(s.messages.isEmpty());
    }

    TfrmMailUtilities mail;
    QTemporaryDir dir;
    QString pdf;
    // 9 + 3000 + 7 = 3016 bytes give 4024 base64 characters, or 53 lines of 76, so the attachment
    // check really covers line wrapping.
    const QByteArray pdfBytes = QByteArray("%PDF-1.4\n") + QByteArray(3000, 'x') + "\n%%EOF\n";

private:
    bool m_hadCa = false;
    QByteArray m_oldCa;
};

TEST_F(MailTest, MissingValuesAreListedAndNothingIsSent) {
    FakeSmtpServer s;
    // A marker: the check for missing values fills emailServerMessage but must leave this text
    // alone.
    mail.msgErrSendMail = "earlier";
    mail.SendMail_New("127.0.0.1", s.port(), false, "", "", "", "client@alfa.example", "", "", "");
    EXPECT_EQ(mail.emailServerMessage, (QStringList{"Lipseste subiectul mail-lului", "Lipseste textul mail-lului"}));
    EXPECT_FALSE(mail.da_nu_transmis);
    EXPECT_EQ(mail.msgErrSendMail, "earlier");
    // An empty host, port 0 and an empty recipient each give a line. The two lines of the call
    // before are gone, so the list starts afresh with each call.
    mail.SendMail("", 0, false, "", "", "", "", "s", "b", "");
    EXPECT_EQ(mail.emailServerMessage,
              (QStringList{"Lipseste denumire serviciu SMTP", "Lipseste portul de iesire pentru serviciul SMTP",
                           "Lipseste destinatarul mail-ului"}));
    EXPECT_EQ(s.connections, 0);
}

TEST_F(MailTest, AMessageWithItsAttachmentInEachTlsMode) {
    struct Case {
        const char* name;
        FakeSmtpServer::Tls server;
        MailTls client;
        bool encrypted;
    };
    for (const Case& c : std::vector<Case>{{"plain", FakeSmtpServer::Tls::None, MailTls::None, false},
                                           {"starttls", FakeSmtpServer::Tls::StartTls, MailTls::StartTls, true},
                                           {"implicit", FakeSmtpServer::Tls::Implicit, MailTls::Implicit, true}}) {
        SCOPED_TRACE(c.name);
        // A new server for each mode, so its message list holds just this send.
        FakeSmtpServer s(c.server);
        send(s, c.client, false, pdf, true);
        EXPECT_TRUE(mail.da_nu_transmis) << mail.emailServerMessage.join("|").toStdString();
        EXPECT_EQ(mail.emailServerMessage, (QStringList{"Conectat", "Deconectat"}));
        EXPECT_EQ(mail.serverAnswer, "250 2.0.0 OK queued as 1");
        ASSERT_EQ(s.messages.size(), 1);
        const FakeSmtpServer::Message& m = s.messages[0];
        EXPECT_EQ(m.encrypted, c.encrypted);
        EXPECT_EQ(m.from, "<vanzari@firma.example>");
        EXPECT_EQ(m.to, (QStringList{"<client@alfa.example>", "<contabil@alfa.example>"}));
        EXPECT_EQ(m.user, "vanzari@firma.example");
        EXPECT_EQ(m.password, "secret pw");
        // The space at the end of the subject has to survive up to the line break.
        EXPECT_TRUE(m.data.contains("Subject: Trimitere factura email FactCI 7 \r\n"));
        EXPECT_TRUE(m.data.contains("filename=\"FactCI 7.pdf\""));
        EXPECT_TRUE(m.data.contains("Content-Type: application/pdf"));
        // the attachment's bytes, base64 in lines of 76
        EXPECT_TRUE(QByteArray(m.data).replace("\r\n", "").contains(pdfBytes.toBase64()));
        // the UTF-8 body, quoted-printable
        EXPECT_TRUE(m.data.contains("=C3=AEn fi=C8=99ierul ata=C8=99at"));
    }
    // the next message carries no attachment of the one before
    FakeSmtpServer s;
    // Same mail object, now without an attachment and without the disconnect line.
    send(s, MailTls::None, false);
    ASSERT_EQ(s.messages.size(), 1);
    EXPECT_FALSE(s.messages[0].data.contains("filename="));
    EXPECT_EQ(mail.emailServerMessage, QStringList{"Conectat"});
}

TEST_F(MailTest, FailuresGiveTheSevenLinesAndNothingIsSent) {
    { // the certificate is verified: an unknown authority fails the TLS step
        // Without the variable the fake server's authority is unknown to the client, so the TLS
        // step has to fail. It is set again at the end of the block for the sends that follow.
        qunsetenv("QIR_WEB_CA_FILE");
        FakeSmtpServer s(FakeSmtpServer::Tls::StartTls);
        send(s, MailTls::StartTls, true);
        expectFailure(s, "-1", "");
        qputenv("QIR_WEB_CA_FILE", FakeSmtpServer::caFile().toUtf8());
    }
    { // STARTTLS required from a server that does not offer it
        FakeSmtpServer s(FakeSmtpServer::Tls::None);
        send(s, MailTls::StartTls, true);
        expectFailure(s, "-1", "");
    }
    { // refused recipients: the server's answer in the error line
        FakeSmtpServer s;
        s.refuseRecipients = true;
        send(s, MailTls::None, false);
        expectFailure(s, "0", "550 5.1.1 Mailbox unavailable");
    }
    { // a server that never answers: the time-out
        FakeSmtpServer s;
        s.silent = true;
        // Half a second keeps the wait for the silent server short. The limit is raised again
        // below because the mail object is used once more.
        mail.setTimeoutMs(500);
        send(s, MailTls::None, false);
        expectFailure(s, "0", "");
        EXPECT_FALSE(mail.emailServerMessage.contains("Conectat"));
        mail.setTimeoutMs(60000);
    }
    { // an attachment that cannot be read
        FakeSmtpServer s;
        send(s, MailTls::None, false, dir.filePath("lipsa.pdf"));
        expectFailure(s, "0", "Fisierul atasat nu poate fi citit");
        // The attachment is read before connecting, so the server never sees a connection.
        EXPECT_EQ(s.connections, 0);
    }
}

// The whole port number decides, not its ending: 2525 is treated like 25, without TLS.
TEST(MailTlsRule, ThePortChoosesTheSecurity) {
    EXPECT_EQ(mailTlsForPort(465), MailTls::Implicit);
    EXPECT_EQ(mailTlsForPort(587), MailTls::StartTls);
    EXPECT_EQ(mailTlsForPort(25), MailTls::None);
    EXPECT_EQ(mailTlsForPort(2525), MailTls::None);
}

} // namespace
