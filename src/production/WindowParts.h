#pragma once
// Small widgets the production windows build their bars from.
#include <QPushButton>
#include <QString>

namespace qir {

// A command button named for tests and layouts, never the dialog's default.
inline QPushButton* commandButton(QWidget* parent, const QString& caption, const QString& name) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace qir
