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
