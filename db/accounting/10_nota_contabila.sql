-- The accounting note of client documents (invoices, export invoices,
-- delivery notes), view view_contab_client: one row per entry, debit
-- (conts_doc, conta_doc) against credit (conts_coresp, conta_coresp), the
-- value in lei. Its readers filter it by the document's key; the report
-- period is not read. A document's line entries are worked out by
-- o_contab_client_linii, once per document.
--
-- Values in lei: each line's value and VAT are those of the invoice (the
-- line rounding of 20_valori.sql, in the document's currency), then times
-- the document's rate, rounded to 2 decimals half to even, line by line.
-- The rate (o_contab_curs_lei): 1 for "Lei"; else the header's own rate,
-- else the currency's rate of the document's date, else its newest rate
-- before that date. A document whose currency has no rate at all up to its
-- date still gives every entry: valued at the rate 1 (its amounts in its
-- own currency), each explanation opening with "Lipsa curs <moneda>: ", so
-- that the operator sees the missing rate on every row.
--
-- Entries of a document that is not cancelled (data_anulare null):
--  * revenue: document account (the client) against the line's revenue
--    account (conts_venit, conta_venit), which a billed line takes at save
--    from its article, else from the article's accounting group
--    (o_articol_linie_implicit); a line that still has none (an article
--    with neither) is given as "Lipsa cont de venit: <article>" with no
--    credit account, for the operator to type it on the line;
--  * advance lines (da_nu_avans): document account against the advance
--    account instead of revenue: the header's pair (conts_avans,
--    conta_avans), else the posting rule's of the kind and currency; their
--    VAT against the advance VAT account (header, else rule), else against
--    the document's VAT account. The settling of an advance on the final
--    invoice is a negative advance line: the same entry with a minus sign;
--  * VAT: document account against the document's VAT account (conts_doc_tva,
--    conta_doc_tva), the line's VAT; none for a reverse-charge line (its
--    VAT treatment, or the document's when the line has none, or the
--    treatment above it, carries a VATEX code of category "AE"): the client
--    accounts for that VAT;
--  * a document of the reverse-charge kind (tip_doc_fel "Taxare Inversa")
--    asks its client for the value without VAT: the VAT it shows is
--    self-assessed, posted on the self-assessment account of the posting
--    rule of its kind and currency (conts_tva_inversa, conta_tva_inversa;
--    4426 "TVA deductibila" when the rule has none) against the VAT account,
--    never on the client;
--  * a delivery note posts its goods to its own document account (the
--    posting rule of notes: 418 "Clienti - facturi de intocmit") against
--    revenue, and their VAT, not yet due, to its VAT account (4428 "TVA
--    neexigibila"), as any document: the entries above;
--  * an invoice line (FactCI, FactCE) billing lines of a posted delivery
--    note (the company posts its notes, eu.da_nu_contare_avz_c; the note
--    its own da_nu_contare; not cancelled; with a document account) takes
--    from the note what the note posted of them instead of revenue: the
--    document account against the note's document account, for the value
--    ("Aviz <nr> <article>") and for the VAT ("TVA aviz <nr> <article>"),
--    and that VAT becomes due: the note's VAT account against the
--    document's VAT account ("TVA exigibila aviz <nr> <article>"). What the
--    line bills beyond the note's posting (a higher price, another rate, a
--    quantity past the note line's) goes to revenue and VAT as above; a
--    line of a note that is not posted posts as any line. The lines billed:
--    the line's source (data_doc_initial .. scv_initial) or, for a line
--    cumulated from several note lines, each of them (doc_poz_surse) with
--    the quantity the line took of it. A note line's share is what the note
--    posted of it (value and VAT in lei, at the note's own rate) for the
--    quantity billed, counted cumulatively over the valid invoice lines
--    billing it in key order (invoice date, kind, number, line): the share
--    of a line is the note's value times the quantity billed up to it and
--    with it, over the note line's quantity, rounded, less the same up to
--    it (the quantity held between 0 and the note line's); so the invoices
--    of a note line billed in full take exactly what the note posted, and
--    its red invoice (negative quantities, naming it) gives it back. A
--    return (a note line of negative quantity naming the returned one) is a
--    note line of its own: posted, it gives its share back with a minus
--    sign, and the red invoice made from it takes that back. A credit or a
--    red copy naming an invoice's line (not a note's) posts as any line;
--  * guarantee retained by the client (val_mon_gar, val_mon_gar_tva of the
--    header): the guarantee account (conts_gar) and the guarantee VAT account
--    (conts_gar_tva) against the document account;
--  * stock cost, for a document operated in stock: each line's goods account
--    (its expense account, or the stock account of a note without invoice)
--    against the purchase account of the article, each take at its lot's
--    stock value in lei (o_stoc_lot_pret);
--  * the document's extra entries (doc_contare).
-- A storno (negative quantities or prices) gives the same entries with a
-- minus sign. An entry whose value is zero is not given.
alter table regula_contare add column if not exists conts_tva_inversa varchar(7),
  add column if not exists conta_tva_inversa varchar(25);

-- The rate in lei of a document's entries: 1 for "Lei"; else the header's
-- own rate, else the currency's rate of the date (o_curs_la_data); null when
-- the currency has no rate up to the date.
create function o_curs_la_data(pmoneda text, pdata date) returns numeric
language sql stable as $$
  select c.curs_bnr from curs c
   where c.moneda = pmoneda and c.data_curs <= pdata and c.curs_bnr is not null
   order by c.data_curs desc limit 1
$$;

-- (no subquery of its own, so that the planner inlines it: the rate of a
-- document in lei or with its own rate costs no call)
create function o_contab_curs_lei(pmoneda text, pcurs numeric, pdata date) returns numeric
language sql stable as $$
  select case when coalesce(nullif(pmoneda, ''), 'Lei') = 'Lei' then 1::numeric
              else coalesce(nullif(pcurs, 0), o_curs_la_data(pmoneda, pdata)) end
$$;

-- The line entries of one document (revenue, advances, VAT, the shares
-- taken from posted notes), as the header comment tells them; nothing for
-- a cancelled document. One query, planned once per session, that reads
-- the document's lines in one pass: each line with what it bills of posted
-- notes looked up by key (its sources, the note line and header, the
-- quantity other invoice lines billed before it), no join between two
-- derived sets (a line's rows are put together by a window over the line).
create function o_contab_client_linii(pdata_doc date, ptip_doc text, pnr_doc text)
returns table (conts_doc varchar, conta_doc varchar, conts_coresp varchar, conta_coresp varchar,
               val_poz_lei numeric, explicatie text)
language plpgsql stable as $$
#variable_conflict use_column
begin
  return query
  with f as materialized (
    -- the document, its rule and its rate; whether its lines may bill posted notes
    select d.data_doc, d.tip_doc, d.nr_doc, d.tip_tratare_tva, d.conts_doc, d.conta_doc, d.conts_doc_tva,
           d.conta_doc_tva, coalesce(d.tip_doc_fel, '') = 'Taxare Inversa' as taxare_inversa,
           case when r.conts_tva_inversa is not null then r.conts_tva_inversa else '4426' end as conts_tva_inversa,
           case when r.conts_tva_inversa is not null then r.conta_tva_inversa else '4426' end as conta_tva_inversa,
           case when d.conts_avans is not null then d.conts_avans else r.conts_avans end as conts_avans,
           case when d.conts_avans is not null then d.conta_avans else r.conta_avans end as conta_avans,
           coalesce(d.conts_avans_tva, r.conts_avans_tva, d.conts_doc_tva) as conts_avans_tva,
           case when d.conts_avans_tva is not null then d.conta_avans_tva
                when r.conts_avans_tva is not null then r.conta_avans_tva
                else d.conta_doc_tva end as conta_avans_tva,
           coalesce(k.curs, 1) as curs, case when k.curs is null then 'Lipsa curs ' || d.moneda || ': ' else '' end
           as fara_curs,
           d.tip_doc in ('FactCI', 'FactCE') and exists (select from eu e where e.da_nu_contare_avz_c) as din_aviz
      from doc d
      left join regula_contare r on r.tip_doc = d.tip_doc and r.moneda = coalesce(nullif(d.moneda, ''), 'Lei')
     cross join lateral (select o_contab_curs_lei(d.moneda, d.curs, d.data_doc) as curs offset 0) k
     where d.data_doc = pdata_doc and d.tip_doc = ptip_doc and d.nr_doc = pnr_doc and d.data_anulare is null
  ), ae as materialized (
    -- the reverse-charge treatments (a VATEX code of category "AE", of their own or above them)
    select coalesce(array_agg(t.tip_tratare_tva), '{}') as tratari
      from tip_tratare_tva t
      left join tip_tratare_tva ts on ts.tip_tratare_tva = t.tip_tratare_tva_sup
      join vatex_eu v on v.vatex_code = coalesce(t.vatex_code, ts.vatex_code)
     where v.vatex_categ_code = 'AE'
  ), r as materialized (
    -- each line, once per note line it bills (its source, or each source of a cumulated line with the
    -- quantity taken of it), once when it bills none: its value and VAT before rounding; of a posted
    -- note's line, its value and VAT before rounding (at the note's rate), its quantity, the quantity
    -- billed and what the valid invoice lines before it (key order) billed of it
    select p.scv, p.articol, p.conts_venit, p.conta_venit, p.da_nu_avans,
           o_doc_poz_val(p.cant, p.pret) * f.curs as val,
           case when coalesce(p.tip_tratare_tva, f.tip_tratare_tva) = any (ae.tratari) then 0::numeric
                else o_doc_poz_val_tva(p.cant, p.pret, p.proc_tva) * f.curs end as tva,
           h.nr_doc as nr_aviz, h.conts_doc as conts_aviz, h.conta_doc as conta_aviz,
           h.conts_doc_tva as conts_aviz_tva, h.conta_doc_tva as conta_aviz_tva,
           case when hk.curs is null then 'Lipsa curs ' || h.moneda || ': ' else '' end as fara_curs_aviz,
           o_doc_poz_val(n.cant, n.pret) * coalesce(hk.curs, 1) as val_aviz,
           case when coalesce(n.tip_tratare_tva, h.tip_tratare_tva) = any (ae.tratari) then 0::numeric
                else o_doc_poz_val_tva(n.cant, n.pret, n.proc_tva) * coalesce(hk.curs, 1) end as tva_aviz,
           n.cant as cant_aviz, coalesce(u.cant, p.cant) as cant,
           case when h.nr_doc is not null then
             (select coalesce(sum(z.cant), 0)
                from (select y.data_doc, y.tip_doc, y.nr_doc, y.cant
                        from doc_poz y
                       where y.data_doc_initial = n.data_doc and y.tip_doc_initial = n.tip_doc
                         and y.nr_doc_initial = n.nr_doc and y.scv_initial = n.scv
                         and y.tip_doc in ('FactCI', 'FactCE')
                         and (y.data_doc, y.tip_doc, y.nr_doc, y.scv) < (p.data_doc, p.tip_doc, p.nr_doc, p.scv)
                         and not exists (select from doc_poz_surse w
                                          where w.data_doc = y.data_doc and w.tip_doc = y.tip_doc
                                            and w.nr_doc = y.nr_doc and w.scv = y.scv)
                      union all
                      select w.data_doc, w.tip_doc, w.nr_doc, w.cant
                        from doc_poz_surse w
                       where w.data_doc_sursa = n.data_doc and w.tip_doc_sursa = n.tip_doc
                         and w.nr_doc_sursa = n.nr_doc and w.scv_sursa = n.scv
                         and (w.data_doc, w.tip_doc, w.nr_doc, w.scv) < (p.data_doc, p.tip_doc, p.nr_doc, p.scv)) z
               -- (the invoice's header read by its key for each line found: never a scan of the headers)
               where (select g.data_anulare from doc g
                       where g.data_doc = z.data_doc and g.tip_doc = z.tip_doc and g.nr_doc = z.nr_doc) is null)
           end as inainte
      from f
     cross join ae
      join doc_poz p on p.data_doc = f.data_doc and p.tip_doc = f.tip_doc and p.nr_doc = f.nr_doc
      left join doc_poz_surse u on f.din_aviz and p.tip_doc_initial = 'AVZ_C' and u.data_doc = p.data_doc
                               and u.tip_doc = p.tip_doc and u.nr_doc = p.nr_doc and u.scv = p.scv
      left join doc_poz n on f.din_aviz and p.tip_doc_initial = 'AVZ_C'
                         and n.data_doc = coalesce(u.data_doc_sursa, p.data_doc_initial)
                         and n.tip_doc = coalesce(u.tip_doc_sursa, p.tip_doc_initial)
                         and n.nr_doc = coalesce(u.nr_doc_sursa, p.nr_doc_initial)
                         and n.scv = coalesce(u.scv_sursa, p.scv_initial) and n.cant <> 0
      left join doc h on h.data_doc = n.data_doc and h.tip_doc = n.tip_doc and h.nr_doc = n.nr_doc
                     and h.tip_doc = 'AVZ_C' and h.data_anulare is null and h.da_nu_contare
                     and h.conts_doc is not null
      left join lateral (select o_contab_curs_lei(h.moneda, h.curs, h.data_doc) as curs offset 0) hk on true
  ), q as materialized (
    -- rounded to the cent; the quantity billed before the line and with it, held between 0 and the
    -- note line's quantity
    select r.scv, r.articol, r.conts_venit, r.conta_venit, r.da_nu_avans, r.nr_aviz, r.conts_aviz, r.conta_aviz,
           r.conts_aviz_tva, r.conta_aviz_tva, r.fara_curs_aviz, r.cant_aviz,
           o_round_half_even(r.val, 2) as val, o_round_half_even(r.tva, 2) as tva,
           o_round_half_even(r.val_aviz, 2) as val_aviz, o_round_half_even(r.tva_aviz, 2) as tva_aviz,
           case when r.cant_aviz > 0 then least(greatest(r.inainte, 0), r.cant_aviz)
                else greatest(least(r.inainte, 0), r.cant_aviz) end as c0,
           case when r.cant_aviz > 0 then least(greatest(r.inainte + r.cant, 0), r.cant_aviz)
                else greatest(least(r.inainte + r.cant, 0), r.cant_aviz) end as c1
      from r
  ), c as materialized (
    -- the note line's share: its posted value times the quantity billed, cumulatively
    select q.*,
           coalesce(o_round_half_even(q.val_aviz * q.c1 / q.cant_aviz, 2)
                    - o_round_half_even(q.val_aviz * q.c0 / q.cant_aviz, 2), 0) as cota_val,
           coalesce(o_round_half_even(q.tva_aviz * q.c1 / q.cant_aviz, 2)
                    - o_round_half_even(q.tva_aviz * q.c0 / q.cant_aviz, 2), 0) as cota_tva
      from q
  ), z as (
    -- the line's own value and VAT less all its shares, given on its first row
    select c.*, case when row_number() over w = 1 then c.val - sum(c.cota_val) over w else 0 end as val_rest,
           case when row_number() over w = 1 then c.tva - sum(c.cota_tva) over w else 0 end as tva_rest
      from c
    window w as (partition by c.scv)
  )
  select e.conts_doc, e.conta_doc, e.conts_coresp, e.conta_coresp, e.val, e.explicatie
    from f
   cross join z
   cross join lateral (values
          (f.conts_doc, f.conta_doc,
           case when z.da_nu_avans then f.conts_avans else z.conts_venit end,
           case when z.da_nu_avans then f.conta_avans else z.conta_venit end, z.val_rest,
           f.fara_curs || case when z.da_nu_avans then 'Avans '
                               when nullif(z.conts_venit, '') is null then 'Lipsa cont de venit: '
                               else 'Venit ' end || z.articol),
          (case when f.taxare_inversa then f.conts_tva_inversa else f.conts_doc end,
           case when f.taxare_inversa then f.conta_tva_inversa else f.conta_doc end,
           case when z.da_nu_avans then f.conts_avans_tva else f.conts_doc_tva end,
           case when z.da_nu_avans then f.conta_avans_tva else f.conta_doc_tva end, z.tva_rest,
           f.fara_curs || case when z.da_nu_avans then 'TVA avans ' else 'TVA ' end
           || case when f.taxare_inversa then 'taxare inversa ' else '' end || z.articol),
          (f.conts_doc, f.conta_doc, z.conts_aviz, z.conta_aviz, z.cota_val,
           z.fara_curs_aviz || 'Aviz ' || z.nr_aviz || ' ' || z.articol),
          (f.conts_doc, f.conta_doc, z.conts_aviz, z.conta_aviz, z.cota_tva,
           z.fara_curs_aviz || 'TVA aviz ' || z.nr_aviz || ' ' || z.articol),
          (z.conts_aviz_tva, z.conta_aviz_tva, f.conts_doc_tva, f.conta_doc_tva, z.cota_tva,
           z.fara_curs_aviz || 'TVA exigibila aviz ' || z.nr_aviz || ' ' || z.articol))
         e(conts_doc, conta_doc, conts_coresp, conta_coresp, val, explicatie)
   where e.val <> 0;
end $$;

create view view_contab_client as
with d as not materialized (
  select d.data_doc, d.tip_doc, d.nr_doc, d.partener, d.eu_punct_lucru, d.data_stoc, d.conts_doc, d.conta_doc,
         d.conts_gar, d.conta_gar, d.conts_gar_tva, d.conta_gar_tva, d.val_mon_gar, d.val_mon_gar_tva, d.moneda,
         d.curs
    from doc d
   where d.data_anulare is null
)
select d.data_doc, d.tip_doc, d.nr_doc, e.conts_doc::varchar(7), e.conta_doc::varchar(25),
       e.conts_coresp::varchar(7), e.conta_coresp::varchar(25), e.val_poz_lei, e.explicatie, d.partener,
       d.eu_punct_lucru
  from d
 cross join lateral o_contab_client_linii(d.data_doc, d.tip_doc, d.nr_doc) e
union all
select d.data_doc, d.tip_doc, d.nr_doc, g.conts_doc, g.conta_doc, g.conts_coresp, g.conta_coresp,
       o_round_half_even(g.val * coalesce(k.curs, 1), 2),
       case when k.curs is null then 'Lipsa curs ' || d.moneda || ': ' else '' end || g.explicatie,
       d.partener, d.eu_punct_lucru
  from d
 cross join lateral (select o_contab_curs_lei(d.moneda, d.curs, d.data_doc) as curs) k
 cross join lateral (values (d.conts_gar, d.conta_gar, d.conts_doc, d.conta_doc, d.val_mon_gar, 'Garantie'),
                            (d.conts_gar_tva, d.conta_gar_tva, d.conts_doc, d.conta_doc, d.val_mon_gar_tva,
                             'TVA garantie')) g(conts_doc, conta_doc, conts_coresp, conta_coresp, val, explicatie)
 where g.val <> 0
union all
select d.data_doc, d.tip_doc, d.nr_doc, p.conts, p.conta, a.conts_cump, a.conta_cump,
       round(sum(s.cant * coalesce(o_stoc_lot_pret(s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i), 0)), 2),
       'Descarcare ' || p.articol, d.partener, d.eu_punct_lucru
  from d
  join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc
  join doc_poz_stoc s on s.data_doc_e = p.data_doc and s.tip_doc_e = p.tip_doc and s.nr_doc_e = p.nr_doc
                     and s.scv_e = p.scv
  left join articol a on a.articol = p.articol
 where d.data_stoc is not null
 group by d.data_doc, d.tip_doc, d.nr_doc, p.scv, p.conts, p.conta, a.conts_cump, a.conta_cump, p.articol,
          d.partener, d.eu_punct_lucru
union all
select c.data_doc, c.tip_doc, c.nr_doc, c.conts_db, c.conta_db, c.conts_cr, c.conta_cr, c.valoare_lei,
       c.explicatie, d.partener, d.eu_punct_lucru
  from doc_contare c
  join doc d on d.data_doc = c.data_doc and d.tip_doc = c.tip_doc and d.nr_doc = c.nr_doc;
