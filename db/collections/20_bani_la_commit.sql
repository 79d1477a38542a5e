-- What a client invoice owes and what settles it agree at every commit.
--
-- One check, when the transaction ends, for every client invoice (FactCI,
-- FactCE) whose money the transaction changed: its lines (they reach the
-- header's kept totals, db/documents/20_valori.sql, so a line's price,
-- quantity, deletion or move to another invoice is a change of val_mon),
-- its kind, its settlements (doc_fin), its storno links (doc_dimin), its
-- partner, currency or rate, and its generation links to delivery notes.
-- Whatever wrote it (a window, a function, plain SQL, in any order), the
-- invoice's row is locked (for update: another session's change of it is
-- waited for and read as committed) and then:
--   * the storno links' limits, with their own texts (o_doc_dimin_valoare_refuz,
--     db/invoices/66a_diminuari_legaturi.sql);
--   * every valid settlement is of a financial document of the invoice's
--     partner, and one in another currency is changed at a rate: the same
--     amount on both sides of two currencies whose rates differ ("100 lei
--     counted as 100 EUR") is refused; one in the invoice's own currency
--     settles what it brings: two amounts in one currency ("100 lei
--     settling 200 lei", or a receipt computed for the invoice's old
--     currency) are refused, whichever document's currency changed;
--   * every valid storno link ties it to an invoice of its partner and its
--     currency;
--   * an invoice made from delivery notes (doc_creare, AVZ_C) is of their
--     partner and in their currency;
--   * the rest (o_incas_rest: foreseen collections counted, without the VAT
--     its client does not owe) stays within what is owed, in the invoice's
--     own sign: a black invoice 0 <= rest <= what it owes, a red one what it
--     owes <= rest <= 0. A card payment or vouchers may be taken past the
--     rest (o_incas_verifica): a black invoice they settle may stay below 0
--     by no more than they bring; a settlement through a debtor leaves the
--     foreseen collections out of its rest (o_incas_repartizeaza
--     pcu_previz false): an invoice it settles may stay below 0 by no more
--     than the foreseen collections, nor than what it settled;
--   * what was taken past the rest does not let the invoice be lowered
--     afterwards: a change of what a black invoice owes (its lines, value,
--     kind, storno links) never takes its rest further below 0 than its
--     payments left it. What a card payment, vouchers or a settlement
--     through a debtor took past the rest is remembered with the payment
--     when it is written (doc_fin.val_com_peste_rest); the rest may go as
--     far below 0 as those amounts together (an invoice raised and put
--     back comes back to where its payment left it), or as it was before
--     the transaction's first such change when that was lower
--     (o_fact_bani_inainte keeps that rest), and no further;
--   * an invoice or a note without a partner yet is not tied by partner.
-- An invoice nothing settles or reduces pays nothing for a change of its
-- lines (the triggers' when clauses read the header's kept totals); one
-- cancelled is the cancellation's guards' (db/invoices/68_factura_anulata.sql).
--
-- Refusals: errcode QRH01 (what settles an invoice holds its value, partner
-- and currency; a document editor that meets it takes the stored values
-- back), the texts:
--   "Factura <tip> nr <nr> din <data> ar ramane cu <suma> incasat peste valoarea ei (...)"
--   "Factura <tip> nr <nr> din <data> ar ramane cu <suma> incasat peste valoarea ei, iar inainte de modificare
--    avea <suma>: ce s-a incasat peste rest nu permite micsorarea facturii (...)"
--   "Factura <tip> nr <nr> din <data> ar ramane cu <suma> restituit peste ce s-a incasat pe ea (...)"
--   "Factura in rosu <tip> nr <nr> din <data> ar ramane cu <suma> restituit peste valoarea ei (...)"
--   "Factura in rosu <tip> nr <nr> din <data> ar ramane cu <suma> incasat in loc de restituit (...)"
--   "Factura <tip> nr <nr> din <data> a partenerului <p> este incasata prin <tip> nr <nr> din <data> al
--    partenerului <p>: ..."
--   "Factura <tip> nr <nr> din <data> in <moneda> este incasata prin <tip> nr <nr> din <data> in <moneda> cu
--    aceeasi suma (<suma>), neschimbata la curs ..."
--   "Factura <tip> nr <nr> din <data> in <moneda> este incasata prin <tip> nr <nr> din <data> tot in <moneda>
--    cu doua sume: <suma> incasat, <suma> stins pe factura ..."
--   "Factura <tip> nr <nr> din <data> este legata de <tip> nr <nr> din <data> a partenerului <p>, in <moneda>: ..."
--   "Factura <tip> nr <nr> din <data> este facturata din <tip> nr <nr> din <data> al partenerului <p>, in
--    <moneda>: partenerul si moneda facturii raman ale avizului"

-- An amount as the refusals write it: 2 decimals, a decimal comma ("443,30").
create function o_bani_text(pv numeric) returns text
language sql immutable parallel safe as $$
  select replace(to_char(o_round_half_even(coalesce(pv, 0), 2), 'FM999999999999990.00'), '.', ',')
$$;

-- The rate of a document to lei (1 for lei, and for a rate not given).
create function o_bani_curs(pmoneda text, pcurs numeric) returns numeric
language sql immutable parallel safe as $$
  select case when coalesce(nullif(pmoneda, ''), 'Lei') = 'Lei' then 1 else coalesce(nullif(pcurs, 0), 1) end
$$;

-- What a settlement took past its invoice's rest when it was written: the
-- part of its amount (in the invoice's currency) the rest did not hold, for
-- a card payment or vouchers and for a settlement through a debtor, the
-- only ones let past the rest; 0 for the others, for a guarantee retention
-- and on a red invoice. Kept by the trigger doc_fin_peste_rest, whatever
-- was typed: on insert it reads the invoice's kept totals, which do not
-- hold the new row yet (a row of a statement that wrote several for one
-- invoice is counted against the rest before that statement: never more
-- than it took); a row whose amount changes on its invoice keeps no more
-- than it had, nor than the new amount takes past the rest without it; a
-- row put on another invoice is counted there as written; a renaming moves
-- it along unchanged.
alter table doc_fin add column if not exists val_com_peste_rest numeric(20,4) not null default 0
  constraint doc_fin_val_com_peste_rest_ck check (val_com_peste_rest >= 0);

-- A settlement of this kind, by a financial document naming this debtor,
-- may be taken past the rest.
create function o_fact_bani_peste_tip(ptip_doc_fin text, pdeb_cred text) returns boolean
language sql immutable parallel safe as $$
  select ptip_doc_fin in ('CardINC', 'B_Cadou', 'B_Masa', 'VOU_INC') or coalesce(pdeb_cred, '') <> ''
$$;

create function o_doc_fin_peste_rest() returns trigger
language plpgsql as $$
declare
  d doc;
  vdeb_cred text;
  -- a row changed on its invoice (or moved along with the invoice renamed)
  vpe_factura boolean := tg_op = 'UPDATE'
    and ((old.data_doc_com, old.tip_doc_com, old.nr_doc_com) = (new.data_doc_com, new.tip_doc_com, new.nr_doc_com)
         or not exists (select from doc x where (x.data_doc, x.tip_doc, x.nr_doc)
                                                = (old.data_doc_com, old.tip_doc_com, old.nr_doc_com)));
begin
  select f.deb_cred into vdeb_cred from doc f
   where (f.data_doc, f.tip_doc, f.nr_doc) = (new.data_doc_fin, new.tip_doc_fin, new.nr_doc_fin);
  if new.da_nu_garantie or not o_fact_bani_peste_tip(new.tip_doc_fin, vdeb_cred) then
    new.val_com_peste_rest := 0;
    return new;
  end if;
  if vpe_factura and new.val_com = old.val_com then
    new.val_com_peste_rest := old.val_com_peste_rest; -- what it took, as it was written
    return new;
  end if;
  select * into d from doc x
   where (x.data_doc, x.tip_doc, x.nr_doc) = (new.data_doc_com, new.tip_doc_com, new.nr_doc_com);
  if not found or d.data_anulare is not null or d.val_mon < 0 then
    new.val_com_peste_rest := 0;
    return new;
  end if;
  -- the row's old amount, while it counts on this invoice, is not part of the rest it took past
  new.val_com_peste_rest := greatest(least(new.val_com, new.val_com - o_incas_rest_fara_decontare(d, old)), 0);
  if vpe_factura then
    -- its amount changed: never more than it took when it was written
    new.val_com_peste_rest := least(new.val_com_peste_rest, old.val_com_peste_rest);
  end if;
  return new;
end $$;

create trigger doc_fin_peste_rest before insert or update on doc_fin
  for each row when (new.tip_doc_com in ('FactCI', 'FactCE'))
  execute function o_doc_fin_peste_rest();

-- What may take an invoice's rest below 0, by kind: card payments and
-- vouchers (pcard, taken past the rest) and settlements through a debtor
-- (pdecont, whose rest leaves the foreseen collections out), their amounts
-- in the invoice's currency; ptrecut, what all of them took past the rest
-- when they were written (doc_fin.val_com_peste_rest). Of financial
-- documents not cancelled, without guarantee retentions.
create function o_fact_bani_peste(pdata_doc date, ptip_doc text, pnr_doc text,
                                  out pcard numeric, out pdecont numeric, out ptrecut numeric)
language sql stable as $$
  select coalesce(sum(x.val_com) filter (where x.tip_doc_fin in ('CardINC', 'B_Cadou', 'B_Masa', 'VOU_INC')), 0),
         coalesce(sum(x.val_com) filter (where f.deb_cred is not null and f.deb_cred <> ''), 0),
         coalesce(sum(x.val_com_peste_rest) filter (where o_fact_bani_peste_tip(x.tip_doc_fin, f.deb_cred)), 0)
    from doc_fin x
    join doc f on (f.data_doc, f.tip_doc, f.nr_doc) = (x.data_doc_fin, x.tip_doc_fin, x.nr_doc_fin)
   where (x.data_doc_com, x.tip_doc_com, x.nr_doc_com) = (pdata_doc, ptip_doc, pnr_doc)
     and not x.da_nu_garantie and f.data_anulare is null
$$;

-- An invoice's rest before the transaction's first change of what it owes,
-- and what ptrecut of o_fact_bani_peste was then, kept for the
-- transaction in the setting qir.bani_inainte (a jsonb object by the key
-- "data|tip|nr"); null when nothing it owes changed in this transaction.
create function o_fact_bani_inainte_citeste(pdata_doc date, ptip_doc text, pnr_doc text,
                                            out prest numeric, out ppeste numeric)
language sql stable as $$
  select (v ->> 0)::numeric, (v ->> 1)::numeric
    from (select coalesce(nullif(current_setting('qir.bani_inainte', true), ''), '{}')::jsonb
                   -> format('%s|%s|%s', pdata_doc, ptip_doc, pnr_doc) as v) t
$$;

-- The check of one client invoice (nothing when it is gone or cancelled).
create function o_fact_bani_verifica(pdata_doc date, ptip_doc text, pnr_doc text) returns void
language plpgsql as $$
declare
  d doc;
  r record;
  vden text;
  vmoneda text;
  vdatorat numeric;
  vrest numeric;
  vpeste numeric;
  vcard numeric;
  vdecont numeric;
  vtrecut numeric;
  vinainte record;
  vlimita numeric;
  vdetalii text;
begin
  select * into d from doc x where x.data_doc = pdata_doc and x.tip_doc = ptip_doc and x.nr_doc = pnr_doc
     for update;
  if not found or d.data_anulare is not null then
    return;
  end if;
  vden := format('%s nr %s din %s', d.tip_doc, d.nr_doc, to_char(d.data_doc, 'DD.MM.YYYY'));
  vmoneda := coalesce(nullif(d.moneda, ''), 'Lei');
  -- the storno links' own limits first: their texts say more
  if d.val_mon_dimin_negru <> 0 or d.val_mon_dimin_rosu <> 0 then
    perform o_doc_dimin_valoare_refuz(d);
  end if;
  -- the notes it was made from
  select s.tip_doc, s.nr_doc, s.data_doc, s.partener, coalesce(nullif(s.moneda, ''), 'Lei') as moneda into r
    from doc_creare c
    join doc s on (s.data_doc, s.tip_doc, s.nr_doc) = (c.data_doc_sursa, c.tip_doc_sursa, c.nr_doc_sursa)
   where (c.data_doc, c.tip_doc, c.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc)
     and c.tip_doc_sursa = 'AVZ_C' and s.data_anulare is null
     and (s.partener <> d.partener
          or coalesce(nullif(s.moneda, ''), 'Lei') <> vmoneda)
   order by s.data_doc, s.nr_doc limit 1;
  if found then
    raise exception using errcode = 'QRH01',
      message = format('Factura %s este facturata din %s nr %s din %s al partenerului %s, in %s: partenerul si '
                       'moneda facturii raman ale avizului (factura: %s, in %s)', vden, r.tip_doc, r.nr_doc,
                       to_char(r.data_doc, 'DD.MM.YYYY'), coalesce(r.partener, '-'), r.moneda,
                       coalesce(d.partener, '-'), vmoneda);
  end if;
  -- the valid settlements: one partner, and a rate between two currencies
  select f.tip_doc, f.nr_doc, f.data_doc, f.partener, coalesce(nullif(f.moneda, ''), 'Lei') as moneda, f.curs,
         x.val_fin, x.val_com into r
    from doc_fin x
    join doc f on (f.data_doc, f.tip_doc, f.nr_doc) = (x.data_doc_fin, x.tip_doc_fin, x.nr_doc_fin)
   where (x.data_doc_com, x.tip_doc_com, x.nr_doc_com) = (d.data_doc, d.tip_doc, d.nr_doc)
     and f.data_anulare is null
     and ((f.partener is distinct from d.partener and o_incas_tip_verificat(f.tip_doc))
          or (coalesce(nullif(f.moneda, ''), 'Lei') <> vmoneda and x.val_fin = x.val_com and x.val_com <> 0
              and o_bani_curs(f.moneda, f.curs) <> o_bani_curs(d.moneda, d.curs))
          or (coalesce(nullif(f.moneda, ''), 'Lei') = vmoneda and x.val_fin <> x.val_com))
   order by f.partener is distinct from d.partener and o_incas_tip_verificat(f.tip_doc) desc, f.data_doc,
            f.tip_doc, f.nr_doc limit 1;
  if found then
    if r.partener is distinct from d.partener and o_incas_tip_verificat(r.tip_doc) then
      raise exception using errcode = 'QRH01',
        message = format('Factura %s a partenerului %s este incasata prin %s nr %s din %s al partenerului %s: se '
                         'incaseaza numai facturi ale aceluiasi partener!', vden, coalesce(d.partener, '-'),
                         r.tip_doc, r.nr_doc, to_char(r.data_doc, 'DD.MM.YYYY'), coalesce(r.partener, '-'));
    end if;
    if r.moneda = vmoneda then
      raise exception using errcode = 'QRH01',
        message = format('Factura %s in %s este incasata prin %s nr %s din %s tot in %s cu doua sume: %s incasat, %s '
                         'stins pe factura; intr-o singura moneda echivalentul este suma incasata!', vden, vmoneda,
                         r.tip_doc, r.nr_doc, to_char(r.data_doc, 'DD.MM.YYYY'), r.moneda, o_bani_text(r.val_fin),
                         o_bani_text(r.val_com));
    end if;
    raise exception using errcode = 'QRH01',
      message = format('Factura %s in %s este incasata prin %s nr %s din %s in %s cu aceeasi suma (%s), neschimbata '
                       'la curs (%s / %s): o incasare in alta moneda se schimba la curs!', vden, vmoneda, r.tip_doc,
                       r.nr_doc, to_char(r.data_doc, 'DD.MM.YYYY'), r.moneda, o_bani_text(r.val_com),
                       trim_scale(o_bani_curs(r.moneda, r.curs)),
                       trim_scale(o_bani_curs(d.moneda, d.curs)));
  end if;
  -- the storno links: one partner, one currency, either side
  if d.val_mon_dimin_negru <> 0 or d.val_mon_dimin_rosu <> 0
     or exists (select from doc_dimin m where (m.data_doc_negru, m.tip_doc_negru, m.nr_doc_negru)
                                              = (d.data_doc, d.tip_doc, d.nr_doc))
     or exists (select from doc_dimin m where (m.data_doc_rosu, m.tip_doc_rosu, m.nr_doc_rosu)
                                              = (d.data_doc, d.tip_doc, d.nr_doc)) then
    select o.tip_doc, o.nr_doc, o.data_doc, o.partener, coalesce(nullif(o.moneda, ''), 'Lei') as moneda into r
      from (select m.data_doc_rosu as data_doc, m.tip_doc_rosu as tip_doc, m.nr_doc_rosu as nr_doc from doc_dimin m
             where (m.data_doc_negru, m.tip_doc_negru, m.nr_doc_negru) = (d.data_doc, d.tip_doc, d.nr_doc)
            union all
            select m.data_doc_negru, m.tip_doc_negru, m.nr_doc_negru from doc_dimin m
             where (m.data_doc_rosu, m.tip_doc_rosu, m.nr_doc_rosu) = (d.data_doc, d.tip_doc, d.nr_doc)) k
      join doc o on (o.data_doc, o.tip_doc, o.nr_doc) = (k.data_doc, k.tip_doc, k.nr_doc)
     where o.tip_doc in ('FactCI', 'FactCE') and o.data_anulare is null
       and (o.partener is distinct from d.partener or coalesce(nullif(o.moneda, ''), 'Lei') <> vmoneda)
     order by o.data_doc, o.tip_doc, o.nr_doc limit 1;
    if found then
      raise exception using errcode = 'QRH01',
        message = format('Factura %s este legata storno de %s nr %s din %s a partenerului %s, in %s: factura %s, in '
                         '%s, pastreaza partenerul si moneda facturii legate', vden, r.tip_doc, r.nr_doc,
                         to_char(r.data_doc, 'DD.MM.YYYY'), coalesce(r.partener, '-'), r.moneda,
                         coalesce(d.partener, '-'), vmoneda);
    end if;
  end if;
  -- the rest, in the invoice's own sign
  vdatorat := o_round_half_even(o_fact_valoare_datorata(d.tip_doc_fel, d.val_mon, d.val_mon_tva), 2);
  vrest := o_incas_rest(d.tip_doc_fel, d.val_mon, d.val_mon_tva, d.val_mon_inc, d.val_mon_inc_previz, d.val_mon_pl,
                        d.val_mon_dimin_negru, d.val_mon_dimin_rosu, true, true);
  vdetalii := format('valoarea %s, incasat %s, restituit %s, diminuat %s, diminueaza %s', o_bani_text(vdatorat),
                     o_bani_text(d.val_mon_inc + d.val_mon_inc_previz), o_bani_text(d.val_mon_pl),
                     o_bani_text(d.val_mon_dimin_negru), o_bani_text(d.val_mon_dimin_rosu));
  if vdatorat >= 0 then
    if vrest < 0 then
      -- what card payments and vouchers bring may pass the rest; so may the
      -- foreseen collections when a settlement through a debtor (which
      -- leaves them out of its rest) settles the invoice, by no more than
      -- that settlement settled
      select p.pcard, p.pdecont, p.ptrecut into vcard, vdecont, vtrecut
        from o_fact_bani_peste(d.data_doc, d.tip_doc, d.nr_doc) p;
      vpeste := vcard + greatest(least(d.val_mon_inc_previz, vdecont), 0);
      if -vrest > vpeste then
        raise exception using errcode = 'QRH01',
          message = format('Factura %s ar ramane cu %s incasat peste valoarea ei (%s)', vden, o_bani_text(-vrest),
                           vdetalii),
          detail = o_doc_detinator(d.data_doc, d.tip_doc, d.nr_doc, 'bani');
      end if;
      -- a change of what it owes takes it no further below 0 than what its
      -- payments took past the rest (or than it was, when that was lower);
      -- what they took since the change moves that bound with them
      select * into vinainte from o_fact_bani_inainte_citeste(d.data_doc, d.tip_doc, d.nr_doc);
      if vinainte.prest is not null then
        vlimita := least(vinainte.prest, 0, -vinainte.ppeste) - (vtrecut - vinainte.ppeste);
        if vrest < vlimita then
          raise exception using errcode = 'QRH01',
            message = format('Factura %s ar ramane cu %s incasat peste valoarea ei, peste cei %s incasati peste rest '
                             'inainte de modificare: ce s-a incasat peste rest nu permite micsorarea facturii (%s)',
                             vden, o_bani_text(-vrest), o_bani_text(-vlimita), vdetalii),
            detail = o_doc_detinator(d.data_doc, d.tip_doc, d.nr_doc, 'bani');
        end if;
      end if;
    elsif vrest > vdatorat then
      raise exception using errcode = 'QRH01',
        message = format('Factura %s ar ramane cu %s restituit peste ce s-a incasat pe ea (%s)', vden,
                         o_bani_text(vrest - vdatorat), vdetalii),
        detail = o_doc_detinator(d.data_doc, d.tip_doc, d.nr_doc, 'bani');
    end if;
  else
    if vrest > 0 then
      raise exception using errcode = 'QRH01',
        message = format('Factura in rosu %s ar ramane cu %s restituit peste valoarea ei (%s)', vden,
                         o_bani_text(vrest), vdetalii),
        detail = o_doc_detinator(d.data_doc, d.tip_doc, d.nr_doc, 'bani');
    elsif vrest < vdatorat then
      raise exception using errcode = 'QRH01',
        message = format('Factura in rosu %s ar ramane cu %s incasat in loc de restituit (%s)', vden,
                         o_bani_text(vdatorat - vrest), vdetalii),
        detail = o_doc_detinator(d.data_doc, d.tip_doc, d.nr_doc, 'bani');
    end if;
  end if;
end $$;

-- The triggers' one function: the client invoices the changed row names.
create function o_fact_bani_la_commit() returns trigger
language plpgsql as $$
declare
  r record;
begin
  if tg_table_name = 'doc' then
    if new.tip_doc in ('FactCI', 'FactCE') then
      perform o_fact_bani_verifica(new.data_doc, new.tip_doc, new.nr_doc);
    end if;
    -- a financial document's partner, currency or rate: the invoices it settles
    if (old.partener, old.moneda, old.curs) is distinct from (new.partener, new.moneda, new.curs) then
      for r in select distinct x.data_doc_com, x.tip_doc_com, x.nr_doc_com from doc_fin x
                where (x.data_doc_fin, x.tip_doc_fin, x.nr_doc_fin) = (new.data_doc, new.tip_doc, new.nr_doc)
                  and x.tip_doc_com in ('FactCI', 'FactCE')
                order by 1, 2, 3
      loop
        perform o_fact_bani_verifica(r.data_doc_com, r.tip_doc_com, r.nr_doc_com);
      end loop;
    end if;
  elsif tg_table_name = 'doc_fin' then
    if new.tip_doc_com in ('FactCI', 'FactCE') then
      perform o_fact_bani_verifica(new.data_doc_com, new.tip_doc_com, new.nr_doc_com);
    end if;
  elsif tg_table_name = 'doc_dimin' then
    if new.tip_doc_negru in ('FactCI', 'FactCE') then
      perform o_fact_bani_verifica(new.data_doc_negru, new.tip_doc_negru, new.nr_doc_negru);
    end if;
    if new.tip_doc_rosu in ('FactCI', 'FactCE') then
      perform o_fact_bani_verifica(new.data_doc_rosu, new.tip_doc_rosu, new.nr_doc_rosu);
    end if;
  elsif tg_table_name = 'doc_creare' then
    perform o_fact_bani_verifica(new.data_doc, new.tip_doc, new.nr_doc);
  end if;
  return null;
end $$;

-- What a settled client invoice owes changes (its value, kind, storno
-- links): its rest and what its payments had taken past the rest before
-- the first such change of the transaction are kept for the check at
-- commit; a renamed
-- invoice keeps them under its new key.
create function o_fact_bani_inainte() returns trigger
language plpgsql as $$
declare
  vvechi text := format('%s|%s|%s', old.data_doc, old.tip_doc, old.nr_doc);
  vcheie text := format('%s|%s|%s', new.data_doc, new.tip_doc, new.nr_doc);
  vtinute jsonb := coalesce(nullif(current_setting('qir.bani_inainte', true), ''), '{}')::jsonb;
  p record;
begin
  if vvechi <> vcheie and vtinute ? vvechi then
    vtinute := (vtinute - vvechi) || jsonb_build_object(vcheie, vtinute -> vvechi);
    perform set_config('qir.bani_inainte', vtinute::text, true);
  end if;
  if vtinute ? vcheie or (old.val_mon_inc = 0 and old.val_mon_inc_previz = 0)
     or (old.val_mon, old.val_mon_tva, old.tip_doc_fel, old.val_mon_dimin_negru, old.val_mon_dimin_rosu)
        is not distinct from
        (new.val_mon, new.val_mon_tva, new.tip_doc_fel, new.val_mon_dimin_negru, new.val_mon_dimin_rosu) then
    return null;
  end if;
  select * into p from o_fact_bani_peste(new.data_doc, new.tip_doc, new.nr_doc);
  perform set_config('qir.bani_inainte',
                     (vtinute || jsonb_build_object(vcheie, jsonb_build_array(
                        o_incas_rest(old.tip_doc_fel, old.val_mon, old.val_mon_tva, old.val_mon_inc,
                                     old.val_mon_inc_previz, old.val_mon_pl, old.val_mon_dimin_negru,
                                     old.val_mon_dimin_rosu, true, true),
                        p.ptrecut)))::text,
                     true);
  return null;
end $$;

create trigger doc_bani_inainte after update on doc
  for each row
  when (new.tip_doc in ('FactCI', 'FactCE') and old.data_anulare is null
        and (((old.val_mon_inc <> 0 or old.val_mon_inc_previz <> 0)
              and (old.val_mon, old.val_mon_tva, old.tip_doc_fel, old.val_mon_dimin_negru, old.val_mon_dimin_rosu)
                  is distinct from
                  (new.val_mon, new.val_mon_tva, new.tip_doc_fel, new.val_mon_dimin_negru, new.val_mon_dimin_rosu))
             or (old.data_doc, old.tip_doc, old.nr_doc) is distinct from (new.data_doc, new.tip_doc, new.nr_doc)))
  execute function o_fact_bani_inainte();

-- A client invoice's money changed: its value or kind while something
-- settles or reduces it, what settles or reduces it, its partner, currency
-- or rate; and any document's partner, currency or rate (a financial
-- document's settlements). Lines reach it through the kept totals.
create constraint trigger doc_bani_la_commit after update on doc
  deferrable initially deferred
  for each row
  when ((new.tip_doc in ('FactCI', 'FactCE') and new.data_anulare is null
         and (new.val_mon_inc <> 0 or new.val_mon_inc_previz <> 0 or new.val_mon_pl <> 0
              or new.val_mon_dimin_negru <> 0 or new.val_mon_dimin_rosu <> 0)
         and (old.val_mon, old.val_mon_tva, old.tip_doc_fel, old.val_mon_inc, old.val_mon_inc_previz, old.val_mon_pl,
              old.val_mon_dimin_negru, old.val_mon_dimin_rosu)
             is distinct from
             (new.val_mon, new.val_mon_tva, new.tip_doc_fel, new.val_mon_inc, new.val_mon_inc_previz, new.val_mon_pl,
              new.val_mon_dimin_negru, new.val_mon_dimin_rosu))
        or (old.partener, old.moneda, old.curs) is distinct from (new.partener, new.moneda, new.curs))
  execute function o_fact_bani_la_commit();

-- A settlement written or changed (put on another invoice, on another
-- financial document ...): the invoice it settles now.
create constraint trigger doc_fin_bani_la_commit after insert or update on doc_fin
  deferrable initially deferred
  for each row when (new.tip_doc_com in ('FactCI', 'FactCE'))
  execute function o_fact_bani_la_commit();

-- A storno link written or changed: both its invoices.
create constraint trigger doc_dimin_bani_la_commit after insert or update on doc_dimin
  deferrable initially deferred
  for each row execute function o_fact_bani_la_commit();

-- An invoice linked to a delivery note (a generation).
create constraint trigger doc_creare_bani_la_commit after insert or update on doc_creare
  deferrable initially deferred
  for each row when (new.tip_doc in ('FactCI', 'FactCE') and new.tip_doc_sursa = 'AVZ_C')
  execute function o_fact_bani_la_commit();
