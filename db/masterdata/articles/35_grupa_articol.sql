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
-- codes and name without outer blanks; a code of blanks is an empty one
create trigger grupa_articol_cod_fara_spatii before insert or update on grupa_articol
  for each row execute function o_cod_fara_spatii('grupa_articol', 'grupa_articol_sup', 'den_grupa_articol');

-- Each group with its superior groups three levels up, kept by the tree's
-- own changes: the article list shows them with one join (the tree is small,
-- so every change of it rebuilds the whole table).
create table grupa_articol_nivel (
  grupa_articol varchar(30) primary key,
  grupa_articol_sup varchar(30),
  grupa_articol_sup_sup varchar(30),
  grupa_articol_sup_sup_sup varchar(30)
);

create or replace function o_grupa_articol_nivel_refresh() returns trigger
language plpgsql as $$
begin
  delete from grupa_articol_nivel;
  insert into grupa_articol_nivel (grupa_articol, grupa_articol_sup, grupa_articol_sup_sup, grupa_articol_sup_sup_sup)
  select g1.grupa_articol, g1.grupa_articol_sup, g2.grupa_articol_sup, g3.grupa_articol_sup
    from grupa_articol g1
    left join grupa_articol g2 on g2.grupa_articol = g1.grupa_articol_sup
    left join grupa_articol g3 on g3.grupa_articol = g2.grupa_articol_sup;
  return null;
end $$;

create trigger grupa_articol_nivel_refresh after insert or update or delete or truncate on grupa_articol
  for each statement execute function o_grupa_articol_nivel_refresh();

alter table articol add constraint articol_grupa_articol_fkey
  foreign key (grupa_articol) references grupa_articol on update cascade;
create index articol_grupa_articol on articol (grupa_articol);

-- A bar code belongs to one article: two sessions cannot save the same code
-- (blanks around it do not make another code). Blank codes are not codes.
create unique index articol_cod_bare_unic on articol (btrim(cod_bare))
  where btrim(cod_bare) <> '';
