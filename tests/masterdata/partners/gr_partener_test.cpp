// Partner groups: the card's and the work points' pick, the parent-group
// pick of the group list, inactive groups hidden and readable refusals.
#include "app/door/WindowRegistry.h"
#include "masterdata/partners/FrmListePartener.h"
#include "masterdata/partners/FrmPartenerForma.h"
#include "masterdata/partners/PartnerListWindows.h"
#include "support/CodeListFixture.h"
#include "support/FakeDialogs.h"
#include "support/PickRoad.h"
#include "support/OperatorSteps.h"
#include "support/SessionWait.h"
#include "core/Connection.h"
#include "core/DbErrorTexts.h"

using namespace qir;
using qir::test::FakeDialogs;

namespace {

class GrPartener : public qir::test::CodeListDbTest {
protected:
    // The base fixture is set up first, then the profile is filled in, before a test opens its
    // first window.
    void SetUp() override {
        CodeListDbTest::SetUp();
        ts.profile().gEmitent = "QIR";
        ts.profile().gDaNuAdaugarePartener = true;
    }
    FakeDialogs dlg;
};

TEST_F(GrPartener, TheCardAndTheWorkPointsPickAnActiveGroup) {
    auto& card = form<TfrmPartenerForma>();
    card.openOn(Value("DELTA ASIGURARI SA"));
    card.showForm();
    Form* met = nullptr;
    // The handler must be in place before pick, which opens the group list as a modal window: it
    // chooses the row, presses "Ok" and leaves the window's address in met. The ASSERT after it
    // guards the cast, since met stays null if no window was opened.
    Form::setModalHandler(test::chooseRow("gr_partener", "INSTITUTII", "Ok", &met));
    card.pick("gr_partener");
    ASSERT_TRUE(met);
    auto& list = static_cast<TfrmGr_Partener&>(*met);
    EXPECT_FALSE(shown(list, "gr_partener").contains("VECHI"));
    EXPECT_EQ(card.dsPartener.asString("gr_partener"), "INSTITUTII");
    // The pick changes only the card's record; the group reaches the database with this save,
    // which the query below confirms.
    card.salveaza();
    EXPECT_EQ(db().scalar("select gr_partener from partener where partener = 'DELTA ASIGURARI SA'").asString(),
              "INSTITUTII");

    auto& pl = form<TfrmPartener_Punct_Lucru_Partener>();
    pl.openOnPartner(Value("ALFA CONSTRUCT SRL"));
    pl.showForm();
    ASSERT_GT(pl.grid().rowCount(), 0);
    // Replaces the handler of the card's pick, so the button in the work point's cell chooses
    // another group than the card did.
    Form::setModalHandler(test::chooseRow("gr_partener", "CLIENTI"));
    ASSERT_TRUE(test::clickCellButton(pl.gridWidget(), 0, "gr_partener_pl"));
    pl.ds().post();
    EXPECT_EQ(pl.ds().asString("gr_partener_pl"), "CLIENTI");
    EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("|").toStdString();
}

TEST_F(GrPartener, AGroupTakesItsParentFromTheParentListAndRefusalsAreReadable) {
    auto& w = form<TfrmGr_Partener>();
    w.showForm();
    // The exact list also shows that the inactive VECHI is left out; it still counts as a row in
    // the table, which matters for the total further down.
    EXPECT_EQ(shown(w, "gr_partener"), QStringList({"CLIENTI", "FURNIZORI", "INSTITUTII", "TERTI"}));
    w.ds().append();
    w.ds().setValue("gr_partener", "EXPORT");
    w.ds().setValue("gr_partener_den", "Clienti externi");
    Form* met = nullptr;
    Form::setModalHandler(test::chooseRow("gr_partener", "CLIENTI", "Ok", &met));
    // The focused row is the one just appended. The parent is chosen from a window of its own
    // class, which is checked by name before the cast, and that window does not show the parent
    // column.
    ASSERT_TRUE(test::clickCellButton(w.gridWidget(), w.grid().focusedRow(), "gr_partener_sup"));
    ASSERT_TRUE(met);
    EXPECT_EQ(QString(met->metaObject()->className()), "qir::TfrmGr_partener_sup");
    EXPECT_LT(static_cast<TfrmGr_partener_sup*>(met)->grid().columnIndex("gr_partener_sup"), 0);
    EXPECT_EQ(w.ds().asString("gr_partener_sup"), "CLIENTI");
    w.ds().post();
    EXPECT_EQ(db().scalar("select gr_partener_sup from gr_partener where gr_partener = 'EXPORT'").asString(),
              "CLIENTI");
    // a repeated code and an unknown parent: the operator's texts, nothing saved
    struct Case {
        const char* code;
        const char* parent;
        const char* text;
    };
    // A null parent leaves the field unset, so the first case can fail only on its repeated code.
    // The second has a new code and fails only on its parent.
    for (const Case& c : {Case{"EXPORT", nullptr, "Grupa de parteneri exista deja!"},
                          Case{"NOUA", "NU EXISTA", "Grupa superioara nu exista!"}}) {
        SCOPED_TRACE(c.code);
        w.ds().append();
        w.ds().setValue("gr_partener", c.code);
        if (c.parent) w.ds().setValue("gr_partener_sup", c.parent);
        // Reaching the line after post means that the row was accepted, which is a failure. The
        // database's error is compared in the form the operator reads, after DbErrorTexts has
        // translated it.
        try {
            w.ds().post();
            ADD_FAILURE() << "saved";
        } catch (const DbError& e) {
            EXPECT_EQ(DbErrorTexts::instance().operatorText(e), c.text);
        }
        // A refused row stays in the dataset; cancelling it lets the next case, and the search
        // below, start without a pending record.
        w.ds().cancel();
    }
    // Six is the four groups listed at the start, the hidden VECHI and the saved EXPORT; the two
    // refused rows added nothing.
    EXPECT_EQ(db().scalar("select count(*) from gr_partener").asInt(), 6);
    // a parent with subgroups cannot go
    ASSERT_TRUE(w.ds().locate("gr_partener", Value("CLIENTI")));
    try {
        w.ds().remove();
        ADD_FAILURE() << "deleted";
    } catch (const DbError& e) {
        EXPECT_EQ(DbErrorTexts::instance().operatorText(e), "Grupa are subgrupe, nu se poate sterge!");
    }
}

// The partner groups are a tree as the article groups are: a group is never
// placed under one of its own subgroups, at any depth, whoever writes it.
// Demo tree: TERTI > CLIENTI, FURNIZORI, INSTITUTII.
TEST_F(GrPartener, AGroupIsNeverPlacedUnderOneOfItsSubgroups) {
    const QString loop =
        "Grupa superioara aleasa face parte din subgrupele grupei! Arborele de grupe nu poate avea bucle.";
    // Runs the statement directly on the database, past every window, and returns the operator's
    // text of the refusal, or an empty string if the statement was accepted.
    const auto refusal = [this](const char* sql) {
        try {
            db().execCommand(sql);
            return QString();
        } catch (const DbError& e) {
            return DbErrorTexts::instance().operatorText(e);
        }
    };
    struct Case {
        const char* sql;
        QString text;
    };
    // The order matters, as each accepted statement changes the tree for the next. After the two
    // inserts it runs TERTI > CLIENTI > EXPORT > UE, so UE is refused as parent of TERTI, three
    // levels up, and of CLIENTI, two up. Then EXPORT moves under FURNIZORI and is renamed EXTERN,
    // which makes UE a subgroup of FURNIZORI. The end is FURNIZORI > EXTERN > UE > INSTITUTII.
    const Case cases[] = {
        {"update gr_partener set gr_partener_sup = 'FURNIZORI' where gr_partener = 'TERTI'", loop},
        {"update gr_partener set gr_partener_sup = 'TERTI' where gr_partener = 'TERTI'",
         "O grupa nu poate fi propria grupa superioara (Grupa superioara)!"},
        {"insert into gr_partener (gr_partener, gr_partener_sup) values ('EXPORT', 'CLIENTI')", QString()},
        {"insert into gr_partener (gr_partener, gr_partener_sup) values ('UE', 'EXPORT')", QString()},
        {"update gr_partener set gr_partener_sup = 'UE' where gr_partener = 'TERTI'", loop},
        {"update gr_partener set gr_partener_sup = 'UE' where gr_partener = 'CLIENTI'", loop},
        // a move to another branch, a rename (the subgroups follow), a top group
        {"update gr_partener set gr_partener_sup = 'FURNIZORI' where gr_partener = 'EXPORT'", QString()},
        {"update gr_partener set gr_partener = 'EXTERN' where gr_partener = 'EXPORT'", QString()},
        {"update gr_partener set gr_partener_sup = 'UE' where gr_partener = 'FURNIZORI'", loop},
        {"update gr_partener set gr_partener_sup = null where gr_partener = 'FURNIZORI'", QString()},
        {"update gr_partener set gr_partener_sup = 'UE' where gr_partener = 'INSTITUTII'", QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal(c.sql), c.text) << c.sql;
    // Nothing wrote EXTERN into UE's row directly: the rename of its parent carried it there.
    EXPECT_EQ(db().scalar("select gr_partener_sup from gr_partener where gr_partener = 'UE'").asString(), "EXTERN");
    // no group reaches itself going up
    EXPECT_EQ(db().scalar("with recursive urc(g, s, n) as (select gr_partener, gr_partener_sup, 1 from gr_partener "
                          "union all select u.g, p.gr_partener_sup, u.n + 1 from urc u join gr_partener p "
                          "on p.gr_partener = u.s where u.n < 20) select count(*) from urc where s = g")
                  .asInt(),
              0);

    // through the list: FURNIZORI's parent typed as its own subgroup EXTERN
    auto& w = form<TfrmGr_Partener>();
    w.showForm();
    ASSERT_TRUE(test::clickRow(w.gridWidget(), "gr_partener", "FURNIZORI"));
    test::navButton(w.gridWidget(), grid::NavEdit)->click();
    w.ds().setValue("gr_partener_sup", Value("EXTERN"));
    dlg.errors.clear();
    test::navButton(w.gridWidget(), grid::NavPost)->click();
    ASSERT_EQ(dlg.errors.size(), 1);
    // Only the first line of the error is compared, as more text may follow it.
    EXPECT_EQ(dlg.errorAt(0).section('\n', 0, 0), loop);
    // A refused save keeps the row in edit, so the operator can correct the parent; the database
    // still has FURNIZORI as a top group.
    EXPECT_TRUE(w.ds().isEditing());
    EXPECT_TRUE(db().scalar("select gr_partener_sup from gr_partener where gr_partener = 'FURNIZORI'").isNull());
    w.ds().cancel();
}

// Two operators closing a loop between them, each with one step that alone
// is no loop: the first's transaction held open, the second seen waiting;
// once the first commits, the second is refused.
TEST_F(GrPartener, TwoOperatorsCannotCloseALoopBetweenThem) {
    // INSTITUTII becomes a top group, so that at the start neither of the two groups lies under
    // the other and each update is allowed on its own.
    db().execCommand("update gr_partener set gr_partener_sup = null where gr_partener = 'INSTITUTII'");
    // Each operator needs a connection of their own to have a separate transaction. The second's
    // process number is read now, before its thread starts and its connection is busy waiting.
    auto holder = newConnection();
    auto other = newConnection();
    const int otherPid = test::backendPid(*other);
    holder->execCommand("begin");
    holder->execCommand("update gr_partener set gr_partener_sup = 'INSTITUTII' where gr_partener = 'FURNIZORI'");
    // The second update blocks until the first transaction ends, so it runs on its own thread; on
    // this one the test would never reach the commit.
    test::SessionThread second([&] {
        other->execCommand("update gr_partener set gr_partener_sup = 'FURNIZORI' where gr_partener = 'INSTITUTII'");
    });
    // The wait is observed from a third connection. It is the heart of the rule: without it the
    // second update would be checked against the tree before the first's uncommitted change and
    // would find no loop.
    EXPECT_TRUE(test::waitsForLock(db(), otherPid, second.finished()));
    holder->execCommand("commit");
    // join hands back the error of the second update; no value would mean that it was accepted and
    // the loop closed.
    const std::optional<QString> err = second.join();
    ASSERT_TRUE(err.has_value());
    EXPECT_EQ(*err, "Grupa superioara aleasa face parte din subgrupele grupei! Arborele de grupe nu poate avea bucle.");
    EXPECT_EQ(db().scalar("select gr_partener_sup from gr_partener where gr_partener = 'FURNIZORI'").asString(),
              "INSTITUTII");
    EXPECT_TRUE(db().scalar("select gr_partener_sup from gr_partener where gr_partener = 'INSTITUTII'").isNull());
}

} // namespace

// The partner's work points as a document picks them: the columns and
// captions in their order, the list of the partner only, its inactive points hidden.
TEST_F(GrPartener, ThePartnersWorkPointsWithTheirCaptions) {
    auto& pl = form<TfrmPartener_Punct_Lucru_Partener>();
    pl.openOnPartner(Value("ALFA CONSTRUCT SRL"));
    pl.showForm();
    QStringList captions;
    // Hidden columns are skipped, so the list below fixes the captions that are seen and their
    // order from left to right.
    for (int i = 0; i < pl.grid().columnCount(); ++i)
        if (pl.grid().column(i).visible) captions << pl.grid().column(i).caption;
    // The inner parentheses are needed: the macro would otherwise split the list at its commas,
    // which braces do not protect.
    EXPECT_EQ(captions, (QStringList{"PartenerPunctLucru",     "LocalitPunctLucru", "StradaPunctLucru",
                                     "NrStradaPunctLucru",     "AdresaPunctLucru",  "CodPostalPunctLucru",
                                     "CUI PartenerPunctLucru", "GLN PunctLucru",    "TelefonPunctLucru",
                                     "EmailPunctLucru",        "MagaziePunctLucru", "Comisionar",
                                     "Adr PL Localitate",      "Adr PL Judet",      "Adr PL CodIsoTara",
                                     "Adr PL CodIsoJudet",     "Adr PL Strada",     "Adr PL NrStrada",
                                     "Adr PL Adresa",          "GrPartenerPL",      "Inactiv"}));
    // Without this check an empty grid would pass, as the loop below would have nothing to
    // compare.
    ASSERT_GT(pl.grid().rowCount(), 0);
    // Grid rows are translated through datasetRow, because a row's place in the grid need not be
    // its place in the dataset.
    for (int r = 0; r < pl.grid().rowCount(); ++r)
        EXPECT_EQ(pl.ds().valueAt(pl.grid().datasetRow(r), "partener").asString(), "ALFA CONSTRUCT SRL");
    pl.close();
}
