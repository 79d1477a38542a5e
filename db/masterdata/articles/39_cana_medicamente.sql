-- The national catalogue of medicine prices (CANA): its rows are staged in
-- cana_medicamente, a temporary table of the import window's session (made
-- when the window is shown, kept while the program runs), then copied onto
-- the articles whose medicine code matches by o_actualizare_preturi_cana(),
-- on the same session.
--
-- o_actualizare_preturi_cana(): in one transaction, a full copy of articol
-- into articol_copie_cana (made again each time), then for each article whose
-- cod_cnpm is in the catalogue: pret_ridicata and pret_vanz_lei := pret_rid,
-- pret_amanunt := pret_am, detaliu_articol := 'PAM' and the retail price,
-- data_pret := today. Returns the number of articles updated. Refusals:
--   QR001 'Efectuati importul pentru a actualiza preturile.'  (nothing staged)
--   QR001 'Codul CNPM %s apare de %s ori in catalog!'         (one code, one price)

create or replace function o_cana_medicamente_creare() returns void
language plpgsql as $$
begin
  create temporary table if not exists cana_medicamente (
    rand integer,
    cod_cnpm text,
    cod_cim text,
    den_produs varchar(80),
    forma varchar(100),
    concentr varchar(50),
    firma varchar(100),
    dci varchar(80),
    ambalaj varchar(255),
    grupa varchar(30),
    pret_rid numeric(20,6),
    pret_am numeric(20,6),
    tara varchar(100)
  );
end $$;

create or replace function o_actualizare_preturi_cana() returns integer
language plpgsql as $$
declare
  r record;
  n integer;
begin
  if to_regclass('pg_temp.cana_medicamente') is null then
    raise exception using errcode = 'QR001', message = 'Efectuati importul pentru a actualiza preturile.';
  end if;
  execute 'select count(*) from pg_temp.cana_medicamente' into n;
  if n = 0 then
    raise exception using errcode = 'QR001', message = 'Efectuati importul pentru a actualiza preturile.';
  end if;
  for r in execute 'select cod_cnpm, count(*) as n from pg_temp.cana_medicamente where cod_cnpm is not null
                     group by cod_cnpm having count(*) > 1 order by cod_cnpm limit 1' loop
    raise exception using errcode = 'QR001',
      message = format('Codul CNPM %s apare de %s ori in catalog!', r.cod_cnpm, r.n);
  end loop;
  drop table if exists articol_copie_cana;
  create table articol_copie_cana as select * from articol order by articol;
  execute 'update articol
              set detaliu_articol = ''PAM'' || coalesce(trim_scale(c.pret_am)::text, ''''),
                  pret_ridicata = c.pret_rid,
                  pret_vanz_lei = c.pret_rid,
                  pret_amanunt = c.pret_am,
                  data_pret = current_date
             from pg_temp.cana_medicamente c
            where articol.cod_cnpm = c.cod_cnpm';
  get diagnostics n = row_count;
  return n;
end $$;
