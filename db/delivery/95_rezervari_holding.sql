-- Group reservations across the companies of a holding. They live in the
-- management database (reached on its own session); an installation whose
-- management database is the company's own (a single-company demo) keeps them
-- here. A reservation is open while data_inchidere_rezervare is empty; it
-- holds cant_rezervata of an article in a warehouse of one company's database
-- (firma_rezervare) for one contract or order.
create table if not exists rezervari_holding_doc (
  id_rezervari_holding_doc bigserial primary key,
  data_doc_contr_cmd date,
  tip_doc_contr_cmd varchar(7),
  nr_doc_contr_cmd varchar(15)
);

create table if not exists rezervari_holding (
  id_rezervari_holding bigserial primary key,
  id_rezervari_holding_doc bigint references rezervari_holding_doc,
  data_inchidere_rezervare timestamp,
  articol varchar(50),
  firma_rezervare varchar(100),
  magazie_rezervare varchar(5),
  cant_rezervata numeric(18, 4)
);

create index if not exists rezervari_holding_deschise
  on rezervari_holding (articol, firma_rezervare, magazie_rezervare)
  where data_inchidere_rezervare is null;
