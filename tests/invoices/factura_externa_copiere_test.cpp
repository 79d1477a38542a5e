// The export invoice's copy and storno link, from its " Menu": the copy asks
// date and number (the source's proposed), writes header and lines at once
// (a taken key writes nothing), keeps the dialog's defaults when it gives no
// number; the storno link is for red invoices only. The ledger check ends
// each test.
#include "documents/DocFixture.h"
#include "invoices/FacturaWindows.h"
#include "invoices/FrmClientFacturiExterne.h"
#include "support/LedgerCheck.h"
#include "support/RowCompare.h"
#include "support/SessionWait.h"
#include "support/WindowFixture.h"
#include <QDialog>
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::test;

namespace {

class ExportInvoiceCopyTest : public WindowTest<DocDbTest> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        db().execScript(R"(
insert into moneda (moneda) values ('EUR') on conflict do nothing;
insert into partener (partener) values ('Client Extern') on conflict do nothing;
insert into emitent (emitent) values ('ALTUL') on conflict do nothing;
)");
        // the rates of the source's day, the copy's and today (a copy is at the rate of its own date)
        db().execCommand("insert into curs (data_curs, moneda, curs_bnr) values (:s, 'EUR', 4.975), "
                         "(:t, 'EUR', 4.9801), (current_date, 'EUR', 4.9802) on conflict do nothing",
                         {{"s", Value(source)}, {"t", Value(target)}});
        db().execCommand(
            "insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel, "
            "termeni_livrare, conts_doc, conta_doc, da_nu_emis_calculator, obs_txt, data_anulare) "
            "values (:d, 'FactCE', 'E1', 'ALTUL', 'ALTUL', 'Client Extern', 'EUR', 4.975, 'Extern', 'FCA', "
            "'4111', '4111.EUR', false, 'nu se copiaza', null)",
            {{"d", Value(source)}});
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, lot) "
                         "values (:d, 'FactCE', 'E1', 1, 'A', 'BUC', 2, 10, 0, 'L7'), "
                         "(:d, 'FactCE', 'E1', 3, 'B', 'BUC', -1, 12.5, 0, null)",
                         {{"d", Value(source)}});
    }
    const QDate source = QDate::currentDate().addDays(-3);
    const QDate target = QDate::currentDate().addDays(-1);

    TfrmClientFacturiExterne& onSource() {
        auto& w = form<TfrmClientFacturiExterne>();
        w.show({source, "FactCE", "E1"}, OpenMode::Modeless);
        return w;
    }
    // The copy dialog answered with (data, nr); what it proposed is kept.
    void answerCopy(const QDate& data, const QString& nr, int answer = QDialog::Accepted) {
        lists[QStringLiteral("TfrmClientFactCopE")] = [=, this](Form& f) {
            auto& d = static_cast<TfrmClientFactCopE&>(f);
            proposed = d.dsCop().asString("nr_doc") + " " + d.dsCop().asDate("data_doc").toString(Qt::ISODate);
            d.dsCop().setValue("data_doc", data);
            d.dsCop().setValue("nr_doc", nr);
            return answer;
        };
    }
    long long invoices() { return db().scalar("select count(*) from doc where tip_doc = 'FactCE'").asInt64(); }
    void expectLedger() {
        const QStringList v = ledgerViolations(db());
        EXPECT_TRUE(v.isEmpty()) << v.join("\n").toStdString();
    }
    QString proposed;
};

TEST_F(ExportInvoiceCopyTest, CopyWritesHeaderAndLinesUnderTheNumberAsked) {
    auto& w = onSource();
    answerCopy(target, "E2");
    EXPECT_TRUE(w.runMenuItem("Copiere factura"));
    EXPECT_EQ(proposed, "E1 " + source.toString(Qt::ISODate));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
    // the editor on the copy
    ASSERT_TRUE(w.hasDocument());
    EXPECT_EQ(w.key().nrDoc, "E2");
    EXPECT_EQ(w.key().dataDoc, target);
    const Result h =
        db().exec("select emitent, operator, partener, moneda, curs, termeni_livrare, conts_doc, conta_doc, obs_txt, "
                  "data_listare::date as listare, data_scadenta, val_mon, (select val_mon from doc where nr_doc = 'E1' "
                  "and tip_doc = 'FactCE') as val_sursa from doc where tip_doc = 'FactCE' and nr_doc = 'E2'");
    ASSERT_EQ(h.rowCount(), 1);
    EXPECT_EQ(h.value(0, "emitent").asString(), "QIR"); // the copying operator's
    EXPECT_EQ(h.value(0, "operator").asString(), "QIR");
    EXPECT_EQ(h.value(0, "partener").asString() + " " + h.value(0, "moneda").asString() + " " +
                  h.value(0, "termeni_livrare").asString() + " " + h.value(0, "conta_doc").asString(),
              "Client Extern EUR FCA 4111.EUR");
    EXPECT_EQ(h.value(0, "curs").asDecimal(), Decimal::parse("4.9801")); // the rate of its own date
    EXPECT_TRUE(h.value(0, "obs_txt").isNull()); // not among the copied columns
    EXPECT_EQ(h.value(0, "listare").asDate(), target); // issued by computer: listed on its date
    EXPECT_EQ(h.value(0, "data_scadenta").asDate(), QDate::currentDate());
    // the totals the lines make: the source's own
    EXPECT_EQ(h.value(0, "val_mon").asDecimal(), h.value(0, "val_sursa").asDecimal());
    EXPECT_EQ(h.value(0, "val_mon").asDecimal(), Decimal::parse("7.5"));
    const Result l = db().exec("select scv, articol, cant, pret, lot from doc_poz "
                               "where tip_doc = 'FactCE' and nr_doc = 'E2' order by scv");
    ASSERT_EQ(l.rowCount(), 2);
    EXPECT_EQ(l.value(0, "scv").asInt(), 1);
    EXPECT_EQ(l.value(0, "lot").asString(), "L7");
    EXPECT_EQ(l.value(1, "scv").asInt(), 3);
    EXPECT_EQ(l.value(1, "cant").asDecimal(), Decimal(-1)); // quantities keep their sign
    EXPECT_EQ(l.value(1, "pret").asDecimal(), Decimal::parse("12.5"));
    expectLedger();
}

// The copy's header is the source's in every column but those a new invoice
// renews (key, stamps, the copying operator, listing and due date, the rate
// of its date, totals kept by the lines): the VAT journal and customs marks
// go with it.
TEST_F(ExportInvoiceCopyTest, TheCopysHeaderIsTheSourcesButForWhatANewInvoiceRenews) {
    db().execCommand("update doc set da_nu_jurnal_tva = true, da_nu_dvi = true where tip_doc = 'FactCE' and "
                     "nr_doc = 'E1'");
    auto& w = onSource();
    answerCopy(target, "E2");
    ASSERT_TRUE(w.runMenuItem("Copiere factura"));
    const QMap<QString, QString> diff = differingColumns(db(), "doc", "tip_doc = 'FactCE' and nr_doc = 'E1'",
                                                         "tip_doc = 'FactCE' and nr_doc = 'E2'");
    EXPECT_EQ(diff.keys(), QStringList({"curs", "data_doc", "data_emitere", "data_listare", "data_scadenta",
                                        "doc_id", "emitent", "nr_doc", "obs_txt", "operator"}))
        << describe(diff).toStdString();
    expectLedger();
}

TEST_F(ExportInvoiceCopyTest, ProposedNumberUnchangedIsRefusedAndWritesNothing) {
    auto& w = onSource();
    const long long before = invoices();
    answerCopy(source, "E1");
    EXPECT_TRUE(w.runMenuItem("Copiere factura"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.takeLastMessage(), "Factura FactCE E1 din " + source.toString("dd.MM.yyyy") + " exista deja");
    EXPECT_EQ(invoices(), before);
    EXPECT_EQ(db().scalar("select count(*) from doc_poz where tip_doc = 'FactCE'").asInt64(), 2);
    EXPECT_EQ(w.key().nrDoc, "E1"); // the editor stays on the source
    expectLedger();
}

// Confirmed without a number: told so, and copied as a new invoice of today
// with the next number; cancelled: the same, silently.
TEST_F(ExportInvoiceCopyTest, NoNumberFromTheDialogKeepsTheNewInvoiceDefaults) {
    struct Case {
        QString nr;
        int answer;
        QStringList messages;
    };
    const Case cases[] = {{"", QDialog::Accepted, {"Data/Numar Factura necompletat"}}, {"E9", QDialog::Rejected, {}}};
    for (const Case& c : cases) {
        auto& w = onSource();
        dialogs.messages.clear();
        const long long before = invoices();
        answerCopy(target, c.nr, c.answer);
        EXPECT_TRUE(w.runMenuItem("Copiere factura"));
        EXPECT_EQ(dialogs.messages, c.messages) << c.answer;
        EXPECT_EQ(invoices(), before + 1) << c.answer;
        ASSERT_TRUE(w.hasDocument());
        EXPECT_EQ(w.key().dataDoc, QDate::currentDate()) << c.answer;
        EXPECT_NE(w.key().nrDoc, "E1");
        EXPECT_NE(w.key().nrDoc, "E9");
        EXPECT_EQ(db().scalar("select count(*) from doc_poz where tip_doc = 'FactCE' and nr_doc = :n",
                              {{"n", Value(w.key().nrDoc)}})
                      .asInt64(),
                  2);
    }
    expectLedger();
}

TEST_F(ExportInvoiceCopyTest, CopyOfAMissingOrOtherKindOfSourceIsRefused) {
    const long long before = invoices();
    const QString sql = "select o_fact_copiere_factce(:d, 'E5', :s, :n, 'QIR', null)";
    for (const char* nr : {"E404", ""}) {
        try {
            db().exec(sql, {{"d", Value(target)}, {"s", Value(source)}, {"n", Value(QString::fromLatin1(nr))}});
            ADD_FAILURE() << "copied " << nr;
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().startsWith("Factura FactCE ")) << e.message().toStdString();
        }
    }
    try {
        db().exec("select o_fact_copiere_factce(:d, '', :s, 'E1', 'QIR', null)",
                  {{"d", Value(target)}, {"s", Value(source)}});
        ADD_FAILURE() << "copied without a number";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Data/Numar Factura necompletat");
    }
    EXPECT_EQ(invoices(), before);
    expectLedger();
}

// Two operators copying to one number: the second waits for the first and
// is refused with the text once the first commits; one copy.
TEST_F(ExportInvoiceCopyTest, TwoOperatorsCopyingToOneNumberGetOneCopyAndOneRefusal) {
    auto holder = newConnection();
    auto other = newConnection();
    const int otherPid = backendPid(*other);
    const QString sql = "select o_fact_copiere_factce(:d, 'E2', :s, 'E1', 'QIR', null)";
    const Params p{{"d", Value(target)}, {"s", Value(source)}};
    const long long before = invoices();
    holder->execCommand("begin");
    holder->exec(sql, p);
    SessionThread second([&] { other->exec(sql, p); });
    EXPECT_TRUE(waitsForLock(db(), otherPid, second.finished()));
    holder->execCommand("commit");
    const std::optional<QString> err = second.join();
    ASSERT_TRUE(err.has_value());
    EXPECT_EQ(*err, "Factura FactCE E2 din " + target.toString("dd.MM.yyyy") + " exista deja");
    EXPECT_EQ(invoices(), before + 1);
    EXPECT_EQ(db().scalar("select count(*) from doc_poz where tip_doc = 'FactCE' and nr_doc = 'E2'").asInt64(), 2);
    expectLedger();
}

TEST_F(ExportInvoiceCopyTest, OnlyARedInvoiceOpensTheStornoLinks) {
    auto& w = onSource();
    EXPECT_TRUE(w.runMenuItem("Diminueaza"));
    EXPECT_EQ(dialogs.takeLastMessage(), "Trebuie sa fiti pe o factura in rosu ! Doar facturile in rosu diminueaza!");
    EXPECT_TRUE(modalsShown.isEmpty()) << modalsShown.join(", ").toStdString();
    db().execCommand("update doc_poz set cant = -cant where tip_doc = 'FactCE' and nr_doc = 'E1' and scv = 1");
    w.refreshHeader();
    EXPECT_TRUE(w.runMenuItem("Diminueaza"));
    EXPECT_EQ(modalsShown, QStringList{win::TfrmDoc_Dimin_pg.className()});
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
    expectLedger();
}

} // namespace
