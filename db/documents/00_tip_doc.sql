-- Document kinds and their number series.
--
-- tip_doc: one row per kind of document. Rows come with the database; the
-- kinds window edits only a few columns and never adds or deletes kinds.
--   val_din_pozitii  true: the header totals val_mon, val_mon_marfa, val_mon_tva
--                    (and the excise and advance totals) are kept by the
--                    database from the lines (doc_poz); false: the kind has no
--                    lines and its writer sets val_mon itself (the financial
--                    kinds: receipts, payments, vouchers).
--   sens_fin         for the financial kinds, what a settlement row (doc_fin)
--                    of this kind adds to the settled document: 'INC' to the
--                    collected totals (val_mon_inc...), 'PL' to the paid ones.
--   da_nu_fin_previz a financial kind whose amount is only foreseen until it is
--                    cashed (promissory notes, cheques): its settlements go to
--                    val_mon_inc_previz / val_mon_pl_previz.
--   serie_doc, nr_doc the default series and start number of the kind, used
--                    when no row of tip_doc_serie applies.
--   serie_tip_doc    the kind whose series also number this kind's documents
--                    (null: its own): a cash payment (Ch_PL) takes the next
--                    number of the cash receipts' series (Ch_INC), the number
--                    the collection window proposed, and no receipt of that
--                    series is numbered like it.
create table tip_doc (
  tip_doc varchar(7) primary key,
  denumire_doc varchar(100),
  clasa varchar(20),
  grupa varchar(20),
  aplicatie varchar(50),
  jurnal varchar(10),
  serie_doc varchar(10) not null default '',
  nr_doc bigint not null default 1,
  stoc_intrare boolean not null default false,
  stoc_iesire boolean not null default false,
  da_nu_scadere_completa_stoc boolean not null default false,
  intocmire varchar(100),
  da_nu_contare boolean not null default false,
  nr_zile_data_doc_in_viitor integer,
  da_nu_cant_negativa boolean not null default false,
  da_nu_comanda boolean not null default false,
  da_nu_incasare_b boolean not null default false,
  da_nu_plata_b boolean not null default false,
  da_nu_incasare_c boolean not null default false,
  da_nu_plata_c boolean not null default false,
  da_nu_repartizabil boolean not null default false,
  urm_incasare boolean not null default false,
  urm_plata boolean not null default false,
  da_nu_special boolean not null default false,
  da_nu_structura boolean not null default false,
  rol_referent varchar(25),
  val_din_pozitii boolean not null default true,
  sens_fin varchar(3) check (sens_fin in ('INC', 'PL')),
  da_nu_fin_previz boolean not null default false,
  discontinued boolean not null default false,
  serie_tip_doc varchar(7),
  data_export timestamp,
  data_import timestamp,
  constraint tip_doc_serie_fara_cifra_finala check (serie_doc !~ '[0-9]$'),
  constraint tip_doc_nr_doc_pozitiv check (nr_doc >= 1)
);

insert into tip_doc (tip_doc, denumire_doc, clasa, stoc_intrare, stoc_iesire, da_nu_scadere_completa_stoc,
                     val_din_pozitii, sens_fin, da_nu_fin_previz, urm_incasare, urm_plata, serie_doc) values
  ('FactCI',  'Factura client intern',        'Client',     false, true,  false, true,  null,  false, true,  false, ''),
  ('FactCE',  'Factura client extern',        'Client',     false, true,  false, true,  null,  false, true,  false, ''),
  ('FactINT', 'Factura interna',              'Client',     false, false, false, true,  null,  false, false, false, ''),
  ('FactFI',  'Factura furnizor intern',      'Furnizor',   false, false, false, true,  null,  false, false, true,  ''),
  ('FactFE',  'Factura furnizor extern',      'Furnizor',   false, false, false, true,  null,  false, false, true,  ''),
  ('AVZ_C',   'Aviz client',                  'Client',     false, true,  true,  true,  null,  false, false, false, ''),
  ('AVZ_F',   'Aviz furnizor',                'Furnizor',   true,  false, false, true,  null,  false, false, false, ''),
  ('Cmd_C',   'Comanda client',               'Client',     false, false, false, true,  null,  false, false, false, ''),
  ('Cmd_F',   'Comanda furnizor',             'Furnizor',   false, false, false, true,  null,  false, false, false, ''),
  ('Contr_C', 'Contract client',              'Client',     false, false, false, true,  null,  false, false, false, ''),
  ('Contr_F', 'Contract furnizor',            'Furnizor',   false, false, false, true,  null,  false, false, false, ''),
  ('NIR',     'Nota de intrare receptie',     'Stoc',       true,  false, false, true,  null,  false, false, false, ''),
  ('BC',      'Bon de consum',                'Stoc',       false, true,  true,  true,  null,  false, false, false, ''),
  ('BT',      'Bon de transfer',              'Stoc',       false, true,  true,  true,  null,  false, false, false, ''),
  ('NP',      'Nota de predare',              'Stoc',       true,  false, false, true,  null,  false, false, false, ''),
  ('NecCom',  'Necesar de comanda',           'Stoc',       false, false, false, true,  null,  false, false, false, ''),
  ('RepServ', 'Fisa de reparatie',            'Service',    false, false, false, true,  null,  false, false, false, ''),
  ('CertGar', 'Certificat de garantie',       'Service',    false, false, false, true,  null,  false, false, false, ''),
  ('PVD',     'Proces verbal de dezmembrare', 'Service',    false, false, false, true,  null,  false, false, false, ''),
  ('DVI',     'Declaratie vamala de import',  'Furnizor',   false, false, false, true,  null,  false, false, false, ''),
  ('ComTip',  'Comanda tipografie',           'Productie',  false, false, false, true,  null,  false, false, false, ''),
  ('ComLiv',  'Comanda de livrare',           'Client',     false, false, false, true,  null,  false, false, false, ''),
  ('PVC',     'Proces verbal de custodie',    'Client',     false, false, false, true,  null,  false, false, false, ''),
  ('B_CasaF', 'Bon fiscal',                   'Financiar',  false, false, false, false, 'INC', false, false, false, ''),
  ('Ch_INC',  'Chitanta incasare',            'Financiar',  false, false, false, false, 'INC', false, false, false, ''),
  ('Ch_PL',   'Chitanta plata',               'Financiar',  false, false, false, false, 'PL',  false, false, false, ''),
  ('BO_INC',  'Bilet la ordin',               'Financiar',  false, false, false, false, 'INC', true,  false, false, ''),
  ('CEC_INC', 'Cec',                          'Financiar',  false, false, false, false, 'INC', true,  false, false, ''),
  ('CardINC', 'Incasare card',                'Financiar',  false, false, false, false, 'INC', false, false, false, ''),
  ('VOU_INC', 'Voucher',                      'Financiar',  false, false, false, false, 'INC', false, false, false, ''),
  ('Reg_INC', 'Regularizare incasare',        'Financiar',  false, false, false, false, 'INC', false, false, false, ''),
  ('Reg_PL',  'Regularizare plata',           'Financiar',  false, false, false, false, 'PL',  false, false, false, ''),
  ('B_Masa',  'Tichete de masa',              'Financiar',  false, false, false, false, 'INC', false, false, false, ''),
  ('B_Cadou', 'Tichete cadou',                'Financiar',  false, false, false, false, 'INC', false, false, false, '');
update tip_doc set serie_tip_doc = 'Ch_INC' where tip_doc = 'Ch_PL';

-- Number series. A document number is the series text followed by the
-- number (digits only, left-padded with zeros to `latime` when given):
-- "FCI" + 123 with latime 6 is "FCI000123". A series is identified within a
-- kind and a year by its text, so the numbers of a series restart every year
-- at nr_incep. The series text never ends in a digit, so the number can be
-- read back from any document number.
--
-- The series of a new document of kind K for issuer E, warehouse M and date D
-- is the active row of kind K whose year is D's year or null, and whose
-- emitent, magazie and eu_punct_lucru (each null = any) match E, M and E's
-- work point, preferring the most specific row (issuer, then warehouse, then
-- work point, then a row of that very year). With no row the kind's own
-- serie_doc / nr_doc apply, without padding.
create table tip_doc_serie (
  tip_doc_serie_id bigint generated always as identity primary key,
  tip_doc varchar(7) not null references tip_doc on update cascade on delete cascade,
  an integer check (an between 1900 and 9999),
  emitent varchar(100) references emitent on update cascade,
  magazie varchar(5),
  eu_punct_lucru varchar(50) references eu_punct_lucru on update cascade,
  serie varchar(10) not null default '',
  nr_incep bigint not null default 1 check (nr_incep >= 1),
  latime integer not null default 0 check (latime between 0 and 15),
  activ boolean not null default true,
  obs varchar(200),
  constraint tip_doc_serie_fara_cifra_finala check (serie !~ '[0-9]$'),
  constraint tip_doc_serie_incape check (length(serie) + greatest(latime, 1) <= 15)
);
create index tip_doc_serie_tip_doc on tip_doc_serie (tip_doc) where activ;
