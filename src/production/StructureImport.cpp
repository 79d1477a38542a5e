#include "production/StructureImport.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/Params.h"
#include "core/SqlCatalog.h"
#include <QHash>
#include <QRegularExpression>

namespace qir::production {

namespace {
const QString kImportMatrix = QStringLiteral("SELECT o_import_structura_matriceala(:pemitent)");
QIR_SQL_STATEMENT("production", "structuri/o_import_structura_matriceala", kImportMatrix,
                  "o_import_structura_matriceala")
const QString kRowColumn = QStringLiteral("qir_rand");
} // namespace

QString matrixColumnName(const QString& header) {
    QString s = header.trimmed().toLower();
    s.replace(QLatin1Char(' '), QLatin1Char('_'));
    s.replace(QLatin1Char(','), QLatin1Char('_'));
    for (QChar ch : {QLatin1Char('-'), QLatin1Char('('), QLatin1Char(')'), QLatin1Char('%')}) s.remove(ch);
    return s;
}

QString columnLetters(int index) {
    QString out;
    for (int n = index + 1; n > 0; n = (n - 1) / 26) out.prepend(QChar('A' + (n - 1) % 26));
    return out;
}

MatrixHeader matrixHeader(const QStringList& firstRow) {
    MatrixHeader h;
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
        if (!identifier.match(name).hasMatch() || name == kRowColumn) {
            h.error = QStringLiteral("Coloana %1: antetul \"%2\" nu poate fi nume de coloana")
                          .arg(columnLetters(i), firstRow[i].trimmed());
            return h;
        }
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
    const MatrixHeader h = matrixHeader(sheet.rows.value(0));
    if (!h.error.isEmpty()) throw UserError(h.error);
    QStringList defs{quoteIdent(kRowColumn) + QStringLiteral(" integer")};
    for (const QString& col : h.columns) defs << quoteIdent(col) + QStringLiteral(" text");
    c.execCommand(QStringLiteral("drop table if exists pg_temp.temp_structuri_matrice"));
    c.execCommand(QStringLiteral("create temp table temp_structuri_matrice (") + defs.join(QStringLiteral(", ")) +
                  QLatin1Char(')'));
    std::vector<CopyRow> rows;
    rows.reserve(sheet.rows.size());
    for (int r = 1; r < sheet.rows.size(); ++r) {
        const QStringList& cells = sheet.rows[r];
        CopyRow row;
        row.reserve(h.columns.size() + 1);
        row.emplace_back(QString::number(r + 1));
        bool any = false;
        for (int i = 0; i < h.columns.size(); ++i) {
            const QString v = cells.value(i);
            if (v.trimmed().isEmpty()) row.emplace_back(std::nullopt);
            else {
                row.emplace_back(v);
                any = true;
            }
        }
        if (any) rows.push_back(std::move(row));
    }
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
        throw UserError(QStringLiteral("Nu s-a generat structura , eroare : ") + e.message());
    }
}

} // namespace qir::production
