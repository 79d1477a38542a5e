/*
 * Brings a spreadsheet into a staging table, from a workbook or from the clipboard. Both ways end
 * in loadRows, which checks the header, stages the rows through VoucherService and only then
 * updates the text shown and the dialog's result. finishLoad follows with the afterLoad hook, the
 * success text and, where the spec says so, the closing. The result is the shared signal: it is
 * set to Rejected before each attempt and to Accepted only at the end, and the opener relies on
 * it. The derived windows differ by their SheetImportSpec; TfrmImportPoz also imports the staged
 * rows itself.
 */
#include "stock/FrmImportDocPozBC.h"
#include "stock/VoucherService.h"
#include "app/door/WindowRegistry.h"
#include "app/door/keys/StockKeys.h"
#include "app/services/HelpSite.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/XlsxReader.h"
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>

namespace qir {

namespace {
// The cells of a clipboard row (TAB-separated, no quoting).
QStringList cellsOf(QString line) {
    // Text with CR LF line ends is split at LF only, so the CR would otherwise stay in the last
    // cell and, in the header row, spoil the last column's name.
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    return line.split(QLatin1Char('\t'));
}

// Lets a constructor build its whole spec inside the initializer list, before the base class
// exists. adjust runs last, so it can override any default.
SheetImportSpec withSpec(QString name, QString caption, QString table, auto&& adjust) {
    SheetImportSpec s;
    s.name = std::move(name);
    s.caption = std::move(caption);
    s.table = std::move(table);
    adjust(s);
    return s;
}
} // namespace

// spec.name is read by the base class before the move, and m_table copies from m_spec because spec
// is empty by then. This depends on m_spec being declared before m_table.
TSheetImportForm::TSheetImportForm(SheetImportSpec spec)
    : Form(spec.name), m_spec(std::move(spec)), m_table(m_spec.table) {
    setWindowTitle(m_spec.caption);
    auto* root = new QVBoxLayout(this);
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("lblTitlu"));
    m_heading->setVisible(false);
    root->addWidget(m_heading);
    if (!m_spec.sampleFile.isEmpty()) {
        auto* sample =
            new QLabel(QStringLiteral("<a href=\"model\">") + m_spec.sampleLabel + QStringLiteral("</a>"), this);
        sample->setObjectName(QStringLiteral("labelQIRhelp"));
        connect(sample, &QLabel::linkActivated, this, [this] { runGuarded([this] { openSample(); }); });
        root->addWidget(sample);
    }
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("memoDate"));
    // The text is for display only: staging works from the rows passed to loadRows, never from
    // this box.
    m_text->setReadOnly(true);
    root->addWidget(m_text, 1);
    m_loadFile = new QPushButton(QStringLiteral("Importa Fisier Excel"), this);
    m_loadFile->setObjectName(QStringLiteral("cxButton1"));
    root->addWidget(m_loadFile);
    connect(m_loadFile, &QPushButton::clicked, this, [this] { runGuarded([this] { pressLoadFile(); }); });
    m_load = new QPushButton(QStringLiteral("Importa din ClipBoard"), this);
    m_load->setObjectName(QStringLiteral("btnClipboard"));
    root->addWidget(m_load);
    connect(m_load, &QPushButton::clicked, this, [this] { runGuarded([this] { pressLoad(); }); });
    if (m_spec.okButton) {
        auto* ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("btnOK"));
        root->addWidget(ok);
        connect(ok, &QPushButton::clicked, this, [this] { runGuarded([this] { pressOk(); }); });
    }
}

QString TSheetImportForm::sheetText() const { return m_text->toPlainText(); }

Connection* TSheetImportForm::connection() const { return roleConnection(ConnectionRole::PgConn); }

// The window can be shown again, so an Accepted left from an earlier showing must not count for
// this one.
void TSheetImportForm::FormShow() { setResult(QDialog::Rejected); }

QString TSheetImportForm::columnName(const QString& header) { return xlsx::headerColumnName(header); }

QUrl TSheetImportForm::sampleUrl() const {
    // An empty address tells the caller that there is no sample; otherwise the path is resolved
    // against the help site's address.
    if (m_spec.sampleFile.isEmpty()) return {};
    QUrl file;
    file.setPath(QStringLiteral("help_qir/") + m_spec.sampleFile); // blanks encoded, not cut
    return QUrl(helpSite()).resolved(file);
}

void TSheetImportForm::openSample() {
    if (!m_spec.sampleFile.isEmpty()) openHelpUrl(sampleUrl());
}

void TSheetImportForm::load(const QString& text) {
    QList<QStringList> rows;
    // Empty text still gives one row with one empty cell; loadRows drops it and raises the no-file
    // text.
    for (const QString& line : text.split(QLatin1Char('\n'))) rows << cellsOf(line);
    loadRows(std::move(rows));
}

void TSheetImportForm::loadFile(const QString& path) {
    BusyCursor busy;
    QList<QStringList> rows = xlsx::readActiveSheet(path).rows;
    // a file was chosen: an empty sheet is said as such, not as no file
    if (std::all_of(rows.cbegin(), rows.cend(), [](const QStringList& r) { return r.join(QString()).isEmpty(); }))
        throw UserError(
            QStringLiteral("Foaia activa a fisierului %1 nu are nici un rand").arg(QFileInfo(path).fileName()));
    loadRows(std::move(rows));
}

void TSheetImportForm::loadRows(QList<QStringList> rows) {
    // Set before any check, so whichever one throws, the result is already Rejected, even after an
    // earlier good load.
    setResult(QDialog::Rejected);
    // the clipboard ends its last row with a line break; a sheet may end in empty rows
    while (!rows.isEmpty() && rows.last().join(QString()).isEmpty()) rows.removeLast();
    if (rows.isEmpty()) throw UserError(m_spec.noFile);

    // Trimmed on a copy: the header's length fixes the number of staged columns, and unnamed cells
    // at its end add none.
    QStringList header = rows.first();
    // the header's cells up to its last named one (nrCol)
    while (!header.isEmpty() && header.last().trimmed().isEmpty()) header.removeLast();
    if (header.isEmpty()) throw UserError(QStringLiteral("Primul rand al foii trebuie sa contina numele coloanelor"));
    // the names the import functions can read: no diacritics, no dots (a sheet's
    // "Preț" is refused, not staged as a column no function reads)
    static const QRegularExpression valid(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    QStringList names;
    QSet<QString> seen;
    // Checks run on the converted name, so headers that differ only in form collide: "Nr Doc" and
    // "nr,doc" both become nr_doc and the second is refused. "2024" is refused because a name may
    // not start with a digit. The messages count columns from 1, as a sheet's reader does.
    for (int c = 0; c < header.size(); ++c) {
        const QString n = columnName(header.at(c));
        if (n.isEmpty()) throw UserError(QStringLiteral("Coloana %1 nu are nume in primul rand").arg(c + 1));
        if (!valid.match(n).hasMatch()) throw UserError(QStringLiteral("Nume de coloana invalid: %1").arg(n));
        if (seen.contains(n))
            throw UserError(
                QStringLiteral("Coloana %1 are acelasi nume ca o coloana dinaintea ei: %2").arg(c + 1).arg(n));
        seen.insert(n);
        names << n;
    }

    // A sheet with only a header row gets this far with no data; it is staged as an empty table
    // and still counts as loaded.
    std::vector<CopyRow> data;
    data.reserve(size_t(rows.size() - 1));
    for (int r = 1; r < rows.size(); ++r) {
        const QStringList& cells = rows.at(r);
        // Each row has exactly as many values as there are names; a short row is filled up with
        // NULL and cells beyond the header are dropped. With three columns, the cells "a", "",
        // "c", "d" are staged as a, NULL, c. A blank row between others is kept as a row of NULLs.
        CopyRow row(size_t(names.size()));
        for (int c = 0; c < names.size() && c < cells.size(); ++c)
            if (!cells.at(c).isEmpty()) row[size_t(c)] = cells.at(c);
        data.push_back(std::move(row));
    }

    BusyCursor busy;
    // Must come before the members and the text are changed: if staging throws, nrCol, m_columns
    // and the sheet shown still describe the last successful load.
    VoucherService(*connection()).stageSheet(m_table, names, data);

    nrCol = names.size();
    m_columns = names;
    rows[0] = names; // the header shown with the staged names
    QStringList shown;
    // Rows are shown with all their cells, including those beyond the header that were not staged.
    for (const QStringList& r : rows) shown << r.join(QLatin1Char('\t'));
    m_text->setPlainText(shown.join(QLatin1Char('\n')));
    setResult(QDialog::Accepted);
}

// Called only after a load that did not throw. afterLoad goes first because it may still refuse,
// and then neither the success text nor the closing happens.
void TSheetImportForm::finishLoad() {
    // a refusal of the window's own import leaves it open, its result Cancel
    afterLoad();
    if (!m_spec.loaded.isEmpty()) dialogs().message(m_spec.loaded);
    if (m_spec.loadCloses) done(QDialog::Accepted);
}

void TSheetImportForm::pressLoadFile() {
    // Done before the file dialog opens, so cancelling it after an earlier good load does not
    // leave that load's Accepted in place.
    setResult(QDialog::Rejected);
    const QString path =
        dialogs().openFileName(QStringLiteral("Importa Fisier Excel"), QString(), xlsx::workbookFilter());
    if (path.isEmpty()) throw UserError(m_spec.noFile);
    loadFile(path); // a refusal leaves the window open, its result Cancel
    finishLoad();
}

void TSheetImportForm::pressLoad() {
    setResult(QDialog::Rejected);
    const QClipboard* cb = QApplication::clipboard();
    // Without a clipboard the text is empty, which ends in the no-file message like an empty
    // clipboard.
    load(cb ? cb->text() : QString()); // a refusal leaves the window open, its result Cancel
    finishLoad();
}

// A good load followed by a failed one closes as Rejected, because each attempt resets the result
// first.
void TSheetImportForm::pressOk() {
    // OK only for a sheet staged in this showing: the opener never imports stale rows
    done(result() == QDialog::Accepted ? QDialog::Accepted : QDialog::Rejected);
}

// Redirects one showing to the caller's table. The loads run inside showModal and read m_table, so
// it has to be set before the window opens.
bool TSheetImportForm::stageSheetInto(const QString& table) {
    m_table = table;
    // Restores the window's own table on return and also when showModal throws; otherwise the next
    // plain use would stage into the previous caller's table.
    struct Back {
        TSheetImportForm& w;
        ~Back() { w.m_table = w.m_spec.table; }
    } back{*this};
    return showModal() == QDialog::Accepted;
}

// ----------------------------------------------------------------- the import windows

TfrmImportDocPoz_NP_BC_din_excel::TfrmImportDocPoz_NP_BC_din_excel()
    : TSheetImportForm(withSpec(QStringLiteral("frmImportDocPoz_NP_BC_din_excel"),
                                QStringLiteral("Import pozitii NP/BC PVC+/- din Excel"), stagingTable(),
                                [](SheetImportSpec& s) {
                                    s.sampleFile = QStringLiteral("ModelImportPozitiiExcel_BC_NP_PVCplusminus.xlsx");
                                })) {}

// Stages into the same table name as TfrmImportDocPoz_NP_BC_din_excel, so on one session the rows
// must be imported before the other window stages its own.
TfrmImportDocPozFromExcel::TfrmImportDocPozFromExcel()
    : TSheetImportForm(withSpec(QStringLiteral("frmImportDocPozFromExcel"), QStringLiteral("Import pozitii din Excel"),
                                QStringLiteral("temp_importdocpozexcel"), [](SheetImportSpec& s) {
                                    s.sampleFile = QStringLiteral("MostraImportPozitiiExcel.xlsx");
                                })) {}

TfrmImportPozitiiExcelCmd_C::TfrmImportPozitiiExcelCmd_C()
    : TSheetImportForm(withSpec(QStringLiteral("frmImportPozitiiExcelCmd_C"),
                                QStringLiteral("Import pozitii comanda din Excel"),
                                QStringLiteral("temp_importdocpozexcel_cmdc"), [](SheetImportSpec& s) {
                                    // The blanks belong to the file name, including the one before
                                    // the extension; sampleUrl encodes them.
                                    s.sampleFile = QStringLiteral("Model ImportPozitiiExcelCmd_C .xlsx");
                                    s.sampleLabel = QStringLiteral("Model Fisier");
                                    // These two go together: a load leaves the window open with
                                    // its result Accepted, and OK then passes that result to the
                                    // opener.
                                    s.loadCloses = false;
                                    s.okButton = true;
                                })) {}

// loadCloses keeps its default, so a successful load closes this window by itself and OK serves
// for leaving without one. With no sampleFile set, no sample link is built.
TfrmImportFacturiClCodProducatorExcel::TfrmImportFacturiClCodProducatorExcel()
    : TSheetImportForm(withSpec(QStringLiteral("frmImportFacturiClCodProducatorExcel"),
                                QStringLiteral("Import facturi client cu cod producator din Excel"),
                                QStringLiteral("aimport_qz"), [](SheetImportSpec& s) { s.okButton = true; })) {}

Tfrm_QZImportDocPozCodExcel::Tfrm_QZImportDocPozCodExcel()
    : TSheetImportForm(withSpec(QStringLiteral("frm_QZImportDocPozCodExcel"),
                                QStringLiteral("Import pozitii cu cod din Excel"),
                                QStringLiteral("import_qz_cod_excel"), [](SheetImportSpec& s) {
                                    s.noFile = QStringLiteral("Nu s-a ales niciun fisier...");
                                    s.sampleFile = QStringLiteral("ModelImportPozitiiCodExcel_QZ.xls");
                                })) {}

TfrmImportDocPozExcelDELSAROM::TfrmImportDocPozExcelDELSAROM()
    : TSheetImportForm(withSpec(QStringLiteral("frmImportDocPozExcelDELSAROM"),
                                QStringLiteral("Import pozitii din Excel DELSAROM"), QStringLiteral("aimport_delsarom"),
                                [](SheetImportSpec& s) {
                                    s.noFile = QStringLiteral("Nu s-a ales niciun fisier...");
                                    s.loaded = QStringLiteral("Fisierul excel a fost importat!");
                                    s.sampleFile = QStringLiteral("MostraImportPozDelsarom.xls");
                                })) {}

TfrmImportPoz::TfrmImportPoz()
    : TSheetImportForm(withSpec(QStringLiteral("frmImportPoz"), QStringLiteral("Import pozitii"),
                                QStringLiteral("temp_importdocpoz"), [](SheetImportSpec& s) {
                                    s.noFile = QStringLiteral("Nu s-a ales niciun fisier...");
                                    s.loaded = QStringLiteral("Pozitiile au fost importate");
                                    s.sampleFile = QStringLiteral("Mostra_import_pozitii_document.xlsx");
                                })) {
    // The heading is created hidden by the base class; this window needs it to name the target
    // document.
    heading()->setVisible(true);
}

// Only stores the document. The heading is written in FormShow, so openOn has to be called before
// the window is shown.
void TfrmImportPoz::openOn(const DocumentLineRef& ref) {
    pDataDoc = ref.dataDoc;
    pTipDoc = ref.tipDoc;
    pNrDoc = ref.nrDoc;
}

// For example, type NIR, number 12 and 5 March 2024 give "Importa pozitii pentru NIR nr 12 din
// 05.03.2024".
QString TfrmImportPoz::headingText() const {
    return QStringLiteral("Importa pozitii pentru ") + pTipDoc + QStringLiteral(" nr ") + pNrDoc +
           QStringLiteral(" din ") + pDataDoc.toString(QStringLiteral("dd.MM.yyyy"));
}

void TfrmImportPoz::FormShow() {
    TSheetImportForm::FormShow();
    heading()->setText(headingText());
    // Removes the sheet of an earlier showing, which may have belonged to another document.
    sheetView()->clear();
}

void TfrmImportPoz::afterLoad() {
    // loadRows has just set Accepted for the staging alone; here success also needs the import, so
    // the result is withdrawn until that is done.
    setResult(QDialog::Rejected);
    if (!pDataDoc.isValid() || pTipDoc.isEmpty() || pNrDoc.isEmpty())
        throw UserError(QStringLiteral("Nu s-a ales documentul in care se importa pozitiile"));
    BusyCursor busy;
    // on the session holding the staged rows; one statement: every line or none
    VoucherService(*connection()).importDocumentLines(profile().gEmitent, {pDataDoc, pTipDoc, pNrDoc});
    // Reached only when the import did not throw; after a refusal the sheet stays visible, so the
    // operator can look up the cell named in the message.
    sheetView()->clear();
    setResult(QDialog::Accepted);
}

QIR_REGISTER_WINDOW(TfrmImportDocPoz_NP_BC_din_excel)
QIR_REGISTER_WINDOW(TfrmImportDocPozFromExcel)
QIR_REGISTER_WINDOW(TfrmImportPozitiiExcelCmd_C)
QIR_REGISTER_WINDOW(TfrmImportFacturiClCodProducatorExcel)
QIR_REGISTER_WINDOW(Tfrm_QZImportDocPozCodExcel)
QIR_REGISTER_WINDOW(TfrmImportDocPozExcelDELSAROM)
QIR_REGISTER_WINDOW(TfrmImportPoz)

} // namespace qir
