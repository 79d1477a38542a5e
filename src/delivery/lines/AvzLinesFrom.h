#pragma once
// A delivery note's lines from other data, from the note's editors: what a
// client order of the partner has left to deliver ("&Generare Aviz din
// Comanda Client", the order chosen in the order list), and the needs of a
// supply period estimated from the partner's sales history ("Generare Aviz
// din Istoric Vanzari", TfrmAnalizaNecesarInPerioada; the older editor's
// opens the older analysis TfrmAnalizaNecesar), and the items of a
// tender the partner consigned that have not left ("Generare Aviz din
// Licitatii", ticked in TfrmDoc_sursa_licitatie_client). The database writes
// the lines; the editor re-reads the note.
#include "app/windows/NeedsPeriodBox.h"
#include "core/DocumentKey.h"
#include "delivery/NoteGridForm.h"
#include "core/Window.h"
#include <QDate>
#include <functional>

class QDateEdit;

namespace qir {

class TDocEditorWindow;
namespace grid {
class GridWidget;
}

class TfrmAnalizaNecesarInPerioada : public Form, public NeedsPeriodDates {
    Q_OBJECT
public:
    TfrmAnalizaNecesarInPerioada();
    // The note the lines go to and how its opener re-reads its lines.
    void setNote(const DocumentKey& note, std::function<void()> rereadLines);
    Dataset& dstempnecesar() { return *m_ds; }
    void cauta(); // "Cauta"
    void generarePozitii(); // "Generare Pozitii Document"

private:
    Dataset* m_ds = nullptr;
    grid::GridWidget* m_grid = nullptr;
    DocumentKey m_note;
    std::function<void()> m_reread;
};

// "frmDoc_sursa_licitatie_client": the session's tender list of the note
// (prepared by the editor), the operator ticks `selectat`; "Ok" writes the
// note's lines from the ticked items and closes.
class TfrmDoc_sursa_licitatie_client : public TNoteGridForm {
    Q_OBJECT
public:
    TfrmDoc_sursa_licitatie_client();
    void setNote(const DocumentKey& note) { m_note = note; }
    Dataset& dsDoc_sursa() { return *m_ds; }
    void ok(); // "Ok"

protected:
    void FormShow() override;
};

namespace avzlines {
void generareDinComanda(TDocEditorWindow& w);
void generareDinIstoric(TDocEditorWindow& w);
void generareDinLicitatii(TDocEditorWindow& w);
} // namespace avzlines

} // namespace qir
