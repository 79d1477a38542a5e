// The cash-register files: the number formats as a table, BON.txt with its
// discount, correction and total records (none for a return), casa.txt in
// both variants with its correction record; the register's total of the
// files written for lei invoices is the invoice's.
#include "invoices/CasaMarcat.h"
#include <gtest/gtest.h>

using namespace qir;

namespace {

Decimal D(const char* s) { return Decimal::parse(QString::fromLatin1(s)); }

TEST(CasaMarcat, NumberFormats) {
    struct Case {
        const char *in, *z43, *s8, *d2, *d3;
    };
    for (const Case& c : std::vector<Case>{{"2", "0002.000", "00000200", "2.00", "2.000"},
                                           {"0.5", "0000.500", "00000050", ".50", ".500"},
                                           {"-0.5", "-0000.500", "-00000050", "-.50", "-.500"},
                                           {"12345.6789", "12345.679", "01234568", "12345.68", "12345.679"},
                                           {"1.0005", "0001.001", "00000100", "1.00", "1.001"}}) {
        EXPECT_EQ(casa::zero4_3(D(c.in)), c.z43) << c.in;
        EXPECT_EQ(casa::sute8(D(c.in)), c.s8) << c.in;
        EXPECT_EQ(casa::diez(D(c.in), 2), c.d2) << c.in;
        EXPECT_EQ(casa::diez(D(c.in), 3), c.d3) << c.in;
    }
    EXPECT_EQ(casa::zero3(D("7.5")), "008");
}

casa::Bon bon() {
    casa::Bon b;
    b.nrDoc = "EF1";
    b.dataDoc = QDate(2026, 12, 1);
    b.valMon = D("36.41"); // the register charges 24.20 + 12.20
    b.emitent = "QIR";
    b.magazie = "MP";
    b.linii = {
        {"A00001", D("2"), D("12.10"), "1"}, {"DISCOUNT", D("0"), D("5"), "1"}, {"A00002", D("0.5"), D("24.40"), "2"}};
    return b;
}

TEST(CasaMarcat, BonTxtItemsDiscountAndTotal) {
    const auto f = casa::fisierBon(bon());
    ASSERT_TRUE(f.has_value());
    // the "!" discount takes 5 lei: a surcharge of 5.01 brings the register to the total
    EXPECT_EQ(*f, QByteArray("A00001              ,0002.000,00001210,MP\r\n"
                             "A00002              ,0000.500,00002440,MP\r\n"
                             "!005\r\n"
                             "+00000501\r\n"
                             "<00003641\r\n"));
    casa::Bon lower = bon();
    lower.valMon = D("31.38");
    EXPECT_TRUE(casa::fisierBon(lower)->endsWith("!005\r\n-00000002\r\n<00003138\r\n"));
    lower.valMon = D("31.40");
    EXPECT_TRUE(casa::fisierBon(lower)->endsWith("!005\r\n<00003140\r\n"));
    casa::Bon r = bon();
    r.linii[0].cant = D("-2");
    EXPECT_FALSE(casa::fisierBon(r).has_value());
    EXPECT_EQ(casa::numeFisier("ASID"), "BON.txt");
    EXPECT_EQ(casa::numeFisier("FPRINT3"), "casa.txt");
    EXPECT_EQ(casa::numeFisier("ALTUL"), "");
}

TEST(CasaMarcat, CasaTxtBothVariantsAndTheReturnRecord) {
    EXPECT_EQ(casa::fisierCasa(bon(), false), QByteArray("H,1,,,;\r\n"
                                                         "P,1,,,;Nr:EF1/01.12;Ca:QIR(3);;;;\r\n"
                                                         "S,1,,,;A00001;12.10;2.000;1;1;1;0;0;\r\n"
                                                         "S,1,,,;DISCOUNT;5.00;.000;1;1;1;0;0;\r\n"
                                                         "S,1,,,;A00002;24.40;.500;1;1;2;0;0;\r\n"
                                                         "C,1,,,;.01;\r\n"
                                                         "T,1,,,;\r\n"
                                                         "F,1,,,;\r\n"));
    casa::Bon exact = bon();
    exact.valMon = D("36.40");
    EXPECT_FALSE(casa::fisierCasa(exact, false).contains("C,1,"));
    exact.valMon = D("36.38");
    EXPECT_TRUE(casa::fisierCasa(exact, true)
                    .contains("S,1,______,_,__;A00002;24.40;.500;1;1;2;0;0;\r\n"
                              "C,1,______,_,__;-.02;\r\n"
                              "T,1,______,_,__;0;;;;;\r\n"));
    casa::Bon r = bon();
    r.linii = {{"A00001", D("-2"), D("12.10"), "1"}};
    r.valMon = D("-24.20");
    EXPECT_EQ(casa::fisierCasa(r, true), QByteArray("H,1,______,_,__;\r\n"
                                                    "P,1,______,_,__;Nr:EF1/01.12;Ca:QIR(1);;;;\r\n"
                                                    "S,1,______,_,__;CVF:EF1;-24.20;1.000;1;1;1;0;0;\r\n"
                                                    "T,1,______,_,__;0;;;;;\r\n"
                                                    "F,1,______,_,__;\r\n"));
}

} // namespace

// ----------------------------------------------------------------- the editor's receipt commands

#include "documents/DocFixture.h"
#include "invoices/FacturaBonCasa.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "support/FakeDialogs.h"
#include "support/FakeCashRegisterProgram.h"
#include "support/FakeShell.h"
#include "support/LedgerCheck.h"
#include "support/TestSession.h"
#include <QDir>
#include <QTemporaryDir>

namespace {

using namespace qir::test;

class ReceiptTest : public DocDbTest {
protected:
    TestSession ts;
    FakeDialogs dialogs;
    FakeShell shell;
    QTemporaryDir dir;
    QByteArray oldPos;

    void SetUp() override {
        DocDbTest::SetUp();
        oldPos = qgetenv("QIR_POS_ID");
        qputenv("QIR_POS_ID", "AA-BB-CC-00-11-22");
        ts.session.configureAll(settings());
        ts.profile().gEmitent = "QIR";
        db().execCommand(
            "update doc set data_inchidere = '2026-12-01' where tip_doc = 'FactCI' and nr_doc = 'EF000001'");
    }
    void TearDown() override {
        destroyAllForms();
        if (oldPos.isEmpty())
            qunsetenv("QIR_POS_ID");
        else
            qputenv("QIR_POS_ID", oldPos);
        DocDbTest::TearDown();
    }
    void pos(const QString& program, const QString& folder) {
        db().execCommand("delete from pos");
        db().execCommand("insert into pos (pos, pos_id, magazie, program_casa, comanda_executie, director_date) "
                         "values ('P1', 'AA-BB-CC-00-11-22', 'MP', :p, '/opt/casa/fprint', :f)",
                         {{"p", Value(program)}, {"f", Value(folder)}});
    }
    TfrmClientFacturiInterne_pg& open() {
        auto& w = form<TfrmClientFacturiInterne_pg>();
        w.show({QDate(2026, 12, 1), "FactCI", "EF000001"}, OpenMode::Modeless);
        return w;
    }
    QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(ReceiptTest, RelistingWritesTheProgramsFileAndStartsIt) {
    const QString folder = dir.path() + "/";
    auto& w = open();
    pos("ASID", folder);
    w.runMenuItem("Relistare BonCasa ");
    const QList<QByteArray> bon = read(folder + "BON.txt").split('\n');
    ASSERT_EQ(bon.size(), 5); // three items, the total, the end of the last line
    EXPECT_EQ(bon[0], "Suport metalic      ,0010.000,00010285,MP\r");
    EXPECT_EQ(bon[3], "<00137950\r");
    EXPECT_TRUE(shell.calls.isEmpty());
    EXPECT_TRUE(w.header().asString("obs_txt").startsWith("Relistat: "));

    pos("FPRINT2", folder);
    w.runMenuItem("Relistare BonCasa ");
    const QByteArray casa = read(folder + "casa.txt");
    EXPECT_TRUE(casa.startsWith("H,1,______,_,__;\r\nP,1,______,_,__;Nr:EF000001/01.12;Ca:QIR(3);;;;\r\n"
                                "S,1,______,_,__;Suport metalic;102.85;10.000;1;1;"))
        << casa.toStdString();
    ASSERT_EQ(shell.calls.size(), 1);
    EXPECT_EQ(shell.calls[0].file, "/opt/casa/fprint");
    EXPECT_EQ(shell.calls[0].parameters, folder + "casa.txt");

    // an unwritable folder: the error, no program started
    pos("DATPRINT", dir.path() + "/lipsa/");
    dialogs.messages.clear();
    w.runMenuItem("Relistare BonCasa ");
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errorAt(0).startsWith("Fisierul " + dir.path() + "/lipsa/casa.txt nu poate fi scris"));
    EXPECT_EQ(shell.calls.size(), 1);

    // a receipt never printed
    db().execCommand("update doc set data_inchidere = null where tip_doc = 'FactCI' and nr_doc = 'EF000001'");
    w.refreshHeader();
    dialogs.messages.clear();
    w.runMenuItem("Relistare BonCasa ");
    EXPECT_EQ(dialogs.messages, QStringList{"Bonul nu a mai fost listat! Folositi Listare Bon Casa!"});
}

// A reverse-charge invoice asks its client for no VAT, while the register
// sums prices with their VAT: no program gets its file, no program is
// started, the header is left as it was.
TEST_F(ReceiptTest, AReverseChargeInvoiceIsNotRelisted) {
    db().execCommand("update doc set tip_doc_fel = 'Taxare Inversa' where tip_doc = 'FactCI' and nr_doc = 'EF000001'");
    const QString obs = head("2026-12-01", "FactCI", "EF000001", "obs_txt");
    auto& w = open();
    for (const QString program : {"ASID", "DATPRINT", "FPRINT"}) {
        SCOPED_TRACE(program.toStdString());
        const QString folder = dir.path() + "/" + program + "/";
        QDir().mkpath(folder);
        pos(program, folder);
        dialogs.messages.clear();
        w.runMenuItem("Relistare BonCasa ");
        EXPECT_EQ(dialogs.messages, QStringList{invoices::kBonTaxareInversa});
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
        EXPECT_TRUE(shell.calls.isEmpty());
        EXPECT_EQ(head("2026-12-01", "FactCI", "EF000001", "obs_txt"), obs);
    }
    // the same invoice of another kind is re-listed
    db().execCommand("update doc set tip_doc_fel = 'Intern' where tip_doc = 'FactCI' and nr_doc = 'EF000001'");
    w.refreshHeader();
    EXPECT_TRUE(w.runMenuItem("Relistare BonCasa "));
}

// Lei invoices with 3-decimal quantities, 4-decimal prices and four VAT
// rates, re-listed for every program: the register's total of each file is
// the invoice's (a correction record where the sales alone would differ).
TEST_F(ReceiptTest, TheRegistersTotalIsTheInvoicesTotal) {
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, tip_doc_fel, emitent, operator, partener, moneda, curs, data_inchidere)
select '2026-12-01', 'FactCI', 'BF' || lpad(i::text, 2, '0'), 'Intern', 'QIR', 'QIR', 'GAMA LOGISTIC SRL', 'Lei', 1,
       '2026-12-01'
  from generate_series(1, 12) i;
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva)
select '2026-12-01', 'FactCI', 'BF' || lpad(i::text, 2, '0'), j,
       (array['Suport metalic SM-40', 'Ghid tehnic montaj', 'Deseuri feroase', 'Curs instruire autorizat'])[j],
       'BUC', ((i * 3719 + j * 5231) % 9973) / 1000.0 + 0.001, ((i * 7919 + j * 104729) % 999983) / 10000.0 + 0.0001,
       (array[21, 11, 5, 0])[(i + j) % 4 + 1]
  from generate_series(1, 12) i, generate_series(1, 4) j;
)");
    const QString folder = dir.path() + "/";
    auto& w = form<TfrmClientFacturiInterne_pg>();
    for (const QString program : {"ASID", "DATPRINT", "FPRINT"}) {
        pos(program, folder);
        int corrected = 0;
        for (int i = 1; i <= 12; ++i) {
            const QString nr = QStringLiteral("BF%1").arg(i, 2, 10, QLatin1Char('0'));
            SCOPED_TRACE((program + " " + nr).toStdString());
            const Decimal total =
                db().scalar("select round(val_mon, 2) from doc where tip_doc = 'FactCI' and nr_doc = :n",
                            {{"n", Value(nr)}})
                    .asDecimal();
            w.show({QDate(2026, 12, 1), "FactCI", nr}, OpenMode::Modeless);
            ASSERT_TRUE(w.runMenuItem("Relistare BonCasa "));
            const RegisterReceipt r =
                program == "ASID" ? readBonTxt(read(folder + "BON.txt")) : readCasaTxt(read(folder + "casa.txt"));
            EXPECT_EQ(r.sales, 4);
            EXPECT_EQ(r.total, total);
            if (program == "ASID") EXPECT_EQ(r.announced, total);
            EXPECT_LE(r.corrections, 1);
            corrected += r.corrections;
        }
        // the fixture meets the fault: most invoices need the correction
        EXPECT_GE(corrected, 6);
    }
    EXPECT_EQ(ledgerViolations(db()), QStringList());
}

TEST_F(ReceiptTest, TheReceiptAndItsCollectionAreDeleted) {
    const auto receipt = [&](const QString& nr) {
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs) "
                         "values ('2026-12-01', 'B_CasaF', :n, qir_emitent(), 'GAMA LOGISTIC SRL', 'Lei', 1)",
                         {{"n", Value(nr)}});
        db().execCommand("insert into doc_fin (data_doc_com, tip_doc_com, nr_doc_com, data_doc_fin, tip_doc_fin, "
                         "nr_doc_fin, val_fin, val_com) values ('2026-12-01', 'FactCI', 'EF000001', '2026-12-01', "
                         "'B_CasaF', :n, 100, 100)",
                         {{"n", Value(nr)}});
    };
    const auto count = [&](const char* sql) { return db().scalar(sql).asInt(); };
    receipt("BCF1");
    auto& w = open();
    dialogs.answers.enqueue(false);
    w.runMenuItem("Stergere B_CasaF");
    EXPECT_EQ(count("select count(*) from doc where tip_doc = 'B_CasaF' and nr_doc = 'BCF1'"), 1);
    dialogs.answers.enqueue(true);
    w.runMenuItem("Stergere B_CasaF");
    EXPECT_EQ(count("select count(*) from doc where tip_doc = 'B_CasaF' and nr_doc = 'BCF1'"), 0);
    EXPECT_EQ(count("select count(*) from doc_fin where nr_doc_com = 'EF000001' and tip_doc_fin = 'B_CasaF'"), 0);
    EXPECT_EQ(dialogs.lastMessage(), "Gata!");

    receipt("BCF2");
    w.runMenuItem("Stergere Incasare prin Bon Casa");
    EXPECT_EQ(count("select count(*) from doc where tip_doc = 'B_CasaF' and nr_doc = 'BCF2'"), 0);
    EXPECT_EQ(count("select count(*) from doc_fin where nr_doc_com = 'EF000001' and tip_doc_fin = 'B_CasaF'"), 0);
    EXPECT_EQ(dialogs.lastMessage(), "S-a sters incasarea prin B_CasaF");
}

} // namespace
