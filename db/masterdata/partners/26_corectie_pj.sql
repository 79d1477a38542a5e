-- The correction of the legal-person flag. o_corectare_da_nu_persoana_juridica
-- (pdata_incep, pdata_sf) gathers, for the calling session, the partners of
-- the documents dated in the period that are flagged as legal persons while
-- their fiscal code is a personal numeric code (13 digits, no "RO"): the
-- flag looks wrong and the operator clears it for the rows chosen.
-- `corectie_pj` shows the rows of the session that reads it.
create table corectie_pj_sesiune (
  session_key text not null default qir_session_key(),
  partener varchar(100) not null,
  cod_cci text,
  da_nu_persoana_juridica boolean,
  primary key (session_key, partener)
);

create view corectie_pj as
  select partener, cod_cci, da_nu_persoana_juridica
    from corectie_pj_sesiune
   where session_key = qir_session_key();

create or replace function o_corectare_da_nu_persoana_juridica(pdata_incep date, pdata_sf date) returns boolean
language plpgsql as $$
begin
  if pdata_incep is null or pdata_sf is null then
    raise exception using errcode = 'QR001', message = 'Completati perioada!';
  end if;
  if pdata_incep > pdata_sf then
    raise exception using errcode = 'QR001', message = 'Data de inceput este dupa data de sfirsit!',
      detail = format('%s > %s', pdata_incep, pdata_sf);
  end if;
  delete from corectie_pj_sesiune where session_key = qir_session_key();
  insert into corectie_pj_sesiune (partener, cod_cci, da_nu_persoana_juridica)
  select p.partener, p.cod_cci, p.da_nu_persoana_juridica
    from partener p
   where p.da_nu_persoana_juridica
     and regexp_replace(coalesce(p.cod_cci, ''), '\s', '', 'g') ~ '^[0-9]{13}$'
     and exists (select from doc d
                  where d.partener = p.partener and d.data_doc between pdata_incep and pdata_sf);
  return true;
end $$;
