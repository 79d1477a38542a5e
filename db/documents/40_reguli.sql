-- Rules the database keeps on documents besides totals and numbers.

-- Header writes:
--  * ultima_modif_emitent / ultima_modif_data: the session's operator
--    (qir.emitent) and the moment, on every insert and on every update a
--    client issues (not on the totals' own updates);
--  * the totals kept by the database are never taken from the client: a new
--    header starts at 0 (the lines and links add to it) and a client's update
--    keeps the stored totals. Kinds whose totals are not kept from lines
--    (tip_doc.val_din_pozitii false) take val_mon, val_mon_marfa, val_mon_tva,
--    the excise and advance totals from the client.
--    The database's own triggers (pg_trigger_depth() > 0) write them.
-- On insert these are applied by the numbering trigger (o_doc_numerotare,
-- 30_numerotare.sql: one call per header); on update by doc_stampila_modif.
create function o_doc_stampila() returns trigger
language plpgsql as $$
declare
  vdin_pozitii boolean;
begin
  new.ultima_modif_emitent := qir_emitent();
  new.ultima_modif_data := localtimestamp(0);
  select t.val_din_pozitii into vdin_pozitii from tip_doc t where t.tip_doc = new.tip_doc;
  if coalesce(vdin_pozitii, true) then
    new.val_mon := old.val_mon; new.val_mon_marfa := old.val_mon_marfa; new.val_mon_tva := old.val_mon_tva;
    new.val_mon_avans := old.val_mon_avans; new.val_mon_avans_tva := old.val_mon_avans_tva;
    new.val_mon_acciza := old.val_mon_acciza;
  end if;
  new.val_mon_inc := old.val_mon_inc; new.val_mon_pl := old.val_mon_pl;
  new.val_mon_inc_previz := old.val_mon_inc_previz; new.val_mon_pl_previz := old.val_mon_pl_previz;
  new.val_mon_inc_gar := old.val_mon_inc_gar; new.val_mon_pl_gar := old.val_mon_pl_gar;
  new.val_mon_dimin_negru := old.val_mon_dimin_negru; new.val_mon_dimin_rosu := old.val_mon_dimin_rosu;
  return new;
end $$;

-- Updates issued by the database's own triggers (the totals;
-- pg_trigger_depth() > 0 when the condition is checked) skip it and pay no call.
create trigger doc_stampila_modif before update on doc
  for each row when (pg_trigger_depth() = 0) execute function o_doc_stampila();

-- A document whose stock operation is in force (data_stoc set) cannot be
-- deleted, nor one that a valid document holds (below); any other deletion
-- takes its lines and links with it (cascades).
create function o_doc_stergere() returns trigger
language plpgsql as $$
begin
  if old.data_stoc is not null then
    raise exception using errcode = 'QR001',
      message = 'Document operat in stoc! Anulati operarea in stoc inainte de stergere.',
      detail = concat_ws('; ', format('%s %s din %s', old.tip_doc, old.nr_doc, to_char(old.data_doc, 'DD.MM.YYYY')),
                         o_doc_detinatori_text(old.data_doc, old.tip_doc, old.nr_doc));
  end if;
  return old;
end $$;

create trigger doc_stergere before delete on doc
  for each row execute function o_doc_stergere();

-- A document that a valid document holds (16_detinute.sql: a settlement, a
-- storno link either side, a document generated or associated from it,
-- lines naming its lines) is not deleted, as it is not cancelled: the
-- refusal (QRH01) names the holder, which goes first. (Named to run after
-- the narrower guards of a kind, whose texts say more: doc_stergere_cmdc.)
create function o_doc_tinut_stergere() returns trigger
language plpgsql as $$
declare
  v text;
begin
  v := o_doc_detinator(old.data_doc, old.tip_doc, old.nr_doc, 'antet');
  if v is not null then
    perform o_doc_detinut_refuz(old, v, 'nu se poate sterge');
  end if;
  return old;
end $$;

create trigger doc_tinut_stergere before delete on doc
  for each row execute function o_doc_tinut_stergere();

-- Lines (trigger doc_poz_scv, before insert or update):
--  * a line inserted without scv gets the document's largest scv + 1. The
--    first such line of a document in a statement locks the header (the
--    sessions numbering lines of one document take turns; the totals' update
--    locks it anyway) and reads the largest scv from the primary key; the
--    statement remembers the last number it gave (setting qir.doc_poz_scv,
--    "scv|document", emptied by doc_poz_scv_start before every insert
--    statement), so its next lines of the same document need no lookup. A
--    typed scv of that document moves the remembered number up;
--  * ultima_modif_emitent / ultima_modif_data from the session's operator.
create function o_doc_poz_scv_start() returns trigger
language plpgsql as $$
declare
  v text;
begin
  v := set_config('qir.doc_poz_scv', '', true);  -- an assignment, not a query
  return null;
end $$;

-- The next scv of a document, its header locked (for a statement's first
-- line of it). Index lookups always (see o_doc_numerotare).
create function o_doc_poz_scv_urmator(pdata_doc date, ptip_doc text, pnr_doc text) returns integer
language plpgsql set jit = off set enable_seqscan = off as $$
declare
  vscv integer;
begin
  perform from doc d
   where d.data_doc = pdata_doc and d.tip_doc = ptip_doc and d.nr_doc = pnr_doc
     for no key update;
  select coalesce(max(p.scv), 0) + 1 into vscv
    from doc_poz p
   where p.data_doc = pdata_doc and p.tip_doc = ptip_doc and p.nr_doc = pnr_doc;
  return vscv;
end $$;

create function o_doc_poz_scv() returns trigger
language plpgsql as $$
declare
  vdoc text;
  vultim text;
  vpoz integer;
begin
  if tg_op = 'INSERT' then
    vdoc := new.data_doc::text || '|' || new.tip_doc || '|' || new.nr_doc;
    vultim := current_setting('qir.doc_poz_scv', true);
    vpoz := strpos(vultim, '|');
    if vpoz > 0 and substr(vultim, vpoz + 1) = vdoc then
      if new.scv is null then
        new.scv := left(vultim, vpoz - 1)::integer + 1;
      elsif new.scv <= left(vultim, vpoz - 1)::integer then
        vdoc := null;  -- nothing to remember
      end if;
    elsif new.scv is null then
      new.scv := o_doc_poz_scv_urmator(new.data_doc, new.tip_doc, new.nr_doc);
    else
      vdoc := null;  -- a typed number of another document
    end if;
    if vdoc is not null then
      vultim := set_config('qir.doc_poz_scv', new.scv::text || '|' || vdoc, true);
    end if;
  end if;
  new.ultima_modif_emitent := qir_emitent();
  new.ultima_modif_data := localtimestamp(0);
  return new;
end $$;

create trigger doc_poz_scv_start before insert on doc_poz
  for each statement execute function o_doc_poz_scv_start();
-- The stamp of a new line is its columns' defaults; the row trigger runs on
-- insert only for a line it has work for: a line to number, any line while a
-- number is remembered (a typed number moves it), and a line whose client
-- gave stamp values of its own (they are replaced). A statement of typed
-- numbers (the generated documents, imports) then costs no call per line.
alter table doc_poz alter column ultima_modif_emitent set default qir_emitent();
alter table doc_poz alter column ultima_modif_data set default localtimestamp(0);
create trigger doc_poz_scv before insert on doc_poz
  for each row
  when (new.scv is null or current_setting('qir.doc_poz_scv', true) <> ''
        or new.ultima_modif_emitent is distinct from nullif(current_setting('qir.emitent', true), '')
        or new.ultima_modif_data is distinct from localtimestamp(0))
  execute function o_doc_poz_scv();
create trigger doc_poz_scv_modif before update on doc_poz
  for each row execute function o_doc_poz_scv();

-- Generation links. Every function that makes a document from another calls
-- o_gen_link(new document, source): it writes the source as the new header's
-- base document (data_doc_baza, tip_doc_baza, nr_doc_baza) and records the
-- doc_creare row (once). Both documents must exist.
create function o_gen_link(pdata_doc date, ptip_doc text, pnr_doc text,
                           pdata_doc_sursa date, ptip_doc_sursa text, pnr_doc_sursa text) returns void
language plpgsql as $$
begin
  if not exists (select from doc where data_doc = pdata_doc_sursa and tip_doc = ptip_doc_sursa
                                   and nr_doc = pnr_doc_sursa) then
    raise exception using errcode = 'QR001', message = format('Documentul sursa %s %s din %s nu exista.',
      ptip_doc_sursa, pnr_doc_sursa, to_char(pdata_doc_sursa, 'DD.MM.YYYY'));
  end if;
  update doc set data_doc_baza = pdata_doc_sursa, tip_doc_baza = ptip_doc_sursa, nr_doc_baza = pnr_doc_sursa
   where data_doc = pdata_doc and tip_doc = ptip_doc and nr_doc = pnr_doc;
  if not found then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s %s din %s nu exista.', ptip_doc, pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'));
  end if;
  insert into doc_creare (data_doc, tip_doc, nr_doc, data_doc_sursa, tip_doc_sursa, nr_doc_sursa)
  values (pdata_doc, ptip_doc, pnr_doc, pdata_doc_sursa, ptip_doc_sursa, pnr_doc_sursa)
  on conflict do nothing;
end $$;

-- The action log. o_actiuni_doc_ins appends one row (cand = the moment of the
-- call, not of the transaction's start, so a row written after another
-- session's committed row is newer); the document must exist.
create function o_actiuni_doc_ins(pcine text, pce text, pdata_doc date, ptip_doc text, pnr_doc text)
returns boolean
language plpgsql as $$
begin
  if pce is null or pce = '' then
    raise exception using errcode = 'QR001', message = 'Actiunea documentului lipseste.';
  end if;
  if not exists (select from doc where data_doc = pdata_doc and tip_doc = ptip_doc and nr_doc = pnr_doc) then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s %s din %s nu exista.', ptip_doc, pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'));
  end if;
  insert into actiuni_doc (data_doc, tip_doc, nr_doc, ce, cine, cand)
  values (pdata_doc, ptip_doc, pnr_doc, pce, pcine, clock_timestamp()::timestamp);
  return true;
end $$;

-- The lock state of each document that has one: its newest 'blocatG' /
-- 'deblocatG' row (newest by cand, then by the row's sequence number).
create view view_actiuni_doc_blocare as
select distinct on (data_doc, tip_doc, nr_doc)
       data_doc, tip_doc, nr_doc, ce, cine, cand, ce = 'blocatG' as blocat,
       ce || ' ' || coalesce(cine, '') || ' ' || to_char(cand, 'DD.MM.YYYY HH24:MI:SS') as ce_cine
  from actiuni_doc
 where ce in ('blocatG', 'deblocatG')
 order by data_doc, tip_doc, nr_doc, cand desc, actiuni_doc_id desc;

-- True when the document is locked.
create function o_doc_blocat(pdata_doc date, ptip_doc text, pnr_doc text) returns boolean
language sql stable as $$
  select coalesce((select a.ce = 'blocatG' from actiuni_doc a
                    where a.data_doc = pdata_doc and a.tip_doc = ptip_doc and a.nr_doc = pnr_doc
                      and a.ce in ('blocatG', 'deblocatG')
                    order by a.cand desc, a.actiuni_doc_id desc limit 1), false)
$$;

-- A client document (delivery note, client or export invoice, client order)
-- in a currency other than lei always carries its rate: a header inserted,
-- or updated so that its currency, rate or kind change, in a foreign
-- currency whose rate is missing, 0 or 1 is refused with the currency
-- pick's text, naming the document. Lei (the currency "Lei", or none) has
-- the rate 1. A header stored before this rule keeps what it has while
-- none of those columns changes, so the totals the database keeps from its
-- lines still follow them. Every road that writes such a header looks the
-- rate up at the document's date (the editors' partner and currency picks,
-- the generations and copies: o_curs_doc); a credit keeps the rate of the
-- document it credits. (Named to run after the numbering trigger, so that
-- the refusal names the number given.)
create function o_doc_curs_valuta() returns trigger
language plpgsql as $$
begin
  if tg_op = 'UPDATE'
     and (old.moneda, old.curs, old.tip_doc) is not distinct from (new.moneda, new.curs, new.tip_doc) then
    return new;
  end if;
  raise exception using errcode = 'QR001',
    message = format('Completati cursul valutar al monedei la data documentului! (%s %s din %s, moneda %s)',
                     new.tip_doc, new.nr_doc, to_char(new.data_doc, 'DD.MM.YYYY'), new.moneda),
    detail = format('curs %s', coalesce(trim_scale(new.curs)::text, 'necompletat'));
end $$;

create trigger doc_valuta_curs before insert or update on doc
  for each row
  when (new.tip_doc in ('AVZ_C', 'FactCI', 'FactCE', 'Cmd_C')
        and coalesce(nullif(btrim(new.moneda), ''), 'Lei') <> 'Lei'
        and (new.curs is null or new.curs in (0, 1)))
  execute function o_doc_curs_valuta();
