// The Ministry of Finance's company page (the answer table read by the HTML
// parser) and the open company-data service (XML), and the card's dialogs
// "M. FinanteVechi" and "OpenApi" against fake sites.
#include "support/TestSession.h"
#include "app/door/WindowRegistry.h"
#include "integrations/MfinPage.h"
#include "masterdata/partners/FrmPartenerForma.h"
#include "masterdata/partners/FrmCuiPreluare.h"
#include "support/FakeDialogs.h"
#include "support/FakeHttpsServer.h"
#include "support/TestDb.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using namespace qir;
using qir::test::FakeDialogs;
using qir::test::FakeHttpsServer;

namespace {

// A page as the ministry's: four tables of layout before the answer (one
// of them nested), loose markup (unclosed cells, upper-case tags, entities).
QByteArray pagina(const QStringList& values) {
    // Each value takes one row of two unclosed cells, the label first and the value second. The
    // values go in unescaped and padded with blanks and a line end, so the parser has to decode
    // entities and trim by itself. The answer is the fifth table in document order, the nested
    // menu table counted as the second.
    QByteArray rows;
    for (int i = 0; i < values.size(); ++i)
        rows += "<TR><TD><b>Rand " + QByteArray::number(i) + "</b><TD>  " + values[i].toUtf8() + " \n";
    return "<!DOCTYPE html><html><head><title>Agenti economici</title></head><body>"
           "<table><tr><td>antet<table><tr><td>meniu</td></tr></table></td></tr></table>"
           "<table><tr><td>a</td></tr></table><table><tr><td>b</td></tr></table>"
           "<TABLE class=\"raspuns\"><tbody>" +
           rows +
           "</tbody></TABLE>"
           "<table><tr><td>subsol</td></tr></table></body></html>";
}
// The look-up page: its form (a hidden field, the code box, the button),
// sent by POST to the page itself.
const QByteArray kFormular =
    "<html><body><table><tr><td><FORM name=\"codfiscalForm\" action=\"infocodfiscal.html\" method=\"post\">"
    "<input type=\"hidden\" name=\"pagina\" value=\"domenii\">"
    "<input type=\"text\" name=\"cod\" value=\"\"><input type=\"checkbox\" name=\"neales\" value=\"1\">"
    "<INPUT type=\"submit\" name=\"B1\" value=\"VIZUALIZARE\"></FORM></td></tr></table></body></html>";
// A site: the form on "GET /infocodfiscal.html", `answer` for what it submits.
std::function<FakeHttpsServer::Reply(const FakeHttpsServer::Request&)> site(const QByteArray& answer, int status = 200,
                                                                            const QByteArray& form = kFormular) {
    // The captures are copies, so the handler stays valid after the arguments are gone. Only the
    // GET of the form page gets `form` with status 200; every other request gets `answer` with
    // `status`, so an error status given here strikes the submission and not the loading of the
    // form.
    return [=](const FakeHttpsServer::Request& r) {
        if (r.method == "GET" && r.path == "/infocodfiscal.html") return FakeHttpsServer::Reply{200, "text/html", form};
        return FakeHttpsServer::Reply{status, "text/html; charset=utf-8", answer};
    };
}
QStringList firma(const QString& tva = "01.07.2012") {
    // The place in the list is the row of the answer table, counted from zero: 3 is the trade
    // register number, 5 the postal code, 12 the profit tax date and 15 the VAT date. The sixteen
    // values are filled up with "NU" to the 28 rows the parser insists on, so inserting a value
    // shifts the meaning of all that follow.
    QStringList v = {"ALFA &amp; OMEGA SRL",
                     "BRASOV, STR. LUNGA 10",
                     "BRASOV",
                     "J08/1234/2010",
                     "",
                     "500035",
                     "0268123456",
                     "",
                     "INREGISTRAT",
                     "",
                     "NU",
                     "NU",
                     "01.01.2011",
                     "NU",
                     "NU",
                     tva};
    while (v.size() < 28) v << "NU";
    return v;
}

// One full page is read field by field, then damaged pages must each be refused with their own
// text. In the tax rows a date means registered since that day and "NU" leaves the tax out of the
// `date` map, which is how the VAT answer changes when only row 15 changes.
TEST(MfinPage, TheAnswerTableIsReadCellByCell) {
    const MfinFirma f = parseMfinPage(pagina(firma()), "12345674");
    EXPECT_EQ(f.partener, "ALFA & OMEGA SRL");
    EXPECT_EQ(f.adresa, "BRASOV, STR. LUNGA 10");
    EXPECT_EQ(f.nrRegCom, "J08/1234/2010");
    EXPECT_EQ(f.codPostal, "500035");
    EXPECT_EQ(f.stareSocietate, "INREGISTRAT");
    EXPECT_EQ(f.date.value("impozitPeProfit"), QDate(2011, 1, 1));
    EXPECT_EQ(f.date.value("taxaPeValoareaAdaugata"), QDate(2012, 7, 1));
    EXPECT_FALSE(f.date.contains("accize")) << "\"NU\": not registered";
    EXPECT_TRUE(f.platitorTva());
    EXPECT_FALSE(parseMfinPage(pagina(firma("NU")), "12345674").platitorTva());

    // `message` is compared as a prefix, so a case may give the whole text or just its stable
    // beginning, as the garbage case does.
    struct Case {
        const char* what;
        QByteArray page;
        QString message;
    };
    // A table of one row means the code is unknown, while one of 20 rows is a page of the wrong
    // shape, so the two get different messages. 31.02.2012 has the form of a date but is no
    // calendar day, and the message names its row, 15. The garbage starts with a zero byte, hence
    // the explicit length: without it the array would end before its first byte.
    const QList<Case> cases = {
        {"unknown code", pagina({"Nu exista"}), "CUI 12345674 negasit!"},
        {"short table", pagina(firma().mid(0, 20)),
         "Pagina Ministerului de Finante nu are forma asteptata (20 randuri in loc de 28)."},
        {"bad date", pagina(firma("31.02.2012")),
         "Pagina Ministerului de Finante nu are forma asteptata (data \"31.02.2012\" pe randul 15)."},
        {"no answer table", "<html><body><table><tr><td>x</td></tr></table></body></html>",
         "Pagina Ministerului de Finante nu are forma asteptata (lipseste tabelul raspunsului)."},
        {"garbage", QByteArray("\x00\xff\xfe garbage", 12), "Pagina Ministerului de Finante nu are forma asteptata"},
    };
    for (const Case& c : cases) {
        try {
            // The parser must leave by an exception; coming back with a half-filled result counts
            // as a failure of the case.
            parseMfinPage(c.page, "12345674");
            ADD_FAILURE() << c.what << ": read";
        } catch (const WebServiceError& e) {
            EXPECT_TRUE(e.text().startsWith(c.message)) << c.what << ": " << e.text().toStdString();
        }
    }
}

// Dialog tests run on the test database, with the HTTP client pointed at a local HTTPS server and
// the message boxes caught in `dlg`. The server's `answer` is set by each test before it searches,
// and its `requests` keep what the client sent.
class MfinDialog : public qir::test::DbTest {
protected:
    qir::test::TestSession ts;
    FakeHttpsServer server;
    MfinClient client;
    FakeDialogs dlg;
    void SetUp() override {
        DbTest::SetUp();
        ts.profile().gEmitent = "QIR";
        ts.profile().gDaNuAdaugarePartener = true;
        ts.session.pgConn.configure(settings());
        ts.session.pgConnGrid.configure(settings());
        // The client has to accept the fake server's certificate, so its authority is added before
        // the first request. The long timeout keeps a slow machine from failing the tests; the one
        // case about slowness shortens it.
        client.http().setAddress(server.address());
        client.http().addCaCertificates(FakeHttpsServer::trusted());
        client.http().setTimeoutMs(60000);
    }
    // The modal handler goes first so that no form is answered by a leftover of the test. The
    // forms are destroyed while the connections they use are still open, and the database fixture
    // is taken down last.
    void TearDown() override {
        Form::setModalHandler(nullptr);
        destroyAllForms();
        ts.session.closeAll();
        DbTest::TearDown();
    }
};

TEST_F(MfinDialog, TickedValuesGoIntoTheCardLeftInEdit) {
    // The stored code has no "RO" and the phone differs from the one on the page, so the checks
    // below can tell a field written from the page from one left alone.
    db().exec("insert into partener (partener, cod_cci, telefon) values ('De completat', '12345674', '000')");
    server.answer = site(pagina(firma()));
    auto& card = form<TfrmPartenerForma>();
    card.openOn(Value("De completat"));
    card.showForm();
    auto& d = form<TfrmCuiMinisterulFinantelorPublice>();
    ASSERT_TRUE(d.cauta(card, client));
    // the page's form, filled and submitted as the page says
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(server.requests[0].method + " " + server.requests[0].path.toUtf8(), "GET /infocodfiscal.html");
    EXPECT_EQ(server.requests[1].method + " " + server.requests[1].path.toUtf8(), "POST /infocodfiscal.html");
    EXPECT_EQ(server.requests[1].contentType, "application/x-www-form-urlencoded");
    // The hidden field keeps its value, the empty code box receives the partner's code and the
    // submit button is sent along with its caption. The checkbox `neales` is missing because an
    // unticked box is not submitted by a browser either.
    EXPECT_EQ(server.requests[1].body, "pagina=domenii&cod=12345674&B1=VIZUALIZARE");
    // The register number J08/1234/2010 is split at its slashes: "J08" and "1234" go to two boxes,
    // and the year alone becomes the date 01.01.2010 checked on the card below.
    EXPECT_EQ(d.cxTextEdit6_1J->text(), "J08");
    EXPECT_EQ(d.cxTextEdit6_2Nr->text(), "1234");
    EXPECT_TRUE(d.cxCheckBox9DaNuPlatitoareTVA->isChecked());
    d.cxCheckBox5Telefon->setChecked(false); // the phone stays
    // Just the ticked values are copied, and the record is left unposted. With the phone unticked
    // the card keeps "000" instead of taking 0268123456.
    d.aplica(card);
    EXPECT_EQ(card.dsPartener.state(), DsState::Edit) << "the save is the operator's";
    EXPECT_EQ(card.dsPartener.asString("partener"), "ALFA & OMEGA SRL");
    EXPECT_EQ(card.dsPartener.asString("cod_cci"), "RO12345674");
    EXPECT_EQ(card.dsPartener.asString("telefon"), "000");
    EXPECT_EQ(card.dsPartener.value("reg_comert_data").asDate(), QDate(2010, 1, 1));
    EXPECT_TRUE(card.dsPartener.value("da_nu_platitor_tva").asBool());
    card.salveaza();
    // The partner's name was replaced too, so the saved row is found under the new name and no
    // longer under "De completat".
    EXPECT_EQ(db().scalar("select cod_cci from partener where partener = 'ALFA & OMEGA SRL'").asString(), "RO12345674");
}

// Whatever goes wrong between loading the form and reading the answer, the operator gets exactly
// one message, the Ok button stays disabled and the card remains in browse with its old name.
TEST_F(MfinDialog, FailuresLeaveTheCardUnchanged) {
    db().exec("insert into partener (partener, cod_cci) values ('Neatins', '12345674')");
    auto& card = form<TfrmPartenerForma>();
    card.openOn(Value("Neatins"));
    card.showForm();
    struct Case {
        const char* what;
        std::function<void()> setUp;
        QString message;
    };
    const QString failed = "Conectarea la site-ul Ministerului de Finante a esuat!";
    // The same status 502 gives two messages: on the submission it is reported with its number, on
    // the form page it counts as a failed connection. A form page lacking the code box or the
    // submit button is treated as a failed connection as well, since nothing can be submitted from
    // it.
    const QList<Case> cases = {
        {"unknown", [&] { server.answer = site(pagina({"x"})); }, "CUI 12345674 negasit!"},
        {"garbage", [&] { server.answer = site("{}"); },
         "Pagina Ministerului de Finante nu are forma asteptata (lipseste tabelul raspunsului)."},
        {"the answer refused", [&] { server.answer = site("", 502); },
         "Serviciul Ministerului de Finante a raspuns cu eroarea HTTP 502."},
        {"a page without the code box",
         [&] { server.answer = site(pagina(firma()), 200, "<html><body>x</body></html>"); }, failed},
        {"a page without the button",
         [&] {
             // A copy is altered because `replace` works in place and the other cases need the
             // form intact.
             QByteArray form = kFormular;
             server.answer = site(pagina(firma()), 200, form.replace("type=\"submit\"", "type=\"button\""));
         },
         failed},
        {"down", [&] { server.answer = [](const auto&) {
                           return FakeHttpsServer::Reply{502, "text/html", ""};
                       }; },
         failed},
        {"slow",
         [&] {
             // Nothing sets `silent` and the short timeout back, so this case has to stay the last
             // one in the list.
             server.silent = true;
             client.http().setTimeoutMs(200);
         },
         failed},
    };
    // One dialog serves all the cases, so each search must also leave it fit for the next.
    auto& d = form<TfrmCuiMinisterulFinantelorPublice>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp();
        dlg.messages.clear();
        // The failure is expected to surface as a message box. The list was emptied just before,
        // so the comparison sees the text of this case alone.
        runGuarded([&] { d.cauta(card, client); });
        EXPECT_EQ(dlg.messages, QStringList{c.message});
        EXPECT_FALSE(d.btnOk->isEnabled());
        EXPECT_EQ(card.dsPartener.state(), DsState::Browse);
        EXPECT_EQ(card.dsPartener.asString("partener"), "Neatins");
    }
}

// The name and the places carry Romanian diacritics to exercise the folding to plain letters. A
// second `name` sits inside `meta`, after the real one, so a reader that kept the last match would
// return "alt nume".
QByteArray companie(const QString& vat, const QString& reg = "J08/1234/2010") {
    return ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><company><cif>12345674</cif>"
            "<name>CONSTRUCȚII ȘTEFAN SRL</name><address>Str. Lungă 10</address><city>Brașov</city>"
            "<state>Brașov</state><phone>0268123456</phone><registration-id>" +
            reg +
            "</registration-id>"
            "<authorization-number>AUT-7</authorization-number><zip>500035</zip><vat>" +
            vat +
            "</vat>"
            "<meta><name>alt nume</name></meta></company>")
        .toUtf8();
}

TEST(OpenApi, TheFirstElementOfEachNameIsRead) {
    const OpenApiFirma f = parseOpenApi(companie("true"));
    EXPECT_EQ(f.cui, "12345674");
    EXPECT_EQ(f.nume, "CONSTRUCTII STEFAN SRL") << "the first name, folded";
    EXPECT_EQ(f.adresa, "Str. Lunga 10");
    EXPECT_EQ(f.localitate, "Brasov");
    EXPECT_EQ(f.j, "J08");
    EXPECT_EQ(f.nr, "1234");
    EXPECT_EQ(f.data, QDate(2010, 1, 1));
    // The flag is optional, so it is compared with a filled optional: an empty one would equal
    // neither true nor false.
    EXPECT_EQ(f.platitoareTva, std::optional<bool>(true));
    struct Case {
        QByteArray xml;
        const char* j;
        const char* nr;
        QDate data;
    };
    // Parts missing at the end of the register number stay empty without an error: J40/77 gives no
    // date, and J40 alone gives neither number nor date.
    const QList<Case> regs = {{companie("false", "J40/77"), "J40", "77", QDate()},
                              {companie("false", "J40"), "J40", "", QDate()}};
    for (const Case& c : regs) {
        const OpenApiFirma r = parseOpenApi(c.xml);
        EXPECT_EQ(r.j, c.j);
        EXPECT_EQ(r.nr, c.nr);
        EXPECT_EQ(r.data, c.data);
        EXPECT_EQ(r.platitoareTva, std::optional<bool>(false));
    }
    // An unreadable VAT value must not pass for "false", which would record the company as no VAT
    // payer.
    EXPECT_THROW(parseOpenApi(companie("poate")), WebServiceError) << "a vat that is no Boolean";
    EXPECT_THROW(parseOpenApi("<company><cif>1</company>"), WebServiceError) << "not XML";
}

// The refusals run first on a card that must stay in browse, then a good answer fills the same
// card through the same dialog.
TEST_F(MfinDialog, OpenApiFillsTheCardOrSaysTheCodeIsUnknown) {
    db().exec("insert into partener (partener, cod_cci) values ('Din OpenApi', '12345674')");
    OpenApiClient api;
    api.http().setAddress(server.address());
    api.http().addCaCertificates(FakeHttpsServer::trusted());
    auto& card = form<TfrmPartenerForma>();
    card.openOn(Value("Din OpenApi"));
    card.showForm();
    auto& d = form<TfrmCuiOpenApi>();

    struct Failure {
        FakeHttpsServer::Reply reply;
        QString message;
    };
    // Status 404 means the code is unknown, whatever the body holds. The other two arrive with
    // status 200 and fail while being read: one has a wrong Boolean, the other never closes its
    // tags.
    const QList<Failure> failures = {
        {{404, "text/html", "nu"}, "CUI 12345674 negasit!"},
        {{200, "application/xml", companie("poate")}, "'poate' is not a valid boolean value"},
        {{200, "application/xml", "<html><body>"}, "Raspunsul serviciului OpenApi nu este un document XML valid"},
    };
    for (const Failure& f : failures) {
        // The handler refers to the entry in `failures`, which lives until the end of the test,
        // and it is replaced before the next search.
        server.answer = [&](const FakeHttpsServer::Request&) { return f.reply; };
        dlg.messages.clear();
        runGuarded([&] { d.cauta(card, api); });
        ASSERT_EQ(dlg.messages.size(), 1);
        EXPECT_TRUE(dlg.messageAt(0).startsWith(f.message)) << dlg.messageAt(0).toStdString();
        EXPECT_EQ(card.dsPartener.state(), DsState::Browse);
    }
    // The code on the card becomes part of the path. `value(0)` yields an empty request when none
    // came, so the check fails without reading past the list.
    EXPECT_EQ(server.requests.value(0).path, "/api/companies/12345674.xml");

    server.answer = [](const FakeHttpsServer::Request&) {
        return FakeHttpsServer::Reply{200, "application/xml", companie("true")};
    };
    ASSERT_TRUE(d.cauta(card, api));
    // Locality and county are ticked here before applying. The alcohol authorisation is left as
    // the dialog has it, and although the answer holds AUT-7 the card's field stays null.
    d.cxCheckBox3Localitate->setChecked(true);
    d.cxCheckBox8Judet->setChecked(true);
    d.aplica(card);
    EXPECT_EQ(card.dsPartener.state(), DsState::Edit);
    EXPECT_EQ(card.dsPartener.asString("partener"), "CONSTRUCTII STEFAN SRL");
    EXPECT_EQ(card.dsPartener.asString("cod_cci"), "RO12345674");
    EXPECT_EQ(card.dsPartener.asString("localit"), "Brasov");
    EXPECT_EQ(card.dsPartener.asString("judet_ro"), "Brasov");
    EXPECT_TRUE(card.dsPartener.value("nr_autorizatie_alcool").isNull()) << "not ticked";
    EXPECT_EQ(card.dsPartener.value("reg_comert_data").asDate(), QDate(2010, 1, 1));
    card.salveaza();
    EXPECT_EQ(db().scalar("select da_nu_platitor_tva from partener where partener = 'CONSTRUCTII STEFAN SRL'").asBool(),
              true);
}

} // namespace
