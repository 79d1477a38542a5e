-- EDI sending of invoices and delivery notes: the exchange folders, the
-- DocProcess accounts, and the XML of each platform built from the document.
--
-- Layout (one builder per message, the platform chooses the root element):
--   INVOIC  <root> Invoice-Header, Invoice-Parties (Buyer, Seller,
--           DeliveryPoint), Invoice-Lines (Line/Line-Item), Invoice-Summary
--           (totals of the header, to the ban; Tax-Summary by VAT rate)
--   DESADV  <Document-DespatchAdvice> DespatchAdvice-Header, -Parties,
--           -Lines (Line/Line-Item), -Summary (lines, quantity)
-- Refusals (QR001): the document is missing; the buyer has no GLN code.

-- The EDINET exchange folder (one row).
create table config_edi (
  director_edi text
);

-- The ExpertSupp connector folder (one row) and the own firms whose files go
-- to a sub-folder of their own: list P ("OUT_INVOICE_PROFI") and list H
-- ("DExpertConnectorOUT_INVOIC_HORNBACH"), fiscal codes separated by commas
-- (each matches with and without its country prefix).
create table config_edi_exp_sup (
  director_edi text,
  firme_lista_p text,
  firme_lista_h text
);

-- DocProcess / DocXchange accounts, one per partner; wsdl_loc is the host of
-- the exchange server and chooses FTP or SFTP.
create table ws_docprocess (
  partener varchar(100) primary key,
  user_n varchar(100) not null,
  psw varchar(100) not null,
  wsdl_loc varchar(100) not null
);

-- Amounts in the XML: two decimals, point separator.
create function o_edi_suma(pv numeric) returns text
language sql immutable parallel safe as $$
  select to_char(round(coalesce(pv, 0), 2), 'FM999999999999990.00')
$$;

create function o_edi_cant(pv numeric) returns text
language sql immutable parallel safe as $$
  select rtrim(rtrim(to_char(coalesce(pv, 0), 'FM999999999999990.000000'), '0'), '.')
$$;

create function o_edi_moneda(pmoneda text) returns text
language sql immutable parallel safe as $$
  select case when pmoneda is null or upper(pmoneda) in ('LEI', 'RON', '') then 'RON' else upper(pmoneda) end
$$;

-- A document as the EDI messages read it: the header with its partner's and
-- delivery point's codes.
create view view_edi_doc as
select doc.*, p.gln as p_gln, p.cod_cci as p_cod_cci, p.adresa as p_adresa, p.localit as p_localit,
       pl.gln_pl, pl.adresa_punct_lucru, pl.localit_punct_lucru
  from doc
  left join partener p on p.partener = doc.partener
  left join partener_punct_lucru pl on pl.partener = doc.partener and pl.partener_punct_lucru = doc.partener_punct_lucru;

-- The document of an EDI message; refuses a missing document and a buyer
-- without GLN.
create function o_edi_doc(pdatadoc date, ptipdoc text, pnrdoc text) returns view_edi_doc
language plpgsql stable as $$
declare
  d view_edi_doc;
begin
  select * into d from view_edi_doc where data_doc = pdatadoc and tip_doc = ptipdoc and nr_doc = pnrdoc;
  if not found then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s %s din %s nu exista', ptipdoc, pnrdoc, to_char(pdatadoc, 'DD.MM.YYYY'));
  end if;
  if nullif(trim(d.p_gln), '') is null then
    raise exception using errcode = 'QR001',
      message = format('EDI: partenerul %s nu are cod GLN', d.partener),
      hint = 'Completati codul GLN al partenerului';
  end if;
  return d;
end
$$;

-- The content of the INVOIC message of an invoice (the root element is the platform's).
create function o_edi_invoic_xml(pdatadoc date, ptipdoc text, pnrdoc text) returns xml
language plpgsql stable as $$
declare
  d view_edi_doc;
  v_header xml;
  v_parties xml;
  v_lines xml;
  v_summary xml;
begin
  d := o_edi_doc(pdatadoc, ptipdoc, pnrdoc);

  v_header := xmlelement(name "Invoice-Header",
    xmlelement(name "InvoiceNumber", trim(d.nr_doc)),
    xmlelement(name "InvoiceDate", to_char(d.data_doc, 'YYYY-MM-DD')),
    xmlelement(name "DueDate", to_char(coalesce(d.data_scadenta, d.data_doc), 'YYYY-MM-DD')),
    xmlelement(name "InvoiceCurrency", o_edi_moneda(d.moneda)),
    xmlelement(name "DocumentFunctionCode", case when d.val_mon < 0 then 'C' else 'O' end),
    xmlelement(name "Order",
      xmlelement(name "BuyerOrderNumber", coalesce(nullif(trim(d.purchase_order_no), ''), trim(d.com_int), ''))),
    case when d.val_mon < 0 and d.nr_doc_baza is not null then
      xmlelement(name "Reference",
        xmlelement(name "InvoiceReferenceNumber", trim(d.nr_doc_baza)),
        xmlelement(name "InvoiceReferenceDate", to_char(d.data_doc_baza, 'YYYY-MM-DD')))
    end);

  select xmlelement(name "Invoice-Parties",
           xmlelement(name "Buyer",
             xmlelement(name "ILN", trim(d.p_gln)),
             xmlelement(name "TaxID", coalesce(trim(d.p_cod_cci), '')),
             xmlelement(name "Name", d.partener),
             xmlelement(name "StreetAndNumber", coalesce(d.p_adresa, '')),
             xmlelement(name "CityName", coalesce(d.p_localit, ''))),
           xmlelement(name "Seller",
             xmlelement(name "ILN", coalesce(trim(e.gln), '')),
             xmlelement(name "TaxID", coalesce(trim(e.cod_cci), '')),
             xmlelement(name "Name", e.eu),
             xmlelement(name "StreetAndNumber", coalesce(e.adresa, '')),
             xmlelement(name "CityName", coalesce(e.localit, ''))),
           xmlelement(name "DeliveryPoint",
             xmlelement(name "ILN", coalesce(nullif(trim(d.gln_pl), ''), trim(d.p_gln))),
             xmlelement(name "Name", coalesce(d.partener_punct_lucru, d.partener)),
             xmlelement(name "StreetAndNumber", coalesce(d.adresa_punct_lucru, d.p_adresa, '')),
             xmlelement(name "CityName", coalesce(d.localit_punct_lucru, d.p_localit, ''))))
    into v_parties
    from (select 1) one left join lateral (select * from eu limit 1) e on true;

  select xmlelement(name "Invoice-Lines", xmlagg(xmlelement(name "Line", xmlelement(name "Line-Item",
           xmlelement(name "LineNumber", x.nr),
           xmlelement(name "EAN", coalesce(nullif(trim(a.cod_ean), ''), trim(a.cod_bare), '')),
           xmlelement(name "BuyerItemCode", coalesce((select pa.cod_art_la_client from partener_articol pa
                                                       where pa.partener = d.partener and pa.articol = x.articol
                                                       order by pa.cod_art_la_client limit 1), '')),
           xmlelement(name "SupplierItemCode", coalesce(a.cod_art, '')),
           xmlelement(name "ItemDescription", x.articol),
           xmlelement(name "InvoiceQuantity", o_edi_cant(x.cant)),
           xmlelement(name "UnitOfMeasure", coalesce(x.um, '')),
           xmlelement(name "InvoiceUnitNetPrice", o_edi_cant(x.pret)),
           xmlelement(name "TaxRate", o_edi_cant(x.proc_tva)),
           xmlelement(name "NetAmount", o_edi_suma(o_doc_poz_val(x.cant, x.pret))),
           xmlelement(name "TaxAmount", o_edi_suma(o_doc_poz_val_tva(x.cant, x.pret, x.proc_tva)))))
           order by x.nr))
    into v_lines
    from (select row_number() over (order by scv) as nr, * from doc_poz
           where data_doc = pdatadoc and tip_doc = ptipdoc and nr_doc = pnrdoc) x
    left join articol a on a.articol = x.articol;

  select xmlelement(name "Invoice-Summary",
           xmlelement(name "TotalLines", (select count(*) from doc_poz
                                           where data_doc = pdatadoc and tip_doc = ptipdoc and nr_doc = pnrdoc)),
           xmlelement(name "TotalNetAmount", o_edi_suma(d.val_mon_marfa)),
           xmlelement(name "TotalTaxAmount", o_edi_suma(d.val_mon_tva)),
           xmlelement(name "TotalGrossAmount", o_edi_suma(d.val_mon)),
           xmlelement(name "Tax-Summary", xmlagg(xmlelement(name "Tax-Summary-Line",
             xmlelement(name "TaxRate", o_edi_cant(t.proc_tva)),
             xmlelement(name "TaxableAmount", o_edi_suma(t.baza)),
             xmlelement(name "TaxAmount", o_edi_suma(t.tva))) order by t.proc_tva)))
    into v_summary
    from (select coalesce(proc_tva, 0) as proc_tva, sum(o_doc_poz_val(cant, pret)) as baza,
                 sum(o_doc_poz_val_tva(cant, pret, proc_tva)) as tva
            from doc_poz
           where data_doc = pdatadoc and tip_doc = ptipdoc and nr_doc = pnrdoc
           group by coalesce(proc_tva, 0)) t;

  return xmlconcat(v_header, v_parties, v_lines, v_summary);
end
$$;

-- The INVOIC message as a document of the platform: root element, declaration.
create function o_edi_invoic_text(pdatadoc date, ptipdoc text, pnrdoc text, proot text, pencoding text) returns text
language sql stable as $$
  select '<?xml version="1.0" encoding="' || pencoding || '"?><' || proot || '>'
         || o_edi_invoic_xml(pdatadoc, ptipdoc, pnrdoc)::text || '</' || proot || '>'
$$;

-- EDINET: written as one line in the Windows code page.
create function o_gen_xml_edinet_fact(pdatadoc date, ptipdoc text, pnrdoc text, out ptextxml text)
language sql stable as $$
  select o_edi_invoic_text(pdatadoc, ptipdoc, pnrdoc, 'Document-Invoice', 'windows-1250')
$$;

-- ExpertSupp (connector folder and the upload): UTF-8.
create function o_gen_xml_edi_exp_sup_fact(pdatadoc date, ptipdoc text, pnrdoc text, out ptextxml text)
language sql stable as $$
  select o_edi_invoic_text(pdatadoc, ptipdoc, pnrdoc, 'Document-Invoice', 'UTF-8')
$$;

-- DocProcess invoice: UTF-8, column `fact`.
create function o_doc_process_gen_xml_factci(pdatadoc date, ptipdoc text, pnrdoc text)
returns table (fact text)
language sql stable as $$
  select o_edi_invoic_text(pdatadoc, ptipdoc, pnrdoc, 'Document-Invoice', 'UTF-8')
$$;

-- DocProcess delivery note (DESADV): sent in the Windows code page.
create function o_gen_xml_docprocess_aviz(pdatadoc date, ptipdoc text, pnrdoc text, out ptextxml text)
language plpgsql stable as $$
declare
  d view_edi_doc;
  v_lines xml;
  v_body xml;
  v_cant numeric;
begin
  d := o_edi_doc(pdatadoc, ptipdoc, pnrdoc);
  select xmlelement(name "DespatchAdvice-Lines", xmlagg(xmlelement(name "Line", xmlelement(name "Line-Item",
           xmlelement(name "LineNumber", x.nr),
           xmlelement(name "EAN", coalesce(nullif(trim(a.cod_ean), ''), trim(a.cod_bare), '')),
           xmlelement(name "SupplierItemCode", coalesce(a.cod_art, '')),
           xmlelement(name "ItemDescription", x.articol),
           xmlelement(name "QuantityDespatched", o_edi_cant(x.cant)),
           xmlelement(name "UnitOfMeasure", coalesce(x.um, '')))) order by x.nr)),
         sum(x.cant)
    into v_lines, v_cant
    from (select row_number() over (order by scv) as nr, * from doc_poz
           where data_doc = pdatadoc and tip_doc = ptipdoc and nr_doc = pnrdoc) x
    left join articol a on a.articol = x.articol;
  select xmlelement(name "Document-DespatchAdvice",
           xmlelement(name "DespatchAdvice-Header",
             xmlelement(name "DespatchAdviceNumber", trim(d.nr_doc)),
             xmlelement(name "DespatchAdviceDate", to_char(d.data_doc, 'YYYY-MM-DD')),
             xmlelement(name "EstimatedDeliveryDate", to_char(coalesce(d.data_livrare, d.data_doc), 'YYYY-MM-DD')),
             xmlelement(name "BuyerOrderNumber", coalesce(nullif(trim(d.purchase_order_no), ''), trim(d.com_int), ''))),
           xmlelement(name "DespatchAdvice-Parties",
             xmlelement(name "Buyer", xmlelement(name "ILN", trim(d.p_gln)), xmlelement(name "Name", d.partener)),
             xmlelement(name "Seller", xmlelement(name "ILN", coalesce(trim(e.gln), '')),
                        xmlelement(name "TaxID", coalesce(trim(e.cod_cci), '')), xmlelement(name "Name", e.eu)),
             xmlelement(name "DeliveryPoint", xmlelement(name "ILN", coalesce(nullif(trim(d.gln_pl), ''), trim(d.p_gln))))),
           v_lines,
           xmlelement(name "DespatchAdvice-Summary",
             xmlelement(name "TotalLines", (select count(*) from doc_poz
                                             where data_doc = pdatadoc and tip_doc = ptipdoc and nr_doc = pnrdoc)),
             xmlelement(name "TotalQuantity", o_edi_cant(v_cant))))
    into v_body
    from (select 1) one left join lateral (select * from eu limit 1) e on true;
  ptextxml := '<?xml version="1.0" encoding="windows-1250"?>' || v_body::text;
end
$$;
