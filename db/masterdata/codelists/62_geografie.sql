-- Geography of addresses: sales zones, counties, localities, countries
-- (ISO 3166-1), the postal localities (read only, they fill a complete
-- address at once) and the official register of localities (SIRUTA).
-- A zone or county still used cannot be deleted; renaming carries along.

create table zona (
  zona varchar(15) primary key,
  discontinued boolean not null default false
);

-- Counties: the name is the key; cod_judet is the letter code (the ISO
-- 3166-2 code without "RO-"), cod_numeric_judet the SIRUTA county code.
create table judet (
  judet varchar(15) primary key,
  zona varchar(15) references zona on update cascade,
  cod_judet varchar(2),
  cod_postal_judet varchar(3),
  cod_numeric_judet varchar(2),
  reges_cod_judet varchar(10),
  discontinued boolean not null default false
);

create table localit (
  localit varchar(30) primary key,
  judet varchar(15) references judet on update cascade,
  discontinued boolean not null default false
);

-- Countries: the three-letter code is the key.
create table tara (
  tara varchar(3) primary key,
  da_nu_ue boolean not null default false,
  den_tara varchar(100),
  tara_2 varchar(2) unique,
  cod_tara varchar(3) constraint tara_cod_tara_check check (cod_tara ~ '^[0-9]{3}$'),
  discontinued boolean not null default false
);

-- Postal localities (loaded from the postal register).
create table localitate_judet_tara (
  localitate text not null,
  judet text,
  cod_postal_localitate text,
  cod_iso_tara text
);
create index localitate_judet_tara_localitate on localitate_judet_tara (localitate);

-- The postal localities with the letter code of one active county of the
-- same name (compared without regard to case); empty when there is none.
create or replace view view_localitate_judet_tara as
select l.localitate, l.judet, l.cod_postal_localitate, l.cod_iso_tara, j.cod_judet
  from localitate_judet_tara l
  left join (select distinct on (upper(judet)) * from judet where not discontinued order by upper(judet), judet) as j
    on upper(l.judet) = upper(j.judet);

-- The official register of localities.
create table siruta (
  cod_siruta varchar(6) primary key,
  denumire_localitate varchar(39) not null,
  mediu varchar(6),
  cod_judet varchar(2),
  den_loc_sup varchar(39)
);
