-- VAT at collection of a partner, from the tax authority's register.
--
-- o_partener_aplic_tva_la_incas_mf_qir(pcodcci) records, for every partner
-- with that fiscal code (with or without "RO"), whether it applies VAT at
-- collection as of today: one row of partener_cifra_afaceri dated today.
-- The status comes from the register answer already staged on this session
-- (temp_anaf_cui, filled by o_anaf_json_orm); without an answer for the code
-- the latest recorded status is carried forward, or "no" when none exists.
-- A code no partner has is refused.
create or replace function o_partener_aplic_tva_la_incas_mf_qir(pcodcci text) returns boolean
language plpgsql as $$
declare
  v_cod text := upper(regexp_replace(coalesce(pcodcci, ''), '\s', '', 'g'));
  v_bare text;
  v_tva boolean;
  v_n integer;
begin
  v_bare := case when left(v_cod, 2) = 'RO' then substr(v_cod, 3) else v_cod end;
  if v_bare = '' then
    raise exception using errcode = 'QR001', message = 'Cod fiscal necompletat.';
  end if;
  if to_regclass('pg_temp.temp_anaf_cui') is not null then
    execute 'select bool_or(status_tva_incasare::text in (''true'', ''t'', ''1'')) from pg_temp.temp_anaf_cui '
            'where regexp_replace(cui::text, ''\D'', '''', ''g'') = $1'
      into v_tva using v_bare;
  end if;
  insert into partener_cifra_afaceri (partener, data_schimbare_plafon, da_nu_tva_la_incasare, cifra_afaceri)
  select p.partener, current_date,
         coalesce(v_tva,
                  (select c.da_nu_tva_la_incasare from partener_cifra_afaceri c
                    where c.partener = p.partener order by c.data_schimbare_plafon desc limit 1),
                  false),
         (select c.cifra_afaceri from partener_cifra_afaceri c
           where c.partener = p.partener order by c.data_schimbare_plafon desc limit 1)
    from partener p
   where upper(p.cod_cci) in (v_bare, 'RO' || v_bare)
  on conflict (partener, data_schimbare_plafon)
  do update set da_nu_tva_la_incasare = excluded.da_nu_tva_la_incasare;
  get diagnostics v_n = row_count;
  if v_n = 0 then
    raise exception using errcode = 'QR001', message = format('Nu exista partener cu codul fiscal %s.', pcodcci);
  end if;
  return true;
end $$;
