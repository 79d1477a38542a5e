-- Bar codes of the company's own articles: EAN-13 codes taken from the range
-- config_qir.cod_bare_nr_incep .. cod_bare_nr_sf.
--
-- A range written with 13 digits holds whole codes (its bounds' last digit is
-- ignored: the payload is the first 12 digits); a shorter range holds the
-- 12-digit payloads themselves (left-padded with zeros). Each code is the
-- payload followed by its GS1 check digit.

-- GS1 check digit of a 12-digit payload: weights 1,3,1,3... from the left.
create or replace function o_ean13_cifra_control(ppayload text) returns integer
language sql immutable strict as $$
  select (10 - (sum(substr(ppayload, i, 1)::int * case when i % 2 = 0 then 3 else 1 end) % 10)) % 10
    from generate_series(1, 12) i
$$;

-- The full EAN-13 code of a payload number.
create or replace function o_ean13(ppayload bigint) returns text
language sql immutable strict as $$
  select lpad(ppayload::text, 12, '0') || o_ean13_cifra_control(lpad(ppayload::text, 12, '0'))::text
$$;

-- True when the text is an EAN-13 code with a correct check digit.
create or replace function o_ean13_valid(pcod text) returns boolean
language sql immutable as $$
  select coalesce(pcod ~ '^[0-9]{13}$'
                  and o_ean13_cifra_control(left(pcod, 12)) = right(pcod, 1)::int, false)
$$;

-- The company's next free article bar code. Codes already on an article (as
-- cod_bare or cod_bare_um_coresp, blanks around them ignored) are skipped, whether or not they came from
-- this function. The card puts the result into cod_bare without saving; two
-- sessions asking at once are serialised so they do not get the same code
-- inside one transaction.
create or replace function o_gen_generare_cod_bare_firma() returns text
language plpgsql as $$
declare
  vincep bigint;
  vsf bigint;
  vlo bigint;
  vhi bigint;
  vnext bigint;
begin
  select cod_bare_nr_incep, cod_bare_nr_sf into vincep, vsf from config_qir;
  if vincep is null or vsf is null or vincep < 0 or vsf < vincep then
    raise exception using errcode = 'QR001',
      message = 'Domeniul de coduri de bare nu este configurat (cod_bare_nr_incep, cod_bare_nr_sf).';
  end if;
  if vsf >= 10000000000000 then
    raise exception using errcode = 'QR001', message = 'Domeniul de coduri de bare depaseste 13 cifre.';
  end if;
  if vsf >= 1000000000000 then
    vlo := vincep / 10;
    vhi := vsf / 10;
  else
    vlo := vincep;
    vhi := vsf;
  end if;
  perform pg_advisory_xact_lock(hashtext('o_gen_generare_cod_bare_firma'));

  -- The smallest payload of the range not used: either the range's start or
  -- the successor of a used payload.
  with used as (
    select left(c, 12)::bigint as p
      from (select btrim(cod_bare) as c from articol
            union all select btrim(cod_bare_um_coresp) from articol) a
     where c ~ '^[0-9]{13}$' and left(c, 12)::bigint between vlo and vhi
  )
  select min(cand) into vnext
    from (select vlo as cand union all select p + 1 from used) c
   where cand between vlo and vhi
     and not exists (select from used where used.p = c.cand);

  if vnext is null then
    raise exception using errcode = 'QR001', message = 'Domeniul de coduri de bare este epuizat',
      hint = format('Toate codurile de la %s la %s sunt folosite; marii domeniul in configurare.',
                    o_ean13(vlo), o_ean13(vhi));
  end if;
  return o_ean13(vnext);
end $$;

-- The article of a bar code: articol.cod_bare or cod_ean, then the
-- corresponding unit's code, over the articles still sold; null when no
-- article has it. A code on several articles is refused, naming them.
create or replace function o_articol_din_cod_bare(pcod text) returns text
language plpgsql stable as $$
declare
  v_cod text := trim(pcod);
  v_art text[];
begin
  if v_cod is null or v_cod = '' then return null; end if;
  select array_agg(distinct x.articol order by x.articol) into v_art from articol x
   where not x.discontinued and (trim(x.cod_bare) = v_cod or trim(x.cod_ean) = v_cod);
  if v_art is null then
    select array_agg(distinct x.articol order by x.articol) into v_art from articol x
     where not x.discontinued and trim(x.cod_bare_um_coresp) = v_cod;
  end if;
  if v_art is null then return null; end if;
  if cardinality(v_art) > 1 then
    raise exception using errcode = 'QR001',
      message = format('Codul de bare %s apartine mai multor articole: %s', v_cod, array_to_string(v_art, ', '));
  end if;
  return v_art[1];
end $$;

-- The article the operator typed or scanned into a document line: the
-- article of that exact key, else the article of that bar code; null when
-- the text names no article.
create or replace function o_articol_tastat(ptext text) returns text
language plpgsql stable as $$
declare
  v_art text;
begin
  if ptext is null or trim(ptext) = '' then return null; end if;
  select articol into v_art from articol where articol = ptext;
  if found then return v_art; end if;
  return o_articol_din_cod_bare(ptext);
end $$;
