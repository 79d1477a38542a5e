-- What follows an accepted lot offer, and the red/black receipt pair made
-- from an open offer. Each reads the offer of the calling session
-- (tmp_ofertafifo, o_stoc_scad_oferta_stoc) and runs in the caller's
-- transaction.

-- The offer's document; refused when no offer is prepared on the session.
-- Whether a reserving document (a client order, a needs document) took out
-- of stock more than its reservation receipts received: what a new
-- reservation receipt would bring in.
create or replace function o_rezervare_de_receptionat(pdata_doc date, ptip_doc text, pnr_doc text) returns boolean
language sql stable as $$
  select exists (
      select from doc_poz p
        join lateral (select sum(x.cant) as cant from doc_poz_stoc x
                       where (x.data_doc_e, x.tip_doc_e, x.nr_doc_e, x.scv_e) = (p.data_doc, p.tip_doc, p.nr_doc, p.scv)) l
          on true
        left join lateral (select sum(q.cant) as cant from doc_poz q join doc h using (data_doc, tip_doc, nr_doc)
                            where h.tip_doc = 'NIR' and (h.data_doc_baza, h.tip_doc_baza, h.nr_doc_baza)
                                                       = (p.data_doc, p.tip_doc, p.nr_doc)
                              and (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial, q.scv_initial)
                                  = (p.data_doc, p.tip_doc, p.nr_doc, p.scv)) r on true
       where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
         and coalesce(l.cant, 0) > coalesce(r.cant, 0))
$$;

create or replace function o_oferta_document() returns record
language plpgsql as $$
declare
  k record;
begin
  if to_regclass('pg_temp.tmp_ofertafifo') is null then
    raise exception using errcode = 'QR001', message = 'Oferta de stoc nu este pregatita';
  end if;
  select distinct o.data_doc, o.tip_doc, o.nr_doc into k from pg_temp.tmp_ofertafifo o limit 1;
  return k;
end $$;

-- Generates the reservation receipt of a step and operates it: what the
-- source (a client order, a materials need) took from stock and no earlier
-- receipt of it received, into its reservation warehouse (o_gen_generare_nir
-- values it at those takes). Returns the receipt's number, or null when the
-- step took nothing new. The source is locked first.
create or replace function o_rezervare_nir_pas(pdata_nir date, pnr_nir text, pmagazie text, pemitent text,
                                               poperator text, pdata_doc date, ptip_doc text, pnr_doc text)
returns text
language plpgsql as $$
declare
  d doc;
  vnr text;
begin
  select * into d from doc x where (x.data_doc, x.tip_doc, x.nr_doc) = (pdata_doc, ptip_doc, pnr_doc) for update;
  if not found then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s %s din %s nu exista.', ptip_doc, pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'));
  end if;
  if coalesce(btrim(pmagazie), '') = '' then
    raise exception using errcode = 'QR001',
      message = 'Magazia de rezervare (destinatie) necompletata: nu se rezerva stocul';
  end if;
  if not o_rezervare_de_receptionat(pdata_doc, ptip_doc, pnr_doc) then
    return null;
  end if;
  perform o_gen_generare_nir(pdata_nir, 'NIR', coalesce(pnr_nir, ''), pmagazie, pemitent, poperator,
                             pdata_doc, ptip_doc, pnr_doc);
  -- (the receipt just made: the source's only one not operated yet)
  select n.nr_doc into vnr from doc n
   where n.tip_doc = 'NIR' and n.data_doc = pdata_nir
     and (n.data_doc_baza, n.tip_doc_baza, n.nr_doc_baza) = (pdata_doc, ptip_doc, pnr_doc) and n.data_stoc is null
   order by n.nr_doc desc limit 1;
  perform o_stoc_scad(pdata_nir, 'NIR', vnr);
  return vnr;
end $$;

-- After the offer discharged a client order: what it took goes into the
-- order's reservation warehouse by a new receipt, operated (the order's
-- reservation completed). Returns the receipt's number (null: nothing new).
-- Refused for a document that is not an order and for an order without a
-- reservation warehouse, so that the discharge (same transaction) does not
-- stand without its receipt.
create or replace function o_rezervare_upd_nir() returns text
language plpgsql as $$
declare
  k record;
  d doc;
begin
  k := o_oferta_document();
  if k.nr_doc is null then
    return null;
  end if;
  select * into d from doc x where (x.data_doc, x.tip_doc, x.nr_doc) = (k.data_doc, k.tip_doc, k.nr_doc) for update;
  if d.tip_doc is distinct from 'Cmd_C' then
    raise exception using errcode = 'QR001', message = 'Rezervarea se actualizeaza doar pentru comenzi client';
  end if;
  -- (what moved to an order of the unreserved products is not reserved here)
  perform o_cmdc_rezervare_mutata(d.data_doc, d.tip_doc, d.nr_doc);
  return o_rezervare_nir_pas(d.data_doc, '', d.magazie_dest, coalesce(nullif(qir_emitent(), ''), d.emitent),
                             coalesce(d.operator, nullif(qir_emitent(), ''), d.emitent), d.data_doc, d.tip_doc,
                             d.nr_doc);
end $$;

-- After the offer discharged a materials need: the reservation receipt of
-- the given date and number (a number already used is refused), operated.
create or replace function o_rezervare_nir_nou(pdata_doc date, ptip_doc text, pnr_doc text, pmagazie text,
                                               pemitent text, poperator text, pdata_doc_sursa date,
                                               ptip_doc_sursa text, pnr_doc_sursa text)
returns text
language plpgsql as $$
declare
  vnr text;
begin
  if ptip_doc is distinct from 'NIR' then
    raise exception using errcode = 'QR001', message = 'Receptia de rezervare este un NIR';
  end if;
  vnr := o_rezervare_nir_pas(pdata_doc, pnr_doc, pmagazie, pemitent, poperator, pdata_doc_sursa, ptip_doc_sursa,
                             pnr_doc_sursa);
  if vnr is null then
    raise exception using errcode = 'QR001', message = 'Nu exista cantitati de receptionat, nu se genereaza NIR';
  end if;
  return vnr;
end $$;

-- "NIR Rosu Negru": the offer's lots whose lot code, expiry or detail the
-- operator changed in the offer are entered again under what he
-- typed. A red receipt takes the proposed quantity out of each such lot (a
-- line bound to the lot, at the lot's own price) and a black receipt enters
-- the same quantity at the same price as a new lot with the typed data: the
-- quantity and the value of the stock stay what they were. Both are dated
-- the offer's document's date, in the lot's warehouse, and operated. One pair
-- per warehouse. The pair only re-labels lots of one warehouse: it is not
-- made from the offer's document (no base document, no creation link, so it
-- holds nothing of it); its remark names the offer. The offer's document is
-- locked first: two operators get one pair and a refusal (the lots were
-- entered again by the first). The offer must then be opened again (its
-- lots changed): until then its Ok is refused.
create or replace function o_gen_generare_nir_rosu_negru_din_oferta_stoc()
returns table (mesaj text)
language plpgsql as $$
declare
  k record;
  m record;
  vrosu text;
  vnegru text;
  vmesaje text[] := '{}';
  vobs text;
begin
  k := o_oferta_document();
  if k.nr_doc is null then
    return query select 'Oferta nu are pozitii: nu s-a generat NIR rosu-negru'::text;
    return;
  end if;
  perform 1 from doc x where (x.data_doc, x.tip_doc, x.nr_doc) = (k.data_doc, k.tip_doc, k.nr_doc) for update;
  vobs := format('NIR rosu-negru din oferta %s %s din %s', k.tip_doc, k.nr_doc, to_char(k.data_doc, 'DD.MM.YYYY'));
  create temp table if not exists tmp_nir_rosu_negru (
    magazie varchar(5), articol varchar(300), um varchar(5), cant numeric, pret numeric, proc_tva numeric,
    data_doc_i date, tip_doc_i varchar(7), nr_doc_i varchar(15), scv_i integer,
    lot text, data_expirare date, detaliu_articol varchar(100), ord integer
  ) on commit drop;
  delete from tmp_nir_rosu_negru;
  insert into tmp_nir_rosu_negru
  select o.magazie_sursa, l.articol, l.um, o.cant_propusa, coalesce(own.pret_lot, l.pret), l.proc_tva,
         o.data_doc_i, o.tip_doc_i, o.nr_doc_i, o.scv_i, o.lot, o.data_expirare, o.detaliu_articol,
         row_number() over (partition by o.magazie_sursa order by o.scv, o.scv_sortare)
    from pg_temp.tmp_ofertafifo o
    join doc_poz l on (l.data_doc, l.tip_doc, l.nr_doc, l.scv) = (o.data_doc_i, o.tip_doc_i, o.nr_doc_i, o.scv_i)
    left join doc_poz_stoc own on (own.data_doc_e, own.tip_doc_e, own.nr_doc_e, own.scv_e)
                                  = (l.data_doc, l.tip_doc, l.nr_doc, l.scv)
                              and (own.data_doc_i, own.tip_doc_i, own.nr_doc_i, own.scv_i)
                                  = (l.data_doc, l.tip_doc, l.nr_doc, l.scv)
   where coalesce(o.cant_propusa, 0) > 0 and o.magazie_sursa is not null
     and (o.lot is distinct from l.lot or o.data_expirare is distinct from l.data_expirare
          or o.detaliu_articol is distinct from l.detaliu_articol);
  if not exists (select from tmp_nir_rosu_negru) then
    return query select 'Nu exista loturi modificate in oferta: nu s-a generat NIR rosu-negru'::text;
    return;
  end if;
  for m in select distinct t.magazie from tmp_nir_rosu_negru t order by 1 loop
    -- the red receipt: each lot gives back what it held
    insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, moneda, curs, obs_txt)
    values (k.data_doc, 'NIR', '', qir_emitent(), qir_emitent(), m.magazie, 'Lei', 1, vobs)
    returning nr_doc into vrosu;
    insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, lot, data_expirare,
                         detaliu_articol, data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial)
    select k.data_doc, 'NIR', vrosu, t.ord, t.articol, t.um, -t.cant, t.pret, t.proc_tva, l.lot, l.data_expirare,
           l.detaliu_articol, t.data_doc_i, t.tip_doc_i, t.nr_doc_i, t.scv_i
      from tmp_nir_rosu_negru t
      join doc_poz l on (l.data_doc, l.tip_doc, l.nr_doc, l.scv) = (t.data_doc_i, t.tip_doc_i, t.nr_doc_i, t.scv_i)
     where t.magazie = m.magazie order by t.ord;
    perform o_stoc_scad(k.data_doc, 'NIR', vrosu);
    -- the black receipt: the same quantities at the same prices, under the typed lot data
    insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, moneda, curs, obs_txt)
    values (k.data_doc, 'NIR', '', qir_emitent(), qir_emitent(), m.magazie, 'Lei', 1, vobs)
    returning nr_doc into vnegru;
    insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, lot, data_expirare,
                         detaliu_articol)
    select k.data_doc, 'NIR', vnegru, t.ord, t.articol, t.um, t.cant, t.pret, t.proc_tva, t.lot, t.data_expirare,
           t.detaliu_articol
      from tmp_nir_rosu_negru t where t.magazie = m.magazie order by t.ord;
    perform o_stoc_scad(k.data_doc, 'NIR', vnegru);
    vmesaje := vmesaje || format('S-a generat NIR rosu %s si NIR negru %s in magazia %s', vrosu, vnegru, m.magazie);
  end loop;
  -- the offer read before the pair proposes the old lots: it discharges
  -- nothing until it is prepared again (o_stoc_scad_oferta)
  perform set_config('qir.oferta_rosu_negru', vobs, false);
  return query select array_to_string(vmesaje, '; ') || '. Redeschideti oferta de stoc.';
end $$;
