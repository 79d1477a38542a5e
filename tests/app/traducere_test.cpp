// Caption translation through den_frm_lang.
#include "support/TestSession.h"
#include "app/services/Traducere.h"
#include "core/Dataset.h"
#include "core/Window.h"
#include "support/FakeDialogs.h"
#include "support/TestDb.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace qir;

namespace {

// The query trims and lower-cases den but hands back lang and den_lang as stored. A row saved as "
// ADRESE " therefore arrives as "adrese", the form in which a caption is looked up.
const char* const kDictionarySql =
    "select lang, lower(trim(den))::character varying(200) as den, den_lang from den_frm_lang";

// A window with one control of each kind.
class TfrmMostra : public Form {
public:
    // Captions are repeated on purpose: "Partener" stands in the title, the label, the line edit
    // and the combo, and "Inactiv" on both the check box and the radio button. Since the
    // dictionary has both words, a control that keeps its text was skipped because of its kind,
    // not for want of a row.
    TfrmMostra() : Form("frmMostra") {
        setWindowTitle("Partener");
        auto* lay = new QVBoxLayout(this);
        button = new QPushButton("E&xporta", this);
        tool = new QToolButton(this);
        tool->setText("Deschide");
        label = new QLabel("  Partener  ", this);
        group = new QGroupBox("DATE GENERALE", this);
        check = new QCheckBox("Inactiv", this);
        radio = new QRadioButton("Inactiv", this);
        edit = new QLineEdit("Partener", this);
        combo = new QComboBox(this);
        combo->addItem("Partener");
        tabs = new QTabWidget(this);
        tabs->addTab(new QWidget, "General");
        tabs->addTab(new QWidget, "Adrese");
        grid = new QTableView(this);
        model = new QStandardItemModel(0, 3, this);
        model->setHorizontalHeaderLabels({"Articol", "Cantitate", "Pret"});
        grid->setModel(model);
        // This view never gets a model, so its model() is null and the walk over the grid headers
        // has to get past it.
        emptyGrid = new QTableView(this);
        for (QWidget* w : std::initializer_list<QWidget*>{button, tool, label, group, check, radio, edit, combo, tabs,
                                                          grid, emptyGrid})
            lay->addWidget(w);
    }
    // These are plain pointers because the form owns the widgets through Qt parentage; they are
    // valid as long as the form lives.
    QPushButton* button;
    QToolButton* tool;
    QLabel* label;
    QGroupBox* group;
    QCheckBox* check;
    QRadioButton* radio;
    QLineEdit* edit;
    QComboBox* combo;
    QTabWidget* tabs;
    QTableView* grid;
    QStandardItemModel* model;
    QTableView* emptyGrid;

    // Reads the model rather than the view, so a test sees a translated header only if the new
    // text was written into the model.
    QString header(int c) const { return model->headerData(c, Qt::Horizontal).toString(); }
};

// Gives each test a freshly filled den_frm_lang, a dataset over it and a count of how often that
// dataset was opened. Tests pick the language through the session profile, run a TTraducere on a
// window, then compare captions and, where access matters, the count.
class Traducere : public test::DbTest {
protected:
    test::TestSession ts; // first: outlives the windows
    void SetUp() override {
        DbTest::SetUp();
        dict = std::make_unique<Dataset>(&db(), QString::fromUtf8(kDictionarySql));
        dict->afterOpen += [this](Dataset&) { ++opens; };
        // Clearing the table first keeps rows left by earlier work from matching captions or
        // upsetting the counts in the learning test.
        db().execCommand("delete from den_frm_lang");
        db().execCommand("insert into lang (lang) select l from (values ('engleza'), ('germana')) v(l) "
                         "where not exists (select 1 from lang where lang.lang = v.l)");
        addWord("engleza", "e&xporta", "E&xport");
        addWord("engleza", "partener", "Partner");
        addWord("engleza", "date generale", "General data");
        addWord("engleza", "inactiv", "Inactive");
        addWord("engleza", "deschide", "Open");
        addWord("engleza", "general", "Overview");
        addWord("engleza", "articol", "Item");
        addWord("engleza", "pret", "Price");
        // "cantitate" exists for germana alone and "adrese" for neither language, so one caption
        // checks the language filter and the other a missing key.
        addWord("germana", "cantitate", "Menge");
    }
    void TearDown() override {
        // The order matters: windows go first, then the dataset, and the base teardown last,
        // because the dataset was built on db() and would otherwise outlive that call as a fixture
        // member.
        destroyAllForms();
        dict.reset();
        DbTest::TearDown();
    }
    void addWord(const QString& lang, const QString& den, const QString& denLang) {
        db().execCommand("insert into den_frm_lang (lang, den, den_lang) values (:l, :d, :t)",
                         {{"l", lang}, {"d", den}, {"t", denLang}});
    }
    std::unique_ptr<Dataset> dict;
    int opens = 0;
    test::FakeDialogs dlg;
};

TEST_F(Traducere, TranslatesTheListedControlsOnly) {
    ts.profile().gLang = "engleza";
    TfrmMostra w;
    TTraducere t(ts.session, dict.get());
    t.Traducere(&w);

    // translated: the key is the trimmed lower-case caption, ampersands kept
    EXPECT_EQ(w.button->text(), "E&xport");
    EXPECT_EQ(w.tool->text(), "Open");
    EXPECT_EQ(w.label->text(), "Partner");
    EXPECT_EQ(w.group->title(), "General data");
    EXPECT_EQ(w.check->text(), "Inactive");
    EXPECT_EQ(w.tabs->tabText(0), "Overview");
    EXPECT_EQ(w.header(0), "Item");
    EXPECT_EQ(w.header(2), "Price");
    // no row for this language: left as it was
    EXPECT_EQ(w.tabs->tabText(1), "Adrese");
    EXPECT_EQ(w.header(1), "Cantitate");
    // not translated at all
    EXPECT_EQ(w.windowTitle(), "Partener");
    EXPECT_EQ(w.radio->text(), "Inactiv");
    EXPECT_EQ(w.edit->text(), "Partener");
    EXPECT_EQ(w.combo->itemText(0), "Partener");
    // the dictionary is read once per call and closed afterwards
    EXPECT_EQ(opens, 1);
    EXPECT_FALSE(dict->isActive());
}

TEST_F(Traducere, KeyIsExactOnLanguageAndAmpersands) {
    ts.profile().gLang = "germana";
    TfrmMostra w;
    TTraducere(ts.session, dict.get()).Traducere(&w);
    EXPECT_EQ(w.header(1), "Menge");
    EXPECT_EQ(w.header(0), "Articol");
    // "partener" has no germana row, so the label keeps even its outer spaces: trimming serves the
    // lookup and is not written back to an unmatched caption.
    EXPECT_EQ(w.label->text(), "  Partener  ");

    // "Exporta" without the ampersand is another key
    ts.profile().gLang = "engleza";
    QWidget plain;
    auto* b = new QPushButton("Exporta", &plain);
    TTraducere(ts.session, dict.get()).Traducere(&plain);
    EXPECT_EQ(b->text(), "Exporta");
}

TEST_F(Traducere, RowsStoredUntrimmedOrUpperCaseStillMatch) {
    addWord("engleza", "  ADRESE ", "Addresses");
    ts.profile().gLang = "engleza";
    TfrmMostra w;
    TTraducere(ts.session, dict.get()).Traducere(&w);
    EXPECT_EQ(w.tabs->tabText(1), "Addresses");
}

// One call does one lookup per caption. "A" gives key "a" and becomes "B"; the second call starts
// from "B", finds "b" and shows "C".
TEST_F(Traducere, TranslationOfATranslationShowsAtTheNextActivation) {
    addWord("engleza", "a", "B");
    addWord("engleza", "b", "C");
    ts.profile().gLang = "engleza";
    QWidget w;
    auto* l = new QLabel("A", &w);
    TTraducere t(ts.session, dict.get());
    t.Traducere(&w);
    EXPECT_EQ(l->text(), "B");
    t.Traducere(&w);
    EXPECT_EQ(l->text(), "C");
}

TEST_F(Traducere, SameCaptionInTwoWindowsGetsTheSameTranslation) {
    ts.profile().gLang = "engleza";
    QWidget w1, w2;
    auto* a = new QLabel("Partener", &w1);
    auto* b = new QCheckBox("PARTENER ", &w2);
    TTraducere t(ts.session, dict.get());
    t.Traducere(&w1);
    t.Traducere(&w2);
    EXPECT_EQ(a->text(), "Partner");
    EXPECT_EQ(b->text(), "Partner");
    // a change of the dictionary shows at the next call
    db().execCommand("update den_frm_lang set den_lang = 'Business partner' where den = 'partener'");
    // A new label is needed because the first one now reads "Partner", whose key "partner" has no
    // row and would stay unchanged.
    auto* c = new QLabel("Partener", &w1);
    t.Traducere(&w1);
    EXPECT_EQ(c->text(), "Business partner");
}

TEST_F(Traducere, NothingWithoutLanguageOrWindow) {
    setTraducere(new TTraducere(ts.session, dict.get()));
    TfrmMostra w;
    traducereLaActivare(&w, ts.session); // no language: no dictionary access at all
    EXPECT_EQ(opens, 0);
    EXPECT_EQ(w.label->text(), "  Partener  ");
    // A null window must be accepted quietly, without a crash and without opening the dictionary.
    gTraducere()->Traducere(nullptr);
    EXPECT_EQ(opens, 0);

    QWidget bare; // a window without translatable controls
    ts.profile().gLang = "engleza";
    traducereLaActivare(&bare, ts.session);
    // The dictionary is opened once a language is set, even though this window has nothing to
    // translate.
    EXPECT_EQ(opens, 1);
    // Unregisters the translator before the fixture releases the dataset and session it was built
    // on. The other tests that register one end the same way.
    setTraducere(nullptr);
}

TEST_F(Traducere, EveryWindowIsTranslatedWhenActivated) {
    setTraducere(new TTraducere(ts.session, dict.get()));
    ts.profile().gLang = "engleza";
    TfrmMostra& w = form<TfrmMostra>();
    // Traducere is not called directly here; activate() has to reach the registered translator by
    // itself.
    w.activate();
    EXPECT_EQ(w.label->text(), "Partner");
    EXPECT_EQ(w.check->text(), "Inactive");
    setTraducere(nullptr);
}

TEST_F(Traducere, DictionaryErrorGoesToTheErrorDialogAndLeavesTheWindow) {
    setTraducere(new TTraducere(ts.session, dict.get()));
    ts.profile().gLang = "engleza";
    // The missing table makes opening the dataset fail. The failure must end as one entry in
    // dlg.errors and not escape from activate(), and the captions must still be the originals.
    dict->setSql("select lang, den, den_lang from tabela_inexistenta");
    TfrmMostra& w = form<TfrmMostra>();
    w.activate();
    EXPECT_EQ(dlg.errors.size(), 1);
    EXPECT_EQ(w.label->text(), "  Partener  ");
    setTraducere(nullptr);
}

TEST_F(Traducere, LearningModeAddsUnknownCaptionsOnce) {
    ts.profile().gLang = "engleza";
    ts.session.work().gInvatareTraducere = true;
    QWidget w;
    // This caption and the button's "Furnizor" share the key "furnizor", so the second must not
    // add another row. The stored den_lang is trimmed but keeps its capital letter.
    new QLabel(" Furnizor ", &w);
    new QPushButton("Furnizor", &w);
    new QLabel("", &w); // an empty label caption is not learnt
    new QCheckBox("Inactiv", &w);
    TTraducere(ts.session, dict.get()).Traducere(&w);
    // The filter also asks for an empty den, so a row learnt from the empty label would raise the
    // count to 2.
    const Result r = db().exec("select den, den_lang from den_frm_lang where lang = 'engleza' "
                               "and den in ('furnizor', '') order by den");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.value(0, "den").asString(), "furnizor");
    EXPECT_EQ(r.value(0, "den_lang").asString(), "Furnizor");
    // "inactiv" came from SetUp; a count of 1 shows that a known caption is not added again.
    EXPECT_EQ(db().scalar("select count(*) from den_frm_lang where den = 'inactiv'").asInt(), 1);
}

} // namespace
