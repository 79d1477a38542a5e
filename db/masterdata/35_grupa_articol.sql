-- Article groups: a tree (grupa_articol_sup is the superior group, null at
-- the top). An article's group must be one of them; renaming a group carries
-- its articles and subgroups along, a group in use cannot be deleted.
create table grupa_articol (
  grupa_articol varchar(30) primary key,
  grupa_articol_sup varchar(30) references grupa_articol on update cascade,
  den_grupa_articol varchar(100),
  discontinued boolean not null default false,
  constraint grupa_articol_nu_e_propria_sup check (grupa_articol_sup is distinct from grupa_articol)
);
create index grupa_articol_sup_idx on grupa_articol (grupa_articol_sup);

alter table articol add constraint articol_grupa_articol_fkey
  foreign key (grupa_articol) references grupa_articol on update cascade;
create index articol_grupa_articol on articol (grupa_articol);

-- A bar code belongs to one article: two sessions cannot save the same code
-- (blanks around it do not make another code). Blank codes are not codes.
create unique index articol_cod_bare_unic on articol (btrim(cod_bare))
  where btrim(cod_bare) <> '';
