// "Bon Casa DUDE": the invoice's fiscal receipt through the printer driver's
// exchange folder (a fake driver on a thread answering the request files):
// the receipt printed, its B_CasaF collection and the printed mark written;
// a refused connection, a refused script (cancelled on the printer) and a
// silent driver write nothing; the refusals before the printer is asked;
// two operators on one invoice get one receipt and one refusal.
#include "documents/DocFixture.h"
#include "invoices/FacturaBonFiscal.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "support/FakeFiscalDevice.h"
#include "support/LedgerCheck.h"
#include "support/MoneyLedger.h"
#include "support/ScopedEnv.h"
#include "support/SessionWait.h"
#include "support/WindowFixture.h"
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::test;

namespace {

// Drives the editor's menu item "Bon Casa DUDE" from end to end against a test database and a fake
// printer. A run goes from the editor to the amount dialog, answered by a handler in lists, then
// through request files in a temporary folder to the fake device, and back into the database as a
// collection and a printed mark. The tests judge a run by the messages shown, the requests the
// device received and the text from state(). Some also call the database functions directly, to
// show that the rules hold without the client.
const QDate kData(2026, 12, 1);
const QString kNr = QStringLiteral("EF000002"); // 2051.10 lei, nothing collected

// Prepares one printer and one scripted amount dialog for the tests. The exchange folder is a
// fresh temporary directory for each test, so no request file passes from one test to another.
class FiscalReceiptTest : public WindowTest<DocDbTest> {
protected:
    QTemporaryDir folder;
    ScopedEnv env;
    // The dialog handler reads typed and answer when the dialog opens, so a test may change them
    // at any moment before it runs the menu item.
    QString typed = QStringLiteral("1000");
    int answer = QDialog::Accepted;

    // The base SetUp comes first because the lines after it use the database and the window
    // support it prepares.
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        env.set("QIR_CASA_FISCALA_TIMEOUT", "60"); // the silent device's cases set 1
        // The port 3 and the speed 115200 come back in the first line of the request, and the
        // folder is the one the fake device watches; the two must agree or no request would be
        // answered.
        db().execCommand("insert into pos_anaf (pos, rs232_nr_com, rs232_baods, director_schimb) "
                         "values ('CASA1', 3, 115200, :f)",
                         {{"f", Value(folder.path())}});
        // The issuer has to point at the printer's row, otherwise the run stops with the message
        // that it has no fiscal printer.
        db().execCommand("update emitent set cod_casier_pos = 'CASA1' where emitent = 'QIR'");
        // Stands in for the operator: fills in the amount and closes the dialog with answer. A
        // test that assigns another handler to this key replaces this one for the rest of that
        // test.
        lists[win::TfrmIncasareBCasaF_DUDE_pg] = [this](Form& f) {
            static_cast<TfrmIncasareBCasaF_DUDE_pg&>(f).edValoare->setText(typed);
            return answer;
        };
    }
    // Opens the invoice by its full key: date, type and number. The form is shown only when it
    // isn't visible yet, so a test may call this again to move on to another invoice.
    TfrmClientFacturiInterne_pg& editor(const QString& nr = kNr) {
        auto& w = form<TfrmClientFacturiInterne_pg>();
        if (!w.isVisible()) w.showForm();
        w.show({kData, "FactCI", nr}, OpenMode::Modeless);
        return w;
    }
    // Sums up the invoice in one string: the date in data_inchidere, a space, then its B_CasaF
    // collections as number=amount. A dash replaces a missing part, so "- -" means neither mark
    // nor collection, and a printed receipt of 1000 lei gives today's date followed by "
    // 000123=1000.00". The total of no rows is null in SQL, which is why the second part needs its
    // own coalesce.
    QString state(const QString& nr = kNr) {
        return db()
            .scalar("select coalesce(d.data_inchidere::text, '-') || ' ' || "
                    "coalesce((select string_agg(f.nr_doc_fin || '=' || f.val_com::numeric(20,2), ',') "
                    "from doc_fin f where f.data_doc_com = d.data_doc and f.tip_doc_com = d.tip_doc "
                    "and f.nr_doc_com = d.nr_doc and f.tip_doc_fin = 'B_CasaF'), '-') "
                    "from doc d where d.data_doc = '2026-12-01' and d.tip_doc = 'FactCI' and d.nr_doc = :n",
                    {{"n", Value(nr)}})
            .asString();
    }
    QString today() const { return QDate::currentDate().toString(Qt::ISODate); }
    // The database's refusal of a statement, or empty.
    static QString refusalOf(Connection& c, const QString& sql) {
        // A statement that succeeds returns an empty text, so a comparison with the expected
        // refusal fails.
        try {
            c.exec(sql);
            return {};
        } catch (const DbError& e) {
            // Codes starting with QR mark the refusals raised on purpose. Without this check a
            // mistake in the SQL itself could pass for a refusal wherever only the presence of an
            // error mattered.
            EXPECT_TRUE(e.sqlState().startsWith("QR")) << e.message().toStdString();
            return e.message();
        }
    }
};

TEST_F(FiscalReceiptTest, ThePrintedReceiptIsRecordedAsTheInvoicesCollection) {
    FakeFiscalDevice device(folder.path());
    // The answer's second field is the receipt number, recorded without its trailing space as
    // 000123. The third field, 2051.10, differs from the typed 1000 on purpose of the check below:
    // the collection must hold the typed amount.
    device.setMode(FakeFiscalDevice::Mode::Answer, "0,000123 ,2051.10");
    auto& w = editor();
    ASSERT_TRUE(w.runMenuItem("Bon Casa DUDE"));
    EXPECT_EQ(dialogs.messages, QStringList{"S-a listat bonul."});
    EXPECT_EQ(state(), today() + " 000123=1000.00");
    const Result b = db().exec("select partener, moneda, val_mon, emitent, jurnal, procedura_import, data_doc from doc "
                               "where tip_doc = 'B_CasaF' and nr_doc = '000123'");
    ASSERT_EQ(b.rowCount(), 1);
    EXPECT_EQ(b.value(0, "partener").asString(), "GAMA LOGISTIC SRL");
    EXPECT_EQ(b.value(0, "val_mon").asDecimal(), Decimal(1000));
    EXPECT_EQ(b.value(0, "procedura_import").asString(), "BCasaDudeFactura");
    // The collection carries the day of printing, not the invoice's date of 2026-12-01.
    EXPECT_EQ(b.value(0, "data_doc").asDate(), QDate::currentDate());
    // the rest to collect follows the collection
    EXPECT_EQ(db().scalar("select o_boncasa_dude_rest(d) from doc d where tip_doc = 'FactCI' and nr_doc = 'EF000002'")
                  .asDecimal(),
              Decimal::parse("1051.10"));
    // the request: the serial transport, the script with the four lines and the cash
    ASSERT_EQ(device.requests().size(), 1);
    const QString req = device.requests().first();
    // The connection line must precede the script, and both the port and the speed come from the
    // printer's row written in SetUp.
    EXPECT_TRUE(req.startsWith("TRANSPORT=1;COM=3;BAUD=115200\r\nSCRIPT\r\n048_receipt_Fiscal_Open"))
        << req.toStdString();
    EXPECT_EQ(req.count("049_receipt_Sale"), 4);
    EXPECT_TRUE(req.contains("049_receipt_Sale\tSuport metalic SM-40\t")) << req.toStdString();
    // The payment is the typed amount, while the subtotal below it is still the whole invoice: all
    // four lines are on the receipt even when only part of the money is taken.
    EXPECT_TRUE(req.contains("053_receipt_Payment\t0\t1000.00\r\n"));
    EXPECT_TRUE(req.contains("051_receipt_Subtotal\t2051.10\r\n"));
    // An exchange that ends well leaves neither the request nor the answer behind in the folder.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    // a second receipt is refused before the printer is asked
    dialogs.messages.clear();
    EXPECT_FALSE(w.runMenuItem("Bon Casa DUDE"));
    EXPECT_EQ(dialogs.messages, QStringList{"Bonul a mai fost listat! Nu se mai poate lista!"});
    // The count is still 1 from the first receipt, which proves that the second run never reached
    // the device.
    EXPECT_EQ(device.requests().size(), 1);
}

// With 0 typed the run still succeeds and sets the printed mark, so state() gives today's date and
// a dash. The script must then have no payment line of type 0, not even one with a zero amount.
TEST_F(FiscalReceiptTest, AZeroAmountPrintsAndMarksWithoutACollection) {
    FakeFiscalDevice device(folder.path());
    device.setMode(FakeFiscalDevice::Mode::Answer, "0,77");
    typed = "0";
    auto& w = editor();
    ASSERT_TRUE(w.runMenuItem("Bon Casa DUDE"));
    EXPECT_EQ(state(), today() + " -");
    EXPECT_EQ(db().scalar("select count(*) from doc where tip_doc = 'B_CasaF'").asInt64(), 0);
    EXPECT_FALSE(device.requests().first().contains("053_receipt_Payment\t0\t"));
}

// Covers the four ways an exchange can fail. A cancellation is expected only where the device had
// already taken the script: one for the refused script and one for the taken request left without
// an answer, none for a refused connection or a request still lying in the folder.
TEST_F(FiscalReceiptTest, APrinterThatRefusesOrStaysSilentWritesNothing) {
    FakeFiscalDevice device(folder.path());
    auto& w = editor();
    using M = FakeFiscalDevice::Mode;
    struct Case {
        M mode;
        QString text, message;
        int cancellations;
    };
    for (const Case& c :
         {Case{M::RefuseConnection, "Port COM3 ocupat", "Eroare conectare casa: Port COM3 ocupat", 0},
          Case{M::RefuseScript, "Lipsa hartie", "Eroare casa: Lipsa hartie", 1},
          Case{M::LeaveUntaken, {}, "Casa de marcat nu a raspuns in 1 secunde. Bonul nu a fost inregistrat.", 0},
          Case{
              M::TakeAndStaySilent, {}, "Casa de marcat nu a raspuns in 1 secunde. Bonul nu a fost inregistrat.", 1}}) {
        SCOPED_TRACE(c.message.toStdString());
        device.setMode(c.mode, c.text);
        const bool silent = c.mode == M::LeaveUntaken || c.mode == M::TakeAndStaySilent;
        // The silent cases have to wait out the whole limit, so it drops to 1 second, the number
        // their message quotes. The answering cases get 60, so that a slow machine isn't mistaken
        // for a silent printer.
        env.set("QIR_CASA_FISCALA_TIMEOUT", silent ? "1" : "60");
        // The counts must start again for each case: the third expects no cancellation right after
        // the second caused one.
        device.clear();
        dialogs.messages.clear();
        EXPECT_FALSE(w.runMenuItem("Bon Casa DUDE"));
        EXPECT_EQ(dialogs.messages, QStringList{c.message});
        EXPECT_EQ(device.cancellations(), c.cancellations);
        // The same invoice serves all the cases, so a failure that left a mark or a collection
        // would also spoil the next one.
        EXPECT_EQ(state(), "- -");
        // a request not taken was withdrawn: the folder is empty
        EXPECT_TRUE(QDir(folder.path()).entryList({"*.cmd", "*.tmp"}, QDir::Files).isEmpty());
    }
    EXPECT_EQ(db().scalar("select count(*) from doc where tip_doc = 'B_CasaF'").asInt64(), 0);
}

// Each case breaks one condition and expects its own message. The device is never cleared here, so
// the empty request list at the end speaks for all the cases and for the cancelled dialog
// together.
TEST_F(FiscalReceiptTest, RefusalsComeBeforeThePrinterIsAsked) {
    FakeFiscalDevice device(folder.path());
    auto& w = editor();
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QString message;
    };
    // The first amount is one ban above the 2051.10 left to collect, the smallest excess that must
    // be refused. A negative amount gets the same message, while text that is no number is quoted
    // back.
    const QList<Case> cases{
        {"amount above the rest", [&] { typed = "2051.11"; },
         "Valoarea pentru BCasa_F este mai mare decat restul de incasat! "},
        {"negative amount", [&] { typed = "-1"; }, "Valoarea pentru BCasa_F este mai mare decat restul de incasat! "},
        {"not a number", [&] { typed = "o mie"; }, "Valoarea pentru BCasa_F nu este un numar: o mie"},
        {"no printer", [&] { db().execCommand("update emitent set cod_casier_pos = null where emitent = 'QIR'"); },
         "Acest emitent nu are casa de marcat asociata."},
        {"no transport", [&] { db().execCommand("update pos_anaf set rs232_nr_com = 0, rs232_baods = 0"); },
         "Nu exista protocol de comunicatie\rsetat pentru casa de marcat."},
        {"no exchange folder", [&] { db().execCommand("update pos_anaf set director_schimb = '/nu/exista/casa'"); },
         "Folderul de schimb al casei de marcat /nu/exista/casa nu exista."},
        {"not listed", [&] { db().execCommand("update config_qir set da_nu_verif_pret_la_listare_factura = true"); },
         "Factura nu a fost listata!"},
        {"not discharged",
         [&] { db().execCommand("update config_qir set da_nu_verif_stoc_la_listare_factura = true"); },
         "Factura nu a fost scazuta din stoc!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Everything a case may have changed is put back first, since the cases share one database
        // and one editor; a leftover from an earlier case would bring the wrong message.
        typed = "100";
        db().execCommand("update emitent set cod_casier_pos = 'CASA1' where emitent = 'QIR'");
        db().execCommand("update pos_anaf set rs232_nr_com = 3, rs232_baods = 115200, director_schimb = :f",
                         {{"f", Value(folder.path())}});
        // With both settings off an invoice neither listed nor discharged may still get a receipt.
        // The last two cases turn on one setting each to bring out its refusal.
        db().execCommand("update config_qir set da_nu_verif_pret_la_listare_factura = false, "
                         "da_nu_verif_stoc_la_listare_factura = false");
        // Must run after the resets above, which would otherwise undo what the case prepares.
        c.prepare();
        dialogs.messages.clear();
        EXPECT_FALSE(w.runMenuItem("Bon Casa DUDE"));
        EXPECT_EQ(dialogs.messages, QStringList{c.message});
        EXPECT_EQ(state(), "- -");
    }
    // a cancelled dialog: nothing asked, nothing shown
    db().execCommand("update config_qir set da_nu_verif_stoc_la_listare_factura = false");
    // Cancelling is the operator's choice and not a failure, so the menu item returns true, unlike
    // the refusals above.
    answer = QDialog::Rejected;
    dialogs.messages.clear();
    EXPECT_TRUE(w.runMenuItem("Bon Casa DUDE"));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(device.requests().isEmpty());
}

// The printer charges each sale as its price with VAT (to the ban) times its
// quantity: lei invoices with 3-decimal quantities, 4-decimal prices and
// four VAT rates, printed through the editor, each come out of the printer
// with the invoice's total, paid in full (a correction on the subtotal
// where the sales alone would differ).
TEST_F(FiscalReceiptTest, ThePrintersTotalIsTheInvoicesTotal) {
    // Builds invoices BF01 to BF12 with four lines each; the remainders spread the values and the
    // small additions keep quantities and prices above zero. As j takes four consecutive values,
    // each invoice meets all four VAT rates. For i = 1 and j = 1 the quantity is 8.951, the price
    // 11.2649 and the rate 5. With VAT the price rounds to 11.83, so the printer charges 105.89,
    // while the unrounded price would give 105.87.
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, tip_doc_fel, emitent, operator, partener, moneda, curs)
select '2026-12-01', 'FactCI', 'BF' || lpad(i::text, 2, '0'), 'Intern', 'QIR', 'QIR', 'GAMA LOGISTIC SRL', 'Lei', 1
  from generate_series(1, 12) i;
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva)
select '2026-12-01', 'FactCI', 'BF' || lpad(i::text, 2, '0'), j,
       (array['Suport metalic SM-40', 'Ghid tehnic montaj', 'Deseuri feroase', 'Curs instruire autorizat'])[j],
       'BUC', ((i * 3719 + j * 5231) % 9973) / 1000.0 + 0.001, ((i * 7919 + j * 104729) % 999983) / 10000.0 + 0.0001,
       (array[21, 11, 5, 0])[(i + j) % 4 + 1]
  from generate_series(1, 12) i, generate_series(1, 4) j;
)");
    FakeFiscalDevice device(folder.path());
    int corrected = 0;
    for (int i = 1; i <= 12; ++i) {
        // Padded to two digits to match the numbers made by lpad in the script above.
        const QString nr = QStringLiteral("BF%1").arg(i, 2, 10, QLatin1Char('0'));
        SCOPED_TRACE(nr.toStdString());
        // The insert gave no val_mon, so the total read here is the one the database worked out
        // from the lines.
        const Decimal total =
            db().scalar("select val_mon from doc where tip_doc = 'FactCI' and nr_doc = :n", {{"n", Value(nr)}})
                .asDecimal();
        // Typing the whole total, rounded to the ban, is what makes the receipt paid in full.
        typed = total.rounded(2).toString();
        device.clear();
        // Each invoice gets its own receipt number, 701 to 712, so that a collection can be
        // matched to its invoice in state().
        device.setMode(FakeFiscalDevice::Mode::Answer, QStringLiteral("0,%1").arg(700 + i));
        auto& w = editor(nr);
        dialogs.messages.clear();
        ASSERT_TRUE(w.runMenuItem("Bon Casa DUDE"));
        ASSERT_EQ(device.requests().size(), 1);
        // Adds up the request's script into sales, corrections, total and payment, so the
        // comparison rests on what was sent to the printer and not on the amounts the client
        // believes it sent.
        const auto receipt = FakeFiscalDevice::receipt(device.requests().first());
        EXPECT_EQ(receipt.sales, 4);
        EXPECT_EQ(receipt.total, total.rounded(2));
        EXPECT_EQ(receipt.paid, total.rounded(2));
        // One correction on the subtotal at the most: the whole difference has to be settled at
        // once.
        EXPECT_LE(receipt.corrections, 1);
        corrected += receipt.corrections;
        EXPECT_EQ(state(nr), today() + QStringLiteral(" %1=%2").arg(700 + i).arg(total.rounded(2).toString()));
    }
    // the fixture meets the fault: most invoices need the correction
    EXPECT_GE(corrected, 6);
    EXPECT_EQ(ledgerViolations(db()), QStringList());
}

// The receipt and its B_CasaF collection are in lei: an invoice in EUR is
// refused before the amount is asked, and by the database whatever the
// client sends (its currency amount is never recorded as lei paid).
TEST_F(FiscalReceiptTest, AnInvoiceInACurrencyIsRefused) {
    FakeFiscalDevice device(folder.path());
    device.setMode(FakeFiscalDevice::Mode::Answer, "0,000124");
    db().execCommand("update doc set moneda = 'EUR', curs = 5.0921 "
                     "where data_doc = '2026-12-01' and tip_doc = 'FactCI' and nr_doc = 'EF000002'");
    // Read after the change of currency, so the later comparison shows only what the refused
    // attempts did to the rest.
    const Decimal restBefore = db().scalar("select o_boncasa_dude_rest(d) from doc d where tip_doc = 'FactCI' "
                                           "and nr_doc = 'EF000002'")
                                   .asDecimal();
    bool asked = false;
    // Records whether the dialog opened. It accepts, so if the refusal came too late the run would
    // go on and the checks below would notice it.
    lists[win::TfrmIncasareBCasaF_DUDE_pg] = [&](Form&) {
        asked = true;
        return int(QDialog::Accepted);
    };
    auto& w = editor();
    EXPECT_FALSE(w.runMenuItem("Bon Casa DUDE"));
    EXPECT_EQ(dialogs.messages, QStringList{"Bonul fiscal se emite numai pentru facturi in Lei!"});
    EXPECT_FALSE(asked);
    EXPECT_TRUE(device.requests().isEmpty());
    // Calls the database directly, past the client's own check: both the locking and the recording
    // function must refuse by themselves.
    for (const char* sql : {"select o_boncasa_dude_blocare('2026-12-01', 'FactCI', 'EF000002', 100)",
                            "select o_boncasa_dude_inregistrare('2026-12-01', 'FactCI', 'EF000002', 100, '51', "
                            "'QIR', null)"}) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(refusalOf(db(), sql), "Bonul fiscal se emite numai pentru facturi in Lei!");
    }
    EXPECT_EQ(state(), "- -");
    EXPECT_EQ(db().scalar("select o_boncasa_dude_rest(d) from doc d where tip_doc = 'FactCI' and nr_doc = 'EF000002'")
                  .asDecimal(),
              restBefore);
    // the same invoice in lei prints
    db().execCommand("update doc set moneda = 'Lei', curs = 1 "
                     "where data_doc = '2026-12-01' and tip_doc = 'FactCI' and nr_doc = 'EF000002'");
    // The handler that only recorded the opening is still in place, so the one that types an
    // amount has to be put back before printing.
    lists[win::TfrmIncasareBCasaF_DUDE_pg] = [this](Form& f) {
        static_cast<TfrmIncasareBCasaF_DUDE_pg&>(f).edValoare->setText(typed);
        return answer;
    };
    dialogs.messages.clear();
    EXPECT_TRUE(w.runMenuItem("Bon Casa DUDE"));
    // The number 000124 was set on the device at the start and is used only now, by the one run
    // that reached it.
    EXPECT_EQ(state(), today() + " 000124=1000.00");
    EXPECT_EQ(ledgerViolations(db()), QStringList());
}

// A reverse-charge invoice owes its value without the VAT, while the
// printer's total is the sum of the prices with their VAT: no receipt,
// refused before the amount is asked, and by the database whatever the
// client sends (no B_CasaF collection, no printed mark).
TEST_F(FiscalReceiptTest, AReverseChargeInvoiceGetsNoReceipt) {
    FakeFiscalDevice device(folder.path());
    device.setMode(FakeFiscalDevice::Mode::Answer, "0,000125");
    db().execCommand("update doc set tip_doc_fel = 'Taxare Inversa' "
                     "where data_doc = '2026-12-01' and tip_doc = 'FactCI' and nr_doc = 'EF000002'");
    // Queries the database at each call, so the value before the attempts can be compared with the
    // value after them.
    const auto rest = [this] {
        return db()
            .scalar("select o_boncasa_dude_rest(d) from doc d where tip_doc = 'FactCI' and nr_doc = 'EF000002'")
            .asDecimal();
    };
    const Decimal restBefore = rest();
    // Stops the test if the change of type did not take the VAT out of the rest; the refusals
    // below would then prove nothing about reverse charge.
    ASSERT_EQ(restBefore, Decimal::parse("1710.00")); // 2051.10 less its VAT 341.10
    bool asked = false;
    lists[win::TfrmIncasareBCasaF_DUDE_pg] = [&](Form&) {
        asked = true;
        return int(QDialog::Accepted);
    };
    auto& w = editor();
    EXPECT_FALSE(w.runMenuItem("Bon Casa DUDE"));
    EXPECT_EQ(dialogs.messages, QStringList{"Bonul fiscal nu se emite pentru facturi cu taxare inversa!"});
    EXPECT_FALSE(asked);
    EXPECT_TRUE(device.requests().isEmpty());
    // The amount 1710 equals the rest, so the refusal cannot come from too large a sum. Recording
    // is tried with 0 as well, because a zero amount makes no collection but would still set the
    // printed mark.
    for (const char* sql : {"select o_boncasa_dude_blocare('2026-12-01', 'FactCI', 'EF000002', 1710)",
                            "select o_boncasa_datecs_dude('2026-12-01', 'FactCI', 'EF000002', 1710)",
                            "select o_boncasa_dude_inregistrare('2026-12-01', 'FactCI', 'EF000002', 1710, '53', "
                            "'QIR', null)",
                            "select o_boncasa_dude_inregistrare('2026-12-01', 'FactCI', 'EF000002', 0, '53', "
                            "'QIR', null)"}) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(refusalOf(db(), sql), "Bonul fiscal nu se emite pentru facturi cu taxare inversa!");
    }
    EXPECT_EQ(state(), "- -");
    EXPECT_EQ(rest(), restBefore);
    EXPECT_EQ(moneyViolations(db()), QStringList());
    EXPECT_EQ(ledgerViolations(db()), QStringList());
}

// A cancelled invoice owes nothing and gets no receipt: refused before the
// amount is asked, and by the database whatever the client sends.
TEST_F(FiscalReceiptTest, ACancelledInvoiceGetsNoReceipt) {
    FakeFiscalDevice device(folder.path());
    // Cancelled directly in the table, before the editor opens the invoice.
    db().execCommand("update doc set data_anulare = localtimestamp "
                     "where data_doc = '2026-12-01' and tip_doc = 'FactCI' and nr_doc = 'EF000002'");
    bool asked = false;
    lists[win::TfrmIncasareBCasaF_DUDE_pg] = [&](Form&) {
        asked = true;
        return int(QDialog::Accepted);
    };
    auto& w = editor();
    EXPECT_FALSE(w.runMenuItem("Bon Casa DUDE"));
    EXPECT_EQ(dialogs.messages, QStringList{"Factura este anulata !"});
    EXPECT_FALSE(asked);
    EXPECT_TRUE(device.requests().isEmpty());
    // Zero is tried next to 100 since it would leave no collection, only the printed mark. The
    // database's message names the document and differs from the one the editor shows.
    for (const char* amount : {"0", "100"})
        EXPECT_EQ(refusalOf(db(), QString("select o_boncasa_dude_inregistrare('2026-12-01', 'FactCI', 'EF000002', %1, "
                                          "'52', 'QIR', null)")
                                      .arg(amount)),
                  "Documentul FactCI EF000002 din 01.12.2026 este anulat: nu se mai incaseaza!")
            << amount;
    EXPECT_EQ(state(), "- -");
    // The rest is zero although nothing was collected, because the cancellation itself ends the
    // debt.
    EXPECT_EQ(db().scalar("select o_boncasa_dude_rest(d) from doc d where tip_doc = 'FactCI' and nr_doc = 'EF000002'")
                  .asDecimal(),
              Decimal(0));
    EXPECT_EQ(ledgerViolations(db()), QStringList());
}

// Plays two operators with two connections, while a third, db(), watches. The first locks the
// invoice and records receipt 41 without committing; the second must wait for it and then be
// refused.
TEST_F(FiscalReceiptTest, TwoOperatorsOnOneInvoiceGetOneReceiptAndOneRefusal) {
    auto holder = newConnection();
    auto other = newConnection();
    // Read before the thread starts, since from then on the connection belongs to the thread until
    // it is joined.
    const int otherPid = backendPid(*other);
    const char* lock = "select o_boncasa_dude_blocare('2026-12-01', 'FactCI', 'EF000002', 500)";
    // The open transaction keeps the lock: without it each statement would commit by itself and
    // the second operator would find nothing to wait for.
    holder->execCommand("begin");
    holder->exec(lock);
    holder->exec("select o_boncasa_dude_inregistrare('2026-12-01', 'FactCI', 'EF000002', 500, '41', 'QIR', null)");
    SessionThread second([&] {
        other->execCommand("begin");
        other->exec(lock);
        other->exec("select o_boncasa_dude_inregistrare('2026-12-01', 'FactCI', 'EF000002', 500, '42', 'QIR', null)");
        other->execCommand("commit");
    });
    // Has to be confirmed before the first operator commits; otherwise the second might arrive
    // after the commit and the test would pass without the two ever meeting.
    EXPECT_TRUE(waitsForLock(db(), otherPid, second.finished()));
    holder->execCommand("commit");
    const std::optional<QString> err = second.join();
    // The refusal left the second transaction aborted and its commit was never reached, so it is
    // closed here.
    other->execCommand("rollback");
    ASSERT_TRUE(err.has_value());
    EXPECT_EQ(*err, "Bonul a mai fost listat! Nu se mai poate lista!");
    // Only receipt 41 remains; number 42 left no trace.
    EXPECT_EQ(state(), today() + " 41=500.00");
}

} // namespace
