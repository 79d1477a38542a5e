// Consignment notes of UrgentCurier (SOAP 1.2), NemoExpres (form posts of
// JSON) and Memex (SOAP 1.2, every message logged) against fakes of the
// couriers on 127.0.0.1 (HTTPS, the fake's certificate trusted through
// QIR_WEB_CA_FILE): each request read field by field, the note recorded
// with its lines, its label opened, its cancellation; bad values refused
// before any request; a courier that refuses, fails or cannot be reached
// leaves nothing written and the send button usable; and every courier
// entry of the invoice, delivery-note and repair-sheet menus opens.
#include "app/families/DocEditorWindow.h"
#include "app/door/WindowContracts.h"
#include "core/Result.h"
#include "integrations/courier/AwbCourierWindows.h"
#include "integrations/courier/AwbOlderWindows.h"
#include "app/door/WindowRegistry.h"
#include "support/FakeHttpsServer.h"
#include "support/FakeShell.h"
#include "support/LedgerCheck.h"
#include "support/TestDb.h"
#include "support/WindowFixture.h"
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>
#include <QLabel>
#include <gtest/gtest.h>

using namespace qir;
using qir::test::FakeHttpsServer;
using Reply = FakeHttpsServer::Reply;
using Request = FakeHttpsServer::Request;

namespace {

// Waits for a courier's `finished` (the limit only guards a broken test).
class FinishedWait {
public:
    // The connection uses m_ctx as its context object, so it ends with this waiter and a later
    // `finished` can't reach a dead loop. Make the waiter before the click that starts the
    // request, or the signal may come before anyone counts it.
    explicit FinishedWait(CourierClient* c) {
        QObject::connect(c, &CourierClient::finished, &m_ctx, [this] {
            ++m_count;
            m_loop.quit();
        });
    }
    // One waiter can serve several requests in turn, because each call compares the counter with
    // its value at the start. A `finished` that came before the call does not count: calling this
    // with no request pending runs to the limit and returns false.
    bool wait(int limitMs = 15000) {
        const int before = m_count;
        QTimer limit;
        // A single-shot timer turns inactive once it fires, and that is what ends the loop below
        // when no answer comes. A repeating timer would stay active and the loop would start again
        // without end.
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &m_loop, &QEventLoop::quit);
        limit.start(limitMs);
        while (m_count == before && limit.isActive()) m_loop.exec();
        // True only when the counter moved during this call; a time-out gives false, which the
        // callers turn into a failed expectation.
        return m_count > before;
    }

private:
    // Has no other use than to own the connection made in the constructor.
    QObject m_ctx;
    QEventLoop m_loop;
    // Counts the signals instead of holding a flag, so that nothing has to be reset between two
    // waits.
    int m_count = 0;
};

// The label content that the fakes send, in Base64 or as it is. The tests compare it byte for byte
// with what the shell was asked to open, so its line break has to survive the way there.
const QByteArray kPdf = "%PDF-1.4 eticheta\n%%EOF";
// Holds `&` and `<`, so a request that put it into XML unescaped would not parse in readSoap, or
// would give back another text. The tail "secreta" has no special character and can be searched
// for in a log in either form.
const QString kPass = QStringLiteral("parola&<secreta>");
// The `&` would start a new parameter if the key went into the address as it stands; escaped it
// reads `cheie%26nemo`.
const QString kNemoKey = QStringLiteral("cheie&nemo");
// Differs from the other key so that the path of a request tells which of the two accounts was
// used.
const QString kNemoKeyVanzari = QStringLiteral("cheie-vanzari");

// A SOAP 1.2 answer of `op` whose result holds `inner`.
QByteArray soapAnswer(const QString& ns, const QString& op, const QString& inner) {
    // The three-argument arg() fills the places in one pass, so a percent sign inside `inner` is
    // left alone. `inner` goes in unescaped because callers pass either plain text or whole
    // elements, which must be well formed. With op "NewAwb" and inner "UC100" the body holds
    // `<NewAwbResponse><NewAwbResult>UC100</NewAwbResult></NewAwbResponse>`.
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                           "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><%1Response "
                           "xmlns=\"%2\"><%1Result>%3</%1Result></%1Response></soap:Body></soap:Envelope>")
                .arg(op, ns, inner))
        .toUtf8();
}

// A SOAP 1.2 fault with its text under Reason. The tests send it with status 500, and the reason
// goes in unescaped, so it must hold no markup.
QByteArray soapFault(const QString& reason) {
    return (QStringLiteral(
                "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
                "<soap:Body><soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code>"
                "<soap:Reason><soap:Text xml:lang=\"en\">%1</soap:Text></soap:Reason></soap:Fault>"
                "</soap:Body></soap:Envelope>")
                .arg(reason))
        .toUtf8();
}

// The elements of a SOAP request below its operation, in document order:
// "path/of/element" -> text ("" for an element without text).
struct SoapRequest {
    // The name and the namespace of the element directly below Body; the namespace is also the one
    // that the deeper elements are checked against.
    QString operation, ns;
    // A list rather than a map, because the order of the elements is tested and one path may come
    // more than once, as with several parcels.
    QList<QPair<QString, QString>> fields;
    // Gives the first element at that path. A missing element reads "<absent>" and not "", so an
    // expectation of an empty text fails when the element was left out altogether.
    QString value(const QString& path) const {
        for (const auto& [p, v] : fields)
            if (p == path) return v;
        return QStringLiteral("<absent>");
    }
    // Keeps paths with exactly one more step: for "Awb", the path "Awb/Sender" gives "Sender"
    // while "Awb/Sender/LocationId" is passed over. Repeated elements are listed again, so
    // comparing the whole list checks presence, order and number at once.
    QStringList children(const QString& path) const { // direct children, in order
        QStringList out;
        for (const auto& [p, v] : fields)
            if (p.startsWith(path + '/') && !p.mid(path.size() + 1).contains('/')) out << p.mid(path.size() + 1);
        return out;
    }
    // Tells how often an element was sent, which value() can't show because it stops at the first.
    int count(const QString& path) const {
        int n = 0;
        for (const auto& [p, v] : fields) n += p == path;
        return n;
    }
};

// Walks the message by depth: 1 is the envelope, 2 its body, 3 the operation, and what lies deeper
// becomes a field. The expectations inside fail the calling test without stopping it, so a bad
// request still yields the fields read so far.
SoapRequest readSoap(const QByteArray& xml) {
    SoapRequest out;
    QXmlStreamReader r(xml);
    QStringList path;
    int depth = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            ++depth;
            // The envelope's namespace is what separates SOAP 1.2 from 1.1, so a client that fell
            // back to the older version is caught here.
            if (depth == 1) EXPECT_EQ(r.namespaceUri().toString(), "http://www.w3.org/2003/05/soap-envelope");
            if (depth == 3) {
                out.operation = r.name().toString();
                out.ns = r.namespaceUri().toString();
            } else if (depth > 3) {
                // every element of the request is in the service's namespace
                EXPECT_EQ(r.namespaceUri().toString(), out.ns) << r.name().toString().toStdString();
                // The path holds only names below the operation, so the fields read "Awb/Parcels"
                // and not "Envelope/Body/NewAwb/Awb/Parcels".
                path << r.name().toString();
                // The field is entered when its element opens, still without text. That keeps a
                // parent ahead of its children and leaves an empty element in the list with "".
                out.fields.append({path.join('/'), QString()});
            }
        } else if (r.isCharacters() && depth > 3 && !r.isWhitespace()) {
            // Text goes to the element opened last and is appended, since the reader may hand out
            // one text in several runs. Runs of nothing but white space are skipped, so
            // indentation does not end up as the value of a parent.
            out.fields.last().second += r.text().toString();
        } else if (r.isEndElement()) {
            // Must come before the depth is lowered: names were put on the path only for depths
            // above 3, and this takes off exactly those.
            if (depth > 3) path.removeLast();
            --depth;
        }
    }
    // atEnd() is also true after a parse error, so a malformed request ends the loop quietly and
    // is only noticed by this check.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return out;
}

// The fixture joins a fake HTTPS server, the courier accounts and one invoice. A test calls
// shipWith() to lay down what the operator will do, then runs a menu entry; the client's requests
// land in server.requests and are answered by route() from the Reply members. Results are read
// back through notes(), note() and lineNotes().
class CourierTest : public qir::test::WindowTest<qir::test::DbTest> {
protected:
    void SetUp() override {
        // Goes first because the lines below already use the test database and the session's
        // profile.
        WindowTest::SetUp();
        // A proxy configured on the machine would otherwise catch the requests meant for the local
        // fake.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        // Without the directory there is no certificate file, and each later request would fail
        // for a reason unrelated to the test.
        ASSERT_TRUE(dir.isValid());
        const QString ca = dir.filePath("ca.pem");
        QFile f(ca);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file may hold several certificates, since PEM blocks can simply follow one another.
        for (const QSslCertificate& c : FakeHttpsServer::trusted()) f.write(c.toPem());
        // Closed before its name is published, so the whole text is on disk when a client reads
        // it.
        f.close();
        setEnv("QIR_WEB_CA_FILE", ca.toUtf8());
        setEnv("QIR_SECRET_KEY", "cheia-testului");
        setEnv("QIR_COURIER_TIMEOUT", "10");
        // Cuts the scheme off, leaving host and port. The accounts keep the protocol in a column
        // of its own; only the Memex account is given a complete address.
        host = server.address().mid(QStringLiteral("https://").size());
        // route() runs for each request and reads the Reply members at that moment, so a test
        // changes a courier's behaviour by assigning to a member, even between two requests.
        server.answer = [this](const Request& r) { return route(r); };

        // Accounts already in the database would compete with the ones below, and a request could
        // then leave for a real address.
        db().execCommand("delete from firma_servicii_web");
        // Both profiles get an account at these two couriers, so a test can tell which one a
        // window chose by looking at the profile recorded with the note.
        for (const char* profil : {"Vanzari", "Service"}) {
            account("UrgentCurier", profil, host + "/IntegrationService.asmx", kPass, "");
            account("Memex", profil, server.address("/memex/api.asmx"), kPass, "");
        }
        // two NemoExpres accounts, each with its key; the second named by its company
        account("NemoExpres", "Service", host, kNemoKey, "Firma Service", "1");
        // The other company's account sits under the other profile and has another key, so the
        // choice of company shows in the key of the request.
        account("NemoExpres", "Vanzari", host, kNemoKeyVanzari, "Firma Vanzari", "2");
        invoice();
        // Set to "Service" because some windows follow the operator's profile and others ship from
        // "Vanzari"; with "Vanzari" here the two could not be told apart.
        ts.profile().gClientDen = "Service";
    }
    // The environment is restored after the base has closed down, so that what it still runs sees
    // the same settings as the test.
    void TearDown() override {
        WindowTest::TearDown();
        for (auto it = old.begin(); it != old.end(); ++it)
            if (it.value().isNull())
                qunsetenv(it.key().constData());
            else
                qputenv(it.key().constData(), it.value());
    }
    // Only the first call for a name remembers the value found, so a test may set the same
    // variable twice and still hand back the original. A null entry means that the variable did
    // not exist, and TearDown then removes it instead of leaving it empty.
    void setEnv(const char* name, const QByteArray& v) {
        if (!old.contains(name)) old.insert(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        qputenv(name, v);
    }
    // The address is taken as the courier's client expects it: bare host, host with path, or a
    // complete address. clientId has a default because only the NemoExpres accounts need to differ
    // in it.
    void account(const QString& firma, const QString& profil, const QString& adresa, const QString& pass,
                 const QString& numeEu, const QString& clientId = "7032158") {
        // The new id is taken from the insert itself, because the password is stored for that row
        // in a second step.
        const qint64 id =
            db().scalar("insert into firma_servicii_web (firma, client_den, client_id, user_name, "
                        "adresa_ip, protocol_transmisie, nume_eu) values (:f, :p, :c, 'ana', :h, 'https', "
                        ":n) returning id",
                        {{"f", Value(firma)},
                         {"p", Value(profil)},
                         {"c", Value(clientId)},
                         {"h", Value(adresa)},
                         {"n", Value(numeEu)}})
                .asInt64();
        // The password is not part of the insert above; it goes through the program's own
        // function, so the clients find it in the form they read.
        storeCourierPassword(db(), id, pass);
    }

    // An invoice of two lines (2 x 1.2 kg and 1 x 0.5 kg: 3 kg rounded up;
    // 254.10 with VAT) to a partner in Bucharest whose postal code begins with 0.
    void invoice(const QString& nr = "AWB1") {
        // Partner and articles are skipped when they exist, so this can be called again for a
        // second invoice, as the older windows' test does with AWB2. The number must be new each
        // time, since the document itself is inserted plainly.
        db().execCommand("insert into partener (partener, judet_ro, localit, strada, nr_strada, adresa, "
                         "cod_postal_adresa, telefon, email_adr, tara) values ('Client Curier', 'Bucuresti', "
                         "'Sector 3', 'Str. Fabricii', '7', 'ap. 2', '030167', '0722 000 111', 'client@exemplu.ro', "
                         "'RO') on conflict do nothing");
        // The weights travel as text and are cast in the statement, so 1.2 stays exact. They give
        // 2 x 1.2 + 1 x 0.5 = 2.9 kg, which the windows propose as 3.
        for (const auto& [a, g] : {std::pair{"Pompa P1", "1.2"}, std::pair{"Filtru F1", "0.5"}})
            db().execCommand("insert into articol (articol, um, greutate_bruta, den_scurta) values (:a, 'BUC', "
                             "cast(:g as numeric), :a) on conflict do nothing",
                             {{"a", Value(a)}, {"g", Value(g)}});
        // The document goes in before its lines, which carry the same date, type and number.
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel) "
                         "values ('2026-12-03', 'FactCI', :n, qir_emitent(), 'Client Curier', 'Lei', 1, 'Intern')",
                         {{"n", Value(nr)}});
        // Net 2 x 100 + 1 x 10 = 210, with 21% VAT 44.10 more: the 254.10 that the windows propose
        // as cash on delivery.
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values "
                         "('2026-12-03', 'FactCI', :n, 'Pompa P1', 'BUC', 2, 100, 21), "
                         "('2026-12-03', 'FactCI', :n, 'Filtru F1', 'BUC', 1, 10, 21)",
                         {{"n", Value(nr)}});
    }
    // Date and type must stay equal to the ones written by invoice(), since the three together
    // find the document.
    DocumentLineRef doc(const QString& nr = "AWB1") const { return {QDate(2026, 12, 3), "FactCI", nr, 0, {}}; }

    // The fake couriers.
    Reply route(const Request& r) {
        // In SOAP 1.2 the action is a parameter of the content type and has no header of its own,
        // so the operations of one address are told apart here.
        const QString action = QString::fromLatin1(r.contentType);
        // An action not named below falls through to the 404 at the end, so a wrong operation
        // shows up as a failed request instead of being answered by chance.
        if (r.path == "/IntegrationService.asmx") {
            if (action.contains("UrgentCurier/LoginUser")) return urgentLogin;
            if (action.contains("UrgentCurier/NewAwb")) return urgentNew;
            if (action.contains("UrgentCurier/PrintLabels"))
                return {200, "application/soap+xml", soapAnswer("UrgentCurier", "PrintLabels", kPdf.toBase64())};
            if (action.contains("UrgentCurier/DeleteAwb")) return urgentDelete;
        }
        // Memex's actions are matched with their full namespace, so an action that was sent
        // without it gets no answer.
        if (r.path == "/memex/api.asmx") {
            if (action.contains("http://tempuri.org/CreateShipment")) return memexCreate;
            if (action.contains("http://tempuri.org/GetLabel")) return memexLabel;
        }
        // The legacy form's answer in commas. The third part is the note's number and the fourth
        // the tariff: the window is expected to report 2100777 and 12.5.
        if (r.path == "/import_awb_integrat.php") return {200, "text/plain", "1,1,2100777,12.5"};
        if (r.path == "/view_awb_integrat_pdf.php") return {200, "application/pdf", kPdf};
        // Compared by its beginning, because the key follows in the query part of the address.
        if (r.path.startsWith("/newawb.php")) return nemoNew;
        if (r.path.startsWith("/deleteawb.php")) return nemoDelete;
        // The answer to whatever no fake knows; a client that asks for a wrong path gets an HTTP
        // error.
        return {404, "text/html", "404"};
    }
    // The members from here on are the couriers' good answers. The fixture is built anew for each
    // test, so a test that changes one does not disturb the next.
    Reply urgentLogin{200, "application/soap+xml", soapAnswer("UrgentCurier", "LoginUser", "tok-u")};
    Reply urgentNew{200, "application/soap+xml", soapAnswer("UrgentCurier", "NewAwb", "UC100")};
    Reply urgentDelete{200, "application/soap+xml", soapAnswer("UrgentCurier", "DeleteAwb", "true")};
    Reply memexCreate{200, "application/soap+xml",
                      soapAnswer("http://tempuri.org/", "CreateShipment",
                                 "<responseCode>0</responseCode><PackageNo>MX1</PackageNo>")};
    // Two labels in one answer, with different parcel ids, to show that the window opens one file
    // for each and not just the first.
    Reply memexLabel{200, "application/soap+xml",
                     soapAnswer("http://tempuri.org/", "GetLabel",
                                "<responseCode>0</responseCode><LabelData><Label><ParcelID>P1</ParcelID><MimeFormat>PDF"
                                "</MimeFormat><MimeData>" +
                                    kPdf.toBase64() +
                                    "</MimeData></Label><Label><ParcelID>P2</ParcelID><MimeFormat>PDF"
                                    "</MimeFormat><MimeData>" +
                                    kPdf.toBase64() + "</MimeData></Label></LabelData>")};
    Reply nemoNew{200, "application/json",
                  R"({"isError":false,"results":[{"awb":"N100","barcode":"B100"}],"messages":[]})"};
    // The status text decides here: only "AWB sters" lets the window forget the note, even though
    // isError is false for other statuses too.
    Reply nemoDelete{200, "application/json", R"({"isError":false,"data":[{"status":"AWB sters"}]})"};

    // The operator's answers: the lines as offered, `fill` in the courier
    // window, its send waited for, then "Vizualizeaza AWB" when it succeeded.
    void shipWith(const QString& cls, const std::function<void(TAwbSendWindow&)>& fill = {}) {
        // Only stores what will be done; nothing happens until a menu entry opens the windows. So
        // it must be called before runEntry(), and a second call replaces the answers of the
        // first.
        lists["TfrmAWB_Select_PozDoc"] = [](Form&) { return int(QDialog::Accepted); };
        // `fill` is copied into the handler, which runs after this method has returned. What the
        // test's own lambda holds by reference must still live when the entry is run.
        lists[cls] = [this, fill](Form& f) {
            // A cast to a reference throws if another kind of window opened under this name, so
            // the test fails at once.
            auto& w = dynamic_cast<TAwbSendWindow&>(f);
            if (fill) fill(w);
            // Connected before the click, so that an answer can't slip past between the click and
            // the wait.
            FinishedWait wait(&w.courier());
            w.btnScrie->click();
            // A value refused by the window starts no request and no `finished` follows; waiting
            // then would only use up the whole limit. The courier's busy() tells the two cases
            // apart.
            if (w.courier().busy()) EXPECT_TRUE(wait.wait());
            // Copied now, because the windows opened afterwards may add messages of their own. The
            // copy holds what has been said since the test last cleared the list.
            sendMessages = dialogs.messages;
            sendEnabledAfter = w.btnScrie->isEnabled();
            // An empty number means that no note was issued, and the window is left as the
            // operator would leave it. Otherwise the view button is pressed, and its result is
            // what the modal call returns.
            if (w.numar_awb.isEmpty()) return int(QDialog::Rejected);
            w.btnVizualizeaza->click();
            return w.result();
        };
    }
    // One text for each line in the order of scv, such as "UC100/UrgentCurier". A line without a
    // note gives "/", because both parts are turned from null into "".
    QStringList lineNotes(const QString& nr = "AWB1") {
        QStringList out;
        const Result r = db().exec("select coalesce(awb, '') || '/' || coalesce(firma_curier, '') from doc_poz where "
                                   "nr_doc = :n order by scv",
                                   {{"n", Value(nr)}});
        for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asString();
        return out;
    }
    // Counts the whole table, not the notes of one document, so an expected 0 also proves that
    // nothing was recorded under another document.
    int notes() { return db().scalar("select count(*) from awb").asInt(); }
    // Has no condition, so it is meant for the moment when exactly one note exists. Type and place
    // are guarded against null because joining a null with || would make the whole text null.
    QString note() {
        return db()
            .scalar("select firma_curier || '|' || tip_flux_awb || '|' || coalesce(tip_awb, '') || '|' || "
                    "coalesce(loc_emitere_awb, '') from awb")
            .asString();
    }
    // Looks at the messages still in the list, so it has to run before a test clears them. The key
    // is searched for both raw and percent-encoded, since a message quoting an address would show
    // the second form.
    void noSecretShown() {
        for (const QString& m : dialogs.messages)
            for (const QString& s : {kPass, kNemoKey, QString::fromLatin1(QUrl::toPercentEncoding(kNemoKey))})
                EXPECT_FALSE(m.contains(s)) << m.toStdString();
    }

    FakeHttpsServer server;
    QTemporaryDir dir;
    QString host;
    // The environment as it was before the test: the name, and the old value or null when there
    // was none.
    QHash<QByteArray, QByteArray> old;
    // The messages seen up to the end of the send, filled by the handler of shipWith(). It keeps
    // its old content when the window never opened, which is why the table tests clear it before
    // each case.
    QStringList sendMessages;
    // Tells whether another send could be started: false after an issued note, true after a
    // refusal.
    bool sendEnabledAfter = false;
    qir::test::FakeShell shellFake;
};

// ---------------------------------------------------------------- UrgentCurier

TEST_F(CourierTest, UrgentCurierNoteIsIssuedFieldByFieldRecordedLabelledAndCancelled) {
    // Filled inside the window before anything is typed, so it holds the proposals and not the
    // test's own values.
    QStringList proposed;
    shipWith("TfrmAWB_URGENT_Trimite", [&](TAwbSendWindow& w) {
        for (const char* c : {"Persoana de Contact", "Judet", "Localitate", "Strada", "Numar", "Adresa", "Email",
                              "Telefon", "Observatii", "NumarColete", "NumarPlicuri", "GreutateTotala",
                              "ValoareDeclarata", "Ramburs", "CinePlateste"})
            proposed << w.text(c);
        EXPECT_EQ(w.cbProfil->currentText(), "Service");
        // Holds `<`, `>` and `&`, so the text only comes back unchanged from the request if the
        // client escapes it.
        w.setText("ContinutColet", "piese <schimb> & filtre");
        static_cast<TfrmAWB_URGENT_Trimite&>(w).cbSambata->setChecked(true);
        // Differs from the proposed "1", to show that the typed value is sent and not the default.
        w.setText("CinePlateste", "2");
        // Typed with a decimal comma; the request is expected to carry "12.50", with a point and
        // two decimals.
        w.setText("ValoareDeclarata", "12,5");
    });
    ConsignmentNotes::window().runEntry("AWB URGENT - Trimite", doc());

    // The lines are chosen first and the courier's window follows, each opened once.
    EXPECT_EQ(modalsShown, (QStringList{"TfrmAWB_Select_PozDoc", "TfrmAWB_URGENT_Trimite"}));
    EXPECT_EQ(proposed,
              (QStringList{"", "Bucuresti", "Sector 3", "Str. Fabricii", "7", "ap. 2", "client@exemplu.ro",
                           "0722 000 111", "FactCI nr.AWB1 din 03.12.2026", "1", "0", "3", "0", "254.10", "1"}));
    // Searched for in the list rather than taken as the last message, since this only asks that it
    // was shown.
    EXPECT_TRUE(sendMessages.contains("S-a generat awb UC100")) << sendMessages.join('|').toStdString();
    // The third part is empty because this courier's note is recorded without a type; the last is
    // the pick-up place, here the operator's profile.
    EXPECT_EQ(note(), "UrgentCurier|trimitere||Service");
    // The note covers both lines, because the selection was accepted as offered.
    EXPECT_EQ(lineNotes(), (QStringList{"UC100/UrgentCurier", "UC100/UrgentCurier"}));
    EXPECT_FALSE(sendEnabledAfter); // one note per show

    // a log-in, then the note with its token, both to the account's address and path
    ASSERT_EQ(server.requests.size(), 2);
    // The log-in has to be answered first: its token is the first field of the second request.
    const SoapRequest login = readSoap(server.requests[0].body);
    EXPECT_EQ(login.operation, "LoginUser");
    EXPECT_EQ(login.ns, "UrgentCurier");
    // The whole list is compared, so an extra field would fail as well. The password comes back
    // with its `&` and `<`, which proves that it was escaped in the message.
    EXPECT_EQ(login.fields, (QList<QPair<QString, QString>>{{"Username", "ana"}, {"Password", kPass}}));
    EXPECT_TRUE(server.requests[0].contentType.startsWith("application/soap+xml"));
    // The action names the operation a second time, and route() answers by it alone; the body is
    // checked apart so that the two can't disagree.
    EXPECT_TRUE(server.requests[0].contentType.contains("action=\"UrgentCurier/LoginUser\""));
    const SoapRequest n = readSoap(server.requests[1].body);
    EXPECT_EQ(n.operation, "NewAwb");
    EXPECT_TRUE(server.requests[1].contentType.contains("action=\"UrgentCurier/NewAwb\""));
    // The names are compared as an ordered list: a field that is moved, dropped or added fails
    // here even when its value would be right. Fields without a value are still sent.
    EXPECT_EQ(n.children("Awb"), (QStringList{"Sender", "Recipient", "Parcels", "Envelopes", "TotalWeight",
                                              "DeclaredValue", "CashRepayment", "BankRepayment", "OtherRepayment",
                                              "OpenPackage", "PriceTableId", "ShipmentPayer", "SaturdayDelivery",
                                              "Observations", "PackageContent", "CustomString", "ValidationDate"}));
    // The sender is given by ids only, with no name or street, unlike the recipient below.
    EXPECT_EQ(n.children("Awb/Sender"), (QStringList{"LocationId", "CountyId", "LocalityId", "StreetId"}));
    EXPECT_EQ(n.children("Awb/Recipient"),
              (QStringList{"LocationId", "Name", "CountyId", "CountyName", "LocalityId", "LocalityName", "StreetId",
                           "StreetName", "BuildingNumber", "Address", "ContactPerson", "PhoneNumber", "Email"}));
    // What each window field becomes. Street, number and address are joined for Address as "strada
    // Str. Fabricii, nr.7, ap. 2" and the first two are sent apart as well; the cash on delivery
    // goes to CashRepayment while BankRepayment stays 0.
    const QList<std::pair<const char*, QString>> expected = {
        {"Token", "tok-u"},
        {"Awb/Sender/LocationId", "0"},
        {"Awb/Recipient/Name", "Client Curier"},
        {"Awb/Recipient/CountyName", "Bucuresti"},
        {"Awb/Recipient/LocalityName", "Sector 3"},
        {"Awb/Recipient/StreetName", "Str. Fabricii"},
        {"Awb/Recipient/BuildingNumber", "7"},
        {"Awb/Recipient/Address", "strada Str. Fabricii, nr.7, ap. 2"},
        {"Awb/Recipient/ContactPerson", ""},
        {"Awb/Recipient/PhoneNumber", "0722 000 111"},
        {"Awb/Recipient/Email", "client@exemplu.ro"},
        {"Awb/Parcels", "1"},
        {"Awb/Envelopes", "0"},
        {"Awb/TotalWeight", "3"},
        {"Awb/DeclaredValue", "12.50"},
        {"Awb/CashRepayment", "254.10"},
        {"Awb/BankRepayment", "0"},
        {"Awb/OtherRepayment", ""},
        {"Awb/OpenPackage", "false"},
        {"Awb/PriceTableId", "23800"},
        {"Awb/ShipmentPayer", "2"},
        {"Awb/SaturdayDelivery", "true"},
        {"Awb/Observations", "FactCI nr.AWB1 din 03.12.2026"},
        {"Awb/PackageContent", "piese <schimb> & filtre"},
        {"Awb/CustomString", "1"},
        {"Awb/ValidationDate", "0001-01-01T00:00:00"},
    };
    for (const auto& [path, value] : expected) EXPECT_EQ(n.value(path), value) << path;

    // the label: asked with the note's bar code, opened, kept for the next print
    auto& v = form<TfrmAWB_Vizualizare_Gen>();
    // The view button pressed in shipWith() left this window open; without it the buttons used
    // below would have no note to work on.
    ASSERT_TRUE(v.isVisible());
    // The view window talks through its own client, so the wait of the send window would hear
    // nothing from it. This one serves the print and both cancellations.
    FinishedWait fin(&v.urgentCurier());
    v.button("Print Colet")->click();
    ASSERT_TRUE(fin.wait());
    // Stops the test before the first call is read from an empty list.
    ASSERT_EQ(shellFake.calls.size(), 1);
    EXPECT_EQ(shellFake.calls[0].content, kPdf);
    const SoapRequest print = readSoap(server.requests.last().body);
    EXPECT_EQ(print.operation, "PrintLabels");
    // "BarCodes" appears with an empty text because it only wraps its entries; the number itself
    // is in the `string` element below it.
    EXPECT_EQ(print.fields,
              (QList<QPair<QString, QString>>{{"Token", "tok-u"}, {"BarCodes", ""}, {"BarCodes/string", "UC100"}}));

    // the courier keeps the note: it stays with its lines
    urgentDelete = {200, "application/soap+xml", soapAnswer("UrgentCurier", "DeleteAwb", "false")};
    v.button("Sterge AWB")->click();
    ASSERT_TRUE(fin.wait());
    // The answer came with status 200 and a well-formed body holding "false": a refusal in the
    // service's own terms, which has to be told to the operator and not taken as done.
    EXPECT_EQ(dialogs.lastMessage(), "UrgentCurier nu mai permite stergerea AWB=UC100");
    EXPECT_EQ(notes(), 1);
    // Had the window cleared the lines first and asked the courier afterwards, they would now be
    // free while the courier still holds the parcel.
    EXPECT_EQ(lineNotes(), (QStringList{"UC100/UrgentCurier", "UC100/UrgentCurier"}));
    // cancelled: the note goes and the lines are free again
    urgentDelete = {200, "application/soap+xml", soapAnswer("UrgentCurier", "DeleteAwb", "true")};
    v.button("Sterge AWB")->click();
    ASSERT_TRUE(fin.wait());
    EXPECT_EQ(readSoap(server.requests.last().body).operation, "DeleteAwb");
    EXPECT_EQ(notes(), 0);
    // With the note gone the lines carry neither number nor courier, so they can be offered for a
    // new send.
    EXPECT_EQ(lineNotes(), (QStringList{"/", "/"}));
    noSecretShown();
    EXPECT_EQ(qir::test::ledgerViolations(db()), QStringList());
}

// ------------------------------------------------------------------ NemoExpres

TEST_F(CourierTest, NemoExpresNoteCarriesTheJsonInOrderWithTheBucharestPostalCodeAndIsCancelledByStatus) {
    // the own company's default account (of the demo)
    const Result bank = db().exec("select banca, cont_banca from eu_banca where da_nu_implicit limit 1");
    // Without a default account both texts are empty, and the window is then expected to propose
    // empty fields, so the test holds for either state of the database.
    const QString banca = bank.rowCount() ? bank.value(0, 0).asString() : QString();
    const QString iban = bank.rowCount() ? bank.value(0, 1).asString() : QString();
    QStringList proposed;
    shipWith("TfrmAWB_NEMO_Trimite", [&](TAwbSendWindow& w) {
        // Read before Extra1 and the envelopes are changed, so these are the window's own
        // proposals.
        for (const char* c : {"Destinatar", "CodPostal", "Adresa", "Telefon", "Greutate(kg)", "Ramburs", "Banca",
                              "IBAN", "ContinutColet", "TipLivrare", "Platitor", "ModPlataLaLivrare"})
            proposed << w.text(c);
        // The company proposed is that of the account under the operator's profile, "Service".
        EXPECT_EQ(static_cast<TfrmAWB_NEMO_Trimite&>(w).cbNumeEu->currentText(), "Firma Service");
        // The quotes must be escaped in the JSON and then in the form post; the value is compared
        // again after both layers are undone.
        w.setText("Extra1", "x\"1\"");
        w.setText("NumarPlicuri", "2");
    });
    ConsignmentNotes::window().runEntry("AWB NEMO - Trimite", doc());
    // The address is put together from street, number and the rest as "Str. Fabricii 7 ap. 2", and
    // the articles are joined by a comma without a blank, unlike in the Memex window.
    EXPECT_EQ(proposed, (QStringList{"Client Curier", "030167", "Str. Fabricii 7 ap. 2", "0722 000 111", "3", "254.10",
                                     banca, iban, "Pompa P1,Filtru F1", "NDD", "EXP", "CONT"}));
    EXPECT_TRUE(sendMessages.contains("S-a generat awb N100")) << sendMessages.join('|').toStdString();
    // The type is recorded as "Standard", although the service sent to the courier is "NDD".
    EXPECT_EQ(note(), "NemoExpres|trimitere|Standard|Service");
    EXPECT_EQ(lineNotes(), (QStringList{"N100/NemoExpres", "N100/NemoExpres"}));

    // One request is enough here: the key in the address takes the place of a log-in.
    ASSERT_EQ(server.requests.size(), 1);
    const Request& r = server.requests[0];
    EXPECT_EQ(r.method, "POST");
    // the key of the pick-up place's account, escaped in the address
    EXPECT_EQ(r.path, "/newawb.php?key=cheie%26nemo");
    // The JSON is sent as a form field and not as a JSON body, so it has to be percent-encoded.
    EXPECT_EQ(r.contentType, "application/x-www-form-urlencoded");
    ASSERT_TRUE(r.body.startsWith("data="));
    // The first 5 characters are "data="; what follows is decoded before it is read as JSON.
    const QByteArray json = QByteArray::fromPercentEncoding(r.body.mid(5));
    const QJsonArray arr = QJsonDocument::fromJson(json).array();
    ASSERT_EQ(arr.size(), 1) << json.toStdString();
    // the 23 members in their order, all texts
    QStringList keys;
    // The order of the members is read from the raw text, because a QJsonObject does not keep the
    // order in which they were written. A name is a quoted word followed directly by a colon,
    // which the values here are not.
    static const QRegularExpression key(R"re("([a-z_0-9]+)":)re");
    for (auto it = key.globalMatch(QString::fromUtf8(json)); it.hasNext();) keys << it.next().captured(1);
    EXPECT_EQ(keys,
              (QStringList{
                  "recipient",    "contact_person",        "postal_code",      "address",   "phone",  "email",
                  "service_type", "envelope_nr",           "package_nr",       "pallet_nr", "weight", "volume",
                  "payer",        "cash_on_delivery_type", "cash_on_delivery", "bank",      "iban",   "declared_value",
                  "content",      "special_conditions",    "observations",     "extra_1",   "extra_2"}));
    const QJsonObject o = arr[0].toObject();
    // Numbers such as weight and amount travel as texts too; sent as a JSON number, a postal code
    // would lose its leading 0.
    for (auto it = o.begin(); it != o.end(); ++it) EXPECT_TRUE(it.value().isString()) << it.key().toStdString();
    // The amounts keep two decimals ("0.00" for no declared value) while the weight is whole;
    // envelope_nr is the 2 typed above and extra_1 has its quotes back.
    const QList<std::pair<const char*, QString>> expected = {{"recipient", "Client Curier"},
                                                             {"contact_person", ""},
                                                             {"postal_code", "030167"},
                                                             {"address", "Str. Fabricii 7 ap. 2"},
                                                             {"phone", "0722 000 111"},
                                                             {"email", "client@exemplu.ro"},
                                                             {"service_type", "NDD"},
                                                             {"envelope_nr", "2"},
                                                             {"package_nr", "1"},
                                                             {"pallet_nr", "0"},
                                                             {"weight", "3"},
                                                             {"volume", "0"},
                                                             {"payer", "EXP"},
                                                             {"cash_on_delivery_type", "CONT"},
                                                             {"cash_on_delivery", "254.10"},
                                                             {"bank", banca},
                                                             {"iban", iban},
                                                             {"declared_value", "0.00"},
                                                             {"content", "Pompa P1,Filtru F1"},
                                                             {"special_conditions", ""},
                                                             {"observations", "FactCI nr.AWB1 din 03.12.2026"},
                                                             {"extra_1", "x\"1\""},
                                                             {"extra_2", ""}};
    for (const auto& [k, v] : expected) EXPECT_EQ(o[k].toString(), v) << k;

    // the label is the courier's page in the browser, with the number and no key
    auto& v = form<TfrmAWB_Vizualizare_Gen>();
    // No wait follows, because nothing is fetched by the client: the address is handed to the
    // shell within the click.
    v.button("Print Colet")->click();
    ASSERT_EQ(shellFake.calls.size(), 1);
    EXPECT_EQ(shellFake.calls[0].file, server.address("/label.php?code=N100&awb-only=true&output=pdf"));

    // a status other than "AWB sters" is shown and the note stays; a refusal too; "AWB sters" forgets it
    FinishedWait fin(&v.nemoExpres());
    // Each row is an answer, the first message expected and the notes left afterwards. The order
    // matters: the first two leave the note in place for the next row, and the row that removes it
    // has to be the last.
    const QList<std::tuple<QByteArray, QString, int>> cancels = {
        {R"({"isError":false,"data":[{"status":"AWB in livrare"}]})", "AWB in livrare", 1},
        {R"({"isError":true,"messages":["AWB inexistent"]})", "Mesaj de eroare=AWB inexistent", 1},
        {R"({"isError":false,"data":[{"status":"AWB sters"}]})", "", 0}};
    for (const auto& [answer, message, left] : cancels) {
        SCOPED_TRACE(answer.toStdString());
        nemoDelete = {200, "application/json", answer};
        // Cleared for each answer, so that the first message read below belongs to this one.
        dialogs.messages.clear();
        v.button("Sterge AWB")->click();
        ASSERT_TRUE(fin.wait());
        EXPECT_EQ(server.requests.last().path, "/deleteawb.php?key=cheie%26nemo");
        EXPECT_EQ(QByteArray::fromPercentEncoding(server.requests.last().body), R"(data=[{"awb":"N100"}])");
        // value(0) gives an empty text when the list is empty, so the "" of the last row means
        // that a successful cancellation shows nothing.
        EXPECT_EQ(dialogs.messages.value(0), message);
        // Counted after each answer, so a note removed too early fails at the row that caused it.
        EXPECT_EQ(notes(), left);
    }
    EXPECT_EQ(lineNotes(), (QStringList{"/", "/"}));

    // the second company's account, whatever the pick-up place; the place is still recorded
    server.requests.clear();
    shipWith("TfrmAWB_NEMO_Trimite",
             [](TAwbSendWindow& w) { static_cast<TfrmAWB_NEMO_Trimite&>(w).cbNumeEu->setCurrentIndex(1); });
    // The same lines can be sent again because the cancellation above set them free.
    ConsignmentNotes::window().runEntry("AWB NEMO - Trimite", doc());
    ASSERT_EQ(server.requests.size(), 1);
    // The key of the second company's account, although the operator's profile is still "Service".
    EXPECT_EQ(server.requests[0].path, "/newawb.php?key=cheie-vanzari");
    // The note now recorded is the only one, as the first was removed. Its place stays "Service":
    // the company chosen decides the account, not the pick-up place.
    EXPECT_EQ(note(), "NemoExpres|trimitere|Standard|Service");
    noSecretShown();
    EXPECT_EQ(qir::test::ledgerViolations(db()), QStringList());
}

// ----------------------------------------------------------------------- Memex

TEST_F(CourierTest, MemexShipmentFromTheSalesAccountIsLoggedWithoutThePasswordAndItsLabelsOpened) {
    db().execCommand("update doc set obs_txt = 'PLATA RAMBURS' where nr_doc = 'AWB1'");
    // The parts of the address that are not wanted are set to null, so that the sender's address
    // has one known form, "Str. Noastra, 1".
    db().execCommand(
        "update eu set telefon = '021 000', email_adr = 'noi@firma.ro', localit = 'Cluj-Napoca', "
        "cod_postal_adresa = '400001', strada = 'Str. Noastra', nr_strada = '1', bloc = null, scara = null, "
        "etaj = null, apt = null, sector = null");
    // Read from the database and not written in the test, since the update above leaves the
    // company's name as it is.
    const QString eu = db().scalar("select eu from eu limit 1").asString();
    QString ramburs, greutate, continut;
    shipWith("TfrmAWB_Memex_Trimite", [&](TAwbSendWindow& w) {
        auto& m = static_cast<TfrmAWB_Memex_Trimite&>(w);
        ramburs = w.text("Ramburs");
        greutate = w.text("Greutate Kg");
        continut = w.text("Continut");
        // Sender and recipient both have a field called "Adresa"; sender() gives the name under
        // which the sender's one is found.
        EXPECT_EQ(w.text(TfrmAWB_Memex_Trimite::sender("Adresa")), "Str. Noastra, 1");
        // The service has to be picked by hand: the window refuses to send without one.
        m.cbServiceId->setCurrentText("38");
        // Sent as three Parcel elements, which are counted below, and not as one element with a
        // number.
        w.setText("Nr Colete", "3");
    });
    ConsignmentNotes::window().runEntry("AWB Memex - Trimite", doc());
    EXPECT_EQ(ramburs, "254.10");
    EXPECT_EQ(greutate, "3");
    EXPECT_EQ(continut, "Pompa P1, Filtru F1");
    EXPECT_TRUE(sendMessages.contains("AWB: MX1")) << sendMessages.join('|').toStdString();
    // shipped from the sales account although the operator's profile is "Service"
    EXPECT_EQ(note(), "Memex|trimitere|38|Vanzari");
    EXPECT_EQ(lineNotes(), (QStringList{"MX1/Memex", "MX1/Memex"}));

    // No log-in goes ahead: name and password are inside the message itself, which is why its copy
    // in the log has to be masked.
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_TRUE(server.requests[0].contentType.contains("action=\"http://tempuri.org/CreateShipment\""));
    const SoapRequest c = readSoap(server.requests[0].body);
    EXPECT_EQ(c.operation, "CreateShipment");
    EXPECT_EQ(c.ns, "http://tempuri.org/");
    // Compared in order, like the other SOAP courier's fields.
    EXPECT_EQ(c.children("shipmentRequest"), (QStringList{"ServiceId", "ShipFrom", "ShipTo", "Parcels", "COD",
                                                          "InsuranceAmount", "LabelFormat", "ContentDescription"}));
    // Counted, because value() would read the first parcel and not notice missing ones.
    EXPECT_EQ(c.count("shipmentRequest/Parcels/Parcel"), 3);
    // The parcel fields are those of the first Parcel. COD/Amount is the proposed 254.10, the
    // recipient is the partner with his postal code's leading 0, and the sender is the own
    // company's row changed above.
    const QList<std::pair<const char*, QString>> expected = {
        {"token/UserName", "ana"},
        {"token/Password", kPass},
        {"shipmentRequest/ServiceId", "38"},
        {"shipmentRequest/ShipFrom/Name", eu},
        {"shipmentRequest/ShipFrom/City", "Cluj-Napoca"},
        {"shipmentRequest/ShipFrom/PostCode", "400001"},
        {"shipmentRequest/ShipFrom/CountryCode", "RO"},
        {"shipmentRequest/ShipFrom/Person", "QIR"},
        {"shipmentRequest/ShipFrom/Contact", "021 000"},
        {"shipmentRequest/ShipTo/Name", "Client Curier"},
        {"shipmentRequest/ShipTo/Address", "Str. Fabricii 7 ap. 2"},
        {"shipmentRequest/ShipTo/City", "Sector 3"},
        {"shipmentRequest/ShipTo/PostCode", "030167"},
        {"shipmentRequest/ShipTo/CountryCode", "RO"},
        {"shipmentRequest/ShipTo/Contact", "0722 000 111"},
        {"shipmentRequest/ShipTo/Email", "client@exemplu.ro"},
        {"shipmentRequest/Parcels/Parcel/Type", "Package"},
        {"shipmentRequest/Parcels/Parcel/Weight", "3"},
        {"shipmentRequest/Parcels/Parcel/D", "1"},
        {"shipmentRequest/COD/Amount", "254.10"},
        {"shipmentRequest/InsuranceAmount", "0"}, // as the window proposes it
        {"shipmentRequest/LabelFormat", "PDF"},
        {"shipmentRequest/ContentDescription", "Pompa P1, Filtru F1"},
    };
    for (const auto& [path, value] : expected) EXPECT_EQ(c.value(path), value) << path;

    // the log: the request and the answer, the password masked
    Result log = db().exec("select actiune, xml from log_soap_memex order by id");
    // Ordered by id, the request comes first. The count has to be 2 before the rows are read by
    // position.
    ASSERT_EQ(log.rowCount(), 2);
    EXPECT_EQ(log.value(0, 0).asString(), "Request");
    EXPECT_EQ(log.value(1, 0).asString(), "Response");
    EXPECT_TRUE(log.value(0, 1).asString().contains("<Password>***</Password>"));
    // The part "secreta" is searched for because it has no character that XML escapes; the full
    // password would look different in the message and its absence would prove little.
    EXPECT_FALSE(log.value(0, 1).asString().contains("secreta"));
    EXPECT_TRUE(log.value(1, 1).asString().contains("<PackageNo>MX1</PackageNo>"));

    // two labels: two files opened; Memex cancels nothing
    auto& v = form<TfrmAWB_Vizualizare_Gen>();
    // This window has one client for each courier, so the wait must be tied to the one that will
    // send the request.
    FinishedWait fin(&v.memex());
    v.button("Print Colet")->click();
    ASSERT_TRUE(fin.wait());
    ASSERT_EQ(shellFake.calls.size(), 2);
    EXPECT_EQ(shellFake.calls[0].content, kPdf);
    // Two different names, or the second label would overwrite the first before it was printed.
    EXPECT_NE(shellFake.calls[0].file, shellFake.calls[1].file);
    const SoapRequest l = readSoap(server.requests.last().body);
    // The number is wrapped in a `string` element, as one entry of a list.
    EXPECT_EQ(l.value("getLabelRequest/PackageNo/string"), "MX1");
    // No wait follows: the refusal is shown within the click, before anything could be asked of
    // the courier.
    v.button("Sterge AWB")->click();
    EXPECT_EQ(dialogs.lastMessage(), "Curierul Memex nu permite stergerea AWB");
    EXPECT_EQ(notes(), 1);

    // a refusal of the service: its code and text, nothing recorded, both messages logged
    db().execCommand("select o_awb_sterge('MX1', 'Memex')");
    // Emptied so that the rows counted below come from the refused send only.
    db().execCommand("delete from log_soap_memex");
    // The service refuses inside a normal answer with status 200, so the code in the body has to
    // be read; 0 stands for success in the good answer.
    memexCreate = {
        200, "application/soap+xml",
        soapAnswer("http://tempuri.org/", "CreateShipment",
                   "<responseCode>5</responseCode><responseDescription>Cod postal invalid</responseDescription>")};
    shipWith("TfrmAWB_Memex_Trimite",
             [](TAwbSendWindow& w) { static_cast<TfrmAWB_Memex_Trimite&>(w).cbServiceId->setCurrentText("121"); });
    ConsignmentNotes::window().runEntry("AWB Memex - Trimite", doc());
    EXPECT_EQ(test::recordedText(sendMessages, -1, "message"), "CodErr: 5, DescriereErr: Cod postal invalid");
    // After a refusal the operator must be able to correct the values and send again from the same
    // window.
    EXPECT_TRUE(sendEnabledAfter);
    EXPECT_EQ(notes(), 0);
    // A refused shipment is logged as fully as an accepted one, so the answer can be looked up
    // later.
    EXPECT_EQ(db().scalar("select string_agg(actiune, ',' order by id) from log_soap_memex").asString(),
              "Request,Response");
    noSecretShown();
    EXPECT_EQ(qir::test::ledgerViolations(db()), QStringList());
}

// The content description is the document's articles, each once, cut at 80 characters.
TEST_F(CourierTest, MemexContentIsTheDocumentsArticlesCutAt80Characters) {
    // A document of its own, since the two articles of the usual invoice give a text far below the
    // limit.
    db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel) values "
                     "('2026-12-03', 'FactCI', 'LUNG', qir_emitent(), 'Client Curier', 'Lei', 1, 'Intern')");
    // Each article is put on two lines, to show that the description names it once. A name has 22
    // characters, so six of them with five separators of 2 make 142, well over the 80 allowed.
    for (int i = 1; i <= 6; ++i) {
        const QString a = QStringLiteral("Articol cu nume lung %1").arg(i);
        db().execCommand("insert into articol (articol, um, den_scurta) values (:a, 'BUC', :a)", {{"a", Value(a)}});
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values "
                         "('2026-12-03', 'FactCI', 'LUNG', :a, 'BUC', 1, 1, 21), ('2026-12-03', 'FactCI', 'LUNG', :a, "
                         "'BUC', 1, 1, 21)",
                         {{"a", Value(a)}});
    }
    const QString all =
        db().scalar("select varticol from o_awb_articole_concatenat('2026-12-03', 'FactCI', 'LUNG')").asString();
    EXPECT_TRUE(all.startsWith("Articol cu nume lung 1, Articol cu nume lung 2, ")) << all.toStdString();
    // The numbers end at 6, so "lung 1" can't also match a longer number; a count of 1 therefore
    // means that the doubled line was merged.
    EXPECT_EQ(all.count("lung 1"), 1);
    // A document that does not exist gives an empty text instead of an error.
    EXPECT_EQ(db().scalar("select varticol from o_awb_articole_concatenat('2026-12-03', 'FactCI', 'NIMIC')").asString(),
              "");
    QString continut;
    lists["TfrmAWB_Select_PozDoc"] = [](Form&) { return int(QDialog::Accepted); };
    // The window is only read and then rejected, so nothing is sent or recorded.
    lists["TfrmAWB_Memex_Trimite"] = [&](Form& f) {
        continut = static_cast<TAwbSendWindow&>(f).text("Continut");
        return int(QDialog::Rejected);
    };
    ConsignmentNotes::window().runEntry("AWB Memex - Trimite", doc("LUNG"));
    // Makes sure that the text really has to be cut. Three names with separators take 3 x 24 = 72
    // characters and "Articol " fills the other 8, so the cut ends in a blank and the field shows
    // 79.
    EXPECT_GT(all.size(), 80);
    EXPECT_EQ(continut, all.left(80).trimmed()); // the edit shows it without the blank it may end in
}

// ------------------------------------------------ refusals before any request

TEST_F(CourierTest, BadValuesAreRefusedBeforeAnyRequest) {
    // Far above the 160 characters that the messages below name as the limit.
    const QString longName(2000, QLatin1Char('N'));
    const QString urgent = "TfrmAWB_URGENT_Trimite", nemo = "TfrmAWB_NEMO_Trimite", memex = "TfrmAWB_Memex_Trimite";
    // Without a chosen service the Memex window refuses for that reason. The cases set it first,
    // so that the value under test is the only wrong one.
    const auto service = [](TAwbSendWindow& w) {
        static_cast<TfrmAWB_Memex_Trimite&>(w).cbServiceId->setCurrentText("38");
    };
    // One bad value in one window. `fill` may be empty, which shipWith() allows for, and `message`
    // is the full text expected.
    struct Case {
        const char* what;
        QString cls;
        std::function<void(TAwbSendWindow&)> fill;
        QString message;
    };
    // Each row starts from the good proposals and spoils one thing. Zero and negative weights
    // share a message, while "2,5" is refused as not whole and "abc" as not a number; a postal
    // code such as "30167", with its leading 0 lost, is stopped instead of being sent short.
    const std::vector<Case> cases = {
        {"Urgent: zero weight (no gross weights)", urgent, [](TAwbSendWindow& w) { w.setText("GreutateTotala", "0"); },
         "Greutatea totala trebuie sa fie de cel putin 1 kg"},
        {"Urgent: a weight with decimals", urgent, [](TAwbSendWindow& w) { w.setText("GreutateTotala", "2,5"); },
         "eroare greutateTotala. trebuie sa fie intreg"},
        {"Urgent: negative weight", urgent, [](TAwbSendWindow& w) { w.setText("GreutateTotala", "-3"); },
         "Greutatea totala trebuie sa fie de cel putin 1 kg"},
        {"Urgent: negative cash on delivery", urgent, [](TAwbSendWindow& w) { w.setText("Ramburs", "-1"); },
         "Valoarea ramburs nu poate fi negativa"},
        {"Urgent: cash on delivery not a number", urgent, [](TAwbSendWindow& w) { w.setText("Ramburs", "abc"); },
         "eroare valoareRamburs. trebuie sa fie double"},
        {"Urgent: no parcels", urgent,
         [](TAwbSendWindow& w) {
             // Both have to be 0, because envelopes alone are also a valid shipment.
             w.setText("NumarColete", "0");
             w.setText("NumarPlicuri", "0");
         },
         "Trebuie trimis cel putin un colet sau un plic"},
        {"Urgent: payer 3", urgent, [](TAwbSendWindow& w) { w.setText("CinePlateste", "3"); },
         "eroare cinePlateste. trebuie sa fie intreg (1/0)"},
        {"Urgent: empty street", urgent,
         [](TAwbSendWindow& w) {
             // Street and address are emptied together, since either of them gives the recipient
             // an address. The number 7 stays in its field and is not enough.
             w.setText("Strada", "");
             w.setText("Adresa", "");
         },
         "Trebuie completata adresa destinatarului"},
        {"Urgent: empty phone", urgent, [](TAwbSendWindow& w) { w.setText("Telefon", " "); },
         "Trebuie completat numarul de telefon"},
        {"Urgent: a contact of 2,000 characters", urgent,
         [longName](TAwbSendWindow& w) { w.setText("Persoana de Contact", longName); },
         "Persoana de contact este prea lunga (maxim 160 caractere)"},
        {"Nemo: zero weight", nemo, [](TAwbSendWindow& w) { w.setText("Greutate(kg)", "0"); },
         "Greutatea totala trebuie sa fie de cel putin 1 kg"},
        {"Nemo: negative cash on delivery", nemo, [](TAwbSendWindow& w) { w.setText("Ramburs", "-254.10"); },
         "Valoarea ramburs nu poate fi negativa"},
        {"Nemo: nothing to send", nemo, [](TAwbSendWindow& w) { w.setText("NumarColete", "0"); },
         "Trebuie trimis cel putin un colet, un plic sau un palet"},
        {"Nemo: a postal code of 5 digits", nemo, [](TAwbSendWindow& w) { w.setText("CodPostal", "30167"); },
         "eroare cod postal. trebuie sa aiba 6 cifre"},
        {"Nemo: empty street", nemo, [](TAwbSendWindow& w) { w.setText("Adresa", ""); },
         "Trebuie completata adresa destinatarului"},
        {"Nemo: empty phone", nemo, [](TAwbSendWindow& w) { w.setText("Telefon", ""); },
         "Trebuie completat numarul de telefon"},
        {"Nemo: a contact of 2,000 characters", nemo,
         [longName](TAwbSendWindow& w) { w.setText("Persoana de Contact", longName); },
         "Persoana de contact este prea lunga (maxim 160 caractere)"},
        {"Nemo: a payer off the list", nemo, [](TAwbSendWindow& w) { w.setText("Platitor", "ALTUL"); },
         "Platitor trebuie sa fie EXP sau DEST"},
        {"Memex: no service", memex, {}, "Completati ServiceID cu o valoare din lista!"},
        {"Memex: weight 0.0", memex,
         [service](TAwbSendWindow& w) {
             // "0.0" checks that the weight is compared as a number; compared with the text "0" it
             // would pass.
             service(w);
             w.setText("Greutate Kg", "0.0");
         },
         "Dimensiunile pachetului nu pot fi 0!"},
        {"Memex: negative length", memex,
         [service](TAwbSendWindow& w) {
             // A negative length is refused with the same text as a zero one.
             service(w);
             w.setText("D(lungime) cm", "-1");
         },
         "Dimensiunile pachetului nu pot fi 0!"},
        {"Memex: no parcels", memex,
         [service](TAwbSendWindow& w) {
             service(w);
             w.setText("Nr Colete", "0");
         },
         "Nr Colete trebuie sa fie un numar intreg, minim 1"},
        {"Memex: negative cash on delivery", memex,
         [service](TAwbSendWindow& w) {
             service(w);
             w.setText("Ramburs", "-5");
         },
         "Valoarea ramburs nu poate fi negativa"},
        {"Memex: empty street", memex,
         [service](TAwbSendWindow& w) {
             service(w);
             w.setText("Adresa", "");
         },
         "Trebuie completata adresa destinatarului"},
        {"Memex: empty phone", memex,
         [service](TAwbSendWindow& w) {
             service(w);
             w.setText("Telefon", "");
         },
         "Trebuie completat numarul de telefon"},
        {"Memex: a name of 2,000 characters", memex,
         [service, longName](TAwbSendWindow& w) {
             service(w);
             w.setText("Nume", longName);
         },
         "Numele destinatarului este prea lung (maxim 160 caractere)"},
    };
    // The cases name windows, while the menu is run by captions; this joins the two.
    const QHash<QString, QString> entry = {
        {urgent, "AWB URGENT - Trimite"}, {nemo, "AWB NEMO - Trimite"}, {memex, "AWB Memex - Trimite"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Requests, messages and the copy of the messages are emptied before each case, so nothing
        // from the case before can satisfy the checks below.
        server.requests.clear();
        dialogs.messages.clear();
        sendMessages.clear();
        shipWith(c.cls, c.fill);
        // The same invoice serves all the cases, which works only because none of them records a
        // note on its lines.
        ConsignmentNotes::window().runEntry(entry[c.cls], doc());
        // An empty list would mean that the window never opened or said nothing, and last() could
        // not be read.
        ASSERT_FALSE(sendMessages.isEmpty());
        EXPECT_EQ(sendMessages.last(), c.message);
        EXPECT_TRUE(server.requests.isEmpty()) << server.requests.first().path.toStdString();
        // The refusal must leave the send button usable, since the operator is expected to correct
        // the value and press it again.
        EXPECT_TRUE(sendEnabledAfter);
        EXPECT_EQ(notes(), 0);
        EXPECT_EQ(lineNotes(), (QStringList{"/", "/"}));
    }
    // The Memex log is filled when messages are exchanged, so it must still be empty after the
    // refused cases.
    EXPECT_EQ(db().scalar("select count(*) from log_soap_memex").asInt(), 0);
    EXPECT_EQ(qir::test::ledgerViolations(db()), QStringList());
}

// ------------------------------------- a courier that refuses or cannot be reached

TEST_F(CourierTest, ACourierThatRefusesFailsOrCannotBeReachedLeavesNothingWrittenAndTheSendUsable) {
    // a port nobody listens on
    QTcpServer closed;
    // Port 0 lets the system pick a free one.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    // Read while the server still listens; after close() the port would be 0.
    const quint16 deadPort = closed.serverPort();
    // From here on the port is known but nobody answers on it, so a connection is refused at once
    // and the test needs no time-out.
    closed.close();
    const QString dead = QStringLiteral("127.0.0.1:%1").arg(deadPort);
    // Used for all three couriers: for another window the cast gives null and nothing is set.
    const auto service = [](TAwbSendWindow& w) {
        if (auto* m = dynamic_cast<TfrmAWB_Memex_Trimite*>(&w)) m->cbServiceId->setCurrentText("38");
    };
    // `arrange` changes the fake or the accounts before the window opens. The message is compared
    // by its beginning, because after it the cause of a network failure may follow.
    struct Case {
        const char* what;
        QString cls, entry;
        std::function<void()> arrange;
        QString messageStart;
    };
    // For each courier the rows go from a refusal in the service's own terms, through an answer
    // that can't be used, to no connection. They must all end alike: a message, no note, free
    // lines and a usable button.
    const std::vector<Case> cases = {
        {"Urgent: a SOAP fault", "TfrmAWB_URGENT_Trimite", "AWB URGENT - Trimite",
         [this] {
             // The fault comes with status 500, yet the operator must see the service's reason and
             // not the bare HTTP error.
             urgentNew = {500, "application/soap+xml", soapFault("Localitate necunoscuta")};
         },
         "Mesaj eroare de la UrgentCurier la generare AWB=Localitate necunoscuta"},
        {"Urgent: the log-in refused", "TfrmAWB_URGENT_Trimite", "AWB URGENT - Trimite",
         [this] {
             // The log-in is part of the send, so its failure is reported with the same beginning
             // as a refused note.
             urgentLogin = {500, "application/soap+xml", soapFault("Utilizator sau parola gresita")};
         },
         "Mesaj eroare de la UrgentCurier la generare AWB=Utilizator sau parola gresita"},
        {"Urgent: no answer of the service's kind", "TfrmAWB_URGENT_Trimite", "AWB URGENT - Trimite",
         [this] {
             // Status 200 is not enough: a maintenance page is no SOAP answer and has to be
             // reported as unexpected.
             urgentNew = {200, "text/html", "<html>mentenanta</html>"};
         },
         "Mesaj eroare de la UrgentCurier la generare AWB=Raspuns neasteptat de la UrgentCurier la NewAwb"},
        {"Urgent: unreachable", "TfrmAWB_URGENT_Trimite", "AWB URGENT - Trimite",
         [this, dead] {
             // Changes the accounts of this courier in both profiles, so it does not matter which
             // one the window picks.
             db().execCommand("update firma_servicii_web set adresa_ip = :a where firma = 'UrgentCurier'",
                              {{"a", Value(dead)}});
         },
         "Mesaj eroare de la UrgentCurier la generare AWB=Nu se poate contacta serviciul UrgentCurier"},
        {"Nemo: isError", "TfrmAWB_NEMO_Trimite", "AWB NEMO - Trimite",
         [this] {
             nemoNew = {200, "application/json",
                        R"({"isError":true,"results":null,"messages":["Cod postal invalid"]})"};
         },
         R"(Eroare de la Nemo: ["Cod postal invalid"])"},
        {"Nemo: no results although no error", "TfrmAWB_NEMO_Trimite", "AWB NEMO - Trimite",
         [this] {
             // isError is false but there are no results: without a number this counts as a
             // failure, and the courier's messages are shown as they came.
             nemoNew = {200, "application/json", R"({"isError":false,"results":null,"messages":["Limita atinsa"]})"};
         },
         R"(Eroare de la Nemo: ["Limita atinsa"])"},
        {"Nemo: HTTP error", "TfrmAWB_NEMO_Trimite", "AWB NEMO - Trimite",
         [this] {
             // The body is no JSON, so the status is what the operator is told.
             nemoNew = {503, "text/plain", "indisponibil"};
         },
         "Serviciul NemoExpres a raspuns cu eroarea HTTP 503."},
        {"Nemo: unreachable", "TfrmAWB_NEMO_Trimite", "AWB NEMO - Trimite",
         [this, dead] {
             db().execCommand("update firma_servicii_web set adresa_ip = :a where firma = 'NemoExpres'",
                              {{"a", Value(dead)}});
         },
         "Nu se poate contacta serviciul NemoExpres"},
        {"Memex: a SOAP fault", "TfrmAWB_Memex_Trimite", "AWB Memex - Trimite",
         [this] {
             memexCreate = {500, "application/soap+xml", soapFault("Token invalid")};
         },
         "Eroare Token invalid"},
        {"Memex: no package number", "TfrmAWB_Memex_Trimite", "AWB Memex - Trimite",
         [this] {
             // The code says success but the package number is missing. A note without its number
             // could be neither printed nor found again, so it is not recorded.
             memexCreate = {200, "application/soap+xml",
                            soapAnswer("http://tempuri.org/", "CreateShipment", "<responseCode>0</responseCode>")};
         },
         "Memex nu a dat numarul AWB"},
        {"Memex: unreachable", "TfrmAWB_Memex_Trimite", "AWB Memex - Trimite",
         [this, dead] {
             // This courier's account holds a complete address, so scheme and path are added to
             // the dead host.
             db().execCommand("update firma_servicii_web set adresa_ip = :a where firma = 'Memex'",
                              {{"a", Value("https://" + dead + "/memex/api.asmx")}});
         },
         "Eroare Nu se poate contacta serviciul Memex"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.messages.clear();
        sendMessages.clear();
        // Has to run before the menu entry, because the account's address is read from the
        // database when the window works with it.
        c.arrange();
        shipWith(c.cls, service);
        ConsignmentNotes::window().runEntry(c.entry, doc());
        ASSERT_FALSE(sendMessages.isEmpty());
        EXPECT_TRUE(sendMessages.last().startsWith(c.messageStart)) << sendMessages.last().toStdString();
        // The same window is used again by the next case, so a button left disabled would spoil
        // that one as well.
        EXPECT_TRUE(sendEnabledAfter);
        EXPECT_EQ(notes(), 0);
        EXPECT_EQ(lineNotes(), (QStringList{"/", "/"}));
        // Checked in each case, as the next one clears the messages. Failures are where an address
        // with the key or a message with the password could slip into a text.
        noSecretShown();
        // put the couriers back
        urgentLogin = {200, "application/soap+xml", soapAnswer("UrgentCurier", "LoginUser", "tok-u")};
        urgentNew = {200, "application/soap+xml", soapAnswer("UrgentCurier", "NewAwb", "UC100")};
        nemoNew = {200, "application/json", R"({"isError":false,"results":[{"awb":"N100"}],"messages":[]})"};
        memexCreate = {200, "application/soap+xml",
                       soapAnswer("http://tempuri.org/", "CreateShipment",
                                  "<responseCode>0</responseCode><PackageNo>MX1</PackageNo>")};
        // Each address goes back in the form that SetUp gave it: the bare host here, host with
        // path for UrgentCurier, the complete address for Memex.
        db().execCommand("update firma_servicii_web set adresa_ip = :h where firma = 'NemoExpres'",
                         {{"h", Value(host)}});
        db().execCommand("update firma_servicii_web set adresa_ip = :h where firma = 'UrgentCurier'",
                         {{"h", Value(host + "/IntegrationService.asmx")}});
        db().execCommand("update firma_servicii_web set adresa_ip = :h where firma = 'Memex'",
                         {{"h", Value(server.address("/memex/api.asmx"))}});
    }
    // after all that, the same window issues the note
    shipWith("TfrmAWB_URGENT_Trimite");
    ConsignmentNotes::window().runEntry("AWB URGENT - Trimite", doc());
    // The failures above left no lock on the lines and no half-open state in the client, or this
    // send would not have gone through.
    EXPECT_EQ(notes(), 1);
    EXPECT_EQ(qir::test::ledgerViolations(db()), QStringList());
}

// A plain test without the fixture: the readers take the text of an answer and return an outcome,
// so they need neither server nor database.
TEST(AwbCourierClients, AnswersAreReadAsTheyMean) {
    struct Case {
        const char* what;
        // Filled while the table is built, so the readers have already run before the loop starts.
        CourierOutcome got;
        bool ok;
        QString awb, message, detail;
    };
    // An isError that is a text and not a boolean makes the whole answer unexpected, even with a
    // number in it, and the answer is quoted. For a deletion or a status the courier's text goes
    // to `detail`; an empty data list is a failure and not an empty status.
    const std::vector<Case> cases = {
        {"nemo issued", NemoExpresClient::readIssue(R"({"isError":false,"results":[{"awb":"N1","barcode":"b"}]})"),
         true, "N1", "", ""},
        {"nemo isError", NemoExpresClient::readIssue(R"({"isError":true,"messages":["x"]})"), false, "",
         R"(Eroare de la Nemo: ["x"])", ""},
        {"nemo isError not a boolean", NemoExpresClient::readIssue(R"({"isError":"da","results":[{"awb":"N1"}]})"),
         false, "", R"(Raspuns neasteptat de la NemoExpres: {"isError":"da","results":[{"awb":"N1"}]})", ""},
        {"nemo delete, data second",
         NemoExpresClient::readDelete(R"({"isError":false,"data":[{"status":"AWB sters"}]})"), true, "", "",
         "AWB sters"},
        {"nemo delete, messages second",
         NemoExpresClient::readDelete(R"({"isError":true,"messages":["nu"],"data":[]})"), false, "",
         "Mesaj de eroare=nu", ""},
        {"nemo status", NemoExpresClient::readStatus(R"({"data":[{"status":"livrat","date":"2026-12-04"}]})"), true, "",
         "", "livrat"},
        {"nemo status empty", NemoExpresClient::readStatus(R"({"data":[]})"), false, "",
         R"(Eroare continut Mesaj status NemoExpres: {"data":[]})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got.ok, c.ok);
        EXPECT_EQ(c.got.awb, c.awb);
        EXPECT_EQ(c.got.message, c.message);
        EXPECT_EQ(c.got.detail, c.detail);
    }
    // postal codes travel as typed: Bucharest's leading 0 kept; none is "0"
    EXPECT_EQ(NemoExpresClient::postalCodeText("030167"), "030167");
    // The courier's form needs some value in this field, so an empty code becomes "0" instead of
    // an empty text.
    EXPECT_EQ(NemoExpresClient::postalCodeText(""), "0");
    // Everything between the password's tags is replaced, escaped characters included, while the
    // user name stays readable.
    EXPECT_EQ(MemexClient::masked("<token><UserName>a</UserName><Password>p&amp;q</Password></token>"),
              "<token><UserName>a</UserName><Password>***</Password></token>");
    // A text that is no XML raises an error; an empty result could be taken for an answer.
    EXPECT_THROW(UrgentCurierClient::result("nu e xml", "NewAwb"), WebServiceError);
}

// ------------------------------------------------ the older Fan Courier windows

TEST_F(CourierTest, OlderFanCourierWindowsSendTheTickedLinesByTheLegacyProtocolListPrintAndForget) {
    setEnv("QIR_FANCOURIER_API_HOST", "api.fancourier.invalid"); // the accounts use the legacy protocol
    // The same two profiles as for the other couriers, so the recorded place shows which one the
    // older form uses.
    for (const char* profil : {"Vanzari", "Service"}) account("Fan Courier", profil, host, kPass, "");
    // a delivery county code, locality and address on the invoice
    const Result j = db().exec("select cod_judet, judet from judet where coalesce(cod_judet, '') <> '' order by "
                               "cod_judet, judet limit 1");
    // The row gives both the code written on the invoice and the name that the form has to show
    // for it.
    ASSERT_EQ(j.rowCount(), 1);
    // The delivery address differs from the partner's own, so the form's "Otopeni" and "Str.
    // Aeroport 1" can only have come from the document.
    db().execCommand("update doc set adr_livrare_cod_iso_judet = :c, adr_livrare_localitate = 'Otopeni', "
                     "adr_livrare_adresa = 'Str. Aeroport 1' where nr_doc = 'AWB1'",
                     {{"c", j.value(0, 0)}});
    // Taken as the database writes it, because the form is expected to show the amount in the same
    // way.
    const QString valMon = db().scalar("select val_mon from doc where nr_doc = 'AWB1'").asString();

    ConsignmentNotes::window().runEntry("AWB Fan Courier-Transmitere AWB", doc());
    auto& sel = form<TfrmAWB_doc_select>();
    ASSERT_TRUE(sel.isVisible());
    ASSERT_EQ(sel.dsTempAwb.recordCount(), 2);
    // nothing ticked: refused
    sel.findChild<QPushButton*>("Proceseaza AWB Pentru Pozitiile Selectate")->click();
    EXPECT_EQ(dialogs.lastMessage(), "Selectati pozitiile ce vor fi transportate");
    // Each row is put into edit, ticked and posted before the cursor moves on, so no change is
    // left pending.
    for (sel.dsTempAwb.first(); !sel.dsTempAwb.eof(); sel.dsTempAwb.next()) {
        sel.dsTempAwb.edit();
        sel.dsTempAwb.setValue("selectat", true);
        sel.dsTempAwb.post();
    }
    sel.findChild<QPushButton*>("Proceseaza AWB Pentru Pozitiile Selectate")->click();
    auto& w = form<TfrmAWB>();
    ASSERT_TRUE(w.isVisible());
    // the older form names the profile choice by the department
    QStringList labels;
    for (QLabel* l : w.findChildren<QLabel*>()) labels << l->text();
    // The caption is compared with its blanks, as the form has it.
    EXPECT_TRUE(labels.contains(" Compartiment ")) << labels.join('|').toStdString();
    EXPECT_FALSE(labels.contains("LocRidicareColete"));
    QStringList shown;
    for (const char* c : {"Nume", "Telefon", "Email", "Judet", "Localitate", "Adresa", "Tip serviciu", "Nr.de colete",
                          "Greutate totala", "Ramburs", "Continut", "Plata expeditie"})
        shown << w.text(c);
    // County, locality and address come from the invoice's delivery fields and the rest of the
    // recipient from the partner. The articles are joined by a blank here, and the service offered
    // for this invoice is "Cont Colector".
    EXPECT_EQ(shown,
              (QStringList{"Client Curier", "0722 000 111", "client@exemplu.ro", j.value(0, 1).asString(), "Otopeni",
                           "Str. Aeroport 1", "Cont Colector", "1", "3", valMon, "Pompa P1 Filtru F1", "Expeditor"}));
    // There is no label to list before a note has been issued.
    EXPECT_FALSE(w.btnListeaza->isEnabled());

    FinishedWait fin(&w.courier());
    w.btnScrie->click();
    ASSERT_TRUE(fin.wait());
    // Taken from "1,1,2100777,12.5": the third part is the number and the fourth the tariff.
    EXPECT_EQ(dialogs.lastMessage(), "S-a scris nrAWB=2100777 ,tarif=12.5");
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0].path, "/import_awb_integrat.php");
    // The recipient is in quotes within the transmitted lines.
    EXPECT_TRUE(server.requests[0].body.contains(R"("Client Curier")"));
    // Recorded under "Vanzari" although the operator's profile is "Service": this form does not
    // follow the profile.
    EXPECT_EQ(note(), "Fan Courier|trimitere|Cont Colector|Vanzari");
    EXPECT_EQ(lineNotes(), (QStringList{"2100777/Fan Courier", "2100777/Fan Courier"}));
    EXPECT_FALSE(w.btnScrie->isEnabled());
    // The label is fetched from the courier by this first listing; the later prints rely on the
    // copy it leaves.
    w.btnListeaza->click();
    ASSERT_TRUE(fin.wait());
    EXPECT_EQ(server.requests.last().path, "/view_awb_integrat_pdf.php");
    ASSERT_EQ(shellFake.calls.size(), 1);
    EXPECT_EQ(shellFake.calls[0].content, kPdf);

    // the list of the invoice's notes prints the stored label
    ConsignmentNotes::window().runEntry("AWB Fan Courier-Vizualizare AWB transmis ", doc());
    auto& viz = form<TfrmAWBVizualizare>();
    // The invoice has one note although two lines carry it, so notes are listed here and not
    // lines.
    ASSERT_EQ(viz.dsawb.recordCount(), 1);
    viz.button->click();
    // The shell opened a second file, while the next check still finds two requests: the label
    // came from the stored copy.
    EXPECT_EQ(shellFake.calls.size(), 2);
    EXPECT_EQ(server.requests.size(), 2);
    // a document without notes: the print window says so
    invoice("AWB2");
    ConsignmentNotes::window().runEntry("AWB FanCurier -Print", doc("AWB2"));
    // The window opens even without a note to show and only objects when its button is pressed.
    form<TfrmAWB_FC>().button->click();
    EXPECT_EQ(dialogs.lastMessage(), "Nu aveti nici un awb aferent documentului curent(factura/FisaService");

    // forgotten here only, once confirmed; the courier hears nothing
    ConsignmentNotes::window().runEntry("AWB Fan Courier-Stergere AWB transmis ", doc());
    auto& del = form<TfrmAWBStergere>();
    // The answer is queued before the click, because the question is asked and answered within it.
    // The first answer is no, and the note must then stay.
    dialogs.answers.enqueue(false);
    del.button->click();
    EXPECT_EQ(notes(), 1);
    dialogs.answers.enqueue(true);
    del.button->click();
    EXPECT_EQ(notes(), 0);
    EXPECT_EQ(lineNotes(), (QStringList{"/", "/"}));
    // The list is refreshed after the deletion, so the removed note can't be chosen again.
    EXPECT_TRUE(del.dsawb.isEmpty());
    // Still the two requests from before: the note is forgotten in the database only.
    EXPECT_EQ(server.requests.size(), 2);

    // an account that works through the API is not used by the older form
    setEnv("QIR_FANCOURIER_API_HOST", host.toUtf8());
    // The variable now names the host of the accounts themselves, so they count as accounts of the
    // API. The lines are free again after the deletion and are offered once more.
    ConsignmentNotes::window().runEntry("AWB Fan Courier-Transmitere AWB", doc());
    for (sel.dsTempAwb.first(); !sel.dsTempAwb.eof(); sel.dsTempAwb.next()) {
        sel.dsTempAwb.edit();
        sel.dsTempAwb.setValue("selectat", true);
        sel.dsTempAwb.post();
    }
    sel.findChild<QPushButton*>("Proceseaza AWB Pentru Pozitiile Selectate")->click();
    // The form refuses within the click, so there is no answer to wait for.
    w.btnScrie->click();
    EXPECT_TRUE(dialogs.lastMessage().startsWith("Contul Fan Courier (Vanzari) lucreaza prin API"));
    EXPECT_EQ(server.requests.size(), 2);
    EXPECT_EQ(notes(), 0);
    noSecretShown();
    EXPECT_EQ(qir::test::ledgerViolations(db()), QStringList());
}

// ------------------------------------------------------ the documents' menus

// Every courier entry of the invoice, delivery-note and repair-sheet editors,
// on a demo document, reaches its window: the line selection for a send
// (then the courier window when a line is chosen), the DPD collection's
// request, the list of notes; none is "not available".
TEST_F(CourierTest, EveryCourierEntryOfTheDocumentMenusOpensOnADemoDocument) {
    // The name under which the editor is registered and the type of document it opens.
    struct Editor {
        const char* cls;
        const char* tipDoc;
    };
    for (const Editor& e : {Editor{"TfrmClientFacturiInterne_pg", "FactCI"}, Editor{"TfrmAVZ_C_", "AVZ_C"},
                            Editor{"TfrmProdReparatiiInService", "RepServ"}}) {
        SCOPED_TRACE(e.cls);
        // a demo document with lines not shipped yet, made of no delivery note nor repair sheet
        const Result d = db().exec(
            "select data_doc, nr_doc from doc where tip_doc = :t and data_anulare is null and "
            "coalesce(tip_doc_baza, '') <> 'RepServ' and exists (select from doc_poz p where (p.data_doc, p.tip_doc, "
            "p.nr_doc) = (doc.data_doc, doc.tip_doc, doc.nr_doc) and coalesce(p.awb, '') = '') and not exists (select "
            "from doc_poz p where (p.data_doc, p.tip_doc, p.nr_doc) = (doc.data_doc, doc.tip_doc, doc.nr_doc) and "
            "p.tip_doc_initial = 'AVZ_C') and not exists (select from doc_creare c where (c.data_doc, c.tip_doc, "
            "c.nr_doc) = (doc.data_doc, doc.tip_doc, doc.nr_doc) and c.tip_doc_sursa = 'AVZ_C') order by data_doc, "
            "nr_doc limit 1",
            {{"t", Value(e.tipDoc)}});
        // The checks below need a real document, so a missing one has to stop the test and not be
        // passed over.
        ASSERT_EQ(d.rowCount(), 1) << "no demo document " << e.tipDoc;
        const DocumentKey key{d.value(0, 0).asDate(), e.tipDoc, d.value(0, 1).asString()};
        // The editors are reached by name, as the program's menus do it; the cast throws if the
        // name belongs to another kind of window.
        auto& editor = dynamic_cast<TDocEditorWindow&>(*WindowRegistry::instance(QString::fromLatin1(e.cls)));
        editor.showForm();
        // The menu entries work on the document shown, so it has to be open before any is run.
        ASSERT_TRUE(editor.openDocument(key));
        const QStringList entries = ConsignmentNotes::entries(e.tipDoc);
        // Compares the two sources: what the consignment notes can run must also stand in the
        // editor's menu.
        for (const QString& caption : entries)
            EXPECT_TRUE(editor.menuCaptions().contains(caption)) << caption.toStdString();
        for (const QString& caption : entries) {
            SCOPED_TRACE(caption.toStdString());
            // Cleared for each caption, because the checks below read the first and second window
            // opened by this entry.
            modalsShown.clear();
            dialogs.messages.clear();
            QString sendWindow;
            // the lines as offered (a repair sheet's start unselected: the first one ticked)
            lists["TfrmAWB_Select_PozDoc"] = [](Form& f) {
                auto& s = static_cast<TfrmAWB_Select_PozDoc&>(f);
                // Stops as soon as one line is selected. Where the lines are offered already
                // ticked it changes nothing; otherwise it tries them in turn until one is
                // accepted.
                for (s.dsSelectie.first(); !s.dsSelectie.eof() && s.selectedCount() == 0; s.dsSelectie.next()) {
                    s.dsSelectie.edit();
                    s.dsSelectie.setValue("selectat", true);
                    try {
                        s.dsSelectie.post();
                    } catch (const UserError&) { // a billable repair line without its invoice stays out
                        // Takes the row out of edit after the refusal, so the cursor can move on
                        // to the next line.
                        s.dsSelectie.cancel();
                    }
                }
                return int(QDialog::Accepted);
            };
            // Empty for an entry that sends nothing, such as the list of notes; this decides which
            // branch below applies.
            const QString firma = TfrmAWB_Vizualizare_Gen::courierOfEntry(caption);
            editor.runMenuItem(caption);
            for (const QString& m : dialogs.messages)
                EXPECT_FALSE(m.contains("nu este disponibila")) << m.toStdString();
            if (!firma.isEmpty()) {
                // Stops before first() is called on an empty list, and shows the messages that
                // explain why no window came.
                ASSERT_FALSE(modalsShown.isEmpty()) << dialogs.messages.join('|').toStdString();
                EXPECT_EQ(modalsShown.first(), "TfrmAWB_Select_PozDoc");
                // The window that belongs to each courier; it must be the second one opened, right
                // after the selection.
                const QHash<QString, QString> windows = {{kFanCourier, "TfrmAWB_FanCourier_Trimite"},
                                                         {kDpd, "TfrmAWB_DPD_Trimite"},
                                                         {kUrgentCurier, "TfrmAWB_URGENT_Trimite"},
                                                         {kNemoExpres, "TfrmAWB_NEMO_Trimite"},
                                                         {kMemex, "TfrmAWB_Memex_Trimite"}};
                EXPECT_EQ(modalsShown.value(1), windows[firma]) << dialogs.messages.join('|').toStdString();
            } else if (caption.contains("Aducere")) {
                // the collection is asked of DPD (no account here: its text, nothing written)
                EXPECT_FALSE(dialogs.messages.isEmpty());
            } else {
                auto& v = form<TfrmAWB_Vizualizare_Gen>();
                EXPECT_TRUE(v.isVisible());
                // Shows that the list opened for the editor's document and not for one left from
                // an earlier entry.
                EXPECT_EQ(v.params.doc.nrDoc, key.nrDoc);
                // Closed so that its being visible after the next entry can only come from that
                // entry.
                v.close();
            }
        }
        editor.close();
        // the older editor's entries (the same window runs them)
        for (const QString& caption : ConsignmentNotes::entries(e.tipDoc, true)) {
            SCOPED_TRACE("older: " + caption.toStdString());
            modalsShown.clear();
            dialogs.messages.clear();
            // form<>() gives a window even when none was opened, so old ones are removed first;
            // being visible then proves that this entry opened it.
            destroyAllForms();
            runGuarded([&] {
                ConsignmentNotes::window().runEntry(caption, {key.dataDoc, key.tipDoc, key.nrDoc, 0, {}});
            });
            for (const QString& m : dialogs.messages)
                EXPECT_FALSE(m.contains("nu este disponibila")) << m.toStdString();
            const bool listShown = form<TfrmAWB_Vizualizare_Gen>().isVisible() ||
                                   form<TfrmAWB_doc_select>().isVisible() || form<TfrmAWBVizualizare>().isVisible() ||
                                   form<TfrmAWBStergere>().isVisible();
            // An entry passes when it showed a list or selection window, opened a modal one, or is
            // the collection, which only answers with a message.
            EXPECT_TRUE(listShown || !modalsShown.isEmpty() || caption.contains("Aducere"))
                << dialogs.messages.join('|').toStdString();
        }
    }
    // The entries were opened but no send was completed, so the tables must be as before.
    EXPECT_EQ(notes(), 0);
}

// A delivery note: cancelled, it goes with no courier; Fan Courier proposes
// a standard parcel, DPD ships from the sales account.
TEST_F(CourierTest, ADeliveryNoteShipsByItsOwnRules) {
    db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs) values "
                     "('2026-12-03', 'AVZ_C', 'AV1', qir_emitent(), 'Client Curier', 'Lei', 1)");
    // The article exists because SetUp entered it for the invoice. The line is worth 2 x 100 plus
    // 21%, so 242, which makes the proposed 0 for cash on delivery a real choice.
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values "
                     "('2026-12-03', 'AVZ_C', 'AV1', 'Pompa P1', 'BUC', 2, 100, 21)");
    const DocumentLineRef note{QDate(2026, 12, 3), "AVZ_C", "AV1", 0, {}};
    lists["TfrmAWB_Select_PozDoc"] = [](Form&) { return int(QDialog::Accepted); };
    QString tip, profil, ramburs;
    // The three windows are only read and then rejected, so no account or answer is needed for
    // them.
    lists["TfrmAWB_FanCourier_Trimite"] = [&](Form& f) {
        tip = static_cast<TAwbSendWindow&>(f).text("Tip serviciu");
        return int(QDialog::Rejected);
    };
    lists["TfrmAWB_DPD_Trimite"] = [&](Form& f) {
        profil = static_cast<TAwbSendWindow&>(f).cbProfil->currentText();
        return int(QDialog::Rejected);
    };
    lists["TfrmAWB_URGENT_Trimite"] = [&](Form& f) {
        ramburs = static_cast<TAwbSendWindow&>(f).text("Ramburs");
        return int(QDialog::Rejected);
    };
    ConsignmentNotes::window().runEntry("AWB Fan Courier-Trimite", note);
    // The parcel travels without money to collect, so the plain service is proposed.
    EXPECT_EQ(tip, "Standard");
    ConsignmentNotes::window().runEntry("AWB DPD - Trimite", note);
    EXPECT_EQ(profil, "Vanzari"); // the operator's profile is "Service"
    ConsignmentNotes::window().runEntry("AWB URGENT - Trimite", note);
    EXPECT_EQ(ramburs, "0"); // a delivery note asks no cash on delivery

    // Done only now, because the proposals above need a document that may still be shipped.
    db().execCommand("update doc set data_anulare = localtimestamp where nr_doc = 'AV1'");
    for (const char* caption : {"AWB Fan Courier-Trimite", "AWB MEMEX - Trimite", "AWB NEMO - Trimite",
                                "AWB URGENT - Trimite", "AWB DPD - Trimite"}) {
        SCOPED_TRACE(caption);
        // Emptied before each entry, so that finding it empty afterwards shows that this entry did
        // not even offer the lines.
        modalsShown.clear();
        ConsignmentNotes::window().runEntry(caption, note);
        EXPECT_EQ(dialogs.lastMessage(), "Document anulat, nu se trimite AWB!");
        EXPECT_TRUE(modalsShown.isEmpty());
    }
}

// A cancelled invoice ships with no courier: each of the five send entries
// refuses it before the lines are offered, and the database refuses to
// record a note for it.
TEST_F(CourierTest, ACancelledInvoiceShipsWithNoCourier) {
    // The document is cancelled by its date alone; its lines stay untouched and would otherwise
    // still be offered.
    db().execCommand("update doc set data_anulare = localtimestamp where tip_doc = 'FactCI' and nr_doc = 'AWB1'");
    for (const char* caption : {"AWB Fan Courier-Trimite", "AWB DPD - Trimite", "AWB URGENT - Trimite",
                                "AWB NEMO - Trimite", "AWB Memex - Trimite"}) {
        SCOPED_TRACE(caption);
        modalsShown.clear();
        dialogs.messages.clear();
        ConsignmentNotes::window().runEntry(caption, doc());
        // The whole list is compared: one refusal and no second message from a later step.
        EXPECT_EQ(dialogs.messages, QStringList{"Document anulat, nu se trimite AWB!"});
        EXPECT_TRUE(modalsShown.isEmpty()) << modalsShown.join('|').toStdString();
    }
    // Goes past the windows and calls the database directly, so the rule is shown to hold for any
    // caller and not only for the menus.
    try {
        db().exec("select o_awb_inregistreaza('UC9', 'UrgentCurier', '2026-12-03', 'FactCI', 'AWB1', 'trimitere', "
                  "null, 'Service', null, '', false)");
        // Reached only when the call did not throw, which would mean that the note was accepted.
        ADD_FAILURE() << "a note was recorded for a cancelled invoice";
    } catch (const DbError& e) {
        // The same text as the windows show, so the operator reads one message whichever side
        // refuses.
        EXPECT_EQ(e.message(), "Document anulat, nu se trimite AWB!");
    }
    EXPECT_EQ(notes(), 0);
    // Neither the windows nor the direct call may have marked the lines.
    EXPECT_EQ(lineNotes(), (QStringList{"/", "/"}));
}

} // namespace
