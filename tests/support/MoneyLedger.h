#pragma once
// The money ledger of client invoices, written from the raw tables (the
// totals of the lines, settlements, storno links), independently of the
// kept totals and of the rest functions:
//  * an invoice not cancelled and not negative owes its value (without the
//    VAT on a reverse-charge invoice) less its settlements (of financial
//    documents not cancelled, foreseen ones included) less what reduces it
//    plus what it reduces: never below 0, to the ban, but by what may be
//    taken past the rest: card payments and vouchers (the terminal's
//    amount), and the foreseen collections (promissory notes, cheques)
//    by no more than the settlements through a debtor settled (they leave
//    them out of their rest). What the other settlements took alone stays
//    within what is owed: a card-paid invoice lowered below what its cash
//    settled shows. The ledger's bound is what those payments brought;
//    what each took past the rest when it was written
//    (doc_fin.val_com_peste_rest) is the check at commit's closer bound: an
//    invoice lowered after a card paid it whole reads here as one the card
//    paid past a smaller rest, and stays the check at commit's to refuse
//    (its tests assert the refusal);
//  * nor beyond what it owes, in its own sign: a black invoice's rest (what
//    is paid back counted back) never above its value, a red one's
//    between its value and 0;
//  * a red (negative) invoice gives through its storno links no more than
//    its own value (without the VAT on a reverse-charge invoice), and an
//    invoice that is not negative gives nothing through them;
//  * a cancelled invoice carries no settlement and no storno link;
//  * a storno link ties two invoices of one partner and one currency;
//  * what an invoice's valid credits reverse (red lines naming its lines,
//    the red invoices of its notes' returns, red invoices linked to it that
//    name none of its lines) never passes what it billed: in quantity and
//    value per line, per invoice in what its client owes. Counted by the
//    database's one count (o_fact_stornare, o_fact_stornare_totala), the
//    one its check at commit and its red copy read, over the invoices a
//    credit reaches.
#include "core/Connection.h"
#include "core/Result.h"
#include <QStringList>

namespace qir::test {

// A settlement whose two amounts disagree with the day's rates of its two
// documents (doc.curs; 1 for lei) by more than 1 %: val_fin in the financial
// document's currency against val_com in the invoice's (the fixtures type no
// agreed rate); in one currency, the two amounts by anything at all.
inline QStringList settlementRateViolations(Connection& c) {
    const Result r = c.exec(QStringLiteral(R"(
with s as (
  select f.tip_doc_fin, f.nr_doc_fin, f.tip_doc_com, f.nr_doc_com, f.val_fin, f.val_com,
         coalesce(nullif(x.moneda, ''), 'Lei') as m_fin, coalesce(nullif(d.moneda, ''), 'Lei') as m_com,
         case when coalesce(nullif(x.moneda, ''), 'Lei') = 'Lei' then 1 else nullif(x.curs, 0) end as c_fin,
         case when coalesce(nullif(d.moneda, ''), 'Lei') = 'Lei' then 1 else nullif(d.curs, 0) end as c_com
    from doc_fin f
    join doc x on (x.data_doc, x.tip_doc, x.nr_doc) = (f.data_doc_fin, f.tip_doc_fin, f.nr_doc_fin)
    join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = (f.data_doc_com, f.tip_doc_com, f.nr_doc_com)
), v as (
  select s.*, case when m_fin = m_com then val_fin else val_fin * c_fin end as a,
         case when m_fin = m_com then val_com else val_com * c_com end as b
    from s
)
select 'decontare ' || tip_doc_fin || ' ' || nr_doc_fin || ' -> ' || tip_doc_com || ' ' || nr_doc_com || ': '
       || trim_scale(val_fin) || ' ' || m_fin || ' x ' || coalesce(trim_scale(c_fin)::text, '?') || ' <> '
       || trim_scale(val_com) || ' ' || m_com || ' x ' || coalesce(trim_scale(c_com)::text, '?')
  from v
 where a is not null and b is not null
   and (abs(a - b) > 0.01 * greatest(abs(a), abs(b)) or (m_fin = m_com and a <> b))
)"));
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asString();
    return out;
}

// Client invoices reversed past what they billed (see above).
inline QStringList reversalViolations(Connection& c) {
    const Result r = c.exec(QStringLiteral(R"(
with k as (
  select d.data_doc, d.tip_doc, d.nr_doc
    from doc d
   where d.tip_doc in ('FactCI', 'FactCE') and d.data_anulare is null
     and (exists (select from doc_poz x
                   where (x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial) = (d.data_doc, d.tip_doc, d.nr_doc))
          or exists (select from o_fact_surse(d.data_doc, d.tip_doc, d.nr_doc) u
                       join doc_poz x on (x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial, x.scv_initial)
                                         = (u.data_doc_sursa, u.tip_doc_sursa, u.nr_doc_sursa, u.scv_sursa)
                      where x.cant < 0 or x.pret < 0)
          or exists (select from doc_dimin m
                      where (m.data_doc_negru, m.tip_doc_negru, m.nr_doc_negru) = (d.data_doc, d.tip_doc, d.nr_doc)))
)
select 'factura ' || k.tip_doc || ' ' || k.nr_doc || ' pozitia ' || r.scv || ' (' || r.articol || '): stornata '
       || trim_scale(r.cant_stornata) || ' din ' || trim_scale(r.cant) || ' facturat, valoarea '
       || trim_scale(r.val_stornata) || ' din ' || trim_scale(r.val)
  from k cross join lateral o_fact_stornare(k.data_doc, k.tip_doc, k.nr_doc) r
 where r.cant_stornata > r.cant or r.val_stornata > r.val
union all
select 'factura ' || k.tip_doc || ' ' || k.nr_doc || ': stornata ' || trim_scale(t.stornat) || ' din '
       || trim_scale(t.valoare) || ' facturat'
  from k cross join lateral o_fact_stornare_totala(k.data_doc, k.tip_doc, k.nr_doc) t
 where t.stornat > t.valoare
)"));
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asString();
    return out;
}

inline QStringList moneyViolations(Connection& c) {
    const Result r = c.exec(QStringLiteral(R"(
with fin as (
  select f.data_doc_com, f.tip_doc_com, f.nr_doc_com, sum(f.val_com) as v,
         coalesce(sum(f.val_com) filter (where f.tip_doc_fin in ('CardINC', 'B_Cadou', 'B_Masa', 'VOU_INC')), 0)
         + greatest(least(coalesce(sum(f.val_com) filter (where t.da_nu_fin_previz and t.sens_fin = 'INC'), 0),
                          coalesce(sum(f.val_com) filter (where coalesce(x.deb_cred, '') <> ''), 0)), 0)
           as peste_rest
    from doc_fin f
    join doc x on (x.data_doc, x.tip_doc, x.nr_doc) = (f.data_doc_fin, f.tip_doc_fin, f.nr_doc_fin)
    left join tip_doc t on t.tip_doc = f.tip_doc_fin
   where x.data_anulare is null
   group by 1, 2, 3
), negru as (
  select data_doc_negru, tip_doc_negru, nr_doc_negru, sum(val_dimin) as v, count(*) as n
    from doc_dimin group by 1, 2, 3
), rosu as (
  select data_doc_rosu, tip_doc_rosu, nr_doc_rosu, sum(val_dimin) as v, count(*) as n
    from doc_dimin group by 1, 2, 3
), f as (
  select d.data_doc, d.tip_doc, d.nr_doc, d.data_anulare, d.tip_doc_fel,
         l.val_mon as total, l.val_mon_tva as tva,
         coalesce(fin.v, 0) as incasat, coalesce(fin.peste_rest, 0) as peste_rest,
         coalesce(negru.v, 0) as diminuat, coalesce(negru.n, 0) as n_negru,
         coalesce(rosu.v, 0) as diminueaza, coalesce(rosu.n, 0) as n_rosu
    from doc d
    cross join lateral o_doc_totaluri_din_pozitii(d.data_doc, d.tip_doc, d.nr_doc) l
    left join fin on (fin.data_doc_com, fin.tip_doc_com, fin.nr_doc_com) = (d.data_doc, d.tip_doc, d.nr_doc)
    left join negru on (negru.data_doc_negru, negru.tip_doc_negru, negru.nr_doc_negru)
                       = (d.data_doc, d.tip_doc, d.nr_doc)
    left join rosu on (rosu.data_doc_rosu, rosu.tip_doc_rosu, rosu.nr_doc_rosu) = (d.data_doc, d.tip_doc, d.nr_doc)
   where d.tip_doc in ('FactCI', 'FactCE')
)
select 'factura ' || tip_doc || ' ' || nr_doc || ': rest '
       || round(case when tip_doc_fel = 'Taxare Inversa' then total - tva else total end - incasat - diminuat
                + diminueaza, 2) || ' sub 0, dincolo de ' || trim_scale(peste_rest) || ' incasat peste rest'
  from f
 where data_anulare is null and total >= 0
   and round(case when tip_doc_fel = 'Taxare Inversa' then total - tva else total end - incasat - diminuat
             + diminueaza, 2) < -peste_rest
union all
select 'factura in rosu ' || tip_doc || ' ' || nr_doc || ': diminueaza ' || diminueaza || ', peste valoarea '
       || -(case when tip_doc_fel = 'Taxare Inversa' then total - tva else total end)
  from f where total < 0 and diminueaza > -(case when tip_doc_fel = 'Taxare Inversa' then total - tva else total end)
union all
select 'factura ' || tip_doc || ' ' || nr_doc || ': diminueaza ' || diminueaza || ', dar valoarea ei ' || total
       || ' nu este negativa'
  from f where total >= 0 and diminueaza > 0
union all
select 'factura anulata ' || tip_doc || ' ' || nr_doc || ': incasat ' || incasat || ', legaturi storno '
       || (n_negru + n_rosu)
  from f where data_anulare is not null and (incasat <> 0 or n_negru + n_rosu > 0)
union all
select 'legatura ' || m.nr_doc_rosu || ' -> ' || m.nr_doc_negru || ': ' || coalesce(r.moneda, '') || '/'
       || coalesce(n.moneda, '') || ', ' || coalesce(r.partener, '') || '/' || coalesce(n.partener, '')
  from doc_dimin m
  join doc n on (n.data_doc, n.tip_doc, n.nr_doc) = (m.data_doc_negru, m.tip_doc_negru, m.nr_doc_negru)
  join doc r on (r.data_doc, r.tip_doc, r.nr_doc) = (m.data_doc_rosu, m.tip_doc_rosu, m.nr_doc_rosu)
 where r.tip_doc in ('FactCI', 'FactCE')
   and (coalesce(nullif(n.moneda, ''), 'Lei') <> coalesce(nullif(r.moneda, ''), 'Lei')
        or n.partener is distinct from r.partener)
union all
select 'factura ' || x.tip_doc || ' ' || x.nr_doc || ': rest ' || x.rest || ' dincolo de ce datoreaza ' || x.datorat
  from (select f.tip_doc, f.nr_doc,
               round(case when f.tip_doc_fel = 'Taxare Inversa' then f.total - f.tva else f.total end, 2) as datorat,
               round(case when f.tip_doc_fel = 'Taxare Inversa' then f.total - f.tva else f.total end - f.incasat
                     + 2 * coalesce((select sum(p.val_com) from doc_fin p
                                       join doc y on (y.data_doc, y.tip_doc, y.nr_doc)
                                                     = (p.data_doc_fin, p.tip_doc_fin, p.nr_doc_fin)
                                       join tip_doc t on t.tip_doc = p.tip_doc_fin
                                      where (p.data_doc_com, p.tip_doc_com, p.nr_doc_com)
                                            = (f.data_doc, f.tip_doc, f.nr_doc)
                                        and y.data_anulare is null and t.sens_fin = 'PL'), 0)
                     - f.diminuat + f.diminueaza, 2) as rest
          from f where f.data_anulare is null) x
 where (x.datorat >= 0 and x.rest > x.datorat) or (x.datorat < 0 and (x.rest > 0 or x.rest < x.datorat))
)"));
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asString();
    out << settlementRateViolations(c);
    out << reversalViolations(c);
    return out;
}

} // namespace qir::test
