-- A cancelled document (data_anulare set) stays cancelled, and takes
-- nothing more:
--   * a client invoice (FactCI, FactCE) cancelled as a fiscal document takes
--     no new line, no change of a line's article, quantity, price or VAT and
--     loses none (its generation links are still cleared from its lines, and
--     the lines go with the document when it is deleted); its partner,
--     currency, rate and VAT treatment stay (a renamed partner or currency
--     still follows);
--   * no document takes a new settlement (doc_fin) once cancelled: a
--     collection of a cancelled invoice is refused, whichever window or
--     function writes it;
--   * the cancellation of a client invoice or of a financial document
--     (receipt, payment, note, voucher) is never undone: a restored receipt
--     would count again next to what was collected after it was cancelled.
-- The rest to collect of a cancelled invoice is 0 (o_incas_rest_factura and
-- the editors' reads).
-- A client invoice that money settles is not cancelled: any collection or
-- payment (foreseen by a promissory note or cheque, or kept as a guarantee,
-- included) or storno link would stay settled on a document that no longer
-- counts. The settlement's writer locks the invoice's row first, so a
-- cancellation and a collection of one invoice at once run one after the
-- other and the second sees the first.
--
-- Refusals (QR001):
--   "Operatiune nepermisa pe facturi incasate/compensate"
--   "Factura <tip> <nr> din <data> este anulata: nu se mai modifica!"
--   "Documentul <tip> <nr> din <data> este anulat: nu se mai incaseaza!"
--   "Documentul <tip> <nr> din <data> este anulat! Nu se poate reveni asupra anularii."

create or replace function o_doc_anulat_refuz(d doc, ptext text) returns void
language plpgsql as $$
begin
  raise exception using errcode = 'QR001',
    message = format(ptext, d.tip_doc, d.nr_doc, to_char(d.data_doc, 'DD.MM.YYYY'));
end $$;

-- The lines of a cancelled client invoice.
create or replace function o_factura_anulata_poz() returns trigger
language plpgsql as $$
declare
  d doc;
  k record;
begin
  if tg_op = 'DELETE' then
    k := old;
  else
    k := new;
  end if;
  if k.tip_doc not in ('FactCI', 'FactCE') then
    return case when tg_op = 'DELETE' then old else new end;
  end if;
  select * into d from doc where data_doc = k.data_doc and tip_doc = k.tip_doc and nr_doc = k.nr_doc;
  -- no header for this transaction: the cascade of its deletion or renaming
  if not found or d.data_anulare is null then
    return case when tg_op = 'DELETE' then old else new end;
  end if;
  if tg_op = 'UPDATE'
     and (old.articol, old.um, old.cant, old.pret, old.pret_mon, old.proc_tva, old.proc_tva_inclus,
          old.val_lei_acciza, old.tip_tratare_tva, old.da_nu_avans)
         is not distinct from
         (new.articol, new.um, new.cant, new.pret, new.pret_mon, new.proc_tva, new.proc_tva_inclus,
          new.val_lei_acciza, new.tip_tratare_tva, new.da_nu_avans) then
    return new;
  end if;
  perform o_doc_anulat_refuz(d, 'Factura %s %s din %s este anulata: nu se mai modifica!');
  return null;
end $$;

-- (fired only for lines of client invoices, and on an update only when a
-- column the refusal watches changes: other documents' lines pay nothing)
drop trigger if exists doc_poz_factura_anulata on doc_poz;
drop trigger if exists doc_poz_factura_anulata_modif on doc_poz;
drop trigger if exists doc_poz_factura_anulata_sterge on doc_poz;
create trigger doc_poz_factura_anulata before insert on doc_poz
  for each row when (new.tip_doc in ('FactCI', 'FactCE')) execute function o_factura_anulata_poz();
create trigger doc_poz_factura_anulata_modif before update on doc_poz
  for each row
  when (new.tip_doc in ('FactCI', 'FactCE')
        and (old.articol, old.um, old.cant, old.pret, old.pret_mon, old.proc_tva, old.proc_tva_inclus,
             old.val_lei_acciza, old.tip_tratare_tva, old.da_nu_avans)
            is distinct from
            (new.articol, new.um, new.cant, new.pret, new.pret_mon, new.proc_tva, new.proc_tva_inclus,
             new.val_lei_acciza, new.tip_tratare_tva, new.da_nu_avans))
  execute function o_factura_anulata_poz();
create trigger doc_poz_factura_anulata_sterge before delete on doc_poz
  for each row when (old.tip_doc in ('FactCI', 'FactCE')) execute function o_factura_anulata_poz();

-- The header of a cancelled client invoice.
create or replace function o_factura_anulata_antet() returns trigger
language plpgsql as $$
begin
  if (old.curs, old.tip_doc_fel) is distinct from (new.curs, new.tip_doc_fel)
     or (old.partener is distinct from new.partener
         and exists (select from partener p where p.partener = old.partener))
     or (old.moneda is distinct from new.moneda
         and exists (select from moneda m where m.moneda = old.moneda)) then
    perform o_doc_anulat_refuz(old, 'Factura %s %s din %s este anulata: nu se mai modifica!');
  end if;
  return new;
end $$;

drop trigger if exists doc_factura_anulata on doc;
create trigger doc_factura_anulata before update on doc
  for each row
  when (old.data_anulare is not null and new.data_anulare is not null and old.tip_doc in ('FactCI', 'FactCE')
        and (old.partener, old.moneda, old.curs, old.tip_doc_fel)
            is distinct from (new.partener, new.moneda, new.curs, new.tip_doc_fel))
  execute function o_factura_anulata_antet();

-- A collected or compensated client invoice cancelled.
create or replace function o_factura_incasata_anulare() returns trigger
language plpgsql as $$
begin
  if (old.val_mon_inc, old.val_mon_inc_previz, old.val_mon_pl, old.val_mon_pl_previz, old.val_mon_inc_gar,
      old.val_mon_pl_gar, old.val_mon_dimin_negru, old.val_mon_dimin_rosu)
     is distinct from (0, 0, 0, 0, 0, 0, 0, 0) then
    raise exception using errcode = 'QR001', message = 'Operatiune nepermisa pe facturi incasate/compensate',
      detail = format('%s %s %s: incasat %s, previzionat %s, platit %s, diminuat %s, diminueaza %s', old.tip_doc,
                      old.nr_doc, old.data_doc, old.val_mon_inc, old.val_mon_inc_previz, old.val_mon_pl,
                      old.val_mon_dimin_negru, old.val_mon_dimin_rosu);
  end if;
  return new;
end $$;

drop trigger if exists doc_factura_incasata_anulare on doc;
create trigger doc_factura_incasata_anulare before update of data_anulare on doc
  for each row when (old.data_anulare is null and new.data_anulare is not null
                     and old.tip_doc in ('FactCI', 'FactCE'))
  execute function o_factura_incasata_anulare();

-- A settlement on a cancelled document. A settlement moved with its renamed
-- document (the old key is gone) is not a new one. The document's row is
-- locked, so a cancellation waiting on it sees the settlement.
create or replace function o_doc_fin_com_anulat() returns trigger
language plpgsql as $$
declare
  d doc;
begin
  if tg_op = 'UPDATE'
     and (old.data_doc_com, old.tip_doc_com, old.nr_doc_com) = (new.data_doc_com, new.tip_doc_com, new.nr_doc_com)
     and new.val_com <= old.val_com then
    return new;
  end if;
  if tg_op = 'UPDATE'
     and (old.data_doc_com, old.tip_doc_com, old.nr_doc_com) <> (new.data_doc_com, new.tip_doc_com, new.nr_doc_com)
     and not exists (select from doc x where (x.data_doc, x.tip_doc, x.nr_doc)
                                             = (old.data_doc_com, old.tip_doc_com, old.nr_doc_com)) then
    return new;
  end if;
  select * into d from doc
   where data_doc = new.data_doc_com and tip_doc = new.tip_doc_com and nr_doc = new.nr_doc_com
     for no key update;
  if found and d.data_anulare is not null then
    perform o_doc_anulat_refuz(d, 'Documentul %s %s din %s este anulat: nu se mai incaseaza!');
  end if;
  return new;
end $$;

drop trigger if exists doc_fin_com_anulat on doc_fin;
create trigger doc_fin_com_anulat before insert or update on doc_fin
  for each row execute function o_doc_fin_com_anulat();

-- A cancellation undone.
create or replace function o_doc_anulare_definitiva() returns trigger
language plpgsql as $$
begin
  if old.tip_doc in ('FactCI', 'FactCE')
     or exists (select from tip_doc t where t.tip_doc = old.tip_doc and t.sens_fin is not null) then
    perform o_doc_anulat_refuz(old, 'Documentul %s %s din %s este anulat! Nu se poate reveni asupra anularii.');
  end if;
  return new;
end $$;

drop trigger if exists doc_anulare_definitiva on doc;
create trigger doc_anulare_definitiva before update of data_anulare on doc
  for each row when (old.data_anulare is not null and new.data_anulare is null)
  execute function o_doc_anulare_definitiva();
