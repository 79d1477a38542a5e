-- Demo rows of the goods receipt: its menu entry, a few warehouse locations
-- and a supplier invoice of this month to receive.
insert into menuqir (menuqir, aplicatie, menuqir_sup, scv) values
    ('NIR', 'Rivizuvoz', 'Emitere documente', 0);
insert into emitent_menuqir (emitent, aplicatie, menuqir)
select e.emitent, 'Rivizuvoz', 'NIR' from (values ('QIR'), ('MARIA')) e(emitent);
insert into menuqir_lang (menuqir, aplicatie, lang, menuqir_lang)
values ('NIR', 'Rivizuvoz', 'engleza', 'Goods receipt');
insert into locatie_magazie (locatie_magazie) values ('RAFT A1'), ('RAFT A2'), ('PALET 1');

-- A supplier invoice of this month, with a transport line, waiting for its receipt.
set qir.emitent = 'QIR';
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, proc_tva)
values (current_date, 'FactFI', 'TP-7781', 'QIR', 'QIR', 'TEHNO PARTS SRL', 'Lei', 1, 21);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva)
values (current_date, 'FactFI', 'TP-7781', 1, 'Termostat frigider', 'BUC', 6, 61.25, 21),
       (current_date, 'FactFI', 'TP-7781', 2, 'Freon R600a 420 g', 'BUC', 12, 38.9, 21),
       (current_date, 'FactFI', 'TP-7781', 3, 'Manopera montaj', 'ORA', 1, 100, 21);

-- The receipt's local print: the template of the kind names the report of RvNir.
update raport_tipizate set raport = 'NirNormal' where tipizat = 'NIR' and raport = 'NIR';
