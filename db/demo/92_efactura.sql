-- Demo invoices of every kind the e-invoice meets: normal, with discount
-- lines, in a currency, a return (credit note), reverse charge and exempt.
update eu set cod_iso_judet = 'RO-BV', cod_postal_adresa = '500256';

insert into articol (articol, cod_art, um, proc_tva, da_nu_stocabil, pret_vanz_lei, conts_venit, conta_venit)
values ('Suport metalic SM-40', 'EF001', 'BUC', 21, true, 85, '707', '707'),
       ('Ghid tehnic montaj', 'EF002', 'BUC', 11, true, 40, '707', '707'),
       ('Deseuri feroase', 'EF003', 'KG', 21, true, 1.2, '707', '707'),
       ('Curs instruire autorizat', 'EF004', 'ORA', 0, true, 150, '704', '704')
on conflict do nothing;

insert into doc (data_doc, tip_doc, nr_doc, tip_doc_fel, emitent, operator, partener, moneda, curs,
                 data_emitere, data_scadenta, da_nu_emis_calculator, com_int, nr_doc_baza, data_doc_baza)
values ('2026-12-01', 'FactCI', 'EF000001', 'Intern', 'QIR', 'QIR', 'GAMA LOGISTIC SRL', 'Lei', 1,
        '2026-12-01', '2026-12-31', true, null, null, null),
       ('2026-12-01', 'FactCI', 'EF000002', 'Intern', 'QIR', 'QIR', 'GAMA LOGISTIC SRL', 'Lei', 1,
        '2026-12-01', '2026-12-31', true, null, null, null),
       ('2026-12-01', 'FactCI', 'EF000003', 'Intern', 'QIR', 'QIR', 'GAMA LOGISTIC SRL', 'EUR', 5.0921,
        '2026-12-01', '2026-12-31', true, null, null, null),
       ('2026-12-02', 'FactCI', 'EF000004', 'Intern', 'QIR', 'QIR', 'GAMA LOGISTIC SRL', 'Lei', 1,
        '2026-12-02', '2026-12-31', true, null, 'EF000001', '2026-12-01'),
       ('2026-12-02', 'FactCI', 'EF000005', 'Taxare Inversa', 'QIR', 'QIR', 'GAMA LOGISTIC SRL', 'Lei', 1,
        '2026-12-02', '2027-01-01', true, null, null, null),
       ('2026-12-02', 'FactCI', 'EF000006', 'Intern', 'QIR', 'QIR', 'CARPATI DISTRIBUTIE SRL', 'Lei', 1,
        '2026-12-02', '2027-01-01', true, null, null, null);

insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva)
values ('2026-12-01', 'FactCI', 'EF000001', 'Suport metalic SM-40', 'BUC', 10, 85, 21),
       ('2026-12-01', 'FactCI', 'EF000001', 'Ghid tehnic montaj', 'BUC', 3, 40, 11),
       ('2026-12-01', 'FactCI', 'EF000001', 'Manopera montaj', 'ORA', 1.5, 120, 21),
       ('2026-12-01', 'FactCI', 'EF000002', 'Suport metalic SM-40', 'BUC', 20, 85, 21),
       ('2026-12-01', 'FactCI', 'EF000002', 'Discount client TVA 21', 'BUC', -1, 170, 21),
       ('2026-12-01', 'FactCI', 'EF000002', 'Ghid tehnic montaj', 'BUC', 5, 40, 11),
       ('2026-12-01', 'FactCI', 'EF000002', 'Discount client TVA 11', 'BUC', 1, -20, 11),
       ('2026-12-01', 'FactCI', 'EF000003', 'Suport metalic SM-40', 'BUC', 12, 16.75, 21),
       ('2026-12-01', 'FactCI', 'EF000003', 'Manopera montaj', 'ORA', 2.5, 24, 21),
       ('2026-12-02', 'FactCI', 'EF000004', 'Suport metalic SM-40', 'BUC', -2, 85, 21),
       ('2026-12-02', 'FactCI', 'EF000005', 'Deseuri feroase', 'KG', 1250, 1.2, 21),
       ('2026-12-02', 'FactCI', 'EF000006', 'Curs instruire autorizat', 'ORA', 8, 150, 0);
