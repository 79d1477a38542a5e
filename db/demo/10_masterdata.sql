-- Demo master data for the documents: accounts, journals, cost groups and
-- centres, work-point types, banks, own bank accounts, cash desks, financing
-- sources, warehouses and the persons that keep them.

insert into jurnal (jurnal, den_jurnal, discontinued) values
  ('Banca', 'Jurnal de banca', false),
  ('Casa', 'Registru de casa', false),
  ('Clienti', 'Jurnal de vanzari', false),
  ('Furnizori', 'Jurnal de cumparari', false),
  ('Stoc', 'Jurnal operatii stoc', false),
  ('Diverse', 'Note contabile diverse', false),
  ('Vechi', 'Jurnal folosit pana in 2020', true);

insert into tip_jurnal_c (tip_jurnal_c, discontinued) values
  ('Jurnal de cumparari', false), ('Jurnal de vanzari', false), ('Registru de casa', false),
  ('Jurnal de banca', false), ('Jurnal vechi', true);

insert into gr_chelt_ven_postc (gr_chelt_ven_postc, gr_chelt_ven_postc_sup, da_nu_chelt_postc, activitate,
                                proc_deductibilitate, detalii_gr_chelt_ven_postc, ordonare, discontinued) values
  ('CHELTUIELI', null, true, null, 100, 'Toate cheltuielile', 1, false),
  ('MATERIALE', 'CHELTUIELI', true, 'Productie', 100, 'Materii prime si materiale', 2, false),
  ('MANOPERA', 'CHELTUIELI', true, 'Service', 100, 'Salarii directe', 3, false),
  ('PROTOCOL', 'CHELTUIELI', false, 'Administrativ', 2, 'Cheltuieli de protocol', 4, false),
  ('VENITURI', null, false, null, null, 'Toate veniturile', 10, false),
  ('VANZARI PRODUSE', 'VENITURI', false, 'Productie', null, null, 11, false),
  ('SERVICII', 'VENITURI', false, 'Service', null, null, 12, false),
  ('RECLAMA VECHE', 'CHELTUIELI', false, null, 50, null, 99, true);

-- The synthetic accounts of the Romanian general chart used by the demo
-- documents, with their analytics.
insert into conta (conts, conta, moneda, den_conta, gr_chelt_ven_postc, proc_deductibilitate, discontinued) values
  ('301', '301', 'Lei', 'Materii prime', null, null, false),
  ('302', '302.01', 'Lei', 'Materiale auxiliare', null, null, false),
  ('345', '345', 'Lei', 'Produse finite', null, null, false),
  ('371', '371', 'Lei', 'Marfuri', null, null, false),
  ('371', '371.MAG', 'Lei', 'Marfuri magazin', null, null, false),
  ('401', '401', 'Lei', 'Furnizori', null, null, false),
  ('401', '401.EUR', 'EUR', 'Furnizori externi in euro', null, null, false),
  ('4111', '4111', 'Lei', 'Clienti', null, null, false),
  ('4111', '4111.EUR', 'EUR', 'Clienti externi in euro', null, null, false),
  ('418', '418', 'Lei', 'Clienti - facturi de intocmit', null, null, false),
  ('418', '418.EUR', 'EUR', 'Clienti - facturi de intocmit in euro', null, null, false),
  ('4426', '4426', 'Lei', 'TVA deductibila', null, null, false),
  ('4427', '4427', 'Lei', 'TVA colectata', null, null, false),
  ('4428', '4428', 'Lei', 'TVA neexigibila', null, null, false),
  ('473', '473', 'Lei', 'Decontari din operatii in curs de clarificare', null, null, false),
  ('482', '482.AT', 'Lei', 'Decontari cu atelierul service', null, null, false),
  ('482', '482.MAG', 'Lei', 'Decontari cu magazinul', null, null, false),
  ('5121', '5121.BT', 'Lei', 'Cont curent Banca Transilvania', null, null, false),
  ('5121', '5121.BCR', 'Lei', 'Cont curent BCR', null, null, false),
  ('5121', '5121.ING', 'Lei', 'Cont depozit ING', null, null, false),
  ('5121', '5121.TREZ', 'Lei', 'Cont trezorerie', null, null, false),
  ('5124', '5124.BRD.EUR', 'EUR', 'Cont in euro BRD', null, null, false),
  ('5311', '5311', 'Lei', 'Casa in lei', null, null, false),
  ('5311', '5311.AT', 'Lei', 'Casa atelier', null, null, false),
  ('5314', '5314.EUR', 'EUR', 'Casa in euro', null, null, false),
  ('601', '601', 'Lei', 'Cheltuieli cu materiile prime', 'MATERIALE', 100, false),
  ('602', '602.01', 'Lei', 'Cheltuieli cu materialele auxiliare', 'MATERIALE', 100, false),
  ('607', '607', 'Lei', 'Cheltuieli privind marfurile', null, 100, false),
  ('623', '623', 'Lei', 'Cheltuieli de protocol', 'PROTOCOL', 2, false),
  ('641', '641', 'Lei', 'Cheltuieli cu salariile', 'MANOPERA', 100, false),
  ('665', '665', 'Lei', 'Cheltuieli din diferente de curs valutar', null, 100, false),
  ('701', '701', 'Lei', 'Venituri din vanzarea produselor finite', 'VANZARI PRODUSE', null, false),
  ('704', '704', 'Lei', 'Venituri din servicii prestate', 'SERVICII', null, false),
  ('707', '707', 'Lei', 'Venituri din vanzarea marfurilor', null, null, false),
  ('765', '765', 'Lei', 'Venituri din diferente de curs valutar', null, null, false),
  ('6588', '6588.V', 'Lei', 'Alte cheltuieli (inchis)', null, 100, true);

insert into cont_fix (functionalitate_conts, conts, conta, discontinued) values
  ('Diferente de curs favorabile', '765', '765', false),
  ('Diferente de curs nefavorabile', '665', '665', false),
  ('TVA neexigibila', '4428', '4428', false),
  ('Decontari in curs de clarificare', '473', '473', false);

insert into tip_punct_lucru (tip_punct_lucru, discontinued) values
  ('Sediu Social', false), ('Atelier', false), ('Magazin', false), ('Depozit', false), ('Chiosc', true);

insert into eu_punct_lucru (eu_punct_lucru, localit, strada, nr_strada, cod_postal, tip_punct_lucru,
                            da_nu_pret_pe_punct_lucru, cod_fiscal_punct_lucru, gln_pl, conts_decontari,
                            conta_decontari, eu_punct_lucru_procesare)
values ('MAGAZIN CENTRU', 'Brasov', 'Str. Republicii', '21', '500030', 'Magazin', true, null, '5940000000017',
        '482', '482.MAG', 'SEDIUL CENTRAL');
update eu_punct_lucru set conts_decontari = '482', conta_decontari = '482.AT'
 where eu_punct_lucru = 'ATELIER SERVICE';

insert into eu_punct_lucru_perioade_covid (eu_punct_lucru, data_incep_covid, data_sf_covid, emitent) values
  ('MAGAZIN CENTRU', '2020-03-16', '2020-05-14', 'QIR'),
  ('ATELIER SERVICE', '2020-03-23', '2020-04-30', 'QIR');

insert into banca_centrala (banca_centrala, conta_banca_centrala, format_export_op) values
  ('Banca Nationala a Romaniei', 'BNR', 'MT103'),
  ('Trezoreria Statului', 'TREZ', 'OPT');

insert into banca (banca, da_nu_trezorerie, banca_centrala, localit, swift, cod_bic, cod_bnr, discontinued) values
  ('BCR', false, 'Banca Nationala a Romaniei', 'Bucuresti', 'RNCBROBU', 'RNCBROBU', 'RNCB', false),
  ('BRD', false, 'Banca Nationala a Romaniei', 'Bucuresti', 'BRDEROBU', 'BRDEROBU', 'BRDE', false),
  ('Banca Transilvania', false, 'Banca Nationala a Romaniei', 'Cluj-Napoca', 'BTRLRO22', 'BTRLRO22', 'BTRL', false),
  ('ING Bank', false, 'Banca Nationala a Romaniei', 'Bucuresti', 'INGBROBU', 'INGBROBU', 'INGB', false),
  ('Trezoreria Brasov', true, 'Trezoreria Statului', 'Brasov', null, 'TREZROBU', 'TREZ', false),
  ('Banca Romaneasca', false, 'Banca Nationala a Romaniei', 'Bucuresti', 'BRMAROBU', 'BRMAROBU', 'BRMA', true),
  ('Raiffeisen Bank', false, 'Banca Nationala a Romaniei', 'Bucuresti', 'RZBRROBU', 'RZBRROBU', 'RZBR', false),
  ('CEC Bank', false, 'Banca Nationala a Romaniei', 'Bucuresti', 'CECEROBU', 'CECEROBU', 'CECE', false);

insert into tip_cont_banca (tip_cont_banca, discontinued) values
  ('Curent', false), ('Depozit', false), ('Credit', false), ('Garantii', true);

insert into eu_banca (banca, cont_banca, moneda, eu_punct_lucru, conts, conta, jurnal, da_nu_implicit,
                      da_nu_implicit_pos, nr_zile_medie_an_default, zile_decalaj_dobinda_finala, tip_cont_banca)
values ('BCR', 'RO79RNCB0082004567890001', 'Lei', 'ATELIER SERVICE', '5121', '5121.BCR', 'Banca', false, true, 365, 0, 'Curent'),
       ('BRD', 'RO09BRDE080SV12345678000', 'EUR', 'SEDIUL CENTRAL', '5124', '5124.BRD.EUR', 'Banca', false, false, 360, 0, 'Curent'),
       ('Banca Transilvania', 'RO89BTRL01301202A12345XX', 'Lei', 'SEDIUL CENTRAL', '5121', '5121.BT', 'Banca', true, false, 365, 0, 'Curent'),
       ('ING Bank', 'RO52INGB0000999900123456', 'Lei', 'SEDIUL CENTRAL', '5121', '5121.ING', 'Banca', false, false, 365, 1, 'Depozit'),
       ('Trezoreria Brasov', 'RO76TREZ13124000000XXXXX', 'Lei', 'SEDIUL CENTRAL', '5121', '5121.TREZ', 'Banca', false, false, 365, 0, 'Curent');

update eu_punct_lucru set banca_pl = 'Banca Transilvania', cont_banca_pl = 'RO89BTRL01301202A12345XX'
 where eu_punct_lucru = 'SEDIUL CENTRAL';
update eu_punct_lucru set banca_pl = 'BCR', cont_banca_pl = 'RO79RNCB0082004567890001'
 where eu_punct_lucru = 'ATELIER SERVICE';

-- MARIA (reception) does not see the deposit account.
insert into emitent_eu_banca_interzis (emitent, banca, cont_banca) values
  ('MARIA', 'ING Bank', 'RO52INGB0000999900123456');

insert into casa (casa, moneda, conts, conta, jurnal, eu_punct_lucru, discontinued) values
  ('Casa Atelier', 'Lei', '5311', '5311.AT', 'Casa', 'ATELIER SERVICE', false),
  ('Casa Lei', 'Lei', '5311', '5311', 'Casa', 'SEDIUL CENTRAL', false),
  ('Casa Valuta', 'EUR', '5314', '5314.EUR', 'Casa', 'SEDIUL CENTRAL', false),
  ('Casa Veche', 'Lei', '5311', '5311', 'Casa', 'SEDIUL CENTRAL', true);

insert into sursa_finantare (sursa_finantare, den_sursa_finantare, banca, cont_banca, da_nu_chelt, discontinued) values
  ('BUGET', 'Finantare de la bugetul local', 'Trezoreria Brasov', 'RO76TREZ13124000000XXXXX', true, false),
  ('PROPRII', 'Surse proprii', 'Banca Transilvania', 'RO89BTRL01301202A12345XX', true, false),
  ('PNRR', 'Fonduri europene (inchis)', null, null, true, true);

insert into tip_mag (tip_mag, discontinued) values
  ('Depozit', false), ('Magazin', false), ('Productie', false), ('Service', false), ('rezervare', false),
  ('Consignatie', true);

-- Persons: a storekeeper, a commission agent who issues no documents, an
-- agent who does, a driver and a former employee.
insert into emitent (emitent, este_emitent, este_operator, este_comisionar, este_sofer, functie, eu_punct_lucru,
                     proc_comisionar, ci_nume, ci_serie, ci_nr, discontinued) values
  ('ION POPA', true, false, false, false, 'Magaziner', 'SEDIUL CENTRAL', null, 'Popa Ion', 'BV', '123456', false),
  ('ANA AGENT', true, false, true, false, 'Agent vanzari', 'MAGAZIN CENTRU', 3, 'Stan Ana', 'BV', '234567', false),
  ('ELENA RUSU', false, false, true, false, null, 'SEDIUL CENTRAL', 5, 'Rusu Elena', 'BV', '345678', false),
  ('DAN SOFER', false, false, false, true, 'Sofer', 'SEDIUL CENTRAL', null, 'Marin Dan', 'BV', '456789', false),
  ('FOST ANGAJAT', true, false, false, false, 'Receptie', 'SEDIUL CENTRAL', null, null, null, null, true);

insert into magazie (magazie, den_magazie, eu_punct_lucru, gestionar, localit, adresa, tip_mag, jurnal,
                     da_nu_pos, da_nu_cod_bare, magazie_sup, da_nu_magazie_rezervare, discontinued) values
  ('MP', 'Materii prime', 'SEDIUL CENTRAL', 'ION POPA', 'Brasov', 'Str. Zizinului 112', 'Depozit', 'Stoc', false, false, null, false, false),
  ('PF', 'Produse finite', 'SEDIUL CENTRAL', 'ION POPA', 'Brasov', 'Str. Zizinului 112', 'Productie', 'Stoc', false, true, null, false, false),
  ('SRV', 'Magazia service', 'ATELIER SERVICE', 'QIR', 'Brasov', 'Str. Carpatilor 40', 'Service', 'Stoc', false, false, null, false, false),
  ('MAG', 'Magazin centru', 'MAGAZIN CENTRU', 'ANA AGENT', 'Brasov', 'Str. Republicii 21', 'Magazin', 'Clienti', true, true, null, false, false),
  ('MAG1', 'Magazin centru - vitrina', 'MAGAZIN CENTRU', 'ANA AGENT', 'Brasov', 'Str. Republicii 21', 'Magazin', 'Clienti', true, true, 'MAG', false, false),
  ('REZ', 'Rezervari clienti', 'SEDIUL CENTRAL', 'ION POPA', 'Brasov', null, 'rezervare', 'Stoc', false, false, 'PF', true, false),
  ('VECHE', 'Depozit inchis', 'SEDIUL CENTRAL', 'ION POPA', 'Brasov', null, 'Depozit', 'Stoc', false, false, null, false, true);

insert into loc (loc, loc_sup, eu_punct_lucru, conts_gest, conta_gest, loc_detalii, com_int, discontinued) values
  ('ADMINISTRATIV', null, 'SEDIUL CENTRAL', null, null, 'Birouri', null, false),
  ('ATELIER', null, 'ATELIER SERVICE', '345', '345', 'Atelier service', null, false),
  ('ATELIER REPARATII', 'ATELIER', 'ATELIER SERVICE', '345', '345', 'Reparatii in garantie', null, false),
  ('PRODUCTIE', null, 'SEDIUL CENTRAL', '345', '345', 'Sectia de productie', null, false),
  ('VANZARI', null, 'MAGAZIN CENTRU', '371', '371.MAG', 'Magazin', null, false),
  ('DEPOZIT VECHI', null, 'SEDIUL CENTRAL', null, null, null, null, true);

insert into locm (cod_locm, den_locm, eu_punct_lucru, da_nu_nota_co, discontinued) values
  ('LM01', 'Atelier reparatii', 'ATELIER SERVICE', false, false),
  ('LM02', 'Birou administrativ', 'SEDIUL CENTRAL', true, false),
  ('LM03', 'Magazin centru', 'MAGAZIN CENTRU', false, false),
  ('LM99', 'Punct de lucru desfiintat', 'SEDIUL CENTRAL', false, true);

-- Defaults of the operators.
update emitent set casa = 'Casa Lei', banca_eu_default = 'Banca Transilvania',
                   cont_banca_eu_default = 'RO89BTRL01301202A12345XX'
 where emitent = 'QIR';
update emitent set casa = 'Casa Atelier' where emitent = 'MARIA';
