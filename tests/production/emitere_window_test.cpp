// The production windows that issue documents in one database call, from
// their menu entries: the collective vouchers of a target date, the voucher
// of a day's handover notes, the matrix structure import from a workbook,
// the disassembly report and the metered devices. Ends with the ledger check.
#include "support/PickRoad.h"
#include "app/MenuFixture.h"
#include "app/door/WindowRegistry.h"
#include "core/Dataset.h"
#include "core/Result.h"
#include "production/FrmEmitereColectiva.h"
#include "production/FrmImportStructuri.h"
#include "production/service/FrmAparateContor.h"
#include "production/service/FrmPVD.h"
#include "production/service/FrmReteteDezasamblare.h"
#include "app/families/CodeListWindow.h"
#include "app/families/QueryWindow.h"
#include "app/families/CardListWindow.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "masterdata/articles/FrmArticol.h"
#include "masterdata/partners/FrmPartener.h"
#include "support/FakeDialogs.h"
#include "support/LedgerCheck.h"
#include "support/Screenshot.h"
#include "support/WindowGeometry.h"
#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <QLineEdit>
#include <QToolButton>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <xlsxwriter.h>

using namespace qir;
using qir::test::MenuDbTest;

namespace {

// Fixture that drives the production windows against a test database and then reads the tables
// back. The base class brings up the database and the menu; SetUp adds warehouses, articles, one
// recipe and stock. A test opens its windows by a menu click or through form<>(), acts on them by
// their methods or grid buttons, and compares what scalar() reads with the texts that dlg
// collected. TearDown closes the round with the ledger check, so a test that books documents has
// to leave the stock ledger consistent even when its own expectations hold.
class EmitereWindows : public MenuDbTest {
protected:
    // The base set-up runs first because the script below works on the database it prepares.
    void SetUp() override {
        MenuDbTest::SetUp();
        dm->pgConn.configure(settings());
        // The figures the tests count on: 100 WM1 at 2 and 100 WM2 at 3 received in S, and WP1
        // made of 2 WM1. WP2 is an article but not a product, which leaves it free for the import
        // tests to create. The warehouses tolerate rows that are already there. o_stoc_scad comes
        // last since it is given the key of a receipt whose lines must exist by then.
        db().execScript(R"(
insert into magazie (magazie, den_magazie) values ('S', 'Sursa'), ('P', 'Productie'), ('B', 'Bune'), ('D', 'Defecte')
  on conflict do nothing;
update emitent set magazie_sursa_default = 'S', magazie_dest_default = 'P' where emitent = 'QIR';
insert into articol (articol, um, da_nu_stocabil, cod_art, grupa_articol, pret_vanz_lei) values
  ('WM1', 'BUC', true, 'WM1', null, null), ('WM2', 'BUC', true, 'WM2', null, null),
  ('WP1', 'BUC', true, 'WP1', null, null), ('WP2', 'BUC', true, 'WP2', null, null);
insert into produs (produs, um) values ('WP1', 'BUC');
insert into structura (produs, scv, articol_component, cant, um) values ('WP1', 1, 'WM1', 2, 'BUC');
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) values ('2026-12-01', 'NIR', 'WI1', 'S', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) values
  ('2026-12-01', 'NIR', 'WI1', 1, 'WM1', 'BUC', 100, 2), ('2026-12-01', 'NIR', 'WI1', 2, 'WM2', 'BUC', 100, 3);
select o_stoc_scad('2026-12-01', 'NIR', 'WI1');
)");
    }
    // The ledger is read before the base class tears its set-up down. A fatal failure stops a test
    // halfway, possibly between two bookings, so the check is skipped then; after a failed EXPECT
    // the test has still run to its end and the ledger is checked as usual.
    void TearDown() override {
        if (!HasFatalFailure()) {
            const QStringList v = test::ledgerViolations(db());
            EXPECT_TRUE(v.isEmpty()) << v.join("\n").toStdString();
        }
        MenuDbTest::TearDown();
    }
    // Gives the first cell of the first row as text, so results are compared as strings. That is
    // why the queries pass quantities through trim_scale (6, not 6.0000) and fold several rows
    // into one cell with string_agg; rows beyond the first would go unnoticed.
    QString scalar(const QString& sql) { return db().exec(sql).value(0, 0).asString(); }
    // Stands in for the message, error and file dialogs: messages and errors pile up in order over
    // the whole test, and fileAnswers holds the paths handed to the file chooser. Tests that
    // compare the whole list clear messages first.
    test::FakeDialogs dlg;
};

// Clicks the menu captions one after another and looks for the windows that should be up
// afterwards. Two of the entries bring up a pair, the work window and its search window, which is
// why an entry maps to a list of keys.
TEST_F(EmitereWindows, EveryEntryOpensItsWindow) {
    TfrmMenuProductie& menu = openMenu();
    const QList<QPair<QString, QList<AnyWindowKey>>> entries{
        {"Proces Verbal de Dezasamblare", {win::TfrmPVD, win::TfrmPVD_Cauta}},
        {"Aparate cu contorizare", {win::TfrmAparateContor, win::TfrmAparateContorCauta}},
        {"Import structuri format matriceal", {win::TfrmImportStructuriFormatMatriceal}},
        {"Emitere BC colectiv", {win::TfrmEmitBCLans}},
        {"Emitere Bon Consum din Note de Predare", {win::TfrmEmitBCdinNP}},
        {"Emitere Bon de Transfer din Plan", {win::TfrmEmitBTLans}}};
    for (const auto& e : entries) {
        // The menu keeps a list of captions it has no window for; an entry tested here must not be
        // on it.
        EXPECT_FALSE(TfrmMenuProductie::entriesWithoutWindow().contains(e.first)) << e.first.toStdString();
        clickMenu(menu, e.first);
        for (const AnyWindowKey& key : e.second) {
            const QString w = key.className();
            Form* f = nullptr;
            // The window is found by its class name with the namespace separator in front, so the
            // name has to match from its beginning: "qir::TfrmPVD" ends with "::TfrmPVD", while
            // "qir::TfrmPVD_Cauta" does not.
            for (Form* x : allForms())
                if (QString(x->metaObject()->className()).endsWith("::" + w)) f = x;
            // Fatal, because the next line dereferences the pointer.
            ASSERT_NE(f, nullptr) << w.toStdString();
            EXPECT_TRUE(f->isVisible()) << w.toStdString();
        }
    }
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join('\n').toStdString();
}

// The launch window offers the dates still to issue; one date issues, two or
// none refuse; the window closes in every case and offers what is left.
TEST_F(EmitereWindows, CollectiveVoucherFromTheWindow) {
    // Two launches on the same morning for different target dates: 3 WP1 for the 6th and 1 WP1 for
    // the 7th. The window lists the target dates, not the launch dates.
    db().execScript(R"(
insert into lans (data_lansare, data_pentru_care_se_lanseaza) values ('2026-12-05 08:00', '2026-12-06'),
  ('2026-12-05 09:00', '2026-12-07');
insert into lans_prod (data_lansare, scv, produs, cant_lans) values ('2026-12-05 08:00', 1, 'WP1', 3),
  ('2026-12-05 09:00', 1, 'WP1', 1);
)");
    TfrmEmitBCLans& w = form<TfrmEmitBCLans>();
    w.showForm();
    ASSERT_EQ(w.dates(), (QStringList{"06.12.2026", "07.12.2026"}));
    // Two dates at once are refused. The trailing space in the expected text belongs to the
    // message, and value(0) gives an empty string instead of failing hard if no message came.
    w.selectDates({QDate(2026, 12, 6), QDate(2026, 12, 7)});
    w.ok();
    EXPECT_EQ(dlg.messages.value(0), "Selectati o data pentru care se lanseaza! ");
    EXPECT_FALSE(w.isVisible());
    w.showForm();
    // Nothing is selected after the window is shown again. If the two dates picked before had
    // survived the closing, this call would repeat the first message instead of the one for an
    // empty selection.
    w.ok();
    EXPECT_EQ(dlg.messages.value(1), "Nu ati selectat nici o data pentru care se lanseaza!");
    w.showForm();
    w.selectDates({QDate(2026, 12, 6)});
    w.ok();
    EXPECT_EQ(dlg.messages.value(2), "OK!");
    // 3 WP1 launched for the 6th at 2 WM1 each make 6. The launch for the 7th would have added 2
    // more, so the figure also shows that only the selected date was issued.
    EXPECT_EQ(
        scalar("select string_agg(p.articol || '=' || trim_scale(p.cant), ';') from doc_poz p where tip_doc = 'BC' "
               "and articol like 'W%'"),
        "WM1=6");
    // Showing the window reads the dates again: the 6th has its voucher and drops out, the 7th is
    // still offered.
    w.showForm();
    EXPECT_EQ(w.dates(), QStringList{"07.12.2026"});
}

// The voucher is derived from what was handed over that day: 4 WP1 on the note at 2 WM1 each
// consume 8 WM1. The window returns the new number as well as announcing it, and the test uses
// that number to check the link between note and voucher.
TEST_F(EmitereWindows, VoucherFromHandoverNotesAnnouncesItsNumber) {
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) values ('2026-12-07', 'NP', 'WN1', 'P', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant) values ('2026-12-07', 'NP', 'WN1', 1, 'WP1', 'BUC', 4);
select o_stoc_scad('2026-12-07', 'NP', 'WN1');
)");
    TfrmEmitBCdinNP& w = form<TfrmEmitBCdinNP>();
    w.showForm();
    w.setDate(QDate(2026, 12, 7));
    const QString nr = w.ok();
    // Fatal on an empty number, since the comparisons below would mean nothing without it.
    ASSERT_FALSE(nr.isEmpty());
    EXPECT_EQ(dlg.messages.value(0), "S-a emis BC " + nr);
    // The handover note takes the voucher's number as its base document, which ties the two
    // together.
    EXPECT_EQ(scalar("select nr_doc_baza from doc where nr_doc = 'WN1'"), nr);
    EXPECT_EQ(scalar("select trim_scale(cant) from doc_poz where tip_doc = 'BC' and articol = 'WM1'"), "8");
    // nothing left that day: the database's refusal, no number announced
    EXPECT_FALSE(runGuarded([&] { w.ok(); }));
    // The database's refusal comes out of ok() as an exception: runGuarded returns false and the
    // text lands among the errors, exactly one here.
    EXPECT_EQ(dlg.errors.size(), 1);
    // The first call did announce a number, so this holds only if the refusal has since become the
    // last text shown.
    EXPECT_FALSE(dlg.lastMessage().startsWith("S-a emis BC"));
}

// The issue windows have a way back: "Renunta" closes the window and issues nothing.
TEST_F(EmitereWindows, RenuntaClosesTheIssueWindowsWithoutIssuing) {
    // A booked handover note and a launch are prepared so that the windows have something they
    // could issue. Without them an unchanged voucher count would prove nothing about the button.
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) values ('2026-12-07', 'NP', 'WN2', 'P', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant) values ('2026-12-07', 'NP', 'WN2', 1, 'WP1', 'BUC', 4);
select o_stoc_scad('2026-12-07', 'NP', 'WN2');
insert into lans (data_lansare, data_pentru_care_se_lanseaza) values ('2026-12-05 08:00', '2026-12-06');
insert into lans_prod (data_lansare, scv, produs, cant_lans) values ('2026-12-05 08:00', 1, 'WP1', 3);
)");
    // Counts consumption and transfer vouchers together, since the three windows issue one kind or
    // the other. The count is taken after the note is booked and serves as the baseline for the
    // whole loop.
    const QString vouchers = "select count(*) from doc where tip_doc in ('BC', 'BT')";
    const QString before = scalar(vouchers);
    QList<Form*> windows = {&form<TfrmEmitBCdinNP>(), &form<TfrmEmitBCLans>(), &form<TfrmEmitBTLans>()};
    for (Form* w : windows) {
        SCOPED_TRACE(w->objectName().toStdString());
        w->showForm();
        // For the windows built on TfrmEmitLans a date is selected first, so that "Renunta" is
        // pressed when "Ok" would have had work to do. The cast gives null for a window of another
        // type, which is left as it opened.
        if (auto* l = dynamic_cast<TfrmEmitLans*>(w)) l->selectDates({QDate(2026, 12, 6)});
        // The button is looked up by its caption, not its object name, so changing the caption on
        // a window makes this test fail at the assertion below.
        QPushButton* cancel = nullptr;
        for (auto* b : w->findChildren<QPushButton*>())
            if (b->text() == "Renunta") cancel = b;
        ASSERT_NE(cancel, nullptr);
        cancel->click();
        EXPECT_FALSE(w->isVisible());
        // Compared inside the loop, so that a voucher issued by mistake is reported under the name
        // of the window that issued it.
        EXPECT_EQ(scalar(vouchers), before);
    }
    EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("|").toStdString();
}

// Writes rows of text as a one-sheet workbook with the cell types an operator's file would have:
// below the header, what reads as a number becomes a numeric cell and the rest stays text. So in
// the row "WP2", "1", "x" the 1 is a number and the x a text, which is what the import's quantity
// check has to tell apart.
void writeWorkbook(const QString& path, const QList<QStringList>& rows) {
    lxw_workbook* wb = workbook_new(path.toUtf8().constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            bool num = false;
            const double v = rows[r][c].toDouble(&num);
            // An empty string leaves the cell out altogether instead of writing an empty text.
            if (rows[r][c].isEmpty()) continue;
            // Row 0 is the header and stays text even where a column's code looks like a number.
            if (num && r > 0)
                worksheet_write_number(ws, r, c, v, nullptr);
            else
                worksheet_write_string(ws, r, c, rows[r][c].toUtf8().constData(), nullptr);
        }
    // Closing is what writes the file to disk and frees the workbook, so the file can be imported
    // only after this call.
    workbook_close(wb);
}

// The structure imports at the sizes the program runs at and at a small one:
// their buttons, sheets, texts and lists each whole inside the window, none
// over another.
TEST_F(EmitereWindows, StructureImportsLieWholeAndApart) {
    // Each window comes with the name its screenshot is kept under; the same name marks its
    // failures.
    const std::vector<std::pair<QString, Form*>> windows = {
        {QStringLiteral("structure_import_matrix"), &form<TfrmImportStructuriFormatMatriceal>()},
        {QStringLiteral("structure_import_product"), &form<TfrmImport_StructuraProdus>()},
        {QStringLiteral("structure_import_missing_codes"), &form<TfrmLipsaCod_art>()}};
    for (const auto& [name, w] : windows) {
        SCOPED_TRACE(name.toStdString());
        w->showForm();
        // The sizes run from large to small on the same shown window, so the layout has to shrink
        // properly and not merely open well at one size.
        for (const QSize size : {QSize(1600, 1000), QSize(1280, 800), QSize(480, 300)}) {
            SCOPED_TRACE(size.width());
            w->resize(size);
            // Lets the resize and layout events run before measuring; otherwise the faults could
            // be computed from the positions of the previous size.
            QCoreApplication::processEvents();
            const QStringList faults = test::layoutFaults(*w);
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        }
        // Taken after the loop, so the picture kept is the one at 480 by 300, the tightest case.
        test::keepScreenshot(*w, name);
        w->hide();
    }
}

// The import has two steps: importaFisierExcel loads the workbook into the sheet, and
// importaStructura checks the sheet and writes the structure. The test goes through a cancelled
// file choice, a workbook with one bad quantity and a good one, and looks for WP2 in the database
// in between.
TEST_F(EmitereWindows, MatrixWorkbookImportedAllOrNothing) {
    QTemporaryDir dir;
    const QString bad = dir.filePath("rau.xlsx");
    const QString good = dir.filePath("bun.xlsx");
    // Only the second quantity is wrong. WM1 with 1 could be imported by itself, so finding no WP2
    // afterwards shows that a single bad cell holds back the whole workbook.
    writeWorkbook(bad, {{"Cod Produs", "WM1", "WM2"}, {"WP2", "1", "x"}});
    writeWorkbook(good, {{"Cod Produs", "WM1", "WM2"}, {"WP2", "1.5", "2"}});
    TfrmImportStructuriFormatMatriceal& w = form<TfrmImportStructuriFormatMatriceal>();
    w.showForm();
    // An empty path is the answer of a chooser closed without a file.
    dlg.fileAnswers << QString();
    EXPECT_FALSE(runGuarded([&] { w.importaFisierExcel(); }));
    EXPECT_EQ(dlg.errors.value(0), "Nu s-a ales nici un fisier...");

    dlg.fileAnswers << bad;
    // Loading succeeds even for the bad workbook: quantities are not judged until the structure is
    // imported.
    ASSERT_TRUE(runGuarded([&] { w.importaFisierExcel(); }));
    EXPECT_EQ(dlg.lastMessage(), "Fisierul Excel a fost importat!");
    EXPECT_EQ(w.nrCol(), 3);
    // Headers are normalised on loading, "Cod Produs" to "cod_produs" and WM2 to wm2, and the
    // error below names the column in that form.
    EXPECT_EQ(w.sheet()->item(0, 0)->text(), "cod_produs");
    // The message counts rows as the operator sees them in the workbook, with the header as row 1,
    // so the first product is on row 2. It is the second error of the test, after the refused file
    // choice, hence index 1.
    EXPECT_FALSE(runGuarded([&] { w.importaStructura(); }));
    EXPECT_EQ(dlg.errors.value(1),
              "Nu s-a generat structura , eroare : Randul 2, coloana wm2: cantitatea \"x\" nu este un numar");
    EXPECT_EQ(scalar("select count(*) from produs where produs = 'WP2'"), "0");

    // Loads by path, past the file chooser, and takes the place of the bad sheet still in the
    // window.
    w.loadFile(good);
    ASSERT_TRUE(runGuarded([&] { w.importaStructura(); }));
    EXPECT_EQ(dlg.lastMessage(), "S-a importat structura !");
    // Ordered by scv, so the text also shows that the components are numbered in the order of the
    // workbook's columns.
    EXPECT_EQ(scalar("select string_agg(articol_component || '=' || trim_scale(cant), ';' order by scv) from structura "
                     "where produs = 'WP2'"),
              "WM1=1.5;WM2=2");
}

// A paste is checked line by line and code by code; any failed check imports
// nothing; a clean paste writes the product and its components in order.
TEST_F(EmitereWindows, PastedStructureCheckedThenWrittenWhole) {
    TfrmImport_StructuraProdus& w = form<TfrmImport_StructuraProdus>();
    w.showForm();
    QList<QPair<QString, QString>> listed;
    // A failed code check may open the list of offending codes; the handler copies its pairs and
    // closes it. The cast is to a reference, so another window opening here would throw instead of
    // being taken for an empty list.
    Form::setModalHandler([&](Form& f) {
        listed = dynamic_cast<TfrmLipsaCod_art&>(f).codes();
        return int(QDialog::Accepted);
    });
    const QString nimic = "Nu se va importa nimic in BD QIR ! Corectati erorile semnalate";
    struct Case {
        QString paste;
        QStringList messages;
        QStringList listed;
    };
    // The cases follow two stages. In the first three the lines are well formed and the codes are
    // checked; the first case fails two checks and gets both messages, so one failure does not
    // hide the next, and the text about importing nothing closes the series. In the last two a
    // line lacks its quantity or has a word in its place: that line is named and the code checks
    // are not reached, so the closing text is a different one.
    const QList<Case> cases{
        {"WP2\tWM1\t1\nWP1\tWM2\t1\n",
         {"Aveti mai multe coduri de produse in selectie ! NrCoduri=2",
          "Aveti in selectie cod de produs care este deja inserat ca produs cu structura in BD QIR !", nimic},
         {"WP1/WP1"}},
        {"WP2\tWM1\t1\nWP2\tWM1\t2\n",
         {"Aveti coduri de component repetate in selectie ! NrCoduriMultiple=1", nimic},
         {}},
        {"WP2\tWM1\t1\nWP2\tNUEXISTA\t2\n",
         {"Aveti in selectie coduri de component inexistente in BD QIR !", nimic},
         {"NUEXISTA/"}},
        {"WP2\tWM1\t1\nWP2\tWM2\n",
         {"Linia 2 nu are cod produs, cod component si cantitate",
          "Zona de Paste nu respecta structura ceruta, sau aveti in interior informatii nule ! -Corectati si "
          "reveniti!"},
         {}},
        {"WP2\tWM1\tdoi\n",
         {"Linia 1: \"doi\" nu este un numar", "Zona de Paste nu respecta structura ceruta, sau aveti in interior "
                                               "informatii nule ! -Corectati si reveniti!"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paste.toStdString());
        // Messages and listed codes are compared whole for each case, so what the previous case
        // left is cleared first. A case that opens no list must end with an empty one.
        dlg.messages.clear();
        listed.clear();
        w.memo()->setPlainText(c.paste);
        EXPECT_FALSE(w.preluareDateInQIR());
        EXPECT_EQ(dlg.messages, c.messages);
        QStringList got;
        // Each pair is flattened to "first/second" for comparison; "NUEXISTA/" is a pair whose
        // second half is empty.
        for (const auto& l : listed) got << l.first + "/" + l.second;
        EXPECT_EQ(got, c.listed);
        EXPECT_EQ(scalar("select count(*) from produs where produs = 'WP2'"), "0");
    }
    dlg.messages.clear();
    // A valid but untidy paste: leading and doubled tabs are passed over, and the decimal comma is
    // accepted. The lines are deliberately not in code order.
    w.memo()->setPlainText("WP2\tWM2\t5\n\t\tWP2\t\tWM1\t0,12345\n");
    EXPECT_TRUE(w.preluareDateInQIR());
    EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join('\n').toStdString();
    // The numbering follows the paste, so WM2 is 1 and WM1 is 2. The quantity 0,12345 is stored
    // with four decimals as 0.1234, not rounded up to 0.1235.
    EXPECT_EQ(scalar("select string_agg(scv || ':' || articol_component || '=' || trim_scale(cant), ';' order by scv) "
                     "from structura where produs = 'WP2'"),
              "1:WM2=5;2:WM1=0.1234");
}

// A report from the window: a line of two products, the recipe's parts
// proposed, the defective quantity computed on save, the receipt and voucher
// issued, then deleted together.
TEST_F(EmitereWindows, DisassemblyReportFromTheWindow) {
    // WPROD belongs to group WG, whose disassembly recipe gives 3 WPA per unit with a value share
    // of 50, and 2 WPROD are in stock in S. The report carries today's date so that the window
    // lists it on opening. B and D become the default warehouses for the recovered parts.
    db().execScript(R"(
update emitent set magazie_sursa_default = 'B', magazie_dest_default = 'D' where emitent = 'QIR';
insert into grupa_articol (grupa_articol) values ('WG');
insert into articol (articol, um, da_nu_stocabil, grupa_articol, pret_vanz_lei) values
  ('WPROD', 'BUC', true, 'WG', 100), ('WPA', 'BUC', true, null, null), ('WRA', 'BUC', true, null, null);
insert into grupa_articol_dezasamblare (grupa_articol, articol, cant, proc_din_val_articol) values ('WG', 'WPA', 3, 50);
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) values ('2026-12-01', 'NIR', 'WI2', 'S', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) values ('2026-12-01', 'NIR', 'WI2', 1, 'WPROD', 'BUC', 2, 100);
select o_stoc_scad('2026-12-01', 'NIR', 'WI2');
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs, emitent) values (current_date, 'PVD', 'WPV1', 'S', 'Lei', 1, 'QIR');
)");
    TfrmMenuProductie& menu = openMenu();
    clickMenu(menu, "Proces Verbal de Dezasamblare");
    TfrmPVD& w = form<TfrmPVD>();
    ASSERT_TRUE(w.dsDoc().locate("nr_doc", Value(QString("WPV1"))));
    w.dsDocPoz().append();
    w.dsDocPoz().setValue("articol", Value(QString("WPROD")));
    w.dsDocPoz().setValue("um", Value(QString("BUC")));
    w.dsDocPoz().setValue("cant", Value(2));
    w.dsDocPoz().post();
    // The line number was not typed: the dataset supplies it, 1 for the first line.
    EXPECT_EQ(w.dsDocPoz().asInt("scv"), 1);
    w.dezasamblareProdus();
    ASSERT_EQ(w.dsPiese().recordCount(), 1);
    // 2 products on the line times 3 parts in the recipe propose 6.
    EXPECT_EQ(w.dsPiese().value("cant_recuperata").asDecimal(), Decimal::parse("6"));
    // the standard part still in place: refused by the window
    w.generareBcNir();
    EXPECT_EQ(dlg.lastMessage(), "Inlocuiti piesa standard cu piesa reala la pozitia WPA");
    // the real part; 4 good of the 6 gives 2 defective
    w.dsPiese().edit();
    // Two changes in a single edit: the real article replaces the standard one, which is what the
    // refusal asked for, and the good quantity goes down to 4. The defective quantity is not set
    // here, it has to appear on saving.
    w.dsPiese().setValue("piesa_recuperata", Value(QString("WRA")));
    w.dsPiese().setValue("cant_recuperata", Value(4));
    w.dsPiese().post();
    EXPECT_EQ(scalar("select trim_scale(cant_defecta) from doc_poz_piese_recuperate where piesa_recuperata = 'WRA'"),
              "2");
    ASSERT_TRUE(runGuarded([&] { w.generareBcNir(); }));
    EXPECT_TRUE(dlg.lastMessage().contains("S-a emis BC")) << dlg.lastMessage().toStdString();
    // One call issues three documents, and the list of issued documents shows them without the
    // test refreshing it.
    EXPECT_EQ(w.dsDocEmise().recordCount(), 3);
    w.stergereDocEmise();
    // The deletion reports its documents in one message, one "S-a sters" for each, so the count
    // must match the three issued.
    EXPECT_EQ(dlg.lastMessage().count("S-a sters"), 3);
    EXPECT_EQ(w.dsDocEmise().recordCount(), 0);
    w.stergereDocEmise();
    // With nothing left to delete the window says so in a message, and no error is raised.
    EXPECT_EQ(dlg.lastMessage(), "Nu exista documente generate din acest PVD");
    w.stergerePozitii();
    EXPECT_EQ(w.dsPiese().recordCount(), 0);
}

// The report window's refusals, each leaving everything as it was: a
// pending line holds the proposal and the print, a product with neither a
// recipe nor an earlier disassembly has nothing to propose, no template
// holds the print; a new part while the issuer lacks a default warehouse is
// made without that warehouse.
TEST_F(EmitereWindows, DisassemblyReportRefusals) {
    // WM1 has no article group, hence no disassembly recipe, and no earlier report exists for it;
    // that is the case the second refusal needs.
    db().execScript(
        "insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs, emitent) values (current_date, "
        "'PVD', 'WPV3', 'S', 'Lei', 1, 'QIR');"
        "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant) values (current_date, 'PVD', "
        "'WPV3', 1, 'WM1', 'BUC', 1)");
    TfrmMenuProductie& menu = openMenu();
    clickMenu(menu, "Proces Verbal de Dezasamblare");
    TfrmPVD& w = form<TfrmPVD>();
    ASSERT_TRUE(w.dsDoc().locate("nr_doc", Value(QString("WPV3"))));
    ASSERT_EQ(w.dsDocPoz().recordCount(), 1);
    const QString parts = "select count(*) from doc_poz_piese_recuperate where nr_doc = 'WPV3'";

    w.dsDocPoz().edit();
    w.dsDocPoz().setValue("cant", Value(2));
    dlg.messages.clear();
    // Both actions are tried on the same pending line. Each gives one message, and the texts
    // differ: the proposal names the grid to be saved, the print does not.
    w.dezasamblareProdus();
    w.listare();
    EXPECT_EQ(dlg.messages, QStringList({"Tastati Commit sau RollBack pe grid-ul de articole de dezasamblat..",
                                         "Tastati Commit sau RollBack.."}));
    // The refusals must neither save nor drop the edit: the line is still open with the typed 2,
    // and only the cancel gives it up.
    ASSERT_TRUE(w.dsDocPoz().isEditing());
    EXPECT_EQ(w.dsDocPoz().asInt("cant"), 2);
    w.dsDocPoz().cancel();
    EXPECT_EQ(scalar(parts), "0");

    w.dezasamblareProdus();
    EXPECT_EQ(dlg.lastMessage(), "Nu exista reteta de dezasamblare!");
    EXPECT_EQ(scalar(parts), "0");

    // The print template is taken away in the database, then the window is closed and shown again
    // so that it starts afresh without one. The report is located again because the reopened
    // window need not stand on it.
    db().execCommand("delete from raport_tipizate where tipizat = 'PVD'");
    w.close();
    w.showForm();
    ASSERT_TRUE(w.dsDoc().locate("nr_doc", Value(QString("WPV3"))));
    w.listare();
    EXPECT_EQ(dlg.lastMessage(), "Nu aveti nici un tipizat pentru raport!");

    db().execCommand("update emitent set magazie_sursa_default = 'S', magazie_dest_default = null where emitent = "
                     "'QIR'");
    dlg.messages.clear();
    // Appending is enough to fill the warehouses; nothing is saved. The part's consumption
    // warehouse comes from the issuer's default source, S, and the one for defects from the
    // default destination, which is empty and therefore only announced.
    w.dsPiese().append();
    EXPECT_EQ(dlg.messages, QStringList{"Completati magazie_dest_default pentru emitentul de pe document"});
    EXPECT_EQ(w.dsPiese().asString("magazie_consum"), "S");
    EXPECT_TRUE(w.dsPiese().isNull("magazie_defecte"));
    w.dsPiese().cancel();
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join('\n').toStdString();
}

// A new report proposes a warehouse that exists: the usual "0024" when the
// company has it, else the operator's default source; its header saves as
// proposed, numbered for that warehouse.
TEST_F(EmitereWindows, NewDisassemblyReportProposesAnExistingWarehouse) {
    // B differs from the S set by the fixture, so a proposal of B can only come from this default.
    db().execCommand("update emitent set magazie_sursa_default = 'B' where emitent = 'QIR'");
    TfrmMenuProductie& menu = openMenu();
    clickMenu(menu, "Proces Verbal de Dezasamblare");
    TfrmPVD& w = form<TfrmPVD>();
    struct Case {
        const char* name;
        const char* setup;
        const char* warehouse;
    };
    // The order matters: 0024 is removed before a report here has used it, and added afterwards.
    // It still exists when the loop ends, so the report appended after the loop is also proposed
    // with 0024.
    const Case cases[] = {
        {"without 0024: the operator's default", "delete from magazie where magazie = '0024'", "B"},
        {"with 0024",
         "insert into magazie (magazie, den_magazie) values ('0024', 'Dezasamblare') on conflict do nothing", "0024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execCommand(c.setup);
        w.dsDoc().append();
        EXPECT_EQ(w.dsDoc().asString("magazie_sursa"), c.warehouse);
        const QString nr = w.dsDoc().asString("nr_doc");
        // The expected number comes from the database's own numbering function for the same type,
        // issuer, warehouse and day. It is asked while the new report is still unsaved; once
        // posted, the report would itself count among the numbers used.
        EXPECT_EQ(nr, scalar(QString("select vser_nr_doc from o_gen_calc_nr_doc('PVD', 'QIR', '%1', current_date)")
                                 .arg(c.warehouse)));
        ASSERT_TRUE(runGuarded([&] { w.dsDoc().post(); }));
        EXPECT_EQ(scalar(QString("select magazie_sursa from doc where tip_doc = 'PVD' and nr_doc = '%1'").arg(nr)),
                  c.warehouse);
    }
    // the warehouse picked from its list afterwards: taken, the number kept
    w.dsDoc().append();
    const QString nr = w.dsDoc().asString("nr_doc");
    Form::setModalHandler(test::chooseRow("magazie", "P"));
    auto* bMag = w.findChild<QPushButton*>("btnMagazie");
    ASSERT_NE(bMag, nullptr);
    // The button opens the warehouse list as a modal window, which the handler set above answers
    // with P.
    bMag->click();
    EXPECT_EQ(w.dsDoc().asString("magazie_sursa"), "P");
    // The number was drawn for the proposed warehouse and is not drawn again when another is
    // picked.
    EXPECT_EQ(w.dsDoc().asString("nr_doc"), nr);
    w.dsDoc().cancel();
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join('\n').toStdString();
}

// The report window keeps an unsaved header, line or part: closing it then
// is refused with the window's text and the edit stays to be saved.
TEST_F(EmitereWindows, DisassemblyReportWindowKeepsAPendingEditOnClose) {
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs, emitent) values (current_date, 'PVD', 'WPV1', 'S', 'Lei', 1, 'QIR');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant) values (current_date, 'PVD', 'WPV1', 1, 'WM1', 'BUC', 1);
)");
    TfrmMenuProductie& menu = openMenu();
    clickMenu(menu, "Proces Verbal de Dezasamblare");
    TfrmPVD& w = form<TfrmPVD>();
    ASSERT_TRUE(w.isVisible());
    ASSERT_TRUE(w.dsDoc().locate("nr_doc", Value(QString("WPV1"))));
    ASSERT_EQ(w.dsDocPoz().recordCount(), 1);
    // a line being edited
    w.dsDocPoz().edit();
    // The edit is left open on purpose; closing must find it unsaved.
    w.dsDocPoz().setValue("cant", Value(3));
    dlg.messages.clear();
    w.close();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(dlg.messages, QStringList{"Tastati Commit sau RollBack.."});
    ASSERT_TRUE(w.dsDocPoz().isEditing());
    // Saving after the refused closing proves that the typed quantity survived it: 3 reaches the
    // table.
    w.dsDocPoz().post();
    EXPECT_EQ(scalar("select trim_scale(cant) from doc_poz where nr_doc = 'WPV1' and scv = 1"), "3");
    // the header being edited: refused the same way
    w.dsDoc().edit();
    w.dsDoc().setValue("magazie_sursa", Value(QString("B")));
    dlg.messages.clear();
    w.close();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(dlg.messages, QStringList{"Tastati Commit sau RollBack.."});
    // The header has to be saved before the last step, as the window closes only with no edit
    // pending.
    w.dsDoc().post();
    // nothing pending: the window closes
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join('\n').toStdString();
}

// A report line from the warehouse's stock, its parts taken from an earlier
// disassembly in the product's group ("Cautare Dezasamblari Anterioare"),
// the search's refusals, and the pickers of the parts' grid.
TEST_F(EmitereWindows, DisassemblyReportRecipeSearchAndPickers) {
    // Two products share group WG, whose recipe gives 3 WPA (share 50) and 1 WPB (share 20) per
    // unit. The older report disassembled WPROD2, with WRA and WRB as real parts and a third row
    // where WPB still stands for itself. Today's report WPV1 has no lines yet; its warehouse S
    // holds 2 WPROD.
    db().execScript(R"(
update emitent set magazie_sursa_default = 'B', magazie_dest_default = 'D' where emitent = 'QIR';
insert into grupa_articol (grupa_articol) values ('WG');
insert into articol (articol, um, da_nu_stocabil, grupa_articol, pret_vanz_lei) values
  ('WPROD', 'BUC', true, 'WG', 100), ('WPROD2', 'BUC', true, 'WG', 100), ('WPA', 'BUC', true, null, null),
  ('WPB', 'BUC', true, null, null), ('WRA', 'BUC', true, null, null), ('WRB', 'BUC', true, null, null);
insert into grupa_articol_dezasamblare (grupa_articol, articol, cant, proc_din_val_articol) values
  ('WG', 'WPA', 3, 50), ('WG', 'WPB', 1, 20);
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) values ('2026-12-01', 'NIR', 'WI2', 'S', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) values ('2026-12-01', 'NIR', 'WI2', 1, 'WPROD', 'BUC', 2, 100);
select o_stoc_scad('2026-12-01', 'NIR', 'WI2');
-- an earlier report of another product of the group: two real parts and one left as proposed
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs, emitent) values ('2026-11-20', 'PVD', 'WPV0', 'S', 'Lei', 1, 'QIR');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant) values ('2026-11-20', 'PVD', 'WPV0', 1, 'WPROD2', 'BUC', 1);
insert into doc_poz_piese_recuperate (data_doc, tip_doc, nr_doc, scv, piesa_standard, piesa_recuperata, cant_recuperata, este_defecta) values
  ('2026-11-20', 'PVD', 'WPV0', 1, 'WPA', 'WRA', 3, false), ('2026-11-20', 'PVD', 'WPV0', 1, 'WPB', 'WRB', 1, false),
  ('2026-11-20', 'PVD', 'WPV0', 1, 'WPB', 'WPB', 1, true);
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs, emitent) values (current_date, 'PVD', 'WPV1', 'S', 'Lei', 1, 'QIR');
)");
    TfrmMenuProductie& menu = openMenu();
    clickMenu(menu, "Proces Verbal de Dezasamblare");
    TfrmPVD& w = form<TfrmPVD>();
    ASSERT_TRUE(w.dsDoc().locate("nr_doc", Value(QString("WPV1"))));
    // Renders the parts of WPV1 as "standard>real=quantity@share". An exclamation mark before the
    // equals sign marks a defective part, so "WRA!=2" reads as 2 defective WRA, not as an
    // inequality. A missing share leaves out its "@", because joining a text to null gives null
    // and coalesce turns that into nothing. Good parts sort before defective ones, false being
    // less than true.
    auto parts = [&] {
        return scalar(
            "select string_agg(piesa_standard || '>' || piesa_recuperata || case when este_defecta then '!' "
            "else '' end || '=' || trim_scale(cant_recuperata) || coalesce('@' || trim_scale(proc_din_val_articol), "
            "''), "
            "' ' order by piesa_recuperata, este_defecta) from doc_poz_piese_recuperate where nr_doc = 'WPV1'");
    };

    // the line from the lot of the report's warehouse: article, balance, unit
    QHash<QString, std::function<int(Form&)>> lists;
    // One handler answers every modal list, picking the answer by class name without its
    // namespace. The table is captured by reference, so the test can change an answer between
    // steps; a window with no answer is closed without a choice.
    Form::setModalHandler([&](Form& f) {
        const QString cls = QString(f.metaObject()->className()).section("::", -1);
        return lists.contains(cls) ? lists[cls](f) : int(QDialog::Rejected);
    });
    lists[win::TfrmStoc_curent_map.className()] = test::chooseRow("articol", "WPROD");
    ASSERT_TRUE(w.alegeLot());
    w.dsDocPoz().post();
    // The quantity was not typed: 2 is the whole balance of WPROD in the report's warehouse.
    EXPECT_EQ(w.dsDocPoz().asString("articol") + " " + w.dsDocPoz().value("cant").asDecimal().normalized().toString() +
                  " " + w.dsDocPoz().asString("um"),
              "WPROD 2 BUC");

    // the earlier disassembly of the group offered as recipe: its real parts only,
    // with the recipe's value shares; associated, each part good and defective
    // at the line's quantity
    QStringList offered;
    // Notes the report offered and its parts before accepting, so that the content of the list can
    // be checked after it has closed. The association itself sets the window's result, which the
    // handler passes on.
    lists[win::TfrmReteteDezasamblare.className()] = [&](Form& f) {
        auto& r = dynamic_cast<TfrmReteteDezasamblare&>(f);
        offered << r.dsRetetaM.asString("articol");
        for (int i = 0; i < r.dsReteta.recordCount(); ++i)
            offered << r.dsReteta.valueAt(i, "piesa_recuperata").asString() + "@" +
                           r.dsReteta.valueAt(i, "proc_din_val_articol").asDecimal().normalized().toString();
        r.asociereReteta();
        return f.result();
    };
    w.cautareDezasamblariAnterioare();
    // The row where WPB was left as proposed is missing. The shares 50 and 20 come from the
    // group's recipe; the older report was stored without any.
    EXPECT_EQ(offered, QStringList({"WPROD2", "WRA@50", "WRB@20"}));
    // Each real part arrives twice, good and defective, with the line's quantity of 2 and not the
    // 3 and 1 of the older report: two parts times two rows make the four counted below.
    EXPECT_EQ(parts(), "WPA>WRA=2@50 WPA>WRA!=2@50 WPB>WRB=2@20 WPB>WRB!=2@20");
    EXPECT_EQ(w.dsPiese().recordCount(), 4);
    // real parts chosen already: refused, nothing changes
    w.cautareDezasamblariAnterioare();
    EXPECT_EQ(dlg.lastMessage(), "Piesa standard diferita de  piesa reala la pozitia WPA");
    // The refusal comes before the quantities are touched, unlike the case further down where the
    // list is left without a choice.
    EXPECT_EQ(parts(), "WPA>WRA=2@50 WPA>WRA!=2@50 WPB>WRB=2@20 WPB>WRB!=2@20");

    // proposed parts, the list left without associating: the quantities still become the line's
    w.stergerePozitii();
    // Back to the recipe's own proposal: 2 times 3 WPA is 6 and 2 times 1 WPB is 2, each standard
    // part standing for itself, so the search is allowed again.
    w.dezasamblareProdus();
    EXPECT_EQ(parts(), "WPA>WPA=6@50 WPB>WPB=2@20");
    lists[win::TfrmReteteDezasamblare.className()] = [](Form&) { return int(QDialog::Rejected); };
    w.cautareDezasamblariAnterioare();
    // Only WPA shows the change, from 6 to 2; WPB already had the line's quantity.
    EXPECT_EQ(parts(), "WPA>WPA=2@50 WPB>WPB=2@20");

    // the part's real article and its warehouses from their lists
    lists[win::TfrmArticol.className()] = [](Form& f) {
        // The article list finds its rows by a search, so the search has to run before the row can
        // be located. It matches the beginning of the code among active articles.
        auto& list = dynamic_cast<TfrmArticol&>(f);
        list.setSearch("WRB", "articol", TfrmArticol::Potrivire::Inceput, TfrmArticol::Stare::Active);
        list.cauta();
        EXPECT_TRUE(list.dsArticol.locate("articol", Value(QString("WRB"))));
        list.pressOk();
        return f.result();
    };
    lists[win::TfrmMagazie.className()] = test::chooseRow("magazie", "P");
    ASSERT_TRUE(w.dsPiese().locate("piesa_standard", Value(QString("WPB"))));
    ASSERT_TRUE(w.alegePiesa());
    // The column to fill is passed by name, and the choice lands in the edit that picking the
    // article opened; the post below saves both.
    ASSERT_TRUE(w.alegeMagaziePiesa("magazie_defecte"));
    w.dsPiese().post();
    // B was filled in from the default source when the part was proposed, while P is the warehouse
    // picked over the default D.
    EXPECT_EQ(scalar("select piesa_recuperata || ' ' || magazie_consum || ' ' || magazie_defecte from "
                     "doc_poz_piese_recuperate where nr_doc = 'WPV1' and piesa_standard = 'WPB'"),
              "WRB B P");

    // a product of no group: no recipe to offer
    w.dsDocPoz().append();
    // WM1 has a null article group, so there is no group in which to look for earlier reports.
    w.dsDocPoz().setValue("articol", Value(QString("WM1")));
    w.dsDocPoz().setValue("um", Value(QString("BUC")));
    w.dsDocPoz().setValue("cant", Value(1));
    w.dsDocPoz().post();
    w.cautareDezasamblariAnterioare();
    EXPECT_EQ(dlg.lastMessage(), "Nu exista retete asociate grupei de produse ");
}

// The defective quantity is the line's quantity times the parts per unit, less the good ones: 3
// times 2 less 4 is 2. With zero or no parts per unit the result is zero, not the negative 0 less
// 4. Quantities given as text work too and keep their decimals: 1.5 times 2 less 1 is 2.
TEST(PvdCantDefecta, LineTimesUnitLessGood) {
    EXPECT_EQ(pvdCantDefecta(Value(3), Value(2), Value(4)).asDecimal(), Decimal::parse("2"));
    EXPECT_TRUE(pvdCantDefecta(Value(3), Value(0), Value(4)).asDecimal().isZero());
    EXPECT_TRUE(pvdCantDefecta(Value(3), Value(), Value(4)).asDecimal().isZero());
    EXPECT_EQ(pvdCantDefecta(Value(QString("1.5")), Value(QString("2")), Value(1)).asDecimal(), Decimal::parse("2"));
}

// The report's grids, their "..." pressed in the cell and each list answered
// through its own "Ok": a new line takes the lot's article, balance and unit;
// a part takes its real article and the warehouse of its defects.
TEST_F(EmitereWindows, DisassemblyReportGridButtonsTakeTheRowChosenInTheList) {
    // Only the header is prepared. The line is made through the grid and takes its lot from the
    // fixture's stock in S, the report's warehouse.
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs, emitent) values (current_date, 'PVD', 'WPV1', 'S', 'Lei', 1, 'QIR');
)");
    TfrmMenuProductie& menu = openMenu();
    clickMenu(menu, "Proces Verbal de Dezasamblare");
    TfrmPVD& w = form<TfrmPVD>();
    ASSERT_TRUE(w.dsDoc().locate("nr_doc", Value(QString("WPV1"))));
    QHash<QString, std::function<int(Form&)>> lists;
    // Records each modal window that opens, so the test can tell that a button opened its own list
    // and nothing else.
    QStringList shown;
    Form::setModalHandler([&](Form& f) {
        const QString cls = QString(f.metaObject()->className()).section("::", -1);
        shown << cls;
        return lists.contains(cls) ? lists[cls](f) : int(QDialog::Rejected);
    });
    w.showForm();
    auto* gPoz = w.findChild<grid::GridWidget*>("gridDocPoz");
    ASSERT_TRUE(gPoz);
    // The insert button of the grid's navigator opens a new line, and the cell buttons below work
    // on the row that then has the focus.
    QTest::mouseClick(gPoz->findChild<QToolButton*>("navInsert"), Qt::LeftButton);
    ASSERT_TRUE(w.dsDocPoz().isEditing());
    lists[win::TfrmStoc_curent_map.className()] = test::chooseRow("articol", "WM1");
    // The lot list hangs on the line number's cell, not on the article's.
    ASSERT_TRUE(test::clickCellButton(*gPoz, gPoz->grid().focusedRow(), "scv"));
    EXPECT_EQ(shown, QStringList{win::TfrmStoc_curent_map.className()});
    ASSERT_TRUE(w.dsDocPoz().isEditing());
    // 100 is the full balance of WM1 from the fixture's receipt.
    EXPECT_EQ(w.dsDocPoz().asString("articol") + " " + w.dsDocPoz().value("cant").asDecimal().normalized().toString() +
                  " " + w.dsDocPoz().asString("um"),
              "WM1 100 BUC");
    w.dsDocPoz().post();

    // Written straight to the table, behind the window's back, so the parts have to be refreshed
    // before the grid shows the row.
    db().execCommand("insert into doc_poz_piese_recuperate (data_doc, tip_doc, nr_doc, scv, piesa_standard, "
                     "piesa_recuperata, cant_recuperata, este_defecta) values (current_date, 'PVD', 'WPV1', 1, "
                     "'WM2', 'WM2', 1, true)");
    w.dsPiese().refresh();
    ASSERT_EQ(w.dsPiese().recordCount(), 1);
    auto* gPiese = w.findChild<grid::GridWidget*>("gridPiese");
    ASSERT_TRUE(gPiese);
    lists[win::TfrmArticol.className()] = test::searchAndChooseArticle("WP2");
    // The first choice puts the part into edit and the second joins the same edit; one post then
    // writes the article and the warehouse together.
    ASSERT_TRUE(test::clickCellButton(*gPiese, 0, "piesa_recuperata"));
    lists[win::TfrmMagazie.className()] = test::chooseRow("magazie", "D");
    ASSERT_TRUE(test::clickCellButton(*gPiese, 0, "magazie_defecte"));
    ASSERT_TRUE(w.dsPiese().isEditing());
    w.dsPiese().post();
    EXPECT_EQ(scalar("select piesa_recuperata || ' ' || magazie_defecte from doc_poz_piese_recuperate "
                     "where nr_doc = 'WPV1'"),
              "WP2 D");
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join('\n').toStdString();
}

// The device's grids, their "..." pressed in the cell and each list answered
// through its own "Ok": the reading takes its reader, a line its article
// with the article's sale price.
TEST_F(EmitereWindows, MeteredDeviceGridButtonsTakeTheRowChosenInTheList) {
    // WM2 gets a sale price here because the fixture leaves it null; 7.5 on the line can then only
    // come from the article.
    db().execScript(R"(
insert into obiect_urm_chelt (nr_obiect, tip_obiect_urm_chelt, emitent) values ('WAL', 'Aparate cu contor', 'QIR');
insert into obiect_urm_chelt_contor (nr_obiect, nr_spira, data_citire, emitent) values ('WAL', 'A', '2026-12-03', 'QIR');
update articol set pret_vanz_lei = 7.5 where articol = 'WM2';
)");
    TfrmMenuProductie& menu = openMenu();
    clickMenu(menu, "Aparate cu contorizare");
    TfrmAparateContor& w = form<TfrmAparateContor>();
    ASSERT_TRUE(w.dsObiect().locate("nr_obiect", Value(QString("WAL"))));
    QHash<QString, std::function<int(Form&)>> lists;
    Form::setModalHandler([&](Form& f) {
        const QString cls = QString(f.metaObject()->className()).section("::", -1);
        return lists.contains(cls) ? lists[cls](f) : int(QDialog::Rejected);
    });
    w.showForm();
    ASSERT_TRUE(w.dsCitiri().locate("nr_spira", Value(QString("A"))));
    auto* gCitiri = w.findChild<grid::GridWidget*>("gridCitiri");
    ASSERT_TRUE(gCitiri);
    lists[win::TfrmEmitent.className()] = test::chooseRow("emitent", "QIR");
    // The row pressed is the dataset's current record, so the locate above decides which reading
    // gets the reader.
    ASSERT_TRUE(test::clickCellButton(*gCitiri, w.dsCitiri().recNo(), "cine_citeste_contor"));
    ASSERT_TRUE(w.dsCitiri().isEditing());
    w.dsCitiri().post();
    EXPECT_EQ(scalar("select cine_citeste_contor from obiect_urm_chelt_contor where nr_obiect = 'WAL'"), "QIR");

    auto* gDet = w.findChild<grid::GridWidget*>("gridArticole");
    ASSERT_TRUE(gDet);
    QTest::mouseClick(gDet->findChild<QToolButton*>("navInsert"), Qt::LeftButton);
    ASSERT_TRUE(w.dsArticole().isEditing());
    lists[win::TfrmArticol.className()] = test::searchAndChooseArticle("WM2");
    ASSERT_TRUE(test::clickCellButton(*gDet, gDet->grid().focusedRow(), "articol"));
    w.dsArticole().post();
    // The line number 1 and the price were both filled in by the window; only the article was
    // chosen.
    EXPECT_EQ(
        scalar("select scv || ' ' || articol || ' ' || trim_scale(pret_vanz_lei) from obiect_urm_chelt_contor_det "
               "where nr_obiect = 'WAL'"),
        "1 WM2 7.5");
    // typed into the next line's cell, the article takes the same price as picked;
    // a text that is no article is refused and the line keeps what it had
    QTest::mouseClick(gDet->findChild<QToolButton*>("navInsert"), Qt::LeftButton);
    // Typing goes through the grid's cell editor, a different road from the list, so the check of
    // the code and the price have to work there as well.
    ASSERT_TRUE(test::typeInCell(*gDet, gDet->grid().focusedRow(), "articol", "Nu e articol"));
    // The guard gives an empty text when no message came, so the comparison fails plainly without
    // asking for a last message that does not exist.
    EXPECT_EQ(dlg.messages.isEmpty() ? QString() : dlg.lastMessage(), "Articolul Nu e articol nu exista");
    EXPECT_TRUE(w.dsArticole().isNull("articol"));
    ASSERT_TRUE(test::typeInCell(*gDet, gDet->grid().focusedRow(), "articol", "WM2"));
    w.dsArticole().post();
    EXPECT_EQ(scalar("select string_agg(scv || ' ' || articol || ' ' || trim_scale(pret_vanz_lei), ', ' order by scv) "
                     "from obiect_urm_chelt_contor_det where nr_obiect = 'WAL'"),
              "1 WM2 7.5, 2 WM2 7.5");
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join('\n').toStdString();
}

// The report search reads its own list: the report chosen there is the one
// the report window shows (listed from its date on when older than the
// window's list), with its lines; a report being edited stays, its edit kept.
TEST_F(EmitereWindows, DisassemblyReportSearchMovesTheReportWindowWithItsOwnList) {
    // WPV0 has two lines and WPV1 none, so the number of lines tells which report the window has
    // really read.
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs, emitent) values
  ('2026-11-20', 'PVD', 'WPV0', 'S', 'Lei', 1, 'QIR'), (current_date, 'PVD', 'WPV1', 'S', 'Lei', 1, 'QIR');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant) values
  ('2026-11-20', 'PVD', 'WPV0', 1, 'WM1', 'BUC', 1), ('2026-11-20', 'PVD', 'WPV0', 2, 'WM2', 'BUC', 1);
)");
    TfrmMenuProductie& menu = openMenu();
    clickMenu(menu, "Proces Verbal de Dezasamblare");
    TfrmPVD& w = form<TfrmPVD>();
    auto& s = form<TfrmPVD_Cauta>();
    ASSERT_TRUE(s.isVisible());
    // The two windows must hold separate datasets. With a shared one, moving in the report window
    // would move the search as well, and the later checks could not tell the two apart.
    ASSERT_NE(&s.list(), &w.dsDoc());
    auto* g = s.findChild<grid::GridWidget*>("gridCauta");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->grid().dataset(), &s.list());
    // The period is opened back to 1 November so that the report of 20 November falls into the
    // search.
    s.setFrom(QDate(2026, 11, 1));
    s.cauta();
    // Moves the search's focus to the row with the given number, as an operator would by walking
    // the grid. The focus change alone is what makes the report window follow; false means the
    // search does not list that number.
    auto select = [&](const QString& nr) {
        for (int r = 0; r < g->grid().rowCount(); ++r)
            if (g->grid().cell(r, g->grid().columnIndex("nr_doc")).asString() == nr) {
                g->grid().setFocusedRow(r);
                return true;
            }
        return false;
    };
    // the window lists today's reports; the search's older one is read when chosen
    EXPECT_FALSE(w.dsDoc().locate("nr_doc", Value(QString("WPV0"))));
    ASSERT_TRUE(select("WPV1"));
    EXPECT_EQ(w.currentDocument().nrDoc, "WPV1");
    ASSERT_TRUE(select("WPV0"));
    EXPECT_EQ(w.currentDocument().nrDoc, "WPV0");
    // The date is checked next to the number because a document is identified by its date, type
    // and number together.
    EXPECT_EQ(w.currentDocument().dataDoc, QDate(2026, 11, 20));
    EXPECT_EQ(w.dsDocPoz().recordCount(), 2);
    ASSERT_TRUE(select("WPV1"));
    EXPECT_EQ(w.currentDocument().nrDoc, "WPV1");
    EXPECT_EQ(w.dsDocPoz().recordCount(), 0);
    // the report window moves alone
    ASSERT_TRUE(w.dsDoc().locate("nr_doc", Value(QString("WPV0"))));
    // Moving in the report window leaves the search where it was: the link runs one way.
    EXPECT_EQ(s.list().asString("nr_doc"), "WPV1");
    // a report being edited stays, its edit kept and saved afterwards
    ASSERT_TRUE(select("WPV0"));
    w.dsDoc().edit();
    w.dsDoc().setValue("magazie_sursa", Value(QString("B")));
    dlg.messages.clear();
    // The search's own row does move, so select succeeds; it is the report window that declines to
    // follow and asks for the edit to be closed.
    ASSERT_TRUE(select("WPV1"));
    EXPECT_EQ(dlg.messages, QStringList{"Tastati Commit sau RollBack.."});
    EXPECT_EQ(w.currentDocument().nrDoc, "WPV0");
    ASSERT_TRUE(w.dsDoc().isEditing());
    w.dsDoc().post();
    EXPECT_EQ(scalar("select magazie_sursa from doc where nr_doc = 'WPV0'"), "B");
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join('\n').toStdString();
}

// Follows one device from meter to documents. A reading's lines hold a running meter, so what is
// consumed is the difference from the reading before. Vouchers are issued for the readings that
// lack one, invoices one reading at a time from the oldest, and a second run must not issue a
// voucher again.
TEST_F(EmitereWindows, MeteredDeviceVouchersInvoicesAndNewReadings) {
    // Three readings, of which the first two have a line: meter 10 with 1 to deduct, then meter 25
    // with nothing to deduct, both at price 2. The third starts without lines so that it can
    // receive copies.
    db().execScript(R"(
insert into partener (partener) values ('Client Aparat W') on conflict do nothing;
insert into obiect_urm_chelt (nr_obiect, tip_obiect_urm_chelt, magazie, partener, emitent)
values ('WAP', 'Aparate cu contor', 'S', 'Client Aparat W', 'QIR');
insert into obiect_urm_chelt_contor (nr_obiect, nr_spira, data_citire, emitent) values
  ('WAP', 'A', '2026-12-03', 'QIR'), ('WAP', 'A', '2026-12-04', 'QIR'), ('WAP', 'A', '2026-12-05', 'QIR');
insert into obiect_urm_chelt_contor_det values
  ('WAP', 'A', '2026-12-03', 1, 'WM1', 10, 1, 2), ('WAP', 'A', '2026-12-04', 1, 'WM1', 25, 0, 2);
)");
    TfrmMenuProductie& menu = openMenu();
    clickMenu(menu, "Aparate cu contorizare");
    TfrmAparateContor& w = form<TfrmAparateContor>();
    ASSERT_EQ(w.dsCitiri().recordCount(), 3);
    // the third reading gets the second's lines (then its meter is typed)
    EXPECT_EQ(w.generareArticoleCitireNoua(), 1);
    // The copied line gets its own meter, 31. This has to happen before the vouchers are issued,
    // since the third quantity is taken from it.
    db().execCommand("update obiect_urm_chelt_contor_det set contor = 31 where data_citire = '2026-12-05'");
    EXPECT_EQ(w.generareBonConsum(), 3);
    // Meters 10, 25 and 31 give 10 for the first reading, 25 less 10 is 15, and 31 less 25 is 6.
    EXPECT_EQ(scalar("select string_agg(trim_scale(p.cant)::text, ',' order by d.data_doc) from doc d join doc_poz p "
                     "using (data_doc, tip_doc, nr_doc) where d.tip_doc = 'BC' and d.nr_obiect = 'WAP'"),
              "10,15,6");
    EXPECT_EQ(scalar("select count(*) from obiect_urm_chelt_contor where nr_doc_bc is null"), "0");
    // With a voucher number on every reading, a second run finds nothing to issue.
    EXPECT_EQ(w.generareBonConsum(), 0);

    // the invoice dialog proposes the first uninvoiced reading; leaving it invoices nothing
    QDate proposed;
    // The first handler only notes the proposed date and leaves the dialog; it shows that opening
    // the dialog has no effect by itself.
    Form::setModalHandler([&](Form& f) {
        proposed = dynamic_cast<TfrmNrDoc&>(f).dataDoc();
        return int(QDialog::Rejected);
    });
    w.generareFactura();
    EXPECT_EQ(proposed, QDate(2026, 12, 3));
    EXPECT_EQ(scalar("select count(*) from doc where tip_doc = 'FactCI' and nr_obiect = 'WAP'"), "0");
    Form::setModalHandler([&](Form& f) {
        auto& d = dynamic_cast<TfrmNrDoc&>(f);
        proposed = d.dataDoc();
        // The dialog's own action is called before it is accepted, as the operator's button would
        // do.
        d.genereaza();
        return int(QDialog::Accepted);
    });
    w.generareFactura();
    EXPECT_EQ(dlg.lastMessage(), "S-a generat factura client");
    w.generareFactura();
    // The reading of the 3rd is invoiced by now, so the dialog moves on to the 4th.
    EXPECT_EQ(proposed, QDate(2026, 12, 4));
    // The invoice subtracts the deduction that the voucher ignores: 10 less 1 is 9 for the first
    // reading, and 15 less 0 is 15 for the second.
    EXPECT_EQ(scalar("select string_agg(trim_scale(p.cant)::text, ',' order by d.nr_doc) from doc d join doc_poz p "
                     "using (data_doc, tip_doc, nr_doc) where d.tip_doc = 'FactCI' and d.nr_obiect = 'WAP'"),
              "9,15");

    // without a warehouse the device gets no voucher
    db().execCommand("update obiect_urm_chelt set magazie = null where nr_obiect = 'WAP'");
    // The warehouse was emptied directly in the table, so the window has to read the device again
    // to know of it.
    w.dsObiect().refresh();
    EXPECT_EQ(w.generareBonConsum(), 0);
    EXPECT_EQ(dlg.lastMessage(), "Magazie necompletata! Se refuza emiterea bonurilor!");
}

// The device search keeps its own list: the device window follows the row the
// operator moves to, with its readings (a device added since the window read
// its list is read again); a device being edited is neither moved nor lost.
TEST_F(EmitereWindows, MeteredDeviceSearchMovesTheDeviceWindowWithItsOwnList) {
    // WS2 has two readings and WS1 none, which makes it visible that the readings follow the
    // device and are not left over from the one before.
    db().execScript(R"(
insert into obiect_urm_chelt (nr_obiect, tip_obiect_urm_chelt, emitent) values
  ('WS1', 'Aparate cu contor', 'QIR'), ('WS2', 'Aparate cu contor', 'QIR');
insert into obiect_urm_chelt_contor (nr_obiect, nr_spira, data_citire, emitent) values
  ('WS2', 'A', '2026-12-03', 'QIR'), ('WS2', 'A', '2026-12-04', 'QIR');
)");
    TfrmMenuProductie& menu = openMenu();
    clickMenu(menu, "Aparate cu contorizare");
    TfrmAparateContor& w = form<TfrmAparateContor>();
    auto& s = form<TfrmAparateContorCauta>();
    ASSERT_TRUE(s.isVisible());
    Dataset& own = s.dsCauta();
    ASSERT_NE(&own, &w.dsObiect());
    auto* g = s.findChild<grid::GridWidget*>("gridCauta");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->grid().dataset(), &own);
    // Focuses the search row of the given device and returns false when it is not listed; the
    // device window reacts to the focus change.
    auto select = [&](const QString& nr) {
        for (int r = 0; r < g->grid().rowCount(); ++r)
            if (g->grid().cell(r, g->grid().columnIndex("nr_obiect")).asString() == nr) {
                g->grid().setFocusedRow(r);
                return true;
            }
        return false;
    };
    // shown on the device window's device; the row moved to is the window's device, with its readings
    EXPECT_EQ(own.asString("nr_obiect"), w.currentDevice());
    ASSERT_TRUE(select("WS2"));
    EXPECT_EQ(w.currentDevice(), "WS2");
    EXPECT_EQ(w.dsCitiri().recordCount(), 2);
    ASSERT_TRUE(select("WS1"));
    EXPECT_EQ(w.currentDevice(), "WS1");
    EXPECT_EQ(w.dsCitiri().recordCount(), 0);
    // the device window moves alone
    ASSERT_TRUE(w.dsObiect().locate("nr_obiect", Value(QString("WS2"))));
    // Moving the device window does not pull the search along.
    EXPECT_EQ(own.asString("nr_obiect"), "WS1");
    // a device added since: the search shown again lists it, the window reads it when moved to it
    db().execCommand("insert into obiect_urm_chelt (nr_obiect, tip_obiect_urm_chelt, emitent) "
                     "values ('WS3', 'Aparate cu contor', 'QIR')");
    // Showing the search again is what reads its list anew and sets it back on the device window's
    // current device.
    s.hide();
    s.showForm();
    EXPECT_EQ(own.asString("nr_obiect"), "WS2"); // on the window's device
    ASSERT_TRUE(select("WS3"));
    EXPECT_EQ(w.currentDevice(), "WS3");
    // a device being edited stays, its edit kept and saved afterwards
    w.dsObiect().edit();
    w.dsObiect().setValue("den_obiect", QString("in lucru"));
    ASSERT_TRUE(select("WS1"));
    // The search could move to WS1, but the window stays on WS3 because of its open edit.
    EXPECT_EQ(w.currentDevice(), "WS3");
    ASSERT_TRUE(w.dsObiect().isEditing());
    w.dsObiect().post();
    EXPECT_EQ(scalar("select den_obiect from obiect_urm_chelt where nr_obiect = 'WS3'"), "in lucru");
    EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join('\n').toStdString();
}

// Every look-up of the device window copies the chosen key; the fixed assets
// offered are those still in use; the reading's reader and the line's
// article (with its sale price) come from their lists.
TEST_F(EmitereWindows, MeteredDeviceLookupsAsATable) {
    // One row is prepared for each look-up that the fixture does not already serve. Asset 1002 has
    // an exit date and 1001 has none, which is the difference the list of fixed assets filters on.
    db().execScript(R"(
insert into partener (partener) values ('Client Aparat L') on conflict do nothing;
insert into loc (loc) values ('WLOC') on conflict do nothing;
insert into tip_obiect_urm_chelt_grupa (tip_obiect_urm_chelt_grupa) values ('WGR');
insert into tip_obiect_urm_chelt_subgrupa (tip_obiect_urm_chelt_subgrupa) values ('WSG');
insert into mifix (nr_inv, den_mif, data_doc_ies) values (1001, 'In folosinta', null), (1002, 'Iesit', '2026-01-05');
insert into obiect_urm_chelt (nr_obiect, tip_obiect_urm_chelt, emitent) values ('WAL', 'Aparate cu contor', 'QIR');
insert into obiect_urm_chelt_contor (nr_obiect, nr_spira, data_citire, emitent) values ('WAL', 'A', '2026-12-03', 'QIR');
update articol set pret_vanz_lei = 7.5 where articol = 'WM2';
)");
    TfrmMenuProductie& menu = openMenu();
    clickMenu(menu, "Aparate cu contorizare");
    TfrmAparateContor& w = form<TfrmAparateContor>();
    ASSERT_TRUE(w.dsObiect().locate("nr_obiect", Value(QString("WAL"))));

    QString want;
    QStringList offered;
    // One handler serves all the look-ups and chooses whatever code want holds at that moment.
    // Partners and articles have search windows of their own and are tried first, by pointer casts
    // that give null when they do not fit. Whatever remains has to be a code list, as the last
    // cast is to a reference and throws for another window.
    Form::setModalHandler([&](Form& f) {
        if (auto* card = dynamic_cast<TfrmPartener*>(&f)) {
            card->setSearch(want, "partener");
            card->cauta();
            card->pressOk();
            return f.result();
        }
        if (auto* art = dynamic_cast<TfrmArticol*>(&f)) {
            art->setSearch(want, "articol", TfrmArticol::Potrivire::Inceput, TfrmArticol::Stare::Active);
            art->cauta();
            EXPECT_TRUE(art->dsArticol.locate("articol", Value(want)));
            art->pressOk();
            return f.result();
        }
        auto& l = dynamic_cast<TCodeListWindow&>(f);
        // The list may not have read its rows yet when the handler gets it, so it is opened first
        // if needed.
        if (!l.ds().isActive()) l.ds().open();
        // Only the codes of the last code list opened are kept; a check on them has to follow that
        // list directly.
        offered.clear();
        for (int i = 0; i < l.ds().recordCount(); ++i) offered << l.ds().valueAt(i, 0).asString();
        if (!offered.contains(want)) return test::closeWithoutChoosing()(f); // nothing to choose
        return test::chooseRow(l.codeListSpec().key.first(), want)(f);
    });
    struct Case {
        const char *control, *value, *field;
    };
    // Control name, code to choose and column to fill. The names differ in places: Gestiune fills
    // the warehouse and Client the partner. Nr_inv stands last because the check after the loop
    // reads the codes offered by the last list.
    const Case cases[] = {
        {"Gestiune", "B", "magazie"},
        {"Client", "Client Aparat L", "partener"},
        {"Locatie", "WLOC", "loc"},
        {"Grupa", "WGR", "tip_obiect_urm_chelt_grupa"},
        {"Subgrupa", "WSG", "tip_obiect_urm_chelt_subgrupa"},
        {"Nr_inv", "1001", "nr_inv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        want = c.value;
        ASSERT_TRUE(w.alege(c.control));
        w.dsObiect().post();
        // Cast to text because the inventory number is compared as a string like the other codes.
        EXPECT_EQ(scalar(QString("select %1::text from obiect_urm_chelt where nr_obiect = 'WAL'").arg(c.field)),
                  c.value);
    }
    EXPECT_EQ(offered, QStringList({"1001"})); // the asset that left is not offered
    // a list closed without a choice changes nothing
    want = "nimic";
    // The wanted code is not in the list, so the handler closes it without choosing. The look-up
    // returns false and must not leave the device in edit.
    EXPECT_FALSE(w.alege("Grupa"));
    EXPECT_FALSE(w.dsObiect().isEditing());

    // the reading's reader and a line's article with its sale price
    ASSERT_TRUE(w.dsCitiri().locate("nr_spira", Value(QString("A"))));
    want = "QIR";
    auto* gCitiri = w.findChild<grid::GridWidget*>("gridCitiri");
    ASSERT_TRUE(gCitiri);
    // The button's action is called directly on the column, with the grid and the row, without a
    // mouse press.
    grid::GridColumn* cititor = gCitiri->grid().column("cine_citeste_contor");
    ASSERT_TRUE(cititor && cititor->onButton);
    cititor->onButton(gCitiri->grid(), w.dsCitiri().recNo());
    w.dsCitiri().post();
    EXPECT_EQ(scalar("select cine_citeste_contor from obiect_urm_chelt_contor where nr_obiect = 'WAL'"), "QIR");
    EXPECT_FALSE(w.alegeArticol()); // no line yet: nothing to fill
    ASSERT_TRUE(w.dsArticole().isActive());
    w.dsArticole().append();
    want = "WM2";
    // Now that a line is open, the same call that was refused above fills the article and its
    // price.
    ASSERT_TRUE(w.alegeArticol());
    w.dsArticole().post();
    EXPECT_EQ(
        scalar("select scv || ' ' || articol || ' ' || trim_scale(pret_vanz_lei) from obiect_urm_chelt_contor_det "
               "where nr_obiect = 'WAL'"),
        "1 WM2 7.5");
}

// With the operator's language set, activation translates the collective
// voucher windows; the disassembly, metered-device and import windows keep
// their captions.
TEST_F(EmitereWindows, OnlyTheCollectiveWindowsTranslateTheirCaptions) {
    // The dictionary also covers words found on the windows that must not translate. Their
    // unchanged captions therefore show that they ignore the dictionary, not that an entry was
    // lacking. Translations already present are overwritten, so the expected words do not depend
    // on what the database held.
    db().execScript(R"(
insert into den_frm_lang (lang, den, den_lang) values ('engleza', 'ok', 'Go'), ('engleza', 'cautare', 'Search'),
  ('engleza', 'importa structura', 'Load'), ('engleza', 'asociere reteta', 'Use recipe')
  on conflict (lang, den) do update set den_lang = excluded.den_lang;
)");
    // Set before the windows are activated, since the translation happens on activation.
    profile().gLang = "engleza";
    struct Case {
        AnyWindowKey window;
        const char* button; // object name
        const char* shown;
    };
    const Case cases[] = {
        {win::TfrmEmitBCLans, "BitBtn2", "Go"},
        {win::TfrmEmitBTLans, "BitBtn2", "Go"},
        {win::TfrmEmitBCdinNP, "BitBtn2", "Go"},
        {win::TfrmPVD, "lblCautare", "Cautare"},
        {win::TfrmAparateContor, "btnCautare", "Cautare"},
        {win::TfrmReteteDezasamblare, "btnAsociereReteta", "Asociere Reteta"},
        {win::TfrmImportStructuriFormatMatriceal, "cxButton2", "Importa Structura"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window.name);
        Form* w = findWindow(c.window);
        ASSERT_TRUE(w);
        Form& f = *w;
        // The activation event is sent by hand, so the test does not depend on the desktop giving
        // the window its focus. sendEvent delivers it at once and does not take ownership, which
        // allows an event on the stack.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&f, &activate);
        auto* b = f.findChild<QPushButton*>(c.button);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->text(), c.shown);
    }
}

} // namespace
