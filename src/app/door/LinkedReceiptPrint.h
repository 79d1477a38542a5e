#pragma once
// Contract of the goods-receipt print of a source document
// (TfrmFurnizor_Nir_Asociat): the receipts generated from the document
// (doc_creare, kind "NIR") are listed and the first one printed by the
// receipt editor (LinkedReceiptReport below, the period being the source's
// date); false, with nothing printed, when the document has none.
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

// The goods-receipt editor's local print of a receipt on behalf of the
// document it was made from (TfrmNIR). An ordinary receipt is printed by the
// receipt kind's template (none: "NirNormal"; one: that one; several: the
// operator's choice, nothing printed when cancelled); a receipt with trade
// markup (tip_doc_fel set) by "NirAdaosComercial", the report period
// (data_list) set to `period` for both ends. The receipt's own listing date is
// left as it is: the receipt is printed for the source, not listed.
class LinkedReceiptReport {
public:
    virtual ~LinkedReceiptReport() = default;
    // false, with nothing printed, when the editor does not find the receipt.
    virtual bool printLinkedReceipt(const DocumentKey& receipt, const QDate& period) = 0;
};

} // namespace qir
