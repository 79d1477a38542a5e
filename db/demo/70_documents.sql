-- Demo documents: number series for the kinds the demo uses, and a few
-- documents of several kinds with their lines and links. Numbers, scv and
-- totals are left to the database.
set qir.emitent = 'QIR';

-- The articles of the demo documents (partners, units, warehouses and the
-- other codes they name come from the master data demo).
insert into articol (articol, cod_art, um, proc_tva, grupa_articol, da_nu_stocabil, pret_vanz_lei, cod_bare,
                     conts_cump, conts_chelt, conts_venit) values
  ('Compresor frigider 1/4 CP', 'CF14', 'BUC', 21, 'Piese', true, 455, '5940001000010', '301', '601', '707'),
  ('Freon R600a 420 g', 'FR600', 'BUC', 21, 'Consumabile', true, 59.99, '5940001000027', '302', '602', '707'),
  ('Cablu alimentare 3x1.5', 'CA315', 'M', 21, 'Consumabile', true, 7.5, null, '302', '602', '707'),
  ('Manopera montaj', 'MAN', 'ORA', 21, 'Servicii', false, 120, null, null, null, '704'),
  ('Diagnoza frigider', 'DIAG', 'BUC', 21, 'Servicii', false, 80, null, null, null, '704'),
  ('Termostat frigider', 'TERM', 'BUC', 21, 'Piese', true, 95.5, null, '301', '601', '707')
on conflict do nothing;
insert into articol_lang (articol, lang, articol_lang, um_lang) values
  ('Compresor frigider 1/4 CP', 'engleza', 'Fridge compressor 1/4 HP', 'PCS'),
  ('Freon R600a 420 g', 'engleza', 'R600a refrigerant 420 g', 'PCS')
on conflict do nothing;

insert into tip_doc_serie (tip_doc, an, emitent, magazie, eu_punct_lucru, serie, nr_incep, latime, obs) values
  ('FactCI',  null, null,    null, null,              'RVZ',  1,    6, 'Facturi client'),
  ('FactCI',  null, null,    null, 'ATELIER SERVICE', 'RVZS', 1,    6, 'Facturi client emise de atelier'),
  ('AVZ_C',   null, null,    null, null,              'AVC',  1,    5, 'Avize client'),
  ('Cmd_C',   null, null,    null, null,              'CMD',  100,  0, 'Comenzi client'),
  ('NIR',     null, null,    'MP', null,              'NMP',  1,    4, 'Receptii magazia MP'),
  ('NIR',     null, null,    'PF', null,              'NPF',  1,    4, 'Receptii magazia PF'),
  ('BC',      null, null,    null, null,              'BC',   1,    4, 'Bonuri de consum'),
  ('RepServ', null, null,    null, null,              'FR',   1,    5, 'Fise de reparatie'),
  ('Ch_INC',  null, 'QIR',   null, null,              'CHQ',  1,    4, 'Chitante casier QIR'),
  ('Ch_INC',  null, null,    null, null,              'CH',   1,    4, 'Chitante');

-- A goods receipt in warehouse MP, operated in stock.
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, moneda, curs, proc_tva,
                 data_emitere, cine_primeste)
values ('2026-11-03', 'NIR', '', 'QIR', 'QIR', 'TEHNO PARTS SRL', 'MP', 'Lei', 1, 21, '2026-11-03', 'QIR');
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva, magazie, lot)
values ('2026-11-03', 'NIR', 'NMP0001', 'Compresor frigider 1/4 CP', 'BUC', 4, 312.5, 21, 'MP', 'L2611-01'),
       ('2026-11-03', 'NIR', 'NMP0001', 'Freon R600a 420 g', 'BUC', 10, 38.9, 21, 'MP', null),
       ('2026-11-03', 'NIR', 'NMP0001', 'Cablu alimentare 3x1.5', 'M', 25.5, 4.35, 21, 'MP', null);
do $$ begin perform o_stoc_scad('2026-11-03', 'NIR', 'NMP0001'); end $$;

-- A client order, a delivery note made from it and the invoice made from the note.
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, moneda, curs, proc_tva,
                 data_livrare, conditii_plata)
values ('2026-11-10', 'Cmd_C', '', 'QIR', 'QIR', 'MICRO IMPEX SRL', 'MP', 'Lei', 1, 21, '2026-11-14', 'OP');
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva)
values ('2026-11-10', 'Cmd_C', 'CMD100', 'Compresor frigider 1/4 CP', 'BUC', 2, 455, 21),
       ('2026-11-10', 'Cmd_C', 'CMD100', 'Freon R600a 420 g', 'BUC', 3, 59.99, 21),
       ('2026-11-10', 'Cmd_C', 'CMD100', 'Manopera montaj', 'ORA', 1.5, 120, 21);

insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, moneda, curs, proc_tva,
                 delegat_nume, transport_nr)
values ('2026-11-14', 'AVZ_C', '', 'QIR', 'QIR', 'MICRO IMPEX SRL', 'MP', 'Lei', 1, 21, 'Radu Ene', 'BV-12-RVZ');
do $$ begin perform o_gen_link('2026-11-14', 'AVZ_C', 'AVC00001', '2026-11-10', 'Cmd_C', 'CMD100'); end $$;
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva,
                     data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial)
select '2026-11-14', 'AVZ_C', 'AVC00001', articol, um, cant, pret, proc_tva, data_doc, tip_doc, nr_doc, scv
  from doc_poz where tip_doc = 'Cmd_C' and nr_doc = 'CMD100' and um = 'BUC' order by scv;

insert into doc (data_doc, tip_doc, nr_doc, tip_doc_fel, emitent, operator, partener, magazie_sursa, moneda, curs,
                 proc_tva, data_emitere, data_scadenta, da_nu_emis_calculator)
values ('2026-11-14', 'FactCI', '', 'Intern', 'QIR', 'QIR', 'MICRO IMPEX SRL', 'MP', 'Lei', 1,
        21, '2026-11-14', '2026-12-14', true);
do $$ begin perform o_gen_link('2026-11-14', 'FactCI', 'RVZ000001', '2026-11-14', 'AVZ_C', 'AVC00001'); end $$;
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva,
                     data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial)
select '2026-11-14', 'FactCI', 'RVZ000001', articol, um, cant, pret, proc_tva, data_doc, tip_doc, nr_doc, scv
  from doc_poz where tip_doc = 'AVZ_C' and nr_doc = 'AVC00001' order by scv;
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva)
values ('2026-11-14', 'FactCI', 'RVZ000001', 'Manopera montaj', 'ORA', 1.5, 120, 21);
insert into doc_scadenta (data_doc, tip_doc, nr_doc, data_scadenta, val_mon_scadenta, observatii)
values ('2026-11-14', 'FactCI', 'RVZ000001', '2026-11-30', 700, 'Avans'),
       ('2026-11-14', 'FactCI', 'RVZ000001', '2026-12-14', null, 'Rest');

-- A cash receipt collecting part of the invoice.
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, val_mon, casa,
                 reprezentind, da_nu_contare)
values ('2026-11-20', 'Ch_INC', '', 'QIR', 'QIR', 'MICRO IMPEX SRL', 'Lei', 1, 700, 'Casa Lei',
        'FactCI RVZ000001/14.11.2026', true);
insert into doc_fin (data_doc_com, tip_doc_com, nr_doc_com, data_doc_fin, tip_doc_fin, nr_doc_fin,
                     val_fin, val_com, data_repartizare)
values ('2026-11-14', 'FactCI', 'RVZ000001', '2026-11-20', 'Ch_INC', 'CHQ0001', 700, 700, '2026-11-20');

-- A red invoice returning one freon can, linked to the black one.
insert into doc (data_doc, tip_doc, nr_doc, tip_doc_fel, emitent, operator, partener, magazie_sursa, moneda, curs,
                 proc_tva, data_emitere)
values ('2026-11-25', 'FactCI', '', 'Intern', 'QIR', 'QIR', 'MICRO IMPEX SRL', 'MP', 'Lei', 1, 21, '2026-11-25');
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva)
values ('2026-11-25', 'FactCI', 'RVZ000002', 'Freon R600a 420 g', 'BUC', -1, 59.99, 21);
insert into doc_dimin (data_doc_rosu, tip_doc_rosu, nr_doc_rosu, data_doc_negru, tip_doc_negru, nr_doc_negru,
                       val_dimin, data_repartizare, emitent)
select '2026-11-25', 'FactCI', 'RVZ000002', '2026-11-14', 'FactCI', 'RVZ000001', -val_mon, '2026-11-25', 'QIR'
  from doc where tip_doc = 'FactCI' and nr_doc = 'RVZ000002';

-- A repair sheet of the workshop, locked by the operator.
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, eu_punct_lucru, moneda, curs, proc_tva,
                 gr_doc, loc_destinatie)
values ('2026-12-01', 'RepServ', '', 'QIR', 'QIR', 'IONESCU MARIA', 'ATELIER SERVICE', 'Lei', 1, 21, 'Receptie', null);
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva, activitate, detaliu_articol)
values ('2026-12-01', 'RepServ', 'FR00001', 'Diagnoza frigider', 'BUC', 1, 80, 21, 'G', 'Nu raceste'),
       ('2026-12-01', 'RepServ', 'FR00001', 'Termostat frigider', 'BUC', 1, 95.5, 21, 'G', null);
do $$ begin perform o_actiuni_doc_ins('QIR', 'blocatG', '2026-12-01', 'RepServ', 'FR00001'); end $$;

-- A consumption voucher of the workshop, not yet operated.
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, moneda, curs, loc, com_int)
values ('2026-12-02', 'BC', '', 'QIR', 'QIR', 'MP', 'Lei', 1, 'ATELIER', 'CI-2026-001');
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva)
values ('2026-12-02', 'BC', 'BC0001', 'Freon R600a 420 g', 'BUC', 2, 38.9, 0);

reset qir.emitent;
