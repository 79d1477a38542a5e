// The side windows of a document: the storno links that reduce it and its
// extra postings, each opened on the document by its editor's command.
#include "StockFixture.h"
#include "app/door/WindowRegistry.h"
#include "app/door/keys/StockKeys.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "core/report/ReportLayout.h"
#include "stock/FrmDocSide.h"
#include "stock/FrmFurnizorNirAsociat.h"
#include "stock/nir/FrmNIR.h"
#include "support/WindowFixture.h"
#include <QApplication>
#include <QLabel>

using namespace qir;
using namespace qir::test;

namespace {
const QDate d1(2026, 11, 2), d2(2026, 11, 3);

class DocSideTest : public WindowTest<StockTest> {
protected:
    DocumentKey black{d1, "FactCI", "DSN1"};
    void SetUp() override {
        WindowTest<StockTest>::SetUp();
        db().execScript("insert into partener (partener) values ('CLI SIDE') on conflict do nothing;");
        for (const auto& [d, nr, cant] :
             {std::tuple{d1, "DSN1", "5"}, std::tuple{d2, "DSR1", "-1"}, std::tuple{d2, "DSR2", "-2"}}) {
            doc("FactCI", d, nr, "S1", {{"SRV", cant, "100"}});
            db().execCommand("update doc set partener = 'CLI SIDE' where tip_doc = 'FactCI' and nr_doc = :n",
                             {{"n", QString(nr)}});
        }
    }
    void post(Dataset& d) {
        try {
            d.post();
        } catch (const UserError& e) {
            dialogs.messages << e.text();
        }
    }
};

// The reducing documents of a document, and a link appended for it: the
// reduced total of the document follows.
TEST_F(DocSideTest, StornoLinksOfTheReducedDocumentAreListedAndAppended) {
    db().execCommand("insert into doc_dimin (data_doc_rosu, tip_doc_rosu, nr_doc_rosu, data_doc_negru, "
                     "tip_doc_negru, nr_doc_negru, val_dimin) values (:r, 'FactCI', 'DSR1', :n, 'FactCI', 'DSN1', 99)",
                     {{"r", d2}, {"n", d1}});
    auto& w = form<TfrmDoc_Diminuate>();
    static_cast<DocumentSideWindow&>(w).openOn({black.dataDoc, black.tipDoc, black.nrDoc});
    w.showForm();
    ASSERT_EQ(w.ds().recordCount(), 1);
    EXPECT_EQ(w.ds().asString("nr_doc_rosu"), "DSR1");
    w.ds().append();
    w.ds().setValue("data_doc_rosu", d2);
    w.ds().setValue("tip_doc_rosu", "FactCI");
    w.ds().setValue("nr_doc_rosu", "DSR2");
    w.ds().setValue("val_dimin", Decimal::parse("198"));
    w.ds().post();
    EXPECT_EQ(scalar("select trim_scale(val_mon_dimin_negru) from doc where tip_doc = 'FactCI' and nr_doc = 'DSN1'"),
              "297");
    EXPECT_EQ(scalar("select string_agg(nr_doc_rosu || '>' || nr_doc_negru, ' ' order by nr_doc_rosu) from doc_dimin "
                     "where nr_doc_negru = 'DSN1'"),
              "DSR1>DSN1 DSR2>DSN1");
}

// The postings: a new row is numbered after every posting of the document
// (hidden ones too); typed accounts are looked up in the chart (the
// currency taken from it); the amounts in lei must agree; the rates follow
// the amounts.
TEST_F(DocSideTest, PostingsAreNumberedAfterTheLargestAndCheckedBeforeSaving) {
    db().execScript("insert into doc_contare (data_doc, tip_doc, nr_doc, scv, valoare_db, valoare_cr, valoare_lei, "
                    "da_nu_view_contab_det) values "
                    "('2026-11-02', 'FactCI', 'DSN1', 1, 1, 1, 1, false), ('2026-11-02', 'FactCI', 'DSN1', 2, 1, 1, 1, "
                    "false), ('2026-11-02', 'FactCI', 'DSN1', 7, 1, 1, 1, false), "
                    "('2026-11-02', 'FactCI', 'DSN1', 9, 1, 1, 1, true);");
    auto& w = form<TfrmDoc_contare>();
    static_cast<DocumentSideWindow&>(w).openOn({black.dataDoc, black.tipDoc, black.nrDoc});
    w.showForm();
    Dataset& d = w.ds();
    ASSERT_EQ(d.recordCount(), 3); // the hidden posting is not shown
    d.append();
    EXPECT_EQ(d.asString("scv"), "10");
    // an account missing from the chart: the message, the currency untouched
    d.setValue("conts_db", "4111");
    d.setValue("conta_db", "4111.XYZ");
    EXPECT_EQ(dialogs.messages,
              QStringList({"Conturi debitoare inexistente! Folositi butonul de cautare ...Ellipsis sau Cancel"}));
    EXPECT_TRUE(d.value("moneda_db").isNull());
    dialogs.messages.clear();
    d.setValue("conta_db", "4111"); // typed in another case than the chart's is found
    d.setValue("conts_cr", "371");
    d.setValue("conta_cr", "371.mag");
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
    EXPECT_EQ(d.asString("moneda_db"), "Lei");
    EXPECT_EQ(d.asString("moneda_cr"), "Lei");
    // the debit amount in lei is copied to lei and credit
    d.setValue("valoare_db", Decimal::parse("100"));
    EXPECT_EQ(Decimal::parse(d.asString("valoare_lei")), Decimal::parse("100"));
    EXPECT_EQ(Decimal::parse(d.asString("valoare_cr")), Decimal::parse("100"));
    d.setValue("valoare_lei", Decimal::parse("99"));
    post(d);
    EXPECT_EQ(dialogs.messages, QStringList({"Atentie  valorile db,cr,lei nu sunt bine completate pt moneda Lei "}));
    EXPECT_TRUE(d.isEditing());
    dialogs.messages.clear();
    d.setValue("valoare_lei", Decimal::parse("100"));
    post(d);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
    EXPECT_EQ(scalar("select concat_ws(' ', scv, moneda_db, trim_scale(curs_db), trim_scale(curs_cr), dbcr) "
                     "from doc_contare where nr_doc = 'DSN1' and scv = 10"),
              "10 Lei 1 1 DB");

    // a currency posting: a debit of 0 has the rate 0; an empty amount is refused
    d.append();
    EXPECT_EQ(d.asString("scv"), "11");
    d.setValue("conts_db", "4111");
    d.setValue("conta_db", "4111.EUR");
    EXPECT_EQ(d.asString("moneda_db"), "EUR");
    d.setValue("conts_cr", "371");
    d.setValue("conta_cr", "371");
    d.setValue("valoare_db", Decimal::parse("0"));
    d.setValue("valoare_cr", Value());
    d.setValue("valoare_lei", Decimal::parse("50"));
    post(d);
    EXPECT_EQ(dialogs.messages, QStringList({"Valoare_db, Valoare_cr,Valoare_lei trebuie completate obligatoriu !"}));
    dialogs.messages.clear();
    d.setValue("valoare_cr", Decimal::parse("50"));
    post(d);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
    EXPECT_EQ(scalar("select concat_ws(' ', trim_scale(curs_db), trim_scale(curs_cr)) from doc_contare "
                     "where nr_doc = 'DSN1' and scv = 11"),
              "0 1");
    // a rate halfway between two cents goes up
    d.append();
    d.setValue("conts_db", "4111");
    d.setValue("conta_db", "4111.EUR");
    d.setValue("conts_cr", "371");
    d.setValue("conta_cr", "371");
    d.setValue("valoare_db", Decimal::parse("10"));
    d.setValue("valoare_cr", Decimal::parse("40"));
    d.setValue("valoare_lei", Decimal::parse("1.25"));
    post(d);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();
    EXPECT_EQ(scalar("select concat_ws(' ', trim_scale(curs_db), trim_scale(curs_cr)) from doc_contare "
                     "where nr_doc = 'DSN1' and scv = 12"),
              "0.13 0.03");
}

// The receipts generated from a delivery note: listed for the note, the
// chosen one printed by the receipt editor's own report.
TEST_F(DocSideTest, ReceiptsMadeFromANoteAreListedAndPrinted) {
    const DocumentKey note = doc("AVZ_C", d1, "DSA1", "S1", {{"A", "2", "10"}});
    doc("NIR", d2, "DSNIR1", "S2", {});
    doc("NIR", d2, "DSNIR2", "S2", {});
    doc("AVZ_C", d1, "DSA2", "S1", {{"A", "1", "10"}});
    // the note's receipt, and another note's
    db().execScript("insert into doc_creare (data_doc, tip_doc, nr_doc, data_doc_sursa, tip_doc_sursa, nr_doc_sursa) "
                    "values ('2026-11-03', 'NIR', 'DSNIR1', '2026-11-02', 'AVZ_C', 'DSA1'), "
                    "('2026-11-03', 'NIR', 'DSNIR2', '2026-11-02', 'AVZ_C', 'DSA2');");
    QStringList printed;
    TfrmNIR::setReportRunner([&](const report::Report& r, const report::ReportData& data) {
        const Dataset* h = data.connections.value("rvdscdoc");
        printed << r.name + " " + (h ? h->asString("nr_doc") : QString("-"));
    });
    auto& w = form<TfrmFurnizor_Nir_Asociat>();
    static_cast<DocumentSideWindow&>(w).openOn({note.dataDoc, note.tipDoc, note.nrDoc});
    w.showForm();
    ASSERT_EQ(w.grid().rowCount(), 1);
    ASSERT_TRUE(w.ds().locate("nr_doc", Value("DSNIR1")));
    EXPECT_TRUE(w.printCurrent());
    TfrmNIR::setReportRunner(nullptr);
    EXPECT_EQ(printed, QStringList({"NirNormal DSNIR1"}));
    // another note has none
    static_cast<DocumentSideWindow&>(w).openOn({d2, "AVZ_C", "NIMIC"});
    EXPECT_EQ(w.grid().rowCount(), 0);
    EXPECT_FALSE(w.printCurrent());
}

// The storno and postings viewers beside a document translate their captions
// when activated; the two header dialogs that prepare a new document keep
// their own.
TEST_F(DocSideTest, ViewersAreTranslatedTheHeaderDialogsAreNot) {
    // every label's text and every grid column's caption of a window
    auto captions = [](Form& w) {
        QStringList out;
        for (QLabel* l : w.findChildren<QLabel*>()) out << l->text();
        for (grid::GridWidget* g : w.findChildren<grid::GridWidget*>())
            for (int c = 0; c < g->grid().columnCount(); ++c) out << g->grid().column(c).caption;
        return out;
    };
    const struct {
        AnyWindowKey key;
        QString caption; // one of the window's own captions
        bool translated;
    } cases[] = {{win::TfrmDoc_Diminuate, "ValDimin", true},
                 {win::TfrmDoc_contare, "Explicatie", true},
                 {win::TfrmEmitBT, "Numar BT", false},
                 {win::TfrmCopiereDoc, "Numar Doc", false}};
    for (const auto& c : cases)
        db().execCommand("insert into den_frm_lang (lang, den, den_lang) values ('engleza', lower(:d), 'EN ' || :d) "
                         "on conflict (lang, den) do update set den_lang = excluded.den_lang",
                         {{"d", c.caption}});
    ts.profile().gLang = "engleza";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.name);
        Form& w = windowOf(c.key);
        ASSERT_TRUE(captions(w).contains(c.caption));
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&w, &activate);
        EXPECT_EQ(captions(w).contains("EN " + c.caption), c.translated);
        EXPECT_EQ(captions(w).contains(c.caption), !c.translated);
    }
}

} // namespace
