-- Locations (cost centres, a tree) and payroll workplaces.

create table loc (
  loc varchar(25) primary key,
  loc_sup varchar(25) references loc on update cascade,
  eu_punct_lucru varchar(50) references eu_punct_lucru on update cascade,
  conts_gest varchar(7),
  conta_gest varchar(25),
  loc_detalii varchar(50),
  com_int varchar(25),
  discontinued boolean not null default false,
  foreign key (conts_gest, conta_gest) references conta on update cascade
);
create trigger loc_fara_ciclu before insert or update on loc
  for each row execute function o_arbore_fara_ciclu('loc', 'loc_sup');

create table locm (
  cod_locm varchar(10) primary key,
  den_locm varchar(80),
  eu_punct_lucru varchar(50) references eu_punct_lucru on update cascade,
  da_nu_nota_co boolean not null default false,
  discontinued boolean not null default false
);
