#pragma once
// "frmVerifStocTerminaleMobile": a document's quantities against the goods
// scanned for it on mobile terminals (view_scanare_stoc), the scans
// themselves (doc_poz_marfa_tm, corrected in place), and the generation of
// the document's lines or counted quantities from the scans, with the
// comparison exported as CSV and "&Deschide" opening that file. Document
// editors open it through the DocumentSideWindow contract, modally.
#include "app/door/WindowContracts.h"
#include "core/Value.h"
#include "core/Window.h"
#include <QDate>

class QLabel;
class QLineEdit;

namespace qir {

namespace grid {
class GridWidget;
}

class TfrmVerifStocTerminaleMobile : public Form, public DocumentSideWindow {
    Q_OBJECT
public:
    TfrmVerifStocTerminaleMobile();
    void openOn(const DocumentLineRef& ref) override;

    QDate pDataDoc;
    QString pTipDoc, pNrDoc;

    Dataset& dsVerifStocTerminaleMobile() { return *m_verif; }
    Dataset& dsDocPozMarfaTM() { return *m_scans; }
    grid::GridWidget& gridVerif() { return *m_gridVerif; }
    // "Genereaza pozitii document(+)" / "(-)".
    void genereazaPozitii(bool plus);
    // "Scrie cant faptica in inventar".
    void scrieFaptic();
    // "Export to CSV": the comparison grid; the file written (empty when
    // the operator cancelled).
    QString exportCsv();
    QString lastExport() const;

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void reopen();
    void runOnScans(const QString& function, const Value& cantPlus, const QString& done);
    Dataset* m_verif = nullptr;
    Dataset* m_scans = nullptr;
    grid::GridWidget* m_gridVerif = nullptr;
    QLineEdit* m_key[3] = {nullptr, nullptr, nullptr};
    QLabel* m_lblExport = nullptr;
};

} // namespace qir
