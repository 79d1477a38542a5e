// The article list (server search on six columns x three positions x three
// states, the picker contract, the grid's new-row defaults) and the article
// card (copy with animal details, bar-code generation, the price block on
// the dataset, bad typed prices, the picture panel, the catalogue take-over,
// windows not built yet).
#include "support/TestSession.h"
#include "app/windows/FrmGridStyle.h"
#include "app/MenuFixture.h"
#include "core/Result.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "masterdata/articles/FrmArticol.h"
#include "masterdata/articles/FrmArticolForma.h"
#include "support/FakeDialogs.h"
#include "support/OperatorSteps.h"
#include <QComboBox>
#include "support/Screenshot.h"
#include "support/WindowGeometry.h"
#include "support/TestDb.h"
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QLabel>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <set>
#include "support/PickRoad.h"
#include <QTest>

using namespace qir;
using qir::test::FakeDialogs;
using P = TfrmArticol::Potrivire;
using S = TfrmArticol::Stare;

namespace {

// Shared ground for the article tests: a test database, a session whose profile has the rights to
// add articles and see prices, and a fake dialog recorder. Windows come from form<T>(), which
// hands back the same window on later calls, so a reference taken early shows what another window
// did to it. Modal windows do not block: a handler set with Form::setModalHandler plays the
// operator and returns the dialog's result.
class ArticolTest : public qir::test::DbTest {
protected:
    qir::test::TestSession ts; // first: outlives the windows
    // The base set-up comes first, then the rights and both connections, so a window made in a
    // test body finds them ready. gEmitent is "QIR" because several tests look for that name in
    // the emitent column of new rows and as the owner of a saved grid layout.
    void SetUp() override {
        DbTest::SetUp();
        ts.profile().gDaNuAdaugareArticol = true;
        ts.profile().gDaNuAccesLaPoliticaPret = true;
        ts.profile().gEmitent = "QIR";
        ts.session.pgConn.configure(settings());
        ts.session.pgConnGrid.configure(settings());
    }
    // The handler goes first: it usually captures locals of the test body by reference, and those
    // are gone by now. The windows are destroyed next, while the session's connections are still
    // open, and the base tear-down comes last. Keep this order when adding steps.
    void TearDown() override {
        Form::setModalHandler(nullptr);
        destroyAllForms();
        ts.session.closeAll();
        DbTest::TearDown();
    }
    // Reads the names through the grid, not straight from the dataset: datasetRow translates a
    // displayed row into its dataset row. The result is therefore in grid order and holds just the
    // rows the grid shows.
    static QStringList names(TfrmArticol& w) {
        QStringList out;
        const int col = w.dsArticol.fieldIndex("articol");
        for (int r = 0; r < w.grid().rowCount(); ++r)
            out << w.dsArticol.valueAt(w.grid().datasetRow(r), col).asString();
        return out;
    }
    // Runs one search in the shared list window and returns the names found. The set drops order
    // and repeats, so two searches compare equal when they find the same names. The window keeps
    // its last search, so a caller that goes on using it sees the rows of this one.
    std::set<QString> search(const QString& text, const QString& column, P mod, S stare) {
        TfrmArticol& w = form<TfrmArticol>();
        w.setSearch(text, column, mod, stare);
        w.cauta();
        const QStringList all = names(w);
        return std::set<QString>(all.begin(), all.end());
    }
    // Four articles that hold the token "kwz" at the start, in the middle and
    // at the end of every searchable column; one of them inactive.
    void addSearchFixture() {
        // Groups go in first, then the articles that name them, then the translations. Upper and
        // lower case are mixed on purpose of the checks: a search for "kwz" has to find "KWZ
        // inceput" too. The inactive article holds the token at both ends, so it answers to the
        // start and to the end position.
        db().execScript(R"(
            insert into grupa_articol (grupa_articol) values ('kwzGrupa'), ('GrkwzUpa'), ('Grupakwz'), ('kwzXkwz');
            insert into articol (articol, cod_art, isbn_carte, cod_bare, grupa_articol, discontinued) values
              ('KWZ inceput', 'kwz-1', 'KWZ978', 'KWZ01', 'kwzGrupa', false),
              ('Un kwz mijloc', 'a-kwz-2', '978KWZ1', '0KWZ1', 'GrkwzUpa', false),
              ('Final kwz', 'a-3-kwz', '978-KWZ', '01KWZ', 'Grupakwz', false),
              ('KWZ inactiv kwz', 'kwz-4-kwz', 'KWZ-9-KWZ', 'KWZ0KWZ', 'kwzXkwz', true);
            insert into articol_lang (articol, lang, articol_lang) values
              ('KWZ inceput', 'engleza', 'KWZ start'), ('Un kwz mijloc', 'engleza', 'A kwz middle'),
              ('Final kwz', 'engleza', 'End kwz'), ('KWZ inactiv kwz', 'engleza', 'kwz off kwz');
        )");
    }
    // Makes a folder with one real JPG and one file that has the extension but no image inside,
    // and points the card at it. The returned pointer owns the folder, which is deleted with it,
    // so the caller must hold it while pictures are read. The folder setting is static and
    // outlives the card; the caller sets it back to empty.
    std::unique_ptr<QTemporaryDir> pictures() {
        auto dir = std::make_unique<QTemporaryDir>();
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        EXPECT_TRUE(img.save(QDir(dir->path()).filePath("POZA1.JPG"), "JPG"));
        QFile bad(QDir(dir->path()).filePath("STRICAT.JPG"));
        EXPECT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
        TfrmArticolForma::setPicturesFolder(dir->path());
        return dir;
    }

    // Records messages and errors instead of showing them and answers text prompts from a queue.
    // The records pile up during a test, so a test that compares a whole list clears it before the
    // step it checks.
    FakeDialogs dlg;
};

} // namespace

// Each case compares the complete set of names found, so a row too many fails as well as a row
// missing. The language has to be set before the first search on articol_lang, because the
// translations are read for the operator's language.
TEST_F(ArticolTest, ServerSearchColumnsPositionsAndStates) {
    addSearchFixture();
    ts.profile().gLangParam = "engleza";
    const QString A = "KWZ inceput", B = "Un kwz mijloc", C = "Final kwz", D = "KWZ inactiv kwz";
    struct Case {
        const char* column;
        P mod;
        S stare;
        std::set<QString> expected;
    };
    // P::Mijloc means anywhere in the text, ends included: among the active articles it finds A, B
    // and C. P::Sfarsit with S::Toate on "articol" finds "Final kwz" and "KWZ inactiv kwz"; with
    // S::Active the second drops out. P::Inceput with S::Active leaves "KWZ inceput" alone, since
    // the other name that starts so is inactive.
    const std::vector<Case> cases = {
        {"articol", P::Inceput, S::Active, {A}},         {"articol", P::Mijloc, S::Active, {A, B, C}},
        {"articol", P::Sfarsit, S::Active, {C}},         {"articol", P::Inceput, S::Inactive, {D}},
        {"articol", P::Sfarsit, S::Toate, {C, D}},       {"cod_art", P::Inceput, S::Toate, {A, D}},
        {"cod_art", P::Mijloc, S::Active, {A, B, C}},    {"cod_art", P::Sfarsit, S::Active, {C}},
        {"isbn_carte", P::Inceput, S::Active, {A}},      {"isbn_carte", P::Sfarsit, S::Toate, {C, D}},
        {"cod_bare", P::Mijloc, S::Inactive, {D}},       {"cod_bare", P::Sfarsit, S::Active, {C}},
        {"grupa_articol", P::Inceput, S::Toate, {A, D}}, {"grupa_articol", P::Mijloc, S::Active, {A, B, C}},
        {"articol_lang", P::Inceput, S::Active, {A}},    {"articol_lang", P::Sfarsit, S::Toate, {C, D}},
        {"articol_lang", P::Mijloc, S::Inactive, {D}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " mode " + std::to_string(int(c.mod)) + " state " +
                     std::to_string(int(c.stare)));
        EXPECT_EQ(search("kwz", c.column, c.mod, c.stare), c.expected);
    }
    // the translated name follows the operator's language
    ts.profile().gLangParam = "";
    // Without a language a search in the translations finds nothing; it does not fall back to the
    // untranslated name, which would have matched all four articles.
    EXPECT_TRUE(search("kwz", "articol_lang", P::Mijloc, S::Toate).empty());
    // gLang stands in when gLangParam is empty: the same search finds the four articles again. It
    // is cleared afterwards so that the remaining checks run without a language.
    ts.profile().gLang = "engleza";
    EXPECT_EQ(search("kwz", "articol_lang", P::Mijloc, S::Toate), (std::set<QString>{A, B, C, D}));
    ts.profile().gLang = "";
    // quotes are plain text, wildcards are ilike's as typed, no match box item: nothing
    EXPECT_TRUE(search("kw'z", "articol", P::Mijloc, S::Toate).empty());
    // The underscore stands for one character, so "k_z m" fits "kwz m" inside "Un kwz mijloc". In
    // the other three names "kwz" is followed by " i" or by the end of the text.
    EXPECT_EQ(search("k_z m", "articol", P::Mijloc, S::Toate), std::set<QString>{B});
    EXPECT_TRUE(search("kwz", "articol", P::Niciuna, S::Toate).empty());
    // empty text in the middle lists every article of the state
    const int active = db().scalar("select count(*) from articol where not discontinued").asInt();
    // The expected number is counted in the database, because the demo articles are listed beside
    // the fixture's own. Comparing it with the size of a set works because the article name is the
    // key and does not repeat.
    EXPECT_EQ(int(search("", "articol", P::Mijloc, S::Active).size()), active);
    // A column name goes into the SQL as an identifier and cannot be bound as a parameter, so
    // searchSql has to refuse a text that is not one of its columns. A new search column must be
    // made known there as well.
    EXPECT_THROW(TfrmArticol::searchSql("articol; drop table articol", S::Toate), UserError);
}

TEST_F(ArticolTest, SearchTextEndingInABackslashAndWildcardsAsTyped) {
    // The raw string passes the backslashes on unchanged, and PostgreSQL's standard strings take
    // them as plain characters, so the first name really ends in one backslash. In an ilike
    // pattern a backslash is the escape character: left alone, "%c:\%" would look for a literal
    // percent sign at the end and miss both cable names.
    db().execScript(R"(
        insert into articol (articol, cod_art) values
          ('Cablu C:\', 'x\'), ('Cablu C:\TEMP', 'y'), ('Reducere 10% vara', 'r10'),
          ('Reducere 10 vara', 'r10b'), ('Piesa A_B', 'pab'), ('Piesa AXB', 'paxb');)");
    struct Case {
        const char* text;
        const char* column;
        P mod;
        std::set<QString> expected;
    };
    // A percent sign stands for any run of characters, the empty one included. "10% vara" at the
    // end therefore finds "Reducere 10% vara", where it covers the sign itself, and "Reducere 10
    // vara", where it covers nothing. The underscore in "piesa a_b" covers "_" in one name and "X"
    // in the other.
    const std::vector<Case> cases = {
        {"C:\\", "articol", P::Sfarsit, {"Cablu C:\\"}},
        {"\\", "cod_art", P::Sfarsit, {"Cablu C:\\"}},
        {"c:\\", "articol", P::Mijloc, {"Cablu C:\\", "Cablu C:\\TEMP"}},
        {"cablu c:\\", "articol", P::Inceput, {"Cablu C:\\", "Cablu C:\\TEMP"}},
        // "%" and "_" are the operator's wildcards
        {"10% vara", "articol", P::Sfarsit, {"Reducere 10% vara", "Reducere 10 vara"}},
        {"piesa a_b", "articol", P::Inceput, {"Piesa A_B", "Piesa AXB"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + c.column);
        EXPECT_EQ(search(c.text, c.column, c.mod, S::Toate), c.expected);
    }
    // The sets of names would not show an error dialog raised on the way, so the recorder is
    // checked once for the whole run of cases.
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
}

// Follows a choice from the list to the card: pressOk in the list opens the card's dataset on the
// chosen article, and the card is where the caller finds the row. The card is fetched before the
// first choice, and the same reference is read after each one.
TEST_F(ArticolTest, PickerContractHandsTheRowThroughTheCard) {
    addSearchFixture();
    TfrmArticol& w = form<TfrmArticol>();
    TfrmArticolForma& card = form<TfrmArticolForma>();
    auto pick = [&](const QString& text) {
        // The handler holds text by reference, which is valid only while this call of pick runs.
        // It stays installed afterwards, so a later modal window needs a new handler first, as the
        // last step of this test sets one.
        Form::setModalHandler([&](Form& f) {
            auto& list = static_cast<TfrmArticol&>(f);
            list.setSearch(text, "articol", P::Inceput, S::Active);
            list.cauta();
            list.pressOk();
            return f.result();
        });
        return w.showModal();
    };
    ASSERT_EQ(pick("Final"), QDialog::Accepted);
    // An accepted list is not enough: the card's dataset has to be open as well, or the two reads
    // below would have no row to read.
    ASSERT_TRUE(card.dsArticol.isActive());
    EXPECT_EQ(card.dsArticol.asString("articol"), "Final kwz");
    EXPECT_EQ(card.dsArticol.asString("cod_art"), "a-3-kwz");
    // "Ok" over an empty list says that no row was chosen and leaves the
    // list open: nothing is handed over
    ASSERT_EQ(pick("nu exista nimic"), QDialog::Rejected);
    // The list's result stays Rejected, because pressOk with no row does not close it with an
    // acceptance. The message is compared as a whole list, which also shows that the first,
    // successful choice said nothing.
    EXPECT_EQ(dlg.messages, QStringList{"Nu ati ales nici un rand din lista!"});
    dlg.messages.clear();
    // a card that cannot be re-opened never hands over a stale row
    ASSERT_EQ(pick("KWZ"), QDialog::Accepted);
    Form::setModalHandler([&](Form& f) {
        auto& list = static_cast<TfrmArticol&>(f);
        list.setSearch("Final", "articol", P::Inceput, S::Active);
        list.cauta();
        // The table is renamed after the search and before "Ok". The list already holds its row,
        // so what fails is the card's own read of the article.
        db().execCommand("alter table articol rename to articol_mutat");
        list.pressOk();
        return f.result();
    });
    EXPECT_EQ(w.showModal(), QDialog::Rejected);
    // The card was filled with "KWZ inceput" by the choice before. It has to end up closed, since
    // a dataset still open on that article would pass for the new choice.
    EXPECT_FALSE(card.dsArticol.isActive());
    ASSERT_FALSE(dlg.messages.isEmpty());
}

// The one list serves every choice: each choice starts its search at
// "Inceput" whatever the last one used, and "Ok" with no row chosen says so
// (the list stays open for a choice or a close).
TEST_F(ArticolTest, EachChoiceSearchesFromTheTopAndOkWithoutARowSaysSo) {
    addSearchFixture();
    TfrmArticol& w = form<TfrmArticol>();
    QString match = ""; // the match box item the operator chooses ("": left as shown)
    QString typed, choose;
    QString shownMatch;
    // Works the list through its real widgets, where the tests above call its methods. It reads
    // match, typed and choose by reference, so setting them before a pick decides what this one
    // handler does, and shownMatch brings back what the window opened with.
    Form::setModalHandler([&](Form& f) {
        auto* box = f.findChild<QComboBox*>("cxComboBox_Cauta");
        auto* text = f.findChild<QLineEdit*>("cxTextEdit1");
        grid::GridWidget* g = nullptr;
        // The window may hold more than one grid widget; the one wanted is the one that wraps the
        // list's own grid.
        for (auto* gw : f.findChildren<grid::GridWidget*>())
            if (&gw->grid() == &w.grid()) g = gw;
        EXPECT_TRUE(box && text && g);
        // The ASSERT macros return without a value and cannot be used in a lambda that returns an
        // int. This explicit exit keeps a missing widget from being used as a null pointer.
        if (!box || !text || !g) return int(QDialog::Rejected);
        // Read before the box is changed, so it records the position the list opened with and not
        // the one chosen in this round.
        shownMatch = box->currentText();
        if (!match.isEmpty()) box->setCurrentText(match);
        // The window is reused and may still hold the last search text. With everything selected,
        // the first key replaces it.
        text->selectAll();
        QTest::keyClicks(text, typed);
        EXPECT_TRUE(test::clickButton(f, "Cauta"));
        if (!choose.isEmpty()) EXPECT_TRUE(test::clickRow(*g, "articol", choose)) << choose.toStdString();
        EXPECT_TRUE(test::clickButton(f, "Ok"));
        // "Ok" with a row hides the list and keeps its result. Without a row the list is still
        // visible, and rejecting it here lets the pick return empty.
        if (f.isVisible()) f.reject(); // the operator closes the list
        return f.result();
    });
    match = "Sfarsit", typed = "kwz", choose = "Final kwz";
    std::optional<PickedRow> row = pick({win::TfrmArticol});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value("articol").asString(), "Final kwz");
    EXPECT_EQ(shownMatch, "Inceput");

    // The match box is left alone here after a round that used "Sfarsit". Were the old position
    // kept, "Final" would not find "Final kwz", which ends in "kwz".
    match = "", typed = "Final", choose = "Final kwz";
    row = pick({win::TfrmArticol});
    EXPECT_EQ(shownMatch, "Inceput");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value("articol").asString(), "Final kwz");
    EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join('\n').toStdString();

    match = "", typed = "nu exista nimic", choose = "";
    EXPECT_FALSE(pick({win::TfrmArticol}));
    EXPECT_EQ(dlg.messages, QStringList{"Nu ati ales nici un rand din lista!"});
}

// Layout: the card's price, rate and markup boxes show a whole amount.
TEST_F(ArticolTest, PriceBoxesAreWideEnoughForAnAmount) {
    TfrmArticolForma& card = form<TfrmArticolForma>();
    card.openOn(Value(QString()));
    card.showForm();
    // Lets the layout run, so that the widths measured below are those of the card as shown.
    QCoreApplication::processEvents();
    int checked = 0;
    for (const char* name : {"pret_intrare_lei", "pret_intrare_mon", "pret_fara_adaos_mon", "pret_vanz_lei",
                             "pret_vanz_mon", "curs_de_schimb", "pret_amanunt", "pret_semifabricat"}) {
        auto* e = card.findChild<QLineEdit*>(name);
        ASSERT_NE(e, nullptr) << name;
        // Compares the box with the width of a sample text in the box's own font plus 8 pixels, so
        // the check follows the font in use. The sample has seven digits before the decimal comma
        // and six after it.
        EXPECT_GE(e->width(), e->fontMetrics().horizontalAdvance("1.234.567,891234") + 8) << name;
        ++checked;
    }
    for (const char* name : {"proc_adaos", "rotunjire_lei", "rotunjire_mon"}) {
        auto* e = card.findChild<QLineEdit*>(name);
        ASSERT_NE(e, nullptr) << name;
        EXPECT_GE(e->width(), e->fontMetrics().horizontalAdvance("-999,99") + 8) << name;
        ++checked;
    }
    // Eight amount boxes and three short ones make 11. After adding a box to either list, raise
    // this number too.
    EXPECT_EQ(checked, 11);
    test::keepScreenshot(card, "articol_card");
    card.hide();
}

TEST_F(ArticolTest, GridAndCardNewRowsGetTheSameDefaults) {
    TfrmArticol& w = form<TfrmArticol>();
    // A search that finds nothing leaves an open, empty dataset, and the new row is appended to
    // that. The search itself has no other part in the test.
    w.setSearch("zzz-nimic", "articol", P::Inceput, S::Active);
    w.cauta();
    w.dsArticol.append();
    w.dsArticol.setValue("articol", Value("Articol din grila"));
    // A bar code of blanks has to arrive in the table as null, as if nothing had been typed.
    w.dsArticol.setValue("cod_bare", Value("   "));
    w.dsArticol.post();
    // Reads the stored row, not the dataset, so the defaults are checked as they were saved. Apart
    // from the name and the blank bar code the test sets no field: the five true flags, the false
    // discontinued and the emitent all come from the new-row defaults.
    Result r = db().exec("select da_nu_stocabil, da_nu_listare_catalog, da_nu_serial_no, apare_furn, apare_client, "
                         "discontinued, emitent, cod_bare from articol where articol = 'Articol din grila'");
    ASSERT_EQ(r.rowCount(), 1);
    for (const char* f : {"da_nu_stocabil", "da_nu_listare_catalog", "da_nu_serial_no", "apare_furn", "apare_client"})
        EXPECT_TRUE(r.value(0, f).asBool()) << f;
    EXPECT_FALSE(r.value(0, "discontinued").asBool());
    EXPECT_EQ(r.value(0, "emitent").asString(), "QIR");
    EXPECT_TRUE(r.value(0, "cod_bare").isNull());
}

TEST_F(ArticolTest, CopyKeepsValuesAndAnimalDetailsAfterTheSave) {
    // The source belongs to 'ALTUL', so a copy marked "QIR" shows that emitent comes from the
    // profile and is not carried over. It also has a bar code, an article code and an exit date,
    // the values a copy must leave behind.
    db().execScript(R"(
        insert into grupa_articol (grupa_articol, grupa_articol_sup) values ('Animale', 'Marfuri');
        insert into articol (articol, cod_art, um, proc_tva, grupa_articol, pret_vanz_lei, proc_adaos, cod_bare, emitent)
        values ('Vitel Baltata', 'VB1', 'BUC', 9, 'Animale', 2500, 12.5, '5940000099991', 'ALTUL');
        insert into articol_detalii_animale (articol, sex, categorie, magazie_sursa, data_nastere, data_iesire, explicatie)
        values ('Vitel Baltata', 'F', 'Bovine', 'MAG1', '2026-03-01', '2026-10-01', 'crotaliat');
    )");
    TfrmArticolForma& card = form<TfrmArticolForma>();
    card.openOn(Value("Vitel Baltata"));
    card.copiere();
    EXPECT_EQ(dlg.messages.value(0), "Articol copiat! Schimbati denumirea!");
    ASSERT_EQ(card.dsArticol.state(), DsState::Insert);
    // The name is carried over although it cannot be saved twice; the message asks the operator to
    // change it. The article code is emptied together with the bar code.
    EXPECT_EQ(card.dsArticol.asString("articol"), "Vitel Baltata");
    EXPECT_TRUE(card.dsArticol.value("cod_art").isNull());
    EXPECT_TRUE(card.dsArticol.value("cod_bare").isNull()); // the source keeps its bar code
    EXPECT_EQ(card.dsArticol.asString("emitent"), "QIR");
    EXPECT_EQ(card.dsArticol.asDecimal("proc_adaos"), Decimal::parse("12.5"));
    EXPECT_EQ(card.dsArticol.asString("grupa_articol"), "Animale");
    // saving without a new name fails on the key and the row stays in insert
    EXPECT_ANY_THROW(card.salveaza());
    EXPECT_EQ(card.dsArticol.state(), DsState::Insert);
    card.dsArticol.setValue("articol", Value("Vitel Baltata 2"));
    // The failed save above must not use up the animal details waiting to be written: this second
    // save, under the new name, still has to add them.
    card.salveaza();
    Result r = db().exec("select sex, categorie, magazie_sursa, data_nastere, data_iesire, explicatie "
                         "from articol_detalii_animale where articol = 'Vitel Baltata 2'");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, "categorie").asString(), "Bovine");
    EXPECT_EQ(r.value(0, "data_nastere").asDate(), QDate(2026, 3, 1));
    // The source left on 2026-10-01. The copy keeps the birth date but starts without an exit
    // date.
    EXPECT_TRUE(r.value(0, "data_iesire").isNull());
    // a later save while the card stays open appends nothing
    card.dsArticol.edit();
    card.dsArticol.setValue("detaliu_articol", Value("alt detaliu"));
    card.salveaza();
    // Two rows: the source's and the one the copy got at its first successful save. A third would
    // mean that the details were written again by the later save.
    EXPECT_EQ(db().scalar("select count(*) from articol_detalii_animale").asInt(), 2);
}

TEST_F(ArticolTest, CardGeneratesBarCodeOnlyWhenThereIsNone) {
    // A code of blanks counts as no code: the first article may have one generated, the second is
    // refused.
    db().execScript("insert into articol (articol, cod_bare) values ('Fara cod', '   '), ('Cu cod', '123')");
    TfrmArticolForma& card = form<TfrmArticolForma>();
    card.openOn(Value("Cu cod"));
    card.genereazaCodBare();
    EXPECT_EQ(dlg.messages.value(0), "Exista deja un cod de bare pentru acest articol!");
    // The refusal comes before the row is put into edit, so there is nothing to save or cancel
    // afterwards.
    EXPECT_FALSE(card.dsArticol.isEditing());

    // The database function is asked before the card is, and the card still gets the same code.
    // Asking does not use a code up; it moves on once an article is saved with it, which the last
    // line of the test checks.
    const QString expected = db().scalar("select o_gen_generare_cod_bare_firma()").asString();
    card.openOn(Value("Fara cod"));
    card.genereazaCodBare();
    EXPECT_EQ(card.dsArticol.state(), DsState::Edit);
    EXPECT_EQ(card.dsArticol.asString("cod_bare"), expected);
    card.salveaza();
    EXPECT_NE(db().scalar("select o_gen_generare_cod_bare_firma()").asString(), expected);
}

// Follows one price through the card: the base price is 10, a markup of 25 percent gives a sale
// price of 12.5, and the editors write their results into the dataset and back into the boxes.
TEST_F(ArticolTest, PriceEditorsRecalculateAndRefuseBadInput) {
    db().execScript(
        "insert into articol (articol, pret_fara_adaos_lei, data_pret) values ('Pret test', 10, '2020-01-01')");
    TfrmArticolForma& card = form<TfrmArticolForma>();
    card.openOn(Value("Pret test"));
    auto* adaos = qobject_cast<QLineEdit*>(card.editor("proc_adaos"));
    ASSERT_TRUE(adaos);
    adaos->setText("25");
    // setText does not emit editingFinished, which Qt sends when the operator leaves the box or
    // presses Enter. The test emits it by hand to start the recalculation.
    emit adaos->editingFinished();
    EXPECT_EQ(card.dsArticol.asDecimal("pret_vanz_lei"), Decimal::parse("12.5"));
    // The row was stored with a price date of 2020-01-01; a changed price moves it to today.
    EXPECT_EQ(card.dsArticol.asDate("data_pret"), QDate::currentDate());
    auto* pvl = qobject_cast<QLineEdit*>(card.editor("pret_vanz_lei"));
    EXPECT_EQ(pvl->text(), "12.5");
    emit pvl->editingFinished();
    // The way back takes the 25 percent off the sale price: 12.5 x 0.75 = 9.375, rounded to 9.38.
    // It does not return to the 10 it started from, as a division by 1.25 would.
    EXPECT_EQ(card.dsArticol.asDecimal("pret_fara_adaos_lei"), Decimal::parse("9.38"));

    // not a number, a rounding outside the range: refused, the row unchanged
    adaos->setText("douazeci");
    emit adaos->editingFinished();
    // After a refusal the box is set back from the row. Both have to show 25, so the screen does
    // not differ from what a save would store.
    EXPECT_EQ(card.dsArticol.asDecimal("proc_adaos"), Decimal(25));
    EXPECT_EQ(adaos->text(), "25");
    auto* rl = qobject_cast<QLineEdit*>(card.editor("rotunjire_lei"));
    rl->setText("21");
    emit rl->editingFinished();
    EXPECT_TRUE(card.dsArticol.value("rotunjire_lei").isNull());
    // One message for "douazeci" and one for the rounding of 21; the accepted entries before them
    // gave none.
    EXPECT_EQ(dlg.messages.size(), 2);

    card.calcul();
    // The refused 21 left both roundings empty, and calcul fills empty ones with 2 decimals.
    EXPECT_EQ(card.dsArticol.asInt("rotunjire_lei"), 2);
    EXPECT_EQ(card.dsArticol.asInt("rotunjire_mon"), 2);
    card.salveaza();
    // calcul leaves the sale price as it stands. Worked out again from 9.38 it would have been
    // 11.725, not 12.5.
    EXPECT_EQ(db().scalar("select pret_vanz_lei from articol where articol = 'Pret test'").asDecimal(),
              Decimal::parse("12.5"));
}

TEST_F(ArticolTest, PicturePanelShowsThePictureOrSaysWhyNot) {
    // Held until the end of the test, because the folder disappears with this pointer.
    auto dir = pictures();
    db().execScript("insert into articol (articol, cod_imagine) values ('Cu poza', 'POZA1'), ('Fara fisier', 'LIPSA'), "
                    "('Poza stricata', 'STRICAT')");
    TfrmArticolForma& card = form<TfrmArticolForma>();
    card.openOn(Value("Cu poza"));
    // afiseazaImagine returns the reason a picture cannot be shown, and an empty text when it is
    // shown. The article stores the bare name "POZA1", and the card adds the extension to find
    // POZA1.JPG.
    EXPECT_EQ(card.afiseazaImagine(), "");
    // The card itself is not on screen here, so isVisible would be false for the panel too.
    // isVisibleTo asks whether the panel would be seen if the card were shown.
    EXPECT_TRUE(card.pnlImagine()->isVisibleTo(&card));
    auto* img = card.findChild<QLabel*>("dspImage");
    EXPECT_FALSE(img->pixmap().isNull());
    card.openOn(Value("Fara fisier"));
    EXPECT_TRUE(card.afiseazaImagine().startsWith("Fisierul nu exista"));
    EXPECT_TRUE(card.lblImagineStare()->text().contains("LIPSA.JPG"));
    // The picture of the article before must be cleared, or it would appear to belong to this one.
    EXPECT_TRUE(img->pixmap().isNull());
    card.openOn(Value("Poza stricata"));
    EXPECT_EQ(card.afiseazaImagine(), "Fisierul imagine nu poate fi citi de pe disk");
    // The setting is static, so it would otherwise still point at a deleted folder when the next
    // test opens a card.
    TfrmArticolForma::setPicturesFolder({});
}

TEST_F(ArticolTest, CatalogueTakesOverOnceAndTheArticlesStockSheetOpens) {
    TfrmArticolForma& card = form<TfrmArticolForma>();
    card.openOn(Value(QString()));
    // The later checks are relative to this count, so they do not depend on how many demo articles
    // there are.
    const int before = db().scalar("select count(*) from articol").asInt();
    auto* preluare = card.findChild<QPushButton*>("btnPreluareDinCatalog");
    ASSERT_NE(preluare, nullptr);
    // the catalogue closed without "Ok" takes nothing over
    Form::setModalHandler(test::closeWithoutChoosing());
    QTest::mouseClick(preluare, Qt::LeftButton);
    Form::setModalHandler(nullptr);
    EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("; ").toStdString();
    EXPECT_EQ(db().scalar("select count(*) from articol").asInt(), before);
    // the stock sheet of the article opens (modally) without a word
    int shown = 0;
    // Counts the windows that go modal and closes each at once. A count of 1 shows that the stock
    // sheet was opened, and opened just once.
    Form::setModalHandler([&shown](Form&) {
        ++shown;
        return int(QDialog::Rejected);
    });
    form<TfrmArticol>().runAlteFunctiuni("FisaMagTitlu");
    Form::setModalHandler(nullptr);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("; ").toStdString();
    // the row the operator chooses in the catalogue, confirmed with the
    // list's own "Ok", is taken over once
    db().execCommand("insert into catalog_pret_furn (partener, cod_art, articol, pret) "
                     "select min(partener), 'TCATW', 'Din catalog fereastra', 3 from partener");
    Form::setModalHandler(test::chooseRow("cod_art", "TCATW"));
    QTest::mouseClick(preluare, Qt::LeftButton);
    Form::setModalHandler(nullptr);
    // The messages were empty until now, so this equality also rules out a second message beside
    // the confirmation.
    EXPECT_EQ(dlg.messages, QStringList{"Articolul a fost preluat cu succes!"});
    EXPECT_EQ(db().scalar("select count(*) from articol").asInt(), before + 1);
    EXPECT_EQ(db().scalar("select count(*) from articol where articol = 'Din catalog fereastra'").asInt(), 1);
    // chosen again: it exists already, nothing more is made
    dlg.messages.clear();
    Form::setModalHandler(test::chooseRow("cod_art", "TCATW"));
    QTest::mouseClick(preluare, Qt::LeftButton);
    Form::setModalHandler(nullptr);
    EXPECT_EQ(dlg.messages.size(), 1);
    EXPECT_EQ(db().scalar("select count(*) from articol").asInt(), before + 1);
}

// The list reads only its grid's columns and what its choices need; the card
// reads the whole row of the article chosen.
TEST_F(ArticolTest, ListReadsItsColumnsAndTheCardTheWholeRow) {
    // Two articles match the token "kwq", one an operation and one a material. The operation also
    // has a colour, a picture code and a detail text, which the card has to show after the choice.
    db().execScript(R"(
        insert into articol (articol, cod_art, um, da_nu_operatie, cod_culoare, cod_imagine, pret_fara_adaos_lei,
                             detaliu_articol)
        values ('Manopera kwq', 'M-1', 'ORE', true, 'FF8000', 'POZA-KWQ', 12.5, 'detaliu de fisa'),
               ('Material kwq', 'M-2', 'BUC', false, '000000', null, 3, null);
    )");
    TfrmArticol& w = form<TfrmArticol>();
    TfrmArticolForma& card = form<TfrmArticolForma>();
    w.setSearch("kwq", "articol", P::Mijloc, S::Toate);
    w.cauta();
    ASSERT_EQ(w.dsArticol.recordCount(), 2);
    // the list's 114 columns in their order and captions, each read; the
    // card-only ones (book rights, pallet data...) are not
    ASSERT_EQ(w.grid().columnCount(), 114);
    for (int i = 0; i < w.grid().columnCount(); ++i)
        EXPECT_TRUE(w.dsArticol.hasField(w.grid().column(i).fieldName)) << w.grid().column(i).fieldName.toStdString();
    // Samples written as field|caption; the loop below splits each at the bar. They are spread
    // over the grid, so a column left out or given another caption is likely to show, while the
    // two checks after the loop fix the first and the last place.
    const QStringList some = {"articol|Articol",
                              "cod_art|CodArt",
                              "gr_articol_pret|GrupaArticolPret",
                              "da_nu_stocabil|Stoc",
                              "grupa_articol_sup_sup_sup|GrupaArticolSup3",
                              "proc_tva_inclus|%TVA Inclus",
                              "da_nu_listare_catalog|ListareCatalog",
                              "stoc_min|StocMin",
                              "pret_vanz_mon|PretVanzMon",
                              "timp_unitar|TimpUnitar",
                              "locatie_adincime|LocatieAdancime",
                              "acciza_id|Acciza",
                              "magazie_implicita_lansare|MagazieIimplicitaLansare",
                              "proc_subventie|%Subventie",
                              "risc_evaziune_fiscala_etransport|RiscEvFisc_eTr",
                              "nr_articole_gar_sgr|NrArticoleSGR"};
    for (const QString& fc : some) {
        const grid::GridColumn* c = w.grid().column(fc.section('|', 0, 0));
        ASSERT_TRUE(c) << fc.toStdString();
        EXPECT_EQ(c->caption, fc.section('|', 1)) << fc.toStdString();
    }
    EXPECT_EQ(w.grid().column(0).fieldName, "articol");
    EXPECT_EQ(w.grid().column(113).fieldName, "nr_articole_gar_sgr");
    EXPECT_FALSE(w.grid().column("apare_cump_casa")->visible);
    EXPECT_TRUE(w.grid().column("pret_intrare_lei")->visible);
    for (const char* f : {"autor_carte", "nr_randuri_pe_palet", "procent_drept_autor_carte"})
        EXPECT_FALSE(w.dsArticol.hasField(f)) << f;
    // The field list has to be spelled out: with "articol.*" the columns meant for the card alone
    // would be read for each row found.
    EXPECT_FALSE(w.dsArticol.sql().contains("articol.*"));

    // the operations-only choice still restricts, and the card shows the rest of the row
    Form::setModalHandler([&](Form& f) {
        auto& list = static_cast<TfrmArticol&>(f);
        list.setSearch("kwq", "articol", P::Mijloc, S::Toate);
        list.cauta();
        // The search fits both articles, as the count of 2 above showed. That one is left comes
        // from the restriction the choice put on the list, not from the search text.
        EXPECT_EQ(names(list), QStringList{"Manopera kwq"});
        list.pressOk();
        return f.result();
    });
    const std::optional<PickedRow> row = pick({win::TfrmArticol, {.articles = ArticleChoice::Operations}});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value("articol").asString(), "Manopera kwq");
    EXPECT_EQ(row->value("um").asString(), "ORE");
    EXPECT_EQ(card.dsArticol.asString("cod_imagine"), "POZA-KWQ");
    EXPECT_EQ(card.dsArticol.value("pret_fara_adaos_lei").asDecimal(), Decimal::parse(QStringLiteral("12.5")));
    // FF is 255, 80 is 128 and 00 is 0, so the stored code FF8000 gives (255, 128, 0).
    EXPECT_EQ(card.panelColour(), QColor(255, 128, 0));
    auto* detaliu = qobject_cast<QLineEdit*>(card.editor("detaliu_articol"));
    ASSERT_NE(detaliu, nullptr);
    EXPECT_EQ(detaliu->text(), "detaliu de fisa");
}

TEST_F(ArticolTest, ListShowsTheGroupTreeAndLeavesTheTranslationOutWithoutALanguage) {
    TfrmArticol& w = form<TfrmArticol>();
    // demo article 9 is hardware: Feronerie < Bricolaj < Marfuri
    w.setSearch("(D9)", "articol", P::Sfarsit, S::Toate);
    w.cauta();
    ASSERT_EQ(w.dsArticol.recordCount(), 1);
    EXPECT_EQ(w.dsArticol.asString("grupa_articol"), "Feronerie");
    EXPECT_EQ(w.dsArticol.asString("grupa_articol_sup"), "Bricolaj");
    EXPECT_EQ(w.dsArticol.asString("grupa_articol_sup_sup"), "Marfuri");
    // The group has two levels above it, Bricolaj and Marfuri, so the third has to stay null and
    // must not repeat the last one found.
    EXPECT_TRUE(w.dsArticol.value("grupa_articol_sup_sup_sup").isNull());
    // no language: the same rows without the translations' join
    EXPECT_FALSE(w.dsArticol.sql().contains("join articol_lang"));
    EXPECT_TRUE(w.dsArticol.value("articol_lang").isNull());
    EXPECT_TRUE(search("Item", "articol_lang", P::Inceput, S::Toate).empty());
    // with a language the translated name comes back and can be searched
    ts.profile().gLangParam = "engleza";
    w.setSearch("(D9)", "articol", P::Sfarsit, S::Toate);
    w.cauta();
    EXPECT_EQ(w.dsArticol.asString("articol_lang"), "Item A00009");
    EXPECT_EQ(search("Item A00009", "articol_lang", P::Inceput, S::Toate).size(), 1u);
}

TEST_F(ArticolTest, SavedArticolCautareLayoutComesBackOnOpen) {
    QByteArray layout;
    {
        // The inner block ends the life of this reference before destroyAllForms deletes the
        // window. Only the layout bytes are carried out of it.
        TfrmArticol& w = form<TfrmArticol>();
        EXPECT_EQ(w.gridWidget()->objectName(), "ArticolCautare");
        w.grid().setColumnVisible("cod_art", false);
        // the price and stock-limit columns too: the operator's layout decides what is shown
        w.grid().setColumnVisible("stoc_min", false);
        w.grid().setColumnVisible("apare_cump_casa", true);
        w.grid().column("articol")->width = 123;
        // Taken after the four changes above: two columns hidden, one shown and one width set to
        // 123. These are the marks the fresh window is checked for at the end.
        layout = w.grid().saveLayout();
        // "PersonalizareCautare" hands this grid to the layout window under that name
        w.personalizareCautare();
        EXPECT_EQ(frmGridStyle()->v_grid_name, "ArticolCautare");
        EXPECT_EQ(frmGridStyle()->v_grid.data(), &w.grid());
        frmGridStyle()->hide();
    }
    destroyAllForms();
    // the operator's newest layout of that grid; another operator's and an older one are not it
    auto save = [&](const char* emitent, const QDate& d, const QByteArray& bytes) {
        db().execCommand("insert into grid_style (grid_name, style_name, data_creare, emitent, grid_style_bytea) "
                         "values ('ArticolCautare', 's', :d, :e, :b)",
                         {{"d", Value(d)}, {"e", Value(QString::fromLatin1(emitent))}, {"b", Value(bytes)}});
    };
    TfrmArticol& fresh = form<TfrmArticol>();
    // The untouched layout serves as the content of the two decoy rows. Had either been chosen,
    // cod_art would still be visible and the width would not be 123.
    const QByteArray original = fresh.grid().saveLayout();
    save("QIR", QDate::currentDate().addDays(-3), original);
    save("QIR", QDate::currentDate(), layout);
    // Dated tomorrow, so by date alone this row would win. It is passed over because the layout
    // has to belong to the operator of the profile, "QIR".
    save("MARIA", QDate::currentDate().addDays(1), original);
    // Making the window does not apply a saved layout; showForm does. The rows therefore have to
    // be stored before that call.
    EXPECT_TRUE(fresh.grid().column("cod_art")->visible);
    fresh.showForm();
    EXPECT_FALSE(fresh.grid().column("cod_art")->visible);
    EXPECT_FALSE(fresh.grid().column("stoc_min")->visible);
    EXPECT_TRUE(fresh.grid().column("apare_cump_casa")->visible);
    EXPECT_EQ(fresh.grid().column("articol")->width, 123);
    EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("; ").toStdString();
    fresh.hide();
}

TEST_F(ArticolTest, ColourPanelFollowsTheCodeAndTheChooserWritesIt) {
    const struct {
        const char* code;
        QColor colour;
    } colours[] = {{"FF8000", QColor(255, 128, 0)},
                   {" 00ff7f ", QColor(0, 255, 127)},
                   {"000000", QColor(0, 0, 0)},
                   {"", QColor()},
                   {"12345", QColor()},
                   {"GG0000", QColor()},
                   {"FF80001", QColor()}};
    // A code is valid with exactly six hexadecimal digits, in upper or lower case, blanks around
    // it ignored: " 00ff7f " gives (0, 255, 127). Five digits, seven digits, the letter G and an
    // empty text give an invalid colour. "000000" is valid black, which differs from having no
    // colour.
    for (const auto& c : colours) EXPECT_EQ(TfrmArticolForma::colourOf(c.code), c.colour) << c.code;

    db().execScript(
        "insert into articol (articol, cod_culoare) values ('Cu culoare', 'FF8000'), ('Fara culoare', null)");
    TfrmArticolForma& card = form<TfrmArticolForma>();
    card.openOn(Value("Cu culoare"));
    EXPECT_EQ(card.panelColour(), QColor(255, 128, 0));
    card.openOn(Value("Fara culoare"));
    EXPECT_FALSE(card.panelColour().isValid());
    // each change of the code repaints the panel
    card.dsArticol.edit();
    card.dsArticol.setValue("cod_culoare", Value("00ff7f"));
    // The panel follows the field while the row is still being edited; it does not wait for the
    // save.
    EXPECT_EQ(card.panelColour(), QColor(0, 255, 127));
    card.dsArticol.setValue("cod_culoare", Value("12345"));
    EXPECT_FALSE(card.panelColour().isValid());
    // a malformed code is refused at the save with the operator's text
    EXPECT_FALSE(runGuarded([&] { card.salveaza(); }));
    ASSERT_FALSE(dlg.errors.isEmpty());
    EXPECT_TRUE(dlg.lastError().contains("Codul culorii trebuie sa aiba sase cifre hexazecimale (RRGGBB)!"))
        << dlg.lastError().toStdString();
    // Giving up the edit brings back the stored null, so the panel has no colour again. It also
    // returns the row to Browse, the state the cancelled chooser below is measured against.
    card.renunta();
    EXPECT_FALSE(card.panelColour().isValid());

    // the chooser: cancelled changes nothing; a colour goes into the row
    dlg.textAnswers.enqueue(std::nullopt);
    card.alegeCuloare();
    // The row goes into edit only after a colour was accepted, so a cancelled chooser leaves
    // nothing to save.
    EXPECT_EQ(card.dsArticol.state(), DsState::Browse);
    dlg.textAnswers.enqueue(QString("1a2b3c"));
    card.alegeCuloare();
    EXPECT_EQ(card.dsArticol.state(), DsState::Edit);
    EXPECT_EQ(card.panelColour(), QColor(0x1a, 0x2b, 0x3c));
    card.salveaza();
    // The answer was typed in lower case and is stored in upper case.
    EXPECT_EQ(db().scalar("select cod_culoare from articol where articol = 'Fara culoare'").asString(), "1A2B3C");
    dlg.textAnswers.enqueue(QString("verde"));
    EXPECT_FALSE(runGuarded([&] { card.alegeCuloare(); }));
    EXPECT_EQ(card.dsArticol.asString("cod_culoare"), "1A2B3C");
    // "verde" is refused before the row is touched: the stored code and the Browse state both
    // stay.
    EXPECT_EQ(card.dsArticol.state(), DsState::Browse);
}

// The panel is painted in the colour of the code: the pixels an operator
// sees, for the primary colours and a mixed one.
TEST_F(ArticolTest, ColourPanelIsPaintedInTheCodesColour) {
    // The article starts out black, which is none of the colours below, so the first case already
    // has to repaint the panel.
    db().execScript("insert into articol (articol, cod_culoare) values ('Cu culoare', '000000')");
    TfrmArticolForma& card = form<TfrmArticolForma>();
    card.showForm();
    card.openOn(Value("Cu culoare"));
    auto* panel = card.findChild<QWidget*>("pnlCuloare");
    ASSERT_NE(panel, nullptr);
    const struct {
        const char* code;
        QColor painted;
    } rows[] = {{"FF0000", QColor(255, 0, 0)},
                {"00FF00", QColor(0, 255, 0)},
                {"0000ff", QColor(0, 0, 255)},
                {"FF8000", QColor(255, 128, 0)}};
    card.dsArticol.edit();
    for (const auto& r : rows) {
        SCOPED_TRACE(r.code);
        card.dsArticol.setValue("cod_culoare", Value(QString(r.code)));
        // A changed value may only schedule a repaint; handling the pending events lets it happen
        // before the picture is taken.
        QCoreApplication::processEvents();
        const QImage shot = panel->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        // The pixel in the middle keeps clear of a frame or border. The comparison goes through
        // rgb(), which reduces both colours to eight bits a channel.
        EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2).rgb(), r.painted.rgb());
    }
    card.renunta();
}

// The article list at the sizes the program runs at: the search row, the
// buttons, the grid and "Ok" each whole inside the window, none over
// another, "Ok" under the grid.
TEST_F(ArticolTest, TheListsPartsLieWholeAndApart) {
    TfrmArticol& w = form<TfrmArticol>();
    w.showForm();
    auto* ok = w.findChild<QPushButton*>("btnOk");
    ASSERT_TRUE(ok && w.gridWidget());
    for (const QSize size : {QSize(1600, 1000), QSize(1280, 800), QSize(1024, 600)}) {
        SCOPED_TRACE(size.width());
        w.resize(size);
        // The resize has to pass through the layout before positions are measured.
        QCoreApplication::processEvents();
        const QStringList faults = test::layoutFaults(w);
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        EXPECT_TRUE(ok->isVisible());
        // geometry() is given in the parent's coordinates. The two comparisons make sense while
        // the button, like the grid, lies directly in the window; moved into an inner panel, they
        // would need mapping first.
        EXPECT_GE(ok->geometry().top(), w.gridWidget()->geometry().bottom());
        EXPECT_LE(ok->geometry().bottom(), w.rect().bottom());
    }
    test::keepScreenshot(w, QStringLiteral("article_list"));
    w.hide();
}

TEST_F(ArticolTest, BarCodeTypedTwiceIsRefusedWithAReadableText) {
    // The code is taken from the demo articles; the check below it stops the test if there is
    // none, since an empty code could not clash.
    const QString used = db().scalar("select min(cod_bare) from articol where cod_bare is not null").asString();
    ASSERT_FALSE(used.isEmpty());
    const int before = db().scalar("select count(*) from articol").asInt();
    TfrmArticolForma& card = form<TfrmArticolForma>();
    card.openOn(Value(QString()));
    card.adauga();
    card.dsArticol.setValue("articol", Value("Articol cu cod luat"));
    card.dsArticol.setValue("cod_bare", Value(used));
    EXPECT_FALSE(runGuarded([&] { card.salveaza(); }));
    ASSERT_FALSE(dlg.errors.isEmpty());
    EXPECT_TRUE(dlg.lastError().startsWith("Codul de bare este deja folosit de alt articol!"))
        << dlg.lastError().toStdString();
    // The typed row is kept after the refusal, so the operator corrects the code and saves again
    // without starting over.
    EXPECT_EQ(card.dsArticol.state(), DsState::Insert);
    EXPECT_EQ(db().scalar("select count(*) from articol").asInt(), before);
    // the generator offers a free code instead, and the article is saved with it
    card.dsArticol.setValue("cod_bare", Value());
    // The field was emptied first because the generator refuses to replace a code that is already
    // there, even one that cannot be saved.
    card.genereazaCodBare();
    EXPECT_NE(card.dsArticol.asString("cod_bare"), used);
    card.salveaza();
    EXPECT_EQ(db().scalar("select count(*) from articol").asInt(), before + 1);
}

// A typed EAN-13 or EAN-8 code must carry its check digit: the card refuses
// a wrong one with the digit it should have, and saves the right one.
TEST_F(ArticolTest, TypedEanCodeWithAWrongCheckDigitIsRefused) {
    TfrmArticolForma& card = form<TfrmArticolForma>();
    card.openOn(Value(QString()));
    const int before = db().scalar("select count(*) from articol").asInt();
    // The check digit brings the weighted sum to a multiple of ten. For 594123456789 the digits in
    // odd places add up to 29, those in even places to 34, taken three times 102; the sum is 131,
    // so 9 is missing. In the seven digits of an EAN-8 the weight 3 falls on the odd places:
    // 5941234 gives 58, and the digit is 2.
    const struct {
        const char* field;
        const char* code;
        const char* refusal; // null: saved
    } cases[] = {
        {"cod_bare", "5941234567898",
         "Codul de bare EAN-13 \"5941234567898\" are cifra de control gresita: ultima cifra trebuie sa fie 9."},
        {"cod_bare", "59412345",
         "Codul de bare EAN-8 \"59412345\" are cifra de control gresita: ultima cifra trebuie sa fie 2."},
        {"cod_ean", "4006381333932",
         "Codul de bare EAN-13 \"4006381333932\" are cifra de control gresita: ultima cifra trebuie sa fie 1."},
        {"cod_bare", "4006381333931", nullptr}, // a published EAN-13
        {"cod_ean", "96385074", nullptr}, // a published EAN-8
        {"cod_bare", "INT-0042", nullptr}, // not an EAN code: the card does not judge it
    };
    int saved = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        dlg.errors.clear();
        card.adauga();
        // The name carries the code, so the cases do not clash on the article key and a failure
        // can only come from the code under test.
        card.dsArticol.setValue("articol", Value(QStringLiteral("Articol EAN %1").arg(QLatin1String(c.code))));
        card.dsArticol.setValue(QString::fromLatin1(c.field), Value(QString::fromLatin1(c.code)));
        const bool ok = runGuarded([&] { card.salveaza(); });
        if (c.refusal) {
            EXPECT_FALSE(ok);
            ASSERT_FALSE(dlg.errors.isEmpty());
            EXPECT_EQ(dlg.lastError(), QString::fromLatin1(c.refusal));
            EXPECT_EQ(card.dsArticol.state(), DsState::Insert);
            // A refused row stays in insert, and it is dropped here so that the next case begins
            // with a new one.
            card.dsArticol.cancel();
        } else {
            EXPECT_TRUE(ok) << dlg.errors.join("; ").toStdString();
            ++saved;
        }
    }
    // The three refused cases must leave nothing behind, and the three accepted ones add one
    // article each.
    EXPECT_EQ(db().scalar("select count(*) from articol").asInt(), before + saved);
}

// A text longer than its column keeps is refused naming the box typed in
// (its label on the card) and the column's length, in Romanian; the card
// stays in edit and nothing is saved.
TEST_F(ArticolTest, ATextTooLongIsRefusedNamingItsBoxAndItsLength) {
    TfrmArticolForma& card = form<TfrmArticolForma>();
    card.openOn(Value(QString()));
    card.showForm();
    const int before = db().scalar("select count(*) from articol").asInt();
    const struct {
        const char* field;
        int length; // of the column
    } cases[] = {{"cod_bare", 48}, {"den_scurta", 30}, {"cod_nc", 23}, {"articol", 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        auto* box = card.findChild<QLineEdit*>(c.field);
        // A label is found by the field name with "lbl_" in front, so a renamed label or box on
        // the card breaks this search.
        auto* label = card.findChild<QLabel*>(QStringLiteral("lbl_") + c.field);
        ASSERT_TRUE(box && label);
        ASSERT_TRUE(qir::test::clickButton(card, "Adaugare"));
        auto* name = card.findChild<QLineEdit*>("articol");
        name->setFocus();
        // The name is filled in first so that the text under test is the one thing wrong with the
        // row. In the last case the box is the name itself, and the long text replaces what was
        // typed here.
        QTest::keyClicks(name, "Articol cu text lung");
        box->setFocus();
        box->selectAll();
        // Twelve characters more than fit: for cod_bare 48 + 12 = 60 digits. The box has to accept
        // them, since the refusal is meant to come at the save and not by cutting the text. At
        // that length the digits are not taken for an EAN code either.
        QTest::keyClicks(box, QString(c.length + 12, QLatin1Char('7')));
        dlg.errors.clear();
        ASSERT_TRUE(qir::test::clickButton(card, "Salvare"));
        ASSERT_EQ(dlg.errors.size(), 1);
        // The first line of the error is compared, with the label's own text in it, so a new
        // caption on the card changes the expected message along with it.
        EXPECT_EQ(dlg.errorAt(0).section('\n', 0, 0),
                  QStringLiteral("Textul din campul \"%1\" este prea lung (cel mult %2 caractere)!")
                      .arg(label->text())
                      .arg(c.length));
        EXPECT_TRUE(card.dsArticol.isEditing());
        EXPECT_EQ(db().scalar("select count(*) from articol").asInt(), before);
        // Drops the refused row, so the next round's "Adaugare" starts from an empty one.
        ASSERT_TRUE(qir::test::clickButton(card, "Anulare"));
    }
}

namespace {

// The same two rights as in the fixture above, but on the menu's test base, which opens the main
// menu window.
class ArticolMeniu : public qir::test::MenuDbTest {
protected:
    void SetUp() override {
        MenuDbTest::SetUp();
        profile().gDaNuAdaugareArticol = true;
        profile().gDaNuAccesLaPoliticaPret = true;
    }
    void click(TfrmMenuProductie& menu, const QString& id) {
        QTreeWidgetItem* item = nullptr;
        for (QTreeWidgetItemIterator it(menu.TreeView1); *it; ++it)
            if (TfrmMenuProductie::idMenu(*it).ID == id) item = *it;
        ASSERT_NE(item, nullptr) << id.toStdString();
        menu.TreeView1->setCurrentItem(item);
        const QPoint p = menu.TreeView1->visualItemRect(item).center();
        QMouseEvent release(QEvent::MouseButtonRelease, p, menu.TreeView1->viewport()->mapToGlobal(p), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(menu.TreeView1->viewport(), &release);
    }
    FakeDialogs dlg;
};

} // namespace

// The menu has no entry of its own for the article list: the list is
// reached as a picker (the structures window's "...", the documents'), and
// from there its card walks the list's rows, adds and copies.
TEST_F(ArticolMeniu, ListOpenedAsAPickerHasNoMenuEntryAndItsCardWalksItsRowsAddsAndCopies) {
    TfrmMenuProductie& menu = openMenu();
    EXPECT_EQ(TfrmMenuProductie::entryOf("Articole"), nullptr);
    for (QTreeWidgetItemIterator it(menu.TreeView1); *it; ++it) {
        EXPECT_NE(TfrmMenuProductie::idMenu(*it).ID, "Articole");
        EXPECT_NE((*it)->text(0), "Articole");
    }
    // Kept as a pointer because the modal handler tells the list from the card by comparing
    // addresses.
    TfrmArticol* w = &form<TfrmArticol>();
    QStringList rows;
    int n = 0;
    bool listModal = false;
    QStringList seen;
    // The steps run inside the modal handler, so their outcomes are stored here and checked once
    // the pick has returned.
    bool firstOffAtTop = false, lastOffAtEnd = false, listFollows = false, editKept = false;
    auto cardSteps = [&](Form& f) {
        // The cast to a reference throws if a window other than the card goes modal, so the steps
        // cannot run on the wrong one.
        auto& card = dynamic_cast<TfrmArticolForma&>(f);
        using Nav = TfrmArticolForma::Nav;
        auto* prima = card.findChild<QPushButton*>("navPrima");
        auto* ultima = card.findChild<QPushButton*>("navUltima");
        seen << card.dsArticol.asString("articol");
        card.navigate(Nav::First);
        seen << card.dsArticol.asString("articol");
        // On the first row the button to the first is off and the one to the last is on; at the
        // end it is the other way round.
        firstOffAtTop = !prima->isEnabled() && ultima->isEnabled();
        card.navigate(Nav::Next);
        seen << card.dsArticol.asString("articol");
        card.navigate(Nav::Last);
        seen << card.dsArticol.asString("articol");
        lastOffAtEnd = prima->isEnabled() && !ultima->isEnabled();
        card.navigate(Nav::Prior);
        seen << card.dsArticol.asString("articol");
        // The card has gone from the last row to the one before it, and the list's dataset must
        // have moved with it: the list's "Ok" later hands over the row it stands on.
        listFollows = w->dsArticol.asString("articol") == rows[n - 2];
        // an article being edited is never left by walking
        card.dsArticol.edit();
        card.dsArticol.setValue("detaliu_articol", Value("schimbat"));
        // The result is ignored on purpose of the next line: what counts is that the row is still
        // in edit and still the same article, however the refusal is reported.
        runGuarded([&] { card.navigate(Nav::First); });
        editKept = card.dsArticol.state() == DsState::Edit && card.dsArticol.asString("articol") == rows[n - 2];
        card.renunta();
        // a new article, then a copy of it
        card.adauga();
        card.dsArticol.setValue("articol", Value("Balama din lista"));
        card.dsArticol.setValue("grupa_articol", Value("Feronerie"));
        card.salveaza();
        // Copies the article just saved, which is still the card's current row, so the group
        // "Feronerie" comes along without being set again.
        card.copiere();
        card.dsArticol.setValue("articol", Value("Balama din lista - copie"));
        card.salveaza();
        return int(QDialog::Accepted);
    };
    // One handler serves two nested windows. The list comes first; its actualizareDetaliata opens
    // the card, which enters this handler again and is sent to cardSteps.
    Form::setModalHandler([&](Form& f) {
        if (&f != w) return cardSteps(f);
        listModal = w->isVisible() && w->isShowingModal();
        EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("; ").toStdString();
        w->setSearch("Feronerie", "articol", P::Mijloc, S::Active);
        w->cauta();
        for (int r = 0; r < w->grid().rowCount(); ++r)
            rows << w->dsArticol.valueAt(w->grid().datasetRow(r), "articol").asString();
        n = int(rows.size());
        // With five rows or more the first two and the last two are different articles, so a wrong
        // step shows in the order seen. With fewer, the pick is given up here and the count check
        // below fails the test.
        if (n < 5) return int(QDialog::Rejected);
        // Starts on the second row, so that walking to the first is a real move.
        w->grid().setFocusedRow(1);
        w->actualizareDetaliata();
        w->pressOk(); // the list's own "Ok" on the row the card walked to
        return f.result();
    });
    EXPECT_TRUE(pick({win::TfrmArticol}));
    EXPECT_TRUE(listModal);
    // Has to stop the test before the indexes below, which would run outside the list if too few
    // rows were found.
    ASSERT_GE(n, 5);
    const QStringList expected{rows[1], rows[0], rows[1], rows[n - 1], rows[n - 2]};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(firstOffAtTop);
    EXPECT_TRUE(lastOffAtEnd);
    EXPECT_TRUE(listFollows);
    EXPECT_TRUE(editKept);
    EXPECT_TRUE(dlg.messages.contains("Articol copiat! Schimbati denumirea!"));
    // opened from elsewhere the card walks nothing
    EXPECT_EQ(form<TfrmArticolForma>().navigationSource(), nullptr);
    // Two articles, the new one and its copy, both in the group and marked with the operator's
    // name. The group was typed for the first alone, so the second got it from the copy.
    EXPECT_EQ(db().scalar("select count(*) from articol where articol like 'Balama din lista%' "
                          "and grupa_articol = 'Feronerie' and emitent = 'QIR'")
                  .asInt(),
              2);
}
