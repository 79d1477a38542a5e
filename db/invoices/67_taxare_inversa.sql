-- Reverse charge has one marker on a client invoice: its kind "Taxare
-- Inversa". The rest to collect, the print, the e-invoice and the cash
-- register read the kind; the posting also leaves the client's VAT out of a
-- line whose VAT treatment (the line's, else the header's, or the treatment
-- above it) carries a VATEX code of category "AE". Both markers agree as
-- long as such a treatment carries VAT only on a reverse-charge invoice: a
-- line of another kind (FactCI, FactCE) with an "AE" treatment and a VAT
-- rate above 0 is refused, whether the line or the header's treatment or
-- kind changes. With a rate of 0 every road reads the same amounts.
--
-- Refusals (QR001):
--   "Pozitia <scv> (<articol>): tratarea TVA <tratare> este taxare inversa; cu TVA <cota>% se foloseste numai
--    pe facturi de tipul Taxare Inversa!"

-- The first line of the invoice (or only line pscv, when given) that mixes
-- the two markers; refuses it.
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
     and (pscv is null or p.scv = pscv)
     and coalesce(d.tip_doc_fel, '') <> 'Taxare Inversa'
     and coalesce(p.proc_tva, 0) > 0
     and v.vatex_categ_code = 'AE'
   order by p.scv
   limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Pozitia %s (%s): tratarea TVA %s este taxare inversa; cu TVA %s%% se foloseste numai pe '
                       'facturi de tipul Taxare Inversa!', r.scv, r.articol, r.tratare, trim_scale(r.proc_tva)),
      hint = 'Alegeti tipul Taxare Inversa pentru factura, sau cota de TVA 0',
      detail = format('%s %s %s', pdata_doc, ptip_doc, pnr_doc);
  end if;
end $$;

create or replace function o_factura_taxare_inversa_poz() returns trigger
language plpgsql as $$
begin
  perform o_factura_taxare_inversa_verifica(new.data_doc, new.tip_doc, new.nr_doc, new.scv);
  return null;
end $$;

drop trigger if exists doc_poz_taxare_inversa on doc_poz;
create trigger doc_poz_taxare_inversa after insert or update of proc_tva, tip_tratare_tva on doc_poz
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
