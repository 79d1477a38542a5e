-- The goods lines each discount line of a document discounts.
--
-- A discount line (an invoice's own line of negative value that credits no
-- other line, o_fact_poz_e_discount; on a delivery note, a line of negative
-- value naming no line) lowers what its document's client owes for some of
-- its goods only: the goods the command that wrote it meant. Each row here
-- names one of them, a goods line (a line of positive quantity at a price of
-- 0 or more) of the same document; on a line cumulated from several note
-- lines (doc_poz_surse), only the part of it that came from one note line
-- (the source columns; null: the whole line).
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
--                                                    none has its rate
-- What each goods line's share is and what each billed line owes is one
-- count (o_fact_discount_cote, o_fact_datorat,
-- db/invoices/66_storno_limite.sql).
create table if not exists doc_poz_discount (
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  scv integer not null,
  scv_tinta integer not null,
  data_doc_sursa date,
  tip_doc_sursa varchar(7),
  nr_doc_sursa varchar(15),
  scv_sursa integer,
  constraint doc_poz_discount_poz_fk foreign key (data_doc, tip_doc, nr_doc, scv)
    references doc_poz on delete cascade on update cascade,
  constraint doc_poz_discount_sursa_completa
    check ((data_doc_sursa is null) = (tip_doc_sursa is null) and (data_doc_sursa is null) = (nr_doc_sursa is null)
           and (data_doc_sursa is null) = (scv_sursa is null)),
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
      select k.scv_tinta from doc_poz_discount k
       where (k.data_doc, k.tip_doc, k.nr_doc, k.scv) = (n.sd, n.st, n.sn, n.ss)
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

-- The discount lines of a document that have no targets recorded get theirs
-- by the rules above (nothing when the document has no goods).
create or replace function o_doc_discount_completeaza(pdata_doc date, ptip_doc text, pnr_doc text) returns void
language plpgsql as $$
declare
  r record;
begin
  if not exists (select from doc_poz p
                  where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
                    and p.cant > 0 and coalesce(p.pret, 0) >= 0) then
    return;
  end if;
  for r in select p.scv from doc_poz p
            where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
              and o_doc_poz_e_credit(p.cant, p.pret)
              and o_doc_poz_e_discount(p.tip_doc, p.cant, p.pret, p.data_doc_initial, p.tip_doc_initial,
                                       p.nr_doc_initial, p.scv_initial)
              and not exists (select from doc_poz_discount k
                               where (k.data_doc, k.tip_doc, k.nr_doc, k.scv) = (p.data_doc, p.tip_doc, p.nr_doc, p.scv))
            order by p.scv
  loop
    insert into doc_poz_discount (data_doc, tip_doc, nr_doc, scv, scv_tinta, data_doc_sursa, tip_doc_sursa,
                                  nr_doc_sursa, scv_sursa)
    select pdata_doc, ptip_doc, pnr_doc, r.scv, i.scv_tinta, i.data_doc_sursa, i.tip_doc_sursa, i.nr_doc_sursa,
           i.scv_sursa
      from o_doc_discount_tinte_implicite(pdata_doc, ptip_doc, pnr_doc, r.scv) i
    on conflict do nothing;
  end loop;
end $$;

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
