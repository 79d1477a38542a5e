#pragma once
// Environment settings changed by a test and put back as they were when it
// ends (unset when they were unset).
#include <QByteArray>
#include <QHash>
#include <QtGlobal>

namespace qir::test {

class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() {
        for (auto it = m_old.begin(); it != m_old.end(); ++it)
            if (it.value().isNull())
                qunsetenv(it.key().constData());
            else
                qputenv(it.key().constData(), it.value());
    }
    void set(const char* name, const QByteArray& value) {
        if (!m_old.contains(name)) m_old.insert(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        qputenv(name, value);
    }

private:
    QHash<QByteArray, QByteArray> m_old;
};

} // namespace qir::test
