-- What a client invoice's lines bill and owe, as the count of its credits
-- reads them: a line's value with VAT and as its client owes it, whether a
-- line is a credit or one of the invoice's own discount lines, the discount
-- lines' shares over the goods they discount (o_fact_discount_repartizare),
-- and what each billed line owes after them (o_fact_datorat: the door).
-- With the small pieces the count shares: a document's key as the refusals
-- name it (o_doc_cheie_text), an amount split in cents by weight
-- (o_repartizare_centi), a credit line's parts over its source lines
-- (o_doc_poz_parti).

-- A document's key, as the refusals name it ("FactCI nr F1 din 04.11.2026").
create type o_doc_cheie as (data_doc date, tip_doc varchar, nr_doc varchar);

create function o_doc_cheie_text(pk o_doc_cheie) returns text
language sql immutable as $$
  select format('%s nr %s din %s', pk.tip_doc, pk.nr_doc, to_char(pk.data_doc, 'DD.MM.YYYY'))
$$;

-- A line of negative value: a negative quantity at a price of 0 or more, or
-- a positive quantity at a negative price.
create function o_doc_poz_e_credit(pcant numeric, ppret numeric) returns boolean
language sql immutable parallel safe as $$
  select (coalesce(pcant, 0) < 0 and coalesce(ppret, 0) >= 0) or (coalesce(pcant, 0) > 0 and coalesce(ppret, 0) < 0)
$$;

-- A line's value with VAT, as the invoice's total counts it.
create function o_doc_poz_val_cu_tva(pcant numeric, ppret numeric, pproc_tva numeric) returns numeric
language sql immutable parallel safe as $$
  select o_doc_poz_val(pcant, ppret) + o_doc_poz_val_tva(pcant, ppret, pproc_tva)
$$;

-- A line's value as its invoice's client owes it: with VAT, without it on a
-- reverse-charge invoice (as o_fact_valoare_datorata).
create function o_fact_poz_datorat(ptip_doc_fel text, pcant numeric, ppret numeric, pproc_tva numeric)
returns numeric
language sql immutable parallel safe as $$
  select case when ptip_doc_fel = 'Taxare Inversa' then o_doc_poz_val(pcant, ppret)
              else o_doc_poz_val_cu_tva(pcant, ppret, pproc_tva) end
$$;

-- What the valid client-invoice lines of positive value naming a line (a
-- credit, a discount line) reverse of it in turn (a red copy's lines): their
-- quantity, value and value with VAT, in the currency pmoneda at the rate
-- pcurs; one row, nulls when none.
create function o_doc_poz_inversat(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer, pmoneda text,
                                   pcurs numeric)
returns table (cant numeric, val numeric, val_tva numeric)
language sql stable as $$
  select sum(abs(z.cant)),
         sum(o_gen_fact_pret(abs(o_doc_poz_val(z.cant, z.pret)), dz.moneda, dz.curs, pmoneda, pcurs)),
         sum(o_gen_fact_pret(abs(o_doc_poz_val_cu_tva(z.cant, z.pret, z.proc_tva)), dz.moneda, dz.curs, pmoneda,
                             pcurs))
    from doc_poz z
    join doc dz on (dz.data_doc, dz.tip_doc, dz.nr_doc) = (z.data_doc, z.tip_doc, z.nr_doc)
   where (z.data_doc_initial, z.tip_doc_initial, z.nr_doc_initial, z.scv_initial) = (pdata_doc, ptip_doc, pnr_doc, pscv)
     and z.tip_doc in ('FactCI', 'FactCE') and dz.data_anulare is null
     and z.cant <> 0 and not o_doc_poz_e_credit(z.cant, z.pret)
$$;

-- Whether a client invoice's line is one of its own discount lines: a line
-- of negative value that credits no other line, whichever command wrote it
-- (per VAT rate, per line percentage, per article group, a rebate, typed):
-- it names no line, or a line of another kind of document that is neither
-- goods (a line of positive value) nor a return (a line of its own kind
-- with a negative quantity naming a line): a discount line of the note the
-- invoice was made from, copied onto it.
create function o_fact_poz_e_discount(ptip_doc text, pcant numeric, ppret numeric, pdata_i date, ptip_i text,
                                      pnr_i text, pscv_i integer) returns boolean
language sql stable as $$
  select ptip_doc in ('FactCI', 'FactCE') and o_doc_poz_e_credit(pcant, ppret)
     and (pnr_i is null
          or (ptip_i not in ('FactCI', 'FactCE')
              and not exists (select from doc_poz t
                               where (t.data_doc, t.tip_doc, t.nr_doc, t.scv) = (pdata_i, ptip_i, pnr_i, pscv_i)
                                 and (not o_doc_poz_e_credit(t.cant, t.pret)
                                      or (t.cant < 0 and t.tip_doc_initial = t.tip_doc)))))
$$;

-- A valid client invoice's own discount lines (o_fact_poz_e_discount), each
-- with its value and its value with VAT (positive), and what the valid
-- client-invoice lines of positive value naming it reverse of it (a red
-- copy's discount-reversal line), in the invoice's currency, never more
-- than the line. What its client owes on the invoice is what its billed
-- lines billed less what is left of these.
create function o_fact_discounturi(pdata_doc date, ptip_doc text, pnr_doc text)
returns table (scv integer, cant numeric, pret numeric, proc_tva numeric, val numeric, val_tva numeric,
               val_inversat numeric, val_tva_inversat numeric)
language sql stable as $$
  select p.scv, p.cant, p.pret, p.proc_tva, abs(o_doc_poz_val(p.cant, p.pret)),
         abs(o_doc_poz_val_cu_tva(p.cant, p.pret, p.proc_tva)),
         least(coalesce(y.val, 0), abs(o_doc_poz_val(p.cant, p.pret))),
         least(coalesce(y.val_tva, 0), abs(o_doc_poz_val_cu_tva(p.cant, p.pret, p.proc_tva)))
    from doc d
    join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc)
    cross join lateral o_doc_poz_inversat(p.data_doc, p.tip_doc, p.nr_doc, p.scv, d.moneda, d.curs) y
   where (d.data_doc, d.tip_doc, d.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
     and d.tip_doc in ('FactCI', 'FactCE') and d.data_anulare is null
     and o_fact_poz_e_discount(p.tip_doc, p.cant, p.pret, p.data_doc_initial, p.tip_doc_initial, p.nr_doc_initial,
                               p.scv_initial)
$$;

-- What a discount's target weighs (o_fact_discount_grupe): the value of
-- the goods line pscv of the document, or of the part of it that came from
-- the source line psursa (doc_poz_surse: the part's quantity at the line's
-- price). No row when the line no longer bills goods, or no longer has
-- that part. Read by the keys alone, whatever the planner guesses of the
-- document's size.
create function o_fact_discount_tinta_val(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer,
                                          pdata_sursa date, ptip_sursa text, pnr_sursa text, pscv_sursa integer)
returns table (w numeric)
language sql stable as $$
  select o_doc_poz_val(g.cant, g.pret)
    from doc_poz g
   where (g.data_doc, g.tip_doc, g.nr_doc, g.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv)
     and g.cant > 0 and coalesce(g.pret, 0) >= 0 and pnr_sursa is null
  union all
  select o_doc_poz_val(u.cant, g.pret)
    from (select g.cant, g.pret from doc_poz g
           where (g.data_doc, g.tip_doc, g.nr_doc, g.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv)
             and g.cant > 0 and coalesce(g.pret, 0) >= 0 and pnr_sursa is not null
          offset 0) g
   cross join lateral (select u.cant from doc_poz_surse u
                        where (u.data_doc, u.tip_doc, u.nr_doc, u.scv, u.data_doc_sursa, u.tip_doc_sursa,
                               u.nr_doc_sursa, u.scv_sursa)
                              = (pdata_doc, ptip_doc, pnr_doc, pscv, pdata_sursa, ptip_sursa, pnr_sursa, pscv_sursa)
                       offset 0) u
$$;

-- The shares of a document's discount lines plinii (their amounts pa, pb: in
-- cents, without VAT and with it) that discount the same goods (the same
-- key, o_doc_discount_cheie; prep one of them): the goods read once
-- (o_doc_discount_tinte), and the lines of one amount spread over them
-- once, as o_fact_discount_grupe says; each such group of lines (linii)
-- with the share each of its lines takes.
create function o_fact_discount_cote_grup(pdata_doc date, ptip_doc text, pnr_doc text, prep integer,
                                          plinii integer[], pa numeric[], pb numeric[])
returns table (linii integer[], scv_tinta integer, data_doc_sursa date, tip_doc_sursa varchar, nr_doc_sursa varchar,
               scv_sursa integer, val numeric, val_tva numeric)
language sql stable as $$
with g as (
  select x.a, x.b, array_agg(x.scv order by x.scv) as linii from unnest(plinii, pa, pb) x(scv, a, b) group by x.a, x.b
), t as materialized (
  select t.* from o_doc_discount_tinte(pdata_doc, ptip_doc, pnr_doc, prep) t
), w as (
  select g.linii, g.a, g.b, t.*, sum(t.w) over (partition by g.a, g.b) as sw, count(*) over (partition by g.a, g.b) as n
    from g cross join t
), r as (
  select w.*,
         case when w.sw > 0 then w.a * w.w / w.sw else w.a / w.n end as ra,
         case when w.sw > 0 then w.b * w.w / w.sw else w.b / w.n end as rb
    from w
), f as (
  select r.*, floor(r.ra) as fa, floor(r.rb) as fb,
         row_number() over (partition by r.a, r.b order by r.ra - floor(r.ra) desc, r.scv_tinta,
                                                      r.data_doc_sursa nulls first, r.tip_doc_sursa nulls first,
                                                      r.nr_doc_sursa nulls first, r.scv_sursa nulls first) as ka,
         row_number() over (partition by r.a, r.b order by r.rb - floor(r.rb) desc, r.scv_tinta,
                                                      r.data_doc_sursa nulls first, r.tip_doc_sursa nulls first,
                                                      r.nr_doc_sursa nulls first, r.scv_sursa nulls first) as kb
    from r
), h as (
  select f.*, f.a - sum(f.fa) over (partition by f.a, f.b) as la, f.b - sum(f.fb) over (partition by f.a, f.b) as lb
    from f
)
select h.linii, h.scv_tinta, h.data_doc_sursa, h.tip_doc_sursa, h.nr_doc_sursa, h.scv_sursa,
       round((h.fa + case when h.ka <= h.la then 1 else 0 end) / 100.0, 2),
       round((h.fb + case when h.kb <= h.lb then 1 else 0 end) / 100.0, 2)
  from h
$$;

-- How a document's discount lines are spread over the goods they discount
-- (doc_poz_discount, db/invoices/65_discount_atribuire.sql: the goods named,
-- else the goods of their rules; o_doc_discount_tinte): each discount
-- line's value and its value with VAT (positive, rounded as the line's
-- are), or, when pnet, what is left of them after the lines that reverse
-- them (o_fact_discounturi), spread over its targets in proportion to each
-- target's value (a part of a cumulated line: the part's quantity at the
-- line's price), in cents by largest remainder: each share floored to the
-- cent, the cents left one each to the largest remainders, ties to the
-- lower target line, then the lower source line. The shares of one
-- discount line add up to it exactly. Lines of one amount that discount
-- the same goods take the same shares: they are spread once
-- (o_fact_discount_cote_grup), so that a document with a discount typed
-- every few lines reads its goods once per rule and amount, not once per
-- discount line. One row per group of discount lines (linii: a line
-- naming its goods is a group of its own) and target, with the share each
-- of its lines takes.
create function o_fact_discount_grupe(pdata_doc date, ptip_doc text, pnr_doc text, pnet boolean)
returns table (linii integer[], scv_tinta integer, data_doc_sursa date, tip_doc_sursa varchar, nr_doc_sursa varchar,
               scv_sursa integer, val numeric, val_tva numeric)
language plpgsql stable set jit = off as $$
#variable_conflict use_column
begin
return query
with d as (
  select p.scv,
         round(abs(o_doc_poz_val(p.cant, p.pret)) * 100) as a,
         round(abs(o_doc_poz_val_cu_tva(p.cant, p.pret, p.proc_tva)) * 100) as b
    from doc_poz p
   where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
     and o_doc_poz_e_credit(p.cant, p.pret)
     and o_doc_poz_e_discount(p.tip_doc, p.cant, p.pret, p.data_doc_initial, p.tip_doc_initial, p.nr_doc_initial,
                              p.scv_initial)
), x as materialized (
  -- what the lines reversing them gave back, read once (joined with d, it was read again for each line)
  select x.* from o_fact_discounturi(pdata_doc, ptip_doc, pnr_doc) x where pnet
), dn as (
  select d.scv,
         case when pnet then d.a - round(coalesce(x.val_inversat, 0) * 100) else d.a end as a,
         case when pnet then d.b - round(coalesce(x.val_tva_inversat, 0) * 100) else d.b end as b
    from d
    left join x on x.scv = d.scv
), g as (
  -- the lines grouped by the goods they discount (each line's own targets looked up by its key: inside the
  -- transaction writing the lines the planner guesses the invoice tiny, and a join of its lines with the
  -- targets cost the square of the lines)
  select k.cheie, min(dn.scv) as rep, array_agg(dn.scv order by dn.scv) as linii,
         array_agg(dn.a order by dn.scv) as a, array_agg(dn.b order by dn.scv) as b
    from dn
   cross join lateral (select o_doc_discount_cheie(pdata_doc, ptip_doc, pnr_doc, dn.scv) as cheie) k
   group by k.cheie
)
select c.linii, c.scv_tinta, c.data_doc_sursa, c.tip_doc_sursa, c.nr_doc_sursa, c.scv_sursa, c.val, c.val_tva
  from g
 cross join lateral o_fact_discount_cote_grup(pdata_doc, ptip_doc, pnr_doc, g.rep, g.linii, g.a, g.b) c;
end $$;

-- The same, one row per discount line and target (o_fact_discount_grupe).
create function o_fact_discount_repartizare(pdata_doc date, ptip_doc text, pnr_doc text, pnet boolean)
returns table (scv integer, scv_tinta integer, data_doc_sursa date, tip_doc_sursa varchar, nr_doc_sursa varchar,
               scv_sursa integer, val numeric, val_tva numeric)
language sql stable as $$
  select l.scv, g.scv_tinta, g.data_doc_sursa, g.tip_doc_sursa, g.nr_doc_sursa, g.scv_sursa, g.val, g.val_tva
    from o_fact_discount_grupe(pdata_doc, ptip_doc, pnr_doc, pnet) g
   cross join lateral unnest(g.linii) l(scv)
   order by l.scv, g.scv_tinta, g.data_doc_sursa nulls first, g.tip_doc_sursa nulls first, g.nr_doc_sursa nulls first,
            g.scv_sursa nulls first
$$;

-- Each discount line's share of each goods line (or part of a cumulated
-- line) it discounts: the discount line (scv), its target, the source line
-- of the part (null: the whole line), the share of its value and of its
-- value with VAT. The shares of a discount line add up to it exactly.
create function o_fact_discount_cote(pdata_doc date, ptip_doc text, pnr_doc text)
returns table (scv integer, scv_tinta integer, data_doc_sursa date, tip_doc_sursa varchar, nr_doc_sursa varchar,
               scv_sursa integer, val numeric, val_tva numeric)
language sql stable as $$
  select * from o_fact_discount_repartizare(pdata_doc, ptip_doc, pnr_doc, false)
$$;

-- What each billed line of a client invoice owes (its lines of positive
-- quantity at a price of 0 or more): its value and value with VAT, less its
-- shares of what is left of its discount lines (o_fact_discount_grupe:
-- the discount less what lines reversing it gave back) -- disc_val,
-- disc_tva -- and what its client owes for it (datorat: with VAT, without it
-- on a reverse-charge invoice, as o_fact_valoare_datorata). The lines of
-- an invoice add up to what its client owes, to the cent, when each of its
-- discount lines discounts some goods. Of the line pscv only, when given.
create function o_fact_datorat(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer default null)
returns table (scv integer, cant numeric, pret numeric, proc_tva numeric, val numeric, val_tva numeric,
               disc_val numeric, disc_tva numeric, datorat numeric)
language sql stable as $$
  -- the lines and their shares side by side, grouped by line: one pass over the invoice whatever the
  -- planner guesses of their number (a join of the two, guessed tiny inside the transaction writing the
  -- lines, read the shares once per line)
  select x.scv, x.cant, x.pret, x.proc_tva, o_doc_poz_val(x.cant, x.pret),
         o_doc_poz_val_cu_tva(x.cant, x.pret, x.proc_tva), x.v, x.vt,
         case when d.tip_doc_fel = 'Taxare Inversa' then o_doc_poz_val(x.cant, x.pret) - x.v
              else o_doc_poz_val_cu_tva(x.cant, x.pret, x.proc_tva) - x.vt end
    from doc d
    cross join lateral (
      select y.scv, max(y.cant) as cant, max(y.pret) as pret, max(y.proc_tva) as proc_tva,
             coalesce(sum(y.v), 0) as v, coalesce(sum(y.vt), 0) as vt
        from (select p.scv, p.cant, coalesce(p.pret, 0) as pret, p.proc_tva, null::numeric as v,
                     null::numeric as vt, true as linie
                from doc_poz p
               where (p.data_doc, p.tip_doc, p.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc)
                 and p.cant > 0 and coalesce(p.pret, 0) >= 0
                 and (pscv is null or p.scv = pscv)
              union all
              select c.scv_tinta, null, null, null, c.val * cardinality(c.linii), c.val_tva * cardinality(c.linii),
                     false
                from o_fact_discount_grupe(d.data_doc, d.tip_doc, d.nr_doc, true) c
               where pscv is null or c.scv_tinta = pscv) y
       group by y.scv
      having bool_or(y.linie)) x
   where (d.data_doc, d.tip_doc, d.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
$$;

-- The lowest price a piece of a discounted billed line's goods is credited
-- at as its goods (what it owes a piece, without VAT, less the cent a split
-- credit line may round): null for a line without discount.
create function o_fact_poz_pret_minim(pval numeric, pdisc_val numeric, pcant numeric) returns numeric
language sql immutable parallel safe as $$
  select case when pdisc_val > 0 and pcant > 0 then trunc((pval - pdisc_val) / pcant, 2) - 0.01 end
$$;

-- An amount (in cents) split in proportion to weights (pcote, their sizes),
-- each share floored to the cent and the cents left one each to the largest
-- remainders (ties to the earlier weight); equally when every weight is 0.
-- The shares add up to the amount exactly. One row per weight, by its order.
create function o_repartizare_centi(ptotal numeric, pcote numeric[])
returns table (i integer, val numeric)
language sql immutable parallel safe as $$
  with q as (
    select o.i::integer as i, abs(coalesce(o.c, 0)) as c from unnest(pcote) with ordinality o(c, i)
  ), t as (
    select q.*, sum(q.c) over () as sc, count(*) over () as n, round(coalesce(ptotal, 0) * 100) as a from q
  ), r as (
    select t.*, case when t.sc > 0 then t.a * t.c / t.sc else t.a / t.n end as ra from t
  ), f as (
    select r.*, floor(r.ra) as fa, row_number() over (order by r.ra - floor(r.ra) desc, r.i) as ka from r
  ), g as (
    select f.*, f.a - sum(f.fa) over () as la from f
  )
  select g.i, round((g.fa + case when g.ka <= g.la then 1 else 0 end) / 100.0, 2) from g
$$;

-- How a credit line of several source lines (doc_poz_surse: a red line
-- cumulated from the lines of a return) splits over them: what it took of
-- each (pcote, in its source lines' order) weighs its part of the line's
-- quantity, value and value with VAT (positive), the values in cents
-- (o_repartizare_centi), so that the parts add up to the line exactly. One
-- row per source line, by its order (i).
create function o_doc_poz_parti(pcant numeric, ppret numeric, pproc_tva numeric, pcote numeric[])
returns table (i integer, cant numeric, val numeric, val_tva numeric)
language sql immutable parallel safe as $$
  with q as (
    select o.i::integer as i, abs(coalesce(o.c, 0)) as c, sum(abs(coalesce(o.c, 0))) over () as sc,
           count(*) over () as n
      from unnest(pcote) with ordinality o(c, i)
  )
  select q.i,
         case when q.sc = abs(coalesce(pcant, 0)) then q.c
              when q.sc > 0 then round(abs(coalesce(pcant, 0)) * q.c / q.sc, 6)
              else round(abs(coalesce(pcant, 0)) / q.n, 6) end,
         a.val, b.val
    from q
    join o_repartizare_centi(abs(o_doc_poz_val(pcant, ppret)), pcote) a on a.i = q.i
    join o_repartizare_centi(abs(o_doc_poz_val_cu_tva(pcant, ppret, pproc_tva)), pcote) b on b.i = q.i
$$;
