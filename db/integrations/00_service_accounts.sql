-- Accounts of outside services (couriers, EDI platforms, logistics provider)
-- and partners' FTP accounts.
create table firma_servicii_web (
  id bigint generated always as identity primary key,
  firma varchar(50) not null,
  client_den varchar(50),
  client_id varchar(100) not null default '',
  user_name varchar(100) not null default '',
  user_pass text,
  adresa_ip varchar(200),
  protocol_transmisie varchar(10),
  id_eu varchar(50),
  nume_eu varchar(100),
  magazie varchar(5)
);
create index firma_servicii_web_firma on firma_servicii_web (firma, client_den);

-- A partner's FTP password is kept encrypted with the deployment's key
-- (armoured text in user_pass), written only by o_partener_ftp_seteaza_parola;
-- a password in clear is refused.
create table partener_ftp_user (
  partener varchar(100) not null,
  user_name varchar(100) not null,
  user_pass text,
  primary key (partener, user_name),
  constraint partener_ftp_user_parola_criptata
    check (user_pass is null or user_pass like '-----BEGIN PGP MESSAGE-----%')
);

-- A service password encrypted with the deployment's key, as armoured text
-- (null for an empty password); refused without a key.
create or replace function o_secret_cripteaza(pparola text, pcheie text)
returns text language plpgsql as $$
begin
  if coalesce(pcheie, '') = '' then
    raise exception using errcode = 'QR001', message = 'Cheia de criptare a parolelor nu este configurata!';
  end if;
  return case when coalesce(pparola, '') = '' then null
              else armor(pgp_sym_encrypt(pparola, pcheie, 'cipher-algo=aes256')) end;
end $$;

-- The password kept by o_secret_cripteaza in clear (null when none is kept);
-- a wrong key is refused with the caller's text, never read as a wrong password.
create or replace function o_secret_decripteaza(psecret text, pcheie text, ptext_eroare text)
returns text language plpgsql stable as $$
begin
  if coalesce(psecret, '') = '' then
    return null;
  end if;
  begin
    return pgp_sym_decrypt(dearmor(psecret), coalesce(pcheie, ''));
  exception when others then
    raise exception using errcode = 'QR001', message = ptext_eroare;
  end;
end $$;

create or replace function o_partener_ftp_seteaza_parola(ppartener text, puser text, pparola text, pcheie text)
returns void language plpgsql as $$
begin
  update partener_ftp_user set user_pass = o_secret_cripteaza(pparola, pcheie)
   where partener = ppartener and user_name = puser;
  if not found then
    raise exception using errcode = 'QR001', message = format('Cont FTP inexistent: %s / %s', ppartener, puser);
  end if;
end $$;

-- The password of a partner's FTP account in clear, for the transfer only;
-- null when none is set. A wrong key is an error, never a wrong password.
create or replace function o_partener_ftp_parola(ppartener text, puser text, pcheie text)
returns text language sql stable as $$
  select o_secret_decripteaza((select user_pass from partener_ftp_user where partener = ppartener and user_name = puser),
                              pcheie, 'Parola contului FTP nu poate fi citita cu cheia configurata!')
$$;
