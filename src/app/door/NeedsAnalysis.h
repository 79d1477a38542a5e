#pragma once
// Contract of the supply-needs analysis a document editor of another area
// opens for its document (TfrmAnalizaNecesar): the analysis proposes
// quantities from the partner's sales history and, on "Generare Pozitii
// Document", writes them as the document's lines; the editor then re-reads
// its lines through `reread` (a caller that may be gone guards itself).
#include "core/DocumentKey.h"
#include <functional>

namespace qir {

class NeedsAnalysisWindow {
public:
    virtual ~NeedsAnalysisWindow() = default;
    // Shown without waiting, the dates proposed for today, the previous
    // result closed.
    virtual void analyseFor(const DocumentKey& doc, std::function<void()> reread) = 0;
};

} // namespace qir
