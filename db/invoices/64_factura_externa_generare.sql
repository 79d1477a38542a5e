-- The export invoice (FactCE) filled from what is left to invoice of a client
-- contract or order ("din Contracte", "din Comenzi" of its editor).
--
-- The rest of a base line is its quantity less what valid client invoices
-- took of it (view_rest_de_facturat); it is appended to the invoice's lines
-- (lines already there stay), each new line naming its base line as origin
-- (data_doc_initial ... scv_initial), priced in the invoice's currency
-- (through lei: base price x base rate / invoice rate, 4 decimals, half to
-- even). The base is linked to the invoice in doc_creare, so that "Anulare
-- Generare" takes these lines back and "Provenienta" shows it; the invoice's
-- own base document is not changed.
--
-- Lock order: the base document's header first (FOR UPDATE), its rest read
-- only under that lock, then the invoice's header: a second generation from
-- the same base waits, then finds nothing left and is refused.
--
-- Refusals (QR001):
--   "Documentul de baza trebuie sa fie un contract sau o comanda client!"
--   "Documentul <tip> <nr> din <data> este anulat!"
--   "Documentul de baza este al altui partener!"
--   "Data document anterioara perioadei contabile!"   (the invoice in a closed period)
--   "Pozitia <scv> (<articol>) a documentului de baza nu are pret!"
--   "Nu exista pozitii nefacturate pentru documentul solicitat"
create or replace function o_gen_factce_din_rest_doc_baza(pdata_baza date, ptip_baza text, pnr_baza text,
                                                          pdata_doc date, ptip_doc text, pnr_doc text)
returns integer
language plpgsql as $$
declare
  b doc;
  f doc;
  r record;
  n integer;
begin
  if coalesce(ptip_baza, '') not in ('Contr_C', 'Cmd_C') then
    raise exception using errcode = 'QR001',
      message = 'Documentul de baza trebuie sa fie un contract sau o comanda client!';
  end if;
  perform 1 from doc where data_doc = pdata_baza and tip_doc = ptip_baza and nr_doc = pnr_baza for update;
  b := o_gen_sursa_valida(pdata_baza, ptip_baza, pnr_baza);
  f := o_gen_fact_antet(pdata_doc, ptip_doc, pnr_doc);
  if b.partener is distinct from f.partener then
    raise exception using errcode = 'QR001', message = 'Documentul de baza este al altui partener!';
  end if;
  if o_stoc_perioada_blocata(f.data_doc, f.tip_doc) then
    raise exception using errcode = 'QR001', message = 'Data document anterioara perioadei contabile!';
  end if;
  select x.scv, x.articol into r from view_rest_de_facturat x
   where x.data_doc = b.data_doc and x.tip_doc = b.tip_doc and x.nr_doc = b.nr_doc and x.cant > 0 and x.pret is null
   order by x.scv limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Pozitia %s (%s) a documentului de baza nu are pret!', r.scv, r.articol);
  end if;
  insert into doc_poz (data_doc, tip_doc, nr_doc, data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial,
                       articol, detaliu_articol, cant, um, pret, proc_tva, conts_venit, conta_venit, conts, conta)
  select f.data_doc, f.tip_doc, f.nr_doc, x.data_doc, x.tip_doc, x.nr_doc, x.scv,
         x.articol, p.detaliu_articol, x.cant, coalesce(x.um, a.um),
         o_gen_fact_pret(x.pret, b.moneda, b.curs, f.moneda, f.curs), coalesce(x.proc_tva, 0),
         coalesce(x.conts_venit, a.conts_venit), coalesce(x.conta_venit, a.conta_venit),
         coalesce(x.conts_chelt, a.conts_chelt), coalesce(x.conta_chelt, a.conta_chelt)
    from view_rest_de_facturat x
    join doc_poz p on p.data_doc = x.data_doc and p.tip_doc = x.tip_doc and p.nr_doc = x.nr_doc and p.scv = x.scv
    left join articol a on a.articol = x.articol
   where x.data_doc = b.data_doc and x.tip_doc = b.tip_doc and x.nr_doc = b.nr_doc and x.cant > 0
   order by x.scv;
  get diagnostics n = row_count;
  if n = 0 then
    raise exception using errcode = 'QR001', message = 'Nu exista pozitii nefacturate pentru documentul solicitat';
  end if;
  insert into doc_creare (data_doc, tip_doc, nr_doc, data_doc_sursa, tip_doc_sursa, nr_doc_sursa)
  values (f.data_doc, f.tip_doc, f.nr_doc, b.data_doc, b.tip_doc, b.nr_doc)
  on conflict do nothing;
  return n;
end $$;
