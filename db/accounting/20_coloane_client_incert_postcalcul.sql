-- Columns of the sales and purchase journals (doc.col_jurnal_v names one).
create table col_jurnal_v (
  col_jurnal_v integer primary key,
  den_col_jurnal_v varchar(50),
  den_col_jurnal_c varchar(50),
  da_nu_jurn_v boolean not null default true,
  da_nu_jurn_c boolean not null default false,
  discontinued boolean not null default false
);

-- The uncertain-client accounts of an invoice: from data_cl_incert on, the
-- invoice's client is carried on the uncertain-client account.
create table doc_cl_incert (
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  data_cl_incert date not null,
  conts_cl_incert varchar(7),
  conta_cl_incert varchar(25),
  data_crono timestamp not null default localtimestamp(0),
  constraint doc_cl_incert_pk primary key (data_doc, tip_doc, nr_doc, data_cl_incert),
  constraint doc_cl_incert_doc_fk foreign key (data_doc, tip_doc, nr_doc) references doc
    on update cascade on delete cascade,
  constraint doc_cl_incert_cont_fk foreign key (conts_cl_incert, conta_cl_incert) references conta on update cascade
);

-- The split of one invoice line over cost objects for post-calculation:
-- each row a share (proc) or a value of the line, with the object's
-- internal order, location and cost group.
create table doc_poz_det_postc (
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  scv integer not null,
  scv_det integer not null,
  proc numeric(12,6),
  val_mon numeric(20,4),
  nr_obiect varchar(20) references obiect_urm_chelt on update cascade,
  com_int varchar(25) references com_int on update cascade,
  loc varchar(25) references loc on update cascade,
  gr_chelt_ven_postc varchar(25) references gr_chelt_ven_postc on update cascade,
  constraint doc_poz_det_postc_pk primary key (data_doc, tip_doc, nr_doc, scv, scv_det),
  constraint doc_poz_det_postc_poz_fk foreign key (data_doc, tip_doc, nr_doc, scv) references doc_poz
    on update cascade on delete cascade
);

-- Appends split rows to a line from pasted pairs (cost object, value), in
-- their order, all or none: each object must exist and be active; its
-- internal order, location and cost group go with it; scv_det continues
-- after the line's largest. Returns the number of rows added.
--
-- Refusals (errcode, message):
--   QR001 'Obiectul <nr_obiect> nu este introdus in baza de date!'
--   QR001 'Pozitia documentului nu exista!'
--   QR001 'Completati valoarea pentru obiectul <nr_obiect>!'
create or replace function o_doc_poz_det_postc_import(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer,
                                                      pobiecte text[], pvalori numeric[]) returns integer
language plpgsql as $$
declare
  v_next integer;
  v_obiect obiect_urm_chelt;
  i integer;
begin
  perform 1 from doc_poz
   where data_doc = pdata_doc and tip_doc = ptip_doc and nr_doc = pnr_doc and scv = pscv
     for update;
  if not found then
    raise exception using errcode = 'QR001', message = 'Pozitia documentului nu exista!',
      detail = format('%s %s din %s scv %s', ptip_doc, pnr_doc, pdata_doc, pscv);
  end if;
  select coalesce(max(scv_det), 0) + 1 into v_next from doc_poz_det_postc
   where data_doc = pdata_doc and tip_doc = ptip_doc and nr_doc = pnr_doc and scv = pscv;
  for i in 1 .. coalesce(array_length(pobiecte, 1), 0) loop
    select * into v_obiect from obiect_urm_chelt where nr_obiect = btrim(pobiecte[i]) and not discontinued;
    if not found then
      raise exception using errcode = 'QR001',
        message = format('Obiectul %s nu este introdus in baza de date!', btrim(pobiecte[i]));
    end if;
    if pvalori[i] is null then
      raise exception using errcode = 'QR001',
        message = format('Completati valoarea pentru obiectul %s!', v_obiect.nr_obiect);
    end if;
    insert into doc_poz_det_postc (data_doc, tip_doc, nr_doc, scv, scv_det, val_mon, nr_obiect, com_int, loc,
                                   gr_chelt_ven_postc)
    values (pdata_doc, ptip_doc, pnr_doc, pscv, v_next, pvalori[i], v_obiect.nr_obiect, v_obiect.com_int, v_obiect.loc,
            v_obiect.gr_chelt_ven_postc);
    v_next := v_next + 1;
  end loop;
  return coalesce(array_length(pobiecte, 1), 0);
end $$;
