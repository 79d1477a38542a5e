/*
 * Exports a small article grid to five file formats and reads each file back, using minizip and an
 * XML reader where plain text is not enough. The first tests drive the exporter directly:
 * contents, grouping, cancelling, failed writes and the background run. Then come the busy bar,
 * first its frame arithmetic and then its thread, and the export dialog with scripted file names
 * and recorded messages. Many tests also list the target folder, hidden files included, because a
 * finished or failed export must leave no temporary file there.
 */
#include "app/windows/FrmExportGrid.h"
#include "core/grid/BusyBar.h"
#include "core/grid/GridExport.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridWidget.h"
#include "../core/grid_fixture.h"
#include "support/FakeDialogs.h"
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QLineEdit>
#include <QTreeView>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <minizip/unzip.h>

using namespace qir;
using namespace qir::grid;

namespace {

// A file that cannot be opened gives empty bytes, the same as an empty file, so tests that care
// about the difference check for existence as well.
QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Returns the unpacked bytes of one archive entry, or nothing when the archive or the entry cannot
// be opened.
QByteArray unzipEntry(const QString& zip, const char* entry) {
    unzFile z = unzOpen64(QFile::encodeName(zip).constData());
    if (!z) return {};
    QByteArray out;
    // The 0 leaves the case rule for entry names to the platform's default.
    if (unzLocateFile(z, entry, 0) == UNZ_OK && unzOpenCurrentFile(z) == UNZ_OK) {
        char buf[65536];
        int n;
        while ((n = unzReadCurrentFile(z, buf, sizeof buf)) > 0) out.append(buf, n);
        // The entry has to be closed before the archive that holds it.
        unzCloseCurrentFile(z);
    }
    unzClose(z);
    return out;
}

// Cells of the first sheet of an xlsx file: "A1" -> text (numbers as written).
QMap<QString, QString> readXlsx(const QString& path) {
    // A cell of type "s" holds a position in this list, so the strings must stay in file order
    // with one `t` element each.
    QStringList shared;
    QXmlStreamReader ss(unzipEntry(path, "xl/sharedStrings.xml"));
    while (!ss.atEnd())
        if (ss.readNext() == QXmlStreamReader::StartElement && ss.name() == u"t") shared << ss.readElementText();
    QMap<QString, QString> cells;
    QXmlStreamReader x(unzipEntry(path, "xl/worksheets/sheet1.xml"));
    // The reference and type come with the `c` element, but the value comes in a later child
    // element, so both are kept from one turn of the loop to the next.
    QString ref, type;
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement) continue;
        if (x.name() == u"c") {
            ref = x.attributes().value("r").toString();
            type = x.attributes().value("t").toString();
        } else if (x.name() == u"v") {
            const QString v = x.readElementText();
            // With type "s" the number is looked up among the shared strings; otherwise it is the
            // value itself. A cell without a value never enters the map, which is how the tests
            // recognise a null.
            cells[ref] = type == u"s" ? shared.value(v.toInt()) : v;
        } else if (x.name() == u"t") {
            cells[ref] = x.readElementText();
        }
    }
    // atEnd() is also true after a parse error, so without this check a broken sheet would pass
    // for a short one.
    EXPECT_FALSE(x.hasError()) << x.errorString().toStdString();
    return cells;
}

// Rows of the first HTML table (cells' texts), from an XHTML-compatible file.
QList<QStringList> readHtmlRows(const QString& path) {
    QList<QStringList> rows;
    // readElementText() reports an error on a nested element, so cells must hold plain text;
    // markup inside a cell would show up in the check after the loop.
    QXmlStreamReader x(readFile(path));
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"tr")
            rows << QStringList();
        else if (x.isStartElement() && (x.name() == u"td" || x.name() == u"th"))
            rows.last() << x.readElementText();
    }
    EXPECT_FALSE(x.hasError()) << x.errorString().toStdString();
    return rows;
}

// The article dataset in a view with one hidden column, a two-decimal quantity and a quantity
// total. The dataset is declared before the view so that it outlives the view pointing at it.
struct Fixture {
    std::unique_ptr<Dataset> ds = test::makeArticles();
    GridView g;
    Fixture() {
        g.setDataset(ds.get());
        g.column(g.columnIndex("cant")).displayFormat = ",0.00";
        // With this column hidden the exported order is Articol, Grupa, Cant, Pret, Inactiv, so in
        // a sheet Cant is column C and Inactiv column E.
        g.setColumnVisible("data_doc", false);
        g.addFooterSummary("cant", SummaryKind::Sum);
    }
};

} // namespace

// The header is row 1, the six records are rows 2 to 7 and the footer is row 8. So C6 is the fifth
// record's quantity, which is null, and C8 is the total.
TEST(GridExport, XlsxReadBack) {
    Fixture f;
    QTemporaryDir dir;
    const QString path = dir.filePath("a.xlsx");
    GridExporter(f.g, ExportFormat::Xlsx).write(path);
    const auto cells = readXlsx(path);
    EXPECT_EQ(cells.value("A1"), "Articol");
    EXPECT_EQ(cells.value("C1"), "Cant");
    EXPECT_EQ(cells.value("A2"), "Surub M6");
    EXPECT_EQ(cells.value("C2").toDouble(), 10.5); // a number, not a text
    EXPECT_EQ(cells.value("D5"), "45.5");
    EXPECT_EQ(cells.value("E2"), "0"); // boolean false (data_doc hidden)
    EXPECT_FALSE(cells.contains("C6")); // null stays empty
    EXPECT_EQ(cells.value("A7"), "Banda");
    EXPECT_EQ(cells.value("C8"), "124.75"); // footer
    QDir d(dir.path());
    // Hidden files are listed too, since a temporary file may be one.
    EXPECT_EQ(d.entryList(QDir::Files | QDir::Hidden), QStringList{"a.xlsx"}); // no leftovers
}

TEST(GridExport, HtmlXmlCsvTextReadBack) {
    Fixture f;
    f.ds->moveTo(0);
    QTemporaryDir dir;
    // html
    GridExporter(f.g, ExportFormat::Html).write(dir.filePath("a.html"));
    const auto rows = readHtmlRows(dir.filePath("a.html"));
    ASSERT_EQ(rows.size(), 8); // header, 6 rows, footer
    EXPECT_EQ(rows[0], (QStringList{"Articol", "Grupa", "Cant", "Pret", "Inactiv"}));
    EXPECT_EQ(rows[4], (QStringList{"Vopsea 10%", "Chimice", "3.25", "45.5", "False"}));
    EXPECT_EQ(rows[7][2], "124.75");
    // xml
    GridExporter(f.g, ExportFormat::Xml).write(dir.filePath("a.xml"));
    QXmlStreamReader x(readFile(dir.filePath("a.xml")));
    QStringList articole;
    int rowsSeen = 0;
    QString footer;
    // Never set back to false, so this reading relies on the footer coming after all the rows.
    bool inFooter = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"row") ++rowsSeen;
        if (x.isStartElement() && x.name() == u"footer") inFooter = true;
        if (x.isStartElement() && x.name() == u"cell") {
            const QString n = x.attributes().value("name").toString();
            const QString t = x.readElementText();
            if (inFooter)
                footer = t;
            else if (n == u"articol")
                articole << t;
        }
    }
    ASSERT_FALSE(x.hasError()) << x.errorString().toStdString();
    EXPECT_EQ(rowsSeen, 6);
    EXPECT_EQ(articole.first(), "Surub M6");
    EXPECT_EQ(footer, "124.75");
    // csv: tab between values, every value quoted, quotes doubled
    f.ds->moveTo(1);
    // A value with quotes inside is needed to see them doubled: M8 between quotes must come out
    // with two quotes on each side, inside the pair that encloses the value.
    f.ds->edit();
    f.ds->setValue("articol", "Surub \"M8\"");
    f.ds->post();
    GridExporter(f.g, ExportFormat::Csv).write(dir.filePath("a.csv"));
    const QStringList csv = QString::fromUtf8(readFile(dir.filePath("a.csv"))).split("\r\n");
    EXPECT_EQ(csv[0], "\"Articol\"\t\"Grupa\"\t\"Cant\"\t\"Pret\"\t\"Inactiv\"");
    EXPECT_EQ(csv[2], "\"Surub \"\"M8\"\"\"\t\"Feronerie\"\t\"4.00\"\t\"2\"\t\"False\"");
    // A null quantity is written as an empty quoted value, so each line keeps its five columns.
    EXPECT_EQ(csv[5], "\"Diluant\"\t\"Chimice\"\t\"\"\t\"12\"\t\"False\"");
    // text: no separators, columns padded
    GridExporter(f.g, ExportFormat::Text).write(dir.filePath("a.txt"));
    const QStringList txt = QString::fromUtf8(readFile(dir.filePath("a.txt"))).split('\n');
    // The space after the name is the padding up to the column's width.
    EXPECT_TRUE(txt[1].startsWith("Surub M6 ")) << txt[1].toStdString();
    EXPECT_FALSE(txt[1].contains('\t'));
    EXPECT_TRUE(txt[1].contains("10.50"));
}

TEST(GridExport, GroupedExpandedOrAsShown) {
    Fixture f;
    f.g.groupBy({"grupa"});
    f.g.addGroupSummary("cant", SummaryKind::Sum);
    QTemporaryDir dir;
    // The third argument true writes all groups opened, whatever their state in the view; false,
    // used below, follows what is expanded on screen.
    GridExporter(f.g, ExportFormat::Html, true).write(dir.filePath("e.html"));
    auto rows = readHtmlRows(dir.filePath("e.html"));
    // header + 3 groups + 6 rows + 3 group footers + footer
    EXPECT_EQ(rows.size(), 14);
    // The group with an empty name comes first; its caption carries the summary, with the quantity
    // in the column's two-decimal format.
    EXPECT_EQ(rows[1].value(0), "Grupa :  (Suma Cant=7.00)");
    f.g.setExpanded(f.g.topGroups()[1], true); // only Chimice open
    GridExporter(f.g, ExportFormat::Html, false).write(dir.filePath("c.html"));
    rows = readHtmlRows(dir.filePath("c.html"));
    // header + 3 groups + 2 rows of Chimice + its footer + footer
    EXPECT_EQ(rows.size(), 8);
    // Row 0 is the header, row 1 the closed group without a name and row 2 the Chimice caption, so
    // the first Chimice record is row 3.
    EXPECT_EQ(rows[3].value(0), "Vopsea 10%");
}

TEST(GridExport, FailureLeavesNothingUnderTheChosenName) {
    Fixture f;
    QTemporaryDir dir;
    const QString path = dir.filePath("old.csv");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("previous content");
    }
    GridExporter ex(f.g, ExportFormat::Csv);
    // The request is made before the write starts and must still stop it; a write that cleared it
    // on entry would replace the old file.
    ex.cancel();
    EXPECT_THROW(ex.write(path), ExportError);
    EXPECT_EQ(readFile(path), "previous content");
    GridExporter xl(f.g, ExportFormat::Xlsx);
    xl.cancel();
    EXPECT_THROW(xl.write(dir.filePath("new.xlsx")), ExportError);
    // Only the old file is left: neither new.xlsx nor a temporary file from either attempt.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.csv"});
    for (ExportFormat fmt :
         {ExportFormat::Xlsx, ExportFormat::Html, ExportFormat::Text, ExportFormat::Xml, ExportFormat::Csv})
        EXPECT_THROW(GridExporter(f.g, fmt).write(dir.filePath("missing/dir/x")), ExportError);
}

TEST(GridExport, RunsOffTheUserInterfaceThread) {
    Fixture f;
    QTemporaryDir dir;
    GridExporter ex(f.g, ExportFormat::Xml);
    runExportInBackground(ex, dir.filePath("bg.xml"));
    // The file is checked right after the call, so the function must return only when the worker
    // has finished. An error in the worker has to reach the caller as ExportError too.
    EXPECT_TRUE(QFile::exists(dir.filePath("bg.xml")));
    GridExporter bad(f.g, ExportFormat::Csv);
    EXPECT_THROW(runExportInBackground(bad, dir.filePath("no/such/dir.csv")), ExportError);
}

TEST(BusyBar, FourPhasesAndTheStepRule) {
    BusyBarAnimator a(100); // step 2
    EXPECT_EQ(a.step(), 2);
    std::vector<int> phases;
    int frames = 0;
    int lastPhase = -1;
    // 410 frames cover two full rounds of the four phases and the start of a third, which gives
    // the nine entries expected below.
    while (frames < 410) {
        a.advance();
        ++frames;
        if (a.phase() != lastPhase) {
            phases.push_back(a.phase());
            lastPhase = a.phase();
        }
        ASSERT_GE(a.left(), 0);
        ASSERT_LE(a.right(), 100);
        ASSERT_LE(a.left(), a.right());
    }
    EXPECT_EQ(phases, (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3, 0}));
    // first sweep: 51 frames to reach the full width and enter phase 1
    BusyBarAnimator b(100);
    // 50 calls of 2 pixels bring the right edge to 100 while the phase is still 0; the 51st call
    // only changes the phase.
    for (int i = 0; i < 50; ++i) b.advance();
    EXPECT_EQ(b.right(), 100);
    EXPECT_EQ(b.phase(), 0);
    b.advance();
    EXPECT_EQ(b.phase(), 1);
    EXPECT_EQ(b.right(), 100);
    for (int i = 0; i < 50; ++i) b.advance();
    EXPECT_EQ(b.left(), 100); // vanished at the right edge
    EXPECT_EQ(b.phase(), 2);
    // a surface narrower than 50 pixels: step 0, the bar never moves
    BusyBarAnimator n(49);
    for (int i = 0; i < 1000; ++i) n.advance();
    EXPECT_EQ(n.step(), 0);
    EXPECT_EQ(n.left(), 0);
    EXPECT_EQ(n.right(), 0);
    EXPECT_EQ(n.phase(), 0);
}

TEST(BusyBar, ThreadPaintsThroughTheUserInterfaceThread) {
    QFrame panel;
    panel.resize(200, 20);
    panel.show();
    // Never deleted by the test: the thread frees itself after `stop`, and the QPointer turns null
    // when that has happened.
    auto* t = new TAnimationThread(&panel, QRect(1, 1, 198, 18), Qt::white, Qt::blue, 5);
    QPointer<TAnimationThread> ref(t);
    QElapsedTimer timer;
    timer.start();
    auto* painter = panel.findChild<BusyBarPainter*>();
    ASSERT_NE(painter, nullptr);
    // The events must be processed here because the painting happens on this thread; the time
    // limit keeps a stuck thread from hanging the test.
    while (painter->framesPainted() < 5 && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_GE(painter->framesPainted(), 5);
    t->stop();
    while (ref && timer.elapsed() < 10000) {
        // processEvents() does not carry out deferred deletes, so they are sent explicitly;
        // otherwise the pointer would never turn null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_TRUE(ref.isNull()); // the thread ended and freed itself
}

// The form is declared after the grid it exports, so it is destroyed first and never outlives that
// grid.
class ExportDialogTest : public ::testing::Test {
protected:
    test::FakeDialogs dlg;
    Fixture f;
    QTemporaryDir dir;
    Tfrm_Export_Grid frm;
    void SetUp() override { frm.ExpGrid = &f.g; }
};

TEST_F(ExportDialogTest, CancelInTheSaveDialog) {
    frm.setTipFisier(4);
    // An empty file name is the answer of a cancelled save dialog.
    dlg.fileAnswers.enqueue("");
    frm.btnExportaClick();
    EXPECT_TRUE(dlg.messages.isEmpty());
    EXPECT_TRUE(frm.exportButtonEnabled());
    EXPECT_TRUE(frm.sFileName.isEmpty());
    EXPECT_NE(frm.result(), QDialog::Accepted);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(ExportDialogTest, CsvAndTextNamesAndTheSuccessMessage) {
    frm.setTipFisier(4);
    // A name without an extension gets the one of the chosen type. Here type 4 is csv; below, type
    // 2 is text.
    dlg.fileAnswers.enqueue(dir.filePath("lista"));
    frm.btnExportaClick();
    EXPECT_EQ(frm.sFileName, dir.filePath("lista.csv"));
    EXPECT_TRUE(QFile::exists(dir.filePath("lista.csv")));
    EXPECT_EQ(dlg.messages, QStringList{" Export reusit in " + dir.filePath("lista.csv")});
    EXPECT_EQ(frm.result(), QDialog::Accepted);
    EXPECT_TRUE(frm.exportButtonEnabled());
    EXPECT_TRUE(readFile(dir.filePath("lista.csv")).startsWith("\"Articol\"\t"));

    // The same form is used again, so a finished export must leave it ready for the next one.
    frm.setTipFisier(2);
    dlg.fileAnswers.enqueue(dir.filePath("lista.txt")); // the extension is not doubled
    frm.btnExportaClick();
    EXPECT_EQ(frm.sFileName, dir.filePath("lista.txt"));
    EXPECT_TRUE(QFile::exists(dir.filePath("lista.txt")));
}

// Text typed into a cell whose editor is still open is in the file: the
// export writes it to the row first.
TEST_F(ExportDialogTest, AnOpenCellEditorIsCommittedBeforeTheExport) {
    auto ds = test::makeArticles();
    GridWidget w;
    w.resize(600, 300);
    w.setDataset(ds.get());
    w.show();
    w.grid().setFocusedRow(0);
    QCoreApplication::processEvents();
    // The view works with model indexes, so data row and grid column are both translated first.
    const QModelIndex cell = w.model().indexOfDataRow(0, w.model().modelColumn(w.grid().columnIndex("articol")));
    w.view()->setCurrentIndex(cell);
    w.view()->edit(cell);
    auto* le = qobject_cast<QLineEdit*>(w.view()->indexWidget(cell));
    ASSERT_NE(le, nullptr);
    // The text is only in the editor at this point; the dataset still holds the old name until the
    // export commits it.
    le->setText("Surub M10 tastat");
    frm.ExpGrid = &w.grid();
    frm.setTipFisier(4);
    dlg.fileAnswers.enqueue(dir.filePath("editat"));
    frm.btnExportaClick();
    const QByteArray csv = readFile(dir.filePath("editat.csv"));
    EXPECT_TRUE(csv.contains("Surub M10 tastat")) << csv.constData();
    EXPECT_FALSE(csv.contains("Surub M6")) << csv.constData();
    EXPECT_EQ(ds->valueAt(0, "articol").asString(), "Surub M10 tastat");
    EXPECT_EQ(w.view()->indexWidget(cell), nullptr);
}

TEST_F(ExportDialogTest, ErrorMessageAndTheDialogStaysOpen) {
    frm.setTipFisier(0);
    dlg.fileAnswers.enqueue(dir.filePath("nu/exista/x"));
    // The message is shown first, and then the silent abort stops the caller without a second
    // message.
    EXPECT_THROW(frm.btnExportaClick(), AbortSilently);
    ASSERT_EQ(dlg.messages.size(), 1);
    EXPECT_TRUE(dlg.messageAt(0).startsWith(" Eroare la export in Excel ExportError cu mesajul:  "))
        << dlg.messageAt(0).toStdString();
    EXPECT_TRUE(frm.exportButtonEnabled());
    EXPECT_NE(frm.result(), QDialog::Accepted);
    // A missing grid is reported the same way as a failed write, with the name of the chosen type
    // in the message.
    frm.ExpGrid = nullptr;
    frm.setTipFisier(3);
    dlg.fileAnswers.enqueue(dir.filePath("x"));
    EXPECT_THROW(frm.btnExportaClick(), AbortSilently);
    EXPECT_TRUE(dlg.messageAt(1).startsWith(" Eroare la export in Xml ")) << dlg.messageAt(1).toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("x.xml")));
}

TEST_F(ExportDialogTest, CallingProtocolThroughTheGlobalInstance) {
    Tfrm_Export_Grid* d = frm_Export_Grid();
    ASSERT_EQ(d, frm_Export_Grid()); // one instance for the program
    d->ExpGrid = &f.g;
    d->setTipFisier(3);
    dlg.fileAnswers.enqueue(dir.filePath("prin_fereastra"));
    // The handler stands in for the modal loop: it clicks export and hands back the result the
    // form has set, which showModal returns.
    Form::setModalHandler([](Form& w) {
        static_cast<Tfrm_Export_Grid&>(w).btnExportaClick();
        return w.result();
    });
    const int r = d->showModal();
    // Taken out here because the handler would otherwise answer for each later modal form as well.
    Form::setModalHandler(nullptr);
    EXPECT_EQ(r, QDialog::Accepted);
    EXPECT_EQ(d->sFileName, dir.filePath("prin_fereastra.xml"));
    EXPECT_FALSE(d->isVisible());
}

namespace {
// Fixed dialog border, and wide enough for its caption with the database
// prefix the menu adds ("QIR1 - Export") beside the title-bar buttons.
TEST_F(ExportDialogTest, FixedBorderWideEnoughForItsCaption) {
    frm.setWindowTitle("QIR1 - Export");
    frm.show();
    QCoreApplication::processEvents();
    // Equal minimum and maximum sizes are what keeps the dialog from being resized.
    EXPECT_EQ(frm.minimumSize(), frm.maximumSize());
    EXPECT_EQ(frm.size(), frm.minimumSize());
    EXPECT_GE(frm.width(), Tfrm_Export_Grid::kMinimumWidth - 4);
    EXPECT_GE(frm.width(), QFontMetrics(frm.font()).horizontalAdvance(frm.windowTitle()) + 120);
    frm.hide();
}
} // namespace

// The worker reads the grid until it ends: Esc (reject) and the close box
// leave the dialog open and modal meanwhile; the export then completes.
TEST_F(ExportDialogTest, ClosingIsRefusedWhileTheWorkerWrites) {
    Dataset big;
    big.addField("cod", FieldType::Text, "Cod");
    big.addField("cant", FieldType::Int, "Cant");
    std::vector<std::vector<Value>> rows;
    // Enough rows for the worker to be still writing when the event loop turns; with a few rows
    // the timer might never fire during the export.
    const int n = 200000;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) rows.push_back({Value(QStringLiteral("articol %1").arg(i)), Value(i)});
    big.loadRows(std::move(rows));
    GridView g;
    g.setDataset(&big);
    frm.ExpGrid = &g;
    frm.setTipFisier(4);
    frm.show();
    dlg.fileAnswers.enqueue(dir.filePath("mare"));
    int triesDuringExport = 0;
    bool closedDuringExport = false;
    QTimer t;
    // Interval 0 fires on each turn of the event loop, so closing is tried again and again during
    // the export.
    t.setInterval(0);
    QObject::connect(&t, &QTimer::timeout, [&] {
        // The disabled button marks a running export. Without this test the timer could close the
        // dialog before or after it, when closing is allowed.
        if (frm.exportButtonEnabled()) return; // not exporting
        ++triesDuringExport;
        frm.reject();
        frm.close();
        if (!frm.isVisible()) closedDuringExport = true;
    });
    t.start();
    frm.btnExportaClick();
    t.stop();
    // Without at least one attempt the checks below would pass and prove nothing.
    ASSERT_GT(triesDuringExport, 0) << "the export ended before the event loop turned";
    EXPECT_FALSE(closedDuringExport);
    EXPECT_EQ(frm.result(), QDialog::Accepted);
    // One line break for each record and one for the header: 200001. This view has no summary, so
    // there is no footer line.
    EXPECT_EQ(readFile(dir.filePath("mare.csv")).count('\n'), n + 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"mare.csv"});
}

// A rename that fails at the end (the chosen name is a folder) is reported
// and leaves no temporary file behind.
TEST(GridExport, AFailedRenameIsReportedAndTheTemporaryFileRemoved) {
    Fixture f;
    QTemporaryDir dir;
    for (ExportFormat fmt :
         {ExportFormat::Xlsx, ExportFormat::Html, ExportFormat::Text, ExportFormat::Xml, ExportFormat::Csv}) {
        const QString target = dir.filePath("ocupat");
        // The target is a folder with another folder inside, so no file can be renamed onto it.
        // mkpath also succeeds when the path already exists, as it does from the second format on.
        ASSERT_TRUE(QDir().mkpath(target + "/inauntru"));
        try {
            GridExporter(f.g, fmt).write(target);
            ADD_FAILURE() << "no error for format " << int(fmt);
        } catch (const ExportError& e) {
            // The message must name the file the user chose, not the temporary one.
            EXPECT_TRUE(e.message().contains(target)) << e.message().toStdString();
        }
        // The filter leaves folders out, so an empty list means that only the blocking folder is
        // still there.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{}) << int(fmt);
    }
}
