-- Goods receipts (kind "NIR"): the cost shares of their lines, the lines
-- generated from the associated source documents, the documents generated
-- from an operated receipt (consumption voucher, transfer notes), black and
-- red copies, the unit transformation and the delivery-price update.
-- Every generation is one function and therefore one transaction: it writes
-- all or nothing. Refusals follow db/ERRORS.md.
--
-- Lock order, as every generation: the source's header (FOR UPDATE; several
-- sources in key order: data_doc, tip_doc, nr_doc) before the target's, and
-- what is left of a source read only under its lock; headers before lines,
-- then the lots in the stock writers' order (20_stoc_scad.sql). A source is
-- associated with a receipt under its lock, so a second receipt waits and
-- then finds it associated; a consumption voucher or a transfer note of a
-- receipt locks the receipt before it reads the lots' balance.

-- Share of the goods value of a source line in a receipt line.
create table nir_poz_doc_sursa_poz (
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  scv integer not null,
  data_doc_sursa date not null,
  tip_doc_sursa varchar(7) not null,
  nr_doc_sursa varchar(15) not null,
  scv_sursa integer not null,
  valoare numeric(18,2) not null default 0,
  val_mon numeric(18,2) not null default 0,
  constraint nir_poz_doc_sursa_poz_pk primary key (data_doc, tip_doc, nr_doc, scv,
                                                   data_doc_sursa, tip_doc_sursa, nr_doc_sursa, scv_sursa),
  constraint nir_poz_doc_sursa_poz_poz_fk foreign key (data_doc, tip_doc, nr_doc, scv)
    references doc_poz on update cascade on delete cascade
);
create index nir_poz_doc_sursa_poz_sursa on nir_poz_doc_sursa_poz (data_doc_sursa, tip_doc_sursa, nr_doc_sursa, scv_sursa);

-- Share of a service or other cost carried by a source document.
create table nir_poz_alte_chelt (
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  scv integer not null,
  data_doc_sursa date not null,
  tip_doc_sursa varchar(7) not null,
  nr_doc_sursa varchar(15) not null,
  valoare numeric(18,2) not null default 0,
  val_mon numeric(18,2) not null default 0,
  constraint nir_poz_alte_chelt_pk primary key (data_doc, tip_doc, nr_doc, scv,
                                                data_doc_sursa, tip_doc_sursa, nr_doc_sursa),
  constraint nir_poz_alte_chelt_poz_fk foreign key (data_doc, tip_doc, nr_doc, scv)
    references doc_poz on update cascade on delete cascade
);
-- the receipts a source's costs went to (o_doc_detinatori)
create index nir_poz_alte_chelt_sursa on nir_poz_alte_chelt (data_doc_sursa, tip_doc_sursa, nr_doc_sursa);

-- A customs tax or commission included in a receipt line.
create table nir_poz_imp_taxa (
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  scv integer not null,
  imp_taxa varchar(50) not null,
  valoare numeric(18,2) not null default 0,
  constraint nir_poz_imp_taxa_pk primary key (data_doc, tip_doc, nr_doc, scv, imp_taxa),
  constraint nir_poz_imp_taxa_poz_fk foreign key (data_doc, tip_doc, nr_doc, scv)
    references doc_poz on update cascade on delete cascade
);

-- The customs costs of a receipt (printed with it), one row per tax.
create table dvi_chelt (
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  imp_taxa varchar(50) not null,
  val_baza_impozitare_dvi numeric(18,2),
  da_nu_repartiz_transp_greutate boolean not null default false,
  valoare numeric(18,2) not null default 0,
  constraint dvi_chelt_pk primary key (data_doc, tip_doc, nr_doc, imp_taxa),
  constraint dvi_chelt_doc_fk foreign key (data_doc, tip_doc, nr_doc)
    references doc on update cascade on delete cascade
);

-- Spreading an amount over weights to the ban. Each share is the amount times
-- its weight over the sum of the weights, cut down to the ban; the bani left
-- over (fewer than the number of weights) go one each to the shares with the
-- largest cut-off fractions, the earlier position first on a tie. The shares
-- therefore add up to the amount exactly, and no share is more than one ban
-- away from its exact value. A negative amount is spread as its opposite and
-- negated. Weights must be >= 0; when they are all 0 the amount is spread in
-- equal parts (the same rule).
create function o_nir_repartizare(psuma numeric, pponderi numeric[]) returns numeric[]
language plpgsql immutable as $$
declare
  n integer := coalesce(cardinality(pponderi), 0);
  vsemn numeric := case when psuma < 0 then -1 else 1 end;
  vsuma numeric := abs(round(psuma, 2));
  vtotal numeric;
begin
  if n = 0 then
    return '{}';
  end if;
  if exists (select from unnest(pponderi) x where x is null or x < 0) then
    raise exception using errcode = 'QR001', message = 'Repartizare imposibila: ponderi negative sau necompletate';
  end if;
  select sum(x) into vtotal from unnest(pponderi) x;
  return array(
    with exact as (
      select t.i, case when vtotal = 0 then vsuma / n else vsuma * t.p / vtotal end as v
        from unnest(pponderi) with ordinality t(p, i)
    ), cut as (
      select x.i, trunc(x.v, 2) as cota, x.v - trunc(x.v, 2) as fractie from exact x
    ), rang as (
      select c.i, c.cota, row_number() over (order by c.fractie desc, c.i) as r,
             ((vsuma - sum(c.cota) over ()) * 100)::integer as rest
        from cut c
    )
    select vsemn * (r.cota + case when r.r <= r.rest then 0.01 else 0 end) from rang r order by r.i);
end $$;

-- The rate of a document in lei: its own rate, else the bank rate of its
-- currency on its date; lei documents 1. Refused when a currency document has
-- neither.
create function o_nir_curs_doc(pdoc doc) returns numeric
language plpgsql stable as $$
declare
  vcurs numeric;
begin
  if coalesce(upper(pdoc.moneda), 'LEI') in ('LEI', 'RON', '') then
    return 1;
  end if;
  vcurs := nullif(pdoc.curs, 0);
  if vcurs is null then
    select c.curs_bnr into vcurs from curs c where c.moneda = pdoc.moneda and c.data_curs = pdoc.data_doc;
  end if;
  if vcurs is null then
    raise exception using errcode = 'QR001',
      message = format('Completati cursul monedei %s la data %s (%s %s)!', pdoc.moneda,
                       to_char(pdoc.data_doc, 'DD.MM.YYYY'), pdoc.tip_doc, pdoc.nr_doc);
  end if;
  return vcurs;
end $$;

-- A source document is associated with one receipt only: a supplier invoice,
-- delivery note (a supplier's or a client's), transfer note or customs
-- declaration already received by a valid receipt, whichever road made it
-- (associated with it, or the receipt generated from it: o_doc_detinatori),
-- is refused; the check reads under the source's lock. Association is
-- possible only while the receipt has no lines.
create function o_nir_asociere_verif() returns trigger
language plpgsql as $$
declare
  r record;
begin
  if new.tip_doc <> 'NIR' or new.tip_doc_sursa not in ('FactFI', 'FactFE', 'AVZ_F', 'AVZ_C', 'BT', 'DVI') then
    return new;
  end if;
  perform 1 from doc d where (d.data_doc, d.tip_doc, d.nr_doc) = (new.data_doc_sursa, new.tip_doc_sursa, new.nr_doc_sursa)
     for update;
  select h.data_doc, h.nr_doc into r
    from o_doc_detinatori(new.data_doc_sursa, new.tip_doc_sursa, new.nr_doc_sursa) h
   where h.tip_doc = 'NIR' and h.rol in ('generare', 'asociere') and (h.data_doc, h.nr_doc) <> (new.data_doc, new.nr_doc)
   order by h.rol = 'generare' desc, h.data_doc, h.nr_doc
   limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s %s a fost deja asociat NIR-ului %s din %s!', new.tip_doc_sursa,
                       new.nr_doc_sursa, r.nr_doc, to_char(r.data_doc, 'DD.MM.YYYY'));
  end if;
  if exists (select from doc_poz p where (p.data_doc, p.tip_doc, p.nr_doc) = (new.data_doc, new.tip_doc, new.nr_doc)) then
    raise exception using errcode = 'QR001', message = 'Aveti deja pozitii pe NIR !';
  end if;
  return new;
end $$;

create trigger doc_creare_nir_asociere before insert on doc_creare
  for each row when (new.tip_doc = 'NIR' and new.tip_doc_sursa in ('FactFI', 'FactFE', 'AVZ_F', 'AVZ_C', 'BT', 'DVI'))
  execute function o_nir_asociere_verif();

-- The receipt header for a generation: locked, not operated, not in a closed period.
create function o_nir_antet_generare(pdata_doc date, ptip_doc text, pnr_doc text) returns doc
language plpgsql as $$
declare
  d doc;
begin
  d := o_doc_antet(pdata_doc, ptip_doc, pnr_doc, true);
  if o_stoc_perioada_blocata(d.data_doc, d.tip_doc) then
    raise exception using errcode = 'QR001', message = 'Data document anterioara perioadei contabile!';
  end if;
  return d;
end $$;

-- The lines of the sources associated with a receipt (doc_creare), in the
-- sources' order, each with its value in lei at its source's rate and in the
-- source's currency (each rounded to 2 decimals). A source that takes out of
-- our own stock (a transfer note, a client delivery note: a kind that leaves
-- stock) brings in what its stock lines took out: the value of their takes,
-- each at its lot's value (o_doc_poz_val_luata), not their sale price.
create function o_nir_surse_poz(pdata_doc date, ptip_doc text, pnr_doc text)
returns table (data_doc date, tip_doc text, nr_doc text, scv integer, articol text, um text, cant numeric,
               proc_tva numeric, valoare numeric, val_mon numeric)
language sql stable as $$
  select x.data_doc, x.tip_doc::text, x.nr_doc::text, p.scv, p.articol::text, p.um::text, p.cant, p.proc_tva,
         case when v.luata then round(o_doc_poz_val_luata(p.data_doc, p.tip_doc, p.nr_doc, p.scv), 2)
              else round(coalesce(p.cant, 0) * coalesce(p.pret, 0) * o_nir_curs_doc(x), 2) end,
         case when v.luata then round(o_doc_poz_val_luata(p.data_doc, p.tip_doc, p.nr_doc, p.scv)
                                      / o_nir_curs_doc(x), 2)
              else round(coalesce(p.cant, 0) * coalesce(p.pret, 0), 2) end
    from doc_creare k
    join doc x on (x.data_doc, x.tip_doc, x.nr_doc) = (k.data_doc_sursa, k.tip_doc_sursa, k.nr_doc_sursa)
    join tip_doc t on t.tip_doc = x.tip_doc
    join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc) = (x.data_doc, x.tip_doc, x.nr_doc)
    left join articol a on a.articol = p.articol
    -- a stock line of a kind that leaves stock: valued by its takes
    cross join lateral (select t.stoc_iesire and coalesce(a.da_nu_stocabil, true) as luata) v
   where (k.data_doc, k.tip_doc, k.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
$$;

-- Lines of a receipt from its associated documents (doc_creare), with their
-- cost shares:
--  * every line of a stockable article of a goods source (supplier invoices
--    "FactFI"/"FactFE", supplier delivery notes "AVZ_F", transfer notes "BT",
--    client delivery notes "AVZ_C") becomes a receipt line, numbered 1..n in
--    the order of the sources (date, kind, number) and their lines; its goods
--    value cant x pret x rate, to the ban, is its nir_poz_doc_sursa_poz row;
--  * the lines of non-stockable articles (transport, services) of a source
--    are that source's other costs: their value in lei is spread over all the
--    receipt lines by goods value, or by net weight (articol.greutate_neta x
--    cant) when the receipt has da_nu_repartiz_transp_greutate and every
--    article has a weight, one nir_poz_alte_chelt row per line and source;
--  * each line of a customs declaration ("DVI") is a customs tax named by its
--    article (its value in lei); it is spread by goods value into
--    nir_poz_imp_taxa and summed per tax in dvi_chelt (the customs base is
--    the goods value).
-- Every spread is o_nir_repartizare: the shares of one cost add up to it to
-- the ban. The unit cost of a line is its goods value plus its shares over its
-- quantity (6 decimals). Refused: a receipt with lines, operated, in a closed
-- period, a currency source without a rate; false when there is no goods
-- line to make.
create function o_gen_nir_din_doc_creare(pdata_doc date, ptip_doc text, pnr_doc text, poperator text)
returns boolean
language plpgsql as $$
declare
  d doc;
  c record;
  n integer;
  vgreutate boolean;
  vponderi numeric[];
  vscv integer[];
begin
  -- the associated sources (key order) before the receipt
  perform 1 from doc x
   where (x.data_doc, x.tip_doc, x.nr_doc) in (select k.data_doc_sursa, k.tip_doc_sursa, k.nr_doc_sursa from doc_creare k
                                                 where (k.data_doc, k.tip_doc, k.nr_doc) = (pdata_doc, ptip_doc, pnr_doc))
   order by x.data_doc, x.tip_doc, x.nr_doc
     for update of x;
  d := o_nir_antet_generare(pdata_doc, ptip_doc, pnr_doc);
  if d.data_stoc is not null then
    raise exception using errcode = 'QR001', message = 'Anulati operarea NIR-ului si apoi lansati functia de stergere!';
  end if;
  if exists (select from doc_poz p where p.data_doc = pdata_doc and p.tip_doc = ptip_doc and p.nr_doc = pnr_doc) then
    raise exception using errcode = 'QR001', message = 'Aveti deja pozitii pe NIR !';
  end if;
  -- a transfer or delivery note of ours brings in what it took out: one not
  -- discharged has taken nothing, its goods are still in its warehouse
  select x.tip_doc, x.nr_doc, x.data_doc into c
    from doc_creare k
    join doc x on (x.data_doc, x.tip_doc, x.nr_doc) = (k.data_doc_sursa, k.tip_doc_sursa, k.nr_doc_sursa)
    join tip_doc t on t.tip_doc = x.tip_doc
   where (k.data_doc, k.tip_doc, k.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
     and t.stoc_iesire and x.data_stoc is null
   order by x.data_doc, x.tip_doc, x.nr_doc limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s %s din %s nu este operat in stoc, nu se genereaza NIR',
                       c.tip_doc, c.nr_doc, to_char(c.data_doc, 'DD.MM.YYYY'));
  end if;

  create temp table if not exists tmp_nir_sursa (
    scv integer, data_doc_sursa date, tip_doc_sursa varchar, nr_doc_sursa varchar, scv_sursa integer,
    articol varchar, um varchar, cant numeric, proc_tva numeric, valoare numeric, val_mon numeric,
    greutate numeric) on commit drop;
  truncate tmp_nir_sursa;
  -- the rate of each source (refuses a currency source without one)
  perform o_nir_curs_doc(x)
     from doc_creare k
     join doc x on (x.data_doc, x.tip_doc, x.nr_doc) = (k.data_doc_sursa, k.tip_doc_sursa, k.nr_doc_sursa)
    where (k.data_doc, k.tip_doc, k.nr_doc) = (pdata_doc, ptip_doc, pnr_doc);

  -- the goods: the stockable lines of the invoices, delivery notes and transfers
  insert into tmp_nir_sursa
  select row_number() over (order by s.data_doc, s.tip_doc, s.nr_doc, s.scv)::integer,
         s.data_doc, s.tip_doc, s.nr_doc, s.scv, s.articol, coalesce(s.um, a.um), s.cant, s.proc_tva,
         s.valoare, s.val_mon, coalesce(s.cant, 0) * a.greutate_neta
    from o_nir_surse_poz(pdata_doc, ptip_doc, pnr_doc) s
    left join articol a on a.articol = s.articol
   where s.tip_doc in ('FactFI', 'FactFE', 'AVZ_F', 'BT', 'AVZ_C')
     and coalesce(a.da_nu_stocabil, true) and coalesce(s.cant, 0) <> 0;
  select count(*) into n from tmp_nir_sursa;
  if n = 0 then
    return false;
  end if;

  insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, conts, conta)
  select pdata_doc, ptip_doc, pnr_doc, t.scv, t.articol, t.um, t.cant, 0, t.proc_tva, a.conts_cump, a.conta_cump
    from tmp_nir_sursa t left join articol a on a.articol = t.articol
   order by t.scv;
  insert into nir_poz_doc_sursa_poz (data_doc, tip_doc, nr_doc, scv, data_doc_sursa, tip_doc_sursa, nr_doc_sursa,
                                     scv_sursa, valoare, val_mon)
  select pdata_doc, ptip_doc, pnr_doc, t.scv, t.data_doc_sursa, t.tip_doc_sursa, t.nr_doc_sursa, t.scv_sursa,
         t.valoare, t.val_mon
    from tmp_nir_sursa t order by t.scv;

  vscv := array(select t.scv from tmp_nir_sursa t order by t.scv);
  vgreutate := d.da_nu_repartiz_transp_greutate
               and not exists (select from tmp_nir_sursa t where coalesce(t.greutate, 0) <= 0);
  -- other costs of each source, by goods value (or weight)
  vponderi := array(select case when vgreutate then t.greutate else abs(t.valoare) end
                      from tmp_nir_sursa t order by t.scv);
  for c in
    select s.data_doc, s.tip_doc, s.nr_doc, sum(s.valoare) as valoare, sum(s.val_mon) as val_mon
      from o_nir_surse_poz(pdata_doc, ptip_doc, pnr_doc) s
      join articol a on a.articol = s.articol
     where s.tip_doc <> 'DVI' and not a.da_nu_stocabil
     group by s.data_doc, s.tip_doc, s.nr_doc
     order by s.data_doc, s.tip_doc, s.nr_doc
  loop
    insert into nir_poz_alte_chelt (data_doc, tip_doc, nr_doc, scv, data_doc_sursa, tip_doc_sursa, nr_doc_sursa,
                                    valoare, val_mon)
    select pdata_doc, ptip_doc, pnr_doc, x.scv, c.data_doc, c.tip_doc, c.nr_doc, x.valoare, x.val_mon
      from unnest(vscv, o_nir_repartizare(c.valoare, vponderi), o_nir_repartizare(c.val_mon, vponderi))
           x(scv, valoare, val_mon);
  end loop;
  -- customs taxes, by goods value
  vponderi := array(select abs(t.valoare) from tmp_nir_sursa t order by t.scv);
  for c in
    select s.articol as imp_taxa, sum(s.valoare) as valoare
      from o_nir_surse_poz(pdata_doc, ptip_doc, pnr_doc) s
     where s.tip_doc = 'DVI'
     group by s.articol
     order by s.articol
  loop
    insert into nir_poz_imp_taxa (data_doc, tip_doc, nr_doc, scv, imp_taxa, valoare)
    select pdata_doc, ptip_doc, pnr_doc, x.scv, left(c.imp_taxa, 50), x.valoare
      from unnest(vscv, o_nir_repartizare(c.valoare, vponderi)) x(scv, valoare);
    insert into dvi_chelt (data_doc, tip_doc, nr_doc, imp_taxa, val_baza_impozitare_dvi,
                           da_nu_repartiz_transp_greutate, valoare)
    values (pdata_doc, ptip_doc, pnr_doc, left(c.imp_taxa, 50), (select sum(t.valoare) from tmp_nir_sursa t),
            d.da_nu_repartiz_transp_greutate, c.valoare)
    on conflict on constraint dvi_chelt_pk do update set valoare = dvi_chelt.valoare + excluded.valoare;
  end loop;

  -- unit cost: goods value and shares over the quantity
  update doc_poz p
     set pret = round((t.valoare
                       + coalesce((select sum(a.valoare) from nir_poz_alte_chelt a
                                    where (a.data_doc, a.tip_doc, a.nr_doc, a.scv) = (p.data_doc, p.tip_doc, p.nr_doc, p.scv)), 0)
                       + coalesce((select sum(i.valoare) from nir_poz_imp_taxa i
                                    where (i.data_doc, i.tip_doc, i.nr_doc, i.scv) = (p.data_doc, p.tip_doc, p.nr_doc, p.scv)), 0))
                      / t.cant, 6)
    from tmp_nir_sursa t
   where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (pdata_doc, ptip_doc, pnr_doc, t.scv);
  update doc set operator = coalesce(poperator, operator)
   where data_doc = pdata_doc and tip_doc = ptip_doc and nr_doc = pnr_doc;
  return true;
end $$;

-- Rescale of a line's cost shares when its quantity goes from pcant_veche to
-- pcant_noua: the goods shares, the customs taxes and the costs that follow
-- the quantity (foreign invoices, intra-community domestic invoices) scale by
-- new / old (four decimals, half to even, stored with two); the other costs
-- are kept. The unit cost becomes
--   (kept + (pret x old - kept) x new / old) / new
-- so that the line keeps the costs that do not follow the quantity. Nothing
-- happens when old is 0 or NULL or equal to new. Returns the new unit cost.
create function o_nir_recalculare_pozitie(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer,
                                          pcant_veche numeric, pcant_noua numeric) returns numeric
language plpgsql as $$
declare
  vpastrat numeric := 0;
  vpret numeric;
  vf numeric;
begin
  select p.pret into vpret from doc_poz p
   where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv) for update;
  if coalesce(pcant_veche, 0) = 0 or pcant_noua is null or pcant_veche = pcant_noua then
    return vpret;
  end if;
  if pcant_noua = 0 then
    raise exception using errcode = 'QR001', message = 'nu s-a putut modifica detaliul si pretul!',
      detail = 'cantitatea noua este 0';
  end if;
  vf := pcant_noua / pcant_veche;
  update nir_poz_doc_sursa_poz s
     set valoare = o_round_half_even(s.valoare * vf, 4), val_mon = o_round_half_even(s.val_mon * vf, 4)
   where (s.data_doc, s.tip_doc, s.nr_doc, s.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv);
  update nir_poz_imp_taxa s
     set valoare = o_round_half_even(s.valoare * vf, 4)
   where (s.data_doc, s.tip_doc, s.nr_doc, s.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv);
  select coalesce(sum(a.valoare), 0) into vpastrat
    from nir_poz_alte_chelt a
    left join doc x on (x.data_doc, x.tip_doc, x.nr_doc) = (a.data_doc_sursa, a.tip_doc_sursa, a.nr_doc_sursa)
   where (a.data_doc, a.tip_doc, a.nr_doc, a.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv)
     and not (a.tip_doc_sursa = 'FactFE' or (a.tip_doc_sursa = 'FactFI' and coalesce(x.da_nu_ue, false)));
  update nir_poz_alte_chelt a
     set valoare = o_round_half_even(a.valoare * vf, 4), val_mon = o_round_half_even(a.val_mon * vf, 4)
    from doc x
   where (a.data_doc, a.tip_doc, a.nr_doc, a.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv)
     and (x.data_doc, x.tip_doc, x.nr_doc) = (a.data_doc_sursa, a.tip_doc_sursa, a.nr_doc_sursa)
     and (a.tip_doc_sursa = 'FactFE' or (a.tip_doc_sursa = 'FactFI' and x.da_nu_ue));
  vpret := round((vpastrat + (coalesce(vpret, 0) * pcant_veche - vpastrat) * vf) / pcant_noua, 6);
  update doc_poz p set pret = vpret
   where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv);
  return vpret;
end $$;

-- What other documents took from each lot (line) of a receipt: its takes
-- summed by line.
create function o_nir_luat(pdata_doc date, ptip_doc text, pnr_doc text)
returns table (scv_i integer, luat numeric)
language sql stable as $$
  select s.scv_i, sum(s.cant) from doc_poz_stoc s
   where s.data_doc_i = pdata_doc and s.tip_doc_i = ptip_doc and s.nr_doc_i = pnr_doc
   group by s.scv_i
$$;

-- A document issued from the lots of an operated receipt and operated at
-- once: one line per receipt line of a stockable article with a balance (of
-- the lines whose warehouse is pmagazie_linii, when given), for the lot's
-- balance, taken from that very lot. The new header is written by the caller;
-- returns the number of lines.
create function o_nir_emite_din_loturi(pnir doc, pdata_doc date, ptip_doc text, pnr_doc text, pmagazie_linii text)
returns integer
language plpgsql as $$
declare
  n integer;
  r record;
begin
  perform set_config('qir.stoc_operare', 'da', true);
  -- the receipt's lines are its lots (an operated receipt, positive lines of
  -- stockable articles): their balance is read from the takes directly, all
  -- the receipt's takes summed in one pass by lot (one range of the takes'
  -- lot index, never a probe per line, which a planner misled by a freshly
  -- emptied table turns into a walk of the whole key index)
  insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, conts, conta, lot,
                       data_expirare, com_int, magazie, data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial)
  select pdata_doc, ptip_doc, pnr_doc, row_number() over (order by p.scv), p.articol, p.um,
         p.cant - coalesce(l.luat, 0), p.pret,
         p.proc_tva, p.conts, p.conta, p.lot, p.data_expirare, p.com_int, p.magazie,
         p.data_doc, p.tip_doc, p.nr_doc, p.scv
    from doc_poz p
    left join articol a on a.articol = p.articol
    left join o_nir_luat(pnir.data_doc, pnir.tip_doc, pnir.nr_doc) l on l.scv_i = p.scv
   where (p.data_doc, p.tip_doc, p.nr_doc) = (pnir.data_doc, pnir.tip_doc, pnir.nr_doc)
     and (pmagazie_linii is null or p.magazie = pmagazie_linii)
     and p.cant > 0 and coalesce(a.da_nu_stocabil, true) and p.cant - coalesce(l.luat, 0) > 0
   order by p.scv;
  get diagnostics n = row_count;
  if n = 0 then
    raise exception using errcode = 'QR001', message = 'NIR-ul nu mai are stoc disponibil!',
      detail = format('NIR %s din %s', pnir.nr_doc, to_char(pnir.data_doc, 'DD.MM.YYYY'));
  end if;
  -- the lots taken: only the receipt's own lines the new lines come from
  -- (no other lot of their articles is touched), in the writers' lock
  -- order (article, then key); then the takes
  perform 1 from doc_poz p
   where (p.data_doc, p.tip_doc, p.nr_doc) = (pnir.data_doc, pnir.tip_doc, pnir.nr_doc)
     and p.scv in (select n.scv_initial from doc_poz n
                    where (n.data_doc, n.tip_doc, n.nr_doc) = (pdata_doc, ptip_doc, pnr_doc))
   order by p.articol, p.data_doc, p.tip_doc, p.nr_doc, p.scv
   for no key update of p;
  -- the stamp: every line is taken whole from its lot, so the document is
  -- discharged in full (what o_stoc_stampila would find)
  update doc set data_stoc = localtimestamp, da_nu_scazut_total_stoc = true
   where data_doc = pdata_doc and tip_doc = ptip_doc and nr_doc = pnr_doc;
  insert into doc_poz_stoc (data_doc_e, tip_doc_e, nr_doc_e, scv_e, data_doc_i, tip_doc_i, nr_doc_i, scv_i, cant)
  select p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.data_doc_initial, p.tip_doc_initial, p.nr_doc_initial,
         p.scv_initial, p.cant
    from doc_poz p where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc);
  -- under the locks: no lot of the receipt under 0
  select p.scv, p.articol into r
    from doc_poz p
    join o_nir_luat(pnir.data_doc, pnir.tip_doc, pnir.nr_doc) l on l.scv_i = p.scv
   where (p.data_doc, p.tip_doc, p.nr_doc) = (pnir.data_doc, pnir.tip_doc, pnir.nr_doc) and p.cant > 0
     and p.cant < l.luat
   order by p.scv limit 1;
  if found then
    raise exception using errcode = 'QR001', message = format('Stoc insuficient la pozitia %s (%s)', r.scv, r.articol);
  end if;
  perform set_config('qir.stoc_operare', '', true);
  return n;
end $$;

-- The source receipt of a generation: it exists, is operated and is not cancelled.
create function o_nir_sursa_operata(pdata_doc date, ptip_doc text, pnr_doc text) returns doc
language plpgsql as $$
declare
  s doc;
begin
  select * into s from doc where data_doc = pdata_doc and tip_doc = ptip_doc and nr_doc = pnr_doc for update;
  if not found then
    raise exception using errcode = 'QR001',
      message = format('Documentul sursa %s %s din %s nu exista.', ptip_doc, pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'));
  end if;
  if s.data_stoc is null then
    raise exception using errcode = 'QR001', message = 'NIR-ul neoperat in stoc!';
  end if;
  if not exists (select from doc_poz p where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)) then
    raise exception using errcode = 'QR001', message = 'NIR-ul nu are pozitii!';
  end if;
  return s;
end $$;

-- A new header issued from a source document by an operator (the numbering
-- trigger numbers an empty nr_doc); returns its number.
create function o_nir_antet_nou(pdata_doc date, ptip_doc text, pnr_doc text, pmag text, pmag_dest text,
                                pemitent text, poperator text, pcom_int text, ploc text, peu_punct_lucru text,
                                psursa doc) returns text
language plpgsql as $$
declare
  vnr text;
begin
  if coalesce(btrim(pnr_doc), '') <> '' and exists (select from doc d where d.data_doc = pdata_doc
                                                       and d.tip_doc = ptip_doc and d.nr_doc = btrim(pnr_doc)) then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s %s din %s exista deja', ptip_doc, btrim(pnr_doc), to_char(pdata_doc, 'DD.MM.YYYY'));
  end if;
  if o_stoc_perioada_blocata(pdata_doc, ptip_doc) then
    raise exception using errcode = 'QR001', message = 'Data document anterioara perioadei contabile!';
  end if;
  insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, magazie_dest, emitent, operator, com_int, loc,
                   eu_punct_lucru, moneda, curs, partener, jurnal, da_nu_contare)
  values (pdata_doc, ptip_doc, nullif(btrim(coalesce(pnr_doc, '')), ''), pmag, pmag_dest, pemitent, poperator,
          pcom_int, ploc, peu_punct_lucru, 'Lei', 1, psursa.partener, psursa.jurnal, true)
  returning nr_doc into vnr;
  perform o_gen_link(pdata_doc, ptip_doc, vnr, psursa.data_doc, psursa.tip_doc, psursa.nr_doc);
  return vnr;
end $$;

-- The consumption voucher of an operated receipt: every lot of the receipt
-- with a balance, consumed in full from that lot; linked to the receipt. With
-- operarestoc false the voucher is written without the takes.
create function o_gen_generare_bc(data_doc date, tip_doc text, nr_doc text, mag text, emitent text, operator text,
                                  com_int text, loc text, eu_punct_lucru text, data_doc_sursa date,
                                  tip_doc_sursa text, nr_doc_sursa text, operarestoc boolean) returns text
language plpgsql as $$
declare
  s doc;
  vnr text;
begin
  s := o_nir_sursa_operata($10, $11, $12);
  vnr := o_nir_antet_nou($1, coalesce($2, 'BC'), $3, coalesce($4, s.magazie_sursa), null, $5, $6, $7, $8, $9, s);
  perform o_nir_emite_din_loturi(s, $1, coalesce($2, 'BC'), vnr, null);
  if not coalesce($13, true) then
    perform o_stoc_scad_anul($5, $1, coalesce($2, 'BC'), vnr);
  end if;
  return vnr;
end $$;

-- The transfer note of an operated receipt to one warehouse of its lines:
-- the receipt named in the session's temp_nir_bt, its lines whose warehouse
-- is pmagazie_dest, taken from their lots and operated. Refused when that
-- warehouse already has its transfer note.
create function o_stoc_generare_bt_din_nir(pmagazie_dest text, pemitent text) returns boolean
language plpgsql as $$
declare
  t record;
  s doc;
  vnr text;
begin
  if pmagazie_dest is null or pmagazie_dest = '' then
    raise exception using errcode = 'QR001', message = 'Pozitiile NIR-ului nu au magazie de destinatie!';
  end if;
  select * into t from temp_nir_bt b where b.magazie = pmagazie_dest limit 1;
  if not found then
    raise exception using errcode = 'QR001', message = format('NIR-ul nu are pozitii pentru magazia %s!', pmagazie_dest);
  end if;
  s := o_nir_sursa_operata(t.data_doc, t.tip_doc, t.nr_doc);
  if exists (select from doc d where (d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza) = (s.data_doc, s.tip_doc, s.nr_doc)
                and d.tip_doc = 'BT' and d.magazie_dest = pmagazie_dest) then
    raise exception using errcode = 'QR001',
      message = format('Bonul de transfer pentru magazia %s a fost deja emis', pmagazie_dest);
  end if;
  vnr := o_nir_antet_nou(s.data_doc, 'BT', null, s.magazie_sursa, pmagazie_dest, pemitent, pemitent, null, null,
                         s.eu_punct_lucru, s);
  perform o_nir_emite_din_loturi(s, s.data_doc, 'BT', vnr, pmagazie_dest);
  return true;
end $$;

-- Black and red copies: the document under the new key (header and lines,
-- lines keep their scv), issued by emitent for the work point, its state
-- cleared (stock, printing, cancelling, closing), data_crono now, due as
-- many days after its date as the source after its own; a black copy of a
-- client document in a foreign currency takes the rate of its own date, a
-- red one keeps its source's (it corrects that supply); a red copy
-- negates the quantities, points to its source through the base document and
-- each of its lines to the source line it reverses (data_doc_initial ..
-- scv_initial): a red receipt sends back the lots of its receipt, a red
-- invoice returns to the lots its invoice took, at their value.
-- A red copy of a client invoice reverses exactly what is left of it by the
-- one count of what its credits reversed (o_fact_stornare, its credit lines
-- left out: the copy reverses them too; db/invoices/66c_storno_numarare.sql).
-- Of an invoice nothing credited yet it is its whole negation: its goods at
-- their prices and its own discount lines given back, line by line. Once
-- something credited it, each billed line with goods left is credited
-- exactly what it still owes (o_fact_datorat less its credits: its value
-- less its own discounts' shares), a line split in two where one line
-- cannot land on it to the cent (o_fact_credit_linii), a line credited in
-- full not at all, and its discount lines are not copied (what each line
-- owes counts them); what the invoice as a whole has left beyond its lines
-- (a red invoice naming no line, linked to it) is taken from its lines in
-- order, their goods in proportion. So an invoice credited in full by any
-- mix of returns, corrections and copies ends at exactly 0.00. Its other
-- credit lines are reversed when nothing reversed them yet.
-- Refused when the new key exists, for a red copy of a receipt whose lots
-- other documents took (the goods are no longer there to send back), of a
-- document whose goods an operated receipt made from it holds, for a red
-- copy of an invoice reversed in full already, and of a delivery note one
-- of whose lines was reversed already (by a red copy or a return naming
-- it).
create function o_fact_copiere_doc_rosu_negru(data_doc date, tip_doc text, nr_doc text, data_doc_sursa date,
                                              tip_doc_sursa text, nr_doc_sursa text, emitent text,
                                              eu_punct_lucru text, da_nu_rosu boolean) returns boolean
language plpgsql as $$
declare
  s doc;
  n doc;
  r record;
  q record;
  vtot record;
  vcols text;
  vstornat boolean := false;
  vprop jsonb := '{}'; -- scv -> [quantity, price] of each billed line the copy reverses
  vsuma numeric := 0;
  vexces numeric;
  vw numeric;
  vg numeric;
  vplina record; -- the first billed line reversed in full, for the refusal
  vare_plina boolean := false;
  vsplit_scv integer[] := '{}'; -- each line split off a billed line's reversal: the line,
  vsplit_cant numeric[] := '{}'; -- its quantity
  vsplit_pret numeric[] := '{}'; -- and its price
  vschimb_scv integer[] := '{}'; -- the first line of each billed line's reversal: the line, its quantity, its price
  vschimb_cant numeric[] := '{}';
  vschimb_pret numeric[] := '{}';
  vprop_k text[] := '{}'; -- vprop gathered line by line (an array grows in place, an object is copied whole)
  vprop_v jsonb[] := '{}';
  vl record;
  vn integer;
  vfacturata boolean := false; -- the invoice bills goods (a red one's lines of negative value are no discount)
begin
  -- the documents a red invoice's lines were made from before it: their
  -- returns' red invoices count against the same goods (the check at
  -- commit, db/invoices/66d_storno_refuz.sql, takes them in this order)
  if coalesce($9, false) and $5 in ('FactCI', 'FactCE') then
    perform 1 from doc d
     where (d.data_doc, d.tip_doc, d.nr_doc) in (select u.data_doc_sursa, u.tip_doc_sursa, u.nr_doc_sursa
                                                   from o_fact_surse($4, $5, $6) u)
     order by d.data_doc, d.tip_doc, d.nr_doc
       for update of d;
  end if;
  -- the source first: a second red copy of it waits, then counts the first
  select * into s from doc d where d.data_doc = $4 and d.tip_doc = $5 and d.nr_doc = $6 for update;
  if not found then
    raise exception using errcode = 'QR001',
      message = format('Documentul sursa %s %s din %s nu exista.', $5, $6, to_char($4, 'DD.MM.YYYY'));
  end if;
  if coalesce($9, false) and s.tip_doc in ('FactCI', 'FactCE') then
    -- what is left of each billed line, counted under the source's lock,
    -- before the copy's own lines exist
    for q in select * from o_fact_stornare(s.data_doc, s.tip_doc, s.nr_doc, s.data_doc, s.tip_doc, s.nr_doc)
              order by scv
    loop
      if q.cant_stornata > 0 or q.val_stornata > 0 then
        vstornat := true;
      end if;
      if q.cant > 0 then
        vfacturata := true;
      end if;
      vg := q.cant - q.cant_stornata;
      vw := q.datorat - q.datorat_stornat; -- what the line still owes
      if q.cant > 0 and vg > 0 and (vw > 0 or q.val = 0) then
        vprop_k := vprop_k || q.scv::text;
        vprop_v := vprop_v || jsonb_build_array(vg, greatest(vw, 0), q.proc_tva);
        vsuma := vsuma + greatest(vw, 0);
      elsif not vare_plina and q.cant > 0 then
        vplina := q;
        vare_plina := true;
      end if;
    end loop;
    select coalesce(jsonb_object_agg(k.k, k.v), '{}') into vprop from unnest(vprop_k, vprop_v) k(k, v);
    -- what the invoice as a whole has left: taken from the lines in order
    select * into vtot from o_fact_stornare_totala(s.data_doc, s.tip_doc, s.nr_doc, s.data_doc, s.tip_doc, s.nr_doc);
    if vtot.stornat > 0 then
      vstornat := true;
    end if;
    vexces := vsuma - (vtot.valoare - vtot.stornat);
    if vstornat and vexces > 0 then
      for q in select e.key::integer as scv, (e.value ->> 0)::numeric as cant, (e.value ->> 1)::numeric as datorat,
                      (e.value ->> 2)::numeric as proc_tva
                 from jsonb_each(vprop) e order by e.key::integer
      loop
        continue when q.datorat = 0;
        if q.datorat <= vexces then
          vprop := vprop - q.scv::text;
          vexces := vexces - q.datorat;
        else
          -- its goods in proportion to what is left of it
          vg := trunc(q.cant * (q.datorat - vexces) / q.datorat, 6);
          if vg > 0 then
            vprop := vprop || jsonb_build_object(q.scv::text, jsonb_build_array(vg, q.datorat - vexces, q.proc_tva));
          else
            vprop := vprop - q.scv::text;
          end if;
          vexces := 0;
        end if;
        exit when vexces <= 0;
      end loop;
    end if;
    if vstornat and vprop = '{}' then
      -- the refusal names the first document that reversed it
      if vare_plina and vplina.cant_stornata >= vplina.cant then
        raise exception using errcode = 'QR001',
          message = format('Factura %s %s din %s este deja stornata: pozitia %s (%s) ar fi stornata cu %s, '
                           'peste cantitatea ei (%s)%s!', s.tip_doc, s.nr_doc, to_char(s.data_doc, 'DD.MM.YYYY'),
                           vplina.scv, vplina.articol, trim_scale(vplina.cant_stornata + vplina.cant),
                           trim_scale(vplina.cant),
                           coalesce(': stornata deja prin '
                                    || (select o_doc_cheie_text(k) from unnest(vplina.prin) k order by k limit 1), ''));
      elsif vare_plina then
        raise exception using errcode = 'QR001',
          message = format('Factura %s %s din %s este deja stornata: pozitia %s (%s) ar fi stornata cu valoarea %s, '
                           'peste valoarea ei (%s)%s!', s.tip_doc, s.nr_doc, to_char(s.data_doc, 'DD.MM.YYYY'),
                           vplina.scv, vplina.articol, trim_scale(vplina.val_stornata + vplina.val),
                           trim_scale(vplina.val),
                           coalesce(': stornata deja prin '
                                    || (select o_doc_cheie_text(k) from unnest(vplina.prin) k order by k limit 1), ''));
      end if;
      raise exception using errcode = 'QR001',
        message = format('Factura %s %s din %s este deja stornata: ar fi stornata cu %s, peste valoarea ei (%s)%s!',
                         s.tip_doc, s.nr_doc, to_char(s.data_doc, 'DD.MM.YYYY'),
                         trim_scale(vtot.stornat + vtot.valoare), trim_scale(vtot.valoare),
                         coalesce(': stornata deja prin '
                                  || (select o_doc_cheie_text(k) from unnest(vtot.prin) k order by k limit 1), ''));
    end if;
  elsif coalesce($9, false) and s.tip_doc = 'AVZ_C' then
    -- a delivery note's line is never reversed by more than its quantity
    -- (red copies and returns by lots together): a second red copy of a
    -- note would give back goods that never left
    select p.scv, p.articol, p.cant, coalesce(sum(-x.cant), 0) as stornat into r
      from doc_poz p
      left join (doc_poz x join doc d on d.data_doc = x.data_doc and d.tip_doc = x.tip_doc and d.nr_doc = x.nr_doc
                                       and d.data_anulare is null)
        on x.data_doc_initial = p.data_doc and x.tip_doc_initial = p.tip_doc and x.nr_doc_initial = p.nr_doc
       and x.scv_initial = p.scv and x.tip_doc = p.tip_doc and x.cant < 0
     where p.data_doc = s.data_doc and p.tip_doc = s.tip_doc and p.nr_doc = s.nr_doc and p.cant > 0
     group by p.scv, p.articol, p.cant
    having coalesce(sum(-x.cant), 0) > 0 -- the copy reverses the whole line again
     order by p.scv limit 1;
    if found then
      raise exception using errcode = 'QR001',
        message = format('Avizul %s din %s este deja stornat: pozitia %s (%s) ar fi stornata cu %s, '
                         'peste cantitatea ei (%s)!', s.nr_doc, to_char(s.data_doc, 'DD.MM.YYYY'), r.scv,
                         r.articol, trim_scale(r.stornat + r.cant), trim_scale(r.cant));
    end if;
  end if;
  -- the goods of a document received in its destination by an operated
  -- receipt made from it do not come back to its lots by a red copy
  if coalesce($9, false) and not exists (select from tip_doc t where t.tip_doc = s.tip_doc and t.stoc_intrare) then
    perform o_doc_receptie_refuz(s.data_doc, s.tip_doc, s.nr_doc);
  end if;
  if exists (select from doc d where d.data_doc = $1 and d.tip_doc = $2 and d.nr_doc = $3) then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s %s din %s exista deja', $2, $3, to_char($1, 'DD.MM.YYYY'));
  end if;
  if coalesce($9, false) and exists (select from tip_doc t where t.tip_doc = $5 and t.stoc_intrare)
     and exists (select from doc_poz_stoc x where (x.data_doc_i, x.tip_doc_i, x.nr_doc_i) = ($4, $5, $6)
                    and (x.data_doc_e, x.tip_doc_e, x.nr_doc_e) <> ($4, $5, $6)) then
    raise exception using errcode = 'QR001',
      message = 'Stornare refuzata! ' || o_doc_loturi_consumate_text($4, $5, $6);
  end if;
  if o_stoc_perioada_blocata($1, $2) then
    raise exception using errcode = 'QR001', message = 'Data document anterioara perioadei contabile!';
  end if;
  n := s;
  n.data_doc := $1; n.tip_doc := $2; n.nr_doc := $3;
  n.emitent := $7; n.operator := $7; n.eu_punct_lucru := $8;
  n.doc_id := null;
  n.data_stoc := null; n.da_nu_scazut_total_stoc := false; n.data_listare := null;
  n.data_anulare := null; n.data_edi := null; n.data_inchidere := null;
  n.data_crono := localtimestamp;
  n.data_doc_baza := null; n.tip_doc_baza := null; n.nr_doc_baza := null;
  -- a black copy of a client document in a foreign currency is at the rate
  -- of its own date (refused when there is none); a red one corrects its
  -- source at the source's rate
  if not coalesce($9, false) and n.tip_doc in ('AVZ_C', 'FactCI', 'FactCE', 'Cmd_C') then
    n.curs := o_curs_doc(n.moneda, null, n.data_doc);
  end if;
  -- the copy's due date is its own: its date plus the source's days to pay
  -- (a credit note dated after the source's due date falls due after it)
  if s.data_scadenta is not null then
    n.data_scadenta := $1 + greatest(s.data_scadenta - s.data_doc, 0);
  end if;
  select string_agg(quote_ident(a.attname), ', ' order by a.attnum) into vcols
    from pg_attribute a
   where a.attrelid = 'doc'::regclass and a.attnum > 0 and not a.attisdropped and a.attname <> 'doc_id';
  execute format('insert into doc (%s) select %s from (select ($1).*) r', vcols, vcols) using n;
  select string_agg(quote_ident(a.attname), ', ' order by a.attnum) into vcols
    from pg_attribute a
   where a.attrelid = 'doc_poz'::regclass and a.attnum > 0 and not a.attisdropped
     and a.attname not in ('data_doc', 'tip_doc', 'nr_doc', 'cant') and a.attidentity = '' and a.attgenerated = '';
  execute format('insert into doc_poz (data_doc, tip_doc, nr_doc, cant, %s) select $1, $2, $3, '
                 'case when $7 then -p.cant else p.cant end, %s from doc_poz p '
                 'where p.data_doc = $4 and p.tip_doc = $5 and p.nr_doc = $6 order by p.scv', vcols, vcols)
    using $1, $2, $3, s.data_doc, s.tip_doc, s.nr_doc, coalesce($9, false);
  -- only what is left to reverse: a billed line reversed in full goes, one
  -- reversed in part takes its rest (counted under the source's lock, before
  -- the copy's own lines existed); a credit line reversed already goes
  if vstornat then
    -- (the source's lines that go read once, their copies taken out by key: a join of the copy's lines,
    -- guessed few, with the source's read the source once per line)
    delete from doc_poz p
     where (p.data_doc, p.tip_doc, p.nr_doc) = ($1, $2, $3)
       and p.scv = any (array(
             select o.scv from doc_poz o
              where (o.data_doc, o.tip_doc, o.nr_doc) = (s.data_doc, s.tip_doc, s.nr_doc)
                and ((o.cant > 0 and coalesce(o.pret, 0) >= 0 and not (vprop ? o.scv::text))
                     or (not (o.cant > 0 and coalesce(o.pret, 0) >= 0)
                         and not (vfacturata and o_fact_poz_e_discount(o.tip_doc, o.cant, o.pret, o.data_doc_initial,
                                                                       o.tip_doc_initial, o.nr_doc_initial,
                                                                       o.scv_initial))
                         and exists (select from doc_poz x join doc d using (data_doc, tip_doc, nr_doc)
                                      where (x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial,
                                             x.scv_initial) = (o.data_doc, o.tip_doc, o.nr_doc, o.scv)
                                        and x.tip_doc = o.tip_doc and d.data_anulare is null)))));
    -- each billed line left: exactly what it still owes, a line split in two where one cannot land on it
    -- (the lines changed in one statement: the header's totals move once, not once per line)
    for q in select e.key::integer as scv, (e.value ->> 0)::numeric as cant, (e.value ->> 1)::numeric as datorat,
                    (e.value ->> 2)::numeric as proc_tva
               from jsonb_each(vprop) e order by e.key::integer
    loop
      vn := 0;
      -- at the price the line was billed at, wherever that lands on what it owes
      for vl in select * from o_fact_credit_linii(q.cant, q.datorat, q.proc_tva, s.tip_doc_fel = 'Taxare Inversa',
                                                  true, (select o.pret from doc_poz o
                                                          where (o.data_doc, o.tip_doc, o.nr_doc, o.scv)
                                                                = (s.data_doc, s.tip_doc, s.nr_doc, q.scv))) loop
        vn := vn + 1;
        if vn = 1 then
          vschimb_scv := vschimb_scv || q.scv;
          vschimb_cant := vschimb_cant || vl.cant;
          vschimb_pret := vschimb_pret || vl.pret;
        else
          vsplit_scv := vsplit_scv || q.scv;
          vsplit_cant := vsplit_cant || vl.cant;
          vsplit_pret := vsplit_pret || vl.pret;
        end if;
      end loop;
    end loop;
    update doc_poz p set cant = -u.cant, pret = u.pret
      from unnest(vschimb_scv, vschimb_cant, vschimb_pret) u(scv, cant, pret)
     where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = ($1, $2, $3, u.scv)
       and (p.cant, p.pret) is distinct from (-u.cant, u.pret);
    -- the invoice's own discount lines: what each line still owes counts them already
    if s.tip_doc in ('FactCI', 'FactCE') and vfacturata then
      delete from doc_poz p
       using o_fact_discounturi(s.data_doc, s.tip_doc, s.nr_doc) x
       where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = ($1, $2, $3, x.scv);
    end if;
  end if;
  -- every red line names the line it reverses: in stock it sends back (or
  -- returns) exactly what that line moved, at its value
  if coalesce($9, false) then
    update doc_poz p set data_doc_initial = s.data_doc, tip_doc_initial = s.tip_doc, nr_doc_initial = s.nr_doc,
                         scv_initial = p.scv
     where p.data_doc = $1 and p.tip_doc = $2 and p.nr_doc = $3;
  end if;
  -- a black copy's discount lines discount the same goods lines as its source's (the lines keep their
  -- numbers; a part of a cumulated line: the whole line, the copy keeping no sources; a rule and the lines it
  -- leaves out as they are)
  if not coalesce($9, false) then
    insert into doc_poz_discount (data_doc, tip_doc, nr_doc, scv, scv_tinta)
    select distinct $1, $2, $3, k.scv, k.scv_tinta
      from doc_poz_discount k
     where (k.data_doc, k.tip_doc, k.nr_doc) = (s.data_doc, s.tip_doc, s.nr_doc) and k.regula is null
    on conflict do nothing;
    insert into doc_poz_discount (data_doc, tip_doc, nr_doc, scv, scv_tinta, regula, proc_tva, scv_max)
    select $1, $2, $3, k.scv, k.scv_tinta, k.regula, k.proc_tva, k.scv_max
      from doc_poz_discount k
     where (k.data_doc, k.tip_doc, k.nr_doc) = (s.data_doc, s.tip_doc, s.nr_doc) and k.regula is not null
    on conflict do nothing;
  end if;
  -- the split-off lines, each naming the line it reverses, numbered after the copy's lines in their order
  -- (one statement)
  if cardinality(vsplit_scv) > 0 then
    select max(z.scv) into vn from doc_poz z where (z.data_doc, z.tip_doc, z.nr_doc) = ($1, $2, $3);
    -- (the record made once per line, in from: "(f(...)).*" in the select list makes it once per column)
    -- (the new record named apart from this function's variable r)
    insert into doc_poz
    select np.*
      from unnest(vsplit_scv, vsplit_cant, vsplit_pret) with ordinality e(scv, cant, pret, n)
      join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = ($1, $2, $3, e.scv)
     cross join lateral jsonb_populate_record(null::doc_poz, to_jsonb(p)
                          || jsonb_build_object('scv', vn + e.n, 'cant', -e.cant, 'pret', e.pret)) np
     order by e.n;
  end if;
  if coalesce($9, false) then
    perform o_gen_link($1, $2, $3, s.data_doc, s.tip_doc, s.nr_doc);
  end if;
  return true;
end $$;

-- A receipt's lines rewritten into our units: a line in the article's
-- corresponding unit (articol.um_coresp, coef_um_coresp of ours in one of
-- it) gets our unit, the quantity times the coefficient and the unit cost
-- over it (6 decimals). Refused on an operated receipt.
create function o_transformare_nir(data_doc date, tip_doc text, nr_doc text) returns boolean
language plpgsql as $$
declare
  d doc;
begin
  d := o_nir_antet_generare($1, $2, $3);
  if d.data_stoc is not null then
    raise exception using errcode = 'QR001', message = 'Anulati operarea in stoc';
  end if;
  update doc_poz p
     set um = a.um, cant = p.cant * a.coef_um_coresp, pret = round(p.pret / a.coef_um_coresp, 6)
    from articol a
   where (p.data_doc, p.tip_doc, p.nr_doc) = ($1, $2, $3) and a.articol = p.articol
     and a.um_coresp is not null and coalesce(a.coef_um_coresp, 0) > 0
     and upper(p.um) = upper(a.um_coresp) and upper(p.um) <> upper(coalesce(a.um, ''));
  return true;
end $$;

-- The delivery prices of an operated receipt's lines (doc_poz.adaos, the
-- editor's "pret_livrare") become the articles' sale prices, dated with the
-- receipt. Lines without a delivery price change nothing.
create function o_actualizare_plivrare(data_doc date, tip_doc text, nr_doc text) returns boolean
language plpgsql as $$
declare
  d doc;
begin
  select * into d from doc x where (x.data_doc, x.tip_doc, x.nr_doc) = ($1, $2, $3);
  if not found or d.data_stoc is null then
    raise exception using errcode = 'QR001', message = 'Operati in stoc NIR-ul';
  end if;
  update articol a set pret_vanz_lei = p.adaos, data_pret = d.data_doc
    from (select distinct on (x.articol) x.articol, x.adaos from doc_poz x
           where (x.data_doc, x.tip_doc, x.nr_doc) = ($1, $2, $3) and x.adaos is not null
           order by x.articol, x.scv desc) p
   where a.articol = p.articol;
  return true;
end $$;

-- The postings of receipts: stock debit (line account) against the supplier
-- (the receipt's transfer account, else 401), by line value.
create view view_contab_nir as
select d.data_doc, d.tip_doc, d.nr_doc, p.scv,
       coalesce(p.conts, '371') as conts_db, coalesce(p.conta, '') as conta_db,
       coalesce(d.conts_doc, '401') as conts_cr, coalesce(d.conta_doc, '') as conta_cr,
       o_doc_poz_val(p.cant, p.pret) as val_poz_lei,
       left('NIR ' || d.nr_doc || ' ' || p.articol, 50) as explicatie, d.partener, d.eu_punct_lucru
  from doc d
  join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc)
 where d.tip_doc = 'NIR';

-- Receipt lines with their trade markup: the sale price is the line's retail
-- price (pret_mon), else the article's; the markup is the sale price without
-- VAT minus the unit cost.
create view view_nir_adaos_comercial as
select d.partener, d.magazie_sursa, d.eu_punct_lucru, d.tip_doc_fel, p.data_doc, p.tip_doc, p.nr_doc, p.scv,
       p.articol, a.cod_art, p.um, p.cant, p.pret, v.pret_vanzare, p.proc_tva,
       (v.pret_fara_tva - coalesce(p.pret, 0))::numeric(18,2) as adaos_pret,
       case when coalesce(p.pret, 0) <> 0 then ((v.pret_fara_tva - p.pret) * 100 / p.pret)::numeric(18,2) end
         as proc_adaos_pret,
       ((v.pret_fara_tva - coalesce(p.pret, 0)) * coalesce(p.proc_tva, 0) / 100)::numeric(18,2) as tva_adaos_pret,
       (v.pret_vanzare - v.pret_fara_tva)::numeric(18,2) as tva_tot,
       (coalesce(p.cant, 0) * v.pret_fara_tva)::numeric(18,2) as val_fara_tva,
       (coalesce(p.cant, 0) * v.pret_vanzare)::numeric(18,2) as val_cu_tva,
       (coalesce(p.cant, 0) * (v.pret_fara_tva - coalesce(p.pret, 0)))::numeric(18,2) as val_adaos,
       (coalesce(p.cant, 0) * (v.pret_fara_tva - coalesce(p.pret, 0)) * coalesce(p.proc_tva, 0) / 100)::numeric(18,2)
         as val_tva_adaos,
       (coalesce(p.cant, 0) * v.pret_vanzare)::numeric(18,2) as val_pret_vanzare
  from doc d
  join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc)
  left join articol a on a.articol = p.articol
  cross join lateral (
    select coalesce(p.pret_mon, a.pret_amanunt, 0) as pret_vanzare,
           coalesce(p.pret_mon, a.pret_amanunt, 0) * 100 / (100 + coalesce(p.proc_tva, 0)) as pret_fara_tva) v
 where d.tip_doc = 'NIR';

-- Warehouse locations of receipt lines (doc_poz.locatie_magazie).
create table locatie_magazie (
  locatie_magazie varchar(50) not null,
  constraint locatie_magazie_pkey primary key (locatie_magazie)
);
