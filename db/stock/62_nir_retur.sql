-- Stock movements of the report period, for the return checks of a receipt.
--
-- view_stoc_misc: every stock movement dated in the operator's report period
-- (data_list: data_incep .. data_sf), one row each:
--  * ie 'i': a lot entered, an operated entry line (receipt kinds, positive
--    quantity), at its own price;
--  * ie 'e': a take, what a line of an operated document took from a lot, at
--    the lot's price (a lot made by a return keeps its own price).
-- The partner is the moving document's; cant is always positive.
create view view_stoc_misc as
select 'i'::varchar(1) as ie, p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.articol,
       o_stoc_lot_pret(p.data_doc, p.tip_doc, p.nr_doc, p.scv) as pret, p.cant,
       d.partener, d.magazie_sursa
  from doc d
  join tip_doc t on t.tip_doc = d.tip_doc and t.stoc_intrare
  join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc)
 where d.data_stoc is not null and p.cant > 0
   and d.data_doc between (select l.data_incep from o_data_list() l) and (select l.data_sf from o_data_list() l)
union all
select 'e', p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.articol, o_stoc_lot_pret(s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i), s.cant,
       d.partener, d.magazie_sursa
  from doc_poz_stoc s
  join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e)
  join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = (p.data_doc, p.tip_doc, p.nr_doc)
  join doc_poz l on (l.data_doc, l.tip_doc, l.nr_doc, l.scv) = (s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i)
 where (s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e) <> (s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i)
   and d.data_doc between (select x.data_incep from o_data_list() x) and (select x.data_sf from o_data_list() x);
