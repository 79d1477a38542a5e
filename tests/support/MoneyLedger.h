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
//  * what an invoice's valid credits reverse never passes what it billed:
//    per billed line (a positive quantity at a price of 0 or more) in
//    quantity and in value without VAT (each credit line landing on what
//    its goods owe with VAT may pass its share of the value without VAT by
//    the cent its VAT's rounding moves, no more); per invoice in what its
//    client owes
//    (without VAT under reverse charge, 'Taxare Inversa'): its billed lines
//    less its own discounts, the lines of negative value that credit
//    nothing, whichever command wrote them, on the invoice or on the note it
//    came from. Its credits are the valid client-invoice lines of negative
//    value naming one of its lines, or naming a note line one of its lines
//    billed (its *_initial, or a cumulated line's doc_poz_surse), or a
//    return of that line (a line of the note's kind with a negative
//    quantity naming it): the return's red invoice (a red line cumulated
//    from several of them, doc_poz_surse, credits each for its share by
//    what it took of each, never wholly the one its *_initial names); each net of the lines
//    of positive value naming it in turn (a red copy of a red invoice, a
//    discount given back; a credit document's lines of positive value of a
//    discount article naming no line give back its share of the discount
//    too). A credit reverses goods when it credits a note
//    line or is at the billed price, else value only. A note line billed by
//    several lines gives its credits to each as far as the others cannot
//    take them. A red invoice linked to it in doc_dimin counts by what the
//    link takes beyond what its lines credit of it as they were written (a
//    red invoice its own red copy reversed whole after its link credits
//    nothing);
//  * per billed line, what its credits take (those naming it, those of the
//    note lines it billed and their returns, as above; what a link takes
//    beyond its red invoice's lines, shared among the invoice's lines as what
//    each has left) never passes what it owes: its value with VAT (without,
//    under reverse charge) less its shares of the discount lines that
//    discount it (doc_poz_discount), each net of what the credits give back
//    of that discount (a red copy's reversal of the discount line, a credit
//    document's discount lines naming no line), shared in proportion and to
//    the ban in the line's favour;
//  * each discount line (a line of negative value crediting nothing, on an
//    invoice billing goods) discounts goods lines of its invoice, whole or
//    the part of a cumulated line one source line brought, all of them
//    there (named by doc_poz_discount's rows, or by the rule a row gives:
//    the goods of a VAT rate, or all the goods, among the lines numbered up
//    to the rule's last, but for the lines a row names or leaves out); its
//    value without VAT and with VAT, each spread over them in
//    proportion to their value without VAT (a part: its quantity at the
//    line's price; to the cent) in cents of the invoice's currency by
//    largest remainder (each floored to the cent, the cents left one each to
//    the largest remainders, ties to the lower line, then source line), adds
//    up to it exactly;
//  * a red invoice whose lines credit an invoice is linked only to an
//    invoice whose lines it credits;
//  * every billed line names a revenue account, its article's (else its
//    article's accounting group's sales account) when the line has none
//    (revenueAccountViolations);
//  * a credit gives back VAT exactly when the invoice it credits charged
//    it: a valid client-invoice line of negative value naming a billed line
//    of another valid client invoice (directly, through the note line it
//    billed or a return of that note line, or among its source lines) is on
//    an invoice of the kind "Taxare Inversa" exactly when that one is, while
//    either line carries VAT.
// Written in its own SQL over doc, doc_poz, doc_poz_surse, doc_poz_discount
// and doc_dimin (the line values rounded as the invoice's total rounds
// them), never through the database's count of the same, which it checks.
// What credits take of an invoice is counted in the invoice's own currency
// (a credit in another currency at its rate over the invoice's, to 4
// decimals) and compared with what the invoice or its line owes to the
// cent: a EUR invoice credited in full owes 0.00 EUR, whatever the rates of
// its credits' days.
#include "core/Connection.h"
#include "core/Result.h"
#include "support/LedgerSql.h"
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

// Credits of another VAT treatment than the invoice whose line they credit
// (see above): "credit <nr>/<scv> (<kind>) of <nr>/<scv> (<kind>)".
inline QStringList creditTreatmentViolations(Connection& c) {
    const Result r = c.exec(QStringLiteral(R"(
with f as (
  select d.data_doc, d.tip_doc, d.nr_doc, coalesce(d.tip_doc_fel, '') as fel
    from doc d where d.tip_doc in ('FactCI', 'FactCE') and d.data_anulare is null
), c as (
  -- credit lines and each line they name: their *_initial, or each of their source lines
  select x.data_doc, x.tip_doc, x.nr_doc, x.scv, x.proc_tva, f.fel, n.d as n_data, n.t as n_tip, n.n as n_nr,
         n.s as n_scv
    from doc_poz x
    join f on (f.data_doc, f.tip_doc, f.nr_doc) = (x.data_doc, x.tip_doc, x.nr_doc)
   cross join lateral (
     select x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial, x.scv_initial
      where not exists (select from doc_poz_surse u where (u.data_doc, u.tip_doc, u.nr_doc, u.scv)
                                                           = (x.data_doc, x.tip_doc, x.nr_doc, x.scv))
     union all
     select u.data_doc_sursa, u.tip_doc_sursa, u.nr_doc_sursa, u.scv_sursa from doc_poz_surse u
      where (u.data_doc, u.tip_doc, u.nr_doc, u.scv) = (x.data_doc, x.tip_doc, x.nr_doc, x.scv)) n(d, t, n, s)
   where ((x.cant < 0 and coalesce(x.pret, 0) >= 0) or (x.cant > 0 and x.pret < 0)) and n.t is not null
), t as (
  -- a named return of a note line: the note line it returns
  select c.*, coalesce(r.data_doc_initial, c.n_data) as s_data, coalesce(r.tip_doc_initial, c.n_tip) as s_tip,
         coalesce(r.nr_doc_initial, c.n_nr) as s_nr, coalesce(r.scv_initial, c.n_scv) as s_scv
    from c
    left join doc_poz r on (r.data_doc, r.tip_doc, r.nr_doc, r.scv) = (c.n_data, c.n_tip, c.n_nr, c.n_scv)
                       and r.cant < 0 and r.tip_doc = r.tip_doc_initial and r.tip_doc not in ('FactCI', 'FactCE')
), b as (
  -- the billed lines named: a client invoice's line itself, or the lines billed from the note line
  select t.*, p.data_doc as b_data, p.tip_doc as b_tip, p.nr_doc as b_nr, p.scv as b_scv, p.proc_tva as b_tva
    from t join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (t.s_data, t.s_tip, t.s_nr, t.s_scv)
   where t.s_tip in ('FactCI', 'FactCE') and p.cant > 0 and coalesce(p.pret, 0) >= 0
  union all
  select t.*, p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.proc_tva
    from t join doc_poz p on (p.data_doc_initial, p.tip_doc_initial, p.nr_doc_initial, p.scv_initial)
                             = (t.s_data, t.s_tip, t.s_nr, t.s_scv)
   where t.s_tip not in ('FactCI', 'FactCE') and p.tip_doc in ('FactCI', 'FactCE') and p.cant > 0
     and coalesce(p.pret, 0) >= 0
     and not exists (select from doc_poz_surse u where (u.data_doc, u.tip_doc, u.nr_doc, u.scv)
                                                       = (p.data_doc, p.tip_doc, p.nr_doc, p.scv))
  union all
  select t.*, p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.proc_tva
    from t join doc_poz_surse u on (u.data_doc_sursa, u.tip_doc_sursa, u.nr_doc_sursa, u.scv_sursa)
                                   = (t.s_data, t.s_tip, t.s_nr, t.s_scv)
    join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (u.data_doc, u.tip_doc, u.nr_doc, u.scv)
   where t.s_tip not in ('FactCI', 'FactCE') and p.tip_doc in ('FactCI', 'FactCE') and p.cant > 0
     and coalesce(p.pret, 0) >= 0
)
select distinct 'credit ' || b.nr_doc || '/' || b.scv || ' (' || b.fel || ') al ' || b.b_nr || '/' || b.b_scv
       || ' (' || fb.fel || ')'
  from b
  join f fb on (fb.data_doc, fb.tip_doc, fb.nr_doc) = (b.b_data, b.b_tip, b.b_nr)
 where (b.fel = 'Taxare Inversa') <> (fb.fel = 'Taxare Inversa')
   and (coalesce(b.proc_tva, 0) > 0 or coalesce(b.b_tva, 0) > 0)
   and (b.b_data, b.b_tip, b.b_nr) <> (b.data_doc, b.tip_doc, b.nr_doc)
)"));
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asString();
    return out;
}

// Credits at another VAT rate than the billed line they credit (a valid
// client-invoice line of negative value naming a billed line of another
// valid client invoice: directly, through the note line it billed or a
// return of that note line, or among its source lines): "credit
// <nr>/<scv> (TVA <rate>) al <nr>/<scv> (TVA <rate>)".
inline QStringList creditRateViolations(Connection& c) {
    const Result r = c.exec(QStringLiteral(R"(
with cr as (
  -- each credit line with each line it names: its source lines when it has any, else its *_initial
  select x.data_doc, x.tip_doc, x.nr_doc, x.scv, coalesce(x.proc_tva, 0) as cota, k.k_data, k.k_tip, k.k_nr, k.k_scv
    from doc d
    join doc_poz x on (x.data_doc, x.tip_doc, x.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc)
   cross join lateral (
     select u.data_doc_sursa, u.tip_doc_sursa, u.nr_doc_sursa, u.scv_sursa from doc_poz_surse u
      where (u.data_doc, u.tip_doc, u.nr_doc, u.scv) = (x.data_doc, x.tip_doc, x.nr_doc, x.scv)
     union all
     select x.data_doc_initial, x.tip_doc_initial, x.nr_doc_initial, x.scv_initial
      where not exists (select from doc_poz_surse u
                         where (u.data_doc, u.tip_doc, u.nr_doc, u.scv) = (x.data_doc, x.tip_doc, x.nr_doc, x.scv))
   ) k(k_data, k_tip, k_nr, k_scv)
   where d.tip_doc in ('FactCI', 'FactCE') and d.data_anulare is null and k.k_tip is not null
     and ((x.cant < 0 and coalesce(x.pret, 0) >= 0) or (x.cant > 0 and x.pret < 0))
), s as (
  -- the line a name stands for: a note line's return (a line of the note's kind, of negative quantity, naming
  -- it) stands for the note line; any other line for itself
  select cr.*, coalesce(rt.data_doc_initial, cr.k_data) as s_data, coalesce(rt.tip_doc_initial, cr.k_tip) as s_tip,
         coalesce(rt.nr_doc_initial, cr.k_nr) as s_nr, coalesce(rt.scv_initial, cr.k_scv) as s_scv
    from cr
    left join doc_poz rt on (rt.data_doc, rt.tip_doc, rt.nr_doc, rt.scv) = (cr.k_data, cr.k_tip, cr.k_nr, cr.k_scv)
                        and rt.tip_doc not in ('FactCI', 'FactCE') and rt.cant < 0 and rt.tip_doc_initial = rt.tip_doc
), linii as (
  -- a client invoice's line named; the client-invoice lines billed from a note line (its *_initial, or one of
  -- their source lines)
  select s.*, p.data_doc as b_data, p.tip_doc as b_tip, p.nr_doc as b_nr, p.scv as b_scv, p.cant as b_cant,
         p.pret as b_pret, p.proc_tva as b_cota
    from s join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (s.s_data, s.s_tip, s.s_nr, s.s_scv)
   where s.s_tip in ('FactCI', 'FactCE')
  union all
  select s.*, p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.cant, p.pret, p.proc_tva
    from s join doc_poz p on (p.data_doc_initial, p.tip_doc_initial, p.nr_doc_initial, p.scv_initial)
                             = (s.s_data, s.s_tip, s.s_nr, s.s_scv)
   where s.s_tip not in ('FactCI', 'FactCE') and p.tip_doc in ('FactCI', 'FactCE')
     and not exists (select from doc_poz_surse u
                      where (u.data_doc, u.tip_doc, u.nr_doc, u.scv) = (p.data_doc, p.tip_doc, p.nr_doc, p.scv))
  union all
  select s.*, p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.cant, p.pret, p.proc_tva
    from s join doc_poz_surse u on (u.data_doc_sursa, u.tip_doc_sursa, u.nr_doc_sursa, u.scv_sursa)
                                   = (s.s_data, s.s_tip, s.s_nr, s.s_scv)
    join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (u.data_doc, u.tip_doc, u.nr_doc, u.scv)
   where s.s_tip not in ('FactCI', 'FactCE') and p.tip_doc in ('FactCI', 'FactCE')
)
select distinct 'credit ' || l.nr_doc || '/' || l.scv || ' (TVA ' || trim_scale(l.cota) || ') al ' || l.b_nr || '/'
       || l.b_scv || ' (TVA ' || trim_scale(coalesce(l.b_cota, 0)) || ')'
  from linii l
  join doc fb on (fb.data_doc, fb.tip_doc, fb.nr_doc) = (l.b_data, l.b_tip, l.b_nr)
 where fb.data_anulare is null and l.b_cant > 0 and coalesce(l.b_pret, 0) >= 0
   and (l.b_data, l.b_tip, l.b_nr) <> (l.data_doc, l.tip_doc, l.nr_doc)
   and l.cota <> coalesce(l.b_cota, 0)
 order by 1
)"));
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asString();
    return out;
}

// Whether the database records the goods each discount line discounts.
inline bool haveDiscountTargets(Connection& c) {
    return c.scalar(QStringLiteral("select to_regclass('doc_poz_discount') is not null")).asBool();
}
// Where it does not, the rows of doc_poz_discount: none, so every discount
// line shows as discounting nothing.
inline QString noDiscountTargetsSql() {
    return QStringLiteral("select null::date as data_doc, null::varchar as tip_doc, null::varchar as nr_doc, "
                          "null::integer as scv, null::integer as scv_tinta, null::date as data_doc_sursa, "
                          "null::varchar as tip_doc_sursa, null::varchar as nr_doc_sursa, null::integer as scv_sursa, "
                          "null::varchar as regula, null::numeric as proc_tva, null::integer as scv_max where false");
}

// `e`, an amount in the currency of the row `from` (its columns m, the
// currency, and curs, the rate of a unit in lei), in the currency of the row
// `to`: itself where the two are one currency, else through lei at the two
// rates, to 4 decimals.
inline QString inCurrencySql(const QString& e, const QString& from, const QString& to) {
    return QStringLiteral("case when %2.m = %3.m then %1 else round((%1) * %2.curs / %3.curs, 4) end").arg(e, from, to);
}

// Client invoices reversed past what they billed or what a line owes,
// discount lines whose shares are not theirs, and red invoices linked to an
// invoice whose lines they do not credit (see above).
inline QStringList reversalViolations(Connection& c) {
    const auto in = [](const char* e, const char* from, const char* to) {
        return inCurrencySql(QString::fromLatin1(e), QString::fromLatin1(from), QString::fromLatin1(to));
    };
    const QString query = QStringLiteral(R"(
with f as (
  -- valid client invoices, with their currency (m) and rate (curs: 1 for lei); what credits take of an invoice is
  -- counted in its own currency, each line rounded as its total rounds it, and compared with what it owes to the
  -- cent (a credit in another currency at its rate over the invoice's)
  select d.data_doc, d.tip_doc, d.nr_doc, coalesce(d.tip_doc_fel, '') = 'Taxare Inversa' as fara_tva,
         coalesce(nullif(d.moneda, ''), 'Lei') as m,
         case when coalesce(nullif(d.moneda, ''), 'Lei') = 'Lei' then 1 else coalesce(nullif(d.curs, 0), 1) end as curs
    from doc d
   where d.tip_doc in ('FactCI', 'FactCE') and d.data_anulare is null
), p as (
  -- their lines: billed (a positive quantity at a price of 0 or more) or of negative value, in their currency
  select x.data_doc, x.tip_doc, x.nr_doc, x.scv, x.articol, x.cant, abs(coalesce(x.pret, 0)) as pret, f.m, f.curs,
         x.data_doc_initial as i_data, x.tip_doc_initial as i_tip, x.nr_doc_initial as i_nr, x.scv_initial as i_scv,
         abs()") + lineValueSql("x.cant", "x.pret") + QStringLiteral(R"() as v,
         abs()") + lineValueSql("x.cant", "x.pret") + QStringLiteral(R"( + )")
                          + lineVatSql("x.cant", "x.pret", "x.proc_tva") + QStringLiteral(R"() as vt,
         x.cant > 0 and coalesce(x.pret, 0) >= 0 as facturata,
         (x.cant < 0 and coalesce(x.pret, 0) >= 0) or (x.cant > 0 and x.pret < 0) as negativa
    from f join doc_poz x on (x.data_doc, x.tip_doc, x.nr_doc) = (f.data_doc, f.tip_doc, f.nr_doc)
   where x.cant <> 0
), bs as (
  -- the note lines each billed line was made from, and how much of each it billed
  select b.data_doc, b.tip_doc, b.nr_doc, b.scv, b.pret, b.m, b.curs, u.data_doc_sursa as s_data,
         u.tip_doc_sursa as s_tip, u.nr_doc_sursa as s_nr, u.scv_sursa as s_scv, u.cant as cota
    from p b
    join doc_poz_surse u on (u.data_doc, u.tip_doc, u.nr_doc, u.scv) = (b.data_doc, b.tip_doc, b.nr_doc, b.scv)
   where b.facturata
  union all
  select b.data_doc, b.tip_doc, b.nr_doc, b.scv, b.pret, b.m, b.curs, b.i_data, b.i_tip, b.i_nr, b.i_scv, b.cant
    from p b
   where b.facturata and b.i_tip is not null and b.i_tip not in ('FactCI', 'FactCE')
     and not exists (select from doc_poz_surse u
                      where (u.data_doc, u.tip_doc, u.nr_doc, u.scv) = (b.data_doc, b.tip_doc, b.nr_doc, b.scv))
), n as (
  select distinct s_data, s_tip, s_nr, s_scv from bs
), r as (
  -- returns of a note line: a valid line of its kind with a negative quantity naming it
  select x.data_doc, x.tip_doc, x.nr_doc, x.scv, x.data_doc_initial as i_data, x.tip_doc_initial as i_tip,
         x.nr_doc_initial as i_nr, x.scv_initial as i_scv
    from doc_poz x
    join doc dx on (dx.data_doc, dx.tip_doc, dx.nr_doc) = (x.data_doc, x.tip_doc, x.nr_doc)
   where x.cant < 0 and x.tip_doc = x.tip_doc_initial and x.tip_doc not in ('FactCI', 'FactCE')
     and dx.data_anulare is null
), c as (
  -- every line of negative value, net of the lines of positive value naming it (reversed again), and as it was
  -- written (gv, gvt), in its currency
  select x.data_doc, x.tip_doc, x.nr_doc, x.scv, x.pret, x.m, x.curs, x.i_data, x.i_tip, x.i_nr, x.i_scv,
         greatest(abs(x.cant) - coalesce(sum(abs(y.cant)), 0), 0) as q,
         greatest(x.v - coalesce(sum()") + in("y.v", "y", "x") + QStringLiteral(R"(), 0), 0) as v,
         greatest(x.vt - coalesce(sum()") + in("y.vt", "y", "x") + QStringLiteral(R"(), 0), 0) as vt,
         x.v as gv, x.vt as gvt
    from p x
    left join p y on (y.i_data, y.i_tip, y.i_nr, y.i_scv) = (x.data_doc, x.tip_doc, x.nr_doc, x.scv) and not y.negativa
   where x.negativa
   group by x.data_doc, x.tip_doc, x.nr_doc, x.scv, x.pret, x.m, x.curs, x.i_data, x.i_tip, x.i_nr, x.i_scv, x.cant,
            x.v, x.vt
), ci as (
  -- what each credit names: its *_initial, or, a credit of several source lines (a red line cumulated from a
  -- return's lines, doc_poz_surse), each of them for its share (by what it took of each)
  select c.data_doc, c.tip_doc, c.nr_doc, c.scv, c.pret, c.m, c.curs, c.i_data, c.i_tip, c.i_nr, c.i_scv, c.q, c.v,
         c.vt, c.gv, c.gvt
    from c
   where not exists (select from doc_poz_surse u
                      where (u.data_doc, u.tip_doc, u.nr_doc, u.scv) = (c.data_doc, c.tip_doc, c.nr_doc, c.scv))
  union all
  select c.data_doc, c.tip_doc, c.nr_doc, c.scv, c.pret, c.m, c.curs, u.data_doc_sursa, u.tip_doc_sursa,
         u.nr_doc_sursa, u.scv_sursa, c.q * u.w, c.v * u.w, c.vt * u.w, c.gv * u.w, c.gvt * u.w
    from c
    join (select u.*, abs(u.cant) / nullif(sum(abs(u.cant)) over (partition by u.data_doc, u.tip_doc, u.nr_doc, u.scv), 0)
                      as w
            from doc_poz_surse u) u on (u.data_doc, u.tip_doc, u.nr_doc, u.scv) = (c.data_doc, c.tip_doc, c.nr_doc, c.scv)
), ct as (
  -- the credits: what each names, a billed line (goods at its price, else value only; in its invoice's currency)
  -- or a note line billed by an invoice, itself or through a return of it (goods; in the credit's currency), with
  -- the currency (m, curs) their amounts are in and what they are in the credit's own (cv, cvt)
  select c.data_doc, c.tip_doc, c.nr_doc, c.scv, 'poz' as pe, b.data_doc as t_data, b.tip_doc as t_tip,
         b.nr_doc as t_nr, b.scv as t_scv,
         case when )") + in("c.pret", "c", "b") + QStringLiteral(R"( = b.pret then c.q else 0 end as q,
         )") + in("c.v", "c", "b") + QStringLiteral(R"( as v, )") + in("c.vt", "c", "b") + QStringLiteral(R"( as vt,
         )") + in("c.gv", "c", "b") + QStringLiteral(R"( as gv, )") + in("c.gvt", "c", "b") + QStringLiteral(R"( as gvt,
         c.v as cv, c.vt as cvt, b.m, b.curs
    from ci c join p b on (b.data_doc, b.tip_doc, b.nr_doc, b.scv) = (c.i_data, c.i_tip, c.i_nr, c.i_scv) and b.facturata
  union all
  select c.data_doc, c.tip_doc, c.nr_doc, c.scv, 'aviz', n.s_data, n.s_tip, n.s_nr, n.s_scv, c.q, c.v, c.vt, c.gv,
         c.gvt, c.v, c.vt, c.m, c.curs
    from ci c join n on (n.s_data, n.s_tip, n.s_nr, n.s_scv) = (c.i_data, c.i_tip, c.i_nr, c.i_scv)
  union all
  select c.data_doc, c.tip_doc, c.nr_doc, c.scv, 'aviz', n.s_data, n.s_tip, n.s_nr, n.s_scv, c.q, c.v, c.vt, c.gv,
         c.gvt, c.v, c.vt, c.m, c.curs
    from ci c
    join r on (r.data_doc, r.tip_doc, r.nr_doc, r.scv) = (c.i_data, c.i_tip, c.i_nr, c.i_scv)
    join n on (n.s_data, n.s_tip, n.s_nr, n.s_scv) = (r.i_data, r.i_tip, r.i_nr, r.i_scv)
), direct as (
  select t_data, t_tip, t_nr, t_scv, sum(q) as q, sum(v) as v, sum(vt) as vt, count(*) filter (where v > 0) as nc
    from ct where pe = 'poz'
   group by 1, 2, 3, 4
), pe_aviz as (
  -- a note line's credits, by the currency they are in
  select t_data, t_tip, t_nr, t_scv, m, curs, sum(q) as q, sum(v) as v, sum(vt) as vt,
         count(*) filter (where v > 0) as nc
    from ct where pe = 'aviz'
   group by 1, 2, 3, 4, 5, 6
), cota as (
  -- what each billed line billed of a note line, and what is left of it after its own credits
  select bs.*, greatest(bs.cota - coalesce(d.q, 0), 0) as rq,
         greatest()") + lineValueSql("bs.cota", "bs.pret") + QStringLiteral(R"( - coalesce(d.v, 0), 0) as rv,
         greatest()") + lineValueSql("bs.cota", "bs.pret") + QStringLiteral(R"( * b.vt / nullif(b.v, 0) - coalesce(d.vt, 0), 0) as rvt
    from bs
    join p b on (b.data_doc, b.tip_doc, b.nr_doc, b.scv) = (bs.data_doc, bs.tip_doc, bs.nr_doc, bs.scv)
    left join direct d on (d.t_data, d.t_tip, d.t_nr, d.t_scv) = (bs.data_doc, bs.tip_doc, bs.nr_doc, bs.scv)
), ka as (
  -- the credits of each note line a billed line billed, in the billed line's currency
  select k.data_doc, k.tip_doc, k.nr_doc, k.scv, k.m, k.curs, k.s_data, k.s_tip, k.s_nr, k.s_scv, sum(a.q) as q,
         sum()") + in("a.v", "a", "k") + QStringLiteral(R"() as v,
         sum()") + in("a.vt", "a", "k") + QStringLiteral(R"() as vt, sum(a.nc) as nc
    from cota k join pe_aviz a on (a.t_data, a.t_tip, a.t_nr, a.t_scv) = (k.s_data, k.s_tip, k.s_nr, k.s_scv)
   group by 1, 2, 3, 4, 5, 6, 7, 8, 9, 10
), prin_aviz as (
  -- a note line's credits go to the lines that billed it, each taking what the others cannot
  select k.data_doc, k.tip_doc, k.nr_doc, k.scv,
         sum(greatest(k.q - coalesce((select sum(o.rq) from cota o where (o.s_data, o.s_tip, o.s_nr, o.s_scv)
                = (k.s_data, k.s_tip, k.s_nr, k.s_scv) and (o.data_doc, o.tip_doc, o.nr_doc, o.scv)
                <> (k.data_doc, k.tip_doc, k.nr_doc, k.scv)), 0), 0)) as q,
         sum(greatest(k.v - coalesce((select sum()") + in("o.rv", "o", "k") + QStringLiteral(R"() from cota o
                where (o.s_data, o.s_tip, o.s_nr, o.s_scv) = (k.s_data, k.s_tip, k.s_nr, k.s_scv)
                  and (o.data_doc, o.tip_doc, o.nr_doc, o.scv) <> (k.data_doc, k.tip_doc, k.nr_doc, k.scv)), 0), 0))
           as v,
         sum(greatest(k.vt - coalesce((select sum()") + in("o.rvt", "o", "k") + QStringLiteral(R"() from cota o
                where (o.s_data, o.s_tip, o.s_nr, o.s_scv) = (k.s_data, k.s_tip, k.s_nr, k.s_scv)
                  and (o.data_doc, o.tip_doc, o.nr_doc, o.scv) <> (k.data_doc, k.tip_doc, k.nr_doc, k.scv)), 0), 0))
           as vt,
         sum(k.nc) as nc
    from ka k
   group by 1, 2, 3, 4
), linie as (
  -- per billed line: what it billed and what its credits reverse
  select b.data_doc, b.tip_doc, b.nr_doc, b.scv, b.articol, b.cant, b.v, b.vt,
         coalesce(d.q, 0) + coalesce(a.q, 0) as sq, coalesce(d.v, 0) + coalesce(a.v, 0) as sv,
         coalesce(d.vt, 0) + coalesce(a.vt, 0) as svt, coalesce(d.nc, 0) + coalesce(a.nc, 0) as nc
    from p b
    left join direct d on (d.t_data, d.t_tip, d.t_nr, d.t_scv) = (b.data_doc, b.tip_doc, b.nr_doc, b.scv)
    left join prin_aviz a on (a.data_doc, a.tip_doc, a.nr_doc, a.scv) = (b.data_doc, b.tip_doc, b.nr_doc, b.scv)
   where b.facturata
), cf as (
  -- what each credit document's lines credit of each invoice, through its lines or the notes they billed: in the
  -- invoice's currency net (v, vt) and as written (gv, gvt), and in the credit's own currency (cv, cvt)
  select ct.data_doc, ct.tip_doc, ct.nr_doc, ct.f_data, ct.f_tip, ct.f_nr, sum(ct.v) as v, sum(ct.vt) as vt,
         sum(ct.gv) as gv, sum(ct.gvt) as gvt, sum(ct.cv) as cv, sum(ct.cvt) as cvt
    from (select ct.data_doc, ct.tip_doc, ct.nr_doc, ct.t_data as f_data, ct.t_tip as f_tip, ct.t_nr as f_nr, ct.v,
                 ct.vt, ct.gv, ct.gvt, ct.cv, ct.cvt
            from ct
           where ct.pe = 'poz'
          union all
          select ct.data_doc, ct.tip_doc, ct.nr_doc, s.data_doc, s.tip_doc, s.nr_doc,
                 )") + in("ct.v", "ct", "s") + QStringLiteral(R"(, )") + in("ct.vt", "ct", "s") + QStringLiteral(R"(,
                 )") + in("ct.gv", "ct", "s") + QStringLiteral(R"(, )") + in("ct.gvt", "ct", "s") + QStringLiteral(R"(,
                 ct.cv, ct.cvt
            from ct
            join (select distinct bs.s_data, bs.s_tip, bs.s_nr, bs.s_scv, bs.data_doc, bs.tip_doc, bs.nr_doc, bs.m,
                                  bs.curs from bs) s
              on (s.s_data, s.s_tip, s.s_nr, s.s_scv) = (ct.t_data, ct.t_tip, ct.t_nr, ct.t_scv)
           where ct.pe = 'aviz') ct
   group by 1, 2, 3, 4, 5, 6
), cdisc as (
  -- the discount a credit document gives back: its lines of positive value of a discount article naming no line,
  -- shared among the invoices it credits as its credits are, in each invoice's currency
  select s.f_data, s.f_tip, s.f_nr, sum()") + in("d.v * s.cv / nullif(t.cv, 0)", "fc", "fi") + QStringLiteral(R"() as v,
         sum()") + in("d.vt * s.cvt / nullif(t.cvt, 0)", "fc", "fi") + QStringLiteral(R"() as vt
    from cf s
    join f fc on (fc.data_doc, fc.tip_doc, fc.nr_doc) = (s.data_doc, s.tip_doc, s.nr_doc)
    join f fi on (fi.data_doc, fi.tip_doc, fi.nr_doc) = (s.f_data, s.f_tip, s.f_nr)
    join (select y.data_doc, y.tip_doc, y.nr_doc, sum(y.v) as v, sum(y.vt) as vt
            from p y join articol a on a.articol = y.articol
           where y.facturata and y.i_tip is null and a.da_nu_discount
           group by 1, 2, 3) d on (d.data_doc, d.tip_doc, d.nr_doc) = (s.data_doc, s.tip_doc, s.nr_doc)
    join (select data_doc, tip_doc, nr_doc, sum(cv) as cv, sum(cvt) as cvt from cf group by 1, 2, 3) t
      on (t.data_doc, t.tip_doc, t.nr_doc) = (s.data_doc, s.tip_doc, s.nr_doc)
   group by 1, 2, 3
), legat as (
  -- valid red invoices linked to a valid invoice, by what the links take (in the two invoices' currency)
  select m.data_doc_negru as f_data, m.tip_doc_negru as f_tip, m.nr_doc_negru as f_nr,
         m.data_doc_rosu, m.tip_doc_rosu, m.nr_doc_rosu, sum(m.val_dimin) as val
    from doc_dimin m
    join f fn on (fn.data_doc, fn.tip_doc, fn.nr_doc) = (m.data_doc_negru, m.tip_doc_negru, m.nr_doc_negru)
    join f fr on (fr.data_doc, fr.tip_doc, fr.nr_doc) = (m.data_doc_rosu, m.tip_doc_rosu, m.nr_doc_rosu)
   group by 1, 2, 3, 4, 5, 6
), peste as (
  -- what the links to an invoice take beyond what the linked red invoices' lines credit of it as they were
  -- written: a red invoice reversed by its own red copy after it was linked credits nothing, neither by its
  -- lines (reversed) nor by its link (no more than its lines)
  select m.f_data, m.f_tip, m.f_nr,
         sum(greatest(m.val - coalesce(case when fn.fara_tva then s.gv else s.gvt end, 0), 0)) as val
    from legat m
    join f fn on (fn.data_doc, fn.tip_doc, fn.nr_doc) = (m.f_data, m.f_tip, m.f_nr)
    left join cf s on (s.data_doc, s.tip_doc, s.nr_doc, s.f_data, s.f_tip, s.f_nr)
                      = (m.data_doc_rosu, m.tip_doc_rosu, m.nr_doc_rosu, m.f_data, m.f_tip, m.f_nr)
   group by 1, 2, 3
), factura as (
  -- per invoice, in what its client owes (without VAT under reverse charge): its billed lines less its own
  -- discounts (lines of negative value crediting nothing), and what its credits reverse
  select f.tip_doc, f.nr_doc,
         coalesce((select sum(case when f.fara_tva then l.v else l.vt end) from linie l
                    where (l.data_doc, l.tip_doc, l.nr_doc) = (f.data_doc, f.tip_doc, f.nr_doc)), 0)
         - coalesce((select sum(case when f.fara_tva then c.v else c.vt end) from c
                      where (c.data_doc, c.tip_doc, c.nr_doc) = (f.data_doc, f.tip_doc, f.nr_doc)
                        and not exists (select from ct where (ct.data_doc, ct.tip_doc, ct.nr_doc, ct.scv)
                                                             = (c.data_doc, c.tip_doc, c.nr_doc, c.scv))), 0)
           as datorat,
         coalesce((select sum(case when f.fara_tva then l.sv else l.svt end) from linie l
                    where (l.data_doc, l.tip_doc, l.nr_doc) = (f.data_doc, f.tip_doc, f.nr_doc)), 0)
         + coalesce((select m.val from peste m
                      where (m.f_data, m.f_tip, m.f_nr) = (f.data_doc, f.tip_doc, f.nr_doc)), 0)
         - coalesce((select case when f.fara_tva then d.v else d.vt end from cdisc d
                      where (d.f_data, d.f_tip, d.f_nr) = (f.data_doc, f.tip_doc, f.nr_doc)), 0) as stornat
    from f
), dk as (
  -- the rows of doc_poz_discount: a goods line named (regula null), a rule, or a line its rule leaves out
  select t.* from doc_poz_discount t
), dr as materialized (
  -- each discount line's goods: named by its rows, or given by its rule: the goods of a VAT rate ('cota'), or all
  -- the goods ('toate'), among the lines numbered up to scv_max, but for the lines a row names or leaves out
  -- ('fara')
  select t.data_doc, t.tip_doc, t.nr_doc, t.scv, t.scv_tinta, t.data_doc_sursa, t.tip_doc_sursa, t.nr_doc_sursa,
         t.scv_sursa
    from dk t where t.regula is null
  union all
  select k.data_doc, k.tip_doc, k.nr_doc, k.scv, x.scv, null, null, null, null
    from dk k
    join doc_poz x on (x.data_doc, x.tip_doc, x.nr_doc) = (k.data_doc, k.tip_doc, k.nr_doc) and x.scv <= k.scv_max
   where k.regula in ('cota', 'toate') and x.cant > 0 and coalesce(x.pret, 0) >= 0
     and (k.regula = 'toate' or x.proc_tva is not distinct from k.proc_tva)
     and not exists (select from dk e where (e.data_doc, e.tip_doc, e.nr_doc, e.scv, e.scv_tinta)
                                            = (k.data_doc, k.tip_doc, k.nr_doc, k.scv, x.scv))
), dl as (
  -- an invoice's own discount lines (of negative value, crediting nothing, on an invoice billing goods), their
  -- value and value with VAT, and what the lines of positive value naming them give back of them (a red copy's
  -- reversal), in the invoice's currency
  select x.data_doc, x.tip_doc, x.nr_doc, x.scv, x.articol, x.v, x.vt,
         least(coalesce(sum()") + in("y.v", "y", "x") + QStringLiteral(R"(), 0), x.v) as rv,
         least(coalesce(sum()") + in("y.vt", "y", "x") + QStringLiteral(R"(), 0), x.vt) as rvt
    from p x
    left join p y on (y.i_data, y.i_tip, y.i_nr, y.i_scv) = (x.data_doc, x.tip_doc, x.nr_doc, x.scv) and not y.negativa
   where x.negativa and x.v > 0
     and not exists (select from ct where (ct.data_doc, ct.tip_doc, ct.nr_doc, ct.scv)
                                          = (x.data_doc, x.tip_doc, x.nr_doc, x.scv))
     and exists (select from p b where (b.data_doc, b.tip_doc, b.nr_doc) = (x.data_doc, x.tip_doc, x.nr_doc)
                                   and b.facturata)
   group by x.data_doc, x.tip_doc, x.nr_doc, x.scv, x.articol, x.v, x.vt, x.m, x.curs
), dt as (
  -- the goods each discount line discounts: a billed line of its invoice, whole, or the part of it one source
  -- line brought (its doc_poz_surse row, or the note line it names); each weighed by its value without VAT (the
  -- part's: its quantity at the line's price), to the ban
  select t.data_doc, t.tip_doc, t.nr_doc, t.scv, t.scv_tinta, t.data_doc_sursa, t.tip_doc_sursa, t.nr_doc_sursa,
         t.scv_sursa, b.scv is not null and (t.tip_doc_sursa is null or u.cota is not null) as gasit,
         coalesce()") + lineValueSql("case when t.tip_doc_sursa is null then b.cant else u.cota end", "b.pret")
                            + QStringLiteral(R"(, 0) as w
    from dr t
    join dl on (dl.data_doc, dl.tip_doc, dl.nr_doc, dl.scv) = (t.data_doc, t.tip_doc, t.nr_doc, t.scv)
    -- (the billed line read by its key: an invoice may have thousands of targets)
    left join lateral (select b.scv, b.cant, abs(coalesce(b.pret, 0)) as pret from doc_poz b
                        where (b.data_doc, b.tip_doc, b.nr_doc, b.scv) = (t.data_doc, t.tip_doc, t.nr_doc, t.scv_tinta)
                          and b.cant > 0 and coalesce(b.pret, 0) >= 0) b on true
    left join lateral (select sum(s.cota) as cota from bs s
                        where t.tip_doc_sursa is not null
                          and (s.data_doc, s.tip_doc, s.nr_doc, s.scv) = (t.data_doc, t.tip_doc, t.nr_doc, t.scv_tinta)
                          and (s.s_data, s.s_tip, s.s_nr, s.s_scv)
                              = (t.data_doc_sursa, t.tip_doc_sursa, t.nr_doc_sursa, t.scv_sursa)) u on true
), dw as (
  select d.*, dl.v as dv, dl.vt as dvt, dl.rv, dl.rvt, dl.v * d.w / nullif(sum(d.w) over k, 0) as xv,
         dl.vt * d.w / nullif(sum(d.w) over k, 0) as xvt
    from dt d join dl on (dl.data_doc, dl.tip_doc, dl.nr_doc, dl.scv) = (d.data_doc, d.tip_doc, d.nr_doc, d.scv)
   where d.gasit
  window k as (partition by d.data_doc, d.tip_doc, d.nr_doc, d.scv)
), cota_d as (
  -- each target's share of its discount line, without VAT and with it, in cents of the invoice's currency by
  -- largest remainder: each floored to the cent, the cents left one each to the largest remainders (ties to the
  -- lower target line, then source line)
  select w.data_doc, w.tip_doc, w.nr_doc, w.scv, w.scv_tinta, w.dv, w.dvt, w.rv, w.rvt,
         floor(w.xv * 100) / 100
         + case when row_number() over (partition by w.data_doc, w.tip_doc, w.nr_doc, w.scv
                                        order by w.xv * 100 - floor(w.xv * 100) desc, w.scv_tinta,
                                                 w.data_doc_sursa nulls first, w.tip_doc_sursa nulls first,
                                                 w.nr_doc_sursa nulls first, w.scv_sursa nulls first)
                    <= round((w.dv - sum(floor(w.xv * 100) / 100) over k) * 100) then 0.01 else 0 end as sv,
         floor(w.xvt * 100) / 100
         + case when row_number() over (partition by w.data_doc, w.tip_doc, w.nr_doc, w.scv
                                        order by w.xvt * 100 - floor(w.xvt * 100) desc, w.scv_tinta,
                                                 w.data_doc_sursa nulls first, w.tip_doc_sursa nulls first,
                                                 w.nr_doc_sursa nulls first, w.scv_sursa nulls first)
                    <= round((w.dvt - sum(floor(w.xvt * 100) / 100) over k) * 100) then 0.01 else 0 end as svt
    from dw w
  window k as (partition by w.data_doc, w.tip_doc, w.nr_doc, w.scv)
), dsum as (
  -- per discount line: how many targets it names, which are gone, and what its shares add up to
  select dl.data_doc, dl.tip_doc, dl.nr_doc, dl.scv, dl.articol, dl.v, dl.vt,
         (select count(*) from dt where (dt.data_doc, dt.tip_doc, dt.nr_doc, dt.scv)
                                        = (dl.data_doc, dl.tip_doc, dl.nr_doc, dl.scv)) as n,
         (select string_agg(dt.scv_tinta || coalesce(' din ' || dt.tip_doc_sursa || ' ' || dt.nr_doc_sursa || '/'
                                                     || dt.scv_sursa, ''), ', ' order by dt.scv_tinta)
            from dt where (dt.data_doc, dt.tip_doc, dt.nr_doc, dt.scv) = (dl.data_doc, dl.tip_doc, dl.nr_doc, dl.scv)
                      and not dt.gasit) as lipsa,
         (select sum(c.sv) from cota_d c where (c.data_doc, c.tip_doc, c.nr_doc, c.scv)
                                               = (dl.data_doc, dl.tip_doc, dl.nr_doc, dl.scv)) as sv,
         (select sum(c.svt) from cota_d c where (c.data_doc, c.tip_doc, c.nr_doc, c.scv)
                                                = (dl.data_doc, dl.tip_doc, dl.nr_doc, dl.scv)) as svt
    from dl
), ldisc as (
  -- per billed line: its shares of its discount lines, and what their reversals give back of them, in proportion
  -- to its shares (to the ban in its favour)
  select c.data_doc, c.tip_doc, c.nr_doc, c.scv_tinta as scv, sum(c.sv) as dv, sum(c.svt) as dvt,
         sum(ceil(c.rv * c.sv / nullif(c.dv, 0) * 100) / 100) as rv, sum(ceil(c.rvt * c.svt / nullif(c.dvt, 0) * 100) / 100) as rvt
    from cota_d c
   group by 1, 2, 3, 4
), ldat as (
  -- per billed line: what it owes (its value with VAT, without under reverse charge, less its shares of its
  -- discount lines) and what its credits take of it, net of what they give back of its discount: a red copy's
  -- reversal of its discount lines, and a credit document's discount lines naming no line, shared among the
  -- lines it credits as its credits are (to the ban in the line's favour)
  select l.data_doc, l.tip_doc, l.nr_doc, l.scv, l.articol,
         case when f.fara_tva then l.v else l.vt end as val,
         coalesce(case when f.fara_tva then d.dv else d.dvt end, 0) as disc,
         case when f.fara_tva then l.v else l.vt end - coalesce(case when f.fara_tva then d.dv else d.dvt end, 0)
           as datorat,
         case when f.fara_tva then l.sv else l.svt end
         - coalesce(case when f.fara_tva then d.rv else d.rvt end, 0)
         - coalesce(ceil(case when f.fara_tva then g.v * l.sv / nullif(t.sv, 0)
                              else g.vt * l.svt / nullif(t.svt, 0) end * 100) / 100, 0) as creditat
    from linie l
    join f on (f.data_doc, f.tip_doc, f.nr_doc) = (l.data_doc, l.tip_doc, l.nr_doc)
    left join ldisc d on (d.data_doc, d.tip_doc, d.nr_doc, d.scv) = (l.data_doc, l.tip_doc, l.nr_doc, l.scv)
    left join cdisc g on (g.f_data, g.f_tip, g.f_nr) = (l.data_doc, l.tip_doc, l.nr_doc)
    left join (select data_doc, tip_doc, nr_doc, sum(sv) as sv, sum(svt) as svt from linie group by 1, 2, 3) t
      on (t.data_doc, t.tip_doc, t.nr_doc) = (l.data_doc, l.tip_doc, l.nr_doc)
), lfin as (
  -- and what the links take beyond the lines' credits, shared among the lines as what each has left
  select x.*, coalesce(case when sum(x.rest) over k > 0 then m.val * x.rest / sum(x.rest) over k else m.val end, 0)
                as legat
    from (select ldat.*, greatest(ldat.datorat - ldat.creditat, 0) as rest from ldat) x
    left join peste m on (m.f_data, m.f_tip, m.f_nr) = (x.data_doc, x.tip_doc, x.nr_doc)
  window k as (partition by x.data_doc, x.tip_doc, x.nr_doc)
)
select 'factura ' || l.tip_doc || ' ' || l.nr_doc || ' pozitia ' || l.scv || ' (' || l.articol || '): stornata '
       || trim_scale(l.sq) || ' din ' || trim_scale(l.cant) || ' facturat, valoarea '
       || trim_scale(round(l.sv, 2)) || ' din ' || trim_scale(l.v)
  from linie l
 where l.sq > l.cant or l.sv > l.v + 0.01 * l.nc
union all
select 'factura ' || tip_doc || ' ' || nr_doc || ': stornata ' || trim_scale(round(stornat, 2)) || ' din '
       || trim_scale(datorat) || ' facturat'
  from factura
 where stornat > 0 and round(stornat, 2) > datorat
union all
select 'legatura ' || m.tip_doc_rosu || ' ' || m.nr_doc_rosu || ' -> ' || m.f_tip || ' ' || m.f_nr
       || ': pozitiile ei storneaza ' || (select string_agg(s.f_tip || ' ' || s.f_nr, ', ' order by s.f_nr) from cf s
                                          where (s.data_doc, s.tip_doc, s.nr_doc)
                                                = (m.data_doc_rosu, m.tip_doc_rosu, m.nr_doc_rosu))
  from legat m
 where exists (select from cf s where (s.data_doc, s.tip_doc, s.nr_doc) = (m.data_doc_rosu, m.tip_doc_rosu, m.nr_doc_rosu))
   and not exists (select from cf s where (s.data_doc, s.tip_doc, s.nr_doc, s.f_data, s.f_tip, s.f_nr)
                                          = (m.data_doc_rosu, m.tip_doc_rosu, m.nr_doc_rosu, m.f_data, m.f_tip, m.f_nr))
union all
select 'factura ' || l.tip_doc || ' ' || l.nr_doc || ' pozitia ' || l.scv || ' (' || l.articol || '): creditata '
       || trim_scale(round(l.creditat + l.legat, 2)) || ', peste cat datoreaza (' || trim_scale(l.datorat)
       || case when l.disc <> 0 then ': ' || trim_scale(l.val) || ' minus discount ' || trim_scale(l.disc) else '' end
       || ')'
  from lfin l
 where l.creditat + l.legat > 0 and round(l.creditat + l.legat, 2) > l.datorat
union all
select 'factura ' || d.tip_doc || ' ' || d.nr_doc || ' pozitia de discount ' || d.scv || ' (' || d.articol || '): '
       || case when d.n = 0 then 'nu discounteaza nicio pozitie'
               when d.lipsa is not null then 'discounteaza pozitii care nu exista: ' || d.lipsa
               else 'cotele insumeaza ' || coalesce(trim_scale(d.sv)::text, '?') || ' / ' || coalesce(trim_scale(d.svt)::text, '?')
                    || ' din ' || trim_scale(d.v) || ' / ' || trim_scale(d.vt) end
  from dsum d
 where d.n = 0 or d.lipsa is not null or d.sv is distinct from d.v or d.svt is distinct from d.vt
)");
    const QString sql = haveDiscountTargets(c) ? query : QString(query).replace(
        QStringLiteral("from doc_poz_discount t"), QStringLiteral("from (%1) t").arg(noDiscountTargetsSql()));
    const Result r = c.exec(sql);
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asString();
    return out;
}

// A billed line (of a client invoice not cancelled; an advance line is
// credited to the advance account instead) that names no revenue account
// while its article has one, or, when the article has none, while the
// article's accounting group has a sales account: the revenue row of its
// accounting note would credit nothing. Read from doc_poz, articol and
// gr_art_contare alone.
inline QStringList revenueAccountViolations(Connection& c) {
    const Result r = c.exec(QStringLiteral(R"(
with x as (
  select d.data_doc, d.tip_doc, d.nr_doc, p.scv, p.articol, p.conts_venit, p.conta_venit,
         case when a.conts_venit is not null then a.conts_venit else g.conts_vanz end as a_conts,
         case when a.conts_venit is not null then a.conta_venit else g.conta_vanz end as a_conta
    from doc d
    join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc)
    join articol a on a.articol = p.articol
    left join gr_art_contare g on g.gr_art_contare = a.gr_art_contare
   where d.tip_doc in ('FactCI', 'FactCE') and d.data_anulare is null and not coalesce(p.da_nu_avans, false)
)
select 'factura ' || tip_doc || ' ' || nr_doc || ' pozitia ' || scv || ' (' || articol
       || '): fara cont de venit, articolul are ' || a_conts || coalesce(' ' || a_conta, '')
  from x
 where a_conts is not null
   and (nullif(btrim(conts_venit), '') is null
        or (nullif(btrim(conta_venit), '') is null and a_conta is not null))
 order by data_doc, nr_doc, scv)"));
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
    cross join )") + totalsFromLinesSql("d", "l") + QStringLiteral(R"(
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
    out << creditTreatmentViolations(c);
    out << creditRateViolations(c);
    out << reversalViolations(c);
    out << revenueAccountViolations(c);
    return out;
}

// What is left of client invoice `nr` by its header's own columns (billed,
// collected, paid, forecast, reduced and reducing), as numeric(18,2) text.
inline QString invoiceRestByHeader(Connection& c, const QString& nr) {
    return c
        .scalar("select (coalesce(val_mon, 0) - coalesce(val_mon_inc, 0) + coalesce(val_mon_pl, 0) "
                "- coalesce(val_mon_inc_previz, 0) + coalesce(val_mon_pl_previz, 0) "
                "- coalesce(val_mon_dimin_negru, 0) + coalesce(val_mon_dimin_rosu, 0))::numeric(18,2)::text "
                "from doc where tip_doc = 'FactCI' and nr_doc = :n",
                {{"n", Value(nr)}})
        .asString();
}

} // namespace qir::test
