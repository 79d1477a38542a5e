-- Costing: the cost tree of a product before production (stock prices), the
-- price sheet, the cost of the semi-finished products, and the
-- post-calculation of the handover notes (NP) from the vouchers issued.
--
-- Prices are never silently 0: a stockable material without a price is
-- refused, naming every such component.

-- The supply prices of a set of stockable articles: the average price of
-- each one's current stock (its receipt lots in every warehouse, by their
-- balances), else the price of its latest receipt line. Article first: the
-- receipt lines of the articles, each with its header looked up by key.
create function o_productie_preturi_aproviz(particole text[])
returns table (articol varchar, pret numeric)
language sql stable as $$
  with lin as (
    select p.articol, p.pret, p.data_doc, p.nr_doc, p.scv,
           p.cant - coalesce((select sum(s.cant) from doc_poz_stoc s
                               where s.data_doc_i = p.data_doc and s.tip_doc_i = p.tip_doc
                                 and s.nr_doc_i = p.nr_doc and s.scv_i = p.scv), 0) as sold
      from unnest(particole) a(articol)
      join doc_poz p on p.articol = a.articol
     where p.tip_doc in (select t.tip_doc from tip_doc t where t.stoc_intrare)
       and p.cant > 0 and p.pret is not null
       and exists (select from doc d where d.data_doc = p.data_doc and d.tip_doc = p.tip_doc
                      and d.nr_doc = p.nr_doc and d.data_stoc is not null)
  )
  select x.articol,
         coalesce((select round(sum(l.sold * l.pret) / sum(l.sold), 6) from lin l
                    where l.articol = x.articol and l.sold > 0),
                  (select l.pret from lin l where l.articol = x.articol
                    order by l.data_doc desc, l.nr_doc desc, l.scv desc limit 1))
    from (select distinct l.articol from lin l) x
$$;

-- Refuses when stockable leaves have no price: "Lipseste pretul pentru
-- componentele: a, b"; true otherwise.
create function o_productie_refuz_fara_pret(particole text[]) returns boolean
language plpgsql as $$
begin
  if cardinality(particole) > 0 then
    raise exception using errcode = 'QR001',
      message = 'Lipseste pretul pentru componentele: ' || array_to_string(particole, ', ');
  end if;
  return true;
end $$;

-- Every node of a product's tree (per unit) with its cost: a stockable leaf
-- at its supply price, a non-stockable leaf (an operation) at its sale price
-- (its tariff; 1 when it has none), every node with components at the sum
-- of its components' costs (pret_aproviz = cost / quantity). A stockable
-- leaf without stock or receipts takes the preliminary price of its
-- structure line. Semi-finished components are exploded down to their
-- materials. One query: each leaf's cost is added to every node on its path
-- (the prefixes of its path of structure lines).
create function o_productie_cost_produs(pprodus text)
returns table (root varchar, articol_component varchar, produs varchar, nivel varchar, cantitate numeric,
               pret_aproviz numeric, cost numeric)
language plpgsql stable set jit = off as $$
#variable_conflict use_column
begin
  return query
  with x0 as materialized (
    select x.cale, x.produs, x.articol_component, x.nivel, x.cantitate, x.frunza,
           s.pret_preliminat, a.da_nu_stocabil, a.pret_vanz_lei
      from o_productie_explozie(pprodus, 1, false) x
      join structura s on s.structura_id = x.cale[cardinality(x.cale)]
      left join articol a on a.articol = x.articol_component
  ), pa as (
    select * from o_productie_preturi_aproviz(array(select distinct x.articol_component::text from x0 x
                                                     where x.frunza and coalesce(x.da_nu_stocabil, true)))
  ), e as materialized (
    select x.cale, x.produs, x.articol_component, x.nivel, x.cantitate, x.frunza,
           case when not x.frunza then null
                when coalesce(x.da_nu_stocabil, true) then coalesce(pa.pret, x.pret_preliminat)
                else coalesce(x.pret_vanz_lei, 1) end as pret
      from x0 x left join pa on pa.articol = x.articol_component
  ), sus as (
    select f.cale[1:i] as cale, sum(f.cantitate * f.pret) as cost
      from e f cross join lateral generate_series(1, cardinality(f.cale) - 1) i
     where f.frunza
     group by f.cale[1:i]
  )
  select pprodus::varchar, e.articol_component, e.produs, e.nivel::varchar, e.cantitate,
         case when e.frunza then e.pret else round(sus.cost / nullif(e.cantitate, 0), 6) end,
         case when e.frunza then e.cantitate * e.pret else sus.cost end
    from e left join sus on not e.frunza and sus.cale = e.cale
   where (select o_productie_refuz_fara_pret(coalesce(array_agg(distinct m.articol_component::text
                                                                 order by m.articol_component::text), '{}'))
            from e m where m.frunza and m.pret is null)
   order by e.cale;
end $$;

-- The price sheet of a product, per session: one row per component of its
-- first level with its estimated value (the cost tree's cost), then the
-- material total, the profit and the mark-up of the product and the price.
create table aantecalc (
  session_key text not null default qir_session_key(),
  produs varchar(300),
  articol_calculatie varchar(300),
  valoare_estimata numeric(20,6),
  proc_profit numeric(12,6),
  proc_adaos numeric(12,6),
  scv integer,
  um varchar(5),
  da_nu_stocabil boolean,
  da_nu_semifabricat boolean,
  cant numeric(20,6),
  pret_preliminat numeric(20,6),
  loc varchar(25)
);
create index aantecalc_sesiune on aantecalc (session_key, produs);

create function o_generare_ivoset_calculatie_pret(pprodus text, pemitent text, out mesaj text)
language plpgsql as $$
declare
  p produs;
  vcost numeric;
  n integer;
begin
  select * into p from produs x where x.produs = pprodus;
  if not found then
    raise exception using errcode = 'QR001', message = format('Produsul %s nu are structura.', pprodus);
  end if;
  delete from aantecalc where session_key = qir_session_key();
  insert into aantecalc (produs, articol_calculatie, valoare_estimata, proc_profit, proc_adaos, scv, um,
                         da_nu_stocabil, da_nu_semifabricat, cant, pret_preliminat, loc)
  select pprodus, c.articol_component, round(c.cost, 4), p.proc_profit, p.proc_adaos,
         row_number() over (order by c.ord), a.um, a.da_nu_stocabil, a.da_nu_semifabricat, c.cantitate,
         c.pret_aproviz, p.loc
    from (select x.*, row_number() over () as ord from o_productie_cost_produs(pprodus) x) c
    left join articol a on a.articol = c.articol_component
   where c.nivel = '1';
  get diagnostics n = row_count;
  select sum(valoare_estimata) into vcost from aantecalc where session_key = qir_session_key() and produs = pprodus;
  insert into aantecalc (produs, articol_calculatie, valoare_estimata, proc_profit, proc_adaos, scv, loc)
  values (pprodus, 'Total materiale si manopera', vcost, p.proc_profit, p.proc_adaos, n + 1, p.loc),
         (pprodus, 'Profit', round(vcost * coalesce(p.proc_profit, 0) / 100, 4), p.proc_profit, p.proc_adaos,
          n + 2, p.loc),
         (pprodus, 'Pret calculat', round(vcost * (1 + coalesce(p.proc_profit, 0) / 100)
                                              * (1 + coalesce(p.proc_adaos, 0) / 100), 4),
          p.proc_profit, p.proc_adaos, n + 3, p.loc);
  mesaj := format('Calculatia de pret a produsului %s a fost generata.', pprodus);
end $$;

-- The cost of every semi-finished product that has a structure, per
-- component of its first level, with and without VAT, into the session's
-- temp_cost_semifabricat.
create function o_productie_calcul_pret_semifabricat() returns boolean
language plpgsql set jit = off as $$
declare
  s record;
begin
  create temp table if not exists temp_cost_semifabricat (produs varchar(300), articol_component varchar(300),
    cantitate numeric, pret_aproviz numeric, pret_aproviz_tva numeric, um varchar(5), cost numeric, cost_tva numeric);
  delete from temp_cost_semifabricat;
  for s in select p.produs from produs p join articol a on a.articol = p.produs
            where a.da_nu_semifabricat and exists (select from structura x where x.produs = p.produs)
            order by p.produs
  loop
    insert into temp_cost_semifabricat
    select s.produs, c.articol_component, c.cantitate, c.pret_aproviz,
           round(c.pret_aproviz * (1 + coalesce(a.proc_tva, 0) / 100), 6), a.um, round(c.cost, 4),
           round(c.cost * (1 + coalesce(a.proc_tva, 0) / 100), 4)
      from o_productie_cost_produs(s.produs) c
      left join articol a on a.articol = c.articol_component
     where c.nivel = '1';
  end loop;
  return true;
end $$;

-- Post-calculation of the report period (data_list): the materials of the
-- handover notes of the period (their norm for the quantity handed over,
-- semi-finished components as the launch vouchers consume them),
-- priced at what the period's operated vouchers actually paid for them
-- (pret_mediu), else at the latest receipt (pret_aproviz); operations at
-- their tariff.
create view view_prod_calc_pret_produs_4 as
with per as (select o_data_list() as dl),
mat as (
  select q.articol, sum(x.cant) as cant, sum(x.cant * coalesce(o_stoc_lot_pret(x.data_doc_i, x.tip_doc_i, x.nr_doc_i, x.scv_i), 0)) as val
    from per, doc b
    join doc_poz q on q.data_doc = b.data_doc and q.tip_doc = b.tip_doc and q.nr_doc = b.nr_doc
    join doc_poz_stoc x on x.data_doc_e = q.data_doc and x.tip_doc_e = q.tip_doc and x.nr_doc_e = q.nr_doc
                       and x.scv_e = q.scv
    join doc_poz i on i.data_doc = x.data_doc_i and i.tip_doc = x.tip_doc_i and i.nr_doc = x.nr_doc_i
                  and i.scv = x.scv_i
   where b.tip_doc = 'BC' and b.data_stoc is not null and b.data_doc between (per.dl).data_incep and (per.dl).data_sf
   group by q.articol
), folosite as (
  select distinct m.articol
    from per, doc d
    join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc
    cross join lateral o_productie_materiale(p.articol, 1, true) m
   where d.tip_doc = 'NP' and d.data_doc between (per.dl).data_incep and (per.dl).data_sf
     and exists (select from structura s where s.produs = p.articol)
)
select f.articol, (per.dl).data_incep, (per.dl).data_sf, mat.cant,
       round(mat.val / nullif(mat.cant, 0), 6) as pret_mediu,
       ult.data_doc as data_aproviz, ult.pret as pret_aproviz,
       case when not coalesce(a.da_nu_stocabil, true) then coalesce(a.pret_vanz_lei, 1) end as tarif
  from per, folosite f
  left join mat on mat.articol = f.articol
  left join articol a on a.articol = f.articol
  left join lateral (select p.data_doc, p.pret from doc_poz p join tip_doc t on t.tip_doc = p.tip_doc and t.stoc_intrare
                      where p.articol = f.articol and p.cant > 0 and p.pret is not null
                      order by p.data_doc desc, p.nr_doc desc, p.scv desc limit 1) ult on true;

create view view_prod_calc_pret_produs as
with per as (select o_data_list() as dl),
np as (
  select p.articol as produs, sum(p.cant) as cant
    from per, doc d join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc
   where d.tip_doc = 'NP' and d.data_doc between (per.dl).data_incep and (per.dl).data_sf
     and exists (select from structura s where s.produs = p.articol)
   group by p.articol
)
select np.produs, m.articol as articol_component, m.cantitate as cant,
       round(m.cantitate * coalesce(v.tarif, v.pret_mediu, v.pret_aproviz), 4) as val,
       v.data_incep, v.data_sf, v.pret_mediu, v.data_aproviz, v.pret_aproviz, v.tarif
  from np
  cross join lateral o_productie_materiale(np.produs, np.cant, true) m
  left join view_prod_calc_pret_produs_4 v on v.articol = m.articol;

-- Sets the unit price of the handover-note lines of the period [d1, d2]
-- from the post-calculation: per product, the sum of its materials' values
-- per unit (6 decimals). Refused, naming them, when materials have no price.
-- Returns the number of products priced.
create function o_productie_actualiz_pret_in_np(d1 date, d2 date) returns integer
language plpgsql set jit = off as $$
declare
  vlipsa text[];
  n integer;
begin
  update data_list set data_incep = d1, data_sf = d2;
  select array_agg(distinct v.articol_component order by v.articol_component) into vlipsa
    from view_prod_calc_pret_produs v where v.val is null;
  perform o_productie_refuz_fara_pret(coalesce(vlipsa, '{}'));
  with pret as (
    select v.produs, round(sum(v.val) / max(distinct_np.cant), 6) as pret
      from view_prod_calc_pret_produs v
      join (select p.articol, sum(p.cant) as cant
              from doc d join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc
             where d.tip_doc = 'NP' and d.data_doc between d1 and d2 group by p.articol) distinct_np
        on distinct_np.articol = v.produs
     group by v.produs
  ), upd as (
    update doc_poz p set pret = pret.pret
      from pret, doc d
     where d.data_doc = p.data_doc and d.tip_doc = p.tip_doc and d.nr_doc = p.nr_doc
       and p.tip_doc = 'NP' and p.data_doc between d1 and d2 and p.articol = pret.produs
       and d.data_stoc is null
    returning p.articol
  )
  select count(distinct articol) into n from upd;
  return n;
end $$;

-- The costs of the report period per internal order: the value of what the
-- operated consumption vouchers took (at the lots' prices), per account.
create view view_postc_rulaj_det as
with per as (select o_data_list() as dl)
select coalesce(q.com_int, b.com_int) as com_int, q.conts, 'Cheltuieli'::varchar as chelt_ven,
       b.data_doc, b.tip_doc, b.nr_doc, q.scv, q.articol,
       sum(x.cant * coalesce(o_stoc_lot_pret(x.data_doc_i, x.tip_doc_i, x.nr_doc_i, x.scv_i), 0)) as cheltuieli_lei
  from per, doc b
  join doc_poz q on q.data_doc = b.data_doc and q.tip_doc = b.tip_doc and q.nr_doc = b.nr_doc
  join doc_poz_stoc x on x.data_doc_e = q.data_doc and x.tip_doc_e = q.tip_doc and x.nr_doc_e = q.nr_doc
                     and x.scv_e = q.scv
  join doc_poz i on i.data_doc = x.data_doc_i and i.tip_doc = x.tip_doc_i and i.nr_doc = x.nr_doc_i and i.scv = x.scv_i
 where b.tip_doc = 'BC' and b.data_stoc is not null and b.data_doc between (per.dl).data_incep and (per.dl).data_sf
 group by coalesce(q.com_int, b.com_int), q.conts, b.data_doc, b.tip_doc, b.nr_doc, q.scv, q.articol;

-- Prices the handover-note lines of the period from the costs of their
-- internal orders: an order's cost is shared over its note lines by
-- quantity times weight (proc_dealer_init, "pondere"; 1 when empty). The
-- price a line had first is kept in pret_vanz_lei_initial (once, so a second
-- run keeps the true initial price) for the restore below. Operated notes
-- are left as they are. Returns the number of lines priced.
create function o_productie_actualiz_pret_in_np_din_postcalcul(pdata_incep date, pdata_sf date)
returns table (vrow_count integer)
language plpgsql as $$
#variable_conflict use_column
declare
  n integer;
begin
  update data_list set data_incep = pdata_incep, data_sf = pdata_sf;
  with cost as (
    select v.com_int, sum(v.cheltuieli_lei) as cost from view_postc_rulaj_det v
     where v.conts is distinct from '711' and v.com_int is not null group by v.com_int
  ), np as (
    select p.data_doc, p.tip_doc, p.nr_doc, p.scv, coalesce(p.com_int, d.com_int) as com_int, p.cant,
           coalesce(nullif(p.proc_dealer_init, 0), 1) as w
      from doc d join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc
     where d.tip_doc = 'NP' and d.data_doc between pdata_incep and pdata_sf and d.data_stoc is null
       and coalesce(p.cant, 0) > 0
  ), pret as (
    select np.*, round(cost.cost * np.w / sum(np.w * np.cant) over (partition by np.com_int), 6) as pret
      from np join cost on cost.com_int = np.com_int
  )
  update doc_poz p set pret_vanz_lei_initial = coalesce(p.pret_vanz_lei_initial, p.pret, 0), pret = pret.pret
    from pret
   where p.data_doc = pret.data_doc and p.tip_doc = pret.tip_doc and p.nr_doc = pret.nr_doc and p.scv = pret.scv;
  get diagnostics n = row_count;
  return query select n;
end $$;

create function o_productie_revenire_pret_in_np_din_postcalcul(pdata_incep date, pdata_sf date)
returns table (vrow_count integer)
language plpgsql as $$
#variable_conflict use_column
declare
  n integer;
begin
  update doc_poz p set pret = nullif(p.pret_vanz_lei_initial, 0), pret_vanz_lei_initial = null
    from doc d
   where d.data_doc = p.data_doc and d.tip_doc = p.tip_doc and d.nr_doc = p.nr_doc and d.tip_doc = 'NP'
     and d.data_doc between pdata_incep and pdata_sf and d.data_stoc is null
     and p.pret_vanz_lei_initial is not null;
  get diagnostics n = row_count;
  return query select n;
end $$;

-- "Actualizare preturi pe NP": the handover-note lines a voucher consumed
-- for (its lines' origin data_doc_initial .. scv_initial on a note "NP") are
-- priced at what the operated vouchers of that kind took for them, per unit
-- of the note line: the takes at their lots' prices (a lot made by a return
-- at its own price), divided by the note line's quantity. Every operated
-- voucher of a note line counts, so a second run (or a run from another
-- voucher of the same note) gives the same prices. Nothing happens for a
-- voucher that is not operated; notes already operated in stock (their lots
-- carry their price), cancelled or in a locked period keep their prices.
-- The notes are locked before the voucher is read (source first). Returns
-- the number of note lines priced.
create function o_productie_upd_pret_np(pdata_doc date, ptip_doc text, pnr_doc text)
returns integer
language plpgsql as $$
declare
  b doc;
  n integer;
begin
  perform 1 from doc d
   where (d.data_doc, d.tip_doc, d.nr_doc) in
         (select p.data_doc_initial, p.tip_doc_initial, p.nr_doc_initial from doc_poz p
           where p.data_doc = pdata_doc and p.tip_doc = ptip_doc and p.nr_doc = pnr_doc and p.tip_doc_initial = 'NP')
   order by d.data_doc, d.tip_doc, d.nr_doc
     for update;
  b := o_doc_antet(pdata_doc, ptip_doc, pnr_doc);
  if b.data_stoc is null then
    return 0;
  end if;
  with linii as (
    select distinct p.data_doc_initial as data_doc, p.tip_doc_initial as tip_doc, p.nr_doc_initial as nr_doc,
           p.scv_initial as scv
      from doc_poz p
     where p.data_doc = pdata_doc and p.tip_doc = ptip_doc and p.nr_doc = pnr_doc and p.tip_doc_initial = 'NP'
  ), cost as (
    select l.data_doc, l.tip_doc, l.nr_doc, l.scv, sum(x.cant * coalesce(o_stoc_lot_pret(x.data_doc_i, x.tip_doc_i, x.nr_doc_i, x.scv_i), 0)) as val
      from linii l
      join doc_poz q on q.data_doc_initial = l.data_doc and q.tip_doc_initial = l.tip_doc
                    and q.nr_doc_initial = l.nr_doc and q.scv_initial = l.scv and q.tip_doc = ptip_doc
      join doc v on v.data_doc = q.data_doc and v.tip_doc = q.tip_doc and v.nr_doc = q.nr_doc
                and v.data_stoc is not null
      join doc_poz_stoc x on x.data_doc_e = q.data_doc and x.tip_doc_e = q.tip_doc and x.nr_doc_e = q.nr_doc
                         and x.scv_e = q.scv
      join doc_poz i on i.data_doc = x.data_doc_i and i.tip_doc = x.tip_doc_i and i.nr_doc = x.nr_doc_i
                    and i.scv = x.scv_i
     group by l.data_doc, l.tip_doc, l.nr_doc, l.scv
  )
  update doc_poz p set pret = round(c.val / p.cant, 6)
    from cost c, doc d
   where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (c.data_doc, c.tip_doc, c.nr_doc, c.scv)
     and (d.data_doc, d.tip_doc, d.nr_doc) = (p.data_doc, p.tip_doc, p.nr_doc)
     and d.data_stoc is null and d.data_anulare is null and not o_stoc_perioada_blocata(d.data_doc, d.tip_doc)
     and coalesce(p.cant, 0) > 0;
  get diagnostics n = row_count;
  return n;
end $$;
