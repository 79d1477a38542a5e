#include "stock/StockService.h"
#include "core/Dataset.h"
#include "core/SqlCatalog.h"

namespace qir {

namespace {
QIR_SQL_STATEMENT("stock", "o_stoc_scad", QStringLiteral("select * from o_stoc_scad(:data_doc, :tip_doc, :nr_doc)"),
                  "o_stoc_scad")
QIR_SQL_STATEMENT("stock", "o_stoc_scad_anul",
                  QStringLiteral("select * from o_stoc_scad_anul(:data_doc, :tip_doc, :nr_doc)"), "o_stoc_scad_anul")

// the callers pass the key by position: the parameter names are not contractual
void callPositional(Connection& c, const char* function, const DocKey& d, const QString* emitent = nullptr) {
    StoredProc p(&c, QString::fromLatin1(function));
    p.positional();
    if (emitent) p.set("emitent", *emitent);
    p.set("data_doc", d.dataDoc).set("tip_doc", d.tipDoc).set("nr_doc", d.nrDoc);
    p.execute();
}
} // namespace

void StockService::scadStoc(const DocKey& doc) { callPositional(m_s.conQIR, "o_stoc_scad", doc); }

void StockService::scadStocAnul(const DocKey& doc) { callPositional(m_s.conQIR, "o_stoc_scad_anul", doc); }

void StockService::scadStocAnul(const QString& emitent, const DocKey& doc) {
    callPositional(m_s.pgConn, "o_stoc_scad_anul", doc, &emitent);
}

} // namespace qir
