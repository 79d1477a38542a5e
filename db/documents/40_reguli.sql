-- Rules the database keeps on documents besides totals and numbers.

-- Header writes (trigger doc_stampila, before insert or update):
--  * ultima_modif_emitent / ultima_modif_data: the session's operator
--    (qir.emitent) and the moment, on every insert and on every update a
--    client issues (not on the totals' own updates);
--  * the totals kept by the database are never taken from the client: a new
--    header starts at 0 (the lines and links add to it) and a client's update
--    keeps the stored totals. Kinds whose totals are not kept from lines
--    (tip_doc.val_din_pozitii false) take val_mon, val_mon_marfa, val_mon_tva,
--    the excise and advance totals from the client.
--    The database's own triggers (pg_trigger_depth() > 1) write them.
create function o_doc_stampila() returns trigger
language plpgsql as $$
declare
  vdin_pozitii boolean;
begin
  if pg_trigger_depth() > 1 and tg_op = 'UPDATE' then
    return new;
  end if;
  new.ultima_modif_emitent := qir_emitent();
  new.ultima_modif_data := localtimestamp(0);
  select t.val_din_pozitii into vdin_pozitii from tip_doc t where t.tip_doc = new.tip_doc;
  if tg_op = 'INSERT' then
    if coalesce(vdin_pozitii, true) then
      new.val_mon := 0; new.val_mon_marfa := 0; new.val_mon_tva := 0;
      new.val_mon_avans := 0; new.val_mon_avans_tva := 0; new.val_mon_acciza := 0;
    end if;
    new.val_mon_inc := 0; new.val_mon_pl := 0; new.val_mon_inc_previz := 0; new.val_mon_pl_previz := 0;
    new.val_mon_inc_gar := 0; new.val_mon_pl_gar := 0;
    new.val_mon_dimin_negru := 0; new.val_mon_dimin_rosu := 0;
  else
    if coalesce(vdin_pozitii, true) then
      new.val_mon := old.val_mon; new.val_mon_marfa := old.val_mon_marfa; new.val_mon_tva := old.val_mon_tva;
      new.val_mon_avans := old.val_mon_avans; new.val_mon_avans_tva := old.val_mon_avans_tva;
      new.val_mon_acciza := old.val_mon_acciza;
    end if;
    new.val_mon_inc := old.val_mon_inc; new.val_mon_pl := old.val_mon_pl;
    new.val_mon_inc_previz := old.val_mon_inc_previz; new.val_mon_pl_previz := old.val_mon_pl_previz;
    new.val_mon_inc_gar := old.val_mon_inc_gar; new.val_mon_pl_gar := old.val_mon_pl_gar;
    new.val_mon_dimin_negru := old.val_mon_dimin_negru; new.val_mon_dimin_rosu := old.val_mon_dimin_rosu;
  end if;
  return new;
end $$;

-- Runs after doc_numerotare (triggers fire by name).
create trigger doc_stampila before insert or update on doc
  for each row execute function o_doc_stampila();

-- A document whose stock operation is in force (data_stoc set) cannot be
-- deleted; any other deletion takes its lines and links with it (cascades).
create function o_doc_stergere() returns trigger
language plpgsql as $$
begin
  if old.data_stoc is not null then
    raise exception 'Document operat in stoc! Anulati operarea in stoc inainte de stergere.'
      using errcode = 'P0001';
  end if;
  return old;
end $$;

create trigger doc_stergere before delete on doc
  for each row execute function o_doc_stergere();

-- Lines (trigger doc_poz_scv, before insert or update):
--  * a line inserted without scv gets the document's largest scv + 1; the
--    sessions numbering lines of one document take turns (advisory lock on the
--    document key), so concurrent inserts never get the same number;
--  * ultima_modif_emitent / ultima_modif_data from the session's operator.
create function o_doc_poz_scv() returns trigger
language plpgsql as $$
begin
  if tg_op = 'INSERT' and new.scv is null then
    perform pg_advisory_xact_lock(hashtextextended(new.data_doc || '|' || new.tip_doc || '|' || new.nr_doc, 13));
    select coalesce(max(p.scv), 0) + 1 into new.scv
      from doc_poz p
     where p.data_doc = new.data_doc and p.tip_doc = new.tip_doc and p.nr_doc = new.nr_doc;
  end if;
  new.ultima_modif_emitent := qir_emitent();
  new.ultima_modif_data := localtimestamp(0);
  return new;
end $$;

create trigger doc_poz_scv before insert or update on doc_poz
  for each row execute function o_doc_poz_scv();

-- Generation links. Every function that makes a document from another calls
-- o_gen_link(new document, source): it writes the source as the new header's
-- base document (data_doc_baza, tip_doc_baza, nr_doc_baza) and records the
-- doc_creare row (once). Both documents must exist.
create function o_gen_link(pdata_doc date, ptip_doc text, pnr_doc text,
                           pdata_doc_sursa date, ptip_doc_sursa text, pnr_doc_sursa text) returns void
language plpgsql as $$
begin
  if not exists (select from doc where data_doc = pdata_doc_sursa and tip_doc = ptip_doc_sursa
                                   and nr_doc = pnr_doc_sursa) then
    raise exception 'Documentul sursa % % din % nu exista.', ptip_doc_sursa, pnr_doc_sursa,
      to_char(pdata_doc_sursa, 'DD.MM.YYYY');
  end if;
  update doc set data_doc_baza = pdata_doc_sursa, tip_doc_baza = ptip_doc_sursa, nr_doc_baza = pnr_doc_sursa
   where data_doc = pdata_doc and tip_doc = ptip_doc and nr_doc = pnr_doc;
  if not found then
    raise exception 'Documentul % % din % nu exista.', ptip_doc, pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY');
  end if;
  insert into doc_creare (data_doc, tip_doc, nr_doc, data_doc_sursa, tip_doc_sursa, nr_doc_sursa)
  values (pdata_doc, ptip_doc, pnr_doc, pdata_doc_sursa, ptip_doc_sursa, pnr_doc_sursa)
  on conflict do nothing;
end $$;

-- The action log. o_actiuni_doc_ins appends one row (cand = the moment of the
-- transaction); the document must exist.
create function o_actiuni_doc_ins(pcine text, pce text, pdata_doc date, ptip_doc text, pnr_doc text)
returns boolean
language plpgsql as $$
begin
  if pce is null or pce = '' then
    raise exception 'Actiunea documentului lipseste.';
  end if;
  if not exists (select from doc where data_doc = pdata_doc and tip_doc = ptip_doc and nr_doc = pnr_doc) then
    raise exception 'Documentul % % din % nu exista.', ptip_doc, pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY');
  end if;
  insert into actiuni_doc (data_doc, tip_doc, nr_doc, ce, cine, cand)
  values (pdata_doc, ptip_doc, pnr_doc, pce, pcine, localtimestamp);
  return true;
end $$;

-- The lock state of each document that has one: its newest 'blocatG' /
-- 'deblocatG' row (newest by cand, then by the row's sequence number).
create view view_actiuni_doc_blocare as
select distinct on (data_doc, tip_doc, nr_doc)
       data_doc, tip_doc, nr_doc, ce, cine, cand, ce = 'blocatG' as blocat,
       ce || ' ' || coalesce(cine, '') || ' ' || to_char(cand, 'DD.MM.YYYY HH24:MI:SS') as ce_cine
  from actiuni_doc
 where ce in ('blocatG', 'deblocatG')
 order by data_doc, tip_doc, nr_doc, cand desc, actiuni_doc_id desc;

-- True when the document is locked.
create function o_doc_blocat(pdata_doc date, ptip_doc text, pnr_doc text) returns boolean
language sql stable as $$
  select coalesce((select a.ce = 'blocatG' from actiuni_doc a
                    where a.data_doc = pdata_doc and a.tip_doc = ptip_doc and a.nr_doc = pnr_doc
                      and a.ce in ('blocatG', 'deblocatG')
                    order by a.cand desc, a.actiuni_doc_id desc limit 1), false)
$$;
