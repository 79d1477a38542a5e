// The partner list (search, local filter, picker contract), the partner card
// (insert and edit paths, fiscal-code validity, the after-save step, refused
// saves and deletes, detail windows and links), the work points of a partner
// and the standard remarks.
#include "support/PickRoad.h"
#include "support/TestSession.h"
#include "app/door/WindowRegistry.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "masterdata/company/FrmEmitenti.h"
#include "masterdata/codelists/CodeLists.h"
#include "masterdata/partners/FrmPartener.h"
#include "masterdata/partners/FrmPartenerForma.h"
#include "masterdata/partners/FrmPartener_LimitaCreditare.h"
#include "masterdata/partners/PartnerListWindows.h"
#include "masterdata/partners/Frmpartener_AlteInformatii.h"
#include "support/FakeDialogs.h"
#include "support/TypingSteps.h"
#include <QTest>
#include <QPushButton>
#include "support/FakeShell.h"
#include "support/TestDb.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QRadioButton>
#include <QLineEdit>
#include <QPushButton>

using namespace qir;
using qir::test::FakeDialogs;
using qir::test::FakeShell;

namespace {

// Fixture for the partner list, the card and their side windows. Tests drive the real windows
// against the test database: `operate` sets what happens inside the next modal window, the call
// that opens it then runs that action, and the outcome is read from the grid, the card's dataset
// or the table itself. Windows are shared through `form<T>()`, so the list opened by the card is
// the same object the test holds. Messages, errors and shell calls are caught by fakes.
class PartenerTest : public qir::test::DbTest {
protected:
    qir::test::TestSession ts; // first: outlives the windows
    void SetUp() override {
        DbTest::SetUp();
        // The right to add and edit partners. It is on by default here, and the read-only test
        // switches it off to see the card refuse.
        ts.profile().gDaNuAdaugarePartener = true;
        // The windows read through the session's connections while the tests check through `db()`,
        // so the session gets the fixture's own database settings.
        ts.session.pgConn.configure(settings());
        ts.session.pgConnGrid.configure(settings());
    }
    void TearDown() override {
        // The order matters. The handler goes first because it may hold references to locals of a
        // finished test; the windows are destroyed while their connections still exist; the
        // connections close next, and the base fixture comes last.
        Form::setModalHandler(nullptr);
        destroyAllForms();
        ts.session.closeAll();
        DbTest::TearDown();
    }
    // Prepares the next modal window and must be called before the code that opens it. If the
    // action closed the window by Ok or Cancel, the window's own result is returned; if it is
    // still visible, the answer is Rejected, so the modal call always ends. The action is copied
    // because it runs after this call has returned.
    static void operate(std::function<void(Form&)> act) {
        Form::setModalHandler([act](Form& f) {
            act(f);
            return f.isVisible() ? int(QDialog::Rejected) : f.result();
        });
    }
    // Grid rows and dataset rows can differ once a filter is on, so each visible row is mapped to
    // its dataset row before the name is read.
    static QStringList names(TfrmPartener& w) {
        QStringList out;
        const int col = w.dsPartener.fieldIndex("partener");
        for (int r = 0; r < w.grid().rowCount(); ++r)
            out << w.dsPartener.valueAt(w.grid().datasetRow(r), col).asString();
        return out;
    }
    // Sets the search and runs it in the same list window each time, so a later call starts from
    // whatever the earlier one left there. Names come back in the order shown.
    QStringList search(const QString& text, const QString& column, TfrmPartener::Potrivire mod,
                       TfrmPartener::Stare stare = TfrmPartener::Stare::Active) {
        TfrmPartener& w = form<TfrmPartener>();
        w.setSearch(text, column, mod, stare);
        w.cauta();
        return names(w);
    }
    // An omitted code is inserted as null, not as an empty text.
    void addPartner(const QString& name, const QString& cod = QString()) {
        db().exec("insert into partener (partener, cod_cci, tara) values (:p, :c, 'RO')",
                  {{"p", Value(name)}, {"c", cod.isEmpty() ? Value() : Value(cod)}});
    }
    // Leaves exactly one turnover row for the own company, with the given VAT-at-collection flag.
    // The after-save step of the card depends on that flag.
    void turnover(bool tvaLaIncasare) {
        db().exec("delete from eu_cifra_afaceri");
        db().exec("insert into eu_cifra_afaceri values ('2024-01-01', :t, 1000000)", {{"t", Value(tvaLaIncasare)}});
    }
    // Counts the status rows written for the partner today; this is how the tests see that the
    // after-save step reached the database.
    int turnoverRows(const QString& partener) {
        return db()
            .exec("select count(*) from partener_cifra_afaceri where partener = :p and "
                  "data_schimbare_plafon = current_date",
                  {{"p", Value(partener)}})
            .value(0, 0)
            .asInt();
    }

    FakeDialogs dlg;
    FakeShell shellFake;
    using P = TfrmPartener::Potrivire;
    using S = TfrmPartener::Stare;
};

// ---------------------------------------------------------------- search

TEST_F(PartenerTest, SearchMatchesStartMiddleEndInAnyCaseByState) {
    // Typed in small letters and found in capitals. The next two lines look for the same word at
    // the start, where nothing matches, and in the middle, where it does.
    EXPECT_EQ(search("alfa", "partener", P::Inceput), QStringList{"ALFA CONSTRUCT SRL"});
    EXPECT_EQ(search("METAL", "partener", P::Inceput), QStringList{});
    EXPECT_EQ(search("Metal", "partener", P::Mijloc), QStringList{"BETA METAL SA"});
    // Four names match, and the comparison includes their order, so this also checks that the list
    // is sorted by name.
    EXPECT_EQ(search(" sa", "partener", P::Sfarsit),
              (QStringList{"BETA METAL SA", "DELTA ASIGURARI SA", "EUROLEASING IFN SA", "HOLDING TRANSILVANIA SA"}));
    EXPECT_EQ(search("ro10", "cod_cci", P::Inceput), QStringList{"ELECTRO SERVICE SRL"});
    // the discontinued partner: only under "Discontinued" or "Toate"
    EXPECT_EQ(search("vechi", "partener", P::Inceput), QStringList{});
    EXPECT_EQ(search("vechi", "partener", P::Inceput, S::Inactive), QStringList{"VECHI COMERT SRL"});
    EXPECT_EQ(search("", "partener", P::Mijloc, S::Inactive), QStringList{"VECHI COMERT SRL"});
    // All 20 partners are the 19 active ones and the single discontinued one; the next line checks
    // the 19.
    EXPECT_EQ(search("", "partener", P::Mijloc, S::Toate).size(), 20);
    EXPECT_EQ(search("", "partener", P::Mijloc, S::Active).size(), 19);
    // switching the state without a new search leaves the rows as they are
    TfrmPartener& w = form<TfrmPartener>();
    // Only a search reads rows again; the radio button alone changes what the next search will ask
    // for.
    w.rbDiscontinued->setChecked(true);
    EXPECT_EQ(names(w).size(), 19);
}

TEST_F(PartenerTest, SearchTextIsBoundAndOnlyLikeWildcardsAreSpecial) {
    // Six partners are added to the seeded 20, hence the 26 counted further down.
    addPartner("O'BRIEN & SONS LTD");
    addPartner("100% NATURAL SRL");
    addPartner("100 NATURAL SRL");
    addPartner("A_B SRL");
    addPartner("AXB SRL");
    addPartner("C:\\TEMP SRL");
    EXPECT_EQ(search("o'brien", "partener", P::Inceput), QStringList{"O'BRIEN & SONS LTD"});
    // The quote and the statement after it are only text to look for. No name contains them, and
    // the count that follows shows the table is still there with every row.
    EXPECT_EQ(search("'; drop table partener; --", "partener", P::Mijloc), QStringList{});
    EXPECT_EQ(db().exec("select count(*) from partener").value(0, 0).asInt(), 26);
    // the operator's "%" and "_" are LIKE's wildcards
    QStringList natural = search("100%natural", "partener", P::Inceput);
    // Sorted here because the database may order "%" and the space differently, depending on its
    // collation.
    natural.sort();
    EXPECT_EQ(natural, (QStringList{"100 NATURAL SRL", "100% NATURAL SRL"}));
    // "_" stands for exactly one character, so "a_b" finds both the name with the underscore and
    // the one with an X in its place.
    QStringList ab = search("a_b", "partener", P::Inceput);
    ab.sort();
    // Sorting QStrings compares character codes, in which "X" comes before "_".
    EXPECT_EQ(ab, (QStringList{"AXB SRL", "A_B SRL"}));
    // a backslash is a plain character, also at the end of the text
    EXPECT_EQ(search("c:\\temp", "partener", P::Inceput), QStringList{"C:\\TEMP SRL"});
    // In LIKE a backslash escapes the character after it. Left as typed at the end of the text, it
    // would take away the meaning of the wildcard added for a prefix search.
    EXPECT_EQ(search("c:\\", "partener", P::Inceput), QStringList{"C:\\TEMP SRL"});
    // One name does contain a backslash, but in the middle, so a search at the end of names finds
    // nothing.
    EXPECT_EQ(search("\\", "partener", P::Sfarsit), QStringList{});
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
}

TEST_F(PartenerTest, LocalFilterNarrowsLoadedRowsAndANewSearchDropsIt) {
    TfrmPartener& w = form<TfrmPartener>();
    search("", "partener", P::Mijloc);
    // The blanks around the text and the small letters must not matter: "  srl " keeps the names
    // containing "SRL".
    w.cxTextEdit_FiltruPartener->setText("  srl ");
    const QStringList filtered = names(w);
    // An empty result would let the loop below pass without checking a single name.
    EXPECT_FALSE(filtered.isEmpty());
    for (const QString& n : filtered) EXPECT_TRUE(n.contains("SRL")) << n.toStdString();
    EXPECT_LT(filtered.size(), 19);
    // The filter text is still what the test typed when this search runs, yet all 19 rows must
    // come back.
    EXPECT_EQ(search("", "partener", P::Mijloc).size(), 19);
}

// "Query" reads the list under what the operator typed into the search box,
// as Enter does: typed, then pressed.
TEST_F(PartenerTest, QueryAppliesTheSearchBoxAsEnterDoes) {
    TfrmPartener& w = form<TfrmPartener>();
    w.showForm();
    // Fixes the mode and the state, so only the text comes from the box. The match must be in the
    // middle, since "metal" is the second word of the name.
    w.setSearch("", "partener", P::Mijloc, S::Active);
    w.cxTextEdit_CautaPartener->clear();
    w.cxTextEdit_CautaPartener->setFocus();
    QTest::keyClicks(w.cxTextEdit_CautaPartener, "metal");
    auto* query = w.findChild<QPushButton*>("btnQuery");
    ASSERT_NE(query, nullptr);
    // The button is pressed with the mouse while the search box has the focus, the path an
    // operator takes after typing.
    QTest::mouseClick(query, Qt::LeftButton);
    EXPECT_EQ(names(w), QStringList{"BETA METAL SA"});
    // pressed again over an emptied box: every active partner
    w.cxTextEdit_CautaPartener->clear();
    QTest::mouseClick(query, Qt::LeftButton);
    EXPECT_EQ(names(w).size(), 19);
    // Enter gives the same rows
    QTest::keyClicks(w.cxTextEdit_CautaPartener, "metal");
    // The list holds 19 rows at this point, so a single row afterwards shows that Enter did search
    // again.
    QTest::keyClick(w.cxTextEdit_CautaPartener, Qt::Key_Return);
    EXPECT_EQ(names(w), QStringList{"BETA METAL SA"});
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
}

// ---------------------------------------------------------------- picker contract

TEST_F(PartenerTest, PickerOkReopensTheCardOnTheChosenRow) {
    TfrmPartener& w = form<TfrmPartener>();
    EXPECT_EQ(findWindow(win::TfrmPartener), &w) << "dispatchers open the same list by name";
    QString role;
    // The action runs inside `pick` below, while the list is open as a modal window; that is the
    // moment when the role label can be read.
    operate([&](Form&) {
        role = w.lblSourceForm->text();
        w.setSearch("beta", "partener", P::Inceput);
        w.cauta();
        // Ok closes the window, so `operate` passes on the accepted result instead of Rejected.
        w.pressOk();
    });
    const std::optional<PickedRow> chosen = pick({win::TfrmPartener, {.role = "client"}});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(role, "client") << "the list says what the partner is chosen as";
    EXPECT_EQ(chosen->value("partener").asString(), "BETA METAL SA");
    // Choosing a partner also opens the card's dataset on it. Columns such as the payment term are
    // read here to show that the card holds the whole row, not just the name.
    Dataset& card = form<TfrmPartenerForma>().dsPartener;
    ASSERT_TRUE(card.isActive());
    EXPECT_EQ(card.asString("partener"), "BETA METAL SA");
    EXPECT_EQ(card.asInt("nr_zile_scadenta_default"), 45);
    EXPECT_EQ(card.asString("moneda_default"), "Lei");

    // Cancel leaves the card's row as it was
    operate([&](Form& f) {
        // The list is moved to another partner before Cancel, so a card that followed the list's
        // current row would show the wrong name below.
        w.setSearch("alfa", "partener", P::Inceput);
        w.cauta();
        f.reject();
    });
    EXPECT_EQ(w.showModal(), QDialog::Rejected);
    EXPECT_EQ(card.asString("partener"), "BETA METAL SA");

    // OK on an empty list says that no row was chosen; the list stays open
    // and nothing is handed over
    dlg.messages.clear();
    // With no rows, Ok must leave the window open. `operate` then finds it visible and answers
    // Rejected, which is what the modal call returns.
    operate([&](Form& f) {
        w.setSearch("nimeni", "partener", P::Inceput);
        w.cauta();
        w.pressOk();
        EXPECT_TRUE(f.isVisible());
    });
    EXPECT_EQ(w.showModal(), QDialog::Rejected);
    EXPECT_EQ(dlg.messages, QStringList{"Nu ati ales nici un rand din lista!"});
}

TEST_F(PartenerTest, PickerErrorWhileReopeningAnswersCancelNeverAStaleRow) {
    TfrmPartener& w = form<TfrmPartener>();
    Dataset& card = form<TfrmPartenerForma>().dsPartener;
    // Opens the card on another partner first. This is the stale row that must not be handed over
    // when reopening fails.
    card.setParam("ppartener", Value("ALFA CONSTRUCT SRL"));
    card.open();
    ASSERT_EQ(card.asString("partener"), "ALFA CONSTRUCT SRL");
    operate([&](Form&) {
        w.setSearch("beta", "partener", P::Inceput);
        w.cauta();
        // the card's statement fails from now on
        db().exec("alter table partener rename column partener_obs to obs_partener_vechi");
        // The statement names the column that has just been renamed, so opening the card on the
        // chosen partner fails in the database.
        card.setSql("select *, partener_obs from partener where partener= :ppartener");
        w.pressOk();
    });
    // The Ok was pressed on a valid row, but since the card could not be read the caller gets
    // Cancel.
    EXPECT_EQ(w.showModal(), QDialog::Rejected);
    EXPECT_FALSE(card.isActive()) << "no row of the previous partner is left to read";
    EXPECT_EQ(dlg.messages.size(), 1);
}

// ---------------------------------------------------------------- card

TEST_F(PartenerTest, CardInsertRunsTheAfterSaveStepOnceForASupplier) {
    // The own company has a turnover row without VAT at collection, which is what lets the
    // after-save step run for a supplier.
    turnover(false);
    TfrmPartenerForma& card = form<TfrmPartenerForma>();
    // A null key opens the card on no partner; `adauga` then starts the new row, whose default
    // values are checked below.
    card.openOn(Value());
    card.adauga();
    Dataset& ds = card.dsPartener;
    EXPECT_FALSE(ds.asBool("discontinued"));
    EXPECT_EQ(ds.asDate("data_ins"), QDate::currentDate());
    auto* name = qobject_cast<QLineEdit*>(card.editor("partener"));
    ASSERT_NE(name, nullptr);
    name->setText("OMEGA FURNIZOR SRL");
    // `setText` alone does not send `textEdited` in Qt, so the signal is sent by hand for the card
    // to take the text as typed.
    emit name->textEdited(name->text());
    ds.setValue("cod_cci", Value("RO14236584"));
    ds.setValue("da_nu_furnizor", Value(true));
    ds.setValue("da_nu_persoana_juridica", Value(true));
    // the code is shared with ALFA: both partners get today's status
    card.salveaza();
    EXPECT_EQ(db().exec("select count(*) from partener where partener = 'OMEGA FURNIZOR SRL'").value(0, 0).asInt(), 1);
    // The step is counted by the card and also looked for in the table, so a call that writes
    // nothing would not pass.
    EXPECT_EQ(card.aplicTvaIncasareCalls(), 1);
    EXPECT_EQ(turnoverRows("OMEGA FURNIZOR SRL"), 1);
    // The mark of a pending insert is cleared once the save is done; the later edit must not be
    // taken for a new partner.
    EXPECT_FALSE(card.vda_nu_partener_insert);
    EXPECT_EQ(card.codFiscalStare(), TfrmPartenerForma::CodFiscal::Valid);

    // an insert refused by the database, then an edit: no new partner, no step
    card.adauga();
    // The name already exists, so the insert is refused. It is a supplier with a code, so a mark
    // left over from this attempt could start the step at the next save.
    ds.setValue("partener", Value("BETA METAL SA"));
    ds.setValue("cod_cci", Value("RO30712450"));
    ds.setValue("da_nu_furnizor", Value(true));
    EXPECT_THROW(card.salveaza(), UserError);
    card.renunta();
    card.openOn(Value("OMEGA FURNIZOR SRL"));

    // an edit afterwards does not run it again
    card.modifica();
    ds.setValue("telefon", Value("0268 000 000"));
    card.salveaza();
    // Still the one call from the first insert: neither the refused insert nor the plain edit
    // added another.
    EXPECT_EQ(card.aplicTvaIncasareCalls(), 1);
    EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("; ").toStdString();
}

// One new partner and what its save should lead to. The save itself succeeds in every case; what
// varies is whether the after-save step runs and whether the operator is told something.
struct AfterSaveCase {
    const char* name;
    const char* cod; // nullptr: none
    bool furnizor;
    bool pj;
    int turnover; // -1: no own turnover row; 0 / 1: VAT at collection no / yes
    // Expected runs of the step, used as well for the number of status rows dated today, so it is
    // 0 or 1.
    int calls;
    const char* message; // expected message, or nullptr
};

// Adds the case parameter to the fixture, so each case gets a fresh set-up and its own test name.
class AfterSave : public PartenerTest, public ::testing::WithParamInterface<AfterSaveCase> {};

TEST_P(AfterSave, StopsWhereTheCardSays) {
    const AfterSaveCase& c = GetParam();
    db().exec("delete from eu_cifra_afaceri"); // the own company's turnover history starts empty
    // A negative value leaves the table empty; otherwise 1 sets VAT at collection and 0 clears it.
    if (c.turnover >= 0) turnover(c.turnover == 1);
    TfrmPartenerForma& card = form<TfrmPartenerForma>();
    card.openOn(Value());
    card.adauga();
    Dataset& ds = card.dsPartener;
    ds.setValue("partener", Value(c.name));
    // No code becomes null while a blank code is passed on as typed; the two are separate cases
    // with the same outcome.
    ds.setValue("cod_cci", c.cod ? Value(c.cod) : Value());
    ds.setValue("da_nu_furnizor", Value(c.furnizor));
    ds.setValue("da_nu_persoana_juridica", Value(c.pj));
    card.salveaza();
    EXPECT_EQ(card.aplicTvaIncasareCalls(), c.calls);
    EXPECT_EQ(turnoverRows(c.name), c.calls);
    if (c.message)
        EXPECT_EQ(dlg.messages, QStringList{c.message});
    else
        EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("; ").toStdString();
    // The step comes after the save, so stopping it, even with a message, must not undo the
    // partner.
    EXPECT_EQ(
        db().exec("select count(*) from partener where partener = :p", {{"p", Value(c.name)}}).value(0, 0).asInt(), 1)
        << "the partner stays saved";
}

// Each of the first six cases breaks one condition: no code, a blank code, a wrong check digit (5
// in place of 4), not a supplier, no turnover row, own company with VAT at collection. Only the
// missing turnover row gives a message. The last case is a natural person with a valid code, for
// whom the step does run.
INSTANTIATE_TEST_SUITE_P(Partener, AfterSave,
                         ::testing::Values(AfterSaveCase{"FARA COD SRL", nullptr, true, true, 0, 0, nullptr},
                                           AfterSaveCase{"COD GOL SRL", "   ", true, true, 0, 0, nullptr},
                                           AfterSaveCase{"COD GRESIT SRL", "RO14236585", true, true, 0, 0, nullptr},
                                           AfterSaveCase{"CLIENT SRL", "RO14236584", false, true, 0, 0, nullptr},
                                           AfterSaveCase{"FARA CIFRA SRL", "RO14236584", true, true, -1, 0,
                                                         "Atentie, eu_cifra_afaceri necompletata!"},
                                           AfterSaveCase{"EU LA INCASARE SRL", "RO14236584", true, true, 1, 0, nullptr},
                                           AfterSaveCase{"PERSOANA FIZICA", "1800512081231", true, false, 0, 1,
                                                         nullptr}),
                         [](const auto& info) {
                             // GoogleTest takes only letters, digits and underscores in a case
                             // name, so the blanks go: "FARA COD SRL" becomes "FARACODSRL".
                             QString n = info.param.name;
                             n.remove(' ');
                             return n.toStdString();
                         });

TEST_F(PartenerTest, ExistingPartnerIsFoundByTheBareCodeOfATypedCode) {
    TfrmPartenerForma& card = form<TfrmPartenerForma>();
    struct Case {
        const char* typed;
        bool exists;
    };
    // The country prefix, its case and a blank after it must not matter: "ro 14236584" is looked
    // up as 14236584. The last case shows that quotes in the typed code are compared as text and
    // do not widen the search.
    for (const Case& c : {Case{"ro 14236584", true}, Case{"15988720", true}, Case{"RO15988720", true},
                          Case{"RO99999993", false}, Case{"'or''='", false}}) {
        // The typed code is split into the fiscal attribute and the bare code; only the bare code
        // takes part in the search.
        const auto [attr, cui] = card.cuiAtributFiscal(c.typed);
        EXPECT_EQ(card.existaPartener(cui.asString()), c.exists) << c.typed;
    }
}

TEST_F(PartenerTest, CardEditorsShowTheRow) {
    TfrmPartenerForma& card = form<TfrmPartenerForma>();
    card.openOn(Value("ALFA CONSTRUCT SRL"));
    // Editors are asked for by column name and cast to their widget type. A wrong type would give
    // null, so these lines also fix which kind of box each column has.
    EXPECT_EQ(qobject_cast<QLineEdit*>(card.editor("partener"))->text(), "ALFA CONSTRUCT SRL");
    EXPECT_EQ(qobject_cast<QLineEdit*>(card.editor("nr_zile_scadenta_default"))->text(), "30");
    EXPECT_EQ(qobject_cast<QDateEdit*>(card.editor("data_ins"))->text(), "15.01.2024");
    EXPECT_EQ(qobject_cast<QDateEdit*>(card.editor("reg_comert_data"))->text(), "11.04.2003");
    EXPECT_TRUE(qobject_cast<QCheckBox*>(card.editor("da_nu_furnizor"))->isChecked());
    EXPECT_FALSE(qobject_cast<QCheckBox*>(card.editor("discontinued"))->isChecked());
    // every column of the row has its editor on the card or on its side windows
    const QStringList elsewhere = {"atribut_fiscal",
                                   "da_nu_nec_aprov_st",
                                   "da_nu_keyacc",
                                   "cine_ins",
                                   "data_email_confirmare_sold_cl",
                                   "data_email_confirmare_sold_furn",
                                   "data_email_instiintare_plata",
                                   "data_export",
                                   "data_import",
                                   "partener_id_ext",
                                   "partener_id",
                                   "judet_ro",
                                   "limita_creditare_la_client",
                                   "limita_creditare_de_la_furnizor",
                                   "val_asig_neplata",
                                   "nr_zile_intirz_admise",
                                   "partener_corect",
                                   "data_nastere_autor",
                                   "data_moarte_autor",
                                   "cod_incasare_non_cash",
                                   "tip_benef_taxe",
                                   "gr_art_contare_client_default",
                                   "gr_art_contare_furnizor_default"};
    // The names come from the row itself, so a column added to the table fails here until it gets
    // an editor or is entered in the list above.
    for (const QString& f : card.dsPartener.fieldNames())
        if (!elsewhere.contains(f)) EXPECT_NE(card.editor(f), nullptr) << f.toStdString();
    // a number typed wrong is refused when the box is left, the typed text
    // kept for correction; "Renunta" shows the stored value again
    auto* zile = qobject_cast<QLineEdit*>(card.editor("nr_zile_scadenta_default"));
    // The text is a 3 and the letter o. While it is being typed there must be no error; the
    // refusal comes only when the box is left.
    qir::test::typeOver(*zile, "3o");
    EXPECT_TRUE(dlg.errors.isEmpty());
    qir::test::leaveBox(*zile);
    EXPECT_EQ(dlg.errors.size(), 1);
    EXPECT_EQ(zile->text(), "3o");
    // The refused text stays in the box, but the row keeps the last good number.
    EXPECT_EQ(card.dsPartener.asInt("nr_zile_scadenta_default"), 30);
    card.renunta();
    EXPECT_EQ(zile->text(), "30");
    // an emptied date is null
    card.modifica();
    auto* d = qobject_cast<QDateEdit*>(card.editor("reg_comert_data"));
    // A QDateEdit cannot be empty, so its lowest date stands for "no date" and reaches the row as
    // null.
    d->setDate(d->minimumDate());
    EXPECT_TRUE(card.dsPartener.isNull("reg_comert_data"));
    card.renunta();
}

// The operator types a number over the card's number, key by key, leaves the
// box and saves with the card's button: the number typed is the number
// saved (never the old one with the keys appended), a half-typed number is
// neither stored nor refused while it is typed, and what the database does
// not take is refused naming the field. The credit-limit window's boxes read
// the same way, a decimal comma included.
TEST_F(PartenerTest, ANumberTypedOverTheCardsNumberIsTheNumberSaved) {
    // Puts known numbers into the three columns, so every expected value below follows from these
    // and from the keys typed.
    db().execCommand("update partener set nr_zile_scadenta_default = 45, limita_creditare_la_client = 10, "
                     "nr_zile_intirz_admise = 4 where partener = 'BETA METAL SA'");
    TfrmPartenerForma& card = form<TfrmPartenerForma>();
    card.openOn(Value("BETA METAL SA"));
    auto* zile = qobject_cast<QLineEdit*>(card.editor("nr_zile_scadenta_default"));
    auto* post = card.findChild<QPushButton*>("navPost");
    auto* label = card.findChild<QLabel*>("lbl_nr_zile_scadenta_default");
    ASSERT_TRUE(zile && post && label);
    ASSERT_EQ(zile->text(), "45");
    // Reads the table rather than the card, with null shown as the word "null". The column name
    // goes into the text because an identifier cannot be bound.
    const auto stored = [&](const char* column) {
        return db()
            .exec(
                QString("select coalesce(%1::text, 'null') from partener where partener = 'BETA METAL SA'").arg(column))
            .value(0, 0)
            .asString();
    };
    // The cases run one after another on the same partner, so after a refusal `stored` is the
    // value saved by an earlier case.
    struct Case {
        const char* keys;
        bool leave; // the box left before the save (else the save reads it)
        const char* stored;
        QString refusal; // the first line of the message; empty: saved
    };
    const QString negative = "Numarul de zile de scadenta nu poate fi negativ!";
    // The message names the field by the label the operator sees, so the expected text is built
    // from that label.
    const QString notWhole = QString("Valoarea \"-\" din campul \"%1\" nu este un numar intreg.").arg(label->text());
    // Followed through the table: "-5" leaves 45, "5" saves 5, "105" saves 105, both "-" cases
    // leave 105, an emptied box saves null and "0" saves 0. Zero and null are thus kept apart.
    const Case cases[] = {
        {"-5", true, "45", negative}, // read as -5, which the database refuses
        {"5", true, "5", {}},          {"105", false, "105", {}}, {"-", true, "105", notWhole},
        {"-", false, "105", notWhole}, {"", true, "null", {}},    {"0", false, "0", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + (c.leave ? " left" : " not left"));
        dlg.errors.clear();
        const QString keys = QString::fromLatin1(c.keys);
        zile->setFocus();
        // With the old number selected, the first key replaces it; otherwise "5" over 45 would
        // become 455 or 545.
        zile->selectAll();
        // With no keys to type, one Backspace deletes the selected number and leaves the box
        // empty.
        if (keys.isEmpty()) QTest::keyClick(zile, Qt::Key_Backspace);
        for (const QChar k : keys) {
            QTest::keyClicks(zile, QString(k));
            ASSERT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
            // Typing alone puts the row in edit, from the first key on.
            ASSERT_TRUE(card.dsPartener.isEditing());
        }
        EXPECT_EQ(zile->text(), keys);
        if (c.leave) qir::test::leaveBox(*zile);
        // A lone "-" is refused on leaving the box, so there is nothing left to save. "-5" passes
        // that point and is refused only by the save.
        if (dlg.errors.isEmpty()) post->click();
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
            EXPECT_FALSE(card.dsPartener.isEditing());
        } else {
            ASSERT_FALSE(dlg.errors.isEmpty());
            // Only the first line is compared; what may follow it in the message is left open.
            EXPECT_EQ(dlg.firstError().section('\n', 0, 0), c.refusal);
            EXPECT_TRUE(card.dsPartener.isEditing());
            EXPECT_EQ(zile->text(), keys); // kept for correction
            // The refused text has to be dropped before the next case, which starts from the
            // stored number.
            card.renunta();
            EXPECT_EQ(zile->text(), QString::fromLatin1(c.stored)); // the stored value again
        }
        EXPECT_EQ(stored("nr_zile_scadenta_default"), QString::fromLatin1(c.stored));
    }

    // the credit-limit window: "-5" over 10 is -5, "2,5" is 2.5; negative
    // admitted days are refused by the database
    const auto typeInLimits = [&](const char* field, const char* keys) {
        dlg.errors.clear();
        // The field and the keys are copied into the action, because it runs later, when
        // `openDetail` shows the window.
        operate([field, keys](Form& f) {
            auto* ed = f.findChild<QLineEdit*>(field);
            ASSERT_NE(ed, nullptr);
            qir::test::typeOver(*ed, keys);
            qir::test::leaveBox(*ed);
            // A refused save throws. `runGuarded` turns that into a reported error, so the
            // exception does not pass through the modal call and can be counted below.
            runGuarded([&] { static_cast<TPartenerSatelit&>(f).pressOk(); });
        });
        card.openDetail("Limita de Creditare");
    };
    typeInLimits("limita_creditare_la_client", "-5");
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
    // The column keeps four decimals, so the text read back is "-5.0000", and "2,5" comes back as
    // "2.5000".
    EXPECT_EQ(stored("limita_creditare_la_client"), "-5.0000");
    typeInLimits("limita_creditare_la_client", "2,5");
    EXPECT_EQ(stored("limita_creditare_la_client"), "2.5000");
    typeInLimits("nr_zile_intirz_admise", "-3");
    ASSERT_EQ(dlg.errors.size(), 1);
    EXPECT_EQ(dlg.errorAt(0).section('\n', 0, 0), "Numarul de zile de intarziere admise nu poate fi negativ!");
    // Still the 4 set at the start: the refused -3 left nothing behind.
    EXPECT_EQ(stored("nr_zile_intirz_admise"), "4");
    typeInLimits("nr_zile_intirz_admise", "12");
    EXPECT_EQ(stored("nr_zile_intirz_admise"), "12");
    // The side window saves through its own row, so the card must have read the partner again to
    // know the 12.
    EXPECT_EQ(card.dsPartener.asInt("nr_zile_intirz_admise"), 12);
}

// The operator's path through the card's own buttons: "Renunta" drops what
// was typed, an emptied box saved with the post button is null in the table.
TEST_F(PartenerTest, CardButtonsCancelTypedTextAndSaveAnEmptiedBoxAsNull) {
    TfrmPartenerForma& card = form<TfrmPartenerForma>();
    card.openOn(Value("ALFA CONSTRUCT SRL"));
    auto* telefon = qobject_cast<QLineEdit*>(card.editor("telefon"));
    auto* email = qobject_cast<QLineEdit*>(card.editor("email_adr"));
    auto* cancel = card.findChild<QPushButton*>("navCancel");
    auto* post = card.findChild<QPushButton*>("navPost");
    ASSERT_TRUE(telefon && email && cancel && post);
    ASSERT_EQ(telefon->text(), "0268 410 111");

    telefon->setText("0700 000 000");
    // The row enters edit through this signal; `setText` by itself would change only the box.
    emit telefon->textEdited(telefon->text());
    ASSERT_TRUE(card.dsPartener.isEditing());
    cancel->click();
    // Three things go back together: the row leaves edit, the box shows the stored number and the
    // dataset holds it.
    EXPECT_FALSE(card.dsPartener.isEditing());
    EXPECT_EQ(telefon->text(), "0268 410 111");
    EXPECT_EQ(card.dsPartener.asString("telefon"), "0268 410 111");

    telefon->clear();
    emit telefon->textEdited(QString());
    email->clear();
    emit email->textEdited(QString());
    post->click();
    EXPECT_FALSE(card.dsPartener.isEditing());
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
    // The condition is "is null", so an empty text saved in either column would give 0 here.
    EXPECT_EQ(db().exec("select count(*) from partener where partener = 'ALFA CONSTRUCT SRL' and telefon is null "
                        "and email_adr is null")
                  .value(0, 0)
                  .asInt(),
              1);
}

TEST_F(PartenerTest, BlankCodeIsStoredAsNull) {
    TfrmPartenerForma& card = form<TfrmPartenerForma>();
    card.openOn(Value());
    card.adauga();
    card.dsPartener.setValue("partener", Value("SPATII SRL"));
    // Three blanks are not a code. Stored as text they would look like one to later comparisons,
    // so the save must turn them into null.
    card.dsPartener.setValue("cod_cci", Value("   "));
    card.salveaza();
    EXPECT_TRUE(db().exec("select cod_cci from partener where partener = 'SPATII SRL'").value(0, 0).isNull());
}

TEST_F(PartenerTest, FiscalCodeValidityIsComputedFromTheRow) {
    struct Case {
        const char* partener;
        TfrmPartenerForma::CodFiscal s;
    };
    using C = TfrmPartenerForma::CodFiscal;
    TfrmPartenerForma& card = form<TfrmPartenerForma>();
    // Company codes and a personal code of this country pass the check; the foreign company's code
    // is not judged at all, which is different from being invalid.
    for (const Case& c : {Case{"ALFA CONSTRUCT SRL", C::Valid}, Case{"CARPATI DISTRIBUTIE SRL", C::Valid},
                          Case{"POPESCU ION", C::Valid}, Case{"MULLER MASCHINENBAU GMBH", C::Neverificat}}) {
        card.openOn(Value(c.partener));
        EXPECT_EQ(card.codFiscalStare(), c.s) << c.partener;
        // The label is compared with the text of the state, so the words shown cannot drift from
        // the computed value.
        EXPECT_EQ(card.lblCodFiscalStare()->text(), TfrmPartenerForma::codFiscalText(c.s));
    }
    // "RO" codes are company codes whatever the country; a wrong digit is invalid
    card.openOn(Value("MULLER MASCHINENBAU GMBH"));
    card.modifica();
    card.dsPartener.setValue("cod_cci", Value("RO14236585"));
    // The state is worked out from the row as it stands, unsaved changes included, and returned
    // after the box is recoloured.
    EXPECT_EQ(card.recoloreaza(), C::Invalid);
    EXPECT_TRUE(qobject_cast<QLineEdit*>(card.editor("cod_cci"))->styleSheet().contains("red"));
    // a natural person of another country is not checked
    card.dsPartener.setValue("cod_cci", Value("123"));
    // The country of the row is still the foreign one here, so "123" stays unchecked. Once the
    // country is set to RO below, the same code becomes invalid.
    card.dsPartener.setValue("da_nu_persoana_juridica", Value(false));
    EXPECT_EQ(card.recoloreaza(), C::Neverificat);
    card.dsPartener.setValue("tara", Value("RO"));
    EXPECT_EQ(card.recoloreaza(), C::Invalid);
    // These were only trial values; the edit is dropped so nothing is written.
    card.renunta();
}

TEST_F(PartenerTest, DuplicateNameAndUsedPartnerAreRefusedReadably) {
    TfrmPartenerForma& card = form<TfrmPartenerForma>();
    card.openOn(Value());
    card.adauga();
    card.dsPartener.setValue("partener", Value("BETA METAL SA"));
    // The exception's text is checked as well as its type: the operator must read a sentence with
    // the name in it, not the database's own error.
    try {
        card.salveaza();
        FAIL() << "a duplicate name was saved";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), "Exista deja un partener cu numele \"BETA METAL SA\".");
    }
    EXPECT_TRUE(card.dsPartener.isEditing()) << "the record stays in edit";
    card.renunta();

    // a partner that a document uses cannot be deleted; one with only its own details can
    db().execScript("create table doc_proba (nr integer primary key, partener varchar(100) references partener "
                    "on update cascade); insert into doc_proba values (1, 'BETA METAL SA');");
    card.openOn(Value("BETA METAL SA"));
    // The deletion asks for confirmation, so the "yes" is queued first; the refusal then comes
    // from the database and not from the question.
    dlg.answers.enqueue(true);
    // The table just created refers to the partner without a delete rule, so PostgreSQL refuses to
    // remove a partner it uses.
    EXPECT_THROW(card.sterge(), UserError);
    EXPECT_EQ(db().exec("select count(*) from partener where partener = 'BETA METAL SA'").value(0, 0).asInt(), 1);
    card.openOn(Value("ALFA CONSTRUCT SRL"));
    dlg.answers.enqueue(true);
    card.sterge();
    // The partner's own work points go with it; none may be left under the deleted name.
    EXPECT_EQ(db().exec("select count(*) from partener_punct_lucru where partener = 'ALFA CONSTRUCT SRL'")
                  .value(0, 0)
                  .asInt(),
              0);
}

TEST_F(PartenerTest, RenamingCarriesTheDetailRows) {
    TfrmPartenerForma& card = form<TfrmPartenerForma>();
    card.openOn(Value("GAMA LOGISTIC SRL"));
    card.modifica();
    // The name is the key that the detail tables refer to, so changing it has to carry their rows
    // along.
    card.dsPartener.setValue("partener", Value("GAMA LOGISTIC GRUP SRL"));
    card.salveaza();
    // Counted under the new name: a detail row left on the old one would give 0.
    EXPECT_EQ(db().exec("select count(*) from partener_punct_lucru where partener = 'GAMA LOGISTIC GRUP SRL'")
                  .value(0, 0)
                  .asInt(),
              1);
    EXPECT_EQ(
        db().exec("select count(*) from partener_banca where partener = 'GAMA LOGISTIC GRUP SRL'").value(0, 0).asInt(),
        1);
}

TEST_F(PartenerTest, ReadOnlyCardRefusesEditsAndClosingOverEditsIsRefused) {
    // Without the right to add partners, the card still opens for reading; both `modifica` and
    // `adauga` must throw and leave the row out of edit.
    ts.profile().gDaNuAdaugarePartener = false;
    TfrmPartener& w = form<TfrmPartener>();
    TfrmPartenerForma& card = form<TfrmPartenerForma>();
    w.setSearch("delta", "partener", P::Inceput);
    w.cauta();
    operate([&](Form&) {
        EXPECT_THROW(card.modifica(), UserError);
        EXPECT_THROW(card.adauga(), UserError);
        EXPECT_FALSE(card.dsPartener.isEditing());
        EXPECT_TRUE(qobject_cast<QLineEdit*>(card.editor("telefon"))->isReadOnly());
        card.close();
    });
    // Opens the card as a modal window on the list's current partner; the action prepared above
    // has finished when this returns.
    w.detaliuAdaugare();
    EXPECT_EQ(card.dsPartener.asString("partener"), "DELTA ASIGURARI SA");

    ts.profile().gDaNuAdaugarePartener = true;
    operate([&](Form&) {
        card.modifica();
        card.dsPartener.setValue("telefon", Value("1"));
        // A close over unsaved changes is refused with a message. The edit has to be saved or
        // dropped first, which the next lines do before closing again.
        card.close();
        EXPECT_TRUE(card.isVisible() || card.dsPartener.isEditing());
        card.renunta();
        card.close();
    });
    w.detaliuAdaugare();
    EXPECT_TRUE(dlg.messages.contains("Apasati Commit sau RollBack..")) << dlg.messages.join("; ").toStdString();
    EXPECT_FALSE(card.dsPartener.isEditing());
}

TEST_F(PartenerTest, EveryDetailWindowPickerAndFurtherFunctionOpensItsWindow) {
    TfrmPartenerForma& card = form<TfrmPartenerForma>();
    card.openOn(Value("ALFA CONSTRUCT SRL"));
    card.showForm();
    // Some of the windows read through these two further connections; both are pointed at the test
    // database so that they can open.
    ts.session.conQIR.configure(settings());
    ts.session.pgConQirGen.configure(settings());
    QStringList opened;
    // Notes the class of each window opened and closes it at once by Cancel, so one handler serves
    // all the loops below.
    Form::setModalHandler([&](Form& f) {
        opened << f.metaObject()->className();
        return int(QDialog::Rejected);
    });
    // Looks through the messages for a function said to be unavailable or for PostgreSQL's wording
    // about a missing table or column. The list is then emptied, so a complaint is tied to the
    // entry that caused it.
    const auto noRefusal = [&](const QString& what) {
        for (const QString& m : dlg.messages) {
            EXPECT_FALSE(m.contains("nu este inca disponibila")) << what.toStdString() << ": " << m.toStdString();
            EXPECT_FALSE(m.contains("does not exist") || m.contains("relation")) << m.toStdString();
        }
        dlg.messages.clear();
    };
    // The captions come from the card itself, so a new detail entry is covered without touching
    // the test.
    for (const QString& d : TfrmPartenerForma::detailCaptions()) {
        if (d == "OpenApi" || d == "M. FinanteVechi" || d == "Entitati Publice") continue; // outside services
        card.openDetail(d);
        noRefusal(d);
    }
    for (const QString& field : TfrmPartenerForma::pickFields()) {
        card.pick(field);
        noRefusal(field);
    }
    EXPECT_TRUE(opened.contains("qir::TfrmPartenerConta"));
    EXPECT_TRUE(opened.contains("qir::TfrmClienti_Nesolvabili"));
    EXPECT_TRUE(opened.contains("qir::TfrmGr_Partener"));
    EXPECT_TRUE(opened.contains("qir::TfrmPolitica_Pret"));
    EXPECT_TRUE(opened.contains("qir::TfrmComis_volum_vinz_client"));
    // All the pickers were cancelled, and none of them may have put the card's row in edit.
    EXPECT_EQ(card.dsPartener.state(), DsState::Browse);

    // the list's further functions
    TfrmPartener& w = form<TfrmPartener>();
    w.setSearch("alfa", "partener", P::Inceput);
    w.cauta();
    // Emptied so that the checks below see only the windows opened from the list, not those opened
    // from the card.
    opened.clear();
    for (const QString& f : TfrmPartener::alteFunctiuni()) {
        w.runAlteFunctiuni(f);
        noRefusal(f);
    }
    EXPECT_TRUE(opened.contains("qir::TfrmRestIncPlCrt"));
    EXPECT_TRUE(opened.contains("qir::TfrmFisaClientS"));
    EXPECT_TRUE(opened.contains("qir::TfrmProduseVandute"));
    Form::setModalHandler(nullptr);

    // an available pick list copies its value into the card's row
    operate([&](Form& f) {
        auto& list = static_cast<TCodeListWindow&>(f);
        // Ok hands over the current row, so the wanted one must be located before it is pressed.
        list.ds().locate("tip_benef_taxe", Value("Scutit"));
        list.pressOk();
    });
    card.pick("tip_benef_taxe");
    EXPECT_EQ(card.dsPartener.asString("tip_benef_taxe"), "Scutit");
    // the ISO country list (the central database's; here the same) hands over its code
    ts.session.pgConQirGen.configure(settings());
    operate([&](Form& f) {
        auto& list = static_cast<TCodeListWindow&>(f);
        if (!list.ds().isActive()) list.ds().open();
        ASSERT_TRUE(list.ds().locate("cod_tara", Value("DE")));
        list.pressOk();
    });
    card.pick("adr_cod_iso_tara");
    EXPECT_EQ(card.dsPartener.asString("adr_cod_iso_tara"), "DE");
    // Both picked values sit unsaved in the card's row until this save writes them together.
    card.salveaza();
    EXPECT_EQ(db().scalar("select adr_cod_iso_tara from partener where partener = 'ALFA CONSTRUCT SRL'").asString(),
              "DE");
}

TEST_F(PartenerTest, WebLinksAndMailGoThroughTheShell) {
    TfrmPartenerForma& card = form<TfrmPartenerForma>();
    card.openOn(Value("ALFA CONSTRUCT SRL"));
    TfrmPartenerForma::setLinkAddress("ONRC", "https://onrc.intern.example/cautare");
    card.openLink("ONRC");
    card.openLink("mFinante");
    card.openLink("Mail");
    // The address is a static setting shared by all cards, so it is emptied again for the tests
    // that follow.
    TfrmPartenerForma::setLinkAddress("ONRC", QString());
    // The three links must reach the shell in the order they were opened; an ASSERT, since they
    // are read by index next.
    ASSERT_EQ(shellFake.calls.size(), 3);
    EXPECT_EQ(shellFake.calls[0].file, "https://onrc.intern.example/cautare");
    EXPECT_TRUE(shellFake.calls[1].file.endsWith("agenticod.html"));
    EXPECT_EQ(shellFake.calls[2].file, "Mailto:office@alfa-construct.example");
}

TEST_F(PartenerTest, CreditLimitWindowSavesThePartnerItselfAndTheCardReadsItAgain) {
    TfrmPartenerForma& card = form<TfrmPartenerForma>();
    card.openOn(Value("BETA METAL SA"));
    // an edit of the card not saved yet is saved before the window opens
    card.modifica();
    card.dsPartener.setValue("telefon", Value("0268-111222"));
    // Prepares the typing for the next side window and must be called before `openDetail`. With
    // `ok` false the window is left open and `operate` answers Cancel.
    const auto typeLimit = [&](const char* text, bool ok) {
        operate([&card, text, ok](Form& f) {
            auto& s = static_cast<TPartenerSatelit&>(f);
            // The side window edits its own copy of the partner's row and not the card's dataset,
            // which is why the card has to read again afterwards.
            EXPECT_NE(&s.partnerRow(), &card.dsPartener);
            EXPECT_EQ(s.partnerRow().asString("partener"), "BETA METAL SA");
            auto* ed = f.findChild<QLineEdit*>("limita_creditare_la_client");
            ASSERT_NE(ed, nullptr);
            ed->setText(text);
            emit ed->textEdited(ed->text());
            EXPECT_TRUE(s.partnerRow().isEditing());
            EXPECT_FALSE(card.dsPartener.isEditing()); // the card's row is not touched
            if (ok) s.pressOk();
        });
    };
    typeLimit("12345.6789", true);
    card.openDetail("Limita de Creditare");
    const auto stored = [&](const char* column) {
        return db()
            .exec(QString("select %1::text from partener where partener = 'BETA METAL SA'").arg(column))
            .value(0, 0)
            .asString();
    };
    EXPECT_EQ(stored("limita_creditare_la_client"), "12345.6789");
    // The phone number was typed on the card and never saved there by hand; opening the side
    // window saved it.
    EXPECT_EQ(stored("telefon"), "0268-111222");
    // the card reads its row again
    EXPECT_FALSE(card.dsPartener.isEditing());
    // The new limit is seen on the card without reopening it, and the card's row is not left in
    // edit.
    EXPECT_EQ(card.dsPartener.asDecimal("limita_creditare_la_client"), Decimal::parse("12345.6789"));
    // closed without "Ok": nothing is saved
    typeLimit("1", false);
    card.openDetail("Limita de Creditare");
    EXPECT_EQ(stored("limita_creditare_la_client"), "12345.6789");
    // The 1 typed in the second round reached neither the table nor the card.
    EXPECT_EQ(card.dsPartener.asDecimal("limita_creditare_la_client"), Decimal::parse("12345.6789"));
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
}

// The modeless satellite: the card's edit made while it is open is saved
// (through the card) before the satellite's, and one the card refuses
// refuses the satellite's save with the card's text.
TEST_F(PartenerTest, OtherInformationSavesTheCardsEditFirstOrIsRefusedWithTheCardsText) {
    TfrmPartenerForma& card = form<TfrmPartenerForma>();
    card.openOn(Value("ALFA CONSTRUCT SRL"));
    // This window is not modal, so the call returns with it still open and both windows can be
    // edited side by side.
    card.openDetail("Alte Informatii");
    auto& s = form<Tfrmpartener_AlteInformatii>();
    ASSERT_TRUE(s.isVisible());
    // Types into the side window's box as an operator would; the signal is sent by hand because
    // `setText` does not send it.
    const auto type = [&](const char* text) {
        auto* ed = qobject_cast<QLineEdit*>(s.editor("cod_incasare_non_cash"));
        ASSERT_NE(ed, nullptr);
        ed->setText(text);
        emit ed->textEdited(ed->text());
    };
    const auto stored = [&](const char* column) {
        return db()
            .exec(QString("select %1 from partener where partener = 'ALFA CONSTRUCT SRL'").arg(column))
            .value(0, 0)
            .asString();
    };
    card.modifica();
    // Now both windows hold unsaved changes to the same partner; one Ok has to write both.
    card.dsPartener.setValue("telefon", Value("0268-333444"));
    type("NC-7");
    runGuarded([&] { s.pressOk(); });
    EXPECT_FALSE(s.isVisible());
    EXPECT_EQ(stored("telefon"), "0268-333444");
    EXPECT_EQ(stored("cod_incasare_non_cash"), "NC-7");
    EXPECT_FALSE(card.dsPartener.isEditing());
    // The card has read the row again after the side window's save, so its next save will not
    // bring back the old value.
    EXPECT_EQ(card.dsPartener.asString("cod_incasare_non_cash"), "NC-7");
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();

    card.openDetail("Alte Informatii");
    card.modifica();
    // A card without a name cannot be saved, so the side window's Ok must stop before writing its
    // own change.
    card.dsPartener.setValue("partener", Value(""));
    type("NC-8");
    runGuarded([&] { s.pressOk(); });
    EXPECT_EQ(dlg.errors, QStringList{"Completati numele partenerului (*Partener)."});
    // The window stays open with the typed text, and the table below still holds "NC-7" and not
    // "NC-8".
    EXPECT_TRUE(s.isVisible());
    EXPECT_EQ(stored("cod_incasare_non_cash"), "NC-7");
    EXPECT_TRUE(card.dsPartener.isEditing()); // the card's edit stays for the operator
    // The card's edit is dropped first and only then is the side window closed, so no unsaved
    // change is left on either.
    card.renunta();
    s.close();
    EXPECT_EQ(stored("cod_incasare_non_cash"), "NC-7"); // closed without "Ok"
}

// ---------------------------------------------------------------- work points and remarks

TEST_F(PartenerTest, WorkPointsOfThePartnerNewRowsBelongToIt) {
    TfrmPartenerForma& card = form<TfrmPartenerForma>();
    card.openOn(Value("ALFA CONSTRUCT SRL"));
    // The same window object that the card opens below, so the action can work on it directly.
    auto& pl = form<TfrmPartener_Punct_Lucru_Partener>();
    operate([&](Form&) {
        QStringList shown;
        for (int r = 0; r < pl.grid().rowCount(); ++r)
            shown << pl.ds().valueAt(pl.grid().datasetRow(r), "partener_punct_lucru").asString();
        EXPECT_EQ(shown, (QStringList{"DEPOZIT GHIMBAV", "SANTIER TRACTORUL"})) << "inactive one hidden";
        // The new row gets only its own name here. The partner is filled in by the window, which
        // the count at the end confirms.
        pl.ds().append();
        pl.ds().setValue("partener_punct_lucru", Value("SANTIER NOU"));
        // The first close is refused because the new row is not posted; after `post` the second
        // one goes through.
        pl.close();
        EXPECT_TRUE(dlg.messages.contains("Apasati Commit sau RollBack.."));
        pl.ds().post();
        pl.close();
    });
    card.openDetail("Puncte de Lucru");
    EXPECT_EQ(db().exec("select count(*) from partener_punct_lucru where partener = 'ALFA CONSTRUCT SRL' "
                        "and partener_punct_lucru = 'SANTIER NOU'")
                  .value(0, 0)
                  .asInt(),
              1);
}

// "AgentVanzari" offers only the commission agents (never the operator
// "QIR"), and the person list keeps its own query after Ok and Cancel.
TEST_F(PartenerTest, SalesAgentPickerOffersOnlyCommissionAgents) {
    TfrmPartenerForma& card = form<TfrmPartenerForma>();
    card.openOn(Value("ALFA CONSTRUCT SRL"));
    TfrmEmitenti& persons = form<TfrmEmitenti>();
    // The picker narrows the person list by changing its query, so the original text is kept to
    // check that it comes back.
    const QString own = persons.ds().sql();
    QStringList offered;
    // Prepares one visit to the person list: notes the names offered, then either chooses one or
    // cancels. The names are sorted so that the list's own order does not matter.
    const auto lookAndThen = [&](bool ok) {
        operate([&, ok](Form& f) {
            auto& l = static_cast<TCodeListWindow&>(f);
            offered.clear();
            for (int r = 0; r < l.grid().rowCount(); ++r)
                offered << l.ds().valueAt(l.grid().datasetRow(r), "emitent").asString();
            offered.sort();
            if (!ok) return f.reject();
            // `chooseRow` returns a handler, which is called here at once on the open window.
            test::chooseRow("emitent", "ELENA RUSU")(f);
        });
    };
    lookAndThen(true);
    card.pick("comisionar_default");
    EXPECT_EQ(offered, (QStringList{"ANA AGENT", "ELENA RUSU"}));
    EXPECT_EQ(card.dsPartener.asString("comisionar_default"), "ELENA RUSU");
    EXPECT_EQ(persons.ds().sql(), own) << "restored after Ok";
    card.salveaza();

    lookAndThen(false);
    // Cancel takes another way out than Ok, so the narrowed query and the value on the card are
    // checked again.
    card.pick("comisionar_default");
    EXPECT_EQ(offered, (QStringList{"ANA AGENT", "ELENA RUSU"}));
    EXPECT_EQ(card.dsPartener.asString("comisionar_default"), "ELENA RUSU");
    EXPECT_EQ(persons.ds().sql(), own) << "restored after Cancel";

    // the list shown for itself offers every person again
    operate([&](Form& f) {
        auto& l = static_cast<TCodeListWindow&>(f);
        offered.clear();
        for (int r = 0; r < l.grid().rowCount(); ++r)
            offered << l.ds().valueAt(l.grid().datasetRow(r), "emitent").asString();
        f.reject();
    });
    // Opened without a caller's condition, the same window must show everyone, the operator
    // included. A query left narrowed would still offer two names.
    persons.pickRow({});
    EXPECT_TRUE(offered.contains("QIR")) << offered.join(", ").toStdString();
    EXPECT_GT(offered.size(), 2);
}

// The work points' "AgentVanzari" offers only the commission agents as well.
TEST_F(PartenerTest, WorkPointSalesAgentPickerOffersOnlyCommissionAgents) {
    auto& pl = form<TfrmPartener_punct_lucru>();
    pl.showForm();
    // The grid needs at least one work point, as the column's button is pressed on its first row.
    if (!pl.ds().isActive()) pl.ds().open();
    ASSERT_GT(pl.grid().rowCount(), 0);
    QStringList offered;
    operate([&](Form& f) {
        auto& l = static_cast<TCodeListWindow&>(f);
        offered.clear();
        for (int r = 0; r < l.grid().rowCount(); ++r)
            offered << l.ds().valueAt(l.grid().datasetRow(r), "emitent").asString();
        offered.sort();
        test::chooseRow("emitent", "ELENA RUSU")(f);
    });
    grid::GridColumn* col = pl.grid().column("comisionar");
    // The picker hangs on the column's button; both the column and its action must exist before it
    // is called.
    ASSERT_TRUE(col && col->onButton);
    // Calls the button's action for the first row, which opens the person list as a modal window
    // and runs the handler above.
    col->onButton(pl.grid(), 0);
    EXPECT_EQ(offered, (QStringList{"ANA AGENT", "ELENA RUSU"}));
    EXPECT_EQ(pl.ds().asString("comisionar"), "ELENA RUSU");
    // The agent was only put into the row in edit; the change is dropped so the work point stays
    // as it was.
    pl.ds().cancel();
}

TEST_F(PartenerTest, StandardRemarksPickListGivesTheCode) {
    TfrmObs& w = form<TfrmObs>();
    operate([&](Form& f) { test::chooseRow("cod_obs", "LIVR")(f); });
    const std::optional<PickedRow> row = w.pickRow({});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value("cod_obs").asString(), "LIVR");
    QStringList shown;
    for (int r = 0; r < w.grid().rowCount(); ++r) shown << w.ds().valueAt(w.grid().datasetRow(r), "cod_obs").asString();
    // This code is kept out of the pick list, although the others are offered.
    EXPECT_FALSE(shown.contains("VECHE"));
    // unsaved changes refuse the close
    operate([&](Form&) {
        w.ds().edit();
        w.ds().setValue("obs", Value("Text nou"));
        // Ok over an unsaved change must not close the list or hand over a row. The change is then
        // cancelled so the window can close.
        w.pressOk();
        EXPECT_TRUE(w.isVisible() || w.ds().isEditing());
        w.ds().cancel();
        w.close();
    });
    // The window was closed without a choice, so the picker gives back no row.
    EXPECT_FALSE(w.pickRow({}));
    EXPECT_TRUE(dlg.messages.contains("Tastati Commit sau RollBack...")) << dlg.messages.join("; ").toStdString();
}

} // namespace
