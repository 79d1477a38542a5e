-- The holders of a document: the valid (not cancelled) documents that hold
-- what a document, or one of its lines, fed them. A guard that keeps a
-- document from being cancelled, reversed, returned, received again,
-- deleted or edited while another one holds its goods or work asks this
-- function and names what it answers ("... NIR nr 12 din 05.03.2026 ...").
--
-- How a holder holds (rol), one row per holder, the first that applies:
--   'retur'     a line of the holder with a negative quantity names a line
--               of the source (a red copy, a return by lots)
--   'generare'  made from the document by a generation: the holder's base
--               document is the source (receipts, transfers, vouchers,
--               handover notes, invoices issued from it); for a voucher,
--               also the handover note made with it from the same source
--   'asociere'  the source was associated with the holder (doc_creare
--               without being its base document), or the holder's cost
--               shares name the source or its lines (a receipt by
--               "Asociere documente")
--   'pozitie'   a line of the holder names a line of the source (an invoice
--               made from delivery notes)
--   'consum'    the holder took from the source's lots
-- A production launch is asked as p_tip_doc 'Lansare', p_data_doc its day and
-- p_nr_doc its time (HH24:MI:SS), its collective vouchers included; a repair sheet's line also holds through
-- the sheet's voucher and receipt when it has materials.
-- With p_scv only the links that name that line count (lines naming it,
-- cost shares of it, takes from it); the header links (base document,
-- doc_creare) name no line.
-- operat: the holder's stock operation is in force (stamped, or holding
-- takes); magazie: the holder's warehouse; denumire: the holder as a refusal
-- names it.
-- (plpgsql: the tables it reads are created by the areas loaded after this
-- file; their names are resolved at the first call)
-- Planned once per session (plan_cache_mode): each road reads its keys
-- through an index whatever the arguments, and the roads the arguments rule
-- out are skipped when it runs; planned for each call instead, as the
-- statistics of a grown database chose, its dozen roads cost ten times their
-- reading, and each line of a repair sheet written paid it.
create function o_doc_detinatori(p_data_doc date, p_tip_doc varchar, p_nr_doc varchar, p_scv integer default null)
returns table (data_doc date, tip_doc varchar, nr_doc varchar, rol text, operat boolean, magazie varchar,
               denumire text)
language plpgsql stable set jit = off set plan_cache_mode = force_generic_plan as $$
#variable_conflict use_column
begin
  return query
  with legaturi (data_doc, tip_doc, nr_doc, ordine, rol) as (
    -- generation: the holder's base document
    select h.data_doc, h.tip_doc, h.nr_doc, 1, 'generare'
      from doc h
     where p_scv is null
       and (h.data_doc_baza, h.tip_doc_baza, h.nr_doc_baza) = (p_data_doc, p_tip_doc, p_nr_doc)
       and h.nr_doc_baza is not null
    union all
    -- association: a creation link that is not the base document
    select c.data_doc, c.tip_doc, c.nr_doc, 2, 'asociere'
      from doc_creare c
     where p_scv is null
       and (c.data_doc_sursa, c.tip_doc_sursa, c.nr_doc_sursa) = (p_data_doc, p_tip_doc, p_nr_doc)
    union all
    -- a receipt's cost shares of the source's lines
    select n.data_doc, n.tip_doc, n.nr_doc, 2, 'asociere'
      from nir_poz_doc_sursa_poz n
     where (n.data_doc_sursa, n.tip_doc_sursa, n.nr_doc_sursa) = (p_data_doc, p_tip_doc, p_nr_doc)
       and (p_scv is null or n.scv_sursa = p_scv)
    union all
    -- a receipt's shares of the source's other costs
    select n.data_doc, n.tip_doc, n.nr_doc, 2, 'asociere'
      from nir_poz_alte_chelt n
     where p_scv is null
       and (n.data_doc_sursa, n.tip_doc_sursa, n.nr_doc_sursa) = (p_data_doc, p_tip_doc, p_nr_doc)
    union all
    -- lines naming the source's lines
    select q.data_doc, q.tip_doc, q.nr_doc, case when q.cant < 0 then 0 else 4 end,
           case when q.cant < 0 then 'retur' else 'pozitie' end
      from doc_poz q
     where (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial) = (p_data_doc, p_tip_doc, p_nr_doc)
       and q.nr_doc_initial is not null
       and (p_scv is null or q.scv_initial = p_scv)
    union all
    -- a production launch (p_tip_doc 'Lansare', p_data_doc its day, p_nr_doc
    -- its time HH24:MI:SS): its vouchers and handover notes carry the launch
    -- time in data_expediere; they hold every line of it
    select h.data_doc, h.tip_doc, h.nr_doc, 1, 'generare'
      from doc h
     where p_tip_doc = 'Lansare' and h.tip_doc in ('BC', 'NP')
       and h.data_expediere >= p_data_doc and h.data_expediere < p_data_doc + 1
       and to_char(h.data_expediere, 'HH24:MI:SS') = p_nr_doc
    union all
    -- a launch's collective vouchers (of its target date) are linked to it
    select k.data_doc, k.tip_doc, k.nr_doc, 1, 'generare'
      from lans_doc k
     where p_tip_doc = 'Lansare'
       and k.data_lansare >= p_data_doc and k.data_lansare < p_data_doc + 1
       and to_char(k.data_lansare, 'HH24:MI:SS') = p_nr_doc
    union all
    -- a document issued from one line of the source (doc.scv: a repair
    -- line's invoice, a disassembly's receipt)
    select h.data_doc, h.tip_doc, h.nr_doc, 1, 'generare'
      from doc h
     where p_scv is not null
       and (h.data_doc_baza, h.tip_doc_baza, h.nr_doc_baza, h.scv) = (p_data_doc, p_tip_doc, p_nr_doc, p_scv)
    union all
    -- a repair line's materials are on its sheet's voucher and receipt
    select c.data_doc, c.tip_doc, c.nr_doc, 1, 'generare'
      from doc_creare c
      join doc h on (h.data_doc, h.tip_doc, h.nr_doc) = (c.data_doc, c.tip_doc, c.nr_doc)
     where p_scv is not null and p_tip_doc = 'RepServ'
       and (c.data_doc_sursa, c.tip_doc_sursa, c.nr_doc_sursa) = (p_data_doc, p_tip_doc, p_nr_doc)
       and c.tip_doc in ('BC', 'NIR') and h.scv is null
       and exists (select from doc_poz_component m join articol a on a.articol = m.articol
                    where (m.data_doc, m.tip_doc, m.nr_doc, m.scv) = (p_data_doc, p_tip_doc, p_nr_doc, p_scv)
                      and not a.da_nu_operatie)
    union all
    -- a voucher's handover note: the handover note made together with the
    -- voucher from one source ("Emitere NP, BC": both have it as base
    -- document); its products are worth what the voucher took, so it holds
    -- every line of the voucher
    select h.data_doc, h.tip_doc, h.nr_doc, 1, 'generare'
      from doc b
      join doc h on (h.data_doc_baza, h.tip_doc_baza, h.nr_doc_baza) = (b.data_doc_baza, b.tip_doc_baza, b.nr_doc_baza)
     where p_tip_doc = 'BC' and (b.data_doc, b.tip_doc, b.nr_doc) = (p_data_doc, p_tip_doc, p_nr_doc)
       and b.nr_doc_baza is not null and h.tip_doc = 'NP'
    union all
    -- takes from the source's lots
    select s.data_doc_e, s.tip_doc_e, s.nr_doc_e, 5, 'consum'
      from doc_poz_stoc s
     where (s.data_doc_i, s.tip_doc_i, s.nr_doc_i) = (p_data_doc, p_tip_doc, p_nr_doc)
       and (p_scv is null or s.scv_i = p_scv)
  ), rang as (
    select distinct on (l.data_doc, l.tip_doc, l.nr_doc) l.data_doc, l.tip_doc, l.nr_doc, l.ordine, l.rol
      from legaturi l
     where (l.data_doc, l.tip_doc, l.nr_doc) <> (p_data_doc, p_tip_doc, p_nr_doc)
     order by l.data_doc, l.tip_doc, l.nr_doc, l.ordine
  )
  -- with p_scv, a holder also linked by its header is named by that road
  select h.data_doc, h.tip_doc, h.nr_doc,
         case when r.ordine > 3 and p_scv is not null
                   and (h.data_doc_baza, h.tip_doc_baza, h.nr_doc_baza) = (p_data_doc, p_tip_doc, p_nr_doc)
                then 'generare'
              when r.ordine > 3 and p_scv is not null
                   and exists (select from doc_creare c
                                where (c.data_doc, c.tip_doc, c.nr_doc) = (h.data_doc, h.tip_doc, h.nr_doc)
                                  and (c.data_doc_sursa, c.tip_doc_sursa, c.nr_doc_sursa)
                                      = (p_data_doc, p_tip_doc, p_nr_doc))
                then 'asociere'
              else r.rol end,
         h.data_stoc is not null
           or exists (select from doc_poz_stoc s
                       where (s.data_doc_e, s.tip_doc_e, s.nr_doc_e) = (h.data_doc, h.tip_doc, h.nr_doc)),
         h.magazie_sursa,
         format('%s nr %s din %s', h.tip_doc, h.nr_doc, to_char(h.data_doc, 'DD.MM.YYYY'))
    from rang r
    join doc h on (h.data_doc, h.tip_doc, h.nr_doc) = (r.data_doc, r.tip_doc, r.nr_doc)
   where h.data_anulare is null
   order by h.data_doc, h.tip_doc, h.nr_doc;
end $$;

-- The holders of a document named in one text for a refusal's detail
-- ("detinut de NIR nr 12 din 05.03.2026, ..."); null when none holds it.
create function o_doc_detinatori_text(p_data_doc date, p_tip_doc varchar, p_nr_doc varchar) returns text
language sql stable as $$
  select 'detinut de ' || string_agg(h.denumire, ', ' order by h.data_doc, h.tip_doc, h.nr_doc)
    from o_doc_detinatori(p_data_doc, p_tip_doc, p_nr_doc) h
$$;

-- The refusal of a document whose goods an operated receipt made from it
-- (generated or associated) holds in its destination: cancelling its stock
-- operation, reversing it by a red copy or returning it by lots would bring
-- them back here while the receipt still holds them. Nothing when no such
-- receipt exists.
create function o_doc_receptie_refuz(p_data_doc date, p_tip_doc varchar, p_nr_doc varchar) returns void
language plpgsql stable as $$
declare
  r record;
begin
  select h.nr_doc, h.data_doc, h.magazie into r
    from o_doc_detinatori(p_data_doc, p_tip_doc, p_nr_doc) h
   where h.tip_doc = 'NIR' and h.rol in ('generare', 'asociere') and h.operat
   order by h.data_doc, h.nr_doc limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Operatiune refuzata! Marfa a fost receptionata in magazia %s prin NIR %s din %s: anulati '
                       'intai operarea in stoc a acestuia', r.magazie, r.nr_doc, to_char(r.data_doc, 'DD.MM.YYYY')),
      detail = format('%s %s din %s', p_tip_doc, p_nr_doc, to_char(p_data_doc, 'DD.MM.YYYY'));
  end if;
end $$;
