-- The check before an invoice is printed on a template with its cash
-- receipt ("RL_Fact_Ch", "Prompt_Fact_Ch", "Prompt_Val_R_Ch"): the receipt
-- part prints the cash collected on the invoice, so an invoice without a
-- valid cash receipt (Ch_INC, not cancelled, settling it) is refused and
-- nothing is printed. Raises QR001.
create or replace function o_cl_doc_verif_list_chit(pdata_doc date, ptip_doc text, pnr_doc text) returns void
language plpgsql stable as $$
begin
  if not exists (select from doc d where (d.data_doc, d.tip_doc, d.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)) then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s %s din %s nu exista.', ptip_doc, pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'));
  end if;
  if coalesce((select sum(f.val_com)
                 from doc_fin f
                 join doc c on (c.data_doc, c.tip_doc, c.nr_doc) = (f.data_doc_fin, f.tip_doc_fin, f.nr_doc_fin)
                where (f.data_doc_com, f.tip_doc_com, f.nr_doc_com) = (pdata_doc, ptip_doc, pnr_doc)
                  and c.tip_doc = 'Ch_INC' and c.data_anulare is null and not f.da_nu_garantie), 0) = 0 then
    raise exception using errcode = 'QR001',
      message = 'Factura nu este incasata, nu se poate lista tipizatul de factura cu chitanta!',
      detail = format('tip_doc %s nr_doc %s', ptip_doc, pnr_doc);
  end if;
end $$;
