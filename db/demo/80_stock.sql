-- Demo stock (the articles are those of 70_documents.sql): a second receipt, the
-- delivery note operated in stock and an invoice left to be discharged
-- (through the offer or o_stoc_scad).
set qir.emitent = 'QIR';

-- A second receipt in MP, later than the first: FIFO takes from NMP0001 first.
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, moneda, curs, proc_tva)
values ('2026-11-05', 'NIR', '', 'QIR', 'QIR', 'TEHNO PARTS SRL', 'MP', 'Lei', 1, 21);
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva, lot)
values ('2026-11-05', 'NIR', 'NMP0002', 'Compresor frigider 1/4 CP', 'BUC', 6, 318, 21, 'L2611-02'),
       ('2026-11-05', 'NIR', 'NMP0002', 'Freon R600a 420 g', 'BUC', 20, 37.5, 21, null);
do $$ begin perform o_stoc_scad('2026-11-05', 'NIR', 'NMP0002'); end $$;

-- The delivery note goes out of stock; its invoice is not discharged again.
do $$ begin perform o_stoc_scad('2026-11-14', 'AVZ_C', 'AVC00001'); end $$;

-- A direct invoice (not from a note), left for the offer.
insert into doc (data_doc, tip_doc, nr_doc, tip_doc_fel, emitent, operator, partener, magazie_sursa, moneda, curs, proc_tva)
values ('2026-11-20', 'FactCI', '', 'Intern', 'QIR', 'QIR', 'MICRO IMPEX SRL', 'MP', 'Lei', 1, 21);
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva)
select '2026-11-20', 'FactCI', d.nr_doc, x.articol, x.um, x.cant, x.pret, 21
  from doc d, (values ('Compresor frigider 1/4 CP', 'BUC', 5::numeric, 460::numeric),
                      ('Freon R600a 420 g', 'BUC', 4, 60),
                      ('Manopera montaj', 'ORA', 2, 120)) x(articol, um, cant, pret)
 where d.data_doc = '2026-11-20' and d.tip_doc = 'FactCI';

