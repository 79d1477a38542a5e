-- Demo currencies and a week of rates ("Lei" is the national currency).
insert into moneda (moneda, den_moneda, lim_sup_reg_inc_pl, discontinued) values
  ('Lei', 'Leu romanesc', 1.00, false),
  ('EUR', 'Euro', 0.05, false),
  ('USD', 'Dolar american', 0.05, false),
  ('GBP', 'Lira sterlina', 0.05, false),
  ('CHF', 'Franc elvetian', 0.05, false),
  ('HUF', 'Forint maghiar', 10.00, false),
  ('JPY', 'Yen japonez', 5.00, false),
  ('MDL', 'Leu moldovenesc', 1.00, true);

insert into curs (data_curs, moneda, curs_bnr, curs_contabil, curs_vinzare)
select d::date, m, c + (extract(day from d)::int - 7) * step, c + (extract(day from d)::int - 7) * step,
       round((c + (extract(day from d)::int - 7) * step) * 1.01, 4)
  from generate_series('2026-12-07'::date, '2026-12-11'::date, interval '1 day') d,
       (values ('EUR', 5.0921, 0.0004), ('USD', 4.3712, -0.0011), ('GBP', 5.8405, 0.0009),
               ('CHF', 5.4480, 0.0002), ('HUF', 0.013254, 0.000003), ('JPY', 0.028915, -0.000012)) v(m, c, step);
