// The invoice's delivery order to the logistics provider DSV ("Alte
// Functiuni" / "ExternalizareStocDSV"), against a fake SFTP server on
// 127.0.0.1 with its host key checked: refused when the stock check finds the
// invoice not operated, sent and recorded (the editor shows the record),
// refused by a wrong host key or a silent server with both messages and
// nothing recorded.
#include "documents/DocFixture.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "support/FakeSftpServer.h"
#include "support/LedgerCheck.h"
#include "support/ScopedEnv.h"
#include "support/WindowFixture.h"
#include <QDir>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::test;

namespace {

// Each test opens the invoice EF000002, which the test database must already hold, and runs the
// menu item "ExternalizareStocDSV". The result is checked in the fake server's inbox, in the row
// count of doc_stoc_extern and in the editor's provider box. SetUp points the client at the fake
// server, completes the data the order needs and turns the stock check off, so only the test that
// turns it on again meets that refusal. Every test ends with the ledger check.
const QDate kData(2026, 12, 1);
const QString kNr = QStringLiteral("EF000002");

class InvoiceDsvTest : public WindowTest<DocDbTest> {
protected:
    ScopedEnv env;
    FakeSftpServer sftp;

    void SetUp() override {
        WindowTest::SetUp();
        // The key of this run's fake server, which the client must find here; one failing case
        // replaces it with a different key.
        env.set("QIR_DSV_KNOWN_HOSTS", sftp.knownHosts().toUtf8());
        // In seconds, as the message of the "no answer" case shows.
        env.set("QIR_DSV_TIMEOUT", "20");
        // Must equal the key given to o_secret_cripteaza below, with which the account's password
        // is encrypted.
        env.set("QIR_SECRET_KEY", "cheia-testului");
        // Puts a placeholder in the folder before the first upload; inbox() leaves it out of its
        // list.
        sftp.put("/inbox/.keep", "");
        // what the provider's order needs: article codes, a delivery address, the warehouse's account
        db().execScript(R"(
update articol set cod_art = coalesce(nullif(trim(cod_art), ''), 'C' || left(md5(articol), 8))
 where articol in (select articol from doc_poz where nr_doc = 'EF000002' and tip_doc = 'FactCI');
update partener set adresa = coalesce(nullif(trim(adresa), ''), 'Str. Ștefan 1')
 where partener = (select partener from doc where nr_doc = 'EF000002' and tip_doc = 'FactCI');
update doc set magazie_sursa = coalesce(magazie_sursa, (select min(magazie) from magazie))
 where nr_doc = 'EF000002' and tip_doc = 'FactCI';
)");
        // Runs after the script above because it copies magazie_sursa from the invoice; for an
        // invoice without a warehouse the account would otherwise get none either.
        db().execCommand("insert into firma_servicii_web (firma, user_name, user_pass, adresa_ip, magazie) "
                         "select 'DSV', 'edi', o_secret_cripteaza('parola', 'cheia-testului'), :h, magazie_sursa from doc "
                         "where nr_doc = 'EF000002' and tip_doc = 'FactCI'",
                         {{"h", Value(sftp.hostPort())}});
        // The invoice is not operated in stock, so with this check on the sending would be refused
        // before the server is reached.
        db().execCommand("update config_qir set da_nu_verif_stoc_la_listare_factura = false");
    }
    // Can be called repeatedly: the form is shown only when it is hidden, but the invoice is
    // loaded on each call.
    TfrmClientFacturiInterne_pg& editor() {
        auto& w = form<TfrmClientFacturiInterne_pg>();
        if (!w.isVisible()) w.showForm();
        w.show({kData, "FactCI", kNr}, OpenMode::Modeless);
        return w;
    }
    // Looks at the server's own folder on disk, so the check does not depend on the client being
    // tested.
    QStringList inbox() {
        QStringList names = QDir(sftp.local("/inbox")).entryList(QDir::Files);
        names.removeAll(".keep");
        return names;
    }
    // A missing box gives a text of its own; an empty string would let the checks for "no
    // provider" pass without the box.
    QString shownProvider(TfrmClientFacturiInterne_pg& w) {
        auto* e = w.findChild<QLineEdit*>("cxDBTextEdit_FirmaExternalizareStoc");
        return e ? e->text() : QStringLiteral("<no box>");
    }
    long long records() { return db().scalar("select count(*) from doc_stoc_extern").asInt64(); }
    void expectLedger() {
        const QStringList v = ledgerViolations(db());
        EXPECT_TRUE(v.isEmpty()) << v.join("\n").toStdString();
    }
};

TEST_F(InvoiceDsvTest, TheDeliveryOrderIsSentRecordedAndShown) {
    auto& w = editor();
    // Empty before the sending, so the "DSV" found later comes from this run.
    EXPECT_EQ(shownProvider(w), "");
    EXPECT_TRUE(w.runMenuItem("ExternalizareStocDSV"));
    EXPECT_EQ(dialogs.messages, QStringList{"Fisierul a fost pus pe FTP!"});
    const QStringList files = inbox();
    ASSERT_EQ(files.size(), 1);
    const QByteArray xml = sftp.read("/inbox/" + files[0]);
    // The uploaded bytes must equal what the database function gives for the same invoice. The
    // date is written out in the SQL, so it has to follow kData if that changes.
    EXPECT_EQ(xml, db().scalar("select aviz_xml_dsv from o_externalizare_aviz_dsv('2026-12-01', 'FactCI', :n)",
                               {{"n", Value(kNr)}})
                       .asString()
                       .toUtf8());
    EXPECT_TRUE(xml.contains("<DocumentNumber>EF000002</DocumentNumber>")) << xml.constData();
    EXPECT_EQ(records(), 1);
    EXPECT_EQ(shownProvider(w), "DSV"); // the editor's record read again
    expectLedger();
}

TEST_F(InvoiceDsvTest, TheStockCheckRefusesAnInvoiceNotOperated) {
    // Undoes the setting of SetUp for this test only.
    db().execCommand("update config_qir set da_nu_verif_stoc_la_listare_factura = true");
    auto& w = editor();
    // This refusal makes the menu item return false, while a failed transfer, in the test below,
    // returns true.
    EXPECT_FALSE(w.runMenuItem("ExternalizareStocDSV"));
    EXPECT_EQ(dialogs.messages, QStringList{"Factura nu este operata in stoc ! Nu se poate transmite."});
    EXPECT_TRUE(inbox().isEmpty());
    EXPECT_EQ(records(), 0);
    expectLedger();
}

TEST_F(InvoiceDsvTest, AFailedSendingSaysWhyAndRecordsNothing) {
    struct Case {
        const char* what;
        // A function, not a value, because it has to run inside the loop, after the defaults are
        // restored.
        std::function<void()> arrange;
        QString text;
    };
    for (const Case& c :
         std::vector<Case>{{"another host key", [&] { env.set("QIR_DSV_KNOWN_HOSTS", sftp.knownHosts(true).toUtf8()); },
                            "Err SFTP:Transferul SFTP cu serverul DSV (" + sftp.hostPort() +
                                ") a esuat: cheia serverului nu corespunde celei din known_hosts (s-a schimbat); "
                                "nu s-a transferat nimic."},
                           {"no answer",
                            [&] {
                                sftp.silent = true;
                                // Keeps the wait short and is the number expected in the message,
                                // "in 3 secunde".
                                env.set("QIR_DSV_TIMEOUT", "3");
                            },
                            "Err SFTP:Transferul SFTP cu serverul DSV (" + sftp.hostPort() +
                                ") a esuat: serverul nu a raspuns in 3 secunde."}}) {
        SCOPED_TRACE(c.what);
        // Back to a working setup before each case, so the wrong host key of the first is not
        // carried into the second.
        env.set("QIR_DSV_KNOWN_HOSTS", sftp.knownHosts().toUtf8());
        env.set("QIR_DSV_TIMEOUT", "20");
        sftp.silent = false;
        c.arrange();
        dialogs.messages.clear();
        auto& w = editor();
        EXPECT_TRUE(w.runMenuItem("ExternalizareStocDSV"));
        // Exactly two are expected, and both are read by position: first the reason, then that the
        // file was not sent.
        ASSERT_EQ(dialogs.messages.size(), 2) << dialogs.messages.join("; ").toStdString();
        EXPECT_EQ(dialogs.messageAt(0), c.text);
        EXPECT_EQ(dialogs.messageAt(1), "Fisierul nu a fost pus pe FTP!");
        EXPECT_EQ(records(), 0);
        EXPECT_EQ(shownProvider(w), "");
    }
    sftp.silent = false;
    // One check after the loop is enough, as a file left by either case would still be there.
    EXPECT_TRUE(inbox().isEmpty());
    expectLedger();
}

} // namespace
