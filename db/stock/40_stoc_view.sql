-- Current stock views.
--
-- view_stoc_curent_map: every lot with a balance other than 0, with the
-- article's codes, accounts and prices. Reading one warehouse goes through
-- doc_stoc_magazie, the lines of those documents and doc_poz_stoc_i.
create view view_stoc_curent_map as
select l.magazie_sursa, a.cod_art, l.articol, l.cant_sold, l.pret, a.grupa_articol, l.lot, l.data_expirare,
       l.data_doc, l.tip_doc, l.nr_doc, l.scv,
       l.data_doc_initial, l.tip_doc_initial, l.nr_doc_initial,
       l.data_doc_baza, l.tip_doc_baza, l.nr_doc_baza,
       coalesce(l.um, a.um) as um, coalesce(l.proc_tva, a.proc_tva) as proc_tva,
       a.conts_cump, a.conta_cump, a.conts_chelt, a.conta_chelt, a.conts_venit, a.conta_venit,
       coalesce(l.proc_discont_emitent, 0) as rabat, a.gr_chelt_ven_postc, a.cod_bare, a.cod_ean,
       a.locatie_linie, a.isbn_carte, a.an_aparitie_carte, a.pret_amanunt, a.pret_vanz_lei,
       l.partener, a.categorie, a.producator, l.proc_discont_emitent, l.detaliu_articol, l.com_int,
       l.conts, l.conta
  from view_stoc_lot l
  left join articol a on a.articol = l.articol
 where l.cant_sold <> 0;

-- view_stoc_curent_map_0: goods in custody. The quantities handed over by
-- operated custody records (kind "PVC") are held for the warehouse named as
-- their destination (magazie_dest), per article.
create view view_stoc_curent_map_0 as
select d.magazie_dest as magazie_sursa, s_p.articol, sum(s.cant) as cant_sold
  from doc d
  join doc_poz s_p on s_p.data_doc = d.data_doc and s_p.tip_doc = d.tip_doc and s_p.nr_doc = d.nr_doc
  join doc_poz_stoc s on s.data_doc_e = s_p.data_doc and s.tip_doc_e = s_p.tip_doc
                     and s.nr_doc_e = s_p.nr_doc and s.scv_e = s_p.scv
 where d.tip_doc = 'PVC' and d.data_stoc is not null and d.magazie_dest is not null
 group by d.magazie_dest, s_p.articol;

-- view_stoc_curent_ma: stock per warehouse and article at the average price
-- of its lots.
create view view_stoc_curent_ma as
select l.magazie_sursa, l.articol, sum(l.cant_sold) as cant_sold,
       case when sum(l.cant_sold) <> 0
            then round(sum(l.cant_sold * coalesce(l.pret, 0)) / sum(l.cant_sold), 6) end as pret,
       a.um, a.proc_tva, a.conts_chelt, a.conta_chelt, a.conts_venit, a.conta_venit,
       0::numeric as rabat, a.gr_chelt_ven_postc
  from view_stoc_lot l
  left join articol a on a.articol = l.articol
 where l.cant_sold <> 0
 group by l.magazie_sursa, l.articol, a.um, a.proc_tva, a.conts_chelt, a.conta_chelt,
          a.conts_venit, a.conta_venit, a.gr_chelt_ven_postc;

create view view_stoc_curent_ma_simplu as
select v.articol, v.magazie_sursa, v.cant_sold as cant from view_stoc_curent_ma v;
