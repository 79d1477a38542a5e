-- What the couriers with a web service of their own (UrgentCurier,
-- NemoExpres, Memex) need besides the consignment-note tables: the text
-- that describes a document's articles, and the log of the Memex messages.

-- The articles of a document in line order, each once, by its short name
-- (its code when it has none), joined with ", ": the content description of
-- a parcel. Empty for a document without lines.
create or replace function o_awb_articole_concatenat(pdatadoc date, ptipdoc text, pnrdoc text, out varticol text)
language sql stable as $$
  select coalesce(string_agg(x.den, ', ' order by x.prima), '')
    from (select coalesce(nullif(trim(a.den_scurta), ''), p.articol) as den, min(p.scv) as prima
            from doc_poz p left join articol a on a.articol = p.articol
           where p.data_doc = pdatadoc and p.tip_doc = ptipdoc and p.nr_doc = pnrdoc and p.articol is not null
           group by 1) x
$$;

-- Every message exchanged with Memex ("Request" before it goes, "Response"
-- when one arrives), the account's password masked by the client.
create table log_soap_memex (
  id bigint generated always as identity primary key,
  data_log timestamp not null default localtimestamp(0),
  actiune text not null constraint log_soap_memex_actiune check (actiune in ('Request', 'Response')),
  xml text
);

-- The lines of a document offered to the older Fan Courier windows, in the
-- session's temporary table temp_awb (recreated on every call): the lines
-- without a note (o_awb_pozitii_fara_awb), with the document's value, partner, work point and
-- delegate; the telephone of the work point, else the partner's; the
-- county of the document's delivery county code; the delivery locality and
-- address when the document has a delivery address, else the work point's,
-- else the partner's. A repair sheet's lines carry whether they are
-- billable and the invoice they went into; nothing is selected.
create or replace function o_awb_temp_awb(pdata_doc date, ptip_doc text, pnr_doc text)
returns integer language plpgsql as $$
declare
  n integer;
begin
  drop table if exists temp_awb;
  create temp table temp_awb (
    data_doc date, tip_doc varchar(7), nr_doc varchar(15), val_mon numeric(20,4), scv integer, articol varchar(300),
    detaliu_articol varchar(300), um varchar(5), cant numeric(20,6), pret numeric(20,6), awb text, firma_curier text,
    partener varchar(100), partener_punct_lucru varchar(100), delegat_nume varchar(50), telefon varchar(50),
    email_adr varchar(50), judet varchar(15), localit varchar(100), adresa varchar(300), facturabil boolean,
    data_fact date, nr_fact varchar(15), selectat boolean,
    primary key (data_doc, tip_doc, nr_doc, scv));
  insert into temp_awb
  select l.data_doc, l.tip_doc, l.nr_doc, d.val_mon, l.scv, l.articol, l.detaliu_articol, l.um, l.cant, l.pret,
         l.awb, l.firma_curier, d.partener, d.partener_punct_lucru, d.delegat_nume,
         coalesce(nullif(pl.telefon_pl, ''), pa.telefon), pa.email_adr,
         (select j.judet from judet j where j.cod_judet = d.adr_livrare_cod_iso_judet order by j.cod_judet, j.judet limit 1),
         case when coalesce(d.adr_livrare_cod_iso_judet, '') <> '' or coalesce(d.adr_livrare_localitate, '') <> ''
                   or coalesce(d.adr_livrare_adresa, '') <> '' then d.adr_livrare_localitate
              when pl.partener is not null then coalesce(pl.adr_pl_localitate, pl.localit_punct_lucru)
              else coalesce(pa.adr_localitate, pa.localit) end,
         case when coalesce(d.adr_livrare_cod_iso_judet, '') <> '' or coalesce(d.adr_livrare_localitate, '') <> ''
                   or coalesce(d.adr_livrare_adresa, '') <> '' then d.adr_livrare_adresa
              when pl.partener is not null then coalesce(pl.adr_pl_adresa, pl.adresa_punct_lucru)
              else coalesce(pa.adr_adresa, pa.adresa) end,
         l.facturabil, l.data_fact, l.nr_fact, false
    from o_awb_pozitii_fara_awb(pdata_doc, ptip_doc, pnr_doc) l
    join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = (l.data_doc, l.tip_doc, l.nr_doc)
    left join partener pa on pa.partener = d.partener
    left join partener_punct_lucru pl on pl.partener = d.partener and pl.partener_punct_lucru = d.partener_punct_lucru
   order by l.scv;
  get diagnostics n = row_count;
  return n;
end $$;

-- What the selected lines of temp_awb weigh (whole kilograms, rounded up),
-- their short names each followed by a blank, what they cost in stock
-- (rounded to 2 decimals) and what the invoices of selected repair-sheet
-- lines ask (each invoice once).
create or replace function o_awb_temp_awb_valori(out greutate numeric, out continut text, out cost numeric,
                                                 out ramburs_facturi numeric, out linii integer)
language plpgsql as $$
begin
  select coalesce(ceil(sum(t.cant * coalesce(a.greutate_bruta, 0))), 0),
         coalesce(string_agg(coalesce(a.den_scurta, '') || ' ', '' order by t.scv), ''), count(*)::integer
    into greutate, continut, linii
    from temp_awb t left join articol a on a.articol = t.articol
   where t.selectat;
  select round(coalesce(sum(s.cant * coalesce(o_stoc_lot_pret(s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i), 0)), 0), 2) into cost
    from temp_awb t
    join doc_poz_stoc s on (s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e) = (t.data_doc, t.tip_doc, t.nr_doc, t.scv)
   where t.selectat;
  select coalesce(sum(doc.val_mon), 0) into ramburs_facturi
    from doc where tip_doc in ('FactCI', 'FactCE') and data_anulare is null
     and (data_doc, nr_doc) in (select data_fact, nr_fact from temp_awb where selectat and tip_doc = 'RepServ');
end $$;

-- Records a note issued from the older window and marks the selected lines
-- of temp_awb with it, in one statement's transaction.
create or replace function o_awb_inregistreaza_temp_awb(pawb text, pfirma_curier text, pdata_doc date, ptip_doc text,
                                                        pnr_doc text, ptip_awb text, ploc_emitere text, ptarif text)
returns bigint language plpgsql as $$
declare
  vid bigint;
begin
  vid := o_awb_inregistreaza(pawb, pfirma_curier, pdata_doc, ptip_doc, pnr_doc, 'trimitere', ptip_awb, ploc_emitere,
                             ptarif, '', false);
  update doc_poz set awb = pawb, firma_curier = pfirma_curier
   where (data_doc, tip_doc, nr_doc, scv) in (select data_doc, tip_doc, nr_doc, scv from temp_awb where selectat);
  return vid;
end $$;
