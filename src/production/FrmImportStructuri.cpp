/*
 * Two ways of bringing product structures into the database, both in two stages: the data is
 * staged on the ConQIR connection, then one call builds the structures from it. The matrix window
 * has a button for each stage, so the workbook can be looked at before it is imported. The paste
 * window does both in one go with checks between them; codes that fail are listed in the grid of
 * TfrmLipsaCod_art and nothing is imported. Both stages must use the same connection, since the
 * import calls are given no lines of their own.
 */
#include "production/FrmImportStructuri.h"
#include "production/FrmStructuri.h"
#include "production/StructureImport.h"
#include "production/WindowParts.h"
#include "app/services/HelpSite.h"
#include "app/door/WindowRegistry.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/XlsxReader.h"
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace qir {

TfrmImportStructuriFormatMatriceal::TfrmImportStructuriFormatMatriceal()
    : Form(QStringLiteral("frmImportStructuriFormatMatriceal")) {
    setTranslated(false); // its captions stay as designed in every language
    setWindowTitle(QStringLiteral("Import structuri format matriceal"));
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* b1 = commandButton(this, QStringLiteral("Importa Fisier Excel"), QStringLiteral("cxButton1"));
    auto* b2 = commandButton(this, QStringLiteral("Importa Structura"), QStringLiteral("cxButton2"));
    for (QPushButton* b : {b1, b2}) top->addWidget(b);
    // The target "model" only makes the text a link: the handler ignores it and opens the sample
    // workbook at a path resolved against helpSite().
    auto* help = new QLabel(QStringLiteral("<a href=\"model\">Descarca Model Fisier</a>"), this);
    help->setObjectName(QStringLiteral("labelQIRhelp"));
    top->addWidget(help);
    top->addStretch(1);
    root->addLayout(top);
    connect(help, &QLabel::linkActivated, this, [] {
        openHelpUrl(
            QUrl(helpSite())
                .resolved(QUrl(QStringLiteral("help_qir/Mostra%20Import%20Structuri%20Format%20Matriceal.xlsx"))));
    });
    m_sheet = new QTableWidget(this);
    m_sheet->setObjectName(QStringLiteral("dxSpreadSheet1"));
    // The table is for viewing: loadFile() stages the rows as read from the file, so an edit made
    // here would not reach them.
    m_sheet->setEditTriggers(QAbstractItemView::NoEditTriggers);
    root->addWidget(m_sheet, 1);
    connect(b1, &QPushButton::clicked, this, [this] { runGuarded([this] { importaFisierExcel(); }); });
    connect(b2, &QPushButton::clicked, this, [this] { runGuarded([this] { importaStructura(); }); });
    resize(900, 600);
}

void TfrmImportStructuriFormatMatriceal::importaFisierExcel() {
    const QString path = dialogs().openFileName(QStringLiteral("Importa Fisier Excel"), {}, xlsx::workbookFilter());
    // An empty path means that no file was chosen. The exception ends the command before the table
    // or the staged rows are touched.
    if (path.isEmpty()) throw UserError(QStringLiteral("Nu s-a ales nici un fisier..."));
    loadFile(path);
}

// Fills the table first and stages afterwards, from the sheet read and not from the table, so the
// sheet can be on display even when staging fails.
void TfrmImportStructuriFormatMatriceal::loadFile(const QString& path) {
    BusyCursor busy;
    const xlsx::Sheet sheet = xlsx::readActiveSheet(path);
    int cols = 0;
    // The table is as wide as the longest row: rows of 3, 5 and 4 cells give 5 columns, headed by
    // the letters of indexes 0 to 4. A sheet without rows leaves cols at 0.
    for (const QStringList& r : sheet.rows) cols = std::max(cols, int(r.size()));
    m_sheet->clear();
    m_sheet->setRowCount(int(sheet.rows.size()));
    m_sheet->setColumnCount(cols);
    QStringList letters;
    for (int c = 0; c < cols; ++c) letters << production::columnLetters(c);
    m_sheet->setHorizontalHeaderLabels(letters);
    // value(0) gives an empty row when the sheet has none, where rows[0] would be out of range.
    const production::MatrixHeader h = production::matrixHeader(sheet.rows.value(0));
    for (int r = 0; r < sheet.rows.size(); ++r)
        for (int c = 0; c < sheet.rows[r].size(); ++c) {
            // the header row shows the column names it stages
            const QString text = r == 0 && c < h.columns.size() ? h.columns[c] : sheet.rows[r][c];
            // Empty cells get no item, nor do the cells past the end of a short row, so item(r, c)
            // is null there and a reader of sheet() must test for it.
            if (!text.isEmpty()) m_sheet->setItem(r, c, new QTableWidgetItem(text));
        }
    // Held at 0 while staging runs: if stageMatrix() throws, nrCol() does not report columns that
    // were not staged.
    m_nrCol = 0;
    production::stageMatrix(*roleConnection(ConnectionRole::ConQIR), sheet);
    m_nrCol = int(h.columns.size());
    if (m_sheet->rowCount() > 0) m_sheet->setCurrentCell(m_sheet->rowCount() - 1, 0);
    dialogs().message(QStringLiteral("Fisierul Excel a fost importat!"));
}

// Reads neither the file nor the table: it works on what loadFile() staged earlier on this
// connection. The message comes only if importMatrix() did not throw.
void TfrmImportStructuriFormatMatriceal::importaStructura() {
    {
        BusyCursor busy;
        production::importMatrix(*roleConnection(ConnectionRole::ConQIR), profile().gEmitent);
    }
    dialogs().message(QStringLiteral("S-a importat structura !"));
}

// ----------------------------------------------------------------- clipboard

TfrmImport_StructuraProdus::TfrmImport_StructuraProdus() : Form(QStringLiteral("frmImport_StructuraProdus")) {
    setTranslated(false); // its captions stay as designed in every language
    setWindowTitle(QStringLiteral("Import Structura Produs"));
    auto* root = new QVBoxLayout(this);
    auto* box =
        new QGroupBox(QStringLiteral(" Preluare date (cod_produs cod_component cantitate) din ClipBoard "), this);
    auto* boxL = new QVBoxLayout(box);
    boxL->addWidget(new QLabel(QStringLiteral("Paste here from ClipBoard"), box));
    m_memo = new QPlainTextEdit(box);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    boxL->addWidget(m_memo, 1);
    root->addWidget(box, 1);
    auto* row = new QHBoxLayout;
    auto* b1 = commandButton(this, QStringLiteral("Clear Data"), QStringLiteral("Button1"));
    auto* b2 = commandButton(this, QStringLiteral("PreluareDateInQIR"), QStringLiteral("Button2"));
    for (QPushButton* b : {b1, b2}) row->addWidget(b);
    row->addStretch(1);
    root->addLayout(row);
    connect(b1, &QPushButton::clicked, m_memo, &QPlainTextEdit::clear);
    connect(b2, &QPushButton::clicked, this, [this] { runGuarded([this] { preluareDateInQIR(); }); });
    resize(600, 500);
}

// An empty list returns false with no message. Otherwise the codes are set before showModal(),
// which holds the caller until the list is closed, so the lists of several failed checks come one
// after another.
bool TfrmImport_StructuraProdus::listCodes(const QList<QPair<QString, QString>>& codes, const QString& text) {
    if (codes.isEmpty()) return false;
    dialogs().message(text);
    TfrmLipsaCod_art& l = form<TfrmLipsaCod_art>();
    l.setCodes(codes);
    l.showModal();
    return true;
}

// Parses, stages, checks and imports, in that order. A text that does not parse stops before
// anything is staged, while failed checks are all reported before the import is given up, so the
// operator can correct them in one pass.
bool TfrmImport_StructuraProdus::preluareDateInQIR() {
    const production::PastedStructure paste = production::parsePastedStructure(m_memo->toPlainText());
    // An empty paste has no error text, only no lines, and gets its own first message; the second
    // message follows in both cases.
    if (!paste.error.isEmpty() || paste.lines.isEmpty()) {
        dialogs().message(paste.error.isEmpty() ? QStringLiteral("Zona de Paste este goala") : paste.error);
        dialogs().message(QStringLiteral("Zona de Paste nu respecta structura ceruta, sau aveti in interior informatii "
                                         "nule ! -Corectati si reveniti!"));
        return false;
    }
    Connection& c = *roleConnection(ConnectionRole::ConQIR);
    production::stagePasted(c, paste.lines);
    const production::PastedChecks checks = production::checkPasted(c);
    bool eroare = false;
    const int produse = checks.products;
    // One product per paste: a count of 1 passes, 2 or more is an error.
    if (produse > 1) {
        dialogs().message(QStringLiteral("Aveti mai multe coduri de produse in selectie ! NrCoduri=") +
                          QString::number(produse));
        eroare = true;
    }
    const int multiple = checks.repeatedComponents;
    if (multiple > 0) {
        dialogs().message(QStringLiteral("Aveti coduri de component repetate in selectie ! NrCoduriMultiple=") +
                          QString::number(multiple));
        eroare = true;
    }
    // |= evaluates its right side even when eroare is already true, so each list is shown; with ||
    // the first error would hide the later ones.
    eroare |=
        listCodes(checks.missingProducts, QStringLiteral("Aveti in selectie coduri de produs inexistente in BD QIR !"));
    eroare |= listCodes(checks.missingComponents,
                        QStringLiteral("Aveti in selectie coduri de component inexistente in BD QIR !"));
    eroare |= listCodes(checks.productsWithStructure,
                        QStringLiteral("Aveti in selectie cod de produs care este deja inserat ca "
                                       "produs cu structura in BD QIR !"));
    if (eroare) {
        dialogs().message(QStringLiteral("Nu se va importa nimic in BD QIR ! Corectati erorile semnalate"));
        return false;
    }
    QString produs;
    {
        BusyCursor busy;
        produs = production::importPasted(c, profile().gEmitent, profile().gLocDefault);
    }
    // The paste window can be open without the structures window, so the pointer is tested first;
    // the lists are then refreshed for the product just written.
    if (TfrmStructuri* s = existingForm<TfrmStructuri>(); s && s->listsOpen()) s->refreshLists(produs);
    return true;
}

TfrmLipsaCod_art::TfrmLipsaCod_art() : Form(QStringLiteral("frmLipsaCod_art")) {
    setTranslated(false); // its captions stay as designed in every language
    setWindowTitle(QStringLiteral("Coduri lipsa"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QStringLiteral("Cod articol (cod_art) lipsa din nomenclator (tabela Articol) "), this));
    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->setColumnCount(2);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Cod articol"), QStringLiteral("Articol")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    root->addWidget(m_grid, 1);
    resize(500, 350);
}

void TfrmLipsaCod_art::setCodes(const QList<QPair<QString, QString>>& codes) {
    // The rows must exist before setItem() can fill them. A shorter list than the last one drops
    // the surplus rows, and the table owns the items and deletes those it replaces.
    m_grid->setRowCount(int(codes.size()));
    for (int i = 0; i < codes.size(); ++i) {
        m_grid->setItem(i, 0, new QTableWidgetItem(codes[i].first));
        m_grid->setItem(i, 1, new QTableWidgetItem(codes[i].second));
    }
}

// Reads the codes back in row order; a row without an item in the second column gives an empty
// text for it.
QList<QPair<QString, QString>> TfrmLipsaCod_art::codes() const {
    QList<QPair<QString, QString>> out;
    for (int i = 0; i < m_grid->rowCount(); ++i)
        out << qMakePair(m_grid->item(i, 0)->text(), m_grid->item(i, 1) ? m_grid->item(i, 1)->text() : QString());
    return out;
}

QIR_REGISTER_WINDOW(TfrmImportStructuriFormatMatriceal)
QIR_REGISTER_WINDOW(TfrmImport_StructuraProdus)
QIR_REGISTER_WINDOW(TfrmLipsaCod_art)

} // namespace qir
