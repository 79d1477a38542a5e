-- Internal orders from an airline's flight schedule. The import window stages
-- the sheet in acurse_avion (zi, avion, nrcursa, ruta, plecare, sosire), a
-- temporary table of its session; o_polarvento_import_curse_avion(pemitent)
-- on the same session makes one internal order per flight and day:
--   com_int              nrcursa and zi ("RO301 Luni"), at most 25 characters
--   den_comanda          "Cursa RO301 OTP-BCN" and the aircraft
--   aeroport_plecare / aeroport_destinatie   the route's two ends ("OTP-BCN")
--   ora_plecare / ora_sosire, zi_din_saptamana, data_emitere (today)
-- An order that exists already is left as it is, so a run repeated on the
-- same schedule makes nothing twice. Rows wholly empty are skipped. All rows
-- or none; returns the number of orders made. Refusals (QR001):
--   'Importati intai fisierul cu cursele.'
--   'Randul %s: lipseste numarul cursei (coloana C, nrcursa).'
--   'Randul %s, coloana %s (%s): ora "%s" nu este de forma hh:mm.'
--   'Randul %s, coloana D (ruta): "%s" nu este de forma PLECARE-SOSIRE.'
--   'Randul %s: codul comenzii "%s" are mai mult de 25 de caractere.'

create or replace function o_polarvento_import_curse_avion(pemitent text) returns integer
language plpgsql as $$
declare
  r record;
  vkey text;
  vparts text[];
  n integer := 0;
begin
  if to_regclass('pg_temp.acurse_avion') is null then
    raise exception using errcode = 'QR001', message = 'Importati intai fisierul cu cursele.';
  end if;
  for r in execute 'select row_number() over (order by ctid) + 1 as rand, btrim(zi) as zi, btrim(avion) as avion,
                           btrim(nrcursa) as nrcursa, btrim(ruta) as ruta, btrim(plecare) as plecare,
                           btrim(sosire) as sosire
                      from pg_temp.acurse_avion' loop
    continue when concat(r.zi, r.avion, r.nrcursa, r.ruta, r.plecare, r.sosire) = '';
    if coalesce(r.nrcursa, '') = '' then
      raise exception using errcode = 'QR001',
        message = format('Randul %s: lipseste numarul cursei (coloana C, nrcursa).', r.rand);
    end if;
    if coalesce(r.plecare, '') <> '' and r.plecare !~ '^([01]?[0-9]|2[0-3]):[0-5][0-9]$' then
      raise exception using errcode = 'QR001',
        message = format('Randul %s, coloana %s (%s): ora "%s" nu este de forma hh:mm.', r.rand, 'E', 'plecare',
                         r.plecare);
    end if;
    if coalesce(r.sosire, '') <> '' and r.sosire !~ '^([01]?[0-9]|2[0-3]):[0-5][0-9]$' then
      raise exception using errcode = 'QR001',
        message = format('Randul %s, coloana %s (%s): ora "%s" nu este de forma hh:mm.', r.rand, 'F', 'sosire',
                         r.sosire);
    end if;
    vparts := string_to_array(coalesce(r.ruta, ''), '-');
    if coalesce(r.ruta, '') <> '' and (array_length(vparts, 1) <> 2 or length(btrim(vparts[1])) not between 1 and 10
                                       or length(btrim(vparts[2])) not between 1 and 10) then
      raise exception using errcode = 'QR001',
        message = format('Randul %s, coloana D (ruta): "%s" nu este de forma PLECARE-SOSIRE.', r.rand, r.ruta);
    end if;
    vkey := btrim(concat_ws(' ', r.nrcursa, nullif(r.zi, '')));
    if length(vkey) > 25 then
      raise exception using errcode = 'QR001',
        message = format('Randul %s: codul comenzii "%s" are mai mult de 25 de caractere.', r.rand, vkey);
    end if;
    insert into com_int (com_int, den_comanda, aeroport_plecare, aeroport_destinatie, ora_plecare, ora_sosire,
                         zi_din_saptamana, data_emitere, emitent_com_int)
    values (vkey, left(concat_ws(' ', 'Cursa', r.nrcursa, nullif(r.ruta, ''), nullif(r.avion, '')), 250),
            nullif(btrim(vparts[1]), ''), nullif(btrim(vparts[2]), ''),
            case when coalesce(r.plecare, '') <> '' then lpad(r.plecare, 5, '0') end,
            case when coalesce(r.sosire, '') <> '' then lpad(r.sosire, 5, '0') end,
            left(nullif(r.zi, ''), 10), current_date, (select e.emitent from emitent e where e.emitent = pemitent))
    on conflict (com_int) do nothing;
    if found then n := n + 1; end if;
  end loop;
  return n;
end $$;
