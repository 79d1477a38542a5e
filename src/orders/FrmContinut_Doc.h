#pragma once
// The attachments of one document (doc_text): a description, the file's
// extension and its bytes, added by choosing a file ("Continut") and opened
// again by a double click on the row. Opened without waiting by the windows
// of a document (DocumentSideWindow), which name the document.
#include "app/door/WindowContracts.h"
#include "core/Dataset.h"
#include "core/Window.h"

namespace qir {
namespace grid {
class GridWidget;
}

class TfrmContinut_Doc : public Form, public DocumentSideWindow {
    Q_OBJECT
public:
    TfrmContinut_Doc();
    Dataset PgQueryDoc_Text;
    // The list re-read for the document (`ref.scv` is not used) and shown.
    void openOn(const DocumentLineRef& ref) override;
    // "Continut": a file chosen, its extension (last three characters of
    // the name) and bytes written on the current row; false when none chosen.
    bool alegeFisier();
    // The double click: the current row's content written to "temp.<ext>" in
    // the temporary folder and opened by the desktop; false without content.
    bool deschide();
    grid::GridWidget& gridWidget() { return *m_grid; }

private:
    grid::GridWidget* m_grid = nullptr;
};

} // namespace qir
