#pragma once
// The grid-window buttons for windows that are not query windows (several
// grids, tabs): "E&xportGrid" with the name of the last exported file beside
// "Ultimul fisier exportat:", "&Deschide" (the shell opens that file, its
// refusal said in the operator's words), and "Salvare / Restaurare mod
// prezentare grid" (the layout store under a key). TQueryWindow runs the
// same steps.
#include <QString>
#include <functional>

class QBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace qir {
namespace grid {
class GridView;
class GridWidget;
} // namespace grid

// The export dialog for `g`; on OK the file's name goes into `label`.
void exportGridInto(grid::GridView& g, QLabel* label);
// The shell opens `file` ("Open"); nothing when empty.
void openExportedFile(const QString& file);
// The layout store shown for `g` under `key`.
void showGridLayoutStore(const QString& key, grid::GridView& g);

struct GridButtonCaptions {
    QString exportGrid = QStringLiteral("E&xportGrid");
    QString open = QStringLiteral("&Deschide");
    QString layout = QStringLiteral("Salvare / Restaurare mod prezentare grid");
    QString lastFile = QStringLiteral("Ultimul fisier exportat:");
};
// Adds the export, its label (named `labelName`) and the open button for
// `g` to `bar`.
struct ExportButtons {
    QPushButton* exportGrid = nullptr;
    QPushButton* open = nullptr;
    QLabel* label = nullptr;
};
ExportButtons addExportButtons(QWidget* owner, QBoxLayout* bar, grid::GridWidget* g, const QString& labelName,
                               const GridButtonCaptions& captions = {});
// Adds the layout-store button for `g` under `key` to `bar`.
QPushButton* addLayoutButton(QWidget* owner, QBoxLayout* bar, grid::GridWidget* g, const QString& key,
                             const GridButtonCaptions& captions = {});

// Adds "Print" for `g` to `bar`: the print dialog, then the grid printed
// under `title`.
QPushButton* addPrintButton(QWidget* owner, QBoxLayout* bar, grid::GridWidget* g, const QString& title);
// The print step of those buttons (the print dialog by default; tests
// replace it; nullptr restores it).
void setGridPrintRunner(std::function<void(grid::GridWidget&, const QString& title)> r);

} // namespace qir
