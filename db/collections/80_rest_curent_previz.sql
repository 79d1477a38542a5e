-- The open commercial documents of every partner: one row per client
-- document (follows collections) or supplier document (follows payments)
-- not cancelled whose rest is not zero, with its collections, payments and
-- forecasts, the places of the partner and of the work point, and the rate
-- at which the rest is revalued today (the latest BNR rate of the document's
-- currency; 1 for Lei). The rest of a client document is the one the
-- collection windows use (o_incas_rest, forecasts included); the rest of a
-- supplier document is its value less payments and forecast payments, plus
-- what came back, less reductions.
create or replace view view_doc_com_rest_curent_cu_previz as
with docs as (
  select d.*, t.urm_incasare, t.urm_plata,
         case when t.urm_incasare
              then o_incas_rest(d.tip_doc_fel, d.val_mon, d.val_mon_tva, d.val_mon_inc, d.val_mon_inc_previz,
                                d.val_mon_pl, d.val_mon_dimin_negru, d.val_mon_dimin_rosu, true, true)
              else o_round_half_even(d.val_mon - d.val_mon_pl - d.val_mon_pl_previz + d.val_mon_inc
                                     - d.val_mon_dimin_negru + d.val_mon_dimin_rosu, 2)
         end as rest_mon_com
    from doc d
    join tip_doc t on t.tip_doc = d.tip_doc
   where (t.urm_incasare or t.urm_plata)
     and d.data_anulare is null
     and d.partener is not null)
select x.partener, x.conts_doc, x.conta_doc, x.data_doc, x.tip_doc, x.nr_doc, x.urm_incasare, x.urm_plata,
       x.val_mon, x.rest_mon_com, x.val_mon_inc, x.val_mon_inc_previz, x.val_mon_pl, x.val_mon_pl_previz,
       x.val_mon_dimin_negru, x.val_mon_dimin_rosu,
       p.localit, jp.judet, jp.zona,
       pl.localit_punct_lucru as localit_pl, jl.judet as judet_pl, jl.zona as zona_pl,
       x.comisionar, x.moneda, x.curs,
       case when coalesce(x.moneda, 'Lei') = 'Lei' then 1::numeric
            else (select c.curs_bnr from curs c
                   where c.moneda = x.moneda and c.data_curs <= current_date
                   order by c.data_curs desc limit 1)
       end as curs_reevaluare,
       x.eu_punct_lucru, x.loc, x.com_int, x.partener_punct_lucru, x.data_scadenta,
       p.limita_creditare_la_client as val_creditare_client,
       p.limita_creditare_de_la_furnizor as val_creditare_furnizor,
       x.gr_doc, p.gr_partener, p.tip_dealer, x.emitent,
       x.data_doc_baza, x.tip_doc_baza, x.nr_doc_baza,
       extract(year from x.data_doc)::integer as an_doc, extract(month from x.data_doc)::integer as luna_doc
  from docs x
  left join partener p on p.partener = x.partener
  left join localit lp on lp.localit = p.localit
  left join judet jp on jp.judet = lp.judet
  left join partener_punct_lucru pl on pl.partener = x.partener and pl.partener_punct_lucru = x.partener_punct_lucru
  left join localit ll on ll.localit = pl.localit_punct_lucru
  left join judet jl on jl.judet = ll.judet
 where x.rest_mon_com <> 0;
