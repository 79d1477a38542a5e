-- Delivery orders (ComLiv) made from a client order's reservations
-- ("GenerezComLivDinRez", through o_gen_generare_doc_din_doc_baza).
--
-- Lock order as every generation from an order (10_comanda_client.sql): the
-- order's header (FOR UPDATE) before what is left of it is read, then the
-- documents made from it.

-- The delivery order (the key given; an empty number takes the numbering
-- rule's) of what the order has reserved and neither delivered nor put on a
-- valid delivery order yet, line by line (each pointing at its order
-- line), from the order's reservation warehouse (magazie_dest, else its
-- source warehouse), the order as its base document. Refused: the order not
-- valid (o_cmdc_verifica), the key taken, nothing reserved left (so the same
-- reservations are never ordered twice). Returns the number.
create function o_cmdc_comliv_din_rezervari(pdata_cmd date, ptip_cmd text, pnr_cmd text, pdata_doc date,
                                            pnr_doc text, pemitent text)
returns text
language plpgsql as $$
declare
  o doc;
  vnr text;
begin
  perform 1 from doc where data_doc = pdata_cmd and tip_doc = ptip_cmd and nr_doc = pnr_cmd for update;
  o := o_cmdc_verifica(pdata_cmd, ptip_cmd, pnr_cmd);
  if nullif(pnr_doc, '') is not null
     and exists (select from doc d where d.data_doc = pdata_doc and d.tip_doc = 'ComLiv' and d.nr_doc = pnr_doc) then
    raise exception using errcode = 'QR001',
      message = format('Documentul ComLiv %s din %s exista deja!', pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'));
  end if;
  -- (what a line holds reserved and no note of the order asks: o_cmdc_rezervat_liber)
  create temp table tmp_cmdc_comliv on commit drop as
  select x.scv, x.cant from (
    select r.scv, o_cmdc_rezervat_liber(r.data_doc, r.tip_doc, r.nr_doc, r.scv, o.magazie_dest) - coalesce(l.cant, 0)
             as cant
      from view_cmdc_poz_rest r
      left join lateral (select sum(x.cant) as cant from doc_poz x
                           join doc d on d.data_doc = x.data_doc and d.tip_doc = x.tip_doc and d.nr_doc = x.nr_doc
                          where x.tip_doc = 'ComLiv' and d.data_anulare is null and x.data_doc_initial = r.data_doc
                            and x.tip_doc_initial = r.tip_doc and x.nr_doc_initial = r.nr_doc
                            and x.scv_initial = r.scv) l on true
     where r.data_doc = pdata_cmd and r.tip_doc = ptip_cmd and r.nr_doc = pnr_cmd) x
   where x.cant > 0;
  if not exists (select from tmp_cmdc_comliv) then
    raise exception using errcode = 'QR001', message = 'Nu exista cantitati rezervate de livrat!';
  end if;
  insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, partener_punct_lucru, moneda, curs,
                   magazie_sursa, eu_punct_lucru, com_int, loc, data_emitere, data_livrare, comisionar, ruta, transport,
                   mod_livrare_marfa, loc_destinatie, obs_txt, adr_livrare_cod_iso_tara, adr_livrare_cod_iso_judet,
                   adr_livrare_localitate, adr_livrare_strada, adr_livrare_nr_strada, adr_livrare_adresa,
                   adr_livrare_cod_postal, adr_livrare_persoana_contact, adr_livrare_persoana_contact_telefon)
  values (pdata_doc, 'ComLiv', coalesce(pnr_doc, ''), pemitent, pemitent, o.partener, o.partener_punct_lucru, o.moneda,
          o.curs, coalesce(o.magazie_dest, o.magazie_sursa), o.eu_punct_lucru, o.com_int, o.loc, pdata_doc, pdata_doc,
          o.comisionar, o.ruta, o.transport, o.mod_livrare_marfa, o.loc_destinatie, o.obs_txt,
          o.adr_livrare_cod_iso_tara, o.adr_livrare_cod_iso_judet, o.adr_livrare_localitate, o.adr_livrare_strada,
          o.adr_livrare_nr_strada, o.adr_livrare_adresa, o.adr_livrare_cod_postal, o.adr_livrare_persoana_contact,
          o.adr_livrare_persoana_contact_telefon)
  returning nr_doc into vnr;
  perform o_gen_link(pdata_doc, 'ComLiv', vnr, pdata_cmd, ptip_cmd, pnr_cmd);
  insert into doc_poz (data_doc, tip_doc, nr_doc, data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial,
                       articol, detaliu_articol, um, lot, nr_um_ambalare, cant, pret, proc_tva, proc_discont_emitent,
                       pret_vanz_lei_initial, com_int, loc, locatie_livrare)
  select pdata_doc, 'ComLiv', vnr, p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.articol, p.detaliu_articol, p.um, p.lot,
         p.nr_um_ambalare, t.cant, p.pret, p.proc_tva, p.proc_discont_emitent, p.pret_vanz_lei_initial,
         coalesce(p.com_int, o.com_int), coalesce(p.loc, o.loc), p.locatie_livrare
    from tmp_cmdc_comliv t
    join doc_poz p on p.data_doc = pdata_cmd and p.tip_doc = ptip_cmd and p.nr_doc = pnr_cmd and p.scv = t.scv
   order by p.scv;
  drop table tmp_cmdc_comliv;
  return vnr;
end $$;

-- The retail customer delivered through the logistics partner ("Emitere
-- FactCI - DSV", "Emitere AVZ_C - DSV"): one document of the kind, dated
-- today, per delivery location of what remains to deliver of the order (the
-- customer's stores), the order as its base. Refused when nothing remains.
-- pnrdoc: the numbers made, in location order.
create function o_cmdc_genereaza_pe_locatii(pemitent text, pdata_cmd date, ptip_cmd text, pnr_cmd text, ptip text)
returns text
language plpgsql as $$
declare
  o doc;
  vloc text;
  vnumere text[] := '{}';
begin
  perform 1 from doc where data_doc = pdata_cmd and tip_doc = ptip_cmd and nr_doc = pnr_cmd for update;
  o := o_cmdc_verifica(pdata_cmd, ptip_cmd, pnr_cmd);
  for vloc in
    select distinct coalesce(r.locatie_livrare, '') from view_cmdc_poz_rest r
     where r.data_doc = pdata_cmd and r.tip_doc = ptip_cmd and r.nr_doc = pnr_cmd and r.cant_rest > 0
     order by 1
  loop
    vnumere := vnumere || o_cmdc_genereaza(pemitent, pdata_cmd, ptip_cmd, pnr_cmd, ptip, current_date, o.moneda,
                                           'cursBNR', true, nullif(vloc, ''), false, false);
  end loop;
  if cardinality(vnumere) = 0 then
    raise exception using errcode = 'QR001', message = 'Nu exista cantitati ramase de livrat!';
  end if;
  return array_to_string(vnumere, ', ');
end $$;

create function o_gen_generare_cmdc_factci_belvarin(pemitent text, pdatadocsursa date, ptipdocsursa text,
                                                    pnrdocsursa text, out pnrdoc text)
language sql as $$
  select o_cmdc_genereaza_pe_locatii(pemitent, pdatadocsursa, ptipdocsursa, pnrdocsursa, 'FactCI')
$$;

create function o_gen_generare_cmdc_avzc_belvarin(pemitent text, pdatadocsursa date, ptipdocsursa text,
                                                  pnrdocsursa text, out pnrdoc text)
language sql as $$
  select o_cmdc_genereaza_pe_locatii(pemitent, pdatadocsursa, ptipdocsursa, pnrdocsursa, 'AVZ_C')
$$;
