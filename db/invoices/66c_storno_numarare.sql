-- The one count of what a client invoice's credits reverse: per billed line
-- (o_fact_stornare) and per invoice (o_fact_stornare_totala): the doors.
-- Read by the check at commit (66d_storno_refuz.sql,
-- 66e_storno_la_commit.sql), the red copy, the return's red invoice
-- (66g_retur_tinta.sql) and the "Diminuari" proposal
-- (66h_diminuari_propunere.sql).

-- ------------------------------------------------------------ what an invoice's credits reverse
--
-- A client invoice's goods and value are reversed once, whatever came first
-- and whichever way a credit names it: what its valid credits reverse never
-- passes what it billed, in quantity per line and in value per line and per
-- invoice (in what its client owes). A credit line lands on what its goods
-- owe with VAT, so its value without VAT may pass its share of the billed
-- value by the cent its VAT's rounding moves: a line's credits may pass its
-- value without VAT by a cent per credit line, never what it owes
-- (o_fact_stornare_in_valoare). It is one count, o_fact_stornare (per
-- line) and o_fact_stornare_totala (the invoice), read by the check at
-- commit (66d_storno_refuz.sql) and by the red copy ("Copiere Factura
-- Rosu", o_fact_copiere_doc_rosu_negru, db/stock/60_nir.sql, which proposes
-- exactly what is left).
--
-- Its billed lines are its lines of positive quantity at a price of 0 or
-- more; as a whole it billed what they billed less what is left of its own
-- discount lines (o_fact_discounturi: its lines of negative value that
-- credit no other line, whichever command wrote them, less what lines
-- reversing them, a red copy's, reverse). Each discount line is given on
-- the goods its command meant (doc_poz_discount,
-- db/invoices/65_discount_atribuire.sql), so each billed line owes its own
-- value less its shares of them (o_fact_datorat, o_fact_discount_cote, in
-- cents): the lines of an invoice add up to what its client owes. Its credits are the valid (not
-- cancelled) client-invoice lines of
-- negative value, a negative quantity or a positive one at a negative price
-- (their value is |quantity x price|, whatever the signs):
--   * naming one of its lines (a red copy, a red invoice typed against it);
--   * naming a line a billed line was made from (its *_initial, or every
--     source line of a cumulated line, doc_poz_surse), or a valid return of
--     that line (a line of its kind with a negative quantity naming it: a
--     return by lots, a red copy of the note): the return's red invoice;
--   * a valid red invoice linked to it in doc_dimin ("Diminuari"), counted
--     against the invoice in what its client owes, by what the link takes
--     beyond what its lines credit of this invoice's lines: a return's red
--     invoice, which names the goods and reduces the invoice, counts once.
-- Each credit is net of the valid client-invoice lines of positive value
-- naming it in turn (a credit reversed again: the red copy of a red
-- invoice). A credit reverses goods (its quantity) when it credits a note
-- line's goods, or when its price is the billed line's; at another price
-- it reverses value only (a price correction on the whole quantity, an
-- advance deducted in parts, a lump credit); on a discounted line a credit
-- at a price between the billed one and what the line owes a piece
-- reverses goods too (a red copy's, the return's red invoice's). A
-- return's red invoice credits the goods what their line still owes for
-- them (o_fact_retur_tinta: in proportion to the pieces it has left, the
-- last pieces exactly what is left; on a cumulated line, the part that
-- came from the returned note line). Values are the invoice's
-- own: each line's value and VAT rounded as the invoice's total is
-- (o_doc_poz_val, o_doc_poz_val_tva), in the billed invoice's currency. A
-- source line that several billed lines took (invoiced in parts, or again
-- by a black copy) gives its credits first to the other lines, as far as
-- each has goods (value) of it left after its own credits.

-- The credits of one line (a client invoice's line, a source line, a
-- return's line), each net of the lines that reverse it in turn, in the
-- currency pmoneda at the rate pcurs: its document, the goods it reverses
-- (its quantity when its price is ppret, the billed price, or, on a
-- discounted line, between it and what the line owes a piece; every credit's,
-- when ppret is null: the credits of a note line, a return's line; else 0:
-- at another price it lowers the value only), its value and its value with
-- VAT. A credit line naming the line credits it whole; a credit line of
-- several source lines (doc_poz_surse) credits each of them, whatever its
-- own *_initial names, for its part of it (o_doc_poz_parti), never more.
-- The lines of the document pexcept are left out.
create function o_doc_poz_credite(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer, ppret numeric,
                                  pmoneda text, pcurs numeric, pexcept_data date, pexcept_tip text,
                                  pexcept_nr text, ppret_minim numeric default null, ppret_minim_dat boolean default false)
returns table (data_doc date, tip_doc varchar, nr_doc varchar, cant numeric, val numeric, val_tva numeric)
language sql stable as $$
  with m as (
    -- a discounted billed line: the lowest price a piece of its goods is credited at (o_fact_poz_pret_minim;
    -- given, ppret_minim_dat, by a caller that counted the invoice's lines at once)
    select o_fact_poz_pret_minim(z.val, z.disc_val, z.cant) as pmin
      from o_fact_datorat(pdata_doc, ptip_doc, pnr_doc, pscv) z
     where not ppret_minim_dat and ppret is not null and ptip_doc in ('FactCI', 'FactCE') and z.disc_val > 0
       and z.cant > 0
    union all
    select ppret_minim where ppret_minim_dat and ptip_doc in ('FactCI', 'FactCE')
  ), c as (
    -- the credit lines naming it, but for those of several source lines
    select x.data_doc, x.tip_doc, x.nr_doc, x.scv, x.pret, abs(x.cant) as cant,
           abs(o_doc_poz_val(x.cant, x.pret)) as val, abs(o_doc_poz_val_cu_tva(x.cant, x.pret, x.proc_tva)) as val_tva,
           1::numeric as w
      from doc_poz x
     where (x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial, x.scv_initial) = (pdata_doc, ptip_doc, pnr_doc, pscv)
       and x.tip_doc in ('FactCI', 'FactCE') and o_doc_poz_e_credit(x.cant, x.pret)
       and not exists (select from doc_poz_surse u
                        where (u.data_doc, u.tip_doc, u.nr_doc, u.scv) = (x.data_doc, x.tip_doc, x.nr_doc, x.scv))
    union all
    -- the credit lines of several source lines, one of them this line: their part of it (the lines found
    -- by this line's key first, offset 0, and only then split: a plan splitting every credit line of the
    -- database before the join cost each call the size of the database)
    select x.data_doc, x.tip_doc, x.nr_doc, x.scv, x.pret, p.cant, p.val, p.val_tva,
           case when x.cant <> 0 then p.cant / abs(x.cant) else 0 end
      from (select x.data_doc, x.tip_doc, x.nr_doc, x.scv, x.cant, x.pret, x.proc_tva
              from doc_poz_surse u0
              join doc_poz x on (x.data_doc, x.tip_doc, x.nr_doc, x.scv) = (u0.data_doc, u0.tip_doc, u0.nr_doc, u0.scv)
             where (u0.data_doc_sursa, u0.tip_doc_sursa, u0.nr_doc_sursa, u0.scv_sursa)
                   = (pdata_doc, ptip_doc, pnr_doc, pscv)
               and u0.tip_doc in ('FactCI', 'FactCE') and o_doc_poz_e_credit(x.cant, x.pret)
            offset 0) x
     cross join lateral (
       select pp.* from o_doc_poz_parti(x.cant, x.pret, x.proc_tva,
                                        array(select u.cant from doc_poz_surse u
                                               where (u.data_doc, u.tip_doc, u.nr_doc, u.scv)
                                                     = (x.data_doc, x.tip_doc, x.nr_doc, x.scv)
                                               order by u.data_doc_sursa, u.tip_doc_sursa, u.nr_doc_sursa,
                                                        u.scv_sursa)) pp
        where pp.i = (select count(*) from doc_poz_surse u
                       where (u.data_doc, u.tip_doc, u.nr_doc, u.scv) = (x.data_doc, x.tip_doc, x.nr_doc, x.scv)
                         and (u.data_doc_sursa, u.tip_doc_sursa, u.nr_doc_sursa, u.scv_sursa)
                             <= (pdata_doc, ptip_doc, pnr_doc, pscv))) p
  )
  select x.data_doc, x.tip_doc, x.nr_doc,
         case when ppret is null
                or o_gen_fact_pret(abs(coalesce(x.pret, 0)), dx.moneda, dx.curs, pmoneda, pcurs) = ppret
                or (o_gen_fact_pret(abs(coalesce(x.pret, 0)), dx.moneda, dx.curs, pmoneda, pcurs) < ppret
                    and o_gen_fact_pret(abs(coalesce(x.pret, 0)), dx.moneda, dx.curs, pmoneda, pcurs)
                        >= (select m.pmin from m))
              then greatest(x.cant - coalesce(y.cant, 0) * x.w, 0) else 0 end,
         greatest(o_gen_fact_pret(x.val, dx.moneda, dx.curs, pmoneda, pcurs)
                  - case when x.w = 1 then coalesce(y.val, 0) else round(coalesce(y.val, 0) * x.w, 2) end, 0),
         greatest(o_gen_fact_pret(x.val_tva, dx.moneda, dx.curs, pmoneda, pcurs)
                  - case when x.w = 1 then coalesce(y.val_tva, 0) else round(coalesce(y.val_tva, 0) * x.w, 2) end, 0)
    from c x
    join doc dx on (dx.data_doc, dx.tip_doc, dx.nr_doc) = (x.data_doc, x.tip_doc, x.nr_doc)
    cross join lateral o_doc_poz_inversat(x.data_doc, x.tip_doc, x.nr_doc, x.scv, pmoneda, pcurs) y
   where dx.data_anulare is null
     and (pexcept_nr is null or (x.data_doc, x.tip_doc, x.nr_doc) <> (pexcept_data, pexcept_tip, pexcept_nr))
$$;

-- The billed lines of valid client invoices made from a source line (one
-- line each: its quantity; a cumulated one: what it took of it), with their
-- price, VAT rate and currency.
create function o_doc_poz_facturate_din(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer)
returns table (data_doc date, tip_doc varchar, nr_doc varchar, scv integer, cota numeric, pret numeric,
               proc_tva numeric, moneda varchar, curs numeric)
language sql stable as $$
  select p.data_doc, p.tip_doc, p.nr_doc, p.scv, u.cant, coalesce(p.pret, 0), p.proc_tva, d.moneda, d.curs
    from doc_poz_surse u
    join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (u.data_doc, u.tip_doc, u.nr_doc, u.scv)
    join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = (p.data_doc, p.tip_doc, p.nr_doc)
   where (u.data_doc_sursa, u.tip_doc_sursa, u.nr_doc_sursa, u.scv_sursa) = (pdata_doc, ptip_doc, pnr_doc, pscv)
     and p.tip_doc in ('FactCI', 'FactCE') and p.cant > 0 and coalesce(p.pret, 0) >= 0 and d.data_anulare is null
  union all
  select p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.cant, coalesce(p.pret, 0), p.proc_tva, d.moneda, d.curs
    from doc_poz p
    join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = (p.data_doc, p.tip_doc, p.nr_doc)
   where (p.data_doc_initial, p.tip_doc_initial, p.nr_doc_initial, p.scv_initial) = (pdata_doc, ptip_doc, pnr_doc, pscv)
     and p.tip_doc in ('FactCI', 'FactCE') and p.cant > 0 and coalesce(p.pret, 0) >= 0 and d.data_anulare is null
     and not exists (select from doc_poz_surse u
                      where (u.data_doc, u.tip_doc, u.nr_doc, u.scv) = (p.data_doc, p.tip_doc, p.nr_doc, p.scv))
$$;

-- The source lines of an invoice's billed lines (not client invoices'):
-- a cumulated line's rows of doc_poz_surse, else its *_initial; of its line
-- pscv only, when given (a range, so that a plan kept for every pscv still
-- reads the one line by its key).
create function o_fact_surse(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer default null)
returns table (scv integer, data_doc_sursa date, tip_doc_sursa varchar, nr_doc_sursa varchar, scv_sursa integer)
language sql stable as $$
  select u.scv, u.data_doc_sursa, u.tip_doc_sursa, u.nr_doc_sursa, u.scv_sursa
    from doc_poz p
    join doc_poz_surse u on (u.data_doc, u.tip_doc, u.nr_doc, u.scv) = (p.data_doc, p.tip_doc, p.nr_doc, p.scv)
   where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
     and p.scv between coalesce(pscv, 0) and coalesce(pscv, 2147483647)
     and u.scv between coalesce(pscv, 0) and coalesce(pscv, 2147483647)
     and p.cant > 0 and coalesce(p.pret, 0) >= 0
  union all
  select p.scv, p.data_doc_initial, p.tip_doc_initial, p.nr_doc_initial, p.scv_initial
    from doc_poz p
   where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
     and p.scv between coalesce(pscv, 0) and coalesce(pscv, 2147483647)
     and p.cant > 0 and coalesce(p.pret, 0) >= 0 and p.tip_doc_initial is not null
     and p.tip_doc_initial not in ('FactCI', 'FactCE')
     and not exists (select from doc_poz_surse u
                      where (u.data_doc, u.tip_doc, u.nr_doc, u.scv) = (p.data_doc, p.tip_doc, p.nr_doc, p.scv)
                        and u.scv between coalesce(pscv, 0) and coalesce(pscv, 2147483647))
$$;

-- What is reversed of each billed line of a valid client invoice (nothing
-- for any other document), leaving out the credits of the document pexcept:
--   cant, val, val_tva             what the line billed (value as rounded,
--                                  and with VAT)
--   cant_stornata, val_stornata,   what its credits reverse: its own (naming
--   val_tva_stornata                it) and its share of its source lines'
--                                  (a source line's credits fill the lines
--                                  billed from it in order, each up to what
--                                  it has left: those of the invoices a red
--                                  invoice crediting it is linked to first,
--                                  doc_dimin, then key order)
--   cant_directa, val_directa      its own alone
--   prin                           the documents that credited it, oldest
--                                  first
--   sursa_*                        a line of one source line that a credit
--                                  of it reached: that line and what every
--                                  line billed of it (facturat) and what all
--                                  their credits reversed (stornat), for the
--                                  refusal's text
-- A line number its credits name that bills nothing (deleted, or turned
-- into a credit) is a line billing 0. Of the line pscv only, when given.
create function o_fact_stornare(pdata_doc date, ptip_doc text, pnr_doc text, pexcept_data date default null,
                                pexcept_tip text default null, pexcept_nr text default null,
                                pscv integer default null, plinii integer[] default null)
returns table (scv integer, articol varchar, cant numeric, pret numeric, proc_tva numeric, val numeric,
               val_tva numeric, cant_stornata numeric, val_stornata numeric, val_tva_stornata numeric,
               cant_directa numeric, val_directa numeric, prin o_doc_cheie[],
               sursa_data date, sursa_tip varchar, sursa_nr varchar, sursa_scv integer, sursa_articol varchar,
               sursa_facturat numeric, sursa_stornat numeric, sursa_val_facturat numeric, sursa_val_stornat numeric,
               datorat numeric, datorat_stornat numeric, n_credite integer)
language plpgsql stable set jit = off set plan_cache_mode = force_custom_plan as $$
#variable_conflict use_column
begin
-- (the sets below meet by grouping or window, never by a join of two of them: inside the transaction
-- writing an invoice's lines the planner guesses them tiny, and a nested loop between two of them cost
-- the square of the lines; each line's own reads go by its keys. Planned for each call with its values:
-- a plan a session kept from small invoices read plinii element by element for each line, and a whole
-- invoice of 20,000 lines took 40 s where its own plan takes 2 s)
return query
with f as (
  select d.data_doc, d.tip_doc, d.nr_doc, d.moneda, d.curs, d.tip_doc_fel = 'Taxare Inversa' as fara_tva from doc d
   where (d.data_doc, d.tip_doc, d.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
     and d.tip_doc in ('FactCI', 'FactCE') and d.data_anulare is null
), lb as (
  -- the billed lines, each with what it owes (its discounts' shares counted once for the invoice)
  select y.scv, max(y.articol) as articol, max(y.cant) as cant, max(y.pret) as pret, max(y.proc_tva) as proc_tva,
         max(y.val) as val, max(y.disc_val) as disc_val, max(y.datorat) as datorat
    from (select p.scv, p.articol, p.cant, coalesce(p.pret, 0) as pret, p.proc_tva, null::numeric as val,
                 null::numeric as disc_val, null::numeric as datorat, true as linie
            from f join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc) = (f.data_doc, f.tip_doc, f.nr_doc)
           where p.cant > 0 and coalesce(p.pret, 0) >= 0
             and p.scv between coalesce(pscv, 0) and coalesce(pscv, 2147483647)
             and (plinii is null or p.scv = any (plinii))
          union all
          select z.scv, null, null, null, null, z.val, z.disc_val, z.datorat, false
            from f cross join lateral o_fact_datorat(f.data_doc, f.tip_doc, f.nr_doc, pscv) z
           where plinii is null or z.scv = any (plinii)) y
   group by y.scv
  having bool_or(y.linie)
), l as (
  select lb.scv, lb.articol, lb.cant, lb.pret, lb.proc_tva, lb.datorat,
         o_fact_poz_pret_minim(lb.val, lb.disc_val, lb.cant) as pmin
    from lb
  union all
  (select distinct on (x.scv_initial) x.scv_initial, coalesce(o.articol, x.articol), 0::numeric, 0::numeric,
          0::numeric, null::numeric, null::numeric
    from f
    join doc_poz x on (x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial) = (f.data_doc, f.tip_doc, f.nr_doc)
    join doc dx on (dx.data_doc, dx.tip_doc, dx.nr_doc) = (x.data_doc, x.tip_doc, x.nr_doc)
    left join doc_poz o on (o.data_doc, o.tip_doc, o.nr_doc, o.scv) = (f.data_doc, f.tip_doc, f.nr_doc, x.scv_initial)
   where x.tip_doc in ('FactCI', 'FactCE') and o_doc_poz_e_credit(x.cant, x.pret) and dx.data_anulare is null
     and (pexcept_nr is null or (x.data_doc, x.tip_doc, x.nr_doc) <> (pexcept_data, pexcept_tip, pexcept_nr))
     and (o.scv is null or not (o.cant > 0 and coalesce(o.pret, 0) >= 0)) and x.scv_initial between coalesce(pscv, 0) and coalesce(pscv, 2147483647)
     and (plinii is null or x.scv_initial = any (plinii))
   order by x.scv_initial)
), cd as (
  -- the credits naming each line, read line by line by the line's key (offset 0: never the invoice's
  -- credits all read for one line)
  select l.scv, c.data_doc, c.tip_doc, c.nr_doc, c.cant, c.val, c.val_tva
    from f cross join l
   cross join lateral (select y.* from o_doc_poz_credite(f.data_doc, f.tip_doc, f.nr_doc, l.scv, l.pret, f.moneda,
                                                         f.curs, pexcept_data, pexcept_tip, pexcept_nr, l.pmin,
                                                         true) y
                        offset 0) c
), s as (
  select u.scv, u.data_doc_sursa as sd, u.tip_doc_sursa as st, u.nr_doc_sursa as sn, u.scv_sursa as ss
    from f cross join lateral o_fact_surse(f.data_doc, f.tip_doc, f.nr_doc, pscv) u
   where plinii is null or u.scv = any (plinii)
), cs as (
  -- what credited each source line: credits naming it or a valid return of it (all of them goods)
  select t.sd, t.st, t.sn, t.ss, c.data_doc, c.tip_doc, c.nr_doc, c.cant, c.val, c.val_tva
    from (select distinct s.sd, s.st, s.sn, s.ss from s) t
   cross join f
   cross join lateral (select t.sd as d, t.st as tp, t.sn as n, t.ss as sc
                       union all
                       select r.data_doc, r.tip_doc, r.nr_doc, r.scv
                         from doc_poz r
                         join doc dr on (dr.data_doc, dr.tip_doc, dr.nr_doc) = (r.data_doc, r.tip_doc, r.nr_doc)
                        where (r.data_doc_initial, r.tip_doc_initial, r.nr_doc_initial, r.scv_initial)
                              = (t.sd, t.st, t.sn, t.ss)
                          and r.tip_doc = t.st and r.cant < 0 and dr.data_anulare is null) k
   cross join lateral o_doc_poz_credite(k.d, k.tp, k.n, k.sc, null, f.moneda, f.curs, pexcept_data, pexcept_tip,
                                        pexcept_nr) c
), cs_sum as (
  select cs.sd, cs.st, cs.sn, cs.ss, sum(cs.cant) as g, sum(cs.val) as v, sum(cs.val_tva) as vt,
         array_agg(distinct row(cs.data_doc, cs.tip_doc, cs.nr_doc)::o_doc_cheie)
           filter (where cs.cant > 0 or cs.val > 0) as ks,
         count(*) filter (where cs.val > 0) as n
    from cs group by cs.sd, cs.st, cs.sn, cs.ss
), pool0 as (
  -- the billed lines of every credited source line, with their own credits, and whether a red invoice
  -- whose lines credit the source line is linked to their invoice (doc_dimin: the link puts its credit there)
  select c.sd, c.st, c.sn, c.ss, b.data_doc, b.tip_doc, b.nr_doc, b.scv, b.cota,
         o_doc_poz_val(b.cota, b.pf) as cv, o_doc_poz_val_cu_tva(b.cota, b.pf, b.proc_tva) as cvt,
         coalesce(o.g, 0) as og, coalesce(o.v, 0) as ov, coalesce(o.vt, 0) as ovt,
         exists (select from doc_dimin m
                  where (m.data_doc_negru, m.tip_doc_negru, m.nr_doc_negru) = (b.data_doc, b.tip_doc, b.nr_doc)
                    and row(m.data_doc_rosu, m.tip_doc_rosu, m.nr_doc_rosu)::o_doc_cheie = any (c.ks)) as legat
    from cs_sum c
   cross join f
   cross join lateral (select q.*, o_gen_fact_pret(q.pret, q.moneda, q.curs, f.moneda, f.curs) as pf
                         from o_doc_poz_facturate_din(c.sd, c.st, c.sn, c.ss) q) b
    left join lateral (select sum(x.cant) as g, sum(x.val) as v, sum(x.val_tva) as vt
                         from o_doc_poz_credite(b.data_doc, b.tip_doc, b.nr_doc, b.scv, b.pf, f.moneda, f.curs,
                                                pexcept_data, pexcept_tip, pexcept_nr) x) o on true
), pool as (
  -- what the billed lines before each (the linked first, then key order) have left of the source line: its
  -- credits fill them in that order
  select p.*,
         coalesce(sum(greatest(p.cota - p.og, 0)) over w, 0) as bg,
         coalesce(sum(greatest(p.cv - p.ov, 0)) over w, 0) as bv,
         coalesce(sum(greatest(p.cvt - p.ovt, 0)) over w, 0) as bvt
    from pool0 p
  window w as (partition by p.sd, p.st, p.sn, p.ss
               order by p.legat desc, p.data_doc, p.tip_doc, p.nr_doc, p.scv
               rows between unbounded preceding and 1 preceding)
), sw as (
  -- each source line of a line (k 's') beside its credits (k 'c') and its billed lines (k 'p': this
  -- invoice's own by their line, os): per source line, its credits and what all its billed lines left
  -- (t*), and per source line and line of this invoice, that line's own part (o*)
  select w.*,
         sum(w.pg) over (partition by w.sd, w.st, w.sn, w.ss) as tg,
         sum(w.pv) over (partition by w.sd, w.st, w.sn, w.ss) as tv,
         sum(w.pvt) over (partition by w.sd, w.st, w.sn, w.ss) as tvt,
         sum(w.pdg) over (partition by w.sd, w.st, w.sn, w.ss) as tdg,
         sum(w.pdv) over (partition by w.sd, w.st, w.sn, w.ss) as tdv,
         sum(w.pfg) over (partition by w.sd, w.st, w.sn, w.ss) as tfg,
         sum(w.pfv) over (partition by w.sd, w.st, w.sn, w.ss) as tfv,
         sum(w.pg) over (partition by w.sd, w.st, w.sn, w.ss, w.os) as og,
         sum(w.pv) over (partition by w.sd, w.st, w.sn, w.ss, w.os) as ov,
         sum(w.pvt) over (partition by w.sd, w.st, w.sn, w.ss, w.os) as ovt,
         sum(w.pdg) over (partition by w.sd, w.st, w.sn, w.ss, w.os) as odg,
         sum(w.pdv) over (partition by w.sd, w.st, w.sn, w.ss, w.os) as odv,
         max(w.cg) over (partition by w.sd, w.st, w.sn, w.ss) as xg,
         max(w.cv) over (partition by w.sd, w.st, w.sn, w.ss) as xv,
         max(w.cvt) over (partition by w.sd, w.st, w.sn, w.ss) as xvt,
         max(w.ks) over (partition by w.sd, w.st, w.sn, w.ss) as xks,
         max(w.cn) over (partition by w.sd, w.st, w.sn, w.ss) as xn,
         bool_or(w.k = 'c') over (partition by w.sd, w.st, w.sn, w.ss) as xc,
         max(w.bg) over (partition by w.sd, w.st, w.sn, w.ss, w.os) as obg,
         max(w.bv) over (partition by w.sd, w.st, w.sn, w.ss, w.os) as obv,
         max(w.bvt) over (partition by w.sd, w.st, w.sn, w.ss, w.os) as obvt
    from (select 's' as k, s.sd, s.st, s.sn, s.ss, s.scv as os, null::numeric as pg, null::numeric as pv,
                 null::numeric as pvt, null::numeric as pdg, null::numeric as pdv, null::numeric as pfg,
                 null::numeric as pfv, null::numeric as cg, null::numeric as cv, null::numeric as cvt,
                 null::o_doc_cheie[] as ks, null::bigint as cn, null::numeric as bg, null::numeric as bv,
                 null::numeric as bvt
            from s
          union all
          select 'c', c.sd, c.st, c.sn, c.ss, null, null, null, null, null, null, null, null, c.g, c.v, c.vt, c.ks,
                 c.n, null, null, null
            from cs_sum c
          union all
          select 'p', p.sd, p.st, p.sn, p.ss,
                 case when (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc) then p.scv end,
                 greatest(p.cota - p.og, 0), greatest(p.cv - p.ov, 0), greatest(p.cvt - p.ovt, 0),
                 least(p.og, p.cota), least(p.ov, p.cv), p.cota, p.cv, null, null, null, null, null,
                 p.bg, p.bv, p.bvt
            from pool p) w
), att as (
  -- each line's share of a source line's credits: they fill the lines billed from it in order (those of the
  -- invoices a red invoice crediting it is linked to first, then key order), each up to what it has left;
  -- what passes them all lands on each of them (the check refuses it)
  select w.os as scv, w.sd, w.st, w.sn, w.ss, w.xg as cg, w.xv as cv, w.xvt as cvt,
         least(coalesce(w.og, 0), greatest(w.xg - coalesce(w.obg, 0), 0)) + greatest(w.xg - coalesce(w.tg, 0), 0)
           as g,
         least(coalesce(w.ov, 0), greatest(w.xv - coalesce(w.obv, 0), 0)) + greatest(w.xv - coalesce(w.tv, 0), 0)
           as v,
         least(coalesce(w.ovt, 0), greatest(w.xvt - coalesce(w.obvt, 0), 0))
           + greatest(w.xvt - coalesce(w.tvt, 0), 0) as vt,
         coalesce(w.tfg, 0) as fg, coalesce(w.tfv, 0) as fv,
         coalesce(w.tdg, 0) - coalesce(w.odg, 0) as dg, coalesce(w.tdv, 0) - coalesce(w.odv, 0) as dv,
         w.xks as ks, w.xn as n
    from sw w
   where w.k = 's' and w.xc
), z as (
  -- every line's parts, grouped by line
  select y.scv, bool_or(y.k = 'l') as linie, max(y.articol) as articol, max(y.cant) as cant, max(y.pret) as pret,
         max(y.proc_tva) as proc_tva, max(y.datorat) as datorat,
         sum(y.og) as og, sum(y.ov) as ov, sum(y.ovt) as ovt, sum(y.ag) as ag, sum(y.av) as av, sum(y.avt) as avt,
         count(*) filter (where y.k = 's') as ns,
         max(y.sd) as sd, max(y.st) as st, max(y.sn) as sn, max(y.ss) as ss, max(y.fg) as fg, max(y.fv) as fv,
         max(y.dg) as dg, max(y.dv) as dv, max(y.cg) as cg, max(y.cv) as cv,
         array_agg(distinct y.dk order by y.dk) filter (where y.dk is not null) as prin,
         sum(y.nc) as nc
    from (select 'l' as k, l.scv, l.articol, l.cant, l.pret, l.proc_tva, l.datorat, null::numeric as og,
                 null::numeric as ov, null::numeric as ovt, null::numeric as ag, null::numeric as av,
                 null::numeric as avt, null::date as sd, null::varchar as st, null::varchar as sn,
                 null::integer as ss, null::numeric as fg, null::numeric as fv, null::numeric as dg,
                 null::numeric as dv, null::numeric as cg, null::numeric as cv, null::o_doc_cheie as dk,
                 null::bigint as nc
            from l
          union all
          select 'o', cd.scv, null, null, null, null, null, cd.cant, cd.val, cd.val_tva, null, null, null,
                 null, null, null, null, null, null, null, null, null, null,
                 case when cd.cant > 0 or cd.val > 0 then row(cd.data_doc, cd.tip_doc, cd.nr_doc)::o_doc_cheie end,
                 case when cd.val > 0 then 1 else 0 end
            from cd
          union all
          select 'a', a.scv, null, null, null, null, null, null, null, null, a.g, a.v, a.vt, a.sd, a.st, a.sn,
                 a.ss, a.fg, a.fv, a.dg, a.dv, a.cg, a.cv, null, a.n
            from att a
          union all
          select 'k', a.scv, null, null, null, null, null, null, null, null, null, null, null, null, null, null,
                 null, null, null, null, null, null, null,
                 row(k.data_doc, k.tip_doc, k.nr_doc)::o_doc_cheie, null
            from att a cross join lateral unnest(a.ks) k
          union all
          select 's', s.scv, null, null, null, null, null, null, null, null, null, null, null, null, null, null,
                 null, null, null, null, null, null, null, null, null
            from s) y
   group by y.scv
)
select z.scv, z.articol::varchar, z.cant, z.pret, z.proc_tva, o_doc_poz_val(z.cant, z.pret),
       o_doc_poz_val_cu_tva(z.cant, z.pret, z.proc_tva),
       coalesce(z.og, 0) + coalesce(z.ag, 0), coalesce(z.ov, 0) + coalesce(z.av, 0),
       coalesce(z.ovt, 0) + coalesce(z.avt, 0),
       coalesce(z.og, 0), coalesce(z.ov, 0),
       coalesce(z.prin, '{}'),
       u.sd, u.st::varchar, u.sn::varchar, u.ss, (select n.articol from doc_poz n where (n.data_doc, n.tip_doc, n.nr_doc, n.scv)
                                                                   = (u.sd, u.st, u.sn, u.ss)),
       u.fg, coalesce(z.og, 0) + u.dg + u.cg, u.fv, coalesce(z.ov, 0) + u.dv + u.cv,
       coalesce(z.datorat, 0),
       case when (select f.fara_tva from f) then coalesce(z.ov, 0) + coalesce(z.av, 0)
            else coalesce(z.ovt, 0) + coalesce(z.avt, 0) end,
       coalesce(z.nc, 0)::integer
  from z
 cross join lateral (select z.sd, z.st, z.sn, z.ss, z.fg, z.fv, z.dg, z.dv, z.cg, z.cv where z.ns = 1
                     union all
                     select null, null, null, null, null, null, null, null, null, null where z.ns <> 1) u
 where z.linie
 order by z.scv;
end $$;

-- What is reversed of a valid client invoice as a whole, in what its client
-- owes (with VAT; without it on a reverse-charge invoice, as
-- o_fact_valoare_datorata): what its billed lines billed less what is left
-- of its own discount lines (o_fact_discounturi; valoare, never below 0), what
-- their credits reverse (o_fact_stornare) and what its valid red invoices
-- linked in doc_dimin take beyond what their lines credit of its lines
-- (stornat), and the documents that credited it, oldest first (nothing for
-- any other document); leaving out the document pexcept.
create function o_fact_stornare_totala(pdata_doc date, ptip_doc text, pnr_doc text, pexcept_data date default null,
                                       pexcept_tip text default null, pexcept_nr text default null,
                                       out valoare numeric, out stornat numeric, out prin o_doc_cheie[])
language plpgsql stable as $$
#variable_conflict use_column
declare
  vfara_tva boolean;
begin
  select d.tip_doc_fel = 'Taxare Inversa' into vfara_tva from doc d
   where (d.data_doc, d.tip_doc, d.nr_doc) = (pdata_doc, ptip_doc, pnr_doc);
  vfara_tva := coalesce(vfara_tva, false);
with r as (
  select * from o_fact_stornare(pdata_doc, ptip_doc, pnr_doc, pexcept_data, pexcept_tip, pexcept_nr)
), s as (
  select * from o_fact_surse(pdata_doc, ptip_doc, pnr_doc)
), m as (
  -- the valid red invoices linked to it, each with what its lines credit of this invoice's lines
  select row(m.data_doc_rosu, m.tip_doc_rosu, m.nr_doc_rosu)::o_doc_cheie as k,
         greatest(sum(m.val_dimin) - coalesce((
           select sum(abs(case when vfara_tva then o_doc_poz_val(x.cant, x.pret)
                               else o_doc_poz_val_cu_tva(x.cant, x.pret, x.proc_tva) end))
             from doc_poz x
            where (x.data_doc, x.tip_doc, x.nr_doc) = (m.data_doc_rosu, m.tip_doc_rosu, m.nr_doc_rosu)
              and o_doc_poz_e_credit(x.cant, x.pret)
              and ((x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial) = (pdata_doc, ptip_doc, pnr_doc)
                   or exists (select from s where (s.data_doc_sursa, s.tip_doc_sursa, s.nr_doc_sursa, s.scv_sursa)
                                                  = (x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial,
                                                     x.scv_initial))
                   or exists (select from doc_poz t
                                join s on (s.data_doc_sursa, s.tip_doc_sursa, s.nr_doc_sursa, s.scv_sursa)
                                          = (t.data_doc_initial, t.tip_doc_initial, t.nr_doc_initial, t.scv_initial)
                               where (t.data_doc, t.tip_doc, t.nr_doc, t.scv)
                                     = (x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial, x.scv_initial)
                                 and t.tip_doc = s.tip_doc_sursa and t.cant < 0))), 0), 0) as v
    from doc_dimin m
    join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = (m.data_doc_negru, m.tip_doc_negru, m.nr_doc_negru)
    join doc dr on (dr.data_doc, dr.tip_doc, dr.nr_doc) = (m.data_doc_rosu, m.tip_doc_rosu, m.nr_doc_rosu)
   where (m.data_doc_negru, m.tip_doc_negru, m.nr_doc_negru) = (pdata_doc, ptip_doc, pnr_doc)
     and d.tip_doc in ('FactCI', 'FactCE') and d.data_anulare is null
     and dr.tip_doc in ('FactCI', 'FactCE') and dr.data_anulare is null
     and (pexcept_nr is null or (m.data_doc_rosu, m.tip_doc_rosu, m.nr_doc_rosu) <> (pexcept_data, pexcept_tip,
                                                                                      pexcept_nr))
   group by m.data_doc_rosu, m.tip_doc_rosu, m.nr_doc_rosu
)
select greatest(coalesce((select sum(case when vfara_tva then r.val else r.val_tva end) from r), 0)
                - coalesce((select sum(case when vfara_tva then x.val - x.val_inversat
                                            else x.val_tva - x.val_tva_inversat end)
                              from o_fact_discounturi(pdata_doc, ptip_doc, pnr_doc) x), 0), 0),
       coalesce((select sum(case when vfara_tva then r.val_stornata else r.val_tva_stornata end) from r), 0)
       + coalesce((select sum(m.v) from m), 0),
       array(select distinct q.k from (select unnest(r.prin) as k from r union select m.k from m where m.v > 0) q
              order by q.k)
  into valoare, stornat, prin;
end $$;

-- Whether a line may have credits: a line names it, or a line of negative
-- value (a return, a credit) names one of its source lines (o_fact_surse:
-- a cumulated line's, else its own). Each source looked up by its key: the
-- check at commit asks it for every line of the invoice written, whose
-- sources the planner guessed few and whose credits it then joined by
-- reading every line of every document, once per line.
create function o_doc_poz_poate_fi_stornata(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer)
returns boolean
language plpgsql stable as $$
declare
  l doc_poz;
  u record;
  vsurse boolean := false;
begin
  if exists (select from doc_poz x
              where (x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial, x.scv_initial)
                    = (pdata_doc, ptip_doc, pnr_doc, pscv)) then
    return true;
  end if;
  select * into l from doc_poz p where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv);
  if not found or not (l.cant > 0 and coalesce(l.pret, 0) >= 0) then
    return false;
  end if;
  for u in select s.data_doc_sursa, s.tip_doc_sursa, s.nr_doc_sursa, s.scv_sursa from doc_poz_surse s
            where (s.data_doc, s.tip_doc, s.nr_doc, s.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv) loop
    vsurse := true;
    if o_doc_poz_sursa_creditata(u.data_doc_sursa, u.tip_doc_sursa, u.nr_doc_sursa, u.scv_sursa) then
      return true;
    end if;
  end loop;
  return not vsurse and l.tip_doc_initial is not null and l.tip_doc_initial not in ('FactCI', 'FactCE')
     and o_doc_poz_sursa_creditata(l.data_doc_initial, l.tip_doc_initial, l.nr_doc_initial, l.scv_initial);
end $$;

-- Whether a line of negative value (a return, a credit) names the source line pdata_doc ...
create function o_doc_poz_sursa_creditata(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer)
returns boolean
language sql stable as $$
  select exists (select from doc_poz x
                  where (x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial, x.scv_initial)
                        = (pdata_doc, ptip_doc, pnr_doc, pscv)
                    and (x.cant < 0 or x.pret < 0))
$$;

-- A client invoice's lines that may be its own discount lines (of negative
-- value, naming no client invoice's line: o_fact_poz_e_discount), by
-- invoice: the check of each billed line asks whether its invoice has any.
create index doc_poz_fact_discount on doc_poz (data_doc, tip_doc, nr_doc)
  where tip_doc in ('FactCI', 'FactCE')
    and ((cant < 0 and coalesce(pret, 0) >= 0) or (cant > 0 and pret < 0))
    and (tip_doc_initial is null or tip_doc_initial not in ('FactCI', 'FactCE'));
