/*
 * Asks the database for its current date with one catalogued select, run on the connection the
 * service was given.
 */
#include "masterdata/accounts/AccountService.h"
#include "core/Connection.h"
#include "core/Result.h"
#include "core/SqlCatalog.h"

namespace qir {

namespace {
const QString kServerDate = QStringLiteral("select current_date");
QIR_SQL_STATEMENT("masterdata", "accounts/serverDate", kServerDate)
} // namespace

QDate AccountService::serverDate() { return m_c.exec(kServerDate).value(0, 0).asDate(); }

} // namespace qir
