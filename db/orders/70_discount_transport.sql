-- Discounts by delivery mode: the order, delivery-note and invoice editors
-- take the header's `transport` from this list.
create table if not exists discount_alte_transport (
  transport varchar(50) not null,
  proc_discount numeric(12,6),
  discontinued boolean not null default false,
  constraint discount_alte_transport_pkey primary key (transport)
);
