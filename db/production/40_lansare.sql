-- Production launches: a dated plan of products to make (lans, lans_prod),
-- generated from operated handover notes (NP) or typed; the consumption
-- vouchers (BC) of its lines and the handover note of the launch.
--
-- The vouchers of a launch carry the launch time in doc.data_expediere (the
-- launch's voucher list finds them by it); the launch's handover note does
-- too, so the post-calculation finds the vouchers that made it.

create table lans (
  data_lansare timestamp(0) primary key,
  data_pentru_care_se_lanseaza date,
  data_emitere_bon timestamp(0),
  emitent varchar(100) default qir_emitent(),
  eu_punct_lucru varchar(50) references eu_punct_lucru on update cascade
);

create table lans_prod (
  data_lansare timestamp(0) not null references lans on update cascade on delete cascade,
  scv integer not null,
  produs varchar(300) references articol on update cascade,
  cant_lans numeric(20,6) constraint lans_prod_cant_lans_pozitiva check (cant_lans >= 0),
  com_int varchar(25) references com_int on update cascade,
  obs_txt varchar(200),
  emitent varchar(100) default qir_emitent(),
  data_emitere_bon timestamp(0),
  constraint lans_prod_pk primary key (data_lansare, scv),
  constraint lans_prod_produs_ck check (produs is not null)
);

-- A launch from the operated handover notes of a period: one launch at
-- arg4 (for its date), one line per product and internal order with the
-- quantities handed over. Refused when the launch exists or the period has
-- no operated note lines.
create function o_productie_generare_din_np(arg1_data_incep date, arg2_data_sf date, arg3_emitent text,
                                            arg4_data_lans timestamp)
returns table (nr_linii integer)
language plpgsql as $$
#variable_conflict use_column
declare
  n integer;
  vdata timestamp(0) := date_trunc('second', arg4_data_lans);
begin
  if arg4_data_lans is null then
    raise exception using errcode = 'QR001', message = 'Completati data lansarii!';
  end if;
  if exists (select from lans l where l.data_lansare = vdata) then
    raise exception using errcode = 'QR001',
      message = format('Exista deja o lansare la %s', to_char(vdata, 'DD.MM.YYYY HH24:MI:SS'));
  end if;
  if not exists (select from doc d join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc
                                                 and p.nr_doc = d.nr_doc
                  where d.tip_doc = 'NP' and d.data_stoc is not null
                    and d.data_doc between arg1_data_incep and arg2_data_sf) then
    raise exception using errcode = 'QR001', message = 'Nu exista note de predare operate in perioada aleasa';
  end if;
  -- two plans for the same moment at once: the second waits and is refused
  begin
    insert into lans (data_lansare, data_pentru_care_se_lanseaza, emitent, eu_punct_lucru)
    values (vdata, vdata::date, arg3_emitent, (select e.eu_punct_lucru from emitent e where e.emitent = arg3_emitent));
  exception when unique_violation then
    raise exception using errcode = 'QR001',
      message = format('Exista deja o lansare la %s', to_char(vdata, 'DD.MM.YYYY HH24:MI:SS'));
  end;
  insert into lans_prod (data_lansare, scv, produs, cant_lans, com_int, emitent)
  select vdata, row_number() over (order by p.articol, coalesce(p.com_int, d.com_int)), p.articol, sum(p.cant),
         coalesce(p.com_int, d.com_int), arg3_emitent
    from doc d join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc
   where d.tip_doc = 'NP' and d.data_stoc is not null and d.data_doc between arg1_data_incep and arg2_data_sf
   group by p.articol, coalesce(p.com_int, d.com_int);
  get diagnostics n = row_count;
  return query select n;
end $$;

-- Issues and operates the consumption vouchers of a launch's lines that have
-- none yet. Each line's product is exploded for its quantity (semi-finished
-- components are consumed as they are; non-stockable leaves are no
-- material). Each material is taken from its launch warehouse (articol.
-- magazie_implicita_lansare), else from the operator's source warehouse.
-- Collective (arg3 true): one voucher per warehouse for all the lines, a line
-- per material and internal order; individual: one voucher per launch line
-- and warehouse, on the line's internal order. The vouchers are dated arg4,
-- numbered by the database, carry the launch time in data_expediere, and are
-- operated in stock at once (a shortage refuses the whole launch); the lines
-- are stamped. Returns the vouchers issued. A shortage names the warehouse,
-- the material and the products that need it (the vouchers are rolled back,
-- so their line numbers would mean nothing to the operator).
create function o_productie_lansare(arg1 timestamp, arg2 text, arg3 boolean, arg4 date)
returns table (data_doc date, tip_doc varchar, nr_doc varchar)
language plpgsql set jit = off as $$
#variable_conflict use_column
declare
  vdata timestamp(0) := date_trunc('second', arg1);
  vmag_emitent varchar;
  vpl varchar;
  r record;
  g record;
  vnr varchar;
begin
  perform 1 from lans l where l.data_lansare = vdata for update;
  if not found then
    raise exception using errcode = 'QR001',
      message = format('Lansarea din %s nu exista.', to_char(vdata, 'DD.MM.YYYY HH24:MI:SS'));
  end if;
  if not exists (select from lans_prod lp where lp.data_lansare = vdata and lp.data_emitere_bon is null) then
    raise exception using errcode = 'QR001', message = 'Toate produsele sunt lansate in productie!';
  end if;
  if o_stoc_perioada_blocata(arg4, 'BC') then
    raise exception using errcode = 'QR001', message = 'Data document anterioara perioadei contabile!';
  end if;
  select e.magazie_sursa_default, e.eu_punct_lucru into vmag_emitent, vpl from emitent e where e.emitent = arg2;
  select lp.scv, lp.produs, lp.cant_lans < 0 as negativa into r from lans_prod lp
   where lp.data_lansare = vdata and lp.data_emitere_bon is null and coalesce(lp.cant_lans, 0) <= 0
   order by lp.scv limit 1;
  if found and r.negativa then
    raise exception using errcode = 'QR001',
      message = format('Cantitatea trebuie sa fie pozitiva la produsul %s (pozitia %s)', r.produs, r.scv);
  elsif found then
    raise exception using errcode = 'QR001',
      message = format('Cantitate necompletata la produsul %s (pozitia %s)', r.produs, r.scv);
  end if;
  create temp table if not exists tmp_lans_mat (scv integer, com_int varchar, articol varchar, um varchar,
                                                magazie varchar, cant numeric, produs varchar) on commit drop;
  delete from tmp_lans_mat;
  insert into tmp_lans_mat
  select lp.scv, lp.com_int, m.articol, a.um, coalesce(a.magazie_implicita_lansare, vmag_emitent), m.cantitate,
         lp.produs
    from lans_prod lp
    cross join lateral o_productie_materiale(lp.produs, lp.cant_lans, true) m
    join articol a on a.articol = m.articol
   where lp.data_lansare = vdata and lp.data_emitere_bon is null and a.da_nu_stocabil;
  select t.articol into r from tmp_lans_mat t where t.magazie is null order by t.articol limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Nu este definita magazia de lansare pentru articolul %s', r.articol);
  end if;
  -- the materials that orders whose closing has come no longer need go back
  -- to their source before the vouchers lock any lot (o_cmdc_inchideri_ajunse)
  perform o_cmdc_inchideri_ajunse(array(select distinct t.articol from tmp_lans_mat t)::varchar[]);
  create temp table if not exists tmp_lans_bc (data_doc date, tip_doc varchar, nr_doc varchar) on commit drop;
  delete from tmp_lans_bc;
  -- every voucher written first, then the lots locked, the materials checked
  -- and the lines stamped: each voucher is operated with its launch's other
  -- vouchers and stamped lines in place (o_doc_sursa_verif counts them together)
  for g in
    select t.magazie, case when arg3 then null else t.scv end as scv,
           case when arg3 then null else min(t.com_int) end as com_int
      from tmp_lans_mat t
     group by t.magazie, case when arg3 then null else t.scv end
     order by 2 nulls first, 1
  loop
    insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, moneda, curs, eu_punct_lucru,
                     com_int, data_expediere, da_nu_contare, obs_txt)
    values (arg4, 'BC', '', arg2, arg2, g.magazie, 'Lei', 1, vpl, g.com_int, vdata, true,
            'Lansare ' || to_char(vdata, 'DD.MM.YYYY HH24:MI:SS'))
    returning doc.nr_doc into vnr;
    insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, com_int)
    select arg4, 'BC', vnr, row_number() over (order by t.articol, t.com_int), t.articol, t.um, sum(t.cant), t.com_int
      from tmp_lans_mat t
     where t.magazie = g.magazie and (arg3 or t.scv = g.scv)
     group by t.articol, t.um, t.com_int;
    insert into tmp_lans_bc values (arg4, 'BC', vnr);
  end loop;
  -- the lots locked as the discharge locks them, then every material checked
  -- against what its warehouse holds, for all the vouchers together
  for g in select b.data_doc, b.tip_doc, b.nr_doc from tmp_lans_bc b order by b.nr_doc loop
    perform o_stoc_blocheaza_loturi(g.data_doc, g.tip_doc, g.nr_doc);
  end loop;
  select x.magazie, x.articol, x.cant, x.sold, x.produse, x.nr_produse into r
    from (select t.magazie, t.articol, sum(t.cant) as cant,
                 string_agg(distinct t.produs, ', ' order by t.produs) as produse,
                 count(distinct t.produs) as nr_produse,
                 (select coalesce(sum(l.cant_sold), 0)
                    from o_stoc_loturi(t.articol, array(select o_stoc_magazii(t.magazie))) l
                   where l.cant_sold > 0) as sold
            from tmp_lans_mat t
           group by t.magazie, t.articol) x
   where x.cant > x.sold
   order by x.magazie, x.articol limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Stoc insuficient in magazia %s pentru materialul %s (%s %s): necesar %s, in stoc %s',
                       r.magazie, r.articol, case when r.nr_produse > 1 then 'produsele' else 'produsul' end,
                       r.produse, trim_scale(r.cant), trim_scale(r.sold)),
      detail = format('Lansarea din %s', to_char(vdata, 'DD.MM.YYYY HH24:MI:SS'));
  end if;
  update lans_prod lp set data_emitere_bon = localtimestamp(0)
   where lp.data_lansare = vdata and lp.data_emitere_bon is null;
  for g in select b.data_doc, b.tip_doc, b.nr_doc from tmp_lans_bc b order by b.nr_doc loop
    perform o_stoc_scad(g.data_doc, g.tip_doc, g.nr_doc);
  end loop;
  return query select b.data_doc, b.tip_doc, b.nr_doc from tmp_lans_bc b order by b.nr_doc;
end $$;

-- Issues the handover note (NP) of a launch: the launched products into the
-- operator's destination warehouse (else the source one), one line per
-- launch line, dated pdata_np, numbered by the database, with the launch
-- time in data_expediere; not operated and without prices (the
-- post-calculation prices it from the vouchers). Stamps the launch (the
-- stamp goes when the note is deleted or cancelled: 65_lansare_legaturi.sql).
-- Refused while a valid handover note of the launch exists and while a
-- valid voucher of the launch is not operated.
create function o_productie_genereaza_np(pdata_lansare timestamp, pemitent text, pdata_np date)
returns table (ve_nr text, ve_data date)
language plpgsql as $$
#variable_conflict use_column
declare
  l lans;
  vmag varchar;
  vnr varchar;
  v text;
begin
  select * into l from lans x where x.data_lansare = date_trunc('second', pdata_lansare) for update;
  if not found then
    raise exception using errcode = 'QR001',
      message = format('Lansarea din %s nu exista.', to_char(pdata_lansare, 'DD.MM.YYYY HH24:MI:SS'));
  end if;
  -- a valid handover note of the launch (one deleted or cancelled no longer counts)
  v := o_lansare_documente(l.data_lansare, false);
  if v is not null then
    raise exception using errcode = 'QR001', message = 'Nota de predare a lansarii a fost deja emisa',
      detail = v;
  end if;
  if not exists (select from lans_prod lp where lp.data_lansare = l.data_lansare) then
    raise exception using errcode = 'QR001', message = 'Lansarea nu are produse';
  end if;
  if o_stoc_perioada_blocata(pdata_np, 'NP') then
    raise exception using errcode = 'QR001', message = 'Data document anterioara perioadei contabile!';
  end if;
  -- the products are handed over once their materials left stock
  select h.denumire into v from o_doc_detinatori(l.data_lansare::date, 'Lansare', to_char(l.data_lansare, 'HH24:MI:SS')) h
   where h.tip_doc in ('BC', 'BT') and not h.operat
   order by h.data_doc, h.tip_doc, h.nr_doc limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Bonul %s al lansarii nu este operat in stoc, nu se emite nota de predare', v);
  end if;
  select coalesce(e.magazie_dest_default, e.magazie_sursa_default) into vmag from emitent e where e.emitent = pemitent;
  if vmag is null then
    raise exception using errcode = 'QR001', message = 'Emitentul nu are magazie implicita, nu se emite nota de predare';
  end if;
  insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, moneda, curs, eu_punct_lucru,
                   data_expediere, obs_txt)
  values (pdata_np, 'NP', '', pemitent, pemitent, vmag, 'Lei', 1, l.eu_punct_lucru, l.data_lansare,
          'Lansare ' || to_char(l.data_lansare, 'DD.MM.YYYY HH24:MI:SS'))
  returning doc.nr_doc into vnr;
  insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, com_int)
  select pdata_np, 'NP', vnr, lp.scv, lp.produs, a.um, lp.cant_lans, lp.com_int
    from lans_prod lp join articol a on a.articol = lp.produs
   where lp.data_lansare = l.data_lansare order by lp.scv;
  update lans set data_emitere_bon = localtimestamp(0) where data_lansare = l.data_lansare;
  return query select vnr::text, pdata_np;
end $$;

-- What a launch fed: its valid vouchers that took the materials out of stock
-- (its own, and the collective vouchers or transfers of its target date) and
-- its valid handover notes (o_doc_detinatori), named for a refusal
-- ("BC nr 12 din 03.12.2026, NP nr 4 din 04.12.2026"); null when none. With
-- pvouchers false only the handover notes count; with poperate false the
-- valid vouchers count whether operated or not (a stamped line's).
create function o_lansare_documente(pdata_lansare timestamp, pvouchers boolean default true,
                                    poperate boolean default true) returns text
language sql stable as $$
  select string_agg(h.denumire, ', ' order by h.tip_doc, h.data_doc, h.nr_doc)
    from o_doc_detinatori(pdata_lansare::date, 'Lansare', to_char(pdata_lansare, 'HH24:MI:SS')) h
   where (h.tip_doc in ('BC', 'BT') and (h.operat or not poperate) and pvouchers) or h.tip_doc = 'NP'
$$;

-- A launch whose vouchers consumed its materials or whose handover note
-- hands its products over stays as it is: deleted or moved, its lines could
-- be launched again and consume the materials a second time. A line is kept
-- once its vouchers are issued (stamped: while a valid voucher of the
-- launch exists, operated or not) and while a handover note of the launch
-- exists: changed, the note would hand over products whose materials were
-- never consumed. Stamping a line (the vouchers' issue) passes. The
-- launch's own stamp (its handover note issued) is not emptied while a valid
-- handover note of it exists. The refusal names the documents.
create function o_lansare_garda() returns trigger
language plpgsql as $$
declare
  v text;
  vmutare boolean := true;
begin
  if tg_table_name = 'lans' then
    if tg_op = 'UPDATE' then
      vmutare := old.data_lansare is distinct from new.data_lansare;
    end if;
    -- (its stamp emptied: refused only while a valid handover note exists)
    if vmutare or o_lansare_documente(old.data_lansare, false) is not null then
      v := o_lansare_documente(old.data_lansare);
    end if;
    if v is not null then
      raise exception using errcode = 'QR001',
        message = format('Lansarea din %s are documentele emise %s, nu se poate %s',
                         to_char(old.data_lansare, 'DD.MM.YYYY HH24:MI:SS'), v,
                         case when tg_op = 'DELETE' then 'sterge' else 'modifica' end);
    end if;
  else
    -- the cascade of its launch's own deletion, which the launch's rule let through
    if not exists (select from lans l where l.data_lansare = old.data_lansare) then
      return case when tg_op = 'DELETE' then old else new end;
    end if;
    -- a stamped line is held by its launch's valid vouchers, operated or not
    v := o_lansare_documente(old.data_lansare, old.data_emitere_bon is not null, false);
    if v is not null then
      raise exception using errcode = 'QR001',
        message = format('Pozitia %s a lansarii din %s are documentele emise %s, nu se poate %s', old.scv,
                         to_char(old.data_lansare, 'DD.MM.YYYY HH24:MI:SS'), v,
                         case when tg_op = 'DELETE' then 'sterge' else 'modifica' end);
    end if;
  end if;
  return case when tg_op = 'DELETE' then old else new end;
end $$;

create trigger lans_garda before delete on lans
  for each row execute function o_lansare_garda();
create trigger lans_garda_modificare before update on lans
  for each row
  when (old.data_lansare is distinct from new.data_lansare
        or (old.data_emitere_bon is not null and new.data_emitere_bon is null))
  execute function o_lansare_garda();
create trigger lans_prod_garda before delete on lans_prod
  for each row execute function o_lansare_garda();
create trigger lans_prod_garda_modificare before update on lans_prod
  for each row
  when ((old.data_lansare, old.scv, old.produs, old.cant_lans, old.com_int)
        is distinct from (new.data_lansare, new.scv, new.produs, new.cant_lans, new.com_int)
        or (old.data_emitere_bon is not null and old.data_emitere_bon is distinct from new.data_emitere_bon))
  execute function o_lansare_garda();

-- A line is not added to a launch (nor moved onto it) once a valid handover
-- note of the launch exists: its materials would be consumed by the next
-- vouchers while its products are never handed over (a launch has one
-- note). The refusal names the note. The launch is locked first: a note
-- being issued (o_productie_genereaza_np holds the launch) is waited for and
-- then seen.
create function o_lansare_pozitie_noua() returns trigger
language plpgsql as $$
declare
  v text;
begin
  perform 1 from lans l where l.data_lansare = new.data_lansare for key share;
  v := o_lansare_documente(new.data_lansare, false);
  if v is not null then
    raise exception using errcode = 'QR001',
      message = format('Lansarea din %s are documentele emise %s, nu se poate adauga o pozitie',
                       to_char(new.data_lansare, 'DD.MM.YYYY HH24:MI:SS'), v);
  end if;
  return new;
end $$;
create trigger lans_prod_adaugare before insert on lans_prod
  for each row execute function o_lansare_pozitie_noua();
create trigger lans_prod_mutare before update on lans_prod
  for each row when (old.data_lansare is distinct from new.data_lansare) execute function o_lansare_pozitie_noua();
