#pragma once
// The note editor re-read after a command of its menu changed the note
// elsewhere (a copy, a return, lines generated from a source).
#include "app/families/DocEditorWindow.h"
#include <QPointer>
#include <functional>

namespace qir::delivery {

// Re-reads the editor's header, and its lines unless they are in edit;
// nothing once the editor is gone or shows no note.
inline std::function<void()> rereadOf(TDocEditorWindow& w) {
    return [p = QPointer<TDocEditorWindow>(&w)] {
        if (!p || !p->hasDocument()) return;
        p->refreshHeader();
        if (p->lines().isActive() && !p->lines().isEditing()) p->lines().refresh();
    };
}

} // namespace qir::delivery
