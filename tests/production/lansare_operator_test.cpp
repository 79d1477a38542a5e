// The launch window as the operator uses it: the vouchers issued the way the
// window shows when "&Continua" is pressed (a choice changed while the check
// is open counts), "Verificare" and the plan generation listing the handover
// lines without a structure in their own window, the launch list of the
// operator's work point, the search's filter and counter, the launch card's
// labels. Ends with the ledger check.
#include "app/MenuFixture.h"
#include "app/door/WindowRegistry.h"
#include "core/Result.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "production/FrmLansare.h"
#include "support/FakeDialogs.h"
#include "support/LedgerCheck.h"
#include "support/OperatorSteps.h"
#include "support/SessionWait.h"
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <functional>

using namespace qir;
using qir::test::MenuDbTest;

namespace {

class LansareOperator : public MenuDbTest {
protected:
    void SetUp() override {
        MenuDbTest::SetUp();
        db().execScript(R"(
insert into com_int (com_int) values ('CI-L2') on conflict do nothing;
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, moneda, curs)
values ('2026-12-01', 'NIR', 'NL1', 'QIR', 'QIR', 'MP', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret)
values ('2026-12-01', 'NIR', 'NL1', 1, 'Agregat frigorific AF-1', 'BUC', 5, 400);
select o_stoc_scad('2026-12-01', 'NIR', 'NL1');
insert into lans (data_lansare, data_pentru_care_se_lanseaza, emitent, eu_punct_lucru) values
  ('2026-12-03 09:00:00', '2026-12-03', 'QIR', 'SEDIUL CENTRAL'),
  ('2026-12-04 09:00:00', '2026-12-04', 'QIR', 'ATELIER SERVICE');
insert into lans_prod (data_lansare, scv, produs, cant_lans, com_int) values
  ('2026-12-03 09:00:00', 1, 'Frigider FR-200', 1, 'CI-2026-003'),
  ('2026-12-03 09:00:00', 2, 'Frigider FR-200', 1, 'CI-L2');
)");
    }
    void TearDown() override {
        if (!HasFatalFailure()) {
            const QStringList v = test::ledgerViolations(db());
            EXPECT_TRUE(v.isEmpty()) << v.join("\n").toStdString();
        }
        MenuDbTest::TearDown();
    }
    QString scalar(const QString& sql) { return db().exec(sql).value(0, 0).asString(); }
    static bool click(QWidget& w, const char* name) {
        auto* b = w.findChild<QAbstractButton*>(name);
        if (!b || !b->isVisible() || !b->isEnabled()) return false;
        QTest::mouseClick(b, Qt::LeftButton);
        return true;
    }
    static QRadioButton* radio(TfrmLansare& l, const QString& text) {
        for (QRadioButton* r : l.findChildren<QRadioButton*>())
            if (r->text() == text) return r;
        return nullptr;
    }
    // The launches and their lines as one text, to see that a refusal changed nothing.
    QString launchState() {
        return scalar("select string_agg(concat_ws('|', l.data_lansare, l.data_emitere_bon is not null, p.scv, "
                      "p.produs, trim_scale(p.cant_lans), p.com_int, p.data_emitere_bon is not null), ';' "
                      "order by l.data_lansare, p.scv) from lans l left join lans_prod p using (data_lansare)");
    }
    struct Refusal {
        const char* name;
        QString sql;
        QString text;
    };
    // Each statement is refused with its text and leaves the launches and the ledger as they were.
    void expectEachRefused(std::initializer_list<Refusal> cases) {
        const QString before = launchState();
        for (const Refusal& c : cases) {
            SCOPED_TRACE(c.name);
            try {
                db().execCommand(c.sql);
                ADD_FAILURE() << "accepted";
            } catch (const DbError& e) {
                EXPECT_EQ(e.message(), c.text);
            }
            EXPECT_EQ(launchState(), before);
            EXPECT_TRUE(test::ledgerViolations(db()).isEmpty());
        }
    }
    test::FakeDialogs dlg;
};

// "Individual" chosen while the check is shown is what the vouchers follow.
TEST_F(LansareOperator, TheVouchersFollowTheChoiceShownWhenContinuing) {
    TfrmLansare& l = form<TfrmLansare>();
    l.showForm();
    l.cauta(QDate(2026, 12, 1));
    ASSERT_TRUE(l.dsLans().locate("data_lansare", Value(QDateTime(QDate(2026, 12, 3), QTime(9, 0)))));
    l.setVoucherDate(QDate(2026, 12, 3));
    ASSERT_TRUE(l.collective());
    ASSERT_TRUE(click(l, "BitBtn1"));
    auto* check = existingForm<TfrmVerificareLansare>();
    ASSERT_NE(check, nullptr);
    ASSERT_TRUE(check->isVisible()) << dlg.messages.join("|").toStdString();
    QRadioButton* individual = radio(l, "Individual");
    ASSERT_NE(individual, nullptr);
    QTest::mouseClick(individual, Qt::LeftButton);
    ASSERT_FALSE(l.collective());
    ASSERT_TRUE(click(*check, "Button1"));
    EXPECT_EQ(dlg.messages.value(0), "Bonurile au fost create!") << dlg.messages.join("|").toStdString();
    // one voucher per line: individual
    EXPECT_EQ(scalar("select count(*) from doc where tip_doc = 'BC' and data_expediere = '2026-12-03 09:00:00'"), "2");
    EXPECT_FALSE(l.collective());
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("|").toStdString();
}

// "Verificare" lists the operated handover lines of the period whose article
// has no structure, in their window, whatever they are; the generation of a
// plan from such notes shows the same window and generates nothing.
TEST_F(LansareOperator, HandoverLinesWithoutStructureInTheirWindow) {
    TfrmLansare& l = form<TfrmLansare>();
    l.showForm();
    auto* from = l.findChild<QDateEdit*>("DateTimePicker2");
    auto* to = l.findChild<QDateEdit*>("DateTimePicker3");
    ASSERT_TRUE(from && to);
    from->setDate(QDate(2026, 12, 1));
    to->setDate(QDate(2026, 12, 31));
    ASSERT_TRUE(click(l, "Button2"));
    auto* verif = existingForm<TfrmProductie_VerifNpProdus>();
    ASSERT_NE(verif, nullptr);
    EXPECT_TRUE(verif->isVisible());
    EXPECT_EQ(verif->ds().recordCount(), 0);
    EXPECT_EQ(verif->windowTitle(), "Articole din Note de Predare  care nu sunt in tabela Produse:");
    verif->close();
    EXPECT_FALSE(verif->ds().isActive());

    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, moneda, curs)
values ('2026-12-10', 'NP', 'NPV1', 'QIR', 'QIR', 'MP', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) values
  ('2026-12-10', 'NP', 'NPV1', 1, 'Frigider FR-200', 'BUC', 1, 900),
  ('2026-12-10', 'NP', 'NPV1', 2, 'Cablu alimentare 3x1.5', 'M', 2, 5);
select o_stoc_scad('2026-12-10', 'NP', 'NPV1');
)");
    const QString launches = scalar("select count(*) from lans");
    ASSERT_TRUE(click(l, "Button1"));
    ASSERT_TRUE(verif->isVisible());
    EXPECT_EQ(verif->ds().recordCount(), 1);
    EXPECT_EQ(verif->ds().asString("articol"), "Cablu alimentare 3x1.5");
    EXPECT_EQ(verif->ds().asString("nr_doc"), "NPV1");
    EXPECT_EQ(scalar("select count(*) from lans"), launches);
    EXPECT_FALSE(dlg.messages.contains("S-a generat planul de lansare cnf. notelor de predare!"));
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("|").toStdString();
}

// The launches of the operator's work point only when he has one and may not
// change it; the search lists the same, filters and counts.
TEST_F(LansareOperator, WorkPointFilterSearchFilterAndCounter) {
    struct Case {
        QString point;
        bool mayChange;
        int launches;
    };
    for (const Case& c : {Case{"ATELIER SERVICE", false, 1}, Case{"ATELIER SERVICE", true, 2}, Case{{}, false, 2}}) {
        SCOPED_TRACE(c.point.toStdString() + (c.mayChange ? " may change" : ""));
        profile().gEuPunctLucru = c.point.isEmpty() ? Value() : Value(c.point);
        profile().gDaNuSchimbarePL = c.mayChange;
        TfrmLansare& l = form<TfrmLansare>();
        l.cauta(QDate(2026, 12, 1));
        EXPECT_EQ(l.dsLans().recordCount(), c.launches);
        EXPECT_EQ(l.counterText(), QString("Inreg. 1 din %1").arg(c.launches));
        TfrmLansare_Cauta& s = form<TfrmLansare_Cauta>();
        s.showForm();
        s.setFrom(QDate(2026, 12, 1));
        ASSERT_TRUE(click(s, "btnCauta"));
        EXPECT_EQ(s.dsCauta().recordCount(), c.launches);
        EXPECT_EQ(s.counterText(), QString("Inreg. 1 din %1").arg(c.launches));
        s.close();
    }
    // the filter over the chosen field: the rows whose value begins with the text
    TfrmLansare_Cauta& s = form<TfrmLansare_Cauta>();
    s.showForm();
    s.setFrom(QDate(2026, 12, 1));
    ASSERT_TRUE(click(s, "btnCauta"));
    auto* field = s.findChild<QComboBox*>("cbFiltru");
    auto* box = s.findChild<QLineEdit*>("edFiltru");
    ASSERT_TRUE(field && box);
    EXPECT_EQ(field->currentText(), "EuPunctLucru"); // the column's header, its field kept as data
    EXPECT_EQ(field->currentData().toString(), "eu_punct_lucru");
    QTest::keyClicks(box, "ATEL");
    auto* grid = s.findChild<grid::GridWidget*>("gridLansCauta");
    ASSERT_EQ(grid->grid().rowCount(), 1);
    EXPECT_EQ(grid->grid().cell(0, grid->grid().columnIndex("eu_punct_lucru")).asString(), "ATELIER SERVICE");
    EXPECT_EQ(s.counterText(), "Inreg. 1 din 1");
    box->clear();
    EXPECT_EQ(grid->grid().rowCount(), 2);
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("|").toStdString();
}

// The launch card: its labelled boxes show the current launch; the help.
TEST_F(LansareOperator, TheLaunchCardIsLabelled) {
    TfrmLansare& l = form<TfrmLansare>();
    l.showForm();
    l.cauta(QDate(2026, 12, 1));
    QStringList labels;
    for (QLabel* lb : l.findChildren<QLabel*>()) labels << lb->text();
    for (const char* t : {"*Data:", "*DataPtCareSeLanseaza:", "Emitent:", "PunctLucru:", "DataEmitereNP:"})
        EXPECT_TRUE(labels.contains(t)) << t;
    auto* point = l.findChild<QLineEdit*>("DBEdit3");
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->text(), "SEDIUL CENTRAL");
    EXPECT_TRUE(point->isReadOnly());
    auto* target = l.findChild<QDateEdit*>("cxDBDateEdit2");
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->date(), QDate(2026, 12, 3));
    l.dsLans().next();
    EXPECT_EQ(point->text(), "ATELIER SERVICE");
    auto* help = l.findChild<QAbstractButton*>("labelQIRhelp");
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->text(), "help");
}

// A launch or a line left in edit or insert holds the launch window open
// with its own text, the edit kept as typed and nothing written; once the
// edit is saved or dropped the window closes, and closes both lists.
TEST_F(LansareOperator, ClosingIsRefusedOverAPendingLaunchOrLineEdit) {
    struct Case {
        const char* name;
        std::function<void(TfrmLansare&)> pending;
        std::function<bool(TfrmLansare&)> kept; // the pending value still held
    };
    const Case cases[] = {
        {"launch edited",
         [](TfrmLansare& l) {
             l.dsLans().edit();
             l.dsLans().setValue("data_pentru_care_se_lanseaza", QDate(2026, 12, 9));
         },
         [](TfrmLansare& l) { return l.dsLans().asDate("data_pentru_care_se_lanseaza") == QDate(2026, 12, 9); }},
        {"launch inserted", [](TfrmLansare& l) { l.dsLans().append(); },
         [](TfrmLansare& l) { return l.dsLans().asString("emitent") == "QIR"; }},
        {"line edited",
         [](TfrmLansare& l) {
             l.dsLans_Prod().edit();
             l.dsLans_Prod().setValue("cant_lans", Decimal(7));
         },
         [](TfrmLansare& l) { return compare(l.dsLans_Prod().value("cant_lans").asDecimal(), Decimal(7)) == 0; }},
        {"line inserted", [](TfrmLansare& l) { l.dsLans_Prod().append(); },
         [](TfrmLansare& l) { return l.dsLans_Prod().asInt("scv") == 3; }},
    };
    const QString stored = "select string_agg(data_lansare::text || '/' || data_pentru_care_se_lanseaza::text, ',' "
                           "order by data_lansare) || ' ' || (select string_agg(scv || ':' || trim_scale(cant_lans), "
                           "',' order by data_lansare, scv) from lans_prod) from lans";
    const QString before = scalar(stored);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlg.messages.clear();
        TfrmLansare& l = form<TfrmLansare>();
        l.showForm();
        l.cauta(QDate(2026, 12, 1));
        ASSERT_TRUE(l.dsLans().locate("data_lansare", Value(QDateTime(QDate(2026, 12, 3), QTime(9, 0)))));
        ASSERT_TRUE(l.dsLans_Prod().isActive());
        ASSERT_EQ(l.dsLans_Prod().recordCount(), 2);
        c.pending(l);
        Dataset& edited = QString(c.name).startsWith("launch") ? l.dsLans() : l.dsLans_Prod();
        ASSERT_TRUE(edited.isEditing());
        l.close();
        EXPECT_EQ(dlg.messages, QStringList{"Tastati Comit sau RollBack.."});
        EXPECT_TRUE(l.isVisible());
        EXPECT_TRUE(edited.isEditing());
        EXPECT_TRUE(c.kept(l));
        EXPECT_EQ(scalar(stored), before);
        // dropped, the window closes with both lists
        edited.cancel();
        l.close();
        EXPECT_FALSE(l.isVisible());
        EXPECT_FALSE(l.dsLans().isActive());
        EXPECT_FALSE(l.dsLans_Prod().isActive());
        EXPECT_EQ(dlg.messages.size(), 1);
    }
    EXPECT_EQ(scalar(stored), before);
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("|").toStdString();
}

// The focus moved off the line grid while a line is pending comes back to
// the grid with the guard's text, the edit kept; leaving "DataEmitereNP:"
// with the launch pending shows the same text. Nothing pending: no text.
TEST_F(LansareOperator, LeavingTheLineGridOrTheNoteDateWithAPendingEdit) {
    TfrmLansare& l = form<TfrmLansare>();
    l.showForm();
    l.cauta(QDate(2026, 12, 1));
    ASSERT_TRUE(l.dsLans().locate("data_lansare", Value(QDateTime(QDate(2026, 12, 3), QTime(9, 0)))));
    QApplication::setActiveWindow(&l);
    auto* lines = l.findChild<grid::GridWidget*>("gridLansProd");
    auto* emitent = l.findChild<QLineEdit*>("DBEdit1");
    auto* dataNP = l.findChild<QLineEdit*>("DBEdit2");
    ASSERT_TRUE(lines && emitent && dataNP);
    const QString stored = "select string_agg(scv || ':' || trim_scale(cant_lans), ',' order by scv) from lans_prod";
    const QString before = scalar(stored);

    // nothing pending: the focus moves freely
    lines->view()->setFocus();
    emitent->setFocus();
    EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("|").toStdString();
    EXPECT_TRUE(emitent->hasFocus());

    // a line being edited: back to the grid, the edit kept
    lines->view()->setFocus();
    l.dsLans_Prod().edit();
    l.dsLans_Prod().setValue("cant_lans", Decimal(7));
    emitent->setFocus();
    EXPECT_EQ(dlg.messages, QStringList{"Tastati Commit sau RollBack"});
    EXPECT_TRUE(lines->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == lines);
    ASSERT_TRUE(l.dsLans_Prod().isEditing());
    EXPECT_EQ(compare(l.dsLans_Prod().value("cant_lans").asDecimal(), Decimal(7)), 0);
    EXPECT_EQ(scalar(stored), before);
    l.dsLans_Prod().cancel();

    // the launch being edited: leaving the note's date says so
    dlg.messages.clear();
    dataNP->setFocus();
    l.dsLans().edit();
    l.dsLans().setValue("data_pentru_care_se_lanseaza", QDate(2026, 12, 9));
    emitent->setFocus();
    EXPECT_EQ(dlg.messages, QStringList{"Tastati Commit sau RollBack"});
    EXPECT_TRUE(l.dsLans().isEditing());
    l.dsLans().cancel();
    dataNP->setFocus();
    emitent->setFocus();
    EXPECT_EQ(dlg.messages.size(), 1);
    l.close();
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("|").toStdString();
}

// A launch whose vouchers consumed its materials and whose handover note
// hands its products over is neither deleted nor moved, and its stamped
// lines are neither changed nor deleted: each refusal names the documents
// and changes nothing. The window's delete ("Stergeti inregistrarea?"
// answered yes) and a line's quantity typed and saved show the refusal.
TEST_F(LansareOperator, ALaunchThatIssuedItsDocumentsIsNeitherDeletedNorChanged) {
    const QString launch = "'2026-12-03 09:00:00'";
    const QString bc =
        scalar("select string_agg(tip_doc || ' nr ' || nr_doc || ' din 03.12.2026', ', ' order by nr_doc) "
               "from o_productie_lansare(" +
               launch + ", 'QIR', true, '2026-12-03')");
    ASSERT_FALSE(bc.isEmpty());
    const QString np = scalar("select 'NP nr ' || ve_nr || ' din 04.12.2026' from o_productie_genereaza_np(" + launch +
                              ", 'QIR', '2026-12-04')");
    ASSERT_FALSE(np.isEmpty());
    const QString docs = bc + ", " + np;
    const QString lansare = "Lansarea din 03.12.2026 09:00:00 are documentele emise " + docs + ", nu se poate ";
    const QString pozitia = "a lansarii din 03.12.2026 09:00:00 are documentele emise " + docs + ", nu se poate ";
    expectEachRefused({
        {"the launch deleted", "delete from lans where data_lansare = " + launch, lansare + "sterge"},
        {"the launch moved",
         "update lans set data_lansare = data_lansare + interval '1 hour' where data_lansare = " + launch,
         lansare + "modifica"},
        {"the note's stamp cleared", "update lans set data_emitere_bon = null where data_lansare = " + launch,
         lansare + "modifica"},
        {"a stamped line's quantity", "update lans_prod set cant_lans = 99 where scv = 1 and data_lansare = " + launch,
         "Pozitia 1 " + pozitia + "modifica"},
        {"a stamped line's product", "update lans_prod set produs = 'Frigider FR-200', com_int = null where scv = 2",
         "Pozitia 2 " + pozitia + "modifica"},
        {"a line's stamp cleared", "update lans_prod set data_emitere_bon = null where scv = 2",
         "Pozitia 2 " + pozitia + "modifica"},
        {"a stamped line deleted", "delete from lans_prod where scv = 2 and data_lansare = " + launch,
         "Pozitia 2 " + pozitia + "sterge"},
    });
    // what does not feed the documents stays writable
    db().execCommand("update lans_prod set obs_txt = 'verificat' where scv = 1");
    db().execCommand("update lans set data_pentru_care_se_lanseaza = '2026-12-05' where data_lansare = " + launch);

    // the window: the launch's delete answered yes, then a line's quantity typed and saved
    TfrmLansare& l = form<TfrmLansare>();
    l.showForm();
    l.cauta(QDate(2026, 12, 1));
    ASSERT_TRUE(l.dsLans().locate("data_lansare", Value(QDateTime(QDate(2026, 12, 3), QTime(9, 0)))));
    auto* launches = l.findChild<grid::GridWidget*>("gridLans");
    auto* lines = l.findChild<grid::GridWidget*>("gridLansProd");
    ASSERT_TRUE(launches && lines);
    QToolButton* del = test::navButton(*launches, grid::NavDelete);
    ASSERT_TRUE(del && del->isEnabled());
    dlg.answers.enqueue(true);
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_EQ(dlg.questions.value(0), "Stergeti inregistrarea?");
    EXPECT_EQ(dlg.errors.value(0), lansare + "sterge") << dlg.errors.join("|").toStdString();
    EXPECT_EQ(scalar("select count(*) from lans where data_lansare = " + launch), "1");

    dlg.errors.clear();
    const int row = test::shownRowOf(*lines, "scv", "1");
    ASSERT_GE(row, 0);
    const QModelIndex idx = test::cellIndex(*lines, row, "cant_lans");
    lines->view()->setCurrentIndex(idx);
    lines->view()->edit(idx);
    QWidget* ed = lines->view()->indexWidget(idx);
    ASSERT_TRUE(ed);
    QLineEdit* box = qobject_cast<QLineEdit*>(ed);
    if (!box) box = ed->findChild<QLineEdit*>();
    ASSERT_TRUE(box);
    box->selectAll();
    QTest::keyClicks(box, "99");
    QTest::keyClick(box, Qt::Key_Return); // the cell committed: the row is being edited
    QToolButton* post = test::navButton(*lines, grid::NavPost);
    ASSERT_TRUE(post);
    EXPECT_TRUE(post->isEnabled());
    QTest::mouseClick(post, Qt::LeftButton);
    EXPECT_EQ(dlg.errors.value(0), "Pozitia 1 " + pozitia + "modifica")
        << dlg.errors.join("|").toStdString() << " / " << dlg.messages.join("|").toStdString();
    if (l.dsLans_Prod().isEditing()) l.dsLans_Prod().cancel();
    EXPECT_EQ(scalar("select trim_scale(cant_lans) from lans_prod where scv = 1 and data_lansare = " + launch), "1");
    EXPECT_EQ(scalar("select count(*) from lans_prod where data_lansare = " + launch), "2");
}

// The vouchers of a launch are being issued while a second operator deletes
// the launch: the deletion waits for the issue and, once it is committed,
// is refused naming the vouchers; the launch and its lines stay.
TEST_F(LansareOperator, ALaunchDeletedWhileItsVouchersAreIssuedWaitsAndIsRefused) {
    auto holder = newConnection();
    auto other = newConnection();
    const int otherPid = test::backendPid(*other);
    holder->execCommand("begin");
    const QString bc = holder
                           ->scalar("select string_agg(tip_doc || ' nr ' || nr_doc || ' din 03.12.2026', ', ' "
                                    "order by nr_doc) from o_productie_lansare('2026-12-03 09:00:00', 'QIR', true, "
                                    "'2026-12-03')")
                           .asString();
    ASSERT_FALSE(bc.isEmpty());
    test::SessionThread del([&] { other->execCommand("delete from lans where data_lansare = '2026-12-03 09:00:00'"); });
    EXPECT_TRUE(test::waitsForLock(db(), otherPid, del.finished()));
    holder->execCommand("commit");
    EXPECT_EQ(del.join().value_or("(accepted)"),
              "Lansarea din 03.12.2026 09:00:00 are documentele emise " + bc + ", nu se poate sterge");
    EXPECT_EQ(scalar("select count(*) from lans_prod where data_lansare = '2026-12-03 09:00:00' "
                     "and data_emitere_bon is not null"),
              "2");
}

// The collective vouchers of a target date hold the launches they were
// issued for as a launch's own vouchers do: named among its holders, the
// launch is neither deleted (a second operator's delete waits for the issue
// and is then refused; the grid's delete answered yes is refused) nor moved,
// nor its stamped lines changed, each refusal naming the voucher. Once the
// voucher's stock operation is cancelled the launch holds no consumption
// and goes; the voucher, the launch's while it exists, is cancelled after.
TEST_F(LansareOperator, ACollectiveVoucherHoldsTheLaunchesItWasIssuedFor) {
    const QString launch = "'2026-12-03 09:00:00'";
    auto holder = newConnection();
    auto other = newConnection();
    const int otherPid = test::backendPid(*other);
    holder->execCommand("begin");
    const Result issued = holder->exec("select * from o_productie_lansare_bc_cumulat_loc('2026-12-03', 'QIR')");
    ASSERT_EQ(issued.rowCount(), 1);
    const QString nr = issued.value(0, "nr_doc").asString();
    const QString bc = "BC nr " + nr + " din 03.12.2026";
    test::SessionThread del([&] { other->execCommand("delete from lans where data_lansare = " + launch); });
    EXPECT_TRUE(test::waitsForLock(db(), otherPid, del.finished()));
    holder->execCommand("commit");
    const QString lansare = "Lansarea din 03.12.2026 09:00:00 are documentele emise " + bc + ", nu se poate ";
    const QString pozitia = "a lansarii din 03.12.2026 09:00:00 are documentele emise " + bc + ", nu se poate ";
    EXPECT_EQ(del.join().value_or("(accepted)"), lansare + "sterge");
    EXPECT_EQ(scalar("select string_agg(concat_ws(' ', rol, operat, denumire), '; ') "
                     "from o_doc_detinatori('2026-12-03', 'Lansare', '09:00:00')"),
              "generare t " + bc);
    // the other launch of another date is not held by it
    EXPECT_EQ(scalar("select count(*) from o_doc_detinatori('2026-12-04', 'Lansare', '09:00:00')"), "0");

    expectEachRefused({
        {"the launch moved",
         "update lans set data_lansare = data_lansare + interval '1 hour' where data_lansare = " + launch,
         lansare + "modifica"},
        {"a stamped line's quantity", "update lans_prod set cant_lans = 99 where scv = 1 and data_lansare = " + launch,
         "Pozitia 1 " + pozitia + "modifica"},
        {"a line's stamp cleared", "update lans_prod set data_emitere_bon = null where scv = 2",
         "Pozitia 2 " + pozitia + "modifica"},
        {"a stamped line deleted", "delete from lans_prod where scv = 2 and data_lansare = " + launch,
         "Pozitia 2 " + pozitia + "sterge"},
    });
    const QString before = launchState();

    // the window: the launch's delete answered yes
    TfrmLansare& l = form<TfrmLansare>();
    l.showForm();
    l.cauta(QDate(2026, 12, 1));
    ASSERT_TRUE(l.dsLans().locate("data_lansare", Value(QDateTime(QDate(2026, 12, 3), QTime(9, 0)))));
    auto* launches = l.findChild<grid::GridWidget*>("gridLans");
    ASSERT_TRUE(launches);
    QToolButton* del2 = test::navButton(*launches, grid::NavDelete);
    ASSERT_TRUE(del2 && del2->isEnabled());
    dlg.answers.enqueue(true);
    QTest::mouseClick(del2, Qt::LeftButton);
    EXPECT_EQ(dlg.questions.value(0), "Stergeti inregistrarea?");
    EXPECT_EQ(dlg.errors.value(0), lansare + "sterge") << dlg.errors.join("|").toStdString();
    EXPECT_EQ(launchState(), before);
    l.close();

    // the voucher's stock operation cancelled: the voucher stays the launch's
    // (neither cancelled nor unlinked while the launch exists), the launch
    // holds no consumption and is deleted; then the voucher is cancelled
    db().execCommand("select o_stoc_scad_anul('QIR'::text, '2026-12-03', 'BC', :n)", {{"n", nr}});
    expectEachRefused({
        {"the voucher cancelled", "update doc set data_anulare = now() where tip_doc = 'BC' and nr_doc = '" + nr + "'",
         "Bonul " + bc + " este emis pentru lansarea din 03.12.2026 09:00:00, nu se poate anula"},
        {"the voucher's link deleted", "delete from lans_doc where nr_doc = '" + nr + "'",
         "Bonul " + bc + " este emis pentru lansarea din 03.12.2026 09:00:00: legatura nu se poate sterge"},
    });
    db().execCommand("delete from lans where data_lansare = " + launch);
    EXPECT_EQ(scalar("select count(*) from lans_doc"), "0");
    db().execCommand("update doc set data_anulare = now() where tip_doc = 'BC' and nr_doc = :n", {{"n", nr}});
    EXPECT_EQ(scalar("select count(*) from o_doc_detinatori('2026-12-03', 'Lansare', '09:00:00')"), "0");
}

} // namespace

// A line's value its column does not take is refused when the operator posts
// it from the line grid's navigator, with a Romanian text naming the column;
// the edit is kept and nothing is written.
TEST_F(LansareOperator, ALineValueTheColumnRefusesIsNamedInRomanian) {
    TfrmLansare& l = form<TfrmLansare>();
    l.showForm();
    l.cauta(QDate(2026, 12, 1));
    ASSERT_TRUE(l.dsLans().locate("data_lansare", Value(QDateTime(QDate(2026, 12, 3), QTime(9, 0)))));
    auto* lines = l.findChild<grid::GridWidget*>("gridLansProd");
    ASSERT_NE(lines, nullptr);
    struct Case {
        const char* field;
        Value value;
        QString text;
    };
    const Case cases[] = {
        {"cant_lans", Value(Decimal(-2)), "Cantitatea lansata (Cantitate) trebuie sa fie pozitiva!"},
        {"cant_lans", Value(Decimal::parse("123456789012345678")), "Valoarea din campul \"Cantitate\" este prea mare!"},
        {"obs_txt", Value(QString(201, QLatin1Char('x'))),
         "Textul din campul \"Observatii\" este prea lung (cel mult 200 caractere)!"},
    };
    const QString stored = "select string_agg(scv || ':' || trim_scale(cant_lans) || ':' || coalesce(obs_txt, ''), ',' "
                           "order by scv) from lans_prod";
    const QString before = scalar(stored);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        ASSERT_GT(l.dsLans_Prod().recordCount(), 0);
        test::navButton(*lines, grid::NavEdit)->click();
        ASSERT_TRUE(l.dsLans_Prod().isEditing());
        l.dsLans_Prod().setValue(c.field, c.value);
        dlg.errors.clear();
        test::navButton(*lines, grid::NavPost)->click();
        ASSERT_EQ(dlg.errors.size(), 1);
        EXPECT_EQ(dlg.errorAt(0).section('\n', 0, 0), c.text);
        EXPECT_TRUE(l.dsLans_Prod().isEditing());
        EXPECT_EQ(scalar(stored), before);
        l.dsLans_Prod().cancel();
    }
}
