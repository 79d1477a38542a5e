// Currencies and the central bank's rates: the import through the currency
// window from a fake bank server on 127.0.0.1, the rates window, the hidden
// per-day import, and the database side (no duplicates, exact rates, one
// transaction).
#include "qir_paths.h"
#include "support/TestSession.h"
#include "app/door/Pick.h"
#include "app/door/WindowKeys.h"
#include "app/services/Traducere.h"
#include "core/grid/GridWidget.h"
#include "integrations/CursBnr.h"
#include "masterdata/accounts/AccountCodeLists.h"
#include "masterdata/accounts/FrmMoneda.h"
#include "support/FakeBnrServer.h"
#include "support/FakeDialogs.h"
#include "support/TestDb.h"
#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QPushButton>

using namespace qir;
using qir::test::FakeBnrServer;
using qir::test::FakeDialogs;

namespace {

QByteArray fixture(const char* name) {
    QFile f(QStringLiteral(QIR_SOURCE_DIR "/tests/integrations/bnr/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly)) ADD_FAILURE() << "missing fixture " << name;
    return f.readAll();
}

class MonedaCursTest : public qir::test::DbTest {
protected:
    qir::test::TestSession ts; // first: outlives the windows
    void SetUp() override {
        DbTest::SetUp();
        ts.session.pgConn.configure(settings());
        ts.session.pgConnGrid.configure(settings());
        server.files["/nbrfxrates.xml"] = fixture("daily_2026_12_11.xml");
        server.files["/files/xml/years/nbrfxrates2026.xml"] = fixture("yearly_2026.xml");
    }
    void TearDown() override {
        Form::setModalHandler(nullptr);
        destroyAllForms();
        setTraducere(nullptr);
        ts.session.closeAll();
        DbTest::TearDown();
    }
    TfrmMoneda& window() {
        TfrmMoneda& w = form<TfrmMoneda>();
        w.bnrClient().setAddress(server.address());
        w.bnrClient().addCaCertificates(FakeBnrServer::trusted());
        w.bnrClient().setTimeoutMs(60000);
        return w;
    }
    void press(TfrmMoneda& w, const char* button) { w.findChild<QPushButton*>(button)->click(); }

    // rates of one date: currency -> curs_bnr (trailing zeros dropped)
    QMap<QString, QString> rates(const QDate& d) {
        QMap<QString, QString> out;
        const Result r =
            db().exec("select moneda, trim_scale(curs_bnr)::text from curs where data_curs = :d", Params().set("d", d));
        for (int i = 0; i < r.rowCount(); ++i) out.insert(r.value(i, 0).asString(), r.value(i, 1).asString());
        return out;
    }
    long long count(const QString& sql) { return db().exec(sql).value(0, 0).asInt64(); }

    FakeDialogs dlg;
    FakeBnrServer server;
};

TEST_F(MonedaCursTest, ImportedRatesOfAChosenDayShowInTheHistory) {
    TfrmMoneda& w = window();
    w.showForm();
    EXPECT_EQ(w.dataCurs(), QDate::currentDate()) << "the date box starts at today";
    EXPECT_FALSE(w.findChild<QPushButton*>("btnPreluareCursBNROld")->isVisible());

    // Friday 27 November, from the yearly file
    w.setDataCurs(QDate(2026, 11, 27));
    press(w, "btnPreluareCursBNR");
    EXPECT_EQ(dlg.messages, QStringList{"S-au actualizat cursurile valutare pentru data 27.11.2026"});
    EXPECT_TRUE(dlg.errors.isEmpty());
    // only the listed currencies (XAU is not), per unit, exact
    const QMap<QString, QString> expected = {{"EUR", "5.0927"}, {"USD", "4.3703"},   {"GBP", "5.8407"},
                                             {"CHF", "5.4487"}, {"HUF", "0.013261"}, {"JPY", "0.028922"}};
    EXPECT_EQ(rates(QDate(2026, 11, 27)), expected);
    EXPECT_EQ(count("select count(*) from curs_bnr_publicat where data_curs = '2026-11-27' and "
                    "data_publicare = '2026-11-27'"),
              7);

    // "Curs" on EUR: the history of EUR, oldest first, the new day among them
    ASSERT_TRUE(w.ds().locate("moneda", Value("EUR")));
    w.showCurs();
    TfrmCurs& c = form<TfrmCurs>();
    EXPECT_TRUE(c.isVisible());
    QList<QDate> dates;
    for (int r = 0; r < c.grid().rowCount(); ++r) {
        const int row = c.grid().datasetRow(r);
        EXPECT_EQ(c.ds().valueAt(row, "moneda").asString(), "EUR");
        dates << c.ds().valueAt(row, "data_curs").asDate();
        if (dates.last() == QDate(2026, 11, 27))
            EXPECT_EQ(c.ds().valueAt(row, "curs_bnr").asDecimal(), Decimal::parse("5.0927"));
    }
    ASSERT_TRUE(dates.contains(QDate(2026, 11, 27)));
    EXPECT_TRUE(std::is_sorted(dates.begin(), dates.end()));
    EXPECT_EQ(c.grid().rowCount(), 6); // the demo week and the imported day

    // a currency without rates opens an empty history
    ASSERT_TRUE(w.ds().locate("moneda", Value("Lei")));
    w.showCurs();
    EXPECT_EQ(c.grid().rowCount(), 0);
}

// The rates window already open on a currency shows the imported day at
// once; opened on another currency it reads that one's history.
TEST_F(MonedaCursTest, OpenRatesWindowShowsTheImportedDay) {
    TfrmMoneda& w = window();
    w.showForm();
    ASSERT_TRUE(w.ds().locate("moneda", Value("EUR")));
    w.showCurs();
    TfrmCurs& c = form<TfrmCurs>();
    const auto days = [&c] {
        QList<QDate> out;
        for (int r = 0; r < c.grid().rowCount(); ++r)
            out << c.ds().valueAt(c.grid().datasetRow(r), "data_curs").asDate();
        return out;
    };
    ASSERT_FALSE(days().contains(QDate(2026, 11, 27)));
    const int before = c.grid().rowCount();
    w.setDataCurs(QDate(2026, 11, 27));
    press(w, "btnPreluareCursBNR");
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
    EXPECT_EQ(c.grid().rowCount(), before + 1);
    EXPECT_TRUE(days().contains(QDate(2026, 11, 27)));
    // another currency: its own history in the same window
    ASSERT_TRUE(w.ds().locate("moneda", Value("USD")));
    w.showCurs();
    for (int r = 0; r < c.grid().rowCount(); ++r)
        EXPECT_EQ(c.ds().valueAt(c.grid().datasetRow(r), "moneda").asString(), "USD");
    EXPECT_GT(c.grid().rowCount(), 0);
}

// "Curs" of the currency list asked for as a pick list (the way every editor
// reaches it): the rates window waits as the list does, so the operator can
// use and close it; it carries the database's name in its title as every
// window does, and closing it goes back to the list.
TEST_F(MonedaCursTest, RatesOfThePickListWaitTitledAndClose) {
    CaptionHook::install([] { return QStringLiteral("qir1"); });
    struct Uninstall {
        ~Uninstall() { CaptionHook::uninstall(); }
    } uninstall;
    window();
    QStringList shown;
    QString title;
    bool closed = false;
    Form::setModalHandler([&](Form& f) {
        shown << f.objectName();
        if (auto* m = qobject_cast<TfrmMoneda*>(&f)) {
            EXPECT_TRUE(m->ds().locate("moneda", Value("EUR")));
            press(*m, "btnCurs");
            EXPECT_TRUE(m->isVisible()); // back on the list
            return int(QDialog::Rejected);
        }
        if (auto* c = qobject_cast<TfrmCurs*>(&f)) {
            title = c->windowTitle();
            EXPECT_GT(c->grid().rowCount(), 0);
            for (int r = 0; r < c->grid().rowCount(); ++r)
                EXPECT_EQ(c->ds().valueAt(c->grid().datasetRow(r), "moneda").asString(), "EUR");
            c->close(); // the window's close button
            closed = !c->isVisible();
            return int(QDialog::Rejected);
        }
        ADD_FAILURE() << "unexpected window " << f.objectName().toStdString();
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(pick({win::TfrmMoneda}).has_value());
    EXPECT_EQ(shown, QStringList({"frmMoneda", "frmCurs"}));
    EXPECT_EQ(title, "QIR1 - Curs");
    EXPECT_TRUE(closed);
    EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("; ").toStdString();
}

TEST_F(MonedaCursTest, ImportingADayTwiceUpdatesInsteadOfDuplicating) {
    TfrmMoneda& w = window();
    w.showForm();
    const long long before = count("select count(*) from curs");
    const QString contabil =
        db().exec("select curs_contabil::text from curs where data_curs = '2026-12-08' and moneda = 'EUR'")
            .value(0, 0)
            .asString();
    w.setDataCurs(QDate(2026, 12, 8)); // the demo holds rates of that day already
    for (int i = 0; i < 2; ++i) press(w, "btnPreluareCursBNR");
    EXPECT_EQ(dlg.messages.size(), 2);
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
    EXPECT_EQ(count("select count(*) from curs"), before);
    EXPECT_EQ(count("select count(*) from curs_bnr_publicat"), 7);
    EXPECT_EQ(rates(QDate(2026, 12, 8)).value("EUR"), "5.0962");
    // the accounting rate typed by hand stays
    EXPECT_EQ(db().exec("select curs_contabil::text from curs where data_curs = '2026-12-08' and moneda = 'EUR'")
                  .value(0, 0)
                  .asString(),
              contabil);
}

struct FailureCase {
    const char* name;
    std::function<void(FakeBnrServer&, TfrmMoneda&)> setup;
    const char* message;
    bool asksTheBank;
};

class ImportFailure : public MonedaCursTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ImportFailure, IsToldAndWritesNothing) {
    const FailureCase& c = GetParam();
    TfrmMoneda& w = window();
    w.showForm();
    w.setDataCurs(QDate(2026, 12, 2));
    c.setup(server, w);
    const long long curs = count("select count(*) from curs");
    const long long publicat = count("select count(*) from curs_bnr_publicat");
    press(w, "btnPreluareCursBNR");
    ASSERT_EQ(dlg.errors.size(), 1) << dlg.messages.join("; ").toStdString();
    EXPECT_EQ(dlg.messages.size(), 1) << "no success message";
    EXPECT_EQ(dlg.errorAt(0), QString::fromUtf8(c.message));
    EXPECT_FALSE(dlg.errorAt(0).contains('<')) << "the file's text is never shown";
    EXPECT_EQ(count("select count(*) from curs"), curs);
    EXPECT_EQ(count("select count(*) from curs_bnr_publicat"), publicat);
    EXPECT_EQ(!server.requests.isEmpty(), c.asksTheBank);
}

INSTANTIATE_TEST_SUITE_P(
    Curs, ImportFailure,
    ::testing::Values(
        FailureCase{"EmptyDate", [](FakeBnrServer&, TfrmMoneda& w) { w.setDataCurs(QDate()); },
                    "Data curs trebuie completata.", false},
        FailureCase{"NotFound", [](FakeBnrServer& s, TfrmMoneda&) { s.files.clear(); },
                    "Fisierul /nbrfxrates.xml nu exista pe serverul BNR.", true},
        FailureCase{"ServerError", [](FakeBnrServer& s, TfrmMoneda&) { s.status = 502; },
                    "Serverul BNR a raspuns cu eroarea HTTP 502.", true},
        FailureCase{"SlowServer",
                    [](FakeBnrServer& s, TfrmMoneda& w) {
                        s.silent = true;
                        // long enough for the TLS handshake on a loaded machine
                        w.bnrClient().setTimeoutMs(3000);
                    },
                    "Serverul BNR nu a raspuns in 3 secunde.", true},
        FailureCase{
            "TruncatedFile",
            [](FakeBnrServer& s, TfrmMoneda&) { s.files["/nbrfxrates.xml"] = s.files["/nbrfxrates.xml"].left(400); },
            "Fisierul primit de la BNR nu este un fisier de curs valutar valid (XML incomplet sau eronat).", true},
        FailureCase{"DateWithoutRates",
                    [](FakeBnrServer& s, TfrmMoneda& w) {
                        w.setDataCurs(QDate(2026, 6, 10));
                        s.files["/files/xml/years/nbrfxrates2026.xml"] = fixture("yearly_2025.xml");
                    },
                    "Pentru 10.06.2026 nu exista curs valutar BNR.", true},
        FailureCase{"NoListedCurrency",
                    [](FakeBnrServer& s, TfrmMoneda&) {
                        s.files["/files/xml/years/nbrfxrates2026.xml"] =
                            "<DataSet><Body><Cube date=\"2026-12-02\"><Rate currency=\"XAU\">561.2</Rate>"
                            "<Rate currency=\"XDR\">5.9</Rate></Cube></Body></DataSet>";
                    },
                    "Fisierul BNR nu contine cursuri pentru monedele din lista pentru data 02.12.2026.", true}),
    [](const ::testing::TestParamInfo<FailureCase>& i) { return std::string(i.param.name); });

// The bank's files say which day their rates are for; a day without a
// publication of its own (a holiday, or today before the bank publishes)
// gets no rates, and the operator is told which is the latest day published.
TEST_F(MonedaCursTest, RatesAreStoredOnlyUnderTheDayTheyWerePublishedFor) {
    TfrmMoneda& w = window();
    w.showForm();
    const long long curs = count("select count(*) from curs");
    const long long publicat = count("select count(*) from curs_bnr_publicat");
    const long long underYesterday = count("select count(*) from curs where data_curs = current_date - 1");

    // 1 December is a holiday after St Andrew's: the latest file is Friday 27 November's
    w.setDataCurs(QDate(2026, 12, 1));
    press(w, "btnPreluareCursBNR");
    EXPECT_EQ(dlg.errors, QStringList{"Pentru 01.12.2026 nu exista curs valutar BNR (ultimul curs publicat inainte "
                                      "este cel din 27.11.2026)."});
    EXPECT_EQ(dlg.messages, dlg.errors) << "no success message";

    // today, before the bank has published: the daily file still holds the
    // day before (by the server's clock)
    dlg.errors.clear();
    dlg.messages.clear();
    const QDate today = db().exec("select current_date").value(0, 0).asDate();
    const QDate yesterday = today.addDays(-1);
    server.files["/nbrfxrates.xml"] =
        fixture("daily_2026_12_11.xml").replace("2026-12-11", yesterday.toString(Qt::ISODate).toLatin1());
    w.setDataCurs(today);
    press(w, "btnPreluareCursBNR");
    EXPECT_EQ(dlg.errors,
              QStringList{"BNR nu a publicat inca cursul valutar pentru " + today.toString("dd.MM.yyyy") +
                          " (ultimul curs publicat este cel din " + yesterday.toString("dd.MM.yyyy") + ")."});
    EXPECT_EQ(dlg.messages, dlg.errors) << "no success message";
    EXPECT_EQ(count("select count(*) from curs"), curs);
    EXPECT_EQ(count("select count(*) from curs_bnr_publicat"), publicat);

    // once published, today's file gives today's rates
    dlg.errors.clear();
    dlg.messages.clear();
    server.files["/nbrfxrates.xml"] =
        fixture("daily_2026_12_11.xml").replace("2026-12-11", today.toString(Qt::ISODate).toLatin1());
    press(w, "btnPreluareCursBNR");
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
    EXPECT_EQ(dlg.messages,
              QStringList{"S-au actualizat cursurile valutare pentru data " + today.toString("dd.MM.yyyy")});
    EXPECT_EQ(rates(today).value("EUR"), "5.0983");
    EXPECT_EQ(count("select count(*) from curs where data_curs = current_date - 1"), underYesterday)
        << "yesterday's rates are never written under another day";
}

// the message of the "AfterTomorrow" case depends on the day the test runs
TEST_F(MonedaCursTest, DatesBeyondTomorrowAreRefusedWithoutAskingTheBank) {
    TfrmMoneda& w = window();
    w.showForm();
    const QDate d = QDate::currentDate().addDays(3);
    w.setDataCurs(d);
    press(w, "btnPreluareCursBNR");
    EXPECT_EQ(dlg.errors, QStringList{"Pentru " + d.toString("dd.MM.yyyy") + " nu exista curs valutar BNR."});
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(MonedaCursTest, HiddenCommandStoresThePreviousBankingDaysFile) {
    server.files.clear();
    server.files["/files/xml/curs_2026_12_11.xml"] = fixture("daily_2026_12_11.xml");
    TfrmMoneda& w = window();
    w.showForm();
    // a Monday: no file for Sunday nor Saturday, Friday's rates are valid on Monday
    w.setDataCurs(QDate(2026, 12, 14));
    if (QDate::currentDate() < QDate(2026, 12, 13)) GTEST_SKIP() << "the workstation's clock is before the fixture";
    press(w, "btnPreluareCursBNROld");
    EXPECT_EQ(dlg.messages, QStringList{"S-au actualizat cursurile valutare pentru data 14.12.2026"});
    EXPECT_EQ(server.requests.size(), 3);
    const QMap<QString, QString> expected = {{"EUR", "5.0983"}, {"USD", "4.3647"},   {"GBP", "5.8463"},
                                             {"CHF", "5.4543"}, {"HUF", "0.013317"}, {"JPY", "0.028978"}};
    EXPECT_EQ(rates(QDate(2026, 12, 14)), expected);
    EXPECT_EQ(
        count(
            "select count(*) from curs_bnr_publicat where data_curs = '2026-12-14' and data_publicare = '2026-12-11'"),
        7);

    // the day after tomorrow by the server's clock: told, no request
    dlg.messages.clear();
    server.requests.clear();
    const QDate later = db().exec("select current_date + 2").value(0, 0).asDate();
    w.setDataCurs(later);
    press(w, "btnPreluareCursBNROld");
    EXPECT_EQ(dlg.messages, QStringList{"Pentru " + later.toString("dd.MM.yyyy") + " nu exista curs valutar BNR."});
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(MonedaCursTest, DatabaseParsesFilesAndRefusesOthersWholly) {
    // a holiday: the latest day of the file not after it
    const Result r = db().exec("select o_preluare_curs_bnr_valabil_in_data(:x, '2026-12-01')",
                               Params().set("x", Value(QString::fromUtf8(fixture("yearly_2026.xml")))));
    EXPECT_EQ(r.value(0, 0).asInt(), 6);
    EXPECT_EQ(rates(QDate(2026, 12, 1)).value("HUF"), "0.013261");
    EXPECT_EQ(db().exec("select curs_bnr = 0.013261 from curs where data_curs = '2026-12-01' and moneda = 'HUF'")
                  .value(0, 0)
                  .asBool(),
              true);

    const long long before = count("select count(*) from curs");
    for (const char* bad :
         {"<DataSet><Body><Cube date=\"2026-12-02\"><Rate currency=\"EUR\">5.1</Rate>",
          "<html><body>maintenance</body></html>",
          "<DataSet><Body><Cube date=\"2026-12-20\"><Rate currency=\"EUR\">5.1</Rate></Cube></Body></DataSet>"}) {
        EXPECT_THROW(db().exec("select o_preluare_curs_bnr_valabil_in_data(:x, '2026-12-02')",
                               Params().set("x", Value(QString::fromLatin1(bad)))),
                     DbError)
            << bad;
    }
    // a rate or multiplier that is not a number is named, in the operator's text
    struct BadRate {
        const char* file;
        const char* text;
    };
    for (const BadRate& b :
         {BadRate{"<DataSet><Body><Cube date=\"2026-12-02\"><Rate currency=\"EUR\">5.1</Rate>"
                  "<Rate currency=\"usd\">4,6x</Rate></Cube></Body></DataSet>",
                  "Cursul monedei USD din 02.12.2026 nu este un numar valid: \"4,6x\"."},
          BadRate{"<DataSet><Body><Cube date=\"2026-12-02\"><Rate currency=\"HUF\" multiplier=\"o suta\">1.3"
                  "</Rate></Cube></Body></DataSet>",
                  "Multiplicatorul monedei HUF din 02.12.2026 nu este un numar valid: \"o suta\"."}}) {
        try {
            db().exec("select o_preluare_curs_bnr_valabil_in_data(:x, '2026-12-02')",
                      Params().set("x", Value(QString::fromLatin1(b.file))));
            ADD_FAILURE() << b.file;
        } catch (const DbError& e) {
            EXPECT_EQ(e.sqlState(), "QR001");
            EXPECT_EQ(e.message(), b.text);
        }
    }
    EXPECT_EQ(count("select count(*) from curs"), before);
    // o_curs_bnr returns what was published, by valid date
    EXPECT_EQ(count("select count(*) from o_curs_bnr() where data_curs = '2026-12-01'"), 7);
}

TEST_F(MonedaCursTest, StoringIsOneTransaction) {
    // a currency of the list with a refused rate makes the whole day fail
    CursBnrZi zi{QDate(2026, 12, 2), {}};
    zi.rates.append(CursBnrRate{"EUR", Decimal::parse("5.09"), 1, Decimal::parse("5.09")});
    zi.rates.append(CursBnrRate{"USD", Decimal::parse("0"), 1, Decimal::parse("0")});
    const long long before = count("select count(*) from curs") + count("select count(*) from curs_bnr_publicat");
    EXPECT_THROW(storeCursBnr(db(), QDate(2026, 12, 2), zi), DbError);
    EXPECT_EQ(count("select count(*) from curs") + count("select count(*) from curs_bnr_publicat"), before);
    zi.rates.removeLast();
    EXPECT_EQ(storeCursBnr(db(), QDate(2026, 12, 2), zi), 1);
    EXPECT_EQ(rates(QDate(2026, 12, 2)).value("EUR"), "5.09");
}

} // namespace
