-- Demo data: a fictional company in Brasov with one operator "QIR" (password "zuv").
insert into lang (lang, da_nu_traducere_articol) values ('engleza', true), ('germana', false);

insert into eu_punct_lucru (eu_punct_lucru, localit, strada, nr_strada, cod_postal, tip_punct_lucru)
values ('SEDIUL CENTRAL', 'Brasov', 'Str. Zizinului', '112', '500407', 'Sediu Social'),
       ('ATELIER SERVICE', 'Brasov', 'Str. Carpatilor', '40', '500269', 'Atelier');
update eu_punct_lucru set eu_punct_lucru_procesare = 'SEDIUL CENTRAL' where eu_punct_lucru = 'ATELIER SERVICE';

insert into eu (eu, tip_societate, data_incep_activitate, cod_caen, reg_comert_nr_ord, tara, cod_cci,
                atribut_fiscal, localit, strada, nr_strada, adresa, telefon, email_adr, web_adr,
                jas_ip, jas_ip_ext, metoda_stoc, eu_reprezentant_legal, capital_social)
values ('RIVIZUVOZ SERVICE SRL', 'SRL', '2009-03-02', '3312', 'J08/412/2009', 'ROU', 'RO25436871',
        'RO', 'Brasov', 'Str. Zizinului', '112', 'Str. Zizinului nr. 112, Brasov', '0268 415 220',
        'office@rivizuvoz-demo.ro', 'www.rivizuvoz-demo.ro',
        '192.168.10.5:8080', 'rapoarte.rivizuvoz-demo.ro', 'FIFO', 'Ionescu Mihai', '200 lei');

insert into emitent (emitent, este_emitent, este_operator, functie, eu_punct_lucru, rol_win, lang,
                     magazie_sursa_default, magazie_dest_default, com_int, loc, moneda,
                     da_nu_schimbare_pl, da_nu_adaugare_partener, da_nu_adaugare_articol,
                     da_nu_acces_la_politica_pret, nr_zile_prezentare_doc, ci_nume, cnp,
                     em_email_adr, em_outgoing_email_server, em_outgoing_email_port, em_outgoing_email_user,
                     em_outgoing_email_secure)
values ('QIR', true, true, 'Sef service', 'SEDIUL CENTRAL', 'Supervisor', null,
        'MP', 'PF', 'CI-2026-001', 'ATELIER', 'Lei',
        true, true, true, true, 30, 'Popescu Andrei', null,
        'service@rivizuvoz-demo.ro', 'mail.rivizuvoz-demo.ro', 587, 'service@rivizuvoz-demo.ro', true),
       ('MARIA', true, true, 'Receptie', null, 'Redactor', 'engleza',
        'MP', 'MP', null, null, 'Lei',
        false, false, false, false, 14, 'Dumitrescu Maria', null,
        null, null, null, null, false);
do $$ begin
  perform o_emitent_seteaza_parola('QIR', 'zuv');
  perform o_emitent_seteaza_parola('MARIA', 'maria');
end $$;

insert into aplicatie (aplicatie, data_blocare, data_co, data_sold_initial)
values ('Clienti', '2026-10-31', null, '2020-01-01'),
       ('Furnizori', '2026-10-31', null, '2020-01-01'),
       ('Financiar', '2026-10-31', null, '2020-01-01'),
       ('Contabilitate', null, '2026-10-31', '2020-01-01'),
       ('Postcalcul', null, null, '2020-01-01');

insert into config_qir (da_nu_ssl, versiune_qir, da_nu_super_login, cod_bare_nr_incep, cod_bare_nr_sf,
                        text_body_mail_fact_ci)
values (false, '2026.12', true, 5940000000000, 5940000099999,
        'Buna ziua,' || chr(10) || 'Va transmitem atasat factura.' || chr(10) || 'Cu stima,');

insert into rol_forma_tabela_col (rol_win, forma_win, tabela, coloana, vizibil)
values ('Redactor', 'frmClientFacturiInterne_pg', 'doc_poz', 'pret_achiz', false),
       ('Redactor', 'frmAVZ_C_', 'doc_poz', 'pret_achiz', false),
       ('Supervisor', 'frmAVZ_C_', 'doc_poz', 'pret_achiz', true);

insert into firma_servicii_web (firma, client_den, client_id, user_name, adresa_ip, protocol_transmisie)
values ('Fan Courier', 'Service', '7032158', 'rivizuvoz.service', 'www.selfawb.ro', 'https');
