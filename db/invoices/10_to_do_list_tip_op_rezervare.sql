-- The catalogue of reservation to-do operations, in display order `scv`.
create table to_do_list_tip_op_rezervare (
  operatie varchar(100) primary key,
  scv integer,
  da_nu_operatie_principala boolean not null default false,
  nr_zile_fata_de_referinta integer,
  da_nu_referinta_data_incep boolean not null default false,
  to_do_list_mod_transport varchar(30) references to_do_list_mod_transport on update cascade
);
