-- The goods lines each discount line of a document discounts.
--
-- A discount line (an invoice's own line of negative value that credits no
-- other line, o_fact_poz_e_discount; on a delivery note, a line of negative
-- value naming no line) lowers what its document's client owes for some of
-- its goods only: the goods the command that wrote it meant. A row here
-- names one of them (regula null), a goods line (a line of positive
-- quantity at a price of 0 or more) of the same document; on a line
-- cumulated from several note lines (doc_poz_surse), only the part of it
-- that came from one note line (the source columns; null: the whole line).
-- A discount line of many goods may name them by a rule instead, one row
-- for all of them:
--   'cota'   the goods of the VAT rate proc_tva, 'toate' all the goods,
--            among the lines numbered up to scv_max: the goods the rule
--            gave when it was recorded, its lines the document had then
--   'fara'   (scv_tinta) a line the rule gives now and did not give then:
--            not one of them; and a line the rule gave then and does not
--            give now (another VAT rate, no longer goods) is named by a row
-- so that the goods are those of when the rule was recorded, as a row per
-- goods line would keep them, whatever is changed afterwards (a line
-- re-rated stays discounted or not as it was, a line added is not), and a
-- discount typed every 50 lines of an invoice of n lines records n/50
-- rows, not one per goods line of its rate. The rows 'fara' and those
-- naming a line the rule gave are written when a line of a document with
-- rules is changed or added under a number the rules cover
-- (o_doc_poz_discount_regula_modif, o_doc_poz_discount_regula_noi), one per
-- rule and line.
--
-- Who writes the rows, as the command meant:
--   per VAT rate (o_gen_discount_poz_separate)      the goods of that rate
--   per line percentage (o_generare_pozitii_discount) the lines of that
--                                                    percentage and rate
--   rebate lines (o_generare_pozitii_rabat)         the lines of that rate
--                                                    with a percentage
--   per article group (o_pol_pret_pretdisc_ins_discount) the lines of that
--                                                    group and rate
-- and, for a discount line no command recorded, at the end of the
-- transaction that wrote it (o_doc_discount_tinte_implicite):
--   a line copied from a note's discount line      that note line's goods,
--                                                    as billed by this
--                                                    document (the part of
--                                                    a cumulated line)
--   the one line of "Pozitie separata de discount pentru proc_tva unic"
--     (politica_pret_init 'disc_unic')             every goods line
--   any other (typed)                              the goods of its VAT
--                                                    rate, all goods when
--                                                    none has its rate: the
--                                                    rule 'cota' (else
--                                                    'toate')
-- What each goods line's share is and what each billed line owes is one
-- count (o_fact_discount_cote, o_fact_datorat,
-- db/invoices/66b_storno_valori.sql).
create table if not exists doc_poz_discount (
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  scv integer not null,
  scv_tinta integer,
  data_doc_sursa date,
  tip_doc_sursa varchar(7),
  nr_doc_sursa varchar(15),
  scv_sursa integer,
  regula varchar(5),
  proc_tva numeric(12,6),
  scv_max integer,
  constraint doc_poz_discount_poz_fk foreign key (data_doc, tip_doc, nr_doc, scv)
    references doc_poz on delete cascade on update cascade,
  constraint doc_poz_discount_sursa_completa
    check ((data_doc_sursa is null) = (tip_doc_sursa is null) and (data_doc_sursa is null) = (nr_doc_sursa is null)
           and (data_doc_sursa is null) = (scv_sursa is null)),
  constraint doc_poz_discount_regula
    check ((regula is null and scv_tinta is not null and proc_tva is null and scv_max is null)
           or (regula = 'fara' and scv_tinta is not null and data_doc_sursa is null and proc_tva is null
               and scv_max is null)
           or (regula in ('cota', 'toate') and scv_tinta is null and data_doc_sursa is null and scv_max is not null
               and (regula = 'cota' or proc_tva is null))),
  constraint doc_poz_discount_uk unique nulls not distinct (data_doc, tip_doc, nr_doc, scv, scv_tinta, data_doc_sursa,
                                                           tip_doc_sursa, nr_doc_sursa, scv_sursa)
);

-- Whether a line is one of its document's discount lines: an invoice's own
-- (o_fact_poz_e_discount), or a note's line of negative value naming no line.
create or replace function o_doc_poz_e_discount(ptip_doc text, pcant numeric, ppret numeric, pdata_i date,
                                                ptip_i text, pnr_i text, pscv_i integer) returns boolean
language plpgsql stable as $$
begin
  if ptip_doc in ('FactCI', 'FactCE') then
    return o_fact_poz_e_discount(ptip_doc, pcant, ppret, pdata_i, ptip_i, pnr_i, pscv_i);
  end if;
  return ptip_doc like 'AVZ%' and pnr_i is null
     and ((coalesce(pcant, 0) < 0 and coalesce(ppret, 0) >= 0) or (coalesce(pcant, 0) > 0 and coalesce(ppret, 0) < 0));
end $$;

-- Whether a line (its quantity, price and VAT rate) is one of the goods a
-- rule (pregula 'cota' of the rate pproc_tva, or 'toate') gives.
create or replace function o_doc_discount_regula_da(pregula text, pproc_tva numeric, pcant numeric, ppret numeric,
                                                    pproc_tva_linie numeric) returns boolean
language sql immutable parallel safe as $$
  select pcant > 0 and coalesce(ppret, 0) >= 0 and (pregula = 'toate' or pproc_tva_linie is not distinct from pproc_tva)
$$;

-- The goods lines the rule of the discount line pscv gives now (its
-- document's lines up to scv_max, but for those a row names or leaves out),
-- with their value.
create or replace function o_doc_discount_regula_linii(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer)
returns table (scv integer, w numeric)
language sql stable as $$
  select p.scv, o_doc_poz_val(p.cant, p.pret)
    from doc_poz_discount r
    join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc) = (r.data_doc, r.tip_doc, r.nr_doc) and p.scv <= r.scv_max
   where (r.data_doc, r.tip_doc, r.nr_doc, r.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv) and r.regula in ('cota', 'toate')
     and o_doc_discount_regula_da(r.regula, r.proc_tva, p.cant, p.pret, p.proc_tva)
     and not exists (select from doc_poz_discount e
                      where (e.data_doc, e.tip_doc, e.nr_doc, e.scv, e.scv_tinta) = (r.data_doc, r.tip_doc, r.nr_doc,
                                                                                     r.scv, p.scv))
$$;

-- The goods lines the discount line pscv names (its document's lines): its
-- rows, and the lines its rule gives, whatever they bill now.
create or replace function o_doc_discount_numite(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer)
returns table (scv_tinta integer)
language sql stable as $$
  select k.scv_tinta from doc_poz_discount k
   where (k.data_doc, k.tip_doc, k.nr_doc, k.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv) and k.regula is null
  union
  select r.scv from o_doc_discount_regula_linii(pdata_doc, ptip_doc, pnr_doc, pscv) r
$$;

-- The targets of a discount line whose command recorded none, by the rules
-- above: a line copied from notes' discount lines, that note lines' goods
-- (each note line's own recorded targets, else its own rule) as this
-- document billed them; the one line for a single VAT rate, every goods
-- line; else the goods of its VAT rate (all goods when none has it).
create or replace function o_doc_discount_tinte_implicite(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer)
returns table (scv_tinta integer, data_doc_sursa date, tip_doc_sursa varchar, nr_doc_sursa varchar,
               scv_sursa integer)
language plpgsql stable as $$
#variable_conflict use_column
declare
  d doc_poz;
  n record;
  vgasit boolean := false;
begin
  select * into d from doc_poz x where (x.data_doc, x.tip_doc, x.nr_doc, x.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv);
  if not found then
    return;
  end if;
  -- copied from the discount lines of notes: their goods, as billed here
  for n in select u.data_doc_sursa as sd, u.tip_doc_sursa as st, u.nr_doc_sursa as sn, u.scv_sursa as ss
             from doc_poz_surse u
            where (u.data_doc, u.tip_doc, u.nr_doc, u.scv) = (d.data_doc, d.tip_doc, d.nr_doc, d.scv)
           union
           select d.data_doc_initial, d.tip_doc_initial, d.nr_doc_initial, d.scv_initial
            where d.nr_doc_initial is not null and d.tip_doc_initial not in ('FactCI', 'FactCE')
              and d.tip_doc_initial is distinct from d.tip_doc
  loop
    return query
    with t as (
      select k.scv_tinta from o_doc_discount_numite(n.sd, n.st, n.sn, n.ss) k
      union
      select i.scv_tinta from o_doc_discount_tinte_implicite(n.sd, n.st, n.sn, n.ss) i
       where not exists (select from doc_poz_discount k
                          where (k.data_doc, k.tip_doc, k.nr_doc, k.scv) = (n.sd, n.st, n.sn, n.ss))
    )
    select p.scv, u.data_doc_sursa, u.tip_doc_sursa, u.nr_doc_sursa, u.scv_sursa
      from t
      join doc_poz_surse u on (u.data_doc_sursa, u.tip_doc_sursa, u.nr_doc_sursa, u.scv_sursa) = (n.sd, n.st, n.sn, t.scv_tinta)
      join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (u.data_doc, u.tip_doc, u.nr_doc, u.scv)
     where (u.data_doc, u.tip_doc, u.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc)
       and p.cant > 0 and coalesce(p.pret, 0) >= 0
    union all
    select p.scv, null::date, null::varchar, null::varchar, null::integer
      from t
      join doc_poz p on (p.data_doc_initial, p.tip_doc_initial, p.nr_doc_initial, p.scv_initial) = (n.sd, n.st, n.sn, t.scv_tinta)
     where (p.data_doc, p.tip_doc, p.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc)
       and p.cant > 0 and coalesce(p.pret, 0) >= 0
       and not exists (select from doc_poz_surse u
                        where (u.data_doc, u.tip_doc, u.nr_doc, u.scv) = (p.data_doc, p.tip_doc, p.nr_doc, p.scv));
    if found then
      vgasit := true;
    end if;
  end loop;
  if vgasit then
    return;
  end if;
  return query
  select p.scv, null::date, null::varchar, null::varchar, null::integer
    from doc_poz p
   where (p.data_doc, p.tip_doc, p.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc)
     and p.cant > 0 and coalesce(p.pret, 0) >= 0
     and (d.politica_pret_init = 'disc_unic'
          or p.proc_tva is not distinct from d.proc_tva
          or not exists (select from doc_poz q
                          where (q.data_doc, q.tip_doc, q.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc)
                            and q.cant > 0 and coalesce(q.pret, 0) >= 0 and q.proc_tva is not distinct from d.proc_tva))
   order by p.scv;
end $$;

-- Records the targets a command meant for its discount line pscv: the goods
-- lines ptinte of the same document (whole lines).
create or replace function o_doc_discount_inregistreaza(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer,
                                                        ptinte integer[]) returns void
language sql as $$
  insert into doc_poz_discount (data_doc, tip_doc, nr_doc, scv, scv_tinta)
  select pdata_doc, ptip_doc, pnr_doc, pscv, t
    from (select distinct unnest(ptinte) as t) x
   where t is not null
  on conflict do nothing;
$$;

-- Whether the discount line d names its goods as a line typed does (the
-- goods of its VAT rate, all goods when none has it): it is copied from no
-- note line (no doc_poz_surse row; no *_initial of another kind, but a
-- client invoice's) and is not the one line for a single VAT rate.
create or replace function o_doc_discount_tastata(d doc_poz) returns boolean
language sql stable as $$
  select d.politica_pret_init is distinct from 'disc_unic'
     and (d.nr_doc_initial is null or d.tip_doc_initial in ('FactCI', 'FactCE')
          or d.tip_doc_initial is not distinct from d.tip_doc)
     and not exists (select from doc_poz_surse u
                      where (u.data_doc, u.tip_doc, u.nr_doc, u.scv) = (d.data_doc, d.tip_doc, d.nr_doc, d.scv))
$$;

-- The discount lines of a document that have no targets recorded get theirs
-- by the rules above (nothing when the document has no goods): a line typed
-- its rule ('cota' of its VAT rate, 'toate' when no goods have it, over the
-- lines numbered up to the document's last), any other its goods named.
create or replace function o_doc_discount_completeaza(pdata_doc date, ptip_doc text, pnr_doc text) returns void
language plpgsql as $$
declare
  d doc_poz;
  vcote numeric[];
  vmax integer;
begin
  -- the VAT rates of its goods and its last line, read once (read for each discount line, an invoice with a
  -- discount every few lines read its lines whole for each)
  select array_agg(distinct p.proc_tva) filter (where p.cant > 0 and coalesce(p.pret, 0) >= 0), max(p.scv)
    into vcote, vmax
    from doc_poz p
   where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc);
  if vcote is null then
    return;
  end if;
  for d in select p.* from doc_poz p
            where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
              and o_doc_poz_e_credit(p.cant, p.pret)
              and o_doc_poz_e_discount(p.tip_doc, p.cant, p.pret, p.data_doc_initial, p.tip_doc_initial,
                                       p.nr_doc_initial, p.scv_initial)
              and not exists (select from doc_poz_discount k
                               where (k.data_doc, k.tip_doc, k.nr_doc, k.scv) = (p.data_doc, p.tip_doc, p.nr_doc, p.scv))
            order by p.scv
  loop
    if o_doc_discount_tastata(d) then
      insert into doc_poz_discount (data_doc, tip_doc, nr_doc, scv, regula, proc_tva, scv_max)
      select pdata_doc, ptip_doc, pnr_doc, d.scv, case when x.cota then 'cota' else 'toate' end,
             case when x.cota then d.proc_tva end, vmax
        from (select exists (select from unnest(vcote) c where c is not distinct from d.proc_tva) as cota) x
      on conflict do nothing;
    else
      insert into doc_poz_discount (data_doc, tip_doc, nr_doc, scv, scv_tinta, data_doc_sursa, tip_doc_sursa,
                                    nr_doc_sursa, scv_sursa)
      select pdata_doc, ptip_doc, pnr_doc, d.scv, i.scv_tinta, i.data_doc_sursa, i.tip_doc_sursa, i.nr_doc_sursa,
             i.scv_sursa
        from o_doc_discount_tinte_implicite(pdata_doc, ptip_doc, pnr_doc, d.scv) i
      on conflict do nothing;
    end if;
  end loop;
end $$;

-- The goods the discount line pscv discounts now, each with its value (a
-- part of a cumulated line: the part's quantity at the line's price): those
-- it names (its rows, its rule: o_doc_discount_numite) as far as they bill
-- goods, else (none named, or none left) those a line typed would discount
-- now (o_doc_discount_tinte_implicite).
create or replace function o_doc_discount_tinte(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer)
returns table (scv_tinta integer, data_doc_sursa date, tip_doc_sursa varchar, nr_doc_sursa varchar,
               scv_sursa integer, w numeric)
language plpgsql stable as $$
#variable_conflict use_column
begin
  return query
  select k.scv_tinta, k.data_doc_sursa, k.tip_doc_sursa, k.nr_doc_sursa, k.scv_sursa, g.w
    from doc_poz_discount k
   cross join lateral o_fact_discount_tinta_val(pdata_doc, ptip_doc, pnr_doc, k.scv_tinta, k.data_doc_sursa,
                                                k.tip_doc_sursa, k.nr_doc_sursa, k.scv_sursa) g
   where (k.data_doc, k.tip_doc, k.nr_doc, k.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv) and k.regula is null
  union all
  select r.scv, null::date, null::varchar, null::varchar, null::integer, r.w
    from o_doc_discount_regula_linii(pdata_doc, ptip_doc, pnr_doc, pscv) r;
  if found then
    return;
  end if;
  return query
  select i.scv_tinta, i.data_doc_sursa, i.tip_doc_sursa, i.nr_doc_sursa, i.scv_sursa, g.w
    from o_doc_discount_tinte_implicite(pdata_doc, ptip_doc, pnr_doc, pscv) i
   cross join lateral o_fact_discount_tinta_val(pdata_doc, ptip_doc, pnr_doc, i.scv_tinta, i.data_doc_sursa,
                                                i.tip_doc_sursa, i.nr_doc_sursa, i.scv_sursa) g;
end $$;

-- What the goods of the discount line pscv are known by: lines of a
-- document with the same key discount the same goods (o_doc_discount_tinte).
-- A rule, its rows 'fara' and naming lines, and what a line typed would
-- discount in their place; else the line itself when it names goods still
-- billed, or one of its copies' (copied from notes: o_doc_discount_tinte_implicite
-- per line); else the rule of a line typed (its VAT rate; every goods line
-- for the one line of a single VAT rate).
create or replace function o_doc_discount_cheie(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer)
returns text
language plpgsql stable as $$
declare
  d doc_poz;
  vregula text;
  vrest text;
begin
  select * into d from doc_poz p where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv);
  -- what a line typed would discount in its place (o_doc_discount_tinte_implicite): a line copied from notes,
  -- its own; the one line for a single VAT rate, every goods line; any other, the goods of its rate
  vrest := case when o_doc_discount_tastata(d) then 'c' || coalesce(trim_scale(d.proc_tva)::text, '-')
                when o_doc_discount_tastata(jsonb_populate_record(d, '{"politica_pret_init": null}')) then 't'
                else 'e' || pscv end;
  select string_agg(k.regula || ':' || coalesce(trim_scale(k.proc_tva)::text, '-') || ':' || k.scv_max, ';')
    into vregula
    from doc_poz_discount k
   where (k.data_doc, k.tip_doc, k.nr_doc, k.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv)
     and k.regula in ('cota', 'toate');
  if vregula is not null then
    return 'r' || vregula || '|'
           || coalesce((select string_agg(case when k.regula = 'fara' then '-' else '+' end || k.scv_tinta
                                          || coalesce('@' || k.data_doc_sursa || k.tip_doc_sursa || k.nr_doc_sursa
                                                      || '/' || k.scv_sursa, ''),
                                          ',' order by k.scv_tinta, k.data_doc_sursa, k.tip_doc_sursa,
                                                       k.nr_doc_sursa, k.scv_sursa)
                          from doc_poz_discount k
                         where (k.data_doc, k.tip_doc, k.nr_doc, k.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv)
                           and (k.regula is null or k.regula = 'fara')), '')
           || '|' || vrest;
  end if;
  if exists (select from doc_poz_discount k
              cross join lateral o_fact_discount_tinta_val(pdata_doc, ptip_doc, pnr_doc, k.scv_tinta,
                                                           k.data_doc_sursa, k.tip_doc_sursa, k.nr_doc_sursa,
                                                           k.scv_sursa) g
              where (k.data_doc, k.tip_doc, k.nr_doc, k.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv)
                and k.regula is null) then
    return 'e' || pscv;
  end if;
  return vrest;
end $$;

-- A line of a document with rules changed: each rule covering its number
-- that gave it before and not after (another VAT rate, no longer goods)
-- names it, each that gives it now and did not before leaves it out
-- ('fara'), once (the first change decides: a later one finds the row); a
-- line renumbered under a number a rule covers, one that gives it, is left
-- out. Its document renamed moves its rules with it.
create or replace function o_doc_poz_discount_regula_modif() returns trigger
language plpgsql as $$
begin
  insert into doc_poz_discount (data_doc, tip_doc, nr_doc, scv, scv_tinta, regula)
  select r.data_doc, r.tip_doc, r.nr_doc, r.scv, x.scv, case when x.inainte then null else 'fara' end
    from doc_poz_discount r
   cross join lateral (
     select new.scv as scv,
            old.scv = new.scv and o_doc_discount_regula_da(r.regula, r.proc_tva, old.cant, old.pret, old.proc_tva)
              as inainte,
            o_doc_discount_regula_da(r.regula, r.proc_tva, new.cant, new.pret, new.proc_tva) as acum) x
   where (r.data_doc, r.tip_doc, r.nr_doc) = (new.data_doc, new.tip_doc, new.nr_doc)
     and r.regula in ('cota', 'toate') and x.scv <= r.scv_max and x.inainte <> x.acum
  on conflict do nothing;
  return null;
end $$;

drop trigger if exists doc_poz_discount_regula_modif on doc_poz;
create trigger doc_poz_discount_regula_modif after update of scv, cant, pret, proc_tva on doc_poz
  for each row
  when ((new.tip_doc in ('FactCI', 'FactCE') or new.tip_doc like 'AVZ%')
        and (old.data_doc, old.tip_doc, old.nr_doc) = (new.data_doc, new.tip_doc, new.nr_doc)
        and (old.scv, old.cant > 0 and coalesce(old.pret, 0) >= 0, old.proc_tva)
            is distinct from (new.scv, new.cant > 0 and coalesce(new.pret, 0) >= 0, new.proc_tva))
  execute function o_doc_poz_discount_regula_modif();

-- Lines written under a number a rule of their document covers (a number
-- freed by a deleted line, or written by hand): not among the goods the
-- rule gave ('fara'). Once per statement.
create or replace function o_doc_poz_discount_regula_noi() returns trigger
language plpgsql as $$
begin
  insert into doc_poz_discount (data_doc, tip_doc, nr_doc, scv, scv_tinta, regula)
  select r.data_doc, r.tip_doc, r.nr_doc, r.scv, n.scv, 'fara'
    from (select distinct x.data_doc, x.tip_doc, x.nr_doc from nou x
           where (x.tip_doc in ('FactCI', 'FactCE') or x.tip_doc like 'AVZ%')
             and x.cant > 0 and coalesce(x.pret, 0) >= 0) d
    join doc_poz_discount r on (r.data_doc, r.tip_doc, r.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc)
                           and r.regula in ('cota', 'toate')
    join nou n on (n.data_doc, n.tip_doc, n.nr_doc) = (r.data_doc, r.tip_doc, r.nr_doc) and n.scv <= r.scv_max
   where o_doc_discount_regula_da(r.regula, r.proc_tva, n.cant, n.pret, n.proc_tva)
  on conflict do nothing;
  return null;
end $$;

drop trigger if exists doc_poz_discount_regula_noi on doc_poz;
create trigger doc_poz_discount_regula_noi after insert on doc_poz
  referencing new table as nou
  for each statement execute function o_doc_poz_discount_regula_noi();

-- The documents whose discount lines a transaction wrote, each completed
-- once when it ends (the goods written after the discount line in the same
-- transaction count): a discount line queues its document (once: the
-- queue's key), any other line costs nothing (the trigger's condition).
create unlogged table if not exists doc_discount_de_completat (
  tranzactie xid8 not null default pg_current_xact_id(),
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  constraint doc_discount_de_completat_pk primary key (tranzactie, data_doc, tip_doc, nr_doc)
);

create or replace function o_doc_poz_discount_coada() returns trigger
language plpgsql as $$
begin
  insert into doc_discount_de_completat (data_doc, tip_doc, nr_doc)
  values (new.data_doc, new.tip_doc, new.nr_doc)
  on conflict do nothing;
  return null;
end $$;

drop trigger if exists doc_poz_discount_coada on doc_poz;
create trigger doc_poz_discount_coada after insert on doc_poz
  for each row
  when ((new.tip_doc in ('FactCI', 'FactCE') or new.tip_doc like 'AVZ%')
        and ((new.cant < 0 and coalesce(new.pret, 0) >= 0) or (new.cant > 0 and new.pret < 0)))
  execute function o_doc_poz_discount_coada();

drop trigger if exists doc_poz_discount_coada_modif on doc_poz;
create trigger doc_poz_discount_coada_modif after update of cant, pret, proc_tva, data_doc_initial, tip_doc_initial,
                                                         nr_doc_initial, scv_initial on doc_poz
  for each row
  when ((new.tip_doc in ('FactCI', 'FactCE') or new.tip_doc like 'AVZ%')
        and ((new.cant < 0 and coalesce(new.pret, 0) >= 0) or (new.cant > 0 and new.pret < 0)))
  execute function o_doc_poz_discount_coada();

create or replace function o_doc_discount_de_completat() returns trigger
language plpgsql as $$
declare
  q doc_discount_de_completat;
begin
  delete from doc_discount_de_completat x
   where (x.tranzactie, x.data_doc, x.tip_doc, x.nr_doc) = (new.tranzactie, new.data_doc, new.tip_doc, new.nr_doc)
  returning * into q;
  if q.nr_doc is not null then
    perform o_doc_discount_completeaza(q.data_doc, q.tip_doc, q.nr_doc);
  end if;
  return null;
end $$;

drop trigger if exists doc_discount_de_completat on doc_discount_de_completat;
create constraint trigger doc_discount_de_completat
  after insert on doc_discount_de_completat
  deferrable initially deferred
  for each row execute function o_doc_discount_de_completat();

-- The discount lines written before their goods were recorded (a database
-- made by an earlier version): recorded by the same rules when this file's
-- transaction ends.
insert into doc_discount_de_completat (data_doc, tip_doc, nr_doc)
select distinct p.data_doc, p.tip_doc, p.nr_doc
  from doc_poz p
 where (p.tip_doc in ('FactCI', 'FactCE') or p.tip_doc like 'AVZ%')
   and ((p.cant < 0 and coalesce(p.pret, 0) >= 0) or (p.cant > 0 and p.pret < 0))
   and not exists (select from doc_poz_discount k
                    where (k.data_doc, k.tip_doc, k.nr_doc, k.scv) = (p.data_doc, p.tip_doc, p.nr_doc, p.scv))
on conflict do nothing;
