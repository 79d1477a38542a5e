-- The columns of a sheet staged in the temporary table ptabela; refused when
-- nothing was staged or the sheet lacks the article or quantity column
-- (particol, pcant: their names on the sheet).
create function o_import_excel_coloane(ptabela text, particol text default 'articol', pcant text default 'cant')
returns text[]
language plpgsql as $$
declare
  cols text[];
begin
  if to_regclass('pg_temp.' || quote_ident(ptabela)) is null then
    raise exception using errcode = 'QR001', message = 'Nu s-a ales nici un fisier...';
  end if;
  select array_agg(attname::text) into cols
    from pg_attribute
   where attrelid = to_regclass('pg_temp.' || quote_ident(ptabela)) and attnum > 0 and not attisdropped;
  if not (cols @> array[particol, pcant]) then
    raise exception using errcode = 'QR001',
      message = format('Fisierul trebuie sa aiba coloanele %s si %s', particol, pcant),
      detail = array_to_string(cols, ', ');
  end if;
  return cols;
end $$;

-- The active article a staged row names; refused with the row's number,
-- also when the unit the line takes from it is not in the units table (the
-- line's own reference would refuse it without naming the row).
create function o_import_excel_articol(prand bigint, particol text) returns articol
language plpgsql as $$
declare
  a articol;
begin
  select * into a from articol x where x.articol = particol and not x.discontinued;
  if not found then
    raise exception using errcode = 'QR001',
      message = format('Articol inexistent sau inactiv pe randul %s: %s', prand, coalesce(particol, ''));
  end if;
  if nullif(a.um, '') is not null and not exists (select from um u where u.um = a.um) then
    raise exception using errcode = 'QR001',
      message = format('Codul nu exista in tabela de referinta: unitatea de masura %s a articolului %s, pe randul %s!',
                       a.um, a.articol, prand);
  end if;
  return a;
end $$;

-- The rows of a sheet staged in the temporary table ptabela, numbered as the
-- sheet shows them (pprimul_rand: the number of its first staged row), the
-- rows with neither an article nor a quantity skipped; the article, quantity
-- and price cells trimmed, the optional columns the sheet lacks null. The
-- article, quantity and price are read from the columns particol, pcant and
-- ppret (a sheet without ppret: every price null). Every import of lines
-- reads its sheet through it (after o_import_excel_coloane's refusals).
create function o_import_excel_randuri(ptabela text, pprimul_rand int, particol text default 'articol',
                                       pcant text default 'cant', ppret text default 'pret')
returns table (rand bigint, articol text, cant text, pret text, detaliu_articol text, lot text,
               locatie_livrare text, loc text, com_int text)
language plpgsql as $$
declare
  cols text[] := o_import_excel_coloane(ptabela, particol, pcant);
  optional text := '';
  c text;
begin
  foreach c in array array['detaliu_articol', 'lot', 'locatie_livrare', 'loc', 'com_int'] loop
    optional := optional || case when c = any(cols) then format(', %I::text', c) else ', null::text' end;
  end loop;
  return query execute format(
      'select * from (select row_number() over (order by ctid) + %s - 1, trim(%I::text), trim(%I::text), %s%s '
      '  from pg_temp.%I) x (rand, articol, cant, pret, detaliu_articol, lot, locatie_livrare, loc, com_int) '
      ' where coalesce(x.articol, '''') <> '''' or coalesce(x.cant, '''') <> ''''',
      pprimul_rand, particol, pcant,
      case when ppret = any(cols) then format('trim(%I::text)', ppret) else 'null::text' end, optional, ptabela);
end $$;

-- A number as typed in a sheet cell or pasted from the clipboard, with a
-- decimal point or a decimal comma ("1.5", "1,5", ",5", "-2"); null when the
-- cell is empty, holds anything else ("1,5.3", "1.234,5", "doi") or a number
-- no quantity or price of a line can hold (14 digits before the decimal
-- mark at most). Every import of lines reads its quantities and prices
-- through it.
create function o_import_numar(ptext text) returns numeric
language sql immutable as $$
  select case when x.v ~ '^[+-]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)$'
              then (select case when abs(y.n) < 1e14 then y.n end
                      from (select replace(x.v, ',', '.')::numeric as n) y) end
    from (select btrim(ptext) as v) x
$$;

-- One cell of a staged sheet read for an import, refused (QR001) naming the
-- sheet row and the column when it is not what the column takes. Every
-- import of lines checks its cells through it, so that the operator reads
-- one text for one fault whichever import found it. pcerinta:
--   'text'           required text
--   'numar'          optional number (decimal point or comma); empty: null
--   'numar nenul'    required number other than 0
--   'numar pozitiv'  required number above 0
-- Returns the cell trimmed; a number written with a decimal point (cast it
-- with ::numeric). The refusal: "<what> pe randul <prand>, coloana
-- <pcoloana>: <the cell as typed>", what = "Cantitate invalida" (a quantity),
-- "Pret invalid" (a price), else "Valoare invalida". pfel says what the cell
-- holds ('cant', 'pret'); null: the column's name says it (a sheet whose
-- quantity column is named otherwise passes 'cant').
create function o_import_celula(prand bigint, pcoloana text, ptext text, pcerinta text, pfel text default null)
returns text
language plpgsql immutable as $$
declare
  v text := nullif(btrim(ptext), '');
  n numeric;
  ok boolean;
begin
  if pcerinta = 'text' then
    ok := v is not null;
  elsif pcerinta in ('numar', 'numar nenul', 'numar pozitiv') then
    if v is null then
      ok := pcerinta = 'numar';
    else
      n := o_import_numar(v);
      ok := n is not null and case pcerinta when 'numar nenul' then n <> 0 when 'numar pozitiv' then n > 0
                                            else true end;
      v := n::text;
    end if;
  else
    raise exception using errcode = 'QR001',
      message = format('Cerinta necunoscuta pentru coloana %s: %s', pcoloana, coalesce(pcerinta, ''));
  end if;
  if not ok then
    raise exception using errcode = 'QR001',
      message = format('%s pe randul %s, coloana %s: %s',
                       case coalesce(pfel, pcoloana) when 'cant' then 'Cantitate invalida'
                                                     when 'pret' then 'Pret invalid'
                                                     else 'Valoare invalida' end,
                       prand, pcoloana, coalesce(btrim(ptext), ''));
  end if;
  return v;
end $$;

-- The document lines are imported into: a cancelled one takes none (QR001
-- "Documentul <tip> <nr> din <data> este anulat, nu se importa pozitii.").
create function o_import_doc_neanulat(d doc) returns void
language plpgsql as $$
begin
  if d.data_anulare is not null then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s %s din %s este anulat, nu se importa pozitii.', d.tip_doc, d.nr_doc,
                       to_char(d.data_doc, 'DD.MM.YYYY'));
  end if;
end $$;

-- An optional text cell of a staged sheet written into the column pcamp of
-- the document's lines: trimmed, null when empty; refused (QR001) naming the
-- sheet row and the column when it is longer than that column takes:
-- "Text prea lung pe randul <prand>, coloana <pcoloana>: cel mult <n>
-- caractere".
create function o_import_text(prand bigint, pcoloana text, ptext text, pcamp text)
returns text
language plpgsql stable as $$
declare
  v text := nullif(btrim(ptext), '');
  vmax integer;
begin
  if v is not null then
    vmax := o_import_latime(pcamp);
    if length(v) > vmax then
      raise exception using errcode = 'QR001',
        message = format('Text prea lung pe randul %s, coloana %s: cel mult %s caractere', prand, pcoloana, vmax);
    end if;
  end if;
  return v;
end $$;

-- The most characters the column pcamp of the document's lines takes (null:
-- no limit).
create function o_import_latime(pcamp text) returns integer
language sql stable as $$
  select nullif(a.atttypmod, -1) - 4
    from pg_attribute a
   where a.attrelid = 'doc_poz'::regclass and a.attname = pcamp and not a.attisdropped
$$;

-- An optional code cell of a staged sheet naming a location (pcoloana
-- 'loc') or an internal order ('com_int') of the lines: refused (QR001)
-- naming the sheet row and the column when the database does not know it.
create function o_import_cod(prand bigint, pcoloana text, ptext text) returns void
language plpgsql stable as $$
declare
  v text := nullif(btrim(ptext), '');
begin
  if v is null then
    return;
  end if;
  if pcoloana not in ('loc', 'com_int') then
    raise exception using errcode = 'QR001', message = format('Coloana de cod necunoscuta: %s', coalesce(pcoloana, ''));
  elsif pcoloana = 'loc' and not exists (select from loc l where l.loc = v) then
    raise exception using errcode = 'QR001', message = format('Loc inexistent pe randul %s, coloana loc: %s', prand, v);
  elsif pcoloana = 'com_int' and not exists (select from com_int c where c.com_int = v) then
    raise exception using errcode = 'QR001',
      message = format('Comanda interna inexistenta pe randul %s, coloana com_int: %s', prand, v);
  end if;
end $$;

-- Lines of a consumption voucher (BC), a production note (NP) or a stock
-- difference note (PVC) imported from the rows the import window staged in
-- the caller's temporary table temp_importdocpozexcel (one text column per
-- header of the pasted sheet).
--
-- Layout of the sheet (header names as the window normalises them):
--   articol          required, an active article
--   cant             required, a number (decimal point or comma); above 0 on
--                    a BC, not 0 elsewhere
--   pret             optional, a number; empty: the article's entry price
--   detaliu_articol  optional, text
--   lot              optional, text
-- Other columns are ignored. Lines are numbered after the document's last
-- one, in the order of the staged rows; unit, expense account and cost group
-- come from the article. All rows are written or none; a bad cell is named
-- by its row as the sheet numbers it (the header is row 1) and its column.
-- The document's header is locked first: of two imports into one document
-- the second waits, then finds the first's lines and is refused.
-- Refusals (QR001): the document does not exist or is cancelled; it already
-- has lines; a required column is missing; no row has an article or a
-- quantity; a row names no active article; a quantity or price is not a
-- number or the quantity is not allowed.
create function o_import_doc_poz_from_excel_bc_np(pemitent text, pdatadoc date, ptipdoc text, pnrdoc text)
returns boolean
language plpgsql as $$
declare
  d doc;
  r record;
  n integer := 0;
  vscv integer;
  vcant numeric;
  vpret numeric;
  a articol;
begin
  select * into d from doc x where x.data_doc = pdatadoc and x.tip_doc = ptipdoc and x.nr_doc = pnrdoc for update;
  if not found then
    raise exception using errcode = 'QR001', message = 'Documentul nu exista',
      detail = format('tip_doc %s nr_doc %s data_doc %s', ptipdoc, pnrdoc, pdatadoc);
  end if;
  perform o_import_doc_neanulat(d);
  if exists (select from doc_poz where data_doc = pdatadoc and tip_doc = ptipdoc and nr_doc = pnrdoc) then
    raise exception using errcode = 'QR001',
      message = format('Pentru import, %s nu trebuie sa aiba deja pozitii!', ptipdoc);
  end if;
  select coalesce(max(scv), 0) into vscv
    from doc_poz where data_doc = pdatadoc and tip_doc = ptipdoc and nr_doc = pnrdoc;

  for r in select * from o_import_excel_randuri('temp_importdocpozexcel', 2) loop
    a := o_import_excel_articol(r.rand, r.articol);
    vcant := o_import_celula(r.rand, 'cant', r.cant,
                             case when ptipdoc = 'BC' then 'numar pozitiv' else 'numar nenul' end)::numeric;
    vpret := coalesce(o_import_celula(r.rand, 'pret', r.pret, 'numar')::numeric, a.pret_intrare_lei);
    vscv := vscv + 1;
    n := n + 1;
    insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, conts, conta,
                         gr_chelt_ven_postc, detaliu_articol, lot)
    values (pdatadoc, ptipdoc, pnrdoc, vscv, a.articol, a.um, vcant, vpret, a.conts_chelt, a.conta_chelt,
            a.gr_chelt_ven_postc, o_import_text(r.rand, 'detaliu_articol', r.detaliu_articol, 'detaliu_articol'),
            o_import_text(r.rand, 'lot', r.lot, 'lot'));
  end loop;
  -- a sheet of headers or empty rows only writes nothing: said, not reported as done
  if n = 0 then
    raise exception using errcode = 'QR001', message = 'Fisierul nu are nici un rand de importat';
  end if;
  return true;
end $$;
