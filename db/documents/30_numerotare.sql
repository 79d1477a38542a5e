-- Document numbering.
--
-- o_gen_calc_nr_doc(tip_doc, emitent, magazie, data_doc) proposes the number
-- of the next document: the series chosen by tip_doc_serie (00_tip_doc.sql)
-- and the largest number of that series in the document's year + 1 (at least
-- the series' start number), read from the index doc_serie_numar. It reserves
-- nothing. A document inserted with an empty nr_doc gets its number by the
-- same rule while it is stored (trigger doc_numerotare); a typed number is
-- kept as typed.
--
-- Concurrency: every document of one series (kind, year, series text)
-- inserted or renumbered through the triggers first locks the series' row of
-- doc_serie_an (made on first use) until its transaction ends. Under that
-- lock every other writer of the series has committed or rolled back, so the
-- largest committed number + 1, read from the index with a fresh snapshot,
-- is free: concurrent inserts of one series never collide, wait for each
-- other only as long as a document's transaction lasts, and leave no gap,
-- also when a transaction that took a number rolls back (its number was never
-- committed). Typed numbers take the same lock, so a number typed in one
-- session is never handed out by another meanwhile. Deleting the newest
-- document makes its number the next one again ("largest existing + 1").
-- A kind numbered in another kind's series (tip_doc.serie_tip_doc: the cash
-- payments in the cash receipts' series) takes that kind's series row, lock
-- and numbers: the largest number is read over every kind of the series.
-- Row locks take no room in the lock table, so one transaction may number any
-- count of documents. (Sessions run in READ COMMITTED, the default.)

-- One row per series and year in use: the lock of its numbering. Rows are
-- made for known kinds only; no foreign key, so that renaming a kind (which
-- renames its documents, and so locks their series under the new name) never
-- meets a row of the old name renamed along.
create table doc_serie_an (
  tip_doc varchar(7) not null,
  an integer not null,
  serie varchar(15) not null,
  constraint doc_serie_an_pk primary key (tip_doc, an, serie)
);

-- Locks the series' row until the transaction ends (making it when missing).
-- Locking a row the transaction already holds writes nothing.
create function o_doc_serie_blocheaza(ptip_doc text, pan integer, pserie text) returns void
language plpgsql as $$
begin
  loop
    perform from doc_serie_an s where s.tip_doc = ptip_doc and s.an = pan and s.serie = pserie for update;
    exit when found;
    if not exists (select from tip_doc t where t.tip_doc = ptip_doc) then
      return;  -- an unknown kind: the document's own foreign key refuses it
    end if;
    insert into doc_serie_an (tip_doc, an, serie) values (ptip_doc, pan, pserie) on conflict do nothing;
  end loop;
end $$;

-- Every kind numbered in the series of kind ptip_serie (itself first).
create function o_tip_doc_serie_tipuri(ptip_serie text) returns text[]
language sql stable as $$
  select array[ptip_serie] || coalesce((select array_agg(t.tip_doc::text order by t.tip_doc) from tip_doc t
                                         where t.serie_tip_doc = ptip_serie and t.tip_doc <> ptip_serie), '{}')
$$;

-- The series that applies to a new document (no row: unknown kind).
-- (vdin_pozitii: tip_doc.val_din_pozitii of the kind, for the insert trigger;
-- vtip_serie: the kind whose series it is; vtipuri: every kind numbered in
-- that series.)
create function o_doc_serie(ptip_doc text, pemitent text, pmagazie text, pdata_doc date,
                            out vserie text, out vnr_incep bigint, out vlatime integer, out vdin_pozitii boolean,
                            out vtip_serie text, out vtipuri text[])
returns setof record
language sql stable as $$
  select coalesce(s.serie, t.serie_doc), coalesce(s.nr_incep, t.nr_doc), coalesce(s.latime, 0), k.val_din_pozitii,
         t.tip_doc, o_tip_doc_serie_tipuri(t.tip_doc)
    from tip_doc k
    join tip_doc t on t.tip_doc = coalesce(k.serie_tip_doc, k.tip_doc)
    left join lateral (
      select s.serie, s.nr_incep, s.latime
        from tip_doc_serie s
       where s.tip_doc = t.tip_doc and s.activ
         and (s.an is null or s.an = o_an(pdata_doc))
         and (s.emitent is null or s.emitent = pemitent)
         and (s.magazie is null or s.magazie = nullif(pmagazie, ''))
         and (s.eu_punct_lucru is null
              or s.eu_punct_lucru = (select e.eu_punct_lucru from emitent e where e.emitent = pemitent))
       order by (s.emitent is not null) desc, (s.magazie is not null) desc,
                (s.eu_punct_lucru is not null) desc, (s.an is not null) desc, s.tip_doc_serie_id
       limit 1) s on true
   where k.tip_doc = ptip_doc
$$;

-- The same, refusing an unknown kind or a missing date.
create function o_doc_serie_alege(ptip_doc text, pemitent text, pmagazie text, pdata_doc date,
                                  out vserie text, out vnr_incep bigint, out vlatime integer, out vtipuri text[])
language plpgsql stable as $$
begin
  if pdata_doc is null then
    raise exception using errcode = 'QR001', message = 'Data documentului lipseste.';
  end if;
  select x.vserie, x.vnr_incep, x.vlatime, x.vtipuri into vserie, vnr_incep, vlatime, vtipuri
    from o_doc_serie(ptip_doc, pemitent, pmagazie, pdata_doc) x;
  if not found then
    raise exception using errcode = 'QR001', message = format('Tip de document necunoscut: "%s".', coalesce(ptip_doc, ''));
  end if;
end $$;

-- The text of number pnr in a series; refused when longer than 15 characters.
create function o_doc_nr_text(pserie text, pnr bigint, platime integer) returns text
language plpgsql immutable as $$
declare
  v text := pserie || lpad(pnr::text, greatest(platime, length(pnr::text)), '0');
begin
  if length(v) > 15 then
    raise exception using errcode = 'QR001',
      message = format('Numar document prea lung pentru seria %s', case when pserie = '' then '(fara serie)' else pserie end);
  end if;
  return v;
end $$;

-- The largest number of a series in a year (null: none yet), read from the
-- end of its range in the index doc_serie_numar.
-- That backward index scan is the only plan this look-up may have, whatever
-- the statistics say: a session keeps the plan it made first, and a plan made
-- while doc looked empty (or held few documents of the kind) would read every
-- header of the kind through another index, work out each number's series
-- and sort them, so numbering a batch would grow with the square of its size.
-- Sorting and the scans that need a sort to give this order are switched off
-- for this statement alone: only the index that returns the numbers of the
-- series already in order remains.
create function o_doc_nr_maxim(ptip_doc text, pan integer, pserie text) returns bigint
language sql stable
set jit = off set enable_sort = off set enable_incremental_sort = off set enable_seqscan = off set enable_bitmapscan = off
as $$
  select o_nr_doc_numar(d.nr_doc)
    from doc d
   where d.tip_doc = ptip_doc and o_an(d.data_doc) = pan
     and o_nr_doc_serie(d.nr_doc) = pserie and o_nr_doc_numar(d.nr_doc) is not null
   order by o_nr_doc_numar(d.nr_doc) desc
   limit 1
$$;

-- The same over the kinds numbered in one series (null: none yet).
create function o_doc_nr_maxim_tipuri(ptipuri text[], pan integer, pserie text) returns bigint
language sql stable as $$
  select max(o_doc_nr_maxim(t, pan, pserie)) from unnest(ptipuri) t
$$;

-- The largest number of a series in a year + 1 (over the kinds numbered in
-- it), at least the start number.
create function o_doc_nr_urmator(ptipuri text[], pan integer, pserie text, pnr_incep bigint) returns bigint
language sql stable as $$
  select greatest(coalesce(o_doc_nr_maxim_tipuri(ptipuri, pan, pserie) + 1, pnr_incep), pnr_incep)
$$;

create function o_gen_calc_nr_doc(tip_doc text, emitent text, magazie text, data_doc date,
                                  out vser_nr_doc text, out vser_doc text, out vnr_doc bigint)
language plpgsql stable as $$
declare
  s record;
begin
  select * into s from o_doc_serie_alege($1, $2, $3, $4);
  vser_doc := s.vserie;
  vnr_doc := o_doc_nr_urmator(s.vtipuri, o_an($4), s.vserie, s.vnr_incep);
  vser_nr_doc := o_doc_nr_text(s.vserie, vnr_doc, s.vlatime);
end $$;

-- A number typed for a kind numbered in a series of several kinds (the cash
-- receipts and payments) that another kind of the series already has in the
-- year: refused, naming that document. The series is read whatever its
-- case ("chq0002" is CHQ0002). pold: the header's row before an update
-- (itself is not counted), null on insert.
create function o_doc_nr_folosit_refuz(pnew doc, pold doc, ptip_serie text, pan integer, pnr bigint)
returns void
language plpgsql set jit = off set enable_seqscan = off as $$
declare
  x record;
begin
  select d.data_doc, d.tip_doc, d.nr_doc into x
    from doc d
   where d.tip_doc = any (o_tip_doc_serie_tipuri(ptip_serie)) and d.tip_doc <> pnew.tip_doc
     and o_an(d.data_doc) = pan and o_nr_doc_numar(d.nr_doc) = pnr
     and upper(o_nr_doc_serie(d.nr_doc)) = upper(o_nr_doc_serie(pnew.nr_doc))
     and (pold is null or (d.data_doc, d.tip_doc, d.nr_doc) <> (pold.data_doc, pold.tip_doc, pold.nr_doc))
   limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Numarul %s este deja folosit de %s %s din %s (aceeasi serie de numere): alegeti alt numar!',
                       pnew.nr_doc, x.tip_doc, x.nr_doc, to_char(x.data_doc, 'DD.MM.YYYY')),
      detail = format('%s %s din %s', pnew.tip_doc, pnew.nr_doc, to_char(pnew.data_doc, 'DD.MM.YYYY'));
  end if;
end $$;

-- Numbers of headers (trigger doc_numerotare, before insert, and
-- doc_numerotare_modif, before an update that changes the key):
--  * an empty or null nr_doc gets the next number of its series;
--  * a typed number that ends in digits locks its series, so that no other
--    session hands out the same number meanwhile; in a series of several
--    kinds it is refused when another kind of the series has it in the year
--    (o_doc_nr_folosit_refuz).
-- On insert the same call applies the rules of a new header (stamps, totals
-- from zero; see doc_stampila in 40_reguli.sql), so a header costs one
-- trigger call.
-- The lookups always go through the indexes (enable_seqscan off): a session
-- keeps its plans, and a plan made while the tables looked empty must not
-- scan them later.
create function o_doc_numerotare() returns trigger
language plpgsql set jit = off set enable_seqscan = off as $$
declare
  vserie text;
  vnr_incep bigint;
  vlatime integer;
  vdin_pozitii boolean;
  vtip_serie text;
  vtipuri text[];
  van integer := extract(year from new.data_doc)::integer;
  vnr bigint;
  vtext text;
  vserie_comuna boolean;
begin
  if tg_op = 'INSERT' and (new.nr_doc is null or btrim(new.nr_doc) = '') then
    if new.data_doc is null then
      raise exception using errcode = 'QR001', message = 'Data documentului lipseste.';
    end if;
    -- the series and its lock in one statement (the series' row exists from
    -- its first document on)
    select x.vserie, x.vnr_incep, x.vlatime, x.vdin_pozitii, x.vtip_serie, x.vtipuri
      into vserie, vnr_incep, vlatime, vdin_pozitii, vtip_serie, vtipuri
      from o_doc_serie(new.tip_doc, coalesce(new.emitent, qir_emitent()), new.magazie_sursa, new.data_doc) x
      join doc_serie_an s on s.tip_doc = x.vtip_serie and s.an = van and s.serie = x.vserie
       for update of s;
    if not found then
      select x.vserie, x.vnr_incep, x.vlatime, x.vdin_pozitii, x.vtip_serie, x.vtipuri
        into vserie, vnr_incep, vlatime, vdin_pozitii, vtip_serie, vtipuri
        from o_doc_serie(new.tip_doc, coalesce(new.emitent, qir_emitent()), new.magazie_sursa, new.data_doc) x;
      if not found then
        raise exception using errcode = 'QR001', message = format('Tip de document necunoscut: "%s".', coalesce(new.tip_doc, ''));
      end if;
      perform o_doc_serie_blocheaza(vtip_serie, van, vserie);
    end if;
    -- a separate statement: its snapshot is taken after the lock
    vnr := o_doc_nr_urmator(vtipuri, van, vserie, vnr_incep);
    vtext := vserie || lpad(vnr::text, greatest(vlatime, length(vnr::text)), '0');
    if length(vtext) > 15 then
      perform o_doc_nr_text(vserie, vnr, vlatime); -- raises the message
    end if;
    new.nr_doc := vtext;
  else
    select t.val_din_pozitii, coalesce(t.serie_tip_doc, t.tip_doc),
           t.serie_tip_doc is not null or exists (select from tip_doc k where k.serie_tip_doc = t.tip_doc)
      into vdin_pozitii, vtip_serie, vserie_comuna
      from tip_doc t where t.tip_doc = new.tip_doc;
    vnr := o_nr_doc_numar(new.nr_doc);
    if vnr is not null then
      perform o_doc_serie_blocheaza(coalesce(vtip_serie, new.tip_doc), van, o_nr_doc_serie(new.nr_doc));
      -- a series of several kinds: a number typed is free in all of them
      -- (read under the series' lock, the one of its upper-case spelling
      -- for a series typed in another case)
      if vserie_comuna then
        if upper(o_nr_doc_serie(new.nr_doc)) <> o_nr_doc_serie(new.nr_doc) then
          perform o_doc_serie_blocheaza(coalesce(vtip_serie, new.tip_doc), van, upper(o_nr_doc_serie(new.nr_doc)));
        end if;
        perform o_doc_nr_folosit_refuz(new, case when tg_op = 'UPDATE' then old end, vtip_serie, van, vnr);
      end if;
    end if;
    if tg_op = 'UPDATE' then
      return new;
    end if;
  end if;
  -- a new header (rules of doc_stampila, 40_reguli.sql)
  new.ultima_modif_emitent := qir_emitent();
  new.ultima_modif_data := localtimestamp(0);
  if coalesce(vdin_pozitii, true) then
    new.val_mon := 0; new.val_mon_marfa := 0; new.val_mon_tva := 0;
    new.val_mon_avans := 0; new.val_mon_avans_tva := 0; new.val_mon_acciza := 0;
  end if;
  new.val_mon_inc := 0; new.val_mon_pl := 0; new.val_mon_inc_previz := 0; new.val_mon_pl_previz := 0;
  new.val_mon_inc_gar := 0; new.val_mon_pl_gar := 0;
  new.val_mon_dimin_negru := 0; new.val_mon_dimin_rosu := 0;
  return new;
end $$;

create trigger doc_numerotare before insert on doc
  for each row execute function o_doc_numerotare();
create trigger doc_numerotare_modif before update of data_doc, tip_doc, nr_doc on doc
  for each row when (old.nr_doc is distinct from new.nr_doc or old.tip_doc is distinct from new.tip_doc
                     or extract(year from old.data_doc) is distinct from extract(year from new.data_doc))
  execute function o_doc_numerotare();
