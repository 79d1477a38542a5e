-- "Copiere" of a client order: a new order with the given date and number
-- (empty: numbered by the database) carrying the source's header and lines,
-- as a new document (not reserved, not printed, not closed or cancelled:
-- o_gen_copiere_doc). The client's own order number (nr_doc_baza) is copied
-- with the rest, so the copy is not linked to its source as a generated
-- document. Refused when the source is missing, the new key exists or the
-- date lies in a locked period. Returns the new number.
create function o_gen_generare_document_negru(pdata_doc_sursa date, ptip_doc_sursa text, pnr_doc_sursa text,
                                              pdata_doc date, ptip_doc text, pnr_doc text, pemitent text)
returns text
language plpgsql as $$
declare
  s doc;
  vnr text;
begin
  select * into s from doc d
   where (d.data_doc, d.tip_doc, d.nr_doc) = (pdata_doc_sursa, ptip_doc_sursa, pnr_doc_sursa);
  if not found then
    raise exception using errcode = 'QR001',
      message = format('Documentul sursa %s %s din %s nu exista.', ptip_doc_sursa, pnr_doc_sursa,
                       to_char(pdata_doc_sursa, 'DD.MM.YYYY'));
  end if;
  if pdata_doc is null then
    raise exception using errcode = 'QR001', message = 'Completati data noului document';
  end if;
  if o_stoc_perioada_blocata(pdata_doc, ptip_doc) then
    raise exception using errcode = 'QR001', message = 'Data document anterioara perioadei contabile!';
  end if;
  select c.o_nr_doc into vnr
    from o_gen_copiere_doc(pdata_doc, ptip_doc, btrim(coalesce(pnr_doc, '')), pemitent, pemitent, s.eu_punct_lucru,
                           s.magazie_sursa, s.com_int, s.loc, s.data_doc, s.tip_doc, s.nr_doc, s.jurnal) c;
  return vnr;
end $$;
