/*
 * Stops an action while the operator has unsaved typing, reporting the first obstacle found and
 * putting the focus where it can be settled. The checks run in a fixed order and nothing is posted
 * or cancelled here.
 */
#include "app/families/PendingEdits.h"
#include "app/families/DocEditorWindow.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "core/grid/GridWidget.h"

namespace qir {

bool noPendingEdit(TDocEditorWindow& w, const QString& text, PendingEditCheck check) {
    if (check.lines && w.lines().isEditing()) {
        w.linesGrid().setFocus();
        dialogs().message(text);
        return false;
    }
    // The partner test depends on check.lines too, and a name of blanks counts as missing.
    if (check.lines && check.partner && w.header().asString(QStringLiteral("partener")).trimmed().isEmpty()) {
        w.linesGrid().setFocus();
        dialogs().message(QStringLiteral("Completati Partenerul"));
        return false;
    }
    // No message here, because the callback has given its own.
    if (check.also && !check.also()) return false;
    if (check.header && w.header().isEditing()) {
        if (check.focusHeader && w.headerPanel()) w.headerPanel()->setFocus();
        dialogs().message(text);
        return false;
    }
    return true;
}

bool noPendingGridEdit(Dataset& ds, QWidget& grid, const QString& text) {
    if (!ds.isEditing()) return true;
    grid.setFocus();
    dialogs().message(text);
    return false;
}

} // namespace qir
