#pragma once
// "frmNIR_ScaderiUlterioare": the documents that later took the goods of a
// goods receipt, directly from its lots or from the lots of the receipts made
// from its goods, with those receipts and the note itself; "Anulari Operari
// Stoc" undoes all of it in the database (o_nir_anulare_scaderi_ulterioare),
// so that the note can be corrected. The receipt editor hands it the note
// ("NIR DocUlterioare").
#include "core/DocumentKey.h"
#include "core/Window.h"

class QLabel;

namespace qir {

namespace grid {
class GridWidget;
}

class TfrmNIR_ScaderiUlterioare : public Form {
    Q_OBJECT
public:
    TfrmNIR_ScaderiUlterioare();
    // Shown (without waiting) on the note's later decreases.
    void showOn(const DocumentKey& nir);
    // "Anulari Operari Stoc": after the operator's confirmation.
    void anulariOperariStoc();

    Dataset& dsSchemaDocumente() { return *m_ds; }
    grid::GridWidget& grid() { return *m_grid; }
    const DocumentKey& nir() const { return m_nir; }

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void reopen();
    Dataset* m_ds = nullptr;
    grid::GridWidget* m_grid = nullptr;
    QLabel* m_title = nullptr;
    DocumentKey m_nir;
};

} // namespace qir
