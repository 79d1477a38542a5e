/*
 * Runs the database functions that fill the work tables of the missing recipes and of the service
 * stock, which the analysis windows read right afterwards.
 */
#include "production/AnalysisService.h"
#include "core/Connection.h"
#include "core/Params.h"
#include "core/SqlCatalog.h"

namespace qir {

namespace {
const QString kMissingRecipes = QStringLiteral("select o_productie_retete_lipsa(:data_incep, :data_sf)");
const QString kServiceStock = QStringLiteral("select o_productie_stoc_curent_service()");
QIR_SQL_STATEMENT("production", "analize/o_productie_retete_lipsa", kMissingRecipes, "o_productie_retete_lipsa")
QIR_SQL_STATEMENT("production", "analize/o_productie_stoc_curent_service", kServiceStock,
                  "o_productie_stoc_curent_service")
} // namespace

// Both dates are bound by name, so the names must match the statement's placeholders.
void AnalysisService::fillMissingRecipes(const QDate& from, const QDate& to) {
    m_c.exec(kMissingRecipes, {{QStringLiteral("data_incep"), Value(from)}, {QStringLiteral("data_sf"), Value(to)}});
}

// The select is run for its effect; its result is not used.
void AnalysisService::fillServiceStock() { m_c.exec(kServiceStock); }

} // namespace qir
