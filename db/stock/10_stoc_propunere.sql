-- The lot proposal of a document: for every line with a remaining request,
-- the lots it would take from (or give back to), and how much from each.
-- Used by the discharge (o_stoc_scad, which takes the rows with a non-zero
-- proposal) and by the offer (o_stoc_scad_oferta_stoc, which shows them all).
--
-- Takes (positive remainder) are FIFO over the lots of the warehouse set of
-- the document (o_stoc_magazii): oldest first entry (data_doc_initial), then
-- entry document date and key. Several lines of one article share its lots in
-- line order. With paceeasi_zi the lots entered on the document's own date
-- come first. Every lot of the article in the set is listed (proposal 0 past
-- the request); a line for which no lot exists gets one row without a lot
-- (magazie_sursa and the lot key null).
--
-- A negative line of a document that enters stock, whose origin is an entry
-- line of its article (o_stoc_lot_legat), takes from that lot only, up to its
-- balance; what it cannot take stays its remainder (the discharge refuses it).
--
-- Returns (negative remainder) go back to where the line came from
-- (data_doc_initial .. scv_initial): to that line itself when it is a lot,
-- else to the lots that line took from, newest first, at most what it took
-- from each less what was already returned to it. What has nowhere to go
-- back becomes a lot of the return line itself, at the line's price, unless
-- the line names an exit line (o_stoc_origine_iesire): then it stays one row
-- without a lot, as a take that finds none (the discharge refuses it).
create function o_stoc_propunere(pdata_doc date, ptip_doc text, pnr_doc text, paceeasi_zi boolean default false)
returns table (scv integer, articol varchar, cant_necesar numeric, pret_e numeric,
               data_doc_i date, tip_doc_i varchar, nr_doc_i varchar, scv_i integer,
               magazie_sursa varchar, cant_sold numeric, cant_propusa numeric, scv_sortare integer)
-- plpgsql: the parts are planned once per session (their plans are by key
-- whatever the values: one generic plan each), and the part of the returns
-- only for a document that has returns. The lots of a large document are
-- sorted in memory (1,000 lines of articles with 50 lots each: 50,000 rows,
-- about 6 MB, which the default work_mem would spill to disk).
language plpgsql stable set jit = off set plan_cache_mode = force_generic_plan set work_mem = '64MB' as $$
#variable_conflict use_column
declare
  -- the warehouse set read once, into a variable: o_stoc_loturi given a
  -- variable is inlined into the plan below (given a subquery it would be
  -- run as a function of its own, planned again at every call)
  vmag varchar[];
  vsursa varchar;
  vrez record;
begin
  select d.magazie_sursa into vsursa from doc d
   where d.data_doc = pdata_doc and d.tip_doc = ptip_doc and d.nr_doc = pnr_doc;
  -- the reservation whose lots the document may take (o_stoc_lot_liber)
  select * into vrez from o_stoc_rezervare_a(pdata_doc, ptip_doc, pnr_doc);
  vmag := array(select m from o_stoc_magazii(vsursa) m);
  -- a line bound to its origin lot (o_stoc_lot_legat) exists only in a kind
  -- that enters stock: the other kinds take FIFO only, without the bound
  -- part in their plan nor a call per line
  if not exists (select from tip_doc t where t.tip_doc = ptip_doc and t.stoc_intrare) then
    return query
with luari as (
  select c.scv, c.articol, c.cant, c.pret,
         sum(c.cant) over w - c.cant as c0, sum(c.cant) over w as c1
    from o_stoc_cerere(pdata_doc, ptip_doc, pnr_doc) c where c.cant > 0
  window w as (partition by c.articol order by c.scv)
), loturi as (
  select l.data_doc, l.tip_doc, l.nr_doc, l.scv, l.articol, l.magazie_sursa, l.cant_sold,
         sum(l.cant_sold) over w - l.cant_sold as l0, sum(l.cant_sold) over w as l1,
         row_number() over w as ordine
    from (select distinct x.articol from luari x) a
    cross join lateral o_stoc_loturi(a.articol, vmag, vrez.data_doc, vrez.tip_doc, vrez.nr_doc) l
   where l.cant_sold > 0
  window w as (partition by l.articol
               order by case when paceeasi_zi and l.data_doc = pdata_doc then 0 else 1 end,
                        l.data_doc_initial, l.data_doc, l.tip_doc, l.nr_doc, l.scv)
)
select x.scv, x.articol, x.cant, x.pret, l.data_doc, l.tip_doc, l.nr_doc, l.scv, l.magazie_sursa,
       l.cant_sold,
       case when l.articol is null then 0 else greatest(0, least(x.c1, l.l1) - greatest(x.c0, l.l0)) end,
       coalesce(l.ordine, 1)::integer
  from luari x left join loturi l on l.articol = x.articol;
  else
    return query
with cer as (
  select c.*, o_stoc_lot_legat(ptip_doc, c.articol, c.data_doc_initial, c.tip_doc_initial, c.nr_doc_initial,
                               c.scv_initial) as legat
    from o_stoc_cerere(pdata_doc, ptip_doc, pnr_doc) c where c.cant > 0
), luari as (
  select c.scv, c.articol, c.cant, c.pret,
         sum(c.cant) over w - c.cant as c0, sum(c.cant) over w as c1
    from cer c where not c.legat
  window w as (partition by c.articol order by c.scv)
), legate as (
  select c.scv, c.articol, c.cant, c.pret, c.data_doc_initial, c.tip_doc_initial, c.nr_doc_initial, c.scv_initial,
         sum(c.cant) over w - c.cant as c0, sum(c.cant) over w as c1
    from cer c where c.legat
  window w as (partition by c.data_doc_initial, c.tip_doc_initial, c.nr_doc_initial, c.scv_initial order by c.scv)
), loturi as (
  select l.data_doc, l.tip_doc, l.nr_doc, l.scv, l.articol, l.magazie_sursa, l.cant_sold,
         sum(l.cant_sold) over w - l.cant_sold as l0, sum(l.cant_sold) over w as l1,
         row_number() over w as ordine
    from (select distinct x.articol from luari x) a
    cross join lateral o_stoc_loturi(a.articol, vmag, vrez.data_doc, vrez.tip_doc, vrez.nr_doc) l
   where l.cant_sold > 0
  window w as (partition by l.articol
               order by case when paceeasi_zi and l.data_doc = pdata_doc then 0 else 1 end,
                        l.data_doc_initial, l.data_doc, l.tip_doc, l.nr_doc, l.scv)
)
-- takes
select x.scv, x.articol, x.cant, x.pret, l.data_doc, l.tip_doc, l.nr_doc, l.scv, l.magazie_sursa,
       l.cant_sold,
       case when l.articol is null then 0 else greatest(0, least(x.c1, l.l1) - greatest(x.c0, l.l0)) end,
       coalesce(l.ordine, 1)::integer
  from luari x left join loturi l on l.articol = x.articol
union all
-- takes bound to their origin lot: that lot only, up to its balance
select x.scv, x.articol, x.cant, x.pret, l.data_doc, l.tip_doc, l.nr_doc, l.scv, l.magazie_sursa, l.cant_sold,
       case when l.articol is null then 0 else greatest(0, least(x.c1, greatest(l.cant_sold, 0)) - x.c0) end,
       1
  from legate x
  left join lateral (
    select o.* from o_stoc_loturi(x.articol, vmag, vrez.data_doc, vrez.tip_doc, vrez.nr_doc) o
     where o.data_doc = x.data_doc_initial and o.tip_doc = x.tip_doc_initial
       and o.nr_doc = x.nr_doc_initial and o.scv = x.scv_initial) l on true;
  end if;
  if exists (select from o_stoc_cerere(pdata_doc, ptip_doc, pnr_doc) c where c.cant < 0) then
    return query
with antet as (
  select d.data_doc, d.tip_doc, d.nr_doc, d.magazie_sursa from doc d
   where d.data_doc = pdata_doc and d.tip_doc = ptip_doc and d.nr_doc = pnr_doc
), cer as (
  select c.* from o_stoc_cerere(pdata_doc, ptip_doc, pnr_doc) c
), retururi as (
  select c.scv, c.articol, -c.cant as q, c.pret, c.data_doc_initial, c.tip_doc_initial,
         c.nr_doc_initial, c.scv_initial,
         o_stoc_origine_iesire(c.data_doc_initial, c.tip_doc_initial, c.nr_doc_initial, c.scv_initial) as iesire,
         sum(-c.cant) over w + c.cant as q0, sum(-c.cant) over w as q1
    from cer c where c.cant < 0
  window w as (partition by c.data_doc_initial, c.tip_doc_initial, c.nr_doc_initial, c.scv_initial order by c.scv)
), origini as (
  select distinct r.data_doc_initial, r.tip_doc_initial, r.nr_doc_initial, r.scv_initial
    from retururi r where r.nr_doc_initial is not null
), capacitati as (
  -- the origin line is itself a lot: no upper bound
  select o.*, l.data_doc as data_doc_i, l.tip_doc as tip_doc_i, l.nr_doc as nr_doc_i, l.scv as scv_i,
         l.magazie_sursa, l.cant_sold, null::numeric as cap, 0 as rang, l.data_doc_initial as data_lot
    from origini o join view_stoc_lot l
      on l.data_doc = o.data_doc_initial and l.tip_doc = o.tip_doc_initial
     and l.nr_doc = o.nr_doc_initial and l.scv = o.scv_initial
  union all
  -- the lots the origin line took from, less what went back to them already
  select o.*, s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i, l.magazie_sursa, l.cant_sold,
         s.cant + coalesce((select sum(s2.cant) from doc_poz_stoc s2
                             join doc_poz q on q.data_doc = s2.data_doc_e and q.tip_doc = s2.tip_doc_e
                                           and q.nr_doc = s2.nr_doc_e and q.scv = s2.scv_e
                            where s2.data_doc_i = s.data_doc_i and s2.tip_doc_i = s.tip_doc_i
                              and s2.nr_doc_i = s.nr_doc_i and s2.scv_i = s.scv_i and s2.cant < 0
                              and q.data_doc_initial = o.data_doc_initial and q.tip_doc_initial = o.tip_doc_initial
                              and q.nr_doc_initial = o.nr_doc_initial and q.scv_initial = o.scv_initial), 0),
         1, l.data_doc_initial
    from origini o
    join doc_poz_stoc s on s.data_doc_e = o.data_doc_initial and s.tip_doc_e = o.tip_doc_initial
                       and s.nr_doc_e = o.nr_doc_initial and s.scv_e = o.scv_initial and s.cant > 0
    join view_stoc_lot l on l.data_doc = s.data_doc_i and l.tip_doc = s.tip_doc_i
                        and l.nr_doc = s.nr_doc_i and l.scv = s.scv_i
), cap_cum as (
  select k.*,
         sum(k.capx) over w - k.capx as k0, sum(k.capx) over w as k1
    from (select c.*, case when c.cap is null then 1e15 else greatest(c.cap, 0) end as capx from capacitati c) k
  window w as (partition by k.data_doc_initial, k.tip_doc_initial, k.nr_doc_initial, k.scv_initial
               order by k.rang, k.data_lot desc, k.data_doc_i desc, k.tip_doc_i desc, k.nr_doc_i desc, k.scv_i desc)
), restituiri as (
  select r.scv, r.articol, r.q, r.pret, k.data_doc_i, k.tip_doc_i, k.nr_doc_i, k.scv_i, k.magazie_sursa, k.cant_sold,
         greatest(0, least(r.q1, k.k1) - greatest(r.q0, k.k0)) as dat
    from retururi r
    join cap_cum k on k.data_doc_initial = r.data_doc_initial and k.tip_doc_initial = r.tip_doc_initial
                  and k.nr_doc_initial = r.nr_doc_initial and k.scv_initial = r.scv_initial
)
-- returns to their origin
select r.scv, r.articol, -r.q, r.pret, r.data_doc_i, r.tip_doc_i, r.nr_doc_i, r.scv_i, r.magazie_sursa,
       r.cant_sold, -r.dat, (row_number() over (partition by r.scv order by r.dat desc))::integer
  from restituiri r where r.dat > 0
union all
-- returns with nowhere to go: a lot of their own
select r.scv, r.articol, -r.q, r.pret, pdata_doc, ptip_doc::varchar, pnr_doc::varchar, r.scv,
       (select a.magazie_sursa from antet a),
       o_stoc_lot_sold(pdata_doc, ptip_doc, pnr_doc, r.scv),
       -(r.q - coalesce((select sum(t.dat) from restituiri t where t.scv = r.scv), 0)),
       1000000
  from retururi r
 where not r.iesire and r.q - coalesce((select sum(t.dat) from restituiri t where t.scv = r.scv), 0) > 0
union all
-- what an exit line never took out: nowhere to go back to
select r.scv, r.articol, -r.q, r.pret, null::date, null::varchar, null::varchar, null::integer, null::varchar,
       null::numeric, 0::numeric, 1000000
  from retururi r
 where r.iesire and r.q - coalesce((select sum(t.dat) from restituiri t where t.scv = r.scv), 0) > 0;
  end if;
end $$;

-- A return line's origin (data_doc_initial .. scv_initial) is an exit line:
-- a line of a kind that does not enter stock, which took its goods from lots.
-- Such a return gives back at most what that line took out, to the lots it
-- took from; never a lot of its own (the goods it names left from those lots,
-- or never left at all while that document is not operated).
create function o_stoc_origine_iesire(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer) returns boolean
language sql stable as $$
  select pnr_doc is not null
     and exists (select from doc_poz o join tip_doc t on t.tip_doc = o.tip_doc
                  where o.data_doc = pdata_doc and o.tip_doc = ptip_doc and o.nr_doc = pnr_doc and o.scv = pscv
                    and o.cant > 0 and not coalesce(t.stoc_intrare, false))
$$;
