-- Outside SOAP services of the shared procedures (the back office's import
-- of financial documents, the accounting-forms service, the exchange-office
-- reports): one row per service, its address and account. The password is
-- kept encrypted with the deployment's key (o_secret_cripteaza), written
-- only by o_web_service_seteaza_parola; a password in clear is refused.
create table web_service (
  web_service varchar(50) primary key,
  wsdl_address varchar(500),
  end_point varchar(500),
  user_name varchar(100),
  passw text,
  obs_ws varchar(500),
  constraint web_service_parola_criptata check (passw is null or passw like '-----BEGIN PGP MESSAGE-----%')
);

create or replace function o_web_service_seteaza_parola(pweb_service text, pparola text, pcheie text)
returns void language plpgsql as $$
begin
  update web_service set passw = o_secret_cripteaza(pparola, pcheie) where web_service = pweb_service;
  if not found then
    raise exception using errcode = 'QR001', message = format('Serviciul web %s nu este configurat!', pweb_service);
  end if;
end $$;

-- The password of a service in clear, for the call only (null when none is kept).
create or replace function o_web_service_parola(pweb_service text, pcheie text)
returns text language sql stable as $$
  select o_secret_decripteaza((select passw from web_service where web_service = pweb_service), pcheie,
                              'Parola serviciului web nu poate fi citita cu cheia configurata!')
$$;

-- One row per call of a financial document's export to the back office:
-- the operation and the service's message (empty when it accepted).
create table doc_web_service (
  id bigint generated always as identity primary key,
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  web_service varchar(50) not null,
  metoda varchar(50) not null,
  web_service_err text not null default '',
  data_timp_crt timestamp not null default localtimestamp(0)
);
create index doc_web_service_doc on doc_web_service (data_doc, tip_doc, nr_doc);

-- The exchanges with the back office, request ("C") and response ("R"),
-- each message whole (the account's password masked by the client).
create table log_vexa (
  id bigint generated always as identity primary key,
  data_doc date,
  tip_doc varchar(7),
  nr_doc varchar(15),
  tip_cerere varchar(1) not null,
  cerere text,
  data_crono timestamp not null default clock_timestamp(),
  constraint log_vexa_tip_cerere check (tip_cerere in ('C', 'R'))
);
create index log_vexa_doc on log_vexa (data_doc, tip_doc, nr_doc);

create or replace function o_genereaza_log_vexa(pdata_doc date, ptip_doc text, pnr_doc text, ptip_cerere text,
                                                pcerere text) returns boolean
language plpgsql as $$
begin
  if ptip_cerere is null or ptip_cerere not in ('C', 'R') then
    raise exception using errcode = 'QR001', message = 'Tipul cererii trebuie sa fie C (cerere) sau R (raspuns)!',
      detail = format('tip_cerere %s', ptip_cerere);
  end if;
  insert into log_vexa (data_doc, tip_doc, nr_doc, tip_cerere, cerere)
  values (pdata_doc, ptip_doc, pnr_doc, ptip_cerere, pcerere);
  return true;
end $$;
