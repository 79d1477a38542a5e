-- Small code lists kept by the one-table editors: VAT rates, units of
-- measure, guarantee kinds, tax beneficiary kinds, the occupation
-- nomenclature, job functions and air tickets.
--
-- Every code list is keyed by its code (a text column named like the table,
-- except `tva` keyed by the percentage and `cor` by `cod_cor`); other tables
-- refer to the code itself. A retired row is marked `discontinued`, never
-- deleted.

-- VAT rates. gr_tva is the VAT group printed on fiscal receipts.
create table tva (
  proc_tva numeric(9,4) primary key,
  gr_tva integer,
  data_aplicare date,
  data_sf_aplicare date,
  discontinued boolean not null default false,
  constraint tva_perioada check (data_sf_aplicare is null or data_aplicare is null
                                 or data_sf_aplicare >= data_aplicare)
);

-- Units of measure. um_inf is the smaller unit and putere the power of ten
-- between them (KG -> G: 3).
create table um (
  um varchar(5) primary key,
  um_inf varchar(5) references um,
  putere integer,
  da_nu_nr_etichete_cb boolean not null default false,
  da_nu_cant_intreg boolean not null default false,
  discontinued boolean not null default false
);
create trigger um_cod_fara_spatii before insert or update on um
  for each row execute function o_cod_fara_spatii('um', 'um_inf');

-- Kinds of guarantee of a document (doc.tip_garantie).
create table tip_garantie (
  tip_garantie varchar(20) primary key,
  discontinued boolean not null default false
);

-- Kinds of beneficiary of a tax.
create table tip_benef_taxe (
  tip_benef_taxe varchar(30) primary key,
  discontinued boolean not null default false
);

-- Occupation nomenclature (COR).
create table cor (
  cod_cor varchar(6) primary key,
  den_ocupatie text,
  tip_gr varchar(2)
);

-- Job functions, a tree through functie_sup.
create table functie (
  functie varchar(30) primary key,
  den_functie_cor varchar(60),
  cod_cor varchar(6) references cor on update cascade,
  scv integer,
  functie_sup varchar(30) references functie on update cascade,
  discontinued boolean not null default false,
  constraint functie_sup_alta check (functie_sup is distinct from functie)
);

-- Air tickets sold; invoice lines carry the ticket number in their lot.
create table ticket (
  ticket varchar(20) primary key,
  nume_pasager varchar(100),
  tara_destinatie varchar(50),
  oras_destinatie varchar(50),
  aeroport_destinatie varchar(50),
  companie_emitenta varchar(100),
  oras_plecare varchar(50),
  aeroport_plecare varchar(50),
  data_plecare date,
  data_retur date,
  data_emitere date not null default current_date,
  emitent varchar(100) references emitent on update cascade,
  gr_ticket varchar(20)
);
create index ticket_data_emitere on ticket (data_emitere);
