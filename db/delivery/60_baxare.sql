-- The discharge of a delivery note by whole boxes, for goods that leave only
-- in boxes and have a limited shelf life. The proposal (one row per line of
-- the note and lot proposed for it) is the session's own; the operator
-- adjusts the boxes per lot; o_stoc_scad_baxare writes the takes and marks
-- the note discharged in one transaction.
--
-- Boxes: a lot's standard box holds articol_baxare.uv_box units of its
-- article and lot (else of the article's other lots, else 1). A take is a
-- whole number of boxes, or the lot's whole balance (its last, partial box
-- goes whole): a box is never split.
-- Shelf life: a lot expired on the note's date is never proposed nor taken;
-- for an article with nr_zile_perisabilitate (the largest number of days
-- allowed since the lot entered), a lot older than that neither. Lots with
-- the nearest expiry first, then the oldest.
--
-- Refusals (db/ERRORS.md), all QR001:
--   "Document operat in stoc!"  "Document anulat, nu se opereaza in stoc!"
--   "Magazie necompletata, nu se opereaza in stoc!"
--   "Propunerea nu este a acestui aviz, reluati Operare Stoc Baxare"
--   "Aveti pozitii cu nr_bax_necesar<>nr_bax_propus !"
--   "Aveti pozitii cu cant_necesar<>cant_propus !"
--   "Cantitatea propusa din lotul <lot> (pozitia <scv>) nu este un numar intreg de baxuri"
--   "Lotul <lot> nu se poate livra (pozitia <scv>): expirat sau peste perisabilitate"
--   "Stoc insuficient la pozitia <scv> (<articol>)"

create table if not exists aoferta_stoc_lot_temp (
  id bigint generated always as identity,
  session_key text not null default qir_session_key(),
  data_doc date, tip_doc varchar(7), nr_doc varchar(15), scv integer,
  articol varchar(300),
  cod_la_producator varchar(25),
  magazie_sursa varchar(5),
  nr_bax_necesar numeric(18,2),
  nr_bax_stoc numeric(18,2),
  nr_bax_propus numeric(20,6),
  cant_necesar numeric(18,5),
  cant_sold numeric(20,6),
  cant_propus numeric(18,5),
  baxare_standard numeric(20,6),
  nr_bax_partial numeric(18,2),
  nr_bax_partial_stoc numeric(18,2),
  nr_zile_maxim_permise numeric(20,6),
  zile_ramase integer,
  lot varchar(50),
  data_expirare date,
  pret_cost numeric(20,6),
  data_nir date, tip_nir varchar(7), nr_nir varchar(15), scv_nir integer,
  constraint aoferta_stoc_lot_temp_pk primary key (id)
);
create index if not exists aoferta_stoc_lot_temp_sesiune on aoferta_stoc_lot_temp (session_key);

-- Boxes typed: the quantity follows (boxes times the standard box); a
-- quantity typed alone stays as typed.
create function o_baxare_cant_propus() returns trigger
language plpgsql as $$
begin
  if new.nr_bax_propus is distinct from old.nr_bax_propus and new.cant_propus is not distinct from old.cant_propus then
    new.cant_propus := coalesce(new.baxare_standard, 1) * coalesce(new.nr_bax_propus, 0);
  end if;
  return new;
end $$;
create trigger aoferta_stoc_lot_temp_bax before update on aoferta_stoc_lot_temp
  for each row execute function o_baxare_cant_propus();

-- The lots a line may take from, with their standard box and shelf life, on
-- the note's date (nearest expiry first, then the oldest entry).
create function o_baxare_loturi(particol text, pmag varchar[], pdata date)
returns table (data_doc date, tip_doc varchar, nr_doc varchar, scv integer, lot varchar, data_expirare date,
               cant_sold numeric, pret numeric, bax numeric, zile_ramase integer, zile_maxim numeric)
language sql stable as $$
  select l.data_doc, l.tip_doc, l.nr_doc, l.scv, e.lot, e.data_expirare, l.cant_sold, e.pret,
         coalesce((select b.uv_box from articol_baxare b where b.articol = particol and b.lot = e.lot and b.uv_box > 0),
                  (select max(b.uv_box) from articol_baxare b where b.articol = particol and b.uv_box > 0), 1),
         (e.data_expirare - pdata)::integer, a.nr_zile_perisabilitate
    from o_stoc_loturi(particol, pmag) l
    join doc_poz e on (e.data_doc, e.tip_doc, e.nr_doc, e.scv) = (l.data_doc, l.tip_doc, l.nr_doc, l.scv)
    left join articol a on a.articol = particol
   where l.cant_sold > 0
     and (e.data_expirare is null or e.data_expirare >= pdata)
     and (a.nr_zile_perisabilitate is null or pdata - l.data_doc <= a.nr_zile_perisabilitate)
   order by e.data_expirare nulls last, l.data_doc, l.tip_doc, l.nr_doc, l.scv
$$;

-- The proposal for the note in the warehouse: for each stock line what it
-- still needs, lot by lot, in whole boxes as far as the lots hold them.
create function o_stoc_scad_oferta_baxare_perisabilitate(pdatadoc date, ptipdoc text, pnrdoc text, pmag text)
returns boolean
language plpgsql as $$
declare
  c record;
  l record;
  vmag varchar[];
  vrest numeric;
  vbax numeric;
begin
  -- what is free once the orders whose closing has come gave theirs back
  perform o_cmdc_inchideri_ajunse(pdatadoc, ptipdoc, pnrdoc);
  delete from aoferta_stoc_lot_temp where session_key = qir_session_key();
  select array_agg(m) into vmag from o_stoc_magazii(pmag) m;
  for c in
    select x.scv, x.articol, x.cant, a.cod_la_producator
      from o_stoc_cerere(pdatadoc, ptipdoc, pnrdoc) x
      left join articol a on a.articol = x.articol
     where x.cant > 0
     order by x.scv
  loop
    -- what the line still needs, in units: lots boxed differently each give
    -- whole boxes of their own size
    vrest := c.cant;
    for l in select * from o_baxare_loturi(c.articol, vmag, pdatadoc) loop
      -- what the lines before took from this lot in the proposal is not there for this one
      vbax := least(floor(vrest / l.bax), greatest(floor((l.cant_sold - coalesce((select sum(t.cant_propus)
                  from aoferta_stoc_lot_temp t
                 where t.session_key = qir_session_key()
                   and (t.data_nir, t.tip_nir, t.nr_nir, t.scv_nir) = (l.data_doc, l.tip_doc, l.nr_doc, l.scv)), 0))
                / l.bax), 0));
      vrest := vrest - vbax * l.bax;
      insert into aoferta_stoc_lot_temp (data_doc, tip_doc, nr_doc, scv, articol, cod_la_producator, magazie_sursa,
                                         nr_bax_necesar, nr_bax_stoc, nr_bax_propus, cant_necesar, cant_sold,
                                         cant_propus, baxare_standard, nr_bax_partial, nr_bax_partial_stoc,
                                         nr_zile_maxim_permise, zile_ramase, lot, data_expirare, pret_cost,
                                         data_nir, tip_nir, nr_nir, scv_nir)
      values (pdatadoc, ptipdoc, pnrdoc, c.scv, c.articol, c.cod_la_producator, pmag,
              round(c.cant / l.bax, 2), floor(l.cant_sold / l.bax), vbax, c.cant, l.cant_sold,
              vbax * l.bax, l.bax, round(c.cant / l.bax - floor(c.cant / l.bax), 2),
              round(l.cant_sold / l.bax - floor(l.cant_sold / l.bax), 2),
              l.zile_maxim, l.zile_ramase, l.lot, l.data_expirare, l.pret,
              l.data_doc, l.tip_doc, l.nr_doc, l.scv);
    end loop;
  end loop;
  return true;
end $$;

-- "Scade Stoc": the session's proposal (which must be the note's) checked
-- line by line and written as the note's takes; the note stamped.
create function o_stoc_scad_baxare(pdatadoc date, ptipdoc text, pnrdoc text) returns boolean
language plpgsql set jit = off as $$
declare
  d doc;
  r record;
  vmag varchar[];
begin
  -- the goods of orders whose closing has come go back first (o_cmdc_inchideri_ajunse)
  perform o_cmdc_inchideri_ajunse(pdatadoc, ptipdoc, pnrdoc);
  d := o_doc_antet(pdatadoc, ptipdoc, pnrdoc, true);
  if d.data_stoc is not null and d.da_nu_scazut_total_stoc then
    raise exception using errcode = 'QR001', message = 'Document operat in stoc!';
  elsif d.data_anulare is not null then
    raise exception using errcode = 'QR001', message = 'Document anulat, nu se opereaza in stoc!';
  elsif coalesce(btrim(d.magazie_sursa), '') = '' then
    raise exception using errcode = 'QR001', message = 'Magazie necompletata, nu se opereaza in stoc!';
  end if;
  if not exists (select from aoferta_stoc_lot_temp t where t.session_key = qir_session_key())
     or exists (select from aoferta_stoc_lot_temp t where t.session_key = qir_session_key()
                   and (t.data_doc, t.tip_doc, t.nr_doc) is distinct from (pdatadoc, ptipdoc, pnrdoc)) then
    raise exception using errcode = 'QR001', message = 'Propunerea nu este a acestui aviz, reluati Operare Stoc Baxare';
  end if;
  perform set_config('qir.stoc_operare', 'da', true);
  d := o_stoc_antet_verificat(pdatadoc, ptipdoc, pnrdoc);
  -- what each line needs now against what its lots propose: boxes of one
  -- size add up to the boxes needed; boxes of lots boxed differently, each
  -- counted in its own size, to the quantity needed
  if exists (select from (select t.scv, max(t.nr_bax_necesar) as nec, sum(coalesce(t.nr_bax_propus, 0)) as prop,
                                 count(distinct coalesce(t.baxare_standard, 1)) as marimi,
                                 sum(coalesce(t.nr_bax_propus, 0) * coalesce(t.baxare_standard, 1)) as buc,
                                 max(t.cant_necesar) as cant
                            from aoferta_stoc_lot_temp t where t.session_key = qir_session_key()
                           group by t.scv) x
              where case when x.marimi <= 1 then round(x.prop, 2) <> x.nec
                         else round(x.buc, 5) <> x.cant end) then
    raise exception using errcode = 'QR001', message = 'Aveti pozitii cu nr_bax_necesar<>nr_bax_propus !';
  end if;
  if exists (select from (select t.scv, sum(coalesce(t.cant_propus, 0)) as prop
                            from aoferta_stoc_lot_temp t where t.session_key = qir_session_key()
                           group by t.scv) x
              full join (select c.scv, c.cant from o_stoc_cerere(pdatadoc, ptipdoc, pnrdoc) c where c.cant > 0) c
                on c.scv = x.scv
              where coalesce(x.prop, 0) <> coalesce(c.cant, 0)) then
    raise exception using errcode = 'QR001', message = 'Aveti pozitii cu cant_necesar<>cant_propus !';
  end if;
  vmag := array(select o_stoc_magazii(d.magazie_sursa));
  perform o_stoc_blocheaza_loturi(pdatadoc, ptipdoc, pnrdoc);
  -- each take from a lot the note's line may take from (its own article's,
  -- not expired, within the article's days), in whole boxes of the lot's
  -- own size or the lot's whole balance; the lot and its box are the
  -- database's, whatever the proposal's row says
  select t.lot, t.scv into r from aoferta_stoc_lot_temp t
    left join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (pdatadoc, ptipdoc, pnrdoc, t.scv)
   where t.session_key = qir_session_key() and coalesce(t.cant_propus, 0) <> 0
     and not exists (select from o_baxare_loturi(p.articol, vmag, pdatadoc) l
                      where (l.data_doc, l.tip_doc, l.nr_doc, l.scv) = (t.data_nir, t.tip_nir, t.nr_nir, t.scv_nir))
   order by t.scv, t.id limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Lotul %s nu se poate livra (pozitia %s): expirat sau peste perisabilitate', r.lot, r.scv);
  end if;
  select t.lot, t.scv into r from aoferta_stoc_lot_temp t
    join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (pdatadoc, ptipdoc, pnrdoc, t.scv)
    join lateral (select l.bax, l.cant_sold from o_baxare_loturi(p.articol, vmag, pdatadoc) l
                   where (l.data_doc, l.tip_doc, l.nr_doc, l.scv) = (t.data_nir, t.tip_nir, t.nr_nir, t.scv_nir)) l
      on true
   where t.session_key = qir_session_key() and coalesce(t.cant_propus, 0) <> 0
     and (t.cant_propus < 0
          or (t.cant_propus / l.bax <> floor(t.cant_propus / l.bax) and t.cant_propus <> l.cant_sold))
   order by t.scv, t.id limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Cantitatea propusa din lotul %s (pozitia %s) nu este un numar intreg de baxuri', r.lot, r.scv);
  end if;
  insert into doc_poz_stoc as s (data_doc_i, tip_doc_i, nr_doc_i, scv_i, data_doc_e, tip_doc_e, nr_doc_e, scv_e, cant)
  select t.data_nir, t.tip_nir, t.nr_nir, t.scv_nir, pdatadoc, ptipdoc, pnrdoc, t.scv, sum(t.cant_propus)
    from aoferta_stoc_lot_temp t
   where t.session_key = qir_session_key() and coalesce(t.cant_propus, 0) <> 0
   group by t.data_nir, t.tip_nir, t.nr_nir, t.scv_nir, t.scv
  on conflict on constraint doc_poz_stoc_pk do update set cant = s.cant + excluded.cant;
  perform o_stoc_verifica_loturi(pdatadoc, ptipdoc, pnrdoc);
  perform o_stoc_stampila(pdatadoc, ptipdoc, pnrdoc);
  perform o_actiuni_doc_ins(qir_emitent(), 'operare stoc baxare', pdatadoc, ptipdoc, pnrdoc);
  delete from aoferta_stoc_lot_temp where session_key = qir_session_key();
  perform set_config('qir.stoc_operare', '', true);
  return true;
end $$;

-- "Sterge articol": the line leaves the proposal and the note.
create function o_stoc_baxare_sterge_pozitie(pdatadoc date, ptipdoc text, pnrdoc text, pscv integer) returns boolean
language plpgsql as $$
begin
  perform o_doc_antet(pdatadoc, ptipdoc, pnrdoc, true);
  delete from aoferta_stoc_lot_temp t
   where t.session_key = qir_session_key() and (t.data_doc, t.tip_doc, t.nr_doc, t.scv) = (pdatadoc, ptipdoc, pnrdoc, pscv);
  delete from doc_poz p where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (pdatadoc, ptipdoc, pnrdoc, pscv);
  return true;
end $$;
