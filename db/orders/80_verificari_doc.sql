-- Checks of a document's stock and prices (the order editor's
-- "VerifStocDoc si Echivalente" and "VerificaPret").

-- The document's stocked articles against the stock of its source warehouse
-- (and the warehouses under it): what is missing, and whether the article
-- has equivalents (articol.gr_echivalent_ps). The stock is read once the
-- orders whose closing has come gave back what they no longer need
-- (o_cmdc_inchideri_ajunse, db/orders/50_rezervare_cmdc.sql).
create function o_doc_verif_stoc(pdata_doc date, ptip_doc text, pnr_doc text)
returns table (articol varchar, cant_doc numeric, cant_disponibil numeric, cant_lipsa numeric, are_echiv boolean,
               magazie_sursa varchar, gr_echivalent_ps varchar)
language sql as $$
  select o_cmdc_inchideri_ajunse(pdata_doc, ptip_doc, pnr_doc);
  select x.articol, x.cant_doc, s.cant,
         case when x.cant_doc > coalesce(s.cant, 0) then x.cant_doc - coalesce(s.cant, 0) end,
         a.gr_echivalent_ps is not null, d.magazie_sursa, a.gr_echivalent_ps
    from (select p.articol, sum(p.cant) as cant_doc from doc_poz p
           where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
           group by p.articol) x
    join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
    join articol a on a.articol = x.articol and a.da_nu_stocabil
    left join lateral (select sum(v.cant) as cant from view_stoc_curent_ma_simplu v
                        where v.articol = x.articol and v.magazie_sursa in (select o_stoc_magazii(d.magazie_sursa))) s
      on true
   where x.cant_doc > 0
   order by x.articol
$$;

-- The equivalents of an article (same group, other articles) with their stock
-- in a warehouse (and the warehouses under it), read as o_doc_verif_stoc reads it.
create function o_art_echivalente(particol text, pgr text, pmagazie text)
returns table (articol varchar, cod_bare varchar, cant_disponibil numeric)
language sql as $$
  select o_cmdc_inchideri_ajunse(array(select a.articol from articol a
                                        where a.gr_echivalent_ps = pgr and a.articol <> particol));
  select a.articol, a.cod_bare,
         (select sum(v.cant) from view_stoc_curent_ma_simplu v
           where v.articol = a.articol and v.magazie_sursa in (select o_stoc_magazii(pmagazie)))
    from articol a
   where a.gr_echivalent_ps = pgr and a.articol <> particol
   order by a.articol
$$;

-- Each line's price against the price the partner's policy gives today
-- (o_afla_pret_articol, in lei): the policy price is brought into the
-- document's currency at the document's rate (ppret_vanz_fara_tva_moneda, to
-- the 6 decimals a line's price keeps; a document in lei: the lei price
-- itself) and compared there; selectabil when they differ. A document in a
-- currency without a rate has no policy price to compare (perr says why).
create function o_doc_verifica_pret(pdata_doc date, ptip_doc text, pnr_doc text)
returns table (scv integer, articol varchar, um varchar, pret numeric, ppolitica_pret varchar,
               ppret_vanz_fara_tva_lei numeric, perr text, selectabil boolean, ppret_vanz_fara_tva_moneda numeric)
language sql stable as $$
  select p.scv, p.articol, p.um, p.pret, f.ppolitica_pret, f.ppret_vanz_fara_tva_lei,
         coalesce(f.perr, case when f.ppret_vanz_fara_tva_lei is not null and m.curs is null
                               then format('Documentul in %s nu are curs', d.moneda) end),
         m.pret is not null and p.pret is distinct from m.pret,
         m.pret
    from doc_poz p
    join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = (p.data_doc, p.tip_doc, p.nr_doc)
    cross join lateral o_afla_pret_articol(p.articol, d.partener, null) f
    cross join lateral (
      select x.curs, round(f.ppret_vanz_fara_tva_lei / x.curs, 6) as pret
        from (select case when coalesce(d.moneda, 'Lei') = 'Lei' then 1 else nullif(d.curs, 0) end as curs) x) m
   where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
   order by p.scv
$$;

-- "Modifica preturi la pozitiile selectate": the chosen lines take the policy
-- price in the document's currency, all in one transaction under the document's lock; a line without a
-- policy price is refused by its number. Returns the number of lines changed.
create function o_doc_adopta_pret_politica(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer[])
returns integer
language plpgsql as $$
declare
  d doc;
  r record;
  n integer := 0;
begin
  select * into d from doc x where (x.data_doc, x.tip_doc, x.nr_doc) = (pdata_doc, ptip_doc, pnr_doc) for update;
  if not found then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s %s din %s nu exista.', ptip_doc, pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'));
  end if;
  if d.data_anulare is not null then
    raise exception using errcode = 'QR001', message = 'Document anulat, preturile nu se modifica';
  end if;
  -- (the policy price in the document's currency, at its rate)
  for r in select v.scv, v.articol, v.ppret_vanz_fara_tva_moneda as pret, v.perr
             from o_doc_verifica_pret(pdata_doc, ptip_doc, pnr_doc) v
            where v.scv = any (pscv) order by v.scv
  loop
    if r.pret is null or r.perr is not null then
      raise exception using errcode = 'QR001',
        message = format('Pozitia %s (%s): %s', r.scv, r.articol, coalesce(r.perr, 'Articolul nu are pret de vanzare'));
    end if;
    update doc_poz p set pret = r.pret
     where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (pdata_doc, ptip_doc, pnr_doc, r.scv)
       and p.pret is distinct from r.pret;
    if found then n := n + 1; end if;
  end loop;
  return n;
end $$;
