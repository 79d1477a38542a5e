-- The small lists that partner and document data point to: delivery
-- routes, delivery modes, goods-transfer types and streets.
create table ruta (
  ruta varchar(50) primary key,
  den_ruta varchar(100) not null,
  eu_punct_lucru varchar(50) not null references eu_punct_lucru on update cascade,
  discontinued boolean not null default false,
  constraint ruta_completata check (btrim(ruta) <> '')
);

create table mod_livrare_marfa (
  mod_livrare_marfa varchar(25) primary key,
  discontinued boolean not null default false,
  constraint mod_livrare_marfa_completat check (btrim(mod_livrare_marfa) <> '')
);

create table tip_transfer_marfa (
  tip_transfer_marfa varchar(25) primary key,
  discontinued boolean not null default false
);

create table strada (
  localit varchar(30) not null,
  strada varchar(50) not null,
  primary key (localit, strada)
);
