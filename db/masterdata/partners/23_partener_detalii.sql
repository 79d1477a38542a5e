-- The partner's detail tables: bank accounts, the own accounts registered
-- with the partner, contact persons, delegates, the partner's codes for the
-- own company, accounts per currency, turnover history, insolvency notes and
-- the old-to-reporting partner conversion. Each row belongs to its partner:
-- it follows a renamed partner and goes with a deleted one.

create table partener_banca (
  partener varchar(100) not null references partener on update cascade on delete cascade,
  banca varchar(100) not null references banca on update cascade,
  cont_banca varchar(34) not null,
  moneda varchar(3) references moneda on update cascade,
  da_nu_implicit boolean not null default false,
  data_export timestamp,
  data_import timestamp,
  discontinued boolean not null default false,
  primary key (partener, banca, cont_banca)
);

create table partener_eu_banca (
  partener varchar(100) not null references partener on update cascade on delete cascade,
  banca varchar(100) not null,
  cont_banca varchar(34) not null,
  primary key (partener, banca, cont_banca),
  foreign key (banca, cont_banca) references eu_banca on update cascade
);

create table partener_contact (
  partener varchar(100) not null references partener on update cascade on delete cascade,
  scv integer not null,
  persoana_contact varchar(100),
  telefon varchar(50),
  functie varchar(30),
  email_adr varchar(50),
  partener_punct_lucru varchar(50),
  data_ins date not null default current_date,
  discontinued boolean not null default false,
  primary key (partener, scv),
  foreign key (partener, partener_punct_lucru) references partener_punct_lucru on update cascade
);

-- parola: the delegate's password, kept only as a salted hash.
create table partener_delegat (
  partener varchar(100) not null references partener on update cascade on delete cascade,
  nume varchar(50) not null,
  ci_serie varchar(3),
  ci_nr varchar(25),
  ci_elib varchar(25),
  transport_mijloc varchar(25),
  transport_nr varchar(25),
  parola text,
  primary key (partener, nume)
);

create table partener_cod_eu (
  partener varchar(100) not null references partener on update cascade on delete cascade,
  cod_la_partener_eu varchar(50) not null,
  primary key (partener, cod_la_partener_eu)
);

create table part_mon_conta (
  partener varchar(100) not null references partener on update cascade on delete cascade,
  moneda varchar(3) not null references moneda on update cascade,
  conts_client varchar(7),
  conta_client varchar(25),
  conts_furn varchar(7),
  conta_furn varchar(25),
  conts_avzf varchar(7),
  conta_avzf varchar(25),
  primary key (partener, moneda),
  foreign key (conts_client, conta_client) references conta on update cascade,
  foreign key (conts_furn, conta_furn) references conta on update cascade,
  foreign key (conts_avzf, conta_avzf) references conta on update cascade
);

create table partener_cifra_afaceri (
  partener varchar(100) not null references partener on update cascade on delete cascade,
  data_schimbare_plafon date not null,
  da_nu_tva_la_incasare boolean not null default false,
  cifra_afaceri bigint constraint partener_cifra_afaceri_pozitiva check (cifra_afaceri >= 0),
  primary key (partener, data_schimbare_plafon)
);

create table clienti_nesolvabili (
  id bigint generated always as identity primary key,
  partener varchar(100) not null references partener on update cascade on delete cascade,
  obs varchar(100),
  emitent varchar(100) default qir_emitent(),
  data_ins date not null default current_date
);
create index clienti_nesolvabili_partener on clienti_nesolvabili (partener);

create table partener_conversie (
  partener_vechi varchar(100) primary key,
  partener_nou varchar(100) not null references partener on update cascade
);
