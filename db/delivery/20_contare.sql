-- The account postings of client documents.
--
-- doc_contare: extra entries typed by hand on a document (debit and credit
-- account, both values and the value in lei, the journal and the
-- post-calculation dimensions). Rows marked da_nu_view_contab_det are
-- written by other modules and kept out of the document's entry window.
create table doc_contare (
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  scv integer not null,
  conts_db varchar(7), conta_db varchar(25), moneda_db varchar(3),
  valoare_db numeric(20,4), curs_db numeric(20,6),
  valoare_lei numeric(20,4),
  dbcr varchar(2),
  conts_cr varchar(7), conta_cr varchar(25), moneda_cr varchar(3),
  valoare_cr numeric(20,4), curs_cr numeric(20,6),
  jurnal varchar(10),
  explicatie varchar(50),
  aplicatie varchar(50),
  loc varchar(25), gr_chelt_ven_postc varchar(25), com_int varchar(25),
  proc_tva numeric(9,4),
  activitate varchar(50), partener varchar(100),
  da_nu_view_contab_det boolean not null default false,
  data_contare date,
  nr_obiect varchar(50), capitol_bugetar varchar(50), sursa_finantare varchar(50),
  primary key (data_doc, tip_doc, nr_doc, scv),
  foreign key (data_doc, tip_doc, nr_doc) references doc on update cascade on delete cascade
);

-- The accounting note of client documents (view_contab_client) is in
-- db/accounting, loaded after this folder.
