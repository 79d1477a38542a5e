// The generic search window over a statement of the test database.
#include "app/windows/FrmSalSearchAll.h"
#include "support/FakeDialogs.h"
#include "support/TestDb.h"

#include "app/windows/FrmExportGrid.h"
#include "support/TestSession.h"
#include "app/services/Traducere.h"
#include "app/door/WindowRegistry.h"
#include "core/grid/GridWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QTableView>
#include <gtest/gtest.h>

using namespace qir;

namespace {

// Each test gets a new window over the same 31 rows, set up but not yet shown. A test may
// therefore change FSql, FKeys or FShowOpen before it calls FormShow(), which reads them.
class SearchAllTest : public qir::test::DbTest {
protected:
    test::TestSession ts; // first: outlives the windows
    void SetUp() override {
        DbTest::SetUp();
        // Row g is dated 2024-01-01 + g, so FC001 falls on January 2 and FC030 on January 31. Even
        // g gives FactCI and odd g AVZ_C: with the O'Neil row that makes 16 FactCI and 15 AVZ_C,
        // the counts the filter tests rely on. The O'Neil row carries a quote, "%" and "_" to try
        // the characters special to SQL.
        db().execScript(
            "create temp table t_cauta (data_doc date, tip_doc text, nr_doc text, valoare numeric(15,2));"
            "insert into t_cauta select date '2024-01-01' + g, case when g % 2 = 0 then 'FactCI' else 'AVZ_C' end,"
            " 'FC' || lpad(g::text, 3, '0'), g * 10 from generate_series(1, 30) g;"
            "insert into t_cauta values (date '2024-03-01', 'FactCI', 'O''Neil%_1', 1);");
        // The window must use this same connection, because a temporary table exists only for the
        // database session that created it.
        frm = std::make_unique<TfrmSalSearchAll>(&db());
        frm->FSql = "select * from t_cauta";
        frm->FKeys = "data_doc,tip_doc,nr_doc";
    }
    // Reads the dataset and not the grid, so a filter set in the grid does not shorten this list.
    // Compare with shown(), which reads the rows left after the filter.
    QStringList column(const QString& field) {
        QStringList out;
        for (int r = 0; r < frm->dsSearch.recordCount(); ++r) out << frm->dsSearch.valueAt(r, field).asString();
        return out;
    }
    // The values of a column in the rows the grid shows (after its filter).
    QStringList shown(const QString& field) {
        auto& g = frm->gridView();
        QStringList out;
        // cellText() gives the text as displayed, so a date comes back in the grid's format and
        // not as the server writes it.
        for (int r = 0; r < g.rowCount(); ++r) out << g.cellText(r, g.columnIndex(field));
        return out;
    }
    static QStringList items(QComboBox* cb) {
        QStringList out;
        for (int i = 0; i < cb->count(); ++i) out << cb->itemText(i);
        return out;
    }

    // The order matters: the windows hold datasets on the test connection, so the fixture's own
    // window and the shared ones go before the base class takes the database down. The modal
    // handler is dropped because the tests install lambdas that refer to their own local
    // variables.
    void TearDown() override {
        frm.reset();
        Form::setModalHandler(nullptr);
        setTraducere(nullptr);
        destroyAllForms();
        DbTest::TearDown();
    }
    // Types into the grid as the operator does.
    void typeInGrid(const QString& keys) {
        for (QChar c : keys) {
            // The key code is 0 and just the text is filled in, so the grid has to work from the
            // text of the event. One event is sent for each character, as with real typing.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(frm->grid, &press);
        }
    }
    void pressInGrid(Qt::Key key) {
        // The event carries no text, which is how the grid tells such a key from a typed
        // character.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(frm->grid, &press);
    }
    void focusColumn(const QString& name) {
        // The name is turned into a view column and then into a model column. The two can differ,
        // since the model counts just the visible columns: hiding one of the four leaves 3 in the
        // model while the view still knows it. The current cell also moves to the first data row.
        const int mc = frm->gridSearch->model().modelColumn(frm->gridView().columnIndex(name));
        frm->grid->setCurrentIndex(frm->gridSearch->model().indexOfDataRow(0, mc));
    }
    // Compares the whole text, including the "&" of a shortcut, and looks at this menu's own
    // entries. For a submenu, call it again with that submenu. Returns nullptr when nothing
    // matches.
    static QAction* action(QMenu* m, const QString& text) {
        for (QAction* a : m->actions())
            if (a->text() == text) return a;
        return nullptr;
    }

    // Collects the error messages in a list, so a test can count and read them. Declared before
    // frm, so it is destroyed after it.
    qir::test::FakeDialogs dialogs;
    std::unique_ptr<TfrmSalSearchAll> frm;
};

} // namespace

// With FShowOpen set, FormShow() runs the statement at once and uses the tall layout, 550 high
// instead of 250. The width follows the columns but stays between 450 and 750.
TEST_F(SearchAllTest, ShowOpenListsEveryRowWithinTheSizeCaps) {
    frm->FShowOpen = true;
    frm->FormShow();
    EXPECT_EQ(frm->dsSearch.recordCount(), 31);
    EXPECT_EQ(frm->dsSearch.fieldNames(), QStringList({"data_doc", "tip_doc", "nr_doc", "valoare"}));
    EXPECT_EQ(frm->grid->model()->columnCount(), 4);
    EXPECT_EQ(frm->grid->model()->rowCount(), 31);
    EXPECT_EQ(frm->height(), 550);
    EXPECT_LE(frm->width(), 750);
    EXPECT_GE(frm->width(), 450);
    // The comma-separated FKeys fill both key lists in the given order. A column that is no key,
    // such as valoare, is in the grid but not offered here.
    EXPECT_EQ(items(frm->cbKey), QStringList({"data_doc", "tip_doc", "nr_doc"}));
    EXPECT_EQ(items(frm->cbKeyF), QStringList({"data_doc", "tip_doc", "nr_doc"}));
    EXPECT_EQ(frm->cbKey->currentIndex(), 0);
    EXPECT_EQ(frm->cbCautaOpt->currentText(), "inceput");
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(SearchAllTest, WithoutShowOpenTheGridStartsEmptyWithItsColumns) {
    frm->FShowOpen = false;
    frm->FKeys = "nr_doc";
    frm->FormShow();
    // The dataset is open although it holds no row: the grid needs the field list to make its four
    // columns before the first search.
    EXPECT_TRUE(frm->dsSearch.isActive());
    EXPECT_EQ(frm->dsSearch.recordCount(), 0);
    EXPECT_EQ(frm->grid->model()->columnCount(), 4);
    EXPECT_EQ(frm->height(), 250);
    EXPECT_EQ(frm->width(), 450);
    EXPECT_EQ(items(frm->cbKey), QStringList({"nr_doc"}));
    EXPECT_EQ(items(frm->cbKeyF), QStringList({"nr_doc"}));
}

// At the smallest size (450 x 250) every control keeps the size it needs:
// nothing is cut or drawn over another control, with or without "O&k".
TEST_F(SearchAllTest, SmallestWindowKeepsEveryControlWhole) {
    for (bool withOk : {true, false}) {
        SCOPED_TRACE(withOk ? "with O&k" : "without O&k");
        // Set before the window is shown, so the layout is worked out with or without the button
        // from the start.
        frm->btnOk->setVisible(withOk);
        frm->FShowOpen = false;
        frm->show();
        frm->FormShow();
        // Lets the pending layout events run. Before that the controls may still have their old
        // geometry and the measurements below would mean nothing.
        QCoreApplication::processEvents();
        ASSERT_EQ(frm->size(), QSize(450, 250));
        const QSize least = frm->layout()->minimumSize();
        EXPECT_LE(least.width(), 450);
        EXPECT_LE(least.height(), 250);

        QList<QWidget*> controls = {frm->cbKey,      frm->edCauta, frm->btnCauta, frm->chkCaseSensitive,
                                    frm->cbCautaOpt, frm->cbKeyF,  frm->edFiltru};
        if (withOk) controls << frm->btnOk;
        QList<QRect> placed;
        for (QWidget* w : controls) {
            SCOPED_TRACE(w->objectName().toStdString());
            // A control needs the larger of what its style asks for and the minimum set on it by
            // hand.
            const QSize need = w->minimumSizeHint().expandedTo(w->minimumSize());
            EXPECT_GE(w->width(), need.width());
            EXPECT_GE(w->height(), need.height());
            // Positions are relative to each control's parent, so they are mapped to the window
            // before they are compared.
            const QRect r(w->mapTo(frm.get(), QPoint(0, 0)), w->size());
            EXPECT_TRUE(frm->rect().contains(r)) << "outside the window";
            // Each control is compared with those placed before it, so each pair is checked once:
            // the eight controls with "O&k" give 28 pairs.
            for (const QRect& o : placed) EXPECT_FALSE(r.intersects(o)) << "overlaps another control";
            placed << r;
        }
        // the key lists show their longest name in full
        EXPECT_GE(frm->cbKey->width(), frm->cbKey->sizeHint().width());
        EXPECT_GE(frm->grid->height(), 40);
        frm->hide();
    }
}

// "inceput" matches the start of the value, "sfarsit" its end and "mijloc" any place in it.
TEST_F(SearchAllTest, SearchByPositionAndCase) {
    frm->FormShow();
    struct Case {
        QString key, text, position;
        bool caseSensitive;
        QStringList expected; // nr_doc values, in key order
    };
    // The text "c02" finds FC020 to FC029 when case is ignored and nothing when it counts, as the
    // values have a capital C. The date key is searched as text: "2024-01-3" is the start of
    // 2024-01-30 and 2024-01-31, which are rows 29 and 30.
    const QList<Case> cases{
        {"nr_doc",
         "FC01",
         "inceput",
         false,
         {"FC010", "FC011", "FC012", "FC013", "FC014", "FC015", "FC016", "FC017", "FC018", "FC019"}},
        {"nr_doc", "25", "sfarsit", false, {"FC025"}},
        {"nr_doc",
         "c02",
         "mijloc",
         false,
         {"FC020", "FC021", "FC022", "FC023", "FC024", "FC025", "FC026", "FC027", "FC028", "FC029"}},
        {"nr_doc", "c02", "mijloc", true, {}},
        {"nr_doc", "C029", "mijloc", true, {"FC029"}},
        {"data_doc", "2024-01-3", "inceput", false, {"FC029", "FC030"}},
    };
    // One window serves all cases, so each case sets all four inputs and nothing is left over from
    // the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE((c.key + " " + c.text + " " + c.position).toStdString());
        frm->cbKey->setCurrentText(c.key);
        frm->cbCautaOpt->setCurrentText(c.position);
        frm->chkCaseSensitive->setChecked(c.caseSensitive);
        frm->edCauta->setText(c.text);
        frm->Cauta();
        EXPECT_EQ(column("nr_doc"), c.expected);
    }
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(SearchAllTest, SearchTextNeverChangesTheStatement) {
    frm->FormShow();
    frm->cbKey->setCurrentText("nr_doc");
    frm->edCauta->setText("O'Neil");
    frm->Cauta();
    EXPECT_EQ(column("nr_doc"), QStringList({"O'Neil%_1"}));
    // The row was found although the statement does not contain the text: the value reaches the
    // server apart from the SQL.
    EXPECT_FALSE(frm->searchStatement().contains("O'Neil"));

    // Pasted into the statement, the quote would end the literal and the rest would run as SQL.
    // Here it is plain text that matches no row, and the table still counts 31.
    frm->edCauta->setText("x'; drop table t_cauta; --");
    frm->Cauta();
    EXPECT_EQ(frm->dsSearch.recordCount(), 0);
    EXPECT_EQ(db().scalar("select count(*) from t_cauta").asInt(), 31);
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(SearchAllTest, AStatementErrorIsShownAndTheGridStaysEmpty) {
    frm->FSql = "select * from tabela_care_nu_exista";
    frm->FShowOpen = true;
    frm->FormShow();
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errorAt(0).contains("tabela_care_nu_exista"));
    frm->FSql = "select * from t_cauta";
    // The window recovers with a valid statement and loads the rows again. The count of 2 at the
    // end shows that this showing raised no error, and the empty grid that a failed search removes
    // the rows loaded here.
    frm->FormShow();
    frm->cbKey->addItem("coloana_lipsa");
    frm->cbKey->setCurrentText("coloana_lipsa");
    frm->edCauta->setText("x");
    frm->Cauta();
    EXPECT_EQ(dialogs.errors.size(), 2);
    EXPECT_EQ(frm->grid->model()->rowCount(), 0);
}

TEST_F(SearchAllTest, FilterIsAPrefixWithoutRegardToCase) {
    frm->FShowOpen = true;
    frm->FormShow();
    frm->cbKeyF->setCurrentText("tip_doc");
    // The blanks around the text are dropped and case is ignored, which leaves the 15 even rows
    // and the O'Neil row, 16 in all. Setting the text is enough: the filter has no button.
    frm->edFiltru->setText("  factci ");
    EXPECT_EQ(frm->gridView().rowCount(), 16);
    for (const QString& t : shown("tip_doc")) EXPECT_EQ(t, "FactCI");
    frm->cbKeyF->setCurrentText("nr_doc");
    frm->edFiltru->setText("fc00");
    EXPECT_EQ(shown("nr_doc"),
              QStringList({"FC001", "FC002", "FC003", "FC004", "FC005", "FC006", "FC007", "FC008", "FC009"}));
    frm->edFiltru->setText("");
    EXPECT_EQ(frm->gridView().rowCount(), 31);
    EXPECT_EQ(frm->grid->model()->rowCount(), 31);
    // the filter is the grid's: the query keeps every row
    EXPECT_EQ(frm->dsSearch.recordCount(), 31);
}

TEST_F(SearchAllTest, OneInstanceShownTheWayItsCallerShowsIt) {
    // The fixture's own window goes first, so the checks below concern just the shared instance
    // that frmSalSearchAll() makes and later returns again.
    frm.reset();
    ASSERT_EQ(existingForm<TfrmSalSearchAll>(), nullptr);
    TfrmSalSearchAll* w = frmSalSearchAll();
    EXPECT_EQ(w, &form<TfrmSalSearchAll>());
    EXPECT_EQ(findWindow(win::TfrmSalSearchAll), w);
    EXPECT_EQ(w->dataset("dsSearch"), &w->dsSearch);
    EXPECT_TRUE(w->isTranslated());
    EXPECT_FALSE(w->FShowOpen);
    w->dsSearch.setConnection(&db());
    // the only caller: caption, statement, keys, all rows at once, no "O&k"
    w->setWindowTitle("Cauta facturi");
    w->FSql = "select * from t_cauta";
    w->FKeys = "data_doc,tip_doc,nr_doc";
    w->FShowOpen = true;
    w->btnOk->hide();
    w->showForm();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->dsSearch.recordCount(), 31);
    EXPECT_EQ(w->gridView().rowCount(), 31);
    EXPECT_EQ(w->windowTitle(), "Cauta facturi");
    if (QScreen* s = w->screen()) { // centred on the desktop
        // Two pixels are allowed, because halving an odd width or height rounds the centre.
        const QPoint d = w->frameGeometry().center() - s->availableGeometry().center();
        EXPECT_LE(d.manhattanLength(), 2);
    }
    // closing hides it; the next show is the same window, loaded again
    w->close();
    EXPECT_FALSE(w->isVisible());
    w->FShowOpen = false;
    w->showForm();
    EXPECT_EQ(frmSalSearchAll(), w);
    EXPECT_EQ(w->dsSearch.recordCount(), 0);
    w->close();
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(SearchAllTest, ActivationTranslatesAndFocusesTheBoxOfTheMode) {
    db().execScript(
        "delete from den_frm_lang;"
        "insert into lang (lang) select 'engleza' where not exists (select 1 from lang where lang = 'engleza');"
        "insert into den_frm_lang (lang, den, den_lang) values ('engleza', 'cauta', 'Search'),"
        " ('engleza', 'filtru', 'Filter'), ('engleza', 'nr_doc', 'Doc. no.'), ('engleza', 'valoare', 'Value');");
    // The dictionary is keyed by the lower-case, trimmed name, so the texts inserted above are
    // written in lower case.
    Dataset dict(&db(), "select lang, lower(trim(den))::character varying(200) as den, den_lang from den_frm_lang");
    setTraducere(new TTraducere(ts.session, &dict));
    ts.profile().gLang = "engleza";
    // Both modes run in the same window. FormShow() makes the columns anew with the field names as
    // captions, so activate() has to translate them each time.
    for (bool showOpen : {true, false}) {
        SCOPED_TRACE(showOpen);
        frm->FShowOpen = showOpen;
        frm->FormShow(); // the columns are made again from the fields
        frm->gridView().setColumnVisible("valoare", false);
        frm->activate();
        // focusWidget() gives the child that was last given the focus, even when the window itself
        // is not active, so the check does not depend on the desktop. With all rows loaded the
        // operator goes on to filter; with an empty grid he has to search first.
        EXPECT_EQ(frm->focusWidget(), showOpen ? static_cast<QWidget*>(frm->edFiltru) : frm->edCauta);
        EXPECT_EQ(frm->gbCauta->title(), "Search");
        EXPECT_EQ(frm->gbFiltru->title(), "Filter");
        auto& g = frm->gridView();
        EXPECT_EQ(g.column(g.columnIndex("nr_doc")).caption, "Doc. no.");
        EXPECT_EQ(g.column(g.columnIndex("valoare")).caption, "Value"); // hidden, translated too
        // The dictionary has no entry for tip_doc, so it keeps its field name.
        EXPECT_EQ(g.column(g.columnIndex("tip_doc")).caption, "tip_doc");
        EXPECT_EQ(frm->grid->model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Doc. no.");
    }
    // the keys stay the field names
    EXPECT_EQ(frm->cbKey->itemText(2), "nr_doc");
}

TEST_F(SearchAllTest, OkAnswersAcceptedWithTheChosenRowCurrent) {
    frm->FShowOpen = true;
    frm->FSql = "select * from t_cauta order by nr_doc";
    // The handler takes the place of the modal loop: showModal() loads the window, calls it and
    // returns its answer. It plays the operator, who picks a row and presses the button.
    Form::setModalHandler([&](Form& f) {
        auto& w = static_cast<TfrmSalSearchAll&>(f);
        w.gridView().setFocusedRow(w.gridView().findText("nr_doc", "FC007"));
        w.btnOk->click();
        EXPECT_FALSE(w.isVisible());
        return w.result();
    });
    EXPECT_EQ(frm->showModal(), QDialog::Accepted);
    // This is how a caller reads the choice: the window is closed, but its dataset stays open on
    // the chosen row.
    EXPECT_EQ(frm->dsSearch.asString("nr_doc"), "FC007");
    // any other close answers Rejected
    Form::setModalHandler([](Form& f) {
        f.reject();
        return f.result();
    });
    EXPECT_EQ(frm->showModal(), QDialog::Rejected);
}

TEST_F(SearchAllTest, TheGridIsReadOnlyWithItsNavigatorAndGroupFooters) {
    frm->FShowOpen = true;
    frm->FormShow();
    auto* g = frm->gridSearch;
    using namespace qir::grid;
    EXPECT_EQ(g->navigatorButtons(), unsigned(NavInsert | NavDelete | NavEdit | NavPost | NavCancel));
    for (NavButton b : {NavInsert, NavDelete, NavEdit, NavPost, NavCancel, NavFirst, NavRefresh}) {
        SCOPED_TRACE(int(b));
        EXPECT_FALSE(g->isNavEnabled(b));
        // The action is called directly as well, past the disabled button: it must neither start
        // an edit nor change the rows.
        g->navigatorAction(b);
    }
    EXPECT_FALSE(frm->dsSearch.isEditing());
    EXPECT_EQ(frm->dsSearch.recordCount(), 31);
    const QModelIndex cell = g->model().indexOfDataRow(0, 0);
    EXPECT_FALSE(g->model().flags(cell) & Qt::ItemIsEditable);
    EXPECT_FALSE(g->model().setData(cell, "x", Qt::EditRole));
    EXPECT_TRUE(frm->gridView().groupFootersAlwaysVisible());
    // The current row is still the first one, so none of the navigator calls moved it.
    EXPECT_EQ(frm->dsSearch.asString("nr_doc"), frm->dsSearch.valueAt(0, "nr_doc").asString());
}

TEST_F(SearchAllTest, BestFitLooksAtTheFirstTwentyRowsOnly) {
    struct Case {
        int longRow;
        bool widened;
    };
    // Rows 20 and 21 are the two sides of the limit: a long text in row 20 still widens the
    // column, one in row 21 no longer does.
    const QList<Case> cases{{1, true}, {20, true}, {21, false}, {31, false}};
    const QString longText = QString(60, QChar('W'));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.longRow);
        // Puts the 60-letter text in the chosen row and cuts the others to five characters, so no
        // other row can widen the column.
        db().execCommand("update t_cauta set nr_doc = case when nr_doc = :n then :t else left(nr_doc, 5) end",
                         {{"n", QString("FC%1").arg(c.longRow, 3, 10, QChar('0'))}, {"t", longText}});
        // The order must be stated: PostgreSQL may return updated rows in another place, and the
        // test depends on which row is the twentieth.
        frm->FSql = "select * from t_cauta order by data_doc";
        frm->FShowOpen = true;
        frm->FormShow();
        const int width = frm->gridView().column(frm->gridView().columnIndex("nr_doc")).width;
        const int needed = QFontMetrics(frm->grid->font()).horizontalAdvance(longText);
        if (c.widened)
            EXPECT_GE(width, needed);
        else
            EXPECT_LT(width, needed / 2);
        EXPECT_LE(frm->width(), 750);
        // Rebuilds the number from the date, which was not changed: 2024-01-21 less 2024-01-01 is
        // 20, so the row is FC020 again for the next case.
        db().execCommand("update t_cauta set nr_doc = 'FC' || lpad((data_doc - date '2024-01-01')::text, 3, '0') "
                         "where nr_doc = :t",
                         {{"t", longText}});
    }
}

TEST_F(SearchAllTest, TheFilterBoxReplacesTheGridsFilterAndAnUnknownKeyLeavesIt) {
    frm->FShowOpen = true;
    frm->FormShow();
    auto& g = frm->gridView();
    // the operator's own condition (filter row) goes when the box changes
    g.setFilterRowText("tip_doc", "AVZ");
    EXPECT_EQ(g.rowCount(), 15);
    frm->cbKeyF->setCurrentText("nr_doc");
    frm->edFiltru->setText("FC00");
    // Stops here if the count is wrong, since the next lines read condition 0. A single condition
    // means that the one on tip_doc was replaced and not added to.
    ASSERT_EQ(g.filter().conditions().size(), 1);
    EXPECT_EQ(g.filter().conditions()[0].field, "nr_doc");
    EXPECT_EQ(g.filter().conditions()[0].op, qir::grid::FilterOp::Like);
    EXPECT_EQ(g.rowCount(), 9);
    EXPECT_TRUE(g.filter().isActive());
    EXPECT_FALSE(frm->gridSearch->filterPanelText().isEmpty());
    // a key the grid lacks keeps the rows as they were
    frm->cbKeyF->addItem("coloana_lipsa");
    frm->cbKeyF->setCurrentText("coloana_lipsa");
    frm->edFiltru->setText("x");
    EXPECT_EQ(g.rowCount(), 9);
    // "%" and "_" typed in the box are wildcards
    frm->cbKeyF->setCurrentText("nr_doc");
    // The text is o'neil%\_ after C++ escaping. The backslash stands for itself and the value has
    // none, so nothing matches; without it, the next text finds the row.
    frm->edFiltru->setText("o'neil%\\_");
    EXPECT_EQ(shown("nr_doc"), QStringList());
    frm->edFiltru->setText("o'neil%_");
    EXPECT_EQ(shown("nr_doc"), QStringList({"O'Neil%_1"}));
    // Each "_" stands for exactly one character, so this gives FC020 to FC029, ten rows.
    frm->edFiltru->setText("F_02_");
    EXPECT_EQ(g.rowCount(), 10);
    // a new showing starts without the filter
    frm->FormShow();
    EXPECT_TRUE(g.filter().isEmpty());
    EXPECT_EQ(g.rowCount(), 31);
}

TEST_F(SearchAllTest, TheFilterStaysOverTheRowsOfANewSearch) {
    frm->FormShow();
    frm->cbKeyF->setCurrentText("tip_doc");
    // Typed while the grid is still empty. The search then loads FC010 to FC019, and the filter
    // leaves the odd ones, which are AVZ_C.
    frm->edFiltru->setText("avz");
    frm->cbKey->setCurrentText("nr_doc");
    frm->edCauta->setText("FC01");
    frm->Cauta();
    EXPECT_EQ(frm->dsSearch.recordCount(), 10);
    EXPECT_EQ(shown("nr_doc"), QStringList({"FC011", "FC013", "FC015", "FC017", "FC019"}));
    EXPECT_EQ(frm->gridView().columnCount(), 4);
}

TEST_F(SearchAllTest, TypingInTheGridSearchesTheFocusedColumn) {
    frm->FShowOpen = true;
    frm->FSql = "select * from t_cauta order by data_doc";
    frm->FormShow();
    // a date as the grid shows it
    const auto w15 = [&] { return frm->gridView().cellText(13, frm->gridView().columnIndex("data_doc")); };
    struct Case {
        QString column, keys;
        QString expectedNr;
    };
    const QList<Case> cases{
        {"nr_doc", "FC025", "FC025"},
        {"nr_doc", "fc0 2 7", "FC027"}, // case-insensitive; " " matches nothing and is dropped
        {"nr_doc", "o'", "O'Neil%_1"},
        {"tip_doc", "av", "FC001"}, // first AVZ_C row
        {"data_doc", w15(), "FC014"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.column + " " + c.keys).toStdString());
        // Back to the top before each case, so a match cannot come from the row where the last
        // case ended.
        frm->gridView().setFocusedRow(0);
        focusColumn(c.column);
        pressInGrid(Qt::Key_Home); // a key that is not text starts a new search
        typeInGrid(c.keys);
        EXPECT_EQ(frm->dsSearch.asString("nr_doc"), c.expectedNr);
    }
    // Backspace shortens the typed text and searches again
    frm->gridView().setFocusedRow(0);
    focusColumn("nr_doc");
    pressInGrid(Qt::Key_Home);
    typeInGrid("FC03");
    EXPECT_EQ(frm->dsSearch.asString("nr_doc"), "FC030");
    // The text is now "FC0". FC030 still matches it, but the search starts again from the top and
    // finds FC001. Adding "1" makes "FC01", hence FC010.
    pressInGrid(Qt::Key_Backspace);
    EXPECT_EQ(frm->dsSearch.asString("nr_doc"), "FC001");
    typeInGrid("1");
    EXPECT_EQ(frm->dsSearch.asString("nr_doc"), "FC010");
    EXPECT_EQ(frm->incrementalSearch("zzz"), -1);
}

TEST_F(SearchAllTest, PopupMenuHidesColumnsAndExportsTheGrid) {
    frm->FShowOpen = true;
    frm->FormShow();
    // The test owns the menu and deletes it at the end.
    std::unique_ptr<QMenu> menu(frm->gridMenu());
    QAction* cols = action(menu.get(), "Coloane");
    ASSERT_NE(cols, nullptr);
    QAction* valoare = action(cols->menu(), "valoare");
    ASSERT_NE(valoare, nullptr);
    EXPECT_TRUE(valoare->isChecked());
    valoare->setChecked(false);
    EXPECT_FALSE(frm->gridView().column(frm->gridView().columnIndex("valoare")).visible);
    EXPECT_EQ(frm->grid->model()->columnCount(), 3);

    Tfrm_Export_Grid* shownDialog = nullptr;
    grid::GridView* exported = nullptr;
    Form::setModalHandler([&](Form& f) {
        // Gives null for a window of another type, so a wrong dialog fails the comparison below
        // instead of being read as the export window.
        shownDialog = qobject_cast<Tfrm_Export_Grid*>(&f);
        if (shownDialog) exported = shownDialog->ExpGrid.data();
        return int(QDialog::Rejected);
    });
    QAction* exp = action(menu.get(), "E&xportGrid");
    ASSERT_NE(exp, nullptr);
    exp->trigger();
    EXPECT_EQ(shownDialog, frm_Export_Grid());
    EXPECT_EQ(exported, &frm->gridView());
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

// The pattern has to cover the whole text: "a_" takes "ab" but not "abc". Characters special to
// regular expressions, such as "." and "(", match just themselves.
TEST(LikeMatchTest, Patterns) {
    const QList<std::tuple<QString, QString, bool>> cases{
        {"FactCI", "fact%", true}, {"FactCI", "%", true}, {"", "%", true},       {"ab", "a_", true},
        {"abc", "a_", false},      {"a.c", "a.c", true},  {"abc", "a.c", false}, {"x(1)", "X(%", true},
    };
    for (const auto& [text, pattern, expected] : cases) EXPECT_EQ(likeMatchNoCase(text, pattern), expected);
}

// A search text with a backslash: "%" and "_" stay wildcards and every other
// character is itself, the same on the server (search) and in the grid
// (filter box); a trailing backslash is no server error.
TEST_F(SearchAllTest, BackslashesAreLiteralInTheServerSearchAndTheLocalFilter) {
    // After the C++ and SQL escapes the six values are K\, K\b, Kb, K%b, K_b and K\\b. The count
    // below confirms that three of them really hold a backslash, so a mistake in the escaping
    // cannot pass unnoticed.
    db().execScript(
        "insert into t_cauta (tip_doc, nr_doc) values "
        "('BS', E'K\\\\'), ('BS', E'K\\\\b'), ('BS', 'Kb'), ('BS', 'K%b'), ('BS', 'K_b'), ('BS', E'K\\\\\\\\b');");
    ASSERT_EQ(db().scalar("select count(*) from t_cauta where tip_doc = 'BS' and strpos(nr_doc, E'\\\\') > 0").asInt(),
              3);
    frm->FormShow();
    struct Case {
        QString text;
        QStringList expected;
    };
    // "K_b" misses Kb, which is too short, and K\\b, whose third character is a second backslash.
    // "K%b" misses only K\, the one value without a "b".
    const QList<Case> cases{
        {"K\\", {"K\\", "K\\b", "K\\\\b"}},
        {"K\\b", {"K\\b"}},
        {"K\\\\", {"K\\\\b"}},
        {"k\\B", {"K\\b"}},
        {"K_b", {"K\\b", "K%b", "K_b"}},
        {"K%b", {"K\\b", "Kb", "K%b", "K_b", "K\\\\b"}},
        {"K\\%", {"K\\", "K\\b", "K\\\\b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Both sides are sorted because these rows have no date and their order is not what is
        // tested.
        QStringList expected = c.expected;
        expected.sort();
        frm->cbKey->setCurrentText("nr_doc");
        frm->cbCautaOpt->setCurrentText("inceput");
        frm->chkCaseSensitive->setChecked(false);
        frm->edCauta->setText(c.text);
        frm->Cauta();
        EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
        // Cleared so that an error in one case is not reported again in the cases after it.
        dialogs.errors.clear();
        QStringList server = column("nr_doc");
        server.sort();
        EXPECT_EQ(server, expected);
        // the grid's filter over every row gives the same rows
        frm->edCauta->setText("K");
        // "K" loads just the six rows added here, since the other numbers start with F or O. The
        // grid's filter then has the same rows to choose from as the server had.
        frm->Cauta();
        frm->cbKeyF->setCurrentText("nr_doc");
        frm->edFiltru->setText(c.text);
        QStringList local = shown("nr_doc");
        local.sort();
        EXPECT_EQ(local, expected);
        frm->edFiltru->clear();
    }
}
