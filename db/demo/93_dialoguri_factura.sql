-- Demo payment modes with their e-invoice payment-means codes (UN/ECE 4461),
-- the sub-kinds of the other invoice kinds and two sales intermediaries.
insert into mod_plata (mod_plata, ue_cod_mijloc_plata) values
  ('Numerar', '10'),
  ('CEC', '20'),
  ('Transfer bancar', '30'),
  ('OP', '42'),
  ('Card', '48'),
  ('Debit direct', '49'),
  ('Transfer SEPA', '58'),
  ('Bilet la ordin', '60'),
  ('Compensare', '97'),
  ('Alta modalitate', '1')
on conflict do nothing;

insert into tip_doc_fel (tip_doc, tip_doc_fel, discontinued)
select k.tip_doc, k.fel, k.inactiv
  from (values ('FactCI', 'ServiciiPer', false), ('FactCI', 'Proiectare', false), ('FactCI', 'Avans vechi', true),
               ('Cmd_C', 'Intern', false), ('Contr_C', 'Intern', false)) k (tip_doc, fel, inactiv)
 where exists (select from tip_doc t where t.tip_doc = k.tip_doc)
on conflict do nothing;

insert into partener_interm_vanz (partener, conts_deb_cred, conta_deb_cred)
select p.partener, '462', '462.' || left(p.cod_partener_intern, 10)
  from (values ('MICRO IMPEX SRL', 'MI'), ('TEHNO PARTS SRL', 'TP')) p (partener, cod_partener_intern)
 where exists (select from partener x where x.partener = p.partener)
on conflict do nothing;

