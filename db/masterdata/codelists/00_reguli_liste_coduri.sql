-- Rules that several code lists share: their codes and names are kept
-- without outer blanks, and their group trees without loops.
--
-- Refusals (errcode, message):
--   QR001 'Grupa superioara aleasa face parte din subgrupele grupei! Arborele de grupe nu poate avea bucle.'

-- Codes and names of the code lists are stored without outer blanks, whoever
-- writes them: two codes cannot differ only by blanks, and a code made of
-- blanks is no code. Arguments: the text columns to clean; each is trimmed
-- and a blank one becomes null, so that a required code made of blanks is
-- refused as an empty one ("Completati ..."). An update cleans only the
-- columns it changes (a row stored earlier keeps its key as it is).
create or replace function o_cod_fara_spatii() returns trigger
language plpgsql as $$
declare
  vnou constant jsonb := to_jsonb(new);
  vvechi constant jsonb := case when tg_op = 'UPDATE' then to_jsonb(old) end;
  vcurat jsonb := '{}';
  vcol text;
  vval text;
begin
  foreach vcol in array tg_argv loop
    vval := vnou ->> vcol;
    continue when vval is null or (vvechi is not null and vval is not distinct from vvechi ->> vcol);
    if vval <> btrim(vval, E' \t\r\n') or btrim(vval, E' \t\r\n') = '' then
      vcurat := vcurat || jsonb_build_object(vcol, nullif(btrim(vval, E' \t\r\n'), ''));
    end if;
  end loop;
  if vcurat <> '{}' then
    new := jsonb_populate_record(new, vcurat);
  end if;
  return new;
end $$;

-- A group tree (the superior group in a column of the same table) refuses a
-- superior group that is one of the group's own subgroups, at any depth:
-- walking up from the new superior group must never reach the group itself.
-- The group as its own superior is refused by the table's own check.
-- Arguments: the key column, the superior group's column.
create or replace function o_grupa_fara_bucla() returns trigger
language plpgsql as $$
declare
  vkey constant text := tg_argv[0];
  vsup constant text := tg_argv[1];
  vcod text;
  vparinte text;
  vbucla boolean;
begin
  execute format('select ($1).%I::text, ($1).%I::text', vkey, vsup) into vcod, vparinte using new;
  if vparinte is null or vparinte = vcod then
    return new;
  end if;
  -- one change of a tree at a time, so that two sessions cannot close a
  -- loop between them; the walk below then sees the other's commit
  perform pg_advisory_xact_lock(hashtext('o_grupa_fara_bucla.' || tg_table_name));
  -- union (not union all) stops at a loop already in the table
  execute format($q$
    with recursive lant(cod) as (
      select $1::text
      union
      select t.%2$I::text from lant l join %3$I.%4$I t on t.%1$I::text = l.cod
       where t.%2$I is not null and l.cod <> $2)
    select exists (select from lant where cod = $2)$q$,
    vkey, vsup, tg_table_schema, tg_table_name)
    into vbucla using vparinte, vcod;
  if vbucla then
    raise exception using errcode = 'QR001',
      message = 'Grupa superioara aleasa face parte din subgrupele grupei! Arborele de grupe nu poate avea bucle.',
      detail = format('%s %s %s %s', vkey, vcod, vsup, vparinte);
  end if;
  return new;
end $$;
