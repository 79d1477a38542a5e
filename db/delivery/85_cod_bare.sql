-- The bar codes collected for a document (typed one by one or read from a
-- bar-code collector's file), turned into the document's lines once, while
-- it has none, and checked against its lines per article. A collected row
-- is numbered by the database after the document's last row, so a second
-- reading of the collector appends.
--
-- Refusals (db/ERRORS.md), all QR001:
--   "Documentul original are deja pozitii ! Se refuza inserarea!"
--   "In Doc_cod_bare exista coduri de bare pentru care nu s-a definit articol ... Se refuza inserarea!"
--   "Documentul este operat in stoc sau anulat, nu se insereaza pozitii"

create table doc_cod_bare (
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  scv integer not null,
  cod_bare text,
  cant numeric(20,6) not null default 0,
  constraint doc_cod_bare_pk primary key (data_doc, tip_doc, nr_doc, scv),
  constraint doc_cod_bare_doc_fk foreign key (data_doc, tip_doc, nr_doc) references doc
    on update cascade on delete cascade
);

-- One collected row: the quantity as read (pcant_citita), converted for an
-- article counted in boxes ("CUT": the box's units x the count). Answers
-- the row's number and, when the code names no single article or the box
-- has no size, the operator's text (the row is kept with quantity 0).
create function o_doc_cod_bare_ins(pdata_doc date, ptip_doc text, pnr_doc text, pcod_bare text,
                                   pcant_citita numeric, pconversie boolean, out scv integer, out mesaj text)
language plpgsql as $$
declare
  a articol;
  vn integer;
  vcant numeric := pcant_citita;
begin
  perform o_doc_antet(pdata_doc, ptip_doc, pnr_doc, true);
  if pconversie then
    select count(*) into vn from articol x where x.cod_bare = pcod_bare;
    if vn = 1 then
      select * into a from articol x where x.cod_bare = pcod_bare;
      if a.um_coresp = 'CUT' and a.coef_um_coresp is null then
        mesaj := 'Nu am gasit coef_um_coresp la articolul ' || a.articol || '!';
        vcant := 0;
      elsif a.um_coresp = 'CUT' then
        vcant := a.coef_um_coresp * pcant_citita;
      end if;
    else
      mesaj := 'Nu am gasit codul de bare ' || coalesce(pcod_bare, '') || '!';
      vcant := 0;
    end if;
  end if;
  select coalesce(max(c.scv), 0) + 1 into scv from doc_cod_bare c
   where (c.data_doc, c.tip_doc, c.nr_doc) = (pdata_doc, ptip_doc, pnr_doc);
  insert into doc_cod_bare (data_doc, tip_doc, nr_doc, scv, cod_bare, cant)
  values (pdata_doc, ptip_doc, pnr_doc, scv, pcod_bare, coalesce(vcant, 0));
end $$;

-- The document's lines from its collected rows: one line per row, numbered
-- as the row, at the article's sale price in lei, with the article's expense
-- and revenue accounts. Answers the number of lines.
create function o_doc_cod_bare_inserare(pdata_doc date, ptip_doc text, pnr_doc text) returns integer
language plpgsql as $$
declare
  vn integer;
begin
  perform o_doc_antet_deschis(pdata_doc, ptip_doc, pnr_doc,
                              'Documentul este operat in stoc sau anulat, nu se insereaza pozitii');
  if exists (select from doc_poz p where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)) then
    raise exception using errcode = 'QR001', message = 'Documentul original are deja pozitii ! Se refuza inserarea!';
  end if;
  -- a code of no article, or of several (the line's article would be a guess)
  if exists (select from doc_cod_bare c
              where (c.data_doc, c.tip_doc, c.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
                and (select count(*) from articol a where a.cod_bare = c.cod_bare) <> 1) then
    raise exception using errcode = 'QR001',
      message = 'In Doc_cod_bare exista coduri de bare pentru care nu s-a definit articol in nomenclatorul de '
                'articole/sau articolul nu are atribuit codul de bare! Se refuza inserarea!';
  end if;
  insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, conts, conta, conts_venit,
                       conta_venit)
  select c.data_doc, c.tip_doc, c.nr_doc, c.scv, a.articol, l.um, c.cant, a.pret_vanz_lei, l.proc_tva,
         l.conts, l.conta, l.conts_venit, l.conta_venit
    from doc_cod_bare c join articol a on a.cod_bare = c.cod_bare
   cross join lateral o_articol_linie_implicit(a.articol) l
   where (c.data_doc, c.tip_doc, c.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
   order by c.scv;
  get diagnostics vn = row_count;
  return vn;
end $$;
