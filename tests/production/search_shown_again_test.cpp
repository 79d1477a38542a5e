// The searches the menu shows beside their editors read again when shown
// again: the warranty certificates', the repair sheets' (each listing once
// its "cauta" ran), the contract lines' of the follow-up, the disassembly
// reports' and the metered devices'. Read, put on a
// document, closed (the window kept); another session writes a document
// listed before it; the menu shows the search again: the new document is
// listed and the search is still on the document it was on. Ends with the
// stock and money ledgers.
#include "app/MenuFixture.h"
#include "app/door/WindowKey.h"
#include "core/Dataset.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "support/FakeDialogs.h"
#include "support/LedgerCheck.h"
#include "support/MoneyLedger.h"
#include <QCoreApplication>
#include <QPushButton>
#include <functional>
#include <vector>

using namespace qir;
using qir::test::MenuDbTest;

namespace {

struct Search {
    const char* entry; // the menu entry
    const char* window; // the search's class
    bool readsOnCauta; // the first showing lists nothing until "cauta"
    const char* write; // a document of today numbered :nr, written by another session
    const char* key = "nr_doc"; // the field that names a row
};

const std::vector<Search>& searches() {
    static const std::vector<Search> s = {
        {"Certificate de garantie", "TfrmProdCertGarCauta", true,
         "insert into doc (data_doc, tip_doc, nr_doc, emitent, operator) "
         "values (current_date, 'CertGar', :nr, 'QIR', 'QIR')"},
        {"Reparatii in service", "TfrmProdRepServCauta", true,
         "insert into doc (data_doc, tip_doc, nr_doc, partener, gr_doc, emitent, operator, magazie_sursa, "
         "magazie_dest, moneda, curs) "
         "values (current_date, 'RepServ', :nr, 'IONESCU MARIA', 'Direct', 'QIR', 'QIR', 'MP', 'SRV', 'Lei', 1)"},
        {"Urmarire executie", "TfrmUP_Cauta", false,
         "insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, moneda, curs, partener) "
         "values (current_date, 'Contr_C', :nr, 'QIR', 'QIR', 'Lei', 1, 'IONESCU MARIA'); "
         "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant) "
         "values (current_date, 'Contr_C', :nr, 1, 'Termostat frigider', 'BUC', 1)"},
        {"Proces Verbal de Dezasamblare", "TfrmPVD_Cauta", false,
         "insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa) "
         "values (current_date, 'PVD', :nr, 'QIR', 'QIR', 'MP')"},
        {"Aparate cu contorizare", "TfrmAparateContorCauta", false,
         "insert into obiect_urm_chelt (nr_obiect, tip_obiect_urm_chelt, emitent) "
         "values (:nr, 'Aparate cu contor', 'QIR')",
         "nr_obiect"},
    };
    return s;
}

class SearchShownAgain : public MenuDbTest {
protected:
    void SetUp() override {
        MenuDbTest::SetUp();
        profile().gNrZilePrezentareDoc = 30;
    }
    void write(const Search& s, const QString& nr) {
        for (const QString& statement : QString::fromLatin1(s.write).split("; "))
            db().exec(statement, {{"nr", Value(nr)}});
    }
    static grid::GridWidget& gridOf(Form& f) {
        auto* g = f.findChild<grid::GridWidget*>();
        if (!g) throw std::runtime_error("no grid in " + f.objectName().toStdString());
        return *g;
    }
    // The test's documents the search's grid shows, in its order.
    static QStringList shown(Form& f, const Search& s) {
        grid::GridView& g = gridOf(f).grid();
        QStringList out;
        if (!g.dataset() || !g.dataset()->isActive()) return out;
        for (int r = 0; r < g.rowCount(); ++r) {
            const QString nr = g.dataset()->valueAt(g.datasetRow(r), s.key).asString();
            if (nr.startsWith("SRA")) out << nr;
        }
        out.sort();
        return out;
    }
    test::QuietDialogs dlg;
};

} // namespace

TEST_F(SearchShownAgain, ASearchTheMenuShowsAgainListsWhatWasWrittenMeanwhileAndKeepsItsDocument) {
    TfrmMenuProductie& menu = openMenu();
    for (const Search& s : searches()) {
        SCOPED_TRACE(s.entry);
        write(s, "SRA1");
        write(s, "SRA2");
        clickMenu(menu, s.entry);
        Form* f = door::find(s.window);
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(f->isVisible());
        if (s.readsOnCauta) {
            auto* cauta = f->findChild<QPushButton*>("btnCauta");
            ASSERT_NE(cauta, nullptr);
            cauta->click();
        }
        QCoreApplication::processEvents();
        ASSERT_EQ(shown(*f, s), (QStringList{"SRA1", "SRA2"}));
        Dataset& list = *gridOf(*f).grid().dataset();
        ASSERT_TRUE(list.locate(s.key, Value("SRA2")));
        f->close();
        ASSERT_FALSE(f->isVisible());

        write(s, "SRA0");
        clickMenu(menu, s.entry);
        ASSERT_EQ(door::find(s.window), f) << "the menu shows the kept window";
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(shown(*f, s), (QStringList{"SRA0", "SRA1", "SRA2"}));
        EXPECT_EQ(list.asString(s.key), "SRA2") << "the document the search was on";
        f->close();
        EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("|").toStdString();
    }
    EXPECT_EQ(test::ledgerViolations(db()), QStringList());
    EXPECT_EQ(test::moneyViolations(db()), QStringList());
}
