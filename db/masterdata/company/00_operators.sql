-- Languages, own work points and operators.

create table lang (
  lang varchar(15) primary key,
  da_nu_traducere_articol boolean not null default false,
  discontinued boolean not null default false
);

create table eu_punct_lucru (
  eu_punct_lucru varchar(50) primary key,
  localit varchar(30),
  da_nu_pret_pe_punct_lucru boolean not null default false,
  cod_fiscal_punct_lucru varchar(15),
  gln_pl varchar(13),
  adresa_punct_lucru varchar(50),
  strada varchar(50),
  nr_strada varchar(10),
  bloc varchar(10),
  scara varchar(5),
  etaj varchar(3),
  apartament varchar(5),
  sector varchar(1),
  cod_postal varchar(6),
  tip_punct_lucru varchar(15),
  banca_pl varchar(100),
  cont_banca_pl varchar(34),
  conts_decontari varchar(7),
  conta_decontari varchar(25),
  eu_punct_lucru_procesare varchar(50) references eu_punct_lucru,
  ora_modificare_pret_punct_lucru interval,
  discontinued boolean not null default false,
  data_export timestamp,
  data_import timestamp
);

-- Persons and operators; the operator code is the log-in code.
-- operator_parola holds a salted hash (crypt, blowfish), never the password.
create table emitent (
  emitent varchar(100) primary key,
  este_emitent boolean not null default false,
  este_operator boolean not null default false,
  este_comisionar boolean not null default false,
  este_sofer boolean not null default false,
  operator_parola text,
  functie varchar(30),
  data_ins date not null default current_date,
  eu_punct_lucru varchar(50) references eu_punct_lucru,
  rol_win varchar(25),
  rol_web varchar(25),
  web_theme varchar(50),
  emitent_corect varchar(100),
  lang varchar(15) references lang,
  discontinued boolean not null default false,
  data_export timestamp,
  data_import timestamp,
  ci_nume varchar(30),
  ci_serie varchar(3),
  ci_nr varchar(25),
  ci_data_elib date,
  ci_elib varchar(25),
  cnp varchar(25),
  moneda varchar(3),
  banca_eu_default varchar(100),
  cont_banca_eu_default varchar(34),
  casa varchar(50),
  magazie_sursa_default varchar(5),
  magazie_dest_default varchar(5),
  com_int varchar(25),
  loc varchar(25),
  proc_comisionar numeric(18,6),
  cod_casier_pos varchar(10),
  transport_mijloc varchar(25),
  transport_nr varchar(25),
  nr_obiect varchar(20),
  da_nu_schimbare_pl boolean not null default false,
  da_nu_adaugare_partener boolean not null default false,
  da_nu_adaugare_articol boolean not null default false,
  da_nu_acces_la_politica_pret boolean not null default false,
  da_nu_acces_limita_creditare boolean not null default false,
  -- shows the partner card's "Limita de Creditare" and "Delegati"
  da_nu_limita_creditare_delegati boolean not null default false,
  da_nu_modif_data_listare boolean not null default false,
  da_nu_modif_nr_fact_pe_calc boolean not null default false,
  da_nu_generare_op boolean,
  prez_of_stoc_fact_cl boolean not null default false,
  prez_of_stoc_av_exp boolean not null default false,
  prez_of_stoc_bte boolean not null default false,
  prez_of_stoc_bc boolean not null default false,
  pret_fact_cl_cu_tva boolean not null default false,
  da_nu_fact_pe_calc boolean not null default false,
  da_nu_fact_autocopy boolean not null default false,
  da_nu_aviz_autocopy boolean not null default false,
  da_nu_fact_ci_rosu boolean,
  da_nu_modif_data_livrare boolean not null default false,
  vede_pret_stoc boolean not null default false,
  nr_zile_prezentare_doc integer,
  em_email_adr varchar(50),
  tel_fix varchar(25),
  tel_mobil varchar(25),
  em_outgoing_email_server varchar(50),
  em_outgoing_email_port integer,
  em_outgoing_email_user varchar(50),
  -- encrypted (pgp_sym_encrypt) with the deployment's key, see 14_emitent.sql
  em_outgoing_email_psw bytea,
  em_outgoing_email_secure boolean not null default false,
  em_outlook boolean not null default false
);

-- Sets an operator's password (stored as a salted hash).
create or replace function o_emitent_seteaza_parola(pemitent text, pparola text) returns void
language sql as $$
  update emitent set operator_parola = crypt(pparola, gen_salt('bf', 8)) where emitent = pemitent
$$;

-- True when the password matches the operator's stored hash. An operator
-- without a row or without a password never matches.
create or replace function o_emitent_verifica_parola(pemitent text, pparola text) returns boolean
language sql stable as $$
  select coalesce((select operator_parola is not null and operator_parola <> ''
                          and operator_parola = crypt(coalesce(pparola, ''), operator_parola)
                     from emitent where emitent = pemitent), false)
$$;

-- every operator gets its own report-period row (see data_list)
create trigger emitent_data_list_ins after insert on emitent
  for each row execute function emitent_data_list_ins();
