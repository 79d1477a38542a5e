-- Documents issued from a repair sheet ("RepServ") and the disassembly of
-- its lines:
--  * the consumption voucher (BC) of the sheet's materials and the goods
--    receipt (NIR) of the replaced, defective parts into the defects
--    warehouse: o_productie_generare_doc_service, one of each per sheet;
--  * the client invoice of one line's invoiceable labour and materials:
--    o_productie_generare_factci_din_repserv, one per line;
--  * the salvaged parts of a disassembled line (doc_poz_piese_recuperate),
--    proposed by o_productie_generare_dezasamblare and received by
--    o_productie_generare_nir_dezasamblare;
--  * the lines of a warranty certificate copied into the sheet while it has
--    none: o_gen_generare_pozitii_document_negru (the certificate locked
--    before the sheet).
-- Each generation locks the sheet first, so two clicks (or two operators)
-- never issue the same document twice.

-- Salvaged parts of one document line: the real part recorded in place of
-- the recipe's standard part; a proposal has the two equal. A part is once
-- good and once defective per line at most.
create table if not exists doc_poz_piese_recuperate (
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  scv integer not null,
  piesa_recuperata varchar(300) not null references articol on update cascade,
  piesa_standard varchar(300) references articol on update cascade,
  cant_recuperata numeric(20,6) not null,
  cant_defecta numeric(20,6),
  este_defecta boolean not null default false,
  val_unitara_recuperata numeric(20,6),
  proc_din_val_articol numeric(12,6),
  magazie_consum varchar(5) references magazie on update cascade,
  magazie_defecte varchar(5) references magazie on update cascade,
  cant_unitara numeric(20,6),
  emitent varchar(100),
  constraint doc_poz_piese_recuperate_pk primary key (data_doc, tip_doc, nr_doc, scv, piesa_recuperata, este_defecta),
  constraint doc_poz_piese_recuperate_linie foreign key (data_doc, tip_doc, nr_doc, scv)
    references doc_poz on update cascade on delete cascade
);

-- The repair sheet, locked for the rest of the transaction.
create function o_service_fisa_blocata(pdata_doc date, ptip_doc text, pnr_doc text) returns doc
language sql as $$
  select o_doc_antet(pdata_doc, ptip_doc, pnr_doc, true)
$$;

-- The repair sheet a document is issued from, locked for the rest of the
-- transaction before anything of it is read (a second issue waits here and
-- then sees the first one's document); refused when it is cancelled.
create function o_service_fisa_emitere(pdata_doc date, ptip_doc text, pnr_doc text) returns doc
language plpgsql as $$
declare
  s doc;
begin
  s := o_service_fisa_blocata(pdata_doc, ptip_doc, pnr_doc);
  if s.data_anulare is not null then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s %s din %s este anulat!', ptip_doc, pnr_doc, to_char(pdata_doc, 'DD.MM.YYYY'));
  end if;
  return s;
end $$;

-- Refuses labour or materials of a sheet (of one line when pscv is given)
-- whose quantity is not above zero, naming the first.
create function o_service_cantitati_pozitive(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer) returns void
language plpgsql stable as $$
declare
  c doc_poz_component;
begin
  select * into c from doc_poz_component x
   where (x.data_doc, x.tip_doc, x.nr_doc) = (pdata_doc, ptip_doc, pnr_doc) and (pscv is null or x.scv = pscv)
     and x.cant <= 0
   order by x.scv, x.scv_component, x.doc_poz_component_id limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Cantitatea %s la %s (pozitia %s) trebuie sa fie mai mare decat zero', c.cant::float8,
                       c.articol, c.scv);
  end if;
end $$;

-- The client invoice a repair line is invoiced in: a valid (not cancelled)
-- invoice issued from the line (doc.scv) or holding an invoice line taken
-- from it (the invoice editor's generation from the whole sheet). One rule
-- for the sheet's invoicing, the invoice editor and the couriers.
create function o_service_factura_linie(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer)
returns table (data_doc date, tip_doc varchar, nr_doc varchar)
language sql stable as $$
  select d.data_doc, d.tip_doc, d.nr_doc
    from (select x.data_doc, x.tip_doc, x.nr_doc from doc x
           where (x.data_doc_baza, x.tip_doc_baza, x.nr_doc_baza, x.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv)
          union
          select f.data_doc, f.tip_doc, f.nr_doc from doc_poz f
           where (f.data_doc_initial, f.tip_doc_initial, f.nr_doc_initial, f.scv_initial)
                 = (pdata_doc, ptip_doc, pnr_doc, pscv)) k
    join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = (k.data_doc, k.tip_doc, k.nr_doc)
   where d.tip_doc in ('FactCI', 'FactCE') and d.data_anulare is null
   order by d.data_doc, d.nr_doc limit 1
$$;

-- One line of a document; refused when the document has no such line.
create function o_service_linie(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer) returns doc_poz
language plpgsql as $$
declare
  l doc_poz;
begin
  select * into l from doc_poz p where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv);
  if not found then
    raise exception using errcode = 'QR001', message = format('Pozitia %s nu exista pe documentul %s', pscv, pnr_doc);
  end if;
  return l;
end $$;

-- The consumption voucher (BC) or the goods receipt (NIR) of a repair sheet,
-- dated data_doc and numbered nr_doc (numbered by the database when empty),
-- in warehouse mag:
--  * BC: the material rows of all the sheet's lines (labour is no stock),
--    one voucher line per article, discharged from mag;
--  * NIR: the parts those materials replaced, taken back as defective parts
--    without value into mag (the defects warehouse).
-- Linked to the sheet (base document and doc_creare). Refused when the sheet
-- is cancelled, already has its BC / NIR (generated or linked, not
-- cancelled; the documents of single lines, such as a disassembly, do not
-- count: a deleted or cancelled one frees the sheet), has a quantity not
-- above zero and when it has no material.
-- With operarestoc the document is operated in stock. Returns the number.
create function o_productie_generare_doc_service(data_doc date, tip_doc text, nr_doc text, mag text, emitent text,
                                                 operator text, com_int text, loc text, eu_punct_lucru text,
                                                 data_doc_sursa date, tip_doc_sursa text, nr_doc_sursa text,
                                                 operarestoc boolean) returns text
language plpgsql as $$
#variable_conflict use_column
declare
  s doc;
  vtip text := coalesce($2, '');
  vnr text;
  n integer;
begin
  if vtip not in ('BC', 'NIR') then
    raise exception using errcode = 'QR001', message = format('Din fisa de reparatie nu se emite %s', vtip);
  end if;
  s := o_service_fisa_emitere($10, $11, $12);
  if exists (select from doc_creare c join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = (c.data_doc, c.tip_doc, c.nr_doc)
              where (c.data_doc_sursa, c.tip_doc_sursa, c.nr_doc_sursa) = (s.data_doc, s.tip_doc, s.nr_doc)
                and c.tip_doc = vtip and d.scv is null and d.data_anulare is null) then
    raise exception using errcode = 'QR001', message = format('Exista deja un %s generat din acest document', vtip);
  end if;
  if coalesce(btrim($4), '') = '' then
    raise exception using errcode = 'QR001',
      message = case vtip when 'BC' then 'Completati magazia de consum pe fisa!'
                          else 'Completati magazia de defecte pe fisa!' end;
  end if;
  perform o_service_cantitati_pozitive(s.data_doc, s.tip_doc, s.nr_doc, null);
  if not exists (select from doc_poz_component c join articol a on a.articol = c.articol
                  where (c.data_doc, c.tip_doc, c.nr_doc) = (s.data_doc, s.tip_doc, s.nr_doc)
                    and not a.da_nu_operatie and coalesce(c.cant, 0) <> 0) then
    raise exception using errcode = 'QR001', message = 'Nu ati completat materiale';
  end if;
  vnr := o_nir_antet_nou($1, vtip, $3, $4, null, $5, $6, coalesce($7, s.com_int), coalesce($8, s.loc),
                         coalesce($9, s.eu_punct_lucru), s);
  insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, magazie, com_int)
  select $1, vtip, vnr, row_number() over (order by c.articol, c.um), c.articol, c.um, sum(c.cant),
         case when vtip = 'NIR' then 0 end, max(a.proc_tva), case when vtip = 'NIR' then $4 end,
         coalesce($7, s.com_int)
    from doc_poz_component c join articol a on a.articol = c.articol
   where (c.data_doc, c.tip_doc, c.nr_doc) = (s.data_doc, s.tip_doc, s.nr_doc) and not a.da_nu_operatie
   group by c.articol, c.um
  having sum(coalesce(c.cant, 0)) <> 0;
  get diagnostics n = row_count;
  if coalesce($13, true) then
    perform o_stoc_scad($1, vtip, vnr);
  end if;
  return vnr;
end $$;

-- The invoiceable materials and labour of a repair sheet (of one line, or
-- of every line when pscv is null) whose article has no sale price: the
-- invoice and the estimate would carry them at 0 lei. The windows name them
-- and ask before issuing the invoice or printing the estimate.
create or replace function o_service_componente_fara_pret(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer)
returns table (scv integer, articol text)
language sql stable as $$
  select distinct c.scv, c.articol::text
    from doc_poz_component c join articol a on a.articol = c.articol
   where c.data_doc = pdata_doc and c.tip_doc = ptip_doc and c.nr_doc = pnr_doc
     and (pscv is null or c.scv = pscv)
     and c.da_nu_facturare and coalesce(c.cant, 0) <> 0 and a.pret_vanz_lei is null
   order by 1, 2
$$;

-- The client invoice (FactCI) of one repair line: its invoiceable labour and
-- material rows (da_nu_facturare), one invoice line each, at the article's
-- sale price and VAT rate, labour in the article's unit
-- (view_service_componente_pret), with the accounts and VAT treatment the
-- article gives a line (o_articol_linie_implicit); to the sheet's invoice customer
-- (destinatar), else its customer, with that partner's defaults as the
-- invoice editor's pick gives them (o_partener_antet_implicit: currency and
-- rate, the prices converted from lei; accounts, due date, bank, delegate);
-- dated today and numbered by the database;
-- based on the sheet with doc.scv = the line. Answers in mesaj, also when the
-- line is invoiced already (o_service_factura_linie, also by the invoice
-- editor's generation from the whole sheet) or has nothing to invoice
-- (nothing is written then). Refused for a cancelled sheet and a quantity not
-- above zero.
create function o_productie_generare_factci_din_repserv(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer,
                                                        pemitent text)
returns table (mesaj text)
language plpgsql as $$
#variable_conflict use_column
declare
  s doc;
  f record;
  h record;
  vnr text;
  vdata date := current_date;
begin
  s := o_service_fisa_emitere(pdata_doc, ptip_doc, pnr_doc);
  if not exists (select from doc_poz p where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv)) then
    return query select format('Pozitia %s nu exista pe fisa %s', pscv, pnr_doc);
    return;
  end if;
  select x.data_doc, x.nr_doc into f from o_service_factura_linie(pdata_doc, ptip_doc, pnr_doc, pscv) x;
  if found then
    return query select format('Pozitia %s are deja factura %s din %s', pscv, f.nr_doc, to_char(f.data_doc, 'DD.MM.YYYY'));
    return;
  end if;
  if not exists (select from doc_poz_component c
                  where (c.data_doc, c.tip_doc, c.nr_doc, c.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv)
                    and c.da_nu_facturare and coalesce(c.cant, 0) <> 0) then
    return query select format('Pozitia %s nu are manopera sau materiale de facturat', pscv);
    return;
  end if;
  perform o_service_cantitati_pozitive(pdata_doc, ptip_doc, pnr_doc, pscv);
  if coalesce(s.destinatar, s.partener) is null then
    raise exception using errcode = 'QR001', message = 'Fisa nu are client, nu se emite factura';
  end if;
  -- the header as the invoice editor's pick of the same partner fills it
  select * into h from o_partener_antet_implicit(coalesce(s.destinatar, s.partener), 'FactCI', vdata, 'Lei');
  if h.curs is null then
    raise exception using errcode = 'QR001', message = 'Completati cursul valutar al monedei la data documentului!',
      detail = format('moneda %s data %s', h.moneda, to_char(vdata, 'DD.MM.YYYY'));
  end if;
  insert into doc (data_doc, tip_doc, nr_doc, partener, partener_punct_lucru, emitent, operator, moneda, curs,
                   eu_punct_lucru, com_int, loc, scv, conts_doc, conta_doc, conts_doc_tva, conta_doc_tva,
                   conts_gar, conta_gar, conts_gar_tva, conta_gar_tva, jurnal, data_scadenta, banca, cont_banca,
                   delegat_nume, delegat_ci_serie, delegat_ci_nr, delegat_ci_eliberat, transport_mijloc,
                   transport_nr, proc_penaliz_intirziere, mod_livrare_marfa, comisionar)
  values (vdata, 'FactCI', '', coalesce(s.destinatar, s.partener),
          case when s.destinatar is null then s.partener_punct_lucru end, pemitent, pemitent, h.moneda, h.curs,
          s.eu_punct_lucru, s.com_int, s.loc, pscv, h.conts_doc, h.conta_doc, h.conts_doc_tva, h.conta_doc_tva,
          h.conts_gar, h.conta_gar, h.conts_gar_tva, h.conta_gar_tva, h.jurnal, coalesce(h.data_scadenta, vdata),
          h.banca, h.cont_banca, h.delegat_nume, h.delegat_ci_serie, h.delegat_ci_nr, h.delegat_ci_eliberat,
          h.transport_mijloc, h.transport_nr, h.proc_penaliz_intirziere, h.mod_livrare_marfa, h.comisionar)
  returning doc.nr_doc into vnr;
  perform o_gen_link(vdata, 'FactCI', vnr, pdata_doc, ptip_doc, pnr_doc);
  -- each line's accounts and VAT treatment as the article gives them to a line
  insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, detaliu_articol, um, cant, pret, proc_tva,
                       tip_tratare_tva, conts_venit, conta_venit, conts, conta)
  select vdata, 'FactCI', vnr,
         row_number() over (order by c.da_nu_operatie, c.scv_component, c.doc_poz_component_id),
         c.articol, c.detaliu_articol, c.um, c.cant, o_gen_fact_pret(c.pret, 'Lei', 1, h.moneda, h.curs),
         c.proc_tva, a.tip_tratare_tva, a.conts_venit, a.conta_venit, a.conts, a.conta
    from view_service_componente_pret c
    left join lateral o_articol_linie_implicit(c.articol) a on true
   where (c.data_doc, c.tip_doc, c.nr_doc, c.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv)
     and c.da_nu_facturare and coalesce(c.cant_component, 0) <> 0;
  return query select format('S-a generat factura %s din %s', vnr, to_char(vdata, 'DD.MM.YYYY'));
end $$;

-- Proposes the salvaged parts of a line: the real parts of the latest
-- earlier disassembly of the same article, else the disassembly recipe of the
-- article's group; each as its own standard part (to be replaced by the real
-- part), cant_unitara per unit of product times the line's quantity. Good
-- parts go to the document's source warehouse, defective ones to its
-- destination warehouse. Refused when the line has parts already (a second
-- proposal would double them) or nothing to propose. Returns the count.
create function o_productie_generare_dezasamblare(data_doc date, tip_doc text, nr_doc text, scv integer, emitent text)
returns table (nr_piese integer)
language plpgsql as $$
#variable_conflict use_column
declare
  s doc;
  l doc_poz;
  vgrupa text;
  vsursa record;
  n integer;
begin
  s := o_service_fisa_emitere($1, $2, $3);
  l := o_service_linie($1, $2, $3, $4);
  if exists (select from doc_poz_piese_recuperate r where (r.data_doc, r.tip_doc, r.nr_doc, r.scv) = ($1, $2, $3, $4)) then
    raise exception using errcode = 'QR001', message = format('Pozitia %s are deja piese recuperate', $4);
  end if;
  select r.data_doc, r.tip_doc, r.nr_doc, r.scv, p.cant into vsursa
    from doc_poz_piese_recuperate r
    join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (r.data_doc, r.tip_doc, r.nr_doc, r.scv)
   where p.articol = l.articol and r.piesa_recuperata <> r.piesa_standard
   order by r.data_doc desc, r.nr_doc desc, r.scv desc limit 1;
  if found then
    insert into doc_poz_piese_recuperate (data_doc, tip_doc, nr_doc, scv, piesa_recuperata, piesa_standard,
                                          cant_recuperata, cant_unitara, proc_din_val_articol, magazie_consum,
                                          magazie_defecte, este_defecta, emitent)
    select $1, $2, $3, $4, r.piesa_recuperata, r.piesa_recuperata,
           coalesce(r.cant_unitara, r.cant_recuperata / nullif(vsursa.cant, 0), 1) * coalesce(l.cant, 1),
           coalesce(r.cant_unitara, r.cant_recuperata / nullif(vsursa.cant, 0), 1), r.proc_din_val_articol,
           s.magazie_sursa, s.magazie_dest, false, $5
      from doc_poz_piese_recuperate r
     where (r.data_doc, r.tip_doc, r.nr_doc, r.scv) = (vsursa.data_doc, vsursa.tip_doc, vsursa.nr_doc, vsursa.scv)
       and not r.este_defecta
    on conflict do nothing;
  else
    select a.grupa_articol into vgrupa from articol a where a.articol = l.articol;
    insert into doc_poz_piese_recuperate (data_doc, tip_doc, nr_doc, scv, piesa_recuperata, piesa_standard,
                                          cant_recuperata, cant_unitara, proc_din_val_articol, magazie_consum,
                                          magazie_defecte, este_defecta, emitent)
    select $1, $2, $3, $4, g.articol, g.articol, g.cant * coalesce(l.cant, 1), g.cant, g.proc_din_val_articol,
           s.magazie_sursa, s.magazie_dest, false, $5
      from grupa_articol_dezasamblare g where g.grupa_articol = vgrupa;
  end if;
  get diagnostics n = row_count;
  if n = 0 then
    raise exception using errcode = 'QR001',
      message = format('Nu exista retete asociate grupei de produse %s', coalesce(vgrupa, ''));
  end if;
  return query select n;
end $$;

-- The receipts of a disassembled line's salvaged parts: one NIR per
-- receiving warehouse (good parts into magazie_consum, defective ones and the
-- defective quantity of a good part into magazie_defecte); with da_nu_bc
-- first the BC that takes cant of the product out of magazie_bc. The parts
-- carry together the stock value the voucher took (without a voucher, on a
-- repair line whose appliance is no stock of ours: their shares of cant at
-- the line's price, else the article's sale price), split by their shares
-- (proc_din_val_articol; a part's share is for all its units, divided
-- between its good and defective quantities; shares are weighed against
-- their sum, so the parts carry the whole value the voucher took even when
-- the shares do not add up to 100) to the ban (o_nir_repartizare); a line of
-- a receipt is priced at its share over its quantity. The unit values typed
-- on the parts (val_unitara_recuperata) start at 0 here, for every caller.
-- All dated today, numbered by the database, based on the line's document
-- with doc.scv = the line, and operated. Refused: a line without parts, a
-- part still equal to its standard part, a part without its warehouse, a
-- line whose documents were issued already.
create function o_productie_generare_nir_dezasamblare(data_doc date, tip_doc text, nr_doc text, scv integer,
                                                      magazie_bc text, cant numeric, emitent text, da_nu_bc boolean)
returns table (mesaj text)
language plpgsql as $$
#variable_conflict use_column
declare
  s doc;
  l doc_poz;
  r record;
  g record;
  vvaloare numeric;
  vcote numeric[];
  vnr text;
  vdata date := current_date;
  vmesaj text := '';
  vmesaj_bc text := '';
begin
  s := o_service_fisa_emitere($1, $2, $3);
  l := o_service_linie($1, $2, $3, $4);
  select r0.piesa_standard into r from doc_poz_piese_recuperate r0
   where (r0.data_doc, r0.tip_doc, r0.nr_doc, r0.scv) = ($1, $2, $3, $4)
     and r0.piesa_recuperata = r0.piesa_standard
   order by r0.piesa_standard limit 1;
  if found or not exists (select from doc_poz_piese_recuperate r0
                           where (r0.data_doc, r0.tip_doc, r0.nr_doc, r0.scv) = ($1, $2, $3, $4)) then
    raise exception using errcode = 'QR001',
      message = 'Inlocuiti piesa standard cu piesa reala la pozitia ' || coalesce(r.piesa_standard, '');
  end if;
  select r0.piesa_recuperata into r from doc_poz_piese_recuperate r0
   where (r0.data_doc, r0.tip_doc, r0.nr_doc, r0.scv) = ($1, $2, $3, $4)
     and ((not r0.este_defecta and r0.magazie_consum is null)
          or ((r0.este_defecta or coalesce(r0.cant_defecta, 0) <> 0) and r0.magazie_defecte is null))
   order by r0.piesa_recuperata limit 1;
  if found then
    raise exception using errcode = 'QR001', message = format('Piesa recuperata %s nu are magazie', r.piesa_recuperata);
  end if;
  if exists (select from doc d where (d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza) = ($1, $2, $3) and d.scv = $4
                                 and d.tip_doc in ('NIR', 'BC')) then
    raise exception using errcode = 'QR001', message = format('Documentele dezasamblarii pozitiei %s sunt deja emise', $4);
  end if;
  if $8 and coalesce(btrim($5), '') = '' then
    raise exception using errcode = 'QR001', message = 'Completati magazia produsului dezasamblat';
  end if;
  update doc_poz_piese_recuperate r0 set val_unitara_recuperata = 0
   where (r0.data_doc, r0.tip_doc, r0.nr_doc, r0.scv) = ($1, $2, $3, $4);

  -- the product out of stock first: the parts carry what it took
  if $8 then
    vnr := o_nir_antet_nou(vdata, 'BC', null, $5, null, $7, $7, s.com_int, s.loc, s.eu_punct_lucru, s);
    update doc d set scv = $4 where (d.data_doc, d.tip_doc, d.nr_doc) = (vdata, 'BC', vnr);
    insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, proc_tva)
    select vdata, 'BC', vnr, 1, l.articol, l.um, $6, l.proc_tva;
    perform o_stoc_scad(vdata, 'BC', vnr);
    select coalesce(sum(x.cant * coalesce(o_stoc_lot_pret(x.data_doc_i, x.tip_doc_i, x.nr_doc_i, x.scv_i), 0)), 0) into vvaloare
      from doc_poz_stoc x
     where (x.data_doc_e, x.tip_doc_e, x.nr_doc_e) = (vdata, 'BC', vnr);
    vmesaj_bc := format('S-a emis BC %s din magazia %s', vnr, $5);
  else
    -- nothing taken from stock (a client's appliance on a repair line): the
    -- parts carry their shares of the line's value
    vvaloare := coalesce($6, 0)
              * coalesce(nullif(l.pret, 0), (select a.pret_vanz_lei from articol a where a.articol = l.articol), 0)
              * coalesce((select sum(greatest(coalesce(r0.proc_din_val_articol, 0), 0)) from doc_poz_piese_recuperate r0
                           where (r0.data_doc, r0.tip_doc, r0.nr_doc, r0.scv) = ($1, $2, $3, $4)
                             and coalesce(r0.cant_recuperata, 0) + coalesce(r0.cant_defecta, 0) <> 0), 0) / 100;
  end if;

  create temp table if not exists tmp_piese_nir (i integer, magazie varchar, articol varchar, cant numeric,
                                                 pondere numeric, valoare numeric)
    on commit drop;
  delete from tmp_piese_nir;
  insert into tmp_piese_nir (i, magazie, articol, cant, pondere)
  select row_number() over (order by x.articol, x.magazie, x.cant), x.magazie, x.articol, x.cant,
         x.pondere
    from (select case when r0.este_defecta then r0.magazie_defecte else r0.magazie_consum end as magazie,
                 r0.piesa_recuperata as articol, r0.cant_recuperata as cant,
                 greatest(coalesce(r0.proc_din_val_articol, 0), 0) * r0.cant_recuperata
                   / (r0.cant_recuperata + case when r0.este_defecta then 0 else coalesce(r0.cant_defecta, 0) end)
                   as pondere
            from doc_poz_piese_recuperate r0
           where (r0.data_doc, r0.tip_doc, r0.nr_doc, r0.scv) = ($1, $2, $3, $4) and r0.cant_recuperata <> 0
          union all
          select r0.magazie_defecte, r0.piesa_recuperata, r0.cant_defecta,
                 greatest(coalesce(r0.proc_din_val_articol, 0), 0) * r0.cant_defecta
                   / (coalesce(r0.cant_recuperata, 0) + r0.cant_defecta)
            from doc_poz_piese_recuperate r0
           where (r0.data_doc, r0.tip_doc, r0.nr_doc, r0.scv) = ($1, $2, $3, $4) and not r0.este_defecta
             and coalesce(r0.cant_defecta, 0) <> 0) x;
  vcote := o_nir_repartizare(vvaloare, array(select abs(t.pondere) from tmp_piese_nir t order by t.i));
  update tmp_piese_nir t set valoare = vcote[t.i];

  for g in select t.magazie from tmp_piese_nir t group by t.magazie order by t.magazie loop
    vnr := o_nir_antet_nou(vdata, 'NIR', null, g.magazie, null, $7, $7, s.com_int, s.loc, s.eu_punct_lucru, s);
    update doc d set scv = $4 where (d.data_doc, d.tip_doc, d.nr_doc) = (vdata, 'NIR', vnr);
    insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, magazie)
    select vdata, 'NIR', vnr, row_number() over (order by t.articol), t.articol, a.um, sum(t.cant),
           case when sum(t.cant) <> 0 then round(sum(t.valoare) / sum(t.cant), 6) else 0 end,
           a.proc_tva, g.magazie
      from tmp_piese_nir t join articol a on a.articol = t.articol
     where t.magazie = g.magazie
     group by t.articol, a.um, a.proc_tva;
    perform o_stoc_scad(vdata, 'NIR', vnr);
    vmesaj := vmesaj || format('S-a emis NIR %s in magazia %s', vnr, g.magazie) || E'\n';
  end loop;
  return query select rtrim(vmesaj || vmesaj_bc, E'\n');
end $$;

-- Copies the lines of a source document into an existing target (the lines
-- of a warranty certificate into a repair sheet), numbered after the
-- target's last line, keeping their initial-document columns. The Boolean
-- and currency arguments are those of o_gen_generare_document_negru's
-- calls; a copy in black keeps the quantities' signs. Returns the count.
create function o_gen_generare_pozitii_document_negru(data_doc_sursa date, tip_doc_sursa text, nr_doc_sursa text,
                                                      data_doc date, tip_doc text, nr_doc text, emitent text,
                                                      p_flag1 boolean, moneda text, curs numeric, p_flag2 boolean,
                                                      p_flag3 boolean, p_flag4 boolean)
returns table (nr_pozitii integer)
language plpgsql as $$
#variable_conflict use_column
declare
  vmax integer;
  n integer;
begin
  -- the source first, then the sheet; a sheet that already has lines takes
  -- none (two operators at once: one copy and one refusal)
  perform 1 from doc d where (d.data_doc, d.tip_doc, d.nr_doc) = ($1, $2, $3) for update;
  if not found then
    raise exception using errcode = 'QR001',
      message = format('Documentul sursa %s %s din %s nu exista.', $2, $3, to_char($1, 'DD.MM.YYYY'));
  end if;
  perform o_service_fisa_blocata($4, $5, $6);
  if exists (select from doc_poz p where (p.data_doc, p.tip_doc, p.nr_doc) = ($4, $5, $6)) then
    raise exception using errcode = 'QR001', message = 'Stergeti toate pozitiile inainte de a incerc generarea!';
  end if;
  select coalesce(max(p.scv), 0) into vmax from doc_poz p where (p.data_doc, p.tip_doc, p.nr_doc) = ($4, $5, $6);
  insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, detaliu_articol, detaliu_text, um, cant, pret,
                       pret_mon, proc_tva, lot, cod_colet, locatie_magazie, inf_aq, cod_rezervare_furn,
                       aspect_fizic, data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial, activitate)
  select $4, $5, $6, vmax + row_number() over (order by p.scv), p.articol, p.detaliu_articol, p.detaliu_text, p.um,
         p.cant, p.pret, p.pret_mon, p.proc_tva, p.lot, p.cod_colet, p.locatie_magazie, p.inf_aq,
         p.cod_rezervare_furn, p.aspect_fizic, p.data_doc_initial, p.tip_doc_initial, p.nr_doc_initial,
         p.scv_initial, p.activitate
    from doc_poz p where (p.data_doc, p.tip_doc, p.nr_doc) = ($1, $2, $3)
   order by p.scv;
  get diagnostics n = row_count;
  return query select n;
end $$;


-- The first document issued from a repair sheet (from one of its lines when
-- pscv is given): based on it (a line's own: doc.scv), holding a line taken
-- from it, or generated from it or linked to it (doc_creare; for a line, the
-- sheet's voucher or receipt when the line has materials). Null: none.
create function o_service_document_emis(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer)
returns table (data_doc date, tip_doc varchar, nr_doc varchar)
language sql stable as $$
  select d.data_doc, d.tip_doc, d.nr_doc
    from (select x.data_doc, x.tip_doc, x.nr_doc from doc x
           where (x.data_doc_baza, x.tip_doc_baza, x.nr_doc_baza) = (pdata_doc, ptip_doc, pnr_doc)
             and (pscv is null or x.scv = pscv)
          union
          select f.data_doc, f.tip_doc, f.nr_doc from doc_poz f
           where (f.data_doc_initial, f.tip_doc_initial, f.nr_doc_initial) = (pdata_doc, ptip_doc, pnr_doc)
             and (pscv is null or f.scv_initial = pscv)
          union
          select c.data_doc, c.tip_doc, c.nr_doc
            from doc_creare c join doc y on (y.data_doc, y.tip_doc, y.nr_doc) = (c.data_doc, c.tip_doc, c.nr_doc)
           where (c.data_doc_sursa, c.tip_doc_sursa, c.nr_doc_sursa) = (pdata_doc, ptip_doc, pnr_doc)
             and (pscv is null
                  or (y.scv is null and c.tip_doc in ('BC', 'NIR')
                      and exists (select from doc_poz_component m join articol a on a.articol = m.articol
                                   where (m.data_doc, m.tip_doc, m.nr_doc, m.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv)
                                     and not a.da_nu_operatie)))) k
    join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = (k.data_doc, k.tip_doc, k.nr_doc)
   where (d.data_doc, d.tip_doc, d.nr_doc) <> (pdata_doc, ptip_doc, pnr_doc)
   order by d.data_doc, d.tip_doc, d.nr_doc limit 1
$$;

-- A repair sheet that issued documents, and a line of it that did, stay:
-- deleting them would leave the voucher, the receipts and the invoice
-- pointing at nothing and drop the links. The refusal names the document.
create function o_service_stergere_fisa() returns trigger
language plpgsql as $$
declare
  e record;
begin
  if tg_table_name = 'doc' then
    select * into e from o_service_document_emis(old.data_doc, old.tip_doc, old.nr_doc, null);
    if found then
      raise exception using errcode = 'QR001',
        message = format('Fisa %s din %s are documentul emis %s %s din %s, nu se poate sterge', old.nr_doc,
                         to_char(old.data_doc, 'DD.MM.YYYY'), e.tip_doc, e.nr_doc, to_char(e.data_doc, 'DD.MM.YYYY'));
    end if;
  else
    select * into e from o_service_document_emis(old.data_doc, old.tip_doc, old.nr_doc, old.scv);
    if found then
      raise exception using errcode = 'QR001',
        message = format('Pozitia %s are documentul emis %s %s din %s, nu se poate sterge', old.scv, e.tip_doc,
                         e.nr_doc, to_char(e.data_doc, 'DD.MM.YYYY'));
    end if;
  end if;
  return old;
end $$;
create trigger doc_repserv_stergere before delete on doc
  for each row when (old.tip_doc = 'RepServ') execute function o_service_stergere_fisa();
create trigger doc_poz_repserv_stergere before delete on doc_poz
  for each row when (old.tip_doc = 'RepServ') execute function o_service_stergere_fisa();

-- A labour or material row of a repair line stays as it was issued: a
-- material (an article that is no operation) is on the sheet's voucher and
-- receipt and on its line's own documents; an invoiceable row is on the
-- line's invoice. Once such a document holds the row (o_doc_detinatori of
-- the line), the row is neither changed in what those documents took from it
-- (article, quantity, unit, text, invoicing, line) nor deleted; the refusal
-- names the document. The cascade of the line's own deletion (which the
-- line's rule let through) passes; so do the row's other columns.
create function o_service_garda_componenta() returns trigger
language plpgsql as $$
declare
  e record;
  vmaterial boolean;
  vfacturat boolean;
begin
  if not exists (select from doc_poz p
                  where (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (old.data_doc, old.tip_doc, old.nr_doc, old.scv)) then
    return case when tg_op = 'DELETE' then old else new end;
  end if;
  vmaterial := exists (select from articol a where a.articol = old.articol and not a.da_nu_operatie);
  vfacturat := old.da_nu_facturare or (tg_op = 'UPDATE' and new.da_nu_facturare);
  select h.tip_doc, h.nr_doc, h.data_doc into e
    from o_doc_detinatori(old.data_doc, old.tip_doc, old.nr_doc, old.scv) h
   where (vmaterial and h.tip_doc in ('BC', 'NIR')) or (vfacturat and h.tip_doc in ('FactCI', 'FactCE'))
   order by h.data_doc, h.tip_doc, h.nr_doc limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Pozitia %s are documentul emis %s %s din %s, %s nu se poate %s', old.scv, e.tip_doc, e.nr_doc,
                       to_char(e.data_doc, 'DD.MM.YYYY'), old.articol,
                       case when tg_op = 'DELETE' then 'sterge' else 'modifica' end);
  end if;
  return case when tg_op = 'DELETE' then old else new end;
end $$;
create trigger doc_poz_component_repserv_garda before delete on doc_poz_component
  for each row when (old.tip_doc = 'RepServ') execute function o_service_garda_componenta();
create trigger doc_poz_component_repserv_modificare before update on doc_poz_component
  for each row
  when (old.tip_doc = 'RepServ'
        and (old.data_doc, old.tip_doc, old.nr_doc, old.scv, old.articol, old.cant, old.um, old.detaliu_articol,
             old.da_nu_facturare)
            is distinct from (new.data_doc, new.tip_doc, new.nr_doc, new.scv, new.articol, new.cant, new.um,
                              new.detaliu_articol, new.da_nu_facturare))
  execute function o_service_garda_componenta();

-- A row added to a line (or moved onto it, or made a material or
-- invoiceable there) that an issued document holds is refused as a change
-- of that line's rows is: a material is not added once the sheet's voucher
-- and receipt hold the line's materials (checked with the new row written,
-- so a line that had no materials counts it), an invoiceable row not once
-- the line's invoice holds it. The refusal names the document.
create function o_service_garda_componenta_noua() returns trigger
language plpgsql as $$
declare
  e record;
  vmaterial boolean;
begin
  vmaterial := exists (select from articol a where a.articol = new.articol and not a.da_nu_operatie);
  select h.tip_doc, h.nr_doc, h.data_doc into e
    from o_doc_detinatori(new.data_doc, new.tip_doc, new.nr_doc, new.scv) h
   where (vmaterial and h.tip_doc in ('BC', 'NIR')) or (new.da_nu_facturare and h.tip_doc in ('FactCI', 'FactCE'))
   order by h.data_doc, h.tip_doc, h.nr_doc limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Pozitia %s are documentul emis %s %s din %s, %s nu se poate %s', new.scv, e.tip_doc,
                       e.nr_doc, to_char(e.data_doc, 'DD.MM.YYYY'), new.articol,
                       case when tg_op = 'INSERT' then 'adauga' else 'modifica' end);
  end if;
  return null;
end $$;
create trigger doc_poz_component_repserv_adaugare after insert on doc_poz_component
  for each row when (new.tip_doc = 'RepServ') execute function o_service_garda_componenta_noua();
create trigger doc_poz_component_repserv_mutare after update on doc_poz_component
  for each row
  when (new.tip_doc = 'RepServ'
        and (old.data_doc, old.tip_doc, old.nr_doc, old.scv, old.articol, old.da_nu_facturare)
            is distinct from (new.data_doc, new.tip_doc, new.nr_doc, new.scv, new.articol, new.da_nu_facturare))
  execute function o_service_garda_componenta_noua();
