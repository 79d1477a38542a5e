// A search list the menu opens again reads again: closed (hidden, the window
// kept), an invoice written meanwhile by another session is listed when the
// menu shows it again, the " Filtru " box keeps its text and finds the new
// number, and the list stays on the invoice the operator had chosen. A list
// still on screen is not read again by the menu's click or by its activation:
// "Cauta" reads it.
//
// Every search list of the program, in one table, is shown again the same
// way: read, put on a document (the filter typed where the search has its
// " Filtru " box), closed, a document written meanwhile by another session,
// shown again by the road its editor or the menu takes: the new document is
// listed, the search is on the document it was on, the filter text kept.
// Shown on three days running (the program's clock set to each day), a
// search's end date is each day's and the day's document is listed. Shown
// the first time on a day of an earlier month, a search proposes its period
// and lists from its first day.
#include "app/door/WindowKey.h"
#include "app/door/WindowKeys.h"
#include "app/families/QueryWindow.h"
#include "core/Today.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "support/FakeDialogs.h"
#include "support/LedgerCheck.h"
#include "support/MoneyLedger.h"
#include "MenuFixture.h"
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <vector>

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

namespace {

// A search of the program: its class, the menu entry that shows it (none:
// its editor shows it), whether its first showing lists nothing until its
// "cauta", its end date's box (none: it lists from a start date on), the
// field that names a row, what writes a row of day :d named :nr (another
// session), and whether a showing again keeps its row (the order search
// lists from its start at every showing, on its last order, the editor's
// list with it).
struct Search {
    const char* window;
    const char* entry;
    bool readsOnCauta;
    const char* endBox;
    const char* key;
    const char* write;
    bool keepsRow = true;
};

const char* kFactCI = "insert into doc (data_doc, tip_doc, nr_doc, tip_doc_fel, emitent, operator, partener, "
                      "magazie_sursa, moneda, curs, proc_tva, data_emitere, data_scadenta) values (:d, 'FactCI', :nr, "
                      "'Intern', 'QIR', 'QIR', 'CLIENT REVEDERE SRL', 'MP', 'Lei', 1, 21, :d, :d + 30)";

const std::vector<Search>& everySearch() {
    static const std::vector<Search> s = {
        {"TfrmClientFacturiInterne_Cauta", "Factura Client", false, "cxDateEdit2", "nr_doc", kFactCI},
        {"TfrmClientFacturiInterne_CautaMulti", nullptr, false, "dtpDataSf", "nr_doc", kFactCI},
        {"TfrmClientFacturiExterne_Cauta", nullptr, false, nullptr, "nr_doc",
         "insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, data_scadenta) "
         "values (:d, 'FactCE', :nr, 'QIR', 'QIR', 'CLIENT REVEDERE SRL', 'Lei', 1, :d + 30)"},
        {"TfrmAVZ_C_Cauta_", nullptr, true, "dtpDataSf", "nr_doc",
         "insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, moneda, curs) "
         "values (:d, 'AVZ_C', :nr, 'QIR', 'QIR', 'CLIENT REVEDERE SRL', 'MP', 'Lei', 1)"},
        {"TfrmAVZ_C_Cauta", nullptr, false, "dtpDataSf", "nr_doc",
         "insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, moneda, curs) "
         "values (:d, 'AVZ_C', :nr, 'QIR', 'QIR', 'CLIENT REVEDERE SRL', 'MP', 'Lei', 1)"},
        {"TfrmNir_Cauta", "NIR", true, nullptr, "nr_doc",
         "insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_dest, moneda, curs) "
         "values (:d, 'NIR', :nr, 'QIR', 'QIR', 'CLIENT REVEDERE SRL', 'MP', 'Lei', 1)"},
        {"TfrmBonConsum_Cauta", "Bon de Consum", false, nullptr, "nr_doc",
         "insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, moneda, curs) "
         "values (:d, 'BC', :nr, 'QIR', 'QIR', 'MP', 'Lei', 1)"},
        {"TfrmCmd_Cauta", "Comenzi Client", false, nullptr, "nr_doc",
         "insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, moneda, curs) "
         "values (:d, 'Cmd_C', :nr, 'QIR', 'QIR', 'CLIENT REVEDERE SRL', 'MP', 'Lei', 1)", false},
        {"TfrmNecesarCauta", "Necesar de Materiale pe Comanda", true, "deDataSf", "nr_doc",
         "insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa) "
         "values (:d, 'NecCom', :nr, 'QIR', 'QIR', 'MP')"},
        {"TfrmProdCertGarCauta", nullptr, true, "deDataSf", "nr_doc",
         "insert into doc (data_doc, tip_doc, nr_doc, emitent, operator) values (:d, 'CertGar', :nr, 'QIR', 'QIR')"},
        {"TfrmProdRepServCauta", nullptr, true, "deDataSf", "nr_doc",
         "insert into doc (data_doc, tip_doc, nr_doc, partener, gr_doc, emitent, operator, magazie_sursa, "
         "magazie_dest, moneda, curs) "
         "values (:d, 'RepServ', :nr, 'IONESCU MARIA', 'Direct', 'QIR', 'QIR', 'MP', 'SRV', 'Lei', 1)"},
        {"TfrmPVD_Cauta", nullptr, false, nullptr, "nr_doc",
         "insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa) "
         "values (:d, 'PVD', :nr, 'QIR', 'QIR', 'MP')"},
        {"TfrmAparateContorCauta", nullptr, false, nullptr, "nr_obiect",
         "insert into obiect_urm_chelt (nr_obiect, tip_obiect_urm_chelt, emitent) "
         "select :nr, 'Aparate cu contor', 'QIR' where :d is not null"},
        {"TfrmComIntTipografie_Cauta", nullptr, true, "DataSfarsit", "com_int",
         "insert into com_int (com_int, data_emitere) values (:nr, :d); "
         "insert into com_int_tipografie (com_int) values (:nr)"},
    };
    return s;
}

class EverySearch : public SearchShownAgain {
protected:
    void SetUp() override {
        SearchShownAgain::SetUp();
        profile().gNrZileCautare = 30;
        profile().gNrZilePrezentareDoc = 30;
        profile().gRolWin = "Redactor Sef"; // the printing-house search lists every order
        menu = &openMenu();
    }
    void TearDown() override {
        setToday();
        SearchShownAgain::TearDown();
    }
    void write(const Search& s, const QString& nr, const QDate& d) {
        for (const QString& statement : QString::fromLatin1(s.write).split("; "))
            db().exec(statement, {{"nr", Value(nr)}, {"d", Value(d)}});
    }
    // The search shown as the operator reaches it: its menu entry, or its
    // editor showing it.
    Form* show(const Search& s) {
        if (s.entry) clickMenu(*menu, s.entry);
        Form* f = door::find(s.window);
        if (f && !s.entry) f->showForm();
        return f;
    }
    static grid::GridWidget* gridOf(Form& f) { return f.findChild<grid::GridWidget*>(); }
    // The rows named `prefix`... the search's grid shows, in its order.
    static QStringList listed(Form& f, const Search& s, const QString& prefix) {
        QStringList out;
        grid::GridWidget* g = gridOf(f);
        if (!g || !g->grid().dataset() || !g->grid().dataset()->isActive()) return out;
        const Dataset& d = *g->grid().dataset();
        for (int r = 0; r < g->grid().rowCount(); ++r) {
            const QString nr = d.valueAt(g->grid().datasetRow(r), s.key).asString();
            if (nr.startsWith(prefix)) out << nr;
        }
        out.sort();
        return out;
    }
    static bool pressCauta(Form& f) {
        for (QPushButton* b : f.findChildren<QPushButton*>())
            if (b->objectName() == "btnCauta" || b->text() == "Cauta" || b->text() == "cauta") {
                b->click();
                return true;
            }
        return false;
    }
    // The " Filtru " box, when the search has one that filters by number.
    static QLineEdit* numberFilter(Form& f) {
        for (QGroupBox* g : f.findChildren<QGroupBox*>()) {
            if (g->title() != " Filtru ") continue;
            auto* combo = g->findChild<QComboBox*>();
            auto* box = g->findChild<QLineEdit*>();
            const int i = combo ? combo->findData("nr_doc") : -1;
            if (i < 0 || !box) return nullptr;
            combo->setCurrentIndex(i);
            return box;
        }
        return nullptr;
    }
    TfrmMenuProductie* menu = nullptr;
};

} // namespace

// Every search: read, on a document, filtered, closed; shown again by its
// road, it lists what another session wrote meanwhile, on the document it
// was on, its filter kept.
TEST_F(EverySearch, ShownAgainListsWhatWasWrittenMeanwhileOnTheRowItWasOn) {
    const QDate day = today();
    int n = 0;
    for (const Search& s : everySearch()) {
        SCOPED_TRACE(s.window);
        const QString p = QString("SG%1-").arg(++n, 2, 10, QChar('0'));
        write(s, p + "1", day);
        write(s, p + "2", day);
        Form* f = show(s);
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(f->isVisible());
        if (s.readsOnCauta) ASSERT_TRUE(pressCauta(*f));
        QCoreApplication::processEvents();
        ASSERT_EQ(listed(*f, s, p), (QStringList{p + "1", p + "2"}));
        QLineEdit* box = numberFilter(*f);
        if (box) {
            box->clear();
            QTest::keyClicks(box, p);
        }
        Dataset& list = *gridOf(*f)->grid().dataset();
        ASSERT_TRUE(list.locate(s.key, Value(p + "2")));
        f->close();
        ASSERT_FALSE(f->isVisible());

        write(s, p + "0", day);
        ASSERT_EQ(show(s), f) << "the kept window is shown";
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(listed(*f, s, p), (QStringList{p + "0", p + "1", p + "2"}));
        if (s.keepsRow) EXPECT_EQ(list.asString(s.key), p + "2") << "the row it was on";
        if (box) EXPECT_EQ(box->text(), p) << "the filter kept";
        f->close();
        EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("|").toStdString();
    }
    EXPECT_EQ(test::ledgerViolations(db()), QStringList());
    EXPECT_EQ(test::moneyViolations(db()), QStringList());
}

// Every search shown on three days running, the program's clock on each
// day: a day's document is listed the day it is written, the end date is
// each day's (it was left on the day of the last showing), the start date
// the one its first showing proposed. (The searches that list from a start
// date on have no end: each day lists the day's document.)
TEST_F(EverySearch, ShownOnThreeDaysRunningEndsEachDayOnThatDay) {
    const QDate first = QDate::currentDate().addDays(-2);
    int n = 0;
    for (const Search& s : everySearch()) {
        SCOPED_TRACE(s.window);
        const QString p = QString("SZ%1-").arg(++n, 2, 10, QChar('0'));
        QStringList written;
        QDate start;
        for (int i = 0; i < 3; ++i) {
            const QDate day = first.addDays(i);
            SCOPED_TRACE(day.toString("dd.MM.yyyy").toStdString());
            setToday(day);
            written << p + QString::number(i + 1);
            write(s, written.last(), day);
            Form* f = show(s);
            ASSERT_NE(f, nullptr);
            ASSERT_TRUE(f->isVisible());
            if (i == 0 && s.readsOnCauta) ASSERT_TRUE(pressCauta(*f));
            QCoreApplication::processEvents();
            if (s.endBox) {
                auto* end = f->findChild<QDateEdit*>(s.endBox);
                ASSERT_NE(end, nullptr);
                EXPECT_EQ(end->date(), day);
                QDateEdit* from = nullptr;
                for (QDateEdit* b : f->findChildren<QDateEdit*>())
                    if (b != end && !from) from = b;
                ASSERT_NE(from, nullptr);
                if (i == 0) start = from->date();
                EXPECT_EQ(from->date(), start) << "the start its first showing proposed";
            }
            EXPECT_EQ(listed(*f, s, p), written);
            f->close();
        }
        EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("|").toStdString();
    }
    setToday();
    EXPECT_EQ(test::ledgerViolations(db()), QStringList());
    EXPECT_EQ(test::moneyViolations(db()), QStringList());
}

// The first showing of a search, the program's clock set to a day of an
// earlier month: its start box proposes its period's first day and it lists
// from there (the export invoices' from the day on, the printing-house
// orders' from the month's first day to the day), not what was written
// before it nor, where it has an end, after the day.
TEST_F(EverySearch, FirstShowingListsFromTheStartItProposes) {
    const QDate day = QDate::currentDate().addMonths(-1);
    const QDate shown(day.year(), day.month(), 14);
    const QDate monthStart(shown.year(), shown.month(), 1);
    struct First {
        const char* window;
        const char* fromBox;
        QDate start; // what the from box proposes
        QList<QPair<QDate, bool>> written; // the documents' days, and whether each is listed
    };
    const std::vector<First> table{
        {"TfrmClientFacturiExterne_Cauta", "deDeLa", shown,
         {{shown.addDays(-1), false}, {shown, true}, {shown.addDays(1), true}}},
        {"TfrmComIntTipografie_Cauta", "DataInceput", monthStart,
         {{monthStart.addDays(-1), false}, {monthStart, true}, {shown, true}, {shown.addDays(1), false}}},
    };
    int n = 0;
    for (const First& t : table) {
        SCOPED_TRACE(t.window);
        const Search* s = nullptr;
        for (const Search& x : everySearch())
            if (QString::fromLatin1(x.window) == QString::fromLatin1(t.window)) s = &x;
        ASSERT_NE(s, nullptr);
        const QString p = QString("SP%1-").arg(++n);
        QStringList expected;
        for (int i = 0; i < t.written.size(); ++i) {
            const QString nr = p + QString::number(i + 1);
            write(*s, nr, t.written[i].first);
            if (t.written[i].second) expected << nr;
        }
        setToday(shown);
        Form* f = show(*s);
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(f->isVisible());
        auto* from = f->findChild<QDateEdit*>(t.fromBox);
        ASSERT_NE(from, nullptr);
        EXPECT_EQ(from->date(), t.start);
        if (s->endBox) {
            auto* end = f->findChild<QDateEdit*>(s->endBox);
            ASSERT_NE(end, nullptr);
            EXPECT_EQ(end->date(), shown);
        }
        if (s->readsOnCauta) ASSERT_TRUE(pressCauta(*f));
        QCoreApplication::processEvents();
        EXPECT_EQ(listed(*f, *s, p), expected);
        f->close();
        setToday();
        EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("|").toStdString();
    }
    EXPECT_EQ(test::ledgerViolations(db()), QStringList());
    EXPECT_EQ(test::moneyViolations(db()), QStringList());
}
