-- The export invoice (FactCE) filled from what is left to invoice of a client
-- contract or order ("din Contracte", "din Comenzi" of its editor): the
-- rest appended in the invoice's currency by
-- o_gen_generare_doc_poz_din_rest_doc_in_doc_baza (db/orders), which also
-- links the base to the invoice in doc_creare, so that "Anulare Generare"
-- takes these lines back and "Provenienta" shows it; the invoice's own base
-- document is not changed. Before it, under the base's lock, the invoice's
-- header is remembered for the undo (o_gen_fact_antet; refused when the
-- target is no invoice). Returns the number of lines written.
--
-- Lock order: the base document's header first (FOR UPDATE), then the
-- invoice's header: a second generation from the same base waits, then finds
-- nothing left and is refused.
create or replace function o_gen_factce_din_rest_doc_baza(pdata_baza date, ptip_baza text, pnr_baza text,
                                                          pdata_doc date, ptip_doc text, pnr_doc text)
returns integer
language plpgsql as $$
declare
  f doc;
  n integer;
begin
  if coalesce(ptip_baza, '') not in ('Contr_C', 'Cmd_C') then
    raise exception using errcode = 'QR001',
      message = 'Documentul de baza trebuie sa fie un contract sau o comanda client!';
  end if;
  f := o_gen_fact_antet_dupa_sursa(pdata_baza, ptip_baza, pnr_baza, pdata_doc, ptip_doc, pnr_doc);
  n := o_gen_nr_pozitii(f.data_doc, f.tip_doc, f.nr_doc);
  perform o_gen_generare_doc_poz_din_rest_doc_in_doc_baza(pdata_baza, ptip_baza, pnr_baza,
                                                          f.data_doc, f.tip_doc, f.nr_doc);
  return o_gen_nr_pozitii(f.data_doc, f.tip_doc, f.nr_doc) - n;
end $$;
