#pragma once
// Document lines (or a customer's rows) brought in from a spreadsheet: the
// operator chooses a workbook (.xlsx or .xls; its active sheet is read,
// core/XlsxReader.h) or copies the sheet's cells, the first row naming the
// columns, and the window stages them, one text column per header, in a
// temporary table of the session's pgConn. The editor that opened it then
// calls its import function on the same session, which reads that table and
// writes the document's lines.
//
// One window does this (TSheetImportForm); each import window is that window
// with its own caption, staging table, texts, sample workbook and buttons
// (SheetImportSpec). TfrmImportPoz runs its import function itself.
//
// The pasted text is the spreadsheet's clipboard form: rows by line breaks,
// cells by TAB.
#include "app/door/WindowContracts.h"
#include "core/Window.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <QUrl>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace qir {

// What makes one import window of the family.
struct SheetImportSpec {
    QString name; // the window's object name ("frmImportDocPozFromExcel")
    QString caption;
    QString table; // the staging table
    QString noFile = QStringLiteral("Nu s-a ales nici un fisier...");
    QString loaded = QStringLiteral("Fisierul Excel a fost importat!"); // empty: nothing shown
    QString sampleFile; // the sample workbook under help_qir/ of the help site; empty: no link
    QString sampleLabel = QStringLiteral("Descarca Model Fisier");
    bool loadCloses = true; // the load button closes the window with its result
    bool okButton = false; // a separate "OK" closing the window (Accepted only after a load)
};

class TSheetImportForm : public Form, public SheetImportWindow {
    Q_OBJECT
public:
    explicit TSheetImportForm(SheetImportSpec spec);

    const SheetImportSpec& spec() const { return m_spec; }
    // SheetImportWindow: shown modally, the sheet staged into `table` (the
    // window's own table afterwards); true when it was staged.
    bool stageSheetInto(const QString& table) override;
    // The column name of a header cell: " " and "," become "_", "-", "(",
    // ")" and "%" are removed, the rest lower-cased.
    static QString columnName(const QString& header);

    // Stages the text (the clipboard button runs it with the clipboard's
    // text): the staging table made anew with the header's columns and every
    // following row loaded, empty cells as NULL. The window's result becomes
    // Accepted only when everything was loaded; an error is raised otherwise.
    void load(const QString& text);
    // The same from the rows of a sheet (rows[0] is the header row).
    void loadRows(QList<QStringList> rows);
    // The active sheet of a workbook file.
    void loadFile(const QString& path);
    // "Importa Fisier Excel", as the operator presses it: the file chosen
    // (the no-file text when none), staged, the success text shown and, in
    // the windows whose load button closes, the window closed with its result.
    void pressLoadFile();
    // The clipboard button: the clipboard's text staged, then as above.
    void pressLoad();
    // "OK" of the windows that have one: closed, Accepted only after a load.
    void pressOk();
    // The sample workbook's address on the help site (empty without one);
    // the link opens it in the browser.
    QUrl sampleUrl() const;
    void openSample();

    int nrCol = 0; // header cells of the last load
    QStringList columns() const { return m_columns; }
    QString stagingTableName() const { return m_table; }
    Connection* connection() const;

    QLabel* heading() const { return m_heading; }
    QString sheetText() const; // the sheet as shown (the staged header's names)

protected:
    void FormShow() override;
    // After a successful load, before the window closes: the window's own
    // import (TfrmImportPoz); nothing by default.
    virtual void afterLoad() {}
    QPlainTextEdit* sheetView() const { return m_text; }

private:
    void finishLoad();

    SheetImportSpec m_spec;
    QLabel* m_heading = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_load = nullptr;
    QPushButton* m_loadFile = nullptr;
    QStringList m_columns;
    QString m_table;
};

// The consumption voucher's (and production note's) lines:
// o_import_doc_poz_from_excel_bc_np.
class TfrmImportDocPoz_NP_BC_din_excel : public TSheetImportForm {
    Q_OBJECT
public:
    TfrmImportDocPoz_NP_BC_din_excel();
    static QString stagingTable() { return QStringLiteral("temp_importdocpozexcel"); }
};

// A client invoice's or delivery note's lines: o_import_doc_poz_from_excel.
class TfrmImportDocPozFromExcel : public TSheetImportForm {
    Q_OBJECT
public:
    TfrmImportDocPozFromExcel();
};

// A client order's lines: o_import_doc_poz_from_excel_cmdc. The load button
// leaves the window open; "OK" closes it.
class TfrmImportPozitiiExcelCmd_C : public TSheetImportForm {
    Q_OBJECT
public:
    TfrmImportPozitiiExcelCmd_C();
};

// A client invoice's lines by the producers' codes:
// o_import_facturi_clienti_cod_la_producator_din_excel.
class TfrmImportFacturiClCodProducatorExcel : public TSheetImportForm {
    Q_OBJECT
public:
    TfrmImportFacturiClCodProducatorExcel();
};

// A client invoice's lines by own, bar or EAN code: o_qz_import_doc_poz_cod_din_excel.
class Tfrm_QZImportDocPozCodExcel : public TSheetImportForm {
    Q_OBJECT
public:
    Tfrm_QZImportDocPozCodExcel();
};

// A client invoice's lines from the DELSAROM sheet: o_luvra_import_factci_delsarom.
class TfrmImportDocPozExcelDELSAROM : public TSheetImportForm {
    Q_OBJECT
public:
    TfrmImportDocPozExcelDELSAROM();
};

// Lines of any document from a sheet, imported by the window itself
// (o_import_doc_poz over temp_importdocpoz): all lines or none, the first bad
// cell named by its row and column. Opened on the document (openOn, modal).
class TfrmImportPoz : public TSheetImportForm, public DocumentSideWindow {
    Q_OBJECT
public:
    TfrmImportPoz();
    void openOn(const DocumentLineRef& ref) override;

    QDate pDataDoc;
    QString pTipDoc;
    QString pNrDoc;
    QString headingText() const;

protected:
    void FormShow() override;
    void afterLoad() override;
};

} // namespace qir
