-- Printing orders of a title: the run of each internal order.
alter table com_int add column if not exists data_emitere date;
create table com_int_tipografie (
  com_int varchar(25) not null references com_int on update cascade on delete cascade,
  articol varchar(300) not null references articol on update cascade on delete cascade,
  tiraj integer,
  constraint com_int_tipografie_pkey primary key (com_int, articol)
);
