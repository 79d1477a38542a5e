-- Details hung on a document: the guarantee instalments, the guarantees
-- blocked in an account, the subcontractors of a design document and the
-- payments scheduled to each.

-- Guarantee instalments; the VAT contained in an amount is computed by the
-- window (amount x rate / (rate + 100), two decimals, halves to even).
create table if not exists doc_scadenta_gar (
  doc_scadenta_gar_id bigint generated always as identity,
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  data_scadenta_gar date,
  val_mon_gar numeric(20,4),
  proc_tva numeric(12,6),
  val_mon_gar_tva numeric(20,4),
  constraint doc_scadenta_gar_pk primary key (doc_scadenta_gar_id),
  constraint doc_scadenta_gar_doc_fk foreign key (data_doc, tip_doc, nr_doc)
    references doc on update cascade on delete cascade
);
create index if not exists doc_scadenta_gar_doc on doc_scadenta_gar (data_doc, tip_doc, nr_doc);

-- Guarantees blocked in an account: the financial document that blocked the
-- amount and the commercial document it guarantees.
create table if not exists gar_in_cont (
  gar_in_cont_id bigint generated always as identity,
  data_doc_fin date,
  tip_doc_fin varchar(7),
  nr_doc_fin varchar(15),
  data_doc_com date not null,
  tip_doc_com varchar(7) not null,
  nr_doc_com varchar(15) not null,
  val_mon_gar numeric(20,4),
  data_scadenta_gar date,
  data_repartizare date,
  constraint gar_in_cont_pk primary key (gar_in_cont_id),
  constraint gar_in_cont_com_fk foreign key (data_doc_com, tip_doc_com, nr_doc_com)
    references doc on update cascade on delete cascade,
  constraint gar_in_cont_fin_fk foreign key (data_doc_fin, tip_doc_fin, nr_doc_fin)
    references doc on update cascade
);
create index if not exists gar_in_cont_com on gar_in_cont (data_doc_com, tip_doc_com, nr_doc_com);

-- The subcontractors of a document, and the payments scheduled to each.
create table if not exists doc_subcontractor (
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  subcontractor varchar(100) not null references partener on update cascade,
  val numeric(20,4),
  val_gar numeric(20,4),
  obs varchar(255),
  data_ult_act timestamp default localtimestamp,
  emitent varchar(100) references emitent on update cascade,
  constraint doc_subcontractor_pk primary key (data_doc, tip_doc, nr_doc, subcontractor),
  constraint doc_subcontractor_doc_fk foreign key (data_doc, tip_doc, nr_doc)
    references doc on update cascade on delete cascade
);

create table if not exists doc_subcontractor_plata (
  doc_subcontractor_plata_id bigint generated always as identity,
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  subcontractor varchar(100) not null,
  data_programare_plata date,
  val numeric(20,4),
  val_gar numeric(20,4),
  obs varchar(255),
  constraint doc_subcontractor_plata_pk primary key (doc_subcontractor_plata_id),
  constraint doc_subcontractor_plata_fk foreign key (data_doc, tip_doc, nr_doc, subcontractor)
    references doc_subcontractor on update cascade on delete cascade
);
create index if not exists doc_subcontractor_plata_sub on doc_subcontractor_plata (data_doc, tip_doc, nr_doc, subcontractor);

-- The design and subcontracted parts of a document: its total less the
-- subcontractors' values, what was collected for each part and what is left.
create or replace function o_doc_subcontractor_totaluri(pdata_doc date, ptip_doc text, pnr_doc text)
returns table (val_doc_proiectare numeric(18,2), val_doc_subc numeric(18,2), val_doc_inc_proiectare numeric(18,2),
               val_doc_subc_plati numeric(18,2), val_doc_rest_proiectare numeric(18,2), val_doc_rest_subc numeric(18,2))
language sql stable as $$
  select (v.val_mon - v.subc)::numeric(18,2), v.subc::numeric(18,2), (v.inc - v.plati)::numeric(18,2),
         v.plati::numeric(18,2), (v.val_mon - v.subc - v.inc + v.plati)::numeric(18,2), (v.subc - v.plati)::numeric(18,2)
    from (select coalesce(d.val_mon, 0) as val_mon, coalesce(d.val_mon_inc, 0) as inc,
                 coalesce((select sum(s.val) from doc_subcontractor s
                            where (s.data_doc, s.tip_doc, s.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc)), 0) as subc,
                 coalesce((select sum(p.val) from doc_subcontractor_plata p
                            where (p.data_doc, p.tip_doc, p.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc)), 0) as plati
            from doc d where (d.data_doc, d.tip_doc, d.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)) v
$$;
