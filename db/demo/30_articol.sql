-- Demo articles: a few hundred goods, services, non-stockable items and
-- currency-priced imports over several groups, units and VAT rates, most of
-- them with a company bar code from the configured range; two of them have a
-- picture (QIR_JPG/<cod_imagine>.JPG). A supplier catalogue to take new
-- articles from. Names end in "(D<n>)" so they never meet other demo rows.
-- The article groups of the demo articles (and of the demo stock and
-- structures): goods under "Marfuri" (hardware under "Bricolaj"), services,
-- production.
insert into grupa_articol (grupa_articol, grupa_articol_sup, den_grupa_articol) values
    ('Marfuri', null, 'Marfuri'),
    ('Bricolaj', 'Marfuri', 'Bricolaj si constructii'),
    ('Feronerie', 'Bricolaj', 'Feronerie'),
    ('Vopsele', 'Bricolaj', 'Vopsele si lacuri'),
    ('Electrice', 'Bricolaj', 'Materiale electrice'),
    ('Alimentare', 'Marfuri', 'Produse alimentare'),
    ('Carti', 'Marfuri', 'Carti'),
    ('Import', 'Marfuri', 'Marfuri din import'),
    ('Scutite', 'Marfuri', 'Articole scutite de TVA'),
    ('Servicii', null, 'Servicii'),
    ('Transport', 'Servicii', 'Servicii de transport'),
    ('Productie', null, 'Productie'),
    ('Produse', 'Productie', 'Produse finite'),
    ('Semifabricate', 'Productie', 'Semifabricate'),
    ('Piese', 'Productie', 'Piese de schimb'),
    ('Consumabile', 'Productie', 'Consumabile');

with kind(k, grupa, um, tva, stocabil, moneda, baza) as (
  values (0, 'Feronerie', 'BUC', 21, true, null, 2.40),
         (1, 'Electrice', 'BUC', 21, true, null, 18.90),
         (2, 'Vopsele', 'L', 21, true, null, 32.50),
         (3, 'Alimentare', 'KG', 11, true, null, 9.75),
         (4, 'Carti', 'BUC', 11, true, null, 45.00),
         (5, 'Import', 'BUC', 21, true, 'EUR', 12.00),
         (6, 'Servicii', 'ORA', 21, false, null, 95.00),
         (7, 'Transport', 'KM', 21, false, null, 3.20),
         (8, 'Scutite', 'BUC', 0, false, null, 150.00)
), noun(n, den) as (
  values (0, 'Surub'), (1, 'Cablu'), (2, 'Vopsea'), (3, 'Faina'), (4, 'Manual'), (5, 'Filtru'),
         (6, 'Manopera'), (7, 'Transport'), (8, 'Curs instruire')
), src as (
  select i, i % 9 as k from generate_series(1, 360) i
)
insert into articol (articol, cod_art, um, proc_tva, grupa_articol, da_nu_stocabil, da_nu_operatie,
                     moneda, curs_de_schimb, pret_intrare_lei, pret_intrare_mon, proc_adaos, pret_fara_adaos_lei,
                     pret_vanz_lei, pret_vanz_mon, rotunjire_lei, rotunjire_mon, data_pret, cod_bare, isbn_carte,
                     cod_imagine, discontinued, emitent, conts_cump, conts_chelt, conts_venit)
select format('%s %s nr. %s (D%s)', n.den, kind.grupa, (s.i * 7) % 97 + 1, s.i),
       format('A%s', lpad(s.i::text, 5, '0')),
       kind.um, kind.tva, kind.grupa, kind.stocabil, kind.k = 6,
       kind.moneda, case when kind.moneda is not null then 4.9750 end,
       case when kind.moneda is null then kind.baza + (s.i % 10) end,
       case when kind.moneda is not null then kind.baza + (s.i % 10) end,
       25,
       case when kind.moneda is null then kind.baza + (s.i % 10) end,
       case when kind.moneda is null then round((kind.baza + (s.i % 10)) * 1.25, 2)
            else round(round((kind.baza + (s.i % 10)) * 1.25, 2) * 4.9750, 2) end,
       case when kind.moneda is not null then round((kind.baza + (s.i % 10)) * 1.25, 2) end,
       2, case when kind.moneda is not null then 2 end, date '2026-11-02',
       case when kind.stocabil and s.i % 5 <> 0 then o_ean13(594000000000 + s.i) end,
       case when kind.k = 4 then format('978-973-%s-%s', lpad(s.i::text, 4, '0'), s.i % 10) end,
       case s.i when 1 then 'DEMO1' when 2 then 'DEMO2' end,
       s.i % 40 = 0, 'QIR',
       case when kind.stocabil then '371' end, case when kind.stocabil then '607' else '628' end,
       case when kind.stocabil then '707' else '704' end
  from src s join kind on kind.k = s.k join noun n on n.n = s.k;

insert into articol_lang (articol, lang, articol_lang)
select articol, 'engleza', 'Item ' || cod_art from articol where articol like '% (D%)' and cod_art like 'A%';

insert into catalog_pret_furn (partener, cod_art, articol, articol_romana, detaliu_articol, um, grupa_articol,
                               greutate_neta, greutate_bruta, pret, moneda, producator, discount, cod_bare, tip_cod_bare)
select p.partener, format('CAT%s', lpad(i::text, 4, '0')), format('Catalogue item %s', i),
       format('Articol catalog %s', i), 'din catalogul furnizorului', 'BUC', 'Import', 0.5, 0.6,
       10 + i, case when i % 2 = 0 then 'EUR' end, 'Furnizor demo', case when i % 3 = 0 then 5 end,
       o_ean13(400000000000 + i), 'EAN13'
  from generate_series(1, 20) i
  cross join (select min(partener) as partener from partener) p
 where p.partener is not null;
