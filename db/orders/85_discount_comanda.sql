-- "Modificare Preturi (fara pozitie separata de discount)": a discount
-- percentage applied to every price of an order, pret := pret x (1 - p/100)
-- rounded to 4 decimals half to even, and recorded in proc_discount_aplicat.
-- Refused while a discount is applied (until the policy prices are restored
-- by o_revenire_pret_initial), on a cancelled order, and for a percentage
-- outside (0, 100]. The
-- order is locked first; all lines or none.
create function o_cmdc_discount_preturi(pdata_doc date, ptip_doc text, pnr_doc text, pdiscount numeric, puser text)
returns boolean
language plpgsql as $$
declare
  d doc;
begin
  d := o_doc_antet(pdata_doc, ptip_doc, pnr_doc, true);
  perform o_doc_discount_neanulat(d);
  if coalesce(d.proc_discount_aplicat, 0) <> 0 then
    raise exception using errcode = 'QR001',
      message = format('Exista discount aplicat de %s %% ! Folositi functia de revenire la preturi end user!',
                       trim_scale(d.proc_discount_aplicat));
  end if;
  perform o_verif_proc_discount(pdiscount);
  update doc_poz p
     set pret_vanz_lei_initial = coalesce(p.pret_vanz_lei_initial, p.pret),
         pret = o_round_half_even(p.pret * (1 - pdiscount / 100), 4)
   where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc) and p.pret is not null;
  update doc set proc_discount_aplicat = pdiscount, ultima_modif_emitent = coalesce(puser, ultima_modif_emitent)
   where (data_doc, tip_doc, nr_doc) = (pdata_doc, ptip_doc, pnr_doc);
  return true;
end $$;
