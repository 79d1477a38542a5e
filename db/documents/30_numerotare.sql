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
-- Concurrency: a session numbering a document takes a transaction-scoped
-- advisory lock on the candidate number (kind, year, series, number) and
-- checks, with a fresh snapshot, that no committed document holds it; when
-- another session holds the lock or the number is taken it tries the next
-- number. Inserts with typed numbers take the same lock, waiting for it. So
-- concurrent inserts of one series never collide and leave no gaps unless a
-- transaction that took a number rolls back. (Sessions run in READ COMMITTED,
-- the default.)

-- The series that applies to a new document.
create function o_doc_serie_alege(ptip_doc text, pemitent text, pmagazie text, pdata_doc date,
                                  out vserie text, out vnr_incep bigint, out vlatime integer)
language plpgsql stable as $$
declare
  vpl varchar(50);
begin
  if pdata_doc is null then
    raise exception 'Data documentului lipseste.';
  end if;
  if ptip_doc is null or not exists (select from tip_doc t where t.tip_doc = ptip_doc) then
    raise exception 'Tip de document necunoscut: "%".', coalesce(ptip_doc, '');
  end if;
  select e.eu_punct_lucru into vpl from emitent e where e.emitent = pemitent;
  select s.serie, s.nr_incep, s.latime into vserie, vnr_incep, vlatime
    from tip_doc_serie s
   where s.tip_doc = ptip_doc and s.activ
     and (s.an is null or s.an = o_an(pdata_doc))
     and (s.emitent is null or s.emitent = pemitent)
     and (s.magazie is null or s.magazie = nullif(pmagazie, ''))
     and (s.eu_punct_lucru is null or s.eu_punct_lucru = vpl)
   order by (s.emitent is not null) desc, (s.magazie is not null) desc,
            (s.eu_punct_lucru is not null) desc, (s.an is not null) desc, s.tip_doc_serie_id
   limit 1;
  if not found then
    select t.serie_doc, t.nr_doc, 0 into vserie, vnr_incep, vlatime from tip_doc t where t.tip_doc = ptip_doc;
  end if;
end $$;

-- The text of number pnr in a series; refused when longer than 15 characters.
create function o_doc_nr_text(pserie text, pnr bigint, platime integer) returns text
language plpgsql immutable as $$
declare
  v text := pserie || lpad(pnr::text, greatest(platime, length(pnr::text)), '0');
begin
  if length(v) > 15 then
    raise exception 'Numar document prea lung pentru seria %', case when pserie = '' then '(fara serie)' else pserie end
      using errcode = '22001';
  end if;
  return v;
end $$;

-- The largest number of a series in a year + 1, at least the start number.
create function o_doc_nr_urmator(ptip_doc text, pan integer, pserie text, pnr_incep bigint) returns bigint
language sql stable as $$
  select greatest(coalesce((select o_nr_doc_numar(d.nr_doc) + 1
                               from doc d
                              where d.tip_doc = ptip_doc and o_an(d.data_doc) = pan
                                and o_nr_doc_serie(d.nr_doc) = pserie and o_nr_doc_numar(d.nr_doc) is not null
                              order by o_nr_doc_numar(d.nr_doc) desc
                              limit 1), pnr_incep), pnr_incep)
$$;

-- The advisory-lock key of one number of a series.
create function o_doc_nr_cheie(ptip_doc text, pan integer, pserie text, pnr bigint) returns bigint
language sql immutable parallel safe as $$
  select hashtextextended(ptip_doc || '|' || pan || '|' || pserie || '|' || pnr, 12)
$$;

create function o_gen_calc_nr_doc(tip_doc text, emitent text, magazie text, data_doc date,
                                  out vser_nr_doc text, out vser_doc text, out vnr_doc bigint)
language plpgsql stable as $$
declare
  s record;
begin
  select * into s from o_doc_serie_alege($1, $2, $3, $4);
  vser_doc := s.vserie;
  vnr_doc := o_doc_nr_urmator($1, o_an($4), s.vserie, s.vnr_incep);
  vser_nr_doc := o_doc_nr_text(s.vserie, vnr_doc, s.vlatime);
end $$;

create function o_doc_numerotare() returns trigger
language plpgsql as $$
declare
  s record;
  van integer := o_an(new.data_doc);
  vnr bigint;
  vtext text;
begin
  if new.nr_doc is null or btrim(new.nr_doc) = '' then
    select * into s from o_doc_serie_alege(new.tip_doc, coalesce(new.emitent, qir_emitent()),
                                           new.magazie_sursa, new.data_doc);
    vnr := o_doc_nr_urmator(new.tip_doc, van, s.vserie, s.vnr_incep);
    loop
      vtext := o_doc_nr_text(s.vserie, vnr, s.vlatime);
      exit when pg_try_advisory_xact_lock(o_doc_nr_cheie(new.tip_doc, van, s.vserie, vnr))
                and not exists (select from doc d
                                 where d.tip_doc = new.tip_doc and o_an(d.data_doc) = van
                                   and o_nr_doc_serie(d.nr_doc) = s.vserie and o_nr_doc_numar(d.nr_doc) = vnr);
      vnr := vnr + 1;
    end loop;
    new.nr_doc := vtext;
  else
    vnr := o_nr_doc_numar(new.nr_doc);
    if vnr is not null then
      perform pg_advisory_xact_lock(o_doc_nr_cheie(new.tip_doc, van, o_nr_doc_serie(new.nr_doc), vnr));
    end if;
  end if;
  return new;
end $$;

create trigger doc_numerotare before insert on doc
  for each row execute function o_doc_numerotare();
