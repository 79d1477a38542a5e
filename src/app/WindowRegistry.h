#pragma once
// Windows reachable by their class name, so that the menu (and any other
// dispatcher) can open a window without including it. Each window registers
// itself from its own source file:
//
//   namespace qir {
//   QIR_REGISTER_WINDOW(TfrmStructuri)
//   }
//
// The factory returns the window's single instance, creating it on first use
// (see core/Window.h).
#include "core/Window.h"
#include <QString>
#include <QStringList>
#include <functional>

namespace qir {

class WindowRegistry {
public:
    using Factory = std::function<Form*()>;
    // Returns true so that it can initialise a static.
    static bool add(const QString& className, Factory factory);
    static void remove(const QString& className);
    // The registered factory (empty when none), so that a caller can put it back.
    static Factory factory(const QString& className);
    static bool has(const QString& className);
    // The window's single instance (created on first use); nullptr when no
    // window of that class is registered.
    static Form* instance(const QString& className);
    static QStringList names();
};

template <class T> bool registerWindow(const QString& className) {
    return WindowRegistry::add(className, [] { return static_cast<Form*>(&form<T>()); });
}

// A window that is a configuration of a family rather than a class of its
// own: one instance per name, made by `make` on first use. A weak
// registration (a window that waits for another part of the system) gives
// way to any other registration of the same name, whichever runs first.
bool registerNamedWindow(const QString& className, std::function<Form*()> make, bool weak = false);

} // namespace qir

#define QIR_REGISTER_WINDOW(Class)                                                             \
    namespace {                                                                                \
    [[maybe_unused]] const bool qirWindowRegistered_##Class =                                  \
        ::qir::registerWindow<Class>(QStringLiteral(#Class));                                  \
    }
