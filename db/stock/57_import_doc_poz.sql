-- Lines of any document imported from the rows the import window
-- (TfrmImportPoz) staged in the caller's temporary table temp_importdocpoz
-- (one text column per header of the sheet), appended after the document's
-- last line.
--
-- Layout of the sheet (header names as the window normalises them):
--   articol          required, an active article
--   cant             required, a number other than 0 (decimal point or comma)
--   pret             optional, a number; empty: the article's sale price
--   detaliu_articol  optional, text
--   lot              optional, text
-- Other columns are ignored. Unit, VAT rate and the expense and revenue
-- accounts come from the article. All rows are written or none; the first
-- bad cell is named by its row as the sheet numbers it (the header is row 1,
-- its first row of lines row 2) and its column. The document's header is
-- locked first: two imports into one document append one after the other.
-- Refusals (QR001): the document does not exist or is cancelled; a
-- required column is missing; no row has an article or a quantity; a row
-- names no active article; a quantity or price is not a number or the
-- quantity is 0. Returns the number of lines written.
create function o_import_doc_poz(pemitent text, pdatadoc date, ptipdoc text, pnrdoc text)
returns integer
language plpgsql as $$
declare
  d doc;
  r record;
  n integer := 0;
  vscv integer;
  vcant numeric;
  vpret numeric;
  a articol;
  l record;
begin
  -- the header first: two imports into one document queue here
  d := o_doc_antet(pdatadoc, ptipdoc, pnrdoc, true);
  perform o_import_doc_neanulat(d);
  select coalesce(max(scv), 0) into vscv
    from doc_poz where data_doc = pdatadoc and tip_doc = ptipdoc and nr_doc = pnrdoc;

  -- the sheet's row 1 holds the column names
  for r in select * from o_import_excel_randuri('temp_importdocpoz', 2) loop
    a := o_import_excel_articol(r.rand, r.articol);
    vcant := o_import_celula(r.rand, 'cant', r.cant, 'numar nenul')::numeric;
    vpret := coalesce(o_import_celula(r.rand, 'pret', r.pret, 'numar')::numeric, a.pret_vanz_lei, 0);
    vscv := vscv + 1;
    n := n + 1;
    -- the line as the article gives it to a line
    select * into l from o_articol_linie_implicit(a.articol);
    insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, conts, conta,
                         conts_venit, conta_venit, gr_chelt_ven_postc, detaliu_articol, lot)
    values (pdatadoc, ptipdoc, pnrdoc, vscv, a.articol, l.um, vcant, vpret, l.proc_tva, l.conts, l.conta,
            l.conts_venit, l.conta_venit, l.gr_chelt_ven_postc,
            o_import_text(r.rand, 'detaliu_articol', r.detaliu_articol, 'detaliu_articol'),
            o_import_text(r.rand, 'lot', r.lot, 'lot'));
  end loop;
  -- a sheet of headers or empty rows only writes nothing: said, not reported as done
  if n = 0 then
    raise exception using errcode = 'QR001', message = 'Fisierul nu are nici un rand de importat';
  end if;
  return n;
end $$;
