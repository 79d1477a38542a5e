-- Demo stock: the articles of the demo documents, a second receipt, the
-- delivery note operated in stock and an invoice left to be discharged
-- (through the offer or o_stoc_scad).
set qir.emitent = 'QIR';

insert into articol (articol, cod_art, um, proc_tva, grupa_articol, da_nu_stocabil, pret_vanz_lei, cod_bare,
                     conts_cump, conts_chelt, conts_venit) values
  ('Compresor frigider 1/4 CP', 'CF14', 'BUC', 21, 'Piese', true, 455, '5940001000017', '301', '601', '707'),
  ('Freon R600a 420 g', 'FR600', 'BUC', 21, 'Consumabile', true, 59.99, '5940001000024', '302', '602', '707'),
  ('Cablu alimentare 3x1.5', 'CA315', 'M', 21, 'Consumabile', true, 7.5, null, '302', '602', '707'),
  ('Manopera montaj', 'MAN', 'ORA', 21, 'Servicii', false, 120, null, null, null, '704')
on conflict do nothing;
insert into articol_lang (articol, lang, articol_lang, um_lang) values
  ('Compresor frigider 1/4 CP', 'EN', 'Fridge compressor 1/4 HP', 'PCS'),
  ('Freon R600a 420 g', 'EN', 'R600a refrigerant 420 g', 'PCS');

-- A second receipt in MP, later than the first: FIFO takes from NMP0001 first.
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, moneda, curs, proc_tva)
values ('2026-11-05', 'NIR', '', 'QIR', 'QIR', 'ELECTRO PIESE SRL', 'MP', 'Lei', 1, 21);
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva, lot)
values ('2026-11-05', 'NIR', 'NMP0002', 'Compresor frigider 1/4 CP', 'BUC', 6, 318, 21, 'L2611-02'),
       ('2026-11-05', 'NIR', 'NMP0002', 'Freon R600a 420 g', 'BUC', 20, 37.5, 21, null);
do $$ begin perform o_stoc_scad('2026-11-05', 'NIR', 'NMP0002'); end $$;

-- The delivery note goes out of stock; its invoice is not discharged again.
do $$ begin perform o_stoc_scad('2026-11-14', 'AVZ_C', 'AVC00001'); end $$;

-- A direct invoice (not from a note), left for the offer.
insert into doc (data_doc, tip_doc, nr_doc, tip_doc_fel, emitent, operator, partener, magazie_sursa, moneda, curs, proc_tva)
values ('2026-11-20', 'FactCI', '', 'Intern', 'QIR', 'QIR', 'FRIGO CLIMA SRL', 'MP', 'Lei', 1, 21);
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva)
select '2026-11-20', 'FactCI', d.nr_doc, x.articol, x.um, x.cant, x.pret, 21
  from doc d, (values ('Compresor frigider 1/4 CP', 'BUC', 5::numeric, 460::numeric),
                      ('Freon R600a 420 g', 'BUC', 4, 60),
                      ('Manopera montaj', 'ORA', 2, 120)) x(articol, um, cant, pret)
 where d.data_doc = '2026-11-20' and d.tip_doc = 'FactCI';

-- The first receipt was stamped by hand: mark it operated in full too.
update doc set da_nu_scazut_total_stoc = true where data_doc = '2026-11-03' and tip_doc = 'NIR' and nr_doc = 'NMP0001';
