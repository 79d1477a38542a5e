-- Standard remarks printed on documents, per document kind.
create table obs (
  cod_obs varchar(7) not null,
  obs varchar(1000),
  tip_doc varchar(7) not null,
  discontinued boolean not null default false,
  primary key (cod_obs, tip_doc),
  constraint obs_cod_completat check (btrim(cod_obs) <> '')
);
