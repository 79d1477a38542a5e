#pragma once
// Lines of a consumption voucher (or a production note) brought in from a
// spreadsheet: the operator chooses a workbook (.xlsx or .xls; its active sheet is
// read, core/XlsxReader.h) or copies the sheet's cells, the first row naming
// the columns, and the window stages them, one text column per header, in the
// temporary table temp_importdocpozexcel of the session's pgConn. The editor
// that opened it then calls the import function on the same session, which
// reads that table and writes the document's lines.
//
// The pasted text is the spreadsheet's clipboard form: rows by line breaks,
// cells by TAB.
#include "app/door/WindowContracts.h"
#include "core/Window.h"
#include <QString>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

namespace qir {

class TfrmImportDocPoz_NP_BC_din_excel : public Form, public SheetImportWindow {
    Q_OBJECT
public:
    TfrmImportDocPoz_NP_BC_din_excel();

    static QString stagingTable() { return QStringLiteral("temp_importdocpozexcel"); }
    // SheetImportWindow: the same window staging into another table (an
    // order's lines); the voucher's table again afterwards.
    bool stageSheetInto(const QString& table) override;
    // The column name of a header cell: " " and "," become "_", "-", "(",
    // ")" and "%" are removed, the rest lower-cased.
    static QString columnName(const QString& header);

    // Stages the text (the load button runs it with the clipboard's text):
    // the staging table made anew with the header's columns and every
    // following row loaded, empty cells as NULL. The window's result becomes
    // Accepted only when everything was loaded; an error is raised otherwise.
    void load(const QString& text);
    // The same from the rows of a sheet (rows[0] is the header row).
    void loadRows(QList<QStringList> rows);
    // The active sheet of a workbook file.
    void loadFile(const QString& path);
    // "Importa Fisier Excel", as the operator presses it: the file chosen
    // ("Nu s-a ales nici un fisier..." when none), staged, the success text
    // shown and the window closed with its result.
    void pressLoadFile();
    // The clipboard button: the clipboard's text staged, then as above.
    void pressLoad();

    int nrCol = 0; // header cells of the last load
    QStringList columns() const { return m_columns; }
    Connection* connection() const;

protected:
    void FormShow() override;

private:
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_load = nullptr;
    QPushButton* m_loadFile = nullptr;
    QStringList m_columns;
    QString m_table = stagingTable();
};

} // namespace qir
