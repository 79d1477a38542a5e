-- The lists of the own-company card, its turnover and pro-rata histories
-- (audited), and the people who sign the printed forms.

create table tip_contabilitate (
  tip_contabilitate varchar(50) primary key,
  tip_contabilitate_den varchar(200),
  data_incep_utiliz date,
  cifra_cont_chelt varchar(1),
  cifra_cont_venit varchar(1),
  discontinued boolean not null default false
);

create table metoda_stoc (
  metoda_stoc varchar(4) primary key,
  discontinued boolean not null default false
);

create table formula_calcul_co (
  formula_calcul_co varchar(30) primary key,
  obs varchar(100)
);

create table formula_calcul_avans_q (
  formula_calcul_avans_q varchar(30) primary key,
  obs varchar(100)
);

create table casa_asig_sanatate (
  casa_asig_sanatate varchar(2) primary key,
  den_casa_asig_sanatate varchar(100)
);

create table reges_forma_organizare (
  reges_cod_forma_organizare varchar(70) primary key,
  reges_forma_organizare text,
  reges_cod_forma_juridica varchar(48),
  cod_forma_organizare numeric(2)
);

create table reges_tip_societate (
  reges_cod_tip_societate varchar(30) primary key,
  reges_tip_societate text,
  cod_tip_societate numeric(1)
);

create table reges_forma_proprietate (
  reges_cod_forma_proprietate varchar(8) primary key,
  reges_forma_proprietate text,
  cod_forma_proprietate numeric(1)
);

create table reges_tip_angajator (
  reges_cod_tip_angajator varchar(30) primary key,
  reges_tip_angajator text
);

create table reges_tip_act_identitate_pf (
  reges_cod_act_id_pf varchar(25) primary key,
  reges_tip_act_identitate_pf text
);

-- Who holds each function named on printed forms; the rows are the
-- system's, the operator fills in the names.
create table functie_tipizat (
  functie text primary key,
  nume_prenume text
);

create table eu_cifra_afaceri (
  data_schimbare_plafon date primary key,
  da_nu_tva_la_incasare boolean not null default false,
  cifra_afaceri bigint
);

create table eu_prorata (
  data_prorata date primary key,
  prorata numeric(18,6)
);

-- The codes the card picks are checked by the database.
alter table eu
  add constraint eu_tip_contabilitate_fk foreign key (tip_contabilitate) references tip_contabilitate on update cascade,
  add constraint eu_metoda_stoc_fk foreign key (metoda_stoc) references metoda_stoc on update cascade,
  add constraint eu_formula_calcul_co_fk foreign key (formula_calcul_co) references formula_calcul_co on update cascade,
  add constraint eu_formula_calcul_avans_q_fk foreign key (formula_calcul_avans_q) references formula_calcul_avans_q on update cascade,
  add constraint eu_casa_asig_sanatate_fk foreign key (casa_asig_sanatate) references casa_asig_sanatate on update cascade,
  add constraint eu_reges_forma_organizare_fk foreign key (reges_cod_forma_organizare) references reges_forma_organizare on update cascade,
  add constraint eu_reges_tip_societate_fk foreign key (reges_cod_tip_societate) references reges_tip_societate on update cascade,
  add constraint eu_reges_forma_proprietate_fk foreign key (reges_cod_forma_proprietate) references reges_forma_proprietate on update cascade,
  add constraint eu_reges_tip_angajator_fk foreign key (reges_cod_tip_angajator) references reges_tip_angajator on update cascade,
  add constraint eu_reges_act_id_pf_fk foreign key (reges_cod_act_id_pf) references reges_tip_act_identitate_pf on update cascade;

-- Audit of the turnover and pro-rata histories: one row of
-- actiuni_baza_date per inserted, changed or deleted row, written by the
-- same statement as the change (a refused change leaves no audit row, a
-- failed audit undoes the change). The operator and the operator's work
-- point come from the session.
create or replace function eu_istoric_audit() returns trigger
language plpgsql as $$
declare
  r record;
  act text;
  nota text;
begin
  if tg_op = 'DELETE' then
    r := old;
    act := 'stergere in ' || tg_table_name;
  else
    r := new;
    act := 'adaugare/modificare in ' || tg_table_name;
  end if;
  if tg_table_name = 'eu_cifra_afaceri' then
    nota := coalesce(to_char(r.data_schimbare_plafon, 'DD.MM.YYYY'), '') || ' '
         || case when r.da_nu_tva_la_incasare then 'True' else 'False' end || ' '
         || coalesce(r.cifra_afaceri::text, '');
  else
    nota := coalesce(to_char(r.data_prorata, 'DD.MM.YYYY'), '') || ' '
         || coalesce(trim_scale(r.prorata)::text, '');
  end if;
  insert into actiuni_baza_date (actiune, emitent, eu_punct_lucru, obs)
  values (act::varchar(50), qir_emitent(),
          coalesce((select e.eu_punct_lucru from emitent e where e.emitent = qir_emitent()), ''),
          nota::varchar(50));
  return null;
end $$;

create trigger eu_cifra_afaceri_audit after insert or update or delete on eu_cifra_afaceri
  for each row execute function eu_istoric_audit();
create trigger eu_prorata_audit after insert or update or delete on eu_prorata
  for each row execute function eu_istoric_audit();

-- Reference rows: the stock-discharge methods, the payroll formulas and the
-- national nomenclatures of the employee register and health-insurance houses.
insert into metoda_stoc (metoda_stoc) values ('FIFO'), ('LIFO'), ('CMP');

insert into formula_calcul_co (formula_calcul_co, obs) values
  ('MEDIE_3_LUNI', 'Media zilnica a ultimelor 3 luni lucrate'),
  ('SALARIU_BAZA', 'Salariul de baza zilnic plus sporurile permanente');

insert into formula_calcul_avans_q (formula_calcul_avans_q, obs) values
  ('PROCENT_SALARIU', 'Procent din salariul de baza'),
  ('SUMA_FIXA', 'Suma fixa stabilita pe angajat');

insert into casa_asig_sanatate (casa_asig_sanatate, den_casa_asig_sanatate) values
  ('AB', 'CAS Alba'), ('B', 'CAS Bucuresti'), ('BV', 'CAS Brasov'), ('CJ', 'CAS Cluj'),
  ('CT', 'CAS Constanta'), ('IS', 'CAS Iasi'), ('TM', 'CAS Timis'),
  ('_A', 'CASAOPSNAJ');

insert into reges_forma_organizare (reges_cod_forma_organizare, reges_forma_organizare, reges_cod_forma_juridica, cod_forma_organizare) values
  ('PersoanaJuridica', 'Persoana juridica', 'SocietateComerciala', 1),
  ('PersoanaFizicaAutorizata', 'Persoana fizica autorizata', 'PFA', 2),
  ('IntreprindereIndividuala', 'Intreprindere individuala', 'II', 3),
  ('InstitutiePublica', 'Institutie publica', 'InstitutiePublica', 4);

insert into reges_tip_societate (reges_cod_tip_societate, reges_tip_societate, cod_tip_societate) values
  ('SRL', 'Societate cu raspundere limitata', 1),
  ('SA', 'Societate pe actiuni', 2),
  ('SNC', 'Societate in nume colectiv', 3),
  ('SCS', 'Societate in comandita simpla', 4);

insert into reges_forma_proprietate (reges_cod_forma_proprietate, reges_forma_proprietate, cod_forma_proprietate) values
  ('Privata', 'Proprietate privata', 1),
  ('Publica', 'Proprietate publica', 2),
  ('Mixta', 'Proprietate mixta', 3);

insert into reges_tip_angajator (reges_cod_tip_angajator, reges_tip_angajator) values
  ('PersoanaJuridica', 'Angajator persoana juridica'),
  ('PersoanaFizica', 'Angajator persoana fizica');

insert into reges_tip_act_identitate_pf (reges_cod_act_id_pf, reges_tip_act_identitate_pf) values
  ('CarteIdentitate', 'Carte de identitate'),
  ('Pasaport', 'Pasaport'),
  ('CarteIdentitateProvizorie', 'Carte de identitate provizorie');

insert into functie_tipizat (functie) values
  ('Administrator'), ('Director economic'), ('Contabil sef'), ('Casier'), ('Gestionar'), ('Sef service');
