#pragma once
// Layout tests keep a picture of the window they measured when
// QIR_SCREENSHOT_DIR names a folder (for a person to look at).
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace qir::test {

inline void keepScreenshot(QWidget& w, const QString& name) {
    const QString dir = qEnvironmentVariable("QIR_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    w.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace qir::test
