#pragma once
// "frmFurnizor_Nir_Asociat": the goods receipts generated from one source
// document (doc_creare links of kind NIR; a delivery note's editor opens it
// on its note, DocumentSideWindow), with the print of the chosen receipt by
// the receipt editor's local report ("Listare NIR"): the kind's template, or
// for a receipt with trade markup its report over the source's date.
#include "app/door/LinkedReceiptPrint.h"
#include "app/door/WindowContracts.h"
#include "app/families/QueryWindow.h"

namespace qir {

class TfrmFurnizor_Nir_Asociat : public TQueryWindow, public DocumentSideWindow, public LinkedReceiptPrint {
    Q_OBJECT
public:
    TfrmFurnizor_Nir_Asociat();
    void openOn(const DocumentLineRef& ref) override;
    // The receipt of the current row printed; false without one.
    bool printCurrent();
    bool printFirstReceiptOf(const DocumentKey& source) override;
    std::optional<DocumentKey> firstReceiptOf(const DocumentKey& source) override;

private:
    QDate m_sourceDate; // the source document's date: the markup report's period
};

} // namespace qir
