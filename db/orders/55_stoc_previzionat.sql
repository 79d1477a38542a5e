-- The stock an order can count on at its delivery date.
--
-- view_cmd_c_rest_de_fact: what each open client order (not cancelled, not
-- closed) still has to deliver, per line (cant_ramasa > 0), with its delivery
-- date (data_livrare, else its date) and its creation moment (data_crono).
-- view_cmd_f_rest_de_fact: what each open supplier order still has to bring
-- in (ordered less received, cant_sold of its lines).
create view view_cmd_c_rest_de_fact as
select r.data_doc, r.tip_doc, r.nr_doc, r.scv, r.articol, coalesce(d.data_livrare, d.data_doc) as data_livrare,
       d.data_crono, r.cant_rest as cant_ramasa
  from view_cmdc_poz_rest r
  join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = (r.data_doc, r.tip_doc, r.nr_doc)
 where d.data_anulare is null and d.data_inchidere is null and r.cant_rest > 0;

create view view_cmd_f_rest_de_fact as
select p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.articol, coalesce(d.data_livrare, d.data_doc) as data_livrare,
       coalesce(p.cant, 0) - coalesce(p.cant_sold, 0) as cant_ramasa
  from doc d join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc)
 where d.tip_doc = 'Cmd_F' and d.data_anulare is null and d.data_inchidere is null
   and coalesce(p.cant, 0) - coalesce(p.cant_sold, 0) > 0;

-- The forecast of an order, one row per article it still has to deliver:
--   R (rest_de_livrat) what it still has to deliver;
--   S (stoc_la_data_livrarii) = current stock of its source warehouse set
--     + what supplier orders bring in before its delivery date
--     - what other client orders must deliver before it (an earlier delivery
--       date, or the same date and created earlier);
--   possible R when R <= S, 0 when S < 0, else S; missing R - S when positive.
-- Missing quantities count as 0.
create function o_stoc_previzionat(pdata_doc date, ptip_doc text, pnr_doc text)
returns table (scv_min integer, articol varchar, comandat numeric, rest_de_livrat numeric, posibil_de_livrat numeric,
               stoc_la_data_livrarii numeric, lipsa_la_data_livrarii numeric, stoc_crt numeric, alte_comenzi numeric,
               comenzi_furnizori numeric, cod_ean varchar, magazie_sursa varchar)
language sql stable as $$
  with o as (
    select d.data_doc, d.tip_doc, d.nr_doc, d.magazie_sursa, coalesce(d.data_livrare, d.data_doc) as livrare,
           d.data_crono
      from doc d where (d.data_doc, d.tip_doc, d.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
  ), linii as (
    select p.articol, min(p.scv) as scv_min, sum(coalesce(p.cant, 0)) as comandat
      from doc_poz p where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
     group by p.articol
  ), x as (
    select l.scv_min, l.articol, l.comandat,
           coalesce((select sum(r.cant_ramasa) from view_cmd_c_rest_de_fact r
                      where (r.data_doc, r.tip_doc, r.nr_doc) = (o.data_doc, o.tip_doc, o.nr_doc)
                        and r.articol = l.articol), 0) as r,
           coalesce((select sum(s.cant_sold) from view_stoc_curent_ma s
                      where s.articol = l.articol and s.magazie_sursa in (select o_stoc_magazii(o.magazie_sursa))), 0)
             as stoc,
           coalesce((select sum(r.cant_ramasa) from view_cmd_c_rest_de_fact r
                      where r.articol = l.articol
                        and (r.data_doc, r.tip_doc, r.nr_doc) <> (o.data_doc, o.tip_doc, o.nr_doc)
                        and (r.data_livrare < o.livrare or (r.data_livrare = o.livrare and r.data_crono < o.data_crono))), 0)
             as alte,
           coalesce((select sum(f.cant_ramasa) from view_cmd_f_rest_de_fact f
                      where f.articol = l.articol and f.data_livrare < o.livrare), 0) as furn,
           o.magazie_sursa
      from linii l cross join o
  )
  select x.scv_min, x.articol::varchar, x.comandat, x.r,
         case when x.r <= x.stoc + x.furn - x.alte then x.r
              when x.stoc + x.furn - x.alte < 0 then 0
              else x.stoc + x.furn - x.alte end,
         x.stoc + x.furn - x.alte,
         greatest(x.r - (x.stoc + x.furn - x.alte), 0),
         x.stoc, x.alte, x.furn, a.cod_ean, x.magazie_sursa
    from x left join articol a on a.articol = x.articol
   where x.r > 0
   order by x.scv_min
$$;
