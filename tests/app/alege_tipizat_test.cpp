// The print-template chooser and its calling protocol.
#include "app/windows/FrmAlegeTipizat.h"
#include "support/TestSession.h"
#include "app/services/Traducere.h"
#include "support/FakeDialogs.h"
#include "support/OperatorSteps.h"
#include "support/TestDb.h"
#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <cctype>
#include "core/grid/GridWidget.h"

using namespace qir;

namespace {

// Seeds the template table, points the chooser's dataset at the test connection and lets a
// scripted operator answer through the modal handler. `shown` counts the dialogs and `offered`
// keeps the rows of the last one, so a test can tell a silent choice from an asked one.
class AlegeTipizat : public test::DbTest {
protected:
    test::TestSession ts; // first: outlives the windows
    void SetUp() override {
        DbTest::SetUp();
        // T_Fact has two active lei rows (F1, F2), one discontinued (F3) and one in currency (FV);
        // T_Nir has one active row, T_Inactiv only a discontinued one, and T_Dublu two rows under
        // one display name. Tests count on these numbers, so a row added to a group here changes
        // their expected sets.
        db().execCommand("insert into raport_tipizate (tipizat, raport, den_raport, da_nu_valuta, r_java_service, "
                         "da_nu_r_java_service, da_nu_email, discontinued) values "
                         "('T_Fact', 'F1', 'Factura simpla', false, 'JF1', true, false, false), "
                         "('T_Fact', 'F2', 'Factura cu anexa', false, null, false, true, false), "
                         "('T_Fact', 'F3', 'Factura veche', false, 'JF3', true, false, true), "
                         "('T_Fact', 'FV', 'Factura valuta', true, 'JFV', true, false, false), "
                         "('T_Nir', 'N1', 'Nota receptie', false, 'JN1', true, false, false), "
                         "('T_Inactiv', 'I1', 'Inactiv 1', false, null, false, false, true), "
                         "('T_Dublu', 'D2', 'Acelasi nume', false, null, false, false, false), "
                         "('T_Dublu', 'D1', 'Acelasi nume', false, null, false, false, false), "
                         "('T_Dublu', 'D0', 'Alt nume', false, null, false, false, false)");
        // The static chooser calls take no connection, so the dataset of the form they work on
        // gets it here, before a test opens it.
        form<TfrmAlegeTipizat>().dsTipizat.setConnection(&db());
    }
    void TearDown() override {
        // The handler captures the fixture, so it goes first; the forms go before the base tears
        // down the database their dataset points at.
        Form::setModalHandler(nullptr);
        destroyAllForms();
        DbTest::TearDown();
    }
    // Plays the operator: records the rows offered, picks one and answers.
    void answer(int pickRow, int result) {
        // The arguments are captured by value because the handler runs later, after `answer` has
        // returned; the counters are reached through `this`.
        Form::setModalHandler([=, this](Form& f) {
            ++shown;
            auto& ch = static_cast<TfrmAlegeTipizat&>(f);
            offered.clear();
            for (int r = 0; r < ch.dsTipizat.recordCount(); ++r)
                offered << ch.dsTipizat.valueAt(r, "raport").asString();
            // A negative row leaves the grid's current row as it is.
            if (pickRow >= 0) {
                // the operator clicks the row in the grid
                ch.cxGrid1->view()->setCurrentIndex(ch.cxGrid1->view()->model()->index(pickRow, 0));
            }
            // For a rejected answer no button is pressed: the returned code alone tells the caller
            // that the dialog was cancelled.
            if (result == QDialog::Accepted) ch.btnOk->click();
            return result;
        });
    }
    int shown = 0;
    QStringList offered;
    test::FakeDialogs dlg;
};

// The handler would reject, so a returned value together with `shown` at 0 means that the single
// active row was taken without asking.
TEST_F(AlegeTipizat, ExactlyOneRowIsUsedWithoutTheDialog) {
    answer(-1, QDialog::Rejected);
    const auto t = TfrmAlegeTipizat::alegeTipizat("T_Nir", false);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(t->raport, "N1");
    EXPECT_EQ(t->r_java_service, "JN1");
    EXPECT_TRUE(t->da_nu_r_java_service);
    EXPECT_FALSE(form<TfrmAlegeTipizat>().dsTipizat.isActive());
}

TEST_F(AlegeTipizat, SeveralRowsAreOfferedAndTheChosenOneReturned) {
    // Sorted by name, "Factura cu anexa" (F2) comes before "Factura simpla" (F1), so row 1 is F1.
    // Taking the second row shows that the click counts, not just the first record.
    answer(1, QDialog::Accepted);
    const auto t = TfrmAlegeTipizat::alegeTipizat("T_Fact", false);
    EXPECT_EQ(shown, 1);
    // active lei templates only, by display name
    EXPECT_EQ(offered, (QStringList{"F2", "F1"}));
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->raport, "F1");
    EXPECT_EQ(t->den_raport, "Factura simpla");
    EXPECT_FALSE(form<TfrmAlegeTipizat>().dsTipizat.isActive());
    EXPECT_TRUE(dlg.messages.isEmpty());
}

TEST_F(AlegeTipizat, CancelChoosesNothing) {
    // A row is picked before the rejection, so the empty result comes from the cancel and not from
    // a missing selection.
    answer(0, QDialog::Rejected);
    EXPECT_FALSE(TfrmAlegeTipizat::alegeTipizat("T_Fact", false).has_value());
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(form<TfrmAlegeTipizat>().dsTipizat.isActive());
}

// The chooser's own "Renunta" button, clicked after a row was chosen, chooses
// nothing.
TEST_F(AlegeTipizat, CancelButtonChoosesNothing) {
    // This handler returns the form's own result instead of a fixed code, so the test depends on
    // what the button really sets. `answer` would hide that, since it dictates the code itself.
    Form::setModalHandler([this](Form& f) {
        ++shown;
        auto& ch = static_cast<TfrmAlegeTipizat&>(f);
        EXPECT_TRUE(test::clickRow(*ch.cxGrid1, "raport", "F1"));
        EXPECT_TRUE(test::clickButton(f, "Renunta"));
        EXPECT_FALSE(f.isVisible());
        return f.result();
    });
    EXPECT_FALSE(TfrmAlegeTipizat::alegeTipizat("T_Fact", false).has_value());
    EXPECT_EQ(shown, 1);
}

// One call of the chooser and what it should lead to. `moneda` asks for the rows with da_nu_valuta
// set, and `direct` must be "" rather than null when the dialog is expected, because the test
// reads its first character.
struct SetCase {
    const char* tipizat;
    bool moneda;
    QStringList offered; // empty with `direct`: used without the dialog
    const char* direct;
};

class AlegeTipizatSets : public AlegeTipizat, public ::testing::WithParamInterface<SetCase> {};

TEST_P(AlegeTipizatSets, OffersTheActiveTemplatesOfTheKindAndCurrency) {
    const SetCase& c = GetParam();
    // Row 0 is picked and Ok pressed in each case, so an empty result can only come from an empty
    // set, not from a cancel.
    answer(0, QDialog::Accepted);
    const auto t = TfrmAlegeTipizat::alegeTipizat(c.tipizat, c.moneda);
    if (*c.direct) {
        EXPECT_EQ(shown, 0);
        ASSERT_TRUE(t.has_value());
        EXPECT_EQ(t->raport.toStdString(), c.direct);
    } else {
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(offered, c.offered);
        if (c.offered.isEmpty())
            EXPECT_FALSE(t.has_value()); // nothing to print
        else
            EXPECT_EQ(t->raport, c.offered.first());
    }
}

// T_Fact in currency leaves just FV, which is used directly. T_Nir has no currency row, so the
// dialog appears once with nothing in it and even Ok returns no template.
INSTANTIATE_TEST_SUITE_P(Sets, AlegeTipizatSets,
                         ::testing::Values(
                             // the currency flag selects another set
                             SetCase{"T_Fact", true, {}, "FV"}, SetCase{"T_Nir", true, {}, ""},
                             // only inactive templates: an empty set
                             SetCase{"T_Inactiv", false, {}, ""}, SetCase{"T_Necunoscut", false, {}, ""}));

TEST_F(AlegeTipizat, EqualDisplayNamesAreBothOffered) {
    // "Alt nume" sorts after both "Acelasi nume" rows, so row 2 is D0 whichever way the equal
    // names fall. The first two are compared as a set for the same reason.
    answer(2, QDialog::Accepted);
    const auto t = TfrmAlegeTipizat::alegeTipizat("T_Dublu", false);
    ASSERT_EQ(offered.size(), 3);
    // in display-name order: the two "Acelasi nume" first, in either order
    EXPECT_EQ(QSet<QString>(offered.begin(), offered.begin() + 2), (QSet<QString>{"D1", "D2"}));
    EXPECT_EQ(offered[2], "D0");
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->raport, "D0");
}

TEST_F(AlegeTipizat, GridShowsTheTemplateColumns) {
    TfrmAlegeTipizat& f = form<TfrmAlegeTipizat>();
    // The titles are read before any template set is opened: the columns belong to the form, not
    // to the data.
    QAbstractItemModel* m = f.cxGrid1->view()->model();
    QStringList titles;
    for (int c = 0; c < m->columnCount(); ++c) titles << m->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"DenumireRaport", "Raport", "Tipizat", "Valuta", "Email", "Inactiv"}));
    EXPECT_TRUE(f.btnOk->isDefault());
    EXPECT_EQ(f.btnOk->text(), "Ok");
}

} // namespace

namespace {

// One line per template; every title and every name in full.
TEST_F(AlegeTipizat, TitlesAndNamesShowInFull) {
    TfrmAlegeTipizat& f = form<TfrmAlegeTipizat>();
    // One long and one short name, so the width has to follow the longest text of the column and
    // not just its title or the first row.
    db().execCommand(
        "insert into raport_tipizate (tipizat, raport, den_raport, da_nu_valuta, da_nu_email, discontinued) "
        "values ('T_Lung', 'R1', 'Factura fiscala cu anexa de livrare', false, false, false), "
        "('T_Lung', 'R2', 'Aviz', false, false, false)");
    f.deschide("T_Lung", false);
    f.show();
    // The pending layout events have to run before the section widths are measured.
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.cxGrid1->view()->wordWrap());
    QHeaderView* h = f.cxGrid1->view()->header();
    QAbstractItemModel* m = f.cxGrid1->view()->model();
    // Cells and header may use different fonts, so each text is measured in the font it is drawn
    // with.
    const QFontMetrics fm(f.cxGrid1->view()->font());
    for (int c = 0; c < m->columnCount(); ++c) {
        const QString title = m->headerData(c, Qt::Horizontal).toString();
        EXPECT_GE(h->sectionSize(c), QFontMetrics(h->font()).horizontalAdvance(title)) << title.toStdString();
        for (int r = 0; r < m->rowCount(); ++r) {
            const QString text = m->index(r, c).data().toString();
            EXPECT_GE(h->sectionSize(c), fm.horizontalAdvance(text)) << text.toStdString();
        }
    }
    // The name column keeps a lower limit of its own, whatever the length of the names.
    EXPECT_GE(h->sectionSize(0), TfrmAlegeTipizat::kMinNameWidth);
    f.hide();
    f.dsTipizat.close();
}

TEST_F(AlegeTipizat, ChooserIsTranslatedOnActivation) {
    ts.profile().gLang = "engleza";
    // The dictionary keys are trimmed and in lower case, while the translations keep their own
    // spelling.
    Dataset dict(&db(), "select lang, lower(trim(den))::character varying(200) as den, den_lang "
                        "from den_frm_lang");
    setTraducere(new TTraducere(ts.session, &dict));
    TfrmAlegeTipizat& f = form<TfrmAlegeTipizat>();
    f.activate();
    EXPECT_EQ(f.btnOk->text(), "OK");
    QAbstractItemModel* m = f.cxGrid1->view()->model();
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "Report name");
    EXPECT_EQ(m->headerData(5, Qt::Horizontal).toString(), "Inactive");
    // the titles stay translated once the templates are read
    f.deschide("T_Fact", false);
    // Opening a set must not put the untranslated titles back, so the same header is read again
    // after `deschide`.
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "Report name");
    f.dsTipizat.close();
    // The translator was given the address of `dict`, a local, so it is taken out before `dict`
    // goes out of scope.
    setTraducere(nullptr);
}

} // namespace

namespace {
// The chooser's navigator: moving, edit, post, cancel and refresh; never
// insert or delete.
TEST_F(AlegeTipizat, NavigatorKeepsEditPostCancelAndRefreshButNoInsertOrDelete) {
    TfrmAlegeTipizat& f = form<TfrmAlegeTipizat>();
    QStringList names;
    // The form is never shown here, so isVisible() would be false for each button; isHidden()
    // tells only those hidden on purpose.
    for (QToolButton* b : f.findChildren<QToolButton*>())
        if (b->objectName().startsWith("nav") && !b->isHidden()) names << b->objectName();
    EXPECT_EQ(names, (QStringList{"navFirst", "navPrior", "navNext", "navLast", "navEdit", "navPost", "navCancel",
                                  "navRefresh"}));
    auto button = [&](const char* n) { return f.findChild<QToolButton*>(n); };
    // An open set in browse state allows Edit and Refresh; Post and Cancel wait for an edit. Once
    // Edit is clicked the four swap over, so a refresh cannot be clicked while a change is
    // pending.
    f.deschide("T_Fact", false);
    ASSERT_GT(f.dsTipizat.recordCount(), 0);
    EXPECT_TRUE(button("navEdit")->isEnabled());
    EXPECT_FALSE(button("navPost")->isEnabled());
    EXPECT_FALSE(button("navCancel")->isEnabled());
    EXPECT_TRUE(button("navRefresh")->isEnabled());
    button("navEdit")->click();
    EXPECT_EQ(f.dsTipizat.state(), DsState::Edit);
    EXPECT_TRUE(button("navPost")->isEnabled());
    EXPECT_TRUE(button("navCancel")->isEnabled());
    EXPECT_FALSE(button("navEdit")->isEnabled());
    EXPECT_FALSE(button("navRefresh")->isEnabled());
    button("navCancel")->click();
    EXPECT_EQ(f.dsTipizat.state(), DsState::Browse);
    const int rows = f.dsTipizat.recordCount();
    // The row is added behind the dataset's back, so only a real new read of the table can raise
    // the count from 2 to 3.
    db().execCommand("insert into raport_tipizate (tipizat, raport, den_raport, da_nu_valuta, r_java_service, "
                     "da_nu_r_java_service, da_nu_email, discontinued) values "
                     "('T_Fact', 'F9', 'Factura noua', false, 'JF9', true, false, false)");
    button("navRefresh")->click();
    EXPECT_EQ(f.dsTipizat.recordCount(), rows + 1);
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("|").toStdString();
}
} // namespace

namespace {
// `alege`: the size of the set and the row taken, the dialog only where the
// call asks for it; the chooser's set closed afterwards.
struct AlegeCase {
    const char* what;
    const char* tipizat;
    // Matters only for an empty set: true shows the empty dialog, false returns at once with no
    // rows.
    bool intreabaCandGol;
    int pickRow, result;
    // `randuri` is the size of the active set, `shown` the number of dialogs expected.
    int randuri, shown;
    const char* ales; // "": nothing taken
};

class AlegeTipizatAlege : public AlegeTipizat, public ::testing::WithParamInterface<AlegeCase> {};

TEST_P(AlegeTipizatAlege, TakesTheRowAsTheCallerAsks) {
    const AlegeCase& c = GetParam();
    answer(c.pickRow, c.result);
    // The second argument asks for the lei set, so T_Fact counts 2 rows: F3 is discontinued and FV
    // is in currency.
    const AlegereTipizat a = TfrmAlegeTipizat::alege(c.tipizat, false, c.intreabaCandGol);
    EXPECT_EQ(a.randuri, c.randuri);
    EXPECT_EQ(shown, c.shown);
    if (*c.ales) {
        ASSERT_TRUE(a.ales.has_value());
        EXPECT_EQ(a.ales->raport.toStdString(), c.ales);
    } else {
        EXPECT_FALSE(a.ales.has_value());
    }
    EXPECT_FALSE(form<TfrmAlegeTipizat>().dsTipizat.isActive());
}

// A cancelled choice still reports 2 rows while an empty set reports 0, so the caller can tell the
// two apart although neither returns a template.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlegeTipizatAlege,
    ::testing::Values(AlegeCase{"one row, no question", "T_Nir", false, -1, QDialog::Rejected, 1, 0, "N1"},
                      AlegeCase{"one row, never asked", "T_Nir", true, -1, QDialog::Rejected, 1, 0, "N1"},
                      AlegeCase{"several, chosen", "T_Fact", false, 1, QDialog::Accepted, 2, 1, "F1"},
                      AlegeCase{"several, cancelled", "T_Fact", false, 1, QDialog::Rejected, 2, 1, ""},
                      AlegeCase{"empty, silent", "T_Inactiv", false, 0, QDialog::Accepted, 0, 0, ""},
                      AlegeCase{"empty, shown", "T_Inactiv", true, 0, QDialog::Accepted, 0, 1, ""}),
    [](const ::testing::TestParamInfo<AlegeCase>& i) {
        // Test names may hold only letters, digits and underscores, so "one row, no question"
        // becomes "one_row__no_question". Two texts that differ only in punctuation would collide.
        std::string n = i.param.what;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// `tipizate`: the whole active set of the group with its columns, in the
// dialog's order, without the dialog.
TEST_F(AlegeTipizat, TipizateListsTheActiveSetWithoutTheDialog) {
    // The handler is set although no dialog is expected, so that one shown by mistake would be
    // counted.
    answer(0, QDialog::Accepted);
    const QList<TipizatAles> t = TfrmAlegeTipizat::tipizate("T_Fact", false);
    EXPECT_EQ(shown, 0);
    ASSERT_EQ(t.size(), 2);
    EXPECT_EQ(t[0].raport, "F2");
    EXPECT_EQ(t[0].den_raport, "Factura cu anexa");
    EXPECT_FALSE(t[0].da_nu_r_java_service);
    // The service is null in the table for F2 and arrives as an empty string.
    EXPECT_TRUE(t[0].r_java_service.isEmpty());
    EXPECT_TRUE(t[0].da_nu_email);
    EXPECT_EQ(t[1].raport, "F1");
    EXPECT_EQ(t[1].r_java_service, "JF1");
    EXPECT_TRUE(t[1].da_nu_r_java_service);
    EXPECT_FALSE(t[1].da_nu_valuta);
    EXPECT_EQ(t[1].tipizat, "T_Fact");
    EXPECT_FALSE(form<TfrmAlegeTipizat>().dsTipizat.isActive());
    // the currency set and an empty one
    const QList<TipizatAles> v = TfrmAlegeTipizat::tipizate("T_Fact", true);
    ASSERT_EQ(v.size(), 1);
    EXPECT_TRUE(v[0].da_nu_valuta);
    EXPECT_TRUE(TfrmAlegeTipizat::tipizate("T_Inactiv", false).isEmpty());
    EXPECT_EQ(shown, 0);
}
} // namespace
