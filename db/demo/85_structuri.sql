-- Demo product structures, built from the demo articles (they come with the
-- demo stock, hence this file's place after it):
--   Frigider FR-200        three levels: Agregat frigorific AF-1 -> Circuit
--                          racire CR-1, besides cable and labour
--   Agregat frigorific AF-1 two levels
--   Kit service SK-1       the same sub-assembly twice, no loop
--   Modul control MC-1     a loop: MC-1 -> Placa electronica PE-1 -> MC-1
set qir.emitent = 'QIR';

-- Each is sold to its revenue account: the products by the accounting group
-- of finished products (701), the semi-finished ones by their own group
-- (702), the copper pipe, a consumable as the demo's other consumables, by
-- its own accounts.
insert into conta (conts, conta, moneda, den_conta) values
  ('341', '341', 'Lei', 'Semifabricate'),
  ('702', '702', 'Lei', 'Venituri din vanzarea semifabricatelor')
on conflict do nothing;
insert into gr_art_contare (gr_art_contare, conts_cump, conts_chelt, conts_vanz, da_nu_stocabil, da_nu_produs) values
  ('Semifabricate', '341', '711', '702', true, true)
on conflict do nothing;
insert into articol (articol, cod_art, um, proc_tva, grupa_articol, da_nu_stocabil, da_nu_produs_finit,
                     da_nu_semifabricat, gr_art_contare, conts_cump, conts_chelt, conts_venit) values
  ('Frigider FR-200', 'FR200', 'BUC', 21, 'Produse', true, true, false, 'Produse finite', null, null, null),
  ('Agregat frigorific AF-1', 'AF1', 'BUC', 21, 'Semifabricate', true, true, true, 'Semifabricate', null, null, null),
  ('Circuit racire CR-1', 'CR1', 'BUC', 21, 'Semifabricate', true, true, true, 'Semifabricate', null, null, null),
  ('Kit service SK-1', 'SK1', 'SET', 21, 'Produse', true, true, false, 'Produse finite', null, null, null),
  ('Modul control MC-1', 'MC1', 'BUC', 21, 'Semifabricate', true, true, true, 'Semifabricate', null, null, null),
  ('Placa electronica PE-1', 'PE1', 'BUC', 21, 'Semifabricate', true, true, true, 'Semifabricate', null, null, null),
  ('Teava cupru 1/4', 'TC14', 'M', 21, 'Consumabile', true, false, false, null, '302', '602', '707')
on conflict do nothing;

insert into produs (produs, um, loc, lot_structura, proc_profit, proc_adaos) values
  ('Frigider FR-200', 'BUC', 'ATELIER', 1, 15, 25),
  ('Agregat frigorific AF-1', 'BUC', 'ATELIER', 1, null, null),
  ('Circuit racire CR-1', 'BUC', 'ATELIER', 1, null, null),
  ('Kit service SK-1', 'SET', 'ATELIER', 1, 10, 20),
  ('Modul control MC-1', 'BUC', 'ATELIER', 1, null, null),
  ('Placa electronica PE-1', 'BUC', 'ATELIER', 1, null, null);

insert into structura (produs, scv, articol_component, cant, um, pret_preliminat) values
  ('Frigider FR-200', 1, 'Agregat frigorific AF-1', 1, 'BUC', null),
  ('Frigider FR-200', 2, 'Cablu alimentare 3x1.5', 1.5, 'M', 7.5),
  ('Frigider FR-200', 3, 'Manopera montaj', 2, 'ORA', 120),
  ('Agregat frigorific AF-1', 1, 'Compresor frigider 1/4 CP', 1, 'BUC', 455),
  ('Agregat frigorific AF-1', 2, 'Circuit racire CR-1', 1, 'BUC', null),
  ('Circuit racire CR-1', 1, 'Teava cupru 1/4', 3.2, 'M', 18),
  ('Circuit racire CR-1', 2, 'Freon R600a 420 g', 1, 'BUC', 59.99),
  ('Kit service SK-1', 1, 'Circuit racire CR-1', 1, 'BUC', null),
  ('Kit service SK-1', 2, 'Agregat frigorific AF-1', 1, 'BUC', null),
  ('Modul control MC-1', 1, 'Placa electronica PE-1', 1, 'BUC', null),
  ('Modul control MC-1', 2, 'Cablu alimentare 3x1.5', 0.5, 'M', 7.5),
  ('Placa electronica PE-1', 1, 'Modul control MC-1', 1, 'BUC', null);
