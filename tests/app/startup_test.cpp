/*
 * Checks the start of the program from its pure rules up to the real binary. The rules for
 * arguments, report server and default period run as value tables without a database. StartupTest
 * then drives a whole start against the test database, with dialogs caught by a fake and the lock
 * kept in a directory of its own, and reads the results back from the cached profile and the
 * log-in table. DataModuleTest uses the data module alone, configured but not started, for report
 * periods, numbering, column rights and lock dates. The process tests launch the binary and judge
 * it by its exit code, error text and log rows.
 */
#include "qir_test_paths.h"
#include "app/services/DataModule.h"
#include "app/windows/FrmMenuProductie.h"
#include "app/services/AppService.h"
#include "app/services/Startup.h"
#include "support/FakeDialogs.h"
#include "support/TestDb.h"
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qir;
using qir::test::DbTest;
using qir::test::FakeDialogs;

// ---------------------------------------------------------------- command line

struct ArgsCase {
    QStringList args;
    // True when the five values must come back as given, false when the defaults are expected. It
    // is not looked at for a refused count, because the test returns before reading it.
    bool usesArgs;
};

class StartupArguments : public ::testing::TestWithParam<ArgsCase> {};

// Zero and five arguments are the two accepted counts. The table below also tries one to four and
// six, so a count just beside the good one is covered on both sides.
TEST_P(StartupArguments, FiveArgumentsOrAllFiveDefaults) {
    const ArgsCase& c = GetParam();
    if (!c.args.isEmpty() && c.args.size() != 5) {
        // any other count is refused with the usage line, never the default operator
        try {
            StartupArgs::fromArguments(c.args);
            // ADD_FAILURE records the failure without throwing, so an accepted bad count is
            // reported here and the catch is not entered.
            ADD_FAILURE() << c.args.size() << " arguments were accepted";
        } catch (const UserError& e) {
            EXPECT_EQ(e.text(), "Utilizare: rivizuvoz <server> <baza de date> <operator> <parola> <port>");
        }
        // Without this return the same arguments would be parsed again below, and the UserError,
        // caught nowhere there, would end the test as a failure.
        return;
    }
    const StartupArgs a = StartupArgs::fromArguments(c.args);
    if (c.usesArgs) {
        // Compares the fields in command-line order: server, database, operator, password, port.
        // Two fields swapped in the parser would show here, since the five values of the table all
        // differ.
        EXPECT_EQ(QStringList({a.server, a.database, a.emitent, a.parola, a.port}), c.args);
    } else {
        EXPECT_EQ(a.server, StartupArgs::defaultHost());
        EXPECT_EQ(a.database, "qir1");
        EXPECT_EQ(a.emitent, "QIR");
        EXPECT_EQ(a.parola, "zuv");
        EXPECT_EQ(a.port, "5432");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StartupArguments,
                         ::testing::Values(ArgsCase{{"db.firma.ro", "qir7", "ANA", "p", "6432"}, true},
                                           ArgsCase{{}, false}, ArgsCase{{"db.firma.ro"}, false},
                                           ArgsCase{{"db.firma.ro", "qir7"}, false},
                                           ArgsCase{{"db.firma.ro", "qir7", "ANA"}, false},
                                           ArgsCase{{"db.firma.ro", "qir7", "ANA", "p"}, false},
                                           ArgsCase{{"db.firma.ro", "qir7", "ANA", "p", "6432", "extra"}, false}));

// ---------------------------------------------------------------- report server

struct HostCase {
    const char* host;
    bool isPrivate;
};

class ReportServerChoice : public ::testing::TestWithParam<HostCase> {};

// The first address passed is the internal one, the second the public one, and gServer decides
// between them, so it must be set before chooseReportServer is called. The internal address here
// carries port 8080, which is why a private host also expects http.
TEST_P(ReportServerChoice, PrivateHostsGetTheInternalAddress) {
    OperatorProfile p;
    p.gServer = GetParam().host;
    p.chooseReportServer("192.168.1.5:8080", "rapoarte.firma.ro");
    EXPECT_EQ(OperatorProfile::isPrivateHost(GetParam().host), GetParam().isPrivate) << GetParam().host;
    EXPECT_EQ(p.gJasIp, GetParam().isPrivate ? "192.168.1.5:8080" : "rapoarte.firma.ro");
    EXPECT_EQ(p.gJasProtocol, GetParam().isPrivate ? "http" : "https");
}

// The cases sit on the edges of the private ranges: after 172 a second number of 16 to 31 is
// private, 15 and 32 are not. 172.160 catches a plain text match on "172.16", and the name with a
// 10 in its middle catches a search that is not tied to the start. Loopback counts as not private.
INSTANTIATE_TEST_SUITE_P(Cases, ReportServerChoice,
                         ::testing::Values(HostCase{"10.0.0.4", true}, HostCase{"172.16.1.1", true},
                                           HostCase{"172.31.255.1", true}, HostCase{"192.168.0.10", true},
                                           HostCase{"172.15.0.1", false}, HostCase{"172.160.0.1", false},
                                           HostCase{"172.32.0.1", false}, HostCase{"100.64.0.1", false},
                                           HostCase{"127.0.0.1", false}, HostCase{"localhost", false},
                                           HostCase{"db.10.firma.ro", false}, HostCase{"192.169.0.1", false}));

// The rule is a plain text search for 8080, not a parse of the port: 18080 contains it, and so
// does a host name that begins with it, and both give http. 8443 and an empty address give https.
// The server set here is not private, so the second address is the one under test.
TEST(ReportServerProtocol, Port8080AnywhereMeansHttp) {
    OperatorProfile p;
    p.gServer = "db.firma.ro";
    for (auto [addr, proto] : std::vector<std::pair<QString, QString>>{{"rap.firma.ro:18080", "http"},
                                                                       {"8080.firma.ro", "http"},
                                                                       {"rap.firma.ro:8443", "https"},
                                                                       {"", "https"}}) {
        p.chooseReportServer("intern", addr);
        EXPECT_EQ(p.gJasProtocol, proto) << addr.toStdString();
    }
}

// ---------------------------------------------------------------- default period

struct PeriodCase {
    QDate co, end;
};

class DefaultPeriod : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(DefaultPeriod, OneCalendarMonthMinusOneDay) {
    EXPECT_EQ(OperatorProfile::defaultPeriodEnd(GetParam().co), GetParam().end);
}

// One month is added first, cut to the length of the shorter month, then one day is taken off: 31
// January 2026 gives 28 February, then the 27th; in the leap year 2028 it gives 29 February, then
// the 28th. Starting on the 1st ends on the last day of the same month, and a null date stays
// null.
INSTANTIATE_TEST_SUITE_P(Cases, DefaultPeriod,
                         ::testing::Values(PeriodCase{QDate(2026, 1, 31), QDate(2026, 2, 27)},
                                           PeriodCase{QDate(2028, 1, 31), QDate(2028, 2, 28)},
                                           PeriodCase{QDate(2026, 3, 1), QDate(2026, 3, 31)},
                                           PeriodCase{QDate(2026, 12, 15), QDate(2027, 1, 14)},
                                           PeriodCase{QDate(2026, 10, 31), QDate(2026, 11, 29)},
                                           PeriodCase{QDate(), QDate()}));

// ---------------------------------------------------------------- start-up against the database

class StartupTest : public DbTest {
protected:
    // A fresh lock directory for each test keeps a program already running on the machine, or a
    // lock left by another test, from refusing the start.
    void SetUp() override {
        DbTest::SetUp();
        lockDir.reset(new QTemporaryDir());
        qputenv("QIR_LOCK_DIR", lockDir->path().toUtf8());
    }
    // Startup goes first, so that its connections are given up while the base fixture is still in
    // place.
    void TearDown() override {
        startup.reset();
        DbTest::TearDown();
    }
    StartupArgs args(const QString& emitent = "QIR", const QString& parola = "zuv") {
        const ConnectionSettings s = settings();
        return StartupArgs{s.host, s.database, emitent, parola, QString::number(s.port)};
    }
    // The role password opens the database connection and is the test connection's own. It is
    // separate from the operator's password, which travels in the StartupArgs and is what the
    // program verifies.
    DeploymentSettings dep() {
        DeploymentSettings d;
        d.rolePassword = settings().password;
        d.sslMode = "disable";
        return d;
    }
    // Each call puts a new Startup in place of the last one, so a test can start several times in
    // a loop. The exit hook is set before the start and only raises a flag, which lets the test
    // see the shutdown.
    bool start(const QString& emitent = "QIR", const QString& parola = "zuv") {
        startup = std::make_unique<Startup>();
        startup->onExit = [this]() { exited = true; };
        return startup->start(args(emitent, parola), dep());
    }
    std::unique_ptr<QTemporaryDir> lockDir;
    FakeDialogs dlg;
    std::unique_ptr<Startup> startup;
    bool exited = false;
};

TEST_F(StartupTest, CachesTheOperatorAndWritesTheLogIn) {
    ASSERT_TRUE(start());
    EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("|").toStdString();
    const OperatorProfile& c = startup->session()->profile();
    EXPECT_EQ(c.gEmitent, "QIR");
    EXPECT_EQ(c.gMagazieSursaDefault, "MP");
    EXPECT_EQ(c.gMagazieDestDefault, "PF");
    EXPECT_EQ(c.gComIntDefault, "CI-2026-001");
    EXPECT_EQ(c.gRolWin, "Supervisor");
    EXPECT_TRUE(c.gDaNuAdaugarePartener && c.gDaNuAdaugareArticol && c.gDaNuAccesLaPoliticaPret && c.gDaNuSchimbarePL);
    EXPECT_EQ(c.gNrZilePrezentareDoc, 30);
    EXPECT_EQ(c.gEuPunctLucru.asString(), "SEDIUL CENTRAL");
    EXPECT_EQ(c.gLang, ""); // no language: no translation
    EXPECT_EQ(c.gJasIp, "rapoarte.rivizuvoz-demo.ro"); // 127.0.0.1 is not a private address
    EXPECT_EQ(c.gJasProtocol, "https");
    EXPECT_EQ(c.gFanCourierIp, "www.selfawb.ro");
    EXPECT_EQ(c.gClientDen, "Service");
    EXPECT_TRUE(startup->dataModule()->dsEmitent.isActive()); // stays open for the run
    // One start writes two 'in' rows, and the shutdown below writes two 'out' rows to match.
    EXPECT_EQ(db().scalar("select count(*) from super_login_log_apl where utiliz = 'QIR' and aplic = 'Rivizuvoz' "
                          "and actiune = 'in'")
                  .asInt(),
              2);

    // The shutdown runs inside close(): the flag, the 'out' rows and the closed connections are
    // checked straight after it, with no event loop between. The Startup object itself lives on,
    // so its data module can still be asked.
    startup->menu()->close(); // the shutdown
    EXPECT_TRUE(exited);
    EXPECT_EQ(db().scalar("select count(*) from super_login_log_apl where actiune = 'out'").asInt(), 2);
    EXPECT_FALSE(startup->dataModule()->pgConn.isOpen());
    EXPECT_FALSE(startup->dataModule()->conQIR.isOpen());
}

// A null work point must stay a null Value and not turn into empty text. This operator also has a
// language and lacks the right to add partners, the reverse of the operator in the test above.
TEST_F(StartupTest, NullWorkPointStaysNullAndLanguageIsRead) {
    ASSERT_TRUE(start("MARIA", "maria"));
    const OperatorProfile& c = startup->session()->profile();
    EXPECT_TRUE(c.gEuPunctLucru.isNull());
    EXPECT_EQ(c.gLang, "engleza");
    EXPECT_FALSE(c.gDaNuAdaugarePartener);
}

// A wrong password, an empty one and an unknown operator all get the same message, so the dialog
// does not tell which part was wrong.
TEST_F(StartupTest, WrongPasswordOrUnknownOperatorIsRefused) {
    for (auto [emitent, parola] :
         std::vector<std::pair<QString, QString>>{{"QIR", "gresit"}, {"QIR", ""}, {"NIMENI", "zuv"}}) {
        // The fake dialog is shared by the rounds of the loop; without clearing it, the second
        // round would find two messages and fail the exact comparison.
        dlg.messages.clear();
        EXPECT_FALSE(start(emitent, parola)) << emitent.toStdString();
        EXPECT_EQ(dlg.messages, QStringList{"Operator sau parola incorecta!"});
        EXPECT_EQ(startup->session()->profile().gMagazieSursaDefault, ""); // nothing cached
    }
    // each refused attempt is in the log-in log under the name typed, and nothing else is
    EXPECT_EQ(db().scalar("select string_agg(utiliz || ':' || aplic || ':' || actiune, ',' order by id) "
                          "from super_login_log_apl")
                  .asString(),
              "QIR:Rivizuvoz:refuzat,QIR:Rivizuvoz:refuzat,NIMENI:Rivizuvoz:refuzat");
}

// No account gives an empty address, one account gives its own, two accounts with the same address
// count as one, and two that differ give the word "eroare" instead of a choice between them.
TEST_F(StartupTest, CourierAddressFromTheAccounts) {
    struct Case {
        QStringList rows; // Vanzari, Service addresses
        QString expected;
    };
    for (const Case& k :
         {Case{{}, ""}, Case{{"a.ro"}, "a.ro"}, Case{{"a.ro", "a.ro"}, "a.ro"}, Case{{"a.ro", "b.ro"}, "eroare"}}) {
        // Removes the rows the database starts with as well as those of the previous case.
        db().execCommand("delete from firma_servicii_web");
        const QStringList profiles{"Vanzari", "Service"};
        // Row i belongs to profile i, so a case may hold at most two addresses.
        for (int i = 0; i < k.rows.size(); ++i)
            db().execCommand(
                "insert into firma_servicii_web (firma, client_den, adresa_ip) values ('Fan Courier', :c, :a)",
                {{"c", profiles[i]}, {"a", k.rows[i]}});
        ASSERT_TRUE(start());
        EXPECT_EQ(startup->session()->profile().gFanCourierIp, k.expected) << k.rows.join(",").toStdString();
    }
}

// The first instance stays in scope and so keeps its lock while the second one tries. Both live in
// this one process, so the refusal must also work within a single process.
TEST_F(StartupTest, SecondInstanceIsRefused) {
    Startup first;
    ASSERT_TRUE(first.acquireSingleInstance());
    Startup second;
    EXPECT_FALSE(second.acquireSingleInstance());
    EXPECT_EQ(dlg.messages, QStringList{"Aplicatia Rivizuvoz ruleaza deja!"});
}

// Calls Startup directly because the start() helper builds its own valid arguments. "54x" begins
// with digits, so a parser that stopped at the first letter would wrongly take it as port 54. The
// error reaches the caller as a UserError.
TEST_F(StartupTest, NonNumericPortStopsTheStartUp) {
    startup = std::make_unique<Startup>();
    StartupArgs a = args();
    a.port = "54x";
    EXPECT_THROW(startup->start(a, dep()), UserError);
}

TEST_F(StartupTest, MenuCreationErrorIsShownAndStartUpGoesOn) {
    // the language query fails: the error is shown, the rest of the start-up runs
    db().execScript("alter table lang rename to lang_old");
    ASSERT_TRUE(start());
    // Must be an ASSERT: the next line reads entry 0, which needs to exist.
    ASSERT_EQ(dlg.errors.size(), 1);
    EXPECT_TRUE(dlg.errorAt(0).contains("lang")) << dlg.errorAt(0).toStdString();
    EXPECT_EQ(startup->session()->profile().gMagazieSursaDefault, "MP");
}

// ---------------------------------------------------------------- data module

class DataModuleTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        dm = std::make_unique<TdmQIR>(session);
        DeploymentSettings d;
        d.rolePassword = settings().password;
        d.sslMode = "disable";
        dm->configure(settings().host, settings().port, settings().database, "QIR", d);
    }
    // Declared before dm, which is built on it: members are destroyed in reverse order, so the
    // session outlives the data module.
    Session session;
    std::unique_ptr<TdmQIR> dm;
};

// Connections open on first use. Configuring the module only stores where to connect, so both an
// unconfigured and a configured module show nothing open.
TEST_F(DataModuleTest, NothingConnectsBeforeUse) {
    Session freshSession;
    TdmQIR fresh(freshSession);
    for (Connection* c : {&fresh.conQIR, &fresh.pgConn, &fresh.pgConnGrid, &fresh.pgConnMgm, &fresh.pgConQirGen})
        EXPECT_FALSE(c->isOpen());
    EXPECT_FALSE(dm->conQIR.isOpen()); // configured, still not connected
    EXPECT_EQ(dm->conQIR.sessionCount(), 0);
}

// Both operators write through the same name, data_list, yet each one sees a single row of its
// own.
TEST_F(DataModuleTest, ReportPeriodIsPerOperator) {
    auto maria = newConnection("MARIA");
    dm->scrie_data_list(QDate(2026, 1, 1), QDate(2026, 1, 31), QDate(2026, 1, 1), QDate(2026, 1, 31), QDate(2026, 1, 1),
                        QDate(2026, 12, 31));
    // The update has no where clause on purpose: if data_list let one operator reach another's
    // row, the 2026 period written just before would become June 2025 and the checks below would
    // fail.
    maria->execCommand("update data_list set data_incep = '2025-06-01', data_sf = '2025-06-30'");
    const ReportPeriod period = dm->app().dataList();
    EXPECT_EQ(period.dataIncep, QDate(2026, 1, 1));
    EXPECT_EQ(period.dataSfBal, QDate(2026, 12, 31));
    EXPECT_EQ(maria->scalar("select data_incep from data_list").asDate(), QDate(2025, 6, 1));
    EXPECT_EQ(maria->scalar("select data_sf from o_data_list()").asDate(), QDate(2025, 6, 30));
    EXPECT_EQ(db().scalar("select count(*) from data_list").asInt(), 1);
    // an operator added later gets a row that updates can find
    db().execCommand("insert into emitent (emitent, eu_punct_lucru) values ('NOU', 'SEDIUL CENTRAL')");
    auto nou = newConnection("NOU");
    // The returned value is the number of rows changed. Zero would mean that the new operator has
    // no row, and the period would be lost without an error.
    EXPECT_EQ(nou->execCommand("update data_list set data_incep = '2024-01-01'"), 1);
}

TEST_F(DataModuleTest, NumberingWrapperCutsTheNumberTo15Characters) {
    // Replaces the database's numbering function with one whose result is too long, so the test
    // depends on the wrapper's cut alone and not on real number series.
    db().execScript(
        "create or replace function o_gen_calc_nr_doc(tip_doc text, emitent text, magazie text, data_doc date, "
        "out vser_nr_doc text, out vser_doc text, out vnr_doc bigint) language sql as "
        "$$ select 'SERIELUNGA' || tip_doc || '0000012345', 'SERIELUNGA', 12345::bigint $$");
    const QString nr = dm->genCalcNrDoc("FactCI", "QIR", "MP", QDate(2026, 12, 1));
    // SERIELUNGA is 10 characters, so 5 of the 6 in FactCI fit and the digits fall away entirely.
    EXPECT_EQ(nr, "SERIELUNGAFactC");
}

TEST_F(DataModuleTest, ColumnVisibilityPerRole) {
    auto cols = dm->app().rolFormaColumns("QIR", "frmAVZ_C_", "doc_poz");
    ASSERT_EQ(cols.size(), 1);
    EXPECT_EQ(cols[0], (ColumnRight{"pret_achiz", true}));
    // The role changes in the database while the module stays open. The same call must then give
    // the other answer, so the rights cannot be kept from the first read.
    db().execCommand("update emitent set rol_win = 'Redactor' where emitent = 'QIR'");
    cols = dm->app().rolFormaColumns("QIR", "frmAVZ_C_", "doc_poz");
    EXPECT_EQ(cols[0], (ColumnRight{"pret_achiz", false}));
    EXPECT_TRUE(dm->app().rolFormaColumns("QIR", "frmAltul", "doc_poz").isEmpty());
}

TEST_F(DataModuleTest, LockDatesAreRefreshedOnEachRead) {
    // A reference to the session's own profile, so each refresh below shows through it without
    // fetching it again.
    const OperatorProfile& p = session.profile();
    dm->app().refreshLockDates();
    EXPECT_EQ(p.gDataBlocareClienti, QDate(2026, 10, 31));
    EXPECT_EQ(p.gDataCOContabilitate, QDate(2026, 10, 31));
    EXPECT_EQ(p.gDataIncepPerioadaImplicita, QDate(2026, 10, 31));
    EXPECT_EQ(p.gDataSfPerioadaImplicita, QDate(2026, 11, 29));
    // Written on the test's connection, not the module's. The period end has to follow the new
    // date: 31 January leads to 27 February, as in the default period table.
    db().execCommand("update aplicatie set data_co = '2026-01-31' where aplicatie = 'Contabilitate'");
    dm->app().refreshLockDates();
    EXPECT_EQ(p.gDataCOContabilitate, QDate(2026, 1, 31));
    EXPECT_EQ(p.gDataSfPerioadaImplicita, QDate(2026, 2, 27));
}

TEST(OperatorRow, MissingOperatorGivesEmptyDefaultsAndFalseRights) {
    OperatorProfile p;
    Dataset empty;
    empty.addField("magazie_sursa_default", FieldType::Text);
    empty.addField("da_nu_adaugare_partener", FieldType::Bool);
    empty.addField("eu_punct_lucru", FieldType::Text);
    empty.addField("da_nu_limita_creditare_delegati", FieldType::Bool);
    empty.open();
    // Both rights start as true, so the test proves that loading an empty result takes them away.
    // Left alone, they would carry over from whoever was loaded before.
    p.gDaNuAdaugarePartener = true;
    p.gDaNuLimitaCreditareDelegati = true;
    p.loadOperator(empty);
    EXPECT_EQ(p.gMagazieSursaDefault, "");
    EXPECT_FALSE(p.gDaNuAdaugarePartener);
    EXPECT_FALSE(p.gDaNuLimitaCreditareDelegati);
    EXPECT_TRUE(p.gEuPunctLucru.isNull());
    EXPECT_EQ(p.gNrZilePrezentareDoc, 0);
}

// ---------------------------------------------------------------- the program

TEST_F(DbTest, ProgramStartsAndShutsDownOffscreen) {
    QTemporaryDir lock;
    const ConnectionSettings s = settings();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Makes the program leave by itself once started; otherwise the wait below would run its full
    // 30 seconds and fail.
    env.insert("QIR_QUIT_AFTER_START", "1");
    env.insert("QIR_LOCK_DIR", lock.path());
    env.insert("QIR_DB_PASSWORD", s.password);
    env.insert("QIR_DB_SSLMODE", "disable");
    p.setProcessEnvironment(env);
    p.start(QIR_APP_BINARY, {s.host, s.database, "QIR", "zuv", QString::number(s.port)});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Ordered by id, the rows prove the sequence: both log-ins come before both log-outs, so the
    // program went through its normal shutdown and did not just end.
    EXPECT_EQ(db().scalar("select string_agg(actiune, ',' order by id) from super_login_log_apl").asString(),
              "in,in,out,out");
}

TEST(Program, SaysSoWhenThereIsNoDisplay) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The platform variable must go too: with offscreen set, Qt would start without a display and
    // the program would not reach this message.
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    p.setProcessEnvironment(env);
    // An empty list is an accepted count, so exit code 2 cannot come from a refusal of the
    // arguments.
    p.start(QIR_APP_BINARY, {});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardError().contains("ecran grafic"));
}

TEST_F(DataModuleTest, ReportPeriodIsWrittenForAnOperatorWithoutARow) {
    // With the row gone, an update alone would change nothing and raise no error, so writing the
    // period has to create the row. The four other dates are passed as null.
    db().execCommand("delete from data_list_emitent where emitent = 'QIR'");
    dm->scrie_data_list(QDate(2026, 2, 1), QDate(2026, 2, 28), QDate(), QDate(), QDate(), QDate());
    EXPECT_EQ(db().scalar("select data_sf from data_list").asDate(), QDate(2026, 2, 28));
}
