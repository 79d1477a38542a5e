-- Reverse charge has one marker on a client invoice: its kind "Taxare
-- Inversa". The rest to collect, the print, the e-invoice and the cash
-- register read the kind; the posting also leaves the client's VAT out of a
-- line whose VAT treatment (the line's, else the header's, or the treatment
-- above it) carries a VATEX code of category "AE". Both markers agree as
-- long as such a treatment carries VAT only on a reverse-charge invoice: a
-- line of another kind (FactCI, FactCE) with an "AE" treatment and a VAT
-- rate above 0 is refused, whether the line or the header's treatment or
-- kind changes, or the line is moved onto another invoice. With a rate of 0
-- every road reads the same amounts. A treatment that invoices use keeps its
-- VATEX code and the treatment above it (whose code it inherits): a changed
-- code would change what their postings read while their rest stays. It
-- keeps its own code (the key) too while an invoice names it: the invoice
-- would name no treatment; the treatments below it follow a renamed one.
--
-- Refusals (QR001):
--   "Pozitia <scv> (<articol>): tratarea TVA <tratare> este taxare inversa; cu TVA <cota>% se foloseste numai
--    pe facturi de tipul Taxare Inversa!"
--   "Tratarea TVA <tratare> este folosita pe factura <tip> <nr> din <data>: codul VATEX si tratarea superioara nu
--    se mai modifica!"
--   "Tratarea TVA <tratare> este folosita pe factura <tip> <nr> din <data>: codul ei nu se mai modifica!"

-- The refusal of a line that mixes the two markers.
create or replace function o_factura_taxare_inversa_refuz(pdata_doc date, ptip_doc text, pnr_doc text,
                                                          pscv integer, particol text, ptratare text,
                                                          pproc_tva numeric)
returns void
language plpgsql as $$
begin
  raise exception using errcode = 'QR001',
    message = format('Pozitia %s (%s): tratarea TVA %s este taxare inversa; cu TVA %s%% se foloseste numai pe '
                     'facturi de tipul Taxare Inversa!', pscv, particol, ptratare, trim_scale(pproc_tva)),
    hint = 'Alegeti tipul Taxare Inversa pentru factura, sau cota de TVA 0',
    detail = format('%s %s %s', pdata_doc, ptip_doc, pnr_doc);
end $$;

-- The first line of the invoice (or only line pscv, when given) that mixes
-- the two markers; refuses it. A line is read by its key alone (a range of
-- line numbers, which the key's index reads whether pscv is given or not:
-- each line written is checked on its own, writing n lines reads n lines,
-- not n invoices), the whole invoice in line order.
create or replace function o_factura_taxare_inversa_verifica(pdata_doc date, ptip_doc text, pnr_doc text,
                                                             pscv integer default null)
returns void
language plpgsql as $$
declare
  r record;
begin
  select p.scv, p.articol, coalesce(p.tip_tratare_tva, d.tip_tratare_tva) as tratare, p.proc_tva
    into r
    from doc d
    join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc
    join tip_tratare_tva t on t.tip_tratare_tva = coalesce(p.tip_tratare_tva, d.tip_tratare_tva)
    left join tip_tratare_tva ts on ts.tip_tratare_tva = t.tip_tratare_tva_sup
    join vatex_eu v on v.vatex_code = coalesce(t.vatex_code, ts.vatex_code)
   where d.data_doc = pdata_doc and d.tip_doc = ptip_doc and d.nr_doc = pnr_doc
     and p.data_doc = pdata_doc and p.tip_doc = ptip_doc and p.nr_doc = pnr_doc
     and p.scv between coalesce(pscv, 0) and coalesce(pscv, 2147483647)
     and coalesce(d.tip_doc_fel, '') <> 'Taxare Inversa'
     and coalesce(p.proc_tva, 0) > 0
     and v.vatex_categ_code = 'AE'
   order by p.scv
   limit 1;
  if found then
    perform o_factura_taxare_inversa_refuz(pdata_doc, ptip_doc, pnr_doc, r.scv, r.articol, r.tratare, r.proc_tva);
  end if;
end $$;

create or replace function o_factura_taxare_inversa_poz() returns trigger
language plpgsql as $$
begin
  perform o_factura_taxare_inversa_verifica(new.data_doc, new.tip_doc, new.nr_doc, new.scv);
  return null;
end $$;

-- The lines a statement wrote, together (its transition table, in the order
-- they were written): the first that mixes the two markers is refused, as
-- a check of each line would have refused it, in one query for the whole
-- statement. Only the invoices' lines with VAT are read further, each with
-- its header and treatment by their keys (a lateral read fenced with
-- `offset 0`): joined as a whole, the plan made for a statement of few lines
-- read the transition table once for every header of the database, and a
-- statement writing the lines of n documents cost n times the documents.
create or replace function o_factura_taxare_inversa_pozitii() returns trigger
language plpgsql set jit = off as $$
declare
  r record;
begin
  select x.data_doc, x.tip_doc, x.nr_doc, x.scv, x.articol, h.tratare, x.proc_tva
    into r
    from (select n.data_doc, n.tip_doc, n.nr_doc, n.scv, n.articol, n.tip_tratare_tva, n.proc_tva,
                 row_number() over () as k
            from nou n
           where n.tip_doc in ('FactCI', 'FactCE') and n.proc_tva > 0
          offset 0) x
    cross join lateral (
      select coalesce(x.tip_tratare_tva, d.tip_tratare_tva) as tratare
        from doc d
       where d.data_doc = x.data_doc and d.tip_doc = x.tip_doc and d.nr_doc = x.nr_doc
         and coalesce(d.tip_doc_fel, '') <> 'Taxare Inversa'
      offset 0) h
   where exists (select
                   from tip_tratare_tva t
                   left join tip_tratare_tva ts on ts.tip_tratare_tva = t.tip_tratare_tva_sup
                   join vatex_eu v on v.vatex_code = coalesce(t.vatex_code, ts.vatex_code)
                  where t.tip_tratare_tva = h.tratare and v.vatex_categ_code = 'AE')
   order by x.k
   limit 1;
  if found then
    perform o_factura_taxare_inversa_refuz(r.data_doc, r.tip_doc, r.nr_doc, r.scv, r.articol, r.tratare, r.proc_tva);
  end if;
  return null;
end $$;

-- (the lines written: one check per statement, before the statement's other
-- checks as the check of each line was; a line changed: that line)
drop trigger if exists doc_poz_taxare_inversa on doc_poz;
drop trigger if exists doc_poz_factura_taxare_inversa on doc_poz;
create trigger doc_poz_factura_taxare_inversa after insert on doc_poz
  referencing new table as nou
  for each statement
  execute function o_factura_taxare_inversa_pozitii();
create trigger doc_poz_taxare_inversa after update of proc_tva, tip_tratare_tva, data_doc, tip_doc, nr_doc
  on doc_poz
  for each row when (new.tip_doc in ('FactCI', 'FactCE') and new.proc_tva > 0)
  execute function o_factura_taxare_inversa_poz();

create or replace function o_factura_taxare_inversa_antet() returns trigger
language plpgsql as $$
begin
  perform o_factura_taxare_inversa_verifica(new.data_doc, new.tip_doc, new.nr_doc);
  return null;
end $$;

drop trigger if exists doc_taxare_inversa on doc;
create trigger doc_taxare_inversa after update of tip_doc_fel, tip_tratare_tva on doc
  for each row when (new.tip_doc in ('FactCI', 'FactCE')
                     and (old.tip_doc_fel, old.tip_tratare_tva) is distinct from (new.tip_doc_fel, new.tip_tratare_tva))
  execute function o_factura_taxare_inversa_antet();

-- A treatment's VATEX code or upper treatment changed while an invoice (its
-- header or a line) uses it, or uses a treatment below it that inherits its
-- code; or its key changed while an invoice names it: refused, naming the
-- first such invoice.
create or replace function o_tratare_tva_folosita_refuz() returns trigger
language plpgsql as $$
declare
  vcod boolean;
  vtratari text[] := array[old.tip_tratare_tva::text];
  r record;
begin
  -- the upper treatment renamed (its key's cascade): the same treatment
  vcod := (old.vatex_code, old.tip_tratare_tva_sup) is distinct from (new.vatex_code, new.tip_tratare_tva_sup)
          and not (old.vatex_code is not distinct from new.vatex_code and old.tip_tratare_tva_sup is not null
                   and not exists (select from tip_tratare_tva u where u.tip_tratare_tva = old.tip_tratare_tva_sup));
  if not vcod and old.tip_tratare_tva = new.tip_tratare_tva then
    return new;
  end if;
  if vcod then
    select vtratari || coalesce(array_agg(c.tip_tratare_tva::text), '{}') into vtratari
      from tip_tratare_tva c
     where c.tip_tratare_tva_sup = old.tip_tratare_tva and c.vatex_code is null;
  end if;
  select x.data_doc, x.tip_doc, x.nr_doc into r
    from (select p.data_doc, p.tip_doc, p.nr_doc from doc_poz p
           where p.tip_doc in ('FactCI', 'FactCE') and p.tip_tratare_tva = any (vtratari)
          union all
          select d.data_doc, d.tip_doc, d.nr_doc from doc d
           where d.tip_doc in ('FactCI', 'FactCE') and d.tip_tratare_tva = any (vtratari)) x
   order by x.data_doc, x.tip_doc, x.nr_doc
   limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Tratarea TVA %s este folosita pe factura %s %s din %s: %s nu se mai modifica!',
                       old.tip_tratare_tva, r.tip_doc, r.nr_doc, to_char(r.data_doc, 'DD.MM.YYYY'),
                       case when vcod then 'codul VATEX si tratarea superioara' else 'codul ei' end),
      hint = 'Definiti o tratare TVA noua pentru facturile urmatoare',
      detail = format('tip_tratare_tva %s -> %s, vatex_code %s -> %s, tip_tratare_tva_sup %s -> %s',
                      old.tip_tratare_tva, new.tip_tratare_tva, old.vatex_code, new.vatex_code,
                      old.tip_tratare_tva_sup, new.tip_tratare_tva_sup);
  end if;
  return new;
end $$;

drop trigger if exists tip_tratare_tva_folosita on tip_tratare_tva;
create trigger tip_tratare_tva_folosita before update of tip_tratare_tva, vatex_code, tip_tratare_tva_sup
  on tip_tratare_tva
  for each row when ((old.tip_tratare_tva, old.vatex_code, old.tip_tratare_tva_sup)
                     is distinct from (new.tip_tratare_tva, new.vatex_code, new.tip_tratare_tva_sup))
  execute function o_tratare_tva_folosita_refuz();
