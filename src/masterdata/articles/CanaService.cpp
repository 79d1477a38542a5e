/*
 * Loads a medicine price list from a spreadsheet into the table cana_medicamente and has a
 * database function update prices from it. parse checks the whole sheet in memory and throws a
 * UserError at the first fault, so bad input never reaches the database. ensureStaging must come
 * before the count, clear and stage calls, which all need the table. stage only adds rows, so
 * those of an earlier load have to be removed with clear first; updatePrices comes last.
 */
#include "masterdata/articles/CanaService.h"
#include "core/Connection.h"
#include "core/Decimal.h"
#include "core/Dialogs.h"
#include "core/SqlCatalog.h"
#include <algorithm>

namespace qir {

namespace {
using S = QString;
const QString kCreate = S("select o_cana_medicamente_creare()");
const QString kCount = S("select count(*) from cana_medicamente");
const QString kClear = S("delete from cana_medicamente");
const QString kUpdate = S("select o_actualizare_preturi_cana()");
// The count and clear entries also name kCreate, because their table is the one ensureStaging sets
// up.
QIR_SQL_STATEMENT("masterdata", "articles/o_cana_medicamente_creare", kCreate, "o_cana_medicamente_creare")
QIR_SQL_STATEMENT("masterdata", "articles/cana_medicamente.count", kCount, "o_cana_medicamente_creare", kCreate)
QIR_SQL_STATEMENT("masterdata", "articles/cana_medicamente.clear", kClear, "o_cana_medicamente_creare", kCreate)
QIR_SQL_STATEMENT("masterdata", "articles/o_actualizare_preturi_cana", kUpdate, "o_actualizare_preturi_cana")

// Where each staged column comes from (its header) and how long a text may be
// (0: any; -1: a price).
struct Staged {
    // The table's name for a column and the sheet's can differ, as with "ambalaj" and "amb", so
    // both are kept.
    const char* column;
    const char* header;
    int width;
};
// This order is also that of CanaRow's values and of stagedColumns, which keeps each value under
// its column in the copy. Every header here must be in fieldsCana too: a missing one would be
// looked up at -1 and read as empty in each row. The sheet's pret_prod, statut_frm, statut_anm and
// stare are required in its header but not staged.
const Staged kStaged[] = {
    {"cod_cnpm", "cod_cnpm", 0},  {"cod_cim", "cod_cim", 0},    {"den_produs", "den_produs", 80},
    {"forma", "forma", 100},      {"concentr", "concentr", 50}, {"firma", "firma_app", 100},
    {"dci", "dci", 80},           {"ambalaj", "amb", 255},      {"grupa", "grupa", 30},
    {"pret_rid", "pret_rid", -1}, {"pret_am", "pret_am", -1},   {"tara", "tara_app", 100},
};

QString headerError(const QString& what) {
    return S("Cimpurile din import au fost schimbate.\rContactati PROIECTANTUL.\r") + what;
}
} // namespace

// The order counts: parse expects each name at exactly this position of the sheet.
const QStringList& CanaService::fieldsCana() {
    static const QStringList f = {"cod_cnpm", "cod_cim",    "den_produs", "forma", "concentr",  "firma_app",
                                  "tara_app", "dci",        "amb",        "grupa", "pret_prod", "pret_rid",
                                  "pret_am",  "statut_frm", "statut_anm", "stare"};
    return f;
}

const QStringList& CanaService::stagedColumns() {
    static const QStringList c = [] {
        QStringList out;
        for (const Staged& s : kStaged) out << QString::fromLatin1(s.column);
        return out;
    }();
    return c;
}

QList<CanaRow> CanaService::parse(const xlsx::Sheet& range) {
    const QStringList& fields = fieldsCana();
    const QStringList header = range.rows.value(0);
    // Positions are counted from the range's own first column, so the message gives the letter the
    // operator sees in the sheet even when the range does not start at its left edge.
    auto where = [&](int c) { return S("coloana %1").arg(xlsx::columnLetters(range.firstColumn + c)); };
    if (header.isEmpty()) throw UserError(S("Zona %1 nu are cap de tabel (este goala).").arg(range.name));
    // Running to the longer of the two lists finds both missing and extra columns. Extra ones are
    // accepted while their header is blank; the others must match exactly, capitals included.
    for (int c = 0; c < std::max(int(header.size()), int(fields.size())); ++c) {
        const QString got = header.value(c).trimmed();
        if (c >= fields.size()) {
            if (!got.isEmpty())
                throw UserError(
                    headerError(S("%1: \"%2\" este in plus (sunt %3 coloane)").arg(where(c), got).arg(fields.size())));
            continue;
        }
        if (got != fields.at(c))
            throw UserError(headerError(got.isEmpty()
                                            ? S("%1: lipseste \"%2\"").arg(where(c), fields.at(c))
                                            : S("%1: \"%2\" in loc de \"%3\"").arg(where(c), got, fields.at(c))));
    }
    QList<CanaRow> out;
    for (int r = 1; r < range.rows.size(); ++r) {
        const QStringList& cells = range.rows.at(r);
        // Blank rows are skipped but still counted, so later messages and the stored row number
        // keep pointing at the right sheet row.
        if (cells.join(QString()).trimmed().isEmpty()) continue;
        CanaRow row;
        // With firstRow 0, the first row under the header (r = 1) is sheet row 2.
        row.sheetRow = range.firstRow + r + 1;
        for (const Staged& s : kStaged) {
            const int c = int(fields.indexOf(QString::fromLatin1(s.header)));
            // A row shorter than the header reads as empty in its missing cells.
            const QString text = cells.value(c).trimmed();
            const QString at = S("Randul %1, %2 (%3)").arg(row.sheetRow).arg(where(c), QString::fromLatin1(s.header));
            if (s.width == -1) {
                if (text.isEmpty()) throw UserError(S("%1: pretul lipseste.").arg(at));
                QString t = text;
                t.replace(QLatin1Char(','), QLatin1Char('.'));
                const auto d = Decimal::tryParse(t);
                // One separator at most is allowed, comma or point: "12,5" is read as 12.5, while
                // "1.234,50" is refused because its thousands mark would be ambiguous. A price of
                // zero passes the sign test below.
                if (!d || text.count(QLatin1Char(',')) + text.count(QLatin1Char('.')) > 1)
                    throw UserError(S("%1: \"%2\" nu este un numar.").arg(at, text));
                if (d->sign() < 0) throw UserError(S("%1: pretul %2 este negativ.").arg(at, text));
                // The price is kept as the parsed number's text, with the comma already turned
                // into a point.
                row.values << d->toString();
            } else {
                if (s.width > 0 && text.size() > s.width)
                    throw UserError(
                        S("%1: textul are %2 caractere, cel mult %3.").arg(at).arg(text.size()).arg(s.width));
                row.values << text;
            }
        }
        out << row;
    }
    return out;
}

void CanaService::ensureStaging() { m_c.exec(kCreate); }

int CanaService::stagedRows() { return m_c.scalar(kCount).asInt(); }

void CanaService::stage(const QList<CanaRow>& rows) {
    std::vector<CopyRow> data;
    data.reserve(size_t(rows.size()));
    for (const CanaRow& r : rows) {
        CopyRow row;
        // The sheet row goes first because "rand" heads the column list given to copyIn below; the
        // two orders must stay the same.
        row.push_back(QString::number(r.sheetRow));
        // Empty texts are stored as null, not as empty strings.
        for (const QString& v : r.values) row.push_back(v.isEmpty() ? std::optional<QString>() : v);
        data.push_back(std::move(row));
    }
    // All rows go in under one transaction, and an error in the copy leaves before the commit.
    Transaction t(m_c);
    m_c.copyIn(S("cana_medicamente"), QStringList{S("rand")} + stagedColumns(), data);
    t.commit();
}

void CanaService::clear() { m_c.execCommand(kClear); }

// The count is what the database function returns, and the caller gets it only once the commit has
// gone through.
int CanaService::updatePrices() {
    Transaction t(m_c);
    const int n = m_c.scalar(kUpdate).asInt();
    t.commit();
    return n;
}

} // namespace qir
