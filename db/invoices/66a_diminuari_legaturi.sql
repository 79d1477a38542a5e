-- Storno links between client invoices (doc_dimin, "Diminuari"): each link
-- checked as it is written or changed (the trigger doc_dimin_verifica,
-- o_doc_dimin_verifica: the door), and a linked invoice's value against
-- its links when its value changes (o_doc_dimin_valoare_refuz, also asked
-- by the check of every invoice at commit).
-- The count of what a client invoice's credits reverse and its check at
-- commit follow in 66b .. 66h, in load order.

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
-- check at commit, 66e_storno_la_commit.sql); a red invoice whose value drops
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
