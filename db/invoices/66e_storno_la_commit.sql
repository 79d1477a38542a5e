-- When the check of credits runs: every change that may reverse a client
-- invoice further queues the billed lines and invoices it touches
-- (doc_storno_de_verificat, o_doc_poz_storno_linii), and the deferred
-- trigger doc_storno_de_verificat (o_doc_storno_de_verificat: the door)
-- checks each queued row once when the transaction ends
-- (o_fact_storno_refuz). With the invoices a red invoice's lines credit,
-- which a storno link must name (o_doc_dimin_legatura_refuz).

-- ------------------------------------------------------------ the check at commit

-- A line's key (scv 0: the document as a whole).
create type o_doc_poz_cheie as (data_doc date, tip_doc varchar, nr_doc varchar, scv integer);

-- The lines of client invoices a transaction's changes may have reversed
-- further, and the invoices as a whole (scv 0; scv -1: every line of it
-- something credits, its discount shares moved), each checked once: a change
-- queues what it touches (with the document it changed, px), and each
-- queued row is checked when the transaction ends (o_fact_storno_refuz),
-- then leaves the queue; a later change of the same transaction queues it
-- again. The rows never outlive their transaction.
create unlogged table doc_storno_de_verificat (
  tranzactie xid8 not null default pg_current_xact_id(),
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  scv integer not null,
  data_doc_x date,
  tip_doc_x varchar(7),
  nr_doc_x varchar(15),
  constraint doc_storno_de_verificat_pk primary key (tranzactie, data_doc, tip_doc, nr_doc, scv)
);

-- The billed lines of client invoices a line (its values given: a line as
-- it is, or as it was before a change or a deletion) bills or credits:
--   a billed line: itself;
--   a credit naming a client invoice's line: that line (also when it is
--     gone);
--   a credit naming a source line or a return of one: the lines billed from
--     that source line; a credit of several source lines (doc_poz_surse):
--     those of each of them;
--   a line of positive value naming a credit (a credit reversed again):
--     the lines of that credit;
--   one of an invoice's own discount lines, or a line reversing one: that
--     invoice as a whole (scv 0);
--   a return (a line of its own kind with a negative quantity naming a
--     line): the lines billed from the line it returns.
create function o_doc_poz_storno_linii(ptip_doc text, pdata_doc date, pnr_doc text, pscv integer, pcant numeric,
                                       ppret numeric, pdata_i date, ptip_i text, pnr_i text, pscv_i integer)
returns setof o_doc_poz_cheie
language plpgsql stable as $$
declare
  c doc_poz;
  t doc_poz;
begin
  if ptip_doc in ('FactCI', 'FactCE') and pcant > 0 and coalesce(ppret, 0) >= 0 then
    return next row(pdata_doc, ptip_doc, pnr_doc, pscv)::o_doc_poz_cheie;
  end if;
  if ptip_doc in ('FactCI', 'FactCE') and o_doc_poz_e_credit(pcant, ppret) then
    -- (asked only of a line of negative value: what asks whether it is a discount line is a query)
    if o_fact_poz_e_discount(ptip_doc, pcant, ppret, pdata_i, ptip_i, pnr_i, pscv_i) then
      -- one of its invoice's own discount lines: the invoice as a whole
      return next row(pdata_doc, ptip_doc, pnr_doc, 0)::o_doc_poz_cheie;
      return;
    end if;
  end if;
  if pnr_i is null then
    return;
  end if;
  if ptip_doc not in ('FactCI', 'FactCE') then
    if pcant < 0 and ptip_i = ptip_doc then
      return query select b.data_doc, b.tip_doc, b.nr_doc, b.scv
                     from o_doc_poz_facturate_din(pdata_i, ptip_i, pnr_i, pscv_i) b;
    end if;
    return;
  end if;
  if o_doc_poz_e_credit(pcant, ppret)
     and exists (select from doc_poz_surse u
                  where (u.data_doc, u.tip_doc, u.nr_doc, u.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv)) then
    -- a credit of several source lines: the lines billed from each (from the line a return's line returns)
    return query
      select u.data_doc_sursa, u.tip_doc_sursa, u.nr_doc_sursa, u.scv_sursa
        from doc_poz_surse u
       where (u.data_doc, u.tip_doc, u.nr_doc, u.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv)
         and u.tip_doc_sursa in ('FactCI', 'FactCE')
      union
      select b.data_doc, b.tip_doc, b.nr_doc, b.scv
        from doc_poz_surse u
        left join doc_poz r on (r.data_doc, r.tip_doc, r.nr_doc, r.scv)
                               = (u.data_doc_sursa, u.tip_doc_sursa, u.nr_doc_sursa, u.scv_sursa)
                           and r.cant < 0 and r.tip_doc_initial = r.tip_doc
       cross join lateral o_doc_poz_facturate_din(coalesce(r.data_doc_initial, u.data_doc_sursa),
                                                  coalesce(r.tip_doc_initial, u.tip_doc_sursa),
                                                  coalesce(r.nr_doc_initial, u.nr_doc_sursa),
                                                  coalesce(r.scv_initial, u.scv_sursa)) b
       where (u.data_doc, u.tip_doc, u.nr_doc, u.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv)
         and u.tip_doc_sursa not in ('FactCI', 'FactCE');
    return;
  end if;
  c.data_doc_initial := pdata_i; c.tip_doc_initial := ptip_i; c.nr_doc_initial := pnr_i; c.scv_initial := pscv_i;
  if not o_doc_poz_e_credit(pcant, ppret) then
    -- it reverses the credit it names, if it names one
    select * into c from doc_poz x
     where (x.data_doc, x.tip_doc, x.nr_doc, x.scv) = (pdata_i, ptip_i, pnr_i, pscv_i);
    if not found or c.tip_doc not in ('FactCI', 'FactCE') or not o_doc_poz_e_credit(c.cant, c.pret) then
      return;
    end if;
    if o_fact_poz_e_discount(c.tip_doc, c.cant, c.pret, c.data_doc_initial, c.tip_doc_initial, c.nr_doc_initial,
                             c.scv_initial) then
      -- it reverses a discount line: that invoice as a whole
      return next row(c.data_doc, c.tip_doc, c.nr_doc, 0)::o_doc_poz_cheie;
      return;
    end if;
  end if;
  if c.tip_doc_initial in ('FactCI', 'FactCE') then
    return next row(c.data_doc_initial, c.tip_doc_initial, c.nr_doc_initial, c.scv_initial)::o_doc_poz_cheie;
    return;
  end if;
  select * into t from doc_poz x
   where (x.data_doc, x.tip_doc, x.nr_doc, x.scv) = (c.data_doc_initial, c.tip_doc_initial, c.nr_doc_initial,
                                                     c.scv_initial);
  if found and t.cant < 0 and t.tip_doc = t.tip_doc_initial then
    -- a return's line: the line it returns
    c.data_doc_initial := t.data_doc_initial; c.tip_doc_initial := t.tip_doc_initial;
    c.nr_doc_initial := t.nr_doc_initial; c.scv_initial := t.scv_initial;
  end if;
  return query select b.data_doc, b.tip_doc, b.nr_doc, b.scv
                 from o_doc_poz_facturate_din(c.data_doc_initial, c.tip_doc_initial, c.nr_doc_initial,
                                              c.scv_initial) b;
end $$;

-- The counted rows of lines queued again dropped (through the key; called
-- only in a transaction that counted some, qir.storno_calcul).
create function o_doc_storno_calcul_uita(plinii o_doc_poz_cheie[]) returns void
language plpgsql set jit = off set enable_seqscan = off as $$
declare
  k o_doc_poz_cheie;
begin
  -- one key at a time (a join with the keys read the transaction's counted rows whole for each call)
  foreach k in array coalesce(plinii, '{}') loop
    delete from doc_storno_calcul c
     where (c.tranzactie, c.data_doc, c.tip_doc, c.nr_doc, c.scv) = (pg_current_xact_id(), k.data_doc, k.tip_doc,
                                                                    k.nr_doc, k.scv);
  end loop;
end $$;

-- Queues lines (scv 0: invoices as a whole) for the check at commit, with
-- the changed document px (another document than the invoice, when one of
-- its changes is).
create function o_fact_storno_de_verificat(plinii o_doc_poz_cheie[], px_data date, px_tip text, px_nr text)
returns void
language plpgsql as $$
begin
  -- a line queued again is counted again
  if current_setting('qir.storno_calcul', true) = pg_current_xact_id()::text then
    perform o_doc_storno_calcul_uita(plinii);
  end if;
  insert into doc_storno_de_verificat as q (data_doc, tip_doc, nr_doc, scv, data_doc_x, tip_doc_x, nr_doc_x)
  select k.data_doc, k.tip_doc, k.nr_doc, k.scv, px_data, px_tip, px_nr
    from (select distinct (u).data_doc, (u).tip_doc, (u).nr_doc, (u).scv
            from unnest(plinii) u
           where (u).nr_doc is not null and (u).scv is not null) k
   order by k.scv = 0, k.data_doc, k.tip_doc, k.nr_doc, k.scv -- lines before wholes: a line names its own fault
  on conflict (tranzactie, data_doc, tip_doc, nr_doc, scv) do update
     set data_doc_x = excluded.data_doc_x, tip_doc_x = excluded.tip_doc_x, nr_doc_x = excluded.nr_doc_x
   where excluded.nr_doc_x is not null
     and (excluded.data_doc_x, excluded.tip_doc_x, excluded.nr_doc_x) <> (q.data_doc, q.tip_doc, q.nr_doc)
     and (q.nr_doc_x is null or (q.data_doc_x, q.tip_doc_x, q.nr_doc_x) = (q.data_doc, q.tip_doc, q.nr_doc));
end $$;

-- Whether a client invoice's line (its values: as written, or as it was or
-- is after a change, pschimbata) may move the shares of its invoice's
-- discount lines onto its other lines: a goods line changed or deleted, a
-- discount line written, changed or deleted. Asked in steps, so that a goods
-- line written (the lines of a generation, of an import) asks nothing of its
-- invoice: whether a line is a discount line is a query.
create function o_fact_poz_muta_discounturi(ptip_doc text, pcant numeric, ppret numeric, pdata_i date, ptip_i text,
                                            pnr_i text, pscv_i integer, pschimbata boolean) returns boolean
language plpgsql stable as $$
begin
  if coalesce(ptip_doc, '') not in ('FactCI', 'FactCE') then
    return false;
  end if;
  if pcant > 0 and coalesce(ppret, 0) >= 0 then
    return pschimbata;
  end if;
  if not o_doc_poz_e_credit(pcant, ppret) then
    return false;
  end if;
  return o_fact_poz_e_discount(ptip_doc, pcant, ppret, pdata_i, ptip_i, pnr_i, pscv_i);
end $$;

-- A line changed (its old and its new values: both may move credits).
create function o_doc_poz_storno_verifica() returns trigger
language plpgsql as $$
declare
  vl o_doc_poz_cheie[];
begin
  if tg_op <> 'DELETE' then
    vl := array(select o_doc_poz_storno_linii(new.tip_doc, new.data_doc, new.nr_doc, new.scv, new.cant, new.pret,
                                              new.data_doc_initial, new.tip_doc_initial, new.nr_doc_initial,
                                              new.scv_initial));
    if new.tip_doc in ('FactCI', 'FactCE') and o_doc_poz_e_credit(new.cant, new.pret) then
      -- a red invoice linked in doc_dimin: the invoices it reduces, as a whole (what its lines credit decides
      -- which invoices it may reduce)
      vl := vl || array(select row(m.data_doc_negru, m.tip_doc_negru, m.nr_doc_negru, 0)::o_doc_poz_cheie
                          from doc_dimin m
                         where (m.data_doc_rosu, m.tip_doc_rosu, m.nr_doc_rosu) = (new.data_doc, new.tip_doc, new.nr_doc));
    end if;
  end if;
  if tg_op <> 'INSERT' then
    vl := vl || array(select o_doc_poz_storno_linii(old.tip_doc, old.data_doc, old.nr_doc, old.scv, old.cant,
                                                    old.pret, old.data_doc_initial, old.tip_doc_initial,
                                                    old.nr_doc_initial, old.scv_initial));
  end if;
  -- the shares of its invoice's discount lines may move onto its other lines (scv -1; whether it has any is read
  -- once, at commit: read for each line, a deletion of many lines read the dead ones again for each)
  if tg_op <> 'DELETE' and o_fact_poz_muta_discounturi(new.tip_doc, new.cant, new.pret, new.data_doc_initial,
                                                       new.tip_doc_initial, new.nr_doc_initial, new.scv_initial,
                                                       tg_op = 'UPDATE') then
    vl := vl || row(new.data_doc, new.tip_doc, new.nr_doc, -1)::o_doc_poz_cheie;
  end if;
  if tg_op <> 'INSERT' and o_fact_poz_muta_discounturi(old.tip_doc, old.cant, old.pret, old.data_doc_initial,
                                                       old.tip_doc_initial, old.nr_doc_initial, old.scv_initial,
                                                       true) then
    vl := vl || row(old.data_doc, old.tip_doc, old.nr_doc, -1)::o_doc_poz_cheie;
  end if;
  if cardinality(vl) > 0 then
    if tg_op = 'DELETE' then
      perform o_fact_storno_de_verificat(vl, old.data_doc, old.tip_doc, old.nr_doc);
    else
      perform o_fact_storno_de_verificat(vl, new.data_doc, new.tip_doc, new.nr_doc);
    end if;
  end if;
  return null;
end $$;

-- (A line written naming nothing bills or credits nothing that may pass,
-- but a client invoice's line of negative value: a discount line lowers
-- what its invoice billed, a red invoice's line may not suit its links.
-- No credit can name a line before it exists, a deletion of the line that
-- had the number is checked.)
drop trigger if exists doc_poz_storno_verifica on doc_poz;
create constraint trigger doc_poz_storno_verifica
  after insert on doc_poz
  deferrable initially deferred
  for each row
  when ((new.tip_doc in ('FactCI', 'FactCE')
         and (new.tip_doc_initial is not null or (new.cant < 0 and coalesce(new.pret, 0) >= 0)
              or (new.cant > 0 and new.pret < 0)))
        or (new.tip_doc_initial is not null and new.cant < 0 and new.tip_doc_initial = new.tip_doc))
  execute function o_doc_poz_storno_verifica();

drop trigger if exists doc_poz_storno_verifica_modif on doc_poz;
create constraint trigger doc_poz_storno_verifica_modif
  after update of data_doc, tip_doc, nr_doc, scv, cant, pret, proc_tva, data_doc_initial, tip_doc_initial,
                  nr_doc_initial, scv_initial on doc_poz
  deferrable initially deferred
  for each row
  when ((old.tip_doc in ('FactCI', 'FactCE') or new.tip_doc in ('FactCI', 'FactCE')
         or (new.cant < 0 and new.tip_doc_initial = new.tip_doc) or (old.cant < 0 and old.tip_doc_initial = old.tip_doc))
        and (old.data_doc, old.tip_doc, old.nr_doc, old.scv, old.cant, old.pret, old.proc_tva, old.data_doc_initial,
             old.tip_doc_initial, old.nr_doc_initial, old.scv_initial)
            is distinct from
            (new.data_doc, new.tip_doc, new.nr_doc, new.scv, new.cant, new.pret, new.proc_tva, new.data_doc_initial,
             new.tip_doc_initial, new.nr_doc_initial, new.scv_initial))
  execute function o_doc_poz_storno_verifica();

-- A deleted line lowers what its credits reverse, but for a billed line
-- (its credits then name a line that bills nothing) and a line that
-- reversed a credit (the credit counts again).
drop trigger if exists doc_poz_storno_verifica_sters on doc_poz;
create constraint trigger doc_poz_storno_verifica_sters
  after delete on doc_poz
  deferrable initially deferred
  for each row
  when (old.tip_doc in ('FactCI', 'FactCE')
        and ((old.cant > 0 and coalesce(old.pret, 0) >= 0) or (old.cant < 0 and old.pret < 0)))
  execute function o_doc_poz_storno_verifica();

-- A cumulated line's source lines written or changed: the line, or the lines
-- a credit line credits through them (but for a line written by the same
-- transaction: its own insert queues it).
create function o_doc_poz_surse_storno_verifica() returns trigger
language plpgsql as $$
begin
  if not exists (select from doc_poz p
                  where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (new.data_doc, new.tip_doc, new.nr_doc, new.scv)
                    and p.xmin = pg_current_xact_id()::xid) then
    -- a billed line itself; a credit line, the lines it credits through its source lines
    perform o_fact_storno_de_verificat(array(select o_doc_poz_storno_linii(p.tip_doc, p.data_doc, p.nr_doc, p.scv,
                                                                           p.cant, p.pret, p.data_doc_initial,
                                                                           p.tip_doc_initial, p.nr_doc_initial,
                                                                           p.scv_initial)
                                               from doc_poz p
                                              where (p.data_doc, p.tip_doc, p.nr_doc, p.scv)
                                                    = (new.data_doc, new.tip_doc, new.nr_doc, new.scv)),
                                       new.data_doc, new.tip_doc, new.nr_doc);
  end if;
  return null;
end $$;

drop trigger if exists doc_poz_surse_storno_verifica on doc_poz_surse;
create constraint trigger doc_poz_surse_storno_verifica
  after insert or update on doc_poz_surse
  deferrable initially deferred
  for each row
  when (new.tip_doc in ('FactCI', 'FactCE'))
  execute function o_doc_poz_surse_storno_verifica();

-- A storno link written or raised: the invoice it reduces as a whole,
-- against the red invoice it names.
create function o_doc_dimin_storno_verifica() returns trigger
language plpgsql as $$
begin
  perform o_fact_storno_de_verificat(
            array[row(new.data_doc_negru, new.tip_doc_negru, new.nr_doc_negru, 0)::o_doc_poz_cheie],
            new.data_doc_rosu, new.tip_doc_rosu, new.nr_doc_rosu);
  return null;
end $$;

drop trigger if exists doc_dimin_storno_verifica on doc_dimin;
create constraint trigger doc_dimin_storno_verifica
  after insert or update on doc_dimin
  deferrable initially deferred
  for each row
  when (new.tip_doc_negru in ('FactCI', 'FactCE'))
  execute function o_doc_dimin_storno_verifica();

-- A client invoice's currency, rate or cancellation changed: the lines its
-- lines bill or credit (a cancelled reversal of a credit lets the credit
-- count again; a credit counts in the billed invoice's currency).
create function o_doc_storno_verifica() returns trigger
language plpgsql as $$
begin
  perform o_fact_storno_de_verificat(
            array(select o_doc_poz_storno_linii(p.tip_doc, p.data_doc, p.nr_doc, p.scv, p.cant, p.pret,
                                                p.data_doc_initial, p.tip_doc_initial, p.nr_doc_initial,
                                                p.scv_initial)
                    from doc_poz p
                   where (p.data_doc, p.tip_doc, p.nr_doc) = (new.data_doc, new.tip_doc, new.nr_doc)),
            new.data_doc, new.tip_doc, new.nr_doc);
  return null;
end $$;

drop trigger if exists doc_storno_verifica on doc;
create constraint trigger doc_storno_verifica
  after update of moneda, curs, data_anulare on doc
  deferrable initially deferred
  for each row
  when (new.tip_doc in ('FactCI', 'FactCE')
        and (old.moneda, old.curs, old.data_anulare) is distinct from (new.moneda, new.curs, new.data_anulare))
  execute function o_doc_storno_verifica();

-- A queued row taken out of the queue by its key (null when a check took it
-- already). Always through the key: a plan kept from a transaction whose
-- queue was nearly empty read the whole queue for each row, a deletion of
-- n lines queueing n rows then cost the square of n.
create function o_doc_storno_de_verificat_scoate(ptranzactie xid8, pdata_doc date, ptip_doc text, pnr_doc text,
                                                 pscv integer)
returns doc_storno_de_verificat
language plpgsql set jit = off set enable_seqscan = off as $$
declare
  q doc_storno_de_verificat;
begin
  delete from doc_storno_de_verificat x
   where (x.tranzactie, x.data_doc, x.tip_doc, x.nr_doc, x.scv) = (ptranzactie, pdata_doc, ptip_doc, pnr_doc, pscv)
  returning * into q;
  return q;
end $$;

-- The queued line (or invoice) checked, once per transaction and change.
create function o_doc_storno_de_verificat() returns trigger
language plpgsql as $$
declare
  q doc_storno_de_verificat;
begin
  q := o_doc_storno_de_verificat_scoate(new.tranzactie, new.data_doc, new.tip_doc, new.nr_doc, new.scv);
  if q.nr_doc is not null then
    perform o_fact_storno_refuz(q.data_doc, q.tip_doc, q.nr_doc, q.scv, q.data_doc_x, q.tip_doc_x, q.nr_doc_x,
                                true);
  end if;
  return null;
end $$;

create constraint trigger doc_storno_de_verificat
  after insert on doc_storno_de_verificat
  deferrable initially deferred
  for each row
  execute function o_doc_storno_de_verificat();

-- Whether anything may credit a client invoice as a whole: a line names one
-- of its lines, a red invoice is linked to it, or a line of negative value
-- names one of its billed lines' source lines (a return's red invoice).
create function o_fact_poate_fi_stornata(pdata_doc date, ptip_doc text, pnr_doc text) returns boolean
language plpgsql stable as $$
begin
  -- (the invoice's sources first, each looked up by its key: a join the planner turned around read the
  -- invoice's lines once per credit of any document)
  return exists (select from doc_poz x
                  where (x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial) = (pdata_doc, ptip_doc, pnr_doc))
      or exists (select from doc_dimin m
                  where (m.data_doc_negru, m.tip_doc_negru, m.nr_doc_negru) = (pdata_doc, ptip_doc, pnr_doc))
      or exists (select from o_fact_surse(pdata_doc, ptip_doc, pnr_doc) u
                  cross join lateral (select from doc_poz x
                                       where (x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial, x.scv_initial)
                                             = (u.data_doc_sursa, u.tip_doc_sursa, u.nr_doc_sursa, u.scv_sursa)
                                         and (x.cant < 0 or x.pret < 0)
                                       limit 1) x);
end $$;

-- The client invoices (other than itself) whose lines a client invoice's
-- lines of negative value credit: directly, or through the note lines they
-- were made from and their returns (o_doc_poz_storno_linii).
create function o_fact_facturi_creditate(pdata_doc date, ptip_doc text, pnr_doc text)
returns setof o_doc_cheie
language plpgsql stable as $$
begin
  return query
  select distinct k.data_doc, k.tip_doc, k.nr_doc
    from doc_poz x
   cross join lateral o_doc_poz_storno_linii(x.tip_doc, x.data_doc, x.nr_doc, x.scv, x.cant, x.pret,
                                             x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial,
                                             x.scv_initial) k
   where (x.data_doc, x.tip_doc, x.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
     and o_doc_poz_e_credit(x.cant, x.pret)
     and (k.data_doc, k.tip_doc, k.nr_doc) <> (pdata_doc, ptip_doc, pnr_doc)
   order by 1, 2, 3;
end $$;

-- A red invoice reduces in doc_dimin ("Diminuari") only an invoice whose
-- lines it credits, or, when its lines credit no invoice's lines, any
-- invoice of its client (the link's own check asks for the same partner):
-- else refused (QR001), naming the first invoice its lines credit:
--   "Factura in rosu <tip> <nr> din <data> storneaza pozitii ale facturii <tip> nr <nr> din <data>, nu ale
--    facturii <tip> <nr> din <data>: diminueaza numai factura ale carei pozitii le storneaza!"
create function o_doc_dimin_legatura_refuz(pdata_rosu date, ptip_rosu text, pnr_rosu text, pdata_negru date,
                                           ptip_negru text, pnr_negru text) returns void
language plpgsql stable as $$
declare
  k o_doc_cheie;
begin
  if exists (select from o_fact_facturi_creditate(pdata_rosu, ptip_rosu, pnr_rosu) c
              where (c.data_doc, c.tip_doc, c.nr_doc) = (pdata_negru, ptip_negru, pnr_negru)) then
    return;
  end if;
  select * into k from o_fact_facturi_creditate(pdata_rosu, ptip_rosu, pnr_rosu) limit 1;
  if k.nr_doc is not null then
    raise exception using errcode = 'QR001',
      message = format('Factura in rosu %s %s din %s storneaza pozitii ale facturii %s, nu ale facturii %s %s din %s: '
                       'diminueaza numai factura ale carei pozitii le storneaza!', ptip_rosu, pnr_rosu,
                       to_char(pdata_rosu, 'DD.MM.YYYY'), o_doc_cheie_text(k), ptip_negru, pnr_negru,
                       to_char(pdata_negru, 'DD.MM.YYYY'));
  end if;
end $$;
