-- Demo internal orders: production, service and travel orders, open and
-- closed (accounting is closed up to 2026-10-31), over several groups and
-- partners; transport modes, to-do operations and the to-do list of a trip.

insert into gr_com_int (gr_com_int, discontinued) values
  ('PRODUCTIE', false),
  ('SERVICE', false),
  ('TURISM', false),
  ('VECHI', true);

insert into to_do_list_mod_transport (to_do_list_mod_transport, discontinued) values
  ('Avion', false),
  ('Autocar', false),
  ('Tren', false),
  ('Vapor', true);

insert into to_do_list_tip_op_rezervare (operatie, scv, da_nu_operatie_principala, nr_zile_fata_de_referinta,
                                         da_nu_referinta_data_incep, to_do_list_mod_transport) values
  ('Confirmare hotel', 1, true, -30, true, null),
  ('Emitere bilete avion', 2, true, -14, true, 'Avion'),
  ('Trimitere documente client', 3, false, -7, true, null),
  ('Decont final', 4, false, 10, false, null);

insert into com_int (com_int, den_comanda, data_incep, data_sf, com_int_sup, gr_com_int, tip_com_int, partener,
                     conts_gest, conta_gest, tara_destinatie, oras_destinatie, to_do_list_mod_transport,
                     loc, moneda, eu_punct_lucru, val_comanda, proc_regie_controlat, nr_ore_manopera, cant_lans,
                     da_nu_in_postcalcul, data_emitere, emitent_com_int, data_sf_initiala, discontinued) values
  ('CI-2026-001', 'Service flota CARPATI 2026', '2026-01-05', null, null, 'SERVICE', null, 'CARPATI DISTRIBUTIE SRL',
   '345', '345', null, null, null, 'ATELIER', 'Lei', 'ATELIER SERVICE', 120000.00, 12.5, 800, null,
   true, '2026-01-05', 'QIR', null, false),
  ('CI-2026-002', 'Reparatie utilaj BETA', '2026-03-01', '2026-10-31', 'CI-2026-001', 'SERVICE', null, 'BETA METAL SA',
   '345', '345', null, null, null, 'ATELIER REPARATII', 'Lei', 'ATELIER SERVICE', 8500.00, null, 42.5, null,
   true, '2026-03-01', 'QIR', '2026-09-30', false),
  ('CI-2026-003', 'Confectii metalice lot 3', '2026-02-10', '2026-10-30', null, 'PRODUCTIE', null, 'CARPATI DISTRIBUTIE SRL',
   '345', '345', null, null, null, 'PRODUCTIE', 'Lei', 'SEDIUL CENTRAL', 46200.00, 8, 310, 120,
   true, '2026-02-10', 'QIR', null, false),
  ('CI-2026-004', 'Confectii metalice lot 4', '2026-09-01', '2026-12-31', null, 'PRODUCTIE', null, 'CARPATI DISTRIBUTIE SRL',
   '345', '345', null, null, null, 'PRODUCTIE', 'Lei', 'SEDIUL CENTRAL', 51000.00, 8, 280, 140,
   true, '2026-09-01', 'MARIA', null, false),
  ('CI-2025-017', 'Lucrari primarie 2025', '2025-04-01', '2025-12-20', null, 'PRODUCTIE', null, 'PRIMARIA MUNICIPIULUI BRASOV',
   null, null, null, null, null, 'PRODUCTIE', 'Lei', 'SEDIUL CENTRAL', 230000.00, null, 1500, 1,
   false, '2025-04-01', 'QIR', null, false),
  ('TUR-2026-011', 'Circuit Grecia - grup CARPATI', '2026-11-10', '2026-11-17', null, 'TURISM', null, 'CARPATI DISTRIBUTIE SRL',
   null, null, 'Grecia', 'Atena', 'Avion', 'VANZARI', 'EUR', 'MAGAZIN CENTRU', 14800.00, null, null, 20,
   false, '2026-09-15', 'MARIA', null, false),
  ('TUR-2026-012', 'Sejur Grecia - familie', '2026-12-02', '2026-12-09', null, 'TURISM', null, 'GAMA LOGISTIC SRL',
   null, null, 'grecia', 'Atena', 'Avion', 'VANZARI', 'EUR', 'MAGAZIN CENTRU', 2100.00, null, null, 3,
   false, '2026-10-02', 'MARIA', null, false),
  ('TUR-2026-005', 'City break Viena', '2026-05-01', '2026-05-04', null, 'TURISM', null, 'BETA METAL SA',
   null, null, 'Austria', 'Viena', 'Autocar', 'VANZARI', 'EUR', 'MAGAZIN CENTRU', 3600.00, null, null, 8,
   false, '2026-03-20', 'MARIA', null, false),
  ('CI-2024-099', 'Comanda anulata', '2024-06-01', null, null, 'VECHI', null, null,
   null, null, null, null, null, null, 'Lei', 'SEDIUL CENTRAL', null, null, null, null,
   false, '2024-06-01', 'QIR', null, true);

update com_int set aeroport_plecare = 'OTP', aeroport_destinatie = 'ATH', ora_plecare = '07:40', ora_sosire = '09:55',
                   zi_din_saptamana = 'Marti', tara_plecare = 'Romania', oras_plecare = 'Bucuresti',
                   nume_hotel = 'Hotel Plaka', da_nu_voucher = true
 where com_int in ('TUR-2026-011', 'TUR-2026-012');

update loc set com_int = 'CI-2026-001' where loc = 'ATELIER';

insert into to_do_list_ag_turism_rezervare (com_int, operatie, data_limita_rezolvare, data_rezolvare, agent_rezolvat, obs) values
  ('TUR-2026-011', 'Confirmare hotel', '2026-10-11', '2026-10-09 11:20', 'MARIA', null),
  ('TUR-2026-011', 'Emitere bilete avion', '2026-10-27', null, null, 'asteptam lista finala de pasageri'),
  ('TUR-2026-011', 'Trimitere documente client', '2026-11-03', null, null, null);
