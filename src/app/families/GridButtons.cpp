/*
 * Puts export, open, layout and print buttons on a window's bar and offers the work behind the
 * first three as functions of their own. Export and open share the label: the export writes the
 * file name into it and the open button reads it back, so the label's text is the record of the
 * last file. Each click runs through runGuarded, which takes the errors the work throws, such as
 * the UserError of a failed open.
 */
#include "app/families/GridButtons.h"
#include "app/windows/FrmExportGrid.h"
#include "app/windows/FrmGridStyle.h"
#include "core/Dialogs.h"
#include "core/Shell.h"
#include "core/Window.h"
#include "core/grid/GridWidget.h"
#include <QBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace qir {

namespace {
// Created empty at the first call; while it is empty, the print button shows the system's print
// dialog.
std::function<void(grid::GridWidget&, const QString&)>& printRunner() {
    static std::function<void(grid::GridWidget&, const QString&)> r;
    return r;
}
} // namespace

void exportGridInto(grid::GridView& g, QLabel* label) {
    Tfrm_Export_Grid* dlg = frm_Export_Grid();
    dlg->ExpGrid = &g;
    // Clears any result of an earlier showing, so that only a fresh acceptance changes the label;
    // after a cancel it keeps the previous file name.
    dlg->setResult(QDialog::Rejected);
    if (dlg->showModal() == QDialog::Accepted && label) label->setText(dlg->sFileName);
}

void openExportedFile(const QString& file) {
    if (file.trimmed().isEmpty()) return;
    // An empty answer text means the file was opened; any other text becomes the error.
    const QString msg = shellOpenAnswerText(shell().execute(QStringLiteral("Open"), file.trimmed()));
    if (!msg.isEmpty()) throw UserError(msg);
}

void showGridLayoutStore(const QString& key, grid::GridView& g) {
    TfrmGridStyle* st = frmGridStyle();
    st->v_grid_name = key;
    // The window keeps a bare pointer, so the grid has to live for as long as the window uses it.
    st->v_grid = &g;
    st->showForm();
}

ExportButtons addExportButtons(QWidget* owner, QBoxLayout* bar, grid::GridWidget* g, const QString& labelName,
                               const GridButtonCaptions& captions) {
    auto* bx = new QPushButton(captions.exportGrid, owner);
    auto* bo = new QPushButton(captions.open, owner);
    for (QPushButton* b : {bx, bo}) b->setAutoDefault(false);
    auto* label = new QLabel(owner);
    label->setObjectName(labelName);
    // With owner as context the connection ends when owner is destroyed; the grid and the label
    // are captured as pointers and must last until then.
    QObject::connect(bx, &QPushButton::clicked, owner,
                     [g, label] { runGuarded([g, label] { exportGridInto(g->grid(), label); }); });
    // Before the first export the label is empty and the press does nothing.
    QObject::connect(bo, &QPushButton::clicked, owner,
                     [label] { runGuarded([label] { openExportedFile(label->text()); }); });
    bar->addWidget(bx);
    bar->addWidget(new QLabel(captions.lastFile, owner));
    // The stretch gives the label the bar's spare width, since file names can be long.
    bar->addWidget(label, 1);
    bar->addWidget(bo);
    return {bx, bo, label};
}

QPushButton* addLayoutButton(QWidget* owner, QBoxLayout* bar, grid::GridWidget* g, const QString& key,
                             const GridButtonCaptions& captions) {
    auto* b = new QPushButton(captions.layout, owner);
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, owner,
                     [g, key] { runGuarded([g, key] { showGridLayoutStore(key, g->grid()); }); });
    bar->addWidget(b);
    return b;
}

QPushButton* addPrintButton(QWidget* owner, QBoxLayout* bar, grid::GridWidget* g, const QString& title) {
    auto* b = new QPushButton(QStringLiteral("Print"), owner);
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, owner, [owner, g, title] {
        runGuarded([owner, g, title] {
            // Looked up at each press, so a runner set after the button was made still takes
            // effect; it replaces both the dialog and the printing.
            if (printRunner()) {
                printRunner()(*g, title);
                return;
            }
            QPrinter printer;
            QPrintDialog dlg(&printer, owner);
            if (dlg.exec() == QDialog::Accepted) g->print(printer, title);
        });
    });
    bar->addWidget(b);
    return b;
}

// Passing an empty function brings the print dialog back.
void setGridPrintRunner(std::function<void(grid::GridWidget&, const QString&)> r) { printRunner() = std::move(r); }

} // namespace qir
