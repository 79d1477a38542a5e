-- Printing-house orders: the ComTip series, the small lists and the print template.
update tip_doc set serie_doc = 'CT', nr_doc = 1 where tip_doc = 'ComTip' and serie_doc = '';
insert into format_carte (format_carte) values ('13x20'), ('16x23'), ('A4'), ('A5');
insert into tip_hartie (tip_hartie) values ('Offset 70 g'), ('Offset 80 g'), ('Dublu cretat 115 g');
insert into tip_coperta (tip_coperta) values ('mat'), ('selectiv'), ('lucios');
insert into qz_semnare_coperta (semnare_coperta) values ('Redactor'), ('Autor');
insert into qz_tip_finisare (tip_finisare) values ('Brosat'), ('Cartonat'), ('Spirala');
insert into raport_tipizate (tipizat, raport, den_raport, da_nu_valuta, r_java_service, da_nu_r_java_service,
                             da_nu_email, discontinued)
values ('ComTip', 'ComandaTipar', 'Comanda de tipar', false, 'ComandaTipar', true, true, false);
