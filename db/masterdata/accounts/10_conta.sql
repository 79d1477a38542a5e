-- Accounts, journals, accounts fixed for a function and the expense and
-- revenue groups of post-calculation.
--
-- An account is the pair (conts synthetic, conta analytic); every reference
-- to an account carries both. References between master tables that are
-- loaded in any order are checked at commit (deferrable).

-- Tree code lists keep the parent in a column of the same table (suffix
-- _sup). A row may not become its own parent, directly or through a chain.
-- Arguments: the key column, the parent column. An empty parent means none.
create or replace function o_arbore_fara_ciclu() returns trigger
language plpgsql as $$
declare
  vkey constant text := tg_argv[0];
  vsup constant text := tg_argv[1];
  vcod text;
  vparinte text;
  vciclu boolean;
begin
  execute format('select ($1).%I::text, ($1).%I::text', vkey, vsup) into vcod, vparinte using new;
  if vparinte = '' then
    new := jsonb_populate_record(new, jsonb_build_object(vsup, null));
    return new;
  end if;
  if vparinte is null then
    return new;
  end if;
  -- one change of a table's hierarchy at a time, so that two sessions cannot
  -- close a cycle between them; the walk below then sees the other's commit
  perform pg_advisory_xact_lock(hashtext('o_arbore_fara_ciclu.' || tg_table_name));
  -- walk up from the new parent; union (not union all) stops at a cycle
  -- already in the table
  execute format($q$
    with recursive lant(cod) as (
      select $1::text
      union
      select t.%2$I::text from lant l join %3$I.%4$I t on t.%1$I::text = l.cod
       where t.%2$I is not null and t.%2$I <> '' and l.cod <> $2)
    select exists (select from lant where cod = $2)$q$,
    vkey, vsup, tg_table_schema, tg_table_name)
    into vciclu using vparinte, vcod;
  if vciclu then
    raise exception using errcode = 'QR001',
      message = format('Ierarhie circulara: "%s" nu poate avea ca superior pe "%s" (%s)', vcod, vparinte, tg_table_name);
  end if;
  return new;
end $$;

create table jurnal (
  jurnal varchar(10) primary key,
  den_jurnal varchar(50),
  discontinued boolean not null default false
);

create table tip_jurnal_c (
  tip_jurnal_c varchar(33) primary key,
  discontinued boolean not null default false
);

-- Expense and revenue groups (a tree).
create table gr_chelt_ven_postc (
  gr_chelt_ven_postc varchar(25) primary key,
  gr_chelt_ven_postc_sup varchar(25) references gr_chelt_ven_postc on update cascade,
  da_nu_chelt_postc boolean not null default false,
  activitate varchar(50),
  proc_deductibilitate numeric(9,4),
  detalii_gr_chelt_ven_postc varchar(100),
  ordonare numeric(12,4),
  discontinued boolean not null default false
);
create trigger gr_chelt_ven_postc_fara_ciclu before insert or update on gr_chelt_ven_postc
  for each row execute function o_arbore_fara_ciclu('gr_chelt_ven_postc', 'gr_chelt_ven_postc_sup');

-- The chart of analytic accounts. moneda is the account's currency ("Lei"
-- for the national one).
create table conta (
  conts varchar(7) not null,
  conta varchar(25) not null,
  moneda varchar(3) not null default 'Lei' references moneda on update cascade,
  den_conta varchar(100) not null,
  conts_profit varchar(7),
  conta_profit varchar(25),
  gr_chelt_ven_postc varchar(25) references gr_chelt_ven_postc on update cascade,
  proc_deductibilitate numeric(9,4),
  id_ifrs varchar(20),
  discontinued boolean not null default false,
  primary key (conts, conta),
  constraint conta_in_sintetic check (conta like conts || '%'),
  foreign key (conts_profit, conta_profit) references conta deferrable initially deferred
);

-- Accounts fixed for a function ("Diferente de curs ..." and others).
create table cont_fix (
  functionalitate_conts varchar(50) primary key,
  conts varchar(7),
  conta varchar(25),
  discontinued boolean not null default false,
  foreign key (conts, conta) references conta on update cascade
);
