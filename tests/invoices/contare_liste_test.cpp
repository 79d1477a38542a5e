// The small windows of the postings: the account picker by pattern and
// currency, the sales-journal columns, the uncertain-client accounts of an
// invoice and the post-calculation split of an invoice line (its pasted
// import all or nothing), reached from the invoice editor and its posting
// dialog.
#include "app/families/CodeListWindow.h"
#include "core/grid/GridView.h"
#include "documents/DocFixture.h"
#include "invoices/FrmClientFacturiExterne.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "invoices/FrmGarInCont.h"
#include "invoices/FrmClientiContare.h"
#include "invoices/FrmContareListe.h"
#include "support/PickRoad.h"
#include "support/WindowFixture.h"
#include <QDialog>

using namespace qir;
using namespace qir::test;

namespace {

const QDate kData(2026, 3, 20);

class PostingListsTest : public WindowTest<DocDbTest> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        db().execScript(R"(
insert into moneda (moneda) values ('EUR'), ('USD') on conflict do nothing;
insert into conta (conts, conta, den_conta, moneda) values
  ('4111', '4111.L', 'Clienti lei', 'Lei'), ('4111', '4111.E', 'Clienti EUR', 'EUR'),
  ('4111', '4111.U', 'Clienti USD', 'USD'), ('401', '401.E', 'Furnizori EUR', 'EUR'),
  ('4118', '4118', 'Clienti incerti', 'Lei'), ('707', '707', 'Venituri', 'Lei')
on conflict do nothing;
insert into col_jurnal_v (col_jurnal_v, den_col_jurnal_v, da_nu_jurn_v, discontinued) values
  (7, 'Livrari scutite', true, false), (8, 'Coloana veche', true, true), (9, 'Doar cumparari', false, false);
insert into partener (partener) values ('Client Liste') on conflict do nothing;
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs) values
  ('2026-03-20', 'FactCI', 'L1', qir_emitent(), 'Client Liste', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-03-20', 'FactCI', 'L1', 1, 'A', 'BUC', 4, 25.5, 19);
)");
    }
    TfrmClientFacturiInterne_pg& open() {
        auto& w = form<TfrmClientFacturiInterne_pg>();
        if (!w.isVisible()) w.showForm();
        w.show({kData, "FactCI", "L1"}, OpenMode::Modeless);
        return w;
    }
    // The rows a grid shows, as text of one column.
    static QStringList shown(TCodeListWindow& l, const char* field) {
        QStringList out;
        for (int i = 0; i < l.grid().rowCount(); ++i) out << l.ds().valueAt(l.grid().datasetRow(i), field).asString();
        return out;
    }
};

TEST_F(PostingListsTest, TheAccountPickerByPatternAndCurrency) {
    QStringList listed;
    lists[win::TfrmConta_part] = [&](Form& f) {
        auto& p = dynamic_cast<TfrmConta_part&>(f);
        listed.clear();
        for (int i = 0; i < p.ds().recordCount(); ++i)
            listed << p.ds().valueAt(i, "conts").asString() + " " + p.ds().valueAt(i, "conta").asString() + " " +
                          p.ds().valueAt(i, "moneda").asString();
        // the operator clicks 4111.E and presses "Ok" (when the list shows it)
        grid::GridWidget* g = test::pickGridOf(f, "conta");
        if (!g || test::shownRowOf(*g, "conta", "4111.E") < 0) return int(QDialog::Rejected);
        return test::chooseRow("conta", "4111.E")(f);
    };
    const std::optional<PickedRow> p = pick({win::TfrmConta_part, {.conts = "411%", .moneda = "EUR"}});
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->value("conts").asString() + " " + p->value("conta").asString(), "4111 4111.E");
    // the 411 accounts in EUR and in Lei, not those of another currency or pattern
    auto check = [&](const char* pattern) {
        EXPECT_FALSE(listed.isEmpty());
        for (const QString& l : listed) {
            EXPECT_TRUE(l.startsWith(pattern)) << l.toStdString();
            EXPECT_TRUE(l.endsWith(" EUR") || l.endsWith(" Lei")) << l.toStdString();
        }
    };
    check("411");
    EXPECT_TRUE(listed.contains("4111 4111.E EUR") && listed.contains("4111 4111.L Lei"));
    EXPECT_FALSE(listed.contains("4111 4111.U USD"));
    // through the contract, as the other areas reach it (no 4111.E there: not chosen)
    EXPECT_FALSE(pick({win::TfrmConta_part, {.conts = "40%", .moneda = "EUR"}}).has_value());
    check("40");
    EXPECT_TRUE(listed.contains("401 401.E EUR"));
}

TEST_F(PostingListsTest, TheJournalColumnsFromThePostingDialog) {
    auto& cols = form<TfrmCol_Jurn_V>();
    int shownRows = -1;
    QStringList visible;
    lists[win::TfrmCol_Jurn_V] = [&](Form& f) {
        auto& l = dynamic_cast<TCodeListWindow&>(f);
        visible = shown(l, "col_jurnal_v");
        shownRows = l.ds().recordCount();
        return test::chooseRow("col_jurnal_v", "7")(f);
    };
    auto& d = form<TfrmClienti_Contare_pg>();
    d.openOnInvoice({kData, "FactCI", "L1"});
    ASSERT_TRUE(d.pickInto("col_jurnal_v"));
    // the sales columns, the discontinued one hidden by the grid
    EXPECT_EQ(shownRows, 2);
    EXPECT_EQ(visible, QStringList{"7"});
    EXPECT_EQ(d.header().asInt("col_jurnal_v"), 7);
    d.post();
    EXPECT_EQ(db().scalar("select col_jurnal_v from doc where nr_doc = 'L1'").asInt(), 7);
    // closing over an edit is refused with its text
    cols.showForm();
    cols.ds().append();
    cols.ds().setValue("col_jurnal_v", 10);
    dialogs.messages.clear();
    cols.close();
    EXPECT_EQ(dialogs.messages, QStringList{"Apasati Commit sau RollBack.."});
    EXPECT_TRUE(cols.isVisible());
    cols.ds().post();
    EXPECT_EQ(db().scalar("select da_nu_jurn_v from col_jurnal_v where col_jurnal_v = 10").asBool(), true);
}

TEST_F(PostingListsTest, TheUncertainClientAccountsOfAnInvoice) {
    auto& w = open();
    w.runMenuItem("Client Incert");
    auto& u = form<TfrmDoc_cl_incert>();
    ASSERT_TRUE(u.isVisible()); // modeless
    EXPECT_FALSE(modalsShown.contains("TfrmDoc_cl_incert"));
    // a new row: the invoice's key and today; the account from the chart is saved at once
    u.ds().append();
    u.ds().setValue("data_cl_incert", QDate(2026, 3, 25));
    lists[win::TfrmConta] = test::chooseRow("conta", "4118");
    ASSERT_TRUE(u.runPicker("conts_cl_incert"));
    EXPECT_FALSE(u.ds().isEditing());
    EXPECT_EQ(
        db().scalar("select data_cl_incert || ' ' || conts_cl_incert || ' ' || conta_cl_incert from doc_cl_incert "
                    "where nr_doc = 'L1' and tip_doc = 'FactCI'")
            .asString(),
        "2026-03-25 4118 4118");
    // closing over an edit is refused with its text; without one the window closes
    u.ds().edit();
    u.ds().setValue("data_cl_incert", QDate(2026, 3, 26));
    dialogs.messages.clear();
    u.close();
    EXPECT_EQ(dialogs.messages, QStringList{"Apasati Commit sau RollBack"});
    EXPECT_TRUE(u.isVisible());
    u.ds().cancel();
    u.close();
    EXPECT_FALSE(u.isVisible());
}

TEST_F(PostingListsTest, ThePostCalculationSplitOfALineAndItsImport) {
    db().execScript(R"(
insert into loc (loc) values ('L-ATELIER') on conflict do nothing;
insert into com_int (com_int, loc) values ('CMD-7', 'L-ATELIER') on conflict do nothing;
insert into gr_chelt_ven_postc (gr_chelt_ven_postc) values ('GR-SERV') on conflict do nothing;
insert into obiect_urm_chelt (nr_obiect, loc, com_int, gr_chelt_ven_postc, discontinued) values
  ('OB1', 'L-ATELIER', 'CMD-7', 'GR-SERV', false), ('OB2', null, null, null, false), ('OB9', null, null, null, true);
)");
    auto& w = open();
    w.runMenuItem("PostcalculNivel3");
    auto& p = form<TfrmDoc_poz_det_postc>();
    ASSERT_TRUE(p.isVisible());
    EXPECT_EQ(p.lineTotal(), Decimal::parse("102")); // 4 x 25.5
    auto rows = [&] {
        return db()
            .scalar("select string_agg(scv_det || ':' || nr_obiect || ':' || val_mon::numeric(12,2) || ':' || "
                    "coalesce(com_int, '-') || '/' || coalesce(loc, '-') || '/' || coalesce(gr_chelt_ven_postc, '-'), "
                    "' ' order by scv_det) from doc_poz_det_postc where nr_doc = 'L1'")
            .asString();
    };
    p.importLines("OB1\t60.5\r\nOB2\t41.5\r\n\r\n");
    EXPECT_EQ(rows(), "1:OB1:60.50:CMD-7/L-ATELIER/GR-SERV 2:OB2:41.50:-/-/-");
    EXPECT_EQ(p.ds().recordCount(), 2);
    // a missing or discontinued object, or a value that is no number: nothing of that paste is added
    for (const auto& [paste, text] :
         {std::pair{"OB2\t1\nOB7\t2\n", "Obiectul OB7 nu este introdus in baza de date!"},
          std::pair{"OB1\t1\nOB9\t2\n", "Obiectul OB9 nu este introdus in baza de date!"},
          std::pair{"OB1\t1\nOB2\tdoi\n", "Valoarea \"doi\" a obiectului OB2 nu este un numar!"}}) {
        dialogs.messages.clear();
        runGuarded([&] { p.importLines(paste); });
        EXPECT_TRUE(dialogs.messages.join("|").startsWith(text)) << dialogs.messages.join("|").toStdString();
        EXPECT_EQ(rows(), "1:OB1:60.50:CMD-7/L-ATELIER/GR-SERV 2:OB2:41.50:-/-/-") << paste;
    }
    // a row typed in the grid continues the numbering, its key from the line
    p.ds().append();
    p.ds().setValue("nr_obiect", "OB2");
    p.ds().setValue("val_mon", Decimal::parse("0"));
    p.ds().post();
    EXPECT_EQ(db().scalar("select max(scv_det) from doc_poz_det_postc where nr_doc = 'L1' and scv = 1").asInt(), 3);
}

TEST_F(PostingListsTest, TheGuaranteesInAccountOfAnExportInvoice) {
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs) values
  ('2026-03-20', 'FactCE', 'G1', qir_emitent(), 'Client Liste', 'EUR', 5),
  ('2026-03-21', 'Ch_INC', 'I1', qir_emitent(), 'Client Liste', 'Lei', 1);
insert into gar_in_cont (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_mon_gar,
                         data_scadenta_gar) values
  ('2026-03-21', 'Ch_INC', 'I1', '2026-03-20', 'FactCE', 'G1', 50, '2026-09-30'),
  (null, null, null, '2026-03-20', 'FactCE', 'G1', 25, '2026-12-31');
)");
    auto& w = form<TfrmClientFacturiExterne>();
    w.show({kData, "FactCE", "G1"}, OpenMode::Modeless);
    w.runMenuItem("Garantii in Cont");
    auto& g = form<TfrmGar_in_cont>();
    ASSERT_TRUE(g.isVisible()); // modeless
    EXPECT_EQ(g.ds().recordCount(), 2);
    EXPECT_EQ(g.positionText(), "Inreg. 1 din 2");
    g.ds().next();
    EXPECT_EQ(g.positionText(), "Inreg. 2 din 2");
    // edited in place; closing over an edit is refused
    g.ds().edit();
    g.ds().setValue("val_mon_gar", Decimal::parse("30"));
    dialogs.messages.clear();
    g.close();
    EXPECT_EQ(dialogs.messages, QStringList{"Apasati Commit sau RollBack.."});
    g.ds().post();
    EXPECT_EQ(
        db().scalar("select sum(val_mon_gar)::numeric(12,2)::text from gar_in_cont where nr_doc_com = 'G1'").asString(),
        "80.00");
    // "Query" reads what others wrote
    db().execCommand("delete from gar_in_cont where nr_doc_com = 'G1' and data_doc_fin is null");
    g.query();
    EXPECT_EQ(g.ds().recordCount(), 1);
}

} // namespace
