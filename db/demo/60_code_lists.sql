-- Demo rows of the small code lists.

insert into tva (proc_tva, gr_tva, data_aplicare, data_sf_aplicare, discontinued) values
  (21, 1, '2025-08-01', null, false),
  (11, 2, '2025-08-01', null, false),
  (5, 3, '2017-01-01', null, false),
  (0, 4, '2000-01-01', null, false),
  (19, 1, '2017-01-01', '2025-07-31', true),
  (9, 2, '2017-01-01', '2025-07-31', true);

insert into um (um, um_inf, putere, da_nu_nr_etichete_cb, da_nu_cant_intreg, discontinued) values
  ('BUC', null, null, true, true, false),
  ('G', null, null, false, false, false),
  ('ML', null, null, false, false, false),
  ('MM', null, null, false, false, false),
  ('ORA', null, null, false, false, false),
  ('SET', null, null, true, true, false),
  ('PER', null, null, true, true, false),
  ('MP', null, null, false, false, false),
  ('MC', null, null, false, false, false);
insert into um (um, um_inf, putere, da_nu_nr_etichete_cb, da_nu_cant_intreg, discontinued) values
  ('KG', 'G', 3, false, false, false),
  ('L', 'ML', 3, false, false, false),
  ('M', 'MM', 3, false, false, false),
  ('T', 'KG', 3, false, false, false),
  ('KM', 'M', 3, false, false, false),
  ('MII', 'BUC', 3, false, true, true);

insert into tip_garantie (tip_garantie, discontinued) values
  ('Buna executie', false),
  ('Participare', false),
  ('Retinere 5%', false),
  ('Comerciala', false),
  ('Scrisoare bancara', true);

insert into tip_benef_taxe (tip_benef_taxe, discontinued) values
  ('Persoana fizica', false),
  ('Persoana juridica', false),
  ('Institutie publica', false),
  ('Scutit', false),
  ('Nedefinit', true);

insert into cor (cod_cor, den_ocupatie, tip_gr) values
  ('112019', 'Director general societate comerciala', '1'),
  ('121101', 'Director financiar', '1'),
  ('122101', 'Director vanzari', '1'),
  ('243103', 'Specialist marketing', '2'),
  ('311301', 'Tehnician electronist', '3'),
  ('331301', 'Contabil', '3'),
  ('422601', 'Receptioner', '4'),
  ('432102', 'Magaziner', '4'),
  ('741201', 'Electrician in constructii', '7'),
  ('742102', 'Depanator aparate electronice', '7'),
  ('832201', 'Sofer autoturisme si camionete', '8');

insert into functie (functie, den_functie_cor, cod_cor, scv, functie_sup, discontinued) values
  ('Director', 'Director general societate comerciala', '112019', 1, null, false);
insert into functie (functie, den_functie_cor, cod_cor, scv, functie_sup, discontinued) values
  ('Director financiar', 'Director financiar', '121101', 2, 'Director', false),
  ('Sef service', 'Tehnician electronist', '311301', 3, 'Director', false),
  ('Agent vanzari', 'Director vanzari', '122101', 4, 'Director', false);
insert into functie (functie, den_functie_cor, cod_cor, scv, functie_sup, discontinued) values
  ('Contabil', 'Contabil', '331301', 5, 'Director financiar', false),
  ('Tehnician service', 'Depanator aparate electronice', '742102', 6, 'Sef service', false),
  ('Receptie', 'Receptioner', '422601', 7, 'Sef service', false),
  ('Magaziner', 'Magaziner', '432102', 8, 'Director financiar', false),
  ('Curier intern', 'Sofer autoturisme si camionete', '832201', 9, 'Sef service', true);

insert into ticket (ticket, nume_pasager, tara_destinatie, oras_destinatie, aeroport_destinatie,
                    companie_emitenta, oras_plecare, aeroport_plecare, data_plecare, data_retur,
                    data_emitere, emitent, gr_ticket) values
  ('0812345670011', 'Ionescu Mihai', 'Germania', 'Munchen', 'MUC', 'Lufthansa', 'Brasov', 'GHV',
   '2026-11-12', '2026-11-15', '2026-11-03', 'QIR', 'Service'),
  ('0812345670012', 'Popescu Andrei', 'Germania', 'Munchen', 'MUC', 'Lufthansa', 'Brasov', 'GHV',
   '2026-11-12', '2026-11-15', '2026-11-03', 'QIR', 'Service'),
  ('2812345670101', 'Dumitrescu Maria', 'Italia', 'Milano', 'MXP', 'Wizz Air', 'Bucuresti', 'OTP',
   '2026-12-02', '2026-12-06', '2026-11-20', 'MARIA', 'Targ'),
  ('2812345669950', 'Ionescu Mihai', 'Austria', 'Viena', 'VIE', 'Austrian Airlines', 'Sibiu', 'SBZ',
   '2026-09-14', '2026-09-16', '2026-09-01', 'QIR', 'Service'),
  ('2812345669951', 'Popescu Andrei', 'Franta', 'Paris', 'CDG', 'Air France', 'Bucuresti', 'OTP',
   '2026-10-25', null, '2026-10-20', 'QIR', 'Instruire');
