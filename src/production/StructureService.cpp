/*
 * Runs two catalogued statements on a borrowed connection, one read into a string list and one
 * called for its effect.
 */
#include "production/StructureService.h"
#include "core/Connection.h"
#include "core/Params.h"
#include "core/Result.h"
#include "core/SqlCatalog.h"

namespace qir {

namespace {
// Without an order by, the order of the list is not guaranteed.
const QString kWarehouses = QStringLiteral("select magazie from magazie");
const QString kCopyProduct =
    QStringLiteral("select * from o_productie_copiaza_produs(:psursa, :pdestinatie, :pemitent)");
QIR_SQL_STATEMENT("production", "structuri/warehouses", kWarehouses)
QIR_SQL_STATEMENT("production", "structuri/o_productie_copiaza_produs", kCopyProduct, "o_productie_copiaza_produs")
} // namespace

QStringList StructureService::warehouses() {
    const Result r = m_c.exec(kWarehouses);
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asString();
    return out;
}

// The parameter names must match the placeholders in kCopyProduct. The returned rows are ignored,
// and a database error reaches the caller.
void StructureService::copyProduct(const QString& source, const QString& destination, const QString& emitent) {
    Params p;
    p.set(QStringLiteral("psursa"), Value(source));
    p.set(QStringLiteral("pdestinatie"), Value(destination));
    p.set(QStringLiteral("pemitent"), Value(emitent));
    m_c.exec(kCopyProduct, p);
}

} // namespace qir
