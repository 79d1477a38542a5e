-- The client invoice in stock: the own-company lists that switch the steps
-- around the discharge, the finished-product voucher, the re-operation of one
-- line on lots the operator chose, and the transfer with its receipt into the
-- invoice's destination warehouse.
--
-- Refusals (class QR, db/ERRORS.md), all QR001:
--   "Operatiune refuzata! Documentul nu este operat"          (re-operating a line of an unoperated invoice)
--   "Document anulat, nu se opereaza in stoc"                  (re-operating a line of a cancelled invoice)
--   "Pozitia <scv> nu exista"
--   "Suma cantitatilor pe loturi difera de cantitatea pozitiei"
--   "Cantitatea pe lot nu poate fi negativa"
--   "Lotul <nr>/<scv> nu este un lot al articolului <a> in magazia <m>"
--   "Stoc insuficient la pozitia <scv> (<articol>)"            (a lot taken past its balance)
--   "Magazie destinatie nu este completata"
--   "Bonul de transfer pentru magazia <m> a fost deja emis"
--   "Factura nu are pozitii de stoc, nu se genereaza transfer"

-- ------------------------------------------------------------ own-company lists

-- Which own companies a behaviour applies to, by fiscal code. A code is
-- written with or without the "RO" prefix; o_eu_in_lista compares both forms
-- unless asked for the exact text. Lists of the invoice:
--   'FactCI_BC_din_NP'        finished-product voucher before "Scad Stoc"
--   'FactCI_rabat_NIR'        rebate lines before the discharge, the receipt in the destination after it
--   'FactCI_listare_globala'  the batch print of unlisted invoices (exact codes)
create table if not exists firma_lista (
  lista varchar(30) not null,
  cod_cci varchar(20) not null,
  constraint firma_lista_pk primary key (lista, cod_cci)
);

create or replace function o_cod_cci_fara_ro(pcod text) returns text
language sql immutable as $$
  select regexp_replace(upper(replace(coalesce(pcod, ''), ' ', '')), '^RO', '')
$$;

create or replace function o_eu_in_lista(plista text, pexact boolean default false) returns boolean
language sql stable as $$
  select exists (select from eu e join firma_lista f on f.lista = plista
                  where coalesce(e.cod_cci, '') <> ''
                    and case when pexact then f.cod_cci = e.cod_cci
                             else o_cod_cci_fara_ro(f.cod_cci) = o_cod_cci_fara_ro(e.cod_cci) end)
$$;

-- ------------------------------------------------------------ finished-product voucher

-- The consumption voucher of the materials of the invoice's finished products
-- (articol.da_nu_produs_finit, exploded to their leaves), in the invoice's
-- source warehouse, operated in stock and linked to the invoice. One voucher
-- per invoice: a second call answers the number of the first.
create or replace function o_productie_generare_bc_din_np(pdata_doc date, ptip_doc text, pnr_doc text,
                                                          out vnr_bc text)
language plpgsql as $$
declare
  s doc;
begin
  s := o_doc_antet(pdata_doc, ptip_doc, pnr_doc);
  select c.nr_doc into vnr_bc from doc_creare c
   where c.tip_doc = 'BC' and (c.data_doc_sursa, c.tip_doc_sursa, c.nr_doc_sursa) = (pdata_doc, ptip_doc, pnr_doc)
   order by c.data_doc, c.nr_doc limit 1;
  if found then
    return;
  end if;
  create temp table if not exists tmp_bc_din_np (articol varchar, cant numeric) on commit drop;
  delete from tmp_bc_din_np;
  insert into tmp_bc_din_np
  select m.articol, sum(m.cantitate)
    from doc_poz p
    join articol a on a.articol = p.articol and a.da_nu_produs_finit
   cross join lateral o_productie_materiale(p.articol, p.cant, false) m
   where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc) and coalesce(p.cant, 0) <> 0
   group by m.articol;
  if not exists (select from tmp_bc_din_np) then
    vnr_bc := '';
    return;
  end if;
  vnr_bc := o_nir_antet_nou(s.data_doc, 'BC', null, s.magazie_sursa, null, s.emitent, coalesce(s.operator, s.emitent),
                            s.com_int, s.loc, s.eu_punct_lucru, s);
  insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva)
  select s.data_doc, 'BC', vnr_bc, t.articol, a.um, t.cant, 0, a.proc_tva
    from tmp_bc_din_np t left join articol a on a.articol = t.articol
   order by t.articol;
  perform o_stoc_scad(s.data_doc, 'BC', vnr_bc);
end $$;

-- ------------------------------------------------------------ re-operation of one line

-- The lots of one line, as the re-operation window shows them: every lot of
-- the article in the warehouse with its balance (needed 0), and every lot the
-- line already took with the quantity taken as needed and as available
-- again. One set of rows per session (the window of each operator reads and
-- edits its own; o_oferta_stoc_pe_scv_lot_data_expirare reads the same).
create table if not exists aoferta_stoc_pe_lot (
  id bigint generated always as identity,
  session_key text not null default qir_session_key(),
  articol varchar(300),
  cant_sold numeric(20,6),
  cant_necesar numeric(20,6) not null default 0,
  lot varchar(50),
  data_expirare date,
  data_doc date,
  tip_doc varchar(7),
  nr_doc varchar(15),
  scv integer,
  constraint aoferta_stoc_pe_lot_pk primary key (id)
);
create index if not exists aoferta_stoc_pe_lot_sesiune on aoferta_stoc_pe_lot (session_key);

create or replace function o_oferta_stoc_pe_lot_pregatire(pmag text, pdata_doc date, ptip_doc text, pnr_doc text,
                                                          pscv integer, particol text) returns integer
language plpgsql as $$
declare
  vn integer;
begin
  -- the lots as they are once the orders whose closing has come gave back
  -- what they no longer need (o_cmdc_inchideri_ajunse, db/orders)
  perform o_cmdc_inchideri_ajunse(array[particol]::varchar[]);
  delete from aoferta_stoc_pe_lot where session_key = qir_session_key();
  insert into aoferta_stoc_pe_lot (articol, cant_sold, cant_necesar, lot, data_expirare, data_doc, tip_doc, nr_doc, scv)
  select x.articol, sum(x.cant_sold), sum(x.cant_necesar), x.lot, x.data_expirare, x.data_doc, x.tip_doc, x.nr_doc, x.scv
    from (select v.articol, v.cant_sold, 0::numeric as cant_necesar, v.lot, v.data_expirare,
                 v.data_doc, v.tip_doc, v.nr_doc, v.scv
            from view_stoc_curent_map v
           where v.magazie_sursa = pmag and v.articol = particol and v.cant_sold > 0
          union all
          select i.articol, s.cant, s.cant, i.lot, i.data_expirare, i.data_doc, i.tip_doc, i.nr_doc, i.scv
            from doc_poz_stoc s
            join doc_poz i on (i.data_doc, i.tip_doc, i.nr_doc, i.scv) = (s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i)
           where (s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e) = (pdata_doc, ptip_doc, pnr_doc, pscv)
             and s.cant > 0) x
   group by x.articol, x.data_doc, x.tip_doc, x.nr_doc, x.scv, x.lot, x.data_expirare
   order by x.data_expirare nulls last, x.data_doc, x.nr_doc, x.scv;
  get diagnostics vn = row_count;
  return vn;
end $$;

-- The re-operation of one line of an operated document on the lots and
-- quantities of the session's work rows (aoferta_stoc_pe_lot), shared by the
-- invoice's re-operation and the delivery note's quantity correction. First
-- the checks, under the header's and then the line's lock: the document
-- operated (and everything o_stoc_antet_verificat refuses), the line there,
-- no operated document taking over its goods (a storno or a return naming
-- it, a receipt made from it), no quantity negative, every lot with a quantity an entry line of the
-- line's article in the document's warehouse set. Answers the locked line.
create or replace function o_oferta_stoc_pe_scv_verificare(pdatadoc date, ptipdoc text, pnrdoc text, pscv integer)
returns doc_poz
language plpgsql set jit = off as $$
declare
  d doc;
  l doc_poz;
  r record;
  vmag varchar[];
begin
  d := o_stoc_antet_verificat(pdatadoc, ptipdoc, pnrdoc);
  if d.data_stoc is null then
    raise exception using errcode = 'QR001', message = 'Operatiune refuzata! Documentul nu este operat';
  end if;
  select * into l from doc_poz p where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (pdatadoc, ptipdoc, pnrdoc, pscv)
     for update;
  if not found then
    raise exception using errcode = 'QR001', message = format('Pozitia %s nu exista', pscv);
  end if;
  -- goods of the line given back by an operated document (its storno, a
  -- return naming it) went into the very lots the line took, and a receipt
  -- made from it received what those lots were worth: moving the line's
  -- takes would leave that stock without its origin, so that document's
  -- operation is cancelled first
  -- (the holders of the line, whichever road: a receipt associated with
  -- the note holds the line through its cost share, o_doc_detinatori; a
  -- voucher's handover note holds every line of the voucher)
  select h.tip_doc, h.nr_doc, h.data_doc into r
    from o_doc_detinatori(pdatadoc, ptipdoc, pnrdoc, pscv) h
    join tip_doc t on t.tip_doc = h.tip_doc
   where h.operat and (h.rol in ('retur', 'generare', 'asociere') or (h.rol = 'pozitie' and t.stoc_intrare))
   order by h.data_doc, h.tip_doc, h.nr_doc limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Operatiune refuzata! Pozitia %s a fost preluata prin %s %s din %s: anulati intai operarea '
                       'in stoc a acestuia', pscv, r.tip_doc, r.nr_doc, to_char(r.data_doc, 'DD.MM.YYYY'));
  end if;
  if exists (select from aoferta_stoc_pe_lot w where w.session_key = qir_session_key() and w.articol = l.articol
                and w.cant_necesar < 0) then
    raise exception using errcode = 'QR001', message = 'Cantitatea pe lot nu poate fi negativa';
  end if;
  vmag := array(select o_stoc_magazii(d.magazie_sursa));
  for r in
    select w.nr_doc, w.scv from aoferta_stoc_pe_lot w
     where w.session_key = qir_session_key() and w.articol = l.articol and w.cant_necesar <> 0
       and not exists (select from doc_poz i join doc h on (h.data_doc, h.tip_doc, h.nr_doc) = (i.data_doc, i.tip_doc, i.nr_doc)
                        where (i.data_doc, i.tip_doc, i.nr_doc, i.scv) = (w.data_doc, w.tip_doc, w.nr_doc, w.scv)
                          and i.articol = l.articol and i.cant > 0 and h.data_stoc is not null
                          and h.magazie_sursa = any (vmag))
     order by w.id limit 1
  loop
    raise exception using errcode = 'QR001',
      message = format('Lotul %s/%s nu este un lot al articolului %s in magazia %s', r.nr_doc, r.scv, l.articol, d.magazie_sursa);
  end loop;
  return l;
end $$;

-- Then the write: the lots locked, the line's takes replaced by one take per
-- lot with a quantity, every lot still >= 0, the header stamped again (a
-- line short of stock before may be whole now). The caller holds the
-- header and the line (o_oferta_stoc_pe_scv_verificare) and has set
-- qir.stoc_operare.
create or replace function o_oferta_stoc_pe_scv_scrie(pdatadoc date, ptipdoc text, pnrdoc text, pscv integer,
                                                      particol text) returns void
language plpgsql set jit = off as $$
begin
  perform o_stoc_blocheaza_loturi(pdatadoc, ptipdoc, pnrdoc);
  delete from doc_poz_stoc s where (s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e) = (pdatadoc, ptipdoc, pnrdoc, pscv);
  insert into doc_poz_stoc (data_doc_e, tip_doc_e, nr_doc_e, scv_e, data_doc_i, tip_doc_i, nr_doc_i, scv_i, cant)
  select pdatadoc, ptipdoc, pnrdoc, pscv, w.data_doc, w.tip_doc, w.nr_doc, w.scv, sum(w.cant_necesar)
    from aoferta_stoc_pe_lot w
   where w.session_key = qir_session_key() and w.articol = particol and w.cant_necesar <> 0
   group by w.data_doc, w.tip_doc, w.nr_doc, w.scv;
  perform o_stoc_verifica_loturi(pdatadoc, ptipdoc, pnrdoc);
  perform o_stoc_stampila(pdatadoc, ptipdoc, pnrdoc);
end $$;

-- Operates the line again on the lots and quantities of the session's work
-- rows: the line's takes are replaced by one take per lot with a needed
-- quantity, and the document logs it. Two rules for the line's quantity: the
-- re-operation keeps it, so the quantities must add up to it; the
-- correction (pcorectare, the delivery note's) makes it their sum. The
-- quantities are those of the rows of the line's article.
create or replace function o_oferta_stoc_pe_scv_reoperare(pdatadoc date, ptipdoc text, pnrdoc text, pscv integer,
                                                          pcorectare boolean) returns boolean
language plpgsql set jit = off as $$
declare
  l doc_poz;
  vsuma numeric;
  vce text;
begin
  perform set_config('qir.stoc_operare', 'da', true);
  l := o_oferta_stoc_pe_scv_verificare(pdatadoc, ptipdoc, pnrdoc, pscv);
  select coalesce(sum(w.cant_necesar), 0) into vsuma from aoferta_stoc_pe_lot w
   where w.session_key = qir_session_key() and w.articol = l.articol;
  if pcorectare then
    update doc_poz p set cant = vsuma
     where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (pdatadoc, ptipdoc, pnrdoc, pscv);
    vce := left(format('corectare cantitate pozitia %s: %s -> %s', pscv, trim_scale(l.cant), trim_scale(vsuma)), 50);
  elsif vsuma <> coalesce(l.cant, 0) then
    raise exception using errcode = 'QR001', message = 'Suma cantitatilor pe loturi difera de cantitatea pozitiei',
      detail = format('loturi %s, pozitia %s', vsuma, l.cant);
  else
    vce := format('reoperare stoc pozitia %s', pscv);
  end if;
  perform o_oferta_stoc_pe_scv_scrie(pdatadoc, ptipdoc, pnrdoc, pscv, l.articol);
  perform o_actiuni_doc_ins(qir_emitent(), vce, pdatadoc, ptipdoc, pnrdoc);
  perform set_config('qir.stoc_operare', '', true);
  return true;
end $$;

-- The invoice's re-operation of a line: its quantity stays.
create or replace function o_oferta_stoc_pe_scv_lot_data_expirare(pdatadoc date, ptipdoc text, pnrdoc text,
                                                                  pscv integer) returns boolean
language sql as $$
  select o_oferta_stoc_pe_scv_reoperare(pdatadoc, ptipdoc, pnrdoc, pscv, false)
$$;

-- ------------------------------------------------------------ transfer into the destination

-- The invoice's stock lines moved from its source warehouse into its
-- destination warehouse: a transfer voucher (kind "BT") taken from the lots
-- and a receipt of what it took, both operated and linked (the voucher to the
-- invoice, the receipt to the voucher). Answers what was made.
create or replace function o_generare_bt_nir_din_factci(pdata_doc_sursa date, ptip_doc_sursa text, pnr_doc_sursa text,
                                                        pemitent text)
returns table (mesaj text)
language plpgsql as $$
declare
  s doc;
  r record;
  vbt text;
  vnir text;
begin
  -- the goods of orders whose closing has come go back first, before any
  -- lock (o_cmdc_inchideri_ajunse: the transfer takes the invoice's articles)
  perform o_cmdc_inchideri_ajunse(pdata_doc_sursa, ptip_doc_sursa, pnr_doc_sursa);
  -- the source first: a second transfer of it waits, then finds the first
  select * into s from doc d where (d.data_doc, d.tip_doc, d.nr_doc) = (pdata_doc_sursa, ptip_doc_sursa, pnr_doc_sursa)
     for update;
  if not found then
    raise exception using errcode = 'QR001', message = format('Documentul sursa %s %s din %s nu exista.',
      ptip_doc_sursa, pnr_doc_sursa, to_char(pdata_doc_sursa, 'DD.MM.YYYY'));
  end if;
  if coalesce(btrim(s.magazie_dest), '') = '' then
    raise exception using errcode = 'QR001', message = 'Magazie destinatie nu este completata';
  end if;
  if s.data_anulare is not null then
    raise exception using errcode = 'QR001', message = 'Document anulat, nu se opereaza in stoc';
  end if;
  -- the goods leave the source warehouse once: by the document's own
  -- discharge (its receipt in the destination is then the one made from it,
  -- "Emitere NIR") or by this transfer, after which the document's discharge
  -- is refused (o_stoc_antet_verificat); an invoice made from delivery notes
  -- leaves the stock to the notes
  if s.data_stoc is not null then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s %s din %s este operat in stoc, marfa a iesit deja din magazia %s: '
                       'pentru magazia destinatie emiteti NIR', s.tip_doc, s.nr_doc,
                       to_char(s.data_doc, 'DD.MM.YYYY'), s.magazie_sursa);
  end if;
  if s.tip_doc in ('FactCI', 'FactCE')
     and exists (select from doc_creare c where (c.data_doc, c.tip_doc, c.nr_doc) = (s.data_doc, s.tip_doc, s.nr_doc)
                    and c.tip_doc_sursa = 'AVZ_C') then
    raise exception using errcode = 'QR001', message = 'Se opereaza in stoc doar Avizul/Avizele din care provine Factura ';
  end if;
  -- a receipt made from the document brought its goods in already
  select n.nr_doc, n.magazie as magazie_sursa into r
    from o_doc_detinatori(s.data_doc, s.tip_doc, s.nr_doc) n
   where n.tip_doc = 'NIR' and n.rol in ('generare', 'asociere')
   order by n.data_doc, n.nr_doc limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Din document s-a emis deja NIR-ul %s in magazia %s, nu se genereaza transfer', r.nr_doc,
                       r.magazie_sursa);
  end if;
  if exists (select from doc b where (b.data_doc_baza, b.tip_doc_baza, b.nr_doc_baza) = (s.data_doc, s.tip_doc, s.nr_doc)
                and b.tip_doc = 'BT' and b.magazie_dest = s.magazie_dest) then
    raise exception using errcode = 'QR001',
      message = format('Bonul de transfer pentru magazia %s a fost deja emis', s.magazie_dest);
  end if;
  if not exists (select from doc_poz p left join articol a on a.articol = p.articol
                  where (p.data_doc, p.tip_doc, p.nr_doc) = (s.data_doc, s.tip_doc, s.nr_doc)
                    and coalesce(p.cant, 0) > 0 and coalesce(a.da_nu_stocabil, true)) then
    raise exception using errcode = 'QR001', message = 'Factura nu are pozitii de stoc, nu se genereaza transfer';
  end if;
  vbt := o_nir_antet_nou(s.data_doc, 'BT', null, s.magazie_sursa, s.magazie_dest, pemitent, pemitent, s.com_int,
                         s.loc, s.eu_punct_lucru, s);
  insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva,
                       data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial)
  select s.data_doc, 'BT', vbt, p.articol, p.um, p.cant, 0, p.proc_tva, p.data_doc, p.tip_doc, p.nr_doc, p.scv
    from doc_poz p left join articol a on a.articol = p.articol
   where (p.data_doc, p.tip_doc, p.nr_doc) = (s.data_doc, s.tip_doc, s.nr_doc)
     and coalesce(p.cant, 0) > 0 and coalesce(a.da_nu_stocabil, true)
   order by p.scv;
  perform o_stoc_scad(s.data_doc, 'BT', vbt);
  select c.vser_nr_doc into vnir from o_gen_calc_nr_doc('NIR', pemitent, s.magazie_dest, s.data_doc) c;
  perform o_gen_generare_nir(s.data_doc, 'NIR', vnir, s.magazie_dest, pemitent, pemitent, s.data_doc, 'BT', vbt);
  perform o_stoc_scad(s.data_doc, 'NIR', vnir);
  return query select format('S-a generat si operat bonul de transfer %s si NIR-ul %s in magazia %s',
                             vbt, vnir, s.magazie_dest);
end $$;
