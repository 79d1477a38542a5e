// Client orders: the rest to deliver computed by the database, the documents
// generated from an order (with their refusals), the order editor with its
// pricing, and the order search.
#include "app/families/CodeListWindow.h"
#include "app/windows/FrmExportGrid.h"
#include "app/windows/FrmGenerareParametrii.h"
#include "app/families/QueryWindow.h"
#include "app/door/WindowContracts.h"
#include "core/grid/GridView.h"
#include "delivery/FrmAVZ_C.h"
#include "core/grid/GridWidget.h"
#include "documents/DocFixture.h"
#include "invoices/FacturaGenerare.h"
#include "invoices/FrmClientFacturiExterne.h"
#include "invoices/FrmClientFacturiInterneAdrLivrare.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "orders/FrmCmdB2B.h"
#include "orders/FrmCmd_C.h"
#include "stock/FrmImportDocPozBC.h"
#include "app/door/keys/StockKeys.h"
#include "support/CommissionAgentPick.h"
#include "support/FakeDialogs.h"
#include "support/OperatorSteps.h"
#include "support/PickRoad.h"
#include "support/RowCompare.h"
#include "support/SessionWait.h"
#include "support/WindowFixture.h"
#include "support/Screenshot.h"
#include "support/WindowGeometry.h"
#include "support/TestSession.h"
#include "support/MoneyLedger.h"
#include "app/families/CardListWindow.h"
#include "masterdata/partners/FrmPartener.h"
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QScreen>
#include <QTabWidget>
#include <QTreeView>
#include <gtest/gtest.h>
#include <tuple>

using namespace qir;
using namespace qir::test;

namespace {

const QDate kCmd(2026, 11, 2);
Decimal D(const char* s) { return Decimal::parse(QString::fromLatin1(s)); }

class OrderDbTest : public DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        db().execScript(R"(
insert into magazie (magazie, den_magazie) values ('CM1', 'Depozit comenzi') on conflict do nothing;
insert into articol (articol, um, proc_tva, pret_vanz_lei, da_nu_stocabil) values
  ('Cmd A', 'BUC', 19, 100, true), ('Cmd B', 'BUC', 9, 20, true), ('Cmd S', 'ORA', 19, 50, false),
  ('Cmd MP', 'MP', 19, 30, true)
on conflict do nothing;
update articol set um_coresp = 'CUT', coef_um_coresp = 1.5 where articol = 'Cmd MP';
insert into partener (partener) values ('Client Cmd') on conflict do nothing;
insert into discount_alte_ambalare (nr_um_ambalare, proc_discount) values (6, 3)
on conflict (nr_um_ambalare) do update set proc_discount = 3;
)");
        // stock: 10 A and 3 B in CM1
        receipt({{"Cmd A", "10"}, {"Cmd B", "3"}});
    }
    void receipt(const QList<QPair<QString, QString>>& lines) {
        const QString nr = insertDoc("2026-11-01", "NIR", {}, "CM1");
        for (const auto& [a, cant] : lines)
            db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                             "values ('2026-11-01', 'NIR', :nr, :a, 'BUC', :c::numeric, 5, 19)",
                             {{"nr", Value(nr)}, {"a", Value(a)}, {"c", Value(cant)}});
        db().scalar("select o_stoc_scad('2026-11-01', 'NIR', :nr)", {{"nr", Value(nr)}});
    }
    // An order of 'Client Cmd' in CM1 with lines "articol cant pret location" (location "-": none).
    QString order(const QString& nr, const QStringList& lines) {
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, magazie_sursa, moneda, curs) "
                         "values (:d, 'Cmd_C', :nr, 'QIR', 'Client Cmd', 'CM1', 'Lei', 1)",
                         {{"d", Value(kCmd)}, {"nr", Value(nr)}});
        for (const QString& l : lines) {
            const QStringList p = l.split(' ');
            db().execCommand(
                "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva, locatie_livrare) "
                "select :d, 'Cmd_C', :nr, a.articol, a.um, :c::numeric, nullif(:p, '-')::numeric, a.proc_tva, "
                "nullif(:l, '-') from articol a where a.articol = :a",
                {{"d", Value(kCmd)},
                 {"nr", Value(nr)},
                 {"a", Value(p[0] + " " + p[1])},
                 {"c", Value(p[2])},
                 {"p", Value(p[3])},
                 {"l", Value(p[4])}});
        }
        return nr;
    }
    // Order `nr` reserved into CMR: each line reserved for `rezervat[i]` of
    // it (reserved at that quantity, then raised back to what it orders, as
    // an operator does); what CM1 then holds of its articles is untouched.
    void reserveFor(const QString& nr, const QList<QPair<int, QString>>& rezervat) {
        db().execCommand("insert into magazie (magazie, den_magazie) values ('CMR', 'Rezervari comenzi') "
                         "on conflict do nothing");
        db().execCommand(
            "update doc set magazie_dest = 'CMR' where data_doc = :d and tip_doc = 'Cmd_C' and nr_doc = :nr",
            {{"d", Value(kCmd)}, {"nr", Value(nr)}});
        QList<QPair<int, QString>> ordered;
        for (const auto& [scv, cant] : rezervat) {
            ordered << qMakePair(scv, db().scalar("select cant::text from doc_poz where data_doc = :d and tip_doc = "
                                                  "'Cmd_C' and nr_doc = :nr and scv = :s",
                                                  {{"d", Value(kCmd)}, {"nr", Value(nr)}, {"s", Value(scv)}})
                                          .asString());
            setLine(nr, scv, cant);
        }
        db().scalar("select o_cmdc_rezervare(:d, 'Cmd_C', :nr, 'QIR')", {{"d", Value(kCmd)}, {"nr", Value(nr)}});
        for (const auto& [scv, cant] : ordered) setLine(nr, scv, cant);
    }
    void setLine(const QString& nr, int scv, const QString& cant) {
        db().execCommand("update doc_poz set cant = :c::numeric where data_doc = :d and tip_doc = 'Cmd_C' "
                         "and nr_doc = :nr and scv = :s",
                         {{"c", Value(cant)}, {"d", Value(kCmd)}, {"nr", Value(nr)}, {"s", Value(scv)}});
    }
    // A delivery note `note` of order `nr` in `mag`, made from it, of `cant`
    // of each line named, operated.
    void deliveredFrom(const QString& nr, const QString& note, const QString& mag,
                       const QList<QPair<int, QString>>& lines) {
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, magazie_sursa, moneda, curs) "
                         "values ('2026-11-05', 'AVZ_C', :n, 'QIR', 'Client Cmd', :m, 'Lei', 1)",
                         {{"n", Value(note)}, {"m", Value(mag)}});
        db().exec("select o_gen_link('2026-11-05', 'AVZ_C', :n, :d, 'Cmd_C', :nr)",
                  {{"n", Value(note)}, {"d", Value(kCmd)}, {"nr", Value(nr)}});
        for (const auto& [scv, cant] : lines)
            db().execCommand(
                "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva, "
                "data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial) "
                "select '2026-11-05', 'AVZ_C', :n, p.articol, p.um, :c::numeric, p.pret, p.proc_tva, "
                "p.data_doc, p.tip_doc, p.nr_doc, p.scv from doc_poz p "
                "where p.data_doc = :d and p.tip_doc = 'Cmd_C' and p.nr_doc = :nr and p.scv = :s",
                {{"n", Value(note)}, {"c", Value(cant)}, {"d", Value(kCmd)}, {"nr", Value(nr)}, {"s", Value(scv)}});
        db().scalar("select o_stoc_scad('2026-11-05', 'AVZ_C', :n)", {{"n", Value(note)}});
    }
    // The rest to deliver of each article, "articol:rest", in line order.
    QStringList rest(const QString& nr) {
        QStringList out;
        const Result r = db().exec(
            "select articol || ':' || trim_scale(cant_rest_de_livrat)::text from view_cmdc_cant_rest_de_livrat "
            "where data_cmd = :d and tip_cmd = 'Cmd_C' and nr_cmd = :nr order by scv_min",
            {{"d", Value(kCmd)}, {"nr", Value(nr)}});
        for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asString();
        return out;
    }
    // The lines of a document, "articol cant", in line order.
    QStringList docLines(const QString& tip, const QString& nr) {
        QStringList out;
        const Result r = db().exec(
            "select articol || ' ' || trim_scale(cant)::text from doc_poz where tip_doc = :t and nr_doc = :nr "
            "order by scv",
            {{"t", Value(tip)}, {"nr", Value(nr)}});
        for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asString();
        return out;
    }
    // A generation step, as the editor calls it; the number made or the refusal's text.
    QString generate(const QString& what, const QString& nr, const QString& kind, const QString& location = {}) {
        try {
            if (what == "linie")
                return db()
                    .scalar("select pnrdoc from o_gen_generare_doc_din_doc_conversie('QIR', :d, 'Cmd_C', :nr, "
                            "nullif(:l, ''), '2026-11-05', :k, 'Lei', 'cursBNR', null)",
                            {{"d", Value(kCmd)}, {"nr", Value(nr)}, {"l", Value(location)}, {"k", Value(kind)}})
                    .asString();
            if (what == "rest")
                return db()
                    .scalar("select pnrdoc from o_gen_doc_din_rest_livr_cmdc('QIR', '2026-11-05', :k, 'Lei', :d, "
                            "'Cmd_C', :nr)",
                            {{"d", Value(kCmd)}, {"nr", Value(nr)}, {"k", Value(kind)}})
                    .asString();
            if (what == "avize")
                return db()
                    .scalar(
                        "select pnrfact from o_gen_fact_din_avizele_cmdc('QIR', :d, 'Cmd_C', :nr, :k, '2026-11-06', "
                        "'FactCI', 'Lei', null, '', '')",
                        {{"d", Value(kCmd)}, {"nr", Value(nr)}, {"k", Value(kind)}})
                    .asString();
            if (what == "np")
                return db().scalar("select o_gen_generare_doc_poz_din_rest_doc_in_doc_baza(:d, 'Cmd_C', :nr, "
                                   "'2026-11-05', 'NP', null)",
                                   {{"d", Value(kCmd)}, {"nr", Value(nr)}})
                               .asBool()
                           ? "NP"
                           : "";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.sqlState().startsWith("QR")) << e.message().toStdString();
            return "! " + e.message();
        }
        ADD_FAILURE() << "unknown step " << what.toStdString();
        return {};
    }
};

// ----------------------------------------------------------------- accounts of a lot

TEST(OrderRules, CustodyOrdersTakeTheCustodyAccounts) {
    struct Case {
        const char *fel, *conts, *conta, *wantS, *wantA;
    };
    for (const Case& c : std::vector<Case>{{"Custodie", "371", "371.1", "357", "357"},
                                           {"Custodie", "345", "345", "354", "354"},
                                           {"Custodie", "341", "", "354", "354"},
                                           {"Custodie", "301", "301.2", "301", "301.2"},
                                           {"", "371", "371.1", "371", "371.1"},
                                           {"Intern", "345", "345.9", "345", "345.9"}}) {
        const ContLinie r = contDinLot(c.fel, c.conts, c.conta);
        EXPECT_EQ(r.conts, c.wantS) << c.fel << " " << c.conts;
        EXPECT_EQ(r.conta, c.wantA) << c.fel << " " << c.conts;
    }
}

// ----------------------------------------------------------------- rest to deliver

// What each kind of document made from an order line does to the line's rest.
TEST_F(OrderDbTest, RestToDeliverCountsDeliveriesOnceAndNothingElse) {
    struct Case {
        const char* name;
        const char* sql; // run with :nr the order; documents made from its line 1
        const char* livrat; // cant_livrata of 'Cmd A'
        const char* rez; // cant_rez of 'Cmd A'
    };
    const char* note =
        "insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs) "
        "values ('2026-11-03', 'AVZ_C', 'N-' || :nr, 'QIR', 'Client Cmd', 'Lei', 1);"
        "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret, proc_tva, data_doc_initial, "
        "tip_doc_initial, nr_doc_initial, scv_initial) values ('2026-11-03', 'AVZ_C', 'N-' || :nr, 'Cmd A', 4, "
        "100, 19, '2026-11-02', 'Cmd_C', :nr, 1);";
    const std::vector<Case> cases = {
        {"nothing made", "", "0", "0"},
        {"a delivery note", note, "4", "0"},
        {"an invoice of the note counts once",
         "insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs) values ('2026-11-04', 'FactCI', "
         "'F-' || :nr, "
         "'QIR', 'Client Cmd', 'Lei', 1); insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret, "
         "proc_tva, "
         "data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial) select '2026-11-04', 'FactCI', 'F-' || :nr, "
         "articol, cant, "
         "pret, proc_tva, data_doc, tip_doc, nr_doc, scv from doc_poz where tip_doc = 'AVZ_C' and nr_doc = 'N-' || "
         ":nr;",
         "4", "0"},
        {"an invoice straight from the order",
         "insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs) values ('2026-11-04', 'FactCE', "
         "'E-' || :nr, "
         "'QIR', 'Client Cmd', 'Lei', 1); insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret, "
         "proc_tva, "
         "data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial) values ('2026-11-04', 'FactCE', 'E-' || :nr, "
         "'Cmd A', "
         "2.5, 100, 0, '2026-11-02', 'Cmd_C', :nr, 1);",
         "2.5", "0"},
        {"a storno of the order's invoice gives the rest back",
         "insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs) values ('2026-11-04', 'FactCE', "
         "'E-' || :nr, "
         "'QIR', 'Client Cmd', 'Lei', 1); insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret, "
         "proc_tva, "
         "data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial) values ('2026-11-04', 'FactCE', 'E-' || :nr, "
         "'Cmd A', "
         "2.5, 100, 0, '2026-11-02', 'Cmd_C', :nr, 1); select o_fact_copiere_doc_rosu_negru('2026-11-05', 'FactCE', "
         "'S-' || :nr, "
         "'2026-11-04', 'FactCE', 'E-' || :nr, 'QIR', null, true);",
         "0", "0"},
        {"a cancelled note delivers nothing",
         "update doc set data_anulare = now() where tip_doc = 'AVZ_C' and nr_doc = 'N-' || :nr;", "0", "0"},
        {"a production note is no delivery",
         "insert into doc (data_doc, tip_doc, nr_doc, emitent, moneda, curs) values ('2026-11-04', 'NP', 'P-' || :nr, "
         "'QIR', 'Lei', 1);"
         "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret, data_doc_initial, tip_doc_initial, "
         "nr_doc_initial, "
         "scv_initial) values ('2026-11-04', 'NP', 'P-' || :nr, 'Cmd A', 6, 1, '2026-11-02', 'Cmd_C', :nr, 1);",
         "0", "0"},
        {"a reservation receipt is reserved, not delivered",
         "insert into doc (data_doc, tip_doc, nr_doc, emitent, moneda, curs) values ('2026-11-04', 'NIR', 'R-' || :nr, "
         "'QIR', 'Lei', 1);"
         "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret, data_doc_initial, tip_doc_initial, "
         "nr_doc_initial, "
         "scv_initial) values ('2026-11-04', 'NIR', 'R-' || :nr, 'Cmd A', 3, 1, '2026-11-02', 'Cmd_C', :nr, 1);",
         "0", "3"},
    };
    int i = 0;
    for (const Case& c : cases) {
        const QString nr = order(QString("R%1").arg(++i), {"Cmd A 10 100 -", "Cmd S 1 50 -"});
        QString script = QString::fromLatin1(c.sql);
        if (QString(c.name) == "an invoice of the note counts once" ||
            QString(c.name) == "a cancelled note delivers nothing")
            script = QString::fromLatin1(note) + script;
        if (!script.isEmpty()) db().execScript(script.replace(":nr", "'" + nr + "'"));
        const Result r = db().exec("select trim_scale(cant_livrata)::text, trim_scale(cant_rez)::text, "
                                   "trim_scale(cant_rest_de_livrat)::text from view_cmdc_cant_rest_de_livrat "
                                   "where nr_cmd = :nr and articol = 'Cmd A'",
                                   {{"nr", Value(nr)}});
        ASSERT_EQ(r.rowCount(), 1) << c.name;
        EXPECT_EQ(r.value(0, 0).asString(), c.livrat) << c.name;
        EXPECT_EQ(r.value(0, 1).asString(), c.rez) << c.name;
        EXPECT_EQ(Decimal::parse(r.value(0, 2).asString()), D("10") - Decimal::parse(c.livrat)) << c.name;
    }
}

// ----------------------------------------------------------------- generation

// An order delivered in steps: each step's document lines and the rest after it.
TEST_F(OrderDbTest, GenerationStepsFollowTheRestAndNeverDoubleIt) {
    const QString nr = order("G1", {"Cmd A 6 100 L1", "Cmd B 5 20 L1", "Cmd S 2 50 -", "Cmd A 4 100 -"});
    struct Step {
        const char *what, *kind, *location;
        QStringList lines; // of the document made; empty: refused with `refusal`
        QString refusal;
        QStringList rest;
    };
    const std::vector<Step> steps = {
        // the lines of delivery location L1 only
        {"linie", "AVZ_C", "L1", {"Cmd A 6", "Cmd B 5"}, {}, {"Cmd A:4", "Cmd B:0", "Cmd S:2"}},
        // the same rest again: refused, nothing doubled
        {"linie", "AVZ_C", "L1", {}, "Nu exista cantitati ramase de livrat!", {"Cmd A:4", "Cmd B:0", "Cmd S:2"}},
        // one note per VAT rate for the lines without a location (both 19 %)
        {"linie", "AVZ_C_monoTVA", "", {"Cmd S 2", "Cmd A 4"}, {}, {"Cmd A:0", "Cmd B:0", "Cmd S:0"}},
        {"rest",
         "AVZ_C",
         "",
         {},
         "Nu exista cantitati de livrat in limita stocului!",
         {"Cmd A:0", "Cmd B:0", "Cmd S:0"}},
        // the invoice of the notes, one line per article and price: the rest stays
        {"avize", "Cumulat pe articol", "", {"Cmd A 10", "Cmd B 5", "Cmd S 2"}, {}, {"Cmd A:0", "Cmd B:0", "Cmd S:0"}},
        {"avize", "Necumulat", "", {}, "Nu aveti aviz din care sa emiteti factura!", {"Cmd A:0", "Cmd B:0", "Cmd S:0"}},
        // the production note of the order's lines, once
        {"np", "NP", "", {}, {}, {"Cmd A:0", "Cmd B:0", "Cmd S:0"}},
        {"np", "NP", "", {}, "Nu exista cantitati ramase de livrat!", {"Cmd A:0", "Cmd B:0", "Cmd S:0"}},
    };
    int i = 0;
    for (const Step& s : steps) {
        ++i;
        const QString got = generate(s.what, nr, s.kind, s.location);
        if (!s.refusal.isEmpty()) {
            EXPECT_EQ(got, "! " + s.refusal) << "step " << i;
        } else if (QString(s.what) == "np") {
            EXPECT_EQ(got, "NP") << "step " << i;
            EXPECT_EQ(count("select count(*) from doc_poz where tip_doc = 'NP' and nr_doc_initial = 'G1'"), 4);
        } else {
            ASSERT_FALSE(got.startsWith("!")) << "step " << i << ": " << got.toStdString();
            const QString tip = QString(s.what) == "avize" ? "FactCI" : "AVZ_C";
            EXPECT_EQ(docLines(tip, got), s.lines) << "step " << i;
            // the order is the base document of what it made
            EXPECT_EQ(db().scalar("select nr_doc_baza from doc where tip_doc = :t and nr_doc = :n",
                                  {{"t", Value(tip)}, {"n", Value(got)}})
                          .asString(),
                      "G1")
                << "step " << i;
        }
        EXPECT_EQ(rest(nr), s.rest) << "step " << i;
    }
    // the documents of the order: three notes and the invoice, each note invoiced
    EXPECT_EQ(count("select count(*) from view_cmdc_ref_avz_fact where nr_doc_cmdc = 'G1' and tip_doc = 'AVZ_C' "
                    "and tip_doc_urm = 'FactCI'"),
              2);
    EXPECT_EQ(count("select count(*) from view_cmdc_ref_avz_fact where nr_doc_cmdc = 'G1' and tip_doc = 'FactCI' "
                    "and numar_avize = 2"),
              1);
    // each line of the order sees its note and its invoice
    EXPECT_EQ(count("select count(*) from doc_poz p join view_cmdc_avzc_factc v on v.nr_doc_cmdc = p.nr_doc "
                    "and v.data_doc_cmdc = p.data_doc and v.locatie_livrare = coalesce(p.locatie_livrare, '') "
                    "and v.proc_tva = coalesce(p.proc_tva, 0) where p.tip_doc = 'Cmd_C' and p.nr_doc = 'G1' "
                    "and v.nr_doc_avzc is not null and v.nr_doc_factc is not null"),
              4);
}

// Within the stock: the rest is capped by what the warehouse holds; operated,
// the note takes the stock and the next rest finds none.
TEST_F(OrderDbTest, RestWithinStockIsCappedAndOperatedNoteTakesTheStock) {
    const QString nr = order("S1", {"Cmd B 5 20 -", "Cmd S 1 50 -"});
    const QString avz = generate("rest", nr, "AVZ_C cate unul pe fiecare cota de TVA");
    ASSERT_FALSE(avz.startsWith("!")) << avz.toStdString();
    // one note per VAT rate: B (9 %) first, the service (19 %) in the second
    EXPECT_EQ(docLines("AVZ_C", avz), (QStringList{"Cmd B 3"}));
    EXPECT_EQ(rest(nr), (QStringList{"Cmd B:2", "Cmd S:0"}));
    EXPECT_EQ(count("select count(*) from doc where tip_doc = 'AVZ_C' and nr_doc_baza = 'S1'"), 2);
    db().scalar("select o_stoc_scad(data_doc, tip_doc, nr_doc) from doc where tip_doc = 'AVZ_C' and nr_doc = :n",
                {{"n", Value(avz)}});
    EXPECT_EQ(generate("rest", nr, "AVZ_C"), "! Nu exista cantitati de livrat in limita stocului!");
    receipt({{"Cmd B", "1"}});
    const QString avz2 = generate("rest", nr, "AVZ_C");
    EXPECT_EQ(docLines("AVZ_C", avz2), (QStringList{"Cmd B 1"}));
    EXPECT_EQ(rest(nr), (QStringList{"Cmd B:1", "Cmd S:0"}));
}

TEST_F(OrderDbTest, BadOrdersAreRefusedAndMakeNothing) {
    struct Case {
        const char* name;
        QStringList lines;
        const char* setup;
        QString refusal;
    };
    const std::vector<Case> cases = {
        {"a line without a price", {"Cmd A 1 100 -", "Cmd B 1 - -"}, "", "Pozitia 2 (Cmd B) a comenzii nu are pret!"},
        {"an inactive partner",
         {"Cmd A 1 100 -"},
         "update partener set discontinued = true where partener = 'Client Cmd'",
         "Partenerul Client Cmd este inactiv!"},
        {"a cancelled order",
         {"Cmd A 1 100 -"},
         "update doc set data_anulare = now() where tip_doc = 'Cmd_C' and nr_doc like 'B%'",
         "Comanda este anulata!"},
    };
    int i = 0;
    for (const Case& c : cases) {
        const QString nr = order(QString("B%1").arg(++i), c.lines);
        if (*c.setup) db().execScript(c.setup);
        EXPECT_EQ(generate("linie", nr, "FactCI"), "! " + c.refusal) << c.name;
        EXPECT_EQ(generate("rest", nr, "AVZ_C"), "! " + c.refusal) << c.name;
        EXPECT_EQ(count("select count(*) from doc where tip_doc_baza = 'Cmd_C' and nr_doc_baza like 'B%'"), 0)
            << c.name;
        // (the test's own order only: the demo's orders are held by their notes)
        db().execScript("update partener set discontinued = false where partener = 'Client Cmd'");
        db().execCommand("delete from doc where tip_doc = 'Cmd_C' and nr_doc = :n", {{"n", Value(nr)}});
    }
    // an unknown kind
    order("B9", {"Cmd A 1 100 -"});
    EXPECT_EQ(generate("rest", "B9", "BC"), "! Tip de document necunoscut: \"BC\".");
}

// The invoice of an order's delivery notes is made only as a client invoice
// (FactCI, FactCE): any other kind, known or not, is refused by name and
// makes nothing; the notes stay to invoice.
TEST_F(OrderDbTest, InvoiceOfTheOrdersNotesRefusesAnUnknownKind) {
    const QString nr = order("K1", {"Cmd A 2 100 -"});
    const QString avz = generate("linie", nr, "AVZ_C");
    ASSERT_FALSE(avz.startsWith("!")) << avz.toStdString();
    auto invoiceAs = [&](const QString& tip) -> QString {
        try {
            return db()
                .scalar("select pnrfact from o_gen_fact_din_avizele_cmdc('QIR', :d, 'Cmd_C', :nr, 'Necumulat', "
                        "'2026-11-06', :t, 'Lei', null, '', '')",
                        {{"d", Value(kCmd)}, {"nr", Value(nr)}, {"t", Value(tip)}})
                .asString();
        } catch (const DbError& e) {
            EXPECT_EQ(e.sqlState(), "QR001") << e.message().toStdString();
            return "! " + e.message();
        }
    };
    const long long docs = count("select count(*) from doc");
    for (const char* tip : {"AVZ_C", "NIR", "Cmd_C", "FactXX", ""}) {
        SCOPED_TRACE(tip);
        EXPECT_EQ(invoiceAs(tip), QString("! Tip de document necunoscut: \"%1\".").arg(tip));
        EXPECT_EQ(count("select count(*) from doc"), docs);
    }
    const QString f = invoiceAs("FactCE");
    ASSERT_FALSE(f.startsWith("!")) << f.toStdString();
    EXPECT_EQ(docLines("FactCE", f), (QStringList{"Cmd A 2"}));
}

TEST_F(OrderDbTest, ACancelledNoteIsNotInvoiced) {
    const QString nr = order("K2", {"Cmd A 2 100 -"});
    const QString avz = generate("linie", nr, "AVZ_C");
    ASSERT_FALSE(avz.startsWith("!")) << avz.toStdString();
    db().execCommand("update doc set data_anulare = now() where tip_doc = 'AVZ_C' and nr_doc = :n",
                     {{"n", Value(avz)}});
    const QString date =
        db().scalar("select to_char(data_doc, 'DD.MM.YYYY') from doc where tip_doc = 'AVZ_C' and nr_doc = :n",
                    {{"n", Value(avz)}})
            .asString();
    const long long docs = count("select count(*) from doc");
    try {
        db().scalar("select o_cmdc_fact_din_avize('QIR', jsonb_build_array(jsonb_build_object('data_doc', d.data_doc, "
                    "'tip_doc', d.tip_doc, 'nr_doc', d.nr_doc)), 'Necumulat', '2026-11-06', 'FactCI', 'Lei', '') "
                    "from doc d where d.tip_doc = 'AVZ_C' and d.nr_doc = :n",
                    {{"n", Value(avz)}});
        ADD_FAILURE() << "a cancelled note was invoiced";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlState(), "QR001");
        EXPECT_EQ(e.message(), QString("Documentul AVZ_C %1 din %2 este anulat!").arg(avz, date));
    }
    EXPECT_EQ(count("select count(*) from doc"), docs);
}

TEST_F(OrderDbTest, OrderForTheUnreservedProducts) {
    const QString nr = order("U1", {"Cmd A 10 100 -", "Cmd B 2 20 -"});
    // 4 of A delivered, 3 of A reserved (a reservation receipt), B untouched
    db().execScript(
        "insert into doc (data_doc, tip_doc, nr_doc, emitent, moneda, curs) values ('2026-11-04', 'NIR', 'RZ1', 'QIR', "
        "'Lei', 1);"
        "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret, data_doc_initial, tip_doc_initial, "
        "nr_doc_initial, scv_initial) values ('2026-11-04', 'NIR', 'RZ1', 'Cmd A', 3, 1, '2026-11-02', 'Cmd_C', 'U1', "
        "1);");
    ASSERT_FALSE(generate("linie", nr, "AVZ_C").startsWith("!"));
    db().execScript("update doc_poz set cant = 4 where tip_doc = 'AVZ_C' and articol = 'Cmd A'");
    const Result r = db().exec(
        "select * from o_generare_cmd_nerezervate('2026-11-02', 'Cmd_C', 'U1', '2026-11-09', 'Cmd_C', 'U2', 'QIR')");
    ASSERT_TRUE(r.value(0, "o_generare_cmd_nerezervate").asBool());
    EXPECT_EQ(r.value(0, "pnr_doc").asString(), "U2");
    // A: 10 - 4 delivered = 6 to deliver, of which 3 reserved beyond what was delivered... none (4 > 3): 6
    EXPECT_EQ(docLines("Cmd_C", "U2"), (QStringList{"Cmd A 6"}));
    // nothing left once everything is delivered
    db().execScript("update doc_poz set cant = 10 where tip_doc = 'AVZ_C' and articol = 'Cmd A'");
    EXPECT_FALSE(db().exec("select * from o_generare_cmd_nerezervate('2026-11-02', 'Cmd_C', 'U1', '2026-11-09', "
                           "'Cmd_C', 'U3', 'QIR')")
                     .value(0, "o_generare_cmd_nerezervate")
                     .asBool());
}

// A cancelled order takes no discount, whichever of the discount commands
// asks; the prices stay as they were.
TEST_F(OrderDbTest, DiscountsAreRefusedOnACancelledOrder) {
    order("X1", {"Cmd A 2 100 -", "Cmd B 1 20 -"});
    db().execCommand("update doc_poz set proc_discont_emitent = 10 where tip_doc = 'Cmd_C' and nr_doc = 'X1'");
    db().execCommand("update doc set data_anulare = now() where tip_doc = 'Cmd_C' and nr_doc = 'X1'");
    const char* calls[] = {
        "select o_cmdc_discount_preturi('2026-11-02', 'Cmd_C', 'X1', 10, 'QIR')",
        "select o_gen_discount_poz_separate('2026-11-02', 'Cmd_C', 'X1', 10, 'QIR')",
        "select o_generare_pozitii_discount('2026-11-02', 'Cmd_C', 'X1')",
        "select o_calc_pret_pozitii_discount('2026-11-02', 'Cmd_C', 'X1')",
    };
    for (const char* sql : calls) {
        try {
            db().exec(sql);
            ADD_FAILURE() << "accepted: " << sql;
        } catch (const DbError& e) {
            EXPECT_EQ(e.sqlState(), "QR001") << sql;
            EXPECT_EQ(e.message(), "Documentul Cmd_C X1 din 02.11.2026 este anulat, discountul nu se aplica") << sql;
        }
    }
    EXPECT_EQ(docLines("Cmd_C", "X1"), (QStringList{"Cmd A 2", "Cmd B 1"}));
    EXPECT_EQ(db().scalar("select string_agg(trim_scale(p.pret)::text, ' ' order by p.scv) || ' ' || "
                          "coalesce(trim_scale(max(d.proc_discount_aplicat))::text, '0') from doc_poz p "
                          "join doc d using (data_doc, tip_doc, nr_doc) where p.tip_doc = 'Cmd_C' and p.nr_doc = 'X1'")
                  .asString(),
              "100 20 0");
}

// An order line is not lowered below what its notes already delivered (a
// cancelled note delivers nothing); raising it, or lowering it to what was
// delivered, goes through.
TEST_F(OrderDbTest, AnOrderLineIsNotLoweredBelowWhatWasDelivered) {
    const QString nr = order("X2", {"Cmd A 5 100 -"});
    const QString avz = generate("linie", nr, "AVZ_C");
    ASSERT_FALSE(avz.startsWith("!")) << avz.toStdString();
    db().execCommand("update doc_poz set cant = 3 where tip_doc = 'AVZ_C' and nr_doc = :n", {{"n", Value(avz)}});
    auto setCant = [&](const char* cant) -> QString {
        try {
            db().execCommand("update doc_poz set cant = :c::numeric where tip_doc = 'Cmd_C' and nr_doc = 'X2'",
                             {{"c", Value(QString::fromLatin1(cant))}});
            return "(accepted)";
        } catch (const DbError& e) {
            return e.message();
        }
    };
    EXPECT_EQ(setCant("2"), "Pozitia 1 (Cmd A): cantitatea 2 este mai mica decat cantitatea deja livrata (3)");
    EXPECT_EQ(docLines("Cmd_C", "X2"), (QStringList{"Cmd A 5"}));
    EXPECT_EQ(setCant("7"), "(accepted)");
    EXPECT_EQ(setCant("3"), "(accepted)");
    EXPECT_EQ(rest("X2"), (QStringList{"Cmd A:0"}));
    db().execCommand("update doc set data_anulare = now() where tip_doc = 'AVZ_C' and nr_doc = :n",
                     {{"n", Value(avz)}});
    EXPECT_EQ(setCant("1"), "(accepted)");
}

// No draft is generated from an order into a locked period; nothing is made.
TEST_F(OrderDbTest, NothingIsGeneratedIntoALockedPeriod) {
    const QString nr = order("X3", {"Cmd A 2 100 -"});
    db().execCommand("insert into aplicatie (aplicatie, data_co) values ('Contabilitate', '2026-11-30') "
                     "on conflict (aplicatie) do update set data_co = excluded.data_co");
    const long long docs = count("select count(*) from doc");
    for (const char* what : {"linie", "rest"})
        EXPECT_EQ(generate(what, nr, "AVZ_C"),
                  "! Data documentului 05.11.2026 (AVZ_C) este intr-o perioada contabila blocata, nu se genereaza")
            << what;
    EXPECT_EQ(count("select count(*) from doc"), docs);
    db().execCommand("update aplicatie set data_co = '2026-10-31' where aplicatie = 'Contabilitate'");
    EXPECT_FALSE(generate("linie", nr, "AVZ_C").startsWith("!"));
}

// The forecast: one row per article and per warehouse row of its stock;
// other orders and supplier orders count against the order's start date
// (data_incep), not its delivery date.
TEST_F(OrderDbTest, StockForecastPerWarehouseRowAgainstTheStartDate) {
    // stock of A: 10 in CM1, 4 in CM2
    db().execCommand("insert into magazie (magazie, den_magazie) values ('CM2', 'Al doilea') on conflict do nothing");
    const QString nir = insertDoc("2026-11-01", "NIR", {}, "CM2");
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                     "values ('2026-11-01', 'NIR', :n, 'Cmd A', 'BUC', 4, 5, 19)",
                     {{"n", Value(nir)}});
    db().scalar("select o_stoc_scad('2026-11-01', 'NIR', :n)", {{"n", Value(nir)}});
    order("F1", {"Cmd A 12 100 -"});
    db().execCommand("update doc set data_incep = '2026-11-10', data_livrare = '2026-11-20' where nr_doc = 'F1'");
    // another order delivering on 2026-11-15: after F1's start, not counted
    order("F2", {"Cmd A 6 100 -"});
    db().execCommand("update doc set data_livrare = '2026-11-15' where nr_doc = 'F2'");
    // another delivering on 2026-11-08, before the start: 2 counted
    order("F3", {"Cmd A 2 100 -"});
    db().execCommand("update doc set data_livrare = '2026-11-08' where nr_doc = 'F3'");
    // a supplier order bringing 5 on 2026-11-09 (counted) and 7 on 2026-11-12 (not)
    db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, moneda, curs, data_livrare) values "
                     "('2026-11-02', 'Cmd_F', 'SF1', 'QIR', 'Lei', 1, '2026-11-09'), "
                     "('2026-11-02', 'Cmd_F', 'SF2', 'QIR', 'Lei', 1, '2026-11-12')");
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values "
                     "('2026-11-02', 'Cmd_F', 'SF1', 'Cmd A', 'BUC', 5, 5, 19), "
                     "('2026-11-02', 'Cmd_F', 'SF2', 'Cmd A', 'BUC', 7, 5, 19)");
    const Result r = db().exec(
        "select magazie_sursa || ' R' || trim_scale(rest_de_livrat) || ' stoc' || trim_scale(stoc_crt) || ' alte' || "
        "trim_scale(alte_comenzi) || ' furn' || trim_scale(comenzi_furnizori) || ' S' || "
        "trim_scale(stoc_la_data_livrarii) || ' posibil' || trim_scale(posibil_de_livrat) || ' lipsa' || "
        "trim_scale(lipsa_la_data_livrarii) from o_stoc_previzionat('2026-11-02', 'Cmd_C', 'F1')");
    QStringList rows;
    for (int i = 0; i < r.rowCount(); ++i) rows << r.value(i, 0).asString();
    // S = stock + 5 - 2
    EXPECT_EQ(rows, (QStringList{"CM1 R12 stoc10 alte2 furn5 S13 posibil12 lipsa0",
                                 "CM2 R12 stoc4 alte2 furn5 S7 posibil7 lipsa5"}));
}

// "Genereaza Comanda Produse Nerezervate" pressed twice, or by two operators
// at once: the second waits for the order the first holds, then finds what
// is left taken over already. One order, one "nothing generated".
TEST_F(OrderDbTest, OrderForTheUnreservedProductsIsMadeOnceWhateverThePresses) {
    const QString nr = order("V1", {"Cmd A 10 100 -", "Cmd B 2 20 -"});
    auto gen = [](Connection& c, const QString& nou) {
        return c
            .exec("select * from o_generare_cmd_nerezervate('2026-11-02', 'Cmd_C', 'V1', '2026-11-09', 'Cmd_C', :n, "
                  "'QIR')",
                  {{"n", Value(nou)}})
            .value(0, "o_generare_cmd_nerezervate")
            .asBool();
    };
    auto holder = newConnection();
    auto other = newConnection();
    const int otherPid = backendPid(*other);
    holder->execCommand("begin");
    EXPECT_TRUE(gen(*holder, "V2"));
    std::atomic<int> secondResult{-1};
    SessionThread second([&] { secondResult = gen(*other, "V3") ? 1 : 0; });
    EXPECT_TRUE(waitsForLock(db(), otherPid, second.finished()));
    holder->execCommand("commit");
    EXPECT_EQ(second.join().value_or("(accepted)"), "(accepted)");
    EXPECT_EQ(secondResult.load(), 0);
    EXPECT_EQ(docLines("Cmd_C", "V2"), (QStringList{"Cmd A 10", "Cmd B 2"}));
    EXPECT_EQ(count("select count(*) from doc where tip_doc = 'Cmd_C' and nr_doc_baza = 'V1'"), 1);
    // a third press later: nothing either
    EXPECT_FALSE(gen(db(), "V4"));
    // the order made cancelled: what it took over is free again
    db().execCommand("update doc set data_anulare = now() where tip_doc = 'Cmd_C' and nr_doc = 'V2'");
    EXPECT_TRUE(gen(db(), "V5"));
    EXPECT_EQ(docLines("Cmd_C", "V5"), (QStringList{"Cmd A 10", "Cmd B 2"}));
    Q_UNUSED(nr);
}

// A delivery beyond a line's reservation uses the reservation up and no
// more: the reserved rest to deliver stays at 0 (never below), the delivery
// order of the reservations finds nothing of that line, and the order of the
// unreserved products takes the whole rest of it.
TEST_F(OrderDbTest, DeliveryBeyondTheReservationLeavesNoNegativeReservedRest) {
    struct Case {
        const char* name;
        QList<QPair<const char*, const char*>> lines; // per line of 'Cmd A': reserved, delivered
        const char *livrataRez, *restRez; // of the article
        QStringList comLiv; // the delivery order's lines; empty: refused
        QStringList nerezervate; // the order of the unreserved products
    };
    const std::vector<Case> cases{
        {"delivered beyond the reservation", {{"5", "8"}}, "5", "0", {}, {"Cmd A 2"}},
        {"delivered within the reservation", {{"5", "3"}}, "3", "2", {"Cmd A 2"}, {"Cmd A 5"}},
        {"delivered exactly the reservation", {{"5", "5"}}, "5", "0", {}, {"Cmd A 5"}},
        {"one line beyond, the other reserved",
         {{"5", "8"}, {"3", "0"}},
         "5",
         "3",
         {"Cmd A 3"},
         {"Cmd A 2", "Cmd A 7"}},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++i;
        const QString nr = QString("RV%1").arg(i);
        QStringList orderLines;
        for (int k = 0; k < c.lines.size(); ++k) orderLines << "Cmd A 10 100 -";
        order(nr, orderLines);
        receipt({{"Cmd A", "20"}});
        // each line reserved for its part; delivered from the reservation what
        // it holds, the rest from CM1
        QList<QPair<int, QString>> rezervat, dinRezervare, dinSursa;
        int scv = 0;
        for (const auto& [rez, livr] : c.lines) {
            ++scv;
            rezervat << qMakePair(scv, QString(rez));
            const Decimal r = Decimal::parse(rez), l = Decimal::parse(livr);
            const Decimal dinRez = compare(l, r) < 0 ? l : r;
            if (compare(dinRez, Decimal()) > 0) dinRezervare << qMakePair(scv, dinRez.toString());
            if (compare(l - dinRez, Decimal()) > 0) dinSursa << qMakePair(scv, (l - dinRez).toString());
        }
        reserveFor(nr, rezervat);
        if (!dinRezervare.isEmpty()) deliveredFrom(nr, "L-" + nr, "CMR", dinRezervare);
        if (!dinSursa.isEmpty()) deliveredFrom(nr, "LS-" + nr, "CM1", dinSursa);
        const Result r =
            db().exec("select trim_scale(cant_livrata_rez)::text, trim_scale(cant_rest_de_livrat_rez)::text "
                      "from view_cmdc_cant_rest_de_livrat where nr_cmd = :nr",
                      {{"nr", Value(nr)}});
        ASSERT_EQ(r.rowCount(), 1);
        EXPECT_EQ(r.value(0, 0).asString(), c.livrataRez);
        EXPECT_EQ(r.value(0, 1).asString(), c.restRez);
        QString comLiv;
        try {
            comLiv =
                db().exec("select * from o_gen_generare_doc_din_doc_baza(:d, 'Cmd_C', :nr, '2026-11-09', 'ComLiv', "
                          "'CL-' || :nr, 'QIR')",
                          {{"d", Value(kCmd)}, {"nr", Value(nr)}})
                    .value(0, "pnr_doc")
                    .asString();
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), "Nu exista cantitati rezervate de livrat!");
        }
        EXPECT_EQ(comLiv.isEmpty() ? QStringList() : docLines("ComLiv", comLiv), c.comLiv);
        db().exec("select * from o_generare_cmd_nerezervate(:d, 'Cmd_C', :nr, '2026-11-09', 'Cmd_C', "
                  "'U-' || :nr, 'QIR')",
                  {{"d", Value(kCmd)}, {"nr", Value(nr)}});
        EXPECT_EQ(docLines("Cmd_C", "U-" + nr), c.nerezervate);
    }
}

// The delivery order of the reservations: what is reserved and neither
// delivered nor on a valid delivery order yet, once.
TEST_F(OrderDbTest, DeliveryOrderFromTheReservationsOnce) {
    const QString nr = order("R1", {"Cmd A 10 100 -", "Cmd B 2 20 -", "Cmd S 1 50 -"});
    // 3 of A and 2 of B reserved; 1 of A delivered from the reservation
    reserveFor("R1", {{1, "3"}, {2, "2"}});
    deliveredFrom("R1", "AR1", "CMR", {{1, "1"}});
    auto comLiv = [&](const QString& tip, const QString& nrDoc) -> QString {
        try {
            const Result r = db().exec(
                "select * from o_gen_generare_doc_din_doc_baza(:d, 'Cmd_C', 'R1', '2026-11-09', :t, :n, 'QIR')",
                {{"d", Value(kCmd)}, {"t", Value(tip)}, {"n", Value(nrDoc)}});
            return r.value(0, "ptip_doc").asString() + " " + r.value(0, "pnr_doc").asString();
        } catch (const DbError& e) {
            return "! " + e.message();
        }
    };
    struct Case {
        const char *tip, *nr;
        QString want;
        QStringList lines;
    };
    const std::vector<Case> cases{
        {"ComLiv", "CL1", "ComLiv CL1", {"Cmd A 2", "Cmd B 2"}},
        // the same click again: nothing reserved is left
        {"ComLiv", "CL2", "! Nu exista cantitati rezervate de livrat!", {}},
        {"ComLiv", "CL1", "! Documentul ComLiv CL1 din 09.11.2026 exista deja!", {"Cmd A 2", "Cmd B 2"}},
        {"AVZ_C", "", "! Nu se poate genera AVZ_C din Cmd_C!", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(comLiv(c.tip, c.nr), c.want) << c.tip << " " << c.nr;
        EXPECT_EQ(docLines("ComLiv", c.nr), c.lines) << c.nr;
    }
    EXPECT_EQ(count("select count(*) from doc where tip_doc = 'ComLiv'"), 1);
    EXPECT_EQ(
        count("select count(*) from doc_creare where tip_doc = 'ComLiv' and nr_doc = 'CL1' and tip_doc_sursa = 'Cmd_C' "
              "and nr_doc_sursa = 'R1'"),
        1);
    // cancelled, its reservations may be ordered again, numbered by the rule
    db().execCommand("update doc set data_anulare = now() where tip_doc = 'ComLiv'");
    EXPECT_TRUE(comLiv("ComLiv", "").startsWith("ComLiv ")) << comLiv("ComLiv", "").toStdString();
}

// ----------------------------------------------------------------- the editor

class OrderEditorTest : public OrderDbTest {
protected:
    TestSession ts;
    FakeDialogs dialogs;
    ModalAnswers modals;
    QStringList modalsShown;

    // "GenFact" answered: a client invoice of every note of the order, dated 06.11.2026 (cumulated as
    // the window proposes, unless told)
    void answerInvoiceOfAllNotes(const char* cumulare = nullptr) {
        modals[win::TfrmGenerareParametriiFactCI] = [cumulare](Form& f) {
            auto& p = static_cast<TfrmGenerareParametriiFactCI&>(f);
            p.setDataDoc(QDate(2026, 11, 6));
            p.careAviz.setValue("Toate avizele");
            p.tipDocument.setValue("FactCI");
            if (cumulare)
                p.modCumulare.setValue(cumulare);
            return int(QDialog::Accepted);
        };
    }

    void SetUp() override {
        OrderDbTest::SetUp();
        ts.session.configureAll(settings());
        ts.profile().gEmitent = "QIR";
        ts.profile().gDaNuSchimbarePL = true;
        Form::setModalHandler([this](Form& f) {
            const QString cls = QString::fromLatin1(f.metaObject()->className()).section("::", -1);
            modalsShown << cls;
            auto it = modals.find(cls);
            return it == modals.end() ? int(QDialog::Rejected) : (*it)(f);
        });
    }
    void TearDown() override {
        Form::setModalHandler(nullptr);
        destroyAllForms();
        OrderDbTest::TearDown();
    }
    TfrmCmd_C& editor() {
        auto& w = form<TfrmCmd_C>();
        if (!w.isVisible()) w.showForm();
        return w;
    }
    // A new order of 'Client Cmd' typed and saved in the editor.
    TfrmCmd_C& newOrder(const QString& nr) {
        TfrmCmd_C& w = editor();
        w.openFrom(QDate(2026, 1, 1));
        w.newDocument();
        w.header().setValue("nr_doc", nr);
        w.header().setValue("data_doc", kCmd);
        w.header().setValue("partener", "Client Cmd");
        w.header().setValue("magazie_sursa", "CM1");
        w.saveHeader();
        return w;
    }
    void priceLine(TfrmCmd_C& w, const QString& articol, const QString& cant) {
        w.newLine();
        w.ProceseazaPretPozitie(articol);
        w.lines().setValue("cant", D(cant.toLatin1().constData()));
        w.saveLine();
    }
};

TEST_F(OrderEditorTest, NewOrderDefaultsAndDeliveryDateOnSave) {
    db().execScript(
        "insert into conta (conts, conta, den_conta) values ('418', '418.1', 'Clienti - facturi de intocmit') "
        "on conflict do nothing;"
        "insert into regula_contare (tip_doc, moneda, conts_doc, conta_doc) values ('Cmd_C', 'Lei', '418', '418.1') "
        "on conflict do nothing");
    TfrmCmd_C& w = editor();
    w.newDocument();
    Dataset& h = w.header();
    ASSERT_EQ(h.state(), DsState::Insert);
    EXPECT_EQ(h.asString("tip_doc"), "Cmd_C");
    EXPECT_EQ(h.asDate("data_doc"), QDate::currentDate());
    EXPECT_EQ(h.asString("moneda"), "Lei");
    EXPECT_EQ(h.value("curs").asDecimal(), D("1"));
    EXPECT_FALSE(h.asBool("da_nu_contare"));
    EXPECT_EQ(h.asString("cine_preda"), "QIR");
    EXPECT_EQ(h.asString("operator"), "QIR");
    EXPECT_TRUE(h.isNull("magazie_sursa")); // no default warehouse: null, not empty
    EXPECT_EQ(h.asString("conta_doc"), "418.1");
    h.setValue("nr_doc", "E1");
    h.setValue("partener", "Client Cmd");
    w.saveHeader();
    ASSERT_EQ(h.state(), DsState::Browse);
    EXPECT_EQ(w.key().nrDoc, "E1");
    EXPECT_EQ(h.asDate("data_livrare"), QDate::currentDate()); // the order's date
    // a typed delivery date is kept
    h.edit();
    h.setValue("data_livrare", QDate(2027, 1, 15));
    w.saveHeader();
    EXPECT_EQ(db().scalar("select data_livrare from doc where tip_doc = 'Cmd_C' and nr_doc = 'E1'").asDate(),
              QDate(2027, 1, 15));
}

// Lines priced by the engine; a packaging change re-prices only the price
// columns; the header totals follow the lines.
TEST_F(OrderEditorTest, LinesPricedAndRepricedOnPackagingChange) {
    TfrmCmd_C& w = newOrder("P1");
    Dataset& l = w.lines();
    priceLine(w, "Cmd A", "2");
    EXPECT_EQ(l.asInt("scv"), 1);
    EXPECT_EQ(l.value("pret").asDecimal(), D("100"));
    EXPECT_EQ(l.value("pret_vanz_lei_initial").asDecimal(), D("100"));
    EXPECT_EQ(l.asString("um"), "BUC");
    EXPECT_EQ(l.value("proc_tva").asDecimal(), D("19"));
    EXPECT_TRUE(l.isNull("proc_discont_emitent"));
    EXPECT_EQ(w.header().value("val_mon_marfa").asDecimal(), D("200")); // the header re-read
    // 6 per package: 3 % off the price; the line keeps its number, article, unit and VAT
    l.edit();
    l.setValue("detaliu_articol", "cutie");
    l.setValue("nr_um_ambalare", 6);
    EXPECT_EQ(l.value("pret").asDecimal(), D("97"));
    EXPECT_EQ(l.value("pret_vanz_lei_initial").asDecimal(), D("97"));
    EXPECT_EQ(l.asString("detaliu_articol"), "cutie");
    EXPECT_EQ(l.asInt("scv"), 1);
    EXPECT_EQ(l.asString("articol"), "Cmd A");
    w.saveLine();
    EXPECT_EQ(w.header().value("val_mon_marfa").asDecimal(), D("194"));
    // back to single units: the list price again
    l.edit();
    l.setValue("nr_um_ambalare", Value());
    EXPECT_EQ(l.value("pret").asDecimal(), D("100"));
    w.saveLine();
    // the square-metre line in whole boxes: 7.3 at 1.5 a box is 7.5, 5 boxes
    priceLine(w, "Cmd MP", "7.3");
    EXPECT_EQ(
        db().scalar(
                "select trim_scale(cant)::text || ' ' || detaliu_articol from doc_poz where nr_doc = 'P1' and scv = 2")
            .asString(),
        "7.5 Cutii:5");
    // the duplicate of a line of an order with 4 lines is line 5
    priceLine(w, "Cmd B", "1");
    priceLine(w, "Cmd S", "1");
    w.duplicateLine();
    EXPECT_EQ(l.asInt("scv"), 5);
    EXPECT_EQ(l.asString("articol"), "Cmd S");
    w.saveLine();
    EXPECT_EQ(count("select count(*) from doc_poz where tip_doc = 'Cmd_C' and nr_doc = 'P1'"), 5);
    // with line 2 deleted, the duplicate is line 6, not a second line 5
    ASSERT_TRUE(l.locate("scv", Value(2)));
    w.deleteLine();
    w.duplicateLine();
    EXPECT_EQ(l.asInt("scv"), 6);
    w.saveLine();
    EXPECT_EQ(count("select count(*) from doc_poz where tip_doc = 'Cmd_C' and nr_doc = 'P1' and scv in (5, 6)"), 2);
}

// A packaging chosen with the "NrUmAmbalare" list re-prices the line as a
// typed one does: only its price columns; closing the list changes nothing.
TEST_F(OrderEditorTest, PackagingChosenFromItsListRepricesTheLine) {
    TfrmCmd_C& w = newOrder("P2");
    Dataset& l = w.lines();
    priceLine(w, "Cmd A", "2");
    modals[win::TfrmDiscount_alte_ambalare.className()] = closeWithoutChoosing();
    ASSERT_TRUE(clickCellButton(w.linesGrid(), 0, "nr_um_ambalare"));
    EXPECT_EQ(l.value("pret").asDecimal(), D("100"));
    EXPECT_FALSE(l.isEditing());
    modals[win::TfrmDiscount_alte_ambalare.className()] = chooseRow("nr_um_ambalare", "6");
    ASSERT_TRUE(clickCellButton(w.linesGrid(), 0, "nr_um_ambalare"));
    ASSERT_TRUE(l.isEditing());
    EXPECT_EQ(l.value("nr_um_ambalare").asInt(), 6);
    EXPECT_EQ(l.value("pret").asDecimal(), D("97"));
    EXPECT_EQ(l.value("pret_vanz_lei_initial").asDecimal(), D("97"));
    EXPECT_EQ(l.asInt("scv"), 1);
    EXPECT_EQ(l.asString("um"), "BUC");
    w.saveLine();
    EXPECT_EQ(w.header().value("val_mon_marfa").asDecimal(), D("194"));
}

// "Scv": the article from a lot of the order's warehouse, priced, with the
// lot's accounts (custody accounts on a custody order).
TEST_F(OrderEditorTest, LineFromTheStockOfTheWarehouse) {
    db().execScript(
        "insert into conta (conts, conta, den_conta) values ('357', '357', 'Marfuri in custodie'), "
        "('371', '371.1', 'Marfuri') on conflict do nothing;"
        "update articol set conts_cump = '371', conta_cump = '371.1', conts_venit = '707' where articol = 'Cmd A'");
    TfrmCmd_C& w = newOrder("K1");
    w.header().edit();
    w.header().setValue("tip_doc_fel", "Custodie");
    w.saveHeader();
    modals[win::TfrmStoc_curent_map] = chooseRow("articol", "Cmd A");
    w.newLine();
    w.stockPick();
    Dataset& l = w.lines();
    ASSERT_TRUE(l.isEditing());
    EXPECT_EQ(l.asString("articol"), "Cmd A");
    EXPECT_EQ(l.value("pret").asDecimal(), D("100"));
    EXPECT_EQ(l.asString("conts"), "357");
    EXPECT_EQ(l.asString("conta"), "357");
    EXPECT_EQ(l.asString("conts_venit"), "707");
    l.setValue("cant", D("2"));
    w.saveLine();
    EXPECT_EQ(docLines("Cmd_C", "K1"), (QStringList{"Cmd A 2"}));
    // a cancelled pick leaves the line as it was
    modals[win::TfrmStoc_curent_map] = [](Form&) { return int(QDialog::Rejected); };
    w.stockPick();
    EXPECT_FALSE(l.isEditing());
}

// A line filled from a lot takes the lot's rebate (the lot list's "Rabat")
// as its markup; a lot without a rebate gives 0, and the markup is stored.
TEST_F(OrderEditorTest, LineFromALotTakesTheLotsRebateAsMarkup) {
    // two more lots of A in CM1: one with a rebate of 12.5 %, one with 0; the fixture's has none
    for (const auto& [lot, rabat] : {std::pair{"L2", "12.5"}, std::pair{"L3", "0"}}) {
        const QString nr = insertDoc("2026-11-01", "NIR", {}, "CM1");
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva, lot, "
                         "proc_discont_emitent) values ('2026-11-01', 'NIR', :nr, 'Cmd A', 'BUC', 2, 5, 19, :lot, "
                         ":r::numeric)",
                         {{"nr", Value(nr)}, {"lot", Value(lot)}, {"r", Value(rabat)}});
        db().scalar("select o_stoc_scad('2026-11-01', 'NIR', :nr)", {{"nr", Value(nr)}});
    }
    struct Case {
        const char *lot, *adaos;
    };
    const std::vector<Case> cases{{"L2", "12.5"}, {"L3", "0"}, {"", "0"}}; // "": the fixture's lot, no rebate at all
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lot);
        const QString nr = QString("RB%1").arg(++n);
        TfrmCmd_C& w = newOrder(nr);
        modals[win::TfrmStoc_curent_map] = [lot = QString(c.lot)](Form& f) {
            // the lot's row of Cmd A clicked in the list's grid, then its "Ok"
            grid::GridWidget* g = pickGridOf(f, "lot");
            EXPECT_NE(g, nullptr);
            if (!g) return int(QDialog::Rejected);
            const int ca = g->grid().columnIndex("articol"), cl = g->grid().columnIndex("lot");
            for (int r = 0; r < g->grid().rowCount(); ++r) {
                if (g->grid().cell(r, ca).asString() != "Cmd A" || g->grid().cell(r, cl).asString() != lot) continue;
                QTreeView* v = g->view();
                const QModelIndex idx = cellIndex(*g, r, "articol");
                v->scrollTo(idx);
                const QRect rect = v->visualRect(idx);
                QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  QPoint(rect.left() + 4, rect.center().y()));
                EXPECT_TRUE(pressListOk(f));
                return f.result();
            }
            ADD_FAILURE() << "no lot " << lot.toStdString() << " of Cmd A shown";
            return int(QDialog::Rejected);
        };
        w.newLine();
        w.stockPick();
        Dataset& l = w.lines();
        ASSERT_TRUE(l.isEditing());
        EXPECT_EQ(l.asString("lot"), c.lot);
        ASSERT_FALSE(l.isNull("proc_adaos"));
        EXPECT_EQ(l.value("proc_adaos").asDecimal(), D(c.adaos));
        l.setValue("cant", D("1"));
        w.saveLine();
        EXPECT_EQ(db().scalar("select coalesce(lot, '') || ' ' || trim_scale(proc_adaos)::text from doc_poz "
                              "where tip_doc = 'Cmd_C' and nr_doc = :n",
                              {{"n", Value(nr)}})
                      .asString(),
                  QString(c.lot) + " " + c.adaos);
    }
}

// The whole road in the editor: the order's line delivered on a note, the note
// invoiced, the invoice opened in its editor, the rest shown.
TEST_F(OrderEditorTest, DeliverInvoiceViewAndSeeWhatRemains) {
    TfrmCmd_C& w = newOrder("W1");
    priceLine(w, "Cmd A", "8");
    w.lines().first();
    // "GenDoc": a delivery note for the line's location (the dialog's first kind)
    modals[win::TfrmGenerareParametrii] = [](Form& f) {
        auto& p = static_cast<TfrmGenerareParametrii&>(f);
        EXPECT_EQ(p.tipDocument.value(), "AVZ_C");
        p.setDataDoc(QDate(2026, 11, 5));
        return int(QDialog::Accepted);
    };
    w.genDoc();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
    ASSERT_FALSE(w.lines().isNull("nr_doc_avzc"));
    const QString avz = w.lines().asString("nr_doc_avzc");
    EXPECT_EQ(docLines("AVZ_C", avz), (QStringList{"Cmd A 8"}));
    // a second note for the same line is refused by the editor
    EXPECT_THROW(w.genDoc(), UserError);
    // the note discharged, then "GenFact" with the whole of the order's notes
    db().scalar("select o_stoc_scad('2026-11-05', 'AVZ_C', :n)", {{"n", Value(avz)}});
    answerInvoiceOfAllNotes();
    w.genFact();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
    ASSERT_EQ(w.lines().asString("tip_doc_factc"), "FactCI");
    const QString fact = w.lines().asString("nr_doc_factc");
    EXPECT_EQ(docLines("FactCI", fact), (QStringList{"Cmd A 8"}));
    // the documents tab lists the note and the invoice
    EXPECT_EQ(w.dscmdc_avzc_factc().recordCount(), 2);
    // "VizFact": the invoice in its own editor, without waiting
    w.vizFact();
    auto& inv = form<TfrmClientFacturiInterne_pg>();
    EXPECT_TRUE(inv.isVisible());
    EXPECT_EQ(inv.key().nrDoc, fact);
    EXPECT_EQ(inv.key().dataDoc, QDate(2026, 11, 6));
    // what remains: the order grows by 3, the rest tab shows them
    w.lines().first();
    w.lines().edit();
    w.lines().setValue("cant", D("11"));
    w.saveLine();
    w.refreshOrder(true);
    ASSERT_EQ(w.dsRestDeLivrat().recordCount(), 1);
    EXPECT_EQ(w.dsRestDeLivrat().value("cant_livrata").asDecimal(), D("8"));
    EXPECT_EQ(w.dsRestDeLivrat().value("cant_rest_de_livrat").asDecimal(), D("3"));
    // "Vizualizare document" on the invoice of the list: the one-invoice window, modally,
    // on that invoice; the invoice editor opened above stays on its own
    ASSERT_TRUE(w.dscmdc_avzc_factc().locate("tip_doc", Value("FactCI")));
    QString shownInvoice;
    modals[win::TfrmClientFacturiInterne_UnDoc] = [&shownInvoice](Form& f) {
        shownInvoice = dynamic_cast<TDocEditorWindow&>(f).key().nrDoc;
        return int(QDialog::Rejected);
    };
    modalsShown.clear();
    w.vizDocument();
    EXPECT_EQ(modalsShown, (QStringList{win::TfrmClientFacturiInterne_UnDoc.className()}));
    EXPECT_EQ(shownInvoice, fact);
    EXPECT_TRUE(inv.isVisible());
    EXPECT_EQ(inv.key().nrDoc, fact);
    // ... and on its delivery note: the note's editor, modally, on that note
    ASSERT_TRUE(w.dscmdc_avzc_factc().locate("tip_doc", Value("AVZ_C")));
    QString opened;
    modals[win::TfrmAVZ_C_] = [&opened](Form& f) {
        opened = dynamic_cast<TDocEditorWindow&>(f).key().nrDoc;
        return int(QDialog::Rejected);
    };
    modalsShown.clear();
    EXPECT_NO_THROW(w.vizDocument());
    EXPECT_EQ(modalsShown, (QStringList{win::TfrmAVZ_C_.className()}));
    EXPECT_EQ(opened, avz);
}

// "GenFact" with "Toate avizele": every note of the order not invoiced yet goes
// into the invoice, not only the newest of the line's location and VAT rate;
// the line then shows its invoice and a second "GenFact" is refused.
TEST_F(OrderEditorTest, GenFactWithAllNotesInvoicesEveryNoteOfTheOrder) {
    const QString nr = order("T1", {"Cmd A 8 100 -"});
    // two notes for the same location and VAT rate: the first one, then the rest after the order grew
    const QString n1 = generate("linie", nr, "AVZ_C");
    db().execCommand("update doc_poz set cant = 11 where tip_doc = 'Cmd_C' and nr_doc = :nr and scv = 1",
                     {{"nr", Value(nr)}});
    const QString n2 = generate("linie", nr, "AVZ_C");
    ASSERT_FALSE(n1.startsWith("!")) << n1.toStdString();
    ASSERT_FALSE(n2.startsWith("!")) << n2.toStdString();
    ASSERT_NE(n1, n2);
    TfrmCmd_C& w = editor();
    w.openFrom(QDate(2026, 1, 1));
    ASSERT_TRUE(w.openDocument({kCmd, "Cmd_C", nr}));
    w.lines().first();
    answerInvoiceOfAllNotes("Necumulat");
    w.genFact();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
    const char* invoices = "select count(*) from doc where tip_doc = 'FactCI' and partener = 'Client Cmd'";
    ASSERT_EQ(count(invoices), 1);
    const QString fact =
        db().scalar("select nr_doc from doc where tip_doc = 'FactCI' and partener = 'Client Cmd'").asString();
    EXPECT_EQ(docLines("FactCI", fact), (QStringList{"Cmd A 8", "Cmd A 3"}));
    // both notes are the invoice's sources
    QStringList notes{n1, n2};
    notes.sort();
    EXPECT_EQ(db().scalar("select string_agg(nr_doc_sursa, ',' order by nr_doc_sursa) from doc_creare "
                          "where tip_doc = 'FactCI' and nr_doc = :f and tip_doc_sursa = 'AVZ_C'",
                          {{"f", Value(fact)}})
                  .asString(),
              notes.join(','));
    w.lines().first();
    EXPECT_FALSE(w.lines().isNull("nr_doc_factc"));
    EXPECT_THROW(w.genFact(), UserError);
    EXPECT_EQ(count(invoices), 1);
}

// An export invoice generated for a line opens in the export editor without
// waiting, from the line and from the documents tab; the B2B order the order
// came from is shown modally.
TEST_F(OrderEditorTest, ExportInvoiceAndB2BOrderInTheirWindows) {
    TfrmCmd_C& w = newOrder("E1");
    priceLine(w, "Cmd A", "2");
    w.lines().first();
    modals[win::TfrmGenerareParametrii] = [](Form& f) {
        auto& p = static_cast<TfrmGenerareParametrii&>(f);
        p.tipDocument.setValue("FactCE");
        p.setDataDoc(QDate(2026, 11, 7));
        return int(QDialog::Accepted);
    };
    w.genDoc();
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
    ASSERT_EQ(w.lines().asString("tip_doc_factc"), "FactCE");
    const QString fce = w.lines().asString("nr_doc_factc");
    modalsShown.clear();
    w.vizFact();
    auto& ed = form<TfrmClientFacturiExterne>();
    EXPECT_TRUE(ed.isVisible());
    EXPECT_EQ(ed.key().dataDoc, QDate(2026, 11, 7));
    EXPECT_EQ(ed.key().nrDoc, fce);
    EXPECT_EQ(ed.lines().recordCount(), 1);
    EXPECT_TRUE(modalsShown.isEmpty()) << modalsShown.join(", ").toStdString();
    // from the documents tab: the same, still without waiting
    ed.hide();
    ASSERT_TRUE(w.dscmdc_avzc_factc().locate("tip_doc", Value("FactCE")));
    w.vizDocument();
    EXPECT_TRUE(ed.isVisible());
    EXPECT_EQ(ed.key().nrDoc, fce);
    EXPECT_TRUE(modalsShown.isEmpty()) << modalsShown.join(", ").toStdString();

    // the B2B order: the portal's row names the order
    const QDateTime placed(QDate(2026, 11, 1), QTime(10, 30));
    db().execCommand("insert into b2b_cmd (data_crono, partener, user_ext, data_doc, tip_doc, nr_doc) "
                     "values (:t, 'Client Cmd', 'web.client', :d, 'Cmd_C', 'E1')",
                     {{"t", Value(placed)}, {"d", Value(kCmd)}});
    db().execCommand("insert into b2b_cmd_poz (data_crono, articol, cant) values (:t, 'Cmd B', 4), (:t, 'Cmd A', 2)",
                     {{"t", Value(placed)}});
    w.refreshHeader();
    EXPECT_EQ(w.header().value("data_crono_b2b").asDateTime(), placed);
    QStringList seen;
    modals[win::TfrmCmdB2B] = [&](Form& f) {
        auto& v = static_cast<TfrmCmdB2B&>(f);
        if (v.header().isEmpty()) return int(QDialog::Rejected);
        seen << v.header().asString("partener") + "/" + v.header().asString("user_ext");
        for (v.lines().first(); !v.lines().eof(); v.lines().next())
            seen << v.lines().asString("articol") + " " + v.lines().value("cant").asDecimal().normalized().toString();
        return int(QDialog::Rejected);
    };
    EXPECT_TRUE(w.runCommand("Vezi cmd B2B"));
    EXPECT_EQ(seen, (QStringList{"Client Cmd/web.client", "Cmd A 2", "Cmd B 4"}));
    // an order not from the portal shows an empty view
    seen.clear();
    newOrder("E2");
    EXPECT_TRUE(w.header().isNull("data_crono_b2b"));
    EXPECT_TRUE(w.runCommand("Vezi cmd B2B"));
    EXPECT_TRUE(seen.isEmpty()) << seen.join(", ").toStdString();
    EXPECT_EQ(modalsShown.count(win::TfrmCmdB2B.className()), 2);
    // "Adr": the address written back, the street only shown, a null goods-receipt date left null
    w.header().edit();
    w.header().setValue("adr_livrare_localitate", "Cluj");
    w.header().setValue("adr_livrare_strada", "Lunga");
    w.saveHeader();
    modals[win::TfrmClientFacturiInterneAdrLivrare] = [](Form& f) {
        auto& d = static_cast<TfrmClientFacturiInterneAdrLivrare&>(f);
        EXPECT_EQ(d.edit("adr_livrare_localitate")->text(), "Cluj");
        EXPECT_EQ(d.edit("adr_livrare_strada")->text(), "Lunga");
        d.edit("adr_livrare_localitate")->setText("Turda");
        d.edit("adr_livrare_strada")->setText("Scurta");
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(w.runCommand("Adr"));
    EXPECT_TRUE(w.header().isEditing());
    EXPECT_EQ(w.header().asString("adr_livrare_localitate"), "Turda");
    EXPECT_EQ(w.header().asString("adr_livrare_strada"), "Lunga");
    EXPECT_TRUE(w.header().isNull("data_nir_client"));
    w.cancelHeader();
    // "ExportGridPozitii": the export window on the lines grid, without waiting
    EXPECT_TRUE(w.runCommand("ExportGridPozitii"));
    auto& exp = form<Tfrm_Export_Grid>();
    EXPECT_TRUE(exp.isVisible());
    EXPECT_EQ(exp.ExpGrid.data(), &w.linesGrid().grid());
}

// Both generation dialogs of the order have a way back: "Renunta" pressed
// as the operator does generates nothing; "OK" in the same dialog goes on.
TEST_F(OrderEditorTest, TheGenerationDialogsCanBeCancelledWithRenunta) {
    TfrmCmd_C& w = newOrder("R1");
    priceLine(w, "Cmd A", "2");
    w.lines().first();
    QString title;
    auto press = [&title](const QString& caption) {
        return [caption, &title](Form& f) {
            title = f.windowTitle();
            EXPECT_TRUE(test::clickButton(f, caption)) << caption.toStdString();
            return f.result();
        };
    };
    modals[win::TfrmGenerareParametrii] = press("Renunta");
    w.genDoc();
    EXPECT_EQ(title, "Parametri generare document");
    EXPECT_EQ(count("select count(*) from doc where tip_doc_baza = 'Cmd_C' and nr_doc_baza = 'R1'"), 0);
    EXPECT_TRUE(w.lines().isNull("nr_doc_avzc"));
    modals[win::TfrmGenerareParametrii] = press("OK");
    w.genDoc();
    ASSERT_FALSE(w.lines().isNull("nr_doc_avzc")) << dialogs.messages.join("; ").toStdString();

    // the invoice from the notes
    db().scalar("select o_stoc_scad(data_doc, 'AVZ_C', nr_doc) from doc where tip_doc = 'AVZ_C' and nr_doc = :n",
                {{"n", Value(w.lines().asString("nr_doc_avzc"))}});
    modals[win::TfrmGenerareParametriiFactCI] = press("Renunta");
    w.genFact();
    EXPECT_EQ(title, "Parametri generare factura (FactCI/FactCE)");
    EXPECT_TRUE(w.lines().isNull("nr_doc_factc"));
    EXPECT_EQ(count("select count(*) from doc where tip_doc in ('FactCI', 'FactCE') and nr_doc_baza = 'R1'"), 0);
}

TEST_F(OrderEditorTest, GenerationActionsRefuseWhatTheyMust) {
    TfrmCmd_C& w = newOrder("X1");
    priceLine(w, "Cmd A", "1");
    // "Emitere AVZ_C" always refused
    EXPECT_FALSE(w.runCommand("Emitere AVZ_C"));
    EXPECT_EQ(dialogs.errors.value(0),
              "Functie inhibata. Folositi Generare \"documente din rest de livrat\" sau din \"rezervari\"!");
    // "GenFact" without a note
    EXPECT_THROW(w.genFact(), UserError);
    // a cancelled dialog generates nothing and still refreshes
    w.genDoc();
    EXPECT_EQ(count("select count(*) from doc where tip_doc_baza = 'Cmd_C' and nr_doc_baza = 'X1'"), 0);
    EXPECT_EQ(modalsShown.value(0), win::TfrmGenerareParametrii.className());
    // unreserved products: an order closed today refuses, one closing tomorrow is accepted
    struct Case {
        int closeInDays;
        bool cancelled;
        QString want;
    };
    const QString refused = "Functia e valabila doar pentru comenzi (Cmd_C) neanulate si neinchise !";
    for (const Case& c : std::vector<Case>{{0, false, refused}, {1, false, "S-a generat Cmd_C"}}) {
        dialogs.messages.clear();
        w.header().edit();
        w.header().setValue("data_inchidere", QDate::currentDate().addDays(c.closeInDays));
        w.header().setValue("data_anulare", c.cancelled ? Value(QDateTime::currentDateTime()) : Value());
        w.saveHeader();
        w.genNerezervate();
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.firstMessage().startsWith(c.want)) << dialogs.firstMessage().toStdString();
    }
    // the order the unreserved products went to holds it: it is not cancelled
    dialogs.errors.clear();
    w.header().edit();
    w.header().setValue("data_anulare", Value(QDateTime::currentDateTime()));
    EXPECT_FALSE(runGuarded([&] { w.saveHeader(); }));
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errorAt(0).contains("este detinut de Cmd_C nr ")) << dialogs.errorAt(0).toStdString();
    EXPECT_FALSE(w.header().isEditing());
    EXPECT_EQ(count("select count(*) from doc where tip_doc = 'Cmd_C' and nr_doc = 'X1' and data_anulare is null"), 1);
    // viewing a line without an invoice
    dialogs.messages.clear();
    w.lines().first();
    w.vizFact();
    EXPECT_EQ(dialogs.messages.value(0), "Nu se poate vizualiza decat factura, si avizul deocamdata....");
}

// The order of the unreserved products, made through the editor's command,
// repeats the order's header and lines in every column but those listed.
TEST_F(OrderEditorTest, TheOrderOfTheUnreservedProductsRepeatsEveryColumnButThoseListed) {
    TfrmCmd_C& w = newOrder("G1");
    w.header().edit();
    w.header().setValue("obs_txt", "de preluat");
    w.header().setValue("data_inchidere", QDate::currentDate().addDays(5));
    w.saveHeader();
    priceLine(w, "Cmd A", "3");
    db().execCommand("update doc_poz set detaliu_articol = 'detaliu' where tip_doc = 'Cmd_C' and nr_doc = 'G1'");
    dialogs.messages.clear();
    ASSERT_TRUE(w.runCommand("Genereaza Comanda Produse Nerezervate"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messageAt(0).startsWith("S-a generat Cmd_C")) << dialogs.messageAt(0).toStdString();
    const QString made = "tip_doc = 'Cmd_C' and nr_doc_baza = 'G1'";
    const QMap<QString, QString> head =
        test::differingColumns(db(), "doc", "tip_doc = 'Cmd_C' and nr_doc = 'G1'", made);
    // different: the new order's key and id, dated, issued and to be
    // delivered today, open (no closing date of its own), and the order it
    // comes from (..._baza)
    EXPECT_EQ(head.keys(), QStringList({"data_doc", "data_doc_baza", "data_inchidere", "data_livrare", "doc_id",
                                        "nr_doc", "nr_doc_baza", "tip_doc_baza"}))
        << test::describe(head).toStdString();
    const QMap<QString, QString> line = test::differingColumns(
        db(), "doc_poz", "tip_doc = 'Cmd_C' and nr_doc = 'G1' and scv = 1",
        "(data_doc, tip_doc, nr_doc) = (select data_doc, tip_doc, nr_doc from doc where " + made + ") and scv = 1");
    // the line names the order's line it takes over
    EXPECT_EQ(line.keys(), QStringList({"data_doc", "data_doc_initial", "nr_doc", "nr_doc_initial", "scv_initial",
                                        "tip_doc_initial"}))
        << test::describe(line).toStdString();
}

// The currency list cancelled: a foreign currency the order has without its
// rate (an order being typed: one stored so is refused) still takes its rate
// at the order's date; a rate the order has stays; a lei order is left alone.
TEST_F(OrderEditorTest, CancelledCurrencyListStillTakesTheRate) {
    db().execScript("insert into moneda (moneda) values ('EUR') on conflict do nothing;"
                    "insert into curs (data_curs, moneda, curs_bnr, curs_contabil, curs_vinzare, curs_vama) "
                    "values ('2026-11-02', 'EUR', 4.97, 4.97, 4.97, 4.97) on conflict do nothing");
    TfrmCmd_C& w = newOrder("M1");
    struct Case {
        const char* moneda;
        const char* curs;
        bool saved; // the order saved before the list
        const char* want;
        bool editing;
    };
    for (const Case& c : std::vector<Case>{
             {"EUR", "1", false, "4.97", true}, {"EUR", "4.99", true, "4.99", false}, {"Lei", "1", true, "1", false}}) {
        if (!w.header().isEditing()) w.header().edit();
        w.header().setValue("moneda", c.moneda);
        w.header().setValue("curs", D(c.curs));
        if (c.saved) w.saveHeader();
        modalsShown.clear();
        EXPECT_FALSE(w.runPicker(DocPart::Header, "moneda"));
        EXPECT_EQ(modalsShown.value(0), win::TfrmMoneda.className());
        EXPECT_EQ(w.header().value("curs").asDecimal(), D(c.want)) << c.moneda;
        EXPECT_EQ(w.header().isEditing(), c.editing) << c.moneda;
        if (w.header().isEditing()) w.saveHeader();
    }
}

// "Comisionar" offers the commission agents only.
TEST_F(OrderEditorTest, TheCommissionAgentPickerOffersOnlyCommissionAgents) {
    addCommissionAgentAndOperator(db());
    TfrmCmd_C& w = newOrder("CA1");
    QStringList offered;
    modals[win::TfrmEmitenti] = chooseCommissionAgent(offered);
    ASSERT_TRUE(w.runPicker(DocPart::Header, "comisionar")) << modalsShown.join(",").toStdString();
    EXPECT_EQ(offered, commissionAgents(db()));
    EXPECT_FALSE(offered.contains(kOperatorSimplu));
    EXPECT_FALSE(offered.contains("QIR"));
    EXPECT_EQ(w.header().asString("comisionar"), kAgentComisionar);
    w.saveHeader();
    EXPECT_EQ(db().scalar("select comisionar from doc where tip_doc = 'Cmd_C' and nr_doc = 'CA1'").asString(),
              kAgentComisionar);
}

TEST_F(OrderEditorTest, TheWorkPointPickerListsTheOrderPartnersWorkPointsAndCopiesTheChosenOne) {
    TfrmCmd_C& w = newOrder("WP1");
    const QString partener = w.header().asString("partener");
    ASSERT_FALSE(partener.isEmpty());
    db().execCommand("insert into partener_punct_lucru (partener, partener_punct_lucru, comisionar) values "
                     "(:p, 'Depozit Nord', null), (:p, 'Magazin Centru', 'QIR')",
                     {{"p", partener}});
    db().execCommand("insert into partener_punct_lucru (partener, partener_punct_lucru) "
                     "select partener, 'Alt Depozit' from partener where partener <> :p limit 1",
                     {{"p", partener}});
    QStringList listed;
    modals[win::TfrmPartener_Punct_Lucru_Partener] = [&listed](Form& f) {
        auto& l = dynamic_cast<TCodeListWindow&>(f);
        for (int i = 0; i < l.ds().recordCount(); ++i) listed << l.ds().valueAt(i, "partener_punct_lucru").asString();
        return chooseRow("partener_punct_lucru", "Magazin Centru")(f);
    };
    ASSERT_TRUE(w.runPicker(DocPart::Header, "partener_punct_lucru")) << dialogs.messages.join("|").toStdString();
    EXPECT_EQ(listed, QStringList({"Depozit Nord", "Magazin Centru"}));
    EXPECT_EQ(w.header().asString("partener_punct_lucru"), "Magazin Centru");
    EXPECT_EQ(w.header().asString("comisionar"), "QIR");
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
}

// The retail customer's documents through the logistics partner: the button
// only for the configured companies; one document per delivery location of
// the rest, once.
TEST_F(OrderEditorTest, RetailCustomerDocumentsPerDeliveryLocation) {
    const QString own = db().scalar("select cod_cci from eu order by 1 limit 1").asString();
    struct Restore {
        ~Restore() { CmdCompanyLists::get() = {}; }
    } restore;
    CmdCompanyLists::get().dsvCustomer = "Belvarin";
    CmdCompanyLists::get().dsvCompanies = {"RO1"};
    TfrmCmd_C& w = editor();
    EXPECT_TRUE(w.dsvButton()->isHidden());
    w.hide();
    CmdCompanyLists::get().dsvCompanies = {"RO1", own};
    order("D1", {"Cmd A 2 100 MAG1", "Cmd B 1 20 MAG2", "Cmd A 1 100 MAG1", "Cmd S 1 50 -"});
    TfrmCmd_C& e = editor();
    EXPECT_FALSE(e.dsvButton()->isHidden());
    EXPECT_EQ(e.dsvButton()->text(), "Emitere documente Belvarin");
    ASSERT_TRUE(e.openDocument({kCmd, "Cmd_C", "D1"}));
    e.emitereDsv(true);
    EXPECT_EQ(dialogs.lastMessage(), "S-au generat facturile!");
    const QString made =
        "select string_agg(coalesce(d.partener_punct_lucru, '-') || ':' || "
        "(select string_agg(p.articol || ' ' || trim_scale(p.cant), ',' order by p.scv) from doc_poz p "
        "where p.data_doc = d.data_doc and p.tip_doc = d.tip_doc and p.nr_doc = d.nr_doc), ' | ' "
        "order by d.nr_doc) from doc d where d.tip_doc = :t and d.nr_doc_baza = 'D1'";
    EXPECT_EQ(db().scalar(made, {{"t", Value("FactCI")}}).asString(),
              "-:Cmd S 1 | MAG1:Cmd A 2,Cmd A 1 | MAG2:Cmd B 1");
    // delivered: the notes find nothing left
    e.emitereDsv(false);
    EXPECT_EQ(dialogs.lastMessage(), "Nu exista cantitati ramase de livrat!");
    EXPECT_EQ(count("select count(*) from doc where tip_doc = 'AVZ_C' and nr_doc_baza = 'D1'"), 0);
}

// "GenerezComLivDinRez": the generation window proposes today, ComLiv and
// the numbering rule's number; the operator's number is generated, reported,
// and the window closes; a refusal is reported the same way.
TEST_F(OrderEditorTest, DeliveryOrderThroughTheGenerationWindow) {
    TfrmCmd_C& w = newOrder("G1");
    priceLine(w, "Cmd A", "4");
    reserveFor("G1", {{1, "3"}}); // 3 of the 4 reserved
    w.refreshHeader();
    ASSERT_TRUE(w.runCommand("GenerezComLivDinRez"));
    auto& g = form<TfrmGenereazaDoc>();
    ASSERT_TRUE(g.isVisible());
    EXPECT_EQ(g.tipDoc()->text(), "ComLiv");
    EXPECT_FALSE(g.nrDoc()->text().isEmpty());
    EXPECT_EQ(g.dataDoc()->date(), QDate::currentDate());
    g.nrDoc()->setText("LIV7");
    g.genereaza();
    EXPECT_EQ(dialogs.lastMessage(), "S-a generat ComLiv Nr:LIV7/" + QDate::currentDate().toString("dd.MM.yyyy"));
    EXPECT_FALSE(g.isVisible());
    EXPECT_EQ(docLines("ComLiv", "LIV7"), (QStringList{"Cmd A 3"}));
    ASSERT_TRUE(w.runCommand("GenerezComLivDinRez"));
    g.genereaza();
    EXPECT_EQ(dialogs.lastMessage(), "Nu exista cantitati rezervate de livrat!");
    EXPECT_EQ(count("select count(*) from doc where tip_doc = 'ComLiv'"), 1);
}

// Lines from a spreadsheet: all rows or none, a broken row named by its row;
// a sheet without a row to import is refused.
TEST_F(OrderEditorTest, LinesImportedFromASheetAllOrNone) {
    TfrmCmd_C& w = newOrder("I1");
    priceLine(w, "Cmd A", "1");
    QString sheet;
    modals[win::TfrmImportPozitiiExcelCmd_C] = [&sheet](Form& f) {
        static_cast<TSheetImportForm&>(f).load(sheet);
        return f.result();
    };
    struct Case {
        QString sheet, message;
        QStringList lines;
    };
    const std::vector<Case> cases = {
        {"articol\tcant\tpret\tLocatie Livrare\nCmd B\t2\t\tL9\nCmd S\t1,5\t45\t\n\n",
         "S-au importat pozitiile!",
         {"Cmd A 1", "Cmd B 2", "Cmd S 1.5"}},
        {"articol\tcant\nCmd B\t1\nNimic\t1\n",
         "Articol inexistent sau inactiv pe randul 3: Nimic",
         {"Cmd A 1", "Cmd B 2", "Cmd S 1.5"}},
        {"articol\tcant\nCmd B\t1\nCmd A\t-1\n",
         "Cantitate invalida pe randul 3, coloana cant: -1",
         {"Cmd A 1", "Cmd B 2", "Cmd S 1.5"}},
        {"articol\tcant\nCmd B\t1\nCmd A\t1,5.3\n",
         "Cantitate invalida pe randul 3, coloana cant: 1,5.3",
         {"Cmd A 1", "Cmd B 2", "Cmd S 1.5"}},
        {"articol\tcant\tpret\nCmd B\t1\tdoi\n",
         "Pret invalid pe randul 2, coloana pret: doi",
         {"Cmd A 1", "Cmd B 2", "Cmd S 1.5"}},
        {"articol\tpret\nCmd B\t1\n",
         "Fisierul trebuie sa aiba coloanele articol si cant",
         {"Cmd A 1", "Cmd B 2", "Cmd S 1.5"}},
        {"articol\tcant\tDetaliu Articol\nCmd B\t1\tscurt\nCmd A\t1\t" + QString(101, 'x') + "\n",
         "Text prea lung pe randul 3, coloana detaliu_articol: cel mult 100 caractere",
         {"Cmd A 1", "Cmd B 2", "Cmd S 1.5"}},
        // nothing to import: refused, never reported as imported
        {"articol\tcant\n", "Fisierul nu are nici un rand de importat", {"Cmd A 1", "Cmd B 2", "Cmd S 1.5"}},
        {"articol\tcant\tpret\n\t\t\n\t \t5\n",
         "Fisierul nu are nici un rand de importat",
         {"Cmd A 1", "Cmd B 2", "Cmd S 1.5"}},
    };
    for (const Case& c : cases) {
        sheet = c.sheet;
        dialogs.messages.clear();
        EXPECT_TRUE(w.runCommand("Import Pozitii Excel"));
        EXPECT_EQ(dialogs.messages, QStringList{c.message}) << c.sheet.toStdString();
        EXPECT_EQ(docLines("Cmd_C", "I1"), c.lines) << c.sheet.toStdString();
    }
    // the imported lines: the engine's price when the sheet has none, the sheet's location
    EXPECT_EQ(
        db().scalar(
                "select trim_scale(pret)::text || ' ' || locatie_livrare from doc_poz where nr_doc = 'I1' and scv = 2")
            .asString(),
        "20 L9");
    EXPECT_EQ(w.lines().recordCount(), 3);
}

// ----------------------------------------------------------------- the search

TEST_F(OrderEditorTest, SearchListsOrdersFromItsDateAndFromTodayAtEachShowing) {
    order("OLD", {"Cmd A 1 100 -"});
    db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs) "
                     "values (current_date, 'Cmd_C', 'AZI', 'QIR', 'Client Cmd', 'Lei', 1)");
    auto& s = form<TfrmCmd_Cauta>();
    s.showForm();
    TfrmCmd_C& w = form<TfrmCmd_C>();
    EXPECT_EQ(s.from(), QDate::currentDate());
    ASSERT_EQ(w.header().recordCount(), 1);
    EXPECT_EQ(w.header().asString("nr_doc"), "AZI");
    // the magnifier from an earlier date: the editor follows the list's row
    s.setFrom(kCmd);
    s.cauta();
    const int listed = w.header().recordCount();
    EXPECT_EQ(listed, 1 + count("select count(*) from doc where tip_doc = 'Cmd_C' and data_doc >= '2026-11-02' "
                                "and data_doc < current_date"));
    EXPECT_EQ(s.gridWidget().grid().rowCount(), listed);
    w.header().first();
    EXPECT_EQ(w.key().nrDoc, "OLD");
    EXPECT_EQ(w.lines().recordCount(), 1);
    // shown again: today's list, the date box keeps the earlier date
    s.hide();
    s.showForm();
    EXPECT_EQ(w.header().recordCount(), 1);
    EXPECT_EQ(s.from(), kCmd);
}

// The search keeps its own list of the orders: the editor follows the row the
// operator moves to (its list read again from the search's date when the
// order is not in it); an order being edited is neither moved nor lost.
TEST_F(OrderEditorTest, SearchMovesTheEditorWithTheRowOfItsOwnList) {
    const QDate f1(2027, 3, 1), f2(2027, 3, 2), f3(2027, 3, 3); // after every other order
    for (const auto& [d, nr] : QList<QPair<QDate, QString>>{{f1, "S1"}, {f2, "S2"}, {f3, "S3"}})
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, magazie_sursa, moneda, curs) "
                         "values (:d, 'Cmd_C', :nr, 'QIR', 'Client Cmd', 'CM1', 'Lei', 1)",
                         {{"d", Value(d)}, {"nr", Value(nr)}});
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) "
                     "values (:d, 'Cmd_C', 'S2', 1, 'Cmd A', 'BUC', 1, 100, 19)",
                     {{"d", Value(f2)}});
    TfrmCmd_C& w = editor();
    auto& s = form<TfrmCmd_Cauta>();
    s.showForm();
    auto listed = [&s] {
        grid::GridView& g = s.gridWidget().grid();
        QStringList out;
        for (int r = 0; r < g.rowCount(); ++r) out << g.cell(r, g.columnIndex("nr_doc")).asString();
        return out;
    };
    auto select = [&](const QString& nr) { s.gridWidget().grid().setFocusedRow(int(listed().indexOf(nr))); };
    // from a date: those orders, in the search and the editor, on the last
    s.setFrom(f2);
    s.cauta();
    EXPECT_EQ(listed(), QStringList({"S2", "S3"}));
    EXPECT_EQ(w.listFrom(), f2);
    EXPECT_EQ(w.key().nrDoc, "S3");
    s.setFrom(f1);
    s.cauta();
    EXPECT_EQ(listed(), QStringList({"S1", "S2", "S3"}));
    // two lists: the editor moves alone
    Dataset* own = s.gridWidget().grid().dataset();
    ASSERT_TRUE(own);
    EXPECT_NE(own, &w.header());
    w.header().first();
    EXPECT_EQ(own->asString("nr_doc"), "S3");
    // the row moved to is the editor's order, with its lines
    select("S2");
    EXPECT_EQ(w.key().nrDoc, "S2");
    EXPECT_EQ(w.lines().recordCount(), 1);
    w.openFrom(f3);
    select("S1");
    EXPECT_EQ(w.key().nrDoc, "S1");
    EXPECT_EQ(w.listFrom(), f1);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
    // an order being edited stays; the double click says the guard's text
    w.header().edit();
    w.header().setValue("obs_txt", "in lucru");
    select("S3");
    EXPECT_EQ(w.key().nrDoc, "S1");
    s.chooseCurrent();
    EXPECT_EQ(dialogs.messages, QStringList({"Tastati Commit sau RollBack"}));
    ASSERT_TRUE(w.header().isEditing());
    w.saveHeader();
    EXPECT_EQ(db().scalar("select obs_txt from doc where tip_doc = 'Cmd_C' and nr_doc = 'S1'").asString(), "in lucru");
    // saved: the choice moves it
    s.chooseCurrent();
    EXPECT_EQ(w.key().nrDoc, "S3");
}

// ----------------------------------------------------------------- pick lists as the operator uses them

// The lines' "..." of an order whose client has negotiated prices: the list
// of client articles shows this order's client only, even when another
// document used it last for another client; a caller that hands no client
// is shown nothing.
TEST_F(OrderEditorTest, ClientArticlesListShowsTheOrdersClientOnly) {
    db().execScript(R"(
insert into partener (partener, politica_pret) values ('Client Alt', 'client') on conflict do nothing;
update partener set politica_pret = 'client' where partener = 'Client Cmd';
insert into partener_articol (partener, articol, moneda, pret_la_client, pret_la_client_lei) values
  ('Client Cmd', 'Cmd A', 'Lei', null, 77), ('Client Alt', 'Cmd B', 'Lei', null, 5), ('Client Alt', 'Cmd A', 'Lei', null, 3);
)");
    const auto list = win::TfrmArticolPartener_articol;
    QStringList shown;
    QString choose;
    modals[list] = [&](Form& f) {
        auto* g = f.findChild<grid::GridWidget*>("gridArticolPartener");
        EXPECT_NE(g, nullptr);
        if (!g) return int(QDialog::Rejected);
        shown.clear();
        const int col = g->grid().columnIndex("partener");
        for (int r = 0; r < g->grid().rowCount(); ++r)
            shown << g->grid().cell(r, col).asString() + "/" +
                         g->grid().cell(r, g->grid().columnIndex("articol")).asString();
        if (!choose.isEmpty()) EXPECT_TRUE(clickRow(*g, "articol", choose)) << choose.toStdString();
        EXPECT_TRUE(clickButton(f, "Ok"));
        return f.result();
    };
    // an invoice of 'Client Alt' used the list last
    choose = "Cmd B";
    const auto other = pick({list, {.partener = Value("Client Alt")}});
    ASSERT_TRUE(other);
    EXPECT_EQ(other->value("pret_la_client_lei").asDecimal(), D("5"));

    TfrmCmd_C& w = newOrder("PA1");
    QTest::mouseClick(w.linesGrid().findChild<QToolButton*>("navInsert"), Qt::LeftButton);
    ASSERT_TRUE(w.lines().isEditing());
    choose = "Cmd A";
    ASSERT_TRUE(clickCellButton(w.linesGrid(), w.linesGrid().grid().focusedRow(), "articol"));
    EXPECT_EQ(shown, QStringList{"Client Cmd/Cmd A"});
    ASSERT_TRUE(w.lines().isEditing());
    EXPECT_EQ(w.lines().asString("articol"), "Cmd A");
    EXPECT_EQ(w.lines().value("pret").asDecimal(), D("77"));

    // no client handed over: no client's articles
    choose.clear();
    EXPECT_FALSE(pick({list}));
    EXPECT_TRUE(shown.isEmpty()) << shown.join(';').toStdString();
}

// The stock list of the order's "..." (scv): the lot clicked in its grid and
// its "Ok" pressed, which closes the list, fills the line.
TEST_F(OrderEditorTest, StockRowChosenWithOkFillsTheLine) {
    TfrmCmd_C& w = newOrder("SK1");
    modals[win::TfrmStoc_curent_map] = [](Form& f) {
        auto& m = dynamic_cast<TQueryWindow&>(f);
        EXPECT_TRUE(clickRow(m.gridWidget(), "articol", "Cmd B"));
        EXPECT_TRUE(clickButton(f, "Ok"));
        EXPECT_FALSE(m.ds().isActive()); // the list closed its data
        return f.result();
    };
    QTest::mouseClick(w.linesGrid().findChild<QToolButton*>("navInsert"), Qt::LeftButton);
    ASSERT_TRUE(w.lines().isEditing());
    ASSERT_TRUE(clickCellButton(w.linesGrid(), w.linesGrid().grid().focusedRow(), "scv"));
    ASSERT_TRUE(w.lines().isEditing());
    EXPECT_EQ(w.lines().asString("articol"), "Cmd B");
    w.lines().setValue("cant", D("1"));
    w.saveLine();
    EXPECT_EQ(docLines("Cmd_C", "SK1"), (QStringList{"Cmd B 1"}));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
}

} // namespace

namespace {

// The order's lines get the height of the window: at the sizes the program
// runs at, the lines grid shows many rows and the documents tab below takes
// what the lines leave, never more than them, yet shows rows of its own (the
// operator chooses there the document "Vizualizare document" opens: three at
// 1600 x 1000, one at least on the smaller screens), its grid, navigator and
// buttons each whole and apart. At 1280 x 800 the header leaves the two about
// 300 px: the lines keep five rows, the documents one.
TEST_F(OrderEditorTest, TheLinesGridGetsTheHeightTheTabsTakeTheRest) {
    TfrmCmd_C& w = newOrder("H1");
    auto* tabs = w.findChild<QTabWidget*>("tabsComanda");
    ASSERT_NE(tabs, nullptr);
    auto* docs = w.findChild<grid::GridWidget*>("gridDocumenteComanda");
    ASSERT_NE(docs, nullptr);
    tabs->setCurrentIndex(tabs->indexOf(docs->parentWidget()));
    for (const QSize size : {QSize(1600, 1000), QSize(1372, 929), QSize(1280, 800)}) {
        SCOPED_TRACE(size.height());
        w.resize(size);
        QApplication::processEvents();
        QTreeView* v = w.linesGrid().view();
        const int row = std::max(1, v->fontMetrics().height() + 4);
        const bool small = size.height() < 900;
        EXPECT_GE(v->viewport()->height() / row, small ? 5 : 8) << "lines grid " << v->viewport()->height() << " px";
        if (!small) EXPECT_GE(w.linesGrid().height(), tabs->height());
        QTreeView* d = docs->view();
        EXPECT_GE(d->viewport()->height() / row, size.height() >= 1000 ? 3 : 1)
            << "documents grid " << d->viewport()->height() << " px";
        const QStringList faults = test::layoutFaults(*tabs);
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        test::keepScreenshot(w, QStringLiteral("order_%1").arg(size.width()));
    }
}

} // namespace

namespace {

// The order's "Listare" tab at the sizes the program runs at: both print
// groups and the five local prints each whole inside the tab, none over
// another, with the sales contract's buttons shown.
TEST_F(OrderEditorTest, ThePrintTabLiesWholeAndApart) {
    TfrmCmd_C& w = newOrder("L1");
    auto* tabs = w.findChild<QTabWidget*>("tabsComanda");
    ASSERT_NE(tabs, nullptr);
    auto* page = w.findChild<QWidget*>("tabListare");
    ASSERT_NE(page, nullptr);
    tabs->setCurrentIndex(tabs->indexOf(page));
    for (const char* b : {"btnAnexaEditabil", "btnContractVanzari"})
        if (auto* x = w.findChild<QWidget*>(b)) x->show();
    for (const QSize size : {QSize(1600, 1000), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        w.resize(size);
        QApplication::processEvents();
        // every button named, so that one missing, moved out of the tab or
        // of another class fails here
        for (const char* name : {"btnPrintComanda", "btnMailComanda", "btnPrintProforma", "btnMailProforma",
                                 "btnPrintFacturaProforma", "btnEmailFacturaProforma", "btnPrintDispozitieLivrare",
                                 "btnPrintProformaLimbaStraina", "btnEmailProformaLimbaStraina", "btnAnexaEditabil",
                                 "btnContractVanzari"}) {
            SCOPED_TRACE(name);
            auto* b = page->findChild<QPushButton*>(QString::fromLatin1(name));
            ASSERT_NE(b, nullptr);
            EXPECT_TRUE(b->isVisible());
            EXPECT_TRUE(b->isEnabled());
            EXPECT_FALSE(b->text().isEmpty());
            EXPECT_TRUE(page->rect().contains(QRect(b->mapTo(page, QPoint(0, 0)), b->size())));
            EXPECT_GE(b->width(), b->minimumSizeHint().width()); // its caption whole
        }
        const QStringList faults = test::layoutFaults(*tabs);
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        test::keepScreenshot(w, QStringLiteral("order_print_%1").arg(size.width()));
    }
}

// "Cautare Comenzi Client" at the sizes the program runs at: every button
// whole inside the window, none over another.
TEST_F(OrderEditorTest, TheOrderSearchsButtonsLieWholeAndApart) {
    auto& s = form<TfrmCmd_Cauta>();
    s.showForm();
    for (const QSize size : {QSize(1600, 1000), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        s.resize(size);
        QApplication::processEvents();
        for (auto* b : s.findChildren<QPushButton*>()) {
            if (!b->isVisibleTo(&s)) continue;
            SCOPED_TRACE(b->text().toStdString());
            EXPECT_TRUE(s.rect().contains(QRect(b->mapTo(&s, QPoint(0, 0)), b->size())));
            EXPECT_GE(b->width(), b->minimumSizeHint().width());
        }
        const QStringList faults = test::layoutFaults(s);
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        test::keepScreenshot(s, QStringLiteral("order_search_%1").arg(size.width()));
    }
    s.close();
}

// The database gone while the editor first opens: the error is shown, the
// window still opens at the size that shows its header; chosen again once the
// database is back, it reads its documents as a first showing does.
TEST_F(OrderEditorTest, AFirstShowingThatLostTheDatabaseIsDoneAgainWhenChosenAgain) {
    ConnectionSettings gone = settings();
    gone.port = 1; // nothing listens there
    gone.connectTimeoutSeconds = 2;
    ts.session.configureAll(gone);
    auto& w = form<TfrmCmd_C>();
    w.showForm();
    ASSERT_FALSE(dialogs.errors.isEmpty());
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.header().isActive());
    const QSize first = w.size();
    const QRect avail = w.screen()->availableGeometry();
    EXPECT_GE(first.height(), std::min(w.sizeHint().height(), avail.height() * 9 / 10) - 1) << first.height();
    EXPECT_GE(first.width(), std::min(w.sizeHint().width(), avail.width() * 95 / 100) - 1) << first.width();
    ts.session.configureAll(settings());
    dialogs.errors.clear();
    w.showForm(); // chosen again from the menu, still on screen
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
    EXPECT_TRUE(w.header().isActive());
    EXPECT_TRUE(w.lines().isActive());
    EXPECT_EQ(w.size(), first);
}

// A delivery note made from the order deleted in the note's own window (its
// "Sterge", the question answered): the order's open tabs follow at once, the
// documents tab without the note, the rest to deliver back to the whole line;
// a pending line of the order is left as it is.
TEST_F(OrderEditorTest, NotesDeletedElsewhereLeaveTheOrdersListsAtOnce) {
    const QString nr = order("D1", {"Cmd A 8 100 -"});
    const QString avz = generate("linie", nr, "AVZ_C");
    ASSERT_FALSE(avz.startsWith("!")) << avz.toStdString();
    TfrmCmd_C& w = editor();
    w.openFrom(QDate(2026, 1, 1));
    ASSERT_TRUE(w.openDocument({kCmd, "Cmd_C", nr}));
    w.refreshOrder(true);
    ASSERT_EQ(w.dscmdc_avzc_factc().recordCount(), 1);
    EXPECT_EQ(w.dscmdc_avzc_factc().asString("nr_doc"), avz);
    ASSERT_EQ(w.dsRestDeLivrat().recordCount(), 1);
    EXPECT_EQ(w.dsRestDeLivrat().value("cant_rest_de_livrat").asDecimal(), D("0"));

    // the older window on the note: refused when the operator says no, nothing re-read
    auto& note = form<TfrmAvz_C_UnDoc>();
    note.setNote(QDate(2026, 11, 5), avz);
    note.showForm();
    ASSERT_EQ(note.key().nrDoc, avz);
    dialogs.answers.enqueue(false);
    ASSERT_TRUE(clickButton(note, "Sterge"));
    EXPECT_EQ(dialogs.questions.value(0), "Stergeti inregistrarea?");
    EXPECT_EQ(w.dscmdc_avzc_factc().recordCount(), 1);
    // deleted: the order's lists without it
    dialogs.answers.enqueue(true);
    ASSERT_TRUE(clickButton(note, "Sterge"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
    EXPECT_EQ(count("select count(*) from doc where tip_doc = 'AVZ_C' and nr_doc = '" + avz + "'"), 0);
    EXPECT_EQ(w.dscmdc_avzc_factc().recordCount(), 0);
    ASSERT_EQ(w.dsRestDeLivrat().recordCount(), 1);
    EXPECT_EQ(w.dsRestDeLivrat().value("cant_rest_de_livrat").asDecimal(), D("8"));

    // a second note deleted while a line of the order is being typed: the
    // lists follow, the typed quantity stays
    const QString avz2 = generate("linie", nr, "AVZ_C");
    ASSERT_FALSE(avz2.startsWith("!")) << avz2.toStdString();
    w.refreshOrder(true);
    ASSERT_EQ(w.dscmdc_avzc_factc().recordCount(), 1);
    w.lines().first();
    w.lines().edit();
    w.lines().setValue("cant", D("9"));
    note.setNote(QDate(2026, 11, 5), avz2);
    note.showForm();
    dialogs.answers.enqueue(true);
    ASSERT_TRUE(clickButton(note, "Sterge"));
    EXPECT_EQ(w.dscmdc_avzc_factc().recordCount(), 0);
    EXPECT_TRUE(w.lines().isEditing());
    EXPECT_EQ(w.lines().value("cant").asDecimal(), D("9"));
    w.lines().cancel();
}

} // namespace

// A partner changed on an order replaces what the former partner filled:
// the new partner's default bank account (not another of its accounts), or
// none when it has no default one; the order's delivery note carries it, and
// the invoice of the note has the partner's due date and receivable
// account, as the invoice editor's pick gives them.
TEST_F(OrderEditorTest, AChangedPartnerBringsItsDefaultBankToTheOrderAndItsNote) {
    db().execScript(R"(
insert into partener (partener, nr_zile_scadenta_default) values ('Client Banca', 20), ('Client Fara Banca', null)
  on conflict do nothing;
insert into partener_banca (partener, banca, cont_banca, da_nu_implicit) values
  ('Client Cmd', 'CEC Bank', 'RO11VECH0000000000000001', true),
  ('Client Banca', 'BCR', 'RO22AAAA0000000000000001', false),
  ('Client Banca', 'ING Bank', 'RO33ZZZZ0000000000000002', true),
  ('Client Fara Banca', 'BRD', 'RO44BBBB0000000000000003', false)
on conflict do nothing;
)");
    struct Row {
        const char* partener;
        const char* banca; // "banca cont_banca" the order and its note take, empty: none
        int zile;          // the invoice's term (none: due on its date)
    };
    const std::vector<Row> rows{{"Client Banca", "ING Bank RO33ZZZZ0000000000000002", 20},
                                {"Client Fara Banca", "", 0}};
    auto pickPartner = [this](TfrmCmd_C& w, const QString& partener) {
        modals[win::TfrmPartener] = [partener](Form& f) {
            auto& list = dynamic_cast<TCardListWindow&>(f);
            static_cast<TfrmPartener&>(list).setSearch(partener, "partener");
            list.cauta();
            list.pressOk();
            return f.result();
        };
        return w.runPicker(DocPart::Header, "partener");
    };
    auto bankOf = [this](const QString& tip, const QString& nr) {
        return db().scalar("select trim(coalesce(banca, '') || ' ' || coalesce(cont_banca, '')) from doc "
                           "where tip_doc = :t and nr_doc = :n",
                           {{"t", tip}, {"n", nr}})
            .asString();
    };
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.partener);
        const QString nr = QString("PB%1").arg(++n);
        TfrmCmd_C& w = newOrder(nr);
        // first the order's own client, with its default bank
        ASSERT_TRUE(pickPartner(w, "Client Cmd"));
        EXPECT_EQ(w.header().asString("cont_banca"), "RO11VECH0000000000000001");
        // then another partner
        ASSERT_TRUE(pickPartner(w, r.partener));
        w.saveHeader();
        ASSERT_EQ(w.header().state(), DsState::Browse) << dialogs.messages.join("; ").toStdString();
        EXPECT_EQ(bankOf("Cmd_C", nr), r.banca);
        priceLine(w, "Cmd A", "1");
        w.lines().first();
        modals[win::TfrmGenerareParametrii] = [](Form& f) {
            static_cast<TfrmGenerareParametrii&>(f).setDataDoc(QDate(2026, 11, 5));
            return int(QDialog::Accepted);
        };
        w.genDoc();
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
        const QString avz = w.lines().asString("nr_doc_avzc");
        ASSERT_FALSE(avz.isEmpty());
        EXPECT_EQ(bankOf("AVZ_C", avz), r.banca);
        // the note's invoice: due after the partner's term, with its receivable account
        db().scalar("select o_stoc_scad('2026-11-05', 'AVZ_C', :n)", {{"n", Value(avz)}});
        answerInvoiceOfAllNotes();
        w.genFact();
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
        const QString fact = w.lines().asString("nr_doc_factc");
        ASSERT_FALSE(fact.isEmpty());
        EXPECT_EQ(db().scalar("select data_scadenta from doc where tip_doc = 'FactCI' and nr_doc = :n", {{"n", fact}})
                      .asDate(),
                  QDate(2026, 11, 6).addDays(r.zile));
        EXPECT_EQ(db().scalar("select conts_doc is not null and conta_doc is not null from doc "
                              "where tip_doc = 'FactCI' and nr_doc = :n",
                              {{"n", fact}})
                      .asBool(),
                  true);
        destroyAllForms();
    }
    EXPECT_EQ(moneyViolations(db()), QStringList());
}
