// Reading a workbook's active sheet: workbooks written by libxlsxwriter (shared
// strings, and inline strings in its constant-memory mode) and an .xls (BIFF)
// workbook, numbers as the sheet shows them, dates, booleans, gaps, and files
// that are no workbook.
#include "qir_paths.h"
#include "core/Dialogs.h"
#include "core/XlsNames.h"
#include "core/XlsxReader.h"
#include <QRandomGenerator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

using namespace qir;

namespace {

// Two sheets, the second active: its cells are the ones read.
void writeBook(const QString& path, bool constantMemory) {
    lxw_workbook_options opt{};
    opt.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(path).constData(), &opt);
    lxw_worksheet* first = workbook_add_worksheet(wb, "Altele");
    worksheet_write_string(first, 0, 0, "nu", nullptr);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Pozitii");
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "dd.mm.yyyy");
    lxw_format* stamp = workbook_add_format(wb);
    format_set_num_format(stamp, "yyyy-mm-dd hh:mm");
    lxw_format* money = workbook_add_format(wb);
    format_set_num_format(money, "#,##0.00 \"lei\"");
    worksheet_write_string(ws, 0, 0, "Articol", nullptr);
    worksheet_write_string(ws, 0, 1, "Cant", nullptr);
    worksheet_write_string(ws, 0, 2, "Pret (lei)", nullptr);
    worksheet_write_string(ws, 0, 4, "Data Expirare", nullptr); // column D left empty
    worksheet_write_string(ws, 1, 0, "Șurub M8", nullptr);
    worksheet_write_number(ws, 1, 1, 0.1 + 0.2, nullptr);
    worksheet_write_number(ws, 1, 2, 49.699999999999996, money);
    lxw_datetime d{2026, 11, 30, 0, 0, 0};
    worksheet_write_datetime(ws, 1, 4, &d, date);
    worksheet_write_string(ws, 2, 0, "Piulita", nullptr);
    worksheet_write_number(ws, 2, 1, 120000000, nullptr);
    worksheet_write_number(ws, 2, 2, 1e-7, nullptr);
    lxw_datetime t{2026, 3, 1, 14, 30, 0};
    worksheet_write_datetime(ws, 2, 4, &t, stamp);
    worksheet_write_boolean(ws, 4, 0, 1, nullptr); // row 4 (index 3) left empty
    worksheet_write_number(ws, 4, 1, -2.5, nullptr);
    worksheet_activate(ws);
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
}

// The cells of the "Pozitii" sheet as read; `a5` is the text of cell A5.
void expectPozitii(const xlsx::Sheet& s, const QString& a5) {
    EXPECT_EQ(s.name, "Pozitii");
    ASSERT_EQ(s.rows.size(), 5);
    EXPECT_EQ(s.rows[0], QStringList({"Articol", "Cant", "Pret (lei)", "", "Data Expirare"}));
    EXPECT_EQ(s.rows[1], QStringList({"Șurub M8", "0.3", "49.7", "", "2026-11-30"}));
    EXPECT_EQ(s.rows[2], QStringList({"Piulita", "120000000", "0.0000001", "", "2026-03-01 14:30:00"}));
    EXPECT_TRUE(s.rows[3].isEmpty());
    EXPECT_EQ(s.rows[4], QStringList({a5, "-2.5"}));
}

} // namespace

TEST(XlsxReader, ReadsTheActiveSheetAsShown) {
    QTemporaryDir dir;
    for (bool constantMemory : {false, true}) {
        SCOPED_TRACE(constantMemory ? "inline strings" : "shared strings");
        const QString path = dir.filePath(constantMemory ? "inline.xlsx" : "shared.xlsx");
        writeBook(path, constantMemory);
        const xlsx::Sheet s = xlsx::readActiveSheet(path);
        expectPozitii(s, "TRUE");
    }
}

TEST(XlsxReader, NumberTextIsPlainWithFifteenDigits) {
    const struct {
        double v;
        const char* text;
    } cases[] = {{0.1 + 0.2, "0.3"},
                 {49.699999999999996, "49.7"},
                 {2.0, "2"},
                 {-0.0, "0"},
                 {1e-7, "0.0000001"},
                 {1.5e20, "150000000000000000000"},
                 {123456.789012345678, "123456.789012346"},
                 {-3.25, "-3.25"}};
    for (const auto& c : cases) EXPECT_EQ(xlsx::numberText(c.v), c.text) << c.v;
}

TEST(XlsxReader, RefusesWhatIsNoWorkbook) {
    QTemporaryDir dir;
    const auto write = [&](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    const QString neither = QStringLiteral("Fisierul %1 nu este un fisier Excel (.xls sau .xlsx) citibil");
    const struct {
        QString path, message;
    } cases[] = {
        {write("text.xlsx", "articol\tcant\nA\t1\n"), neither},
        {write("text.xls", "articol;cant\nA;1\n"), neither},
        {dir.filePath("missing.xlsx"), neither},
        // the signatures of a workbook, the rest damaged
        {write("damaged.xlsx", QByteArray("PK\x03\x04", 4) + QByteArray(200, 'x')),
         QStringLiteral("Fisierul %1 nu este un fisier Excel (.xlsx) citibil")},
        {write("damaged.xls", QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(600, '\0')),
         QStringLiteral("Fisierul %1 nu este un fisier Excel (.xls) citibil")},
    };
    for (const auto& c : cases) {
        try {
            xlsx::readActiveSheet(c.path);
            ADD_FAILURE() << "read: " << c.path.toStdString();
        } catch (const UserError& e) {
            EXPECT_EQ(e.text(), c.message.arg(c.path));
        }
    }
}

// tests/data/pozitii.xls holds the cells of the workbook above in BIFF8, one
// sheet (made once by tests/data/make_pozitii_xls.py with python3-xlwt).
// Whatever the file's name, its content decides how it is read.
TEST(XlsxReader, ReadsAnXlsWorkbookAsShown) {
    const QString fixture = QStringLiteral(QIR_SOURCE_DIR "/tests/data/pozitii.xls");
    QTemporaryDir dir;
    const QString renamed = dir.filePath("pozitii.xlsx");
    ASSERT_TRUE(QFile::copy(fixture, renamed));
    for (const QString& path : {fixture, renamed}) {
        SCOPED_TRACE(path.toStdString());
        const xlsx::Sheet s = xlsx::readActiveSheet(path);
        expectPozitii(s, ""); // no boolean cell in the .xls
    }
}

// tests/data/cana.xls was saved by LibreOffice Calc as "Excel 97-2003" with
// three defined names (tests/data/make_cana_xls.py): two cell blocks on the
// second sheet and one cell on the first. Its names are offered and read as
// an .xlsx's; a workbook without names (pozitii.xls) still offers its sheets.
TEST(XlsxReader, ReadsTheDefinedNamesOfAnXls) {
    const QString cana = QStringLiteral(QIR_SOURCE_DIR "/tests/data/cana.xls");
    EXPECT_EQ(xlsx::rangeNames(cana), QStringList({"CANA_2026", "CANA_GRESIT", "Titlu"}));
    const xlsx::Sheet range = xlsx::readRange(cana, "CANA_2026");
    EXPECT_EQ(range.name, "CANA_2026");
    EXPECT_EQ(range.firstRow, 2);
    EXPECT_EQ(range.firstColumn, 1);
    ASSERT_EQ(range.rows.size(), 5);
    EXPECT_EQ(range.rows[0].size(), 16);
    EXPECT_EQ(range.rows[0].first(), "cod_cnpm");
    EXPECT_EQ(range.rows[0].last(), "stare");
    EXPECT_EQ(range.rows[1].mid(0, 3), QStringList({"W100", "CIM", "Paracetamol"}));
    EXPECT_EQ(range.rows[1].mid(10, 3), QStringList({"1.5", "2.25", "3,10"}));
    EXPECT_TRUE(range.rows[2].isEmpty());
    EXPECT_EQ(range.rows[4].value(0), "W300");
    // the block ends where the name ends: the rows under it are not read
    EXPECT_EQ(xlsx::readRange(cana, "CANA_GRESIT").rows.value(1).value(0), "W400");
    EXPECT_EQ(xlsx::readRange(cana, "CANA_GRESIT").rows.size(), 3);
    const xlsx::Sheet title = xlsx::readRange(cana, "Titlu");
    EXPECT_EQ(title.rows, QList<QStringList>({{"Catalog preturi"}}));
    EXPECT_EQ(title.firstRow, 0);
    try {
        xlsx::readRange(cana, "CANA_2025");
        ADD_FAILURE() << "read a missing name";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), QString("Zona CANA_2025 nu exista in fisierul %1").arg(cana));
    }
    const QString pozitii = QStringLiteral(QIR_SOURCE_DIR "/tests/data/pozitii.xls");
    EXPECT_EQ(xlsx::rangeNames(pozitii), QStringList({"Pozitii"}));
}

// A damaged .xls is refused with the file named, never a crash nor names
// read from garbage: every truncation of the file, and random bytes changed.
TEST(XlsxReader, DamagedXlsRefusedNeverReadWrong) {
    const QString cana = QStringLiteral(QIR_SOURCE_DIR "/tests/data/cana.xls");
    QFile f(cana);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    const QString refused = QStringLiteral("Fisierul x.xls nu este un fisier Excel (.xls) citibil");
    auto namesOf = [](const QList<xlsx::XlsName>& names) {
        QStringList out;
        for (const auto& n : names)
            out << n.name + "=" + n.sheet +
                       QString("!%1,%2:%3,%4").arg(n.firstRow).arg(n.firstColumn).arg(n.lastRow).arg(n.lastColumn);
        return out;
    };
    const QStringList good = namesOf(xlsx::xlsDefinedNames(whole, "x.xls"));
    EXPECT_EQ(good, QStringList({"CANA_2026=Catalog!2,1:6,16", "CANA_GRESIT=Catalog!9,1:11,16", "Titlu=Note!0,0:0,0"}));
    int refusals = 0;
    for (int n = 0; n < whole.size(); ++n) {
        try {
            // what is still read from a shortened file is what the whole file says
            const QStringList read = namesOf(xlsx::xlsDefinedNames(whole.left(n), "x.xls"));
            EXPECT_TRUE(read.isEmpty() || read == good) << n;
        } catch (const UserError& e) {
            EXPECT_EQ(e.text(), refused) << n;
            ++refusals;
        }
    }
    EXPECT_GT(refusals, whole.size() / 2);
    QRandomGenerator random(20261215);
    for (int i = 0; i < 2000; ++i) {
        QByteArray bytes = whole;
        for (int k = 0, changes = random.bounded(1, 8); k < changes; ++k)
            bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
        try {
            xlsx::xlsDefinedNames(bytes, "x.xls");
        } catch (const UserError& e) {
            EXPECT_EQ(e.text(), refused);
        }
    }
    // through the reader's own calls, a file cut after its header
    QTemporaryDir dir;
    const QString cut = dir.filePath("cut.xls");
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(whole.left(1536));
    out.close();
    for (auto read :
         {+[](const QString& p) { xlsx::rangeNames(p); }, +[](const QString& p) { xlsx::readRange(p, "CANA_2026"); }}) {
        try {
            read(cut);
            ADD_FAILURE() << "read a cut file";
        } catch (const UserError& e) {
            EXPECT_EQ(e.text(), QString("Fisierul %1 nu este un fisier Excel (.xls) citibil").arg(cut));
        }
    }
}
