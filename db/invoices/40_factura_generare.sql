-- Client invoice lines generated from the documents that precede the
-- invoice: delivery notes (AVZ_C) cumulated or one line per note line, one
-- note with its rest, the notes chosen by the database, invoices to draw up
-- (FactINT), supplier invoices (FactFI, re-invoiced), client orders (the new
-- way), repair sheets (RepServ); the undo of a generation, the work point
-- from the notes and the deposit-return lines.
--
-- Every line made from a source line keeps it in data_doc_initial,
-- tip_doc_initial, nr_doc_initial, scv_initial (a cumulated line: its first
-- source line, and every source line it sums in doc_poz_surse), and every
-- source is linked in doc_creare (invoice <- source).
-- The undo removes the links and exactly the lines that came from the linked
-- sources, so the invoice is left as it was before the generation.
--
-- Idempotence: a source already linked to the invoice gives nothing the
-- second time; the rest of a note (o_gen_factci_din_avz_c) never counts what
-- was invoiced already; the cumulated generation replaces its own lines.
--
-- Prices: a line in the invoice's currency; a source in another currency is
-- converted through lei (source price x source rate / invoice rate, 4
-- decimals, half to even). A contract's prices are converted at the rate of
-- the invoice's date instead (see "contracts" below).
--
-- Lock order: a generation locks its sources' headers (FOR UPDATE, several
-- in key order: data_doc, tip_doc, nr_doc) before the invoice's header, and
-- reads what is left of a source (its links, its rest) only under its lock,
-- so that a second generation from the same source waits, then finds it
-- invoiced and refuses. Source before target everywhere (an order before
-- its notes, the notes before their invoice, a contract before its
-- invoice), headers before lines, the stock functions' order after
-- (db/stock/20_stoc_scad.sql); so two generations never deadlock.
--
-- Refusals (QR001):
--   "Factura are deja pozitii!"                   (cumulated or automatic generation on an invoice with lines)
--   "Documentul <tip> <nr> din <data> este deja facturat in <nr factura>!"   (a note or an invoice to
--                                                  draw up already linked to another valid invoice)
--   "Documentul <tip> <nr> din <data> este anulat!"
--   "Avizul <tip> <nr> din <data> este al partenerului <p>, in <moneda>, factura ...: se factureaza numai
--    avizele aceluiasi partener, in aceeasi moneda!"     (o_gen_factci_din_avz_c; every generation from
--                                                  notes meets the same at commit, QRH01:
--                                                  db/collections/20_bani_la_commit.sql)
--   "Anulati operarea in stoc a facturii client!" (undo of an invoice operated in stock)
--   "Data document anterioara perioadei contabile!" (undo of an invoice in a closed period)
--   "Pozitiile acestei facturi nu au fost create prin generare" (undo without links)
--   "Nu exista pozitii nefacturate pentru documentul solicitat"
--   "Stergeti pozitiile facturii si reluati generarea!"   (a contract into an invoice with lines)
--   "Completati in tabela CURS, cursul valutar al monedei contractului la data facturii!"
--   the spreadsheet imports: the broken row named with its column (o_import_fact_din_foaie)

-- ------------------------------------------------------------ what is left to invoice

-- Per source line (data_doc_initial ... scv_initial): the quantity valid
-- client invoices took of it (their lines pointing at it).
create or replace view view_doc_poz_facturat as
select x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial, x.scv_initial, sum(x.cant) as facturat
  from doc_poz x
  join doc d on d.data_doc = x.data_doc and d.tip_doc = x.tip_doc and d.nr_doc = x.nr_doc
 where x.tip_doc in ('FactCI', 'FactCE') and x.tip_doc_initial is not null and d.data_anulare is null
 group by 1, 2, 3, 4;

-- Per delivery-note line: its quantity less what valid client invoices took
-- of it (their lines pointing at it).
create or replace view view_avzc_poz_rest_de_facturat as
select p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.articol, p.um, p.pret, p.proc_tva,
       coalesce(p.cant, 0) as cant,
       coalesce(f.facturat, 0) as cant_facturata,
       coalesce(p.cant, 0) - coalesce(f.facturat, 0) as cant_rest
  from doc_poz p
  left join view_doc_poz_facturat f
    on f.data_doc_initial = p.data_doc and f.tip_doc_initial = p.tip_doc
   and f.nr_doc_initial = p.nr_doc and f.scv_initial = p.scv
 where p.tip_doc = 'AVZ_C';

-- Per delivery note (named as the "order" of the invoice): the summed rest.
create or replace view view_avzc_cant_rest_de_livrat as
select r.data_doc as data_cmd, r.tip_doc as tip_cmd, r.nr_doc as nr_cmd,
       sum(r.cant) as cant_de_livrat, sum(r.cant_facturata) as cant_livrata, sum(r.cant_rest) as cant_rest_de_livrat
  from view_avzc_poz_rest_de_facturat r
 group by r.data_doc, r.tip_doc, r.nr_doc;

-- Per contract (or any base document) line: what valid invoices did not
-- take yet (their lines pointing at it), with the line's price and accounts.
create or replace view view_rest_de_facturat as
select p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.articol,
       coalesce(p.cant, 0) - coalesce(f.facturat, 0) as cant,
       p.um, p.pret, p.proc_tva, p.conts_venit, p.conta_venit, p.conts as conts_chelt, p.conta as conta_chelt
  from doc_poz p
  left join view_doc_poz_facturat f
    on f.data_doc_initial = p.data_doc and f.tip_doc_initial = p.tip_doc
   and f.nr_doc_initial = p.nr_doc and f.scv_initial = p.scv
 where p.tip_doc in ('Contr_C', 'Cmd_C')
   and coalesce(p.cant, 0) - coalesce(f.facturat, 0) <> 0;

-- ------------------------------------------------------------ helpers

-- The header fields a generation may change (the ones the undo gives back),
-- as they were before the invoice's first generation.
create table if not exists doc_generare_antet (
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  comisionar varchar(50),
  com_int varchar(25),
  loc varchar(25),
  partener_punct_lucru varchar(50),
  data_doc_baza date,
  tip_doc_baza varchar(7),
  nr_doc_baza varchar(15),
  moneda_ref varchar(3),
  curs_ref numeric(20,6),
  primary key (data_doc, tip_doc, nr_doc),
  foreign key (data_doc, tip_doc, nr_doc) references doc on update cascade on delete cascade
);

-- The source lines of a client-invoice line that sums several (a cumulated
-- generation: one line per article and price of many note lines), one row
-- per source line with the quantity the line took of it. The line's own
-- data_doc_initial .. scv_initial name the first of them; a line made from
-- one source line has no rows here (its *_initial say it all). Every
-- generation that cumulates writes them (o_gen_fact_scrie_pozitii,
-- o_cmdc_fact_din_avize); what the returns of those note lines credited
-- counts against the line (o_fact_stornare,
-- db/invoices/66c_storno_numarare.sql). The rows go with the line, and when
-- its *_initial are changed or cleared (it no longer names its sources).
create table if not exists doc_poz_surse (
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  scv integer not null,
  data_doc_sursa date not null,
  tip_doc_sursa varchar(7) not null,
  nr_doc_sursa varchar(15) not null,
  scv_sursa integer not null,
  cant numeric(20,6) not null,
  constraint doc_poz_surse_pk primary key (data_doc, tip_doc, nr_doc, scv, data_doc_sursa, tip_doc_sursa,
                                           nr_doc_sursa, scv_sursa),
  constraint doc_poz_surse_poz_fk foreign key (data_doc, tip_doc, nr_doc, scv)
    references doc_poz on update cascade on delete cascade
);
create index if not exists doc_poz_surse_sursa
  on doc_poz_surse (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, scv_sursa);

create or replace function o_doc_poz_surse_sterge() returns trigger
language plpgsql as $$
begin
  delete from doc_poz_surse s
   where (s.data_doc, s.tip_doc, s.nr_doc, s.scv) = (new.data_doc, new.tip_doc, new.nr_doc, new.scv);
  return null;
end $$;

drop trigger if exists doc_poz_surse_sterge on doc_poz;
create trigger doc_poz_surse_sterge
  after update of data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial on doc_poz
  for each row
  when (new.tip_doc in ('FactCI', 'FactCE')
        and (old.data_doc_initial, old.tip_doc_initial, old.nr_doc_initial, old.scv_initial)
            is distinct from (new.data_doc_initial, new.tip_doc_initial, new.nr_doc_initial, new.scv_initial))
  execute function o_doc_poz_surse_sterge();

-- The start of every generation: the invoice (refused when it is not one),
-- its header remembered before the generation: taken anew while the
-- invoice has no generation link, kept while it has.
create or replace function o_gen_fact_antet(pdata_doc date, ptip_doc text, pnr_doc text) returns doc
language plpgsql as $$
declare
  f doc;
begin
  f := o_fact_doc(pdata_doc, ptip_doc, pnr_doc);
  insert into doc_generare_antet (data_doc, tip_doc, nr_doc, comisionar, com_int, loc, partener_punct_lucru,
                                  data_doc_baza, tip_doc_baza, nr_doc_baza, moneda_ref, curs_ref)
  values (f.data_doc, f.tip_doc, f.nr_doc, f.comisionar, f.com_int, f.loc, f.partener_punct_lucru,
          f.data_doc_baza, f.tip_doc_baza, f.nr_doc_baza, f.moneda_ref, f.curs_ref)
  on conflict (data_doc, tip_doc, nr_doc) do update
     set comisionar = excluded.comisionar, com_int = excluded.com_int, loc = excluded.loc,
         partener_punct_lucru = excluded.partener_punct_lucru, data_doc_baza = excluded.data_doc_baza,
         tip_doc_baza = excluded.tip_doc_baza, nr_doc_baza = excluded.nr_doc_baza,
         moneda_ref = excluded.moneda_ref, curs_ref = excluded.curs_ref
   where not exists (select from doc_creare c where c.data_doc = f.data_doc and c.tip_doc = f.tip_doc
                                              and c.nr_doc = f.nr_doc);
  return f;
end $$;

-- The start of a generation from one source: the source's header locked
-- first (what it has left is read under that lock), then the invoice's
-- header as o_gen_fact_antet takes it.
create or replace function o_gen_fact_antet_dupa_sursa(pdata_sursa date, ptip_sursa text, pnr_sursa text,
                                                       pdata_doc date, ptip_doc text, pnr_doc text) returns doc
language plpgsql as $$
begin
  perform 1 from doc where data_doc = pdata_sursa and tip_doc = ptip_sursa and nr_doc = pnr_sursa for update;
  return o_gen_fact_antet(pdata_doc, ptip_doc, pnr_doc);
end $$;

-- How many lines the document has (a generation answers the difference).
create or replace function o_gen_nr_pozitii(pdata_doc date, ptip_doc text, pnr_doc text) returns integer
language sql stable as $$
  select count(*)::integer from doc_poz p where p.data_doc = pdata_doc and p.tip_doc = ptip_doc and p.nr_doc = pnr_doc
$$;

-- The valid invoice (other than the given one) a source is already linked
-- to; null when none.
-- An invoice to draw up issued from an invoice ("Emitere Factura de
-- intocmit": linked the other way, FactINT <- invoice) counts as invoiced
-- in that invoice.
create or replace function o_gen_sursa_facturata(pdata_doc date, ptip_doc text, pnr_doc text,
                                                 pdata_sursa date, ptip_sursa text, pnr_sursa text) returns text
language sql stable as $$
  select x.nr_doc::text
    from (select c.data_doc, c.tip_doc, c.nr_doc from doc_creare c
           where c.data_doc_sursa = pdata_sursa and c.tip_doc_sursa = ptip_sursa and c.nr_doc_sursa = pnr_sursa
          union all
          select c.data_doc_sursa, c.tip_doc_sursa, c.nr_doc_sursa from doc_creare c
           where c.data_doc = pdata_sursa and c.tip_doc = ptip_sursa and c.nr_doc = pnr_sursa
             and ptip_sursa = 'FactINT') x
    join doc d on d.data_doc = x.data_doc and d.tip_doc = x.tip_doc and d.nr_doc = x.nr_doc
   where x.tip_doc in ('FactCI', 'FactCE') and d.data_anulare is null
     and (x.data_doc, x.tip_doc, x.nr_doc) <> (pdata_doc, ptip_doc, pnr_doc)
   order by x.data_doc, x.nr_doc limit 1
$$;

-- A source of a generation (a note, an invoice to draw up, a contract ...);
-- refused when cancelled.
create or replace function o_gen_sursa_valida(pdata_doc date, ptip_doc text, pnr_doc text) returns doc
language plpgsql stable as $$
declare
  c doc;
begin
  c := o_doc_antet(pdata_doc, ptip_doc, pnr_doc);
  if c.data_anulare is not null then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s %s din %s este anulat!', ptip_doc, pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'));
  end if;
  return c;
end $$;

-- Locks the headers of the sources of a generation (a JSON array of
-- {data_doc, tip_doc, nr_doc}) in key order, before the target is locked.
create or replace function o_gen_blocheaza_surse(psurse jsonb) returns void
language plpgsql as $$
begin
  perform 1 from doc d
   where (d.data_doc, d.tip_doc, d.nr_doc) in (select (e ->> 'data_doc')::date, e ->> 'tip_doc', e ->> 'nr_doc'
                                                 from jsonb_array_elements(coalesce(psurse, '[]')) e)
   order by d.data_doc, d.tip_doc, d.nr_doc
     for update of d;
end $$;

-- Links a source to the invoice after checking it: it exists, is not
-- cancelled and (a supplier invoice excepted, which may be re-invoiced) is
-- not invoiced elsewhere. False when it was linked already. The check reads
-- under the source's lock.
create or replace function o_gen_fact_leaga_sursa(pdata_doc date, ptip_doc text, pnr_doc text,
                                                  pdata_sursa date, ptip_sursa text, pnr_sursa text) returns boolean
language plpgsql as $$
declare
  s doc;
  vfact text;
begin
  perform 1 from doc where data_doc = pdata_sursa and tip_doc = ptip_sursa and nr_doc = pnr_sursa for update;
  s := o_gen_sursa_valida(pdata_sursa, ptip_sursa, pnr_sursa);
  if ptip_sursa <> 'FactFI' then
    vfact := o_gen_sursa_facturata(pdata_doc, ptip_doc, pnr_doc, pdata_sursa, ptip_sursa, pnr_sursa);
    if vfact is not null then
      raise exception using errcode = 'QR001',
        message = format('Documentul %s %s din %s este deja facturat in %s!', ptip_sursa, pnr_sursa,
                         to_char(pdata_sursa, 'DD.MM.YYYY'), vfact);
    end if;
  end if;
  insert into doc_creare (data_doc, tip_doc, nr_doc, data_doc_sursa, tip_doc_sursa, nr_doc_sursa)
  values (pdata_doc, ptip_doc, pnr_doc, pdata_sursa, ptip_sursa, pnr_sursa)
  on conflict do nothing;
  return found;
end $$;

-- Refuses (with the given text) a document that already has lines.
create or replace function o_gen_fara_pozitii(pdata_doc date, ptip_doc text, pnr_doc text, pmesaj text) returns void
language plpgsql stable as $$
begin
  if exists (select from doc_poz p where p.data_doc = pdata_doc and p.tip_doc = ptip_doc and p.nr_doc = pnr_doc) then
    raise exception using errcode = 'QR001', message = pmesaj;
  end if;
end $$;

-- Deletes the invoice's lines that came from its linked sources (of the
-- given kind; null: every kind) and, with pcu_sgr, the deposit-return lines
-- that followed them. Returns the number of lines deleted.
create or replace function o_gen_sterge_pozitii_din_surse(pdata_doc date, ptip_doc text, pnr_doc text,
                                                          ptip_sursa text, pcu_sgr boolean) returns integer
language plpgsql as $$
declare
  n integer;
begin
  delete from doc_poz p
   where p.data_doc = pdata_doc and p.tip_doc = ptip_doc and p.nr_doc = pnr_doc
     and ((pcu_sgr and p.politica_pret_init = 'gen_sgr')
          or ((ptip_sursa is null or p.tip_doc_initial = ptip_sursa)
              and exists (select from doc_creare c
                           where c.data_doc = pdata_doc and c.tip_doc = ptip_doc and c.nr_doc = pnr_doc
                             and c.data_doc_sursa = p.data_doc_initial and c.tip_doc_sursa = p.tip_doc_initial
                             and c.nr_doc_sursa = p.nr_doc_initial)));
  get diagnostics n = row_count;
  return n;
end $$;

-- A source price in the invoice's currency.
create or replace function o_gen_fact_pret(ppret numeric, pmoneda_sursa text, pcurs_sursa numeric,
                                           pmoneda text, pcurs numeric) returns numeric
language sql immutable as $$
  select case when coalesce(nullif(pmoneda_sursa, ''), 'Lei') = coalesce(nullif(pmoneda, ''), 'Lei') then ppret
              else o_round_half_even(ppret * (case when coalesce(nullif(pmoneda_sursa, ''), 'Lei') = 'Lei' then 1
                                                    else coalesce(nullif(pcurs_sursa, 0), 1) end)
                                     / (case when coalesce(nullif(pmoneda, ''), 'Lei') = 'Lei' then 1
                                             else coalesce(nullif(pcurs, 0), 1) end), 4) end
$$;

-- The lines of the given source lines (a temporary table tmp_gen_fact_surse:
-- data_doc, tip_doc, nr_doc, scv, cant, ordine) written into the invoice, one
-- per source line or, cumulated, one per article, price, VAT rate, unit,
-- location, internal order and object (linked to its first source line; a
-- line of several source lines records them all in doc_poz_surse).
-- A returned note line (a return's line, a note's red copy) already
-- invoiced is credited at exactly what its billed line still owes for those
-- goods (o_fact_pret_retur, then o_fact_retur_exact, which may split off a
-- line to land on the cent; db/invoices/66g_retur_tinta.sql), else at the
-- note's own price.
-- Returns the number of lines written.
create or replace function o_gen_fact_scrie_pozitii(pfact doc, pcumulat boolean) returns integer
language plpgsql as $$
declare
  n integer;
  vbaza integer;
  vretur boolean := exists (select from tmp_gen_fact_surse t where t.cant < 0);
begin
  -- a return's red invoice takes the VAT treatment of the invoices whose goods come back
  pfact := o_gen_fact_retur_tratare_tva(pfact);
  if vretur then
    -- what the invoices that billed the returned goods still owe, counted once for all the lines
    perform o_fact_retur_numara(pfact);
  end if;
  if not pcumulat then
    insert into doc_poz (data_doc, tip_doc, nr_doc, data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial,
                         articol, detaliu_articol, um, lot, data_expirare, cant, pret, proc_tva, proc_tva_inclus,
                         tip_tratare_tva, pret_vanz_lei_initial, pret_fara_adaos_lei_init, politica_pret_init,
                         proc_discount_init, proc_discont_emitent, loc, com_int, nr_obiect, activitate,
                         gr_chelt_ven_postc, conts, conta, conts_venit, conta_venit, locatie_livrare, data_incep, data_sf)
    select pfact.data_doc, pfact.tip_doc, pfact.nr_doc, p.data_doc, p.tip_doc, p.nr_doc, p.scv,
           p.articol, p.detaliu_articol, p.um, p.lot, p.data_expirare, t.cant,
           case when t.cant < 0 and p.tip_doc_initial = p.tip_doc
                then coalesce(o_fact_pret_retur(p.data_doc, p.tip_doc, p.nr_doc, p.scv, t.cant, pfact.moneda,
                                                pfact.curs, pfact),
                              o_gen_fact_pret(p.pret, s.moneda, s.curs, pfact.moneda, pfact.curs))
                else o_gen_fact_pret(p.pret, s.moneda, s.curs, pfact.moneda, pfact.curs) end,
           p.proc_tva, p.proc_tva_inclus,
           p.tip_tratare_tva, p.pret_vanz_lei_initial, p.pret_fara_adaos_lei_init, p.politica_pret_init,
           p.proc_discount_init, p.proc_discont_emitent, p.loc, p.com_int, p.nr_obiect, p.activitate,
           p.gr_chelt_ven_postc, p.conts, p.conta, p.conts_venit, p.conta_venit, p.locatie_livrare, p.data_incep, p.data_sf
      from tmp_gen_fact_surse t
      join doc_poz p on p.data_doc = t.data_doc and p.tip_doc = t.tip_doc and p.nr_doc = t.nr_doc and p.scv = t.scv
      join doc s on s.data_doc = p.data_doc and s.tip_doc = p.tip_doc and s.nr_doc = p.nr_doc
     order by t.ordine, p.data_doc, p.nr_doc, p.scv;
    get diagnostics n = row_count;
  else
    -- the lines are numbered here, after the invoice's last one, in the order of their first source lines, so
    -- that a line and the rows of its source lines are written from the same numbering
    select coalesce(max(p.scv), 0) into vbaza from doc_poz p
     where (p.data_doc, p.tip_doc, p.nr_doc) = (pfact.data_doc, pfact.tip_doc, pfact.nr_doc);
    with r0 as (
      -- every source line with its group (article, price, VAT rate, unit, location, internal order and
      -- object): the group's first source line, quantity and size
      select p, t.cant, t.ordine, y.pret,
             first_value(t.ordine) over w as g_ordine, first_value(p.data_doc) over w as g_data,
             first_value(p.nr_doc) over w as g_nr, first_value(p.scv) over w as g_scv,
             sum(t.cant) over (partition by p.articol, y.pret, p.proc_tva, p.um, p.loc, p.com_int, p.nr_obiect) as g_cant,
             count(*) over (partition by p.articol, y.pret, p.proc_tva, p.um, p.loc, p.com_int, p.nr_obiect) as n
        from tmp_gen_fact_surse t
        join doc_poz p on p.data_doc = t.data_doc and p.tip_doc = t.tip_doc and p.nr_doc = t.nr_doc
                      and p.scv = t.scv
        join doc s on s.data_doc = p.data_doc and s.tip_doc = p.tip_doc and s.nr_doc = p.nr_doc
       cross join lateral (select case when t.cant < 0 and p.tip_doc_initial = p.tip_doc
                                       then coalesce(o_fact_pret_retur(p.data_doc, p.tip_doc, p.nr_doc, p.scv, t.cant,
                                                                       pfact.moneda, pfact.curs, pfact),
                                                     o_gen_fact_pret(p.pret, s.moneda, s.curs, pfact.moneda,
                                                                     pfact.curs))
                                       else o_gen_fact_pret(p.pret, s.moneda, s.curs, pfact.moneda, pfact.curs)
                                  end as pret) y
      window w as (partition by p.articol, y.pret, p.proc_tva, p.um, p.loc, p.com_int, p.nr_obiect
                   order by t.ordine, p.data_doc, p.nr_doc, p.scv)
    ), r as (
      select r0.*, vbaza + dense_rank() over (order by r0.g_ordine, r0.g_data, r0.g_nr, r0.g_scv) as scv
        from r0 where r0.g_cant <> 0
    ), scrise as (
      insert into doc_poz (data_doc, tip_doc, nr_doc, scv, data_doc_initial, tip_doc_initial, nr_doc_initial,
                           scv_initial, articol, detaliu_articol, um, cant, pret, proc_tva, proc_tva_inclus,
                           tip_tratare_tva, pret_vanz_lei_initial, pret_fara_adaos_lei_init, loc, com_int, nr_obiect,
                           activitate, gr_chelt_ven_postc, conts, conta, conts_venit, conta_venit)
      select pfact.data_doc, pfact.tip_doc, pfact.nr_doc, x.scv, (x.prima).data_doc, (x.prima).tip_doc,
             (x.prima).nr_doc, (x.prima).scv, (x.prima).articol, (x.prima).detaliu_articol, (x.prima).um, x.cant,
             x.pret, (x.prima).proc_tva, (x.prima).proc_tva_inclus, (x.prima).tip_tratare_tva,
             (x.prima).pret_vanz_lei_initial, (x.prima).pret_fara_adaos_lei_init, (x.prima).loc, (x.prima).com_int,
             (x.prima).nr_obiect, (x.prima).activitate, (x.prima).gr_chelt_ven_postc, (x.prima).conts,
             (x.prima).conta, (x.prima).conts_venit, (x.prima).conta_venit
        from (select r.scv, min(r.pret) as pret, sum(r.cant) as cant,
                     (array_agg(r.p order by r.ordine, (r.p).data_doc, (r.p).nr_doc, (r.p).scv))[1] as prima
                from r group by r.scv) x
       order by x.scv
      returning 1
    ), surse as (
      -- a line of several source lines: every one of them
      insert into doc_poz_surse (data_doc, tip_doc, nr_doc, scv, data_doc_sursa, tip_doc_sursa, nr_doc_sursa,
                                 scv_sursa, cant)
      select pfact.data_doc, pfact.tip_doc, pfact.nr_doc, r.scv, (r.p).data_doc, (r.p).tip_doc, (r.p).nr_doc,
             (r.p).scv, sum(r.cant)
        from r
       where r.n > 1
       group by r.scv, (r.p).data_doc, (r.p).tip_doc, (r.p).nr_doc, (r.p).scv
    )
    select count(*) into n from scrise;
  end if;
  if vretur then
    -- a returned line already invoiced: exactly what its billed line still owes for it
    perform o_fact_retur_exact(pfact);
  end if;
  return n;
end $$;

-- A fresh staging table of source lines for o_gen_fact_scrie_pozitii.
create or replace function o_gen_fact_surse_goale() returns void
language plpgsql as $$
begin
  if to_regclass('pg_temp.tmp_gen_fact_surse') is null then
    create temp table tmp_gen_fact_surse
      (data_doc date, tip_doc varchar(7), nr_doc varchar(15), scv integer, cant numeric, ordine integer)
      on commit drop;
  else
    truncate tmp_gen_fact_surse;
  end if;
end $$;

-- ------------------------------------------------------------ from delivery notes

-- The invoice's lines from every delivery note linked to it, cumulated per
-- article, price, location, internal order and object. The lines made
-- earlier from those notes are replaced (a second run gives the same
-- lines); without links nothing is written. A linked note invoiced in
-- another valid invoice is refused, as o_gen_fact_leaga_sursa refuses it.
create or replace function o_gen_generare_fact_din_avz_c_sum(data_doc date, tip_doc text, nr_doc text)
returns boolean
language plpgsql as $$
#variable_conflict use_variable
declare
  f doc;
  s record;
  vfact text;
begin
  -- the linked notes before the invoice
  perform o_gen_blocheaza_surse((select jsonb_agg(jsonb_build_object('data_doc', c.data_doc_sursa,
                                                                     'tip_doc', c.tip_doc_sursa, 'nr_doc', c.nr_doc_sursa))
                                   from doc_creare c
                                  where c.data_doc = data_doc and c.tip_doc = tip_doc and c.nr_doc = nr_doc
                                    and c.tip_doc_sursa = 'AVZ_C'));
  f := o_gen_fact_antet(data_doc, tip_doc, nr_doc);
  for s in select c.data_doc_sursa, c.tip_doc_sursa, c.nr_doc_sursa from doc_creare c
            where c.data_doc = f.data_doc and c.tip_doc = f.tip_doc and c.nr_doc = f.nr_doc and c.tip_doc_sursa = 'AVZ_C'
            order by c.data_doc_sursa, c.nr_doc_sursa
  loop
    vfact := o_gen_sursa_facturata(f.data_doc, f.tip_doc, f.nr_doc, s.data_doc_sursa, s.tip_doc_sursa, s.nr_doc_sursa);
    if vfact is not null then
      raise exception using errcode = 'QR001',
        message = format('Documentul %s %s din %s este deja facturat in %s!', s.tip_doc_sursa, s.nr_doc_sursa,
                         to_char(s.data_doc_sursa, 'DD.MM.YYYY'), vfact);
    end if;
  end loop;
  perform o_gen_sterge_pozitii_din_surse(f.data_doc, f.tip_doc, f.nr_doc, 'AVZ_C', false);
  perform o_gen_fact_surse_goale();
  insert into tmp_gen_fact_surse
  select p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.cant,
         (dense_rank() over (order by c.data_doc_sursa, c.nr_doc_sursa))::integer
    from doc_creare c
    join doc_poz p on p.data_doc = c.data_doc_sursa and p.tip_doc = c.tip_doc_sursa and p.nr_doc = c.nr_doc_sursa
   where c.data_doc = f.data_doc and c.tip_doc = f.tip_doc and c.nr_doc = f.nr_doc and c.tip_doc_sursa = 'AVZ_C';
  perform o_gen_fact_scrie_pozitii(f, true);
  perform o_gen_fact_baza_facturi_creditate(f.data_doc, f.tip_doc, f.nr_doc);
  return true;
end $$;

-- The lines of one source (a delivery note, an invoice to draw up or a
-- supplier invoice), one per source line, and its link. Nothing when the
-- source is linked to the invoice already.
create or replace function o_gen_generare_factce_din_avz_c(pdata_sursa date, ptip_sursa text, pnr_sursa text,
                                                           pdata_doc date, ptip_doc text, pnr_doc text)
returns boolean
language plpgsql as $$
declare
  f doc;
begin
  f := o_gen_fact_antet_dupa_sursa(pdata_sursa, ptip_sursa, pnr_sursa, pdata_doc, ptip_doc, pnr_doc);
  if not o_gen_fact_leaga_sursa(pdata_doc, ptip_doc, pnr_doc, pdata_sursa, ptip_sursa, pnr_sursa) then
    return false;
  end if;
  perform o_gen_fact_surse_goale();
  insert into tmp_gen_fact_surse
  select p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.cant, 1 from doc_poz p
   where p.data_doc = pdata_sursa and p.tip_doc = ptip_sursa and p.nr_doc = pnr_sursa;
  perform o_gen_fact_scrie_pozitii(f, false);
  perform o_gen_fact_baza_facturi_creditate(pdata_doc, ptip_doc, pnr_doc);
  return true;
end $$;

-- The base document of an invoice whose generated lines credit client
-- invoices' lines (a return's red invoice: its lines name the return's
-- lines, which name the note lines that invoices billed): the first of the
-- invoices its lines credit (o_fact_facturi_creditate, oldest first), as
-- the red copy names its invoice, so that its e-invoice refers to the
-- invoice it corrects (and to each of the others, db/invoices/EFacturaDb).
-- Written when the header has no base document or names a client invoice
-- its lines do not credit; a base of another kind (an order, a contract,
-- a supplier invoice) is kept. Lines that credit no invoice (a note not
-- invoiced yet) leave the header as it is. The undo of the generation gives
-- the base back as it was (doc_generare_antet).
create or replace function o_gen_fact_baza_facturi_creditate(pdata_doc date, ptip_doc text, pnr_doc text)
returns void
language plpgsql as $$
declare
  k record;
begin
  select c.data_doc, c.tip_doc, c.nr_doc into k from o_fact_facturi_creditate(pdata_doc, ptip_doc, pnr_doc) c
   where c.tip_doc in ('FactCI', 'FactCE') limit 1;
  if not found then
    return;
  end if;
  update doc d set data_doc_baza = k.data_doc, tip_doc_baza = k.tip_doc, nr_doc_baza = k.nr_doc
   where (d.data_doc, d.tip_doc, d.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
     and (nullif(trim(d.nr_doc_baza), '') is null
          or (coalesce(d.tip_doc_baza, '') in ('FactCI', 'FactCE')
              and not exists (select from o_fact_facturi_creditate(pdata_doc, ptip_doc, pnr_doc) c
                               where (c.data_doc, c.tip_doc, c.nr_doc)
                                     = (d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza))));
end $$;

-- The lines of one delivery note with what is left of them to invoice, and
-- its link; a second call finds nothing left.
create or replace function o_gen_factci_din_avz_c(pdatafactci date, ptipfactci text, pnrfactci text,
                                                  pdataavz_c date, ptipavz_c text, pnravz_c text)
returns boolean
language plpgsql as $$
declare
  f doc;
  s doc;
begin
  -- the note before the invoice; its rest, partner and currency are read under its lock
  s := o_doc_antet(pdataavz_c, ptipavz_c, pnravz_c, true);
  f := o_gen_fact_antet(pdatafactci, ptipfactci, pnrfactci);
  if s.partener is distinct from f.partener
     or coalesce(nullif(s.moneda, ''), 'Lei') <> coalesce(nullif(f.moneda, ''), 'Lei') then
    raise exception using errcode = 'QR001',
      message = format('Avizul %s %s din %s este al partenerului %s, in %s, factura %s %s a partenerului %s, in %s: '
                       'se factureaza numai avizele aceluiasi partener, in aceeasi moneda!', s.tip_doc, s.nr_doc,
                       to_char(s.data_doc, 'DD.MM.YYYY'), coalesce(s.partener, '-'),
                       coalesce(nullif(s.moneda, ''), 'Lei'), f.tip_doc, f.nr_doc, coalesce(f.partener, '-'),
                       coalesce(nullif(f.moneda, ''), 'Lei'));
  end if;
  perform o_gen_fact_surse_goale();
  insert into tmp_gen_fact_surse
  select r.data_doc, r.tip_doc, r.nr_doc, r.scv, r.cant_rest, 1 from view_avzc_poz_rest_de_facturat r
   where r.data_doc = pdataavz_c and r.tip_doc = ptipavz_c and r.nr_doc = pnravz_c and r.cant_rest <> 0;
  if not found then
    raise exception using errcode = 'QR001', message = 'Nu exista pozitii nefacturate pentru documentul solicitat';
  end if;
  insert into doc_creare (data_doc, tip_doc, nr_doc, data_doc_sursa, tip_doc_sursa, nr_doc_sursa)
  values (pdatafactci, ptipfactci, pnrfactci, pdataavz_c, ptipavz_c, pnravz_c)
  on conflict do nothing;
  perform o_gen_fact_scrie_pozitii(f, false);
  -- a return's red invoice names the invoice of the returned goods
  perform o_gen_fact_baza_facturi_creditate(pdatafactci, ptipfactci, pnrfactci);
  return true;
end $$;

-- The candidate sources of an invoice, oldest first:
--   AVZ_C    the partner's notes in the invoice's currency that follow with an
--            invoice, are not reduced ("... AVIZE DIMINUATE"), not cancelled
--            and not the source of any delivery-note link yet;
--   FactINT  the partner's invoices to draw up in the currency, not
--            cancelled, not linked yet;
--   FactFI   every supplier invoice in the currency that is not cancelled.
create or replace function o_gen_doc_sursa(pdata_doc date, ptip_doc text, pnr_doc text, ptip_sursa text)
returns table (data_doc date, tip_doc varchar, nr_doc varchar, comisionar varchar, com_int varchar, loc varchar,
               obiectiv_santier varchar, partener varchar, cant_din_aviz numeric, articol varchar,
               partener_punct_lucru varchar)
language sql stable as $$
  select s.data_doc, s.tip_doc, s.nr_doc, s.comisionar, s.com_int, s.loc, s.nr_obiect, s.partener,
         (select coalesce(sum(p.cant), 0)::numeric(18,2) from doc_poz p
           where p.data_doc = s.data_doc and p.tip_doc = s.tip_doc and p.nr_doc = s.nr_doc
             and coalesce(p.um, '') <> 'KM'),
         (select p.articol from doc_poz p
           where p.data_doc = s.data_doc and p.tip_doc = s.tip_doc and p.nr_doc = s.nr_doc order by p.scv limit 1),
         s.partener_punct_lucru
    from doc f
    join doc s on s.tip_doc = ptip_sursa
              and coalesce(s.moneda, 'Lei') = coalesce(f.moneda, 'Lei')
              and s.data_anulare is null
              and (ptip_sursa = 'FactFI' or s.partener = f.partener)
   where f.data_doc = pdata_doc and f.tip_doc = ptip_doc and f.nr_doc = pnr_doc
     and (ptip_sursa <> 'AVZ_C' or (s.tip_doc_fel = 'Urmeaza factura'
                                   and upper(coalesce(s.obs_txt, '')) not like '%AVIZE DIMINUATE'))
     and (ptip_sursa = 'FactFI'
          or (not exists (select from doc_creare c where c.data_doc_sursa = s.data_doc and c.tip_doc_sursa = s.tip_doc
                                                     and c.nr_doc_sursa = s.nr_doc)
              and (ptip_sursa <> 'FactINT'
                   or o_gen_sursa_facturata(pdata_doc, ptip_doc, pnr_doc, s.data_doc, s.tip_doc, s.nr_doc) is null)))
   order by s.data_doc, s.nr_doc
$$;

-- One generation from the sources the operator chose (psurse: a JSON array
-- of {data_doc, tip_doc, nr_doc} in the order of the list), in one
-- transaction:
--   pmod 'cumulat'  delivery notes, cumulated (refused on an invoice with
--                   lines; the invoice's old links are removed first);
--   pmod 'separat'  delivery notes, invoices to draw up or supplier
--                   invoices, one line per source line; a source linked
--                   already gives nothing; the deposit-return lines follow
--                   the notes.
-- Then each empty comisionar, com_int, loc of the header takes the last
-- processed source's non-empty value; a supplier invoice processed becomes
-- the base document. Returns the number of the invoice's lines written.
create or replace function o_gen_factura_din_surse(pdata_doc date, ptip_doc text, pnr_doc text, pmod text,
                                                   psurse jsonb)
returns integer
language plpgsql as $$
declare
  f doc;
  s record;
  n_inainte integer;
  vcomisionar text;
  vcom_int text;
  vloc text;
  vultim record;
  vtip_sursa text;
begin
  perform o_gen_blocheaza_surse(psurse);
  f := o_gen_fact_antet(pdata_doc, ptip_doc, pnr_doc);
  n_inainte := o_gen_nr_pozitii(pdata_doc, ptip_doc, pnr_doc);
  if pmod = 'cumulat' then
    perform o_gen_fara_pozitii(pdata_doc, ptip_doc, pnr_doc, 'Factura are deja pozitii!');
    delete from doc_creare c where c.data_doc = pdata_doc and c.tip_doc = ptip_doc and c.nr_doc = pnr_doc;
  elsif pmod is distinct from 'separat' then
    raise exception using errcode = 'QR001', message = format('Mod de generare necunoscut: "%s".', coalesce(pmod, ''));
  end if;
  perform o_gen_fact_surse_goale();
  for s in select (e ->> 'data_doc')::date as data_doc, e ->> 'tip_doc' as tip_doc, e ->> 'nr_doc' as nr_doc,
                  x.i::integer as i
             from jsonb_array_elements(coalesce(psurse, '[]')) with ordinality x(e, i) order by x.i
  loop
    if pmod = 'cumulat' then
      if s.tip_doc <> 'AVZ_C' then
        raise exception using errcode = 'QR001', message = format('Tip de document necunoscut: "%s".', s.tip_doc);
      end if;
      perform o_gen_fact_leaga_sursa(pdata_doc, ptip_doc, pnr_doc, s.data_doc, s.tip_doc, s.nr_doc);
    elsif s.tip_doc not in ('AVZ_C', 'FactINT', 'FactFI') then
      raise exception using errcode = 'QR001', message = format('Tip de document necunoscut: "%s".', s.tip_doc);
    elsif o_gen_fact_leaga_sursa(pdata_doc, ptip_doc, pnr_doc, s.data_doc, s.tip_doc, s.nr_doc) then
      -- the lines of every newly linked source, written together below
      insert into tmp_gen_fact_surse
      select p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.cant, s.i from doc_poz p
       where p.data_doc = s.data_doc and p.tip_doc = s.tip_doc and p.nr_doc = s.nr_doc;
    end if;
    select d.comisionar, d.com_int, d.loc into vultim from doc d
     where d.data_doc = s.data_doc and d.tip_doc = s.tip_doc and d.nr_doc = s.nr_doc;
    vcomisionar := coalesce(nullif(vultim.comisionar, ''), vcomisionar);
    vcom_int := coalesce(nullif(vultim.com_int, ''), vcom_int);
    vloc := coalesce(nullif(vultim.loc, ''), vloc);
    vtip_sursa := s.tip_doc;
    if s.tip_doc = 'FactFI' then
      update doc d set data_doc_baza = s.data_doc, tip_doc_baza = s.tip_doc, nr_doc_baza = s.nr_doc
       where d.data_doc = pdata_doc and d.tip_doc = ptip_doc and d.nr_doc = pnr_doc;
    end if;
  end loop;
  if pmod = 'cumulat' then
    perform o_gen_generare_fact_din_avz_c_sum(pdata_doc, ptip_doc, pnr_doc);
  else
    perform o_gen_fact_scrie_pozitii(f, false);
    perform o_gen_fact_baza_facturi_creditate(pdata_doc, ptip_doc, pnr_doc);
    if vtip_sursa = 'AVZ_C' then
      perform o_sgr_gen_doc_poz(pdata_doc, ptip_doc, pnr_doc);
    end if;
  end if;
  update doc d set comisionar = coalesce(nullif(d.comisionar, ''), vcomisionar),
                   com_int = coalesce(nullif(d.com_int, ''), vcom_int),
                   loc = coalesce(nullif(d.loc, ''), vloc)
   where d.data_doc = pdata_doc and d.tip_doc = ptip_doc and d.nr_doc = pnr_doc
     and ((coalesce(d.comisionar, '') = '' and vcomisionar is not null)
          or (coalesce(d.com_int, '') = '' and vcom_int is not null)
          or (coalesce(d.loc, '') = '' and vloc is not null));
  return o_gen_nr_pozitii(pdata_doc, ptip_doc, pnr_doc) - n_inainte;
end $$;

-- The partner's delivery notes still to invoice, chosen by the database:
-- every candidate note linked, one line per note line. Refused on an
-- invoice with lines.
create or replace function o_gen_generare_automata_poz_factci_din_avizec(pdata_doc date, ptip_doc text, pnr_doc text)
returns boolean
language plpgsql as $$
declare
  f doc;
begin
  -- the candidate notes before the invoice (read again under the locks below)
  perform o_gen_blocheaza_surse((select jsonb_agg(jsonb_build_object('data_doc', s.data_doc, 'tip_doc', s.tip_doc,
                                                                     'nr_doc', s.nr_doc))
                                   from o_gen_doc_sursa(pdata_doc, ptip_doc, pnr_doc, 'AVZ_C') s));
  f := o_fact_doc(pdata_doc, ptip_doc, pnr_doc);
  perform o_gen_fara_pozitii(pdata_doc, ptip_doc, pnr_doc, 'Factura are deja pozitii!');
  perform o_gen_factura_din_surse(pdata_doc, ptip_doc, pnr_doc, 'separat',
            (select coalesce(jsonb_agg(jsonb_build_object('data_doc', s.data_doc, 'tip_doc', s.tip_doc,
                                                          'nr_doc', s.nr_doc) order by s.data_doc, s.nr_doc), '[]')
               from o_gen_doc_sursa(pdata_doc, ptip_doc, pnr_doc, 'AVZ_C') s));
  return true;
end $$;

-- ------------------------------------------------------------ orders and repair sheets

-- The invoice's lines from the client order named as its base document
-- (the rest of the order, as o_gen_generare_doc_poz_din_rest_doc_in_doc_baza).
create or replace function o_gen_factci_din_cmdc_poz(pdatafactci date, ptipfactci text, pnrfactci text,
                                                     pdatacmdc date, ptipcmdc text, pnrcmdc text)
returns boolean
language plpgsql as $$
begin
  -- the order before the invoice
  perform 1 from doc where data_doc = pdatacmdc and tip_doc = ptipcmdc and nr_doc = pnrcmdc and tip_doc = 'Cmd_C'
     for update;
  perform o_gen_fact_antet(pdatafactci, ptipfactci, pnrfactci);
  if nullif(pnrcmdc, '') is null or ptipcmdc is distinct from 'Cmd_C' then
    raise exception using errcode = 'QR001', message = 'Completati comanda client ca document de baza al facturii!';
  end if;
  return o_gen_generare_doc_poz_din_rest_doc_in_doc_baza(pdatacmdc, ptipcmdc, pnrcmdc,
                                                         pdatafactci, ptipfactci, pnrfactci);
end $$;

-- The invoiceable parts and labour of a repair sheet (its components marked
-- for invoicing, at the article's sale price, labour in the article's unit:
-- view_service_componente_pret) as lines of the invoice, each pointing at
-- the sheet's line, the link, and the sheet as the invoice's base document.
-- Nothing when the sheet is linked to the invoice already. The sheet is
-- locked first (a second generation waits, then is refused as invoiced);
-- refused when it is cancelled, invoiced elsewhere, a line of it has its own
-- invoice (o_service_factura_linie) or a quantity is not above zero.
create or replace function o_gen_generare_factura_din_repserv(pdata_sursa date, ptip_sursa text, pnr_sursa text,
                                                              pdata_doc date, ptip_doc text, pnr_doc text)
returns boolean
language plpgsql as $$
declare
  f doc;
  l record;
begin
  perform o_service_fisa_emitere(pdata_sursa, ptip_sursa, pnr_sursa);
  f := o_gen_fact_antet(pdata_doc, ptip_doc, pnr_doc);
  if not o_gen_fact_leaga_sursa(pdata_doc, ptip_doc, pnr_doc, pdata_sursa, ptip_sursa, pnr_sursa) then
    return false;
  end if;
  select p.scv, x.data_doc, x.nr_doc into l
    from doc_poz p cross join lateral o_service_factura_linie(p.data_doc, p.tip_doc, p.nr_doc, p.scv) x
   where p.data_doc = pdata_sursa and p.tip_doc = ptip_sursa and p.nr_doc = pnr_sursa
   order by p.scv limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Pozitia %s are deja factura %s din %s', l.scv, l.nr_doc, to_char(l.data_doc, 'DD.MM.YYYY'));
  end if;
  perform o_service_cantitati_pozitive(pdata_sursa, ptip_sursa, pnr_sursa, null);
  update doc d set data_doc_baza = pdata_sursa, tip_doc_baza = ptip_sursa, nr_doc_baza = pnr_sursa
   where d.data_doc = pdata_doc and d.tip_doc = ptip_doc and d.nr_doc = pnr_doc;
  insert into doc_poz (data_doc, tip_doc, nr_doc, data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial,
                       articol, detaliu_articol, um, cant, pret, proc_tva, conts_venit, conta_venit)
  select pdata_doc, ptip_doc, pnr_doc, c.data_doc, c.tip_doc, c.nr_doc, c.scv, c.articol, c.detaliu_articol,
         coalesce(c.um, a.um), c.cant,
         o_gen_fact_pret(c.pret, 'Lei', 1, f.moneda, f.curs), c.proc_tva, c.conts_venit, c.conta_venit
    from view_service_componente_pret c cross join lateral o_articol_linie_implicit(c.articol) a
   where c.data_doc = pdata_sursa and c.tip_doc = ptip_sursa and c.nr_doc = pnr_sursa
     and c.da_nu_facturare and coalesce(c.cant_component, 0) <> 0
   order by c.scv, c.da_nu_operatie, c.scv_component, c.doc_poz_component_id;
  return true;
end $$;

-- ------------------------------------------------------------ contracts

-- One rule converts a contract's prices for both contract ways
-- (o_gen_fact_din_contract, o_gen_fact_din_contract_baza):
--   the rate of the contract's currency is the one of the invoice's date
--   (curs.curs_bnr), kept on the invoice as moneda_ref / curs_ref and looked
--   up once: a curs_ref the invoice keeps already (for that currency or with
--   no moneda_ref) is used as it is. A lei contract has the rate 1. No rate:
--   "Completati in tabela CURS, cursul valutar al monedei contractului la
--   data facturii!". The contract's own rate (of its date) is not used: the
--   invoice is priced at the rate of its own date.
--   pret: the contract's price in the same currency; on a lei invoice the
--     price times the rate; on an invoice in another currency through lei
--     (price x rate / the invoice's curs, 4 decimals, half to even).
--   pret_vanz_lei_initial, pret_fara_adaos_lei_init: the price in lei: times
--     the invoice's curs when both have the same currency, times the rate
--     when they differ, unset for a lei contract on a currency invoice.

-- The invoice with the rate of the contract's currency it is priced at
-- (written into moneda_ref / curs_ref when it had none).
create or replace function o_gen_fact_curs_contract(pfact doc, pcontract doc) returns doc
language plpgsql as $$
declare
  vmoneda text := coalesce(nullif(pcontract.moneda, ''), 'Lei');
  vcurs numeric;
begin
  if vmoneda = coalesce(nullif(pfact.moneda, ''), 'Lei') or vmoneda = 'Lei'
     or (coalesce(pfact.curs_ref, 0) <> 0 and coalesce(nullif(pfact.moneda_ref, ''), vmoneda) = vmoneda) then
    return pfact;
  end if;
  select c.curs_bnr into vcurs from curs c where c.moneda = vmoneda and c.data_curs = pfact.data_doc;
  if coalesce(vcurs, 0) = 0 then
    raise exception using errcode = 'QR001',
      message = 'Completati in tabela CURS, cursul valutar al monedei contractului la data facturii!';
  end if;
  update doc d set moneda_ref = vmoneda, curs_ref = vcurs
   where d.data_doc = pfact.data_doc and d.tip_doc = pfact.tip_doc and d.nr_doc = pfact.nr_doc
  returning d.* into pfact;
  return pfact;
end $$;

-- A contract line's price on the invoice (pret) and in lei (pret_lei); pfact
-- as o_gen_fact_curs_contract gives it.
create or replace function o_gen_fact_pret_contract(ppret numeric, pcontract doc, pfact doc,
                                                    out pret numeric, out pret_lei numeric)
language sql immutable as $$
  select case when x.mc = x.mf then ppret
              when x.mf = 'Lei' then ppret * x.rata
              else o_round_half_even(ppret * x.rata / x.curs_f, 4) end,
         case when x.mc = x.mf then ppret * x.curs_f
              when x.mc <> 'Lei' then ppret * x.rata end
    from (select coalesce(nullif(pcontract.moneda, ''), 'Lei') as mc, coalesce(nullif(pfact.moneda, ''), 'Lei') as mf,
                 case when coalesce(nullif(pcontract.moneda, ''), 'Lei') = 'Lei' then 1 else pfact.curs_ref end as rata,
                 case when coalesce(nullif(pfact.moneda, ''), 'Lei') = 'Lei' then 1
                      else coalesce(nullif(pfact.curs, 0), 1) end as curs_f) x
$$;

-- "din Contracte Clienti": the invoice's lines from what is left to invoice
-- of the contract named as its base document (view_rest_de_facturat, a
-- missing price counting as 1), numbered 1, 2, 3 ... in the contract's line
-- order, priced by the rule above; VAT rate and accounts the contract
-- line's, else the article's; the contract linked. Refused on an invoice
-- with lines and when nothing is left.
create or replace function o_gen_fact_din_contract(pdata_doc date, ptip_doc text, pnr_doc text) returns integer
language plpgsql as $$
declare
  f doc;
  c doc;
  n integer;
begin
  -- the contract (the invoice's base document) before the invoice; its rest is read under its lock
  perform 1 from doc k
   where (k.data_doc, k.tip_doc, k.nr_doc) = (select d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza from doc d
                                               where d.data_doc = pdata_doc and d.tip_doc = ptip_doc
                                                 and d.nr_doc = pnr_doc)
     for update of k;
  f := o_gen_fact_antet(pdata_doc, ptip_doc, pnr_doc);
  perform o_gen_fara_pozitii(pdata_doc, ptip_doc, pnr_doc, 'Stergeti pozitiile facturii si reluati generarea!');
  c := o_gen_sursa_valida(f.data_doc_baza, f.tip_doc_baza, f.nr_doc_baza);
  f := o_gen_fact_curs_contract(f, c);
  insert into doc_poz (data_doc, tip_doc, nr_doc, scv, data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial,
                       articol, cant, um, pret, proc_tva, pret_vanz_lei_initial, pret_fara_adaos_lei_init,
                       conts_venit, conta_venit, conts, conta)
  select pdata_doc, ptip_doc, pnr_doc, row_number() over (order by r.scv), r.data_doc, r.tip_doc, r.nr_doc, r.scv,
         r.articol, r.cant, coalesce(r.um, a.um), x.pret, coalesce(r.proc_tva, a.proc_tva), x.pret_lei, x.pret_lei,
         coalesce(r.conts_venit, a.conts_venit), coalesce(r.conta_venit, a.conta_venit),
         coalesce(r.conts_chelt, a.conts), coalesce(r.conta_chelt, a.conta)
    from view_rest_de_facturat r
   cross join lateral o_articol_linie_implicit(r.articol) a
   cross join lateral o_gen_fact_pret_contract(coalesce(r.pret, 1), c, f) x
   where r.data_doc = c.data_doc and r.tip_doc = c.tip_doc and r.nr_doc = c.nr_doc
   order by r.scv;
  get diagnostics n = row_count;
  if n = 0 then
    raise exception using errcode = 'QR001', message = 'Nu exista pozitii nefacturate pentru documentul solicitat';
  end if;
  perform o_gen_link(pdata_doc, ptip_doc, pnr_doc, c.data_doc, c.tip_doc, c.nr_doc);
  return n;
end $$;

-- ------------------------------------------------------------ undo, work point, deposit lines

-- Undoes the generations of an invoice: its links removed, exactly the
-- lines that came from the linked sources (and the deposit-return lines
-- that followed them), and the header fields a generation fills given back
-- as they were before the first one (doc_generare_antet).
-- Returns the number of lines removed.
create or replace function o_gen_anulare_generare_factura(pdata_doc date, ptip_doc text, pnr_doc text)
returns integer
language plpgsql as $$
declare
  f doc;
  n integer;
begin
  f := o_fact_doc(pdata_doc, ptip_doc, pnr_doc);
  if f.data_stoc is not null then
    raise exception using errcode = 'QR001', message = 'Anulati operarea in stoc a facturii client!';
  end if;
  if o_stoc_perioada_blocata(f.data_doc, f.tip_doc) then
    raise exception using errcode = 'QR001', message = 'Data document anterioara perioadei contabile!';
  end if;
  if not exists (select from doc_creare c where c.data_doc = pdata_doc and c.tip_doc = ptip_doc and c.nr_doc = pnr_doc) then
    raise exception using errcode = 'QR001', message = 'Pozitiile acestei facturi nu au fost create prin generare';
  end if;
  n := o_gen_sterge_pozitii_din_surse(pdata_doc, ptip_doc, pnr_doc, null, true);
  update doc d set comisionar = m.comisionar, com_int = m.com_int, loc = m.loc,
                   partener_punct_lucru = m.partener_punct_lucru, data_doc_baza = m.data_doc_baza,
                   tip_doc_baza = m.tip_doc_baza, nr_doc_baza = m.nr_doc_baza,
                   moneda_ref = m.moneda_ref, curs_ref = m.curs_ref
    from doc_generare_antet m
   where d.data_doc = pdata_doc and d.tip_doc = ptip_doc and d.nr_doc = pnr_doc
     and m.data_doc = d.data_doc and m.tip_doc = d.tip_doc and m.nr_doc = d.nr_doc
     and (d.comisionar, d.com_int, d.loc, d.partener_punct_lucru, d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza,
          d.moneda_ref, d.curs_ref)
         is distinct from
         (m.comisionar, m.com_int, m.loc, m.partener_punct_lucru, m.data_doc_baza, m.tip_doc_baza, m.nr_doc_baza,
          m.moneda_ref, m.curs_ref);
  -- the kind a return's red invoice took of the invoices it credits (db/invoices/67_taxare_inversa.sql)
  update doc d set tip_doc_fel = nullif(m.tip_doc_fel, '')
    from doc_generare_antet m
   where (d.data_doc, d.tip_doc, d.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
     and (m.data_doc, m.tip_doc, m.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc)
     and m.tip_doc_fel is not null and d.tip_doc_fel is distinct from nullif(m.tip_doc_fel, '');
  delete from doc_generare_antet m where m.data_doc = pdata_doc and m.tip_doc = ptip_doc and m.nr_doc = pnr_doc;
  delete from doc_creare c where c.data_doc = pdata_doc and c.tip_doc = ptip_doc and c.nr_doc = pnr_doc;
  return n;
end $$;

-- The invoice's partner work point from its linked delivery notes when they
-- agree (written and returned); "MULTI", writing nothing, when they differ.
create or replace function o_genereaza_plp_din_aviz(pdata_doc date, ptip_doc text, pnr_doc text,
                                                    out ppartener_punct_lucru text)
language plpgsql as $$
declare
  v text[];
begin
  perform o_gen_fact_antet(pdata_doc, ptip_doc, pnr_doc);
  select array_agg(distinct coalesce(a.partener_punct_lucru, '')) into v
    from doc_creare c
    join doc a on a.data_doc = c.data_doc_sursa and a.tip_doc = c.tip_doc_sursa and a.nr_doc = c.nr_doc_sursa
   where c.data_doc = pdata_doc and c.tip_doc = ptip_doc and c.nr_doc = pnr_doc and c.tip_doc_sursa = 'AVZ_C';
  if cardinality(v) > 1 then
    ppartener_punct_lucru := 'MULTI';
    return;
  end if;
  ppartener_punct_lucru := nullif(v[1], '');
  update doc d set partener_punct_lucru = ppartener_punct_lucru
   where d.data_doc = pdata_doc and d.tip_doc = ptip_doc and d.nr_doc = pnr_doc and v is not null;
end $$;

-- The deposit-return lines of the invoice: for every packaged article
-- (articol_gar_sgr), its guarantee article times nr_articole_gar_sgr per
-- unit, at the guarantee article's price; the earlier ones replaced.
create or replace function o_sgr_gen_doc_poz(pdatadoc date, ptipdoc text, pnrdoc text) returns boolean
language plpgsql as $$
declare
  f doc;
begin
  f := o_fact_gen_inceput(pdatadoc, ptipdoc, pnrdoc, 'gen_sgr');
  insert into doc_poz (data_doc, tip_doc, nr_doc, articol, detaliu_articol, um, cant, pret, proc_tva,
                       conts_venit, conta_venit, politica_pret_init)
  select pdatadoc, ptipdoc, pnrdoc, g.articol, i.detaliu_articol, i.um, x.cant,
         o_gen_fact_pret(coalesce(g.pret_vanz_lei, 0), 'Lei', 1, f.moneda, f.curs), coalesce(i.proc_tva, 0),
         i.conts_venit, i.conta_venit, 'gen_sgr'
    from (select a.articol_gar_sgr, sum(p.cant * coalesce(a.nr_articole_gar_sgr, 1)) as cant
            from doc_poz p join articol a on a.articol = p.articol
           where p.data_doc = pdatadoc and p.tip_doc = ptipdoc and p.nr_doc = pnrdoc
             and a.articol_gar_sgr is not null
           group by a.articol_gar_sgr) x
    join articol g on g.articol = x.articol_gar_sgr
   cross join lateral o_articol_linie_implicit(g.articol) i
   where x.cant <> 0
   order by g.articol;
  return true;
end $$;

-- ------------------------------------------------------------ lines from a spreadsheet

-- Invoice (or delivery-note) lines imported from the rows an import window
-- staged in the session's temporary table ptabela (one text column per
-- header of the sheet, the header being row 1), read through
-- o_import_excel_randuri and checked cell by cell through o_import_celula:
--   pcod             required: the column naming the article, found by pcautare:
--                      'articol'            its name, own code (cod_art) or bar code
--                      'cod'                its own code, bar code or EAN code
--                      'cod_la_producator'  its producer's code (on one active article only)
--   pcant            required: the quantity column, a number other than 0 (point or comma)
--   ppret            optional: the price column, a number; empty: the partner's policy price
--   detaliu_articol, lot, loc, com_int   optional, text
-- Other columns are ignored; rows with neither a code nor a quantity are
-- skipped. All rows are written in one statement, or none: the first broken
-- row is named with its number and column (its code first, then its
-- quantity, its price, a detail or lot longer than the line takes, a
-- location or internal order the database does not know). pmesaj_pozitii
-- refuses a document that has lines (null: the rows are appended); a
-- cancelled document takes none. Returns the number of lines written.
create or replace function o_import_fact_din_foaie(pdatadoc date, ptipdoc text, pnrdoc text, ptabela text,
                                                   pcod text, pcautare text, pcant text, ppret text,
                                                   pmesaj_pozitii text)
returns integer
language plpgsql as $$
declare
  d doc;
  r record;
  n integer;
  -- the widths of the lines' texts, read once for the scan below
  vlat_detaliu integer := o_import_latime('detaliu_articol');
  vlat_lot integer := o_import_latime('lot');
begin
  d := o_doc_antet(pdatadoc, ptipdoc, pnrdoc, true);
  perform o_import_doc_neanulat(d);
  if pmesaj_pozitii is not null then
    perform o_gen_fara_pozitii(pdatadoc, ptipdoc, pnrdoc, pmesaj_pozitii);
  end if;
  if to_regclass('pg_temp.tmp_import_fact') is not null then
    drop table pg_temp.tmp_import_fact;
  end if;
  create temp table tmp_import_fact on commit drop as
  select x.rand, nullif(x.articol, '') as cod, nullif(x.cant, '') as cant, nullif(x.pret, '') as pret,
         nullif(trim(x.detaliu_articol), '') as detaliu_articol, nullif(trim(x.lot), '') as lot,
         nullif(trim(x.loc), '') as loc, nullif(trim(x.com_int), '') as com_int
    from o_import_excel_randuri(ptabela, 2, pcod, pcant, ppret) x;
  if not exists (select from tmp_import_fact) then
    raise exception using errcode = 'QR001', message = 'Fisierul nu are nici un rand de importat';
  end if;
  alter table tmp_import_fact add column articol varchar(300), add column nr_articole integer;
  if pcautare = 'articol' then
    update tmp_import_fact t
       set articol = coalesce((select a.articol from articol a where a.articol = t.cod and not a.discontinued),
                              (select a.articol from articol a where a.cod_art = t.cod and not a.discontinued
                                order by a.articol limit 1),
                              (select a.articol from articol a where a.cod_bare = t.cod and not a.discontinued
                                order by a.articol limit 1));
  elsif pcautare = 'cod' then
    update tmp_import_fact t
       set articol = coalesce((select a.articol from articol a where a.cod_art = t.cod and not a.discontinued
                                order by a.articol limit 1),
                              (select a.articol from articol a where a.cod_bare = t.cod and not a.discontinued
                                order by a.articol limit 1),
                              (select a.articol from articol a where a.cod_ean = t.cod and not a.discontinued
                                order by a.articol limit 1));
  elsif pcautare = 'cod_la_producator' then
    update tmp_import_fact t set articol = x.articol, nr_articole = x.n
      from (select y.rand, min(a.articol) as articol, count(a.articol)::integer as n
              from tmp_import_fact y
              left join articol a on a.cod_la_producator = y.cod and not a.discontinued
             group by y.rand) x
     where x.rand = t.rand;
  else
    raise exception using errcode = 'QR001', message = format('Cautare necunoscuta: "%s".', coalesce(pcautare, ''));
  end if;
  -- every row in sheet order, each cell in column order: the first broken one is refused. The
  -- broken rows are found in one scan (a cell broken as o_import_celula reads it: a quantity
  -- that is no number other than 0, a price that is there and no number) and the first of them
  -- goes through the checks below, which refuse it with its text.
  for r in select t.rand, t.cod, t.cant, t.pret, t.articol, t.nr_articole, t.detaliu_articol, t.lot, t.loc,
                  t.com_int
             from tmp_import_fact t
            where t.articol is null or t.nr_articole > 1
               or not coalesce(o_import_numar(t.cant) <> 0, false)
               or (nullif(btrim(t.pret), '') is not null and o_import_numar(t.pret) is null)
               or length(t.detaliu_articol) > vlat_detaliu or length(t.lot) > vlat_lot
               or (t.loc is not null and not exists (select from loc l where l.loc = t.loc))
               or (t.com_int is not null and not exists (select from com_int c where c.com_int = t.com_int))
            order by t.rand limit 1 loop
    if r.articol is null and pcautare = 'articol' then
      perform o_import_excel_articol(r.rand, r.cod);
    elsif r.articol is null then
      raise exception using errcode = 'QR001',
        message = format('Cod inexistent sau inactiv pe randul %s, coloana %s: %s', r.rand, pcod, coalesce(r.cod, ''));
    elsif r.nr_articole > 1 then
      raise exception using errcode = 'QR001',
        message = format('Codul de pe randul %s, coloana %s, este pe %s articole: %s', r.rand, pcod, r.nr_articole, r.cod);
    end if;
    perform o_import_celula(r.rand, pcant, r.cant, 'numar nenul', 'cant');
    perform o_import_celula(r.rand, ppret, r.pret, 'numar', 'pret');
    perform o_import_text(r.rand, 'detaliu_articol', r.detaliu_articol, 'detaliu_articol');
    perform o_import_text(r.rand, 'lot', r.lot, 'lot');
    perform o_import_cod(r.rand, 'loc', r.loc);
    perform o_import_cod(r.rand, 'com_int', r.com_int);
  end loop;
  insert into doc_poz (data_doc, tip_doc, nr_doc, articol, detaliu_articol, um, cant, pret, pret_vanz_lei_initial,
                       pret_fara_adaos_lei_init, politica_pret_init, proc_discount_init, proc_tva, tip_tratare_tva,
                       conts_venit, conta_venit, conts, conta, gr_chelt_ven_postc, lot, loc, com_int)
  select pdatadoc, ptipdoc, pnrdoc, t.articol, coalesce(t.detaliu_articol, a.detaliu_articol), a.um,
         t.vcant,
         coalesce(t.vpret, pp.pret_vanz_lei, 0),
         coalesce(t.vpret, pp.pret_vanz_lei),
         case when t.vpret is null then pp.cant end,
         case when t.vpret is null then pp.politica end,
         case when t.vpret is null then pp.discount end,
         a.proc_tva, a.tip_tratare_tva, a.conts_venit, a.conta_venit, a.conts, a.conta,
         a.gr_chelt_ven_postc, t.lot, coalesce(t.loc, d.loc), coalesce(t.com_int, d.com_int)
    -- every cell checked above: the numbers read as o_import_celula reads them
    from (select t.*, o_import_numar(t.cant) as vcant, o_import_numar(t.pret) as vpret,
                 row_number() over (order by t.rand) as nr
            from tmp_import_fact t) t
   cross join lateral o_articol_linie_implicit(t.articol) a
    -- the rows without a price priced together by the partner's policy
    left join o_pos_proceseaza_pret_linii(
                (select array_agg(case when x.pret is null then x.articol end order by x.rand) from tmp_import_fact x),
                d.partener, d.eu_punct_lucru, d.data_doc, d.nr_doc, d.tip_doc, d.partener_punct_lucru, null) pp
           on pp.nr = t.nr
   order by t.rand;
  get diagnostics n = row_count;
  drop table tmp_import_fact;
  return n;
end $$;

-- "Import Pozitii Factura Excel": temp_importdocpozexcel with the columns
-- articol, cant, pret (the article by name, own code or bar code); the
-- document must have no lines. True when lines were written.
create or replace function o_import_doc_poz_from_excel(pemitent text, pdatadoc date, ptipdoc text, pnrdoc text)
returns boolean
language plpgsql as $$
begin
  perform o_import_fact_din_foaie(pdatadoc, ptipdoc, pnrdoc, 'temp_importdocpozexcel', 'articol', 'articol', 'cant',
                                  'pret', 'Pentru import, factura nu trebuie sa aiba deja pozitii!');
  return true;
end $$;

-- The customers' own sheets (each all or nothing, as o_import_fact_din_foaie):
--   "Import facturi QZ"          import_qz_cod_excel: cod (own, bar or EAN code), cant, pret;
--                                the invoice must have no lines;
--   "Import Pozitii Factura DELSAROM"   aimport_delsarom: cod_produs (own, bar or EAN
--                                code), cantitate, pret_unitar (denumire and the rest ignored);
--                                the invoice must have no lines;
--   "din Excel CodLaProducator"  aimport_qz: cod_la_producator, cant, pret; appended to
--                                the lines the invoice has.
-- nr_poz: the number of lines written.
create or replace function o_qz_import_doc_poz_cod_din_excel(pdatadoc date, ptipdoc text, pnrdoc text,
                                                             out nr_poz integer)
language plpgsql as $$
begin
  nr_poz := o_import_fact_din_foaie(pdatadoc, ptipdoc, pnrdoc, 'import_qz_cod_excel', 'cod', 'cod', 'cant', 'pret',
                                    'Pentru import, factura nu trebuie sa aiba deja pozitii!');
end $$;

create or replace function o_luvra_import_factci_delsarom(pdatadoc date, ptipdoc text, pnrdoc text,
                                                          out nr_poz integer)
language plpgsql as $$
begin
  nr_poz := o_import_fact_din_foaie(pdatadoc, ptipdoc, pnrdoc, 'aimport_delsarom', 'cod_produs', 'cod', 'cantitate',
                                    'pret_unitar', 'Pentru import, factura nu trebuie sa aiba pozitii!');
end $$;

create or replace function o_import_facturi_clienti_cod_la_producator_din_excel(pdatadoc date, ptipdoc text,
                                                                                pnrdoc text, out nr_poz integer)
language plpgsql as $$
begin
  nr_poz := o_import_fact_din_foaie(pdatadoc, ptipdoc, pnrdoc, 'aimport_qz', 'cod_la_producator', 'cod_la_producator',
                                    'cant', 'pret', null);
end $$;

-- ------------------------------------------------------------ lines pasted from the clipboard

-- The lines pasted into the clipboard window, already split and converted
-- by the window (prows: a JSON array of objects with n = the text line,
-- articol, cant, pret, detaliu_articol, activitate, loc, com_int,
-- nr_obiect, lot, gr_chelt_ven_postc, data_incep, data_sf), appended to a
-- delivery note (AVZ_C: refused when it has lines; VAT rate 0) or a client
-- invoice (the article's VAT rate and accounts; an advance-billed service
-- without a period gets account 472 without analytic (conta = conts, the
-- chart's form of the "." analytic), as its expense and as its revenue
-- account (what it bills is income in advance), and the month of the invoice's date +
-- 31 days, from its first day to the day before its last day). All or nothing; an
-- article missing or discontinued is named, on a delivery note with its line
-- too (the invoice's message names the article only); then the first line
-- the lines could not hold (a text longer than its column, a location,
-- internal order or cost group the database does not know, a number beyond
-- what a line holds) is named as "Linia=<n>, err=<what>", before anything
-- is written. A cancelled document takes no lines.
create or replace function o_import_doc_poz_clipboard(pdata_doc date, ptip_doc text, pnr_doc text, prows jsonb)
returns integer
language plpgsql as $$
declare
  d doc;
  r record;
  n integer;
begin
  d := o_doc_antet(pdata_doc, ptip_doc, pnr_doc, true);
  perform o_import_doc_neanulat(d);
  if ptip_doc = 'AVZ_C' then
    perform o_gen_fara_pozitii(pdata_doc, ptip_doc, pnr_doc, 'Pentru import, avizul nu trebuie sa aiba deja pozitii!');
  end if;
  create temp table tmp_clipboard on commit drop as
  select (e ->> 'n')::integer as n, e ->> 'articol' as articol, (e ->> 'cant')::numeric as cant,
         (e ->> 'pret')::numeric as pret, e ->> 'detaliu_articol' as detaliu_articol,
         nullif(e ->> 'activitate', '') as activitate, nullif(e ->> 'loc', '') as loc,
         nullif(e ->> 'com_int', '') as com_int, nullif(e ->> 'nr_obiect', '') as nr_obiect,
         nullif(e ->> 'lot', '') as lot, nullif(e ->> 'gr_chelt_ven_postc', '') as gr_chelt_ven_postc,
         (e ->> 'data_incep')::date as data_incep, (e ->> 'data_sf')::date as data_sf
    from jsonb_array_elements(coalesce(prows, '[]')) e;
  select t.n, t.articol into r from tmp_clipboard t
   where not exists (select from articol a where a.articol = t.articol and not a.discontinued)
   order by t.n limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Articolul %s nu este introdus in baza de date!', coalesce(r.articol, ''))
                || case when ptip_doc = 'AVZ_C' then format(', la linia=%s', r.n) else '' end;
  end if;
  -- every line checked before anything is written: what the lines' columns
  -- take and the codes the database knows
  select t.n, x.err into r
    from tmp_clipboard t
   cross join lateral (
         select coalesce(
                  (select format('Text prea lung in coloana %s: cel mult %s caractere', v.camp, w.latime)
                     from (values (1, 'detaliu_articol', t.detaliu_articol), (2, 'activitate', t.activitate),
                                  (3, 'loc', t.loc), (4, 'com_int', t.com_int), (5, 'nr_obiect', t.nr_obiect),
                                  (6, 'lot', t.lot), (7, 'gr_chelt_ven_postc', t.gr_chelt_ven_postc)) v (ord, camp, txt)
                    cross join lateral (select o_import_latime(v.camp) as latime) w
                    where length(v.txt) > w.latime
                    order by v.ord limit 1),
                  case when abs(t.cant) >= 1e14 then format('Cantitate eronata=%s', t.cant) end,
                  case when abs(t.pret) >= 1e14 then format('Pret eronat=%s', t.pret) end,
                  case when t.loc is not null and not exists (select from loc l where l.loc = t.loc)
                       then format('Loc inexistent: %s', t.loc) end,
                  case when t.com_int is not null and not exists (select from com_int c where c.com_int = t.com_int)
                       then format('Comanda interna inexistenta: %s', t.com_int) end,
                  case when t.gr_chelt_ven_postc is not null
                        and not exists (select from gr_chelt_ven_postc g
                                         where g.gr_chelt_ven_postc = t.gr_chelt_ven_postc)
                       then format('Grupa de cheltuieli inexistenta: %s', t.gr_chelt_ven_postc) end) as err) x
   where x.err is not null
   order by t.n limit 1;
  if found then
    raise exception using errcode = 'QR001', message = format('Linia=%s, err=%s', r.n, r.err);
  end if;
  insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret, detaliu_articol, activitate, loc, com_int,
                       nr_obiect, lot, gr_chelt_ven_postc, data_incep, data_sf, um, proc_tva, conts, conta,
                       conts_venit, conta_venit, tip_tratare_tva)
  select pdata_doc, ptip_doc, pnr_doc, a.articol, t.cant, t.pret, nullif(t.detaliu_articol, ''), t.activitate, t.loc,
         t.com_int, t.nr_obiect, t.lot, t.gr_chelt_ven_postc,
         case when x.anticipat then x.luna else t.data_incep end,
         case when x.anticipat then (x.luna + interval '1 month' - interval '2 days')::date else t.data_sf end,
         i.um,
         case when ptip_doc = 'AVZ_C' then 0 else i.proc_tva end,
         case when ptip_doc = 'AVZ_C' then null when x.anticipat then '472' else i.conts end,
         case when ptip_doc = 'AVZ_C' then null when x.anticipat then '472' else i.conta end,
         case when ptip_doc = 'AVZ_C' then null when x.anticipat then '472' else i.conts_venit end,
         case when ptip_doc = 'AVZ_C' then null when x.anticipat then '472' else i.conta_venit end,
         case when ptip_doc = 'AVZ_C' then null else i.tip_tratare_tva end
    from tmp_clipboard t
    join articol a on a.articol = t.articol
   cross join lateral o_articol_linie_implicit(a.articol) i
   cross join lateral (select ptip_doc <> 'AVZ_C' and a.da_nu_serviciu_anticipat and t.data_incep is null as anticipat,
                              date_trunc('month', pdata_doc + 31)::date as luna) x
   order by t.n;
  get diagnostics n = row_count;
  drop table tmp_clipboard;
  return n;
end $$;

-- ------------------------------------------------------------ invoices to draw up issued from an invoice

-- "Emitere Factura de intocmit": the invoice to draw up (FactINT) of the
-- invoice's lines (of the internal order pcom_int; null or empty: all),
-- dated pdata_anticipata (the last day of the month before the invoice's
-- when null), numbered by the numbering rule, with the invoice as its base
-- document (FactINT <- invoice in doc_creare) and its lines pointing at the
-- invoice's. pnr_bilet is the older editor's ticket, always empty: every
-- ticket of the invoice goes. Refused: a cancelled invoice, one that has a
-- valid invoice to draw up already (so twice is once), no lines to issue.
-- Returns the message for the operator.
create or replace function o_turism_doc_anticipate(pdata_doc date, ptip_doc text, pnr_doc text, pdata_anticipata date,
                                                   pemitent text, pnr_bilet text, pcom_int text, out mesaj text)
language plpgsql as $$
declare
  f doc;
  e doc;
  n doc;
  vdata date := coalesce(pdata_anticipata, date_trunc('month', pdata_doc)::date - 1);
begin
  f := o_fact_doc(pdata_doc, ptip_doc, pnr_doc);
  if f.data_anulare is not null then
    raise exception using errcode = 'QR001', message = 'Factura este anulata!';
  end if;
  select d.* into e from doc_creare c
    join doc d on d.data_doc = c.data_doc and d.tip_doc = c.tip_doc and d.nr_doc = c.nr_doc
   where c.data_doc_sursa = pdata_doc and c.tip_doc_sursa = ptip_doc and c.nr_doc_sursa = pnr_doc
     and c.tip_doc = 'FactINT' and d.data_anulare is null
   order by d.data_doc, d.nr_doc limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Factura de intocmit %s din %s este deja emisa pentru aceasta factura!', e.nr_doc,
                       to_char(e.data_doc, 'DD.MM.YYYY'));
  end if;
  perform o_gen_fact_surse_goale();
  insert into tmp_gen_fact_surse
  select p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.cant, 1 from doc_poz p
   where p.data_doc = pdata_doc and p.tip_doc = ptip_doc and p.nr_doc = pnr_doc
     and (nullif(pcom_int, '') is null or p.com_int = pcom_int);
  if not found then
    raise exception using errcode = 'QR001', message = 'Factura nu are pozitii de emis pe factura de intocmit!';
  end if;
  insert into doc (data_doc, tip_doc, nr_doc, tip_doc_fel, emitent, operator, partener, partener_punct_lucru, moneda,
                   curs, eu_punct_lucru, com_int, loc, comisionar, data_emitere, data_scadenta)
  values (vdata, 'FactINT', '', 'Intern', pemitent, pemitent, f.partener, f.partener_punct_lucru, f.moneda, f.curs,
          f.eu_punct_lucru, coalesce(nullif(pcom_int, ''), f.com_int), f.loc, f.comisionar, vdata, vdata)
  returning * into n;
  perform o_gen_link(n.data_doc, n.tip_doc, n.nr_doc, pdata_doc, ptip_doc, pnr_doc);
  perform o_gen_fact_scrie_pozitii(n, false);
  mesaj := format('S-a generat FactINT nr %s din %s', n.nr_doc, to_char(n.data_doc, 'DD.MM.YYYY'));
end $$;

-- The newer editor's call: dated the last day of the month before the
-- invoice's, no ticket, the internal order of the invoice's first line.
create or replace function o_turism_doc_anticipate_doc(vdata_doc date, vtip_doc text, vnr_doc text, vemitent text)
returns text
language sql as $$
  select o_turism_doc_anticipate(vdata_doc, vtip_doc, vnr_doc, date_trunc('month', vdata_doc)::date - 1, vemitent, '',
                                 (select p.com_int from doc_poz p
                                   where p.data_doc = vdata_doc and p.tip_doc = vtip_doc and p.nr_doc = vnr_doc
                                   order by p.scv limit 1))
$$;

-- "Anulare Generare Factura de Intocmit": the invoices to draw up issued
-- from the invoice deleted (their lines and links go with them). Refused,
-- deleting none, when one of them is invoiced in a valid invoice already.
-- Returns what was cancelled; null when there was none.
create or replace function o_gen_anulare_doc_anticipate(pdata_doc date, ptip_doc text, pnr_doc text, out mesaj text)
language plpgsql as $$
declare
  e record;
  vfact text;
begin
  perform o_fact_doc(pdata_doc, ptip_doc, pnr_doc);
  for e in select d.data_doc, d.tip_doc, d.nr_doc from doc_creare c
             join doc d on d.data_doc = c.data_doc and d.tip_doc = c.tip_doc and d.nr_doc = c.nr_doc
            where c.data_doc_sursa = pdata_doc and c.tip_doc_sursa = ptip_doc and c.nr_doc_sursa = pnr_doc
              and c.tip_doc = 'FactINT'
            order by d.data_doc, d.nr_doc
  loop
    -- the invoice it was issued from does not count
    vfact := o_gen_sursa_facturata(pdata_doc, ptip_doc, pnr_doc, e.data_doc, e.tip_doc, e.nr_doc);
    if vfact is not null then
      raise exception using errcode = 'QR001',
        message = format('Factura de intocmit %s din %s este facturata in %s! Anulati intai generarea acelei facturi.',
                         e.nr_doc, to_char(e.data_doc, 'DD.MM.YYYY'), vfact);
    end if;
    delete from doc d where d.data_doc = e.data_doc and d.tip_doc = e.tip_doc and d.nr_doc = e.nr_doc;
    mesaj := concat_ws(chr(10), mesaj,
                       format('S-a anulat FactINT nr %s din %s', e.nr_doc, to_char(e.data_doc, 'DD.MM.YYYY')));
  end loop;
end $$;

-- ------------------------------------------------------------ a document from a base document

-- The lines of a design or periodic-services contract (the base) written
-- into the invoice (the target, with no lines), the contract linked as its
-- base document:
--   ServiciiPer  every contract line, whole, for the invoice's month
--                (data_incep .. data_sf); refused when a valid invoice has
--                that month of the contract already;
--   otherwise    what is left to invoice of the contract's lines.
-- Priced by the contract rule (o_gen_fact_pret_contract, a missing price
-- counting as 1, as "din Contracte Clienti"); VAT rate and accounts the line's, else the article's. Returns
-- the number of lines written.
create or replace function o_gen_fact_din_contract_baza(pdata_doc_baza date, ptip_doc_baza text, pnr_doc_baza text,
                                                        pdata_doc date, ptip_doc text, pnr_doc text)
returns integer
language plpgsql as $$
declare
  f doc;
  c doc;
  vluna date := date_trunc('month', pdata_doc)::date;
  vperiodic boolean;
  vfact text;
  n integer;
begin
  -- the contract before the invoice; what it has left is read under its lock
  f := o_gen_fact_antet_dupa_sursa(pdata_doc_baza, ptip_doc_baza, pnr_doc_baza, pdata_doc, ptip_doc, pnr_doc);
  perform o_gen_fara_pozitii(pdata_doc, ptip_doc, pnr_doc, 'Stergeti pozitiile facturii si reluati generarea!');
  c := o_gen_sursa_valida(pdata_doc_baza, ptip_doc_baza, pnr_doc_baza);
  vperiodic := c.tip_doc_fel = 'ServiciiPer';
  if vperiodic then
    select x.nr_doc into vfact from doc_poz x
      join doc d on d.data_doc = x.data_doc and d.tip_doc = x.tip_doc and d.nr_doc = x.nr_doc
     where x.data_doc_initial = pdata_doc_baza and x.tip_doc_initial = ptip_doc_baza and x.nr_doc_initial = pnr_doc_baza
       and x.tip_doc in ('FactCI', 'FactCE') and d.data_anulare is null and x.data_incep = vluna
     order by x.data_doc, x.nr_doc limit 1;
    if found then
      raise exception using errcode = 'QR001',
        message = format('Contractul %s este deja facturat pe luna %s in factura %s!', pnr_doc_baza,
                         to_char(vluna, 'MM.YYYY'), vfact);
    end if;
  end if;
  f := o_gen_fact_curs_contract(f, c);
  perform o_gen_link(pdata_doc, ptip_doc, pnr_doc, pdata_doc_baza, ptip_doc_baza, pnr_doc_baza);
  insert into doc_poz (data_doc, tip_doc, nr_doc, data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial,
                       articol, detaliu_articol, um, cant, pret, proc_tva, pret_vanz_lei_initial,
                       pret_fara_adaos_lei_init, conts_venit, conta_venit, conts, conta, loc, com_int, data_incep, data_sf)
  select pdata_doc, ptip_doc, pnr_doc, p.data_doc, p.tip_doc, p.nr_doc, p.scv,
         p.articol, p.detaliu_articol, coalesce(p.um, a.um), x.cant, y.pret, coalesce(p.proc_tva, a.proc_tva),
         y.pret_lei, y.pret_lei,
         coalesce(p.conts_venit, a.conts_venit), coalesce(p.conta_venit, a.conta_venit),
         coalesce(p.conts, a.conts), coalesce(p.conta, a.conta), coalesce(p.loc, c.loc),
         coalesce(p.com_int, c.com_int),
         case when vperiodic then vluna else p.data_incep end,
         case when vperiodic then (vluna + interval '1 month' - interval '1 day')::date else p.data_sf end
    from doc_poz p
   cross join lateral o_articol_linie_implicit(p.articol) a
    left join view_doc_poz_facturat v on v.data_doc_initial = p.data_doc and v.tip_doc_initial = p.tip_doc
                                     and v.nr_doc_initial = p.nr_doc and v.scv_initial = p.scv
   cross join lateral (select case when vperiodic then coalesce(p.cant, 0)
                                   else coalesce(p.cant, 0) - coalesce(v.facturat, 0) end as cant) x
   cross join lateral o_gen_fact_pret_contract(coalesce(p.pret, 1), c, f) y
   where p.data_doc = pdata_doc_baza and p.tip_doc = ptip_doc_baza and p.nr_doc = pnr_doc_baza and x.cant <> 0
   order by p.scv;
  get diagnostics n = row_count;
  if n = 0 then
    raise exception using errcode = 'QR001', message = 'Nu exista pozitii nefacturate pentru documentul solicitat';
  end if;
  return n;
end $$;

-- A document (or its lines) from a base document, in one transaction:
--   a client contract (Contr_C) into an existing invoice (FactCI, FactCE):
--     its lines, as o_gen_fact_din_contract_baza says;
--   a client order (Cmd_C) into a new delivery order (ComLiv) with the key
--     given (an empty number: the numbering rule's): its reserved goods not
--     delivered yet (o_cmdc_comliv_din_rezervari).
-- The key written is given back. Anything else is refused.
create or replace function o_gen_generare_doc_din_doc_baza(pdata_doc_baza date, ptip_doc_baza text, pnr_doc_baza text,
                                                           inout pdata_doc date, inout ptip_doc text,
                                                           inout pnr_doc text, poperator text,
                                                           out o_gen_generare_doc_din_doc_baza boolean)
language plpgsql as $$
begin
  if ptip_doc_baza = 'Contr_C' and ptip_doc in ('FactCI', 'FactCE') then
    perform o_gen_fact_din_contract_baza(pdata_doc_baza, ptip_doc_baza, pnr_doc_baza, pdata_doc, ptip_doc, pnr_doc);
  elsif ptip_doc_baza = 'Cmd_C' and ptip_doc = 'ComLiv' then
    pnr_doc := o_cmdc_comliv_din_rezervari(pdata_doc_baza, ptip_doc_baza, pnr_doc_baza, pdata_doc, pnr_doc, poperator);
  else
    raise exception using errcode = 'QR001',
      message = format('Nu se poate genera %s din %s!', coalesce(ptip_doc, ''), coalesce(ptip_doc_baza, ''));
  end if;
  o_gen_generare_doc_din_doc_baza := true;
end $$;
