#pragma once
// The operator typing into a box: the box's text selected and the keys typed
// over it one by one (each key a key event, as the keyboard sends them), and
// the box left as Tab leaves it.
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

namespace qir::test {

// Types `keys` over the whole text of the box; an empty `keys` empties it
// with Backspace.
inline void typeOver(QLineEdit& box, const QString& keys) {
    box.setFocus();
    box.selectAll();
    if (keys.isEmpty()) {
        QTest::keyClick(&box, Qt::Key_Backspace);
        return;
    }
    QTest::keyClicks(&box, keys);
}

// The box loses the focus, as when the operator presses Tab.
inline void leaveBox(QLineEdit& box) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&box, &out);
}

} // namespace qir::test
