-- Metered devices: cost-tracking objects (obiect_urm_chelt) of type
-- "Aparate cu contor" placed at a client, with one or more spirals, each read
-- periodically. A reading holds, per article of the spiral, the meter value
-- (contor), the test quantity (cant_proba) and the sale price.
--
-- What a reading consumed, per article: its meter value minus the value of
-- the previous reading of the same spiral (the first reading of a spiral,
-- and a reading marked contor_resetat -- the meter was reset or replaced --
-- count from 0). A value lower than the previous one is refused. The
-- consumption voucher takes the whole consumption out of the device's
-- warehouse; the client invoice bills it less the test quantity.

create table if not exists obiect_urm_chelt (
  nr_obiect varchar(20) primary key,
  tip_obiect_urm_chelt text,
  tip_obiect_urm_chelt_grupa text,
  tip_obiect_urm_chelt_subgrupa text,
  emitent varchar(100),
  loc varchar(25),
  gr_chelt_ven_postc varchar(25),
  magazie varchar(5),
  nr_inv numeric(19,0),
  partener varchar(100),
  den_obiect text,
  com_int varchar(25),
  coordonata_left integer,
  coordonata_top integer,
  tarif numeric(20,6),
  discontinued boolean not null default false
);

create table obiect_urm_chelt_contor (
  nr_obiect varchar(20) not null references obiect_urm_chelt on update cascade on delete cascade,
  nr_spira varchar(7) not null,
  data_citire date not null,
  cine_citeste_contor varchar(100),
  emitent varchar(100) default qir_emitent(),
  contor_resetat boolean not null default false,
  data_doc_bc date,
  tip_doc_bc varchar(7),
  nr_doc_bc varchar(15),
  data_doc_factci date,
  tip_doc_factci varchar(7),
  nr_doc_factci varchar(15),
  constraint obiect_urm_chelt_contor_pk primary key (nr_obiect, nr_spira, data_citire),
  -- the reading's documents: a renamed document is followed, a deleted one
  -- frees the reading to issue it again (a cancelled one too: below)
  constraint obiect_urm_chelt_contor_bc_fk foreign key (data_doc_bc, tip_doc_bc, nr_doc_bc)
    references doc on update cascade on delete set null,
  constraint obiect_urm_chelt_contor_factci_fk foreign key (data_doc_factci, tip_doc_factci, nr_doc_factci)
    references doc on update cascade on delete set null
);
-- the readings an invoice was made from (asked at every discharge of an invoice)
create index obiect_urm_chelt_contor_factci on obiect_urm_chelt_contor (data_doc_factci, tip_doc_factci, nr_doc_factci)
  where nr_doc_factci is not null;
-- the reading a voucher was made from (asked at every discharge of a voucher)
create index obiect_urm_chelt_contor_bc on obiect_urm_chelt_contor (data_doc_bc, tip_doc_bc, nr_doc_bc)
  where nr_doc_bc is not null;

create table obiect_urm_chelt_contor_det (
  nr_obiect varchar(20) not null,
  nr_spira varchar(7) not null,
  data_citire date not null,
  scv integer not null,
  articol varchar(300) not null references articol on update cascade,
  contor bigint not null default 0 check (contor >= 0),
  cant_proba bigint not null default 0 check (cant_proba >= 0),
  pret_vanz_lei numeric(20,6),
  constraint obiect_urm_chelt_contor_det_pk primary key (nr_obiect, nr_spira, data_citire, scv),
  constraint obiect_urm_chelt_contor_det_citire foreign key (nr_obiect, nr_spira, data_citire)
    references obiect_urm_chelt_contor on update cascade on delete cascade
);

-- The consumption of one reading, per article line: the meter difference
-- (consum) and what is billed (consum less the test quantity). Refused when
-- a meter went back without a reset, or the tests exceed the consumption.
create function o_contor_consum_citire(pnr_obiect text, pnr_spira text, pdata date)
returns table (scv integer, articol varchar, consum numeric, facturat numeric, pret numeric)
language plpgsql stable as $$
#variable_conflict use_column
declare
  c obiect_urm_chelt_contor;
  r record;
begin
  select * into c from obiect_urm_chelt_contor x
   where (x.nr_obiect, x.nr_spira, x.data_citire) = (pnr_obiect, pnr_spira, pdata);
  if not found then
    raise exception using errcode = 'QR001',
      message = format('Citirea din %s a spirei %s nu exista', to_char(pdata, 'DD.MM.YYYY'), pnr_spira);
  end if;
  for r in
    select d.scv, d.articol, d.contor, d.cant_proba, d.pret_vanz_lei,
           case when c.contor_resetat then 0 else coalesce(
             (select p.contor from obiect_urm_chelt_contor_det p
               where (p.nr_obiect, p.nr_spira) = (d.nr_obiect, d.nr_spira) and p.articol = d.articol
                 and p.data_citire = (select max(x.data_citire) from obiect_urm_chelt_contor x
                                       where (x.nr_obiect, x.nr_spira) = (d.nr_obiect, d.nr_spira)
                                         and x.data_citire < d.data_citire)
               order by p.scv limit 1), 0) end as anterior
      from obiect_urm_chelt_contor_det d
     where (d.nr_obiect, d.nr_spira, d.data_citire) = (pnr_obiect, pnr_spira, pdata)
     order by d.scv
  loop
    if r.contor < r.anterior then
      raise exception using errcode = 'QR001',
        message = format('Spira %s, citirea din %s, articolul %s: contorul %s este mai mic decat la citirea anterioara (%s)',
                         pnr_spira, to_char(pdata, 'DD.MM.YYYY'), r.articol, r.contor, r.anterior);
    end if;
    if r.cant_proba > r.contor - r.anterior then
      raise exception using errcode = 'QR001',
        message = format('Spira %s, citirea din %s, articolul %s: cantitatea de proba %s depaseste consumul (%s)',
                         pnr_spira, to_char(pdata, 'DD.MM.YYYY'), r.articol, r.cant_proba, r.contor - r.anterior);
    end if;
    scv := r.scv;
    articol := r.articol;
    consum := r.contor - r.anterior;
    facturat := r.contor - r.anterior - r.cant_proba;
    pret := r.pret_vanz_lei;
    return next;
  end loop;
end $$;

-- The consumption voucher of one reading, numbered nrdoc (by the database
-- when empty), dated the reading, out of the device's warehouse, operated;
-- the reading is marked with it. Returns the voucher's number.
create function o_generare_bc_din_citire_contor(nr_obiect text, nr_spira text, magazie text, emitent text,
                                                data date, nrdoc text)
returns text
language plpgsql as $$
#variable_conflict use_column
declare
  c obiect_urm_chelt_contor;
  o obiect_urm_chelt;
  vnr varchar;
begin
  select * into c from obiect_urm_chelt_contor x
   where (x.nr_obiect, x.nr_spira, x.data_citire) = ($1, $2, $5) for update;
  if not found then
    raise exception using errcode = 'QR001',
      message = format('Citirea din %s a spirei %s nu exista', to_char($5, 'DD.MM.YYYY'), $2);
  end if;
  if c.data_doc_bc is not null then
    raise exception using errcode = 'QR001',
      message = format('Citirea din %s a spirei %s are deja bonul de consum %s', to_char($5, 'DD.MM.YYYY'), $2, c.nr_doc_bc);
  end if;
  -- the reading's invoice, locked: a discharge of it under way ends first,
  -- and the voucher's discharge then sees what it took
  perform 1 from doc f
   where (f.data_doc, f.tip_doc, f.nr_doc) = (c.data_doc_factci, c.tip_doc_factci, c.nr_doc_factci)
     for share;
  if coalesce(btrim($3), '') = '' then
    raise exception using errcode = 'QR001', message = 'Magazie necompletata! Se refuza emiterea bonurilor!';
  end if;
  if o_stoc_perioada_blocata($5, 'BC') then
    raise exception using errcode = 'QR001', message = 'Data document anterioara perioadei contabile!';
  end if;
  select * into o from obiect_urm_chelt x where x.nr_obiect = $1;
  insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, moneda, curs, partener, nr_obiect,
                   loc, com_int, da_nu_contare, obs_txt)
  values ($5, 'BC', coalesce(btrim($6), ''), $4, $4, $3, 'Lei', 1, o.partener, $1, o.loc, o.com_int, true,
          format('Aparat %s spira %s citire %s', $1, $2, to_char($5, 'DD.MM.YYYY')))
  returning doc.nr_doc into vnr;
  insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, nr_obiect)
  select $5, 'BC', vnr, row_number() over (order by t.scv), t.articol, a.um, t.consum, $1
    from o_contor_consum_citire($1, $2, $5) t join articol a on a.articol = t.articol
   where t.consum <> 0;
  if not found then
    raise exception using errcode = 'QR001',
      message = format('Citirea din %s a spirei %s nu are consum', to_char($5, 'DD.MM.YYYY'), $2);
  end if;
  -- marked before the discharge: the discharge asks what the reading's
  -- invoice already took out (o_stoc_consumat_de_bon_sursa)
  update obiect_urm_chelt_contor x set data_doc_bc = $5, tip_doc_bc = 'BC', nr_doc_bc = vnr
   where (x.nr_obiect, x.nr_spira, x.data_citire) = ($1, $2, $5);
  perform o_stoc_scad($5, 'BC', vnr);
  return vnr;
end $$;

-- The client invoice of the device's first reading without one (spiral by
-- spiral, each by date), dated data and numbered nrdoc (by the database when
-- empty), to the device's client, with that partner's defaults as the
-- invoice editor's pick gives them (o_partener_antet_implicit; lei prices
-- converted to the partner's currency): per article what the reading billed
-- at its price, with the unit, VAT, and accounts the article gives a line
-- (o_articol_linie_implicit). The reading is marked with it. Returns the invoice's number.
-- Refused when the invoice's date lies in a locked period.
create function o_generare_factci_din_citire_contor(data date, nrdoc text, nrobiect text)
returns text
language plpgsql as $$
#variable_conflict use_column
declare
  c obiect_urm_chelt_contor;
  o obiect_urm_chelt;
  h record;
  vnr varchar;
begin
  select * into o from obiect_urm_chelt x where x.nr_obiect = $3 for update;
  if not found then
    raise exception using errcode = 'QR001', message = format('Aparatul %s nu exista', $3);
  end if;
  if o.partener is null then
    raise exception using errcode = 'QR001', message = format('Aparatul %s nu are client', $3);
  end if;
  if o_stoc_perioada_blocata($1, 'FactCI') then
    raise exception using errcode = 'QR001', message = 'Data document anterioara perioadei contabile!';
  end if;
  select * into c from obiect_urm_chelt_contor x
   where x.nr_obiect = $3 and x.data_doc_factci is null
   order by x.nr_spira, x.data_citire limit 1;
  if not found then
    raise exception using errcode = 'QR001', message = 'Toate citirile aparatului sunt facturate';
  end if;
  -- the header as the invoice editor's pick of the same partner fills it
  select * into h from o_partener_antet_implicit(o.partener, 'FactCI', $1, 'Lei');
  if h.curs is null then
    raise exception using errcode = 'QR001', message = 'Completati cursul valutar al monedei la data documentului!',
      detail = format('moneda %s data %s', h.moneda, to_char($1, 'DD.MM.YYYY'));
  end if;
  insert into doc (data_doc, tip_doc, nr_doc, partener, emitent, operator, moneda, curs, nr_obiect, loc, com_int,
                   obs_txt, conts_doc, conta_doc, conts_doc_tva, conta_doc_tva, conts_gar, conta_gar, conts_gar_tva,
                   conta_gar_tva, jurnal, data_scadenta, banca, cont_banca, delegat_nume, delegat_ci_serie,
                   delegat_ci_nr, delegat_ci_eliberat, transport_mijloc, transport_nr, proc_penaliz_intirziere,
                   mod_livrare_marfa, comisionar)
  values ($1, 'FactCI', coalesce(btrim($2), ''), o.partener, qir_emitent(), qir_emitent(), h.moneda, h.curs, $3,
          o.loc, o.com_int,
          format('Aparat %s spira %s citire %s', $3, c.nr_spira, to_char(c.data_citire, 'DD.MM.YYYY')),
          h.conts_doc, h.conta_doc, h.conts_doc_tva, h.conta_doc_tva, h.conts_gar, h.conta_gar, h.conts_gar_tva,
          h.conta_gar_tva, h.jurnal, coalesce(h.data_scadenta, $1), h.banca, h.cont_banca, h.delegat_nume,
          h.delegat_ci_serie, h.delegat_ci_nr, h.delegat_ci_eliberat, h.transport_mijloc, h.transport_nr,
          h.proc_penaliz_intirziere, h.mod_livrare_marfa, h.comisionar)
  returning doc.nr_doc into vnr;
  insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, tip_tratare_tva,
                       conts_venit, conta_venit, conts, conta, nr_obiect)
  select $1, 'FactCI', vnr, row_number() over (order by t.scv), t.articol, l.um, t.facturat,
         o_gen_fact_pret(coalesce(t.pret, a.pret_vanz_lei, 0), 'Lei', 1, h.moneda, h.curs), coalesce(l.proc_tva, 0),
         l.tip_tratare_tva, l.conts_venit, l.conta_venit, l.conts, l.conta, $3
    from o_contor_consum_citire(c.nr_obiect, c.nr_spira, c.data_citire) t join articol a on a.articol = t.articol
   cross join lateral o_articol_linie_implicit(t.articol) l
   where t.facturat <> 0;
  if not found then
    raise exception using errcode = 'QR001',
      message = format('Citirea din %s a spirei %s nu are nimic de facturat', to_char(c.data_citire, 'DD.MM.YYYY'),
                       c.nr_spira);
  end if;
  update obiect_urm_chelt_contor x set data_doc_factci = $1, tip_doc_factci = 'FactCI', nr_doc_factci = vnr
   where (x.nr_obiect, x.nr_spira, x.data_citire) = (c.nr_obiect, c.nr_spira, c.data_citire);
  return vnr;
end $$;

-- What an issued reading consumed stays as its documents took it. A reading
-- is held by its voucher and its invoice while they are valid (not
-- cancelled); the next reading of its spiral counts its consumption from
-- this one's meters (unless it is marked contor_resetat), so a reading is
-- also held by the next reading's documents. While held, a reading is
-- neither deleted, moved (spiral, date), reset nor unlinked from its
-- documents, and its lines are neither added, changed in what they count
-- (article, meter, tests), nor deleted; a reading is not added before an
-- issued reading of its spiral. An invoiced reading also keeps its prices.
-- The refusal names the documents.

-- The valid documents issued for one reading, named for a refusal ("BC nr 5
-- din 03.12.2026, FactCI nr 7 din 04.12.2026"); with pfactura only the
-- invoice. Null when none.
create function o_contor_citire_documente(pnr_obiect text, pnr_spira text, pdata date, pfactura boolean default false)
returns text
language sql stable as $$
  select string_agg(format('%s nr %s din %s', d.tip_doc, d.nr_doc, to_char(d.data_doc, 'DD.MM.YYYY')), ', '
                    order by d.tip_doc, d.data_doc, d.nr_doc)
    from obiect_urm_chelt_contor c
    join doc d on ((d.data_doc, d.tip_doc, d.nr_doc) = (c.data_doc_bc, c.tip_doc_bc, c.nr_doc_bc) and not pfactura)
               or (d.data_doc, d.tip_doc, d.nr_doc) = (c.data_doc_factci, c.tip_doc_factci, c.nr_doc_factci)
   where (c.nr_obiect, c.nr_spira, c.data_citire) = (pnr_obiect, pnr_spira, pdata) and d.data_anulare is null
$$;

-- Refuses a write to the reading of pdata (pactiune 'modifica', 'sterge'),
-- or the adding of a reading at pdata (pactiune 'adauga'), when that reading
-- or the next reading of its spiral holds documents. With pfactura only an
-- invoice of the reading itself counts (a price).
create function o_contor_citire_garda(pnr_obiect text, pnr_spira text, pdata date, pactiune text,
                                      pfactura boolean default false) returns void
language plpgsql stable as $$
declare
  v text;
  u obiect_urm_chelt_contor;
begin
  if pactiune <> 'adauga' then
    v := o_contor_citire_documente(pnr_obiect, pnr_spira, pdata, pfactura);
    if v is not null then
      raise exception using errcode = 'QR001',
        message = format('Citirea din %s a spirei %s are documentele emise %s, nu se poate %s',
                         to_char(pdata, 'DD.MM.YYYY'), pnr_spira, v, pactiune);
    end if;
    if pfactura then
      return;
    end if;
  end if;
  select * into u from obiect_urm_chelt_contor x
   where (x.nr_obiect, x.nr_spira) = (pnr_obiect, pnr_spira) and x.data_citire > pdata
   order by x.data_citire limit 1;
  if found and not u.contor_resetat then
    v := o_contor_citire_documente(u.nr_obiect, u.nr_spira, u.data_citire);
    if v is not null and pactiune = 'adauga' then
      raise exception using errcode = 'QR001',
        message = format('Citirea din %s a spirei %s are documentele emise %s, nu se poate adauga o citire '
                         'inaintea ei', to_char(u.data_citire, 'DD.MM.YYYY'), pnr_spira, v);
    elsif v is not null then
      raise exception using errcode = 'QR001',
        message = format('Citirea din %s a spirei %s are documentele emise %s si consumul ei se calculeaza de la '
                         'citirea din %s, care nu se poate %s', to_char(u.data_citire, 'DD.MM.YYYY'), pnr_spira, v,
                         to_char(pdata, 'DD.MM.YYYY'), pactiune);
    end if;
  end if;
end $$;

create function o_contor_citire_garda_trg() returns trigger
language plpgsql as $$
begin
  if tg_op = 'INSERT' then
    perform o_contor_citire_garda(new.nr_obiect, new.nr_spira, new.data_citire, 'adauga');
    return new;
  end if;
  if tg_op = 'DELETE' then
    perform o_contor_citire_garda(old.nr_obiect, old.nr_spira, old.data_citire, 'sterge');
    return old;
  end if;
  -- a document column unlinked from its valid document
  if ((old.data_doc_bc, old.tip_doc_bc, old.nr_doc_bc) is distinct from (new.data_doc_bc, new.tip_doc_bc, new.nr_doc_bc)
      and exists (select from doc d where (d.data_doc, d.tip_doc, d.nr_doc) = (old.data_doc_bc, old.tip_doc_bc, old.nr_doc_bc)
                                      and d.data_anulare is null))
     or ((old.data_doc_factci, old.tip_doc_factci, old.nr_doc_factci)
           is distinct from (new.data_doc_factci, new.tip_doc_factci, new.nr_doc_factci)
         and exists (select from doc d
                      where (d.data_doc, d.tip_doc, d.nr_doc) = (old.data_doc_factci, old.tip_doc_factci, old.nr_doc_factci)
                        and d.data_anulare is null))
     or (old.nr_obiect, old.nr_spira, old.data_citire, old.contor_resetat)
          is distinct from (new.nr_obiect, new.nr_spira, new.data_citire, new.contor_resetat) then
    perform o_contor_citire_garda(old.nr_obiect, old.nr_spira, old.data_citire, 'modifica');
  end if;
  if (old.nr_obiect, old.nr_spira, old.data_citire) is distinct from (new.nr_obiect, new.nr_spira, new.data_citire) then
    perform o_contor_citire_garda(new.nr_obiect, new.nr_spira, new.data_citire, 'adauga');
  end if;
  return new;
end $$;

create trigger obiect_urm_chelt_contor_garda before insert or update or delete on obiect_urm_chelt_contor
  for each row execute function o_contor_citire_garda_trg();

create function o_contor_citire_det_garda_trg() returns trigger
language plpgsql as $$
begin
  if tg_op in ('UPDATE', 'DELETE') then
    -- the cascade of its reading's own deletion or move, which the reading's rule let through
    if exists (select from obiect_urm_chelt_contor x
                where (x.nr_obiect, x.nr_spira, x.data_citire) = (old.nr_obiect, old.nr_spira, old.data_citire)) then
      perform o_contor_citire_garda(old.nr_obiect, old.nr_spira, old.data_citire,
                                    case when tg_op = 'DELETE' then 'sterge' else 'modifica' end,
                                    tg_op = 'UPDATE'
                                    and (old.nr_obiect, old.nr_spira, old.data_citire, old.scv, old.articol, old.contor,
                                         old.cant_proba)
                                        is not distinct from (new.nr_obiect, new.nr_spira, new.data_citire, new.scv,
                                                              new.articol, new.contor, new.cant_proba));
    end if;
  end if;
  if tg_op = 'INSERT'
     or (tg_op = 'UPDATE' and (old.nr_obiect, old.nr_spira, old.data_citire)
                              is distinct from (new.nr_obiect, new.nr_spira, new.data_citire)) then
    perform o_contor_citire_garda(new.nr_obiect, new.nr_spira, new.data_citire, 'modifica');
  end if;
  return case when tg_op = 'DELETE' then old else new end;
end $$;

create trigger obiect_urm_chelt_contor_det_garda before insert or update or delete on obiect_urm_chelt_contor_det
  for each row execute function o_contor_citire_det_garda_trg();

-- Every document issued for a reading, kept also once the reading no longer
-- names it: a reading's document that is cancelled frees the reading (its
-- columns are emptied, and it issues the document again); made valid again
-- while the reading names another one, it would take out or bill the
-- reading a second time, and is refused naming the reading. Made valid
-- again while the reading names none, the reading takes it back.
create table obiect_urm_chelt_contor_doc (
  nr_obiect varchar(20) not null,
  nr_spira varchar(7) not null,
  data_citire date not null,
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  factura boolean not null,
  constraint obiect_urm_chelt_contor_doc_pk
    primary key (data_doc, tip_doc, nr_doc, nr_obiect, nr_spira, data_citire, factura),
  constraint obiect_urm_chelt_contor_doc_citire foreign key (nr_obiect, nr_spira, data_citire)
    references obiect_urm_chelt_contor on update cascade on delete cascade,
  constraint obiect_urm_chelt_contor_doc_doc foreign key (data_doc, tip_doc, nr_doc)
    references doc on update cascade on delete cascade
);
create index obiect_urm_chelt_contor_doc_citire on obiect_urm_chelt_contor_doc (nr_obiect, nr_spira, data_citire);

-- A document written into a reading's columns is recorded (not the cascade
-- of a renamed document: its record follows by its own cascade).
create function o_contor_citire_doc_inreg() returns trigger
language plpgsql as $$
begin
  insert into obiect_urm_chelt_contor_doc (nr_obiect, nr_spira, data_citire, data_doc, tip_doc, nr_doc, factura)
  select new.nr_obiect, new.nr_spira, new.data_citire, x.data_doc, x.tip_doc, x.nr_doc, x.factura
    from (values (new.data_doc_bc, new.tip_doc_bc, new.nr_doc_bc, false,
                  case when tg_op = 'UPDATE' then old.data_doc_bc end, case when tg_op = 'UPDATE' then old.tip_doc_bc end,
                  case when tg_op = 'UPDATE' then old.nr_doc_bc end),
                 (new.data_doc_factci, new.tip_doc_factci, new.nr_doc_factci, true,
                  case when tg_op = 'UPDATE' then old.data_doc_factci end,
                  case when tg_op = 'UPDATE' then old.tip_doc_factci end,
                  case when tg_op = 'UPDATE' then old.nr_doc_factci end))
         x (data_doc, tip_doc, nr_doc, factura, vdata, vtip, vnr)
   where x.nr_doc is not null and x.data_doc is not null and x.tip_doc is not null
     and (x.data_doc, x.tip_doc, x.nr_doc) is distinct from (x.vdata, x.vtip, x.vnr)
     and (x.vnr is null
          or exists (select from doc d where (d.data_doc, d.tip_doc, d.nr_doc) = (x.vdata, x.vtip, x.vnr)))
  on conflict do nothing;
  return null;
end $$;

create trigger obiect_urm_chelt_contor_doc_inreg after insert or update of data_doc_bc, tip_doc_bc, nr_doc_bc,
  data_doc_factci, tip_doc_factci, nr_doc_factci on obiect_urm_chelt_contor
  for each row execute function o_contor_citire_doc_inreg();

-- A cancelled document frees the readings that name it.
create function o_contor_citire_doc_anulat() returns trigger
language plpgsql as $$
begin
  update obiect_urm_chelt_contor c set data_doc_bc = null, tip_doc_bc = null, nr_doc_bc = null
   where (c.data_doc_bc, c.tip_doc_bc, c.nr_doc_bc) = (new.data_doc, new.tip_doc, new.nr_doc);
  update obiect_urm_chelt_contor c set data_doc_factci = null, tip_doc_factci = null, nr_doc_factci = null
   where (c.data_doc_factci, c.tip_doc_factci, c.nr_doc_factci) = (new.data_doc, new.tip_doc, new.nr_doc);
  return null;
end $$;

create trigger doc_contor_anulare after update of data_anulare on doc
  for each row when (old.data_anulare is null and new.data_anulare is not null)
  execute function o_contor_citire_doc_anulat();

-- A reading's cancelled document made valid again: refused while the
-- reading names another document in its place; else the reading names it
-- again.
create function o_contor_citire_doc_reactivat() returns trigger
language plpgsql as $$
declare
  r record;
begin
  for r in
    select h.factura, c.nr_obiect, c.nr_spira, c.data_citire,
           case when h.factura then c.data_doc_factci else c.data_doc_bc end as data_doc,
           case when h.factura then c.tip_doc_factci else c.tip_doc_bc end as tip_doc,
           case when h.factura then c.nr_doc_factci else c.nr_doc_bc end as nr_doc
      from obiect_urm_chelt_contor_doc h
      join obiect_urm_chelt_contor c using (nr_obiect, nr_spira, data_citire)
     where (h.data_doc, h.tip_doc, h.nr_doc) = (old.data_doc, old.tip_doc, old.nr_doc)
     order by c.nr_obiect, c.nr_spira, c.data_citire, h.factura
  loop
    if r.nr_doc is not null and (r.data_doc, r.tip_doc, r.nr_doc) <> (old.data_doc, old.tip_doc, old.nr_doc) then
      raise exception using errcode = 'QR001',
        message = format('Documentul %s nr %s din %s a fost emis pentru citirea din %s a spirei %s a aparatului %s, '
                         'care are acum %s nr %s din %s: nu se poate reveni asupra anularii', old.tip_doc,
                         old.nr_doc, to_char(old.data_doc, 'DD.MM.YYYY'), to_char(r.data_citire, 'DD.MM.YYYY'),
                         r.nr_spira, r.nr_obiect, r.tip_doc, r.nr_doc, to_char(r.data_doc, 'DD.MM.YYYY'));
    end if;
    if r.nr_doc is null and r.factura then
      update obiect_urm_chelt_contor c
         set data_doc_factci = old.data_doc, tip_doc_factci = old.tip_doc, nr_doc_factci = old.nr_doc
       where (c.nr_obiect, c.nr_spira, c.data_citire) = (r.nr_obiect, r.nr_spira, r.data_citire);
    elsif r.nr_doc is null then
      update obiect_urm_chelt_contor c set data_doc_bc = old.data_doc, tip_doc_bc = old.tip_doc, nr_doc_bc = old.nr_doc
       where (c.nr_obiect, c.nr_spira, c.data_citire) = (r.nr_obiect, r.nr_spira, r.data_citire);
    end if;
  end loop;
  return new;
end $$;

-- named to run before the invoice's own refusal (doc_anulare_definitiva:
-- triggers of one event run in name order), so that a reading's invoice
-- made valid again in another's place is refused naming the reading
create trigger doc_anulare_citire_contor before update of data_anulare on doc
  for each row when (old.data_anulare is not null and new.data_anulare is null)
  execute function o_contor_citire_doc_reactivat();
