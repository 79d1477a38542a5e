/*
 * Pure functions for the warranty status, warranty end and texts of a repair sheet, with no state
 * and no database access.
 */
#include "production/service/ServiceRules.h"
#include <cstdlib>

namespace qir::service {

QString warrantyStatus(const QDate& purchase, const QDate& dataFisa, const QString& grDoc, const QString& current) {
    QString status = current;
    // 1 January 2023 to 31 December 2024 is exactly 730 days and still gives "G"; one day more
    // gives "PG".
    if (purchase.isValid() && dataFisa.isValid())
        status = std::llabs(purchase.daysTo(dataFisa)) <= kZileGarantie ? QStringLiteral("G") : QStringLiteral("PG");
    // Checked last so that a return overrides the status from the dates.
    if (grDoc == QLatin1String("RETUR")) status = QStringLiteral("RETUR");
    return status;
}

QString appendItem(const QString& text, const QString& item) {
    return text.isEmpty() ? item : text + QLatin1Char(';') + item;
}

// 24 months end after 720 days, not on the calendar anniversary.
QDate warrantyEnd(const QDate& start, int months) { return start.addDays(qint64(months) * 30); }

QString courierEmails(const QString& grDoc, const QString& fanDesk, const QString& nemoDesk, const QString& support) {
    if (grDoc == QLatin1String("FAN")) return fanDesk + QStringLiteral("; ") + support;
    if (grDoc == QLatin1String("NEMO")) return nemoDesk + QStringLiteral("; ") + support;
    return {};
}

} // namespace qir::service
