-- Code lists of article columns: colours, VAT deductibility, customs tariff
-- positions, sellability commissions, brands, activities, CAEN codes (the
-- nomenclature and the own company's), excise codes, green taxes. The three
-- nomenclatures of the suite's central database (SAF-T taxes, combined
-- nomenclature, CPV) have the same tables here, so that the central
-- database is loaded from these files too; the windows read them on the
-- central connection.
--
-- A code written on an article cannot be deleted (o_cod_folosit_refuz:
-- 'Codul este folosit si nu poate fi sters!'); a duplicate code is a
-- duplicate key ("Codul exista deja!").

create table articol_culoare (
  cod_culoare varchar(6) primary key constraint articol_culoare_cod_check check (cod_culoare ~ '^[0-9A-Fa-f]{6}$'),
  den_culoare varchar(50),
  discontinued boolean not null default false
);
create trigger articol_culoare_folosit before delete on articol_culoare
  for each row execute function o_cod_folosit_refuz('cod_culoare', 'articol', 'cod_culoare');

create table tip_deductibilitate (
  tip_deductibilitate varchar(1) primary key,
  den_tip_deductibilitate text
);
create trigger tip_deductibilitate_folosit before delete on tip_deductibilitate
  for each row execute function o_cod_folosit_refuz('tip_deductibilitate', 'articol', 'tip_deductibilitate');

create table tarif_vamal (
  poz_tarifara text primary key,
  den_poz_tarifara varchar(100),
  proc_taxa_vamala numeric(12,6),
  proc_acciza numeric(12,6),
  val_acciza_hl numeric(20,6),
  saft_poz_tarifara text,
  discontinued boolean not null default false
);
create trigger tarif_vamal_folosit before delete on tarif_vamal
  for each row execute function o_cod_folosit_refuz('poz_tarifara', 'articol', 'poz_tarifara');

create table comis_vandabilitate_art (
  comis_vandabilitate_art varchar(25) primary key,
  proc_comis numeric(12,6),
  discontinued boolean not null default false
);
create trigger comis_vandabilitate_art_folosit before delete on comis_vandabilitate_art
  for each row execute function o_cod_folosit_refuz('comis_vandabilitate_art', 'articol', 'comis_vandabilitate_art');

create table brand (
  brand varchar(100) primary key,
  discontinued boolean not null default false
);
create trigger brand_folosit before delete on brand
  for each row execute function o_cod_folosit_refuz('brand', 'articol', 'brand');

-- Activities: a tree by their superior activity.
create table activitate (
  activitate varchar(50) primary key,
  activitate_superioara varchar(50) references activitate on update cascade,
  discontinued boolean not null default false
);
create trigger activitate_folosit before delete on activitate
  for each row execute function o_cod_folosit_refuz('activitate', 'articol', 'activitate', 'doc_poz', 'activitate');

-- The CAEN nomenclature and the codes of the own company (its fiscal code).
create table caen (
  cod_caen varchar(6) primary key,
  descriere varchar(127) not null,
  tarif numeric(20,4) not null default 0
);
create table eu_caen (
  cod_cci varchar(20) not null,
  cod_caen varchar(6) not null references caen on update cascade,
  constraint eu_caen_pkey primary key (cod_cci, cod_caen)
);
create trigger caen_folosit before delete on caen
  for each row execute function o_cod_folosit_refuz('cod_caen', 'articol', 'cod_caen', 'eu', 'cod_caen');

-- Excise codes; acciza_id is numbered by the window (largest + 1).
create table acciza (
  acciza_id bigint primary key,
  den_acciza varchar(100),
  cod_acciza_ro text,
  val_acciza_um numeric(20,6),
  um varchar(5),
  saft_acciza text,
  conts varchar(7),
  conta varchar(25),
  discontinued boolean not null default false
);
create trigger acciza_folosit before delete on acciza
  for each row execute function o_cod_folosit_refuz('acciza_id', 'articol', 'acciza_id');

-- Central nomenclatures (read only by the windows).
create table saft_taxe (
  cod_imp text primary key,
  denumire text,
  tax_description text,
  categorie_buget text
);
create table nc (
  cnkey bigint primary key,
  cod_nc text not null unique,
  dm_ro text,
  dm_en text
);
create table n_cpv (
  cod_cpv text primary key,
  den_cpv_ro text
);

-- Green taxes and their values by the date from which they apply.
create table taxa_verde (
  taxa_verde varchar(25) primary key,
  den_taxa_verde text,
  temei_legal text,
  um varchar(5),
  discontinued boolean not null default false
);
create table taxa_verde_val (
  taxa_verde varchar(25) not null references taxa_verde on update cascade on delete cascade,
  data_aplicare date not null,
  val_taxa_verde numeric(20,6),
  constraint taxa_verde_val_pkey primary key (taxa_verde, data_aplicare)
);
create trigger taxa_verde_folosit before delete on taxa_verde
  for each row execute function o_cod_folosit_refuz('taxa_verde', 'articol', 'taxa_verde');
