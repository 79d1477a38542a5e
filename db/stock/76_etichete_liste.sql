-- The label lists of a goods receipt that the label printer's reports read
-- through their own connection: ordinary tables, each operator's rows under
-- the key of their session, so that two operators listing at once keep
-- their own rows.
--   eticheta_list  the ticked articles of the receipt's label source
--   codbare_list   one row per line of the receipt (the bar codes), made
--                  one row per copy by o_multipl_poz_nir_cb
create table eticheta_list (
  session_key text not null default qir_session_key(),
  articol varchar(200) not null,
  cod_bare varchar(20),
  cod_art text,
  nr_buc_dorite integer,
  da_nu_listare boolean not null default true,
  adaos numeric(20,6),
  pret_raft numeric(20,6),
  proc_tva numeric(12,6),
  um varchar(5),
  constraint eticheta_list_pk primary key (session_key, articol)
);

create table codbare_list (
  session_key text not null default qir_session_key(),
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  scv integer not null,
  copie integer not null default 1,
  articol varchar(200) not null,
  cod_bare varchar(20),
  cod_art text,
  nr_buc_dorite integer,
  da_nu_listare boolean not null default true,
  adaos numeric(20,6),
  pret_raft numeric(20,6),
  proc_tva numeric(12,6),
  um varchar(5),
  constraint codbare_list_pk primary key (session_key, data_doc, tip_doc, nr_doc, scv, copie)
);

-- The bar codes of a receipt, one row per line: the line's number, its
-- article's codes, the copies wanted (the line's quantity rounded up, at
-- least one), ticked, the line's delivery markup and shelf price without
-- VAT (as the label source has them: the delivery price, else the
-- article's sale price).
create function o_zebra_stoc_listare_cod_bare_din_doc(pdata_doc date, ptip_doc text, pnr_doc text,
    peu_punct_lucru text)
returns table (data_doc date, tip_doc varchar, nr_doc varchar, scv integer, articol varchar, cod_bare varchar,
               cod_art text, nr_buc_dorite integer, da_nu_listare boolean, adaos numeric, pret_raft numeric,
               proc_tva numeric, um varchar)
language sql stable as $$
  select p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.articol, left(a.cod_bare, 20)::varchar, a.cod_art,
         greatest(1, ceil(coalesce(p.cant, 0)))::integer, true, p.adaos,
         coalesce(p.adaos, a.pret_vanz_lei, 0), coalesce(p.proc_tva, a.proc_tva), coalesce(p.um, a.um)
    from doc_poz p
    join articol a on a.articol = p.articol
   where p.data_doc = pdata_doc and p.tip_doc = ptip_doc and p.nr_doc = pnr_doc and coalesce(p.cant, 0) > 0
   order by p.articol, p.scv
$$;

-- The lists rebuilt for a receipt (the caller's rows only); the rows made.
create function o_stoc_eticheta_list_refa(pdata_doc date, ptip_doc text, pnr_doc text, peu_punct_lucru text)
returns integer
language plpgsql as $$
declare
  n integer;
begin
  delete from eticheta_list where session_key = qir_session_key();
  insert into eticheta_list (articol, cod_bare, cod_art, nr_buc_dorite, da_nu_listare, adaos, pret_raft, proc_tva, um)
  select s.articol, left(s.cod_bare, 20), s.cod_art, s.nr_buc_dorite, s.da_nu_listare, s.adaos, s.pret_raft,
         s.proc_tva, s.um
    from o_stoc_listare_cod_bare_din_doc(pdata_doc, ptip_doc, pnr_doc, peu_punct_lucru) s
   where s.da_nu_listare;
  get diagnostics n = row_count;
  return n;
end $$;

create function o_stoc_codbare_list_refa(pdata_doc date, ptip_doc text, pnr_doc text, peu_punct_lucru text)
returns integer
language plpgsql as $$
declare
  n integer;
begin
  delete from codbare_list where session_key = qir_session_key();
  insert into codbare_list (data_doc, tip_doc, nr_doc, scv, articol, cod_bare, cod_art, nr_buc_dorite,
                            da_nu_listare, adaos, pret_raft, proc_tva, um)
  select s.data_doc, s.tip_doc, s.nr_doc, s.scv, s.articol, s.cod_bare, s.cod_art, s.nr_buc_dorite,
         s.da_nu_listare, s.adaos, s.pret_raft, s.proc_tva, s.um
    from o_zebra_stoc_listare_cod_bare_din_doc(pdata_doc, ptip_doc, pnr_doc, peu_punct_lucru) s;
  get diagnostics n = row_count;
  return n;
end $$;

-- The caller's bar-code rows of a receipt made one row per copy before the
-- print: a ticked row wanting n copies becomes n rows (copie 1..n) of one
-- copy each; unticked rows are left as they are. A second call finds every
-- ticked row at one copy and changes nothing. Copies below one, or not a
-- whole number of them, are refused with the row named. Returns the rows to
-- print.
create function o_multipl_poz_nir_cb(pdatadoc date, ptipdoc text, pnrdoc text) returns integer
language plpgsql as $$
declare
  r record;
  n integer;
begin
  select * into r from codbare_list c
   where c.session_key = qir_session_key() and (c.data_doc, c.tip_doc, c.nr_doc) = (pdatadoc, ptipdoc, pnrdoc)
     and c.da_nu_listare and coalesce(c.nr_buc_dorite, 0) < 1
   order by c.scv limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Numarul de bucati dorite al articolului %s (pozitia %s) trebuie sa fie cel putin 1!',
                       r.articol, r.scv);
  end if;
  insert into codbare_list (session_key, data_doc, tip_doc, nr_doc, scv, copie, articol, cod_bare, cod_art,
                            nr_buc_dorite, da_nu_listare, adaos, pret_raft, proc_tva, um)
  select c.session_key, c.data_doc, c.tip_doc, c.nr_doc, c.scv, c.copie + k, c.articol, c.cod_bare, c.cod_art, 1,
         true, c.adaos, c.pret_raft, c.proc_tva, c.um
    from codbare_list c
    cross join generate_series(1, c.nr_buc_dorite - 1) k
   where c.session_key = qir_session_key() and (c.data_doc, c.tip_doc, c.nr_doc) = (pdatadoc, ptipdoc, pnrdoc)
     and c.da_nu_listare and c.nr_buc_dorite > 1;
  update codbare_list c set nr_buc_dorite = 1
   where c.session_key = qir_session_key() and (c.data_doc, c.tip_doc, c.nr_doc) = (pdatadoc, ptipdoc, pnrdoc)
     and c.da_nu_listare and c.nr_buc_dorite > 1;
  select count(*) into n from codbare_list c
   where c.session_key = qir_session_key() and (c.data_doc, c.tip_doc, c.nr_doc) = (pdatadoc, ptipdoc, pnrdoc)
     and c.da_nu_listare;
  return n;
end $$;
