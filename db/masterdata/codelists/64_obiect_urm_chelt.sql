-- Groups and subgroups of the cost-tracking objects (obiect_urm_chelt) and
-- the fixed assets (mifix) an object may be: the pick lists of the object's
-- columns. The fixed assets are kept by the accounting side of the suite and
-- only read here; an asset with an exit date is no longer in use.

create table if not exists tip_obiect_urm_chelt_grupa (
  tip_obiect_urm_chelt_grupa text primary key,
  discontinued boolean not null default false
);

create table if not exists tip_obiect_urm_chelt_subgrupa (
  tip_obiect_urm_chelt_subgrupa text primary key,
  discontinued boolean not null default false
);

create table if not exists mifix (
  nr_inv numeric(19,0) primary key,
  den_mif varchar(140),
  gr_mif varchar(2),
  stare_mif varchar(15),
  cod_locm varchar(10),
  respons_mif varchar(100),
  loc_chelt_postcalc varchar(25),
  gr_chelt_ven_postc varchar(25),
  com_int varchar(25),
  producator varchar(100),
  data_doc_ies date,
  tip_doc_ies varchar(7),
  nr_doc_ies varchar(15)
);
