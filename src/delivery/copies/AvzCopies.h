#pragma once
// Notes made from another note and corrections of a discharged note, from the
// delivery-note editors: the copy and the red copy under a new date and
// number (TfrmCopiereAVZ_C, the older editor's TfrmCopiere_AVZ), the return by
// lots (the note open in the editor, still without lines, takes back chosen
// quantities of another note of the partner into the very lots that note
// took them from: TfrmSelectieAvizeDeRetur, TfrmGenerareAvizDeReturPeLoturi)
// and the correction of one line's quantity lot by lot
// (TfrmCorectareCantitatePeOPozitieDinAvzC). The database writes; the work
// rows are the session's own (delivery/generation/AvzGenerationService.h).
#include "app/families/LotOffer.h"
#include "app/windows/FrmCopiereDocument.h"
#include "delivery/NoteGridForm.h"
#include "core/DocumentKey.h"
#include "core/Window.h"
#include <QDateTime>
#include <QString>
#include <functional>

class QDateEdit;
class QLineEdit;

namespace qir {

class TDocEditorWindow;
namespace grid {
class GridWidget;
}

// The copy's date and number: today and the number proposed for today, the
// operator's default warehouse and the operator, each time it is shown
// (the older dialog also each time it is activated).
class TfrmCopiereAVZ_C : public TfrmCopiereDocument {
    Q_OBJECT
public:
    TfrmCopiereAVZ_C();
    QDateEdit* dataAviz() const { return dateEdit(); }
    QLineEdit* numarAviz() const { return numberEdit(); }

protected:
    TfrmCopiereAVZ_C(const Layout& layout, bool onActivate);
    void FormShow() override;
    void FormActivate() override;

private:
    void proposeForToday();
    bool m_onActivate = false;
};

class TfrmCopiere_AVZ : public TfrmCopiereAVZ_C {
    Q_OBJECT
public:
    TfrmCopiere_AVZ();
};

// The partner's notes that may be returned from; the operator ticks one and
// "OK" opens the return dialog on it.
class TfrmSelectieAvizeDeRetur : public Form {
    Q_OBJECT
public:
    TfrmSelectieAvizeDeRetur();
    QString pPartener, pTipDoc;
    QDateTime pDataDocNou;
    QString pNrDocNou;
    std::function<void()> reread; // the editor's header and lines re-read
    Dataset& dsSelectie() { return *m_ds; }
    void ok(); // "OK"

protected:
    void FormShow() override;

private:
    Dataset* m_ds = nullptr;
    grid::GridWidget* m_grid = nullptr;
};

// The lots the ticked note's lines took, the quantity to return typed per
// lot; "Genereaza Aviz de Retur" writes the return note.
class TfrmGenerareAvizDeReturPeLoturi : public Form {
    Q_OBJECT
public:
    TfrmGenerareAvizDeReturPeLoturi();
    QDateTime pDataDocNou;
    QString pTipDocNou, pNrDocNou;
    std::function<void()> reread;
    Dataset& dsRetur() { return *m_ds; }
    bool genereaza(); // "Genereaza Aviz de Retur"; false when refused

protected:
    void FormShow() override;

private:
    Dataset* m_ds = nullptr;
    grid::GridWidget* m_grid = nullptr;
};

// One line of a discharged note: each lot of its article in the note's
// warehouse (free stock plus what the line took) and what the line took;
// "Operare Corectii" sets the line's quantity and takes to the typed ones
// (the re-operation: the takes only, the line's quantity kept).
class TfrmCorectareCantitatePeOPozitieDinAvzC : public Form {
    Q_OBJECT
public:
    TfrmCorectareCantitatePeOPozitieDinAvzC();
    bool reoperation = false; // "Reoperare in stoc a unei pozitii din aviz"
    QString pMag;
    QDateTime pDataDoc;
    QString pTipDoc, pNrDoc;
    int pScv = 0;
    QString pArticol;
    std::function<void()> reread;
    Dataset& dsOferta() { return *m_ds; }
    bool operareCorectii(); // "Operare Corectii"

protected:
    void FormShow() override;
    void FormClose() override;

private:
    Dataset* m_ds = nullptr;
    LotOfferPanel m_panel;
};

// "Lista Facturi Emise": every document made from the note, whatever its kind.
class TfrmListaFacturiEmise : public TNoteGridForm {
    Q_OBJECT
public:
    TfrmListaFacturiEmise();
    void showOn(const DocumentKey& note);
    Dataset& dsDocCreare() { return *m_ds; }

protected:
    void FormShow() override;
};

namespace avzcopies {
// "&Copiere Aviz" / "Copiere Aviz in &Rosu": the editor then shows the copy.
void copiere(TDocEditorWindow& w, bool red);
// "Generare Aviz de Retur pe Loturi".
void returPeLoturi(TDocEditorWindow& w);
// "Corectare cantitate pe o pozitie din aviz" on the current line.
void corectareCantitate(TDocEditorWindow& w);
// "Reoperare in stoc a unei pozitii din aviz" on the current line.
void reoperareInStoc(TDocEditorWindow& w);
// "Lista Facturi Emise".
void listaFacturiEmise(TDocEditorWindow& w);
} // namespace avzcopies

} // namespace qir
