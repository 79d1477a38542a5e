-- The stock guard: what an operated document (data_stoc set; a client
-- order only while it holds anything in its reservation warehouse,
-- o_stoc_garda_operat) no longer lets a client change directly.
--
-- The stock state of a document is written only by the stock functions
-- (o_stoc_scad, o_stoc_scad_aviz, o_stoc_scad_oferta, o_stoc_scad_anul); they
-- set qir.stoc_operare = 'da' for the time of their work (transaction-local,
-- emptied before they return) and pass the guard. Any other write is refused,
-- with the operator's text, when it:
--  * changes doc.data_stoc or doc.da_nu_scazut_total_stoc;
--  * changes the key (data_doc, tip_doc, nr_doc) or the warehouses
--    (magazie_sursa, magazie_dest) of an operated header; renaming a kind
--    (tip_doc.tip_doc, which renames its documents by cascade) is allowed;
--  * cancels (sets doc.data_anulare on) an operated header: its takes would
--    stay while what it was made from counts it as gone; the stock
--    operation is cancelled first;
--  * inserts or deletes a line of an operated document, or changes in one of
--    its lines the article, the quantity, the warehouse, the lot, the expiry
--    date, the origin (*_initial) or the line's key. A line's other columns
--    (prices, texts, analytics) stay editable, and so does the quantity of a
--    reserved client order's line (o_stoc_garda_cant below); a receipt made
--    from a document of ours keeps its lines' value too, and its refusals
--    name that source (db/stock/68_garzi_surse.sql).
-- In a locked period (o_stoc_perioada_blocata) the refusal says so, as the
-- stock functions do.
--
-- Lock order (see 20_stoc_scad.sql): a write of a line holds its line when
-- the guard runs. It then takes its header FOR KEY SHARE, which only a
-- session operating, cancelling, renaming or deleting that document (FOR
-- UPDATE) excludes; such a session may need the line next, so the write does
-- not wait for it but is refused at once ("reincercati"). Every other writer
-- of lines waits for nothing here, and the header lock makes the check see
-- the header as committed: a discharge that commits between the check and
-- the write is impossible.
--
-- One pass per statement: inserts and updates are checked once per
-- statement over its transition tables, each header once (a statement of
-- 1,000 lines of one document locks and reads one header). The check runs
-- after the statement's rows are written and before the totals' trigger
-- (doc_poz_totaluri_*, which locks the headers and would wait): a refusal
-- undoes the statement. Rows that move to another document (a key change)
-- and deleted rows are checked row by row before they are written, as they
-- are the rows another session operating a document may need. A new line
-- has no lock anyone else needs; its header's foreign key check waits for a
-- session operating that document, and the guard then refuses the line.

-- Whether a document's stock operation is in force for the guards: its
-- stamp (data_stoc) is set; for a client order, only while it holds
-- anything in its reservation warehouse (o_cmdc_rezervare_tine, db/orders:
-- the one count of what its lines hold). An order that holds nothing is
-- changed as an unreserved one, whatever its stamp still says (its notes
-- may have taken the last of its reservation since it was stamped).
-- (plpgsql: the order's count is created by an area loaded after this file)
create function o_stoc_garda_operat(d doc) returns boolean
language plpgsql stable as $$
begin
  return d.data_stoc is not null
     and (d.tip_doc is distinct from 'Cmd_C' or o_cmdc_rezervare_tine(d.data_doc, d.tip_doc, d.nr_doc));
end $$;

create function o_stoc_garda_refuz(pantet doc, pmesaj text) returns void
language plpgsql stable as $$
begin
  if o_stoc_perioada_blocata(pantet.data_doc, pantet.tip_doc) then
    raise exception using errcode = 'QR001', message = 'Data document anterioara perioadei contabile!',
      detail = format('%s %s din %s', pantet.tip_doc, pantet.nr_doc, to_char(pantet.data_doc, 'DD.MM.YYYY'));
  end if;
  -- the documents that hold what it fed are named for the operator
  raise exception using errcode = 'QR001', message = pmesaj,
    detail = concat_ws('; ', format('%s %s din %s', pantet.tip_doc, pantet.nr_doc, to_char(pantet.data_doc, 'DD.MM.YYYY')),
                       o_doc_detinatori_text(pantet.data_doc, pantet.tip_doc, pantet.nr_doc));
end $$;

-- The refusal of a change to an operated document's lines: a receipt made
-- from a document of ours names that source (o_nir_sursa_proprie_refuz,
-- db/stock/68_garzi_surse.sql, loaded after this file), any other document
-- the stock guard's own text; in a locked period the period's.
create function o_stoc_garda_refuz_poz(pantet doc) returns void
language plpgsql stable as $$
begin
  if not o_stoc_perioada_blocata(pantet.data_doc, pantet.tip_doc) then
    perform o_nir_sursa_proprie_refuz(pantet);
  end if;
  perform o_stoc_garda_refuz(pantet, 'Document operat in stoc! Anulati operarea in stoc inainte de modificarea pozitiilor.');
end $$;

create function o_stoc_garda_doc() returns trigger
language plpgsql as $$
begin
  if current_setting('qir.stoc_operare', true) = 'da' then
    return new;
  end if;
  if (old.data_stoc, old.da_nu_scazut_total_stoc) is distinct from (new.data_stoc, new.da_nu_scazut_total_stoc) then
    raise exception using errcode = 'QR001',
      message = 'Starea de stoc a documentului se schimba doar prin operarea in stoc sau anularea operarii',
      detail = format('%s %s din %s', old.tip_doc, old.nr_doc, to_char(old.data_doc, 'DD.MM.YYYY'));
  end if;
  if old.data_stoc is null or not o_stoc_garda_operat(old) then
    return new;
  end if;
  -- a renamed kind carries its documents along: the old name no longer exists
  if old.tip_doc <> new.tip_doc
     and (old.data_doc, old.nr_doc, old.magazie_sursa, old.magazie_dest)
         is not distinct from (new.data_doc, new.nr_doc, new.magazie_sursa, new.magazie_dest)
     and not exists (select from tip_doc t where t.tip_doc = old.tip_doc) then
    return new;
  end if;
  if o_stoc_perioada_blocata(new.data_doc, new.tip_doc) then
    perform o_stoc_garda_refuz(new, '');
  end if;
  if old.data_anulare is null and new.data_anulare is not null then
    perform o_stoc_garda_refuz(old, 'Document operat in stoc! Anulati operarea in stoc inainte de anularea documentului.');
  end if;
  perform o_stoc_garda_refuz(old, 'Document operat in stoc! Anulati operarea in stoc inainte de modificare.');
  return new;
end $$;

create trigger doc_stoc_garda before update on doc
  for each row
  when ((old.data_stoc, old.da_nu_scazut_total_stoc) is distinct from (new.data_stoc, new.da_nu_scazut_total_stoc)
        or (old.data_stoc is not null
            and (old.data_doc, old.tip_doc, old.nr_doc, old.magazie_sursa, old.magazie_dest)
                is distinct from (new.data_doc, new.tip_doc, new.nr_doc, new.magazie_sursa, new.magazie_dest))
        or (old.data_stoc is not null and old.data_anulare is null and new.data_anulare is not null))
  execute function o_stoc_garda_doc();

-- The header of a line, locked FOR KEY SHARE without waiting (see above).
-- Null when the header does not exist for this transaction (a cascade of
-- its own deletion or renaming, or a line of a missing document, which the
-- foreign key refuses).
create function o_stoc_garda_antet(pdata_doc date, ptip_doc text, pnr_doc text) returns doc
language plpgsql as $$
declare
  d doc;
begin
  select * into d from doc
   where data_doc = pdata_doc and tip_doc = ptip_doc and nr_doc = pnr_doc
     for key share skip locked;
  if found then
    return d;
  end if;
  if exists (select from doc where data_doc = pdata_doc and tip_doc = ptip_doc and nr_doc = pnr_doc) then
    raise exception using errcode = 'QR001',
      message = 'Documentul este operat in stoc de alt operator in acest moment, reincercati!',
      detail = format('%s %s din %s', ptip_doc, pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'));
  end if;
  return null;
end $$;

create function o_stoc_garda_doc_poz() returns trigger
language plpgsql as $$
declare
  vvechi doc;
  vnou doc;
begin
  if current_setting('qir.stoc_operare', true) = 'da' then
    return case when tg_op = 'DELETE' then old else new end;
  end if;
  if tg_op in ('UPDATE', 'DELETE') then
    vvechi := o_stoc_garda_antet(old.data_doc, old.tip_doc, old.nr_doc);
    if vvechi.data_doc is null then
      -- the cascade of this transaction's own deletion or renaming of the
      -- header, which the header's own rules have let through
      return case when tg_op = 'DELETE' then old else new end;
    end if;
  end if;
  if tg_op = 'DELETE' then
    if vvechi.data_stoc is not null and o_stoc_garda_operat(vvechi) then
      perform o_stoc_garda_refuz_poz(vvechi);
    end if;
    return old;
  end if;
  if tg_op = 'INSERT'
     or (old.data_doc, old.tip_doc, old.nr_doc) is distinct from (new.data_doc, new.tip_doc, new.nr_doc) then
    vnou := o_stoc_garda_antet(new.data_doc, new.tip_doc, new.nr_doc);
    if vnou.data_stoc is not null and o_stoc_garda_operat(vnou) then
      perform o_stoc_garda_refuz_poz(vnou);
    end if;
  end if;
  if tg_op = 'UPDATE' and vvechi.data_stoc is not null and o_stoc_garda_operat(vvechi)
     and (old.data_doc, old.tip_doc, old.nr_doc, old.scv, old.articol, old.cant, old.magazie, old.lot,
          old.data_expirare, old.data_doc_initial, old.tip_doc_initial, old.nr_doc_initial, old.scv_initial)
         is distinct from
         (new.data_doc, new.tip_doc, new.nr_doc, new.scv, new.articol, new.cant, new.magazie, new.lot,
          new.data_expirare, new.data_doc_initial, new.tip_doc_initial, new.nr_doc_initial, new.scv_initial) then
    perform o_stoc_garda_refuz_poz(vvechi);
  end if;
  return new;
end $$;

-- row by row: deleted lines, and lines whose key changes (moved to another
-- document or renumbered; the cascade of a header's renaming passes)
create trigger doc_poz_stoc_garda before delete on doc_poz
  for each row when (current_setting('qir.stoc_operare', true) is distinct from 'da')
  execute function o_stoc_garda_doc_poz();
create trigger doc_poz_stoc_garda_cheie before update on doc_poz
  for each row
  when ((old.data_doc, old.tip_doc, old.nr_doc, old.scv) is distinct from (new.data_doc, new.tip_doc, new.nr_doc, new.scv))
  execute function o_stoc_garda_doc_poz();

-- The quantity the guard compares for a line whose quantity changes from
-- old to new: the new one (no change) for a line of a reserved client order
-- that stays positive, the old one otherwise. A reserved order's line is
-- lowered or raised as an unreserved one is (its own rules hold: not below
-- what was delivered, db/documents/16_detinute.sql, db/orders); the
-- reservation follows it (doc_poz_cmdc_rezervare_urmeaza, db/orders): what
-- it no longer needs leaves the reservation warehouse, and the order's state
-- is stamped again.
create function o_stoc_garda_cant(ptip_doc text, pvechi numeric, pnou numeric) returns numeric
language sql immutable as $$
  select case when ptip_doc = 'Cmd_C' and pvechi > 0 and pnou > 0 then pnou else pvechi end
$$;

-- One pass over a statement's lines (see above): the headers of the inserted
-- lines, or of the updated lines of unchanged key, each locked and read once.
-- A line of an operated document may not be inserted; an updated one may not
-- change its stock columns (article, quantity, warehouse, lot, expiry date,
-- origin). A header that no longer exists for this transaction (the cascade
-- of its own deletion) refuses nothing.
create function o_stoc_garda_doc_poz_instr() returns trigger
language plpgsql as $$
declare
  k record;
  d doc;
begin
  if current_setting('qir.stoc_operare', true) = 'da' then
    return null;
  end if;
  if tg_op = 'INSERT' then
    for k in select distinct n.data_doc, n.tip_doc, n.nr_doc from nou n order by 1, 2, 3 loop
      d := o_stoc_garda_antet(k.data_doc, k.tip_doc, k.nr_doc);
      if d.data_stoc is not null and o_stoc_garda_operat(d) then
        perform o_stoc_garda_refuz_poz(d);
      end if;
    end loop;
    return null;
  end if;
  -- an update: lines of unchanged key (a moved line was checked by
  -- doc_poz_stoc_garda_cheie before it was written)
  for k in select distinct o.data_doc, o.tip_doc, o.nr_doc from vechi o order by 1, 2, 3 loop
    d := o_stoc_garda_antet(k.data_doc, k.tip_doc, k.nr_doc);
    if d.data_stoc is not null
       and exists (select from vechi o
                     join nou n on (n.data_doc, n.tip_doc, n.nr_doc, n.scv) = (o.data_doc, o.tip_doc, o.nr_doc, o.scv)
                    where (o.data_doc, o.tip_doc, o.nr_doc) = (k.data_doc, k.tip_doc, k.nr_doc)
                      and (o.articol, o_stoc_garda_cant(o.tip_doc, o.cant, n.cant), o.magazie, o.lot,
                           o.data_expirare, o.data_doc_initial, o.tip_doc_initial, o.nr_doc_initial, o.scv_initial)
                          is distinct from
                          (n.articol, n.cant, n.magazie, n.lot, n.data_expirare, n.data_doc_initial,
                           n.tip_doc_initial, n.nr_doc_initial, n.scv_initial))
       and o_stoc_garda_operat(d) then
      perform o_stoc_garda_refuz_poz(d);
    end if;
  end loop;
  return null;
end $$;

-- (named to run before doc_poz_totaluri_*: triggers of one event run in name order)
create trigger doc_poz_stoc_garda_ins after insert on doc_poz
  referencing new table as nou for each statement execute function o_stoc_garda_doc_poz_instr();
create trigger doc_poz_stoc_garda_upd after update on doc_poz
  referencing old table as vechi new table as nou for each statement execute function o_stoc_garda_doc_poz_instr();

-- The cost of a lot taken. A lot is worth its entry line's price, and every
-- document made from its takes carries that value: once another line took
-- from the lot, the line's price no longer changes (whoever writes it, a
-- stock function included), and the refusal names a document that took it.
-- Lots made by returns are worth the price fixed on their own link, not
-- their line's price: their lines stay editable.
create function o_stoc_garda_pret_lot() returns trigger
language plpgsql as $$
declare
  h record;
begin
  if not exists (select from tip_doc t where t.tip_doc = old.tip_doc and t.stoc_intrare)
     or not exists (select from doc_poz_stoc s
                     where (s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i) = (old.data_doc, old.tip_doc, old.nr_doc, old.scv)
                       and (s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e)
                           <> (old.data_doc, old.tip_doc, old.nr_doc, old.scv)) then
    return new;
  end if;
  select o.denumire into h
    from o_doc_detinatori(old.data_doc, old.tip_doc, old.nr_doc, old.scv) o
   where exists (select from doc_poz_stoc s
                  where (s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i) = (old.data_doc, old.tip_doc, old.nr_doc, old.scv)
                    and (s.data_doc_e, s.tip_doc_e, s.nr_doc_e) = (o.data_doc, o.tip_doc, o.nr_doc))
   order by o.data_doc, o.tip_doc, o.nr_doc limit 1;
  if not found then
    -- only cancelled documents hold takes of it: the ledger refuses those anyway
    select format('%s nr %s din %s', s.tip_doc_e, s.nr_doc_e, to_char(s.data_doc_e, 'DD.MM.YYYY')) as denumire into h
      from doc_poz_stoc s
     where (s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i) = (old.data_doc, old.tip_doc, old.nr_doc, old.scv)
       and (s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e) <> (old.data_doc, old.tip_doc, old.nr_doc, old.scv)
     order by s.data_doc_e, s.tip_doc_e, s.nr_doc_e limit 1;
  end if;
  raise exception using errcode = 'QR001',
    message = format('Pretul pozitiei %s (%s) nu se mai modifica: din lotul ei a consumat %s', old.scv, old.articol,
                     h.denumire),
    detail = format('%s %s din %s', old.tip_doc, old.nr_doc, to_char(old.data_doc, 'DD.MM.YYYY'));
end $$;

create trigger doc_poz_pret_lot_garda before update on doc_poz
  for each row when (old.pret is distinct from new.pret)
  execute function o_stoc_garda_pret_lot();

-- The takes themselves (doc_poz_stoc) are written only by the stock
-- functions (qir.stoc_operare, see above). Outside them a take of a valid
-- document is neither deleted nor changed in quantity, lot price or lot:
-- the document would keep a value and a quantity its lots no longer gave.
-- The cascades of a line's own deletion or renaming pass (the line under
-- the old key no longer exists when they run), as do the takes of a
-- cancelled document. Nor is a take added directly to an operated document
-- (as its lines are not): one statement's new takes are checked once, each
-- taking header once.
create function o_stoc_garda_doc_poz_stoc() returns trigger
language plpgsql as $$
declare
  d doc;
begin
  if current_setting('qir.stoc_operare', true) = 'da' then
    return case when tg_op = 'DELETE' then old else new end;
  end if;
  if tg_op = 'UPDATE'
     and (old.cant, old.pret_lot) is not distinct from (new.cant, new.pret_lot)
     and (old.data_doc_e, old.nr_doc_e, old.scv_e, old.data_doc_i, old.nr_doc_i, old.scv_i)
         is not distinct from (new.data_doc_e, new.nr_doc_e, new.scv_e, new.data_doc_i, new.nr_doc_i, new.scv_i)
     and (old.tip_doc_e, old.tip_doc_i) is not distinct from (new.tip_doc_e, new.tip_doc_i) then
    return new;
  end if;
  -- a cascade: the line of the old key is gone (deleted, or renamed with its header)
  if not exists (select from doc_poz p
                  where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (old.data_doc_e, old.tip_doc_e, old.nr_doc_e, old.scv_e))
     or (tg_op = 'UPDATE'
         and not exists (select from doc_poz p
                          where (p.data_doc, p.tip_doc, p.nr_doc, p.scv)
                                = (old.data_doc_i, old.tip_doc_i, old.nr_doc_i, old.scv_i))) then
    return case when tg_op = 'DELETE' then old else new end;
  end if;
  select * into d from doc
   where (data_doc, tip_doc, nr_doc) = (old.data_doc_e, old.tip_doc_e, old.nr_doc_e);
  if not found or d.data_anulare is not null then
    return case when tg_op = 'DELETE' then old else new end;
  end if;
  if o_stoc_perioada_blocata(d.data_doc, d.tip_doc) then
    perform o_stoc_garda_refuz(d, '');
  end if;
  raise exception using errcode = 'QR001',
    message = format('Consumul din loturi al documentului %s nr %s din %s se modifica doar prin operarea in stoc '
                     'sau anularea operarii', d.tip_doc, d.nr_doc, to_char(d.data_doc, 'DD.MM.YYYY')),
    detail = format('pozitia %s, lotul %s %s din %s pozitia %s', old.scv_e, old.tip_doc_i, old.nr_doc_i,
                    to_char(old.data_doc_i, 'DD.MM.YYYY'), old.scv_i);
end $$;

-- (the stock functions' own writes of takes call nothing)
create trigger doc_poz_stoc_scriere_garda before update or delete on doc_poz_stoc
  for each row when (current_setting('qir.stoc_operare', true) is distinct from 'da')
  execute function o_stoc_garda_doc_poz_stoc();

create function o_stoc_garda_doc_poz_stoc_ins() returns trigger
language plpgsql as $$
declare
  d doc;
begin
  if current_setting('qir.stoc_operare', true) = 'da' then
    return null;
  end if;
  select h.* into d
    from (select distinct n.data_doc_e, n.tip_doc_e, n.nr_doc_e from nou n) k
    join doc h on (h.data_doc, h.tip_doc, h.nr_doc) = (k.data_doc_e, k.tip_doc_e, k.nr_doc_e)
   where h.data_stoc is not null and h.data_anulare is null
   order by h.data_doc, h.tip_doc, h.nr_doc limit 1;
  if found then
    if o_stoc_perioada_blocata(d.data_doc, d.tip_doc) then
      perform o_stoc_garda_refuz(d, '');
    end if;
    raise exception using errcode = 'QR001',
      message = format('Consumul din loturi al documentului %s nr %s din %s se modifica doar prin operarea in stoc '
                       'sau anularea operarii', d.tip_doc, d.nr_doc, to_char(d.data_doc, 'DD.MM.YYYY'));
  end if;
  return null;
end $$;

create trigger doc_poz_stoc_scriere_garda_ins after insert on doc_poz_stoc
  referencing new table as nou for each statement execute function o_stoc_garda_doc_poz_stoc_ins();
