-- Sales channels of the invoice lines (doc_poz.canal_vanzare) and their
-- groups. A channel names its group; a group in use cannot be removed, a
-- renamed one follows into its channels.

create table if not exists gr_canal_vanzare (
  gr_canal_vanzare varchar(255) primary key
);

create table if not exists canal_vanzare (
  canal_vanzare varchar(255) primary key,
  gr_canal_vanzare varchar(255) references gr_canal_vanzare on update cascade
);
