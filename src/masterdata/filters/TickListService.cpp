/*
 * Builds and runs the statements that keep a list's ticks in a temporary table of the given
 * connection. The object holds no state but that connection, so a new one may serve each step as
 * long as the table name and the connection stay the same. A table must be staged before it can be
 * ticked or read.
 */
#include "masterdata/filters/TickListService.h"
#include "core/Connection.h"
#include "core/Params.h"
#include "core/Result.h"

namespace qir {

namespace {
// The separator of the group codes handed to the database as one text.
const QChar kSep(0x1f);
} // namespace

void TickListService::drop(const QString& table) {
    m_c.exec(QStringLiteral("drop table if exists pg_temp.%1").arg(quoteIdent(table)));
}

void TickListService::stage(const QString& table, const QString& select, const std::optional<QStringList>& groups,
                            const QString& groupColumn) {
    drop(table);
    const QString t = quoteIdent(table);
    // Created empty and filled below, both from the same select, so `false, r.*` lines up with the
    // columns by position. Filling both placeholders in one `arg` call leaves a `%1` inside the
    // select untouched.
    m_c.exec(QStringLiteral("create temp table %1 as select false as da_nu_listare, r.* from (%2) r with no data")
                 .arg(t, select));
    if (groups && !groupColumn.isEmpty()) {
        Params p;
        // Groups A and B travel as one text, A, separator, B, and are split again by the server.
        p.set(QStringLiteral("groups"), Value(groups->join(kSep)));
        p.set(QStringLiteral("sep"), Value(QString(kSep)));
        m_c.exec(QStringLiteral("insert into %1 select false, r.* from (%2) r "
                                "where r.%3 is null or r.%3 = any(string_to_array(:groups, :sep))")
                     .arg(t, select, quoteIdent(groupColumn)),
                 p);
    } else {
        m_c.exec(QStringLiteral("insert into %1 select false, r.* from (%2) r").arg(t, select));
    }
}

void TickListService::tickStartingWith(const QString& table, const QString& key, const QString& text) {
    m_c.exec(QStringLiteral("update %1 set da_nu_listare = true where %2 ilike :partener_select")
                 .arg(quoteIdent(table), quoteIdent(key)),
             {{QStringLiteral("partener_select"), Value(text + QLatin1Char('%'))}});
}

TickChoice TickListService::ticked(const QString& table, const QString& key, const QString& nameColumn) {
    const QString k = quoteIdent(key);
    // Without a name column the key is read twice, which keeps the four result positions fixed.
    const QString n = nameColumn.isEmpty() ? k : quoteIdent(nameColumn);
    const Result r = m_c.exec(QStringLiteral("select %2::text, %3::text, quote_literal(%2), quote_literal(%3) "
                                             "from %1 where da_nu_listare order by %2")
                                  .arg(quoteIdent(table), k, n));
    TickChoice c;
    QStringList quoted, quotedNames;
    for (int i = 0; i < r.rowCount(); ++i) {
        c.codes << r.value(i, 0).asString();
        quoted << r.value(i, 2).asString();
        if (!nameColumn.isEmpty()) {
            c.names << r.value(i, 1).asString();
            quotedNames << r.value(i, 3).asString();
        }
    }
    // Codes A and O'B give 'A','O''B'; with nothing ticked the text is empty.
    c.quoted = quoted.join(QLatin1Char(','));
    c.quotedNames = quotedNames.join(QLatin1Char(','));
    return c;
}

} // namespace qir
