-- Period locks, the report period, global settings, column visibility per
-- role, the caption dictionary and the logs.

create table aplicatie (
  aplicatie varchar(50) primary key,
  data_blocare date,
  operator_blocare varchar(100),
  data_actiune_blocare timestamp,
  data_sold_initial date,
  data_co date,
  operator_co varchar(100),
  data_actiune_co timestamp,
  discontinued boolean not null default false,
  nume_exe varchar(100)
);

-- The report period, one row per operator. Clients and views use the name
-- data_list, which shows only the row of the session's operator; an update
-- through it writes (or creates) that operator's row.
create table data_list_emitent (
  emitent varchar(100) primary key,
  data_incep date,
  data_sf date,
  data_incep_f date,
  data_sf_f date,
  data_incep_bal date,
  data_sf_bal date,
  moneda_raportare varchar(3),
  curs_raportare numeric(18,6)
);

create view data_list as
  select data_incep, data_sf, data_incep_f, data_sf_f, data_incep_bal, data_sf_bal,
         moneda_raportare, curs_raportare
    from data_list_emitent
   where emitent = coalesce(qir_emitent(), '');

-- The report period of the session's operator (for views and functions).
create or replace function o_data_list() returns data_list
language sql stable as $$ select * from data_list $$;

create or replace function data_list_upd() returns trigger
language plpgsql as $$
begin
  insert into data_list_emitent as d (emitent, data_incep, data_sf, data_incep_f, data_sf_f,
                                      data_incep_bal, data_sf_bal, moneda_raportare, curs_raportare)
  values (coalesce(qir_emitent(), ''), new.data_incep, new.data_sf, new.data_incep_f, new.data_sf_f,
          new.data_incep_bal, new.data_sf_bal, new.moneda_raportare, new.curs_raportare)
  on conflict (emitent) do update
     set data_incep = excluded.data_incep, data_sf = excluded.data_sf,
         data_incep_f = excluded.data_incep_f, data_sf_f = excluded.data_sf_f,
         data_incep_bal = excluded.data_incep_bal, data_sf_bal = excluded.data_sf_bal,
         moneda_raportare = excluded.moneda_raportare, curs_raportare = excluded.curs_raportare;
  return new;
end $$;

create trigger data_list_upd instead of insert or update on data_list
  for each row execute function data_list_upd();

-- Every operator starts with a row, so "update data_list set ..." always
-- finds one to change.
create or replace function emitent_data_list_ins() returns trigger
language plpgsql as $$
begin
  insert into data_list_emitent (emitent, data_incep, data_sf)
  values (new.emitent, date_trunc('month', current_date)::date,
          (date_trunc('month', current_date) + interval '1 month - 1 day')::date)
  on conflict do nothing;
  return new;
end $$;

create table config_qir (
  da_nu_ssl boolean not null default false,
  path_opfv text,
  ip_qir_gen text,
  port_qir_gen integer,
  versiune_qir varchar(30),
  da_nu_super_login boolean not null default false,
  text_body_mail_fact_ci text,
  text_body_mail_op_pl text,
  text_body_mail_confirmare_sold text,
  cod_bare_nr_incep bigint,
  cod_bare_nr_sf bigint,
  da_nu_cod_bare_doc boolean not null default false,
  da_nu_inchid_turism_grup boolean not null default false,
  da_nu_pos_nou boolean not null default false,
  da_nu_verif_pret_la_listare_factura boolean not null default false,
  da_nu_verif_stoc_la_listare_factura boolean not null default false
);
create unique index config_qir_one_row on config_qir ((true));

create table rol_forma_tabela_col (
  rol_win varchar(25) not null,
  forma_win varchar(100) not null,
  tabela varchar(100) not null,
  coloana varchar(100) not null,
  vizibil boolean not null default true,
  primary key (rol_win, forma_win, tabela, coloana)
);

create table den_frm_lang (
  lang varchar(15) not null,
  den varchar(200) not null,
  den_lang text,
  primary key (lang, den)
);

create table super_login_log_apl (
  id bigint generated always as identity primary key,
  data_actiune timestamp not null default localtimestamp,
  utiliz varchar(100),
  aplic varchar(50),
  actiune varchar(20),
  utiliz_editat varchar(100),
  descriere_actiune text,
  inf_aditionale_actiune text
);

-- The suite's own log-in record; never fails the caller.
create or replace function o_super_login_log_apl(putiliz text, paplic text, pactiune text)
returns boolean language plpgsql as $$
begin
  insert into super_login_log_apl (utiliz, aplic, actiune, descriere_actiune)
  values (putiliz, paplic, pactiune, 'sesiune ' || qir_session_key());
  return true;
exception when others then
  return false;
end $$;

create table actiuni_baza_date (
  id bigint generated always as identity primary key,
  data_actiune timestamp not null default current_timestamp,
  actiune varchar(50),
  emitent varchar(100),
  eu_punct_lucru varchar(50),
  obs varchar(50),
  emitent_ip varchar(200),
  data_doc date,
  tip_doc varchar(7),
  nr_doc varchar(23)
);
