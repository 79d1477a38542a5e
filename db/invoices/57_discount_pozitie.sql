-- "Aplicare Discount" on one invoice line: the header's applied discount
-- becomes pproc and the line's price is lowered by it, rounded to the cent
-- (an exact half to the even cent), in one transaction; the header totals
-- follow through the lines' triggers. Refused (QR001), changing nothing, on
-- an invoice issued on the computer and listed, operated in stock or
-- cancelled, for a percentage outside (0, 100], and for a line that does
-- not exist or has no price. Locks the header, then the line.
create or replace function o_fact_aplicare_discount_pozitie(pdata_doc date, ptip_doc text, pnr_doc text,
                                                            pscv integer, pproc numeric) returns numeric
language plpgsql as $$
declare
  h doc;
  vpret numeric;
begin
  select * into h from doc d where (d.data_doc, d.tip_doc, d.nr_doc) = (pdata_doc, ptip_doc, pnr_doc) for update;
  if not found then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s %s din %s nu exista.', ptip_doc, pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'));
  end if;
  if (coalesce(h.da_nu_emis_calculator, false) and h.data_listare is not null) or h.data_stoc is not null
     or h.data_anulare is not null then
    raise exception using errcode = 'QR001',
      message = 'Operatiune interzisa pe Facturi Emise pe calculator si Listate sau Facturi Operate in Stoc sau '
                'Facturi Anulate',
      detail = format('%s %s din %s', ptip_doc, pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'));
  end if;
  if pproc is null or pproc <= 0 or pproc > 100 then
    raise exception using errcode = 'QR001', message = 'Procentul de discount trebuie sa fie intre 0 si 100!';
  end if;
  select p.pret into vpret from doc_poz p
   where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv) for update;
  if not found or vpret is null then
    raise exception using errcode = 'QR001', message = 'Pozitia facturii nu exista sau nu are pret!',
      detail = format('%s %s din %s, scv %s', ptip_doc, pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'), pscv);
  end if;
  update doc d set proc_discount_aplicat = pproc
   where (d.data_doc, d.tip_doc, d.nr_doc) = (pdata_doc, ptip_doc, pnr_doc);
  vpret := o_round_half_even(vpret - vpret * pproc / 100, 2);
  update doc_poz p set pret = vpret
   where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv);
  return vpret;
end $$;
