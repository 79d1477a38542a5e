-- The demo own company in full: registration, fiscal data, address, treasury
-- account, payroll and employee-register codes, histories.
insert into tip_contabilitate (tip_contabilitate, tip_contabilitate_den, data_incep_utiliz, cifra_cont_chelt, cifra_cont_venit) values
  ('PARTIDA_DUBLA', 'Contabilitate in partida dubla', '2009-03-02', '6', '7'),
  ('PARTIDA_SIMPLA', 'Contabilitate in partida simpla', '2009-03-02', null, null);

update eu set
  tip_contabilitate = 'PARTIDA_DUBLA',
  reg_comert_jud = 'J08', reg_comert_nr = '412', reg_comert_data = '2009-03-02',
  tip_administrare_soc = 'Administrator unic',
  eu_sediu = 'Sediu social', cod_siruta = 40198, cod_postal_adresa = '500407',
  bloc = null, scara = null, etaj = null, apt = null, sector = null,
  fax = '0268 415 221',
  eu_cui = '25436871', eu_cif = 'RO25436871',
  nr_autorizatie_alcool = null,
  proc_deductibilitate = 100, proc_impozit_profit = 16.00,
  trezoreria = 'Trezoreria Brasov', trezoreria_cont = 'RO33TREZ1315069XXX012345',
  data_gen_fact = '2026-11-30', proc_penaliz_intirziere = 0.1, val_limita_casa_lei = 50000,
  da_nu_impozit_profit = true, pret_fact_cl_cu_tva = false, da_nu_rezervare_stoc = true,
  reges_cod_tip_angajator = 'PersoanaJuridica', reges_cod_forma_organizare = 'PersoanaJuridica',
  reges_cod_forma_juridica = 'SocietateComerciala', reges_cod_tip_societate = 'SRL',
  reges_cod_forma_proprietate = 'Privata', reges_cod_act_id_pf = 'CarteIdentitate',
  formula_calcul_co = 'MEDIE_3_LUNI', formula_calcul_avans_q = 'PROCENT_SALARIU',
  casa_asig_sanatate = 'BV', data_avans = '2026-12-15', proc_avans_co = 100, proc_avans = 40,
  nr_insp_munca = 'BV/1234/2009', norma = 8, data_lichidare = '2026-12-05',
  nr_pers_hand_suta_ang = 0;


insert into eu_cifra_afaceri (data_schimbare_plafon, da_nu_tva_la_incasare, cifra_afaceri) values
  ('2024-01-01', false, 3150000), ('2025-01-01', false, 3480000);
insert into eu_prorata (data_prorata, prorata) values ('2025-01-01', 100), ('2026-01-01', 96);

update functie_tipizat set nume_prenume = 'Ionescu Mihai' where functie = 'Administrator';
update functie_tipizat set nume_prenume = 'Dumitrescu Elena' where functie = 'Contabil sef';
update functie_tipizat set nume_prenume = 'Popescu Andrei' where functie = 'Sef service';

update config_qir set
  text_body_mail_fact_ci = 'Buna ziua,' || chr(10) || 'Va transmitem atasat factura emisa de RIVIZUVOZ SERVICE SRL.',
  text_body_mail_op_pl = 'Buna ziua,' || chr(10) || 'Va transmitem atasat ordinul de plata.',
  text_body_mail_confirmare_sold = 'Buna ziua,' || chr(10) || 'Va rugam sa confirmati soldul de mai jos.';
