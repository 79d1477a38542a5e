-- The service analysis of repair sheets (see db/production/61_analize_service.sql
-- for where a line keeps its repair data); here because it reads the time of
-- the last e-mail sent for a sheet (doc_email). Read by its caller between
-- two dates (where data_doc between ...), not through the report period.
-- The repair sheets with their lines, clients, couriers and state. The
-- delays count days up to today; a reception AWB older than 3 days on a line
-- not repaired yet is overdue.
create view view_analiza_vrisk as
select d.data_doc, d.nr_doc, extract(year from d.data_doc)::integer as an,
       extract(month from d.data_doc)::integer as luna,
       d.partener, d.partener_punct_lucru, pa.da_nu_persoana_juridica,
       coalesce(pa.adresa, pa.adr_adresa) as adresa_partener, pa.localit, pa.judet_ro as judet,
       coalesce(d.adr_livrare_persoana_contact_telefon, pa.telefon) as telefon,
       d.titular_contract,
       concat_ws(', ', d.adr_livrare_strada, d.adr_livrare_nr_strada, d.adr_livrare_localitate,
                 d.adr_livrare_judet)::varchar as adresa_titular,
       a.grupa_articol, p.scv, p.articol, p.inf_aq as simptom, o.obs as obs_poz,
       p.cod_rezervare_furn as seria, p.data_doc_initial, p.nr_doc_initial, p.detaliu_text as continut_colet,
       d.transport_nr, d.data_livrare, p.awb, p.detaliu_articol as diagnostic, p.activitate as stare,
       p.cine_confirma, d.obs_txt, p.nr_luni_garantie,
       case when p.data_doc_initial is not null
            then ((extract(year from age(d.data_doc, p.data_doc_initial)) * 12
                   + extract(month from age(d.data_doc, p.data_doc_initial))))::integer end as nr_luni_functionare,
       p.data_incep as data_interventie, p.data_sf as data_solutionare, d.data_nir_client as data_acceptare,
       d.gr_doc, d.data_scadenta as data_ridicare, e.data_timp_crt,
       case when d.data_livrare is not null then current_date - d.data_livrare end as zile_de_la_awb_receptie,
       current_date - d.data_doc as zile_de_la_comanda,
       (d.data_livrare is not null and p.data_sf is null and current_date - d.data_livrare > 3) as zile_awb_receptie_depasite,
       (p.data_incep is not null or p.detaliu_articol is not null) as comanda_procesata,
       (d.transport_nr is not null or d.data_livrare is not null) as comanda_receptionata,
       (p.data_sf is not null) as produs_reparat,
       (p.awb is not null or p.data_confirmare is not null) as produs_expediat,
       d.adr_livrare_adresa as obs_livrare, d.data_anulare
  from doc d
  join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc
  left join partener pa on pa.partener = d.partener
  left join articol a on a.articol = p.articol
  left join doc_poz_obs o on (o.data_doc, o.tip_doc, o.nr_doc, o.scv) = (p.data_doc, p.tip_doc, p.nr_doc, p.scv)
  left join lateral (select max(m.data_timp_crt) as data_timp_crt from doc_email m
                      where (m.data_doc, m.tip_doc, m.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc)
                        and m.eroare_transmitere is null) e on true
 where d.tip_doc = 'RepServ';

