-- Stock by lot.
--
-- A lot is an entry line: a line with a positive quantity of an operated
-- document (data_stoc set) whose kind enters stock (tip_doc.stoc_intrare),
-- in the warehouse of its document (doc.magazie_sursa). A return line that
-- has no lot to go back to becomes a lot of its own (see below).
--
-- Every take from a lot is one doc_poz_stoc row: the exit line (*_e) took
-- cant from the entry line (*_i). A return gives back with a negative cant.
-- The balance of a lot is therefore
--     entered - sum(doc_poz_stoc.cant of the lot)
-- where entered is the entry line's quantity (0 for a lot made by a return,
-- whose own row carries -quantity). Nothing else is stored: the balance is
-- always what the links say, and the functions below never let it go under 0.
--
-- What a line asks of stock (its request) is, for an issuing document, its
-- quantity (negative for a return); for a document that enters stock, a
-- negative line sends goods back out, so its request is -quantity. The
-- remainder of a line is its request minus what its doc_poz_stoc rows
-- already hold. A client order's line is a reservation: its remainder is
-- what its reservation warehouse must still receive for it
-- (o_cmdc_rezervare_linii.cerere), not its quantity less its takes (what it
-- delivered or freed from the reservation is no longer there). Lines of
-- non-stockable articles (articol.da_nu_stocabil false) are not stock at
-- all: they ask nothing and are never lots.
--
-- A lot made by a return is valued at the stock price of its article, not at
-- the return line's (sale) price: the price of the article's newest lot in
-- the document's warehouse set entered up to the return's date, else the
-- article's entry price (articol.pret_intrare_lei), else the line's price.
-- It is fixed when the lot is made (doc_poz_stoc.pret_lot of its own row).
--
-- Warehouse set (one decision for the proposal, the availability check and
-- o_stoc_scad): a document takes stock from its source warehouse and from the
-- warehouses directly under it (magazie.magazie_sup = the source warehouse);
-- a grandchild warehouse is not part of the set.

create function o_stoc_magazii(pmagazie text) returns setof varchar
language sql stable as $$
  select pmagazie::varchar where pmagazie is not null and pmagazie <> ''
  union
  select m.magazie from magazie m
   where pmagazie is not null and pmagazie <> '' and coalesce(m.magazie_sup, '') = pmagazie
$$;

-- Indexes behind the lot lookups: the lots of an article (by article and
-- date) and the operated documents of a warehouse; the exit and entry keys
-- of doc_poz_stoc are its primary key and doc_poz_stoc_i.
create index doc_poz_articol on doc_poz (articol, data_doc, tip_doc, nr_doc, scv);
create index doc_stoc_magazie on doc (magazie_sursa, data_doc, tip_doc, nr_doc) where data_stoc is not null;
create index doc_poz_stoc_lot_propriu on doc_poz_stoc (data_doc_i, tip_doc_i, nr_doc_i, scv_i)
  where data_doc_e = data_doc_i and tip_doc_e = tip_doc_i and nr_doc_e = nr_doc_i and scv_e = scv_i;

-- The entered quantity of a line seen as a lot (0 when it is not an entry line).
-- (plpgsql: called once per lot by the checks, their plans kept for the
-- session; an SQL function with a subquery is planned again at every call)
create function o_stoc_lot_intrat(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer) returns numeric
language plpgsql stable as $$
begin
  return coalesce((select p.cant from doc_poz p join doc d using (data_doc, tip_doc, nr_doc)
                     join tip_doc t on t.tip_doc = d.tip_doc
                     left join articol a on a.articol = p.articol
                    where p.data_doc = pdata_doc and p.tip_doc = ptip_doc and p.nr_doc = pnr_doc and p.scv = pscv
                      and t.stoc_intrare and d.data_stoc is not null and p.cant > 0
                      and coalesce(a.da_nu_stocabil, true)), 0);
end $$;

create function o_stoc_lot_sold(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer) returns numeric
language plpgsql stable as $$
begin
  return o_stoc_lot_intrat(pdata_doc, ptip_doc, pnr_doc, pscv)
       - coalesce((select sum(s.cant) from doc_poz_stoc s
                    where s.data_doc_i = pdata_doc and s.tip_doc_i = ptip_doc
                      and s.nr_doc_i = pnr_doc and s.scv_i = pscv), 0);
end $$;

-- Every lot with its balance, warehouse and descriptive columns.
create view view_stoc_lot as
select p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.articol, d.magazie_sursa,
       p.cant as cant_intrata,
       p.cant - coalesce((select sum(s.cant) from doc_poz_stoc s
                           where s.data_doc_i = p.data_doc and s.tip_doc_i = p.tip_doc
                             and s.nr_doc_i = p.nr_doc and s.scv_i = p.scv), 0) as cant_sold,
       coalesce(p.data_doc_initial, p.data_doc) as data_doc_initial,
       coalesce(p.tip_doc_initial, p.tip_doc) as tip_doc_initial,
       coalesce(p.nr_doc_initial, p.nr_doc) as nr_doc_initial,
       coalesce(p.scv_initial, p.scv) as scv_initial,
       d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza,
       p.pret, p.lot, p.data_expirare, p.detaliu_articol, p.um, p.proc_tva,
       p.proc_discont_emitent, p.conts, p.conta, p.com_int, d.partener
  from doc d
  join tip_doc t on t.tip_doc = d.tip_doc and t.stoc_intrare
  join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc
  left join articol a on a.articol = p.articol
 where d.data_stoc is not null and p.cant > 0 and coalesce(a.da_nu_stocabil, true)
union all
select p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.articol, d.magazie_sursa,
       0::numeric,
       -coalesce((select sum(s.cant) from doc_poz_stoc s
                   where s.data_doc_i = p.data_doc and s.tip_doc_i = p.tip_doc
                     and s.nr_doc_i = p.nr_doc and s.scv_i = p.scv), 0),
       p.data_doc, p.tip_doc, p.nr_doc, p.scv,
       d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza,
       coalesce(r.pret_lot, p.pret), p.lot, p.data_expirare, p.detaliu_articol, p.um, p.proc_tva,
       p.proc_discont_emitent, p.conts, p.conta, p.com_int, d.partener
  from doc_poz_stoc r
  join doc_poz p on p.data_doc = r.data_doc_e and p.tip_doc = r.tip_doc_e and p.nr_doc = r.nr_doc_e and p.scv = r.scv_e
  join doc d on d.data_doc = p.data_doc and d.tip_doc = p.tip_doc and d.nr_doc = p.nr_doc
 where r.data_doc_e = r.data_doc_i and r.tip_doc_e = r.tip_doc_i and r.nr_doc_e = r.nr_doc_i and r.scv_e = r.scv_i;

-- What a client order's lines hold in their reservation warehouse: ONE
-- count, read by everything that asks it (the order's request below, the
-- lot offer, the stock guards, the order's reservation state, both
-- cancellations, the notes of its rest and the ledger).
-- The order's reservation lots are the lines of its operated reservation
-- receipts (a NIR whose base is the order and whose lines name its lines).
-- A line holds what its receipts' lines received, less every take from any
-- of the order's reservation lots that belongs to the line: a take belongs
-- to the order line its taker names (a note's, an invoice's or a freeing
-- transfer's line names the order line it delivers or frees; a return or a
-- red copy names the note line, which names the order line), whichever
-- line's lot it came from; a take that names no line of the order belongs
-- to its lot's line. Two lines of one article thus each hold their own,
-- whatever lot a note took from, and the order's lines together hold
-- exactly the balance of its reservation lots. Per line (pscv null: every
-- stock line of the order):
--   luat            what the line took from the source (its own takes)
--   primit          what its operated reservation receipts received
--   iesit           what left the reservation lots for it (returns back count
--                   negative)
--   tinut           primit - iesit: what it holds in the reservation warehouse
--   cerut_nescazut  what documents of the order in its reservation warehouse
--                   (notes, invoices; not cancelled) ask of the line and have
--                   not taken yet
--   de_livrat       what the reservation warehouse must still hand out for
--                   it: the line's rest to deliver (view_cmdc_poz_rest, none
--                   once the order is closed), those documents not counted
--                   as delivered yet (what they ask, up to the line's
--                   quantity)
--   cerere          what a reservation step takes for it: de_livrat less
--                   what it holds or took and its receipt did not receive
--                   yet (luat - iesit), never below 0 (a reservation only
--                   takes; a line holding more than it has to deliver is
--                   freed by its cancellation or its lowering)
-- (plpgsql: the order views are created by an area loaded after this file)
create function o_cmdc_rezervare_linii(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer default null)
returns table (scv integer, articol varchar, luat numeric, primit numeric, iesit numeric, tinut numeric,
               cerut_nescazut numeric, de_livrat numeric, cerere numeric)
language plpgsql stable as $$
#variable_conflict use_column
begin
  if ptip_doc is distinct from 'Cmd_C' then
    return;
  end if;
  return query
  with loturi as (
    select q.data_doc, q.tip_doc, q.nr_doc, q.scv, q.scv_initial, q.cant
      from doc n
      join doc_poz q on (q.data_doc, q.tip_doc, q.nr_doc) = (n.data_doc, n.tip_doc, n.nr_doc)
     where n.tip_doc = 'NIR' and n.data_stoc is not null
       and (n.data_doc_baza, n.tip_doc_baza, n.nr_doc_baza) = (pdata_doc, ptip_doc, pnr_doc)
       and (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial) = (pdata_doc, ptip_doc, pnr_doc)
       and q.cant > 0
  ), iesiri as (
    select case when (e.data_doc_initial, e.tip_doc_initial, e.nr_doc_initial) = (pdata_doc, ptip_doc, pnr_doc)
                  then e.scv_initial
                when (y.data_doc_initial, y.tip_doc_initial, y.nr_doc_initial) = (pdata_doc, ptip_doc, pnr_doc)
                  then y.scv_initial
                else l.scv_initial end as scv,
           s.cant
      from loturi l
      join doc_poz_stoc s on (s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i) = (l.data_doc, l.tip_doc, l.nr_doc, l.scv)
      join doc_poz e on (e.data_doc, e.tip_doc, e.nr_doc, e.scv) = (s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e)
      left join doc_poz y on (y.data_doc, y.tip_doc, y.nr_doc, y.scv)
                             = (e.data_doc_initial, e.tip_doc_initial, e.nr_doc_initial, e.scv_initial)
     where (s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e) <> (s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i)
  ), linii as (
    select p.scv, p.articol,
           coalesce((select sum(s.cant) from doc_poz_stoc s
                      where (s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e) = (p.data_doc, p.tip_doc, p.nr_doc, p.scv)),
                    0) as luat,
           coalesce((select sum(l.cant) from loturi l where l.scv_initial = p.scv), 0) as primit,
           coalesce((select sum(x.cant) from iesiri x where x.scv = p.scv), 0) as iesit,
           coalesce((select sum(greatest(g.cant - coalesce((select sum(s.cant) from doc_poz_stoc s
                                                             where (s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e)
                                                                   = (g.data_doc, g.tip_doc, g.nr_doc, g.scv)), 0), 0))
                       from doc_poz g
                       join doc h on (h.data_doc, h.tip_doc, h.nr_doc) = (g.data_doc, g.tip_doc, g.nr_doc)
                      where (g.data_doc_initial, g.tip_doc_initial, g.nr_doc_initial, g.scv_initial)
                            = (p.data_doc, p.tip_doc, p.nr_doc, p.scv)
                        and g.tip_doc in ('AVZ_C', 'FactCI', 'FactCE') and g.cant > 0 and h.data_anulare is null
                        and h.magazie_sursa = o.magazie_dest), 0) as cerut_nescazut,
           coalesce(r.cant_rest, 0) as rest
      from doc o
      join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc) = (o.data_doc, o.tip_doc, o.nr_doc)
      left join articol a on a.articol = p.articol
      left join view_cmdc_poz_rest r on (r.data_doc, r.tip_doc, r.nr_doc, r.scv) = (p.data_doc, p.tip_doc, p.nr_doc, p.scv)
     where (o.data_doc, o.tip_doc, o.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
       and (pscv is null or p.scv = pscv)
       and coalesce(a.da_nu_stocabil, true) and p.cant is not null
  )
  select k.scv, k.articol, k.luat, k.primit, k.iesit, k.primit - k.iesit, k.cerut_nescazut,
         greatest(k.rest + k.cerut_nescazut, 0), greatest(k.rest + k.cerut_nescazut - (k.luat - k.iesit), 0)
    from linii k
   order by k.scv;
end $$;

-- The remaining request of every stock line of a document (see above).
create function o_stoc_cerere(pdata_doc date, ptip_doc text, pnr_doc text)
returns table (scv integer, articol varchar, cant numeric, cant_linie numeric, pret numeric,
               data_doc_initial date, tip_doc_initial varchar, nr_doc_initial varchar, scv_initial integer)
language sql stable as $$
  -- the kind read once (a subquery on the parameter, not a join per line):
  -- a receipt of 1,000 positive lines is passed over without a lookup each
  select p.scv, p.articol,
         -- (a client order's line asks what its reservation still has to
         -- receive: o_cmdc_rezervare_linii; a negative one asks to give back,
         -- which a reservation refuses: o_rezervare_luare_garda)
         case when ptip_doc = 'Cmd_C' and p.cant >= 0
                then coalesce((select r.cerere from o_cmdc_rezervare_linii(p.data_doc, p.tip_doc, p.nr_doc, p.scv) r), 0)
              else (case when (select t.stoc_intrare from tip_doc t where t.tip_doc = ptip_doc) then -p.cant else p.cant end)
                   - coalesce((select sum(s.cant) from doc_poz_stoc s
                                where s.data_doc_e = p.data_doc and s.tip_doc_e = p.tip_doc
                                  and s.nr_doc_e = p.nr_doc and s.scv_e = p.scv), 0) end,
         p.cant, p.pret, p.data_doc_initial, p.tip_doc_initial, p.nr_doc_initial, p.scv_initial
    from doc_poz p
    left join articol a on a.articol = p.articol
   where p.data_doc = pdata_doc and p.tip_doc = ptip_doc and p.nr_doc = pnr_doc
     and coalesce(a.da_nu_stocabil, true)
     and p.cant is not null
     and (p.cant < 0 or not (select t.stoc_intrare from tip_doc t where t.tip_doc = ptip_doc))
   order by p.scv
$$;

-- A line of a document that enters stock sending goods back out (a negative
-- receipt line: the red copy of a receipt, a return to the supplier) whose
-- origin is an entry line of the same article sends back the goods of that
-- lot: it takes from that lot only, at its value, never FIFO from another
-- supplier's lot (the proposal, the discharge and the offer hold it so).
create function o_stoc_lot_legat(ptip_doc text, particol text, pdata_doc_initial date, ptip_doc_initial text,
                                 pnr_doc_initial text, pscv_initial integer) returns boolean
language plpgsql stable as $$
begin
  return pnr_doc_initial is not null
     and exists (select from tip_doc t where t.tip_doc = ptip_doc and t.stoc_intrare)
     and exists (select from doc_poz o join tip_doc t on t.tip_doc = o.tip_doc and t.stoc_intrare
                  where o.data_doc = pdata_doc_initial and o.tip_doc = ptip_doc_initial
                    and o.nr_doc = pnr_doc_initial and o.scv = pscv_initial
                    and o.articol = particol and o.cant > 0);
end $$;

-- Reserved stock. An order or a needs document reserves by moving its goods
-- into its reservation warehouse through a receipt made from it (a NIR whose
-- base document is of a reserving kind): the lots of that receipt belong to
-- the reserving document. Only a document made from it (its delivery note,
-- invoice or consumption voucher, of its partner: o_stoc_rezervare_a) takes
-- them; every other document, the reserving document itself included, passes
-- them by as if they were not there (the proposal, the discharge, its locks,
-- the offer and the availability checks all read lots through
-- o_stoc_loturi / o_stoc_loturi_blocate).
create function o_stoc_tip_rezervare(ptip_doc text) returns boolean
language sql immutable as $$ select coalesce(ptip_doc in ('Cmd_C', 'NecCom'), false) $$;

-- The reservation a document may take from (null when none): its base
-- document, when that one reserves and the document is not itself a reserving
-- one, and only when the document is of the reserving document's partner and
-- was made from it: a generation from it wrote the document (its creation
-- link) or the document's lines come from its lines. A base document typed
-- on a header names no reservation: such a document passes the reserved
-- lots by, as any other.
create function o_stoc_rezervare_a(pdata_doc date, ptip_doc text, pnr_doc text,
                                   out data_doc date, out tip_doc varchar, out nr_doc varchar)
language sql stable as $$
  select d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza from doc d
    join doc r on r.data_doc = d.data_doc_baza and r.tip_doc = d.tip_doc_baza and r.nr_doc = d.nr_doc_baza
   where d.data_doc = pdata_doc and d.tip_doc = ptip_doc and d.nr_doc = pnr_doc
     and o_stoc_tip_rezervare(d.tip_doc_baza) and not o_stoc_tip_rezervare(d.tip_doc)
     and d.partener is not distinct from r.partener
     and (exists (select from doc_creare c
                   where c.data_doc = d.data_doc and c.tip_doc = d.tip_doc and c.nr_doc = d.nr_doc
                     and c.data_doc_sursa = r.data_doc and c.tip_doc_sursa = r.tip_doc and c.nr_doc_sursa = r.nr_doc)
          or exists (select from doc_poz q
                      where q.data_doc = d.data_doc and q.tip_doc = d.tip_doc and q.nr_doc = d.nr_doc
                        and q.data_doc_initial = r.data_doc and q.tip_doc_initial = r.tip_doc
                        and q.nr_doc_initial = r.nr_doc))
$$;

-- Whether a lot (its line's kind and its header's base document) may be
-- taken by a document allowed the reservation prez_* (null: none).
create function o_stoc_lot_liber(ptip_lot text, pdata_baza date, ptip_baza text, pnr_baza text,
                                 pdata_rez date, ptip_rez text, pnr_rez text) returns boolean
language sql immutable as $$
  select ptip_lot is distinct from 'NIR' or not o_stoc_tip_rezervare(ptip_baza)
      or coalesce(pdata_baza = pdata_rez and ptip_baza = ptip_rez and pnr_baza = pnr_rez, false)
$$;

-- The lots of one article in a set of warehouses, with their balances: the
-- lookup behind the proposal and the locks. It is article-first by its shape,
-- whatever the statistics say: the article's lines come from doc_poz_articol
-- and each line looks up its own header (a LATERAL ... LIMIT 1 on the key,
-- which the planner cannot turn into a scan of the warehouses' documents).
-- Planned from the warehouse side, the lookup reads every receipt line of
-- the warehouses for each article as soon as doc_poz outgrows its statistics.
-- One SQL query that the planner inlines where it is called (a lateral over
-- the articles of a document costs no function call per article); its
-- OFFSET 0 keeps it a subquery of its own, run article by article, never
-- merged into a join over many articles.
create function o_stoc_loturi(particol text, pmagazii varchar[], pdata_rez date default null,
                              ptip_rez text default null, pnr_rez text default null)
returns table (data_doc date, tip_doc varchar, nr_doc varchar, scv integer, articol varchar,
               magazie_sursa varchar, cant_sold numeric, data_doc_initial date)
language sql stable as $$
  select l.* from (
  select p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.articol, d.magazie_sursa,
         p.cant - coalesce((select sum(s.cant) from doc_poz_stoc s
                             where s.data_doc_i = p.data_doc and s.tip_doc_i = p.tip_doc
                               and s.nr_doc_i = p.nr_doc and s.scv_i = p.scv), 0),
         coalesce(p.data_doc_initial, p.data_doc)
    from doc_poz p
    cross join lateral (
      select d.magazie_sursa from doc d
       where d.data_doc = p.data_doc and d.tip_doc = p.tip_doc and d.nr_doc = p.nr_doc
         and d.data_stoc is not null and d.magazie_sursa = any (pmagazii)
         -- (a reserved lot: only for its reservation's documents)
         and o_stoc_lot_liber(p.tip_doc, d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza, pdata_rez, ptip_rez, pnr_rez)
       limit 1) d
   -- the kinds that enter stock: tested in doc_poz_articol, before a line is read
   where p.articol = particol and p.tip_doc = any (array(select t.tip_doc from tip_doc t where t.stoc_intrare))
     and p.cant > 0
     and coalesce((select a.da_nu_stocabil from articol a where a.articol = particol), true)
  union all
  -- lots made by returns: few, found through their own link (doc_poz_stoc_lot_propriu)
  select p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.articol, d.magazie_sursa,
         -coalesce((select sum(s.cant) from doc_poz_stoc s
                     where s.data_doc_i = p.data_doc and s.tip_doc_i = p.tip_doc
                       and s.nr_doc_i = p.nr_doc and s.scv_i = p.scv), 0),
         p.data_doc
    from doc_poz_stoc r
    join doc_poz p on p.data_doc = r.data_doc_e and p.tip_doc = r.tip_doc_e and p.nr_doc = r.nr_doc_e and p.scv = r.scv_e
    join doc d on d.data_doc = p.data_doc and d.tip_doc = p.tip_doc and d.nr_doc = p.nr_doc
   where r.data_doc_e = r.data_doc_i and r.tip_doc_e = r.tip_doc_i and r.nr_doc_e = r.nr_doc_i and r.scv_e = r.scv_i
     and p.articol = particol and d.magazie_sursa = any (pmagazii)
  offset 0) l
$$;

-- The stock price a return line's own lot gets (see above).
create function o_stoc_pret_retur(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer) returns numeric
language sql stable as $$
  select coalesce(
    (select l.pret from doc_poz r
       join doc rd on rd.data_doc = r.data_doc and rd.tip_doc = r.tip_doc and rd.nr_doc = r.nr_doc
       join doc_poz l on l.articol = r.articol and l.cant > 0 and l.data_doc <= r.data_doc
       join doc d on d.data_doc = l.data_doc and d.tip_doc = l.tip_doc and d.nr_doc = l.nr_doc
       join tip_doc t on t.tip_doc = d.tip_doc and t.stoc_intrare
      where r.data_doc = pdata_doc and r.tip_doc = ptip_doc and r.nr_doc = pnr_doc and r.scv = pscv
        and d.data_stoc is not null and d.magazie_sursa in (select o_stoc_magazii(rd.magazie_sursa))
      order by l.data_doc desc, d.data_stoc desc, l.tip_doc desc, l.nr_doc desc, l.scv desc
      limit 1),
    (select a.pret_intrare_lei from doc_poz r join articol a on a.articol = r.articol
      where r.data_doc = pdata_doc and r.tip_doc = ptip_doc and r.nr_doc = pnr_doc and r.scv = pscv),
    (select r.pret from doc_poz r
      where r.data_doc = pdata_doc and r.tip_doc = ptip_doc and r.nr_doc = pnr_doc and r.scv = pscv))
$$;

-- The stock value in lei of one unit of a lot: what every reader of a take's
-- value (postings, costs, declared values, receipts made from takes, price
-- checks) multiplies the take's quantity by. A lot made by a return is worth
-- the price fixed on its own link; a line made from takes (a generated
-- receipt) its exact value over its quantity; any other lot its line's price
-- (a receipt's prices are stock costs in lei). Two lookups on keys: the own
-- link by doc_poz_stoc's primary key, the line by doc_poz's.
create function o_stoc_lot_pret(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer) returns numeric
language plpgsql stable as $$
begin
  return coalesce(
    (select s.pret_lot from doc_poz_stoc s
      where s.data_doc_e = pdata_doc and s.tip_doc_e = ptip_doc and s.nr_doc_e = pnr_doc and s.scv_e = pscv
        and s.data_doc_i = pdata_doc and s.tip_doc_i = ptip_doc and s.nr_doc_i = pnr_doc and s.scv_i = pscv),
    (select coalesce(p.val_stoc / nullif(p.cant, 0), p.pret) from doc_poz p
      where p.data_doc = pdata_doc and p.tip_doc = ptip_doc and p.nr_doc = pnr_doc and p.scv = pscv));
end $$;

-- The value a line carries is its own only while its quantity and price are
-- those it was made with: a changed line is worth its quantity x price again.
create function o_doc_poz_val_stoc_anulare() returns trigger
language plpgsql as $$
begin
  new.val_stoc := null;
  return new;
end $$;

create trigger doc_poz_val_stoc before update of cant, pret on doc_poz
  for each row
  when (old.val_stoc is not null and new.val_stoc is not distinct from old.val_stoc
        and (new.cant is distinct from old.cant or new.pret is distinct from old.pret))
  execute function o_doc_poz_val_stoc_anulare();

-- The price of a lot made by a return, fixed on its own link row when the
-- lot is made (whichever function writes the link).
create function o_doc_poz_stoc_pret_lot() returns trigger
language plpgsql as $$
begin
  if (new.data_doc_e, new.tip_doc_e, new.nr_doc_e, new.scv_e) = (new.data_doc_i, new.tip_doc_i, new.nr_doc_i, new.scv_i)
     and new.pret_lot is null then
    new.pret_lot := o_stoc_pret_retur(new.data_doc_i, new.tip_doc_i, new.nr_doc_i, new.scv_i);
  end if;
  return new;
end $$;

-- (only a lot's own link calls the function: the takes of a discharge pass)
create trigger doc_poz_stoc_pret_lot before insert on doc_poz_stoc
  for each row
  when (new.pret_lot is null
        and (new.data_doc_e, new.tip_doc_e, new.nr_doc_e, new.scv_e)
            = (new.data_doc_i, new.tip_doc_i, new.nr_doc_i, new.scv_i))
  execute function o_doc_poz_stoc_pret_lot();
