// A search list the menu opens again reads again: closed (hidden, the window
// kept), an invoice written meanwhile by another session is listed when the
// menu shows it again, the " Filtru " box keeps its text and finds the new
// number, and the list stays on the invoice the operator had chosen. A list
// still on screen is not read again by the menu's click or by its activation:
// "Cauta" reads it.
#include "app/door/WindowKeys.h"
#include "app/families/QueryWindow.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "support/FakeDialogs.h"
#include "support/LedgerCheck.h"
#include "support/MoneyLedger.h"
#include "MenuFixture.h"
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace qir;

namespace {

class SearchShownAgain : public test::MenuDbTest {
protected:
    test::QuietDialogs dlg;

    void SetUp() override {
        MenuDbTest::SetUp();
        db().exec("insert into partener (partener, tara) values ('CLIENT REVEDERE SRL', 'RO') on conflict do nothing");
        invoice("RVD001");
        invoice("RVD002");
    }
    // An invoice of today, written on the test's own connection (another
    // session than the windows').
    void invoice(const QString& nr) {
        db().exec("insert into doc (data_doc, tip_doc, nr_doc, tip_doc_fel, emitent, operator, partener, "
                  "magazie_sursa, moneda, curs, proc_tva, data_emitere, data_scadenta) "
                  "values (current_date, 'FactCI', :nr, 'Intern', 'QIR', 'QIR', 'CLIENT REVEDERE SRL', 'MP', 'Lei', "
                  "1, 21, current_date, current_date + 30)",
                  {{"nr", Value(nr)}});
    }
    // The test's invoices the grid shows, in its order.
    static QStringList shown(TQueryWindow& q) {
        QStringList out;
        for (int r = 0; r < q.grid().rowCount(); ++r) {
            const QString nr = q.ds().valueAt(q.grid().datasetRow(r), "nr_doc").asString();
            if (nr.startsWith("RVD")) out << nr;
        }
        out.sort();
        return out;
    }
    static QLineEdit* filtruBox(Form& f) {
        for (QGroupBox* g : f.findChildren<QGroupBox*>())
            if (g->title() == " Filtru ") return g->findChild<QLineEdit*>();
        return nullptr;
    }
    TQueryWindow& search() {
        Form* f = findWindow(win::TfrmClientFacturiInterne_Cauta);
        if (!f) throw std::runtime_error("the invoice search is not open");
        return dynamic_cast<TQueryWindow&>(*f);
    }
};

} // namespace

TEST_F(SearchShownAgain, TheInvoiceSearchOpenedAgainFromTheMenuListsWhatWasWrittenMeanwhile) {
    TfrmMenuProductie& menu = openMenu();
    clickMenu(menu, "Factura Client");
    TQueryWindow& q = search();
    ASSERT_TRUE(q.isVisible());
    QCoreApplication::processEvents();
    ASSERT_EQ(shown(q), (QStringList{"RVD001", "RVD002"}));
    QLineEdit* box = filtruBox(q);
    ASSERT_NE(box, nullptr);
    q.setSearchColumn("nr_doc");
    QTest::keyClicks(box, "RVD");
    ASSERT_TRUE(q.ds().locate("nr_doc", Value("RVD002")));
    q.close();
    ASSERT_FALSE(q.isVisible());

    // another session writes an invoice, listed before the one the operator is on
    invoice("RVD000");
    clickMenu(menu, "Factura Client");
    ASSERT_EQ(&search(), &q) << "the menu shows the kept window";
    ASSERT_TRUE(q.isVisible());
    EXPECT_EQ(shown(q), (QStringList{"RVD000", "RVD001", "RVD002"}));
    EXPECT_EQ(box->text(), "RVD");
    EXPECT_EQ(q.ds().asString("nr_doc"), "RVD002") << "the invoice the operator was on";
    // its number in the box finds it
    box->clear();
    QTest::keyClicks(box, "RVD000");
    EXPECT_EQ(shown(q), QStringList{"RVD000"});
    EXPECT_EQ(q.gridWidget().recordCounter(), "Inreg. 1 din 1");

    // still on screen: neither the menu's click nor an activation reads it
    // again, "Cauta" does
    box->clear();
    invoice("RVD004");
    clickMenu(menu, "Factura Client");
    q.activate();
    EXPECT_EQ(shown(q), (QStringList{"RVD000", "RVD001", "RVD002"}));
    QPushButton* cauta = nullptr;
    for (QPushButton* b : q.findChildren<QPushButton*>())
        if (b->text() == "Cauta") cauta = b;
    ASSERT_NE(cauta, nullptr);
    cauta->click();
    EXPECT_EQ(shown(q), (QStringList{"RVD000", "RVD001", "RVD002", "RVD004"}));
    EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("|").toStdString();
    EXPECT_EQ(test::ledgerViolations(db()), QStringList());
    EXPECT_EQ(test::moneyViolations(db()), QStringList());
}
