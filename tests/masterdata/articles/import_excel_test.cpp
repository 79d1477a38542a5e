// Worksheet imports of producer codes and of flights, on workbooks written by
// libxlsxwriter and on a real .xls: headers made column names (refused with
// the column when they cannot be), every row staged at once or not at all
// (a bad cell refused naming its row and column, the earlier staging kept),
// then the codes applied and the internal orders made, once.
#include "qir_paths.h"
#include "app/services/HelpSite.h"
#include "core/Result.h"
#include "masterdata/articles/FrmArticol.h"
#include "masterdata/articles/FrmImportExcelCodLaProducator.h"
#include "masterdata/orders/FrmImportCurseAvioaneExcel.h"
#include "support/FakeDialogs.h"
#include "support/OperatorSteps.h"
#include "support/TestDb.h"
#include "support/TestSession.h"
#include <QFile>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <xlsxwriter.h>

using namespace qir;
using qir::test::FakeDialogs;

namespace {

// A cell: text, or a number when `isNumber`.
struct Cell {
    // Ignored when `isNumber` is set. An empty text makes `writeSheet` write no cell at all, so
    // `T("")` stands for a missing cell and not for an empty string.
    QString text;
    bool isNumber = false;
    double n = 0;
};
// Goes through UTF-8 both here and in `writeSheet`, the encoding libxlsxwriter expects.
Cell T(const char* s) { return {QString::fromUtf8(s)}; }
// Gives a true numeric cell, so the import has to turn it into text itself: `N(12345)` is expected
// in staging as "12345".
Cell N(double v) { return {{}, true, v}; }

// Rows and columns keep their list positions, counted from 0. An empty inner list writes nothing
// but still uses up its row number, so the rows after it stay where a blank line in Excel would
// leave them.
void writeSheet(const QString& path, const QList<QList<Cell>>& rows) {
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Foaie1");
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c) {
            const Cell& cell = rows.at(r).at(c);
            if (cell.isNumber)
                worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), cell.n, nullptr);
            else if (!cell.text.isEmpty())
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), cell.text.toUtf8().constData(), nullptr);
        }
    // The file is written to disk here, and `wb` and `ws` are freed by the same call. A failed
    // assertion leaves this function but not the caller, so the test goes on, marked as failed.
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
}

// Joins three things for each test: a session whose connections point at the test database, a
// temporary directory for the workbooks, and scripted dialogs that record messages and answer file
// choices from a queue. Tests press the windows' own buttons, then compare the recorded messages
// and the tables.
class ImportExcelTest : public qir::test::DbTest {
protected:
    qir::test::TestSession ts;
    QTemporaryDir dir;
    FakeDialogs dlg;
    void SetUp() override {
        DbTest::SetUp();
        // The flights test expects this value back in `emitent_com_int` of the orders made.
        ts.profile().gEmitent = "QIR";
        ts.session.pgConn.configure(settings());
        ts.session.pgConnGrid.configure(settings());
    }
    // The order matters: forms go while their connections are still open, then the session's
    // connections are closed, and the base class ends last.
    void TearDown() override {
        Form::setModalHandler(nullptr);
        destroyAllForms();
        ts.session.closeAll();
        DbTest::TearDown();
    }
    // Returns the path even when writing failed, because the assertion inside `writeSheet` ends
    // just that function. The file lives as long as `dir`.
    QString book(const QString& name, const QList<QList<Cell>>& rows) {
        const QString path = dir.filePath(name);
        writeSheet(path, rows);
        return path;
    }
    // A button of the window pressed: refusals are shown, not thrown.
    static void press(QWidget& w, const QString& caption) { ASSERT_TRUE(qir::test::clickButton(w, caption)); }
    // The producer code staging is a temporary table, visible to no connection but the one that
    // made it, so it is read through the session's `pgConn` and not through `db()`.
    Value onSession(const QString& sql) { return ts.session.pgConn.scalar(sql); }
    // A null code is shown as "-". Without the `coalesce` the whole joined text would be null and
    // `string_agg` would skip that article, hiding the row.
    QString codes() {
        return db()
            .scalar("select string_agg(articol || '=' || coalesce(cod_la_producator, '-'), '; ' order by "
                    "articol) from articol where articol in ('Surub M8', 'Piulita', 'Saiba', 'Garnitura', "
                    "'Cui')")
            .asString();
    }
};

} // namespace

TEST_F(ImportExcelTest, ProducerCodesStagedUnderTheirHeadersThenApplied) {
    // The starting codes cover the cases an update meets: none yet (Surub M8, Garnitura), one that
    // may be replaced (Piulita, Saiba), and one equal to the code in the sheet (Cui).
    db().execScript(R"(
        insert into articol (articol, um, cod_la_producator) values ('Surub M8', 'BUC', null),
          ('Piulita', 'BUC', 'VECHI'), ('Saiba', 'BUC', 'S-0'), ('Garnitura', 'BUC', null), ('Cui', 'BUC', 'ACELASI');
    )");
    // Articles are matched by the "Detaliu text" column, not by "Articol". Each row is one case: a
    // plain update, "-" under Articol (Piulita keeps VECHI), no code (Saiba keeps S-0), an unknown
    // article, a numeric code, and a code that is already the same.
    const QString good = book("coduri.xlsx", {{T("Articol"), T("Cod-Art"), T("Detaliu text"), T("Cod (producator) %")},
                                              {T("A1"), T("P-100"), T("Surub M8"), T("x")},
                                              {T("-"), T("P-200"), T("Piulita")},
                                              {T("A3"), T(""), T("Saiba")},
                                              {T("A4"), T("P-400"), T("Nu exista")},
                                              {T("A5"), N(12345), T("Garnitura")},
                                              {T("A6"), T("ACELASI"), T("Cui")}});
    form<TfrmArticol>().runAlteFunctiuni("Actualizare cod la producator");
    auto& w = form<TfrmImportExcelCodLaProducator>();
    EXPECT_TRUE(w.isVisible());
    // nothing staged yet on this session
    press(w, "Update cod_la_producator");
    EXPECT_EQ(dlg.messages.value(0), "Importati intai fisierul Excel.");
    // Queued before the press, since the file dialog is answered while the click is being handled.
    dlg.fileAnswers.enqueue(good);
    press(w, "Importa Fisier Excel");
    EXPECT_EQ(dlg.messages.value(1), "Fisierul Excel a fost importat!");
    EXPECT_EQ(w.nrCol, 4);
    // the sheet shown: its header as staged, every row, the cursor on the last
    ASSERT_EQ(w.sheet()->rowCount(), 7);
    // Seven rows are the header and six data rows. The width is that of the header, although five
    // of the data rows stop at the third column.
    ASSERT_EQ(w.sheet()->columnCount(), 4);
    EXPECT_EQ(w.sheet()->item(0, 1)->text(), "codart");
    // Letters are lowered, spaces become underscores, and parentheses, "%" and "-" are dropped:
    // "Cod (producator) %" gives "cod_producator_", and "Cod-Art" gives "codart".
    EXPECT_EQ(w.sheet()->item(0, 3)->text(), "cod_producator_");
    EXPECT_EQ(w.sheet()->item(2, 2)->text(), "Piulita");
    EXPECT_EQ(w.sheet()->currentRow(), 6);
    EXPECT_FALSE(w.sheet()->editTriggers() & QAbstractItemView::DoubleClicked);
    // System columns have negative numbers in `pg_attribute`, so `attnum > 0` leaves the staged
    // columns, in sheet order.
    EXPECT_EQ(onSession("select string_agg(attname, ',' order by attnum) from pg_attribute where attrelid = "
                        "'pg_temp.a_upd_codp'::regclass and attnum > 0")
                  .asString(),
              "articol,codart,detaliu_text,cod_producator_");
    // Staging does not filter: the row without a code and the one for an unknown article are
    // counted too. They drop out when the codes are applied.
    EXPECT_EQ(onSession("select count(*) from a_upd_codp").asInt(), 6);
    EXPECT_EQ(onSession("select codart from a_upd_codp where detaliu_text = 'Garnitura'").asString(), "12345");
    press(w, "Update cod_la_producator");
    EXPECT_EQ(dlg.messages.value(2), "Datele au fost updatate!");
    EXPECT_EQ(codes(), "Cui=ACELASI; Garnitura=12345; Piulita=VECHI; Saiba=S-0; Surub M8=P-100");

    // bad sheets are refused with the column (and row); the staged rows stay
    const QString xls = QStringLiteral(QIR_SOURCE_DIR "/tests/data/pozitii.xls");
    struct Case {
        QString name, path, error;
    };
    // All the workbooks are written while this list is built, before the first import. Row numbers
    // in the messages count the header as row 1, so the 26-character code in the second data row
    // is reported at row 3. "Cod-Art" and "CodArt" clash because both become "codart".
    const QList<Case> cases = {
        {"a leading digit", book("b1.xlsx", {{T("Articol"), T("1Cod"), T("Detaliu text")}}),
         "Coloana B: \"1Cod\" nu poate fi nume de coloana (devine \"1cod\"; sunt permise litere fara diacritice, "
         "cifre si _, nu la inceput cifra)."},
        {"a dot", book("b2.xlsx", {{T("Articol"), T("Cod.Art"), T("Detaliu text")}}),
         "Coloana B: \"Cod.Art\" nu poate fi nume de coloana (devine \"cod.art\"; sunt permise litere fara "
         "diacritice, cifre si _, nu la inceput cifra)."},
        {"an empty header cell", book("b3.xlsx", {{T("Articol"), T(""), T("CodArt"), T("Detaliu text")}}),
         "Coloana B nu are nume in primul rand."},
        {"a name twice", book("b4.xlsx", {{T("Articol"), T("Cod-Art"), T("CodArt"), T("Detaliu text")}}),
         "Coloana C: coloana \"codart\" apare de doua ori."},
        {"no detaliu_text", book("b5.xlsx", {{T("Articol"), T("CodArt")}}),
         "Fisierul nu are coloana \"detaliu_text\" (sunt necesare articol, codart, detaliu_text)."},
        {"a code too long",
         book("b6.xlsx", {{T("Articol"), T("CodArt"), T("Detaliu text")},
                          {T("A"), T("C1"), T("Cui")},
                          {T("A"), T("12345678901234567890123456"), T("Cui")}}),
         "Randul 3, coloana B (codart): codul are 26 caractere, cel mult 25."},
        {"a value without header",
         book("b7.xlsx", {{T("Articol"), T("CodArt"), T("Detaliu text")}, {T("A"), T("C1"), T("Cui"), T("rest")}}),
         "Randul 2, coloana D: valoarea \"rest\" nu are cap de coloana."},
        {"an .xls with an empty header cell", xls, "Coloana D nu are nume in primul rand."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Cleared for each case so that the size check proves the refusal is the single message,
        // with no success text beside it.
        dlg.messages.clear();
        dlg.fileAnswers.enqueue(c.path);
        press(w, "Importa Fisier Excel");
        ASSERT_EQ(dlg.messages.size(), 1);
        EXPECT_EQ(dlg.messageAt(0), c.error);
        // Still the six rows of the first good import, which shows that a refused sheet neither
        // empties nor adds to the staging.
        EXPECT_EQ(onSession("select count(*) from a_upd_codp").asInt(), 6);
    }
    // no file chosen: said, the staging kept
    dlg.messages.clear();
    // An empty path plays the operator cancelling the file dialog.
    dlg.fileAnswers.enqueue(QString());
    press(w, "Importa Fisier Excel");
    EXPECT_EQ(dlg.messages, QStringList{"Nu s-a ales nici un fisier..."});
    EXPECT_EQ(onSession("select count(*) from a_upd_codp").asInt(), 6);
}

TEST_F(ImportExcelTest, FlightsStagedThenOrdersMadeOnce) {
    auto& w = form<TfrmImportCurseAvioaneExcel>();
    w.showForm();
    const QList<Cell> header = {T("Zi"), T("Avion"), T("Nr cursa"), T("Ruta"), T("Plecare"), T("Sosire")};
    // Besides plain values this holds a blank row between the flights, a flight number stored as a
    // number, and an hour without its leading zero.
    const QString good = book("curse.xlsx", {header,
                                             {T("Luni"), T("YR-ASA"), T("RO301"), T("OTP-BCN"), T("06:35"), T("9:10")},
                                             {},
                                             {T("Marti"), T("YR-ASB"), N(302), T("BCN-OTP"), T("10:05"), T("14:40")}});
    dlg.fileAnswers.enqueue(good);
    press(w, "Importa Fisier Excel");
    EXPECT_EQ(dlg.messages.value(0), "Fisierul a fost importat!");
    // One fewer than the four rows the window shows for the same sheet.
    EXPECT_EQ(onSession("select count(*) from acurse_avion").asInt(), 3);
    // the sheet shown under the six column names, header row included, the cursor on the last
    ASSERT_EQ(w.sheet()->rowCount(), 4);
    ASSERT_EQ(w.sheet()->columnCount(), 6);
    EXPECT_EQ(w.sheet()->horizontalHeaderItem(2)->text(), "nrcursa");
    EXPECT_EQ(w.sheet()->item(0, 2)->text(), "Nr cursa");
    EXPECT_EQ(w.sheet()->item(3, 1)->text(), "YR-ASB");
    EXPECT_EQ(w.sheet()->currentRow(), 3);
    // Taken before the first insertion, so the later checks hold whatever orders the database
    // already had.
    const int before = db().scalar("select count(*) from com_int").asInt();
    press(w, "Insereaza Comenzi");
    EXPECT_EQ(dlg.messages.value(1), "Comenzile au fost inserate!");
    // Traced for the first flight: "RO301" and "Luni" form the order code "RO301 Luni", "OTP-BCN"
    // splits into departure OTP and destination BCN, and "9:10" is stored as "09:10". The numeric
    // 302 gives "302 Marti", with no decimals.
    EXPECT_EQ(db().scalar("select string_agg(com_int || '|' || den_comanda || '|' || aeroport_plecare || '|' || "
                          "aeroport_destinatie || '|' || ora_plecare || '|' || ora_sosire || '|' || "
                          "zi_din_saptamana || '|' || coalesce(emitent_com_int, '-'), '; ' order by com_int) "
                          "from com_int where com_int in ('RO301 Luni', '302 Marti')")
                  .asString(),
              "302 Marti|Cursa 302 BCN-OTP YR-ASB|BCN|OTP|10:05|14:40|Marti|QIR; "
              "RO301 Luni|Cursa RO301 OTP-BCN YR-ASA|OTP|BCN|06:35|09:10|Luni|QIR");
    // the same schedule again makes nothing twice
    press(w, "Insereaza Comenzi");
    EXPECT_EQ(db().scalar("select count(*) from com_int").asInt(), before + 2);

    // a seventh column is refused at loading, the staging kept
    dlg.messages.clear();
    dlg.fileAnswers.enqueue(
        book("sapte.xlsx", {header, {T("Luni"), T("A"), T("RO1"), T("OTP-CLJ"), T("07:00"), T("08:00"), T("extra")}}));
    press(w, "Importa Fisier Excel");
    EXPECT_EQ(dlg.messages, QStringList{"Randul 2, coloana G: \"extra\" este in afara celor 6 coloane (zi, avion, "
                                        "nrcursa, ruta, plecare, sosire)."});
    EXPECT_EQ(onSession("select count(*) from acurse_avion").asInt(), 3);
    // a bad time: no order at all, the reason with its row and column
    dlg.messages.clear();
    // The first flight is valid and the second has a dot in its time, so an insertion that stopped
    // halfway would leave an order for RO7 behind.
    dlg.fileAnswers.enqueue(book("ora.xlsx", {header,
                                              {T("Joi"), T("A"), T("RO7"), T("OTP-IAS"), T("07:00"), T("08:00")},
                                              {T("Joi"), T("A"), T("RO8"), T("IAS-OTP"), T("6.35"), T("08:00")}}));
    press(w, "Importa Fisier Excel");
    press(w, "Insereaza Comenzi");
    // Two messages, one for each press: the time is not checked at loading but when the orders are
    // made.
    ASSERT_EQ(dlg.messages.size(), 2);
    EXPECT_EQ(dlg.messageAt(1),
              "Nu s-au inserat comenzileRandul 3, coloana E (plecare): ora \"6.35\" nu este de forma hh:mm.");
    // Unchanged, so the valid RO7 row was not inserted either.
    EXPECT_EQ(db().scalar("select count(*) from com_int").asInt(), before + 2);
    // no file chosen
    dlg.messages.clear();
    dlg.fileAnswers.enqueue(QString());
    press(w, "Importa Fisier Excel");
    EXPECT_EQ(dlg.messages, QStringList{"Nu s-a ales niciun fisier..."});
}

// The help the article windows offer: the list's "&Help" opens its page, the
// flight import's "Model Fisier" the sample file, both under the help site.
TEST_F(ImportExcelTest, ArticleListHelpAndFlightSampleOpenUnderTheHelpSite) {
    QStringList opened;
    // The opener holds `opened` by reference and stays set until replaced, so it has to be reset
    // before this test's locals go away. Returning true reports the page as opened.
    setHelpUrlOpener([&](const QUrl& u) {
        opened << u.toString();
        return true;
    });
    setHelpSite("https://ajutor.test/manual");
    form<TfrmArticol>().runAlteFunctiuni("&Help");
    auto& w = form<TfrmImportCurseAvioaneExcel>();
    auto* model = w.findChild<QLabel*>("lblModelFisier");
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->text().contains("Model Fisier"));
    // The signal is emitted directly in place of a mouse click on the link, so no position inside
    // the label is needed.
    emit model->linkActivated(model->text());
    // The opener and the site are set through free functions and not through the fixture, so
    // `TearDown` does not restore them and the test does it here.
    setHelpUrlOpener(nullptr);
    setHelpSite(QString());
    EXPECT_EQ(opened, (QStringList{"https://ajutor.test/manual/help_qir/frmArticol.htm",
                                   "https://ajutor.test/manual/help_qir/ModelImportCurseAvioane.csv"}));
    EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("; ").toStdString();
}
