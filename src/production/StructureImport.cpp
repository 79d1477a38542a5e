/*
 * Two import paths with the same shape: input is checked in memory, copied into a temporary table,
 * and a database function then works from that table. A sheet goes through matrixHeader and
 * stageMatrix, then importMatrix; pasted text goes through parsePastedStructure and stagePasted,
 * then checkPasted and importPasted. The temporary tables belong to one database session, so the
 * steps of a path must run in that order on the same Connection. Header and parsing problems
 * travel as an error string, which stageMatrix turns into a UserError.
 */
#include "production/StructureImport.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/Params.h"
#include "core/Result.h"
#include "core/SqlCatalog.h"
#include <QHash>
#include <QRegularExpression>

namespace qir::production {

namespace {
const QString kImportMatrix = QStringLiteral("SELECT o_import_structura_matriceala(:pemitent)");
QIR_SQL_STATEMENT("production", "structuri/o_import_structura_matriceala", kImportMatrix,
                  "o_import_structura_matriceala")
const QString kRowColumn = QStringLiteral("qir_rand");
const QString kImportPasted = QStringLiteral("select o_import_structura_produs(:pemitent, :ploc)");
QIR_SQL_STATEMENT("production", "structuri/o_import_structura_produs", kImportPasted, "o_import_structura_produs")
// the checks of the pasted lines read the session's staging table: not catalogued
const QString kPastedProducts =
    QStringLiteral("select count(*) from (select distinct cod_produs from temp_import_produs) as nr_produse");
// Grouping is by component code alone, whatever the product. The outer count gives codes, not
// surplus lines: components A, A, A, B give 1.
const QString kPastedRepeatedComponents = QStringLiteral(
    "select count(*) from (select distinct cod_component,count(*) from temp_import_produs group by cod_component "
    "having count(*)>1) as nr_componente_multiple");
// The left join keeps a staged code that has no match in articol, with nulls on the article side,
// and the where clause keeps just those rows. The component query below works the same way.
const QString kPastedMissingProducts =
    QStringLiteral("select distinct cod_produs as cod,articol.articol   from temp_import_produs  left join articol on "
                   "articol.cod_art=temp_import_produs.cod_produs  where articol is null ");
const QString kPastedMissingComponents = QStringLiteral(
    "select distinct cod_component as cod,articol.articol   from temp_import_produs  left join articol on "
    "articol.cod_art=temp_import_produs.cod_component  where articol is null ");
const QString kPastedProductsWithStructure =
    QStringLiteral("select distinct cod_produs as cod, articol from temp_import_produs join articol on "
                   "articol.cod_art=temp_import_produs.cod_produs where articol in (select produs from produs)");

// Reads by position, so a query passed through here must select the code first and the article
// second. No rows give an empty list.
QList<QPair<QString, QString>> codePairs(const Result& r) {
    QList<QPair<QString, QString>> out;
    for (int i = 0; i < r.rowCount(); ++i) out << qMakePair(r.value(i, 0).asString(), r.value(i, 1).asString());
    return out;
}
} // namespace

// Trimming comes first so that outer blanks do not turn into underscores. Each inner blank becomes
// its own underscore and signs are removed afterwards, so "a - b" passes through "a_-_b" and ends
// as "a__b".
QString matrixColumnName(const QString& header) {
    QString s = header.trimmed().toLower();
    s.replace(QLatin1Char(' '), QLatin1Char('_'));
    s.replace(QLatin1Char(','), QLatin1Char('_'));
    for (QChar ch : {QLatin1Char('-'), QLatin1Char('('), QLatin1Char(')'), QLatin1Char('%')}) s.remove(ch);
    return s;
}

// Base 26 without a zero digit, hence the n - 1 in both steps. Index 51 starts with n = 52: 51 %
// 26 = 25 gives Z, then n = 51 / 26 = 1 gives A, so the result is "AZ".
QString columnLetters(int index) {
    QString out;
    for (int n = index + 1; n > 0; n = (n - 1) / 26) out.prepend(QChar('A' + (n - 1) % 26));
    return out;
}

MatrixHeader matrixHeader(const QStringList& firstRow) {
    MatrixHeader h;
    // Blank cells at the end of the row are cut off here; a blank cell between filled ones stays
    // in range and is refused in the loop.
    int last = int(firstRow.size()) - 1;
    while (last >= 0 && firstRow[last].trimmed().isEmpty()) --last;
    if (last < 0) {
        h.error = QStringLiteral("Primul rand al foii nu are antete de coloana");
        return h;
    }
    static const QRegularExpression identifier(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    QHash<QString, int> seen;
    for (int i = 0; i <= last; ++i) {
        const QString name = matrixColumnName(firstRow[i]);
        if (name.isEmpty()) {
            h.error = QStringLiteral("Coloana %1: antetul este gol").arg(columnLetters(i));
            return h;
        }
        // The row number column is added by stageMatrix itself, so a header of the same name would
        // define that column twice. The pattern also refuses a leading digit and letters outside
        // a-z, such as those with diacritics.
        if (!identifier.match(name).hasMatch() || name == kRowColumn) {
            h.error = QStringLiteral("Coloana %1: antetul \"%2\" nu poate fi nume de coloana")
                          .arg(columnLetters(i), firstRow[i].trimmed());
            return h;
        }
        // Converted names are compared, not cell texts: "Cod Produs" and "cod,produs" both become
        // cod_produs and collide. The stored index lets the message name the earlier column too.
        if (seen.contains(name)) {
            h.error = QStringLiteral("Coloanele %1 si %2 au acelasi antet %3")
                          .arg(columnLetters(seen.value(name)), columnLetters(i), name);
            return h;
        }
        seen.insert(name, i);
        h.columns << name;
    }
    return h;
}

int stageMatrix(Connection& c, const xlsx::Sheet& sheet) {
    // A sheet without rows yields an empty first row here and so ends in the header's refusal. The
    // check runs before the drop, so a refused sheet leaves the previously staged table in place.
    const MatrixHeader h = matrixHeader(sheet.rows.value(0));
    if (!h.error.isEmpty()) throw UserError(h.error);
    QStringList defs{quoteIdent(kRowColumn) + QStringLiteral(" integer")};
    for (const QString& col : h.columns) defs << quoteIdent(col) + QStringLiteral(" text");
    // the session's previous sheet (pg_temp names it only once the session has temporary tables)
    // the staging table is the session's own, its columns the sheet's: not catalogued
    if (c.scalar(QStringLiteral("select to_regclass('pg_temp.temp_structuri_matrice') is not null")).asBool())
        c.execCommand(QStringLiteral("drop table pg_temp.temp_structuri_matrice"));
    c.execCommand(QStringLiteral("create temp table temp_structuri_matrice (") + defs.join(QStringLiteral(", ")) +
                  QLatin1Char(')'));
    std::vector<CopyRow> rows;
    rows.reserve(sheet.rows.size());
    // Row 0 is the header. The stored number is the 1-based sheet row, so r = 1 is stored as 2,
    // and skipped blank rows leave gaps instead of shifting the later numbers.
    for (int r = 1; r < sheet.rows.size(); ++r) {
        const QStringList& cells = sheet.rows[r];
        CopyRow row;
        row.reserve(h.columns.size() + 1);
        row.emplace_back(QString::number(r + 1));
        bool any = false;
        for (int i = 0; i < h.columns.size(); ++i) {
            // A row shorter than the header reads as empty text for its absent cells; cells beyond
            // the last header column are not loaded.
            const QString v = cells.value(i);
            // Trimming only decides whether the cell is blank, which is stored as NULL. A filled
            // cell keeps its surrounding blanks.
            if (v.trimmed().isEmpty())
                row.emplace_back(std::nullopt);
            else {
                row.emplace_back(v);
                any = true;
            }
        }
        if (any) rows.push_back(std::move(row));
    }
    // The same order as the table definition and as each CopyRow: row number first, then the
    // header columns.
    QStringList cols{kRowColumn};
    cols += h.columns;
    c.copyIn(QStringLiteral("temp_structuri_matrice"), cols, rows);
    return int(rows.size());
}

void importMatrix(Connection& c, const QString& emitent) {
    Params p;
    p.set(QStringLiteral("pemitent"), Value(emitent));
    try {
        c.exec(kImportMatrix, p);
    } catch (const DbError& e) {
        // A database error becomes a UserError that carries the server's message; other exceptions
        // pass through unchanged.
        throw UserError(QStringLiteral("Nu s-a generat structura , eroare : ") + e.message());
    }
}

// Stops at the first bad line but keeps the lines read before it, so a caller must look at error
// before using lines. Empty text gives no lines and no error.
PastedStructure parsePastedStructure(const QString& text) {
    PastedStructure out;
    QStringList lines = text.split(QLatin1Char('\n'));
    // the memo's final line break ends the last line, it starts none
    if (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
    // At most one separator, point or comma: "12", "12," and ",5" match, while "1.234,5" and "1e3"
    // do not.
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)$"));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // With CRLF line ends the carriage return stays after the split. Left in place, it would
        // count as a third field on a line that ends with a TAB after the component.
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const QStringList f = line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        // Fields after the third are ignored. Because empty parts are skipped, a line with a code,
        // two TABs and a quantity has two fields and is refused.
        if (f.size() < 3) {
            out.error = QStringLiteral("Linia %1 nu are cod produs, cod component si cantitate").arg(i + 1);
            return out;
        }
        QString q = f[2].trimmed();
        if (!number.match(q).hasMatch()) {
            out.error = QStringLiteral("Linia %1: \"%2\" nu este un numar").arg(i + 1).arg(q);
            return out;
        }
        // The comma becomes a point before parsing. Rounding here settles ties before the
        // numeric(16,4) column can, since PostgreSQL rounds them away from zero: 0.12345 becomes
        // 0.1234, not 0.1235.
        q.replace(QLatin1Char(','), QLatin1Char('.'));
        out.lines << PastedLine{f[0].trimmed(), f[1].trimmed(),
                                Decimal::parse(q).rounded(4, Decimal::Rounding::HalfEven)};
    }
    return out;
}

// The table is created once per session and emptied on each call, so lines of an earlier paste do
// not mix with the new ones. Columns not named in the copy stay null.
void stagePasted(Connection& c, const QList<PastedLine>& lines) {
    // the session's own staging table: not catalogued
    c.execCommand(QStringLiteral(
        "create temp table if not exists temp_import_produs (nr integer, cod_produs varchar(20), "
        "cod_component varchar(20), cant_component numeric(16,4), produs varchar(300), um_produs varchar(5), "
        "component varchar(300), um_component varchar(5))"));
    c.execCommand(QStringLiteral("delete from temp_import_produs"));
    std::vector<CopyRow> rows;
    for (int i = 0; i < lines.size(); ++i)
        rows.push_back({QString::number(i + 1), lines[i].codProdus, lines[i].codComponent, lines[i].cant.toString()});
    c.copyIn(QStringLiteral("temp_import_produs"),
             {QStringLiteral("nr"), QStringLiteral("cod_produs"), QStringLiteral("cod_component"),
              QStringLiteral("cant_component")},
             rows);
}

// Needs stagePasted to have run on this connection, since the queries read its table. Findings are
// only returned; whether they prevent the import is up to the caller.
PastedChecks checkPasted(Connection& c) {
    PastedChecks out;
    out.products = c.scalar(kPastedProducts).asInt();
    out.repeatedComponents = c.scalar(kPastedRepeatedComponents).asInt();
    out.missingProducts = codePairs(c.exec(kPastedMissingProducts));
    out.missingComponents = codePairs(c.exec(kPastedMissingComponents));
    out.productsWithStructure = codePairs(c.exec(kPastedProductsWithStructure));
    return out;
}

// Unlike importMatrix, this catches nothing, so a database error reaches the caller as it was
// raised. An empty loc is sent as a default Value, not as empty text.
QString importPasted(Connection& c, const QString& emitent, const QString& loc) {
    return c
        .scalar(kImportPasted, Params{{QStringLiteral("pemitent"), Value(emitent)},
                                      {QStringLiteral("ploc"), loc.isEmpty() ? Value() : Value(loc)}})
        .asString();
}

} // namespace qir::production
