-- The check before a document is printed: raises the refusal exactly when
-- the document may not be listed (a cancelled document; with the setting
-- da_nu_verif_stoc_la_listare_factura, a delivery note or an invoice not
-- wholly operated in stock). The result carries nothing.
create or replace function o_cl_doc_verif_list(pdata_doc date, ptip_doc text, pnr_doc text) returns void
language plpgsql stable as $$
declare
  d doc;
begin
  select * into d from doc where data_doc = pdata_doc and tip_doc = ptip_doc and nr_doc = pnr_doc;
  if not found then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s %s din %s nu exista.', ptip_doc, pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'));
  end if;
  if d.data_anulare is not null then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s %s este anulat, nu se listeaza!', ptip_doc, pnr_doc);
  end if;
  if ptip_doc in ('AVZ_C', 'FactCI') and not coalesce(d.da_nu_scazut_total_stoc, false)
     and coalesce((select da_nu_verif_stoc_la_listare_factura from config_qir limit 1), false) then
    raise exception using errcode = 'QR001',
      message = case ptip_doc when 'AVZ_C' then 'Avizul nu este operat in stoc ! Nu se poate lista.'
                              else 'Factura nu a fost scazuta din stoc!' end;
  end if;
end $$;
