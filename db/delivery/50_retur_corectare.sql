-- A delivery note's return by lots and the quantity correction of one line.
--
-- The return: the operator's return note (saved, still without lines) takes
-- back chosen quantities of another discharged note of the same partner into
-- the very lots that note took them from, at that note's sale prices. The
-- work rows (candidates, then the chosen note's takes with the quantities
-- typed) are each session's own. o_aviz_retur_pe_loturi locks the returned
-- note first (and, in key order with it, the notes an invoice billed
-- together with it: o_fact_surse_comune_blocheaza), then the return note,
-- and writes lines, takes and the stock
-- mark in one transaction: two operators returning from one note get one
-- return and one refusal.
--
-- The correction: one line of a discharged note gets the quantities typed
-- per lot (the session's rows of aoferta_stoc_pe_lot, db/invoices): its
-- quantity becomes their sum and its takes those quantities.
--
-- Refusals (db/ERRORS.md), all QR001:
--   "Pentru generare, avizul nu trebuie sa aiba deja pozitii!"
--   "Nu ati ales nicio cantitate de returnat"
--   "Cantitatea returnata trebuie sa fie mai mica sau egala cu cant initiala!"
--   "Cantitatea returnata trebuie sa fie pozitiva!"
--   "Avizul <nr> din <data> a fost deja returnat"
--   "Operatiune refuzata! Marfa a fost receptionata in magazia <m> prin NIR
--    <nr> din <data>: anulati intai operarea in stoc a acestuia"
--   "Avizul de retur trebuie sa fie al aceluiasi partener"
--   "Avizul <nr> din <data> nu este operat in stoc sau este anulat"
--   "Avizul de retur este operat in stoc sau anulat"
--   "Data document anterioara perioadei contabile!" (the return note's date locked)
--   "Avizul de retur nu poate fi anterior avizului <nr> din <data>"
--   "Avizul de retur trebuie sa fie din magazia <m> a loturilor returnate"
--   "Operatiune refuzata! Documentul nu este operat"
--   "Cantitatea pe lot nu poate fi negativa"
--   "Lotul <nr>/<scv> nu este un lot al articolului <a> in magazia <m>"
--   "Stoc insuficient la pozitia <scv> (<articol>)"

create table if not exists temp_selectie_avize_retur (
  id bigint generated always as identity,
  session_key text not null default qir_session_key(),
  data_doc date,
  tip_doc varchar(7),
  nr_doc varchar(15),
  val_mon numeric(20,4),
  partener varchar(100),
  selectat boolean not null default false,
  constraint temp_selectie_avize_retur_pk primary key (id)
);
create index if not exists temp_selectie_avize_retur_sesiune on temp_selectie_avize_retur (session_key);

create table if not exists temp_genavzretur (
  id bigint generated always as identity,
  session_key text not null default qir_session_key(),
  secventa bigint,
  data_doc date,
  tip_doc varchar(7),
  nr_doc varchar(15),
  scv integer,
  articol varchar(300),
  um varchar(5),
  proc_tva numeric(20,6),
  pret_vanzare numeric(20,6),
  pret_nir numeric(20,6),
  cant numeric(20,6),
  cant_retur numeric(20,6),
  lot varchar(50),
  data_expirare date,
  data_nir date,
  tip_nir varchar(7),
  nr_nir varchar(15),
  scv_nir integer,
  constraint temp_genavzretur_pk primary key (id)
);
create index if not exists temp_genavzretur_sesiune on temp_genavzretur (session_key);

-- A typed quantity is refused at once, the row keeping its value.
create function o_aviz_retur_cant_verif() returns trigger
language plpgsql as $$
begin
  if new.cant_retur is not null and new.cant_retur < 0 then
    raise exception using errcode = 'QR001', message = 'Cantitatea returnata trebuie sa fie pozitiva!';
  end if;
  if new.cant_retur is not null and new.cant_retur > coalesce(new.cant, 0) then
    raise exception using errcode = 'QR001',
      message = 'Cantitatea returnata trebuie sa fie mai mica sau egala cu cant initiala!',
      detail = format('lot %s, cantitate initiala %s', new.lot, trim_scale(new.cant));
  end if;
  return new;
end $$;
create trigger temp_genavzretur_cant before insert or update on temp_genavzretur
  for each row execute function o_aviz_retur_cant_verif();

-- The valid note of the same kind whose lines name a note's lines (its
-- return, or its red copy: o_doc_detinatori), named for a refusal; null
-- when none.
create function o_aviz_retur_existent(pdata_doc date, ptip_doc text, pnr_doc text) returns text
language sql stable as $$
  select h.denumire
    from o_doc_detinatori(pdata_doc, ptip_doc, pnr_doc) h
   where h.tip_doc = ptip_doc and h.rol in ('retur', 'pozitie')
   order by h.data_doc, h.nr_doc
   limit 1
$$;

-- The partner's notes of a kind that may be returned from: positive value,
-- not cancelled, discharged, and not returned already by a valid note of
-- that kind (o_aviz_retur_existent: a note returned from already is not
-- offered again; a cancelled return holds nothing).
-- Fills the session's candidate rows, none ticked; answers their number.
create function o_aviz_retur_candidati(ptip_doc text, ppartener text) returns integer
language plpgsql as $$
declare
  vn integer;
begin
  delete from temp_selectie_avize_retur where session_key = qir_session_key();
  insert into temp_selectie_avize_retur (data_doc, tip_doc, nr_doc, val_mon, partener)
  select d.data_doc, d.tip_doc, d.nr_doc, d.val_mon, d.partener
    from doc d
   where d.tip_doc = ptip_doc and d.val_mon > 0 and d.data_anulare is null and d.data_stoc is not null
     and d.partener = ppartener
     and o_aviz_retur_existent(d.data_doc, d.tip_doc, d.nr_doc) is null
   order by d.data_doc desc, d.tip_doc, d.nr_doc;
  get diagnostics vn = row_count;
  return vn;
end $$;

-- The takes of the first ticked candidate's lines, one row per line and lot
-- taken from, numbered within the note by line and lot; none ticked: none.
create function o_aviz_retur_loturi() returns integer
language plpgsql as $$
declare
  c record;
  vn integer;
begin
  delete from temp_genavzretur where session_key = qir_session_key();
  select t.data_doc, t.tip_doc, t.nr_doc into c from temp_selectie_avize_retur t
   where t.session_key = qir_session_key() and t.selectat
   order by t.id limit 1;
  if not found then
    return 0;
  end if;
  insert into temp_genavzretur (secventa, data_doc, tip_doc, nr_doc, scv, articol, um, proc_tva, pret_vanzare,
                                pret_nir, cant, lot, data_expirare, data_nir, tip_nir, nr_nir, scv_nir)
  select row_number() over (order by p.scv, nir.lot, nir.data_doc, nir.nr_doc, nir.scv),
         p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.articol, p.um, p.proc_tva, p.pret,
         o_stoc_lot_pret(nir.data_doc, nir.tip_doc, nir.nr_doc, nir.scv), s.cant, nir.lot, nir.data_expirare,
         nir.data_doc, nir.tip_doc, nir.nr_doc, nir.scv
    from doc_poz p
    join doc_poz_stoc s on (s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e) = (p.data_doc, p.tip_doc, p.nr_doc, p.scv)
    join doc_poz nir on (nir.data_doc, nir.tip_doc, nir.nr_doc, nir.scv) = (s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i)
   where (p.data_doc, p.tip_doc, p.nr_doc) = (c.data_doc, c.tip_doc, c.nr_doc) and s.cant > 0
   order by p.scv, nir.data_expirare, nir.lot;
  get diagnostics vn = row_count;
  return vn;
end $$;

-- The return note's lines and takes from the session's typed quantities:
-- each returned lot one line numbered by its row's sequence, at the sale
-- price of the line it returns, with the negated quantity, pointing to that
-- line, giving the quantity back to that very lot; the note marked
-- discharged on its own date. Every lot returned in full: " AVIZE DIMINUATE"
-- in the remarks of both notes.
create function o_aviz_retur_pe_loturi(pdata_doc date, ptip_doc text, pnr_doc text) returns integer
language plpgsql as $$
declare
  c record;
  s doc;
  d doc;
  r record;
  vn integer;
  vretur text;
begin
  select distinct t.data_doc, t.tip_doc, t.nr_doc into c from temp_genavzretur t
   where t.session_key = qir_session_key() and coalesce(t.cant_retur, 0) <> 0;
  if not found then
    raise exception using errcode = 'QR001', message = 'Nu ati ales nicio cantitate de returnat';
  end if;
  -- the returned note first (with the notes an invoice billed together with it, in key order: the check
  -- at commit of a cumulated invoice's line locks them all), then the return note
  perform o_fact_surse_comune_blocheaza(c.data_doc, c.tip_doc, c.nr_doc);
  s := o_doc_antet(c.data_doc, c.tip_doc, c.nr_doc, true);
  if s.data_stoc is null or s.data_anulare is not null then
    raise exception using errcode = 'QR001', message = format('Avizul %s din %s nu este operat in stoc sau este anulat',
      s.nr_doc, to_char(s.data_doc, 'DD.MM.YYYY'));
  end if;
  d := o_doc_antet_deschis(pdata_doc, ptip_doc, pnr_doc, 'Avizul de retur este operat in stoc sau anulat');
  if o_stoc_perioada_blocata(d.data_doc, d.tip_doc) then
    raise exception using errcode = 'QR001', message = 'Data document anterioara perioadei contabile!',
      detail = format('%s %s din %s', d.tip_doc, d.nr_doc, to_char(d.data_doc, 'DD.MM.YYYY'));
  end if;
  if d.data_doc < s.data_doc then
    raise exception using errcode = 'QR001', message = format('Avizul de retur nu poate fi anterior avizului %s din %s',
      s.nr_doc, to_char(s.data_doc, 'DD.MM.YYYY'));
  end if;
  if exists (select from doc_poz p where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)) then
    raise exception using errcode = 'QR001', message = 'Pentru generare, avizul nu trebuie sa aiba deja pozitii!';
  end if;
  if d.partener is distinct from s.partener then
    raise exception using errcode = 'QR001', message = 'Avizul de retur trebuie sa fie al aceluiasi partener';
  end if;
  vretur := o_aviz_retur_existent(s.data_doc, s.tip_doc, s.nr_doc);
  if vretur is not null then
    raise exception using errcode = 'QR001',
      message = format('Avizul %s din %s a fost deja returnat', s.nr_doc, to_char(s.data_doc, 'DD.MM.YYYY')),
      detail = 'prin ' || vretur;
  end if;
  -- goods an operated receipt made from the note holds in its destination
  -- do not come back to the note's lots
  perform o_doc_receptie_refuz(s.data_doc, s.tip_doc, s.nr_doc);
  -- the typed quantities against what each line took from each lot now
  select t.lot, t.scv, t.cant_retur, coalesce(k.cant, 0) as cant into r
    from temp_genavzretur t
    left join doc_poz_stoc k on (k.data_doc_e, k.tip_doc_e, k.nr_doc_e, k.scv_e) = (t.data_doc, t.tip_doc, t.nr_doc, t.scv)
                            and (k.data_doc_i, k.tip_doc_i, k.nr_doc_i, k.scv_i) = (t.data_nir, t.tip_nir, t.nr_nir, t.scv_nir)
   where t.session_key = qir_session_key() and coalesce(t.cant_retur, 0) <> 0
     and (t.cant_retur < 0 or t.cant_retur > coalesce(k.cant, 0))
   order by t.secventa limit 1;
  if found then
    raise exception using errcode = 'QR001', message = case when r.cant_retur < 0
        then 'Cantitatea returnata trebuie sa fie pozitiva!'
        else 'Cantitatea returnata trebuie sa fie mai mica sau egala cu cant initiala!' end,
      detail = format('pozitia %s, lot %s, luat %s, returnat %s', r.scv, r.lot, trim_scale(r.cant), trim_scale(r.cant_retur));
  end if;
  -- the goods go back into the very lots the note took them from: the return
  -- note is of the warehouse set those lots lie in
  select t.lot, l.magazie_sursa into r
    from temp_genavzretur t
    join doc l on (l.data_doc, l.tip_doc, l.nr_doc) = (t.data_nir, t.tip_nir, t.nr_nir)
   where t.session_key = qir_session_key() and coalesce(t.cant_retur, 0) <> 0
     and coalesce(l.magazie_sursa <> all (array(select o_stoc_magazii(d.magazie_sursa))), true)
   order by t.secventa limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Avizul de retur trebuie sa fie din magazia %s a loturilor returnate', r.magazie_sursa),
      detail = format('magazia avizului de retur: %s, lot %s', coalesce(d.magazie_sursa, ''), r.lot);
  end if;
  perform set_config('qir.stoc_operare', 'da', true);
  insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, pret, proc_tva, cant, lot, data_expirare,
                       data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial)
  select pdata_doc, ptip_doc, pnr_doc, t.secventa, t.articol, t.um, t.pret_vanzare, t.proc_tva, -t.cant_retur,
         t.lot, t.data_expirare, t.data_doc, t.tip_doc, t.nr_doc, t.scv
    from temp_genavzretur t
   where t.session_key = qir_session_key() and coalesce(t.cant_retur, 0) <> 0
   order by t.secventa;
  get diagnostics vn = row_count;
  insert into doc_poz_stoc (data_doc_i, tip_doc_i, nr_doc_i, scv_i, data_doc_e, tip_doc_e, nr_doc_e, scv_e, cant)
  select t.data_nir, t.tip_nir, t.nr_nir, t.scv_nir, pdata_doc, ptip_doc, pnr_doc, t.secventa, -t.cant_retur
    from temp_genavzretur t
   where t.session_key = qir_session_key() and coalesce(t.cant_retur, 0) <> 0;
  if not exists (select from temp_genavzretur t
                  where t.session_key = qir_session_key() and t.cant <> coalesce(t.cant_retur, 0)) then
    update doc set obs_txt = coalesce(obs_txt, '') || ' AVIZE DIMINUATE'
     where (data_doc, tip_doc, nr_doc) in ((s.data_doc, s.tip_doc, s.nr_doc), (pdata_doc, ptip_doc, pnr_doc));
  end if;
  update doc set data_stoc = pdata_doc, da_nu_scazut_total_stoc = true
   where (data_doc, tip_doc, nr_doc) = (pdata_doc, ptip_doc, pnr_doc);
  perform o_actiuni_doc_ins(qir_emitent(), left(format('retur pe loturi din %s %s', s.tip_doc, s.nr_doc), 50),
                            pdata_doc, ptip_doc, pnr_doc);
  perform set_config('qir.stoc_operare', '', true);
  return vn;
end $$;

-- The correction of one line of a discharged note: its quantity becomes the
-- sum of the session's quantities per lot, its takes those quantities (one
-- per lot of the article in the note's warehouse set); the header stamped
-- again and the correction logged. The checks, the sum and the write are
-- those of the invoice's re-operation of a line
-- (o_oferta_stoc_pe_scv_reoperare, db/invoices/30_factura_stoc.sql).
create function o_oferta_stoc_pe_scv_lot_data_expirare_corectare(pdatadoc date, ptipdoc text, pnrdoc text,
                                                                 pscv integer) returns boolean
language sql as $$
  select o_oferta_stoc_pe_scv_reoperare(pdatadoc, ptipdoc, pnrdoc, pscv, true)
$$;
