#pragma once
// The check a document editor runs before printing or sending its document:
// nothing typed and not yet saved in its lines or its header.
#include <QString>
#include <functional>

class QWidget;

namespace qir {
class Dataset;
class TDocEditorWindow;

struct PendingEditCheck {
    bool lines = true;       // the lines checked (first)
    bool partner = false;    // with the lines, a document without a partner refused ("Completati Partenerul")
    bool focusHeader = true; // the header panel focused on a header still in edit
    bool header = true; // the header checked (last)
    // a window's own refusal, checked after the lines and before the header:
    // false when refused (the operator told by it)
    std::function<bool()> also = {};
};

// False, the operator told `text`, when the lines or the header are still in
// edit: the lines' grid focused for the lines (and the partner), the header
// panel for the header.
bool noPendingEdit(TDocEditorWindow& w, const QString& text, PendingEditCheck check = {});

// The same for a plain window's grid: false, the grid focused and the
// operator told `text`, while its dataset's row is in edit.
bool noPendingGridEdit(Dataset& ds, QWidget& grid, const QString& text);

} // namespace qir
