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
-- What an order line holds in the reservation warehouse is one count
-- (o_cmdc_rezervare_linii, db/stock/00_stoc_loturi.sql): what its receipts
-- received less what left the order's reservation lots for it (its notes,
-- its invoices, the transfers that freed it, returns back), whichever line's
-- lot it left from. Every reader reads it: the order's request (what a
-- reservation step, the lot offer included, takes), the order's state, the
-- stock guards, both cancellations, the notes of the rest, the lists.
--
-- The reservation state is the order's stamp, written from that count
-- (o_cmdc_rezervare_stampila): data_stoc set while the order holds
-- anything in its reservation warehouse (or took what its receipt has not
-- received yet), da_nu_scazut_total_stoc true when no line asks anything
-- more. An order that holds nothing reads as not reserved: it is changed,
-- cancelled and reserved again as an unreserved order with the same
-- deliveries is (its takes, receipts and transfers stay as history).
--
-- Cancelling (o_cmdc_rezervare_anul, line by line o_cmdc_rezervare_anul_linie):
-- a line whose reservation nothing took from but the transfers that freed
-- it (their receipts' lots untouched) is undone: those transfers and their
-- receipts are cancelled and deleted, its receipt lines leave the
-- reservation warehouse and its takes go back to the source lots they came
-- from. Once its notes or invoices took from it (delivered, returned, the
-- order closed or not), what the line still holds there goes back to the
-- source by a transfer and its receipt (o_cmdc_rezervare_elibereaza); the
-- delivered documents stay as they are. Goods that left the reservation
-- warehouse by another road keep the cancellation refused, naming that
-- document. A freeing transfer and its receipt are held as the reservation's
-- own receipt is: their stock operation is cancelled only by the
-- cancellation of the order's reservation (o_cmdc_eliberare_refuz).
--
-- A reserved order's line is lowered and repriced as an unreserved one is:
-- what it no longer needs leaves the reservation warehouse the same way
-- (doc_poz_cmdc_rezervare_urmeaza), so that the reservation warehouse holds
-- what is left to deliver, no more. An order closed ("Data Inchid") has
-- nothing left to deliver: closing it frees what it still holds there the
-- same way (doc_cmdc_inchidere_rezervare); reopened, it reads as not
-- reserved.
--
-- Lock order: the order's header first (FOR UPDATE), then the receipts' and
-- transfers' headers, then the stock functions' own order (header, lines,
-- lots). Two operators reserving one order at once: the second waits for
-- the first, then finds the order completely reserved (refused) or
-- completes it with what is left.

-- The order's state as its reservation count has it, the order locked
-- first: "Rezervare Stoc" and the lists read it before they choose.
create function o_cmdc_rezervare_stare(pdata_doc date, ptip_doc text, pnr_doc text) returns text
language plpgsql as $$
declare
  d doc;
begin
  -- an order whose closing has come reads as what it holds once freed
  -- (o_cmdc_inchideri_ajunse), as do the other orders of its articles
  perform o_cmdc_inchideri_ajunse(pdata_doc, ptip_doc, pnr_doc);
  perform o_doc_antet(pdata_doc, ptip_doc, pnr_doc, true);
  perform o_cmdc_rezervare_stampila(pdata_doc, ptip_doc, pnr_doc);
  select * into d from doc x where (x.data_doc, x.tip_doc, x.nr_doc) = (pdata_doc, ptip_doc, pnr_doc);
  return case when d.data_stoc is null then 'nerezervat' when d.da_nu_scazut_total_stoc then 'complet'
              else 'partial' end;
end $$;

-- Reserves (or completes the reservation of) an order: what its lines ask
-- (o_stoc_cerere: what is left to deliver less what they hold); returns the
-- number of the reservation receipt made. Refusals (QR001): those of
-- o_rezervare_verif, "Rezervarea este deja facuta (rezervare completa)",
-- "Nu exista cantitati ramase de rezervat!" when no line has anything left
-- to reserve, "Stoc insuficient ..." when the source warehouse has nothing
-- of what is left to reserve.
create function o_cmdc_rezervare(pdata_doc date, ptip_doc text, pnr_doc text, pemitent text) returns text
language plpgsql as $$
declare
  d doc;
  vneg record;
  vnr text;
begin
  -- the goods of orders whose closing has come since it was typed go back to their source first
  perform o_cmdc_inchideri_ajunse(pdata_doc, ptip_doc, pnr_doc);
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
  -- the state as the order's reservation count has it now
  perform o_cmdc_rezervare_stampila(pdata_doc, ptip_doc, pnr_doc);
  select * into d from doc x where x.data_doc = pdata_doc and x.tip_doc = ptip_doc and x.nr_doc = pnr_doc;
  if d.data_stoc is not null and d.da_nu_scazut_total_stoc then
    raise exception using errcode = 'QR001', message = 'Rezervarea este deja facuta (rezervare completa)';
  end if;
  if not exists (select from o_cmdc_rezervare_linii(pdata_doc, ptip_doc, pnr_doc) r where r.cerere > 0) then
    raise exception using errcode = 'QR001', message = 'Nu exista cantitati ramase de rezervat!';
  end if;
  -- a first reservation and a completion alike take what the lines ask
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
  perform o_cmdc_rezervare_stampila(pdata_doc, ptip_doc, pnr_doc);
  return vnr;
end $$;

-- The database-side names of the same operations.
create function o_stoc_rezervare(pdata_doc date, ptip_doc text, pnr_doc text) returns text
language sql as $$ select o_cmdc_rezervare($1, $2, $3, null) $$;

-- "Anulare Rezervare" of the whole order, the order locked first. While no
-- document took from its reservation's lots: the reservation receipts
-- cancelled and deleted, then the order's takes (o_rezervare_anul; the
-- receipts of a reservation are cancelled only this way: o_stoc_scad_anul
-- refuses them otherwise). Otherwise line by line, as "Anuleaza Rezervarea
-- pozitiei" (o_cmdc_rezervare_anul_linie): a line only its own freeing
-- transfers took from is undone with them, a line delivered from sends back
-- what it still holds. Refused (QR001), nothing changed: goods taken out of
-- the reservation by another road (that document named), nothing left to
-- cancel, or what is left asked by a document of the order not operated yet
-- (named).
create function o_cmdc_rezervare_anul(pdata_doc date, ptip_doc text, pnr_doc text) returns boolean
language plpgsql as $$
declare
  d doc;
  vscv integer;
  v text;
  vmotiv text;
  n integer := 0;
begin
  select * into d from doc x where (x.data_doc, x.tip_doc, x.nr_doc) = (pdata_doc, ptip_doc, pnr_doc) for update;
  if not found then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s %s din %s nu exista.', ptip_doc, pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'));
  end if;
  if not exists (select from doc h
                   join doc_poz_stoc s on (s.data_doc_i, s.tip_doc_i, s.nr_doc_i) = (h.data_doc, h.tip_doc, h.nr_doc)
                  where h.tip_doc = 'NIR' and (h.data_doc_baza, h.tip_doc_baza, h.nr_doc_baza) = (pdata_doc, ptip_doc, pnr_doc)
                    and (s.data_doc_e, s.tip_doc_e, s.nr_doc_e) <> (s.data_doc_i, s.tip_doc_i, s.nr_doc_i)) then
    perform set_config('qir.rezervare_anulare', 'da', true);
    perform o_rezervare_anul(pdata_doc, ptip_doc, pnr_doc);
    perform set_config('qir.rezervare_anulare', '', true);
    perform o_cmdc_rezervare_stampila(pdata_doc, ptip_doc, pnr_doc);
    return true;
  end if;
  for vscv in
    select distinct q.scv_initial from doc n
      join doc_poz q on (q.data_doc, q.tip_doc, q.nr_doc) = (n.data_doc, n.tip_doc, n.nr_doc)
     where n.tip_doc = 'NIR' and (n.data_doc_baza, n.tip_doc_baza, n.nr_doc_baza) = (pdata_doc, ptip_doc, pnr_doc)
       and (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial) = (pdata_doc, ptip_doc, pnr_doc)
     order by 1
  loop
    v := o_cmdc_rezervare_anul_linie(d, vscv, qir_emitent(), false);
    if v is null then
      n := n + 1;
    elsif vmotiv is null or vmotiv like 'Pozitia % nu are rezervare de anulat' then
      vmotiv := v;
    end if;
  end loop;
  if n = 0 then
    raise exception using errcode = 'QR001',
      message = case when vmotiv is null or vmotiv like 'Pozitia % nu are rezervare de anulat'
                     then 'Nu exista rezervare de anulat' else vmotiv end;
  end if;
  return true;
end $$;

create function o_stoc_rezervare_anul(pdata_doc date, ptip_doc text, pnr_doc text) returns boolean
language sql as $$ select o_cmdc_rezervare_anul($1, $2, $3) $$;

-- The reservations of an order, one row per line of its reservation
-- receipts: the order line (scv), the article, what was reserved and what of
-- it the line still holds in the reservation warehouse (the line's count,
-- o_cmdc_rezervare_linii.tinut, shown on its newest receipt lines first: an
-- older receipt's goods went out first), and the receipt line (*_i).
create view doc_poz_rez as
select x.data_doc, x.tip_doc, x.nr_doc, x.scv, x.articol, x.cant_rez_initial,
       case when x.data_stoc is null then 0
            else least(x.cant_rez_initial, greatest(coalesce(t.tinut, 0) - (x.mai_noi - x.cant_rez_initial), 0)) end
         as cant_rez_sold,
       x.data_doc_i, x.tip_doc_i, x.nr_doc_i, x.scv_i
  from (select q.data_doc_initial as data_doc, q.tip_doc_initial as tip_doc, q.nr_doc_initial as nr_doc,
               q.scv_initial as scv, q.articol, q.cant as cant_rez_initial, n.data_stoc,
               q.data_doc as data_doc_i, q.tip_doc as tip_doc_i, q.nr_doc as nr_doc_i, q.scv as scv_i,
               sum(q.cant) filter (where n.data_stoc is not null)
                 over (partition by q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial, q.scv_initial
                       order by n.data_stoc is null, q.data_doc desc, q.nr_doc desc, q.scv desc) as mai_noi
          from doc n
          join doc_poz q on (q.data_doc, q.tip_doc, q.nr_doc) = (n.data_doc, n.tip_doc, n.nr_doc)
         where n.tip_doc = 'NIR' and n.tip_doc_baza = 'Cmd_C'
           and (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial) = (n.data_doc_baza, n.tip_doc_baza, n.nr_doc_baza)) x
  left join lateral (select r.tinut from o_cmdc_rezervare_linii(x.data_doc, x.tip_doc, x.nr_doc, x.scv) r) t on true;

-- What each line of an order still has to reserve: what a reservation step
-- would take for it (o_cmdc_rezervare_linii.cerere: its rest to deliver
-- less what it holds), with what other open orders hold reserved of the
-- same article (cant_sold), the client and the delivery date.
create view view_rest_de_rezervat_cmd as
select d.data_doc as data_cmd, d.tip_doc as tip_cmd, d.nr_doc as nr_cmd,
       d.data_doc, d.tip_doc, d.nr_doc, r.scv, r.articol,
       r.cerere as cant_nerezervata,
       coalesce((select sum(z.cant_rez_sold) from doc_poz_rez z
                  join doc o on (o.data_doc, o.tip_doc, o.nr_doc) = (z.data_doc, z.tip_doc, z.nr_doc)
                 where z.articol = r.articol and o.data_anulare is null and o.data_inchidere is null
                   and (z.data_doc, z.tip_doc, z.nr_doc) <> (d.data_doc, d.tip_doc, d.nr_doc)), 0) as cant_sold,
       d.partener, d.data_livrare
  from doc d
  cross join lateral o_cmdc_rezervare_linii(d.data_doc, d.tip_doc, d.nr_doc) r
 where d.tip_doc = 'Cmd_C' and r.cerere > 0;

-- "Anuleaza Rezervarea pozitiei": the reservation of one order line
-- cancelled (o_cmdc_rezervare_anul_linie), the order locked first; the
-- order's state stamped again. Refused with nothing changed (QR001) when the
-- order does not exist, when the line holds no reservation (a second
-- operator cancelling the same line waits for the order the first holds,
-- then finds nothing to cancel), and for the reasons of
-- o_cmdc_rezervare_anul_linie.
create function o_cmdc_rezervare_anul_pozitie(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer,
                                              pemitent text default null) returns boolean
language plpgsql as $$
declare
  d doc;
begin
  select * into d from doc x where (x.data_doc, x.tip_doc, x.nr_doc) = (pdata_doc, ptip_doc, pnr_doc) for update;
  if not found then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s %s din %s nu exista.', ptip_doc, pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'));
  end if;
  perform o_cmdc_rezervare_anul_linie(d, pscv, coalesce(pemitent, qir_emitent()), true);
  return true;
end $$;

-- The takes out of order d's reservation lots that concern its line pscv:
-- those that belong to the line (o_cmdc_rezervare_linii's rule: the order
-- line the taker names) and those taken from the line's own lots, each with
-- how it was taken:
--   'eliberare'  a transfer that freed the line (made from the order, its
--                lines naming the line)
--   'livrare'    the order's own road: a note or an invoice (only the
--                order's own take its reserved lots: o_stoc_rezervare_a), a
--                freeing transfer naming a line of the order, a return
--   'alt_drum'   anything else that took goods out (cant > 0)
-- with the taker's document (*_e) and, for a freeing transfer, whether its
-- receipt's lots are untouched (intacta).
create function o_cmdc_rezervare_luari(d doc, pscv integer)
returns table (data_doc_e date, tip_doc_e varchar, nr_doc_e varchar, cant numeric, fel text, intacta boolean)
language sql stable as $$
  with loturi as (
    select q.data_doc, q.tip_doc, q.nr_doc, q.scv, q.scv_initial
      from doc n
      join doc_poz q on (q.data_doc, q.tip_doc, q.nr_doc) = (n.data_doc, n.tip_doc, n.nr_doc)
     where n.tip_doc = 'NIR' and n.data_stoc is not null
       and (n.data_doc_baza, n.tip_doc_baza, n.nr_doc_baza) = (d.data_doc, d.tip_doc, d.nr_doc)
       and (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial) = (d.data_doc, d.tip_doc, d.nr_doc)
       and q.cant > 0
  ), luari as (
    select s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.cant, l.scv_initial as scv_lot, h.tip_doc_baza,
           (h.data_doc_baza, h.tip_doc_baza, h.nr_doc_baza) = (d.data_doc, d.tip_doc, d.nr_doc) as din_comanda,
           case when (e.data_doc_initial, e.tip_doc_initial, e.nr_doc_initial) = (d.data_doc, d.tip_doc, d.nr_doc)
                  then e.scv_initial
                when (y.data_doc_initial, y.tip_doc_initial, y.nr_doc_initial) = (d.data_doc, d.tip_doc, d.nr_doc)
                  then y.scv_initial end as scv_numit
      from loturi l
      join doc_poz_stoc s on (s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i) = (l.data_doc, l.tip_doc, l.nr_doc, l.scv)
      join doc_poz e on (e.data_doc, e.tip_doc, e.nr_doc, e.scv) = (s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e)
      join doc h on (h.data_doc, h.tip_doc, h.nr_doc) = (e.data_doc, e.tip_doc, e.nr_doc)
      left join doc_poz y on (y.data_doc, y.tip_doc, y.nr_doc, y.scv)
                             = (e.data_doc_initial, e.tip_doc_initial, e.nr_doc_initial, e.scv_initial)
     where (s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e) <> (s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i)
  )
  select x.data_doc_e, x.tip_doc_e, x.nr_doc_e, x.cant,
         case when x.tip_doc_e = 'BT' and x.din_comanda and x.scv_numit = pscv then 'eliberare'
              when x.tip_doc_e in ('AVZ_C', 'FactCI', 'FactCE')
                   or (x.tip_doc_e = 'BT' and x.din_comanda and x.scv_numit is not null) then 'livrare'
              when x.cant > 0 then 'alt_drum'
              else 'livrare' end,
         x.tip_doc_e = 'BT'
           and not exists (select from doc r
                             join doc_poz_stoc t on (t.data_doc_i, t.tip_doc_i, t.nr_doc_i) = (r.data_doc, r.tip_doc, r.nr_doc)
                            where r.tip_doc = 'NIR'
                              and (r.data_doc_baza, r.tip_doc_baza, r.nr_doc_baza) = (x.data_doc_e, x.tip_doc_e, x.nr_doc_e)
                              and (t.data_doc_e, t.tip_doc_e, t.nr_doc_e, t.scv_e)
                                  <> (t.data_doc_i, t.tip_doc_i, t.nr_doc_i, t.scv_i))
    from luari x
   where coalesce(x.scv_numit, x.scv_lot) = pscv or x.scv_lot = pscv
$$;

-- The reservation of one line of order d cancelled; the caller holds the
-- order. Returns null when done; otherwise (pstrict false) the reason
-- nothing was done, which pstrict raises instead (QR001):
--  * no reservation receipt names the line: "Pozitia n nu are rezervare de
--    anulat";
--  * a locked period;
--  * goods of the line's reservation taken by a document that is neither a
--    note nor an invoice of the order nor a transfer freeing it, nor a
--    return of them (o_cmdc_rezervare_luari 'alt_drum'): another road,
--    refused naming that document (its stock operation is cancelled first);
--  * what the line still holds there is all asked by a note or invoice of
--    the order not operated yet: refused naming it (operated or deleted
--    first);
--  * nothing left there.
-- Nothing took the line's reservation but the transfers that freed it,
-- whose receipts' lots nobody took from: those transfers and their receipts
-- are cancelled and deleted (newest first), then the line's receipt lines
-- leave the reservation warehouse and its takes go back to the source lots
-- they came from, each lot getting back exactly what it gave, at its own
-- value; a receipt left without lines is deleted: the line is as if never
-- reserved. Delivered from (or taken from by another line's documents):
-- what the line still holds there and no document of the order asks
-- (o_cmdc_rezervat_liber) goes back to the source warehouse by a transfer
-- made from the order, with its receipt there (o_cmdc_rezervare_elibereaza);
-- the order's takes, its reservation receipts and its delivered documents
-- stay as they are. Either way the order is stamped again.
-- Lock order: the order (the source, by the caller), then the receipts' and
-- the freeing transfers' headers, the order line and the receipt lines,
-- then the lots.
create function o_cmdc_rezervare_anul_linie(d doc, pscv integer, pemitent text, pstrict boolean) returns text
language plpgsql as $$
declare
  r record;
  vbt record;
  v text;
  vliber numeric;
  vtinut numeric;
begin
  perform 1 from doc n
   where n.tip_doc = 'NIR' and (n.data_doc_baza, n.tip_doc_baza, n.nr_doc_baza) = (d.data_doc, d.tip_doc, d.nr_doc)
     and exists (select from doc_poz q
                  where (q.data_doc, q.tip_doc, q.nr_doc) = (n.data_doc, n.tip_doc, n.nr_doc)
                    and (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial, q.scv_initial)
                        = (d.data_doc, d.tip_doc, d.nr_doc, pscv))
   order by n.data_doc, n.nr_doc
   for update of n;
  if not found then
    v := format('Pozitia %s nu are rezervare de anulat', pscv);
    if pstrict then
      raise exception using errcode = 'QR001', message = v;
    end if;
    return v;
  end if;
  if o_stoc_perioada_blocata(d.data_doc, d.tip_doc) or o_stoc_perioada_blocata(d.data_doc, 'NIR') then
    raise exception using errcode = 'QR001', message = 'Operatiune refuzata! Data operarii anterioara perioadei contabile';
  end if;
  -- the transfers that freed the line, then their receipts
  perform 1 from doc b
   where b.tip_doc = 'BT' and (b.data_doc_baza, b.tip_doc_baza, b.nr_doc_baza) = (d.data_doc, d.tip_doc, d.nr_doc)
     and exists (select from doc_poz q
                  where (q.data_doc, q.tip_doc, q.nr_doc) = (b.data_doc, b.tip_doc, b.nr_doc)
                    and (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial, q.scv_initial)
                        = (d.data_doc, d.tip_doc, d.nr_doc, pscv))
   order by b.data_doc, b.nr_doc
   for update of b;
  perform 1 from doc h join doc b on (b.data_doc, b.tip_doc, b.nr_doc) = (h.data_doc_baza, h.tip_doc_baza, h.nr_doc_baza)
   where h.tip_doc = 'NIR' and b.tip_doc = 'BT'
     and (b.data_doc_baza, b.tip_doc_baza, b.nr_doc_baza) = (d.data_doc, d.tip_doc, d.nr_doc)
     and exists (select from doc_poz q
                  where (q.data_doc, q.tip_doc, q.nr_doc) = (b.data_doc, b.tip_doc, b.nr_doc)
                    and (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial, q.scv_initial)
                        = (d.data_doc, d.tip_doc, d.nr_doc, pscv))
   order by h.data_doc, h.nr_doc
   for update of h;
  -- the order line and its receipt lines, then the lots it took from
  perform 1 from doc_poz p
   where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (d.data_doc, d.tip_doc, d.nr_doc, pscv)
      or ((p.data_doc_initial, p.tip_doc_initial, p.nr_doc_initial, p.scv_initial) = (d.data_doc, d.tip_doc, d.nr_doc, pscv)
          and exists (select from doc n where (n.data_doc, n.tip_doc, n.nr_doc) = (p.data_doc, p.tip_doc, p.nr_doc)
                         and n.tip_doc = 'NIR'
                         and (n.data_doc_baza, n.tip_doc_baza, n.nr_doc_baza) = (d.data_doc, d.tip_doc, d.nr_doc)))
   order by p.articol, p.data_doc, p.tip_doc, p.nr_doc, p.scv
   for no key update of p;
  perform 1 from doc_poz p
   where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) in
         (select s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i from doc_poz_stoc s
           where (s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e) = (d.data_doc, d.tip_doc, d.nr_doc, pscv))
   order by p.articol, p.data_doc, p.tip_doc, p.nr_doc, p.scv
   for no key update of p;
  -- how the line's reservation was taken from
  select count(*) as luari,
         count(*) filter (where x.fel = 'eliberare' and x.intacta) as desfacute,
         (array_agg(format('%s nr %s din %s', x.tip_doc_e, x.nr_doc_e, to_char(x.data_doc_e, 'DD.MM.YYYY'))
                    order by x.data_doc_e, x.tip_doc_e, x.nr_doc_e) filter (where x.fel = 'alt_drum'))[1] as alt_drum
    into r
    from o_cmdc_rezervare_luari(d, pscv) x;
  if r.alt_drum is not null then
    raise exception using errcode = 'QR001',
      message = format('Rezervarea pozitiei %s a fost scoasa din magazia de rezervare %s prin %s; '
                       'anulati intai operarea in stoc a acestuia', pscv, d.magazie_dest, r.alt_drum);
  end if;

  if r.luari > r.desfacute then
    -- delivered from: what it holds and nothing of the order asks goes back
    select x.tinut into vtinut from o_cmdc_rezervare_linii(d.data_doc, d.tip_doc, d.nr_doc, pscv) x;
    vliber := o_cmdc_rezervat_liber(d.data_doc, d.tip_doc, d.nr_doc, pscv, d.magazie_dest);
    if vliber <= 0 then
      -- held, but asked by a document of the order not operated yet
      select format('Rezervarea pozitiei %s este ceruta de %s nr %s din %s, neoperat in stoc; '
                    'operati-l sau stergeti-l intai', pscv, g.tip_doc, g.nr_doc, to_char(g.data_doc, 'DD.MM.YYYY'))
        into v
        from doc_poz q join doc g on (g.data_doc, g.tip_doc, g.nr_doc) = (q.data_doc, q.tip_doc, q.nr_doc)
       where (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial, q.scv_initial)
             = (d.data_doc, d.tip_doc, d.nr_doc, pscv)
         and q.tip_doc in ('AVZ_C', 'FactCI', 'FactCE') and g.data_anulare is null and g.data_stoc is null
         and g.magazie_sursa = d.magazie_dest and coalesce(vtinut, 0) > 0
       order by g.data_doc, g.tip_doc, g.nr_doc limit 1;
      v := coalesce(v, format('Pozitia %s nu are rezervare de anulat', pscv));
      if pstrict then
        raise exception using errcode = 'QR001', message = v;
      end if;
      return v;
    end if;
    perform o_cmdc_rezervare_elibereaza(d, pscv, pemitent, vliber);
    perform o_actiuni_doc_ins(pemitent, format('anulare rezervare pozitia %s', pscv), d.data_doc, d.tip_doc, d.nr_doc);
    perform o_cmdc_rezervare_stampila(d.data_doc, d.tip_doc, d.nr_doc);
    return null;
  end if;

  -- only its own freeing transfers took from it: they go first, their receipts before them
  perform set_config('qir.rezervare_anulare', 'da', true);
  for vbt in
    select distinct x.data_doc_e, x.tip_doc_e, x.nr_doc_e from o_cmdc_rezervare_luari(d, pscv) x
     order by 1 desc, 3 desc
  loop
    for r in
      select h.data_doc, h.tip_doc, h.nr_doc from doc h
       where h.tip_doc = 'NIR' and (h.data_doc_baza, h.tip_doc_baza, h.nr_doc_baza) = (vbt.data_doc_e, vbt.tip_doc_e, vbt.nr_doc_e)
       order by h.data_doc, h.nr_doc
    loop
      perform o_stoc_scad_anul(pemitent, r.data_doc, r.tip_doc::text, r.nr_doc::text);
      delete from doc h where (h.data_doc, h.tip_doc, h.nr_doc) = (r.data_doc, r.tip_doc, r.nr_doc);
    end loop;
    perform o_stoc_scad_anul(pemitent, vbt.data_doc_e, vbt.tip_doc_e::text, vbt.nr_doc_e::text);
    delete from doc h where (h.data_doc, h.tip_doc, h.nr_doc) = (vbt.data_doc_e, vbt.tip_doc_e, vbt.nr_doc_e);
  end loop;
  perform set_config('qir.rezervare_anulare', '', true);

  perform set_config('qir.stoc_operare', 'da', true);
  delete from doc_poz q using doc n
   where (n.data_doc, n.tip_doc, n.nr_doc) = (q.data_doc, q.tip_doc, q.nr_doc)
     and n.tip_doc = 'NIR' and (n.data_doc_baza, n.tip_doc_baza, n.nr_doc_baza) = (d.data_doc, d.tip_doc, d.nr_doc)
     and (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial, q.scv_initial) = (d.data_doc, d.tip_doc, d.nr_doc, pscv);
  -- an emptied receipt: its stock stamp goes first (an operated document is never deleted)
  update doc n set data_stoc = null, da_nu_scazut_total_stoc = false
   where n.tip_doc = 'NIR' and (n.data_doc_baza, n.tip_doc_baza, n.nr_doc_baza) = (d.data_doc, d.tip_doc, d.nr_doc)
     and not exists (select from doc_poz q where (q.data_doc, q.tip_doc, q.nr_doc) = (n.data_doc, n.tip_doc, n.nr_doc));
  delete from doc n
   where n.tip_doc = 'NIR' and (n.data_doc_baza, n.tip_doc_baza, n.nr_doc_baza) = (d.data_doc, d.tip_doc, d.nr_doc)
     and not exists (select from doc_poz q where (q.data_doc, q.tip_doc, q.nr_doc) = (n.data_doc, n.tip_doc, n.nr_doc));
  delete from doc_poz_stoc s
   where (s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e) = (d.data_doc, d.tip_doc, d.nr_doc, pscv);
  perform set_config('qir.stoc_operare', '', true);
  perform o_actiuni_doc_ins(pemitent, format('anulare rezervare pozitia %s', pscv), d.data_doc, d.tip_doc, d.nr_doc);
  perform o_cmdc_rezervare_stampila(d.data_doc, d.tip_doc, d.nr_doc);
  return null;
end $$;

-- The reservation state of an order stamped again from what its lines hold
-- (o_cmdc_rezervare_linii): not reserved when no line holds anything in the
-- reservation warehouse (nor took what its receipt has not received yet),
-- complete when no line asks anything more, partly reserved otherwise. The
-- stock stamp's date stays while the order holds something.
create function o_cmdc_rezervare_stampila(pdata_doc date, ptip_doc text, pnr_doc text) returns void
language plpgsql as $$
declare
  vinainte text := coalesce(current_setting('qir.stoc_operare', true), '');
  vtine boolean;
  vtotal boolean;
begin
  select coalesce(bool_or(r.luat - r.iesit > 0), false), coalesce(bool_and(r.cerere = 0), true)
    into vtine, vtotal
    from o_cmdc_rezervare_linii(pdata_doc, ptip_doc, pnr_doc) r;
  perform set_config('qir.stoc_operare', 'da', true);
  if not vtine then
    update doc set data_stoc = null, da_nu_scazut_total_stoc = false
     where (data_doc, tip_doc, nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
       and (data_stoc is not null or da_nu_scazut_total_stoc);
  else
    update doc set data_stoc = coalesce(data_stoc, localtimestamp), da_nu_scazut_total_stoc = vtotal
     where (data_doc, tip_doc, nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
       and (data_stoc is null or da_nu_scazut_total_stoc is distinct from vtotal);
  end if;
  perform set_config('qir.stoc_operare', vinainte, true);
end $$;

-- Whether a client order holds anything in its reservation warehouse (or
-- took what its receipt has not received yet): the stock guards' "operated"
-- for an order whose stamp is set (db/stock/50_stoc_garda.sql).
create function o_cmdc_rezervare_tine(pdata_doc date, ptip_doc text, pnr_doc text) returns boolean
language sql stable as $$
  select exists (select from o_cmdc_rezervare_linii(pdata_doc, ptip_doc, pnr_doc) r where r.luat - r.iesit > 0)
$$;

-- What a line of an order holds in its reservation warehouse goes back to
-- the order's source warehouse, pcant of it: a transfer note (BT) made from
-- the order, from the reservation warehouse to the source, one line per
-- reservation lot it takes from, naming the order line (what it carries no
-- longer belongs to the line: o_cmdc_rezervare_linii), and the receipt
-- (NIR) in the source warehouse made from the transfer at the value of its
-- takes; both operated, dated today. The lots are the order's reservation
-- lots of the line's article: the line's own first, then the other lines'
-- (a note of one line may have taken another's lot: the order's lots of
-- an article hold what its lines of that article hold), the newest first
-- (the older ones stay for the deliveries, which take the oldest), each at
-- its value. The caller holds the order, the line's receipts and their
-- lines; the article's other lots are locked here, in the lots' order.
-- Refused when the lots do not hold pcant.
create function o_cmdc_rezervare_elibereaza(d doc, pscv integer, pemitent text, pcant numeric)
returns text
language plpgsql as $$
declare
  vzi date := current_date;
  vbt text;
  vnir text;
  q record;
  n integer := 0;
  vrest numeric := pcant;
  vcant numeric;
  varticol varchar;
begin
  if o_stoc_perioada_blocata(vzi, 'BT') or o_stoc_perioada_blocata(vzi, 'NIR') then
    raise exception using errcode = 'QR001', message = 'Operatiune refuzata! Data operarii anterioara perioadei contabile';
  end if;
  select p.articol into varticol from doc_poz p where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (d.data_doc, d.tip_doc, d.nr_doc, pscv);
  perform 1 from doc_poz p
    join doc h on (h.data_doc, h.tip_doc, h.nr_doc) = (p.data_doc, p.tip_doc, p.nr_doc)
   where h.tip_doc = 'NIR' and h.data_stoc is not null
     and (h.data_doc_baza, h.tip_doc_baza, h.nr_doc_baza) = (d.data_doc, d.tip_doc, d.nr_doc)
     and (p.data_doc_initial, p.tip_doc_initial, p.nr_doc_initial) = (d.data_doc, d.tip_doc, d.nr_doc)
     and p.articol = varticol and p.cant > 0
   order by p.articol, p.data_doc, p.tip_doc, p.nr_doc, p.scv
   for no key update of p;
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
       and (p.data_doc_initial, p.tip_doc_initial, p.nr_doc_initial) = (d.data_doc, d.tip_doc, d.nr_doc)
       and p.articol = varticol and p.cant > 0
     order by p.scv_initial = pscv desc, p.data_doc desc, p.nr_doc desc, p.scv desc
  loop
    continue when q.sold <= 0;
    exit when vrest <= 0;
    vcant := least(q.sold, vrest);
    vrest := vrest - vcant;
    n := n + 1;
    insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, lot, data_expirare,
                         data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial)
    values (vzi, 'BT', vbt, n, q.articol, q.um, vcant, q.pret, q.proc_tva, q.lot, q.data_expirare,
            d.data_doc, d.tip_doc, d.nr_doc, pscv);
    insert into doc_poz_stoc (data_doc_e, tip_doc_e, nr_doc_e, scv_e, data_doc_i, tip_doc_i, nr_doc_i, scv_i, cant)
    values (vzi, 'BT', vbt, n, q.data_doc, q.tip_doc, q.nr_doc, q.scv, vcant);
  end loop;
  if n = 0 or vrest > 0 then
    raise exception using errcode = 'QR001',
      message = format('Rezervarea pozitiei %s nu mai are in magazia %s cantitatea de eliberat (%s)', pscv,
                       d.magazie_dest, trim_scale(pcant));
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

-- A freeing transfer (o_cmdc_rezervare_elibereaza) and its receipt are held
-- as the reservation's own receipt is: their stock operation is cancelled
-- only by the cancellation of the order's reservation ("Anulare Rezervare",
-- "Anuleaza Rezervarea pozitiei", which undoes them while nothing took the
-- goods they brought back), never on its own: the order's line would hold
-- again what its reservation warehouse no longer has. Refused naming the
-- order (called by o_stoc_scad_anul).
create function o_cmdc_eliberare_refuz(d doc) returns void
language plpgsql stable as $$
declare
  o record;
begin
  if coalesce(current_setting('qir.rezervare_anulare', true), '') = 'da' then
    return;
  end if;
  select c.data_doc, c.tip_doc, c.nr_doc into o
    from doc b
    join doc c on (c.data_doc, c.tip_doc, c.nr_doc) = (b.data_doc_baza, b.tip_doc_baza, b.nr_doc_baza)
   where b.tip_doc = 'BT' and c.tip_doc = 'Cmd_C'
     and ((d.tip_doc = 'BT' and (b.data_doc, b.tip_doc, b.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc))
          or (d.tip_doc = 'NIR' and (b.data_doc, b.tip_doc, b.nr_doc) = (d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza)))
     and exists (select from doc_poz q
                  where (q.data_doc, q.tip_doc, q.nr_doc) = (b.data_doc, b.tip_doc, b.nr_doc)
                    and (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial) = (c.data_doc, c.tip_doc, c.nr_doc));
  if found then
    raise exception using errcode = 'QR001',
      message = format('Document creat prin eliberarea rezervarii comenzii %s nr %s din %s! Folositi anularea '
                       'rezervarii din Comanda Client!', o.tip_doc, o.nr_doc, to_char(o.data_doc, 'DD.MM.YYYY'));
  end if;
end $$;

-- What each line of an order (pscv: that line only) holds in its
-- reservation warehouse beyond what it has left to hand out there and
-- beyond what the order's documents there not operated yet still ask (the
-- one count o_cmdc_rezervare_linii): what a lowering or a closing sends
-- back to the source. 0 or less: nothing to send back.
create function o_cmdc_rezervare_de_eliberat(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer default null)
returns table (scv integer, liber numeric)
language sql stable as $$
  select r.scv, least(r.tinut - r.de_livrat, r.tinut - r.cerut_nescazut)
    from o_cmdc_rezervare_linii(pdata_doc, ptip_doc, pnr_doc, pscv) r
   order by r.scv
$$;

-- A reserved order's line whose quantity changed (the stock guard lets it
-- through: o_stoc_garda_cant; the line's own rules held before: not below
-- what was delivered, repriced only while something is left). Lowered, what
-- the line holds in the reservation warehouse beyond what it still has to
-- hand out there (o_cmdc_rezervare_linii: its rest to deliver, nothing once
-- the order is closed, and what the order's documents there ask) goes back
-- to the source warehouse (o_cmdc_rezervare_elibereaza). The order is
-- stamped again (a raised line leaves it partly reserved). The line never
-- holds more than it has to hand out: refused otherwise with the stock
-- guard's text. The order's header is taken without waiting (the line is
-- held already: a session that holds the order, reserving, cancelling or
-- generating, may need the line next): a reserved order is refused at once
-- when another session holds it (an unreserved one has nothing to follow).
-- In a locked period, refused as any line of an operated document.
-- What the reserved order d's line pscv (every line, when null) holds in
-- the reservation warehouse beyond what it has left to deliver and what its
-- notes there not operated yet still ask goes back to the source warehouse
-- (o_cmdc_rezervare_elibereaza), logged on the order as "<pmotiv> pozitia N:
-- eliberat Q". The order's receipts' headers are locked first, then their
-- lines naming the line(s), and only then is what they hold counted (a note
-- operated from the reservation at the same time is waited for). The caller
-- holds the order's header. Used by a lowered line and by the closing
-- (what each line sends back: o_cmdc_rezervare_de_eliberat).
create function o_cmdc_rezervare_elibereaza_liber(d doc, pscv integer, pmotiv text) returns void
language plpgsql as $$
declare
  k record;
begin
  perform 1 from doc n
   where n.tip_doc = 'NIR' and (n.data_doc_baza, n.tip_doc_baza, n.nr_doc_baza) = (d.data_doc, d.tip_doc, d.nr_doc)
   order by n.data_doc, n.nr_doc
   for update of n;
  perform 1 from doc_poz p join doc n on (n.data_doc, n.tip_doc, n.nr_doc) = (p.data_doc, p.tip_doc, p.nr_doc)
   where n.tip_doc = 'NIR' and (n.data_doc_baza, n.tip_doc_baza, n.nr_doc_baza) = (d.data_doc, d.tip_doc, d.nr_doc)
     and (p.data_doc_initial, p.tip_doc_initial, p.nr_doc_initial) = (d.data_doc, d.tip_doc, d.nr_doc)
     and (pscv is null or p.scv_initial = pscv)
   order by p.articol, p.data_doc, p.tip_doc, p.nr_doc, p.scv
   for no key update of p;
  for k in select x.scv, x.liber from o_cmdc_rezervare_de_eliberat(d.data_doc, d.tip_doc, d.nr_doc, pscv) x loop
    continue when k.liber <= 0;
    perform o_cmdc_rezervare_elibereaza(d, k.scv, qir_emitent(), k.liber);
    perform o_actiuni_doc_ins(qir_emitent(),
                              left(format('%s pozitia %s: eliberat %s', pmotiv, k.scv, trim_scale(k.liber)), 50),
                              d.data_doc, d.tip_doc, d.nr_doc);
  end loop;
end $$;

create function o_cmdc_poz_rezervare_urmeaza() returns trigger
language plpgsql as $$
declare
  d doc;
  vmesaj constant text := 'Document operat in stoc! Anulati operarea in stoc inainte de modificarea pozitiilor.';
begin
  select * into d from doc x where (x.data_doc, x.tip_doc, x.nr_doc) = (new.data_doc, new.tip_doc, new.nr_doc)
     for no key update skip locked;
  if not found then
    if exists (select from doc x where (x.data_doc, x.tip_doc, x.nr_doc) = (new.data_doc, new.tip_doc, new.nr_doc)
                                   and x.data_stoc is not null) then
      raise exception using errcode = 'QR001',
        message = 'Documentul este operat in stoc de alt operator in acest moment, reincercati!',
        detail = format('%s %s din %s', new.tip_doc, new.nr_doc, to_char(new.data_doc, 'DD.MM.YYYY'));
    end if;
    return null;
  end if;
  if d.data_stoc is null then
    return null;
  end if;
  if o_stoc_perioada_blocata(d.data_doc, d.tip_doc) then
    perform o_stoc_garda_refuz(d, vmesaj);
  end if;
  if new.cant < old.cant then
    perform o_cmdc_rezervare_elibereaza_liber(d, new.scv, 'scadere');
  end if;
  if exists (select from o_cmdc_rezervare_linii(d.data_doc, d.tip_doc, d.nr_doc, new.scv) r
              where r.luat - r.iesit > r.de_livrat) then
    perform o_stoc_garda_refuz(d, vmesaj);
  end if;
  perform o_cmdc_rezervare_stampila(d.data_doc, d.tip_doc, d.nr_doc);
  return null;
end $$;

create trigger doc_poz_cmdc_rezervare_urmeaza after update of cant on doc_poz
  for each row
  when (new.tip_doc = 'Cmd_C' and old.cant is distinct from new.cant
        and current_setting('qir.stoc_operare', true) is distinct from 'da')
  execute function o_cmdc_poz_rezervare_urmeaza();

-- An order closed ("Data Inchid", data_inchidere, reached: today or
-- earlier) has nothing left to deliver: what its lines still hold in the
-- reservation warehouse beyond what its documents there still ask (a note
-- of the order not operated yet) goes back to the source warehouse, as a
-- lowering of its lines to what was delivered sends it (the transfer and
-- its receipt of o_cmdc_rezervare_elibereaza); the order is stamped again
-- and then reads as not reserved. Reopened (the date cleared or moved past
-- today) it stays so: it has its rest to deliver again and "Rezervare Stoc"
-- reserves it as an unreserved order. An order that holds nothing there
-- (never reserved, delivered in full, cancelled) closes with nothing done.
-- Runs in the statement's transaction. Lock order: the order's header (the
-- row being updated), its receipts' headers, their lines, then the lots
-- (o_cmdc_rezervare_elibereaza); what is held is counted once they are held,
-- so a note of the order's rest being operated from the reservation at the
-- same time is waited for and the goods are used once.
create function o_cmdc_inchidere_rezervare() returns trigger
language plpgsql as $$
declare
  vinchis boolean := new.data_inchidere is not null and new.data_inchidere <= current_date;
begin
  if not exists (select from doc n
                  where n.tip_doc = 'NIR' and n.data_stoc is not null
                    and (n.data_doc_baza, n.tip_doc_baza, n.nr_doc_baza) = (new.data_doc, new.tip_doc, new.nr_doc)) then
    return null;
  end if;
  if vinchis then
    perform o_cmdc_rezervare_elibereaza_liber(new, null, 'inchidere');
  end if;
  perform o_cmdc_rezervare_stampila(new.data_doc, new.tip_doc, new.nr_doc);
  return null;
end $$;

-- (also any later save of the header of an order whose closing has come
-- and which is still stamped as holding: a closing typed for a later day
-- frees once that day has come, o_cmdc_inchideri_ajunse; never the order's
-- own stamp written by the stock functions)
create trigger doc_cmdc_inchidere_rezervare after update on doc
  for each row
  when (new.tip_doc = 'Cmd_C'
        and (old.data_inchidere is distinct from new.data_inchidere
             or (new.data_inchidere <= current_date and old.data_stoc is not null and new.data_stoc is not null
                 and current_setting('qir.stoc_operare', true) is distinct from 'da')))
  execute function o_cmdc_inchidere_rezervare();

-- The client orders closed for a day that has come since ("Data Inchid"
-- typed for a later day: its trigger found the order still open) and still
-- holding in their reservation warehouse more than they have to hand out
-- there: freed as a closing on its own day frees them
-- (o_cmdc_rezervare_elibereaza_liber, the one count o_cmdc_rezervare_linii,
-- which reads the closing against the current date, the connection's day),
-- and stamped again. Only the orders with a line of one of particole, when
-- given. An order whose goods there are all asked by its documents not
-- operated yet has nothing to free: it is passed by without a lock. Every
-- road that takes stock or reads what is free calls it (through the
-- document's call below) before it locks anything of its own: the stock
-- operation of every document (o_stoc_antet_verificat: o_stoc_scad, the lot
-- offer's discharge, the re-operation of a line; the note's and the boxes'
-- discharges before their header), the lot offers' readings, the stock
-- checks and forecast of a document, the order's reservation state, a
-- reservation, the note of an order's rest, a launch. Lock order: each
-- order (key order, waited for), then its receipts, their lines, the lots,
-- as the closing. The caller's stock flag (qir.stoc_operare) is its own
-- again afterwards.
create function o_cmdc_inchideri_ajunse(particole varchar[] default null) returns void
language plpgsql as $$
declare
  k record;
  d doc;
  vinainte text := coalesce(current_setting('qir.stoc_operare', true), '');
begin
  for k in
    select o.data_doc, o.tip_doc, o.nr_doc from doc o
     where o.tip_doc = 'Cmd_C' and o.data_stoc is not null and o.data_inchidere is not null
       and o.data_inchidere <= current_date
       and (particole is null
            or exists (select from doc_poz p
                        where (p.data_doc, p.tip_doc, p.nr_doc) = (o.data_doc, o.tip_doc, o.nr_doc)
                          and p.articol = any (particole)))
     order by o.data_doc, o.tip_doc, o.nr_doc
  loop
    continue when not exists (select from o_cmdc_rezervare_de_eliberat(k.data_doc, k.tip_doc, k.nr_doc) x
                               where x.liber > 0);
    select * into d from doc x where (x.data_doc, x.tip_doc, x.nr_doc) = (k.data_doc, k.tip_doc, k.nr_doc)
       for no key update;
    continue when not found or d.data_stoc is null or d.data_inchidere is null or d.data_inchidere > current_date;
    perform set_config('qir.stoc_operare', '', true);
    perform o_cmdc_rezervare_elibereaza_liber(d, null, 'inchidere');
    perform o_cmdc_rezervare_stampila(d.data_doc, d.tip_doc, d.nr_doc);
  end loop;
  perform set_config('qir.stoc_operare', vinainte, true);
end $$;

-- The same for the articles a document takes from stock (the lines that
-- leave it: an issuing document's positive lines, a receipt's negative
-- ones). With no order closed and holding (the common case) it costs one
-- probe of doc_cmdc_inchisa_rezervata, the document's lines not read.
create function o_cmdc_inchideri_ajunse(pdata_doc date, ptip_doc text, pnr_doc text) returns void
language plpgsql as $$
begin
  if not exists (select from doc o
                  where o.tip_doc = 'Cmd_C' and o.data_stoc is not null and o.data_inchidere is not null
                    and o.data_inchidere <= current_date) then
    return;
  end if;
  perform o_cmdc_inchideri_ajunse(array(
    select distinct p.articol from doc_poz p
     where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc) and p.articol is not null
       and case when coalesce((select t.stoc_intrare from tip_doc t where t.tip_doc = ptip_doc), false)
                then p.cant < 0 else p.cant > 0 end));
end $$;

-- (the orders closed and still stamped as holding: a handful, read by every road that takes stock)
create index doc_cmdc_inchisa_rezervata on doc (data_inchidere)
  where tip_doc = 'Cmd_C' and data_stoc is not null and data_inchidere is not null;

-- A closed order holds nothing beyond what its notes there not operated yet
-- still ask, whatever reaches its reservation warehouse after the closing:
-- goods a client returns into its reservation lots (the return by lots,
-- o_aviz_retur_pe_loturi, or any return operated against its notes), and
-- what a note of the order not operated yet no longer asks once it is
-- deleted, lowered, cancelled, moved to another warehouse or linked to
-- another line. Each such change queues the order; when the transaction
-- ends, each queued order is locked and, when it is closed then, what its
-- lines hold there beyond what they still have to hand out goes back to the
-- source as the closing sends it (o_cmdc_rezervare_elibereaza_liber, the
-- one count o_cmdc_rezervare_linii), and the order is stamped again. An
-- order not closed keeps what it holds. The state at the end of the
-- transaction decides: a note lowered and raised back in one transaction
-- keeps its goods. Lock order: the order (waited for: a session closing it
-- or using its reservation goes first, and its closing is then seen), its
-- receipts' headers, their lines, the lots. The rows never outlive their
-- transaction.
create unlogged table doc_cmdc_de_eliberat (
  tranzactie xid8 not null default pg_current_xact_id(),
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  constraint doc_cmdc_de_eliberat_pk primary key (tranzactie, data_doc, tip_doc, nr_doc)
);

-- Queues a client order for the freeing at commit (once per transaction).
create function o_cmdc_de_eliberat(pdata_doc date, ptip_doc text, pnr_doc text) returns void
language plpgsql as $$
begin
  if ptip_doc = 'Cmd_C' and pnr_doc is not null then
    insert into doc_cmdc_de_eliberat (data_doc, tip_doc, nr_doc) values (pdata_doc, ptip_doc, pnr_doc)
    on conflict do nothing;
  end if;
end $$;

-- A line of a note or an invoice naming an order line deleted, lowered or
-- linked elsewhere: the order it named (it may ask less of its reservation).
create function o_cmdc_poz_aviz_eliberare() returns trigger
language plpgsql as $$
begin
  perform o_cmdc_de_eliberat(old.data_doc_initial, old.tip_doc_initial, old.nr_doc_initial);
  return null;
end $$;

create trigger doc_poz_cmdc_aviz_sters after delete on doc_poz
  for each row
  when (old.tip_doc in ('AVZ_C', 'FactCI', 'FactCE') and old.tip_doc_initial = 'Cmd_C' and old.cant > 0)
  execute function o_cmdc_poz_aviz_eliberare();

create trigger doc_poz_cmdc_aviz_scazut after update of cant, data_doc_initial, tip_doc_initial, nr_doc_initial,
                                                     scv_initial on doc_poz
  for each row
  when (old.tip_doc in ('AVZ_C', 'FactCI', 'FactCE') and old.tip_doc_initial = 'Cmd_C' and old.cant > 0
        and (new.cant < old.cant
             or (new.data_doc_initial, new.tip_doc_initial, new.nr_doc_initial, new.scv_initial)
                is distinct from (old.data_doc_initial, old.tip_doc_initial, old.nr_doc_initial, old.scv_initial)))
  execute function o_cmdc_poz_aviz_eliberare();

-- A note or an invoice cancelled or moved to another warehouse: the orders
-- its lines name.
create function o_cmdc_aviz_eliberare() returns trigger
language plpgsql as $$
declare
  o record;
begin
  for o in
    select distinct p.data_doc_initial, p.tip_doc_initial, p.nr_doc_initial from doc_poz p
     where (p.data_doc, p.tip_doc, p.nr_doc) = (new.data_doc, new.tip_doc, new.nr_doc)
       and p.tip_doc_initial = 'Cmd_C' and p.cant > 0
     order by 1, 2, 3
  loop
    perform o_cmdc_de_eliberat(o.data_doc_initial, o.tip_doc_initial, o.nr_doc_initial);
  end loop;
  return null;
end $$;

create trigger doc_cmdc_aviz_anulat after update of data_anulare, magazie_sursa on doc
  for each row
  when (new.tip_doc in ('AVZ_C', 'FactCI', 'FactCE')
        and ((old.data_anulare is null and new.data_anulare is not null)
             or old.magazie_sursa is distinct from new.magazie_sursa))
  execute function o_cmdc_aviz_eliberare();

-- Goods given back into a reservation lot (a return's negative take from a
-- line of a reservation receipt): the order whose receipt it is.
create function o_cmdc_retur_eliberare() returns trigger
language plpgsql as $$
declare
  o record;
begin
  select n.data_doc_baza, n.tip_doc_baza, n.nr_doc_baza into o
    from doc_poz q
    join doc n on (n.data_doc, n.tip_doc, n.nr_doc) = (q.data_doc, q.tip_doc, q.nr_doc)
   where (q.data_doc, q.tip_doc, q.nr_doc, q.scv) = (new.data_doc_i, new.tip_doc_i, new.nr_doc_i, new.scv_i)
     and n.tip_doc_baza = 'Cmd_C'
     and (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial) = (n.data_doc_baza, n.tip_doc_baza, n.nr_doc_baza);
  if found then
    perform o_cmdc_de_eliberat(o.data_doc_baza, o.tip_doc_baza, o.nr_doc_baza);
  end if;
  return null;
end $$;

create trigger doc_poz_stoc_cmdc_retur after insert or update of cant on doc_poz_stoc
  for each row
  when (new.cant < 0 and new.tip_doc_i = 'NIR'
        and (new.data_doc_e, new.tip_doc_e, new.nr_doc_e, new.scv_e)
            <> (new.data_doc_i, new.tip_doc_i, new.nr_doc_i, new.scv_i))
  execute function o_cmdc_retur_eliberare();

-- The queued order freed, once per transaction and change: locked first,
-- then, when it is closed and holds anything, freed as the closing frees it.
create function o_cmdc_de_eliberat_la_commit() returns trigger
language plpgsql as $$
declare
  q doc_cmdc_de_eliberat;
  d doc;
begin
  delete from doc_cmdc_de_eliberat x
   where (x.tranzactie, x.data_doc, x.tip_doc, x.nr_doc) = (new.tranzactie, new.data_doc, new.tip_doc, new.nr_doc)
  returning * into q;
  if q.nr_doc is null then
    return null;
  end if;
  select * into d from doc x where (x.data_doc, x.tip_doc, x.nr_doc) = (q.data_doc, q.tip_doc, q.nr_doc)
     for no key update;
  if not found or d.data_inchidere is null or d.data_inchidere > current_date then
    return null;
  end if;
  if not exists (select from doc n
                  where n.tip_doc = 'NIR' and n.data_stoc is not null
                    and (n.data_doc_baza, n.tip_doc_baza, n.nr_doc_baza) = (d.data_doc, d.tip_doc, d.nr_doc)) then
    return null;
  end if;
  perform o_cmdc_rezervare_elibereaza_liber(d, null, 'comanda inchisa');
  perform o_cmdc_rezervare_stampila(d.data_doc, d.tip_doc, d.nr_doc);
  return null;
end $$;

create constraint trigger doc_cmdc_de_eliberat
  after insert on doc_cmdc_de_eliberat
  deferrable initially deferred
  for each row
  execute function o_cmdc_de_eliberat_la_commit();
