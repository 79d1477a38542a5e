/*
 * Checks typed numbers against the scale the database declares for their column.
 * typedDecimalsRefusal parses the text, asks columnDecimals for the scale and refuses only when
 * rounding to it would change the number; an unknown scale (-1) lets the value pass.
 */
#include "core/TypedDecimals.h"

#include "core/Connection.h"
#include "core/Dataset.h"
#include "core/Decimal.h"
#include <QHash>

namespace qir {

int columnDecimals(const Dataset& ds, const QString& field) {
    Connection* c = ds.connection();
    const QString table = ds.updateTable();
    if (!c || table.isEmpty() || !ds.hasField(field)) return -1;
    if (ds.fieldDef(ds.fieldIndex(field)).type != FieldType::Decimal) return -1;
    // Lives as long as the process, so a column altered meanwhile keeps its first answer. The key
    // holds host, port and database because datasets may use different connections.
    static QHash<QString, int> known;
    const QString key = c->settings().host + QLatin1Char(':') + QString::number(c->settings().port) + QLatin1Char('/') +
                        c->settings().database + QLatin1Char('/') + table.toLower() + QLatin1Char('.') +
                        field.toLower();
    if (auto it = known.constFind(key); it != known.constEnd()) return *it;
    int scale = -1;
    try {
        // numeric's type modifier: ((precision << 16) | scale) + 4
        const Value mod = c->scalar(QStringLiteral("select a.atttypmod from pg_attribute a "
                                                   "where a.attrelid = to_regclass(:t) and a.attname = lower(:c) "
                                                   "and a.atttypid = 'numeric'::regtype and not a.attisdropped"),
                                    {{QStringLiteral("t"), Value(table)}, {QStringLiteral("c"), Value(field)}});
        // For numeric(12, 2) the modifier is 786438; less 4, its low 16 bits give 2. A numeric
        // declared without a scale has a modifier below 4 and stays at -1.
        if (!mod.isNull() && mod.asInt() >= 4) scale = (mod.asInt() - 4) & 0xffff;
    } catch (const std::exception&) {
        return -1; // not read now: nothing refused, asked again next time
    }
    known.insert(key, scale);
    return scale;
}

QString typedDecimalsRefusal(const Dataset& ds, const QString& field, const Value& typed, const QString& shownName) {
    if (typed.isNull()) return {};
    Decimal d;
    try {
        // the text as the operator wrote it ("0,0000001"), or a number
        d = Value::fromText(typed.asString(), FieldType::Decimal).asDecimal();
    } catch (const std::exception&) {
        return {}; // not a number: refused where it is converted
    }
    // A whole number has no decimals to lose, so the database is not asked.
    if (d.scale() <= 0) return {};
    const int keeps = columnDecimals(ds, field);
    // Extra zeros are no loss: 2,5000000 in a column of six rounds to an equal number and passes.
    if (keeps < 0 || d.scale() <= keeps || d.rounded(keeps) == d) return {};
    return QStringLiteral("%1: se pastreaza cel mult %2 zecimale; valoarea %3 nu poate fi pastrata asa cum a fost "
                          "scrisa.")
        .arg(shownName.isEmpty() ? field : shownName)
        .arg(keeps)
        .arg(d.normalized().toString().replace(QLatin1Char('.'), QLatin1Char(',')));
}

} // namespace qir
