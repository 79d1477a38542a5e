-- The checks and preparations of printing a client invoice: the lines sold
-- under their stock price, the transport codes of the e-Transport
-- declarations, the simplified ticketing print.
--
-- Refusals (class QR, db/ERRORS.md), all QR001: those of o_doc_antet
-- ("Documentul <tip> <nr> din <data> nu exista.").

-- ------------------------------------------------------------ lines sold at a loss

-- The lines of the last price check of each session (the price-loss window
-- lists the rows of its own session and invoice).
create table if not exists tverif_facturi (
  id bigint generated always as identity,
  session_key text not null default qir_session_key(),
  data_doc date,
  tip_doc varchar(7),
  nr_doc varchar(15),
  scv integer,
  articol varchar(300),
  cant numeric(20,6),
  pret_factura numeric(20,6),
  pret_stoc numeric(20,6),
  diferenta_pret numeric(20,6),
  pierdere numeric(20,4),
  constraint tverif_facturi_pk primary key (id)
);
create index if not exists tverif_facturi_sesiune on tverif_facturi (session_key, data_doc, tip_doc, nr_doc);

-- The stock price of an invoice line, in lei:
--   - the lots the line took (its doc_poz_stoc rows), weighted by the
--     quantity taken from each;
--   - else the lots its source line took (an invoice made from delivery
--     notes: the note's line moved the goods);
--   - else the article's stock price at the invoice's date in its warehouse
--     set (o_stoc_pret_retur: the newest lot, else the entry price), the
--     price a discharge would most likely meet;
--   - else unknown (null): the line is not checked.
create or replace function o_fact_pret_stoc_linie(pdata_doc date, ptip_doc text, pnr_doc text, pscv integer)
returns numeric
language sql stable as $$
  select coalesce(
    (select round(sum(s.cant * o_stoc_lot_pret(s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i)) / nullif(sum(s.cant), 0), 6)
       from doc_poz_stoc s
       join doc_poz l on l.data_doc = s.data_doc_i and l.tip_doc = s.tip_doc_i
                     and l.nr_doc = s.nr_doc_i and l.scv = s.scv_i
      where s.data_doc_e = pdata_doc and s.tip_doc_e = ptip_doc and s.nr_doc_e = pnr_doc and s.scv_e = pscv),
    (select round(sum(s.cant * o_stoc_lot_pret(s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i)) / nullif(sum(s.cant), 0), 6)
       from doc_poz p
       join doc_poz_stoc s on s.data_doc_e = p.data_doc_initial and s.tip_doc_e = p.tip_doc_initial
                          and s.nr_doc_e = p.nr_doc_initial and s.scv_e = p.scv_initial
       join doc_poz l on l.data_doc = s.data_doc_i and l.tip_doc = s.tip_doc_i
                     and l.nr_doc = s.nr_doc_i and l.scv = s.scv_i
      where p.data_doc = pdata_doc and p.tip_doc = ptip_doc and p.nr_doc = pnr_doc and p.scv = pscv),
    -- (o_stoc_pret_retur answers the line's own price when it knows none)
    (select nullif(o_stoc_pret_retur(pdata_doc, ptip_doc, pnr_doc, pscv), p.pret) from doc_poz p
      where p.data_doc = pdata_doc and p.tip_doc = ptip_doc and p.nr_doc = pnr_doc and p.scv = pscv))
$$;

-- The lines of the invoice sold under their stock price: every line of a
-- stockable article with a positive quantity whose price, in lei, is under
-- the line's stock price (o_fact_pret_stoc_linie). The session's rows of
-- tverif_facturi for the invoice are written anew: difference = stock price
-- - invoice price, loss = difference x quantity (2 decimals). pnr: their
-- number, 0 when none.
create or replace function o_verif_pret_scadere_facturi_din_stoc(pdatadoc date, ptipdoc text, pnrdoc text,
                                                                 out pnr integer)
language plpgsql as $$
declare
  d doc;
begin
  d := o_doc_antet(pdatadoc, ptipdoc, pnrdoc);
  delete from tverif_facturi
   where session_key = qir_session_key() and data_doc = pdatadoc and tip_doc = ptipdoc and nr_doc = pnrdoc;
  insert into tverif_facturi (data_doc, tip_doc, nr_doc, scv, articol, cant, pret_factura, pret_stoc,
                              diferenta_pret, pierdere)
  select x.data_doc, x.tip_doc, x.nr_doc, x.scv, x.articol, x.cant, x.pret_factura, x.pret_stoc,
         x.pret_stoc - x.pret_factura, round((x.pret_stoc - x.pret_factura) * x.cant, 2)
    from (select p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.articol, p.cant,
                 o_gen_fact_pret(coalesce(p.pret, 0), d.moneda, d.curs, 'Lei', 1) as pret_factura,
                 o_fact_pret_stoc_linie(p.data_doc, p.tip_doc, p.nr_doc, p.scv) as pret_stoc
            from doc_poz p
            join articol a on a.articol = p.articol and a.da_nu_stocabil
           where p.data_doc = pdatadoc and p.tip_doc = ptipdoc and p.nr_doc = pnrdoc and p.cant > 0) x
   where x.pret_factura < x.pret_stoc
   order by x.scv;
  get diagnostics pnr = row_count;
end $$;

-- ------------------------------------------------------------ transport codes

-- The e-Transport declarations of the documents (written by the declaration
-- service); the newest code of a document is its transport code.
create table if not exists anaf_e_transp_actiuni (
  id bigint generated always as identity,
  data_doc date not null,
  tip_doc varchar(7) not null,
  nr_doc varchar(15) not null,
  uit varchar(50),
  data_actiune timestamp not null default now(),
  constraint anaf_e_transp_actiuni_pk primary key (id)
);
create index if not exists anaf_e_transp_actiuni_doc on anaf_e_transp_actiuni (data_doc, tip_doc, nr_doc);

create or replace function o_doc_uit(pdata_doc date, ptip_doc text, pnr_doc text) returns text
language sql stable as $$
  select nullif(trim(a.uit), '') from anaf_e_transp_actiuni a
   where a.data_doc = pdata_doc and a.tip_doc = ptip_doc and a.nr_doc = pnr_doc
     and nullif(trim(a.uit), '') is not null
   order by a.data_actiune desc, a.id desc
   limit 1
$$;

-- ------------------------------------------------------------ simplified print

-- Prepares the simplified ticketing print of an invoice. The simplified
-- template reads the invoice's own rows; nothing is to be prepared beyond
-- the invoice existing.
create or replace function o_ticketing_print_doc_simplificat(pdatadoc date, ptipdoc text, pnrdoc text)
returns void
language plpgsql as $$
begin
  perform o_doc_antet(pdatadoc, ptipdoc, pnrdoc);
end $$;

-- ------------------------------------------------------------ tourism contract

-- A text made safe inside HTML.
create or replace function o_html_text(ptext text) returns text
language sql immutable as $$
  select replace(replace(replace(replace(coalesce(ptext, ''), '&', '&amp;'), '<', '&lt;'), '>', '&gt;'), '"', '&quot;')
$$;

-- The travel contract of a client invoice of a travel agency (an own
-- company with a tourism licence), as one HTML text: the agency with its
-- licence, the tourist (the invoice's delegate, else its partner), the
-- package (the invoice's first line) and its price.
create or replace view views_firmeturism_contract_turist_html as
select d.data_doc, d.nr_doc, l.articol, d.val_mon, d.moneda,
       coalesce(nullif(trim(d.delegat_nume), ''), d.partener) as ci_nume,
       e.cod_cci as cod_cci_eu,
       concat_ws(' ', nullif(e.reg_comert_nr_ord, ''), 'licenta turism ' || e.nr_licenta_turism) as reg_comert_eu_concat,
       '<!DOCTYPE html>' || chr(10) || '<html><head><meta charset="utf-8"><title>Contract nr. '
       || o_html_text(d.nr_doc) || '</title></head><body>' || chr(10)
       || '<h1>Contract de comercializare a pachetului de servicii turistice</h1>' || chr(10)
       || '<p>Nr. ' || o_html_text(d.nr_doc) || ' din ' || to_char(d.data_doc, 'dd.mm.yyyy') || '</p>' || chr(10)
       || '<p>Agentia: ' || o_html_text(e.eu) || ', CIF ' || o_html_text(e.cod_cci)
       || coalesce(', Reg. Com. ' || o_html_text(nullif(e.reg_comert_nr_ord, '')), '')
       || ', licenta de turism nr. ' || o_html_text(e.nr_licenta_turism) || '</p>' || chr(10)
       || '<p>Turist: ' || o_html_text(coalesce(nullif(trim(d.delegat_nume), ''), d.partener)) || '</p>' || chr(10)
       || '<p>Pachet: ' || o_html_text(l.articol) || '</p>' || chr(10)
       || '<p>Pret total: ' || to_char(coalesce(d.val_mon, 0), 'FM999999999990.00') || ' ' || o_html_text(d.moneda) || '</p>'
       || chr(10) || '</body></html>' as text_html
  from doc d
 cross join (select * from eu limit 1) e
  left join lateral (select p.articol from doc_poz p
                      where p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc
                      order by p.scv limit 1) l on true
 where d.tip_doc = 'FactCI' and nullif(trim(e.nr_licenta_turism), '') is not null;
