-- B2B orders turned into client orders (Cmd_C).
--
--   o_gen_cmd_din_b2b(pemitent)      every pending row of the connected
--     portal (b2b_cmd with data_doc null) becomes one order with the lines of
--     b2b_cmd_poz; its key is written back into the row. A row that cannot be
--     taken (unknown partner or article, no lines, no positive quantity) keeps
--     data_doc null and gets the reason in err_msg.
--   o_gen_cmd_din_b2b_qir(pemitent)  every finished row of the suite's own
--     portal (b2b_c with data_finalizare set and data_preluare_furnizor null)
--     becomes one order with the lines of b2b_c_poz; data_preluare_furnizor
--     is set and the order remembered in the row.
--
-- Both lock the source rows first (for update, in key order) and read them
-- again after the lock: a second session taking the same rows waits, then
-- finds them taken and makes nothing (one order per source row). Both return
-- the number of orders made.

-- Orders of the suite's own portal and their lines.
create table if not exists b2b_c (
  id_tranz varchar(31) not null primary key,
  partener varchar(100) not null,
  data_livrare_cmd date,
  obs text,
  data_finalizare timestamp,
  data_preluare_furnizor timestamp,
  user_email_adr varchar(51),
  canal_vanzare varchar(77),
  data_doc date,
  tip_doc varchar(7),
  nr_doc varchar(15),
  err_msg varchar(1000)
);

create table if not exists b2b_c_poz (
  id_tranz varchar(31) not null references b2b_c on update cascade on delete cascade,
  scv integer not null,
  articol varchar(300) not null,
  cant numeric(20,6) not null,
  pret numeric(20,6),
  constraint b2b_c_poz_pk primary key (id_tranz, scv)
);

-- The client's price of an article: its declared price, else the list price.
create or replace function o_b2b_pret(ppartener text, particol text) returns numeric
language sql stable as $$
  select coalesce((select pa.pret_la_client from partener_articol pa
                    where pa.partener = ppartener and pa.articol = particol and pa.moneda = 'Lei'),
                  (select a.pret_vanz_lei from articol a where a.articol = particol), 0)
$$;

-- Why the order of `ppartener` with lines `plines` (articol, cant) cannot be
-- taken; null when it can.
create or replace function o_b2b_motiv_refuz(ppartener text, plines jsonb) returns text
language plpgsql stable as $$
declare
  v jsonb;
begin
  if not exists (select from partener where partener = ppartener) then
    return format('Partenerul %s nu exista in nomenclatorul de parteneri', ppartener);
  end if;
  if jsonb_array_length(coalesce(plines, '[]')) = 0 then
    return 'Comanda nu are linii';
  end if;
  for v in select * from jsonb_array_elements(plines) loop
    if not exists (select from articol where articol = v->>'articol') then
      return format('Articolul %s nu exista in nomenclator', v->>'articol');
    end if;
    if coalesce((v->>'cant')::numeric, 0) <= 0 then
      return format('Articolul %s nu are o cantitate pozitiva', v->>'articol');
    end if;
  end loop;
  return null;
end $$;

-- One client order of `ppartener` with the lines `plines` (articol, cant, pret).
create or replace function o_b2b_cmd_c(pemitent text, ppartener text, plivrare date, pobs text, plines jsonb,
                                       out pdatadoc date, out ptipdoc text, out pnrdoc text)
language plpgsql as $$
declare
  v jsonb;
begin
  -- in lei (the lines' prices), with the partner's defaults as the order editor's pick gives them
  insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, data_emitere, data_livrare, obs_txt,
                   data_scadenta, banca, cont_banca, comisionar, conts_doc, conta_doc)
  select current_date, 'Cmd_C', null, pemitent, ppartener, 'Lei', 1, current_date, plivrare, left(pobs, 200),
         h.data_scadenta, h.banca, h.cont_banca, h.comisionar, h.conts_doc, h.conta_doc
    from o_partener_antet_implicit(ppartener, 'Cmd_C', current_date, 'Lei', true) h
  returning data_doc, tip_doc, nr_doc into pdatadoc, ptipdoc, pnrdoc;
  for v in select * from jsonb_array_elements(plines) loop
    insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva)
    select pdatadoc, ptipdoc, pnrdoc, v->>'articol', a.um, (v->>'cant')::numeric,
           coalesce((v->>'pret')::numeric, o_b2b_pret(ppartener, v->>'articol')), a.proc_tva
      from o_articol_linie_implicit(v->>'articol') a;
  end loop;
end $$;

create or replace function o_gen_cmd_din_b2b(pemitent text, out pnrcomenzi integer)
language plpgsql as $$
declare
  r b2b_cmd;
  v_lines jsonb;
  v_motiv text;
  k record;
begin
  pnrcomenzi := 0;
  -- the pending rows locked in key order; a row another session took while
  -- this one waited no longer qualifies and is left out
  for r in select * from b2b_cmd where data_doc is null order by data_crono for update loop
    select coalesce(jsonb_agg(jsonb_build_object('articol', p.articol, 'cant', p.cant) order by p.articol), '[]')
      into v_lines from b2b_cmd_poz p where p.data_crono = r.data_crono;
    v_motiv := o_b2b_motiv_refuz(r.partener, v_lines);
    if v_motiv is not null then
      update b2b_cmd set err_msg = left(v_motiv, 1000) where data_crono = r.data_crono;
      continue;
    end if;
    select * into k from o_b2b_cmd_c(pemitent, r.partener, null,
                                     format('Comanda B2B %s (%s)', to_char(r.data_crono, 'DD.MM.YYYY HH24:MI:SS'), r.user_ext),
                                     v_lines);
    update b2b_cmd set data_doc = k.pdatadoc, tip_doc = k.ptipdoc, nr_doc = k.pnrdoc, err_msg = null
     where data_crono = r.data_crono;
    pnrcomenzi := pnrcomenzi + 1;
  end loop;
end $$;

create or replace function o_gen_cmd_din_b2b_qir(pemitent text, out pnrcomenzi integer)
language plpgsql as $$
declare
  r b2b_c;
  v_lines jsonb;
  v_motiv text;
  k record;
begin
  pnrcomenzi := 0;
  for r in select * from b2b_c where data_finalizare is not null and data_preluare_furnizor is null
            order by id_tranz for update loop
    select coalesce(jsonb_agg(jsonb_build_object('articol', p.articol, 'cant', p.cant, 'pret', p.pret) order by p.scv), '[]')
      into v_lines from b2b_c_poz p where p.id_tranz = r.id_tranz;
    v_motiv := o_b2b_motiv_refuz(r.partener, v_lines);
    if v_motiv is not null then
      update b2b_c set err_msg = left(v_motiv, 1000) where id_tranz = r.id_tranz;
      continue;
    end if;
    select * into k from o_b2b_cmd_c(pemitent, r.partener, r.data_livrare_cmd,
                                     coalesce(r.obs, format('Comanda B2B %s', r.id_tranz)), v_lines);
    update b2b_c set data_preluare_furnizor = localtimestamp(0), data_doc = k.pdatadoc, tip_doc = k.ptipdoc,
                     nr_doc = k.pnrdoc, err_msg = null
     where id_tranz = r.id_tranz;
    pnrcomenzi := pnrcomenzi + 1;
  end loop;
end $$;
