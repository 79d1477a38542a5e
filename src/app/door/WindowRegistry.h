#pragma once
// The registry behind the window keys (app/door/WindowKeys.h): each window
// registers itself from its own source file under its key,
//
//   namespace qir {
//   QIR_REGISTER_WINDOW(TfrmStructuri)
//   }
//
// which does not compile unless the catalogue has a key of that name and the
// class offers every contract of the key. The factory returns the window's
// single instance, creating it on first use (see core/Window.h).
//
// Other code reaches windows through their keys (app/door/WindowKey.h); the
// look-up by name below is for the menu's dispatch table and the door.
#include "app/door/WindowKeys.h"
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

template <class T, class... Contracts>
bool registerWindow(WindowKey<Contracts...> key) {
    static_assert((std::is_base_of_v<Contracts, T> && ...), "the window does not offer every contract of its key");
    return WindowRegistry::add(key.className(), [] { return static_cast<Form*>(&form<T>()); });
}

namespace detail {
bool registerNamedWindow(const QString& className, std::function<Form*()> make, bool weak);
}

// A window that is a configuration of a family rather than a class of its
// own: one instance per key, made by `make` (a T) on first use. A weak
// registration (a window that waits for another part of the system) gives
// way to any other registration of the same key, whichever runs first.
template <class T, class... Contracts>
bool registerNamedWindow(WindowKey<Contracts...> key, std::function<T*()> make, bool weak = false) {
    static_assert((std::is_base_of_v<Contracts, T> && ...), "the window does not offer every contract of its key");
    return detail::registerNamedWindow(
        key.className(), [make] { return static_cast<Form*>(make()); }, weak);
}

} // namespace qir

#define QIR_REGISTER_WINDOW(Class)                                                                                     \
    namespace {                                                                                                        \
    [[maybe_unused]] const bool qirWindowRegistered_##Class = ::qir::registerWindow<Class>(::qir::win::Class);         \
    }
