/*
 * Keeps a map from window name to a factory and calls that factory whenever a window is asked for.
 * Registrations fill the map, and the factories, not the map, keep the single instances.
 */
#include "app/door/WindowRegistry.h"
#include <QHash>
#include <QPointer>
#include <memory>

namespace qir {

namespace {
// A function-local static, so the map exists even when another source file registers during static
// initialisation.
QHash<QString, WindowRegistry::Factory>& table() {
    static QHash<QString, WindowRegistry::Factory> t;
    return t;
}
} // namespace

bool detail::registerNamedWindow(const QString& className, std::function<Form*()> make, bool weak) {
    // A weak registration never replaces an entry; a later add() replaces a weak one.
    if (weak && table().contains(className)) return true;
    auto slot = std::make_shared<QPointer<Form>>();
    WindowRegistry::add(className, [slot, make] {
        // QPointer turns null when the form is destroyed, so the next request makes a new one.
        if (!*slot) {
            Form* f = make();
            detail::rememberNamedForm(f);
            *slot = f;
        }
        return slot->data();
    });
    return true;
}

bool WindowRegistry::add(const QString& className, Factory factory) {
    table().insert(className, std::move(factory));
    return true;
}

void WindowRegistry::remove(const QString& className) { table().remove(className); }

WindowRegistry::Factory WindowRegistry::factory(const QString& className) { return table().value(className); }

bool WindowRegistry::has(const QString& className) { return table().contains(className); }

Form* WindowRegistry::instance(const QString& className) {
    auto it = table().constFind(className);
    if (it == table().constEnd()) return nullptr;
    return (*it)();
}

QStringList WindowRegistry::names() {
    QStringList n = table().keys();
    n.sort();
    return n;
}

} // namespace qir
