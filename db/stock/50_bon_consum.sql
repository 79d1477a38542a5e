-- The consumption voucher's own tables and functions: the series of "SerieP"
-- (bsi), the reception commission of a document, and the copy of a document
-- under a new key.

-- Series of consumption vouchers ("SerieP").
create table bsi (
  bsi varchar(10) not null,
  discontinued boolean not null default false,
  constraint bsi_pkey primary key (bsi)
);

-- Members of a document's reception commission, in order (scv).
create table doc_comisie_receptie (
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  scv integer not null,
  nume_persoana varchar(100),
  functie varchar(100),
  obiect_responsabilitate varchar(200),
  constraint doc_comisie_receptie_pk primary key (data_doc, tip_doc, nr_doc, scv),
  constraint doc_comisie_receptie_doc_fk foreign key (data_doc, tip_doc, nr_doc)
    references doc on update cascade on delete cascade
);

-- Copies a document (header and lines) under a new key, issued by the given
-- operator for the given work point, warehouse, internal order, location and
-- journal. The copy is a new, unoperated document: its stock, printing,
-- cancelling and closing marks are cleared and data_crono is now; a client
-- document in a foreign currency takes the rate of its new date. An empty
-- number is numbered by the database (o_doc_numerotare); the copy's key is
-- returned as its row. Refused when the new key exists.
create function o_gen_copiere_doc(data_doc date, tip_doc text, nr_doc text, emitent text, operator text,
                                  eu_punct_lucru text, mag text, com_int text, loc text,
                                  data_doc_sursa date, tip_doc_sursa text, nr_doc_sursa text, jurnal text)
returns table (o_data_doc date, o_tip_doc varchar, o_nr_doc varchar)
language plpgsql as $$
declare
  s doc;
  n doc;
  vcols text;
begin
  -- the source first: a second copy under the same number waits here and
  -- then finds the first's copy, refused by the check below
  select * into s from doc d
   where d.data_doc = $10 and d.tip_doc = $11 and d.nr_doc = $12
     for update;
  if not found then
    raise exception using errcode = 'QR001',
      message = format('Documentul sursa %s %s din %s nu exista.', $11, $12, to_char($10, 'DD.MM.YYYY'));
  end if;
  if coalesce(btrim($3), '') <> '' and exists (select from doc d where d.data_doc = $1 and d.tip_doc = $2
                                                  and d.nr_doc = $3) then
    raise exception using errcode = 'QR001',
      message = format('Documentul %s %s din %s exista deja', $2, $3, to_char($1, 'DD.MM.YYYY'));
  end if;
  n := s;
  n.data_doc := $1; n.tip_doc := $2; n.nr_doc := nullif(btrim(coalesce($3, '')), '');
  n.emitent := $4; n.operator := $5; n.eu_punct_lucru := $6; n.magazie_sursa := $7;
  n.com_int := $8; n.loc := $9; n.jurnal := $13;
  n.doc_id := null;
  n.data_stoc := null; n.da_nu_scazut_total_stoc := false; n.data_listare := null;
  n.data_anulare := null; n.data_edi := null; n.data_inchidere := null;
  n.data_crono := localtimestamp;
  -- a client document in a foreign currency at the rate of the copy's own
  -- date (refused when there is none)
  if n.tip_doc in ('AVZ_C', 'FactCI', 'FactCE', 'Cmd_C') then
    n.curs := o_curs_doc(n.moneda, null, n.data_doc);
  end if;
  -- every column but the identity, through the row (the numbering trigger
  -- numbers an empty nr_doc)
  select string_agg(quote_ident(a.attname), ', ' order by a.attnum) into vcols
    from pg_attribute a
   where a.attrelid = 'doc'::regclass and a.attnum > 0 and not a.attisdropped and a.attname <> 'doc_id';
  execute format('insert into doc (%s) select %s from (select ($1).*) r returning *', vcols, vcols)
    into n using n;
  select string_agg(quote_ident(a.attname), ', ' order by a.attnum) into vcols
    from pg_attribute a
   where a.attrelid = 'doc_poz'::regclass and a.attnum > 0 and not a.attisdropped
     and a.attname not in ('data_doc', 'tip_doc', 'nr_doc') and a.attidentity = '' and a.attgenerated = '';
  execute format('insert into doc_poz (data_doc, tip_doc, nr_doc, %s) select $1, $2, $3, %s from doc_poz p '
                 'where p.data_doc = $4 and p.tip_doc = $5 and p.nr_doc = $6 order by p.scv', vcols, vcols)
    using n.data_doc, n.tip_doc, n.nr_doc, s.data_doc, s.tip_doc, s.nr_doc;
  return query select n.data_doc, n.tip_doc, n.nr_doc;
end $$;
