-- Material needs per internal order (document kind "NecCom"): the finished
-- products to be made, the material lines computed from their structures,
-- the reservation of the materials (the needs document discharged from its
-- source warehouse, a receipt generated from what it took and entered into
-- the reservation warehouse), its cancellation, and the consumption vouchers
-- issued against the reservation.

create table doc_necesar_produse (
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  scv integer not null,
  produs varchar(300) references articol on update cascade,
  cant numeric(20,6),
  obs varchar(100),
  data_ult_act timestamp not null default localtimestamp(0),
  emitent varchar(100) default qir_emitent(),
  constraint doc_necesar_produse_pk primary key (data_doc, tip_doc, nr_doc, scv),
  constraint doc_necesar_produse_produs_ck check (produs is not null),
  constraint doc_necesar_produse_doc_fk foreign key (data_doc, tip_doc, nr_doc)
    references doc on update cascade on delete cascade
);

-- Computes the material lines of a needs document from its products: every
-- product exploded for its quantity (semi-finished components are needed as
-- they are), the stockable leaves summed per article, one line per article in
-- article order. Operations and other non-stockable articles are not
-- materials and get no line. Refused when the document has lines already,
-- has no products, or a product has no quantity, no structure or a loop,
-- and when the document is cancelled or lies in a locked period. The header
-- is locked first: a second call waits and then finds the lines.
create function o_productie_calcul_necesar(vdata_doc date, vtip_doc text, vnr_doc text, vemitent text)
returns boolean
language plpgsql set jit = off as $$
declare
  d doc;
  r record;
begin
  d := o_doc_antet(vdata_doc, vtip_doc, vnr_doc, true);
  if d.data_anulare is not null then
    raise exception using errcode = 'QR001', message = 'Document anulat, nu se opereaza in stoc';
  end if;
  if o_stoc_perioada_blocata(d.data_doc, d.tip_doc) then
    raise exception using errcode = 'QR001', message = 'Data document anterioara perioadei contabile!';
  end if;
  if exists (select from doc_poz where data_doc = vdata_doc and tip_doc = vtip_doc and nr_doc = vnr_doc) then
    raise exception using errcode = 'QR001', message = 'S-a generat deja Necesarul';
  end if;
  if not exists (select from doc_necesar_produse p where p.data_doc = vdata_doc and p.tip_doc = vtip_doc
                    and p.nr_doc = vnr_doc and p.produs is not null) then
    raise exception using errcode = 'QR001', message = 'Nu exista produse pentru calcul necesar';
  end if;
  select p.scv, p.produs, p.cant < 0 as negativa into r from doc_necesar_produse p
   where p.data_doc = vdata_doc and p.tip_doc = vtip_doc and p.nr_doc = vnr_doc and p.produs is not null
     and coalesce(p.cant, 0) <= 0
   order by p.scv limit 1;
  if found and r.negativa then
    raise exception using errcode = 'QR001',
      message = format('Cantitatea trebuie sa fie pozitiva la produsul %s (pozitia %s)', r.produs, r.scv);
  elsif found then
    raise exception using errcode = 'QR001',
      message = format('Cantitate necompletata la produsul %s (pozitia %s)', r.produs, r.scv);
  end if;
  insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, ultima_modif_emitent)
  select vdata_doc, vtip_doc, vnr_doc, row_number() over (order by m.articol), m.articol, a.um, m.cant,
         coalesce(vemitent, qir_emitent())
    from (select x.articol, sum(x.cantitate) as cant
            from doc_necesar_produse p
            cross join lateral o_productie_materiale(p.produs, p.cant, true) x
           where p.data_doc = vdata_doc and p.tip_doc = vtip_doc and p.nr_doc = vnr_doc and p.produs is not null
           group by x.articol) m
    join articol a on a.articol = m.articol
   where a.da_nu_stocabil
   order by m.articol;
  return true;
end $$;

-- Generates a goods receipt (kind "NIR", not operated: the caller operates
-- it next with o_stoc_scad) in warehouse `mag` from a source document. From
-- a discharged source the lines are what the source took from stock and no
-- earlier receipt of it received yet, one line per source line, priced at
-- the value of those takes (what the source line's takes carried less what
-- its earlier receipts received), so that a reservation made in steps
-- receives each step at what that step took; every take at its lot's stock
-- value (o_stoc_lot_pret). The line keeps that value exactly (val_stoc; its
-- unit price is the value over the quantity to 6 decimals). From a source
-- that took nothing, its lines as they are, their prices in lei at the
-- source's rate. The receipt is in lei at rate 1, whatever the source's
-- currency: its values are stock costs. It records its source as base
-- document and in doc_creare. Refused when the key exists, the warehouse is
-- empty, there is nothing to receive, or a transfer made from the source
-- received its goods already.
create function o_gen_generare_nir(data_doc date, tip_doc text, nr_doc text, mag text, emitent text, operator text,
                                   data_doc_sursa date, tip_doc_sursa text, nr_doc_sursa text)
returns boolean
language plpgsql as $$
declare
  s doc;
  r record;
  vnr varchar;
  vdin_stoc boolean;
begin
  if coalesce(btrim(mag), '') = '' then
    raise exception using errcode = 'QR001', message = 'Magazia destinatie necompletata, nu se genereaza NIR';
  end if;
  select * into s from doc d where d.data_doc = $7 and d.tip_doc = $8 and d.nr_doc = $9 for update;
  if not found then
    raise exception using errcode = 'QR001',
      message = format('Documentul sursa %s %s din %s nu exista.', $8, $9, to_char($7, 'DD.MM.YYYY'));
  end if;
  if s.data_anulare is not null then
    raise exception using errcode = 'QR001', message = 'Document anulat, nu se opereaza in stoc';
  end if;
  -- a note or invoice received once, by whichever road (as its association
  -- refuses a second receipt: o_nir_asociere_verif), names its receipt
  if s.tip_doc in ('FactFI', 'FactFE', 'AVZ_F', 'AVZ_C', 'BT', 'DVI') then
    select h.data_doc, h.nr_doc into r
      from o_doc_detinatori(s.data_doc, s.tip_doc, s.nr_doc) h
     where h.tip_doc = 'NIR' and h.rol in ('generare', 'asociere')
     order by h.rol = 'generare' desc, h.data_doc, h.nr_doc
     limit 1;
    if found then
      raise exception using errcode = 'QR001',
        message = format('Documentul %s %s a fost deja asociat NIR-ului %s din %s!', s.tip_doc, s.nr_doc, r.nr_doc,
                         to_char(r.data_doc, 'DD.MM.YYYY'));
    end if;
  end if;
  -- goods a transfer made from the document brought into a warehouse
  -- (o_generare_bt_nir_din_factci, with its own receipt) are not received again
  select b.nr_doc, b.magazie_dest into r
    from o_doc_transfer_emis(s.data_doc, s.tip_doc, s.nr_doc) b where b.nr_doc is not null;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Marfa documentului a fost transferata in magazia %s prin bonul de transfer BT %s, '
                       'nu se genereaza NIR', r.magazie_dest, r.nr_doc);
  end if;
  if o_stoc_perioada_blocata($1, 'NIR') then
    raise exception using errcode = 'QR001', message = 'Data document anterioara perioadei contabile!';
  end if;
  if coalesce(btrim($3), '') <> '' and exists (select from doc d where d.data_doc = $1 and d.tip_doc = $2
                                                  and d.nr_doc = $3) then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s %s din %s exista deja', $2, $3, to_char($1, 'DD.MM.YYYY'));
  end if;
  vdin_stoc := exists (select from doc_poz_stoc x where x.data_doc_e = $7 and x.tip_doc_e = $8 and x.nr_doc_e = $9);
  -- a note of ours (a kind that leaves stock in full: delivery, transfer)
  -- brings in what it took out: not discharged, its goods are still in its
  -- warehouse (read here, under the source's lock: a discharge cancelled
  -- meanwhile is seen)
  if s.data_stoc is null and not vdin_stoc
     and exists (select from tip_doc t where t.tip_doc = s.tip_doc and t.stoc_iesire and t.da_nu_scadere_completa_stoc) then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s %s din %s nu este operat in stoc, nu se genereaza NIR', s.tip_doc, s.nr_doc,
                       to_char(s.data_doc, 'DD.MM.YYYY'));
  end if;
  if s.data_stoc is not null and not vdin_stoc then
    raise exception using errcode = 'QR001',
      message = format('Stoc insuficient in magazia %s: nu s-a scazut nicio cantitate, nu se genereaza NIR', s.magazie_sursa);
  end if;
  create temp table if not exists tmp_gen_nir_poz (scv integer, articol varchar, um varchar, cant numeric,
                                                   pret numeric, proc_tva numeric, com_int varchar, loc varchar,
                                                   val_stoc numeric)
    on commit drop;
  delete from tmp_gen_nir_poz;
  if vdin_stoc then
    insert into tmp_gen_nir_poz
    select p.scv, p.articol, p.um, l.cant - coalesce(rec.cant, 0),
           round((l.val - coalesce(rec.val, 0)) / (l.cant - coalesce(rec.cant, 0)), 6), p.proc_tva, p.com_int, p.loc,
           round(l.val - coalesce(rec.val, 0), 4)
      from doc_poz p
      join lateral (select sum(x.cant) as cant,
                           sum(x.cant * coalesce(o_stoc_lot_pret(x.data_doc_i, x.tip_doc_i, x.nr_doc_i, x.scv_i), 0))
                             as val
                      from doc_poz_stoc x
                     where x.data_doc_e = p.data_doc and x.tip_doc_e = p.tip_doc and x.nr_doc_e = p.nr_doc
                       and x.scv_e = p.scv) l on l.cant > 0
      left join lateral (select sum(q.cant) as cant, sum(coalesce(q.val_stoc, q.cant * coalesce(q.pret, 0))) as val
                           from doc_poz q join doc h on h.data_doc = q.data_doc and h.tip_doc = q.tip_doc
                                                    and h.nr_doc = q.nr_doc
                          where h.tip_doc = 'NIR' and h.data_doc_baza = p.data_doc and h.tip_doc_baza = p.tip_doc
                            and h.nr_doc_baza = p.nr_doc and q.data_doc_initial = p.data_doc
                            and q.tip_doc_initial = p.tip_doc and q.nr_doc_initial = p.nr_doc
                            and q.scv_initial = p.scv) rec on true
     where p.data_doc = $7 and p.tip_doc = $8 and p.nr_doc = $9
       and l.cant - coalesce(rec.cant, 0) > 0;
  else
    insert into tmp_gen_nir_poz
    select p.scv, p.articol, p.um, p.cant, round(p.pret * o_nir_curs_doc(s), 6), p.proc_tva, p.com_int, p.loc, null
      from doc_poz p
     where p.data_doc = $7 and p.tip_doc = $8 and p.nr_doc = $9 and coalesce(p.cant, 0) <> 0;
  end if;
  if not exists (select from tmp_gen_nir_poz) then
    raise exception using errcode = 'QR001', message = 'Nu exista cantitati de receptionat, nu se genereaza NIR';
  end if;
  insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, moneda, curs,
                   eu_punct_lucru, com_int, loc, data_doc_baza, tip_doc_baza, nr_doc_baza)
  values ($1, 'NIR', coalesce(btrim($3), ''), $5, $6, s.partener, mag, 'Lei', 1,
          s.eu_punct_lucru, s.com_int, s.loc, $7, $8, $9)
  returning doc.nr_doc into vnr;
  -- linked while it has no lines: a receipt is associated with a source only then
  perform o_gen_link($1, 'NIR', vnr, $7, $8, $9);
  insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, com_int, loc,
                       data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial, val_stoc)
  select $1, 'NIR', vnr, row_number() over (order by t.scv), t.articol, t.um, t.cant, t.pret, t.proc_tva,
         t.com_int, t.loc, $7, $8, $9, t.scv, t.val_stoc
    from tmp_gen_nir_poz t order by t.scv;
  return true;
end $$;

-- A reservation only takes: a negative line of a needs document or client
-- order would come back into the source as a lot of its own (stock no
-- receipt brought in). Refuses the first such line of a stockable article.
create function o_rezervare_cantitati_pozitive(pdata_doc date, ptip_doc text, pnr_doc text) returns void
language plpgsql stable as $$
declare
  r record;
begin
  select p.scv, p.articol into r from doc_poz p left join articol a on a.articol = p.articol
   where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
     and coalesce(a.da_nu_stocabil, true) and p.cant < 0
   order by p.scv limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Pozitia %s (%s) are cantitate negativa: se rezerva doar cantitati pozitive', r.scv, r.articol);
  end if;
end $$;

-- The discharge of a reserving document (a needs document, a client order:
-- o_stoc_tip_rezervare) is its reservation, on every road (the
-- reservation's own, the lot offer, a plain o_stoc_scad): a take that gives
-- back (the take of a negative line) is refused, naming the line.
create function o_rezervare_luare_garda() returns trigger
language plpgsql as $$
begin
  perform o_rezervare_cantitati_pozitive(new.data_doc_e, new.tip_doc_e, new.nr_doc_e);
  raise exception using errcode = 'QR001',
    message = format('Pozitia %s are cantitate negativa: se rezerva doar cantitati pozitive', new.scv_e);
end $$;
create trigger doc_poz_stoc_rezervare_garda before insert on doc_poz_stoc
  for each row when (new.cant < 0 and o_stoc_tip_rezervare(new.tip_doc_e)) execute function o_rezervare_luare_garda();

-- The reservation's check before it runs: the needs document (or client
-- order) must exist, be neither cancelled nor closed, have both warehouses,
-- two different ones, and lines, none of them negative. When it took stock its state is stamped
-- again from what it took (repairs a state left by an older client).
create function o_rezervare_verif(data_doc date, tip_doc text, nr_doc text) returns boolean
language plpgsql as $$
declare
  d doc;
begin
  select * into d from doc x where x.data_doc = $1 and x.tip_doc = $2 and x.nr_doc = $3;
  if not found then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s %s din %s nu exista.', $2, $3, to_char($1, 'DD.MM.YYYY'));
  end if;
  if d.data_anulare is not null then
    raise exception using errcode = 'QR001', message = 'Rezervarea nu este permisa: documentul este anulat';
  end if;
  if d.data_inchidere is not null then
    raise exception using errcode = 'QR001', message = 'Rezervarea nu este permisa: documentul este inchis';
  end if;
  if coalesce(d.magazie_sursa, '') = '' then
    raise exception using errcode = 'QR001', message = 'Rezervarea nu este permisa: magazia sursa necompletata';
  end if;
  if coalesce(d.magazie_dest, '') = '' then
    raise exception using errcode = 'QR001', message = 'Rezervarea nu este permisa: magazia de rezervare necompletata';
  end if;
  if d.magazie_dest = d.magazie_sursa then
    raise exception using errcode = 'QR001',
      message = 'Rezervarea nu este permisa: magazia de rezervare este aceeasi cu magazia sursa';
  end if;
  if not exists (select from doc_poz p where p.data_doc = $1 and p.tip_doc = $2 and p.nr_doc = $3) then
    raise exception using errcode = 'QR001', message = 'Rezervarea nu este permisa: documentul nu are pozitii';
  end if;
  perform o_rezervare_cantitati_pozitive($1, $2, $3);
  if exists (select from doc_poz_stoc x where x.data_doc_e = $1 and x.tip_doc_e = $2 and x.nr_doc_e = $3) then
    perform set_config('qir.stoc_operare', 'da', true);
    perform o_stoc_stampila($1, $2, $3);
    perform set_config('qir.stoc_operare', '', true);
  end if;
  return true;
end $$;

-- Cancels a reservation completely: the reservation receipts (receipts whose
-- base document is this one) lose their stock operation and are deleted,
-- then the document's own discharge is cancelled. Refused when nothing is
-- reserved and when valid vouchers were issued against the reservation
-- (they are deleted or cancelled first; the refusal names them); the stock
-- cancellation's own refusals hold too.
create function o_rezervare_anul(data_doc date, tip_doc text, nr_doc text) returns boolean
language plpgsql as $$
declare
  r record;
  v text;
begin
  perform 1 from doc x where x.data_doc = $1 and x.tip_doc = $2 and x.nr_doc = $3 for update;
  if not found then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s %s din %s nu exista.', $2, $3, to_char($1, 'DD.MM.YYYY'));
  end if;
  -- the valid vouchers issued against it (a cancelled one took nothing: its
  -- stock operation was cancelled before it)
  select string_agg(format('%s nr %s din %s', b.tip_doc, b.nr_doc, to_char(b.data_doc, 'DD.MM.YYYY')), ', '
                    order by b.data_doc, b.nr_doc) into v
    from doc b
   where b.tip_doc = 'BC' and b.data_doc_baza = $1 and b.tip_doc_baza = $2 and b.nr_doc_baza = $3
     and b.data_anulare is null;
  if v is not null then
    raise exception using errcode = 'QR001',
      message = 'Rezervarea a fost consumata partial; anulati intai documentele emise: ' || v;
  end if;
  if not exists (select from doc_poz_stoc x where x.data_doc_e = $1 and x.tip_doc_e = $2 and x.nr_doc_e = $3)
     and not exists (select from doc n where n.tip_doc = 'NIR' and n.data_doc_baza = $1 and n.tip_doc_baza = $2
                        and n.nr_doc_baza = $3) then
    raise exception using errcode = 'QR001', message = 'Nu exista rezervare de anulat';
  end if;
  for r in select n.data_doc, n.tip_doc, n.nr_doc, n.data_stoc from doc n
            where n.tip_doc = 'NIR' and n.data_doc_baza = $1 and n.tip_doc_baza = $2 and n.nr_doc_baza = $3
            order by n.data_doc, n.nr_doc
  loop
    if r.data_stoc is not null
       or exists (select from doc_poz_stoc x where x.data_doc_e = r.data_doc and x.tip_doc_e = r.tip_doc
                     and x.nr_doc_e = r.nr_doc) then
      perform o_stoc_scad_anul(null::text, r.data_doc, r.tip_doc::text, r.nr_doc::text);
    end if;
    delete from doc n where n.data_doc = r.data_doc and n.tip_doc = r.tip_doc and n.nr_doc = r.nr_doc;
  end loop;
  if exists (select from doc_poz_stoc x where x.data_doc_e = $1 and x.tip_doc_e = $2 and x.nr_doc_e = $3)
     or exists (select from doc x where x.data_doc = $1 and x.tip_doc = $2 and x.nr_doc = $3
                   and x.data_stoc is not null) then
    perform o_stoc_scad_anul(null::text, $1, $2, $3);
  end if;
  return true;
end $$;

-- Issues a consumption voucher from a reserved needs document: on the
-- reservation warehouse, per article the quantity received by the operated
-- reservation receipts less what earlier vouchers of the document took.
-- The voucher is not operated (the voucher editor operates it). Refused when
-- the document is cancelled or not reserved, the voucher's date lies in a
-- locked period, the key exists, or nothing is left. The needs document is
-- locked before what is left is read: a second generation waits for the
-- first and then finds nothing left.
create function o_productie_gen_bc_din_necesar(pdata_doc date, ptip_doc text, pnr_doc text, pdata_docbc date,
                                               ptip_docbc text, pnr_docbc text, pemitent text)
returns boolean
language plpgsql as $$
declare
  d doc;
  vnr varchar;
begin
  d := o_doc_antet(pdata_doc, ptip_doc, pnr_doc, true);
  if d.data_anulare is not null then
    raise exception using errcode = 'QR001', message = 'Document anulat, nu se opereaza in stoc';
  end if;
  if o_stoc_perioada_blocata(pdata_docbc, ptip_docbc) then
    raise exception using errcode = 'QR001', message = 'Data document anterioara perioadei contabile!';
  end if;
  if coalesce(btrim(pnr_docbc), '') <> '' and exists (select from doc x where x.data_doc = pdata_docbc
                                                         and x.tip_doc = ptip_docbc and x.nr_doc = pnr_docbc) then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s %s din %s exista deja', ptip_docbc, pnr_docbc, to_char(pdata_docbc, 'DD.MM.YYYY'));
  end if;
  if d.data_stoc is null then
    raise exception using errcode = 'QR001', message = 'Necesarul nu este rezervat, nu se emite bon de consum';
  end if;
  create temp table if not exists tmp_gen_bc_nec (articol varchar, um varchar, cant numeric) on commit drop;
  delete from tmp_gen_bc_nec;
  insert into tmp_gen_bc_nec
  select rez.articol, a.um, rez.cant - coalesce(bc.cant, 0)
    from (select q.articol, sum(q.cant) as cant
            from doc n join doc_poz q on q.data_doc = n.data_doc and q.tip_doc = n.tip_doc and q.nr_doc = n.nr_doc
           where n.tip_doc = 'NIR' and n.data_doc_baza = pdata_doc and n.tip_doc_baza = ptip_doc
             and n.nr_doc_baza = pnr_doc and n.data_stoc is not null
           group by q.articol) rez
    left join (select q.articol, sum(q.cant) as cant
                 from doc b join doc_poz q on q.data_doc = b.data_doc and q.tip_doc = b.tip_doc and q.nr_doc = b.nr_doc
                where b.tip_doc = 'BC' and b.data_doc_baza = pdata_doc and b.tip_doc_baza = ptip_doc
                  and b.nr_doc_baza = pnr_doc
                group by q.articol) bc on bc.articol = rez.articol
    join articol a on a.articol = rez.articol
   where rez.cant - coalesce(bc.cant, 0) > 0;
  if not exists (select from tmp_gen_bc_nec) then
    raise exception using errcode = 'QR001', message = 'Nu mai exista cantitati rezervate de consumat';
  end if;
  insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, moneda, curs,
                   eu_punct_lucru, com_int, loc, da_nu_contare)
  values (pdata_docbc, ptip_docbc, coalesce(btrim(pnr_docbc), ''), pemitent, pemitent, d.partener, d.magazie_dest,
          'Lei', 1, d.eu_punct_lucru, d.com_int, d.loc, true)
  returning doc.nr_doc into vnr;
  insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, com_int, loc)
  select pdata_docbc, ptip_docbc, vnr, row_number() over (order by t.articol), t.articol, t.um, t.cant,
         d.com_int, d.loc
    from tmp_gen_bc_nec t order by t.articol;
  perform o_gen_link(pdata_docbc, ptip_docbc, vnr, pdata_doc, ptip_doc, pnr_doc);
  return true;
end $$;

-- Needs, reservations, consumption and supplier orders per internal order and
-- article: the needs of the needs documents of the order, what their
-- reservation receipts received, what their vouchers consumed, the current
-- stock of the article and what is ordered from suppliers and not received.
create view view_productie_necesar_de_comandat_det as
with nec as (
  select d.com_int, p.articol, sum(p.cant) as cant
    from doc d join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc
   where d.tip_doc = 'NecCom' and d.data_anulare is null
   group by d.com_int, p.articol
), rez as (
  select d.com_int, q.articol, sum(q.cant) as cant
    from doc d join doc n on n.data_doc_baza = d.data_doc and n.tip_doc_baza = d.tip_doc and n.nr_doc_baza = d.nr_doc
                         and n.tip_doc = 'NIR' and n.data_stoc is not null
    join doc_poz q on q.data_doc = n.data_doc and q.tip_doc = n.tip_doc and q.nr_doc = n.nr_doc
   where d.tip_doc = 'NecCom'
   group by d.com_int, q.articol
), cons as (
  select d.com_int, q.articol, sum(q.cant) as cant
    from doc d join doc b on b.data_doc_baza = d.data_doc and b.tip_doc_baza = d.tip_doc and b.nr_doc_baza = d.nr_doc
                         and b.tip_doc = 'BC' and b.data_stoc is not null
    join doc_poz q on q.data_doc = b.data_doc and q.tip_doc = b.tip_doc and q.nr_doc = b.nr_doc
   where d.tip_doc = 'NecCom'
   group by d.com_int, q.articol
), stoc as (
  select l.articol, sum(l.cant_sold) as cant from view_stoc_lot l where l.cant_sold <> 0 group by l.articol
), cmd as (
  select p.articol, sum(coalesce(p.cant, 0) - coalesce(p.cant_sold, 0)) as cant
    from doc d join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc
   where d.tip_doc = 'Cmd_F' and d.data_anulare is null and d.data_inchidere is null
   group by p.articol
)
select nec.com_int, nec.articol, nec.cant, rez.cant as cant_rez, nec.cant - coalesce(rez.cant, 0) as rest,
       stoc.cant as cant_sold, cons.cant as cant_consumata, cmd.cant as cant_comandata,
       a.cod_art, a.um, a.producator, a.cod_la_producator, a.grupa_articol
  from nec
  left join rez on rez.com_int is not distinct from nec.com_int and rez.articol = nec.articol
  left join cons on cons.com_int is not distinct from nec.com_int and cons.articol = nec.articol
  left join stoc on stoc.articol = nec.articol
  left join cmd on cmd.articol = nec.articol
  left join articol a on a.articol = nec.articol;
