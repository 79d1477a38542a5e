-- Retail prices of stamp articles per stamp year (an_filatelic: the year of
-- a document's date as text): the year's price before data_aplicare_pret (or
-- when that is empty), the new price from that date on. Read by the prints,
-- which fall back to the article's pret_amanunt (o_pret_amanunt_filatelic below).
create table kz_preturi_filatelice (
  articol varchar(300) not null references articol (articol) on update cascade,
  an_filatelic varchar(4) not null,
  pret_amanunt_an_filatelic numeric(20,6),
  pret_amanunt_nou numeric(20,6),
  data_aplicare_pret date,
  primary key (articol, an_filatelic)
);

-- The retail price of an article on a date, as the prints show it: the price
-- of the date's stamp year (the year's until its data_aplicare_pret, the new
-- one from that date on), else the article's pret_amanunt; NULL when neither
-- is known.
create or replace function o_pret_amanunt_filatelic(particol text, pdata date) returns numeric
language sql stable as $$
  select coalesce((select case when k.data_aplicare_pret is null or pdata < k.data_aplicare_pret
                               then k.pret_amanunt_an_filatelic else k.pret_amanunt_nou end
                     from kz_preturi_filatelice k
                    where k.articol = particol and k.an_filatelic = to_char(pdata, 'YYYY')),
                  (select a.pret_amanunt from articol a where a.articol = particol))
$$;
