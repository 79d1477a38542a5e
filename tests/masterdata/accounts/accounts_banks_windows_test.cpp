// Windows of warehouses, operators, accounts, journals, cost centres, own
// work points, bank accounts, banks and cash desks: each as editor and as
// pick list over the demo rows, and the rules of their own.
#include "support/PickRoad.h"
#include "support/TestSession.h"
#include "app/services/Traducere.h"
#include "app/door/WindowRegistry.h"
#include "core/grid/GridWidget.h"
#include "masterdata/accounts/AccountCodeLists.h"
#include "masterdata/accounts/FrmConta.h"
#include "masterdata/accounts/FrmCont_fix_special.h"
#include "masterdata/company/FrmEmitent.h"
#include "masterdata/company/FrmEmitentForma.h"
#include "masterdata/company/FrmEmitenti.h"
#include "masterdata/company/CompanyCodeLists.h"
#include "masterdata/partners/FrmPartener.h"
#include "support/FakeDialogs.h"
#include "support/OperatorSteps.h"
#include "support/TestDb.h"
#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QGroupBox>
#include <QShortcut>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace qir;
using qir::test::FakeDialogs;

namespace {

// Counts the secrets asked through the masked box.
class MaskedDialogs : public FakeDialogs {
public:
    // Tests set this back to zero before the step they measure, because earlier prompts of the
    // same test are counted as well.
    int masked = 0;
    std::optional<QString> inputPassword(const QString& title, const QString& prompt) override {
        ++masked;
        // The answer comes from the same textAnswers queue as the plain text box, so a test
        // scripts both kinds of prompt alike. The qualified call runs the base version directly,
        // with an empty initial text.
        return FakeDialogs::inputText(title, prompt, QString());
    }
};

// Each test drives real windows through their datasets and buttons and then reads the result
// through db(), a connection apart from those of the windows. Modal windows are answered by a
// scripted handler and message boxes by dlg, so nothing waits for a person.
class MasterWindows : public qir::test::DbTest {
protected:
    qir::test::TestSession ts; // first: outlives the windows
    void SetUp() override {
        DbTest::SetUp();
        // The defaults are operator QIR at SEDIUL CENTRAL. A test that needs another operator or
        // work point changes the profile before the step that reads it.
        ts.profile().gEmitent = "QIR";
        ts.profile().gEuPunctLucru = Value("SEDIUL CENTRAL");
        ts.session.pgConn.configure(settings());
        ts.session.pgConnGrid.configure(settings());
        ts.session.conQIR.configure(settings());
    }
    // The order matters. The handler goes first, since it may hold acts that refer to locals of
    // the finished test; the windows are destroyed before the connections they use are closed. The
    // environment variables belong to the whole process and would otherwise carry a key into the
    // next test.
    void TearDown() override {
        Form::setModalHandler(nullptr);
        destroyAllForms();
        setTraducere(nullptr);
        ts.session.closeAll();
        qunsetenv("QIR_SECRET_KEY");
        qunsetenv("QIR_SECRET_KEY_FILE");
        DbTest::TearDown();
    }
    static QStringList shown(TCodeListWindow& w, const QString& field) {
        QStringList out;
        const int col = w.ds().fieldIndex(field);
        // The grid's rows are walked and mapped through datasetRow(), because what the grid
        // displays need not have the dataset's numbering. The result is the list in displayed
        // order.
        for (int r = 0; r < w.grid().rowCount(); ++r) out << w.ds().valueAt(w.grid().datasetRow(r), col).asString();
        return out;
    }
    // The first displayed row with the value wins when several match. A missing value is reported
    // as a failure without stopping the test, and the focus then stays where it was.
    static void focusRow(TCodeListWindow& w, const QString& field, const QString& value) {
        const int col = w.ds().fieldIndex(field);
        for (int r = 0; r < w.grid().rowCount(); ++r)
            if (w.ds().valueAt(w.grid().datasetRow(r), col).asString() == value) {
                w.grid().setFocusedRow(r);
                return;
            }
        ADD_FAILURE() << "row not shown: " << value.toStdString();
    }
    static QToolButton* navButton(TCodeListWindow& w, grid::NavButton b) {
        return test::navButton(w.gridWidget(), b);
    }
    // Modal shows are answered in order: each act runs on the window shown.
    void operateInOrder(QList<std::function<void(Form&)>> acts) {
        // The handler outlives this call and std::function may copy it, so the queue is shared: an
        // act taken through one copy is gone for all. A new call replaces the handler together
        // with any acts left over.
        auto queue = std::make_shared<QList<std::function<void(Form&)>>>(std::move(acts));
        Form::setModalHandler([queue](Form& f) {
            // A modal window that no act was planned for fails the test and is answered as
            // cancelled, so the run goes on.
            if (queue->isEmpty()) {
                ADD_FAILURE() << "unexpected modal window " << f.objectName().toStdString();
                return int(QDialog::Rejected);
            }
            // The act is removed before it runs. If it opens another modal window itself, that
            // window gets the next act in the queue.
            queue->takeFirst()(f);
            // A window that the act left open counts as cancelled; one that closed gives its own
            // result.
            return f.isVisible() ? int(QDialog::Rejected) : f.result();
        });
    }
    // The pick list answers "Ok" on the row whose field has the value: the
    // row clicked in the list's grid, the list's own "Ok" pressed.
    static std::function<void(Form&)> okOn(const QString& field, const QString& value) {
        // Field and value are captured by copy, because the act runs later, when the arguments of
        // this call may be gone.
        return [field, value](Form& f) { test::chooseRow(field, value)(f); };
    }
    void answerTexts(std::initializer_list<std::optional<QString>> answers) {
        // Answers left from an earlier step are dropped first, so each step starts with exactly
        // its own. A nullopt entry stands for a cancelled prompt.
        dlg.textAnswers.clear();
        for (const auto& a : answers) dlg.textAnswers.enqueue(a);
    }
    MaskedDialogs dlg;
};

// ---------------------------------------------------------------- every window

struct WindowCase {
    KeyOf<PickList> name;
    // A function and not a reference, so the table of cases can be built without creating a
    // window. The window comes into being when the test body calls it, after SetUp has prepared
    // the session.
    std::function<TCodeListWindow&()> open;
    const char* key;
    // Compared with the start of the displayed list only; further rows may follow. Each case names
    // at least two, because the test picks the second row.
    QStringList firstRows; // keys of the first rows shown, in order (active rows only)
    QStringList hidden; // retired rows not shown
};

template <class T>
std::function<TCodeListWindow&()> w() {
    return []() -> TCodeListWindow& { return form<T>(); };
}

class EveryMasterWindow : public MasterWindows, public ::testing::WithParamInterface<WindowCase> {};

// The same window object is used in both roles: first shown as an editor, then run as a pick list
// that is once answered and once closed. Its address is compared because callers share its state,
// such as the current row.
TEST_P(EveryMasterWindow, OpensAsEditorAndAsPickList) {
    const WindowCase& c = GetParam();
    EXPECT_TRUE(isAvailable(c.name)) << "reachable by its key";
    TCodeListWindow& win = c.open();
    EXPECT_EQ(&win, &c.open()) << "one instance per window class";
    EXPECT_EQ(static_cast<Form*>(&win), findWindow(c.name));
    win.showForm();
    ASSERT_TRUE(win.ds().isActive());
    const QStringList keys = shown(win, c.key);
    // This has to stop the test: keys.at(1) below would otherwise be read from a list that is too
    // short.
    ASSERT_GE(keys.size(), c.firstRows.size());
    EXPECT_EQ(keys.mid(0, c.firstRows.size()), c.firstRows);
    for (const QString& h : c.hidden) EXPECT_FALSE(keys.contains(h)) << h.toStdString();
    win.close();
    EXPECT_FALSE(win.isVisible());

    // The second row is chosen on purpose. A list that ignored the choice and answered its first
    // row would pass with the first one.
    operateInOrder({okOn(c.key, keys.at(1))});
    const std::optional<PickedRow> row = pick({c.name});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(c.key).asString(), keys.at(1));
    EXPECT_EQ(win.value(c.key).asString(), keys.at(1)) << "the list stays on the chosen row";
    // Runs after a successful pick, so a row remembered from that pick and wrongly returned here
    // would be noticed.
    operateInOrder({[](Form& f) { test::closeWithoutChoosing()(f); }});
    EXPECT_FALSE(pick({c.name})) << "closed without a choice: nothing";
    EXPECT_EQ(win.value(c.key).asString(), keys.at(1)) << "the row stays";
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
}

// The order expected for banks is by character code: BCR and BRD come before Banca Transilvania,
// since capitals sort before small letters. Windows over the same table have cases of their own
// because their rows differ: DAN SOFER is hidden in TfrmEmitent but shown in TfrmEmitenti. The
// window's name becomes the test's name, so it must be unique.
INSTANTIATE_TEST_SUITE_P(
    Masterdata, EveryMasterWindow,
    ::testing::Values(
        WindowCase{win::TfrmMagazie, w<TfrmMagazie>(), "magazie", {"LIC1", "MAG", "MAG1", "MP", "PF", "REZ", "SRV"}, {"VECHE"}},
        WindowCase{win::TfrmTip_mag, w<TfrmTip_mag>(), "tip_mag", {"Depozit", "Magazin", "Productie"}, {"Consignatie"}},
        WindowCase{win::TfrmEmitent,
                   w<TfrmEmitent>(),
                   "emitent",
                   {"ANA AGENT", "ION POPA", "MARIA", "QIR"},
                   {"FOST ANGAJAT", "ELENA RUSU", "DAN SOFER"}},
        WindowCase{win::TfrmEmitenti,
                   w<TfrmEmitenti>(),
                   "emitent",
                   {"ANA AGENT", "DAN SOFER", "ELENA RUSU", "ION POPA", "MARIA", "QIR"},
                   {"FOST ANGAJAT"}},
        WindowCase{win::TfrmConta, w<TfrmConta>(), "conta", {"301", "302.01", "341", "345", "371"}, {"6588.V"}},
        WindowCase{win::TfrmJurnal, w<TfrmJurnal>(), "jurnal", {"Banca", "Casa", "Clienti", "Diverse"}, {"Vechi"}},
        WindowCase{win::TfrmTip_Jurnal_C,
                   w<TfrmTip_Jurnal_C>(),
                   "tip_jurnal_c",
                   {"Jurnal de banca", "Jurnal de cumparari", "Jurnal de vanzari"},
                   {"Jurnal vechi"}},
        WindowCase{win::TfrmCont_fix_spec,
                   w<TfrmCont_fix_spec>(),
                   "functionalitate_conts",
                   {"Decontari in curs de clarificare", "Diferente de curs favorabile"},
                   {}},
        WindowCase{win::TfrmGr_Chelt_Ven_Postc,
                   w<TfrmGr_Chelt_Ven_Postc>(),
                   "gr_chelt_ven_postc",
                   {"CHELTUIELI", "MANOPERA", "MATERIALE"},
                   {"RECLAMA VECHE"}},
        WindowCase{win::TfrmGr_Chelt_Ven_Postc_Sup,
                   w<TfrmGr_Chelt_Ven_Postc_Sup>(),
                   "gr_chelt_ven_postc",
                   {"CHELTUIELI", "MANOPERA"},
                   {"RECLAMA VECHE"}},
        WindowCase{
            win::TfrmLoc, w<TfrmLoc>(), "loc", {"ADMINISTRATIV", "ATELIER", "ATELIER REPARATII"}, {"DEPOZIT VECHI"}},
        WindowCase{win::TfrmLoc_sup, w<TfrmLoc_sup>(), "loc", {"ADMINISTRATIV", "ATELIER"}, {"DEPOZIT VECHI"}},
        WindowCase{win::TfrmLocm, w<TfrmLocm>(), "cod_locm", {"LM01", "LM02", "LM03"}, {"LM99"}},
        WindowCase{win::TfrmEu_punct_lucru,
                   w<TfrmEu_punct_lucru>(),
                   "eu_punct_lucru",
                   {"ATELIER SERVICE", "MAGAZIN CENTRU", "SEDIUL CENTRAL"},
                   {}},
        WindowCase{win::TfrmEu_punct_lucru_lookup,
                   w<TfrmEu_punct_lucru_lookup>(),
                   "eu_punct_lucru",
                   {"ATELIER SERVICE", "MAGAZIN CENTRU", "SEDIUL CENTRAL"},
                   {}},
        WindowCase{win::TfrmTip_punct_lucru,
                   w<TfrmTip_punct_lucru>(),
                   "tip_punct_lucru",
                   {"Atelier", "Depozit", "Magazin", "Sediu Social"},
                   {"Chiosc"}},
        WindowCase{win::TfrmEu_Banca,
                   w<TfrmEu_Banca>(),
                   "banca",
                   {"BCR", "BRD", "Banca Transilvania", "ING Bank", "Trezoreria Brasov"},
                   {}},
        WindowCase{win::TfrmTip_cont_banca,
                   w<TfrmTip_cont_banca>(),
                   "tip_cont_banca",
                   {"Credit", "Curent", "Depozit"},
                   {"Garantii"}},
        WindowCase{win::TfrmBanca,
                   w<TfrmBanca>(),
                   "banca",
                   {"BCR", "BRD", "Banca Transilvania", "CEC Bank"},
                   {"Banca Romaneasca"}},
        WindowCase{win::TfrmBanca_centrala,
                   w<TfrmBanca_centrala>(),
                   "banca_centrala",
                   {"Banca Nationala a Romaniei", "Trezoreria Statului"},
                   {}},
        WindowCase{win::TfrmCasa, w<TfrmCasa>(), "casa", {"Casa Atelier", "Casa Lei", "Casa Valuta"}, {"Casa Veche"}},
        WindowCase{
            win::TfrmSursaFinantare, w<TfrmSursaFinantare>(), "sursa_finantare", {"BUGET", "PROPRII"}, {"PNRR"}}),
    [](const ::testing::TestParamInfo<WindowCase>& i) { return std::string(i.param.name.name); });

// ---------------------------------------------------------------- accounts

TEST_F(MasterWindows, AccountListIsReadOnlyPreFilteredAndAnswersF2) {
    auto& c = form<TfrmConta>();
    operateInOrder({[&](Form&) {
        // The act runs inside pick(), while the pattern 512% is in force. It lets 5121 and 5124
        // through, so the EUR account is listed too: a pattern alone does not filter by currency.
        EXPECT_EQ(shown(c, "conta"), QStringList({"5121.BCR", "5121.BT", "5121.ING", "5121.TREZ", "5124.BRD.EUR"}));
        EXPECT_NE(c.focusTarget(), nullptr);
        EXPECT_EQ(c.focusTarget(), c.gridWidget().filterRowEditor(0)) << "the filter row takes the focus";
        focusRow(c, "conta", "5121.BT");
        QShortcut* f2 = c.findChild<QShortcut*>("scF2");
        // Inside the act a failed ASSERT leaves just the lambda. The window then stays open, the
        // handler answers "cancelled", and the check on the picked row fails as well.
        ASSERT_NE(f2, nullptr);
        EXPECT_EQ(f2->key(), QKeySequence(Qt::Key_F2));
        // The signal is emitted directly, so the test does not depend on the window having
        // keyboard focus.
        emit f2->activated();
    }});
    const std::optional<PickedRow> row = pick({win::TfrmConta, {.conts = "512%"}});
    ASSERT_TRUE(row) << "F2 presses Ok";
    EXPECT_EQ(row->value("conts").asString(), "5121");
    EXPECT_EQ(row->value("conta").asString(), "5121.BT");
    EXPECT_EQ(c.vContsCondition(), 0) << "the pick's pattern ends with the pick";
    // cannot enter edit state
    EXPECT_ANY_THROW(c.ds().edit());
    // The refused edit must leave the dataset browsing; a dataset stuck in edit state would keep
    // its window from closing.
    EXPECT_EQ(c.ds().state(), DsState::Browse);
}

TEST_F(MasterWindows, AccountHelperFiltersByPatternAndCurrencyInOneCall) {
    operateInOrder({[](Form& f) {
        auto& c = static_cast<TfrmConta&>(f);
        EXPECT_EQ(shown(c, "conta"), QStringList({"401", "401.EUR"}));
        okOn("conta", "401.EUR")(f);
    }});
    // The act set up above runs inside this call. Pattern and currency apply together: 401% keeps
    // the supplier accounts, and EUR keeps 401.EUR beside 401, which is in Lei.
    const auto chosen = TfrmConta::alege("401%", "EUR");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->conts, "401");
    EXPECT_EQ(chosen->conta, "401.EUR");
    EXPECT_EQ(chosen->moneda, "EUR");
    // accounts in Lei are offered with any currency; others are not
    operateInOrder({[](Form& f) {
        // Of the five accounts that 512% matches, 5124.BRD.EUR falls out because its currency is
        // neither USD nor Lei. The other four stay.
        EXPECT_EQ(shown(static_cast<TfrmConta&>(f), "conta"),
                  QStringList({"5121.BCR", "5121.BT", "5121.ING", "5121.TREZ"}));
        f.close();
    }});
    EXPECT_FALSE(TfrmConta::alege("512%", "USD"));
    // the next caller starts from the whole chart
    auto& c = form<TfrmConta>();
    c.showForm();
    // 4111.EUR matches neither of the two patterns used before nor the currency USD, so its
    // presence shows that both parts of the filter are gone.
    EXPECT_TRUE(shown(c, "conta").contains("4111.EUR"));
    EXPECT_TRUE(shown(c, "conta").contains("707"));
}

TEST_F(MasterWindows, EitherAccountButtonCopiesThePairAndLeavesTheRowInEdit) {
    auto& loc = form<TfrmLoc>();
    loc.showForm();
    for (const char* button : {"conts_gest", "conta_gest"}) {
        focusRow(loc, "loc", "ADMINISTRATIV");
        // A different account is chosen for each button, so the second round cannot pass on values
        // left by the first. 371.MAG also has differing codes in the two columns, which shows that
        // the synthetic one is copied and not repeated from the analytic one.
        operateInOrder({okOn("conta", QString(button) == "conts_gest" ? "371.MAG" : "345")});
        ASSERT_TRUE(loc.runPicker(button));
        EXPECT_EQ(loc.ds().state(), DsState::Edit);
        const bool first = QString(button) == "conts_gest";
        EXPECT_EQ(loc.ds().asString("conts_gest"), first ? "371" : "345");
        EXPECT_EQ(loc.ds().asString("conta_gest"), first ? "371.MAG" : "345");
        // Puts the row back and ends the edit, so the second button starts from the same stored
        // row and from browse state.
        loc.ds().cancel();
    }
    // the same through the helper, for windows of other areas
    Dataset& d = loc.ds();
    focusRow(loc, "loc", "VANZARI");
    operateInOrder({okOn("conta", "707")});
    ASSERT_TRUE(TfrmConta::alegeIn(d, "conts_gest", "conta_gest", "70%"));
    EXPECT_EQ(d.asString("conts_gest"), "707");
    EXPECT_EQ(d.asString("conta_gest"), "707");
    EXPECT_TRUE(d.isEditing());
    // The helper only fills the row and leaves it in edit; storing is up to the caller. Until this
    // post the database still has the old account.
    d.post();
    EXPECT_EQ(db().scalar("select conta_gest from loc where loc = 'VANZARI'").asString(), "707");
}

TEST_F(MasterWindows, FixedAccountListShowsOnlyTheCallersFunction) {
    operateInOrder({[](Form& f) {
        auto& w = static_cast<TfrmCont_fix_spec&>(f);
        // The pattern includes the words before the percent sign, so "Decontari in curs de
        // clarificare" stays out although it also speaks of "curs".
        EXPECT_EQ(shown(w, "functionalitate_conts"),
                  QStringList({"Diferente de curs favorabile", "Diferente de curs nefavorabile"}));
        okOn("functionalitate_conts", "Diferente de curs nefavorabile")(f);
    }});
    const auto c = TfrmCont_fix_spec::alege("Diferente de curs %");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->conts, "665");
    EXPECT_EQ(c->conta, "665");
}

// ---------------------------------------------------------------- bank accounts and cash desks

TEST_F(MasterWindows, AccountsForbiddenToTheOperatorAreNeitherShownNorOffered) {
    ts.profile().gEmitent = "MARIA";
    auto& b = form<TfrmEu_Banca>();
    b.showForm();
    EXPECT_FALSE(shown(b, "banca").contains("ING Bank"));
    // The operator QIR sees five bank accounts and MARIA four: the forbidden one is missing and
    // nothing else.
    EXPECT_EQ(shown(b, "banca").size(), 4);
    // nor as a pick from the work points
    auto& pl = form<TfrmEu_punct_lucru>();
    pl.showForm();
    focusRow(pl, "eu_punct_lucru", "MAGAZIN CENTRU");
    operateInOrder({[&](Form& f) {
        // The work points window opens the same list object that is already in use here, so the
        // operator's restriction has to hold in its role as pick list as well.
        EXPECT_EQ(&f, static_cast<Form*>(&b));
        EXPECT_FALSE(shown(b, "banca").contains("ING Bank"));
        okOn("banca", "BRD")(f);
    }});
    ASSERT_TRUE(pl.runPicker("banca_pl"));
    // One pick fills both the bank and the account number, and both come from the same row. A bank
    // name by itself would not say which account is meant.
    EXPECT_EQ(pl.ds().asString("banca_pl"), "BRD");
    EXPECT_EQ(pl.ds().asString("cont_banca_pl"), "RO09BRDE080SV12345678000");
    pl.ds().cancel();
    // a change of the forbidden list shows at the next showing
    db().execScript("delete from emitent_eu_banca_interzis where emitent = 'MARIA'");
    b.close();
    b.showForm();
    EXPECT_TRUE(shown(b, "banca").contains("ING Bank"));
    ts.profile().gEmitent = "QIR";
    // A forbidden entry names operator, bank and account number, so it bars one account and not
    // the bank as a whole.
    db().execScript("insert into emitent_eu_banca_interzis values ('QIR', 'BCR', 'RO79RNCB0082004567890001')");
    b.close();
    // The list is closed and shown again because the restriction is applied at a showing. The same
    // window object now serves another operator, so nothing of the earlier one may stay.
    b.showForm();
    EXPECT_FALSE(shown(b, "banca").contains("BCR"));
}

TEST_F(MasterWindows, AWrongIbanIsReportedOnceAndCanStillBePosted) {
    auto& b = form<TfrmEu_Banca>();
    b.showForm();
    b.ds().append();
    EXPECT_EQ(b.ds().asString("eu_punct_lucru"), "SEDIUL CENTRAL") << "the operator's work point";
    b.ds().setValue("banca", "ING Bank");
    // The check runs as soon as the value is set, before any post. This number differs from the
    // valid one used further down in its check digits alone, 53 in place of 52.
    b.ds().setValue("cont_banca", "RO53INGB0000999900123456");
    EXPECT_EQ(dlg.messages, QStringList({"IBAN-ul introdus este incorect!"}));
    b.ds().setValue("moneda", "Lei");
    EXPECT_EQ(dlg.messages.size(), 1) << "only the account is checked";
    b.ds().post();
    // The message is a warning: the row is stored with the number exactly as it was typed.
    EXPECT_EQ(db().scalar("select count(*) from eu_banca where cont_banca = 'RO53INGB0000999900123456'").asInt(), 1);
    // a valid one passes in silence, with spaces and lower case
    b.ds().append();
    b.ds().setValue("banca", "ING Bank");
    b.ds().setValue("cont_banca", "ro52 ingb 0000 9999 0012 3456");
    // Still the one message from the first number; the list was not cleared in between, so a
    // second warning would make it two.
    EXPECT_EQ(dlg.messages.size(), 1);
    b.ds().cancel();
}

TEST_F(MasterWindows, NewAccountOrCashDeskOfAnOperatorWithoutWorkPointHasNone) {
    // Stands for an operator with no work point assigned. The default copied into a new row is
    // then null, not an empty text.
    ts.profile().gEuPunctLucru = Value();
    auto& b = form<TfrmEu_Banca>();
    b.showForm();
    b.ds().append();
    EXPECT_TRUE(b.ds().isNull("eu_punct_lucru"));
    b.ds().cancel();
    auto& c = form<TfrmCasa>();
    c.showForm();
    c.ds().append();
    EXPECT_TRUE(c.ds().isNull("eu_punct_lucru"));
    c.ds().setValue("casa", "Casa Noua");
    c.ds().post();
    // Read back from the database, because the null has to survive the post and the table has to
    // accept it.
    EXPECT_TRUE(db().scalar("select eu_punct_lucru is null from casa where casa = 'Casa Noua'").asBool());
}

TEST_F(MasterWindows, MovingACashDeskOrAccountToAnotherWorkPointNeedsTheRight) {
    struct Case {
        std::function<TCodeListWindow&()> open;
        const char* key;
        const char* row;
    };
    const Case cases[] = {{w<TfrmCasa>(), "casa", "Casa Lei"}, {w<TfrmEu_Banca>(), "banca", "Banca Transilvania"}};
    for (const Case& c : cases) {
        // The refused round comes first and leaves the row as it was; the allowed round cancels
        // its change. Both start from the stored work point, SEDIUL CENTRAL.
        for (bool right : {false, true}) {
            ts.profile().gDaNuSchimbarePL = right;
            dlg.messages.clear();
            TCodeListWindow& win = c.open();
            win.showForm();
            focusRow(win, c.key, c.row);
            // The act is queued in both rounds. If the picker refuses before a list opens, the act
            // stays unused and the next call replaces it.
            operateInOrder({okOn("eu_punct_lucru", "ATELIER SERVICE")});
            // The picker's return value says whether a row was taken over, so it has to equal the
            // right itself.
            EXPECT_EQ(win.runPicker("eu_punct_lucru"), right) << c.key;
            if (right) {
                EXPECT_TRUE(dlg.messages.isEmpty());
                EXPECT_EQ(win.ds().state(), DsState::Edit);
                EXPECT_EQ(win.ds().asString("eu_punct_lucru"), "ATELIER SERVICE");
                win.ds().cancel();
            } else {
                EXPECT_EQ(dlg.messages, QStringList({"Sunteti utilizator fara drept schimbare punct de lucru!"}));
                EXPECT_EQ(win.ds().state(), DsState::Browse) << "not put into edit state";
                EXPECT_EQ(win.ds().asString("eu_punct_lucru"), "SEDIUL CENTRAL");
            }
            win.close();
        }
    }
    // the work-point buttons of locations copy without asking for the right
    ts.profile().gDaNuSchimbarePL = false;
    dlg.messages.clear();
    auto& m = form<TfrmMagazie>();
    m.showForm();
    focusRow(m, "magazie", "MP");
    operateInOrder({okOn("eu_punct_lucru", "ATELIER SERVICE")});
    // The same picker name as above, in a window where the right plays no part: it succeeds with
    // the right switched off and without a message.
    EXPECT_TRUE(m.runPicker("eu_punct_lucru"));
    EXPECT_TRUE(dlg.messages.isEmpty());
    m.ds().cancel();
}

TEST_F(MasterWindows, WorkPointPeriodsFollowTheCurrentWorkPoint) {
    auto& pl = form<TfrmEu_punct_lucru>();
    pl.showForm();
    focusRow(pl, "eu_punct_lucru", "MAGAZIN CENTRU");
    ASSERT_TRUE(pl.dsPerioade().isActive());
    EXPECT_EQ(pl.dsPerioade().recordCount(), 1);
    EXPECT_EQ(pl.dsPerioade().asDate("data_incep_covid"), QDate(2020, 3, 16));
    focusRow(pl, "eu_punct_lucru", "SEDIUL CENTRAL");
    // Moving the focus in the main list is enough to reload the periods. The count goes from 1 to
    // 0 without a call on the detail dataset.
    EXPECT_EQ(pl.dsPerioade().recordCount(), 0);
    // Changed after the window was opened and before the append, so the new period shows that its
    // operator is read when the row is created.
    ts.profile().gEmitent = "MARIA";
    pl.dsPerioade().append();
    // The new period takes its work point from the row focused in the main list. Without it the
    // period would belong to no work point.
    EXPECT_EQ(pl.dsPerioade().asString("eu_punct_lucru"), "SEDIUL CENTRAL");
    EXPECT_EQ(pl.dsPerioade().asString("emitent"), "MARIA");
    pl.dsPerioade().setValue("data_incep_covid", QDate(2021, 1, 4));
    pl.dsPerioade().post();
    EXPECT_EQ(db().scalar("select emitent from eu_punct_lucru_perioade_covid where eu_punct_lucru = 'SEDIUL CENTRAL'")
                  .asString(),
              "MARIA");
    // the settlement account by either button fills both columns
    operateInOrder({okOn("conta", "482.MAG")});
    ASSERT_TRUE(pl.runPicker("conta_decontari"));
    EXPECT_EQ(pl.ds().asString("conts_decontari"), "482");
    EXPECT_EQ(pl.ds().asString("conta_decontari"), "482.MAG");
    pl.ds().cancel();
}

TEST_F(MasterWindows, BankListSearchesItsKeyOnlyAndPicksTheCentralBank) {
    auto& b = form<TfrmBanca>();
    b.showForm();
    EXPECT_EQ(b.findChild<QGroupBox*>()->title(), " Caut Banca ");
    EXPECT_EQ(b.searchCombo(), nullptr);
    EXPECT_EQ(b.focusTarget(), b.searchEdit());
    // The text is matched at the start of the name and in any case. CEC Bank and ING Bank hold a
    // "b" further on and are left out; Banca Romaneasca starts with one but is retired.
    b.setSearchText("b");
    EXPECT_EQ(shown(b, "banca"), QStringList({"BCR", "BRD", "Banca Transilvania"})) << "any case, active rows";
    // The underscore stands for any one character: BRD fits b_d, while BCR fails on its third
    // letter.
    b.setSearchText("b_d");
    EXPECT_EQ(shown(b, "banca"), QStringList({"BRD"}));
    // The search is cleared first because the filter b_d hides ING Bank, and focusRow() would
    // report it as not shown.
    b.setSearchText("");
    focusRow(b, "banca", "ING Bank");
    operateInOrder({okOn("banca_centrala", "Trezoreria Statului")});
    ASSERT_TRUE(b.runPicker("banca_centrala"));
    EXPECT_EQ(b.ds().state(), DsState::Edit) << "not posted";
    EXPECT_EQ(b.ds().asString("banca_centrala"), "Trezoreria Statului");
    b.ds().cancel();
    // a list of another area that is not (yet) there says so
    if (!isAvailable(win::TfrmLocalitate)) {
        // The missing list surfaces as an exception; runGuarded() puts it in the error dialog and
        // returns false. The row must still be browsing afterwards, so the picker may not start an
        // edit before it knows the list exists.
        EXPECT_FALSE(runGuarded([&] { b.runPicker("localit"); }));
        ASSERT_FALSE(dlg.errors.isEmpty());
        EXPECT_EQ(dlg.lastError(), "Fereastra TfrmLocalitate nu este disponibila.");
        EXPECT_EQ(b.ds().state(), DsState::Browse);
    }
}

// ---------------------------------------------------------------- warehouses

TEST_F(MasterWindows, DuplicateCodeOrOwnParentReachesTheErrorDialogWithTheRowPending) {
    auto& m = form<TfrmMagazie>();
    m.showForm();
    navButton(m, grid::NavInsert)->click();
    m.ds().setValue("magazie", "MP");
    // Posted with the navigator's button and not through the dataset, so that the refusal takes
    // the operator's road and ends in the dialog.
    navButton(m, grid::NavPost)->click();
    ASSERT_EQ(dlg.errors.size(), 1);
    // A refused insert keeps what was typed, so the operator can correct the code and post again.
    // The test has to cancel it before moving to another row.
    EXPECT_EQ(m.ds().state(), DsState::Insert) << "still in insert";
    m.ds().cancel();

    focusRow(m, "magazie", "MAG");
    m.ds().edit();
    // MAG1 lies below MAG, so this would close the loop MAG, MAG1, MAG. Setting the value is
    // accepted; the refusal comes with the post.
    m.ds().setValue("magazie_sup", "MAG1");
    navButton(m, grid::NavPost)->click();
    ASSERT_EQ(dlg.errors.size(), 2);
    // the trigger's own text is what the operator reads, not a generic one
    EXPECT_EQ(dlg.lastError(), "Ierarhie circulara: \"MAG\" nu poate avea ca superior pe \"MAG1\" (magazie)");
    EXPECT_EQ(m.ds().state(), DsState::Edit);
    m.ds().cancel();
    // closing over a pending row is refused
    m.ds().edit();
    // No value was changed after edit(), so the edit state alone is enough to keep the window
    // open.
    m.close();
    EXPECT_TRUE(m.isVisible());
    EXPECT_EQ(dlg.lastMessage(), "Apasati Commit sau RollBack..");
    m.ds().cancel();
}

// ---------------------------------------------------------------- persons

TEST_F(MasterWindows, IssuersListSwitchesToEveryCommissionAgentForGood) {
    auto& e = form<TfrmEmitent>();
    e.showForm();
    EXPECT_FALSE(shown(e, "emitent").contains("ELENA RUSU"));
    // The button changes the query of the shared window object. That is why the later close and
    // show still gives the agents: the object is hidden and shown again, not built anew.
    e.findChild<QPushButton*>("btnComisionari")->click();
    EXPECT_EQ(shown(e, "emitent"), QStringList({"ANA AGENT", "ELENA RUSU"})) << dlg.errors.join(";").toStdString();
    e.close();
    e.showForm();
    EXPECT_EQ(shown(e, "emitent"), QStringList({"ANA AGENT", "ELENA RUSU"})) << "kept until the program ends";
}

TEST_F(MasterWindows, PersonAddedThroughTheCardAppearsAtTheListsNextShowing) {
    auto& e = form<TfrmEmitent>();
    e.showForm();
    // The act plays the operator in the person card, which the "btnAdauga" button opens modally.
    // It stores through the card's own dataset, and the click returns after the card has closed.
    operateInOrder({[](Form& f) {
        auto& card = static_cast<TfrmEmitentForma&>(f);
        Dataset& d = card.dsEmitent();
        d.append();
        d.setValue("emitent", "NOU");
        d.setValue("este_emitent", true);
        d.setValue("eu_punct_lucru", "SEDIUL CENTRAL");
        d.post();
        f.close();
    }});
    e.findChild<QPushButton*>("btnAdauga")->click();
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join(";").toStdString();
    // The list under the card still has the rows it loaded before; the new person comes in when
    // the next showing runs the query again.
    EXPECT_FALSE(shown(e, "emitent").contains("NOU"));
    e.close();
    e.showForm();
    EXPECT_TRUE(shown(e, "emitent").contains("NOU"));
}

TEST_F(MasterWindows, PersonPickListCannotChangeRowsAndOffersAgentsOnRequest) {
    auto& p = form<TfrmEmitenti>();
    p.showForm();
    // Any of the three steps may be the one that refuses; the test leaves open which. What counts
    // is that the sequence does not get through, and the row count below confirms it in the
    // database.
    EXPECT_ANY_THROW({
        p.ds().append();
        p.ds().setValue("emitent", "X");
        p.ds().post();
    });
    // Depending on where the refusal happened, a new row may be pending. It has to be dropped, or
    // the close below would be refused.
    if (p.ds().isEditing()) p.ds().cancel();
    EXPECT_EQ(db().scalar("select count(*) from emitent where emitent = 'X'").asInt(), 0);
    p.close();
    operateInOrder({[&](Form& f) {
        EXPECT_EQ(shown(p, "emitent"), QStringList({"ANA AGENT", "ELENA RUSU"}));
        okOn("emitent", "ELENA RUSU")(f);
    }});
    const std::optional<PickedRow> agent = pick({win::TfrmEmitenti, {.commissionAgentsOnly = true}});
    ASSERT_TRUE(agent);
    EXPECT_EQ(agent->value("emitent").asString(), "ELENA RUSU");
    p.showForm();
    // Six rows again, against two during the pick: here the restriction to agents belongs to the
    // single request, unlike the button of TfrmEmitent, which switches its list for good.
    EXPECT_EQ(shown(p, "emitent").size(), 6) << "the list's own query is back after the pick";
}

// The dividend partner of an own bank account is picked through the partner
// list, whose "Ok" opens the partner card on the chosen row.
TEST_F(MasterWindows, DividendPartnerIsPickedThroughThePartnerList) {
    auto& b = form<TfrmEu_Banca>();
    b.showForm();
    // The picker writes into the current row, so the list must have one before it is run.
    ASSERT_FALSE(b.ds().isEmpty());
    operateInOrder({[](Form& f) {
        // The reference cast throws if another window was opened, so a wrong list cannot be
        // operated by mistake. Just one act is queued, so a second modal window during this pick
        // would fail the test.
        auto& l = dynamic_cast<TfrmPartener&>(f);
        l.setSearch("beta", "partener", TfrmPartener::Potrivire::Inceput);
        l.cauta();
        l.pressOk();
    }});
    ASSERT_TRUE(b.runPicker("partener_dividende"));
    EXPECT_EQ(b.ds().value("partener_dividende").asString(), "BETA METAL SA");
    EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("; ").toStdString();
    b.ds().post();
    // Exactly one account has the partner, so the post changed the current row and no other.
    EXPECT_EQ(db().scalar("select count(*) from eu_banca where partener_dividende = 'BETA METAL SA'").asInt(), 1);

    // Cancel leaves the row as it was
    operateInOrder({[](Form& f) { f.reject(); }});
    // A cancelled list makes the picker return false. The partner stored just before has to stay,
    // as an empty choice must not clear it.
    EXPECT_FALSE(b.runPicker("partener_dividende"));
    EXPECT_EQ(b.ds().value("partener_dividende").asString(), "BETA METAL SA");
}

TEST_F(MasterWindows, CardPickingTheDefaultBankAccountFillsBankAndAccount) {
    auto& card = form<TfrmEmitentForma>();
    card.showForm();
    // The card edits whichever row is current, so it is moved to MARIA first. Without that row the
    // picks below would change another person.
    ASSERT_TRUE(card.dsEmitent().locate("emitent", Value("MARIA")));
    operateInOrder({okOn("banca", "BCR")});
    ASSERT_TRUE(card.pickFor("banca_eu_default"));
    EXPECT_EQ(card.dsEmitent().state(), DsState::Edit);
    EXPECT_EQ(card.findChild<QLineEdit*>("banca_eu_default")->text(), "BCR");
    // The account number is shown beside the bank although only the bank's button was used; both
    // edits are filled from the one chosen row.
    EXPECT_EQ(card.findChild<QLineEdit*>("cont_banca_eu_default")->text(), "RO79RNCB0082004567890001");
    // a click anywhere in a field of the second panel opens its list
    auto* dest = card.findChild<QLineEdit*>("magazie_dest_default");
    operateInOrder({okOn("magazie", "SRV")});
    // A press at (3, 3), near the corner of the field, stands for a click anywhere in it.
    // sendEvent() delivers it at once, so the list has been opened and answered when the call
    // returns.
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(3, 3), dest->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dest, &click);
    EXPECT_EQ(dest->text(), "SRV");
    // typed fields go to the row as typed
    auto* functie = card.findChild<QLineEdit*>("functie");
    functie->setText("Casier");
    // setText() does not emit textEdited, which Qt keeps for typing by the user. The signal is
    // emitted by hand so that the text reaches the row.
    emit functie->textEdited("Casier");
    card.findChild<QCheckBox*>("da_nu_adaugare_articol")->click();
    card.dsEmitent().post();
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join(";").toStdString();
    // Joining the four columns checks the whole post in one comparison. In SQL a null in any of
    // them makes the joined text null, so one missing value is enough to fail it.
    EXPECT_EQ(db().scalar("select cont_banca_eu_default || '/' || magazie_dest_default || '/' || functie || '/' || "
                          "da_nu_adaugare_articol from emitent where emitent = 'MARIA'")
                  .asString(),
              "RO79RNCB0082004567890001/SRV/Casier/true");
}

TEST_F(MasterWindows, OperatorPasswordIsSetAsAHashAfterBeingTypedTwice) {
    auto& card = form<TfrmEmitentForma>();
    card.showForm();
    ASSERT_TRUE(card.dsEmitent().locate("emitent", Value("MARIA")));
    auto* shownPw = card.findChild<QLineEdit*>("operator_parola");
    EXPECT_EQ(shownPw->echoMode(), QLineEdit::Password);
    EXPECT_NE(shownPw->text(), "maria") << "never the password itself";
    // Kept as the reference for the steps that must change nothing and for the one that must.
    const QString before = db().scalar("select operator_parola from emitent where emitent = 'MARIA'").asString();

    // typed differently the second time: nothing changes
    answerTexts({QString("Noua-1"), QString("Noua-2")});
    card.schimbaParola();
    EXPECT_EQ(db().scalar("select operator_parola from emitent where emitent = 'MARIA'").asString(), before);
    // cancelled: nothing changes, no message
    dlg.messages.clear();
    // A single cancelled answer is queued, for the first prompt. Cancelling is a choice and not a
    // mistake, hence no message is expected, and so the earlier ones are cleared first.
    answerTexts({std::nullopt});
    card.schimbaParola();
    EXPECT_TRUE(dlg.messages.isEmpty());

    dlg.masked = 0;
    answerTexts({QString("Noua-1"), QString("Noua-1")});
    card.schimbaParola();
    // An empty queue means both prompts took their answer; one left over would mean the repetition
    // was not asked.
    EXPECT_TRUE(dlg.textAnswers.isEmpty());
    EXPECT_EQ(dlg.masked, 2) << "typed twice into the masked box";
    // No post comes between the change and this query, so schimbaParola() itself has to write the
    // new value.
    const QString stored = db().scalar("select operator_parola from emitent where emitent = 'MARIA'").asString();
    EXPECT_NE(stored, before);
    EXPECT_FALSE(stored.contains("Noua-1"));
    // The hash is not compared with an expected text but tried through the verifying function. The
    // new password has to pass and the old one has to fail, so the change replaces the password.
    EXPECT_TRUE(db().scalar("select o_emitent_verifica_parola('MARIA', 'Noua-1')").asBool());
    EXPECT_FALSE(db().scalar("select o_emitent_verifica_parola('MARIA', 'maria')").asBool());
    // Eight asterisks for a password of six characters: the mask is a fixed text and does not show
    // the length.
    EXPECT_EQ(shownPw->text(), "********");
    // never in a message either
    for (const QString& m : dlg.messages) EXPECT_FALSE(m.contains("Noua-1"));
}

TEST_F(MasterWindows, MailPasswordIsStoredWithTheDeploymentKeyOnly) {
    auto& card = form<TfrmEmitentForma>();
    card.showForm();
    ASSERT_TRUE(card.dsEmitent().locate("emitent", Value("QIR")));
    // no key configured: refused before anything is asked
    qputenv("QIR_SECRET_KEY_FILE", "/nonexistent/rivizuvoz-secret.key");
    // No answers are queued, since the missing key has to be noticed before the first prompt. The
    // operator is not made to type a password that cannot be stored.
    EXPECT_FALSE(runGuarded([&] { card.schimbaParolaEmail(); }));
    ASSERT_EQ(dlg.errors.size(), 1);
    EXPECT_TRUE(dlg.firstError().startsWith("Cheia de criptare a parolelor nu este configurata"));
    EXPECT_TRUE(db().scalar("select em_outgoing_email_psw is null from emitent where emitent = 'QIR'").asBool());

    // The file variable still names the missing file, so this also shows that a key given directly
    // is enough.
    qputenv("QIR_SECRET_KEY", "cheia-implementarii");
    answerTexts({QString("Smtp#2026"), QString("Smtp#2026")});
    card.schimbaParolaEmail();
    const QByteArray stored = db().scalar("select em_outgoing_email_psw from emitent where emitent = 'QIR'").asBytes();
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains("Smtp#2026"));
    EXPECT_EQ(card.findChild<QLineEdit*>("em_outgoing_email_psw")->text(), "********");
    // Reads the key from the environment and the stored bytes through the given connection, and
    // gives the password back in full. It needs no card, as the call on the class shows.
    EXPECT_EQ(TfrmEmitentForma::parolaEmail(db(), "QIR"), "Smtp#2026");
    qputenv("QIR_SECRET_KEY", "alta-cheie");
    // The key changed between two calls and the second fails, so it is looked up at each call and
    // not kept from the first. The stored bytes remain as they were.
    EXPECT_THROW(TfrmEmitentForma::parolaEmail(db(), "QIR"), DbError);
    // posting the card's other fields leaves both secrets alone
    const QString hash = db().scalar("select operator_parola from emitent where emitent = 'QIR'").asString();
    // The card shows a mask in place of both secrets. If a post wrote every displayed field back,
    // the asterisks would replace the hash and the encrypted password.
    card.setField("functie", Value("Director"));
    card.dsEmitent().post();
    EXPECT_EQ(db().scalar("select operator_parola from emitent where emitent = 'QIR'").asString(), hash);
    // Compared byte for byte with the value stored earlier, so even encrypting the same password
    // again would be noticed if it gave other bytes.
    EXPECT_EQ(db().scalar("select em_outgoing_email_psw from emitent where emitent = 'QIR'").asBytes(), stored);
}

} // namespace
