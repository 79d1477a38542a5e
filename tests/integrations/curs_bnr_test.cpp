// The central bank's rate files: the parser (exact rates per unit, several
// days, stepping back over weekends and holidays, files that are not of the
// schema) and the HTTPS client against a fake server on 127.0.0.1.
#include "qir_paths.h"
#include "integrations/CursBnr.h"
#include "support/FakeBnrServer.h"
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace qir;
using qir::test::FakeBnrServer;

namespace {

// Reads a rate file from the source tree by its full path, so the result does not depend on the
// directory the tests run in. A file that cannot be opened marks the test as failed but does not
// stop it: the caller goes on with an empty array, which the parser refuses as BadFile.
QByteArray fixture(const char* name) {
    QFile f(QStringLiteral(QIR_SOURCE_DIR "/tests/integrations/bnr/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing fixture " << name;
        return {};
    }
    return f.readAll();
}

// Expected values are parsed from text, so they never pass through a double and can be compared
// for exact equality.
Decimal dec(const char* s) { return Decimal::parse(QString::fromLatin1(s)); }

// The pointer leads into z's own list, so z must outlive it and stay unchanged. It is nullptr when
// the day has no such currency; a caller that dereferences it at once needs a currency that the
// fixture holds.
const CursBnrRate* rateOf(const CursBnrZi& z, const char* moneda) {
    for (const CursBnrRate& r : z.rates)
        if (r.moneda == QLatin1String(moneda)) return &r;
    return nullptr;
}

// ---------------------------------------------------------------- parser

TEST(CursBnrParser, DailyFileGivesExactRatesPerUnit) {
    const QList<CursBnrZi> days = parseCursBnr(fixture("daily_2026_12_11.xml"));
    // Fatal on purpose, as the lines below index days[0] and would read past an empty list.
    ASSERT_EQ(days.size(), 1);
    EXPECT_EQ(days[0].data, QDate(2026, 12, 11));
    EXPECT_EQ(days[0].rates.size(), 7);
    struct Case {
        const char* moneda;
        int mult;
        const char* valoare;
        const char* curs;
    };
    // HUF and JPY are quoted per 100 units, so curs is valoare divided by the multiplier: 2.8978 /
    // 100 = 0.028978. EUR and XAU have multiplier 1 and keep their digits. The rate is compared as
    // text, which also pins the number of decimals shown.
    for (const Case& c : {Case{"EUR", 1, "5.0983", "5.0983"}, Case{"HUF", 100, "1.3317", "0.013317"},
                          Case{"JPY", 100, "2.8978", "0.028978"}, Case{"XAU", 1, "569.0334", "569.0334"}}) {
        const CursBnrRate* r = rateOf(days[0], c.moneda);
        ASSERT_TRUE(r) << c.moneda;
        EXPECT_EQ(r->multiplicator, c.mult) << c.moneda;
        EXPECT_EQ(r->valoare, dec(c.valoare)) << c.moneda;
        // exact, not a double: 1.3317 / 100 is 0.013317 to the last digit
        EXPECT_EQ(r->curs.toString(), QString::fromLatin1(c.curs)) << c.moneda;
    }
}

TEST(CursBnrParser, MultiplierArithmeticIsExactForEveryPower) {
    struct Case {
        const char* value;
        int mult;
        const char* perUnit;
    };
    // The quotient may need more decimals than the quoted value: 4.1234 / 1000 needs seven,
    // 0.0041234, and 0.0001 / 100 needs six, 0.000001. Rounding to the four decimals of the input
    // would lose them, and the multiplication back at the end of the loop would show it.
    for (const Case& c : {Case{"1.3317", 100, "0.013317"}, Case{"4.1234", 1000, "0.0041234"}, Case{"7", 10, "0.7"},
                          Case{"0.0001", 100, "0.000001"}, Case{"12.5000", 1, "12.5000"}}) {
        // The smallest document the parser takes: no namespace and no header, just a dated Cube
        // with one Rate.
        const QByteArray xml =
            QByteArray("<DataSet><Body><Cube date=\"2026-03-05\"><Rate currency=\"ABC\" multiplier=\"") +
            QByteArray::number(c.mult) + "\">" + c.value + "</Rate></Cube></Body></DataSet>";
        const QList<CursBnrZi> d = parseCursBnr(xml);
        ASSERT_EQ(d.size(), 1);
        EXPECT_EQ(d[0].rates[0].curs, dec(c.perUnit)) << c.value << "/" << c.mult;
        // value = per unit x multiplier, with nothing lost
        EXPECT_EQ(d[0].rates[0].curs * Decimal(c.mult), dec(c.value));
    }
}

TEST(CursBnrParser, YearlyFileHoldsEveryDayInOrder) {
    const QList<CursBnrZi> days = parseCursBnr(fixture("yearly_2026.xml"));
    // From Thursday 26 November to Friday 11 December there are twelve weekdays; 30 November and 1
    // December are holidays without rates, which leaves ten.
    ASSERT_EQ(days.size(), 10);
    EXPECT_EQ(days.first().data, QDate(2026, 11, 26));
    EXPECT_EQ(days.last().data, QDate(2026, 12, 11));
    // Strictly less, so a day listed twice would fail here as well as one out of order.
    for (int i = 1; i < days.size(); ++i) EXPECT_LT(days[i - 1].data, days[i].data);
    // days[1] is 27 November, the day whose rates also hold for the holiday of 1 December.
    EXPECT_EQ(rateOf(days[1], "EUR")->curs, dec("5.0927"));
}

TEST(CursBnrParser, RatesInForceStepBackOverWeekendsAndHolidays) {
    const QList<CursBnrZi> days = parseCursBnr(fixture("yearly_2026.xml"));
    // An expected date left as {} is an invalid QDate and means that no rates may be found.
    struct Case {
        QDate valid;
        QDate expected;
    };
    // The search goes back at most seven days from the wanted date. From 18 December, 11 December
    // is exactly seven days back and is found; from 19 December it is eight and is not.
    for (const Case& c : {Case{{2026, 12, 10}, {2026, 12, 10}}, // a weekday: its own rates
                          Case{{2026, 12, 12}, {2026, 12, 11}}, // Saturday: Friday's
                          Case{{2026, 12, 14}, {2026, 12, 11}}, // Monday before publication: Friday's
                          Case{{2026, 12, 1}, {2026, 11, 27}}, // 1 December, after St Andrew's: Friday 27 November
                          Case{{2026, 12, 18}, {2026, 12, 11}}, // seven days back is still found
                          Case{{2026, 12, 19}, {}}, // eight days: nothing
                          Case{{2026, 11, 25}, {}}}) { // before the file's first day
        const auto z = cursValabil(days, c.valid);
        if (c.expected.isValid()) {
            ASSERT_TRUE(z) << c.valid.toString(Qt::ISODate).toStdString();
            EXPECT_EQ(z->data, c.expected) << c.valid.toString(Qt::ISODate).toStdString();
        } else {
            EXPECT_FALSE(z) << c.valid.toString(Qt::ISODate).toStdString();
        }
    }
}

TEST(CursBnrParser, FilesNotOfTheSchemaAreRefusedWithoutShowingTheirText) {
    const QByteArray daily = fixture("daily_2026_12_11.xml");
    struct Case {
        const char* what;
        QByteArray xml;
    };
    // The hand-written files are small so that each is refused for one reason. 30 February has the
    // right form but is no calendar date. The day given twice carries two different rates, 5.1 and
    // 5.2, so taking either would be a guess.
    const Case cases[] = {
        {"truncated", daily.left(daily.size() / 2)},
        {"empty", QByteArray()},
        {"html page", "<html><body><h1>Mentenanta</h1></body></html>"},
        {"not xml", "EUR;5.0983\nUSD;4.3647\n"},
        {"cube without date", "<DataSet><Body><Cube><Rate currency=\"EUR\">5.1</Rate></Cube></Body></DataSet>"},
        {"bad date",
         "<DataSet><Body><Cube date=\"2026-02-30\"><Rate currency=\"EUR\">5.1</Rate></Cube></Body></DataSet>"},
        {"value not a number",
         "<DataSet><Body><Cube date=\"2026-03-05\"><Rate currency=\"EUR\">cinci</Rate></Cube></Body></DataSet>"},
        {"negative value",
         "<DataSet><Body><Cube date=\"2026-03-05\"><Rate currency=\"EUR\">-5.1</Rate></Cube></Body></DataSet>"},
        {"zero multiplier", "<DataSet><Body><Cube date=\"2026-03-05\"><Rate currency=\"HUF\" "
                            "multiplier=\"0\">1.3</Rate></Cube></Body></DataSet>"},
        {"currency missing", "<DataSet><Body><Cube date=\"2026-03-05\"><Rate>5.1</Rate></Cube></Body></DataSet>"},
        {"day twice", "<DataSet><Body><Cube date=\"2026-03-05\"><Rate currency=\"EUR\">5.1</Rate></Cube>"
                      "<Cube date=\"2026-03-05\"><Rate currency=\"EUR\">5.2</Rate></Cube></Body></DataSet>"},
    };
    for (const Case& c : cases) {
        try {
            parseCursBnr(c.xml);
            // Reached only when the parser did not throw. The failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const CursBnrError& e) {
            EXPECT_EQ(e.kind(), CursBnrError::Kind::BadFile) << c.what;
            EXPECT_TRUE(e.text().startsWith("Fisierul primit de la BNR nu este un fisier de curs valutar valid"))
                << c.what << ": " << e.text().toStdString();
            // An angle bracket in the message would mean that markup from the received file had
            // been copied into it.
            EXPECT_FALSE(e.text().contains('<')) << c.what << ": the file's text is shown";
        }
    }
}

TEST(CursBnrParser, FileWithoutDaysHasNoRates) {
    // A well-formed file without a Cube is not an error: it gives an empty list, and the search in
    // an empty list finds nothing. The namespace declared here is accepted just as its absence is
    // in the tests above.
    const auto days =
        parseCursBnr("<DataSet xmlns=\"http://www.bnr.ro/xsd\"><Header/><Body><Subject>x</Subject></Body></DataSet>");
    EXPECT_TRUE(days.isEmpty());
    EXPECT_FALSE(cursValabil(days, QDate(2026, 12, 11)));
}

TEST(CursBnrParser, DayPathsUsePlainNumbers) {
    // Month and day carry no leading zero: 5 March gives 2024_3_5, not 2024_03_05. A padded name
    // would ask the server for another path.
    EXPECT_EQ(BnrClient::dayPath(QDate(2024, 3, 5)), "/files/xml/curs_2024_3_5.xml");
    EXPECT_EQ(BnrClient::dayPath(QDate(2026, 12, 11)), "/files/xml/curs_2026_12_11.xml");
    EXPECT_EQ(BnrClient::yearlyPath(2026), "/files/xml/years/nbrfxrates2026.xml");
}

// ---------------------------------------------------------------- client

class BnrClientTest : public ::testing::Test {
protected:
    // Googletest builds a new fixture for each test, so files, request log and settings start
    // fresh. The fake server's certificate has to be added before the first request or the TLS
    // connection is refused. The long time-out keeps a slow machine from failing tests that are
    // not about time.
    void SetUp() override {
        client.setAddress(server.address());
        client.addCaCertificates(FakeBnrServer::trusted());
        client.setTimeoutMs(60000);
    }
    // Runs f and hands back the kind of the CursBnrError it threw, with its message if text is
    // given. When nothing is thrown a kind must still be returned; the recorded failure makes the
    // test fail even if BadFile was the expected one.
    CursBnrError::Kind failure(const std::function<void()>& f, QString* text = nullptr) {
        try {
            f();
        } catch (const CursBnrError& e) {
            if (text) *text = e.text();
            return e.kind();
        }
        ADD_FAILURE() << "no failure";
        return CursBnrError::Kind::BadFile;
    }
    // Declared before the client, so it is constructed first and destroyed last: the client never
    // outlives the server it talks to.
    FakeBnrServer server;
    BnrClient client;
};

TEST_F(BnrClientTest, AddressAndTimeOutComeFromTheSettings) {
    // Cleared first, so that the defaults are tested and not what the shell running the tests has
    // set.
    qunsetenv("QIR_BNR_URL");
    qunsetenv("QIR_BNR_TIMEOUT");
    EXPECT_EQ(BnrClient::configuredAddress(), "https://www.bnr.ro");
    EXPECT_EQ(BnrClient::configuredTimeoutMs(), 30000);
    qputenv("QIR_BNR_URL", server.address().toUtf8());
    qputenv("QIR_BNR_TIMEOUT", "7");
    // The variable holds seconds and the client milliseconds, hence 7 becomes 7000. New clients
    // are made here because the fixture's own was constructed before the variables were set.
    EXPECT_EQ(BnrClient().address(), server.address());
    EXPECT_EQ(BnrClient().timeoutMs(), 7000);
    // The environment belongs to the whole process, so values left behind would reach clients made
    // by later tests.
    qunsetenv("QIR_BNR_URL");
    qunsetenv("QIR_BNR_TIMEOUT");
}

TEST_F(BnrClientTest, DownloadsOverVerifiedTls) {
    server.files["/nbrfxrates.xml"] = fixture("daily_2026_12_11.xml");
    EXPECT_EQ(client.get("/nbrfxrates.xml"), fixture("daily_2026_12_11.xml"));

    // the same server without its certificate trusted: refused, nothing read
    BnrClient untrusting;
    // Address and time-out are as in the fixture, which leaves the missing certificate as the only
    // cause of the failure.
    untrusting.setAddress(server.address());
    untrusting.setTimeoutMs(60000);
    QString text;
    EXPECT_EQ(failure([&] { untrusting.get("/nbrfxrates.xml"); }, &text), CursBnrError::Kind::Network);
    EXPECT_TRUE(text.startsWith("Nu se poate prelua cursul de la BNR")) << text.toStdString();
}

TEST_F(BnrClientTest, EachFailureHasItsOwnMessage) {
    QString text;
    // No file was registered for this path, so the server has nothing to give.
    EXPECT_EQ(failure([&] { client.get("/nbrfxrates.xml"); }, &text), CursBnrError::Kind::NotFound);

    server.status = 503;
    EXPECT_EQ(failure([&] { client.get("/nbrfxrates.xml"); }, &text), CursBnrError::Kind::Http);
    EXPECT_EQ(text, "Serverul BNR a raspuns cu eroarea HTTP 503.");

    server.status = 0;
    server.silent = true;
    // Shorter than a second, yet the message below says 1: the time is rounded up to whole
    // seconds, so it does not read 0.
    client.setTimeoutMs(300);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(failure([&] { client.get("/nbrfxrates.xml"); }, &text), CursBnrError::Kind::Timeout);
    // A loose bound for slow machines, but far below the 60000 ms of SetUp, so it shows that the
    // new time-out was the one applied.
    EXPECT_LT(t.elapsed(), 4000);
    EXPECT_EQ(text, "Serverul BNR nu a raspuns in 1 secunde.");

    // nobody listening
    QTcpServer closed;
    // Port 0 lets the system pick a free port. Its number must be read before close(), after which
    // serverPort() returns 0.
    ASSERT_TRUE(closed.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    const quint16 port = closed.serverPort();
    closed.close();
    client.setAddress(QStringLiteral("https://127.0.0.1:%1").arg(port));
    EXPECT_EQ(failure([&] { client.get("/nbrfxrates.xml"); }), CursBnrError::Kind::Network);

    client.setAddress(QStringLiteral("ftp://127.0.0.1/"));
    EXPECT_EQ(failure([&] { client.get("/nbrfxrates.xml"); }), CursBnrError::Kind::Network);
}

TEST_F(BnrClientTest, RatesOfADayComeFromTheDailyFileWhenItCoversTheDate) {
    server.files["/nbrfxrates.xml"] = fixture("daily_2026_12_11.xml");
    server.files["/files/xml/years/nbrfxrates2026.xml"] = fixture("yearly_2026.xml");
    // Monday 14 December before the day's publication: Friday's rates
    const CursBnrZi z = client.ratesValidOn(QDate(2026, 12, 14));
    EXPECT_EQ(z.data, QDate(2026, 12, 11));
    // The yearly file is on offer too, so the single logged request proves that the daily file was
    // enough.
    EXPECT_EQ(server.requests, QStringList{"/nbrfxrates.xml"});
}

TEST_F(BnrClientTest, OlderDatesComeFromTheYearlyFile) {
    server.files["/nbrfxrates.xml"] = fixture("daily_2026_12_11.xml");
    server.files["/files/xml/years/nbrfxrates2026.xml"] = fixture("yearly_2026.xml");
    server.files["/files/xml/years/nbrfxrates2025.xml"] = fixture("yearly_2025.xml");
    struct Case {
        QDate valid;
        QDate day;
        const char* eur;
    };
    // For 2 January the 2026 file holds no day early enough, so the search has to go on into the
    // file of 2025 and ends at 31 December, two days back.
    for (const Case& c : {Case{{2026, 12, 8}, {2026, 12, 8}, "5.0962"}, // a weekday
                          Case{{2026, 12, 1}, {2026, 11, 27}, "5.0927"}, // a holiday
                          Case{{2026, 1, 2}, {2025, 12, 31}, "5.0913"}}) { // across the new year
        const CursBnrZi z = client.ratesValidOn(c.valid);
        EXPECT_EQ(z.data, c.day);
        EXPECT_EQ(rateOf(z, "EUR")->curs, dec(c.eur));
    }
    // a date without rates in reach (the yearly file stops a week earlier)
    server.files["/files/xml/years/nbrfxrates2026.xml"] = fixture("yearly_2025.xml");
    QString text;
    EXPECT_EQ(failure([&] { client.ratesValidOn(QDate(2026, 6, 10)); }, &text), CursBnrError::Kind::NoRates);
    EXPECT_EQ(text, "Pentru 10.06.2026 nu exista curs valutar BNR.");
}

TEST_F(BnrClientTest, BrokenFilesAndServerErrorsAreNotSteppedOver) {
    // No yearly file is registered, so had the client gone on after the broken daily file, the
    // outcome would be another kind than BadFile.
    server.files["/nbrfxrates.xml"] = fixture("daily_2026_12_11.xml").left(300);
    EXPECT_EQ(failure([&] { client.ratesValidOn(QDate(2026, 12, 11)); }), CursBnrError::Kind::BadFile);
    server.status = 500;
    EXPECT_EQ(failure([&] { client.ratesValidOn(QDate(2026, 12, 11)); }), CursBnrError::Kind::Http);
}

TEST_F(BnrClientTest, PreviousDayFileStepsBackOverDaysWithoutAFile) {
    server.files["/files/xml/curs_2026_12_11.xml"] = fixture("daily_2026_12_11.xml");
    QDate fileDate;
    // Monday: no file for Sunday nor Saturday, Friday's is read
    const QByteArray text = client.previousDayFile(QDate(2026, 12, 14), &fileDate);
    // The text is returned as received, and the date of the file actually found comes back through
    // the second argument.
    EXPECT_EQ(text, fixture("daily_2026_12_11.xml"));
    EXPECT_EQ(fileDate, QDate(2026, 12, 11));
    EXPECT_EQ(server.requests, (QStringList{"/files/xml/curs_2026_12_13.xml", "/files/xml/curs_2026_12_12.xml",
                                            "/files/xml/curs_2026_12_11.xml"}));

    // seven days without a file: told, after exactly seven requests
    server.requests.clear();
    QString msg;
    // The search starts on the day before the given one: from 25 December it asks for the 24th
    // down to the 18th, seven files. The only registered file, of the 11th, lies beyond that.
    EXPECT_EQ(failure([&] { client.previousDayFile(QDate(2026, 12, 25)); }, &msg), CursBnrError::Kind::NoRates);
    EXPECT_EQ(server.requests.size(), 7);
    EXPECT_EQ(server.requests.last(), "/files/xml/curs_2026_12_18.xml");
    EXPECT_EQ(msg, "Pentru 25.12.2026 nu exista curs valutar BNR.");
}

} // namespace
