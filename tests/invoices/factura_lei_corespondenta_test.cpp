// The lei counterpart of an export invoice, from the export editor's labels:
// refused before the accounting date, the number asked (a cancel writes
// nothing, an empty number is refused), the internal invoice in lei written
// by the database with the export invoice's lines at its rate and the
// export invoice as its base, a second issue refused; the lookup lists it and
// opens it in the internal invoice editor. The ledger check ends the test.
#include "documents/DocFixture.h"
#include "invoices/ExportInvoiceLei.h"
#include "invoices/FrmClientFacturiExterne.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "support/SessionWait.h"
#include "support/WindowFixture.h"
#include <QDialog>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::test;

namespace {

class ExportLeiTest : public WindowTest<DocDbTest> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        db().execScript(R"(
insert into moneda (moneda) values ('EUR') on conflict do nothing;
insert into partener (partener) values ('Client Extern') on conflict do nothing;
)");
        db().execCommand(
            "insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel) "
            "values (:d, 'FactCE', 'E1', 'QIR', 'QIR', 'Client Extern', 'EUR', 4.975, 'Extern')",
            {{"d", Value(day)}});
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values "
                         "(:d, 'FactCE', 'E1', 'A', 'BUC', 2, 10, 0), (:d, 'FactCE', 'E1', 'B', 'BUC', 1, 12.5, 0)",
                         {{"d", Value(day)}});
    }
    const QDate day = QDate::currentDate();
    long long counterparts() {
        return db().scalar("select count(*) from doc where tip_doc_baza = 'FactCE' and nr_doc_baza = 'E1'").asInt64();
    }
};

TEST_F(ExportLeiTest, CounterpartInLeiIssuedOnceAndFoundAgain) {
    auto& editor = form<TfrmClientFacturiExterne>();
    editor.show({day, "FactCE", "E1"}, OpenMode::Modeless);

    // a day before the accounting date: refused
    ts.profile().gDataCOContabilitate = day.addDays(1);
    EXPECT_TRUE(editor.runCommand(" Generare Lei"));
    EXPECT_EQ(dialogs.takeLastMessage(), "Operatiune refuzata! Data Document anterioara datei contabilitatii");
    EXPECT_TRUE(modalsShown.isEmpty());
    // on the accounting date itself: the number proposed; a cancel writes nothing
    ts.profile().gDataCOContabilitate = day;
    QString proposed, typed;
    int answer = QDialog::Rejected;
    lists[win::TfrmEmitFactLei.className()] = [&](Form& f) {
        auto& d = static_cast<TfrmEmitFactLei&>(f);
        proposed = d.nr->text();
        d.nr->setText(typed);
        return answer;
    };
    EXPECT_TRUE(editor.runCommand(" Generare Lei"));
    EXPECT_FALSE(proposed.isEmpty());
    EXPECT_EQ(counterparts(), 0);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
    // an empty number
    answer = QDialog::Accepted;
    EXPECT_TRUE(editor.runCommand(" Generare Lei"));
    EXPECT_EQ(dialogs.takeLastMessage(), "Numar Factura Lei Necompletat");
    EXPECT_EQ(counterparts(), 0);
    // issued: lei, the export invoice as its base, the lines at the invoice's rate
    typed = "L-1";
    EXPECT_TRUE(editor.runCommand(" Generare Lei"));
    EXPECT_EQ(dialogs.takeLastMessage(), "S-a generat Factura in Lei L-1");
    const Result h =
        db().exec("select tip_doc, moneda, curs, partener, tip_doc_fel, data_doc_baza, nr_doc_baza, val_mon "
                  "from doc where tip_doc = 'FactCI' and nr_doc = 'L-1'");
    ASSERT_EQ(h.rowCount(), 1);
    EXPECT_EQ(h.value(0, "moneda").asString(), "Lei");
    EXPECT_EQ(h.value(0, "curs").asDecimal(), Decimal(1));
    EXPECT_EQ(h.value(0, "partener").asString(), "Client Extern");
    EXPECT_EQ(h.value(0, "tip_doc_fel").asString(), "Extern");
    EXPECT_EQ(h.value(0, "data_doc_baza").asDate(), day);
    EXPECT_EQ(h.value(0, "nr_doc_baza").asString(), "E1");
    EXPECT_EQ(h.value(0, "val_mon").asDecimal(), Decimal::parse("161.69")); // 2 x 49.75 + 62.1875 (62.19)
    const Result l = db().exec("select articol, cant, pret, nr_doc_initial from doc_poz "
                               "where tip_doc = 'FactCI' and nr_doc = 'L-1' order by scv");
    ASSERT_EQ(l.rowCount(), 2);
    EXPECT_EQ(l.value(0, "articol").asString() + " " + l.value(0, "pret").asDecimal().normalized().toString(),
              "A 49.75");
    EXPECT_EQ(l.value(1, "articol").asString() + " " + l.value(1, "pret").asDecimal().normalized().toString(),
              "B 62.1875");
    EXPECT_EQ(l.value(0, "nr_doc_initial").asString(), "E1");
    // a second issue is refused before the number is asked
    modalsShown.clear();
    EXPECT_TRUE(editor.runCommand(" Generare Lei"));
    EXPECT_EQ(dialogs.takeLastMessage(), "Aceasta Factura are deja Corespondenta in Lei !");
    EXPECT_TRUE(modalsShown.isEmpty()) << modalsShown.join(", ").toStdString();
    EXPECT_EQ(counterparts(), 1);

    // the lookup lists it; its button opens it in the internal invoice editor
    int rows = -1;
    lists[win::TfrmFactLeiCoresp.className()] = [&](Form& f) {
        auto& c = static_cast<TfrmFactLeiCoresp&>(f);
        rows = c.dsDoc_LookUp().recordCount();
        c.vizualizare();
        return int(QDialog::Rejected);
    };
    EXPECT_TRUE(editor.runCommand(" FactLeiCoresp"));
    EXPECT_EQ(rows, 1);
    auto& internal = form<TfrmClientFacturiInterne>();
    ASSERT_TRUE(internal.hasDocument());
    EXPECT_EQ(internal.key().tipDoc + " " + internal.key().nrDoc, "FactCI L-1");
}

// Two operators issuing the counterpart of one export invoice: the export
// invoice is locked first, the second waits and is refused; one counterpart.
TEST_F(ExportLeiTest, TwoOperatorsIssuingTheCounterpartGetOneAndOneRefusal) {
    auto holder = newConnection();
    auto other = newConnection();
    const int otherPid = backendPid(*other);
    const QString sql =
        "select o_cl_gen_factci_din_factce(:d, 'FactCI', :n, 'QIR', 'QIR', :d, 'FactCE', 'E1', 'Extern', "
        "'Client Extern')";
    holder->execCommand("begin");
    holder->exec(sql, {{"d", Value(day)}, {"n", Value("L-1")}});
    SessionThread second([&] { other->exec(sql, {{"d", Value(day)}, {"n", Value("L-2")}}); });
    EXPECT_TRUE(waitsForLock(db(), otherPid, second.finished()));
    holder->execCommand("commit");
    const std::optional<QString> err = second.join();
    ASSERT_TRUE(err.has_value());
    EXPECT_EQ(*err, "Aceasta Factura are deja Corespondenta in Lei !");
    EXPECT_EQ(counterparts(), 1);
}

} // namespace
