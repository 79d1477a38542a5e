-- Demo menu of the module "Rivizuvoz", the rights of operator QIR to all of
-- it, English labels and captions, and a few print templates.

insert into menuqir (menuqir, aplicatie, menuqir_sup, scv) values
    -- production
    ('Productie', 'Rivizuvoz', null, 1),
    ('Structuri Constructive', 'Rivizuvoz', 'Productie', 1),
    ('Import structuri format matriceal', 'Rivizuvoz', 'Productie', 2),
    ('Componente in Structuri Superioare', 'Rivizuvoz', 'Productie', 3),
    ('Plan Lansare', 'Rivizuvoz', 'Productie', 4),
    ('Necesar de Materiale pe Comanda', 'Rivizuvoz', 'Productie', 5),
    ('Comenzi interne', 'Rivizuvoz', 'Productie', 6),
    ('Comanda tipografie', 'Rivizuvoz', 'Productie', 7),
    ('Emitere documente', 'Rivizuvoz', 'Productie', 8),
    ('Emitere BC colectiv', 'Rivizuvoz', 'Emitere documente', 1),
    ('Emitere Bon Consum din Note de Predare', 'Rivizuvoz', 'Emitere documente', 2),
    ('Emitere Bon de Transfer din Plan', 'Rivizuvoz', 'Emitere documente', 3),
    ('Verificare Emitere NIR / BC', 'Rivizuvoz', 'Emitere documente', 4),
    -- costing
    ('Calculatie', 'Rivizuvoz', null, 2),
    ('Antecalculatie Pret', 'Rivizuvoz', 'Calculatie', 1),
    ('Calcul Pret pe Produs', 'Rivizuvoz', 'Calculatie', 2),
    ('Calcul Pret pe Comanda', 'Rivizuvoz', 'Calculatie', 3),
    -- production analyses
    ('Analize Productie', 'Rivizuvoz', null, 3),
    ('Analize Retete', 'Rivizuvoz', 'Analize Productie', 1),
    ('Analiza Cantitativa Retete Produse', 'Rivizuvoz', 'Analize Retete', 1),
    ('Analiza Cantitativa Retete Produse - Cumulat', 'Rivizuvoz', 'Analize Retete', 2),
    ('Retete Lipsa in perioada', 'Rivizuvoz', 'Analize Retete', 3),
    ('Analiza Adaos pe Produse', 'Rivizuvoz', 'Analize Productie', 2),
    ('Analiza Pret de Cost pe Produse', 'Rivizuvoz', 'Analize Productie', 3),
    ('Analiza Profitabilitate', 'Rivizuvoz', 'Analize Productie', 4),
    ('Diferente NP - Plan Lansare in perioada', 'Rivizuvoz', 'Analize Productie', 5),
    ('Analiza Consumuri-Produse', 'Rivizuvoz', 'Analize Productie', 6),
    ('Necesar de aprovizionat in perioada', 'Rivizuvoz', 'Analize Productie', 7),
    ('Analiza Necesar de Comandat', 'Rivizuvoz', 'Analize Productie', 8),
    -- service workshop
    ('Service', 'Rivizuvoz', null, 4),
    ('Reparatii in service', 'Rivizuvoz', 'Service', 1),
    ('Certificate de garantie', 'Rivizuvoz', 'Service', 2),
    ('Proces Verbal de Dezasamblare', 'Rivizuvoz', 'Service', 3),
    ('Aparate cu contorizare', 'Rivizuvoz', 'Service', 4),
    ('Stoc curent magazia Service', 'Rivizuvoz', 'Service', 5),
    ('Nomenclatoare', 'Rivizuvoz', 'Service', 6),
    ('Nomenclatoare Service', 'Rivizuvoz', 'Nomenclatoare', 1),
    ('Manopera pe Grupe de produs', 'Rivizuvoz', 'Nomenclatoare', 2),
    ('Analize Service', 'Rivizuvoz', 'Service', 7),
    ('Analiza Reparatii in service', 'Rivizuvoz', 'Analize Service', 1),
    ('Analiza Dezasamblare Produse', 'Rivizuvoz', 'Analize Service', 2),
    ('Analiza activitate de service', 'Rivizuvoz', 'Analize Service', 3),
    ('Analiza Raport productie Service', 'Rivizuvoz', 'Analize Service', 4),
    ('Analiza Materiale si Manopera', 'Rivizuvoz', 'Analize Service', 5),
    -- work plans
    ('Planuri de munca', 'Rivizuvoz', null, 5),
    ('Urmarire activitati de proiectare', 'Rivizuvoz', 'Planuri de munca', 1),
    ('Urmarire executie', 'Rivizuvoz', 'Planuri de munca', 2),
    ('Analiza activitati - Grafice Gantt', 'Rivizuvoz', 'Planuri de munca', 3),
    ('Analiza planuri de munca', 'Rivizuvoz', 'Planuri de munca', 4),
    ('Nomenclatoare planuri', 'Rivizuvoz', 'Planuri de munca', 5),
    ('Activitati', 'Rivizuvoz', 'Nomenclatoare planuri', 1),
    ('Operatii', 'Rivizuvoz', 'Nomenclatoare planuri', 2),
    ('Activitati standard pe grupe de produse', 'Rivizuvoz', 'Nomenclatoare planuri', 3);

-- Operator QIR may use the whole menu.
insert into emitent_menuqir (emitent, aplicatie, menuqir)
select 'QIR', aplicatie, menuqir from menuqir where aplicatie = 'Rivizuvoz';

-- English labels of the menu.
insert into menuqir_lang (menuqir, aplicatie, lang, menuqir_lang)
select m.menuqir, 'Rivizuvoz', 'engleza', t.label
  from (values
    ('Productie', 'Production'),
    ('Structuri Constructive', 'Product structures'),
    ('Import structuri format matriceal', 'Import structures (matrix format)'),
    ('Componente in Structuri Superioare', 'Where-used components'),
    ('Plan Lansare', 'Launch plan'),
    ('Necesar de Materiale pe Comanda', 'Material needs per order'),
    ('Comenzi interne', 'Internal orders'),
    ('Comanda tipografie', 'Printing-house order'),
    ('Emitere documente', 'Issue documents'),
    ('Emitere BC colectiv', 'Collective consumption vouchers'),
    ('Emitere Bon Consum din Note de Predare', 'Consumption vouchers from handover notes'),
    ('Emitere Bon de Transfer din Plan', 'Transfer vouchers from plan'),
    ('Verificare Emitere NIR / BC', 'Check issued receipts / vouchers'),
    ('Calculatie', 'Costing'),
    ('Antecalculatie Pret', 'Price ante-calculation'),
    ('Calcul Pret pe Produs', 'Price per product'),
    ('Calcul Pret pe Comanda', 'Price per order'),
    ('Analize Productie', 'Production analyses'),
    ('Analize Retete', 'Recipe analyses'),
    ('Analiza Cantitativa Retete Produse', 'Quantitative recipe analysis'),
    ('Analiza Cantitativa Retete Produse - Cumulat', 'Quantitative recipe analysis - cumulated'),
    ('Retete Lipsa in perioada', 'Missing recipes in period'),
    ('Analiza Adaos pe Produse', 'Mark-up per product'),
    ('Analiza Pret de Cost pe Produse', 'Cost price per product'),
    ('Analiza Profitabilitate', 'Profitability'),
    ('Diferente NP - Plan Lansare in perioada', 'Handover notes vs launch plan'),
    ('Analiza Consumuri-Produse', 'Consumption per product'),
    ('Necesar de aprovizionat in perioada', 'Purchase needs in period'),
    ('Analiza Necesar de Comandat', 'Needs to order'),
    ('Service', 'Service'),
    ('Reparatii in service', 'Repair sheets'),
    ('Certificate de garantie', 'Warranty certificates'),
    ('Proces Verbal de Dezasamblare', 'Disassembly reports'),
    ('Aparate cu contorizare', 'Metered devices'),
    ('Stoc curent magazia Service', 'Service warehouse stock'),
    ('Nomenclatoare', 'Code lists'),
    ('Nomenclatoare Service', 'Service code lists'),
    ('Manopera pe Grupe de produs', 'Labour per product group'),
    ('Analize Service', 'Service analyses'),
    ('Analiza Reparatii in service', 'Repair analysis'),
    ('Analiza Dezasamblare Produse', 'Disassembly analysis'),
    ('Analiza activitate de service', 'Service activity'),
    ('Analiza Raport productie Service', 'Service production report'),
    ('Analiza Materiale si Manopera', 'Materials and labour'),
    ('Planuri de munca', 'Work plans'),
    ('Urmarire activitati de proiectare', 'Design follow-up'),
    ('Urmarire executie', 'Execution follow-up'),
    ('Analiza activitati - Grafice Gantt', 'Activities - Gantt charts'),
    ('Analiza planuri de munca', 'Work-plan analysis'),
    ('Nomenclatoare planuri', 'Plan code lists'),
    ('Activitati', 'Activities'),
    ('Operatii', 'Operations'),
    ('Activitati standard pe grupe de produse', 'Standard activities per product group')
  ) as t(item, label)
  join menuqir m on m.menuqir = t.item and m.aplicatie = 'Rivizuvoz';

-- A few print templates.
insert into raport_tipizate (tipizat, raport, den_raport, da_nu_valuta, r_java_service,
                             da_nu_r_java_service, da_nu_email, discontinued) values
    ('FactCI', 'FactCI', 'Factura', false, 'FacturaCI', true, false, false),
    ('FactCI', 'FactCI_Anexa', 'Factura cu anexa', false, 'FacturaCIAnexa', true, false, false),
    ('FactCI', 'FactCI_Email', 'Factura pentru email', false, 'FacturaCIEmail', true, true, false),
    ('FactCI', 'FactCI_EN', 'Factura valuta', true, 'FacturaCIValuta', true, false, false),
    ('FactCI', 'FactCI_Vechi', 'Factura (model vechi)', false, null, false, false, true),
    ('AVZ_C', 'AvizClient', 'Aviz de insotire', false, 'AvizClient', true, false, false),
    ('NIR', 'NIR', 'Nota de receptie', false, null, false, false, false),
    ('BC', 'BonConsum', 'Bon de consum', false, 'BonConsum', true, false, false),
    ('PVD', 'PVD', 'Proces verbal de dezasamblare', false, 'PVD', true, false, false),
    ('RepServ', 'FisaService', 'Fisa de service', false, 'FisaService', true, false, false),
    ('EtichetaArt', 'EtichetaArticol', 'Eticheta articol', false, null, false, false, false);

-- Operator MARIA (language "engleza") may use all of it but the costing branch.
insert into emitent_menuqir (emitent, aplicatie, menuqir)
select 'MARIA', aplicatie, menuqir from menuqir
 where aplicatie = 'Rivizuvoz'
   and menuqir not in ('Calculatie', 'Antecalculatie Pret', 'Calcul Pret pe Produs', 'Calcul Pret pe Comanda');

-- English captions of the windows (keys: trimmed, lower case, ampersands kept).
insert into den_frm_lang (lang, den, den_lang) values
    ('engleza', 'ok', 'OK'),
    ('engleza', 'denumireraport', 'Report name'),
    ('engleza', 'raport', 'Report'),
    ('engleza', 'tipizat', 'Template group'),
    ('engleza', 'valuta', 'Currency'),
    ('engleza', 'email', 'E-mail'),
    ('engleza', 'inactiv', 'Inactive'),
    ('engleza', 'e&xportgrid', 'E&xport grid'),
    ('engleza', '&deschide', '&Open'),
    ('engleza', 'inchide', 'Close'),
    ('engleza', 'cautare', 'Search'),
    ('engleza', 'partener', 'Partner'),
    ('engleza', 'articol', 'Item'),
    ('engleza', 'magazie', 'Warehouse'),
    ('engleza', 'cantitate', 'Quantity'),
    ('engleza', 'pret', 'Price'),
    ('engleza', 'valoare', 'Value'),
    ('engleza', 'data', 'Date'),
    ('engleza', 'perioada', 'Period')
on conflict do nothing;
