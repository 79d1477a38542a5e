-- The lei counterpart of an export invoice: the internal invoice (FactCI, in
-- lei) through which the export invoice is accounted and leaves stock. Its
-- base document is the export invoice; its lines are the export invoice's,
-- priced in lei at the export invoice's own rate (o_gen_fact_pret), each
-- line remembering the line it came from.
--
-- Refusals (QR001): the source is not an export invoice; a document based on
-- it already exists ("Aceasta Factura are deja Corespondenta in Lei !"); an
-- empty number.
create or replace function o_cl_gen_factci_din_factce(pdata_doc date, ptip_doc text, pnr_doc text, pemitent text,
                                                      poperator text, pdata_doc_sursa date, ptip_doc_sursa text,
                                                      pnr_doc_sursa text, ptip_doc_fel text, ppartener text)
returns text
language plpgsql as $$
declare
  s doc;
  f doc;
begin
  s := o_doc_antet(pdata_doc_sursa, ptip_doc_sursa, pnr_doc_sursa, true);
  if s.tip_doc <> 'FactCE' then
    raise exception using errcode = 'QR001', message = 'Documentul sursa nu este o factura externa (FactCE)',
      detail = format('tip_doc %s nr_doc %s', s.tip_doc, s.nr_doc);
  end if;
  if exists (select from doc d where d.data_doc_baza = s.data_doc and d.tip_doc_baza = s.tip_doc
                                 and d.nr_doc_baza = s.nr_doc) then
    raise exception using errcode = 'QR001', message = 'Aceasta Factura are deja Corespondenta in Lei !';
  end if;
  if coalesce(trim(pnr_doc), '') = '' then
    raise exception using errcode = 'QR001', message = 'Numar Factura Lei Necompletat';
  end if;
  insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, partener_punct_lucru, moneda, curs,
                   tip_doc_fel, eu_punct_lucru, magazie_sursa, data_scadenta, data_emitere, com_int, loc,
                   banca_eu, cont_banca_eu, banca, cont_banca, data_doc_baza, tip_doc_baza, nr_doc_baza)
  values (pdata_doc, ptip_doc, trim(pnr_doc), pemitent, poperator, ppartener, s.partener_punct_lucru, 'Lei', 1,
          ptip_doc_fel, s.eu_punct_lucru, s.magazie_sursa,
          -- never due before its own date
          case when s.data_scadenta < pdata_doc then pdata_doc else s.data_scadenta end, s.data_emitere, s.com_int,
          s.loc,
          s.banca_eu, s.cont_banca_eu, s.banca, s.cont_banca, s.data_doc, s.tip_doc, s.nr_doc);
  f := o_gen_fact_antet(pdata_doc, ptip_doc, trim(pnr_doc));
  perform o_gen_fact_surse_goale();
  insert into tmp_gen_fact_surse
  select p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.cant, 1 from doc_poz p
   where p.data_doc = s.data_doc and p.tip_doc = s.tip_doc and p.nr_doc = s.nr_doc;
  perform o_gen_fact_scrie_pozitii(f, false);
  insert into doc_creare (data_doc, tip_doc, nr_doc, data_doc_sursa, tip_doc_sursa, nr_doc_sursa)
  values (f.data_doc, f.tip_doc, f.nr_doc, s.data_doc, s.tip_doc, s.nr_doc)
  on conflict do nothing;
  return f.nr_doc;
end $$;
