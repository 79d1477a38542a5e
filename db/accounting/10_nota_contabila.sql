-- The accounting note of client documents (invoices, export invoices,
-- delivery notes), view view_contab_client: one row per entry, debit
-- (conts_doc, conta_doc) against credit (conts_coresp, conta_coresp), the
-- value in lei. Its readers filter it by the document's key; the report
-- period is not read.
--
-- Values in lei: each line's value and VAT are those of the invoice (the
-- line rounding of 20_valori.sql, in the document's currency), then times
-- the document's rate (its own rate, else the currency's rate of its date;
-- 1 for "Lei"), rounded to 2 decimals half to even, line by line. A line
-- without any rate gives a null value (the readers sum it as 0).
--
-- Entries of a document that is not cancelled (data_anulare null):
--  * revenue: document account (the client) against the line's revenue
--    account (conts_venit, conta_venit), which a billed line takes at save
--    from its article, else from the article's accounting group
--    (o_articol_linie_implicit); a line that still has none (an article
--    with neither) is given as "Lipsa cont de venit: <article>" with no
--    credit account, for the operator to type it on the line;
--  * advance lines (da_nu_avans): document account against the advance
--    account instead of revenue: the header's pair (conts_avans,
--    conta_avans), else the posting rule's of the kind and currency; their
--    VAT against the advance VAT account (header, else rule), else against
--    the document's VAT account. The settling of an advance on the final
--    invoice is a negative advance line: the same entry with a minus sign;
--  * VAT: document account against the document's VAT account (conts_doc_tva,
--    conta_doc_tva), the line's VAT; none for a reverse-charge line (its
--    VAT treatment, or the document's when the line has none, or the
--    treatment above it, carries a VATEX code of category "AE"): the client
--    accounts for that VAT;
--  * a document of the reverse-charge kind (tip_doc_fel "Taxare Inversa")
--    asks its client for the value without VAT: the VAT it shows is
--    self-assessed, posted on the self-assessment account of the posting
--    rule of its kind and currency (conts_tva_inversa, conta_tva_inversa;
--    4426 "TVA deductibila" when the rule has none) against the VAT account,
--    never on the client;
--  * guarantee retained by the client (val_mon_gar, val_mon_gar_tva of the
--    header): the guarantee account (conts_gar) and the guarantee VAT account
--    (conts_gar_tva) against the document account;
--  * stock cost, for a document operated in stock: each line's goods account
--    (its expense account, or the stock account of a note without invoice)
--    against the purchase account of the article, each take at its lot's
--    stock value in lei (o_stoc_lot_pret);
--  * the document's extra entries (doc_contare).
-- A storno (negative quantities or prices) gives the same entries with a
-- minus sign. An entry whose value is zero is not given.
alter table regula_contare add column if not exists conts_tva_inversa varchar(7),
  add column if not exists conta_tva_inversa varchar(25);

create view view_contab_client as
with d as not materialized (
  select d.data_doc, d.tip_doc, d.nr_doc, d.partener, d.eu_punct_lucru, d.data_stoc, d.tip_tratare_tva,
         d.conts_doc, d.conta_doc, d.conts_doc_tva, d.conta_doc_tva, d.conts_gar, d.conta_gar,
         coalesce(d.tip_doc_fel, '') = 'Taxare Inversa' as taxare_inversa,
         case when r.conts_tva_inversa is not null then r.conts_tva_inversa else '4426' end as conts_tva_inversa,
         case when r.conts_tva_inversa is not null then r.conta_tva_inversa else '4426' end as conta_tva_inversa,
         d.conts_gar_tva, d.conta_gar_tva, d.val_mon_gar, d.val_mon_gar_tva,
         case when d.conts_avans is not null then d.conts_avans else r.conts_avans end as conts_avans,
         case when d.conts_avans is not null then d.conta_avans else r.conta_avans end as conta_avans,
         coalesce(d.conts_avans_tva, r.conts_avans_tva, d.conts_doc_tva) as conts_avans_tva,
         case when d.conts_avans_tva is not null then d.conta_avans_tva
              when r.conts_avans_tva is not null then r.conta_avans_tva
              else d.conta_doc_tva end as conta_avans_tva,
         case when coalesce(nullif(d.moneda, ''), 'Lei') = 'Lei' then 1::numeric
              else coalesce(nullif(d.curs, 0),
                            (select c.curs_bnr from curs c where c.moneda = d.moneda and c.data_curs = d.data_doc))
         end as curs_lei
    from doc d
    left join regula_contare r on r.tip_doc = d.tip_doc and r.moneda = coalesce(nullif(d.moneda, ''), 'Lei')
   where d.data_anulare is null
), poz as not materialized (
  select d.*, p.scv, p.articol, p.conts, p.conta, p.conts_venit, p.conta_venit, p.da_nu_avans,
         o_round_half_even(o_doc_poz_val(p.cant, p.pret) * d.curs_lei, 2) as val_lei,
         case when coalesce(v.vatex_categ_code, '') = 'AE' then 0::numeric
              else o_round_half_even(o_doc_poz_val_tva(p.cant, p.pret, p.proc_tva) * d.curs_lei, 2)
         end as tva_lei
    from d
    join doc_poz p on p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc
    left join tip_tratare_tva t on t.tip_tratare_tva = coalesce(p.tip_tratare_tva, d.tip_tratare_tva)
    left join tip_tratare_tva ts on ts.tip_tratare_tva = t.tip_tratare_tva_sup
    left join vatex_eu v on v.vatex_code = coalesce(t.vatex_code, ts.vatex_code)
)
select data_doc, tip_doc, nr_doc, conts_doc, conta_doc,
       case when da_nu_avans then conts_avans else conts_venit end as conts_coresp,
       case when da_nu_avans then conta_avans else conta_venit end as conta_coresp,
       val_lei as val_poz_lei,
       case when da_nu_avans then 'Avans '
            when nullif(conts_venit, '') is null then 'Lipsa cont de venit: '
            else 'Venit ' end || articol as explicatie,
       partener, eu_punct_lucru
  from poz where val_lei <> 0
union all
select data_doc, tip_doc, nr_doc,
       case when taxare_inversa then conts_tva_inversa else conts_doc end,
       case when taxare_inversa then conta_tva_inversa else conta_doc end,
       case when da_nu_avans then conts_avans_tva else conts_doc_tva end,
       case when da_nu_avans then conta_avans_tva else conta_doc_tva end,
       tva_lei, case when da_nu_avans then 'TVA avans ' else 'TVA ' end
                || case when taxare_inversa then 'taxare inversa ' else '' end || articol, partener, eu_punct_lucru
  from poz where tva_lei <> 0
union all
select data_doc, tip_doc, nr_doc, conts_gar, conta_gar, conts_doc, conta_doc,
       o_round_half_even(val_mon_gar * curs_lei, 2), 'Garantie', partener, eu_punct_lucru
  from d where val_mon_gar <> 0
union all
select data_doc, tip_doc, nr_doc, conts_gar_tva, conta_gar_tva, conts_doc, conta_doc,
       o_round_half_even(val_mon_gar_tva * curs_lei, 2), 'TVA garantie', partener, eu_punct_lucru
  from d where val_mon_gar_tva <> 0
union all
select poz.data_doc, poz.tip_doc, poz.nr_doc, poz.conts, poz.conta, a.conts_cump, a.conta_cump,
       round(sum(s.cant * coalesce(o_stoc_lot_pret(s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i), 0)), 2), 'Descarcare ' || poz.articol,
       poz.partener, poz.eu_punct_lucru
  from poz
  join doc_poz_stoc s on s.data_doc_e = poz.data_doc and s.tip_doc_e = poz.tip_doc and s.nr_doc_e = poz.nr_doc
                     and s.scv_e = poz.scv
  left join articol a on a.articol = poz.articol
 where poz.data_stoc is not null
 group by poz.data_doc, poz.tip_doc, poz.nr_doc, poz.scv, poz.conts, poz.conta, a.conts_cump, a.conta_cump,
          poz.articol, poz.partener, poz.eu_punct_lucru
union all
select c.data_doc, c.tip_doc, c.nr_doc, c.conts_db, c.conta_db, c.conts_cr, c.conta_cr, c.valoare_lei,
       c.explicatie, d.partener, d.eu_punct_lucru
  from doc_contare c
  join doc d on d.data_doc = c.data_doc and d.tip_doc = c.tip_doc and d.nr_doc = c.nr_doc;
