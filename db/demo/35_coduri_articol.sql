-- Article groupings and code lists: price and accounting groups, the
-- product groups of declaration 394, colours, tariff positions, excise
-- codes, green taxes, the own CAEN codes, VAT treatments with the European
-- VATEX exemption reasons, and the small lists of the article details.
insert into gr_articol_pret (gr_articol_pret, gr_articol_pret_sup, proc_abatere_pret_raft, proc_adaos_preferat) values
  ('Standard', null, 5, 25), ('Promotie', 'Standard', 10, 15), ('Premium', 'Standard', 3, 40);
insert into gr_art_contare (gr_art_contare, conts_cump, conts_chelt, conts_vanz, da_nu_stocabil, da_nu_produs) values
  ('Marfuri', '371', '607', '707', true, false),
  ('Materii prime', '301', '601', '7588', true, false),
  ('Produse finite', '345', '711', '701', true, true),
  ('Servicii', null, '628', '704', false, false);
insert into gr_articol_394 (cod_gr_articol_394, gr_articol_394) values
  ('1', 'Cereale si plante tehnice'), ('2', 'Telefoane mobile'), ('3', 'Microprocesoare'),
  ('4', 'Console de jocuri, tablete PC si laptopuri'), ('5', 'Energie electrica');
insert into articol_culoare (cod_culoare, den_culoare) values
  ('FF0000', 'Rosu'), ('00FF00', 'Verde'), ('0000FF', 'Albastru'), ('FFFFFF', 'Alb'), ('000000', 'Negru'),
  ('808080', 'Gri');
insert into tip_deductibilitate (tip_deductibilitate, den_tip_deductibilitate) values
  ('T', 'Deductibil total'), ('P', 'Deductibil 50%'), ('N', 'Nedeductibil');
insert into tarif_vamal (poz_tarifara, den_poz_tarifara, proc_taxa_vamala) values
  ('7318 15', 'Suruburi si buloane, filetate, din fonta, fier sau otel', 3.7),
  ('8544 49', 'Conductori electrici pentru tensiuni de maximum 1000 V', 3.3),
  ('3208 10', 'Lacuri si vopsele pe baza de poliesteri', 6.5);
insert into tip_dealer (tip_dealer, proc_dealer, tip_politica_pret) values ('Dealer 10', 10, 'dealer_poz');
insert into comis_vandabilitate_art (comis_vandabilitate_art, proc_comis) values ('Normal', 2), ('Greu vandabil', 5);
insert into brand (brand) values ('Rivizuvoz'), ('Bosch'), ('Dedeman');
insert into activitate (activitate, activitate_superioara) values
  ('Comert', null), ('Service', null), ('Service garantie', 'Service'), ('Productie', null);
insert into caen (cod_caen, descriere, tarif) values
  ('3312', 'Repararea masinilor', 0),
  ('4520', 'Intretinerea si repararea autovehiculelor', 0),
  ('4669', 'Comert cu ridicata al altor masini si echipamente', 0),
  ('4941', 'Transporturi rutiere de marfuri', 0),
  ('6201', 'Activitati de realizare a soft-ului la comanda (software orientat client)', 0);
insert into eu_caen (cod_cci, cod_caen) select cod_cci, c from eu, unnest(array['3312', '4520', '4669']) as c;
insert into acciza (acciza_id, den_acciza, cod_acciza_ro, val_acciza_um, um) values
  (1, 'Benzina fara plumb', 'E-PB', 2.5, 'L'), (2, 'Motorina', 'E-MO', 2.1, 'L'), (10, 'Bere', 'E-BE', 0.46, 'L');
insert into saft_taxe (cod_imp, denumire, tax_description, categorie_buget) values
  ('120', 'Accize', 'Excise duties', 'Bugetul de stat'),
  ('300', 'Taxa pe valoarea adaugata', 'Value added tax', 'Bugetul de stat');
insert into nc (cnkey, cod_nc, dm_ro, dm_en) values
  (1, '7318 15 90', 'Alte suruburi si buloane', 'Other screws and bolts'),
  (2, '8544 49 93', 'Alti conductori electrici', 'Other electric conductors');
insert into n_cpv (cod_cpv, den_cpv_ro) values
  ('44531000-1', 'Elemente de fixare filetate'), ('50110000-9', 'Servicii de reparare si de intretinere a vehiculelor');
insert into taxa_verde (taxa_verde, den_taxa_verde, temei_legal, um) values
  ('DEEE', 'Timbru verde echipamente electrice si electronice', 'OUG 5/2015', 'BUC'),
  ('Ambalaje', 'Contributie ambalaje', 'Legea 249/2015', 'KG');
insert into taxa_verde_val (taxa_verde, data_aplicare, val_taxa_verde) values
  ('DEEE', '2025-01-01', 0.5), ('DEEE', '2026-01-01', 0.6), ('Ambalaje', '2025-01-01', 0.02);

-- The European list of VAT exemption reasons (VATEX).
insert into vatex_eu (vatex_code, vatex_name_en, vatex_name_ro, vatex_categ_code) values
  ('VATEX-EU-79-C', 'Exempt based on article 79, point c of Council Directive 2006/112/EC', 'Scutit conform art. 79 lit. c din Directiva 2006/112/CE', 'E'),
  ('VATEX-EU-132', 'Exempt based on article 132 of Council Directive 2006/112/EC', 'Scutit conform art. 132 din Directiva 2006/112/CE', 'E'),
  ('VATEX-EU-132-1A', 'Exempt based on article 132, section 1 (a) of Council Directive 2006/112/EC', 'Scutit conform art. 132 alin. 1 lit. a din Directiva 2006/112/CE', 'E'),
  ('VATEX-EU-132-1I', 'Exempt based on article 132, section 1 (i) of Council Directive 2006/112/EC', 'Scutit conform art. 132 alin. 1 lit. i din Directiva 2006/112/CE', 'E'),
  ('VATEX-EU-143', 'Exempt based on article 143 of Council Directive 2006/112/EC', 'Scutit conform art. 143 din Directiva 2006/112/CE', 'E'),
  ('VATEX-EU-148', 'Exempt based on article 148 of Council Directive 2006/112/EC', 'Scutit conform art. 148 din Directiva 2006/112/CE', 'E'),
  ('VATEX-EU-151', 'Exempt based on article 151 of Council Directive 2006/112/EC', 'Scutit conform art. 151 din Directiva 2006/112/CE', 'E'),
  ('VATEX-EU-309', 'Exempt based on article 309 of Council Directive 2006/112/EC', 'Scutit conform art. 309 din Directiva 2006/112/CE', 'E'),
  ('VATEX-EU-AE', 'Reverse charge', 'Taxare inversa', 'AE'),
  ('VATEX-EU-D', 'Intra-Community acquisition from second hand means of transport', 'Achizitie intracomunitara de mijloace de transport second-hand', 'E'),
  ('VATEX-EU-F', 'Intra-Community acquisition of second hand goods', 'Achizitie intracomunitara de bunuri second-hand', 'E'),
  ('VATEX-EU-G', 'Export outside the EU', 'Export in afara UE', 'G'),
  ('VATEX-EU-I', 'Intra-Community acquisition of works of art', 'Achizitie intracomunitara de opere de arta', 'E'),
  ('VATEX-EU-IC', 'Intra-Community supply', 'Livrare intracomunitara', 'K'),
  ('VATEX-EU-J', 'Intra-Community acquisition of collectors items and antiques', 'Achizitie intracomunitara de obiecte de colectie si antichitati', 'E'),
  ('VATEX-EU-O', 'Not subject to VAT', 'Neimpozabil', 'O');

insert into tip_tratare_tva (tip_tratare_tva, den_tip_tratare_tva, vatex_code, tip_tratare_tva_sup, da_nu_jurnal_cump,
                             da_nu_jurnal_vanz, da_nu_tva_mare, da_nu_tva_mic, da_nu_tva_zero) values
  ('Normal', 'Taxare normala', null, null, true, true, true, true, false),
  ('Scutit', 'Scutit fara drept de deducere', 'VATEX-EU-132', null, true, true, false, false, true),
  ('Export', 'Export scutit cu drept de deducere', 'VATEX-EU-G', 'Scutit', false, true, false, false, true),
  ('LIC', 'Livrare intracomunitara', 'VATEX-EU-IC', 'Scutit', false, true, false, false, true),
  ('TaxInv', 'Taxare inversa', 'VATEX-EU-AE', null, true, true, false, false, true),
  ('Neimpoz', 'Operatiuni neimpozabile', 'VATEX-EU-O', null, false, true, false, false, true);

-- Article detail lists.
insert into tip_chelt_pr (tip_chelt_pr) values ('Manopera'), ('Energie'), ('Regie'), ('Amortizare');
insert into categorie (categorie, categorie_sup) values ('Bovine', null), ('Vaci de lapte', 'Bovine'), ('Ovine', null);
insert into tip_ies_mif (tip_ies_mif) values ('Vanzare'), ('Casare'), ('Deces');
insert into sex (sex) values ('M'), ('F');
insert into drepturi_autor_reguli_calcul (regula_calcul, detalii_regula_calcul_drepturi_autor) values
  ('PNET', 'Procent din pretul net al exemplarelor vandute'),
  ('FIX', 'Suma fixa pe carte');
