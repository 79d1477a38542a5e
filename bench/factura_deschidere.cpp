// Opening a client invoice of 1,000 lines in its editors. What each side
// sends on one opening:
//   BM_OpenInvoice_Ours     TfrmClientFacturiInterne_pg (openOnKey), on
//                           pgConn, 5 statements: the header with the
//                           partner's price policy and e-mail, the collected,
//                           reduced and still-to-collect amounts and what a
//                           reverse-charge client pays; the invoice's
//                           stock-externalisation record; the lines with the
//                           article codes; the lock state; the column rights
//                           of the operator's role. The due days go into the
//                           scratch row (no statement); the two template
//                           lists are read only when the currency differs
//                           from the last opening's (not in the timed loop)
//   BM_OpenOlderInvoice_Ours TfrmClientFacturiInterne, the same invoice opened
//                           by its key (openDocument, as its searches do), on
//                           conQIR, 3 statements and 2 on pgConn: the header
//                           as above under the operator's work point; the
//                           externalisation record; the two template lists
//                           (pgConn, at every opening); the lines; then the
//                           totals check over the lines into the scratch row
//                           (the company's denomination is asked only for an
//                           invoice from before mid-2005)
//   BM_OpenInvoice_Base, BM_OpenOlderInvoice_Base
//                           the same rows and values written by hand through
//                           bare libpq on the editor's connection: the header
//                           with its amounts (the rest rounded half to even
//                           in the statement; the newer editor's with the due
//                           days), the externalisation record, the lines; the
//                           newer editor's lock state and column rights; one
//                           statement for both template lists (the newer
//                           editor's read again only for another currency);
//                           the older editor's totals check summed on the
//                           client over the lines read, in exact decimals;
//                           the results kept until the next opening
// Each editor and its baseline read the same rows and values (checked once,
// cell by cell, before timing: header, amounts, externalisation record,
// lines, lock state, column rights, template lists, due days and totals
// check); the statements run on the server, so each pair is timed on the
// wall clock with the same number of openings. The goal: an opening under
// 300 ms. Run through scripts/bench.sh (it starts a database).
#include "BenchDb.h"
#include "SameRows.h"
#include "WindowBench.h"
#include "core/Connection.h"
#include "core/Decimal.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/Window.h"
#include "core/grid/GridWidget.h"
#include "invoices/FrmClientFacturiInterne.h"
#include <QApplication>
#include <QComboBox>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <map>
#include <string>
#include <vector>

using namespace qir;

namespace {

const QDate kData(2026, 11, 30);

Session& session() {
    static Session* s = [] {
        {
            Connection admin("bench_admin");
            admin.configure(bench::benchSettings("postgres"));
            admin.execCommand("drop database if exists qir_bench_fd");
            admin.execCommand("create database qir_bench_fd template " +
                              qEnvironmentVariable("QIR_BENCH_DB", "qir_template"));
        }
        auto* s = new Session;
        ConnectionSettings cs = bench::benchSettings("qir_bench_fd");
        cs.sessionSettings = {{"qir.emitent", "QIR"}};
        s->configureAll(cs);
        s->editProfile().gEmitent = "QIR";
        s->editProfile().gDaNuSchimbarePL = true;
        s->conQIR.execScript(R"(
update aplicatie set data_blocare = null, data_co = null;
insert into articol (articol, um, proc_tva, pret_vanz_lei, cod_art)
select 'FDART' || lpad(g::text, 4, '0'), 'BUC', case when g % 3 = 0 then 9 else 19 end, 10 + g % 97, 'C' || g
  from generate_series(1, 1000) g;
insert into partener (partener, email_adr) values ('FDPART', 'facturi@fdpart.ro');
-- other invoices of the month around the one opened
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel)
select date '2026-11-01' + (g % 29), 'FactCI', 'FD' || lpad(g::text, 6, '0'), 'QIR', 'FDPART', 'Lei', 1, 'Intern'
  from generate_series(1, 2000) g;
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel, data_scadenta)
values (date '2026-11-30', 'FactCI', 'FDBIG', 'QIR', 'FDPART', 'Lei', 1, 'Intern', date '2026-12-30');
-- a tenth of the prices in thousandths: line values with half a cent
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, da_nu_avans, da_nu_nevoi_firma)
select date '2026-11-30', 'FactCI', 'FDBIG', g, 'FDART' || lpad(g::text, 4, '0'), 'BUC', 1 + g % 5,
       10 + g % 97 + case when g % 10 = 0 then 0.125 else 0 end,
       case when g % 3 = 0 then 9 else 19 end, false, false
  from generate_series(1, 1000) g;
-- collections and reductions as their documents leave them (the rest to
-- collect ends in half a cent), the invoice sent to the stock provider and
-- locked, a column the role hides, a second template list
alter table doc disable trigger user;
update doc set val_mon_inc = 1000.015, val_mon_inc_previz = 20, val_mon_pl = 3.5,
               val_mon_dimin_negru = 100.25, val_mon_dimin_rosu = 0.1
 where data_doc = date '2026-11-30' and tip_doc = 'FactCI' and nr_doc = 'FDBIG';
alter table doc enable trigger user;
insert into doc_stoc_extern values (date '2026-11-30', 'FactCI', 'FDBIG', timestamp '2026-11-30 10:11:12', 'LOGISTIC SRL');
select o_actiuni_doc_ins('QIR', 'blocatG', date '2026-11-30', 'FactCI', 'FDBIG');
insert into rol_forma_tabela_col (rol_win, forma_win, tabela, coloana, vizibil)
select rol_win, 'frmClientFacturiInterne_pg', 'doc_poz', 'cod_ean', false from emitent where emitent = 'QIR';
insert into raport_tipizate (tipizat, den_raport, r_java_service, da_nu_r_java_service)
values ('FactCI_Anexa', 'Anexa factura', 'FacturaCIAnexaSep', true);
)");
        s->conQIR.execCommand("vacuum analyze");
        Form::setSessionForNewWindows(s);
        return s;
    }();
    return *s;
}

// --- the baselines' statements ------------------------------------------------

// The header as the editor shows it: the partner's policy and e-mail, what was
// collected (payments back deducted) and reduced, the rest rounded to the cent
// half to even and the amounts a reverse-charge client pays (no VAT); the
// newer editor's with the due days. (The externalisation record joined in
// here made the server's every reading of the statement about 2.5 ms slower
// on this schema: it is read on its own.)
#define FD_HEADER_COLUMNS                                                                                              \
    "select d.*, p.politica_pret as politica_pret_1, p.email_adr, a.incasari, a.diminuari, "                           \
    "       case when abs(a.rest - trunc(a.rest, 2)) = 0.005 and mod(trunc(a.rest, 2) * 100, 2) = 0 "                  \
    "            then trunc(a.rest, 2) else round(a.rest, 2) end as rest_de_incasat, "                                  \
    "       a.de_plata::numeric(18, 2) as val_mon_1, "                                                                 \
    "       (case when a.inversa then 0 else d.val_mon_tva end)::numeric(18, 2) as val_mon_tva_1 "
#define FD_HEADER_FROM                                                                                                 \
    "  from doc d "                                                                                                    \
    "  left join partener p on p.partener = d.partener "                                                               \
    " cross join lateral (select d.tip_doc_fel = 'Taxare Inversa' as inversa, "                                        \
    "                            case when d.tip_doc_fel = 'Taxare Inversa' then d.val_mon_marfa else d.val_mon end "  \
    "                                as de_plata, "                                                                    \
    "                            d.val_mon_inc + d.val_mon_inc_previz - d.val_mon_pl - d.val_mon_pl_previz "           \
    "                                as incasari, "                                                                    \
    "                            d.val_mon_dimin_negru - d.val_mon_dimin_rosu as diminuari) a0 "                       \
    " cross join lateral (select a0.*, a0.de_plata - a0.incasari - a0.diminuari as rest) a "

const char* kHeader = FD_HEADER_COLUMNS ", coalesce(abs(d.data_scadenta - d.data_doc), 0) as zile_scadenta " FD_HEADER_FROM
    " where d.data_doc = $1 and d.tip_doc = $2 and d.nr_doc = $3";

// The older editor's: under the operator's work point (none here).
const char* kOlderHeader = FD_HEADER_COLUMNS FD_HEADER_FROM
    " where d.data_doc = $1 and d.tip_doc = $2 and d.nr_doc = $3 and ($4::text is null or d.eu_punct_lucru = $4::text)";
// whether the company denominated: asked only for an invoice from before the
// denomination of mid-2005 (the totals check rounds such a one's lines to
// whole lei when it did not)
const char* kDenominated = "select exists (select 1 from eu where data_denominare is not null)";

// the externalisation record shown under the commands
const char* kExtern = "select data_comanda_livrare, firma_externalizare_stoc from doc_stoc_extern "
                      "where data_doc = $1 and tip_doc = $2 and nr_doc = $3";
const char* kLines = "select l.*, a.cod_art, a.cod_ean from doc_poz l left join articol a on a.articol = l.articol "
                     "where l.data_doc = $1 and l.tip_doc = $2 and l.nr_doc = $3 order by l.scv";
// the older editor reads the lines alone (no article codes)
const char* kOlderLines = "select * from doc_poz where data_doc = $1 and tip_doc = $2 and nr_doc = $3 order by scv";
// the last lock or unlock of the invoice
const char* kLock = "select ce, cine, cand, ce_cine from view_actiuni_doc_blocare "
                    "where data_doc = $1 and tip_doc = $2 and nr_doc = $3";
// the lines' columns the operator's role shows or hides in this window
const char* kRights = "select r.coloana, r.vizibil from rol_forma_tabela_col r join emitent e on e.rol_win = r.rol_win "
                      "where e.emitent = $1 and r.forma_win = $2 and r.tabela = 'doc_poz'";
// both template lists (the invoice's own templates, then the others of its
// group), for the invoice's currency or for lei
const char* kTemplates =
    "select tipizat = 'FactCI' as proprii, r_java_service from raport_tipizate "
    "where (tipizat = 'FactCI' or tipizat ilike 'FactCI_%') and da_nu_valuta = $1 "
    "  and not discontinued and da_nu_r_java_service order by den_raport";

PGresult* exec(PGconn* pg, const char* sql, std::initializer_list<const char*> values) {
    std::vector<const char*> v(values);
    PGresult* r = PQexecParams(pg, sql, int(v.size()), nullptr, v.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK && PQresultStatus(r) != PGRES_COMMAND_OK)
        std::fprintf(stderr, "%s\n", PQresultErrorMessage(r));
    return r;
}

// One opening by hand, its results kept until the next one.
struct BaseOpening {
    PGresult* header = nullptr;
    PGresult* stocExtern = nullptr;
    PGresult* lines = nullptr;
    PGresult* lock = nullptr;
    PGresult* rights = nullptr;
    PGresult* templates = nullptr;
    // the older editor's totals check: the lines' goods, VAT and total, and
    // the header's totals less them
    Decimal marfa, tva, total, difDoc, difMarfa, difTva;
    void clear() {
        for (PGresult** r : {&header, &stocExtern, &lines, &lock, &rights})
            if (*r) PQclear(std::exchange(*r, nullptr));
    }
    void clearAll() {
        clear();
        if (templates) PQclear(std::exchange(templates, nullptr));
    }
};

// What the newer editor shows; the template lists read again only for
// another currency than the last opening's.
void openNewerBase(PGconn* pg, BaseOpening& o, std::string& currency) {
    o.header = exec(pg, kHeader, {"2026-11-30", "FactCI", "FDBIG"});
    o.stocExtern = exec(pg, kExtern, {"2026-11-30", "FactCI", "FDBIG"});
    o.lines = exec(pg, kLines, {"2026-11-30", "FactCI", "FDBIG"});
    o.lock = exec(pg, kLock, {"2026-11-30", "FactCI", "FDBIG"});
    o.rights = exec(pg, kRights, {"QIR", "frmClientFacturiInterne_pg"});
    const int m = PQfnumber(o.header, "moneda");
    const std::string moneda = PQntuples(o.header) == 1 ? PQgetvalue(o.header, 0, m) : "";
    if (!o.templates || moneda != currency) {
        if (o.templates) PQclear(o.templates);
        o.templates = exec(pg, kTemplates, {moneda.empty() || moneda == "Lei" ? "f" : "t"});
        currency = moneda;
    }
}

Decimal cell(const PGresult* r, int row, int col) {
    return Decimal::parse(PQgetvalue(r, row, col), PQgetlength(r, row, col)).normalized();
}

// The totals check over the lines read: each line's goods and VAT exact,
// rounded half to even to the cent (to whole lei for a company that did not
// denominate, on an invoice from before mid-2005), summed; the header's
// totals less those sums.
void totalsCheck(PGconn* pg, BaseOpening& o) {
    const PGresult* h = o.header;
    const QDate dataDoc = QDate::fromString(QString::fromLatin1(PQgetvalue(h, 0, PQfnumber(h, "data_doc"))), Qt::ISODate);
    int scale = 2;
    if (dataDoc < QDate(2005, 7, 1)) {
        PGresult* d = exec(pg, kDenominated, {});
        if (QLatin1String(PQgetvalue(d, 0, 0)) != QLatin1String("t")) scale = 0;
        PQclear(d);
    }
    const int cCant = PQfnumber(o.lines, "cant"), cPret = PQfnumber(o.lines, "pret"),
              cTva = PQfnumber(o.lines, "proc_tva");
    const Decimal hundredth = Decimal::parse("0.01");
    o.marfa = o.tva = Decimal(0);
    for (int r = 0; r < PQntuples(o.lines); ++r) {
        const Decimal value = cell(o.lines, r, cCant) * cell(o.lines, r, cPret);
        o.marfa += value.rounded(scale, Decimal::Rounding::HalfEven);
        o.tva += (value * cell(o.lines, r, cTva) * hundredth).rounded(scale, Decimal::Rounding::HalfEven);
    }
    o.total = o.marfa + o.tva;
    o.difDoc = cell(h, 0, PQfnumber(h, "val_mon")) - o.total;
    o.difMarfa = cell(h, 0, PQfnumber(h, "val_mon_marfa")) - o.marfa;
    o.difTva = cell(h, 0, PQfnumber(h, "val_mon_tva")) - o.tva;
}

// What the older editor shows: the template lists at every opening.
void openOlderBase(PGconn* pg, BaseOpening& o) {
    o.header = exec(pg, kOlderHeader, {"2026-11-30", "FactCI", "FDBIG", nullptr});
    o.stocExtern = exec(pg, kExtern, {"2026-11-30", "FactCI", "FDBIG"});
    const int m = PQfnumber(o.header, "moneda");
    const std::string moneda = PQntuples(o.header) == 1 ? PQgetvalue(o.header, 0, m) : "";
    if (o.templates) PQclear(o.templates);
    o.templates = exec(pg, kTemplates, {moneda.empty() || moneda == "Lei" ? "f" : "t"});
    o.lines = exec(pg, kOlderLines, {"2026-11-30", "FactCI", "FDBIG"});
    if (PQntuples(o.header) == 1) totalsCheck(pg, o);
}

// The older editor's scratch row against the baseline's totals check.
bool sameTotals(const Dataset& calc, const BaseOpening& o) {
    const std::pair<const char*, Decimal> want[] = {{"val_doc_calc", o.total},
                                                    {"dif_doc_calc", o.difDoc},
                                                    {"dif_marfa_calc", o.difMarfa},
                                                    {"dif_tva_calc", o.difTva}};
    for (const auto& [field, v] : want)
        if (calc.value(QLatin1String(field)) != Value(v)) {
            std::fprintf(stderr, "%s: ours %s, baseline %s\n", field, qPrintable(calc.value(QLatin1String(field)).asString()),
                         qPrintable(v.toString()));
            return false;
        }
    return true;
}

// --- the check before timing -----------------------------------------------------

// The baseline's one header row against the editor's datasets: each column
// found by name in the first of them that has it (header, scratch row).
bool sameHeaderRow(const std::vector<const Dataset*>& ours, const PGresult* h) {
    if (PQntuples(h) != 1) {
        std::fprintf(stderr, "baseline: %d header rows\n", PQntuples(h));
        return false;
    }
    for (int c = 0; c < PQnfields(h); ++c) {
        const QString name = QString::fromUtf8(PQfname(h, c));
        const Dataset* ds = nullptr;
        for (const Dataset* d : ours)
            if (d->isActive() && d->hasField(name)) {
                ds = d;
                break;
            }
        if (!ds) {
            std::fprintf(stderr, "the editor shows no column %s\n", qPrintable(name));
            return false;
        }
        const Value b = PQgetisnull(h, 0, c)
                            ? Value()
                            : valueFromPgText(PQgetvalue(h, 0, c), PQgetlength(h, 0, c), fieldTypeFromOid(PQftype(h, c)));
        if (ds->value(name) != b) {
            std::fprintf(stderr, "header column %s: ours %s, baseline %s\n", qPrintable(name),
                         qPrintable(ds->value(name).asString()), qPrintable(b.asString()));
            return false;
        }
    }
    return true;
}

// The two template lists of the print panel against the baseline's rows.
bool sameTemplates(TDocEditorWindow& w, const PGresult* t) {
    QStringList own, other;
    for (int r = 0; r < PQntuples(t); ++r)
        (QLatin1String(PQgetvalue(t, r, 0)) == QLatin1String("t") ? own : other)
            << QString::fromUtf8(PQgetvalue(t, r, 1));
    const auto items = [&](const char* name) {
        QStringList l;
        if (auto* c = w.findChild<QComboBox*>(QLatin1String(name)))
            for (int i = 0; i < c->count(); ++i) l << c->itemText(i);
        return l;
    };
    const bool same = !own.isEmpty() && !other.isEmpty() && items("cxComboBox1") == own && items("cxComboBox2") == other;
    if (!same)
        std::fprintf(stderr, "templates: ours %s | %s, baseline %s | %s\n", qPrintable(items("cxComboBox1").join(',')),
                     qPrintable(items("cxComboBox2").join(',')), qPrintable(own.join(',')), qPrintable(other.join(',')));
    return same;
}

// The lines' column rights the baseline read, as the editor's grid shows them.
bool sameRights(TDocEditorWindow& w, const PGresult* r) {
    if (PQntuples(r) == 0) {
        std::fprintf(stderr, "baseline: no column rights\n");
        return false;
    }
    const grid::GridView& g = w.linesGrid().grid();
    for (int i = 0; i < PQntuples(r); ++i) {
        const QString col = QString::fromUtf8(PQgetvalue(r, i, 0));
        const bool visible = QLatin1String(PQgetvalue(r, i, 1)) == QLatin1String("t");
        const int c = g.columnIndex(col);
        if (c < 0 || g.column(c).visible != visible) {
            std::fprintf(stderr, "column %s: the grid does not show it as its role says\n", qPrintable(col));
            return false;
        }
    }
    return true;
}

// Checked once per editor, before timing: what it shows is what the baseline read.
bool sameOpening(benchmark::State& st, TfrmClientFacturiInterne_pg& w, PGconn* pg) {
    static std::map<TDocEditorWindow*, bool> verdicts;
    auto it = verdicts.find(&w);
    if (it == verdicts.end()) {
        BaseOpening o;
        std::string currency;
        bool same = w.header().recordCount() == 1 && w.header().asString("nr_doc") == QLatin1String("FDBIG");
        if (w.older()) {
            openOlderBase(pg, o);
            same = same && sameTotals(w.dsCalcule(), o);
        } else {
            openNewerBase(pg, o, currency);
            same = same && bench::sameRows(w.lockStateDs(), o.lock) && PQntuples(o.lock) == 1 && sameRights(w, o.rights);
        }
        same = same && bench::sameRows(w.lines(), o.lines) && sameHeaderRow({&w.header(), &w.dsCalcule()}, o.header) &&
               PQntuples(o.stocExtern) == 1 && bench::sameRows(w.dsDocStocExtern(), o.stocExtern) &&
               sameTemplates(w, o.templates);
        o.clearAll();
        it = verdicts.emplace(&w, same).first;
    }
    if (!it->second) st.SkipWithError("the editor and its baseline read other rows");
    return it->second;
}

// The editor closed between two openings (its datasets read everything again).
void closeAll(TDocEditorWindow& w) {
    w.header().close();
    w.lines().close();
    w.lockStateDs().close();
}

void BM_OpenInvoice_Base(benchmark::State& st) {
    session();
    PGconn* pg = session().pgConn.handle();
    BaseOpening o;
    std::string currency;
    // shown once before, as the editor is for its check: the template lists of the currency read
    openNewerBase(pg, o, currency);
    o.clear();
    for (auto _ : st) {
        openNewerBase(pg, o, currency);
        if (PQntuples(o.header) != 1 || PQntuples(o.lines) != 1000 || PQntuples(o.lock) != 1) st.SkipWithError("not read");
        st.PauseTiming();
        o.clear();
        st.ResumeTiming();
    }
    o.clearAll();
}

void BM_OpenOlderInvoice_Base(benchmark::State& st) {
    session();
    PGconn* pg = session().conQIR.handle();
    BaseOpening o;
    for (auto _ : st) {
        openOlderBase(pg, o);
        if (PQntuples(o.header) != 1 || PQntuples(o.lines) != 1000) st.SkipWithError("not read");
        st.PauseTiming();
        o.clear();
        st.ResumeTiming();
    }
    o.clearAll();
}

void BM_OpenInvoice_Ours(benchmark::State& st) {
    session();
    auto& w = form<TfrmClientFacturiInterne_pg>();
    w.openOnKey({kData, QStringLiteral("FactCI"), QStringLiteral("FDBIG")});
    if (!sameOpening(st, w, session().pgConn.handle())) return;
    closeAll(w);
    for (auto _ : st) {
        w.openOnKey({kData, QStringLiteral("FactCI"), QStringLiteral("FDBIG")});
        if (w.header().asString("nr_doc") != QLatin1String("FDBIG") || w.lines().recordCount() != 1000)
            st.SkipWithError("not opened");
        st.PauseTiming();
        closeAll(w);
        st.ResumeTiming();
    }
}

void BM_OpenOlderInvoice_Ours(benchmark::State& st) {
    session();
    auto& w = form<TfrmClientFacturiInterne>();
    w.openDocument({kData, QStringLiteral("FactCI"), QStringLiteral("FDBIG")});
    if (!sameOpening(st, w, session().conQIR.handle())) return;
    closeAll(w);
    for (auto _ : st) {
        if (!w.openDocument({kData, QStringLiteral("FactCI"), QStringLiteral("FDBIG")}) ||
            w.lines().recordCount() != 1000)
            st.SkipWithError("not opened");
        st.PauseTiming();
        closeAll(w);
        st.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_OpenInvoice_Base)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_OpenInvoice_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_OpenOlderInvoice_Base)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_OpenOlderInvoice_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

int main(int argc, char** argv) {
    return qir::bench::runWindowBenchmarks(argc, argv, [] { session(); });
}
