/*
 * Builds the label, date box and button, appends them to the window's layout and returns pointers
 * to them. The widgets belong to the window and the bar's layout to root, so the caller deletes
 * nothing.
 */
#include "app/families/FromDateBar.h"
#include "core/Dialogs.h"
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace qir {

FromDateBar addFromDateBar(QWidget* window, QBoxLayout* root, std::function<void()> cauta) {
    FromDateBar bar;
    bar.layout = new QHBoxLayout;
    bar.layout->addWidget(new QLabel(QStringLiteral("De la:"), window));
    bar.from = new QDateEdit(QDate(1900, 1, 1), window);
    bar.from->setObjectName(QStringLiteral("deDeLa"));
    bar.from->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    bar.from->setCalendarPopup(true);
    bar.layout->addWidget(bar.from);
    bar.cauta = new QPushButton(QStringLiteral("cauta"), window);
    bar.cauta->setObjectName(QStringLiteral("btnCauta"));
    bar.cauta->setToolTip(QStringLiteral("cauta"));
    // In a dialog Qt makes push buttons auto-default, and Enter in the date box could then start a
    // search.
    bar.cauta->setAutoDefault(false);
    QObject::connect(bar.cauta, &QPushButton::clicked, window, [cauta] { runGuarded(cauta); });
    bar.layout->addWidget(bar.cauta);
    root->addLayout(bar.layout);
    return bar;
}

} // namespace qir
