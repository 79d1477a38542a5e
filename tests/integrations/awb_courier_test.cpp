// Consignment notes against fakes of the two couriers on 127.0.0.1 (HTTPS,
// the fake's certificate trusted through QIR_WEB_CA_FILE): the invoice's
// lines chosen, the note issued by Fan Courier (API and legacy protocol) and
// by DPD, recorded on the lines, its label stored and opened, deleted and
// confirmed; the refusals of bad input, the couriers' refusals, malformed
// answers and the time-out, with nothing stored as issued.
#include "app/services/HelpSite.h"
#include "app/door/WindowContracts.h"
#include "core/Result.h"
#include "integrations/courier/AwbWindows.h"
#include "support/FakeHttpsServer.h"
#include "support/FakeShell.h"
#include "support/LedgerCheck.h"
#include "support/TestDb.h"
#include "support/WindowFixture.h"
#include <cstring>
#include <QLabel>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QPushButton>
#include <QEventLoop>
#include <QTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qir;
using qir::test::FakeHttpsServer;
using Reply = FakeHttpsServer::Reply;
using Request = FakeHttpsServer::Request;

namespace {

// Counts a courier's `finished`; wait() runs the event loop until the next
// one arrives (the limit only guards a broken test).
class QSignalSpy {
public:
    template <class Sender, class Signal>
    QSignalSpy(Sender* s, Signal sig) {
        // m_ctx is the receiver's context, so Qt cuts the connection when the spy is destroyed and
        // a later signal cannot touch its dead members.
        QObject::connect(s, sig, &m_ctx, [this] {
            ++m_count;
            m_loop.quit();
        });
    }
    bool wait(int limitMs) {
        // Signals are counted from here on: one that came before the call is not credited. The
        // tests therefore click and wait at once, with no event loop between the two, and can use
        // one spy for several calls in a row.
        const int before = m_count;
        QTimer limit;
        // Single shot makes isActive() false once the limit has passed, which ends the loop below.
        // A repeating timer would stay active and the loop would run on.
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &m_loop, &QEventLoop::quit);
        limit.start(limitMs);
        while (m_count == before && limit.isActive()) m_loop.exec();
        return m_count > before;
    }
    bool isEmpty() const { return m_count == 0; }

private:
    QObject m_ctx;
    QEventLoop m_loop;
    int m_count = 0;
};

// The body of both couriers' labels; what reaches the shell is compared with it byte for byte.
const QByteArray kPdf = "%PDF-1.4 eticheta\n%%EOF";
// The "&" separates parameters in a query, so a password pasted unescaped into DPD's address would
// be cut there and start a stray key.
const QString kPass = QStringLiteral("parola&secreta");

// The windows run modally with scripted answers. A test stores in "lists" what the operator does
// in each window class, mostly through shipWith(), then starts the flow with runEntry(). The
// couriers' requests end in route(), whose replies are members that a test may replace before the
// call. The outcome is read afterwards from the database, the recorded dialogs and
// server.requests.
class AwbTest : public qir::test::WindowTest<qir::test::DbTest> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        ASSERT_TRUE(dir.isValid());
        const QString ca = dir.filePath("ca.pem");
        QFile f(ca);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QSslCertificate& c : FakeHttpsServer::trusted()) f.write(c.toPem());
        // Closed before the variable names the file, so the certificates are on disk by the time a
        // client reads them.
        f.close();
        setEnv("QIR_WEB_CA_FILE", ca.toUtf8());
        setEnv("QIR_SECRET_KEY", "cheia-testului");
        // In seconds, and shorter than the 15000 ms the spies wait, so a call without an answer
        // ends with the courier's own time-out before a spy gives up.
        setEnv("QIR_COURIER_TIMEOUT", "10");
        // Without the scheme, because the same text is stored as the accounts' address and set as
        // the API host. When the two match, the Fan Courier account uses the API; the legacy tests
        // change the variable so that they differ.
        host = server.address().mid(QStringLiteral("https://").size());
        setEnv("QIR_FANCOURIER_API_HOST", host.toUtf8()); // the Fan Courier accounts use the API
        server.answer = [this](const Request& r) { return route(r); };

        // Leaves exactly the four accounts inserted below, two couriers with two profiles each, so
        // a lookup cannot meet an account that was there before.
        db().execCommand("delete from firma_servicii_web");
        for (const char* firma : {"Fan Courier", "DPD"})
            for (const char* profil : {"Vanzari", "Service"}) {
                const qint64 id =
                    db().scalar("insert into firma_servicii_web (firma, client_den, client_id, user_name, "
                                "adresa_ip, protocol_transmisie) values (:f, :p, '7032158', 'ana', :h, "
                                "'https') returning id",
                                {{"f", Value(firma)}, {"p", Value(profil)}, {"h", Value(host)}})
                        .asInt64();
                // Stored by the product's own function and not by the insert, so that it lies
                // encrypted in the table; the first test checks that it is not readable there.
                storeCourierPassword(db(), id, kPass);
            }
        invoice();
        // The user's own profile is Service, yet the note of the invoice is expected with Vanzari
        // as its place of issue. The repair sheet, in a later test, does open with Service chosen.
        ts.profile().gClientDen = "Service";
    }
    void TearDown() override {
        WindowTest::TearDown();
        // A null value marks a variable that was not set before the test, so it is removed again
        // instead of being left behind empty.
        for (auto it = old.begin(); it != old.end(); ++it)
            if (it.value().isNull())
                qunsetenv(it.key().constData());
            else
                qputenv(it.key().constData(), it.value());
    }
    void setEnv(const char* name, const QByteArray& v) {
        // Remembers the value of the first call alone. A test may set the same variable several
        // times, as the legacy cases do with the API host, and a later call must not replace the
        // original with the test's own value.
        if (!old.contains(name)) old.insert(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        qputenv(name, v);
    }

    // An invoice of two stockable lines (2 x 1.2 kg and 1 x 0.5 kg) to a
    // partner with an address in Cluj.
    void invoice(const QString& nr = "AWB1") {
        // The partner and the articles tolerate a second insert because invoice() runs more than
        // once in some tests. The document does not, so callers pass a number not used before.
        db().execCommand("insert into partener (partener, judet_ro, localit, strada, nr_strada, adresa, "
                         "cod_postal_adresa, telefon, email_adr, tara) values ('Client Curier', 'Cluj', 'Cluj-Napoca', "
                         "'Str. Fabricii', '7', 'ap. 2', '400620', '0722000111', 'client@exemplu.ro', 'RO') "
                         "on conflict do nothing");
        for (const auto& [a, g] : {std::pair{"Pompa P1", "1.2"}, std::pair{"Filtru F1", "0.5"}})
            db().execCommand("insert into articol (articol, um, greutate_bruta, den_scurta) values (:a, 'BUC', "
                             "cast(:g as numeric), :a) on conflict do nothing",
                             {{"a", Value(a)}, {"g", Value(g)}});
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel) "
                         "values ('2026-12-03', 'FactCI', :n, qir_emitent(), 'Client Curier', 'Lei', 1, 'Intern')",
                         {{"n", Value(nr)}});
        // The total the tests expect as cash on delivery comes from here: 2 x 100 + 1 x 10 = 210,
        // plus 21% VAT = 254.10.
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values "
                         "('2026-12-03', 'FactCI', :n, 'Pompa P1', 'BUC', 2, 100, 21), "
                         "('2026-12-03', 'FactCI', :n, 'Filtru F1', 'BUC', 1, 10, 21)",
                         {{"n", Value(nr)}});
    }
    DocumentLineRef doc(const QString& nr = "AWB1") const { return {QDate(2026, 12, 3), "FactCI", nr, 0, {}}; }

    // The fake couriers: every path answers as the courier does.
    Reply route(const Request& r) {
        // The path holds the query too. The question mark in a prefix keeps "/awb?" apart from
        // "/awb/label" and "/shipment?" apart from "/shipment/cancel", so the order of these tests
        // does not matter. An address not listed gets 404, so a wrongly built one shows up as a
        // failed call.
        const QString p = r.path;
        if (p == "/login") return {200, "application/json", R"({"status":"success","data":{"token":"tok-9"}})"};
        if (p == "/intern-awb") return fanCreate;
        if (p.startsWith("/awb/label")) return {200, "application/pdf", kPdf};
        if (p.startsWith("/awb?")) return fanDelete;
        if (p == "/import_awb_integrat.php") return legacyCreate;
        if (p.startsWith("/shipment/cancel")) return dpdCancel;
        if (p.startsWith("/shipment?")) return dpdCreate;
        if (p.startsWith("/print?")) return dpdLabel;
        if (p.startsWith("/parcel_interface/parcel_datasend.php"))
            return {200, "application/json", R"({"status":"ok","errlog":"","parcels":"3"})"};
        if (p.startsWith("/cr/cr_applet_upload.php")) return {200, "text/plain", collection};
        return {404, "text/html", "404"};
    }
    // The replies are members so that a case can replace one and put it back. route() returns a
    // copy, so a change counts from the next request on.
    Reply fanCreate{200, "application/json", R"({"response":[{"awbNumber":"2100123","tariff":17.85}]})"};
    Reply fanDelete{200, "application/json", R"({"status":"success","data":"AWB-ul a fost sters cu succes"})"};
    // Comma-separated: the second field tells whether the note was issued, the third is its number
    // and the fourth the tariff. With 0 in the second field the third holds the refusal instead.
    Reply legacyCreate{200, "text/plain", "1,1,2100777,12.5"};
    // Two parcels come back although the request asks for one, so the test can tell that the
    // recorded parcels are those of the answer.
    Reply dpdCreate{200, "application/json", R"({"id":"5550001","parcels":[{"id":"P-1"},{"id":"P-2"}]})"};
    Reply dpdCancel{200, "application/json", "{}"};
    Reply dpdLabel{200, "application/pdf", kPdf};
    // The number is the part before the equals sign, here 777. An answer that does not start this
    // way, such as "Eroare: cod postal", counts as a refusal.
    QByteArray collection = "Reference: 777=inregistrat";

    // The operator's answers: the lines as offered, then the courier
    // window's send, waited for, then "Vizualizeaza AWB" when it succeeded.
    void shipWith(AnyWindowKey cls, const std::function<void(TAwbSendWindow&)>& fill = {}) {
        // Accepts the lines as ticked by the flow itself. The lines of an invoice start ticked,
        // those of a repair sheet do not.
        lists[win::TfrmAWB_Select_PozDoc] = [](Form&) { return int(QDialog::Accepted); };
        // "fill" is captured by value because this handler stays in "lists" after shipWith() has
        // returned. What the caller's own lambda holds by reference must live until runEntry() is
        // over.
        lists[cls] = [this, fill](Form& f) {
            auto& w = dynamic_cast<TAwbSendWindow&>(f);
            if (fill) fill(w);
            // Connected before the click, so that the end of a quick call is not missed.
            QSignalSpy spy(&w.courier(), &CourierClient::finished);
            // The enabled button tells the protocol: btnScrie when it is on, otherwise the API
            // button that the Fan Courier window alone has. The cast to a reference throws for
            // another window, so a disabled send there fails the test loudly.
            QPushButton* b =
                w.btnScrie->isEnabled() ? w.btnScrie : dynamic_cast<TfrmAWB_FanCourier_Trimite&>(w).btnScrieApi;
            b->click();
            // a call started (a refusal of the input too ends through the event loop)
            if (w.courier().busy()) EXPECT_TRUE(spy.wait(15000));
            // Copied before the viewing window opens, so the tests read what the send itself said.
            sendMessages = dialogs.messages;
            // No number means that nothing was issued, and the window is left as an operator would
            // cancel it.
            if (w.numar_awb.isEmpty()) return int(QDialog::Rejected);
            w.btnVizualizeaza->click();
            return w.result();
        };
    }
    // A line without a note reads "/" because both nulls become empty text. Two of these in the
    // list therefore mean that both lines are free to be shipped.
    QStringList lineNotes(const QString& nr = "AWB1") {
        QStringList out;
        const Result r = db().exec("select coalesce(awb, '') || '/' || coalesce(firma_curier, '') from doc_poz where "
                                   "nr_doc = :n order by scv",
                                   {{"n", Value(nr)}});
        for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asString();
        return out;
    }
    int notes() { return db().scalar("select count(*) from awb").asInt(); }
    // Gives the first match, so a test that repeats a call clears the requests in between. The
    // pointer leads into the server's list and has to be looked up again after that.
    const Request* find(const QString& prefix) const {
        for (const Request& r : server.requests)
            if (r.path.startsWith(prefix)) return &r;
        return nullptr;
    }
    void noSecretShown() {
        for (const QString& m : dialogs.messages) {
            EXPECT_FALSE(m.contains(kPass)) << m.toStdString();
            // DPD gets the password inside its address, where "&" is written %26. The plain
            // comparison above would miss that form in a message that quotes the request.
            EXPECT_FALSE(m.contains(QUrl::toPercentEncoding(kPass))) << m.toStdString();
        }
    }

    FakeHttpsServer server;
    QTemporaryDir dir;
    QString host;
    QHash<QByteArray, QByteArray> old;
    QStringList sendMessages;
    qir::test::FakeShell shellFake;
};

TEST_F(AwbTest, FanCourierApiNoteOfAnInvoiceIsIssuedRecordedOnTheLinesLabelledAndDeleted) {
    shipWith(win::TfrmAWB_FanCourier_Trimite);
    ConsignmentNotes::window().runEntry("AWB FanCourier - Trimite", doc());

    // The comparison is exact, so the viewing window, which is opened as well, must not be among
    // the modal ones.
    EXPECT_EQ(modalsShown,
              (QStringList{win::TfrmAWB_Select_PozDoc.className(), win::TfrmAWB_FanCourier_Trimite.className()}));
    EXPECT_TRUE(sendMessages.contains("S-a scris nrAWB=2100123 , tarif=17.85")) << sendMessages.join('|').toStdString();
    EXPECT_EQ(lineNotes(), (QStringList{"2100123/Fan Courier", "2100123/Fan Courier"}));
    const Result n = db().exec("select tip_flux_awb, tip_awb, loc_emitere_awb, tarif, stare from awb");
    ASSERT_EQ(n.rowCount(), 1);
    EXPECT_EQ(n.value(0, 0).asString(), "trimitere");
    EXPECT_EQ(n.value(0, 1).asString(), "Cont Colector");
    EXPECT_EQ(n.value(0, 2).asString(), "Vanzari");
    EXPECT_EQ(n.value(0, 3).asString(), "17.85");

    // one login, then the note with the fresh token; the JSON carries the
    // proposal: weight rounded up (2 x 1.2 + 0.5 = 2.9 -> 3), the county,
    // cash on delivery = the invoice with VAT
    const Request* login = find("/login");
    // Asserted because find() gives null when no such request was made, and the lines below use
    // the pointer.
    ASSERT_TRUE(login);
    EXPECT_TRUE(login->body.contains(kPass.toUtf8()));
    const Request* create = find("/intern-awb");
    ASSERT_TRUE(create);
    EXPECT_EQ(create->headers.value("authorization"), "Bearer tok-9");
    const QJsonObject sh = QJsonDocument::fromJson(create->body).object()["shipments"].toArray()[0].toObject();
    EXPECT_EQ(sh["info"].toObject()["weight"].toDouble(), 3.0);
    EXPECT_EQ(sh["info"].toObject()["cod"].toDouble(), 254.1);
    EXPECT_EQ(sh["recipient"].toObject()["address"].toObject()["county"].toString(), "Cluj");
    EXPECT_EQ(sh["recipient"].toObject()["phone"].toString(), "0722000111");

    // the password is stored encrypted
    EXPECT_FALSE(db().scalar("select user_pass from firma_servicii_web limit 1").asString().contains(kPass));

    // the label: asked once, stored, opened; the second print uses the stored one
    auto& v = form<TfrmAWB_Vizualizare_Gen>();
    // Opened by the click on btnVizualizeaza in shipWith().
    ASSERT_TRUE(v.isVisible());
    ASSERT_FALSE(v.dsAwb.isEmpty());
    EXPECT_TRUE(v.button("Print Colet A6")->isEnabled());
    QSignalSpy fin(&v.fanCourier(), &CourierClient::finished);
    v.button("Print Colet A6")->click();
    ASSERT_TRUE(fin.wait(15000));
    ASSERT_EQ(shellFake.calls.size(), 1);
    EXPECT_EQ(shellFake.calls[0].content, kPdf);
    // The whole address is given as the prefix. The square brackets are expected as they are, not
    // percent-encoded.
    EXPECT_TRUE(find("/awb/label?clientId=7032158&awbs[]=2100123&pdf=1&language=ro&format=A6"));
    const qsizetype asked = server.requests.size();
    v.button("Print Colet A6")->click();
    // Checked right after the click, without waiting: the stored label is opened within the click
    // itself.
    EXPECT_EQ(shellFake.calls.size(), 2);
    EXPECT_EQ(server.requests.size(), asked);
    // Printing twice leaves one row, so the second print did not store the label again.
    EXPECT_EQ(db().scalar("select count(*) from awb_eticheta where awb = '2100123'").asInt(), 1);

    // deleted at the courier: the note goes and the lines are free again
    v.button("Sterge AWB")->click();
    ASSERT_TRUE(fin.wait(15000));
    EXPECT_TRUE(find("/awb?clientId=7032158&awb=2100123"));
    // The same path could serve another operation, so the method is what proves that a deletion
    // was asked.
    EXPECT_EQ(server.requests.last().method, "DELETE");
    EXPECT_EQ(notes(), 0);
    EXPECT_EQ(lineNotes(), (QStringList{"/", "/"}));
    EXPECT_TRUE(v.dsAwb.isEmpty());
    EXPECT_FALSE(v.button("Sterge AWB")->isVisible());
    noSecretShown();
    // Placed at the end, after the note has come and gone, so that the whole course of the test is
    // covered by the check.
    EXPECT_EQ(qir::test::ledgerViolations(db()), QStringList());
}

TEST_F(AwbTest, FanCourierLegacyProtocolUploadsTheCsvAndDeletesByTheForm) {
    // Switches the protocol and nothing more. The requests still go to the address stored with the
    // account, which is the fake's, so this host name is not contacted.
    setEnv("QIR_FANCOURIER_API_HOST", "api.fancourier.invalid"); // the account's address is the self-service one
    // The county and locality are chosen to set off the rule for Bucharest, and the name holds
    // both a quote and a comma, the two characters that can break a CSV line.
    shipWith(win::TfrmAWB_FanCourier_Trimite, [](TAwbSendWindow& w) {
        w.setText("Judet", "bucuresti");
        w.setText("Localitate", "Sector 3");
        w.setText("Nume", "Client \"Curier\", SRL");
    });
    ConsignmentNotes::window().runEntry("AWB FanCourier - Trimite", doc());
    EXPECT_TRUE(sendMessages.contains("S-a scris nrAWB=2100777 ,tarif=12.5")) << sendMessages.join('|').toStdString();
    EXPECT_EQ(lineNotes(), (QStringList{"2100777/Fan Courier", "2100777/Fan Courier"}));
    const Request* up = find("/import_awb_integrat.php");
    ASSERT_TRUE(up);
    EXPECT_FALSE(find("/login"));
    // 29 commas, then the values quoted, the quote doubled, Bucharest's rule applied
    EXPECT_TRUE(up->body.contains(QByteArray(29, ',') + "\r\n\"Cont Colector\""));
    EXPECT_TRUE(up->body.contains(R"("Client ""Curier"", SRL")"));
    // With "Sector 3" typed as the locality, these two neighbouring fields must still read
    // bucuresti and Bucuresti.
    EXPECT_TRUE(up->body.contains(R"("bucuresti","Bucuresti")"));
    // In the multipart form the password follows the blank line of its part unchanged; "&" needs
    // no escape here, unlike in DPD's address.
    EXPECT_TRUE(up->body.contains("name=\"user_pass\"\r\n\r\n" + kPass.toUtf8()));

    // the courier answers something else than "<awb> DELETED": the note
    // stays, its state says so, the lines keep it
    auto& v = form<TfrmAWB_Vizualizare_Gen>();
    EXPECT_FALSE(v.button("Print Colet A5")->isEnabled());
    // Replaces route() altogether, so from here on whatever is asked in this test gets this
    // answer.
    server.answer = [](const Request&) { return Reply{200, "text/plain", "AWB inexistent"}; };
    QSignalSpy fin(&v.fanCourier(), &CourierClient::finished);
    v.button("Sterge AWB")->click();
    ASSERT_TRUE(fin.wait(15000));
    EXPECT_EQ(dialogs.lastMessage(), "mesaj de la FanCourier la stergerea AWB=AWB inexistent");
    EXPECT_EQ(db().scalar("select stare from awb").asString(), "stergere refuzata de curier: mesaj de la FanCourier la "
                                                               "stergerea AWB=AWB inexistent");
    EXPECT_EQ(lineNotes(), (QStringList{"2100777/Fan Courier", "2100777/Fan Courier"}));
    noSecretShown();
    EXPECT_EQ(qir::test::ledgerViolations(db()), QStringList());
}

TEST_F(AwbTest, RefusalsOfInputAndOfTheCourierStoreNothing) {
    // "fill" changes what the operator typed and "arrange" what the courier will answer; either
    // may be empty. "message" is the beginning of the text, since some refusals go on with the
    // request that was sent.
    struct Case {
        const char* what;
        AnyWindowKey cls;
        std::function<void(TAwbSendWindow&)> fill;
        std::function<void()> arrange;
        QString message;
        bool reachesCourier;
    };
    const std::vector<Case> cases = {
        {"zero weight",
         win::TfrmAWB_FanCourier_Trimite,
         [](TAwbSendWindow& w) { w.setText("Greutate totala", "0"); },
         {},
         "Greutatea nu poate fi egala cu 0, trebuie minim 0.1 ",
         false},
        {"weight not a number",
         win::TfrmAWB_FanCourier_Trimite,
         [](TAwbSendWindow& w) { w.setText("Greutate totala", "doua"); },
         {},
         "Greutatea nu poate fi egala cu 0, trebuie minim 0.1 ",
         false},
        {"collector without cash on delivery",
         win::TfrmAWB_FanCourier_Trimite,
         [](TAwbSendWindow& w) { w.setText("Ramburs", ""); },
         {},
         "Trebuie sa completati valoare ramburs",
         false},
        {"no county",
         win::TfrmAWB_FanCourier_Trimite,
         [](TAwbSendWindow& w) { w.setText("Judet", ""); },
         {},
         "Trebuie completat judetul destinatarului",
         false},
        {"Fan Courier malformed answer",
         win::TfrmAWB_FanCourier_Trimite,
         {},
         [this] {
             fanCreate = {200, "text/html", "<html>eroare</html>"};
         },
         "Eroare=<html>eroare</html>",
         true},
        {"Fan Courier without a number",
         win::TfrmAWB_FanCourier_Trimite,
         {},
         [this] {
             // HTTP 200 and valid JSON, but no awbNumber. The entry itself is shown as the reason,
             // so the courier's own words reach the operator.
             fanCreate = {200, "application/json", R"({"response":[{"errors":["Localitate invalida"]}]})"};
         },
         R"(Eroare={"errors":["Localitate invalida"]})",
         true},
        {"Fan Courier HTTP error",
         win::TfrmAWB_FanCourier_Trimite,
         {},
         [this] {
             // With an error status the body is not shown; the message names the status instead.
             fanCreate = {500, "text/plain", "x"};
         },
         "Serviciul Fan Courier a raspuns cu eroarea HTTP 500.",
         true},
        {"no postal code",
         win::TfrmAWB_DPD_Trimite,
         [](TAwbSendWindow& w) {
             w.setText("CodPostal", "");
             // The LOCO choice is made so that the missing postal code is the one thing wrong.
             // Left undecided, it is refused with its own text, as the next case shows.
             static_cast<TfrmAWB_DPD_Trimite&>(w).cbLoco->setCurrentIndex(2);
         },
         {},
         "Parametrul cod postal trebuie completat",
         false},
        {"LOCO undecided", win::TfrmAWB_DPD_Trimite, {}, {}, "Selectati Trimitere LOCO!", false},
        {"DPD refuses", win::TfrmAWB_DPD_Trimite,
         [](TAwbSendWindow& w) { static_cast<TfrmAWB_DPD_Trimite&>(w).cbLoco->setCurrentIndex(2); },
         [this] {
             // DPD reports its refusal with HTTP 200, so the "error" key decides, not the status.
             dpdCreate = {200, "application/json", R"({"error":{"code":"E12","message":"Cod postal invalid"}})"};
         },
         "Mesaj de la DPD:Cod postal invalid\r", true},
        // an answer that is no JSON is DPD's: its page after the prefix, once
        {"DPD answers a page", win::TfrmAWB_DPD_Trimite,
         [](TAwbSendWindow& w) { static_cast<TfrmAWB_DPD_Trimite&>(w).cbLoco->setCurrentIndex(2); },
         [this] {
             dpdCreate = {200, "text/html", "<html>Bad gateway</html>"};
         },
         "Mesaj de la DPD:\r<html>Bad gateway</html>", true},
        {"DPD malformed answer", win::TfrmAWB_DPD_Trimite,
         [](TAwbSendWindow& w) { static_cast<TfrmAWB_DPD_Trimite&>(w).cbLoco->setCurrentIndex(2); },
         [this] {
             // Neither of the two known keys is present, and the message names the one that was
             // found.
             dpdCreate = {200, "application/json", R"({"shipment":"?"})"};
         },
         "Raspuns json de la DPD trebuie sa fie error sau id. Acualmente este=shipment", true},
    };
    // The cases share one invoice. This works because a refused case leaves both lines free; a
    // note recorded by mistake would also take the lines away from the cases after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared in every round, so that reachesCourier speaks of this case's requests and not of
        // an earlier one's.
        server.requests.clear();
        dialogs.messages.clear();
        if (c.arrange) c.arrange();
        shipWith(c.cls, c.fill);
        ConsignmentNotes::window().runEntry(
            c.cls.className().contains("DPD") ? "AWB DPD - Trimite" : "AWB FanCourier - Trimite", doc());
        ASSERT_FALSE(sendMessages.isEmpty());
        EXPECT_TRUE(sendMessages.last().startsWith(c.message)) << sendMessages.last().toStdString();
        // DPD's prefix stands once before DPD's own words, never before our refusals
        EXPECT_EQ(sendMessages.last().count("Mesaj de la DPD:"), c.message.startsWith("Mesaj de la DPD:") ? 1 : 0)
            << sendMessages.last().toStdString();
        EXPECT_EQ(!server.requests.isEmpty(), c.reachesCourier);
        EXPECT_EQ(notes(), 0);
        EXPECT_EQ(lineNotes(), (QStringList{"/", "/"}));
        noSecretShown();
        // the courier's refusal shows the request, the password hidden
        if (QLatin1String(c.what) == QLatin1String("DPD refuses"))
            EXPECT_TRUE(sendMessages.last().contains("password=***")) << sendMessages.last().toStdString();
        // Puts the good answers back after a case that replaced them, so the order of the cases
        // does not matter.
        fanCreate = {200, "application/json", R"({"response":[{"awbNumber":"2100123","tariff":17.85}]})"};
        dpdCreate = {200, "application/json", R"({"id":"5550001","parcels":[{"id":"P-1"}]})"};
    }
    EXPECT_EQ(qir::test::ledgerViolations(db()), QStringList());
}

TEST_F(AwbTest, ACourierThatDoesNotAnswerGivesUpAfterTheTimeOutAndTheWindowStaysUsable) {
    // Set before the window is opened, so that its courier client works with one second instead of
    // the fixture's ten.
    setEnv("QIR_COURIER_TIMEOUT", "1");
    server.silent = true;
    bool usableMeanwhile = false;
    lists[win::TfrmAWB_Select_PozDoc] = [](Form&) { return int(QDialog::Accepted); };
    // Not done through shipWith(), because the window has to be looked at while the call is under
    // way and again after it has failed.
    lists[win::TfrmAWB_DPD_Trimite] = [&](Form& f) {
        auto& w = static_cast<TfrmAWB_DPD_Trimite&>(f);
        // Decides LOCO; otherwise the input would be refused and no request would go out.
        w.cbLoco->setCurrentIndex(1);
        QSignalSpy spy(&w.courier(), &CourierClient::finished);
        // Called when the request arrives, that is while wait() below runs the event loop. It
        // holds the window by reference, which is sound as long as no request comes after this
        // handler has returned.
        server.seen = [&](const Request&) {
            // the request is out: the send waits disabled, the edits still take typing
            usableMeanwhile = w.courier().busy() && !w.btnScrie->isEnabled();
            w.edit("Observatii")->setText("tastat in timpul asteptarii");
        };
        w.btnScrie->click();
        EXPECT_TRUE(spy.wait(15000));
        EXPECT_TRUE(w.btnScrie->isEnabled()); // ready for another try
        // The text typed during the wait must survive the failure, so the operator can send again
        // without retyping.
        EXPECT_EQ(w.text("Observatii"), "tastat in timpul asteptarii");
        return int(QDialog::Rejected);
    };
    ConsignmentNotes::window().runEntry("AWB DPD - Trimite", doc());
    EXPECT_TRUE(usableMeanwhile);
    ASSERT_FALSE(dialogs.messages.isEmpty());
    EXPECT_EQ(dialogs.lastMessage(), "Serviciul DPD nu a raspuns in 1 secunde.");
    EXPECT_EQ(notes(), 0);
    EXPECT_EQ(lineNotes(), (QStringList{"/", "/"}));
    EXPECT_EQ(qir::test::ledgerViolations(db()), QStringList());
}

TEST_F(AwbTest, DpdShipmentParcelsLabelsCancelAndTransferConfirmation) {
    shipWith(win::TfrmAWB_DPD_Trimite, [](TAwbSendWindow& w) {
        auto& d = static_cast<TfrmAWB_DPD_Trimite&>(w);
        EXPECT_EQ(d.text("TipColete"), ""); // the Service profile of an invoice
        // 210 x 1.21, shown with two decimals.
        EXPECT_EQ(d.text("Ramburs"), "254.10");
        // 2 x 1.2 + 0.5 = 2.9, rounded up to whole kilograms.
        EXPECT_EQ(d.text("Greutate"), "3");
        // the street alone in its own box; the address sent holds street, number and the rest
        EXPECT_EQ(d.text("Strada"), "Str. Fabricii");
        EXPECT_EQ(d.text("Adresa"), "Str. Fabricii 7 ap. 2");
        // "help": the window's page on the help site
        QUrl opened;
        // Catches the address instead of opening a browser, and answers true as if it had been
        // opened. It writes to a local variable by reference, so it is taken off again below
        // before that variable goes out of scope.
        setHelpUrlOpener([&opened](const QUrl& u) {
            opened = u;
            return true;
        });
        auto* help = d.findChild<QPushButton*>("help");
        // isVisibleTo() asks whether the button would show once its window does, so the result
        // does not depend on the window being on screen already.
        EXPECT_TRUE(help && help->isVisibleTo(&d));
        if (help) help->click();
        setHelpUrlOpener(nullptr);
        EXPECT_TRUE(opened.toString().endsWith("help_qir/frmAWB_DPD_Trimite.htm")) << opened.toString().toStdString();
        // The "&" would split the query if it were not escaped; the address checked below must
        // hold it as %26, in the name and in the contact alike.
        d.setText("Nume", "Popescu & Fiii");
        d.cbLoco->setCurrentIndex(1);
    });
    ConsignmentNotes::window().runEntry("AWB DPD - Trimite", doc());
    EXPECT_TRUE(sendMessages.contains("S-a scris AWB 5550001")) << sendMessages.join('|').toStdString();
    EXPECT_EQ(lineNotes(), (QStringList{"5550001/DPD", "5550001/DPD"}));
    const Request* create = find("/shipment?");
    ASSERT_TRUE(create);
    // "&" escaped inside a value (no extra key), the LOCO service, both private-person keys in order
    EXPECT_TRUE(create->path.contains("recipient_name=Popescu%20%26%20Fiii&recipient_contact=Popescu%20%26%20Fiii&"))
        << create->path.toStdString();
    EXPECT_TRUE(create->path.contains("&service_id=2113&total_weight=3&parcels_count=1&"));
    EXPECT_LT(create->path.indexOf("recipient_private_person=true"),
              create->path.indexOf("recipient_private_person=False"));
    EXPECT_TRUE(create->path.contains("password=parola%26secreta"));
    // Both parcels of the answer are recorded, although the request said parcels_count=1.
    EXPECT_EQ(db().scalar("select string_agg(nr_colet, ',' order by nr_colet) from awb_colete").asString(), "P-1,P-2");

    auto& v = form<TfrmAWB_Vizualizare_Gen>();
    ASSERT_EQ(v.dsColete.recordCount(), 2);
    EXPECT_FALSE(v.button("Print Colet A5")->isEnabled());
    QSignalSpy fin(&v.dpd(), &CourierClient::finished);
    // a label answered with JSON is the courier's error: nothing stored, nothing opened
    dpdLabel = {200, "application/json", R"({"error":"colet necunoscut"})"};
    v.button("Print Colet")->click();
    ASSERT_TRUE(fin.wait(15000));
    EXPECT_EQ(dialogs.lastMessage(), "Mesaj de la DPD:\r{\"error\":\"colet necunoscut\"}");
    EXPECT_TRUE(shellFake.calls.isEmpty());
    dpdLabel = {200, "application/pdf", kPdf};
    // The same button asks DPD again, since the failed attempt stored no label that could be used
    // instead.
    v.button("Print Colet")->click();
    ASSERT_TRUE(fin.wait(15000));
    // Just P-1 is asked for, although the note has two parcels.
    EXPECT_TRUE(find("/print?user_name=ana&password=parola%26secreta&paper_size=A4&parcels=P-1"));
    ASSERT_EQ(shellFake.calls.size(), 1);
    EXPECT_EQ(db().scalar("select count(*) from awb_eticheta where firma_curier = 'DPD'").asInt(), 1);

    v.button("Confirmare Cereri de Transport")->click();
    ASSERT_TRUE(fin.wait(15000));
    // The 3 comes from the answer of the transfer request in route(), not from the two parcels of
    // this note.
    EXPECT_EQ(dialogs.lastMessage(), "Au fost transferate 3 colete de cereri de transfer");

    // a cancel DPD refuses keeps the note, its parcels and its lines
    dpdCancel = {200, "application/json", R"({"error":{"code":"C1","message":"Expeditia a fost preluata"}})"};
    v.button("Sterge AWB")->click();
    ASSERT_TRUE(fin.wait(15000));
    EXPECT_EQ(dialogs.lastMessage(), "Eroare stergere AWB = Expeditia a fost preluata");
    EXPECT_EQ(notes(), 1);
    EXPECT_EQ(db().scalar("select count(*) from awb_colete").asInt(), 2);
    EXPECT_TRUE(db().scalar("select stare from awb").asString().startsWith("stergere refuzata de curier"));
    dpdCancel = {200, "application/json", "{}"};
    v.button("Sterge AWB")->click();
    ASSERT_TRUE(fin.wait(15000));
    EXPECT_EQ(notes(), 0);
    // The parcels go together with their note; the refused attempt above had kept them both.
    EXPECT_EQ(db().scalar("select count(*) from awb_colete").asInt(), 0);
    EXPECT_EQ(lineNotes(), (QStringList{"/", "/"}));
    noSecretShown();
    EXPECT_EQ(qir::test::ledgerViolations(db()), QStringList());
}

TEST_F(AwbTest, DpdCollectionFromTheClientRecordsACollectionNoteWithoutLines) {
    auto& v = form<TfrmAWB_Vizualizare_Gen>();
    // The window is fetched before the entry runs, because the collection goes through its DPD
    // client and the spy must be connected to that one beforehand.
    QSignalSpy fin(&v.dpd(), &CourierClient::finished);
    ConsignmentNotes::window().runEntry("AWB DPD - Aducere Colet", doc());
    ASSERT_TRUE(fin.wait(15000));
    EXPECT_EQ(dialogs.lastMessage(), "awb=777");
    const Request* up = find("/cr/cr_applet_upload.php");
    ASSERT_TRUE(up);
    EXPECT_TRUE(up->body.contains("name=\"cpostal_0\"\r\n\r\n400620"));
    // The client is the sender here, given in the fields that start with "c"; a recipient's name
    // is left out of the form.
    EXPECT_FALSE(up->body.contains("rname_0"));
    // This call sends the account in the Basic authorization header, the Base64 of user, colon and
    // password, and not in the address as a shipment does.
    EXPECT_EQ(up->headers.value("authorization"), "Basic " + QByteArray("ana:" + kPass.toUtf8()).toBase64());
    EXPECT_EQ(db().scalar("select tip_flux_awb || '/' || loc_emitere_awb from awb").asString(), "aducere/Vanzari");
    // The invoice is used for the client's address alone, so its lines stay free for a real
    // shipment.
    EXPECT_EQ(lineNotes(), (QStringList{"/", "/"}));

    // the courier refuses: nothing written, its answer shown
    collection = "Eroare: cod postal";
    ConsignmentNotes::window().runEntry("AWB DPD - Aducere Colet", doc());
    ASSERT_TRUE(fin.wait(15000));
    EXPECT_EQ(dialogs.lastMessage(), "Mesaj de la DPD:\rEroare: cod postal");
    // Still the one note of the first collection.
    EXPECT_EQ(notes(), 1);
    EXPECT_EQ(qir::test::ledgerViolations(db()), QStringList());
}

TEST_F(AwbTest, LinesAlreadyShippedAreNotOfferedAndInvoicesFromDeliveryNotesAreRefused) {
    // The flow is used directly, without windows, to see what it offers and proposes.
    AwbFlow flow(db(), doc());
    EXPECT_EQ(flow.fillSelection(), 2);
    db().execCommand("update doc_poz set awb = '1', firma_curier = 'DPD' where articol = 'Pompa P1'");
    EXPECT_EQ(flow.fillSelection(), 1);
    // Weight and content follow the lines still free: the filter's 0.5 kg rounds up to 1, and the
    // pump is out of both.
    EXPECT_EQ(flow.values().greutate, "1");
    EXPECT_EQ(flow.values().continut, "Filtru F1");
    // Frees the pump's line again, so the last part of the test has both lines to untick.
    db().execCommand("update doc_poz set awb = null, firma_curier = null");

    // an invoice made of a delivery note's lines, and one generated from a repair sheet
    db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel) values "
                     "('2026-12-03', 'FactCI', 'AWB2', qir_emitent(), 'Client Curier', 'Lei', 1, 'Intern')");
    // One line taken from a delivery note is enough to have the whole invoice refused; the next
    // invoice is refused by its header, with no lines at all. The two texts name the column that
    // decided.
    db().execCommand(
        "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva, tip_doc_initial) "
        "values ('2026-12-03', 'FactCI', 'AWB2', 'Filtru F1', 'BUC', 1, 10, 21, 'AVZ_C')");
    ConsignmentNotes::window().runEntry("AWB DPD - Trimite", doc("AWB2"));
    EXPECT_EQ(dialogs.lastMessage(), "Nu se admite AWB! Factura este generata din AVZ_C (tip_doc_initial)");
    EXPECT_TRUE(modalsShown.isEmpty());
    db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel, "
                     "tip_doc_baza) values ('2026-12-03', 'FactCI', 'AWB3', qir_emitent(), 'Client Curier', 'Lei', 1, "
                     "'Intern', 'RepServ')");
    ConsignmentNotes::window().runEntry("AWB FanCourier - Trimite", doc("AWB3"));
    EXPECT_EQ(dialogs.lastMessage(), "Nu se admite emitere AWB! Factura este generata din RepServ (tip_doc_baza)");
    // The refusal comes before the selection window, so nothing was opened.
    EXPECT_TRUE(modalsShown.isEmpty());
    // a selection confirmed with nothing ticked opens no courier window
    lists[win::TfrmAWB_Select_PozDoc] = [](Form& f) {
        auto& s = static_cast<TfrmAWB_Select_PozDoc&>(f);
        s.dsSelectie.first();
        // Each tick goes through edit, setValue and post as in the grid, so the rules attached to
        // posting a row run as well.
        while (!s.dsSelectie.eof()) {
            s.dsSelectie.edit();
            s.dsSelectie.setValue("selectat", false);
            s.dsSelectie.post();
            s.dsSelectie.next();
        }
        return int(QDialog::Accepted);
    };
    ConsignmentNotes::window().runEntry("AWB DPD - Trimite", doc());
    EXPECT_EQ(modalsShown, QStringList{win::TfrmAWB_Select_PozDoc.className()});
    EXPECT_EQ(qir::test::ledgerViolations(db()), QStringList());
}

TEST_F(AwbTest, RepairSheetLinesStartUnselectedAndABillableLineGoesOnlyWithItsInvoice) {
    db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener) values ('2026-12-03', 'RepServ', "
                     "'RS1', 'QIR', 'Client Curier')");
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) values "
                     "('2026-12-03', 'RepServ', 'RS1', 1, 'Pompa P1', 'BUC', 1, 0), "
                     "('2026-12-03', 'RepServ', 'RS1', 2, 'Filtru F1', 'BUC', 1, 0)");
    db().execCommand(
        "insert into doc_poz_component (data_doc, tip_doc, nr_doc, scv, articol, um, cant, da_nu_facturare) "
        "values ('2026-12-03', 'RepServ', 'RS1', 1, 'Filtru F1', 'BUC', 1, true)");
    const DocumentLineRef sheet{QDate(2026, 12, 3), "RepServ", "RS1", 0, {}};
    // Gives empty text when the tick is accepted and the text of the refusal otherwise. After a
    // refusal cancel() drops the pending edit, which would else leave the row in edit state.
    const auto tick = [](TfrmAWB_Select_PozDoc& s, int scv) {
        EXPECT_TRUE(s.dsSelectie.locate("scv", scv));
        s.dsSelectie.edit();
        s.dsSelectie.setValue("selectat", true);
        try {
            s.dsSelectie.post();
            return QString();
        } catch (const UserError& e) {
            s.dsSelectie.cancel();
            return e.text();
        }
    };
    QStringList refusals;
    // Starts at a value no count can have, so the check for 0 fails if the selection window never
    // opens.
    int offeredSelected = -1;
    lists[win::TfrmAWB_Select_PozDoc] = [&](Form& f) {
        auto& s = static_cast<TfrmAWB_Select_PozDoc&>(f);
        offeredSelected = s.selectedCount();
        // The handler stays in place for the later runs and adds one entry to the list in each of
        // them, which is why the list is cleared before the second run.
        refusals << tick(s, 1);
        return int(QDialog::Accepted);
    };
    ConsignmentNotes::window().runEntry("AWB FanCourier - Trimite", sheet);
    EXPECT_EQ(offeredSelected, 0);
    EXPECT_EQ(refusals, QStringList{"Nu se poate selectata pozitie RepServ facturabila, dar fara factura generata.."});
    EXPECT_EQ(modalsShown, QStringList{win::TfrmAWB_Select_PozDoc.className()}); // nothing chosen: no courier window

    // the invoice of line 1: it may go now, with cash on delivery = the invoice
    db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel, "
                     "data_doc_baza, tip_doc_baza, nr_doc_baza, scv) values ('2026-12-04', 'FactCI', 'FRS1', "
                     "qir_emitent(), 'Client Curier', 'Lei', 1, 'Intern', '2026-12-03', 'RepServ', 'RS1', 1)");
    // The amount expected below: 50 x 1.21 = 60.50, from the invoice alone, since the lines of the
    // sheet are priced 0.
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values "
                     "('2026-12-04', 'FactCI', 'FRS1', 'Filtru F1', 'BUC', 1, 50, 21)");
    refusals.clear();
    FanCourierShipment proposed;
    lists[win::TfrmAWB_FanCourier_Trimite] = [&](Form& f) {
        auto& w = static_cast<TfrmAWB_FanCourier_Trimite&>(f);
        proposed = w.shipment();
        // The repair sheet brings up the Service profile, whereas the invoice in the first test is
        // issued under Vanzari.
        EXPECT_EQ(w.cbProfil->currentText(), "Service");
        return int(QDialog::Rejected);
    };
    ConsignmentNotes::window().runEntry("AWB FanCourier - Trimite", sheet);
    // One entry with empty text: the line refused before is now accepted.
    EXPECT_EQ(refusals, QStringList{QString()});
    EXPECT_EQ(proposed.tipServiciu, "Cont Colector");
    // The Fan Courier proposal keeps four decimals, while DPD's box below shows the same amount
    // with two.
    EXPECT_EQ(proposed.ramburs, "60.5000");
    // The pump's 1.2 kg rounded up.
    EXPECT_EQ(proposed.greutate, "2");
    EXPECT_EQ(proposed.judet, "Cluj");
    // DPD asks the same: the invoice's amount, not the sheet's own line prices; another kind of document
    // with the invoice's date and number is not the invoice
    db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, moneda, curs) values ('2026-12-04', 'NIR', "
                     "'FRS1', qir_emitent(), 'Lei', 1)");
    // Chosen so that a mix-up shows: 3 x 7 x 1.21 = 25.41 would raise the amount to 85.91 if
    // documents were matched by date and number without their kind.
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values "
                     "('2026-12-04', 'NIR', 'FRS1', 'Filtru F1', 'BUC', 3, 7, 21)");
    QString dpdCod;
    lists[win::TfrmAWB_DPD_Trimite] = [&](Form& f) {
        dpdCod = static_cast<TfrmAWB_DPD_Trimite&>(f).text("Ramburs");
        return int(QDialog::Rejected);
    };
    ConsignmentNotes::window().runEntry("AWB DPD - Trimite", sheet);
    EXPECT_EQ(dpdCod, "60.50");
    lists[win::TfrmAWB_FanCourier_Trimite] = [&](Form& f) {
        proposed = static_cast<TfrmAWB_FanCourier_Trimite&>(f).shipment();
        return int(QDialog::Rejected);
    };
    // Asked again now that the second document exists, since the first Fan Courier run came before
    // it.
    ConsignmentNotes::window().runEntry("AWB FanCourier - Trimite", sheet);
    EXPECT_EQ(proposed.ramburs, "60.5000");
    EXPECT_EQ(qir::test::ledgerViolations(db()), QStringList());
}

// Values no courier should get are refused before any request: the fake
// couriers hear nothing, no note is recorded, the lines stay free.
TEST_F(AwbTest, BadValuesAreRefusedBeforeAnyRequest) {
    const QString longName(2000, QLatin1Char('N'));
    // Every DPD case calls this first; an undecided LOCO has its own refusal and could hide the
    // one under test.
    const auto loco = [](TAwbSendWindow& w) { static_cast<TfrmAWB_DPD_Trimite&>(w).cbLoco->setCurrentIndex(2); };
    struct Case {
        const char* what;
        AnyWindowKey cls;
        bool legacy; // Fan Courier through its self-service host
        std::function<void(TAwbSendWindow&)> fill;
        QString message;
    };
    const auto fan = win::TfrmAWB_FanCourier_Trimite, dpd = win::TfrmAWB_DPD_Trimite;
    const std::vector<Case> cases = {
        {"negative weight", fan, false, [](TAwbSendWindow& w) { w.setText("Greutate totala", "-2"); },
         "Greutatea nu poate fi negativa, trebuie minim 0.1 "},
        {"negative weight, legacy protocol", fan, true, [](TAwbSendWindow& w) { w.setText("Greutate totala", "-2"); },
         "Greutatea nu poate fi negativa, trebuie minim 0.1 "},
        {"negative cash on delivery into the collector account", fan, false,
         [](TAwbSendWindow& w) {
             // Makes sure that the case is about what it says: the proposal has the collector
             // account chosen before the amount is made negative.
             EXPECT_EQ(w.text("Tip serviciu"), "Cont Colector");
             w.setText("Ramburs", "-10");
         },
         "Valoarea ramburs nu poate fi negativa"},
        {"negative cash on delivery, legacy protocol", fan, true,
         [](TAwbSendWindow& w) { w.setText("Ramburs", "-10"); }, "Valoarea ramburs nu poate fi negativa"},
        {"negative declared value", fan, false, [](TAwbSendWindow& w) { w.setText("Valoare declarata", "-1"); },
         "Valoarea declarata nu poate fi negativa"},
        {"no parcel nor envelope", fan, false,
         [](TAwbSendWindow& w) {
             // Zero is accepted for either count taken alone; it is the two together that must
             // give at least one piece.
             w.setText("Nr.de colete", "0");
             w.setText("Nr.de plicuri", "0");
         },
         "Trebuie trimis cel putin un colet sau un plic"},
        {"a parcel count that is not whole", fan, false, [](TAwbSendWindow& w) { w.setText("Nr.de colete", "-1"); },
         "Numarul de colete si de plicuri trebuie sa fie numere intregi, minim 0"},
        {"a name of 2,000 characters", fan, false, [longName](TAwbSendWindow& w) { w.setText("Nume", longName); },
         "Numele destinatarului este prea lung (maxim 160 caractere)"},
        {"a contact person of 2,000 characters", fan, true,
         [longName](TAwbSendWindow& w) { w.setText("Persoana contact", longName); },
         "Persoana de contact este prea lunga (maxim 160 caractere)"},
        {"empty street", fan, false, [](TAwbSendWindow& w) { w.setText("Adresa", ""); },
         "Trebuie completata adresa destinatarului"},
        {"DPD: no parcels", dpd, false,
         [loco](TAwbSendWindow& w) {
             loco(w);
             w.setText("NumarColete", "0");
         },
         "Numarul de colete trebuie sa fie un numar intreg, minim 1"},
        {"DPD: a negative parcel count", dpd, false,
         [loco](TAwbSendWindow& w) {
             loco(w);
             w.setText("NumarColete", "-3");
         },
         "Numarul de colete trebuie sa fie un numar intreg, minim 1"},
        {"DPD: negative weight", dpd, false,
         [loco](TAwbSendWindow& w) {
             loco(w);
             w.setText("Greutate", "-1");
         },
         "Greutatea nu poate fi negativa, trebuie minim 0.1 "},
        {"DPD: negative cash on delivery", dpd, false,
         [loco](TAwbSendWindow& w) {
             loco(w);
             w.setText("Ramburs", "-254.10");
         },
         "Valoarea ramburs nu poate fi negativa"},
        {"DPD: a name of 2,000 characters", dpd, false,
         [loco, longName](TAwbSendWindow& w) {
             loco(w);
             w.setText("Nume", longName);
         },
         "Numele destinatarului este prea lung (maxim 160 caractere)"},
        {"DPD: empty street", dpd, false,
         [loco](TAwbSendWindow& w) {
             loco(w);
             w.setText("Adresa", "");
         },
         "Parametrul strada trebuie completat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.requests.clear();
        dialogs.messages.clear();
        // Cleared as well, so if the courier window did not open, the assertion below fails
        // instead of reading the text of the previous case.
        sendMessages.clear();
        // Set in both directions in each round, because the case before may have left the other
        // protocol on.
        setEnv("QIR_FANCOURIER_API_HOST", c.legacy ? QByteArray("api.fancourier.invalid") : host.toUtf8());
        shipWith(c.cls, c.fill);
        ConsignmentNotes::window().runEntry(
            std::strcmp(c.cls.name, dpd.name) == 0 ? "AWB DPD - Trimite" : "AWB FanCourier - Trimite", doc());
        ASSERT_FALSE(sendMessages.isEmpty());
        // Compared whole, unlike the refusals above: no request was made, so there is none to be
        // quoted after the text.
        EXPECT_EQ(sendMessages.last(), c.message);
        // gtest evaluates what is streamed after the macro just when the check fails, so first()
        // is not called on an empty list.
        EXPECT_TRUE(server.requests.isEmpty()) << server.requests.first().path.toStdString();
        EXPECT_EQ(notes(), 0);
        EXPECT_EQ(lineNotes(), (QStringList{"/", "/"}));
    }
    EXPECT_EQ(qir::test::ledgerViolations(db()), QStringList());
}

// A weight typed with a decimal comma is read as every box reads it: 2,5 is
// two and a half kilograms (sent), 0,0 is no weight and -2,5 a negative one
// (refused before any request).
TEST_F(AwbTest, AWeightTypedWithADecimalCommaIsTheWeightTyped) {
    const auto fan = win::TfrmAWB_FanCourier_Trimite, dpd = win::TfrmAWB_DPD_Trimite;
    struct Case {
        const char* what;
        AnyWindowKey cls;
        bool legacy;
        const char* weight;
        QString message; // the send's last message
        const char* sent; // what the request carries of the weight; null: no request
    };
    // The same 2,5 is expected as the number 2.5 in the API's JSON and as the quoted text "2,5" in
    // the legacy CSV. An empty message is not compared, and a null last field marks a weight that
    // must be refused before a request is made.
    const Case cases[] = {
        {"DPD", dpd, false, "2,5", "S-a scris AWB 5550001", "total_weight="},
        {"Fan Courier API", fan, false, "2,5", {}, "\"weight\":2.5"},
        {"Fan Courier, legacy protocol", fan, true, "2,5", "S-a scris nrAWB=2100777 ,tarif=12.5", "\"2,5\""},
        {"DPD: zero", dpd, false, "0,0", "Greutatea nu poate fi egala cu 0, trebuie minim 0.1 ",
         nullptr},
        {"DPD: negative", dpd, false, "-2,5", "Greutatea nu poate fi negativa, trebuie minim 0.1 ",
         nullptr},
        {"Fan Courier: zero", fan, false, "0,0", "Greutatea nu poate fi egala cu 0, trebuie minim 0.1 ", nullptr},
        {"Fan Courier: negative, legacy protocol", fan, true, "-2,5",
         "Greutatea nu poate fi negativa, trebuie minim 0.1 ", nullptr},
    };
    int nr = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A sent case takes the lines of its invoice, so each round makes a new one, KG1 to KG7.
        // For the same reason the notes are counted against the number found before the send.
        const QString invoiceNr = QStringLiteral("KG%1").arg(++nr);
        invoice(invoiceNr);
        server.requests.clear();
        dialogs.messages.clear();
        sendMessages.clear();
        setEnv("QIR_FANCOURIER_API_HOST", c.legacy ? QByteArray("api.fancourier.invalid") : host.toUtf8());
        const bool isDpd = std::strcmp(c.cls.name, dpd.name) == 0;
        const int before = notes();
        // Holds the case by reference, which lasts as long as the round in which runEntry() runs.
        shipWith(c.cls, [&](TAwbSendWindow& w) {
            if (isDpd) static_cast<TfrmAWB_DPD_Trimite&>(w).cbLoco->setCurrentIndex(2);
            w.setText(isDpd ? "Greutate" : "Greutate totala", QString::fromLatin1(c.weight));
        });
        ConsignmentNotes::window().runEntry(isDpd ? "AWB DPD - Trimite" : "AWB FanCourier - Trimite", doc(invoiceNr));
        ASSERT_FALSE(sendMessages.isEmpty());
        if (!c.message.isEmpty()) EXPECT_EQ(sendMessages.last(), c.message);
        if (c.sent) {
            EXPECT_EQ(notes(), before + 1) << sendMessages.join('|').toStdString();
            ASSERT_FALSE(server.requests.isEmpty());
            bool carried = false;
            // DPD carries the weight in the address, Fan Courier in the body, and the API makes a
            // login request first, so the requests are searched one by one in both places. Blanks
            // are removed from a copy of the body, so the JSON layout does not matter.
            for (const Request& r : server.requests)
                carried = carried || r.path.contains(c.sent) || QByteArray(r.body).replace(' ', "").contains(c.sent);
            EXPECT_TRUE(carried) << c.sent;
        } else {
            EXPECT_TRUE(server.requests.isEmpty());
            EXPECT_EQ(notes(), before);
        }
    }
    EXPECT_EQ(qir::test::ledgerViolations(db()), QStringList());
}

// What the Fan Courier request carries: the parcels and the envelopes each
// in its own field, the declared value at what the shipped lines cost in
// stock (not the cash on delivery), the amounts with 2 decimals; by the API
// and by the legacy upload alike.
TEST_F(AwbTest, FanCourierRequestCarriesTheCountsTheStockCostAndTwoDecimalAmounts) {
    // the invoice's lines taken from a receipt's lots: 2 x 60.5 + 1 x 4.25 = 125.25 at cost
    db().execScript(R"(
insert into magazie (magazie, den_magazie) values ('S1', 'Sursa') on conflict do nothing;
update articol set da_nu_stocabil = true where articol in ('Pompa P1', 'Filtru F1');
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) values ('2026-12-01', 'NIR', 'NC1', 'S1', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-12-01', 'NIR', 'NC1', 1, 'Pompa P1', 'BUC', 5, 60.5, 21),
  ('2026-12-01', 'NIR', 'NC1', 2, 'Filtru F1', 'BUC', 5, 4.25, 21);
select o_stoc_scad('2026-12-01', 'NIR', 'NC1');
update doc set magazie_sursa = 'S1' where tip_doc = 'FactCI' and nr_doc = 'AWB1';
select o_stoc_scad('2026-12-03', 'FactCI', 'AWB1');
)");
    // Both invoice lines must have been drawn from the receipt's lots. Without these rows there
    // would be no stock cost from which to propose the declared value.
    ASSERT_EQ(db().scalar("select count(*) from doc_poz_stoc where nr_doc_e = 'AWB1'").asInt(), 2);
    QString declared, cod;
    // Used by both sends. The values are read before the counts are typed, and 2 and 3 differ from
    // each other, so parcels and envelopes put into each other's field would be noticed.
    const auto counts = [&](TAwbSendWindow& w) {
        declared = w.text("Valoare declarata");
        cod = w.text("Ramburs");
        w.setText("Nr.de colete", "2");
        w.setText("Nr.de plicuri", "3");
    };
    shipWith(win::TfrmAWB_FanCourier_Trimite, counts);
    ConsignmentNotes::window().runEntry("AWB FanCourier - Trimite", doc());
    EXPECT_TRUE(sendMessages.contains("S-a scris nrAWB=2100123 , tarif=17.85")) << sendMessages.join('|').toStdString();
    EXPECT_EQ(declared, "125.25");
    const Request* create = find("/intern-awb");
    ASSERT_TRUE(create);
    const QJsonObject info =
        QJsonDocument::fromJson(create->body).object()["shipments"].toArray()[0].toObject()["info"].toObject();
    EXPECT_EQ(info["packages"].toObject()["parcel"].toInt(), 2);
    EXPECT_EQ(info["packages"].toObject()["envelope"].toInt(), 3);
    EXPECT_EQ(info["declaredValue"].toDouble(), 125.25);
    // A number read back cannot show how it was written, since 254.1 and 254.10 are the same
    // double. This is why the raw body is searched next.
    EXPECT_EQ(info["cod"].toDouble(), 254.1);
    // the amounts as written in the request: 2 decimals
    EXPECT_TRUE(create->body.contains("254.10")) << create->body.toStdString();
    EXPECT_TRUE(create->body.contains("125.25")) << create->body.toStdString();

    // the legacy upload: envelopes in column 4, parcels in column 5, amounts with 2 decimals
    db().execCommand("select o_awb_sterge('2100123', 'Fan Courier')");
    // The note was removed in the database by the call above, which freed its lines, so the same
    // invoice can be sent a second time.
    server.requests.clear();
    sendMessages.clear();
    setEnv("QIR_FANCOURIER_API_HOST", "api.fancourier.invalid");
    shipWith(win::TfrmAWB_FanCourier_Trimite, [&](TAwbSendWindow& w) {
        counts(w);
        // Typed with one decimal, so the 254.10 found in the upload has to come from the client's
        // own formatting.
        w.setText("Ramburs", "254.1");
    });
    ConsignmentNotes::window().runEntry("AWB FanCourier - Trimite", doc());
    EXPECT_TRUE(sendMessages.contains("S-a scris nrAWB=2100777 ,tarif=12.5")) << sendMessages.join('|').toStdString();
    const Request* up = find("/import_awb_integrat.php");
    ASSERT_TRUE(up);
    // 31 is the length of the empty first row, 29 commas plus CR and LF, so the text starts at the
    // first value of the second row.
    const QByteArray csv = up->body.mid(up->body.indexOf(QByteArray(29, ',') + "\r\n") + 31);
    // A plain split is enough as long as the first ten values hold no comma of their own. The
    // indexes start at 0, so f[3] is column 4.
    const QList<QByteArray> f = csv.left(csv.indexOf("\r\n")).split(',');
    // Asserted because f[9] is read below.
    ASSERT_GE(f.size(), 10) << csv.toStdString();
    EXPECT_EQ(f[0], "\"Cont Colector\"");
    EXPECT_EQ(f[3], "\"3\""); // Nr.de plicuri
    EXPECT_EQ(f[4], "\"2\""); // Nr.de colete
    EXPECT_EQ(f[7], "\"254.10\""); // Ramburs
    EXPECT_EQ(f[9], "\"125.25\""); // Valoare declarata
    EXPECT_EQ(lineNotes(), (QStringList{"2100777/Fan Courier", "2100777/Fan Courier"}));
    EXPECT_EQ(qir::test::ledgerViolations(db()), QStringList());
}

// The DPD collection is picked up where the client is: the work point's
// street and number when the document names one, else the partner's street
// and number; without any street nothing is asked of DPD.
TEST_F(AwbTest, DpdCollectionAddressIsTheWorkPointsElseThePartnersStreet) {
    auto& v = form<TfrmAWB_Vizualizare_Gen>();
    QSignalSpy fin(&v.dpd(), &CourierClient::finished);
    // Takes the value of one part of the multipart form: the text between the blank line after its
    // name and the next line end. A part that is not there gives "?", so it is not mistaken for an
    // empty one.
    const auto field = [](const Request* r, const char* name) {
        const QByteArray key = QByteArray("name=\"") + name + "\"\r\n\r\n";
        const qsizetype at = r->body.indexOf(key);
        if (at < 0) return QByteArray("?");
        const QByteArray rest = r->body.mid(at + key.size());
        return rest.left(rest.indexOf("\r\n"));
    };
    // the partner's street and number, its address line empty
    db().execCommand("update partener set adresa = null where partener = 'Client Curier'");
    ConsignmentNotes::window().runEntry("AWB DPD - Aducere Colet", doc());
    ASSERT_TRUE(fin.wait(15000));
    const Request* up = find("/cr/cr_applet_upload.php");
    ASSERT_TRUE(up);
    // Joined from the street and the number, since the address line was emptied above.
    EXPECT_EQ(field(up, "cstreet_0"), "Str. Fabricii 7");
    EXPECT_EQ(field(up, "ccity_0"), "Cluj-Napoca");
    EXPECT_EQ(field(up, "cpostal_0"), "400620");

    // the work point of the document
    db().execScript(R"(
insert into partener_punct_lucru (partener, partener_punct_lucru, localit_punct_lucru, strada_pl, nr_strada_pl,
                                  cod_postal_adresa_pl, telefon_pl)
values ('Client Curier', 'Depozit', 'Floresti', 'Str. Depozitului', '12', '407280', '0744000222');
)");
    // Another invoice for the same partner. invoice() leaves the existing partner as it is, so the
    // work point has to win over a partner whose own street is still filled in.
    invoice("AWB5");
    db().execCommand("update doc set partener_punct_lucru = 'Depozit' where nr_doc = 'AWB5'");
    // find() gives the first match, which would otherwise be the upload of the first collection.
    server.requests.clear();
    ConsignmentNotes::window().runEntry("AWB DPD - Aducere Colet", doc("AWB5"));
    ASSERT_TRUE(fin.wait(15000));
    up = find("/cr/cr_applet_upload.php");
    ASSERT_TRUE(up);
    // The name to collect from is the partner followed by the work point.
    EXPECT_EQ(field(up, "cname_0"), "Client Curier Depozit");
    EXPECT_EQ(field(up, "cstreet_0"), "Str. Depozitului 12");
    EXPECT_EQ(field(up, "ccity_0"), "Floresti");
    EXPECT_EQ(field(up, "cpostal_0"), "407280");
    EXPECT_EQ(field(up, "cphone_0"), "0744000222");
    EXPECT_EQ(notes(), 2);

    // no street at all: refused before the request
    db().execCommand(
        "update partener set strada = null, nr_strada = null, adresa = null where partener = 'Client Curier'");
    server.requests.clear();
    dialogs.messages.clear();
    ConsignmentNotes::window().runEntry("AWB DPD - Aducere Colet", doc());
    // Refused input also ends with the finished signal, so there is something to wait for although
    // no request goes out.
    ASSERT_TRUE(fin.wait(15000));
    ASSERT_FALSE(dialogs.messages.isEmpty());
    EXPECT_EQ(dialogs.lastMessage(), "Parametrul strada trebuie completat");
    EXPECT_TRUE(server.requests.isEmpty());
    // The two collections made before; the refused one added nothing.
    EXPECT_EQ(notes(), 2);
    EXPECT_EQ(qir::test::ledgerViolations(db()), QStringList());
}

TEST(AwbCourierReadings, AnswersOfTheCouriersAreReadAsTheyMean) {
    // The readers are plain functions from an answer's text to an outcome, so this test needs
    // neither database nor server. The outcomes are computed while the table is built; a reader
    // that throws would end the test before a case is traced.
    struct Case {
        const char* what;
        CourierOutcome got;
        bool ok;
        QString awb, message;
        QString status = {}, detail = {}; // the courier's word for the outcome; its own success text
    };
    // In a legacy answer starting with 1 the second field decides: 1 is issued, 0 refused with the
    // text that follows, and another value or a missing number gives the whole answer back as
    // wrong. For a DPD cancel the empty object is success, "error" a refusal, and other keys an
    // unknown state.
    const std::vector<Case> cases = {
        {"legacy issued", FanCourierClient::readLegacyCreate("1,1,2100777,12.5"), true, "2100777", ""},
        {"legacy refused", FanCourierClient::readLegacyCreate("1,0,Localitate inexistenta"), false, "",
         "Mesaj FanCourier (scriereAWB): Localitate inexistenta"},
        {"legacy other state", FanCourierClient::readLegacyCreate("1,7,x,y"), false, "", "Raspuns eronat=1,7,x,y"},
        {"legacy short", FanCourierClient::readLegacyCreate("1,1"), false, "", "Raspuns eronat=1,1"},
        {"legacy failure", FanCourierClient::readLegacyCreate("0,cont blocat"), false, "", "0,cont blocat"},
        {"api null number", FanCourierClient::readApiCreate(R"({"response":[{"awbNumber":""}]})"), false, "",
         R"(Eroare, AWB este null, {"awbNumber":""})"},
        // the API words its success itself (a blank before the comma's word, unlike the legacy upload)
        {"api numeric number", FanCourierClient::readApiCreate(R"({"response":[{"awbNumber":2100123,"tariff":"9"}]})"),
         true, "2100123", "", "", "S-a scris nrAWB=2100123 , tarif=9"},
        {"dpd collection without =", DpdClient::readCollection("Reference: fara numar"), true, "", ""},
        {"dpd id, no parcels", DpdClient::readCreate(R"({"id":"55","parcels":[]})", "adr"), true, "55", ""},
        {"dpd not json", DpdClient::readCreate("Service Unavailable", "adr"), false, "",
         "Mesaj de la DPD:\rService Unavailable"},
        {"dpd cancel unknown", DpdClient::readCancel(R"({"status":"?"})"), false, "", "eroare necunoscuta",
         "stare necunoscuta"},
        {"dpd cancel done", DpdClient::readCancel("{}"), true, "", "", "ok"},
        {"dpd cancel refused", DpdClient::readCancel(R"({"error":{"code":"C1","message":"Preluata"}})"), false, "",
         "Preluata", "error"},
        // DPD's refusal of a shipment: its text once after the prefix, then the request
        {"dpd create refused", DpdClient::readCreate(R"({"error":{"message":"Cod invalid"}})", "adr"), false, "",
         "Mesaj de la DPD:Cod invalid\radr"},
        {"dpd page", DpdClient::readCreate("<html>x</html>", "adr"), false, "", "Mesaj de la DPD:\r<html>x</html>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got.ok, c.ok);
        EXPECT_EQ(c.got.awb, c.awb);
        EXPECT_EQ(c.got.message, c.message);
        EXPECT_EQ(c.got.status, c.status);
        EXPECT_EQ(c.got.detail, c.detail);
    }
    // One quote becomes four: it is doubled, and the field is then put between quotes.
    EXPECT_EQ(FanCourierClient::csvField("\""), "\"\"\"\"");
    // A login answer that is no JSON is thrown and not returned as an outcome, since without a
    // token there is nothing to go on with.
    EXPECT_THROW(FanCourierClient::readToken("nu e json"), WebServiceError);
}

} // namespace

// The Fan Courier window: its recipient and content sections, the remark
// naming the client order, the protocol by the account's address ("Scrie
// AWB (Api)" refused on another host, no profile refused), and an account
// that cannot be read.
TEST_F(AwbTest, FanCourierWindowSectionsRemarkAndProtocolRefusals) {
    // The remark takes the client order's number from this column.
    db().execCommand("update doc set nr_doc_baza = 'CMD-5' where tip_doc = 'FactCI' and nr_doc = 'AWB1'");
    lists[win::TfrmAWB_Select_PozDoc] = [](Form&) { return int(QDialog::Accepted); };
    QStringList labels, said;
    QString remark;
    // Both start opposite to what is expected, so the checks fail if the window never opens.
    bool apiOn = false, legacyOn = true;
    lists[win::TfrmAWB_FanCourier_Trimite] = [&](Form& f) {
        auto& w = dynamic_cast<TfrmAWB_FanCourier_Trimite&>(f);
        for (QLabel* l : w.findChildren<QLabel*>()) labels << l->text();
        remark = w.text("Observatii");
        apiOn = w.btnScrieApi->isEnabled();
        legacyOn = w.btnScrie->isEnabled();
        // no profile chosen
        w.cbProfil->setCurrentIndex(-1);
        dialogs.messages.clear();
        w.btnScrieApi->click();
        said << dialogs.messages;
        // the account's address is not the API host's
        w.cbProfil->setCurrentIndex(0);
        // Changed while the window is open: the refusal that follows shows that the host is
        // compared at the click, not just when the window opens.
        setEnv("QIR_FANCOURIER_API_HOST", "api.fancourier.invalid");
        dialogs.messages.clear();
        w.btnScrieApi->click();
        said << dialogs.messages;
        // Put back for the second half of the test, where the missing account has to be the one
        // thing wrong.
        setEnv("QIR_FANCOURIER_API_HOST", host.toUtf8());
        return int(QDialog::Rejected);
    };
    ConsignmentNotes::window().runEntry("AWB FanCourier - Trimite", doc());
    EXPECT_TRUE(labels.contains("Date destinatar")) << labels.join('|').toStdString();
    EXPECT_TRUE(labels.contains("Continut expeditie")) << labels.join('|').toStdString();
    EXPECT_EQ(remark, "FactCI nr.AWB1 din 03.12.2026 / nr.Cmd_C CMD-5");
    EXPECT_TRUE(apiOn);
    EXPECT_FALSE(legacyOn);
    EXPECT_EQ(said, (QStringList{"Selectati compartimentul de unde lucrati...",
                                 "IP FanCourier trebuie configurat pe \"api.fancourier.invalid\""}));
    EXPECT_EQ(notes(), 0);
    // Not even a login went out, so both refusals came before the first request.
    EXPECT_TRUE(server.requests.isEmpty());

    // no account for the profile: a wrong set-up, nothing can be sent
    db().execCommand("delete from firma_servicii_web where firma = 'Fan Courier'");
    dialogs.messages.clear();
    lists[win::TfrmAWB_FanCourier_Trimite] = [&](Form& f) {
        auto& w = dynamic_cast<TfrmAWB_FanCourier_Trimite&>(f);
        apiOn = w.btnScrieApi->isEnabled();
        legacyOn = w.btnScrie->isEnabled();
        return int(QDialog::Rejected);
    };
    ConsignmentNotes::window().runEntry("AWB FanCourier - Trimite", doc());
    EXPECT_TRUE(dialogs.messages.contains("Configurare Fan Courier eronata"))
        << dialogs.messages.join('|').toStdString();
    // Was true after the first half, so the value really comes from the second window, where
    // neither protocol may be used.
    EXPECT_FALSE(apiOn);
    EXPECT_FALSE(legacyOn);
}
