-- Attachments of a document: texts and files (scans, pictures, PDFs) kept
-- with it, each by the moment it was added; they go with the document.
create table if not exists doc_text (
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  data_text timestamp(0) not null default localtimestamp(0),
  descriere text,
  extensie varchar(3),
  continut bytea,
  constraint doc_text_pk primary key (data_doc, tip_doc, nr_doc, data_text),
  constraint doc_text_doc foreign key (data_doc, tip_doc, nr_doc) references doc on update cascade on delete cascade
);
