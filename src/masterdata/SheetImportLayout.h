#pragma once
// The layout of the windows that import a worksheet: a bar of buttons (and
// links) over a read-only grid that shows the rows read, the cursor left on
// the last row; and the staging of the rows read in a temporary table.
#include "core/Connection.h"
#include "core/Window.h"
#include "core/XlsxReader.h"
#include <QStringList>
#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableWidget;

namespace qir {

class TSheetImportLayout : public Form {
    Q_OBJECT
public:
    TSheetImportLayout(const QString& name, const QString& caption, QWidget* parent = nullptr);
    QTableWidget* sheet() const { return m_sheet; }

protected:
    // A button of the bar; its action runs guarded.
    QPushButton* addButton(const QString& caption, const QString& objectName, std::function<void()> action);
    // A link of the bar; its action runs guarded.
    QLabel* addLink(const QString& caption, const QString& objectName, std::function<void()> action);
    // The workbook the operator chooses ("Importa Fisier Excel"); none: UserError(`noFile`).
    static QString chooseWorkbook(const QString& noFile);
    // The rows read, shown in `columns` columns (0: as many as the widest
    // row), each cell through `text` (row, column, cell), under the
    // `headers` given (none: the grid's numbers).
    void showRows(const xlsx::Sheet& s, int columns, const QStringList& headers,
                  const std::function<QString(int, int, const QString&)>& text);

private:
    QHBoxLayout* m_bar = nullptr;
    QTableWidget* m_sheet = nullptr;
};

// The rows of `sheet` after its header, `columns` text cells each (an empty
// cell: null). A filled cell beyond them is refused: UserError(`beyond`,
// with %1 the row's number, %2 its column's letters, %3 the cell). `check`
// sees each row's number and cells before it is taken.
std::vector<CopyRow> sheetRows(const xlsx::Sheet& sheet, int columns, const QString& beyond,
                               const std::function<void(int row, const QStringList& cells)>& check = nullptr);

// `rows` staged in one transaction of `c`: `drop`, `create`, then copied into
// `table` under `columns`. The number of rows staged.
int stageRows(Connection& c, const QString& drop, const QString& create, const QString& table,
              const QStringList& columns, const std::vector<CopyRow>& rows);

} // namespace qir
