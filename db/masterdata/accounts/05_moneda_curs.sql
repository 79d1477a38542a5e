-- Currencies and exchange rates.
--
-- The central bank's reference rates reach the database only through the
-- client: it downloads the bank's XML files, parses them and hands the rows
-- over (the database never opens a network connection). What the bank
-- published is kept in curs_bnr_publicat, keyed by the date on which the
-- rates are valid; o_curs_bnr() returns it and the currency window copies the
-- rows of one date into curs.

create table moneda (
  moneda varchar(3) primary key,
  den_moneda varchar(30),
  lim_sup_reg_inc_pl numeric(18,4),
  discontinued boolean not null default false
);
-- code and name without outer blanks; a code of blanks is an empty one
create trigger moneda_cod_fara_spatii before insert or update on moneda
  for each row execute function o_cod_fara_spatii('moneda', 'den_moneda');

create table curs (
  data_curs date not null,
  moneda varchar(3) not null references moneda on update cascade,
  curs_bnr numeric(20,10),
  curs_contabil numeric(18,6),
  curs_vinzare numeric(18,6),
  curs_vama numeric(18,6),
  primary key (data_curs, moneda),
  constraint curs_pozitiv check (curs_bnr > 0 and curs_contabil > 0 and curs_vinzare > 0 and curs_vama > 0)
);
create index curs_moneda on curs (moneda, data_curs desc);

-- Rates as the bank published them: one row per valid date and currency;
-- data_publicare is the bank's own date of the file the rate comes from (the
-- last banking day up to the valid date).
create table curs_bnr_publicat (
  data_curs date not null,
  moneda varchar(3) not null,
  curs_bnr numeric(20,10) not null check (curs_bnr > 0),
  data_publicare date not null,
  data_preluare timestamp not null default localtimestamp,
  primary key (data_curs, moneda)
);

-- The bank's published rates as the database holds them. Empty (never an
-- error) when nothing was imported.
create or replace function o_curs_bnr()
returns table (data_curs date, moneda text, curs_bnr numeric)
language sql stable as $$
  select p.data_curs, p.moneda::text, p.curs_bnr from curs_bnr_publicat p
$$;

-- Stores rates handed over by the client as valid on pdatacurs: into
-- curs_bnr_publicat (all of them) and into curs (the currencies of the list;
-- an existing rate of that date is updated, never duplicated; the accounting
-- and selling rates typed by hand are kept). Returns the number of rows of
-- curs written. Raises when no rate was given.
create or replace function o_curs_bnr_scrie(pdatacurs date, pdatapublicare date,
                                            pmonede text[], pcursuri numeric[])
returns integer language plpgsql as $$
declare
  n integer;
begin
  if pdatacurs is null then
    raise exception using errcode = 'QR001', message = 'Data curs trebuie completata.';
  end if;
  if coalesce(cardinality(pmonede), 0) = 0 or cardinality(pmonede) <> coalesce(cardinality(pcursuri), 0) then
    raise exception using errcode = 'QR001',
      message = format('Pentru %s nu exista curs valutar BNR.', to_char(pdatacurs, 'DD.MM.YYYY'));
  end if;
  insert into curs_bnr_publicat as p (data_curs, moneda, curs_bnr, data_publicare)
  select pdatacurs, upper(m), c, pdatapublicare
    from unnest(pmonede, pcursuri) as r(m, c)
  on conflict (data_curs, moneda) do update
     set curs_bnr = excluded.curs_bnr, data_publicare = excluded.data_publicare,
         data_preluare = localtimestamp;

  insert into curs as k (data_curs, moneda, curs_bnr)
  select b.data_curs, b.moneda, b.curs_bnr
    from o_curs_bnr() b
   where b.data_curs = pdatacurs and b.moneda in (select moneda from moneda)
  on conflict (data_curs, moneda) do update set curs_bnr = excluded.curs_bnr;
  get diagnostics n = row_count;
  return n;
end $$;

-- Parses the text of one rate file of the central bank
-- (DataSet/Body/Cube[@date]/Rate[@currency][@multiplier], with or without the
-- bank's namespace) and stores the rates of its latest day not after
-- pdatacurs as the rates valid on pdatacurs. A rate per unit is the value
-- divided by its multiplier.
create or replace function o_preluare_curs_bnr_valabil_in_data(pfisierxml text, pdatacurs date)
returns integer language plpgsql as $$
declare
  doc xml;
  zi date;
  monede text[];
  cursuri numeric[];
  rau record;
begin
  if pdatacurs is null then
    raise exception using errcode = 'QR001', message = 'Data curs trebuie completata.';
  end if;
  begin
    doc := xmlparse(document pfisierxml);
  exception when others then
    raise exception using errcode = 'QR001', message = 'Fisierul de curs BNR nu este un document XML valid.';
  end;
  if not xpath_exists('/*[local-name()=''DataSet'']/*[local-name()=''Body'']/*[local-name()=''Cube'']', doc) then
    raise exception using errcode = 'QR001',
      message = 'Fisierul nu are forma unui fisier de curs BNR (DataSet/Body/Cube).';
  end if;

  select max(d) into zi
    from (select ((xpath('/*/@date', c))[1]::text)::date as d
            from unnest(xpath('/*[local-name()=''DataSet'']/*[local-name()=''Body'']/*[local-name()=''Cube'']', doc)) c) t
   where d <= pdatacurs;
  if zi is null then
    raise exception using errcode = 'QR001',
      message = format('Pentru %s nu exista curs valutar BNR.', to_char(pdatacurs, 'DD.MM.YYYY'));
  end if;

  -- a rate or multiplier that is not a number is named, not cast
  select upper(coalesce((xpath('/*/@currency', r))[1]::text, '?')) as moneda,
         coalesce(btrim((xpath('/*/text()', r))[1]::text), '') as valoare,
         coalesce(btrim((xpath('/*/@multiplier', r))[1]::text), '') as multiplicator
    into rau
    from unnest(xpath('/*[local-name()=''DataSet'']/*[local-name()=''Body'']/*[local-name()=''Cube'']', doc)) c,
         unnest(xpath('/*/*[local-name()=''Rate'']', c)) r
   where ((xpath('/*/@date', c))[1]::text)::date = zi
     and (coalesce(btrim((xpath('/*/text()', r))[1]::text), '') !~ '^[0-9]{1,12}(\.[0-9]{1,12})?$'
          or coalesce(btrim((xpath('/*/@multiplier', r))[1]::text), '') !~ '^([1-9][0-9]{0,8})?$')
   limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = case when rau.valoare !~ '^[0-9]{1,12}(\.[0-9]{1,12})?$'
                     then format('Cursul monedei %s din %s nu este un numar valid: "%s".', rau.moneda,
                                 to_char(zi, 'DD.MM.YYYY'), left(rau.valoare, 30))
                     else format('Multiplicatorul monedei %s din %s nu este un numar valid: "%s".', rau.moneda,
                                 to_char(zi, 'DD.MM.YYYY'), left(rau.multiplicator, 30)) end;
  end if;

  select array_agg(upper((xpath('/*/@currency', r))[1]::text)),
         array_agg(((xpath('/*/text()', r))[1]::text)::numeric
                   / coalesce(nullif((xpath('/*/@multiplier', r))[1]::text, '')::numeric, 1))
    into monede, cursuri
    from unnest(xpath('/*[local-name()=''DataSet'']/*[local-name()=''Body'']/*[local-name()=''Cube'']', doc)) c,
         unnest(xpath('/*/*[local-name()=''Rate'']', c)) r
   where ((xpath('/*/@date', c))[1]::text)::date = zi;
  return o_curs_bnr_scrie(pdatacurs, zi, monede, cursuri);
end $$;
