-- What another document holds does not change.
--
-- A document that a valid (not cancelled) document holds keeps what the
-- holder reads of it, whatever writes it (a window, a function, plain SQL).
-- The holders:
--   * everything o_doc_detinatori names (documents generated or associated,
--     lines naming its lines, takes of its lots, a voucher's handover note, a
--     repair line's documents);
--   * the financial documents that settle it (doc_fin, foreseen amounts
--     included) and the storno documents linked to it (doc_dimin, either
--     side).
-- What is held:
--   * always: its key (data_doc, tip_doc, nr_doc: the links go by key; the
--     settlements and storno links follow a renamed key by their cascades),
--     its cancellation, its base document (data/tip/nr_doc_baza, once set:
--     not cleared) and its own generation links (doc_creare);
--   * for a settlement, a storno link or an invoice made from it: also its
--     partner, currency, rate and kind (tip_doc_fel);
--   * for goods taken, received or delivered from it (by an operated holder,
--     an invoice, a return or a take): the held lines'
--     article, quantity (not raised: more is left to deliver or bill), value
--     (pret, pret_mon, val_stoc) and number (a client order's line: its
--     article and number; lowered down to what was delivered, and what is
--     left of it repriced), their
--     deletion, and its stock operation (not cancelled: an invoice, a
--     document whose lines name its lines or took its lots, an operated
--     receipt of what it sent);
--   * what no holder reads stays editable (remarks, delivery address, a due
--     date within the rules ...).
-- A generation link (doc_creare) of a valid document is not removed while it
-- still carries something: the document is held or operated, or its lines
-- still name the source's lines (or share its costs); a generation undone
-- removes those lines first. A base document is not cleared on a held
-- document, nor changed on an operated one whose goods came from it
-- (o_doc_din_baza); a base that only names a document (a supplier's number,
-- one of our documents typed afterwards) is the operator's text, corrected.
-- Renaming a kind, a partner or a currency carries its documents along: the
-- old name no longer exists, and nothing is refused. The cascades of a
-- document's own deletion or renaming pass (the old key no longer exists).
-- The triggers fire only when a held field is written (when clauses; the
-- totals the database keeps on every line and header do not pay them), and
-- are named to run after the narrower guards, whose texts say more
-- (triggers of one event run in name order).
--
-- Refusals: errcode QRH01 (a window that sent the change takes its stored
-- values back), the text naming the holder:
--   "Documentul <tip> nr <nr> din <data> este detinut de <holder>: <what> nu se mai modifica"
--   "Documentul <tip> nr <nr> din <data> este detinut de <holder>: nu se poate anula"
--   "Pozitia <scv> (<articol>) a documentului ... este detinuta de <holder>: ..."
--   "Legatura documentului ... cu ... nu se poate sterge|modifica: ..."
-- (plpgsql: the tables it reads are created by the areas loaded after this
-- file; their names are resolved at the first call)

-- The first holder of a document for what is asked, named as a refusal
-- names it ("FactCI nr 12 din 05.03.2026"); null when none holds it.
--   pce 'antet'  any holder
--   pce 'cheie'  a holder whose link names its key (settlements and storno
--                links follow a renamed key by their cascades)
--   pce 'bani'   a settlement, a storno link, an invoice made from it
--   pce 'stoc'   a holder of its stock operation
create function o_doc_detinator(pdata_doc date, ptip_doc varchar, pnr_doc varchar, pce text) returns text
language plpgsql stable as $$
declare
  v text;
begin
  if pce in ('antet', 'bani') then
    select format('%s nr %s din %s', x.tip_doc, x.nr_doc, to_char(x.data_doc, 'DD.MM.YYYY')) into v
      from (select f.data_doc_fin as data_doc, f.tip_doc_fin as tip_doc, f.nr_doc_fin as nr_doc
              from doc_fin f
             where (f.data_doc_com, f.tip_doc_com, f.nr_doc_com) = (pdata_doc, ptip_doc, pnr_doc)
            union all
            select m.data_doc_rosu, m.tip_doc_rosu, m.nr_doc_rosu
              from doc_dimin m
             where (m.data_doc_negru, m.tip_doc_negru, m.nr_doc_negru) = (pdata_doc, ptip_doc, pnr_doc)
            union all
            select m.data_doc_negru, m.tip_doc_negru, m.nr_doc_negru
              from doc_dimin m
             where (m.data_doc_rosu, m.tip_doc_rosu, m.nr_doc_rosu) = (pdata_doc, ptip_doc, pnr_doc)) k
      join doc x on (x.data_doc, x.tip_doc, x.nr_doc) = (k.data_doc, k.tip_doc, k.nr_doc)
     where x.data_anulare is null and (x.data_doc, x.tip_doc, x.nr_doc) <> (pdata_doc, ptip_doc, pnr_doc)
     order by x.data_doc, x.tip_doc, x.nr_doc limit 1;
    if v is not null then
      return v;
    end if;
  end if;
  select h.denumire into v
    from o_doc_detinatori(pdata_doc, ptip_doc, pnr_doc) h
   where pce in ('antet', 'cheie')
      or (h.tip_doc like 'Fact%' and (pce = 'bani' or h.rol <> 'retur'))
      or (pce = 'stoc'
          and ((h.rol in ('pozitie', 'consum') and h.tip_doc <> 'BC')
               or (h.operat and exists (select from tip_doc t where t.tip_doc = h.tip_doc and t.stoc_intrare))))
   order by h.data_doc, h.tip_doc, h.nr_doc limit 1;
  return v;
end $$;

create function o_doc_detinut_refuz(d doc, pholder text, pce text) returns void
language plpgsql stable as $$
begin
  raise exception using errcode = 'QRH01',
    message = format('Documentul %s nr %s din %s este detinut de %s: %s', d.tip_doc, d.nr_doc,
                     to_char(d.data_doc, 'DD.MM.YYYY'), pholder, pce),
    detail = concat_ws('; ', format('%s %s din %s', d.tip_doc, d.nr_doc, to_char(d.data_doc, 'DD.MM.YYYY')),
                       o_doc_detinatori_text(d.data_doc, d.tip_doc, d.nr_doc));
end $$;

-- A base document named with what it has ("FactFI nr 12 din 05.03.2026",
-- "nr FL-X" when only its number was typed).
create function o_doc_baza_text(ptip_doc varchar, pnr_doc varchar, pdata_doc date) returns text
language sql immutable as $$
  select concat_ws(' ', nullif(ptip_doc, ''), 'nr ' || pnr_doc, 'din ' || to_char(pdata_doc, 'DD.MM.YYYY'))
$$;

-- Whether a document's goods came from its base document: a generation or
-- an association ties the two (doc_creare, either way: the handover notes of
-- a collective voucher have the voucher as base), its lines name the base's
-- lines, its cost shares name the base, or it took from the base's lots. A
-- base that ties nothing was typed: the operator's text, whatever it names.
create function o_doc_din_baza(d doc) returns boolean
language plpgsql stable as $$
begin
  if d.nr_doc_baza is null
     or not exists (select from doc b where (b.data_doc, b.tip_doc, b.nr_doc)
                                            = (d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza)) then
    return false;
  end if;
  return exists (select from doc_creare k
                  where (k.data_doc, k.tip_doc, k.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc)
                    and (k.data_doc_sursa, k.tip_doc_sursa, k.nr_doc_sursa)
                        = (d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza))
      or exists (select from doc_creare k
                  where (k.data_doc, k.tip_doc, k.nr_doc) = (d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza)
                    and (k.data_doc_sursa, k.tip_doc_sursa, k.nr_doc_sursa) = (d.data_doc, d.tip_doc, d.nr_doc))
      or exists (select from doc_poz q
                  where (q.data_doc, q.tip_doc, q.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc)
                    and (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial)
                        = (d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza))
      or exists (select from nir_poz_doc_sursa_poz n
                  where (n.data_doc, n.tip_doc, n.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc)
                    and (n.data_doc_sursa, n.tip_doc_sursa, n.nr_doc_sursa)
                        = (d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza))
      or exists (select from nir_poz_alte_chelt n
                  where (n.data_doc, n.tip_doc, n.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc)
                    and (n.data_doc_sursa, n.tip_doc_sursa, n.nr_doc_sursa)
                        = (d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza))
      or exists (select from doc_poz_stoc s
                  where (s.data_doc_e, s.tip_doc_e, s.nr_doc_e) = (d.data_doc, d.tip_doc, d.nr_doc)
                    and (s.data_doc_i, s.tip_doc_i, s.nr_doc_i) = (d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza));
end $$;

-- The header.
create function o_doc_detinut_antet() returns trigger
language plpgsql as $$
declare
  v text;
begin
  -- a renamed kind carries its documents along
  if old.tip_doc <> new.tip_doc and not exists (select from tip_doc t where t.tip_doc = old.tip_doc) then
    return new;
  end if;
  if (old.data_doc, old.tip_doc, old.nr_doc) is distinct from (new.data_doc, new.tip_doc, new.nr_doc) then
    v := o_doc_detinator(old.data_doc, old.tip_doc, old.nr_doc, 'cheie');
    if v is not null then
      perform o_doc_detinut_refuz(old, v, 'data, tipul si numarul nu se mai modifica');
    end if;
  end if;
  if old.data_anulare is distinct from new.data_anulare then
    v := o_doc_detinator(old.data_doc, old.tip_doc, old.nr_doc, 'antet');
    if v is not null then
      perform o_doc_detinut_refuz(old, v, 'nu se poate anula');
    end if;
  end if;
  -- the base document: not cleared on a held document (nor changed on a
  -- voucher, which its handover note finds by the base they share), nor
  -- changed on an operated one whose goods came from it (a base typed, a
  -- supplier's invoice number or one of our documents named afterwards, is
  -- corrected; nor is one of ours put in place of a typed one); a
  -- generation that adds a source (o_gen_link) moves it to the new source
  if old.nr_doc_baza is not null and old.data_anulare is null
     and (old.data_doc_baza, old.tip_doc_baza, old.nr_doc_baza)
         is distinct from (new.data_doc_baza, new.tip_doc_baza, new.nr_doc_baza) then
    if new.nr_doc_baza is null or old.tip_doc = 'BC' then
      v := o_doc_detinator(old.data_doc, old.tip_doc, old.nr_doc, 'antet');
      if v is not null then
        perform o_doc_detinut_refuz(old, v, 'documentul de baza nu se mai modifica');
      end if;
    end if;
    if old.data_stoc is not null and o_doc_din_baza(old) then
      raise exception using errcode = 'QRH01',
        message = format('Documentul %s nr %s din %s este operat in stoc din %s: documentul de baza nu se mai '
                         'modifica', old.tip_doc, old.nr_doc, to_char(old.data_doc, 'DD.MM.YYYY'),
                         o_doc_baza_text(old.tip_doc_baza, old.nr_doc_baza, old.data_doc_baza));
    end if;
    if old.data_stoc is not null
       and exists (select from doc b where (b.data_doc, b.tip_doc, b.nr_doc)
                                           = (new.data_doc_baza, new.tip_doc_baza, new.nr_doc_baza)) then
      raise exception using errcode = 'QRH01',
        message = format('Documentul %s nr %s din %s este operat in stoc: documentul de baza nu devine %s',
                         old.tip_doc, old.nr_doc, to_char(old.data_doc, 'DD.MM.YYYY'),
                         o_doc_baza_text(new.tip_doc_baza, new.nr_doc_baza, new.data_doc_baza));
    end if;
  end if;
  if old.tip_doc_fel is distinct from new.tip_doc_fel or old.curs is distinct from new.curs
     or (old.partener is distinct from new.partener and exists (select from partener p where p.partener = old.partener))
     or (old.moneda is distinct from new.moneda and exists (select from moneda m where m.moneda = old.moneda)) then
    v := o_doc_detinator(old.data_doc, old.tip_doc, old.nr_doc, 'bani');
    if v is not null then
      perform o_doc_detinut_refuz(old, v,
        case when old.partener is distinct from new.partener then 'partenerul nu se mai modifica'
             when old.moneda is distinct from new.moneda then 'moneda nu se mai modifica'
             when old.curs is distinct from new.curs then 'cursul nu se mai modifica'
             else 'felul documentului nu se mai modifica' end);
    end if;
  end if;
  -- (a client order's stamp follows what it holds in its reservation
  -- warehouse, written by the stock functions: once it holds nothing, its
  -- receipts and transfers are history, not holders of a stock operation)
  if old.data_stoc is not null and new.data_stoc is null
     and not (old.tip_doc = 'Cmd_C' and current_setting('qir.stoc_operare', true) = 'da'
              and not o_cmdc_rezervare_tine(old.data_doc, old.tip_doc, old.nr_doc)) then
    v := o_doc_detinator(old.data_doc, old.tip_doc, old.nr_doc, 'stoc');
    if v is not null then
      perform o_doc_detinut_refuz(old, v, 'operarea in stoc nu se poate anula');
    end if;
  end if;
  return new;
end $$;

create trigger doc_tinut_garda before update on doc
  for each row
  when ((old.data_doc, old.tip_doc, old.nr_doc, old.data_anulare, old.data_doc_baza, old.tip_doc_baza,
         old.nr_doc_baza, old.partener, old.moneda, old.curs, old.tip_doc_fel)
        is distinct from
        (new.data_doc, new.tip_doc, new.nr_doc, new.data_anulare, new.data_doc_baza, new.tip_doc_baza,
         new.nr_doc_baza, new.partener, new.moneda, new.curs, new.tip_doc_fel)
        or (old.data_stoc is not null and new.data_stoc is null))
  execute function o_doc_detinut_antet();

-- A line: whether anything may hold it, read by the indexes alone (a line
-- nobody names pays nothing more); then its holders.
create function o_doc_poz_detinator(pdata_doc date, ptip_doc varchar, pnr_doc varchar, pscv integer) returns text
language plpgsql stable as $$
declare
  v text;
begin
  if not (exists (select from doc_poz q
                   where (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial, q.scv_initial)
                         = (pdata_doc, ptip_doc, pnr_doc, pscv))
          or exists (select from doc_poz_stoc s
                      where (s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i) = (pdata_doc, ptip_doc, pnr_doc, pscv)
                        and (s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e) <> (pdata_doc, ptip_doc, pnr_doc, pscv))
          or exists (select from nir_poz_doc_sursa_poz n
                      where (n.data_doc_sursa, n.tip_doc_sursa, n.nr_doc_sursa, n.scv_sursa)
                            = (pdata_doc, ptip_doc, pnr_doc, pscv))
          or exists (select from doc h
                      where (h.data_doc_baza, h.tip_doc_baza, h.nr_doc_baza) = (pdata_doc, ptip_doc, pnr_doc)
                        and h.nr_doc_baza is not null and h.scv = pscv)
          or ptip_doc in ('RepServ', 'BC')) then
    return null;
  end if;
  -- goods taken, received or delivered: by an operated holder (a receipt or
  -- note not operated yet checks what it is made from when it is operated;
  -- a voucher takes the materials of what it names, which is priced from
  -- it), an invoice, a return or a take
  select h.denumire into v
    from o_doc_detinatori(pdata_doc, ptip_doc, pnr_doc, pscv) h
   where (h.operat and h.tip_doc <> 'BC') or h.tip_doc like 'Fact%' or h.rol in ('retur', 'consum')
   order by h.data_doc, h.tip_doc, h.nr_doc limit 1;
  return v;
end $$;

create function o_doc_poz_detinut_refuz(p doc_poz, pholder text, pce text) returns void
language plpgsql stable as $$
begin
  raise exception using errcode = 'QRH01',
    message = format('Pozitia %s (%s) a documentului %s nr %s din %s este detinuta de %s: %s', p.scv, p.articol,
                     p.tip_doc, p.nr_doc, to_char(p.data_doc, 'DD.MM.YYYY'), pholder, pce);
end $$;

create function o_doc_poz_detinut() returns trigger
language plpgsql as $$
declare
  v text;
begin
  -- the cascade of its header's renaming (the header passed its own guard)
  if (old.data_doc, old.tip_doc, old.nr_doc) is distinct from (new.data_doc, new.tip_doc, new.nr_doc)
     and not exists (select from doc d
                      where (d.data_doc, d.tip_doc, d.nr_doc) = (old.data_doc, old.tip_doc, old.nr_doc)) then
    return new;
  end if;
  -- an operated document's lines: the stock guard refuses the change itself,
  -- once per statement, with its own text (the quantity of a reserved
  -- client order's line it lets through is judged below, as an unreserved one)
  if (old.articol, o_stoc_garda_cant(old.tip_doc, old.cant, new.cant), old.data_doc, old.tip_doc, old.nr_doc)
     is distinct from (new.articol, new.cant, new.data_doc, new.tip_doc, new.nr_doc)
     and current_setting('qir.stoc_operare', true) is distinct from 'da'
     and exists (select from doc d where (d.data_doc, d.tip_doc, d.nr_doc) = (old.data_doc, old.tip_doc, old.nr_doc)
                                     and d.data_stoc is not null and o_stoc_garda_operat(d)) then
    return new;
  end if;
  -- a quantity raised leaves more to deliver or to bill: only a lower one
  -- (or another sign) is held
  if (old.data_doc, old.tip_doc, old.nr_doc, old.scv, old.articol, old.pret, old.pret_mon, old.val_stoc)
     is not distinct from (new.data_doc, new.tip_doc, new.nr_doc, new.scv, new.articol, new.pret, new.pret_mon,
                           new.val_stoc)
     and sign(old.cant) = sign(new.cant) and abs(new.cant) >= abs(old.cant) then
    return new;
  end if;
  -- a client order's line: what was made from it took its article and
  -- quantity and keeps its own price; the line is lowered down to what was
  -- delivered of it (doc_poz_cmdc_sub_livrat) and what is left of it is
  -- repriced, as long as something is left before or after the edit: one
  -- edit that lowers and reprices passes as the repricing and the lowering
  -- done one after the other do
  if old.tip_doc = 'Cmd_C'
     and (old.data_doc, old.tip_doc, old.nr_doc, old.scv, old.articol, old.val_stoc)
         is not distinct from (new.data_doc, new.tip_doc, new.nr_doc, new.scv, new.articol, new.val_stoc)
     and old.cant > 0 and new.cant > 0
     and ((old.pret, old.pret_mon) is not distinct from (new.pret, new.pret_mon)
          or greatest(old.cant, new.cant)
             > (select r.cant_livrata + r.cant_mutata from view_cmdc_poz_rest r
                 where (r.data_doc, r.tip_doc, r.nr_doc, r.scv) = (old.data_doc, old.tip_doc, old.nr_doc, old.scv)))
  then
    return new;
  end if;
  v := o_doc_poz_detinator(old.data_doc, old.tip_doc, old.nr_doc, old.scv);
  if v is not null then
    perform o_doc_poz_detinut_refuz(old, v,
      'articolul, cantitatea, valoarea si numarul pozitiei nu se mai modifica');
  end if;
  return new;
end $$;

create trigger doc_poz_tinut_garda before update on doc_poz
  for each row
  when ((old.data_doc, old.tip_doc, old.nr_doc, old.scv, old.articol, old.cant, old.pret, old.pret_mon, old.val_stoc)
        is distinct from
        (new.data_doc, new.tip_doc, new.nr_doc, new.scv, new.articol, new.cant, new.pret, new.pret_mon, new.val_stoc))
  execute function o_doc_poz_detinut();

-- Deleted lines, once per statement (not the cascade of their header's
-- deletion: a document's deletion takes its lines and links with it, as its
-- own kind's guards allow).
create function o_doc_poz_detinut_stergere() returns trigger
language plpgsql as $$
declare
  r record;
  v text;
begin
  for r in
    select o.* from vechi o
     where exists (select from doc d where (d.data_doc, d.tip_doc, d.nr_doc) = (o.data_doc, o.tip_doc, o.nr_doc))
       and (exists (select from doc_poz q
                    where (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial, q.scv_initial)
                          = (o.data_doc, o.tip_doc, o.nr_doc, o.scv))
        or exists (select from nir_poz_doc_sursa_poz n
                    where (n.data_doc_sursa, n.tip_doc_sursa, n.nr_doc_sursa, n.scv_sursa)
                          = (o.data_doc, o.tip_doc, o.nr_doc, o.scv))
        or exists (select from doc h
                    where (h.data_doc_baza, h.tip_doc_baza, h.nr_doc_baza) = (o.data_doc, o.tip_doc, o.nr_doc)
                      and h.nr_doc_baza is not null and h.scv = o.scv)
            or o.tip_doc in ('RepServ', 'BC'))
     order by o.data_doc, o.tip_doc, o.nr_doc, o.scv
  loop
    v := o_doc_poz_detinator(r.data_doc, r.tip_doc, r.nr_doc, r.scv);
    if v is not null then
      raise exception using errcode = 'QRH01',
        message = format('Pozitia %s (%s) a documentului %s nr %s din %s nu se poate sterge: este detinuta de %s',
                         r.scv, r.articol, r.tip_doc, r.nr_doc, to_char(r.data_doc, 'DD.MM.YYYY'), v);
    end if;
  end loop;
  return null;
end $$;

create trigger doc_poz_tinut_garda_stergere after delete on doc_poz
  referencing old table as vechi for each statement execute function o_doc_poz_detinut_stergere();

-- A generation link of a valid document.
create function o_doc_creare_detinut() returns trigger
language plpgsql as $$
declare
  d doc;
  v text;
  vce text := case when tg_op = 'DELETE' then 'nu se poate sterge' else 'nu se poate modifica' end;
begin
  select * into d from doc
   where (data_doc, tip_doc, nr_doc) = (old.data_doc, old.tip_doc, old.nr_doc);
  -- the cascade of either document's deletion or renaming
  if not found or d.data_anulare is not null
     or not exists (select from doc s where (s.data_doc, s.tip_doc, s.nr_doc)
                                            = (old.data_doc_sursa, old.tip_doc_sursa, old.nr_doc_sursa)) then
    return case when tg_op = 'DELETE' then old else new end;
  end if;
  v := o_doc_detinator(d.data_doc, d.tip_doc, d.nr_doc, 'antet');
  if v is not null then
    v := 'documentul este detinut de ' || v;
  elsif d.data_stoc is not null then
    v := 'documentul este operat in stoc';
  end if;
  if v is not null then
    raise exception using errcode = 'QRH01',
      message = format('Legatura documentului %s nr %s din %s cu sursa %s nr %s din %s %s: %s',
                       d.tip_doc, d.nr_doc, to_char(d.data_doc, 'DD.MM.YYYY'), old.tip_doc_sursa, old.nr_doc_sursa,
                       to_char(old.data_doc_sursa, 'DD.MM.YYYY'), vce, v);
  end if;
  return case when tg_op = 'DELETE' then old else new end;
end $$;

create trigger doc_creare_tinut_garda before update on doc_creare
  for each row
  when ((old.data_doc, old.tip_doc, old.nr_doc, old.data_doc_sursa, old.tip_doc_sursa, old.nr_doc_sursa)
        is distinct from (new.data_doc, new.tip_doc, new.nr_doc, new.data_doc_sursa, new.tip_doc_sursa, new.nr_doc_sursa))
  execute function o_doc_creare_detinut();
create trigger doc_creare_tinut_garda_stergere before delete on doc_creare
  for each row execute function o_doc_creare_detinut();

-- A generation link deleted while its document still carries what came from
-- the source (its lines naming the source's lines, or its shares of the
-- source's costs): checked when the transaction ends, so a generation undone
-- removes its lines and links in any order.
create function o_doc_creare_sursa_verif() returns trigger
language plpgsql as $$
begin
  if exists (select from doc d where (d.data_doc, d.tip_doc, d.nr_doc) = (old.data_doc, old.tip_doc, old.nr_doc)
                                 and d.data_anulare is null)
     and exists (select from doc s where (s.data_doc, s.tip_doc, s.nr_doc)
                                         = (old.data_doc_sursa, old.tip_doc_sursa, old.nr_doc_sursa))
     and not exists (select from doc_creare c
                      where (c.data_doc, c.tip_doc, c.nr_doc, c.data_doc_sursa, c.tip_doc_sursa, c.nr_doc_sursa)
                            = (old.data_doc, old.tip_doc, old.nr_doc, old.data_doc_sursa, old.tip_doc_sursa,
                               old.nr_doc_sursa))
     and (exists (select from doc_poz q
                   where (q.data_doc, q.tip_doc, q.nr_doc) = (old.data_doc, old.tip_doc, old.nr_doc)
                     and (q.data_doc_initial, q.tip_doc_initial, q.nr_doc_initial)
                         = (old.data_doc_sursa, old.tip_doc_sursa, old.nr_doc_sursa))
          or exists (select from nir_poz_doc_sursa_poz n
                      where (n.data_doc, n.tip_doc, n.nr_doc) = (old.data_doc, old.tip_doc, old.nr_doc)
                        and (n.data_doc_sursa, n.tip_doc_sursa, n.nr_doc_sursa)
                            = (old.data_doc_sursa, old.tip_doc_sursa, old.nr_doc_sursa))) then
    raise exception using errcode = 'QRH01',
      message = format('Legatura documentului %s nr %s din %s cu sursa %s nr %s din %s nu se poate sterge: '
                       'pozitiile lui provin din sursa, stergeti-le intai', old.tip_doc, old.nr_doc,
                       to_char(old.data_doc, 'DD.MM.YYYY'), old.tip_doc_sursa, old.nr_doc_sursa,
                       to_char(old.data_doc_sursa, 'DD.MM.YYYY'));
  end if;
  return null;
end $$;

create constraint trigger doc_creare_tinut_garda_sursa after delete on doc_creare
  deferrable initially deferred
  for each row execute function o_doc_creare_sursa_verif();
