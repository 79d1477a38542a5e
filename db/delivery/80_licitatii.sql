-- Tenders (auctions): the items consignors leave for a tender, kept in the
-- tender's warehouse (a tender's code is the code of that warehouse, its date
-- the warehouse's data_licitatie). An item leaves once, by one document line
-- (its exit key); a note made for the consignor takes the items the operator
-- ticks in the session's tender list.
--
-- o_gen_generare_factfi_licitatii locks the ticked items first (the source),
-- then the note, and re-reads each item under its lock: two operators ticking
-- the same item get one note line and one refusal.
--
-- Refusals (db/ERRORS.md), all QR001:
--   "Avizul este operat in stoc sau anulat, nu se genereaza pozitii"
--   "Articolul <a> din licitatia <l> a iesit deja cu <tip> <nr> din <data>"
--   "Articolul <a> nu este in licitatia avizului sau nu este al partenerului avizului"
--   "Magazia avizului nu este o magazie de rezervare"
--   "Nu exista cantitati rezervate de livrat!"

create table licitatie_articol (
  id bigint generated always as identity,
  licitatie varchar(5) not null,
  nr_contract varchar(15),
  detalii_contract varchar(20),
  articol varchar(300) not null,
  autor varchar(100),
  deponent varchar(100) not null,
  pret_adjudecat_deponent numeric(18,2),
  comision_deponent numeric(18,2),
  comision_deponent_tva numeric(18,2),
  suita_deponent numeric(18,2),
  rama numeric(18,2),
  restaurare numeric(18,2),
  retineri_deponent numeric(18,2),
  de_plata_deponent numeric(18,2),
  -- the document line the item left by (empty while it has not left)
  data_doc_iesire date,
  tip_doc_iesire varchar(7),
  nr_doc_iesire varchar(15),
  scv_doc_iesire integer,
  constraint licitatie_articol_pk primary key (id),
  constraint licitatie_articol_magazie_fk foreign key (licitatie) references magazie on update cascade,
  constraint licitatie_articol_articol_fk foreign key (articol) references articol on update cascade,
  constraint licitatie_articol_deponent_fk foreign key (deponent) references partener on update cascade,
  -- a deleted exit line gives the item back to the tender
  constraint licitatie_articol_iesire_fk foreign key (data_doc_iesire, tip_doc_iesire, nr_doc_iesire, scv_doc_iesire)
    references doc_poz on update cascade on delete set null
);
create index licitatie_articol_deponent on licitatie_articol (licitatie, deponent);
create index licitatie_articol_iesire on licitatie_articol (data_doc_iesire, tip_doc_iesire, nr_doc_iesire,
                                                            scv_doc_iesire);

-- The tender items of the report period (by the tender's date; all when the
-- period or the date is not set).
create view view_vinzari_licitatii as
select l.id, l.licitatie, m.data_licitatie, l.nr_contract, l.detalii_contract, l.articol, l.autor, l.deponent,
       l.pret_adjudecat_deponent, l.comision_deponent, l.comision_deponent_tva, l.suita_deponent, l.rama,
       l.restaurare, l.retineri_deponent, l.de_plata_deponent,
       l.data_doc_iesire, l.tip_doc_iesire, l.nr_doc_iesire, l.scv_doc_iesire
  from licitatie_articol l
  join magazie m on m.magazie = l.licitatie
  left join lateral (select p.data_incep, p.data_sf from o_data_list() p) p on true
 where m.data_licitatie is null or p.data_incep is null
    or m.data_licitatie between p.data_incep and coalesce(p.data_sf, 'infinity'::date);

-- The session's tender list (the note's candidates, ticked by the operator):
-- read and written on any connection of the session.
create table temp_doc_sursa_licitatie (
  session_key text not null default qir_session_key(),
  id bigint not null,
  licitatie varchar(5),
  data_licitatie date,
  nr_contract varchar(15),
  detalii_contract varchar(20),
  articol varchar(300),
  autor varchar(100),
  deponent varchar(100),
  pret_adjudecat_deponent numeric(18,2),
  comision_deponent numeric(18,2),
  comision_deponent_tva numeric(18,2),
  suita_deponent numeric(18,2),
  rama numeric(18,2),
  restaurare numeric(18,2),
  retineri_deponent numeric(18,2),
  de_plata_deponent numeric(18,2),
  selectat boolean not null default false,
  data_doc_iesire date,
  tip_doc_iesire varchar(7),
  nr_doc_iesire varchar(15),
  scv_doc_iesire integer,
  constraint temp_doc_sursa_licitatie_pk primary key (session_key, id)
);

-- The note's candidates: the items of the note's partner in the tender of
-- the note's source warehouse that have not left, none ticked. Answers
-- their number.
create function o_licitatie_lista(pdata_doc date, ptip_doc text, pnr_doc text) returns integer
language plpgsql as $$
declare
  d doc;
  vn integer;
begin
  d := o_doc_antet(pdata_doc, ptip_doc, pnr_doc);
  delete from temp_doc_sursa_licitatie where session_key = qir_session_key();
  insert into temp_doc_sursa_licitatie (id, licitatie, data_licitatie, nr_contract, detalii_contract, articol, autor,
                                        deponent, pret_adjudecat_deponent, comision_deponent, comision_deponent_tva,
                                        suita_deponent, rama, restaurare, retineri_deponent, de_plata_deponent,
                                        selectat, data_doc_iesire, tip_doc_iesire, nr_doc_iesire, scv_doc_iesire)
  select v.id, v.licitatie, v.data_licitatie, v.nr_contract, v.detalii_contract, v.articol, v.autor, v.deponent,
         v.pret_adjudecat_deponent, v.comision_deponent, v.comision_deponent_tva, v.suita_deponent, v.rama,
         v.restaurare, v.retineri_deponent, v.de_plata_deponent, false,
         v.data_doc_iesire, v.tip_doc_iesire, v.nr_doc_iesire, v.scv_doc_iesire
    from view_vinzari_licitatii v
   where v.deponent = d.partener and v.data_doc_iesire is null and v.licitatie = d.magazie_sursa
   order by v.licitatie, v.data_doc_iesire, v.nr_doc_iesire, v.id;
  get diagnostics vn = row_count;
  return vn;
end $$;

-- The note's lines from the ticked items of the session's list, one line of
-- one piece per item at its hammer price, numbered after the note's last
-- line; each item's exit key becomes its line. Nothing ticked: nothing
-- written. Answers the number of lines written.
create function o_gen_generare_factfi_licitatii(pdata_doc date, ptip_doc text, pnr_doc text) returns integer
language plpgsql as $$
declare
  d doc;
  r record;
  vscv integer;
  vn integer := 0;
begin
  -- the source first: the ticked items, in key order
  perform 1 from licitatie_articol l
   where l.id in (select t.id from temp_doc_sursa_licitatie t where t.session_key = qir_session_key() and t.selectat)
   order by l.id
     for update of l;
  if not exists (select from temp_doc_sursa_licitatie t where t.session_key = qir_session_key() and t.selectat) then
    return 0;
  end if;
  d := o_doc_antet_deschis(pdata_doc, ptip_doc, pnr_doc,
                            'Avizul este operat in stoc sau anulat, nu se genereaza pozitii');
  select coalesce(max(p.scv), 0) into vscv from doc_poz p
   where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc);
  for r in
    select l.*, a.um, a.proc_tva
      from temp_doc_sursa_licitatie t
      join licitatie_articol l on l.id = t.id
      left join articol a on a.articol = l.articol
     where t.session_key = qir_session_key() and t.selectat
     order by t.licitatie, t.id
  loop
    if r.data_doc_iesire is not null then
      raise exception using errcode = 'QR001',
        message = format('Articolul %s din licitatia %s a iesit deja cu %s %s din %s', r.articol, r.licitatie,
                         r.tip_doc_iesire, r.nr_doc_iesire, to_char(r.data_doc_iesire, 'DD.MM.YYYY'));
    end if;
    if r.deponent is distinct from d.partener or r.licitatie is distinct from d.magazie_sursa then
      raise exception using errcode = 'QR001',
        message = format('Articolul %s nu este in licitatia avizului sau nu este al partenerului avizului', r.articol),
        detail = format('licitatia %s, deponent %s', r.licitatie, r.deponent);
    end if;
    vscv := vscv + 1;
    insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, detaliu_text)
    values (pdata_doc, ptip_doc, pnr_doc, vscv, r.articol, r.um, 1, coalesce(r.pret_adjudecat_deponent, 0),
            r.proc_tva, left(concat_ws(' ', 'Contract', r.nr_contract, r.detalii_contract, r.autor), 250));
    update licitatie_articol
       set data_doc_iesire = pdata_doc, tip_doc_iesire = ptip_doc, nr_doc_iesire = pnr_doc, scv_doc_iesire = vscv
     where id = r.id;
    vn := vn + 1;
  end loop;
  delete from temp_doc_sursa_licitatie where session_key = qir_session_key();
  return vn;
end $$;

-- A client order's rest delivered from a reservation warehouse: the goods
-- the receipts made for the order brought into the note's warehouse. The
-- note's lines are the order lines' rest within the stock of the note's
-- warehouse, each bound to its order line (the order's rest counts them),
-- then the note is discharged: one transaction. The order is locked first,
-- then the note: a second generation waits and then finds the rest taken.
create function o_gen_generare_avz_c_din_nir_rezervat(pdata_doc_sursa date, ptip_doc_sursa text,
                                                                 pnr_doc_sursa text, pdata_doc date, ptip_doc text,
                                                                 pnr_doc text) returns boolean
language plpgsql as $$
declare
  o doc;
  n doc;
  r record;
  vmag varchar[];
  vdisp numeric;
  vcant numeric;
  vluat jsonb := '{}';
  vscv integer;
  vn integer := 0;
begin
  -- the order first, then the note
  perform 1 from doc where data_doc = pdata_doc_sursa and tip_doc = ptip_doc_sursa and nr_doc = pnr_doc_sursa
     for update;
  o := o_cmdc_verifica(pdata_doc_sursa, ptip_doc_sursa, pnr_doc_sursa);
  n := o_doc_antet_deschis(pdata_doc, ptip_doc, pnr_doc,
                            'Avizul este operat in stoc sau anulat, nu se genereaza pozitii');
  if not exists (select from magazie m where m.magazie = n.magazie_sursa
                    and (m.da_nu_magazie_rezervare or m.tip_mag = 'rezervare')) then
    raise exception using errcode = 'QR001', message = 'Magazia avizului nu este o magazie de rezervare',
      detail = format('magazia %s', coalesce(n.magazie_sursa, ''));
  end if;
  select array_agg(m) into vmag from o_stoc_magazii(n.magazie_sursa) m;
  select coalesce(max(p.scv), 0) into vscv from doc_poz p
   where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc);
  for r in
    select p.*, x.cant_rest
      from doc_poz p
      join view_cmdc_poz_rest x on (x.data_doc, x.tip_doc, x.nr_doc, x.scv) = (p.data_doc, p.tip_doc, p.nr_doc, p.scv)
     where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc_sursa, ptip_doc_sursa, pnr_doc_sursa) and x.cant_rest > 0
     order by p.scv
  loop
    select coalesce(sum(l.cant_sold), 0) into vdisp from o_stoc_loturi(r.articol, vmag) l;
    vcant := least(r.cant_rest, greatest(vdisp - coalesce((vluat ->> r.articol)::numeric, 0), 0));
    continue when vcant <= 0;
    vluat := vluat || jsonb_build_object(r.articol, coalesce((vluat ->> r.articol)::numeric, 0) + vcant);
    vscv := vscv + 1;
    insert into doc_poz (data_doc, tip_doc, nr_doc, scv, data_doc_initial, tip_doc_initial, nr_doc_initial,
                         scv_initial, articol, detaliu_articol, detaliu_text, um, nr_um_ambalare, cant, pret,
                         proc_tva, proc_tva_inclus, tip_tratare_tva, proc_discont_emitent, pret_vanz_lei_initial,
                         loc, com_int, gr_chelt_ven_postc, conts, conta, conts_venit, conta_venit, locatie_livrare)
    values (pdata_doc, ptip_doc, pnr_doc, vscv, r.data_doc, r.tip_doc, r.nr_doc, r.scv,
            r.articol, r.detaliu_articol, r.detaliu_text, r.um, r.nr_um_ambalare, vcant, r.pret,
            r.proc_tva, r.proc_tva_inclus, r.tip_tratare_tva, r.proc_discont_emitent, r.pret_vanz_lei_initial,
            coalesce(r.loc, o.loc), coalesce(r.com_int, o.com_int), r.gr_chelt_ven_postc, r.conts, r.conta,
            r.conts_venit, r.conta_venit, r.locatie_livrare);
    vn := vn + 1;
  end loop;
  if vn = 0 then
    raise exception using errcode = 'QR001', message = 'Nu exista cantitati rezervate de livrat!',
      detail = format('comanda %s %s, magazia %s', ptip_doc_sursa, pnr_doc_sursa, n.magazie_sursa);
  end if;
  perform o_gen_link(pdata_doc, ptip_doc, pnr_doc, pdata_doc_sursa, ptip_doc_sursa, pnr_doc_sursa);
  perform o_stoc_scad(pdata_doc, ptip_doc, pnr_doc);
  return true;
end $$;
