-- Stock reservations of a client order.
--
-- An order reserves stock by moving it from its source warehouse
-- (magazie_sursa) into its reservation warehouse (magazie_dest): the order
-- itself is operated in stock (its lines take from the source lots, FIFO,
-- what exists: an order is not a kind that requires a complete discharge),
-- and a goods receipt (NIR) generated from the order takes into the
-- reservation warehouse exactly what that step took, at the value of those
-- takes (o_gen_generare_nir), and is operated at once. A partly reserved
-- order is completed the same way: the order takes what became available
-- since, a new receipt receives that step. Every step runs in the caller's
-- one transaction: an order is never left operated without its receipt.
--
-- The reservation state is the order's own stamp: data_stoc set when it took
-- anything, da_nu_scazut_total_stoc true when nothing is left to take.
-- Cancelling (o_cmdc_rezervare_anul, through o_rezervare_anul of
-- db/production) cancels the receipts and deletes them, then cancels the order's takes: the source lots get back
-- exactly what they gave. A receipt whose lots were delivered since cannot
-- be cancelled (its lots are consumed): the cancellation is refused whole.
--
-- Lock order: the order's header first (FOR UPDATE), then the stock
-- functions' own order (header, lines, lots). Two operators reserving one
-- order at once: the second waits for the first, then finds the order
-- completely reserved (refused) or completes it with what is left.

-- Reserves (or completes the reservation of) an order; returns the number of
-- the reservation receipt made. Refusals (QR001): those of o_rezervare_verif,
-- "Rezervarea este deja facuta (rezervare completa)", "Stoc insuficient ..."
-- when the source warehouse has nothing of what is left to reserve.
create function o_cmdc_rezervare(pdata_doc date, ptip_doc text, pnr_doc text, pemitent text) returns text
language plpgsql as $$
declare
  d doc;
  vneg record;
  vnr text;
begin
  select * into d from doc x where x.data_doc = pdata_doc and x.tip_doc = ptip_doc and x.nr_doc = pnr_doc for update;
  if not found then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s %s din %s nu exista.', ptip_doc, pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'));
  end if;
  perform o_rezervare_verif(pdata_doc, ptip_doc, pnr_doc);
  -- a reservation only takes: a negative line would come back into the
  -- source as a lot of its own (stock never received)
  select p.scv, p.articol into vneg from doc_poz p left join articol a on a.articol = p.articol
   where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
     and coalesce(a.da_nu_stocabil, true) and p.cant < 0
   order by p.scv limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Pozitia %s (%s) are cantitate negativa: se rezerva doar cantitati pozitive', vneg.scv,
                       vneg.articol);
  end if;
  select * into d from doc x where x.data_doc = pdata_doc and x.tip_doc = ptip_doc and x.nr_doc = pnr_doc;
  if d.data_stoc is not null and d.da_nu_scazut_total_stoc then
    raise exception using errcode = 'QR001', message = 'Rezervarea este deja facuta (rezervare completa)';
  end if;
  -- a first reservation takes everything it can; a completion (the order
  -- stamped, not in full) only what it has not taken yet
  perform o_stoc_scad(pdata_doc, ptip_doc, pnr_doc);
  -- never what moved to an order of the unreserved products (98_legaturi_comanda.sql)
  perform o_cmdc_rezervare_mutata(pdata_doc, ptip_doc, pnr_doc);
  -- what this step took and no receipt received yet: the new receipt
  if not o_rezervare_de_receptionat(pdata_doc, ptip_doc, pnr_doc) then
    raise exception using errcode = 'QR001',
      message = format('Stoc insuficient in magazia %s: nu s-a rezervat nicio cantitate', d.magazie_sursa);
  end if;
  -- numbered by the database (safe when two orders reserve at once)
  perform o_gen_generare_nir(d.data_doc, 'NIR', '', d.magazie_dest, coalesce(pemitent, d.emitent),
                             coalesce(d.operator, pemitent, d.emitent), pdata_doc, ptip_doc, pnr_doc);
  -- (the receipt just made: the order's only one not operated yet)
  select n.nr_doc into vnr from doc n
   where n.tip_doc = 'NIR' and (n.data_doc_baza, n.tip_doc_baza, n.nr_doc_baza) = (pdata_doc, ptip_doc, pnr_doc)
     and n.data_stoc is null
   order by n.nr_doc desc limit 1;
  perform o_stoc_scad(d.data_doc, 'NIR', vnr);
  return vnr;
end $$;

-- The database-side names of the same operations.
create function o_stoc_rezervare(pdata_doc date, ptip_doc text, pnr_doc text) returns text
language sql as $$ select o_cmdc_rezervare($1, $2, $3, null) $$;

-- "Anulare Rezervare": the reservation receipts cancelled and deleted, then
-- the order's takes (o_rezervare_anul), the order locked first; once goods
-- came back to the reservation by a return, line by line
-- (o_cmdc_rezervare_anul_pozitie). The
-- receipts of a reservation are cancelled only this way (o_stoc_scad_anul
-- refuses them otherwise); the stock cancellation's own refusals hold, so a
-- receipt whose lots were delivered since keeps the whole reservation.
create function o_cmdc_rezervare_anul(pdata_doc date, ptip_doc text, pnr_doc text) returns boolean
language plpgsql as $$
declare
  vscv integer;
begin
  perform 1 from doc x where (x.data_doc, x.tip_doc, x.nr_doc) = (pdata_doc, ptip_doc, pnr_doc) for update;
  -- once goods delivered from the reservation came back to it by a return,
  -- line by line: each line still holding goods there is cancelled as
  -- "Anuleaza Rezervarea pozitiei" cancels it (a line delivered from,
  -- nothing of it come back, keeps the whole cancellation refused); a
  -- reservation delivered from with nothing come back is refused whole below
  if exists (select from doc n
               join doc_poz_stoc s on (s.data_doc_i, s.tip_doc_i, s.nr_doc_i) = (n.data_doc, n.tip_doc, n.nr_doc)
              where n.tip_doc = 'NIR' and (n.data_doc_baza, n.tip_doc_baza, n.nr_doc_baza) = (pdata_doc, ptip_doc, pnr_doc)
                and (s.data_doc_e, s.tip_doc_e, s.nr_doc_e) <> (s.data_doc_i, s.tip_doc_i, s.nr_doc_i)
                and s.cant < 0) then
    for vscv in
      select z.scv from doc_poz_rez z
       where (z.data_doc, z.tip_doc, z.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
       group by z.scv having sum(z.cant_rez_sold) > 0
       order by z.scv
    loop
      perform o_cmdc_rezervare_anul_pozitie(pdata_doc, ptip_doc, pnr_doc, vscv);
    end loop;
    if vscv is null then
      raise exception using errcode = 'QR001', message = 'Nu exista rezervare de anulat';
    end if;
    return true;
  end if;
  perform set_config('qir.rezervare_anulare', 'da', true);
  perform o_rezervare_anul(pdata_doc, ptip_doc, pnr_doc);
  perform set_config('qir.rezervare_anulare', '', true);
  return true;
end $$;

create function o_stoc_rezervare_anul(pdata_doc date, ptip_doc text, pnr_doc text) returns boolean
language sql as $$ select o_cmdc_rezervare_anul($1, $2, $3) $$;

-- The reservations of an order, one row per line of its reservation
-- receipts: the order line (scv), the article, what was reserved and what of
-- it is still in the reservation warehouse (the receipt line's lot balance),
-- and the receipt line that holds it (*_i).
create view doc_poz_rez as
select q.data_doc_initial as data_doc, q.tip_doc_initial as tip_doc, q.nr_doc_initial as nr_doc,
       q.scv_initial as scv, q.articol,
       q.cant as cant_rez_initial,
       case when n.data_stoc is null then 0 else o_stoc_lot_sold(q.data_doc, q.tip_doc, q.nr_doc, q.scv) end
         as cant_rez_sold,
       q.data_doc as data_doc_i, q.tip_doc as tip_doc_i, q.nr_doc as nr_doc_i, q.scv as scv_i
  from doc n
  join doc_poz q on (q.data_doc, q.tip_doc, q.nr_doc) = (n.data_doc, n.tip_doc, n.nr_doc)
 where n.tip_doc = 'NIR' and n.tip_doc_baza = 'Cmd_C'
   and (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial) = (n.data_doc_baza, n.tip_doc_baza, n.nr_doc_baza);

-- What each line of an open order still has to reserve: its quantity less
-- what is already reserved for it and less what was delivered beyond the
-- reservation (cant_nerezervata), with what other open orders hold reserved
-- of the same article (cant_sold), the client and the delivery date.
create view view_rest_de_rezervat_cmd as
select r.data_doc as data_cmd, r.tip_doc as tip_cmd, r.nr_doc as nr_cmd,
       r.data_doc, r.tip_doc, r.nr_doc, r.scv, r.articol,
       r.cant_rest - greatest(r.cant_rez - r.cant_livrata, 0) as cant_nerezervata,
       coalesce((select sum(z.cant_rez_sold) from doc_poz_rez z
                  join doc o on (o.data_doc, o.tip_doc, o.nr_doc) = (z.data_doc, z.tip_doc, z.nr_doc)
                 where z.articol = r.articol and o.data_anulare is null and o.data_inchidere is null
                   and (z.data_doc, z.tip_doc, z.nr_doc) <> (r.data_doc, r.tip_doc, r.nr_doc)), 0) as cant_sold,
       d.partener, d.data_livrare
  from view_cmdc_poz_rest r
  join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = (r.data_doc, r.tip_doc, r.nr_doc)
  left join articol a on a.articol = r.articol
 where coalesce(a.da_nu_stocabil, true)
   and r.cant_rest - greatest(r.cant_rez - r.cant_livrata, 0) > 0;

-- "Anuleaza Rezervarea pozitiei": the reservation of one order line
-- cancelled. The line's receipt lines (of every step that reserved it) leave
-- the reservation warehouse, and the line's takes go back to the source lots
-- they came from: each lot gets back exactly what it gave, at its own value.
-- A receipt left without lines is deleted. The order is stamped again: not
-- reserved when nothing of it stays taken, partly reserved otherwise.
-- Once other documents took from the line's reservation, its lots stay:
-- when goods came back to them by a return (a client that no longer wants
-- them), what the line still holds in the reservation warehouse goes back to
-- the source warehouse by a transfer made from the order, with its receipt
-- there (o_cmdc_rezervare_elibereaza); the order's takes and reservation
-- receipts stay for what was delivered.
-- Refused with nothing changed (QR001) when the line holds no reservation (a
-- second operator cancelling the same line waits for the order the first
-- holds, then finds nothing to cancel), when something was delivered from the
-- line's reservation since and nothing came back, and in a locked period.
-- Lock order: the order (the source) first, then the receipts' headers, the
-- order line and the receipt lines, then the source lots.
create function o_cmdc_rezervare_anul_pozitie(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer,
                                              pemitent text default null) returns boolean
language plpgsql as $$
declare
  d doc;
  r record;
begin
  select * into d from doc x where (x.data_doc, x.tip_doc, x.nr_doc) = (pdata_doc, ptip_doc, pnr_doc) for update;
  if not found then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s %s din %s nu exista.', ptip_doc, pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'));
  end if;
  perform 1 from doc n
   where n.tip_doc = 'NIR' and (n.data_doc_baza, n.tip_doc_baza, n.nr_doc_baza) = (pdata_doc, ptip_doc, pnr_doc)
     and exists (select from doc_poz q
                  where (q.data_doc, q.tip_doc, q.nr_doc) = (n.data_doc, n.tip_doc, n.nr_doc)
                    and (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial, q.scv_initial)
                        = (pdata_doc, ptip_doc, pnr_doc, pscv))
   order by n.data_doc, n.nr_doc
   for update of n;
  if not found then
    raise exception using errcode = 'QR001', message = format('Pozitia %s nu are rezervare de anulat', pscv);
  end if;
  if o_stoc_perioada_blocata(d.data_doc, d.tip_doc) or o_stoc_perioada_blocata(d.data_doc, 'NIR') then
    raise exception using errcode = 'QR001', message = 'Operatiune refuzata! Data operarii anterioara perioadei contabile';
  end if;
  -- the order line and its receipt lines, then the lots it took from
  perform 1 from doc_poz p
   where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv)
      or ((p.data_doc_initial, p.tip_doc_initial, p.nr_doc_initial, p.scv_initial) = (pdata_doc, ptip_doc, pnr_doc, pscv)
          and exists (select from doc n where (n.data_doc, n.tip_doc, n.nr_doc) = (p.data_doc, p.tip_doc, p.nr_doc)
                         and n.tip_doc = 'NIR'
                         and (n.data_doc_baza, n.tip_doc_baza, n.nr_doc_baza) = (pdata_doc, ptip_doc, pnr_doc)))
   order by p.articol, p.data_doc, p.tip_doc, p.nr_doc, p.scv
   for no key update of p;
  perform 1 from doc_poz p
   where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) in
         (select s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i from doc_poz_stoc s
           where (s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e) = (pdata_doc, ptip_doc, pnr_doc, pscv))
   order by p.articol, p.data_doc, p.tip_doc, p.nr_doc, p.scv
   for no key update of p;
  -- what the reservation warehouse received for the line must all be there;
  -- taken by other documents, only goods that came back by a return let the
  -- line go: what it still holds there goes back by a transfer
  select coalesce(bool_or(s.cant < 0), false) as intors, count(s.cant) as luari into r
    from doc_poz q
    join doc n on (n.data_doc, n.tip_doc, n.nr_doc) = (q.data_doc, q.tip_doc, q.nr_doc)
    join doc_poz_stoc s on (s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i) = (q.data_doc, q.tip_doc, q.nr_doc, q.scv)
   where n.tip_doc = 'NIR' and (n.data_doc_baza, n.tip_doc_baza, n.nr_doc_baza) = (pdata_doc, ptip_doc, pnr_doc)
     and (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial, q.scv_initial)
         = (pdata_doc, ptip_doc, pnr_doc, pscv)
     and (s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e) <> (s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i);
  if r.luari > 0 and not r.intors then
    raise exception using errcode = 'QR001',
      message = format('Rezervarea pozitiei %s a fost consumata de alte documente; anulati intai documentele emise', pscv);
  end if;
  if r.luari > 0 then
    perform o_cmdc_rezervare_elibereaza(d, pscv, coalesce(pemitent, qir_emitent()));
    perform o_actiuni_doc_ins(coalesce(pemitent, qir_emitent()), format('anulare rezervare pozitia %s', pscv),
                              pdata_doc, ptip_doc, pnr_doc);
    return true;
  end if;

  perform set_config('qir.stoc_operare', 'da', true);
  delete from doc_poz q using doc n
   where (n.data_doc, n.tip_doc, n.nr_doc) = (q.data_doc, q.tip_doc, q.nr_doc)
     and n.tip_doc = 'NIR' and (n.data_doc_baza, n.tip_doc_baza, n.nr_doc_baza) = (pdata_doc, ptip_doc, pnr_doc)
     and (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial, q.scv_initial) = (pdata_doc, ptip_doc, pnr_doc, pscv);
  -- an emptied receipt: its stock stamp goes first (an operated document is never deleted)
  update doc n set data_stoc = null, da_nu_scazut_total_stoc = false
   where n.tip_doc = 'NIR' and (n.data_doc_baza, n.tip_doc_baza, n.nr_doc_baza) = (pdata_doc, ptip_doc, pnr_doc)
     and not exists (select from doc_poz q where (q.data_doc, q.tip_doc, q.nr_doc) = (n.data_doc, n.tip_doc, n.nr_doc));
  delete from doc n
   where n.tip_doc = 'NIR' and (n.data_doc_baza, n.tip_doc_baza, n.nr_doc_baza) = (pdata_doc, ptip_doc, pnr_doc)
     and not exists (select from doc_poz q where (q.data_doc, q.tip_doc, q.nr_doc) = (n.data_doc, n.tip_doc, n.nr_doc));
  delete from doc_poz_stoc s
   where (s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e) = (pdata_doc, ptip_doc, pnr_doc, pscv);
  if exists (select from doc_poz_stoc s where (s.data_doc_e, s.tip_doc_e, s.nr_doc_e) = (pdata_doc, ptip_doc, pnr_doc)) then
    update doc set da_nu_scazut_total_stoc = false
     where (data_doc, tip_doc, nr_doc) = (pdata_doc, ptip_doc, pnr_doc);
  else
    update doc set data_stoc = null, da_nu_scazut_total_stoc = false
     where (data_doc, tip_doc, nr_doc) = (pdata_doc, ptip_doc, pnr_doc);
  end if;
  perform o_actiuni_doc_ins(coalesce(pemitent, qir_emitent()), format('anulare rezervare pozitia %s', pscv),
                            pdata_doc, ptip_doc, pnr_doc);
  perform set_config('qir.stoc_operare', '', true);
  return true;
end $$;

-- What a line of an order still holds in its reservation warehouse, once
-- other documents took from it, goes back to the order's source warehouse:
-- a transfer note (BT) made from the order, from the reservation warehouse
-- to the source, one line per reservation lot with a balance, taking that
-- lot's balance at its value and naming the order line (what it carries is
-- no longer reserved for it: view_doc_baza_poz_rest.cant_rez), and the
-- receipt (NIR) in the source warehouse made from the transfer at the value
-- of its takes; both operated, dated today. The caller holds the order, its
-- reservation receipts and their lines. Refused when nothing is left there.
create function o_cmdc_rezervare_elibereaza(d doc, pscv integer, pemitent text) returns text
language plpgsql as $$
declare
  vzi date := current_date;
  vbt text;
  vnir text;
  q record;
  n integer := 0;
begin
  if o_stoc_perioada_blocata(vzi, 'BT') or o_stoc_perioada_blocata(vzi, 'NIR') then
    raise exception using errcode = 'QR001', message = 'Operatiune refuzata! Data operarii anterioara perioadei contabile';
  end if;
  vbt := o_nir_antet_nou(vzi, 'BT', null, d.magazie_dest, d.magazie_sursa, pemitent, pemitent, d.com_int, d.loc,
                         d.eu_punct_lucru, d);
  perform set_config('qir.stoc_operare', 'da', true);
  for q in
    select p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.articol, p.um, p.proc_tva, p.lot, p.data_expirare,
           p.cant - coalesce((select sum(s.cant) from doc_poz_stoc s
                               where (s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i)
                                     = (p.data_doc, p.tip_doc, p.nr_doc, p.scv)), 0) as sold,
           o_stoc_lot_pret(p.data_doc, p.tip_doc, p.nr_doc, p.scv) as pret
      from doc_poz p
      join doc h on (h.data_doc, h.tip_doc, h.nr_doc) = (p.data_doc, p.tip_doc, p.nr_doc)
     where h.tip_doc = 'NIR' and h.data_stoc is not null
       and (h.data_doc_baza, h.tip_doc_baza, h.nr_doc_baza) = (d.data_doc, d.tip_doc, d.nr_doc)
       and (p.data_doc_initial, p.tip_doc_initial, p.nr_doc_initial, p.scv_initial)
           = (d.data_doc, d.tip_doc, d.nr_doc, pscv)
       and p.cant > 0
     order by p.data_doc, p.nr_doc, p.scv
  loop
    continue when q.sold <= 0;
    n := n + 1;
    insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, lot, data_expirare,
                         data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial)
    values (vzi, 'BT', vbt, n, q.articol, q.um, q.sold, q.pret, q.proc_tva, q.lot, q.data_expirare,
            d.data_doc, d.tip_doc, d.nr_doc, pscv);
    insert into doc_poz_stoc (data_doc_e, tip_doc_e, nr_doc_e, scv_e, data_doc_i, tip_doc_i, nr_doc_i, scv_i, cant)
    values (vzi, 'BT', vbt, n, q.data_doc, q.tip_doc, q.nr_doc, q.scv, q.sold);
  end loop;
  if n = 0 then
    raise exception using errcode = 'QR001', message = format('Pozitia %s nu are rezervare de anulat', pscv);
  end if;
  update doc set data_stoc = localtimestamp, da_nu_scazut_total_stoc = true
   where (data_doc, tip_doc, nr_doc) = (vzi, 'BT', vbt);
  perform set_config('qir.stoc_operare', '', true);
  perform o_gen_generare_nir(vzi, 'NIR', '', d.magazie_sursa, pemitent, pemitent, vzi, 'BT', vbt);
  select h.nr_doc into vnir from doc h
   where h.tip_doc = 'NIR' and (h.data_doc_baza, h.tip_doc_baza, h.nr_doc_baza) = (vzi, 'BT', vbt);
  perform o_stoc_scad(vzi, 'NIR', vnir);
  return vbt;
end $$;
