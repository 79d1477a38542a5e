/*
 * Wraps Qt's event delivery in a catch, because Qt does not support exceptions travelling through
 * its event loop.
 */
#include "core/Application.h"
#include "core/Dialogs.h"
#include "core/QtRomanian.h"

namespace qir {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) { installQtRomanian(*this); }

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const AbortSilently&) {
        return false;
    } catch (...) {
        showException(std::current_exception());
        return false;
    }
}

// An empty QT_QPA_PLATFORM still counts as set, while DISPLAY and WAYLAND_DISPLAY must hold a
// value.
bool Application::hasDisplay() {
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace qir
