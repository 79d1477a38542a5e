// The delivery note's lines from a spreadsheet: "Import Pozitii Aviz din
// Excel" (the invoice's sheet window and function, refused on a note with
// lines before the window opens) and "Import pozitii Document" (the window
// that imports by itself, the note re-read whatever the outcome).
#include "AvzFixture.h"
#include "app/door/keys/StockKeys.h"
#include "stock/FrmImportDocPozBC.h"
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <xlsxwriter.h>

using namespace qir;
using namespace qir::test;

namespace {

TEST_F(AvzTest, LinesFromASheetThroughTheImportWindows) {
    note("IF1", "Client Avz", {});
    TfrmAVZ_C_& w = open("IF1");
    QString sheet;
    lists[win::TfrmImportDocPozFromExcel] = [&](Form& f) {
        static_cast<TSheetImportForm&>(f).load(sheet);
        return f.result();
    };
    auto lines = [&](const QString& nr) {
        return db()
            .scalar("select coalesce(string_agg(scv || ' ' || articol || ' ' || trim_scale(cant) || ' ' || "
                    "trim_scale(pret), ';' order by scv), '') from doc_poz where tip_doc = 'AVZ_C' and nr_doc = :n",
                    {{"n", nr}})
            .asString();
    };
    // a bad row: nothing written, the database's text after "Import nerealizat!"
    sheet = "Articol\tCant\tPret\nA\t2\t9\nB\tdoi\t\n";
    ASSERT_TRUE(w.runMenuItem("Import Pozitii Aviz din Excel"));
    EXPECT_EQ(dialogs.lastMessage(), "Import nerealizat!Cantitate invalida pe randul 3, coloana cant: doi");
    EXPECT_EQ(lines("IF1"), "");
    // a good one, a decimal comma as a Romanian clipboard writes it
    sheet = "Articol\tCant\tPret\nA\t2\t9\nB\t1,5\t12,5\n";
    ASSERT_TRUE(w.runMenuItem("Import Pozitii Aviz din Excel"));
    EXPECT_EQ(dialogs.lastMessage(), "Import realizat!");
    EXPECT_EQ(lines("IF1"), "1 A 2 9;2 B 1.5 12.5");
    EXPECT_EQ(w.lines().recordCount(), 2);
    // a note with lines: refused before the window opens
    modalsShown.clear();
    ASSERT_TRUE(w.runMenuItem("Import Pozitii Aviz din Excel"));
    EXPECT_EQ(dialogs.lastMessage(), "Pentru import, avizul nu trebuie sa aiba deja pozitii!");
    EXPECT_FALSE(modalsShown.contains("TfrmImportDocPozFromExcel"));

    // "Import pozitii Document": the window opened on this note appends the
    // workbook's rows to it; the note re-read whatever the outcome
    QTemporaryDir dir;
    const QString book = dir.filePath("pozitii.xlsx");
    {
        lxw_workbook* wb = workbook_new(QFile::encodeName(book).constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
        worksheet_write_string(ws, 0, 0, "Articol", nullptr);
        worksheet_write_string(ws, 0, 1, "Cant", nullptr);
        worksheet_write_string(ws, 1, 0, "B", nullptr);
        worksheet_write_string(ws, 1, 1, "0,5", nullptr);
        ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    }
    QString heading;
    lists[win::TfrmImportPoz] = [&](Form& f) {
        auto& imp = static_cast<TfrmImportPoz&>(f);
        heading = imp.heading()->text();
        runGuarded([&] { imp.pressLoadFile(); });
        return imp.result();
    };
    dialogs.fileAnswers.enqueue(""); // no file: the window's text, nothing imported
    ASSERT_TRUE(w.runMenuItem("Import pozitii Document"));
    EXPECT_EQ(heading, "Importa pozitii pentru AVZ_C nr IF1 din 02.11.2026");
    EXPECT_EQ(dialogs.lastError(), "Nu s-a ales niciun fisier...");
    EXPECT_EQ(lines("IF1"), "1 A 2 9;2 B 1.5 12.5");
    dialogs.fileAnswers.enqueue(book);
    ASSERT_TRUE(w.runMenuItem("Import pozitii Document"));
    EXPECT_EQ(dialogs.lastMessage(), "Pozitiile au fost importate");
    EXPECT_EQ(lines("IF1"), "1 A 2 9;2 B 1.5 12.5;3 B 0.5 25"); // the article's sale price
    EXPECT_EQ(w.lines().recordCount(), 3);
}

} // namespace
