// Article groupings and detail lists: the group tree's rules (no loops, a
// group in use stays), the group levels of the card's picker, the partner
// group of an article, the card reaching its lists, EAN check digits,
// component numbering, supplier prices in lei, the colour panel, excise
// numbering and the own CAEN codes.
#include "core/DbErrorTexts.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "masterdata/articles/FrmArticolAlteInformatii.h"
#include "masterdata/articles/ArticleCodeLists.h"
#include "masterdata/articles/FrmArticolDetaliiAnimale.h"
#include "masterdata/articles/FrmArticolForma.h"
#include "support/FakeDialogs.h"
#include "support/OperatorSteps.h"
#include "support/CodeListFixture.h"
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace qir;
using qir::test::FakeDialogs;

namespace {

// Drives the article group, detail list and card windows as an operator would, and sends raw SQL
// where a rule is the database's own. Windows change a dataset row in memory, a post sends it to
// the database, and the tests read the result back through `db()`. Messages and errors collect in
// `dlg`. A modal window is answered by the installed handler, so the handler or the queued answer
// has to be in place before the call that opens the window, and it stays until another replaces
// it.
class GrupeDetaliiTest : public qir::test::CodeListDbTest {
protected:
    FakeDialogs dlg;
    void SetUp() override {
        // The base class sets up first, because the session and `settings()` used below belong to
        // it.
        CodeListDbTest::SetUp();
        ts.profile().gEmitent = "QIR";
        ts.profile().gDaNuAdaugareArticol = true;
        // Both connections get the same settings as each other, so whatever goes through either
        // one lands in the same test database.
        ts.session.conQIR.configure(settings());
        ts.session.pgConQirGen.configure(settings());
    }
    // The operator's text of a refused statement (empty: accepted).
    QString refusal(const QString& sql) {
        // An accepted statement takes effect and stays, so a later call meets the data it left. An
        // exception other than DbError is not caught here and fails the test.
        try {
            db().execCommand(sql);
            return QString();
        } catch (const DbError& e) {
            return DbErrorTexts::instance().textFor(e);
        }
    }
    // Searches the rows the grid shows, not the whole dataset: a row hidden by a filter is not
    // found. The first match gets the focus; without a match the focus stays where it was and the
    // result is false.
    static bool focusRow(TCodeListWindow& w, const QString& field, const QString& value) {
        const int col = w.ds().fieldIndex(field);
        for (int r = 0; r < w.grid().rowCount(); ++r)
            if (w.ds().valueAt(w.grid().datasetRow(r), col).asString() == value) {
                // The focus takes the grid's row number, while the value above is read through
                // `datasetRow`, since a filtered or sorted grid need not number its rows like the
                // dataset.
                w.grid().setFocusedRow(r);
                return true;
            }
        return false;
    }
    static QToolButton* navButton(TCodeListWindow& w, grid::NavButton b) {
        return test::navButton(w.gridWidget(), b);
    }
    // The operator answers the next modal window with "Ok" on the row where
    // `field` is `value`.
    static void chooseRow(const QString& field, const QString& value) {
        // `field` and `value` are captured by copy, because the handler runs later, when the
        // picker opens and this function has long returned.
        Form::setModalHandler([field, value](Form& f) {
            auto* l = qobject_cast<TCodeListWindow*>(&f);
            // An unexpected window, or a value that is not shown, counts as a cancelled choice, so
            // the caller's check on the picker fails instead of the test waiting for an operator.
            if (!l || !focusRow(*l, field, value)) return int(QDialog::Rejected);
            // The window's own OK path runs and its own result is handed back, so a window that
            // refuses the choice is not reported as accepted.
            l->pressOk();
            return f.result();
        });
    }
};

// ---------------------------------------------------------------- the group tree

TEST_F(GrupeDetaliiTest, GroupTreeRefusesLoopsAndKeepsGroupsInUse) {
    const QString loop =
        "Grupa superioara aleasa face parte din subgrupele grupei! Arborele de grupe nu poate avea bucle.";
    const QString inUse = "Grupa de articole nu exista in nomenclatorul de grupe, sau este folosita de articole!";
    // demo tree: Marfuri > Bricolaj > Feronerie
    struct Case {
        const char* sql;
        QString text;
    };
    // The order of the rows matters, as accepted statements build the tree for the last one.
    // Feronerie moves under Servicii, gets the child Sub Feronerie and is renamed, which gives
    // Servicii > Feronerie noua > Sub Feronerie. Putting Servicii under Sub Feronerie would then
    // close a loop of three groups, which a check of the direct parent alone would miss.
    const Case cases[] = {
        {"update grupa_articol set grupa_articol_sup = 'Feronerie' where grupa_articol = 'Marfuri'", loop},
        {"update grupa_articol set grupa_articol_sup = 'Bricolaj' where grupa_articol = 'Marfuri'", loop},
        {"update grupa_articol set grupa_articol_sup = 'Marfuri' where grupa_articol = 'Marfuri'",
         "O grupa nu poate fi propria grupa superioara!"},
        {"insert into grupa_articol (grupa_articol, grupa_articol_sup) values ('Noua', 'NuExista')",
         "Grupa superioara nu exista, sau grupa are subgrupe si nu poate fi stearsa!"},
        {"delete from grupa_articol where grupa_articol = 'Bricolaj'",
         "Grupa superioara nu exista, sau grupa are subgrupe si nu poate fi stearsa!"},
        {"delete from grupa_articol where grupa_articol = 'Feronerie'", inUse},
        {"insert into grupa_articol (grupa_articol) values ('Marfuri')", "Codul exista deja!"},
        // allowed: a move to another branch, a new leaf, renaming (articles follow)
        {"update grupa_articol set grupa_articol_sup = 'Servicii' where grupa_articol = 'Feronerie'", QString()},
        {"insert into grupa_articol (grupa_articol, grupa_articol_sup) values ('Sub Feronerie', 'Feronerie')",
         QString()},
        {"update grupa_articol set grupa_articol = 'Feronerie noua' where grupa_articol = 'Feronerie'", QString()},
        {"update grupa_articol set grupa_articol_sup = 'Sub Feronerie' where grupa_articol = 'Servicii'", loop},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal(c.sql), c.text) << c.sql;
    // The child was inserted under "Feronerie", so reading "Feronerie noua" here shows that the
    // rename reached the subgroups too.
    EXPECT_EQ(
        db().scalar("select grupa_articol_sup from grupa_articol where grupa_articol = 'Sub Feronerie'").asString(),
        "Feronerie noua");
    // The two counts belong together: zero under the old name would also hold if no article had
    // ever been in the group, so the second one proves that articles moved along.
    EXPECT_EQ(db().scalar("select count(*) from articol where grupa_articol = 'Feronerie'").asInt(), 0);
    EXPECT_GT(db().scalar("select count(*) from articol where grupa_articol = 'Feronerie noua'").asInt(), 0);
}

TEST_F(GrupeDetaliiTest, GroupEditorRefusesALoopWithTheOperatorTextAndKeepsTheEdit) {
    auto& w = form<TfrmGrupa_articol>();
    w.showForm();
    ASSERT_TRUE(focusRow(w, "grupa_articol", "Marfuri"));
    // "..." on the superior group: the operator picks Vopsele (under Bricolaj, under Marfuri)
    chooseRow("grupa_articol", "Vopsele");
    ASSERT_TRUE(w.runPicker("grupa_articol_sup"));
    // The picker has changed the row in memory and nothing has been refused yet; the loop is found
    // when the post reaches the database.
    EXPECT_EQ(w.ds().asString("grupa_articol_sup"), "Vopsele");
    navButton(w, grid::NavPost)->click();
    ASSERT_EQ(dlg.errors.size(), 1);
    EXPECT_EQ(dlg.errorAt(0),
              "Grupa superioara aleasa face parte din subgrupele grupei! Arborele de grupe nu poate avea bucle.");
    // The refused row stays open with the operator's choice in it, while the database still holds
    // Marfuri as a top group without a superior.
    EXPECT_TRUE(w.ds().isEditing());
    EXPECT_TRUE(db().scalar("select grupa_articol_sup from grupa_articol where grupa_articol = 'Marfuri'").isNull());
    // Drops the refused change, so that the next steps do not start with a row still in editing.
    w.ds().cancel();

    // a group in use is not deleted
    ASSERT_TRUE(focusRow(w, "grupa_articol", "Feronerie"));
    // The answer to the delete confirmation is queued before the click, because the question is
    // asked while the click is being handled.
    dlg.answers.enqueue(true);
    navButton(w, grid::NavDelete)->click();
    // the operator's text, then the server's report under "Detalii"
    EXPECT_EQ(dlg.errors.value(1).section('\n', 0, 0),
              "Grupa de articole nu exista in nomenclatorul de grupe, sau este folosita de articole!");
    EXPECT_EQ(db().scalar("select count(*) from grupa_articol where grupa_articol = 'Feronerie'").asInt(), 1);

    // made inactive here, it is gone at the next refresh (not even loaded)
    ASSERT_TRUE(focusRow(w, "grupa_articol", "Vopsele"));
    w.ds().edit();
    w.ds().setValue("discontinued", true);
    w.ds().post();
    w.close();
    w.showForm();
    EXPECT_FALSE(shown(w, "grupa_articol").contains("Vopsele"));
    // `shown` alone could not tell a filtered row from an absent one; `locate` searches the
    // dataset itself, so false means the row was not read.
    EXPECT_EQ(w.ds().locate("grupa_articol", Value("Vopsele")), false);
}

TEST_F(GrupeDetaliiTest, LookUpShowsTwoLevelsAndHidesInactiveGroupsWithoutDroppingThem) {
    db().execCommand("update grupa_articol set discontinued = true where grupa_articol = 'Vopsele'");
    auto& w = form<TfrmGrupa_articol_LookUp>();
    w.showForm();
    ASSERT_TRUE(focusRow(w, "grupa_articol", "Feronerie"));
    EXPECT_EQ(w.ds().asString("grupa_articol_sup"), "Bricolaj");
    // The second level is the superior group of the superior group: Feronerie lies under Bricolaj,
    // and Bricolaj under Marfuri.
    EXPECT_EQ(w.ds().asString("grupa_articol_sup_2"), "Marfuri");
    // Unlike the group editor, this window does load inactive groups and hides them with a grid
    // condition, which is why removing that condition below brings Vopsele back without another
    // read.
    EXPECT_FALSE(shown(w, "grupa_articol").contains("Vopsele"));
    // clearing the grid's filter shows it
    w.grid().filter().remove(w.inactivCondition());
    w.grid().applyFilter();
    EXPECT_TRUE(shown(w, "grupa_articol").contains("Vopsele"));

    // "Actualizari grupa_articol" opens the editor; the lookup is not re-read until its next showing
    bool editorShown = false;
    Form::setModalHandler([&](Form& f) {
        // The handler stands in for the editor: it notes which window was opened and adds a group
        // behind the lookup's back while that window is up.
        editorShown = dynamic_cast<TfrmGrupa_articol*>(&f) != nullptr;
        db().execCommand("insert into grupa_articol (grupa_articol) values ('Grupa noua')");
        return int(QDialog::Accepted);
    });
    w.findChild<QPushButton*>("btnActualizari")->click();
    EXPECT_TRUE(editorShown);
    EXPECT_FALSE(shown(w, "grupa_articol").contains("Grupa noua"));
    w.close();
    w.showForm();
    EXPECT_TRUE(shown(w, "grupa_articol").contains("Grupa noua"));
}

// ---------------------------------------------------------------- the card reaches its lists

TEST_F(GrupeDetaliiTest, ArticleCardPicksGroupingsAndOpensItsDetailLists) {
    // The article's name holds apostrophes, doubled here for SQL. The card, its detail windows and
    // their queries all have to cope with the plain name, and a window that pasted it unescaped
    // into a statement would fail.
    db().execScript(
        "insert into articol (articol, um, proc_tva) values ('Carte cu ''apostrof''', 'BUC', 11);"
        "insert into site_gr_art (partener, gr_art) select min(partener), 'Scule' from partener;"
        "insert into articol_cod_ean (articol, cod_ean) values ('Carte cu ''apostrof''', '5901234123457');");
    auto& card = form<TfrmArticolForma>();
    card.openOn(Value("Carte cu 'apostrof'"));
    struct Pick {
        const char* field;
        const char* key;
        const char* value;
    };
    const Pick picks[] = {{"grupa_articol", "grupa_articol", "Carti"},
                          {"gr_articol_pret", "gr_articol_pret", "Premium"},
                          {"gr_art_contare", "gr_art_contare", "Marfuri"},
                          {"cod_gr_articol_394", "cod_gr_articol_394", "4"},
                          {"tip_tratare_tva", "tip_tratare_tva", "Scutit"},
                          {"poz_tarifara", "poz_tarifara", "7318 15"},
                          {"acciza_id", "acciza_id", "2"},
                          {"taxa_verde", "taxa_verde", "DEEE"},
                          {"cod_caen", "cod_caen", "4520"},
                          {"cod_nc", "cod_nc", "8544 49 93"}};
    // Each turn installs a new handler before `pick`, replacing the one of the turn before. The
    // value must arrive in the card's own row, under the column named by `field`.
    for (const Pick& p : picks) {
        chooseRow(p.key, p.value);
        card.pick(p.field);
        EXPECT_EQ(card.dsArticol.asString(p.field), p.value) << p.field;
    }
    EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("; ").toStdString();
    // All ten choices are still unsaved up to here and go to the database in one post, so they
    // also have to be valid together.
    card.dsArticol.post();
    EXPECT_EQ(db().scalar("select gr_art_contare from articol where articol = 'Carte cu ''apostrof'''").asString(),
              "Marfuri");

    // "GrLaPartener": choosing a partner's group fills both the partner and the group of a new row
    Form::setModalHandler([&](Form& f) {
        // One handler answers two nested windows. `openDetail` shows the article's partner groups,
        // and the `runPicker` call below opens the picker while that window is still up, which
        // enters this handler a second time and takes this branch.
        if (auto* g = dynamic_cast<TfrmGrupaLaPartener*>(&f)) {
            if (!focusRow(*g, "gr_art", "Scule")) return int(QDialog::Rejected);
            g->pressOk();
            return f.result();
        }
        auto* w = dynamic_cast<TfrmArticolGrupaLaPartener*>(&f);
        if (!w) return int(QDialog::Rejected);
        EXPECT_TRUE(w->ds().isEmpty());
        w->ds().append();
        EXPECT_TRUE(w->runPicker("partener"));
        // The row is posted inside the handler, before the window is answered, so the query after
        // `openDetail` finds it in the database.
        w->ds().post();
        return int(QDialog::Accepted);
    });
    card.openDetail("GrLaPartener");
    // Removes the handler, so that the windows opened next are not answered by the partner group
    // logic.
    Form::setModalHandler(nullptr);
    EXPECT_EQ(db().scalar("select gr_art || '@' || articol from articol_site_gr_art").asString(),
              "Scule@Carte cu 'apostrof'");
    EXPECT_FALSE(form<TfrmGrupaLaPartener>().ds().isActive()) << "read afresh at its next showing";

    // the EAN window lists the codes of the article handed over, also after another one
    card.openDetail("Articole Cod EAN");
    auto& ean = form<TfrmArticolCodEAN>();
    EXPECT_EQ(shown(ean, "cod_ean"), QStringList{"5901234123457"});
    ean.close();
    EXPECT_FALSE(ean.ds().isActive());
    // Another article is handed over to the same window object. Its list must come out empty,
    // which shows that the code of the first article is not carried over from the earlier showing.
    ean.openOnArticle(db().scalar("select min(articol) from articol where articol <> 'Carte cu ''apostrof'''"));
    ean.showForm();
    EXPECT_TRUE(shown(ean, "cod_ean").isEmpty());
    EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("; ").toStdString();
}

// ---------------------------------------------------------------- detail rules

TEST_F(GrupeDetaliiTest, EanCodesNeedTheirCheckDigit) {
    db().execCommand("insert into articol (articol) values ('Cu EAN')");
    struct Case {
        const char* code;
        bool ok;
    };
    // The check digit brings the weighted sum to a multiple of ten, with weights 3 and 1
    // alternating from the digit before it. For 590123412345 the sum is 3 x 22 + 17 = 83, so the
    // last digit is 7. The twelve digits 590123412345 taken as a whole code fail as well:
    // 59012341234 gives 68 and would need 2, not 5. A letter and an empty code get the same text.
    const Case cases[] = {
        {"5901234123457", true},  {"5901234123458", false}, // EAN-13, last digit off by one
        {"96385074", true},       {"96385075", false}, // EAN-8
        {"036000291452", true},   {"036000291453", false}, // UPC-A
        {"10012345678902", true}, {"10012345678900", false}, // GTIN-14
        {"590123412345", false},  {"59012341234A7", false},  {"", false},
    };
    for (const Case& c : cases) {
        const QString text =
            refusal(QString("insert into articol_cod_ean (articol, cod_ean) values ('Cu EAN', '%1')").arg(c.code));
        EXPECT_EQ(text, c.ok ? QString() : QString("Codul EAN nu este corect: cifra de control este gresita!"))
            << c.code;
    }
    // This code was accepted in the loop above, so its check digit is right and the refusal can
    // come from the repetition alone.
    EXPECT_EQ(refusal("insert into articol_cod_ean (articol, cod_ean) values ('Cu EAN', '96385074')"),
              "Codul EAN este deja trecut la acest articol!");
}

TEST_F(GrupeDetaliiTest, ComponentsAreNumberedAfterTheLargestWithQuantityOne) {
    db().execCommand("insert into articol (articol) values ('Compus'), ('Piesa A'), ('Piesa B')");
    auto& w = form<TfrmArticol_component>();
    w.openOnArticle(Value("Compus"));
    w.showForm();
    // Goes the operator's way through the window: insert, choose the part, post. Number and
    // quantity are never typed, so what the query finds in them was filled in for the new row.
    auto add = [&](const char* piesa) {
        navButton(w, grid::NavInsert)->click();
        chooseRow("articol", piesa);
        EXPECT_TRUE(w.runPicker("articol_component"));
        navButton(w, grid::NavPost)->click();
    };
    add("Piesa A");
    add("Piesa B");
    add("Piesa A");
    // The same part may stand twice in one article, told apart by its number. The cast to two
    // decimals fixes how the quantity is written, whatever scale the column has.
    EXPECT_EQ(
        db().scalar("select string_agg(scv || ':' || articol_component || ':' || cant::numeric(9,2), ',' order by scv) "
                    "from articol_component where articol = 'Compus'")
            .asString(),
        "1:Piesa A:1.00,2:Piesa B:1.00,3:Piesa A:1.00");
    // 1 and 3 left: the new one is 4 (a count of rows would give a second 3)
    ASSERT_TRUE(focusRow(w, "scv", "2"));
    w.ds().remove();
    add("Piesa B");
    EXPECT_EQ(db().scalar("select string_agg(scv || ':' || articol_component, ',' order by scv) "
                          "from articol_component where articol = 'Compus'")
                  .asString(),
              "1:Piesa A,3:Piesa A,4:Piesa B");
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
}

TEST_F(GrupeDetaliiTest, AComponentArticleCreatedInThePickerTakesTheModelsColumns) {
    // The model article has a value in every column compared below, so a column that was not
    // copied shows up as a difference.
    db().execScript(
        "insert into articol (articol, um, proc_tva, grupa_articol, da_nu_stocabil, cod_art, rotunjire_lei,"
        " proc_subventie, conts_cump, conta_cump, conts_chelt, conta_chelt, conts_venit, conta_venit,"
        " data_aparitie) select 'Ansamblu', 'KG', 9, min(grupa_articol), true, 'ANS-1', 2, 5, '301', '301.1',"
        " '601', '601.1', '701', '701.1', '2026-03-01' from grupa_articol;");
    auto& w = form<TfrmArticol_component>();
    w.openOnArticle(Value("Ansamblu"));
    w.showForm();
    navButton(w, grid::NavInsert)->click();
    // the operator adds the new part in the article list and chooses it
    Form::setModalHandler([](Form& f) {
        // The cast to a reference throws if another window opens, so a wrong picker cannot pass
        // unnoticed.
        auto& l = dynamic_cast<TfrmArticolC&>(f);
        l.ds().append();
        l.ds().setValue("articol", Value("Piesa noua"));
        // The part has to be saved before it is chosen, since the component row will refer to an
        // existing article.
        l.ds().post();
        l.pressOk();
        return f.result();
    });
    ASSERT_TRUE(w.runPicker("articol_component"));
    EXPECT_EQ(w.ds().asString("articol_component"), "Piesa noua");
    navButton(w, grid::NavPost)->click();
    const QString cols = "um, proc_tva::text, grupa_articol, da_nu_stocabil::text, cod_art, rotunjire_lei::text, "
                         "proc_subventie::text, conts_cump, conta_cump, conts_chelt, conta_chelt, conts_venit, "
                         "conta_venit, data_aparitie::text";
    const auto row = [&](const char* a) {
        return db()
            .scalar(QString("select concat_ws('|', %1) from articol where articol = '%2'").arg(cols, a))
            .asString();
    };
    // Compares the fourteen listed columns as one text. The check after it keeps two empty results
    // from passing as equal.
    EXPECT_EQ(row("Piesa noua"), row("Ansamblu"));
    EXPECT_FALSE(row("Piesa noua").isEmpty());
    EXPECT_EQ(db().scalar("select count(*) from articol_component where articol = 'Ansamblu' "
                          "and articol_component = 'Piesa noua'")
                  .asInt(),
              1);
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
}

TEST_F(GrupeDetaliiTest, OtherInformationSavesTheArticleItselfAndOpensItsBookLists) {
    db().execScript(
        "insert into articol (articol, um) values ('Roman', 'BUC');"
        "insert into articol_autor_carte (articol, autor_carte, moneda, regula_calcul) select 'Roman', (select "
        "min(partener) from partener), 'Lei', min(regula_calcul) from drepturi_autor_reguli_calcul;");
    auto& card = form<TfrmArticolForma>();
    card.openOn(Value("Roman"));
    card.showForm();
    // an edit of the card not saved yet is saved before the window opens
    card.dsArticol.edit();
    card.dsArticol.setValue("cod_art", Value("RMN-1"));
    card.openDetail("Alte informatii");
    auto& w = form<TfrmArticolAlteInformatii>();
    EXPECT_TRUE(w.isVisible());
    EXPECT_NE(&w.articleRow(), &card.dsArticol);
    const auto stored = [&] {
        return db()
            .scalar("select concat_ws('/', cod_art, isbn_carte, nr_pagini_carte) from articol where articol = 'Roman'")
            .asString();
    };
    // `concat_ws` leaves out nulls, so with no ISBN and no page count yet the text is "RMN-1"
    // without slashes. It also proves that opening the window posted the card's pending edit.
    EXPECT_EQ(stored(), "RMN-1");
    auto* isbn = qobject_cast<QLineEdit*>(w.editor("isbn_carte"));
    ASSERT_TRUE(isbn);
    // In Qt `setText` does not send `textEdited`, which comes from typing alone, so the test sends
    // it and `editingFinished` itself to make the field behave as if the operator had typed.
    isbn->setText("978-973-0-00000-0");
    emit isbn->textEdited(isbn->text());
    emit isbn->editingFinished();
    auto* pagini = qobject_cast<QLineEdit*>(w.editor("nr_pagini_carte"));
    ASSERT_TRUE(pagini);
    pagini->setText("312");
    emit pagini->textEdited(pagini->text());
    emit pagini->editingFinished();
    // the window's own row carries the change, the card's is not touched
    EXPECT_TRUE(w.articleRow().isEditing());
    EXPECT_FALSE(card.dsArticol.isEditing());
    // an edit of the card made meanwhile is saved first, through the card
    card.dsArticol.edit();
    card.dsArticol.setValue("cod_art", Value("RMN-2"));
    w.close();
    // The window read its row while the code was still RMN-1. RMN-2 surviving next to the ISBN and
    // the pages shows that saving the window did not write the old code back over the card's edit.
    EXPECT_EQ(stored(), "RMN-2/978-973-0-00000-0/312");
    // the card reads its row again
    EXPECT_FALSE(card.dsArticol.isEditing());
    EXPECT_EQ(card.dsArticol.asString("isbn_carte"), "978-973-0-00000-0");
    card.openDetail("Alte informatii");
    EXPECT_EQ(w.articleRow().asString("nr_pagini_carte"), "312");
    w.autori();
    auto& autori = form<TfrmArtAutoriCarte>();
    EXPECT_TRUE(autori.isVisible());
    EXPECT_EQ(autori.ds().recordCount(), 1);
    w.comenziTipar();
    EXPECT_TRUE(form<TfrmArticolComInt>().isVisible());
    EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("; ").toStdString();
}

TEST_F(GrupeDetaliiTest, SupplierPriceInLeiIsRecomputedFromPriceOrRateHalfToEven) {
    // The apostrophes in the name check again that the window hands its article on unbroken; the
    // new row below must carry it exactly.
    db().execCommand("insert into articol (articol) values ('Surub ''M8''')");
    auto& w = form<TfrmArticolPretLaFurn>();
    w.openOnArticle(Value("Surub 'M8'"));
    w.showForm();
    w.ds().append();
    EXPECT_EQ(w.ds().asString("moneda"), "Lei");
    EXPECT_EQ(w.ds().asDecimal("curs"), Decimal(1));
    EXPECT_EQ(w.ds().asString("emitent"), "QIR");
    EXPECT_EQ(w.ds().asString("articol"), "Surub 'M8'");
    struct Case {
        const char* moneda;
        const char* curs;
        const char* pret;
        const char* lei;
    };
    // Price times rate, rounded to two decimals with an exact half going to the even digit: 10.125
    // gives 10.12 where rounding half up would give 10.13, while 10.375 gives 10.38. 4.9737 x 2.5
    // = 12.43425 is no half and simply becomes 12.43.
    const Case cases[] = {
        {"Lei", "1", "10.125", "10.12"}, {"Lei", "1", "10.375", "10.38"},
        {"Lei", "1", "10.135", "10.14"}, {"EUR", "4.9737", "2.5", "12.43"}, // 12.43425
        {"EUR", "4.97", "2.5", "12.42"}, // 12.425: half to even
    };
    for (const Case& c : cases) {
        // The rate and the price are set one after the other, so the amount passes through a mix
        // of new rate and old price; it is checked after both are in.
        w.ds().setValue("moneda", Value(QString(c.moneda)));
        w.ds().setValue("curs", Value(Decimal::parse(c.curs)));
        w.ds().setValue("pret_la_furnizor", Value(Decimal::parse(c.pret)));
        EXPECT_EQ(w.ds().asDecimal("pret_la_furnizor_lei"), Decimal::parse(c.lei)) << c.pret << " " << c.moneda;
    }
    // the currency alone recomputes nothing; the next change of the rate does
    w.ds().setValue("moneda", Value(QString("Lei")));
    EXPECT_EQ(w.ds().asDecimal("pret_la_furnizor_lei"), Decimal::parse("12.42"));
    // The price is still 2.5 from the last case, so a rate of 1 gives 2.50. Until this change the
    // row keeps 12.42, computed with the old rate of 4.97.
    w.ds().setValue("curs", Value(Decimal(1)));
    EXPECT_EQ(w.ds().asDecimal("pret_la_furnizor_lei"), Decimal::parse("2.50"));
}

TEST_F(GrupeDetaliiTest, ColourPanelExciseNumberingAndOwnCaenCodes) {
    auto& c = form<TfrmCuloare>();
    c.showForm();
    struct Colour {
        const char* code;
        int value;
        QColor painted; // what the operator sees on the panel
    };
    // The code is written red, green, blue, but the number has red in its lowest byte: FF0000 is
    // 255 and 0000FF is 255 x 65536 = 16711680. The first colour comes back at the end, to show
    // that the panel also follows a return to an earlier row.
    const Colour colours[] = {{"FF0000", 255, QColor(255, 0, 0)},
                              {"0000FF", 16711680, QColor(0, 0, 255)},
                              {"808080", 8421504, QColor(128, 128, 128)},
                              {"FF0000", 255, QColor(255, 0, 0)}};
    ASSERT_NE(c.panel(), nullptr);
    for (const Colour& k : colours) {
        SCOPED_TRACE(k.code);
        ASSERT_TRUE(focusRow(c, "cod_culoare", k.code));
        EXPECT_EQ(c.panelColor(), k.value);
        // the panel shown, painted in the code's colour all over
        QCoreApplication::processEvents();
        ASSERT_TRUE(c.panel()->isVisible());
        ASSERT_FALSE(c.panel()->geometry().isEmpty());
        const QImage shot = c.panel()->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        // Three points, two of them one pixel inside opposite corners, so a panel coloured only in
        // part is noticed.
        for (const QPoint at :
             {QPoint(1, 1), QPoint(shot.width() / 2, shot.height() / 2), QPoint(shot.width() - 2, shot.height() - 2)})
            EXPECT_EQ(shot.pixelColor(at).rgb(), k.painted.rgb()) << at.x() << "," << at.y();
    }
    // a code in use is not deleted
    db().execCommand("update articol set cod_culoare = '0000FF' where articol = (select min(articol) from articol)");
    EXPECT_EQ(refusal("delete from articol_culoare where cod_culoare = '0000FF'"),
              "Codul este folosit si nu poate fi sters!");
    // The same kind of delete passes for a colour no article uses, so the refusal above depends on
    // the use and not on the table.
    EXPECT_EQ(refusal("delete from articol_culoare where cod_culoare = '808080'"), QString());

    // after codes 1, 2 and 10 the new excise code is 11
    auto& a = form<TfrmAcciza>();
    a.showForm();
    a.ds().append();
    // The codes have to be compared as numbers: as text "2" sorts after "10", and the next code
    // would come out as 3.
    EXPECT_EQ(a.ds().asString("acciza_id"), "11");
    EXPECT_FALSE(a.ds().asBool("discontinued"));
    a.ds().cancel();

    // own CAEN codes belong to the own fiscal code; another one is not kept
    auto& e = form<TfrmEu_caen>();
    e.showForm();
    e.ds().append();
    EXPECT_EQ(e.ds().asString("cod_cci"), "RO25436871");
    e.ds().setValue("cod_cci", Value(QString("RO99999999")));
    EXPECT_EQ(dlg.messages.value(0), "trebuie sa aveti cod_cci declarat in tabela eu");
    // The foreign code is replaced by the own one at once, before any post, so the row can still
    // be completed and saved.
    EXPECT_EQ(e.ds().asString("cod_cci"), "RO25436871");
    e.ds().setValue("cod_caen", Value(QString("4941")));
    e.ds().post();
    EXPECT_EQ(db().scalar("select count(*) from eu_caen where cod_cci = 'RO25436871' and cod_caen = '4941'").asInt(),
              1);
}

TEST_F(GrupeDetaliiTest, AnimalDetailsStartTheArticlesRecordAtTheFirstTypedValue) {
    db().execCommand("insert into articol (articol) values ('Vaca Joiana')");
    auto& card = form<TfrmArticolForma>();
    card.openOn(Value("Vaca Joiana"));
    card.openDetail("Detalii Animale");
    auto& w = form<TfrmArticolDetaliiAnimale>();
    ASSERT_TRUE(w.isVisible());
    EXPECT_TRUE(w.dsArticol_detalii_animale.isEmpty());
    auto* sex = w.findChild<QLineEdit*>("sex");
    sex->setText("X");
    emit sex->textEdited("X");
    emit sex->editingFinished();
    // Opening the window adds no row. The first finished field starts the insert, so an article
    // whose window is merely looked at gets no empty record.
    ASSERT_EQ(w.dsArticol_detalii_animale.state(), DsState::Insert);
    chooseRow("categorie", "Vaci de lapte");
    w.pick("categorie");
    EXPECT_EQ(w.findChild<QLineEdit*>("categorie")->text(), "Vaci de lapte");
    // The list of sexes is checked at saving, not while typing: X was taken into the row without a
    // message and is refused here.
    w.findChild<QPushButton*>("btnSalvare")->click();
    ASSERT_EQ(dlg.messages.size(), 1);
    EXPECT_EQ(dlg.messageAt(0), "Sexul trebuie sa fie unul din lista: F, M");
    EXPECT_EQ(w.dsArticol_detalii_animale.state(), DsState::Insert) << "X is not a sex of the list";
    w.dsArticol_detalii_animale.setValue("sex", Value("F"));
    w.findChild<QPushButton*>("btnSalvare")->click();
    // Still one message, so the second save raised none. The category chosen before the refused
    // save is stored with the corrected sex, as the pending row was kept in between.
    EXPECT_EQ(dlg.messages.size(), 1);
    EXPECT_EQ(db().scalar("select sex || '/' || categorie from articol_detalii_animale where articol = 'Vaca Joiana'")
                  .asString(),
              "F/Vaci de lapte");
}

} // namespace
