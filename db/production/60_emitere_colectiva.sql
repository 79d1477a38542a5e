-- Collective stock documents for production:
--  * o_productie_lansare_bc_cumulat_loc / _bt_cumulat_loc: the consumption
--    (or transfer) vouchers of all the launches of one target date whose
--    lines have no voucher yet;
--  * o_productie_lansare_bc_din_np: one consumption voucher for the materials
--    of a day's handover notes, which it links to the voucher.
-- Each call is one statement: everything it issues, operates and stamps is
-- committed together or not at all.

-- The launches a collective voucher (BC or BT of a target date) was issued
-- for: one voucher serves the launches of the date whose products are of its
-- location, and one launch is served by the vouchers of its products'
-- locations. The voucher holds the launch as a launch's own vouchers do
-- (o_doc_detinatori): the launch is neither deleted nor moved, nor its
-- stamped lines changed, while the voucher is valid.
create table lans_doc (
  data_lansare timestamp(0) not null references lans on update cascade on delete cascade,
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  constraint lans_doc_pk primary key (data_lansare, data_doc, tip_doc, nr_doc),
  constraint lans_doc_doc_fk foreign key (data_doc, tip_doc, nr_doc)
    references doc on update cascade on delete cascade
);
create index lans_doc_doc on lans_doc (data_doc, tip_doc, nr_doc);

-- The materials of the unissued launch lines of one target date, exploded
-- per product (each product once, for its summed quantity) and cumulated per
-- location of the product (produs.loc). Semi-finished components are consumed
-- as they are; non-stockable leaves are no material.
create function o_productie_lansare_materiale_loc(pdata date)
returns table (loc varchar, articol varchar, um varchar, cant numeric)
language sql stable as $$
  with prod as (
    select lp.produs, pr.loc, sum(lp.cant_lans) as cant
      from lans l
      join lans_prod lp on lp.data_lansare = l.data_lansare
      left join produs pr on pr.produs = lp.produs
     where l.data_pentru_care_se_lanseaza = pdata and lp.data_emitere_bon is null
     group by lp.produs, pr.loc
  )
  select p.loc, m.articol, a.um, sum(m.cantitate)
    from prod p
    cross join lateral o_productie_materiale(p.produs, p.cant, true) m
    join articol a on a.articol = m.articol
   where a.da_nu_stocabil
   group by p.loc, m.articol, a.um
$$;

-- The vouchers (BC, or BT with ptip 'BT') of one target date: one per
-- location of the launched products, from the issuer's default source
-- warehouse (a transfer goes to its default destination warehouse), dated
-- the target date, numbered by the database and operated in stock (a
-- shortage refuses everything); the launch lines are stamped and each
-- voucher linked to the launches it serves (lans_doc). Refused when
-- the date has no line left to issue, a line lacks its quantity or a product
-- its structure, or the issuer lacks the warehouses.
create function o_productie_lansare_cumulat_loc(pdata_lans timestamp, pemitent text, ptip text)
returns table (data_doc date, tip_doc varchar, nr_doc varchar)
language plpgsql set jit = off as $$
#variable_conflict use_column
declare
  vdata date := pdata_lans::date;
  e emitent;
  r record;
  g record;
  vnr varchar;
begin
  if pdata_lans is null then
    raise exception using errcode = 'QR001', message = 'Nu ati selectat nici o data pentru care se lanseaza!';
  end if;
  -- the launches of the date, locked: a second click waits and then finds nothing left
  perform 1 from lans l where l.data_pentru_care_se_lanseaza = vdata order by l.data_lansare for update;
  if not exists (select from lans l join lans_prod lp on lp.data_lansare = l.data_lansare
                  where l.data_pentru_care_se_lanseaza = vdata and lp.data_emitere_bon is null) then
    raise exception using errcode = 'QR001',
      message = format('Nu exista lansari fara bon emis pentru data %s', to_char(vdata, 'DD.MM.YYYY'));
  end if;
  if o_stoc_perioada_blocata(vdata, ptip) then
    raise exception using errcode = 'QR001', message = 'Data document anterioara perioadei contabile!';
  end if;
  select * into e from emitent x where x.emitent = pemitent;
  if e.magazie_sursa_default is null then
    raise exception using errcode = 'QR001', message = 'Completati magazie_sursa_default pentru emitent';
  end if;
  if ptip = 'BT' and e.magazie_dest_default is null then
    raise exception using errcode = 'QR001', message = 'Completati magazie_dest_default pentru emitent';
  end if;
  select lp.produs, lp.scv into r from lans l join lans_prod lp on lp.data_lansare = l.data_lansare
   where l.data_pentru_care_se_lanseaza = vdata and lp.data_emitere_bon is null
     and (coalesce(lp.cant_lans, 0) <= 0 or not exists (select from structura s where s.produs = lp.produs))
   order by lp.data_lansare, lp.scv limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Produsul %s (pozitia %s) nu are cantitate sau structura', r.produs, r.scv);
  end if;
  create temp table if not exists tmp_lans_loc (loc varchar, articol varchar, um varchar, cant numeric)
    on commit drop;
  delete from tmp_lans_loc;
  insert into tmp_lans_loc select * from o_productie_lansare_materiale_loc(vdata);
  create temp table if not exists tmp_lans_loc_doc (data_doc date, tip_doc varchar, nr_doc varchar) on commit drop;
  delete from tmp_lans_loc_doc;
  for g in select distinct t.loc from tmp_lans_loc t order by t.loc nulls first loop
    insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, magazie_dest, moneda, curs,
                     eu_punct_lucru, loc, da_nu_contare, obs_txt)
    values (vdata, ptip, '', pemitent, pemitent, e.magazie_sursa_default,
            case when ptip = 'BT' then e.magazie_dest_default end, 'Lei', 1, e.eu_punct_lucru, g.loc, true,
            'Lansari pentru ' || to_char(vdata, 'DD.MM.YYYY'))
    returning doc.nr_doc into vnr;
    insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant)
    select vdata, ptip, vnr, row_number() over (order by t.articol), t.articol, t.um, t.cant
      from tmp_lans_loc t where t.loc is not distinct from g.loc;
    insert into tmp_lans_loc_doc values (vdata, ptip, vnr);
    insert into lans_doc (data_lansare, data_doc, tip_doc, nr_doc)
    select distinct l.data_lansare, vdata, ptip, vnr
      from lans l
      join lans_prod lp on lp.data_lansare = l.data_lansare
      left join produs pr on pr.produs = lp.produs
     where l.data_pentru_care_se_lanseaza = vdata and lp.data_emitere_bon is null
       and pr.loc is not distinct from g.loc;
  end loop;
  -- every voucher written, linked and the lines stamped before the first is
  -- operated: each is operated with the launches' other vouchers and stamped
  -- lines in place (o_doc_sursa_verif counts them together)
  update lans_prod lp set data_emitere_bon = localtimestamp(0)
    from lans l
   where l.data_lansare = lp.data_lansare and l.data_pentru_care_se_lanseaza = vdata
     and lp.data_emitere_bon is null;
  for g in select t.data_doc, t.tip_doc, t.nr_doc from tmp_lans_loc_doc t order by t.nr_doc loop
    perform o_stoc_scad(g.data_doc, g.tip_doc, g.nr_doc);
  end loop;
  return query select t.data_doc, t.tip_doc, t.nr_doc from tmp_lans_loc_doc t order by t.nr_doc;
end $$;

create function o_productie_lansare_bc_cumulat_loc(data_lans timestamp, emitent text)
returns table (data_doc date, tip_doc varchar, nr_doc varchar)
language sql as $$ select * from o_productie_lansare_cumulat_loc($1, $2, 'BC') $$;

create function o_productie_lansare_bt_cumulat_loc(data_lans timestamp, emitent text)
returns table (data_doc date, tip_doc varchar, nr_doc varchar)
language sql as $$ select * from o_productie_lansare_cumulat_loc($1, $2, 'BT') $$;

-- One consumption voucher for the materials of the handover notes (NP) of
-- one day that have no base document yet: each handed-over product exploded
-- for its quantity, cumulated per material, from the issuer's default source
-- warehouse; dated that day, numbered by the database and operated. The
-- notes it used (and only those) get the voucher as their base document.
-- Only operated, not cancelled notes count, and never the note of a launch
-- (data_expediere = its launch time): the launch's own vouchers consumed its
-- materials already. Refused when the day has no such note, or a product has
-- no structure.
create function o_productie_lansare_bc_din_np(pdata_lansare timestamp, pemitent text)
returns table (vnr_bc text)
language plpgsql set jit = off as $$
#variable_conflict use_column
declare
  vdata date := pdata_lansare::date;
  vmag varchar;
  vpl varchar;
  vnr varchar;
  r record;
begin
  create temp table if not exists tmp_np_bc (data_doc date, tip_doc varchar, nr_doc varchar) on commit drop;
  delete from tmp_np_bc;
  -- the day's notes, locked: a second call waits and then finds them linked
  insert into tmp_np_bc
  select x.data_doc, x.tip_doc, x.nr_doc
    from (select d.data_doc, d.tip_doc, d.nr_doc from doc d
           where d.tip_doc = 'NP' and d.data_doc = vdata and d.data_doc_baza is null
             and d.data_stoc is not null and d.data_anulare is null
             and not exists (select from lans l where l.data_lansare = d.data_expediere)
           order by d.nr_doc for update) x;
  if not found then
    raise exception using errcode = 'QR001',
      message = format('Nu exista note de predare fara bon de consum in %s', to_char(vdata, 'DD.MM.YYYY'));
  end if;
  if o_stoc_perioada_blocata(vdata, 'BC') then
    raise exception using errcode = 'QR001', message = 'Data document anterioara perioadei contabile!';
  end if;
  select e.magazie_sursa_default, e.eu_punct_lucru into vmag, vpl from emitent e where e.emitent = pemitent;
  if vmag is null then
    raise exception using errcode = 'QR001', message = 'Completati magazie_sursa_default pentru emitent';
  end if;
  select p.articol, p.nr_doc into r
    from tmp_np_bc d join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc)
   where not exists (select from structura s where s.produs = p.articol)
   order by p.nr_doc, p.scv limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Produsul %s din nota de predare %s nu are structura', r.articol, r.nr_doc);
  end if;
  insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, moneda, curs, eu_punct_lucru,
                   da_nu_contare, obs_txt)
  values (vdata, 'BC', '', pemitent, pemitent, vmag, 'Lei', 1, vpl, true,
          'Note de predare din ' || to_char(vdata, 'DD.MM.YYYY'))
  returning doc.nr_doc into vnr;
  insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant)
  select vdata, 'BC', vnr, row_number() over (order by x.articol), x.articol, a.um, x.cant
    from (select m.articol, sum(m.cantitate) as cant
            from (select p.articol as produs, sum(p.cant) as cant
                    from tmp_np_bc d join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc)
                   group by p.articol) np
            cross join lateral o_productie_materiale(np.produs, np.cant, true) m
           group by m.articol) x
    join articol a on a.articol = x.articol
   where a.da_nu_stocabil and x.cant <> 0;
  if not found then
    raise exception using errcode = 'QR001', message = 'Notele de predare nu consuma materiale';
  end if;
  perform o_stoc_scad(vdata, 'BC', vnr);
  update doc d set data_doc_baza = vdata, tip_doc_baza = 'BC', nr_doc_baza = vnr
    from tmp_np_bc t
   where (d.data_doc, d.tip_doc, d.nr_doc) = (t.data_doc, t.tip_doc, t.nr_doc);
  insert into doc_creare (data_doc, tip_doc, nr_doc, data_doc_sursa, tip_doc_sursa, nr_doc_sursa)
  select vdata, 'BC', vnr, t.data_doc, t.tip_doc, t.nr_doc from tmp_np_bc t
  on conflict do nothing;
  return query select vnr::text;
end $$;
