-- The copy of an export invoice (FactCE) under a new date and number, header
-- and lines in one go: a failure leaves nothing behind.
--
-- The new header is a new export invoice of the operator (issued today, due
-- today, the operator's warehouse) that takes from the source its base
-- document, kind, currency (at the rate of the copy's date: refused when
-- there is none), partner and bank, terms, journal column,
-- group, posting accounts and journal, work points; printed on the computer
-- unless the source was not, its listing date is its own date. Its lines are
-- the source's lines (same scv, article, quantity with its sign, prices,
-- lot, guarantee, accounts); the totals follow from them.
--
-- Refusals (QR001): the source is missing or is not an export invoice; an
-- empty date or number ("Data/Numar Factura necompletat"); the new key is
-- taken ("Factura FactCE <nr> din <data> exista deja").
create or replace function o_fact_copiere_factce(pdata_doc date, pnr_doc text, pdata_doc_sursa date,
                                                 pnr_doc_sursa text, pemitent text, pmagazie text)
returns text
language plpgsql as $$
declare
  s doc;
  vnr text := trim(coalesce(pnr_doc, ''));
begin
  if pdata_doc is null or vnr = '' then
    raise exception using errcode = 'QR001', message = 'Data/Numar Factura necompletat';
  end if;
  -- the source first: a copy reads a source nobody is changing
  select * into s from doc x where (x.data_doc, x.tip_doc, x.nr_doc) = (pdata_doc_sursa, 'FactCE', pnr_doc_sursa)
     for share;
  if not found then
    raise exception using errcode = 'QR001',
      message = format('Factura FactCE %s din %s nu exista.', pnr_doc_sursa, to_char(pdata_doc_sursa, 'DD.MM.YYYY'));
  end if;
  -- two copies to one key: the second waits for the first and is refused
  perform pg_advisory_xact_lock(hashtext('doc FactCE ' || vnr), hashtext(pdata_doc::text));
  if exists (select from doc x where (x.data_doc, x.tip_doc, x.nr_doc) = (pdata_doc, 'FactCE', vnr)) then
    raise exception using errcode = 'QR001',
      message = format('Factura FactCE %s din %s exista deja', vnr, to_char(pdata_doc, 'DD.MM.YYYY'));
  end if;
  insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, data_crono, data_scadenta, data_emitere,
                   data_listare, magazie_sursa, da_nu_jurnal_tva, da_nu_dvi,
                   data_doc_baza, tip_doc_baza, nr_doc_baza, tip_doc_fel, da_nu_emis_calculator, moneda, curs,
                   partener, banca, cont_banca, termeni_livrare, conditii_plata, col_jurnal_v, gr_doc,
                   da_nu_contare, conts_doc, conta_doc, conts_doc_tva, conta_doc_tva, jurnal, eu_punct_lucru,
                   partener_punct_lucru)
  values (pdata_doc, 'FactCE', vnr, pemitent, pemitent, localtimestamp, greatest(current_date, pdata_doc),
          current_date,
          case when coalesce(s.da_nu_emis_calculator, false) then null else pdata_doc::timestamp end,
          nullif(trim(coalesce(pmagazie, '')), ''), true, true,
          s.data_doc_baza, s.tip_doc_baza, s.nr_doc_baza, coalesce(s.tip_doc_fel, 'Extern'),
          coalesce(s.da_nu_emis_calculator, false), s.moneda, o_curs_doc(s.moneda, null, pdata_doc),
          s.partener, s.banca, s.cont_banca, s.termeni_livrare, s.conditii_plata, s.col_jurnal_v, s.gr_doc,
          coalesce(s.da_nu_contare, true), s.conts_doc, s.conta_doc, s.conts_doc_tva, s.conta_doc_tva, s.jurnal,
          s.eu_punct_lucru, s.partener_punct_lucru);
  insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, detaliu_articol, pret, cant, um, proc_tva,
                       nr_luni_garantie, data_expirare, pret_mon, lot, adaos, proc_adaos, da_nu_nevoi_firma,
                       conts, conta, conts_venit, conta_venit)
  select pdata_doc, 'FactCE', vnr, p.scv, p.articol, p.detaliu_articol, p.pret, p.cant, p.um, coalesce(p.proc_tva, 0),
         p.nr_luni_garantie, p.data_expirare, p.pret_mon, p.lot, p.adaos, p.proc_adaos, p.da_nu_nevoi_firma,
         p.conts, p.conta, p.conts_venit, p.conta_venit
    from doc_poz p
   where (p.data_doc, p.tip_doc, p.nr_doc) = (s.data_doc, s.tip_doc, s.nr_doc)
   order by p.scv;
  return vnr;
end $$;
