#pragma once
// Contract of the goods-receipt print of a source document
// (TfrmFurnizor_Nir_Asociat): the receipts generated from the document
// (doc_creare, kind "NIR") are listed and the first one printed; false, with
// nothing printed, when the document has none.
#include "core/DocumentKey.h"

namespace qir {

class LinkedReceiptPrint {
public:
    virtual ~LinkedReceiptPrint() = default;
    virtual bool printFirstReceiptOf(const DocumentKey& source) = 0;
};

} // namespace qir
