#pragma once
// "Operare Stoc Baxare" of the delivery note: the database proposes, line by
// line, lots and whole boxes within the shelf life; the operator adjusts the
// boxes (or the quantity) per lot; "Scade Stoc" has the database write the
// takes and mark the note discharged, "Sterge articol" drops the focused
// line from the proposal and the note. The window works on the note it was
// opened on, whatever the editor shows meanwhile.
#include "core/DocumentKey.h"
#include "core/Window.h"
#include <functional>

namespace qir {

class TDocEditorWindow;
namespace grid {
class GridWidget;
}

class TfrmOperareStocBaxare : public Form {
    Q_OBJECT
public:
    TfrmOperareStocBaxare();
    // The proposal made for the note in the warehouse, the window shown
    // modeless; `rereadHeader` / `rereadLines` refresh the opener.
    void openOnNote(const DocumentKey& note, const QString& magazie, std::function<void()> rereadHeader,
                    std::function<void()> rereadLines);
    Dataset& dsOfertaStocLotTemp() { return *m_ds; }
    bool scadeStoc(); // "Scade Stoc"
    bool stergeArticol(); // "Sterge articol"
    DocumentKey note() const { return m_note; }

protected:
    void FormShow() override;
    void FormClose() override;

private:
    Dataset* m_ds = nullptr;
    grid::GridWidget* m_grid = nullptr;
    DocumentKey m_note;
    std::function<void()> m_rereadHeader, m_rereadLines;
};

namespace avzstock {
// The editor's button: the note's refusals, then the window.
void operareStocBaxare(TDocEditorWindow& w);
} // namespace avzstock

} // namespace qir
