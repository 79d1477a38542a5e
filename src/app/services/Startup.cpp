#include "app/services/Startup.h"
#include "app/windows/FrmMenuProductie.h"
#include "core/Connection.h"
#include "core/StartupChecks.h"
#include "core/Dialogs.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLockFile>

namespace qir {

QString StartupArgs::defaultHost() {
    // The suite's launcher always passes the host; without arguments the
    // module looks for the database on this machine.
    return QStringLiteral("127.0.0.1");
}

StartupArgs StartupArgs::fromArguments(const QStringList& args) {
    if (!startupArgumentCountAccepted(int(args.size()))) throw UserError(startupUsageLine());
    StartupArgs a;
    if (args.size() == 5) {
        a.server = args[0];
        a.database = args[1];
        a.emitent = args[2];
        a.parola = args[3];
        a.port = args[4];
    } else {
        a.server = defaultHost();
        a.database = QStringLiteral("qir1");
        a.emitent = QStringLiteral("QIR");
        a.parola = QStringLiteral("zuv");
        a.port = QStringLiteral("5432");
    }
    return a;
}

Startup::Startup() = default;

TfrmMenuProductie* Startup::menu() const { return m_menu; }

Startup::~Startup() {
    delete m_menu.data(); // its close handler points at this object
    Form::setSessionForNewWindows(nullptr);
}

bool Startup::acquireSingleInstance() {
    const QString dir = qEnvironmentVariable("QIR_LOCK_DIR", QDir::tempPath());
    m_lock = std::make_unique<QLockFile>(QDir(dir).filePath(singleInstanceLockFileName()));
    m_lock->setStaleLockTime(0); // a lock left by a dead process is taken over
    if (!m_lock->tryLock(0)) {
        dialogs().message(QStringLiteral("Aplicatia Rivizuvoz ruleaza deja!"));
        m_lock.reset();
        return false;
    }
    return true;
}

bool Startup::start(const StartupArgs& a, const DeploymentSettings& dep) {
    m_session = std::make_unique<Session>();
    m_dm = std::make_unique<TdmQIR>(*m_session);
    Form::setSessionForNewWindows(m_session.get());
    OperatorProfile& c = m_session->editProfile();
    c.gServer = a.server;
    c.gBazaDate = a.database;
    c.gEmitent = a.emitent;
    c.gPort = a.port;
    m_session->setOperatorPassword(a.parola);

    bool ok = false;
    const int port = a.port.trimmed().toInt(&ok);
    if (!ok) throw UserError(QStringLiteral("'%1' nu este un numar intreg valid").arg(a.port));
    m_session->configure(a.server, port, a.database, a.emitent, dep);
    AppService& app = m_dm->app();

    // The operator's password is checked against its stored hash before anything else.
    if (!app.verifyOperatorPassword(a.emitent, a.parola)) {
        // the refused attempt stays in the log-in log, under the name typed
        try {
            app.writeLoginLog(a.emitent, QStringLiteral("refuzat"));
        } catch (const DbError&) {
        }
        dialogs().message(QStringLiteral("Operator sau parola incorecta!"), MessageKind::Warning);
        return false;
    }

    // The menu window; an error while it is created is shown and start-up goes on.
    m_menu = &form<TfrmMenuProductie>(); // the single instance, kept until the end
    m_menu->onClose = [this]() { shutdown(); };
    runGuarded([this]() { m_menu->create(); });

    // Fan Courier address of the firm
    c.gFanCourierIp = app.fanCourierIp();

    // the operator's row stays open for the whole run
    app.loadOperator(m_dm->dsEmitent);

    Dataset eu(&m_session->conQIR, AppService::sqlEu());
    eu.open();
    c.chooseReportServer(eu.isEmpty() ? QString() : eu.asString("jas_ip"),
                         eu.isEmpty() ? QString() : eu.asString("jas_ip_ext"));
    app.writeLoginLog(c.gEmitent, QStringLiteral("in"));
    if (!eu.isEmpty()) {
        const QString icon = QDir(iconDirectory).filePath(eu.asString("cod_cci") + QStringLiteral(".ico"));
        if (!eu.asString("cod_cci").isEmpty() && QFile::exists(icon)) QApplication::setWindowIcon(QIcon(icon));
    }
    eu.close();
    c.gClientDen = QStringLiteral("Service");
    app.callSuperLoginLog(c.gEmitent, QStringLiteral("in"));
    return true;
}

void Startup::shutdown() {
    if (m_shutDown) return;
    m_shutDown = true;
    if (m_dm) {
        // the log-out rows are written if the database can still be reached;
        // the program ends either way
        try {
            const QString emitent = m_session->profile().gEmitent;
            m_dm->app().callSuperLoginLog(emitent, QStringLiteral("out"));
            m_dm->app().writeLoginLog(emitent, QStringLiteral("out"));
        } catch (...) {
        }
        m_dm->closeAll();
    }
    if (m_lock) m_lock->unlock();
    if (onExit) onExit();
}

} // namespace qir
