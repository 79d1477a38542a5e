#pragma once
// The application object: an error escaping an event handler is shown by the
// default error dialog and the handler is abandoned (AbortSilently: no dialog).
#include <QApplication>

namespace qir {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
    // True when a graphical display is available to Qt (or an explicit platform is set).
    static bool hasDisplay();
};

} // namespace qir
