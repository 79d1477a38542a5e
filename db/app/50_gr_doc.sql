-- Document groups: a code list that classes documents (the repair sheet's
-- reception modes, "FG" on gas-supply invoices). Shared by several areas,
-- so it is created once whichever of them loads first.
create table if not exists gr_doc (
  gr_doc varchar(20) primary key,
  discontinued boolean not null default false
);
