-- Operating a whole document in stock, cancelling it, and the lot offer.
-- Refusals are raised with the operator's text as the message (db/ERRORS.md).
-- The functions that write the stock state (doc_poz_stoc, doc.data_stoc,
-- doc.da_nu_scazut_total_stoc) set qir.stoc_operare = 'da' for their own
-- work (transaction-local, emptied again before they return; an error rolls
-- it back with everything else): the one door through the stock guard of
-- 50_stoc_garda.sql.

-- The transfer voucher a document (not an entry) issued to move its goods
-- into another warehouse (o_generare_bt_nir_din_factci), not cancelled; a
-- row of nulls when there is none. A reserving document's transfers are not
-- such: they send what it no longer holds reserved back to its source
-- (o_cmdc_rezervare_elibereaza), and it reserves again. (plpgsql: its plan
-- kept for the session, as every discharge asks it)
create function o_doc_transfer_emis(pdata_doc date, ptip_doc text, pnr_doc text) returns doc
language plpgsql stable as $$
declare
  b doc;
begin
  select * into b from doc t
   where (t.data_doc_baza, t.tip_doc_baza, t.nr_doc_baza) = (pdata_doc, ptip_doc, pnr_doc)
     and t.tip_doc = 'BT' and t.data_anulare is null
     and not exists (select from tip_doc k where k.tip_doc = ptip_doc and k.stoc_intrare)
     and not o_stoc_tip_rezervare(ptip_doc)
   order by t.data_doc, t.nr_doc limit 1;
  return b;
end $$;

-- What one line took out of stock, in lei: each take at its lot's value
-- (the entry line's price; a lot made by a return at the price fixed on its
-- own link, pret_lot), a return's negative takes counted back.
create function o_doc_poz_val_luata(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer) returns numeric
language sql stable as $$
  select coalesce(sum(x.cant * coalesce(x.pret_lot, own.pret_lot, i.pret, 0)), 0)
    from doc_poz_stoc x
    join doc_poz i on (i.data_doc, i.tip_doc, i.nr_doc, i.scv) = (x.data_doc_i, x.tip_doc_i, x.nr_doc_i, x.scv_i)
    left join doc_poz_stoc own on (own.data_doc_e, own.tip_doc_e, own.nr_doc_e, own.scv_e) = (i.data_doc, i.tip_doc, i.nr_doc, i.scv)
                              and (own.data_doc_i, own.tip_doc_i, own.nr_doc_i, own.scv_i) = (i.data_doc, i.tip_doc, i.nr_doc, i.scv)
   where (x.data_doc_e, x.tip_doc_e, x.nr_doc_e, x.scv_e) = (pdata_doc, ptip_doc, pnr_doc, pscv)
$$;

-- The period lock that applies to a document: the accounting close of
-- "Contabilitate" (data_co: closed up to and including that day) for every
-- kind, and the client-document lock of "Clienti" (data_blocare: documents
-- dated before it) for the client kinds.
-- (plpgsql: its plan kept for the session; an SQL function with subqueries
-- is not inlined and would be planned again at every call)
create function o_stoc_perioada_blocata(pdata_doc date, ptip_doc text) returns boolean
language plpgsql stable as $$
begin
  return exists (select from aplicatie a where a.aplicatie = 'Contabilitate' and pdata_doc <= a.data_co)
      or exists (select from aplicatie a join tip_doc t on t.tip_doc = ptip_doc and t.clasa = 'Client'
                  where a.aplicatie = 'Clienti' and pdata_doc < a.data_blocare);
end $$;

-- Plans. The statements of the stock functions find their rows by key
-- (document, line, article, lot), whatever the values: they run on generic
-- plans (plan_cache_mode), planned once per session, not once per call.
--
-- Lock order. Every writer of stock takes its locks in one order: the
-- document's header, then its lines, then the lots (entry lines), the lots
-- article by article (in article order) and by key within an article. The
-- discharge, the offer's discharge and the cancellation lock the header
-- (FOR UPDATE) first. A direct write of a line, which holds its line before
-- any trigger runs, never waits for a header another session holds that way:
-- the stock guard (50_stoc_garda.sql) refuses it at once ("reincercati"),
-- so a line edit and a discharge of one document never deadlock.

-- A lot the document may take from, as the lock below lists it: its key, its
-- article, and the first entry date FIFO orders it by.
create type o_stoc_lot_blocat as (articol varchar, data_doc date, tip_doc varchar, nr_doc varchar, scv integer,
                                  data_doc_initial date);

-- Locks the lots (the lots of o_stoc_loturi: the document's warehouse set,
-- for every article of its stock lines) in the lock order and returns them
-- in that order.
--
-- The lots are found by a plain index scan of doc_poz_articol (no bitmap
-- scan): it returns the article's lines in key order, and it marks in the
-- index the dead lines it meets (those of refused discharges), so that the
-- next lookup passes them without reading the table. A bitmap scan reads
-- every dead line of the article again at every call until vacuum.
create function o_stoc_loturi_blocate(pdata_doc date, ptip_doc text, pnr_doc text)
returns setof o_stoc_lot_blocat
language plpgsql set jit = off set plan_cache_mode = force_generic_plan set enable_bitmapscan = off as $$
declare
  vmag varchar[];
  vsursa varchar;
  vtipuri varchar[] := array(select t.tip_doc from tip_doc t where t.stoc_intrare);
  vrez record;
begin
  -- a reserved lot is none of the document's unless it is of its reservation
  select * into vrez from o_stoc_rezervare_a(pdata_doc, ptip_doc, pnr_doc);
  -- (the warehouse read first: o_stoc_magazii given a variable is inlined,
  -- given a subquery it is planned again at every call)
  select d.magazie_sursa into vsursa from doc d
   where d.data_doc = pdata_doc and d.tip_doc = ptip_doc and d.nr_doc = pnr_doc;
  select array_agg(m) into vmag from o_stoc_magazii(vsursa) m;
  -- (every row is fetched, so every lot is locked)
  return query
  -- the articles of the document's stock lines (the lines o_stoc_cerere
  -- lists, whatever their remainder: no take is summed here)
  with art as (
    select distinct p.articol from doc_poz p
      left join articol a on a.articol = p.articol
     where p.data_doc = pdata_doc and p.tip_doc = ptip_doc and p.nr_doc = pnr_doc
       and coalesce(a.da_nu_stocabil, true) and p.cant is not null
       and (p.cant < 0 or not (select t.stoc_intrare from tip_doc t where t.tip_doc = ptip_doc))
     order by 1
  )
  -- article by article (in article order), the lots by key: every session
  -- takes the locks in the same order. Balances are read after the locks.
  -- Article-first as o_stoc_loturi: the article's lines (doc_poz_articol),
  -- each with its own header looked up by key.
  select l.*
    from art a
    cross join lateral (
      select p.articol, p.data_doc, p.tip_doc, p.nr_doc, p.scv, coalesce(p.data_doc_initial, p.data_doc)
        from doc_poz p
        cross join lateral (
          select from doc d
           where d.data_doc = p.data_doc and d.tip_doc = p.tip_doc and d.nr_doc = p.nr_doc
             and d.data_stoc is not null and d.magazie_sursa = any (vmag)
             and o_stoc_lot_liber(p.tip_doc, d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza,
                                  vrez.data_doc, vrez.tip_doc, vrez.nr_doc)
           limit 1) d
       where p.articol = a.articol and p.tip_doc = any (vtipuri) and p.cant > 0
         and coalesce((select x.da_nu_stocabil from articol x where x.articol = a.articol), true)
       order by p.data_doc, p.tip_doc, p.nr_doc, p.scv
       for no key update of p) l
  union all
  select l.*
    from art a
    cross join lateral (
      select p.articol, p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.data_doc
        from doc_poz_stoc r
        join doc_poz p on p.data_doc = r.data_doc_e and p.tip_doc = r.tip_doc_e and p.nr_doc = r.nr_doc_e
                      and p.scv = r.scv_e
        join doc d on d.data_doc = p.data_doc and d.tip_doc = p.tip_doc and d.nr_doc = p.nr_doc
       where r.data_doc_e = r.data_doc_i and r.tip_doc_e = r.tip_doc_i and r.nr_doc_e = r.nr_doc_i
         and r.scv_e = r.scv_i and p.articol = a.articol and d.magazie_sursa = any (vmag)
       order by p.data_doc, p.tip_doc, p.nr_doc, p.scv
       for no key update of p) l;
end $$;

-- Locks the lots the document may take from, so that two sessions taking
-- from the same lots queue behind each other instead of both reading the
-- same balance. FOR NO KEY UPDATE leaves the foreign-key checks of other
-- links free and still excludes a second taker. A caller that locked them
-- already in this transaction and writes no line before the discharge (the
-- delivery note: its chosen lots first, then the discharge) marks it in
-- qir.stoc_loturi_blocate: the next call for that document passes once.
create function o_stoc_blocheaza_loturi(pdata_doc date, ptip_doc text, pnr_doc text) returns void
language plpgsql as $$
begin
  if current_setting('qir.stoc_loturi_blocate', true) = concat_ws('|', pdata_doc, ptip_doc, pnr_doc) then
    perform set_config('qir.stoc_loturi_blocate', '', true);
    return;
  end if;
  perform from o_stoc_loturi_blocate(pdata_doc, ptip_doc, pnr_doc);
end $$;

-- After writing links: every lot the document touched must still have a
-- balance >= 0 (checked under the lot's lock, so a session that read an old
-- balance is caught here).
-- Both statements go link by link, by key: a generic plan guessing a
-- document of average size would merge-join the links with every line of
-- doc_poz in key order instead (milliseconds for a one-line document).
create function o_stoc_verifica_loturi(pdata_doc date, ptip_doc text, pnr_doc text) returns void
language plpgsql set jit = off set plan_cache_mode = force_generic_plan
  set enable_mergejoin = off set enable_hashjoin = off as $$
declare
  r record;
begin
  perform 1 from doc_poz_stoc s
    join doc_poz p on p.data_doc = s.data_doc_i and p.tip_doc = s.tip_doc_i and p.nr_doc = s.nr_doc_i and p.scv = s.scv_i
   where s.data_doc_e = pdata_doc and s.tip_doc_e = ptip_doc and s.nr_doc_e = pnr_doc
   order by p.articol, p.data_doc, p.tip_doc, p.nr_doc, p.scv
   for no key update of p;
  -- the balance of each lot as o_stoc_lot_sold, written out in the query (no
  -- call per lot): what the lot line entered, when it is an entry line, less
  -- all its takes; each looked up by the lot's key
  select s.scv_e, p.articol into r
    from doc_poz_stoc s
    join doc_poz p on p.data_doc = s.data_doc_e and p.tip_doc = s.tip_doc_e and p.nr_doc = s.nr_doc_e and p.scv = s.scv_e
   where s.data_doc_e = pdata_doc and s.tip_doc_e = ptip_doc and s.nr_doc_e = pnr_doc
     and coalesce((select l.cant from doc_poz l join doc d using (data_doc, tip_doc, nr_doc)
                      join tip_doc t on t.tip_doc = d.tip_doc
                      left join articol a on a.articol = l.articol
                     where l.data_doc = s.data_doc_i and l.tip_doc = s.tip_doc_i and l.nr_doc = s.nr_doc_i
                       and l.scv = s.scv_i and t.stoc_intrare and d.data_stoc is not null and l.cant > 0
                       and coalesce(a.da_nu_stocabil, true)), 0)
         - coalesce((select sum(x.cant) from doc_poz_stoc x
                      where x.data_doc_i = s.data_doc_i and x.tip_doc_i = s.tip_doc_i
                        and x.nr_doc_i = s.nr_doc_i and x.scv_i = s.scv_i), 0) < 0
   order by s.scv_e limit 1;
  if found then
    raise exception using errcode = 'QR001', message = format('Stoc insuficient la pozitia %s (%s)', r.scv_e, r.articol);
  end if;
end $$;

-- Writes one take, adding to an existing link of the same line and lot.
create function o_stoc_leaga(pdata_doc_e date, ptip_doc_e text, pnr_doc_e text, pscv_e integer,
                             pdata_doc_i date, ptip_doc_i text, pnr_doc_i text, pscv_i integer, pcant numeric)
returns void language sql as $$
  insert into doc_poz_stoc as s (data_doc_e, tip_doc_e, nr_doc_e, scv_e, data_doc_i, tip_doc_i, nr_doc_i, scv_i, cant)
  values (pdata_doc_e, ptip_doc_e, pnr_doc_e, pscv_e, pdata_doc_i, ptip_doc_i, pnr_doc_i, pscv_i, pcant)
  on conflict on constraint doc_poz_stoc_pk do update set cant = s.cant + excluded.cant
$$;

-- Stamps the header from the links: data_stoc now, da_nu_scazut_total_stoc
-- true when no stock line has a remainder left. A client order's state
-- follows what it holds in its reservation warehouse
-- (o_cmdc_rezervare_stampila, db/orders).
create function o_stoc_stampila(pdata_doc date, ptip_doc text, pnr_doc text) returns boolean
language plpgsql as $$
declare
  vtotal boolean;
begin
  if ptip_doc = 'Cmd_C' then
    perform o_cmdc_rezervare_stampila(pdata_doc, ptip_doc, pnr_doc);
    return coalesce((select d.da_nu_scazut_total_stoc from doc d
                      where (d.data_doc, d.tip_doc, d.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)), false);
  end if;
  vtotal := not exists (select from o_stoc_cerere(pdata_doc, ptip_doc, pnr_doc) c where c.cant <> 0);
  update doc set data_stoc = localtimestamp, da_nu_scazut_total_stoc = vtotal
   where data_doc = pdata_doc and tip_doc = ptip_doc and nr_doc = pnr_doc;
  return vtotal;
end $$;

-- The first line of a document (not a voucher) asking stock for goods that
-- a voucher (BC) of its source already consumed: a valid, operated voucher
-- made from or linked to the document's source (its base document, a
-- document it was created from, the document its lines were taken from:
-- o_doc_detinatori), or the voucher of the
-- metered-device reading the document invoices, holding a line of the same
-- article. The invoice of a repair sheet or of a reading bills what that
-- voucher took out; discharging its lines would take the goods a second
-- time. No row when there is none.
-- The other way round, for a voucher: its first line asking stock for goods
-- that another valid document issued from the voucher's source (its base
-- document, a document it was created from: o_doc_detinatori), an exit such
-- as the source's invoice, already took out of stock (its line of the same
-- article holds takes); that document is answered. A metered-device
-- reading's voucher asks the reading's invoice the same way.
-- (plpgsql: the readings' table is created by an area loaded after this file)
create function o_stoc_consumat_de_bon_sursa(pdata_doc date, ptip_doc text, pnr_doc text)
returns table (scv integer, articol varchar, data_doc date, tip_doc varchar, nr_doc varchar)
language plpgsql stable as $$
#variable_conflict use_column
begin
  if ptip_doc = 'BC' then
    -- a voucher made from nothing (most of them) pays two key look-ups
    if not exists (select from doc d where (d.data_doc, d.tip_doc, d.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
                                       and d.nr_doc_baza is not null)
       and not exists (select from doc_creare c where (c.data_doc, c.tip_doc, c.nr_doc) = (pdata_doc, ptip_doc, pnr_doc))
       and not exists (select from obiect_urm_chelt_contor r
                        where (r.data_doc_bc, r.tip_doc_bc, r.nr_doc_bc) = (pdata_doc, ptip_doc, pnr_doc)) then
      return;
    end if;
    return query
    with iesire as (
      select h.data_doc, h.tip_doc, h.nr_doc
        from (select d.data_doc_baza as data_doc, d.tip_doc_baza as tip_doc, d.nr_doc_baza as nr_doc from doc d
               where (d.data_doc, d.tip_doc, d.nr_doc) = (pdata_doc, ptip_doc, pnr_doc) and d.nr_doc_baza is not null
              union
              select c.data_doc_sursa, c.tip_doc_sursa, c.nr_doc_sursa from doc_creare c
               where (c.data_doc, c.tip_doc, c.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)) s
        cross join lateral o_doc_detinatori(s.data_doc, s.tip_doc, s.nr_doc) h
        join tip_doc t on t.tip_doc = h.tip_doc
       where h.tip_doc <> 'BC' and t.stoc_iesire and h.operat and h.rol in ('generare', 'asociere', 'pozitie')
      union
      -- the invoice of the reading the voucher was made from
      select f.data_doc, f.tip_doc, f.nr_doc
        from obiect_urm_chelt_contor r
        join doc f on (f.data_doc, f.tip_doc, f.nr_doc) = (r.data_doc_factci, r.tip_doc_factci, r.nr_doc_factci)
       where (r.data_doc_bc, r.tip_doc_bc, r.nr_doc_bc) = (pdata_doc, ptip_doc, pnr_doc) and f.data_anulare is null
    )
    select c.scv, c.articol, b.data_doc, b.tip_doc, b.nr_doc
      from o_stoc_cerere(pdata_doc, ptip_doc, pnr_doc) c
      -- a correlated look-up (not a semi-join the planner may turn into a
      -- hash over every line) walks the exit's own lines by its key
      join iesire b on coalesce((select true from doc_poz q
                                  join doc_poz_stoc k on (k.data_doc_e, k.tip_doc_e, k.nr_doc_e, k.scv_e)
                                                         = (q.data_doc, q.tip_doc, q.nr_doc, q.scv)
                                 where (q.data_doc, q.tip_doc, q.nr_doc) = (b.data_doc, b.tip_doc, b.nr_doc)
                                   and q.articol = c.articol and q.cant > 0 and k.cant > 0
                                 limit 1), false)
     where c.cant_linie > 0
     order by c.scv, b.data_doc, b.tip_doc, b.nr_doc
     limit 1;
    return;
  end if;
  -- an exit made from nothing (most of them) pays four key look-ups
  if not exists (select from doc d where (d.data_doc, d.tip_doc, d.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
                                     and d.nr_doc_baza is not null)
     and not exists (select from doc_creare c where (c.data_doc, c.tip_doc, c.nr_doc) = (pdata_doc, ptip_doc, pnr_doc))
     and not exists (select from doc_poz p where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
                                             and p.nr_doc_initial is not null and p.cant > 0)
     and not exists (select from obiect_urm_chelt_contor r
                      where (r.data_doc_factci, r.tip_doc_factci, r.nr_doc_factci) = (pdata_doc, ptip_doc, pnr_doc)) then
    return;
  end if;
  return query
  with bon as (
    select h.data_doc, h.tip_doc, h.nr_doc
      from (select d.data_doc_baza as data_doc, d.tip_doc_baza as tip_doc, d.nr_doc_baza as nr_doc from doc d
             where (d.data_doc, d.tip_doc, d.nr_doc) = (pdata_doc, ptip_doc, pnr_doc) and d.nr_doc_baza is not null
            union
            select c.data_doc_sursa, c.tip_doc_sursa, c.nr_doc_sursa from doc_creare c
             where (c.data_doc, c.tip_doc, c.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
            union
            select p.data_doc_initial, p.tip_doc_initial, p.nr_doc_initial from doc_poz p
             where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc) and p.nr_doc_initial is not null
               and p.cant > 0) s
      cross join lateral o_doc_detinatori(s.data_doc, s.tip_doc, s.nr_doc) h
     where h.tip_doc = 'BC' and h.operat and h.rol in ('generare', 'asociere')
    union
    select b.data_doc, b.tip_doc, b.nr_doc
      from obiect_urm_chelt_contor r
      join doc b on (b.data_doc, b.tip_doc, b.nr_doc) = (r.data_doc_bc, r.tip_doc_bc, r.nr_doc_bc)
     where (r.data_doc_factci, r.tip_doc_factci, r.nr_doc_factci) = (pdata_doc, ptip_doc, pnr_doc)
       and b.data_anulare is null and b.data_stoc is not null
  )
  select c.scv, c.articol, b.data_doc, b.tip_doc, b.nr_doc
    from o_stoc_cerere(pdata_doc, ptip_doc, pnr_doc) c
    join bon b on coalesce((select true from doc_poz q
                             where (q.data_doc, q.tip_doc, q.nr_doc) = (b.data_doc, b.tip_doc, b.nr_doc)
                               and q.articol = c.articol and q.cant > 0
                             limit 1), false)
   where c.cant_linie > 0
   order by c.scv, b.data_doc, b.nr_doc
   limit 1;
end $$;

-- The checks every operation of a document makes first; returns the header
-- row locked for the rest of the transaction. Before anything is locked,
-- the client orders whose closing ("Data Inchid") has come since it was
-- typed give back the goods they no longer need, of the articles the
-- document takes (o_cmdc_inchideri_ajunse, db/orders: one index probe when
-- there is none), so that no document is refused stock a closed order
-- still held.
create function o_stoc_antet_verificat(pdata_doc date, ptip_doc text, pnr_doc text) returns doc
language plpgsql as $$
declare
  d doc;
  r record;
  vretur text;
begin
  perform o_cmdc_inchideri_ajunse(pdata_doc, ptip_doc, pnr_doc);
  -- a receipt's sources of ours before the receipt (lock order): what they
  -- send is read under their lock (o_nir_sursa_trimite_verif)
  perform o_nir_surse_blocheaza(pdata_doc, ptip_doc, pnr_doc);
  select * into d from doc
   where data_doc = pdata_doc and tip_doc = ptip_doc and nr_doc = pnr_doc for update;
  if not found then
    raise exception using errcode = 'QR001', message = format('Documentul %s %s din %s nu exista.', ptip_doc, pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'));
  end if;
  if d.data_anulare is not null then
    raise exception using errcode = 'QR001', message = 'Document anulat, nu se opereaza in stoc';
  end if;
  if coalesce(d.magazie_sursa, '') = '' then
    raise exception using errcode = 'QR001', message = 'Magazie necompletata, nu se opereaza in stoc';
  end if;
  if o_stoc_perioada_blocata(d.data_doc, d.tip_doc) then
    raise exception using errcode = 'QR001', message = 'Data document anterioara perioadei contabile!';
  end if;
  -- goods a transfer made from the document took out of its warehouse
  -- (o_generare_bt_nir_din_factci) do not leave a second time by the
  -- document's own discharge
  select b.tip_doc, b.nr_doc, b.data_doc, b.magazie_sursa into r
    from o_doc_transfer_emis(d.data_doc, d.tip_doc, d.nr_doc) b where b.nr_doc is not null;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Marfa a iesit din magazia %s prin bonul de transfer %s %s din %s emis din document, '
                       'nu se opereaza in stoc', r.magazie_sursa, r.tip_doc, r.nr_doc, to_char(r.data_doc, 'DD.MM.YYYY'));
  end if;
  -- a red copy or a return gives back what the document it names took out
  -- (not a receipt): not while an operated receipt made from that document
  -- holds the goods
  for r in
    select distinct p.data_doc_initial, p.tip_doc_initial, p.nr_doc_initial
      from doc_poz p
     where p.data_doc = pdata_doc and p.tip_doc = ptip_doc and p.nr_doc = pnr_doc
       and p.cant < 0 and p.nr_doc_initial is not null
       and (p.data_doc_initial, p.tip_doc_initial, p.nr_doc_initial) <> (pdata_doc, ptip_doc, pnr_doc)
       and not exists (select from tip_doc t where t.tip_doc = p.tip_doc_initial and t.stoc_intrare)
     order by 1, 2, 3
  loop
    perform o_doc_receptie_refuz(r.data_doc_initial, r.tip_doc_initial, r.nr_doc_initial);
  end loop;
  -- goods a voucher of the document's source already consumed (a repair
  -- sheet's, a metered reading's) are not discharged again by its invoice
  select b.scv, b.articol, b.data_doc, b.tip_doc, b.nr_doc into r
    from o_stoc_consumat_de_bon_sursa(d.data_doc, d.tip_doc, d.nr_doc) b;
  if found and d.tip_doc = 'BC' then
    raise exception using errcode = 'QR001',
      message = format('Articolul %s (pozitia %s) a fost descarcat din stoc prin %s %s din %s emis din documentul '
                       'sursa, nu se opereaza in stoc', r.articol, r.scv, r.tip_doc, r.nr_doc,
                       to_char(r.data_doc, 'DD.MM.YYYY'));
  elsif found then
    raise exception using errcode = 'QR001',
      message = format('Articolul %s (pozitia %s) a fost consumat prin bonul de consum %s %s din %s emis din documentul '
                       'sursa, nu se opereaza in stoc', r.articol, r.scv, r.tip_doc, r.nr_doc,
                       to_char(r.data_doc, 'DD.MM.YYYY'));
  end if;
  -- a receipt made from a note of ours (a kind that leaves stock in full:
  -- transfer, delivery) brings in what the note took out: not once the
  -- note's discharge is cancelled, nor once its goods came back to the
  -- note's lots by a red copy or a return (a handover note made from a
  -- note brings in what the note then takes: not a receipt)
  for r in
    select x.data_doc, x.tip_doc, x.nr_doc, x.data_stoc
      from doc_creare k
      join doc x on (x.data_doc, x.tip_doc, x.nr_doc) = (k.data_doc_sursa, k.tip_doc_sursa, k.nr_doc_sursa)
      join tip_doc t on t.tip_doc = x.tip_doc
     where (k.data_doc, k.tip_doc, k.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
       and t.stoc_iesire and t.da_nu_scadere_completa_stoc and ptip_doc = 'NIR'
     order by x.data_doc, x.tip_doc, x.nr_doc
  loop
    if r.data_stoc is null then
      raise exception using errcode = 'QR001',
        message = format('Documentul %s %s din %s din care provine nu este operat in stoc, nu se opereaza in stoc',
                         r.tip_doc, r.nr_doc, to_char(r.data_doc, 'DD.MM.YYYY'));
    end if;
    select h.denumire into vretur
      from o_doc_detinatori(r.data_doc, r.tip_doc, r.nr_doc) h
     where h.rol = 'retur' and h.operat
     order by h.data_doc, h.tip_doc, h.nr_doc limit 1;
    if vretur is not null then
      raise exception using errcode = 'QR001',
        message = format('Marfa documentului %s %s din %s din care provine a fost restituita prin %s, '
                         'nu se opereaza in stoc', r.tip_doc, r.nr_doc, to_char(r.data_doc, 'DD.MM.YYYY'), vretur);
    end if;
  end loop;
  -- a receipt made from a note of ours brings in exactly what the note's
  -- takes carry now (the note discharged again since: o_nir_sursa_trimite_verif)
  perform o_nir_sursa_trimite_verif(pdata_doc, ptip_doc, pnr_doc);
  -- (the same for a handover note made with a voucher: o_np_bon_trimite_verif)
  perform o_np_bon_trimite_verif(pdata_doc, ptip_doc, pnr_doc);
  -- a voucher or handover note made from a reading, a repair sheet or a
  -- launch carries what its source computes now (o_doc_sursa_verif, of the
  -- production area)
  perform o_doc_sursa_verif(pdata_doc, ptip_doc, pnr_doc);
  -- a document without lines has nothing to operate: it is not stamped
  if not exists (select from doc_poz p where p.data_doc = pdata_doc and p.tip_doc = ptip_doc and p.nr_doc = pnr_doc) then
    raise exception using errcode = 'QR001', message = 'Documentul nu are pozitii, nu se opereaza in stoc',
      detail = format('%s %s din %s', ptip_doc, pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'));
  end if;
  -- a stock line without a quantity would be skipped while the document is
  -- marked as operated: refused
  select p.scv, p.articol into r
    from doc_poz p
    left join articol a on a.articol = p.articol
   where p.data_doc = pdata_doc and p.tip_doc = ptip_doc and p.nr_doc = pnr_doc
     and p.cant is null and coalesce(a.da_nu_stocabil, true)
   order by p.scv limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Cantitate necompletata la pozitia %s (%s), nu se opereaza in stoc', r.scv, r.articol);
  end if;
  return d;
end $$;

-- The refusal of a return line naming an exit line (o_stoc_origine_iesire)
-- that has more to give back than that line took out: its document is not
-- operated (the goods never left), or the line took out less.
create function o_stoc_retur_fara_iesire(pscv integer, particol text, pdata_doc_initial date,
                                         ptip_doc_initial text, pnr_doc_initial text) returns void
language plpgsql as $$
begin
  if exists (select from doc o where (o.data_doc, o.tip_doc, o.nr_doc) = (pdata_doc_initial, ptip_doc_initial, pnr_doc_initial)
                and o.data_stoc is null) then
    raise exception using errcode = 'QR001',
      message = format('Pozitia %s (%s) returneaza marfa din %s %s din %s, care nu este operat in stoc: '
                       'operati-l intai in stoc', pscv, particol, ptip_doc_initial, pnr_doc_initial,
                       to_char(pdata_doc_initial, 'DD.MM.YYYY'));
  end if;
  raise exception using errcode = 'QR001',
    message = format('Pozitia %s (%s) returneaza mai mult decat a iesit din stoc prin %s %s din %s',
                     pscv, particol, ptip_doc_initial, pnr_doc_initial, to_char(pdata_doc_initial, 'DD.MM.YYYY'));
end $$;

-- Operates the whole document in stock: a receipt's lines become lots, the
-- lines of an issuing document (and a receipt's negative lines) take their
-- remainder from the lots, returns give back. Kinds that require a complete
-- discharge (tip_doc.da_nu_scadere_completa_stoc) refuse a shortage; the
-- others take what exists and stay marked as not discharged in full.
create function o_stoc_scad_intern(pdata_doc date, ptip_doc text, pnr_doc text, paceeasi_zi boolean default false)
returns boolean
language plpgsql set jit = off set plan_cache_mode = force_generic_plan as $$
declare
  d doc;
  vcompleta boolean;
  vintrare boolean;
  vtotal boolean;
  r record;
  vl o_stoc_lot_blocat;
  vloturi o_stoc_lot_blocat[];
  vdirect boolean := false;
  vscvuri integer[];
  varticole varchar[];
  vcereri numeric[];
  vrest numeric;
  vsold numeric;
  vluat numeric;
  vscv integer;
  varticol varchar;
begin
  perform set_config('qir.stoc_operare', 'da', true);
  d := o_stoc_antet_verificat(pdata_doc, ptip_doc, pnr_doc);
  if d.data_stoc is not null and d.da_nu_scazut_total_stoc then
    raise exception using errcode = 'QR001', message = 'Document operat total in stoc';
  end if;
  -- an invoice made from delivery notes: the notes carry the stock (the
  -- other documents made from a note, its finished products' voucher or the
  -- receipt in its destination, are operated themselves)
  if ptip_doc in ('FactCI', 'FactCE')
     and exists (select from doc_creare c where c.data_doc = pdata_doc and c.tip_doc = ptip_doc
                    and c.nr_doc = pnr_doc and c.tip_doc_sursa = 'AVZ_C') then
    raise exception using errcode = 'QR001', message = 'Se opereaza in stoc doar Avizul/Avizele din care provine Factura ';
  end if;
  select t.da_nu_scadere_completa_stoc, t.stoc_intrare into vcompleta, vintrare from tip_doc t where t.tip_doc = ptip_doc;

  -- a receipt enters before it takes: its own lots count from now on (the
  -- lines of other kinds are never lots: their stamp waits for the end)
  if vintrare then
    update doc set data_stoc = localtimestamp
     where data_doc = pdata_doc and tip_doc = ptip_doc and nr_doc = pnr_doc and data_stoc is null;
  end if;

  -- A document of a few lines that only takes (a kind that does not enter
  -- stock, no return line) and locks its own lots: each line takes FIFO from
  -- the lots the lock listed, reading the balance of a lot only when it gets
  -- to it and stopping once the line has what it asks. The same takes as the
  -- proposal's (o_stoc_propunere), without its plan over every lot of every
  -- article. Every lot it takes from was locked before its balance was read
  -- and no take exceeds that balance: no lot check follows.
  if not vintrare
     and current_setting('qir.stoc_loturi_blocate', true) is distinct from concat_ws('|', pdata_doc, ptip_doc, pnr_doc) then
    -- the lines' remainders, read once
    select array_agg(c.scv order by c.scv) filter (where c.cant > 0),
           array_agg(c.articol order by c.scv) filter (where c.cant > 0),
           array_agg(c.cant order by c.scv) filter (where c.cant > 0),
           coalesce(bool_and(c.cant >= 0), true)
      into vscvuri, varticole, vcereri, vdirect
      from o_stoc_cerere(pdata_doc, ptip_doc, pnr_doc) c;
    vdirect := vdirect and coalesce(cardinality(vscvuri), 0) <= 16;
  end if;
  if vdirect then
    vloturi := array(select b from o_stoc_loturi_blocate(pdata_doc, ptip_doc, pnr_doc) b);
    for i in 1 .. coalesce(cardinality(vscvuri), 0) loop
      vrest := vcereri[i];
      for vl in select u.* from unnest(vloturi) u where u.articol = varticole[i]
                 order by case when paceeasi_zi and u.data_doc = pdata_doc then 0 else 1 end,
                          u.data_doc_initial, u.data_doc, u.tip_doc, u.nr_doc, u.scv loop
        -- the lot's balance as o_stoc_lot_sold, written out (one statement)
        vsold := coalesce((select l.cant from doc_poz l join doc h using (data_doc, tip_doc, nr_doc)
                             join tip_doc t on t.tip_doc = h.tip_doc
                             left join articol a on a.articol = l.articol
                            where l.data_doc = vl.data_doc and l.tip_doc = vl.tip_doc and l.nr_doc = vl.nr_doc
                              and l.scv = vl.scv and t.stoc_intrare and h.data_stoc is not null and l.cant > 0
                              and coalesce(a.da_nu_stocabil, true)), 0)
               - coalesce((select sum(x.cant) from doc_poz_stoc x
                            where x.data_doc_i = vl.data_doc and x.tip_doc_i = vl.tip_doc
                              and x.nr_doc_i = vl.nr_doc and x.scv_i = vl.scv), 0);
        continue when vsold <= 0;
        vluat := least(vrest, vsold);
        insert into doc_poz_stoc as s (data_doc_e, tip_doc_e, nr_doc_e, scv_e, data_doc_i, tip_doc_i, nr_doc_i, scv_i, cant)
        values (pdata_doc, ptip_doc, pnr_doc, vscvuri[i], vl.data_doc, vl.tip_doc, vl.nr_doc, vl.scv, vluat)
        on conflict on constraint doc_poz_stoc_pk do update set cant = s.cant + excluded.cant;
        vrest := vrest - vluat;
        exit when vrest = 0;
      end loop;
      if vrest > 0 and vscv is null then
        vscv := vscvuri[i];
        varticol := varticole[i];
      end if;
    end loop;
    vtotal := vscv is null;
    if vcompleta and not vtotal then
      raise exception using errcode = 'QR001', message = format('Stoc insuficient la pozitia %s (%s)', vscv, varticol);
    end if;
    update doc set data_stoc = localtimestamp, da_nu_scazut_total_stoc = vtotal
     where data_doc = pdata_doc and tip_doc = ptip_doc and nr_doc = pnr_doc;
    perform set_config('qir.stoc_operare', '', true);
    return true;
  end if;

  perform o_stoc_blocheaza_loturi(pdata_doc, ptip_doc, pnr_doc);
  insert into doc_poz_stoc as s (data_doc_e, tip_doc_e, nr_doc_e, scv_e, data_doc_i, tip_doc_i, nr_doc_i, scv_i, cant)
  select pdata_doc, ptip_doc, pnr_doc, p.scv, p.data_doc_i, p.tip_doc_i, p.nr_doc_i, p.scv_i, sum(p.cant_propusa)
    from o_stoc_propunere(pdata_doc, ptip_doc, pnr_doc, paceeasi_zi) p
   where p.cant_propusa <> 0 and p.nr_doc_i is not null
   group by p.scv, p.data_doc_i, p.tip_doc_i, p.nr_doc_i, p.scv_i
  on conflict on constraint doc_poz_stoc_pk do update set cant = s.cant + excluded.cant;
  perform o_stoc_verifica_loturi(pdata_doc, ptip_doc, pnr_doc);

  -- a line bound to its origin lot takes all it asks from that lot, or nothing goes
  if vintrare then
    select c.scv, c.articol, c.nr_doc_initial, c.scv_initial into r
      from o_stoc_cerere(pdata_doc, ptip_doc, pnr_doc) c
     where c.cant > 0
       and o_stoc_lot_legat(ptip_doc, c.articol, c.data_doc_initial, c.tip_doc_initial, c.nr_doc_initial, c.scv_initial)
     order by c.scv limit 1;
    if found then
      raise exception using errcode = 'QR001',
        message = format('Lotul %s/%s din care provine pozitia %s (%s) a fost consumat de alte documente',
                         r.nr_doc_initial, r.scv_initial, r.scv, r.articol);
    end if;
  end if;

  -- the first line with a remainder left: a shortage the kind refuses, else
  -- the stamp's "not discharged in full" (o_stoc_stampila, read once here).
  -- A return naming an exit line that could not give all back comes first:
  -- it is refused whatever the kind (o_stoc_retur_fara_iesire).
  select c.scv, c.articol, c.cant, c.data_doc_initial, c.tip_doc_initial, c.nr_doc_initial, c.scv_initial,
         c.cant < 0 and o_stoc_origine_iesire(c.data_doc_initial, c.tip_doc_initial, c.nr_doc_initial,
                                              c.scv_initial) as iesire
    into r from o_stoc_cerere(pdata_doc, ptip_doc, pnr_doc) c where c.cant <> 0
   order by 8 desc nulls last, c.scv limit 1;
  vtotal := not found;
  if r.iesire then
    perform o_stoc_retur_fara_iesire(r.scv, r.articol, r.data_doc_initial, r.tip_doc_initial, r.nr_doc_initial);
  end if;
  if vcompleta and not vtotal then
    raise exception using errcode = 'QR001', message = format('Stoc insuficient la pozitia %s (%s)', r.scv, r.articol);
  end if;
  update doc set data_stoc = localtimestamp, da_nu_scazut_total_stoc = vtotal
   where data_doc = pdata_doc and tip_doc = ptip_doc and nr_doc = pnr_doc;
  perform set_config('qir.stoc_operare', '', true);
  return true;
end $$;

create function o_stoc_scad(data_doc date, tip_doc text, nr_doc text) returns boolean
language sql as $$ select o_stoc_scad_intern($1, $2, $3, false) $$;

-- The delivery note's discharge (o_stoc_scad_aviz) is the same operation with
-- the note's own checks: db/delivery.

-- The refusal of a document whose lots other documents took, naming its own
-- kind and the first document that took them (o_doc_detinatori): a receipt
-- points to its "NIR DocUlterioare" window, any other kind (an invoice or a
-- voucher whose returns became lots, a handover note) says what it is.
-- (plpgsql: o_doc_detinatori reads tables of areas loaded after this file)
create function o_doc_loturi_consumate_text(pdata_doc date, ptip_doc text, pnr_doc text) returns text
language plpgsql stable as $$
declare
  vtext text;
  vdet text;
begin
  vtext := case when ptip_doc = 'NIR' then 'NIR-ul are loturi consumate de alte documente (vezi NIR DocUlterioare)'
                else format('%s %s are loturi consumate de alte documente',
                            coalesce((select t.denumire_doc from tip_doc t where t.tip_doc = ptip_doc), ptip_doc),
                            pnr_doc)
           end;
  select h.denumire into vdet
    from o_doc_detinatori(pdata_doc, ptip_doc, pnr_doc) h
   where exists (select from doc_poz_stoc s
                  where (s.data_doc_i, s.tip_doc_i, s.nr_doc_i) = (pdata_doc, ptip_doc, pnr_doc)
                    and (s.data_doc_e, s.tip_doc_e, s.nr_doc_e) = (h.data_doc, h.tip_doc, h.nr_doc))
   order by h.data_doc, h.tip_doc, h.nr_doc
   limit 1;
  return vtext || coalesce(': ' || vdet, '');
end $$;

-- Cancelling a document's stock operation: its links go (an exit gives its
-- quantities back, a receipt's lots disappear), data_stoc is cleared and
-- da_nu_scazut_total_stoc set false. Refused when the document is not
-- operated, when it lies in a locked period, when a receipt made by a client
-- order reservation is cancelled here, when other documents consumed its
-- lots, when an operated receipt made from it (generated or associated:
-- o_doc_detinatori) holds what it took, and when what it gave back was
-- taken since by other documents.
create function o_stoc_scad_anul(pemitent text, pdatadoc date, ptipdoc text, pnrdoc text) returns boolean
language plpgsql set plan_cache_mode = force_generic_plan as $$
declare
  d doc;
  r record;
begin
  perform set_config('qir.stoc_operare', 'da', true);
  select * into d from doc where data_doc = pdatadoc and tip_doc = ptipdoc and nr_doc = pnrdoc for update;
  if not found then
    raise exception using errcode = 'QR001', message = format('Documentul %s %s din %s nu exista.', ptipdoc, pnrdoc, to_char(pdatadoc, 'DD.MM.YYYY'));
  end if;
  if d.data_stoc is null and not exists (select from doc_poz_stoc s where s.data_doc_e = pdatadoc
                                             and s.tip_doc_e = ptipdoc and s.nr_doc_e = pnrdoc) then
    raise exception using errcode = 'QR001', message = 'Operatiune refuzata! Documentul nu este operat';
  end if;
  if o_stoc_perioada_blocata(d.data_doc, d.tip_doc) then
    raise exception using errcode = 'QR001', message = 'Operatiune refuzata! Data operarii anterioara perioadei contabile';
  end if;
  -- (the cancellation of the order's reservation passes: o_cmdc_rezervare_anul)
  if d.tip_doc_baza = 'Cmd_C' and exists (select from tip_doc t where t.tip_doc = d.tip_doc and t.stoc_intrare)
     and coalesce(current_setting('qir.rezervare_anulare', true), '') <> 'da' then
    raise exception using errcode = 'QR001', message = 'Document creat prin rezervare stoc! Folositi anularea rezervarii din Comanda Client!';
  end if;
  -- (nor a transfer that freed an order's reservation, nor its receipt: o_cmdc_eliberare_refuz)
  if d.tip_doc in ('BT', 'NIR') then
    perform o_cmdc_eliberare_refuz(d);
  end if;
  -- Under the locks a discharge takes on lots (article by article, by key):
  -- this document's own lots (entry lines, and lines made lots by a return),
  -- which a discharge may be taking from at this moment, and the lots it gave
  -- back to. A discharge that took from them has committed when the lock is
  -- granted; one that comes later waits, and then no longer sees the lots.
  perform 1 from doc_poz p
   where ((p.data_doc, p.tip_doc, p.nr_doc) = (pdatadoc, ptipdoc, pnrdoc)
          and ((p.cant > 0 and exists (select from tip_doc t where t.tip_doc = p.tip_doc and t.stoc_intrare))
               or exists (select from doc_poz_stoc s
                           where (s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i) = (p.data_doc, p.tip_doc, p.nr_doc, p.scv))))
      or (p.data_doc, p.tip_doc, p.nr_doc, p.scv) in
         (select s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i from doc_poz_stoc s
           where s.data_doc_e = pdatadoc and s.tip_doc_e = ptipdoc and s.nr_doc_e = pnrdoc and s.cant < 0)
   order by p.articol, p.data_doc, p.tip_doc, p.nr_doc, p.scv
   for no key update of p;
  -- lots of this document (entry lines, or lots made by its returns) taken by others
  if exists (select from doc_poz_stoc s
              where s.data_doc_i = pdatadoc and s.tip_doc_i = ptipdoc and s.nr_doc_i = pnrdoc
                and (s.data_doc_e, s.tip_doc_e, s.nr_doc_e) <> (pdatadoc, ptipdoc, pnrdoc)) then
    raise exception using errcode = 'QR001', message = o_doc_loturi_consumate_text(pdatadoc, ptipdoc, pnrdoc);
  end if;
  -- a document whose goods came back through another one (its storno, a
  -- return naming its lines): that return is cancelled first, or the goods
  -- it gave back to this document's lots would stay in stock
  select q.tip_doc, q.nr_doc, q.data_doc into r
    from doc_poz q
   where (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial) = (pdatadoc, ptipdoc, pnrdoc)
     and (q.data_doc, q.tip_doc, q.nr_doc) <> (pdatadoc, ptipdoc, pnrdoc)
     and exists (select from doc_poz_stoc s
                  where (s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e) = (q.data_doc, q.tip_doc, q.nr_doc, q.scv)
                    and (s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i) <> (q.data_doc, q.tip_doc, q.nr_doc, q.scv)
                    and s.cant < 0)
   order by q.data_doc, q.tip_doc, q.nr_doc limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Operatiune refuzata! Marfa a fost restituita prin %s %s din %s: anulati intai operarea in stoc a acestuia',
                       r.tip_doc, r.nr_doc, to_char(r.data_doc, 'DD.MM.YYYY'));
  end if;
  -- a receipt made from what this document took out (a transfer's voucher,
  -- an invoice's receipt into the destination, a note's "Emitere NIR"), by
  -- generation or by association, holds those goods in the destination;
  -- while it is operated, they do not come back here too
  perform o_doc_receptie_refuz(pdatadoc, ptipdoc, pnrdoc);
  -- a voucher whose materials became the products of an operated handover
  -- note made with it ("Emitere NP, BC") holds them there
  perform o_doc_predare_refuz(pdatadoc, ptipdoc, pnrdoc);
  -- what the document gave back to other lots must still be there
  for r in
    select s.scv_e, p.articol, o_stoc_lot_sold(s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i) + s.cant as sold_dupa
      from doc_poz_stoc s join doc_poz p on p.data_doc = s.data_doc_e and p.tip_doc = s.tip_doc_e
                                        and p.nr_doc = s.nr_doc_e and p.scv = s.scv_e
     where s.data_doc_e = pdatadoc and s.tip_doc_e = ptipdoc and s.nr_doc_e = pnrdoc and s.cant < 0
       and (s.data_doc_i, s.tip_doc_i, s.nr_doc_i) <> (pdatadoc, ptipdoc, pnrdoc)
     order by s.scv_e
  loop
    if r.sold_dupa < 0 then
      raise exception using errcode = 'QR001', message = format('Operatiune refuzata! Cantitatea restituita la pozitia %s (%s) a fost consumata de alte documente', r.scv_e, r.articol);
    end if;
  end loop;
  delete from doc_poz_stoc s where s.data_doc_e = pdatadoc and s.tip_doc_e = ptipdoc and s.nr_doc_e = pnrdoc;
  update doc set data_stoc = null, da_nu_scazut_total_stoc = false
   where data_doc = pdatadoc and tip_doc = ptipdoc and nr_doc = pnrdoc;
  perform o_actiuni_doc_ins(coalesce(pemitent, qir_emitent()), 'anulare operare stoc', pdatadoc, ptipdoc, pnrdoc);
  perform set_config('qir.stoc_operare', '', true);
  return true;
end $$;

create function o_stoc_scad_anul(data_doc date, tip_doc text, nr_doc text) returns boolean
language sql as $$ select o_stoc_scad_anul(null::text, $1, $2, $3) $$;
