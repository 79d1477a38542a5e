// The accounting note of a client invoice of 1,000 lines made from delivery
// notes the company posts, read by its key as the invoice's posting dialog
// reads it (its statement, grouped per entry with the accounts' names):
//   BM_NotaContabila_Ours/1000  the dialog's statement over view_contab_client
//   BM_NotaContabila_Base/1000  the same entries written by hand in one
//                        statement over the raw tables through bare libpq:
//                        the invoice's lines valued in lei (half to even,
//                        written out), each with the posted note lines it
//                        bills looked up by key (the note's rate, the
//                        quantity the valid invoice lines before it billed
//                        of each), its share of what the note posted on 418
//                        and from 4428 to 4427, revenue and VAT less the
//                        shares (a window over the line), grouped as the
//                        dialog groups them and then named from the chart;
//                        the entries such an invoice has (no advance,
//                        guarantee, stock cost or extra entry)
// The invoice: half of its lines bill the last piece of note lines an
// earlier invoice billed in part, half bill whole note lines; the database
// holds 100 more notes of 50 lines invoiced in 5 invoices. The tables are
// analysed before timing; both sides read on the server and are timed on
// the wall clock with the same number of readings. Before timing, both
// sides' rows are compared, sorted, cell by cell.
// Run through scripts/bench.sh.
#include "BenchDb.h"
#include "core/Connection.h"
#include "core/Result.h"
#include "core/Value.h"
#include "invoices/FrmClientiContare.h"
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace qir;

namespace {

// Builds the bench database on the first call and hands out the same connection afterwards. The
// order of the steps matters: notes before the invoices made from them, the earlier invoice cut
// back before the timed one is generated, statistics last. The connection is never deleted, so
// references to it hold until the process ends.
Connection& conn() {
    static Connection* c = [] {
        auto* c = new Connection("bench");
        c->configure(bench::freshDatabase("qir_bench_contare"));
        c->execScript(R"(
update eu set da_nu_contare_avz_c = true;
insert into articol (articol, um, proc_tva, pret_vanz_lei, cod_art, conts_venit, conta_venit)
select 'NC' || i, 'BUC', case when i % 3 = 0 then 9 else 21 end, 10 + i % 7, 'NC' || i, '707', '707'
  from generate_series(1, 500) i;
-- notes 1..20 for the timed invoice (1..10 billed in part before it), 21..120 invoiced elsewhere
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel, da_nu_contare, conts_doc,
                 conta_doc, conts_doc_tva, conta_doc_tva)
select date '2026-11-01' + (i % 20), 'AVZ_C', 'NCA' || i, 'QIR', 'MICRO IMPEX SRL', 'Lei', 1, 'Urmeaza factura',
       true, '418', '418', '4428', '4428'
  from generate_series(1, 120) i;
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva)
select date '2026-11-01' + (i % 20), 'AVZ_C', 'NCA' || i, s, 'NC' || ((i * 13 + s) % 500 + 1), 'BUC', 2 + s % 4,
       10.333 + (i + s) % 7, case when ((i * 13 + s) % 500 + 1) % 3 = 0 then 9 else 21 end
  from generate_series(1, 120) i, generate_series(1, 50) s;
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel)
select d, 'FactCI', n, 'QIR', 'MICRO IMPEX SRL', 'Lei', 1, 'Intern'
  from (values (date '2026-11-25', 'NCF0'), (date '2026-11-30', 'NCF1')) v(d, n)
 union all
select date '2026-11-26', 'FactCI', 'NCG' || g, 'QIR', 'MICRO IMPEX SRL', 'Lei', 1, 'Intern' from generate_series(1, 5) g;
)");
        // Returns the text of a scalar subquery, not its result, to be spliced in as the sources
        // argument of o_gen_factura_din_surse. Both bounds are inclusive. The number starts at the
        // fourth character ('NCA21' gives 21) and is compared as an integer, because as text
        // 'NCA100' would sort before 'NCA21'.
        const auto notes = [](int from, int to) {
            return QStringLiteral("(select jsonb_agg(jsonb_build_object('data_doc', data_doc, 'tip_doc', tip_doc, "
                                  "'nr_doc', nr_doc) order by data_doc, nr_doc) from doc where tip_doc = 'AVZ_C' "
                                  "and nr_doc like 'NCA%' and substr(nr_doc, 4)::int between %1 and %2)")
                .arg(from)
                .arg(to);
        };
        // Invoice g takes notes 20g+1 to 20g+20: 21 to 40 for g = 1, 101 to 120 for g = 5, so none
        // of them touches notes 1 to 20. The subquery goes in with the last arg() call because it
        // holds a percent sign of its own, and a later call would scan that text again for place
        // markers.
        for (int g = 1; g <= 5; ++g)
            c->exec(QStringLiteral("select o_gen_factura_din_surse('2026-11-26', 'FactCI', 'NCG%1', 'separat', %2)")
                        .arg(g)
                        .arg(notes(20 * g + 1, 20 * g + 20)));
        // the earlier invoice bills all but one piece of each line of notes 1..10
        c->exec("select o_gen_factura_din_surse('2026-11-25', 'FactCI', 'NCF0', 'separat', " + notes(1, 10) + ")");
        // Must run before NCF1 is generated, since the piece taken off here is what NCF1 finds
        // left to bill. Note quantities are 2 + s % 4, so from 2 to 5, and a line billed whole
        // still keeps at least one piece after the cut. NCF0 is dated five days before NCF1, which
        // places it among the lines the baseline counts as billed earlier.
        c->execCommand("update doc_poz set cant = cant - 1 where tip_doc = 'FactCI' and nr_doc = 'NCF0'");
        // the timed invoice: the pieces left of notes 1..10, notes 11..20 whole
        c->exec("select o_gen_factci_din_avz_c('2026-11-30', 'FactCI', 'NCF1', data_doc, tip_doc, nr_doc) "
                "from doc where tip_doc = 'AVZ_C' and nr_doc like 'NCA%' and substr(nr_doc, 4)::int <= 20 "
                "order by data_doc, nr_doc");
        // Comes after the last write so that the statistics include the lines the generating
        // functions added. PostgreSQL refuses VACUUM inside a transaction block, so it is sent
        // apart from the statements that fill the tables.
        c->execScript("vacuum analyze doc, doc_poz, doc_poz_surse, doc_creare, articol, conta, curs, eu");
        return c;
    }();
    return *c;
}

// The key of the timed invoice as the dialog's statement takes it, by parameter name. The same
// three values are written again as text in base() and in the script of conn(); change them
// together, or the two sides read different invoices. Being static, it is built once and not at
// every timed reading.
const Params& invoiceKey() {
    static const Params p{{"data_doc", Value(QDate(2026, 11, 30))},
                          {"tip_doc", Value(QStringLiteral("FactCI"))},
                          {"nr_doc", Value(QStringLiteral("NCF1"))}};
    return p;
}

// Each entry computed by hand, grouped as the dialog groups them. HE(x) stands
// for x rounded to the cent half to even, written out (baseSql()).
const char* kBase = R"(
with f as (
  select d.data_doc, d.tip_doc, d.nr_doc, d.partener, d.eu_punct_lucru, d.tip_tratare_tva, d.moneda,
         d.conts_doc, d.conta_doc, d.conts_doc_tva, d.conta_doc_tva,
         coalesce(d.tip_doc_fel, '') = 'Taxare Inversa' as ti,
         coalesce(r.conts_tva_inversa, '4426') as conts_ti,
         case when r.conts_tva_inversa is null then '4426' else r.conta_tva_inversa end as conta_ti,
         case when x.k is null then 'Lipsa curs ' || d.moneda || ': ' else '' end as pre, coalesce(x.k, 1) as k,
         d.tip_doc in ('FactCI', 'FactCE') and (select bool_or(e.da_nu_contare_avz_c) from eu e) as din_aviz
    from doc d
    left join regula_contare r on r.tip_doc = d.tip_doc and r.moneda = coalesce(nullif(d.moneda, ''), 'Lei')
   cross join lateral (
         select case when coalesce(nullif(d.moneda, ''), 'Lei') = 'Lei' then 1::numeric
                     else coalesce(nullif(d.curs, 0),
                                   (select c.curs_bnr from curs c
                                     where c.moneda = d.moneda and c.data_curs <= d.data_doc and c.curs_bnr is not null
                                     order by c.data_curs desc limit 1)) end as k) x
   where d.data_doc = $1 and d.tip_doc = $2 and d.nr_doc = $3 and d.data_anulare is null
), ae as (
  select coalesce(array_agg(t.tip_tratare_tva), '{}') as a
    from tip_tratare_tva t
    left join tip_tratare_tva s on s.tip_tratare_tva = t.tip_tratare_tva_sup
    join vatex_eu v on v.vatex_code = coalesce(t.vatex_code, s.vatex_code)
   where v.vatex_categ_code = 'AE'
), r as materialized (
  -- each line, once per posted note line it bills (once when none): its value and VAT in lei, the note
  -- line's value and VAT in lei at the note's rate, and the quantity billed of it before this line
  select p.scv, p.articol, p.conts_venit, p.conta_venit,
         coalesce(p.cant, 0) * coalesce(p.pret, 0) as a,
         case when coalesce(p.tip_tratare_tva, f.tip_tratare_tva) = any (ae.a) then 0
              else coalesce(p.cant, 0) * coalesce(p.pret, 0) * coalesce(p.proc_tva, 0) / 100 end as b,
         coalesce(u.cant, p.cant) as q, n.nr_doc as nn, n.conts_doc as cn, n.conta_doc as an, n.conts_doc_tva as ctn,
         n.conta_doc_tva as atn, n.pre as pren, n.k as kn, n.a as an_a, n.b as an_b, n.cant as qn, n.inainte
    from f
   cross join ae
    join doc_poz p on p.data_doc = f.data_doc and p.tip_doc = f.tip_doc and p.nr_doc = f.nr_doc
    left join doc_poz_surse u on f.din_aviz and p.tip_doc_initial = 'AVZ_C' and u.data_doc = p.data_doc
                             and u.tip_doc = p.tip_doc and u.nr_doc = p.nr_doc and u.scv = p.scv
    left join lateral (
          select h.nr_doc, h.conts_doc, h.conta_doc, h.conts_doc_tva, h.conta_doc_tva,
                 case when hk.k is null then 'Lipsa curs ' || h.moneda || ': ' else '' end as pre,
                 coalesce(hk.k, 1) as k, y.cant,
                 coalesce(y.cant, 0) * coalesce(y.pret, 0) as a,
                 case when coalesce(y.tip_tratare_tva, h.tip_tratare_tva) = any (ae.a) then 0
                      else coalesce(y.cant, 0) * coalesce(y.pret, 0) * coalesce(y.proc_tva, 0) / 100 end as b,
                 (select coalesce(sum(z.q), 0)
                    from (select x.data_doc, x.tip_doc, x.nr_doc, x.cant as q from doc_poz x
                           where x.data_doc_initial = y.data_doc and x.tip_doc_initial = 'AVZ_C'
                             and x.nr_doc_initial = y.nr_doc and x.scv_initial = y.scv
                             and x.tip_doc in ('FactCI', 'FactCE')
                             and (x.data_doc, x.tip_doc, x.nr_doc, x.scv) < (p.data_doc, p.tip_doc, p.nr_doc, p.scv)
                             and not exists (select from doc_poz_surse w where w.data_doc = x.data_doc
                                               and w.tip_doc = x.tip_doc and w.nr_doc = x.nr_doc and w.scv = x.scv)
                          union all
                          select w.data_doc, w.tip_doc, w.nr_doc, w.cant from doc_poz_surse w
                           where w.data_doc_sursa = y.data_doc and w.tip_doc_sursa = 'AVZ_C'
                             and w.nr_doc_sursa = y.nr_doc and w.scv_sursa = y.scv
                             and (w.data_doc, w.tip_doc, w.nr_doc, w.scv) < (p.data_doc, p.tip_doc, p.nr_doc, p.scv)) z
                   where (select g.data_anulare from doc g where g.data_doc = z.data_doc and g.tip_doc = z.tip_doc
                                                               and g.nr_doc = z.nr_doc) is null) as inainte
            from doc_poz y
            join doc h on h.data_doc = y.data_doc and h.tip_doc = y.tip_doc and h.nr_doc = y.nr_doc
           cross join lateral (
                 select case when coalesce(nullif(h.moneda, ''), 'Lei') = 'Lei' then 1::numeric
                             else coalesce(nullif(h.curs, 0),
                                           (select c.curs_bnr from curs c
                                             where c.moneda = h.moneda and c.data_curs <= h.data_doc
                                               and c.curs_bnr is not null
                                             order by c.data_curs desc limit 1)) end as k) hk
           where f.din_aviz and p.tip_doc_initial = 'AVZ_C'
             and y.data_doc = coalesce(u.data_doc_sursa, p.data_doc_initial) and y.tip_doc = 'AVZ_C'
             and y.nr_doc = coalesce(u.nr_doc_sursa, p.nr_doc_initial) and y.scv = coalesce(u.scv_sursa, p.scv_initial)
             and y.cant <> 0 and h.data_anulare is null and h.da_nu_contare and h.conts_doc is not null) n on true
), r2 as materialized (
  -- rounded half to even: the line's value and VAT in its currency, then in lei
  select r.*, h.val * f.k as vl, h.tva * f.k as tl, h.valn * r.kn as vn, h.tvan * r.kn as tn
    from r cross join f
   cross join lateral (
         select HE(r.a) as val, HE(r.b) as tva, HE(r.an_a) as valn, HE(r.an_b) as tvan) h
), r3 as materialized (
  select r2.*, h.vl2 as val, h.tl2 as tva, h.vn2 * q.c0 / r2.qn as v0, h.vn2 * q.c1 / r2.qn as v1,
         h.tn2 * q.c0 / r2.qn as t0, h.tn2 * q.c1 / r2.qn as t1
    from r2
   cross join lateral (
         select HE(r2.vl) as vl2, HE(r2.tl) as tl2, HE(r2.vn) as vn2, HE(r2.tn) as tn2) h
   cross join lateral (select case when r2.qn > 0 then least(greatest(r2.inainte, 0), r2.qn)
                                   else greatest(least(r2.inainte, 0), r2.qn) end as c0,
                              case when r2.qn > 0 then least(greatest(r2.inainte + r2.q, 0), r2.qn)
                                   else greatest(least(r2.inainte + r2.q, 0), r2.qn) end as c1) q
), r4 as materialized (
  -- the note line's share: the rounded value up to and with the line, less the same up to it
  select r3.*,
         coalesce(HE(r3.v1) - HE(r3.v0), 0) as cv, coalesce(HE(r3.t1) - HE(r3.t0), 0) as ct
    from r3
), r5 as (
  select r4.*, row_number() over w = 1 as primul, sum(r4.cv) over w as scv_, sum(r4.ct) over w as sct
    from r4 window w as (partition by r4.scv)
), e as (
  select x.*
    from r5 cross join f
   cross join lateral (values
         (f.conts_doc, f.conta_doc, r5.conts_venit, r5.conta_venit,
          case when r5.primul then r5.val - r5.scv_ else 0 end,
          f.pre || case when nullif(r5.conts_venit, '') is null then 'Lipsa cont de venit: ' else 'Venit ' end
          || r5.articol),
         (case when f.ti then f.conts_ti else f.conts_doc end, case when f.ti then f.conta_ti else f.conta_doc end,
          f.conts_doc_tva, f.conta_doc_tva, case when r5.primul then r5.tva - r5.sct else 0 end,
          f.pre || 'TVA ' || case when f.ti then 'taxare inversa ' else '' end || r5.articol),
         (f.conts_doc, f.conta_doc, r5.cn, r5.an, r5.cv, r5.pren || 'Aviz ' || r5.nn || ' ' || r5.articol),
         (f.conts_doc, f.conta_doc, r5.cn, r5.an, r5.ct, r5.pren || 'TVA aviz ' || r5.nn || ' ' || r5.articol),
         (r5.ctn, r5.atn, f.conts_doc_tva, f.conta_doc_tva, r5.ct,
          r5.pren || 'TVA exigibila aviz ' || r5.nn || ' ' || r5.articol)) x(cd, ad, cc, ac, v, x)
   where x.v <> 0
)
select f.data_doc, f.nr_doc::varchar(15) as nr_doc, g.cd::varchar(7) as conts_db, g.ad::varchar(25) as conta_db,
       g.cc::varchar(7) as conts_cr, g.ac::varchar(25) as conta_cr, g.v::numeric(18,2) as valoare_lei,
       g.x::varchar(50) as explicatie, f.partener::varchar(100) as partener,
       f.eu_punct_lucru::varchar(50) as eu_punct_lucru, c1.den_conta, c2.den_conta as denumire_conta_coresp
  from f
 cross join (select e.cd, e.ad, e.cc, e.ac, e.x, sum(e.v) as v from e group by e.cd, e.ad, e.cc, e.ac, e.x
             having abs(sum(e.v)) > 0.001) g
  left join conta c1 on c1.conts = g.cd and c1.conta = g.ad
  left join conta c2 on c2.conts = g.cc and c2.conta = g.ac
 order by conts_db, conts_cr)";

// Expands each HE(x) in kBase into plain SQL by text replacement, once, so the timed loop only
// sends the finished statement. The pattern accepts nothing but a column name of lower case
// letters, digits, dots and underscores. An expression inside HE() would stay as it is and fail on
// the server, which is why the query computes its products in one step and rounds them in the
// next.
const QByteArray& baseSql() {
    // An exact half after an even cent is cut, anything else goes to round(), which takes halves
    // away from zero: 2.345 gives 234.5 and 234 is even, so 2.34; 2.355 gives 235.5 and 235 is
    // odd, so 2.36. Negative amounts mirror this, as trunc() cuts towards zero. A null falls
    // through to round() and stays null, which r4 turns into a zero share for lines without a
    // note.
    static const QByteArray sql = QString::fromLatin1(kBase)
                                      .replace(QRegularExpression(QStringLiteral("HE\\(([a-z0-9_.]+)\\)")),
                                               QStringLiteral("case when abs(\\1 * 100 - trunc(\\1 * 100)) = 0.5 "
                                                              "and mod(trunc(\\1 * 100), 2) = 0 then trunc(\\1, 2) "
                                                              "else round(\\1, 2) end"))
                                      .toLatin1();
    return sql;
}

// Runs the baseline and passes the result to the caller, who must PQclear it. The status is not
// looked at here; sameNote() does that before any timing.
PGresult* base(PGconn* pg) {
    // Bound by position: $1 the date, $2 the type, $3 the number. No types are given, so the
    // server infers them from the columns they are compared with. The final 0 asks for results in
    // text form, which the PGresult overload of sortedRows() relies on.
    const char* values[] = {"2026-11-30", "FactCI", "NCF1"};
    return PQexecParams(pg, baseSql().constData(), 3, nullptr, values, nullptr, nullptr, 0);
}

// Every row as one text of its cells by column name, sorted (the dialog orders by the two accounts only).
QStringList sortedRows(int rows, int cols, const std::function<QString(int)>& name,
                       const std::function<Value(int, int)>& cell) {
    // Every cell carries its column name and the cells are sorted within the row, so the two sides
    // may list their columns in different orders. Rows go into a list and not a set, so a row that
    // one side returns twice and the other once still counts as a difference.
    QStringList out;
    for (int i = 0; i < rows; ++i) {
        QStringList cells;
        for (int k = 0; k < cols; ++k) cells << name(k) + "=" + cell(i, k).asString();
        cells.sort();
        out << cells.join('|');
    }
    out.sort();
    return out;
}

// The dialog's side, whose cells are already Value objects.
QStringList sortedRows(const Result& r) {
    return sortedRows(
        r.rowCount(), r.columnCount(), [&](int k) { return r.columnName(k); },
        [&](int i, int k) { return r.value(i, k); });
}

// The baseline's side. Cells are turned into Value by their column's type, so both sides are
// written out by the same asString() and a difference in text means a difference in data. The
// result is only read here and stays the caller's to free.
QStringList sortedRows(const PGresult* r) {
    return sortedRows(
        PQntuples(r), PQnfields(r), [&](int k) { return QString::fromUtf8(PQfname(r, k)); },
        [&](int i, int k) {
            // The null test has to come first, because PQgetvalue returns an empty string for a
            // null and the two would look alike.
            return PQgetisnull(r, i, k) ? Value()
                                        : valueFromPgText(PQgetvalue(r, i, k), PQgetlength(r, i, k),
                                                          fieldTypeFromOid(PQftype(r, k)));
        });
}

// Checked once, before timing: both sides give the same rows, the note's shares among them.
bool sameNote(benchmark::State& st) {
    // -1 means not compared yet, 0 differs, 1 equal. The first benchmark to run pays for the
    // comparison and the next one reuses the verdict.
    static int verdict = -1;
    if (verdict < 0) {
        const Result ours = conn().exec(invoices::accountingNoteSql(), invoiceKey());
        PGresult* b = base(conn().handle());
        // A failed statement settles the verdict without comparing rows. The message belongs to
        // the result, so it is printed before the PQclear below.
        if (PQresultStatus(b) != PGRES_TUPLES_OK) {
            std::fprintf(stderr, "baseline: %s\n", PQresultErrorMessage(b));
            verdict = 0;
        } else {
            const QStringList o = sortedRows(ours), x = sortedRows(b);
            // Equality alone would also pass for two empty or trivial results, hence the two
            // further tests: more than 1,000 entries, and at least one crediting 418, the account
            // the notes were posted on. The 50 lines of a note name 50 different articles, so
            // entries grouped by note and article do not merge.
            verdict = o == x && o.size() > 1000 && !o.filter("conts_cr=418").isEmpty();
            // Prints the first differing row only. value(i) gives an empty string past the end of
            // a list, so a shorter side shows as blank against the other's extra row. When the
            // rows agree but one of the further tests failed, nothing is printed here and only the
            // skip message tells of it.
            for (qsizetype i = 0; !verdict && i < std::max(o.size(), x.size()); ++i)
                if (o.value(i) != x.value(i)) {
                    std::fprintf(stderr, "%lld rows against %lld; row %lld\n ours     %s\n baseline %s\n",
                                 (long long)o.size(), (long long)x.size(), (long long)i, qPrintable(o.value(i)),
                                 qPrintable(x.value(i)));
                    break;
                }
        }
        PQclear(b);
    }
    // SkipWithError only marks the run as failed, so the callers must also return when this gives
    // false.
    if (!verdict) st.SkipWithError("the note and its baseline differ");
    return verdict;
}

void BM_NotaContabila_Ours(benchmark::State& st) {
    // Also the call that builds the database on first use. It stands before the loop, where the
    // timer is not yet running.
    if (!sameNote(st)) return;
    long long rows = 0;
    // Each reading covers fetching the statement text, binding the key, the round trip and
    // building and dropping the Result.
    for (auto _ : st) rows = conn().exec(invoices::accountingNoteSql(), invoiceKey()).rowCount();
    st.counters["rows"] = double(rows);
}

void BM_NotaContabila_Base(benchmark::State& st) {
    if (!sameNote(st)) return;
    long long rows = 0;
    for (auto _ : st) {
        // The result is freed inside the timed loop, matching the other side, where the temporary
        // Result is destroyed at the end of each reading.
        PGresult* r = base(conn().handle());
        rows = PQntuples(r);
        PQclear(r);
    }
    st.counters["rows"] = double(rows);
}

} // namespace

// The argument only puts /1000 in the reported name; neither function reads it, and the size is
// fixed by the script in conn(). Changing the number of lines means changing both.
BENCHMARK(BM_NotaContabila_Ours)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);
BENCHMARK(BM_NotaContabila_Base)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);
// The stock main has no setup step of its own, so the data is built by whichever benchmark runs
// first, even when a filter selects only one of them.
BENCHMARK_MAIN();
