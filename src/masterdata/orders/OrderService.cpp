#include "masterdata/orders/OrderService.h"
#include "core/Connection.h"

namespace qir {

// (The work table is the session's own, so these statements are not in the
// SQL catalogue: there is no table to plan them against before the first.)
void OrderService::prepareDestinationCorrections() {
    try {
        m_c.execCommand(QStringLiteral("drop table if exists pg_temp.temp_cordest"));
    } catch (...) {
        // a failed drop is left to the creation below
    }
    Transaction t(m_c);
    m_c.execCommand(QStringLiteral(
        "create temporary table temp_cordest ("
        " scv integer constraint temp_cordest_pkey primary key,"
        " gr_com_int varchar(20), tara_destinatie text, oras_destinatie text,"
        " gr_com_int_corectat varchar(20), tara_destinatie_corectat text, oras_destinatie_corectat text)"));
    m_c.execCommand(QStringLiteral("insert into temp_cordest (scv, gr_com_int, tara_destinatie, oras_destinatie,"
                                   " gr_com_int_corectat, tara_destinatie_corectat, oras_destinatie_corectat)"
                                   " select row_number() over (order by tara_destinatie, oras_destinatie, gr_com_int),"
                                   " gr_com_int, tara_destinatie, oras_destinatie, null, null, null"
                                   " from (select distinct gr_com_int, tara_destinatie, oras_destinatie from com_int"
                                   " where not (tara_destinatie is null and oras_destinatie is null)"
                                   " and not (tara_destinatie = '' and oras_destinatie = '')) d"));
    t.commit();
}

void OrderService::applyDestinationCorrections() {
    // Every corrected triple or none.
    Transaction t(m_c);
    m_c.execCommand(QStringLiteral(
        "update com_int set gr_com_int = gr_com_int_corectat, tara_destinatie = tara_destinatie_corectat,"
        " oras_destinatie = oras_destinatie_corectat from pg_temp.temp_cordest"
        " where (com_int.gr_com_int is not distinct from temp_cordest.gr_com_int)"
        " and (com_int.tara_destinatie is not distinct from temp_cordest.tara_destinatie)"
        " and (com_int.oras_destinatie is not distinct from temp_cordest.oras_destinatie)"
        " and (gr_com_int_corectat is not null) and (tara_destinatie_corectat is not null)"
        " and (oras_destinatie_corectat is not null)"));
    t.commit();
}

} // namespace qir
