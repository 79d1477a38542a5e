-- Sales channels and their groups (an invoice line's sales channel).
create table if not exists gr_canal_vanzare (
  gr_canal_vanzare varchar(100) not null,
  constraint gr_canal_vanzare_pkey primary key (gr_canal_vanzare)
);

create table if not exists canal_vanzare (
  canal_vanzare varchar(255) not null,
  gr_canal_vanzare varchar(100),
  constraint canal_vanzare_pkey primary key (canal_vanzare),
  constraint canal_vanzare_gr_fkey foreign key (gr_canal_vanzare) references gr_canal_vanzare on update cascade
);
