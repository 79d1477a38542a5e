#pragma once
// Windows put under a class name for the length of one test: the registry's
// previous entry (or its absence) is put back when the object goes, so that
// the next test of the same program finds the real windows again.
#include "app/door/WindowRegistry.h"
#include <QHash>

namespace qir::test {

class WindowStandIns {
public:
    WindowStandIns() = default;
    WindowStandIns(const WindowStandIns&) = delete;
    WindowStandIns& operator=(const WindowStandIns&) = delete;
    ~WindowStandIns() { restore(); }

    void put(const QString& className, WindowRegistry::Factory factory) {
        save(className);
        WindowRegistry::add(className, std::move(factory));
    }
    template <class T>
    void put(const QString& className) {
        put(className, [] { return static_cast<Form*>(&form<T>()); });
    }
    void remove(const QString& className) {
        save(className);
        WindowRegistry::remove(className);
    }
    // The same by the window's key.
    void put(AnyWindowKey key, WindowRegistry::Factory factory) { put(key.className(), std::move(factory)); }
    template <class T>
    void put(AnyWindowKey key) {
        put<T>(key.className());
    }
    void remove(AnyWindowKey key) { remove(key.className()); }
    // Puts back every entry changed through this object.
    void restore() {
        for (auto it = m_saved.begin(); it != m_saved.end(); ++it) {
            if (*it)
                WindowRegistry::add(it.key(), *it);
            else
                WindowRegistry::remove(it.key());
        }
        m_saved.clear();
    }

private:
    void save(const QString& className) {
        if (!m_saved.contains(className)) m_saved.insert(className, WindowRegistry::factory(className));
    }
    QHash<QString, WindowRegistry::Factory> m_saved;
};

} // namespace qir::test
