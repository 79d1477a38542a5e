#pragma once
// Reads the cells of a workbook as the operator sees them: the active sheet,
// row by row, each cell as text. A workbook is an .xlsx (Office Open XML: the
// archive read with minizip, the parts with Qt's XML stream reader) or an
// older .xls (BIFF, read with FreeXL); its content decides, not its name.
// Nothing is written.
//
// A cell's text: shared and inline strings as stored, a number in plain
// decimal notation with at most 15 significant digits (what the sheet shows
// for a general number: 0.1 + 0.2 is "0.3"), a number formatted as a date
// as yyyy-MM-dd (with " hh:mm:ss" when it has a time of day), a boolean as
// "TRUE" / "FALSE", an error as its code (#N/A). An empty cell is an empty
// string.
#include <QList>
#include <QString>
#include <QStringList>

namespace qir::xlsx {

struct Sheet {
    QString name;
    QList<QStringList> rows; // rows[r][c]; missing cells are empty, rows keep their sheet index
    // Where rows[0][0] sits in the sheet (0-based row and column): not 0 for a
    // named range that starts further in.
    int firstRow = 0, firstColumn = 0;
};

// The letters of a sheet's column (0 -> "A", 27 -> "AB").
QString columnLetters(int column);

// The column a header text names in a table the sheet is copied into: blanks
// and commas become "_", "-", "(", ")" and "%" are dropped, lower case.
QString headerColumnName(const QString& header);

// The workbook's active sheet (the first when none is marked; an .xls is read
// from its first sheet). Raises UserError with the file name when the file is
// not a readable workbook.
Sheet readActiveSheet(const QString& path);

// The named cell ranges of a workbook (its defined names that refer to cells
// of one sheet, not the print areas and filters it keeps itself), in its
// order; an .xls without such names offers its worksheets. UserError when the
// file is not a readable workbook.
QStringList rangeNames(const QString& path);

// The cells of the named range `name` (rows from the range's first, cells from
// its first column), as readActiveSheet gives them; of an .xls without that
// name, the worksheet of that name. UserError naming the range and the file when the workbook has
// no such range or it is no cell range.
Sheet readRange(const QString& path, const QString& name);

// The first sheet of an .xls (BIFF) workbook, cells as readActiveSheet gives
// them; UserError with the file name when the file is not a readable .xls.
Sheet readXlsSheet(const QString& path);
// The sheet named `sheet` of an .xls (the first when empty); the names of its sheets.
Sheet readXlsSheet(const QString& path, const QString& sheet);
QStringList xlsSheetNames(const QString& path);

// The filter the file dialogs offer for a workbook to import.
inline QString workbookFilter() { return QStringLiteral("Excel (*.xlsx *.xls)"); }

// The text of a number cell: plain decimal notation, at most 15 significant
// digits, no trailing zeros ("12.5", "-0.003", "120000000").
QString numberText(double v);

} // namespace qir::xlsx
