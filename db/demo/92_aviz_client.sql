-- Demo rows of the client delivery note: its posting rules (a note's goods
-- wait on 418 "Clienti - facturi de intocmit" for their invoice, their VAT
-- on 4428 "TVA neexigibila") and the menu entry.
insert into regula_contare (tip_doc, moneda, conts_doc, conta_doc, conts_doc_tva, conta_doc_tva)
values ('AVZ_C', 'Lei', '418', '418', '4428', '4428'),
       ('AVZ_C', 'EUR', '418', '418.EUR', '4428', '4428')
on conflict do nothing;

insert into menuqir (menuqir, aplicatie, menuqir_sup, scv) values
    ('Aviz Client', 'Rivizuvoz', 'Emitere documente', 2);
insert into emitent_menuqir (emitent, aplicatie, menuqir)
select e.emitent, 'Rivizuvoz', 'Aviz Client' from (values ('QIR'), ('MARIA')) e(emitent);
insert into menuqir_lang (menuqir, aplicatie, lang, menuqir_lang)
values ('Aviz Client', 'Rivizuvoz', 'engleza', 'Client delivery note');
