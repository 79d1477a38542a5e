// Test programs run with a QApplication on the offscreen platform.
#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QIR_TEST_NO_MODAL_LOOP", "1");
    qputenv("QIR_LOCK_DIR", QByteArray(QDir::tempPath().toUtf8()));
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    app.setApplicationName("Rivizuvoz");
    return RUN_ALL_TESTS();
}
