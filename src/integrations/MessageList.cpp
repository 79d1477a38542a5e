/*
 * Builds the common parts of a message window: a grid over an in-memory dataset whose field names
 * also serve as column titles, and buttons that run their action through runGuarded.
 */
#include "integrations/MessageList.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "core/grid/GridWidget.h"
#include <QBoxLayout>
#include <QPushButton>

namespace qir {

MessageList makeMessageList(QWidget* owner, const QString& datasetName, const QString& gridName,
                            const QStringList& fields) {
    MessageList l;
    l.ds = new Dataset(nullptr, owner);
    l.ds->setObjectName(datasetName);
    for (const QString& f : fields) l.ds->addField(f, FieldType::Text);
    l.ds->loadRows({});
    l.grid = new grid::GridWidget(owner);
    l.grid->setObjectName(gridName);
    l.grid->setDataset(l.ds, false);
    for (const QString& f : fields) l.grid->grid().addColumn(f, f);
    emit l.grid->grid().columnsChanged();
    l.grid->setReadOnly(true);
    return l;
}

void addGuardedButton(QWidget* owner, QBoxLayout* bar, const QString& caption, std::function<void()> run) {
    auto* b = new QPushButton(caption, owner);
    // Keeps Enter in a dialog from pressing this button by default. The connection below has owner
    // as its context, so it ends with the window.
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, owner, [run = std::move(run)] { runGuarded(run); });
    bar->addWidget(b);
}

} // namespace qir
