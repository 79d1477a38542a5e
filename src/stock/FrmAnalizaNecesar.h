#pragma once
// "frmAnalizaNecesar": the supply needs of a document's partner, per article:
// sales of a past period against stock and supplies of a coming period. The
// operator adjusts the proposed quantities in the grid (written back at
// once) and "Generare Pozitii Document" writes them as the document's lines;
// the calling editor re-reads its lines. Opened by the older invoice
// editor ("din Istoric Vanzari") through NeedsAnalysisWindow.
#include "app/door/NeedsAnalysis.h"
#include "app/windows/NeedsPeriodBox.h"
#include "core/Dataset.h"
#include "core/DocumentKey.h"
#include "core/Window.h"
#include <QDate>
#include <functional>

class QDateEdit;

namespace qir {

namespace grid {
class GridWidget;
}

class TfrmAnalizaNecesar : public Form, public NeedsAnalysisWindow, public NeedsPeriodDates {
    Q_OBJECT
public:
    TfrmAnalizaNecesar();
    void analyseFor(const DocumentKey& doc, std::function<void()> reread) override;
    Dataset& dstempnecesar() { return *m_ds; }
    grid::GridWidget& gridWidget() { return *m_grid; }
    void cauta(); // "Cauta"
    void generarePozitii(); // "Generare Pozitii Document"

private:
    Dataset* m_ds = nullptr;
    grid::GridWidget* m_grid = nullptr;
    DocumentKey m_doc;
    std::function<void()> m_reread;
};

} // namespace qir
