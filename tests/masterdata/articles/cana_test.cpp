// The medicines price catalogue (CANA): a named range of a workbook written
// by libxlsxwriter (the range further into its sheet, beside other names),
// its header checked, its rows staged all at once or not at all, a bad cell
// refused naming its row and column, and the prices copied onto the articles
// with the same medicine code after a full copy of the articles.
#include "qir_paths.h"
#include "core/Result.h"
#include "core/XlsxReader.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "masterdata/articles/CanaService.h"
#include "masterdata/articles/FrmActualizareCana.h"
#include "masterdata/articles/FrmArticol.h"
#include "support/FakeDialogs.h"
#include "support/TestDb.h"
#include "support/TestSession.h"
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <xlsxwriter.h>

using namespace qir;
using qir::test::FakeDialogs;

namespace {

struct CanaCell {
    bool number = false;
    double n = 0;
    QString text;
};

// A catalogue workbook: sheet "Catalog" with a title row, the range
// "CANA_2026" from B3 (header, then `rows`), and a second name elsewhere.
void writeCana(const QString& path, const QStringList& header, const QList<QList<CanaCell>>& rows) {
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* other = workbook_add_worksheet(wb, "Note");
    worksheet_write_string(other, 0, 0, "Catalog preturi", nullptr);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Catalog");
    worksheet_write_string(ws, 0, 0, "Catalogul national al preturilor medicamentelor", nullptr);
    for (int c = 0; c < header.size(); ++c)
        worksheet_write_string(ws, 2, lxw_col_t(c + 1), header.at(c).toUtf8().constData(), nullptr);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c) {
            const CanaCell& cell = rows.at(r).at(c);
            if (cell.number)
                worksheet_write_number(ws, lxw_row_t(r + 3), lxw_col_t(c + 1), cell.n, nullptr);
            else if (!cell.text.isEmpty())
                worksheet_write_string(ws, lxw_row_t(r + 3), lxw_col_t(c + 1), cell.text.toUtf8().constData(), nullptr);
        }
    const QString last = xlsx::columnLetters(int(header.size()));
    const QString ref = QString("=Catalog!$B$3:$%1$%2").arg(last).arg(3 + rows.size());
    workbook_define_name(wb, "CANA_2026", ref.toUtf8().constData());
    workbook_define_name(wb, "Titlu", "=Note!$A$1");
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
}

CanaCell T(const char* s) { return {false, 0, QString::fromUtf8(s)}; }
CanaCell N(double v) { return {true, v, {}}; }

// A catalogue row: code, name, wholesale and retail price as given.
QList<CanaCell> med(const char* cnpm, const char* name, CanaCell rid, CanaCell am) {
    return {T(cnpm),      T("CIM"), T(name),         T("comprimate"), T("500mg"), T("Firma SA"),
            T("Romania"), T("DCI"), T("cutie x 20"), T("G1"),         N(1.5),     rid,
            am,           T("S"),   T("A"),          T("activ")};
}

class CanaTest : public qir::test::DbTest {
protected:
    qir::test::TestSession ts;
    QTemporaryDir dir;
    FakeDialogs dlg;
    void SetUp() override {
        DbTest::SetUp();
        ts.profile().gEmitent = "QIR";
        ts.session.pgConn.configure(settings());
        ts.session.pgConnGrid.configure(settings());
        db().execScript(R"(
            insert into articol (articol, um, cod_cnpm, pret_vanz_lei, pret_amanunt, detaliu_articol) values
              ('Paracetamol 500', 'CUT', 'W100', 3, 4, 'vechi'), ('Ibuprofen 400', 'CUT', 'W200', 5, 6, 'vechi'),
              ('Fara cod', 'CUT', null, 7, 8, 'vechi'), ('Alt cod', 'CUT', 'W999', 9, 10, 'vechi');
        )");
    }
    void TearDown() override {
        Form::setModalHandler(nullptr);
        destroyAllForms();
        ts.session.closeAll();
        DbTest::TearDown();
    }
    QString book(const QString& name, const QStringList& header, const QList<QList<CanaCell>>& rows) {
        const QString path = dir.filePath(name);
        writeCana(path, header, rows);
        return path;
    }
    // The window opened from the article list's menu, the file chosen.
    TfrmActualizareCana& openOn(const QString& path) {
        form<TfrmArticol>().runAlteFunctiuni("Actualizare CANA (medicamente)");
        TfrmActualizareCana& w = form<TfrmActualizareCana>();
        EXPECT_TRUE(w.isVisible());
        dlg.fileAnswers.enqueue(path);
        w.alegeFisier();
        return w;
    }
    // The operator chooses a range in the box (the import runs on the choice).
    static void choose(TfrmActualizareCana& w, const QString& range) {
        const int i = w.ComboBox1->findText(range);
        w.ComboBox1->setCurrentIndex(i);
        emit w.ComboBox1->activated(i);
    }
    int staged() { return ts.session.pgConn.scalar("select count(*) from cana_medicamente").asInt(); }
    QString prices() {
        return db()
            .scalar("select string_agg(articol || '=' || trim_scale(pret_vanz_lei)::text || '/' || "
                    "coalesce(trim_scale(pret_ridicata)::text, '-') || '/' || trim_scale(pret_amanunt)::text "
                    "|| '/' || detaliu_articol, '; ' order by articol) from articol")
            .asString();
    }
};

} // namespace

TEST_F(CanaTest, NamedRangeStagedThenPricesCopiedOntoMatchingArticles) {
    const QString path = book("cana.xlsx", CanaService::fieldsCana(),
                              {med("W100", "Paracetamol", N(2.25), T("3,10")),
                               {},
                               med("W200", "Ibuprofen", T("4.5"), N(5.75)),
                               med("W300", "Fara articol", N(1), N(2))});
    const QString before = prices();
    TfrmActualizareCana& w = openOn(path);
    // the named ranges, the workbook's own ones left out
    ASSERT_EQ(w.ComboBox1->count(), 2);
    EXPECT_EQ(w.ComboBox1->itemText(0), "CANA_2026");
    EXPECT_EQ(w.ComboBox1->itemText(1), "Titlu");
    // before any import the prices are not touched
    w.actualizarePreturi();
    EXPECT_EQ(dlg.messages.value(0), "Efectuati importul pentru a actualiza preturile.");
    choose(w, "CANA_2026");
    EXPECT_EQ(dlg.messages.value(1), "S-a efectuat importul");
    EXPECT_TRUE(w.efectuatImport);
    EXPECT_EQ(staged(), 3); // the empty row skipped
    EXPECT_EQ(w.gridWidget()->grid().rowCount(), 3);
    EXPECT_EQ(ts.session.pgConn
                  .scalar("select string_agg(cod_cnpm || ':' || firma || ':' || tara || ':' || ambalaj || ':' || "
                          "trim_scale(pret_rid)::text || ':' || trim_scale(pret_am)::text, ';' order by cod_cnpm) "
                          "from cana_medicamente")
                  .asString(),
              "W100:Firma SA:Romania:cutie x 20:2.25:3.1;W200:Firma SA:Romania:cutie x 20:4.5:5.75;"
              "W300:Firma SA:Romania:cutie x 20:1:2");
    EXPECT_EQ(prices(), before);
    w.actualizarePreturi();
    EXPECT_EQ(dlg.messages.value(2), "S-au actualizat preturile articolelor.");
    EXPECT_EQ(prices(), "Alt cod=9/-/10/vechi; Fara cod=7/-/8/vechi; Ibuprofen 400=4.5/4.5/5.75/PAM5.75; "
                        "Paracetamol 500=2.25/2.25/3.1/PAM3.1");
    EXPECT_EQ(db().scalar("select count(*) from articol where data_pret = current_date").asInt(), 2);
    // the copy taken before holds the old prices
    EXPECT_EQ(db().scalar("select trim_scale(pret_vanz_lei)::text from articol_copie_cana "
                          "where articol = 'Paracetamol 500'")
                  .asString(),
              "3");
    // a filled staging table: another file waits for "Stergere"
    w.alegeFisier();
    EXPECT_EQ(dlg.messages.value(3), "Stergeti datele din tabela, pentru a efectua importul");
    EXPECT_FALSE(w.efectuatImport);
    w.stergere();
    EXPECT_EQ(staged(), 0);
    EXPECT_EQ(w.gridWidget()->grid().rowCount(), 0);
}

// Every bad workbook is refused with what is wrong and where; nothing is staged.
TEST_F(CanaTest, BadRangesRefusedNamingRowAndColumnAndNothingIsStaged) {
    QStringList wrongHeader = CanaService::fieldsCana();
    wrongHeader[5] = "firma";
    QStringList shortHeader = CanaService::fieldsCana().mid(0, 13);
    QStringList longHeader = CanaService::fieldsCana() + QStringList{"extra"};
    const QList<QList<CanaCell>> good = {med("W100", "Paracetamol", N(2), N(3))};
    const QString changed = "Cimpurile din import au fost schimbate.\rContactati PROIECTANTUL.\r";
    struct Case {
        QString name, path, range, error;
    };
    const QList<Case> cases = {
        {"wrong header", book("h.xlsx", wrongHeader, good), "CANA_2026",
         changed + "coloana G: \"firma\" in loc de \"firma_app\""},
        {"missing columns", book("s.xlsx", shortHeader, good), "CANA_2026",
         changed + "coloana O: lipseste \"statut_frm\""},
        {"column beyond the sixteenth", book("l.xlsx", longHeader, good), "CANA_2026",
         changed + "coloana R: \"extra\" este in plus (sunt 16 coloane)"},
        {"price not a number", book("p.xlsx", CanaService::fieldsCana(), {good[0], med("W2", "X", T("1,2,3"), N(3))}),
         "CANA_2026", "Randul 5, coloana M (pret_rid): \"1,2,3\" nu este un numar."},
        {"price missing", book("m.xlsx", CanaService::fieldsCana(), {good[0], good[0], med("W3", "X", N(1), T(""))}),
         "CANA_2026", "Randul 6, coloana N (pret_am): pretul lipseste."},
        {"negative price", book("n.xlsx", CanaService::fieldsCana(), {med("W4", "X", N(-1), N(2))}), "CANA_2026",
         "Randul 4, coloana M (pret_rid): pretul -1 este negativ."},
        {"name too long",
         book("t.xlsx", CanaService::fieldsCana(), {med("W5", QByteArray(81, 'x').constData(), N(1), N(2))}),
         "CANA_2026", "Randul 4, coloana D (den_produs): textul are 81 caractere, cel mult 80."},
        {"a name that is one cell", book("c.xlsx", CanaService::fieldsCana(), good), "Titlu",
         changed + "coloana A: \"Catalog preturi\" in loc de \"cod_cnpm\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        dlg.messages.clear();
        TfrmActualizareCana& w = openOn(c.path);
        choose(w, c.range);
        ASSERT_EQ(dlg.messages.size(), 3) << dlg.messages.join(" | ").toStdString();
        EXPECT_EQ(dlg.messageAt(0), "Nu se pot citi datele din sheet-ul EXCEL selectat !");
        EXPECT_EQ(dlg.messageAt(1), "Nu se poate deschide sheet-ul EXCEL selectat !");
        EXPECT_EQ(dlg.messageAt(2), c.error);
        EXPECT_EQ(staged(), 0);
        EXPECT_FALSE(w.efectuatImport);
        w.close();
    }
    // a range the workbook does not have, and an .xls without names (its worksheets offered)
    const QString path = book("r.xlsx", CanaService::fieldsCana(), good);
    try {
        xlsx::readRange(path, "CANA_2025");
        ADD_FAILURE() << "read a missing range";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), QString("Zona CANA_2025 nu exista in fisierul %1").arg(path));
    }
    const QString xls = QStringLiteral(QIR_SOURCE_DIR "/tests/data/pozitii.xls");
    const QStringList sheets = xlsx::rangeNames(xls);
    ASSERT_FALSE(sheets.isEmpty());
    EXPECT_EQ(xlsx::readRange(xls, sheets.first()).rows.value(0).value(0), "Articol");
    try {
        CanaService::parse(xlsx::readRange(xls, sheets.first()));
        ADD_FAILURE() << "the .xls sheet is no catalogue";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), changed + "coloana A: \"Articol\" in loc de \"cod_cnpm\"");
    }
    EXPECT_EQ(prices().count("vechi"), 4);
}

TEST_F(CanaTest, OneCodeTwicePricesNothing) {
    const QString path =
        book("d.xlsx", CanaService::fieldsCana(), {med("W100", "A", N(1), N(2)), med("W100", "B", N(3), N(4))});
    const QString before = prices();
    TfrmActualizareCana& w = openOn(path);
    choose(w, "CANA_2026");
    EXPECT_EQ(staged(), 2);
    qir::runGuarded([&] { w.actualizarePreturi(); }); // as its button does
    EXPECT_EQ(dlg.lastMessage(), "Codul CNPM W100 apare de 2 ori in catalog!");
    EXPECT_EQ(prices(), before);
}

// The catalogue saved by LibreOffice Calc as an .xls (tests/data/cana.xls: the
// .xlsx catalogue's cells and names, and a second block "CANA_GRESIT" with a
// bad price): its names offered, a bad block refused naming the cell with
// nothing staged, the good block staged and priced as from the .xlsx.
TEST_F(CanaTest, XlsCatalogueImportedThroughItsNamedRange) {
    const QString before = prices();
    TfrmActualizareCana& w = openOn(QStringLiteral(QIR_SOURCE_DIR "/tests/data/cana.xls"));
    ASSERT_EQ(w.ComboBox1->count(), 3);
    EXPECT_EQ(w.ComboBox1->itemText(0), "CANA_2026");
    EXPECT_EQ(w.ComboBox1->itemText(1), "CANA_GRESIT");
    EXPECT_EQ(w.ComboBox1->itemText(2), "Titlu");
    choose(w, "CANA_GRESIT");
    ASSERT_EQ(dlg.messages.size(), 3) << dlg.messages.join(" | ").toStdString();
    EXPECT_EQ(dlg.messageAt(0), "Nu se pot citi datele din sheet-ul EXCEL selectat !");
    EXPECT_EQ(dlg.messageAt(2), "Randul 12, coloana M (pret_rid): \"1,2,3\" nu este un numar.");
    EXPECT_EQ(staged(), 0);
    EXPECT_FALSE(w.efectuatImport);
    choose(w, "CANA_2026");
    EXPECT_EQ(dlg.messages.value(3), "S-a efectuat importul");
    EXPECT_EQ(staged(), 3);
    EXPECT_EQ(ts.session.pgConn
                  .scalar("select string_agg(cod_cnpm || ':' || firma || ':' || tara || ':' || ambalaj || ':' || "
                          "trim_scale(pret_rid)::text || ':' || trim_scale(pret_am)::text, ';' order by cod_cnpm) "
                          "from cana_medicamente")
                  .asString(),
              "W100:Firma SA:Romania:cutie x 20:2.25:3.1;W200:Firma SA:Romania:cutie x 20:4.5:5.75;"
              "W300:Firma SA:Romania:cutie x 20:1:2");
    EXPECT_EQ(prices(), before);
    w.actualizarePreturi();
    EXPECT_EQ(prices(), "Alt cod=9/-/10/vechi; Fara cod=7/-/8/vechi; Ibuprofen 400=4.5/4.5/5.75/PAM5.75; "
                        "Paracetamol 500=2.25/2.25/3.1/PAM3.1");
}

// A damaged .xls: refused when chosen (the names listed before stay), and
// refused when it is damaged after its names were listed; nothing is staged.
TEST_F(CanaTest, DamagedXlsRefusedAndNothingStaged) {
    QFile good(QStringLiteral(QIR_SOURCE_DIR "/tests/data/cana.xls"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    const QString path = dir.filePath("cana.xls"), cut = dir.filePath("taiat.xls");
    auto write = [](const QString& p, const QByteArray& b) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b);
    };
    write(path, bytes);
    write(cut, bytes.left(bytes.size() / 2));
    const QString before = prices();
    TfrmActualizareCana& w = openOn(path);
    ASSERT_EQ(w.ComboBox1->count(), 3);
    dlg.fileAnswers.enqueue(cut);
    qir::runGuarded([&] { w.alegeFisier(); }); // as its button does
    EXPECT_EQ(dlg.lastMessage(), QString("Fisierul %1 nu este un fisier Excel (.xls) citibil").arg(cut));
    EXPECT_EQ(w.ComboBox1->count(), 3);
    // the chosen file damaged before its range is imported
    write(path, bytes.left(3000));
    dlg.messages.clear();
    choose(w, "CANA_2026");
    ASSERT_EQ(dlg.messages.size(), 3) << dlg.messages.join(" | ").toStdString();
    EXPECT_EQ(dlg.messageAt(2), QString("Fisierul %1 nu este un fisier Excel (.xls) citibil").arg(path));
    EXPECT_EQ(staged(), 0);
    EXPECT_FALSE(w.efectuatImport);
    EXPECT_EQ(prices(), before);
}
