-- Printing-house orders (document kind ComTip): an internal order
-- (`com_int` with tip_com_int 'tipografie') and one row of print data in
-- `com_int_tipografie`, filled from the small lists below, validated in turn
-- by the editor, the chief editor and the supervisor (their stamps). The
-- chief editor's and the supervisor's validation copy the order into the
-- printing house's database (db/printing_house/, a database of its own).
--
-- Refusals (db/ERRORS.md):
--   QR411 'Nu se poate determina nr de comanda de tipografie(tip_doc=CmdTip este configurat?)'

create table format_carte (
  format_carte varchar(10) primary key
);

create table tip_hartie (
  tip_hartie varchar(100) primary key
);

create table tip_coperta (
  tip_coperta varchar(25) primary key
);

create table qz_semnare_coperta (
  semnare_coperta varchar(100) primary key
);

create table qz_tip_finisare (
  tip_finisare varchar(100) primary key
);

create table com_int_tipografie (
  com_int varchar(25) primary key references com_int on update cascade on delete cascade,
  articol varchar(300) references articol on update cascade,
  redactor varchar(100),
  da_nu_lucrare_noua boolean not null default false,
  da_nu_urgenta boolean not null default false,
  da_nu_cip boolean not null default true,
  da_nu_bn boolean not null default true,
  da_nu_carte_electronica boolean not null default true,
  nr_pagini varchar(200),
  tiraj integer,
  termen_aparitie varchar(100),
  nr_ex_gratuite_autor text,
  nr_ex_cump_autor text,
  proc_red_ex_cump_autor numeric(10,4),
  nr_ex_cump_institutie varchar(200),
  proc_red_ex_cump_institutie numeric(10,4),
  pret_coperta numeric(18,4),
  semnare_coperta varchar(100) references qz_semnare_coperta on update cascade,
  distributie varchar(100),
  distributie2 varchar(100),
  tehnoredactor varchar(100),
  obs text,
  format_carte varchar(10) references format_carte on update cascade,
  tip_hartie varchar(100) references tip_hartie on update cascade,
  forma_predare varchar(25),
  tip_coperta varchar(25) references tip_coperta on update cascade,
  tip_finisare varchar(100) references qz_tip_finisare on update cascade,
  data_validare_redactor timestamp,
  redactor_sef varchar(100),
  data_validare_redactor_sef timestamp,
  supervisor varchar(100),
  data_validare_supervisor timestamp
);

-- The print data with what the title's card says of it (read-only columns).
create view view_com_int_tipografie as
select t.*, a.isbn_carte, a.grupa_articol, a.categorie as obs_distributie, a.data_contract_drept_autor,
       a.nr_contract_drept_autor, a.nr_ani_valabilitate_contract, a.data_valabilitate_contract_drept_autor,
       a.da_nu_carte_electronica as da_nu_carte_electronica_articol,
       (select string_agg(x.autor_carte, ', ' order by x.autor_carte)
          from articol_autor_carte x where x.articol = t.articol) as autori
  from com_int_tipografie t
  left join articol a on a.articol = t.articol;

-- A new printing-house order: the header row with the next code of the
-- ComTip series (series, a blank, 1 + the largest number of the series, or
-- the kind's start number), made under a lock so that two operators never
-- get the same code. Returns the code.
create or replace function o_comanda_tipografie_noua(pemitent text) returns text
language plpgsql as $$
declare
  v_serie text;
  v_start bigint;
  v_nr bigint;
  v_cod text;
begin
  select nullif(btrim(serie_doc), ''), nr_doc into v_serie, v_start from tip_doc where tip_doc = 'ComTip';
  if v_serie is null then
    raise exception using errcode = 'QR411',
      message = 'Nu se poate determina nr de comanda de tipografie(tip_doc=CmdTip este configurat?)';
  end if;
  perform pg_advisory_xact_lock(hashtext('com_int_tipografie_nr'));
  select max(substr(com_int, length(v_serie) + 2)::bigint) + 1 into v_nr
    from com_int
   where com_int ilike v_serie || ' %' and substr(com_int, length(v_serie) + 2) ~ '^[0-9]{1,16}$';
  v_cod := v_serie || ' ' || coalesce(v_nr, coalesce(v_start, 1));
  insert into com_int (com_int, data_emitere, emitent_com_int, tip_com_int)
  values (v_cod, localtimestamp::date, pemitent, 'tipografie');
  return v_cod;
end $$;
