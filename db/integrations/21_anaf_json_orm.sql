-- The tax authority's VAT register: its answer (JSON, fetched by the client)
-- is staged in the session's table temp_anaf_cui, one row per company found,
-- and may insert or update the partners of those fiscal codes.

-- The diacritics folding of names and addresses: the replacements one after
-- the other, in this order (the first ones turn the byte pairs of UTF-8 text
-- read as Latin-1 back into letters). Other characters stay.
create or replace function o_elimina_diacritice(ptext text) returns text
language plpgsql immutable as $$
declare
  r text[];
  v text := ptext;
begin
  if v is null then
    return null;
  end if;
  foreach r slice 1 in array array[
      [U&'\00C5\009E', 'S'], [U&'\00C5\00A2', 'T'], [U&'\00C5', 'S'], [U&'\00C8\0098', 'S'],
      [U&'\00C4', 'A'], [U&'\00C3', 'I'], [U&'\00C8', 'S'], [U&'\0102', 'A'], [U&'\00C2', 'A'],
      [U&'\00CE', 'I'], [U&'\0162', 'T'], [U&'\0218', 'S'], [U&'\015E', 'S'], [U&'\0219', 's'],
      [U&'\0103', 'a'], [U&'\021B', 't'], [U&'\00EE', 'i'], [U&'\00E2', 'a'], [U&'\015F', 's'],
      [U&'\021A', 'T'], [U&'\0163', 't']] loop
    v := replace(v, r[1], r[2]);
  end loop;
  return v;
end $$;

-- Whether a text is a JSON document (the answer of a service may be anything).
create or replace function o_este_json(ptext text) returns boolean
language plpgsql immutable as $$
begin
  perform ptext::jsonb;
  return ptext is not null;
exception when others then
  return false;
end $$;

-- A date of the register ("yyyy-mm-dd"); anything else (empty, " ") is no date.
create or replace function o_anaf_data(pvalue text) returns date
language sql immutable as $$
  select case when pvalue ~ '^\d{4}-\d{2}-\d{2}$' then pvalue::date end
$$;

-- Parses the register's answer into temp_anaf_cui and, when
-- pinsupdpartener, inserts or updates the partner of each company found:
-- - a partner whose fiscal code is the code, with or without "RO", is
--   updated (name, fiscal code with "RO" as the company is or is not
--   registered for VAT, address, registration number, phone, postal code);
--   its name is kept;
-- - otherwise a partner is inserted under the name without diacritics, as
--   a legal person, client and supplier; a name another partner already has
--   is refused;
-- - both record the company's VAT-at-collection status of today.
-- Both shapes of the answer are read: the members of `found` flat, or
-- grouped (date_generale, inregistrare_scop_Tva, inregistrare_RTVAI,
-- stare_inactiv, inregistrare_SplitTVA, adresa_sediu_social,
-- adresa_domiciliu_fiscal). nr_ins / nr_upd of each row count the partners
-- inserted / updated for it.
-- Refusal (QR001): an answer that is not a JSON object, "Raspuns ANAF invalid".
create or replace function o_anaf_json_orm(praspunsanaf text, pinsupdpartener boolean)
returns setof temp_anaf_cui
language plpgsql as $$
declare
  j jsonb;
  f jsonb;
  g jsonb;
  t record;
  v_cod text;
  v_nume text;
  v_parts text[];
  v_ins integer;
  v_upd integer;
  v_other text;
begin
  if not o_este_json(praspunsanaf) or jsonb_typeof(praspunsanaf::jsonb) <> 'object'
     or jsonb_typeof(coalesce(praspunsanaf::jsonb -> 'found', '[]'::jsonb)) <> 'array' then
    raise exception using errcode = 'QR001', message = 'Raspuns ANAF invalid',
      detail = left(coalesce(praspunsanaf, ''), 200);
  end if;
  j := praspunsanaf::jsonb;
  create temp table if not exists temp_anaf_cui (like public.temp_anaf_cui);
  truncate pg_temp.temp_anaf_cui;

  for f in select e from jsonb_array_elements(coalesce(j -> 'found', '[]'::jsonb)) e loop
    if jsonb_typeof(f) <> 'object' then
      raise exception using errcode = 'QR001', message = 'Raspuns ANAF invalid', detail = left(f::text, 200);
    end if;
    g := f;
    foreach v_other in array array['date_generale', 'inregistrare_scop_Tva', 'inregistrare_RTVAI', 'stare_inactiv',
                                   'inregistrare_SplitTVA', 'adresa_sediu_social', 'adresa_domiciliu_fiscal'] loop
      if jsonb_typeof(f -> v_other) = 'object' then
        g := g || (f -> v_other);
      end if;
    end loop;
    if coalesce(g ->> 'cui', '') !~ '^\d{1,10}$' then
      raise exception using errcode = 'QR001', message = 'Raspuns ANAF invalid', detail = left(f::text, 200);
    end if;
    insert into pg_temp.temp_anaf_cui (
      cui, data, denumire, denumire_fara_diacritice, adresa, adresa_fara_diacritice, nr_reg_com, telefon, fax,
      cod_postal, act, stare_inregistrare, data_inregistrare, cod_caen, iban, status_ro_e_factura,
      organ_fiscal_competent, forma_de_proprietate, forma_organizare, forma_juridica, scp_tva,
      data_inceput_tva_inc, data_sfarsit_tva_inc, data_actualizare_tva_inc, data_publicare_tva_inc, tip_act_tva_inc,
      status_tva_incasare, data_inactivare, data_reactivare, data_publicare, data_radiere, status_inactivi,
      data_inceput_split_tva, data_anulare_split_tva, status_split_tva,
      sdenumire_strada, sdenumire_strada_fara_diacritice, snumar_strada, sdenumire_localitate,
      sdenumire_localitate_fara_diacritice, scod_localitate, sdenumire_judet, sdenumire_judet_fara_diacritice,
      scod_judet, scod_judet_auto, stara, sdetalii_adresa, scod_postal,
      ddenumire_strada, ddenumire_strada_fara_diacritice, dnumar_strada, ddenumire_localitate,
      ddenumire_localitate_fara_diacritice, dcod_localitate, ddenumire_judet, ddenumire_judet_fara_diacritice,
      dcod_judet, dcod_judet_auto, dtara, ddetalii_adresa, dcod_postal, nr_ins, nr_upd)
    values (
      (g ->> 'cui')::bigint, o_anaf_data(g ->> 'data'), g ->> 'denumire', btrim(o_elimina_diacritice(g ->> 'denumire')),
      g ->> 'adresa', o_elimina_diacritice(g ->> 'adresa'), nullif(g ->> 'nrRegCom', ''), nullif(g ->> 'telefon', ''),
      nullif(g ->> 'fax', ''), nullif(g ->> 'codPostal', ''), nullif(g ->> 'act', ''), g ->> 'stare_inregistrare',
      o_anaf_data(g ->> 'data_inregistrare'), nullif(g ->> 'cod_CAEN', ''), nullif(g ->> 'iban', ''),
      (g -> 'statusRO_e_Factura') = 'true'::jsonb, g ->> 'organFiscalCompetent', g ->> 'forma_de_proprietate',
      g ->> 'forma_organizare', g ->> 'forma_juridica', (g -> 'scpTVA') = 'true'::jsonb,
      o_anaf_data(g ->> 'dataInceputTvaInc'), o_anaf_data(g ->> 'dataSfarsitTvaInc'),
      o_anaf_data(g ->> 'dataActualizareTvaInc'), o_anaf_data(g ->> 'dataPublicareTvaInc'),
      nullif(g ->> 'tipActTvaInc', ''), (g -> 'statusTvaIncasare') = 'true'::jsonb,
      o_anaf_data(g ->> 'dataInactivare'), o_anaf_data(g ->> 'dataReactivare'), o_anaf_data(g ->> 'dataPublicare'),
      o_anaf_data(g ->> 'dataRadiere'), (g -> 'statusInactivi') = 'true'::jsonb,
      o_anaf_data(g ->> 'dataInceputSplitTVA'), o_anaf_data(g ->> 'dataAnulareSplitTVA'),
      (g -> 'statusSplitTVA') = 'true'::jsonb,
      g ->> 'sdenumire_Strada', o_elimina_diacritice(g ->> 'sdenumire_Strada'), g ->> 'snumar_Strada',
      g ->> 'sdenumire_Localitate', o_elimina_diacritice(g ->> 'sdenumire_Localitate'), g ->> 'scod_Localitate',
      g ->> 'sdenumire_Judet', o_elimina_diacritice(g ->> 'sdenumire_Judet'), g ->> 'scod_Judet',
      g ->> 'scod_JudetAuto', g ->> 'stara', g ->> 'sdetalii_Adresa', g ->> 'scod_Postal',
      g ->> 'ddenumire_Strada', o_elimina_diacritice(g ->> 'ddenumire_Strada'), g ->> 'dnumar_Strada',
      g ->> 'ddenumire_Localitate', o_elimina_diacritice(g ->> 'ddenumire_Localitate'), g ->> 'dcod_Localitate',
      g ->> 'ddenumire_Judet', o_elimina_diacritice(g ->> 'ddenumire_Judet'), g ->> 'dcod_Judet',
      g ->> 'dcod_JudetAuto', g ->> 'dtara', g ->> 'ddetalii_Adresa', g ->> 'dcod_Postal', 0, 0);
  end loop;

  if not coalesce(pinsupdpartener, false) then
    return query select * from pg_temp.temp_anaf_cui;
    return;
  end if;

  for t in select * from pg_temp.temp_anaf_cui loop
    v_cod := case when t.scp_tva then 'RO' || t.cui else t.cui::text end;
    v_parts := string_to_array(coalesce(t.nr_reg_com, ''), '/');
    update partener p set
        cod_cci = v_cod,
        atribut_fiscal = case when t.scp_tva then 'RO' end,
        da_nu_platitor_tva = t.scp_tva,
        da_nu_persoana_juridica = true,
        adresa = coalesce(left(t.adresa_fara_diacritice, 100), p.adresa),
        telefon = coalesce(left(t.telefon, 50), p.telefon),
        cod_postal_adresa = coalesce(left(coalesce(t.cod_postal, t.scod_postal), 6), p.cod_postal_adresa),
        reg_comert_nr_ord = coalesce(left(t.nr_reg_com, 30), p.reg_comert_nr_ord),
        reg_comert_jud = coalesce(left(nullif(v_parts[1], ''), 5), p.reg_comert_jud),
        reg_comert_nr = coalesce(left(nullif(v_parts[2], ''), 7), p.reg_comert_nr),
        reg_comert_data = coalesce(case when v_parts[3] ~ '^\d{4}$' then make_date(v_parts[3]::integer, 1, 1) end,
                                   p.reg_comert_data),
        tara = coalesce(p.tara, 'RO'),
        adr_cod_iso_tara = 'RO',
        adr_cod_iso_judet = coalesce('RO-' || nullif(t.scod_judet_auto, ''), p.adr_cod_iso_judet),
        adr_judet = coalesce(nullif(t.sdenumire_judet_fara_diacritice, ''), p.adr_judet),
        adr_localitate = coalesce(nullif(t.sdenumire_localitate_fara_diacritice, ''), p.adr_localitate),
        adr_strada = coalesce(nullif(t.sdenumire_strada_fara_diacritice, ''), p.adr_strada),
        adr_nr_strada = coalesce(nullif(t.snumar_strada, ''), p.adr_nr_strada),
        adr_adresa = coalesce(nullif(t.sdetalii_adresa, ''), p.adr_adresa),
        judet_ro = coalesce(left(nullif(t.sdenumire_judet_fara_diacritice, ''), 15), p.judet_ro),
        localit = coalesce(left(nullif(t.sdenumire_localitate_fara_diacritice, ''), 30), p.localit)
      where upper(regexp_replace(coalesce(p.cod_cci, ''), '\s', '', 'g')) in (t.cui::text, 'RO' || t.cui);
    get diagnostics v_upd = row_count;
    v_ins := 0;
    if v_upd = 0 then
      v_nume := left(t.denumire_fara_diacritice, 100);
      if coalesce(v_nume, '') = '' then
        raise exception using errcode = 'QR001', message = 'Raspuns ANAF invalid',
          detail = format('cui %s fara denumire', t.cui);
      end if;
      if exists(select from partener where partener = v_nume) then
        raise exception using errcode = 'QR001',
          message = format('Exista deja un partener cu numele %s (alt cod fiscal).', v_nume);
      end if;
      insert into partener (partener, cod_cci, atribut_fiscal, da_nu_platitor_tva, da_nu_persoana_juridica,
                            da_nu_client, da_nu_furnizor, adresa, telefon, cod_postal_adresa, reg_comert_nr_ord,
                            reg_comert_jud, reg_comert_nr, reg_comert_data, tara, adr_cod_iso_tara,
                            adr_cod_iso_judet, adr_judet, adr_localitate, adr_strada, adr_nr_strada, adr_adresa,
                            judet_ro, localit)
      values (v_nume, v_cod, case when t.scp_tva then 'RO' end, t.scp_tva, true, true, true,
              left(t.adresa_fara_diacritice, 100), left(t.telefon, 50),
              left(coalesce(t.cod_postal, t.scod_postal), 6), left(t.nr_reg_com, 30),
              left(nullif(v_parts[1], ''), 5), left(nullif(v_parts[2], ''), 7),
              case when v_parts[3] ~ '^\d{4}$' then make_date(v_parts[3]::integer, 1, 1) end,
              'RO', 'RO', 'RO-' || nullif(t.scod_judet_auto, ''), nullif(t.sdenumire_judet_fara_diacritice, ''),
              nullif(t.sdenumire_localitate_fara_diacritice, ''), nullif(t.sdenumire_strada_fara_diacritice, ''),
              nullif(t.snumar_strada, ''), nullif(t.sdetalii_adresa, ''),
              left(nullif(t.sdenumire_judet_fara_diacritice, ''), 15),
              left(nullif(t.sdenumire_localitate_fara_diacritice, ''), 30));
      v_ins := 1;
    end if;
    update pg_temp.temp_anaf_cui set nr_ins = v_ins, nr_upd = v_upd where cui = t.cui;
    perform o_partener_aplic_tva_la_incas_mf_qir(t.cui::text);
  end loop;
  return query select * from pg_temp.temp_anaf_cui;
end $$;
