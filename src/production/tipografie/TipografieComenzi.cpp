/*
 * Runs the fixed SQL statements of a printing-house order on the connection the object was built
 * with. The statements sit in the anonymous namespace and are also registered in the SQL
 * catalogue; the methods bind their named parameters and hand back at most a scalar or a result
 * set. The object keeps no state besides the connection reference, so the connection must outlive
 * it. No transaction is started here: grouping several calls is up to the caller.
 */
#include "production/tipografie/TipografieComenzi.h"
#include "core/Connection.h"
#include "core/Params.h"
#include "core/SqlCatalog.h"

namespace qir {

namespace {
const QString kNewOrder = QStringLiteral("select o_comanda_tipografie_noua(:e)");
const QString kDeleteOrderHeader = QStringLiteral("delete from com_int where com_int = :pComInt");
const QString kDeleteOrderDetail = QStringLiteral("delete from com_int_tipografie where com_int = :pComInt");
// Matches on the issue date as well as the code, so the caller has to pass the date exactly as
// stored; a null date matches no row.
const QString kDeleteIssuedOrder =
    QStringLiteral("delete from com_int where com_int = :pComInt and data_emitere = :pDataEmitere");
// The authors come from a correlated subquery, so a title with several authors still gives one
// row: authors B and A become "A, B", and a title without authors gets null.
const QString kTitleDetails =
    QStringLiteral("select a.isbn_carte, a.da_nu_carte_electronica, a.grupa_articol, a.pret_amanunt, a.data_aparitie, "
                   "a.nr_pagini_carte, a.categorie, a.nr_contract_drept_autor, a.data_contract_drept_autor, "
                   "a.nr_ani_valabilitate_contract, a.data_valabilitate_contract_drept_autor, "
                   "(select string_agg(x.autor_carte, ', ' order by x.autor_carte) from articol_autor_carte x "
                   "  where x.articol = a.articol) as autori "
                   "from articol a where a.articol = :articol");
const QString kTitleCategory = QStringLiteral("update articol set categorie = :c where articol = :a");

QIR_SQL_STATEMENT("production", "tipografie/o_comanda_tipografie_noua", kNewOrder, "o_comanda_tipografie_noua")
QIR_SQL_STATEMENT("production", "tipografie/deleteOrderHeader", kDeleteOrderHeader)
QIR_SQL_STATEMENT("production", "tipografie/deleteOrderDetail", kDeleteOrderDetail)
QIR_SQL_STATEMENT("production", "tipografie/deleteIssuedOrder", kDeleteIssuedOrder)
QIR_SQL_STATEMENT("production", "tipografie/titleDetails", kTitleDetails)
QIR_SQL_STATEMENT("production", "tipografie/titleCategory", kTitleCategory)
} // namespace

QString TipografieComenzi::newOrder(const QString& emitent) {
    return m_c.scalar(kNewOrder, Params().set(QStringLiteral("e"), emitent)).asString();
}

void TipografieComenzi::deleteOrderHeader(const QString& comInt) {
    m_c.exec(kDeleteOrderHeader, Params().set(QStringLiteral("pComInt"), comInt));
}

void TipografieComenzi::deleteOrder(const QString& comInt, const Value& dataEmitere) {
    // One parameter set serves both deletes; only the header statement names pDataEmitere.
    const Params p = Params().set(QStringLiteral("pComInt"), comInt).set(QStringLiteral("pDataEmitere"), dataEmitere);
    // The detail goes before the header, so no detail row is left without its header between the
    // two statements.
    m_c.exec(kDeleteOrderDetail, p);
    m_c.exec(kDeleteIssuedOrder, p);
}

Result TipografieComenzi::titleDetails(const Value& articol) {
    return m_c.exec(kTitleDetails, Params().set(QStringLiteral("articol"), articol));
}

void TipografieComenzi::setTitleCategory(const Value& articol, const Value& obsDistributie) {
    m_c.exec(kTitleCategory, Params().set(QStringLiteral("c"), obsDistributie).set(QStringLiteral("a"), articol));
}

} // namespace qir
