-- The percentage typed on a delivery note's price panel, checked under the
-- note's lock (the caller has locked the note and tested its stage): refused
-- outside (0, 100] and while the note already has a percentage applied
-- (0.0011: the one applied from the lines' own percentages).
create function o_aviz_verif_procent_aplicat(pdata_doc date, ptip_doc text, pnr_doc text, pdiscount numeric)
returns void
language plpgsql as $$
declare
  d doc;
begin
  d := o_doc_antet(pdata_doc, ptip_doc, pnr_doc, true);
  perform o_verif_proc_discount(pdiscount);
  if d.proc_discount_aplicat = 0.0011 then
    raise exception using errcode = 'QR001',
      message = 'Exista discount aplicat din pozitii %disc ! Folositi functia de anulare aplicare discount!',
      detail = format('%s %s din %s', ptip_doc, pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'));
  end if;
  if coalesce(d.proc_discount_aplicat, 0) <> 0 then
    raise exception using errcode = 'QR001',
      message = format('Exista discount aplicat de %s %% ! Folositi functia de anulare aplicare discount!',
                       trim_scale(d.proc_discount_aplicat)),
      detail = format('%s %s din %s', ptip_doc, pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'));
  end if;
end $$;
