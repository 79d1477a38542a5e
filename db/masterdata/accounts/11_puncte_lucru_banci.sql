-- Own work points (the table itself is in 00_operators.sql), banks, own bank
-- accounts, cash desks and financing sources.

create table tip_punct_lucru (
  tip_punct_lucru varchar(15) primary key,
  discontinued boolean not null default false
);

-- Special periods of a work point.
create table eu_punct_lucru_perioade_covid (
  eu_punct_lucru varchar(50) not null references eu_punct_lucru on update cascade on delete cascade,
  data_incep_covid date not null,
  data_sf_covid date,
  emitent varchar(100),
  primary key (eu_punct_lucru, data_incep_covid),
  constraint perioada_covid check (data_sf_covid is null or data_sf_covid >= data_incep_covid)
);

create table banca_centrala (
  banca_centrala varchar(100) primary key,
  conta_banca_centrala varchar(5),
  format_export_op varchar(10)
);

create table banca (
  banca varchar(100) primary key,
  da_nu_trezorerie boolean not null default false,
  banca_centrala varchar(100) references banca_centrala on update cascade,
  localit varchar(30),
  swift text,
  cod_bic varchar(11),
  cod_bnr varchar(10),
  discontinued boolean not null default false
);

create table tip_cont_banca (
  tip_cont_banca varchar(10) primary key,
  discontinued boolean not null default false
);

-- Own bank accounts; cont_banca is the IBAN (checked by o_verif_iban in the
-- windows, which only warn).
create table eu_banca (
  banca varchar(100) not null references banca on update cascade,
  cont_banca varchar(34) not null,
  moneda varchar(3) references moneda on update cascade,
  eu_punct_lucru varchar(50) references eu_punct_lucru on update cascade,
  conts varchar(7),
  conta varchar(25),
  jurnal varchar(10) references jurnal on update cascade,
  da_nu_implicit boolean not null default false,
  da_nu_implicit_pos boolean not null default false,
  nr_zile_medie_an_default integer not null default 365
    constraint nr_zile_medie_an check (nr_zile_medie_an_default in (360, 365)),
  zile_decalaj_dobinda_finala integer not null default 0
    constraint zile_decalaj_dobinda check (zile_decalaj_dobinda_finala in (-1, 0, 1)),
  tip_cont_banca varchar(10) references tip_cont_banca on update cascade,
  partener_dividende varchar(100),
  discontinued boolean not null default false,
  primary key (banca, cont_banca),
  foreign key (conts, conta) references conta on update cascade
);

-- Own bank accounts an operator must not see.
create table emitent_eu_banca_interzis (
  emitent varchar(100) not null references emitent on update cascade on delete cascade,
  banca varchar(100) not null,
  cont_banca varchar(34) not null,
  primary key (emitent, banca, cont_banca),
  foreign key (banca, cont_banca) references eu_banca on update cascade on delete cascade
);

-- Cash desks.
create table casa (
  casa varchar(50) primary key,
  moneda varchar(3) references moneda on update cascade,
  conts varchar(7),
  conta varchar(25),
  jurnal varchar(10) references jurnal on update cascade,
  eu_punct_lucru varchar(50) references eu_punct_lucru on update cascade,
  discontinued boolean not null default false,
  foreign key (conts, conta) references conta on update cascade
);

-- Financing sources.
create table sursa_finantare (
  sursa_finantare varchar(20) primary key,
  den_sursa_finantare text,
  banca varchar(100),
  cont_banca varchar(34),
  da_nu_chelt boolean not null default false,
  discontinued boolean not null default false,
  foreign key (banca, cont_banca) references eu_banca on update cascade
);

-- The work point's own columns that name codes of these tables.
alter table eu_punct_lucru
  add foreign key (tip_punct_lucru) references tip_punct_lucru on update cascade deferrable initially deferred,
  add foreign key (conts_decontari, conta_decontari) references conta on update cascade deferrable initially deferred,
  add foreign key (banca_pl, cont_banca_pl) references eu_banca on update cascade deferrable initially deferred;

-- True when the text is a valid IBAN (ISO 13616): the country's length in
-- the IBAN registry and check digits by ISO 7064 MOD 97-10. Spaces and
-- lower case are accepted; anything else (null, empty, unknown country,
-- other characters) is false.
create or replace function o_verif_iban(piban text) returns boolean
language plpgsql immutable as $$
declare
  v text := upper(replace(replace(coalesce(piban, ''), ' ', ''), chr(160), ''));
  vlung integer;
  vcifre text := '';
  c text;
begin
  if v !~ '^[A-Z]{2}[0-9]{2}[A-Z0-9]+$' then
    return false;
  end if;
  select lung into vlung
    from (values ('AD',24),('AE',23),('AL',28),('AT',20),('AZ',28),('BA',20),('BE',16),('BG',22),
                 ('BH',22),('BI',27),('BR',29),('BY',28),('CH',21),('CR',22),('CY',28),('CZ',24),
                 ('DE',22),('DJ',27),('DK',18),('DO',28),('EE',20),('EG',29),('ES',24),('FI',18),
                 ('FK',18),('FO',18),('FR',27),('GB',22),('GE',22),('GI',23),('GL',18),('GR',27),
                 ('GT',28),('HN',28),('HR',21),('HU',28),('IE',22),('IL',23),('IQ',23),('IS',26),('IT',27),
                 ('JO',30),('KW',30),('KZ',20),('LB',28),('LC',32),('LI',21),('LT',20),('LU',20),
                 ('LV',21),('LY',25),('MC',27),('MD',24),('ME',22),('MK',19),('MN',20),('MR',27),
                 ('MT',31),('MU',30),('NI',28),('NL',18),('NO',15),('OM',23),('PK',24),('PL',28),
                 ('PS',29),('PT',25),('QA',29),('RO',24),('RS',22),('RU',33),('SA',24),('SC',31),
                 ('SD',18),('SE',24),('SI',19),('SK',24),('SM',27),('SO',23),('ST',25),('SV',28),
                 ('TL',23),('TN',24),('TR',26),('UA',29),('VA',22),('VG',24),('XK',20),('YE',30))
           as registru(tara, lung)
   where tara = substr(v, 1, 2);
  if vlung is null or length(v) <> vlung then
    return false;
  end if;
  -- check digits 00, 01 and 99 are never issued
  if substr(v, 3, 2) in ('00', '01', '99') then
    return false;
  end if;
  foreach c in array regexp_split_to_array(substr(v, 5) || substr(v, 1, 4), '')
  loop
    vcifre := vcifre || case when c between '0' and '9' then c else (ascii(c) - 55)::text end;
  end loop;
  return mod(vcifre::numeric, 97) = 1;
end $$;
