#pragma once
// The parts a plain window (a Form with grids of its own) keeps: its
// datasets, on one of its session's connections, owned by the window and
// named as the window's grids, layouts and tests know them; its read-only
// grids over them; its command buttons; the "Ok" and "Renunta" of a dialog.
#include "core/ConnectionRole.h"
#include "core/Dataset.h"
#include "core/Window.h"
#include "core/grid/GridWidget.h"
#include <QList>
#include <QPair>
#include <QBoxLayout>
#include <QPushButton>
#include <functional>

namespace qir {

Dataset* windowDataset(Form& w, const QString& name, const QString& sql, ConnectionRole role = ConnectionRole::PgConn);

// A read-only grid named `name` on `ds`, with the columns (field, caption).
grid::GridWidget* readOnlyGrid(QWidget* parent, Dataset* ds, const QString& name,
                               const QList<QPair<const char*, const char*>>& columns);

// A button named `name` (none when empty) that is never the default one and
// runs `action` with its errors shown; the caller places it.
QPushButton* commandButton(QWidget* parent, const QString& caption, const QString& name, std::function<void()> action);

// The dialog's "Ok" (as `okCaption` writes it) and "Renunta", closing it
// accepted and rejected, added to `row`.
void addOkCancel(Form& dialog, QBoxLayout* row, const QString& okCaption = QStringLiteral("Ok"));

} // namespace qir
