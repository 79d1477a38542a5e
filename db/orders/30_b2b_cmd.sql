-- Orders placed on the connected B2B portal: the portal writes the header
-- (one row per order, keyed by the moment it was placed) and its lines; the
-- client order made from it is written back into the header's key columns
-- (null while the order is pending), or the reason it was not taken.
create table if not exists b2b_cmd (
  data_crono timestamp not null primary key,
  partener varchar(100) not null,
  user_ext varchar(50) not null,
  data_doc date,
  tip_doc varchar(7),
  nr_doc varchar(15),
  data_finalizare timestamp,
  err_msg varchar(1000)
);
create index if not exists b2b_cmd_doc on b2b_cmd (data_doc, tip_doc, nr_doc);

create table if not exists b2b_cmd_poz (
  data_crono timestamp not null references b2b_cmd on update cascade on delete cascade,
  articol varchar(300) not null,
  cant numeric(18,4),
  constraint b2b_cmd_poz_pk primary key (data_crono, articol)
);
