#pragma once
// A delivery note's lines from bar codes, from the note's editors: a code
// typed or scanned into the editor's field CodBare adds its article to the
// note (the database decides the line); the dialog "frmDoc_cod_bare"
// collects codes (typed one by one, or read from a bar-code collector's
// file) for the note, turns them into the note's lines while it has none,
// and compares the note's quantities per article with the collected ones.
#include "core/DocumentKey.h"
#include "core/Window.h"
#include <functional>

class QLineEdit;

namespace qir {

class TDocEditorWindow;
namespace grid {
class GridWidget;
}

class TfrmDoc_cod_bare : public Form {
    Q_OBJECT
public:
    TfrmDoc_cod_bare();
    // The note and how its opener re-reads its lines after an insert.
    void setNote(const DocumentKey& note, std::function<void()> rereadLines);
    Dataset& dsdoc_cod_bare() { return *m_coduri; }
    Dataset& dsErori() { return *m_erori; }
    QLineEdit* preluareCodBare() const { return m_preluare; }
    // Enter in PreluareCodBare: the code stored with quantity 1 (also an empty one).
    void typedBarcode();
    // "PreluareDateDinCititorCodBare": the collector program started on a
    // new file of the temporary folder, then the file read.
    void readCollector();
    // The collector's file: per line (double quotes dropped, fields split at
    // ",") the code and the quantity in the workstation's number format;
    // lines with either empty are skipped. A code of no single article, or
    // a box without its size, is kept with quantity 0 and told.
    void readCollectorFile(const QString& path);
    // "Inserare pozitii in Document pe baza codurilor de bare preluate in Doc_cod_bare".
    void insertLines();
    // "Verificare Articole/Cantitati in Document, pe baza codurilor de bare preluate in Doc_cod_bare".
    void checkNote();

protected:
    void FormShow() override;

private:
    void reopenCodes();
    Dataset* m_coduri = nullptr;
    Dataset* m_erori = nullptr;
    grid::GridWidget* m_gridCoduri = nullptr;
    grid::GridWidget* m_gridErori = nullptr;
    QLineEdit* m_preluare = nullptr;
    QLineEdit *m_dataDoc = nullptr, *m_tipDoc = nullptr, *m_nrDoc = nullptr;
    DocumentKey m_note;
    std::function<void()> m_reread;
};

namespace avzcodbare {
// The editor's field CodBare left or Enter pressed: a non-empty code added
// to the note by the database; in every case the field cleared and the
// note re-read (a refusal shown afterwards).
void codBare(TDocEditorWindow& w, QLineEdit& field);
// "VerificareArticole_CodBare/Generare pozitii Aviz".
void verificareCodBare(TDocEditorWindow& w);
// "Incepe": the note's scanning begins today (the header left in edit).
void incepeScanare(TDocEditorWindow& w);
} // namespace avzcodbare

} // namespace qir
