#pragma once
// The medicines price catalogue (CANA): a named range of the published
// workbook read and checked (its 16-column header, every price a number, the
// texts within their columns), staged in the session's table
// cana_medicamente all at once or not at all, and its prices copied onto the
// articles with the same medicine code (after a full copy of the articles).
#include "core/XlsxReader.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qir {

class Connection;

// One catalogue row as staged; prices with a decimal point.
struct CanaRow {
    int sheetRow = 0; // 1-based row of the sheet
    QStringList values; // in the order of CanaService::stagedColumns()
};

class CanaService {
public:
    explicit CanaService(Connection& c) : m_c(c) {}

    // The header a range must have, in order (compared exactly).
    static const QStringList& fieldsCana();
    // The staged columns, in the order of CanaRow::values.
    static const QStringList& stagedColumns();
    // The rows of a range: the header checked, then every row (a wholly
    // empty row is skipped). UserError naming the row, the column and what is
    // wrong at the first bad cell; nothing is returned then.
    static QList<CanaRow> parse(const xlsx::Sheet& range);

    // The staging table of this session (made when missing).
    void ensureStaging();
    int stagedRows();
    // All the rows, in one transaction (none when one fails).
    void stage(const QList<CanaRow>& rows);
    void clear();
    // o_actualizare_preturi_cana(): the number of articles updated.
    int updatePrices();

private:
    Connection& m_c;
};

} // namespace qir
