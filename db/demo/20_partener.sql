-- Demo partners: companies with valid fiscal codes (with and without "RO"),
-- natural persons with valid personal codes, foreign partners and one
-- discontinued partner, covering every role; with work points, bank
-- accounts, contacts, delegates, turnover rows and standard remarks.
insert into partener (partener, cod_cci, atribut_fiscal, reg_comert_jud, reg_comert_nr, reg_comert_data,
                      reg_comert_nr_ord, tara, adr_cod_iso_tara, adr_cod_iso_judet, adr_judet, adr_localitate,
                      adr_strada, adr_nr_strada, localit, telefon, email_adr, gr_partener, cod_partener,
                      da_nu_furnizor, da_nu_client, da_nu_asigurator, da_nu_intermed_fin, da_nu_bugetar,
                      da_nu_destinatar, da_nu_persoana_juridica, da_nu_deb_cred, da_nu_producator,
                      da_nu_benef_taxe, da_nu_nec_aprov_st, da_nu_holding, da_nu_indexare_inflatie,
                      da_nu_platitor_tva, da_nu_afiliat_fiscal, da_nu_keyacc,
                      nr_zile_scadenta_default, moneda_default, comisionar_default, politica_pret,
                      data_ins, discontinued, partener_id_ext)
values
  ('ALFA CONSTRUCT SRL', 'RO14236584', 'RO', 'J08', '1021', '2003-04-11', 'J08/1021/2003', 'RO', 'RO', 'RO-BV', 'Brasov', 'Brasov',
   'Str. Lunga', '12', 'Brasov', '0268 410 111', 'office@alfa-construct.example', 'CLIENTI', 'C001',
   true, true, false, false, false, true, true, false, false, false, false, false, false, true, false, true,
   30, 'Lei', 'QIR', 'client', '2024-01-15', false, 1001),
  ('BETA METAL SA', 'RO30712450', 'RO', 'J40', '5530', '1998-06-02', 'J40/5530/1998', 'RO', 'RO', 'RO-B', 'Bucuresti', 'Bucuresti',
   'Bd. Timisoara', '26', 'Bucuresti', '021 300 2020', 'vanzari@beta-metal.example', 'FURNIZORI', 'F001',
   true, false, false, false, false, false, true, false, true, false, true, false, false, true, false, false,
   45, 'Lei', null, null, '2024-01-15', false, 1002),
  ('CARPATI DISTRIBUTIE SRL', '15988720', null, 'J08', '233', '2010-02-19', 'J08/233/2010', 'RO', 'RO', 'RO-BV', 'Brasov', 'Sacele',
   'Str. Morii', '3', 'Sacele', '0268 270 333', 'comenzi@carpati-distributie.example', 'CLIENTI', 'C002',
   false, true, false, false, false, true, true, false, false, false, false, false, false, false, false, false,
   15, 'Lei', 'QIR', 'client', '2024-02-01', false, 1003),
  ('DELTA ASIGURARI SA', 'RO22345094', 'RO', 'J40', '771', '2001-09-30', 'J40/771/2001', 'RO', 'RO', 'RO-B', 'Bucuresti', 'Bucuresti',
   'Calea Victoriei', '101', 'Bucuresti', '021 210 0000', 'daune@delta-asigurari.example', null, 'A001',
   false, false, true, false, false, false, true, false, false, false, false, false, false, true, false, false,
   null, 'Lei', null, null, '2024-02-01', false, 1004),
  ('EUROLEASING IFN SA', 'RO40127861', 'RO', 'J12', '3318', '2019-03-05', 'J12/3318/2019', 'RO', 'RO', 'RO-CJ', 'Cluj', 'Cluj-Napoca',
   'Str. Memorandumului', '28', 'Cluj-Napoca', '0264 400 400', 'contracte@euroleasing.example', null, 'I001',
   false, false, false, true, false, false, true, true, false, false, false, false, false, true, false, false,
   null, 'EUR', null, null, '2024-03-10', false, 1005),
  ('PRIMARIA MUNICIPIULUI BRASOV', '18804563', null, null, null, null, null, 'RO', 'RO', 'RO-BV', 'Brasov', 'Brasov',
   'Bd. Eroilor', '8', 'Brasov', '0268 416 550', 'registratura@primaria-bv.example', 'INSTITUTII', 'B001',
   false, true, false, false, true, false, true, false, false, true, false, false, false, false, false, false,
   60, 'Lei', null, null, '2024-03-10', false, 1006),
  ('GAMA LOGISTIC SRL', 'RO33561204', 'RO', 'J22', '918', '2014-11-21', 'J22/918/2014', 'RO', 'RO', 'RO-IS', 'Iasi', 'Iasi',
   'Sos. Pacurari', '121', 'Iasi', '0232 230 230', 'dispecerat@gama-logistic.example', 'CLIENTI', 'C003',
   false, true, false, false, false, true, true, false, false, false, false, false, false, true, false, false,
   30, 'Lei', 'MARIA', 'client', '2024-04-02', false, 1007),
  ('HOLDING TRANSILVANIA SA', 'RO27193540', 'RO', 'J08', '77', '1995-01-10', 'J08/77/1995', 'RO', 'RO', 'RO-BV', 'Brasov', 'Brasov',
   'Str. Republicii', '1', 'Brasov', '0268 470 000', 'secretariat@holding-transilvania.example', null, 'H001',
   false, true, false, false, false, false, true, false, false, false, false, true, false, true, true, true,
   30, 'Lei', null, null, '2024-04-02', false, 1008),
  ('ELECTRO SERVICE SRL', 'RO10112338', 'RO', 'J08', '4410', '2007-07-07', 'J08/4410/2007', 'RO', 'RO', 'RO-BV', 'Brasov', 'Codlea',
   'Str. Lunga', '85', 'Codlea', '0268 251 251', 'service@electro-service.example', 'CLIENTI', 'C004',
   false, true, false, false, false, false, true, true, false, false, false, false, false, true, false, false,
   30, 'Lei', 'QIR', 'clfurn', '2024-05-20', false, 1009),
  ('FUNDATIA CULTURALA ARMONIA', '39450213', null, null, null, null, null, 'RO', 'RO', 'RO-SB', 'Sibiu', 'Sibiu',
   'Piata Mare', '4', 'Sibiu', '0269 210 210', 'contact@armonia.example', null, 'T001',
   false, false, false, false, false, false, true, false, false, true, false, false, false, false, false, false,
   null, 'Lei', null, null, '2024-05-20', false, 1010),
  ('MICRO IMPEX SRL', '17550', null, 'J08', '12', '1991-05-14', 'J08/12/1991', 'RO', 'RO', 'RO-BV', 'Brasov', 'Rasnov',
   'Str. Cetatii', '2', 'Rasnov', '0268 230 010', 'microimpex@example.ro', 'CLIENTI', 'C005',
   false, true, false, false, false, false, true, false, false, false, false, false, false, false, false, false,
   7, 'Lei', null, 'client', '2024-06-01', false, 1011),
  ('TEHNO PARTS SRL', 'RO66139827', 'RO', 'J35', '2211', '2016-08-08', 'J35/2211/2016', 'RO', 'RO', 'RO-TM', 'Timis', 'Timisoara',
   'Calea Aradului', '56', 'Timisoara', '0256 220 220', 'oferte@tehno-parts.example', 'FURNIZORI', 'F002',
   true, false, false, false, false, false, true, false, true, false, true, false, true, true, false, false,
   60, 'EUR', null, null, '2024-06-01', false, 1012),
  ('VECHI COMERT SRL', 'RO29804755', 'RO', 'J08', '900', '2002-02-02', 'J08/900/2002', 'RO', 'RO', 'RO-BV', 'Brasov', 'Brasov',
   'Str. Vechi', '9', 'Brasov', null, null, 'CLIENTI', 'C006',
   false, true, false, false, false, false, true, false, false, false, false, false, false, true, false, false,
   30, 'Lei', null, 'client', '2023-01-05', true, 1013),
  ('POPESCU ION', '1800512081231', null, null, null, null, null, 'RO', 'RO', 'RO-BV', 'Brasov', 'Brasov',
   'Str. Florilor', '14', 'Brasov', '0722 100 100', 'ion.popescu@example.ro', 'PERSOANE FIZICE', 'P001',
   false, true, false, false, false, false, false, false, false, false, false, false, false, false, false, false,
   0, 'Lei', null, 'client', '2024-07-01', false, 1014),
  ('IONESCU MARIA', '2851103050785', null, null, null, null, null, 'RO', 'RO', 'RO-BH', 'Bihor', 'Oradea',
   'Str. Republicii', '33', 'Oradea', '0733 200 200', 'maria.ionescu@example.ro', 'PERSOANE FIZICE', 'P002',
   false, true, false, false, false, false, false, false, false, true, false, false, false, false, false, false,
   0, 'Lei', null, null, '2024-07-01', false, 1015),
  ('GEORGESCU DAN', '1960304400340', null, null, null, null, null, 'RO', 'RO', 'RO-B', 'Bucuresti', 'Bucuresti',
   'Str. Polona', '7', 'Bucuresti', '0744 300 300', null, 'PERSOANE FIZICE', 'P003',
   false, false, false, false, false, false, false, true, false, false, false, false, false, false, false, false,
   null, 'Lei', null, null, '2024-08-12', false, 1016),
  ('STAN ANDREI', '5020719134566', null, null, null, null, null, 'RO', 'RO', 'RO-CT', 'Constanta', 'Constanta',
   'Bd. Mamaia', '200', 'Constanta', '0755 400 400', 'andrei.stan@example.ro', 'PERSOANE FIZICE', 'P004',
   false, true, false, false, false, false, false, false, false, false, false, false, false, false, false, false,
   0, 'Lei', null, 'client', '2024-08-12', false, 1017),
  ('RADU ELENA', '6110907400292', null, null, null, null, null, 'RO', 'RO', 'RO-B', 'Bucuresti', 'Bucuresti',
   'Str. Icoanei', '11', 'Bucuresti', '0766 500 500', 'elena.radu@example.ro', 'PERSOANE FIZICE', 'P005',
   true, true, false, false, false, false, false, false, true, false, false, false, false, false, false, false,
   10, 'Lei', null, null, '2024-09-03', false, 1018),
  ('MULLER MASCHINENBAU GMBH', 'DE811234567', null, null, null, null, null, 'DE', 'DE', null, null, 'Stuttgart',
   'Industriestrasse', '5', null, '+49 711 123456', 'verkauf@mueller-maschinenbau.example', 'FURNIZORI', 'F003',
   true, false, false, false, false, false, true, false, true, false, false, false, false, true, false, false,
   30, 'EUR', null, null, '2024-09-03', false, 1019),
  ('DUNA TRADE KFT', 'HU12892312', null, null, null, null, null, 'HU', 'HU', null, null, 'Budapest',
   'Vaci ut', '44', null, '+36 1 234 5678', 'office@dunatrade.example', 'CLIENTI', 'C007',
   false, true, false, false, false, true, true, false, false, false, false, false, false, true, false, false,
   45, 'EUR', null, null, '2024-10-10', false, 1020);

update partener set partener_obs = 'Client cu contract cadru 2024.' where partener = 'ALFA CONSTRUCT SRL';
update partener set limita_creditare_la_client = 50000, nr_zile_intirz_admise = 10, val_asig_neplata = 20000,
                    proc_penaliz_intirziere_default = 0.1
 where partener in ('ALFA CONSTRUCT SRL', 'GAMA LOGISTIC SRL');
update partener set limita_creditare_de_la_furnizor = 100000 where partener = 'BETA METAL SA';
update partener set data_nastere_autor = '1985-11-03', tip_benef_taxe = 'Persoana fizica',
                    cod_incasare_non_cash = 'IM-77'
 where partener = 'IONESCU MARIA';
update partener set partener_corect = 'ALFA CONSTRUCT SRL' where partener = 'VECHI COMERT SRL';
update partener set delegat_nume_default = 'Marin Vasile', delegat_ci_serie_default = 'BV',
                    delegat_ci_nr_default = '123456', delegat_ci_elib_default = 'SPCLEP Brasov',
                    transport_mijloc_default = 'Auto', transport_nr_default = 'BV-10-ALF'
 where partener = 'ALFA CONSTRUCT SRL';

insert into partener_punct_lucru (partener, partener_punct_lucru, localit_punct_lucru, adresa_punct_lucru,
                                  adr_pl_cod_iso_tara, adr_pl_judet, adr_pl_localitate, adr_pl_strada,
                                  adr_pl_nr_strada, telefon_pl, gln_pl, comisionar, orar_receptie_marfa, discontinued)
values ('ALFA CONSTRUCT SRL', 'SANTIER TRACTORUL', 'Brasov', 'Str. Turnului 5', 'RO', 'Brasov', 'Brasov',
        'Str. Turnului', '5', '0740 111 222', '5940000000017', 'QIR', 'L-V 8-16', false),
       ('ALFA CONSTRUCT SRL', 'DEPOZIT GHIMBAV', 'Ghimbav', 'DN1 km 160', 'RO', 'Brasov', 'Ghimbav',
        'DN1', 'km 160', '0740 111 333', null, null, 'L-S 7-19', false),
       ('ALFA CONSTRUCT SRL', 'SANTIER VECHI', 'Brasov', 'Str. Zaharia Stancu 1', 'RO', 'Brasov', 'Brasov',
        'Str. Zaharia Stancu', '1', null, null, null, null, true),
       ('GAMA LOGISTIC SRL', 'HUB BACAU', 'Bacau', 'Str. Milcov 20', 'RO', 'Bacau', 'Bacau',
        'Str. Milcov', '20', '0234 100 100', '5940000000024', 'MARIA', 'Non-stop', false),
       ('CARPATI DISTRIBUTIE SRL', 'MAGAZIN SACELE', 'Sacele', 'Str. Morii 3', 'RO', 'Brasov', 'Sacele',
        'Str. Morii', '3', null, null, null, 'L-V 9-17', false),
       ('DUNA TRADE KFT', 'RAKTAR GYOR', 'Gyor', 'Ipari park 2', 'HU', null, 'Gyor', 'Ipari park', '2',
        null, null, null, null, false);

insert into partener_banca (partener, banca, cont_banca, moneda, da_nu_implicit, discontinued) values
  ('ALFA CONSTRUCT SRL', 'Banca Transilvania', 'RO24BTRL0080123456789012', 'Lei', true, false),
  ('ALFA CONSTRUCT SRL', 'BCR', 'RO61RNCB0141000123450001', 'Lei', false, false),
  ('BETA METAL SA', 'BRD', 'RO56BRDE080SV12345678900', 'Lei', true, false),
  ('TEHNO PARTS SRL', 'ING Bank', 'RO45INGB0001008123456789', 'EUR', true, false),
  ('GAMA LOGISTIC SRL', 'Raiffeisen Bank', 'RO54RZBR0000060012345678', 'Lei', true, false),
  ('PRIMARIA MUNICIPIULUI BRASOV', 'CEC Bank', 'RO56CECEB00030RON1234567', 'Lei', true, false);

insert into partener_eu_banca (partener, banca, cont_banca) values
  ('ALFA CONSTRUCT SRL', 'Banca Transilvania', 'RO89BTRL01301202A12345XX');

insert into partener_contact (partener, scv, persoana_contact, telefon, functie, email_adr, partener_punct_lucru) values
  ('ALFA CONSTRUCT SRL', 1, 'Vasile Marin', '0740 111 222', 'Sef santier', 'v.marin@alfa-construct.example', 'SANTIER TRACTORUL'),
  ('ALFA CONSTRUCT SRL', 2, 'Ana Pop', '0740 111 444', 'Contabil', 'contabilitate@alfa-construct.example', null),
  ('BETA METAL SA', 1, 'Mihai Toma', '021 300 2021', 'Agent vanzari', 'm.toma@beta-metal.example', null);

insert into partener_delegat (partener, nume, ci_serie, ci_nr, ci_elib, transport_mijloc, transport_nr) values
  ('ALFA CONSTRUCT SRL', 'Marin Vasile', 'BV', '123456', 'SPCLEP Brasov', 'Auto', 'BV-10-ALF'),
  ('GAMA LOGISTIC SRL', 'Ciobanu Petru', 'MX', '654321', 'SPCLEP Iasi', 'Auto', 'IS-22-GAM');

insert into partener_cifra_afaceri (partener, data_schimbare_plafon, da_nu_tva_la_incasare, cifra_afaceri) values
  ('BETA METAL SA', '2024-01-01', false, 25000000),
  ('TEHNO PARTS SRL', '2024-01-01', true, 3500000);

insert into obs (cod_obs, obs, tip_doc, discontinued) values
  ('GAR12', 'Garantie 12 luni de la data livrarii.', 'FactCI', false),
  ('GAR24', 'Garantie 24 luni de la data punerii in functiune.', 'FactCI', false),
  ('LIVR', 'Marfa se livreaza franco depozit client.', 'AVZ_C', false),
  ('RECL', 'Reclamatiile se primesc in termen de 48 de ore de la receptie.', 'NIR', false),
  ('PLATA', 'Plata se face prin ordin de plata in contul indicat.', 'FactCI', false),
  ('SERV', 'Interventie efectuata conform fisei de service.', 'RepServ', false),
  ('VECHE', 'Text retras.', 'FactCI', true);
