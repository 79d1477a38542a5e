/*
 * Builds a window with a bar of actions above a read-only grid, and turns worksheet rows into rows
 * for a database copy. A derived window adds its buttons and links, asks for a workbook, shows the
 * sheet read from it, then passes the same sheet through sheetRows and the result to stageRows.
 * The grid is display only: the staged data comes from the sheet, not from the grid's items.
 */
#include "masterdata/SheetImportLayout.h"
#include "core/Dialogs.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace qir {

TSheetImportLayout::TSheetImportLayout(const QString& name, const QString& caption, QWidget* parent) : Form(name, parent) {
    setWindowTitle(caption);
    auto* root = new QVBoxLayout(this);
    m_bar = new QHBoxLayout;
    // The stretch goes in first and stays last, because addButton and addLink insert at count() -
    // 1. With two buttons present the count is 3, so the next one goes in at index 2, right before
    // the stretch.
    m_bar->addStretch();
    root->addLayout(m_bar);
    m_sheet = new QTableWidget(this);
    m_sheet->setObjectName(QStringLiteral("Sheet"));
    m_sheet->setEditTriggers(QAbstractItemView::NoEditTriggers);
    root->addWidget(m_sheet, 1);
    resize(900, 500);
}

QPushButton* TSheetImportLayout::addButton(const QString& caption, const QString& objectName,
                                         std::function<void()> action) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(objectName);
    // In a dialog Qt makes push buttons auto-default, and Enter could then start an import action.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [action = std::move(action)] { runGuarded(action); });
    m_bar->insertWidget(m_bar->count() - 1, b); // before the stretch
    return b;
}

QLabel* TSheetImportLayout::addLink(const QString& caption, const QString& objectName, std::function<void()> action) {
    // The href only makes Qt emit linkActivated; its target is ignored by the handler.
    auto* l = new QLabel(QStringLiteral("<a href=\"link\">%1</a>").arg(caption), this);
    l->setObjectName(objectName);
    connect(l, &QLabel::linkActivated, this, [action = std::move(action)] { runGuarded(action); });
    m_bar->insertWidget(m_bar->count() - 1, l);
    return l;
}

QString TSheetImportLayout::chooseWorkbook(const QString& noFile) {
    const QString path =
        dialogs().openFileName(QStringLiteral("Importa Fisier Excel"), QString(), xlsx::workbookFilter());
    // A cancelled dialog gives an empty path, so callers that get a return value have a path to
    // open.
    if (path.isEmpty()) throw UserError(noFile);
    return path;
}

void TSheetImportLayout::showRows(const xlsx::Sheet& s, int columns, const QStringList& headers,
                                const std::function<QString(int, int, const QString&)>& text) {
    // Rows of 3, 5 and 2 cells with `columns` 0 give a grid of 5 columns.
    if (columns <= 0)
        for (const QStringList& r : s.rows) columns = std::max(columns, int(r.size()));
    // Clearing keeps the old dimensions, so both counts are set afresh, and before the headers,
    // since labels past the column count are dropped.
    m_sheet->clear();
    m_sheet->setRowCount(int(s.rows.size()));
    m_sheet->setColumnCount(columns);
    if (!headers.isEmpty()) m_sheet->setHorizontalHeaderLabels(headers);
    for (int r = 0; r < s.rows.size(); ++r)
        for (int c = 0; c < s.rows.at(r).size() && c < columns; ++c)
            m_sheet->setItem(r, c, new QTableWidgetItem(text(r, c, s.rows.at(r).at(c))));
    if (!s.rows.isEmpty()) m_sheet->setCurrentCell(int(s.rows.size()) - 1, 0);
}

std::vector<CopyRow> sheetRows(const xlsx::Sheet& sheet, int columns, const QString& beyond,
                               const std::function<void(int row, const QStringList& cells)>& check) {
    std::vector<CopyRow> data;
    // Row 0 is the header. The error text counts from 1 (r + 1), while `check` receives r itself.
    for (int r = 1; r < sheet.rows.size(); ++r) {
        const QStringList& cells = sheet.rows.at(r);
        // Blanks beyond the last column are tolerated; with `columns` 3, cells from index 3 on
        // must be empty after trimming.
        for (int c = columns; c < cells.size(); ++c)
            if (!cells.at(c).trimmed().isEmpty())
                throw UserError(QString(beyond).arg(r + 1).arg(xlsx::columnLetters(c), cells.at(c)));
        if (check) check(r, cells);
        // Short rows are padded to full width. A cell holding only spaces is not empty and is kept
        // as text.
        CopyRow row(static_cast<size_t>(columns));
        for (int c = 0; c < columns && c < cells.size(); ++c)
            if (!cells.at(c).isEmpty()) row[size_t(c)] = cells.at(c);
        data.push_back(std::move(row));
    }
    return data;
}

int stageRows(Connection& c, const QString& drop, const QString& create, const QString& table,
              const QStringList& columns, const std::vector<CopyRow>& rows) {
    // The commit is reached only when drop, create and copy have all returned without throwing.
    Transaction t(c);
    c.execCommand(drop);
    c.execCommand(create);
    c.copyIn(table, columns, rows);
    t.commit();
    return int(rows.size());
}

} // namespace qir
