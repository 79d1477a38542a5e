-- Small pick lists of the document editors: the vehicles (by inventory
-- number) and the standard details a document line may carry.

-- Vehicles among the fixed assets.
create table mifauto (
  nr_inv numeric(19,0) not null,
  nr_auto varchar(20),
  marca varchar(50),
  model varchar(50),
  tip_motor varchar(50),
  tip_caroserie varchar(50),
  serie_caroserie varchar(50),
  serie_motor varchar(50),
  constraint mifauto_pkey primary key (nr_inv)
);

-- Standard details of a document line (copied into doc_poz.detaliu_articol).
create table detaliu_articol (
  detaliu_articol varchar(100) not null,
  constraint detaliu_articol_pkey primary key (detaliu_articol)
);
