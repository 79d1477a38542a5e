-- Consignment notes (AWB) of client invoices, delivery notes and repair
-- sheets, issued by the couriers, their parcels and labels, the couriers'
-- code lists, the delivery address of a document and the courier passwords.

-- The courier passwords of firma_servicii_web are kept encrypted with the
-- deployment's key (armoured text in user_pass); a dump does not reveal them.
create or replace function o_firma_servicii_web_seteaza_parola(pid bigint, pparola text, pcheie text)
returns void language plpgsql as $$
begin
  update firma_servicii_web set user_pass = o_secret_cripteaza(pparola, pcheie) where id = pid;
  if not found then
    raise exception using errcode = 'QR001', message = format('Cont serviciu web inexistent: %s', pid);
  end if;
end $$;

-- The password of an account in clear: the one reader of every outside
-- service's password (couriers, TecNet, ExpertSupp, DSV).
create or replace function o_firma_servicii_web_parola(pid bigint, pcheie text)
returns text language sql stable as $$
  select o_secret_decripteaza((select user_pass from firma_servicii_web where id = pid),
                              pcheie, 'Parola contului de serviciu web nu poate fi citita cu cheia configurata!')
$$;

-- One row per consignment note of a document. `stare` says where the note
-- stands: "emis", or the courier's refusal of a delete ("stergere refuzata
-- de curier: ..."), when the note stays with us but is gone at the courier
-- or the other way round.
create table awb (
  id bigint generated always as identity primary key,
  awb text not null default '',
  firma_curier text not null,
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  data_awb date not null default current_date,
  tip_flux_awb text not null default 'trimitere'
    constraint awb_tip_flux check (tip_flux_awb in ('trimitere', 'aducere')),
  tip_awb text,
  loc_emitere_awb text,
  tarif text,
  stare text not null default 'emis'
);
create index awb_doc on awb (data_doc, tip_doc, nr_doc);
create index awb_nr on awb (awb, firma_curier);

create table awb_colete (
  awb text not null,
  firma_curier text not null,
  nr_colet text not null,
  primary key (awb, firma_curier, nr_colet)
);

-- Labels as the courier returned them (PDF), kept for reprinting.
create table awb_eticheta (
  awb text not null,
  firma_curier text not null,
  nr_colet text not null default '',
  format_pagina text not null default 'A4',
  pdf bytea not null,
  data_eticheta timestamp not null default localtimestamp(0),
  primary key (awb, firma_curier, nr_colet, format_pagina)
);

create table tip_awb (
  firma_curier text not null,
  tip_awb text not null,
  den_tip_awb text,
  primary key (firma_curier, tip_awb)
);
insert into tip_awb (firma_curier, tip_awb, den_tip_awb)
values ('DPD', 'D', 'Colet standard'), ('DPD', 'D-COD-B2C', 'Colet cu ramburs la persoana fizica');

create table fc_tip_serviciu (tip_serviciu varchar(255) primary key);
insert into fc_tip_serviciu values ('Standard'), ('Cont Colector');
create table fc_tip_plata (tip_plata varchar(255) primary key);
insert into fc_tip_plata values ('Expeditor'), ('Destinatar');
create table fc_observatii (observatie varchar(255) primary key);

-- The delivery address of a document: its own delivery address when one
-- is filled, else its partner's work point when it names one, else the
-- partner's (adresa_dedusa says which).
create or replace view view_doc_adr_livrare as
select d.data_doc, d.tip_doc, d.nr_doc, d.partener, coalesce(d.partener_punct_lucru, '') as partener_punct_lucru,
       d.val_mon,
       d.adr_livrare_judet as livrare_judet, d.adr_livrare_localitate as livrare_localitate,
       d.adr_livrare_strada as livrare_strada, d.adr_livrare_nr_strada as livrare_nr_strada,
       d.adr_livrare_adresa as livrare_adresa, d.adr_livrare_cod_iso_judet as livrare_cod_iso_judet,
       d.adr_livrare_persoana_contact as livrare_persoana_contact,
       d.adr_livrare_persoana_contact_telefon as livrare_persoana_contact_telefon,
       d.adr_livrare_cod_postal as livrare_cod_postal,
       coalesce(p.adr_judet, p.judet_ro) as partener_judet, coalesce(p.adr_localitate, p.localit) as partener_localitate,
       coalesce(p.adr_strada, p.strada) as partener_strada, coalesce(p.adr_nr_strada, p.nr_strada) as partener_nr_strada,
       coalesce(p.adr_adresa, p.adresa) as partener_adresa, p.telefon as partener_telefon,
       p.email_adr as partener_email_adr, p.cod_postal_adresa as partener_cod_postal,
       p.telefon as partener_contacte_telefoane,
       pl.adr_pl_judet as pl_judet, coalesce(pl.adr_pl_localitate, pl.localit_punct_lucru) as pl_localitate,
       coalesce(pl.adr_pl_strada, pl.strada_pl) as pl_strada, coalesce(pl.adr_pl_nr_strada, pl.nr_strada_pl) as pl_nr_strada,
       coalesce(pl.adr_pl_adresa, pl.adresa_punct_lucru) as pl_adresa, pl.email_adr_pl as pl_email_adr,
       pl.cod_postal_adresa_pl as pl_cod_postal, pl.telefon_pl as pl_telefon,
       p.mod_livrare_marfa_default,
       case when coalesce(d.adr_livrare_localitate, '') <> '' or coalesce(d.adr_livrare_adresa, '') <> '' then 'livrare'
            when pl.partener is not null then 'partenerPL'
            when p.partener is not null then 'partener'
       end as adresa_dedusa
  from doc d
  left join partener p on p.partener = d.partener
  left join partener_punct_lucru pl on pl.partener = d.partener and pl.partener_punct_lucru = d.partener_punct_lucru;

-- The lines of a document that have no consignment note yet, in line order:
-- the shared source of the courier windows' selections. A repair-sheet line
-- tells whether it is billable (a component to invoice; null on other
-- documents) and the invoice it is invoiced in (o_service_factura_linie:
-- issued from the line or holding a line taken from it).
create or replace function o_awb_pozitii_fara_awb(pdata_doc date, ptip_doc text, pnr_doc text)
returns table (data_doc date, tip_doc text, nr_doc text, scv integer, articol text, detaliu_articol text,
               um text, cant numeric, pret numeric, proc_tva numeric, awb text, firma_curier text,
               facturabil boolean, data_fact date, nr_fact text)
language sql stable as $$
  select p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.articol, p.detaliu_articol, p.um, p.cant, p.pret, p.proc_tva,
         p.awb, p.firma_curier,
         case when p.tip_doc = 'RepServ' then exists (select from doc_poz_component c
                                                      where (c.data_doc, c.tip_doc, c.nr_doc, c.scv) = (p.data_doc, p.tip_doc, p.nr_doc, p.scv)
                                                        and c.da_nu_facturare) end,
         f.data_doc, f.nr_doc
    from doc_poz p
    left join lateral (select x.data_doc, x.nr_doc from o_service_factura_linie(p.data_doc, p.tip_doc, p.nr_doc, p.scv) x
                        where p.tip_doc = 'RepServ') f on true
   where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc) and coalesce(p.awb, '') = ''
   order by p.scv
$$;

-- The lines of a document offered for one shipment, in the session's
-- temporary table temp_awb_select_pozdoc (recreated on every call): the
-- lines without a note (o_awb_pozitii_fara_awb); repair-sheet lines
-- unselected, the others selected.
create or replace function o_awb_selectie_pozitii(pdata_doc date, ptip_doc text, pnr_doc text)
returns integer language plpgsql as $$
declare
  n integer;
begin
  drop table if exists temp_awb_select_pozdoc;
  create temp table temp_awb_select_pozdoc (
    data_doc date, tip_doc varchar(7), nr_doc varchar(15), scv integer, articol varchar(300),
    detaliu_articol varchar(300), um varchar(5), cant numeric(20,6), pret numeric(20,6), proc_tva numeric(10,4),
    facturabil boolean, data_fact date, nr_fact varchar(15), selectat boolean,
    primary key (data_doc, tip_doc, nr_doc, scv));
  insert into temp_awb_select_pozdoc
  select l.data_doc, l.tip_doc, l.nr_doc, l.scv, l.articol, l.detaliu_articol, l.um, l.cant, l.pret, l.proc_tva,
         coalesce(l.facturabil, false), l.data_fact, coalesce(l.nr_fact, ''), l.tip_doc <> 'RepServ'
    from o_awb_pozitii_fara_awb(pdata_doc, ptip_doc, pnr_doc) l
   order by l.scv;
  get diagnostics n = row_count;
  return n;
end $$;

-- What the selected lines weigh and cost, for the courier windows (the
-- session's selection, made by o_awb_selectie_pozitii).
create or replace function o_awb_valori_selectie(out greutate numeric, out ramburs numeric, out continut text,
                                                 out linii integer, out facturabile integer)
language plpgsql as $$
begin
  select ceil(sum(t.cant * coalesce(a.greutate_bruta, 0))),
         -- each line's value and VAT rounded to the cent as the invoice rounds them
         coalesce(sum(o_doc_poz_val(t.cant, t.pret) + o_doc_poz_val_tva(t.cant, t.pret, t.proc_tva)), 0),
         string_agg(a.den_scurta, ',' order by t.scv),
         count(*)::integer,
         (count(*) filter (where t.tip_doc = 'RepServ' and t.facturabil))::integer
    into greutate, ramburs, continut, linii, facturabile
    from temp_awb_select_pozdoc t left join articol a on a.articol = t.articol
   where t.selectat;
end $$;

-- What the selected lines cost in stock (the declared value of a Fan
-- Courier note): the quantities they took from their lots at the price of
-- the receipt line of each lot (a returned lot at its own price), rounded to
-- 2 decimals; 0 for lines that took nothing from stock.
create or replace function o_awb_cost_selectie()
returns numeric language plpgsql stable as $$
begin
  return (select round(coalesce(sum(s.cant * coalesce(s.pret_lot, i.pret, 0)), 0), 2)
            from temp_awb_select_pozdoc t
            join doc_poz_stoc s on (s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e) = (t.data_doc, t.tip_doc, t.nr_doc, t.scv)
            left join doc_poz i on (i.data_doc, i.tip_doc, i.nr_doc, i.scv) = (s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i)
           where t.selectat);
end $$;

-- Records an issued note and marks the selected lines with it, in one
-- statement's transaction.
create or replace function o_awb_inregistreaza(pawb text, pfirma_curier text, pdata_doc date, ptip_doc text,
                                               pnr_doc text, ptip_flux text, ptip_awb text, ploc_emitere text,
                                               ptarif text, pcolete text, pmarcheaza_pozitii boolean)
returns bigint language plpgsql as $$
declare
  vid bigint;
begin
  if coalesce(pawb, '') = '' and ptip_flux = 'trimitere' then
    raise exception using errcode = 'QR001', message = 'Curierul nu a dat numarul AWB, nu se inregistreaza';
  end if;
  insert into awb (awb, firma_curier, data_doc, tip_doc, nr_doc, tip_flux_awb, tip_awb, loc_emitere_awb, tarif)
  values (coalesce(pawb, ''), pfirma_curier, pdata_doc, ptip_doc, pnr_doc, ptip_flux, ptip_awb, ploc_emitere, ptarif)
  returning id into vid;
  insert into awb_colete (awb, firma_curier, nr_colet)
  select distinct pawb, pfirma_curier, c from unnest(string_to_array(coalesce(pcolete, ''), ',')) c where c <> '';
  if pmarcheaza_pozitii then
    update doc_poz set awb = pawb, firma_curier = pfirma_curier
     where (data_doc, tip_doc, nr_doc, scv) in (select data_doc, tip_doc, nr_doc, scv from temp_awb_select_pozdoc
                                                 where selectat);
  end if;
  return vid;
end $$;

-- Forgets a note the courier deleted: its lines become free again, its
-- parcels and labels go.
create or replace function o_awb_sterge(pawb text, pfirma_curier text)
returns void language sql as $$
  update doc_poz set awb = null, firma_curier = null where firma_curier = pfirma_curier and awb = pawb;
  delete from awb_colete where firma_curier = pfirma_curier and awb = pawb;
  delete from awb_eticheta where firma_curier = pfirma_curier and awb = pawb;
  delete from awb where firma_curier = pfirma_curier and awb = pawb;
$$;

-- The request of a Fan Courier note (API version 2) as JSON; the two
-- amounts (cash on delivery, declared value) with 2 decimals.
create or replace function o_awb_fan_v2_genereaza(
  pclientid text, pservice text, pbank text, pbankaccount text, pparcel integer, penvelopes integer,
  pweight float8, pcod float8, pdeclaredvalue float8, ppayment text, prefund text, preturnpayment text,
  pobservation text, pcontent text, plength float8, pheight float8, pwidth float8, pcostcenter text,
  poptions text, pname text, pcontactperson text, pphone text, pemail text, pcounty text, plocality text,
  pstreet text, pstreetno text, pzipcode text, out pjson text)
language sql immutable as $$
  select json_build_object(
    'clientId', pclientid,
    'shipments', json_build_array(json_build_object(
      'info', json_build_object(
        'service', pservice, 'bank', pbank, 'bankAccount', pbankaccount, 'packages',
        json_build_object('parcel', pparcel, 'envelope', penvelopes),
        'weight', pweight, 'cod', round(pcod::numeric, 2), 'declaredValue', round(pdeclaredvalue::numeric, 2),
        'payment', ppayment,
        'refund', nullif(prefund, ''), 'returnPayment', preturnpayment, 'observation', pobservation,
        'content', pcontent, 'dimensions', json_build_object('length', plength, 'height', pheight, 'width', pwidth),
        'costCenter', pcostcenter,
        'options', coalesce(array_to_json(string_to_array(nullif(poptions, ''), ',')), '[]'::json)),
      'recipient', json_build_object(
        'name', pname, 'contactPerson', pcontactperson, 'phone', pphone, 'email', pemail,
        'address', json_build_object('county', pcounty, 'locality', plocality, 'street', pstreet,
                                     'streetNo', pstreetno, 'zipCode', pzipcode)))))::text
$$;
