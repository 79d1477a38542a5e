-- view_qz_situatie_titlu: the situation of one title (article) with each
-- partner and work point, one row per kind of relation (`fel`):
--   'Aprovizionare' the partner supplies the title: `cant_aprov` is what its
--                   stock entries brought in, less what was sent back to it;
--   'Custodie'      the title is held by the partner in custody: delivered on
--                   custody notes (AVZ_C of kind "Custodie"), sold from custody
--                   on custody invoices (FactCI of kind "Custodie"); `stoc` is
--                   what the partner still holds (delivered, less returned to
--                   us, less invoiced);
--   'Ferm'          every other client delivery note or invoice: the goods
--                   are the partner's once delivered (`stoc` 0).
-- `cant_livrat` counts delivery notes, `cant_vandut` invoices, both positive
-- lines; `cant_e_retur` the negative lines of either (goods coming back);
-- `val_vanzare` is the value of `cant_vandut` at the lines' prices less the
-- issuer discount, rounded to 2 decimals. Cancelled documents count nothing,
-- delivery notes and stock entries count once operated.
create view view_qz_situatie_titlu as
with miscari as (
  select d.partener, coalesce(d.partener_punct_lucru, '') as partener_punct_lucru, p.articol,
         case when t.stoc_intrare and d.tip_doc not in ('AVZ_C', 'FactCI', 'FactCE') then 'Aprovizionare'
              when d.tip_doc_fel = 'Custodie' and d.tip_doc in ('AVZ_C', 'FactCI') then 'Custodie'
              else 'Ferm' end as fel,
         d.tip_doc, p.cant, p.pret, p.proc_discont_emitent
    from doc d
    join tip_doc t on t.tip_doc = d.tip_doc
    join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc
   where d.partener is not null and p.articol is not null and d.data_anulare is null
     and (d.tip_doc in ('FactCI', 'FactCE') or d.data_stoc is not null)
     and (d.tip_doc in ('AVZ_C', 'FactCI', 'FactCE')
          or (t.stoc_intrare and not t.stoc_iesire))
), sume as (
  select m.partener, m.partener_punct_lucru, m.articol, m.fel,
         sum(case when m.fel = 'Aprovizionare' then m.cant else 0 end) as cant_aprov,
         sum(case when m.tip_doc = 'AVZ_C' and m.cant > 0 then m.cant else 0 end) as cant_livrat,
         sum(case when m.tip_doc in ('FactCI', 'FactCE') and m.cant > 0 then m.cant else 0 end) as cant_vandut,
         sum(case when m.fel <> 'Aprovizionare' and m.cant < 0 then -m.cant else 0 end) as cant_e_retur,
         sum(case when m.fel = 'Custodie' and m.tip_doc = 'AVZ_C' then m.cant
                  when m.fel = 'Custodie' then -m.cant else 0 end) as stoc,
         sum(case when m.tip_doc in ('FactCI', 'FactCE') and m.cant > 0
                  then round(m.cant * coalesce(m.pret, 0) * (100 - coalesce(m.proc_discont_emitent, 0)) / 100, 2)
                  else 0 end) as val_vanzare
    from miscari m
   group by m.partener, m.partener_punct_lucru, m.articol, m.fel
)
select s.partener, s.fel, s.stoc, s.cant_livrat, s.cant_aprov, s.cant_vandut, s.cant_e_retur,
       nullif(s.partener_punct_lucru, '') as partener_punct_lucru,
       a.an_aparitie_carte, a.autor_carte, a.isbn_carte, a.proc_tva, a.cod_art, s.articol, a.pret_vanz_lei,
       cast(s.val_vanzare as numeric(18,2)) as val_vanzare
  from sume s
  join articol a on a.articol = s.articol;
