// An article typed (or scanned) into a line's Articol cell, in every document
// editor whose lines name an article: the line is filled as the cell's "..."
// fills it for the same article, the receipt's total takes the line's VAT and
// the operated receipt posts to the article's accounts; a text that names no
// article is refused and the line keeps what it had. Typed the way the
// operator types: the cell's editor, the keys, Enter.
#include "StockFixture.h"
#include "app/door/WindowRegistry.h"
#include "app/families/DocEditorWindow.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "delivery/FrmAVZ_C.h"
#include "invoices/FrmClientFacturiExterne.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "orders/FrmCmd_C.h"
#include "production/FrmNecesar.h"
#include "production/FrmStructuri.h"
#include "production/service/FrmProdReparatiiInService.h"
#include "stock/FrmBonConsum.h"
#include "stock/nir/FrmNIR.h"
#include "support/LineValues.h"
#include "support/OperatorSteps.h"
#include "support/PickRoad.h"
#include "support/WindowFixture.h"
#include <QStringList>
#include <functional>

using namespace qir;
using namespace qir::test;

namespace {
const QDate d2(2026, 11, 3);
const QString kSuport = QStringLiteral("Suport metalic SM-40");
const QString kRaft = QStringLiteral("Raft metalic RM-2"); // a finished product
Decimal D(const char* s) { return Decimal::parse(QString::fromLatin1(s)); }

class TypedArticleTest : public WindowTest<StockTest> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ts.profile().gNrZileCautare = 3650;
        ts.profile().gDaNuSchimbarePL = true;
        // the article with its purchase and expense accounts, its bar code and
        // its purchase price; a second article that shares a bar code
        db().execScript(R"(
insert into conta (conts, conta, den_conta) values ('371', '371.SM', 'Marfuri SM'), ('607', '607.SM', 'Cheltuieli SM'),
  ('707', '707.SM', 'Venituri SM')
on conflict do nothing;
insert into articol (articol, um, proc_tva, da_nu_stocabil, pret_vanz_lei) values
  ('Suport metalic SM-40', 'BUC', 21, true, 85) on conflict do nothing;
insert into articol (articol, um, proc_tva, da_nu_stocabil, da_nu_produs_finit) values
  ('Raft metalic RM-2', 'BUC', 21, true, true) on conflict do nothing;
update articol set conts_cump = '371', conta_cump = '371.SM', conts_chelt = '607', conta_chelt = '607.SM',
       conts_venit = '707', conta_venit = '707.SM',
       pret_intrare_lei = 60, cod_bare = '5941234000017', gr_chelt_ven_postc = null
 where articol = 'Suport metalic SM-40';
update articol set cod_bare = 'DUBLU-1' where articol = 'A';
update articol set cod_ean = 'DUBLU-1' where articol = 'B';
insert into partener (partener, da_nu_furnizor) values ('FURN', true) on conflict do nothing;
insert into partener (partener, politica_pret) values ('CLIENT TASTAT', null) on conflict do nothing;
update magazie set gestionar = 'QIR' where magazie = 'S1';
)");
    }

public:
    // The editor shown on the document.
    template <class W>
    W& openOn(const DocumentKey& k) {
        auto& w = form<W>();
        if (!w.isVisible()) w.showForm();
        w.show(k, OpenMode::Modeless);
        return w;
    }

protected:
    // A line added by the operator; its shown row.
    int newLine(TDocEditorWindow& w) {
        w.newLine();
        return w.linesGrid().grid().focusedRow();
    }
    // The line as the "..." fills it for the article chosen in the article list.
    QStringList pickedLine(TDocEditorWindow& w, const QString& articol) {
        lists[win::TfrmArticol] = searchAndChooseArticle(articol);
        const int row = newLine(w);
        EXPECT_TRUE(clickCellButton(w.linesGrid(), row, "articol"));
        EXPECT_EQ(w.lines().asString("articol"), articol);
        const QStringList picked = lineValues(w.lines());
        w.lines().cancel();
        return picked;
    }
    QString header(const DocumentKey& k, const QString& col) {
        return scalar(QString("select %1::text from doc where data_doc = :d and tip_doc = :t and nr_doc = :n").arg(col),
                      {{"d", k.dataDoc}, {"t", k.tipDoc}, {"n", k.nrDoc}});
    }
};

} // namespace

// The receipt: the typed article takes the unit, the VAT rate, the purchase
// price and the accounts the picker gives; the receipt's total then holds the
// line's VAT (2,541.00 + 2 x 100.00 + 21 % = 2,783.00, not 2,741.00) and the
// operated receipt posts the lot to the article's purchase account. A scanned
// bar code fills the same line.
TEST_F(TypedArticleTest, TheReceiptsTypedArticleIsTheArticlePicked) {
    const DocumentKey k = doc("NIR", d2, "NT1", "S1", {{"A", "1", "2541"}});
    db().execScript("update doc set partener = 'FURN' where tip_doc = 'NIR' and nr_doc = 'NT1';"
                    "update doc_poz set proc_tva = 0 where tip_doc = 'NIR' and nr_doc = 'NT1';");
    auto& w = openOn<TfrmNIR>(k);
    ASSERT_EQ(w.key().nrDoc, "NT1");
    const QStringList picked = pickedLine(w, kSuport);

    for (const QString& typed : {kSuport, QStringLiteral("5941234000017")}) {
        SCOPED_TRACE(typed.toStdString());
        const int row = newLine(w);
        ASSERT_TRUE(typeInCell(w.linesGrid(), row, "articol", typed));
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
        Dataset& l = w.lines();
        EXPECT_EQ(differences(lineValues(l), picked), QStringList());
        EXPECT_EQ(l.asString("articol"), kSuport);
        EXPECT_EQ(l.asString("um"), "BUC");
        EXPECT_EQ(l.value("proc_tva").asDecimal(), D("21"));
        EXPECT_EQ(l.asString("conts") + "/" + l.asString("conta"), "371/371.SM");
        EXPECT_EQ(l.value("pret").asDecimal(), D("60"));
        l.cancel();
    }
    // typed, then priced and counted by the operator, saved
    const int row = newLine(w);
    ASSERT_TRUE(typeInCell(w.linesGrid(), row, "articol", kSuport));
    w.lines().setValue("cant", D("2"));
    w.lines().setValue("pret", D("100"));
    w.saveLine();
    EXPECT_EQ(scalar("select um || '/' || trim_scale(proc_tva)::text || '/' || conts || '/' || conta from doc_poz "
                     "where tip_doc = 'NIR' and nr_doc = 'NT1' and scv = 2"),
              "BUC/21/371/371.SM");
    EXPECT_EQ(Decimal::parse(header(k, "val_mon")), D("2783"));
    EXPECT_EQ(Decimal::parse(header(k, "val_mon_tva")), D("42"));
    // operated: the lot of the typed line on the article's purchase account
    EXPECT_FALSE(scad(k));
    EXPECT_EQ(scalar("select conts || '/' || conta from doc_poz where tip_doc = 'NIR' and nr_doc = 'NT1' and scv = 2"),
              "371/371.SM");
    EXPECT_TRUE(ledgerViolations().isEmpty()) << ledgerViolations().join("\n").toStdString();
}

// A text that is no article (nor a bar code of one), or a bar code of two
// articles, is refused in the operator's words: the saved line keeps its
// article and every value, nothing is written; its twin, a real article typed
// over the same line, passes.
TEST_F(TypedArticleTest, ATextThatIsNoArticleIsRefusedAndTheLineKeepsWhatItHad) {
    const DocumentKey k = doc("NIR", d2, "NT2", "S1", {{"A", "3", "7"}});
    db().execScript("update doc set partener = 'FURN' where tip_doc = 'NIR' and nr_doc = 'NT2';"
                    "update doc_poz set um = 'BUC', proc_tva = 9 where tip_doc = 'NIR' and nr_doc = 'NT2';");
    auto& w = openOn<TfrmNIR>(k);
    ASSERT_EQ(w.key().nrDoc, "NT2");
    const QString before = snapshot();
    const QStringList shown = lineValues(w.lines());
    struct Case {
        const char *typed, *text;
    };
    for (const Case& c :
         std::vector<Case>{{"Suport metalic SM-4", "Articolul Suport metalic SM-4 nu exista"},
                           {"suport metalic sm-40", "Articolul suport metalic sm-40 nu exista"}, // the key, exactly
                           {"DUBLU-1", "Codul de bare DUBLU-1 apartine mai multor articole: A, B"}}) {
        SCOPED_TRACE(c.typed);
        dialogs.messages.clear();
        ASSERT_TRUE(typeInCell(w.linesGrid(), 0, "articol", c.typed));
        EXPECT_EQ(dialogs.messages, QStringList{c.text});
        EXPECT_EQ(w.lines().state(), DsState::Browse);
        EXPECT_EQ(lineValues(w.lines()), shown);
        EXPECT_EQ(w.linesGrid().grid().cell(0, w.linesGrid().grid().columnIndex("articol")).asString(), "A");
        EXPECT_EQ(snapshot(), before);
    }
    // the twin: the article itself over the same line
    dialogs.messages.clear();
    ASSERT_TRUE(typeInCell(w.linesGrid(), 0, "articol", kSuport));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    w.saveLine();
    EXPECT_EQ(scalar("select articol || '/' || um || '/' || trim_scale(proc_tva)::text || '/' || conts from doc_poz "
                     "where tip_doc = 'NIR' and nr_doc = 'NT2' and scv = 1"),
              kSuport + "/BUC/21/371");
    EXPECT_TRUE(ledgerViolations().isEmpty()) << ledgerViolations().join("\n").toStdString();
}

// Every other editor whose lines name an article: the typed key fills the
// line as its "..." does (every column the same), and a text that is no
// article is refused with the line as it was.
TEST_F(TypedArticleTest, EveryEditorFillsATypedArticleAsItsPickerDoes) {
    struct Case {
        const char* editor;
        const char* tip;
        std::function<TDocEditorWindow&(TypedArticleTest&, const DocumentKey&)> open;
    };
    const std::vector<Case> cases{
        {"consumption voucher", "BC",
         [](TypedArticleTest& t, const DocumentKey& k) -> TDocEditorWindow& { return t.openOn<TfrmBonConsum>(k); }},
        {"delivery note", "AVZ_C",
         [](TypedArticleTest& t, const DocumentKey& k) -> TDocEditorWindow& { return t.openOn<TfrmAVZ_C_>(k); }},
        {"older delivery note", "AVZ_C",
         [](TypedArticleTest& t, const DocumentKey& k) -> TDocEditorWindow& { return t.openOn<TfrmAVZ_C>(k); }},
        {"client order", "Cmd_C",
         [](TypedArticleTest& t, const DocumentKey& k) -> TDocEditorWindow& { return t.openOn<TfrmCmd_C>(k); }},
        {"invoice", "FactCI",
         [](TypedArticleTest& t, const DocumentKey& k) -> TDocEditorWindow& {
             return t.openOn<TfrmClientFacturiInterne_pg>(k);
         }},
        {"older invoice", "FactCI",
         [](TypedArticleTest& t, const DocumentKey& k) -> TDocEditorWindow& {
             return t.openOn<TfrmClientFacturiInterne>(k);
         }},
        {"export invoice", "FactCE",
         [](TypedArticleTest& t, const DocumentKey& k) -> TDocEditorWindow& {
             return t.openOn<TfrmClientFacturiExterne>(k);
         }},
        {"materials needs", "NecCom",
         [](TypedArticleTest& t, const DocumentKey& k) -> TDocEditorWindow& {
             return t.openOn<TfrmNecesarComanda>(k);
         }},
        {"repair sheet", "RepServ",
         [](TypedArticleTest& t, const DocumentKey& k) -> TDocEditorWindow& {
             return t.openOn<TfrmProdReparatiiInService>(k);
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.editor);
        const QString nr = QString("TT%1").arg(++n);
        const DocumentKey k = doc(c.tip, QDate::currentDate(), nr, "S1", {{"A", "1", "5"}});
        db().execCommand("update doc set partener = 'CLIENT TASTAT', emitent = 'QIR', operator = 'QIR' "
                         "where tip_doc = :t and nr_doc = :n",
                         {{"t", c.tip}, {"n", nr}});
        TDocEditorWindow& w = c.open(*this, k);
        ASSERT_EQ(w.key().nrDoc, nr);
        dialogs.messages.clear();
        const QStringList picked = pickedLine(w, kSuport);
        ASSERT_TRUE(picked.contains("um=BUC")) << picked.join(", ").toStdString();
        // a billed line names the article's revenue account, the one its invoice's note credits
        if (QStringList{"AVZ_C", "FactCI", "FactCE"}.contains(c.tip))
            EXPECT_TRUE(picked.contains("conts_venit=707") && picked.contains("conta_venit=707.SM"))
                << picked.join(", ").toStdString();

        const int row = newLine(w);
        ASSERT_TRUE(typeInCell(w.linesGrid(), row, "articol", kSuport));
        EXPECT_EQ(differences(lineValues(w.lines()), picked), QStringList());
        w.lines().cancel();

        // refused over the saved line: its values kept
        ASSERT_TRUE(w.lines().locate("scv", 1));
        const QStringList shown = lineValues(w.lines());
        const QString before = snapshot();
        dialogs.messages.clear();
        ASSERT_TRUE(typeInCell(w.linesGrid(), w.linesGrid().grid().focusedRow(), "articol", "Nu e articol"));
        EXPECT_EQ(dialogs.messages, QStringList{"Articolul Nu e articol nu exista"});
        EXPECT_EQ(lineValues(w.lines()), shown);
        EXPECT_EQ(snapshot(), before);
        destroyAllForms();
    }
    EXPECT_TRUE(ledgerViolations().isEmpty()) << ledgerViolations().join("\n").toStdString();
}

// The grids beside the editors whose rows name an article: the repair
// sheet's materials, the structure window's products and components. The
// typed article fills the row as the cell's "..." does (its unit included,
// every column the same), the row is saved with the unit, and a text that is
// no article is refused with the saved row as it was.
TEST_F(TypedArticleTest, EveryGridBesideTheEditorsFillsATypedArticleAsItsPickerDoes) {
    // the grid, its rows, the article's column and what its row needs besides to be saved
    struct Site {
        grid::GridWidget* grid = nullptr;
        Dataset* rows = nullptr;
        QString column;
        std::function<void(Dataset&)> complete;
        QString saved; // the saved row's "article/unit" (:a the article)
    };
    struct Case {
        const char* name;
        QString articol;
        std::function<Site()> open;
    };
    const auto cant = [](Dataset& d) { d.setValue("cant", D("2")); };
    // the row's values but the moment a new row is stamped with
    const auto values = [](const Dataset& d) {
        QStringList v = lineValues(d);
        v.removeIf([](const QString& f) { return f.startsWith("data_timp_crt="); });
        return v;
    };
    const std::vector<Case> cases{
        {"repair sheet's materials", kSuport,
         [&] {
             const DocumentKey k = doc("RepServ", QDate::currentDate(), "TG1", "S1", {{"A", "1", "5"}});
             db().execCommand("update doc set partener = 'CLIENT TASTAT', emitent = 'QIR', operator = 'QIR', "
                                "magazie_dest = 'S1' where tip_doc = 'RepServ' and nr_doc = 'TG1'");
             auto& w = openOn<TfrmProdReparatiiInService>(k);
             EXPECT_EQ(w.key().nrDoc, "TG1");
             return Site{&w.gridMateriale(), &w.dsMateriale(), "articol", cant,
                         "select articol || '/' || um from doc_poz_component where nr_doc = 'TG1' and articol = :a"};
         }},
        {"structure's product", kRaft,
         [] {
             auto& w = form<TfrmStructuri>();
             w.showForm();
             return Site{w.gridProdus, w.dsProdus, "produs", nullptr,
                         "select produs || '/' || um from produs where produs = :a"};
         }},
        // a component of the product just saved
        {"structure's component", kSuport,
         [&] {
             auto& w = form<TfrmStructuri>();
             w.showForm();
             EXPECT_TRUE(w.dsProdus->locate("produs", Value(kRaft)));
             return Site{w.gridStructura, w.dsStructura, "articol_component", cant,
                         "select articol_component || '/' || um from structura where articol_component = :a"};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        const Site site = c.open();
        ASSERT_TRUE(site.grid && site.rows);
        grid::GridWidget& g = *site.grid;
        Dataset& rows = *site.rows;
        QToolButton* insert = navButton(g, grid::NavInsert);
        ASSERT_TRUE(insert);

        // the row the "..." fills
        lists[win::TfrmArticol] = searchAndChooseArticle(c.articol);
        QTest::mouseClick(insert, Qt::LeftButton);
        ASSERT_EQ(rows.state(), DsState::Insert);
        ASSERT_TRUE(clickCellButton(g, g.grid().focusedRow(), site.column));
        ASSERT_EQ(rows.asString(site.column), c.articol);
        const QStringList picked = values(rows);
        rows.cancel();
        ASSERT_TRUE(picked.contains("um=BUC")) << picked.join(", ").toStdString();

        // typed: the same row, saved with its unit
        QTest::mouseClick(insert, Qt::LeftButton);
        ASSERT_EQ(rows.state(), DsState::Insert);
        ASSERT_TRUE(typeInCell(g, g.grid().focusedRow(), site.column, c.articol));
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
        EXPECT_EQ(differences(values(rows), picked), QStringList());
        if (site.complete) site.complete(rows);
        QToolButton* post = navButton(g, grid::NavPost);
        ASSERT_TRUE(post);
        QTest::mouseClick(post, Qt::LeftButton);
        EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("; ").toStdString();
        EXPECT_EQ(scalar(site.saved, {{"a", c.articol}}), c.articol + "/BUC");
        if (rows.isEditing()) {
            ADD_FAILURE() << "the row was not saved";
            rows.cancel();
            continue;
        }

        // refused over the saved row: its values kept, nothing written
        ASSERT_TRUE(rows.locate(site.column, Value(c.articol)));
        const QStringList shown = lineValues(rows);
        const QString before = scalar(site.saved, {{"a", c.articol}});
        dialogs.messages.clear();
        if (!g.grid().column(site.column)->newRowOnly) {
            ASSERT_TRUE(typeInCell(g, g.grid().focusedRow(), site.column, "Nu e articol"));
            EXPECT_EQ(dialogs.messages, QStringList{"Articolul Nu e articol nu exista"});
        }
        if (rows.isEditing()) rows.cancel();
        EXPECT_EQ(lineValues(rows), shown);
        EXPECT_EQ(scalar(site.saved, {{"a", c.articol}}), before);
    }
    destroyAllForms();
    EXPECT_TRUE(ledgerViolations().isEmpty()) << ledgerViolations().join("\n").toStdString();
}
