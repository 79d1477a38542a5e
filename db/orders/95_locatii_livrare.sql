-- Delivery locations of a document, the split of an order line over them,
-- the log of the delivery's actions and the list of those actions.
create table if not exists actiune_livrare (
  actiune_livrare varchar(100) not null,
  discontinued boolean not null default false,
  constraint actiune_livrare_pkey primary key (actiune_livrare)
);

create table if not exists doc_locatie_livrare (
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  locatie_livrare varchar(100) not null,
  adresa_livrare varchar(500),
  proces_verbal_receptie varchar(100),
  data_actiune timestamp,
  detaliu_actiune varchar(500),
  emitent varchar(50),
  constraint doc_locatie_livrare_pkey primary key (data_doc, tip_doc, nr_doc, locatie_livrare),
  constraint doc_locatie_livrare_doc_fkey foreign key (data_doc, tip_doc, nr_doc)
    references doc on update cascade on delete cascade
);

-- How much of an order line goes to which location.
create table if not exists doc_poz_livrare (
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  scv integer not null,
  locatie_livrare varchar(100) not null,
  cant numeric(18,6),
  obs varchar(500),
  constraint doc_poz_livrare_pkey primary key (data_doc, tip_doc, nr_doc, scv, locatie_livrare),
  constraint doc_poz_livrare_doc_poz_fkey foreign key (data_doc, tip_doc, nr_doc, scv)
    references doc_poz (data_doc, tip_doc, nr_doc, scv) on update cascade on delete cascade,
  constraint doc_poz_livrare_cant_check check (cant is null or cant >= 0)
);

create table if not exists doc_urm_livrare (
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  scv integer not null,
  data_actiune timestamp,
  emitent varchar(50),
  locatie_livrare varchar(100),
  actiune_livrare varchar(100),
  ore numeric(12,4),
  detaliu_actiune varchar(500),
  proces_verbal_receptie varchar(100),
  cant_pvr numeric(18,6),
  scv_doc_poz integer,
  constraint doc_urm_livrare_pkey primary key (data_doc, tip_doc, nr_doc, scv),
  constraint doc_urm_livrare_doc_fkey foreign key (data_doc, tip_doc, nr_doc)
    references doc on update cascade on delete cascade,
  constraint doc_urm_livrare_actiune_fkey foreign key (actiune_livrare) references actiune_livrare on update cascade
);
