#pragma once
// TfrmImportStructuriFormatMatriceal: loads a workbook in matrix layout
// (products on rows, components on columns), shows it and stages it in the
// session's temp_structuri_matrice ("Importa Fisier Excel"); "Importa
// Structura" builds the structures from the staged sheet in one database
// call, all of them or none.
//
// TfrmImport_StructuraProdus (from the structures window): one product's
// structure pasted from the clipboard, checked line by line and code by code
// (each failed check told, codes without an article or already structured
// listed in TfrmLipsaCod_art), then written in one database call.
#include "core/Window.h"
#include <QList>
#include <QPair>

class QPlainTextEdit;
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

class TfrmImport_StructuraProdus : public Form {
    Q_OBJECT
public:
    TfrmImport_StructuraProdus();
    QPlainTextEdit* memo() const { return m_memo; }
    // "PreluareDateInQIR": true when the structure was written.
    bool preluareDateInQIR();

private:
    QPlainTextEdit* m_memo = nullptr;
    // Shows the codes of a check in TfrmLipsaCod_art; true when there were any.
    bool listCodes(const QList<QPair<QString, QString>>& codes, const QString& text);
};

class TfrmLipsaCod_art : public Form {
    Q_OBJECT
public:
    TfrmLipsaCod_art();
    void setCodes(const QList<QPair<QString, QString>>& codes);
    QList<QPair<QString, QString>> codes() const;

private:
    QTableWidget* m_grid = nullptr;
};

} // namespace qir
