-- What is still to invoice of a source line: the lines an invoice line may
-- name as its origin (data_doc_initial, tip_doc_initial, nr_doc_initial,
-- scv_initial) with their value still open.
--
-- A source line's value is cant x pret (exact). The lines of valid
-- (not cancelled) client invoices that name it take from it:
-- - a contract, order or delivery-note line (any document that is not an
--   invoice) is consumed by the invoices drawn from it: the rest is its value
--   less theirs;
-- - an invoice line (an advance, a guarantee, a line later reduced) is closed
--   by the lines that reverse it (negative values): the rest is its value
--   plus theirs; a line that itself reverses an invoice line has nothing
--   left of its own.
-- The editors' source-line picker keeps the lines with |val_ramasa| > 0.01.

create or replace view view_oferta_doc_initial as
with luat as (
  select x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial, x.scv_initial,
         sum(coalesce(x.cant, 0) * coalesce(x.pret, 0)) as valoare
    from doc_poz x
    join doc d on d.data_doc = x.data_doc and d.tip_doc = x.tip_doc and d.nr_doc = x.nr_doc
   where x.tip_doc in ('FactCI', 'FactCE') and x.tip_doc_initial is not null and d.data_anulare is null
   group by 1, 2, 3, 4
)
select p.data_doc, p.tip_doc, p.nr_doc, p.scv,
       coalesce(p.cant, 0) * coalesce(p.pret, 0) as valoare,
       coalesce(l.valoare, 0) as valoare_facturata,
       case when p.tip_doc in ('FactCI', 'FactCE') and p.tip_doc_initial in ('FactCI', 'FactCE') then 0
            when p.tip_doc in ('FactCI', 'FactCE')
            then coalesce(p.cant, 0) * coalesce(p.pret, 0) + coalesce(l.valoare, 0)
            else coalesce(p.cant, 0) * coalesce(p.pret, 0) - coalesce(l.valoare, 0) end as val_ramasa
  from doc_poz p
  left join luat l
    on l.data_doc_initial = p.data_doc and l.tip_doc_initial = p.tip_doc
   and l.nr_doc_initial = p.nr_doc and l.scv_initial = p.scv;
