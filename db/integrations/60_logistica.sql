-- Stock kept by logistics providers (externalised stock): the delivery
-- orders of delivery notes sent to them, and what they send back.
--
--   EKOL / Cargo Part   a text file of lines (o_externalizare_aviz_zandor_ekol,
--                       o_externalizare_aviz_zandor) sent by FTP;
--   DSV                 an XML delivery order (o_externalizare_aviz_dsv) sent
--                       by SFTP and recorded in doc_stoc_extern; the provider's
--                       confirmations land in mesaje_externe and are applied
--                       by o_dsv_preluare_xml_conf_livrare.
-- Also the delivery note's DESADV for EDINET (o_gen_xml_tecnet_aviz: the name
-- says TECNET, the file goes to the EDINET folder) and for ExpertSupp
-- (o_gen_xml_edi_exp_sup_aviz).

-- Suppliers with a role for the imports; the row with cod_furnizor
-- 'StocExternalizat' names the provider that keeps the externalised stock.
create table if not exists furnizori_import_facturi (
  furnizor varchar(100) not null references partener on update cascade,
  cod_furnizor varchar(50) not null,
  constraint furnizori_import_facturi_pk primary key (furnizor, cod_furnizor)
);

-- One row per document handed to a stock-keeping provider.
create table if not exists doc_stoc_extern (
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  data_comanda_livrare timestamp,
  firma_externalizare_stoc varchar(200),
  constraint doc_stoc_extern_pk primary key (data_doc, tip_doc, nr_doc),
  constraint doc_stoc_extern_doc foreign key (data_doc, tip_doc, nr_doc)
    references doc (data_doc, tip_doc, nr_doc) on update cascade on delete cascade
);

-- Files received from outside partners; a row waits while data_preluare_in_qir is empty.
create sequence if not exists mesaje_externe_seq;
create table if not exists mesaje_externe (
  data_preluare_fisier text not null primary key
    default to_char(clock_timestamp(), 'YYYYMMDDHH24MISSUS') || '_' || nextval('mesaje_externe_seq'),
  de_la_cine text,
  nume_fisier text,
  continut_fisier text,
  data_preluare_in_qir timestamp,
  err_msg text,
  info text
);

-- The delivery order in the layout of the provider of furnizori_import_facturi
-- (Cargo Part): a header line H, one line L per note line, separated by ';'.
create or replace function o_externalizare_aviz_zandor(pdatadoc date, ptipdoc text, pnrdoc text)
returns table (rand_f text)
language sql stable as $$
  select t.rand_f from (
    select 0 as ord, 0 as scv,
           concat_ws(';', 'H', trim(d.nr_doc), to_char(d.data_doc, 'DD.MM.YYYY'), d.partener,
                     coalesce(d.partener_punct_lucru, ''), coalesce(to_char(d.data_livrare, 'DD.MM.YYYY'), ''),
                     coalesce(replace(d.obs_txt, ';', ','), '')) as rand_f
      from doc d where d.data_doc = pdatadoc and d.tip_doc = ptipdoc and d.nr_doc = pnrdoc
    union all
    select 1, p.scv,
           concat_ws(';', 'L', p.scv, coalesce(a.cod_art, ''), coalesce(nullif(trim(a.cod_ean), ''), ''),
                     replace(p.articol, ';', ','), coalesce(p.um, ''), o_edi_cant(p.cant))
      from doc_poz p left join articol a on a.articol = p.articol
     where p.data_doc = pdatadoc and p.tip_doc = ptipdoc and p.nr_doc = pnrdoc) t
  order by t.ord, t.scv
$$;

-- The delivery order in EKOL's layout: fixed '|'-separated records (HDR,
-- one DET per line, TRL with the line count and the total quantity).
create or replace function o_externalizare_aviz_zandor_ekol(pdatadoc date, ptipdoc text, pnrdoc text)
returns table (rand_f text)
language sql stable as $$
  select t.rand_f from (
    select 0 as ord, 0 as scv,
           concat_ws('|', 'HDR', trim(d.tip_doc) || trim(d.nr_doc), to_char(d.data_doc, 'YYYYMMDD'), d.partener,
                     coalesce(d.partener_punct_lucru, ''), coalesce(to_char(d.data_livrare, 'YYYYMMDD'), '')) as rand_f
      from doc d where d.data_doc = pdatadoc and d.tip_doc = ptipdoc and d.nr_doc = pnrdoc
    union all
    select 1, p.scv,
           concat_ws('|', 'DET', p.scv, coalesce(a.cod_art, ''), coalesce(nullif(trim(a.cod_ean), ''), ''),
                     replace(p.articol, '|', '/'), coalesce(p.um, ''), o_edi_cant(p.cant))
      from doc_poz p left join articol a on a.articol = p.articol
     where p.data_doc = pdatadoc and p.tip_doc = ptipdoc and p.nr_doc = pnrdoc
    union all
    select 2, 0, concat_ws('|', 'TRL', count(*), o_edi_cant(sum(p.cant)))
      from doc_poz p
     where p.data_doc = pdatadoc and p.tip_doc = ptipdoc and p.nr_doc = pnrdoc
       and exists (select from doc d where d.data_doc = pdatadoc and d.tip_doc = ptipdoc and d.nr_doc = pnrdoc)) t
  order by t.ord, t.scv
$$;

-- The DSV delivery order (INSDES) of a note or invoice; perr names what is
-- missing instead of raising (the caller refuses with it).
create or replace function o_externalizare_aviz_dsv(pdatadoc date, ptipdoc text, pnrdoc text,
                                                    out aviz_xml_dsv text, out perr text)
language plpgsql stable as $$
declare
  d view_edi_doc;
  v_lines xml;
  v_fara_cod text;
begin
  perr := '';
  select * into d from view_edi_doc where data_doc = pdatadoc and tip_doc = ptipdoc and nr_doc = pnrdoc;
  if d.nr_doc is null then
    perr := format('documentul %s %s din %s nu exista', ptipdoc, pnrdoc, to_char(pdatadoc, 'DD.MM.YYYY'));
    return;
  end if;
  if not exists (select from doc_poz where data_doc = pdatadoc and tip_doc = ptipdoc and nr_doc = pnrdoc) then
    perr := 'documentul nu are linii';
    return;
  end if;
  select string_agg(p.articol, ', ' order by p.scv) into v_fara_cod
    from doc_poz p left join articol a on a.articol = p.articol
   where p.data_doc = pdatadoc and p.tip_doc = ptipdoc and p.nr_doc = pnrdoc and coalesce(trim(a.cod_art), '') = '';
  if v_fara_cod is not null then
    perr := 'articole fara cod: ' || v_fara_cod;
    return;
  end if;
  if coalesce(trim(coalesce(d.adresa_punct_lucru, d.p_adresa)), '') = '' then
    perr := format('partenerul %s nu are adresa de livrare', d.partener);
    return;
  end if;
  select xmlelement(name "Lines", xmlagg(xmlelement(name "Line",
           xmlelement(name "LineNumber", p.scv), xmlelement(name "ItemCode", trim(a.cod_art)),
           xmlelement(name "Description", p.articol), xmlelement(name "Quantity", o_edi_cant(p.cant)),
           xmlelement(name "Unit", coalesce(p.um, ''))) order by p.scv))
    into v_lines
    from doc_poz p join articol a on a.articol = p.articol
   where p.data_doc = pdatadoc and p.tip_doc = ptipdoc and p.nr_doc = pnrdoc;
  aviz_xml_dsv := '<?xml version="1.0" encoding="UTF-8"?>' || xmlelement(name "INSDES",
      xmlelement(name "Header",
        xmlelement(name "OrderId", 'C' || d.doc_id),
        xmlelement(name "DocumentNumber", trim(d.nr_doc)),
        xmlelement(name "DocumentType", d.tip_doc),
        xmlelement(name "DocumentDate", to_char(d.data_doc, 'YYYY-MM-DD')),
        xmlelement(name "DeliveryDate", to_char(coalesce(d.data_livrare, d.data_doc), 'YYYY-MM-DD')),
        xmlelement(name "Warehouse", coalesce(d.magazie_sursa, ''))),
      xmlelement(name "Consignee",
        xmlelement(name "Name", d.partener),
        xmlelement(name "Locality", coalesce(d.localit_punct_lucru, d.p_localit, '')),
        xmlelement(name "Address", coalesce(d.adresa_punct_lucru, d.p_adresa))),
      v_lines)::text;
end $$;

-- A DSV delivery confirmation (DESADV) applied: the note's delivery-order
-- record gets the delivery time the provider confirms; the message is marked
-- processed. A message that cannot be applied keeps data_preluare_in_qir
-- empty and gets the reason in err_msg (nothing raised: the next one follows).
create or replace function o_dsv_preluare_xml_conf_livrare(pdatapreluarefisier text)
returns void
language plpgsql as $$
declare
  m mesaje_externe;
  v_x xml;
  v_nr text;
  v_tip text;
  v_data date;
  v_livrat timestamp;
  v_n integer;
begin
  select * into m from mesaje_externe where data_preluare_fisier = pdatapreluarefisier for update;
  if m.data_preluare_fisier is null or m.data_preluare_in_qir is not null then
    return;
  end if;
  if not coalesce(xml_is_well_formed_document(m.continut_fisier), false) then
    update mesaje_externe set err_msg = 'Fisierul nu este un document XML valid' where data_preluare_fisier = pdatapreluarefisier;
    return;
  end if;
  v_x := xmlparse(document m.continut_fisier);
  v_nr := o_edi_xml_text(v_x, '/DESADV/Header/DocumentNumber');
  v_tip := coalesce(o_edi_xml_text(v_x, '/DESADV/Header/DocumentType'), 'AVZ_C');
  v_data := case when o_edi_xml_text(v_x, '/DESADV/Header/DocumentDate') ~ '^\d{4}-\d{2}-\d{2}$'
                 then o_edi_xml_text(v_x, '/DESADV/Header/DocumentDate')::date end;
  v_livrat := case when o_edi_xml_text(v_x, '/DESADV/Header/DeliveredAt') ~ '^\d{4}-\d{2}-\d{2}[T ]\d{2}:\d{2}(:\d{2})?$'
                   then replace(o_edi_xml_text(v_x, '/DESADV/Header/DeliveredAt'), 'T', ' ')::timestamp end;
  if v_nr is null or v_data is null or v_livrat is null then
    update mesaje_externe set err_msg = 'Confirmarea nu are numarul, data documentului sau momentul livrarii'
     where data_preluare_fisier = pdatapreluarefisier;
    return;
  end if;
  update doc_stoc_extern set data_comanda_livrare = v_livrat
   where data_doc = v_data and tip_doc = v_tip and nr_doc = v_nr and firma_externalizare_stoc = 'DSV';
  get diagnostics v_n = row_count;
  if v_n = 0 then
    update mesaje_externe set err_msg = format('Documentul %s %s din %s nu a fost trimis la DSV', v_tip, v_nr,
                                               to_char(v_data, 'DD.MM.YYYY'))
     where data_preluare_fisier = pdatapreluarefisier;
    return;
  end if;
  update mesaje_externe set data_preluare_in_qir = localtimestamp(0), err_msg = null,
                            info = format('Livrat %s', to_char(v_livrat, 'DD.MM.YYYY HH24:MI'))
   where data_preluare_fisier = pdatapreluarefisier;
end $$;

-- DESADV of a delivery note for the EDINET exchange (written in the Windows code page).
create or replace function o_gen_xml_tecnet_aviz(pdatadoc date, ptipdoc text, pnrdoc text, out ptextxml text)
language sql stable as $$
  select ptextxml from o_gen_xml_docprocess_aviz(pdatadoc, ptipdoc, pnrdoc)
$$;

-- DESADV of a delivery note for ExpertSupp (connector file and upload): UTF-8.
create or replace function o_gen_xml_edi_exp_sup_aviz(pdatadoc date, ptipdoc text, pnrdoc text, out ptextxml text)
language sql stable as $$
  select replace(ptextxml, 'encoding="windows-1250"', 'encoding="UTF-8"')
    from o_gen_xml_docprocess_aviz(pdatadoc, ptipdoc, pnrdoc)
$$;

-- The own companies (fiscal codes separated by commas) whose ExpertSupp
-- connector files of delivery notes go to "DExpertConnectorOUT_AVIZ_KORVELIN".
alter table config_edi_exp_sup add column if not exists firme_lista_aviz text;
