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

-- The forecast of an order, one row per article it still has to deliver
-- and per warehouse row of the article's current stock (view_stoc_curent_ma;
-- an article without stock anywhere: one row without a warehouse, stock 0):
--   R (rest_de_livrat) what the order still has to deliver of the article;
--   stoc_crt the stock of that warehouse row;
--   S (stoc_la_data_livrarii) = stoc_crt
--     + what supplier orders bring in before the order's start (data_incep)
--     - what other client orders must deliver before it (a delivery date
--       before the order's start, or on it and created earlier);
--   possible R when R <= S, 0 when S < 0, else S; missing R - S when positive.
-- An order without a start date is compared at its own date. Missing
-- quantities count as 0. The stock is read once the orders whose closing
-- has come gave back what they no longer need (o_cmdc_inchideri_ajunse).
create function o_stoc_previzionat(pdata_doc date, ptip_doc text, pnr_doc text)
returns table (scv_min integer, articol varchar, comandat numeric, rest_de_livrat numeric, posibil_de_livrat numeric,
               stoc_la_data_livrarii numeric, lipsa_la_data_livrarii numeric, stoc_crt numeric, alte_comenzi numeric,
               comenzi_furnizori numeric, cod_ean varchar, magazie_sursa varchar)
language sql as $$
  select o_cmdc_inchideri_ajunse(pdata_doc, ptip_doc, pnr_doc);
  with o as (
    select d.data_doc, d.tip_doc, d.nr_doc, coalesce(d.data_incep, d.data_doc) as incep, d.data_crono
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
           coalesce((select sum(r.cant_ramasa) from view_cmd_c_rest_de_fact r
                      where r.articol = l.articol
                        and (r.data_doc, r.tip_doc, r.nr_doc) <> (o.data_doc, o.tip_doc, o.nr_doc)
                        and (r.data_livrare < o.incep or (r.data_livrare = o.incep and r.data_crono < o.data_crono))), 0)
             as alte,
           coalesce((select sum(f.cant_ramasa) from view_cmd_f_rest_de_fact f
                      where f.articol = l.articol and f.data_livrare < o.incep), 0) as furn
      from linii l cross join o
  ), y as (
    select x.*, coalesce(s.cant_sold, 0) as stoc, s.magazie_sursa
      from x left join view_stoc_curent_ma s on s.articol = x.articol
  )
  select y.scv_min, y.articol::varchar, y.comandat, y.r,
         case when y.r <= y.stoc + y.furn - y.alte then y.r
              when y.stoc + y.furn - y.alte < 0 then 0
              else y.stoc + y.furn - y.alte end,
         y.stoc + y.furn - y.alte,
         greatest(y.r - (y.stoc + y.furn - y.alte), 0),
         y.stoc, y.alte, y.furn, a.cod_ean, y.magazie_sursa::varchar
    from y left join articol a on a.articol = y.articol
   where y.r > 0
   order by y.scv_min, y.magazie_sursa
$$;
