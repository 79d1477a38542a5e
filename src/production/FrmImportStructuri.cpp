#include "production/FrmImportStructuri.h"
#include "production/StructureImport.h"
#include "app/WindowRegistry.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/XlsxReader.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qir {

TfrmImportStructuriFormatMatriceal::TfrmImportStructuriFormatMatriceal()
    : Form(QStringLiteral("frmImportStructuriFormatMatriceal")) {
    setWindowTitle(QStringLiteral("Import structuri format matriceal"));
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* b1 = new QPushButton(QStringLiteral("Importa Fisier Excel"), this);
    b1->setObjectName(QStringLiteral("cxButton1"));
    auto* b2 = new QPushButton(QStringLiteral("Importa Structura"), this);
    b2->setObjectName(QStringLiteral("cxButton2"));
    for (QPushButton* b : {b1, b2}) {
        b->setAutoDefault(false);
        top->addWidget(b);
    }
    top->addStretch(1);
    root->addLayout(top);
    m_sheet = new QTableWidget(this);
    m_sheet->setObjectName(QStringLiteral("dxSpreadSheet1"));
    m_sheet->setEditTriggers(QAbstractItemView::NoEditTriggers);
    root->addWidget(m_sheet, 1);
    connect(b1, &QPushButton::clicked, this, [this] { runGuarded([this] { importaFisierExcel(); }); });
    connect(b2, &QPushButton::clicked, this, [this] { runGuarded([this] { importaStructura(); }); });
    resize(900, 600);
}

void TfrmImportStructuriFormatMatriceal::importaFisierExcel() {
    const QString path = dialogs().openFileName(QStringLiteral("Importa Fisier Excel"), {},
                                                QStringLiteral("Excel (*.xlsx)"));
    if (path.isEmpty()) throw UserError(QStringLiteral("Nu s-a ales nici un fisier..."));
    loadFile(path);
}

void TfrmImportStructuriFormatMatriceal::loadFile(const QString& path) {
    BusyCursor busy;
    const xlsx::Sheet sheet = xlsx::readActiveSheet(path);
    int cols = 0;
    for (const QStringList& r : sheet.rows) cols = std::max(cols, int(r.size()));
    m_sheet->clear();
    m_sheet->setRowCount(int(sheet.rows.size()));
    m_sheet->setColumnCount(cols);
    QStringList letters;
    for (int c = 0; c < cols; ++c) letters << production::columnLetters(c);
    m_sheet->setHorizontalHeaderLabels(letters);
    const production::MatrixHeader h = production::matrixHeader(sheet.rows.value(0));
    for (int r = 0; r < sheet.rows.size(); ++r)
        for (int c = 0; c < sheet.rows[r].size(); ++c) {
            // the header row shows the column names it stages
            const QString text = r == 0 && c < h.columns.size() ? h.columns[c] : sheet.rows[r][c];
            if (!text.isEmpty()) m_sheet->setItem(r, c, new QTableWidgetItem(text));
        }
    m_nrCol = 0;
    production::stageMatrix(*roleConnection(ConnectionRole::ConQIR), sheet);
    m_nrCol = int(h.columns.size());
    if (m_sheet->rowCount() > 0) m_sheet->setCurrentCell(m_sheet->rowCount() - 1, 0);
    dialogs().message(QStringLiteral("Fisierul Excel a fost importat!"));
}

void TfrmImportStructuriFormatMatriceal::importaStructura() {
    {
        BusyCursor busy;
        production::importMatrix(*roleConnection(ConnectionRole::ConQIR), profile().gEmitent);
    }
    dialogs().message(QStringLiteral("S-a importat structura !"));
}

QIR_REGISTER_WINDOW(TfrmImportStructuriFormatMatriceal)

} // namespace qir
