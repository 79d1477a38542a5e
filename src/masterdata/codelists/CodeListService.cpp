/*
 * Runs two fixed statements on the connection the service was given: the greatest acciza_id plus
 * one, and a database function called for its effect, its result dropped.
 */
#include "masterdata/codelists/CodeListService.h"
#include "core/Connection.h"
#include "core/Params.h"
#include "core/SqlCatalog.h"

namespace qir {

namespace {
using S = QString;
// max() over no rows is null and null + 1 stays null, so an empty table does not yield 1.
const QString kNextExciseId = S("select max(acciza_id) + 1 from acciza");
const QString kSplitVat = S("select o_repartizare_plati_split_tva(:pdatadoc, :ptipdoc, :pnrdoc, :pdataincepsplittva)");

QIR_SQL_STATEMENT("masterdata", "codelists/nextExciseId", kNextExciseId)
QIR_SQL_STATEMENT("masterdata", "codelists/o_repartizare_plati_split_tva", kSplitVat, "o_repartizare_plati_split_tva")
} // namespace

Value CodeListService::nextExciseId() { return m_c.scalar(kNextExciseId); }

void CodeListService::distributeSplitVat(const Value& dataDoc, const Value& tipDoc, const Value& nrDoc,
                                         const Value& dataIncep) {
    m_c.scalar(
        kSplitVat,
        {{S("pdatadoc"), dataDoc}, {S("ptipdoc"), tipDoc}, {S("pnrdoc"), nrDoc}, {S("pdataincepsplittva"), dataIncep}});
}

} // namespace qir
