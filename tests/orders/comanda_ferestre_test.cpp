// The order's side windows: the client's credit position computed by the
// database (checked by hand on a table of invoices, notes and collections),
// the stock and price checks of an order, and the discount lists the order
// picks from. The windows are driven from the order editor as the operator
// does; the database tests end with the ledger check.
#include "app/door/Pick.h"
#include "app/door/WindowKeys.h"
#include "app/families/CodeListWindow.h"
#include "documents/DocFixture.h"
#include "invoices/FrmClientFacturiInterneAdrLivrare.h"
#include "orders/FrmCmd_C.h"
#include "orders/checks/FrmVerificariDoc.h"
#include "orders/copy/FrmCopiereComanda.h"
#include "orders/credit/FrmInformatiiCreditare.h"
#include "orders/discount/FrmDiscountCmd_C.h"
#include "orders/delivery/FrmLocatiiLivrare.h"
#include "orders/lookups/FrmListeComenzi.h"
#include "orders/responsibilities/FrmResponsabilitati.h"
#include "orders/stock/FrmStocComanda.h"
#include "support/FakeDialogs.h"
#include "support/OperatorSteps.h"
#include "support/PickRoad.h"
#include "support/SessionWait.h"
#include "support/TestSession.h"
#include "support/WindowFixture.h"
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::test;

namespace {

// Seeds one warehouse, a few articles and two clients, then lets tests write documents straight in
// SQL and compare what the database computes with figures worked out by hand. Tests that need only
// the database use this fixture directly; those that drive the order editor use the derived one,
// which adds a session, recorded dialogs and scripted answers for modal windows. The helpers build
// on each other: documents are stored first, then collected, operated or measured. They find a
// document again by kind and number alone, so a number must be unique within its kind in a test.
class OrderSideDbTest : public DocDbTest {
protected:
    // The base set-up runs first because the inserts need its connection. Each insert ends in "on
    // conflict do nothing": a row that already exists keeps its own price, limit or group, and the
    // figures expected below would then rest on that row instead of on these values.
    void SetUp() override {
        DocDbTest::SetUp();
        // Each article has a part in the checks. Eq A, Eq B and Eq D share the group G1 and so are
        // equivalents, Eq C has a price but no group, and Eq N has no price at all. Cr S is not
        // kept in stock and has no VAT, so it serves as a line of plain value. The second client
        // has neither a limit nor an allowed delay, for the null cases.
        db().execScript(R"(
insert into magazie (magazie, den_magazie) values ('VS1', 'Verificari') on conflict do nothing;
insert into articol (articol, um, proc_tva, da_nu_stocabil, pret_vanz_lei, gr_echivalent_ps) values
  ('Cr S', 'ORA', 0, false, null, null),
  ('Eq A', 'BUC', 19, true, 12, 'G1'), ('Eq B', 'BUC', 19, true, 15, 'G1'), ('Eq D', 'BUC', 19, true, 15, 'G1'),
  ('Eq C', 'BUC', 19, true, 1, null), ('Eq N', 'BUC', 19, true, null, null)
on conflict do nothing;
insert into partener (partener, limita_creditare_la_client, nr_zile_intirz_admise) values
  ('Client Credit', 1000, 10), ('Client Fara Limita', null, null) on conflict do nothing;
)");
    }
    // A document of `partener` dated `zile` days before today, due `scad` days
    // from today (null: no due date), with one line of value `val` (no VAT).
    QString doc(const QString& tip, const QString& nr, const QString& partener, int zile, std::optional<int> scad,
                const QString& val, const QString& moneda = "Lei", const QString& curs = "1") {
        // Dates are computed in SQL from current_date, so the number of days late is the same
        // whichever day the tests run. With zile 40 and scad -30 the document is 40 days old and
        // 30 days overdue. An absent scad is bound as null, and a date plus null is null, which
        // leaves the due date empty.
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, magazie_sursa, moneda, curs, "
                         "data_scadenta) values (current_date - :z::integer, :t, :nr, 'QIR', :p, 'VS1', :m, "
                         ":c::numeric, current_date + :s::integer)",
                         {{"z", Value(zile)},
                          {"t", Value(tip)},
                          {"nr", Value(nr)},
                          {"p", Value(partener)},
                          {"m", Value(moneda)},
                          {"c", Value(curs)},
                          {"s", scad ? Value(*scad) : Value()}});
        // The line takes its key from the header just stored, so it cannot differ from it in date.
        // Quantity 1 and VAT 0 make the line's price the whole value of the document in its own
        // currency.
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                         "select data_doc, tip_doc, nr_doc, 'Cr S', 'ORA', 1, :v::numeric, 0 from doc "
                         "where tip_doc = :t and nr_doc = :nr",
                         {{"t", Value(tip)}, {"nr", Value(nr)}, {"v", Value(val)}});
        return nr;
    }
    // A cash receipt settling `val` of an invoice.
    void collect(const QString& nrFact, const QString& nrChit, const QString& val) {
        // The receipt takes its client from the invoice it settles. The lookup accepts FactCI
        // only: for another kind, or a number not stored yet, the select is empty and nothing is
        // inserted, without an SQL error.
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, val_mon) "
                         "select current_date, 'Ch_INC', :c, 'QIR', partener, 'Lei', 1, :v::numeric from doc "
                         "where tip_doc = 'FactCI' and nr_doc = :f",
                         {{"c", Value(nrChit)}, {"f", Value(nrFact)}, {"v", Value(val)}});
        // This row ties the receipt to the invoice, the receipt in the _fin columns and the
        // invoice in the _com columns. The same amount goes in both values because the receipt is
        // in lei at rate 1 and the invoices collected in these tests are in lei too.
        db().execCommand(
            "insert into doc_fin (data_doc_com, tip_doc_com, nr_doc_com, data_doc_fin, tip_doc_fin, "
            "nr_doc_fin, val_fin, val_com) select f.data_doc, f.tip_doc, f.nr_doc, current_date, "
            "'Ch_INC', :c, :v::numeric, :v::numeric from doc f where f.tip_doc = 'FactCI' and f.nr_doc = :f",
            {{"c", Value(nrChit)}, {"f", Value(nrFact)}, {"v", Value(val)}});
    }
    // Runs the stock operation on a stored document. The date in its key is read from the row, so
    // callers that dated the document relative to today need not work it out. If no document
    // matches, the function is not called at all.
    void operate(const QString& tip, const QString& nr) {
        db().execCommand("select o_stoc_scad(data_doc, tip_doc, nr_doc) from doc where tip_doc = :t and nr_doc = :n",
                         {{"t", Value(tip)}, {"n", Value(nr)}});
    }
    // The credit table: by hand, the client owes
    //   F1 600 - 100 collected = 500, 30 days late (10 allowed: 20 over)
    //   F2 100 EUR at 5 = 500, not due
    //   A1 a listed note not invoiced, 300, dated 2 days ago, no due date
    //   F5 70, the invoice of the note A3 (the note itself is not counted again)
    // and nothing on F3 (collected in full), F4 (cancelled), A2 (not listed):
    // 1370 open, with the order's 400: 1770, 770 over the limit of 1000.
    void creditTable() {
        // F1 carries the delay of the whole table: due 30 days ago with 10 days allowed, it is 20
        // days over. The other documents counted here stay within the 10 days, so settling F1
        // later must bring the days over down to 0.
        doc("FactCI", "F1", "Client Credit", 40, -30, "600");
        collect("F1", "CH1", "100");
        // In a currency, to show that the position adds up lei: 100 EUR at rate 5 adds 500. It
        // falls due in 25 days, so it raises the amount and not the delay.
        doc("FactCE", "F2", "Client Credit", 5, 25, "100", "EUR", "5");
        doc("FactCI", "F3", "Client Credit", 20, -15, "200");
        collect("F3", "CH3", "200");
        doc("FactCI", "F4", "Client Credit", 35, -25, "999");
        // F4 is cancelled only after it is stored with its line, so it has a value that could be
        // counted. Counting it would lift the open 1370 to 2369, which makes a missed cancellation
        // plain in the result.
        db().execCommand("update doc set data_anulare = now() where tip_doc = 'FactCI' and nr_doc = 'F4'");
        doc("AVZ_C", "A1", "Client Credit", 2, std::nullopt, "300");
        doc("AVZ_C", "A2", "Client Credit", 1, std::nullopt, "50");
        doc("AVZ_C", "A3", "Client Credit", 3, std::nullopt, "70");
        for (const char* n : {"A1", "A2", "A3"}) operate("AVZ_C", n);
        // A2 goes through the same stock operation as A1 and A3 but is left out here, so listing
        // is the one step that sets it apart. Its 50 must therefore not appear in the position.
        db().execCommand("update doc set data_listare = now() where tip_doc = 'AVZ_C' and nr_doc in ('A1', 'A3')");
        doc("FactCI", "F5", "Client Credit", 3, 10, "70");
        // Links the invoice F5 to the note A3 it was made from. Both are worth 70 and A3 is
        // listed, so without the link nothing would tell that they are one debt, and the open sum
        // would be 1440 instead of 1370. F5 is looked up by number alone, so no other kind may use
        // that number.
        db().execCommand("select o_gen_link(f.data_doc, f.tip_doc, f.nr_doc, a.data_doc, a.tip_doc, a.nr_doc) "
                         "from doc f, doc a where f.nr_doc = 'F5' and a.nr_doc = 'A3' and a.tip_doc = 'AVZ_C'");
        doc("Cmd_C", "O1", "Client Credit", 0, std::nullopt, "400");
        // another client's debt is not counted
        doc("FactCI", "G1", "Client Fara Limita", 40, -30, "5000");
    }
    // Calls the credit function with the key of a stored document and joins its single row with
    // '|', in the order the function returns its columns. Decimals lose their trailing zeros and a
    // null becomes an empty text, so a client without limits reads "0|30||". Row 0 is read
    // directly, so the document must be stored before the call.
    QString figures(const QString& tip, const QString& nr) {
        const Result r = db().exec(
            "select s.* from doc d, o_gen_sold_creditare(d.data_doc, d.tip_doc, d.nr_doc) s where d.tip_doc = :t "
            "and d.nr_doc = :n",
            {{"t", Value(tip)}, {"n", Value(nr)}});
        QStringList out;
        for (int c = 0; c < r.columnCount(); ++c) {
            const Value v = r.value(0, c);
            out << (v.type() == FieldType::Decimal ? v.asDecimal().normalized().toString() : v.asString());
        }
        return out.join('|');
    }
};

// Checks the totals first, then the rows they are made of, then the effect of a payment. For the
// order the sum is 1370 + 400 - 1000 = 770; for the invoice F1, already within the 1370, it is
// 1370 - 1000 = 370. The delay is 30 - 10 = 20 days in both cases.
TEST_F(OrderSideDbTest, CreditPositionMatchesTheHandComputedTable) {
    creditTable();
    // over the limit | days over | limit | days allowed
    EXPECT_EQ(figures("Cmd_C", "O1"), "770|20|1000|10");
    // for the invoice F1 itself: it is counted once, as an open document
    EXPECT_EQ(figures("FactCI", "F1"), "370|20|1000|10");
    // no limit: nothing over it; no allowed delay: every late day counts
    EXPECT_EQ(figures("FactCI", "G1"), "0|30||");
    // Reads the open documents of the client from the view. The filter takes rows flagged
    // urm_incasare_doc_com only when they are listed, and rows flagged urm_incasare alone without
    // that condition. That is how A2, operated but never listed, stays out while the invoices need
    // no listing date.
    const Result r = db().exec(
        "select nr_doc, trim_scale(val_creditare_client_lei)::text, zile_intirziere from view_doc_com_rest_curent "
        "where partener = 'Client Credit' and ((urm_incasare_doc_com and data_listare is not null) or "
        "(urm_incasare and not urm_incasare_doc_com)) order by data_doc, nr_doc");
    QStringList rows;
    for (int i = 0; i < r.rowCount(); ++i)
        rows << r.value(i, 0).asString() + " " + r.value(i, 1).asString() + " " + r.value(i, 2).asString();
    // The rows come oldest first: 40, 5, 3 and 2 days old. The delay here is the raw one, before
    // the allowed days are taken off. F2 and F5 are not due yet and show 0, while A1 has no due
    // date and shows 2, the days since it was written.
    EXPECT_EQ(rows, (QStringList{"F1 500 30", "F2 500 0", "F5 70 0", "A1 300 2"}));
    // collecting the rest of F1 brings the position down by exactly that
    collect("F1", "CH2", "500");
    // 770 - 500 = 270. The days over fall to 0 as well, because no document left open is more than
    // 10 days late.
    EXPECT_EQ(figures("Cmd_C", "O1"), "270|0|1000|10");
}

// An order counts only what it still has to invoice: once "GenDoc FactCI"
// invoiced it whole, the invoice carries its 400 and the order adds nothing;
// a note of it not listed yet still counts, once.
TEST_F(OrderSideDbTest, CreditPositionCountsAnInvoicedOrderOnce) {
    // Follows the value of an order as it moves to an invoice or a note. At each step the same
    // money must be found in exactly one place, so the expected figures stay equal while the
    // document that carries them changes.
    creditTable();
    doc("Cmd_C", "O2", "Client Credit", 0, std::nullopt, "300");
    // O2 is already stored at this point, yet the position seen from O1 is still 770: only the
    // order asked about adds its value, not the client's other open orders.
    EXPECT_EQ(figures("Cmd_C", "O1"), "770|20|1000|10");
    // Invoices O1 whole. The figure for O1 is 770 before and after, so by itself it would not show
    // that an invoice exists. The figure for O2 does: 1370 + 400 + 300 - 1000 = 1070, where the
    // 400 can only come from the invoice of O1.
    db().scalar("select pnrdoc from o_gen_generare_doc_din_doc_conversie('QIR', current_date, 'Cmd_C', 'O1', null, "
                "current_date, 'FactCI', 'Lei', 'cursBNR', null)");
    // 1370 + the invoice's 400, the order nothing more: 1770
    EXPECT_EQ(figures("Cmd_C", "O1"), "770|20|1000|10");
    // 1770 + O2's 300, not invoiced
    EXPECT_EQ(figures("Cmd_C", "O2"), "1070|20|1000|10");
    // O2 on a note not listed yet: still counted once, through the order
    db().scalar("select pnrdoc from o_gen_generare_doc_din_doc_conversie('QIR', current_date, 'Cmd_C', 'O2', null, "
                "current_date, 'AVZ_C', 'Lei', 'cursBNR', null)");
    EXPECT_EQ(figures("Cmd_C", "O2"), "1070|20|1000|10");
    // listed (and operated): counted as the note, the order adds nothing
    operate("AVZ_C", db().scalar("select nr_doc from doc where tip_doc = 'AVZ_C' and nr_doc_baza = 'O2'").asString());
    // Listing is the step that makes the note count, so here the 300 passes from the order to the
    // note and the result must stay 1070. Counted in both places it would be 1370.
    db().execCommand("update doc set data_listare = now() where tip_doc = 'AVZ_C' and nr_doc_baza = 'O2'");
    EXPECT_EQ(figures("Cmd_C", "O2"), "1070|20|1000|10");
}

// ----------------------------------------------------------------- from the order editor

class OrderSideWindowsTest : public OrderSideDbTest {
protected:
    // The session the windows work with. SetUp configures it from the fixture's settings before a
    // window is opened.
    TestSession ts;
    // Keeps what the windows tell the operator, in separate lists for messages and errors. The
    // lists grow from step to step, so a test clears them before a step whose exact text it
    // compares.
    FakeDialogs dialogs;
    // The scripted operator for modal windows: one answer per window class, keyed by the class
    // name without its namespace. A later entry for the same class replaces the earlier one, and
    // an answer may add the entry for a window that opens from inside it.
    ModalAnswers modals;

    // The database comes up first, then the session is configured and given the issuer QIR, and
    // the modal handler is installed last. All three must be in place before a test opens a
    // window.
    void SetUp() override {
        OrderSideDbTest::SetUp();
        ts.session.configureAll(settings());
        ts.profile().gEmitent = "QIR";
        // Runs in place of showing a modal window. The class name is cut to the part after the
        // last "::", so "qir::TfrmX" is looked up as "TfrmX". A window with no scripted answer is
        // closed as rejected, so an unexpected one counts as cancelled and does not leave the test
        // waiting for an operator.
        Form::setModalHandler([this](Form& f) {
            const QString cls = QString::fromLatin1(f.metaObject()->className()).section("::", -1);
            auto it = modals.find(cls);
            return it == modals.end() ? int(QDialog::Rejected) : (*it)(f);
        });
    }
    // Undoes SetUp in reverse. The handler captures this fixture and is kept outside it, so it
    // must be removed before the fixture goes. The windows are destroyed while the database they
    // read from is still up, and the base tear-down comes last.
    void TearDown() override {
        Form::setModalHandler(nullptr);
        destroyAllForms();
        OrderSideDbTest::TearDown();
    }
    // Brings the order editor up on one order. The editor is shared, so a second call in a test
    // moves the same window, and a reference taken earlier then shows the new order too. The list
    // is loaded from 2026-01-01, so an older order is not found. A failed search is recorded with
    // EXPECT, since ASSERT cannot be used in a function that returns a value.
    TfrmCmd_C& editorOn(const QString& nr) {
        auto& w = form<TfrmCmd_C>();
        if (!w.isVisible()) w.showForm();
        w.openFrom(QDate(2026, 1, 1));
        EXPECT_TRUE(w.header().locate("nr_doc", Value(nr)));
        return w;
    }
    // Turns the chosen fields of every record into '|'-joined texts, with nulls as empty texts and
    // decimals without trailing zeros. The walk moves the cursor and leaves it past the last
    // record, so a caller that needs a current record afterwards must position the dataset again.
    static QStringList rows(Dataset& d, const QStringList& fields) {
        QStringList out;
        for (d.first(); !d.eof(); d.next()) {
            QStringList r;
            for (const QString& f : fields) {
                const Value v = d.value(f);
                r << (v.type() == FieldType::Decimal ? v.asDecimal().normalized().toString() : v.asString());
            }
            out << r.join('|');
        }
        return out;
    }
};

// The credit window stays open beside the editor and is fetched with form, while its detail window
// is modal and is read inside a scripted answer. The figures must be the same four the database
// test computes for this order.
TEST_F(OrderSideWindowsTest, CreditInformationAndItsDetailFromTheOrder) {
    creditTable();
    TfrmCmd_C& w = editorOn("O1");
    EXPECT_TRUE(w.runCommand("LimitaCreditare"));
    auto& c = form<TfrmInformatiiCreditare>();
    ASSERT_TRUE(c.isVisible());
    EXPECT_EQ(c.title(), "Partener Client Credit");
    EXPECT_EQ(
        rows(c.figures(), {"val_depasire", "zile_depasire", "plimita_creditare_la_client", "pnr_zile_intirz_admise"}),
        QStringList{"770|20|1000|10"});
    QStringList detail;
    QString detailTitle;
    // Title and rows are copied out while the detail window is open, because the answer is the
    // only place where the test has hold of it. The comparison then happens after the button click
    // has returned.
    modals[win::TfrmInformatiiCreditareDetaliere.className()] = [&](Form& f) {
        auto& d = static_cast<TfrmInformatiiCreditareDetaliere&>(f);
        detailTitle = d.title();
        detail = rows(d.dataset(), {"nr_doc", "val_creditare_client_lei", "val_mon_lei"});
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(clickButton(c, "Detaliere"));
    EXPECT_EQ(detailTitle, "Rest de incasat pentru Client Credit");
    // The first amount is what is still open, the second the document's full value in lei: F1 has
    // 500 left of 600, and F2 shows its 100 EUR as 500. The open amounts add up to 1370; the
    // order's own 400 belongs to the position but is not a row here.
    EXPECT_EQ(detail, (QStringList{"F1|500|600", "F2|500|500", "F5|70|70", "A1|300|300"}));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("; ").toStdString();
}

TEST_F(OrderSideWindowsTest, StockCheckWithEquivalentsAndPriceCheckAdoptingPolicyPrices) {
    // stock in VS1: 2 Eq A, 7 Eq B, nothing of Eq C
    const QString nir = insertDoc("2026-11-01", "NIR", {}, "VS1");
    db().execCommand(
        "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values "
        "('2026-11-01', 'NIR', :n, 'Eq A', 'BUC', 2, 5, 19), ('2026-11-01', 'NIR', :n, 'Eq B', 'BUC', 7, 5, 19)",
        {{"n", Value(nir)}});
    // The receipt has to be operated for its quantities to count as stock. The check below relies
    // on 2 Eq A and 7 Eq B being available.
    db().scalar("select o_stoc_scad('2026-11-01', 'NIR', :n)", {{"n", Value(nir)}});
    db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, magazie_sursa, moneda, curs) "
                     "values ('2026-11-02', 'Cmd_C', 'V1', 'QIR', 'Client Credit', 'VS1', 'Lei', 1)");
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values "
                     "('2026-11-02', 'Cmd_C', 'V1', 'Eq A', 'BUC', 3, 10, 19), "
                     "('2026-11-02', 'Cmd_C', 'V1', 'Eq C', 'BUC', 1, 1, 19), "
                     "('2026-11-02', 'Cmd_C', 'V1', 'Eq A', 'BUC', 2, 11, 19), "
                     "('2026-11-02', 'Cmd_C', 'V1', 'Eq N', 'BUC', 1, 4, 19), "
                     "('2026-11-02', 'Cmd_C', 'V1', 'Cr S', 'ORA', 1, 9, 0)");
    TfrmCmd_C& w = editorOn("V1");

    QStringList stock, equivalents;
    QString title;
    modals[win::TfrmVerifStocDoc.className()] = [&](Form& f) {
        auto& v = static_cast<TfrmVerifStocDoc&>(f);
        title = v.title();
        // Stock is compared per article and not per line: Eq A needs 3 + 2 = 5, has 2, and so
        // lacks 3.
        stock = rows(v.stock(), {"articol", "cant_doc", "cant_disponibil", "cant_lipsa", "are_echiv"});
        // Reading the rows left the cursor at the end of the stock list. The equivalents belong to
        // the current stock row, so the cursor goes back to the first one, Eq A, before they are
        // read.
        v.stock().first();
        equivalents = rows(v.equivalents(), {"articol", "cant_disponibil"});
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(w.runCommand("VerifStocDoc si Echivalente"));
    EXPECT_EQ(title, "Cmd_C, nr.Doc V1 din 02.11.2026");
    // the service line is not stock; a missing stock row: empty and all missing
    EXPECT_EQ(stock, (QStringList{"Eq A|5|2|3|true", "Eq C|1||1|false", "Eq N|1||1|false"}));
    // The other members of group G1 are offered, without Eq A itself. Eq D was never received and
    // is still listed, with an empty quantity.
    EXPECT_EQ(equivalents, (QStringList{"Eq B|7", "Eq D|"}));

    // prices: Eq A lines at 10 and 11 against 12 (ticked), Eq C at its price
    // (not ticked), Eq N without a policy price; the second Eq A line unticked
    QStringList before, after;
    modals[win::TfrmDocVerificaPret.className()] = [&](Form& f) {
        auto& v = static_cast<TfrmDocVerificaPret&>(f);
        before = rows(v.lines(), {"scv", "pret", "ppret_vanz_fara_tva_lei", "selectat"});
        EXPECT_TRUE(v.lines().locate("scv", Value(3)));
        v.lines().edit();
        v.lines().setValue("selectat", Value(false));
        // The changed tick must be posted before the button is pressed, so that the record is no
        // longer being edited when the selected lines are taken.
        v.lines().post();
        EXPECT_TRUE(clickButton(v, "Modifica preturi la pozitiile selectate"));
        after = rows(v.lines(), {"scv", "pret", "selectat"});
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(w.runCommand("VerificaPret"));
    EXPECT_EQ(before, (QStringList{"1|10|12|true", "2|1|1|false", "3|11|12|true", "4|4||false", "5|9||false"}));
    EXPECT_EQ(after, (QStringList{"1|12|false", "2|1|false", "3|11|true", "4|4|false", "5|9|false"}));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("; ").toStdString();
    // the editor re-read its lines
    ASSERT_TRUE(w.lines().locate("scv", Value(1)));
    EXPECT_EQ(w.lines().value("pret").asDecimal().normalized().toString(), "12");
    // a line without a policy price is refused by its number and nothing changes
    EXPECT_EQ(
        db().scalar("select count(*) from doc_poz where nr_doc = 'V1' and tip_doc = 'Cmd_C' and pret = 12").asString(),
        "1");
    try {
        db().exec("select o_doc_adopta_pret_politica('2026-11-02', 'Cmd_C', 'V1', array[3, 4])");
        ADD_FAILURE() << "accepted a line without a policy price";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Pozitia 4 (Eq N): Articolul nu are pret de vanzare");
    }
    EXPECT_EQ(db().scalar("select trim_scale(pret)::text from doc_poz where nr_doc = 'V1' and scv = 3").asString(),
              "11");
}

// "VerificaPret" on an order in a currency: the policy's 12 lei at the
// order's rate of 7 is 1.714286 EUR (6 decimals, as the line keeps): a line
// at that price is not marked, a line at 2 EUR is and takes 1.714286; a
// document in a currency without a rate is refused by its line.
TEST_F(OrderSideDbTest, PriceCheckComparesAndAdoptsInTheOrdersCurrency) {
    // (VE2 as an order stored before its rate was required)
    storedBeforeTheRateRule("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, magazie_sursa, moneda, "
                            "curs) values ('2026-11-02', 'Cmd_C', 'VE1', 'QIR', 'Client Credit', 'VS1', 'EUR', 7), "
                            "('2026-11-02', 'Cmd_C', 'VE2', 'QIR', 'Client Credit', 'VS1', 'EUR', null)");
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values "
                     "('2026-11-02', 'Cmd_C', 'VE1', 'Eq A', 'BUC', 1, 1.714286, 19), "
                     "('2026-11-02', 'Cmd_C', 'VE1', 'Eq A', 'BUC', 1, 2, 19), "
                     "('2026-11-02', 'Cmd_C', 'VE2', 'Eq A', 'BUC', 1, 2, 19)");
    // Folds the function's rows into one text, "scv|price|selectable" for each line, in scv order.
    // In PostgreSQL joining with || gives null as soon as one part is null, and string_agg skips
    // nulls, so a line with a missing part would vanish from the text.
    auto lines = [&](const QString& nr) {
        return db()
            .scalar("select string_agg(scv || '|' || trim_scale(pret) || '|' || selectabil, ' ' order by scv) "
                    "from o_doc_verifica_pret('2026-11-02', 'Cmd_C', :n)",
                    {{"n", Value(nr)}})
            .asString();
    };
    EXPECT_EQ(lines("VE1"), "1|1.714286|false 2|2|true");
    EXPECT_EQ(db().scalar("select o_doc_adopta_pret_politica('2026-11-02', 'Cmd_C', 'VE1', array[1, 2])").asString(),
              "1");
    EXPECT_EQ(db().scalar("select string_agg(trim_scale(pret)::text, ' ' order by scv) from doc_poz "
                          "where tip_doc = 'Cmd_C' and nr_doc = 'VE1'")
                  .asString(),
              "1.714286 1.714286");
    // the policy price shown in lei and in the order's currency
    EXPECT_EQ(db().scalar("select trim_scale(ppret_vanz_fara_tva_lei) || ' ' || trim_scale(ppret_vanz_fara_tva_moneda) "
                          "from o_doc_verifica_pret('2026-11-02', 'Cmd_C', 'VE1') where scv = 1")
                  .asString(),
              "12 1.714286");
    // Without a rate the 12 lei cannot be turned into EUR, so the line is not offered for
    // selection. The direct call that follows gets round the selection and must be refused as
    // well.
    EXPECT_EQ(lines("VE2"), "1|2|false");
    try {
        db().exec("select o_doc_adopta_pret_politica('2026-11-02', 'Cmd_C', 'VE2', array[1])");
        ADD_FAILURE() << "adopted a policy price without a rate";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), "Pozitia 1 (Eq A): Documentul in EUR nu are curs");
    }
    EXPECT_EQ(db().scalar("select trim_scale(pret)::text from doc_poz where nr_doc = 'VE2'").asString(), "2");
}

// "Discount in %" on the prices: 4 decimals half to even, once until the
// policy prices come back; as separate lines per VAT rate.
TEST_F(OrderSideWindowsTest, OrderDiscountOnPricesOnceUntilThePolicyPricesReturn) {
    db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, magazie_sursa, moneda, curs) "
                     "values ('2026-11-02', 'Cmd_C', 'P1', 'QIR', 'Client Credit', 'VS1', 'Lei', 1)");
    // The initial price is stored equal to the price. The last step expects these values back,
    // 12.34567 and 0.00125, and not the 12 and 15 that the articles carry in the catalogue.
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva, "
                     "pret_vanz_lei_initial) values ('2026-11-02', 'Cmd_C', 'P1', 'Eq A', 'BUC', 1, 12.34567, 19, "
                     "12.34567), ('2026-11-02', 'Cmd_C', 'P1', 'Eq B', 'BUC', 2, 0.00125, 19, 0.00125)");
    TfrmCmd_C& w = editorOn("P1");
    // Tries a text that is not a number first, then 10, in the same open dialog. OK must not
    // accept "abc", but it must leave the dialog usable. The dialog's own result is handed back,
    // so the editor sees what a real operator's click would have produced.
    modals[win::TfrmDiscountCmd_C.className()] = [](Form& f) {
        auto& d = static_cast<TfrmDiscountCmd_C&>(f);
        d.procAplicat()->setText("abc");
        EXPECT_FALSE(clickButton(d, "OK") && d.result() == QDialog::Accepted);
        d.procAplicat()->setText("10");
        clickButton(d, "OK");
        return d.result();
    };
    EXPECT_TRUE(w.runMenuItem("Modificare Preturi (fara pozitie separata de discount)"));
    EXPECT_EQ(dialogs.messages, QStringList{"Procentul de discount nu este un numar: abc"});
    // 12.34567 x 0.9 = 11.111103 -> 11.1111; 0.00125 x 0.9 = 0.001125 -> 0.0011
    EXPECT_EQ(
        db().scalar("select string_agg(trim_scale(pret)::text, ' ' order by scv) from doc_poz where nr_doc = 'P1'")
            .asString(),
        "11.1111 0.0011");
    // The percentage is kept on the order's header. It is the mark by which the next discount
    // entry knows that one has already been applied.
    EXPECT_EQ(w.header().value("proc_discount_aplicat").asDecimal().normalized().toString(), "10");
    dialogs.messages.clear();
    // runMenuItem still returns true for this refusal, so the message is what tells it apart. The
    // scripted dialog would have added its complaint about "abc"; a single message shows that the
    // refusal comes before the dialog is opened.
    EXPECT_TRUE(w.runMenuItem("Pozitie separata de discount"));
    EXPECT_EQ(dialogs.messages,
              QStringList{"Exista discount aplicat de 10 % ! Folositi functia de revenire la preturi end user!"});
    EXPECT_TRUE(w.runMenuItem("Revenire la pret (conform politicii de pret)"));
    EXPECT_EQ(
        db().scalar("select string_agg(trim_scale(pret)::text, ' ' order by scv) from doc_poz where nr_doc = 'P1'")
            .asString(),
        "12.34567 0.00125");
    EXPECT_TRUE(w.header().value("proc_discount_aplicat").asDecimal().isZero());
}

// The discount dialog closed with "Renunta", a percentage typed: nothing is
// applied, nothing is said.
TEST_F(OrderSideWindowsTest, OrderDiscountCancelledAppliesNothing) {
    db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, magazie_sursa, moneda, curs) "
                     "values ('2026-11-02', 'Cmd_C', 'P2', 'QIR', 'Client Credit', 'VS1', 'Lei', 1)");
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva, "
                     "pret_vanz_lei_initial) values ('2026-11-02', 'Cmd_C', 'P2', 'Eq A', 'BUC', 1, 12.34567, 19, "
                     "12.34567)");
    TfrmCmd_C& w = editorOn("P2");
    // Both ways of applying the discount open the same dialog, so each has to respect the cancel.
    // One writes prices and the other adds a line, which is why prices and the number of lines are
    // both checked below.
    for (const char* entry : {"Modificare Preturi (fara pozitie separata de discount)", "Pozitie separata de discount"}) {
        SCOPED_TRACE(entry);
        // Set by the scripted answer. Without it the test would also pass if the entry never
        // opened the dialog, since nothing would have changed then either.
        bool shown = false;
        modals[win::TfrmDiscountCmd_C.className()] = [&shown](Form& f) {
            shown = true;
            auto& d = static_cast<TfrmDiscountCmd_C&>(f);
            d.procAplicat()->setText("10");
            EXPECT_TRUE(clickButton(d, "Renunta"));
            return d.result();
        };
        EXPECT_TRUE(w.runMenuItem(entry));
        EXPECT_TRUE(shown);
        EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
        EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("; ").toStdString();
        EXPECT_EQ(db().scalar("select string_agg(trim_scale(pret)::text, ' ' order by scv) from doc_poz "
                              "where nr_doc = 'P2' and tip_doc = 'Cmd_C'")
                      .asString(),
                  "12.34567");
        EXPECT_EQ(db().scalar("select count(*) from doc_poz where nr_doc = 'P2' and tip_doc = 'Cmd_C'").asInt(), 1);
        // The percentage must still be null, not 0: a cancelled dialog does not write to the
        // header at all.
        EXPECT_TRUE(db().scalar("select proc_discount_aplicat is null from doc where nr_doc = 'P2' and "
                                "tip_doc = 'Cmd_C'")
                        .asBool());
    }
}

// "DetaliiLivrare" writes every delivery column (an empty goods-receipt date
// stays empty); "Incepe" sets the start of scanning once.
TEST_F(OrderSideWindowsTest, DeliveryDetailsAndStartOfScanning) {
    db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, magazie_sursa, moneda, curs, "
                     "nr_doc_baza, scr_gar) values ('2026-11-02', 'Cmd_C', 'S1', 'QIR', 'Client Credit', 'VS1', "
                     "'Lei', 1, 'PO-77', '4C')");
    TfrmCmd_C& w = editorOn("S1");
    // Fills in two boxes and leaves the others alone. The check on scr_gar shows that the dialog
    // opens with the order's stored values, and the checks on the header then show that an
    // untouched value comes back unchanged.
    modals[win::TfrmClientFacturiInterneAdrLivrare.className()] = [](Form& f) {
        auto& d = static_cast<TfrmClientFacturiInterneAdrLivrare&>(f);
        EXPECT_EQ(d.edit("scr_gar")->text(), "4C");
        d.edit("adr_livrare_strada")->setText("Lunga");
        d.edit("nr_nir_client")->setText("N-5");
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(w.runCommand("DetaliiLivrare"));
    // Accepting the dialog only puts the values in the header's edit. They are in the database
    // only after saveHeader, so the operator can still cancel them in the editor.
    ASSERT_TRUE(w.header().isEditing());
    EXPECT_EQ(w.header().asString("adr_livrare_strada"), "Lunga");
    EXPECT_EQ(w.header().asString("nr_nir_client"), "N-5");
    EXPECT_EQ(w.header().asString("scr_gar"), "4C");
    EXPECT_TRUE(w.header().isNull("data_nir_client"));
    w.saveHeader();
    EXPECT_TRUE(w.runCommand("Incepe"));
    const QDateTime first = w.header().value("data_incepe_scanare").asDateTime();
    // The start is today's date at 00:00, without the time of day.
    EXPECT_EQ(first, QDateTime(QDate::currentDate(), QTime(0, 0)));
    w.saveHeader();
    // Puts a different date straight in the database, so that a second "Incepe" writing today's
    // date would be noticed. The header has to be refreshed, because the editor still holds the
    // value it saved itself.
    db().execCommand("update doc set data_incepe_scanare = '2026-11-03' where tip_doc = 'Cmd_C' and nr_doc = 'S1'");
    w.refreshHeader();
    EXPECT_TRUE(w.runCommand("Incepe"));
    // With a start date present the command leaves the header out of edit mode, so there is
    // nothing to save and the stored date stands.
    EXPECT_FALSE(w.header().isEditing());
    EXPECT_EQ(w.header().value("data_incepe_scanare").asDateTime().date(), QDate(2026, 11, 3));
}

// The delivery-mode and packing-unit lists: the order's header and line
// pickers list them and copy the chosen row.
TEST_F(OrderSideWindowsTest, DiscountListsArePickedFromTheOrder) {
    db().execScript("insert into discount_alte_transport (transport, proc_discount) values ('Curier', 2), "
                    "('Propriu', 5);"
                    "insert into discount_alte_ambalare (nr_um_ambalare, proc_discount) values (24, 6) "
                    "on conflict do nothing;");
    db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, magazie_sursa, moneda, curs) "
                     "values ('2026-11-02', 'Cmd_C', 'D1', 'QIR', 'Client Credit', 'VS1', 'Lei', 1)");
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values "
                     "('2026-11-02', 'Cmd_C', 'D1', 'Eq C', 'BUC', 1, 1, 19)");
    TfrmCmd_C& w = editorOn("D1");
    // The answer picks the row by its value. The picker then copies it to the header as a pending
    // edit, which is saved before the line picker is tried.
    modals[win::TfrmDiscountAlteTransport.className()] = chooseRow("transport", "Propriu");
    ASSERT_TRUE(w.runPicker(DocPart::Header, "transport")) << dialogs.errors.join("|").toStdString();
    EXPECT_EQ(w.header().asString("transport"), "Propriu");
    w.saveHeader();
    modals[win::TfrmDiscount_alte_ambalare.className()] = chooseRow("nr_um_ambalare", "24");
    ASSERT_TRUE(w.runPicker(DocPart::Lines, "nr_um_ambalare")) << dialogs.errors.join("|").toStdString();
    EXPECT_EQ(w.lines().asString("nr_um_ambalare"), "24");
    // The picked unit is only in the line's edit buffer. Cancelling leaves the line as stored and
    // the editor out of edit mode when the test ends.
    w.lines().cancel();
}

// Locations of the order, the split of a line over the contract's locations,
// the delivery log numbered after its largest entry, and the persons
// responsible picked from the operators.
TEST_F(OrderSideWindowsTest, DeliveryLocationsTrackingAndResponsibilities) {
    // The order and the contract share date and number and differ only in kind, so a window that
    // dropped the kind from its key would mix up their locations. The two locations belong to the
    // contract; the order starts with none.
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, magazie_sursa, moneda, curs) values
  ('2026-11-02', 'Cmd_C', 'L1', 'QIR', 'Client Credit', 'VS1', 'Lei', 1),
  ('2026-11-02', 'Contr_C', 'L1', 'QIR', 'Client Credit', 'VS1', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values
  ('2026-11-02', 'Cmd_C', 'L1', 'Cr S', 'ORA', 10, 9, 0), ('2026-11-02', 'Cmd_C', 'L1', 'Cr S', 'ORA', 4, 9, 0);
insert into doc_locatie_livrare (data_doc, tip_doc, nr_doc, locatie_livrare, adresa_livrare) values
  ('2026-11-02', 'Contr_C', 'L1', 'Depozit Est', 'Str. Est 1'), ('2026-11-02', 'Contr_C', 'L1', 'Magazin Vest', 'Str. Vest 2');
insert into actiune_livrare (actiune_livrare) values ('Incarcare'), ('Predare') on conflict do nothing;
)");
    TfrmCmd_C& w = editorOn("L1");
    // the order's own locations: a new one takes the order's key and issuer
    modals[win::TfrmDocLocatieLivrare.className()] = [](Form& f) {
        // Only the name of the location is typed. The order's key and the issuer must be filled in
        // by the window when the row is appended, and the query after the command checks that they
        // were stored.
        auto& l = static_cast<TfrmDocLocatieLivrare&>(f);
        EXPECT_EQ(l.ds().recordCount(), 0);
        l.ds().append();
        l.ds().setValue("locatie_livrare", "Santier");
        l.ds().post();
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(w.runCommand("LocatiiLivrare"));
    EXPECT_EQ(db().scalar("select tip_doc || ' ' || nr_doc || ' ' || emitent from doc_locatie_livrare "
                          "where locatie_livrare = 'Santier'")
                  .asString(),
              "Cmd_C L1 QIR");

    // line 2: its split; the "..." lists the contract's locations
    ASSERT_TRUE(w.lines().locate("scv", Value(2)));
    QStringList offered;
    // Two windows deep: this answer plays the split window, and from inside it sets the answer for
    // the location list that its picker opens. That entry replaces the one used above for the
    // order's own locations, since both are the same window class.
    modals[win::TfrmDocPozLocatieLivrare.className()] = [&](Form& f) {
        auto& l = static_cast<TfrmDocPozLocatieLivrare&>(f);
        l.ds().append();
        modals[win::TfrmDocLocatieLivrare.className()] = [&](Form& g) {
            // Notes what the list offers before choosing, then passes the same window on to the
            // ready-made answer, which picks the row.
            offered = rows(static_cast<TfrmDocLocatieLivrare&>(g).ds(), {"locatie_livrare"});
            return chooseRow("locatie_livrare", "Magazin Vest")(g);
        };
        EXPECT_TRUE(l.runPicker("locatie_livrare"));
        l.ds().setValue("cant", Value(Decimal(3)));
        l.ds().post();
        // cancelled: the row stays as it was
        l.ds().append();
        // The same picker closed without a choice must report false and leave the new row's
        // location empty. The row is then cancelled, so only the first split, 3 of the line's 4,
        // is stored.
        modals[win::TfrmDocLocatieLivrare.className()] = closeWithoutChoosing();
        EXPECT_FALSE(l.runPicker("locatie_livrare"));
        EXPECT_TRUE(l.ds().isNull("locatie_livrare"));
        l.ds().cancel();
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(w.runCommand("LocatiiLivrarePozitie"));
    // "Santier" was saved for the order itself a moment ago and is not offered: the split of a
    // line chooses among the contract's locations only.
    EXPECT_EQ(offered, (QStringList{"Depozit Est", "Magazin Vest"}));
    EXPECT_EQ(db().scalar("select string_agg(scv || ':' || locatie_livrare || ':' || trim_scale(cant), ',') "
                          "from doc_poz_livrare where nr_doc = 'L1'")
                  .asString(),
              "2:Magazin Vest:3");

    // the log: entries numbered after the largest one
    db().execCommand("insert into doc_urm_livrare (data_doc, tip_doc, nr_doc, scv, actiune_livrare) values "
                     "('2026-11-02', 'Cmd_C', 'L1', 5, 'Incarcare')");
    // The log holds a single entry, numbered 5. The new one must get 6; numbering by the count of
    // entries would give 2.
    modals[win::TfrmDocUrmarireLivrare.className()] = [&](Form& f) {
        auto& l = static_cast<TfrmDocUrmarireLivrare&>(f);
        EXPECT_EQ(rows(l.ds(), {"scv", "actiune_livrare"}), QStringList{"5|Incarcare"});
        l.ds().append();
        modals[win::TfrmActiuniLivrare.className()] = chooseRow("actiune_livrare", "Predare");
        EXPECT_TRUE(l.runPicker("actiune_livrare"));
        l.ds().post();
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(w.runCommand("UrmarireLivrare"));
    EXPECT_EQ(db().scalar("select string_agg(scv || ':' || actiune_livrare, ',' order by scv) from doc_urm_livrare "
                          "where nr_doc = 'L1'")
                  .asString(),
              "5:Incarcare,6:Predare");

    // responsibilities: the person with the operator's function, saved at once
    db().execCommand("update emitent set functie = 'Gestionar' where emitent = 'QIR'");
    // The chosen operator brings along his function, set just above, so one pick fills both
    // columns. The row is no longer being edited right after the pick, without a post from the
    // test, which shows that the picker saves it.
    modals[win::TfrmResponsabilitati.className()] = [&](Form& f) {
        auto& r = static_cast<TfrmResponsabilitati&>(f);
        r.ds().append();
        modals[win::TfrmEmitenti.className()] = chooseRow("emitent", "QIR");
        EXPECT_TRUE(r.runPicker("nume_persoana"));
        EXPECT_FALSE(r.ds().isEditing());
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(w.runCommand("Responsabilitati"));
    EXPECT_EQ(db().scalar("select scv || ':' || nume_persoana || ':' || functie from doc_comisie_receptie "
                          "where tip_doc = 'Cmd_C' and nr_doc = 'L1'")
                  .asString(),
              "1:QIR:Gestionar");
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("; ").toStdString();
}

// "Copiere": the proposed number and the order's date; the copy made by the
// database with the order's lines; a number already used is refused and the
// window stays.
TEST_F(OrderSideWindowsTest, CopyOfTheOrder) {
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, magazie_sursa, moneda, curs) values
  ('2026-11-02', 'Cmd_C', 'K1', 'QIR', 'Client Credit', 'VS1', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values
  ('2026-11-02', 'Cmd_C', 'K1', 'Cr S', 'ORA', 2, 9, 0), ('2026-11-02', 'Cmd_C', 'K1', 'Eq A', 'BUC', 1, 12, 19);
)");
    TfrmCmd_C& w = editorOn("K1");
    // The copy window is not modal: the command returns with it still open, and the test fetches
    // it with form and works it directly. The proposed number is kept aside because the test first
    // types one that is taken.
    EXPECT_TRUE(w.runCommand("Copiere"));
    auto& c = form<TfrmCopiereComanda>();
    ASSERT_TRUE(c.isVisible());
    EXPECT_EQ(c.dataDoc()->date(), QDate(2026, 11, 2));
    const QString proposed = c.nrDoc()->text();
    EXPECT_FALSE(proposed.isEmpty());
    c.nrDoc()->setText("K1");
    // The number K1 with the order's own date is already in use. The refusal shows as an empty
    // result, a message and a window that stays open, so another number can be tried. Reading the
    // message with value(0) gives an empty text when there is none, so the check fails without
    // reading past the list.
    EXPECT_EQ(c.genereaza(), "");
    EXPECT_EQ(dialogs.messages.value(0), "Documentul Cmd_C K1 din 02.11.2026 exista deja");
    EXPECT_TRUE(c.isVisible());
    c.nrDoc()->setText(proposed);
    // The date is changed as well, to show that the copy takes the date from the window and not
    // from the order. The lines are then looked up under the new date and number.
    c.dataDoc()->setDate(QDate(2026, 11, 20));
    EXPECT_EQ(c.genereaza(), proposed);
    EXPECT_FALSE(c.isVisible());
    EXPECT_EQ(db().scalar("select string_agg(articol || ' ' || trim_scale(cant), ', ' order by scv) from doc_poz "
                          "where tip_doc = 'Cmd_C' and nr_doc = :n and data_doc = '2026-11-20'",
                          {{"n", Value(proposed)}})
                  .asString(),
              "Cr S 2, Eq A 1");
}

// The document kinds list: kinds are neither added nor deleted; the sales
// channels pick their group.
TEST_F(OrderSideWindowsTest, DocumentKindsAndSalesChannels) {
    auto& k = form<TfrmTip_doc>();
    k.showForm();
    ASSERT_TRUE(k.ds().locate("tip_doc", Value("Cmd_C")));
    const int n = k.ds().recordCount();
    // runGuarded turns the refusal into false and lets its text reach the dialogs, so the test can
    // go on. The record count and the edit state are checked too, since a refused append must not
    // leave a half-made row behind.
    EXPECT_FALSE(runGuarded([&] { k.ds().append(); }));
    EXPECT_EQ(k.ds().recordCount(), n);
    EXPECT_FALSE(k.ds().isEditing());
    EXPECT_FALSE(runGuarded([&] { k.ds().remove(); }));
    EXPECT_EQ(dialogs.messages, (QStringList{"Nu este permisa adaugarea...!", "Nu este permisa stergerea...!"}));
    EXPECT_EQ(db().scalar("select count(*) from tip_doc where tip_doc = 'Cmd_C'").asInt(), 1);
    // Editing works on the current record, so the kind is located again after the refused append
    // and delete. Changing an existing kind is still allowed, and the new value is read back from
    // the database.
    ASSERT_TRUE(k.ds().locate("tip_doc", Value("Cmd_C")));
    k.ds().edit();
    k.ds().setValue("nr_zile_data_doc_in_viitor", Value(3));
    k.ds().post();
    EXPECT_EQ(db().scalar("select nr_zile_data_doc_in_viitor from tip_doc where tip_doc = 'Cmd_C'").asInt(), 3);

    db().execCommand("insert into gr_canal_vanzare values ('Retail'), ('Online')");
    auto& c = form<TfrmCanal_vanzare>();
    c.showForm();
    c.ds().append();
    c.ds().setValue("canal_vanzare", "Magazin web");
    // The group is picked while the new channel is still being edited, so the choice only reaches
    // the table with the post that follows.
    modals[win::TfrmGr_canal_vanzare.className()] = chooseRow("gr_canal_vanzare", "Online");
    EXPECT_TRUE(c.runPicker("gr_canal_vanzare"));
    c.ds().post();
    EXPECT_EQ(db().scalar("select gr_canal_vanzare from canal_vanzare where canal_vanzare = 'Magazin web'").asString(),
              "Online");
}

// Every entry of the order editor, on a demo order, reaches a window that
// exists: none answers that it is not available.
TEST_F(OrderSideWindowsTest, EveryEntryOfTheOrderEditorAndSearchIsAvailable) {
    // Needs a client order already in the database, since this fixture stores none; the assertion
    // below stops the test with a clear text otherwise. The editor lists orders from 2026-01-01
    // on, so the order must not be older than that.
    const QString nr =
        db().scalar("select nr_doc from doc where tip_doc = 'Cmd_C' order by data_doc, nr_doc limit 1").asString();
    ASSERT_FALSE(nr.isEmpty()) << "no demo order";
    TfrmCmd_C& w = editorOn(nr);
    QStringList all;
    // Runs every command the editor offers and ignores its result, because a command may well
    // refuse this particular order. Only the "nu este disponibil" text is a failure. Modal windows
    // that open on the way have no scripted answer and are closed as rejected.
    for (const QString& cap : w.commandCaptions()) {
        dialogs.messages.clear();
        dialogs.errors.clear();
        w.runCommand(cap);
        for (const QString& m : dialogs.messages + dialogs.errors) {
            all << cap + ": " + m;
            EXPECT_FALSE(m.contains("nu este disponibil")) << cap.toStdString() << ": " << m.toStdString();
        }
        // A command may leave the header or a line in edit. It is cancelled so that the next
        // command starts from a settled editor and the demo order does not collect changes.
        if (w.header().isEditing()) w.cancelHeader();
        if (w.lines().isEditing()) w.lines().cancel();
    }
    // Guards the loop above: with an empty or shortened list of captions it would pass without
    // having tried much.
    EXPECT_GE(w.commandCaptions().size(), 30);
    for (const QString& cap : w.menuCaptions()) {
        dialogs.messages.clear();
        w.runMenuItem(cap);
        for (const QString& m : dialogs.messages)
            EXPECT_FALSE(m.contains("nu este disponibil")) << cap.toStdString() << ": " << m.toStdString();
    }
    // the pickers of the header
    for (const char* f : {"transport", "magazie_sursa", "magazie_dest"}) {
        dialogs.errors.clear();
        w.runPicker(DocPart::Header, f);
        for (const QString& m : dialogs.errors) EXPECT_FALSE(m.contains("nu este disponibil")) << f;
        if (w.header().isEditing()) w.cancelHeader();
    }
    // the search: the intake windows exist (they are not opened here: they
    // reach outside services), its own buttons answer
    for (const AnyWindowKey k : {AnyWindowKey(win::TfrmComenziDocXchange), AnyWindowKey(win::TfrmNirClientDocXchange),
                                 AnyWindowKey(win::TfrmComenziEdiTecNet), AnyWindowKey(win::TfrmComenziEdiExpertSupp),
                                 AnyWindowKey(win::TfrmEDI_NIR_Client), AnyWindowKey(win::TfrmCmdB2Bpreluare),
                                 AnyWindowKey(win::TfrmCmdB2B_QIR)})
        EXPECT_TRUE(isAvailable(k)) << k.className().toStdString();
    // For the search window a caption must first be found as a button, which clickButton confirms,
    // and then answer without the "nu este disponibil" text. A different message or error is
    // accepted here.
    auto& s = form<TfrmCmd_Cauta>();
    s.showForm();
    for (const char* caption : {"Salvare/Restaurare Mod Prezentare Grid", "ExportGrid", "Deschide",
                                "NirClient ExpSup (Api)", "Comenzi Vendrixa(Api)"}) {
        dialogs.errors.clear();
        dialogs.messages.clear();
        EXPECT_TRUE(clickButton(s, caption)) << caption;
        for (const QString& m : dialogs.messages + dialogs.errors)
            EXPECT_FALSE(m.contains("nu este disponibil")) << caption << ": " << m.toStdString();
    }
}

} // namespace

namespace {
// "order|scv|articol|um|cant|pret|proc_tva" of an order's lines.
QString orderLines(Connection& c, const QString& nr) {
    // Gives the lines as one comparable text, such as "1|Eq A|BUC|2|100|19; 2|Eq B|BUC|1|50|19".
    // concat_ws leaves out nulls together with their separator, so a missing value shortens the
    // line's text instead of showing as an empty field. Orders are found by number alone, whatever
    // their date.
    return c
        .scalar("select string_agg(concat_ws('|', scv, articol, um, trim_scale(cant), trim_scale(pret), "
                "trim_scale(proc_tva)), '; ' order by scv) from doc_poz where tip_doc = 'Cmd_C' and nr_doc = :n",
                {{"n", Value(nr)}})
        .asString();
}
// Collects the entries that can be chosen, each with the path of its sub-menus, such as "Discount
// in % > Pozitie separata de discount". An entry that opens a sub-menu is followed and not listed
// itself, and separators are skipped. Results are appended, so the caller passes an empty list.
void menuLeaves(QMenu& m, const QString& path, QStringList& out) {
    for (QAction* a : m.actions()) {
        if (a->menu())
            menuLeaves(*a->menu(), path.isEmpty() ? a->text() : path + " > " + a->text(), out);
        else if (!a->isSeparator())
            out << (path.isEmpty() ? a->text() : path + " > " + a->text());
    }
}
} // namespace

// "Discount in %" > "Pozitie separata de discount": one "-Discount" line of
// the order's value when the order has one VAT rate (refused without the
// article), one discount line per rate when it mixes rates.
TEST_F(OrderSideWindowsTest, SeparateDiscountLineOfTheOrder) {
    db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, magazie_sursa, moneda, curs) "
                     "values ('2026-11-02', 'Cmd_C', 'SD1', 'QIR', 'Client Credit', 'VS1', 'Lei', 1), "
                     "('2026-11-02', 'Cmd_C', 'SD2', 'QIR', 'Client Credit', 'VS1', 'Lei', 1)");
    // SD1 has a single VAT rate and SD2 has two, which is what decides between one discount line
    // and one per rate. The rate counted is the one on the line: Cr S has 0 in the catalogue but
    // stands here at 9.
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values "
                     "('2026-11-02', 'Cmd_C', 'SD1', 1, 'Eq A', 'BUC', 2, 100, 19), "
                     "('2026-11-02', 'Cmd_C', 'SD1', 2, 'Eq B', 'BUC', 1, 50, 19), "
                     "('2026-11-02', 'Cmd_C', 'SD2', 1, 'Eq A', 'BUC', 2, 100, 19), "
                     "('2026-11-02', 'Cmd_C', 'SD2', 2, 'Cr S', 'ORA', 1, 50, 9)");
    modals[win::TfrmDiscountCmd_C.className()] = [](Form& f) {
        auto& d = static_cast<TfrmDiscountCmd_C&>(f);
        d.procAplicat()->setText("10");
        clickButton(d, "OK");
        return d.result();
    };
    TfrmCmd_C& w = editorOn("SD1");
    // the four discount entries are one sub-menu
    QMenu m;
    // The menu is filled into a QMenu of the test's own and read without being shown, so the
    // grouping under "Discount in %" can be checked as text.
    w.fillMenu(m);
    QStringList shown;
    menuLeaves(m, {}, shown);
    for (const char* e :
         {"Discount in % > Modificare Preturi (fara pozitie separata de discount)",
          "Discount in % > Pozitie separata de discount",
          "Discount in % > Genereaza pozitii separate de discount conform %disc de pe pozitie  Cmd_C",
          "Discount in % > Modificare pret pe baza %discount de pe pozitie Cmd_C", "Extragere TVA din pret",
          "Adaugare TVA in pret", "Revenire la pret (conform politicii de pret)"})
        EXPECT_TRUE(shown.contains(QString::fromLatin1(e))) << e << "\n" << shown.join("\n").toStdString();

    // no "-Discount" article: refused, nothing written
    EXPECT_TRUE(w.runMenuItem("Pozitie separata de discount"));
    EXPECT_EQ(dialogs.messages, QStringList{"Construiti pozitie factura cu \"-Discount\" din nomenclator "});
    EXPECT_EQ(orderLines(db(), "SD1"), "1|Eq A|BUC|2|100|19; 2|Eq B|BUC|1|50|19");
    // The percentage must not stay on the header after a refusal. If it did, the next attempt,
    // once the article exists, would be turned down as already applied.
    EXPECT_TRUE(w.header().value("proc_discount_aplicat").asDecimal().isZero());

    // "-Discount" serves an order with one rate. The two articles flagged da_nu_discount, one per
    // rate, serve the order that mixes rates, where each discount line needs an article of its own
    // rate.
    db().execScript("insert into articol (articol, um, proc_tva, da_nu_stocabil) values ('-Discount', '-', 19, false);"
                    "insert into articol (articol, um, proc_tva, da_nu_stocabil, da_nu_discount) values "
                    "('Disc 19', 'BUC', 19, false, true), ('Disc 9', 'BUC', 9, false, true);");
    dialogs.messages.clear();
    EXPECT_TRUE(w.runMenuItem("Pozitie separata de discount"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
    // 10 % of 2 x 100 + 50 = 25, one line of quantity -1
    EXPECT_EQ(orderLines(db(), "SD1"), "1|Eq A|BUC|2|100|19; 2|Eq B|BUC|1|50|19; 3|-Discount|-|-1|25|19");
    EXPECT_EQ(w.header().value("proc_discount_aplicat").asDecimal().normalized().toString(), "10");
    EXPECT_EQ(w.lines().recordCount(), 3); // the editor read its lines again
    // applied once: refused until the policy prices return, which remove the line
    EXPECT_TRUE(w.runMenuItem("Pozitie separata de discount"));
    EXPECT_EQ(dialogs.lastMessage(),
              "Exista discount aplicat de 10 % ! Folositi functia de revenire la preturi end user!");
    EXPECT_TRUE(w.runMenuItem("Revenire la pret (conform politicii de pret)"));
    // The return to policy prices also deletes the discount line, so the order is exactly as it
    // was before the discount.
    EXPECT_EQ(orderLines(db(), "SD1"), "1|Eq A|BUC|2|100|19; 2|Eq B|BUC|1|50|19");

    // two VAT rates: a discount line per rate, each of its rate
    TfrmCmd_C& w2 = editorOn("SD2");
    dialogs.messages.clear();
    EXPECT_TRUE(w2.runMenuItem("Pozitie separata de discount"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
    // Each rate is discounted by itself: 10 % of 50 at 9 % is 5, and 10 % of 200 at 19 % is 20.
    // The order's four lines together come to 250 - 25 = 225 before VAT.
    EXPECT_EQ(orderLines(db(), "SD2"),
              "1|Eq A|BUC|2|100|19; 2|Cr S|ORA|1|50|9; 3|Disc 9|BUC|-1|5|9; 4|Disc 19|BUC|-1|20|19");
    EXPECT_TRUE(ledgerViolations(db()).isEmpty());
}

// The separate discount line of an order with one VAT rate carries the
// goods' rate, not the discount article's (21 % here), so that its VAT
// reduces the goods' VAT; a cancelled order takes no discount, whether it has
// one rate or several, through the menu as in SQL: the same text as the
// other discount entries, nothing written. The ledger holds after each case.
TEST_F(OrderSideWindowsTest, SeparateDiscountLineTakesTheGoodsRateAndSparesACancelledOrder) {
    // The "-Discount" article has 21 while the accepted orders have goods at 11, so the rate on
    // the new line shows where it was taken from. The articles for 11 and 21 also exist, so the
    // refusal of the cancelled orders with two rates cannot be put down to a missing article.
    db().execScript("insert into articol (articol, um, proc_tva, da_nu_stocabil) values ('-Discount', '-', 21, false);"
                    "insert into articol (articol, um, proc_tva, da_nu_stocabil, da_nu_discount) values "
                    "('Disc 11', 'BUC', 11, false, true), ('Disc 21', 'BUC', 21, false, true);");
    modals[win::TfrmDiscountCmd_C.className()] = [](Form& f) {
        auto& d = static_cast<TfrmDiscountCmd_C&>(f);
        d.procAplicat()->setText("10");
        clickButton(d, "OK");
        return d.result();
    };
    // One order per case, built, discounted and compared by the loop below. For SR1 the totals
    // work out as 20 - 2 = 18, VAT 2.20 - 0.22 = 1.98 and 19.98 in all. For the refused SA3 they
    // stay 20 + 10 = 30, VAT 4.20 + 1.10 = 5.30 and 35.30.
    struct Case {
        const char* nr;
        const char* lines; // articol:cant:pret:proc_tva, separated by ';'
        // anulata cancels the order before the discount is tried. prinMeniu chooses the road:
        // through the editor's menu, or else a direct call of the SQL function.
        bool anulata, prinMeniu;
        const char* refusal; // empty: accepted
        const char* after; // the order's lines afterwards
        const char* totals; // val_mon_marfa/val_mon_tva/val_mon afterwards
    };
    const char* kAnulata = "Documentul Cmd_C %1 din 02.11.2026 este anulat, discountul nu se aplica";
    for (const Case& c : std::vector<Case>{
             // 2 x 10 at 11 %: the discount -2.00 at 11 % (VAT -0.22), not at 21 % (-0.42)
             {"SR1", "Eq A:2:10:11", false, true, "", "1|Eq A|BUC|2|10|11; 2|-Discount|-|-1|2|11", "18/1.98/19.98"},
             {"SR2", "Eq A:2:10:11", false, false, "", "1|Eq A|BUC|2|10|11; 2|-Discount|-|-1|2|11", "18/1.98/19.98"},
             // no lines: the article's rate, at price 0
             {"SR3", "", false, false, "", "1|-Discount|-|-1|0|21", "0/0/0"},
             // cancelled, one rate and two rates, through the menu and in SQL
             {"SA1", "Eq A:2:10:21", true, true, kAnulata, "1|Eq A|BUC|2|10|21", "20/4.2/24.2"},
             {"SA2", "Eq A:2:10:21", true, false, kAnulata, "1|Eq A|BUC|2|10|21", "20/4.2/24.2"},
             {"SA3", "Eq A:2:10:21;Cr S:1:10:11", true, true, kAnulata, "1|Eq A|BUC|2|10|21; 2|Cr S|ORA|1|10|11",
              "30/5.3/35.3"},
             {"SA4", "Eq A:2:10:21;Cr S:1:10:11", true, false, kAnulata, "1|Eq A|BUC|2|10|21; 2|Cr S|ORA|1|10|11",
              "30/5.3/35.3"}}) {
        SCOPED_TRACE(c.nr);
        const QString nr = QString::fromLatin1(c.nr);
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, magazie_sursa, moneda, curs) "
                         "values ('2026-11-02', 'Cmd_C', :n, 'QIR', 'Client Credit', 'VS1', 'Lei', 1)",
                         {{"n", Value(nr)}});
        int scv = 0;
        // Empty parts are skipped so that a case with no lines runs the loop zero times. Otherwise
        // an empty text would split into one empty entry, and the fields read from it below would
        // not exist.
        for (const QString& l : QString::fromLatin1(c.lines).split(';', Qt::SkipEmptyParts)) {
            const QStringList f = l.split(':');
            // The unit comes from the catalogue, while price and rate come from the case, so a
            // line may have another rate than its article. An article missing from the catalogue
            // would add no line and raise no error.
            db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) "
                             "select '2026-11-02', 'Cmd_C', :n, :s, articol, um, :c::numeric, :p::numeric, "
                             ":t::numeric from articol where articol = :a",
                             {{"n", Value(nr)},
                              {"s", Value(++scv)},
                              {"a", Value(f[0])},
                              {"c", Value(f[1])},
                              {"p", Value(f[2])},
                              {"t", Value(f[3])}});
        }
        if (c.anulata)
            db().execCommand("update doc set data_anulare = localtimestamp where tip_doc = 'Cmd_C' and nr_doc = :n",
                             {{"n", Value(nr)}});
        dialogs.messages.clear();
        dialogs.errors.clear();
        QString refused;
        if (c.prinMeniu) {
            TfrmCmd_C& w = editorOn(nr);
            EXPECT_TRUE(w.runMenuItem("Pozitie separata de discount"));
            // Joins both lists, so the check does not depend on whether the menu reports the
            // refusal as a message or as an error. When the discount is accepted the text is
            // empty, as on the SQL road when no exception is thrown.
            const QStringList said = dialogs.messages + dialogs.errors;
            refused = said.join("|");
        } else {
            try {
                db().exec("select o_cmdc_discount_pozitie_separata('2026-11-02', 'Cmd_C', :n, 10, 'QIR')",
                          {{"n", Value(nr)}});
            } catch (const DbError& e) {
                refused = e.message();
            }
        }
        // The order's number is put in place of %1 only when the case expects a refusal; otherwise
        // the text must be empty. Both roads are held to the same wording.
        EXPECT_EQ(refused, *c.refusal ? QString::fromLatin1(c.refusal).arg(nr) : QString());
        EXPECT_EQ(orderLines(db(), nr), c.after);
        EXPECT_EQ(db().scalar("select concat_ws('/', trim_scale(val_mon_marfa), trim_scale(val_mon_tva), "
                              "trim_scale(val_mon)) from doc where tip_doc = 'Cmd_C' and nr_doc = :n",
                              {{"n", Value(nr)}})
                      .asString(),
                  c.totals);
        // True is expected exactly when the case is refused: the percentage is then still null or
        // 0. An accepted case must have recorded it, even SR3, where the discount itself is worth
        // 0.
        EXPECT_EQ(db().scalar("select coalesce(proc_discount_aplicat, 0) = 0 from doc where tip_doc = 'Cmd_C' "
                              "and nr_doc = :n",
                              {{"n", Value(nr)}})
                      .asBool(),
                  *c.refusal != 0);
        EXPECT_TRUE(ledgerViolations(db()).isEmpty()) << ledgerViolations(db()).join("\n").toStdString();
    }
}

// The buttons under the lines: "ExtragereTVA" once (a second press shows the
// date of the first), "AnulareExtragereTVA" without a check.
TEST_F(OrderSideWindowsTest, VatButtonsUnderTheLines) {
    db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, magazie_sursa, moneda, curs) "
                     "values ('2026-11-02', 'Cmd_C', 'TV1', 'QIR', 'Client Credit', 'VS1', 'Lei', 1)");
    // The price includes VAT: 119 / 1.19 = 100 once the VAT is taken out, and 100 x 1.19 = 119
    // when it is put back.
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values "
                     "('2026-11-02', 'Cmd_C', 'TV1', 1, 'Eq A', 'BUC', 1, 119, 19)");
    TfrmCmd_C& w = editorOn("TV1");
    for (const char* c : {"ExtragereTVA", "AnulareExtragereTVA"}) EXPECT_TRUE(w.commandCaptions().contains(c)) << c;
    EXPECT_TRUE(w.runCommand("ExtragereTVA"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
    EXPECT_EQ(orderLines(db(), "TV1"), "1|Eq A|BUC|1|100|19");
    ASSERT_FALSE(w.header().isNull("data_extragere_tva"));
    // The date is read from the header and not assumed, because the second press must quote the
    // date recorded by the first.
    const QString when = w.header().value("data_extragere_tva").asDateTime().date().toString("dd.MM.yyyy");
    // A second extraction would bring the price down to about 84.03. The date on the header stops
    // it: the command answers with a message and the line stays at 100.
    EXPECT_TRUE(w.runCommand("ExtragereTVA"));
    EXPECT_EQ(dialogs.messages, QStringList{"TVA extras deja la data " + when});
    EXPECT_EQ(orderLines(db(), "TV1"), "1|Eq A|BUC|1|100|19");
    // Puts the VAT back and clears the recorded date, so the order is again one whose VAT has not
    // been taken out.
    EXPECT_TRUE(w.runCommand("AnulareExtragereTVA"));
    EXPECT_EQ(orderLines(db(), "TV1"), "1|Eq A|BUC|1|119|19");
    EXPECT_TRUE(w.header().isNull("data_extragere_tva"));
    EXPECT_EQ(w.lines().value("pret").asDecimal().normalized().toString(), "119");
}

// The lines' own percentages reduce an order once: as discount lines or in
// the prices; whichever comes second is refused and changes nothing.
TEST_F(OrderSideWindowsTest, LinePercentagesDiscountTheOrderOnce) {
    db().execScript("insert into articol (articol, um, proc_tva, da_nu_stocabil, da_nu_discount) values "
                    "('Disc 19', 'BUC', 19, false, true) on conflict do nothing;");
    for (const char* nr : {"LP1", "LP2"}) {
        // Two identical orders, one for each order of the two entries: LP1 gets the discount lines
        // first, LP2 the changed prices first.
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, magazie_sursa, moneda, curs) "
                         "values ('2026-11-02', 'Cmd_C', :n, 'QIR', 'Client Credit', 'VS1', 'Lei', 1)",
                         {{"n", QString::fromLatin1(nr)}});
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, "
                         "proc_discont_emitent) values ('2026-11-02', 'Cmd_C', :n, 1, 'Eq A', 'BUC', 1, 100, 19, 10), "
                         "('2026-11-02', 'Cmd_C', :n, 2, 'Eq B', 'BUC', 1, 130, 19, 15)",
                         {{"n", QString::fromLatin1(nr)}});
    }
    // Adds quantity times price over all lines, before VAT. Discount lines have a negative
    // quantity and lower the sum, so both ways of discounting can be compared by one number.
    const auto total = [this](const char* nr) {
        return db()
            .scalar("select trim_scale(sum(cant * pret)) from doc_poz where tip_doc = 'Cmd_C' and nr_doc = :n",
                    {{"n", QString::fromLatin1(nr)}})
            .asString();
    };
    const QString kLinii = "Discountul din %disc de pe pozitii este aplicat deja prin pozitii separate de discount! "
                           "Folositi functia de revenire la pret (conform politicii de pret)!";
    const QString kPreturi = "Discountul din %disc de pe pozitii este aplicat deja pe preturi! "
                             "Folositi functia de revenire la pret (conform politicii de pret)!";
    const QString linii = "Genereaza pozitii separate de discount conform %disc de pe pozitie  Cmd_C";
    const QString preturi = "Modificare pret pe baza %discount de pe pozitie Cmd_C";
    // 100 - 10 + 130 - 19.50 = 200.50 whichever way, never both
    TfrmCmd_C& w = editorOn("LP1");
    EXPECT_TRUE(w.runMenuItem(linii));
    EXPECT_EQ(total("LP1"), "200.5");
    // Unlike the order-wide discount, this refusal makes runMenuItem return false and arrives as
    // an error. The unchanged total shows that the prices were not lowered on top of the discount
    // lines.
    EXPECT_FALSE(w.runMenuItem(preturi));
    EXPECT_EQ(dialogs.errors, QStringList{kLinii});
    EXPECT_EQ(total("LP1"), "200.5");
    TfrmCmd_C& w2 = editorOn("LP2");
    dialogs.errors.clear();
    EXPECT_TRUE(w2.runMenuItem(preturi));
    // In the prices the same discount gives 90 + 110.50 = 200.50, now without extra lines.
    EXPECT_EQ(total("LP2"), "200.5");
    EXPECT_FALSE(w2.runMenuItem(linii));
    EXPECT_EQ(dialogs.errors, QStringList{kPreturi});
    EXPECT_EQ(total("LP2"), "200.5");
    // the policy prices return: either way is open again
    EXPECT_TRUE(w2.runMenuItem("Revenire la pret (conform politicii de pret)"));
    dialogs.errors.clear();
    EXPECT_TRUE(w2.runMenuItem(linii));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join("; ").toStdString();
    // The total is 200.50 again only because the prices had gone back to 100 and 130 before the
    // discount lines were made; on the lowered prices it would have been less.
    EXPECT_EQ(total("LP2"), "200.5");
    EXPECT_TRUE(ledgerViolations(db()).isEmpty());
}

// Two operators, one applying the lines' percentages to the prices and the
// other generating the discount lines at once: the second waits for the
// order the first holds, then is refused. The order is discounted once.
TEST_F(OrderSideDbTest, LinePercentagesAtOnceDiscountTheOrderOnce) {
    db().execScript("insert into articol (articol, um, proc_tva, da_nu_stocabil, da_nu_discount) values "
                    "('Disc 19', 'BUC', 19, false, true) on conflict do nothing;"
                    "insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, magazie_sursa, moneda, curs) "
                    "values ('2026-11-02', 'Cmd_C', 'LC1', 'QIR', 'Client Credit', 'VS1', 'Lei', 1);"
                    "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, "
                    "proc_discont_emitent) values ('2026-11-02', 'Cmd_C', 'LC1', 1, 'Eq A', 'BUC', 1, 100, 19, 10);");
    // Locks act between sessions, so each operator gets a connection of his own and db() stays
    // free to watch them. The rows stored above must already be visible to other sessions, so they
    // cannot sit in an open transaction.
    auto holder = newConnection();
    auto other = newConnection();
    // The process id is asked for now, because later this connection is busy waiting inside its
    // own thread.
    const int otherPid = backendPid(*other);
    // The explicit transaction keeps what the first call locked until the commit. Without it the
    // lock would be gone as soon as the call ended, and the second session would have nothing to
    // wait for.
    holder->execCommand("begin");
    holder->scalar("select o_calc_pret_pozitii_discount('2026-11-02', 'Cmd_C', 'LC1')");
    // Runs in a thread because the call blocks until the first session commits; made on the test's
    // own thread it would never return, since the commit comes after it.
    SessionThread second([&] { other->scalar("select o_generare_pozitii_discount('2026-11-02', 'Cmd_C', 'LC1')"); });
    // The commit must not come before the second session is really waiting. Otherwise the two
    // calls could simply run one after the other, and the test would say nothing about working at
    // once.
    EXPECT_TRUE(waitsForLock(db(), otherPid, second.finished()));
    holder->execCommand("commit");
    // join gives the error text of the second call, if there was one; "(accepted)" stands for a
    // call that went through, so a wrong success is readable in the failure. The refusal names the
    // prices, which shows that the second session judged the order as the first one left it.
    EXPECT_EQ(second.join().value_or("(accepted)"),
              "Discountul din %disc de pe pozitii este aplicat deja pe preturi! "
              "Folositi functia de revenire la pret (conform politicii de pret)!");
    // 100 less 10 % is 90, and no discount line was added: the order was reduced once.
    EXPECT_EQ(orderLines(db(), "LC1"), "1|Eq A|BUC|1|90|19");
    EXPECT_TRUE(ledgerViolations(db()).isEmpty());
}
