-- Values of a document line and the header totals kept from the lines.
--
-- Rounding of a line (one rule for the database, the client's totals check,
-- the print, the cash register and the e-invoice):
--   value     = cant * pret, rounded to 2 decimals, half to even
--   VAT       = cant * pret * proc_tva / 100, rounded to 2 decimals, half to even
-- A missing quantity, price or rate counts as 0. The header sums the rounded
-- line values; nothing is rounded again, so the header's total is the one
-- amount the invoice states everywhere (paper, rest to collect, e-invoice).

-- Half to even: a value exactly half-way at the first dropped digit goes to
-- the even neighbour (0.125 -> 0.12, 0.135 -> 0.14, -0.125 -> -0.12), any
-- other value to the nearer one. With x = pv * 2 * 10^ps, a half-way value
-- makes x an odd integer, and its truncation to ps decimals is even exactly
-- when x is one more than a multiple of 4 (|x mod 4| = 1): then the
-- truncation is the answer; round() (halves away from zero) gives every
-- other answer (for any ps from -16 up, where 10^ps is exact). The result
-- has the scale of trunc() and round().
-- pv is read twice, once in the test and once in the answer: the planner
-- inlines the call only when an argument it reads more than once costs at
-- most ten operators, and a caller's expression in pv's place is evaluated
-- once per reading.
-- Not declared strict (a null argument gives null all the same: every branch
-- of the case is null then): the planner never inlines a strict function
-- whose body is a case, and a call per row costs the invoice search about
-- three times the rounding itself.
create function o_round_half_even(pv numeric, ps integer) returns numeric
language sql immutable parallel safe as $$
  select case
           when abs(mod(pv * trim_scale(2 * power(10::numeric, ps)), 4)) = 1 then trunc(pv, ps)
           else round(pv, ps)
         end
$$;

-- o_round_half_even written out for 2 decimals, so that the planner inlines
-- the line functions into the totals' queries (their arguments are columns).
create function o_doc_poz_val(pcant numeric, ppret numeric) returns numeric
language sql immutable parallel safe as $$
  select case
           when abs((coalesce(pcant, 0) * coalesce(ppret, 0)) - trunc((coalesce(pcant, 0) * coalesce(ppret, 0)), 2)) = 0.005 and mod(trunc((coalesce(pcant, 0) * coalesce(ppret, 0)), 2) * 100, 2) = 0
           then trunc((coalesce(pcant, 0) * coalesce(ppret, 0)), 2)
           else round((coalesce(pcant, 0) * coalesce(ppret, 0)), 2)
         end
$$;

create function o_doc_poz_val_tva(pcant numeric, ppret numeric, pproc_tva numeric) returns numeric
language sql immutable parallel safe as $$
  select case
           when abs((coalesce(pcant, 0) * coalesce(ppret, 0) * coalesce(pproc_tva, 0) * 0.01) - trunc((coalesce(pcant, 0) * coalesce(ppret, 0) * coalesce(pproc_tva, 0) * 0.01), 2)) = 0.005 and mod(trunc((coalesce(pcant, 0) * coalesce(ppret, 0) * coalesce(pproc_tva, 0) * 0.01), 2) * 100, 2) = 0
           then trunc((coalesce(pcant, 0) * coalesce(ppret, 0) * coalesce(pproc_tva, 0) * 0.01), 2)
           else round((coalesce(pcant, 0) * coalesce(ppret, 0) * coalesce(pproc_tva, 0) * 0.01), 2)
         end
$$;

-- The totals of a document recomputed from its lines (for checks and repairs;
-- the triggers keep the stored ones).
create function o_doc_totaluri_din_pozitii(pdata_doc date, ptip_doc text, pnr_doc text,
  out val_mon numeric, out val_mon_marfa numeric, out val_mon_tva numeric,
  out val_mon_avans numeric, out val_mon_avans_tva numeric, out val_mon_acciza numeric)
language sql stable as $$
  select coalesce(sum(o_doc_poz_val(cant, pret) + o_doc_poz_val_tva(cant, pret, proc_tva)), 0),
         coalesce(sum(o_doc_poz_val(cant, pret)), 0),
         coalesce(sum(o_doc_poz_val_tva(cant, pret, proc_tva)), 0),
         coalesce(sum(o_doc_poz_val(cant, pret)) filter (where da_nu_avans), 0),
         coalesce(sum(o_doc_poz_val_tva(cant, pret, proc_tva)) filter (where da_nu_avans), 0),
         coalesce(sum(coalesce(val_lei_acciza, 0)), 0)
  from doc_poz
  where data_doc = pdata_doc and tip_doc = ptip_doc and nr_doc = pnr_doc
$$;

-- Header totals from the lines, for the kinds whose tip_doc.val_din_pozitii
-- is true:
--   val_mon_marfa     = sum of the lines' values
--   val_mon_tva       = sum of the lines' VAT
--   val_mon           = val_mon_marfa + val_mon_tva (negative on a storno)
--   val_mon_avans     = sum of the values of the advance lines (da_nu_avans)
--   val_mon_avans_tva = sum of the VAT of the advance lines
--   val_mon_acciza    = sum of the lines' val_lei_acciza
-- One trigger per statement, on its transition tables: the change of every
-- touched document is one aggregate over the statement's rows (+ the new
-- lines, - the old ones; an update that moves lines between documents lowers
-- the one and raises the other), added to the stored header. The header
-- update waits for any other writer of the same header and adds on top of
-- what that writer stored, so concurrent statements never lose a change.
-- A statement touching one document (the usual case: an editor's post, a
-- document's lines) updates its header by key; a statement touching several
-- updates them in one set-based statement (an update first locks them in key
-- order, as two editors moving lines between the same documents would
-- otherwise deadlock).
create function o_doc_poz_totaluri() returns trigger
language plpgsql as $$
declare
  r record;
begin
  -- One document (the key of all the statement's rows is one): one update by
  -- key, its change one aggregate over the transition table (found: done).
  -- Both subqueries run once; the key is a value, so the header is found by
  -- its primary key whatever the statistics say.
  if tg_op = 'INSERT' then
    update doc d
       set (val_mon, val_mon_marfa, val_mon_tva, val_mon_avans, val_mon_avans_tva, val_mon_acciza) =
           (select d.val_mon + s.marfa + s.tva, d.val_mon_marfa + s.marfa, d.val_mon_tva + s.tva,
                   d.val_mon_avans + s.avans, d.val_mon_avans_tva + s.avans_tva, d.val_mon_acciza + s.acciza
              from (select sum(o_doc_poz_val(cant, pret)) as marfa,
                           sum(o_doc_poz_val_tva(cant, pret, proc_tva)) as tva,
                           coalesce(sum(o_doc_poz_val(cant, pret)) filter (where da_nu_avans), 0) as avans,
                           coalesce(sum(o_doc_poz_val_tva(cant, pret, proc_tva)) filter (where da_nu_avans), 0) as avans_tva,
                           sum(coalesce(val_lei_acciza, 0)) as acciza
                      from nou) s)
     where (d.data_doc, d.tip_doc, d.nr_doc) =
           (select min(data_doc), min(tip_doc), min(nr_doc) from nou
            having min(data_doc) = max(data_doc) and min(tip_doc) = max(tip_doc) and min(nr_doc) = max(nr_doc))
       and exists (select from tip_doc t where t.tip_doc = d.tip_doc and t.val_din_pozitii);
    if found then
      return null;
    end if;
  elsif tg_op = 'DELETE' then
    update doc d
       set (val_mon, val_mon_marfa, val_mon_tva, val_mon_avans, val_mon_avans_tva, val_mon_acciza) =
           (select d.val_mon - s.marfa - s.tva, d.val_mon_marfa - s.marfa, d.val_mon_tva - s.tva,
                   d.val_mon_avans - s.avans, d.val_mon_avans_tva - s.avans_tva, d.val_mon_acciza - s.acciza
              from (select sum(o_doc_poz_val(cant, pret)) as marfa,
                           sum(o_doc_poz_val_tva(cant, pret, proc_tva)) as tva,
                           coalesce(sum(o_doc_poz_val(cant, pret)) filter (where da_nu_avans), 0) as avans,
                           coalesce(sum(o_doc_poz_val_tva(cant, pret, proc_tva)) filter (where da_nu_avans), 0) as avans_tva,
                           sum(coalesce(val_lei_acciza, 0)) as acciza
                      from vechi) s)
     where (d.data_doc, d.tip_doc, d.nr_doc) =
           (select min(data_doc), min(tip_doc), min(nr_doc) from vechi
            having min(data_doc) = max(data_doc) and min(tip_doc) = max(tip_doc) and min(nr_doc) = max(nr_doc))
       and exists (select from tip_doc t where t.tip_doc = d.tip_doc and t.val_din_pozitii);
    if found then
      return null;
    end if;
  else
    -- an update: the change of its rows (+ new, - old); nothing to do when it changed no value
    select min(data_doc) as data_doc, min(tip_doc) as tip_doc, min(nr_doc) as nr_doc,
           min(data_doc) = max(data_doc) and min(tip_doc) = max(tip_doc) and min(nr_doc) = max(nr_doc) as unul,
           sum(semn * o_doc_poz_val(cant, pret)) as marfa,
           sum(semn * o_doc_poz_val_tva(cant, pret, proc_tva)) as tva,
           coalesce(sum(semn * o_doc_poz_val(cant, pret)) filter (where da_nu_avans), 0) as avans,
           coalesce(sum(semn * o_doc_poz_val_tva(cant, pret, proc_tva)) filter (where da_nu_avans), 0) as avans_tva,
           sum(semn * coalesce(val_lei_acciza, 0)) as acciza
      into r
      from (select 1 as semn, data_doc, tip_doc, nr_doc, cant, pret, proc_tva, da_nu_avans, val_lei_acciza from nou
            union all
            select -1, data_doc, tip_doc, nr_doc, cant, pret, proc_tva, da_nu_avans, val_lei_acciza from vechi) v;
    if r.unul is null then  -- no rows
      return null;
    elsif r.unul then       -- one document: its header by key
      if r.marfa <> 0 or r.tva <> 0 or r.avans <> 0 or r.avans_tva <> 0 or r.acciza <> 0 then
        update doc d
           set val_mon = d.val_mon + r.marfa + r.tva,
               val_mon_marfa = d.val_mon_marfa + r.marfa,
               val_mon_tva = d.val_mon_tva + r.tva,
               val_mon_avans = d.val_mon_avans + r.avans,
               val_mon_avans_tva = d.val_mon_avans_tva + r.avans_tva,
               val_mon_acciza = d.val_mon_acciza + r.acciza
         where d.data_doc = r.data_doc and d.tip_doc = r.tip_doc and d.nr_doc = r.nr_doc
           and exists (select from tip_doc t where t.tip_doc = r.tip_doc and t.val_din_pozitii);
      end if;
      return null;
    end if;
  end if;
  -- several documents (or none, or a kind whose totals are not kept): one set-based update
  if tg_op = 'INSERT' then
    update doc d
       set val_mon = d.val_mon + s.marfa + s.tva,
           val_mon_marfa = d.val_mon_marfa + s.marfa,
           val_mon_tva = d.val_mon_tva + s.tva,
           val_mon_avans = d.val_mon_avans + s.avans,
           val_mon_avans_tva = d.val_mon_avans_tva + s.avans_tva,
           val_mon_acciza = d.val_mon_acciza + s.acciza
      from (select data_doc, tip_doc, nr_doc,
                   sum(o_doc_poz_val(cant, pret)) as marfa,
                   sum(o_doc_poz_val_tva(cant, pret, proc_tva)) as tva,
                   coalesce(sum(o_doc_poz_val(cant, pret)) filter (where da_nu_avans), 0) as avans,
                   coalesce(sum(o_doc_poz_val_tva(cant, pret, proc_tva)) filter (where da_nu_avans), 0) as avans_tva,
                   sum(coalesce(val_lei_acciza, 0)) as acciza
              from nou group by data_doc, tip_doc, nr_doc) s
      join tip_doc t on t.tip_doc = s.tip_doc and t.val_din_pozitii
     where d.data_doc = s.data_doc and d.tip_doc = s.tip_doc and d.nr_doc = s.nr_doc;
  elsif tg_op = 'DELETE' then
    update doc d
       set val_mon = d.val_mon - s.marfa - s.tva,
           val_mon_marfa = d.val_mon_marfa - s.marfa,
           val_mon_tva = d.val_mon_tva - s.tva,
           val_mon_avans = d.val_mon_avans - s.avans,
           val_mon_avans_tva = d.val_mon_avans_tva - s.avans_tva,
           val_mon_acciza = d.val_mon_acciza - s.acciza
      from (select data_doc, tip_doc, nr_doc,
                   sum(o_doc_poz_val(cant, pret)) as marfa,
                   sum(o_doc_poz_val_tva(cant, pret, proc_tva)) as tva,
                   coalesce(sum(o_doc_poz_val(cant, pret)) filter (where da_nu_avans), 0) as avans,
                   coalesce(sum(o_doc_poz_val_tva(cant, pret, proc_tva)) filter (where da_nu_avans), 0) as avans_tva,
                   sum(coalesce(val_lei_acciza, 0)) as acciza
              from vechi group by data_doc, tip_doc, nr_doc) s
      join tip_doc t on t.tip_doc = s.tip_doc and t.val_din_pozitii
     where d.data_doc = s.data_doc and d.tip_doc = s.tip_doc and d.nr_doc = s.nr_doc;
  else
    perform 1 from doc d
     where (d.data_doc, d.tip_doc, d.nr_doc) in
           (select data_doc, tip_doc, nr_doc from nou union select data_doc, tip_doc, nr_doc from vechi)
     order by d.data_doc, d.tip_doc, d.nr_doc
       for no key update;
    update doc d
       set val_mon = d.val_mon + s.marfa + s.tva,
           val_mon_marfa = d.val_mon_marfa + s.marfa,
           val_mon_tva = d.val_mon_tva + s.tva,
           val_mon_avans = d.val_mon_avans + s.avans,
           val_mon_avans_tva = d.val_mon_avans_tva + s.avans_tva,
           val_mon_acciza = d.val_mon_acciza + s.acciza
      from (select data_doc, tip_doc, nr_doc,
                   sum(semn * o_doc_poz_val(cant, pret)) as marfa,
                   sum(semn * o_doc_poz_val_tva(cant, pret, proc_tva)) as tva,
                   coalesce(sum(semn * o_doc_poz_val(cant, pret)) filter (where da_nu_avans), 0) as avans,
                   coalesce(sum(semn * o_doc_poz_val_tva(cant, pret, proc_tva)) filter (where da_nu_avans), 0) as avans_tva,
                   sum(semn * coalesce(val_lei_acciza, 0)) as acciza
              from (select 1 as semn, data_doc, tip_doc, nr_doc, cant, pret, proc_tva, da_nu_avans, val_lei_acciza from nou
                    union all
                    select -1, data_doc, tip_doc, nr_doc, cant, pret, proc_tva, da_nu_avans, val_lei_acciza from vechi) v
             group by data_doc, tip_doc, nr_doc) s
      join tip_doc t on t.tip_doc = s.tip_doc and t.val_din_pozitii
     where d.data_doc = s.data_doc and d.tip_doc = s.tip_doc and d.nr_doc = s.nr_doc;
  end if;
  return null;
end $$;
create trigger doc_poz_totaluri_ins after insert on doc_poz
  referencing new table as nou for each statement execute function o_doc_poz_totaluri();
create trigger doc_poz_totaluri_del after delete on doc_poz
  referencing old table as vechi for each statement execute function o_doc_poz_totaluri();
create trigger doc_poz_totaluri_upd after update on doc_poz
  referencing old table as vechi new table as nou for each statement execute function o_doc_poz_totaluri();

-- Collected totals of the settled document from doc_fin, by the kind of the
-- financial document (tip_doc.sens_fin 'PL' pays back, anything else
-- collects) and the row:
--   da_nu_garantie                 -> val_mon_inc_gar / val_mon_pl_gar
--   tip_doc.da_nu_fin_previz       -> val_mon_inc_previz / val_mon_pl_previz
--   otherwise                      -> val_mon_inc / val_mon_pl
-- each the sum of val_com of the financial documents not cancelled
-- (data_anulare empty): a cancelled receipt no longer counts, as a deleted
-- one does not. One trigger per row; every change adds its difference to the
-- header, and cancelling or restoring a financial document takes its
-- settlements out of its documents' totals or puts them back.
create function o_doc_fin_aplica(pdata_doc date, ptip_doc text, pnr_doc text, ptip_doc_fin text,
                                 pgarantie boolean, pval numeric) returns void
language plpgsql as $$
declare
  vpl boolean;
  vprev boolean;
begin
  select coalesce(sens_fin = 'PL', false), da_nu_fin_previz into vpl, vprev from tip_doc where tip_doc = ptip_doc_fin;
  vpl := coalesce(vpl, false);
  vprev := coalesce(vprev, false) and not pgarantie;
  update doc
     set val_mon_inc = val_mon_inc + case when not vpl and not pgarantie and not vprev then pval else 0 end,
         val_mon_pl = val_mon_pl + case when vpl and not pgarantie and not vprev then pval else 0 end,
         val_mon_inc_previz = val_mon_inc_previz + case when not vpl and vprev then pval else 0 end,
         val_mon_pl_previz = val_mon_pl_previz + case when vpl and vprev then pval else 0 end,
         val_mon_inc_gar = val_mon_inc_gar + case when not vpl and pgarantie then pval else 0 end,
         val_mon_pl_gar = val_mon_pl_gar + case when vpl and pgarantie then pval else 0 end
   where data_doc = pdata_doc and tip_doc = ptip_doc and nr_doc = pnr_doc;
end $$;

-- Whether the financial document is cancelled; null when it does not exist
-- (for this transaction: a cascade of its deletion or renaming).
create function o_doc_fin_anulat(pdata_doc date, ptip_doc text, pnr_doc text) returns boolean
language sql stable as $$
  select d.data_anulare is not null from doc d
   where d.data_doc = pdata_doc and d.tip_doc = ptip_doc and d.nr_doc = pnr_doc
$$;

create function o_doc_fin_totaluri() returns trigger
language plpgsql as $$
declare
  vanulat_nou boolean;
begin
  if tg_op in ('UPDATE', 'INSERT') then
    vanulat_nou := coalesce(o_doc_fin_anulat(new.data_doc_fin, new.tip_doc_fin, new.nr_doc_fin), false);
  end if;
  -- a row moved by the renaming of its financial document is read at the
  -- new key; a cancelled document is deleted without its settlements
  -- (o_doc_fin_anulat_sterge), so a deletion's cascade meets only counted rows
  if tg_op in ('UPDATE', 'DELETE')
     and not coalesce(o_doc_fin_anulat(old.data_doc_fin, old.tip_doc_fin, old.nr_doc_fin), vanulat_nou, false) then
    -- a renamed kind of the financial document (the cascade of tip_doc) is
    -- read under its new name: the old one no longer exists
    perform o_doc_fin_aplica(old.data_doc_com, old.tip_doc_com, old.nr_doc_com,
                             case when tg_op = 'UPDATE' and not exists (select from tip_doc t where t.tip_doc = old.tip_doc_fin)
                                  then new.tip_doc_fin else old.tip_doc_fin end,
                             old.da_nu_garantie, -old.val_com);
  end if;
  if tg_op in ('UPDATE', 'INSERT') and not vanulat_nou then
    perform o_doc_fin_aplica(new.data_doc_com, new.tip_doc_com, new.nr_doc_com, new.tip_doc_fin,
                             new.da_nu_garantie, new.val_com);
  end if;
  return null;
end $$;

create trigger doc_fin_totaluri after insert or update or delete on doc_fin
  for each row execute function o_doc_fin_totaluri();

-- A financial document cancelled (data_anulare set) or restored: its
-- settlements leave its documents' collected totals or come back.
create function o_doc_fin_anulare() returns trigger
language plpgsql as $$
declare
  f record;
begin
  for f in
    select x.* from doc_fin x
     where (x.data_doc_fin, x.tip_doc_fin, x.nr_doc_fin) in ((new.data_doc, new.tip_doc, new.nr_doc),
                                                            (old.data_doc, old.tip_doc, old.nr_doc))
     order by x.data_doc_com, x.tip_doc_com, x.nr_doc_com
  loop
    perform o_doc_fin_aplica(f.data_doc_com, f.tip_doc_com, f.nr_doc_com, f.tip_doc_fin, f.da_nu_garantie,
                             case when new.data_anulare is null then f.val_com else -f.val_com end);
  end loop;
  return null;
end $$;

create trigger doc_fin_anulare after update of data_anulare on doc
  for each row when ((old.data_anulare is null) <> (new.data_anulare is null))
  execute function o_doc_fin_anulare();

-- A cancelled financial document is deleted without its settlements first,
-- while it can still be seen as cancelled (they count for nothing).
create function o_doc_fin_anulat_sterge() returns trigger
language plpgsql as $$
begin
  delete from doc_fin x
   where x.data_doc_fin = old.data_doc and x.tip_doc_fin = old.tip_doc and x.nr_doc_fin = old.nr_doc;
  return old;
end $$;

create trigger doc_fin_anulat_sterge before delete on doc
  for each row when (old.data_anulare is not null)
  execute function o_doc_fin_anulat_sterge();

-- Storno totals from doc_dimin: val_mon_dimin_negru of the black document and
-- val_mon_dimin_rosu of the red one are each the sum of val_dimin of their links.
create function o_doc_dimin_totaluri() returns trigger
language plpgsql as $$
begin
  if tg_op in ('UPDATE', 'DELETE') then
    update doc set val_mon_dimin_negru = val_mon_dimin_negru - old.val_dimin
     where (data_doc, tip_doc, nr_doc) = (old.data_doc_negru, old.tip_doc_negru, old.nr_doc_negru);
    update doc set val_mon_dimin_rosu = val_mon_dimin_rosu - old.val_dimin
     where (data_doc, tip_doc, nr_doc) = (old.data_doc_rosu, old.tip_doc_rosu, old.nr_doc_rosu);
  end if;
  if tg_op in ('UPDATE', 'INSERT') then
    update doc set val_mon_dimin_negru = val_mon_dimin_negru + new.val_dimin
     where (data_doc, tip_doc, nr_doc) = (new.data_doc_negru, new.tip_doc_negru, new.nr_doc_negru);
    update doc set val_mon_dimin_rosu = val_mon_dimin_rosu + new.val_dimin
     where (data_doc, tip_doc, nr_doc) = (new.data_doc_rosu, new.tip_doc_rosu, new.nr_doc_rosu);
  end if;
  return null;
end $$;

create trigger doc_dimin_totaluri after insert or update or delete on doc_dimin
  for each row execute function o_doc_dimin_totaluri();

-- A header whose key changes (nr_doc, data_doc, tip_doc, also through the
-- renaming of its kind) keeps its lines, settlements and storno links: the
-- cascades move them to the new key, and each move is seen by the triggers
-- above as a removal from the old key (which no longer exists: nothing to
-- lower) and an addition to the new one. So that the addition does not
-- count them a second time, the totals those triggers keep start again from
-- 0 on the renamed header and the cascades add every source back. (Runs
-- after doc_stampila_modif, which keeps the client's hands off the totals.)
create function o_doc_totaluri_cheie() returns trigger
language plpgsql as $$
begin
  if coalesce((select t.val_din_pozitii from tip_doc t where t.tip_doc = new.tip_doc), true) then
    new.val_mon := 0; new.val_mon_marfa := 0; new.val_mon_tva := 0;
    new.val_mon_avans := 0; new.val_mon_avans_tva := 0; new.val_mon_acciza := 0;
  end if;
  new.val_mon_inc := 0; new.val_mon_pl := 0; new.val_mon_inc_previz := 0; new.val_mon_pl_previz := 0;
  new.val_mon_inc_gar := 0; new.val_mon_pl_gar := 0;
  new.val_mon_dimin_negru := 0; new.val_mon_dimin_rosu := 0;
  return new;
end $$;

create trigger doc_totaluri_cheie before update of data_doc, tip_doc, nr_doc on doc
  for each row
  when ((old.data_doc, old.tip_doc, old.nr_doc) is distinct from (new.data_doc, new.tip_doc, new.nr_doc))
  execute function o_doc_totaluri_cheie();
