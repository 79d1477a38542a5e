-- Collections: the operator's default cash desk, a debtor for settlements,
-- the posting rules of the bank instruments and the vouchers.
insert into conta (conts, conta, moneda, den_conta) values
  ('542', '542.01', 'Lei', 'Avansuri de trezorerie - casier'), ('5112', '5112', 'Lei', 'Cecuri de incasat'),
  ('5113', '5113', 'Lei', 'Efecte de incasat'), ('5328', '5328', 'Lei', 'Tichete si bonuri')
  on conflict do nothing;
update emitent set casa = 'Casa Lei' where emitent = 'QIR' and casa is null;
insert into deb_cred (partener, conts, conta, jurnal) values ('POPESCU ION', '542', '542.01', 'Casa')
  on conflict do nothing;
insert into regula_contare (tip_doc, moneda, conts_doc, conta_doc) values
  ('BO_INC', 'Lei', '5113', '5113'), ('CEC_INC', 'Lei', '5112', '5112'),
  ('B_Masa', 'Lei', '5328', '5328'), ('B_Cadou', 'Lei', '5328', '5328'), ('VOU_INC', 'Lei', '5328', '5328')
  on conflict do nothing;
