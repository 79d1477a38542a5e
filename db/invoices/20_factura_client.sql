-- Client invoices (FactCI): the price-policy engine, the lines added by bar
-- code, the discount, rebate and VAT functions of the invoice editor, the
-- currency conversion and the packages of an article in a warehouse.
--
-- Prices are numeric. A line's value and VAT follow the document rule of
-- documents/20_valori.sql (2 decimals, half to even, VAT per line); the
-- header's totals are the sums of the rounded line values, so the invoice's
-- VAT total is the sum of its lines' VAT exactly (no difference to place).
-- Every price these functions compute is rounded half to even: discounted
-- and converted prices to the article's rounding (rotunjire_lei /
-- rotunjire_mon, 2 decimals when not set; a list price is taken as listed), discount and rebate amounts to 2 decimals, prices
-- taken out of VAT to 4 decimals.
--
-- Refusals (class QR, db/ERRORS.md), all QR001:
--   "Completati cursul valutar al monedei la data documentului!"  (currency without a rate)
--   "Cod de bare necunoscut: <cod>" / "Codul de bare <cod> apartine mai multor articole: <a>, <b>"
--   "Procentul de discount trebuie sa fie intre 0 si 100!"
--   "TVA extras deja la data <dd.mm.yyyy>" / "Pret extras deja la data <dd.mm.yyyy>"
--   "TVA nu este extras din pret!"
--   "Nu exista articol de discount pentru cota de TVA <n>"
--   "Factura este deja in lei" / "Factura operata in stoc sau listata nu se poate transforma in lei"

-- ------------------------------------------------------------ price tables

create table if not exists politica_pret (
  politica_pret varchar(10) primary key constraint politica_pret_cod_completat check (btrim(politica_pret) <> ''),
  politica_pret_den varchar(200),
  discontinued boolean not null default false
);
insert into politica_pret (politica_pret, politica_pret_den) values
  ('general', 'Lista generala de preturi a articolelor'),
  ('client', 'Preturi negociate cu clientul'),
  ('clfurn', 'Preturi negociate cu clientul si furnizorul'),
  ('pretdisc', 'Discount pe grupe de articole, pozitii separate'),
  ('pretdiscpl', 'Discount pe grupe de articole, pe pretul pozitiei'),
  ('dealer_poz', 'Discount de dealer pe pozitie')
on conflict do nothing;

-- Negotiated prices of a partner (policies "client" and "clfurn"), one row
-- per partner, article and currency; pret_la_client in that currency,
-- pret_la_client_lei in lei.
create table if not exists partener_articol (
  partener varchar(100) not null references partener on update cascade on delete cascade,
  articol varchar(300) not null references articol on update cascade on delete cascade,
  moneda varchar(3) not null default 'Lei',
  cod_art_la_client text,
  cod_art_la_furnizor text,
  cod_bare text,
  pret_la_client numeric(20,6),
  pret_la_furnizor numeric(20,6),
  curs numeric(20,6),
  pret_la_client_lei numeric(20,6),
  pret_la_furnizor_lei numeric(20,6),
  emitent varchar(100),
  data_pret date,
  um_la_client varchar(5),
  um_la_furnizor varchar(5),
  coef_um_coresp_furn numeric(20,6),
  coef_um_coresp_client numeric(20,6),
  primary key (partener, articol, moneda)
);

-- Discounts of a partner group on an article price group (policies
-- "pretdisc" and "pretdiscpl"), valid from data_incep.
create table if not exists gr_partener_discount (
  gr_partener text not null,
  gr_articol_pret varchar(30) not null,
  data_incep date not null default date '2000-01-01',
  proc_discount numeric(12,6) not null,
  primary key (gr_partener, gr_articol_pret, data_incep),
  constraint gr_partener_discount_proc check (proc_discount >= 0 and proc_discount <= 100)
);

-- Dealer kinds and their percentages (policy "dealer_poz"), per article when
-- the article has its own.
create table if not exists tip_dealer (
  tip_dealer varchar(15) primary key,
  proc_dealer numeric(12,6),
  tip_politica_pret varchar(10),
  discontinued boolean not null default false
);
create table if not exists articol_tip_dealer (
  articol varchar(300) not null references articol on update cascade on delete cascade,
  tip_dealer varchar(15) not null references tip_dealer on update cascade on delete cascade,
  proc_dealer numeric(12,6),
  data_export timestamp,
  data_import timestamp,
  primary key (articol, tip_dealer)
);

-- Quantity breaks: a discount by packaging unit (the line's nr_um_ambalare).
create table if not exists discount_alte_ambalare (
  nr_um_ambalare integer primary key,
  proc_discount numeric(12,6),
  discontinued boolean not null default false
);

-- Posting rules per document kind and currency.
create table if not exists regula_contare (
  tip_doc varchar(7) not null,
  moneda varchar(3) not null,
  conts_doc varchar(7), conta_doc varchar(25),
  conts_doc_tva varchar(7), conta_doc_tva varchar(25),
  conts_gar varchar(7), conta_gar varchar(25),
  conts_gar_tva varchar(7), conta_gar_tva varchar(25),
  conts_gar_coresp varchar(7), conta_gar_coresp varchar(25),
  conts_avans varchar(7), conta_avans varchar(25),
  conts_avans_tva varchar(7), conta_avans_tva varchar(25),
  conts_acciza varchar(7), conta_acciza varchar(25),
  conts_acciza_coresp varchar(7), conta_acciza_coresp varchar(25),
  conts_direct_coresp varchar(7), conta_direct_coresp varchar(25),
  primary key (tip_doc, moneda)
);

-- The gross price a line had before its VAT or price was extracted, so that
-- the reversal gives back exactly the typed price.
alter table doc_poz add column if not exists pret_inainte_extragere numeric(20,6);

-- ------------------------------------------------------------ the engine

-- A document's rate at its date: 1 in lei; the header's own rate, else the
-- currency's rate of that date (a foreign currency's rate of 0 or 1 counts
-- as none); refused when there is none. A document the database writes
-- anew (a generation, a black copy) takes the rate of its own date with
-- pcurs null.
create or replace function o_curs_doc(pmoneda text, pcurs numeric, pdata date) returns numeric
language plpgsql stable as $$
declare
  v numeric;
begin
  if coalesce(nullif(btrim(pmoneda), ''), 'Lei') = 'Lei' then return 1; end if;
  v := case when pcurs in (0, 1) then null else pcurs end;
  if v is null then
    select curs_bnr into v from curs where moneda = pmoneda and data_curs = pdata;
  end if;
  if v is null or v = 0 then
    raise exception using errcode = 'QR001',
      message = 'Completati cursul valutar al monedei la data documentului!',
      detail = format('moneda %s data %s', pmoneda, pdata);
  end if;
  return v;
end $$;

-- The policy prices of a set of lines in one query: particole the lines'
-- articles and pnr_um_ambalare their packaging units (null or shorter: no
-- unit), in the order of the arrays; the partner, the rate and the lookups
-- of the price lists and discounts are read once for all the lines. nr is
-- the line's place in the arrays; a line whose article does not exist gives
-- no row. The columns and the rules: o_pret_politica below.
create or replace function o_pret_politica_linii(particole text[], pnr_um_ambalare integer[], ppartener text,
                                                 pdata date, pmoneda text, pcurs numeric)
returns table (nr integer, articol varchar, pret numeric, pret_lei numeric, pret_baza numeric, politica varchar,
               discount numeric)
language sql stable as $$
  with c as (
    select coalesce(nullif(pmoneda, ''), 'Lei') = 'Lei' as lei, coalesce(nullif(pcurs, 0), 1) as curs,
           coalesce(nullif(pmoneda, ''), 'Lei') as moneda
  ), p as (
    select pa.politica_pret, pa.tip_dealer, pa.gr_partener,
           pa.politica_pret in ('client', 'clfurn') as negociat,
           pa.politica_pret in ('pretdisc', 'pretdiscpl') as grupa,
           (select t.proc_dealer from tip_dealer t where t.tip_dealer = pa.tip_dealer) as proc_dealer
      from partener pa where pa.partener = ppartener
  ), l as (
    select u.nr::integer as nr, u.articol, u.nr_um_ambalare
      from unnest(particole, pnr_um_ambalare) with ordinality as u(articol, nr_um_ambalare, nr)
  ), neg as (
    -- the partner's negotiated price of each article: the document's currency first
    select distinct on (pa.articol) pa.articol, pa.pret_la_client, pa.pret_la_client_lei, pa.moneda
      from partener_articol pa cross join c
     where pa.partener = ppartener
       and ((c.lei and pa.moneda = 'Lei' and pa.pret_la_client_lei is not null)
            or (not c.lei and pa.moneda = pmoneda and pa.pret_la_client is not null)
            or (pa.pret_la_client_lei is not null))
     order by pa.articol, (pa.moneda = c.moneda) desc, pa.moneda
  ), grp as (
    -- the partner group's discount of each article price group at the date
    select distinct on (g.gr_articol_pret) g.gr_articol_pret, g.proc_discount
      from gr_partener_discount g join p on g.gr_partener = p.gr_partener and p.grupa
     where g.data_incep <= coalesce(pdata, current_date)
     order by g.gr_articol_pret, g.data_incep desc
  ), baza as (
    select l.nr, a.articol,
           case
             when p.negociat and neg.moneda is not null then
               case when c.lei then coalesce(neg.pret_la_client_lei,
                                             o_round_half_even(neg.pret_la_client * c.curs, coalesce(a.rotunjire_lei, 2)))
                    when neg.moneda = pmoneda and neg.pret_la_client is not null then neg.pret_la_client
                    else o_round_half_even(neg.pret_la_client_lei / c.curs, coalesce(a.rotunjire_mon, 2)) end
             when c.lei then a.pret_vanz_lei
             when a.moneda = pmoneda and a.pret_vanz_mon is not null then a.pret_vanz_mon
             else o_round_half_even(a.pret_vanz_lei / c.curs, coalesce(a.rotunjire_mon, 2))
           end as pret,
           case
             when p.negociat and neg.moneda is not null then 'client'
             when p.grupa then p.politica_pret
             when p.politica_pret = 'dealer_poz' or p.tip_dealer is not null then 'dealer_poz'
             else 'general'
           end::varchar as politica,
           case
             when p.grupa then grp.proc_discount
             when p.negociat and neg.moneda is not null then null
             when p.politica_pret = 'dealer_poz' or p.tip_dealer is not null then coalesce(atd.proc_dealer, p.proc_dealer)
           end as discount,
           amb.proc_discount as disc_ambalare,
           case when c.lei then coalesce(a.rotunjire_lei, 2) else coalesce(a.rotunjire_mon, 2) end as rot,
           c.curs
      from l
      join articol a on a.articol = l.articol
     cross join c
      left join p on true
      left join neg on neg.articol = a.articol
      left join grp on grp.gr_articol_pret = a.gr_articol_pret
      left join articol_tip_dealer atd on atd.articol = a.articol and atd.tip_dealer = p.tip_dealer
      left join discount_alte_ambalare amb on amb.nr_um_ambalare = l.nr_um_ambalare and not amb.discontinued
  ), fin as (
    select b.nr, b.articol, b.pret as pret_baza, b.politica, b.discount, b.curs,
           case when f.factor = 1 then b.pret else o_round_half_even(b.pret * f.factor, b.rot) end as pret
      from baza b
     cross join lateral (
       select (1 - case when b.politica = 'pretdiscpl' then coalesce(b.discount, 0) else 0 end / 100)
            * (1 - coalesce(b.disc_ambalare, 0) / 100) as factor) f
  )
  select fin.nr, fin.articol, fin.pret,
         case when fin.curs = 1 then fin.pret else o_round_half_even(fin.pret * fin.curs, 4) end,
         fin.pret_baza, fin.politica, fin.discount
    from fin
$$;

-- The policy price of one article for one partner, in the document's
-- currency (pmoneda, at the rate pcurs when the price is in lei): the line
-- alone of o_pret_politica_linii below, which prices a set of lines.
--   pret        the line's price (after the discounts that lower the price)
--   pret_lei    the same in lei
--   pret_baza   the list price before any discount, in the document's currency
--   politica    the policy that gave the price
--   discount    the percentage the policy gives (null: none)
-- Policies, the partner's politica_pret deciding:
--   "client", "clfurn"      the negotiated price of partener_articol in the
--                           document's currency, else in lei converted;
--                           the general list when the partner has none
--   "pretdisc"              general list; discount = the partner group's
--                           percentage for the article's price group (the
--                           separate discount lines apply it)
--   "pretdiscpl"            as "pretdisc", the percentage lowering the price
--   "dealer_poz" or a partner with tip_dealer: general list; discount = the
--                           article's dealer percentage, else the kind's
--                           (applied through the line's proc_discont_emitent)
--   anything else           the general list ("general")
-- The general list: the article's pret_vanz_mon when the document is in the
-- article's currency, else pret_vanz_lei (converted at the rate).
-- Quantity breaks: the discount of the line's packaging unit
-- (discount_alte_ambalare) lowers the price on top of any policy.
create or replace function o_pret_politica(particol text, ppartener text, pdata date, pmoneda text,
                                           pcurs numeric, pnr_um_ambalare integer)
returns table (pret numeric, pret_lei numeric, pret_baza numeric, politica varchar, discount numeric)
language sql stable as $$
  select x.pret, x.pret_lei, x.pret_baza, x.politica, x.discount
    from o_pret_politica_linii(array[particol], array[pnr_um_ambalare], ppartener, pdata, pmoneda, pcurs) x
$$;

-- The prices of a set of lines of a document by the partner's policy (as
-- o_pos_proceseaza_pret for each line, in one query): particole the lines'
-- articles, pnr_um_ambalare their packaging units; nr is the line's place in
-- the arrays (a line whose article does not exist gives no row), scv the
-- document's next free line number (the same for every line). The
-- document's rate is read and checked once, when some line has an article.
create or replace function o_pos_proceseaza_pret_linii(particole text[], ppartener text, peu_punct_lucru text,
                                                       pdata_doc date, pnr_doc text, ptip_doc text,
                                                       ppartener_punct_lucru text, pnr_um_ambalare integer[])
returns table (nr integer, scv integer, articol varchar, detaliu_articol varchar, um varchar, cant numeric,
               pret_vanz_lei numeric, proc_tva numeric, conts_venit varchar, conta_venit varchar,
               conts_chelt varchar, conta_chelt varchar, da_nu_avans boolean, discount numeric,
               politica varchar, gr_art_contare varchar)
language plpgsql stable as $$
declare
  vmoneda text;
  vcurs numeric;
  vdata date;
  vscv integer;
begin
  select d.moneda, d.curs, d.data_doc into vmoneda, vcurs, vdata
    from doc d where d.data_doc = pdata_doc and d.tip_doc = ptip_doc and d.nr_doc = pnr_doc;
  if coalesce(vmoneda, 'Lei') <> 'Lei'
     and not exists (select from unnest(particole) u(x) join articol a on a.articol = u.x) then
    return;
  end if;
  vcurs := o_curs_doc(vmoneda, vcurs, coalesce(vdata, pdata_doc));
  select coalesce(max(p.scv), 0) + 1 into vscv from doc_poz p
   where p.data_doc = pdata_doc and p.tip_doc = ptip_doc and p.nr_doc = pnr_doc;
  return query
  select pp.nr, vscv, a.articol, i.detaliu_articol, i.um,
         case when coalesce(vmoneda, 'Lei') = 'Lei' then pp.pret_baza
              else o_round_half_even(pp.pret_baza * vcurs, 4) end,
         coalesce(pp.pret, 0), i.proc_tva, i.conts_venit, i.conta_venit, i.conts, i.conta,
         i.da_nu_avans, pp.discount, pp.politica, a.gr_art_contare
    from o_pret_politica_linii(particole, pnr_um_ambalare, ppartener, pdata_doc, vmoneda, vcurs) pp
    join articol a on a.articol = pp.articol
   cross join lateral o_articol_linie_implicit(a.articol) i;
end $$;

-- The price of one line of a document by the partner's policy, with the
-- article's VAT rate, accounts and the next free line number: the line alone
-- of o_pos_proceseaza_pret_linii (the article by its name, else its code).
-- pret_vanz_lei is the price in the document's currency (0: the article has
-- no price); cant carries the list price before discounts in lei (kept by
-- the editors as pret_fara_adaos_lei_init).
create or replace function o_pos_proceseaza_pret(pcod_art text, particol text, ppartener text, peu_punct_lucru text,
                                                  pdata_doc date, pnr_doc text, ptip_doc text,
                                                  ppartener_punct_lucru text, pnr_um_ambalare integer)
returns table (scv integer, articol varchar, detaliu_articol varchar, um varchar, cant numeric,
               pret_vanz_lei numeric, proc_tva numeric, conts_venit varchar, conta_venit varchar,
               conts_chelt varchar, conta_chelt varchar, da_nu_avans boolean, discount numeric,
               politica varchar, gr_art_contare varchar)
language sql stable as $$
  select x.scv, x.articol, x.detaliu_articol, x.um, x.cant, x.pret_vanz_lei, x.proc_tva, x.conts_venit,
         x.conta_venit, x.conts_chelt, x.conta_chelt, x.da_nu_avans, x.discount, x.politica, x.gr_art_contare
    from o_pos_proceseaza_pret_linii(
           array[coalesce(nullif(particol, ''),
                          (select a.articol from articol a where a.cod_art = pcod_art order by a.articol limit 1))],
           ppartener, peu_punct_lucru, pdata_doc, pnr_doc, ptip_doc, ppartener_punct_lucru,
           array[pnr_um_ambalare]) x
$$;

-- The policy price of an article for a partner in lei, without VAT, for the
-- price checks (the same engine); an article without a price gives its text
-- in perr instead of raising.
create or replace function o_afla_pret_articol(particol text, ppartener text, pdata date default null,
  out ppolitica_pret varchar, out ppret_vanz_fara_tva_lei numeric, out perr text)
language sql stable as $$
  select pp.politica, pp.pret_lei,
         case when pp.pret is null or pp.pret = 0 then 'Articolul nu are pret de vanzare' end
    from (select 1) x left join o_pret_politica(particol, ppartener, coalesce(pdata, current_date), 'Lei', 1, null) pp on true
$$;

-- ------------------------------------------------------------ helpers of the invoice functions

-- The invoice's header, locked for the change; refused when missing.
create or replace function o_fact_doc(pdata_doc date, ptip_doc text, pnr_doc text) returns doc
language sql as $$
  select o_doc_antet(pdata_doc, ptip_doc, pnr_doc, true)
$$;

-- The discount article of a VAT rate; refused when there is none.
create or replace function o_articol_discount(pproc_tva numeric) returns articol
language plpgsql stable as $$
declare
  a articol;
begin
  select * into a from articol
   where da_nu_discount and proc_tva = pproc_tva and not discontinued and not da_nu_discount_off_invoice
   order by articol limit 1;
  if not found then
    raise exception using errcode = 'QR001',
      message = format('Nu exista articol de discount pentru cota de TVA %s', trim_scale(pproc_tva));
  end if;
  return a;
end $$;

-- A discount changes no cancelled document (an order, an invoice).
create or replace function o_doc_discount_neanulat(d doc) returns void
language plpgsql stable as $$
begin
  if d.data_anulare is not null then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s %s din %s este anulat, discountul nu se aplica', d.tip_doc, d.nr_doc,
                       to_char(d.data_doc, 'DD.MM.YYYY'));
  end if;
end $$;

-- The start of a generator of reduction lines: the invoice (refused when it
-- is not one), its lines of the generator's marker removed (they are
-- replaced, never added).
create or replace function o_fact_gen_inceput(pdata_doc date, ptip_doc text, pnr_doc text, pmarcaj text) returns doc
language plpgsql as $$
declare
  d doc;
begin
  d := o_fact_doc(pdata_doc, ptip_doc, pnr_doc);
  delete from doc_poz where data_doc = pdata_doc and tip_doc = ptip_doc and nr_doc = pnr_doc
                        and politica_pret_init = pmarcaj;
  return d;
end $$;

-- One generated reduction line of an amount (already rounded, not zero): a
-- unit of the article out (a unit in for a negative amount) at the amount's
-- size, with the VAT rate, the article's revenue accounts, the marker and
-- the text; the goods lines ptinte it discounts are recorded with it
-- (doc_poz_discount, db/invoices/65_discount_atribuire.sql). Returns its scv.
create or replace function o_fact_gen_linie(pdata_doc date, ptip_doc text, pnr_doc text, pa articol, pproc_tva numeric,
                                            pval numeric, pmarcaj text, pdetaliu text default null,
                                            ptinte integer[] default null) returns integer
language plpgsql as $$
declare
  vscv integer;
begin
  insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva, conts_venit, conta_venit,
                       politica_pret_init, detaliu_articol)
  select pdata_doc, ptip_doc, pnr_doc, pa.articol, i.um, case when pval > 0 then -1 else 1 end, abs(pval), pproc_tva,
         i.conts_venit, i.conta_venit, pmarcaj, pdetaliu
    from (select) z left join lateral o_articol_linie_implicit(pa.articol) i on true
  returning scv into vscv;
  if ptinte is not null then
    perform o_doc_discount_inregistreaza(pdata_doc, ptip_doc, pnr_doc, vscv, ptinte);
  end if;
  return vscv;
end $$;

create or replace function o_verif_proc_discount(pdiscount numeric) returns void
language plpgsql immutable as $$
begin
  if pdiscount is null or pdiscount <= 0 or pdiscount > 100 then
    raise exception using errcode = 'QR001', message = 'Procentul de discount trebuie sa fie intre 0 si 100!',
      detail = format('procent %s', pdiscount);
  end if;
end $$;

-- ------------------------------------------------------------ lines by bar code

-- Adds the article of a bar code (articol.cod_bare, then cod_ean, then the
-- corresponding unit's code) to the document: one more of it on the line of
-- the same article added the same way, else a new line priced by the
-- partner's policy with the article's VAT and accounts.
create or replace function o_doc_poz_ins_din_cod_bare(pcod_bare text, pdata_doc date, ptip_doc text, pnr_doc text)
returns boolean
language plpgsql as $$
declare
  d doc;
  v_cod text := trim(pcod_bare);
  v_art text;
  a articol;
  pp record;
  l record;
  v_curs numeric;
begin
  d := o_fact_doc(pdata_doc, ptip_doc, pnr_doc);
  v_art := o_articol_din_cod_bare(v_cod);
  if v_art is null then
    raise exception using errcode = 'QR001', message = 'Cod de bare necunoscut: ' || coalesce(v_cod, '');
  end if;
  select * into a from articol where articol = v_art;
  update doc_poz set cant = cant + 1
   where data_doc = pdata_doc and tip_doc = ptip_doc and nr_doc = pnr_doc and articol = a.articol
     and politica_pret_init is distinct from 'gen_disc' and nr_doc_initial is null
     and scv = (select max(scv) from doc_poz where data_doc = pdata_doc and tip_doc = ptip_doc
                  and nr_doc = pnr_doc and articol = a.articol);
  if found then return true; end if;
  v_curs := o_curs_doc(d.moneda, d.curs, d.data_doc);
  select * into pp from o_pret_politica(a.articol, d.partener, d.data_doc, d.moneda, v_curs, null);
  -- the rest of the line as the article gives it to a line
  select * into l from o_articol_linie_implicit(a.articol);
  insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, pret_vanz_lei_initial,
                       pret_fara_adaos_lei_init, politica_pret_init, proc_discount_init, proc_discont_emitent,
                       proc_tva, tip_tratare_tva, proc_tva_inclus, conts_venit, conta_venit, conts, conta,
                       gr_chelt_ven_postc, da_nu_avans, detaliu_articol)
  values (pdata_doc, ptip_doc, pnr_doc, a.articol, l.um, 1, coalesce(pp.pret, 0), pp.pret,
          pp.pret_baza, pp.politica, pp.discount, case when pp.politica = 'dealer_poz' then pp.discount end,
          l.proc_tva, l.tip_tratare_tva, l.proc_tva_inclus, l.conts_venit, l.conta_venit, l.conts,
          l.conta, l.gr_chelt_ven_postc, l.da_nu_avans, l.detaliu_articol);
  return true;
end $$;

-- ------------------------------------------------------------ discounts and rebates

-- Generated lines carry their kind in politica_pret_init, so that running a
-- generation again replaces its lines instead of adding a second set:
--   gen_disc   discount lines per VAT rate (o_gen_discount_poz_separate)
--   gen_proc   discount lines per line percentage (o_generare_pozitii_discount)
--   gen_grdisc discount lines per article group (o_pol_pret_pretdisc_ins_discount)
--   gen_rabat  rebate lines RABAT (o_generare_pozitii_rabat)

-- One discount line per VAT rate: pdiscount % of the value of that rate's
-- goods lines, rounded to 2 decimals, as quantity -1 of the rate's discount
-- article (quantity 1 at a negative price on a storno invoice).
create or replace function o_gen_discount_poz_separate(pdatadoc date, ptipdoc text, pnrdoc text,
                                                       pdiscount numeric, puser text)
returns boolean
language plpgsql as $$
declare
  r record;
  v numeric;
begin
  perform o_verif_proc_discount(pdiscount);
  perform o_doc_discount_neanulat(o_fact_doc(pdatadoc, ptipdoc, pnrdoc));
  perform o_fact_gen_inceput(pdatadoc, ptipdoc, pnrdoc, 'gen_disc');
  for r in select p.proc_tva, sum(o_doc_poz_val(p.cant, p.pret)) as val,
                  array_agg(p.scv) filter (where p.cant > 0 and coalesce(p.pret, 0) >= 0) as tinte
             from doc_poz p
            where p.data_doc = pdatadoc and p.tip_doc = ptipdoc and p.nr_doc = pnrdoc
              and coalesce(p.politica_pret_init, '') not like 'gen\_%'
            group by p.proc_tva order by p.proc_tva loop
    v := o_round_half_even(r.val * pdiscount / 100, 2);
    continue when v = 0;
    perform o_fact_gen_linie(pdatadoc, ptipdoc, pnrdoc, o_articol_discount(r.proc_tva), r.proc_tva, v, 'gen_disc',
                             format('Discount %s%%', trim_scale(pdiscount)), r.tinte);
  end loop;
  update doc set proc_discount_aplicat = pdiscount, ultima_modif_emitent = coalesce(puser, ultima_modif_emitent)
   where data_doc = pdatadoc and tip_doc = ptipdoc and nr_doc = pnrdoc;
  return true;
end $$;

-- Rebate lines (article RABAT) from the lines' own percentages
-- (proc_discont_emitent), one per VAT rate.
create or replace function o_generare_pozitii_rabat(data_doc date, tip_doc text, nr_doc text) returns boolean
language plpgsql as $$
#variable_conflict use_variable
declare
  r record;
  a articol;
  v numeric;
begin
  perform o_fact_gen_inceput(data_doc, tip_doc, nr_doc, 'gen_rabat');
  for r in select p.proc_tva, sum(o_doc_poz_val(p.cant, p.pret) * p.proc_discont_emitent / 100) as val,
                  array_agg(p.scv) filter (where p.cant > 0 and coalesce(p.pret, 0) >= 0) as tinte
             from doc_poz p
            where p.data_doc = data_doc and p.tip_doc = tip_doc and p.nr_doc = nr_doc
              and coalesce(p.proc_discont_emitent, 0) <> 0 and coalesce(p.politica_pret_init, '') not like 'gen\_%'
            group by p.proc_tva order by p.proc_tva loop
    v := o_round_half_even(r.val, 2);
    continue when v = 0;
    select * into a from articol where articol = 'RABAT';
    if not found then
      raise exception using errcode = 'QR001', message = 'Articolul RABAT nu exista in nomenclator';
    end if;
    perform o_fact_gen_linie(data_doc, tip_doc, nr_doc, a, r.proc_tva, v, 'gen_rabat', null, r.tinte);
  end loop;
  return true;
end $$;

-- The lines' own percentages reduce a document once: either as discount
-- lines (o_generare_pozitii_discount, marker gen_proc) or in the prices
-- (o_calc_pret_pozitii_discount, proc_discount_aplicat 0.0011), never both.
-- Called with the document locked; refuses the way not taken first.
create or replace function o_disc_pozitii_o_singura_data(d doc, pin_preturi boolean) returns void
language plpgsql as $$
begin
  if pin_preturi and exists (select from doc_poz p
                              where p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc
                                and p.politica_pret_init = 'gen_proc') then
    raise exception using errcode = 'QR001',
      message = 'Discountul din %disc de pe pozitii este aplicat deja prin pozitii separate de discount! '
                'Folositi functia de revenire la pret (conform politicii de pret)!',
      detail = format('tip_doc %s nr_doc %s', d.tip_doc, d.nr_doc);
  end if;
  if not pin_preturi and d.proc_discount_aplicat = 0.0011 then
    raise exception using errcode = 'QR001',
      message = 'Discountul din %disc de pe pozitii este aplicat deja pe preturi! '
                'Folositi functia de revenire la pret (conform politicii de pret)!',
      detail = format('tip_doc %s nr_doc %s', d.tip_doc, d.nr_doc);
  end if;
end $$;

-- Discount lines from the lines' own percentages, one per percentage and
-- VAT rate, as lines of the rate's discount article.
create or replace function o_generare_pozitii_discount(data_doc date, tip_doc text, nr_doc text) returns boolean
language plpgsql as $$
#variable_conflict use_variable
declare
  r record;
  v numeric;
begin
  perform o_doc_discount_neanulat(o_fact_doc(data_doc, tip_doc, nr_doc));
  perform o_disc_pozitii_o_singura_data(o_fact_doc(data_doc, tip_doc, nr_doc), false);
  perform o_fact_gen_inceput(data_doc, tip_doc, nr_doc, 'gen_proc');
  for r in select p.proc_discont_emitent as proc, p.proc_tva, sum(o_doc_poz_val(p.cant, p.pret)) as val,
                  array_agg(p.scv) filter (where p.cant > 0 and coalesce(p.pret, 0) >= 0) as tinte
             from doc_poz p
            where p.data_doc = data_doc and p.tip_doc = tip_doc and p.nr_doc = nr_doc
              and coalesce(p.proc_discont_emitent, 0) <> 0 and coalesce(p.politica_pret_init, '') not like 'gen\_%'
            group by p.proc_discont_emitent, p.proc_tva order by 1, 2 loop
    perform o_verif_proc_discount(r.proc);
    v := o_round_half_even(r.val * r.proc / 100, 2);
    continue when v = 0;
    perform o_fact_gen_linie(data_doc, tip_doc, nr_doc, o_articol_discount(r.proc_tva), r.proc_tva, v, 'gen_proc',
                             format('Discount %s%%', trim_scale(r.proc)), r.tinte);
  end loop;
  return true;
end $$;

-- Discount lines by article price group for the partners of the policies
-- "pretdisc" and "pretdiscpl": the group's percentage (gr_partener_discount)
-- of the group's value, per group and VAT rate.
create or replace function o_pol_pret_pretdisc_ins_discount(data_doc date, tip_doc text, nr_doc text) returns boolean
language plpgsql as $$
#variable_conflict use_variable
declare
  d doc;
  r record;
  v numeric;
begin
  d := o_fact_gen_inceput(data_doc, tip_doc, nr_doc, 'gen_grdisc');
  for r in select x.gr_articol_pret, p.proc_tva, sum(o_doc_poz_val(p.cant, p.pret)) as val,
                  array_agg(p.scv) filter (where p.cant > 0 and coalesce(p.pret, 0) >= 0) as tinte,
                  (select g.proc_discount from gr_partener_discount g
                    where g.gr_partener = pa.gr_partener and g.gr_articol_pret = x.gr_articol_pret
                      and g.data_incep <= d.data_doc order by g.data_incep desc limit 1) as proc
             from doc_poz p
             join articol x on x.articol = p.articol
             join partener pa on pa.partener = d.partener
            where p.data_doc = data_doc and p.tip_doc = tip_doc and p.nr_doc = nr_doc
              and pa.politica_pret in ('pretdisc', 'pretdiscpl') and coalesce(p.politica_pret_init, '') not like 'gen\_%'
            group by x.gr_articol_pret, p.proc_tva, pa.gr_partener order by 1, 2 loop
    continue when coalesce(r.proc, 0) = 0;
    v := o_round_half_even(r.val * r.proc / 100, 2);
    continue when v = 0;
    perform o_fact_gen_linie(data_doc, tip_doc, nr_doc, o_articol_discount(r.proc_tva), r.proc_tva, v, 'gen_grdisc',
                             left(format('Discount %s%% %s', trim_scale(r.proc), r.gr_articol_pret), 100), r.tinte);
  end loop;
  return true;
end $$;

-- Every line's price lowered by its own percentage, always from the price
-- before any discount (pret_vanz_lei_initial, kept at the first run), so a
-- second run changes nothing; marks the invoice with 0.0011.
create or replace function o_calc_pret_pozitii_discount(data_doc date, tip_doc text, nr_doc text) returns boolean
language plpgsql as $$
#variable_conflict use_variable
begin
  perform o_doc_discount_neanulat(o_fact_doc(data_doc, tip_doc, nr_doc));
  perform o_disc_pozitii_o_singura_data(o_fact_doc(data_doc, tip_doc, nr_doc), true);
  update doc_poz p
     set pret_vanz_lei_initial = coalesce(p.pret_vanz_lei_initial, p.pret),
         pret = o_round_half_even(coalesce(p.pret_vanz_lei_initial, p.pret) * (1 - p.proc_discont_emitent / 100), 2)
   where p.data_doc = data_doc and p.tip_doc = tip_doc and p.nr_doc = nr_doc
     and coalesce(p.proc_discont_emitent, 0) <> 0 and coalesce(p.politica_pret_init, '') not like 'gen\_%';
  update doc x set proc_discount_aplicat = 0.0011
   where x.data_doc = data_doc and x.tip_doc = tip_doc and x.nr_doc = nr_doc;
  return true;
end $$;

-- Every line back to the price of its policy (pret_vanz_lei_initial), the
-- generated discount and rebate lines removed, the applied discount and the
-- extraction cleared.
create or replace function o_revenire_pret_initial(data_doc date, tip_doc text, nr_doc text) returns boolean
language plpgsql as $$
#variable_conflict use_variable
begin
  perform o_fact_doc(data_doc, tip_doc, nr_doc);
  delete from doc_poz p where p.data_doc = data_doc and p.tip_doc = tip_doc and p.nr_doc = nr_doc
                          and p.politica_pret_init like 'gen\_%';
  update doc_poz p set pret = p.pret_vanz_lei_initial, pret_inainte_extragere = null
   where p.data_doc = data_doc and p.tip_doc = tip_doc and p.nr_doc = nr_doc
     and p.pret_vanz_lei_initial is not null;
  update doc x set proc_discount_aplicat = 0, data_extragere_tva = null
   where x.data_doc = data_doc and x.tip_doc = tip_doc and x.nr_doc = nr_doc;
  return true;
end $$;

-- ------------------------------------------------------------ VAT and price extraction

-- The VAT taken out of the typed prices, once per invoice (refused when
-- already taken out, with the kind of extraction in the text): on the price
-- typed with VAT, pret := pret / (1 + proc_tva/100); on the line's value
-- typed with VAT (`pe_valoare`), pret := value / cant / (1 + proc_tva/100)
-- for lines with a quantity. 4 decimals half to even; the typed price is
-- kept for the reversal.
create or replace function o_extragere_din_pret(data_doc date, tip_doc text, nr_doc text, pe_valoare boolean)
returns boolean
language plpgsql as $$
#variable_conflict use_variable
declare
  d doc;
begin
  d := o_fact_doc(data_doc, tip_doc, nr_doc);
  if d.data_extragere_tva is not null then
    raise exception using errcode = 'QR001',
      message = case when pe_valoare then 'Pret' else 'TVA' end || ' extras deja la data '
                || to_char(d.data_extragere_tva, 'DD.MM.YYYY');
  end if;
  update doc_poz p
     set pret_inainte_extragere = p.pret,
         pret = o_round_half_even(p.pret / case when pe_valoare then p.cant else 1 end
                                  / (1 + coalesce(p.proc_tva, 0) / 100), 4)
   where p.data_doc = data_doc and p.tip_doc = tip_doc and p.nr_doc = nr_doc
     and p.pret is not null and (not pe_valoare or coalesce(p.cant, 0) <> 0);
  update doc x set data_extragere_tva = localtimestamp(0)
   where x.data_doc = data_doc and x.tip_doc = tip_doc and x.nr_doc = nr_doc;
  return true;
end $$;

create or replace function o_extragere_tva(data_doc date, tip_doc text, nr_doc text) returns boolean
language sql as $$ select o_extragere_din_pret(data_doc, tip_doc, nr_doc, false) $$;

create or replace function o_extragere_pret(data_doc date, tip_doc text, nr_doc text) returns boolean
language sql as $$ select o_extragere_din_pret(data_doc, tip_doc, nr_doc, true) $$;

-- The VAT put back: the typed price of each line that kept it, else
-- pret * (1 + proc_tva/100) for lines added since (4 decimals).
create or replace function o_extragere_tva_anulare(data_doc date, tip_doc text, nr_doc text) returns boolean
language plpgsql as $$
#variable_conflict use_variable
declare
  d doc;
begin
  d := o_fact_doc(data_doc, tip_doc, nr_doc);
  if d.data_extragere_tva is null then
    raise exception using errcode = 'QR001', message = 'TVA nu este extras din pret!';
  end if;
  update doc_poz p
     set pret = coalesce(p.pret_inainte_extragere,
                         o_round_half_even(p.pret * (1 + coalesce(p.proc_tva, 0) / 100), 4)),
         pret_inainte_extragere = null
   where p.data_doc = data_doc and p.tip_doc = tip_doc and p.nr_doc = nr_doc and p.pret is not null;
  update doc x set data_extragere_tva = null
   where x.data_doc = data_doc and x.tip_doc = tip_doc and x.nr_doc = nr_doc;
  return true;
end $$;

-- ------------------------------------------------------------ currency into lei

-- A currency invoice converted into lei at its rate: prices × rate (4
-- decimals half to even), currency "Lei", rate 1; the list prices follow.
create or replace function o_doc_valuta_in_lei(pdatadoc date, ptipdoc text, pnrdoc text) returns boolean
language plpgsql as $$
declare
  d doc;
  v_curs numeric;
begin
  d := o_fact_doc(pdatadoc, ptipdoc, pnrdoc);
  if coalesce(d.moneda, 'Lei') = 'Lei' then
    raise exception using errcode = 'QR001', message = 'Factura este deja in lei';
  end if;
  if d.data_stoc is not null or (d.da_nu_emis_calculator and d.data_listare is not null) then
    raise exception using errcode = 'QR001',
      message = 'Factura operata in stoc sau listata nu se poate transforma in lei';
  end if;
  v_curs := o_curs_doc(d.moneda, d.curs, d.data_doc);
  update doc_poz p
     set pret_mon = p.pret,
         pret = o_round_half_even(p.pret * v_curs, 4),
         pret_vanz_lei_initial = o_round_half_even(p.pret_vanz_lei_initial * v_curs, 4),
         pret_inainte_extragere = o_round_half_even(p.pret_inainte_extragere * v_curs, 4)
   where p.data_doc = pdatadoc and p.tip_doc = ptipdoc and p.nr_doc = pnrdoc;
  update doc set moneda = 'Lei', curs = 1, moneda_ref = d.moneda, curs_ref = v_curs
   where data_doc = pdatadoc and tip_doc = ptipdoc and nr_doc = pnrdoc;
  return true;
end $$;

-- ------------------------------------------------------------ packages

-- Packages, warehouse location and production week of an article in a
-- warehouse: from its newest entry line there that has any of them (week
-- "ww/yyyy" of that entry's date). All three null: not found.
create or replace function o_proceseaza_locatie_pachete_week(particol text, pmagazie text,
  out plocatie_magazie text, out pnr_pachete integer, out pweek text)
language sql stable as $$
  select p.locatie_magazie, p.nr_pachete, to_char(p.data_doc, 'IW/IYYY')
    from doc_poz p join doc d on d.data_doc = p.data_doc and d.tip_doc = p.tip_doc and d.nr_doc = p.nr_doc
   where p.articol = particol and coalesce(p.magazie, d.magazie_dest) = pmagazie
     and (p.nr_pachete is not null or p.locatie_magazie is not null)
   order by p.data_doc desc, p.scv desc
   limit 1
$$;

-- ------------------------------------------------------------ the editor's reads

-- The processing work point of an own work point (the countries with their
-- EU flag, read for the journal column of EU deliveries, are master data).
alter table eu_punct_lucru add column if not exists eu_punct_lucru_procesare varchar(50)
  references eu_punct_lucru on update cascade;

-- What the client of a client invoice owes on it, in its currency, signed
-- (a red invoice's is negative): its value, less its VAT under reverse charge
-- (kind "Taxare Inversa": the client accounts for that VAT himself, so it is
-- never collected, settled or reduced). The one rule every rest of a client
-- invoice reads: collections and settlements (o_incas_rest), the editor's
-- rest (o_fact_rest_de_incasat), the storno links and their windows.
create or replace function o_fact_valoare_datorata(ptip_doc_fel text, pval_mon numeric, pval_mon_tva numeric)
returns numeric
language sql immutable parallel safe as $$
  select case when ptip_doc_fel = 'Taxare Inversa' then pval_mon - pval_mon_tva else pval_mon end
$$;

-- What is still to collect of an invoice, in its currency, 2 decimals half
-- to even: what its client owes (o_fact_valoare_datorata) less the collected
-- and the reduced amounts.
create or replace function o_fact_rest_de_incasat(ptip_doc_fel text, pval_mon numeric, pval_mon_marfa numeric,
                                                  pincasari numeric, pdiminuari numeric) returns numeric
language sql immutable as $$
  select o_round_half_even(o_fact_valoare_datorata(ptip_doc_fel, coalesce(pval_mon, 0),
                                                   coalesce(pval_mon, 0) - coalesce(pval_mon_marfa, 0))
                           - coalesce(pincasari, 0) - coalesce(pdiminuari, 0), 2)
$$;
