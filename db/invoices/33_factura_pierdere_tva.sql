-- The client invoice after its stock operation: the VAT documents in lei of
-- an invoice in another currency. (The lines sold at a loss are the printing
-- check's, in 50_factura_listare.sql.)
--
-- Refusals (class QR, db/ERRORS.md), all QR001:
--   "Factura este anulata !"                                      (VAT documents of a cancelled invoice)
--   "Documentele pentru TVA ale facturii au fost deja generate"  (a second issue)
--   "Articolul TVA nu exista in nomenclator"                      (the VAT documents' line article)
--   "Documentul pentru TVA <nr> are plati, nu se anuleaza"         (cancelling one already paid)
--   "Documentul pentru TVA <nr> este blocat, nu se anuleaza"       (cancelling a locked one)
--   "Data document anterioara perioadei contabile!"                (either way, in a closed period)

-- ------------------------------------------------------------ VAT documents of a currency invoice

-- An invoice in another currency than lei owes its VAT in lei at its own
-- rate: its VAT document is a supplier-kind invoice ("FactFI", sub-kind
-- "TVA_valuta") in lei of the same date and partner, based on the invoice and
-- linked to it, with one line per VAT rate of the invoice (article "TVA",
-- quantity 1, price = the rate's base in lei). An invoice in lei, or without
-- VAT, gets none (empty message).
create or replace function o_generare_factfi_tva_valuta(data_doc_sursa date, tip_doc_sursa text, nr_doc_sursa text,
                                                        emitent text)
returns table (mesaj text)
language plpgsql as $$
declare
  s doc;
  vnr text;
begin
  s := o_doc_antet(data_doc_sursa, tip_doc_sursa, nr_doc_sursa, true);
  if s.data_anulare is not null then
    raise exception using errcode = 'QR001', message = 'Factura este anulata !';
  end if;
  if coalesce(s.moneda, 'Lei') = 'Lei'
     or not exists (select from doc_poz p where (p.data_doc, p.tip_doc, p.nr_doc) = (s.data_doc, s.tip_doc, s.nr_doc)
                       and coalesce(p.proc_tva, 0) <> 0 and coalesce(p.cant, 0) * coalesce(p.pret, 0) <> 0) then
    return query select ''::text;
    return;
  end if;
  if exists (select from doc_creare c join doc f on (f.data_doc, f.tip_doc, f.nr_doc) = (c.data_doc, c.tip_doc, c.nr_doc)
              where (c.data_doc_sursa, c.tip_doc_sursa, c.nr_doc_sursa) = (s.data_doc, s.tip_doc, s.nr_doc)
                and f.tip_doc = 'FactFI' and f.tip_doc_fel = 'TVA_valuta') then
    raise exception using errcode = 'QR001', message = 'Documentele pentru TVA ale facturii au fost deja generate';
  end if;
  if not exists (select from articol a where a.articol = 'TVA') then
    raise exception using errcode = 'QR001', message = 'Articolul TVA nu exista in nomenclator';
  end if;
  if o_stoc_perioada_blocata(s.data_doc, 'FactFI') then
    raise exception using errcode = 'QR001', message = 'Data document anterioara perioadei contabile!';
  end if;
  insert into doc (data_doc, tip_doc, nr_doc, tip_doc_fel, partener, moneda, curs, emitent, operator, eu_punct_lucru,
                   jurnal, da_nu_contare)
  values (s.data_doc, 'FactFI', null, 'TVA_valuta', s.partener, 'Lei', 1, emitent, emitent, s.eu_punct_lucru,
          s.jurnal, true)
  returning nr_doc into vnr;
  perform o_gen_link(s.data_doc, 'FactFI', vnr, s.data_doc, s.tip_doc, s.nr_doc);
  insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva)
  select s.data_doc, 'FactFI', vnr, 'TVA', a.um, 1, sum(o_doc_poz_val(p.cant, p.pret) * coalesce(s.curs, 1))::numeric(20,2),
         p.proc_tva
    from doc_poz p cross join articol a
   where (p.data_doc, p.tip_doc, p.nr_doc) = (s.data_doc, s.tip_doc, s.nr_doc) and a.articol = 'TVA'
     and coalesce(p.proc_tva, 0) <> 0
   group by p.proc_tva, a.um
  having sum(o_doc_poz_val(p.cant, p.pret)) <> 0
   order by p.proc_tva;
  return query select format('S-a generat documentul pentru TVA FactFI %s din %s', vnr, to_char(s.data_doc, 'DD.MM.YYYY'));
end $$;

-- Deletes the invoice's VAT documents (those made from it by the function
-- above) unless one is paid or locked; answers what it deleted, empty when
-- there was none.
create or replace function o_anulare_factfi_tva_valuta(data_doc_sursa date, tip_doc_sursa text, nr_doc_sursa text)
returns table (mesaj text)
language plpgsql as $$
declare
  s doc;
  r record;
  vnr text[];
begin
  s := o_doc_antet(data_doc_sursa, tip_doc_sursa, nr_doc_sursa, true);
  for r in
    select f.* from doc_creare c join doc f on (f.data_doc, f.tip_doc, f.nr_doc) = (c.data_doc, c.tip_doc, c.nr_doc)
     where (c.data_doc_sursa, c.tip_doc_sursa, c.nr_doc_sursa) = (s.data_doc, s.tip_doc, s.nr_doc)
       and f.tip_doc = 'FactFI' and f.tip_doc_fel = 'TVA_valuta'
     order by f.nr_doc
     for update of f
  loop
    if coalesce(r.val_mon_pl, 0) <> 0 or coalesce(r.val_mon_inc, 0) <> 0 then
      raise exception using errcode = 'QR001', message = format('Documentul pentru TVA %s are plati, nu se anuleaza', r.nr_doc);
    end if;
    if o_doc_blocat(r.data_doc, r.tip_doc, r.nr_doc) then
      raise exception using errcode = 'QR001', message = format('Documentul pentru TVA %s este blocat, nu se anuleaza', r.nr_doc);
    end if;
    if o_stoc_perioada_blocata(r.data_doc, r.tip_doc) then
      raise exception using errcode = 'QR001', message = 'Data document anterioara perioadei contabile!';
    end if;
    vnr := vnr || r.nr_doc::text;
    delete from doc d where (d.data_doc, d.tip_doc, d.nr_doc) = (r.data_doc, r.tip_doc, r.nr_doc);
  end loop;
  if coalesce(array_length(vnr, 1), 0) = 0 then
    return query select ''::text;
    return;
  end if;
  return query select 'S-au anulat documentele pentru TVA FactFI ' || array_to_string(vnr, ', ');
end $$;
