-- Work plans: activities, operations, holidays and a standard plan for the
-- groups of the articles ordered by clients.
insert into up_activitate (activitate) values ('Proiectare'), ('Executie'), ('Control');
insert into up_operatie (operatie) values ('Schita'), ('Desen tehnic'), ('Debitare'), ('Montaj'), ('Verificare');
insert into up_zile_nelucratoare (zi, obs) values ('2026-12-25', 'Craciun'), ('2026-12-26', 'Craciun'),
  ('2027-01-01', 'Anul nou'), ('2027-01-02', 'Anul nou');
insert into angajat (marca, nume, prenume) values ('101', 'Popescu', 'Ion'), ('102', 'Ionescu', 'Maria');
insert into up_plan_model (grupa_articol, activitate, operatie, scv_operatie, durata_zile_operatie,
                           scv_operatie_precedenta, zile_decalaj_operatie_precedenta)
select g.grupa_articol, m.activitate, m.operatie, m.scv, m.zile, m.ant, m.decalaj
  from (select distinct a.grupa_articol from doc_poz p join articol a on a.articol = p.articol
         where p.tip_doc in ('Cmd_C', 'Contr_C') and a.grupa_articol is not null) g
 cross join (values ('Proiectare', 'Schita', 1, 2, null::float8, 0), ('Proiectare', 'Desen tehnic', 2, 3, 1, 0),
                    ('Executie', 'Debitare', 3, 2, 2, 1), ('Executie', 'Montaj', 4, 3, 3, 0),
                    ('Control', 'Verificare', 5, 1, 4, 0)) m(activitate, operatie, scv, zile, ant, decalaj);
