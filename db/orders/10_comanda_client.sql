-- Client orders (Cmd_C): what remains to deliver of an order, the documents
-- generated from it and the lists of those documents.
--
-- An order is a row of doc with its lines in doc_poz (10_doc.sql). What
-- remains to deliver is never kept: it is the order line's quantity less the
-- quantities of the lines made from it (doc_poz.*_initial = the order line)
-- in the documents that deliver it: delivery notes (AVZ_C) and invoices
-- issued straight from the order (FactCI, FactCE). An invoice made from a
-- delivery note points at the note's line, so it is never counted twice. A
-- cancelled document (data_anulare set) delivers nothing. Production notes
-- (NP) made for an order line and the reservation receipts (NIR) are counted
-- apart, the same way.
--
-- Every generation records the order as the base document of what it makes
-- (o_gen_link: data_doc_baza / tip_doc_baza / nr_doc_baza and doc_creare).
--
-- Lock order. A generation locks its source's header (FOR UPDATE) before it
-- reads what is left of it, so that a second generation from the same source
-- waits, then reads the rest the first one left and refuses with its text
-- (one document and one refusal, never a rest below 0). Every generation
-- takes its locks in one order: the source before the target (the order
-- before its notes, the notes before their invoice), headers before lines,
-- several headers of one kind in key order (data_doc, tip_doc, nr_doc); the
-- stock functions' own order (db/stock/20_stoc_scad.sql) follows. An
-- invoice from delivery notes therefore locks the orders behind the notes
-- first, then the notes, then writes the invoice.

-- The order editor's "Scv" takes the article from the stock lot by lot;
-- false: from the stock per warehouse.
alter table config_qir add column if not exists da_nu_cmdc_stoc_pe_lot boolean not null default true;

-- One row per line of a client order or contract (the base documents of a
-- generation): its quantity, what was delivered, handed over by production
-- and reserved (less what a cancelled reservation sent back to the source
-- warehouse by a transfer naming the line), what moved to an order of the
-- unreserved products (a client
-- order whose line names this order line, not cancelled: that order delivers
-- it now), and the rest to deliver (less what was delivered and what moved;
-- none once the order is closed: its "Data Inchid", data_inchidere, reached).
create view view_doc_baza_poz_rest as
select p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.articol, p.locatie_livrare, p.proc_tva, p.pret,
       coalesce(p.cant, 0) as cant,
       coalesce(g.livrat, 0) as cant_livrata,
       coalesce(g.predat, 0) as cant_predata,
       coalesce(g.rezervat, 0) - coalesce(g.eliberat, 0) as cant_rez,
       case when p.tip_doc = 'Cmd_C'
                 and exists (select from doc h
                              where (h.data_doc, h.tip_doc, h.nr_doc) = (p.data_doc, p.tip_doc, p.nr_doc)
                                and h.data_inchidere <= current_date) then 0
            else coalesce(p.cant, 0) - coalesce(g.livrat, 0) - coalesce(g.mutat, 0) end as cant_rest,
       coalesce(g.mutat, 0) as cant_mutata
  from doc_poz p
  -- grouped by the order line (the key of an order reaches into the grouping)
  left join (
    select x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial, x.scv_initial,
           sum(x.cant) filter (where x.tip_doc in ('AVZ_C', 'FactCI', 'FactCE')) as livrat,
           sum(x.cant) filter (where x.tip_doc = 'NP') as predat,
           sum(x.cant) filter (where x.tip_doc = 'NIR') as rezervat,
           sum(x.cant) filter (where x.tip_doc = 'BT') as eliberat,
           sum(x.cant) filter (where x.tip_doc = 'Cmd_C') as mutat
      from (
        select x.data_doc, x.tip_doc, x.nr_doc, x.cant,
               x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial, x.scv_initial
          from doc_poz x
         where x.tip_doc_initial in ('Cmd_C', 'Contr_C') and x.tip_doc in ('AVZ_C', 'FactCI', 'FactCE', 'NP', 'NIR', 'BT')
        union all
        -- an order of the unreserved products takes its lines over from an order's lines
        select x.data_doc, x.tip_doc, x.nr_doc, x.cant,
               x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial, x.scv_initial
          from doc_poz x
         where x.tip_doc_initial = 'Cmd_C' and x.tip_doc = 'Cmd_C'
        union all
        -- a red copy (storno) names the line it reverses: it counts against
        -- the order line that line was made from
        select x.data_doc, x.tip_doc, x.nr_doc, x.cant,
               y.data_doc_initial, y.tip_doc_initial, y.nr_doc_initial, y.scv_initial
          from doc_poz x
          join doc_poz y on y.data_doc = x.data_doc_initial and y.tip_doc = x.tip_doc_initial
                        and y.nr_doc = x.nr_doc_initial and y.scv = x.scv_initial
         where x.tip_doc in ('AVZ_C', 'FactCI', 'FactCE') and x.tip_doc_initial = x.tip_doc
           and y.tip_doc_initial in ('Cmd_C', 'Contr_C')) x
      join doc d on d.data_doc = x.data_doc and d.tip_doc = x.tip_doc and d.nr_doc = x.nr_doc
     where d.data_anulare is null
     group by x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial, x.scv_initial) g
    on g.data_doc_initial = p.data_doc and g.tip_doc_initial = p.tip_doc
   and g.nr_doc_initial = p.nr_doc and g.scv_initial = p.scv
 where p.tip_doc in ('Cmd_C', 'Contr_C');

-- The same for the order lines only.
create view view_cmdc_poz_rest as
select * from view_doc_baza_poz_rest where tip_doc = 'Cmd_C';

-- The rest to deliver of an order, article by article (tab "RestDeLivrat").
create view view_cmdc_cant_rest_de_livrat as
select r.data_doc as data_cmd, r.tip_doc as tip_cmd, r.nr_doc as nr_cmd, r.articol,
       min(r.scv) as scv_min,
       sum(r.cant) as cant_de_livrat,
       sum(r.cant_livrata) as cant_livrata,
       sum(r.cant_rest) as cant_rest_de_livrat,
       sum(r.cant_rez) as cant_rez,
       sum(least(r.cant_livrata, r.cant_rez)) as cant_livrata_rez,
       sum(r.cant_rez - least(r.cant_livrata, r.cant_rez)) as cant_rest_de_livrat_rez
  from view_cmdc_poz_rest r
 group by r.data_doc, r.tip_doc, r.nr_doc, r.articol;

-- Per order, delivery location and VAT rate: the newest delivery note made
-- from its lines and the newest invoice (made from the lines or from the
-- note's lines). Joined to the order lines on the key,
-- coalesce(locatie_livrare, '') and coalesce(proc_tva, 0).
create view view_cmdc_avzc_factc as
select k.data_doc as data_doc_cmdc, k.tip_doc as tip_doc_cmdc, k.nr_doc as nr_doc_cmdc,
       k.locatie_livrare, k.proc_tva,
       a.data_doc as data_doc_avzc, a.tip_doc as tip_doc_avzc, a.nr_doc as nr_doc_avzc, da.data_stoc as data_stoc_avzc,
       f.data_doc as data_doc_factc, f.tip_doc as tip_doc_factc, f.nr_doc as nr_doc_factc, df.data_stoc as data_stoc_factc
  from (select distinct p.data_doc, p.tip_doc, p.nr_doc, coalesce(p.locatie_livrare, '')::varchar(100) as locatie_livrare,
               coalesce(p.proc_tva, 0)::numeric(12,6) as proc_tva
          from doc_poz p where p.tip_doc = 'Cmd_C') k
  left join lateral (
    select g.data_doc, g.tip_doc, g.nr_doc
      from doc_poz o
      join doc_poz g on g.data_doc_initial = o.data_doc and g.tip_doc_initial = o.tip_doc
                    and g.nr_doc_initial = o.nr_doc and g.scv_initial = o.scv
     where o.data_doc = k.data_doc and o.tip_doc = k.tip_doc and o.nr_doc = k.nr_doc
       and coalesce(o.locatie_livrare, '') = k.locatie_livrare and coalesce(o.proc_tva, 0) = k.proc_tva
       and g.tip_doc = 'AVZ_C'
     order by g.data_doc desc, g.nr_doc desc
     limit 1) a on true
  left join lateral (
    select i.data_doc, i.tip_doc, i.nr_doc
      from (select x.data_doc, x.tip_doc, x.nr_doc
              from doc_poz o
              join doc_poz x on x.data_doc_initial = o.data_doc and x.tip_doc_initial = o.tip_doc
                            and x.nr_doc_initial = o.nr_doc and x.scv_initial = o.scv
             where o.data_doc = k.data_doc and o.tip_doc = k.tip_doc and o.nr_doc = k.nr_doc
               and coalesce(o.locatie_livrare, '') = k.locatie_livrare and coalesce(o.proc_tva, 0) = k.proc_tva
               and x.tip_doc in ('FactCI', 'FactCE')
            union all
            select x.data_doc, x.tip_doc, x.nr_doc
              from doc_poz o
              join doc_poz n on n.data_doc_initial = o.data_doc and n.tip_doc_initial = o.tip_doc
                            and n.nr_doc_initial = o.nr_doc and n.scv_initial = o.scv and n.tip_doc = 'AVZ_C'
              join doc_poz x on x.data_doc_initial = n.data_doc and x.tip_doc_initial = n.tip_doc
                            and x.nr_doc_initial = n.nr_doc and x.scv_initial = n.scv
             where o.data_doc = k.data_doc and o.tip_doc = k.tip_doc and o.nr_doc = k.nr_doc
               and coalesce(o.locatie_livrare, '') = k.locatie_livrare and coalesce(o.proc_tva, 0) = k.proc_tva
               and x.tip_doc in ('FactCI', 'FactCE')) i
     order by i.data_doc desc, i.nr_doc desc
     limit 1) f on true
  left join doc da on da.data_doc = a.data_doc and da.tip_doc = a.tip_doc and da.nr_doc = a.nr_doc
  left join doc df on df.data_doc = f.data_doc and df.tip_doc = f.tip_doc and df.nr_doc = f.nr_doc;

-- The documents generated from an order (tab "DocumenteleComenzii"): those
-- made from the order and those made from them (an invoice from the
-- order's delivery notes), with the number of delivery notes a document was
-- made from and the first document made from it.
create view view_cmdc_ref_avz_fact as
with g as (
  select c.data_doc_sursa as data_doc_cmdc, c.tip_doc_sursa as tip_doc_cmdc, c.nr_doc_sursa as nr_doc_cmdc,
         c.data_doc, c.tip_doc, c.nr_doc
    from doc_creare c
   where c.tip_doc_sursa = 'Cmd_C'
  union
  select c1.data_doc_sursa, c1.tip_doc_sursa, c1.nr_doc_sursa, c2.data_doc, c2.tip_doc, c2.nr_doc
    from doc_creare c1
    join doc_creare c2 on c2.data_doc_sursa = c1.data_doc and c2.tip_doc_sursa = c1.tip_doc
                      and c2.nr_doc_sursa = c1.nr_doc
   where c1.tip_doc_sursa = 'Cmd_C' and c2.tip_doc <> 'Cmd_C'
)
select g.data_doc_cmdc, g.tip_doc_cmdc, g.nr_doc_cmdc, g.data_doc, g.tip_doc, g.nr_doc,
       d.data_stoc, d.data_anulare as data_anulare_doc,
       (select count(*) from doc_creare x
         where x.data_doc = g.data_doc and x.tip_doc = g.tip_doc and x.nr_doc = g.nr_doc
           and x.tip_doc_sursa = 'AVZ_C')::integer as numar_avize,
       u.data_doc as data_doc_urm, u.tip_doc as tip_doc_urm, u.nr_doc as nr_doc_urm
  from g
  join doc d on d.data_doc = g.data_doc and d.tip_doc = g.tip_doc and d.nr_doc = g.nr_doc
  left join lateral (
    select x.data_doc, x.tip_doc, x.nr_doc from doc_creare x
     where x.data_doc_sursa = g.data_doc and x.tip_doc_sursa = g.tip_doc and x.nr_doc_sursa = g.nr_doc
     order by x.data_doc, x.tip_doc, x.nr_doc limit 1) u on true;

-- The rate of a currency at a document's date for a conversion mode:
-- "cursBNR" the central bank's rate, "cursVanzare" the selling rate (the
-- bank's where that day has none); the rate of that very date, as the
-- editors' currency pick takes it (o_curs_doc). Lei is 1. No rate that day:
-- refused with the currency pick's text.
create function o_cmdc_curs(pmoneda text, pdata date, pmod text) returns numeric
language plpgsql stable as $$
declare
  v numeric;
begin
  if pmod is distinct from 'cursVanzare' then
    return o_curs_doc(pmoneda, null, pdata);
  end if;
  if coalesce(nullif(btrim(pmoneda), ''), 'Lei') = 'Lei' then
    return 1;
  end if;
  select coalesce(c.curs_vinzare, c.curs_bnr) into v from curs c where c.moneda = pmoneda and c.data_curs = pdata;
  return coalesce(v, o_curs_doc(pmoneda, null, pdata));
end $$;

-- The kind of document a generation was asked for, from the codes and from
-- the captions of the parameters dialog: (kind, one document per VAT rate).
create function o_cmdc_tip_generare(ptip text, out vtip text, out vmono_tva boolean)
language plpgsql immutable as $$
begin
  vmono_tva := false;
  case ptip
    when 'AVZ_C' then vtip := 'AVZ_C';
    when 'AVZ_C_monoTVA', 'AVZ_C cate unul pe fiecare cota de TVA' then vtip := 'AVZ_C'; vmono_tva := true;
    when 'FactCI' then vtip := 'FactCI';
    when 'FactCE' then vtip := 'FactCE';
    when 'NP' then vtip := 'NP';
    else
      raise exception using errcode = 'QR001', message = format('Tip de document necunoscut: "%s".', coalesce(ptip, ''));
  end case;
end $$;

-- The order, checked before anything is generated from it.
create function o_cmdc_verifica(pdata_doc date, ptip_doc text, pnr_doc text) returns doc
language plpgsql stable as $$
declare
  o doc;
begin
  select * into o from doc where data_doc = pdata_doc and tip_doc = ptip_doc and nr_doc = pnr_doc;
  if not found then
    raise exception using errcode = 'QR001',
      message = format('Comanda %s %s din %s nu exista.', ptip_doc, pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'));
  end if;
  if o.data_anulare is not null then
    raise exception using errcode = 'QR001', message = 'Comanda este anulata!';
  end if;
  if exists (select from partener p where p.partener = o.partener and p.discontinued) then
    raise exception using errcode = 'QR001', message = format('Partenerul %s este inactiv!', o.partener);
  end if;
  return o;
end $$;

-- What the documents not operated in stock yet already ask of an article's
-- free lots in a set of warehouses: the remaining request of their lines
-- (kinds that take out of stock, not cancelled, not operated). A line made
-- from another exit line (an invoice made from delivery notes) asks nothing:
-- its note takes the goods; a document in the warehouse of the reservation
-- it may take asks it of its reserved lots, not of the free ones. A
-- generation "within the stock" counts it as taken already, so that a second
-- press, or a second operator, finds it gone.
-- (found from the documents' side: few documents are not operated, while
-- an article's lines are many)
create index doc_neoperat_magazie on doc (magazie_sursa, tip_doc) where data_stoc is null and data_anulare is null;

create function o_stoc_cerut_neoperat(particol text, pmagazii varchar[]) returns numeric
language sql stable as $$
  select coalesce(sum(p.cant - coalesce((select sum(s.cant) from doc_poz_stoc s
                                          where s.data_doc_e = p.data_doc and s.tip_doc_e = p.tip_doc
                                            and s.nr_doc_e = p.nr_doc and s.scv_e = p.scv), 0)), 0)
    from doc d
    join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc
   where d.magazie_sursa = any (pmagazii) and d.data_stoc is null and d.data_anulare is null
     and d.tip_doc = any (array(select t.tip_doc from tip_doc t where t.stoc_iesire))
     and p.articol = particol and p.cant > 0
     and not exists (select from doc_poz o join tip_doc k on k.tip_doc = o.tip_doc and k.stoc_iesire
                      where o.data_doc = p.data_doc_initial and o.tip_doc = p.tip_doc_initial
                        and o.nr_doc = p.nr_doc_initial and o.scv = p.scv_initial)
     and not exists (select from o_stoc_rezervare_a(d.data_doc, d.tip_doc, d.nr_doc) z
                       join doc r on r.data_doc = z.data_doc and r.tip_doc = z.tip_doc and r.nr_doc = z.nr_doc
                      where r.magazie_dest = d.magazie_sursa)
$$;

-- What a line of an order holds in its reservation warehouse and no
-- document of the order asks yet: what it holds (o_cmdc_rezervare_linii:
-- its reservation lots' balance that belongs to it, whatever another
-- order's documents did in the same warehouse) less what the order's notes
-- and invoices in that warehouse, not operated yet, still ask of it. 0 when
-- it holds nothing, or when pmag is not the order's reservation warehouse.
create function o_cmdc_rezervat_liber(pdata_cmd date, ptip_cmd text, pnr_cmd text, pscv integer, pmag text)
returns numeric
language sql stable as $$
  select coalesce((select greatest(r.tinut - r.cerut_nescazut, 0)
                     from o_cmdc_rezervare_linii(pdata_cmd, ptip_cmd, pnr_cmd, pscv) r
                    where exists (select from doc o
                                   where (o.data_doc, o.tip_doc, o.nr_doc) = (pdata_cmd, ptip_cmd, pnr_cmd)
                                     and o.magazie_dest = pmag)), 0)
$$;

-- The generation itself: a document of kind ptip (AVZ_C, FactCI, FactCE, NP)
-- dated pdatadoc, in currency pmoneda at the rate of pmodconversie of that
-- date (o_cmdc_curs; prices in another currency than the order's converted
-- through lei), for what remains of the order's lines:
--  * pdoar_locatie: only the lines of delivery location plocatie (null: the
--    lines without a location);
--  * pmono_tva: one document per VAT rate;
--  * plimita_stoc: quantities capped at the free stock of the order's
--    warehouse (stockable articles) less what the documents not operated yet
--    ask of it (o_stoc_cerut_neoperat); the free lots of the order's articles
--    are locked first (after the order), so that two orders generating at
--    once take turns and the second sees the first's document;
--  * ptinta_nr: lines appended to that existing document instead.
-- A reserved order delivers its reserved goods: what a line still holds in
-- the reservation warehouse (received by its reservation receipts less what
-- the order's documents in that warehouse already ask of it) goes into a
-- document in the reservation warehouse, which takes the order's reserved
-- lots; only the rest of the line comes from the source warehouse, in a
-- document of its own.
-- Refusals: a date in a locked period; a line to deliver without a price;
-- nothing left to deliver (so the same rest is never generated twice); a
-- foreign currency without its rate at the document's date.
-- Returns the numbers made.
create function o_cmdc_genereaza(pemitent text, pdata_cmd date, ptip_cmd text, pnr_cmd text,
                                 ptip text, pdatadoc date, pmoneda text, pmodconversie text,
                                 pdoar_locatie boolean, plocatie text, pmono_tva boolean, plimita_stoc boolean,
                                 ptinta_nr text default null)
returns text[]
language plpgsql as $$
declare
  o doc;
  vnp boolean := ptip = 'NP';
  vcurs_cmd numeric;
  vcurs numeric;
  vconversie boolean;
  vmoneda text := coalesce(nullif(pmoneda, ''), 'Lei');
  vmag varchar[];
  r record;
  vcant numeric;
  vdisp numeric;
  vluat jsonb := '{}';
  vnr text;
  vnumere text[] := '{}';
  vgrup numeric;
  vfel text;
  vrez numeric;
  vpart numeric;
  vmag_doc varchar;
begin
  -- the goods of orders whose closing has come since it was typed go back to their source first
  -- (o_cmdc_inchideri_ajunse, db/orders/50_rezervare_cmdc.sql)
  if plimita_stoc or not vnp then
    perform o_cmdc_inchideri_ajunse(pdata_cmd, ptip_cmd, pnr_cmd);
  end if;
  -- the order first: a second generation waits here, then reads the rest the first left
  perform 1 from doc where data_doc = pdata_cmd and tip_doc = ptip_cmd and nr_doc = pnr_cmd for update;
  o := o_cmdc_verifica(pdata_cmd, ptip_cmd, pnr_cmd);
  -- no draft into a closed period (it could never be operated there)
  if ptinta_nr is null and o_stoc_perioada_blocata(pdatadoc, ptip) then
    raise exception using errcode = 'QR001',
      message = format('Data documentului %s (%s) este intr-o perioada contabila blocata, nu se genereaza',
                       to_char(pdatadoc, 'DD.MM.YYYY'), ptip);
  end if;
  -- a note or invoice in a foreign currency takes the rate of its own date
  -- (a production note the order's, in the order's currency); the order's
  -- prices stay as they are in the order's currency, and are converted
  -- through lei, at the order's rate, into another one
  vconversie := vmoneda <> coalesce(nullif(o.moneda, ''), 'Lei');
  vcurs_cmd := case when vconversie then o_curs_doc(o.moneda, o.curs, o.data_doc) end;
  vcurs := case when vnp and not vconversie then coalesce(o.curs, 1)
                else o_cmdc_curs(vmoneda, pdatadoc, pmodconversie) end;
  select array_agg(m) into vmag from o_stoc_magazii(o.magazie_sursa) m;
  if plimita_stoc then
    -- the free lots of the order's articles, in the lots' order (article, key)
    perform 1 from doc_poz p
     where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) in
           (select l.data_doc, l.tip_doc, l.nr_doc, l.scv
              from (select distinct q.articol from doc_poz q
                     where q.data_doc = pdata_cmd and q.tip_doc = ptip_cmd and q.nr_doc = pnr_cmd
                       and q.articol is not null) x
              cross join lateral o_stoc_loturi(x.articol, vmag) l)
     order by p.articol, p.data_doc, p.tip_doc, p.nr_doc, p.scv
       for no key update of p;
  end if;
  vfel := case ptip when 'FactCI' then 'Intern' when 'FactCE' then 'Extern' when 'AVZ_C' then 'Urmeaza factura' end;

  create temp table if not exists tmp_cmdc_genereaza (
    scv_cmd integer, articol varchar, cant numeric, pret numeric, proc_tva numeric, magazie varchar) on commit drop;
  truncate tmp_cmdc_genereaza;

  for r in
    select p.scv, p.articol, p.cant as cant_cmd, p.pret, p.proc_tva,
           case when vnp then p.cant - coalesce(x.cant_predata, 0) else x.cant_rest end as rest,
           coalesce(a.da_nu_stocabil, false) as stocabil
      from doc_poz p
      join view_cmdc_poz_rest x on x.data_doc = p.data_doc and x.tip_doc = p.tip_doc and x.nr_doc = p.nr_doc
                               and x.scv = p.scv
      left join articol a on a.articol = p.articol
     where p.data_doc = pdata_cmd and p.tip_doc = ptip_cmd and p.nr_doc = pnr_cmd
       and (not pdoar_locatie or coalesce(p.locatie_livrare, '') = coalesce(plocatie, ''))
     order by p.scv
  loop
    continue when r.rest <= 0;
    if not vnp and r.pret is null then
      raise exception using errcode = 'QR001',
        message = format('Pozitia %s (%s) a comenzii nu are pret!', r.scv, r.articol);
    end if;
    vcant := r.rest;
    -- what the line still holds reserved: its part of the document in the
    -- reservation warehouse; the rest (below) from the source
    vrez := 0;
    if not vnp and ptinta_nr is null and r.stocabil and coalesce(o.magazie_dest, '') <> ''
       and o.magazie_dest is distinct from o.magazie_sursa then
      vrez := o_cmdc_rezervat_liber(pdata_cmd, ptip_cmd, pnr_cmd, r.scv, o.magazie_dest);
      vpart := least(vcant, greatest(vrez, 0));
      if vpart > 0 then
        insert into tmp_cmdc_genereaza values (r.scv, r.articol, vpart,
          case when r.pret is null then null
               when not vconversie then r.pret
               else round(r.pret * vcurs_cmd / vcurs, 6) end,
          r.proc_tva, o.magazie_dest);
        vcant := vcant - vpart;
        continue when vcant <= 0;
      end if;
    end if;
    if plimita_stoc and r.stocabil then
      select coalesce(sum(l.cant_sold), 0) into vdisp from o_stoc_loturi(r.articol, vmag) l;
      vdisp := vdisp - o_stoc_cerut_neoperat(r.articol, vmag) - coalesce((vluat ->> r.articol)::numeric, 0);
      vcant := least(vcant, greatest(vdisp, 0));
      continue when vcant <= 0;
      vluat := vluat || jsonb_build_object(r.articol, coalesce((vluat ->> r.articol)::numeric, 0) + vcant);
    end if;
    insert into tmp_cmdc_genereaza values (r.scv, r.articol, vcant,
      case when r.pret is null then null
           when not vconversie then r.pret
           else round(r.pret * vcurs_cmd / vcurs, 6) end,
      r.proc_tva, o.magazie_sursa);
  end loop;

  if not exists (select from tmp_cmdc_genereaza) then
    raise exception using errcode = 'QR001',
      message = case when plimita_stoc then 'Nu exista cantitati de livrat in limita stocului!'
                     else 'Nu exista cantitati ramase de livrat!' end;
  end if;

  -- (the reserved goods' document first)
  for vmag_doc, vgrup in
    select g.magazie, g.grup from (
      select distinct t.magazie, case when pmono_tva then coalesce(t.proc_tva, 0) else 0 end as grup
        from tmp_cmdc_genereaza t) g
     order by (g.magazie is not distinct from o.magazie_sursa), g.grup
  loop
    if ptinta_nr is not null then
      vnr := ptinta_nr;
      -- the target after its source
      perform 1 from doc where data_doc = pdatadoc and tip_doc = ptip and nr_doc = vnr for update;
      if not found then
        raise exception using errcode = 'QR001',
          message = format('Documentul %s %s din %s nu exista.', ptip, vnr, to_char(pdatadoc, 'DD.MM.YYYY'));
      end if;
    else
      insert into doc (data_doc, tip_doc, nr_doc, tip_doc_fel, emitent, operator, cine_preda, partener,
                       partener_punct_lucru, moneda, curs, magazie_sursa, eu_punct_lucru, com_int, loc, proc_tva,
                       data_emitere, data_scadenta, data_livrare, conditii_plata, comisionar, banca, cont_banca,
                       banca_eu, cont_banca_eu, ruta, transport, mod_livrare_marfa, loc_destinatie, obs_txt,
                       adr_livrare_cod_iso_tara, adr_livrare_cod_iso_judet, adr_livrare_localitate,
                       adr_livrare_strada, adr_livrare_nr_strada, adr_livrare_adresa, adr_livrare_cod_postal,
                       adr_livrare_persoana_contact, adr_livrare_persoana_contact_telefon)
      values (pdatadoc, ptip, '', vfel, pemitent, pemitent, pemitent, o.partener,
              case when pdoar_locatie then coalesce(nullif(plocatie, ''), o.partener_punct_lucru)
                   else o.partener_punct_lucru end,
              vmoneda, vcurs, vmag_doc, o.eu_punct_lucru, o.com_int, o.loc,
              case when pmono_tva then vgrup else o.proc_tva end,
              pdatadoc,
              coalesce((select x.data_scadenta
                          from o_partener_antet_implicit(o.partener, ptip, pdatadoc, vmoneda, true) x), pdatadoc),
              pdatadoc, o.conditii_plata, o.comisionar, o.banca, o.cont_banca, o.banca_eu, o.cont_banca_eu,
              o.ruta, o.transport, o.mod_livrare_marfa, o.loc_destinatie, o.obs_txt,
              o.adr_livrare_cod_iso_tara, o.adr_livrare_cod_iso_judet, o.adr_livrare_localitate,
              o.adr_livrare_strada, o.adr_livrare_nr_strada, o.adr_livrare_adresa, o.adr_livrare_cod_postal,
              o.adr_livrare_persoana_contact, o.adr_livrare_persoana_contact_telefon)
      returning nr_doc into vnr;
      perform o_gen_link(pdatadoc, ptip, vnr, pdata_cmd, ptip_cmd, pnr_cmd);
    end if;
    insert into doc_poz (data_doc, tip_doc, nr_doc, data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial,
                         articol, detaliu_articol, detaliu_text, um, lot, data_expirare, nr_um_ambalare, cant, pret,
                         proc_tva, proc_tva_inclus, tip_tratare_tva, proc_discont_emitent, pret_vanz_lei_initial,
                         proc_discount_init, politica_pret_init, loc, com_int, gr_chelt_ven_postc, conts, conta,
                         conts_venit, conta_venit, locatie_livrare, magazie)
    select pdatadoc, ptip, vnr, p.data_doc, p.tip_doc, p.nr_doc, p.scv,
           p.articol, p.detaliu_articol, p.detaliu_text, p.um, p.lot, p.data_expirare, p.nr_um_ambalare, t.cant, t.pret,
           p.proc_tva, p.proc_tva_inclus, p.tip_tratare_tva, p.proc_discont_emitent, p.pret_vanz_lei_initial,
           p.proc_discount_init, p.politica_pret_init, coalesce(p.loc, o.loc), coalesce(p.com_int, o.com_int),
           p.gr_chelt_ven_postc, p.conts, p.conta, p.conts_venit, p.conta_venit, p.locatie_livrare,
           case when vnp then o.magazie_sursa end
      from tmp_cmdc_genereaza t
      join doc_poz p on p.data_doc = pdata_cmd and p.tip_doc = ptip_cmd and p.nr_doc = pnr_cmd and p.scv = t.scv_cmd
     where (not pmono_tva or coalesce(t.proc_tva, 0) = vgrup) and t.magazie is not distinct from vmag_doc
     order by t.scv_cmd;
    vnumere := vnumere || vnr;
  end loop;
  drop table tmp_cmdc_genereaza;
  return vnumere;
end $$;

-- "GenDoc": a delivery note (AVZ_C), notes one per VAT rate (AVZ_C_monoTVA),
-- a domestic (FactCI) or export invoice (FactCE) for the rest of the order's
-- lines of one delivery location (null: the lines without a location), in
-- pmonedadoc converted at "cursBNR" or "cursVanzare". pnrdoc: the (first)
-- number made; pnumere: every number made, in order, ", " between them (a
-- reserved order's reserved goods and the rest go in two documents).
create function o_gen_generare_doc_din_doc_conversie(pemitent text, pdatadocsursa date, ptipdocsursa text,
                                                     pnrdocsursa text, plocatielivraresursa text, pdatadoc date,
                                                     ptipdoc text, pmonedadoc text, pmodconversie text,
                                                     inout pnrdoc text, out pnumere text)
language plpgsql as $$
declare
  k record;
  vnumere text[];
begin
  select * into k from o_cmdc_tip_generare(ptipdoc);
  if k.vtip = 'NP' then
    raise exception using errcode = 'QR001', message = format('Tip de document necunoscut: "%s".', ptipdoc);
  end if;
  vnumere := o_cmdc_genereaza(pemitent, pdatadocsursa, ptipdocsursa, pnrdocsursa, k.vtip, pdatadoc, pmonedadoc,
                              coalesce(pmodconversie, 'cursBNR'), true, plocatielivraresursa, k.vmono_tva, false);
  pnrdoc := vnumere[1];
  pnumere := array_to_string(vnumere, ', ');
end $$;

-- "Generare Document din rest de livrat in limita stocului": a document of
-- the chosen kind (codes or the dialog's captions) for the whole rest of the
-- order, within the stock of its warehouse (less what the documents not
-- operated yet ask of it). pnrdoc: the (first) number made; pnumere: every
-- number made, ", " between them.
create function o_gen_doc_din_rest_livr_cmdc(pemitent text, pdatadoc date, ptipdoc text, pmonedadoc text,
                                             pdatacmdc date, ptipcmdc text, pnrcmdc text, out pnrdoc text,
                                             out pnumere text)
language plpgsql as $$
declare
  k record;
  vnumere text[];
begin
  select * into k from o_cmdc_tip_generare(ptipdoc);
  vnumere := o_cmdc_genereaza(pemitent, pdatacmdc, ptipcmdc, pnrcmdc, k.vtip, pdatadoc, pmonedadoc, 'cursBNR',
                              false, null, k.vmono_tva, k.vtip <> 'NP');
  pnrdoc := vnumere[1];
  pnumere := array_to_string(vnumere, ', ');
end $$;

-- The lines left of a base document (a client order or contract) written
-- into a target. With pnr_doc_factci null a new document of kind
-- ptip_doc_factci is made (the production note "NP" of the order's rest).
-- Otherwise the existing target (a delivery note, an invoice) gets the rest
-- appended (its own lines stay), each new line naming its base line as
-- origin, priced in the target's currency at the target's rate: through
-- lei, base price x base rate / target rate, 4 decimals, half to even (as
-- every invoice generation). The base is linked in doc_creare; a note also
-- takes it as its base document, an invoice keeps its own (its header's
-- "Contr/Cmd" sets that).
--
-- The base's header is locked first and its rest read only under that lock,
-- then the target's header: a second generation from the same base waits,
-- then finds nothing left and is refused.
--
-- Refusals (QR001): a base that is not an order or a contract, missing or
-- cancelled; a target missing, cancelled, of another partner or in a
-- closed period; a needed rate missing; a line left without a price;
-- nothing left ("Nu exista cantitati ramase de livrat!" for an order, "Nu
-- exista pozitii nefacturate pentru documentul solicitat" for a contract).
create function o_gen_generare_doc_poz_din_rest_doc_in_doc_baza(pdata_doc date, ptip_doc text, pnr_doc text,
                                                                pdata_doc_factci date, ptip_doc_factci text,
                                                                pnr_doc_factci text)
returns boolean
language plpgsql as $$
declare
  k record;
  b doc;
  t doc;
  vnp boolean;
  vcurs_baza numeric;
  vcurs numeric;
  r record;
  n integer;
begin
  select * into k from o_cmdc_tip_generare(ptip_doc_factci);
  if nullif(pnr_doc_factci, '') is null then
    perform o_cmdc_genereaza(qir_emitent(), pdata_doc, ptip_doc, pnr_doc, k.vtip, pdata_doc_factci,
                             (select d.moneda from doc d where d.data_doc = pdata_doc and d.tip_doc = ptip_doc
                                 and d.nr_doc = pnr_doc),
                             'cursBNR', false, null, k.vmono_tva, false);
    return true;
  end if;
  if coalesce(ptip_doc, '') not in ('Cmd_C', 'Contr_C') then
    raise exception using errcode = 'QR001',
      message = 'Documentul de baza trebuie sa fie un contract sau o comanda client!';
  end if;
  -- the base first, then the target
  perform 1 from doc where data_doc = pdata_doc and tip_doc = ptip_doc and nr_doc = pnr_doc for update;
  if ptip_doc = 'Cmd_C' then
    b := o_cmdc_verifica(pdata_doc, ptip_doc, pnr_doc);
  else
    select * into b from doc where data_doc = pdata_doc and tip_doc = ptip_doc and nr_doc = pnr_doc;
    if not found then
      raise exception using errcode = 'QR001',
        message = format('Documentul %s %s din %s nu exista.', ptip_doc, pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'));
    end if;
    if b.data_anulare is not null then
      raise exception using errcode = 'QR001',
        message = format('Documentul %s %s din %s este anulat!', ptip_doc, pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'));
    end if;
  end if;
  select * into t from doc
   where data_doc = pdata_doc_factci and tip_doc = ptip_doc_factci and nr_doc = pnr_doc_factci for update;
  if not found then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s %s din %s nu exista.', ptip_doc_factci, pnr_doc_factci,
                       to_char(pdata_doc_factci, 'DD.MM.YYYY'));
  end if;
  if t.data_anulare is not null then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s %s din %s este anulat!', ptip_doc_factci, pnr_doc_factci,
                       to_char(pdata_doc_factci, 'DD.MM.YYYY'));
  end if;
  if b.partener is distinct from t.partener then
    raise exception using errcode = 'QR001', message = 'Documentul de baza este al altui partener!';
  end if;
  if o_stoc_perioada_blocata(t.data_doc, t.tip_doc) then
    raise exception using errcode = 'QR001', message = 'Data document anterioara perioadei contabile!';
  end if;
  vnp := t.tip_doc = 'NP';
  vcurs_baza := case when coalesce(nullif(b.moneda, ''), 'Lei') = 'Lei' then 1 else nullif(b.curs, 0) end;
  vcurs := case when coalesce(nullif(t.moneda, ''), 'Lei') = 'Lei' then 1 else nullif(t.curs, 0) end;
  if coalesce(nullif(b.moneda, ''), 'Lei') <> coalesce(nullif(t.moneda, ''), 'Lei') then
    if vcurs_baza is null then
      raise exception using errcode = 'QR001',
        message = format('Completati cursul monedei %s pe documentul %s %s din %s!', b.moneda, b.tip_doc, b.nr_doc,
                         to_char(b.data_doc, 'DD.MM.YYYY'));
    end if;
    if vcurs is null then
      raise exception using errcode = 'QR001',
        message = format('Completati cursul monedei %s pe documentul %s %s din %s!', t.moneda, t.tip_doc, t.nr_doc,
                         to_char(t.data_doc, 'DD.MM.YYYY'));
    end if;
  end if;

  create temp table if not exists tmp_doc_baza_rest (scv integer, cant numeric) on commit drop;
  truncate tmp_doc_baza_rest;
  for r in
    select p.scv, p.articol, p.pret,
           case when vnp then p.cant - coalesce(x.cant_predata, 0) else x.cant_rest end as rest
      from doc_poz p
      join view_doc_baza_poz_rest x on x.data_doc = p.data_doc and x.tip_doc = p.tip_doc and x.nr_doc = p.nr_doc
                                   and x.scv = p.scv
     where p.data_doc = b.data_doc and p.tip_doc = b.tip_doc and p.nr_doc = b.nr_doc
     order by p.scv
  loop
    continue when r.rest <= 0;
    if not vnp and r.pret is null then
      raise exception using errcode = 'QR001',
        message = format('Pozitia %s (%s) a %s nu are pret!', r.scv, r.articol,
                         case when b.tip_doc = 'Cmd_C' then 'comenzii' else 'contractului' end);
    end if;
    insert into tmp_doc_baza_rest values (r.scv, r.rest);
  end loop;

  insert into doc_poz (data_doc, tip_doc, nr_doc, data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial,
                       articol, detaliu_articol, detaliu_text, um, lot, data_expirare, nr_um_ambalare, cant, pret,
                       proc_tva, proc_tva_inclus, tip_tratare_tva, proc_discont_emitent, pret_vanz_lei_initial,
                       proc_discount_init, politica_pret_init, loc, com_int, gr_chelt_ven_postc, conts, conta,
                       conts_venit, conta_venit, locatie_livrare, magazie)
  select t.data_doc, t.tip_doc, t.nr_doc, p.data_doc, p.tip_doc, p.nr_doc, p.scv,
         p.articol, p.detaliu_articol, p.detaliu_text, coalesce(p.um, a.um), p.lot, p.data_expirare,
         p.nr_um_ambalare, x.cant,
         case when p.pret is null or coalesce(nullif(b.moneda, ''), 'Lei') = coalesce(nullif(t.moneda, ''), 'Lei')
              then p.pret
              else o_round_half_even(p.pret * vcurs_baza / vcurs, 4) end,
         coalesce(p.proc_tva, 0), p.proc_tva_inclus, p.tip_tratare_tva, p.proc_discont_emitent,
         p.pret_vanz_lei_initial, p.proc_discount_init, p.politica_pret_init, coalesce(p.loc, b.loc),
         coalesce(p.com_int, b.com_int), p.gr_chelt_ven_postc, coalesce(p.conts, a.conts),
         coalesce(p.conta, a.conta), coalesce(p.conts_venit, a.conts_venit),
         coalesce(p.conta_venit, a.conta_venit), p.locatie_livrare, case when vnp then b.magazie_sursa end
    from tmp_doc_baza_rest x
    join doc_poz p on p.data_doc = b.data_doc and p.tip_doc = b.tip_doc and p.nr_doc = b.nr_doc and p.scv = x.scv
    left join lateral o_articol_linie_implicit(p.articol) a on true
   order by p.scv;
  get diagnostics n = row_count;
  drop table tmp_doc_baza_rest;
  if n = 0 then
    raise exception using errcode = 'QR001',
      message = case when b.tip_doc = 'Cmd_C' then 'Nu exista cantitati ramase de livrat!'
                     else 'Nu exista pozitii nefacturate pentru documentul solicitat' end;
  end if;
  if t.tip_doc in ('FactCI', 'FactCE') then
    insert into doc_creare (data_doc, tip_doc, nr_doc, data_doc_sursa, tip_doc_sursa, nr_doc_sursa)
    values (t.data_doc, t.tip_doc, t.nr_doc, b.data_doc, b.tip_doc, b.nr_doc)
    on conflict do nothing;
  else
    perform o_gen_link(t.data_doc, t.tip_doc, t.nr_doc, b.data_doc, b.tip_doc, b.nr_doc);
  end if;
  return true;
end $$;

-- An invoice (FactCI / FactCE) from delivery notes: their lines as they are
-- ("Necumulat") or one line per article, price, unit and VAT rate
-- ("CumulatArticol" / "Cumulat pe articol", a line of several note lines
-- recording them all in doc_poz_surse). Each note is linked; when the
-- notes come from one client order the order is the invoice's base
-- document. The invoice is in pmonedafact (none: the notes' currency) at
-- the rate of its own date; an invoice of returns at the rate of the
-- invoice of the returned goods. Refused: no note, a note already invoiced,
-- notes of different partners, a foreign currency without its rate at the
-- invoice's date. Returns the invoice's number.
create function o_cmdc_fact_din_avize(pemitent text, pavize jsonb, pmodgenerare text, pdatafact date,
                                      ptipfact text, pmonedafact text, ppartenerpunctlucru text)
returns text
language plpgsql as $$
declare
  n doc;
  v record;
  vnr text;
  vcumulat boolean := pmodgenerare in ('CumulatArticol', 'Cumulat pe articol');
  vmoneda text;
  vcurs numeric;
  vcurs_aviz numeric;
  vconversie boolean;
  vcmd record;
begin
  if ptipfact not in ('FactCI', 'FactCE') then
    raise exception using errcode = 'QR001', message = format('Tip de document necunoscut: "%s".', coalesce(ptipfact, ''));
  end if;
  if jsonb_array_length(coalesce(pavize, '[]')) = 0 then
    raise exception using errcode = 'QR001', message = 'Nu aveti aviz din care sa emiteti factura!';
  end if;
  create temp table if not exists tmp_cmdc_avize (data_doc date, tip_doc varchar, nr_doc varchar) on commit drop;
  truncate tmp_cmdc_avize;
  insert into tmp_cmdc_avize
  select distinct (e ->> 'data_doc')::date, e ->> 'tip_doc', e ->> 'nr_doc' from jsonb_array_elements(pavize) e;
  -- the orders behind the notes, then the notes, each in key order: a second
  -- invoice of a note waits here and then finds it invoiced
  perform 1 from doc o
   where (o.data_doc, o.tip_doc, o.nr_doc) in (select d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza
                                                 from tmp_cmdc_avize a
                                                 join doc d on d.data_doc = a.data_doc and d.tip_doc = a.tip_doc
                                                           and d.nr_doc = a.nr_doc
                                                where d.tip_doc_baza = 'Cmd_C')
   order by o.data_doc, o.tip_doc, o.nr_doc
     for update of o;
  perform 1 from doc d
   where (d.data_doc, d.tip_doc, d.nr_doc) in (select a.data_doc, a.tip_doc, a.nr_doc from tmp_cmdc_avize a)
   order by d.data_doc, d.tip_doc, d.nr_doc
     for update of d;
  for v in select a.*, d.partener, d.data_anulare from tmp_cmdc_avize a
             left join doc d on d.data_doc = a.data_doc and d.tip_doc = a.tip_doc and d.nr_doc = a.nr_doc
  loop
    if v.partener is null and not exists (select from doc d where d.data_doc = v.data_doc and d.tip_doc = v.tip_doc
                                                               and d.nr_doc = v.nr_doc) then
      raise exception using errcode = 'QR001',
        message = format('Documentul %s %s din %s nu exista.', v.tip_doc, v.nr_doc, to_char(v.data_doc, 'DD.MM.YYYY'));
    end if;
    if v.data_anulare is not null then
      raise exception using errcode = 'QR001',
        message = format('Documentul %s %s din %s este anulat!', v.tip_doc, v.nr_doc, to_char(v.data_doc, 'DD.MM.YYYY'));
    end if;
    if exists (select from doc_creare c where c.data_doc_sursa = v.data_doc and c.tip_doc_sursa = v.tip_doc
                                           and c.nr_doc_sursa = v.nr_doc and c.tip_doc in ('FactCI', 'FactCE')) then
      raise exception using errcode = 'QR001', message = format('Avizul %s este deja facturat!', v.nr_doc);
    end if;
  end loop;
  if (select count(distinct d.partener) from tmp_cmdc_avize a
        join doc d on d.data_doc = a.data_doc and d.tip_doc = a.tip_doc and d.nr_doc = a.nr_doc) > 1 then
    raise exception using errcode = 'QR001', message = 'Avizele sunt ale unor parteneri diferiti!';
  end if;
  select d.* into n from tmp_cmdc_avize a
    join doc d on d.data_doc = a.data_doc and d.tip_doc = a.tip_doc and d.nr_doc = a.nr_doc
   order by d.data_doc, d.nr_doc limit 1;
  if exists (select from partener p where p.partener = n.partener and p.discontinued) then
    raise exception using errcode = 'QR001', message = format('Partenerul %s este inactiv!', n.partener);
  end if;
  vmoneda := coalesce(nullif(pmonedafact, ''), nullif(n.moneda, ''), 'Lei');
  -- the invoice in a foreign currency takes the rate of its own date; an
  -- invoice of returns of invoiced goods corrects those invoices and takes
  -- the rate of the first of them in its currency that still has something
  -- owed for the goods (a correction is at the rate of the supply it
  -- corrects). The notes' prices stay as they are in their currency, and
  -- are converted through lei, at the first note's rate, into another one
  vconversie := vmoneda <> coalesce(nullif(n.moneda, ''), 'Lei');
  vcurs_aviz := case when vconversie then o_curs_doc(n.moneda, n.curs, n.data_doc) end;
  select b.curs into vcurs
    from tmp_cmdc_avize a
    join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc) = (a.data_doc, a.tip_doc, a.nr_doc)
   cross join lateral o_doc_poz_facturate_din(p.data_doc_initial, p.tip_doc_initial, p.nr_doc_initial,
                                              p.scv_initial) b
   where p.cant < 0 and p.tip_doc_initial = p.tip_doc
     and coalesce(nullif(b.moneda, ''), 'Lei') = vmoneda and b.curs not in (0, 1)
   -- the billed line the return credits: the first with something left owed
   order by coalesce((select q.datorat - q.datorat_stornat <= 0
                        from o_fact_stornare(b.data_doc, b.tip_doc, b.nr_doc, pscv => b.scv) q), true),
            b.data_doc, b.tip_doc, b.nr_doc limit 1;
  vcurs := coalesce(vcurs, o_cmdc_curs(vmoneda, pdatafact, 'cursBNR'));

  insert into doc (data_doc, tip_doc, nr_doc, tip_doc_fel, emitent, operator, cine_preda, partener,
                   partener_punct_lucru, moneda, curs, magazie_sursa, eu_punct_lucru, com_int, loc, proc_tva,
                   data_emitere, data_scadenta, conditii_plata, comisionar, banca, cont_banca, banca_eu, cont_banca_eu,
                   delegat_nume, transport_nr, transport_mijloc)
  values (pdatafact, ptipfact, '', case when ptipfact = 'FactCI' then 'Intern' else 'Extern' end, pemitent, pemitent,
          pemitent, n.partener, coalesce(nullif(ppartenerpunctlucru, ''), n.partener_punct_lucru), vmoneda, vcurs,
          n.magazie_sursa, n.eu_punct_lucru, n.com_int, n.loc, n.proc_tva, pdatafact,
          coalesce((select x.data_scadenta
                      from o_partener_antet_implicit(n.partener, ptipfact, pdatafact, vmoneda, true) x), pdatafact),
          n.conditii_plata, n.comisionar, n.banca, n.cont_banca, n.banca_eu, n.cont_banca_eu,
          n.delegat_nume, n.transport_nr, n.transport_mijloc)
  returning nr_doc into vnr;

  if not vcumulat then
    insert into doc_poz (data_doc, tip_doc, nr_doc, data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial,
                         articol, detaliu_articol, um, lot, cant, pret, proc_tva, proc_tva_inclus, tip_tratare_tva,
                         pret_vanz_lei_initial, loc, com_int, gr_chelt_ven_postc, conts, conta, conts_venit,
                         conta_venit, locatie_livrare)
    select pdatafact, ptipfact, vnr, p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.articol, p.detaliu_articol, p.um, p.lot,
           p.cant, case when not vconversie then p.pret else round(p.pret * vcurs_aviz / vcurs, 6) end,
           p.proc_tva, p.proc_tva_inclus, p.tip_tratare_tva, p.pret_vanz_lei_initial, p.loc, p.com_int,
           p.gr_chelt_ven_postc, p.conts, p.conta, p.conts_venit, p.conta_venit, p.locatie_livrare
      from tmp_cmdc_avize a
      join doc_poz p on p.data_doc = a.data_doc and p.tip_doc = a.tip_doc and p.nr_doc = a.nr_doc
     order by a.data_doc, a.nr_doc, p.scv;
  else
    -- one line per article, price, unit and VAT rate, linked to its first note line, numbered in the order of
    -- their first note lines; a line of several note lines records them all (doc_poz_surse,
    -- db/invoices/40_factura_generare.sql)
    with r0 as (
      select p, a.data_doc as a_data, a.nr_doc as a_nr,
             min(to_char(a.data_doc, 'YYYYMMDD') || lpad(a.nr_doc, 15) || lpad(p.scv::text, 9, '0')) over w as ordine,
             count(*) over w as n
        from tmp_cmdc_avize a
        join doc_poz p on p.data_doc = a.data_doc and p.tip_doc = a.tip_doc and p.nr_doc = a.nr_doc
      window w as (partition by p.articol, p.pret, p.um, p.proc_tva)
    ), r as (
      select r0.*, dense_rank() over (order by r0.ordine) as scv from r0
    ), scrise as (
      insert into doc_poz (data_doc, tip_doc, nr_doc, scv, data_doc_initial, tip_doc_initial, nr_doc_initial,
                           scv_initial, articol, detaliu_articol, um, cant, pret, proc_tva, pret_vanz_lei_initial, loc,
                           com_int, conts, conta, conts_venit, conta_venit)
      select pdatafact, ptipfact, vnr, x.scv, (x.prima).data_doc, (x.prima).tip_doc, (x.prima).nr_doc,
             (x.prima).scv, (x.prima).articol, (x.prima).detaliu_articol, (x.prima).um, x.cant,
             case when not vconversie then (x.prima).pret else round((x.prima).pret * vcurs_aviz / vcurs, 6) end,
             (x.prima).proc_tva, (x.prima).pret_vanz_lei_initial, (x.prima).loc, (x.prima).com_int, (x.prima).conts,
             (x.prima).conta, (x.prima).conts_venit, (x.prima).conta_venit
        from (select r.scv, sum((r.p).cant) as cant,
                     (array_agg(r.p order by r.a_data, r.a_nr, (r.p).scv))[1] as prima
                from r group by r.scv) x
       order by x.scv
      returning 1
    )
    insert into doc_poz_surse (data_doc, tip_doc, nr_doc, scv, data_doc_sursa, tip_doc_sursa, nr_doc_sursa,
                               scv_sursa, cant)
    select pdatafact, ptipfact, vnr, r.scv, (r.p).data_doc, (r.p).tip_doc, (r.p).nr_doc, (r.p).scv, sum((r.p).cant)
      from r
     where r.n > 1
     group by r.scv, (r.p).data_doc, (r.p).tip_doc, (r.p).nr_doc, (r.p).scv;
  end if;

  for v in select * from tmp_cmdc_avize order by data_doc, nr_doc loop
    perform o_gen_link(pdatafact, ptipfact, vnr, v.data_doc, v.tip_doc, v.nr_doc);
  end loop;
  -- one order behind every note: the order is the invoice's base document
  select distinct d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza into vcmd
    from tmp_cmdc_avize a join doc d on d.data_doc = a.data_doc and d.tip_doc = a.tip_doc and d.nr_doc = a.nr_doc;
  if (select count(distinct (d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza)) from tmp_cmdc_avize a
        join doc d on d.data_doc = a.data_doc and d.tip_doc = a.tip_doc and d.nr_doc = a.nr_doc) = 1
     and vcmd.tip_doc_baza = 'Cmd_C' then
    perform o_gen_link(pdatafact, ptipfact, vnr, vcmd.data_doc_baza, vcmd.tip_doc_baza, vcmd.nr_doc_baza);
  end if;
  drop table tmp_cmdc_avize;
  return vnr;
end $$;

-- "GenFact": an invoice from the delivery notes the action staged in the
-- session's table tmp_docuri_sursa (a temporary table of the caller).
create function o_gen_generare_doc_din_docuri(pemitent text, ppartenerpunctlucru text, pmag text, pdatadoc date,
                                              ptipdoc text, inout pnrdoc text, pmodgenerare text)
language plpgsql as $$
declare
  vavize jsonb;
begin
  if to_regclass('pg_temp.tmp_docuri_sursa') is null then
    raise exception using errcode = 'QR001', message = 'Nu aveti aviz din care sa emiteti factura!';
  end if;
  execute 'select coalesce(jsonb_agg(jsonb_build_object(''data_doc'', data_doc_sursa, ''tip_doc'', tip_doc_sursa,
                                                        ''nr_doc'', nr_doc_sursa)), ''[]'')
             from pg_temp.tmp_docuri_sursa where coalesce(selectat, true)'
    into vavize;
  pnrdoc := o_cmdc_fact_din_avize(pemitent, vavize, pmodgenerare, pdatadoc, ptipdoc, null, ppartenerpunctlucru);
end $$;

-- "Generare Factura din avize": an invoice from the order's delivery notes
-- not invoiced yet, or from the one note given.
create function o_gen_fact_din_avizele_cmdc(pemitent text, pdatacmdc date, ptipcmdc text, pnrcmdc text,
                                            pmodgenerare text, pdatafact date, ptipfact text, pmonedafact text,
                                            pdataavzc date, ptipavzc text, pnravzc text, out pnrfact text)
language plpgsql as $$
declare
  vavize jsonb;
begin
  -- the order before its notes are read
  perform 1 from doc where data_doc = pdatacmdc and tip_doc = ptipcmdc and nr_doc = pnrcmdc for update;
  perform o_cmdc_verifica(pdatacmdc, ptipcmdc, pnrcmdc);
  select coalesce(jsonb_agg(jsonb_build_object('data_doc', c.data_doc, 'tip_doc', c.tip_doc, 'nr_doc', c.nr_doc)), '[]')
    into vavize
    from doc_creare c
   where c.data_doc_sursa = pdatacmdc and c.tip_doc_sursa = ptipcmdc and c.nr_doc_sursa = pnrcmdc
     and c.tip_doc = 'AVZ_C'
     and (nullif(pnravzc, '') is null
          or (c.data_doc = pdataavzc and c.tip_doc = coalesce(nullif(ptipavzc, ''), 'AVZ_C') and c.nr_doc = pnravzc))
     and not exists (select from doc_creare f where f.data_doc_sursa = c.data_doc and f.tip_doc_sursa = c.tip_doc
                                               and f.nr_doc_sursa = c.nr_doc and f.tip_doc in ('FactCI', 'FactCE'))
     and not exists (select from doc d where d.data_doc = c.data_doc and d.tip_doc = c.tip_doc and d.nr_doc = c.nr_doc
                                         and d.data_anulare is not null);
  if jsonb_array_length(vavize) = 0 and nullif(pnravzc, '') is not null then
    raise exception using errcode = 'QR001', message = format('Avizul %s este deja facturat!', pnravzc);
  end if;
  pnrfact := o_cmdc_fact_din_avize(pemitent, vavize, pmodgenerare, pdatafact, ptipfact, pmonedafact, null);
end $$;

-- "Genereaza Comanda Produse Nerezervate": a new order (the key the caller
-- numbered) for what the base order still has to deliver beyond what its
-- reservation holds (its lines' request, o_cmdc_rezervare_linii), of its
-- stockable lines only (a service is never reserved).
-- What earlier such orders (not cancelled) took over is out of the base
-- order's rest already (view_doc_baza_poz_rest: what moved leaves the base
-- order's rest to deliver and to reserve, so the goods are counted once).
-- The new order is in the base order's currency, at the rate of its own
-- date (refused when there is none), its lines at the base order's prices.
-- The base order is locked first and what is left read under the lock: a
-- second press waits, then finds nothing left. False when nothing is left.
create function o_generare_cmd_nerezervate(pdata_doc_baza date, ptip_doc_baza text, pnr_doc_baza text,
                                           inout pdata_doc date, inout ptip_doc text, inout pnr_doc text,
                                           poperator text, out o_generare_cmd_nerezervate boolean)
language plpgsql as $$
declare
  o doc;
begin
  perform 1 from doc where data_doc = pdata_doc_baza and tip_doc = ptip_doc_baza and nr_doc = pnr_doc_baza for update;
  o := o_cmdc_verifica(pdata_doc_baza, ptip_doc_baza, pnr_doc_baza);
  -- what is left, read under the order's lock
  create temp table if not exists tmp_cmd_nerezervate (scv integer, cant numeric) on commit drop;
  truncate tmp_cmd_nerezervate;
  -- (what a reservation step would still take for a line: o_cmdc_rezervare_linii)
  insert into tmp_cmd_nerezervate
  select r.scv, r.cerere from o_cmdc_rezervare_linii(pdata_doc_baza, ptip_doc_baza, pnr_doc_baza) r
   where r.cerere > 0;
  if not exists (select from tmp_cmd_nerezervate) then
    o_generare_cmd_nerezervate := false;
    return;
  end if;
  insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, cine_preda, partener, partener_punct_lucru, moneda,
                   curs, magazie_sursa, magazie_dest, eu_punct_lucru, com_int, loc, proc_tva, data_emitere,
                   data_livrare, conditii_plata, comisionar, banca, cont_banca, banca_eu, cont_banca_eu, conts_doc,
                   conta_doc, obs_txt)
  values (pdata_doc, ptip_doc, coalesce(pnr_doc, ''), poperator, poperator, poperator, o.partener,
          o.partener_punct_lucru, o.moneda, o_curs_doc(o.moneda, null, pdata_doc), o.magazie_sursa, o.magazie_dest,
          o.eu_punct_lucru, o.com_int, o.loc, o.proc_tva, pdata_doc, pdata_doc, o.conditii_plata, o.comisionar, o.banca, o.cont_banca, o.banca_eu,
          o.cont_banca_eu, o.conts_doc, o.conta_doc, o.obs_txt)
  returning nr_doc into pnr_doc;
  perform o_gen_link(pdata_doc, ptip_doc, pnr_doc, pdata_doc_baza, ptip_doc_baza, pnr_doc_baza);
  -- each line names the base line it takes over (what a later press subtracts)
  insert into doc_poz (data_doc, tip_doc, nr_doc, articol, detaliu_articol, um, nr_um_ambalare, cant, pret, proc_tva,
                       proc_discont_emitent, pret_vanz_lei_initial, proc_discount_init, politica_pret_init, com_int,
                       loc, locatie_livrare, data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial)
  select pdata_doc, ptip_doc, pnr_doc, p.articol, p.detaliu_articol, p.um, p.nr_um_ambalare,
         t.cant, p.pret, p.proc_tva, p.proc_discont_emitent,
         p.pret_vanz_lei_initial, p.proc_discount_init, p.politica_pret_init, p.com_int, p.loc, p.locatie_livrare,
         p.data_doc, p.tip_doc, p.nr_doc, p.scv
    from tmp_cmd_nerezervate t
    join doc_poz p on p.data_doc = pdata_doc_baza and p.tip_doc = ptip_doc_baza and p.nr_doc = pnr_doc_baza
                  and p.scv = t.scv
   order by p.scv;
  o_generare_cmd_nerezervate := true;
end $$;

-- Order lines imported from the rows the import window staged in the
-- caller's temporary table temp_importdocpozexcel_cmdc (one text column per
-- header of the sheet):
--   articol          required, an active article
--   cant             required, a number above 0
--   pret             optional, a number; empty: the price engine's price
--                    for the order's partner (o_pos_proceseaza_pret)
--   detaliu_articol, locatie_livrare   optional, text
-- Lines follow the order's last one, in the order of the staged rows; unit
-- and VAT rate come from the article. All rows are written or none; a broken
-- cell (a text longer than the line takes among them) is named by its row
-- in the sheet (the header is row 1) and its column; a sheet
-- without a row to import is refused (nothing is reported as imported).
create function o_import_doc_poz_from_excel_cmdc(pdatadoc date, ptipdoc text, pnrdoc text)
returns boolean
language plpgsql as $$
declare
  o doc;
  n integer := 0;
  r record;
  vcant numeric;
  vpret numeric;
  vdiscount numeric;
  vpolitica text;
  a articol;
  i record;
begin
  select * into o from doc where data_doc = pdatadoc and tip_doc = ptipdoc and nr_doc = pnrdoc;
  if not found then
    raise exception using errcode = 'QR001', message = 'Documentul nu exista',
      detail = format('tip_doc %s nr_doc %s data_doc %s', ptipdoc, pnrdoc, pdatadoc);
  end if;
  perform o_import_doc_neanulat(o);
  -- the sheet's row 1 holds the column names
  for r in select * from o_import_excel_randuri('temp_importdocpozexcel_cmdc', 2) loop
    a := o_import_excel_articol(r.rand, r.articol);
    vcant := o_import_celula(r.rand, 'cant', r.cant, 'numar pozitiv')::numeric;
    vpret := o_import_celula(r.rand, 'pret', r.pret, 'numar')::numeric;
    vdiscount := null;
    vpolitica := null;
    select * into i from o_articol_linie_implicit(a.articol);
    if vpret is null then
      select nullif(x.pret_vanz_lei, 0), x.discount, x.politica into vpret, vdiscount, vpolitica
        from o_pos_proceseaza_pret('', a.articol, o.partener, o.eu_punct_lucru, o.data_doc, o.nr_doc, o.tip_doc,
                                   o.partener_punct_lucru, null) x;
    end if;
    insert into doc_poz (data_doc, tip_doc, nr_doc, articol, detaliu_articol, um, cant, pret, pret_vanz_lei_initial,
                         proc_tva, proc_discount_init, politica_pret_init, locatie_livrare, conts_venit, conta_venit)
    values (pdatadoc, ptipdoc, pnrdoc, a.articol,
            coalesce(o_import_text(r.rand, 'detaliu_articol', r.detaliu_articol, 'detaliu_articol'), i.detaliu_articol),
            i.um, vcant, vpret, vpret, i.proc_tva, vdiscount, vpolitica,
            o_import_text(r.rand, 'locatie_livrare', r.locatie_livrare, 'locatie_livrare'),
            i.conts_venit, i.conta_venit);
    n := n + 1;
  end loop;
  if n = 0 then
    raise exception using errcode = 'QR001', message = 'Fisierul nu are nici un rand de importat';
  end if;
  return true;
end $$;

-- An order line is never lowered below what its notes and invoices (not
-- cancelled, less their red copies) already delivered of it.
create function o_cmdc_poz_sub_livrat() returns trigger
language plpgsql as $$
declare
  vlivrat numeric;
begin
  select coalesce(sum(x.cant), 0) into vlivrat
    from (select q.cant, q.data_doc, q.tip_doc, q.nr_doc from doc_poz q
           where (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial, q.scv_initial)
                 = (new.data_doc, new.tip_doc, new.nr_doc, new.scv)
             and q.tip_doc in ('AVZ_C', 'FactCI', 'FactCE')
          union all
          select q.cant, q.data_doc, q.tip_doc, q.nr_doc from doc_poz y
            join doc_poz q on (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial, q.scv_initial)
                              = (y.data_doc, y.tip_doc, y.nr_doc, y.scv) and q.tip_doc = y.tip_doc
           where (y.data_doc_initial, y.tip_doc_initial, y.nr_doc_initial, y.scv_initial)
                 = (new.data_doc, new.tip_doc, new.nr_doc, new.scv)
             and y.tip_doc in ('AVZ_C', 'FactCI', 'FactCE')) x
    join doc g on (g.data_doc, g.tip_doc, g.nr_doc) = (x.data_doc, x.tip_doc, x.nr_doc)
   where g.data_anulare is null;
  if coalesce(new.cant, 0) < vlivrat then
    raise exception using errcode = 'QR001',
      message = format('Pozitia %s (%s): cantitatea %s este mai mica decat cantitatea deja livrata (%s)', new.scv,
                       new.articol, coalesce(trim_scale(new.cant)::text, '0'), trim_scale(vlivrat));
  end if;
  return new;
end $$;

create trigger doc_poz_cmdc_sub_livrat before update of cant on doc_poz
  for each row
  when (new.tip_doc = 'Cmd_C' and (new.cant is null or new.cant < old.cant))
  execute function o_cmdc_poz_sub_livrat();
