-- A client invoice is never reduced by storno links (doc_dimin) by more than
-- its value, by one operator or by two at once.
--
-- Every new or raised link locks the reduced (black) invoice's header first,
-- then the red one's, and only then sums what the links already take of the
-- invoice: a second link to the same invoice waits for the first to commit,
-- then counts it and is refused when the two together go past the value.
-- Every link put on another invoice is checked as a new one; a link that
-- stays on its invoice is checked when its amount grows (lowering it never
-- goes past the value); a link moved with a renamed header (its old
-- document is gone) is not checked again. A reduced invoice whose value
-- drops under what its links take (a line's price or quantity lowered, a
-- line deleted) is refused at the end of the transaction, whatever changed
-- its lines.
--
-- The red invoice is never used for more than its own value either: after
-- its header is locked, the sum of its links (the new one counted) is
-- compared with its value, so a second link of the same red invoice waits
-- for the first and counts it. A link ties two invoices of one partner and
-- one currency, neither of them cancelled; a red invoice whose lines credit
-- an invoice's lines reduces only such an invoice (one naming no line: any
-- invoice of its client), also when its lines change after the link (the
-- check at commit below); a red invoice whose value drops
-- under what its links take, or is no longer negative, is refused at the
-- end of the transaction, as a reduced one is.
--
-- The value of either invoice is what its client owes on it
-- (o_fact_valoare_datorata: a reverse-charge invoice's VAT is never owed,
-- so never reduced either). A new or raised link also leaves room for what
-- the reduced invoice has collected already: its rest never goes below 0
-- by a link.
--
-- Refusals (QR001):
--   "Valoarea diminuata trebuie sa fie pozitiva!"
--   "Factura <tip> <nr> din <data> ar fi diminuata cu <total>, peste valoarea ei (<valoare>)!"
--   "Factura <tip> <nr> din <data> ar fi diminuata cu <total>, peste valoarea ei (<valoare>) din care s-au
--    incasat deja <incasat>!"
--   "Factura in rosu <tip> <nr> din <data> ar diminua cu <total>, peste valoarea ei (<valoare>)!"
--   "Factura <tip> <nr> din <data> nu este in rosu (valoarea ei <valoare>): doar facturile in rosu diminueaza!"
--   "Factura in rosu <tip> <nr> este in <moneda>, factura diminuata <tip> <nr> in <moneda>: se diminueaza numai
--    facturi in aceeasi moneda!"
--   "Factura in rosu <tip> <nr> este a partenerului <p>, factura diminuata <tip> <nr> a partenerului <p>: se
--    diminueaza numai facturi ale aceluiasi partener!"
--   "Factura <tip> <nr> din <data> este anulata: nu se mai diminueaza!"
--   "Factura in rosu <tip> <nr> din <data> storneaza pozitii ale facturii <tip> nr <nr> din <data>, nu ale
--    facturii <tip> <nr> din <data>: diminueaza numai factura ale carei pozitii le storneaza!"
create or replace function o_doc_dimin_verifica() returns trigger
language plpgsql as $$
declare
  n doc;
  r doc;
  vtotal numeric;
  vvaloare numeric;
  vincasat numeric;
begin
  if new.val_dimin <= 0 then
    -- a link of nothing reduces nothing (and would name an invoice the red one does not reduce)
    raise exception using errcode = 'QR001', message = 'Valoarea diminuata trebuie sa fie pozitiva!',
      detail = format('%s %s din %s -> %s %s din %s: %s', new.tip_doc_rosu, new.nr_doc_rosu,
                      to_char(new.data_doc_rosu, 'DD.MM.YYYY'), new.tip_doc_negru, new.nr_doc_negru,
                      to_char(new.data_doc_negru, 'DD.MM.YYYY'), trim_scale(new.val_dimin));
  end if;
  if tg_op = 'UPDATE' and new.val_dimin <= old.val_dimin
     and ((old.data_doc_negru, old.tip_doc_negru, old.nr_doc_negru)
            = (new.data_doc_negru, new.tip_doc_negru, new.nr_doc_negru)
          or not exists (select from doc x where (x.data_doc, x.tip_doc, x.nr_doc)
                                                 = (old.data_doc_negru, old.tip_doc_negru, old.nr_doc_negru)))
     and ((old.data_doc_rosu, old.tip_doc_rosu, old.nr_doc_rosu)
            = (new.data_doc_rosu, new.tip_doc_rosu, new.nr_doc_rosu)
          or not exists (select from doc x where (x.data_doc, x.tip_doc, x.nr_doc)
                                                 = (old.data_doc_rosu, old.tip_doc_rosu, old.nr_doc_rosu))) then
    return new;
  end if;
  -- the reduced invoice first, then the red one
  select * into n from doc
   where data_doc = new.data_doc_negru and tip_doc = new.tip_doc_negru and nr_doc = new.nr_doc_negru for update;
  select * into r from doc
   where data_doc = new.data_doc_rosu and tip_doc = new.tip_doc_rosu and nr_doc = new.nr_doc_rosu for update;
  if n.nr_doc is null or r.nr_doc is null then
    return new; -- a missing document: its foreign key refuses the link
  end if;
  if n.tip_doc in ('FactCI', 'FactCE') then
    select coalesce(sum(m.val_dimin), 0) + new.val_dimin into vtotal from doc_dimin m
     where (m.data_doc_negru, m.tip_doc_negru, m.nr_doc_negru) = (n.data_doc, n.tip_doc, n.nr_doc)
       and not (tg_op = 'UPDATE' and (m.data_doc_rosu, m.tip_doc_rosu, m.nr_doc_rosu, m.data_doc_negru,
                                      m.tip_doc_negru, m.nr_doc_negru)
                                     = (old.data_doc_rosu, old.tip_doc_rosu, old.nr_doc_rosu, old.data_doc_negru,
                                        old.tip_doc_negru, old.nr_doc_negru));
    vvaloare := o_fact_valoare_datorata(n.tip_doc_fel, n.val_mon, n.val_mon_tva);
    if vtotal > vvaloare then
      raise exception using errcode = 'QR001',
        message = format('Factura %s %s din %s ar fi diminuata cu %s, peste valoarea ei (%s)!', n.tip_doc, n.nr_doc,
                         to_char(n.data_doc, 'DD.MM.YYYY'), trim_scale(vtotal), trim_scale(vvaloare));
    end if;
    -- what its collections took (the rest's terms: collected, foreseen, paid back)
    vincasat := n.val_mon_inc + n.val_mon_inc_previz - n.val_mon_pl;
    if vincasat > 0 and vtotal + vincasat > vvaloare then
      raise exception using errcode = 'QR001',
        message = format('Factura %s %s din %s ar fi diminuata cu %s, peste valoarea ei (%s) din care s-au incasat '
                         'deja %s!', n.tip_doc, n.nr_doc, to_char(n.data_doc, 'DD.MM.YYYY'), trim_scale(vtotal),
                         trim_scale(vvaloare), trim_scale(vincasat));
    end if;
  end if;
  if r.tip_doc in ('FactCI', 'FactCE') then
    if n.data_anulare is not null then
      perform o_doc_anulat_refuz(n, 'Factura %s %s din %s este anulata: nu se mai diminueaza!');
    end if;
    if r.data_anulare is not null then
      perform o_doc_anulat_refuz(r, 'Factura %s %s din %s este anulata: nu se mai diminueaza!');
    end if;
    if coalesce(nullif(n.moneda, ''), 'Lei') <> coalesce(nullif(r.moneda, ''), 'Lei') then
      raise exception using errcode = 'QR001',
        message = format('Factura in rosu %s %s este in %s, factura diminuata %s %s in %s: se diminueaza numai '
                         'facturi in aceeasi moneda!', r.tip_doc, r.nr_doc, coalesce(nullif(r.moneda, ''), 'Lei'),
                         n.tip_doc, n.nr_doc, coalesce(nullif(n.moneda, ''), 'Lei'));
    end if;
    if n.partener is distinct from r.partener then
      raise exception using errcode = 'QR001',
        message = format('Factura in rosu %s %s este a partenerului %s, factura diminuata %s %s a partenerului %s: '
                         'se diminueaza numai facturi ale aceluiasi partener!', r.tip_doc, r.nr_doc,
                         coalesce(r.partener, '-'), n.tip_doc, n.nr_doc, coalesce(n.partener, '-'));
    end if;
    -- what the red invoice already gives, counted under its lock
    select coalesce(sum(m.val_dimin), 0) + new.val_dimin into vtotal from doc_dimin m
     where (m.data_doc_rosu, m.tip_doc_rosu, m.nr_doc_rosu) = (r.data_doc, r.tip_doc, r.nr_doc)
       and not (tg_op = 'UPDATE' and (m.data_doc_rosu, m.tip_doc_rosu, m.nr_doc_rosu, m.data_doc_negru,
                                      m.tip_doc_negru, m.nr_doc_negru)
                                     = (old.data_doc_rosu, old.tip_doc_rosu, old.nr_doc_rosu, old.data_doc_negru,
                                        old.tip_doc_negru, old.nr_doc_negru));
    vvaloare := o_fact_valoare_datorata(r.tip_doc_fel, r.val_mon, r.val_mon_tva);
    if vvaloare >= 0 then
      raise exception using errcode = 'QR001',
        message = format('Factura %s %s din %s nu este in rosu (valoarea ei %s): doar facturile in rosu diminueaza!',
                         r.tip_doc, r.nr_doc, to_char(r.data_doc, 'DD.MM.YYYY'), trim_scale(vvaloare));
    end if;
    if vtotal > -vvaloare then
      raise exception using errcode = 'QR001',
        message = format('Factura in rosu %s %s din %s ar diminua cu %s, peste valoarea ei (%s)!', r.tip_doc,
                         r.nr_doc, to_char(r.data_doc, 'DD.MM.YYYY'), trim_scale(vtotal), trim_scale(-vvaloare));
    end if;
    if n.tip_doc in ('FactCI', 'FactCE') then
      -- only an invoice whose lines it credits (its lines changed later: the check at commit)
      perform o_doc_dimin_legatura_refuz(r.data_doc, r.tip_doc, r.nr_doc, n.data_doc, n.tip_doc, n.nr_doc);
    end if;
  end if;
  return new;
end $$;

drop trigger if exists doc_dimin_verifica on doc_dimin;
create trigger doc_dimin_verifica before insert or update on doc_dimin
  for each row execute function o_doc_dimin_verifica();

-- A reduced or red invoice's value against its links, when its value (or
-- the VAT its client owes, by its kind) changes: a red one stays negative.
-- Deferred: the header's totals are rebuilt statement by statement (a
-- renamed header starts again from 0), only the end of the transaction
-- counts.
-- (o_doc_dimin_valoare_refuz: the same for the invoice n, as the check of
-- every invoice at commit asks it, db/collections/20_bani_la_commit.sql)
create or replace function o_doc_dimin_valoare_refuz(n doc) returns void
language plpgsql as $$
declare
  vvaloare numeric;
begin
  vvaloare := o_fact_valoare_datorata(n.tip_doc_fel, n.val_mon, n.val_mon_tva);
  if n.val_mon_dimin_negru <> 0 and n.val_mon_dimin_negru > vvaloare then
    raise exception using errcode = 'QR001',
      message = format('Factura %s %s din %s ar fi diminuata cu %s, peste valoarea ei (%s)!', n.tip_doc, n.nr_doc,
                       to_char(n.data_doc, 'DD.MM.YYYY'), trim_scale(n.val_mon_dimin_negru), trim_scale(vvaloare));
  end if;
  if n.val_mon_dimin_rosu > 0 and vvaloare >= 0 then
    raise exception using errcode = 'QR001',
      message = format('Factura %s %s din %s nu este in rosu (valoarea ei %s): doar facturile in rosu diminueaza!',
                       n.tip_doc, n.nr_doc, to_char(n.data_doc, 'DD.MM.YYYY'), trim_scale(vvaloare));
  end if;
  if n.val_mon_dimin_rosu <> 0 and n.val_mon_dimin_rosu > -vvaloare then
    raise exception using errcode = 'QR001',
      message = format('Factura in rosu %s %s din %s ar diminua cu %s, peste valoarea ei (%s)!', n.tip_doc, n.nr_doc,
                       to_char(n.data_doc, 'DD.MM.YYYY'), trim_scale(n.val_mon_dimin_rosu), trim_scale(-vvaloare));
  end if;
end $$;

create or replace function o_doc_dimin_valoare_verifica() returns trigger
language plpgsql as $$
declare
  n doc;
begin
  select * into n from doc where data_doc = new.data_doc and tip_doc = new.tip_doc and nr_doc = new.nr_doc;
  if found then
    perform o_doc_dimin_valoare_refuz(n);
  end if;
  return null;
end $$;

drop trigger if exists doc_dimin_valoare_verifica on doc;
create constraint trigger doc_dimin_valoare_verifica after update of val_mon, val_mon_tva, tip_doc_fel on doc
  deferrable initially deferred
  for each row
  when (new.tip_doc in ('FactCI', 'FactCE') and (new.val_mon_dimin_negru <> 0 or new.val_mon_dimin_rosu <> 0)
        and (old.val_mon, old.val_mon_tva, old.tip_doc_fel) is distinct from (new.val_mon, new.val_mon_tva,
                                                                               new.tip_doc_fel))
  execute function o_doc_dimin_valoare_verifica();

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
-- commit below, by the red copy ("Copiere Factura Rosu",
-- o_fact_copiere_doc_rosu_negru, db/stock/60_nir.sql, which proposes
-- exactly what is left) and by the tests' money ledger.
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
--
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
-- value (a return, a credit) names one of its source lines.
create function o_doc_poz_poate_fi_stornata(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer)
returns boolean
language plpgsql stable as $$
begin
  return exists (select from doc_poz x
                  where (x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial, x.scv_initial)
                        = (pdata_doc, ptip_doc, pnr_doc, pscv))
      or exists (select from o_fact_surse(pdata_doc, ptip_doc, pnr_doc, pscv) u
                   join doc_poz x on (x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial, x.scv_initial)
                                     = (u.data_doc_sursa, u.tip_doc_sursa, u.nr_doc_sursa, u.scv_sursa)
                  where x.cant < 0 or x.pret < 0);
end $$;

-- A client invoice's lines that may be its own discount lines (of negative
-- value, naming no client invoice's line: o_fact_poz_e_discount), by
-- invoice: the check of each billed line asks whether its invoice has any.
create index doc_poz_fact_discount on doc_poz (data_doc, tip_doc, nr_doc)
  where tip_doc in ('FactCI', 'FactCE')
    and ((cant < 0 and coalesce(pret, 0) >= 0) or (cant > 0 and pret < 0))
    and (tip_doc_initial is null or tip_doc_initial not in ('FactCI', 'FactCE'));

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
-- locked in key order, "for no key update" as the check at commit below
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

-- ------------------------------------------------------------ the check at commit

-- A line's key (scv 0: the document as a whole).
create type o_doc_poz_cheie as (data_doc date, tip_doc varchar, nr_doc varchar, scv integer);

-- The lines of client invoices a transaction's changes may have reversed
-- further, and the invoices as a whole (scv 0; scv -1: every line of it
-- something credits, its discount shares moved), each checked once: a change
-- queues what it touches (with the document it changed, px), and each
-- queued row is checked when the transaction ends (o_fact_storno_refuz),
-- then leaves the queue; a later change of the same transaction queues it
-- again. The rows never outlive their transaction.
create unlogged table doc_storno_de_verificat (
  tranzactie xid8 not null default pg_current_xact_id(),
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  scv integer not null,
  data_doc_x date,
  tip_doc_x varchar(7),
  nr_doc_x varchar(15),
  constraint doc_storno_de_verificat_pk primary key (tranzactie, data_doc, tip_doc, nr_doc, scv)
);

-- The billed lines of client invoices a line (its values given: a line as
-- it is, or as it was before a change or a deletion) bills or credits:
--   a billed line: itself;
--   a credit naming a client invoice's line: that line (also when it is
--     gone);
--   a credit naming a source line or a return of one: the lines billed from
--     that source line; a credit of several source lines (doc_poz_surse):
--     those of each of them;
--   a line of positive value naming a credit (a credit reversed again):
--     the lines of that credit;
--   one of an invoice's own discount lines, or a line reversing one: that
--     invoice as a whole (scv 0);
--   a return (a line of its own kind with a negative quantity naming a
--     line): the lines billed from the line it returns.
create function o_doc_poz_storno_linii(ptip_doc text, pdata_doc date, pnr_doc text, pscv integer, pcant numeric,
                                       ppret numeric, pdata_i date, ptip_i text, pnr_i text, pscv_i integer)
returns setof o_doc_poz_cheie
language plpgsql stable as $$
declare
  c doc_poz;
  t doc_poz;
begin
  if ptip_doc in ('FactCI', 'FactCE') and pcant > 0 and coalesce(ppret, 0) >= 0 then
    return next row(pdata_doc, ptip_doc, pnr_doc, pscv)::o_doc_poz_cheie;
  end if;
  if o_fact_poz_e_discount(ptip_doc, pcant, ppret, pdata_i, ptip_i, pnr_i, pscv_i) then
    -- one of its invoice's own discount lines: the invoice as a whole
    return next row(pdata_doc, ptip_doc, pnr_doc, 0)::o_doc_poz_cheie;
    return;
  end if;
  if pnr_i is null then
    return;
  end if;
  if ptip_doc not in ('FactCI', 'FactCE') then
    if pcant < 0 and ptip_i = ptip_doc then
      return query select b.data_doc, b.tip_doc, b.nr_doc, b.scv
                     from o_doc_poz_facturate_din(pdata_i, ptip_i, pnr_i, pscv_i) b;
    end if;
    return;
  end if;
  if o_doc_poz_e_credit(pcant, ppret)
     and exists (select from doc_poz_surse u
                  where (u.data_doc, u.tip_doc, u.nr_doc, u.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv)) then
    -- a credit of several source lines: the lines billed from each (from the line a return's line returns)
    return query
      select u.data_doc_sursa, u.tip_doc_sursa, u.nr_doc_sursa, u.scv_sursa
        from doc_poz_surse u
       where (u.data_doc, u.tip_doc, u.nr_doc, u.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv)
         and u.tip_doc_sursa in ('FactCI', 'FactCE')
      union
      select b.data_doc, b.tip_doc, b.nr_doc, b.scv
        from doc_poz_surse u
        left join doc_poz r on (r.data_doc, r.tip_doc, r.nr_doc, r.scv)
                               = (u.data_doc_sursa, u.tip_doc_sursa, u.nr_doc_sursa, u.scv_sursa)
                           and r.cant < 0 and r.tip_doc_initial = r.tip_doc
       cross join lateral o_doc_poz_facturate_din(coalesce(r.data_doc_initial, u.data_doc_sursa),
                                                  coalesce(r.tip_doc_initial, u.tip_doc_sursa),
                                                  coalesce(r.nr_doc_initial, u.nr_doc_sursa),
                                                  coalesce(r.scv_initial, u.scv_sursa)) b
       where (u.data_doc, u.tip_doc, u.nr_doc, u.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv)
         and u.tip_doc_sursa not in ('FactCI', 'FactCE');
    return;
  end if;
  c.data_doc_initial := pdata_i; c.tip_doc_initial := ptip_i; c.nr_doc_initial := pnr_i; c.scv_initial := pscv_i;
  if not o_doc_poz_e_credit(pcant, ppret) then
    -- it reverses the credit it names, if it names one
    select * into c from doc_poz x
     where (x.data_doc, x.tip_doc, x.nr_doc, x.scv) = (pdata_i, ptip_i, pnr_i, pscv_i);
    if not found or c.tip_doc not in ('FactCI', 'FactCE') or not o_doc_poz_e_credit(c.cant, c.pret) then
      return;
    end if;
    if o_fact_poz_e_discount(c.tip_doc, c.cant, c.pret, c.data_doc_initial, c.tip_doc_initial, c.nr_doc_initial,
                             c.scv_initial) then
      -- it reverses a discount line: that invoice as a whole
      return next row(c.data_doc, c.tip_doc, c.nr_doc, 0)::o_doc_poz_cheie;
      return;
    end if;
  end if;
  if c.tip_doc_initial in ('FactCI', 'FactCE') then
    return next row(c.data_doc_initial, c.tip_doc_initial, c.nr_doc_initial, c.scv_initial)::o_doc_poz_cheie;
    return;
  end if;
  select * into t from doc_poz x
   where (x.data_doc, x.tip_doc, x.nr_doc, x.scv) = (c.data_doc_initial, c.tip_doc_initial, c.nr_doc_initial,
                                                     c.scv_initial);
  if found and t.cant < 0 and t.tip_doc = t.tip_doc_initial then
    -- a return's line: the line it returns
    c.data_doc_initial := t.data_doc_initial; c.tip_doc_initial := t.tip_doc_initial;
    c.nr_doc_initial := t.nr_doc_initial; c.scv_initial := t.scv_initial;
  end if;
  return query select b.data_doc, b.tip_doc, b.nr_doc, b.scv
                 from o_doc_poz_facturate_din(c.data_doc_initial, c.tip_doc_initial, c.nr_doc_initial,
                                              c.scv_initial) b;
end $$;

-- The counted rows of lines queued again dropped (through the key; called
-- only in a transaction that counted some, qir.storno_calcul).
create function o_doc_storno_calcul_uita(plinii o_doc_poz_cheie[]) returns void
language plpgsql set jit = off set enable_seqscan = off as $$
declare
  k o_doc_poz_cheie;
begin
  -- one key at a time (a join with the keys read the transaction's counted rows whole for each call)
  foreach k in array coalesce(plinii, '{}') loop
    delete from doc_storno_calcul c
     where (c.tranzactie, c.data_doc, c.tip_doc, c.nr_doc, c.scv) = (pg_current_xact_id(), k.data_doc, k.tip_doc,
                                                                    k.nr_doc, k.scv);
  end loop;
end $$;

-- Queues lines (scv 0: invoices as a whole) for the check at commit, with
-- the changed document px (another document than the invoice, when one of
-- its changes is).
create function o_fact_storno_de_verificat(plinii o_doc_poz_cheie[], px_data date, px_tip text, px_nr text)
returns void
language plpgsql as $$
begin
  -- a line queued again is counted again
  if current_setting('qir.storno_calcul', true) = pg_current_xact_id()::text then
    perform o_doc_storno_calcul_uita(plinii);
  end if;
  insert into doc_storno_de_verificat as q (data_doc, tip_doc, nr_doc, scv, data_doc_x, tip_doc_x, nr_doc_x)
  select k.data_doc, k.tip_doc, k.nr_doc, k.scv, px_data, px_tip, px_nr
    from (select distinct (u).data_doc, (u).tip_doc, (u).nr_doc, (u).scv
            from unnest(plinii) u
           where (u).nr_doc is not null and (u).scv is not null) k
   order by k.scv = 0, k.data_doc, k.tip_doc, k.nr_doc, k.scv -- lines before wholes: a line names its own fault
  on conflict (tranzactie, data_doc, tip_doc, nr_doc, scv) do update
     set data_doc_x = excluded.data_doc_x, tip_doc_x = excluded.tip_doc_x, nr_doc_x = excluded.nr_doc_x
   where excluded.nr_doc_x is not null
     and (excluded.data_doc_x, excluded.tip_doc_x, excluded.nr_doc_x) <> (q.data_doc, q.tip_doc, q.nr_doc)
     and (q.nr_doc_x is null or (q.data_doc_x, q.tip_doc_x, q.nr_doc_x) = (q.data_doc, q.tip_doc, q.nr_doc));
end $$;

-- A line changed (its old and its new values: both may move credits).
create function o_doc_poz_storno_verifica() returns trigger
language plpgsql as $$
declare
  vl o_doc_poz_cheie[];
begin
  if tg_op <> 'DELETE' then
    vl := array(select o_doc_poz_storno_linii(new.tip_doc, new.data_doc, new.nr_doc, new.scv, new.cant, new.pret,
                                              new.data_doc_initial, new.tip_doc_initial, new.nr_doc_initial,
                                              new.scv_initial));
    if new.tip_doc in ('FactCI', 'FactCE') and o_doc_poz_e_credit(new.cant, new.pret) then
      -- a red invoice linked in doc_dimin: the invoices it reduces, as a whole (what its lines credit decides
      -- which invoices it may reduce)
      vl := vl || array(select row(m.data_doc_negru, m.tip_doc_negru, m.nr_doc_negru, 0)::o_doc_poz_cheie
                          from doc_dimin m
                         where (m.data_doc_rosu, m.tip_doc_rosu, m.nr_doc_rosu) = (new.data_doc, new.tip_doc, new.nr_doc));
    end if;
  end if;
  if tg_op <> 'INSERT' then
    vl := vl || array(select o_doc_poz_storno_linii(old.tip_doc, old.data_doc, old.nr_doc, old.scv, old.cant,
                                                    old.pret, old.data_doc_initial, old.tip_doc_initial,
                                                    old.nr_doc_initial, old.scv_initial));
  end if;
  -- a goods line changed or deleted, or a discount line written or changed, of a client invoice: the shares of
  -- its discount lines may move onto its other lines (scv -1; whether it has any is read once, at commit: read
  -- for each line, a deletion of many lines read the dead ones again for each)
  vl := vl || array(select row(x.data_doc, x.tip_doc, x.nr_doc, -1)::o_doc_poz_cheie
                      from (select new.data_doc, new.tip_doc, new.nr_doc, new.cant, new.pret, new.data_doc_initial,
                                   new.tip_doc_initial, new.nr_doc_initial, new.scv_initial
                             where tg_op <> 'DELETE'
                            union
                            select old.data_doc, old.tip_doc, old.nr_doc, old.cant, old.pret, old.data_doc_initial,
                                   old.tip_doc_initial, old.nr_doc_initial, old.scv_initial
                             where tg_op <> 'INSERT') x
                     where x.tip_doc in ('FactCI', 'FactCE')
                       and ((tg_op <> 'INSERT' and x.cant > 0 and coalesce(x.pret, 0) >= 0)
                            or o_fact_poz_e_discount(x.tip_doc, x.cant, x.pret, x.data_doc_initial, x.tip_doc_initial,
                                                     x.nr_doc_initial, x.scv_initial)));
  if cardinality(vl) > 0 then
    if tg_op = 'DELETE' then
      perform o_fact_storno_de_verificat(vl, old.data_doc, old.tip_doc, old.nr_doc);
    else
      perform o_fact_storno_de_verificat(vl, new.data_doc, new.tip_doc, new.nr_doc);
    end if;
  end if;
  return null;
end $$;

-- (A line written naming nothing bills or credits nothing that may pass,
-- but a client invoice's line of negative value: a discount line lowers
-- what its invoice billed, a red invoice's line may not suit its links.
-- No credit can name a line before it exists, a deletion of the line that
-- had the number is checked.)
drop trigger if exists doc_poz_storno_verifica on doc_poz;
create constraint trigger doc_poz_storno_verifica
  after insert on doc_poz
  deferrable initially deferred
  for each row
  when ((new.tip_doc in ('FactCI', 'FactCE')
         and (new.tip_doc_initial is not null or (new.cant < 0 and coalesce(new.pret, 0) >= 0)
              or (new.cant > 0 and new.pret < 0)))
        or (new.tip_doc_initial is not null and new.cant < 0 and new.tip_doc_initial = new.tip_doc))
  execute function o_doc_poz_storno_verifica();

drop trigger if exists doc_poz_storno_verifica_modif on doc_poz;
create constraint trigger doc_poz_storno_verifica_modif
  after update of data_doc, tip_doc, nr_doc, scv, cant, pret, proc_tva, data_doc_initial, tip_doc_initial,
                  nr_doc_initial, scv_initial on doc_poz
  deferrable initially deferred
  for each row
  when ((old.tip_doc in ('FactCI', 'FactCE') or new.tip_doc in ('FactCI', 'FactCE')
         or (new.cant < 0 and new.tip_doc_initial = new.tip_doc) or (old.cant < 0 and old.tip_doc_initial = old.tip_doc))
        and (old.data_doc, old.tip_doc, old.nr_doc, old.scv, old.cant, old.pret, old.proc_tva, old.data_doc_initial,
             old.tip_doc_initial, old.nr_doc_initial, old.scv_initial)
            is distinct from
            (new.data_doc, new.tip_doc, new.nr_doc, new.scv, new.cant, new.pret, new.proc_tva, new.data_doc_initial,
             new.tip_doc_initial, new.nr_doc_initial, new.scv_initial))
  execute function o_doc_poz_storno_verifica();

-- A deleted line lowers what its credits reverse, but for a billed line
-- (its credits then name a line that bills nothing) and a line that
-- reversed a credit (the credit counts again).
drop trigger if exists doc_poz_storno_verifica_sters on doc_poz;
create constraint trigger doc_poz_storno_verifica_sters
  after delete on doc_poz
  deferrable initially deferred
  for each row
  when (old.tip_doc in ('FactCI', 'FactCE')
        and ((old.cant > 0 and coalesce(old.pret, 0) >= 0) or (old.cant < 0 and old.pret < 0)))
  execute function o_doc_poz_storno_verifica();

-- A cumulated line's source lines written or changed: the line, or the lines
-- a credit line credits through them (but for a line written by the same
-- transaction: its own insert queues it).
create function o_doc_poz_surse_storno_verifica() returns trigger
language plpgsql as $$
begin
  if not exists (select from doc_poz p
                  where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (new.data_doc, new.tip_doc, new.nr_doc, new.scv)
                    and p.xmin = pg_current_xact_id()::xid) then
    -- a billed line itself; a credit line, the lines it credits through its source lines
    perform o_fact_storno_de_verificat(array(select o_doc_poz_storno_linii(p.tip_doc, p.data_doc, p.nr_doc, p.scv,
                                                                           p.cant, p.pret, p.data_doc_initial,
                                                                           p.tip_doc_initial, p.nr_doc_initial,
                                                                           p.scv_initial)
                                               from doc_poz p
                                              where (p.data_doc, p.tip_doc, p.nr_doc, p.scv)
                                                    = (new.data_doc, new.tip_doc, new.nr_doc, new.scv)),
                                       new.data_doc, new.tip_doc, new.nr_doc);
  end if;
  return null;
end $$;

drop trigger if exists doc_poz_surse_storno_verifica on doc_poz_surse;
create constraint trigger doc_poz_surse_storno_verifica
  after insert or update on doc_poz_surse
  deferrable initially deferred
  for each row
  when (new.tip_doc in ('FactCI', 'FactCE'))
  execute function o_doc_poz_surse_storno_verifica();

-- A storno link written or raised: the invoice it reduces as a whole,
-- against the red invoice it names.
create function o_doc_dimin_storno_verifica() returns trigger
language plpgsql as $$
begin
  perform o_fact_storno_de_verificat(
            array[row(new.data_doc_negru, new.tip_doc_negru, new.nr_doc_negru, 0)::o_doc_poz_cheie],
            new.data_doc_rosu, new.tip_doc_rosu, new.nr_doc_rosu);
  return null;
end $$;

drop trigger if exists doc_dimin_storno_verifica on doc_dimin;
create constraint trigger doc_dimin_storno_verifica
  after insert or update on doc_dimin
  deferrable initially deferred
  for each row
  when (new.tip_doc_negru in ('FactCI', 'FactCE'))
  execute function o_doc_dimin_storno_verifica();

-- A client invoice's currency, rate or cancellation changed: the lines its
-- lines bill or credit (a cancelled reversal of a credit lets the credit
-- count again; a credit counts in the billed invoice's currency).
create function o_doc_storno_verifica() returns trigger
language plpgsql as $$
begin
  perform o_fact_storno_de_verificat(
            array(select o_doc_poz_storno_linii(p.tip_doc, p.data_doc, p.nr_doc, p.scv, p.cant, p.pret,
                                                p.data_doc_initial, p.tip_doc_initial, p.nr_doc_initial,
                                                p.scv_initial)
                    from doc_poz p
                   where (p.data_doc, p.tip_doc, p.nr_doc) = (new.data_doc, new.tip_doc, new.nr_doc)),
            new.data_doc, new.tip_doc, new.nr_doc);
  return null;
end $$;

drop trigger if exists doc_storno_verifica on doc;
create constraint trigger doc_storno_verifica
  after update of moneda, curs, data_anulare on doc
  deferrable initially deferred
  for each row
  when (new.tip_doc in ('FactCI', 'FactCE')
        and (old.moneda, old.curs, old.data_anulare) is distinct from (new.moneda, new.curs, new.data_anulare))
  execute function o_doc_storno_verifica();

-- A queued row taken out of the queue by its key (null when a check took it
-- already). Always through the key: a plan kept from a transaction whose
-- queue was nearly empty read the whole queue for each row, a deletion of
-- n lines queueing n rows then cost the square of n.
create function o_doc_storno_de_verificat_scoate(ptranzactie xid8, pdata_doc date, ptip_doc text, pnr_doc text,
                                                 pscv integer)
returns doc_storno_de_verificat
language plpgsql set jit = off set enable_seqscan = off as $$
declare
  q doc_storno_de_verificat;
begin
  delete from doc_storno_de_verificat x
   where (x.tranzactie, x.data_doc, x.tip_doc, x.nr_doc, x.scv) = (ptranzactie, pdata_doc, ptip_doc, pnr_doc, pscv)
  returning * into q;
  return q;
end $$;

-- The queued line (or invoice) checked, once per transaction and change.
create function o_doc_storno_de_verificat() returns trigger
language plpgsql as $$
declare
  q doc_storno_de_verificat;
begin
  q := o_doc_storno_de_verificat_scoate(new.tranzactie, new.data_doc, new.tip_doc, new.nr_doc, new.scv);
  if q.nr_doc is not null then
    perform o_fact_storno_refuz(q.data_doc, q.tip_doc, q.nr_doc, q.scv, q.data_doc_x, q.tip_doc_x, q.nr_doc_x,
                                true);
  end if;
  return null;
end $$;

create constraint trigger doc_storno_de_verificat
  after insert on doc_storno_de_verificat
  deferrable initially deferred
  for each row
  execute function o_doc_storno_de_verificat();

-- Whether anything may credit a client invoice as a whole: a line names one
-- of its lines, a red invoice is linked to it, or a line of negative value
-- names one of its billed lines' source lines (a return's red invoice).
create function o_fact_poate_fi_stornata(pdata_doc date, ptip_doc text, pnr_doc text) returns boolean
language plpgsql stable as $$
begin
  -- (the invoice's sources first, each looked up by its key: a join the planner turned around read the
  -- invoice's lines once per credit of any document)
  return exists (select from doc_poz x
                  where (x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial) = (pdata_doc, ptip_doc, pnr_doc))
      or exists (select from doc_dimin m
                  where (m.data_doc_negru, m.tip_doc_negru, m.nr_doc_negru) = (pdata_doc, ptip_doc, pnr_doc))
      or exists (select from o_fact_surse(pdata_doc, ptip_doc, pnr_doc) u
                  cross join lateral (select from doc_poz x
                                       where (x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial, x.scv_initial)
                                             = (u.data_doc_sursa, u.tip_doc_sursa, u.nr_doc_sursa, u.scv_sursa)
                                         and (x.cant < 0 or x.pret < 0)
                                       limit 1) x);
end $$;

-- The client invoices (other than itself) whose lines a client invoice's
-- lines of negative value credit: directly, or through the note lines they
-- were made from and their returns (o_doc_poz_storno_linii).
create function o_fact_facturi_creditate(pdata_doc date, ptip_doc text, pnr_doc text)
returns setof o_doc_cheie
language plpgsql stable as $$
begin
  return query
  select distinct k.data_doc, k.tip_doc, k.nr_doc
    from doc_poz x
   cross join lateral o_doc_poz_storno_linii(x.tip_doc, x.data_doc, x.nr_doc, x.scv, x.cant, x.pret,
                                             x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial,
                                             x.scv_initial) k
   where (x.data_doc, x.tip_doc, x.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
     and o_doc_poz_e_credit(x.cant, x.pret)
     and (k.data_doc, k.tip_doc, k.nr_doc) <> (pdata_doc, ptip_doc, pnr_doc)
   order by 1, 2, 3;
end $$;

-- A red invoice reduces in doc_dimin ("Diminuari") only an invoice whose
-- lines it credits, or, when its lines credit no invoice's lines, any
-- invoice of its client (the link's own check asks for the same partner):
-- else refused (QR001), naming the first invoice its lines credit:
--   "Factura in rosu <tip> <nr> din <data> storneaza pozitii ale facturii <tip> nr <nr> din <data>, nu ale
--    facturii <tip> <nr> din <data>: diminueaza numai factura ale carei pozitii le storneaza!"
create function o_doc_dimin_legatura_refuz(pdata_rosu date, ptip_rosu text, pnr_rosu text, pdata_negru date,
                                           ptip_negru text, pnr_negru text) returns void
language plpgsql stable as $$
declare
  k o_doc_cheie;
begin
  if exists (select from o_fact_facturi_creditate(pdata_rosu, ptip_rosu, pnr_rosu) c
              where (c.data_doc, c.tip_doc, c.nr_doc) = (pdata_negru, ptip_negru, pnr_negru)) then
    return;
  end if;
  select * into k from o_fact_facturi_creditate(pdata_rosu, ptip_rosu, pnr_rosu) limit 1;
  if k.nr_doc is not null then
    raise exception using errcode = 'QR001',
      message = format('Factura in rosu %s %s din %s storneaza pozitii ale facturii %s, nu ale facturii %s %s din %s: '
                       'diminueaza numai factura ale carei pozitii le storneaza!', ptip_rosu, pnr_rosu,
                       to_char(pdata_rosu, 'DD.MM.YYYY'), o_doc_cheie_text(k), ptip_negru, pnr_negru,
                       to_char(pdata_negru, 'DD.MM.YYYY'));
  end if;
end $$;

-- pk pieces written as two credit lines, pk - pk2 and pk2 pieces, worth
-- together exactly ptinta in what the client owes (with VAT; without it when
-- pfara_tva): the split piece near its share, a cent up or down at each of
-- pincercari tries, the rest at a price of at most pzecimale decimals; no
-- row when none lands.
create function o_fact_credit_doua_linii(pk numeric, ptinta numeric, pproc_tva numeric, pfara_tva boolean,
                                         pk2 numeric, pincercari integer, pzecimale integer)
returns table (cant numeric, pret numeric)
language plpgsql immutable as $$
#variable_conflict use_variable
declare
  vfel text := case when pfara_tva then 'Taxare Inversa' end;
  vk1 numeric := pk - pk2;
  vp numeric;
  vp2 numeric;
  vv2 numeric;
  vd integer;
begin
  for vd in select g from generate_series(0, pincercari) g loop
    vv2 := round(ptinta * pk2 / pk / (1 + case when pfara_tva then 0 else coalesce(pproc_tva, 0) / 100 end), 2)
           + (case when vd % 2 = 0 then 1 else -1 end) * ((vd + 1) / 2) * 0.01;
    continue when vv2 <= 0;
    vp2 := round(vv2 / pk2, 6);
    continue when o_fact_poz_datorat(vfel, pk2, vp2, pproc_tva) >= ptinta;
    vp := o_fact_credit_pret(vk1, ptinta - o_fact_poz_datorat(vfel, pk2, vp2, pproc_tva), pproc_tva, pfara_tva,
                             true, null, pzecimale);
    if vp is not null then
      cant := vk1; pret := vp;
      return next;
      cant := pk2; pret := vp2;
      return next;
      return;
    end if;
  end loop;
end $$;

-- The credit lines of pk pieces worth exactly ptinta in what the client owes
-- (with VAT at pproc_tva; without it, pfara_tva, on a reverse-charge
-- invoice), each line's value and VAT rounded as an invoice's lines are: one
-- line (cant, pret: positive) when a price of at most 4 decimals gives it,
-- the price ppret first (the billed line's own: a line nothing changed is
-- credited at the price it was billed at), then the plainest (cents, then
-- 3, then 4 decimals), so that a line on paper shows a price with which its
-- quantity gives its value; else, psplit, the last piece (half of a single
-- piece) split off at a price of its own so that the two land on it
-- exactly, the rest at ppret where that leaves the piece something to take,
-- else at a price of at most 4 decimals; else (no plain price lands) one
-- line at 6 decimals, else split so; else the one line at the highest
-- price not past it.
create function o_fact_credit_linii(pk numeric, ptinta numeric, pproc_tva numeric, pfara_tva boolean,
                                    psplit boolean default true, ppret numeric default null)
returns table (cant numeric, pret numeric)
language plpgsql immutable as $$
#variable_conflict use_variable
declare
  vfel text := case when pfara_tva then 'Taxare Inversa' end;
  vk2 numeric;
  vk1 numeric;
  vp numeric;
  vp2 numeric;
begin
  if coalesce(pk, 0) <= 0 or ptinta is null then
    return;
  end if;
  if ptinta <= 0 then
    cant := pk; pret := 0;
    return next;
    return;
  end if;
  vp := o_fact_credit_pret(pk, ptinta, pproc_tva, pfara_tva, true, ppret, 4);
  if vp is not null then
    cant := pk; pret := vp;
    return next;
    return;
  end if;
  if psplit then
    vk2 := case when pk > 1 then 1 else round(pk / 2, 6) end;
    vk1 := pk - vk2;
    if vk1 > 0 and vk2 > 0 and ppret is not null and ppret >= 0
       and o_fact_poz_datorat(vfel, vk1, abs(ppret), pproc_tva) < ptinta then
      -- the pieces but the last at the billed price, the last what is left
      vp2 := o_fact_credit_pret(vk2, ptinta - o_fact_poz_datorat(vfel, vk1, abs(ppret), pproc_tva), pproc_tva,
                                pfara_tva, true, null, 4);
      if vp2 is not null then
        cant := vk1; pret := abs(ppret);
        return next;
        cant := vk2; pret := vp2;
        return next;
        return;
      end if;
    end if;
    -- the rest at a price of at most 4 decimals: only where a step of its last decimal moves their value by
    -- no more than a cent (at most 100 pieces), a few tries of the split piece
    if vk1 > 0 and vk2 > 0 and vk1 <= 100 then
      return query select * from o_fact_credit_doua_linii(pk, ptinta, pproc_tva, pfara_tva, vk2, 10, 4);
      if found then
        return;
      end if;
    end if;
  end if;
  -- no plain price lands: one line at 6 decimals, else split so
  vp := o_fact_credit_pret(pk, ptinta, pproc_tva, pfara_tva, true, null, 6);
  if vp is not null then
    cant := pk; pret := vp;
    return next;
    return;
  end if;
  if psplit and vk1 > 0 and vk2 > 0 then
    return query select * from o_fact_credit_doua_linii(pk, ptinta, pproc_tva, pfara_tva, vk2, 40, 6);
    if found then
      return;
    end if;
  end if;
  cant := pk; pret := coalesce(vp, o_fact_credit_pret(pk, ptinta, pproc_tva, pfara_tva, false));
  return next;
end $$;

-- The price at which pk pieces are worth exactly ptinta in what the client
-- owes (pexact): ppret when it is, else the plainest, of at most pzecimale
-- decimals; null when none is. Not pexact: the highest price (6 decimals)
-- at which they are worth no more than it.
create function o_fact_credit_pret(pk numeric, ptinta numeric, pproc_tva numeric, pfara_tva boolean, pexact boolean,
                                   ppret numeric default null, pzecimale integer default 6)
returns numeric
language plpgsql immutable as $$
declare
  vfel text := case when pfara_tva then 'Taxare Inversa' end;
  vval numeric := ptinta / (1 + case when pfara_tva then 0 else coalesce(pproc_tva, 0) / 100 end);
  vzec integer := case when pexact then least(greatest(coalesce(pzecimale, 6), 2), 6) else 6 end;
  vscala numeric := power(10::numeric, vzec);
  vp numeric;
  vlo bigint := 0;
  vhi bigint;
  vmid bigint;
begin
  foreach vp in array array[abs(ppret), round(vval / pk, 2), round(vval / pk, 2) - 0.01,
                            round(vval / pk, 2) + 0.01, round(vval / pk, 3), round(vval / pk, 4),
                            round(vval / pk, 6)] loop
    if vp >= 0 and (vp = abs(ppret) or vp = round(vp, vzec)) and o_fact_poz_datorat(vfel, pk, vp, pproc_tva) = ptinta then
      return vp;
    end if;
  end loop;
  if pexact and vzec < 6 and pk > 100 then
    -- a step of the last decimal moves the value of so many pieces by more than a cent: only a price above
    -- lands on it
    return null;
  end if;
  -- the lowest price (in units of the last decimal) worth at least ptinta: vhi, searched near the price
  -- without VAT a piece first (a landing price is within a few cents' worth of it), else from 0
  vlo := greatest(floor(vval / pk * vscala) - ceil(0.02 / pk * vscala) - 1, 0);
  vhi := ceil(vval / pk * vscala) + ceil(0.02 / pk * vscala) + 1;
  if not (vlo = 0 or o_fact_poz_datorat(vfel, pk, vlo / vscala, pproc_tva) < ptinta)
     or o_fact_poz_datorat(vfel, pk, vhi / vscala, pproc_tva) < ptinta then
    vlo := 0;
    vhi := ceil((ptinta / pk) * vscala) + 1;
  end if;
  while vhi - vlo > 1 loop
    vmid := (vlo + vhi) / 2;
    if o_fact_poz_datorat(vfel, pk, vmid / vscala, pproc_tva) >= ptinta then
      vhi := vmid;
    else
      vlo := vmid;
    end if;
  end loop;
  if o_fact_poz_datorat(vfel, pk, vhi / vscala, pproc_tva) = ptinta then
    return round(vhi / vscala, vzec);
  end if;
  if pexact then
    return null;
  end if;
  return round(vlo / vscala, vzec);
end $$;

-- What a red invoice credits, in what the client owes, for the goods of a
-- returned note line (the return's line pdata_doc .. pscv, of the quantity
-- pcant) already invoiced: what the billed line made from the returned line
-- still owes for them (o_fact_datorat less its earlier credits, leaving out
-- those of the document pexcept), in proportion to the pieces it has left;
-- on a line cumulated from several note lines, what the part that came from
-- the returned line still owes (the part's value less the discount given on
-- that part, and its share of what was given on the whole line, less what
-- credited that note line and its returns, and its share of what credited
-- the line itself). Pieces that do not end their line (their part) take
-- what the billed price (pret, the line's own) gives them wherever that
-- lands within the rounding of their share (a cent for the value, one for
-- its VAT). The last pieces of a line (of a part: ultima) take exactly what
-- it has left; the return's earlier lines of the same note line come first
-- (what the red invoice's lines written for them took, once they are).
-- The note line billed by several lines: the first (key order) with value
-- left, and pieces beyond what it has left on the next lines (key order,
-- each its share of what it has left, its last pieces exactly that), as
-- the count (o_fact_stornare) fills them. In the billed invoice's currency (moneda, curs), with its VAT rate
-- and whether its client owes VAT (fara_tva: reverse charge). No row when no
-- valid client invoice billed the returned line. The billed lines' counts
-- and discount shares are those o_fact_retur_numara counted once for their
-- invoices, leaving out the red invoice pexcept being written, never
-- counted again for each returned line.
create function o_fact_retur_tinta(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer, pcant numeric,
                                   pexcept_data date, pexcept_tip text, pexcept_nr text)
returns table (datorat numeric, proc_tva numeric, fara_tva boolean, moneda varchar, curs numeric, pret numeric,
               ultima boolean)
language plpgsql stable as $$
#variable_conflict use_variable
declare
  t doc_poz;
  vfel text;
  vb numeric;
  vn integer;
  vluat numeric;
  b record;
  q record;
  vales record;
  vq record;
  vgasit boolean := false;
  vfara boolean;
  vleft numeric;
  vpieces numeric;
  vline_left numeric;
  vline_pieces numeric;
  vk numeric := abs(coalesce(pcant, 0));
  vkb numeric;
  vsp numeric;
  vsw numeric;
  vcv numeric;
  vcg numeric;
  vdv numeric;
  vdg numeric;
  vcum0 numeric;
  vcum1 numeric;
  vparte numeric;
  vl doc_poz;
begin
  select * into t from doc_poz x where (x.data_doc, x.tip_doc, x.nr_doc, x.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv);
  if not found or t.cant >= 0 or t.tip_doc_initial is distinct from t.tip_doc or vk = 0 then
    return;
  end if;
  for b in select * from o_doc_poz_facturate_din(t.data_doc_initial, t.tip_doc_initial, t.nr_doc_initial,
                                                 t.scv_initial) f
            order by f.data_doc, f.tip_doc, f.nr_doc, f.scv
  loop
    select n.scv, n.cant, n.cant_stornata, n.datorat, n.datorat_stornat into q from tmp_fact_retur_numarat n
     where (n.data_doc, n.tip_doc, n.nr_doc, n.scv) = (b.data_doc, b.tip_doc, b.nr_doc, b.scv);
    if vgasit then
      exit when vq.datorat - vq.datorat_stornat > 0;
      continue when coalesce(q.datorat - q.datorat_stornat, 0) <= 0;
    end if;
    vales := b;
    vq := q;
    vgasit := true;
  end loop;
  if not vgasit then
    return;
  end if;
  if vq.scv is null then
    return;
  end if;
  select x.tip_doc_fel = 'Taxare Inversa' into vfara from doc x
   where (x.data_doc, x.tip_doc, x.nr_doc) = (vales.data_doc, vales.tip_doc, vales.nr_doc);
  vfara := coalesce(vfara, false);
  vline_left := vq.datorat - vq.datorat_stornat;
  vline_pieces := vq.cant - vq.cant_stornata;
  vleft := vline_left;
  vpieces := vline_pieces;
  if exists (select from doc_poz_surse u
              where (u.data_doc, u.tip_doc, u.nr_doc, u.scv) = (vales.data_doc, vales.tip_doc, vales.nr_doc, vales.scv)) then
    -- the part of a cumulated line that came from the returned note line
    select * into vl from doc_poz x
     where (x.data_doc, x.tip_doc, x.nr_doc, x.scv) = (vales.data_doc, vales.tip_doc, vales.nr_doc, vales.scv);
    select coalesce(sum(case when vfara then c.val else c.val_tva end)
                      filter (where (c.data_doc_sursa, c.tip_doc_sursa, c.nr_doc_sursa, c.scv_sursa)
                                    = (t.data_doc_initial, t.tip_doc_initial, t.nr_doc_initial, t.scv_initial)), 0),
           coalesce(sum(case when vfara then c.val else c.val_tva end) filter (where c.nr_doc_sursa is null), 0)
      into vsp, vsw
      from tmp_fact_retur_cote c
     where (c.data_doc, c.tip_doc, c.nr_doc, c.scv_tinta) = (vales.data_doc, vales.tip_doc, vales.nr_doc, vales.scv);
    -- what credited the note line and its returns (the goods of this part)
    select coalesce(sum(case when vfara then c.val else c.val_tva end), 0), coalesce(sum(c.cant), 0) into vcv, vcg
      from (select t.data_doc_initial as d, t.tip_doc_initial as tp, t.nr_doc_initial as n, t.scv_initial as sc
            union all
            select r.data_doc, r.tip_doc, r.nr_doc, r.scv
              from doc_poz r
              join doc dr on (dr.data_doc, dr.tip_doc, dr.nr_doc) = (r.data_doc, r.tip_doc, r.nr_doc)
             where (r.data_doc_initial, r.tip_doc_initial, r.nr_doc_initial, r.scv_initial)
                   = (t.data_doc_initial, t.tip_doc_initial, t.nr_doc_initial, t.scv_initial)
               and r.tip_doc = t.tip_doc_initial and r.cant < 0 and dr.data_anulare is null) k
     cross join lateral o_doc_poz_credite(k.d, k.tp, k.n, k.sc, null, vales.moneda, vales.curs, pexcept_data,
                                          pexcept_tip, pexcept_nr) c;
    -- what credited the line itself, its share
    select coalesce(sum(case when vfara then c.val else c.val_tva end), 0), coalesce(sum(c.cant), 0) into vdv, vdg
      from o_doc_poz_credite(vales.data_doc, vales.tip_doc, vales.nr_doc, vales.scv, vales.pret, vales.moneda,
                             vales.curs, pexcept_data, pexcept_tip, pexcept_nr) c;
    -- the part's share of what the line owes before the discounts given on its parts alone, in cents
    -- among the line's parts (o_repartizare_centi: the parts of one line add up to it, never a cent over);
    -- a line whose quantity is no longer its parts': the part's quantity at its price
    select r.val into vparte
      from o_repartizare_centi(o_fact_poz_datorat(case when vfara then 'Taxare Inversa' end, vl.cant, vl.pret,
                                                  vl.proc_tva) - vsw,
                               array(select u.cant from doc_poz_surse u
                                      where (u.data_doc, u.tip_doc, u.nr_doc, u.scv)
                                            = (vales.data_doc, vales.tip_doc, vales.nr_doc, vales.scv)
                                      order by u.data_doc_sursa, u.tip_doc_sursa, u.nr_doc_sursa, u.scv_sursa)) r
     where r.i = (select count(*) from doc_poz_surse u
                   where (u.data_doc, u.tip_doc, u.nr_doc, u.scv)
                         = (vales.data_doc, vales.tip_doc, vales.nr_doc, vales.scv)
                     and (u.data_doc_sursa, u.tip_doc_sursa, u.nr_doc_sursa, u.scv_sursa)
                         <= (t.data_doc_initial, t.tip_doc_initial, t.nr_doc_initial, t.scv_initial))
       and vl.cant = (select sum(u.cant) from doc_poz_surse u
                       where (u.data_doc, u.tip_doc, u.nr_doc, u.scv)
                             = (vales.data_doc, vales.tip_doc, vales.nr_doc, vales.scv));
    if not found then
      vparte := o_fact_poz_datorat(case when vfara then 'Taxare Inversa' end, vales.cota, vales.pret, vales.proc_tva)
                - round(vsw * vales.cota / vl.cant, 2);
    end if;
    vleft := vparte - vsp - vcv - round(vdv * vales.cota / vl.cant, 2);
    vpieces := vales.cota - vcg - vdg * vales.cota / vl.cant;
    vleft := least(greatest(vleft, 0), greatest(vline_left, 0));
  end if;
  -- the return's earlier lines of the same note line
  select coalesce(sum(-x.cant), 0) into vkb from doc_poz x
   where (x.data_doc, x.tip_doc, x.nr_doc) = (t.data_doc, t.tip_doc, t.nr_doc) and x.scv < t.scv and x.cant < 0
     and (x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial, x.scv_initial)
         = (t.data_doc_initial, t.tip_doc_initial, t.nr_doc_initial, t.scv_initial);
  vfel := case when vfara then 'Taxare Inversa' end;
  if vpieces <= 0 then
    vcum0 := vleft; vcum1 := vleft;
  else
    vcum0 := case when vkb >= vpieces then vleft else round(vleft * vkb / vpieces, 2) end;
    vcum1 := case when vkb + vk >= vpieces then vleft else round(vleft * (vkb + vk) / vpieces, 2) end;
  end if;
  if vkb > 0 then
    -- what the red invoice's lines written already for those earlier lines took (one line each, in the billed
    -- invoice's currency), when they are there: the last pieces take what they left
    select count(*), coalesce(sum(o_fact_poz_datorat(vfel, -z.cant, z.pret, z.proc_tva)), 0) into vn, vluat
      from doc_poz x
      join doc_poz z on (z.data_doc_initial, z.tip_doc_initial, z.nr_doc_initial, z.scv_initial)
                        = (x.data_doc, x.tip_doc, x.nr_doc, x.scv)
      join doc dz on (dz.data_doc, dz.tip_doc, dz.nr_doc) = (z.data_doc, z.tip_doc, z.nr_doc)
     where (x.data_doc, x.tip_doc, x.nr_doc) = (t.data_doc, t.tip_doc, t.nr_doc) and x.scv < t.scv and x.cant < 0
       and (x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial, x.scv_initial)
           = (t.data_doc_initial, t.tip_doc_initial, t.nr_doc_initial, t.scv_initial)
       and (z.data_doc, z.tip_doc, z.nr_doc) = (pexcept_data, pexcept_tip, pexcept_nr) and z.cant < 0
       and coalesce(nullif(dz.moneda, ''), 'Lei') = coalesce(nullif(vales.moneda, ''), 'Lei')
       and not exists (select from doc_poz_surse u
                        where (u.data_doc, u.tip_doc, u.nr_doc, u.scv) = (z.data_doc, z.tip_doc, z.nr_doc, z.scv));
    if vn > 0 then
      vcum0 := least(vluat, vleft);
    end if;
  end if;
  datorat := vcum1 - vcum0;
  ultima := vkb + vk >= vpieces;
  if vkb + vk >= vline_pieces then
    -- the line's last pieces: exactly what it has left
    datorat := vline_left - vcum0;
    ultima := true;
  end if;
  if not ultima and vpieces > 0 then
    -- at the price the line was billed at, wherever that lands within the rounding of what the pieces owe
    -- (their share, unrounded: a cent for each amount rounded, the value and its VAT) and leaves the line's
    -- last pieces something to take
    vb := o_fact_poz_datorat(vfel, vk, vales.pret, vales.proc_tva);
    if abs(vb - vleft * vk / vpieces) <= (case when vfara then 0.01 else 0.02 end) and vb < vline_left - vcum0 then
      datorat := vb;
    end if;
  end if;
  datorat := greatest(least(datorat, vline_left - vcum0), 0);
  if vline_left <= 0 or vline_pieces <= 0 or vpieces <= 0 then
    -- nothing left of it: the goods at what the line owes a piece (the check at commit refuses the goods
    -- credited twice, naming who credited them first)
    datorat := round(vq.datorat * vk / vq.cant, 2);
  elsif vl.scv is null and vkb + vk > vline_pieces then
    -- pieces beyond what the line has left: the next lines billed from the note line (key order, as the
    -- count fills them), each its share of what it has left, its last pieces exactly that; a cumulated
    -- line, or one of another price basis, ends the run
    vsp := greatest(vkb - vline_pieces, 0); -- of the next lines' pieces, those earlier return lines took
    vsw := vkb + vk - vline_pieces; -- and those up to this line's last
    vcv := 0;
    for b in select * from o_doc_poz_facturate_din(t.data_doc_initial, t.tip_doc_initial, t.nr_doc_initial,
                                                   t.scv_initial) f
              where (f.data_doc, f.tip_doc, f.nr_doc, f.scv) > (vales.data_doc, vales.tip_doc, vales.nr_doc, vales.scv)
              order by f.data_doc, f.tip_doc, f.nr_doc, f.scv
    loop
      exit when vcv >= vsw
             or exists (select from doc_poz_surse u
                         where (u.data_doc, u.tip_doc, u.nr_doc, u.scv) = (b.data_doc, b.tip_doc, b.nr_doc, b.scv))
             or (b.moneda, b.curs, b.proc_tva) is distinct from (vales.moneda, vales.curs, vales.proc_tva)
             or exists (select from doc x
                         where (x.data_doc, x.tip_doc, x.nr_doc) = (b.data_doc, b.tip_doc, b.nr_doc)
                           and (x.tip_doc_fel = 'Taxare Inversa') is distinct from vfara);
      select n.cant - n.cant_stornata as g, n.datorat - n.datorat_stornat as v into q from tmp_fact_retur_numarat n
       where (n.data_doc, n.tip_doc, n.nr_doc, n.scv) = (b.data_doc, b.tip_doc, b.nr_doc, b.scv);
      continue when not found or q.g <= 0 or q.v <= 0;
      vdg := greatest(vsp - vcv, 0);
      vdv := least(vsw - vcv, q.g);
      if vdv > vdg then
        datorat := datorat + (case when vdv >= q.g then q.v else round(q.v * vdv / q.g, 2) end)
                   - (case when vdg >= q.g then q.v else round(q.v * vdg / q.g, 2) end);
      end if;
      vcv := vcv + q.g;
    end loop;
  end if;
  pret := vales.pret;
  proc_tva := vales.proc_tva;
  fara_tva := vfara;
  moneda := vales.moneda;
  curs := vales.curs;
  return next;
end $$;

-- The price a red invoice credits a returned note line at (the return's
-- line pdata_doc .. pscv, of the quantity pcant), in the currency pmoneda at
-- the rate pcurs: what its billed line still owes for those goods
-- (o_fact_retur_tinta) a piece, without VAT: the billed price where it
-- lands on them, else the plainest price (at most 4 decimals) that does,
-- else the highest not past them; the generation then writes the line at
-- exactly that (o_fact_retur_exact). Null when no valid client
-- invoice billed the returned line: the note's own price then. pfact is the
-- red invoice being written, for which o_fact_retur_numara counted.
create function o_fact_pret_retur(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer, pcant numeric,
                                  pmoneda text, pcurs numeric, pfact doc) returns numeric
language sql stable as $$
  select o_gen_fact_pret(coalesce(o_fact_credit_pret(abs(pcant), t.datorat, t.proc_tva, t.fara_tva, true, t.pret, 4),
                                  trunc(o_fact_credit_pret(abs(pcant), t.datorat, t.proc_tva, t.fara_tva, false), 6)),
                         t.moneda, t.curs, pmoneda, pcurs)
    from o_fact_retur_tinta(pdata_doc, ptip_doc, pnr_doc, pscv, pcant, pfact.data_doc, pfact.tip_doc, pfact.nr_doc) t
$$;

-- What a return's red invoice pfact reads of the invoices that billed the
-- note lines its staged return lines (tmp_gen_fact_surse) give back, counted
-- once per billed invoice, its own lines left out: what o_fact_stornare
-- counts of each billed line reached (tmp_fact_retur_numarat) and the shares
-- of what is left of the discounts given on them (o_fact_discount_grupe,
-- tmp_fact_retur_cote, summed by o_fact_retur_tinta). o_fact_retur_tinta
-- reads them.
create function o_fact_retur_numara(pfact doc) returns void
language plpgsql as $$
declare
  f record;
begin
  if to_regclass('pg_temp.tmp_fact_retur_numarat') is null then
    create temp table tmp_fact_retur_numarat
      (data_doc date, tip_doc varchar(7), nr_doc varchar(15), scv integer, cant numeric, cant_stornata numeric,
       datorat numeric, datorat_stornat numeric, primary key (data_doc, tip_doc, nr_doc, scv))
      on commit drop;
    create temp table tmp_fact_retur_cote
      (data_doc date, tip_doc varchar(7), nr_doc varchar(15), scv_tinta integer, data_doc_sursa date,
       tip_doc_sursa varchar(7), nr_doc_sursa varchar(15), scv_sursa integer, val numeric, val_tva numeric)
      on commit drop;
    create index on tmp_fact_retur_cote (data_doc, tip_doc, nr_doc, scv_tinta);
  else
    truncate tmp_fact_retur_numarat, tmp_fact_retur_cote;
  end if;
  for f in
    select b.data_doc, b.tip_doc, b.nr_doc, array_agg(distinct b.scv) as linii
      from (select distinct r.data_doc_initial, r.tip_doc_initial, r.nr_doc_initial, r.scv_initial
              from tmp_gen_fact_surse s
              join doc_poz r on (r.data_doc, r.tip_doc, r.nr_doc, r.scv) = (s.data_doc, s.tip_doc, s.nr_doc, s.scv)
             where r.cant < 0 and r.tip_doc_initial = r.tip_doc) r
     cross join lateral o_doc_poz_facturate_din(r.data_doc_initial, r.tip_doc_initial, r.nr_doc_initial,
                                                r.scv_initial) b
     group by b.data_doc, b.tip_doc, b.nr_doc
     order by b.data_doc, b.tip_doc, b.nr_doc
  loop
    insert into tmp_fact_retur_numarat
    select f.data_doc, f.tip_doc, f.nr_doc, q.scv, q.cant, q.cant_stornata, q.datorat, q.datorat_stornat
      from o_fact_stornare(f.data_doc, f.tip_doc, f.nr_doc, pfact.data_doc, pfact.tip_doc, pfact.nr_doc,
                           plinii => f.linii) q;
    insert into tmp_fact_retur_cote
    select f.data_doc, f.tip_doc, f.nr_doc, c.scv_tinta, c.data_doc_sursa, c.tip_doc_sursa, c.nr_doc_sursa,
           c.scv_sursa, c.val * cardinality(c.linii), c.val_tva * cardinality(c.linii)
      from o_fact_discount_grupe(f.data_doc, f.tip_doc, f.nr_doc, true) c
     where c.scv_tinta = any (f.linii);
  end loop;
end $$;

-- A return's red invoice pfact just written: each of its lines crediting a
-- returned note line already invoiced is made worth exactly what the billed
-- line still owes for those goods (o_fact_retur_tinta, its own lines left
-- out), split in two lines where one cannot land on it to the cent (the
-- second names the same returned line); a line summing several returned
-- lines (doc_poz_surse) takes their sum at one price, not past it, nor any
-- returned line's part of it (o_doc_poz_parti) past what that line owes.
-- Reads the counts o_fact_retur_numara made for pfact before its lines were
-- written (o_gen_fact_scrie_pozitii).
create function o_fact_retur_exact(pfact doc) returns void
language plpgsql as $$
declare
  x record;
  vt numeric;
  vtinte numeric[];
  vcote numeric[];
  vi integer;
  vfara boolean;
  vn integer;
  l record;
begin
  for x in select p.*, exists (select from doc_poz_surse u
                                where (u.data_doc, u.tip_doc, u.nr_doc, u.scv) = (p.data_doc, p.tip_doc, p.nr_doc, p.scv))
                       as cumulata
             from doc_poz p
             join doc_poz r on (r.data_doc, r.tip_doc, r.nr_doc, r.scv)
                               = (p.data_doc_initial, p.tip_doc_initial, p.nr_doc_initial, p.scv_initial)
            where (p.data_doc, p.tip_doc, p.nr_doc) = (pfact.data_doc, pfact.tip_doc, pfact.nr_doc)
              and p.cant < 0 and coalesce(p.pret, 0) >= 0 and r.cant < 0 and r.tip_doc_initial = r.tip_doc
            order by p.scv
  loop
    vt := null;
    if x.cumulata then
      select array_agg(o_gen_fact_pret(t.datorat, t.moneda, t.curs, pfact.moneda, pfact.curs)
                       order by u.data_doc_sursa, u.tip_doc_sursa, u.nr_doc_sursa, u.scv_sursa),
             array_agg(u.cant order by u.data_doc_sursa, u.tip_doc_sursa, u.nr_doc_sursa, u.scv_sursa),
             bool_or(t.fara_tva)
        into vtinte, vcote, vfara
        from doc_poz_surse u
       cross join lateral o_fact_retur_tinta(u.data_doc_sursa, u.tip_doc_sursa, u.nr_doc_sursa, u.scv_sursa, -u.cant,
                                             pfact.data_doc, pfact.tip_doc, pfact.nr_doc) t
       where (u.data_doc, u.tip_doc, u.nr_doc, u.scv) = (x.data_doc, x.tip_doc, x.nr_doc, x.scv);
      vt := (select sum(v) from unnest(vtinte) v);
      -- the one price: each returned line's part of the line (o_doc_poz_parti, as the check at commit counts
      -- it) never past what its billed line owes for it
      for vi in 1 .. 2 * coalesce(cardinality(vtinte), 0) + 1 loop
        exit when vt is null or vt <= 0
               or not exists (select from o_doc_poz_parti(x.cant, o_fact_credit_pret(-x.cant, vt, x.proc_tva, vfara,
                                                                                      false),
                                                          x.proc_tva, vcote) pp
                               where case when vfara then pp.val else pp.val_tva end > vtinte[pp.i]);
        vt := vt - 0.01;
      end loop;
      continue when vt is null
                 or (select count(*) from doc_poz_surse u
                      where (u.data_doc, u.tip_doc, u.nr_doc, u.scv) = (x.data_doc, x.tip_doc, x.nr_doc, x.scv))
                    <> (select count(*) from doc_poz_surse u
                         cross join lateral o_fact_retur_tinta(u.data_doc_sursa, u.tip_doc_sursa, u.nr_doc_sursa,
                                                               u.scv_sursa, -u.cant, pfact.data_doc, pfact.tip_doc,
                                                               pfact.nr_doc) t
                         where (u.data_doc, u.tip_doc, u.nr_doc, u.scv) = (x.data_doc, x.tip_doc, x.nr_doc, x.scv));
    else
      select o_gen_fact_pret(t.datorat, t.moneda, t.curs, pfact.moneda, pfact.curs), t.fara_tva into vt, vfara
        from o_fact_retur_tinta(x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial, x.scv_initial, x.cant,
                                pfact.data_doc, pfact.tip_doc, pfact.nr_doc) t;
      continue when vt is null;
    end if;
    vn := 0;
    -- (at the price the line was written at when it lands: the billed price, wherever the pieces take it)
    for l in select * from o_fact_credit_linii(-x.cant, vt, x.proc_tva, vfara, not x.cumulata, x.pret) loop
      vn := vn + 1;
      if vn = 1 then
        update doc_poz p set cant = -l.cant, pret = l.pret
         where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (x.data_doc, x.tip_doc, x.nr_doc, x.scv)
           and (p.cant, p.pret) is distinct from (-l.cant, l.pret);
      else
        insert into doc_poz
        select r.*
          from doc_poz p
         cross join lateral jsonb_populate_record(null::doc_poz, to_jsonb(p)
                              || jsonb_build_object('scv', (select max(z.scv) + 1 from doc_poz z
                                                             where (z.data_doc, z.tip_doc, z.nr_doc)
                                                                   = (pfact.data_doc, pfact.tip_doc, pfact.nr_doc)),
                                                    'cant', -l.cant, 'pret', l.pret)) r
         where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (x.data_doc, x.tip_doc, x.nr_doc, x.scv);
      end if;
    end loop;
  end loop;
end $$;

-- What a red invoice's lines credit of an invoice's lines, in what its
-- client owes: what "Diminuari" proposes at most for the link of the two.
-- The one count says it (o_fact_stornare_totala, with and without the red
-- invoice): what the red invoice adds to what is reversed of the invoice.
-- Goods that several invoices billed (a note invoiced in parts) are put by
-- the count on the invoices the red invoice is linked to, else on the first
-- (key order) with goods of them left, then the next, as the return's red
-- invoice is priced (o_fact_retur_tinta); what it credits beyond what the
-- count put on its invoices (none in a sound count) goes to the first of
-- them that still has something to give, each never past what it has left.
-- Null when its
-- lines credit none of that invoice's lines (a red invoice naming no line:
-- the rests alone say it).
create type o_fact_dimin_parte as (data_doc date, tip_doc varchar, nr_doc varchar, pus numeric, ramas numeric);

create function o_fact_dimin_propunere(pdata_rosu date, ptip_rosu text, pnr_rosu text, pdata_negru date,
                                       ptip_negru text, pnr_negru text) returns numeric
language plpgsql stable as $$
declare
  f o_fact_dimin_parte;
  vfara_tva boolean;
  vcredit numeric;
  vpus numeric := 0;
  vrest numeric;
  vparte numeric;
  vlista o_fact_dimin_parte[] := '{}';
begin
  if not exists (select from o_fact_facturi_creditate(pdata_rosu, ptip_rosu, pnr_rosu) c
                  where (c.data_doc, c.tip_doc, c.nr_doc) = (pdata_negru, ptip_negru, pnr_negru)) then
    return null;
  end if;
  select d.tip_doc_fel = 'Taxare Inversa' into vfara_tva from doc d
   where (d.data_doc, d.tip_doc, d.nr_doc) = (pdata_rosu, ptip_rosu, pnr_rosu);
  -- what its lines crediting invoices' lines credit, in what its client owes
  select coalesce(sum(abs(case when coalesce(vfara_tva, false) then o_doc_poz_val(x.cant, x.pret)
                               else o_doc_poz_val_cu_tva(x.cant, x.pret, x.proc_tva) end)), 0)
    into vcredit
    from doc_poz x
   where (x.data_doc, x.tip_doc, x.nr_doc) = (pdata_rosu, ptip_rosu, pnr_rosu)
     and o_doc_poz_e_credit(x.cant, x.pret)
     and exists (select from o_doc_poz_storno_linii(x.tip_doc, x.data_doc, x.nr_doc, x.scv, x.cant, x.pret,
                                                    x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial,
                                                    x.scv_initial) k
                  where (k.data_doc, k.tip_doc, k.nr_doc) <> (pdata_rosu, ptip_rosu, pnr_rosu));
  -- each invoice it credits (key order): what the count puts on it, and what it has left without the red
  -- invoice
  for f in select c.data_doc, c.tip_doc, c.nr_doc,
                  greatest(coalesce(cu.stornat, 0) - coalesce(fara.stornat, 0), 0) as pus,
                  greatest(coalesce(fara.valoare, 0) - coalesce(fara.stornat, 0), 0) as ramas
             from o_fact_facturi_creditate(pdata_rosu, ptip_rosu, pnr_rosu) c
            cross join lateral o_fact_stornare_totala(c.data_doc, c.tip_doc, c.nr_doc) cu
            cross join lateral o_fact_stornare_totala(c.data_doc, c.tip_doc, c.nr_doc, pdata_rosu, ptip_rosu,
                                                      pnr_rosu) fara
            order by c.data_doc, c.tip_doc, c.nr_doc
  loop
    vlista := vlista || f;
    vpus := vpus + f.pus;
  end loop;
  vrest := greatest(vcredit - vpus, 0);
  foreach f in array vlista loop
    vparte := least(vrest, greatest(f.ramas - f.pus, 0));
    vrest := vrest - vparte;
    if (f.data_doc, f.tip_doc, f.nr_doc) = (pdata_negru, ptip_negru, pnr_negru) then
      return f.pus + vparte;
    end if;
  end loop;
  return 0;
end $$;
