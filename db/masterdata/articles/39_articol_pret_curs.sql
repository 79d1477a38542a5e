-- Sale prices of articles kept in a foreign currency, repriced at new
-- exchange rates, and the history of the lei sale-price changes.
--
-- temp_art (moneda, curs_vechi, curs_nou) is a temporary table of the
-- repricing window's session: the window creates it when shown, the operator
-- types the new rates, and o_gen_actualizare_articol_pret_mon() (on the same
-- session) reprices the articles of each currency that has a new rate:
--   curs_de_schimb   := curs_nou
--   pret_vanz_lei    := pret_vanz_mon x curs_nou, rounded to rotunjire_lei
--                       places (2 when empty), half to even; data_pret today
--   pret_intrare_lei := pret_intrare_mon x curs_nou, rounded the same way
-- the card's own calculations on a changed rate. A currency without a new
-- rate is left as it is. All in one transaction; refusals:
--   QR001 'Cursul nou pentru moneda %s trebuie sa fie mai mare ca 0!'
--   QR001 'Rotunjirea articolului %s trebuie sa fie intre -20 si 20 zecimale!'
--   QR001 'Deschideti fereastra de actualizare preturi la curs (lipseste tabela temp_art).'
--
-- jurnal_modif_preturi: one row per change of an article's pret_vanz_lei,
-- written by the trigger below whoever changes it (operator, work point).

create or replace function qir_round_half_even(x numeric, n integer) returns numeric
language plpgsql immutable as $$
declare
  f numeric := power(10::numeric, n);
  y numeric;
  r numeric;
begin
  if x is null then return null; end if;
  y := x * f;
  r := round(y);
  if abs(y - trunc(y)) = 0.5 then
    r := 2 * round(y / 2);
  end if;
  return round(r / f, greatest(n, 0));
end $$;

create table if not exists jurnal_modif_preturi (
  id bigserial primary key,
  eu_punct_lucru varchar(50),
  data_modif timestamp not null default localtimestamp,
  articol varchar(300),
  pret_vanz_lei_ant numeric(20,6),
  pret_vanz_lei numeric(20,6),
  emitent varchar(100)
);
create index if not exists jurnal_modif_preturi_articol_idx on jurnal_modif_preturi (articol, data_modif);

create or replace function o_jurnal_modif_pret_articol() returns trigger
language plpgsql as $$
begin
  if new.pret_vanz_lei is distinct from old.pret_vanz_lei then
    insert into jurnal_modif_preturi (eu_punct_lucru, articol, pret_vanz_lei_ant, pret_vanz_lei, emitent)
    values (nullif(current_setting('qir.eu_punct_lucru', true), ''), new.articol, old.pret_vanz_lei,
            new.pret_vanz_lei, qir_emitent());
  end if;
  return null;
end $$;

drop trigger if exists articol_jurnal_modif_pret on articol;
create trigger articol_jurnal_modif_pret after update of pret_vanz_lei on articol
  for each row execute function o_jurnal_modif_pret_articol();

create or replace function o_gen_actualizare_articol_pret_mon() returns boolean
language plpgsql as $$
declare
  r record;
begin
  if to_regclass('pg_temp.temp_art') is null then
    raise exception using errcode = 'QR001',
      message = 'Deschideti fereastra de actualizare preturi la curs (lipseste tabela temp_art).';
  end if;
  for r in execute 'select moneda, curs_nou from pg_temp.temp_art where curs_nou is not null order by moneda' loop
    if r.curs_nou <= 0 then
      raise exception using errcode = 'QR001',
        message = format('Cursul nou pentru moneda %s trebuie sa fie mai mare ca 0!', r.moneda);
    end if;
  end loop;
  for r in execute 'select a.articol from articol a join pg_temp.temp_art t on t.moneda = a.moneda
                     where t.curs_nou is not null and coalesce(a.rotunjire_lei, 2) not between -20 and 20
                     order by a.articol limit 1' loop
    raise exception using errcode = 'QR001',
      message = format('Rotunjirea articolului %s trebuie sa fie intre -20 si 20 zecimale!', r.articol);
  end loop;
  execute 'update articol a
              set curs_de_schimb = t.curs_nou,
                  pret_vanz_lei = case when a.pret_vanz_mon is null then a.pret_vanz_lei
                                       else qir_round_half_even(a.pret_vanz_mon * t.curs_nou,
                                                                coalesce(a.rotunjire_lei, 2)) end,
                  data_pret = case when a.pret_vanz_mon is null then a.data_pret else current_date end,
                  pret_intrare_lei = case when a.pret_intrare_mon is null then a.pret_intrare_lei
                                          else qir_round_half_even(a.pret_intrare_mon * t.curs_nou,
                                                                   coalesce(a.rotunjire_lei, 2)) end
             from pg_temp.temp_art t
            where t.moneda = a.moneda and t.curs_nou is not null';
  return true;
end $$;

-- Articles whose group has subgroups (not a leaf of the group tree).
create or replace view view_articol_cu_grupa_articol_non_frunza as
select a.articol, a.grupa_articol
  from articol a
 where exists (select from grupa_articol g where g.grupa_articol_sup = a.grupa_articol);
