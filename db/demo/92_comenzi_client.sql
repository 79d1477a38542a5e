-- The client orders' menu entry, with the order search.
insert into menuqir (menuqir, aplicatie, menuqir_sup, scv) values
    ('Comenzi Client', 'Rivizuvoz', 'Emitere documente', 2);
insert into emitent_menuqir (emitent, aplicatie, menuqir)
select e.emitent, 'Rivizuvoz', 'Comenzi Client' from (values ('QIR'), ('MARIA')) e(emitent);
insert into menuqir_lang (menuqir, aplicatie, lang, menuqir_lang)
values ('Comenzi Client', 'Rivizuvoz', 'engleza', 'Client orders');
