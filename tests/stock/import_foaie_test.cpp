// The spreadsheet import windows: each window's caption, staging table,
// texts, sample workbook and buttons over real workbook files; and the
// document-line import (TfrmImportPoz, o_import_doc_poz): every line or none,
// the first bad cell named by its row and column, a decimal comma accepted.
#include "StockFixture.h"
#include "app/door/WindowContracts.h"
#include "app/door/WindowRegistry.h"
#include "app/door/keys/StockKeys.h"
#include "app/services/HelpSite.h"
#include "stock/FrmImportDocPozBC.h"
#include "support/SessionWait.h"
#include "support/WindowFixture.h"
#include "qir_paths.h"
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <variant>
#include <xlsxwriter.h>

using namespace qir;
using namespace qir::test;

namespace {
const QDate kDay(2026, 11, 5);

// A cell of a test workbook: text, or a number the sheet stores as a number.
using Cell = std::variant<QString, double>;

class ImportFoaieTest : public WindowTest<StockTest> {
protected:
    QTemporaryDir dir;
    int files = 0;

    void TearDown() override {
        setHelpUrlOpener(nullptr);
        WindowTest::TearDown();
    }

    // An .xlsx whose first sheet holds the rows (an empty text: no cell).
    QString workbook(const QList<QList<Cell>>& rows) {
        const QString path = dir.filePath(QString("foaie%1.xlsx").arg(++files));
        lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c) {
                const Cell& v = rows[r][c];
                if (const double* d = std::get_if<double>(&v))
                    worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), *d, nullptr);
                else if (!std::get<QString>(v).isEmpty())
                    worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), std::get<QString>(v).toUtf8().constData(),
                                           nullptr);
            }
        EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
        return path;
    }
    // "scv articol cant pret detaliu lot" of every line of the document
    QString linesOf(const DocumentKey& k) {
        return scalar("select coalesce(string_agg(scv || ' ' || articol || ' ' || cant::numeric(12,3) || ' ' || "
                      "pret::numeric(12,2) || ' ' || coalesce(detaliu_articol, '-') || ' ' || coalesce(lot, '-'), "
                      "';' order by scv), '') from doc_poz where data_doc = :d and tip_doc = :t and nr_doc = :n",
                      {{"d", k.dataDoc}, {"t", k.tipDoc}, {"n", k.nrDoc}});
    }
    // The import window over the document, as its editor opens it; the
    // operator chooses `file` ("" = no file) and presses "Importa Fisier Excel".
    int importInto(const DocumentKey& k, const QString& file) {
        contractOf<DocumentSideWindow>(win::TfrmImportPoz).openOn({k.dataDoc, k.tipDoc, k.nrDoc, 0, {}});
        lists[win::TfrmImportPoz] = [](Form& f) {
            auto& w = static_cast<TfrmImportPoz&>(f);
            runGuarded([&] { w.pressLoadFile(); });
            return w.result();
        };
        dialogs.fileAnswers.enqueue(file);
        return windowOf(win::TfrmImportPoz).showModal();
    }
};

// Each import window is the one loader with its own caption, staging table,
// texts, sample workbook and buttons. The sheet goes into the table its opener
// names (the window's own table afterwards), one text column per normalised
// header, empty cells NULL; no file chosen refuses with the window's text and
// stages nothing; a window with "OK" keeps the load open and closes with OK
// only after a load.
TEST_F(ImportFoaieTest, EachImportWindowHasItsCaptionTextsSampleAndButtons) {
    struct Case {
        KeyOf<SheetImportWindow> key;
        QString caption, table, noFile, loaded, sample;
        bool loadCloses;
    };
    const KeyOf<SheetImportWindow> qz{win::Tfrm_QZImportDocPozCodExcel.name};
    const Case cases[] = {
        {win::TfrmImportDocPozFromExcel, "Import pozitii din Excel", "temp_importdocpozexcel",
         "Nu s-a ales nici un fisier...", "Fisierul Excel a fost importat!", "MostraImportPozitiiExcel.xlsx", true},
        {win::TfrmImportPozitiiExcelCmd_C, "Import pozitii comanda din Excel", "temp_importdocpozexcel_cmdc",
         "Nu s-a ales nici un fisier...", "Fisierul Excel a fost importat!", "Model ImportPozitiiExcelCmd_C .xlsx",
         false},
        {win::TfrmImportFacturiClCodProducatorExcel, "Import facturi client cu cod producator din Excel", "aimport_qz",
         "Nu s-a ales nici un fisier...", "Fisierul Excel a fost importat!", "", true},
        {qz, "Import pozitii cu cod din Excel", "import_qz_cod_excel", "Nu s-a ales niciun fisier...",
         "Fisierul Excel a fost importat!", "ModelImportPozitiiCodExcel_QZ.xls", true},
        {win::TfrmImportDocPozExcelDELSAROM, "Import pozitii din Excel DELSAROM", "aimport_delsarom",
         "Nu s-a ales niciun fisier...", "Fisierul excel a fost importat!", "MostraImportPozDelsarom.xls", true},
        {win::TfrmImportDocPoz_NP_BC_din_excel, "Import pozitii NP/BC PVC+/- din Excel", "temp_importdocpozexcel",
         "Nu s-a ales nici un fisier...", "Fisierul Excel a fost importat!",
         "ModelImportPozitiiExcel_BC_NP_PVCplusminus.xlsx", true},
    };
    setHelpSite("http://127.0.0.1:9/");
    QList<QUrl> opened;
    setHelpUrlOpener([&opened](const QUrl& u) {
        opened << u;
        return true;
    });
    const QString book =
        workbook({{QString("Cod Articol"), QString("Cant, buc"), QString("Pret (lei) %"), QString("Data-Livrare")},
                  {QString("A"), 1.5, QString(""), QString("2026-11-30")},
                  {QString("B"), QString("2,5"), 12.0, QString("")}});
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.key.name);
        SCOPED_TRACE(name.toStdString());
        auto& w = dynamic_cast<TSheetImportForm&>(windowOf(c.key));
        EXPECT_EQ(w.windowTitle(), c.caption);
        EXPECT_EQ(w.stagingTableName(), c.table);
        // the sample workbook's link, on the help site
        QLabel* link = w.findChild<QLabel*>("labelQIRhelp");
        ASSERT_EQ(link != nullptr, !c.sample.isEmpty());
        if (link) {
            opened.clear();
            emit link->linkActivated("model");
            ASSERT_EQ(opened.size(), 1);
            EXPECT_EQ(opened.first().toString(QUrl::FullyDecoded), "http://127.0.0.1:9/help_qir/" + c.sample);
        }
        QPushButton* ok = w.findChild<QPushButton*>("btnOK");
        int closed = -1;
        QStringList loadCloses;
        lists[name] = [&](Form& f) {
            auto& s = static_cast<TSheetImportForm&>(f);
            int finished = 0;
            auto conn = QObject::connect(&s, &QDialog::finished, [&](int r) {
                ++finished;
                closed = r;
            });
            runGuarded([&] { s.pressLoadFile(); });
            loadCloses << QString::number(finished);
            if (finished == 0 && ok) ok->click(); // the operator's "OK"
            QObject::disconnect(conn);
            return s.result();
        };
        // no file: the window's text, nothing staged, the opener gets Cancel
        w.connection()->execCommand("drop table if exists pg_temp.imp_" + c.table);
        dialogs.fileAnswers.enqueue("");
        EXPECT_FALSE(contractOf<SheetImportWindow>(c.key).stageSheetInto("imp_" + c.table));
        EXPECT_EQ(dialogs.lastError(), c.noFile);
        EXPECT_TRUE(w.connection()->scalar("select to_regclass('pg_temp.imp_" + c.table + "') is null").asBool());

        // a workbook: staged into the opener's table, the success text, OK
        dialogs.fileAnswers.enqueue(book);
        EXPECT_TRUE(contractOf<SheetImportWindow>(c.key).stageSheetInto("imp_" + c.table));
        EXPECT_EQ(loadCloses.last(), c.loadCloses ? "1" : "0"); // the load button closes, or "OK" does
        EXPECT_EQ(ok != nullptr, !c.loadCloses || name == "TfrmImportFacturiClCodProducatorExcel");
        EXPECT_EQ(closed, int(QDialog::Accepted));
        EXPECT_EQ(dialogs.lastMessage(), c.loaded);
        EXPECT_EQ(w.columns(), QStringList({"cod_articol", "cant__buc", "pret_lei_", "datalivrare"}));
        EXPECT_EQ(w.connection()
                      ->scalar("select string_agg(cod_articol || '|' || cant__buc || '|' || coalesce(pret_lei_, "
                               "'NULL') || '|' || coalesce(datalivrare, 'NULL'), ';' order by cod_articol) "
                               "from pg_temp.imp_" +
                               c.table)
                      .asString(),
                  "A|1.5|NULL|2026-11-30;B|2,5|12|NULL");
        EXPECT_EQ(w.stagingTableName(), c.table); // its own table again
        // "OK" before any load in this showing hands back Cancel: the opener imports no stale rows
        if (ok) {
            lists[name] = [&](Form& f) {
                closed = -1;
                auto conn = QObject::connect(&f, &QDialog::finished, [&](int r) { closed = r; });
                f.setResult(QDialog::Rejected); // as the window shows
                ok->click();
                QObject::disconnect(conn);
                return f.result();
            };
            EXPECT_FALSE(contractOf<SheetImportWindow>(c.key).stageSheetInto(c.table));
            EXPECT_EQ(closed, int(QDialog::Rejected));
        }
    }
}

// Lines of a document from a workbook (TfrmImportPoz over o_import_doc_poz):
// the heading names the document; a good sheet appends its rows after the
// document's lines (a decimal comma or point, the article's sale price where
// the sheet has none, empty rows skipped), clears the sheet, says so and
// closes with OK; every bad sheet writes nothing, names the row (as the sheet
// numbers it) and column of its first bad cell and leaves the window open.
TEST_F(ImportFoaieTest, DocumentLinesFromAWorkbookAllOrNone) {
    db().execScript("update articol set pret_vanz_lei = 7.25, proc_tva = 9, conts_venit = '707' where articol = 'B';"
                    "update articol set discontinued = true where articol = 'SRV';");
    const DocumentKey k = doc("AVZ_C", kDay, "IP1", "S1", {{"A", "1", "3"}});
    auto& w = form<TfrmImportPoz>();
    struct Case {
        const char* name;
        QString file; // "" = no file chosen
        QString refusal;
    };
    const Case cases[] = {
        {"no file", "", "Nu s-a ales niciun fisier..."},
        {"a quantity in words on the sheet's third row",
         workbook({{QString("Articol"), QString("Cant")}, {QString("A"), 2.0}, {QString("B"), QString("doi")}}),
         "Cantitate invalida pe randul 3, coloana cant: doi"},
        {"a quantity of 0", workbook({{QString("Articol"), QString("Cant")}, {QString("A"), 0.0}}),
         "Cantitate invalida pe randul 2, coloana cant: 0"},
        {"two decimal marks", workbook({{QString("Articol"), QString("Cant")}, {QString("A"), QString("1,5.3")}}),
         "Cantitate invalida pe randul 2, coloana cant: 1,5.3"},
        {"a price that is no number",
         workbook({{QString("Articol"), QString("Cant"), QString("Pret")}, {QString("A"), 1.0, QString("1.2.3")}}),
         "Pret invalid pe randul 2, coloana pret: 1.2.3"},
        {"an unknown article on the fourth row",
         workbook(
             {{QString("Articol"), QString("Cant")}, {QString("A"), 1.0}, {QString("B"), 1.0}, {QString("XYZ"), 1.0}}),
         "Articol inexistent sau inactiv pe randul 4: XYZ"},
        {"a discontinued article", workbook({{QString("Articol"), QString("Cant")}, {QString("SRV"), 1.0}}),
         "Articol inexistent sau inactiv pe randul 2: SRV"},
        {"no quantity column", workbook({{QString("Articol"), QString("Pret")}, {QString("A"), 1.0}}),
         "Fisierul trebuie sa aiba coloanele articol si cant"},
        {"headers only", workbook({{QString("Articol"), QString("Cant")}}), "Fisierul nu are nici un rand de importat"},
        {"empty rows only",
         workbook({{QString("Articol"), QString("Cant"), QString("Pret")}, {}, {QString(""), QString(""), 5.0}}),
         "Fisierul nu are nici un rand de importat"},
        {"an .xls whose header has an empty cell", QStringLiteral(QIR_SOURCE_DIR "/tests/data/pozitii.xls"),
         "Coloana 4 nu are nume in primul rand"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.errors.clear();
        EXPECT_EQ(importInto(k, c.file), int(QDialog::Rejected));
        ASSERT_FALSE(dialogs.errors.isEmpty());
        EXPECT_EQ(dialogs.lastError(), c.refusal);
        EXPECT_EQ(linesOf(k), "1 A 1.000 3.00 - -"); // nothing written
    }
    EXPECT_EQ(w.heading()->text(), "Importa pozitii pentru AVZ_C nr IP1 din 05.11.2026");

    // a good sheet: a Romanian decimal comma, numbers as the sheet stores them,
    // an empty row, the sale price where none is given
    const QString good =
        workbook({{QString("Articol"), QString("Cant"), QString("Pret"), QString("Detaliu Articol"), QString("Lot")},
                  {QString("B"), QString("1,5"), QString(""), QString("vopsit"), QString(" L7 ")},
                  {},
                  {QString("A"), 0.1 + 0.2, QString("10,5"), QString(""), QString("")},
                  {QString("A"), 2.0, 4.0}});
    dialogs.messages.clear();
    dialogs.errors.clear();
    EXPECT_EQ(importInto(k, good), int(QDialog::Accepted));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("; ").toStdString();
    EXPECT_EQ(dialogs.lastMessage(), "Pozitiile au fost importate");
    EXPECT_EQ(linesOf(k), "1 A 1.000 3.00 - -;2 B 1.500 7.25 vopsit L7;3 A 0.300 10.50 - -;4 A 2.000 4.00 - -");
    EXPECT_EQ(scalar("select um || ' ' || proc_tva::numeric(5,0) || ' ' || coalesce(conts_venit, '-') from doc_poz "
                     "where nr_doc = 'IP1' and scv = 2"),
              "BUC 9 707");
    EXPECT_TRUE(w.sheetText().isEmpty()); // the sheet cleared

    // a cancelled document takes no lines
    db().execCommand("update doc set data_anulare = now() where nr_doc = 'IP1'");
    dialogs.errors.clear();
    EXPECT_EQ(importInto(k, good), int(QDialog::Rejected));
    ASSERT_FALSE(dialogs.errors.isEmpty());
    EXPECT_EQ(dialogs.lastError(), "Documentul AVZ_C IP1 din 05.11.2026 este anulat, nu se importa pozitii.");
    EXPECT_EQ(scalar("select count(*) from doc_poz where nr_doc = 'IP1'"), "4");
    EXPECT_TRUE(ledgerViolations().isEmpty());
}

// The one check of a staged cell that every import of lines reads its cells
// through: what each requirement takes, the number as the database reads it
// (a decimal comma or point), and the refusal naming the sheet row, the
// column and the cell as typed.
TEST_F(ImportFoaieTest, OneCellCheckForEveryImport) {
    struct Case {
        int row;
        const char *column, *text, *requirement;
        QString result; // the cell read, "null", or the refusal
    };
    const Case cases[] = {
        {2, "cant", "1,5", "numar nenul", "1.5"},
        {2, "cant", " -2 ", "numar nenul", "-2"},
        {2, "cant", ",25", "numar pozitiv", "0.25"},
        {3, "cant", "0", "numar nenul", "Cantitate invalida pe randul 3, coloana cant: 0"},
        {3, "cant", "-1", "numar pozitiv", "Cantitate invalida pe randul 3, coloana cant: -1"},
        {4, "cant", "  ", "numar pozitiv", "Cantitate invalida pe randul 4, coloana cant: "},
        {4, "cant", "1.234,5", "numar nenul", "Cantitate invalida pe randul 4, coloana cant: 1.234,5"},
        {2, "pret", "", "numar", "null"},
        {2, "pret", "0", "numar", "0"},
        {2, "pret", "10,50", "numar", "10.50"},
        {5, "pret", "doi", "numar", "Pret invalid pe randul 5, coloana pret: doi"},
        {6, "lot", " L7 ", "text", "L7"},
        {6, "lot", " ", "text", "Valoare invalida pe randul 6, coloana lot: "},
        {7, "greutate", "1,2,3", "numar", "Valoare invalida pe randul 7, coloana greutate: 1,2,3"},
        {2, "cant", "1", "numar mare", "Cerinta necunoscuta pentru coloana cant: numar mare"},
        // no line holds more than 14 digits before the decimal mark
        {2, "cant", "99999999999999,5", "numar pozitiv", "99999999999999.5"},
        {8, "cant", "100000000000000", "numar pozitiv",
         "Cantitate invalida pe randul 8, coloana cant: 100000000000000"},
        {8, "pret", "-123456789012345.5", "numar", "Pret invalid pe randul 8, coloana pret: -123456789012345.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2 '%3' %4").arg(c.row).arg(c.column, c.text, c.requirement).toStdString());
        QString got;
        try {
            got =
                scalar("select coalesce(o_import_celula(:r, :c, :t, :q), 'null')",
                       {{"r", c.row}, {"c", QString(c.column)}, {"t", QString(c.text)}, {"q", QString(c.requirement)}});
        } catch (const DbError& e) {
            EXPECT_EQ(e.sqlState(), "QR001");
            got = e.message();
        }
        EXPECT_EQ(got, c.result);
    }
}

// The invoice's sheet imports read their sheet and check their cells as
// every other import of lines: rows numbered as the sheet shows them, empty
// rows skipped, a decimal comma accepted, the first bad cell refused with its
// row and its column (the sheet's own name for it), and nothing written on a
// refusal, also where the import appends to lines the invoice has.
TEST_F(ImportFoaieTest, InvoiceSheetImportsCheckTheirCellsAsEveryImport) {
    db().execScript("update articol set cod_art = 'CB', cod_la_producator = 'PB' where articol = 'B';"
                    "update articol set cod_la_producator = 'PA' where articol = 'A';");
    const QString excel = "select o_import_doc_poz_from_excel('QIR', :d, 'FactCI', :n)::int";
    const QString delsarom = "select nr_poz from o_luvra_import_factci_delsarom(:d, 'FactCI', :n)";
    const QString producer =
        "select nr_poz from o_import_facturi_clienti_cod_la_producator_din_excel(:d, 'FactCI', :n)";
    struct Case {
        const char* name;
        QString call, table, columns, rows;
        bool typedLine; // the invoice has a line before the import (the producer's sheet appends)
        QString refusal;
        QString lines; // "articol cant pret" of the invoice's lines afterwards
    };
    const QString typed = "A 4.000 5.50";
    const Case cases[] = {
        {"a quantity in words", excel, "temp_importdocpozexcel", "articol text, cant text", "('A', '1'), ('B', 'doi')",
         false, "Cantitate invalida pe randul 3, coloana cant: doi", ""},
        {"a quantity of 0", excel, "temp_importdocpozexcel", "articol text, cant text", "('A', ' 0 ')", false,
         "Cantitate invalida pe randul 2, coloana cant: 0", ""},
        {"a price no line holds", excel, "temp_importdocpozexcel", "articol text, cant text, pret text",
         "('A', '1', '2'), ('B', '1', '100000000000000')", false,
         "Pret invalid pe randul 3, coloana pret: 100000000000000", ""},
        {"no quantity", excel, "temp_importdocpozexcel", "articol text, cant text, pret text", "('A', null, '2')",
         false, "Cantitate invalida pe randul 2, coloana cant: ", ""},
        {"a quantity with two decimal marks on the sheet's own column", delsarom, "aimport_delsarom",
         "cod_produs text, cantitate text, pret_unitar text", "('CB', '1,5.3', '1')", false,
         "Cantitate invalida pe randul 2, coloana cantitate: 1,5.3", ""},
        {"a price that is no number", delsarom, "aimport_delsarom", "cod_produs text, cantitate text, pret_unitar text",
         "('CB', '1', '1'), ('CB', '2', '1.234,5')", false, "Pret invalid pe randul 3, coloana pret_unitar: 1.234,5",
         ""},
        {"a bad cell after an empty row, numbered as the sheet shows it", excel, "temp_importdocpozexcel",
         "articol text, cant text", "('A', '1'), (null, null), (' ', '  '), ('B', 'x')", false,
         "Cantitate invalida pe randul 5, coloana cant: x", ""},
        {"appended rows refused whole", producer, "aimport_qz", "cod_la_producator text, cant text, pret text",
         "('PA', '1', '2'), ('PB', '-', '2')", true, "Cantitate invalida pe randul 3, coloana cant: -", typed},
        {"decimal commas and points", excel, "temp_importdocpozexcel", "articol text, cant text, pret text",
         "('A', '1,5', '10,50'), ('B', ' -0.25 ', ',5')", false, "", "A 1.500 10.50;B -0.250 0.50"},
        {"empty rows skipped", delsarom, "aimport_delsarom", "cod_produs text, cantitate text, pret_unitar text",
         "(null, null, null), ('CB', '2', '3'), ('', ' ', null), ('CB', '1', '4')", false, "",
         "B 2.000 3.00;B 1.000 4.00"},
        {"appended after the invoice's lines", producer, "aimport_qz", "cod_la_producator text, cant text, pret text",
         "('PB', '2,5', '1'), (null, null, null)", true, "", typed + ";B 2.500 1.00"},
        {"empty rows only", excel, "temp_importdocpozexcel", "articol text, cant text", "(null, null), ('', ' ')",
         false, "Fisierul nu are nici un rand de importat", ""},
        // the optional cells the lines take as they are: checked before anything is written
        {"an internal order the database does not know", excel, "temp_importdocpozexcel",
         "articol text, cant text, com_int text", "('A', '1', null), ('B', '1', ' NU EXISTA ')", false,
         "Comanda interna inexistenta pe randul 3, coloana com_int: NU EXISTA", ""},
        {"a location the database does not know, appended rows", producer, "aimport_qz",
         "cod_la_producator text, cant text, loc text", "('PA', '1', 'NICIUNUL')", true,
         "Loc inexistent pe randul 2, coloana loc: NICIUNUL", typed},
        {"a detail longer than the line takes", delsarom, "aimport_delsarom",
         "cod_produs text, cantitate text, pret_unitar text, detaliu_articol text",
         "('CB', '1', '1', 'scurt'), ('CB', '1', '1', '" + QString(101, 'x') + "')", false,
         "Text prea lung pe randul 3, coloana detaliu_articol: cel mult 100 caractere", ""},
        {"a known location and a detail within the line's", excel, "temp_importdocpozexcel",
         "articol text, cant text, pret text, loc text, detaliu_articol text",
         "('A', '2', '3', 'ATELIER', '" + QString(100, 'x') + "')", false, "", "A 2.000 3.00"},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DocumentKey k = doc("FactCI", kDay, QString("FI%1").arg(++i), "S1", {});
        if (c.typedLine)
            db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) "
                             "values (:d, 'FactCI', :n, 1, 'A', 'BUC', 4, 5.5)",
                             {{"d", k.dataDoc}, {"n", k.nrDoc}});
        db().execCommand("drop table if exists pg_temp." + c.table);
        db().execCommand("create temp table " + c.table + " (" + c.columns + ")");
        db().execCommand("insert into " + c.table + " values " + c.rows);
        QString refusal;
        try {
            const int written = scalar(c.call, {{"d", k.dataDoc}, {"n", k.nrDoc}}).toInt();
            EXPECT_GT(written, 0);
        } catch (const DbError& e) {
            EXPECT_EQ(e.sqlState(), "QR001");
            refusal = e.message();
        }
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(scalar("select coalesce(string_agg(articol || ' ' || cant::numeric(12,3) || ' ' || "
                         "pret::numeric(12,2), ';' order by scv), '') from doc_poz "
                         "where data_doc = :d and tip_doc = 'FactCI' and nr_doc = :n",
                         {{"d", k.dataDoc}, {"n", k.nrDoc}}),
                  c.lines);
    }
    EXPECT_TRUE(ledgerViolations().isEmpty());
}

// Two operators importing a sheet into one document at once: each session
// stages its own sheet; the second import waits for the first's document and
// then appends after its lines, or, where the document must have no lines,
// is refused with the operator's text; never a half import or a clash of
// line numbers. The sheet's rows are named as the sheet numbers them.
TEST_F(ImportFoaieTest, TwoImportsIntoOneDocumentTakeTurns) {
    struct Case {
        const char* name;
        QString tip, call, table;
        std::optional<QString> refusal; // of the second import
        QString lines; // "scv articol cant" of the document afterwards
    };
    const Case cases[] = {
        {"document lines appended", "AVZ_C", "select o_import_doc_poz('QIR', :d, :t, :n)", "temp_importdocpoz",
         std::nullopt, "1 A 1.500;2 B 2.000;3 A 1.500;4 B 2.000"},
        {"voucher lines", "BC", "select o_import_doc_poz_from_excel_bc_np('QIR', :d, :t, :n)", "temp_importdocpozexcel",
         QString("Pentru import, BC nu trebuie sa aiba deja pozitii!"), "1 A 1.500;2 B 2.000"},
        {"invoice lines", "FactCI", "select o_import_doc_poz_from_excel('QIR', :d, :t, :n)", "temp_importdocpozexcel",
         QString("Pentru import, factura nu trebuie sa aiba deja pozitii!"), "1 A 1.500;2 B 2.000"},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DocumentKey k = doc(c.tip, kDay, QString("TT%1").arg(++i), "S1", {});
        const Params p{{"d", k.dataDoc}, {"t", k.tipDoc}, {"n", k.nrDoc}};
        auto first = newConnection();
        auto second = newConnection();
        for (Connection* s : {first.get(), second.get()}) {
            s->execCommand("create temp table " + c.table + " (articol text, cant text, pret text)");
            s->execCommand("insert into " + c.table + " values ('A', '1,5', '3'), ('B', '2', '4')");
        }
        const int secondPid = backendPid(*second);
        first->execCommand("begin");
        first->exec(c.call, p);
        SessionThread other([&] { second->exec(c.call, p); });
        const bool waited = waitsForLock(db(), secondPid, other.finished());
        first->execCommand("commit");
        const std::optional<QString> refusal = other.join();
        EXPECT_TRUE(waited) << "the second import did not wait for the first";
        EXPECT_EQ(refusal, c.refusal);
        if (refusal) EXPECT_EQ(other.state(), "QR001");
        EXPECT_EQ(scalar("select string_agg(scv || ' ' || articol || ' ' || cant::numeric(12,3), ';' order by scv) "
                         "from doc_poz where data_doc = :d and tip_doc = :t and nr_doc = :n",
                         p),
                  c.lines);
    }
    EXPECT_TRUE(ledgerViolations().isEmpty());
}

// The voucher's import refuses as the document-line import does: a
// cancelled voucher takes no lines, and a bad cell (a text or a number
// longer than the line takes among them) is named by its column and the row
// the sheet shows it on (the header is row 1), whichever import reads it.
TEST_F(ImportFoaieTest, VoucherImportRefusesAsTheDocumentImport) {
    struct Case {
        const char* name;
        QString tip, call, table;
        bool cancelled;
        QString rows;
        QString refusal;
        QString columns = "articol text, cant text";
    };
    const QString voucher = "select o_import_doc_poz_from_excel_bc_np('QIR', :d, :t, :n)";
    const QString detail = "articol text, cant text, detaliu_articol text";
    const QString longDetail = "'" + QString(101, 'x') + "'";
    const QString document = "select o_import_doc_poz('QIR', :d, :t, :n)";
    const Case cases[] = {
        {"a bad quantity on the sheet's third row (voucher)", "BC", voucher, "temp_importdocpozexcel", false,
         "('A', '1'), ('B', 'doi')", "Cantitate invalida pe randul 3, coloana cant: doi"},
        {"a bad quantity on the sheet's third row (document)", "AVZ_C", document, "temp_importdocpoz", false,
         "('A', '1'), ('B', 'doi')", "Cantitate invalida pe randul 3, coloana cant: doi"},
        {"an unknown article on the second row (voucher)", "BC", voucher, "temp_importdocpozexcel", false,
         "('XYZ', '1')", "Articol inexistent sau inactiv pe randul 2: XYZ"},
        {"a cancelled voucher", "BC", voucher, "temp_importdocpozexcel", true, "('A', '1')",
         "Documentul BC VR%1 din 05.11.2026 este anulat, nu se importa pozitii."},
        {"a cancelled document", "AVZ_C", document, "temp_importdocpoz", true, "('A', '1')",
         "Documentul AVZ_C VR%1 din 05.11.2026 este anulat, nu se importa pozitii."},
        // a text longer than the line takes, named by its cell
        {"a detail too long on the third row (voucher)", "BC", voucher, "temp_importdocpozexcel", false,
         "('A', '1', 'scurt'), ('B', '1', " + longDetail + ")",
         "Text prea lung pe randul 3, coloana detaliu_articol: cel mult 100 caractere", detail},
        {"a detail too long on the second row (document)", "AVZ_C", document, "temp_importdocpoz", false,
         "('A', '1', " + longDetail + ")",
         "Text prea lung pe randul 2, coloana detaliu_articol: cel mult 100 caractere", detail},
        {"a quantity no line holds", "AVZ_C", document, "temp_importdocpoz", false, "('A', '123456789012345')",
         "Cantitate invalida pe randul 2, coloana cant: 123456789012345"},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DocumentKey k = doc(c.tip, kDay, QString("VR%1").arg(++i), "S1", {});
        if (c.cancelled) db().execCommand("update doc set data_anulare = now() where nr_doc = :n", {{"n", k.nrDoc}});
        db().execCommand("drop table if exists pg_temp." + c.table);
        db().execCommand("create temp table " + c.table + " (" + c.columns + ")");
        db().execCommand("insert into " + c.table + " values " + c.rows);
        QString refusal;
        try {
            db().exec(c.call, {{"d", k.dataDoc}, {"t", k.tipDoc}, {"n", k.nrDoc}});
        } catch (const DbError& e) {
            EXPECT_EQ(e.sqlState(), "QR001");
            refusal = e.message();
        }
        EXPECT_EQ(refusal, c.refusal.contains("%1") ? c.refusal.arg(i) : c.refusal);
        EXPECT_EQ(linesOf(k), ""); // nothing written
    }
    EXPECT_TRUE(ledgerViolations().isEmpty());
}

// A sheet with nothing to import (the header alone, or empty rows only) is
// refused by every import of lines with one text and writes nothing: no
// opener reports an import that wrote no line.
TEST_F(ImportFoaieTest, EveryImportRefusesASheetWithNothingToImport) {
    struct Case {
        const char *name, *tip, *call, *table, *columns;
    };
    const Case cases[] = {
        {"document", "AVZ_C", "select o_import_doc_poz('QIR', :d, :t, :n)", "temp_importdocpoz",
         "articol text, cant text, pret text"},
        {"voucher", "BC", "select o_import_doc_poz_from_excel_bc_np('QIR', :d, :t, :n)", "temp_importdocpozexcel",
         "articol text, cant text, pret text"},
        {"invoice", "FactCI", "select o_import_doc_poz_from_excel('QIR', :d, :t, :n)", "temp_importdocpozexcel",
         "articol text, cant text, pret text"},
        {"client order", "Cmd_C", "select o_import_doc_poz_from_excel_cmdc(:d, :t, :n)", "temp_importdocpozexcel_cmdc",
         "articol text, cant text, pret text"},
        {"invoice by code", "FactCI", "select o_qz_import_doc_poz_cod_din_excel(:d, :t, :n)", "import_qz_cod_excel",
         "cod text, cant text, pret text"},
        {"invoice from the customer's sheet", "FactCI", "select o_luvra_import_factci_delsarom(:d, :t, :n)",
         "aimport_delsarom", "cod_produs text, cantitate text, pret_unitar text"},
        {"invoice by producer code", "FactCI",
         "select o_import_facturi_clienti_cod_la_producator_din_excel(:d, :t, :n)", "aimport_qz",
         "cod_la_producator text, cant text, pret text"},
    };
    int i = 0;
    for (const Case& c : cases)
        for (const char* rows : {"", "(null, null, null), ('', ' ', '5')"}) {
            SCOPED_TRACE(std::string(c.name) + (*rows ? " empty rows" : " header only"));
            const DocumentKey k = doc(c.tip, kDay, QString("GOL%1").arg(++i), "S1", {});
            db().execCommand(QString("drop table if exists pg_temp.") + c.table);
            db().execCommand(QString("create temp table %1 (%2)").arg(c.table, c.columns));
            if (*rows) db().execCommand(QString("insert into %1 values %2").arg(c.table, rows));
            QString refusal;
            try {
                db().exec(c.call, {{"d", k.dataDoc}, {"t", k.tipDoc}, {"n", k.nrDoc}});
            } catch (const DbError& e) {
                EXPECT_EQ(e.sqlState(), "QR001");
                refusal = e.message();
            }
            EXPECT_EQ(refusal, "Fisierul nu are nici un rand de importat");
            EXPECT_EQ(linesOf(k), "");
        }
    EXPECT_TRUE(ledgerViolations().isEmpty());
}

// A cancelled document takes no line from any import of lines, sheet or
// clipboard: refused with one text, nothing written.
TEST_F(ImportFoaieTest, EveryImportRefusesACancelledDocument) {
    struct Case {
        const char *name, *tip, *call, *table, *columns, *rows;
    };
    const Case cases[] = {
        {"document", "AVZ_C", "select o_import_doc_poz('QIR', :d, :t, :n)", "temp_importdocpoz",
         "articol text, cant text", "('A', '1')"},
        {"voucher", "BC", "select o_import_doc_poz_from_excel_bc_np('QIR', :d, :t, :n)", "temp_importdocpozexcel",
         "articol text, cant text", "('A', '1')"},
        {"invoice", "FactCI", "select o_import_doc_poz_from_excel('QIR', :d, :t, :n)", "temp_importdocpozexcel",
         "articol text, cant text, pret text", "('A', '1', '2')"},
        {"client order", "Cmd_C", "select o_import_doc_poz_from_excel_cmdc(:d, :t, :n)", "temp_importdocpozexcel_cmdc",
         "articol text, cant text, pret text", "('A', '1', '2')"},
        {"invoice by producer code", "FactCI",
         "select o_import_facturi_clienti_cod_la_producator_din_excel(:d, :t, :n)", "aimport_qz",
         "cod_la_producator text, cant text, pret text", "('PA', '1', '2')"},
        {"delivery note from the clipboard", "AVZ_C",
         "select o_import_doc_poz_clipboard(:d, :t, :n, '[{\"n\": 1, \"articol\": \"A\", \"cant\": \"1\"}]')", "", "",
         ""},
        {"invoice from the clipboard", "FactCI",
         "select o_import_doc_poz_clipboard(:d, :t, :n, '[{\"n\": 1, \"articol\": \"A\", \"cant\": \"1\"}]')", "", "",
         ""},
    };
    db().execCommand("update articol set cod_la_producator = 'PA' where articol = 'A'");
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DocumentKey k = doc(c.tip, kDay, QString("ANL%1").arg(++i), "S1", {});
        db().execCommand("update doc set data_anulare = now() where data_doc = :d and tip_doc = :t and nr_doc = :n",
                         {{"d", k.dataDoc}, {"t", k.tipDoc}, {"n", k.nrDoc}});
        if (*c.table) {
            db().execCommand(QString("drop table if exists pg_temp.") + c.table);
            db().execCommand(QString("create temp table %1 (%2)").arg(c.table, c.columns));
            db().execCommand(QString("insert into %1 values %2").arg(c.table, c.rows));
        }
        QString refusal;
        try {
            db().exec(c.call, {{"d", k.dataDoc}, {"t", k.tipDoc}, {"n", k.nrDoc}});
        } catch (const DbError& e) {
            EXPECT_EQ(e.sqlState(), "QR001");
            refusal = e.message();
        }
        EXPECT_EQ(
            refusal,
            QString("Documentul %1 %2 din 05.11.2026 este anulat, nu se importa pozitii.").arg(k.tipDoc, k.nrDoc));
        EXPECT_EQ(linesOf(k), "");
    }
    EXPECT_TRUE(ledgerViolations().isEmpty());
}

// A chosen workbook the window cannot stage is refused with a text naming
// what is wrong (not as if no file had been chosen): nothing is staged and
// the opener gets Cancel.
TEST_F(ImportFoaieTest, AWorkbookThatCannotBeStagedIsNamedForWhatIsWrong) {
    auto& w = form<TfrmImportDocPozFromExcel>();
    lists[win::TfrmImportDocPozFromExcel] = [&](Form& f) {
        runGuarded([&] { static_cast<TSheetImportForm&>(f).pressLoadFile(); });
        return f.result();
    };
    struct Case {
        const char* name;
        QString file, refusal;
    };
    const Case cases[] = {
        {"an empty sheet", workbook({}), "Foaia activa a fisierului foaie1.xlsx nu are nici un rand"},
        {"no names on the first row", workbook({{}, {QString("A"), 1.0}}),
         "Primul rand al foii trebuie sa contina numele coloanelor"},
        {"two columns of one name", workbook({{QString("Cant"), QString("Pret"), QString("CANT")}, {1.0, 2.0, 3.0}}),
         "Coloana 3 are acelasi nume ca o coloana dinaintea ei: cant"},
        {"a name that is no column name", workbook({{QString("Nr. crt"), QString("Cant")}, {1.0, 2.0}}),
         "Nume de coloana invalid: nr._crt"},
        {"a name with diacritics no import reads", workbook({{QString("Cant"), QString("Preț")}, {1.0, 2.0}}),
         "Nume de coloana invalid: preț"},
        {"a file that is no workbook", QStringLiteral(QIR_SOURCE_DIR "/tests/stock/import_foaie_test.cpp"),
         "Fisierul " QIR_SOURCE_DIR
         "/tests/stock/import_foaie_test.cpp nu este un fisier Excel (.xls sau .xlsx) citibil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.connection()->execCommand("drop table if exists pg_temp.temp_importdocpozexcel");
        dialogs.errors.clear();
        dialogs.fileAnswers.enqueue(c.file);
        EXPECT_FALSE(contractOf<SheetImportWindow>(win::TfrmImportDocPozFromExcel)
                         .stageSheetInto(QStringLiteral("temp_importdocpozexcel")));
        ASSERT_EQ(dialogs.errors.size(), 1);
        EXPECT_EQ(dialogs.lastError(), c.refusal);
        EXPECT_TRUE(w.connection()->scalar("select to_regclass('pg_temp.temp_importdocpozexcel') is null").asBool());
    }
}

} // namespace
