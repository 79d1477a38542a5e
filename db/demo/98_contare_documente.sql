-- The posting accounts of the demo's client documents, as a configured
-- company has them (what the editors' default posting proposes when a
-- document is saved): the header's document and VAT accounts from the rule
-- of its kind and currency, an invoice's client its own account in that
-- currency when the partner has one (a note keeps its rule's: its goods wait
-- on 418 for their invoice); each line's revenue account from its article (707
-- when the article has none) and, for the stock lines, its goods account
-- (the article's expense account, else 607). The rules name the
-- self-assessment account of reverse-charge VAT.
update regula_contare set conts_tva_inversa = '4426', conta_tva_inversa = '4426'
 where tip_doc in ('FactCI', 'FactCE', 'AVZ_C') and conts_tva_inversa is null;

update doc d
   set conts_doc = r.conts_doc, conta_doc = r.conta_doc, conts_doc_tva = r.conts_doc_tva,
       conta_doc_tva = r.conta_doc_tva
  from regula_contare r
 where r.tip_doc = d.tip_doc and r.moneda = coalesce(nullif(d.moneda, ''), 'Lei')
   and d.tip_doc in ('FactCI', 'FactCE', 'AVZ_C') and d.conts_doc is null;
update doc d
   set conts_doc = p.conts_client, conta_doc = p.conta_client
  from part_mon_conta p
  join conta c on c.conts = p.conts_client and c.conta = p.conta_client
 where p.partener = d.partener and p.moneda = coalesce(nullif(d.moneda, ''), 'Lei')
   and d.tip_doc in ('FactCI', 'FactCE');

-- (an analytic of the chart: the article's own, else the first of its synthetic account)
update doc_poz p
   set conts_venit = x.conts,
       conta_venit = coalesce(x.conta, (select min(c.conta) from conta c where c.conts = x.conts))
  from articol a
 cross join lateral (select coalesce(a.conts_venit, '707') as conts,
                            case when a.conts_venit is not null then a.conta_venit end as conta) x
 where a.articol = p.articol and p.tip_doc in ('FactCI', 'FactCE', 'AVZ_C') and p.conts_venit is null;
update doc_poz p
   set conts = x.conts, conta = coalesce(x.conta, (select min(c.conta) from conta c where c.conts = x.conts))
  from articol a
 cross join lateral (select coalesce(a.conts_chelt, '607') as conts,
                            case when a.conts_chelt is not null then a.conta_chelt end as conta) x
 where a.articol = p.articol and coalesce(a.da_nu_stocabil, true)
   and p.tip_doc in ('FactCI', 'FactCE', 'AVZ_C') and p.conts is null;
-- a line whose synthetic account came without its analytic (the database
-- gives a line saved without a revenue account its article's, an article of
-- the demo names its synthetic accounts only): the article's analytic of
-- that account, else the first of the chart
update doc_poz p
   set conta_venit = coalesce(case when a.conts_venit = p.conts_venit then a.conta_venit end,
                              (select min(c.conta) from conta c where c.conts = p.conts_venit))
  from articol a
 where a.articol = p.articol and p.tip_doc in ('FactCI', 'FactCE', 'AVZ_C') and p.conts_venit is not null
   and p.conta_venit is null;
update doc_poz p
   set conta = coalesce(case when a.conts_chelt = p.conts then a.conta_chelt end,
                        (select min(c.conta) from conta c where c.conts = p.conts))
  from articol a
 where a.articol = p.articol and p.tip_doc in ('FactCI', 'FactCE', 'AVZ_C') and p.conts is not null
   and p.conta is null;
-- the purchase account a discharge credits: the article's analytic, else the
-- first of its synthetic account
update articol a set conta_cump = (select min(c.conta) from conta c where c.conts = a.conts_cump)
 where a.conts_cump is not null and a.conta_cump is null;
