-- A delivery note's lines from the partner's sales history: the needs of the
-- supply period estimated from what the partner bought in an analysed period,
-- less what it received since a date, within the stock of the note's
-- warehouse. The rows are the session's own (an ordinary table keyed by
-- session) and name the document they were made for; the operator edits the
-- proposal before the lines are written. A session holds one proposal: the
-- windows of one program share it, so a search for another document replaces
-- it and the first document's lines are then refused rather than written
-- from the other's proposal.
--
-- Refusals (db/ERRORS.md), all QR001:
--   "Perioada de analiza nu este corecta"  "Perioada de aprovizionare nu este corecta"
--   "Documentul nu are partener, nu se poate analiza necesarul"
--   "Documentul nu are magazie sursa, nu se poate analiza necesarul"
--   "Avizul este operat in stoc sau anulat, nu se genereaza pozitii" (a delivery note;
--   "Documentul ..." for the other kinds, such as the invoice)
--   "Nu exista cantitati propuse, nu se genereaza pozitii"
--   "Propunerea de necesar este a documentului <tip> <nr> din <data>; apasati Cauta pentru acest document"

create table if not exists tempnecesar (
  cheie bigint generated always as identity,
  session_key text not null default qir_session_key(),
  -- the document the proposal was made for: its lines are written only from
  -- its own proposal
  data_doc date,
  tip_doc varchar(7),
  nr_doc varchar(15),
  data_incep_crt date,
  data_sf_crt date,
  articol varchar(300),
  magazie_sursa varchar(5),
  stoc_crt_pl numeric(20,6),
  stoc_crt_sediu numeric(20,6),
  cant_statistica numeric(20,6),
  cant_total numeric(20,6),
  cant_de_livrat numeric(20,6),
  cant_propus numeric(20,6),
  autori varchar(300),
  pret_amanunt numeric(20,4),
  producator varchar(100),
  an_aparitie_carte integer,
  cod_art text,
  isbn_carte text,
  constraint tempnecesar_pk primary key (cheie)
);
create index if not exists tempnecesar_sesiune on tempnecesar (session_key);

-- The rows of the note's needs, one per article the partner bought in the
-- analysed period on operated, not cancelled delivery notes and invoices:
--   cant_total      what it bought in the analysed period;
--   cant_statistica that quantity over the days of the supply period (pro rata, 2 decimals);
--   cant_de_livrat  the estimate less what the partner received since pdata_stoc (not below 0);
--   stoc_crt_pl     the stock of the note's warehouse (and those under it), stoc_crt_sediu of all;
--   cant_propus     what is to deliver, within the warehouse's stock.
create function o_gen_generare_necesar_aprovizionat_qz(pdata_incep_crt date, pdata_sf_crt date,
                                                       pdata_incep_analiza date, pdata_sf_analiza date,
                                                       pdata_doc date, ptip_doc text, pnr_doc text, pdata_stoc date)
returns integer
language plpgsql as $$
declare
  d doc;
  vmag varchar[];
  vn integer;
begin
  if pdata_incep_analiza is null or pdata_sf_analiza is null or pdata_sf_analiza < pdata_incep_analiza then
    raise exception using errcode = 'QR001', message = 'Perioada de analiza nu este corecta';
  end if;
  if pdata_incep_crt is null or pdata_sf_crt is null or pdata_sf_crt < pdata_incep_crt then
    raise exception using errcode = 'QR001', message = 'Perioada de aprovizionare nu este corecta';
  end if;
  d := o_doc_antet(pdata_doc, ptip_doc, pnr_doc);
  -- the needs are the partner's, within the stock of the document's warehouse
  if coalesce(btrim(d.partener), '') = '' then
    raise exception using errcode = 'QR001', message = 'Documentul nu are partener, nu se poate analiza necesarul';
  end if;
  if coalesce(btrim(d.magazie_sursa), '') = '' then
    raise exception using errcode = 'QR001', message = 'Documentul nu are magazie sursa, nu se poate analiza necesarul';
  end if;
  select array_agg(m) into vmag from o_stoc_magazii(d.magazie_sursa) m;
  delete from tempnecesar where session_key = qir_session_key();
  insert into tempnecesar (data_doc, tip_doc, nr_doc, data_incep_crt, data_sf_crt, articol, magazie_sursa,
                           stoc_crt_pl, stoc_crt_sediu, cant_statistica, cant_total, cant_de_livrat, cant_propus,
                           autori, pret_amanunt, producator, an_aparitie_carte, cod_art, isbn_carte)
  select d.data_doc, d.tip_doc, d.nr_doc, pdata_incep_crt, pdata_sf_crt, v.articol, d.magazie_sursa, s.pl, s.sediu, v.stat, v.total,
         greatest(v.stat - v.primit, 0), least(greatest(v.stat - v.primit, 0), greatest(s.pl, 0)),
         a.autor_carte, a.pret_amanunt, a.producator, a.an_aparitie_carte, a.cod_art, a.isbn_carte
    from (select p.articol,
                 sum(p.cant) filter (where h.data_doc between pdata_incep_analiza and pdata_sf_analiza) as total,
                 round(coalesce(sum(p.cant) filter (where h.data_doc between pdata_incep_analiza and pdata_sf_analiza), 0)
                       * (pdata_sf_crt - pdata_incep_crt + 1) / (pdata_sf_analiza - pdata_incep_analiza + 1), 2) as stat,
                 coalesce(sum(p.cant) filter (where pdata_stoc is not null and h.data_doc >= pdata_stoc), 0) as primit
            from doc h
            join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc) = (h.data_doc, h.tip_doc, h.nr_doc)
           where h.tip_doc in ('AVZ_C', 'FactCI') and h.partener = d.partener and h.data_stoc is not null
             and h.data_anulare is null and (h.data_doc, h.tip_doc, h.nr_doc) <> (pdata_doc, ptip_doc, pnr_doc)
           group by p.articol) v
    join articol a on a.articol = v.articol
   cross join lateral (select coalesce(sum(l.cant_sold) filter (where l.magazie_sursa = any (vmag)), 0) as pl,
                              coalesce(sum(l.cant_sold), 0) as sediu
                         from view_stoc_lot l where l.articol = v.articol) s
   where v.total is not null
   order by v.articol;
  get diagnostics vn = row_count;
  return vn;
end $$;

-- The header of a document that takes new lines, locked: refused with
-- `pmesaj` when it is operated in stock or cancelled.
create function o_doc_antet_deschis(pdata_doc date, ptip_doc text, pnr_doc text, pmesaj text) returns doc
language plpgsql as $$
declare
  d doc;
begin
  d := o_doc_antet(pdata_doc, ptip_doc, pnr_doc, true);
  if d.data_stoc is not null or d.data_anulare is not null then
    raise exception using errcode = 'QR001', message = pmesaj;
  end if;
  return d;
end $$;

-- The document's lines from the session's proposal, at the articles' sale
-- prices, numbered after its last line. The proposal must be this
-- document's (the windows of one program share it). It is what the document
-- is to hold of each article: what the document holds already (typed, or
-- written by another operator's proposal meanwhile) is not written again.
-- The header is locked before it is checked, so a document being operated in
-- stock, or a second generation into it, is waited for: the first is then
-- refused, the second finds the need covered.
create function o_gen_generare_factci_din_istoric_vanzari(pdata_doc date, ptip_doc text, pnr_doc text)
returns integer
language plpgsql as $$
declare
  vn integer;
  valt tempnecesar;
begin
  perform o_doc_antet_deschis(pdata_doc, ptip_doc, pnr_doc,
                              case when ptip_doc = 'AVZ_C' then 'Avizul' else 'Documentul' end
                                || ' este operat in stoc sau anulat, nu se genereaza pozitii');
  select * into valt from tempnecesar t
   where t.session_key = qir_session_key()
     and (t.data_doc, t.tip_doc, t.nr_doc) is distinct from (pdata_doc, ptip_doc, pnr_doc)
   limit 1;
  if found then
    raise exception using errcode = 'QR001',
      message = format('Propunerea de necesar este a documentului %s %s din %s; apasati Cauta pentru acest document',
                       valt.tip_doc, valt.nr_doc, to_char(valt.data_doc, 'DD.MM.YYYY'));
  end if;
  insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva)
  select pdata_doc, ptip_doc, pnr_doc,
         coalesce((select max(p.scv) from doc_poz p
                    where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)), 0)
           + row_number() over (order by x.articol, x.cheie),
         x.articol, i.um, x.cant, coalesce(a.pret_vanz_lei, 0), i.proc_tva
    from (select t.articol, min(t.cheie) as cheie,
                 sum(t.cant_propus) - coalesce((select sum(p.cant) from doc_poz p
                                                 where (p.data_doc, p.tip_doc, p.nr_doc) = (pdata_doc, ptip_doc, pnr_doc)
                                                   and p.articol = t.articol), 0) as cant
            from tempnecesar t
           where t.session_key = qir_session_key() and coalesce(t.cant_propus, 0) > 0
           group by t.articol) x
    join articol a on a.articol = x.articol
   cross join lateral o_articol_linie_implicit(x.articol) i
   where x.cant > 0
   order by x.articol, x.cheie;
  get diagnostics vn = row_count;
  if vn = 0 then
    raise exception using errcode = 'QR001', message = 'Nu exista cantitati propuse, nu se genereaza pozitii';
  end if;
  return vn;
end $$;
