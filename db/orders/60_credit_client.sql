-- Credit position of a client: what it still owes on its documents, and how
-- far that goes over its credit limit (partener.limita_creditare_la_client)
-- and its allowed delay (partener.nr_zile_intirz_admise).
--
-- A client owes on:
--   * its documents of a collectable kind (tip_doc.urm_incasare: the client
--     invoices), the rest to collect from their kept totals (o_incas_rest:
--     value - collected - foreseen + paid back - reduced + reducing);
--   * its delivery notes (urm_incasare_doc_com) that are operated and not
--     invoiced yet (an invoice made from a note carries the debt: the note
--     is never counted twice), for their whole value; a note counts once it
--     was issued to the client (printed: data_listare).
-- Cancelled documents owe nothing; a rest of 0 is not listed. Amounts in lei
-- at the document's rate, 2 decimals. The delay of a document is the days
-- past its due date (its date when it has none), 0 when not due yet.

create view view_doc_com_rest_curent as
select x.data_doc, x.tip_doc, x.nr_doc, x.partener, x.data_scadenta,
       greatest(current_date - coalesce(x.data_scadenta, x.data_doc), 0) as zile_intirziere,
       round(x.rest * x.curs, 2) as val_creditare_client_lei,
       x.val_mon, x.moneda, x.curs,
       round(x.val_mon * x.curs, 2) as val_mon_lei,
       round((x.val_mon_avans + x.val_mon_avans_tva) * x.curs, 2) as val_mon_avans_lei,
       x.val_mon_inc, x.val_mon_inc_previz, x.val_mon_dimin_negru, x.val_mon_dimin_rosu,
       x.urm_incasare, x.urm_incasare_doc_com, x.data_listare
  from (
    select d.data_doc, d.tip_doc, d.nr_doc, d.partener, d.data_scadenta, coalesce(nullif(d.curs, 0), 1) as curs,
           d.val_mon, d.moneda, d.val_mon_avans, d.val_mon_avans_tva, d.val_mon_inc, d.val_mon_inc_previz,
           d.val_mon_dimin_negru, d.val_mon_dimin_rosu, t.urm_incasare, false as urm_incasare_doc_com, d.data_listare,
           o_incas_rest(d.tip_doc_fel, d.val_mon, d.val_mon_tva, d.val_mon_inc, d.val_mon_inc_previz, d.val_mon_pl,
                        d.val_mon_dimin_negru, d.val_mon_dimin_rosu, true, false) as rest
      from doc d join tip_doc t on t.tip_doc = d.tip_doc
     where t.urm_incasare and d.data_anulare is null
    union all
    select d.data_doc, d.tip_doc, d.nr_doc, d.partener, d.data_scadenta, coalesce(nullif(d.curs, 0), 1),
           d.val_mon, d.moneda, d.val_mon_avans, d.val_mon_avans_tva, d.val_mon_inc, d.val_mon_inc_previz,
           d.val_mon_dimin_negru, d.val_mon_dimin_rosu, false, true, d.data_listare, d.val_mon
      from doc d
     where d.tip_doc = 'AVZ_C' and d.data_anulare is null and d.data_stoc is not null
       and not exists (select from doc_creare f join doc i on (i.data_doc, i.tip_doc, i.nr_doc)
                                                           = (f.data_doc, f.tip_doc, f.nr_doc)
                        where (f.data_doc_sursa, f.tip_doc_sursa, f.nr_doc_sursa) = (d.data_doc, d.tip_doc, d.nr_doc)
                          and f.tip_doc in ('FactCI', 'FactCE') and i.data_anulare is null)
  ) x
 where x.rest <> 0;

-- The credit figures for a document about to be issued (an order, a note, an
-- invoice): the client's open documents as the detail lists them (collectable
-- documents; delivery notes once listed), plus the document itself when it
-- is not one of them yet (an order: only what it still has to invoice),
-- against the client's limit; the days of the
-- oldest delay beyond those allowed. No limit: nothing over it.
create function o_gen_sold_creditare(pdata_doc date, ptip_doc text, pnr_doc text,
                                     out val_depasire numeric, out zile_depasire integer,
                                     out plimita_creditare_la_client numeric, out pnr_zile_intirz_admise integer)
language plpgsql stable as $$
declare
  d doc;
  vdeschis numeric;
  vzile integer;
begin
  select * into d from doc x where x.data_doc = pdata_doc and x.tip_doc = ptip_doc and x.nr_doc = pnr_doc;
  if not found then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s %s din %s nu exista.', ptip_doc, pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'));
  end if;
  select p.limita_creditare_la_client, p.nr_zile_intirz_admise into plimita_creditare_la_client, pnr_zile_intirz_admise
    from partener p where p.partener = d.partener;
  select coalesce(sum(v.val_creditare_client_lei), 0), coalesce(max(v.zile_intirziere), 0)
    into vdeschis, vzile
    from view_doc_com_rest_curent v
   where v.partener = d.partener
     and ((v.urm_incasare_doc_com and v.data_listare is not null) or (v.urm_incasare and not v.urm_incasare_doc_com));
  if d.data_anulare is null and d.tip_doc in ('Cmd_C', 'Contr_C') then
    -- an order or contract owes only what it still has to invoice: its lines'
    -- rest (what no note or invoice of it carries yet, with VAT, at its rate)
    -- and its notes that are neither invoiced nor counted above (not listed
    -- or not operated yet); what its invoices and counted notes carry is in
    -- the open documents already
    vdeschis := vdeschis
      + coalesce((select round(sum(o_doc_poz_val(r.cant_rest, p.pret) + o_doc_poz_val_tva(r.cant_rest, p.pret, p.proc_tva))
                               * coalesce(nullif(d.curs, 0), 1), 2)
                    from view_doc_baza_poz_rest r
                    join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (r.data_doc, r.tip_doc, r.nr_doc, r.scv)
                   where (r.data_doc, r.tip_doc, r.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc) and r.cant_rest > 0), 0)
      + coalesce((select sum(round(a.val_mon * coalesce(nullif(a.curs, 0), 1), 2)) from doc a
                   where a.tip_doc = 'AVZ_C' and a.data_anulare is null
                     and (a.data_doc_baza, a.tip_doc_baza, a.nr_doc_baza) = (d.data_doc, d.tip_doc, d.nr_doc)
                     and (a.data_listare is null or a.data_stoc is null)
                     and not exists (select from doc_creare f join doc i on (i.data_doc, i.tip_doc, i.nr_doc)
                                                                          = (f.data_doc, f.tip_doc, f.nr_doc)
                                      where (f.data_doc_sursa, f.tip_doc_sursa, f.nr_doc_sursa)
                                            = (a.data_doc, a.tip_doc, a.nr_doc)
                                        and f.tip_doc in ('FactCI', 'FactCE') and i.data_anulare is null)), 0);
  elsif d.data_anulare is null and not exists (
       select from view_doc_com_rest_curent v
        where (v.data_doc, v.tip_doc, v.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc)
          and ((v.urm_incasare_doc_com and v.data_listare is not null) or (v.urm_incasare and not v.urm_incasare_doc_com)))
  then
    vdeschis := vdeschis + round(d.val_mon * coalesce(nullif(d.curs, 0), 1), 2);
  end if;
  val_depasire := case when plimita_creditare_la_client is null then 0
                       else greatest(vdeschis - plimita_creditare_la_client, 0) end;
  zile_depasire := greatest(vzile - coalesce(pnr_zile_intirz_admise, 0), 0);
end $$;
