-- The due date of a client invoice is never before its date: the editors
-- say "Data Scadentei trebuie sa fie ulterioara Datei Facturii" when it is
-- typed, and the header is refused here on every road (an insert, an update
-- of either date, a statement of its own). So is every instalment of its
-- due dates (doc_scadenta, stated as payment terms on the e-invoice), also
-- when the invoice's date moves past it. A header or instalment stored
-- before this rule keeps its dates until one of them is changed.
create or replace function o_doc_scadenta_verifica() returns trigger
language plpgsql as $$
begin
  if new.data_scadenta < new.data_doc
     and (tg_op = 'INSERT' or new.data_scadenta is distinct from old.data_scadenta
          or new.data_doc is distinct from old.data_doc or new.tip_doc is distinct from old.tip_doc) then
    raise exception using errcode = 'QR001', message = 'Data Scadentei trebuie sa fie ulterioara Datei Facturii',
      detail = format('%s %s: data %s, scadenta %s', new.tip_doc, new.nr_doc, to_char(new.data_doc, 'DD.MM.YYYY'),
                      to_char(new.data_scadenta, 'DD.MM.YYYY'));
  end if;
  return new;
end $$;

drop trigger if exists doc_factura_scadenta on doc;
create trigger doc_factura_scadenta before insert or update of data_doc, data_scadenta, tip_doc on doc
  for each row when (new.tip_doc in ('FactCI', 'FactCE') and new.data_scadenta < new.data_doc)
  execute function o_doc_scadenta_verifica();

drop trigger if exists doc_scadenta_factura on doc_scadenta;
create trigger doc_scadenta_factura before insert or update of data_doc, data_scadenta, tip_doc on doc_scadenta
  for each row when (new.tip_doc in ('FactCI', 'FactCE') and new.data_scadenta < new.data_doc)
  execute function o_doc_scadenta_verifica();

-- A client invoice is never saved without its receivable account or its due
-- date, whatever wrote it (an editor, a generation, a statement of its own):
-- what is missing is taken from its partner's defaults
-- (o_partener_antet_implicit, in the invoice's own currency): the partner's
-- account, else the company's rule for the kind, and the date plus the
-- partner's term, else the invoice's date; an invoice whose due date is
-- emptied while it has instalments (doc_scadenta) keeps them as its due
-- dates. What was written stands.
create or replace function o_factura_antet_partener() returns trigger
language plpgsql as $$
declare
  r record;
begin
  select * into r from o_partener_antet_implicit(new.partener, new.tip_doc, new.data_doc, new.moneda, true);
  if new.conts_doc is null or new.conta_doc is null then
    if r.conts_doc is not null then
      new.conts_doc := r.conts_doc;
      new.conta_doc := r.conta_doc;
    end if;
    if new.conts_doc_tva is null and r.conts_doc_tva is not null then
      new.conts_doc_tva := r.conts_doc_tva;
      new.conta_doc_tva := r.conta_doc_tva;
    end if;
    new.jurnal := coalesce(new.jurnal, r.jurnal);
  end if;
  -- an invoice paid in instalments (doc_scadenta) has them as its due dates
  if new.data_scadenta is null
     and (tg_op = 'INSERT' or not exists (select from doc_scadenta s where s.data_doc = new.data_doc
                                           and s.tip_doc = new.tip_doc and s.nr_doc = new.nr_doc)) then
    new.data_scadenta := coalesce(r.data_scadenta, new.data_doc);
  end if;
  return new;
end $$;

drop trigger if exists doc_factura_antet_partener on doc;
create trigger doc_factura_antet_partener before insert or update on doc
  for each row when (new.tip_doc in ('FactCI', 'FactCE')
                     and (new.conts_doc is null or new.conta_doc is null or new.data_scadenta is null))
  execute function o_factura_antet_partener();
