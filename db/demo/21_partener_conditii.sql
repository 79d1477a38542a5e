-- Demo commercial terms: volume-commission classes, the late-payment
-- commission scale, an insolvency note and a partner's posting accounts.
insert into comis_volum_vinz_client (comis_volum_vinz_client, proc_comis, discontinued) values
  ('VOLUM MIC', 1, false), ('VOLUM MEDIU', 2.5, false), ('VOLUM MARE', 4, false), ('VOLUM VECHI', 3, true);
insert into comis_nr_zile_int (nr_zile_int, proc_comis, discontinued) values
  (0, 5, false), (30, 3, false), (60, 1, false), (90, 0, false);
insert into clienti_nesolvabili (partener, obs) values
  ('GAMA LOGISTIC SRL', 'Plati intarziate in 2024');
insert into part_mon_conta (partener, moneda, conts_client, conta_client, conts_furn, conta_furn) values
  ('ALFA CONSTRUCT SRL', 'Lei', '4111', '4111', '401', '401');
insert into gr_partener (gr_partener, gr_partener_den, gr_partener_sup, discontinued) values
  ('TERTI', 'Toti tertii', null, false),
  ('CLIENTI', 'Clienti', 'TERTI', false),
  ('FURNIZORI', 'Furnizori', 'TERTI', false),
  ('INSTITUTII', 'Institutii publice', 'TERTI', false),
  ('VECHI', 'Grupa retrasa', null, true);
