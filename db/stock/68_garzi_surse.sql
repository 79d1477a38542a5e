-- Guards between a stock document and the documents made from the same
-- goods, whichever road made them (generation or association):
--   * a receipt made from a note of ours (a transfer, a delivery note, a
--     voucher: a kind that leaves stock in full) is operated only with
--     exactly what the note's takes carry now, quantity and value; the note
--     may have been discharged again since the receipt was made (its
--     discharge cancelled while the receipt was not operated yet, a line
--     changed, other lots taken);
--   * a receipt made from a document of ours (such a note, or a reserving
--     document) is operated only without a line that comes from none of its
--     sources (typed or written on it before its first operation or after a
--     cancelled one), whatever road made it; a supplier's receipt keeps
--     lines of its own;
--   * every line of a receipt made from a document of ours (such a note, or
--     a reserving document: an order's or a needs document's reservation
--     receipt), generated or associated, is operated only at the value its
--     source took out of stock for it, whatever was written on the line
--     since it was made (a price or stock value edited while its operation
--     was cancelled);
--   * the handover note made together with a voucher from one delivery note
--     ("Emitere NP, BC") holds the voucher: its products are worth what the
--     voucher took, so the voucher's stock operation is not cancelled (nor a
--     line of it operated again) while the handover note is operated; and the
--     handover note is operated only while its products are worth what the
--     voucher's lines of them take now;
--   * a receipt made from a document of ours whose takes it brings in (a
--     note that leaves stock in full, or a reserving document: an order's
--     reservation receipt, the receipt of the transfer that frees it) keeps,
--     once operated, exactly what it brought in: its lines are neither added
--     nor deleted, nor changed in article, quantity or value, whoever writes
--     them (plain SQL, an editor), refused naming the source. Before its
--     operation it is edited freely, and the operation checks it against
--     the note (above). A receipt of a supplier's document is repriced as
--     long as nothing took from its lots (o_stoc_garda_pret_lot).
-- Refusals follow db/ERRORS.md (QR001).

-- What a note's lines took out and what the valid receipts made from it
-- bring in, line by line (only the lines where either is not 0):
--   cant_luata, val_luata      the takes of the line, each at its lot's value
--                              (the measure of the association,
--                              o_doc_poz_val_luata)
--   val_luata_lot              the same takes at o_stoc_lot_pret (the measure
--                              of the generation, o_gen_generare_nir)
--   cant_generata, val_generata  the lines of receipts generated from the note
--                              (base document) naming the line
--   cant_asociata, val_asociata  the lines of receipts associated with it,
--                              through their cost shares of the line
create function o_nir_sursa_trimite(pdata_doc date, ptip_doc text, pnr_doc text)
returns table (scv integer, articol varchar, cant_luata numeric, val_luata numeric, val_luata_lot numeric,
               cant_generata numeric, val_generata numeric, cant_asociata numeric, val_asociata numeric)
language plpgsql stable as $$
#variable_conflict use_column
begin
  return query
  select p.scv, p.articol, coalesce(t.cant, 0), coalesce(t.val, 0), coalesce(t.val_lot, 0),
         coalesce(g.cant, 0), coalesce(g.val, 0), coalesce(a.cant, 0), coalesce(a.val, 0)
    from doc_poz p
    left join lateral (select sum(x.cant) as cant,
                              sum(x.cant * coalesce(o_stoc_lot_pret(x.data_doc_i, x.tip_doc_i, x.nr_doc_i, x.scv_i), 0))
                                as val_lot,
                              o_doc_poz_val_luata(p.data_doc, p.tip_doc, p.nr_doc, p.scv) as val
                         from doc_poz_stoc x
                        where (x.data_doc_e, x.tip_doc_e, x.nr_doc_e, x.scv_e) = (p.data_doc, p.tip_doc, p.nr_doc, p.scv)) t
      on true
    left join lateral (select sum(q.cant) as cant, sum(coalesce(q.val_stoc, q.cant * coalesce(q.pret, 0))) as val
                         from doc_poz q
                         join doc h on (h.data_doc, h.tip_doc, h.nr_doc) = (q.data_doc, q.tip_doc, q.nr_doc)
                        where h.tip_doc = 'NIR' and h.data_anulare is null
                          and (h.data_doc_baza, h.tip_doc_baza, h.nr_doc_baza) = (p.data_doc, p.tip_doc, p.nr_doc)
                          and (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial, q.scv_initial)
                              = (p.data_doc, p.tip_doc, p.nr_doc, p.scv)) g
      on true
    left join lateral (select sum(q.cant) as cant, sum(n.valoare) as val
                         from nir_poz_doc_sursa_poz n
                         join doc_poz q on (q.data_doc, q.tip_doc, q.nr_doc, q.scv) = (n.data_doc, n.tip_doc, n.nr_doc, n.scv)
                         join doc h on (h.data_doc, h.tip_doc, h.nr_doc) = (n.data_doc, n.tip_doc, n.nr_doc)
                        where h.data_anulare is null
                          and (n.data_doc_sursa, n.tip_doc_sursa, n.nr_doc_sursa, n.scv_sursa)
                              = (p.data_doc, p.tip_doc, p.nr_doc, p.scv)) a
      on true
   where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
     and (coalesce(t.cant, 0) <> 0 or coalesce(g.cant, 0) <> 0 or coalesce(a.cant, 0) <> 0)
   order by p.scv;
end $$;

-- Locks the sources of ours of a receipt (kinds that leave stock in full, and
-- reserving documents), in key order, before the receipt's header is
-- locked: a discharge or its cancellation of such a source, a reservation
-- step or its cancellation (which hold it FOR UPDATE) run before or after
-- the receipt's operation, never in between.
create function o_nir_surse_blocheaza(pdata_doc date, ptip_doc text, pnr_doc text) returns void
language plpgsql as $$
begin
  if ptip_doc <> 'NIR' then
    return;
  end if;
  perform 1 from doc x
   where (x.data_doc, x.tip_doc, x.nr_doc) in (select k.data_doc_sursa, k.tip_doc_sursa, k.nr_doc_sursa from doc_creare k
                                                 where (k.data_doc, k.tip_doc, k.nr_doc) = (pdata_doc, ptip_doc, pnr_doc))
     and (exists (select from tip_doc t where t.tip_doc = x.tip_doc and t.stoc_iesire and t.da_nu_scadere_completa_stoc)
          or o_stoc_tip_rezervare(x.tip_doc))
   order by x.data_doc, x.tip_doc, x.nr_doc
     for share of x;
end $$;

-- The lines of a receipt that come from none of its sources: a line comes
-- from a source when it names a line of the receipt's base document, linked
-- as its source (generated: what o_nir_sursa_trimite counts as generated),
-- or has a goods share (nir_poz_doc_sursa_poz) of a line of a source linked
-- to the receipt (associated, or generated from one source; also a
-- supplier's goods beside a note of ours), that line being of the same
-- article (every road writes the source line's article; goods of another
-- article come from no source). A supplier's transport or a customs
-- declaration spreads costs over the lines and makes none.
create function o_nir_poz_fara_sursa(pdata_doc date, ptip_doc text, pnr_doc text)
returns table (scv integer, articol varchar)
language sql stable as $$
  select p.scv, p.articol
    from doc_poz p
    join doc h on (h.data_doc, h.tip_doc, h.nr_doc) = (p.data_doc, p.tip_doc, p.nr_doc)
   where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
     and not (p.scv_initial is not null
              and (p.data_doc_initial, p.tip_doc_initial, p.nr_doc_initial)
                  = (h.data_doc_baza, h.tip_doc_baza, h.nr_doc_baza)
              and exists (select from doc_creare k
                           where (k.data_doc, k.tip_doc, k.nr_doc) = (h.data_doc, h.tip_doc, h.nr_doc)
                             and (k.data_doc_sursa, k.tip_doc_sursa, k.nr_doc_sursa)
                                 = (p.data_doc_initial, p.tip_doc_initial, p.nr_doc_initial))
              and exists (select from doc_poz s
                           where (s.data_doc, s.tip_doc, s.nr_doc, s.scv)
                                 = (p.data_doc_initial, p.tip_doc_initial, p.nr_doc_initial, p.scv_initial)
                             and s.articol = p.articol))
     and not exists (select from nir_poz_doc_sursa_poz n
                       join doc_creare k on (k.data_doc, k.tip_doc, k.nr_doc) = (n.data_doc, n.tip_doc, n.nr_doc)
                                        and (k.data_doc_sursa, k.tip_doc_sursa, k.nr_doc_sursa)
                                            = (n.data_doc_sursa, n.tip_doc_sursa, n.nr_doc_sursa)
                       join doc_poz s on (s.data_doc, s.tip_doc, s.nr_doc, s.scv)
                                         = (n.data_doc_sursa, n.tip_doc_sursa, n.nr_doc_sursa, n.scv_sursa)
                                     and s.articol = p.articol
                      where (n.data_doc, n.tip_doc, n.nr_doc, n.scv) = (p.data_doc, p.tip_doc, p.nr_doc, p.scv))
   order by p.scv
$$;

-- The refusal of a receipt made from a document of ours (o_nir_sursa_proprie:
-- a note that leaves stock in full, a reserving document) about to be
-- operated with a line that comes from none of its sources
-- (o_nir_poz_fara_sursa): goods no document of ours took, typed or written
-- on it before its first operation or after a cancelled one. Named as the
-- guard of an operated receipt names its source (o_nir_sursa_proprie_refuz).
-- A supplier's receipt, with or without lines of its own, passes.
create function o_nir_poz_fara_sursa_verif(pdata_doc date, ptip_doc text, pnr_doc text) returns void
language plpgsql stable as $$
declare
  v text;
  r record;
begin
  if ptip_doc <> 'NIR' then
    return;
  end if;
  v := o_nir_sursa_proprie(pdata_doc, ptip_doc, pnr_doc);
  if v is null then
    return;
  end if;
  select f.scv, f.articol into r from o_nir_poz_fara_sursa(pdata_doc, ptip_doc, pnr_doc) f order by f.scv limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('NIR-ul nr %s din %s provine din %s si aduce exact ce a scos acesta din stoc: pozitia %s (%s) '
                       'nu provine din niciun document sursa al lui, stergeti-o', pnr_doc,
                       to_char(pdata_doc, 'DD.MM.YYYY'), v, r.scv, r.articol),
      detail = format('NIR %s din %s; pozitia %s', pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'), r.scv);
  end if;
end $$;

-- The refusal of a receipt about to be operated whose note (a source of a
-- kind that leaves stock in full, by generation or association) no longer
-- sends what the receipts made from it bring in: a line whose takes differ
-- from those receipts' lines in quantity, or in value by a ban or more.
-- Nothing when every such source agrees.
create function o_nir_sursa_trimite_verif(pdata_doc date, ptip_doc text, pnr_doc text) returns void
language plpgsql stable as $$
declare
  r record;
begin
  if ptip_doc <> 'NIR' then
    return;
  end if;
  for r in
    select x.data_doc, x.tip_doc, x.nr_doc, s.scv, s.articol, s.cant_luata,
           s.cant_generata + s.cant_asociata as cant_adusa,
           s.val_generata + s.val_asociata as val_adusa,
           case when s.cant_asociata <> 0 and s.cant_generata = 0 then s.val_luata else s.val_luata_lot end
             as val_trimisa
      from doc_creare k
      join doc x on (x.data_doc, x.tip_doc, x.nr_doc) = (k.data_doc_sursa, k.tip_doc_sursa, k.nr_doc_sursa)
      join tip_doc t on t.tip_doc = x.tip_doc
     cross join lateral o_nir_sursa_trimite(x.data_doc, x.tip_doc, x.nr_doc) s
     where (k.data_doc, k.tip_doc, k.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
       and t.stoc_iesire and t.da_nu_scadere_completa_stoc
     order by x.data_doc, x.tip_doc, x.nr_doc, s.scv
  loop
    if r.cant_luata <> r.cant_adusa or abs(r.val_trimisa - r.val_adusa) >= 0.01 then
      raise exception using errcode = 'QR001',
        message = format('NIR generat incorect! Documentul %s %s din %s din care provine scoate acum din stoc la '
                         'pozitia %s (%s) %s (valoare %s), NIR-ul aduce %s (valoare %s): stergeti pozitiile NIR-ului '
                         'si reluati generarea !', r.tip_doc, r.nr_doc, to_char(r.data_doc, 'DD.MM.YYYY'), r.scv,
                         r.articol, trim_scale(r.cant_luata), round(r.val_trimisa, 2), trim_scale(r.cant_adusa),
                         round(r.val_adusa, 2)),
        detail = format('NIR %s din %s', pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'));
    end if;
  end loop;
  -- and each of its lines at what its source took for it (a line repriced
  -- since it was made: o_nir_poz_sursa_valoare_verif)
  perform o_nir_poz_sursa_valoare_verif(pdata_doc, ptip_doc, pnr_doc);
  -- and no line that comes from none of its sources (o_nir_poz_fara_sursa_verif)
  perform o_nir_poz_fara_sursa_verif(pdata_doc, ptip_doc, pnr_doc);
end $$;

-- What each line of a receipt made from documents of ours (the kinds of
-- o_nir_sursa_proprie: a note that leaves stock in full, a reserving
-- document) brings in, beside what those documents took out of stock for
-- it, in lei; only the lines made from such a source (they name a line of
-- it, the receipt's base document: generated; or they have a goods share of
-- a line of it: associated).
--   val_poz    the line's value, coalesce(val_stoc, cant x pret), less the
--              costs the receipt's other sources spread over it (a
--              supplier's transport, nir_poz_alte_chelt, of a source
--              associated with the receipt; customs taxes, nir_poz_imp_taxa,
--              of an associated declaration)
--   val_luata  for each source line it comes from, what that line took
--              (o_nir_sursa_trimite, at the measure of the road that made
--              the receipt) less what the other valid receipts made from it
--              bring; with one receipt per source line, exactly its takes
create function o_nir_poz_sursa_valoare(pdata_doc date, ptip_doc text, pnr_doc text)
returns table (scv integer, articol varchar, sursa text, val_poz numeric, val_luata numeric)
language plpgsql stable as $$
#variable_conflict use_column
begin
  if ptip_doc <> 'NIR' then
    return;
  end if;
  return query
  with surse as (
    select x.data_doc, x.tip_doc, x.nr_doc,
           format('%s nr %s din %s', x.tip_doc, x.nr_doc, to_char(x.data_doc, 'DD.MM.YYYY')) as denumire
      from doc_creare k
      join doc x on (x.data_doc, x.tip_doc, x.nr_doc) = (k.data_doc_sursa, k.tip_doc_sursa, k.nr_doc_sursa)
      join tip_doc t on t.tip_doc = x.tip_doc
     where (k.data_doc, k.tip_doc, k.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
       and ((t.stoc_iesire and t.da_nu_scadere_completa_stoc) or o_stoc_tip_rezervare(x.tip_doc))
  ), trimis as (
    select s.data_doc, s.tip_doc, s.nr_doc, s.denumire, m.scv,
           case when m.cant_asociata <> 0 and m.cant_generata = 0 then m.val_luata else m.val_luata_lot end
             - m.val_generata - m.val_asociata as rest
      from surse s
     cross join lateral o_nir_sursa_trimite(s.data_doc, s.tip_doc, s.nr_doc) m
  ), adus as (
    -- generated: the line names the source line, the receipt's base is the source
    select q.scv, t.denumire, t.rest + coalesce(q.val_stoc, q.cant * coalesce(q.pret, 0)) as luata
      from doc h
      join doc_poz q on (q.data_doc, q.tip_doc, q.nr_doc) = (h.data_doc, h.tip_doc, h.nr_doc)
      join trimis t on (t.data_doc, t.tip_doc, t.nr_doc, t.scv)
                       = (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial, q.scv_initial)
                   and (t.data_doc, t.tip_doc, t.nr_doc) = (h.data_doc_baza, h.tip_doc_baza, h.nr_doc_baza)
     where (h.data_doc, h.tip_doc, h.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
    union all
    -- associated: the line's goods share of the source line
    select n.scv, t.denumire, t.rest + n.valoare
      from nir_poz_doc_sursa_poz n
      join trimis t on (t.data_doc, t.tip_doc, t.nr_doc, t.scv)
                       = (n.data_doc_sursa, n.tip_doc_sursa, n.nr_doc_sursa, n.scv_sursa)
     where (n.data_doc, n.tip_doc, n.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
  ), linii as (
    select a.scv, min(a.denumire) as sursa, sum(a.luata) as luata from adus a group by a.scv
  )
  select p.scv, p.articol, l.sursa,
         coalesce(p.val_stoc, p.cant * coalesce(p.pret, 0))
           - coalesce((select sum(c.valoare) from nir_poz_alte_chelt c
                        where (c.data_doc, c.tip_doc, c.nr_doc, c.scv) = (p.data_doc, p.tip_doc, p.nr_doc, p.scv)
                          and exists (select from doc_creare k
                                       where (k.data_doc, k.tip_doc, k.nr_doc) = (c.data_doc, c.tip_doc, c.nr_doc)
                                         and (k.data_doc_sursa, k.tip_doc_sursa, k.nr_doc_sursa)
                                             = (c.data_doc_sursa, c.tip_doc_sursa, c.nr_doc_sursa))), 0)
           - coalesce((select sum(i.valoare) from nir_poz_imp_taxa i
                        where (i.data_doc, i.tip_doc, i.nr_doc, i.scv) = (p.data_doc, p.tip_doc, p.nr_doc, p.scv)
                          and exists (select from doc_creare k
                                       where (k.data_doc, k.tip_doc, k.nr_doc) = (i.data_doc, i.tip_doc, i.nr_doc)
                                         and k.tip_doc_sursa = 'DVI')), 0),
         l.luata
    from linii l
    join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (pdata_doc, ptip_doc, pnr_doc, l.scv)
   order by p.scv;
end $$;

-- The refusal of a receipt about to be operated with a line made from a
-- document of ours whose value is not what that document took out of stock
-- for it (o_nir_poz_sursa_valoare; a ban or more): a line repriced or
-- revalued since it was made, while the receipt was not operated (its
-- operation cancelled). Named as the value's guard of an operated receipt
-- names it (o_nir_sursa_proprie_refuz). Nothing when every line agrees.
create function o_nir_poz_sursa_valoare_verif(pdata_doc date, ptip_doc text, pnr_doc text) returns void
language plpgsql stable as $$
declare
  r record;
begin
  if ptip_doc <> 'NIR' then
    return;
  end if;
  select v.scv, v.articol, v.sursa, v.val_poz, v.val_luata into r
    from o_nir_poz_sursa_valoare(pdata_doc, ptip_doc, pnr_doc) v
   where abs(v.val_poz - v.val_luata) >= 0.01
   order by v.scv limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('NIR-ul nr %s din %s provine din %s si aduce exact ce a scos acesta din stoc: pozitia %s (%s) '
                       'aduce %s, acesta a scos pentru ea %s', pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'), r.sursa,
                       r.scv, r.articol, round(r.val_poz, 2), round(r.val_luata, 2)),
      detail = format('NIR %s din %s; pozitia %s', pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'), r.scv);
  end if;
end $$;

-- The operated handover note that holds a document through the generation
-- road of o_doc_detinatori (the note made together with a voucher from one
-- delivery note), named for a refusal; null when none.
create function o_doc_predare_detinator(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer default null)
returns text
language plpgsql stable as $$
declare
  v text;
begin
  if ptip_doc <> 'BC' then
    return null;
  end if;
  select h.denumire into v
    from o_doc_detinatori(pdata_doc, ptip_doc, pnr_doc, pscv) h
   where h.tip_doc = 'NP' and h.rol = 'generare' and h.operat
   order by h.data_doc, h.nr_doc limit 1;
  return v;
end $$;

-- The refusal of cancelling (or operating again) the stock operation of a
-- voucher whose materials became the products of an operated handover note.
create function o_doc_predare_refuz(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer default null)
returns void
language plpgsql stable as $$
declare
  v text;
begin
  v := o_doc_predare_detinator(pdata_doc, ptip_doc, pnr_doc, pscv);
  if v is not null then
    raise exception using errcode = 'QR001',
      message = format('Operatiune refuzata! Produsele facute din materialele bonului au fost predate prin %s: '
                       'anulati intai operarea in stoc a acesteia', v),
      detail = format('%s %s din %s', ptip_doc, pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'));
  end if;
end $$;

-- The refusal of a handover note about to be operated, made together with a
-- voucher from one source ("Emitere NP, BC"), whose product line is no
-- longer worth what the voucher's lines of that product take now (the
-- voucher's operation cancelled, or done again from other lots): the
-- products would enter at a value their materials did not leave with.
create function o_np_bon_trimite_verif(pdata_doc date, ptip_doc text, pnr_doc text) returns void
language plpgsql stable as $$
declare
  r record;
begin
  if ptip_doc <> 'NP' then
    return;
  end if;
  select b.data_doc, b.tip_doc, b.nr_doc, p.scv, p.articol,
         coalesce(p.val_stoc, p.cant * coalesce(p.pret, 0)) as val_np,
         coalesce((select sum(k.cant * coalesce(o_stoc_lot_pret(k.data_doc_i, k.tip_doc_i, k.nr_doc_i, k.scv_i), 0))
                     from doc_poz q
                     join doc_poz_stoc k on (k.data_doc_e, k.tip_doc_e, k.nr_doc_e, k.scv_e) = (q.data_doc, q.tip_doc, q.nr_doc, q.scv)
                    where (q.data_doc, q.tip_doc, q.nr_doc) = (b.data_doc, b.tip_doc, b.nr_doc)
                      and q.detaliu_articol = left(p.articol, 100)), 0) as val_bc
    into r
    from doc n
    join doc b on (b.data_doc_baza, b.tip_doc_baza, b.nr_doc_baza) = (n.data_doc_baza, n.tip_doc_baza, n.nr_doc_baza)
              and b.tip_doc = 'BC' and b.data_anulare is null
    join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc) = (n.data_doc, n.tip_doc, n.nr_doc)
   where (n.data_doc, n.tip_doc, n.nr_doc) = (pdata_doc, ptip_doc, pnr_doc) and n.nr_doc_baza is not null
     and exists (select from doc_poz q where (q.data_doc, q.tip_doc, q.nr_doc) = (b.data_doc, b.tip_doc, b.nr_doc)
                                         and q.detaliu_articol = left(p.articol, 100))
     and abs(coalesce(p.val_stoc, p.cant * coalesce(p.pret, 0))
             - coalesce((select sum(k.cant * coalesce(o_stoc_lot_pret(k.data_doc_i, k.tip_doc_i, k.nr_doc_i, k.scv_i), 0))
                           from doc_poz q
                           join doc_poz_stoc k on (k.data_doc_e, k.tip_doc_e, k.nr_doc_e, k.scv_e)
                                                  = (q.data_doc, q.tip_doc, q.nr_doc, q.scv)
                          where (q.data_doc, q.tip_doc, q.nr_doc) = (b.data_doc, b.tip_doc, b.nr_doc)
                            and q.detaliu_articol = left(p.articol, 100)), 0)) >= 0.01
   order by p.scv limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Produsul %s (pozitia %s) valoreaza %s, iar materialele lui ies acum din stoc prin %s %s din %s '
                       'cu %s: nota de predare nu se opereaza in stoc', r.articol, r.scv, round(r.val_np, 2),
                       r.tip_doc, r.nr_doc, to_char(r.data_doc, 'DD.MM.YYYY'), round(r.val_bc, 2)),
      detail = format('NP %s din %s', pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'));
  end if;
end $$;

-- A valid receipt's line that names a line of its note of ours (a source
-- linked by doc_creare, of a kind that leaves stock in full) keeps naming
-- it: stripped of it, the line (and then the link and the base document)
-- would make the receipt a plain one, operated whatever the note sends. To
-- undo the generation its lines are deleted ("Anulare generare NIR").
create function o_nir_poz_sursa_garda() returns trigger
language plpgsql as $$
begin
  if exists (select from doc d where (d.data_doc, d.tip_doc, d.nr_doc) = (old.data_doc, old.tip_doc, old.nr_doc)
                                 and d.data_anulare is null)
     and exists (select from doc_creare k
                   join doc x on (x.data_doc, x.tip_doc, x.nr_doc) = (k.data_doc_sursa, k.tip_doc_sursa, k.nr_doc_sursa)
                   join tip_doc t on t.tip_doc = x.tip_doc
                  where (k.data_doc, k.tip_doc, k.nr_doc) = (old.data_doc, old.tip_doc, old.nr_doc)
                    and (k.data_doc_sursa, k.tip_doc_sursa, k.nr_doc_sursa)
                        = (old.data_doc_initial, old.tip_doc_initial, old.nr_doc_initial)
                    and t.stoc_iesire and t.da_nu_scadere_completa_stoc) then
    raise exception using errcode = 'QR001',
      message = format('Pozitia %s (%s) a documentului %s nr %s din %s provine din %s %s din %s: legatura ei cu sursa '
                       'nu se modifica, stergeti pozitia', old.scv, old.articol, old.tip_doc, old.nr_doc,
                       to_char(old.data_doc, 'DD.MM.YYYY'), old.tip_doc_initial, old.nr_doc_initial,
                       to_char(old.data_doc_initial, 'DD.MM.YYYY'));
  end if;
  return new;
end $$;

create trigger doc_poz_nir_sursa_garda before update of data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial
  on doc_poz
  for each row
  when (old.tip_doc = 'NIR' and old.nr_doc_initial is not null
        and (old.data_doc_initial, old.tip_doc_initial, old.nr_doc_initial, old.scv_initial)
            is distinct from (new.data_doc_initial, new.tip_doc_initial, new.nr_doc_initial, new.scv_initial))
  execute function o_nir_poz_sursa_garda();

-- The document of ours a receipt was made from, named for a refusal
-- ('BT nr 12 din 05.11.2026'): a source linked by doc_creare of a kind that
-- leaves stock in full or that reserves (o_stoc_tip_rezervare), the first
-- in key order; with pscv, only the source line pscv of the receipt came
-- from (it names a line of it, or its cost shares do). Null when none: a
-- supplier's receipt, or a line of its own.
create function o_nir_sursa_proprie(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer default null)
returns text
language plpgsql stable as $$
declare
  v text;
begin
  if ptip_doc <> 'NIR' then
    return null;
  end if;
  select format('%s nr %s din %s', x.tip_doc, x.nr_doc, to_char(x.data_doc, 'DD.MM.YYYY')) into v
    from doc_creare k
    join doc x on (x.data_doc, x.tip_doc, x.nr_doc) = (k.data_doc_sursa, k.tip_doc_sursa, k.nr_doc_sursa)
    join tip_doc t on t.tip_doc = x.tip_doc
   where (k.data_doc, k.tip_doc, k.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
     and ((t.stoc_iesire and t.da_nu_scadere_completa_stoc) or o_stoc_tip_rezervare(x.tip_doc))
     and (pscv is null
          or exists (select from doc_poz q
                      where (q.data_doc, q.tip_doc, q.nr_doc, q.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv)
                        and (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial) = (x.data_doc, x.tip_doc, x.nr_doc))
          or exists (select from nir_poz_doc_sursa_poz n
                      where (n.data_doc, n.tip_doc, n.nr_doc, n.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv)
                        and (n.data_doc_sursa, n.tip_doc_sursa, n.nr_doc_sursa) = (x.data_doc, x.tip_doc, x.nr_doc)))
   order by x.data_doc, x.tip_doc, x.nr_doc
   limit 1;
  return v;
end $$;

-- The refusal of a change to the lines of an operated receipt made from a
-- document of ours (see above); nothing for any other document. The stock
-- guard calls it before its own refusal of an operated document's lines
-- (o_stoc_garda_refuz_poz), the value's guard below for a line's value.
create function o_nir_sursa_proprie_refuz(d doc, pscv integer default null) returns void
language plpgsql stable as $$
declare
  v text;
begin
  if d.tip_doc <> 'NIR' or d.data_stoc is null or d.data_anulare is not null then
    return;
  end if;
  v := o_nir_sursa_proprie(d.data_doc, d.tip_doc, d.nr_doc, pscv);
  if v is not null then
    raise exception using errcode = 'QR001',
      message = format('NIR-ul nr %s din %s provine din %s si aduce exact ce a scos acesta din stoc: pozitiile lui '
                       'nu se adauga, nu se sterg, iar articolul, cantitatea si valoarea lor nu se modifica',
                       d.nr_doc, to_char(d.data_doc, 'DD.MM.YYYY'), v),
      detail = concat_ws('; ', format('NIR %s din %s', d.nr_doc, to_char(d.data_doc, 'DD.MM.YYYY')),
                         'pozitia ' || pscv);
  end if;
end $$;

-- The value of an operated receipt's line made from a document of ours
-- (its price, its stock value, its quantity: coalesce(val_stoc, cant x
-- pret), what its lot is worth, o_stoc_lot_pret) stays what the source's
-- takes carry, whoever writes it, a stock function included: refused naming
-- the source. Checked after the row is written (the line's own triggers
-- have settled its stock value: doc_poz_val_stoc). A receipt not operated
-- passes at once (the stock guard's statement check then holds its header
-- as for any line: a session operating it meanwhile refuses the change, one
-- that starts operating it afterwards waits for this transaction); an
-- operated one is read again under the stock guard's lock of its header
-- (o_stoc_garda_antet). Lines of other receipts pass.
create function o_nir_valoare_sursa_garda() returns trigger
language plpgsql as $$
declare
  d doc;
begin
  if not exists (select from doc x
                  where (x.data_doc, x.tip_doc, x.nr_doc) = (new.data_doc, new.tip_doc, new.nr_doc)
                    and x.data_stoc is not null) then
    return null;
  end if;
  d := o_stoc_garda_antet(new.data_doc, new.tip_doc, new.nr_doc);
  if d.data_doc is null then
    return null;
  end if;
  perform o_nir_sursa_proprie_refuz(d, new.scv);
  return null;
end $$;

create trigger doc_poz_nir_valoare_sursa_garda after update of cant, pret, val_stoc on doc_poz
  for each row
  when (old.tip_doc = 'NIR'
        and (old.data_doc, old.tip_doc, old.nr_doc, old.scv) = (new.data_doc, new.tip_doc, new.nr_doc, new.scv)
        and coalesce(old.val_stoc, old.cant * coalesce(old.pret, 0))
            is distinct from coalesce(new.val_stoc, new.cant * coalesce(new.pret, 0)))
  execute function o_nir_valoare_sursa_garda();
