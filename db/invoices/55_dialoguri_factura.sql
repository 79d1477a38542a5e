-- The small lists of the client invoice's header dialogs.
--
-- mod_plata: the payment modes the invoice's "Conditii plata" is chosen
--   from; ue_cod_mijloc_plata is the payment-means code (UN/ECE 4461) the
--   e-invoice states for an invoice of that mode (BT-81). An invoice whose
--   mode has no code states 42 (payment to a bank account) when the seller's
--   account is known, else 1 (not defined).
-- tip_doc_fel: the sub-kinds of each document kind ("Intern", "Custodie",
--   "Taxare Inversa" ...), from which the header's tip_doc_fel is chosen.
--   The sub-kinds the program itself tests come with the database.
-- partener_interm_vanz: the sales intermediaries; the invoice keeps the
--   chosen one in deb_cred and the intermediary's order id in doc_id_ext.
--
-- The lot offer's receipt in the destination warehouse is made for the own
-- companies of list 'OfertaStoc_NIR_mag_dest' of firma_lista (the fiscal
-- code with or without "RO").

create table if not exists mod_plata (
  mod_plata varchar(50) not null,
  ue_cod_mijloc_plata varchar(3),
  constraint mod_plata_pkey primary key (mod_plata),
  constraint mod_plata_cod_ue check (ue_cod_mijloc_plata is null or ue_cod_mijloc_plata ~ '^[0-9A-Z]{1,3}$')
);

create table if not exists tip_doc_fel (
  tip_doc varchar(7) not null references tip_doc (tip_doc) on update cascade,
  tip_doc_fel varchar(15) not null,
  discontinued boolean not null default false,
  constraint tip_doc_fel_pkey primary key (tip_doc, tip_doc_fel)
);

create table if not exists partener_interm_vanz (
  partener varchar(100) not null references partener (partener) on update cascade,
  conts_deb_cred varchar(7),
  conta_deb_cred varchar(25),
  constraint partener_interm_vanz_pkey primary key (partener)
);

insert into tip_doc_fel (tip_doc, tip_doc_fel)
select k.tip_doc, k.fel
  from (values ('FactCI', 'Intern'), ('FactCI', 'Custodie'), ('FactCI', 'Taxare Inversa'),
               ('FactCI', 'Marfa din aviz'), ('FactCI', 'TVA Inclus'), ('FactCE', 'Extern'),
               ('AVZ_C', 'Urmeaza factura'), ('AVZ_C', 'Fara factura'), ('AVZ_C', 'Custodie'),
               ('AVZ_C', 'Intern'), ('NIR', 'Intern'), ('NIR', 'Adaos Comercial'), ('NIR', 'In Curs')) k (tip_doc, fel)
 where exists (select from tip_doc t where t.tip_doc = k.tip_doc)
on conflict do nothing;
