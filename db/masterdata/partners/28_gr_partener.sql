-- Partner groups, a tree: a group names its parent group in
-- `gr_partener_sup`. The card and the work points pick a partner's group
-- from here; the report filters tick several. Codes and names are kept
-- without outer blanks; a group may not be placed under one of its own
-- subgroups (db/masterdata/codelists/00_reguli_liste_coduri.sql).
create table gr_partener (
  gr_partener text primary key,
  gr_partener_den varchar(50),
  gr_partener_sup text,
  discontinued boolean not null default false,
  constraint gr_partener_sup_fk foreign key (gr_partener_sup) references gr_partener on update cascade,
  constraint gr_partener_sup_alta_grupa check (gr_partener_sup <> gr_partener)
);
create trigger gr_partener_cod_fara_spatii before insert or update on gr_partener
  for each row execute function o_cod_fara_spatii('gr_partener', 'gr_partener_den', 'gr_partener_sup');
create trigger gr_partener_fara_bucla before insert or update of gr_partener, gr_partener_sup on gr_partener
  for each row execute function o_grupa_fara_bucla('gr_partener', 'gr_partener_sup');
