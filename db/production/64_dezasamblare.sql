-- The disassembly report (document kind PVD): lines of products taken from
-- the report's warehouse to be disassembled, each with its salvaged parts
-- (doc_poz_piese_recuperate). The parts are proposed by
-- o_productie_generare_dezasamblare and received, with the consumption
-- voucher of the product, by o_productie_generare_nir_dezasamblare (both in
-- 35_service_documente.sql); the documents of a line go together again
-- through o_productie_stergere_doc_dezasamblare.

-- The proposal of a report line's salvaged parts, their warehouses the
-- issuer's defaults (good parts: source default; defective ones: destination
-- default) where it has them. Returns the number of parts proposed.
create function o_productie_pvd_propunere(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer, pemitent text)
returns table (nr_piese integer)
language plpgsql as $$
#variable_conflict use_column
declare
  n integer;
  e record;
begin
  select * into n from o_productie_generare_dezasamblare(pdata_doc, ptip_doc, pnr_doc, pscv, pemitent);
  select x.magazie_sursa_default, x.magazie_dest_default into e from emitent x where x.emitent = pemitent;
  update doc_poz_piese_recuperate r
     set magazie_consum = coalesce(e.magazie_sursa_default, r.magazie_consum),
         magazie_defecte = coalesce(e.magazie_dest_default, r.magazie_defecte)
   where (r.data_doc, r.tip_doc, r.nr_doc, r.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv);
  return query select n;
end $$;

-- Deletes the receipts (NIR) and the consumption voucher (BC) issued from
-- one document line (base document = the line's document, doc.scv = the
-- line): each stock operation is cancelled first, the receipts' before the
-- voucher's, then the documents go. Refused, with nothing deleted, when the
-- goods a receipt brought in were taken by other documents. Answers in
-- mesaj what it deleted, or that there was nothing.
create function o_productie_stergere_doc_dezasamblare(data_doc date, tip_doc text, nr_doc text, scv integer)
returns table (mesaj text)
language plpgsql as $$
#variable_conflict use_column
declare
  d record;
  vmesaj text := '';
begin
  perform o_doc_antet($1, $2, $3, true);
  for d in
    select x.data_doc, x.tip_doc, x.nr_doc, x.data_stoc from doc x
     where (x.data_doc_baza, x.tip_doc_baza, x.nr_doc_baza) = ($1, $2, $3) and x.scv = $4
       and x.tip_doc in ('NIR', 'BC')
     order by case x.tip_doc when 'NIR' then 0 else 1 end, x.nr_doc
     for update
  loop
    if d.data_stoc is not null or exists (select from doc_poz_stoc s where (s.data_doc_e, s.tip_doc_e, s.nr_doc_e)
                                                                      = (d.data_doc, d.tip_doc, d.nr_doc)) then
      if d.tip_doc = 'NIR' and exists (select from doc_poz_stoc s
                                         where (s.data_doc_i, s.tip_doc_i, s.nr_doc_i) = (d.data_doc, d.tip_doc, d.nr_doc)
                                           and (s.data_doc_e, s.tip_doc_e, s.nr_doc_e) <> (d.data_doc, d.tip_doc, d.nr_doc)) then
        raise exception using errcode = 'QR001',
          message = format('Piesele din NIR %s au fost consumate de alte documente. Nu se sterge nimic.', d.nr_doc);
      end if;
      perform o_stoc_scad_anul(d.data_doc, d.tip_doc, d.nr_doc);
    end if;
    delete from doc x where (x.data_doc, x.tip_doc, x.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc);
    vmesaj := vmesaj || format('S-a sters %s %s', d.tip_doc, d.nr_doc) || E'\n';
  end loop;
  if vmesaj = '' then
    return query select 'Nu exista documente generate din acest PVD'::text;
  else
    return query select rtrim(vmesaj, E'\n');
  end if;
end $$;

-- The recipe search of a line to disassemble: the real parts recorded by the
-- earlier disassemblies of the products of an article group, in the
-- session's temp_reteta (made again at every search, so it holds one search
-- at a time), each with its share of the product's value from the group's
-- recipe. Returns the number of rows found.
create function o_productie_cautare_reteta(pgrupa_articol text) returns integer
language plpgsql as $$
declare
  n integer;
begin
  drop table if exists pg_temp.temp_reteta;
  create temp table temp_reteta (
    articol varchar(300),
    piesa_recuperata varchar(300),
    piesa_standard varchar(300),
    cant_recuperata numeric(20,6),
    val_unitara_recuperata numeric(20,6),
    proc_din_val_articol numeric(12,6),
    data_doc date
  );
  insert into temp_reteta (articol, piesa_recuperata, piesa_standard, cant_recuperata, data_doc)
  select p.articol, r.piesa_recuperata, r.piesa_standard, r.cant_recuperata, max(p.data_doc)
    from doc_poz_piese_recuperate r
    join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (r.data_doc, r.tip_doc, r.nr_doc, r.scv)
    join articol a on a.articol = p.articol
   where a.grupa_articol = pgrupa_articol and r.piesa_recuperata <> r.piesa_standard
   group by p.articol, r.piesa_recuperata, r.piesa_standard, r.cant_recuperata;
  get diagnostics n = row_count;
  update temp_reteta t set proc_din_val_articol = g.proc_din_val_articol
    from grupa_articol_dezasamblare g
   where g.grupa_articol = pgrupa_articol and t.piesa_standard = g.articol;
  return n;
end $$;

-- "Asociere Reteta": the line's salvaged parts replaced by the real parts of
-- one earlier disassembly found by the recipe search (temp_reteta, same
-- session), each once good and once defective, quantity 1. One real part
-- recorded under two standard parts is taken once (the parts are keyed by
-- the real part). Returns the number of parts written.
create function o_productie_asociere_reteta(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer,
                                            particol text, pemitent text) returns integer
language plpgsql as $$
declare
  n integer;
begin
  delete from doc_poz_piese_recuperate r
   where (r.data_doc, r.tip_doc, r.nr_doc, r.scv) = (pdata_doc, ptip_doc, pnr_doc, pscv);
  insert into doc_poz_piese_recuperate (data_doc, tip_doc, nr_doc, scv, piesa_recuperata, piesa_standard,
                                        cant_recuperata, val_unitara_recuperata, proc_din_val_articol, emitent,
                                        este_defecta)
  select pdata_doc, ptip_doc, pnr_doc, pscv, t.piesa_recuperata, t.piesa_standard, 1, t.val_unitara_recuperata,
         t.proc_din_val_articol, pemitent, d.defecta
    from (select distinct on (piesa_recuperata) piesa_recuperata, piesa_standard, val_unitara_recuperata,
                 proc_din_val_articol
            from temp_reteta
           where articol = particol and piesa_recuperata <> piesa_standard
           order by piesa_recuperata, piesa_standard) t
   cross join (values (false), (true)) d(defecta);
  get diagnostics n = row_count;
  return n;
end $$;
