-- Collections of client invoices: the rest still to collect, the settlement
-- of one financial document against one invoice, the cash ceiling, the
-- refusals that guard collected documents, and the list of the financial
-- documents applied to a document.
--
-- A collection is one financial document (a row of doc of a financial kind:
-- Ch_INC, Ch_PL, BO_INC, CEC_INC, CardINC, B_Cadou, B_Masa, VOU_INC) and one
-- settlement row of doc_fin tying it to the invoice. The collection windows
-- insert the doc row (an empty nr_doc is numbered by the database) and then
-- call o_incas_repartizeaza in the same transaction; the cash receipt then
-- asks o_verif_plafon_casa. The invoice's collected totals are kept by the
-- triggers of doc_fin (db/documents/20_valori.sql).
--
-- Refusals (errcode, message):
--   QR001 'Factura nu exista!'                                    the invoice is gone
--   QR002 'Valoarea incasarii trebuie sa fie mai mare decat zero!' amount of zero or below
--   QR003 'Data incasarii nu poate fi mai mica decat data Contabilitatii!'  closed period
--   QR004 'Valoare incasare mai mare decat restul de incasat!'    over the rest (card and vouchers
--                                                                 may be let past it)
--   QR005 'Nu aveti completat cursul BNR!'                        currency document without a rate
--   QR006 'Documentul financiar este repartizat pe facturi si nu se poate modifica!'
--   QR007 'Documentul financiar nu exista!'
--   QR008 'Documentul financiar <tip> <nr> este al partenerului <p>, factura <tip> <nr> a partenerului <p>: se
--          incaseaza numai facturi ale aceluiasi partener!'
--   QR009 'Factura <tip> <nr> este in rosu (<valoare>): <tip> <nr> de <suma> ar mari ce i se datoreaza
--          clientului; se stinge cu o plata sau cu o regularizare negativa, pana la 0!'   a collection on a
--                                                                 credit note
--         'Factura <tip> <nr> nu este in rosu (<valoare>): plata <tip> <nr> de <suma> ar mari ce datoreaza
--          clientul; pe ea se fac numai incasari!'             a payment on a black invoice
--   QR010 'Documentul financiar <tip> <nr> si factura <tip> <nr> sunt amandoua in <moneda>: echivalentul in
--          moneda facturii (<suma>) este suma incasata (<suma>)!'  one currency, two amounts
-- o_incas_verifica holds them all but QR001 'Factura nu exista!' and QR007; a
-- settlement written straight in doc_fin meets the same (trigger
-- doc_fin_incasare).

-- Debtors and creditors: a partner's settlement accounts (the settlement
-- collection posts the invoice against the debtor's account).
create table if not exists deb_cred (
  partener varchar(100) not null,
  conts varchar(7) not null default '',
  conta varchar(25) not null default '',
  jurnal varchar(10),
  eu_punct_lucru varchar(50),
  data_export timestamp,
  data_import timestamp,
  discontinued boolean not null default false,
  constraint deb_cred_pk primary key (partener, conts, conta),
  constraint deb_cred_partener_fkey foreign key (partener) references partener on update cascade
);

-- The financial kinds a collection window writes.
create function o_incas_tip_incasare(ptip_doc text) returns boolean
language sql immutable parallel safe as $$
  select ptip_doc in ('Ch_INC', 'Ch_PL', 'BO_INC', 'CEC_INC', 'CardINC', 'B_Cadou', 'B_Masa', 'VOU_INC')
$$;

-- The settlements the collection checks hold to the invoice's partner and
-- rest: the kinds the collection windows write, and the regularisation. The
-- kinds other parts of the suite write (OP_INC, OP_PL, B_CasaF, DI_Casa,
-- Reg_PL) may be another partner's: the back office records a person's
-- payment of an agency's invoice.
create function o_incas_tip_verificat(ptip_doc text) returns boolean
language sql immutable parallel safe as $$
  select o_incas_tip_incasare(ptip_doc) or ptip_doc = 'Reg_INC'
$$;

-- The rest to collect of an invoice from its kept totals, in its currency:
-- value - collected - foreseen (when pcu_previz) + paid back - reduced +
-- reducing, rounded to 2 decimals half to even; then, when
-- pfara_tva_inversa, less what its client does not owe of its value (the
-- VAT of a reverse-charge invoice, o_fact_valoare_datorata), rounded again.
-- A negative rest is a payment still due to the client.
--
-- o_incas_rest_rotunjit(prest, pscazut) is the rounding of that rest:
-- o_round_half_even(o_round_half_even(prest, 2) - pscazut, 2). Written as
-- such, the outer rounding is a call per row: the planner does not inline a
-- function whose argument it reads more than once when that argument costs
-- more than ten operators, and the inner rounding, inlined, does. So the
-- outer one is only called when pscazut has fractions of a cent; with
-- nothing left out the rest is the inner rounding, and with a whole number
-- of cents left out (the VAT of kept totals, summed from rounded lines) the
-- difference is already on the cent and round() only gives it its 2
-- decimals. Both functions are then inlined into the query that reads the
-- rest, which computes it in its own expressions with no call per row.
create function o_incas_rest_rotunjit(prest numeric, pscazut numeric) returns numeric
language sql immutable parallel safe as $$
  select case when pscazut = 0 then o_round_half_even(prest, 2)
              when pscazut = trunc(pscazut, 2) then round(o_round_half_even(prest, 2) - pscazut, 2)
              else o_round_half_even(o_round_half_even(prest, 2) - pscazut, 2)
         end
$$;

create function o_incas_rest(pfel text, pval_mon numeric, pval_mon_tva numeric, pinc numeric, pinc_previz numeric,
                             ppl numeric, pdimin_negru numeric, pdimin_rosu numeric,
                             pcu_previz boolean default true, pfara_tva_inversa boolean default true)
returns numeric
language sql immutable parallel safe as $$
  select o_incas_rest_rotunjit(pval_mon - pinc - case when pcu_previz then pinc_previz else 0 end
                               + ppl - pdimin_negru + pdimin_rosu,
                               case when pfara_tva_inversa
                                    then pval_mon - o_fact_valoare_datorata(pfel, pval_mon, pval_mon_tva)
                                    else 0 end)
$$;

-- The same for one invoice by its key (null when there is none); 0 for a
-- cancelled invoice (nothing is owed on it).
create function o_incas_rest_factura(pdata_doc date, ptip_doc text, pnr_doc text,
                                     pcu_previz boolean default true, pfara_tva_inversa boolean default true)
returns numeric
language sql stable as $$
  select case when d.data_anulare is not null then 0::numeric
              else o_incas_rest(d.tip_doc_fel, d.val_mon, d.val_mon_tva, d.val_mon_inc, d.val_mon_inc_previz,
                                d.val_mon_pl, d.val_mon_dimin_negru, d.val_mon_dimin_rosu, pcu_previz,
                                pfara_tva_inversa)
         end
    from doc d
   where d.data_doc = pdata_doc and d.tip_doc = ptip_doc and d.nr_doc = pnr_doc
$$;

-- The checks of one settlement row (doc_fin) of the client invoice d (its
-- row locked by the caller) by the financial document f, for pval_com in the
-- invoice's currency (pval_fin in the document's), against prest, the
-- invoice's rest without this row. One check for every road that writes a
-- settlement: o_incas_repartizeaza (the collection windows) and a row
-- inserted or changed straight in doc_fin (trigger doc_fin_incasare). In
-- order: a cancelled invoice or financial document, an amount of zero or
-- below, a date in the closed accounting period, a currency document
-- without a rate, a financial document of another partner, two amounts in
-- one currency (there is no rate between a currency and itself: what the
-- document brings is what the invoice is settled with), a settlement that
-- would move the rest away from 0, an amount over the rest. The
-- amount is compared rounded to 2 decimals (half to even), as the windows
-- compare it.
-- A settlement moves the rest by its kind's direction (tip_doc.sens_fin):
-- a collection ('INC') lowers it by val_com, a payment ('PL') raises it. A
-- black invoice (val_mon >= 0) is settled by collections, a red one (a
-- credit note: the client is owed) by payments, or by a regularisation
-- (Reg_INC) of a negative amount, the invoice's own sign; either way to 0
-- and never past it. The amounts are positive but for that regularisation,
-- and val_fin carries the sign of val_com. Card payments, gift vouchers, meal tickets and
-- vouchers may be taken for more than the rest when ppeste_rest says so (the
-- client paid with what he had: the invoice is then collected past its
-- total); cash, promissory notes and cheques never.
create function o_incas_verifica(d doc, f doc, pval_fin numeric, pval_com numeric, prest numeric,
                                 ppeste_rest boolean)
returns void
language plpgsql as $$
declare
  vdata_co date;
  vplata boolean;
  vrosie boolean := d.val_mon < 0;
begin
  -- a cancelled invoice is collected nothing
  if d.data_anulare is not null then
    perform o_doc_anulat_refuz(d, 'Documentul %s %s din %s este anulat: nu se mai incaseaza!');
  end if;
  -- a cancelled receipt collects nothing: a settlement on it would count nothing
  if f.data_anulare is not null then
    raise exception using errcode = 'QR001', message = 'Documentul financiar este anulat!',
      detail = format('%s %s %s', f.data_doc, f.tip_doc, f.nr_doc);
  end if;
  if coalesce(pval_com, 0) = 0 or coalesce(pval_fin, 0) = 0 or sign(pval_com) <> sign(pval_fin)
     or (pval_com < 0 and not (f.tip_doc = 'Reg_INC' and vrosie)) then
    raise exception using errcode = 'QR002', message = 'Valoarea incasarii trebuie sa fie mai mare decat zero!',
      detail = format('val_fin %s val_com %s', pval_fin, pval_com);
  end if;
  select data_co into vdata_co from aplicatie where aplicatie = 'Contabilitate';
  if vdata_co is not null and f.data_doc < vdata_co then
    raise exception using errcode = 'QR003', message = 'Data incasarii nu poate fi mai mica decat data Contabilitatii!',
      detail = format('data %s, inchis pana la %s', f.data_doc, vdata_co);
  end if;
  if coalesce(f.moneda, 'Lei') <> 'Lei' and coalesce(f.curs, 0) <= 0 then
    raise exception using errcode = 'QR005', message = 'Nu aveti completat cursul BNR!',
      detail = format('moneda %s la %s', f.moneda, f.data_doc);
  end if;
  if f.partener is distinct from d.partener then
    raise exception using errcode = 'QR008',
      message = format('Documentul financiar %s %s este al partenerului %s, factura %s %s a partenerului %s: se '
                       'incaseaza numai facturi ale aceluiasi partener!', f.tip_doc, f.nr_doc,
                       coalesce(f.partener, '-'), d.tip_doc, d.nr_doc, coalesce(d.partener, '-')),
      detail = format('%s %s %s -> %s %s %s', f.data_doc, f.tip_doc, f.nr_doc, d.data_doc, d.tip_doc, d.nr_doc);
  end if;
  if coalesce(nullif(f.moneda, ''), 'Lei') = coalesce(nullif(d.moneda, ''), 'Lei') and pval_fin <> pval_com then
    raise exception using errcode = 'QR010',
      message = format('Documentul financiar %s %s si factura %s %s sunt amandoua in %s: echivalentul in moneda '
                       'facturii (%s) este suma incasata (%s)!', f.tip_doc, f.nr_doc, d.tip_doc, d.nr_doc,
                       coalesce(nullif(d.moneda, ''), 'Lei'), o_bani_text(pval_com), o_bani_text(pval_fin)),
      detail = format('%s %s %s -> %s %s %s', f.data_doc, f.tip_doc, f.nr_doc, d.data_doc, d.tip_doc, d.nr_doc);
  end if;
  -- the direction: what the row does to the rest against what the invoice asks
  select coalesce(t.sens_fin = 'PL', false) into vplata from tip_doc t where t.tip_doc = f.tip_doc;
  vplata := coalesce(vplata, false);
  if vrosie and not vplata and pval_com > 0 then
    raise exception using errcode = 'QR009',
      message = format('Factura %s %s este in rosu (%s): %s %s de %s ar mari ce i se datoreaza clientului; se stinge '
                       'cu o plata sau cu o regularizare negativa, pana la 0!', d.tip_doc, d.nr_doc,
                       to_char(d.val_mon, 'FM999999999990.00'), f.tip_doc, f.nr_doc,
                       to_char(pval_com, 'FM999999999990.00')),
      detail = format('%s %s %s -> %s %s %s', f.data_doc, f.tip_doc, f.nr_doc, d.data_doc, d.tip_doc, d.nr_doc);
  end if;
  if not vrosie and vplata then
    raise exception using errcode = 'QR009',
      message = format('Factura %s %s nu este in rosu (%s): plata %s %s de %s ar mari ce datoreaza clientul; pe ea se '
                       'fac numai incasari!', d.tip_doc, d.nr_doc, to_char(d.val_mon, 'FM999999999990.00'),
                       f.tip_doc, f.nr_doc, to_char(pval_com, 'FM999999999990.00')),
      detail = format('%s %s %s -> %s %s %s', f.data_doc, f.tip_doc, f.nr_doc, d.data_doc, d.tip_doc, d.nr_doc);
  end if;
  if ppeste_rest and f.tip_doc in ('CardINC', 'B_Cadou', 'B_Masa', 'VOU_INC') then
    if d.val_mon < 0 then
      raise exception using errcode = 'QR004', message = 'Valoare incasare mai mare decat restul de incasat!',
        detail = format('plata pe o factura negativa: rest %s, incasare %s', prest, pval_com);
    end if;
  elsif o_round_half_even(abs(pval_com), 2) > abs(prest) or (d.val_mon >= 0) <> (prest >= 0) then
    raise exception using errcode = 'QR004', message = 'Valoare incasare mai mare decat restul de incasat!',
      detail = format('rest %s, incasare %s', prest, pval_com);
  end if;
end $$;

-- Settles the financial document (already inserted in this transaction)
-- against the invoice for pval_com in the invoice's currency (pval_fin in
-- the document's). The invoice's row is locked first, so two collections of
-- one invoice run one after the other and the second sees the first: the
-- collections together never exceed what the invoice asks. The rest is the
-- one of o_incas_rest, the one the windows propose and the posting debits
-- the client with: a reverse-charge invoice asks its client for no VAT, so
-- its VAT is never collected; pcu_previz false leaves the foreseen
-- collections out of it (the settlement through a debtor), ppeste_rest lets
-- a card payment or vouchers past it (o_incas_verifica, whose refusals are
-- this function's; the row it inserts is not checked again by the trigger).
-- Returns the rest after the collection.
create function o_incas_repartizeaza(pdata_doc_fin date, ptip_doc_fin text, pnr_doc_fin text,
                                     pdata_doc_com date, ptip_doc_com text, pnr_doc_com text,
                                     pval_fin numeric, pval_com numeric, pdata_repartizare date,
                                     pcu_previz boolean default true, ppeste_rest boolean default false)
returns numeric
language plpgsql as $$
declare
  f doc%rowtype;
  d doc%rowtype;
begin
  select * into d from doc
   where data_doc = pdata_doc_com and tip_doc = ptip_doc_com and nr_doc = pnr_doc_com
     for update;
  if not found then
    raise exception using errcode = 'QR001', message = 'Factura nu exista!',
      detail = format('%s %s %s', pdata_doc_com, ptip_doc_com, pnr_doc_com);
  end if;
  select * into f from doc where data_doc = pdata_doc_fin and tip_doc = ptip_doc_fin and nr_doc = pnr_doc_fin;
  if not found then
    raise exception using errcode = 'QR007', message = 'Documentul financiar nu exista!',
      detail = format('%s %s %s', pdata_doc_fin, ptip_doc_fin, pnr_doc_fin);
  end if;
  perform o_incas_verifica(d, f, pval_fin, pval_com,
                           o_incas_rest(d.tip_doc_fel, d.val_mon, d.val_mon_tva, d.val_mon_inc, d.val_mon_inc_previz,
                                        d.val_mon_pl, d.val_mon_dimin_negru, d.val_mon_dimin_rosu, pcu_previz, true),
                           ppeste_rest);
  perform set_config('qir.incas_verificat', 'on', true);
  insert into doc_fin (data_doc_com, tip_doc_com, nr_doc_com, data_doc_fin, tip_doc_fin, nr_doc_fin,
                       val_fin, val_com, da_nu_garantie, data_repartizare)
  values (pdata_doc_com, ptip_doc_com, pnr_doc_com, pdata_doc_fin, ptip_doc_fin, pnr_doc_fin,
          pval_fin, pval_com, false, pdata_repartizare);
  perform set_config('qir.incas_verificat', '', true);
  return o_incas_rest_factura(pdata_doc_com, ptip_doc_com, pnr_doc_com, pcu_previz, true);
end $$;

-- The rest of the invoice d (o_incas_rest: the foreseen collections
-- counted, the reverse-charge VAT left out) without the settlement row x:
-- x's amount taken back out of the kept totals by its kind, as the doc_fin
-- triggers put it in, while it counts on d (not a guarantee retention, of a
-- financial document not cancelled); d's rest itself otherwise, and for no
-- row (null: the old row of an insert).
create function o_incas_rest_fara_decontare(d doc, x doc_fin) returns numeric
language plpgsql stable as $$
declare
  vinc numeric := 0;
  vprevz numeric := 0;
  vpl numeric := 0;
  vsens_pl boolean;
  vfin_previz boolean;
begin
  if x.data_doc_com is not null
     and (x.data_doc_com, x.tip_doc_com, x.nr_doc_com) = (d.data_doc, d.tip_doc, d.nr_doc)
     and not x.da_nu_garantie
     and not coalesce(o_doc_fin_anulat(x.data_doc_fin, x.tip_doc_fin, x.nr_doc_fin), true) then
    select coalesce(t.sens_fin = 'PL', false), t.da_nu_fin_previz into vsens_pl, vfin_previz
      from tip_doc t where t.tip_doc = x.tip_doc_fin;
    if coalesce(vfin_previz, false) then
      vprevz := case when coalesce(vsens_pl, false) then 0 else x.val_com end;
    elsif coalesce(vsens_pl, false) then
      vpl := x.val_com;
    else
      vinc := x.val_com;
    end if;
  end if;
  return o_incas_rest(d.tip_doc_fel, d.val_mon, d.val_mon_tva, d.val_mon_inc - vinc, d.val_mon_inc_previz - vprevz,
                      d.val_mon_pl - vpl, d.val_mon_dimin_negru, d.val_mon_dimin_rosu, true, true);
end $$;

-- A settlement of a client invoice by a collection of the kinds the
-- collection windows write (o_incas_tip_incasare, and the regularisation
-- Reg_INC) written or changed straight in doc_fin
-- is checked as o_incas_repartizeaza checks it (o_incas_verifica, with its
-- defaults: the foreseen collections counted, nothing past the rest), under
-- the invoice's row lock: a row inserted, put on another invoice or another
-- financial document, its amount raised, or a guarantee retention turned
-- into a collection. The rest it is checked against leaves the row's old
-- amount out when it stays on its invoice. An amount brought nearer to 0
-- in its own sign, marking a retention, and a row moved along with its
-- renamed document (the old key is gone) are not checked again.
create function o_incas_doc_fin_verifica() returns trigger
language plpgsql as $$
declare
  d doc;
  f doc;
begin
  if current_setting('qir.incas_verificat', true) = 'on' then
    return new; -- o_incas_repartizeaza's own row, checked by it
  end if;
  if tg_op = 'UPDATE' then
    if ((old.data_doc_com, old.tip_doc_com, old.nr_doc_com) <> (new.data_doc_com, new.tip_doc_com, new.nr_doc_com)
        and not exists (select from doc x where (x.data_doc, x.tip_doc, x.nr_doc)
                                                = (old.data_doc_com, old.tip_doc_com, old.nr_doc_com)))
       or ((old.data_doc_fin, old.tip_doc_fin, old.nr_doc_fin) <> (new.data_doc_fin, new.tip_doc_fin, new.nr_doc_fin)
           and not exists (select from doc x where (x.data_doc, x.tip_doc, x.nr_doc)
                                                   = (old.data_doc_fin, old.tip_doc_fin, old.nr_doc_fin))) then
      return new;
    end if;
    if (old.data_doc_com, old.tip_doc_com, old.nr_doc_com, old.data_doc_fin, old.tip_doc_fin, old.nr_doc_fin)
         = (new.data_doc_com, new.tip_doc_com, new.nr_doc_com, new.data_doc_fin, new.tip_doc_fin, new.nr_doc_fin)
       and (new.val_com = old.val_com
            or (sign(new.val_com) = sign(old.val_com) and abs(new.val_com) < abs(old.val_com)))
       and (new.val_fin = old.val_fin or (new.val_fin <> 0 and sign(new.val_fin) = sign(new.val_com)))
       and (new.da_nu_garantie or not old.da_nu_garantie) then
      return new;
    end if;
  end if;
  select * into d from doc
   where data_doc = new.data_doc_com and tip_doc = new.tip_doc_com and nr_doc = new.nr_doc_com
     for update;
  select * into f from doc where data_doc = new.data_doc_fin and tip_doc = new.tip_doc_fin and nr_doc = new.nr_doc_fin;
  if d.nr_doc is null or f.nr_doc is null then
    return new; -- a missing document: its foreign key refuses the row
  end if;
  -- the row's old amount, while it counts on this invoice, is not part of the rest it is checked against
  perform o_incas_verifica(d, f, new.val_fin, new.val_com, o_incas_rest_fara_decontare(d, old), false);
  return new;
end $$;

create trigger doc_fin_incasare before insert or update on doc_fin
  for each row when (new.tip_doc_com in ('FactCI', 'FactCE')
                     and o_incas_tip_verificat(new.tip_doc_fin))
  execute function o_incas_doc_fin_verifica();

-- The legal cash ceiling of the cash document (Ch_INC or Ch_PL, found by its
-- date and number whichever kind is passed): the cash documents of the same
-- partner on that day, in lei, against 5,000 lei with a legal person and
-- 10,000 lei with a natural person. Called inside the receipt's transaction,
-- so it sees the new document.
create function o_verif_plafon_casa(pdata_doc date, ptip_doc text, pnr_doc text,
                                    out corect boolean, out mesaj_err text)
language plpgsql stable as $$
declare
  vpartener text;
  vjuridica boolean;
  vtotal numeric;
  vplafon numeric;
begin
  select d.partener into vpartener from doc d
   where d.data_doc = pdata_doc and d.nr_doc = pnr_doc
     and d.tip_doc in (ptip_doc, 'Ch_INC', 'Ch_PL')
   order by d.tip_doc = ptip_doc desc
   limit 1;
  corect := true;
  if vpartener is null then
    return;
  end if;
  select coalesce(p.da_nu_persoana_juridica, false) into vjuridica from partener p where p.partener = vpartener;
  vplafon := case when coalesce(vjuridica, false) then 5000 else 10000 end;
  select coalesce(sum(d.val_mon * coalesce(nullif(d.curs, 0), 1)), 0) into vtotal
    from doc d
   where d.data_doc = pdata_doc and d.tip_doc in ('Ch_INC', 'Ch_PL') and d.partener = vpartener;
  if vtotal > vplafon then
    corect := false;
    mesaj_err := format('Plafonul de numerar de %s lei pe zi cu partenerul %s este depasit: %s lei incasati/platiti la %s!',
                        vplafon, vpartener, to_char(vtotal, 'FM999999999990.00'), to_char(pdata_doc, 'DD.MM.YYYY'));
  end if;
end $$;

-- A financial document settled on invoices keeps the amount, currency, rate
-- and partner it was settled with: deleting it (which removes its
-- settlements and lowers the invoices' totals) is the way to change them.
create function o_incas_doc_repartizat_nemodificabil() returns trigger
language plpgsql as $$
begin
  if (old.val_mon, old.moneda, old.curs, old.partener) is distinct from (new.val_mon, new.moneda, new.curs, new.partener)
     and exists (select from doc_fin f
                  where f.data_doc_fin = old.data_doc and f.tip_doc_fin = old.tip_doc and f.nr_doc_fin = old.nr_doc) then
    raise exception using errcode = 'QR006',
      message = 'Documentul financiar este repartizat pe facturi si nu se poate modifica!',
      hint = 'Stergeti documentul si emiteti altul',
      detail = format('%s %s %s', old.data_doc, old.tip_doc, old.nr_doc);
  end if;
  return new;
end $$;

create trigger doc_incasare_repartizata before update of val_mon, moneda, curs, partener on doc
  for each row when (o_incas_tip_incasare(old.tip_doc))
  execute function o_incas_doc_repartizat_nemodificabil();

-- The financial documents applied to a document: its settlements (doc_fin,
-- the amount in the document's currency) and the storno documents that
-- reduce it (doc_dimin).
create or replace view view_doc_fin_dimin_comp as
  select f.data_doc_com as data_doc, f.tip_doc_com as tip_doc, f.nr_doc_com as nr_doc,
         f.data_doc_fin, f.tip_doc_fin, f.nr_doc_fin,
         f.val_com as val_incasata, f.data_repartizare, f.da_nu_garantie,
         false as da_nu_garantie_in_cont, d.data_crono, d.emitent
    from doc_fin f
    join doc d on d.data_doc = f.data_doc_fin and d.tip_doc = f.tip_doc_fin and d.nr_doc = f.nr_doc_fin
  union all
  select m.data_doc_negru, m.tip_doc_negru, m.nr_doc_negru,
         m.data_doc_rosu, m.tip_doc_rosu, m.nr_doc_rosu,
         m.val_dimin, m.data_repartizare, false, false, m.data_crono, m.emitent
    from doc_dimin m;
