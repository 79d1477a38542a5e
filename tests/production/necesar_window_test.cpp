// The needs of an internal order from the menu to the voucher: the search
// window opened by its menu entry, the editor's products loaded from the
// client orders, the needs generated, the materials reserved (the issue
// dialog answered), a voucher issued and the cancellation refused while it
// exists; then the launch of the same order checked and issued, the note
// handed over and post-calculated. Ends with the ledger check.
#include "support/PickRoad.h"
#include "app/MenuFixture.h"
#include "app/door/WindowRegistry.h"
#include "app/families/CodeListWindow.h"
#include "app/families/QueryWindow.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include <QPushButton>
#include "core/report/ReportEngine.h"
#include "core/Result.h"
#include "production/FrmCosturi.h"
#include "production/FrmLansare.h"
#include "production/FrmNecesar.h"
#include "support/FakeDialogs.h"
#include "support/FakeShell.h"
#include "app/windows/FrmExportGrid.h"
#include "app/windows/FrmGridStyle.h"
#include "app/families/GridButtons.h"
#include "support/LedgerCheck.h"
#include "support/PdfText.h"
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QTemporaryDir>
#include <QTreeWidgetItemIterator>
#include <memory>

using namespace qir;
using qir::test::MenuDbTest;
using qir::test::pdfText;

namespace {

// Shared ground for the tests of this file. Each test starts from the rows seeded in SetUp and
// ends with the ledger check in TearDown. The tests read dlg.messages by position, so one more
// message anywhere in a flow shifts the index of those expected after it.
class NecesarWindows : public MenuDbTest {
protected:
    // The base is set up first, because the profile, the connection and db() are used right after
    // it. The seed orders 2 refrigerators for CI-2026-003 and receives 5 aggregates, with
    // o_stoc_scad called once the receipt has its line. NEC1 is inserted as a bare header: the
    // tests that need lines under it must generate them.
    void SetUp() override {
        MenuDbTest::SetUp();
        dm->pgConn.configure(settings());
        profile().gMagazieSursaDefault = "MP";
        profile().gMagazieDestDefault = "REZ";
        // a client order of the internal order, the aggregates in stock
        db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, moneda, curs, com_int)
values ('2026-12-01', 'Cmd_C', 'CT1', 'QIR', 'QIR', 'MP', 'Lei', 1, 'CI-2026-003');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret)
values ('2026-12-01', 'Cmd_C', 'CT1', 1, 'Frigider FR-200', 'BUC', 2, 2000);
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, moneda, curs)
values ('2026-12-01', 'NIR', 'NT1', 'QIR', 'QIR', 'MP', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret)
values ('2026-12-01', 'NIR', 'NT1', 1, 'Agregat frigorific AF-1', 'BUC', 5, 400);
select o_stoc_scad('2026-12-01', 'NIR', 'NT1');
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, magazie_dest, moneda, curs, com_int)
values ('2026-12-02', 'NecCom', 'NEC1', 'QIR', 'QIR', 'MP', 'REZ', 'Lei', 1, 'CI-2026-003');
)");
    }
    // The ledger check is left out after a fatal failure, since an ASSERT that ends a test halfway
    // may leave documents half made and the violations would hide the real cause. It has to come
    // before the base's TearDown, as it still reads the database.
    void TearDown() override {
        if (!HasFatalFailure()) {
            const QStringList v = test::ledgerViolations(db());
            EXPECT_TRUE(v.isEmpty()) << v.join("\n").toStdString();
        }
        MenuDbTest::TearDown();
    }
    // First cell of the first row, as text. Numbers are therefore compared as strings, which is
    // why the expected counts are written "1" or "2".
    QString scalar(const QString& sql) { return db().exec(sql).value(0, 0).asString(); }
    // Flattens a dataset into one string, rows joined by ';' and columns by '/', in the dataset's
    // current order. An empty value leaves nothing between its separators, so a line ending in
    // "/2/" has an empty last column.
    QString linesOf(Dataset& ds, const QStringList& cols) {
        QStringList out;
        for (int i = 0; i < ds.recordCount(); ++i) {
            QStringList row;
            for (const QString& c : cols) {
                QString v = ds.valueAt(i, c).asString();
                // decimals without their trailing zeros
                if (QRegularExpression("^-?\\d+\\.\\d+$").match(v).hasMatch()) {
                    while (v.endsWith('0')) v.chop(1);
                    // Takes off the point left when all the decimals were zeros: "2.000" becomes
                    // "2." and then "2", while "1.50" stops at "1.5". The pattern is anchored and
                    // asks for a decimal point, so "200" keeps its zeros and "Cablu alimentare
                    // 3x1.5" is not touched.
                    if (v.endsWith('.')) v.chop(1);
                }
                row << v;
            }
            out << row.join('/');
        }
        return out.join(';');
    }
    // The issue dialog answered with Ok on its proposal, or cancelled.
    void answerIssue(bool ok, QString* proposed = nullptr) {
        // The handler outlives this call, so the string behind the pointer must live until the
        // dialog has been answered. The proposed number is read before answering, hence also when
        // the dialog is cancelled. The cast is by reference: any other modal form arriving here
        // throws instead of being answered by mistake.
        Form::setModalHandler([=](Form& f) {
            auto& d = dynamic_cast<TfrmENIR&>(f);
            if (proposed) *proposed = d.nrNir();
            return ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
    }
    // Collects the messages and errors shown during a test. Reading with value(n) gives an empty
    // string when there are fewer messages, so a missing one fails the comparison instead of
    // stopping the run.
    test::FakeDialogs dlg;
};

TEST_F(NecesarWindows, FromTheMenuToTheVoucher) {
    for (const char* e : {"Necesar de Materiale pe Comanda", "Plan Lansare", "Antecalculatie Pret",
                          "Calcul Pret pe Produs", "Calcul Pret pe Comanda"})
        EXPECT_FALSE(TfrmMenuProductie::entriesWithoutWindow().contains(e)) << e;
    TfrmMenuProductie& menu = openMenu();
    clickMenu(menu, "Necesar de Materiale pe Comanda");
    auto* cauta = existingForm<TfrmNecesarCauta>();
    ASSERT_NE(cauta, nullptr);
    ASSERT_TRUE(cauta->isVisible());
    // NEC1 is dated 2 December, inside the period. The client order and the receipt of the seed
    // fall in the same month, so a count of 1 also shows that the search leaves other document
    // types out.
    cauta->setPeriod(QDate(2026, 12, 1), QDate(2026, 12, 31));
    cauta->cauta();
    ASSERT_EQ(cauta->dsDocCauta().recordCount(), 1);
    cauta->editeaza();
    TfrmNecesarComanda& ed = form<TfrmNecesarComanda>();
    ASSERT_TRUE(ed.hasDocument());
    EXPECT_EQ(ed.key().nrDoc, "NEC1");

    // products from the client orders of the internal order
    TfrmNecesarProduse& prod = form<TfrmNecesarProduse>();
    prod.showForm();
    runGuarded([&] { prod.incarcaDinComenzi(); });
    EXPECT_EQ(linesOf(prod.dsProduse(), {"produs", "cant"}), "Frigider FR-200/2");
    // Loading a second time is refused with a message and does not add the products again. This is
    // message 0; the indexes below count on from it.
    runGuarded([&] { prod.incarcaDinComenzi(); });
    EXPECT_EQ(dlg.messages.value(0), "Exista deja produse pentru calcul necesar ");

    // the needs: the semi-finished aggregate as it is, the cable; no labour
    ASSERT_TRUE(ed.runMenuItem("Generare Necesar"));
    // Two refrigerators at 1 aggregate and 1.5 of cable each give 2 and 2 x 1.5 = 3. The assembly
    // labour is part of the product's structure but is no material to reserve, so it has no line
    // here.
    EXPECT_EQ(linesOf(ed.lines(), {"articol", "cant"}), "Agregat frigorific AF-1/2;Cablu alimentare 3x1.5/3");
    ASSERT_TRUE(ed.runMenuItem("Generare Necesar"));
    EXPECT_EQ(dlg.messages.value(1), "S-a generat deja Necesarul");

    // a cancelled issue dialog reserves nothing
    answerIssue(false);
    ASSERT_TRUE(ed.runMenuItem("Rezervare Materiale"));
    // data_stoc is what tells a reserved document from one that is not: still null after the
    // cancelled dialog, filled after the accepted one. The cancellation shows no message either,
    // which is why the next one expected is number 2.
    EXPECT_TRUE(ed.header().isNull("data_stoc"));
    QString proposed;
    answerIssue(true, &proposed);
    ASSERT_TRUE(ed.runMenuItem("Rezervare Materiale"));
    EXPECT_FALSE(proposed.isEmpty());
    // The number the dialog proposed must be the one the receipt was really made with, so the text
    // is built from the captured value and not from a fixed number.
    EXPECT_EQ(dlg.messages.value(2), "S-a generat si operat NIR-ul " + proposed);
    EXPECT_FALSE(ed.header().isNull("data_stoc"));
    EXPECT_TRUE(ed.header().asBool("da_nu_scazut_total_stoc"));
    // cant_rez now equals the quantity needed, while cant_bc, the last column, stays empty until a
    // voucher is issued.
    EXPECT_EQ(linesOf(ed.lines(), {"articol", "cant_rez", "cant_bc"}),
              "Agregat frigorific AF-1/2/;Cablu alimentare 3x1.5/3/");
    // reserved in full: a second reservation does nothing and says nothing
    ASSERT_TRUE(ed.runMenuItem("Rezervare Materiale"));
    EXPECT_EQ(dlg.messages.size(), 3);

    // Sets a new handler without a pointer, so the number captured from the reservation is not
    // overwritten by that of the voucher.
    answerIssue(true);
    ASSERT_TRUE(ed.runMenuItem("Emitere Bon de Consum"));
    EXPECT_TRUE(dlg.messages.value(3).startsWith("S-a generat BC ")) << dlg.messages.value(3).toStdString();
    EXPECT_EQ(linesOf(ed.lines(), {"articol", "cant_bc"}), "Agregat frigorific AF-1/2;Cablu alimentare 3x1.5/3");
    ASSERT_TRUE(ed.runMenuItem("Anulare Rezervare"));
    // The voucher's number is given out during the run, so the expected text takes it from the
    // database, through the link nr_doc_baza = 'NEC1'. The count that follows shows that the
    // refused cancellation left the reservation's receipt in place.
    EXPECT_EQ(dlg.messages.value(4),
              "Rezervarea a fost consumata partial; anulati intai documentele emise: " +
                  scalar("select format('BC nr %s din %s', nr_doc, to_char(data_doc, 'DD.MM.YYYY')) from doc "
                         "where tip_doc = 'BC' and nr_doc_baza = 'NEC1'"));
    EXPECT_EQ(scalar("select count(*) from doc where tip_doc = 'NIR' and nr_doc_baza = 'NEC1'"), "1");

    // the analysis of the internal order: all reserved, nothing consumed yet
    // (the voucher is not operated), nothing left to reserve or to order
    QString analysis;
    // The analysis is modal, so its rows have to be read inside the handler, while the window is
    // being shown. Rejected just closes it. The lambda holds a reference to the local string and
    // must not be called after the test ends.
    Form::setModalHandler([&](Form& f) {
        analysis = linesOf(dynamic_cast<TfrmAnalizaNecCom&>(f).dsanaliza_necesar_comandat_det(),
                           {"articol", "cant_nec", "cant_rez", "rest_de_consumat", "rest", "cantdecomandat"});
        return int(QDialog::Rejected);
    });
    runGuarded([&] { cauta->analiza(); });
    // Read for the aggregate: needed 2, reserved 2, still to consume 2, rest 0, and nothing in the
    // quantity to order. For the cable the same with 3.
    EXPECT_EQ(analysis, "Agregat frigorific AF-1/2/2/2/0/;Cablu alimentare 3x1.5/3/3/3/0/");
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
}

// The editor hands the windows beside it its document's values; the issuing
// dialog proposes its number from what it is handed, without the editor.
TEST_F(NecesarWindows, TheEditorHandsItsDocumentsValuesToTheIssueDialog) {
    QString proposed;
    answerIssue(false, &proposed);
    // The values are built by hand, equal to those of the seeded NEC1, so that the dialog can be
    // asked while no editor exists.
    const NeedsDocument handed{{QDate(2026, 12, 2), "NecCom", "NEC1"}, "CI-2026-003", Value("QIR"), Value("REZ")};
    EXPECT_FALSE(form<TfrmENIR>().ask("NIR", handed));
    EXPECT_FALSE(proposed.isEmpty());
    // Must be checked before the next step, because form<TfrmNecesarComanda>() creates the editor.
    EXPECT_EQ(existingForm<TfrmNecesarComanda>(), nullptr);

    TfrmNecesarComanda& ed = form<TfrmNecesarComanda>();
    EXPECT_FALSE(ed.needsDocument());
    ASSERT_TRUE(ed.openDocument({QDate(2026, 12, 2), "NecCom", "NEC1"}));
    // Before a document is opened the optional is empty; afterwards it has to carry the key, the
    // internal order, the issuer and the destination store exactly as SetUp wrote them.
    const std::optional<NeedsDocument> doc = ed.needsDocument();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->key.dataDoc, QDate(2026, 12, 2));
    EXPECT_EQ(doc->key.tipDoc, "NecCom");
    EXPECT_EQ(doc->key.nrDoc, "NEC1");
    EXPECT_EQ(doc->comInt, "CI-2026-003");
    EXPECT_EQ(doc->emitent.asString(), "QIR");
    EXPECT_EQ(doc->magazieDest.asString(), "REZ");
    QString fromEditor;
    answerIssue(false, &fromEditor);
    EXPECT_FALSE(form<TfrmENIR>().ask("NIR", *doc));
    // Both dialogs were cancelled, so no number was used up in between, and equal values must lead
    // to the same proposal whether they come from the editor or from the hand-built document.
    EXPECT_EQ(fromEditor, proposed);
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
}

// The search lists the launches from a date on, the launch window lists the
// same ones and follows the launch the search shows.
TEST_F(NecesarWindows, LaunchSearchMovesTheLaunchWindow) {
    // The launch of 20 November lies before the date searched from, 1 December, so two of the
    // three are expected in both windows.
    db().execScript(R"(
insert into lans (data_lansare, data_pentru_care_se_lanseaza, emitent) values
  ('2026-11-20 08:00:00', '2026-11-20', 'QIR'),
  ('2026-12-03 09:00:00', '2026-12-03', 'QIR'),
  ('2026-12-05 10:00:00', '2026-12-05', 'QIR');
)");
    TfrmMenuProductie& menu = openMenu();
    clickMenu(menu, "Plan Lansare");
    TfrmLansare& l = form<TfrmLansare>();
    TfrmLansare_Cauta& c = form<TfrmLansare_Cauta>();
    ASSERT_TRUE(c.isVisible());
    c.setFrom(QDate(2026, 12, 1));
    runGuarded([&] { c.cauta(); });
    ASSERT_EQ(c.dsCauta().recordCount(), 2);
    EXPECT_EQ(l.dsLans().recordCount(), 2);
    EXPECT_EQ(l.currentLaunch(), QDateTime(QDate(2026, 12, 3), QTime(9, 0)));
    // Moving the cursor of the search's dataset is enough: the launch window has to follow to 5
    // December without any further call.
    c.dsCauta().last();
    EXPECT_EQ(l.currentLaunch(), QDateTime(QDate(2026, 12, 5), QTime(10, 0)));
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
}

TEST_F(NecesarWindows, LaunchCheckedIssuedHandedOverAndPostCalculated) {
    // One launch with one line of 2 refrigerators and no voucher yet. The steps below depend on
    // each other: check, voucher, delivery note, then the price, which is worked out from the
    // voucher.
    db().execScript(R"(
insert into lans (data_lansare, data_pentru_care_se_lanseaza, emitent) values ('2026-12-03 09:00:00', '2026-12-03', 'QIR');
insert into lans_prod (data_lansare, scv, produs, cant_lans, com_int)
values ('2026-12-03 09:00:00', 1, 'Frigider FR-200', 2, 'CI-2026-003');
)");
    TfrmMenuProductie& menu = openMenu();
    clickMenu(menu, "Plan Lansare");
    TfrmLansare& l = form<TfrmLansare>();
    ASSERT_TRUE(l.isVisible());
    l.cauta(QDate(2026, 12, 1));
    ASSERT_EQ(l.dsLans().recordCount(), 1);
    l.setVoucherDate(QDate(2026, 12, 3));
    // Opens the check of the current launch but issues nothing yet. The vouchers are made by
    // continua(), once the check's memo reports no errors.
    runGuarded([&] { l.lanseazaBC(); });
    TfrmVerificareLansare& chk = form<TfrmVerificareLansare>();
    EXPECT_EQ(chk.memo(), "NU aveti erori. Puteti continua lansarea in productie!");
    runGuarded([&] { chk.continua(); });
    EXPECT_EQ(dlg.messages.value(0), "Bonurile au fost create!");
    // the launch window's line shows the voucher the check issued
    EXPECT_FALSE(l.dsLans_Prod().isNull("data_emitere_bon"));
    // The voucher is found through data_expediere, which holds the date and time of the launch.
    // The lines are ordered by scv so that the joined text is stable, and trim_scale drops the
    // zeros the column's scale would add.
    EXPECT_EQ(scalar("select string_agg(p.articol || '=' || trim_scale(p.cant), ';' order by p.scv) from doc d "
                     "join doc_poz p using (data_doc, tip_doc, nr_doc) where d.tip_doc = 'BC' "
                     "and d.data_expediere = '2026-12-03 09:00:00' and d.da_nu_scazut_total_stoc"),
              "Agregat frigorific AF-1=2;Cablu alimentare 3x1.5=3");
    // The line already carries its issue date, so a second launch answers with a message. The same
    // rule is why the test of collective and individual vouchers needs one launch for each choice.
    runGuarded([&] { l.lanseazaBC(); });
    EXPECT_EQ(dlg.messages.value(1), "Toate produsele sunt lansate in productie!");
    // the per-period check also refuses the labour, which is not stockable
    TfrmVerificareLansare_Perioada& per = form<TfrmVerificareLansare_Perioada>();
    per.showForm();
    per.setPeriod(QDate(2026, 12, 1), QDate(2026, 12, 31));
    runGuarded([&] { per.runCheck(); });
    EXPECT_EQ(per.memo(), "1. Articol Nestocabil: Manopera montaj!");
    runGuarded([&] { l.lanseazaNP(); });
    EXPECT_TRUE(dlg.messages.value(2).startsWith("S-a generat NP cu numarul : "))
        << dlg.messages.value(2).toStdString();
    runGuarded([&] { l.lanseazaNP(); });
    EXPECT_EQ(dlg.messages.value(3), "Lansarea are deja generata NP !");

    // post-calculated from what the vouchers paid: 400 + 1.5 x 4.35 + 2 x 120 per fridge
    clickMenu(menu, "Calcul Pret pe Produs");
    TfrmPostcalculatie& pc = form<TfrmPostcalculatie>();
    // Updating before a search is refused with a message, so the window has to be searched first.
    // The date then set is the 17th although the voucher is dated the 3rd: what counts is the
    // month.
    runGuarded([&] { pc.actualizarePreturi(); });
    EXPECT_EQ(dlg.messages.value(4), "Apasati mai intii pe butonul de cautare !");
    pc.setMonth(QDate(2026, 12, 17));
    runGuarded([&] { pc.cauta(); });
    runGuarded([&] { pc.actualizarePreturi(); });
    EXPECT_EQ(dlg.messages.value(5), "S-au actualizat preturile la 1 produse");
    // The cable costs 1.5 x 4.35 = 6.525 and the labour 2 x 120 = 240, so 400 + 6.525 + 240 =
    // 646.525. It is the price of one piece, although the launch was for 2.
    EXPECT_EQ(scalar("select trim_scale(pret)::text from doc_poz where tip_doc = 'NP'"), "646.525");
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
}

// " Lansare Bon de Consum" offers both ways: "Colectiv" issues one voucher
// for the launch, "Individual" one per internal order of its lines.
TEST_F(NecesarWindows, LaunchOffersCollectiveAndIndividualVouchers) {
    // Two launches with the same content, each with two lines on different internal orders. Any
    // difference in the number of vouchers can then come from the choice alone.
    db().execScript(R"(
insert into com_int (com_int) values ('CI-W2') on conflict do nothing;
insert into lans (data_lansare, data_pentru_care_se_lanseaza, emitent) values
  ('2026-12-03 09:00:00', '2026-12-03', 'QIR'), ('2026-12-03 10:00:00', '2026-12-03', 'QIR');
insert into lans_prod (data_lansare, scv, produs, cant_lans, com_int) values
  ('2026-12-03 09:00:00', 1, 'Frigider FR-200', 1, 'CI-2026-003'), ('2026-12-03 09:00:00', 2, 'Frigider FR-200', 1, 'CI-W2'),
  ('2026-12-03 10:00:00', 1, 'Frigider FR-200', 1, 'CI-2026-003'), ('2026-12-03 10:00:00', 2, 'Frigider FR-200', 1, 'CI-W2');
)");
    TfrmMenuProductie& menu = openMenu();
    clickMenu(menu, "Plan Lansare");
    TfrmLansare& l = form<TfrmLansare>();
    ASSERT_TRUE(l.isVisible());
    l.cauta(QDate(2026, 12, 1));
    l.setVoucherDate(QDate(2026, 12, 3));
    struct Case {
        const char* choice;
        const char* launch;
        const char* vouchers;
    };
    // "Individual" must give one voucher for CI-2026-003 and one for CI-W2, hence 2; "Colectiv"
    // puts both lines on 1. Each case has its own launch because a launch already issued is not
    // issued again.
    const Case cases[] = {{"Individual", "2026-12-03 09:00:00", "2"}, {"Colectiv", "2026-12-03 10:00:00", "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        QRadioButton* choice = nullptr;
        for (QRadioButton* r : l.findChildren<QRadioButton*>())
            if (r->text() == c.choice) choice = r;
        ASSERT_NE(choice, nullptr);
        // Visibility is asked relative to the launch window, so the button must not be hidden
        // inside it, for instance on a page that is not shown.
        ASSERT_TRUE(choice->isVisibleTo(&l));
        choice->click();
        EXPECT_EQ(l.collective(), QString(c.choice) == "Colectiv");
        // lanseazaBC works on the current launch, so the cursor has to stand on the right one
        // before the call.
        ASSERT_TRUE(l.dsLans().locate("data_lansare", Value(QDateTime::fromString(c.launch, "yyyy-MM-dd HH:mm:ss"))));
        // Emptied for each case, so that message 0 below belongs to this launch and not to the one
        // before.
        dlg.messages.clear();
        runGuarded([&] { l.lanseazaBC(); });
        runGuarded([&] { form<TfrmVerificareLansare>().continua(); });
        EXPECT_EQ(dlg.messages.value(0), "Bonurile au fost create!");
        EXPECT_EQ(
            scalar(QString("select count(*) from doc where tip_doc = 'BC' and data_expediere = '%1'").arg(c.launch)),
            c.vouchers);
    }
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
}

// The price sheet of a product from the ante-calculation window, printed to
// PDF and read back: its first-level components, the total and the price.
TEST_F(NecesarWindows, PriceSheetPrintedAndReadBack) {
    TfrmMenuProductie& menu = openMenu();
    clickMenu(menu, "Antecalculatie Pret");
    ASSERT_NE(existingForm<TfrmAntecalculatie>(), nullptr);
    TfrmCalculatiePret& f = form<TfrmCalculatiePret>();
    runGuarded([&] { f.calculeaza("Frigider FR-200"); });
    // The price window lists the components of the first level only: the aggregate is one line and
    // its own parts do not appear. The total, the profit and the price follow as rows of the same
    // dataset.
    EXPECT_EQ(linesOf(f.dsAantecalc(), {"articol_calculatie"}),
              "Agregat frigorific AF-1;Cablu alimentare 3x1.5;Manopera montaj;Total materiale si manopera;Profit;"
              "Pret calculat");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("calculatie.pdf");
    int printed = 0;
    // Takes the place of the normal output and writes the report to a temporary file. The runner
    // is static and holds references to locals of this test, so it is taken off again right after
    // printing, before the ASSERT that could end the test early.
    TfrmCalculatiePret::setReportRunner([&](const report::Report& r, const report::ReportData& data) {
        ++printed;
        report::writeReport(r, data, report::OutputFormat::Pdf, pdf);
    });
    runGuarded([&] { f.print(); });
    TfrmCalculatiePret::setReportRunner(nullptr);
    ASSERT_EQ(printed, 1);
    // The texts searched carry a decimal comma as printed. The labour shows how a line is made up:
    // a unit price of 120,0000 taken 2 times gives the value 240,00.
    const QString text = pdfText(pdf);
    // (the PDF's text has the "fi" ligature of the font: "frigorific" is not searched)
    for (const char* s : {"CALCULATIE DE PRET", "Produs: Frigider FR-200", "Agregat", "AF-1", "Manopera montaj",
                          "120,0000", "240,00", "Total materiale si manopera", "658,61", "Pret calculat", "946,76"})
        EXPECT_TRUE(text.contains(s)) << s << "\n" << text.toStdString();
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
}

} // namespace

namespace {

// Returns the window registered under the key as a query window. A key without a window and a
// window of another class both give null here, and the exception then names the key. It throws
// because the ASSERT macros need a function returning void.
TQueryWindow& registeredQuery(AnyWindowKey key) {
    auto* w = qobject_cast<TQueryWindow*>(findWindow(key));
    if (!w) throw std::runtime_error(key.name);
    return *w;
}

// Reads through the grid and not through the dataset, so the result holds the rows left by the
// filter, in the order in which they are shown.
QStringList shownColumn(TQueryWindow& w, const QString& field) {
    QStringList out;
    const int col = w.grid().columnIndex(field);
    for (int r = 0; r < w.grid().rowCount(); ++r) out << w.grid().cell(r, col).asString();
    return out;
}

} // namespace

// The product list holds the products that have a structure; the box filters
// by the start of the name whatever the case, and each show starts unfiltered.
TEST_F(NecesarWindows, ProductListFiltersByTheStartOfTheName) {
    TQueryWindow& w = registeredQuery(win::TfrmProdusCauta);
    w.showForm();
    const QStringList all = {"Agregat frigorific AF-1", "Circuit racire CR-1", "Frigider FR-200",
                             "Kit service SK-1",        "Modul control MC-1",  "Placa electronica PE-1"};
    EXPECT_EQ(shownColumn(w, "produs"), all);
    struct Case {
        const char* text;
        QStringList shown;
    };
    // The text is trimmed and compared without regard to case, so "  AGREGAT " finds the
    // aggregate. The empty text comes after a case that shows nothing and must bring the whole
    // list back. The last text is one character longer than a real name and must not match it.
    const Case cases[] = {
        {"frig", {"Frigider FR-200"}},
        {"  AGREGAT ", {"Agregat frigorific AF-1"}},
        {"racire", {}}, // inside the name: not a start
        {"", all},
        {"Kit service SK-1x", {}},
    };
    for (const Case& c : cases) {
        w.setSearchText(c.text);
        EXPECT_EQ(shownColumn(w, "produs"), c.shown) << c.text;
    }
    // The window is closed with a filter set and a product is added meanwhile. The next show must
    // both clear the box and read the data again: 6 products before, 7 after.
    w.setSearchText("frig");
    w.close();
    db().exec("insert into produs (produs, um) values ('Teava cupru 1/4', 'M')");
    w.showForm();
    EXPECT_TRUE(w.searchText().isEmpty());
    EXPECT_FALSE(w.grid().filter().isActive());
    EXPECT_EQ(shownColumn(w, "produs").size(), all.size() + 1);
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
}

// The "..." of a launch line's product, and of its internal order, put the
// chosen product (order) into the line; a cancelled list leaves it as it was.
TEST_F(NecesarWindows, LaunchLineTakesTheChosenProductAndOrder) {
    // The line starts without an internal order, so the later check can tell "left as it was" from
    // "filled in".
    db().execScript(R"(
insert into lans (data_lansare, data_pentru_care_se_lanseaza, emitent) values ('2026-12-03 09:00:00', '2026-12-03', 'QIR');
insert into lans_prod (data_lansare, scv, produs, cant_lans) values ('2026-12-03 09:00:00', 1, 'Frigider FR-200', 1);
)");
    TfrmLansare& l = form<TfrmLansare>();
    l.showForm();
    l.cauta(QDate(2026, 12, 1));
    ASSERT_EQ(l.dsLans_Prod().recordCount(), 1);
    auto* g = l.findChild<grid::GridWidget*>("gridLansProd");
    ASSERT_NE(g, nullptr);
    // Presses the "..." of a column by calling its handler for the first row, the only one here.
    // The column must exist and have a handler; the field's name is added to the failure because
    // the lambda serves two columns.
    auto press = [&](const char* field) {
        grid::GridColumn* c = g->grid().column(field);
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(bool(c->onButton)) << field;
        c->onButton(g->grid(), 0);
    };
    // With the list cancelled, the line must not even enter editing, otherwise a later post would
    // write a row nobody changed.
    Form::setModalHandler([](Form&) { return int(QDialog::Rejected); });
    press("produs");
    EXPECT_FALSE(l.dsLans_Prod().isEditing());
    Form::setModalHandler(test::chooseRow("produs", "Kit service SK-1"));
    press("produs");
    // The choice is put into the line but not saved: the dataset stays in editing, and the table
    // is read only after post().
    ASSERT_TRUE(l.dsLans_Prod().isEditing());
    l.dsLans_Prod().post();
    EXPECT_EQ(scalar("select produs from lans_prod"), "Kit service SK-1");
    // the internal order's "..." opens the internal orders and takes the chosen one
    QString listed;
    // Notes the class of the form that opens instead of casting to it, so a wrong window shows up
    // as a readable difference. The name includes the namespace, as Qt's meta-object gives it.
    Form::setModalHandler([&](Form& f) {
        listed = f.metaObject()->className();
        return int(QDialog::Rejected);
    });
    press("com_int");
    EXPECT_EQ(listed, "qir::TfrmCom_int");
    EXPECT_FALSE(l.dsLans_Prod().isEditing());
    EXPECT_EQ(scalar("select coalesce(com_int, '-') from lans_prod"), "-");
    Form::setModalHandler([](Form& f) {
        // "Ok" before a search lists the open orders; then one is chosen
        auto& w = dynamic_cast<TCodeListWindow&>(f);
        w.pressOk();
        return test::chooseRow("com_int", "CI-2026-002")(f);
    });
    press("com_int");
    ASSERT_TRUE(l.dsLans_Prod().isEditing());
    l.dsLans_Prod().post();
    EXPECT_EQ(scalar("select produs || ' ' || com_int from lans_prod"), "Kit service SK-1 CI-2026-002");
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
}

// Internal orders newest first (those without a start last), and under the
// current one the launches that have a line for it, each once.
TEST_F(NecesarWindows, LaunchesOfAnInternalOrder) {
    // The start date of 2099 puts CI-NOUA before the orders already on record, and the null one
    // must come last. CI-2026-003 has two lines in the launch of 3 December, which a plain join
    // would list twice.
    db().execScript(R"(
insert into com_int (com_int, data_incep) values ('CI-FARA-DATA', null), ('CI-NOUA', '2099-01-01');
insert into lans (data_lansare, data_pentru_care_se_lanseaza, emitent) values
  ('2026-12-03 09:00:00', '2026-12-03', 'QIR'), ('2026-12-04 09:00:00', '2026-12-04', 'QIR'),
  ('2026-12-05 09:00:00', '2026-12-05', 'QIR');
insert into lans_prod (data_lansare, scv, produs, cant_lans, com_int) values
  ('2026-12-03 09:00:00', 1, 'Frigider FR-200', 1, 'CI-2026-003'),
  ('2026-12-03 09:00:00', 2, 'Kit service SK-1', 1, 'CI-2026-003'),
  ('2026-12-04 09:00:00', 1, 'Frigider FR-200', 1, 'CI-NOUA'),
  ('2026-12-05 09:00:00', 1, 'Frigider FR-200', 1, 'CI-2026-003');
)");
    TfrmLansare& l = form<TfrmLansare>();
    l.showForm();
    auto* b = l.findChild<QPushButton*>("cxButton1");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->text(), "Cautare dupa ComInt");
    b->click();
    TQueryWindow& w = registeredQuery(win::TfrmLansare_Cauta_ComInt);
    ASSERT_TRUE(w.isVisible());
    Dataset& ds = w.ds();
    ASSERT_GE(ds.recordCount(), 3);
    EXPECT_EQ(ds.valueAt(0, "com_int").asString(), "CI-NOUA");
    EXPECT_EQ(ds.valueAt(ds.recordCount() - 1, "com_int").asString(), "CI-FARA-DATA");
    // Rows without a start are passed over. A dated row must have a dated one before it that is
    // not older, so a null in the middle of the list fails at the next dated row.
    for (int i = 1; i < ds.recordCount(); ++i) {
        if (ds.valueAt(i, "data_incep").isNull()) continue;
        EXPECT_GE(ds.valueAt(i - 1, "data_incep").asDate(), ds.valueAt(i, "data_incep").asDate()) << i;
        EXPECT_FALSE(ds.valueAt(i - 1, "data_incep").isNull()) << i;
    }
    struct Case {
        const char* comInt;
        QString launches;
    };
    const Case cases[] = {{"CI-2026-003", "2026-12-03T09:00:00;2026-12-05T09:00:00"},
                          {"CI-NOUA", "2026-12-04T09:00:00"},
                          {"CI-FARA-DATA", ""}};
    for (const Case& c : cases) {
        ASSERT_TRUE(ds.locate("com_int", Value(QString::fromLatin1(c.comInt)))) << c.comInt;
        // Lets the events queued by moving the cursor run before the detail is read, so that the
        // rows compared belong to the order just located.
        QCoreApplication::processEvents();
        Dataset& d = w.detail(0);
        QStringList got;
        for (int i = 0; i < d.recordCount(); ++i)
            got << d.valueAt(i, "data_lansare").asDateTime().toString(Qt::ISODate);
        EXPECT_EQ(got.join(';'), c.launches) << c.comInt;
    }
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
}

// The needs analysis warns of supplier invoices without a goods receipt (the
// two messages, in order) and still shows the needs; once every invoice has
// its receipt it says nothing. Each showing writes the report period the
// views read: from the accounting close to today.
TEST_F(NecesarWindows, NeedsAnalysisWarnsOfInvoicesWithoutReceipt) {
    const QStringList warned = {"Aveti facturi furnizori fara NIR generat, rezultatele analizei pot fi eronate",
                                "Folositi functia Verificare Generare NIR-uri din Contabilitate "};
    TfrmAnalizaNecCom& a = form<TfrmAnalizaNecCom>();
    a.setComInt("CI-2026-003");
    Form::setModalHandler([](Form&) { return int(QDialog::Rejected); });
    struct Case {
        const char* what;
        const char* sql;
        QStringList messages;
    };
    // The cases build on each other and must stay in this order. The first gives a receipt to each
    // invoice that view_verif_nir lists, the second adds FF1 without one, the third settles FF1.
    // The first links the receipt through the base document, the third through doc_creare, so both
    // ways of recording the link are covered.
    const Case cases[] = {
        // the receipts of the invoices on record generated
        {"no invoice pending",
         R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, moneda, curs,
                 data_doc_baza, tip_doc_baza, nr_doc_baza)
select data_doc, 'NIR', 'RF' || row_number() over (order by nr_doc), 'QIR', 'QIR', 'MP', 'Lei', 1,
       data_doc, tip_doc, nr_doc
  from view_verif_nir;)",
         {}},
        {"an invoice without receipt", R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, moneda, curs)
values ('2026-12-02', 'FactFI', 'FF1', 'QIR', 'QIR', 'MP', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret)
values ('2026-12-02', 'FactFI', 'FF1', 1, 'Agregat frigorific AF-1', 'BUC', 1, 400);)",
         warned},
        // a receipt made from it (recorded as created from the invoice)
        {"its receipt generated",
         R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, moneda, curs)
values ('2026-12-03', 'NIR', 'NF1', 'QIR', 'QIR', 'MP', 'Lei', 1);
insert into doc_creare (data_doc, tip_doc, nr_doc, data_doc_sursa, tip_doc_sursa, nr_doc_sursa)
values ('2026-12-03', 'NIR', 'NF1', '2026-12-02', 'FactFI', 'FF1');)",
         {}},
    };
    const QDate closed(2026, 10, 31);
    profile().gDataCOContabilitate = closed;
    for (const Case& c : cases) {
        db().execScript(c.sql);
        // Puts in a period that no showing would write. Without it the dates left by the case
        // before would satisfy the checks below even if this showing wrote nothing.
        a.connection()->execCommand("update data_list set data_incep = '2020-01-01', data_sf = '2020-01-31'");
        dlg.messages.clear();
        // The warning and the period belong to the act of showing, and the same window serves all
        // the cases, so it is closed and shown anew each time.
        a.close();
        a.showModal();
        EXPECT_EQ(dlg.messages, c.messages) << c.what;
        EXPECT_EQ(a.connection()->scalar("select data_incep from data_list").asDate(), closed) << c.what;
        EXPECT_EQ(a.connection()->scalar("select data_sf from data_list").asDate(), QDate::currentDate()) << c.what;
        EXPECT_TRUE(a.dsanaliza_necesar_comandat_det().isActive()) << c.what;
        // NEC1 has only its header in this test, so no row is expected. An open dataset with 0
        // rows shows that the analysis ran, also after the warnings.
        EXPECT_EQ(a.dsanaliza_necesar_comandat_det().recordCount(), 0) << c.what;
    }
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
}

// The analysis' grid buttons: the export names its file beside "Ultimul
// fisier exportat:", "&Deschide" opens it, the layout is kept under
// "necesar Brimstow1"; the quantities show a zero as empty.
TEST_F(NecesarWindows, NeedsAnalysisExportsAndKeepsItsLayout) {
    TfrmAnalizaNecCom& a = form<TfrmAnalizaNecCom>();
    a.setComInt("CI-2026-003");
    a.showForm();
    // The texts are compared with their '&', the mark of the keyboard shortcut, since
    // QPushButton::text() returns it as it was set.
    QStringList buttons;
    for (QPushButton* b : a.findChildren<QPushButton*>()) buttons << b->text();
    for (const char* t : {"E&xportGrid", "&Deschide", "Salvare / Restaurare mod prezentare grid"})
        EXPECT_TRUE(buttons.contains(t)) << t;
    QTemporaryDir dir;
    const QString file = dir.filePath("necesar.csv");
    test::FakeShell shell;
    a.openExported(); // nothing exported yet: nothing opened
    EXPECT_TRUE(shell.calls.isEmpty());
    // Stands in for the export dialog: it puts the file's name where the window reads it and
    // accepts. The test then follows this name into the label and into the call to the shell.
    Form::setModalHandler([&](Form& f) {
        dynamic_cast<Tfrm_Export_Grid&>(f).sFileName = file;
        return int(QDialog::Accepted);
    });
    a.exportGrid();
    EXPECT_EQ(a.lblExportString()->text(), file);
    a.openExported();
    ASSERT_EQ(shell.calls.size(), 1);
    EXPECT_EQ(shell.calls[0].verb, "Open");
    EXPECT_EQ(shell.calls[0].file, file);
    // Queues the answer for the next call to the shell. A file that has gone missing must reach
    // the user as a UserError with its own text, and ADD_FAILURE catches the case where nothing is
    // thrown.
    shell.answers << shell_answer::FileNotFound;
    try {
        a.openExported();
        ADD_FAILURE() << "a missing file opened";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), "Fisier Inexistent!");
    }
    a.showLayoutStore();
    EXPECT_EQ(frmGridStyle()->v_grid_name, "necesar Brimstow1");
    // The store must point at the grid of this window and not merely carry the right key, since
    // the layout is applied to the grid behind the pointer.
    EXPECT_EQ(frmGridStyle()->v_grid.data(), &a.grid());
    frmGridStyle()->hide();
    const grid::GridColumn* rez = a.grid().column("cant_rez");
    ASSERT_NE(rez, nullptr);
    EXPECT_EQ(rez->caption, "      Rezervat              3");
    // The format has three sections, for positive, negative and zero values; the third is an empty
    // literal, which leaves the cell blank.
    EXPECT_EQ(rez->displayFormat, ",0.00;-,0.00;''");
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
}

// The costing windows' grid buttons: each grid's export names the file
// beside its own label and "Deschide" opens that file; the layout button
// keeps each grid under its own key.
TEST_F(NecesarWindows, CostingGridsExportAndKeepTheirLayouts) {
    struct Case {
        AnyWindowKey window;
        const char *grid, *exportButton, *openButton, *layoutButton, *label, *layoutKey;
    };
    const Case cases[] = {
        {win::TfrmAntecalculatie, "gridAntecalculatie", "Button1", "Button3", "Button4", "lblExportString", "antec"},
        {win::TfrmAntecalculatie, "gridCost", "Button1", "Button3", "", "lblExportStringCost", ""},
        {win::TfrmPostcalculatie, "gridProduse", "Button2", "Button3", "Button4", "lblExportString",
         "postcalculatie_p"},
        {win::TfrmPostcalculatie, "gridMateriale", "Button5", "Button6", "Button7", "lblExportString2",
         "postcalculatie_a"},
    };
    test::FakeShell shell;
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grid);
        Form* w = findWindow(c.window);
        ASSERT_NE(w, nullptr);
        auto* g = w->findChild<grid::GridWidget*>(c.grid);
        ASSERT_NE(g, nullptr);
        // the grid's page (a tab of its own, or the window)
        QWidget* page = g->parentWidget();
        // The two grids of the ante-calculation window both have a "Button1" and a "Button3", each
        // on its own page. The search is therefore limited to the direct children of the grid's
        // parent; a search through the whole window could return the button of the other grid.
        auto* label = page->findChild<QLabel*>(c.label, Qt::FindDirectChildrenOnly);
        auto* bx = page->findChild<QPushButton*>(c.exportButton, Qt::FindDirectChildrenOnly);
        auto* bo = page->findChild<QPushButton*>(c.openButton, Qt::FindDirectChildrenOnly);
        ASSERT_NE(label, nullptr);
        ASSERT_NE(bx, nullptr);
        ASSERT_NE(bo, nullptr);
        // Each grid gets a file name of its own, so a label or an open button wired to the wrong
        // grid would show the wrong path.
        const QString file = dir.filePath(QString(c.grid) + ".xlsx");
        grid::GridView* exported = nullptr;
        Form::setModalHandler([&](Form& f) {
            auto& d = dynamic_cast<Tfrm_Export_Grid&>(f);
            exported = d.ExpGrid;
            d.sFileName = file;
            return int(QDialog::Accepted);
        });
        bx->click();
        // Compares addresses: the dialog must have been handed this very grid, not another one of
        // the same window.
        EXPECT_EQ(exported, &g->grid());
        EXPECT_EQ(label->text(), file);
        shell.calls.clear();
        bo->click();
        ASSERT_EQ(shell.calls.size(), 1);
        EXPECT_EQ(shell.calls[0].file, file);
        // gridCost has no layout key in the table, so its case ends here and the empty button name
        // is never searched for.
        if (!*c.layoutKey) continue;
        auto* bl = page->findChild<QPushButton*>(c.layoutButton, Qt::FindDirectChildrenOnly);
        ASSERT_NE(bl, nullptr);
        bl->click();
        EXPECT_EQ(frmGridStyle()->v_grid_name, c.layoutKey);
        EXPECT_EQ(frmGridStyle()->v_grid.data(), &g->grid());
        frmGridStyle()->hide();
    }
    // the semi-finished costs also print
    auto& ante = *findWindow(win::TfrmAntecalculatie);
    auto* print = ante.findChild<QPushButton*>("Button2");
    ASSERT_NE(print, nullptr);
    const grid::GridWidget* printed = nullptr;
    // Replaces the printing of grids and remembers which one was sent. It holds a reference to a
    // local, so it is removed as soon as the button has been pressed. The window has two grids,
    // and the one printed must be gridAntecalculatie.
    setGridPrintRunner([&](grid::GridWidget& g, const QString&) { printed = &g; });
    print->click();
    setGridPrintRunner(nullptr);
    EXPECT_EQ(printed, ante.findChild<grid::GridWidget*>("gridAntecalculatie"));
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
}
