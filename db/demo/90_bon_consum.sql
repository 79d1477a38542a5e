-- Demo rows of the consumption voucher: its series and its menu entry.
insert into bsi (bsi, discontinued) values ('P1', false), ('P2', false), ('VECHI', true);

insert into menuqir (menuqir, aplicatie, menuqir_sup, scv) values
    ('Bon de Consum', 'Rivizuvoz', 'Emitere documente', 0);
insert into emitent_menuqir (emitent, aplicatie, menuqir)
select e.emitent, 'Rivizuvoz', 'Bon de Consum' from (values ('QIR'), ('MARIA')) e(emitent);
insert into menuqir_lang (menuqir, aplicatie, lang, menuqir_lang)
values ('Bon de Consum', 'Rivizuvoz', 'engleza', 'Consumption voucher');
