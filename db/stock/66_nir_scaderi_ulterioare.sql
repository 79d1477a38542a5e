-- Later decreases of a goods receipt ("NIR DocUlterioare").
--
-- The takes that concern a note are the doc_poz_stoc rows whose lot is a line
-- of the note itself (direct) or a line of another entry document that names
-- the note as its initial document (indirect: a receipt generated from a
-- transfer of the note's goods, a copy). The documents involved are:
--   * the exit documents of those takes ('iesire_directa', 'iesire_indirecta';
--     a document taking from both is indirect);
--   * the operated entry documents of those lots (the note itself, the
--     receipts whose lines name it, taken from or not), the receipts whose
--     cost shares name one of them as source, and the operated receipts
--     holding what one of the exits took (a transfer received in its
--     destination by generation or association: o_doc_detinatori)
--     ('receptie'); the takes of those receipts' lots count as the note's
--     own (indirect), and so on down the chain.
-- o_nir_scaderi_ulterioare lists them; o_nir_anulare_scaderi_ulterioare undoes
-- them: the stock operations of the exits (indirect ones first, newest first,
-- each after the receipts holding what it took), then, newest first, the stock operation of each receipt and its lines with
-- their cost shares. All of it in the caller's transaction: a refusal of any
-- step (closed period, goods given back and taken since...) leaves everything
-- as it was.

create function o_nir_scaderi_ulterioare_rand(pdata_doc date, ptip_doc text, pnr_doc text)
returns table (data_doc_e date, tip_doc_e varchar, nr_doc_e varchar, data_doc_i date, tip_doc_i varchar,
               nr_doc_i varchar, directa boolean)
language sql stable as $$
  -- the entry documents whose lots carry the note's goods: the note, the
  -- entry documents whose lines name it, and, from each of them on, the
  -- operated receipts holding what an exit of their lots took (a transfer
  -- received in its destination, by generation or association)
  with recursive intrari (data_doc, tip_doc, nr_doc) as (
    select pdata_doc, ptip_doc::varchar, pnr_doc::varchar
    union
    select p.data_doc, p.tip_doc, p.nr_doc from doc_poz p
     where (p.data_doc_initial, p.tip_doc_initial, p.nr_doc_initial) = (pdata_doc, ptip_doc::varchar, pnr_doc::varchar)
    union
    select h.data_doc, h.tip_doc, h.nr_doc
      from intrari i
     cross join lateral (select distinct s.data_doc_e, s.tip_doc_e, s.nr_doc_e from doc_poz_stoc s
                          where (s.data_doc_i, s.tip_doc_i, s.nr_doc_i) = (i.data_doc, i.tip_doc, i.nr_doc)) e
     cross join lateral o_doc_detinatori(e.data_doc_e, e.tip_doc_e, e.nr_doc_e) h
     where h.tip_doc = 'NIR' and h.rol in ('generare', 'asociere') and h.operat
  )
  select distinct s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.data_doc_i, s.tip_doc_i, s.nr_doc_i,
         (s.data_doc_i, s.tip_doc_i, s.nr_doc_i) = (pdata_doc, ptip_doc::varchar, pnr_doc::varchar)
    from doc_poz_stoc s
    join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i)
   where (s.data_doc_i, s.tip_doc_i, s.nr_doc_i) in (select i.data_doc, i.tip_doc, i.nr_doc from intrari i)
      or (p.data_doc_initial, p.tip_doc_initial, p.nr_doc_initial) = (pdata_doc, ptip_doc::varchar, pnr_doc::varchar)
$$;

create function o_nir_scaderi_ulterioare(pdata_doc date, ptip_doc text, pnr_doc text)
returns table (data_doc date, tip_doc varchar, nr_doc varchar, data_crono timestamp, data_stoc timestamp, rol text)
language sql stable as $$
  with r as (select * from o_nir_scaderi_ulterioare_rand(pdata_doc, ptip_doc, pnr_doc)),
  -- the operated entry documents of the note's goods: the note, the receipts
  -- whose lines name it, the documents whose lots were taken
  loturi as (select distinct p.data_doc, p.tip_doc, p.nr_doc
               from doc_poz p
               join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = (p.data_doc, p.tip_doc, p.nr_doc)
               join tip_doc t on t.tip_doc = d.tip_doc
              where t.stoc_intrare and d.data_stoc is not null and p.cant > 0
                and ((p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc::varchar, pnr_doc::varchar)
                     or (p.data_doc_initial, p.tip_doc_initial, p.nr_doc_initial)
                        = (pdata_doc, ptip_doc::varchar, pnr_doc::varchar))
             union
             select r.data_doc_i, r.tip_doc_i, r.nr_doc_i from r),
  intrari as (select l.data_doc, l.tip_doc, l.nr_doc from loturi l
              union
              select distinct n.data_doc, n.tip_doc, n.nr_doc
                from nir_poz_doc_sursa_poz n
                join loturi l on (l.data_doc, l.tip_doc, l.nr_doc) = (n.data_doc_sursa, n.tip_doc_sursa, n.nr_doc_sursa)
              union
              -- the operated receipts that hold what an exit took (a transfer
              -- received in its destination, by generation or association)
              select h.data_doc, h.tip_doc, h.nr_doc
                from (select distinct x.data_doc_e, x.tip_doc_e, x.nr_doc_e from r x) e
               cross join lateral o_doc_detinatori(e.data_doc_e, e.tip_doc_e, e.nr_doc_e) h
               where h.tip_doc = 'NIR' and h.rol in ('generare', 'asociere') and h.operat),
  iesiri as (select r.data_doc_e as data_doc, r.tip_doc_e as tip_doc, r.nr_doc_e as nr_doc, bool_and(r.directa) as directa
               from r
              where (r.data_doc_e, r.tip_doc_e, r.nr_doc_e) not in (select i.data_doc, i.tip_doc, i.nr_doc from intrari i)
              group by 1, 2, 3),
  toate as (select e.data_doc, e.tip_doc, e.nr_doc,
                   case when e.directa then 'iesire_directa' else 'iesire_indirecta' end as rol from iesiri e
            union all
            select i.data_doc, i.tip_doc, i.nr_doc, 'receptie' from intrari i)
  select t.data_doc, t.tip_doc, t.nr_doc, d.data_crono, d.data_stoc, t.rol
    from toate t
    join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = (t.data_doc, t.tip_doc, t.nr_doc)
   order by d.data_crono, t.data_doc, t.tip_doc, t.nr_doc
$$;

-- Undoes the later decreases of a note; returns how many exit documents of
-- each kind and how many receipts had their stock operation cancelled.
-- pdocumente: the documents the operator was shown, one a line as
-- 'YYYY-MM-DD TIP NR' in any order; when given, the undo is refused unless
-- the documents involved now are exactly those (one was made or undone
-- since), so that nothing the operator did not see is undone.
-- Refusals (QR001): an unknown note, a list that changed since it was shown,
-- a document of the list held by a valid document outside it (an invoice of
-- a delivery note that took the goods, ...: named), and those of
-- o_stoc_scad_anul.
create function o_nir_anulare_scaderi_ulterioare(pdata_doc date, ptip_doc text, pnr_doc text,
                                                 pemitent text default null, pdocumente text default null)
returns table (nr_indirecte integer, nr_directe integer, nr_receptii integer)
language plpgsql as $$
declare
  d record;
  vr record;
  vind integer := 0;
  vdir integer := 0;
  vrec integer := 0;
begin
  -- the note first: two operators undoing the same note run one after the other
  perform 1 from doc x where (x.data_doc, x.tip_doc, x.nr_doc) = (pdata_doc, ptip_doc, pnr_doc) for update;
  if not found then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s %s din %s nu exista.', ptip_doc, pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'));
  end if;
  create temp table if not exists tmp_nir_scaderi_ulterioare (
    data_doc date, tip_doc varchar, nr_doc varchar, data_crono timestamp, data_stoc timestamp, rol text)
    on commit drop;
  truncate tmp_nir_scaderi_ulterioare;
  insert into tmp_nir_scaderi_ulterioare select * from o_nir_scaderi_ulterioare(pdata_doc, ptip_doc, pnr_doc);
  if pdocumente is not null
     and (select coalesce(string_agg(distinct k, E'\n' order by k), '')
            from (select concat_ws(' ', to_char(t.data_doc, 'YYYY-MM-DD'), t.tip_doc, t.nr_doc) as k
                    from tmp_nir_scaderi_ulterioare t) x)
         <> (select coalesce(string_agg(distinct k, E'\n' order by k), '')
               from unnest(string_to_array(pdocumente, E'\n')) k where k <> '') then
    raise exception using errcode = 'QR001',
      message = 'Lista documentelor s-a schimbat intre timp si a fost recitita. Verificati-o si reluati anularea.',
      detail = format('%s %s din %s', ptip_doc, pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'));
  end if;
  -- only what no other valid document holds is undone: a document of the
  -- list held by one outside it (a note's invoice, its red copy, the
  -- handover note made with a voucher...) stops the undo, naming it. A
  -- receipt not operated holds no stock (it is not operated unless its
  -- source still sends what it brings in).
  select t.tip_doc, t.nr_doc, t.data_doc, h.denumire into vr
    from tmp_nir_scaderi_ulterioare t
   cross join lateral o_doc_detinatori(t.data_doc, t.tip_doc, t.nr_doc) h
   where (h.data_doc, h.tip_doc, h.nr_doc) not in (select x.data_doc, x.tip_doc, x.nr_doc from tmp_nir_scaderi_ulterioare x)
     and not (h.tip_doc = 'NIR' and h.rol in ('generare', 'asociere') and not h.operat)
   order by t.data_crono desc, t.data_doc desc, t.tip_doc, t.nr_doc desc, h.data_doc, h.tip_doc, h.nr_doc
   limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Operatiune refuzata! %s %s din %s este detinut de %s, pe care anularea nu il anuleaza: '
                       'anulati-l intai', vr.tip_doc, vr.nr_doc, to_char(vr.data_doc, 'DD.MM.YYYY'), vr.denumire),
      detail = format('%s %s din %s', ptip_doc, pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'));
  end if;
  for d in select * from tmp_nir_scaderi_ulterioare t
            where t.rol in ('iesire_indirecta', 'iesire_directa')
            order by t.rol = 'iesire_directa', t.data_crono desc, t.data_doc desc, t.tip_doc, t.nr_doc desc
  loop
    if o_nir_doc_operat(d.data_doc, d.tip_doc, d.nr_doc) then
      -- the receipts of the list holding what the exit took go first: while
      -- one is operated, the exit's operation is not cancelled
      for vr in select t.* from tmp_nir_scaderi_ulterioare t
                 join o_doc_detinatori(d.data_doc, d.tip_doc, d.nr_doc) h
                   on (h.data_doc, h.tip_doc, h.nr_doc) = (t.data_doc, t.tip_doc, t.nr_doc)
                where t.rol = 'receptie' and h.rol in ('generare', 'asociere') and h.operat
                order by t.data_crono desc, t.data_doc desc, t.tip_doc, t.nr_doc desc
      loop
        perform o_stoc_scad_anul(pemitent, vr.data_doc, vr.tip_doc, vr.nr_doc);
        vrec := vrec + 1;
      end loop;
      perform o_stoc_scad_anul(pemitent, d.data_doc, d.tip_doc, d.nr_doc);
      if d.rol = 'iesire_directa' then vdir := vdir + 1; else vind := vind + 1; end if;
    end if;
  end loop;
  for d in select * from tmp_nir_scaderi_ulterioare t where t.rol = 'receptie'
            order by t.data_crono desc, t.data_doc desc, t.tip_doc, t.nr_doc desc
  loop
    if o_nir_doc_operat(d.data_doc, d.tip_doc, d.nr_doc) then
      perform o_stoc_scad_anul(pemitent, d.data_doc, d.tip_doc, d.nr_doc);
      vrec := vrec + 1;
    end if;
    delete from nir_poz_doc_sursa_poz n where (n.data_doc, n.tip_doc, n.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc);
    delete from nir_poz_alte_chelt n where (n.data_doc, n.tip_doc, n.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc);
    delete from nir_poz_imp_taxa n where (n.data_doc, n.tip_doc, n.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc);
    delete from doc_poz p where (p.data_doc, p.tip_doc, p.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc);
  end loop;
  drop table tmp_nir_scaderi_ulterioare;
  return query select vind, vdir, vrec;
end $$;

-- Whether a document's stock operation is in force (stamped, or holding takes).
create function o_nir_doc_operat(pdata_doc date, ptip_doc text, pnr_doc text) returns boolean
language sql stable as $$
  select exists (select from doc x where (x.data_doc, x.tip_doc, x.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
                                     and x.data_stoc is not null)
      or exists (select from doc_poz_stoc s
                  where (s.data_doc_e, s.tip_doc_e, s.nr_doc_e) = (pdata_doc, ptip_doc, pnr_doc))
$$;
