#pragma once
// The program body: single instance, command line, the session (connections
// and operator profile), menu window, report-server choice, log-in rows; and
// the shutdown. The one place that makes the run's session and hands it to
// the windows (Form::setSessionForNewWindows).
#include "app/services/DataModule.h"
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLockFile;
class QWidget;

namespace qir {

struct StartupArgs {
    QString server, database, emitent, parola, port;
    // Exactly five arguments, or none for the five defaults; any other count
    // raises a UserError with the usage line.
    static StartupArgs fromArguments(const QStringList& args);
    static QString defaultHost();
};

class TfrmMenuProductie;

class Startup {
public:
    Startup();
    ~Startup();

    // Takes the per-user, per-machine lock "Rivizuvoz"; false when another
    // instance holds it (after showing "Aplicatia Rivizuvoz ruleaza deja!").
    bool acquireSingleInstance();

    // Steps 3 to 15 (no event loop). Returns false when start-up was refused
    // (for example a wrong operator password), after telling the operator.
    bool start(const StartupArgs& args, const DeploymentSettings& dep = DeploymentSettings::fromEnvironment());

    // The log-out rows, then every connection closed in order. `onExit` ends
    // the process (the program passes a function that quits at once).
    void shutdown();
    std::function<void()> onExit;

    // The run's session (null before start()); the only place that holds it.
    Session* session() const { return m_session.get(); }
    TdmQIR* dataModule() const { return m_dm.get(); }
    TfrmMenuProductie* menu() const; // (out of line: the menu's class is only declared here)
    QString iconDirectory = QStringLiteral("."); // where <cod_cci>.ico is looked up

private:
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<TdmQIR> m_dm;
    QPointer<TfrmMenuProductie> m_menu; // also reachable through form<>(); may be destroyed first
    bool m_shutDown = false;
};

} // namespace qir
