// The VAT-register look-up against a fake register on 127.0.0.1: the
// request, the answers (found, not found, inactive, VAT at collection,
// split VAT, malformed, slow) and what each does to the partner, through the
// card's "ANAF" button and the database's o_anaf_json_orm.
#include "qir_paths.h"
#include "support/TestSession.h"
#include "app/door/WindowRegistry.h"
#include "integrations/AnafTva.h"
#include "masterdata/partners/FrmPartenerForma.h"
#include "masterdata/partners/PartenerAnaf.h"
#include "support/FakeDialogs.h"
#include "support/FakeHttpsServer.h"
#include "support/TestDb.h"
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>

using namespace qir;
using qir::test::FakeDialogs;
using qir::test::FakeHttpsServer;

namespace {

// One company as the register answers it (flat members).
QByteArray firma(const QString& cui, const QString& denumire, bool tva, bool tvaInc, bool inactiv, bool split,
                 const QString& nrRegCom = "J08/1234/2010") {
    // The ten placeholders are filled in one call, in the order of the arguments: %1 to %6 are the
    // code, the name and the four flags, %7 the trade register number, %8 to %10 the start dates
    // that belong to three of those flags. A date is given only when its flag is true, so tvaInc =
    // true yields "2020-03-01" and false yields an empty text. The code stands without quotes, as
    // a JSON number, so it must be digits only.
    return QStringLiteral(
               R"({"cui":%1,"data":"2026-12-14","denumire":"%2","adresa":"JUD. BRAŞOV, MUN. BRAŞOV, STR. LUNGĂ, NR.10",)"
               R"("nrRegCom":"%7","telefon":"0268123456","codPostal":"500035","scpTVA":%3,)"
               R"("data_inceput_ScpTVA":"2012-01-01","data_sfarsit_ScpTVA":"","data_anul_imp_ScpTVA":"",)"
               R"("mesaj_ScpTVA":"platitor IN SCOPURI de TVA","dataInceputTvaInc":"%8","dataSfarsitTvaInc":"",)"
               R"("dataActualizareTvaInc":"","tipActTvaInc":"","statusTvaIncasare":%4,"dataInactivare":"%9",)"
               R"("dataReactivare":"","dataPublicare":"","dataRadiere":"","statusInactivi":%5,)"
               R"("dataInceputSplitTVA":"%10","dataAnulareSplitTVA":"","statusSplitTVA":%6})")
        .arg(cui, denumire, tva ? "true" : "false", tvaInc ? "true" : "false", inactiv ? "true" : "false",
             split ? "true" : "false", nrRegCom, tvaInc ? "2020-03-01" : "", inactiv ? "2025-05-05" : "",
             split ? "2018-02-01" : "")
        .toUtf8();
}
// The company's bytes are put between the brackets as they are, so they must already be valid
// UTF-8 JSON. "notFound" stays empty here; a test for an unknown code writes its own answer.
QByteArray raspuns(const QByteArray& found) {
    return R"({"cod":200,"message":"SUCCESS","found":[)" + found + R"(],"notFound":[]})";
}

// Each test gets its own fake register, look-up client and recorded dialogs on top of the test
// database. Members are destroyed in reverse order, so the client goes before the server it talks
// to, and the session goes after both.
class AnafTest : public qir::test::DbTest {
protected:
    qir::test::TestSession ts; // first: outlives the windows
    FakeHttpsServer server;
    // Both connections of the session get the test database's settings before a card is opened.
    // The client is pointed at the fake server and given its certificate, without which a look-up
    // ends as a network error, as TheCertificateIsVerified shows. The limit of a minute keeps a
    // slow machine from failing the ordinary cases; the "slow" case lowers it for itself.
    void SetUp() override {
        DbTest::SetUp();
        ts.profile().gEmitent = "QIR";
        ts.profile().gDaNuAdaugarePartener = true;
        ts.session.pgConn.configure(settings());
        ts.session.pgConnGrid.configure(settings());
        client.http().setAddress(server.address("/api/PlatitorTvaRest/v9/tva"));
        client.http().addCaCertificates(FakeHttpsServer::trusted());
        client.http().setTimeoutMs(60000);
    }
    // The order matters: the modal handler is static and may hold references to a test's locals,
    // so it is dropped first; the windows go next, while the session's connections are still open;
    // then the connections are closed and the database fixture is taken down.
    void TearDown() override {
        Form::setModalHandler(nullptr);
        destroyAllForms();
        ts.session.closeAll();
        DbTest::TearDown();
    }
    // The lambda captures by value because the server calls it later, when the references passed
    // in may no longer be valid. The answer stays in force for every following request until it is
    // replaced, and it ignores what was asked; tests check the request through server.requests.
    void answerWith(const QByteArray& body, const QByteArray& type = "application/json", int status = 200) {
        server.answer = [=](const FakeHttpsServer::Request&) { return FakeHttpsServer::Reply{status, type, body}; };
    }
    // A new partner typed in the card with only its fiscal code, then "ANAF".
    TfrmPartenerForma& anafOnNew(const QString& cod) {
        // The steps follow the operator's: the card is opened on no partner, a new record is begun
        // and only then is the code set. The look-up is called with the fixture's client, so the
        // request reaches the fake server, and runGuarded turns a refusal into a dialog message
        // that the test reads from dlg.
        auto& card = form<TfrmPartenerForma>();
        card.openOn(Value());
        card.showForm();
        card.adauga();
        card.dsPartener.setValue("cod_cci", Value(cod));
        runGuarded([&] { preluareAnaf(card, client); });
        return card;
    }
    // The column is pasted into the SQL text, so it may also be an expression such as
    // coalesce(reg_comert_nr, ''), while the name is bound as a parameter. The name must be the
    // stored one, that is, already without diacritics.
    Value partner(const QString& name, const QString& column) {
        return db().scalar(QStringLiteral("select %1 from partener where partener = :p").arg(column),
                           {{"p", Value(name)}});
    }
    int partners() { return db().scalar("select count(*) from partener").asInt(); }
    AnafTvaClient client;
    FakeDialogs dlg;
};

TEST(AnafCod, ControlDigitAndRequestBody) {
    struct Case {
        const char* typed;
        bool ok;
    };
    // The control digit is worked out from the other digits, aligned right under the weights 7 5 3
    // 2 1 7 5 3 2. For 1234567 the sum is 3+4+3+28+25+18+14 = 95, and 950 mod 11 = 4, so 12345674
    // passes. For 1439984 the sum is 154 and 1540 mod 11 = 0, so 14399840 passes and 14399841 does
    // not. "0" is refused though it has no digit that could contradict it, and eleven digits are
    // too many.
    const QList<Case> cases = {{"14399840", true}, {"RO14399840", true},  {"ro 1439 9840", true},
                               {"12345674", true}, {"14399841", false},   {"0", false},
                               {"01", false},      {"12345678901", false}};
    // cuiCifre comes first: it drops the "RO" prefix, in either case, and the spaces, so that the
    // check sees digits alone.
    for (const Case& c : cases) EXPECT_EQ(cuiCifraControlOk(cuiCifre(c.typed)), c.ok) << c.typed;
    // Both bodies are compared as exact text, spaces included: the request for one code has a
    // space after the comma and before the closing brace, the list request has none.
    EXPECT_EQ(cerereAnaf("14399840", QDate(2026, 12, 14)), R"([{"cui":14399840, "data":"2026-12-14" }])");
    EXPECT_EQ(cerereLista({"11", "22"}, QDate(2026, 12, 14)),
              R"([{"cui":11,"data":"2026-12-14"},{"cui":22,"data":"2026-12-14"}])");
    // the folding, in order: byte pairs first, then every Romanian letter,
    // comma-below and cedilla alike, in both cases
    EXPECT_EQ(fncEliminaDiacritice(QStringLiteral("ŞTIINŢĂ Împăraţi şi ţară ȘȚșț")),
              QStringLiteral("STIINTA Imparati si tara STst"));
}

TEST_F(AnafTest, ACodeFailingItsCheckIsRefusedBeforeAnyRequest) {
    struct Case {
        const char* cod;
        const char* message;
    };
    // Each code stops at a different check. The digits 1234567 call for a 4, so 12345675 fails on
    // its control digit; twelve digits are reported as too long and not as a wrong control digit;
    // "RO" leaves no digits at all. The messages quote the code without its prefix.
    const QList<Case> cases = {
        {"RO12345675", "(proc_VerifANAF) - CIF-ul 12345675 nu este valid (cifra de control)."},
        {"123456789012", "(proc_VerifANAF) - CIF-ul are mai mult de 10 cifre."},
        {"RO", "(proc_VerifANAF) - Nu exista CIF pentru verificare."},
    };
    const int before = partners();
    for (const Case& c : cases) {
        // The fake dialogs collect messages across calls, so the list is emptied before each code
        // and then compared whole: exactly one message, and no second one after it.
        dlg.messages.clear();
        anafOnNew(c.cod);
        EXPECT_EQ(dlg.messages, QStringList{c.message}) << c.cod;
    }
    // Checked after the loop, so one assertion covers all three codes: none of them may have
    // reached the server.
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_EQ(partners(), before);
}

// The database's folding of names and addresses matches the client's, and a
// name with a capital T comma-below (U+021A) or a small t cedilla (U+0163)
// reaches the partner folded.
TEST_F(AnafTest, EveryRomanianLetterIsFoldedInTheDatabaseToo) {
    // The text holds the comma-below letters, the cedilla letters and the vowels in both cases.
    // ȘȚșț and ŞŢşţ must each give STst, and ĂÂÎăâî must give AAIaai. The database function and
    // the client function are held to the same result, so a change made in only one of them fails
    // here.
    const QString text = QStringLiteral("ȚESĂTORIA ţărănească ȘȚșțŞŢşţĂÂÎăâî");
    EXPECT_EQ(db().scalar("select o_elimina_diacritice(:t)", {{"t", Value(text)}}).asString(),
              QStringLiteral("TESATORIA taraneasca STstSTstAAIaai"));
    EXPECT_EQ(fncEliminaDiacritice(text), QStringLiteral("TESATORIA taraneasca STstSTstAAIaai"));
    answerWith(raspuns(firma("12345674", "ȚESĂTORIA ŢARA ţesut SRL", true, false, false, false)));
    anafOnNew("RO12345674");
    // The partner is looked for under its folded name and must be there exactly once; if it isn't,
    // the operator's messages are printed with the failure, since they tell why the look-up
    // stopped.
    EXPECT_EQ(db().scalar("select count(*) from partener where partener = 'TESATORIA TARA tesut SRL'").asInt(), 1)
        << dlg.messages.join("|").toStdString();
}

// The split-VAT look-up speaks in its own name: its refusals say
// "(proc_VerificareANAF)" and an answer that is not JSON is "Eroare=" + the answer.
TEST_F(AnafTest, TheSplitVatLookUpNamesItselfAndReportsANonJsonAnswerAsEroare) {
    struct Case {
        const char* cod;
        QByteArray type, body;
        QString message;
        int requests;
    };
    // The first three codes are refused before asking, so their empty body is never served and the
    // request count stays 0. The last case is announced as application/json but is cut short: the
    // answer is judged by whether it parses, not by its content type.
    const QList<Case> cases = {
        {"RO", "application/json", "", "(proc_VerificareANAF) - Nu exista CIF pentru verificare.", 0},
        {"123456789012", "application/json", "", "(proc_VerificareANAF) - CIF-ul are mai mult de 10 cifre.", 0},
        {"RO12345675", "application/json", "",
         "(proc_VerificareANAF) - CIF-ul 12345675 nu este valid (cifra de control).", 0},
        {"RO12345674", "text/html", "<html>Service Unavailable</html>", "Eroare=<html>Service Unavailable</html>", 1},
        {"RO12345674", "application/json", R"({"found":[{"cui":1)", R"(Eroare={"found":[{"cui":1)", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cod);
        // Requests are counted per case, so those of the case before must be removed first.
        server.requests.clear();
        answerWith(c.body, c.type);
        // If nothing is thrown the outcome stays empty and fails against the expected message, so
        // a missing refusal is noticed too. The look-up is called without runGuarded, which leaves
        // the exception to be caught here.
        QString outcome;
        try {
            splitTvaAplicat(client, QString::fromLatin1(c.cod));
        } catch (const WebServiceError& e) {
            outcome = e.text();
        }
        EXPECT_EQ(outcome, c.message);
        EXPECT_EQ(server.requests.size(), c.requests);
    }
}

TEST_F(AnafTest, AnswersFillTheNewPartner) {
    struct Case {
        const char* cod;
        QByteArray found;
        const char* partener;
        const char* cod_cci;
        bool platitorTva;
        bool tvaLaIncasare;
        const char* regJud;
        const char* regNr;
        QDate regData;
    };
    // The trade register number is split at its slashes: "J08/1234/2010" gives county J08, number
    // 1234 and, as only the year is known, 1 January 2010. "J40/77" has no year and so no date,
    // and "J08" has neither number nor date. The stored code follows the VAT flag and not what was
    // typed: 30405804 becomes RO30405804, while 15900825 stays bare.
    const QList<Case> cases = {
        {"RO12345674", firma("12345674", "CONSTRUCŢII ŞTEFAN SRL", true, false, false, false), "CONSTRUCTII STEFAN SRL",
         "RO12345674", true, false, "J08", "1234", QDate(2010, 1, 1)},
        // VAT at collection: recorded as the partner's status of today
        {"30405804", firma("30405804", "ÎNCASARE SRL", true, true, false, false, "J40/77"), "INCASARE SRL",
         "RO30405804", true, true, "J40", "77", QDate()},
        // not registered for VAT, inactive: the code without "RO"
        {"15900825", firma("15900825", "INACTIVĂ SRL", false, false, true, false, "J08"), "INACTIVA SRL", "15900825",
         false, false, "J08", "", QDate()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.partener);
        answerWith(raspuns(c.found));
        dlg.messages.clear();
        auto& card = anafOnNew(c.cod);
        EXPECT_EQ(dlg.messages, QStringList{"Datele au fost preluate de la ANAF."});
        // Browse means that the new record is saved and the card has left insert mode, so the
        // checks that follow read the partner from the database.
        EXPECT_EQ(card.dsPartener.state(), DsState::Browse);
        EXPECT_EQ(card.dsPartener.asString("partener"), c.partener) << "the card shows the new partner";
        EXPECT_EQ(partner(c.partener, "cod_cci").asString(), c.cod_cci);
        EXPECT_EQ(partner(c.partener, "da_nu_platitor_tva").asBool(), c.platitorTva);
        // The register's answer says neither of these two; a partner created by the look-up is
        // marked as a legal entity and as a client.
        EXPECT_TRUE(partner(c.partener, "da_nu_persoana_juridica").asBool());
        EXPECT_TRUE(partner(c.partener, "da_nu_client").asBool());
        EXPECT_EQ(partner(c.partener, "adresa").asString(), "JUD. BRASOV, MUN. BRASOV, STR. LUNGA, NR.10");
        EXPECT_EQ(partner(c.partener, "telefon").asString(), "0268123456");
        EXPECT_EQ(partner(c.partener, "cod_postal_adresa").asString(), "500035");
        EXPECT_EQ(partner(c.partener, "reg_comert_jud").asString(), c.regJud);
        // The coalesce lets a number stored as null compare equal to the empty text expected for
        // "J08".
        EXPECT_EQ(partner(c.partener, "coalesce(reg_comert_nr, '')").asString(), c.regNr);
        EXPECT_EQ(partner(c.partener, "reg_comert_data").asDate(), c.regData);
        // VAT at collection is not read from the partner's own row but from a dated row of
        // partener_cifra_afaceri, here the one bearing the current date.
        EXPECT_EQ(db().scalar("select da_nu_tva_la_incasare from partener_cifra_afaceri where partener = :p "
                              "and data_schimbare_plafon = current_date",
                              {{"p", Value(c.partener)}})
                      .asBool(),
                  c.tvaLaIncasare);
    }
    // ASSERT, because first() on an empty list is not allowed. The first request belongs to the
    // first case: "RO12345674" was typed, so the bare number in the body shows that the prefix is
    // removed, and the date is today's, not the one written in the answer.
    ASSERT_FALSE(server.requests.isEmpty());
    EXPECT_EQ(server.requests.first().method, "POST");
    EXPECT_EQ(server.requests.first().path, "/api/PlatitorTvaRest/v9/tva");
    EXPECT_TRUE(server.requests.first().contentType.startsWith("application/json"));
    EXPECT_EQ(server.requests.first().body,
              "[{\"cui\":12345674, \"data\":\"" + QDate::currentDate().toString("yyyy-MM-dd").toLatin1() + "\" }]");
    // the inactive company's status is staged for the session
    EXPECT_TRUE(db().scalar("select status_inactivi from o_anaf_json_orm(:r, false)",
                            {{"r", Value(QString::fromUtf8(raspuns(cases[2].found)))}})
                    .asBool());
}

TEST_F(AnafTest, AnExistingPartnerIsUpdatedAndKeepsItsName) {
    // The row starts with the bare code and with da_nu_client false, so that each effect can be
    // seen: the code must gain "RO", the address must change, and the client flag, which a new
    // partner gets as true, must stay false.
    db().exec("insert into partener (partener, cod_cci, adresa, da_nu_client) values ('Vechiul Nume', '12345674', "
              "'adresa veche', false)");
    auto& card = form<TfrmPartenerForma>();
    card.openOn(Value("Vechiul Nume"));
    card.showForm();
    answerWith(raspuns(firma("12345674", "NUME NOU SRL", true, false, false, false)));
    // Counted after the insert above, so an equal count at the end means that the row was updated
    // and no "NUME NOU SRL" was added beside it.
    const int before = partners();
    runGuarded([&] { preluareAnaf(card, client); });
    EXPECT_EQ(dlg.messages, QStringList{"Datele au fost preluate de la ANAF."});
    EXPECT_EQ(partners(), before);
    EXPECT_EQ(card.dsPartener.asString("partener"), "Vechiul Nume");
    EXPECT_EQ(card.dsPartener.asString("cod_cci"), "RO12345674") << "the card was re-read";
    EXPECT_EQ(card.dsPartener.asString("adresa"), "JUD. BRASOV, MUN. BRASOV, STR. LUNGA, NR.10");
    EXPECT_FALSE(card.dsPartener.value("da_nu_client").asBool()) << "roles are the operator's";

    // in edit: only the reminder, no request
    const int requests = int(server.requests.size());
    // A record in edit holds unsaved changes, so the look-up must stop with the reminder to commit
    // or roll back; the unchanged request count shows that it stopped before asking.
    card.modifica();
    dlg.messages.clear();
    runGuarded([&] { preluareAnaf(card, client); });
    EXPECT_EQ(dlg.messages, QStringList{"Apasati Commit sau RollBack.."});
    EXPECT_EQ(server.requests.size(), requests);
    // Leaves edit mode, so that the card can be opened again for a new partner.
    card.renunta();

    // a new partner with the code of an existing one (with "RO") is refused before asking
    dlg.messages.clear();
    // The stored code is by now "RO12345674" and the typed one is "12345674": the search for
    // duplicates compares the number without regard to the prefix.
    anafOnNew("12345674");
    EXPECT_EQ(dlg.messages, QStringList{"Exista deja un partener/parteneri cu acest CUI = 12345674"});
    EXPECT_EQ(server.requests.size(), requests);
}

TEST_F(AnafTest, FailuresLeaveThePartnersUnchanged) {
    struct Case {
        const char* what;
        std::function<void()> setUp;
        QString message; // the start of the operator's message
    };
    // The service reports success even for an unknown code, so the empty "found" list is what must
    // lead to the refusal.
    const QByteArray notFound = R"({"cod":200,"message":"SUCCESS","found":[],"notFound":[12345674]})";
    // Each failure has its own text, and the lambdas run only when the loop reaches their case.
    // The slow one must stay last: it silences the server and shortens the limit, and nothing in
    // the loop puts these back. Its 300 ms are told to the operator as 1 second, not 0.
    const QList<Case> cases = {
        {"not found", [&] { answerWith(notFound); }, "Cui negasit.\rRaspuns ANAF = " + QString::fromUtf8(notFound)},
        {"not JSON", [&] { answerWith("<html>Service Unavailable</html>", "text/html"); },
         "EROARE - Raspuns ANAF = <html>Service Unavailable</html>"},
        {"broken JSON", [&] { answerWith(R"({"found":[{"cui":12345674,)"); }, "EROARE - Raspuns ANAF = "},
        {"JSON of another shape", [&] { answerWith(R"({"found":[{"cui":"abc"}]})"); }, "Raspuns ANAF invalid"},
        {"HTTP error", [&] { answerWith("busy", "text/plain", 503); }, "Serviciul ANAF a raspuns cu eroarea HTTP 503."},
        {"slow",
         [&] {
             server.silent = true;
             client.http().setTimeoutMs(300);
         },
         "Serviciul ANAF nu a raspuns in 1 secunde."},
    };
    // This partner has another code than the one looked up below; with the same code the new
    // partner would be refused as a duplicate before any request.
    db().exec("insert into partener (partener, cod_cci, adresa) values ('Neschimbat', '30405804', 'adresa veche')");
    // Whole rows are turned into text and joined in a fixed order, so the comparison at the end
    // notices a change in any column as well as an added or missing partner.
    const QString before = db().scalar("select string_agg(p::text, '|' order by partener) from partener p").asString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp();
        dlg.messages.clear();
        anafOnNew("12345674");
        ASSERT_EQ(dlg.messages.size(), 1);
        EXPECT_TRUE(dlg.messageAt(0).startsWith(c.message)) << dlg.messageAt(0).toStdString();
        // the existing partner's look-up fails the same way and leaves it as it was
        auto& card = form<TfrmPartenerForma>();
        // The failed look-up leaves the new record unsaved in the card; it has to be cancelled
        // before the card is opened on another partner.
        card.dsPartener.cancel();
        card.openOn(Value("Neschimbat"));
        runGuarded([&] { preluareAnaf(card, client); });
        EXPECT_EQ(card.dsPartener.asString("adresa"), "adresa veche");
    }
    EXPECT_EQ(db().scalar("select string_agg(p::text, '|' order by partener) from partener p").asString(), before);
}

TEST_F(AnafTest, TheCertificateIsVerified) {
    // This client gets the server's address but not its certificate. The server would give a good
    // answer, so the refusal of the connection is what must end the call, reported as a network
    // error.
    AnafTvaClient untrusting;
    untrusting.http().setAddress(server.address());
    answerWith(raspuns(firma("12345674", "X SRL", true, false, false, false)));
    try {
        untrusting.verifAnaf("12345674");
        ADD_FAILURE() << "a server without a trusted certificate was read";
    } catch (const WebServiceError& e) {
        EXPECT_EQ(e.kind(), WebServiceError::Kind::Network) << e.text().toStdString();
    }
    // the certificate authorities of the setting are trusted
    qputenv("QIR_WEB_CA_FILE", QIR_SOURCE_DIR "/tests/support/fake_report_server.crt");
    AnafTvaClient trusting;
    qunsetenv("QIR_WEB_CA_FILE");
    trusting.http().setAddress(server.address());
    EXPECT_TRUE(trusting.verifAnaf("12345674").contains("X SRL"));
    // plain HTTP is not an address of the service
    untrusting.http().setAddress("http://127.0.0.1:1/tva");
    EXPECT_THROW(untrusting.verifAnaf("12345674"), WebServiceError);
    qputenv("QIR_ANAF_URL", "https://anaf.example/tva");
    EXPECT_EQ(AnafTvaClient().http().address(), "https://anaf.example/tva");
    qunsetenv("QIR_ANAF_URL");
    EXPECT_EQ(AnafTvaClient().http().address(), AnafTvaClient::defaultAddress());
}

TEST_F(AnafTest, SplitVatOfTheOwnCompany) {
    struct Case {
        QByteArray answer;
        QString outcome;
    };
    // With the split VAT flag true the result is its start date; with it false the look-up throws,
    // although the company was found. In the third answer "found" is empty too, but the service's
    // own message is what gets reported.
    const QList<Case> cases = {
        {raspuns(firma("12345674", "EU SRL", true, false, false, true)), "2018-02-01"},
        {raspuns(firma("12345674", "EU SRL", true, false, false, false)), "Nu sunteti firma aplicanta de SplitTVA!"},
        {R"({"cod":404,"message":"Data invalida","found":[]})", "err.apel getMFinanteInformation=Data invalida"},
    };
    for (const Case& c : cases) {
        answerWith(c.answer);
        QString outcome;
        // The date is turned into text so that a returned date and a thrown message can be
        // compared through the same variable.
        try {
            outcome = splitTvaAplicat(client, "RO12345674").toString("yyyy-MM-dd");
        } catch (const WebServiceError& e) {
            outcome = e.text();
        }
        EXPECT_EQ(outcome, c.outcome);
    }
    // the 22 lines the invoice editor reads by position
    QString message;
    // The reader goes by position, so the count is asserted before any line is indexed. The form
    // of the lines is fixed as well: "cui: " and "denumire: " have a space after the colon, the
    // flags and dates do not, and flags are written True or False.
    const QStringList lines = liniiAnaf(raspuns(firma("12345674", "ŞTEFAN SRL", true, true, false, true)), &message);
    EXPECT_EQ(message, "SUCCESS");
    ASSERT_EQ(lines.size(), 22);
    EXPECT_EQ(lines[0], "cui: 12345674");
    EXPECT_EQ(lines[2], "denumire: STEFAN SRL");
    EXPECT_EQ(lines[4], "scpTVA:True");
    EXPECT_EQ(lines[13], "statusTvaIncasare:True");
    EXPECT_EQ(lines[18], "statusInactivi:False");
    EXPECT_EQ(lines[19], "dataInceputSplitTVA:2018-02-01");
    EXPECT_EQ(lines[21], "statusSplitTVA:True");
}

TEST_F(AnafTest, TheGroupedAnswerFillsTheSameColumns) {
    // In this form the members are spread over named sections, and several that the flat form has
    // are left out. The head office section adds the county's name and its car plate code.
    const QByteArray grouped =
        R"({"cod":200,"message":"SUCCESS","found":[{"date_generale":{"cui":9876544,)"
        R"("data":"2026-12-14","denumire":"GRUPAT SRL","adresa":"STR. A","nrRegCom":"J40/5/2001",)"
        R"("telefon":"021","codPostal":"010101"},"inregistrare_scop_Tva":{"scpTVA":true},)"
        R"("inregistrare_RTVAI":{"statusTvaIncasare":true},"stare_inactiv":{"statusInactivi":false},)"
        R"("inregistrare_SplitTVA":{"statusSplitTVA":false},"adresa_sediu_social":)"
        R"({"sdenumire_Judet":"BUCUREŞTI","scod_JudetAuto":"B","sdenumire_Localitate":"Sector 1"}}]})";
    const Result r = db().exec("select * from o_anaf_json_orm(:r, true)", {{"r", Value(QString::fromUtf8(grouped))}});
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, "nr_ins").asInt(), 1);
    // The values are derived as for the flat form: scpTVA true adds "RO" to the code, the county
    // loses its diacritics, and J40/5/2001 gives 1 January 2001. The county's ISO code is "RO-"
    // followed by the plate code B.
    EXPECT_EQ(partner("GRUPAT SRL", "cod_cci").asString(), "RO9876544");
    EXPECT_EQ(partner("GRUPAT SRL", "adr_judet").asString(), "BUCURESTI");
    EXPECT_EQ(partner("GRUPAT SRL", "adr_cod_iso_judet").asString(), "RO-B");
    EXPECT_EQ(partner("GRUPAT SRL", "reg_comert_data").asDate(), QDate(2001, 1, 1));
    // a second answer for the same code updates it
    const Result again =
        db().exec("select * from o_anaf_json_orm(:r, true)", {{"r", Value(QString::fromUtf8(grouped))}});
    EXPECT_EQ(again.value(0, "nr_ins").asInt(), 0);
    EXPECT_EQ(again.value(0, "nr_upd").asInt(), 1);
    // a name another partner has (other code) is refused, nothing written
    db().exec("update partener set cod_cci = '12345674' where partener = 'GRUPAT SRL'");
    EXPECT_THROW(db().exec("select * from o_anaf_json_orm(:r, true)", {{"r", Value(QString::fromUtf8(grouped))}}),
                 std::exception);
    EXPECT_EQ(db().scalar("select count(*) from partener where partener = 'GRUPAT SRL'").asInt(), 1);
}

} // namespace
