// An invoice from a month of delivery notes, and invoice lines from a large
// spreadsheet. Each iteration runs in a transaction rolled back at its end
// (the generations "Commit", the lines in one statement and the import commit
// theirs and delete the invoice again), so every run starts from the same
// database.
//   BM_FacturaDinAvize_Ours/5000     o_gen_factura_din_surse over 100 notes
//                        of 50 lines, cumulated
//   BM_FacturaDinAvizeSeparat_Ours/5000  the same, one line per note line
//   BM_FacturaDinAvize_Base/5000, BM_FacturaDinAvizeSeparat_Base/5000
//                        the same generation written by hand as bare
//                        statements (generationBase): the locks in the same
//                        order, the same checks and refusals, the links, the
//                        lines (set-based), the deposit lines, the header
//   BM_FacturaDinAvizeCommit_{Ours,Base}/5000,
//   BM_FacturaDinAvizeSeparatCommit_{Ours,Base}/5000
//                        the same two generations (ours; the bare
//                        statements) and their commit, with the checks the
//                        database makes when the transaction ends; each
//                        invoice deleted again (untimed) after its commit
//   BM_FacturaPozitii_Ours/{10000,100000}  an invoice's lines written in
//                        one statement (one in 50 a discount line) and
//                        committed, through every trigger and check at commit
//   BM_FacturaPozitii_Base/{10000,100000}  the same lines in one statement
//                        into doc_poz_fara_verificari (doc_poz's columns,
//                        defaults, checks and indexes, no trigger), committed
//   BM_ImportExcel_Ours/{10000,100000}  staged rows (bulk COPY, as the
//                        import window loads them) then
//                        o_import_doc_poz_from_excel, half the prices from
//                        the price engine, and the commit
//   BM_ImportExcel_Base/{10000,100000}  the same COPY, then the import
//                        written by hand (importBase): the same checks and
//                        refusals in one query, every row in one insert, into
//                        doc_poz_fara_verificari (no trigger), committed; the
//                        check before timing runs it into doc_poz
//   BM_FacturaCopieRosie_Ours/{2000,20000}  the red copy
//                        (o_fact_copiere_doc_rosu_negru) of a committed
//                        invoice of n goods lines at two VAT rates, with a
//                        discount line per rate and one piece of its first
//                        line credited already (so each line is credited
//                        exactly what it still owes, its discount share
//                        counted), and its commit with every check
//   BM_FacturaCopieRosie_Base/{2000,20000}  the same red header and the same
//                        red lines (as our side wrote them, kept before
//                        timing) in one statement into
//                        doc_poz_fara_verificari (no trigger), committed
//   BM_FacturaReturRosie_Ours/{1000,10000}  the red invoice
//                        (o_gen_factci_din_avz_c) of a return note giving
//                        back every piece of a committed note of n lines,
//                        invoiced one line per note line and discounted per
//                        VAT rate (so each line is credited exactly what it
//                        owes, its discount share counted), and its commit
//   BM_FacturaReturRosie_Base/{1000,10000}  the same red header and lines
//                        (ours, kept before timing) into
//                        doc_poz_fara_verificari, committed
// The growth from 10,000 to 100,000 lines (2,000 to 20,000 for the red
// copy, 1,000 to 10,000 for the return's red invoice) of each side is in the
// table: a
// cost per line that grows with the invoice shows there, even where both
// sides paid it.
// Before timing, each pair runs both sides over a table of cases (the timed
// one, then broken sources, cells or invoices) and checks that both refuse
// with the same text or leave the same invoice: every line whole, the links
// to the sources, the header with its totals, the header remembered for the
// undo. Both sides write on the server and are timed on the wall clock with
// the same number of iterations, the touched tables vacuumed (untimed)
// before each.
// Run through scripts/bench.sh.
#include "BenchDb.h"
#include "core/Connection.h"
#include "core/Result.h"
#include <benchmark/benchmark.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <tuple>
#include <vector>
#include <functional>
#include <map>
#include <string>

using namespace qir;

namespace {

Connection& conn() {
    static Connection* c = []() {
        auto* c = new Connection("bench");
        c->configure(bench::freshDatabase("qir_bench_factura_generare"));
        c->execScript(R"(
insert into articol (articol, um, proc_tva, pret_vanz_lei, cod_art)
select 'FG' || i, 'BUC', case when i % 3 = 0 then 9 else 19 end, 10 + i % 7, 'C' || i from generate_series(1, 500) i;
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel)
select date '2026-11-01' + (i % 28), 'AVZ_C', 'FGA' || i, 'QIR', 'MICRO IMPEX SRL', 'Lei', 1, 'Urmeaza factura'
  from generate_series(1, 100) i;
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva)
select date '2026-11-01' + (i % 28), 'AVZ_C', 'FGA' || i, s, 'FG' || ((i * 13 + s) % 500 + 1), 'BUC', 1 + s % 4,
       10 + (i + s) % 7, case when ((i * 13 + s) % 500 + 1) % 3 = 0 then 9 else 19 end
  from generate_series(1, 100) i, generate_series(1, 50) s;
-- the baselines' lines: the same columns, defaults, checks and indexes as
-- doc_poz, without any trigger
create table doc_poz_fara_verificari (like doc_poz including defaults including constraints including indexes);
analyze doc, doc_poz, articol;
)");
        return c;
    }();
    return *c;
}

// The tables an invoice's writing and its commit touch (besides the queues of the checks at commit,
// bench::vacuumTouched): its header and lines, their sources and discount targets, the links and the header
// remembered for the undo, and the baselines' copy of doc_poz.
const char* kTouched = "doc, doc_poz, doc_poz_fara_verificari, doc_poz_surse, doc_poz_discount, doc_creare, "
                       "doc_generare_antet";

const char* kInvoice = "insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel) "
                       "values ('2026-11-30', 'FactCI', 'FGF1', 'QIR', 'MICRO IMPEX SRL', 'Lei', 1, 'Intern')";

QString sources() {
    return conn()
        .scalar("select jsonb_agg(jsonb_build_object('data_doc', data_doc, 'tip_doc', tip_doc, 'nr_doc', nr_doc) "
                "order by data_doc, nr_doc)::text from doc where tip_doc = 'AVZ_C' and nr_doc like 'FGA%'")
        .asString();
}

long long invoiceLines() {
    return conn()
        .scalar("select count(*) from doc_poz where data_doc = '2026-11-30' and tip_doc = 'FactCI' and nr_doc = 'FGF1'")
        .asInt64();
}

// What a side leaves of the invoice: its lines whole in line order (every
// column but the stamp of the change), its links to the sources, its header
// (totals and the fields the generation fills) and the header remembered for
// the undo of a generation.
QString invoiceAnswer() {
    return conn()
        .scalar("select jsonb_build_object("
                "'lines', (select jsonb_agg(to_jsonb(p) - 'ultima_modif_data' order by p.scv) from doc_poz p "
                "          where p.data_doc = '2026-11-30' and p.tip_doc = 'FactCI' and p.nr_doc = 'FGF1'), "
                "'links', (select jsonb_agg(jsonb_build_array(c.data_doc_sursa, c.tip_doc_sursa, c.nr_doc_sursa) "
                "                           order by c.data_doc_sursa, c.tip_doc_sursa, c.nr_doc_sursa) "
                "          from doc_creare c where c.data_doc = '2026-11-30' and c.tip_doc = 'FactCI' "
                "           and c.nr_doc = 'FGF1'), "
                "'header', (select to_jsonb(d) - 'ultima_modif_data' - 'data_crono' - 'doc_id' from doc d "
                "           where d.data_doc = '2026-11-30' and d.tip_doc = 'FactCI' and d.nr_doc = 'FGF1'), "
                "'remembered', (select to_jsonb(g) from doc_generare_antet g "
                "               where g.data_doc = '2026-11-30' and g.tip_doc = 'FactCI' and g.nr_doc = 'FGF1'))::text")
        .asString();
}

// One side's outcome on a fresh invoice FGF1 (in a transaction rolled back):
// "refused: <message>" or the invoice it leaves. `setup` runs after the
// invoice is made, before the side.
QString outcome(const QString& setup, const std::function<void()>& body) {
    Transaction t(conn());
    conn().execCommand(QString::fromLatin1(kInvoice));
    if (!setup.isEmpty()) conn().execScript(setup);
    conn().execCommand("savepoint side");
    try {
        body();
    } catch (const DbError& e) {
        conn().execCommand("rollback to savepoint side");
        return QStringLiteral("refused %1: %2").arg(e.sqlState(), e.message());
    }
    return invoiceAnswer();
}

// The first place two outcomes differ, with some text around it.
void printDifference(const char* what, const QString& ours, const QString& base) {
    qsizetype i = 0;
    while (i < ours.size() && i < base.size() && ours[i] == base[i]) ++i;
    const qsizetype from = std::max<qsizetype>(0, i - 120);
    std::fprintf(stderr, "%s: differ at %lld\n ours     ...%s\n baseline ...%s\n", what, (long long)i,
                 qPrintable(ours.mid(from, 300)), qPrintable(base.mid(from, 300)));
}

// A case of the check: what is done to the fixture first (after the invoice
// is made) and, for the import, the sheet.
struct Case {
    const char* name;
    QString setup;
    std::vector<CopyRow> rows;
};

// Checked once per pair, before timing: on every case both sides are refused
// with the same text or leave the same invoice, and on the first (the timed
// one) the invoice has lines.
bool sameOutcomes(benchmark::State& st, const char* pair, const std::vector<Case>& cases,
                  const std::function<std::function<void()>(const Case&, bool ours)>& side) {
    static std::map<std::string, bool> verdicts;
    auto it = verdicts.find(pair);
    if (it == verdicts.end()) {
        bool same = true;
        for (size_t k = 0; k < cases.size(); ++k) {
            const Case& c = cases[k];
            const QString ours = outcome(c.setup, side(c, true));
            const QString base = outcome(c.setup, side(c, false));
            if (ours != base) {
                printDifference((std::string(pair) + " " + c.name).c_str(), ours, base);
                same = false;
            } else if (k == 0 && (ours.startsWith(QLatin1String("refused")) || !ours.contains("\"scv\""))) {
                std::fprintf(stderr, "%s %s: no invoice lines: %s\n", pair, c.name, qPrintable(ours.left(300)));
                same = false;
            }
        }
        it = verdicts.emplace(pair, same).first;
    }
    if (!it->second) st.SkipWithError("the two sides leave other invoices or refuse otherwise");
    return it->second;
}

// Times `body` on a fresh invoice FGF1, each iteration rolled back after the
// tables it touched were vacuumed; the counter "lines" is the invoice's lines
// after the last one.
void onInvoice(benchmark::State& st, const std::function<void()>& body) {
    long long lines = 0;
    for (auto _ : st) {
        st.PauseTiming();
        bench::vacuumTouched(conn(), kTouched);
        conn().begin();
        st.ResumeTiming();
        conn().execCommand(QString::fromLatin1(kInvoice));
        body();
        st.PauseTiming();
        lines = invoiceLines();
        conn().rollback();
        st.ResumeTiming();
    }
    st.counters["lines"] = double(lines);
}

// ------------------------------------------------------------ generation

std::function<void()> generation(const QString& mod, const QString& s) {
    return [mod, s] {
        conn().exec("select o_gen_factura_din_surse('2026-11-30', 'FactCI', 'FGF1', :mod, cast(:s as jsonb))",
                    {{"mod", Value(mod)}, {"s", Value(s)}});
    };
}

const Params& invoiceKey() {
    static const Params p{{"d", Value(QStringLiteral("2026-11-30"))},
                          {"t", Value(QStringLiteral("FactCI"))},
                          {"n", Value(QStringLiteral("FGF1"))}};
    return p;
}

Params withSources(const QString& s) {
    Params p = invoiceKey();
    p.set("s", Value(s));
    return p;
}

[[noreturn]] void refuse(const QString& message) { throw DbError(message, QStringLiteral("QR001")); }

// The chosen sources in the order of the list (a source named twice counts
// at its first place).
const char* kChosen = "chosen as (select (e ->> 'data_doc')::date as data_doc, e ->> 'tip_doc' as tip_doc, "
                      "e ->> 'nr_doc' as nr_doc, min(i) as i "
                      "from jsonb_array_elements(cast(:s as jsonb)) with ordinality x(e, i) group by 1, 2, 3)";

// The generation written by hand, as bare statements: the sources' headers
// locked in key order, then the invoice's header; the header remembered for
// the undo; cumulated: refused when the invoice has lines, its old links
// dropped; the sources checked in the order of the list (kind, existence,
// not cancelled, not invoiced in another valid invoice: the first fault
// refused); the links and, from the newly linked sources, the lines in one
// statement (cumulated: grouped per article, price, VAT rate, unit, location,
// internal order and object, the group's first line giving the rest);
// after notes the deposit-return lines; the header's empty fields from the
// last source that has them, a supplier invoice as the base document.
void generationBase(bool cumulated, const QString& s) {
    Connection& c = conn();
    const Params p = withSources(s);
    c.exec("select 1 from doc d where (d.data_doc, d.tip_doc, d.nr_doc) in "
           "(select (e ->> 'data_doc')::date, e ->> 'tip_doc', e ->> 'nr_doc' "
           "   from jsonb_array_elements(cast(:s as jsonb)) e) "
           "order by d.data_doc, d.tip_doc, d.nr_doc for update",
           {{"s", Value(s)}});
    if (c.exec("select 1 from doc where data_doc = cast(:d as date) and tip_doc = :t and nr_doc = :n for update",
               invoiceKey())
            .rowCount() == 0)
        refuse(QStringLiteral("Documentul FactCI FGF1 din 30.11.2026 nu exista."));
    c.execCommand(
        "insert into doc_generare_antet (data_doc, tip_doc, nr_doc, comisionar, com_int, loc, partener_punct_lucru, "
        "data_doc_baza, tip_doc_baza, nr_doc_baza, moneda_ref, curs_ref) "
        "select data_doc, tip_doc, nr_doc, comisionar, com_int, loc, partener_punct_lucru, data_doc_baza, "
        "tip_doc_baza, nr_doc_baza, moneda_ref, curs_ref from doc "
        "where data_doc = cast(:d as date) and tip_doc = :t and nr_doc = :n "
        "on conflict (data_doc, tip_doc, nr_doc) do update set comisionar = excluded.comisionar, "
        "com_int = excluded.com_int, loc = excluded.loc, partener_punct_lucru = excluded.partener_punct_lucru, "
        "data_doc_baza = excluded.data_doc_baza, tip_doc_baza = excluded.tip_doc_baza, "
        "nr_doc_baza = excluded.nr_doc_baza, moneda_ref = excluded.moneda_ref, curs_ref = excluded.curs_ref "
        "where not exists (select from doc_creare c where c.data_doc = excluded.data_doc "
        "                  and c.tip_doc = excluded.tip_doc and c.nr_doc = excluded.nr_doc)",
        invoiceKey());
    if (cumulated) {
        if (c.exec("select 1 from doc_poz where data_doc = cast(:d as date) and tip_doc = :t and nr_doc = :n limit 1",
                   invoiceKey())
                .rowCount() > 0)
            refuse(QStringLiteral("Factura are deja pozitii!"));
        c.execCommand("delete from doc_creare where data_doc = cast(:d as date) and tip_doc = :t and nr_doc = :n",
                      invoiceKey());
    }
    const Result fault = c.exec(
        QStringLiteral("with %1 "
                       "select case when x.tip_doc not in (%2) then format('Tip de document necunoscut: \"%s\".', "
                       "x.tip_doc) "
                       "  else format('Documentul %s %s din %s ', x.tip_doc, x.nr_doc, to_char(x.data_doc, "
                       "'DD.MM.YYYY')) || case when d.nr_doc is null then 'nu exista.' "
                       "  when d.data_anulare is not null then 'este anulat!' "
                       "  else format('este deja facturat in %s!', f.nr_doc) end end "
                       "from chosen x "
                       "left join doc d on d.data_doc = x.data_doc and d.tip_doc = x.tip_doc and d.nr_doc = x.nr_doc "
                       // the valid invoice, other than this one, that has the source already (an invoice
                       // to draw up issued from an invoice counts as invoiced in it)
                       "left join lateral (select o.nr_doc from "
                       "  (select l.data_doc, l.tip_doc, l.nr_doc from doc_creare l "
                       "    where l.data_doc_sursa = x.data_doc and l.tip_doc_sursa = x.tip_doc "
                       "      and l.nr_doc_sursa = x.nr_doc "
                       "   union all "
                       "   select l.data_doc_sursa, l.tip_doc_sursa, l.nr_doc_sursa from doc_creare l "
                       "    where x.tip_doc = 'FactINT' and l.data_doc = x.data_doc and l.tip_doc = x.tip_doc "
                       "      and l.nr_doc = x.nr_doc) k "
                       "  join doc o on o.data_doc = k.data_doc and o.tip_doc = k.tip_doc and o.nr_doc = k.nr_doc "
                       "  where o.tip_doc in ('FactCI', 'FactCE') and o.data_anulare is null "
                       "    and (o.data_doc, o.tip_doc, o.nr_doc) <> (cast(:d as date), :t, :n) "
                       "  order by o.data_doc, o.nr_doc limit 1) f on x.tip_doc <> 'FactFI' "
                       "where x.tip_doc not in (%2) or d.nr_doc is null or d.data_anulare is not null "
                       "   or f.nr_doc is not null "
                       "order by x.i limit 1")
            .arg(QLatin1String(kChosen),
                 cumulated ? QLatin1String("'AVZ_C'") : QLatin1String("'AVZ_C', 'FactINT', 'FactFI'")),
        p);
    if (fault.rowCount() > 0) refuse(fault.value(0, 0).asString());
    // the price of a source line in the invoice's currency, through lei
    const QString price =
        "case when coalesce(nullif(sd.moneda, ''), 'Lei') = coalesce(nullif(f.moneda, ''), 'Lei') then p.pret "
        "else o_round_half_even(p.pret * case when coalesce(nullif(sd.moneda, ''), 'Lei') = 'Lei' then 1 "
        "else coalesce(nullif(sd.curs, 0), 1) end / case when coalesce(nullif(f.moneda, ''), 'Lei') = 'Lei' "
        "then 1 else coalesce(nullif(f.curs, 0), 1) end, 4) end";
    const QString linked =
        QStringLiteral("with %1, linked as (insert into doc_creare (data_doc, tip_doc, nr_doc, data_doc_sursa, "
                       "tip_doc_sursa, nr_doc_sursa) select cast(:d as date), :t, :n, x.data_doc, x.tip_doc, "
                       "x.nr_doc from chosen x order by x.i on conflict do nothing "
                       "returning data_doc_sursa, tip_doc_sursa, nr_doc_sursa), "
                       "f as (select * from doc where data_doc = cast(:d as date) and tip_doc = :t "
                       "      and nr_doc = :n) ")
            .arg(QLatin1String(kChosen));
    if (!cumulated) {
        c.execCommand(
            linked +
                QStringLiteral(
                    "insert into doc_poz (data_doc, tip_doc, nr_doc, data_doc_initial, tip_doc_initial, "
                    "nr_doc_initial, scv_initial, articol, detaliu_articol, um, lot, data_expirare, cant, pret, "
                    "proc_tva, proc_tva_inclus, tip_tratare_tva, pret_vanz_lei_initial, pret_fara_adaos_lei_init, "
                    "politica_pret_init, proc_discount_init, proc_discont_emitent, loc, com_int, nr_obiect, "
                    "activitate, gr_chelt_ven_postc, conts, conta, conts_venit, conta_venit, locatie_livrare, "
                    "data_incep, data_sf) "
                    "select f.data_doc, f.tip_doc, f.nr_doc, p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.articol, "
                    "p.detaliu_articol, p.um, p.lot, p.data_expirare, p.cant, %1, p.proc_tva, p.proc_tva_inclus, "
                    "p.tip_tratare_tva, p.pret_vanz_lei_initial, p.pret_fara_adaos_lei_init, p.politica_pret_init, "
                    "p.proc_discount_init, p.proc_discont_emitent, p.loc, p.com_int, p.nr_obiect, p.activitate, "
                    "p.gr_chelt_ven_postc, p.conts, p.conta, p.conts_venit, p.conta_venit, p.locatie_livrare, "
                    "p.data_incep, p.data_sf "
                    "from linked l join chosen x on (x.data_doc, x.tip_doc, x.nr_doc) = (l.data_doc_sursa, "
                    "l.tip_doc_sursa, l.nr_doc_sursa) "
                    "join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc) = (x.data_doc, x.tip_doc, x.nr_doc) "
                    "join doc sd on (sd.data_doc, sd.tip_doc, sd.nr_doc) = (x.data_doc, x.tip_doc, x.nr_doc) "
                    "cross join f "
                    "order by x.i, p.data_doc, p.nr_doc, p.scv")
                    .arg(price),
            p);
        // after notes, the deposit of every packaged article (the earlier deposit lines replaced)
        if (c.exec(QStringLiteral("with %1 select 1 from chosen where tip_doc = 'AVZ_C' "
                                  "and i = (select max(i) from chosen)")
                       .arg(QLatin1String(kChosen)),
                   p)
                .rowCount() > 0) {
            c.execCommand("delete from doc_poz where data_doc = cast(:d as date) and tip_doc = :t and nr_doc = :n "
                          "and politica_pret_init = 'gen_sgr'",
                          invoiceKey());
            c.execCommand(
                "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, detaliu_articol, um, cant, pret, proc_tva, "
                "conts_venit, conta_venit, politica_pret_init) "
                "select f.data_doc, f.tip_doc, f.nr_doc, g.articol, g.detaliu_articol, g.um, x.cant, "
                "case when coalesce(nullif(f.moneda, ''), 'Lei') = 'Lei' then coalesce(g.pret_vanz_lei, 0) "
                "else o_round_half_even(coalesce(g.pret_vanz_lei, 0) / coalesce(nullif(f.curs, 0), 1), 4) end, "
                "coalesce(g.proc_tva, 0), g.conts_venit, g.conta_venit, 'gen_sgr' "
                "from (select a.articol_gar_sgr, sum(p.cant * coalesce(a.nr_articole_gar_sgr, 1)) as cant "
                "      from doc_poz p join articol a on a.articol = p.articol "
                "      where p.data_doc = cast(:d as date) and p.tip_doc = :t and p.nr_doc = :n "
                "        and a.articol_gar_sgr is not null group by a.articol_gar_sgr) x "
                "join articol g on g.articol = x.articol_gar_sgr "
                "cross join doc f "
                "where f.data_doc = cast(:d as date) and f.tip_doc = :t and f.nr_doc = :n and x.cant <> 0 "
                "order by g.articol",
                invoiceKey());
        }
    } else {
        c.execCommand(
            linked +
                QStringLiteral(
                    ", g as (select p.*, y.pret_fact, row_number() over w as k, "
                    "  sum(p.cant) over (partition by p.articol, y.pret_fact, p.proc_tva, p.um, p.loc, p.com_int, "
                    "  p.nr_obiect) as cant_grup "
                    "  from linked l "
                    "  join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc) = (l.data_doc_sursa, l.tip_doc_sursa, "
                    "  l.nr_doc_sursa) "
                    "  join doc sd on (sd.data_doc, sd.tip_doc, sd.nr_doc) = (p.data_doc, p.tip_doc, p.nr_doc) "
                    "  cross join f "
                    "  cross join lateral (select %1 as pret_fact) y "
                    "  where l.tip_doc_sursa = 'AVZ_C' "
                    "  window w as (partition by p.articol, y.pret_fact, p.proc_tva, p.um, p.loc, p.com_int, "
                    "               p.nr_obiect order by p.data_doc, p.nr_doc, p.scv)) "
                    "insert into doc_poz (data_doc, tip_doc, nr_doc, data_doc_initial, tip_doc_initial, "
                    "nr_doc_initial, scv_initial, articol, detaliu_articol, um, cant, pret, proc_tva, "
                    "proc_tva_inclus, tip_tratare_tva, pret_vanz_lei_initial, pret_fara_adaos_lei_init, loc, "
                    "com_int, nr_obiect, activitate, gr_chelt_ven_postc, conts, conta, conts_venit, conta_venit) "
                    "select f.data_doc, f.tip_doc, f.nr_doc, g.data_doc, g.tip_doc, g.nr_doc, g.scv, g.articol, "
                    "g.detaliu_articol, g.um, g.cant_grup, g.pret_fact, g.proc_tva, g.proc_tva_inclus, "
                    "g.tip_tratare_tva, g.pret_vanz_lei_initial, g.pret_fara_adaos_lei_init, g.loc, g.com_int, "
                    "g.nr_obiect, g.activitate, g.gr_chelt_ven_postc, g.conts, g.conta, g.conts_venit, "
                    "g.conta_venit "
                    "from g cross join f where g.k = 1 and g.cant_grup <> 0 "
                    "order by g.data_doc, g.nr_doc, g.scv")
                    .arg(price),
            p);
    }
    c.execCommand(
        QStringLiteral(
            "with %1, s as (select x.i, d.* from chosen x join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = "
            "(x.data_doc, x.tip_doc, x.nr_doc)), "
            "v as (select (select comisionar from s where coalesce(comisionar, '') <> '' order by i desc limit 1) "
            "             as comisionar, "
            "             (select com_int from s where coalesce(com_int, '') <> '' order by i desc limit 1) as com_int, "
            "             (select loc from s where coalesce(loc, '') <> '' order by i desc limit 1) as loc, "
            "             (select array[data_doc::text, tip_doc, nr_doc] from s where tip_doc = 'FactFI' "
            "               order by i desc limit 1) as baza) "
            "update doc d set comisionar = coalesce(nullif(d.comisionar, ''), v.comisionar), "
            "com_int = coalesce(nullif(d.com_int, ''), v.com_int), loc = coalesce(nullif(d.loc, ''), v.loc), "
            "data_doc_baza = coalesce(v.baza[1]::date, d.data_doc_baza), "
            "tip_doc_baza = coalesce(v.baza[2], d.tip_doc_baza), nr_doc_baza = coalesce(v.baza[3], d.nr_doc_baza) "
            "from v where d.data_doc = cast(:d as date) and d.tip_doc = :t and d.nr_doc = :n "
            "and ((coalesce(d.comisionar, '') = '' and v.comisionar is not null) "
            "  or (coalesce(d.com_int, '') = '' and v.com_int is not null) "
            "  or (coalesce(d.loc, '') = '' and v.loc is not null) or v.baza is not null)")
            .arg(QLatin1String(kChosen)),
        p);
}

// The cases of the generation's check: the timed one, a note cancelled, a
// note invoiced already in another invoice, an invoice with a line (refused
// cumulated, appended to one by one), the notes' header fields to fill.
std::vector<Case> generationCases() {
    const QString otherInvoice =
        "insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel) "
        "values ('2026-11-29', 'FactCI', 'FGF2', 'QIR', 'MICRO IMPEX SRL', 'Lei', 1, 'Intern');"
        "insert into doc_creare (data_doc, tip_doc, nr_doc, data_doc_sursa, tip_doc_sursa, nr_doc_sursa) "
        "select '2026-11-29', 'FactCI', 'FGF2', data_doc, tip_doc, nr_doc from doc "
        "where tip_doc = 'AVZ_C' and nr_doc in ('FGA30', 'FGA70');";
    return {
        {"timed", {}, {}},
        {"cancelled note",
         "update doc set data_anulare = '2026-11-29' where tip_doc = 'AVZ_C' and nr_doc in ('FGA50', 'FGA80');", {}},
        {"note invoiced elsewhere", otherInvoice, {}},
        {"note invoiced in a cancelled invoice",
         otherInvoice + "update doc set data_anulare = '2026-11-29' where tip_doc = 'FactCI' and nr_doc = 'FGF2';", {}},
        {"invoice with a line",
         "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
         "values ('2026-11-30', 'FactCI', 'FGF1', 'FG1', 'BUC', 2, 15, 19);",
         {}},
        {"header fields from the notes",
         "update doc set loc = case when nr_doc in ('FGA3', 'FGA40') then 'ADMINISTRATIV' end, "
         "com_int = case when nr_doc = 'FGA7' then 'CI-2026-001' end "
         "where tip_doc = 'AVZ_C' and nr_doc like 'FGA%' and nr_doc not like 'FGA9%';",
         {}},
    };
}

bool sameGeneration(benchmark::State& st, const char* pair, bool cumulated) {
    const QString mod = cumulated ? QStringLiteral("cumulat") : QStringLiteral("separat");
    return sameOutcomes(st, pair, generationCases(), [mod, cumulated](const Case&, bool ours) {
        const QString s = sources();
        return ours ? generation(mod, s) : std::function<void()>([cumulated, s] { generationBase(cumulated, s); });
    });
}

void BM_FacturaDinAvize_Ours(benchmark::State& st) {
    if (!sameGeneration(st, "cumulat", true)) return;
    onInvoice(st, generation("cumulat", sources()));
}
void BM_FacturaDinAvize_Base(benchmark::State& st) {
    if (!sameGeneration(st, "cumulat", true)) return;
    onInvoice(st, [s = sources()] { generationBase(true, s); });
}
void BM_FacturaDinAvizeSeparat_Ours(benchmark::State& st) {
    if (!sameGeneration(st, "separat", false)) return;
    onInvoice(st, generation("separat", sources()));
}
void BM_FacturaDinAvizeSeparat_Base(benchmark::State& st) {
    if (!sameGeneration(st, "separat", false)) return;
    onInvoice(st, [s = sources()] { generationBase(false, s); });
}

// ------------------------------------------------------------ generation with its commit

// The rolled-back generations above never reach the checks the database
// makes when the transaction ends (what the invoice bills, its credits and
// its money, db/collections/20_bani_la_commit.sql and the invoices' limits):
// these time the same generation and its commit. Each iteration writes the
// invoice FGF1 and commits it; the undo, untimed, deletes it (its lines,
// links and remembered header go with it) in a committed transaction of its
// own, the tables its commit wrote analysed first (the cascade of the
// deletion into its lines' discount targets and sources keeps for the
// session the plan made for the tables' last statistics: made while they
// were nearly empty, it read them whole for each line deleted), and the
// touched tables are vacuumed. The counter "commit_ms" is the mean wall
// time of the commit alone.
void undoCommittedInvoice() {
    bench::vacuumTouched(conn(), kTouched);
    conn().begin();
    conn().execCommand("delete from doc where data_doc = '2026-11-30' and tip_doc = 'FactCI' and nr_doc = 'FGF1'");
    conn().commit();
}

// What the generation leaves, checked in a transaction rolled back (the
// invoice the pair's check compared on both sides): the committed invoice
// must be the same.
const QString& generatedInvoice(bool cumulated) {
    static std::map<bool, QString> kept;
    auto it = kept.find(cumulated);
    if (it == kept.end())
        it = kept.emplace(cumulated, outcome({}, generation(cumulated ? "cumulat" : "separat", sources()))).first;
    return it->second;
}

void onCommittedInvoice(benchmark::State& st, bool cumulated, const std::function<void()>& body) {
    const QString expected = generatedInvoice(cumulated); // before any invoice FGF1 is committed
    long long lines = 0;
    double commitMs = 0;
    bool checked = false;
    for (auto _ : st) {
        st.PauseTiming();
        bench::vacuumTouched(conn(), kTouched);
        conn().begin();
        st.ResumeTiming();
        conn().execCommand(QString::fromLatin1(kInvoice));
        body();
        const auto t0 = std::chrono::steady_clock::now();
        conn().commit();
        commitMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        st.PauseTiming();
        lines = invoiceLines();
        if (!checked) {
            checked = true;
            const QString committed = invoiceAnswer();
            if (committed != expected) {
                printDifference("committed", committed, expected);
                undoCommittedInvoice();
                st.SkipWithError("the committed invoice is not the one the generation leaves");
                break;
            }
        }
        undoCommittedInvoice();
        st.ResumeTiming();
    }
    st.counters["lines"] = double(lines);
    st.counters["commit_ms"] = st.iterations() ? commitMs / double(st.iterations()) : 0;
}

void BM_FacturaDinAvizeCommit_Ours(benchmark::State& st) {
    if (!sameGeneration(st, "cumulat", true)) return;
    onCommittedInvoice(st, true, generation("cumulat", sources()));
}
void BM_FacturaDinAvizeCommit_Base(benchmark::State& st) {
    if (!sameGeneration(st, "cumulat", true)) return;
    onCommittedInvoice(st, true, [s = sources()] { generationBase(true, s); });
}
void BM_FacturaDinAvizeSeparatCommit_Ours(benchmark::State& st) {
    if (!sameGeneration(st, "separat", false)) return;
    onCommittedInvoice(st, false, generation("separat", sources()));
}
void BM_FacturaDinAvizeSeparatCommit_Base(benchmark::State& st) {
    if (!sameGeneration(st, "separat", false)) return;
    onCommittedInvoice(st, false, [s = sources()] { generationBase(false, s); });
}

// ------------------------------------------------------------ import

std::vector<CopyRow> sheet(int n) {
    std::vector<CopyRow> rows;
    rows.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        CopyRow r(3);
        r[0] = (i % 2 ? QStringLiteral("FG%1") : QStringLiteral("C%1")).arg(i % 500 + 1);
        r[1] = QString::number(1 + i % 9);
        if (i % 2) r[2] = QStringLiteral("12,5");
        rows.push_back(std::move(r));
    }
    return rows;
}

void stage(const std::vector<CopyRow>& rows) {
    conn().execCommand("drop table if exists pg_temp.temp_importdocpozexcel");
    conn().execCommand("create temp table temp_importdocpozexcel (articol text, cant text, pret text)");
    conn().copyIn("pg_temp.temp_importdocpozexcel", {"articol", "cant", "pret"}, rows, true);
}

void importOurs(const std::vector<CopyRow>& rows) {
    stage(rows);
    conn().exec("select o_import_doc_poz_from_excel('QIR', '2026-11-30', 'FactCI', 'FGF1')");
}

// The staged rows as the sheet shows them (its first row is the header),
// empty rows left out, the cells trimmed, the article found by its name,
// else its own code, else its bar code (active articles only), the quantity
// and price read as numbers with a decimal point or comma (null otherwise).
const char* kSheetRows =
    "with r as (select row_number() over (order by ctid) + 1 as rand, nullif(trim(articol), '') as cod, "
    "           nullif(trim(cant), '') as cant, nullif(trim(pret), '') as pret "
    "           from pg_temp.temp_importdocpozexcel), "
    "t as (select r.*, coalesce(k.articol, c.articol, b.articol) as articol, "
    "      case when r.cant ~ '^[+-]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)$' then replace(r.cant, ',', '.')::numeric "
    "      end as vcant, "
    "      case when r.pret ~ '^[+-]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)$' then replace(r.pret, ',', '.')::numeric "
    "      end as vpret "
    "      from r "
    "      left join articol k on k.articol = r.cod and not k.discontinued "
    "      left join (select cod_art, min(articol) as articol from articol where not discontinued "
    "                 group by cod_art) c on c.cod_art = r.cod "
    "      left join (select cod_bare, min(articol) as articol from articol where not discontinued "
    "                 group by cod_bare) b on b.cod_bare = r.cod "
    "      where r.cod is not null or r.cant is not null) ";

// The import written by hand: the invoice's header locked (refused when
// missing), refused when it has lines; the sheet's first broken cell in
// sheet order (per row: the article, then the quantity, a number other than
// 0, then the price, a number or empty) refused naming its row and column,
// an empty sheet refused; then every row in one insert. A row without a
// price takes the partner's: the fixture's partner buys at negotiated
// prices and has none for these articles, the invoice is in lei and carries
// no packaging, so the price engine's answer is the article's list price in
// lei under the "general" policy; the baseline reads the partner's
// negotiated price in lei, else that list price.
void importBase(const std::vector<CopyRow>& rows, bool bare = false) {
    stage(rows);
    Connection& c = conn();
    if (c.exec("select 1 from doc where data_doc = cast(:d as date) and tip_doc = :t and nr_doc = :n for update",
               invoiceKey())
            .rowCount() == 0)
        refuse(QStringLiteral("Documentul FactCI FGF1 din 30.11.2026 nu exista."));
    if (c.exec("select 1 from doc_poz where data_doc = cast(:d as date) and tip_doc = :t and nr_doc = :n limit 1",
               invoiceKey())
            .rowCount() > 0)
        refuse(QStringLiteral("Pentru import, factura nu trebuie sa aiba deja pozitii!"));
    const Result fault = c.exec(
        QLatin1String(kSheetRows) +
        "select m from (select t.rand, case when t.articol is null then "
        "  format('Articol inexistent sau inactiv pe randul %s: %s', t.rand, coalesce(t.cod, '')) "
        "  when coalesce(t.vcant, 0) = 0 then format('Cantitate invalida pe randul %s, coloana cant: %s', t.rand, "
        "  coalesce(t.cant, '')) "
        "  else format('Pret invalid pe randul %s, coloana pret: %s', t.rand, t.pret) end as m from t "
        "  where t.articol is null or coalesce(t.vcant, 0) = 0 or (t.pret is not null and t.vpret is null) "
        "  union all select null, 'Fisierul nu are nici un rand de importat' where not exists (select from t)) e "
        "order by e.rand nulls first limit 1");
    if (fault.rowCount() > 0) refuse(fault.value(0, 0).asString());
    // into doc_poz, its lines numbered by its trigger; bare: into the copy
    // without triggers, numbered in the statement
    c.execCommand(
        QLatin1String(kSheetRows) +
            (bare ? QLatin1String("insert into doc_poz_fara_verificari (scv, ")
                  : QLatin1String("insert into doc_poz (")) +
            "data_doc, tip_doc, nr_doc, articol, detaliu_articol, um, cant, pret, "
            "pret_vanz_lei_initial, pret_fara_adaos_lei_init, politica_pret_init, proc_tva, tip_tratare_tva, "
            "conts_venit, conta_venit, conts, conta, gr_chelt_ven_postc, loc, com_int) "
            "select " + (bare ? QLatin1String("row_number() over (order by t.rand), ") : QLatin1String("")) +
            "d.data_doc, d.tip_doc, d.nr_doc, a.articol, a.detaliu_articol, a.um, t.vcant, "
            "coalesce(t.vpret, l.pret, 0), coalesce(t.vpret, l.pret), case when t.vpret is null then l.pret end, "
            "case when t.vpret is null then l.politica end, a.proc_tva, a.tip_tratare_tva, a.conts_venit, "
            "a.conta_venit, a.conts_chelt, a.conta_chelt, a.gr_chelt_ven_postc, d.loc, d.com_int "
            "from t join articol a on a.articol = t.articol "
            "join doc d on d.data_doc = cast(:d as date) and d.tip_doc = :t and d.nr_doc = :n "
            "left join partener_articol n on n.partener = d.partener and n.articol = a.articol "
            "  and n.moneda = 'Lei' and n.pret_la_client_lei is not null "
            "cross join lateral (select coalesce(n.pret_la_client_lei, a.pret_vanz_lei) as pret, "
            "  case when n.articol is null then 'general' else 'client' end as politica) l "
            "order by t.rand",
        invoiceKey());
}

// The cases of the import's check: the timed sheet, then one broken cell
// (or two, the first in sheet order refused) on it, an empty row before a
// broken one (the rows keep the sheet's numbers), an invoice with a line.
std::vector<Case> importCases(int n) {
    const std::vector<CopyRow> good = sheet(n);
    auto with = [&](std::initializer_list<std::tuple<int, int, const char*>> cells) {
        std::vector<CopyRow> rows = good;
        for (const auto& [row, col, text] : cells)
            rows[size_t(row)][size_t(col)] =
                text ? std::optional<QString>(QString::fromLatin1(text)) : std::optional<QString>();
        return rows;
    };
    return {
        {"timed", {}, good},
        {"unknown article", {}, with({{7000, 0, "NU EXISTA"}, {8000, 1, "doi"}})},
        {"quantity not a number", {}, with({{4998, 1, "1,5.3"}})},
        {"quantity 0", {}, with({{120, 1, " 0,0 "}})},
        {"price not a number", {}, with({{2999, 2, "12.5,1"}, {3001, 1, "x"}})},
        {"empty row before a broken one", {}, with({{10, 0, nullptr}, {10, 1, nullptr}, {10, 2, nullptr},
                                                  {20, 1, nullptr}})},
        {"spaces and signs", {}, with({{30, 0, "  FG31 "}, {30, 1, "+2,"}, {31, 1, ",5"}, {32, 2, " -1.25 "}})},
        {"invoice with a line",
         "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
         "values ('2026-11-30', 'FactCI', 'FGF1', 'FG1', 'BUC', 2, 15, 19);",
         good},
    };
}

// (checked once, on 10,000 rows, whatever the timed size)
bool sameImport(benchmark::State& st) {
    return sameOutcomes(st, "import", importCases(10000), [](const Case& c, bool ours) {
        const std::vector<CopyRow>* rows = &c.rows;
        return ours ? std::function<void()>([rows] { importOurs(*rows); })
                    : std::function<void()>([rows] { importBase(*rows); });
    });
}

void onCommittedWrite(benchmark::State& st, const std::function<void()>& body);

void BM_ImportExcel_Ours(benchmark::State& st) {
    const auto rows = sheet(int(st.range(0)));
    if (!sameImport(st)) return;
    onCommittedWrite(st, [&] { importOurs(rows); });
}

void BM_ImportExcel_Base(benchmark::State& st) {
    const auto rows = sheet(int(st.range(0)));
    if (!sameImport(st)) return;
    onCommittedWrite(st, [&] { importBase(rows, true); });
}

// ------------------------------------------------------------ lines in one statement

// n lines of the invoice FGF1 (scv numbered by the statement when given,
// else by the database): articles, quantities and prices in a cycle, every
// 50th line a discount line (negative price) of the previous line's VAT rate.
QString linesStatement(const char* table, bool numbered) {
    return QStringLiteral("insert into %1 (%2data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                          "select %3'2026-11-30', 'FactCI', 'FGF1', 'FG' || (i % 500 + 1), 'BUC', 1 + i % 9, "
                          "case when i % 50 = 0 then -2.5 else 10 + i % 7 end, "
                          "case when (i % 500 + 1) % 3 = 0 then 9 else 19 end "
                          "from generate_series(1, :n) i order by i")
        .arg(QLatin1String(table), numbered ? QLatin1String("scv, ") : QLatin1String(""),
             numbered ? QLatin1String("i, ") : QLatin1String(""));
}

// The lines a side wrote (every column but the stamp), in line order.
QString linesAnswer(const char* table) {
    return conn()
        .scalar(QStringLiteral("select jsonb_agg(to_jsonb(p) - 'ultima_modif_data' - 'ultima_modif_emitent' "
                               "order by p.scv)::text from %1 p where p.data_doc = '2026-11-30' "
                               "and p.tip_doc = 'FactCI' and p.nr_doc = 'FGF1'")
                    .arg(QLatin1String(table)))
        .asString();
}

// Checked once, before timing, on 1,000 lines: both sides write the same lines.
bool sameLines(benchmark::State& st) {
    static const bool same = [] {
        const Params n{{"n", Value(qint64(1000))}};
        Transaction t(conn());
        conn().execCommand(QString::fromLatin1(kInvoice));
        conn().exec(linesStatement("doc_poz", false), n);
        conn().exec(linesStatement("doc_poz_fara_verificari", true), n);
        const QString ours = linesAnswer("doc_poz"), base = linesAnswer("doc_poz_fara_verificari");
        if (ours != base || !ours.contains("\"scv\": 1000")) {
            printDifference("lines", ours, base);
            return false;
        }
        return true;
    }();
    if (!same) st.SkipWithError("the two sides write other lines");
    return same;
}

// Each iteration: the invoice's header made (untimed), its lines written by
// `body` (n lines in one statement, or a sheet of n rows imported) and
// committed (timed), then the invoice and the copy's lines deleted again and
// the tables vacuumed (untimed). The counter "commit_ms" is the mean wall
// time of the commit alone.
void onCommittedWrite(benchmark::State& st, const std::function<void()>& body) {
    double commitMs = 0;
    for (auto _ : st) {
        st.PauseTiming();
        bench::vacuumTouched(conn(), kTouched);
        conn().begin();
        conn().execCommand(QString::fromLatin1(kInvoice));
        conn().commit();
        st.ResumeTiming();
        conn().begin();
        body();
        const auto t0 = std::chrono::steady_clock::now();
        conn().commit();
        commitMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        st.PauseTiming();
        conn().begin();
        conn().execCommand("delete from doc_poz_fara_verificari");
        conn().commit();
        undoCommittedInvoice();
        st.ResumeTiming();
    }
    st.counters["lines"] = double(st.range(0));
    st.counters["commit_ms"] = st.iterations() ? commitMs / double(st.iterations()) : 0;
}

void onCommittedLines(benchmark::State& st, const char* table, bool numbered) {
    const Params n{{"n", Value(qint64(st.range(0)))}};
    const QString statement = linesStatement(table, numbered);
    onCommittedWrite(st, [&] { conn().exec(statement, n); });
}

void BM_FacturaPozitii_Ours(benchmark::State& st) {
    if (!sameLines(st)) return;
    onCommittedLines(st, "doc_poz", false);
}
void BM_FacturaPozitii_Base(benchmark::State& st) {
    if (!sameLines(st)) return;
    onCommittedLines(st, "doc_poz_fara_verificari", true);
}

// ------------------------------------------------------------ the red copy

// The red copy's source: the invoice FGR<n> of 29.11.2026, n goods lines
// (prices of three decimals, two VAT rates), a discount line per VAT rate
// typed on it, and a red invoice FGR<n>C crediting one piece of its first
// line; made and committed once per size (untimed).
QString copySource(long long n) {
    const QString nr = QStringLiteral("FGR%1").arg(n);
    if (conn().scalar("select count(*) from doc where data_doc = '2026-11-29' and tip_doc = 'FactCI' and nr_doc = :n",
                      {{"n", Value(nr)}}).asInt64() == 0) {
        const Params p{{"nr", Value(nr)}, {"nrc", Value(nr + QStringLiteral("C"))}, {"n", Value(qint64(n))}};
        conn().begin();
        conn().exec("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel) "
                    "values ('2026-11-29', 'FactCI', :nr, 'QIR', 'MICRO IMPEX SRL', 'Lei', 1, 'Intern')", p);
        conn().exec("insert into doc_poz (scv, data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                    "select i, '2026-11-29', 'FactCI', :nr, 'FG' || (i % 500 + 1), 'BUC', 1 + i % 9, "
                    "10.125 + i % 7, case when (i % 500 + 1) % 3 = 0 then 9 else 19 end "
                    "from generate_series(1, cast(:n as integer)) i", p);
        conn().exec("insert into doc_poz (scv, data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values "
                    "(cast(:n as integer) + 1, '2026-11-29', 'FactCI', :nr, 'FG1', 'BUC', 1, "
                    " -round(cast(:n as numeric) * 3.1, 2), 19), "
                    "(cast(:n as integer) + 2, '2026-11-29', 'FactCI', :nr, 'FG3', 'BUC', 1, "
                    " -round(cast(:n as numeric) * 1.7, 2), 9)", p);
        conn().exec("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel) "
                    "values ('2026-11-29', 'FactCI', :nrc, 'QIR', 'MICRO IMPEX SRL', 'Lei', 1, 'Intern')", p);
        conn().exec("insert into doc_poz (scv, data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva, "
                    "data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial) "
                    "select 1, '2026-11-29', 'FactCI', :nrc, articol, um, -1, pret, proc_tva, data_doc, tip_doc, "
                    "nr_doc, scv from doc_poz where data_doc = '2026-11-29' and tip_doc = 'FactCI' and nr_doc = :nr "
                    "and scv = 1", p);
        conn().commit();
        bench::vacuumTouched(conn(), kTouched);
    }
    return nr;
}

// The red lines a side wrote (every column but the stamp and the number), in line order.
QString redLines(const char* table, const QString& nr) {
    return conn()
        .scalar(QStringLiteral("select jsonb_agg(to_jsonb(p) - 'ultima_modif_data' - 'ultima_modif_emitent' - 'nr_doc' "
                               "order by p.scv)::text from %1 p where p.data_doc = '2026-11-30' "
                               "and p.tip_doc = 'FactCI' and p.nr_doc = :n")
                    .arg(QLatin1String(table)),
                {{"n", Value(nr)}})
        .asString();
}

// Our red invoice `red` of 30.11.2026, written by `write` in a transaction
// rolled back, once per name before timing: its lines kept (the baseline
// writes them) in the table `kept`. Checked: it credits `lines` lines of its
// sources (one red line, or two split to land on the cent, per line), and
// the invoices it credits owe exactly nothing after it (the value with VAT of
// their lines, `owing`: numbers of invoices of the dates given, and of the
// red invoice's add up to 0.00).
bool keptRed(benchmark::State& st, const QString& red, const QString& kept, long long lines,
             const QJsonArray& owing, const std::function<void()>& write) {
    static std::map<QString, bool> verdicts;
    auto it = verdicts.find(kept);
    if (it == verdicts.end()) {
        const Params p{{"r", Value(red)}, {"o", Value(QString::fromUtf8(QJsonDocument(owing).toJson()))}};
        conn().begin();
        write();
        const Result check = conn().exec(
            "select (select count(distinct scv_initial) from doc_poz where data_doc = '2026-11-30' "
            "        and tip_doc = 'FactCI' and nr_doc = :r), "
            "       (select sum(o_doc_poz_val_cu_tva(p.cant, p.pret, p.proc_tva)) from doc_poz p "
            "          where (p.data_doc, p.tip_doc, p.nr_doc) = ('2026-11-30', 'FactCI', :r) "
            "             or (p.data_doc, p.tip_doc, p.nr_doc) in (select (o ->> 0)::date, 'FactCI', o ->> 1 "
            "                                                       from jsonb_array_elements(cast(:o as jsonb)) o))",
            p);
        const bool good =
            check.value(0, 0).asInt64() == lines && check.value(0, 1).asString() == QLatin1String("0.00");
        if (!good)
            std::fprintf(stderr, "%s: %lld lines credited of %lld, %s left owed\n", qPrintable(red),
                         (long long)check.value(0, 0).asInt64(), lines, qPrintable(check.value(0, 1).asString()));
        const QString written = redLines("doc_poz", red);
        conn().rollback();
        conn().execCommand(QStringLiteral("drop table if exists %1").arg(kept));
        conn().exec(QStringLiteral("create table %1 as select * from jsonb_populate_recordset("
                                   "null::doc_poz, cast(:l as jsonb))").arg(kept),
                    {{"l", Value(written)}});
        it = verdicts.emplace(kept, good).first;
    }
    if (!it->second) st.SkipWithError("the red invoice does not leave what it credits owing exactly nothing");
    return it->second;
}

// Each iteration: the red invoice `red` of 30.11.2026 written by `oursBody`
// (ours) or, as its header and the lines kept in `kept` in one statement
// into doc_poz_fara_verificari (the baseline), and committed (timed); then
// deleted again in a committed transaction of its own and the tables
// vacuumed (untimed). Checked after the last one: the side wrote the kept
// lines.
void onRedInvoice(benchmark::State& st, bool ours, const QString& red, const QString& kept,
                  const std::function<void()>& oursBody) {
    const long long n = st.range(0);
    const Params p{{"r", Value(red)}};
    const QString bare = QStringLiteral(
        "insert into doc_poz_fara_verificari select r.* from %1 k cross join lateral jsonb_populate_record("
        "null::doc_poz, to_jsonb(k) || jsonb_build_object('nr_doc', cast(:r as text))) r order by k.scv")
                             .arg(kept);
    QString written;
    for (auto _ : st) {
        st.PauseTiming();
        bench::vacuumTouched(conn(), kTouched);
        st.ResumeTiming();
        conn().begin();
        if (ours) {
            oursBody();
        } else {
            conn().exec("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel) "
                        "values ('2026-11-30', 'FactCI', :r, 'QIR', 'MICRO IMPEX SRL', 'Lei', 1, 'Intern')", p);
            conn().exec(bare, p);
        }
        conn().commit();
        st.PauseTiming();
        written = redLines(ours ? "doc_poz" : "doc_poz_fara_verificari", red);
        bench::vacuumTouched(conn(), kTouched); // (the undo's cascade planned for what the commit wrote)
        conn().begin();
        conn().execCommand("delete from doc_poz_fara_verificari");
        conn().exec("delete from doc where data_doc = '2026-11-30' and tip_doc = 'FactCI' and nr_doc = :r", p);
        conn().commit();
        st.ResumeTiming();
    }
    if (written != conn().scalar(QStringLiteral("select jsonb_agg(to_jsonb(k) - 'ultima_modif_data' - "
                                                "'ultima_modif_emitent' - 'nr_doc' order by k.scv)::text "
                                                "from %1 k").arg(kept)).asString()) {
        std::fprintf(stderr, "%s: the side wrote other lines than kept\n", qPrintable(red));
        st.SkipWithError("the two sides write other red lines");
    }
    st.counters["lines"] = double(n);
}

// The red copy of FGR<n> (every goods line reversed, none of the discount
// lines; FGR<n>, its first credit and the copy owe nothing together).
void onRedCopy(benchmark::State& st, bool ours) {
    const long long n = st.range(0);
    const QString nr = copySource(n), red = nr + QStringLiteral("R"), kept = QStringLiteral("copie_rosie_%1").arg(n);
    const Params p{{"nr", Value(nr)}, {"r", Value(red)}};
    const auto write = [p] {
        conn().exec("select o_fact_copiere_doc_rosu_negru('2026-11-30', 'FactCI', :r, '2026-11-29', 'FactCI', "
                    ":nr, 'QIR', null, true)", p);
    };
    if (!keptRed(st, red, kept, n, QJsonArray{QJsonArray{"2026-11-29", nr}, QJsonArray{"2026-11-29", nr + "C"}},
                 write))
        return;
    onRedInvoice(st, ours, red, kept, write);
}

void BM_FacturaCopieRosie_Ours(benchmark::State& st) { onRedCopy(st, true); }
void BM_FacturaCopieRosie_Base(benchmark::State& st) { onRedCopy(st, false); }

// ------------------------------------------------------------ a return's red invoice

// The return's source, made and committed once per size (untimed): the note
// FGRA<n> of 26.11.2026, n lines (prices of three decimals, two VAT rates),
// invoiced one line per note line by FGRI<n> of 27.11.2026, discounted 10 %
// per VAT rate ("Modificare Pret"), and the return note FGRR<n> of 28.11.2026
// giving back every piece of every line.
QString returnSource(long long n) {
    const QString nr = QStringLiteral("FGRR%1").arg(n);
    if (conn().scalar("select count(*) from doc where data_doc = '2026-11-28' and tip_doc = 'AVZ_C' and nr_doc = :n",
                      {{"n", Value(nr)}}).asInt64() == 0) {
        const Params p{{"a", Value(QStringLiteral("FGRA%1").arg(n))}, {"f", Value(QStringLiteral("FGRI%1").arg(n))},
                       {"r", Value(nr)}, {"n", Value(qint64(n))}};
        conn().begin();
        conn().exec("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel) "
                    "values ('2026-11-26', 'AVZ_C', :a, 'QIR', 'MICRO IMPEX SRL', 'Lei', 1, 'Urmeaza factura')", p);
        conn().exec("insert into doc_poz (scv, data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                    "select i, '2026-11-26', 'AVZ_C', :a, 'FG' || (i % 500 + 1), 'BUC', 1 + i % 9, "
                    "10.125 + i % 7, case when (i % 500 + 1) % 3 = 0 then 9 else 19 end "
                    "from generate_series(1, cast(:n as integer)) i", p);
        conn().exec("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel) "
                    "values ('2026-11-27', 'FactCI', :f, 'QIR', 'MICRO IMPEX SRL', 'Lei', 1, 'Intern')", p);
        conn().exec("select o_gen_factci_din_avz_c('2026-11-27', 'FactCI', :f, '2026-11-26', 'AVZ_C', :a)", p);
        conn().exec("select o_gen_discount_poz_separate('2026-11-27', 'FactCI', :f, 10, 'QIR')", p);
        conn().exec("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs) "
                    "values ('2026-11-28', 'AVZ_C', :r, 'QIR', 'MICRO IMPEX SRL', 'Lei', 1)", p);
        conn().exec("insert into doc_poz (scv, data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva, "
                    "data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial) "
                    "select scv, '2026-11-28', 'AVZ_C', :r, articol, um, -cant, pret, proc_tva, data_doc, tip_doc, "
                    "nr_doc, scv from doc_poz where data_doc = '2026-11-26' and tip_doc = 'AVZ_C' and nr_doc = :a", p);
        conn().commit();
        bench::vacuumTouched(conn(), kTouched);
    }
    return nr;
}

// The red invoice of the return FGRR<n> (every returned line credited; FGRI<n>
// and the red invoice owe nothing together).
void onRedReturn(benchmark::State& st, bool ours) {
    const long long n = st.range(0);
    const QString nr = returnSource(n), red = nr + QStringLiteral("F"), kept = QStringLiteral("retur_rosu_%1").arg(n);
    const Params p{{"nr", Value(nr)}, {"r", Value(red)}};
    const auto write = [p] {
        conn().exec("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel) "
                    "values ('2026-11-30', 'FactCI', :r, 'QIR', 'MICRO IMPEX SRL', 'Lei', 1, 'Intern')", p);
        conn().exec("select o_gen_factci_din_avz_c('2026-11-30', 'FactCI', :r, '2026-11-28', 'AVZ_C', :nr)", p);
    };
    if (!keptRed(st, red, kept, n, QJsonArray{QJsonArray{"2026-11-27", QStringLiteral("FGRI%1").arg(n)}}, write))
        return;
    onRedInvoice(st, ours, red, kept, write);
}

void BM_FacturaReturRosie_Ours(benchmark::State& st) { onRedReturn(st, true); }
void BM_FacturaReturRosie_Base(benchmark::State& st) { onRedReturn(st, false); }

BENCHMARK(BM_FacturaDinAvize_Ours)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FacturaDinAvize_Base)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FacturaDinAvizeSeparat_Ours)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FacturaDinAvizeSeparat_Base)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FacturaDinAvizeCommit_Ours)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FacturaDinAvizeCommit_Base)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FacturaDinAvizeSeparatCommit_Ours)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FacturaDinAvizeSeparatCommit_Base)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ImportExcel_Ours)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ImportExcel_Base)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FacturaPozitii_Ours)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FacturaPozitii_Base)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FacturaCopieRosie_Ours)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FacturaCopieRosie_Base)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FacturaReturRosie_Ours)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FacturaReturRosie_Base)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    conn(); // the notes are built before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
