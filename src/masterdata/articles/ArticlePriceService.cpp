/*
 * Prepares and runs the repricing of articles held in foreign currencies. The rates pass through
 * the temporary table temp_art, not through arguments: createRates fills it, new rates are written
 * into curs_nou, and reprice then calls the database function. All of this must happen on one
 * connection, because a temporary table is visible only to its own session.
 */
#include "masterdata/articles/ArticlePriceService.h"
#include "core/Connection.h"
#include "core/SqlCatalog.h"

namespace qir {

namespace {
using S = QString;
// The pg_temp prefix limits the drop to this session's temporary table, so a permanent temp_art
// would be left alone.
const QString kDropRates = S("drop table if exists pg_temp.temp_art");
// Articles in EUR at 4.90 and 4.97 give one row with curs_vechi 4.97 and curs_nou null.
const QString kCreateRates =
    S("create temporary table temp_art as select articol.moneda::varchar(3) as moneda, "
      "max(articol.curs_de_schimb) as curs_vechi, cast(null as numeric(20,6)) as curs_nou from articol "
      "group by articol.moneda having articol.moneda <> 'Lei' and articol.moneda is not null order by 1");
const QString kReprice = S("select * from o_gen_actualizare_articol_pret_mon()");
QIR_SQL_STATEMENT("masterdata", "articles/temp_art.create", kCreateRates)
QIR_SQL_STATEMENT("masterdata", "articles/o_gen_actualizare_articol_pret_mon", kReprice,
                  "o_gen_actualizare_articol_pret_mon")
} // namespace

void ArticlePriceService::createRates() {
    m_c.execCommand(kDropRates);
    m_c.execCommand(kCreateRates);
}

void ArticlePriceService::dropRates() { m_c.execCommand(kDropRates); }

void ArticlePriceService::reprice() {
    Transaction t(m_c);
    m_c.exec(kReprice);
    t.commit();
}

} // namespace qir
