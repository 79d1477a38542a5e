/*
 * Maps class names to window factories; instance() runs the stored factory on each call, so the
 * factory decides whether a window is reused.
 */
#include "app/WindowRegistry.h"
#include <QHash>

namespace qir {

namespace {
QHash<QString, WindowRegistry::Factory>& table() {
    // Built on first use, so add() also works from another file's static initialiser.
    static QHash<QString, WindowRegistry::Factory> t;
    return t;
}
} // namespace

bool WindowRegistry::add(const QString& className, Factory factory) {
    // A repeated name replaces the earlier factory.
    table().insert(className, std::move(factory));
    return true;
}

void WindowRegistry::remove(const QString& className) { table().remove(className); }

WindowRegistry::Factory WindowRegistry::factory(const QString& className) {
    // An unknown name gives an empty factory, to be tested before it is called.
    return table().value(className);
}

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
