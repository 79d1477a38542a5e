/*
 * Checks the amounts of an extra posting row and derives its two exchange rates from them,
 * rounding as the caller asks.
 */
#include "app/services/ExtraPostings.h"
#include "core/AmountRate.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"

namespace qir {

// Works on the dataset's current row and reports bad amounts by throwing UserError. The first
// fields are set before the checks, so a throw leaves them changed.
void prepareExtraPostingRow(Dataset& d, Decimal::Rounding rateRounding) {
    const QString lei = QStringLiteral("Lei");
    d.setValue(QStringLiteral("aplicatie"), Value());
    d.setValue(QStringLiteral("dbcr"), QStringLiteral("DB"));
    const Value db = d.value(QStringLiteral("valoare_db"));
    const Value cr = d.value(QStringLiteral("valoare_cr"));
    const Value valLei = d.value(QStringLiteral("valoare_lei"));
    if (d.asString(QStringLiteral("moneda_db")) == lei && d.asString(QStringLiteral("moneda_cr")) == lei) {
        d.setValue(QStringLiteral("curs_db"), Decimal(1));
        d.setValue(QStringLiteral("curs_cr"), Decimal(1));
        if (!sameAmount(valLei, db) || !sameAmount(valLei, cr))
            throw UserError(QStringLiteral("Atentie  valorile db,cr,lei nu sunt bine completate pt moneda Lei "));
    }
    // All three amounts must be present before the rates are derived, whatever the currencies.
    if (db.isNull() || cr.isNull() || valLei.isNull())
        throw UserError(QStringLiteral("Valoare_db, Valoare_cr,Valoare_lei trebuie completate obligatoriu !"));
    d.setValue(QStringLiteral("curs_db"), rateOf(valLei, db, rateRounding));
    d.setValue(QStringLiteral("curs_cr"), rateOf(valLei, cr, rateRounding));
}

} // namespace qir
