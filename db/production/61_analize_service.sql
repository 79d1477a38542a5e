-- Service analyses: repair sheets (RepServ) with their lines (the repaired
-- products), the labour and materials of each line (doc_poz_component) and
-- the documents issued from a sheet. The line keeps the repair data in
-- these columns: inf_aq the symptom, detaliu_articol the diagnosis,
-- detaliu_text the parcel contents, cod_rezervare_furn the serial number,
-- activitate the state, cine_confirma the repairer, data_incep the
-- intervention, data_sf the solution, awb and data_confirmare the dispatch.
-- Views with a period read the operator's report period (o_data_list()).
-- The sheet list with its e-mail times (view_analiza_vrisk) is in
-- db/integrations, after the e-mail log it reads.

-- The checks of the documents issued from each repair line: the sheet's
-- consumption voucher (materials) and goods receipt (replaced parts), and
-- the line's client invoice. An error text says what is missing or not
-- operated; no text means the line is in order.
create view view_service_nir_bc as
with lin as (
  select p.data_doc, p.tip_doc, p.nr_doc, p.scv,
         exists (select from doc_poz_component c join articol a on a.articol = c.articol
                  where (c.data_doc, c.tip_doc, c.nr_doc, c.scv) = (p.data_doc, p.tip_doc, p.nr_doc, p.scv)
                    and not a.da_nu_operatie and coalesce(c.cant, 0) <> 0) as are_materiale,
         exists (select from doc_poz_component c
                  where (c.data_doc, c.tip_doc, c.nr_doc, c.scv) = (p.data_doc, p.tip_doc, p.nr_doc, p.scv)
                    and c.da_nu_facturare) as de_facturat
    from doc d join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc
   where d.tip_doc = 'RepServ' and d.data_anulare is null
)
select lin.data_doc, lin.tip_doc, lin.nr_doc, lin.scv,
       bc.data_doc as data_doc_bc, bc.nr_doc as nr_doc_bc, bc.data_stoc as data_stoc_bc,
       case when lin.are_materiale and bc.nr_doc is null then 'Lipseste BC'
            when bc.nr_doc is not null and bc.data_stoc is null then 'BC neoperat in stoc' end::varchar as eroarebc,
       nir.data_doc as data_doc_nir, nir.nr_doc as nr_doc_nir, nir.data_stoc as data_stoc_nir,
       case when lin.are_materiale and nir.nr_doc is null then 'Lipseste NIR'
            when nir.nr_doc is not null and nir.data_stoc is null then 'NIR neoperat in stoc' end::varchar as eroarenir,
       f.data_doc as data_doc_factci, f.nr_doc as nr_doc_factci,
       case when lin.de_facturat and f.nr_doc is null then 'Lipseste factura' end::varchar as eroarefactci
  from lin
  left join lateral (select d.data_doc, d.nr_doc, d.data_stoc from doc_creare c
                       join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = (c.data_doc, c.tip_doc, c.nr_doc)
                      where (c.data_doc_sursa, c.tip_doc_sursa, c.nr_doc_sursa) = (lin.data_doc, lin.tip_doc, lin.nr_doc)
                        and c.tip_doc = 'BC' and d.scv is null and d.data_anulare is null
                      order by d.data_doc desc, d.nr_doc desc limit 1) bc on true
  left join lateral (select d.data_doc, d.nr_doc, d.data_stoc from doc_creare c
                       join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = (c.data_doc, c.tip_doc, c.nr_doc)
                      where (c.data_doc_sursa, c.tip_doc_sursa, c.nr_doc_sursa) = (lin.data_doc, lin.tip_doc, lin.nr_doc)
                        and c.tip_doc = 'NIR' and d.scv is null and d.data_anulare is null
                      order by d.data_doc desc, d.nr_doc desc limit 1) nir on true
  left join lateral (select d.data_doc, d.nr_doc from doc d
                      where (d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza) = (lin.data_doc, lin.tip_doc, lin.nr_doc)
                        and d.scv = lin.scv and d.tip_doc = 'FactCI' and d.data_anulare is null
                      order by d.data_doc desc, d.nr_doc desc limit 1) f on true;

-- The repaired lines of the report period.
create view view_analiza_reparatii_service as
select d.data_doc, d.tip_doc, d.nr_doc, d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza,
       d.titular_contract as beneficiar, d.delegat_nume as contact,
       d.adr_livrare_persoana_contact_telefon as telefon, p.articol as echipament,
       p.detaliu_articol as diagnostic, p.inf_aq as simptom, p.data_incep as data_interventie,
       p.data_sf as data_solutionare, d.operator, d.partener, d.obs_txt, p.cod_rezervare_furn as seria,
       d.cine_primeste as receptioner, d.cine_preda as dispecer, p.scv
  from doc d
  join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc
 where d.tip_doc = 'RepServ'
   and d.data_doc between (o_data_list()).data_incep and (o_data_list()).data_sf;

-- The labour and materials of the repair lines of the report period. A
-- labour row holds its minutes (the operation's time taken from the product
-- group's labour list, or typed); materials are priced at their supply price.
create view view_service_consumuri as
with per as (select o_data_list() as dl),
c as (
  select c.*, d.data_anulare
    from per, doc d
    join doc_poz_component c on c.data_doc = d.data_doc and c.tip_doc = d.tip_doc and c.nr_doc = d.nr_doc
   where d.tip_doc = 'RepServ' and d.data_doc between (per.dl).data_incep and (per.dl).data_sf
), pr as (
  select * from o_productie_preturi_aproviz(array(select distinct c.articol::text from c))
)
select case when ac.da_nu_operatie then 'Manopera' else 'Material' end::varchar as tip,
       p.articol as echipament, p.cod_rezervare_furn as serie, c.articol,
       case when ac.da_nu_operatie then c.cant end as minute,
       c.cant as cantitate, p.cine_confirma as depanator, p.detaliu_articol as diagnostic,
       ac.cod_ean, ac.grupa_articol, ac.producator, to_char(c.data_doc, 'YYYY-MM')::varchar as luna_consum,
       case when not ac.da_nu_operatie then pr.pret end as pret_stoc,
       c.data_doc, c.tip_doc, c.nr_doc, c.scv, c.data_anulare
  from c
  join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (c.data_doc, c.tip_doc, c.nr_doc, c.scv)
  left join articol ap on ap.articol = p.articol
  left join articol ac on ac.articol = c.articol
  left join pr on pr.articol = c.articol;

-- The production report of the repairs solved in the report period: each
-- repaired product with its labour and materials. A component's unit price
-- is its supply price (materials) or its tariff (labour: the sale price, per
-- unit of the labour article, so its minutes are counted in that unit as the
-- invoice counts them); the product's unit price is the value of its
-- components per unit.
create view view_raport_productie as
with per as (select o_data_list() as dl),
l as (
  select p.*, d.cine_primeste
    from per, doc d join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc
   where d.tip_doc = 'RepServ' and d.data_anulare is null
     and p.data_sf between (per.dl).data_incep and (per.dl).data_sf
), c as (
  select c.* from l join doc_poz_component c on (c.data_doc, c.tip_doc, c.nr_doc, c.scv) = (l.data_doc, l.tip_doc, l.nr_doc, l.scv)
), pr as (
  select * from o_productie_preturi_aproviz(array(select distinct c.articol::text from c))
), cp as (
  select c.doc_poz_component_id, c.data_doc, c.tip_doc, c.nr_doc, c.scv, c.scv_component, c.articol,
         o_service_cant_pret(c.cant, c.articol) as cant, a.da_nu_stocabil, a.da_nu_operatie,
         case when a.da_nu_operatie then a.pret_vanz_lei else pr.pret end as pret_unitar
    from c left join articol a on a.articol = c.articol left join pr on pr.articol = c.articol
)
select l.data_doc, l.tip_doc, l.nr_doc, l.scv, l.articol as produs, l.um as um_produs, l.cant as cant_produs,
       round(sum(coalesce(cp.cant, 0) * coalesce(cp.pret_unitar, 0)) over (partition by l.data_doc, l.tip_doc, l.nr_doc, l.scv)
             / nullif(l.cant, 0), 4) as pret_unitar_produs,
       ap.pret_vanz_lei as pret_vanzare_produs, cp.articol as articol_det, cp.scv_component,
       cp.cant as cant_component, cp.pret_unitar as pret_unitar_component, l.cine_confirma as depanator,
       cp.da_nu_stocabil, cp.da_nu_operatie, o.obs, l.data_sf as data_solutionare, l.cine_primeste as responsabil
  from l
  left join cp on (cp.data_doc, cp.tip_doc, cp.nr_doc, cp.scv) = (l.data_doc, l.tip_doc, l.nr_doc, l.scv)
  left join articol ap on ap.articol = l.articol
  left join doc_poz_obs o on (o.data_doc, o.tip_doc, o.nr_doc, o.scv) = (l.data_doc, l.tip_doc, l.nr_doc, l.scv);

-- Index of the analyses: the documents of a kind by date, where every
-- period analysis of handover notes, vouchers and invoices starts (the key
-- starts with the date, which does not narrow the kind). It ends with the
-- number, so that a header looked up by its key through it (as a plan made
-- while doc's statistics knew no document of that day chooses it as readily
-- as the key) reads that header alone, not every document of its kind and
-- day: a year written in one transaction read them for each line.
create index doc_tip_data_idx on doc (tip_doc, data_doc, nr_doc);

-- The disassemblies whose documents were issued in the report period: one
-- row per disassembled document line (a repair-sheet line, a disassembly
-- report line or a stock batch), with the receipts of its salvaged parts
-- (the first two in the order they were numbered: one per receiving
-- warehouse, by warehouse code) and the consumption voucher of the product, each
-- with its value (receipts at their prices, the voucher at the prices of the
-- batches it took). The issued documents carry the line as base document
-- and doc.scv.
create view view_dezasamblare as
with per as (select o_data_list() as dl),
d as (
  select d.data_doc, d.tip_doc, d.nr_doc, d.magazie_sursa, d.emitent, d.data_doc_baza, d.tip_doc_baza,
         d.nr_doc_baza, d.scv,
         row_number() over (partition by d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza, d.scv, d.tip_doc
                            order by d.data_doc, length(d.nr_doc), d.nr_doc) as nr
    from doc d
   where d.tip_doc in ('NIR', 'BC') and d.scv is not null and d.data_doc_baza is not null
     and d.data_anulare is null
), lin as (
  select distinct d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza, d.scv from per, d
   where d.data_doc between (per.dl).data_incep and (per.dl).data_sf
), val as (
  select d.data_doc, d.tip_doc, d.nr_doc,
         case when d.tip_doc = 'NIR'
              then (select sum(coalesce(p.val_stoc, p.cant * coalesce(p.pret, 0))) from doc_poz p
                     where (p.data_doc, p.tip_doc, p.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc))
              else (select sum(s.cant * coalesce(o_stoc_lot_pret(s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i), 0)) from doc_poz_stoc s
                     where (s.data_doc_e, s.tip_doc_e, s.nr_doc_e) = (d.data_doc, d.tip_doc, d.nr_doc)) end as valoare
    from d
)
select n1.data_doc as data_doc1, n1.tip_doc as tip_doc1, n1.nr_doc as nr_doc1, n1.magazie_sursa as mag1,
       round(v1.valoare, 2) as valoare1,
       n2.data_doc as data_doc2, n2.tip_doc as tip_doc2, n2.nr_doc as nr_doc2, n2.magazie_sursa as mag2,
       round(v2.valoare, 2) as valoare2,
       bc.nr_doc as nr_bc, bc.magazie_sursa as mag_bc, round(vb.valoare, 2) as val_bon,
       l.articol, coalesce((select sum(p.cant) from doc_poz p
                             where (p.data_doc, p.tip_doc, p.nr_doc) = (bc.data_doc, bc.tip_doc, bc.nr_doc)), l.cant) as cant,
       lin.data_doc_baza, lin.tip_doc_baza, lin.nr_doc_baza, lin.scv,
       coalesce(n1.emitent, bc.emitent) as emitent
  from lin
  join doc_poz l on (l.data_doc, l.tip_doc, l.nr_doc, l.scv) = (lin.data_doc_baza, lin.tip_doc_baza, lin.nr_doc_baza, lin.scv)
  left join d n1 on (n1.data_doc_baza, n1.tip_doc_baza, n1.nr_doc_baza, n1.scv, n1.tip_doc, n1.nr)
                  = (lin.data_doc_baza, lin.tip_doc_baza, lin.nr_doc_baza, lin.scv, 'NIR', 1)
  left join val v1 on (v1.data_doc, v1.tip_doc, v1.nr_doc) = (n1.data_doc, n1.tip_doc, n1.nr_doc)
  left join d n2 on (n2.data_doc_baza, n2.tip_doc_baza, n2.nr_doc_baza, n2.scv, n2.tip_doc, n2.nr)
                  = (lin.data_doc_baza, lin.tip_doc_baza, lin.nr_doc_baza, lin.scv, 'NIR', 2)
  left join val v2 on (v2.data_doc, v2.tip_doc, v2.nr_doc) = (n2.data_doc, n2.tip_doc, n2.nr_doc)
  left join d bc on (bc.data_doc_baza, bc.tip_doc_baza, bc.nr_doc_baza, bc.scv, bc.tip_doc, bc.nr)
                  = (lin.data_doc_baza, lin.tip_doc_baza, lin.nr_doc_baza, lin.scv, 'BC', 1)
  left join val vb on (vb.data_doc, vb.tip_doc, vb.nr_doc) = (bc.data_doc, bc.tip_doc, bc.nr_doc);

-- The current stock of the service warehouses (those that received a goods
-- receipt based on a repair sheet), batch by batch, per session: filled by
-- the stock window's connection, read by its grid's. cant_dezasamblare, the
-- quantity to disassemble, starts as the balance. The key of a row is the
-- batch's entry document line.
create table temp_stoc_curent (
  session_key text not null default qir_session_key(),
  magazie_sursa varchar(5),
  articol varchar(300),
  grupa_articol varchar(30),
  pret numeric(20,6),
  cant_sold numeric(20,6),
  conts_cump varchar(7),
  conta_cump varchar(25),
  data_doc_baza date,
  tip_doc_baza varchar(7),
  nr_doc_baza varchar(15),
  cant_dezasamblare numeric(20,6),
  data_doc date,
  tip_doc varchar(7),
  nr_doc varchar(15),
  scv integer
);
create index temp_stoc_curent_sesiune on temp_stoc_curent (session_key, magazie_sursa, articol);

-- Rebuilds this session's service stock; returns the number of batches.
create function o_productie_stoc_curent_service() returns integer
language plpgsql as $$
declare
  n integer;
begin
  delete from temp_stoc_curent where session_key = qir_session_key();
  insert into temp_stoc_curent (magazie_sursa, articol, grupa_articol, pret, cant_sold, conts_cump, conta_cump,
                                data_doc_baza, tip_doc_baza, nr_doc_baza, cant_dezasamblare, data_doc, tip_doc,
                                nr_doc, scv)
  select v.magazie_sursa, v.articol, v.grupa_articol, v.pret, v.cant_sold, v.conts_cump, v.conta_cump,
         v.data_doc_baza, v.tip_doc_baza, v.nr_doc_baza, v.cant_sold, v.data_doc, v.tip_doc, v.nr_doc, v.scv
    from view_stoc_curent_map v
   where v.magazie_sursa in (select distinct d.magazie_sursa from doc d where d.tip_doc = 'NIR' and d.tip_doc_baza = 'RepServ');
  get diagnostics n = row_count;
  return n;
end $$;
