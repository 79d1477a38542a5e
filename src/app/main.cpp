// Rivizuvoz: the production-and-service module.
// Usage: rivizuvoz <server> <database> <operator> <password> <port>
#include "app/windows/FrmMenuProductie.h"
#include "app/services/Startup.h"
#include "core/StartupChecks.h"
#include "core/Application.h"
#include "core/Dialogs.h"
#include "integrations/Sql2Xml.h"
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv) {
    qir::sql2Xml(); // the converter exists before the program body
    if (!qir::Application::hasDisplay()) {
        std::fprintf(stderr,
                     "Rivizuvoz: nu exista ecran grafic (DISPLAY sau WAYLAND_DISPLAY nu sunt setate).\n"
                     "Porniti programul intr-o sesiune grafica, sau cu QT_QPA_PLATFORM=offscreen pentru probe.\n");
        return 2;
    }
    qir::Application app(argc, argv);
    app.setApplicationName(QStringLiteral("Rivizuvoz"));
    app.setQuitOnLastWindowClosed(false);

    qir::Startup startup;
    if (!startup.acquireSingleInstance()) return 1;
    startup.onExit = []() {
        std::fflush(nullptr);
        ::_exit(0); // the process ends at once, other windows get no close event
    };
    QStringList args = app.arguments();
    args.removeFirst();
    qir::blankPasswordArgument(argc, argv); // read: no longer shown in the process list
    try {
        if (!startup.start(qir::StartupArgs::fromArguments(args))) return 1;
    } catch (...) {
        qir::showException(std::current_exception());
        return 1;
    }
    startup.menu()->show();
    if (qEnvironmentVariableIsSet("QIR_QUIT_AFTER_START")) // smoke runs: start, then close the menu
        QMetaObject::invokeMethod(startup.menu(), "close", Qt::QueuedConnection);
    return app.exec();
}
