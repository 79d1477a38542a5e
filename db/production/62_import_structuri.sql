-- Product structures imported from a spreadsheet in matrix layout.
--
-- The import window stages the sheet in the session's temporary table
-- temp_structuri_matrice: one text column per header cell (the cell's text
-- lower-cased, blanks and commas turned into "_", "-", "(", ")" and "%"
-- removed), plus qir_rand, the row's number in the sheet. The layout:
--   * column cod_produs: the product's article code (articol.cod_art);
--   * every other column: one component, headed by its article code
--     normalised the same way (a code that starts with a digit is headed
--     with a leading "_", for example _1001);
--   * a cell: the component's quantity for one unit of the row's product
--     (empty or 0: not a component of that product).
-- o_import_structura_matriceala checks the whole sheet first and builds the
-- structures only when nothing is wrong; a refusal names the sheet row and
-- the column.

-- A header cell (or an article code) as a column name.
create function o_import_nume_coloana(ptext text) returns text
language sql immutable as $$
  select translate(replace(replace(lower(btrim(ptext)), ' ', '_'), ',', '_'), '-()%', '')
$$;

create function o_import_structura_matriceala(pemitent text) returns boolean
language plpgsql set jit = off as $$
declare
  vrel regclass := to_regclass('pg_temp.temp_structuri_matrice');
  vcols text[];
  r record;
  vloc varchar;
begin
  if vrel is null then
    raise exception using errcode = 'QR001', message = 'Importati mai intai fisierul Excel';
  end if;
  select array_agg(a.attname::text order by a.attnum) into vcols
    from pg_attribute a where a.attrelid = vrel and a.attnum > 0 and not a.attisdropped and a.attname <> 'qir_rand';
  if not 'cod_produs' = any(vcols) then
    raise exception using errcode = 'QR001', message = 'Fisierul nu are coloana cod_produs';
  end if;

  -- the columns of the components and their articles
  create temp table if not exists tmp_mat_coloana (nr integer, coloana text, articol varchar, um varchar)
    on commit drop;
  delete from tmp_mat_coloana;
  insert into tmp_mat_coloana
  select c.nr, c.coloana, a.articol, a.um
    from unnest(vcols) with ordinality as c(coloana, nr)
    left join lateral (select x.articol, x.um from articol x
                        where x.cod_art is not null
                          and c.coloana in (o_import_nume_coloana(x.cod_art), '_' || o_import_nume_coloana(x.cod_art))
                        order by x.articol limit 1) a on true
   where c.coloana <> 'cod_produs';
  select t.coloana into r from tmp_mat_coloana t where t.articol is null order by t.nr limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Coloana %s: nu exista in nomenclator un articol cu acest cod', r.coloana);
  end if;

  -- the cells, one row each
  -- (cant: the quantity rounded to 4 decimals half to even; null when the text is no number)
  create temp table if not exists tmp_mat_celula (rand integer, coloana text, valoare text, cant numeric)
    on commit drop;
  delete from tmp_mat_celula;
  execute 'insert into tmp_mat_celula
           select x.rand, x.coloana, x.valoare,
                  case when x.valoare ~ ''^[+-]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)$''
                       then o_round_half_even(replace(x.valoare, '','', ''.'')::numeric, 4) end
             from (select t.qir_rand as rand, j.key as coloana, btrim(j.value) as valoare
                     from pg_temp.temp_structuri_matrice t
                     cross join lateral jsonb_each_text(to_jsonb(t) - ''qir_rand'' - ''cod_produs'') j
                    where coalesce(btrim(j.value), '''') <> '''') x';
  analyze tmp_mat_celula;

  -- the products of the rows
  create temp table if not exists tmp_mat_produs (rand integer, cod text, articol varchar, um varchar)
    on commit drop;
  delete from tmp_mat_produs;
  execute 'insert into tmp_mat_produs
           select t.qir_rand, btrim(t.cod_produs), a.articol, a.um
             from pg_temp.temp_structuri_matrice t
             left join lateral (select x.articol, x.um from articol x where x.cod_art = btrim(t.cod_produs)
                                 order by x.articol limit 1) a on true
            where coalesce(btrim(t.cod_produs), '''') <> ''''
               or exists (select from tmp_mat_celula c where c.rand = t.qir_rand)';
  analyze tmp_mat_produs;

  select p.rand into r from tmp_mat_produs p where coalesce(p.cod, '') = '' order by p.rand limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Randul %s, coloana cod_produs: codul produsului lipseste', r.rand);
  end if;
  select p.rand, p.cod into r from tmp_mat_produs p where p.articol is null order by p.rand limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Randul %s, coloana cod_produs: codul %s nu exista in nomenclator', r.rand, r.cod);
  end if;
  select p.rand, p.cod, q.rand as rand1 into r from tmp_mat_produs p
    join tmp_mat_produs q on q.articol = p.articol and q.rand < p.rand
   order by p.rand, q.rand limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Randul %s, coloana cod_produs: produsul %s apare si pe randul %s', r.rand, r.cod, r.rand1);
  end if;
  select p.rand, p.cod into r from tmp_mat_produs p join produs x on x.produs = p.articol order by p.rand limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Randul %s, coloana cod_produs: produsul %s are deja structura', r.rand, r.cod);
  end if;
  select c.rand, c.coloana, c.valoare into r from tmp_mat_celula c
   where c.cant is null
   order by c.rand, (select t.nr from tmp_mat_coloana t where t.coloana = c.coloana) limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Randul %s, coloana %s: cantitatea "%s" nu este un numar', r.rand, r.coloana, r.valoare);
  end if;
  select c.rand, c.coloana into r from tmp_mat_celula c join tmp_mat_produs p on p.rand = c.rand
    join tmp_mat_coloana t on t.coloana = c.coloana
   where t.articol = p.articol order by c.rand limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Randul %s, coloana %s: produsul nu poate fi propria componenta', r.rand, r.coloana);
  end if;
  select c.rand, c.coloana into r from tmp_mat_celula c where c.cant < 0 order by c.rand limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Randul %s, coloana %s: cantitatea nu poate fi negativa', r.rand, r.coloana);
  end if;
  select p.rand, p.cod into r from tmp_mat_produs p
   where not exists (select from tmp_mat_celula c where c.rand = p.rand and c.cant <> 0)
   order by p.rand limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Randul %s: produsul %s nu are componente', r.rand, r.cod);
  end if;

  select e.loc into vloc from emitent e where e.emitent = pemitent;
  insert into produs (produs, um, loc, emitent)
  select p.articol, p.um, vloc, pemitent from tmp_mat_produs p order by p.rand;
  insert into structura (produs, scv, articol_component, cant, um, emitent)
  select p.articol, row_number() over (partition by p.articol order by t.nr), t.articol, c.cant, t.um, pemitent
    from tmp_mat_celula c
    join tmp_mat_produs p on p.rand = c.rand
    join tmp_mat_coloana t on t.coloana = c.coloana
   where c.cant <> 0;
  return true;
end $$;

-- One product's structure pasted as lines of product code, component code
-- and quantity, staged by the import window in the session's temporary
-- table temp_import_produs (nr: the pasted line's number). Writes the product
-- (unit from its article, location ploc) and its components numbered in the
-- pasted order, all or nothing. The window reports the checks one by one
-- before calling; they are repeated here, so nothing half-checked is written.
-- Returns the product's article.
create function o_import_structura_produs(pemitent text, ploc text) returns text
language plpgsql as $$
declare
  vprodus varchar;
  vum varchar;
  r record;
begin
  if to_regclass('pg_temp.temp_import_produs') is null then
    raise exception using errcode = 'QR001', message = 'Nu exista date preluate din ClipBoard';
  end if;
  execute 'select count(distinct cod_produs), min(cod_produs) from pg_temp.temp_import_produs' into r;
  if r.count <> 1 then
    raise exception using errcode = 'QR001', message = 'Aveti mai multe coduri de produse in selectie ! NrCoduri=' || r.count;
  end if;
  select a.articol, a.um into vprodus, vum from articol a where a.cod_art = r.min order by a.articol limit 1;
  if vprodus is null then
    raise exception using errcode = 'QR001', message = 'Aveti in selectie coduri de produs inexistente in BD QIR !';
  end if;
  if exists (select from produs p where p.produs = vprodus) then
    raise exception using errcode = 'QR001',
      message = 'Aveti in selectie cod de produs care este deja inserat ca produs cu structura in BD QIR !';
  end if;
  execute 'select count(*) from (select cod_component from pg_temp.temp_import_produs group by cod_component
                                  having count(*) > 1) x' into r;
  if r.count > 0 then
    raise exception using errcode = 'QR001', message = 'Aveti coduri de component repetate in selectie ! NrCoduriMultiple=' || r.count;
  end if;
  create temp table if not exists tmp_import_componente (nr integer, articol varchar, um varchar, cant numeric)
    on commit drop;
  delete from tmp_import_componente;
  execute 'insert into tmp_import_componente
           select t.nr, a.articol, a.um, t.cant_component from pg_temp.temp_import_produs t
             left join lateral (select x.articol, x.um from articol x where x.cod_art = t.cod_component
                                 order by x.articol limit 1) a on true';
  if exists (select from tmp_import_componente t where t.articol is null) then
    raise exception using errcode = 'QR001', message = 'Aveti in selectie coduri de component inexistente in BD QIR !';
  end if;
  select t.nr into r from tmp_import_componente t where t.articol = vprodus order by t.nr limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Linia %s: produsul nu poate fi propria componenta', r.nr);
  end if;
  select t.nr, t.cant into r from tmp_import_componente t where coalesce(t.cant, 0) <= 0 order by t.nr limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Linia %s: cantitatea componentei trebuie sa fie mai mare decat 0 (%s)', r.nr,
                       coalesce(trim_scale(r.cant)::text, 'necompletata'));
  end if;
  insert into produs (produs, um, loc, emitent) values (vprodus, vum, ploc, pemitent);
  insert into structura (produs, articol_component, um, cant, scv, emitent)
  select vprodus, t.articol, t.um, t.cant, row_number() over (order by t.nr), pemitent
    from tmp_import_componente t order by t.nr;
  return vprodus;
end $$;
