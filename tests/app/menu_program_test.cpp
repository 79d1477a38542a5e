// The whole program started offscreen against the demo database.
#include "app/windows/FrmMenuProductie.h"
#include "app/services/Startup.h"
#include "core/Window.h"
#include "support/FakeDialogs.h"
#include "support/TestDb.h"
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace qir;

namespace {

// Starts the program in two ways, inside the test process through Startup and as a separate
// executable, and follows it from log-in to log-out. The connection data of the test database is
// split in two: deployment() carries the database role, while arguments() carries the operator's
// own name and password. What the program did is then read from its menu, its profile and the
// log-in table.
class WholeProgram : public test::DbTest {
protected:
    // Runs after the test's local Startup is gone. The caption hook and the forms are global to
    // the process, so they are removed before the database fixture ends.
    void TearDown() override {
        CaptionHook::uninstall();
        destroyAllForms();
        DbTest::TearDown();
    }
    DeploymentSettings deployment() const {
        const ConnectionSettings s = settings();
        DeploymentSettings dep;
        dep.roleUser = s.user;
        dep.rolePassword = s.password;
        dep.sslMode = s.sslMode;
        return dep;
    }
    // The order is fixed, as the arguments are read by position: host, database, operator,
    // password and, as text, the port.
    QStringList arguments(const QString& emitent, const QString& parola) const {
        const ConnectionSettings s = settings();
        return {s.host, s.database, emitent, parola, QString::number(s.port)};
    }
    QStringList topLabels(TfrmMenuProductie* m) const {
        QStringList out;
        for (int i = 0; i < m->tree()->topLevelItemCount(); ++i) out << m->tree()->topLevelItem(i)->text(0);
        return out;
    }
    test::FakeDialogs dlg;
};

TEST_F(WholeProgram, StartsAndBuildsTheOperatorsMenu) {
    Startup startup;
    bool exited = false;
    // Here the shutdown only sets a flag, so the test can go on and look at the log afterwards.
    startup.onExit = [&] { exited = true; };
    ASSERT_TRUE(startup.start(StartupArgs::fromArguments(arguments("QIR", "zuv")), deployment()));
    EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("; ").toStdString();
    TfrmMenuProductie* menu = startup.menu();
    ASSERT_NE(menu, nullptr);
    // The pointer from Startup, the global accessor and the form lookup must all give the one menu
    // instance.
    EXPECT_EQ(menu, frmMenuProductie());
    EXPECT_EQ(menu, existingForm<TfrmMenuProductie>());
    EXPECT_EQ(topLabels(menu),
              (QStringList{"Productie", "Calculatie", "Analize Productie", "Service", "Planuri de munca"}));
    EXPECT_TRUE(CaptionHook::isInstalled());

    // the caption of an activated window gets the database name
    CaptionHook::apply(menu);
    EXPECT_TRUE(menu->windowTitle().startsWith(settings().database.toUpper() + " - "));

    // a click refreshes the lock dates from the demo rows
    menu->tree()->setCurrentItem(menu->tree()->topLevelItem(0));
    ASSERT_TRUE(runGuarded([&] { menu->TreeView1Click(); }));
    EXPECT_EQ(startup.session()->profile().gDataBlocareClienti, QDate(2026, 10, 31));
    // 31 October plus one month is cut to 30 November, less one day gives the 29th.
    EXPECT_EQ(startup.session()->profile().gDataSfPerioadaImplicita, QDate(2026, 11, 29));

    // closing the menu window is the shutdown
    menu->showForm();
    menu->close();
    EXPECT_TRUE(exited);
    // the log-out is recorded (by the client's row and by the log function)
    EXPECT_EQ(db().scalar("select count(*) from super_login_log_apl where utiliz = 'QIR' and actiune = 'out'").asInt(),
              2);
}

TEST_F(WholeProgram, OperatorWithALanguageGetsTheTranslatedMenu) {
    Startup startup;
    startup.onExit = [] {};
    ASSERT_TRUE(startup.start(StartupArgs::fromArguments(arguments("MARIA", "maria")), deployment()));
    EXPECT_EQ(startup.session()->profile().gLang, "engleza");
    // no costing branch for this operator
    EXPECT_EQ(topLabels(startup.menu()), (QStringList{"Production", "Production analyses", "Service", "Work plans"}));
}

TEST_F(WholeProgram, ExecutableStartsOffscreenAndEnds) {
    // The program is expected one directory above the one that holds the test binary.
    const QString exe = QCoreApplication::applicationDirPath() + "/../rivizuvoz";
    ASSERT_TRUE(QFile::exists(exe)) << exe.toStdString();
    // Declared before the process object and so removed after it; the lock files of this run stay
    // apart from those of a program in use.
    QTemporaryDir lockDir;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Makes the program end by itself after starting. Without it the wait below would run into its
    // limit of 60 seconds.
    env.insert("QIR_QUIT_AFTER_START", "1");
    env.insert("QIR_LOCK_DIR", lockDir.path());
    // The executable gets the database role from the environment, where the other tests pass
    // DeploymentSettings.
    env.insert("QIR_DB_ROLE", settings().user);
    env.insert("QIR_DB_PASSWORD", settings().password);
    p.setProcessEnvironment(env);
    p.start(exe, arguments("QIR", "zuv"));
    ASSERT_TRUE(p.waitForStarted(10000));
    if (!p.waitForFinished(60000)) {
        p.kill();
        // Waits for the killed process to be gone, so that its error output is complete when it is
        // read for the message.
        p.waitForFinished();
        FAIL() << "the program did not end: " << p.readAllStandardError().toStdString();
    }
    // Checked first, because the exit code means something only after a normal exit.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // it logged in and out as the operator (two rows per event)
    const Result r = db().exec("select actiune from super_login_log_apl where utiliz = 'QIR' order by id");
    QStringList acts;
    for (int i = 0; i < r.rowCount(); ++i) acts << r.value(i, 0).asString();
    EXPECT_EQ(acts, (QStringList{"in", "in", "out", "out"}));
}

} // namespace
