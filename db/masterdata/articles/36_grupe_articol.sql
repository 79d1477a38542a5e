-- The other groupings of articles: the group tree's levels and its loop
-- guard, the groups a partner keeps for articles, price groups, accounting
-- groups (the purchase, expense and sales accounts of their articles) and
-- the product groups of the informative VAT declaration 394.
--
-- Refusals (errcode, message):
--   QR001 'Grupa superioara aleasa face parte din subgrupele grupei! Arborele de grupe nu poate avea bucle.'
--         (o_grupa_fara_bucla)
--   QR001 'Codul este folosit si nu poate fi sters!'   (o_cod_folosit_refuz, see below)

-- A group may not be placed under one of its own subgroups
-- (o_grupa_fara_bucla, db/masterdata/codelists/00_reguli_liste_coduri.sql).
create trigger grupa_articol_fara_bucla before insert or update of grupa_articol, grupa_articol_sup on grupa_articol
  for each row execute function o_grupa_fara_bucla('grupa_articol', 'grupa_articol_sup');

-- Each group with its superior and the superior's superior.
create or replace view view_grupa_articol_nivele as
select g.grupa_articol, g.grupa_articol_sup, g.den_grupa_articol, s.grupa_articol_sup as grupa_articol_sup_2,
       g.discontinued
  from grupa_articol g
  left join grupa_articol s on s.grupa_articol = g.grupa_articol_sup;

-- A code still written in other tables cannot be deleted. Trigger arguments:
-- pairs of (table, column) where the code may be used; the key of the row
-- is the column named by the first argument.
create or replace function o_cod_folosit_refuz() returns trigger
language plpgsql as $$
declare
  v_cheie text := to_jsonb(old) ->> tg_argv[0];
  v_folosit boolean;
  i integer := 1;
begin
  while i + 1 < tg_nargs loop
    if to_regclass(tg_argv[i]) is not null then
      execute format('select exists (select from %I where %I::text = $1)', tg_argv[i], tg_argv[i + 1])
        into v_folosit using v_cheie;
      if v_folosit then
        raise exception using errcode = 'QR001',
          message = 'Codul este folosit si nu poate fi sters!',
          detail = format('%s %s folosit in %s.%s', tg_table_name, v_cheie, tg_argv[i], tg_argv[i + 1]);
      end if;
    end if;
    i := i + 2;
  end loop;
  return old;
end $$;

-- A partner's own article groups, and an article's group at a partner.
create table site_gr_art (
  partener varchar(100) not null references partener on update cascade on delete cascade,
  gr_art varchar(30) not null,
  constraint site_gr_art_pkey primary key (partener, gr_art)
);

create table articol_site_gr_art (
  articol varchar(300) not null references articol on update cascade on delete cascade,
  partener varchar(100) not null,
  gr_art varchar(30),
  constraint articol_site_gr_art_pkey primary key (articol, partener),
  constraint articol_site_gr_art_grupa_fkey foreign key (partener, gr_art) references site_gr_art on update cascade
);

-- Price groups: a tree as well; the allowed deviation of the shelf price and
-- the preferred markup, in percent.
create table gr_articol_pret (
  gr_articol_pret varchar(30) primary key,
  gr_articol_pret_sup varchar(30) references gr_articol_pret on update cascade,
  proc_abatere_pret_raft numeric(12,6),
  proc_adaos_preferat numeric(12,6),
  discontinued boolean not null default false
);
create trigger gr_articol_pret_folosit before delete on gr_articol_pret
  for each row execute function o_cod_folosit_refuz('gr_articol_pret', 'articol', 'gr_articol_pret');

-- Accounting groups: synthetic and analytic accounts for purchases, expenses
-- and sales of the articles in the group.
create table gr_art_contare (
  gr_art_contare varchar(30) primary key,
  conts_cump varchar(7),
  conta_cump varchar(25),
  conts_chelt varchar(7),
  conta_chelt varchar(25),
  conts_vanz varchar(7),
  conta_vanz varchar(25),
  da_nu_stocabil boolean not null default false,
  da_nu_produs boolean not null default false
);
create trigger gr_art_contare_folosit before delete on gr_art_contare
  for each row execute function o_cod_folosit_refuz('gr_art_contare', 'articol', 'gr_art_contare',
    'partener', 'gr_art_contare_client_default', 'partener', 'gr_art_contare_furnizor_default');

-- Product groups of declaration 394.
create table gr_articol_394 (
  cod_gr_articol_394 text primary key,
  gr_articol_394 text not null,
  discontinued boolean not null default false
);
create trigger gr_articol_394_folosit before delete on gr_articol_394
  for each row execute function o_cod_folosit_refuz('cod_gr_articol_394', 'articol', 'cod_gr_articol_394');
