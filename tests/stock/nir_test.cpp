// The goods receipt: the editor's whole path (a supplier invoice associated,
// its lines generated with their cost shares, operated in stock, printed,
// cancelled), the spreading of costs to the ban and the rescale as tables,
// the refusals, the generated documents (consumption voucher, transfer notes,
// black and red copies), the search, all against the ledger.
#include "StockFixture.h"
#include "app/windows/FrmExportGrid.h"
#include "app/windows/FrmMenuProductie.h"
#include "app/door/WindowRegistry.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "core/report/ReportEngine.h"
#include "app/families/CodeListWindow.h"
#include "stock/FrmEmitBT.h"
#include "stock/FrmOfertaStocFIFO.h"
#include "stock/nir/FrmNIR.h"
#include "stock/nir/FrmNIRRetur.h"
#include "support/FakeDialogs.h"
#include "support/PickRoad.h"
#include <QCheckBox>
#include "support/WindowFixture.h"
#include "support/FakeShell.h"
#include "support/TestSession.h"
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include "support/PdfText.h"

using namespace qir;
using namespace qir::test;

namespace {
const QDate d0(2026, 10, 30), d1(2026, 11, 2), d2(2026, 11, 3), d3(2026, 11, 4);

class NirTest : public StockTest {
protected:
    TestSession ts;
    FakeDialogs dialogs;
    ModalAnswers lists;

    void SetUp() override {
        StockTest::SetUp();
        ts.session.configureAll(settings());
        ts.profile().gEmitent = "QIR";
        ts.profile().gNrZileCautare = 3650;
        ts.profile().gDaNuSchimbarePL = true;
        db().execScript(
            "insert into partener (partener, da_nu_furnizor) values ('FURN', true) on conflict do nothing;");
        Form::setModalHandler([this](Form& f) {
            const QString cls = QString::fromLatin1(f.metaObject()->className()).section("::", -1);
            auto it = lists.find(cls);
            return it == lists.end() ? int(QDialog::Rejected) : (*it)(f);
        });
    }
    void TearDown() override {
        TfrmNIR::setReportRunner(nullptr);
        Form::setModalHandler(nullptr);
        destroyAllForms();
        StockTest::TearDown();
    }
    TfrmNIR& editor() {
        auto& w = form<TfrmNIR>();
        if (!w.isVisible()) w.showForm();
        return w;
    }
    // A supplier document with its lines and partner.
    DocumentKey source(const QString& tip, const QDate& d, const QString& nr, const std::vector<Linie>& linii,
                       const QString& moneda = "Lei", const QString& curs = "1", bool ue = false) {
        DocumentKey k = doc(tip, d, nr, "", linii);
        db().execCommand("update doc set partener = 'FURN', moneda = :m, curs = nullif(:c, '')::numeric, da_nu_ue = :u "
                         "where data_doc = :d and tip_doc = :t and nr_doc = :n",
                         {{"m", moneda}, {"c", curs}, {"u", ue}, {"d", d}, {"t", tip}, {"n", nr}});
        return k;
    }
    DocumentKey receiptHeader(const QString& nr, const QDate& d = d2, const QString& mag = "S1") {
        DocumentKey k = doc("NIR", d, nr, mag, {});
        db().execCommand("update doc set partener = 'FURN' where tip_doc = 'NIR' and nr_doc = :n", {{"n", nr}});
        return k;
    }
    std::optional<QString> call(const QString& sql, const Params& p = {}) {
        try {
            db().execCommand(sql, p);
            return std::nullopt;
        } catch (const DbError& e) {
            return e.message();
        }
    }
    std::optional<QString> generate(const DocumentKey& k) {
        return call("select o_gen_nir_din_doc_creare(:d, 'NIR', :n, 'QIR')", {{"d", k.dataDoc}, {"n", k.nrDoc}});
    }
    void associate(const DocumentKey& nir, const DocumentKey& src) {
        db().execCommand(
            "insert into doc_creare values (:d, 'NIR', :n, :ds, :ts, :ns)",
            {{"d", nir.dataDoc}, {"n", nir.nrDoc}, {"ds", src.dataDoc}, {"ts", src.tipDoc}, {"ns", src.nrDoc}});
    }
    QString lines(const QString& nr) {
        return scalar("select string_agg(scv || ' ' || articol || ' ' || cant::numeric(12,2) || ' ' || "
                      "pret::numeric(12,4), '; ' order by scv) from doc_poz where tip_doc = 'NIR' and nr_doc = :n",
                      {{"n", nr}});
    }
};
} // namespace

// ----------------------------------------------------------------- the operator's path

// From the menu's entry: a receipt of a supplier invoice, its lines generated
// with the invoice's transport spread over them, operated (the lots appear in
// the stock view), printed and read back, cancelled.
TEST_F(NirTest, ReceivesASupplierInvoiceIntoStockPrintsAndCancels) {
    const auto& table = TfrmMenuProductie::dispatchTable();
    const auto entry = std::find_if(table.begin(), table.end(), [](const MenuEntry& e) { return e.id == "NIR"; });
    ASSERT_NE(entry, table.end());
    EXPECT_EQ(entry->show, QStringList({win::TfrmNIR.className(), win::TfrmNir_Cauta.className()}));
    for (const QString& w : entry->create) EXPECT_TRUE(WindowRegistry::has(w)) << w.toStdString();

    source("FactFI", d1, "F1", {{"A", "3", "10"}, {"B", "7", "10"}, {"SRV", "1", "10"}});

    TfrmNIR& w = editor();
    w.newDocument();
    Dataset& h = w.header();
    EXPECT_EQ(h.asString("tip_doc"), "NIR");
    EXPECT_EQ(h.asString("moneda"), "Lei");
    EXPECT_EQ(h.asString("emitent"), "QIR");
    EXPECT_EQ(h.asString("operator"), "QIR");
    EXPECT_TRUE(h.asBool("da_nu_contare"));
    EXPECT_FALSE(h.asBool("da_nu_nevoi_firma"));
    h.setValue("data_doc", d2);
    h.setValue("partener", "FURN");
    db().execCommand("update magazie set jurnal = 'Casa' where magazie = 'S1'");
    lists[win::TfrmMagazie] = chooseRow("magazie", "S1");
    ASSERT_TRUE(w.runPicker(DocPart::Header, "magazie_sursa"));
    EXPECT_EQ(h.asString("jurnal"), "Casa");
    w.saveHeader();
    const QString nr = h.asString("nr_doc");
    ASSERT_FALSE(nr.isEmpty());
    const DocumentKey k{d2, "NIR", nr};

    // the invoice associated through the association window, the lines generated
    lists[win::TfrmAsociere_Doc] = [](Form& f) {
        auto& a = dynamic_cast<TfrmAsociere_Doc&>(f);
        a.setKind(0); // the receipt's supplier
        a.cauta();
        return a.dsAsociere_Doc().locate("nr_doc", "F1") ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    EXPECT_TRUE(w.runCommand(" Asociere documente"));
    EXPECT_EQ(w.dsDoc_creare().recordCount(), 1);
    EXPECT_TRUE(w.runCommand(" Generare pozitii NIR"));
    EXPECT_EQ(lines(nr), "1 A 3.00 11.0000; 2 B 7.00 11.0000"); // 10 + the transport's 3.00 / 3 and 7.00 / 7
    EXPECT_EQ(w.lines().recordCount(), 2);
    w.lines().first();
    EXPECT_EQ(w.dsNIR_poz_doc_sursa_poz().recordCount(), 1);
    EXPECT_EQ(w.dsNIR_poz_alte_chelt().asDecimal("valoare"), Decimal::parse("3"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
    // the hidden caption of the same generation: the same refusal once the lines exist, nothing added
    auto* proc = w.findChild<QPushButton*>("cmd_Generare pozitii NIR (proc)");
    ASSERT_TRUE(proc);
    EXPECT_FALSE(proc->isVisibleTo(&w));
    for (const char* caption : {" Generare pozitii NIR (proc)", " Generare pozitii NIR"}) {
        SCOPED_TRACE(caption);
        dialogs.messages.clear();
        EXPECT_TRUE(w.runCommand(caption));
        EXPECT_EQ(dialogs.messages,
                  (QStringList{"Aveti deja pozitii pe NIR !", "Nu s-au generat pozitii NIR din doc_creare!"}));
        EXPECT_EQ(lines(nr), "1 A 3.00 11.0000; 2 B 7.00 11.0000");
    }
    dialogs.messages.clear();

    // operated: the lines are lots, seen in the stock view
    EXPECT_TRUE(w.runCommand(" Operare Stoc"));
    EXPECT_TRUE(operated(k));
    EXPECT_FALSE(w.header().isNull("data_stoc"));
    EXPECT_EQ(scalar("select string_agg(articol || '=' || cant_sold::numeric(12,2), ' ' order by articol) "
                     "from view_stoc_curent_map where nr_doc = :n",
                     {{"n", nr}}),
              "A=3.00 B=7.00");

    // printed locally: the default report, read back from the PDF
    QTemporaryDir dir;
    const QString pdf = dir.filePath("nir.pdf");
    QString reportName;
    TfrmNIR::setReportRunner([&](const report::Report& r, const report::ReportData& data) {
        reportName = r.name;
        report::writeReport(r, data, report::OutputFormat::Pdf, pdf);
    });
    EXPECT_TRUE(w.runCommand("Print"));
    EXPECT_EQ(reportName, "NirNormal");
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("NOTA DE RECEPTIE")) << text.toStdString();
    EXPECT_TRUE(text.contains(nr)) << text.toStdString();
    EXPECT_TRUE(text.contains("FURN")) << text.toStdString();
    EXPECT_TRUE(text.contains("Sursa")) << text.toStdString(); // Pden_mag
    EXPECT_TRUE(text.contains("110,00")) << text.toStdString(); // the receipt's total
    EXPECT_FALSE(
        scalar("select data_listare::text from doc where tip_doc = 'NIR' and nr_doc = :n", {{"n", nr}}).isEmpty());

    // cancelled: the lots are gone
    EXPECT_TRUE(w.runCommand(" Anulare Operare Stoc"));
    EXPECT_FALSE(operated(k));
    EXPECT_EQ(scalar("select count(*) from view_stoc_curent_map where nr_doc = :n", {{"n", nr}}), "0");
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
}

// ----------------------------------------------------------------- spreading and generation

// A cost spread over weights: the shares add up to the cost to the ban; the
// bani left after cutting each share down go to the largest cut-off
// fractions, the earlier line first on a tie.
TEST_F(NirTest, SpreadingPlacesTheRemainderOnTheLargestFractions) {
    struct Case {
        const char* suma;
        const char* ponderi;
        const char* cote;
    };
    const std::vector<Case> cases = {
        {"10", "{1,1,1}", "{3.34,3.33,3.33}"}, // tie: the first line
        {"1", "{1,2}", "{0.33,0.67}"}, // the larger fraction
        {"-0.05", "{3,0,1}", "{-0.04,0.00,-0.01}"}, // a negative cost, a zero weight
        {"100", "{0,0}", "{50.00,50.00}"}, // no weights: equal parts
        {"0.02", "{1,1,1}", "{0.01,0.01,0.00}"},
        {"1000.00", "{333.33,333.33,333.34}", "{333.33,333.33,333.34}"},
        {"7.777", "{1}", "{7.78}"}, // the cost itself to the ban
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.suma) + " " + c.ponderi);
        EXPECT_EQ(
            scalar("select o_nir_repartizare(:s::numeric, :p::numeric[])::text", {{"s", c.suma}, {"p", c.ponderi}}),
            c.cote);
        EXPECT_EQ(scalar("select (sum(x) = round(:s::numeric, 2))::text from unnest(o_nir_repartizare(:s::numeric, "
                         ":p::numeric[])) x",
                         {{"s", c.suma}, {"p", c.ponderi}}),
                  "true");
    }
    EXPECT_EQ(call("select o_nir_repartizare(1, '{1,-1}')"),
              std::optional<QString>("Repartizare imposibila: ponderi negative sau necompletate"));
}

// Lines from several sources: goods of a domestic and of a foreign invoice
// (its rate from the rate table), the domestic transport and the customs
// taxes of a declaration spread over all lines; counts, shares and unit costs.
TEST_F(NirTest, GenerationFromSeveralSourcesSpreadsEveryCostToTheBan) {
    db().execScript("insert into moneda (moneda) values ('EUR') on conflict do nothing;"
                    "insert into curs (data_curs, moneda, curs_bnr, curs_contabil, curs_vinzare, curs_vama) "
                    "values ('2026-11-02', 'EUR', 5, 5, 5, 5);");
    const DocumentKey fi = source("FactFI", d1, "F1", {{"A", "3", "10"}, {"SRV", "1", "10"}});
    const DocumentKey fe = source("FactFE", d1, "E1", {{"B", "7", "2"}}, "EUR", ""); // 7 x 2 EUR x 5 = 70 lei
    const DocumentKey dvi = source("DVI", d1, "V1", {{"SRV", "1", "9.99"}});
    const DocumentKey n = receiptHeader("N1");
    for (const DocumentKey& s : {fi, fe, dvi}) associate(n, s);
    ASSERT_EQ(generate(n), std::nullopt);
    // the foreign invoice sorts first (FactFE before FactFI): B is line 1
    EXPECT_EQ(lines("N1"), "1 B 7.00 11.9986; 2 A 3.00 12.0000"); // (70 + 7 + 6.99) / 7, (30 + 3 + 3) / 3
    struct Row {
        const char* sql;
        const char* expected;
    };
    const std::vector<Row> rows = {
        {"select string_agg(scv || ':' || tip_doc_sursa || ':' || valoare || '/' || val_mon, ' ' order by scv) "
         "from nir_poz_doc_sursa_poz where nr_doc = 'N1'",
         "1:FactFE:70.00/14.00 2:FactFI:30.00/30.00"},
        {"select string_agg(scv || ':' || valoare, ' ' order by scv) from nir_poz_alte_chelt where nr_doc = 'N1'",
         "1:7.00 2:3.00"},
        {"select string_agg(scv || ':' || imp_taxa || ':' || valoare, ' ' order by scv) from nir_poz_imp_taxa "
         "where nr_doc = 'N1'",
         "1:SRV:6.99 2:SRV:3.00"}, // 9.99 by 70/30: 6.993 and 2.997, the ban to the larger fraction
        {"select imp_taxa || ':' || valoare || ':' || val_baza_impozitare_dvi from dvi_chelt where nr_doc = 'N1'",
         "SRV:9.99:100.00"},
    };
    for (const Row& r : rows) EXPECT_EQ(scalar(r.sql), r.expected) << r.sql;
    // a second generation over existing lines is refused, nothing is added
    EXPECT_EQ(generate(n), std::optional<QString>("Aveti deja pozitii pe NIR !"));
    EXPECT_EQ(scalar("select count(*) from doc_poz where nr_doc = 'N1'"), "2");
}

// Bad input: each refused with a clear message and nothing written.
TEST_F(NirTest, BadInputIsRefusedAndNothingIsWritten) {
    struct Case {
        const char* name;
        std::function<std::optional<QString>()> run;
        QString text;
    };
    const DocumentKey fi = source("FactFI", d1, "F1", {{"A", "3", "10"}});
    const DocumentKey usd = source("FactFE", d1, "U1", {{"B", "1", "10"}}, "USD", "");
    db().execScript("insert into moneda (moneda) values ('USD') on conflict do nothing;"
                    "insert into aplicatie (aplicatie, data_co) values ('Contabilitate', '2026-10-31') "
                    "on conflict (aplicatie) do update set data_co = excluded.data_co;");
    const std::vector<Case> cases = {
        {"currency source without a rate",
         [&] {
             const DocumentKey n = receiptHeader("NB1");
             associate(n, usd);
             return generate(n);
         },
         "Completati cursul monedei USD la data 02.11.2026 (FactFE U1)!"},
        {"source associated with another receipt",
         [&] {
             associate(receiptHeader("NB2"), fi);
             return call("insert into doc_creare values (:d, 'NIR', 'NB3', :d1, 'FactFI', 'F1')",
                         {{"d", receiptHeader("NB3").dataDoc}, {"d1", d1}});
         },
         "Documentul FactFI F1 a fost deja asociat NIR-ului NB2 din 03.11.2026!"},
        {"receipt in a closed period",
         [&] {
             const DocumentKey n = receiptHeader("NB4", d0);
             const DocumentKey f = source("FactFI", d0, "F0", {{"A", "1", "1"}});
             associate(n, f);
             return generate(n);
         },
         "Data document anterioara perioadei contabile!"},
        {"association of a receipt with lines",
         [&] {
             doc("NIR", d2, "NB5", "S1", {{"A", "1"}});
             source("FactFI", d1, "F5", {{"A", "1", "1"}});
             return call("insert into doc_creare values (:d, 'NIR', 'NB5', :d1, 'FactFI', 'F5')",
                         {{"d", d2}, {"d1", d1}});
         },
         "Aveti deja pozitii pe NIR !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.run(), std::optional<QString>(c.text));
    }
    EXPECT_EQ(scalar("select count(*) from doc_poz where tip_doc = 'NIR' and nr_doc like 'NB%' and nr_doc <> 'NB5'"),
              "0");
    EXPECT_EQ(scalar("select count(*) from nir_poz_doc_sursa_poz"), "0");
    EXPECT_EQ(scalar("select string_agg(nr_doc, ',' order by nr_doc) from doc_creare where tip_doc = 'NIR'"),
              "NB1,NB2,NB4");
}

// ----------------------------------------------------------------- rescale

// A line's quantity changed in the editor: the shares that follow the
// quantity scale, the others stay, the unit cost keeps them.
TEST_F(NirTest, QuantityChangeRescalesTheCostSharesAndTheUnitCost) {
    source("FactFE", d1, "E1", {}, "EUR", "5");
    source("FactFI", d1, "F1", {});
    source("FactFI", d1, "FU", {}, "Lei", "1", true); // intra-community
    struct Case {
        const char* cantNoua;
        const char* shares; // source share, foreign cost, domestic cost, EU cost, customs tax
        const char* pret;
    };
    const std::vector<Case> cases = {
        {"5", "50.00 10.00 30.00 4.00 1.50", "18.0000"}, // (30 + (150 - 30) x 0.5) / 5
        {"10", "100.00 20.00 30.00 8.00 3.00", "15.0000"}, // no change: no rescale
        {"3", "30.00 6.00 30.00 2.40 0.90", "22.0000"}, // (30 + 120 x 0.3) / 3
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cantNoua);
        const QString nr = QString("NR%1").arg(++i);
        doc("NIR", d2, nr, "S1", {{"A", "10", "15"}});
        const Params key{{"d", d2}, {"n", nr}};
        db().execCommand("insert into nir_poz_doc_sursa_poz values (:d, 'NIR', :n, 1, '2026-11-02', 'FactFE', 'E1', 1, "
                         "100, 20)",
                         key);
        db().execCommand(
            "insert into nir_poz_alte_chelt values (:d, 'NIR', :n, 1, '2026-11-02', 'FactFE', 'E1', 20, 4),"
            "(:d, 'NIR', :n, 1, '2026-11-02', 'FactFI', 'F1', 30, 30),"
            "(:d, 'NIR', :n, 1, '2026-11-02', 'FactFI', 'FU', 8, 8)",
            key);
        db().execCommand("insert into nir_poz_imp_taxa values (:d, 'NIR', :n, 1, 'TAXA', 3)", key);
        TfrmNIR& w = editor();
        ASSERT_TRUE(w.openDocument({d2, "NIR", nr}));
        w.lines().edit();
        w.lines().setValue("cant", Decimal::parse(c.cantNoua));
        w.saveLine();
        EXPECT_EQ(scalar("select concat_ws(' ', (select valoare from nir_poz_doc_sursa_poz where nr_doc = :n), "
                         "(select valoare from nir_poz_alte_chelt where nr_doc = :n and nr_doc_sursa = 'E1'), "
                         "(select valoare from nir_poz_alte_chelt where nr_doc = :n and nr_doc_sursa = 'F1'), "
                         "(select valoare from nir_poz_alte_chelt where nr_doc = :n and nr_doc_sursa = 'FU'), "
                         "(select valoare from nir_poz_imp_taxa where nr_doc = :n))",
                         {{"n", nr}}),
                  c.shares);
        EXPECT_EQ(scalar("select pret::numeric(12,4)::text from doc_poz where nr_doc = :n", {{"n", nr}}),
                  QString(c.pret));
        EXPECT_EQ(w.lines().asDecimal("pret"), Decimal::parse(c.pret)); // the line re-read
    }
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
}

// ----------------------------------------------------------------- refusals

TEST_F(NirTest, RefusalsOfTheCommands) {
    receipt(d1, "R0", "S1", {{"A", "10"}});
    struct Case {
        const char* name;
        std::function<void()> setup; // the receipt NX is current
        const char* command; // "menu:" prefix for menu items
        QString text;
    };
    auto operate = [&] { ASSERT_EQ(scad({d2, "NIR", "NX"}), std::nullopt); };
    const std::vector<Case> cases = {
        {"offer without a negative line", [] {}, " Operare Stoc cu Oferta",
         "Operarea in stoc cu oferta se aplica numai in cazul NIR-urilor cu cel putin o cantitate negativa"},
        {"offer on an operated note", operate, " Operare Stoc cu Oferta", "Document operat total in stoc"},
        {"offer on a cancelled note",
         [&] { db().execCommand("update doc set data_anulare = now() where tip_doc = 'NIR' and nr_doc = 'NX'"); },
         " Operare Stoc cu Oferta", "Document anulat, nu se opereaza in stoc"},
        {"cancel of a reserved note",
         [&] {
             operate();
             db().execCommand("update doc set tip_doc_baza = 'Cmd_C' where tip_doc = 'NIR' and nr_doc = 'NX'");
         },
         " Anulare Operare Stoc",
         "Document creat prin rezervare stoc! Folositi anularea rezervarii din Comanda Client!"},
        {"cancel of a note whose goods were taken",
         [&] {
             operate();
             doc("BC", d3, "BX", "S1", {{"A", "12"}}); // takes R0's 10 and 2 of NX
             ASSERT_EQ(scad({d3, "BC", "BX"}), std::nullopt);
         },
         " Anulare Operare Stoc",
         "NIR-ul are loturi consumate de alte documente (vezi NIR DocUlterioare): BC nr BX din 04.11.2026"},
        {"deleting the lines of an operated note", operate, " Stergere pozitii NIR",
         "Anulati operarea NIR-ului si apoi lansati functia de stergere!"},
        {"association over lines", [] {}, " Asociere documente", "Aveti deja pozitii pe NIR !"},
        {"voucher from an unoperated note", [] {}, "menu:Generare Bon de Consum", "NIR-ul neoperat in stoc!"},
        {"transfer from an unoperated note", [] {}, "menu:Generare Bon de Transfer", "NIR-ul neoperat in stoc!"},
        {"transformation of an operated note", operate, "menu:Transformare NIR in UM,cant si denumiri corespondente",
         "Anulati operarea in stoc"},
        {"price update of an unoperated note", [] {}, "menu:Actualizare Pret Livrare in Nomenclator",
         "Operati in stoc NIR-ul"},
        {"cancelling a generation that never was", [] {}, "menu:Anulare generare NIR",
         "Pozitiile acestui NIR nu au fost create prin generare"},
        {"exits of a note never consumed", operate, " Listare iesiri", "Nu sunt iesiri asociate acestui nir!"},
        {"generated incorrectly",
         [&] {
             // a kind the association does not check (a goods source is
             // refused once the receipt has lines), linked after the lines
             source("FactINT", d1, "FG", {});
             db().execCommand("insert into doc_creare values (:d, 'NIR', 'NX', :d1, 'FactINT', 'FG')",
                              {{"d", d2}, {"d1", d1}});
         },
         " Operare Stoc", "NIR generat incorect! Reluati generarea !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execScript("select o_stoc_scad_anul(data_doc, tip_doc, nr_doc) from doc "
                        " where tip_doc = 'BC' and data_stoc is not null;"
                        "delete from doc where tip_doc = 'BC';"
                        "update doc set tip_doc_baza = null where tip_doc = 'NIR' and nr_doc = 'NX';"
                        "select o_stoc_scad_anul('2026-11-03', 'NIR', 'NX') from doc "
                        " where tip_doc = 'NIR' and nr_doc = 'NX' and data_stoc is not null;"
                        "delete from doc where tip_doc = 'NIR' and nr_doc = 'NX';"
                        "delete from doc where tip_doc in ('FactFI', 'FactINT', 'BT');");
        doc("NIR", d2, "NX", "S1", {{"A", "5"}});
        c.setup();
        TfrmNIR& w = editor();
        w.refreshHeader();
        ASSERT_TRUE(w.openDocument({d2, "NIR", "NX"}));
        w.refreshHeader();
        const QString before = scalar("select concat_ws('|', data_stoc, (select count(*) from doc_poz where "
                                      "nr_doc = 'NX'), (select count(*) from doc where tip_doc in ('BC','BT')), "
                                      "(select count(*) from doc_creare where nr_doc = 'NX')) from doc "
                                      "where tip_doc = 'NIR' and nr_doc = 'NX'");
        dialogs.messages.clear();
        const QString cmd = c.command;
        if (cmd.startsWith("menu:"))
            w.runMenuItem(cmd.mid(5));
        else
            w.runCommand(cmd);
        EXPECT_EQ(dialogs.messages, QStringList({c.text}));
        EXPECT_EQ(scalar("select concat_ws('|', data_stoc, (select count(*) from doc_poz where nr_doc = 'NX'), "
                         "(select count(*) from doc where tip_doc in ('BC','BT')), (select count(*) from doc_creare "
                         "where nr_doc = 'NX')) from doc where tip_doc = 'NIR' and nr_doc = 'NX'"),
                  before);
    }
}

// " Operare Stoc cu Oferta" of a receipt with a negative line: the offer is
// opened on the receipt by its key and, on Ok, takes the line's quantity out
// of the lots; the editor re-reads the receipt.
TEST_F(NirTest, OfferTakesTheNegativeLineAndTheEditorRereads) {
    receipt(d1, "R0", "S1", {{"A", "10"}});
    const DocumentKey k = doc("NIR", d2, "NN", "S1", {{"A", "-2"}});
    TfrmNIR& w = editor();
    ASSERT_TRUE(w.openDocument(k));
    ASSERT_TRUE(w.runCommand(" Operare Stoc cu Oferta"));
    auto& offer = form<TfrmOfertaStocFIFO>();
    ASSERT_TRUE(offer.isVisible());
    EXPECT_EQ(offer.vFrm, "frmNIR");
    EXPECT_TRUE(w.header().isNull("data_stoc"));
    ASSERT_TRUE(runGuarded([&] { offer.cxButton1Click(); }));
    EXPECT_EQ(dialogs.messages, QStringList({"S-a operat scaderea stocului "}));
    EXPECT_EQ(takes(k, 1), QStringList({"R0/1=2"}));
    EXPECT_FALSE(w.header().isNull("data_stoc")); // the editor re-read the receipt
    EXPECT_TRUE(ledgerViolations().isEmpty());
}

// ----------------------------------------------------------------- generated documents

// From an operated receipt: the consumption voucher takes every lot of the
// receipt in full; the transfer notes, one per line warehouse, each once.
TEST_F(NirTest, VoucherAndTransferNotesTakeTheReceiptsOwnLots) {
    receipt(d1, "R0", "S1", {{"A", "100"}}); // an older lot of A that FIFO would take first
    doc("NIR", d2, "NG", "S1", {{"A", "4", "12"}, {"B", "6", "5"}});
    db().execCommand("update doc_poz set magazie = case scv when 1 then 'S2' else 'S1A' end where nr_doc = 'NG'");
    const DocumentKey k{d2, "NIR", "NG"};
    ASSERT_EQ(scad(k), std::nullopt);
    TfrmNIR& w = editor();
    ASSERT_TRUE(w.openDocument({d2, "NIR", "NG"}));

    lists[win::TfrmEmitBCNIR] = [](Form& f) {
        auto& d = dynamic_cast<TfrmEmitBCNIR&>(f);
        EXPECT_FALSE(d.nrDoc->text().isEmpty()); // the proposed number
        d.nrDoc->setText("BCN1");
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(w.runMenuItem("Generare Bon de Consum"));
    EXPECT_EQ(dialogs.messages, QStringList({"Bonul de Consum s-a generat si operat in stoc "}));
    const DocumentKey bc{d2, "BC", "BCN1"};
    EXPECT_TRUE(operated(bc));
    EXPECT_TRUE(total(bc));
    EXPECT_EQ(takes(bc, 1), QStringList({"NG/1=4"}));
    EXPECT_EQ(takes(bc, 2), QStringList({"NG/2=6"}));
    EXPECT_EQ(sold("R0", 1), "100");
    EXPECT_EQ(scalar("select concat_ws(' ', tip_doc_baza, nr_doc_baza) from doc where nr_doc = 'BCN1'"), "NIR NG");

    // nothing left for the transfers: refused by the database with its text
    dialogs.messages.clear();
    lists[win::TfrmEmitBtMag] = [](Form& f) {
        auto& m = dynamic_cast<TfrmEmitBtMag&>(f);
        EXPECT_EQ(m.dsNirBt().recordCount(), 2);
        m.emite();
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(w.runMenuItem("Generare Bon de Transfer"));
    EXPECT_EQ(dialogs.messages, QStringList({"NIR-ul nu mai are stoc disponibil!"}));

    // the voucher deleted after its cancellation: one transfer per warehouse, each once
    ASSERT_EQ(anul(bc), std::nullopt);
    db().execCommand("delete from doc where nr_doc = 'BCN1'");
    dialogs.messages.clear();
    lists[win::TfrmEmitBtMag] = [](Form& f) {
        auto& m = dynamic_cast<TfrmEmitBtMag&>(f);
        for (const char* mag : {"S1A", "S2", "S2"}) {
            EXPECT_TRUE(m.dsNirBt().locate("magazie", QString(mag)));
            m.emite();
        }
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(w.runMenuItem("Generare Bon de Transfer"));
    EXPECT_EQ(dialogs.messages, QStringList({"S-a generat Bon de Transfer pentru magazie S1A",
                                             "S-a generat Bon de Transfer pentru magazie S2",
                                             "Bonul de transfer pentru magazia S2 a fost deja emis"}));
    EXPECT_EQ(
        scalar("select string_agg(magazie_dest || ':' || (select string_agg(articol || '=' || cant::numeric(12,0), "
               "',') from doc_poz p where p.nr_doc = d.nr_doc and p.tip_doc = 'BT'), ' ' order by magazie_dest) "
               "from doc d where tip_doc = 'BT' and data_stoc is not null"),
        "S1A:B=6 S2:A=4");
    EXPECT_EQ(sold("NG", 1), "0");
    EXPECT_EQ(sold("NG", 2), "0");
}

// The voucher of a receipt whose lots other documents took in part: each lot
// gives what is left of it, a lot taken whole gives no line.
TEST_F(NirTest, VoucherTakesWhatIsLeftOfEachLot) {
    db().execCommand("insert into articol (articol, um, da_nu_stocabil) values ('C', 'BUC', true)");
    doc("NIR", d1, "NP", "S1", {{"A", "10", "12"}, {"B", "2", "5"}, {"C", "4", "3"}});
    ASSERT_EQ(scad({d1, "NIR", "NP"}), std::nullopt);
    doc("BC", d1, "X1", "S1", {{"A", "3", "0"}, {"B", "2", "0"}, {"C", "1", "0"}});
    ASSERT_EQ(scad({d1, "BC", "X1"}), std::nullopt);
    ASSERT_EQ(call("select o_gen_generare_bc(:d, 'BC', 'BCP', 'S1', 'QIR', 'QIR', null, null, null, :s, 'NIR', 'NP', "
                   "true)",
                   {{"d", d2}, {"s", d1}}),
              std::nullopt);
    const DocumentKey bc{d2, "BC", "BCP"};
    EXPECT_EQ(scalar("select string_agg(scv || ':' || articol || '=' || cant::numeric(12,0), ' ' order by scv) "
                     "from doc_poz where tip_doc = 'BC' and nr_doc = 'BCP'"),
              "1:A=7 2:C=3");
    EXPECT_EQ(takes(bc, 1), QStringList({"NP/1=7"}));
    EXPECT_EQ(takes(bc, 2), QStringList({"NP/3=3"}));
    for (int scv : {1, 2, 3}) EXPECT_EQ(sold("NP", scv), "0");
    EXPECT_TRUE(total(bc));
}

// A voucher generated from a receipt locks only the receipt's own lots: a
// discharge holding another lot of the same article (an older receipt) does
// not hold it up.
TEST_F(NirTest, VoucherGenerationWaitsOnlyForTheReceiptsOwnLots) {
    receipt(d1, "R0", "S1", {{"A", "100"}});
    doc("NIR", d2, "NG", "S1", {{"A", "4", "12"}, {"B", "6", "5"}});
    ASSERT_EQ(scad({d2, "NIR", "NG"}), std::nullopt);
    auto other = newConnection();
    other->begin();
    other->execCommand("select 1 from doc_poz where tip_doc = 'NIR' and nr_doc = 'R0' for no key update");
    auto generate = [&] {
        return call("select o_gen_generare_bc(:d, 'BC', 'BCL', 'S1', 'QIR', 'QIR', null, null, null, :d, 'NIR', 'NG', "
                    "true)",
                    {{"d", d2}});
    };
    db().begin();
    db().execCommand("set local lock_timeout = '3s'");
    EXPECT_EQ(generate(), std::nullopt);
    db().commit();
    EXPECT_TRUE(total({d2, "BC", "BCL"}));
    EXPECT_EQ(takes({d2, "BC", "BCL"}, 1), QStringList({"NG/1=4"}));
    EXPECT_EQ(takes({d2, "BC", "BCL"}, 2), QStringList({"NG/2=6"}));
    other->rollback();
    // the receipt's own lots are waited for
    ASSERT_EQ(anul({d2, "BC", "BCL"}), std::nullopt);
    db().execCommand("delete from doc where tip_doc = 'BC' and nr_doc = 'BCL'");
    other->begin();
    other->execCommand("select 1 from doc_poz where tip_doc = 'NIR' and nr_doc = 'NG' and scv = 2 for no key update");
    db().begin();
    db().execCommand("set local lock_timeout = '200ms'");
    const std::optional<QString> refused = generate();
    db().rollback();
    other->rollback();
    EXPECT_NE(refused, std::nullopt);
    EXPECT_EQ(scalar("select count(*) from doc where tip_doc = 'BC' and nr_doc = 'BCL'"), "0");
    EXPECT_EQ(sold("R0", 1), "100");
}

// The return checks of a note with a negative line: the lots it may go back
// to (its warehouse, its price, entered from its partner) and the partner's
// movements of the returned article, signed by direction. Both read only.
TEST_F(NirTest, ReturnChecksListThePartnersLotsAndMovements) {
    db().execScript(R"(
insert into partener (partener) values ('ALT') on conflict do nothing;
update data_list set data_incep = date '2026-11-01', data_sf = date '2026-11-01';
)");
    doc("NIR", d1, "RF", "S1", {{"A", "10", "12"}, {"B", "5", "7"}});
    doc("NIR", d1, "RA", "S1", {{"A", "8", "12"}});
    doc("NIR", d1, "RP", "S1", {{"A", "6", "9"}});
    db().execCommand("update doc set partener = case nr_doc when 'RA' then 'ALT' else 'FURN' end "
                     "where tip_doc = 'NIR' and nr_doc in ('RF', 'RA', 'RP')");
    for (const char* nr : {"RF", "RA", "RP"}) ASSERT_EQ(scad({d1, "NIR", nr}), std::nullopt);
    doc("BC", d1, "BX", "S1", {{"A", "3", "0"}});
    ASSERT_EQ(scad({d1, "BC", "BX"}), std::nullopt); // takes from RA/1, the first lot
    doc("NIR", d2, "RN", "S1", {{"A", "-2", "12"}, {"B", "4", "7"}});
    db().execCommand("update doc set partener = 'FURN' where tip_doc = 'NIR' and nr_doc = 'RN'");
    const QString before = scalar("select count(*) || '/' || sum(cant) from doc_poz_stoc");

    TfrmNIR& w = editor();
    ASSERT_TRUE(w.openDocument({d2, "NIR", "RN"}));
    QStringList lots;
    lists["TfrmStocMinus"] = [&](Form& f) {
        auto& m = dynamic_cast<TfrmStocMinus&>(f);
        for (int r = 0; r < m.ds().recordCount(); ++r)
            lots << QStringLiteral("%1 %2 %3<-%4/%5 %6")
                        .arg(m.ds().valueAt(r, "scv").asString(), m.ds().valueAt(r, "articol").asString(),
                             m.ds().valueAt(r, "cant_necesar").asDecimal().normalized().toString(),
                             m.ds().valueAt(r, "nr_doc").asString(), m.ds().valueAt(r, "scv_1").asString(),
                             m.ds().valueAt(r, "cant_sold").asDecimal().normalized().toString());
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(w.runCommand("Oferta Stoc Minus"));
    // RA is another partner's, RP another price; B's line is not a return
    EXPECT_EQ(lots, QStringList({"1 A -2<-RF/1 10"}));

    EXPECT_TRUE(w.runMenuItem("Verificare retur posibil"));
    auto& r = form<TfrmVerificariReturNir>();
    EXPECT_TRUE(r.isVisible());
    QStringList moves;
    for (int i = 0; i < r.ds().recordCount(); ++i)
        moves << QStringLiteral("%1 %2 %3 %4")
                     .arg(r.ds().valueAt(i, "nr_doc").asString(), r.ds().valueAt(i, "articol").asString(),
                          r.ds().valueAt(i, "pret").asDecimal().normalized().toString(),
                          r.ds().valueAt(i, "cant").asDecimal().normalized().toString());
    // FURN's entries of A (the voucher is no partner's movement)
    EXPECT_EQ(moves, QStringList({"RF A 12 10", "RP A 9 6"}));
    // the report period was opened to today first
    EXPECT_EQ(scalar("select data_incep from data_list"), "1900-01-01");
    EXPECT_EQ(scalar("select count(*) || '/' || sum(cant) from doc_poz_stoc"), before);
}

// Black and red copies of a receipt; a red copy of a receipt whose goods were
// taken is refused.
TEST_F(NirTest, BlackAndRedCopies) {
    doc("NIR", d2, "NC", "S1", {{"A", "4", "12"}, {"B", "6", "5"}});
    ASSERT_EQ(scad({d2, "NIR", "NC"}), std::nullopt);
    TfrmNIR& w = editor();
    ASSERT_TRUE(w.openDocument({d2, "NIR", "NC"}));
    auto copyAs = [&](const QString& nr) {
        lists[win::TfrmCopiereNIR] = [nr](Form& f) {
            auto& d = dynamic_cast<TfrmCopiereNIR&>(f);
            EXPECT_EQ(d.dataDoc->date(), d2);
            d.nrDoc->setText(nr);
            d.dataDoc->setDate(d3);
            return int(QDialog::Accepted);
        };
    };
    copyAs("NC-N");
    EXPECT_TRUE(w.runMenuItem("Copiere NIR"));
    EXPECT_EQ(w.key().nrDoc, "NC-N"); // the editor on the copy
    EXPECT_EQ(lines("NC-N"), "1 A 4.00 12.0000; 2 B 6.00 5.0000");
    EXPECT_FALSE(operated({d3, "NIR", "NC-N"}));

    ASSERT_TRUE(w.openDocument({d2, "NIR", "NC"}));
    copyAs("NC-R");
    EXPECT_TRUE(w.runMenuItem("Copiere NIR Rosu"));
    EXPECT_EQ(lines("NC-R"), "1 A -4.00 12.0000; 2 B -6.00 5.0000");
    EXPECT_EQ(scalar("select concat_ws(' ', tip_doc_baza, nr_doc_baza) from doc where nr_doc = 'NC-R'"), "NIR NC");
    EXPECT_EQ(dialogs.messages, QStringList({"S-a copiat NIR-ul NC-N", "S-a copiat NIR-ul NC-R"}));
    // the red copy sends the goods back out of the receipt's lots
    ASSERT_EQ(scad({d3, "NIR", "NC-R"}), std::nullopt);
    EXPECT_EQ(sold("NC", 1), "0");

    // a red copy of a receipt whose goods were taken
    ASSERT_TRUE(w.openDocument({d2, "NIR", "NC"}));
    copyAs("NC-R2");
    dialogs.messages.clear();
    w.runMenuItem("Copiere NIR Rosu");
    EXPECT_EQ(dialogs.messages, QStringList({"Stornare refuzata! NIR-ul are loturi consumate de alte documente (vezi "
                                             "NIR DocUlterioare): NIR nr NC-R din 04.11.2026"}));
    EXPECT_EQ(scalar("select count(*) from doc where nr_doc = 'NC-R2'"), "0");
}

// Units, delivery prices and the article-code box.
TEST_F(NirTest, TransformationPriceUpdateAndArticleCode) {
    db().execScript(
        "insert into um (um) values ('CUT') on conflict do nothing;"
        "update articol set um_coresp = 'CUT', coef_um_coresp = 12, cod_art = 'CA' where articol = 'A';"
        "update articol set cod_art = 'CB', pret_intrare_lei = 7.5, conts_cump = '371' where articol = 'B';");
    doc("NIR", d2, "NT", "S1", {{"A", "2", "24"}, {"B", "6", "5"}});
    db().execCommand(
        "update doc_poz set um = case scv when 1 then 'CUT' else 'BUC' end, adaos = 9.5 where nr_doc = 'NT'");
    TfrmNIR& w = editor();
    ASSERT_TRUE(w.openDocument({d2, "NIR", "NT"}));
    EXPECT_TRUE(w.runMenuItem("Transformare NIR in UM,cant si denumiri corespondente"));
    EXPECT_EQ(lines("NT"), "1 A 24.00 2.0000; 2 B 6.00 5.0000"); // 2 boxes of 12 at 24 = 24 pieces at 2
    EXPECT_EQ(w.lines().recordCount(), 2);

    ASSERT_EQ(scad({d2, "NIR", "NT"}), std::nullopt);
    w.refreshHeader();
    EXPECT_TRUE(w.runMenuItem("Actualizare Pret Livrare in Nomenclator"));
    EXPECT_EQ(scalar("select string_agg(articol || '=' || pret_vanz_lei::numeric(12,2) || '@' || data_pret, ' ' "
                     "order by articol) from articol where articol in ('A','B')"),
              "A=9.50@2026-11-03 B=9.50@2026-11-03");
    EXPECT_EQ(dialogs.messages, QStringList({"S-au actualizat preturile de vinzare in nomenclator"}));
    ASSERT_EQ(anul({d2, "NIR", "NT"}), std::nullopt);
    w.refreshHeader();

    // the date picker: today on showing; a changed date puts the header into edit with it
    EXPECT_EQ(w.datePicker()->date(), QDate::currentDate());
    EXPECT_FALSE(w.header().isEditing());
    w.datePicker()->setDate(d3);
    EXPECT_TRUE(w.header().isEditing());
    EXPECT_EQ(w.header().asDate("data_doc"), d3);
    w.cancelHeader();
    EXPECT_EQ(w.header().asDate("data_doc"), d2);

    // the article-code box: a known code fills a new line, an unknown one leaves it empty
    dialogs.messages.clear();
    w.articleCode("  CB ");
    ASSERT_TRUE(w.lines().isEditing());
    EXPECT_EQ(w.lines().asString("articol"), "B");
    EXPECT_EQ(w.lines().asDecimal("pret"), Decimal::parse("7.5"));
    EXPECT_EQ(w.lines().asString("conts"), "371");
    EXPECT_EQ(w.lines().asInt("scv"), 3);
    w.lines().setValue("cant", Decimal::parse("1"));
    w.saveLine();
    w.articleCode("NUEXISTA");
    EXPECT_TRUE(w.lines().isEditing());
    EXPECT_TRUE(w.lines().isNull("articol"));
    w.lines().cancel();
    w.articleCode("   ");
    EXPECT_FALSE(w.lines().isEditing());
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
    EXPECT_EQ(scalar("select count(*) from doc_poz where nr_doc = 'NT'"), "3");
}

// " Listare iesiri": the exits that took from the receipt, printed and read back.
TEST_F(NirTest, ExitsOfTheReceiptArePrinted) {
    doc("NIR", d2, "NE", "S1", {{"A", "5"}});
    ASSERT_EQ(scad({d2, "NIR", "NE"}), std::nullopt);
    doc("BC", d3, "BE1", "S1", {{"A", "2"}});
    ASSERT_EQ(scad({d3, "BC", "BE1"}), std::nullopt);
    TfrmNIR& w = editor();
    ASSERT_TRUE(w.openDocument({d2, "NIR", "NE"}));
    QTemporaryDir dir;
    const QString pdf = dir.filePath("iesiri.pdf");
    TfrmNIR::setReportRunner([&](const report::Report& r, const report::ReportData& data) {
        EXPECT_EQ(r.name, "Iesiri_Nir");
        report::writeReport(r, data, report::OutputFormat::Pdf, pdf);
    });
    EXPECT_TRUE(w.runCommand(" Listare iesiri"));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("IESIRI DIN NIR")) << text.toStdString();
    EXPECT_TRUE(text.contains("BE1")) << text.toStdString();
    EXPECT_TRUE(text.contains("2,000")) << text.toStdString();
}

// The print's lines carry the retail side of each line: the pieces (quantity
// x stamps per series, 1 when the article has none), the retail price of the
// note's stamp year (the year's until the new one applies, the new one from
// its date, the article's when the year has none or leaves the price empty)
// and the retail value (0 when no price is known); the sale price stays the
// line's own, else the article's.
TEST_F(NirTest, PrintLinesCarryTheRetailPriceOfTheStampYearAndThePieces) {
    db().execScript("insert into articol (articol, um, da_nu_stocabil) values ('C', 'BUC', true);");
    doc("NIR", d2, "NRA", "S1", {{"A", "3", "10"}, {"B", "2.5", "10"}, {"C", "4", "10"}});
    db().execScript("update doc_poz set pret_mon = 12.5 where nr_doc = 'NRA' and articol = 'C';");
    ASSERT_EQ(scad({d2, "NIR", "NRA"}), std::nullopt);
    TfrmNIR& w = editor();
    ASSERT_TRUE(w.openDocument({d2, "NIR", "NRA"}));
    QString rows;
    TfrmNIR::setReportRunner([&](const report::Report& r, const report::ReportData& data) {
        EXPECT_EQ(r.name, "NirNormal");
        const Dataset* ds = data.connection("RvDSCDoc_poz_list");
        ASSERT_NE(ds, nullptr);
        rows.clear();
        const auto money = [&](int i, const char* f) {
            const Value v = ds->valueAt(i, QString::fromLatin1(f));
            return v.isNull() ? QStringLiteral("-") : v.asDecimal().rounded(4).toString();
        };
        for (int i = 0; i < ds->recordCount(); ++i)
            rows += QString("%1 %2 %3 %4 %5 %6;")
                        .arg(ds->valueAt(i, "articol").asString(), money(i, "nr_bucati"), money(i, "pret_amanunt"),
                             money(i, "valoare_cu_tva"), money(i, "pret_vanzare"), money(i, "valoare_vanzare"));
    });
    struct Case {
        const char* name;
        const char* setup;
        const char* rows; // articol nr_bucati pret_amanunt valoare_cu_tva pret_vanzare valoare_vanzare
    };
    const Case cases[] = {
        {"no stamp-year prices: the article's retail price, none when it has none",
         "update articol set pret_amanunt = 9.5, nr_timbre_pe_serie = null where articol = 'A';"
         "update articol set pret_amanunt = 4.25, nr_timbre_pe_serie = 5 where articol = 'B';"
         "update articol set pret_amanunt = null, nr_timbre_pe_serie = 12 where articol = 'C';",
         "A 3.0000 9.5000 28.5000 9.5000 28.5000;B 12.5000 4.2500 10.6300 4.2500 10.6300;"
         "C 48.0000 - 0.0000 12.5000 50.0000;"},
        {"the note's year priced, before its new price applies; another year's price ignored",
         "insert into kz_preturi_filatelice (articol, an_filatelic, pret_amanunt_an_filatelic, pret_amanunt_nou, "
         "data_aplicare_pret) values ('A', '2026', 7.125, 8, '2026-11-04'), ('B', '2025', 1, 1, null), "
         "('C', '2026', 3, 6, null);",
         "A 3.0000 7.1250 21.3800 9.5000 28.5000;B 12.5000 4.2500 10.6300 4.2500 10.6300;"
         "C 48.0000 3.0000 12.0000 12.5000 50.0000;"},
        {"the new price from its date on (the note's date itself)",
         "update kz_preturi_filatelice set data_aplicare_pret = '2026-11-03' where articol = 'A';",
         "A 3.0000 8.0000 24.0000 9.5000 28.5000;B 12.5000 4.2500 10.6300 4.2500 10.6300;"
         "C 48.0000 3.0000 12.0000 12.5000 50.0000;"},
        {"the year's row without the price in force: the article's",
         "update kz_preturi_filatelice set pret_amanunt_nou = null where articol = 'A';"
         "update kz_preturi_filatelice set pret_amanunt_an_filatelic = null where articol = 'C';",
         "A 3.0000 9.5000 28.5000 9.5000 28.5000;B 12.5000 4.2500 10.6300 4.2500 10.6300;"
         "C 48.0000 - 0.0000 12.5000 50.0000;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execScript(c.setup);
        EXPECT_TRUE(w.runCommand("Print"));
        EXPECT_EQ(rows, c.rows);
    }
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
    EXPECT_TRUE(ledgerViolations().isEmpty());
}

// The print copies the latest commission of the warehouse to a note without one.
TEST_F(NirTest, PrintCopiesTheWarehousesLatestCommission) {
    db().execScript("update magazie set gestionar = 'QIR' where magazie = 'S1';");
    doc("NIR", d1, "NK1", "S1", {{"A", "1"}});
    doc("NIR", d2, "NK2", "S1", {{"A", "1"}});
    db().execScript("insert into doc_comisie_receptie (data_doc, tip_doc, nr_doc, scv, nume_persoana) values "
                    "('2026-11-02', 'NIR', 'NK1', 1, 'Ion'), ('2026-11-02', 'NIR', 'NK1', 2, 'Ana');");
    TfrmNIR& w = editor();
    ASSERT_TRUE(w.openDocument({d2, "NIR", "NK2"}));
    QTemporaryDir dir;
    const QString pdf = dir.filePath("k.pdf");
    TfrmNIR::setReportRunner([&](const report::Report& r, const report::ReportData& data) {
        report::writeReport(r, data, report::OutputFormat::Pdf, pdf);
    });
    EXPECT_TRUE(w.runCommand("Print"));
    EXPECT_EQ(scalar("select string_agg(scv || nume_persoana, ',' order by scv) from doc_comisie_receptie "
                     "where nr_doc = 'NK2'"),
              "1Ion,2Ana");
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("Ion, Ana")) << text.toStdString();
    EXPECT_TRUE(text.contains("Gestionar: QIR")) << text.toStdString();
}

// The receipt's side windows are handed the receipt: the association lists
// the documents of the receipt's supplier in the month of its date and hands
// the chosen one back; the commission opens on the stored receipt (an unsaved
// header edit saved first, not lost) and keeps its own members; the postings
// open on the receipt they are asked for.
TEST_F(NirTest, SideWindowsAreHandedTheReceipt) {
    source("FactFI", d1, "F1", {{"A", "1", "10"}});
    source("FactFI", d0, "F0", {{"A", "1", "10"}}); // the month before: not listed
    const DocumentKey other = receiptHeader("NS2");
    const DocumentKey k = receiptHeader("NS1");
    TfrmNIR& w = editor();
    ASSERT_TRUE(w.openDocument(k));
    QStringList listed;
    lists[win::TfrmAsociere_Doc] = [&](Form& f) {
        auto& a = dynamic_cast<TfrmAsociere_Doc&>(f);
        a.setKind(0); // the receipt's supplier
        a.cauta();
        for (int r = 0; r < a.dsAsociere_Doc().recordCount(); ++r)
            listed << a.dsAsociere_Doc().valueAt(r, "nr_doc").asString();
        return a.dsAsociere_Doc().locate("nr_doc", "F1") ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    EXPECT_TRUE(w.runCommand(" Asociere documente"));
    EXPECT_EQ(listed, QStringList({"F1"}));
    EXPECT_EQ(scalar("select tip_doc_sursa || ' ' || nr_doc_sursa from doc_creare where nr_doc = 'NS1'"), "FactFI F1");
    EXPECT_EQ(w.dsDoc_creare().recordCount(), 1);

    // the commission: the receipt's unsaved remark is saved before it opens
    w.header().edit();
    w.header().setValue("obs_txt", QString("de pastrat"));
    QString members = "-";
    bool add = true;
    lists[win::TfrmComisiaReceptie] = [&](Form& f) {
        Dataset& d = static_cast<TfrmComisiaReceptie&>(f).dsComisiaReceptie();
        members = QString::number(d.recordCount());
        EXPECT_FALSE(w.header().isEditing());
        if (add)
            for (const char* who : {"Ion", "Ana"}) {
                d.append();
                d.setValue("nume_persoana", QString(who));
                d.post();
            }
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(w.runCommand(" Comisia de Receptie"));
    EXPECT_EQ(members, "0");
    EXPECT_EQ(scalar("select string_agg(scv || ' ' || nume_persoana, ',' order by scv) from doc_comisie_receptie "
                     "where nr_doc = 'NS1'"),
              "1 Ion,2 Ana");
    EXPECT_EQ(scalar("select obs_txt from doc where tip_doc = 'NIR' and nr_doc = 'NS1'"), "de pastrat");
    EXPECT_EQ(w.header().asString("obs_txt"), "de pastrat");
    ASSERT_TRUE(w.openDocument(other));
    add = false;
    EXPECT_TRUE(w.runCommand(" Comisia de Receptie"));
    EXPECT_EQ(members, "0"); // the other receipt's members: none of these

    // the postings: on the receipt asked for, also when the window is open already
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, conts, conta) "
                     "values (:d, 'NIR', 'NS2', 1, 'A', 2, 10, '371', '371')",
                     {{"d", d2}});
    auto& postings = form<TfrmContareNIR>();
    EXPECT_TRUE(w.runCommand(" Contare"));
    ASSERT_EQ(postings.dsNota().recordCount(), 1);
    EXPECT_EQ(postings.dsNota().value("nr_doc").asString(), "NS2");
    ASSERT_TRUE(w.openDocument(k));
    EXPECT_TRUE(postings.isVisible());
    EXPECT_TRUE(w.runCommand(" Contare"));
    EXPECT_TRUE(postings.dsNota().isActive());
    EXPECT_TRUE(postings.dsNota().isEmpty()); // NS1 has no lines
    postings.close();
    EXPECT_TRUE(ledgerViolations().isEmpty());
}

// The postings window's header is the note's posting fields: a change puts
// the note in edit and the editor saves it; "..." of "Jurnal" picks from the
// journals (Cancel changes nothing).
TEST_F(NirTest, PostingsWindowEditsTheNotesPostingFields) {
    db().execScript("insert into jurnal (jurnal, den_jurnal, discontinued) values ('Achiz', 'Jurnal de cumparari', "
                    "false) on conflict do nothing;");
    const DocumentKey k = doc("NIR", d2, "NC1", "S1", {});
    TfrmNIR& w = editor();
    ASSERT_TRUE(w.openDocument(k));
    EXPECT_TRUE(w.runCommand(" Contare"));
    auto& postings = form<TfrmContareNIR>();
    ASSERT_TRUE(postings.isVisible());
    auto* contare = postings.findChild<QCheckBox*>("cxDBCheckBox_DaNuContare");
    auto* jurnal = postings.findChild<QLineEdit*>("cxDBButtonEdit_Jurnal");
    auto* repartizare = postings.findChild<QCheckBox*>("cxDBCheckBox_DaNuRepartizareTransport");
    auto* crono = postings.findChild<QLineEdit*>("cxDBDateEdit_DataCrono");
    ASSERT_TRUE(contare && jurnal && repartizare && crono);
    EXPECT_EQ(contare->text(), "DaNuContare");
    EXPECT_EQ(repartizare->text(), "DaNuRepartizareTransportDupaGreutate");
    QStringList labels;
    for (QLabel* l : postings.findChildren<QLabel*>()) labels << l->text();
    EXPECT_TRUE(labels.contains("Jurnal") && labels.contains("dataCrono")) << labels.join(",").toStdString();
    EXPECT_FALSE(crono->text().isEmpty()); // the note's chronological date
    // the journal list cancelled: nothing changes
    lists[win::TfrmJurnal] = closeWithoutChoosing();
    ASSERT_NE(postings.findChild<QPushButton*>("btn_Jurnal"), nullptr);
    postings.findChild<QPushButton*>("btn_Jurnal")->click();
    EXPECT_FALSE(w.header().isEditing());
    lists[win::TfrmJurnal] = chooseRow("jurnal", "Achiz");
    postings.findChild<QPushButton*>("btn_Jurnal")->click();
    ASSERT_TRUE(w.header().isEditing());
    EXPECT_EQ(jurnal->text(), "Achiz");
    contare->click();
    repartizare->click();
    w.saveHeader();
    EXPECT_EQ(scalar("select concat_ws('|', jurnal, da_nu_contare, da_nu_repartiz_transp_greutate) from doc "
                     "where tip_doc = 'NIR' and nr_doc = 'NC1'"),
              "Achiz|t|t");
    postings.close();
}

// ----------------------------------------------------------------- search

TEST_F(NirTest, SearchModes) {
    db().execScript("insert into eu_punct_lucru (eu_punct_lucru) values ('PL1'), ('PL2') on conflict do nothing;");
    const QDate s1(2027, 1, 9), s2(2027, 1, 10); // later than every demo document
    for (const char* nr : {"120", "12a", "A12", "130"}) doc("NIR", s2, nr, "S1", {});
    doc("NIR", s1, "129", "S1", {});
    db().execScript("update doc set eu_punct_lucru = case when nr_doc in ('12a', '130') then 'PL2' else 'PL1' end "
                    "where tip_doc = 'NIR';");
    doc("NIR", s2, "12ADAOS", "S1", {});
    db().execCommand("update doc set tip_doc_fel = 'Adaos Comercial' where nr_doc = '12ADAOS'");
    auto shown = [](TfrmNir_Cauta& s) {
        grid::GridView& g = s.gridWidget().grid();
        QStringList nrs;
        const int col = g.columnIndex("nr_doc");
        for (int r = 0; r < g.rowCount(); ++r) nrs << g.cell(r, col).asString();
        return nrs.join(",");
    };
    TfrmNIR& w = editor();
    Q_UNUSED(w);
    auto& s = form<TfrmNir_Cauta>();
    s.showForm();
    EXPECT_FALSE(form<TfrmNIR>().header().isActive()); // no current note until the search
    struct Case {
        const char* name;
        QDate from;
        Value workPoint;
        bool mayChange;
        const char* column;
        const char* text;
        const char* rows;
    };
    const std::vector<Case> cases = {
        {"from a date, every note but the markup ones", s2, Value(), true, "nr_doc", "", "12a,120,130,A12"},
        {"earlier date", s1, Value(), true, "nr_doc", "", "129,12a,120,130,A12"},
        {"number beginning, any case", s1, Value(), true, "nr_doc", "12", "129,12a,120"},
        {"bound to a work point", s1, Value(QStringLiteral("PL1")), false, "nr_doc", "", "129,120,A12"},
        {"a work point with the right to change it", s1, Value(QStringLiteral("PL1")), true, "nr_doc", "1",
         "129,12a,120,130"},
        {"the empty column: no filter", s2, Value(), true, "", "zzz", "12a,120,130,A12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ts.profile().gEuPunctLucru = c.workPoint;
        ts.profile().gDaNuSchimbarePL = c.mayChange;
        s.setFrom(c.from);
        s.setFilterColumn(c.column);
        s.setFilterText(c.text);
        s.cauta();
        QStringList got = shown(s).split(',', Qt::SkipEmptyParts);
        std::sort(got.begin(), got.end());
        QStringList want = QString(c.rows).split(',');
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
    }
}

// The search's own duties beside the list: exported notes drawn dark red,
// imported ones blue on the tooltip's yellow (winning when both hold),
// "E&xportGrid" writing the grid and naming the file, "&Deschide" opening it.
TEST_F(NirTest, SearchKeepsItsExportAndTheExportImportStyles) {
    const QDate s2(2027, 1, 10); // later than every demo document
    for (const char* nr : {"EXP", "IMP", "AMB", "NIM"}) doc("NIR", s2, nr, "S1", {});
    db().execScript("update doc set data_export = '2027-01-11' where tip_doc = 'NIR' and nr_doc in ('EXP', 'AMB');"
                    "update doc set data_import = '2027-01-11' where tip_doc = 'NIR' and nr_doc in ('IMP', 'AMB');");
    editor();
    auto& s = form<TfrmNir_Cauta>();
    s.showForm();
    s.setFrom(s2);
    s.setFilterColumn("nr_doc");
    s.setFilterText("");
    s.cauta();
    grid::GridView& g = s.gridWidget().grid();
    const int nrCol = g.columnIndex("nr_doc");
    ASSERT_GE(nrCol, 0);
    QHash<QString, QString> styles;
    for (int r = 0; r < g.rowCount(); ++r) {
        const grid::GridColumn& c = g.column(nrCol);
        const std::optional<QColor> text = c.cellTextColor ? c.cellTextColor(g, r) : std::nullopt;
        const std::optional<QColor> back = c.cellColor ? c.cellColor(g, r) : std::nullopt;
        styles[g.cell(r, nrCol).asString()] =
            (text ? text->name() : QString("-")) + " " + (back ? back->name() : QString("-"));
    }
    const QString darkRed = QColor(Qt::darkRed).name(), blue = QColor(Qt::blue).name(),
                  yellow = QColor(255, 255, 225).name();
    EXPECT_EQ(styles.value("EXP"), darkRed + " -");
    EXPECT_EQ(styles.value("IMP"), blue + " " + yellow);
    EXPECT_EQ(styles.value("AMB"), blue + " " + yellow);
    EXPECT_EQ(styles.value("NIM"), "- -");

    // "E&xportGrid": the export window on this grid; its file named after "Ultimul fisier exportat:"
    QTemporaryDir dir;
    lists[win::Tfrm_Export_Grid] = [&](Form& form) {
        auto& d = static_cast<Tfrm_Export_Grid&>(form);
        EXPECT_EQ(d.ExpGrid.data(), &g);
        d.setTipFisier(4);
        runGuarded([&] { d.btnExportaClick(); });
        return d.result();
    };
    dialogs.fileAnswers.enqueue(dir.filePath("niruri"));
    int exportButtons = 0, openButtons = 0;
    for (QPushButton* b : s.findChildren<QPushButton*>())
        if (b->text() == "E&xportGrid") ++exportButtons, b->click();
    ASSERT_EQ(exportButtons, 1);
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("; ").toStdString();
    ASSERT_NE(s.lblExportString(), nullptr);
    EXPECT_EQ(s.lblExportString()->text(), dir.filePath("niruri.csv"));
    QFile csv(dir.filePath("niruri.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    for (const char* nr : {"EXP", "IMP", "AMB", "NIM"}) EXPECT_TRUE(text.contains(nr)) << text.toStdString();
    FakeShell sh;
    for (QPushButton* b : s.findChildren<QPushButton*>())
        if (b->text() == "&Deschide") ++openButtons, b->click();
    EXPECT_EQ(openButtons, 1);
    ASSERT_EQ(sh.calls.size(), 1);
    EXPECT_EQ(sh.calls[0].file, dir.filePath("niruri.csv"));
}

// The two exchange columns carry their own thresholds: the export column
// marks a value later than 01.01.1999, the import column one later than
// 01.01.1990; the rest of the row follows the one after-1900 rule.
TEST_F(NirTest, SearchStylesTheExchangeColumnsByTheirOwnThresholds) {
    const QDate s2(2027, 1, 10); // later than every demo document
    struct Case {
        const char* nr;
        const char* exported; // '' = not set
        const char* imported;
        const char* row; // style of an ordinary cell: "-", "exp", "imp"
        const char* exportCell;
        const char* importCell;
    };
    const Case cases[] = {
        {"N0", "", "", "-", "-", "-"},
        {"E1900", "1900-01-01 00:00", "", "-", "-", "-"},
        {"E1950", "1950-06-01 00:00", "", "exp", "-", "-"},
        {"E1999", "1999-01-01 00:00", "", "exp", "-", "-"},
        {"E1999T", "1999-01-01 08:30", "", "exp", "exp", "-"},
        {"E1999B", "1999-01-02 00:00", "", "exp", "exp", "-"},
        {"I1985", "", "1985-03-15 00:00", "imp", "-", "-"},
        {"I1990", "", "1990-01-01 00:00", "imp", "-", "-"},
        {"I1990B", "", "1990-01-02 00:00", "imp", "-", "imp"},
        {"EI", "2020-05-05 00:00", "1989-12-31 00:00", "imp", "exp", "-"},
        {"EI2", "1995-05-05 00:00", "2001-01-01 00:00", "imp", "-", "imp"},
    };
    for (const Case& c : cases) {
        doc("NIR", s2, c.nr, "S1", {});
        if (*c.exported)
            db().exec("update doc set data_export = cast(:t as timestamp) where tip_doc = 'NIR' and nr_doc = :n",
                      {{"t", Value(QString(c.exported))}, {"n", Value(QString(c.nr))}});
        if (*c.imported)
            db().exec("update doc set data_import = cast(:t as timestamp) where tip_doc = 'NIR' and nr_doc = :n",
                      {{"t", Value(QString(c.imported))}, {"n", Value(QString(c.nr))}});
    }
    editor();
    auto& s = form<TfrmNir_Cauta>();
    s.showForm();
    s.setFrom(s2);
    s.setFilterColumn("nr_doc");
    s.setFilterText("");
    s.cauta();
    grid::GridView& g = s.gridWidget().grid();
    const int nrCol = g.columnIndex("nr_doc"), expCol = g.columnIndex("data_export"),
              impCol = g.columnIndex("data_import");
    ASSERT_GE(nrCol, 0);
    ASSERT_GE(expCol, 0);
    ASSERT_GE(impCol, 0);
    const QString darkRed = QColor(Qt::darkRed).name(), blue = QColor(Qt::blue).name(),
                  yellow = QColor(255, 255, 225).name();
    auto style = [&](int col, int r) {
        const grid::GridColumn& c = g.column(col);
        const std::optional<QColor> text = c.cellTextColor ? c.cellTextColor(g, r) : std::nullopt;
        const std::optional<QColor> back = c.cellColor ? c.cellColor(g, r) : std::nullopt;
        const QString got = (text ? text->name() : QString("-")) + " " + (back ? back->name() : QString("-"));
        if (got == darkRed + " -") return QString("exp");
        if (got == blue + " " + yellow) return QString("imp");
        if (got == "- -") return QString("-");
        return got;
    };
    QHash<QString, int> rowOf;
    for (int r = 0; r < g.rowCount(); ++r) rowOf[g.cell(r, nrCol).asString()] = r;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nr);
        ASSERT_TRUE(rowOf.contains(c.nr));
        const int r = rowOf.value(c.nr);
        EXPECT_EQ(style(nrCol, r), QString(c.row));
        EXPECT_EQ(style(expCol, r), QString(c.exportCell));
        EXPECT_EQ(style(impCol, r), QString(c.importCell));
    }
}

// " Stergere pozitii NIR" and the cancelled generation: the lines go with
// their cost shares; the first also drops the associations, both leave the
// note ready for a new association.
TEST_F(NirTest, DeletingTheLinesTakesTheSharesAndTheAssociations) {
    const DocumentKey f = source("FactFI", d1, "F1", {{"A", "3", "10"}, {"SRV", "1", "10"}});
    struct Case {
        const char* command; // "menu:" prefix for menu items
        const char* links; // doc_creare rows left
    };
    for (const Case& c : {Case{" Stergere pozitii NIR", "0"}, Case{"menu:Anulare generare NIR", "0"}}) {
        SCOPED_TRACE(c.command);
        db().execCommand("delete from doc where tip_doc = 'NIR' and nr_doc = 'ND'");
        const DocumentKey n = receiptHeader("ND");
        associate(n, f);
        ASSERT_EQ(generate(n), std::nullopt);
        TfrmNIR& w = editor();
        w.refreshHeader();
        ASSERT_TRUE(w.openDocument({n.dataDoc, "NIR", "ND"}));
        ASSERT_EQ(w.lines().recordCount(), 1);
        const QString cmd = c.command;
        if (cmd.startsWith("menu:"))
            EXPECT_TRUE(w.runMenuItem(cmd.mid(5)));
        else
            EXPECT_TRUE(w.runCommand(cmd));
        EXPECT_EQ(scalar("select concat_ws('|', (select count(*) from doc_poz where nr_doc = 'ND'), "
                         "(select count(*) from nir_poz_doc_sursa_poz where nr_doc = 'ND'), "
                         "(select count(*) from nir_poz_alte_chelt where nr_doc = 'ND'), "
                         "(select count(*) from doc_creare where nr_doc = 'ND'))"),
                  QString("0|0|0|") + c.links);
        EXPECT_EQ(w.lines().recordCount(), 0);
        EXPECT_EQ(w.dsDoc_creare().recordCount(), 0);
    }
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
}

// The "..." buttons of the small dialogs that make a document from a receipt:
// the list's chosen row goes into the boxes; a list closed without a choice
// leaves them as they were.
TEST_F(NirTest, NewDocumentDialogsPickIntoTheirBoxes) {
    db().execScript("insert into loc (loc) values ('L-NIR') on conflict do nothing;");
    auto& bt = form<TfrmEmitBT>();
    auto* magazie = bt.findChild<QPushButton*>("btnMagazie");
    auto* locBt = bt.findChild<QPushButton*>("btnLoc");
    ASSERT_TRUE(magazie && locBt);
    bt.magazieDest->setText("X");
    lists[win::TfrmMagazie] = closeWithoutChoosing();
    magazie->click();
    EXPECT_EQ(bt.magazieDest->text(), "X");
    lists[win::TfrmMagazie] = chooseRow("magazie", "S1");
    magazie->click();
    EXPECT_EQ(bt.magazieDest->text(), "S1");
    lists[win::TfrmLoc] = chooseRow("loc", "L-NIR");
    locBt->click();
    EXPECT_EQ(bt.loc->text(), "L-NIR");

    auto& bc = form<TfrmEmitBCNIR>();
    QList<QPushButton*> ellipses;
    for (QPushButton* b : bc.findChildren<QPushButton*>())
        if (b->text() == "...") ellipses << b;
    ASSERT_EQ(ellipses.size(), 2); // the order's and the location's
    bc.loc->clear();
    ellipses[1]->click();
    EXPECT_EQ(bc.loc->text(), "L-NIR");
    EXPECT_TRUE(bc.comInt->text().isEmpty());
}
