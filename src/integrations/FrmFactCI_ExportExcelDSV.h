#pragma once
// TfrmFactCI_ExportExcelDSV: a document's delivery lines in the logistics
// provider's (DSV) layout, one row per lot taken by each line, exported to
// CSV or Excel under the provider's document identifier ("C" + doc_id). The
// invoice and the delivery note open it on their document (a
// DocumentSideWindow: the caption follows the document's kind) and show it
// modally.
#include "app/families/QueryWindow.h"
#include "app/door/WindowContracts.h"
#include "core/DocumentKey.h"

namespace qir {

class TfrmFactCI_ExportExcelDSV : public TQueryWindow, public DocumentSideWindow {
    Q_OBJECT
public:
    TfrmFactCI_ExportExcelDSV();
    void setDocument(const DocumentKey& k);
    // The document's lines read, the caption of its editor's kind
    // ("frmAVZ_C_ExportExcelDSV" for a delivery note, else
    // "frmFactCI_ExportExcelDSV").
    void openOn(const DocumentLineRef& ref) override;
    // The file of the last export (kept between showings).
    QString sFileName;
    // "E&xportGridCSV" / "E&xportGridExcel": the grid written to the file
    // the operator confirms (proposed: the temporary folder + "C" + doc_id).
    void exportGrid(bool csv);
};

} // namespace qir
