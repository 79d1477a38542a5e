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

-- The delivery lines of an invoice or delivery note in the logistics
-- provider's delivery-list layout (window TfrmFactCI_ExportExcelDSV): one row
-- per lot a line was taken from (the quantity taken), a line not taken from
-- stock with its own lot and quantity; the consignment note of the document,
-- when it has one.
create or replace function o_fact_export_excel_dsv(pdata_doc date, ptip_doc text, pnr_doc text)
returns table (categorie text, client text, localitatel text, nrdoc text, codinterna text, cant numeric,
               articol text, obsarticol text, adresa text, cod text, observatii text, dataprocesare date,
               tip_doc text, awb text, firma_curier text, doc_id bigint, doc_id_dsv text, lot text,
               data_expirare date, data_livrare date)
language plpgsql stable as $$
begin
  return query
  select coalesce(a.grupa_articol, '')::text, d.partener::text,
         coalesce(pl.localit_punct_lucru, pa.localit, '')::text, d.nr_doc::text, coalesce(a.cod_art, '')::text,
         coalesce(s.cant, p.cant)::numeric, p.articol::text, coalesce(p.detaliu_text, '')::text,
         coalesce(pl.adresa_punct_lucru, pa.adresa, '')::text,
         coalesce(nullif(trim(a.cod_ean), ''), a.cod_bare, '')::text, coalesce(d.obs_txt, '')::text,
         current_date, d.tip_doc::text, coalesce(w.awb, '')::text, coalesce(w.firma_curier, '')::text, d.doc_id,
         'C' || d.doc_id::text, coalesce(i.lot, p.lot)::text, coalesce(i.data_expirare, p.data_expirare)::date,
         coalesce(d.data_livrare, d.data_doc)::date
    from doc d
    join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc
    left join articol a on a.articol = p.articol
    left join partener pa on pa.partener = d.partener
    left join partener_punct_lucru pl on pl.partener = d.partener and pl.partener_punct_lucru = d.partener_punct_lucru
    left join doc_poz_stoc s on s.data_doc_e = p.data_doc and s.tip_doc_e = p.tip_doc and s.nr_doc_e = p.nr_doc
                            and s.scv_e = p.scv
    left join doc_poz i on i.data_doc = s.data_doc_i and i.tip_doc = s.tip_doc_i and i.nr_doc = s.nr_doc_i
                       and i.scv = s.scv_i
    left join lateral (select x.awb, x.firma_curier from awb x
                        where x.data_doc = d.data_doc and x.tip_doc = d.tip_doc and x.nr_doc = d.nr_doc
                        order by x.id desc limit 1) w on true
   where d.data_doc = pdata_doc and d.tip_doc = ptip_doc and d.nr_doc = pnr_doc
   order by p.scv, s.data_doc_i, s.nr_doc_i, s.scv_i;
end
$$;
