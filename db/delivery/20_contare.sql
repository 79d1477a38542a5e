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

-- The accounting note of a client document, one row per entry, in lei:
--  * revenue: the document account (debit) against each line's revenue
--    account (credit), the line's value at the document's rate;
--  * VAT: the document account against the document's VAT account, the
--    line's VAT;
--  * stock cost, for a document operated in stock: each line's goods account
--    (its expense account, or the stock account of a note without invoice)
--    against the purchase account of the article, at the price of the lots
--    taken;
--  * the document's extra entries (doc_contare).
-- A line whose value is zero gives no revenue and no VAT row. Filtered by
-- the document's key by its readers; the period is not read.
create view view_contab_client as
with poz as (
  select d.data_doc, d.tip_doc, d.nr_doc, d.partener, d.eu_punct_lucru, d.conts_doc, d.conta_doc,
         d.conts_doc_tva, d.conta_doc_tva, d.data_stoc, p.scv, p.articol, p.conts, p.conta,
         p.conts_venit, p.conta_venit,
         round(coalesce(p.cant, 0) * coalesce(p.pret, 0) * coalesce(d.curs, 1), 2) as val_lei,
         round(round(coalesce(p.cant, 0) * coalesce(p.pret, 0) * coalesce(d.curs, 1), 2)
               * coalesce(p.proc_tva, 0) / 100, 2) as tva_lei
    from doc d
    join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc
   where d.data_anulare is null
)
select data_doc, tip_doc, nr_doc, conts_doc, conta_doc, conts_venit as conts_coresp, conta_venit as conta_coresp,
       val_lei as val_poz_lei, 'Venit ' || articol as explicatie, partener, eu_punct_lucru
  from poz where val_lei <> 0
union all
select data_doc, tip_doc, nr_doc, conts_doc, conta_doc, conts_doc_tva, conta_doc_tva,
       tva_lei, 'TVA ' || articol, partener, eu_punct_lucru
  from poz where tva_lei <> 0
union all
select poz.data_doc, poz.tip_doc, poz.nr_doc, poz.conts, poz.conta, a.conts_cump, a.conta_cump,
       round(sum(s.cant * coalesce(s.pret_lot, i.pret * coalesce(di.curs, 1))), 2), 'Descarcare ' || poz.articol,
       poz.partener, poz.eu_punct_lucru
  from poz
  join doc_poz_stoc s on s.data_doc_e = poz.data_doc and s.tip_doc_e = poz.tip_doc and s.nr_doc_e = poz.nr_doc
                     and s.scv_e = poz.scv
  join doc_poz i on i.data_doc = s.data_doc_i and i.tip_doc = s.tip_doc_i and i.nr_doc = s.nr_doc_i and i.scv = s.scv_i
  join doc di on di.data_doc = i.data_doc and di.tip_doc = i.tip_doc and di.nr_doc = i.nr_doc
  left join articol a on a.articol = poz.articol
 where poz.data_stoc is not null
 group by poz.data_doc, poz.tip_doc, poz.nr_doc, poz.scv, poz.conts, poz.conta, a.conts_cump, a.conta_cump,
          poz.articol, poz.partener, poz.eu_punct_lucru
union all
select c.data_doc, c.tip_doc, c.nr_doc, c.conts_db, c.conta_db, c.conts_cr, c.conta_cr, c.valoare_lei,
       c.explicatie, d.partener, d.eu_punct_lucru
  from doc_contare c
  join doc d on d.data_doc = c.data_doc and d.tip_doc = c.tip_doc and d.nr_doc = c.nr_doc;
