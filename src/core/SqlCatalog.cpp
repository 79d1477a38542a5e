/*
 * Keeps registered statements in a function-local list, so registrations that run during static
 * initialization find it already built.
 */
#include "core/SqlCatalog.h"

namespace qir {

namespace {
QList<SqlStatement>& catalogue() {
    static QList<SqlStatement> list;
    return list;
}
} // namespace

void SqlCatalog::add(SqlStatement s) { catalogue().append(std::move(s)); }
const QList<SqlStatement>& SqlCatalog::all() { return catalogue(); }

} // namespace qir
