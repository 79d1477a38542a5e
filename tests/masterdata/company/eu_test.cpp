// The own company: the card over the single `eu` row (every field group
// edited and saved, pick lists, the REGES panel, the buttons), the audited
// turnover and pro-rata histories, the e-mail texts and the card's lists.
#include "support/PickRoad.h"
#include "support/TestSession.h"
#include "app/services/Traducere.h"
#include "app/door/WindowRegistry.h"
#include "support/WindowStandIns.h"
#include "core/grid/GridWidget.h"
#include "app/families/CodeListWindow.h"
#include "masterdata/codelists/CodeLists.h"
#include "masterdata/company/FrmConfigQirText.h"
#include "masterdata/company/FrmEu.h"
#include "masterdata/company/CompanyCodeLists.h"
#include "masterdata/accounts/AccountCodeLists.h"
#include "support/FakeDialogs.h"
#include "support/TestDb.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace qir;
using qir::test::FakeDialogs;

namespace qir {

// Stand-ins for pick lists of other areas, over tables made in the test's own database.
class TfrmTestSiruta : public TCodeListWindow {
public:
    // The list's description is built by a lambda called on the spot, because the base class needs
    // it complete before this constructor's body runs. The inactive filter is turned off since the
    // table made by the test has just a code and a name, with no column to filter on.
    TfrmTestSiruta()
        : TCodeListWindow([] {
              CodeListSpec s("frmSIRUTA", "SIRUTA", "Siruta", "test_siruta", {"cod_siruta"});
              s.inactiv = InactivFilter::None;
              return s;
          }()) {}
};
// Same construction over the bank table. The account is its key, while the bank's name is an
// ordinary column, and the card takes both from the chosen row.
class TfrmTestEuBanca : public TCodeListWindow {
public:
    TfrmTestEuBanca()
        : TCodeListWindow([] {
              CodeListSpec s("frmEu_Banca", "Banci", "Eu_Banca", "test_eu_banca", {"cont_banca"});
              s.inactiv = InactivFilter::None;
              return s;
          }()) {}
};

} // namespace qir

namespace {

// Each test works on real windows over its own database, then checks the outcome with SQL through
// db(). operate answers the modal lists, audit and euValue read back what was stored, and the fake
// dialogs collect messages and errors so that a test can demand that there were none.
class EuTest : public qir::test::DbTest {
protected:
    qir::test::TestSession ts; // first: outlives the windows
    qir::test::WindowStandIns standIns;
    void SetUp() override {
        DbTest::SetUp();
        // Both connections get the settings of the same database, so what a window saves is found
        // again by the queries of the test.
        ts.session.pgConn.configure(settings());
        ts.session.pgConnGrid.configure(settings());
    }
    // The order matters. The modal handler goes first because it may refer to local variables of a
    // finished test. The windows are destroyed before the connections they read through are
    // closed, and the base class comes last.
    void TearDown() override {
        Form::setModalHandler(nullptr);
        destroyAllForms();
        standIns.restore();
        setTraducere(nullptr);
        ts.session.closeAll();
        DbTest::TearDown();
    }
    // Installs an answer for the modal windows that follow. If the action leaves the window open,
    // the answer is Rejected; if it closed the window, the result set by that closing is passed
    // on. An action can therefore simply press "Ok" or close, without returning a code.
    static void operate(std::function<void(Form&)> act) {
        Form::setModalHandler([act](Form& f) {
            act(f);
            return f.isVisible() ? int(QDialog::Rejected) : f.result();
        });
    }
    long long count(const QString& sql, const Params& p = {}) { return db().exec(sql, p).value(0, 0).asInt64(); }
    // Gives the log entries of one table, oldest first, each as action|details|issuer|work point.
    // The action text ends with the table's name, which is what the filter looks for. A null
    // issuer or work point is made empty, as a null would otherwise wipe out the whole joined
    // line.
    QStringList audit(const QString& table) {
        const Result r = db().exec("select actiune || '|' || obs || '|' || coalesce(emitent, '') || '|' || "
                                   "coalesce(eu_punct_lucru, '') from actiuni_baza_date "
                                   "where actiune like '%' || :t order by id",
                                   Params().set("t", table));
        QStringList out;
        for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asString();
        return out;
    }
    // A column name cannot be passed as a parameter, so it is quoted into the statement. There is
    // no where clause: the table holds a single row.
    Value euValue(const QString& field) { return db().exec("select " + quoteIdent(field) + " from eu").value(0, 0); }

    FakeDialogs dlg;
};

// ---------------------------------------------------------------- histories

TEST_F(EuTest, TurnoverChangesAreAuditedWithTheirValues) {
    TfrmEuCifraAfaceri& w = form<TfrmEuCifraAfaceri>();
    w.showForm();
    // Log entries that exist already are counted first. As the list is ordered by id, cutting off
    // that many from the front leaves exactly the entries made by this test.
    const QStringList before = audit("eu_cifra_afaceri");
    Dataset& d = w.ds();
    d.append();
    d.setValue("data_schimbare_plafon", QDate(2027, 1, 1));
    d.setValue("da_nu_tva_la_incasare", true);
    d.setValue("cifra_afaceri", Value(1500000LL));
    d.post();
    // more than 2^31, every digit kept
    ASSERT_TRUE(d.locate("data_schimbare_plafon", Value(QDate(2025, 1, 1))));
    d.edit();
    d.setValue("cifra_afaceri", Value(5000000123LL));
    d.post();
    ASSERT_TRUE(d.locate("data_schimbare_plafon", Value(QDate(2027, 1, 1))));
    // The delete is logged with the values the row had, so they must be taken before it
    // disappears.
    d.remove();

    // An insert and a change share the same action text; only the delete has its own. The details
    // are the date, the flag and the turnover.
    const QStringList now = audit("eu_cifra_afaceri").mid(before.size());
    EXPECT_EQ(now,
              (QStringList{"adaugare/modificare in eu_cifra_afaceri|01.01.2027 True 1500000|QIR|SEDIUL CENTRAL",
                           "adaugare/modificare in eu_cifra_afaceri|01.01.2025 False 5000000123|QIR|SEDIUL CENTRAL",
                           "stergere in eu_cifra_afaceri|01.01.2027 True 1500000|QIR|SEDIUL CENTRAL"}));
    EXPECT_EQ(w.dataset("dsEuCifraAfaceri"), &w.ds()) << "the partner card reads it by name";
}

TEST_F(EuTest, RefusedChangesLeaveNoAuditAndFailedAuditsUndoTheChange) {
    // Prepares one failure on each side: a trigger refuses deletes from the turnover table, and a
    // check on the log refuses details ending in 77.7. The first fails the change itself, the
    // second the logging of a change that would be accepted on its own.
    db().execScript(R"(
        create function test_refuza_stergere() returns trigger language plpgsql as $$
        begin raise exception 'Randul nu poate fi sters'; end $$;
        create trigger test_refuza before delete on eu_cifra_afaceri
          for each row execute function test_refuza_stergere();
        alter table actiuni_baza_date add constraint test_fara_77 check (obs not like '% 77.7');)");
    TfrmEuCifraAfaceri& ca = form<TfrmEuCifraAfaceri>();
    ca.showForm();
    const int audits = audit("eu_cifra_afaceri").size();
    ASSERT_TRUE(ca.ds().locate("data_schimbare_plafon", Value(QDate(2024, 1, 1))));
    // The trigger raises an exception, so the row stays and the log must not grow.
    EXPECT_THROW(ca.ds().remove(), DbError);
    EXPECT_EQ(audit("eu_cifra_afaceri").size(), audits) << "a refused delete is not logged";
    EXPECT_EQ(count("select count(*) from eu_cifra_afaceri where data_schimbare_plafon = '2024-01-01'"), 1);

    TfrmEuPRORATA& pr = form<TfrmEuPRORATA>();
    pr.showForm();
    const int prAudits = audit("eu_prorata").size();
    pr.ds().append();
    pr.ds().setValue("data_prorata", QDate(2027, 1, 1));
    pr.ds().setValue("prorata", Decimal::parse("77.7"));
    // The pro-rata table accepts 77.7; it is the log entry "01.01.2027 77.7" that breaks the
    // check. Both have to be undone together.
    EXPECT_THROW(pr.ds().post(), DbError);
    EXPECT_EQ(count("select count(*) from eu_prorata where data_prorata = '2027-01-01'"), 0)
        << "a failed audit undoes the change";
    EXPECT_EQ(audit("eu_prorata").size(), prAudits);
    // After the failed post the new row is still being edited with its date, so correcting the
    // value and posting again is enough.
    pr.ds().setValue("prorata", Decimal::parse("88.50"));
    pr.ds().post();
    // The value is logged without trailing zeros: 88.50 becomes 88.5.
    EXPECT_EQ(audit("eu_prorata").mid(prAudits),
              QStringList{"adaugare/modificare in eu_prorata|01.01.2027 88.5|QIR|SEDIUL CENTRAL"});
    // newest first
    pr.ds().refresh();
    // The grid has its own row order, so row 0 of the grid is translated to a dataset row before
    // the date is read.
    EXPECT_EQ(pr.ds().valueAt(pr.grid().datasetRow(0), "data_prorata").asDate(), QDate(2027, 1, 1));
}

// ---------------------------------------------------------------- the card

TEST_F(EuTest, CardShowsTheCompanyAndSavesEveryFieldGroup) {
    TfrmEu& w = form<TfrmEu>();
    w.showForm();
    ASSERT_TRUE(w.dsEu().isActive());
    EXPECT_EQ(qobject_cast<QLineEdit*>(w.editor("eu"))->text(), "RIVIZUVOZ SERVICE SRL");
    EXPECT_EQ(qobject_cast<QLineEdit*>(w.editor("trezoreria_cont"))->text(), "RO33TREZ1315069XXX012345");
    // A lower limit on the bound fields. Without it the loop below would also pass on a card that
    // had lost most of its widgets.
    EXPECT_GE(w.boundWidgets().size(), 85);

    // Every widget gets a new value as the operator would give it.
    QMap<QString, QString> expected; // field -> value as text in the database
    // Numbers the widgets so that neighbouring fields get different values, and a value saved into
    // the wrong column is likely to show.
    int i = 0;
    QStringList skipped;
    for (const auto& [widget, field] : w.boundWidgets()) {
        ++i;
        if (auto* e = qobject_cast<QLineEdit*>(widget)) {
            if (e->isReadOnly()) { // chosen from its pick list (tested below)
                skipped << field;
                continue;
            }
            // The type of the dataset field, and not the kind of widget, tells whether a number or
            // a text is expected, since both are typed into a line edit.
            const FieldType t = w.dsEu().fieldDef(w.dsEu().fieldIndex(field)).type;
            QString text, stored;
            if (t == FieldType::Decimal || t == FieldType::Int || t == FieldType::BigInt) {
                // A single digit from 1 to 9 fits narrow numeric columns too: widget 9 gets 1 and
                // widget 10 gets 2.
                text = QString::number(i % 9 + 1);
                stored = text;
            } else {
                // Cut to the widget's limit, so that the expected text is the one that can really
                // be stored. A third widget bound to telefon would get "V3-telefon".
                text = (QStringLiteral("V%1-").arg(i) + field).left(e->maxLength());
                stored = text;
            }
            e->setFocus();
            // setText neither emits textEdited nor leaves the field marked as modified; it even
            // clears that mark. The mark is therefore set after it and the signals are sent by
            // hand, or the card would not see an operator's edit.
            e->setText(text);
            e->setModified(true);
            emit e->textEdited(text);
            emit e->editingFinished();
            expected[field] = stored;
        } else if (auto* d = qobject_cast<QDateEdit*>(widget)) {
            // The day runs from 1 to 28 and so is valid for any widget number.
            const QDate date(2026, 5, i % 28 + 1);
            d->setDate(date);
            expected[field] = date.toString(Qt::ISODate);
        } else if (auto* c = qobject_cast<QCheckBox*>(widget)) {
            // The box is flipped from its current state, so the stored value is sure to differ
            // from the old one.
            c->setChecked(!c->isChecked());
            expected[field] = c->isChecked() ? "true" : "false";
        } else if (auto* cb = qobject_cast<QComboBox*>(widget)) {
            ASSERT_GE(cb->count(), 2) << field.toStdString();
            const int pick = cb->count() - 1;
            // Setting the index does not emit activated, which Qt keeps for the user's own choice,
            // so it is sent separately. What gets stored is the item's data and not the text
            // shown.
            cb->setCurrentIndex(pick);
            emit cb->activated(pick);
            expected[field] = cb->itemData(pick).toString();
        }
    }
    EXPECT_EQ(w.dsEu().state(), DsState::Edit);
    // a decimal with the workstation's comma
    auto* proc = qobject_cast<QLineEdit*>(w.editor("proc_impozit_profit"));
    // Replaces the digit that the loop gave this field, and the expectation is replaced with it
    // below. No editingFinished is sent here, so the value must reach the database without the
    // field being left.
    proc->setText("16,25");
    proc->setModified(true);
    emit proc->textEdited("16,25");
    expected["proc_impozit_profit"] = "16.25";

    w.findChild<QPushButton*>("navPost")->click();
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
    EXPECT_EQ(w.dsEu().state(), DsState::Browse);
    // The stored values are brought to the form used in expected: decimals without trailing zeros,
    // ISO dates, true or false, and an empty text for null.
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const Value v = euValue(it.key());
        QString got = v.isNull() ? QString() : v.asString();
        if (v.type() == FieldType::Decimal) got = v.asDecimal().normalized().toString();
        if (v.type() == FieldType::Date) got = v.asDate().toString(Qt::ISODate);
        if (v.type() == FieldType::Bool) got = v.asBool() ? "true" : "false";
        EXPECT_EQ(got, it.value()) << it.key().toStdString();
    }
    // the codes with a pick list of this area are not typed
    for (const char* f :
         {"tip_contabilitate", "metoda_stoc", "formula_calcul_co", "formula_calcul_avans_q", "casa_asig_sanatate"})
        EXPECT_TRUE(skipped.contains(f)) << f;
}

TEST_F(EuTest, BadNumbersAreRefusedAndNothingIsSaved) {
    TfrmEu& w = form<TfrmEu>();
    w.showForm();
    const Value before = euValue("proc_impozit_profit");
    auto* e = qobject_cast<QLineEdit*>(w.editor("proc_impozit_profit"));
    e->setText("16 la suta");
    e->setModified(true);
    emit e->textEdited(e->text());
    // The click does not move the focus, so the bad text is met by the save itself.
    w.findChild<QPushButton*>("navPost")->click();
    ASSERT_EQ(dlg.errors.size(), 1);
    EXPECT_TRUE(dlg.errorAt(0).startsWith("Valoare numerica invalida in campul proc_impozit_profit"));
    EXPECT_EQ(euValue("proc_impozit_profit").asDecimal(), before.asDecimal());
    // The row stays in edit after the refusal, so the operator can correct the field. Cancelling
    // then puts the stored number back in place of the bad text.
    EXPECT_TRUE(w.dsEu().isEditing());
    w.findChild<QPushButton*>("navCancel")->click();
    EXPECT_EQ(e->text(), before.asDecimal().normalized().toString());
}

TEST_F(EuTest, PickListsFillTheFieldAndLeaveTheRowInEdit) {
    // The locality codes begin with a zero on purpose: the card's column is numeric, so the zero
    // must vanish on the way. The bank table has one row, which makes it the one picked without a
    // search.
    db().execScript(R"(
        create table test_siruta (cod_siruta varchar(6) primary key, denumire_localitate text);
        insert into test_siruta values ('040198', 'Brasov'), ('054975', 'Cluj-Napoca');
        create table test_eu_banca (banca varchar(100), cont_banca varchar(28) primary key);
        insert into test_eu_banca values ('Trezoreria Cluj', 'RO56TREZ2165069XXX000123');)");
    // Registered under the keys of the real lists, so that the card opens these windows when it
    // asks for those keys. This has to happen before the picks.
    standIns.put<TfrmTestSiruta>(win::TfrmSIRUTA);
    standIns.put<TfrmTestEuBanca>(win::TfrmEu_Banca);

    TfrmEu& w = form<TfrmEu>();
    w.showForm();
    EXPECT_TRUE(qobject_cast<QLineEdit*>(w.editor("cod_siruta"))->isReadOnly());

    // cancelled: nothing changes, the row stays in browse
    operate([](Form& f) { f.close(); });
    EXPECT_FALSE(w.pickField("tip_contabilitate"));
    EXPECT_EQ(w.dsEu().state(), DsState::Browse);

    operate([](Form& f) {
        auto& l = static_cast<TCodeListWindow&>(f);
        // A failed ASSERT only leaves this lambda. The list then stays open, operate answers
        // Rejected and the pick below fails as well.
        ASSERT_TRUE(l.ds().locate("tip_contabilitate", Value("PARTIDA_SIMPLA")));
        l.pressOk();
    });
    ASSERT_TRUE(w.pickField("tip_contabilitate"));
    // The pick puts the row in edit and leaves it there, so several picks can be saved or dropped
    // together.
    EXPECT_EQ(w.dsEu().state(), DsState::Edit);
    EXPECT_EQ(qobject_cast<QLineEdit*>(w.editor("tip_contabilitate"))->text(), "PARTIDA_SIMPLA");
    EXPECT_EQ(euValue("tip_contabilitate").asString(), "PARTIDA_DUBLA") << "not posted by the pick";

    // SIRUTA: the number, not its text
    operate([](Form& f) {
        auto& l = static_cast<TCodeListWindow&>(f);
        ASSERT_TRUE(l.ds().locate("cod_siruta", Value("054975")));
        l.pressOk();
    });
    // The list gives the text 054975; the card keeps the number 54975.
    ASSERT_TRUE(w.pickField("cod_siruta"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(w.editor("cod_siruta"))->text(), "54975");

    // the treasury fills both the bank and the account
    operate([](Form& f) { static_cast<TCodeListWindow&>(f).pressOk(); });
    // One pick fills two fields from the same row, which keeps the bank and its account from
    // drifting apart.
    ASSERT_TRUE(w.pickField("trezoreria"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(w.editor("trezoreria"))->text(), "Trezoreria Cluj");
    EXPECT_EQ(qobject_cast<QLineEdit*>(w.editor("trezoreria_cont"))->text(), "RO56TREZ2165069XXX000123");

    // the REGES codes of the payroll tab, from their browse-only lists
    operate([](Form& f) {
        auto& l = static_cast<TCodeListWindow&>(f);
        ASSERT_TRUE(l.ds().locate("reges_cod_tip_societate", Value("SA")));
        l.pressOk();
    });
    ASSERT_TRUE(w.pickField("reges_cod_tip_societate"));
    // The code is picked for one widget and read from another: both are bound to the same column
    // and must move together.
    EXPECT_EQ(w.findChild<QComboBox*>("cbreges_cod_tip_societate")->currentData().toString(), "SA")
        << "the REGES panel shows the same column";

    // A single post saves all the picks made above.
    w.postRow();
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
    EXPECT_EQ(euValue("tip_contabilitate").asString(), "PARTIDA_SIMPLA");
    EXPECT_EQ(euValue("cod_siruta").asDecimal(), Decimal(54975));
    EXPECT_EQ(euValue("trezoreria").asString(), "Trezoreria Cluj");
    EXPECT_EQ(euValue("trezoreria_cont").asString(), "RO56TREZ2165069XXX000123");
    EXPECT_EQ(euValue("reges_cod_tip_societate").asString(), "SA");
}

TEST_F(EuTest, RegesPanelTogglesAndStartsHidden) {
    TfrmEu& w = form<TfrmEu>();
    w.showForm();
    QGroupBox* p = w.regesPanel();
    EXPECT_FALSE(p->isVisible());
    w.button("Reges")->click();
    EXPECT_TRUE(p->isVisible());
    // above the button, 2 pixels over its top, left edges aligned unless
    // that would put it past the window's right edge
    const QPoint b = w.button("Reges")->mapTo(&w, QPoint(0, 0));
    // With a button at x = 700, a panel 300 wide and a window of 900, the panel starts at 600, so
    // that it ends at the window's edge.
    EXPECT_EQ(p->x(), std::min(b.x(), w.width() - p->width()));
    EXPECT_LE(p->x() + p->width(), w.width());
    EXPECT_GE(p->x(), 0);
    // The panel's bottom lies above the button: a button whose top is at 500 gives a bottom at
    // 498.
    EXPECT_EQ(p->y() + p->height(), b.y() - 2);
    w.button("Reges")->click();
    EXPECT_FALSE(p->isVisible());
    w.button("Reges")->click();
    // The window is closed with the panel open, the case in which a remembered state would bring
    // it back.
    w.close();
    w.showForm();
    EXPECT_FALSE(p->isVisible()) << "hidden at every showing";
    EXPECT_EQ(w.findChild<QComboBox*>("cbreges_cod_tip_angajator")->currentData().toString(), "PersoanaJuridica");
}

TEST_F(EuTest, PendingEditIsRecalledOnActivationButNotAfterItsOwnPick) {
    TfrmEu& w = form<TfrmEu>();
    w.showForm();
    auto* e = qobject_cast<QLineEdit*>(w.editor("telefon"));
    e->setText("0268 000 000");
    // This signal alone is enough to put the row in edit.
    emit e->textEdited(e->text());
    ASSERT_TRUE(w.dsEu().isEditing());
    w.activate();
    EXPECT_EQ(dlg.messages, QStringList{"Apasati Commit sau RollBack.."});
    // no closing check: closing keeps the edit pending
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.dsEu().isEditing());
    // Showing the card again must not read the row anew, as that would lose the pending text.
    w.showForm();
    EXPECT_EQ(e->text(), "0268 000 000");
    w.cancelRow();
    // Cancelling brings back the stored number, which shows that the earlier text had never been
    // saved.
    EXPECT_EQ(e->text(), "0268 415 220");

    // the card activates again as its pick list closes: no message for that
    dlg.messages.clear();
    operate([](Form& f) { static_cast<TCodeListWindow&>(f).pressOk(); });
    ASSERT_TRUE(w.pickField("metoda_stoc"));
    ASSERT_TRUE(w.dsEu().isEditing());
    // The row is pending just as it was at the first activation. What silences the message is the
    // pick that came before.
    w.activate();
    EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("; ").toStdString();
}

TEST_F(EuTest, ButtonsShowTheRelatedWindows) {
    TfrmEu& w = form<TfrmEu>();
    w.showForm();
    w.button("CifraAfaceri")->click();
    // existingForm looks for a window without creating one, so finding it proves that the click
    // did.
    ASSERT_TRUE(existingForm<TfrmEuCifraAfaceri>());
    EXPECT_TRUE(existingForm<TfrmEuCifraAfaceri>()->isVisible());
    w.button("PRORATA")->click();
    EXPECT_TRUE(existingForm<TfrmEuPRORATA>()->isVisible());
    w.button("FunctiiInFirma")->click();
    EXPECT_TRUE(existingForm<TfrmFunctie_tipizat>()->isVisible());
    bool modal = false;
    // The flag changes only if a window was really shown modally. The action does not close it, so
    // operate answers Rejected and the button's handler can go on.
    operate([&](Form& f) { modal = f.objectName().isEmpty() || qobject_cast<TfrmConfigQirText*>(&f); });
    w.button("ConfigurareQIR")->click();
    EXPECT_TRUE(modal);
    // windows of other areas not built yet are told, not crashed into
    if (!isAvailable(win::TfrmEu_punct_lucru)) {
        w.button("PuncteLucru")->click();
        EXPECT_EQ(dlg.errors.value(0), "Fereastra TfrmEu_punct_lucru nu este disponibila.");
    }
}

TEST_F(EuTest, FunctionHoldersAreNamedButNotAddedOrDeleted) {
    TfrmFunctie_tipizat& w = form<TfrmFunctie_tipizat>();
    w.showForm();
    EXPECT_FALSE(w.okButton()->isVisible());
    for (QToolButton* t : w.gridWidget().findChildren<QToolButton*>()) {
        // The navigator buttons are told apart by the number kept in their navButton property, not
        // by caption or order.
        const uint b = t->property("navButton").toUInt();
        if (b == grid::NavInsert || b == grid::NavDelete) EXPECT_FALSE(t->isVisible());
    }
    EXPECT_TRUE(w.grid().column("functie")->readOnly);
    ASSERT_TRUE(w.ds().locate("functie", Value("Casier")));
    // The name can be changed although the function it belongs to is locked, and rows can neither
    // be added nor removed.
    w.ds().edit();
    w.ds().setValue("nume_prenume", "Marin Ioana");
    w.ds().post();
    EXPECT_EQ(db().exec("select nume_prenume from functie_tipizat where functie = 'Casier'").value(0, 0).asString(),
              "Marin Ioana");
}

TEST_F(EuTest, EmailTextsAreEditedAndSaved) {
    TfrmConfigQirText& w = form<TfrmConfigQirText>();
    w.showForm();
    QPlainTextEdit* m = w.memo("text_body_mail_op_pl");
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->toPlainText().startsWith("Buna ziua,"));
    m->setPlainText("Stimate partener,\natasat gasiti OP-ul.");
    // Changing the text from code is enough to start the edit; no key has to be pressed.
    EXPECT_TRUE(w.isEditing());
    w.postRow();
    EXPECT_EQ(db().exec("select text_body_mail_op_pl from config_qir").value(0, 0).asString(),
              "Stimate partener,\natasat gasiti OP-ul.");
    m->setPlainText("altceva");
    w.cancelRow();
    // The cancel goes back to the text saved a moment ago and not to the one loaded when the
    // window opened.
    EXPECT_EQ(m->toPlainText(), "Stimate partener,\natasat gasiti OP-ul.");
}

// ---------------------------------------------------------------- the lists

struct ListCase {
    KeyOf<PickList> name;
    // A function and not a window, because the parameters are built when the tests are registered,
    // before any fixture or connection exists. The window is created inside the test that calls
    // it.
    std::function<TCodeListWindow&()> open;
    const char* key;
    // A code that must be in the list; in spite of the name it may stand on any row.
    const char* first;
    bool editable;
};

// Combining the fixture with the parameter interface gives each list its own test, with a fresh
// set-up and tear-down.
class CompanyList : public EuTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(CompanyList, OpensAndPicks) {
    const ListCase& c = GetParam();
    TCodeListWindow& w = c.open();
    w.showForm();
    ASSERT_GT(w.grid().rowCount(), 0);
    bool found = false;
    // All the rows are searched, each translated from the grid's order to the dataset's.
    for (int r = 0; r < w.grid().rowCount(); ++r)
        found = found || w.ds().valueAt(w.grid().datasetRow(r), c.key).asString() == c.first;
    EXPECT_TRUE(found) << c.first;
    EXPECT_EQ(!w.codeListSpec().readOnly, c.editable);
    // Closed first because the pick below shows the same window again, this time modally.
    w.close();
    // The number returned by chooseRow is dropped here: operate works out the answer from whether
    // the window was closed.
    operate([&](Form& f) { test::chooseRow(c.key, c.first)(f); });
    const std::optional<PickedRow> row = w.pickRow({});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(c.key).asString(), c.first);
}

// The lambdas state their return type because a deduced one would lose the reference and try to
// copy the window. The last argument names each test after its window key, so a failure tells
// which list it concerns; these names must differ from one another.
INSTANTIATE_TEST_SUITE_P(
    Eu, CompanyList,
    ::testing::Values(
        ListCase{win::TfrmTip_Contabilitate, []() -> TCodeListWindow& { return form<TfrmTip_Contabilitate>(); },
                 "tip_contabilitate", "PARTIDA_DUBLA", true},
        ListCase{win::TfrmMetoda_Stoc, []() -> TCodeListWindow& { return form<TfrmMetoda_Stoc>(); }, "metoda_stoc",
                 "CMP", true},
        ListCase{win::TfrmFormulaCalcul_CO, []() -> TCodeListWindow& { return form<TfrmFormulaCalcul_CO>(); },
                 "formula_calcul_co", "MEDIE_3_LUNI", false},
        ListCase{win::TfrmFormulaCalcul_Avans, []() -> TCodeListWindow& { return form<TfrmFormulaCalcul_Avans>(); },
                 "formula_calcul_avans_q", "SUMA_FIXA", false},
        ListCase{win::TfrmCasa_asig_sanatate, []() -> TCodeListWindow& { return form<TfrmCasa_asig_sanatate>(); },
                 "casa_asig_sanatate", "BV", true},
        ListCase{win::TfrmRegesFormaOrganizare, []() -> TCodeListWindow& { return form<TfrmRegesFormaOrganizare>(); },
                 "reges_cod_forma_organizare", "PersoanaJuridica", false},
        ListCase{win::TfrmRegesTipSocietate, []() -> TCodeListWindow& { return form<TfrmRegesTipSocietate>(); },
                 "reges_cod_tip_societate", "SRL", false},
        ListCase{win::TfrmRegesFormaProprietate, []() -> TCodeListWindow& { return form<TfrmRegesFormaProprietate>(); },
                 "reges_cod_forma_proprietate", "Privata", false}),
    [](const ::testing::TestParamInfo<ListCase>& i) { return std::string(i.param.name.name); });

// ---------------------------------------------------------------- demo

// The demo company's fiscal code and treasury IBAN carry valid check digits.
TEST_F(EuTest, DemoCompanyHasValidFiscalCodeAndIban) {
    QString cui = euValue("cod_cci").asString();
    // The country prefix takes no part in the check digit.
    if (cui.startsWith("RO")) cui = cui.mid(2);
    ASSERT_GE(cui.size(), 2);
    const QString key = "753217532";
    // The code without its last digit is padded with zeros to nine places so that each digit meets
    // its weight. For 124, the body 000000012 gives 1 * 3 + 2 * 2 = 7, then 70 % 11 = 4, which is
    // the last digit.
    const QString body = cui.left(cui.size() - 1).rightJustified(9, '0');
    int sum = 0;
    for (int i = 0; i < 9; ++i) sum += body[i].digitValue() * key[i].digitValue();
    int check = sum * 10 % 11;
    // A remainder of 10 does not fit in one digit and counts as 0.
    if (check == 10) check = 0;
    EXPECT_EQ(check, cui.right(1).toInt()) << cui.toStdString();
    // eu_cui keeps the bare number, without the prefix that cod_cci may carry.
    EXPECT_EQ(euValue("eu_cui").asString(), cui);

    const QString iban = euValue("trezoreria_cont").asString();
    ASSERT_EQ(iban.size(), 24);
    // The IBAN check moves the country code and check digits to the end, replaces letters by
    // numbers from A = 10 to Z = 35, and expects the whole number to leave 1 when divided by 97.
    const QString moved = iban.mid(4) + iban.left(4);
    int rest = 0;
    for (QChar ch : moved) {
        const int v = ch.isDigit() ? ch.digitValue() : ch.toUpper().unicode() - 'A' + 10;
        // Only the remainder is carried along, as the full number would not fit in an int. A
        // letter adds two digits, so the remainder is shifted by 100: with 5 so far, R = 27 gives
        // 527 % 97 = 42.
        rest = (v >= 10 ? rest * 100 + v : rest * 10 + v) % 97;
    }
    EXPECT_EQ(rest, 1) << iban.toStdString();
}

} // namespace
