#pragma once
// The "Ok" button row under a courier dialog: pressing it accepts the dialog.
#include "core/Window.h"
#include <QBoxLayout>
#include <QPushButton>

namespace qir {

inline QPushButton* addOkBar(Form& f, QBoxLayout* root) {
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    auto* ok = new QPushButton(QStringLiteral("Ok"), &f);
    ok->setObjectName(QStringLiteral("Ok"));
    QObject::connect(ok, &QPushButton::clicked, &f, [&f] { f.accept(); });
    bar->addWidget(ok);
    root->addLayout(bar);
    return ok;
}

} // namespace qir
