#include "app/Startup.h"
#include "app/FrmMenuProductie.h"
#include "app/OperatorContext.h"
#include "app/StartupChecks.h"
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

Startup::~Startup() {
    delete m_menu.data(); // its close handler points at this object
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
    m_dm = std::make_unique<TdmQIR>();
    dmQIR = m_dm.get();
    OperatorContext& c = oc();
    c.gServer = a.server;
    c.gBazaDate = a.database;
    c.gEmitent = a.emitent;
    c.gParolaEmitent = a.parola;
    c.gPort = a.port;

    bool ok = false;
    const int port = a.port.trimmed().toInt(&ok);
    if (!ok) throw UserError(QStringLiteral("'%1' nu este un numar intreg valid").arg(a.port));
    m_dm->configure(a.server, port, a.database, a.emitent, dep);

    // The operator's password is checked against its stored hash before anything else.
    if (!m_dm->verifyOperatorPassword(a.emitent, a.parola)) {
        dialogs().message(QStringLiteral("Operator sau parola incorecta!"), MessageKind::Warning);
        return false;
    }

    // The menu window; an error while it is created is shown and start-up goes on.
    m_menu = &form<TfrmMenuProductie>(); // the single instance, kept until the end
    m_menu->onClose = [this]() { shutdown(); };
    runGuarded([this]() { m_menu->create(); });

    // Fan Courier address of the firm
    Dataset& fan = m_dm->dsFanCourierIP;
    fan.open();
    if (fan.recordCount() == 1) c.gFanCourierIp = fan.asString("adresa_ip");
    else if (fan.recordCount() > 1) c.gFanCourierIp = QStringLiteral("eroare");
    fan.close();

    // the operator's row stays open for the whole run
    Dataset& em = m_dm->dsEmitent;
    em.setParam("emitent", c.gEmitent);
    if (em.isActive()) em.refresh();
    else em.open();
    c.loadOperator(em);

    Dataset& eu = m_dm->dsEu;
    eu.open();
    c.chooseReportServer(eu.isEmpty() ? QString() : eu.asString("jas_ip"),
                         eu.isEmpty() ? QString() : eu.asString("jas_ip_ext"));
    m_dm->writeLoginLog(c.gEmitent, QStringLiteral("in"));
    if (!eu.isEmpty()) {
        const QString icon = QDir(iconDirectory).filePath(eu.asString("cod_cci") + QStringLiteral(".ico"));
        if (!eu.asString("cod_cci").isEmpty() && QFile::exists(icon)) QApplication::setWindowIcon(QIcon(icon));
    }
    eu.close();
    c.gClientDen = QStringLiteral("Service");
    m_dm->callSuperLoginLog(c.gEmitent, QStringLiteral("in"));
    return true;
}

void Startup::shutdown() {
    if (m_shutDown) return;
    m_shutDown = true;
    if (m_dm) {
        // the log-out rows are written if the database can still be reached;
        // the program ends either way
        try {
            m_dm->callSuperLoginLog(oc().gEmitent, QStringLiteral("out"));
            m_dm->writeLoginLog(oc().gEmitent, QStringLiteral("out"));
        } catch (...) {
        }
        m_dm->closeAll();
    }
    if (m_lock) m_lock->unlock();
    if (onExit) onExit();
}

} // namespace qir
