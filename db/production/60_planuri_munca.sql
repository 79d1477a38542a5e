-- Work plans of the lines of client contracts and orders.
--
-- Each line to be designed or made gets a plan (`up_plan`): operations grouped
-- in activities, each with a duration in working days, a workplace, a
-- predecessor (`scv_operatie_precedenta`, the `scv_operatie` of another row of
-- the same plan) and a lag in working days after it. `o_productie_genereaza_up`
-- copies the standard plan of the article's group (`up_plan_model`);
-- `o_productie_up_zile` computes the proposed dates forward from the line's
-- start over the working days: Monday to Friday, except the days listed in
-- `up_zile_nelucratoare`.
--
-- Refusals (db/ERRORS.md):
--   QR401 'Operatiile planului au o dependenta circulara'
--   QR402 'Perioada pozitiei nu contine nicio zi lucratoare'
--   QR403 'Data de sfarsit este inaintea datei de inceput'
--   QR404 'Aveti deja asociate activitati si operatii la acest produs'

alter table doc add column if not exists data_semnare date;
alter table doc_poz add column if not exists proiectant varchar(100);

-- employees (payroll data; read here)
create table angajat (
  marca varchar(7) primary key,
  nume varchar(30),
  prenume varchar(30)
);

create table up_activitate (
  activitate varchar(100) primary key,
  da_nu_dependenta_de_cantitate boolean not null default false,
  discontinued boolean not null default false
);

create table up_operatie (
  operatie varchar(100) primary key,
  discontinued boolean not null default false
);

-- non-working days besides Saturdays and Sundays (public holidays)
create table up_zile_nelucratoare (
  zi date primary key,
  obs varchar(100)
);

create table up_plan_model (
  grupa_articol varchar(30) not null references grupa_articol on update cascade,
  activitate varchar(100) not null references up_activitate on update cascade,
  operatie varchar(100) not null references up_operatie on update cascade,
  scv_operatie float8 not null,
  durata_zile_operatie integer not null default 1,
  cod_locm_default varchar(10) references locm on update cascade,
  scv_operatie_precedenta float8,
  zile_decalaj_operatie_precedenta integer not null default 0,
  operatie_critica varchar(100),
  constraint up_plan_model_pkey primary key (grupa_articol, activitate, operatie),
  constraint up_plan_model_durata check (durata_zile_operatie >= 0)
);

create table up_plan (
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  scv integer not null,
  activitate varchar(100) not null,
  operatie varchar(100) not null,
  scv_operatie integer not null,
  durata_zile_operatie integer not null default 1,
  cod_locm varchar(10),
  scv_operatie_precedenta float8,
  zile_decalaj_operatie_precedenta integer not null default 0,
  data_incep_propus date,
  data_sf_propus date,
  data_incep_realizat date,
  data_sf_realizat date,
  constraint up_plan_pkey primary key (data_doc, tip_doc, nr_doc, scv, scv_operatie),
  constraint up_plan_operatie_key unique (data_doc, tip_doc, nr_doc, scv, activitate, operatie),
  constraint up_plan_doc_poz_fkey foreign key (data_doc, tip_doc, nr_doc, scv)
    references doc_poz (data_doc, tip_doc, nr_doc, scv) on update cascade on delete cascade,
  constraint up_plan_durata check (durata_zile_operatie >= 0)
);

create table up_plan_angajat (
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  scv integer not null,
  activitate varchar(100) not null,
  operatie varchar(100) not null,
  marca varchar(7) not null references angajat on update cascade,
  constraint up_plan_angajat_pkey primary key (data_doc, tip_doc, nr_doc, scv, activitate, operatie, marca),
  constraint up_plan_angajat_plan_fkey foreign key (data_doc, tip_doc, nr_doc, scv, activitate, operatie)
    references up_plan (data_doc, tip_doc, nr_doc, scv, activitate, operatie)
    on update cascade on delete cascade
);

-- A realised or proposed period that ends before it starts is refused.
create or replace function up_plan_verif_date() returns trigger
language plpgsql as $$
begin
  if new.data_sf_realizat < new.data_incep_realizat or new.data_sf_propus < new.data_incep_propus then
    raise exception using errcode = 'QR403',
      message = 'Data de sfarsit este inaintea datei de inceput',
      detail = format('%s %s %s scv %s operatie %s', new.data_doc, new.tip_doc, new.nr_doc, new.scv, new.operatie);
  end if;
  return new;
end $$;

create trigger up_plan_verif_date before insert or update on up_plan
  for each row execute function up_plan_verif_date();

-- The lines of client contracts and orders, with the dates their plans
-- start from; data_incep, data_sf and com_int are written back to doc_poz.
create view view_doc_poz_up as
select p.data_doc, p.tip_doc, p.nr_doc, d.partener, p.scv, p.articol, p.detaliu_articol, p.cant,
       p.proiectant, d.data_emitere, d.data_semnare, d.data_scadenta, d.data_inchidere,
       p.data_incep, p.data_sf, d.partener_punct_lucru, p.inf_aq, p.lot, p.com_int
  from doc_poz p
  join doc d on d.data_doc = p.data_doc and d.tip_doc = p.tip_doc and d.nr_doc = p.nr_doc
 where p.tip_doc in ('Contr_C', 'Cmd_C');

create or replace function view_doc_poz_up_upd() returns trigger
language plpgsql as $$
begin
  if new.data_sf < new.data_incep then
    raise exception using errcode = 'QR403',
      message = 'Data de sfarsit este inaintea datei de inceput',
      detail = format('%s %s %s scv %s', old.data_doc, old.tip_doc, old.nr_doc, old.scv);
  end if;
  update doc_poz set data_incep = new.data_incep, data_sf = new.data_sf, com_int = new.com_int
   where data_doc = old.data_doc and tip_doc = old.tip_doc and nr_doc = old.nr_doc and scv = old.scv;
  return new;
end $$;

create trigger view_doc_poz_up_upd instead of update on view_doc_poz_up
  for each row execute function view_doc_poz_up_upd();

-- The employees of each operation; marca is inserted, changed and deleted through it.
create view view_up_plan_angajat as
select pa.data_doc, pa.tip_doc, pa.nr_doc, pa.scv, pa.activitate, pa.operatie, pa.marca, a.nume, a.prenume
  from up_plan_angajat pa
  left join angajat a on a.marca = pa.marca;

create or replace function view_up_plan_angajat_dml() returns trigger
language plpgsql as $$
begin
  if tg_op = 'INSERT' then
    insert into up_plan_angajat (data_doc, tip_doc, nr_doc, scv, activitate, operatie, marca)
    values (new.data_doc, new.tip_doc, new.nr_doc, new.scv, new.activitate, new.operatie, new.marca);
    select a.nume, a.prenume into new.nume, new.prenume from angajat a where a.marca = new.marca;
    return new;
  elsif tg_op = 'UPDATE' then
    update up_plan_angajat set marca = new.marca
     where data_doc = old.data_doc and tip_doc = old.tip_doc and nr_doc = old.nr_doc and scv = old.scv
       and activitate = old.activitate and operatie = old.operatie and marca = old.marca;
    select a.nume, a.prenume into new.nume, new.prenume from angajat a where a.marca = new.marca;
    return new;
  end if;
  delete from up_plan_angajat
   where data_doc = old.data_doc and tip_doc = old.tip_doc and nr_doc = old.nr_doc and scv = old.scv
     and activitate = old.activitate and operatie = old.operatie and marca = old.marca;
  return old;
end $$;

create trigger view_up_plan_angajat_dml instead of insert or update or delete on view_up_plan_angajat
  for each row execute function view_up_plan_angajat_dml();

-- Creates the plan of an order line from the standard plan of its article's
-- group; refused when the line already has one. Returns the rows created.
create or replace function o_productie_genereaza_up(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer,
                                                    particol text)
returns integer
language plpgsql as $$
declare
  n integer;
begin
  -- the line first: a second operator waits, then finds its plan
  perform 1 from doc_poz p where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv)
     for update;
  if exists (select from up_plan where data_doc = pdata_doc and tip_doc = ptip_doc and nr_doc = pnr_doc
                                   and scv = pscv) then
    raise exception using errcode = 'QR404',
      message = 'Aveti deja asociate activitati si operatii la acest produs',
      detail = format('%s %s %s scv %s', pdata_doc, ptip_doc, pnr_doc, pscv);
  end if;
  -- the model numbers its operations with fractions; the plan keeps their
  -- order as 1, 2, 3 ... and the predecessors follow the renumbering
  with m as (
    select pm.*, row_number() over (order by pm.scv_operatie, pm.activitate, pm.operatie)::integer as nr
      from up_plan_model pm
      join articol a on a.grupa_articol = pm.grupa_articol
     where a.articol = particol
  )
  insert into up_plan (data_doc, tip_doc, nr_doc, scv, activitate, operatie, scv_operatie, durata_zile_operatie,
                       cod_locm, scv_operatie_precedenta, zile_decalaj_operatie_precedenta)
  select pdata_doc, ptip_doc, pnr_doc, pscv, m.activitate, m.operatie, m.nr, m.durata_zile_operatie,
         m.cod_locm_default, (select min(p.nr) from m p where p.scv_operatie = m.scv_operatie_precedenta),
         m.zile_decalaj_operatie_precedenta
    from m;
  get diagnostics n = row_count;
  return n;
end $$;

-- Recomputes the proposed dates of a line's plan, forward from the line's
-- start (data_incep, else the document's date): an operation without
-- predecessor starts on the first working day of the line; one with a
-- predecessor starts on the working day after the predecessor's end, plus
-- its lag in working days (a negative lag overlaps, never before the line's
-- start); it lasts its duration in working days (0 counts as 1). Returns the
-- last proposed end (null for an empty plan).
create or replace function o_productie_up_zile(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer)
returns date
language plpgsql as $$
declare
  v_start date;
  v_sf date;
  scvs integer[];
  preds float8[];
  durs integer[];
  lags integer[];
  n integer;
  total bigint;
  wd date[];
  first_idx integer;
  pred_pos integer[];
  s_idx integer[];
  e_idx integer[];
  state integer[]; -- 0 not seen, 1 on the stack, 2 done
  stack integer[];
  sp integer;
  i integer;
  t integer;
  p integer;
  last_idx integer;
begin
  select coalesce(p.data_incep, p.data_doc), p.data_sf into v_start, v_sf
    from doc_poz p
   where p.data_doc = pdata_doc and p.tip_doc = ptip_doc and p.nr_doc = pnr_doc and p.scv = pscv;
  if not found then
    return null;
  end if;

  select array_agg(scv_operatie order by scv_operatie), array_agg(scv_operatie_precedenta order by scv_operatie),
         array_agg(greatest(coalesce(durata_zile_operatie, 1), 1) order by scv_operatie),
         array_agg(coalesce(zile_decalaj_operatie_precedenta, 0) order by scv_operatie),
         sum(greatest(coalesce(durata_zile_operatie, 1), 1) + abs(coalesce(zile_decalaj_operatie_precedenta, 0)) + 1)
    into scvs, preds, durs, lags, total
    from up_plan
   where data_doc = pdata_doc and tip_doc = ptip_doc and nr_doc = pnr_doc and scv = pscv;
  n := coalesce(array_length(scvs, 1), 0);

  if v_sf is not null and not exists (
       select from generate_series(v_start, v_sf, interval '1 day') g(d)
        where extract(isodow from g.d) < 6
          and not exists (select from up_zile_nelucratoare z where z.zi = g.d::date)) then
    raise exception using errcode = 'QR402',
      message = 'Perioada pozitiei nu contine nicio zi lucratoare',
      detail = format('%s %s %s scv %s: %s - %s', pdata_doc, ptip_doc, pnr_doc, pscv, v_start, v_sf);
  end if;
  if n = 0 then
    return null;
  end if;

  -- the working days from the line's start, enough for the whole plan in a row
  select array_agg(g.d::date order by g.d) into wd
    from generate_series(v_start,
                         v_start + (total * 7 / 5 + 14
                                    + (select count(*) from up_zile_nelucratoare z where z.zi >= v_start))::integer,
                         interval '1 day') g(d)
   where extract(isodow from g.d) < 6
     and not exists (select from up_zile_nelucratoare z where z.zi = g.d::date);
  first_idx := 1;

  -- where each predecessor sits (the rows are sorted by scv_operatie)
  pred_pos := array_fill(0, array[n]);
  for i in 1 .. n loop
    if preds[i] is not null and preds[i] = trunc(preds[i]) then
      p := o_productie_up_cauta_int(scvs, preds[i]::integer);
      if p <= n and scvs[p] = preds[i]::integer and p <> i then
        pred_pos[i] := p;
      elsif p <= n and scvs[p] = preds[i]::integer then
        raise exception using errcode = 'QR401',
          message = 'Operatiile planului au o dependenta circulara',
          detail = format('%s %s %s scv %s: operatia %s', pdata_doc, ptip_doc, pnr_doc, pscv, scvs[i]);
      end if;
    end if;
  end loop;

  -- each row after its predecessor: a depth-first walk, refusing cycles
  s_idx := array_fill(0, array[n]);
  e_idx := array_fill(0, array[n]);
  state := array_fill(0, array[n]);
  stack := array_fill(0, array[n + 1]);
  for i in 1 .. n loop
    continue when state[i] = 2;
    sp := 1;
    stack[1] := i;
    state[i] := 1;
    while sp > 0 loop
      t := stack[sp];
      p := pred_pos[t];
      if p > 0 and state[p] = 1 then
        raise exception using errcode = 'QR401',
          message = 'Operatiile planului au o dependenta circulara',
          detail = format('%s %s %s scv %s: operatia %s', pdata_doc, ptip_doc, pnr_doc, pscv, scvs[t]);
      elsif p > 0 and state[p] = 0 then
        sp := sp + 1;
        stack[sp] := p;
        state[p] := 1;
      else
        if p > 0 then
          s_idx[t] := greatest(first_idx, e_idx[p] + 1 + lags[t]);
        else
          s_idx[t] := first_idx;
        end if;
        e_idx[t] := s_idx[t] + durs[t] - 1;
        state[t] := 2;
        sp := sp - 1;
      end if;
    end loop;
  end loop;

  update up_plan u
     set data_incep_propus = wd[x.s], data_sf_propus = wd[x.e]
    from unnest(scvs, s_idx, e_idx) x(scv_operatie, s, e)
   where u.data_doc = pdata_doc and u.tip_doc = ptip_doc and u.nr_doc = pnr_doc and u.scv = pscv
     and u.scv_operatie = x.scv_operatie
     and (u.data_incep_propus is distinct from wd[x.s] or u.data_sf_propus is distinct from wd[x.e]);

  select max(e) into last_idx from unnest(e_idx) e;
  return wd[last_idx];
end $$;

-- The index (1-based) of the first element of the sorted array `a` that is
-- not below `v`.
create or replace function o_productie_up_cauta_int(a integer[], v integer) returns integer
language plpgsql immutable as $$
declare
  lo integer := 1;
  hi integer := coalesce(array_length(a, 1), 0) + 1;
  mid integer;
begin
  while lo < hi loop
    mid := (lo + hi) / 2;
    if a[mid] < v then lo := mid + 1; else hi := mid; end if;
  end loop;
  return lo;
end $$;

-- The Gantt rows of the plans of a period: label, operation, proposed dates,
-- order number (the chart's order) and the predecessor (-1 for none). Two
-- rows may carry the same label; the order number keys them.
create or replace function o_productie_gantt_perioada(pdata_incep date, pdata_sf date)
returns table (op text, operatie varchar, data_incep_propus date, ordine integer, data_sf_propus date,
               dep integer)
language sql stable as $$
  select coalesce(p.inf_aq::varchar(30)::text, p.detaliu_articol::text, a.grupa_articol::text,
                  d.partener::varchar(20)::text) || '-' || u.operatie,
         u.operatie, u.data_incep_propus,
         (row_number() over (order by u.operatie, u.data_incep_propus, u.data_doc, u.nr_doc, u.scv,
                                      u.scv_operatie))::integer,
         u.data_sf_propus, coalesce(u.scv_operatie_precedenta::integer, -1)
    from up_plan u
    join doc_poz p on p.data_doc = u.data_doc and p.tip_doc = u.tip_doc and p.nr_doc = u.nr_doc and p.scv = u.scv
    left join articol a on a.articol = p.articol
    join doc d on d.data_doc = u.data_doc and d.tip_doc = u.tip_doc and d.nr_doc = u.nr_doc
   where u.data_incep_propus between pdata_incep and pdata_sf
      or u.data_sf_propus between pdata_incep and pdata_sf
$$;
