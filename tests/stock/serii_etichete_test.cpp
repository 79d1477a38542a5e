// Serial numbers (of a receipt line, generated and imported; of an exit
// line, chosen among the free ones), the mobile-terminal check of a
// document, the receipt's labels (report rows, ZPL, a fake Zebra printer on
// 127.0.0.1 and a spool file; the session's Zebra lists printed through a
// fake report server) and the older generation of a receipt from one source
// document, each against the ledger.
#include "StockFixture.h"
#include "app/door/WindowContracts.h"
#include "app/door/WindowRegistry.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "invoices/SeriiProduse.h"
#include "stock/FrmBonConsum.h"
#include "stock/FrmVerifStocTerminaleMobile.h"
#include "stock/SerialNo.h"
#include "stock/nir/FrmNIR.h"
#include "stock/nir/Labels.h"
#include "support/FakeReportServer.h"
#include "support/FakeShell.h"
#include "support/OperatorSteps.h"
#include "support/Screenshot.h"
#include "support/SessionWait.h"
#include "support/WindowFixture.h"
#include <QFile>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QNetworkProxy>
#include <QTest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

using namespace qir;
using namespace qir::test;

namespace {
const QDate d1(2026, 11, 2), d2(2026, 11, 3), d3(2026, 11, 4);

class SeriiTest : public WindowTest<StockTest> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ts.profile().gNrZileCautare = 3650;
        ts.profile().gDaNuSchimbarePL = true;
        db().execScript(
            "insert into partener (partener, da_nu_furnizor) values ('FURN', true) on conflict do nothing;"
            "insert into articol (articol, um, da_nu_stocabil, da_nu_serial_no, cod_bare, cod_art, pret_vanz_lei, "
            "proc_tva) values ('SER', 'BUC', true, true, '2991000000011', 'S-1', 10, 19);"
            "update articol set cod_bare = '2991000000028', cod_art = 'A-1' where articol = 'A';"
            "update articol set cod_bare = '2991000000035', cod_art = 'B-1' where articol = 'B';");
    }
    void TearDown() override {
        TNirLabelList::setReportRunner(nullptr);
        WindowTest::TearDown();
    }
    TfrmNIR& nir(const DocumentKey& k) {
        auto& w = form<TfrmNIR>();
        if (!w.isVisible()) w.showForm();
        EXPECT_TRUE(w.openDocument(k));
        return w;
    }
    TfrmBonConsum& bc(const DocumentKey& k) {
        auto& w = form<TfrmBonConsum>();
        if (!w.isVisible()) w.showForm();
        EXPECT_TRUE(w.openDocument(k));
        return w;
    }
    QString serials(const QString& where) {
        return scalar("select coalesce(string_agg(serial_no, ',' order by serial_no), '') from serial_no where " +
                      where);
    }
    QString docLines(const DocumentKey& k) {
        return scalar("select coalesce(string_agg(scv || ' ' || articol || ' ' || cant::numeric(12,2), '; ' "
                      "order by scv), '') from doc_poz where data_doc = :d and tip_doc = :t and nr_doc = :n",
                      {{"d", k.dataDoc}, {"t", k.tipDoc}, {"n", k.nrDoc}});
    }
};

SerialGeneration filled() {
    SerialGeneration g;
    g.lot = "L1";
    g.obs = "lot test";
    g.months = "24";
    g.warrantyStart = d1;
    return g;
}
} // namespace

// The generation dialog's checks, in their order, with the capacity as the
// dialog has always counted it (the first number and the count added).
TEST(SerialGeneration, ChecksInTheirOrder) {
    struct Case {
        const char* name;
        std::function<void(SerialGeneration&)> change;
        const char* quantity;
        const char* refusal; // "" = accepted
    };
    const std::vector<Case> cases = {
        {"complete", [](SerialGeneration&) {}, "3", ""},
        {"no fixed part", [](SerialGeneration& g) { g.fix = " "; }, "3", "Trebuie sa completati partea fixa !"},
        {"no digit count", [](SerialGeneration& g) { g.digits = ""; }, "3",
         "Trebuie sa completati numar cifre secventa  !"},
        {"no initial",
         [](SerialGeneration& g) {
             g.initial = "";
             g.lot = "";
         },
         "3", "Trebuie sa completati numar initial  !"},
        {"initial not a number", [](SerialGeneration& g) { g.initial = "1a"; }, "3", "Eroare completare numar initial"},
        {"no digits", [](SerialGeneration& g) { g.digits = "0"; }, "3",
         "Trebuie sa aveti minim 1 digit maxim 5 digiti  !"},
        {"six digits", [](SerialGeneration& g) { g.digits = "6"; }, "3",
         "Trebuie sa aveti minim 1 digit maxim 5 digiti  !"},
        {"fractional quantity", [](SerialGeneration&) {}, "2.5",
         "Cantitatea pozitiei NIR trebuie sa fie un numar intreg pozitiv!"},
        {"5 digits, 1 + 99998", [](SerialGeneration& g) { g.digits = "5"; }, "99998", ""},
        {"5 digits, 1 + 99999", [](SerialGeneration& g) { g.digits = "5"; }, "99999",
         "aveti prea putine cifre de secventa pentru numar initial=1 cantitate=99999"},
        {"1 digit, 1 + 9", [](SerialGeneration& g) { g.digits = "1"; }, "9",
         "aveti prea putine cifre de secventa pentru numar initial=1 cantitate=9"},
        {"1 digit, 1 + 8", [](SerialGeneration& g) { g.digits = "1"; }, "8", ""},
        {"no lot", [](SerialGeneration& g) { g.lot = ""; }, "3", "completati lotul!"},
        {"no remark", [](SerialGeneration& g) { g.obs = ""; }, "3", "completati obs!"},
        {"no months", [](SerialGeneration& g) { g.months = ""; }, "3", "completati numarul de luni garantie!"},
        {"no warranty start", [](SerialGeneration& g) { g.warrantyStart = {}; }, "3",
         "completati data inceput garantie pentru furnizor!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SerialGeneration g = filled();
        c.change(g);
        const auto r = serialGenerationRefusal(g, Decimal::parse(c.quantity));
        EXPECT_EQ(r.value_or(QString()), QString(c.refusal));
    }
}

// A receipt line's serial numbers: generated from the receipt's menu with
// their entry key, refused while some exist, for a non-serial article, an
// overlapping number (nothing written); the window closes only with none or
// as many as the quantity; a workbook import keeps the lot in the remark.
TEST_F(SeriiTest, ReceiptLineSerialsAreGeneratedCheckedAndCounted) {
    const DocumentKey r = doc("NIR", d2, "RS1", "S1", {{"SER", "3", "10"}, {"A", "2", "10"}});
    db().execCommand("update doc_poz set um = 'BUC' where nr_doc = 'RS1'");
    TfrmNIR& w = nir(r);
    ASSERT_TRUE(w.lines().locate("scv", 1));
    EXPECT_TRUE(w.runMenuItem("Asociere Serial No - Generare"));
    TfrmSerial_Nr& list = form<TfrmSerial_Nr>();
    ASSERT_TRUE(list.isVisible());
    EXPECT_EQ(list.line().articol, "SER");

    list.generare();
    TfrmGenereazaNrSerie& gen = form<TfrmGenereazaNrSerie>();
    ASSERT_TRUE(gen.isVisible());
    EXPECT_EQ(gen.fields().fix, "SERIE"); // the dialog's defaults
    SerialGeneration g = filled();
    g.fix = "SN";
    gen.setFields(g);
    gen.genereaza();
    EXPECT_EQ(serials("nr_doc_i = 'RS1' and scv_i = 1 and articol = 'SER' and lot = 'L1' and nr_luni_garantie = 24"),
              "SN0001,SN0002,SN0003");
    EXPECT_EQ(list.dsSerial_No().recordCount(), 3);

    dialogs.messages.clear();
    list.generare();
    EXPECT_EQ(dialogs.messages, QStringList({"Aveti deja serii pentru pozitia curenta de NIR ! Daca doriti sa generati "
                                             "altele, stergeti mai intai seriile existente!"}));

    // the database refuses an existing number, writing nothing
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) "
                     "values (:d, 'NIR', 'RS1', 3, 'SER', 'BUC', 2, 10)",
                     {{"d", d2}});
    try {
        db().execCommand("select o_genereaza_nrserie('SER', :d, 'NIR', 'RS1', 3, 'SN', 4, 3, 2, 'L', 'O', :d, 1)",
                         {{"d", d2}});
        ADD_FAILURE() << "an existing number was generated again";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Seria SN0003 exista deja");
    }
    EXPECT_EQ(serials("nr_doc_i = 'RS1' and scv_i = 3"), "");

    // the count must match the quantity to close
    db().execCommand("delete from serial_no where serial_no = 'SN0002'");
    list.requery();
    dialogs.messages.clear();
    list.close();
    EXPECT_TRUE(list.isVisible());
    EXPECT_EQ(dialogs.messages, QStringList({"Nu puteti declara un numar de seriale diferit de cantitatea de pe "
                                             "documentul de intrare!"}));
    dialogs.answers.enqueue(true);
    list.stergeToate();
    EXPECT_EQ(serials("nr_doc_i = 'RS1'"), "");
    list.close();
    EXPECT_FALSE(list.isVisible());

    // a line of an article without serial numbers
    ASSERT_TRUE(w.lines().locate("scv", 2));
    w.serialNumbers();
    dialogs.messages.clear();
    list.generare();
    EXPECT_EQ(dialogs.messages, QStringList({"Pentru generare serii,articolul de pe pozitia curenta a NIR-ului "
                                             "trebuie sa aiba da_nu_serial_no=true!"}));
    list.close();

    // the workbook's serial numbers for line 1: the lot into the remark
    ASSERT_TRUE(w.lines().locate("scv", 1));
    EXPECT_TRUE(w.runMenuItem(QString::fromUtf8("Asociere Serial No – Import Excel")));
    TfrmImportSerialNr& imp = form<TfrmImportSerialNr>();
    imp.loadRows({{"Serial_No", "nr_luni_garantie", "lot"}, {"X1", "12", "LOTX"}, {"X2", "", "LOTY"}});
    EXPECT_EQ(imp.asociaza(), 2);
    EXPECT_EQ(scalar("select string_agg(serial_no || '/' || coalesce(nr_luni_garantie::text, '-') || '/' || obs || '/' "
                     "|| coalesce(lot, '-') || '/' || (data_incep_gar_furn = current_date)::text || '/' || "
                     "coalesce(nr_doc_e, 'free'), ',' order by serial_no) from serial_no where nr_doc_i = 'RS1'"),
              "X1/12/LOTX/-/true/free,X2/-/LOTY/-/true/free");
    // a number already there: none of the sheet is written
    imp.loadRows({{"serial_no", "nr_luni_garantie", "lot"}, {"X3", "1", "L"}, {"X1", "1", "L"}});
    EXPECT_THROW(imp.asociaza(), DbError);
    EXPECT_EQ(serials("nr_doc_i = 'RS1'"), "X1,X2");
}

// An exit line's serial numbers: only free numbers of receipts operated in
// stock are offered; the ticked ones are tied to the voucher's line, all or
// none (a number tied elsewhere meanwhile refuses the choice), "Sterge
// Asociere" frees one.
TEST_F(SeriiTest, ExitLineTakesOnlyFreeSerialsOfOperatedReceipts) {
    receipt(d1, "R1", "S1", {{"SER", "3", "10"}});
    doc("NIR", d1, "R2", "S1", {{"SER", "1", "10"}}); // not operated
    db().execScript("insert into serial_no (serial_no, articol, data_doc_i, tip_doc_i, nr_doc_i, scv_i) values "
                    "('K1', 'SER', '2026-11-02', 'NIR', 'R1', 1), ('K2', 'SER', '2026-11-02', 'NIR', 'R1', 1), "
                    "('K3', 'SER', '2026-11-02', 'NIR', 'R1', 1), ('K9', 'SER', '2026-11-02', 'NIR', 'R2', 1);"
                    "update serial_no set data_doc_e = '2026-11-02', tip_doc_e = 'BC', nr_doc_e = 'ALT', scv_e = 1 "
                    "where serial_no = 'K3';");
    const DocumentKey v = doc("BC", d3, "BCSN", "S1", {{"SER", "2", "10"}});
    TfrmBonConsum& w = bc(v);
    ASSERT_TRUE(w.lines().locate("scv", 1));
    QStringList offered;
    std::function<void(TfrmAsociereSerialNo&)> choose;
    lists[win::TfrmSeriiProduse] = [&](Form& f) {
        static_cast<TfrmSeriiProduse&>(f).asociereSN();
        return int(QDialog::Accepted);
    };
    lists[win::TfrmAsociereSerialNo] = [&](Form& f) {
        auto& a = static_cast<TfrmAsociereSerialNo&>(f);
        offered.clear();
        for (int r = 0; r < a.rowCount(); ++r) offered << a.serialAt(r);
        choose(a);
        return a.result();
    };
    auto tick = [](TfrmAsociereSerialNo& a, const QStringList& serii) {
        for (int r = 0; r < a.rowCount(); ++r) a.setChosen(r, serii.contains(a.serialAt(r)));
        a.accepta();
    };
    // another operator takes K2 meanwhile: nothing is tied
    choose = [&](TfrmAsociereSerialNo& a) {
        db().execCommand("update serial_no set data_doc_e = '2026-11-02', tip_doc_e = 'BC', nr_doc_e = 'ALT2', "
                         "scv_e = 1 where serial_no = 'K2'");
        tick(a, {"K1", "K2"});
    };
    EXPECT_FALSE(w.runMenuItem("SeriiProduse"));
    EXPECT_EQ(offered, QStringList({"K1", "K2"}));
    EXPECT_EQ(serials("nr_doc_e = 'BCSN'"), "");
    EXPECT_EQ(serials("nr_doc_e = 'ALT2'"), "K2");
    // K1 alone is tied
    choose = [&](TfrmAsociereSerialNo& a) { tick(a, {"K1"}); };
    EXPECT_TRUE(w.runMenuItem("SeriiProduse"));
    EXPECT_EQ(offered, QStringList({"K1"}));
    EXPECT_EQ(serials("nr_doc_e = 'BCSN' and scv_e = 1"), "K1");

    TfrmSeriiProduse& s = form<TfrmSeriiProduse>();
    s.requery();
    ASSERT_EQ(s.dsSerial_No().recordCount(), 1);
    s.stergeAsociere();
    EXPECT_EQ(serials("nr_doc_e = 'BCSN'"), "");
    EXPECT_EQ(serials("articol = 'SER' and nr_doc_e is null"), "K1,K9");
}

// Two operators tie the same free unit to two exit lines at once: the first
// holds its transaction open, the second waits for the unit (seen waiting in
// pg_stat_activity), and once the first commits it is refused with the line
// that holds the unit; nothing of the second is tied, the unit stays with the
// first line.
TEST_F(SeriiTest, SameUnitTiedByTwoOperatorsAtOnceGoesToTheFirstOnly) {
    receipt(d1, "R1", "S1", {{"SER", "3", "10"}});
    db().execScript("insert into serial_no (serial_no, articol, data_doc_i, tip_doc_i, nr_doc_i, scv_i) values "
                    "('U1', 'SER', '2026-11-02', 'NIR', 'R1', 1), ('U2', 'SER', '2026-11-02', 'NIR', 'R1', 1)");
    const DocumentKey v1 = doc("BC", d3, "BCU1", "S1", {{"SER", "2", "10"}});
    const DocumentKey v2 = doc("BC", d3, "BCU2", "S1", {{"SER", "2", "10"}});
    const QString tie = "select o_serial_no_asociaza(:d, :t, :n, 1, string_to_array(:s, ','))";
    auto holder = newConnection();
    auto other = newConnection();
    const int otherPid = backendPid(*other);
    holder->execCommand("begin");
    ASSERT_EQ(holder->scalar(tie, {{"d", v1.dataDoc}, {"t", v1.tipDoc}, {"n", v1.nrDoc}, {"s", "U1"}}).asInt(), 1);
    SessionThread second([&] {
        other->exec(tie, {{"d", v2.dataDoc}, {"t", v2.tipDoc}, {"n", v2.nrDoc}, {"s", "U2,U1"}});
    });
    ASSERT_TRUE(waitsForLock(db(), otherPid, second.finished()));
    holder->execCommand("commit");
    EXPECT_EQ(second.join().value_or("(tied)"),
              "Seria U1 nu se poate asocia: este deja asociata pozitiei 1 a documentului BC BCU1 din 04.11.2026!");
    EXPECT_EQ(second.state(), "QR001");
    EXPECT_EQ(serials("nr_doc_e = 'BCU1'"), "U1");
    EXPECT_EQ(serials("nr_doc_e = 'BCU2'"), "");
    EXPECT_EQ(serials("articol = 'SER' and nr_doc_e is null"), "U2");
    // the second operator ties the unit still free
    EXPECT_EQ(other->scalar(tie, {{"d", v2.dataDoc}, {"t", v2.tipDoc}, {"n", v2.nrDoc}, {"s", "U2"}}).asInt(), 1);
    EXPECT_EQ(serials("nr_doc_e = 'BCU2'"), "U2");
}

// The mobile-terminal check of a voucher: the comparison per article, lines
// written from the scans (replaced by a second generation, the operator's
// kept), the counted quantities, the refusals (unknown bar code, operated
// document: nothing written) and the comparison exported as CSV.
TEST_F(SeriiTest, MobileTerminalScansBecomeLinesAndCountedQuantities) {
    receipt(d1, "R1", "S1", {{"A", "20", "10"}, {"B", "20", "10"}});
    const DocumentKey v = doc("BC", d3, "BCTM", "S1", {{"A", "5", "10"}});
    auto scan = [&](const char* cod, const char* cant) {
        db().execCommand(
            "insert into doc_poz_marfa_tm (data_doc, tip_doc, nr_doc, cod_bare, cant, emitent, id_terminal) "
            "values (:d, 'BC', 'BCTM', :c, :q, 'QIR', 'T1')",
            {{"d", d3}, {"c", QString(cod)}, {"q", QString(cant)}});
    };
    scan("2991000000028", "3");
    scan("2991000000028", "2");
    scan("2991000000035", "4");
    TfrmBonConsum& w = bc(v);
    QString compared;
    QTemporaryDir dir;
    lists[win::TfrmVerifStocTerminaleMobile] = [&](Form& f) {
        auto& m = static_cast<TfrmVerifStocTerminaleMobile&>(f);
        Dataset& d = m.dsVerifStocTerminaleMobile();
        for (int r = 0; r < d.recordCount(); ++r)
            compared += d.valueAt(r, "articol").asString() + " " + d.valueAt(r, "cant").asDecimal().toString() + "/" +
                        d.valueAt(r, "cant_scanata").asDecimal().toString() + ";";
        EXPECT_EQ(m.dsDocPozMarfaTM().recordCount(), 3);
        m.genereazaPozitii(true);
        m.genereazaPozitii(false); // replaces the first generation's lines
        dialogs.fileAnswers.enqueue(dir.filePath("verif"));
        const QString file = m.exportCsv();
        EXPECT_EQ(file, dir.filePath("verif.csv"));
        QFile csv(file);
        EXPECT_TRUE(csv.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(csv.readAll()).contains("2991000000035"));
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(w.runCommand("Scanari"));
    EXPECT_EQ(compared, "A 5.000000/5.000000;B 0/4.000000;");
    EXPECT_EQ(docLines(v), "1 A 5.00; 2 A -5.00; 3 B -4.00");
    EXPECT_EQ(dialogs.messages.count("Pozitiile documentului au fost generate"), 2);

    // counted quantities: each article's first line takes its scans
    TfrmVerifStocTerminaleMobile& m = form<TfrmVerifStocTerminaleMobile>();
    m.scrieFaptic();
    EXPECT_EQ(docLines(v), "1 A 5.00; 2 A 0.00; 3 B 4.00");

    // refusals leave the lines as they were
    scan("999", "1");
    const QString before = docLines(v);
    try {
        m.genereazaPozitii(true);
        ADD_FAILURE() << "an unknown bar code was accepted";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Cod de bare necunoscut: 999");
    }
    db().execCommand("delete from doc_poz_marfa_tm where cod_bare = '999'");
    db().execCommand("delete from doc_poz where nr_doc = 'BCTM' and scv = 2");
    ASSERT_FALSE(scad(v).has_value());
    EXPECT_THROW(m.scrieFaptic(), DbError);
    EXPECT_EQ(docLines(v), "1 A 5.00; 3 B 4.00");
    ASSERT_FALSE(anul(v).has_value());
    EXPECT_EQ(before.isEmpty(), false);
}

// "&Deschide" of the mobile-terminal check: nothing before an export; then
// the shell opens the exported CSV ("Open"), its refusals in the operator's
// words, an answer without a text saying nothing.
TEST_F(SeriiTest, MobileTerminalCheckOpensItsLastCsvExport) {
    FakeShell shell;
    const DocumentKey v = doc("BC", d3, "BCDS", "S1", {{"A", "2", "10"}});
    auto& m = form<TfrmVerifStocTerminaleMobile>();
    m.openOn({v.dataDoc, v.tipDoc, v.nrDoc, 0, QString()});
    m.showForm();
    auto* open = m.findChild<QPushButton*>("btnDeschide");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->text(), "&Deschide");
    open->click();
    EXPECT_TRUE(shell.calls.isEmpty());
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("|").toStdString();

    QTemporaryDir dir;
    dialogs.fileAnswers.enqueue(dir.filePath("scanari.csv"));
    const QString file = m.exportCsv();
    ASSERT_EQ(file, dir.filePath("scanari.csv"));
    const struct {
        int answer;
        const char* error;
    } cases[] = {{shell_answer::Success, ""}, {2, "Fisier Inexistent!"}, {5, "Nu aveti acces asupra fisierului!"},
                 {31, "Nu exista nici o alplicatie asociata acestui tip de fisier!"}, {11, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        shell.calls.clear();
        dialogs.errors.clear();
        shell.answers = {c.answer};
        open->click();
        ASSERT_EQ(shell.calls.size(), 1);
        EXPECT_EQ(shell.calls[0].verb, "Open");
        EXPECT_EQ(shell.calls[0].file, file);
        EXPECT_TRUE(QString::fromUtf8(shell.calls[0].content).contains("2991000000028"));
        EXPECT_EQ(dialogs.errors, *c.error ? QStringList({c.error}) : QStringList());
    }
    m.close();
}

// The label rows of the local reports and the ZPL of the Zebra labels.
TEST(ReceiptLabels, ReportRowsAndZpl) {
    auto row = [](const char* art, int copies, bool print, const char* pret = "10") {
        LabelSourceRow r;
        r.articol = art;
        r.codBare = QString("59400000000") + art;
        r.codArt = QString("C-") + art;
        r.um = "BUC";
        r.copies = copies;
        r.print = print;
        r.pretRaft = Decimal::parse(pret);
        r.procTva = Decimal(19);
        return r;
    };
    EXPECT_EQ(priceWithVat(Decimal(10), Decimal(19)).toString(), "11.90");
    EXPECT_EQ(priceWithVat(Decimal::parse("0.125"), Decimal(0)).toString(), "0.13"); // halves up, once

    // three ticked articles with 2, 1 and 3 copies: bar codes numbered 1 to 6
    const auto codes = barcodeReportRows({row("1", 2, true), row("X", 5, false), row("2", 1, true), row("3", 3, true)});
    ASSERT_EQ(codes.size(), 6u);
    QStringList seq;
    for (const auto& c : codes) seq << QString::number(c[0].asInt()) + c[1].asString();
    EXPECT_EQ(seq.join(","), "11,21,32,43,53,63");
    EXPECT_EQ(codes[0][4].asDecimal().toString(), "11.90");

    // shelf labels two a row: a ticked article opens a row, the next fills it
    const auto shelf = shelfLabelReportRows({row("1", 1, true), row("2", 1, true), row("3", 1, true)});
    ASSERT_EQ(shelf.size(), 2u);
    EXPECT_EQ(shelf[0][1].asString() + shelf[0][7].asString(), "12");
    EXPECT_EQ(shelf[1][1].asString(), "3");
    EXPECT_TRUE(shelf[1][7].isNull());
    EXPECT_EQ(shelfLabelReportRows({row("1", 1, false), row("2", 1, false)}).size(), 0u);

    // ZPL: command characters of the data escaped, copies as ^PQ
    EXPECT_EQ(zplFieldData("Pix ^A~B_c"), "Pix _5EA_7EB_5Fc");
    LabelSourceRow r = row("1", 1, true);
    r.articol = "Caiet ^XZ";
    const QString z = QString::fromUtf8(zplShelfLabel(r, 3));
    EXPECT_TRUE(z.startsWith("^XA"));
    EXPECT_TRUE(z.endsWith("^XZ\n"));
    EXPECT_EQ(z.count("^XZ"), 1); // the article's "^XZ" does not end the label
    EXPECT_TRUE(z.contains("^FDCaiet _5EXZ^FS"));
    EXPECT_TRUE(z.contains("^FD11,90 lei^FS"));
    EXPECT_TRUE(z.contains("^FD594000000001^FS"));
    EXPECT_TRUE(z.contains("^PQ3\n"));
    const QString b = QString::fromUtf8(zplBarcodeLabel(row("2", 4, true), 4));
    EXPECT_TRUE(b.contains("^BCN,80,Y,N,N^FH_^FD594000000002^FS"));
    EXPECT_TRUE(b.contains("^PQ4\n"));
}

// The retail window ("Retail" of the receipt's menu) prints its Zebra labels
// to a fake printer port on 127.0.0.1 (only the ticked, visible articles,
// each with its copies) and to a spool file; a printer that does not answer
// is a clear message; its local prints get the report rows.
TEST_F(SeriiTest, RetailZebraPrintsToARawPortAndAFile) {
    const DocumentKey r = doc("NIR", d2, "RZ1", "S1", {{"A", "2", "10"}, {"B", "1.5", "10"}, {"SER", "1", "10"}});
    db().execCommand("update doc_poz set adaos = 12 where nr_doc = 'RZ1' and articol = 'A'");
    TfrmNIR& w = nir(r);
    w.showLabels(win::TfrmNIRListareCod_bare, false);
    auto& codes = form<TfrmNIRListareCod_bare>();
    ASSERT_TRUE(codes.isVisible());
    ASSERT_EQ(codes.dsCbNir().recordCount(), 3);
    // copies: the quantity rounded up; shelf price: the delivery price, else the article's
    QStringList src;
    for (const LabelSourceRow& l : codes.rows())
        src << l.articol + "/" + QString::number(l.copies) + "/" + l.pretRaft.toString();
    EXPECT_EQ(src.join(","), "A/2/12.000000,B/2/0,SER/1/10.000000");

    QTcpServer printer;
    ASSERT_TRUE(printer.listen(QHostAddress::LocalHost));
    codes.printerBox()->setText(QString("127.0.0.1:%1").arg(printer.serverPort()));
    codes.dsCbNir().moveTo(1); // B unticked
    codes.dsCbNir().edit();
    codes.dsCbNir().setValue("da_nu_listare", false);
    codes.dsCbNir().post();
    EXPECT_EQ(codes.printZebraBarcodes(), 3);
    ASSERT_TRUE(printer.waitForNewConnection(5000));
    QTcpSocket* job = printer.nextPendingConnection();
    QByteArray got;
    while (job->state() == QAbstractSocket::ConnectedState && job->waitForReadyRead(2000)) got += job->readAll();
    got += job->readAll();
    const QString zpl = QString::fromUtf8(got);
    EXPECT_EQ(zpl.count("^XA"), 2);
    EXPECT_TRUE(zpl.contains("^FD2991000000028^FS") && zpl.contains("^PQ2\n"));
    EXPECT_FALSE(zpl.contains("2991000000035"));

    // shelf labels, " Nr exemplare " each, into a spool file; the grid's filter limits them
    auto& labels = codes;
    QTemporaryDir dir;
    labels.printerBox()->setText(dir.filePath("zebra.prn"));
    labels.copiesBox()->setText("2");
    labels.gridWidget().setFilterRowCell(labels.gridWidget().grid().columnIndex("articol"), "S");
    EXPECT_EQ(labels.printZebraLabels(), 2);
    QFile spool(dir.filePath("zebra.prn"));
    ASSERT_TRUE(spool.open(QIODevice::ReadOnly));
    const QString sz = QString::fromUtf8(spool.readAll());
    EXPECT_EQ(sz.count("^XA"), 1);
    EXPECT_TRUE(sz.contains("^FDSER^FS") && sz.contains("^FD11,90 lei^FS") && sz.contains("^PQ2\n"));
    labels.copiesBox()->setText("doi");
    EXPECT_THROW(labels.printZebraLabels(), UserError);
    EXPECT_THROW(labels.printZebraBarcodes(), UserError); // read by both, before anything prints
    labels.copiesBox()->setText("1");

    // a printer that does not answer
    const quint16 port = printer.serverPort();
    printer.close();
    codes.printerBox()->setText(QString("127.0.0.1:%1").arg(port));
    try {
        codes.printZebraBarcodes();
        ADD_FAILURE() << "a closed port took the job";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.text().contains("nu raspunde")) << e.text().toStdString();
    }
    codes.close();

    // "Retail": the local reports' rows (the window shown anew: every article ticked)
    QStringList printed;
    TNirLabelList::setReportRunner(
        [&](const QString& report, Dataset& d) { printed << report + ":" + QString::number(d.recordCount()); });
    lists[win::TfrmNIRListareCod_bare] = [](Form& f) {
        auto& l = static_cast<TfrmNIRListareCod_bare&>(f);
        l.printBarcodesLocal();
        l.printShelfLabelsLocal();
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(w.runMenuItem("Retail"));
    EXPECT_EQ(printed, QStringList({"Cod_Bare:5", "Eticheta:2"}));
    EXPECT_TRUE(ledgerViolations().isEmpty());
}

namespace {
// The Zebra lists print through the report server: a fake one on 127.0.0.1,
// the PDF it answers handed to a fake shell.
class ZebraListTest : public SeriiTest {
protected:
    FakeReportServer reports;
    FakeShell shell;
    QTemporaryDir temp;
    QByteArray oldTemp;

    void SetUp() override {
        SeriiTest::SetUp();
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        oldTemp = qgetenv("Temp");
        qputenv("Temp", temp.path().toUtf8());
        ts.profile().gJasProtocol = "http";
        ts.profile().gJasIp = reports.hostPort();
        reports.pdf = "%PDF-1.4 zebra";
    }
    void TearDown() override {
        SeriiTest::TearDown();
        qputenv("Temp", oldTemp);
    }
    // "name pWhere" of the report server's last request
    QString lastPrint() {
        if (reports.requests.isEmpty()) return "-";
        const XmlNode* op = reports.requests.last().operation();
        if (!op || op->name != "printRaportDoiParam") return "?";
        return op->child("accessPoint")->childText("reportName") + op->childText("pWhere");
    }
    // "field=value ..." of every row the grid shows, in its order
    static QString shown(grid::GridWidget& g, const QStringList& fields) {
        QStringList rows;
        for (int r = 0; r < g.grid().rowCount(); ++r) {
            QStringList cells;
            for (const QString& f : fields) cells << g.grid().cell(r, g.grid().columnIndex(f)).asString();
            rows << cells.join(":");
        }
        return rows.join(" ");
    }
    static QStringList captions(grid::GridWidget& g) {
        QStringList c;
        for (int i = 0; i < g.grid().columnCount(); ++i)
            if (g.grid().column(i).visible) c << g.grid().column(i).caption;
        return c;
    }
    // text typed into a cell of the grid, as the operator does
    static void typeCell(grid::GridWidget& g, int row, const QString& field, const QString& text) {
        const QModelIndex idx = cellIndex(g, row, field);
        g.view()->setCurrentIndex(idx);
        g.view()->edit(idx);
        QWidget* ed = g.view()->indexWidget(idx);
        ASSERT_TRUE(ed);
        auto* line = qobject_cast<QLineEdit*>(ed);
        if (!line) line = ed->findChild<QLineEdit*>();
        ASSERT_TRUE(line);
        line->selectAll();
        QTest::keyClicks(line, text);
        g.commitEditor();
    }
    // the session's bar-code rows "scv/copie=copies" (ticked) or "scv/copie-" (not)
    QString barcodeRows() {
        return scalar("select coalesce(string_agg(scv || '/' || copie || case when da_nu_listare then '=' || "
                      "nr_buc_dorite else '-' end, ' ' order by scv, copie), '') from codbare_list "
                      "where session_key = qir_session_key()");
    }
};
} // namespace

// "Listare coduri bare ZEBRA": the session's bar-code list of the editor's
// receipt, one row per line; copies typed and a tick removed in the grid
// reach the table; the print refreshes it, makes each ticked row one row per
// copy (once: a second print multiplies nothing) and asks the report server
// for "rNirCodBareZebra" on this session's rows; another operator's list of
// another receipt is left alone; shown again over another receipt, the list
// is that receipt's.
TEST_F(ZebraListTest, BarcodeListIsTheSessionsAndPrintsThroughTheReportServer) {
    const DocumentKey r = doc("NIR", d2, "RZ2", "S1", {{"A", "2", "10"}, {"B", "1.5", "10"}, {"SER", "1", "10"}});
    const DocumentKey r9 = doc("NIR", d3, "RZ9", "S1", {{"B", "4", "10"}});
    auto other = newConnection(); // another operator's program, listing another receipt
    other->execCommand("set qir.session_key = 'alt program'");
    other->execCommand("select o_stoc_codbare_list_refa(:d, 'NIR', 'RZ9', null)", {{"d", d3}});
    const QString key = scalar("select qir_session_key()");

    TfrmNIR& w = nir(r);
    ASSERT_TRUE(w.runMenuItem("Listare coduri bare ZEBRA"));
    auto& codes = form<TfrmNirListCoduriBare>();
    ASSERT_TRUE(codes.isVisible());
    grid::GridWidget& g = codes.gridWidget();
    EXPECT_EQ(captions(g), QStringList({"Scv", "Articol", "CodBare", "NrBucDorite", "Listare", "PretRaft", "Adaos"}));
    EXPECT_EQ(shown(g, {"scv", "articol", "cod_bare", "nr_buc_dorite"}),
              "1:A:2991000000028:2 2:B:2991000000035:2 3:SER:2991000000011:1");

    // B wants 3 copies; SER is not printed
    typeCell(g, shownRowOf(g, "articol", "B"), "nr_buc_dorite", "3");
    ASSERT_TRUE(g.model().setData(cellIndex(g, shownRowOf(g, "articol", "SER"), "da_nu_listare"), int(Qt::Unchecked),
                                  Qt::CheckStateRole));
    ASSERT_TRUE(clickRow(g, "articol", "A"));
    EXPECT_EQ(barcodeRows(), "1/1=2 2/1=3 3/1-");

    ASSERT_TRUE(clickButton(codes, "Print coduri bare ZEBRA"));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
    ASSERT_EQ(reports.requests.size(), 1);
    EXPECT_EQ(lastPrint(), "rNirCodBareZebra where session_key = '" + key + "' ");
    EXPECT_EQ(barcodeRows(), "1/1=1 1/2=1 2/1=1 2/2=1 2/3=1 3/1-");
    EXPECT_EQ(g.grid().rowCount(), 6); // the grid shows what the report prints
    ASSERT_EQ(shell.calls.size(), 1);
    EXPECT_EQ(shell.calls.last().content, "%PDF-1.4 zebra");

    ASSERT_TRUE(clickButton(codes, "Print coduri bare ZEBRA"));
    EXPECT_EQ(reports.requests.size(), 2);
    EXPECT_EQ(barcodeRows(), "1/1=1 1/2=1 2/1=1 2/2=1 2/3=1 3/1-");
    // the other operator's list is untouched
    EXPECT_EQ(other
                  ->scalar("select string_agg(nr_doc || '/' || scv || '=' || nr_buc_dorite, ' ') from codbare_list "
                           "where session_key = qir_session_key()")
                  .asString(),
              "RZ9/1=4");

    // "Selecteaza tot" ticks every row of the list
    ASSERT_TRUE(clickButton(codes, "Selecteaza tot"));
    EXPECT_EQ(barcodeRows(), "1/1=1 1/2=1 2/1=1 2/2=1 2/3=1 3/1=1");
    ASSERT_TRUE(clickButton(codes, "Deselecteaza tot"));
    EXPECT_EQ(scalar("select count(*) from codbare_list where session_key = qir_session_key() and da_nu_listare"), "0");

    // the editor moves to another receipt: the window, still shown, lists that one
    nir(r9);
    ASSERT_TRUE(w.runMenuItem("Listare coduri bare ZEBRA"));
    EXPECT_EQ(shown(g, {"scv", "articol", "nr_buc_dorite"}), "1:B:4");
    EXPECT_EQ(barcodeRows(), "1/1=4");
    EXPECT_TRUE(ledgerViolations().isEmpty());
}

// "Listare etichete ZEBRA ": the session's label list of the receipt's
// articles; copies typed in the grid reach the table; the print asks the
// report server for "rNirEtichetaZebra" on this session's rows; a failing
// report server is said. The retail window's "Test ZEBRA" rebuilds the
// same list and opens the same report.
TEST_F(ZebraListTest, LabelListIsTheSessionsAndPrintsThroughTheReportServer) {
    const DocumentKey r = doc("NIR", d2, "RZ3", "S1", {{"B", "1.5", "10"}, {"A", "2", "10"}, {"A", "1", "10"}});
    const QString key = scalar("select qir_session_key()");
    TfrmNIR& w = nir(r);
    ASSERT_TRUE(w.runMenuItem("Listare etichete ZEBRA "));
    auto& labels = form<TfrmNirListEticheteCBare>();
    ASSERT_TRUE(labels.isVisible());
    EXPECT_EQ(labels.windowTitle(), "Listare etichete ZEBRA");
    grid::GridWidget& g = labels.gridWidget();
    EXPECT_EQ(captions(g), QStringList({"Articol", "CodBare", "NrBucDorite", "Listare", "Adaos", "PretRaft"}));
    EXPECT_EQ(shown(g, {"articol", "nr_buc_dorite"}), "A:3 B:2");

    typeCell(g, shownRowOf(g, "articol", "A"), "nr_buc_dorite", "5");
    ASSERT_TRUE(clickButton(labels, "Print eticheta ZEBRA")); // the edit is saved first
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
    ASSERT_EQ(reports.requests.size(), 1);
    EXPECT_EQ(lastPrint(), "rNirEtichetaZebra where session_key = '" + key + "' ");
    EXPECT_EQ(scalar("select string_agg(articol || '=' || nr_buc_dorite, ' ' order by articol) from eticheta_list "
                     "where session_key = qir_session_key()"),
              "A=5 B=2");

    // a failing report server: its text, nothing opened
    reports.answer = FakeReportServer::Answer::Fault;
    dialogs.errors.clear();
    ASSERT_TRUE(clickButton(labels, "Print eticheta ZEBRA"));
    EXPECT_EQ(reports.requests.size(), 2);
    EXPECT_EQ(dialogs.errors.size(), 1);
    EXPECT_EQ(shell.calls.size(), 1);
    reports.answer = FakeReportServer::Answer::Pdf;
    labels.close();

    // "Test ZEBRA" of the retail window: the list made anew for the receipt, the report opened
    lists[win::TfrmNIRListareCod_bare] = [](Form& f) {
        EXPECT_TRUE(clickButton(f, "Test ZEBRA"));
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(w.runMenuItem("Retail"));
    ASSERT_EQ(reports.requests.size(), 3);
    EXPECT_EQ(lastPrint(), "rNirEtichetaZebra where session_key = '" + key + "' ");
    EXPECT_EQ(scalar("select string_agg(articol || '=' || nr_buc_dorite, ' ' order by articol) from eticheta_list "
                     "where session_key = qir_session_key()"),
              "A=3 B=2");
    EXPECT_EQ(shell.calls.size(), 2);
    EXPECT_TRUE(ledgerViolations().isEmpty());
}

// The retail window's Zebra prints through the report server, article by
// article: the labels on the template chosen among those of kind
// "EtichetaArt" (the newest first) with " Nr exemplare " copies, the bar
// codes on the one "CodBareArt" template with one copy; only ticked
// articles, those the grid's filter leaves when it filters; a missing
// template, a second bar-code template and a bad copies value print
// nothing; a failing print stops the loop after the closing text.
TEST_F(ZebraListTest, RetailZebraPrintsEachArticleThroughTheReportServer) {
    db().execCommand("insert into raport_tipizate (tipizat, den_raport, r_java_service, cod_tipizat) values "
                     "('EtichetaArt', 'Eticheta veche', 'rEtichVeche', '1'), "
                     "('EtichetaArt', 'Eticheta noua', 'rEtichNoua', '2')");
    const DocumentKey r = doc("NIR", d2, "RZ5", "S1", {{"A", "2", "10"}, {"B", "1.5", "10"}, {"SER", "1", "10"}});
    TfrmNIR& w = nir(r);
    w.showLabels(win::TfrmNIRListareCod_bare, false);
    auto& l = form<TfrmNIRListareCod_bare>();
    ASSERT_EQ(l.dsCbNir().recordCount(), 3);
    l.printerBox()->clear(); // no direct printer: the report server prints
    ASSERT_EQ(l.templateBox()->count(), 2);
    EXPECT_EQ(l.templateBox()->itemText(0) + " " + l.templateBox()->itemText(1), "rEtichNoua rEtichVeche");
    EXPECT_EQ(l.templateBox()->currentText(), "rEtichNoua");
    EXPECT_EQ(l.pauseBox()->value(), 3);
    EXPECT_EQ(l.pauseBox()->maximum(), 5);
    l.pauseBox()->setValue(0);
    l.resize(900, 420);
    test::keepScreenshot(l, "retail_zebra");
    l.dsCbNir().moveTo(1); // B unticked
    l.dsCbNir().edit();
    l.dsCbNir().setValue("da_nu_listare", false);
    l.dsCbNir().post();

    // every print: "report pWhere", then the copies the shell was given
    auto prints = [&](int from) {
        QStringList out;
        for (int i = from; i < reports.requests.size(); ++i) {
            const XmlNode* op = reports.requests[i].operation();
            out << op->child("accessPoint")->childText("reportName") + op->childText("pWhere");
        }
        return out.join("|");
    };
    l.copiesBox()->setText("2");
    dialogs.messages.clear();
    ASSERT_TRUE(clickButton(l, "Print eticheta ZEBRA"));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("|").toStdString();
    EXPECT_EQ(prints(0), "rEtichNoua where articol = 'A' |rEtichNoua where articol = 'SER' ");
    ASSERT_EQ(shell.calls.size(), 4); // two copies of each
    EXPECT_EQ(shell.calls.first().verb.toLower(), "print");
    EXPECT_EQ(l.statusText(), "Se listeaza eticheta  where articol = 'SER' ");
    EXPECT_EQ(dialogs.messages, QStringList({"S-au listat etichetele!"}));

    // the grid's filter leaves SER alone; the older template chosen
    l.gridWidget().setFilterRowCell(l.gridWidget().grid().columnIndex("articol"), "S");
    l.templateBox()->setCurrentIndex(1);
    EXPECT_EQ(l.printZebraLabels(), 1);
    EXPECT_EQ(prints(2), "rEtichVeche where articol = 'SER' ");
    l.gridWidget().setFilterRowCell(l.gridWidget().grid().columnIndex("articol"), "");

    // nothing prints: copies that are not a number, no template
    const int before = reports.requests.size();
    l.copiesBox()->setText("doi");
    dialogs.errors.clear();
    ASSERT_TRUE(clickButton(l, "Print eticheta ZEBRA"));
    EXPECT_EQ(dialogs.errors.size(), 1);
    l.copiesBox()->setText("1");
    l.templateBox()->clear();
    dialogs.messages.clear();
    EXPECT_EQ(l.printZebraLabels(), 0);
    EXPECT_EQ(dialogs.messages, QStringList({"Nu aveti niciun tipizat pentru raport!"}));

    // bar codes: exactly one active "CodBareArt" template, one copy an article
    const QString oneTemplate = "In tabela raport_tipizate trebuie sa aveti un singur raport activ cu numele CodBareArt";
    for (const char* add : {"", "('CodBareArt', 'CB1', 'rCodBare', false), ('CodBareArt', 'CB2', 'rCodBare2', false)"}) {
        if (*add) db().execCommand(QString("insert into raport_tipizate (tipizat, den_raport, r_java_service, "
                                           "discontinued) values ") + add);
        dialogs.errors.clear();
        ASSERT_TRUE(clickButton(l, "Print cod bare ZEBRA"));
        EXPECT_EQ(dialogs.errors, QStringList({oneTemplate}));
    }
    EXPECT_EQ(reports.requests.size(), before);
    db().execCommand("update raport_tipizate set discontinued = true where r_java_service = 'rCodBare2'");
    const int shellBefore = shell.calls.size();
    dialogs.messages.clear();
    l.copiesBox()->setText("4"); // read, not used: one copy each
    EXPECT_EQ(l.printZebraBarcodes(), 2);
    EXPECT_EQ(prints(before), "rCodBare where articol = 'A' |rCodBare where articol = 'SER' ");
    EXPECT_EQ(shell.calls.size(), shellBefore + 2);
    EXPECT_EQ(l.statusText(), "Se listeaza codul de bare  where articol = 'SER' ");
    EXPECT_EQ(dialogs.messages, QStringList({"S-au listat codurile de bare!"}));

    // a failing print: the closing text, then the failure; the rest not printed
    reports.answer = FakeReportServer::Answer::Fault;
    dialogs.messages.clear();
    dialogs.errors.clear();
    ASSERT_TRUE(clickButton(l, "Print cod bare ZEBRA"));
    EXPECT_EQ(reports.requests.size(), before + 3);
    EXPECT_EQ(dialogs.messages, QStringList({"S-au listat codurile de bare!", "Raportul nu exista"}));
    reports.answer = FakeReportServer::Answer::Pdf;

    // "Deselecteaza tot": nothing to print; "cxButton6" ticks every article again
    const auto ticked = [&] {
        int n = 0;
        for (const LabelSourceRow& x : l.rows()) n += x.print ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(clickButton(l, "Deselecteaza tot"));
    EXPECT_EQ(ticked(), 0);
    EXPECT_EQ(l.printZebraBarcodes(), 0);
    EXPECT_EQ(reports.requests.size(), before + 3);
    ASSERT_TRUE(clickButton(l, "cxButton6"));
    EXPECT_EQ(ticked(), 3);

    // an article code holding a quote stays one value of the condition
    EXPECT_EQ(TNirLabelList::articleCondition("O'Neil"), " where articol = 'O''Neil' ");
    l.close();
    EXPECT_TRUE(ledgerViolations().isEmpty());
}

// The older generation from one source document: the stockable lines of the
// supplier's invoice, in lei at its rate; refused once the receipt has a
// source; the receipt then operates into stock and cancels.
TEST_F(SeriiTest, OlderGenerationFromOneSourceDocument) {
    const DocumentKey f = doc("FactFI", d1, "F77", "", {{"A", "2", "10"}, {"SRV", "1", "50"}, {"B", "1", "3"}});
    db().execCommand("update doc set partener = 'FURN', moneda = 'EUR', curs = 5 where nr_doc = 'F77'");
    const DocumentKey r = doc("NIR", d2, "RG1", "S1", {});
    db().execCommand("update doc set partener = 'FURN' where nr_doc = 'RG1'");
    TfrmNIR& w = nir(r);
    int listed = -1;
    lists[win::TfrmDoc_sursaS] = [&](Form& fm) {
        auto& s = static_cast<TfrmDoc_sursaS&>(fm);
        s.listKind("DVI");
        EXPECT_FALSE(s.dsDoc().locate("nr_doc", "F77"));
        s.listKind("FactFI", "ALTUL");
        EXPECT_TRUE(s.dsDoc().isEmpty());
        s.listKind("FactFI", "FURN");
        listed = s.dsDoc().recordCount();
        return s.dsDoc().locate("nr_doc", "F77") ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    EXPECT_TRUE(w.runMenuItem("Generare NIR dintr-un document sursa"));
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(scalar("select string_agg(scv || ' ' || articol || ' ' || cant::numeric(12,2) || ' ' || "
                     "pret::numeric(12,2), '; ' order by scv) from doc_poz where nr_doc = 'RG1'"),
              "1 A 2.00 50.00; 3 B 1.00 15.00");
    EXPECT_EQ(scalar("select tip_doc_sursa || ' ' || nr_doc_sursa from doc_creare where nr_doc = 'RG1'"), "FactFI F77");
    EXPECT_EQ(w.lines().recordCount(), 2);

    dialogs.messages.clear();
    modalsShown.clear();
    w.generateFromOneSource();
    EXPECT_EQ(dialogs.messages, QStringList({"Anulati Generarea NIR-ului"}));
    EXPECT_TRUE(modalsShown.isEmpty());

    ASSERT_FALSE(scad(r).has_value());
    EXPECT_EQ(sold("RG1", 1), "2");
    ASSERT_FALSE(anul(r).has_value());
    Q_UNUSED(f);
}
