-- Internal orders (`com_int`), the cost object of production, service and
-- travel reservations, with their groups, transport modes and the to-do
-- items of a reservation.

create table gr_com_int (
  gr_com_int varchar(20) primary key,
  discontinued boolean not null default false
);

create table to_do_list_mod_transport (
  to_do_list_mod_transport varchar(30) primary key,
  discontinued boolean not null default false
);

create table com_int (
  com_int varchar(25) primary key,
  den_comanda varchar(250),
  data_incep date,
  data_sf date,
  com_int_sup varchar(25) references com_int on update cascade,
  gr_com_int varchar(20) references gr_com_int on update cascade,
  tip_com_int text,
  data_confirmare_decont timestamp,
  partener varchar(100) references partener on update cascade,
  da_nu_voucher boolean not null default false,
  conts_gest varchar(7),
  conta_gest varchar(25),
  tara_destinatie text,
  oras_destinatie text,
  to_do_list_mod_transport varchar(30) references to_do_list_mod_transport on update cascade,
  aeroport_destinatie varchar(10),
  ora_plecare varchar(5),
  ora_sosire varchar(5),
  zi_din_saptamana varchar(10),
  loc varchar(25) references loc on update cascade,
  tip_centru_cost varchar(10),
  da_nu_regie boolean not null default false,
  moneda varchar(3) references moneda on update cascade,
  eu_punct_lucru varchar(50) references eu_punct_lucru on update cascade,
  tara_plecare text,
  oras_plecare text,
  aeroport_plecare varchar(10),
  nume_hotel text,
  val_comanda numeric(18,4),
  coef_pret numeric(18,6),
  proc_regie_controlat numeric(10,5),
  fire_order integer,
  nr_ore_manopera numeric(18,6),
  stare_aproviz varchar(15),
  obs_aproviz varchar(1000),
  data_export timestamp,
  data_import timestamp,
  cant_lans numeric(18,6),
  da_nu_in_postcalcul boolean not null default false,
  id_auto varchar(25),
  km_bord integer,
  da_nu_returnare_piese_inlocuite boolean not null default false,
  data_sf_estimata date,
  data_sf_initiala date,
  data_emitere date,
  emitent_com_int varchar(100) references emitent on update cascade,
  discontinued boolean not null default false,
  foreign key (conts_gest, conta_gest) references conta on update cascade
);
create index com_int_data_sf on com_int (data_sf);
create index com_int_lower_com_int on com_int (lower(com_int) text_pattern_ops);
create trigger com_int_fara_ciclu before insert or update on com_int
  for each row execute function o_arbore_fara_ciclu('com_int', 'com_int_sup');

-- The order an operator works on by default and the order of a cost centre.
-- Deferred: the demo operators are loaded before the demo orders.
alter table emitent add constraint emitent_com_int_fkey foreign key (com_int)
  references com_int on update cascade deferrable initially deferred;
alter table loc add constraint loc_com_int_fkey foreign key (com_int)
  references com_int on update cascade deferrable initially deferred;

-- To-do items of a reservation (an order): one per operation.
create table to_do_list_ag_turism_rezervare (
  com_int varchar(25) not null references com_int on update cascade on delete cascade,
  operatie varchar(100) not null,
  data_limita_rezolvare date not null,
  data_rezolvare timestamp,
  agent_rezolvat varchar(100),
  obs text,
  primary key (com_int, operatie)
);
