-- Client delivery notes (kind "AVZ_C"): the discharge of a note from stock.
-- Refusals follow db/ERRORS.md. Lock order as every stock writer
-- (db/stock/20_stoc_scad.sql): the header, then its lines, then the lots.

-- What a note's lines ask that the stock discharge itself does not check:
--  * a line with a chosen lot takes goods of that lot from the note's
--    warehouse (or those under it): a lot that the warehouse does not hold
--    is refused;
--  * a custody note returns (negative lines) at most what was lent to the
--    partner of that article on operated custody notes, less what came back.
create function o_aviz_verifica_pozitii(pdatadoc date, ptipdoc text, pnrdoc text) returns void
language plpgsql stable as $$
declare
  d doc;
  vmag varchar[];
  r record;
  vrez record;
begin
  select * into d from doc where data_doc = pdatadoc and tip_doc = ptipdoc and nr_doc = pnrdoc;
  select * into vrez from o_stoc_rezervare_a(pdatadoc, ptipdoc, pnrdoc);
  select array_agg(m) into vmag from o_stoc_magazii(d.magazie_sursa) m;
  select p.scv, p.articol, p.lot into r
    from doc_poz p
   where p.data_doc = pdatadoc and p.tip_doc = ptipdoc and p.nr_doc = pnrdoc
     and p.cant > 0 and coalesce(p.lot, '') <> ''
     and not exists (select from o_stoc_loturi(p.articol, vmag, vrez.data_doc, vrez.tip_doc, vrez.nr_doc) l
                       join doc_poz e on e.data_doc = l.data_doc and e.tip_doc = l.tip_doc
                                     and e.nr_doc = l.nr_doc and e.scv = l.scv
                      where e.lot = p.lot)
   order by p.scv limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Lotul %s nu se afla in magazia %s (pozitia %s, %s)', r.lot, d.magazie_sursa, r.scv, r.articol),
      detail = format('%s %s din %s', ptipdoc, pnrdoc, to_char(pdatadoc, 'DD.MM.YYYY'));
  end if;
  if d.tip_doc_fel is distinct from 'Custodie' then
    return;
  end if;
  select p.scv, p.articol into r
    from (select p.articol, min(p.scv) as scv, -sum(p.cant) as retur
            from doc_poz p
           where p.data_doc = pdatadoc and p.tip_doc = ptipdoc and p.nr_doc = pnrdoc and p.cant < 0
           group by p.articol) p
   where p.retur > coalesce((select sum(x.cant)
                                from doc o join doc_poz x on x.data_doc = o.data_doc and x.tip_doc = o.tip_doc
                                                         and x.nr_doc = o.nr_doc
                               where o.tip_doc = 'AVZ_C' and o.tip_doc_fel = 'Custodie' and o.data_stoc is not null
                                 and o.partener is not distinct from d.partener and x.articol = p.articol
                                 and (o.data_doc, o.tip_doc, o.nr_doc) <> (pdatadoc, ptipdoc, pnrdoc)), 0)
   order by p.scv limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Cantitatea returnata din custodie depaseste cantitatea data in custodie (pozitia %s, %s)', r.scv, r.articol),
      detail = format('%s %s din %s', ptipdoc, pnrdoc, to_char(pdatadoc, 'DD.MM.YYYY'));
  end if;
end $$;

-- The remaining request of the note's stock lines that name a lot (a note
-- only takes: its positive lines less what they took already).
create function o_aviz_cerere_loturi(pdatadoc date, ptipdoc text, pnrdoc text)
returns table (scv integer, articol varchar, lot varchar, cant numeric)
language sql stable as $$
  select p.scv, p.articol, p.lot,
         p.cant - coalesce((select sum(s.cant) from doc_poz_stoc s
                             where s.data_doc_e = p.data_doc and s.tip_doc_e = p.tip_doc
                               and s.nr_doc_e = p.nr_doc and s.scv_e = p.scv), 0)
    from doc_poz p
    left join articol a on a.articol = p.articol
   where p.data_doc = pdatadoc and p.tip_doc = ptipdoc and p.nr_doc = pnrdoc
     and p.cant > 0 and coalesce(p.lot, '') <> '' and coalesce(a.da_nu_stocabil, true)
$$;

-- The lines that name a lot take their remainder from that lot only: the
-- entry lines of the article carrying that lot in the note's warehouse set,
-- oldest first, several lines of one lot sharing it in line order. A line
-- that its lot does not cover is refused ("Stoc insuficient la pozitia"):
-- nothing is taken. Runs under the lots' locks, before the other lines take
-- FIFO from what is left, so a chosen lot is never used up by a line that
-- did not choose it. The lots of each (article, lot) are looked up once
-- (materialized), whatever the planner guesses of the note's size.
create function o_aviz_scad_loturi_alese(pdatadoc date, ptipdoc text, pnrdoc text) returns void
language plpgsql set jit = off set plan_cache_mode = force_generic_plan as $$
declare
  vmag varchar[];
  r record;
  vrez record;
begin
  if not exists (select from o_aviz_cerere_loturi(pdatadoc, ptipdoc, pnrdoc) c where c.cant > 0) then
    return;
  end if;
  perform set_config('qir.stoc_operare', 'da', true);
  perform o_stoc_blocheaza_loturi(pdatadoc, ptipdoc, pnrdoc);
  select * into vrez from o_stoc_rezervare_a(pdatadoc, ptipdoc, pnrdoc);
  select array_agg(m) into vmag from o_stoc_magazii((select d.magazie_sursa from doc d
    where d.data_doc = pdatadoc and d.tip_doc = ptipdoc and d.nr_doc = pnrdoc)) m;
  with luari as materialized (
    select c.scv, c.articol, c.lot, sum(c.cant) over w - c.cant as c0, sum(c.cant) over w as c1
      from o_aviz_cerere_loturi(pdatadoc, ptipdoc, pnrdoc) c
     where c.cant > 0
    window w as (partition by c.articol, c.lot order by c.scv)
  ), loturi as materialized (
    select l.data_doc, l.tip_doc, l.nr_doc, l.scv, a.articol, a.lot,
           sum(l.cant_sold) over w - l.cant_sold as l0, sum(l.cant_sold) over w as l1
      from (select distinct x.articol, x.lot from luari x) a
      cross join lateral o_stoc_loturi(a.articol, vmag, vrez.data_doc, vrez.tip_doc, vrez.nr_doc) l
      join doc_poz e on e.data_doc = l.data_doc and e.tip_doc = l.tip_doc and e.nr_doc = l.nr_doc and e.scv = l.scv
     where l.cant_sold > 0 and e.lot = a.lot
    window w as (partition by a.articol, a.lot
                 order by l.data_doc_initial, l.data_doc, l.tip_doc, l.nr_doc, l.scv)
  )
  insert into doc_poz_stoc as s (data_doc_e, tip_doc_e, nr_doc_e, scv_e, data_doc_i, tip_doc_i, nr_doc_i, scv_i, cant)
  select pdatadoc, ptipdoc, pnrdoc, x.scv, l.data_doc, l.tip_doc, l.nr_doc, l.scv,
         least(x.c1, l.l1) - greatest(x.c0, l.l0)
    from luari x join loturi l on l.articol = x.articol and l.lot = x.lot
   where least(x.c1, l.l1) > greatest(x.c0, l.l0)
  on conflict on constraint doc_poz_stoc_pk do update set cant = s.cant + excluded.cant;
  select c.scv, c.articol into r
    from o_aviz_cerere_loturi(pdatadoc, ptipdoc, pnrdoc) c
   where c.cant > 0
   order by c.scv limit 1;
  if found then
    raise exception using errcode = 'QR001', message = format('Stoc insuficient la pozitia %s (%s)', r.scv, r.articol),
      detail = format('%s %s din %s', ptipdoc, pnrdoc, to_char(pdatadoc, 'DD.MM.YYYY'));
  end if;
  perform set_config('qir.stoc_operare', '', true);
  -- the discharge that follows finds the note's lots locked
  perform set_config('qir.stoc_loturi_blocate', concat_ws('|', pdatadoc, ptipdoc, pnrdoc), true);
end $$;

-- The delivery note's discharge: the lines' checks above, the lines with a
-- chosen lot from their lot, then the stock discharge of every document
-- (FIFO over the lots of the warehouse set for the other lines), answering
-- with a text. A note that cannot be operated (already operated,
-- cancelled, without a warehouse) gets the reason as the answer; real
-- errors are raised.
-- (jit off for everything it calls, as the stock discharge itself: the
-- note's checks planned for a large note cost enough to be compiled, and
-- compiling their inlined lookups took longer than running them, up to
-- minutes for a 1,000-line note after a small one in the same session)
create function o_stoc_scad_aviz(pdatadoc date, ptipdoc text, pnrdoc text, pemitent text) returns text
language plpgsql set jit = off as $$
declare
  d doc;
begin
  -- the goods of orders whose closing has come go back first (before any
  -- lock: o_cmdc_inchideri_ajunse)
  perform o_cmdc_inchideri_ajunse(pdatadoc, ptipdoc, pnrdoc);
  -- the header first (lock order), as the discharge takes it
  d := o_doc_antet(pdatadoc, ptipdoc, pnrdoc, true);
  if d.data_anulare is not null then
    return 'Document anulat, nu se opereaza in stoc';
  elsif coalesce(d.magazie_sursa, '') = '' then
    return 'Magazie necompletata, nu se opereaza in stoc';
  elsif d.data_stoc is not null and d.da_nu_scazut_total_stoc then
    return 'Document operat total in stoc';
  end if;
  perform o_aviz_verifica_pozitii(pdatadoc, ptipdoc, pnrdoc);
  -- the period and the quantities before any take
  perform o_stoc_antet_verificat(pdatadoc, ptipdoc, pnrdoc);
  perform o_aviz_scad_loturi_alese(pdatadoc, ptipdoc, pnrdoc);
  perform o_stoc_scad_intern(pdatadoc, ptipdoc, pnrdoc, false);
  return 'S-a operat scaderea stocului';
end $$;
