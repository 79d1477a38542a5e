-- The refusal of a client invoice reversed past what it billed: one billed
-- line, or the invoice as a whole, checked against the count
-- (o_fact_storno_refuz: the door; o_fact_storno_totala_refuz), under the
-- locks of the documents its lines came from, then of its header; the lines
-- of an invoice counted together once (doc_storno_calcul). When it runs:
-- 66e_storno_la_commit.sql.

-- The check at commit: every billed line whose credits a transaction
-- moved (in quantity and value, and in what its client owes for it: never
-- past what the line owes, o_fact_datorat, unless the invoice as a whole
-- is past what it owes, which is named then), and every invoice as a whole that red invoices are linked to or
-- that has discount lines (their lines, or the lines reversing them,
-- changed: its whole), is
-- checked once when the transaction ends (a line's quantity, price, VAT,
-- source columns or document, added, changed or deleted, on either side: a
-- billed line, a credit, a credit of a credit, a return's line, a
-- cumulated line's sources; a storno link; a credit's currency, rate or
-- cancellation), under the locks of the documents the line came from (key
-- order), then of the invoice's header: a second session crediting the
-- same goods waits for the first, then counts it. The refusal names the
-- position (the note line, when the credits of its returns took it past
-- what its invoices billed of it; else the invoice line) or the invoice,
-- and the first document that reversed it other than the one being
-- changed.
-- (A cancelled invoice is never made valid again:
-- db/invoices/68_factura_anulata.sql.)
-- Refusals (QR001):
--   "Pozitia <scv> (<articol>) a facturii|avizului <tip> nr <nr> din <data> ar fi stornata cu <n>, peste
--    cantitatea facturata (<m>)[: stornata deja prin <tip> nr <nr> din <data>]!"
--   "Pozitia <scv> (<articol>) a facturii|avizului <tip> nr <nr> din <data> ar fi stornata cu valoarea <v>, peste
--    valoarea facturata (<w>)[: stornata deja prin <tip> nr <nr> din <data>]!"
--   "Pozitia <scv> (<articol>) a facturii <tip> nr <nr> din <data> ar fi stornata cu valoarea <v>, peste valoarea
--    datorata (<w>)[: stornata deja prin <tip> nr <nr> din <data>]!"   (in what its client owes for the line: its
--    value with VAT, without it under reverse charge, less its shares of its discount lines)
--   "Factura <tip> nr <nr> din <data> ar fi stornata cu <v>, peste valoarea facturata (<w>)[: stornata deja
--    prin <tip> nr <nr> din <data>]!"    (in what its client owes: with VAT, but under reverse charge)

-- What o_fact_stornare gives of one line, as a row.
create type o_fact_stornare_rand as (
  scv integer, articol varchar, cant numeric, pret numeric, proc_tva numeric, val numeric, val_tva numeric,
  cant_stornata numeric, val_stornata numeric, val_tva_stornata numeric, cant_directa numeric, val_directa numeric,
  prin o_doc_cheie[], sursa_data date, sursa_tip varchar, sursa_nr varchar, sursa_scv integer,
  sursa_articol varchar, sursa_facturat numeric, sursa_stornat numeric, sursa_val_facturat numeric,
  sursa_val_stornat numeric, datorat numeric, datorat_stornat numeric, n_credite integer);

-- The lines of an invoice counted together when the first of them queued
-- for the check at commit is checked (what each owes reads its invoice's
-- discount shares, which one line alone would read again for each line):
-- each row waits for its own line's check, which takes it out; a line
-- queued again (changed meanwhile) loses its row. The rows never outlive
-- their transaction.
create unlogged table doc_storno_calcul (
  tranzactie xid8 not null default pg_current_xact_id(),
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  scv integer not null,
  r o_fact_stornare_rand not null,
  discount boolean not null, -- its invoice has discount lines of its own (o_fact_are_discount)
  constraint doc_storno_calcul_pk primary key (tranzactie, data_doc, tip_doc, nr_doc, scv)
);

-- A line's counted row taken out (null when none); always through the key, whatever plan a session
-- kept (as o_doc_storno_de_verificat_scoate).
create function o_doc_storno_calcul_scoate(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer)
returns doc_storno_calcul
language plpgsql set jit = off set enable_seqscan = off as $$
declare
  v doc_storno_calcul;
begin
  delete from doc_storno_calcul c
   where (c.tranzactie, c.data_doc, c.tip_doc, c.nr_doc, c.scv) = (pg_current_xact_id(), pdata_doc, ptip_doc, pnr_doc,
                                                                  pscv)
  returning c.* into v;
  return v;
end $$;

-- Whether a client invoice has discount lines of its own (o_fact_poz_e_discount; the partial index
-- doc_poz_fact_discount holds its lines that may be).
create function o_fact_are_discount(pdata_doc date, ptip_doc text, pnr_doc text) returns boolean
language sql stable as $$
  select exists (select from doc_poz p
                  where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
                    and p.tip_doc in ('FactCI', 'FactCE')
                    and ((p.cant < 0 and coalesce(p.pret, 0) >= 0) or (p.cant > 0 and p.pret < 0))
                    and (p.tip_doc_initial is null or p.tip_doc_initial not in ('FactCI', 'FactCE'))
                    and o_fact_poz_e_discount(p.tip_doc, p.cant, p.pret, p.data_doc_initial, p.tip_doc_initial,
                                              p.nr_doc_initial, p.scv_initial))
$$;

-- The documents billed together with the document pdata_doc .. (a note a
-- return gives goods back to): itself and every source of every valid
-- client invoice line made from its lines (a cumulated line's other notes),
-- locked in key order, "for no key update" as the check at commit (o_fact_storno_refuz)
-- takes them. A command that credits the note's goods calls it before it
-- locks anything else: the check at commit of the invoice's line then finds
-- them held, and two returns of the notes of one cumulated invoice take
-- them in one order (the second waits for the first, then counts it).
create function o_fact_surse_comune_blocheaza(pdata_doc date, ptip_doc text, pnr_doc text) returns void
language plpgsql as $$
begin
  perform 1 from doc s
   where (s.data_doc, s.tip_doc, s.nr_doc) in
         (select pdata_doc, ptip_doc::varchar, pnr_doc::varchar
          union
          select u.data_doc_sursa, u.tip_doc_sursa, u.nr_doc_sursa
            from doc_poz n
           cross join lateral o_doc_poz_facturate_din(n.data_doc, n.tip_doc, n.nr_doc, n.scv) b
           cross join lateral o_fact_surse(b.data_doc, b.tip_doc, b.nr_doc, b.scv) u
           where (n.data_doc, n.tip_doc, n.nr_doc) = (pdata_doc, ptip_doc, pnr_doc))
   order by s.data_doc, s.tip_doc, s.nr_doc
     for no key update of s;
end $$;

-- Whether what a billed line's credits reverse of its value without VAT
-- (pstornat, pn credit lines) stays within what it billed (pval): each
-- credit line is written to land on what the goods owe with VAT, so its
-- value without VAT may pass its share of the billed value by the cent its
-- VAT's rounding moves, no more (what the line owes, with VAT, is held to
-- the cent on its own).
create function o_fact_stornare_in_valoare(pval numeric, pstornat numeric, pn integer) returns boolean
language sql immutable parallel safe as $$
  select coalesce(pstornat, 0) <= coalesce(pval, 0) + 0.01 * greatest(coalesce(pn, 0), 0)
$$;

-- The refusal of a client invoice reversed past what it billed (nothing for
-- a valid one within it, for any other document or none): its line pscv, in
-- quantity and value; its whole, in what its client owes, when pscv is 0,
-- or when the line's credits pass its value with VAT, or when red invoices are
-- linked to it (the whole is queued once: o_fact_storno_de_verificat);
-- when pscv is -1 (its discount lines' shares moved), each of its lines
-- something credits, queued in turn. px is the document being changed, never named as the one that reversed it
-- first. The documents the line came from are locked first (key order),
-- then the invoice's header; a change of its own lines (px the invoice
-- itself, or none: a generation, which locked its sources already) holds
-- its header already (its kept totals), and locks only it. The locks are
-- "for no key update", the lock its kept totals take: a session that holds
-- it never waits for the key share of another session writing its lines.
create function o_fact_storno_refuz(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer,
                                    px_data date default null, px_tip text default null, px_nr text default null,
                                    plot boolean default false)
returns void
language plpgsql as $$
declare
  d doc;
  r record;
  vr o_fact_stornare_rand;
  vc doc_storno_calcul;
  vare boolean := false;
  vlinii integer[];
  t record;
  vx o_doc_cheie := row(px_data, px_tip, px_nr);
  vprin text;
  vce text;
  vtot boolean := pscv = 0;
  vleg record;
begin
  if pscv = -1 then
    -- the shares of its discount lines moved (one of its goods or discount lines changed): each of its lines
    -- something credits, checked against what it owes now (when it has discount lines still)
    if o_fact_poate_fi_stornata(pdata_doc, ptip_doc, pnr_doc) and o_fact_are_discount(pdata_doc, ptip_doc, pnr_doc) then
      perform o_fact_storno_de_verificat(
                array(select row(p.data_doc, p.tip_doc, p.nr_doc, p.scv)::o_doc_poz_cheie
                        from doc_poz p
                       where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
                         and p.cant > 0 and coalesce(p.pret, 0) >= 0
                         and o_doc_poz_poate_fi_stornata(p.data_doc, p.tip_doc, p.nr_doc, p.scv)),
                px_data, px_tip, px_nr);
    end if;
    return;
  end if;
  if pscv = 0 and not o_fact_poate_fi_stornata(pdata_doc, ptip_doc, pnr_doc) then
    -- nothing credits the invoice: nothing passes what it billed
    return;
  end if;
  if pscv <> 0 and not o_doc_poz_poate_fi_stornata(pdata_doc, ptip_doc, pnr_doc, pscv) then
    -- nothing credits the line: only what red invoices linked to it take may pass its value (a row counted
    -- for it with its invoice's other lines is dropped)
    if plot and current_setting('qir.storno_calcul', true) = pg_current_xact_id()::text then
      perform o_doc_storno_calcul_scoate(pdata_doc, ptip_doc, pnr_doc, pscv);
    end if;
    if exists (select from doc_dimin m
                where (m.data_doc_negru, m.tip_doc_negru, m.nr_doc_negru) = (pdata_doc, ptip_doc, pnr_doc)) then
      perform o_fact_storno_de_verificat(array[row(pdata_doc, ptip_doc, pnr_doc, 0)::o_doc_poz_cheie],
                                         px_data, px_tip, px_nr);
    end if;
    return;
  end if;
  if pscv <> 0 and px_nr is not null and (px_data, px_tip, px_nr) <> (pdata_doc, ptip_doc, pnr_doc) then
    perform 1 from doc s
     where (s.data_doc, s.tip_doc, s.nr_doc) in (select u.data_doc_sursa, u.tip_doc_sursa, u.nr_doc_sursa
                                                   from o_fact_surse(pdata_doc, ptip_doc, pnr_doc, pscv) u)
     order by s.data_doc, s.tip_doc, s.nr_doc
       for no key update of s;
  end if;
  select * into d from doc x where (x.data_doc, x.tip_doc, x.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
     for no key update;
  if not found or d.tip_doc not in ('FactCI', 'FactCE') or d.data_anulare is not null then
    return;
  end if;
  if pscv <> 0 then
    -- its own discount lines make its whole less than its lines: the whole is checked too (whether it has
    -- any, o_fact_are_discount, asked once with the lines counted together; o_fact_discounturi read per
    -- line would cost the square of its lines)
    vtot := null;
    -- its line: counted already with the first line of its invoice checked (plot: the check at commit),
    -- else with the lines of its invoice still queued, else alone
    if plot then
      vc := o_doc_storno_calcul_scoate(pdata_doc, ptip_doc, pnr_doc, pscv);
      if vc.scv is null then
        vlinii := array(select x.scv from doc_storno_de_verificat x
                         where (x.tranzactie, x.data_doc, x.tip_doc, x.nr_doc) = (pg_current_xact_id(), pdata_doc,
                                                                                  ptip_doc, pnr_doc)
                           and x.scv <> 0 and x.scv <> pscv);
        if cardinality(vlinii) > 0 then
          vtot := o_fact_are_discount(pdata_doc, ptip_doc, pnr_doc);
          insert into doc_storno_calcul (data_doc, tip_doc, nr_doc, scv, r, discount)
          select pdata_doc, ptip_doc, pnr_doc, x.scv, row(x.*)::o_fact_stornare_rand, vtot
            from o_fact_stornare(pdata_doc, ptip_doc, pnr_doc, plinii => vlinii || pscv) x
          on conflict (tranzactie, data_doc, tip_doc, nr_doc, scv) do update
             set r = excluded.r, discount = excluded.discount;
          perform set_config('qir.storno_calcul', pg_current_xact_id()::text, true);
          vc := o_doc_storno_calcul_scoate(pdata_doc, ptip_doc, pnr_doc, pscv);
        end if;
      end if;
      if vc.scv is not null then
        vr := vc.r;
        vtot := vc.discount;
        vare := true;
      end if;
    end if;
    if vtot is null then
      vtot := o_fact_are_discount(pdata_doc, ptip_doc, pnr_doc);
    end if;
    if not vare then
      select x.* into vr from o_fact_stornare(pdata_doc, ptip_doc, pnr_doc, pscv => pscv) x;
      vare := found;
    end if;
    for r in select (v.r).* from (select vr as r) v where vare loop
      if r.val_tva_stornata > r.val_tva then
        vtot := true;
      end if;
      -- (its value without VAT: past what it billed by no more than the cent each credit line's VAT rounding
      -- moves, o_fact_stornare_in_valoare; what it owes holds to the cent)
      if r.cant_stornata <= r.cant and o_fact_stornare_in_valoare(r.val, r.val_stornata, r.n_credite)
         and r.datorat_stornat > r.datorat then
        -- past what the line owes (its value less its discounts): the invoice as a whole names it first when
        -- it is past too
        perform o_fact_storno_totala_refuz(d, vx, px_data, px_tip, px_nr);
        select o_doc_cheie_text(k) into vprin from unnest(r.prin) k where k is distinct from vx order by k limit 1;
        raise exception using errcode = 'QR001',
          message = format('Pozitia %s (%s) a facturii %s nr %s din %s ar fi stornata cu valoarea %s, peste valoarea '
                           'datorata (%s)%s!', r.scv, r.articol, d.tip_doc, d.nr_doc, to_char(d.data_doc, 'DD.MM.YYYY'),
                           trim_scale(r.datorat_stornat), trim_scale(r.datorat),
                           coalesce(': stornata deja prin ' || vprin, '')),
          detail = case when px_nr is not null
                        then format('%s %s din %s', px_tip, px_nr, to_char(px_data, 'DD.MM.YYYY')) end;
      end if;
      continue when r.cant_stornata <= r.cant and o_fact_stornare_in_valoare(r.val, r.val_stornata, r.n_credite);
      select o_doc_cheie_text(k) into vprin from unnest(r.prin) k where k is distinct from vx order by k limit 1;
      if r.cant_stornata > r.cant then
        vce := 'cantitatea';
      else
        vce := 'valoarea';
      end if;
      -- the note line when what its returns credited took it past what its invoices billed of it
      if r.sursa_nr is not null and (vce = 'cantitatea' and r.cant_directa <= r.cant
                                     and r.sursa_stornat > r.sursa_facturat
                                     or vce = 'valoarea' and r.val_directa <= r.val
                                     and not o_fact_stornare_in_valoare(r.sursa_val_facturat, r.sursa_val_stornat,
                                                                        r.n_credite)) then
        select r.sursa_scv as scv, r.sursa_articol as articol, r.sursa_data as data_doc, r.sursa_tip as tip_doc,
               r.sursa_nr as nr_doc,
               case when vce = 'cantitatea' then r.sursa_stornat else r.sursa_val_stornat end as stornat,
               case when vce = 'cantitatea' then r.sursa_facturat else r.sursa_val_facturat end as facturat into t;
      else
        select r.scv, r.articol, d.data_doc, d.tip_doc, d.nr_doc,
               case when vce = 'cantitatea' then r.cant_stornata else r.val_stornata end as stornat,
               case when vce = 'cantitatea' then r.cant else r.val end as facturat into t;
      end if;
      raise exception using errcode = 'QR001',
        message = format('Pozitia %s (%s) a %s %s nr %s din %s ar fi stornata cu %s%s, peste %s facturata (%s)%s!',
                         t.scv, t.articol,
                         case when t.tip_doc in ('FactCI', 'FactCE') then 'facturii'
                              when t.tip_doc like 'AVZ%' then 'avizului' else 'documentului' end,
                         t.tip_doc, t.nr_doc, to_char(t.data_doc, 'DD.MM.YYYY'),
                         case when vce = 'valoarea' then 'valoarea ' else '' end, trim_scale(t.stornat), vce,
                         trim_scale(t.facturat), coalesce(': stornata deja prin ' || vprin, '')),
        detail = case when px_nr is not null
                      then format('%s %s din %s', px_tip, px_nr, to_char(px_data, 'DD.MM.YYYY')) end;
    end loop;
    if vtot or exists (select from doc_dimin m
                        where (m.data_doc_negru, m.tip_doc_negru, m.nr_doc_negru) = (d.data_doc, d.tip_doc, d.nr_doc)) then
      -- the whole, once
      perform o_fact_storno_de_verificat(array[row(d.data_doc, d.tip_doc, d.nr_doc, 0)::o_doc_poz_cheie],
                                         px_data, px_tip, px_nr);
    end if;
    return;
  end if;
  -- the red invoices linked to it: each one reduces only an invoice whose lines it credits
  for vleg in select x.* from doc_dimin x
             join doc y on (y.data_doc, y.tip_doc, y.nr_doc) = (x.data_doc_rosu, x.tip_doc_rosu, x.nr_doc_rosu)
            where (x.data_doc_negru, x.tip_doc_negru, x.nr_doc_negru) = (d.data_doc, d.tip_doc, d.nr_doc)
              and y.tip_doc in ('FactCI', 'FactCE') and y.data_anulare is null
            order by x.data_doc_rosu, x.tip_doc_rosu, x.nr_doc_rosu
  loop
    perform o_doc_dimin_legatura_refuz(vleg.data_doc_rosu, vleg.tip_doc_rosu, vleg.nr_doc_rosu, d.data_doc,
                                       d.tip_doc, d.nr_doc);
  end loop;
  perform o_fact_storno_totala_refuz(d, vx, px_data, px_tip, px_nr);
end $$;

-- The refusal of a client invoice d reversed as a whole past what its client
-- owes on it (nothing when within it); vx the document being changed.
create function o_fact_storno_totala_refuz(d doc, vx o_doc_cheie, px_data date, px_tip text, px_nr text)
returns void
language plpgsql as $$
declare
  t record;
  vprin text;
begin
  select * into t from o_fact_stornare_totala(d.data_doc, d.tip_doc, d.nr_doc);
  if t.stornat > t.valoare then
    select o_doc_cheie_text(k) into vprin from unnest(t.prin) k where k is distinct from vx order by k limit 1;
    raise exception using errcode = 'QR001',
      message = format('Factura %s nr %s din %s ar fi stornata cu %s, peste valoarea facturata (%s)%s!', d.tip_doc,
                       d.nr_doc, to_char(d.data_doc, 'DD.MM.YYYY'), trim_scale(t.stornat),
                       trim_scale(t.valoare), coalesce(': stornata deja prin ' || vprin, '')),
      detail = case when px_nr is not null
                    then format('%s %s din %s', px_tip, px_nr, to_char(px_data, 'DD.MM.YYYY')) end;
  end if;
end $$;
