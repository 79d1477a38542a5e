-- Retail prices of stamp articles per stamp year (an_filatelic: the year of
-- a document's date as text): the year's price before data_aplicare_pret (or
-- when that is empty), the new price from that date on. Read by the prints,
-- which fall back to the article's pret_amanunt.
create table kz_preturi_filatelice (
  articol varchar(300) not null references articol (articol) on update cascade,
  an_filatelic varchar(4) not null,
  pret_amanunt_an_filatelic numeric(20,6),
  pret_amanunt_nou numeric(20,6),
  data_aplicare_pret date,
  primary key (articol, an_filatelic)
);
