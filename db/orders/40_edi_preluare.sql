-- Client orders taken in from the EDI exchanges (DocProcess / DocXchange,
-- TecNet, ExpertSupp) and receiving advices (RECADV) of the retailers.
--
-- Message layouts read (EDI XML):
--   ORDERS  <Document-Order>
--             <Order-Header> OrderNumber, OrderDate, ExpectedDeliveryDate,
--                            Remarks (optional)
--             <Order-Parties> Buyer/ILN, DeliveryPoint/ILN (optional)
--             <Order-Lines> Line/Line-Item: LineNumber, EAN, BuyerItemCode,
--                           ItemDescription, OrderedQuantity,
--                           OrderedUnitNetPrice (optional)
--   RECADV  <Document-ReceivingAdvice>
--             <ReceivingAdvice-Header> ReceivingAdviceNumber,
--               ReceivingAdviceDate, BuyerOrderNumber, DespatchNumber
--             <ReceivingAdvice-Parties> Buyer/ILN
--
-- An order message is taken once: the buyer and its order number are kept
-- in edi_cmd_c_preluata with the order made from them. Two sessions taking
-- the same message wait for each other on the message's lock; the second
-- then finds it taken and refuses (one order, one refusal). The same holds
-- for an advice (its key in edi_rec_adv).
--
-- Refusals (QR001), each naming what is wrong; nothing is written:
--   the text is not a well-formed XML document or not of the expected kind;
--   a mandatory element is missing or not a date or a number;
--   the buyer's GLN (or the delivery point's) is unknown;
--   an article of a line is not found by its EAN or the buyer's code;
--   the message was already taken.

create table if not exists edi_cmd_c_preluata (
  partener varchar(100) not null references partener on update cascade,
  nr_cmd_client varchar(100) not null,
  sursa varchar(20) not null,
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  data_preluare timestamp not null default localtimestamp(0),
  emitent varchar(100),
  constraint edi_cmd_c_preluata_pk primary key (partener, nr_cmd_client),
  constraint edi_cmd_c_preluata_doc foreign key (data_doc, tip_doc, nr_doc)
    references doc (data_doc, tip_doc, nr_doc) on update cascade on delete cascade
);

-- The text of the first element at `ppath` of a document, trimmed; null when absent or empty.
create or replace function o_edi_xml_text(px xml, ppath text) returns text
language sql immutable as $$
  select nullif(trim((xpath(ppath || '/text()', px))[1]::text), '')
$$;

create or replace function o_edi_xml_date(px xml, ppath text, pmesaj text) returns date
language plpgsql immutable as $$
declare
  v text := o_edi_xml_text(px, ppath);
begin
  if v is null then
    return null;
  end if;
  if v !~ '^\d{4}-\d{2}-\d{2}$' then
    raise exception using errcode = 'QR001', message = format('%s: data %s nu este de forma AAAA-LL-ZZ', pmesaj, v);
  end if;
  return v::date;
end $$;

create or replace function o_edi_xml_numar(pvaloare text, pmesaj text) returns numeric
language plpgsql immutable as $$
begin
  if pvaloare is null then
    return null;
  end if;
  if pvaloare !~ '^-?\d+(\.\d+)?$' then
    raise exception using errcode = 'QR001', message = format('%s: %s nu este un numar', pmesaj, pvaloare);
  end if;
  return pvaloare::numeric;
end $$;

-- The message parsed; refuses a text that is not a well-formed document
-- whose root is `proot`.
create or replace function o_edi_xml_document(ptext text, proot text, ptip text) returns xml
language plpgsql immutable as $$
declare
  v xml;
begin
  if ptext is null or not xml_is_well_formed_document(ptext) then
    raise exception using errcode = 'QR001', message = format('Mesajul %s nu este un document XML valid', ptip);
  end if;
  v := xmlparse(document ptext);
  if not xpath_exists('/' || proot, v) then
    raise exception using errcode = 'QR001',
      message = format('Mesajul %s nu este de tipul asteptat (lipseste elementul %s)', ptip, proot);
  end if;
  return v;
end $$;

-- The partner of a GLN code (refused when none).
create or replace function o_edi_partener_gln(pgln text, pce text) returns text
language plpgsql stable as $$
declare
  v text;
begin
  if pgln is null then
    raise exception using errcode = 'QR001', message = format('Mesajul nu are codul GLN al %s', pce);
  end if;
  select partener into v from partener where trim(gln) = pgln order by partener limit 1;
  if v is null then
    raise exception using errcode = 'QR001',
      message = format('Partenerul cu GLN %s (%s) nu exista in nomenclatorul de parteneri', pgln, pce);
  end if;
  return v;
end $$;

-- One client order (Cmd_C) from an ORDERS message of source `psursa`.
create or replace function o_edi_cmd_c_din_xml(pemitent text, pcmdc text, psursa text,
                                               out pdatadoc date, out ptipdoc text, out pnrdoc text)
language plpgsql as $$
declare
  v_x xml;
  v_nr text;
  v_data_cmd date;
  v_livrare date;
  v_partener text;
  v_pl text;
  v_gln_pl text;
  v_obs text;
  v_prev edi_cmd_c_preluata;
  v_line xml;
  v_i integer := 0;
  v_ean text;
  v_cod text;
  v_articol articol;
  v_linie record;
  v_cant numeric;
  v_pret numeric;
  v_lines jsonb := '[]';
  v_l jsonb;
begin
  v_x := o_edi_xml_document(pcmdc, 'Document-Order', 'ORDERS');
  v_nr := o_edi_xml_text(v_x, '/Document-Order/Order-Header/OrderNumber');
  if v_nr is null then
    raise exception using errcode = 'QR001', message = 'Mesajul ORDERS nu are numarul comenzii (OrderNumber)';
  end if;
  v_data_cmd := o_edi_xml_date(v_x, '/Document-Order/Order-Header/OrderDate', 'OrderDate');
  v_livrare := o_edi_xml_date(v_x, '/Document-Order/Order-Header/ExpectedDeliveryDate', 'ExpectedDeliveryDate');
  v_obs := o_edi_xml_text(v_x, '/Document-Order/Order-Header/Remarks');
  v_partener := o_edi_partener_gln(o_edi_xml_text(v_x, '/Document-Order/Order-Parties/Buyer/ILN'), 'cumparatorului');
  v_gln_pl := o_edi_xml_text(v_x, '/Document-Order/Order-Parties/DeliveryPoint/ILN');
  if v_gln_pl is not null then
    select partener_punct_lucru into v_pl from partener_punct_lucru
     where partener = v_partener and trim(gln_pl) = v_gln_pl order by partener_punct_lucru limit 1;
    if v_pl is null and v_gln_pl is distinct from (select trim(gln) from partener where partener = v_partener) then
      raise exception using errcode = 'QR001',
        message = format('Punctul de livrare cu GLN %s nu exista la partenerul %s', v_gln_pl, v_partener);
    end if;
  end if;

  -- the lines, every one checked before anything is written
  for v_line in select unnest(xpath('/Document-Order/Order-Lines/Line/Line-Item', v_x)) loop
    v_i := v_i + 1;
    v_ean := o_edi_xml_text(v_line, '/Line-Item/EAN');
    v_cod := o_edi_xml_text(v_line, '/Line-Item/BuyerItemCode');
    v_cant := o_edi_xml_numar(o_edi_xml_text(v_line, '/Line-Item/OrderedQuantity'), format('Linia %s, cantitatea', v_i));
    v_pret := o_edi_xml_numar(o_edi_xml_text(v_line, '/Line-Item/OrderedUnitNetPrice'), format('Linia %s, pretul', v_i));
    if v_cant is null or v_cant <= 0 then
      raise exception using errcode = 'QR001', message = format('Linia %s nu are o cantitate comandata pozitiva', v_i);
    end if;
    v_articol := null;
    if v_ean is not null then
      select a.* into v_articol from articol a
       where trim(a.cod_ean) = v_ean or trim(a.cod_bare) = v_ean
          or exists (select from articol_cod_ean e where e.articol = a.articol and e.cod_ean = v_ean)
       order by a.articol limit 1;
    end if;
    if v_articol.articol is null and v_cod is not null then
      select a.* into v_articol from partener_articol pa join articol a on a.articol = pa.articol
       where pa.partener = v_partener and trim(pa.cod_art_la_client) = v_cod
       order by a.articol limit 1;
    end if;
    if v_articol.articol is null then
      raise exception using errcode = 'QR001',
        message = format('Linia %s: articolul cu EAN %s / cod client %s nu exista in nomenclator',
                         v_i, coalesce(v_ean, '-'), coalesce(v_cod, '-'));
    end if;
    if v_pret is null then
      select pa.pret_la_client into v_pret from partener_articol pa
       where pa.partener = v_partener and pa.articol = v_articol.articol and pa.moneda = 'Lei';
    end if;
    select * into v_linie from o_articol_linie_implicit(v_articol.articol);
    v_lines := v_lines || jsonb_build_object('articol', v_articol.articol, 'um', v_linie.um, 'cant', v_cant,
                                             'pret', coalesce(v_pret, v_articol.pret_vanz_lei, 0),
                                             'proc_tva', v_linie.proc_tva,
                                             'detaliu', o_edi_xml_text(v_line, '/Line-Item/ItemDescription'));
  end loop;
  if v_i = 0 then
    raise exception using errcode = 'QR001', message = format('Comanda %s nu are linii', v_nr);
  end if;

  -- one intake per message: a second session waits here, then finds it taken
  perform pg_advisory_xact_lock(hashtextextended('edi_cmd_c:' || v_partener || ':' || v_nr, 0));
  select * into v_prev from edi_cmd_c_preluata where partener = v_partener and nr_cmd_client = v_nr;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Comanda %s a clientului %s a fost deja preluata in comanda %s din %s',
                       v_nr, v_partener, v_prev.nr_doc, to_char(v_prev.data_doc, 'DD.MM.YYYY'));
  end if;

  -- in lei (the lines' prices), with the partner's defaults as the order editor's pick gives them
  insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, partener_punct_lucru, moneda, curs,
                   data_emitere, data_livrare, purchase_order_no, obs_txt, data_scadenta, banca, cont_banca,
                   comisionar, conts_doc, conta_doc)
  select current_date, 'Cmd_C', null, pemitent, v_partener, v_pl, 'Lei', 1,
         coalesce(v_data_cmd, current_date), v_livrare, v_nr,
         left(coalesce(v_obs, format('Comanda %s preluata prin %s', v_nr, psursa)), 200),
         h.data_scadenta, h.banca, h.cont_banca, h.comisionar, h.conts_doc, h.conta_doc
    from o_partener_antet_implicit(v_partener, 'Cmd_C', current_date, 'Lei', true) h
  returning data_doc, tip_doc, nr_doc into pdatadoc, ptipdoc, pnrdoc;
  for v_l in select * from jsonb_array_elements(v_lines) loop
    insert into doc_poz (data_doc, tip_doc, nr_doc, articol, detaliu_articol, um, cant, pret, proc_tva,
                         purchase_order_no_poz)
    values (pdatadoc, ptipdoc, pnrdoc, v_l->>'articol', left(v_l->>'detaliu', 100), v_l->>'um',
            (v_l->>'cant')::numeric, (v_l->>'pret')::numeric, (v_l->>'proc_tva')::numeric, v_nr);
  end loop;
  insert into edi_cmd_c_preluata (partener, nr_cmd_client, sursa, data_doc, tip_doc, nr_doc, emitent)
  values (v_partener, v_nr, psursa, pdatadoc, ptipdoc, pnrdoc, pemitent);
end $$;

create or replace function o_doc_process_preluare_xml_cmd_c(pemitent text, pcmdc text,
                                                            out pdatadoc date, out ptipdoc text, out pnrdoc text)
language sql as $$
  select * from o_edi_cmd_c_din_xml(pemitent, pcmdc, 'DocProcess')
$$;

create or replace function o_preluare_xml_cmd_c_edi_tecnet(pemitent text, pcmdc text,
                                                           out pdatadoc date, out ptipdoc text, out pnrdoc text)
language sql as $$
  select * from o_edi_cmd_c_din_xml(pemitent, pcmdc, 'TecNet')
$$;

-- ExpertSupp hands the same EDI order document.
create or replace function o_exp_sup_preluare_cmd_c(pemitent text, pcmdc text,
                                                    out pdatadoc date, out ptipdoc text, out pnrdoc text)
language sql as $$
  select * from o_edi_cmd_c_din_xml(pemitent, pcmdc, 'ExpertSupp')
$$;

-- A client's receiving advice recorded in edi_rec_adv with the order (ours,
-- found by the client's order number) and the delivery note it names.
create or replace function o_doc_process_preluare_xml_rec_adv(pemitent text, precadvxml text, pnumefisier text,
                                                              out pdatanirclient date, out pnrnirclient text)
language plpgsql as $$
declare
  v_x xml;
  v_client text;
  v_data date;
  v_nr text;
  v_cmd text;
  v_avz text;
  v_cmd_doc record;
  v_avz_doc record;
begin
  v_x := o_edi_xml_document(precadvxml, 'Document-ReceivingAdvice', 'RECADV');
  v_nr := o_edi_xml_text(v_x, '/Document-ReceivingAdvice/ReceivingAdvice-Header/ReceivingAdviceNumber');
  v_data := o_edi_xml_date(v_x, '/Document-ReceivingAdvice/ReceivingAdvice-Header/ReceivingAdviceDate',
                           'ReceivingAdviceDate');
  if v_nr is null or v_data is null then
    raise exception using errcode = 'QR001',
      message = 'Mesajul RECADV nu are numarul sau data receptiei (ReceivingAdviceNumber, ReceivingAdviceDate)';
  end if;
  v_client := o_edi_partener_gln(o_edi_xml_text(v_x, '/Document-ReceivingAdvice/ReceivingAdvice-Parties/Buyer/ILN'),
                                 'cumparatorului');
  v_cmd := o_edi_xml_text(v_x, '/Document-ReceivingAdvice/ReceivingAdvice-Header/BuyerOrderNumber');
  v_avz := o_edi_xml_text(v_x, '/Document-ReceivingAdvice/ReceivingAdvice-Header/DespatchNumber');
  select d.data_doc, d.nr_doc into v_cmd_doc from doc d
   where d.tip_doc = 'Cmd_C' and d.partener = v_client and d.purchase_order_no = v_cmd
   order by d.data_doc desc, d.nr_doc desc limit 1;
  select d.data_doc, d.nr_doc into v_avz_doc from doc d
   where d.tip_doc = 'AVZ_C' and d.partener = v_client and trim(d.nr_doc) = v_avz
   order by d.data_doc desc limit 1;

  perform pg_advisory_xact_lock(hashtextextended('edi_rec_adv:' || v_client || ':' || v_data || ':' || v_nr, 0));
  if exists (select from edi_rec_adv where client = v_client and data_nir_client = v_data and nr_nir_client = v_nr) then
    raise exception using errcode = 'QR001',
      message = format('NIR-ul client %s din %s al clientului %s a fost deja preluat',
                       v_nr, to_char(v_data, 'DD.MM.YYYY'), v_client);
  end if;
  insert into edi_rec_adv (data_nir_client, nr_nir_client, client, data_cmd_c, nr_cmd_c, data_avz_c, nr_avz_c,
                           firma_edi, nume_fisier)
  values (v_data, v_nr, v_client, v_cmd_doc.data_doc, coalesce(v_cmd_doc.nr_doc, v_cmd),
          v_avz_doc.data_doc, coalesce(v_avz_doc.nr_doc, v_avz), 'DocProcess', pnumefisier);
  pdatanirclient := v_data;
  pnrnirclient := v_nr;
end $$;
