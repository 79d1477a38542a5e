-- Production analyses: read-only figures over launches, handover notes (NP),
-- consumption vouchers (BC), recipes and sales. Views that read the report
-- period take it from the operator's data_list row (o_data_list()); the
-- functions take it as parameters. Quantities and amounts stay exact
-- (numeric); only the figures a window shows rounded are rounded here.
--
-- Semi-finished components are exploded as the launch vouchers consume them
-- (a semi-finished component is a leaf: it has a launch of its own), except
-- in the recipe masses, which go down to the materials.

-- The materials of one launch.
create function o_productie_consum_plan_lansare(pdata_lansare timestamp)
returns table (material varchar, cant_material numeric)
language sql stable as $$
  select m.articol, sum(m.cantitate)
    from lans_prod lp
    cross join lateral o_productie_materiale(lp.produs, lp.cant_lans, true) m
   where lp.data_lansare = pdata_lansare and coalesce(lp.cant_lans, 0) <> 0
     and exists (select from structura s where s.produs = lp.produs)
   group by m.articol
$$;

-- The materials of the launches made for the days of a period, per work
-- point of the launch. Also leaves in the session's temp_tree every node of
-- those explosions (root = the launched product, produs = the node's
-- superior, cant_lans = the quantity launched, cantitate = the node's
-- quantity for it), which the implosion window of the same connection reads.
create function o_productie_consum_plan_lansare_perioada(pdata_incep date, pdata_sf date)
returns table (eu_punct_lucru varchar, material varchar, cant_material numeric)
language plpgsql set jit = off as $$
#variable_conflict use_column
begin
  create temp table if not exists temp_tree (
    root varchar(300), produs varchar(300), articol_component varchar(300),
    cant_lans numeric, cantitate numeric, eu_punct_lucru varchar(50), frunza boolean
  ) on commit preserve rows;
  truncate temp_tree;
  insert into temp_tree (root, produs, articol_component, cant_lans, cantitate, eu_punct_lucru, frunza)
  select e.root, e.produs, e.articol_component, lp.cant_lans, e.cantitate, l.eu_punct_lucru, e.frunza
    from lans l
    join lans_prod lp on lp.data_lansare = l.data_lansare
    cross join lateral o_productie_explozie(lp.produs, lp.cant_lans, true) e
   where coalesce(l.data_pentru_care_se_lanseaza, l.data_lansare::date) between pdata_incep and pdata_sf
     and coalesce(lp.cant_lans, 0) <> 0
     and exists (select from structura s where s.produs = lp.produs);
  return query
  select t.eu_punct_lucru, t.articol_component, sum(t.cantitate)
    from temp_tree t
   where t.frunza
   group by t.eu_punct_lucru, t.articol_component
   order by t.eu_punct_lucru, t.articol_component;
end $$;

-- The norms of the handover notes of a period: per internal order and
-- product, the quantity handed over and the materials its recipe takes for
-- it. Notes without a stock operation or cancelled do not count.
create function o_productie_analiza_consumuri(pdata_incep date, pdata_sf date)
returns table (com_int varchar, produs varchar, cant_produs numeric, material varchar, cant_material numeric)
language sql stable set jit = off as $$
  with np as (
    select coalesce(p.com_int, d.com_int) as com_int, p.articol as produs, sum(p.cant) as cant
      from doc d
      join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc
     where d.tip_doc = 'NP' and d.data_doc between pdata_incep and pdata_sf
       and d.data_stoc is not null and d.data_anulare is null
       and exists (select from structura s where s.produs = p.articol)
     group by 1, 2
    having sum(p.cant) <> 0
  )
  select np.com_int, np.produs, np.cant, m.articol, m.cantitate
    from np cross join lateral o_productie_materiale(np.produs, np.cant, true) m
   order by np.com_int, np.produs, m.articol
$$;

-- Products made (handover notes) or sold (client invoices of finished
-- products) in a period that have no recipe, and semi-finished components
-- of their recipes that have none: one row (produs = articol_component) per
-- such article in the session's temp_retete_lipsa, with the period.
-- Returns the number of rows.
create function o_productie_retete_lipsa(data_incep timestamp, data_sf timestamp) returns integer
language plpgsql set jit = off as $$
declare
  n integer;
begin
  create temp table if not exists temp_retete_lipsa (
    produs varchar(300), articol_component varchar(300), data_incep date, data_sf date
  ) on commit preserve rows;
  truncate temp_retete_lipsa;
  with per as (
    select distinct p.articol
      from doc d
      join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc
      join articol a on a.articol = p.articol
     where d.data_doc between $1::date and $2::date and d.data_anulare is null
       and (d.tip_doc = 'NP' or (d.tip_doc = 'FactCI' and coalesce(a.da_nu_produs_finit, false)))
  ), cu_reteta as materialized (
    select per.articol from per where exists (select from structura s where s.produs = per.articol)
  ), cu as (
    select e.articol_component as articol
      from cu_reteta
      cross join lateral o_productie_explozie(cu_reteta.articol, 1, false) e
      join articol a on a.articol = e.articol_component
     where coalesce(a.da_nu_semifabricat, false)
       and not exists (select from structura s where s.produs = e.articol_component)
  )
  insert into temp_retete_lipsa (produs, articol_component, data_incep, data_sf)
  select x.articol, x.articol, $1::date, $2::date
    from (select articol from per where not exists (select from structura s where s.produs = per.articol)
          union select articol from cu) x;
  get diagnostics n = row_count;
  return n;
end $$;

-- The net mass of each recipe against its product's net weight: every
-- material of a product that has a net weight (articol.greutate_neta), per
-- unit of the product, with its own net weight; masa_material is the
-- quantity times that weight (empty when the material has none). A product
-- whose structure loops is left out (the structures window shows the loop),
-- so one faulty recipe does not hide the others.
create function o_productie_analiza_masa_produse()
returns table (produs_root varchar, um_root varchar, greutate_neta_root numeric, material varchar,
               cant_mat_reteta numeric, um_material varchar, greutate_neta_material numeric,
               masa_material numeric)
language plpgsql stable set jit = off as $$
declare
  p record;
begin
  for p in select pr.produs, pr.um, ap.greutate_neta
             from produs pr join articol ap on ap.articol = pr.produs
            where ap.greutate_neta is not null
              and exists (select from structura s where s.produs = pr.produs)
            order by pr.produs loop
    begin
      return query
      select p.produs, p.um, p.greutate_neta, m.articol, m.cantitate, am.um, am.greutate_neta,
             m.cantitate * am.greutate_neta
        from o_productie_materiale(p.produs, 1, false) m
        left join articol am on am.articol = m.articol
       order by m.articol;
    exception when sqlstate 'QR001' then
      null;
    end;
  end loop;
end $$;

-- Profitability of a period: per internal order, superior article group and
-- product, the quantity handed over (NP) and the quantity sold (client
-- invoices), the cost of what was sold (at the average NP price of the
-- product in the period) and its sale value; the mark-up and its percentage
-- of the cost per row, per internal order, per superior group, per product
-- and in total (2 decimals; empty when the cost is 0).
create function o_productie_analiza_profitabilitate_perioada(pdata_incep timestamp, pdata_sf timestamp)
returns table (com_intc varchar, grupa_articol_sup varchar, produsc varchar, cant_plan numeric,
               cant_vandut numeric, val_cump numeric, val_vandut numeric, adaos numeric, proc_adaos numeric,
               proc_adaos_com_int numeric, proc_adaos_grupa_sup numeric, proc_adaos_produs numeric,
               proc_adaos_total numeric)
language sql stable as $$
  with np as (
    select coalesce(p.com_int, d.com_int) as com_int, p.articol, sum(p.cant) as cant,
           sum(p.cant * coalesce(p.pret, 0)) as val
      from doc d join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc
     where d.tip_doc = 'NP' and d.data_doc between $1::date and $2::date
       and d.data_stoc is not null and d.data_anulare is null
     group by 1, 2
  ), cost as (
    select articol, sum(val) / nullif(sum(cant), 0) as pret from np group by articol
  ), vz as (
    select coalesce(p.com_int, d.com_int) as com_int, p.articol, sum(p.cant) as cant,
           sum(round(p.cant * coalesce(p.pret, 0), 2)) as val
      from doc d join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc
     where d.tip_doc = 'FactCI' and d.data_doc between $1::date and $2::date and d.data_anulare is null
       and p.articol in (select articol from np)
     group by 1, 2
  ), r as (
    select coalesce(np.com_int, vz.com_int) as com_int, coalesce(np.articol, vz.articol) as articol,
           coalesce(np.cant, 0) as cant_plan, coalesce(vz.cant, 0) as cant_vandut,
           round(coalesce(vz.cant, 0) * coalesce(c.pret, 0), 2) as val_cump, coalesce(vz.val, 0) as val_vandut
      from np full join vz on vz.com_int is not distinct from np.com_int and vz.articol = np.articol
      left join cost c on c.articol = coalesce(np.articol, vz.articol)
  ), g as (
    select r.*, coalesce(ga.grupa_articol_sup, a.grupa_articol)::varchar as grupa_sup
      from r left join articol a on a.articol = r.articol
      left join grupa_articol ga on ga.grupa_articol = a.grupa_articol
  )
  select g.com_int, g.grupa_sup, g.articol, g.cant_plan, g.cant_vandut, g.val_cump, g.val_vandut,
         g.val_vandut - g.val_cump,
         round((g.val_vandut - g.val_cump) * 100 / nullif(g.val_cump, 0), 2),
         round(sum(g.val_vandut - g.val_cump) over (partition by g.com_int) * 100
               / nullif(sum(g.val_cump) over (partition by g.com_int), 0), 2),
         round(sum(g.val_vandut - g.val_cump) over (partition by g.grupa_sup) * 100
               / nullif(sum(g.val_cump) over (partition by g.grupa_sup), 0), 2),
         round(sum(g.val_vandut - g.val_cump) over (partition by g.articol) * 100
               / nullif(sum(g.val_cump) over (partition by g.articol), 0), 2),
         round(sum(g.val_vandut - g.val_cump) over () * 100 / nullif(sum(g.val_cump) over (), 0), 2)
    from g
   order by g.com_int, g.grupa_sup, g.articol
$$;

-- Launches against handover notes in the report period: per launched
-- product and internal order, the quantity launched for the days of the
-- period and the quantity handed over in it (operated notes).
create view view_verif_lans as
with per as (select o_data_list() as dl),
l as (
  select lp.produs, lp.com_int, sum(lp.cant_lans) as cant
    from per, lans x join lans_prod lp on lp.data_lansare = x.data_lansare
   where coalesce(x.data_pentru_care_se_lanseaza, x.data_lansare::date) between (per.dl).data_incep and (per.dl).data_sf
   group by lp.produs, lp.com_int
), n as (
  select p.articol as produs, coalesce(p.com_int, d.com_int) as com_int, sum(p.cant) as cant, max(p.um) as um
    from per, doc d join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc
   where d.tip_doc = 'NP' and d.data_doc between (per.dl).data_incep and (per.dl).data_sf
     and d.data_stoc is not null and d.data_anulare is null
   group by 1, 2
)
select coalesce(l.produs, n.produs) as produs_lansat, coalesce(l.com_int, n.com_int) as com_int,
       coalesce(l.cant, 0) as cant_lans, coalesce(n.cant, 0) as cant_np,
       coalesce(l.cant, 0) - coalesce(n.cant, 0) as diferenta,
       a.um as um_lans, n.um as um_np, (per.dl).data_incep, (per.dl).data_sf
  from per, l full join n on n.produs = l.produs and n.com_int is not distinct from l.com_int
  left join articol a on a.articol = coalesce(l.produs, n.produs);

-- Post-calculation of the report period per product and component: the
-- products handed over in the period (view_prod_calc_pret_produs) with the
-- value of each component at the period's prices, with and without VAT.
create view view_productie_postcalculatie_det as
with per as (select o_data_list() as dl),
np as (
  select p.articol as produs, sum(p.cant) as cant
    from per, doc d join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc
   where d.tip_doc = 'NP' and d.data_doc between (per.dl).data_incep and (per.dl).data_sf
   group by p.articol
)
select v.produs as articol, np.cant as cant_produs, v.articol_component as component, v.cant,
       coalesce(v.val, 0) as valoare,
       round(coalesce(v.val, 0) * (1 + coalesce(a.proc_tva, 0) / 100), 4) as valoare_cu_tva
  from view_prod_calc_pret_produs v
  join np on np.produs = v.produs
  left join articol a on a.articol = v.articol_component;

-- Mark-up per product of the report period: the cost of what was handed
-- over (sum of its components), the unit cost, and the mark-up of the list
-- sale price over that cost (2 decimals).
create view view_productie_postcalculatie as
select d.articol, max(d.cant_produs) as cant, sum(d.valoare) as valoare, sum(d.valoare_cu_tva) as valoare_cu_tva,
       round(sum(d.valoare) / nullif(max(d.cant_produs), 0), 4) as pret,
       round(sum(d.valoare_cu_tva) / nullif(max(d.cant_produs), 0), 4) as pret_cu_tva,
       a.pret_vanz_lei, a.pret_amanunt,
       round((a.pret_vanz_lei - sum(d.valoare) / nullif(max(d.cant_produs), 0)) * 100
             / nullif(sum(d.valoare) / nullif(max(d.cant_produs), 0), 0), 2) as proc_adaos,
       round(a.pret_vanz_lei - sum(d.valoare) / nullif(max(d.cant_produs), 0), 4) as adaos
  from view_productie_postcalculatie_det d
  left join articol a on a.articol = d.articol
 group by d.articol, a.pret_vanz_lei, a.pret_amanunt;

-- Where each component is used, up to six levels of superior structures:
-- level 1 is the product whose recipe holds the component, level N+1 a
-- product whose recipe holds level N. cant_supN is the quantity of the level
-- below in the recipe of level N; cant_total the component's quantity per
-- unit of the highest level reached (recipe lots applied).
create view view_arbori_structura as
select s1.articol_component,
       o_productie_pe_lot(s1.cant, p1.lot_structura)
         * coalesce(o_productie_pe_lot(s2.cant, p2.lot_structura), 1)
         * coalesce(o_productie_pe_lot(s3.cant, p3.lot_structura), 1)
         * coalesce(o_productie_pe_lot(s4.cant, p4.lot_structura), 1)
         * coalesce(o_productie_pe_lot(s5.cant, p5.lot_structura), 1)
         * coalesce(o_productie_pe_lot(s6.cant, p6.lot_structura), 1) as cant_total,
       s1.produs as articol_component_sup1, s1.cant as cant_sup1, p1.um as um_sup1, s1.scv as scv_sup1,
       s2.produs as articol_component_sup2, s2.cant as cant_sup2, p2.um as um_sup2, s2.scv as scv_sup2,
       s3.produs as articol_component_sup3, s3.cant as cant_sup3, p3.um as um_sup3, s3.scv as scv_sup3,
       s4.produs as articol_component_sup4, s4.cant as cant_sup4, p4.um as um_sup4, s4.scv as scv_sup4,
       s5.produs as articol_component_sup5, s5.cant as cant_sup5, p5.um as um_sup5, s5.scv as scv_sup5,
       s6.produs as articol_component_sup6, s6.cant as cant_sup6, p6.um as um_sup6, s6.scv as scv_sup6
  from structura s1 join produs p1 on p1.produs = s1.produs
  left join structura s2 on s2.articol_component = s1.produs and s1.produs <> s1.articol_component
  left join produs p2 on p2.produs = s2.produs
  left join structura s3 on s3.articol_component = s2.produs and s2.produs <> s2.articol_component
  left join produs p3 on p3.produs = s3.produs
  left join structura s4 on s4.articol_component = s3.produs and s3.produs <> s3.articol_component
  left join produs p4 on p4.produs = s4.produs
  left join structura s5 on s5.articol_component = s4.produs and s4.produs <> s4.articol_component
  left join produs p5 on p5.produs = s5.produs
  left join structura s6 on s6.articol_component = s5.produs and s5.produs <> s5.articol_component
  left join produs p6 on p6.produs = s6.produs;

-- What is still to order per article over all internal orders: need, what
-- is reserved, the rest (need - reserved), the stock, what is ordered from
-- suppliers and not received, and what to order: rest - (stock + ordered)
-- when positive, else 0.
create view view_productie_necesar_de_comandat as
select d.articol, max(d.cod_art) as cod_art, max(d.um) as um, sum(d.cant) as necesar,
       coalesce(sum(d.cant_rez), 0) as rezervat, sum(d.rest) as rest,
       coalesce(max(d.cant_sold), 0) as stoc, coalesce(max(d.cant_comandata), 0) as cant_comandata,
       greatest(sum(d.rest) - (coalesce(max(d.cant_sold), 0) + coalesce(max(d.cant_comandata), 0)), 0)
         as cantdecomandat,
       max(d.grupa_articol) as grupa_articol, max(d.producator) as producator
  from view_productie_necesar_de_comandat_det d
 group by d.articol;

-- Supplier invoices with stockable lines for which no goods receipt was
-- generated (neither linked as its base document nor recorded as created
-- from it): the needs analyses warn that their stock may be incomplete.
create view view_verif_nir as
select d.data_doc, d.tip_doc, d.nr_doc, d.partener
  from doc d
 where d.tip_doc = 'FactFI' and d.data_anulare is null
   and exists (select from doc_poz p join articol a on a.articol = p.articol
                where p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc
                  and a.da_nu_stocabil and not a.da_nu_operatie)
   and not exists (select from doc n where n.tip_doc = 'NIR' and n.data_anulare is null
                      and n.data_doc_baza = d.data_doc and n.tip_doc_baza = d.tip_doc and n.nr_doc_baza = d.nr_doc)
   and not exists (select from doc_creare c where c.tip_doc = 'NIR' and c.data_doc_sursa = d.data_doc
                      and c.tip_doc_sursa = d.tip_doc and c.nr_doc_sursa = d.nr_doc);
