-- Partner groups, two levels: a group names its parent group in
-- `gr_partener_sup`. The card and the work points pick a partner's group
-- from here; the report filters tick several.
create table gr_partener (
  gr_partener text primary key,
  gr_partener_den varchar(50),
  gr_partener_sup text,
  discontinued boolean not null default false,
  constraint gr_partener_sup_fk foreign key (gr_partener_sup) references gr_partener on update cascade,
  constraint gr_partener_sup_alta_grupa check (gr_partener_sup <> gr_partener)
);
