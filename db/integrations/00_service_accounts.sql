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

create table partener_ftp_user (
  partener varchar(100) not null,
  user_name varchar(100) not null,
  user_pass text,
  primary key (partener, user_name)
);
