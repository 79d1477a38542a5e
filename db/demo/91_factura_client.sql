-- Demo rows of the client invoice: its posting rules, the discount and
-- rebate articles, price policies of two clients and the menu entry.
insert into regula_contare (tip_doc, moneda, conts_doc, conta_doc, conts_doc_tva, conta_doc_tva)
values ('FactCI', 'Lei', '4111', '4111', '4427', '4427'),
       ('FactCI', 'EUR', '4111', '4111.EUR', '4427', '4427')
on conflict do nothing;

insert into articol (articol, um, proc_tva, pret_vanz_lei, da_nu_discount, da_nu_stocabil, conts_venit, conta_venit)
select v.articol, 'BUC', v.tva, 0, v.disc, false, '707', '707'
  from (values ('Discount client TVA 21', 21, true), ('Discount client TVA 11', 11, true),
               ('Discount client TVA 19', 19, true), ('Discount client TVA 9', 9, true),
               ('RABAT', 21, false)) v(articol, tva, disc)
on conflict do nothing;

-- a negotiated list for one client, a dealer discount for another
update partener set politica_pret = 'client' where partener = 'CARPATI DISTRIBUTIE SRL';
insert into partener_articol (partener, articol, moneda, pret_la_client_lei, cod_art_la_client)
select 'CARPATI DISTRIBUTIE SRL', a.articol, 'Lei', round(a.pret_vanz_lei * 0.9, 2), 'C-' || a.cod_art
  from articol a
 where a.articol like '% (D%)' and a.pret_vanz_lei > 0
 order by a.articol limit 20
on conflict do nothing;
insert into tip_dealer (tip_dealer, proc_dealer, tip_politica_pret) values ('Dealer 5', 5, 'dealer_poz')
on conflict do nothing;
update partener set politica_pret = 'dealer_poz', tip_dealer = 'Dealer 5' where partener = 'GAMA LOGISTIC SRL';
insert into discount_alte_ambalare (nr_um_ambalare, proc_discount) values (6, 2), (12, 4) on conflict do nothing;

insert into menuqir (menuqir, aplicatie, menuqir_sup, scv) values
    ('Factura Client', 'Rivizuvoz', 'Emitere documente', 1);
insert into emitent_menuqir (emitent, aplicatie, menuqir)
select e.emitent, 'Rivizuvoz', 'Factura Client' from (values ('QIR'), ('MARIA')) e(emitent);
insert into menuqir_lang (menuqir, aplicatie, lang, menuqir_lang)
values ('Factura Client', 'Rivizuvoz', 'engleza', 'Client invoice');
