// The tick lists of the report filters: each stages its rows for one
// choice, the operator ticks rows (or "Selectie multipla"), "Accepta" hands
// back the ticked codes in code order and as quoted literals; a closed list
// answers nothing; the staging table never outlives the choice.
#include "app/door/WindowRegistry.h"
#include "masterdata/filters/FrmSelectii.h"
#include "support/CodeListFixture.h"
#include "support/FakeDialogs.h"
#include "support/PickRoad.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace qir;
using qir::test::FakeDialogs;

namespace {

QStringList column0(const Result& r) {
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asString();
    return out;
}

// choose() runs one choice from start to finish: it installs act as the modal handler, asks the
// list for ticked rows and returns its answer. tick() and shownOf() are for use in act while the
// window is open; tempTables() checks afterwards that nothing staged is left.
class Selectii : public qir::test::CodeListDbTest {
protected:
    void SetUp() override {
        CodeListDbTest::SetUp();
        ts.session.conQIR.configure(settings());
    }
    // The operator ticks the rows whose `field` reads one of `texts`.
    static void tick(TTickListWindow& w, const QString& field, const QStringList& texts) {
        // A failed ASSERT leaves only tick(), not the test, so the caller's Accepta still follows
        // and answers the window. A text hidden by the search box counts as missing, since only
        // shown rows are looked through.
        grid::GridWidget& g = w.gridWidget();
        for (const QString& t : texts) {
            const int row = test::shownRowOf(g, field, t);
            ASSERT_GE(row, 0) << t.toStdString();
            ASSERT_TRUE(test::clickRow(g, field, t));
            const QModelIndex idx = test::cellIndex(g, row, "da_nu_listare");
            ASSERT_TRUE(g.model().setData(idx, int(Qt::Checked), Qt::CheckStateRole));
        }
    }
    static QStringList shownOf(TTickListWindow& w, const QString& field) {
        QStringList out;
        grid::GridWidget& g = w.gridWidget();
        const int col = g.grid().columnIndex(field);
        for (int r = 0; r < g.grid().rowCount(); ++r) out << g.grid().cell(r, col).asString();
        return out;
    }
    // Shows `list` for `request`; `act` is what the operator does in it.
    template <class Key>
    static std::optional<TickChoice> choose(Key key, std::function<void(TTickListWindow&)> act,
                                            const TickRequest& request = {}) {
        Form::setModalHandler([act](Form& f) {
            act(static_cast<TTickListWindow&>(f));
            // An act that leaves the window open counts as a cancelled list; otherwise the
            // window's own result tells Accepta from closing.
            return f.isVisible() ? int(QDialog::Rejected) : f.result();
        });
        auto r = contractOf<TickList>(key).chooseTicked(request);
        Form::setModalHandler(nullptr);
        return r;
    }
    int tempTables() {
        // pg_class lists the temporary tables of every session, so the count holds whichever
        // connection staged the rows. It covers the whole database: another session choosing at
        // the same time would raise it.
        return db()
            .scalar("select count(*) from pg_class where relpersistence = 't' and relname like 'temp_%listare'")
            .asInt();
    }
    FakeDialogs dlg;
};

TEST_F(Selectii, TickedPartnersComeBackInOrderQuotedAndTheTableIsGone) {
    // The name holds an apostrophe, doubled here for SQL and expected doubled again in the quoted
    // text; without that the IN list built from it would break.
    db().exec("insert into partener (partener, tara, gr_partener) values ('O''NEIL TRADING SRL', 'RO', 'CLIENTI')");
    QStringList offered;
    const auto c = choose(win::TfrmPartener_select, [&](TTickListWindow& w) {
        offered = shownOf(w, "partener");
        // Ticked against the alphabet, so the order of the codes below can only come from the list
        // and not from the clicks.
        tick(w, "partener", {"O'NEIL TRADING SRL", "ALFA CONSTRUCT SRL"});
        EXPECT_TRUE(test::clickButton(w, "Accepta"));
    });
    ASSERT_TRUE(c);
    EXPECT_EQ(c->codes, QStringList({"ALFA CONSTRUCT SRL", "O'NEIL TRADING SRL"}));
    EXPECT_EQ(c->quoted, "'ALFA CONSTRUCT SRL','O''NEIL TRADING SRL'");
    // the list offered active partners only
    EXPECT_FALSE(offered.isEmpty());
    for (const QString& p : offered)
        EXPECT_FALSE(db().scalar("select discontinued from partener where partener = :p", {{"p", Value(p)}}).asBool());
    // the quoted list selects exactly the ticked partners
    EXPECT_EQ(db().scalar("select count(*) from partener where partener in (" + c->quoted + ")").asInt(), 2);
    EXPECT_EQ(tempTables(), 0);

    // nothing ticked: an empty answer; closed: no answer
    const auto none = choose(win::TfrmPartener_select, [](TTickListWindow& w) { test::clickButton(w, "Accepta"); });
    // The optional has a value even without ticks, which is how a caller tells this from a closed
    // list. The quoted text must not go into IN () then, as PostgreSQL rejects empty brackets.
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->codes.isEmpty());
    EXPECT_TRUE(none->quoted.isEmpty());
    EXPECT_FALSE(choose(win::TfrmPartener_select, [](TTickListWindow& w) { w.close(); }));
    EXPECT_EQ(tempTables(), 0);
}

TEST_F(Selectii, MultipleSelectionTicksEveryPartnerStartingWithTheTextAndShowsThemOnly) {
    const auto c = choose(win::TfrmPartener_select, [](TTickListWindow& w) {
        QTest::keyClicks(w.searchEdit(), "b");
        // typing filters the list locally
        for (const QString& p : shownOf(w, "partener")) EXPECT_TRUE(p.startsWith("B", Qt::CaseInsensitive));
        // With "b" typed, the button ticks the rows that begin with it, BETA METAL SA among them,
        // without a click on each row.
        EXPECT_TRUE(test::clickButton(w, "Selectie multipla"));
        EXPECT_TRUE(test::clickButton(w, "Accepta"));
    });
    ASSERT_TRUE(c);
    // ilike, since the search takes no account of case: a typed "b" finds names written with a B.
    const QStringList want = column0(
        db().exec("select partener from partener where not discontinued and partener ilike 'b%' order by partener"));
    EXPECT_EQ(c->codes, want);
    EXPECT_FALSE(want.isEmpty());
    // an empty text ticks every partner
    const auto all = choose(win::TfrmPartener_select, [](TTickListWindow& w) {
        EXPECT_TRUE(test::clickButton(w, "Selectie multipla"));
        EXPECT_TRUE(test::clickButton(w, "Accepta"));
    });
    ASSERT_TRUE(all);
    EXPECT_EQ(all->codes.size(), db().scalar("select count(*) from partener where not discontinued").asInt());
}

TEST_F(Selectii, GroupsNarrowThePartnersAndTheCallersConditionReadsThePartnerTable) {
    TickRequest r;
    r.groups = QStringList{"FURNIZORI"};
    // A bare SQL condition, without where or and: the list adds it to its own. It may name columns
    // of partener that the grid does not show.
    r.condition = "da_nu_furnizor";
    QStringList offered;
    const auto c = choose(
        win::TfrmPartener_select,
        [&](TTickListWindow& w) {
            offered = shownOf(w, "partener");
            test::clickButton(w, "Accepta");
        },
        r);
    ASSERT_TRUE(c);
    // Partners without a group are offered whatever group is asked for, so the expected rows take
    // null as well as FURNIZORI. The order is compared too.
    const QStringList want = column0(db().exec("select partener from partener where not discontinued and "
                                               "da_nu_furnizor and (gr_partener is null or gr_partener = "
                                               "'FURNIZORI') order by partener"));
    EXPECT_EQ(offered, want);
    EXPECT_TRUE(offered.contains("BETA METAL SA"));
}

TEST_F(Selectii, EveryListHandsBackItsTickedCodes) {
    struct Case {
        AnyWindowKey key;
        const char* field;
        QStringList pick;
        // pick holds the codes to tick, in any order; names holds the descriptions expected back
        // in code order, or nothing where they are not checked.
        QStringList names;
    };
    db().exec("insert into loc (loc) values ('L2'), ('L1')");
    db().exec("update emitent set este_comisionar = true where emitent = 'QIR'");
    const QString grupa = db().scalar("select min(grupa_articol) from grupa_articol").asString();
    const QString articol = db().scalar("select min(articol) from articol where not discontinued").asString();
    const QList<Case> cases = {
        {win::TfrmGrupe_partener_select, "gr_partener", {"CLIENTI", "FURNIZORI"}, {"Clienti", "Furnizori"}},
        {win::TfrmLoc_select, "loc", {"L2", "L1"}, {}},
        {win::TfrmGrupe_articol_select, "grupa_articol", {grupa}, {}},
        {win::TfrmArticol_Select, "articol", {articol}, {}},
        {win::TfrmComisionar_Select, "comisionar", {"QIR"}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.key.name);
        Form::setModalHandler([&](Form& f) {
            auto& w = static_cast<TTickListWindow&>(f);
            tick(w, k.field, k.pick);
            test::clickButton(w, "Accepta");
            return f.result();
        });
        // windowOf() gives the window, while chooseTicked() belongs to TickList. Casting the
        // address yields null for a window that is no TickList, which the next line reports;
        // casting a reference would throw.
        auto* list = dynamic_cast<TickList*>(&windowOf(k.key));
        ASSERT_TRUE(list);
        const auto c = list->chooseTicked();
        // Cleared before the checks below, because the handler refers to k and a failed ASSERT
        // would leave the loop with it still installed.
        Form::setModalHandler(nullptr);
        ASSERT_TRUE(c);
        QStringList want = k.pick;
        // Codes come back sorted whatever the order of the ticks: L2 then L1 are picked, L1 then
        // L2 are expected.
        want.sort();
        EXPECT_EQ(c->codes, want);
        if (!k.names.isEmpty()) EXPECT_EQ(c->names, k.names);
    }
    EXPECT_EQ(tempTables(), 0);
}

TEST_F(Selectii, TheArticleListSearchesByNameOrCode) {
    choose(win::TfrmArticol_Select, [&](TTickListWindow& w) {
        const auto r = db().exec("select articol, cod_art from articol where not discontinued and cod_art is not null "
                                 "order by articol limit 1");
        // An ASSERT inside the lambda leaves only the lambda; the window is then still open and
        // choose() treats the list as rejected.
        ASSERT_EQ(r.rowCount(), 1);
        // The field is chosen before typing, so that the text is matched against codes from the
        // first key.
        w.searchCombo()->setCurrentIndex(1); // "CodArticol"
        QTest::keyClicks(w.searchEdit(), r.value(0, 1).asString());
        EXPECT_TRUE(shownOf(w, "articol").contains(r.value(0, 0).asString()));
        for (const QString& cod : shownOf(w, "cod_art")) EXPECT_TRUE(cod.startsWith(r.value(0, 1).asString()));
        w.close();
    });
}

} // namespace

TEST_F(Selectii, EveryListShowsItsTitleAndColumnsAfterTheTick) {
    struct Case {
        AnyWindowKey key;
        const char* title;
        QStringList captions; // the grid's, the tick first
        bool search, multi; // the search box, "Selectie multipla"
    };
    const QList<Case> cases = {
        {win::TfrmGrupe_partener_select,
         "Selectie grupe parteneri",
         {"Selectat", "GrupaPartener", "Denumire"},
         false,
         false},
        {win::TfrmPartener_select,
         "Selectie parteneri",
         {"Selectat", "Partener", "GrupaPartener", "CodCCI", "Localitate"},
         true,
         true},
        {win::TfrmLoc_select, "Selectie locuri", {"Selectat", "Loc"}, false, false},
        {win::TfrmGrupe_articol_select,
         "Selectie grupe articole",
         {"Selectat", "GrupaArticol", "GrupaSuperioara"},
         false,
         false},
        {win::TfrmArticol_Select,
         "Selectie articole",
         {"Selectat", "Articol", "CodArticol", "GrupaArticol"},
         true,
         false},
        {win::TfrmComisionar_Select, "Selectie comisionari", {"Selectat", "Comisionar"}, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.key.name);
        QString title;
        QStringList captions;
        bool search = false, multi = false;
        Form::setModalHandler([&](Form& f) {
            auto& w = static_cast<TTickListWindow&>(f);
            title = w.windowTitle();
            const grid::GridView& g = w.gridWidget().grid();
            for (int i = 0; i < g.columnCount(); ++i) captions << g.column(i).caption;
            search = w.searchEdit() != nullptr;
            // Found by object name, not by caption: renaming the button object in the window makes
            // this false.
            multi = w.findChild<QPushButton*>("btnSelectieMultipla") != nullptr;
            // Rejected without a click or a close, which must give no answer and still drop the
            // staged rows; the count after the loop covers all six lists.
            return int(QDialog::Rejected);
        });
        auto* list = dynamic_cast<TickList*>(&windowOf(k.key));
        ASSERT_TRUE(list);
        EXPECT_FALSE(list->chooseTicked());
        Form::setModalHandler(nullptr);
        EXPECT_EQ(title, k.title);
        EXPECT_EQ(captions, k.captions);
        EXPECT_EQ(search, k.search);
        EXPECT_EQ(multi, k.multi);
    }
    EXPECT_EQ(tempTables(), 0);
}
