-- Warehouses and their types. A warehouse may hang under a superior one
-- (magazie_sup); stock views take a warehouse with its sub-warehouses.

create table tip_mag (
  tip_mag varchar(15) primary key,
  discontinued boolean not null default false
);

create table magazie (
  magazie varchar(5) primary key,
  den_magazie varchar(50),
  eu_punct_lucru varchar(50) references eu_punct_lucru on update cascade,
  gestionar varchar(100) references emitent on update cascade deferrable initially deferred,
  localit varchar(30),
  adresa varchar(50),
  tip_mag varchar(15) references tip_mag on update cascade,
  jurnal varchar(10) references jurnal on update cascade,
  data_blocare date,
  operator_blocare varchar(100) references emitent on update cascade deferrable initially deferred,
  data_actiune timestamp,
  aq boolean not null default false,
  da_nu_pos boolean not null default false,
  da_nu_modif_pret_pos boolean not null default false,
  da_nu_cod_bare boolean not null default false,
  magazie_sup varchar(5) references magazie on update cascade,
  data_licitatie date,
  da_nu_magazie_rezervare boolean not null default false,
  discontinued boolean not null default false
);
-- codes and name without outer blanks (before the tree's check reads them)
create trigger magazie_cod_fara_spatii before insert or update on magazie
  for each row execute function o_cod_fara_spatii('magazie', 'den_magazie', 'magazie_sup');
create trigger magazie_fara_ciclu before insert or update on magazie
  for each row execute function o_arbore_fara_ciclu('magazie', 'magazie_sup');
