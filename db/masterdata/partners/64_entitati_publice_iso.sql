-- Two lists of the suite's central database that the partner card reads
-- on the central connection (the central database is loaded from these
-- files too):
-- - the public entities published by the tax authority (budget-funded
--   institutions, by fiscal code), which mark the partners da_nu_bugetar;
-- - the ISO countries, the country list itself (tara) seen as name and
--   two-letter code, the code the addresses and the e-invoice carry.

create table anaf_entitati_publice (
  cif text primary key,
  denumire text,
  data_publicare date
);

create or replace view iso_tara as
select den_tara::text as tara, tara_2::text as cod_tara
  from tara
 where tara_2 is not null and not discontinued;
