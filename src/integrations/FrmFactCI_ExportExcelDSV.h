#pragma once
// TfrmFactCI_ExportExcelDSV: a document's delivery lines in the logistics
// provider's (DSV) layout, one row per lot taken by each line, exported to
// CSV or Excel under the provider's document identifier ("C" + doc_id). The
// caller sets the document (pdata_doc, ptip_doc, pnr_doc) and the caption
// and shows it modally.
#include "app/QueryWindow.h"
#include "core/DocumentKey.h"

namespace qir {

class TfrmFactCI_ExportExcelDSV : public TQueryWindow {
    Q_OBJECT
public:
    TfrmFactCI_ExportExcelDSV();
    void setDocument(const DocumentKey& k);
    // The file of the last export (kept between showings).
    QString sFileName;
    // "E&xportGridCSV" / "E&xportGridExcel": the grid written to the file
    // the operator confirms (proposed: the temporary folder + "C" + doc_id).
    void exportGrid(bool csv);
};

} // namespace qir
