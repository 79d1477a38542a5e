insert into mod_livrare_marfa (mod_livrare_marfa, discontinued) values
  ('Curier', false), ('Transport propriu', false), ('Ridicare de la sediu', false), ('Posta', true);
insert into tip_transfer_marfa (tip_transfer_marfa, discontinued) values
  ('UE ART.143a-d', false), ('Export', false), ('Intern', false);
insert into ruta (ruta, den_ruta, eu_punct_lucru, discontinued) values
  ('BV-NORD', 'Brasov - Sacele - Codlea', 'SEDIUL CENTRAL', false);
insert into strada (localit, strada) values
  ('Brasov', 'Str. Lunga'), ('Brasov', 'Str. Zizinului'), ('Sacele', 'Str. Morii');
-- the demo operator sees the card's credit-limit and delegate buttons
update emitent set da_nu_limita_creditare_delegati = true where emitent = 'QIR';
