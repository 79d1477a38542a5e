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
-- one currency, neither of them cancelled; a red invoice whose value drops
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
create or replace function o_doc_dimin_verifica() returns trigger
language plpgsql as $$
declare
  n doc;
  r doc;
  vtotal numeric;
  vvaloare numeric;
  vincasat numeric;
begin
  if new.val_dimin < 0 then
    raise exception using errcode = 'QR001', message = 'Valoarea diminuata trebuie sa fie pozitiva!';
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

-- The goods of a client invoice are reversed once, whatever came first: a
-- red copy of it, a red invoice typed against it (their lines name its
-- lines), a return of the delivery note it was made from and the red
-- invoice of that return (its lines name the return's lines, which name the
-- note's). When the transaction ends, every valid client-invoice line with
-- a negative quantity that names a line is checked, under the locks of the
-- note line the goods came from (its header), then of the invoice line it
-- reverses (its header); a second session doing the same waits on them,
-- then counts the first:
--   * an invoice's line is reversed by its red lines by no more than its
--     quantity;
--   * the goods of a note line that its invoices' red lines reverse are,
--     together with what its returns credited (o_doc_poz_stornare_sursa,
--     db/stock/60_nir.sql), never more than its invoices billed: a red copy
--     past what a return's red invoice left, or a return's red invoice
--     after a red copy took the goods, is refused naming the document that
--     reversed them first. A note line whose invoices no red line reverses
--     keeps its returns' credits as they are (a return may be invoiced
--     before the note).
-- Either is refused only when the value reversed (quantity x price, each
-- line at its own) also passes what was billed: a red line that lowers a
-- price (a discount on the whole quantity, an advance deducted in parts at
-- quantity -1) reverses less than the goods.
-- (A cancelled invoice is never made valid again:
-- db/invoices/68_factura_anulata.sql.)
-- Refusal (QR001):
--   "Pozitia <scv> (<articol>) a facturii|avizului <tip> nr <nr> din <data> ar fi stornata cu <n>, peste
--    cantitatea facturata (<m>)[: stornata deja prin <tip> nr <nr> din <data>]!"
create or replace function o_doc_poz_storno_refuz(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer)
returns void
language plpgsql as $$
declare
  x doc_poz;
  i doc_poz;
  n doc_poz;
  k record;
  vstornat numeric;
  vval numeric;
  vfacturat numeric;
  vpoz doc_poz;
  vprin text;
begin
  select * into x from doc_poz p where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv);
  if x.nr_doc is null or x.cant >= 0 or x.tip_doc not in ('FactCI', 'FactCE') or x.tip_doc_initial is null
     or exists (select from doc d where (d.data_doc, d.tip_doc, d.nr_doc) = (x.data_doc, x.tip_doc, x.nr_doc)
                   and d.data_anulare is not null) then
    return;
  end if;
  -- the invoice line it reverses, and the note line the goods came from
  if x.tip_doc_initial in ('FactCI', 'FactCE') then
    select * into i from doc_poz p
     where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial, x.scv_initial);
    if i.nr_doc is null or i.cant <= 0 then
      return;
    end if;
    if i.tip_doc_initial is not null and i.tip_doc_initial not in ('FactCI', 'FactCE') then
      select * into n from doc_poz p
       where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (i.data_doc_initial, i.tip_doc_initial, i.nr_doc_initial, i.scv_initial);
    end if;
  else
    select * into n from doc_poz p
     where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial, x.scv_initial);
    if n.cant < 0 and n.tip_doc_initial = n.tip_doc then -- a return: the line it returns
      select * into n from doc_poz p
       where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (n.data_doc_initial, n.tip_doc_initial, n.nr_doc_initial, n.scv_initial);
    end if;
  end if;
  if n.nr_doc is not null and n.cant <= 0 then
    n := null;
  end if;
  -- the note before the invoice
  if n.nr_doc is not null then
    perform 1 from doc d where (d.data_doc, d.tip_doc, d.nr_doc) = (n.data_doc, n.tip_doc, n.nr_doc) for update;
  end if;
  if i.nr_doc is not null then
    perform 1 from doc d where (d.data_doc, d.tip_doc, d.nr_doc) = (i.data_doc, i.tip_doc, i.nr_doc) for update;
    select coalesce(sum(-y.cant), 0), coalesce(sum(-y.cant * coalesce(y.pret, 0)), 0) into vstornat, vval
      from doc_poz y join doc e on (e.data_doc, e.tip_doc, e.nr_doc) = (y.data_doc, y.tip_doc, y.nr_doc)
     where (y.data_doc_initial, y.tip_doc_initial, y.nr_doc_initial, y.scv_initial) = (i.data_doc, i.tip_doc, i.nr_doc, i.scv)
       and y.tip_doc = i.tip_doc and y.cant < 0 and e.data_anulare is null;
    if vstornat > i.cant and vval > i.cant * coalesce(i.pret, 0) then
      vpoz := i;
      vfacturat := i.cant;
    end if;
  end if;
  if vpoz.nr_doc is null and n.nr_doc is not null then
    k := o_doc_poz_stornare_sursa(n.data_doc, n.tip_doc, n.nr_doc, n.scv);
    if k.stornat > 0 and k.stornat + k.creditat > k.facturat and k.val_stornat + k.val_creditat > k.val_facturat then
      vpoz := n;
      vstornat := k.stornat + k.creditat;
      vfacturat := k.facturat;
    end if;
  end if;
  if vpoz.nr_doc is null then
    return;
  end if;
  -- the first other valid client invoice that reversed these goods
  select format('%s nr %s din %s', d.tip_doc, d.nr_doc, to_char(d.data_doc, 'DD.MM.YYYY')) into vprin
    from doc_poz y
    join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = (y.data_doc, y.tip_doc, y.nr_doc)
   where y.tip_doc in ('FactCI', 'FactCE') and y.cant < 0 and d.data_anulare is null
     and (y.data_doc, y.tip_doc, y.nr_doc) <> (x.data_doc, x.tip_doc, x.nr_doc)
     and ((y.data_doc_initial, y.tip_doc_initial, y.nr_doc_initial, y.scv_initial)
            = (vpoz.data_doc, vpoz.tip_doc, vpoz.nr_doc, vpoz.scv)
          or exists (select from doc_poz r join doc dr on (dr.data_doc, dr.tip_doc, dr.nr_doc) = (r.data_doc, r.tip_doc, r.nr_doc)
                      where (r.data_doc, r.tip_doc, r.nr_doc, r.scv)
                            = (y.data_doc_initial, y.tip_doc_initial, y.nr_doc_initial, y.scv_initial)
                        and (r.data_doc_initial, r.tip_doc_initial, r.nr_doc_initial, r.scv_initial)
                            = (vpoz.data_doc, vpoz.tip_doc, vpoz.nr_doc, vpoz.scv)
                        and dr.data_anulare is null
                        and ((r.tip_doc in ('FactCI', 'FactCE') and r.cant > 0)
                             or (r.tip_doc = vpoz.tip_doc and r.cant < 0))))
   order by d.data_doc, d.tip_doc, d.nr_doc limit 1;
  raise exception using errcode = 'QR001',
    message = format('Pozitia %s (%s) a %s %s nr %s din %s ar fi stornata cu %s, peste cantitatea facturata (%s)%s!',
                     vpoz.scv, vpoz.articol,
                     case when vpoz.tip_doc in ('FactCI', 'FactCE') then 'facturii'
                          when vpoz.tip_doc like 'AVZ%' then 'avizului' else 'documentului' end,
                     vpoz.tip_doc, vpoz.nr_doc, to_char(vpoz.data_doc, 'DD.MM.YYYY'), trim_scale(vstornat),
                     trim_scale(vfacturat), coalesce(': stornata deja prin ' || vprin, '')),
    detail = format('%s %s din %s, pozitia %s', x.tip_doc, x.nr_doc, to_char(x.data_doc, 'DD.MM.YYYY'), x.scv);
end $$;

create or replace function o_doc_poz_storno_verifica() returns trigger
language plpgsql as $$
begin
  perform o_doc_poz_storno_refuz(new.data_doc, new.tip_doc, new.nr_doc, new.scv);
  return null;
end $$;

drop trigger if exists doc_poz_storno_verifica on doc_poz;
create constraint trigger doc_poz_storno_verifica
  after insert or update of data_doc, tip_doc, nr_doc, scv, cant, data_doc_initial, tip_doc_initial, nr_doc_initial,
                            scv_initial on doc_poz
  deferrable initially deferred
  for each row
  when (new.tip_doc in ('FactCI', 'FactCE') and new.cant < 0 and new.tip_doc_initial is not null)
  execute function o_doc_poz_storno_verifica();
