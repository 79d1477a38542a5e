-- Scans of a goods receipt: the portable-scanner (PAD) file checked against
-- the note, and the inventory count by bar code compared with the note.
--
-- The scanner file is staged by the client, on its own session, into the
-- temporary table temp_validare_pad: one row per scan, the file's cells in
-- the order of the columns below, as text, with the row's number in the file
-- (nr_rand):
--   create temp table temp_validare_pad (numar_factura text, data_expirarii text,
--     cod_bare text, cantitate text, data_scanare text, nume_fisier text, nr_rand integer)
-- o_verificare_import_pad compares the scanned quantities, summed by bar code,
-- with the note's lines of stockable articles, summed by article (an article
-- is found by its bar code, else its EAN code), and leaves the differences in
-- the session's temporary table averif_final; pnr is 1 when there is none.
-- Both tables belong to the session: two operators checking at the same time
-- do not see each other's files.
--
-- Quantities are read by o_import_numar (decimal point or comma).
-- o_verificare_pad_randuri checks the staged rows one by one; the client runs
-- it in the transaction that stages the file, so that a file with a bad line
-- is refused whole and the file staged before stays as it was.
-- Refusals (QR001): an unknown document; no file staged; a file without any
-- scan; a scan without bar code or with a quantity missing or not a number
-- (named by its row and column in the file).

-- The inventory count by bar code of a document (filled by the counting terminals).
create table if not exists it_gen_inventar (
  id_tranz bigserial primary key,
  cod_bare_doc numeric(24,4) not null,
  cod_bare varchar(48) not null,
  cant numeric(20,6) not null default 0,
  id_terminal text,
  data_scanare timestamp not null default localtimestamp(0)
);
create index if not exists it_gen_inventar_doc on it_gen_inventar (cod_bare_doc, cod_bare);

-- The staged scanner file line by line: refused at its first line without a
-- bar code or whose quantity is missing or not a number, and when it holds no
-- scan at all. The number of scans.
create function o_verificare_pad_randuri() returns bigint
language plpgsql as $$
declare
  r record;
  n bigint;
begin
  if to_regclass('pg_temp.temp_validare_pad') is null then
    raise exception using errcode = 'QR001', message = 'Nu s-a incarcat niciun fisier PAD';
  end if;
  select t.nr_rand, t.cod_bare, t.cantitate into r
    from pg_temp.temp_validare_pad t
   where coalesce(btrim(t.cod_bare), '') = '' or o_import_numar(t.cantitate) is null
   order by t.nr_rand limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = case when coalesce(btrim(r.cod_bare), '') = ''
                     then format('Cod de bare lipsa pe randul %s, coloana 3', r.nr_rand)
                     else format('Cantitate invalida pe randul %s, coloana 4: "%s"', r.nr_rand, coalesce(r.cantitate, ''))
                end;
  end if;
  select count(*) into n from pg_temp.temp_validare_pad;
  if n = 0 then
    raise exception using errcode = 'QR001', message = 'Fisierul PAD nu contine nicio scanare';
  end if;
  return n;
end $$;

create function o_verificare_import_pad(pdatadoc date, ptipdoc text, pnrdoc text, out pnr integer)
language plpgsql as $$
begin
  if not exists (select from doc d where (d.data_doc, d.tip_doc, d.nr_doc) = (pdatadoc, ptipdoc, pnrdoc)) then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s %s din %s nu exista.', ptipdoc, pnrdoc, to_char(pdatadoc, 'DD.MM.YYYY'));
  end if;
  perform o_verificare_pad_randuri();
  drop table if exists pg_temp.averif_final;
  create temp table averif_final (
    data_doc date, tip_doc varchar(7), nr_doc varchar(15), articol varchar(300), cod_bare text, cod_bare_pad text,
    cod_ean text, cant numeric(20,6), cant_pad numeric(20,6), dif_cant numeric(20,6));
  insert into averif_final
  with doc_art as (
    select p.articol, a.cod_bare, a.cod_ean, sum(coalesce(p.cant, 0)) as cant
      from doc_poz p join articol a on a.articol = p.articol
     where (p.data_doc, p.tip_doc, p.nr_doc) = (pdatadoc, ptipdoc, pnrdoc) and a.da_nu_stocabil
     group by p.articol, a.cod_bare, a.cod_ean),
  pad as (
    select btrim(t.cod_bare) as cod_bare_pad, sum(o_import_numar(t.cantitate)) as cant_pad
      from pg_temp.temp_validare_pad t
     group by btrim(t.cod_bare)),
  pad_art as (
    select x.cod_bare_pad, x.cant_pad,
           coalesce((select a.articol from articol a where a.cod_bare = x.cod_bare_pad order by a.articol limit 1),
                    (select a.articol from articol a where a.cod_ean = x.cod_bare_pad order by a.articol limit 1)) as articol
      from pad x),
  pad_sum as (
    select y.articol, string_agg(y.cod_bare_pad, ',' order by y.cod_bare_pad) as cod_bare_pad, sum(y.cant_pad) as cant_pad
      from pad_art y where y.articol is not null group by y.articol
    union all
    select null, y.cod_bare_pad, y.cant_pad from pad_art y where y.articol is null)
  select pdatadoc, ptipdoc, pnrdoc, coalesce(d.articol, s.articol), d.cod_bare, s.cod_bare_pad, d.cod_ean,
         coalesce(d.cant, 0), coalesce(s.cant_pad, 0), coalesce(d.cant, 0) - coalesce(s.cant_pad, 0)
    from doc_art d
    full join pad_sum s on s.articol = d.articol
   where coalesce(d.cant, 0) <> coalesce(s.cant_pad, 0);
  pnr := case when exists (select from pg_temp.averif_final) then 0 else 1 end;
end $$;
