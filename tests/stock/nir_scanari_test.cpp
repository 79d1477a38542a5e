// The scans of a goods receipt: scanner files (a collector's text export and
// a workbook) checked against the note, as a table of cases; the book against
// the inventory count; the listing for the outsourced warehouse; each reached
// from the receipt editor as the operator reaches it. The ledger is checked
// after each test.
#include "StockFixture.h"
#include "core/Connection.h"
#include "core/ConnectionRole.h"
#include "core/Dataset.h"
#include "core/Result.h"
#include "stock/nir/FrmNIR.h"
#include "stock/nir/FrmNIRScanari.h"
#include "support/FakeDialogs.h"
#include "support/TestSession.h"
#include "support/WindowFixture.h"
#include "support/WindowStandIns.h"
#include "app/door/WindowContracts.h"
#include "app/door/keys/StockKeys.h"
#include <QDate>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <xlsxwriter.h>

using namespace qir;
using namespace qir::test;

namespace {
// The date of each receipt made or opened here. A document is opened by date, type and number
// together, so the value given to doc() and to openDocument() has to be the same.
const QDate d1(2026, 11, 2);

// Shares one database between two ways in: db() seeds and checks rows directly, while the forms
// work through the session in ts. FakeDialogs collects what the operator would read and answers
// the file dialog, and dir holds the scanner files of one test.
class NirScanariTest : public StockTest {
protected:
    TestSession ts;
    FakeDialogs dialogs;
    QTemporaryDir dir;

    void SetUp() override {
        // The base setup comes first. The updates in the script below insert no articles, so A, B
        // and SRV must already exist or the codes would silently go nowhere.
        StockTest::SetUp();
        ts.session.configureAll(settings());
        ts.profile().gEmitent = "QIR";
        ts.profile().gNrZileCautare = 3650;
        // A carries its code in cod_bare, while B has cod_bare null and its code only in cod_ean.
        // A scan of 5941234000028 can therefore match B only through the EAN, which several tests
        // rely on.
        db().execScript(R"(
insert into partener (partener, da_nu_furnizor) values ('FURN', true) on conflict do nothing;
update articol set cod_bare = '5941234000011', cod_art = 'CA', cod_la_producator = 'P-A' where articol = 'A';
update articol set cod_bare = null, cod_ean = '5941234000028', cod_art = 'CB' where articol = 'B';
update articol set cod_bare = '5941234000035' where articol = 'SRV';
)");
        // the note: 10 A, 4 B (two lines), a service line
        doc("NIR", d1, "NS", "S1", {{"A", "10"}, {"B", "3"}, {"B", "1"}, {"SRV", "1"}});
        // This document code is the link between the note and the rows of it_gen_inventar in
        // BookAgainstCount. Notes made without such an update have no code there.
        db().execCommand("update doc set partener = 'FURN', cod_bare_doc = 2026000123 where nr_doc = 'NS'");
        // Only the first line gets a lot, an expiry and a detail, so the listing test can tell
        // filled cells from empty ones.
        db().execCommand("update doc_poz set lot = 'L1', data_expirare = '2027-05-31', detaliu_articol = 'cutie' "
                         "where nr_doc = 'NS' and scv = 1");
    }
    void TearDown() override {
        // Forms go before the base teardown, while the database they work on is still up. It also
        // leaves no window for the next test, where existingForm() returning null is itself a
        // check.
        destroyAllForms();
        StockTest::TearDown();
    }
    // Shows the editor if it is hidden and opens the note in it. A second call moves the same form
    // to another note, so a reference kept from an earlier call stays usable and then shows the
    // new note.
    TfrmNIR& editorOn(const QString& nr) {
        auto& ed = form<TfrmNIR>();
        if (!ed.isVisible()) ed.showForm();
        // EXPECT and not ASSERT: a fatal gtest check returns without a value, so it does not
        // compile in a function that returns one. The same holds for file() below.
        EXPECT_TRUE(ed.openDocument({d1, "NIR", nr}));
        return ed;
    }
    // Writes the bytes unchanged, since without the Text flag Qt translates no line ends; the \r\n
    // pairs and the UTF-16 mark reach the loader as given. The QFile closes on return, so the
    // content is on disk before the caller uses the path.
    QString file(const QString& name, const QByteArray& bytes) {
        const QString p = dir.filePath(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return p;
    }
    // Gives one string per record, with cells joined by a single space. An empty cell still takes
    // its place, so it appears in the expected texts as a leading space or as two spaces in a row.
    static QStringList rows(Dataset& ds, const QStringList& fields) {
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r) {
            QStringList cells;
            for (const QString& f : fields) cells << ds.valueAt(r, f).asString();
            out << cells.join(" ");
        }
        return out;
    }
    // Finds the button by object name and runs its handler before returning. A failed ASSERT here
    // leaves only this helper, not the test that called it.
    void click(QWidget& w, const char* name) {
        auto* b = w.findChild<QPushButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }
};
} // namespace

// A collector's export, one row per scan, no header, checked from
// " Validare PAD": the cases give the file, the rows staged ("line|bar
// code|quantity|file", '-' for NULL) and what the operator reads. A file
// with a bad line is refused at the load naming its line, and the file
// staged before stays.
TEST_F(NirScanariTest, ScannerFilesCheckedAgainstTheNote) {
    // A case with a loadError stops after the load checks, so its staged and differences are left
    // empty and not read.
    struct Case {
        const char* name;
        // Bytes and not text, because the UTF-16 case contains zero bytes and a mark that is not
        // valid text in other encodings.
        QByteArray content;
        QString loadError; // the default error dialog's text at the load, empty when loaded
        QString staged; // the rows staged when loaded
        QStringList differences; // "articol cod_bare_pad cant cant_pad dif_cant"; empty: "Felicitari!"
    };
    // The first two columns of a row. They put the bar code in column 3 and the quantity in column
    // 4, the numbers the error messages give.
    const QByteArray hdr = "F123;31.05.2027;";
    // Encodes as little-endian UTF-16 behind the mark FF FE, low byte first: 'F' (0x46) becomes 46
    // 00. The length 2 is passed so that the mark is taken as exactly two bytes.
    auto utf16 = [](const QString& text) {
        QByteArray b("\xFF\xFE", 2);
        for (const QChar ch : text) b.append(char(ch.unicode() & 0xFF)).append(char(ch.unicode() >> 8));
        return b;
    };
    const QString refused = "Fisierul nu a fost incarcat, eroare : ";
    // The order matters: the cases run on one window and one session, so a refused file is
    // compared with what the case before it left staged. In the first case A gets 6 + 4,0 = 10 and
    // B 2.5 + 1,5 = 4, equal to the note's 10 and 3 + 1. Nobody scans the service line, and it is
    // not reported as a difference. Where a code is unknown, the note's side counts as 0, so 0 - 2
    // gives -2.
    const std::vector<Case> cases = {
        {"every scan matches (bar code and EAN, decimal comma and point, several scans of one article)",
         hdr + "5941234000011;6;15.12.2026 10:01:02;PAD01.TXT\r\n" + hdr +
             "5941234000011;4,0;15.12.2026 10:01:09;PAD01.TXT\r\n" + hdr +
             "5941234000028;2.5;15.12.2026 10:02:00;PAD01.TXT\r\n" + hdr +
             "5941234000028;1,5;15.12.2026 10:02:30;PAD01.TXT\r\n",
         {},
         "1|5941234000011|6|PAD01.TXT 2|5941234000011|4,0|PAD01.TXT 3|5941234000028|2.5|PAD01.TXT "
         "4|5941234000028|1,5|PAD01.TXT",
         {}},
        {"a quantity that is not a number: the line and column named",
         hdr + "5941234000011;10;15.12.2026 10:01:02;PAD01.TXT\r\n" + hdr +
             "5941234000028;1,5x;15.12.2026 10:02:00;PAD01.TXT\r\n",
         refused + "Cantitate invalida pe randul 2, coloana 4: \"1,5x\"",
         {},
         {}},
        {"a missing quantity, an unknown code",
         hdr + "5941234000011;9;15.12.2026 10:01:02;PAD01.TXT\r\n" + hdr +
             "5941234000028;4;15.12.2026 10:02:00;PAD01.TXT\r\n" + hdr +
             "5949999999999;2;15.12.2026 10:03:00;PAD01.TXT\r\n",
         {},
         "1|5941234000011|9|PAD01.TXT 2|5941234000028|4|PAD01.TXT 3|5949999999999|2|PAD01.TXT",
         {"A 5941234000011 10.000000 9.000000 1.000000", " 5949999999999 0.000000 2.000000 -2.000000"}},
        {"a scan without a bar code (the empty line counted)",
         hdr + "5941234000011;10;15.12.2026 10:01:02;PAD01.TXT\r\n\r\n" + hdr + ";4;15.12.2026 10:02:00;PAD01.TXT\r\n",
         refused + "Cod de bare lipsa pe randul 3, coloana 3",
         {},
         {}},
        {"a line cut short after the bar code",
         hdr + "5941234000011;10;15.12.2026 10:01:02;PAD01.TXT\r\n" + hdr + "5941234000028\r\n",
         refused + "Cantitate invalida pe randul 2, coloana 4: \"\"",
         {},
         {}},
        {"a file without any scan", "\r\n\r\n", refused + "Fisierul PAD nu contine nicio scanare", {}, {}},
        {"a first row of four cells: four columns of every row",
         "F123;31.05.2027;5941234000011;10\r\n" + hdr + "5941234000028;4;15.12.2026 10:02:00;PAD01.TXT\r\n",
         {},
         "1|5941234000011|10|- 2|5941234000028|4|-",
         {}},
        {"a comma-separated export, cells in quotes, a decimal comma inside them",
         "\"F123\",\"31.05.2027\",\"5941234000011\",\"10\",\"15.12.2026 10:01:02\",\"PAD 03.CSV\"\r\n"
         "\"F123\",\"31.05.2027\",\"5941234000028\",\"3,5\",\"15.12.2026 10:02:00\",\"PAD 03.CSV\"\r\n"
         "\"F123\",\"\",\"5941234000028\",\".5\",\"15.12.2026 10:02:10\",\"PAD 03.CSV\"\r\n",
         {},
         "1|5941234000011|10|PAD 03.CSV 2|5941234000028|3,5|PAD 03.CSV 3|5941234000028|.5|PAD 03.CSV",
         {}},
        {"a TAB-separated export with a quantity in quotes that is not a number",
         "F123\t31.05.2027\t5941234000011\t10\t15.12.2026 10:01:02\tPAD04\n"
         "F123\t31.05.2027\t5941234000028\t\"4;5\"\t15.12.2026 10:02:00\tPAD04\n",
         refused + "Cantitate invalida pe randul 2, coloana 4: \"4;5\"",
         {},
         {}},
        {"a sheet saved as Unicode text (UTF-16 with its mark, TAB-separated)",
         utf16("F123\t31.05.2027\t5941234000011\t6\t15.12.2026 10:01:02\tPAD05\r\n"
               "F123\t31.05.2027\t5941234000011\t4\t15.12.2026 10:01:09\tPAD05\r\n"
               "F123\t31.05.2027\t5941234000028\t4\t15.12.2026 10:02:00\tPAD05\r\n"),
         {},
         "1|5941234000011|6|PAD05 2|5941234000011|4|PAD05 3|5941234000028|4|PAD05",
         {}},
        {"a TAB-separated export",
         "F123\t31.05.2027\t5941234000011\t10\t15.12.2026 10:01:02\tPAD04\n"
         "F123\t\t5941234000028\t4\t15.12.2026 10:02:00\tPAD04\n",
         {},
         "1|5941234000011|10|PAD04 2|5941234000028|4|PAD04",
         {}},
    };
    TfrmNIR& ed = editorOn("NS");
    // The leading space is part of the command's name and has to be kept.
    ASSERT_TRUE(ed.runCommand(" Validare PAD"));
    auto* w = existingForm<TfrmValidareScaner_PAD>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->nir().nrDoc, "NS");
    // A PostgreSQL temporary table is visible only to the connection that created it, so the
    // staged rows are read through the session's PgConn and not through db().
    Connection& pg = ts.session.connection(ConnectionRole::PgConn);
    // Puts the staged rows in one string in nr_rand order, with quantities as the file wrote them
    // ("4,0", ".5"). concat_ws skips NULL arguments, so without the '-' a missing cell would shift
    // the ones after it.
    auto staged = [&] {
        // to_regclass gives NULL for a table that does not exist, where a plain select would raise
        // an error. Before the first load the answer is therefore "none".
        if (pg.scalar("select to_regclass('pg_temp.temp_validare_pad')").isNull()) return QString("none");
        return pg
            .exec("select string_agg(concat_ws('|', nr_rand, coalesce(cod_bare, '-'), coalesce(cantitate, '-'), "
                  "coalesce(nume_fisier, '-')), ' ' order by nr_rand) from temp_validare_pad")
            .value(0, 0)
            .asString();
    };
    // Gives each case its own file name, refused ones included, so the label check can tell a new
    // file from the one before.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        dialogs.errors.clear();
        // Taken before the click, as the state a refused load must leave in place.
        const QString before = staged();
        const QString beforeLabel = w->findChild<QLabel*>("lblFisier")->text();
        // The answer has to be queued before the click, because the button's handler asks for the
        // file name during the click.
        dialogs.fileAnswers.enqueue(file(QString("pad%1.txt").arg(++n), c.content));
        click(*w, "btnPreiaFisier");
        if (!c.loadError.isEmpty()) {
            // refused whole: the file staged before and its name stay
            EXPECT_EQ(dialogs.errors, QStringList({c.loadError}));
            EXPECT_EQ(dialogs.messages, dialogs.errors); // no "Fisierul a fost incarcat!"
            EXPECT_EQ(staged(), before);
            EXPECT_EQ(w->findChild<QLabel*>("lblFisier")->text(), beforeLabel);
            // The check is skipped after a refusal: it would only run again on the rows of the
            // earlier file.
            continue;
        }
        EXPECT_EQ(dialogs.messages, QStringList({"Fisierul a fost incarcat!"}));
        EXPECT_TRUE(dialogs.errors.isEmpty());
        EXPECT_EQ(staged(), c.staged);
        EXPECT_EQ(w->findChild<QLabel*>("lblFisier")->text(), QString("pad%1.txt").arg(n));
        dialogs.messages.clear();
        // A difference window left open by an earlier case would fail the "not visible" check of a
        // clean case, and would let the "visible" check pass without the button having shown it.
        if (auto* diff = existingForm<TfrmValidareScaner_PAD_Diferente>()) diff->close();
        click(*w, "btnVerificare");
        EXPECT_TRUE(dialogs.errors.isEmpty());
        // Looked up again after the click, since the first check with differences is what creates
        // the window. In a clean case it may be missing or just closed, and both are accepted.
        auto* diff = existingForm<TfrmValidareScaner_PAD_Diferente>();
        if (c.differences.isEmpty()) {
            EXPECT_EQ(dialogs.messages, QStringList({"Felicitari! Nu aveti nicio eroare!"}));
            EXPECT_TRUE(diff == nullptr || !diff->isVisible());
        } else {
            EXPECT_TRUE(dialogs.messages.isEmpty());
            ASSERT_NE(diff, nullptr);
            EXPECT_TRUE(diff->isVisible());
            EXPECT_EQ(rows(diff->dsAverifFinal(), {"articol", "cod_bare_pad", "cant", "cant_pad", "dif_cant"}),
                      c.differences);
            EXPECT_EQ(diff->dsAverifFinal().valueAt(0, "nr_doc").asString(), "NS");
        }
    }
    // no file chosen: refused, the staged file stays
    dialogs.errors.clear();
    // The last case of the table loads its file, so real rows are compared here and not "none".
    const QString before = staged();
    dialogs.fileAnswers.enqueue("");
    click(*w, "btnPreiaFisier");
    EXPECT_EQ(dialogs.errors, QStringList({"Nu s-a ales nici un fisier..."}));
    EXPECT_EQ(staged(), before);
    EXPECT_TRUE(ledgerViolations().isEmpty());
}

// A first file with a bad line leaves nothing staged: the check says so.
TEST_F(NirScanariTest, RefusedFirstFileStagesNothing) {
    editorOn("NS");
    auto& w = form<TfrmValidareScaner_PAD>();
    w.showOn({d1, "NIR", "NS"});
    const QString bad = file("bad.txt", "F123;31.05.2027;5941234000011;zece;15.12.2026 10:01:02;PAD01.TXT\r\n");
    // loadFile() reports a bad line by throwing. runGuarded() turns that into false and an error
    // dialog, the same text the operator gets from the button.
    EXPECT_FALSE(runGuarded([&] { w.loadFile(bad); }));
    EXPECT_EQ(
        dialogs.errors,
        QStringList({"Fisierul nu a fost incarcat, eroare : Cantitate invalida pe randul 1, coloana 4: \"zece\""}));
    Connection& pg = ts.session.connection(ConnectionRole::PgConn);
    EXPECT_TRUE(pg.scalar("select to_regclass('pg_temp.temp_validare_pad')").isNull());
    dialogs.errors.clear();
    dialogs.messages.clear();
    click(w, "btnVerificare");
    EXPECT_EQ(dialogs.errors, QStringList({"Nu s-a facut verificarea, eroare : Nu s-a incarcat niciun fisier PAD"}));
    // The fake puts errors in messages as well, so equal lists mean that no other message was
    // shown, "Felicitari!" included.
    EXPECT_EQ(dialogs.messages, dialogs.errors);
    EXPECT_EQ(existingForm<TfrmValidareScaner_PAD_Diferente>(), nullptr);
    EXPECT_TRUE(ledgerViolations().isEmpty());
}

// The same check from a workbook: bar codes and quantities stored as numbers,
// the expiry as a date cell, an empty cell loaded as NULL in its own row.
TEST_F(NirScanariTest, ScannerWorkbookIsRead) {
    const QString book = dir.filePath("pad.xlsx");
    {
        lxw_workbook* wb = workbook_new(QFile::encodeName(book).constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
        lxw_format* date = workbook_add_format(wb);
        // A workbook stores a date as a number, and only the cell format marks it as a date. The
        // loader is expected to stage 2027-05-31 whatever the display format.
        format_set_num_format(date, "dd.mm.yyyy");
        lxw_datetime exp = {2027, 5, 31, 0, 0, 0};
        // Thirteen digits lie well below 2^53, so a double holds these codes exactly. The test
        // expects them back as plain digits, with no exponent or decimals.
        const double codes[] = {5941234000011.0, 5941234000028.0, 5941234000011.0};
        // By article: 7 + 3 = 10 for A and 4 for B, so the check further down must find no
        // difference.
        const double qty[] = {7, 4, 3};
        for (int r = 0; r < 3; ++r) {
            worksheet_write_string(ws, lxw_row_t(r), 0, "F123", nullptr);
            // The cell is not written at all, so the row has a gap in column 2. A loader that
            // closed the gap would move the bar code into the expiry.
            if (r != 1) worksheet_write_datetime(ws, lxw_row_t(r), 1, &exp, date); // row 2: no expiry
            worksheet_write_number(ws, lxw_row_t(r), 2, codes[r], nullptr);
            worksheet_write_number(ws, lxw_row_t(r), 3, qty[r], nullptr);
            worksheet_write_string(ws, lxw_row_t(r), 4, "15.12.2026 10:00", nullptr);
            worksheet_write_string(ws, lxw_row_t(r), 5, "PAD02", nullptr);
        }
        // workbook_close() is what writes the file, so it has to come before loadFile().
        ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    }
    editorOn("NS");
    auto& w = form<TfrmValidareScaner_PAD>();
    w.showOn({d1, "NIR", "NS"});
    EXPECT_EQ(w.loadFile(book), 3);
    Connection& pg = ts.session.connection(ConnectionRole::PgConn);
    // The coalesce keeps row 2 in the result: with || a NULL makes the whole text NULL, and
    // string_agg would then drop the row.
    EXPECT_EQ(pg.exec("select string_agg(nr_rand || ':' || coalesce(data_expirarii, 'NULL') || ':' || cod_bare, ' ' "
                      "order by nr_rand) from temp_validare_pad")
                  .value(0, 0)
                  .asString(),
              "1:2027-05-31:5941234000011 2:NULL:5941234000028 3:2027-05-31:5941234000011");
    click(w, "btnVerificare");
    EXPECT_EQ(dialogs.messages, QStringList({"Felicitari! Nu aveti nicio eroare!"}));
    EXPECT_TRUE(ledgerViolations().isEmpty());
}

// "Scriptic Faptic": refused for a note without bar code; otherwise the note
// found by its code, the counted goods, the lines and their difference.
TEST_F(NirScanariTest, BookAgainstCount) {
    // This note gets no cod_bare_doc, which is what the refusal below needs.
    doc("NIR", d1, "NF", "S1", {{"A", "1"}});
    TfrmNIR& ed = editorOn("NF");
    ed.runMenuItem("Scriptic Faptic");
    EXPECT_EQ(dialogs.errors, QStringList({"Documentul nu are cod bare"}));
    EXPECT_EQ(existingForm<TfrmDocScripticFaptic>(), nullptr);

    // The two counts of A add up to 9, against 10 on the note. B is not counted at all, and the 50
    // under another document code must stay out, or A would show 59.
    db().execScript(R"(
insert into it_gen_inventar (cod_bare_doc, cod_bare, cant) values
  (2026000123, '5941234000011', 6), (2026000123, '5941234000011', 3), (2026000123, '5941234000035', 1),
  (2026000999, '5941234000011', 50);
)");
    // Moves the same editor back to NS, so ed below runs the menu item on that note.
    editorOn("NS");
    ASSERT_TRUE(ed.runMenuItem("Scriptic Faptic"));
    auto* w = existingForm<TfrmDocScripticFaptic>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->dsDoc().value("nr_doc").asString(), "NS");
    EXPECT_EQ(rows(w->dsFaptic(), {"articol", "cant"}), QStringList({"A 9.000000", "SRV 1.000000"}));
    EXPECT_EQ(rows(w->dsScriptic(), {"articol", "cant"}), QStringList({"A 10.000000", "B 4.000000", "SRV 1.000000"}));
    // B has no count, so cant_f is empty, hence the two spaces, yet the difference takes it as 0:
    // 4 - 0 = 4. The B lines of 3 and 1 are added together first.
    EXPECT_EQ(rows(w->dsScripticFaptic(), {"articol", "cant_s", "cant_f", "cant_s_f"}),
              QStringList({"A 10.000000 9.000000 1.000000", "B 4.000000  4.000000", "SRV 1.000000 1.000000 0.000000"}));
    EXPECT_TRUE(w->tabs()->tabText(0).endsWith("(faptic)"));

    // a code no document carries: the window goes on showing its note
    dialogs.errors.clear();
    EXPECT_FALSE(runGuarded([&] { w->showOnBarcode("77"); }));
    EXPECT_EQ(dialogs.errors, QStringList({"Nu s-a gasit documentul cu codul de bare = 77"}));
    EXPECT_EQ(w->dsDoc().value("nr_doc").asString(), "NS");

    // a code of twenty digits, beyond a 64-bit integer
    db().execScript(R"(
update doc set cod_bare_doc = 98765432109876543210 where nr_doc = 'NF';
insert into it_gen_inventar (cod_bare_doc, cod_bare, cant) values
  (98765432109876543210, '5941234000011', 1), (9223372036854775807, '5941234000011', 40);
)");
    ASSERT_TRUE(ed.openDocument({d1, "NIR", "NF"}));
    // The code was written straight to the table, not through the editor, so the header is read
    // again before the menu item takes the code from it.
    ed.refreshHeader();
    ASSERT_TRUE(ed.runMenuItem("Scriptic Faptic"));
    // The window is the one opened for NS, now moved to the other note.
    EXPECT_EQ(w->dsDoc().value("nr_doc").asString(), "NF");
    EXPECT_EQ(w->findChild<QLineEdit*>("edCodBareDoc")->text(), "98765432109876543210");
    // The count of 40 sits under 9223372036854775807, the largest signed 64-bit value. A code cut
    // down to that limit would find 40, while the exact one finds 1.
    EXPECT_EQ(rows(w->dsScripticFaptic(), {"articol", "cant_s", "cant_f", "cant_s_f"}),
              QStringList({"A 1.000000 1.000000 0.000000"}));
    EXPECT_TRUE(ledgerViolations().isEmpty());
}

// "Receptie Depozit Externalizat": the stockable lines in order, with the
// article's codes; the service line is left out.
TEST_F(NirScanariTest, OutsourcedWarehouseListing) {
    TfrmNIR& ed = editorOn("NS");
    ASSERT_TRUE(ed.runMenuItem("Receptie Depozit Externalizat"));
    auto* w = existingForm<TfrmReceptieDepozitExternalizat>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    // Both lines of B stay apart, 3 and 1, where the book against the count adds them. The cod_ean
    // column shows A's code, set in cod_bare, as well as B's EAN. The three spaces before FURN are
    // the empty lot and obs.
    EXPECT_EQ(rows(w->dsPozitii(),
                   {"nr_crt", "articol", "cant", "cod_art", "cod_la_producator", "cod_ean", "lot", "obs", "partener"}),
              QStringList({"1 A 10.000000 CA P-A 5941234000011 L1 cutie FURN", "2 B 3.000000 CB  5941234000028   FURN",
                           "3 B 1.000000 CB  5941234000028   FURN"}));
    EXPECT_TRUE(ledgerViolations().isEmpty());
}

// The editor's group "Scanare": "Incepe" dates the start of the scanning
// today, only when it has not begun, and leaves the saving to the operator;
// "Scanari" opens the mobile-terminal window modally on the note.
namespace {
// Takes the place of the terminal window and only records the reference it is opened on. It needs
// both bases: Form to be shown modally, DocumentSideWindow to receive the note.
class TerminalStandIn : public Form, public DocumentSideWindow {
public:
    TerminalStandIn() : Form("frmTerminalStandIn") {}
    void openOn(const DocumentLineRef& r) override { ref = r; }
    DocumentLineRef ref;
};
} // namespace

TEST_F(NirScanariTest, ScanningGroupOfTheEditor) {
    TfrmNIR& ed = editorOn("NS");
    ASSERT_TRUE(ed.runCommand("Incepe"));
    EXPECT_TRUE(ed.header().isEditing());
    EXPECT_EQ(ed.header().value("data_incepe_scanare").asDate(), QDate::currentDate());
    // The row still has no date at this point, which shows that the command changed only the
    // header being edited.
    EXPECT_EQ(scalar("select count(*) from doc where nr_doc = 'NS' and data_incepe_scanare is null"), "1");
    ed.saveHeader();
    EXPECT_EQ(scalar("select count(*) from doc where nr_doc = 'NS' and data_incepe_scanare = current_date"), "1");

    // begun before: nothing changes
    ed.header().edit();
    ed.header().setValue("data_incepe_scanare", d1);
    ed.saveHeader();
    ASSERT_TRUE(ed.runCommand("Incepe"));
    // Not being in edit mode shows that the command left the header alone, rather than writing the
    // same date again.
    EXPECT_FALSE(ed.header().isEditing());
    EXPECT_EQ(ed.header().value("data_incepe_scanare").asDate(), d1);

    QStringList modals;
    // Takes over from the modal loop, which would otherwise wait for an operator. It notes which
    // form was to be shown and answers as if it had been cancelled.
    Form::setModalHandler([&modals](Form& f) {
        modals << f.objectName();
        return int(QDialog::Rejected);
    });
    {
        test::WindowStandIns standIns;
        TerminalStandIn standIn;
        standIns.put(win::TfrmVerifStocTerminaleMobile, [&standIn] { return static_cast<Form*>(&standIn); });
        EXPECT_TRUE(ed.runCommand("Scanari"));
        EXPECT_EQ(modals, QStringList({"frmTerminalStandIn"}));
        EXPECT_EQ(standIn.ref.dataDoc, d1);
        EXPECT_EQ(standIn.ref.tipDoc + " " + standIn.ref.nrDoc, "NIR NS");
        // Zero stands for no particular line: the window is opened on the whole note.
        EXPECT_EQ(standIn.ref.scv, 0);
    }
    // The handler is static and refers to the local modals, so it must be removed before the test
    // ends. The checks since it was set are EXPECTs, which let the test reach this line even when
    // one fails.
    Form::setModalHandler(nullptr);
    EXPECT_TRUE(ledgerViolations().isEmpty());
}
