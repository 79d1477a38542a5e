-- Fiscal codes: the company fiscal code (CUI) and the personal numeric code
-- (CNP) of a natural person. The partner card colours a code by these
-- answers; pick lists and imports use them the same way.

-- A Romanian company fiscal code: an optional "RO" prefix, then 2 to 10
-- digits, the first not 0 (a code is a number: "00" and "0000000000" are
-- no codes, though their control digit adds up), the last a control digit. The digits before it, aligned to the
-- right of the key 753217532, are multiplied by the key's digits; the sum
-- times 10 modulo 11 is the control digit (10 counts as 0).
-- Anything else (spaces, letters, signs, a wrong control digit) is invalid.
create or replace function o_gen_is_valid_cui(p_cui text) returns boolean
language plpgsql immutable as $$
declare
  v text := p_cui;
  k constant text := '753217532';
  s integer := 0;
  n integer;
  c integer;
begin
  if v is null then
    return false;
  end if;
  if left(v, 2) = 'RO' then
    v := substr(v, 3);
  end if;
  if v !~ '^[1-9][0-9]{1,9}$' then
    return false;
  end if;
  n := length(v) - 1;
  for i in 1..n loop
    s := s + substr(v, i, 1)::integer * substr(k, 9 - n + i, 1)::integer;
  end loop;
  c := (s * 10) % 11;
  if c = 10 then
    c := 0;
  end if;
  return c = right(v, 1)::integer;
end $$;

-- A Romanian personal numeric code: 13 digits S AA LL ZZ JJ NNN C.
-- S (1-9) gives sex and century (1/2: 1900, 3/4: 1800, 5/6: 2000; 7/8/9,
-- residents and foreigners, 1900 or 2000), AA LL ZZ a real date of birth,
-- JJ the county (01-46, 47-48 the former Bucharest sectors, 51, 52, 70),
-- NNN a serial above 000 and C the control digit: the first twelve digits
-- times the key 279146358279, summed, modulo 11 (10 counts as 1). Nobody is
-- born in the future: a date of birth after today is refused (for 7, 8 and 9
-- the century that puts it in the past counts).
-- True when the day exists in that month of that year and is not after today.
create or replace function o_cnp_nascut(pan integer, pluna integer, pzi integer) returns boolean
language sql stable as $$
  select pzi <= extract(day from make_date(pan, pluna, 1) + interval '1 month' - interval '1 day')
         and make_date(pan, pluna, 1) + (pzi - 1) <= current_date
$$;

create or replace function s_este_cnp(p_cui text) returns boolean
language plpgsql stable as $$
declare
  k constant text := '279146358279';
  s integer := 0;
  c integer;
  sx integer;
  an integer;
  luna integer;
  zi integer;
  jud integer;
  data_ok boolean := false;
begin
  if p_cui is null or p_cui !~ '^[0-9]{13}$' then
    return false;
  end if;
  sx := substr(p_cui, 1, 1)::integer;
  an := substr(p_cui, 2, 2)::integer;
  luna := substr(p_cui, 4, 2)::integer;
  zi := substr(p_cui, 6, 2)::integer;
  jud := substr(p_cui, 8, 2)::integer;
  if sx = 0 then
    return false;
  end if;
  if not (jud between 1 and 48 or jud in (51, 52, 70)) then
    return false;
  end if;
  if substr(p_cui, 10, 3) = '000' then
    return false;
  end if;
  if luna < 1 or luna > 12 or zi < 1 then
    return false;
  end if;
  -- the day must exist in that month of that year, and be past
  if sx in (1, 2) then
    data_ok := o_cnp_nascut(1900 + an, luna, zi);
  elsif sx in (3, 4) then
    data_ok := o_cnp_nascut(1800 + an, luna, zi);
  elsif sx in (5, 6) then
    data_ok := o_cnp_nascut(2000 + an, luna, zi);
  else
    data_ok := o_cnp_nascut(1900 + an, luna, zi) or o_cnp_nascut(2000 + an, luna, zi);
  end if;
  if not data_ok then
    return false;
  end if;
  for i in 1..12 loop
    s := s + substr(p_cui, i, 1)::integer * substr(k, i, 1)::integer;
  end loop;
  c := s % 11;
  if c = 10 then
    c := 1;
  end if;
  return c = substr(p_cui, 13, 1)::integer;
end $$;

-- Splits a typed fiscal code into its fiscal attribute (the letters in
-- front, such as "RO") and the bare code. Blanks anywhere are dropped; a code
-- without letters in front has no attribute (null).
create or replace function o_cui_atribut_fiscal(pcuiatributfiscal text, out patributfiscal text,
                                                out pcui text)
language plpgsql immutable as $$
declare
  v text := regexp_replace(coalesce(pcuiatributfiscal, ''), '\s', '', 'g');
begin
  patributfiscal := nullif(substring(v from '^[A-Za-z]+'), '');
  pcui := nullif(substr(v, coalesce(length(patributfiscal), 0) + 1), '');
  if patributfiscal is not null then
    patributfiscal := upper(patributfiscal);
  end if;
end $$;
