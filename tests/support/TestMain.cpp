// Test programs run with a QApplication on the offscreen platform.
#include "app/door/WindowRegistry.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstdio>
#include <typeinfo>
#include <unistd.h>

namespace {

// Every test leaves the window registry as it found it: a test that puts a
// stand-in under a class name (or removes a window) and does not put the
// real one back would change what the next test of the same program opens.
// A test that does is named and the program fails.
class RegistryGuard : public ::testing::EmptyTestEventListener {
public:
    bool changed = false;

private:
    static QMap<QString, QString> snapshot() {
        QMap<QString, QString> out;
        for (const QString& name : qir::WindowRegistry::names())
            out.insert(name, QString::fromLatin1(qir::WindowRegistry::factory(name).target_type().name()));
        return out;
    }
    void OnTestStart(const ::testing::TestInfo&) override { m_before = snapshot(); }
    void OnTestEnd(const ::testing::TestInfo& info) override {
        const QMap<QString, QString> after = snapshot();
        if (after == m_before) return;
        changed = true;
        QStringList names;
        for (auto it = m_before.cbegin(); it != m_before.cend(); ++it)
            if (after.value(it.key()) != it.value()) names << it.key();
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            if (!m_before.contains(it.key())) names << it.key();
        std::fprintf(stderr, "[ REGISTRY ] %s.%s changed the window registry: %s\n", info.test_suite_name(),
                     info.name(), names.join(QStringLiteral(", ")).toUtf8().constData());
    }
    QMap<QString, QString> m_before;
};

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QIR_TEST_NO_MODAL_LOOP", "1");
    qputenv("QIR_LOCK_DIR", QByteArray(QDir::tempPath().toUtf8()));
    // Qt warns on the output when the session has no runtime folder (a bare
    // CI shell): the warning must not run into the test list CTest reads
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        const QString dir = QDir::tempPath() + QStringLiteral("/qir-runtime-") + QString::number(getuid());
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir.toUtf8());
    }
    // what the windows remember (QSettings) stays in a folder of this run:
    // a test never leaves its printer or folder to the operator's program,
    // nor finds one left by an earlier run
    QTemporaryDir settings;
    for (const QSettings::Format f : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(f, QSettings::UserScope, settings.path());
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    app.setApplicationName("Rivizuvoz");
    auto* guard = new RegistryGuard; // owned by the listener list
    ::testing::UnitTest::GetInstance()->listeners().Append(guard);
    const int rc = RUN_ALL_TESTS();
    return rc != 0 ? rc : (guard->changed ? 1 : 0);
}
