/*
 * Audits the stock and document ledger with one select and turns what it finds into readable
 * texts. Its common table expressions first build the lots, a unit value for each lot, the takes
 * priced at that value, what a line asks against what it holds, and the reservations of client
 * orders. The branches joined by union all then compare these sets with each other and with the
 * totals kept in document headers, and a row that breaks a branch's rule becomes one text.
 * totalsFromLinesSql supplies the totals computed from lines, and the function copies the
 * resulting rows into a string list.
 */
#include "support/LedgerCheck.h"
#include "core/Result.h"
#include "support/LedgerSql.h"

namespace qir::test {

// A doc_poz_stoc row links a taking line (the _e key) to a lot (the _i key), and a negative cant
// puts stock back. A lot's balance is intrat less the sum of its links: 10 received with links of
// 7 and -2 leaves 5. A return that makes its own lot links to itself and starts from intrat 0, so
// its link of -2 gives 0 - (-2) = 2. Grouped sets have no row for a key without links or
// settlements, hence the coalesce to 0: without it a header keeping 50 with no settlement would
// compare with null and go unreported.
QStringList ledgerViolations(Connection& c) {
    // The statement is built from two raw literals around totalsFromLinesSql, whose text lands
    // right after "cross join" and so must be a from item that exposes the val_mon columns as v
    // for the header d. Inside the literals a closing parenthesis directly followed by a double
    // quote would end the string early. In cerere the sign of cerut gives the allowed range of
    // tinut: an issue line of 5 may hold 0 to 5, a receipt line of -3 asks 3 and may hold 0 to 3,
    // a return of -2 may hold -2 to 0, and a null quantity may hold nothing.
    const Result r = c.exec(QStringLiteral(R"(
with intrari as (
  select p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.cant as intrat
    from doc_poz p join doc d using (data_doc, tip_doc, nr_doc) join tip_doc t on t.tip_doc = d.tip_doc
    left join articol a on a.articol = p.articol
   where t.stoc_intrare and d.data_stoc is not null and p.cant > 0 and coalesce(a.da_nu_stocabil, true)
), proprii as (
  select distinct data_doc_i as data_doc, tip_doc_i as tip_doc, nr_doc_i as nr_doc, scv_i as scv, 0::numeric as intrat
    from doc_poz_stoc where (data_doc_e, tip_doc_e, nr_doc_e, scv_e) = (data_doc_i, tip_doc_i, nr_doc_i, scv_i)
), loturi0 as (select * from intrari union all select * from proprii),
loturi as (
  -- every lot with its unit value: an entry line at its price (a line made
  -- from takes at its exact value over its quantity), a lot made by a return
  -- at the price fixed on its own link
  select l.*, coalesce((select s.pret_lot from doc_poz_stoc s
                         where (s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e) = (l.data_doc, l.tip_doc, l.nr_doc, l.scv)
                           and (s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i) = (l.data_doc, l.tip_doc, l.nr_doc, l.scv)),
                       (select coalesce(p.val_stoc / nullif(p.cant, 0), p.pret) from doc_poz p
                         where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (l.data_doc, l.tip_doc, l.nr_doc, l.scv)), 0) as pu
    from loturi0 l
), valori as (
  -- every take at the value of its lot
  select s.*, s.cant * l.pu as val
    from doc_poz_stoc s join loturi l on (l.data_doc, l.tip_doc, l.nr_doc, l.scv) = (s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i)
), luat_linie as (
  select data_doc_e, tip_doc_e, nr_doc_e, scv_e, sum(cant) as cant, sum(val) as val from valori group by 1, 2, 3, 4
), intrare as (
  select p.*, d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza, d.scv as scv_antet
    from doc_poz p join doc d using (data_doc, tip_doc, nr_doc) join tip_doc t on t.tip_doc = d.tip_doc and t.stoc_intrare
),
luat as (
  select data_doc_i, tip_doc_i, nr_doc_i, scv_i, sum(cant) as luat from doc_poz_stoc group by 1, 2, 3, 4
), cerere as (
  -- (a client order's lines are reservations: below)
  select p.data_doc, p.tip_doc, p.nr_doc, p.scv, d.da_nu_scazut_total_stoc as total, d.data_stoc,
         case when t.stoc_intrare then -p.cant else p.cant end as cerut,
         coalesce((select sum(s.cant) from doc_poz_stoc s where (s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e)
                                                              = (p.data_doc, p.tip_doc, p.nr_doc, p.scv)), 0) as tinut
    from doc_poz p join doc d using (data_doc, tip_doc, nr_doc) join tip_doc t on t.tip_doc = d.tip_doc
    left join articol a on a.articol = p.articol
   where coalesce(a.da_nu_stocabil, true) and (not t.stoc_intrare or p.cant < 0 or p.cant is null)
     and p.tip_doc <> 'Cmd_C'
), rez_loturi as (
  -- each client order's reservation lots: the lines of its operated
  -- reservation receipts (a NIR whose base is the order and whose lines name
  -- the order's lines)
  select n.data_doc_baza as data_cmd, n.nr_doc_baza as nr_cmd, q.data_doc, q.tip_doc, q.nr_doc, q.scv, q.scv_initial,
         q.cant
    from doc n join doc_poz q using (data_doc, tip_doc, nr_doc)
   where n.tip_doc = 'NIR' and n.tip_doc_baza = 'Cmd_C' and n.data_stoc is not null and q.cant > 0
     and (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial) = (n.data_doc_baza, n.tip_doc_baza, n.nr_doc_baza)
), rez_iesiri as (
  -- every take from them (a lot's own link aside), for the order line its
  -- taker names, directly or through the note line a return names; for the
  -- lot's own line when the taker names no line of the order
  select l.data_cmd, l.nr_cmd,
         case when (e.data_doc_initial, e.tip_doc_initial, e.nr_doc_initial) = (l.data_cmd, 'Cmd_C', l.nr_cmd)
                then e.scv_initial
              when (y.data_doc_initial, y.tip_doc_initial, y.nr_doc_initial) = (l.data_cmd, 'Cmd_C', l.nr_cmd)
                then y.scv_initial
              else l.scv_initial end as scv,
         s.cant
    from rez_loturi l
    join doc_poz_stoc s on (s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i) = (l.data_doc, l.tip_doc, l.nr_doc, l.scv)
    join doc_poz e on (e.data_doc, e.tip_doc, e.nr_doc, e.scv) = (s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e)
    left join doc_poz y on (y.data_doc, y.tip_doc, y.nr_doc, y.scv)
                           = (e.data_doc_initial, e.tip_doc_initial, e.nr_doc_initial, e.scv_initial)
   where (s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e) <> (s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i)
), rez_livrat as (
  -- what was delivered of each order line: the lines of its notes and
  -- invoices (not cancelled) and of the orders it moved to, less the returns
  -- and red copies of those lines
  select x.data_cmd, x.nr_cmd, x.scv, sum(x.cant) as livrat
    from (select p.data_doc_initial as data_cmd, p.nr_doc_initial as nr_cmd, p.scv_initial as scv, p.cant
            from doc_poz p join doc h using (data_doc, tip_doc, nr_doc)
           where p.tip_doc_initial = 'Cmd_C' and p.tip_doc in ('AVZ_C', 'FactCI', 'FactCE', 'Cmd_C')
             and h.data_anulare is null
          union all
          select y.data_doc_initial, y.nr_doc_initial, y.scv_initial, p.cant
            from doc_poz p join doc h using (data_doc, tip_doc, nr_doc)
            join doc_poz y on (y.data_doc, y.tip_doc, y.nr_doc, y.scv)
                              = (p.data_doc_initial, p.tip_doc_initial, p.nr_doc_initial, p.scv_initial)
           where p.tip_doc in ('AVZ_C', 'FactCI', 'FactCE') and p.tip_doc_initial = p.tip_doc
             and y.tip_doc_initial = 'Cmd_C' and h.data_anulare is null) x
   group by 1, 2, 3
), rezervari as (
  -- what each stock line of a client order holds in its reservation
  -- warehouse (what its receipts received less what left its lots for it)
  -- and took from the source, against what the reservation warehouse must
  -- still hand out for it: its rest to deliver (none once the order is
  -- closed: "Data Inchid" today or earlier) and what the order's documents
  -- there (not cancelled) ask and have not taken yet
  select o.data_doc as data_cmd, o.nr_doc, p.scv,
         coalesce((select sum(s.cant) from doc_poz_stoc s
                    where (s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e) = (p.data_doc, p.tip_doc, p.nr_doc, p.scv)),
                  0) as luat,
         coalesce((select sum(l.cant) from rez_loturi l
                    where (l.data_cmd, l.nr_cmd, l.scv_initial) = (p.data_doc, p.nr_doc, p.scv)), 0) as primit,
         coalesce((select sum(x.cant) from rez_iesiri x
                    where (x.data_cmd, x.nr_cmd, x.scv) = (p.data_doc, p.nr_doc, p.scv)), 0) as iesit,
         greatest(case when o.data_inchidere <= current_date then 0
                       else p.cant - coalesce((select v.livrat from rez_livrat v
                                                where (v.data_cmd, v.nr_cmd, v.scv) = (p.data_doc, p.nr_doc, p.scv)), 0)
                  end
                  + coalesce((select sum(greatest(g.cant - coalesce((select sum(s.cant) from doc_poz_stoc s
                                                                      where (s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e)
                                                                            = (g.data_doc, g.tip_doc, g.nr_doc, g.scv)),
                                                                     0), 0))
                                from doc_poz g join doc h using (data_doc, tip_doc, nr_doc)
                               where (g.data_doc_initial, g.tip_doc_initial, g.nr_doc_initial, g.scv_initial)
                                     = (p.data_doc, p.tip_doc, p.nr_doc, p.scv)
                                 and g.tip_doc in ('AVZ_C', 'FactCI', 'FactCE') and g.cant > 0
                                 and h.data_anulare is null and h.magazie_sursa = o.magazie_dest), 0), 0) as de_livrat
    from doc o join doc_poz p using (data_doc, tip_doc, nr_doc)
    left join articol a on a.articol = p.articol
   where o.tip_doc = 'Cmd_C' and coalesce(a.da_nu_stocabil, true) and p.cant is not null
), loturi_rezervare as (
  -- the same, from the raw lots: the balances of each order's reservation lots
  select n.data_doc_baza as data_cmd, n.nr_doc_baza as nr_doc, sum(l.intrat - coalesce(x.luat, 0)) as sold
    from doc n
    join doc_poz q on (q.data_doc, q.tip_doc, q.nr_doc) = (n.data_doc, n.tip_doc, n.nr_doc)
    join intrari l on (l.data_doc, l.tip_doc, l.nr_doc, l.scv) = (q.data_doc, q.tip_doc, q.nr_doc, q.scv)
    left join luat x on (x.data_doc_i, x.tip_doc_i, x.nr_doc_i, x.scv_i) = (q.data_doc, q.tip_doc, q.nr_doc, q.scv)
   where n.tip_doc = 'NIR' and n.tip_doc_baza = 'Cmd_C'
     and (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial) = (n.data_doc_baza, n.tip_doc_baza, n.nr_doc_baza)
   group by n.data_doc_baza, n.tip_doc_baza, n.nr_doc_baza
), legaturi as (
  select s.*, pe.articol as articol_e, pi.articol as articol_i, de.magazie_sursa as magazie_e, de.data_stoc as data_stoc_e,
         di.magazie_sursa as magazie_i, mi.magazie_sup as magazie_sup_i
    from doc_poz_stoc s
    join doc_poz pe on (pe.data_doc, pe.tip_doc, pe.nr_doc, pe.scv) = (s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e)
    join doc de on (de.data_doc, de.tip_doc, de.nr_doc) = (s.data_doc_e, s.tip_doc_e, s.nr_doc_e)
    join doc_poz pi on (pi.data_doc, pi.tip_doc, pi.nr_doc, pi.scv) = (s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i)
    join doc di on (di.data_doc, di.tip_doc, di.nr_doc) = (s.data_doc_i, s.tip_doc_i, s.nr_doc_i)
    left join magazie mi on mi.magazie = di.magazie_sursa
), fin as (
  select f.data_doc_com, f.tip_doc_com, f.nr_doc_com, sum(f.val_com) as v from doc_fin f
   where not exists (select from doc x where (x.data_doc, x.tip_doc, x.nr_doc) = (f.data_doc_fin, f.tip_doc_fin, f.nr_doc_fin)
                                        and x.data_anulare is not null)
   group by 1, 2, 3
), negru as (
  select data_doc_negru, tip_doc_negru, nr_doc_negru, sum(val_dimin) as v from doc_dimin group by 1, 2, 3
), rosu as (
  select data_doc_rosu, tip_doc_rosu, nr_doc_rosu, sum(val_dimin) as v from doc_dimin group by 1, 2, 3
)
select 'lot ' || l.nr_doc || '/' || l.scv || ' sold ' || (l.intrat - coalesce(x.luat, 0))
  from loturi l left join luat x on (x.data_doc_i, x.tip_doc_i, x.nr_doc_i, x.scv_i) = (l.data_doc, l.tip_doc, l.nr_doc, l.scv)
 where l.intrat - coalesce(x.luat, 0) < 0
union all
select 'lot ' || l.nr_doc || '/' || l.scv || ' valoare intrata ' || round(l.intrat * l.pu, 2) || ', luata '
       || round(coalesce(v.val, 0), 2)
  from loturi l
  left join (select data_doc_i, tip_doc_i, nr_doc_i, scv_i, sum(val) as val from valori group by 1, 2, 3, 4) v
    on (v.data_doc_i, v.tip_doc_i, v.nr_doc_i, v.scv_i) = (l.data_doc, l.tip_doc, l.nr_doc, l.scv)
 where l.intrat * l.pu - coalesce(v.val, 0) < -0.005
union all
-- a receipt made from a line's takes (reservation, transfer, offer) carries their value
select 'receptia din ' || g.tip_doc_initial || ' ' || g.nr_doc_initial || '/' || g.scv_initial || ': ' || g.cant
       || ' la valoarea ' || round(g.val, 2) || ', luat ' || t.cant || ' la valoarea ' || round(t.val, 2)
  from (select q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial, q.scv_initial, sum(q.cant) as cant,
               sum(coalesce(q.val_stoc, q.cant * coalesce(q.pret, 0))) as val
          from intrare q
         where q.cant > 0 and (q.data_doc_baza, q.tip_doc_baza, q.nr_doc_baza) = (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial)
         group by 1, 2, 3, 4) g
  join luat_linie t on (t.data_doc_e, t.tip_doc_e, t.nr_doc_e, t.scv_e) = (g.data_doc_initial, g.tip_doc_initial, g.nr_doc_initial, g.scv_initial)
 where g.cant > t.cant or (g.cant = t.cant and abs(g.val - t.val) >= 0.005)
union all
-- the receipts of a disassembled line carry what its voucher took
select 'dezasamblarea ' || b.tip_doc_baza || ' ' || b.nr_doc_baza || '/' || b.scv || ': piese ' || round(n.val, 2)
       || ', produs luat ' || round(coalesce(sum(t.val), 0), 2)
  from doc b
  join (select q.data_doc_baza, q.tip_doc_baza, q.nr_doc_baza, q.scv_antet, sum(q.cant * coalesce(q.pret, 0)) as val
          from intrare q where q.tip_doc = 'NIR' and q.scv_antet is not null and q.tip_doc_baza in ('PVD', 'RepServ')
         group by 1, 2, 3, 4) n
    on (n.data_doc_baza, n.tip_doc_baza, n.nr_doc_baza, n.scv_antet) = (b.data_doc_baza, b.tip_doc_baza, b.nr_doc_baza, b.scv)
  left join luat_linie t on (t.data_doc_e, t.tip_doc_e, t.nr_doc_e) = (b.data_doc, b.tip_doc, b.nr_doc)
 where b.tip_doc = 'BC' and b.scv is not null and b.data_stoc is not null and b.tip_doc_baza in ('PVD', 'RepServ')
 group by b.tip_doc_baza, b.nr_doc_baza, b.scv, n.val
having abs(n.val - coalesce(sum(t.val), 0)) > 0.01
union all
-- a negative receipt line naming an entry line of its article sends back that lot only;
-- the red copy of a receipt at the value it took
select 'pozitia ' || q.nr_doc || '/' || q.scv || ' trimite inapoi lotul ' || q.nr_doc_initial || '/' || q.scv_initial
       || ' dar ia din ' || v.nr_doc_i || '/' || v.scv_i
  from intrare q
  join intrare o on (o.data_doc, o.tip_doc, o.nr_doc, o.scv) = (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial, q.scv_initial)
                and o.articol = q.articol and o.cant > 0
  join valori v on (v.data_doc_e, v.tip_doc_e, v.nr_doc_e, v.scv_e) = (q.data_doc, q.tip_doc, q.nr_doc, q.scv)
 where q.cant < 0 and (v.data_doc_i, v.tip_doc_i, v.nr_doc_i, v.scv_i) <> (o.data_doc, o.tip_doc, o.nr_doc, o.scv)
union all
select 'stornarea ' || q.nr_doc || '/' || q.scv || ' valoare ' || round(-q.cant * coalesce(q.pret, 0), 2)
       || ', luat ' || round(t.val, 2)
  from intrare q
  join luat_linie t on (t.data_doc_e, t.tip_doc_e, t.nr_doc_e, t.scv_e) = (q.data_doc, q.tip_doc, q.nr_doc, q.scv)
 where q.cant < 0 and t.cant = -q.cant and (q.data_doc_baza, q.tip_doc_baza, q.nr_doc_baza) = (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial)
   and q.tip_doc_baza = q.tip_doc and abs(-q.cant * coalesce(q.pret, 0) - t.val) > 0.01
union all
-- a return naming its origin goes back to that line's lots (at their value): to the
-- origin itself when it is a lot, else to the lots it took from; a lot of its own
-- only for what the origin's lots can no longer take back
select 'returul ' || r.nr_doc || '/' || r.scv || ' (' || r.articol || ') din ' || r.nr_doc_initial || '/' || r.scv_initial
       || ' merge in lotul ' || v.nr_doc_i || '/' || v.scv_i
  from doc_poz r
  join valori v on (v.data_doc_e, v.tip_doc_e, v.nr_doc_e, v.scv_e) = (r.data_doc, r.tip_doc, r.nr_doc, r.scv) and v.cant < 0
 where r.nr_doc_initial is not null
   and (exists (select from loturi l where (l.data_doc, l.tip_doc, l.nr_doc, l.scv)
                                         = (r.data_doc_initial, r.tip_doc_initial, r.nr_doc_initial, r.scv_initial))
        or exists (select from doc_poz_stoc o where (o.data_doc_e, o.tip_doc_e, o.nr_doc_e, o.scv_e)
                                                  = (r.data_doc_initial, r.tip_doc_initial, r.nr_doc_initial, r.scv_initial)
                                                and o.cant > 0))
   and (v.data_doc_i, v.tip_doc_i, v.nr_doc_i, v.scv_i) <> (r.data_doc_initial, r.tip_doc_initial, r.nr_doc_initial, r.scv_initial)
   and not exists (select from doc_poz_stoc o where (o.data_doc_e, o.tip_doc_e, o.nr_doc_e, o.scv_e)
                                                  = (r.data_doc_initial, r.tip_doc_initial, r.nr_doc_initial, r.scv_initial)
                                                and o.cant > 0
                                                and (o.data_doc_i, o.tip_doc_i, o.nr_doc_i, o.scv_i) = (v.data_doc_i, v.tip_doc_i, v.nr_doc_i, v.scv_i))
   and not ((v.data_doc_i, v.tip_doc_i, v.nr_doc_i, v.scv_i) = (r.data_doc, r.tip_doc, r.nr_doc, r.scv)
            and not exists (select from loturi l where (l.data_doc, l.tip_doc, l.nr_doc, l.scv)
                                                     = (r.data_doc_initial, r.tip_doc_initial, r.nr_doc_initial, r.scv_initial))
            and (select coalesce(sum(o.cant), 0) from doc_poz_stoc o
                  where (o.data_doc_e, o.tip_doc_e, o.nr_doc_e, o.scv_e)
                        = (r.data_doc_initial, r.tip_doc_initial, r.nr_doc_initial, r.scv_initial) and o.cant > 0)
                <= -(select coalesce(sum(x.cant), 0) from doc_poz_stoc x
                      join doc_poz y on (y.data_doc, y.tip_doc, y.nr_doc, y.scv) = (x.data_doc_e, x.tip_doc_e, x.nr_doc_e, x.scv_e)
                     where (y.data_doc_initial, y.tip_doc_initial, y.nr_doc_initial, y.scv_initial)
                           = (r.data_doc_initial, r.tip_doc_initial, r.nr_doc_initial, r.scv_initial)
                       and x.cant < 0 and (x.data_doc_i, x.tip_doc_i, x.nr_doc_i, x.scv_i) <> (y.data_doc, y.tip_doc, y.nr_doc, y.scv)))
union all
select 'legatura spre ' || x.nr_doc_i || '/' || x.scv_i || ' care nu e lot'
  from luat x where not exists (select from loturi l where (x.data_doc_i, x.tip_doc_i, x.nr_doc_i, x.scv_i) = (l.data_doc, l.tip_doc, l.nr_doc, l.scv))
union all
select 'pozitia ' || g.nr_doc_e || '/' || g.scv_e || ' (' || g.articol_e || ') ia din lotul ' || g.nr_doc_i || '/' || g.scv_i
       || ' (' || g.articol_i || ')'
  from legaturi g where g.articol_e <> g.articol_i
union all
select 'pozitia ' || g.nr_doc_e || '/' || g.scv_e || ' din ' || coalesce(g.magazie_e, '-') || ' ia din lotul ' || g.nr_doc_i
       || '/' || g.scv_i || ' din ' || coalesce(g.magazie_i, '-')
  from legaturi g
 where g.cant > 0 and g.magazie_i is distinct from g.magazie_e and g.magazie_sup_i is distinct from g.magazie_e
   -- (a client order that holds nothing reserved keeps its old takes as the
   -- history its receipts carry: its source warehouse may change since)
   and not (g.tip_doc_e = 'Cmd_C' and g.data_stoc_e is null)
union all
select 'pozitia ' || c.nr_doc || '/' || c.scv || ' tine ' || c.tinut || ' din ' || coalesce(c.cerut::text, 'nimic')
  from cerere c
 where c.cerut is null and c.tinut <> 0
    or (c.cerut >= 0 and (c.tinut < 0 or c.tinut > c.cerut)) or (c.cerut < 0 and (c.tinut > 0 or c.tinut < c.cerut))
union all
select 'document ' || c.nr_doc || ' marcat total cu rest la pozitia ' || c.scv
  from cerere c where c.total and c.data_stoc is not null and c.tinut is distinct from c.cerut
union all
select 'document neoperat cu legaturi ' || c.nr_doc from cerere c where c.data_stoc is null and c.tinut <> 0
union all
-- a reservation warehouse holds for an order line no more than it still has
-- to deliver, never less than nothing (an order's stamp is not checked: the
-- notes that take from its reservation do not stamp it; its readers read
-- the count)
select 'rezervarea comenzii ' || r.nr_doc || '/' || r.scv || ' tine ' || trim_scale(greatest(r.luat, r.primit) - r.iesit)
       || ', de livrat ' || trim_scale(r.de_livrat)
  from rezervari r where greatest(r.luat, r.primit) - r.iesit > r.de_livrat or r.primit - r.iesit < 0

union all
select 'rezervarea comenzii ' || z.nr_doc || ': pozitiile tin ' || trim_scale(coalesce(t.tinut, 0)) || ', loturile au '
       || trim_scale(z.sold)
  from loturi_rezervare z
  left join (select data_cmd, nr_doc, sum(primit - iesit) as tinut from rezervari group by data_cmd, nr_doc) t
    on (t.data_cmd, t.nr_doc) = (z.data_cmd, z.nr_doc)
 where coalesce(t.tinut, 0) <> z.sold
union all
select 'antet ' || d.tip_doc || ' ' || d.nr_doc || ': totaluri ' || concat_ws('/', d.val_mon, d.val_mon_marfa, d.val_mon_tva,
         d.val_mon_avans, d.val_mon_avans_tva, d.val_mon_acciza) || ', din pozitii ' || concat_ws('/', v.val_mon,
         v.val_mon_marfa, v.val_mon_tva, v.val_mon_avans, v.val_mon_avans_tva, v.val_mon_acciza)
  from doc d join tip_doc t on t.tip_doc = d.tip_doc and t.val_din_pozitii
  cross join )") + totalsFromLinesSql("d", "v") + QStringLiteral(R"(
 where (d.val_mon, d.val_mon_marfa, d.val_mon_tva, d.val_mon_avans, d.val_mon_avans_tva, d.val_mon_acciza)
       <> (v.val_mon, v.val_mon_marfa, v.val_mon_tva, v.val_mon_avans, v.val_mon_avans_tva, v.val_mon_acciza)
union all
select 'antet ' || d.tip_doc || ' ' || d.nr_doc || ': incasat/platit ' || (d.val_mon_inc + d.val_mon_pl + d.val_mon_inc_previz
         + d.val_mon_pl_previz + d.val_mon_inc_gar + d.val_mon_pl_gar) || ', din doc_fin ' || coalesce(f.v, 0)
  from doc d left join fin f on (f.data_doc_com, f.tip_doc_com, f.nr_doc_com) = (d.data_doc, d.tip_doc, d.nr_doc)
 where d.val_mon_inc + d.val_mon_pl + d.val_mon_inc_previz + d.val_mon_pl_previz + d.val_mon_inc_gar + d.val_mon_pl_gar
       <> coalesce(f.v, 0)
union all
select 'antet ' || d.tip_doc || ' ' || d.nr_doc || ': storno ' || d.val_mon_dimin_negru || '/' || d.val_mon_dimin_rosu
       || ', din doc_dimin ' || coalesce(n.v, 0) || '/' || coalesce(r.v, 0)
  from doc d
  left join negru n on (n.data_doc_negru, n.tip_doc_negru, n.nr_doc_negru) = (d.data_doc, d.tip_doc, d.nr_doc)
  left join rosu r on (r.data_doc_rosu, r.tip_doc_rosu, r.nr_doc_rosu) = (d.data_doc, d.tip_doc, d.nr_doc)
 where (d.val_mon_dimin_negru, d.val_mon_dimin_rosu) <> (coalesce(n.v, 0), coalesce(r.v, 0))
)"));
    // Reservation rows compare greatest(luat, primit) - iesit with de_livrat. For an order line of
    // 10 with 10 received and a note of 4 that has taken its stock, 10 - 4 = 6 is held and 10 - 4
    // = 6 is still due, so no row appears. If that note draws on the reservation warehouse but has
    // taken nothing yet, 10 is held and the due part is 6 plus the 4 it still asks, again 10. Once
    // data_inchidere is today or earlier the undelivered rest counts as 0, so the same data can
    // start to give rows when the database's date moves on.
    QStringList out;
    // Each branch selects a single text, so column 0 holds the whole finding, and a new branch
    // must keep that shape for union all to accept it. One fault can give several rows: a lot of
    // 10 at 2.50 with takes of 11 is listed for its balance of -1 and again for its value, 27.50
    // taken against 25.00 received. The statement has no order by, so callers should not rely on
    // the position of a text in the list.
    for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asString();
    // An empty list still leaves room for rounding residues in value, while quantities and header
    // totals are compared exactly. A lot may be overdrawn by up to 0.005 in value, a receipt that
    // carries the full quantity taken must differ from the value of the takes by less than 0.005,
    // and disassembled parts and red copies may differ by up to 0.01. So parts worth 99.99 against
    // a product taken at 100.00 give no text, while parts worth 99.98 do.
    return out;
}

} // namespace qir::test
