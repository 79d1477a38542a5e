-- A delivery note laid out as a goods receipt ("Listare Aviz ca NIR"): the
-- note's lines, in line order, with the receipt number and date the operator
-- typed, their values, the article's codes and retail price, the lot text and
-- the source and destination warehouses. The report service reads the rows
-- through its own connection, so they are kept in an ordinary table, each
-- session's rows apart (a listing replaces only its session's rows); the
-- older editor's local print reads the same rows without keeping them.

create table temp_listare_aviz_ca_nir (
  like doc_poz,
  nr_doc_nir varchar(15),
  data_doc_nir date,
  valoare numeric(20,2),
  valoare_cu_tva numeric(20,2),
  valoare_tva numeric(20,2),
  cod_art text,
  cod_bare varchar(48),
  nr_timbre_pe_serie integer,
  pret_amanunt numeric(20,6),
  nr_bucati numeric(20,6),
  cant_fara_zecimale numeric(20,6),
  inf_sorintexa text,
  eu_punct_lucru varchar(50),
  den_magazie varchar(50),
  gestionar varchar(100),
  localit varchar(30),
  adresa varchar(50),
  eu_punct_lucru_1 varchar(50),
  den_magazie_1 varchar(50),
  gestionar_1 varchar(100),
  localit_1 varchar(30),
  adresa_1 varchar(50),
  magazie_sursa varchar(5),
  magazie_dest varchar(5),
  session_key text not null default qir_session_key()
);
create index temp_listare_aviz_ca_nir_sesiune on temp_listare_aviz_ca_nir (session_key, data_doc, tip_doc, nr_doc);

-- The rows of the note laid out as receipt pnr_doc_nir of pdata_doc_nir (the
-- number cut to 15 characters). Values rounded to 2 decimals: valoare =
-- quantity x price, valoare_cu_tva = quantity x the retail price (the line's
-- pret_mon, else the article's pret_amanunt), valoare_tva = quantity x price
-- x VAT rate / 100; inf_sorintexa "Lot:<lot> DataExpirare:<date>Buletin
-- analiza:<inf_aq>", each piece only when its value is there.
create function o_aviz_ca_nir_linii(pdata_doc date, ptip_doc text, pnr_doc text, pnr_doc_nir text,
                                    pdata_doc_nir date)
returns setof temp_listare_aviz_ca_nir
language sql stable as $$
  select p.*,
         pnr_doc_nir::varchar(15), pdata_doc_nir,
         round(coalesce(p.cant, 0) * coalesce(p.pret, 0), 2),
         round(coalesce(p.cant, 0) * coalesce(p.pret_mon, a.pret_amanunt, 0), 2),
         round(coalesce(p.cant, 0) * coalesce(p.pret, 0) * coalesce(p.proc_tva, 0) / 100, 2),
         a.cod_art, a.cod_bare, a.nr_timbre_pe_serie,
         coalesce(p.pret_mon, a.pret_amanunt),
         p.cant * coalesce(a.nr_timbre_pe_serie, 1),
         p.cant,
         concat('Lot:' || p.lot, ' DataExpirare:' || to_char(p.data_expirare, 'DD.MM.YYYY'),
                'Buletin analiza:' || p.inf_aq),
         s.eu_punct_lucru, s.den_magazie, s.gestionar, s.localit, s.adresa,
         t.eu_punct_lucru, t.den_magazie, t.gestionar, t.localit, t.adresa,
         d.magazie_sursa, d.magazie_dest,
         qir_session_key()
    from doc d
    join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc)
    left join articol a on a.articol = p.articol
    left join magazie s on s.magazie = d.magazie_sursa
    left join magazie t on t.magazie = d.magazie_dest
   where (d.data_doc, d.tip_doc, d.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
   order by p.scv
$$;

-- "Listare Aviz ca NIR": the session's rows replaced by the note's; their number.
create function o_aviz_listare_ca_nir(pdata_doc date, ptip_doc text, pnr_doc text, pnr_doc_nir text,
                                      pdata_doc_nir date) returns integer
language plpgsql as $$
declare
  vn integer;
begin
  perform o_doc_antet(pdata_doc, ptip_doc, pnr_doc);
  delete from temp_listare_aviz_ca_nir where session_key = qir_session_key();
  insert into temp_listare_aviz_ca_nir
  select * from o_aviz_ca_nir_linii(pdata_doc, ptip_doc, pnr_doc, pnr_doc_nir, pdata_doc_nir);
  get diagnostics vn = row_count;
  return vn;
end $$;
