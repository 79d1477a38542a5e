// The invoice's smaller generations: a transport order invoiced to its
// consignee (only the open, not cancelled orders addressed to the invoice's
// partner are offered; an order is invoiced once, also by two operators at
// once), the commission percentage applied to the prices (cancel puts it
// back to 0, a second application is refused), and the NIVARO IATA supplier
// invoice (once per client invoice). The ledger check ends every test.
#include "documents/DocFixture.h"
#include "invoices/FacturaTransportComision.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "support/SessionWait.h"
#include "support/PickRoad.h"
#include "support/WindowFixture.h"
#include <QLineEdit>
#include <QLocale>
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::test;

namespace {

// The same day is written again as text in the raw SQL ('2026-11-20') and in the expected messages
// (20.11.2026), so a change here has to be carried into those strings.
const QDate kZi(2026, 11, 20);
// Both the consignee of T1, T3, T4 and M1 and the partner of F1 and F2. That match is what lets an
// order be offered for the invoice.
const QString kClient = QStringLiteral("GAMA LOGISTIC SRL");

// Each test starts from five transport orders and two invoices without lines, all inserted by SQL.
// The tests then drive either the invoice window or the database function directly, and read the
// outcome back from the tables rather than from the window.
class TransportCommissionTest : public WindowTest<DocDbTest> {
protected:
    // The base set-up runs first because the rows below go in through its connection. The articles
    // come before the orders, whose lines name 'Transport rutier'.
    void SetUp() override {
        WindowTest::SetUp();
        ensureArticles(db(), {"Transport rutier", "Bilet avion"});
        // transport orders: ordered by MICRO, to be delivered to GAMA (T1, in EUR),
        // one to another consignee, one closed, one cancelled, one of another kind
        order("T1", "Transport TIR", kClient, "EUR", "5", {});
        // Each of the next four orders fails one condition: T2 has another consignee, T3 is
        // closed, T4 is cancelled and M1 is of another kind. If T1 alone is offered, all four
        // conditions hold; dropping one of these orders would leave its condition unchecked.
        order("T2", "Transport TIR", "MICRO IMPEX SRL", "Lei", "1", {});
        order("T3", "Transport TIR", kClient, "Lei", "1", "data_inchidere");
        order("T4", "Transport TIR", kClient, "Lei", "1", "data_anulare");
        order("M1", "Marfa", kClient, "Lei", "1", {});
        // Two invoices, because F2 has to ask for an order that F1 already holds. They must stay
        // without lines, since generation is refused on an invoice that has some.
        invoice("F1");
        invoice("F2");
    }
    // closedBy is the name of the date column to fill, data_inchidere or data_anulare; an empty
    // string leaves the order open. The ordering partner is fixed as MICRO, so only destinatar can
    // tie an order to the client.
    void order(const QString& nr, const QString& fel, const QString& destinatar, const QString& moneda,
               const QString& curs, const QString& closedBy) {
        // The rate arrives as text and is cast in the SQL, so no binary floating point value comes
        // between the test and the numeric column.
        db().execCommand(
            "insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, destinatar, moneda, curs, tip_doc_fel) "
            "values (:d, 'Cmd_F', :n, 'QIR', 'MICRO IMPEX SRL', :dest, :m, :c::numeric, :fel)",
            {{"d", Value(kZi)},
             {"n", Value(nr)},
             {"dest", Value(destinatar)},
             {"m", Value(moneda)},
             {"c", Value(curs)},
             {"fel", Value(fel)}});
        // The prices are picked for the conversion: at rate 5 they become 5.5 and 50.25, and the
        // VAT on 2 x 50.25 is 21.105, exactly half way between two bani.
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values "
                         "(:d, 'Cmd_F', :n, 'Transport rutier', 'BUC', 250, 1.1, 21), (:d, 'Cmd_F', :n, 'Articol "
                         "test', 'BUC', 2, 10.05, 21)",
                         {{"d", Value(kZi)}, {"n", Value(nr)}});
        // A column name cannot be a bound parameter, so it is put into the text; it comes only
        // from the literals in SetUp. The values stay bound.
        if (!closedBy.isEmpty())
            db().execCommand(
                QStringLiteral("update doc set %1 = :d where tip_doc = 'Cmd_F' and nr_doc = :n").arg(closedBy),
                {{"d", Value(kZi)}, {"n", Value(nr)}});
    }
    void invoice(const QString& nr) {
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel) "
                         "values (:d, 'FactCI', :n, 'QIR', :p, 'Lei', 1, 'Intern')",
                         {{"d", Value(kZi)}, {"n", Value(nr)}, {"p", Value(kClient)}});
    }
    // A second call within a test finds the window visible already and only moves it to the other
    // invoice.
    TfrmClientFacturiInterne_pg& editor(const QString& nr) {
        auto& w = form<TfrmClientFacturiInterne_pg>();
        if (!w.isVisible()) w.showForm();
        w.show({kZi, "FactCI", nr}, OpenMode::Modeless);
        return w;
    }
    // Gives the saved lines as one text in scv order, for example "Bilet avion 2 x 93 <- -", where
    // the last dash means no source order. trim_scale drops trailing zeros, so 5.50 reads 5.5.
    // With no lines string_agg gives null, which the tests expect to read as an empty string.
    QString lines(const QString& nr) {
        return db()
            .scalar("select string_agg(articol || ' ' || trim_scale(cant) || ' x ' || trim_scale(pret) || ' <- ' || "
                    "coalesce(nr_doc_initial, '-'), '; ' order by scv) from doc_poz "
                    "where tip_doc = 'FactCI' and nr_doc = :n",
                    {{"n", Value(nr)}})
            .asString();
    }
};

TEST_F(TransportCommissionTest, ATransportOrderIsInvoicedToItsConsigneeOnce) {
    auto& w = editor("F1");
    QStringList offered;
    // Runs in place of the operator when the source picker opens. It stays registered for the
    // whole test, so the later attempt on F2 would pick T1 as well.
    lists[win::TfrmSursa_doc_baza] = [&](Form& f) {
        auto& p = static_cast<TfrmSursa_doc_baza&>(f);
        offered.clear();
        Dataset& ds = p.dsSursa();
        // The whole list is read before a row is chosen, so the test sees what was left out and
        // not only that T1 could be found.
        for (ds.first(); !ds.eof(); ds.next()) offered << ds.value("nr_doc").asString();
        return test::chooseRow("nr_doc", "T1")(f);
    };
    w.generareFactura("din ComenziTransport");
    EXPECT_EQ(offered, QStringList{"T1"});
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
    // the order's lines at its prices in lei (rate 5), each pointing at its line; the order as base
    EXPECT_EQ(lines("F1"), "Transport rutier 250 x 5.5 <- T1; Articol test 2 x 50.25 <- T1");
    // Rounding the half ban up instead would give 1785.36, so this total also fixes the rounding
    // rule.
    EXPECT_EQ(db().scalar("select nr_doc_baza || ' ' || val_mon::numeric(20,2) from doc where tip_doc = 'FactCI' and "
                          "nr_doc = 'F1'")
                  .asString()
                  .toStdString(),
              "T1 1785.35"); // 1375 + 288.75 VAT, 100.50 + 21.10 VAT (half a ban to the even)
    // The link between the invoice and its source order is kept in doc_creare too, and must be
    // there exactly once.
    EXPECT_EQ(db().scalar("select count(*) from doc_creare where nr_doc = 'F1' and nr_doc_sursa = 'T1'").asInt64(), 1);
    // an invoice with lines: refused before the picker
    modalsShown.clear();
    // F1 has lines from the first run. The list of shown windows was emptied just before, so
    // finding it empty afterwards proves that the picker did not open.
    w.generareFactura("din ComenziTransport");
    EXPECT_EQ(dialogs.takeLastMessage(), "Stergeti pozitiile facturii si reluati generarea!");
    EXPECT_TRUE(modalsShown.isEmpty());
    // the order invoiced already: refused with the invoice that has it
    auto& w2 = editor("F2");
    // F2 has no lines and so passes the check that stopped F1; what refuses it is the order being
    // used already. It must be left without lines.
    w2.generareFactura("din ComenziTransport");
    EXPECT_EQ(dialogs.takeLastMessage(), "Documentul Cmd_F T1 din 20.11.2026 este deja facturat in F1!");
    EXPECT_EQ(lines("F2"), "");
}

TEST_F(TransportCommissionTest, TwoOperatorsInvoicingOneOrderGetOneInvoiceAndOneRefusal) {
    // Two sessions of their own play the operators, while the fixture's connection stays free to
    // watch them.
    auto holder = newConnection();
    auto other = newConnection();
    // Read before the thread starts, because from then on the connection is busy with the blocked
    // call.
    const int otherPid = backendPid(*other);
    const QString sql =
        "select o_gen_generare_factci_din_cmd_f_transport('2026-11-20', 'Cmd_F', 'T1', '2026-11-20', 'FactCI', :f)";
    // The open transaction keeps the first call's locks after it returns. Without it the call
    // would commit at once and the second would have nothing to wait for.
    holder->execCommand("begin");
    holder->exec(sql, {{"f", Value("F1")}});
    SessionThread second([&] { other->exec(sql, {{"f", Value("F2")}}); });
    // The second call has to be seen waiting before the commit; otherwise the test would only show
    // two calls made one after the other.
    EXPECT_TRUE(waitsForLock(db(), otherPid, second.finished()));
    holder->execCommand("commit");
    // Holds the error text of the second call, or nothing if it succeeded, hence the assert before
    // it is dereferenced.
    const std::optional<QString> err = second.join();
    ASSERT_TRUE(err.has_value());
    EXPECT_EQ(*err, "Documentul Cmd_F T1 din 20.11.2026 este deja facturat in F1!");
    EXPECT_EQ(lines("F2"), "");
    // The order has two lines, so two means invoiced once; four would mean twice.
    EXPECT_EQ(db().scalar("select count(*) from doc_poz where tip_doc = 'FactCI' and nr_doc_initial = 'T1'").asInt64(),
              2);
}

TEST_F(TransportCommissionTest, TheCommissionLowersThePricesOnceAndACancelLeavesNothing) {
    // The 10 on this article is the percentage the window is expected to propose. The upsert makes
    // it hold whether or not the article exists already.
    db().execCommand("insert into articol (articol, um, proc_tva, proc_comision_la_vinzare_romania) "
                     "values ('Comision', 'BUC', 24, 10) on conflict (articol) do update set proc_tva = 24, "
                     "proc_comision_la_vinzare_romania = 10");
    // At 7 % the first price gives a round 93, while 33.35 x 0.93 = 31.0155 needs rounding to
    // 31.02.
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values "
                     "(:d, 'FactCI', 'F1', 'Bilet avion', 'BUC', 2, 100, 21), (:d, 'FactCI', 'F1', 'Bilet avion', "
                     "'BUC', 1, 33.35, 21)",
                     {{"d", Value(kZi)}});
    auto& w = editor("F1");
    QString proposed;
    QString typed;
    int answer = QDialog::Rejected;
    // One handler serves both the cancelled and the confirmed run: typed and answer are captured
    // by reference and changed between them. The proposal is read before the box is overwritten.
    lists[win::TfrmClientDiscount_pg] = [&](Form& f) {
        auto* applied = f.findChild<QLineEdit*>("edProcDiscountAplicat");
        if (!applied) return int(QDialog::Rejected);
        proposed = applied->text();
        applied->setText(typed);
        return answer;
    };
    // Reads the percentage from the database, so it shows what was saved and not what the window
    // displays.
    auto applied = [&] {
        return db()
            .scalar("select trim_scale(proc_discount_aplicat) from doc where tip_doc = 'FactCI' and nr_doc = 'F1'")
            .asString();
    };
    // cancelled: the article's 10 % proposed, then back to 0, prices unchanged
    ASSERT_TRUE(w.runMenuItem("Comision in %"));
    // Compared as numbers, so the way the box formats 10 does not matter.
    EXPECT_EQ(Decimal::parse(proposed), Decimal(10));
    EXPECT_EQ(applied(), "0");
    EXPECT_EQ(lines("F1"), "Bilet avion 2 x 100 <- -; Bilet avion 1 x 33.35 <- -");
    // confirmed with 7 %: the prices lowered (2 decimals, half to even), the totals follow
    typed = "7";
    answer = QDialog::Accepted;
    ASSERT_TRUE(w.runMenuItem("Comision in %"));
    EXPECT_EQ(applied(), "7");
    EXPECT_EQ(lines("F1"), "Bilet avion 2 x 93 <- -; Bilet avion 1 x 31.02 <- -");
    // The goods value without VAT: 2 x 93 + 31.02 = 217.02.
    EXPECT_EQ(db().scalar("select val_mon_marfa::numeric(20,2) from doc where tip_doc = 'FactCI' and nr_doc = 'F1'")
                  .asString(),
              "217.02");
    // a second time: refused, nothing asked
    modalsShown.clear();
    // runMenuItem gives true here although the action is refused; the refusal is seen only in the
    // message.
    ASSERT_TRUE(w.runMenuItem("Comision in %"));
    EXPECT_EQ(dialogs.takeLastMessage(),
              "Exista comision aplicat de 7 % ! Folositi functia de revenire la pret initial!");
    EXPECT_TRUE(modalsShown.isEmpty());
    // applied again by the database from the initial prices: the same prices
    db().scalar("select o_fact_comision_tap_aplicat('20.11.2026', 'FactCI', 'F1')");
    // Working from the already lowered prices would give 86.49 and 28.85, so equal lines prove
    // that the initial prices are the base.
    EXPECT_EQ(lines("F1"), "Bilet avion 2 x 93 <- -; Bilet avion 1 x 31.02 <- -");
    // a percentage outside 0..100 and a date that is no date are refused
    db().execCommand("update doc set proc_discount_aplicat = 120 where tip_doc = 'FactCI' and nr_doc = 'F1'");
    // The stored 120 is still there for the second date, yet the date is what gets reported, so
    // the date is checked before the percentage.
    for (const auto& [date, text] : std::initializer_list<std::pair<const char*, const char*>>{
             {"20.11.2026", "Procentul de comision trebuie sa fie intre 0 si 100!"},
             {"2026-13-45", "Data facturii nu este valida (zz.ll.aaaa): 2026-13-45"}}) {
        try {
            db().scalar("select o_fact_comision_tap_aplicat(:d, 'FactCI', 'F1')", {{"d", Value(date)}});
            ADD_FAILURE() << "accepted " << date;
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), text);
        }
    }
}

TEST_F(TransportCommissionTest, TheNivaroSupplierInvoiceMirrorsTheClientInvoiceOnce) {
    auto& w = editor("F1");
    // no lines: refused before the database is asked
    ASSERT_TRUE(w.runMenuItem("Generare factura NIVARO IATA"));
    EXPECT_EQ(dialogs.takeLastMessage(), "Pentru a genera factura furnizor, factura client trebuie sa aiba pozitii!");
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values "
                     "(:d, 'FactCI', 'F1', 'Bilet avion', 'BUC', 3, 412.5, 0)",
                     {{"d", Value(kZi)}});
    // The line was inserted behind the window's back; showing the same key again makes the editor
    // load it.
    w.show(w.key(), OpenMode::Modeless);
    // no supplier configured: the database's text, then the failure
    ASSERT_TRUE(w.runMenuItem("Generare factura NIVARO IATA"));
    // Only the last two messages are compared, and their order matters: the reason first, then the
    // outcome.
    EXPECT_EQ(dialogs.messages.mid(dialogs.messages.size() - 2),
              QStringList({"Furnizorul biletelor NIVARO IATA nu este configurat (config_nivaro_iata)!",
                           "Nu s-a generat factura furnizor."}));
    db().execCommand("insert into config_nivaro_iata (furnizor) values ('MICRO IMPEX SRL')");
    dialogs.messages.clear();
    ASSERT_TRUE(w.runMenuItem("Generare factura NIVARO IATA"));
    // This message writes the date in the locale's short format, so the expected text is built the
    // same way. The database's own messages use dd.mm.yyyy whatever the locale.
    EXPECT_EQ(dialogs.messages,
              QStringList{"S-a generat factura furnizor Nr: F1/" + QLocale().toString(kZi, QLocale::ShortFormat)});
    // The supplier invoice takes the client invoice's number and differs by its type, so both are
    // called F1.
    const Result f =
        db().exec("select partener, val_mon, nr_doc_baza from doc where tip_doc = 'FactFI' and nr_doc = 'F1'");
    ASSERT_EQ(f.rowCount(), 1);
    EXPECT_EQ(f.value(0, "partener").asString(), "MICRO IMPEX SRL");
    EXPECT_EQ(f.value(0, "val_mon").asDecimal(),
              db().scalar("select val_mon from doc where tip_doc = 'FactCI' and nr_doc = 'F1'").asDecimal());
    EXPECT_EQ(f.value(0, "nr_doc_baza").asString(), "F1");
    // a second time: refused
    dialogs.messages.clear();
    ASSERT_TRUE(w.runMenuItem("Generare factura NIVARO IATA"));
    // The first run's message was cleared, so this is the full output of the second run.
    EXPECT_EQ(dialogs.messages,
              QStringList({"Factura furnizor F1 din 20.11.2026 a fost deja generata din aceasta factura!",
                           "Nu s-a generat factura furnizor."}));
    EXPECT_EQ(db().scalar("select count(*) from doc where tip_doc = 'FactFI' and nr_doc = 'F1'").asInt64(), 1);
}

TEST_F(TransportCommissionTest, TwoOperatorsAskingTheSupplierInvoiceGetOneAndOneRefusal) {
    db().execCommand("insert into config_nivaro_iata (furnizor) values ('MICRO IMPEX SRL')");
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values "
                     "(:d, 'FactCI', 'F1', 'Bilet avion', 'BUC', 1, 99, 0)",
                     {{"d", Value(kZi)}});
    auto holder = newConnection();
    auto other = newConnection();
    const int otherPid = backendPid(*other);
    // Both sessions send the identical request for the same client invoice, so whichever comes
    // second has to be refused.
    const QString sql = "select o_import_nivaro_iata('QIR', '2026-11-20', 'FactCI', 'F1')";
    holder->execCommand("begin");
    holder->exec(sql);
    SessionThread second([&] { other->exec(sql); });
    // As with the orders, the wait must be observed while the first transaction is open, before
    // its commit lets the second call go on.
    EXPECT_TRUE(waitsForLock(db(), otherPid, second.finished()));
    holder->execCommand("commit");
    const std::optional<QString> err = second.join();
    ASSERT_TRUE(err.has_value());
    EXPECT_EQ(*err, "Factura furnizor F1 din 20.11.2026 a fost deja generata din aceasta factura!");
    EXPECT_EQ(db().scalar("select count(*) from doc where tip_doc = 'FactFI'  and nr_doc = 'F1'").asInt64(), 1);
}

} // namespace
