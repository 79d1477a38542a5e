/*
 * Runs the supply-needs analysis of a document through database functions and hands out the query
 * that reads its result. analyse comes first, then the proposal can be shown with proposalSql, and
 * writeLines turns it into document lines. The proposal is found by session key, so these steps
 * belong on one connection.
 */
#include "stock/SupplyNeedsService.h"
#include "core/Connection.h"
#include "core/Params.h"
#include "core/SqlCatalog.h"
#include "core/DocumentKeyParams.h"

namespace qir {

namespace {
// The function takes its arguments by position, so the order of the placeholders matters here,
// while the order of the set calls in analyse does not.
const QString kAnalyse =
    QStringLiteral("select * from o_gen_generare_necesar_aprovizionat_QZ(:data_incep_crt, :data_sf_crt, "
                   ":data_incep_analiza, :data_sf_analiza, :data_doc, :tip_doc, :nr_doc, :data_stoc)");
const QString kWriteLines =
    QStringLiteral("select * from o_gen_generare_factCI_din_istoric_vanzari(:data_doc, :tip_doc, :nr_doc)");
// the session's proposal, of the document it was made for
const QString kProposal =
    QStringLiteral("select * from tempnecesar where session_key = qir_session_key() and data_doc = :data_doc "
                   "and tip_doc = :tip_doc and nr_doc = :nr_doc order by articol");
QIR_SQL_STATEMENT("stock", "needs/o_gen_generare_necesar_aprovizionat_QZ", kAnalyse)
QIR_SQL_STATEMENT("stock", "needs/o_gen_generare_factCI_din_istoric_vanzari", kWriteLines)
QIR_SQL_STATEMENT("stock", "needs/dstempnecesar", kProposal)

} // namespace

void SupplyNeedsService::analyse(const DocumentKey& doc, const QDate& incepCrt, const QDate& sfCrt, const QDate& incepAnaliza,
                           const QDate& sfAnaliza, const QDate& dataStoc) {
    Params p = keyParams(doc);
    p.set(QStringLiteral("data_incep_crt"), incepCrt);
    p.set(QStringLiteral("data_sf_crt"), sfCrt);
    p.set(QStringLiteral("data_incep_analiza"), incepAnaliza);
    p.set(QStringLiteral("data_sf_analiza"), sfAnaliza);
    // An invalid date goes out as null, so the parameter is bound in either case.
    p.set(QStringLiteral("data_stoc"), dataStoc.isValid() ? Value(dataStoc) : Value());
    m_c.exec(kAnalyse, p);
}

int SupplyNeedsService::writeLines(const DocumentKey& doc) { return m_c.scalar(kWriteLines, keyParams(doc)).asInt(); }

QString SupplyNeedsService::proposalSql() { return kProposal; }

} // namespace qir
