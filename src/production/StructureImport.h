#pragma once
// Product structures from outside: a spreadsheet in matrix layout staged in
// the session's temp_structuri_matrice (one text column per header cell,
// plus the sheet row number qir_rand) and built by
// o_import_structura_matriceala, which checks the whole sheet and writes all
// of it or nothing.
#include "core/Decimal.h"
#include "core/XlsxReader.h"
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace qir {
class Connection;

namespace production {

// A header cell as a column name: lower case, blanks and commas to "_",
// "-", "(", ")" and "%" removed ("Cod Produs" -> "cod_produs", "Pret (%)" -> "pret_").
QString matrixColumnName(const QString& header);
// The sheet's column letters of a 0-based column index (0 -> "A", 27 -> "AB").
QString columnLetters(int index);

struct MatrixHeader {
    QStringList columns; // the column names, in sheet order
    QString error; // why the header cannot be staged (empty: it can)
};
// The staging columns of a sheet's first row: every cell up to the last
// filled one; an empty cell, a name that is no plain identifier and two
// cells of the same name are refused, naming the sheet columns.
MatrixHeader matrixHeader(const QStringList& firstRow);

// Drops and creates temp_structuri_matrice on `c` and loads the sheet's rows
// after the first; raises UserError with the header's refusal. Returns the
// number of rows loaded.
int stageMatrix(Connection& c, const xlsx::Sheet& sheet);

// o_import_structura_matriceala on `c` (the connection that staged the sheet).
void importMatrix(Connection& c, const QString& emitent);

// One product's structure pasted from the clipboard: lines of product code,
// component code and quantity separated by TABs (a run of TABs separates
// like one; leading TABs are ignored), the quantity rounded to 4 decimals
// half to even.
struct PastedLine {
    QString codProdus, codComponent;
    Decimal cant;
};
struct PastedStructure {
    QList<PastedLine> lines;
    QString error; // why the paste stops (empty: every line was read)
};
PastedStructure parsePastedStructure(const QString& text);

// Stages the lines in the session's temp_import_produs on `c`.
void stagePasted(Connection& c, const QList<PastedLine>& lines);

// What is wrong with the staged lines (statements over the session's
// temp_import_produs, so outside the SQL catalogue): the number of products
// (one is allowed), of component codes given more than once, and the codes
// (code, article) of products and components missing from the articles and
// of products that already have a structure.
struct PastedChecks {
    int products = 0;
    int repeatedComponents = 0;
    QList<QPair<QString, QString>> missingProducts, missingComponents, productsWithStructure;
};
PastedChecks checkPasted(Connection& c);
// o_import_structura_produs on `c` (the connection that staged the lines):
// the product's structure from the staged lines; the product.
QString importPasted(Connection& c, const QString& emitent, const QString& loc);

} // namespace production
} // namespace qir
