// The invoice editors' shared small windows and the commands around them,
// driven as the operator drives them: the rates window after the currency
// picker, the works window beside the editors, the sales channels of the
// lines, the one-invoice window of other windows, the black copy, the
// storno look-up of the older editor, the check of the receipt templates,
// the discount of one line and the gate of the direct collections. Every
// test ends with the ledger check (DocDbTest); those that write money also
// check that the header's totals are the lines' and what is left to collect.
#include "documents/DocFixture.h"
#include "app/door/WindowRegistry.h"
#include "app/families/CodeListWindow.h"
#include "app/families/QueryWindow.h"
#include "core/Dialogs.h"
#include "app/door/keys/InvoicesKeys.h"
#include "app/door/keys/StockKeys.h"
#include "invoices/FacturaWindows.h"
#include "invoices/FrmClientFacturiExterne.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "invoices/InvoicePrintService.h"
#include "invoices/InvoiceService.h"
#include "core/report/ReportEngine.h"
#include "core/report/ReportLayout.h"
#include "invoices/dialogs/FrmDispozitieIncasare.h"
#include "invoices/dialogs/FrmLucrari.h"
#include "invoices/dialogs/FrmMonedaCurs.h"
#include "orders/lookups/FrmListeComenzi.h"
#include "support/OperatorSteps.h"
#include "support/PdfText.h"
#include "support/PickRoad.h"
#include "support/WindowFixture.h"
#include "support/HandTotals.h"
#include "support/RowCompare.h"
#include "support/SessionWait.h"
#include <QAction>
#include <QDateEdit>
#include <QDialog>
#include <QMenu>
#include <QTreeView>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace qir;
using namespace qir::test;


namespace {

const QDate kData(2026, 11, 2);
Decimal D(const char* s) { return Decimal::parse(QString::fromLatin1(s)); }

// The lines' menu of the older editor as the operator reaches it: a double
// click on the current line pops it up at the grid's top-left corner and the
// entry of `path` ("Detalii articol > Componenta") is clicked. False when the
// menu did not pop up or has no such entry.
TfrmClientFacturiInterne& older(TfrmClientFacturiInterne_pg& w) { return static_cast<TfrmClientFacturiInterne&>(w); }

bool lineMenuClick(TfrmClientFacturiInterne_pg& editor, const QString& path) {
    auto& w = static_cast<TfrmClientFacturiInterne&>(editor);
    grid::GridWidget& g = w.linesGrid();
    QTreeView* v = g.view();
    const QModelIndex idx = cellIndex(g, g.grid().focusedRow(), "articol");
    v->scrollTo(idx);
    const QRect r = v->visualRect(idx);
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(r.left() + 4, r.center().y()));
    QMenu* m = w.lineMenu();
    if (!m || !m->isVisible()) return false;
    EXPECT_EQ(v->indexWidget(idx), nullptr) << "the double click opens the menu, not the cell";
    QAction* entry = nullptr;
    const QStringList parts = path.split(" > ");
    QMenu* in = m;
    for (const QString& part : parts) {
        entry = nullptr;
        for (QAction* a : in->actions())
            if (a->text() == part) entry = a;
        if (!entry) break;
        if (entry->menu()) in = entry->menu();
    }
    m->hide();
    if (!entry || entry->menu()) return false;
    entry->trigger();
    return true;
}

class SharedDialogsTest : public WindowTest<DocDbTest> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ts.profile().gDaNuSchimbarePL = true;
        db().execScript(R"(
insert into moneda (moneda) values ('EUR'), ('USD') on conflict do nothing;
insert into partener (partener) values ('Client D') on conflict do nothing;
insert into articol (articol, um, proc_tva, da_nu_stocabil) values ('Marfa', 'BUC', 19, true) on conflict do nothing;
insert into loc (loc) values ('L vechi'), ('L comanda'), ('L ales') on conflict do nothing;
insert into com_int (com_int, loc) values ('C1', 'L comanda') on conflict do nothing;
insert into sursa_finantare (sursa_finantare) values ('Buget') on conflict do nothing;
insert into eu_punct_lucru (eu_punct_lucru) values ('PL Procesare') on conflict do nothing;
)");
    }
    // An invoice of 'Client D' of kind `tip` with lines of Marfa at `prices` (quantity 2).
    // An invoice in `moneda` (a foreign one at the rate 4.97).
    void invoice(const QString& nr, const QStringList& prices = {}, const QString& tip = "FactCI",
                 const QString& moneda = "Lei") {
        db().execCommand(
            "insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, "
            "tip_doc_fel, da_nu_emis_calculator, loc) values (:d, :t, :nr, 'QIR', 'QIR', 'Client D', :m::text, "
            "case when :m::text = 'Lei' then 1 else 4.97 end, 'Intern', true, 'L vechi')",
            {{"d", kData}, {"t", tip}, {"nr", nr}, {"m", moneda}});
        int scv = 0;
        for (const QString& p : prices)
            db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) "
                             "values (:d, :t, :nr, :scv, 'Marfa', 'BUC', 2, :p::numeric, 19)",
                             {{"d", kData}, {"t", tip}, {"nr", nr}, {"scv", ++scv}, {"p", p}});
    }
    QString stored(const QString& nr, const QString& column, const QString& tip = "FactCI") {
        return head(kData.toString(Qt::ISODate), tip, nr, column);
    }
    TfrmClientFacturiInterne_pg& open(FciGeneration g, const QString& nr) {
        TfrmClientFacturiInterne_pg& w = g == FciGeneration::Older
                                             ? static_cast<TfrmClientFacturiInterne_pg&>(form<TfrmClientFacturiInterne>())
                                             : form<TfrmClientFacturiInterne_pg>();
        w.show({kData, "FactCI", nr}, OpenMode::Modeless);
        return w;
    }
    // The header's totals are those of its lines, rounded as the database rounds each line,
    // and the rest to collect is the total less what was collected.
    void expectTotalsOfLines(const QString& nr) {
        const Result r = db().exec(
            "select d.val_mon_marfa, d.data_doc, d.val_mon, "
            "d.val_mon_marfa + d.val_mon_tva, o_incas_rest_factura(d.data_doc, d.tip_doc, d.nr_doc, false), "
            "d.val_mon - d.val_mon_inc + d.val_mon_pl from doc d where (d.data_doc, d.tip_doc, d.nr_doc) = (:d, "
            "'FactCI', :n)",
            {{"d", kData}, {"n", nr}});
        ASSERT_EQ(r.rowCount(), 1);
        EXPECT_EQ(r.value(0, 0).asDecimal(), test::handGoodsValue(db(), r.value(0, 1).asDate(), "FactCI", nr))
            << "goods value against its lines";
        EXPECT_EQ(r.value(0, 2).asDecimal(), r.value(0, 3).asDecimal()) << "total against goods and VAT";
        EXPECT_EQ(r.value(0, 4).asDecimal(), r.value(0, 5).asDecimal()) << "rest to collect";
    }
    void closeEditors() {
        for (TfrmClientFacturiInterne_pg* w :
             {static_cast<TfrmClientFacturiInterne_pg*>(existingForm<TfrmClientFacturiInterne>()),
              static_cast<TfrmClientFacturiInterne_pg*>(existingForm<TfrmClientFacturiInterne_UnDoc>()),
              existingForm<TfrmClientFacturiInterne_pg>()}) {
            if (!w) continue;
            if (w->lines().isEditing()) w->lines().cancel();
            if (w->header().isEditing()) w->header().cancel();
            w->close();
        }
    }
    long long rates(const QString& moneda) {
        return db()
            .scalar("select count(*) from curs where moneda = :m and data_curs = :d", {{"m", moneda}, {"d", kData}})
            .asInt64();
    }
};

// ----------------------------------------------------------------- the rates window

TEST_F(SharedDialogsTest, ACurrencyWithoutARateAsksForItOnceInTheRatesWindow) {
    const QString kCompletati = "Completati cursul valutar al monedei la data documentului!";
    struct Case {
        FciGeneration gen;
        const char* nr;
        bool typesAndSaves; // the operator types the rate and saves it, then "Ok"; else Cancel
        const char* moneda; // the header afterwards
        const char* curs;
        QStringList messages;
    };
    const auto O = FciGeneration::Older;
    const auto N = FciGeneration::Newer;
    for (const Case& c : std::vector<Case>{
             {N, "R1", false, "Lei", "1", {kCompletati, kCompletati}},
             {N, "R2", true, "EUR", "4.97", {kCompletati}},
             {O, "R3", false, "Lei", "1", {kCompletati, "Completati cursul monedei facturii la data facturii !"}},
             {O, "R4", true, "EUR", "4.97", {kCompletati}}}) {
        SCOPED_TRACE(c.nr);
        db().execCommand("delete from curs where moneda = 'EUR'");
        invoice(c.nr);
        TfrmClientFacturiInterne_pg& w = open(c.gen, c.nr);
        ASSERT_TRUE(w.hasDocument());
        dialogs.messages.clear();
        modalsShown.clear();
        lists[win::TfrmMoneda] = [](Form& f) {
            auto& l = dynamic_cast<TCodeListWindow&>(f);
            return test::chooseRow("moneda", "EUR", l.okButton()->text())(f);
        };
        QString shownMoneda, shownData;
        int shownRows = -1;
        lists[win::TfrmMonedaCurs] = [&](Form& f) {
            auto& r = dynamic_cast<TfrmMonedaCurs&>(f);
            // one row started for exactly the invoice's date and the chosen currency
            shownRows = r.ds().recordCount();
            shownMoneda = r.ds().asString("moneda");
            shownData = r.ds().value("data_curs").asDate().toString(Qt::ISODate);
            if (!c.typesAndSaves) return int(QDialog::Rejected);
            r.ds().setValue("curs_bnr", D("4.97"));
            r.ds().post();
            return test::pressListOk(f) ? r.result() : int(QDialog::Rejected);
        };
        ASSERT_TRUE(w.runPicker(DocPart::Header, "moneda"));
        EXPECT_EQ(modalsShown, QStringList({"TfrmMoneda", "TfrmMonedaCurs"}));
        EXPECT_EQ(shownRows, 1);
        EXPECT_EQ(shownMoneda, "EUR");
        EXPECT_EQ(shownData, "2026-11-02");
        EXPECT_EQ(dialogs.messages, c.messages);
        EXPECT_EQ(w.header().asString("moneda"), c.moneda);
        EXPECT_EQ(w.header().value("curs").asDecimal(), D(c.curs));
        EXPECT_EQ(rates("EUR"), c.typesAndSaves ? 1 : 0) << "a cancelled row is not stored";
        w.cancelHeader();
        // asked again: the stored rate is taken directly, nothing shown or added
        if (c.typesAndSaves) {
            modalsShown.clear();
            dialogs.messages.clear();
            ASSERT_TRUE(w.runPicker(DocPart::Header, "moneda"));
            EXPECT_EQ(modalsShown, QStringList({"TfrmMoneda"}));
            EXPECT_TRUE(dialogs.messages.isEmpty());
            EXPECT_EQ(w.header().value("curs").asDecimal(), D("4.97"));
            EXPECT_EQ(rates("EUR"), 1);
            w.cancelHeader();
        }
        closeEditors();
    }
}

TEST_F(SharedDialogsTest, TheRatesWindowKeepsAnUnsavedRowAndTheExportInvoiceAsksToo) {
    // the window refuses to close over a row typed and not saved
    auto& r = form<TfrmMonedaCurs>();
    lists[win::TfrmMonedaCurs] = [&](Form& f) {
        auto& m = dynamic_cast<TfrmMonedaCurs&>(f);
        EXPECT_TRUE(m.ds().isEditing());
        dialogs.messages.clear();
        EXPECT_FALSE(m.close());
        EXPECT_EQ(dialogs.messages, QStringList({"Apasati Commit sau RollBack.."}));
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(r.rateAt("USD", kData).has_value());
    EXPECT_FALSE(r.ds().isEditing());
    EXPECT_EQ(rates("USD"), 0);

    // the export invoice: a currency without a rate opens the same window
    db().execCommand("insert into partener (partener) values ('Client Extern') on conflict do nothing");
    invoice("E1", {}, "FactCE", "EUR");
    auto& e = form<TfrmClientFacturiExterne>();
    e.show({kData, "FactCE", "E1"}, OpenMode::Modeless);
    ASSERT_TRUE(e.hasDocument());
    lists[win::TfrmMoneda] = [](Form& f) {
        auto& l = dynamic_cast<TCodeListWindow&>(f);
        return test::chooseRow("moneda", "USD", l.okButton()->text())(f);
    };
    lists[win::TfrmMonedaCurs] = [&](Form& f) {
        auto& m = dynamic_cast<TfrmMonedaCurs&>(f);
        m.ds().setValue("curs_bnr", D("4.5"));
        m.ds().post();
        return test::pressListOk(f) ? m.result() : int(QDialog::Rejected);
    };
    modalsShown.clear();
    ASSERT_TRUE(e.runPicker(DocPart::Header, "moneda"));
    EXPECT_EQ(modalsShown, QStringList({"TfrmMoneda", "TfrmMonedaCurs"}));
    EXPECT_EQ(e.header().asString("moneda"), "USD");
    EXPECT_EQ(e.header().value("curs").asDecimal(), D("4.5"));
    EXPECT_EQ(rates("USD"), 1);
    e.cancelHeader();
    e.close();
}

// ----------------------------------------------------------------- the works window

TEST_F(SharedDialogsTest, TheWorksWindowWritesTheHeaderOfTheEditorThatOpenedIt) {
    invoice("W1");
    invoice("W2", {}, "FactCE");
    TfrmClientFacturiInterne_pg& older = open(FciGeneration::Older, "W1");
    ASSERT_TRUE(older.runMenuItem("Lucrari/Comenzi"));
    auto* lucrari = existingForm<TfrmLucrari>();
    ASSERT_NE(lucrari, nullptr);
    EXPECT_TRUE(lucrari->isVisible());
    EXPECT_EQ(lucrari->box("loc")->text(), "L vechi");

    struct Pick {
        const char* field; // the box whose "..." is pressed
        AnyWindowKey list;
        const char* listField;
        const char* choice;
    };
    // a cancelled pick writes nothing
    modalsShown.clear();
    QTest::mouseClick(lucrari->button("com_int"), Qt::LeftButton);
    EXPECT_EQ(modalsShown, QStringList({"TfrmCom_int"}));
    EXPECT_FALSE(older.header().isEditing());
    // every button writes its field(s); the order replaces the location already set
    for (const Pick& p : std::vector<Pick>{{"com_int", win::TfrmCom_int, "com_int", "C1"},
                                           {"sursa_finantare", win::TfrmSursaFinantare, "sursa_finantare", "Buget"},
                                           {"eu_punct_lucru_procesare", win::TfrmEu_punct_lucru_lookup,
                                            "eu_punct_lucru", "PL Procesare"}}) {
        lists[p.list] = [p](Form& f) {
            // a list that starts empty until searched (the internal orders) is read whole
            auto& l = dynamic_cast<TCodeListWindow&>(f);
            if (!l.ds().isActive() || l.ds().isEmpty()) {
                l.ds().close();
                l.ds().setSql("select * from " + l.codeListSpec().table);
                l.ds().open();
            }
            return test::chooseRow(QString::fromLatin1(p.listField), QString::fromLatin1(p.choice))(f);
        };
        QTest::mouseClick(lucrari->button(p.field), Qt::LeftButton);
        EXPECT_EQ(older.header().asString(p.field), p.choice) << p.field;
    }
    EXPECT_EQ(older.header().asString("loc"), "L comanda");
    EXPECT_EQ(lucrari->box("com_int")->text(), "C1");
    older.saveHeader();
    EXPECT_EQ(stored("W1", "com_int"), "C1");
    EXPECT_EQ(stored("W1", "loc"), "L comanda");
    EXPECT_EQ(stored("W1", "sursa_finantare"), "Buget");
    EXPECT_EQ(stored("W1", "eu_punct_lucru_procesare"), "PL Procesare");
    // the vehicle list: the internal invoice is put in edit for the number only after an "Ok"
    QTest::mouseClick(lucrari->button("nr_inv"), Qt::LeftButton);
    EXPECT_FALSE(older.header().isEditing());

    // opened from the export invoice it writes the export invoice, and its vehicle list always edits
    auto& e = form<TfrmClientFacturiExterne>();
    e.show({kData, "FactCE", "W2"}, OpenMode::Modeless);
    ASSERT_TRUE(e.runMenuItem("Lucrari/Comenzi"));
    EXPECT_EQ(lucrari->opener(), TfrmLucrari::Opener::ExportInvoice);
    lists[win::TfrmLoc] = test::chooseRow("loc", "L ales");
    QTest::mouseClick(lucrari->button("loc"), Qt::LeftButton);
    EXPECT_EQ(e.header().asString("loc"), "L ales");
    QTest::keyClicks(lucrari->box("nr_inv"), "7");
    e.saveHeader();
    EXPECT_EQ(stored("W2", "loc", "FactCE"), "L ales");
    EXPECT_EQ(Decimal::parse(stored("W2", "nr_inv", "FactCE")), D("7"));
    EXPECT_EQ(stored("W1", "loc"), "L comanda") << "the internal invoice is left as it was";
    QTest::mouseClick(lucrari->button("nr_inv"), Qt::LeftButton);
    EXPECT_TRUE(e.header().isEditing());
    e.cancelHeader();
    e.close();
    // the older editor hides the window as it closes
    older.runMenuItem("Lucrari/Comenzi");
    closeEditors();
    EXPECT_FALSE(lucrari->isVisible());
}

// ----------------------------------------------------------------- sales channels

TEST_F(SharedDialogsTest, TheLinesSalesChannelIsPickedFromItsListWithItsGroup) {
    db().execScript("insert into gr_canal_vanzare values ('Retail');"
                    "insert into canal_vanzare values ('Magazin', 'Retail'), ('Online', null);");
    invoice("K1", {"10"});
    for (FciGeneration g : {FciGeneration::Newer, FciGeneration::Older}) {
        TfrmClientFacturiInterne_pg& w = open(g, "K1");
        lists[win::TfrmCanal_vanzare] = [](Form& f) {
            auto& l = dynamic_cast<TCodeListWindow&>(f);
            return test::chooseRow("canal_vanzare", "Magazin", l.okButton()->text())(f);
        };
        modalsShown.clear();
        ASSERT_TRUE(w.runPicker(DocPart::Lines, "canal_vanzare"));
        EXPECT_EQ(modalsShown, QStringList({"TfrmCanal_vanzare"}));
        w.saveLine();
        EXPECT_EQ(db().scalar("select canal_vanzare from doc_poz where nr_doc = 'K1'").asString(), "Magazin");
        db().execCommand("update doc_poz set canal_vanzare = null where nr_doc = 'K1'");
        closeEditors();
    }
    // the channel's group from the group list; a group in use is renamed into its channels
    auto& c = form<TfrmCanal_vanzare>();
    c.showForm();
    ASSERT_TRUE(c.ds().locate("canal_vanzare", Value("Online")));
    lists[win::TfrmGr_canal_vanzare] = [](Form& f) {
        auto& l = dynamic_cast<TCodeListWindow&>(f);
        return test::chooseRow("gr_canal_vanzare", "Retail", l.okButton()->text())(f);
    };
    ASSERT_TRUE(c.runPicker("gr_canal_vanzare"));
    c.ds().post();
    db().execCommand("update gr_canal_vanzare set gr_canal_vanzare = 'Vanzare directa'");
    EXPECT_EQ(db().scalar("select string_agg(gr_canal_vanzare, ',') from canal_vanzare").asString(),
              "Vanzare directa,Vanzare directa");
    c.close();
}

// ----------------------------------------------------------------- one invoice beside the editor

TEST_F(SharedDialogsTest, TheOneInvoiceWindowShowsItsInvoiceBesideTheMainEditor) {
    invoice("U1", {"10"});
    invoice("U2", {"20"});
    TfrmClientFacturiInterne_pg& main = open(FciGeneration::Older, "U1");
    contractOf<DocumentEditorWindow>(win::TfrmClientFacturiInterne_UnDoc)
        .show({kData, "FactCI", "U2"}, OpenMode::Modeless);
    auto* one = existingForm<TfrmClientFacturiInterne_UnDoc>();
    ASSERT_NE(one, nullptr);
    EXPECT_NE(static_cast<void*>(one), static_cast<void*>(&main));
    EXPECT_EQ(one->header().asString("nr_doc"), "U2");
    EXPECT_EQ(main.header().asString("nr_doc"), "U1") << "the main editor is not disturbed";
    EXPECT_TRUE(main.isVisible());
    // its own rules: a pending edit holds it
    one->header().edit();
    one->header().setValue("obs_txt", "x");
    EXPECT_FALSE(one->close());
    one->cancelHeader();
    EXPECT_TRUE(one->close());
    EXPECT_FALSE(one->header().isActive()) << "closing closes its invoice";
    EXPECT_EQ(main.header().asString("nr_doc"), "U1");
    closeEditors();
}

// ----------------------------------------------------------------- copies and storno links

TEST_F(SharedDialogsTest, TheBlackCopyRepeatsTheInvoiceAndTheOlderEditorNamesAFailure) {
    invoice("N1", {"10.05", "3"});
    struct Case {
        FciGeneration gen;
        const char* nr; // the copy's number typed in the copy dialog
        const char* error; // the error's text, empty when the copy is made
    };
    for (const Case& c : std::vector<Case>{
             {FciGeneration::Newer, "N2", ""},
             {FciGeneration::Older, "N3", ""},
             {FciGeneration::Newer, "N1", "Documentul FactCI N1 din 02.11.2026 exista deja"},
             {FciGeneration::Older, "N1", "nu s-a copiat documentul, eroare=Documentul FactCI N1 din 02.11.2026 exista "
                                          "deja"}}) {
        SCOPED_TRACE(c.nr);
        TfrmClientFacturiInterne_pg& w = open(c.gen, "N1");
        lists[win::TfrmClientFactCop] = [&c](Form& f) {
            auto& cop = dynamic_cast<TfrmClientFactCop&>(f);
            cop.dsCop().setValue("data_doc", kData);
            cop.dsCop().setValue("nr_doc", QString::fromLatin1(c.nr));
            return int(QDialog::Accepted);
        };
        QString error;
        try {
            w.copiere(false);
        } catch (const std::exception& e) {
            error = QString::fromStdString(e.what());
        }
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.error))) << error.toStdString();
        if (*c.error) {
            EXPECT_EQ(w.header().asString("nr_doc"), "N1") << "the editor stays on the invoice";
        } else {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            EXPECT_EQ(w.header().asString("nr_doc"), c.nr) << "the editor shows the copy";
            // the same lines, the same quantities (not reversed), the same total
            EXPECT_EQ(stored(c.nr, "val_mon"), stored("N1", "val_mon"));
            EXPECT_EQ(count(QString("select count(*) from doc_poz where nr_doc = '%1' and cant > 0").arg(c.nr)), 2);
            EXPECT_EQ(count(QString("select count(*) from doc_creare where nr_doc = '%1'").arg(c.nr)), 0);
            expectTotalsOfLines(c.nr);
        }
        closeEditors();
    }
}

// The black and the red copy, made through the menu and the copy dialog's
// Ok: header and lines are the source's in every column but those listed.
TEST_F(SharedDialogsTest, TheCopiesRepeatEveryColumnButWhatTheyRenewOrReverse) {
    invoice("S1", {"10.05", "3"});
    db().execCommand("update doc set obs_txt = 'de copiat', com_int = 'C1', sursa_finantare = 'Buget', "
                     "eu_punct_lucru = 'PL Procesare', data_scadenta = data_doc + 30 where nr_doc = 'S1'");
    db().execCommand("update doc_poz set detaliu_articol = 'detaliu', loc = 'L ales' where nr_doc = 'S1'");
    struct Case {
        const char* command;
        const char* nr;
        QStringList header, line;
    };
    // a new invoice: its own key and id
    const QStringList renewed{"doc_id", "nr_doc"};
    for (const Case& c : std::vector<Case>{
             {"Negru", "S2", renewed, {"nr_doc"}},
             // the red one names the invoice it reverses (header and each line) and
             // reverses quantities, hence totals
             {"Rosu",
              "S3",
              renewed + QStringList{"data_doc_baza", "nr_doc_baza", "tip_doc_baza", "val_mon", "val_mon_marfa",
                                    "val_mon_tva"},
              {"cant", "data_doc_initial", "nr_doc", "nr_doc_initial", "scv_initial", "tip_doc_initial"}}}) {
        SCOPED_TRACE(c.command);
        TfrmClientFacturiInterne_pg& w = open(FciGeneration::Newer, "S1");
        lists[win::TfrmClientFactCop] = [&c](Form& f) {
            auto& cop = dynamic_cast<TfrmClientFactCop&>(f);
            cop.dsCop().setValue("data_doc", kData);
            cop.dsCop().setValue("nr_doc", QString::fromLatin1(c.nr));
            return int(QDialog::Accepted);
        };
        ASSERT_TRUE(w.runMenuItem(c.command));
        const QMap<QString, QString> head =
            test::differingColumns(db(), "doc", "tip_doc = 'FactCI' and nr_doc = 'S1'",
                                   QString("tip_doc = 'FactCI' and nr_doc = '%1'").arg(c.nr));
        QStringList expected = c.header;
        expected.sort();
        EXPECT_EQ(head.keys(), expected) << test::describe(head).toStdString();
        const QMap<QString, QString> line =
            test::differingColumns(db(), "doc_poz", "tip_doc = 'FactCI' and nr_doc = 'S1' and scv = 2",
                                   QString("tip_doc = 'FactCI' and nr_doc = '%1' and scv = 2").arg(c.nr));
        EXPECT_EQ(line.keys(), c.line) << test::describe(line).toStdString();
        closeEditors();
    }
}

// "Copiere Factura" proposes the number "0": accepted as proposed, the red
// copy (and the black one) takes the next number of the invoice's series, as
// a new invoice does, in both editors; no invoice is numbered "0". A number
// typed over the proposal is kept (above). While another operator saves a
// new invoice of the series, the copy waits for it and takes the number after.
TEST_F(SharedDialogsTest, TheCopysProposedNumberZeroTakesTheNextNumberOfTheSeries) {
    invoice("Z0", {"10"});
    auto next = [this] {
        return db()
            .scalar("select vser_nr_doc from o_gen_calc_nr_doc('FactCI', 'QIR', null, :d)", {{"d", kData}})
            .asString();
    };
    struct Case {
        FciGeneration gen;
        const char* command;
        const char* source;
        const char* cant; // the copy's quantity
    };
    int n = 0;
    for (const Case& c : std::vector<Case>{{FciGeneration::Newer, "Rosu", "Z0", "-2"},
                                           {FciGeneration::Older, "Negru", "Z0", "2"}}) {
        SCOPED_TRACE(c.command);
        const QString expected = next();
        ASSERT_NE(expected, "0");
        TfrmClientFacturiInterne_pg& w = open(c.gen, c.source);
        QString proposed;
        lists[win::TfrmClientFactCop] = [&proposed](Form& f) {
            auto& cop = dynamic_cast<TfrmClientFactCop&>(f);
            proposed = cop.numberEdit()->text();
            cop.dateEdit()->setDate(kData);
            return int(QDialog::Accepted);
        };
        w.copiere(QString(c.command) == "Rosu"); // "Copiere Factura" -> c.command
        EXPECT_EQ(proposed, "0");
        EXPECT_EQ(w.header().asString("nr_doc"), expected) << "the editor shows the copy";
        EXPECT_EQ(stored(expected, "tip_doc_fel"), "Intern");
        EXPECT_EQ(count(QString("select count(*) from doc_poz where tip_doc = 'FactCI' and nr_doc = '%1' "
                                "and cant = %2")
                            .arg(expected, c.cant)),
                  1);
        EXPECT_EQ(count("select count(*) from doc where nr_doc = '0'"), 0);
        closeEditors();
        ++n;
    }
    ASSERT_EQ(n, 2);

    // two operators: a new invoice of the series saved in another session
    // that has not committed yet; the copy waits for it, then takes the next
    const QString first = next();
    auto other = newConnection();
    other->execCommand("begin");
    const QString taken = other->scalar("insert into doc (data_doc, tip_doc, emitent, operator, partener, moneda, "
                                        "curs) values (:d, 'FactCI', 'QIR', 'QIR', 'Client D', 'Lei', 1) "
                                        "returning nr_doc",
                                        {{"d", kData}})
                              .asString();
    EXPECT_EQ(taken, first);
    auto copier = newConnection();
    const int pid = backendPid(*copier);
    QString copy;
    SessionThread second([&] {
        copy = invoices::InvoiceService(*copier).copyRedBlack(kData, "0", {kData, "FactCI", "Z0"}, Value("QIR"),
                                                               Value(), false);
    });
    EXPECT_TRUE(waitsForLock(db(), pid, second.finished())) << "the copy waits for the series";
    other->execCommand("commit");
    EXPECT_EQ(second.join(), std::nullopt);
    EXPECT_EQ(db().scalar("select o_nr_doc_numar(:c) = o_nr_doc_numar(:f) + 1", {{"c", copy}, {"f", first}})
                  .asBool(),
              true)
        << copy.toStdString() << " after " << first.toStdString();
    EXPECT_EQ(count(QString("select count(*) from doc where tip_doc = 'FactCI' and nr_doc in ('%1', '%2')")
                        .arg(first, copy)),
              2);
}

TEST_F(SharedDialogsTest, TheOlderEditorLinksARedInvoiceThroughItsOwnLookUp) {
    db().execScript("insert into partener (partener) values ('Alt client') on conflict do nothing;");
    invoice("B1", {"100"});
    invoice("B2", {"10"});
    invoice("B3", {"10"}, "FactCI", "EUR");
    invoice("Z1", {"-40"});
    db().execCommand("update doc set partener = 'Alt client' where nr_doc = 'B2'");
    TfrmClientFacturiInterne_pg& w = open(FciGeneration::Older, "Z1");
    QStringList listed, columns;
    lists[win::TfrmDoc_Dimin_pg] = [&](Form& f) {
        auto& d = dynamic_cast<TfrmDoc_Dimin_pg&>(f);
        EXPECT_TRUE(d.pickBlackDocument());
        d.dsDimin().post();
        return int(QDialog::Accepted);
    };
    lists[win::TfrmDoc_LookUp] = [&](Form& f) {
        auto& q = dynamic_cast<TQueryWindow&>(f);
        for (int r = 0; r < q.ds().recordCount(); ++r) listed << q.ds().valueAt(r, "nr_doc").asString();
        columns = q.ds().fieldNames();
        return test::chooseRow("nr_doc", "B1")(f);
    };
    modalsShown.clear();
    w.diminueaza();
    EXPECT_EQ(modalsShown, QStringList({"TfrmDoc_Dimin_pg", "TfrmDoc_LookUp"}));
    // the partner's other documents of the kind and currency, not the red one itself
    EXPECT_EQ(listed, QStringList({"B1"}));
    EXPECT_EQ(columns, QStringList({"data_doc", "tip_doc", "nr_doc", "rest", "conts_doc", "conta_doc",
                                    "eu_punct_lucru"}));
    EXPECT_EQ(db().scalar("select val_dimin from doc_dimin where nr_doc_rosu = 'Z1' and nr_doc_negru = 'B1'")
                  .asDecimal(),
              D("95.2"));
    closeEditors();
}

// ----------------------------------------------------------------- receipt templates

TEST_F(SharedDialogsTest, AReceiptTemplateIsRefusedUntilACashReceiptSettlesTheInvoice) {
    invoice("T1", {"50"});
    auto check = [this](const QString& nr) -> QString {
        try {
            invoices::InvoicePrintService(db()).checkReceiptTemplate({kData, "FactCI", nr});
        } catch (const DbError& e) {
            return e.message();
        }
        return {};
    };
    const QString refused = "Factura nu este incasata, nu se poate lista tipizatul de factura cu chitanta!";
    EXPECT_EQ(check("T1"), refused);
    EXPECT_TRUE(check("T9").startsWith("Documentul FactCI T9 din 02.11.2026 nu exista"));
    // a cash receipt settling part of it lets it print; cancelled, it no longer does
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, val_mon)
values ('2026-11-02', 'Ch_INC', 'CH1', 'QIR', 'Client D', 'Lei', 1, 20);
insert into doc_fin (data_doc_com, tip_doc_com, nr_doc_com, data_doc_fin, tip_doc_fin, nr_doc_fin, val_fin, val_com)
values ('2026-11-02', 'FactCI', 'T1', '2026-11-02', 'Ch_INC', 'CH1', 20, 20);
)");
    EXPECT_EQ(check("T1"), "");
    db().execCommand("update doc set data_anulare = now() where nr_doc = 'CH1'");
    EXPECT_EQ(check("T1"), refused);
    for (const char* t : {"RL_Fact_Ch", "Prompt_Fact_Ch", "Prompt_Val_R_Ch"})
        EXPECT_TRUE(invoices::InvoicePrintService::isReceiptTemplate(QString::fromLatin1(t))) << t;
    EXPECT_FALSE(invoices::InvoicePrintService::isReceiptTemplate("FacturaCI"));
}

// ----------------------------------------------------------------- the discount of one line

// The copy's date and number (the dialog the invoice shares with the delivery
// note): what is typed in the boxes is what the caller reads; the row and the
// boxes show the same values; every showing proposes again.
TEST_F(SharedDialogsTest, TheCopyDialogReadsWhatIsTypedAndProposesAtEveryShowing) {
    auto& c = form<TfrmClientFactCop>();
    QStringList proposed;
    lists[win::TfrmClientFactCop] = [&proposed](Form& f) {
        auto& d = dynamic_cast<TfrmClientFactCop&>(f);
        proposed << d.dateEdit()->date().toString(Qt::ISODate) + " " + d.numberEdit()->text();
        d.numberEdit()->clear();
        QTest::keyClicks(d.numberEdit(), " N7 ");
        d.dateEdit()->setDate(kData);
        EXPECT_EQ(d.dsCop().asString("nr_doc"), " N7 ");
        EXPECT_EQ(d.dsCop().asDate("data_doc"), kData);
        return int(QDialog::Accepted);
    };
    ASSERT_EQ(c.showModal(), int(QDialog::Accepted));
    EXPECT_EQ(c.target().dataDoc, kData);
    EXPECT_EQ(c.target().nrDoc, "N7");
    // shown again: today and "0" again; a value set on the row shows in its box
    lists[win::TfrmClientFactCop] = [&proposed](Form& f) {
        auto& d = dynamic_cast<TfrmClientFactCop&>(f);
        proposed << d.dateEdit()->date().toString(Qt::ISODate) + " " + d.numberEdit()->text();
        d.dsCop().setValue("nr_doc", "R9");
        EXPECT_EQ(d.numberEdit()->text(), "R9");
        return int(QDialog::Accepted);
    };
    ASSERT_EQ(c.showModal(), int(QDialog::Accepted));
    EXPECT_EQ(c.target().nrDoc, "R9");
    const QString today = QDate::currentDate().toString(Qt::ISODate) + " 0";
    EXPECT_EQ(proposed, QStringList({today, today}));
}

// "Este Diminuata" of the older editor: the red invoices that reduce the
// current one, in the older editors' list, modally; the newer editor keeps its
// own list beside it.
TEST_F(SharedDialogsTest, TheOlderEditorListsTheReductionsModally) {
    invoice("B1", {"10"});
    invoice("R1", {"-1"});
    db().execCommand("insert into doc_dimin (data_doc_rosu, tip_doc_rosu, nr_doc_rosu, data_doc_negru, tip_doc_negru, "
                     "nr_doc_negru, val_dimin) values (:d, 'FactCI', 'R1', :d, 'FactCI', 'B1', 1.19)",
                     {{"d", kData}});
    QStringList rows;
    lists[win::TfrmDoc_Diminuate] = [&rows](Form& f) {
        auto& d = dynamic_cast<TCodeListWindow&>(f);
        for (int i = 0; d.ds().isActive() && i < d.ds().recordCount(); ++i)
            rows << d.ds().valueAt(i, "nr_doc_rosu").asString() + " " +
                        d.ds().valueAt(i, "val_dimin").asDecimal().rounded(2).toString();
        return int(QDialog::Rejected);
    };
    TfrmClientFacturiInterne_pg& w = open(FciGeneration::Older, "B1");
    modalsShown.clear();
    ASSERT_TRUE(w.runMenuItem("Este Diminuata"));
    EXPECT_EQ(modalsShown, QStringList{win::TfrmDoc_Diminuate.className()});
    EXPECT_EQ(rows, QStringList{"R1 1.19"});
    EXPECT_EQ(existingForm<TfrmDocDiminuate>(), nullptr);
    // the list changes nothing: the black invoice's rest is its total less the reduction
    EXPECT_EQ(invoices::InvoiceService(db()).restToCollect({kData, "FactCI", "B1"}),
              db().scalar("select val_mon - 1.19 from doc where nr_doc = 'B1'").asDecimal());
    closeEditors();
}

// The older editor's lines' menu: a double click pops it up; "Detalii articol" >
// "Componenta" shows the components of the line double-clicked, without waiting.
TEST_F(SharedDialogsTest, ADoubleClickOnTheLinesPopsUpTheLinesMenu) {
    invoice("K1", {"10", "3"});
    db().execCommand("insert into doc_poz_component (data_doc, tip_doc, nr_doc, scv, scv_component, articol, um, cant) "
                     "values (:d, 'FactCI', 'K1', 2, 1, 'Marfa', 'BUC', 5)",
                     {{"d", kData}});
    TfrmClientFacturiInterne_pg& w = open(FciGeneration::Older, "K1");
    if (!w.isVisible()) w.showForm();
    ASSERT_TRUE(w.lines().locate("scv", Value(2)));
    ASSERT_TRUE(lineMenuClick(w, "Detalii articol > Componenta"));
    auto* c = existingForm<TfrmDoc_poz_component>();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isVisible());
    EXPECT_FALSE(c->isModal());
    ASSERT_TRUE(c->dsDoc_poz_component().isActive());
    EXPECT_EQ(c->dsDoc_poz_component().recordCount(), 1);
    EXPECT_EQ(c->dsDoc_poz_component().value("scv").asInt(), 2);
    c->close();
    // the entries of the lines are not the invoice's
    for (const char* e : {"Componenta", "Aplicare Discount", "Detalii articol"})
        EXPECT_FALSE(w.menuCaptions().contains(QString::fromLatin1(e))) << e;
    closeEditors();
}

TEST_F(SharedDialogsTest, TheDiscountOfOneLineLowersOnlyItsPriceAndKeepsTheTotalsAndTheRest) {
    invoice("L1", {"10.05", "3"});
    TfrmClientFacturiInterne_pg& w = open(FciGeneration::Older, "L1");
    QString typed = "10";
    int answer = QDialog::Accepted;
    lists[win::TfrmClientDiscount] = [&](Form& f) {
        auto* applied = f.findChild<QLineEdit*>("edProcDiscountAplicat");
        if (!applied) return int(QDialog::Rejected);
        applied->setText(typed);
        return answer;
    };
    // Cancel: nothing
    answer = QDialog::Rejected;
    ASSERT_TRUE(w.lines().locate("scv", Value(1)));
    EXPECT_FALSE(w.menuCaptions().contains("Aplicare Discount")) << "a line's entry, not the invoice's";
    ASSERT_TRUE(lineMenuClick(w, "Aplicare Discount"));
    EXPECT_EQ(db().scalar("select pret from doc_poz where nr_doc = 'L1' and scv = 1").asDecimal(), D("10.05"));
    EXPECT_EQ(stored("L1", "proc_discount_aplicat"), "");
    // Ok: the first line at 10.05 - 10 % = 9.045, a half cent, to the even cent 9.04; the second untouched
    answer = QDialog::Accepted;
    ASSERT_TRUE(w.lines().locate("scv", Value(1)));
    ASSERT_TRUE(lineMenuClick(w, "Aplicare Discount"));
    EXPECT_EQ(db().scalar("select pret from doc_poz where nr_doc = 'L1' and scv = 1").asDecimal(), D("9.04"));
    EXPECT_EQ(db().scalar("select pret from doc_poz where nr_doc = 'L1' and scv = 2").asDecimal(), D("3"));
    EXPECT_EQ(Decimal::parse(stored("L1", "proc_discount_aplicat")), D("10"));
    EXPECT_EQ(w.lines().value("scv").asInt(), 1) << "the editor stays on the line";
    EXPECT_EQ(w.header().value("val_mon_marfa").asDecimal(), D("24.08"));
    expectTotalsOfLines("L1");
    // a collection, then the rest follows a second discount
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, val_mon)
values ('2026-11-02', 'Ch_INC', 'CH2', 'QIR', 'Client D', 'Lei', 1, 5);
insert into doc_fin (data_doc_com, tip_doc_com, nr_doc_com, data_doc_fin, tip_doc_fin, nr_doc_fin, val_fin, val_com)
values ('2026-11-02', 'FactCI', 'L1', '2026-11-02', 'Ch_INC', 'CH2', 5, 5);
)");
    ASSERT_TRUE(w.lines().locate("scv", Value(2)));
    typed = "50";
    ASSERT_TRUE(older(w).runLineMenuItem("Aplicare Discount"));
    EXPECT_EQ(db().scalar("select pret from doc_poz where nr_doc = 'L1' and scv = 2").asDecimal(), D("1.5"));
    expectTotalsOfLines("L1");
    EXPECT_EQ(invoices::InvoiceService(db()).restToCollect({kData, "FactCI", "L1"}),
              db().scalar("select val_mon - 5 from doc where nr_doc = 'L1'").asDecimal());
    // refused by percentage and by state, changing nothing
    typed = "0";
    dialogs.messages.clear();
    EXPECT_FALSE(older(w).runLineMenuItem("Aplicare Discount"));
    EXPECT_EQ(dialogs.messages, QStringList({"Procentul de discount trebuie sa fie intre 0 si 100!"}));
    closeEditors();
    // (each state tried in a transaction rolled back: a cancellation is final once committed, and a
    // collected invoice is not cancelled: its collection goes first)
    for (const char* set : {"data_listare = now()", "data_anulare = now()"}) {
        db().begin();
        db().execCommand("delete from doc_fin where tip_doc_com = 'FactCI' and nr_doc_com = 'L1'");
        db().execCommand(QString("update doc set %1 where nr_doc = 'L1'").arg(set));
        try {
            invoices::InvoiceService(db()).discountLine({kData, "FactCI", "L1"}, 1, D("10"));
            ADD_FAILURE() << set << " accepted";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), "Operatiune interzisa pe Facturi Emise pe calculator si Listate sau Facturi "
                                   "Operate in Stoc sau Facturi Anulate")
                << set;
        }
        db().rollback();
    }
    EXPECT_EQ(db().scalar("select pret from doc_poz where nr_doc = 'L1' and scv = 1").asDecimal(), D("9.04"));
    expectTotalsOfLines("L1");
}

// ----------------------------------------------------------------- the orders of the print menu

TEST_F(SharedDialogsTest, TheCashCollectionOrderPrintsWhatIsStillToCollect) {
    invoice("O1", {"10.05", "3"});
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, val_mon)
values ('2026-11-02', 'Ch_INC', 'CH5', 'QIR', 'Client D', 'Lei', 1, 5);
insert into doc_fin (data_doc_com, tip_doc_com, nr_doc_com, data_doc_fin, tip_doc_fin, nr_doc_fin, val_fin, val_com)
values ('2026-11-02', 'FactCI', 'O1', '2026-11-02', 'Ch_INC', 'CH5', 5, 5);
)");
    QTemporaryDir dir;
    QStringList printed;
    QString text;
    TfrmDispozitieIncasare::setReportRunner([&](const report::Report& r, const report::ReportData& d) {
        printed << r.name;
        const QString path = dir.filePath(r.name + ".pdf");
        report::writeReport(r, d, report::OutputFormat::Pdf, path);
        text = test::pdfText(path);
    });
    TfrmClientFacturiInterne_pg& w = open(FciGeneration::Older, "O1");
    // no template of the kind: the project's own order
    ASSERT_TRUE(w.runMenuItem("Print Disp. Incasare"));
    ASSERT_TRUE(w.runMenuItem("Disp.Livrare"));
    EXPECT_EQ(printed, QStringList({"DispozitieIncasare", "DispozitieLivrareNorme"}));
    // the order's amounts are the invoice's: 2 x 10.05 + 2 x 3 = 26.10, VAT 3.82 + 1.14, total 31.06, 5 collected
    ASSERT_TRUE(w.runMenuItem("Print Disp. Incasare"));
    text.replace(',', '.');
    EXPECT_TRUE(text.contains("Total factura: 31.06 Lei")) << text.toStdString();
    EXPECT_TRUE(text.contains("Suma de incasat: 26.06 Lei")) << text.toStdString();
    EXPECT_EQ(invoices::InvoiceService(db()).restToCollect({kData, "FactCI", "O1"}), D("26.06"));
    expectTotalsOfLines("O1");
    // a pending edit refuses the print
    w.header().edit();
    w.header().setValue("obs_txt", "x");
    printed.clear();
    dialogs.messages.clear();
    w.runMenuItem("Print Disp. Incasare");
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(dialogs.messages, QStringList({"Tastati Commit sau RollBack"}));
    w.cancelHeader();
    TfrmDispozitieIncasare::setReportRunner(nullptr);
    closeEditors();
}

// ----------------------------------------------------------------- direct collections

TEST_F(SharedDialogsTest, DirectCollectionsAreOfferedOnlyWhileSomethingIsLeftToCollect) {
    invoice("I1", {"50"});
    invoice("I2", {"50"});
    db().execCommand("update doc set tip_doc_fel = 'Taxare Inversa' where nr_doc = 'I2'");
    for (FciGeneration g : {FciGeneration::Newer, FciGeneration::Older}) {
        TfrmClientFacturiInterne_pg& w = open(g, "I1");
        dialogs.messages.clear();
        const QStringList items = w.incasariDirecte();
        EXPECT_TRUE(items.contains("Chitante"));
        EXPECT_TRUE(items.contains("Carduri"));
        EXPECT_EQ(items.contains("Bon Casa DUDE"), g == FciGeneration::Newer);
        EXPECT_TRUE(dialogs.messages.isEmpty());
        // an edit pending
        w.header().edit();
        w.header().setValue("obs_txt", "x");
        EXPECT_TRUE(w.incasariDirecte().isEmpty());
        EXPECT_EQ(dialogs.messages, QStringList({"Acceptati intai modificarile de pe factura!"}));
        w.cancelHeader();
        closeEditors();
    }
    // collected to the last cent: the reverse-charge invoice counts its goods value only
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, val_mon) values
  ('2026-11-02', 'Ch_INC', 'CH3', 'QIR', 'Client D', 'Lei', 1, 119),
  ('2026-11-02', 'Ch_INC', 'CH4', 'QIR', 'Client D', 'Lei', 1, 100);
insert into doc_fin (data_doc_com, tip_doc_com, nr_doc_com, data_doc_fin, tip_doc_fin, nr_doc_fin, val_fin, val_com)
values ('2026-11-02', 'FactCI', 'I1', '2026-11-02', 'Ch_INC', 'CH3', 119, 119),
       ('2026-11-02', 'FactCI', 'I2', '2026-11-02', 'Ch_INC', 'CH4', 100, 100);
)");
    for (const char* nr : {"I1", "I2"}) {
        TfrmClientFacturiInterne_pg& w = open(FciGeneration::Older, nr);
        dialogs.messages.clear();
        EXPECT_TRUE(w.incasariDirecte().isEmpty()) << nr;
        EXPECT_EQ(dialogs.messages, QStringList({"Nu se mai pot face incasari pe aceasta factura!"})) << nr;
        EXPECT_TRUE(invoices::InvoiceService(db()).restToCollect({kData, "FactCI", nr}).isZero());
        closeEditors();
    }
}

} // namespace

namespace {

// ----------------------------------------------------------------- every window the editors reach

TEST_F(SharedDialogsTest, EveryPickerAndMenuEntryOfBothEditorsReachesAWindowOfThisBuild) {
    invoice("P1", {"10", "20"});
    // lists that belong to the master-data and order areas' own windows
    const QStringList elsewhere = {"TfrmDiscountAlteTransport", "TfrmDiscount_alte_ambalare", "TfrmObiect_urm_chelt"};
    // entries that talk to outside services, printers or files: their windows are tested with their fakes
    const QStringList outside = {"Transmit", "AWB",   "Import",  "Mail", "FTP",     "Print", "Listare", "Bon",
                                 "DocProcess", "TECNET", "EDINET", "Scanat", "DSV", "Export", "SPV", "XML",
                                 "Fiscal", "B_CasaF", "Relistare", "e-Factura", "Stergere data", "Split", "ANAF", "Curier", "Fan", "DPD",
                                 "NEMO", "URGENT", "Memex", "Tecnet", "QZ"};
    for (FciGeneration g : {FciGeneration::Newer, FciGeneration::Older}) {
        SCOPED_TRACE(g == FciGeneration::Older ? "older" : "newer");
        TfrmClientFacturiInterne_pg& w = open(g, "P1");
        ASSERT_TRUE(w.hasDocument());
        QStringList missing;
        for (const DocPicker& p : w.docSpec().pickers) {
            if (!p.request) continue;
            const PickRequest r = p.request(w);
            if (!isAvailable(r.list) && !elsewhere.contains(r.list.className()))
                missing << p.field + " -> " + r.list.className();
        }
        EXPECT_TRUE(missing.isEmpty()) << missing.join(", ").toStdString();
        // every menu entry and command on the invoice, every list and question refused
        for (int i = 0; i < 300; ++i) {
            dialogs.answers.enqueue(false);
            dialogs.cancelAnswers.enqueue(-1);
            dialogs.textAnswers.enqueue(std::nullopt);
            dialogs.numberAnswers.enqueue(std::nullopt);
            dialogs.fileAnswers.enqueue(QString());
        }
        dialogs.messages.clear();
        QStringList run;
        auto skipped = [&](const QString& caption) {
            for (const QString& o : outside)
                if (caption.contains(o, Qt::CaseInsensitive)) return true;
            return false;
        };
        for (const DocCommand& c : w.docSpec().menu)
            if (!skipped(c.caption)) {
                run << c.caption;
                w.runMenuItem(c.caption);
                for (Form* f : {static_cast<Form*>(existingForm<TfrmLucrari>())})
                    if (f) f->hide();
                if (w.header().isEditing()) w.cancelHeader();
                if (w.lines().isEditing()) w.lines().cancel();
                if (!w.hasDocument() || w.header().asString("nr_doc") != "P1") w.show({kData, "FactCI", "P1"},
                                                                                      OpenMode::Modeless);
            }
        QStringList pending;
        for (const QString& m : dialogs.messages)
            if (m.contains("nu este inca disponibila")) pending << m;
        EXPECT_TRUE(pending.isEmpty()) << pending.join(" | ").toStdString();
        EXPECT_GT(run.size(), 20);
        dialogs.answers.clear();
        dialogs.cancelAnswers.clear();
        dialogs.textAnswers.clear();
        dialogs.numberAnswers.clear();
        dialogs.fileAnswers.clear();
        closeEditors();
    }
}

} // namespace
