-- Demo rows of the tenders: the autumn tender (its warehouse and date), the
-- items two consignors left for it (books of the demo) and a note of the
-- cultural foundation from the tender's warehouse, so that "Generare Aviz
-- din Licitatii" on that note offers the foundation's three items.
insert into magazie (magazie, den_magazie, eu_punct_lucru, gestionar, localit, tip_mag, jurnal, data_licitatie)
values ('LIC1', 'Licitatia de toamna', 'SEDIUL CENTRAL', 'ION POPA', 'Brasov', 'Depozit', 'Stoc', '2026-11-18');

insert into licitatie_articol (licitatie, nr_contract, detalii_contract, articol, autor, deponent,
                               pret_adjudecat_deponent, comision_deponent, comision_deponent_tva, de_plata_deponent)
select 'LIC1', x.contract, x.detalii, a.articol, x.autor, x.deponent, x.pret, x.comision, round(x.comision * 0.21, 2),
       x.pret - x.comision - round(x.comision * 0.21, 2)
  from (values (1, 'CD-101', 'lot 12', 'Ion Creanga', 'FUNDATIA CULTURALA ARMONIA', 450.00, 45.00),
               (2, 'CD-101', 'lot 13', 'Mihai Eminescu', 'FUNDATIA CULTURALA ARMONIA', 1200.00, 120.00),
               (3, 'CD-102', 'lot 27', 'Lucian Blaga', 'FUNDATIA CULTURALA ARMONIA', 380.00, 38.00),
               (4, 'CD-118', 'lot 4', 'George Cosbuc', 'GEORGESCU DAN', 260.00, 26.00))
       x(n, contract, detalii, autor, deponent, pret, comision)
  join (select articol, row_number() over (order by articol) as n from articol
         where grupa_articol = 'Carti' and not discontinued) a on a.n = x.n
 order by x.n;

insert into doc (data_doc, tip_doc, nr_doc, tip_doc_fel, emitent, operator, partener, magazie_sursa, moneda, curs,
                 proc_tva, obs_txt)
values ('2026-11-20', 'AVZ_C', 'LIC00001', 'Urmeaza factura', 'QIR', 'QIR', 'FUNDATIA CULTURALA ARMONIA', 'LIC1',
        'Lei', 1, 21, 'Predare obiecte adjudecate la licitatia de toamna');
