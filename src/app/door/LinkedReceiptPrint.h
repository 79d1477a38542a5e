#pragma once
// Contract of the goods-receipt print of a source document
// (TfrmFurnizor_Nir_Asociat): the receipts generated from the document
// (doc_creare, kind "NIR") are listed and the first one printed; false, with
// nothing printed, when the document has none.
#include "core/DocumentKey.h"
#include <optional>

namespace qir {

class LinkedReceiptPrint {
public:
    virtual ~LinkedReceiptPrint() = default;
    virtual bool printFirstReceiptOf(const DocumentKey& source) = 0;
    // The first of those receipts (the one printFirstReceiptOf prints), read
    // without printing; nullopt when the document has none.
    virtual std::optional<DocumentKey> firstReceiptOf(const DocumentKey& source) = 0;
};

} // namespace qir
