#include "StockFixture.h"
#include "core/Params.h"
#include "core/Result.h"

namespace qir::test {

void StockTest::SetUp()
{
    DbTest::SetUp();
    db().execScript(R"(
insert into magazie (magazie, den_magazie, magazie_sup) values
  ('S1', 'Sursa', null), ('S1A', 'Sub sursa', 'S1'), ('S1AA', 'Sub sub sursa', 'S1A'), ('S2', 'Alta', null);
insert into articol (articol, um, da_nu_stocabil) values
  ('A', 'BUC', true), ('B', 'BUC', true), ('SRV', 'BUC', false);
)");
}

void StockTest::TearDown()
{
    if (!HasFatalFailure()) {
        const QStringList v = ledgerViolations();
        EXPECT_TRUE(v.isEmpty()) << v.join("\n").toStdString();
    }
    DbTest::TearDown();
}

DocKey StockTest::doc(const QString& tip, const QDate& data, const QString& nr, const QString& magazie,
                      const std::vector<Linie>& linii, Connection* c)
{
    Connection& con = c ? *c : db();
    con.execCommand("insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) "
                    "values (:d, :t, :n, :m, 'Lei', 1)",
                    {{"d", data}, {"t", tip}, {"n", nr}, {"m", magazie.isEmpty() ? Value() : Value(magazie)}});
    int scv = 0;
    for (const Linie& l : linii) {
        ++scv;
        con.execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, "
                        " data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial) "
                        "values (:d, :t, :n, :s, :a, :c::numeric, :p::numeric, :di, :ti, :ni, :si)",
                        {{"d", data}, {"t", tip}, {"n", nr}, {"s", scv}, {"a", l.articol}, {"c", l.cant},
                         {"p", l.pret},
                         {"di", l.nrInitial.isEmpty() ? Value() : Value(l.dataInitial)},
                         {"ti", l.nrInitial.isEmpty() ? Value() : Value(l.tipInitial)},
                         {"ni", l.nrInitial.isEmpty() ? Value() : Value(l.nrInitial)},
                         {"si", l.nrInitial.isEmpty() ? Value() : Value(l.scvInitial)}});
    }
    return {data, tip, nr};
}

DocKey StockTest::receipt(const QDate& data, const QString& nr, const QString& magazie, const std::vector<Linie>& linii)
{
    DocKey k = doc("NIR", data, nr, magazie, linii);
    auto err = scad(k);
    EXPECT_FALSE(err) << err.value_or("").toStdString();
    return k;
}

static std::optional<QString> callStock(Connection& con, const QString& sql, const DocKey& k)
{
    try {
        con.exec(sql, {{"d", k.data}, {"t", k.tip}, {"n", k.nr}});
        return std::nullopt;
    } catch (const DbError& e) {
        return e.message();
    }
}

std::optional<QString> StockTest::scad(const DocKey& k, Connection* c)
{
    return callStock(c ? *c : db(), "select o_stoc_scad(:d, :t, :n)", k);
}

std::optional<QString> StockTest::anul(const DocKey& k, Connection* c)
{
    return callStock(c ? *c : db(), "select o_stoc_scad_anul('TEST'::text, :d, :t, :n)", k);
}

QStringList StockTest::takes(const DocKey& k, int scv)
{
    Result r = db().exec("select nr_doc_i || '/' || scv_i || '=' || trim_scale(cant)::text from doc_poz_stoc "
                         "where data_doc_e = :d and tip_doc_e = :t and nr_doc_e = :n and scv_e = :s "
                         "order by data_doc_i, tip_doc_i, nr_doc_i, scv_i",
                         {{"d", k.data}, {"t", k.tip}, {"n", k.nr}, {"s", scv}});
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asString();
    return out;
}

QString StockTest::scalar(const QString& sql, const Params& p)
{
    Result r = db().exec(sql, p);
    return r.rowCount() ? r.value(0, 0).asString() : QString();
}

QString StockTest::sold(const QString& nrLot, int scv)
{
    return scalar("select trim_scale(o_stoc_lot_sold(p.data_doc, p.tip_doc, p.nr_doc, p.scv))::text "
                  "from doc_poz p where p.nr_doc = :n and p.scv = :s",
                  {{"n", nrLot}, {"s", scv}});
}

bool StockTest::total(const DocKey& k)
{
    return scalar("select da_nu_scazut_total_stoc::text from doc where data_doc = :d and tip_doc = :t and nr_doc = :n",
                  {{"d", k.data}, {"t", k.tip}, {"n", k.nr}}) == "true";
}

bool StockTest::operated(const DocKey& k)
{
    return scalar("select (data_stoc is not null)::text from doc where data_doc = :d and tip_doc = :t and nr_doc = :n",
                  {{"d", k.data}, {"t", k.tip}, {"n", k.nr}}) == "true";
}

QStringList StockTest::ledgerViolations()
{
    // Written from the raw tables, independently of the stock views.
    Result r = db().exec(R"(
with intrari as (
  select p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.cant as intrat
    from doc_poz p join doc d using (data_doc, tip_doc, nr_doc) join tip_doc t on t.tip_doc = d.tip_doc
   where t.stoc_intrare and d.data_stoc is not null and p.cant > 0
), proprii as (
  select distinct data_doc_i as data_doc, tip_doc_i as tip_doc, nr_doc_i as nr_doc, scv_i as scv, 0::numeric as intrat
    from doc_poz_stoc where (data_doc_e, tip_doc_e, nr_doc_e, scv_e) = (data_doc_i, tip_doc_i, nr_doc_i, scv_i)
), loturi as (select * from intrari union all select * from proprii),
luat as (
  select data_doc_i, tip_doc_i, nr_doc_i, scv_i, sum(cant) as luat from doc_poz_stoc group by 1, 2, 3, 4
), cerere as (
  select p.data_doc, p.tip_doc, p.nr_doc, p.scv, d.da_nu_scazut_total_stoc as total, d.data_stoc,
         case when t.stoc_intrare then -p.cant else p.cant end as cerut,
         coalesce((select sum(s.cant) from doc_poz_stoc s where (s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e)
                                                              = (p.data_doc, p.tip_doc, p.nr_doc, p.scv)), 0) as tinut
    from doc_poz p join doc d using (data_doc, tip_doc, nr_doc) join tip_doc t on t.tip_doc = d.tip_doc
    left join articol a on a.articol = p.articol
   where coalesce(a.da_nu_stocabil, true) and (not t.stoc_intrare or p.cant < 0)
)
select 'lot ' || l.nr_doc || '/' || l.scv || ' sold ' || (l.intrat - coalesce(x.luat, 0))
  from loturi l left join luat x on (x.data_doc_i, x.tip_doc_i, x.nr_doc_i, x.scv_i) = (l.data_doc, l.tip_doc, l.nr_doc, l.scv)
 where l.intrat - coalesce(x.luat, 0) < 0
union all
select 'legatura spre ' || x.nr_doc_i || '/' || x.scv_i || ' care nu e lot'
  from luat x where not exists (select from loturi l where (x.data_doc_i, x.tip_doc_i, x.nr_doc_i, x.scv_i) = (l.data_doc, l.tip_doc, l.nr_doc, l.scv))
union all
select 'pozitia ' || c.nr_doc || '/' || c.scv || ' tine ' || c.tinut || ' din ' || c.cerut
  from cerere c
 where (c.cerut >= 0 and (c.tinut < 0 or c.tinut > c.cerut)) or (c.cerut < 0 and (c.tinut > 0 or c.tinut < c.cerut))
union all
select 'document ' || c.nr_doc || ' marcat total cu rest la pozitia ' || c.scv
  from cerere c where c.total and c.data_stoc is not null and c.tinut <> c.cerut
union all
select 'document neoperat cu legaturi ' || c.nr_doc from cerere c where c.data_stoc is null and c.tinut <> 0
)");
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asString();
    return out;
}

} // namespace qir::test
