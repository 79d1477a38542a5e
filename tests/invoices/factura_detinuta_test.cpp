// An invoice that a cash receipt settles keeps its currency and its partner:
// in the invoice editor the operator picks EUR, or another client, from the
// lists and presses "Commit"; the refusal names the receipt, nothing of the
// change is kept and the boxes show the stored values again. The same picks
// on an invoice nobody settles are saved. So for a line's price lowered past
// what was collected, for the partner of an invoice made from a note, and
// for deleting a collected invoice (the refusal names the receipt). The
// money ledger holds after each.
#include "app/door/WindowKeys.h"
#include "app/families/CardListWindow.h"
#include "app/families/CodeListWindow.h"
#include "documents/DocFixture.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "masterdata/partners/FrmPartener.h"
#include "support/MoneyLedger.h"
#include "support/OperatorSteps.h"
#include "support/PickRoad.h"
#include "support/WindowFixture.h"
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::test;

namespace {

const QDate kData(2026, 11, 2);

class HeldInvoiceEditorTest : public WindowTest<DocDbTest> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ts.profile().gDaNuSchimbarePL = true;
        db().execScript(R"(
insert into articol (articol, um, proc_tva, pret_vanz_lei) values ('Lucrare H', 'BUC', 21, 100) on conflict do nothing;
insert into partener (partener) values ('Client Platitor'), ('Alt Client') on conflict do nothing;
insert into moneda (moneda) values ('EUR') on conflict do nothing;
insert into curs (data_curs, moneda, curs_bnr) values ('2026-11-02', 'EUR', 4.9750) on conflict do nothing;
update aplicatie set data_co = null where aplicatie = 'Contabilitate';
update aplicatie set data_blocare = null where aplicatie = 'Clienti';
)");
    }
    // An invoice of 121.00 lei; with `paid`, a cash receipt of 100 lei settles it.
    void invoice(const QString& nr, bool paid) {
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel) "
                         "values (:d, 'FactCI', :n, 'QIR', 'Client Platitor', 'Lei', 1, 'Intern')",
                         {{"d", Value(kData)}, {"n", Value(nr)}});
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                         "values (:d, 'FactCI', :n, 'Lucrare H', 'BUC', 1, 100, 21)",
                         {{"d", Value(kData)}, {"n", Value(nr)}});
        if (!paid) return;
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, val_mon) "
                         "values (:d, 'Ch_INC', :c, 'QIR', 'Client Platitor', 'Lei', 1, 100)",
                         {{"d", Value(kData)}, {"c", Value("C" + nr)}});
        db().execCommand("insert into doc_fin (data_doc_com, tip_doc_com, nr_doc_com, data_doc_fin, tip_doc_fin, "
                         "nr_doc_fin, val_fin, val_com, data_repartizare) values (:d, 'FactCI', :n, :d, 'Ch_INC', :c, "
                         "100, 100, :d)",
                         {{"d", Value(kData)}, {"n", Value(nr)}, {"c", Value("C" + nr)}});
    }
    QString stored(const QString& nr, const QString& column) {
        return db()
            .scalar(QString("select %1::text from doc where data_doc = :d and tip_doc = 'FactCI' and nr_doc = :n")
                        .arg(column),
                    {{"d", Value(kData)}, {"n", Value(nr)}})
            .asString();
    }
    TfrmClientFacturiInterne_pg& editorOn(const QString& nr) {
        auto& w = form<TfrmClientFacturiInterne_pg>();
        if (!w.isVisible()) w.showForm();
        w.show({kData, "FactCI", nr}, OpenMode::Modeless);
        return w;
    }
};

// The currency and the partner lists, answered as the operator does.
void pickCurrency(ModalAnswers& lists, const QString& moneda) {
    lists[win::TfrmMoneda.className()] = [moneda](Form& f) {
        return chooseRow("moneda", moneda, dynamic_cast<TCodeListWindow&>(f).okButton()->text())(f);
    };
}
void pickPartner(ModalAnswers& lists, const QString& partener) {
    lists[win::TfrmPartener.className()] = [partener](Form& f) {
        auto& list = dynamic_cast<TCardListWindow&>(f);
        static_cast<TfrmPartener&>(list).setSearch(partener, "partener");
        list.cauta();
        list.pressOk();
        return f.result();
    };
}

TEST_F(HeldInvoiceEditorTest, ACollectedInvoiceKeepsItsCurrencyAndPartnerAndTheBoxesShowThemAgain) {
    struct Case {
        const char* what;
        const char* field; // the header box whose "..." is pressed
        const char* picked;
        const char* refused; // what the refusal says
    };
    const std::vector<Case> cases{{"currency", "moneda", "EUR", "moneda nu se mai modifica"},
                                  {"partner", "partener", "Alt Client", "partenerul nu se mai modifica"}};
    int n = 0;
    for (const Case& c : cases) {
        for (const bool paid : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (paid ? " paid" : " unpaid"));
            const QString nr = QString("HF%1").arg(++n);
            invoice(nr, paid);
            const QString before = stored(nr, c.field);
            TfrmClientFacturiInterne_pg& w = editorOn(nr);
            ASSERT_TRUE(w.hasDocument());
            if (QString(c.field) == "moneda")
                pickCurrency(lists, c.picked);
            else
                pickPartner(lists, c.picked);
            dialogs.errors.clear();
            dialogs.messages.clear();
            ASSERT_TRUE(clickHeaderButton(w, c.field));
            ASSERT_EQ(w.header().asString(c.field), c.picked);
            ASSERT_TRUE(clickButton(w, "Commit"));
            auto* box = qobject_cast<QLineEdit*>(w.headerEditor(c.field));
            ASSERT_TRUE(box);
            if (paid) {
                ASSERT_EQ(dialogs.errors.size(), 1) << dialogs.messages.join("|").toStdString();
                EXPECT_TRUE(dialogs.errorAt(0).contains(c.refused)) << dialogs.errorAt(0).toStdString();
                EXPECT_TRUE(dialogs.errorAt(0).contains("detinut de Ch_INC nr C" + nr))
                    << dialogs.errorAt(0).toStdString();
                EXPECT_FALSE(w.header().isEditing());
                EXPECT_EQ(w.header().asString(c.field), before);
                EXPECT_EQ(box->text(), before);
                EXPECT_EQ(stored(nr, c.field), before);
                EXPECT_EQ(stored(nr, "curs"), "1.000000");
            } else {
                EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
                EXPECT_FALSE(w.header().isEditing());
                EXPECT_EQ(stored(nr, c.field), c.picked);
                EXPECT_EQ(box->text(), c.picked);
            }
            EXPECT_EQ(moneyViolations(db()), QStringList());
        }
    }
}

// A collected invoice's line lowered past what its receipt collected: the
// line is refused when it is saved, the grid shows the stored price again
// and nothing is lost; on an invoice nobody settles the same price is saved.
TEST_F(HeldInvoiceEditorTest, ACollectedInvoicesPriceLoweredIsRefusedAndTheLineShowsItsStoredPrice) {
    for (const bool paid : {true, false}) {
        SCOPED_TRACE(paid ? "paid" : "unpaid");
        const QString nr = paid ? "HP1" : "HP2";
        invoice(nr, paid);
        TfrmClientFacturiInterne_pg& w = editorOn(nr);
        ASSERT_TRUE(w.hasDocument());
        ASSERT_TRUE(w.lines().locate("scv", Value(1)));
        w.lines().edit();
        w.lines().setValue("pret", Decimal::parse("50"));
        dialogs.errors.clear();
        const bool saved = runGuarded([&] { w.saveLine(); });
        if (paid) {
            EXPECT_FALSE(saved);
            ASSERT_EQ(dialogs.errors.size(), 1);
            EXPECT_TRUE(dialogs.errorAt(0).contains(
                "Factura FactCI nr HP1 din 02.11.2026 ar ramane cu 39,50 incasat peste valoarea ei"))
                << dialogs.errorAt(0).toStdString();
            EXPECT_FALSE(w.lines().isEditing());
            EXPECT_EQ(w.lines().value("pret").asDecimal(), Decimal::parse("100"));
            EXPECT_EQ(stored(nr, "val_mon"), "121.0000");
            EXPECT_EQ(stored(nr, "val_mon_inc"), "100.0000");
        } else {
            EXPECT_TRUE(saved);
            EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
            EXPECT_EQ(stored(nr, "val_mon"), "60.5000");
        }
        EXPECT_EQ(moneyViolations(db()), QStringList());
    }
}

// An invoice made from a client's delivery note keeps the note's partner:
// the partner picked from the list and "Commit" are refused, the box shows
// the stored partner again; an invoice typed by hand takes the new partner.
TEST_F(HeldInvoiceEditorTest, AnInvoiceMadeFromANoteKeepsItsPartner) {
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel)
values ('2026-11-02', 'AVZ_C', 'HV1', 'QIR', 'Client Platitor', 'Lei', 1, 'Urmeaza factura');
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva)
values ('2026-11-02', 'AVZ_C', 'HV1', 'Lucrare H', 'BUC', 1, 100, 21);
)");
    for (const bool fromNote : {true, false}) {
        SCOPED_TRACE(fromNote ? "from a note" : "typed");
        const QString nr = fromNote ? "HN1" : "HN2";
        if (fromNote) {
            db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, "
                             "tip_doc_fel) values (:d, 'FactCI', :n, 'QIR', 'Client Platitor', 'Lei', 1, 'Intern')",
                             {{"d", Value(kData)}, {"n", Value(nr)}});
            db().exec("select o_gen_factci_din_avz_c(:d, 'FactCI', :n, :d, 'AVZ_C', 'HV1')",
                      {{"d", Value(kData)}, {"n", Value(nr)}});
        } else {
            invoice(nr, false);
        }
        TfrmClientFacturiInterne_pg& w = editorOn(nr);
        ASSERT_TRUE(w.hasDocument());
        pickPartner(lists, "Alt Client");
        dialogs.errors.clear();
        ASSERT_TRUE(clickHeaderButton(w, "partener"));
        ASSERT_EQ(w.header().asString("partener"), "Alt Client");
        ASSERT_TRUE(clickButton(w, "Commit"));
        auto* box = qobject_cast<QLineEdit*>(w.headerEditor("partener"));
        ASSERT_TRUE(box);
        if (fromNote) {
            ASSERT_EQ(dialogs.errors.size(), 1);
            EXPECT_TRUE(dialogs.errorAt(0).contains("este facturata din AVZ_C nr HV1 din 02.11.2026 al partenerului "
                                                   "Client Platitor, in Lei: partenerul si moneda facturii raman ale "
                                                   "avizului"))
                << dialogs.errorAt(0).toStdString();
            EXPECT_FALSE(w.header().isEditing());
            EXPECT_EQ(box->text(), "Client Platitor");
            EXPECT_EQ(stored(nr, "partener"), "Client Platitor");
        } else {
            EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
            EXPECT_EQ(stored(nr, "partener"), "Alt Client");
        }
        EXPECT_EQ(moneyViolations(db()), QStringList());
    }
}

// "Stergeti inregistrarea?" -> yes on a collected invoice: the refusal names
// the receipt; the invoice, its line and its settlement stay and the editor
// still shows it. An invoice nobody settles is deleted.
TEST_F(HeldInvoiceEditorTest, ACollectedInvoiceIsNotDeletedAndTheRefusalNamesTheReceipt) {
    for (const bool paid : {true, false}) {
        SCOPED_TRACE(paid ? "paid" : "unpaid");
        const QString nr = paid ? "HD1" : "HD2";
        invoice(nr, paid);
        TfrmClientFacturiInterne_pg& w = editorOn(nr);
        ASSERT_TRUE(w.hasDocument());
        dialogs.errors.clear();
        dialogs.answers.enqueue(true); // "Stergeti inregistrarea?"
        const bool done = runGuarded([&] { w.deleteHeader(); });
        const auto rows = [&](const char* table, const char* column) {
            return db()
                .scalar(QString("select count(*) from %1 where %2 = :n").arg(table, column), {{"n", Value(nr)}})
                .asInt64();
        };
        if (paid) {
            EXPECT_FALSE(done);
            ASSERT_EQ(dialogs.errors.size(), 1);
            EXPECT_TRUE(dialogs.errorAt(0).contains("Documentul FactCI nr HD1 din 02.11.2026 este detinut de Ch_INC nr "
                                                   "CHD1 din 02.11.2026: nu se poate sterge"))
                << dialogs.errorAt(0).toStdString();
            EXPECT_EQ(rows("doc", "nr_doc"), 1);
            EXPECT_EQ(rows("doc_poz", "nr_doc"), 1);
            EXPECT_EQ(rows("doc_fin", "nr_doc_com"), 1);
            EXPECT_EQ(stored(nr, "val_mon_inc"), "100.0000");
            EXPECT_TRUE(w.hasDocument());
            EXPECT_EQ(w.header().asString("nr_doc"), nr);
        } else {
            EXPECT_TRUE(done);
            EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
            EXPECT_EQ(rows("doc", "nr_doc"), 0);
        }
        EXPECT_EQ(moneyViolations(db()), QStringList());
    }
}

} // namespace
