#pragma once
// The defined names of an .xls (BIFF8) workbook, read from the Workbook
// stream of its compound file: the part of the workbook reader FreeXL does
// not cover. Used by core/XlsxReader.cpp only.
#include <QByteArray>
#include <QList>
#include <QString>

namespace qir::xlsx {

// A defined name that refers to a block of cells of one worksheet.
struct XlsName {
    QString name, sheet;
    int firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0; // 0-based, inclusive
};

// The workbook's defined names that name cells (not the print areas and
// filters it keeps itself, nor names of formulas or of other workbooks), in
// its order. `bytes` is the whole file; UserError naming `path` when the
// compound file or its Workbook stream is damaged or cut short.
QList<XlsName> xlsDefinedNames(const QByteArray& bytes, const QString& path);

} // namespace qir::xlsx
