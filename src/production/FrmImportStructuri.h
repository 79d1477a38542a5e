#pragma once
// TfrmImportStructuriFormatMatriceal: loads a workbook in matrix layout
// (products on rows, components on columns), shows it and stages it in the
// session's temp_structuri_matrice ("Importa Fisier Excel"); "Importa
// Structura" builds the structures from the staged sheet in one database
// call, all of them or none.
#include "core/Window.h"

class QTableWidget;

namespace qir {

class TfrmImportStructuriFormatMatriceal : public Form {
    Q_OBJECT
public:
    TfrmImportStructuriFormatMatriceal();
    // "Importa Fisier Excel": asks for the file through the dialogs service.
    void importaFisierExcel();
    // Loads and stages one file.
    void loadFile(const QString& path);
    // "Importa Structura".
    void importaStructura();
    int nrCol() const { return m_nrCol; }
    QTableWidget* sheet() const { return m_sheet; }

private:
    QTableWidget* m_sheet = nullptr;
    int m_nrCol = 0;
};

} // namespace qir
