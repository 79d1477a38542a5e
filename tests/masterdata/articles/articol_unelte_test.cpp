// The article list's tools: repricing of currency articles at new rates (the
// card's rounding, all-or-nothing, a work table per session), the sale-price
// history, the stock entries, the articles of non-leaf groups, the
// deposit-guarantee picker on the list's grid and the customised editor.
#include "core/Connection.h"
#include "core/Result.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "masterdata/articles/ArticlePriceService.h"
#include "masterdata/articles/ArticleViews.h"
#include "masterdata/articles/ArticolPret.h"
#include "masterdata/articles/FrmArticol.h"
#include "masterdata/articles/FrmArticolUpdate.h"
#include "support/FakeDialogs.h"
#include "support/OperatorSteps.h"
#include "support/PickRoad.h"
#include "support/TestDb.h"
#include "support/TestSession.h"
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

using namespace qir;
using qir::test::FakeDialogs;

namespace {

// Meant for number literals that are known to parse: the parse result is dereferenced without a
// check.
Decimal D(const char* s) { return *Decimal::tryParse(QString::fromLatin1(s)); }

// Fixture shared by the tests. The windows work through the connections of `ts`, while the tests
// prepare and check rows through db(), so what an operator step has not yet posted does not show
// up in the checks.
class ArticolUnelteTest : public qir::test::DbTest {
protected:
    qir::test::TestSession ts; // first: outlives the windows
    void SetUp() override {
        DbTest::SetUp();
        // Both rights are granted by default. The tests for a missing right switch one off after
        // SetUp.
        ts.profile().gDaNuAdaugareArticol = true;
        ts.profile().gDaNuAccesLaPoliticaPret = true;
        // The customised editor's test expects this value in `emitent` of the article it adds.
        ts.profile().gEmitent = "QIR";
        // Both connections of the session get the fixture's own settings, so the windows open on
        // the database that SetUp of the base prepared.
        ts.session.pgConn.configure(settings());
        ts.session.pgConnGrid.configure(settings());
    }
    // The order matters. The handler goes first because the tests' handlers capture locals of a
    // test body that has already ended. The windows are destroyed before the connections they work
    // on are closed, and the base cleans up last.
    void TearDown() override {
        Form::setModalHandler(nullptr);
        destroyAllForms();
        ts.session.closeAll();
        DbTest::TearDown();
    }
    // The list on the articles whose name holds `text`, every state.
    TfrmArticol& listOn(const QString& text) {
        // form<> hands back the same window at each call, so a test may call listOn again with
        // another text and go on using the reference it already holds.
        TfrmArticol& w = form<TfrmArticol>();
        w.setSearch(text, "articol", TfrmArticol::Potrivire::Mijloc, TfrmArticol::Stare::Toate);
        w.cauta();
        return w;
    }
    // Reads what the grid shows, in the order shown, and not the dataset behind it. Rows hidden by
    // the grid's own condition are therefore absent, which the test of the inactive article relies
    // on.
    static QStringList column(grid::GridWidget& g, const QString& field) {
        QStringList out;
        const int col = g.grid().columnIndex(field);
        for (int r = 0; r < g.grid().rowCount(); ++r) out << g.grid().cell(r, col).asString();
        return out;
    }
    // Types `text` into the cell as the operator does (editor opened, keys,
    // editor committed).
    static void typeCell(grid::GridWidget& g, int row, const QString& field, const QString& text) {
        // Failed ASSERTs in here leave only this helper. The calling test runs on, so a missing
        // editor shows up as a failure here and usually as further ones in the caller.
        const QModelIndex idx = qir::test::cellIndex(g, row, field);
        QTreeView* v = g.view();
        v->scrollTo(idx);
        v->setCurrentIndex(idx);
        v->edit(idx);
        // For a cell in editing, Qt gives back the open editor as the widget of that index; null
        // means the cell did not open for editing.
        QWidget* ed = v->indexWidget(idx);
        ASSERT_TRUE(ed) << "no editor for " << field.toStdString();
        auto* line = qobject_cast<QLineEdit*>(ed);
        // The editor is either a line edit itself or a composite widget with a line edit inside.
        if (!line) line = ed->findChild<QLineEdit*>();
        ASSERT_TRUE(line) << "no text editor for " << field.toStdString();
        // The old content is selected so that the keys replace it. Without this the text could be
        // added to the old value.
        line->selectAll();
        QTest::keyClicks(line, text);
        // This ends the cell's editing only. The row stays pending until the caller posts it with
        // NavPost.
        g.commitEditor();
    }
    // Declared after `ts`, so it is destroyed before it. Collects the messages and errors shown
    // during a test, in order.
    FakeDialogs dlg;
};

// ---------------------------------------------------------------- repricing

struct RepriceCase {
    const char* name;
    const char* pretVanzMon; // null: none
    const char* pretIntrareMon;
    // Decimals kept in the lei price: 2 keeps hundredths, 0 whole lei, -1 rounds to tens and -2 to
    // hundreds. Empty is stored as null and is expected to round like 2.
    std::optional<int> rotunjireLei;
    const char* cursNou;
    // For null the test compares with 777, the price every case starts from.
    const char* pretVanzLei; // expected (null: unchanged)
    // Null here means not checked, unlike the sale price above.
    const char* pretIntrareLei;
};

// Each article its own currency, so that each case has its own rate.
TEST_F(ArticolUnelteTest, RepricingFollowsTheCardsRoundingOnEveryVector) {
    // Ties go to the even neighbour: 2.5 gives 2 but 3.5 gives 4, and -1250 is -12.5 hundreds, so
    // -12 hundreds. 1.015 is a tie only in decimal arithmetic, as a binary double cannot hold it
    // exactly. Products are rounded after multiplying: 12 x 4.97 = 59.64, and 3 x 5.123456 =
    // 15.370368 gives 15.37.
    const std::vector<RepriceCase> cases = {
        {"tie 2.5 to the even 2", "2.5", nullptr, 0, "1", "2", nullptr},
        {"tie 3.5 to the even 4", "3.5", nullptr, 0, "1", "4", nullptr},
        {"1.015 is an exact tie: 1.02", "1.015", nullptr, 2, "1", "1.02", nullptr},
        {"entry price 10 x 4.97 = 49.7, empty rounding = 2", "12", "10", std::nullopt, "4.97", "59.64", "49.7"},
        {"tens: 1234 gives 1230", "1234", nullptr, -1, "1", "1230", nullptr},
        {"tens: 1235 gives the even 1240", "1235", nullptr, -1, "1", "1240", nullptr},
        {"hundreds: -1250 gives -1200", "-1250", nullptr, -2, "1", "-1200", nullptr},
        {"no currency sale price: only the rate and entry price", nullptr, "3", 2, "5.123456", nullptr, "15.37"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const RepriceCase& c = cases[i];
        // 777 is a price that no case computes, so an untouched row is recognised by it. The
        // history check below looks for it as the old price and expects 7 entries: the 8 cases
        // less the one without a currency sale price, whose lei price does not change.
        db().execCommand("insert into articol (articol, um, moneda, pret_vanz_mon, pret_intrare_mon, rotunjire_lei, "
                         "curs_de_schimb, pret_vanz_lei) values (:a, 'BUC', :m, :pvm, :pim, :rl, 1, 777)",
                         {{"a", Value(QString("Reprice %1").arg(i))},
                          {"m", Value(QString("R%1").arg(i))},
                          {"pvm", c.pretVanzMon ? Value(D(c.pretVanzMon)) : Value()},
                          {"pim", c.pretIntrareMon ? Value(D(c.pretIntrareMon)) : Value()},
                          {"rl", c.rotunjireLei ? Value(*c.rotunjireLei) : Value()}});
    }
    // Two articles that must stay at 40 with rate 4: RZZ is a currency that gets no new rate
    // below, and the other is kept in lei and so has no row in the rates at all.
    db().execCommand("insert into articol (articol, um, moneda, pret_vanz_mon, curs_de_schimb, pret_vanz_lei) values "
                     "('Reprice fara curs nou', 'BUC', 'RZZ', 10, 4, 40), ('Reprice lei', 'BUC', 'Lei', 10, 4, 40)");
    ArticlePriceService svc(db());
    // Fills temp_art from the currencies of the articles, with `curs_nou` still empty. The count
    // below expects 9 rows, the 8 cases and RZZ. Its pattern takes one digit after the R, so an
    // eleventh case, with currency R10, would need a wider one.
    svc.createRates();
    // one row per currency, never "Lei"
    EXPECT_EQ(db().scalar("select count(*) from temp_art where moneda ~ '^R([0-9]|ZZ)$'").asInt(),
              int(cases.size()) + 1);
    EXPECT_EQ(db().scalar("select count(*) from temp_art where moneda = 'Lei'").asInt(), 0);
    // Only the currencies of the cases get a rate. RZZ keeps its null, which repricing must take
    // as "leave alone" and not as a refusal.
    for (size_t i = 0; i < cases.size(); ++i)
        db().execCommand("update temp_art set curs_nou = :c where moneda = :m",
                         {{"c", Value(D(cases[i].cursNou))}, {"m", Value(QString("R%1").arg(i))}});
    svc.reprice();
    const QDate today = QDate::currentDate();
    for (size_t i = 0; i < cases.size(); ++i) {
        const RepriceCase& c = cases[i];
        SCOPED_TRACE(c.name);
        const Result r = db().exec("select pret_vanz_lei, pret_intrare_lei, curs_de_schimb, data_pret from articol "
                                   "where articol = :a",
                                   {{"a", Value(QString("Reprice %1").arg(i))}});
        // ASSERT, because the values of row 0 are read next.
        ASSERT_EQ(r.rowCount(), 1);
        const Decimal vanz = r.value(0, 0).asDecimal();
        // Compared by value and not as text, since the column may give more decimals than the
        // literal, such as 49.700000 for 49.7.
        EXPECT_EQ(compare(vanz, D(c.pretVanzLei ? c.pretVanzLei : "777")), 0) << vanz.toString().toStdString();
        if (c.pretIntrareLei)
            EXPECT_EQ(compare(r.value(0, 1).asDecimal(), D(c.pretIntrareLei)), 0)
                << r.value(0, 1).asString().toStdString();
        // The new rate is stored in the article in every case, also where there was no sale price
        // to recompute.
        EXPECT_EQ(compare(r.value(0, 2).asDecimal(), D(c.cursNou)), 0);
        // The price date is checked only where a sale price in currency was repriced.
        if (c.pretVanzMon) EXPECT_EQ(r.value(0, 3).asDate(), today);
        // the card computes the same on a changed rate ("Curs") and "&Calcul"
        ArticolPreturi row;
        if (c.pretVanzMon) row.pret_vanz_mon = D(c.pretVanzMon);
        if (c.pretIntrareMon) row.pret_intrare_mon = D(c.pretIntrareMon);
        // With `proc_adaos` at 0 and the new rate already in the row, the card is put in the state
        // it has when the operator leaves the rate field after changing it.
        row.proc_adaos = D("0");
        row.curs_de_schimb = D(c.cursNou);
        row.rotunjire_lei = c.rotunjireLei;
        // Worked on as a copy: onLeave changes the row it is given, and calcul below must start
        // from the same untouched input.
        ArticolPreturi card = row;
        ArticolPret::onLeave(ArticolPret::Editor::Curs, true, card, today);
        // The card's result is held against what the database stored, not against the literal, so
        // the two implementations of the rounding cannot drift apart unnoticed.
        if (c.pretVanzMon) EXPECT_EQ(compare(*card.pret_vanz_lei, vanz), 0);
        if (c.pretIntrareMon) {
            ArticolPreturi calc = row;
            // For calcul `proc_adaos` is emptied instead of being 0; this road is used to check
            // the entry price in lei.
            calc.proc_adaos.reset();
            ArticolPret::calcul(calc, today);
            EXPECT_EQ(compare(*calc.pret_intrare_lei, r.value(0, 1).asDecimal()), 0);
        }
    }
    // no new rate, or kept in lei: as it was
    EXPECT_EQ(db().scalar("select count(*) from articol where articol in ('Reprice fara curs nou', 'Reprice lei') "
                          "and pret_vanz_lei = 40 and curs_de_schimb = 4")
                  .asInt(),
              2);
    // each sale-price change is in the history, with the operator
    EXPECT_EQ(db().scalar("select count(*) from jurnal_modif_preturi where articol like 'Reprice %' "
                          "and pret_vanz_lei_ant = 777 and emitent = 'QIR'")
                  .asInt(),
              7);
}

// Repricing either goes through for every currency or leaves all articles as they were. The cases
// run one after another on the same temp_art, so each one also depends on the one before having
// changed nothing.
TEST_F(ArticolUnelteTest, RepricingRefusalsChangeNothing) {
    // The EUR article is valid in itself. The USD one has a rounding of 21, one step outside the
    // allowed -20 to 20, and so can be refused only once USD has a new rate.
    db().execScript(R"(
        insert into articol (articol, um, moneda, pret_vanz_mon, curs_de_schimb, pret_vanz_lei, rotunjire_lei) values
          ('Refuz EUR', 'BUC', 'EUR', 10, 4.9, 49, 2), ('Refuz USD', 'BUC', 'USD', 10, 4.5, 45, 21);
    )");
    ArticlePriceService svc(db());
    // the work table is made by the window's showing, on its session
    try {
        svc.reprice();
        // Reached only if reprice did not throw. The catch below takes DbError alone, so another
        // kind of exception fails the test too.
        ADD_FAILURE() << "repriced without rates";
    } catch (const DbError& e) {
        // Without createRates the service answers with a message for the operator that tells him
        // to open the window, not with the database's bare error on an unknown table.
        EXPECT_EQ(e.message(), "Deschideti fereastra de actualizare preturi la curs (lipseste tabela temp_art).");
    }
    svc.createRates();
    struct Case {
        const char* eur;
        const char* usd;
        const char* refusal;
    } cases[] = {
        {"0", nullptr, "Cursul nou pentru moneda EUR trebuie sa fie mai mare ca 0!"},
        {"-5", nullptr, "Cursul nou pentru moneda EUR trebuie sa fie mai mare ca 0!"},
        {"5", "4.6", "Rotunjirea articolului Refuz USD trebuie sa fie intre -20 si 20 zecimale!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        // Rewrites all rates for each case. A null parameter, or a currency other than these two,
        // leaves `curs_nou` empty, so no rate is carried over from the previous case.
        db().execCommand("update temp_art set curs_nou = case moneda when 'EUR' then :e when 'USD' then :u end",
                         {{"e", c.eur ? Value(D(c.eur)) : Value()}, {"u", c.usd ? Value(D(c.usd)) : Value()}});
        try {
            svc.reprice();
            ADD_FAILURE() << "not refused";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), c.refusal);
            // The refusal is recognised by its own SQLSTATE as well as by its text, which sets it
            // apart from errors that PostgreSQL raises itself.
            EXPECT_EQ(e.sqlState(), "QR001");
        }
        // all or nothing: the valid currency was not repriced either
        EXPECT_EQ(db().scalar("select string_agg(articol || '=' || pret_vanz_lei::numeric(20,2) || '/' || "
                              "curs_de_schimb::numeric(20,2), ';' order by articol) from articol "
                              "where articol like 'Refuz %'")
                      .asString(),
                  "Refuz EUR=49.00/4.90;Refuz USD=45.00/4.50");
    }
}

// The rates belong to the session that made them: two operators reprice at
// the same time without seeing, or dropping, each other's table.
TEST_F(ArticolUnelteTest, RepricingRatesBelongToTheirSession) {
    db().execCommand("insert into articol (articol, um, moneda, pret_vanz_mon, curs_de_schimb, pret_vanz_lei) "
                     "values ('Sesiune EUR', 'BUC', 'EUR', 10, 4, 40)");
    // A second connection is a second PostgreSQL session with a temporary schema of its own, so
    // the same name temp_art stands for a different table on each.
    auto other = newConnection("ALT");
    ArticlePriceService mine(db()), theirs(*other);
    mine.createRates();
    theirs.createRates(); // no clash with an existing table
    // Sets 5 in the other session's table only. If the table were shared, this session's article
    // would come out at 50.
    other->execCommand("update temp_art set curs_nou = 5");
    theirs.dropRates(); // their close leaves this session's table
    // One row with an empty rate shows two things at once: this session's table survived the
    // other's dropRates, and the 5 did not reach it.
    EXPECT_EQ(db().scalar("select count(*) from temp_art where curs_nou is null").asInt(), 1);
    db().execCommand("update temp_art set curs_nou = 4.5");
    // 10 x 4.5 gives the 45 expected below.
    mine.reprice();
    EXPECT_EQ(
        compare(db().scalar("select pret_vanz_lei from articol where articol = 'Sesiune EUR'").asDecimal(), D("45")),
        0);
}

// The operator opens the repricing from the list's menu, types a rate, is
// refused while it is unsaved, saves it and reprices; closing drops the rates.
TEST_F(ArticolUnelteTest, RepricingWindowAsTheOperatorUsesIt) {
    // Both start consistent with their rates: 10 x 4.9 = 49 and 2 x 4.1 = 8.2. Only EUR gets a new
    // rate, so USD must end where it began.
    db().execCommand(
        "insert into articol (articol, um, moneda, pret_vanz_mon, curs_de_schimb, pret_vanz_lei) "
        "values ('Fereastra EUR', 'BUC', 'EUR', 10, 4.9, 49), ('Fereastra USD', 'BUC', 'USD', 2, 4.1, 8.2)");
    TfrmArticol& list = listOn("Fereastra");
    ts.profile().gDaNuAccesLaPoliticaPret = false;
    // No modal handler is set yet: the refusal is expected as a message, before any window is
    // shown.
    list.runAlteFunctiuni("ActualizarePreturiLaCurs");
    ASSERT_EQ(dlg.messages, QStringList{"Nu aveti drepturi pe politica de pret!"});
    // Emptied so that the positions 0 and 1 checked in the handler count from the opening of the
    // window.
    dlg.messages.clear();
    ts.profile().gDaNuAccesLaPoliticaPret = true;
    QStringList shownRates;
    // Plays the operator while the window is shown modally. What it captures by reference lives in
    // this test, and TearDown takes the handler away.
    Form::setModalHandler([&](Form& f) {
        auto* w = dynamic_cast<Tfrmarticol_act_pret*>(&f);
        EXPECT_TRUE(w);
        // A plain return and not an ASSERT, since ASSERT returns no value and this lambda must
        // give the window's result.
        if (!w) return int(QDialog::Rejected);
        grid::GridWidget& g = w->gridWidget();
        shownRates = column(g, "moneda");
        // The row is looked up by its currency, so the typing does not depend on the order of the
        // rates.
        const int eur = qir::test::shownRowOf(g, "moneda", "EUR");
        EXPECT_GE(eur, 0);
        // typeCell does not post, so the row is left pending on purpose for the refusal that
        // follows.
        typeCell(g, eur, "curs_nou", "5");
        // still unsaved: refused
        EXPECT_TRUE(w->ds().isEditing());
        EXPECT_TRUE(qir::test::clickButton(*w, "Actualizeaza"));
        // value(0) gives an empty string when no message came, so a missing message fails the
        // comparison instead of breaking the run.
        EXPECT_EQ(dlg.messages.value(0), "Apasati commit sau rollback inainte de actualizare");
        // Read through the test's own connection: the refused click must have left the stored
        // price at 49.
        EXPECT_EQ(
            db().scalar("select pret_vanz_lei from articol where articol = 'Fereastra EUR'").asDecimal().toString(),
            "49.000000");
        // Posting puts the rate into the work table; only then is the same button accepted.
        g.navigatorAction(grid::NavPost);
        EXPECT_TRUE(qir::test::clickButton(*w, "Actualizeaza"));
        EXPECT_EQ(dlg.messages.value(1), "Actualizare incheiata");
        // Closing is what drops the rates, as the check on temp_art at the end of the test
        // expects.
        w->close();
        return int(QDialog::Rejected);
    });
    list.runAlteFunctiuni("ActualizarePreturiLaCurs");
    EXPECT_EQ(shownRates, (QStringList{"EUR", "USD"}));
    // 10 x 5 = 50 at the posted rate.
    EXPECT_EQ(
        compare(db().scalar("select pret_vanz_lei from articol where articol = 'Fereastra EUR'").asDecimal(), D("50")),
        0);
    EXPECT_EQ(
        compare(db().scalar("select pret_vanz_lei from articol where articol = 'Fereastra USD'").asDecimal(), D("8.2")),
        0);
    // closed: the rates of this showing are gone from its session
    EXPECT_FALSE(form<Tfrmarticol_act_pret>().isVisible());
    // Asked on the window's own connection: from db() the other session's temporary table would
    // not be visible, and the check would pass in any case. to_regclass gives null for a missing
    // table where a plain select would raise an error.
    EXPECT_TRUE(ts.session.pgConn.scalar("select to_regclass('pg_temp.temp_art') is null").asBool());
}

// ---------------------------------------------------------------- article views

TEST_F(ArticolUnelteTest, HistoryEntriesAndNonLeafGroupsFromTheListsMenu) {
    const QDate day(2026, 3, 2);
    // Two of the three updates change the price, 10 to 12 and 12 to 14, so the history must hold
    // two entries. The update of `detaliu_articol` must add none, and neither may the inserts, as
    // the article without changes shows.
    db().execScript(R"(
        insert into grupa_articol (grupa_articol) values ('UnelteSus');
        insert into grupa_articol (grupa_articol, grupa_articol_sup) values ('UnelteJos', 'UnelteSus');
        insert into articol (articol, um, grupa_articol, pret_vanz_lei) values
          ('Unealta in grupa sus', 'BUC', 'UnelteSus', 10), ('Unealta in grupa jos', 'BUC', 'UnelteJos', 5),
          ('Unealta fara schimbari', 'BUC', null, 1);
        update articol set pret_vanz_lei = 12 where articol = 'Unealta in grupa sus';
        update articol set pret_vanz_lei = 14 where articol = 'Unealta in grupa sus';
        update articol set detaliu_articol = 'nu e pret' where articol = 'Unealta in grupa sus';
    )");
    db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent) values (:d, 'NIR', 'U1', 'QIR'), "
                     "(:d, 'BC', 'U2', 'QIR')",
                     {{"d", Value(day)}});
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, cant_sold, pret) values "
                     "(:d, 'NIR', 'U1', 1, 'Unealta in grupa sus', 'BUC', 5, 3, 2), "
                     "(:d, 'NIR', 'U1', 2, 'Unealta in grupa sus', 'BUC', 0, 0, 2), "
                     "(:d, 'NIR', 'U1', 3, 'Unealta in grupa sus', 'BUC', -1, 0, 2), "
                     "(:d, 'NIR', 'U1', 4, 'Unealta in grupa sus', 'BUC', 2.5, 2.5, 3), "
                     "(:d, 'BC', 'U2', 1, 'Unealta in grupa sus', 'BUC', 4, 4, 2)",
                     {{"d", Value(day)}});
    TfrmArticol& list = listOn("Unealta in grupa sus");
    QStringList prices, entries, total;
    // One handler serves both modal windows opened from the menu and tells them apart by type; any
    // other window is a failure.
    Form::setModalHandler([&](Form& f) {
        // Lets the window handle its pending events before its data is read.
        QCoreApplication::processEvents();
        if (auto* h = dynamic_cast<TfrmArticol_Istoric_Pret*>(&f)) {
            for (h->ds().first(); !h->ds().eof(); h->ds().next())
                prices << h->ds().value("pret_vanz_lei_ant").asDecimal().toString() + ">" +
                              h->ds().value("pret_vanz_lei").asDecimal().toString();
        } else if (auto* e = dynamic_cast<TfrmArticolIntrari*>(&f)) {
            entries = column(e->gridWidget(), "cant");
            // Kept as the footer's text, so that the format with two decimals is checked as well.
            total << e->gridWidget().grid().footerText(0);
        } else {
            ADD_FAILURE() << "unexpected window " << f.objectName().toStdString();
        }
        return int(QDialog::Accepted);
    });
    list.runAlteFunctiuni("VizualizareIstoricModificarePreturiVanzare");
    EXPECT_EQ(prices, (QStringList{"10.000000>12.000000", "12.000000>14.000000"}));
    // only positive quantities of the kinds that enter stock
    list.runAlteFunctiuni("VizualizareIntrari");
    EXPECT_EQ(entries.size(), 2) << entries.join(",").toStdString();
    // The footer adds up the remaining quantities, 3 + 2.5 = 5.5, and not the entered ones, which
    // would give 7.5.
    EXPECT_EQ(total, QStringList{"5.50"});
    // an article that never changed its price: an empty history
    listOn("Unealta fara schimbari");
    // Needed because the handler appends: without it the two entries of the first article would
    // still be here and hide an empty history.
    prices.clear();
    list.runAlteFunctiuni("VizualizareIstoricModificarePreturiVanzare");
    EXPECT_TRUE(prices.isEmpty());
    Form::setModalHandler(nullptr);
    // not modal: the articles whose group has subgroups
    list.runAlteFunctiuni("Articole cu grupa_articol care nu e frunza");
    auto& nf = form<TfrmArticoleCuGrupa_articolNonFrunza>();
    EXPECT_TRUE(nf.isVisible());
    // The list is now on another article, yet this window shows the one in UnelteSus: it does not
    // follow the list's search. Hence the checks by contains and not on the whole column.
    const QStringList shown = column(nf.gridWidget(), "articol");
    // UnelteSus has UnelteJos below it and so is not a leaf; UnelteJos has no subgroup, so its
    // article must not appear.
    EXPECT_TRUE(shown.contains("Unealta in grupa sus"));
    EXPECT_FALSE(shown.contains("Unealta in grupa jos"));
    EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("; ").toStdString();
}

TEST_F(ArticolUnelteTest, LastUseOfEveryArticleAndTheAnimalDetails) {
    // `emitent` is set to null in a separate update after the insert, and the window is expected
    // to show QIR IMPORT for such articles. One article is used on two dates, of which the later
    // must win; the other is never used.
    db().execScript(R"(
        insert into articol (articol, um, cod_art) values ('Ultima,folosire', 'BUC', 'U1'), ('Ultima nefolosit', 'BUC', 'U2');
        update articol set emitent = null where articol in ('Ultima,folosire', 'Ultima nefolosit');
        insert into doc (data_doc, tip_doc, nr_doc, emitent) values ('2026-01-05', 'BC', 'UA1', 'QIR'),
          ('2026-02-07', 'BC', 'UA2', 'QIR');
        insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) values
          ('2026-01-05', 'BC', 'UA1', 1, 'Ultima,folosire', 'BUC', 1, 1),
          ('2026-02-07', 'BC', 'UA2', 1, 'Ultima,folosire', 'BUC', 1, 1);
        insert into articol_detalii_animale (articol, sex, categorie) values ('Ultima nefolosit', 'F', 'Vaca');
    )");
    TfrmArticol& list = listOn("Ultima");
    QString item;
    // The menu entry is found by a part of its caption, so the rest of the caption may change
    // without touching this test.
    for (const QString& f : TfrmArticol::alteFunctiuni())
        if (f.contains("Ultima aparitie in QIR")) item = f;
    ASSERT_FALSE(item.isEmpty());
    list.runAlteFunctiuni(item);
    auto& w = form<TfrmExtragereArtUltimaApar>();
    ASSERT_TRUE(w.isVisible());
    QStringList rows;
    // The window lists articles beyond the list's search, so only the rows prepared here are kept.
    for (w.ds().first(); !w.ds().eof(); w.ds().next())
        if (w.ds().value("articol").asString().startsWith("Ultima"))
            rows << w.ds().value("articol").asString() + "|" + w.ds().value("ultima_data_utilizare").asString() + "|" +
                        w.ds().value("emitent_ins").asString();
    // The comma in the name of the first article comes out as a space. The unused article is still
    // listed, with an empty date.
    EXPECT_EQ(rows, (QStringList{"Ultima folosire|2026-02-07|QIR IMPORT", "Ultima nefolosit||QIR IMPORT"}));
    list.runAlteFunctiuni("Articole Detalii Animale");
    auto& a = form<TfrmArticoleDetaliiAnimale>();
    ASSERT_TRUE(a.isVisible());
    // Only the article with a row in articol_detalii_animale is shown, although the list itself is
    // on both.
    EXPECT_EQ(column(a.gridWidget(), "articol"), QStringList{"Ultima nefolosit"});
    EXPECT_EQ(column(a.gridWidget(), "categorie"), QStringList{"Vaca"});
    EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("; ").toStdString();
}

// ---------------------------------------------------------------- deposit guarantee

TEST_F(ArticolUnelteTest, DepositGuaranteeChosenOnTheListsGrid) {
    // The last article contains the words but does not begin with them; it is there to show that
    // the picker does not offer it.
    db().execScript(R"(
        insert into articol (articol, um, pret_vanz_lei) values
          ('Garantie SGR PET', 'BUC', 0.5), ('Garantie SGR Sticla', 'BUC', 0.5), ('Apa plata 2L', 'BUC', 3),
          ('Nu Garantie SGR', 'BUC', 1);
    )");
    TfrmArticol& list = listOn("Apa plata");
    list.showForm();
    QStringList offered;
    Form* met = nullptr;
    Form::setModalHandler([&](Form& f) {
        QCoreApplication::processEvents();
        // Read before the choice is made, because chooseRow presses Ok and so ends the window.
        if (auto* g = qir::test::pickGridOf(f, "articol")) offered = column(*g, "articol");
        // chooseRow builds a handler, which is run at once on this window. It notes in `met` the
        // window it met.
        return qir::test::chooseRow("articol", "Garantie SGR Sticla", "Ok", &met)(f);
    });
    // the column's "..." runs this on the current row
    qir::runGuarded([&] { list.alegeGarantieSGR(); });
    EXPECT_TRUE(dynamic_cast<TfrmGarantiiSGR*>(met));
    EXPECT_EQ(offered, (QStringList{"Garantie SGR PET", "Garantie SGR Sticla"}));
    // The choice only puts the list's row in editing. It reaches the database with the post that
    // follows.
    EXPECT_TRUE(list.dsArticol.isEditing());
    list.gridWidget()->navigatorAction(grid::NavPost);
    EXPECT_EQ(db().scalar("select articol_gar_sgr from articol where articol = 'Apa plata 2L'").asString(),
              "Garantie SGR Sticla");
    // without the right to change articles nothing opens
    ts.profile().gDaNuAdaugareArticol = false;
    // The handler is still in place, so `met` staying null proves that no window was opened.
    met = nullptr;
    // Called directly, without runGuarded, so that the UserError reaches the test.
    EXPECT_THROW(list.alegeGarantieSGR(), UserError);
    EXPECT_FALSE(met);
}

// The "..." of the list's `articol_gar_sgr` cell, clicked on a row other
// than the first: the chosen guarantee goes to that row only. The grid of an
// operator who may add articles edits in place (its columns were left
// read-only by the list's first, read-only state).
TEST_F(ArticolUnelteTest, DepositGuaranteeCellButtonWritesTheClickedRow) {
    // Two articles match the search, so a choice written to the wrong row can be told from one
    // written to the clicked row.
    db().execScript(R"(
        insert into articol (articol, um, pret_vanz_lei) values
          ('Garantie SGR PET', 'BUC', 0.5), ('Garantie SGR Doza', 'BUC', 0.5),
          ('Suc cola 0.5L', 'BUC', 4), ('Suc cola 2L', 'BUC', 9);
    )");
    TfrmArticol& list = listOn("Suc cola");
    list.showForm();
    grid::GridWidget& g = *list.gridWidget();
    // indexOf gives -1 when the article is not shown, which the ASSERT after it catches before the
    // row is used.
    const int row = int(column(g, "articol").indexOf("Suc cola 2L"));
    ASSERT_GE(row, 0);
    QStringList offered;
    Form* met = nullptr;
    Form::setModalHandler([&](Form& f) {
        QCoreApplication::processEvents();
        if (auto* pg = qir::test::pickGridOf(f, "articol")) offered = column(*pg, "articol");
        return qir::test::chooseRow("articol", "Garantie SGR Doza", "Ok", &met)(f);
    });
    // The picker opens and is answered by the handler inside this click, so `met` and `offered`
    // are filled when it returns.
    ASSERT_TRUE(qir::test::clickCellButton(g, row, "articol_gar_sgr"));
    EXPECT_TRUE(dynamic_cast<TfrmGarantiiSGR*>(met));
    // Sorted by name: Doza was inserted after PET and is still offered first.
    EXPECT_EQ(offered, (QStringList{"Garantie SGR Doza", "Garantie SGR PET"}));
    g.navigatorAction(grid::NavPost);
    EXPECT_EQ(db().scalar("select articol_gar_sgr from articol where articol = 'Suc cola 2L'").asString(),
              "Garantie SGR Doza");
    EXPECT_TRUE(db().scalar("select articol_gar_sgr from articol where articol = 'Suc cola 0.5L'").isNull());
    // An ordinary column typed into the same row shows that the grid really edits in place, and
    // not only through the cell's button.
    typeCell(g, row, "cod_art", "SC-2");
    g.navigatorAction(grid::NavPost);
    EXPECT_EQ(db().scalar("select cod_art from articol where articol = 'Suc cola 2L'").asString(), "SC-2");

    // closed without a choice: the row is left as it was
    Form::setModalHandler(qir::test::closeWithoutChoosing());
    ASSERT_TRUE(qir::test::clickCellButton(g, row, "articol_gar_sgr"));
    // The click may or may not have put the row in editing. If it did, it is posted, so that a
    // guarantee lost on the way would show in the database.
    if (list.dsArticol.isEditing()) g.navigatorAction(grid::NavPost);
    EXPECT_EQ(db().scalar("select articol_gar_sgr from articol where articol = 'Suc cola 2L'").asString(),
              "Garantie SGR Doza");
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
}

// ---------------------------------------------------------------- title situation

// One title with a supplier, a custody client (delivered, returned, invoiced
// from custody) and a firm client (invoiced with a discount, one unit back);
// cancelled and unoperated documents count nothing, other articles are not
// shown.
TEST_F(ArticolUnelteTest, TitleSituationPerPartnerFromTheListsMenu) {
    // ST7 is operated but cancelled, so the cancelling alone must keep its 99 out. ST8 is a
    // delivery that is not operated, and its 7 must not raise the delivered 30. ST5 and ST6 are
    // invoices that are left out of the operating update and are still expected as sold. The
    // setting that allows the update of `data_stoc` is reset in the same script, so it does not
    // stay on the connection.
    db().execScript(R"(
        insert into articol (articol, um, proc_tva, cod_art, isbn_carte, autor_carte, an_aparitie_carte, pret_vanz_lei)
        values ('Carte situatie', 'BUC', 5, 'CS1', '978-973-1', 'Autor X', 2025, 50),
               ('Alta carte', 'BUC', 5, 'CS2', null, null, null, 30);
        insert into doc (data_doc, tip_doc, nr_doc, tip_doc_fel, partener, partener_punct_lucru, emitent,
                         data_anulare) values
          ('2026-02-01', 'NIR', 'ST1', null, 'BETA METAL SA', null, 'QIR', null),
          ('2026-02-02', 'NIR', 'ST2', null, 'BETA METAL SA', null, 'QIR', null),
          ('2026-02-03', 'AVZ_C', 'ST3', 'Custodie', 'ALFA CONSTRUCT SRL', 'DEPOZIT GHIMBAV', 'QIR', null),
          ('2026-02-04', 'AVZ_C', 'ST4', 'Custodie', 'ALFA CONSTRUCT SRL', 'DEPOZIT GHIMBAV', 'QIR', null),
          ('2026-02-05', 'FactCI', 'ST5', 'Custodie', 'ALFA CONSTRUCT SRL', 'DEPOZIT GHIMBAV', 'QIR', null),
          ('2026-02-06', 'FactCI', 'ST6', null, 'ALFA CONSTRUCT SRL', null, 'QIR', null),
          ('2026-02-07', 'FactCI', 'ST7', null, 'ALFA CONSTRUCT SRL', null, 'QIR', null),
          ('2026-02-08', 'AVZ_C', 'ST8', 'Custodie', 'ALFA CONSTRUCT SRL', 'DEPOZIT GHIMBAV', 'QIR', null);
        insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_discont_emitent) values
          ('2026-02-01', 'NIR', 'ST1', 1, 'Carte situatie', 'BUC', 100, 20, null),
          ('2026-02-01', 'NIR', 'ST1', 2, 'Alta carte', 'BUC', 40, 10, null),
          ('2026-02-02', 'NIR', 'ST2', 1, 'Carte situatie', 'BUC', -10, 20, null),
          ('2026-02-03', 'AVZ_C', 'ST3', 1, 'Carte situatie', 'BUC', 30, 50, null),
          ('2026-02-04', 'AVZ_C', 'ST4', 1, 'Carte situatie', 'BUC', -5, 50, null),
          ('2026-02-05', 'FactCI', 'ST5', 1, 'Carte situatie', 'BUC', 10, 50, 20),
          ('2026-02-06', 'FactCI', 'ST6', 1, 'Carte situatie', 'BUC', 4, 50.125, null),
          ('2026-02-06', 'FactCI', 'ST6', 2, 'Carte situatie', 'BUC', -1, 50.125, null),
          ('2026-02-07', 'FactCI', 'ST7', 1, 'Carte situatie', 'BUC', 99, 50, null),
          ('2026-02-08', 'AVZ_C', 'ST8', 1, 'Carte situatie', 'BUC', 7, 50, null);
        -- ST7 cancelled once its lines are in (a cancelled invoice takes no lines)
        update doc set data_anulare = '2026-02-08' where tip_doc = 'FactCI' and nr_doc = 'ST7';
        -- operated (stock takes are not what this view reads)
        set qir.stoc_operare = 'da';
        update doc set data_stoc = now() where nr_doc in ('ST1', 'ST2', 'ST3', 'ST4', 'ST7');
        reset qir.stoc_operare;
    )");
    TfrmArticol& list = listOn("Carte situatie");
    QStringList rows;
    Form* met = nullptr;
    Form::setModalHandler([&](Form& f) {
        // Noted before the type check, so the test can tell which window came even if it is not
        // the expected one.
        met = &f;
        auto* w = dynamic_cast<TQueryWindow*>(&f);
        if (!w) return int(QDialog::Rejected);
        QCoreApplication::processEvents();
        Dataset& ds = w->ds();
        // valueAt reads by row number, without moving the dataset's current row.
        for (int r = 0; r < ds.recordCount(); ++r) {
            QStringList cells;
            for (const char* c : {"partener", "partener_punct_lucru", "fel", "isbn_carte", "autor_carte"})
                cells << ds.valueAt(r, c).asString();
            // Normalised, so that quantities compare as 30 whatever number of decimals the column
            // has.
            for (const char* c : {"cant_aprov", "cant_livrat", "cant_vandut", "cant_e_retur", "stoc"})
                cells << ds.valueAt(r, c).asDecimal().normalized().toString();
            // Not normalised: the two decimals of the value are part of what is expected.
            cells << ds.valueAt(r, "val_vanzare").asDecimal().toString();
            rows << cells.join("|");
        }
        return int(QDialog::Rejected);
    });
    list.runAlteFunctiuni("SituatieTitlu");
    EXPECT_TRUE(dynamic_cast<TfrmQZ_SituatieTitlu_art*>(met));
    // partner | work point | kind | isbn | author | supplied | delivered | sold | returned | held | sales value
    EXPECT_EQ(rows, (QStringList{
                        "ALFA CONSTRUCT SRL|DEPOZIT GHIMBAV|Custodie|978-973-1|Autor X|0|30|10|5|15|400.00",
                        "ALFA CONSTRUCT SRL||Ferm|978-973-1|Autor X|0|0|4|1|0|200.50",
                        "BETA METAL SA||Aprovizionare|978-973-1|Autor X|90|0|0|0|0|0.00",
                    }))
        << rows.join("\n").toStdString();
    EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("; ").toStdString();
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
}

// ---------------------------------------------------------------- customised editor

TEST_F(ArticolUnelteTest, CustomisedEditorEditsAndAddsArticles) {
    // The inactive article is for the last part of the test: the editor reads it, but its grid
    // must not show it.
    db().execScript(R"(
        insert into articol (articol, um, proc_tva, cod_art) values ('Personalizat unu', 'BUC', 19, 'P1');
        insert into articol (articol, um, proc_tva, discontinued) values ('Personalizat inactiv', 'BUC', 19, true);
    )");
    TfrmArticol& list = listOn("Personalizat unu");
    list.showForm();
    QStringList rows, inactiveRows;
    // Runs the whole visit to the editor while it is open: an edit, a good insert, a refused
    // insert and an attempt to close with a row pending.
    Form::setModalHandler([&](Form& f) {
        auto* w = dynamic_cast<TfrmArticolUpdate*>(&f);
        EXPECT_TRUE(w);
        if (!w) return int(QDialog::Rejected);
        QCoreApplication::processEvents();
        grid::GridWidget& g = *w->gridWidget();
        rows = column(g, "articol");
        // an edit of the shown article
        typeCell(g, 0, "cod_art", "P1-NOU");
        g.navigatorAction(grid::NavPost);
        // a new article with the obligatory columns; a blank bar code is stored empty
        g.navigatorAction(grid::NavInsert);
        // The new row's place is taken from the focus and not assumed to be last. It is kept for
        // the cells that follow, as the row is not posted in between.
        const int row = g.grid().focusedRow();
        typeCell(g, row, "articol", "Personalizat nou");
        typeCell(g, row, "um", "KG");
        typeCell(g, row, "proc_tva", "9");
        // Three blanks must end as null in the database, which the `cod_bare is null` check below
        // confirms.
        typeCell(g, row, "cod_bare", "   ");
        g.navigatorAction(grid::NavPost);
        // an article that exists already is refused by the database; the row stays to be corrected
        g.navigatorAction(grid::NavInsert);
        typeCell(g, g.grid().focusedRow(), "articol", "Personalizat unu");
        typeCell(g, g.grid().focusedRow(), "um", "KG");
        // Counted and not compared with zero, because the editor has already given its message
        // about the missing style.
        const int shownBefore = int(dlg.messages.size());
        g.navigatorAction(grid::NavPost);
        EXPECT_TRUE(w->dsArticolUpdate.isEditing());
        EXPECT_EQ(int(dlg.messages.size()), shownBefore + 1);
        // closing is refused while the row is pending
        w->close();
        EXPECT_TRUE(dlg.messages.contains("Apasati Commit sau RollBack..")) << dlg.messages.join("; ").toStdString();
        // Drops the refused row, so that nothing is left pending when the handler ends the window.
        g.navigatorAction(grid::NavCancel);
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(qir::test::clickButton(list, "ActualizarePersonalizata"));
    EXPECT_EQ(rows, QStringList{"Personalizat unu"});
    // The first message of the visit, so it comes before any of the refusals.
    EXPECT_EQ(dlg.messages.value(0), "Nu aveti creat Style implicit la ArticolUpdate!");
    EXPECT_EQ(db().scalar("select cod_art from articol where articol = 'Personalizat unu'").asString(), "P1-NOU");
    // The flags were not typed by the operator, so they must come from the defaults of a new
    // article. They are joined with `and`: a single one that is false or null makes the column
    // fail.
    const Result r = db().exec(
        "select um, proc_tva, cod_bare is null, emitent, da_nu_stocabil and da_nu_listare_catalog and da_nu_serial_no "
        "and apare_furn and apare_client and apare_cump_casa and da_nu_produs_finit and da_nu_component, "
        "discontinued, data_ins is not null from articol where articol = 'Personalizat nou'");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, 0).asString(), "KG");
    EXPECT_EQ(r.value(0, 1).asInt(), 9);
    EXPECT_TRUE(r.value(0, 2).asBool());
    // Nor was this typed: it is the `gEmitent` of the session's profile set in SetUp.
    EXPECT_EQ(r.value(0, 3).asString(), "QIR");
    EXPECT_TRUE(r.value(0, 4).asBool());
    EXPECT_FALSE(r.value(0, 5).asBool());
    EXPECT_TRUE(r.value(0, 6).asBool());
    // The refused insert carried KG for this same name. The existing article must have kept its
    // BUC.
    EXPECT_EQ(db().scalar("select um from articol where articol = 'Personalizat unu'").asString(), "BUC");

    // an inactive article is read but hidden by the grid's condition
    listOn("Personalizat inactiv");
    Form::setModalHandler([&](Form& f) {
        auto* w = dynamic_cast<TfrmArticolUpdate*>(&f);
        if (!w) return int(QDialog::Rejected);
        QCoreApplication::processEvents();
        // One record in the dataset and none in the grid: the article is hidden by the grid's
        // condition and not left out by the query.
        EXPECT_EQ(w->dsArticolUpdate.recordCount(), 1);
        inactiveRows = column(*w->gridWidget(), "articol");
        return int(QDialog::Accepted);
    });
    // Called directly this time; the button was already covered above.
    list.actualizarePersonalizata();
    EXPECT_TRUE(inactiveRows.isEmpty()) << inactiveRows.join(",").toStdString();
}

} // namespace
