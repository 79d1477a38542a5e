/*
 * Builds the datasets, grids and buttons of a window under a Qt parent, so the returned pointers
 * are not the caller's to delete.
 */
#include "app/families/WindowDataset.h"
#include "core/Dialogs.h"
#include "core/grid/GridView.h"

namespace qir {

Dataset* windowDataset(Form& w, const QString& name, const QString& sql, ConnectionRole role) {
    auto* ds = new Dataset(w.roleConnection(role), sql, &w);
    ds->setObjectName(name);
    return ds;
}

grid::GridWidget* readOnlyGrid(QWidget* parent, Dataset* ds, const QString& name,
                               const QList<QPair<const char*, const char*>>& columns) {
    auto* g = new grid::GridWidget(parent);
    g->setObjectName(name);
    g->setDataset(ds, false);
    // Texts are read as Latin-1, so a UTF-8 literal with diacritics would show garbled. The grid
    // is told of its columns once, after the last is added.
    for (const auto& [f, cap] : columns) g->grid().addColumn(QString::fromLatin1(f), QString::fromLatin1(cap));
    emit g->grid().columnsChanged();
    g->setReadOnly(true);
    return g;
}

QPushButton* commandButton(QWidget* parent, const QString& caption, const QString& name, std::function<void()> action) {
    auto* b = new QPushButton(caption, parent);
    if (!name.isEmpty()) b->setObjectName(name);
    // Inside a dialog a push button is auto-default, and Enter could press it.
    b->setAutoDefault(false);
    // `parent` is also the connection's context, so it must not be null. The button keeps
    // `action`, whose captures must live as long.
    QObject::connect(b, &QPushButton::clicked, parent, [action = std::move(action)] { runGuarded(action); });
    return b;
}

void addOkCancel(Form& dialog, QBoxLayout* row, const QString& okCaption) {
    auto* ok = new QPushButton(okCaption, &dialog);
    auto* cancel = new QPushButton(QStringLiteral("Renunta"), &dialog);
    // Both buttons go through the virtual `done`, so a window overriding it, as TQueryWindow does,
    // sees either answer.
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(QDialog::Accepted); });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(QDialog::Rejected); });
    row->addWidget(ok);
    row->addWidget(cancel);
}

} // namespace qir
