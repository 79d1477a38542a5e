-- Demo of the service workshop: reception modes, defect names, the lists of
-- the household-appliance group, a product that comes in for repair, the
-- labour operations and a serial number with its client warranty.
set qir.emitent = 'QIR';

insert into gr_doc (gr_doc) values ('FAN'), ('NEMO'), ('RETUR'), ('Receptie'), ('Direct')
on conflict do nothing;

insert into grupa_articol (grupa_articol, grupa_articol_sup, den_grupa_articol) values
  ('Electrocasnice', 'Produse', 'Electrocasnice')
on conflict do nothing;
insert into articol (articol, cod_art, um, proc_tva, grupa_articol, da_nu_stocabil, da_nu_operatie, pret_vanz_lei,
                     greutate_bruta, conts_venit) values
  ('Frigider Arctic 300 L', 'FA300', 'BUC', 21, 'Electrocasnice', true, false, 1890, 62.5, '707'),
  ('Inlocuire termostat', 'OP-TERM', 'ORA', 21, 'Servicii', false, true, 90, null, '704'),
  ('Incarcare freon', 'OP-FREON', 'ORA', 21, 'Servicii', false, true, 120, null, '704'),
  ('Verificare etanseitate', 'OP-ETANS', 'ORA', 21, 'Servicii', false, true, 60, null, '704')
on conflict do nothing;

insert into service_defect (service_defect) values
  ('Nu raceste'), ('Zgomot compresor'), ('Scurgere freon'), ('Nu porneste'), ('Usa nu inchide')
on conflict do nothing;
insert into grupa_articol_defecte (grupa_articol, service_defect, obs_depanare) values
  ('Electrocasnice', 'Nu raceste', 'Verificati termostatul si freonul'),
  ('Electrocasnice', 'Zgomot compresor', 'Verificati prinderile compresorului'),
  ('Electrocasnice', 'Scurgere freon', 'Test de etanseitate'),
  ('Electrocasnice', 'Nu porneste', null);
insert into grupa_articol_manopera_service (grupa_articol, operatie, timp_operatie) values
  ('Electrocasnice', 'Inlocuire termostat', 45),
  ('Electrocasnice', 'Incarcare freon', 60),
  ('Electrocasnice', 'Verificare etanseitate', 30);
insert into grupa_articol_dezasamblare (grupa_articol, articol, cant, proc_din_val_articol) values
  ('Electrocasnice', 'Compresor frigider 1/4 CP', 1, 25),
  ('Electrocasnice', 'Termostat frigider', 1, 5);
insert into grupa_articol_continut_colet (grupa_articol, continut_colet) values
  ('Electrocasnice', 'Cutie originala'), ('Electrocasnice', 'Rafturi'), ('Electrocasnice', 'Manual'),
  ('Electrocasnice', 'Certificat de garantie');

insert into serial_no (serial_no, articol, nr_luni_garantie, data_incep_gar_furn, data_incep_gar_client, obs) values
  ('FA300-0001', 'Frigider Arctic 300 L', 24, '2026-01-10', '2026-01-31', 'Vandut prin magazin'),
  ('FA300-0002', 'Frigider Arctic 300 L', null, '2026-02-01', null, 'Fara garantie client')
on conflict do nothing;

insert into service_config (cheie, valoare) values
  ('email_fan', 'comenzi@fancourier.demo'),
  ('email_nemo', 'office@nemoexpress.demo'),
  ('email_suport', 'service@rivizuvoz.demo')
on conflict do nothing;
