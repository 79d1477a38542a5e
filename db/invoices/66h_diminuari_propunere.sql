-- What "Diminuari" proposes for a storno link: what a red invoice's lines
-- credit of an invoice, in what its client owes (o_fact_dimin_propunere:
-- the door).

-- What a red invoice's lines credit of an invoice's lines, in what its
-- client owes: what "Diminuari" proposes at most for the link of the two.
-- The one count says it (o_fact_stornare_totala, with and without the red
-- invoice): what the red invoice adds to what is reversed of the invoice.
-- Goods that several invoices billed (a note invoiced in parts) are put by
-- the count on the invoices the red invoice is linked to, else on the first
-- (key order) with goods of them left, then the next, as the return's red
-- invoice is priced (o_fact_retur_tinta); what it credits beyond what the
-- count put on its invoices (none in a sound count) goes to the first of
-- them that still has something to give, each never past what it has left.
-- Null when its
-- lines credit none of that invoice's lines (a red invoice naming no line:
-- the rests alone say it).
create type o_fact_dimin_parte as (data_doc date, tip_doc varchar, nr_doc varchar, pus numeric, ramas numeric);

create function o_fact_dimin_propunere(pdata_rosu date, ptip_rosu text, pnr_rosu text, pdata_negru date,
                                       ptip_negru text, pnr_negru text) returns numeric
language plpgsql stable as $$
declare
  f o_fact_dimin_parte;
  vfara_tva boolean;
  vcredit numeric;
  vpus numeric := 0;
  vrest numeric;
  vparte numeric;
  vlista o_fact_dimin_parte[] := '{}';
begin
  if not exists (select from o_fact_facturi_creditate(pdata_rosu, ptip_rosu, pnr_rosu) c
                  where (c.data_doc, c.tip_doc, c.nr_doc) = (pdata_negru, ptip_negru, pnr_negru)) then
    return null;
  end if;
  select d.tip_doc_fel = 'Taxare Inversa' into vfara_tva from doc d
   where (d.data_doc, d.tip_doc, d.nr_doc) = (pdata_rosu, ptip_rosu, pnr_rosu);
  -- what its lines crediting invoices' lines credit, in what its client owes
  select coalesce(sum(abs(case when coalesce(vfara_tva, false) then o_doc_poz_val(x.cant, x.pret)
                               else o_doc_poz_val_cu_tva(x.cant, x.pret, x.proc_tva) end)), 0)
    into vcredit
    from doc_poz x
   where (x.data_doc, x.tip_doc, x.nr_doc) = (pdata_rosu, ptip_rosu, pnr_rosu)
     and o_doc_poz_e_credit(x.cant, x.pret)
     and exists (select from o_doc_poz_storno_linii(x.tip_doc, x.data_doc, x.nr_doc, x.scv, x.cant, x.pret,
                                                    x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial,
                                                    x.scv_initial) k
                  where (k.data_doc, k.tip_doc, k.nr_doc) <> (pdata_rosu, ptip_rosu, pnr_rosu));
  -- each invoice it credits (key order): what the count puts on it, and what it has left without the red
  -- invoice
  for f in select c.data_doc, c.tip_doc, c.nr_doc,
                  greatest(coalesce(cu.stornat, 0) - coalesce(fara.stornat, 0), 0) as pus,
                  greatest(coalesce(fara.valoare, 0) - coalesce(fara.stornat, 0), 0) as ramas
             from o_fact_facturi_creditate(pdata_rosu, ptip_rosu, pnr_rosu) c
            cross join lateral o_fact_stornare_totala(c.data_doc, c.tip_doc, c.nr_doc) cu
            cross join lateral o_fact_stornare_totala(c.data_doc, c.tip_doc, c.nr_doc, pdata_rosu, ptip_rosu,
                                                      pnr_rosu) fara
            order by c.data_doc, c.tip_doc, c.nr_doc
  loop
    vlista := vlista || f;
    vpus := vpus + f.pus;
  end loop;
  vrest := greatest(vcredit - vpus, 0);
  foreach f in array vlista loop
    vparte := least(vrest, greatest(f.ramas - f.pus, 0));
    vrest := vrest - vparte;
    if (f.data_doc, f.tip_doc, f.nr_doc) = (pdata_negru, ptip_negru, pnr_negru) then
      return f.pus + vparte;
    end if;
  end loop;
  return 0;
end $$;
