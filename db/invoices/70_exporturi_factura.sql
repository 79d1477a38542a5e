-- The client invoice handed to outside parties: the retailer's invoice XML
-- (sent to the client's FTP server), the invoice lines for a spreadsheet and
-- the delivery lines in the logistics provider's (DSV) layout.
--
-- Every amount is the invoice's own: the line values and VAT are those the
-- header totals are made of (o_doc_poz_val, o_doc_poz_val_tva), so the
-- exported total is the printed and the collected one.

-- The retailer's invoice XML, one row per line of the file, in order: the
-- declaration, the root, each part of the INVOIC message (header, parties,
-- lines, summary; the shared EDI builder, db/integrations) and the closing
-- root. Refuses a missing invoice and a buyer without GLN (the builder's).
create or replace function o_gen_fact_carrefour_xml(pdata_doc date, ptip_doc text, pnr_doc text)
returns setof text
language plpgsql stable as $$
declare
  v_parte xml;
begin
  return next '<?xml version="1.0" encoding="UTF-8"?>';
  return next '<Document-Invoice>';
  for v_parte in
    select unnest(xpath('/r/*', xmlelement(name r, o_edi_invoic_xml(pdata_doc, ptip_doc, pnr_doc))))
  loop
    return next v_parte::text;
  end loop;
  return next '</Document-Invoice>';
end
$$;

-- The invoice lines for a spreadsheet (window TfrmFactCI_ExportExcel), by scv.
create or replace function o_fact_export_excel(pdata_doc date, ptip_doc text, pnr_doc text)
returns table (data_doc date, tip_doc text, nr_doc text, partener text, partener_punct_lucru text,
               scv integer, cod_art text, cod_ean text, cod_bare text, isbn_carte text, producator text,
               brand text, articol text, um text, proc_discont_emitent numeric, detaliu_text text,
               cant numeric, pret numeric, valoare numeric, tva numeric, grupa_articol text)
language sql stable as $$
  select p.data_doc, p.tip_doc::text, p.nr_doc::text, d.partener::text, d.partener_punct_lucru::text, p.scv,
         a.cod_art::text, a.cod_ean::text, a.cod_bare::text, a.isbn_carte::text, a.producator::text, a.brand::text,
         p.articol::text, p.um::text, p.proc_discont_emitent::numeric, p.detaliu_text::text, p.cant::numeric,
         p.pret::numeric, o_doc_poz_val(p.cant, p.pret), o_doc_poz_val_tva(p.cant, p.pret, p.proc_tva),
         a.grupa_articol::text
    from doc_poz p
    join doc d on d.data_doc = p.data_doc and d.tip_doc = p.tip_doc and d.nr_doc = p.nr_doc
    left join articol a on a.articol = p.articol
   where p.data_doc = pdata_doc and p.tip_doc = ptip_doc and p.nr_doc = pnr_doc
   order by p.scv
$$;


