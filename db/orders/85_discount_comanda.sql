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

-- "Pozitie separata de discount": the discount percentage of the order's
-- value as one line of the article "-Discount" (unit "-", quantity -1, the
-- price the sum of cant x pret x p/100 over the lines, unrounded). The line
-- reduces the goods, so it carries their VAT rate (the article's own rate
-- only on an order without lines). With lines of several VAT rates one line
-- of a single rate would carry a wrong VAT: then one discount line per rate
-- (o_gen_discount_poz_separate). The line is marked gen_disc, so that the
-- return to the policy prices (o_revenire_pret_initial) removes it. Refused
-- on a cancelled order, while a discount is applied, for a percentage
-- outside (0, 100] and without the article "-Discount". The order is locked
-- first.
create or replace function o_cmdc_discount_pozitie_separata(pdata_doc date, ptip_doc text, pnr_doc text,
                                                            pdiscount numeric, puser text)
returns boolean
language plpgsql as $$
declare
  d doc;
  a record;
  v numeric;
  vproc_tva numeric;
begin
  d := o_doc_antet(pdata_doc, ptip_doc, pnr_doc, true);
  perform o_doc_discount_neanulat(d);
  if coalesce(d.proc_discount_aplicat, 0) <> 0 then
    raise exception using errcode = 'QR001',
      message = format('Exista discount aplicat de %s %% ! Folositi functia de revenire la preturi end user!',
                       trim_scale(d.proc_discount_aplicat));
  end if;
  perform o_verif_proc_discount(pdiscount);
  if (select count(distinct p.proc_tva) from doc_poz p
       where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
         and coalesce(p.politica_pret_init, '') not like 'gen\_%') > 1 then
    return o_gen_discount_poz_separate(pdata_doc, ptip_doc, pnr_doc, pdiscount, puser);
  end if;
  select * into a from o_articol_linie_implicit('-Discount');
  if not found then
    raise exception using errcode = 'QR001', message = 'Construiti pozitie factura cu "-Discount" din nomenclator ';
  end if;
  select coalesce(sum(p.cant * p.pret * pdiscount / 100), 0), min(p.proc_tva) into v, vproc_tva from doc_poz p
   where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
     and coalesce(p.politica_pret_init, '') not like 'gen\_%';
  insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva, conts_venit, conta_venit,
                       politica_pret_init, detaliu_articol)
  values (pdata_doc, ptip_doc, pnr_doc, '-Discount', '-', -1, v, coalesce(vproc_tva, a.proc_tva), a.conts_venit,
          a.conta_venit, 'gen_disc',
          format('Discount %s%%', trim_scale(pdiscount)));
  update doc set proc_discount_aplicat = pdiscount, ultima_modif_emitent = coalesce(puser, ultima_modif_emitent)
   where (data_doc, tip_doc, nr_doc) = (pdata_doc, ptip_doc, pnr_doc);
  return true;
end $$;
