// What keeps the stock ledger whole: the guard of operated documents, the
// lock order between discharges, cancellations and line edits, the offer's
// widths, non-stockable lines, return lots and quantity-less lines. The
// fixture checks the ledger after every test.
#include "StockFixture.h"
#include "core/Result.h"
#include "support/SessionWait.h"

using namespace qir;
using namespace qir::test;

namespace {
const QDate d1(2026, 11, 2), d2(2026, 11, 3), d3(2026, 11, 4);

std::optional<QString> refusal(Connection& c, const QString& sql, QString* state = nullptr) {
    try {
        c.execCommand(sql);
        return std::nullopt;
    } catch (const DbError& e) {
        if (state) *state = e.sqlState();
        return e.message();
    }
}
} // namespace

// A discharge takes from a receipt while the receipt is cancelled: whichever
// comes first, the other waits for it and then sees what it did.
TEST_F(StockTest, ReceiptCancelledDuringADischargeInBothOrders) {
    auto holder = newConnection();
    auto other = newConnection();
    const int otherPid = backendPid(*other);

    {
        SCOPED_TRACE("the discharge holds its transaction open; the cancellation waits and is refused");
        DocumentKey r = receipt(d1, "R1", "S1", {{"A", "5"}});
        DocumentKey f = doc("FactCI", d2, "F1", "S1", {{"A", "3"}});
        holder->execCommand("begin");
        ASSERT_FALSE(scad(f, holder.get()));
        SessionThread cancel([&] {
            other->exec("select o_stoc_scad_anul('TEST'::text, :d, :t, :n)",
                        {{"d", r.dataDoc}, {"t", r.tipDoc}, {"n", r.nrDoc}});
        });
        EXPECT_TRUE(waitsForLock(db(), otherPid, cancel.finished()));
        holder->execCommand("commit");
        EXPECT_EQ(
            cancel.join().value_or(""),
            "NIR-ul are loturi consumate de alte documente (vezi NIR DocUlterioare): FactCI nr F1 din 03.11.2026");
        EXPECT_TRUE(operated(r));
        EXPECT_EQ(takes(f, 1), QStringList({"R1/1=3"}));
    }
    {
        SCOPED_TRACE("the cancellation holds its transaction open; the discharge waits and no longer sees the lot");
        DocumentKey r = receipt(d1, "R2", "S1", {{"B", "5"}});
        DocumentKey bc = doc("BC", d2, "BC1", "S1", {{"B", "3"}});
        holder->execCommand("begin");
        ASSERT_FALSE(anul(r, holder.get()));
        SessionThread discharge([&] {
            other->exec("select o_stoc_scad(:d, :t, :n)", {{"d", bc.dataDoc}, {"t", bc.tipDoc}, {"n", bc.nrDoc}});
        });
        EXPECT_TRUE(waitsForLock(db(), otherPid, discharge.finished()));
        holder->execCommand("commit");
        EXPECT_EQ(discharge.join().value_or(""), "Stoc insuficient la pozitia 1 (B)");
        EXPECT_FALSE(operated(r));
        EXPECT_FALSE(operated(bc));
        EXPECT_TRUE(takes(bc, 1).isEmpty());
    }
}

// Two discharges take from the same lots: the second waits for the lots
// the first holds and, once it commits, reads what the first left. Both a
// document of a few lines and a larger one (sixteen more lines of another
// article).
TEST_F(StockTest, SecondDischargeWaitsForTheLotsAndTakesWhatIsLeft) {
    db().execCommand("insert into articol (articol, um, da_nu_stocabil) values ('P', 'BUC', true)");
    receipt(d1, "RP", "S1", {{"P", "100"}});
    auto holder = newConnection();
    auto other = newConnection();
    const int otherPid = backendPid(*other);
    int n = 0;
    for (int more : {0, 16}) {
        SCOPED_TRACE(more ? "with sixteen more lines" : "one line");
        const QString art = more ? "B" : "A"; // each round its own lots
        const QString a = QString("R%1").arg(++n), b = QString("R%1").arg(++n);
        receipt(d1, a, "S1", {{art, "5"}});
        receipt(d2, b, "S1", {{art, "5"}});
        std::vector<Linie> linii = {{art, "4"}};
        for (int i = 0; i < more; ++i) linii.push_back({"P", "1"});
        DocumentKey f1 = doc("FactCI", d3, QString("F%1").arg(n), "S1", linii);
        DocumentKey f2 = doc("BC", d3, QString("BC%1").arg(n), "S1", linii);
        holder->execCommand("begin");
        ASSERT_FALSE(scad(f1, holder.get()));
        SessionThread discharge([&] {
            other->exec("select o_stoc_scad(:d, :t, :n)", {{"d", f2.dataDoc}, {"t", f2.tipDoc}, {"n", f2.nrDoc}});
        });
        EXPECT_TRUE(waitsForLock(db(), otherPid, discharge.finished()));
        holder->execCommand("commit");
        EXPECT_EQ(discharge.join().value_or(""), "");
        EXPECT_EQ(takes(f1, 1), QStringList({a + "/1=4"}));
        EXPECT_EQ(takes(f2, 1), QStringList({a + "/1=1", b + "/1=3"}));
        EXPECT_EQ(sold(a, 1), "0");
        EXPECT_EQ(sold(b, 1), "2");
        EXPECT_TRUE(total(f2));
        // a third document asking more than is left: the kind refuses it
        DocumentKey f3 = doc("BC", d3, QString("BX%1").arg(n), "S1", {{art, "3"}});
        EXPECT_EQ(scad(f3).value_or(""), QString("Stoc insuficient la pozitia 1 (%1)").arg(art));
        ASSERT_FALSE(anul(f2));
        ASSERT_FALSE(anul(f1));
    }
}

// A receipt of two articles whose lines run against the article order (B
// before A) is cancelled while a discharge holds A's lot and then goes on to
// B's: the cancellation takes its lots as a discharge does (article by
// article), so it waits for A holding nothing of B, the discharge takes B,
// and the cancellation is then refused with its text (no deadlock).
TEST_F(StockTest, ReceiptCancellationTakesItsLotsInTheDischargeOrder) {
    auto holder = newConnection();
    auto other = newConnection();
    const int otherPid = backendPid(*other);
    DocumentKey r = receipt(d1, "R1", "S1", {{"B", "5"}, {"A", "5"}});
    DocumentKey fa = doc("FactCI", d2, "FA", "S1", {{"A", "1"}});
    DocumentKey fb = doc("FactCI", d2, "FB", "S1", {{"B", "1"}});
    holder->execCommand("begin");
    ASSERT_FALSE(scad(fa, holder.get()));
    SessionThread cancel([&] {
        other->exec("select o_stoc_scad_anul('TEST'::text, :d, :t, :n)",
                    {{"d", r.dataDoc}, {"t", r.tipDoc}, {"n", r.nrDoc}});
    });
    ASSERT_TRUE(waitsForLock(db(), otherPid, cancel.finished()));
    QString state;
    try {
        holder->exec("select o_stoc_scad(:d, :t, :n)", {{"d", fb.dataDoc}, {"t", fb.tipDoc}, {"n", fb.nrDoc}});
    } catch (const DbError& e) {
        state = e.sqlState();
    }
    EXPECT_EQ(state, QString()) << "the discharge of B was refused (40P01: a deadlock)";
    holder->execCommand(state.isEmpty() ? "commit" : "rollback");
    EXPECT_EQ(cancel.join().value_or("(cancelled)"),
              "NIR-ul are loturi consumate de alte documente (vezi NIR DocUlterioare): FactCI nr FA din 03.11.2026");
    EXPECT_EQ(cancel.state(), "QR001");
    EXPECT_TRUE(operated(r));
    EXPECT_EQ(takes(fa, 1), QStringList({"R1/2=1"}));
    EXPECT_EQ(takes(fb, 1), QStringList({"R1/1=1"}));
}

// A line edit and a discharge of the same document: the header comes first
// for both, so neither deadlocks. An edit that finds the document being
// operated is refused at once instead of waiting with its line held.
TEST_F(StockTest, LineEditAndDischargeOfOneDocumentNeverDeadlock) {
    auto holder = newConnection();
    auto other = newConnection();
    const int otherPid = backendPid(*other);
    receipt(d1, "R1", "S1", {{"A", "10"}});
    {
        SCOPED_TRACE("the edit holds its transaction open; the discharge waits and takes the edited quantity");
        DocumentKey f = doc("FactCI", d2, "F1", "S1", {{"A", "3"}});
        holder->execCommand("begin");
        holder->execCommand("update doc_poz set cant = 4 where nr_doc = 'F1' and scv = 1");
        SessionThread discharge([&] {
            other->exec("select o_stoc_scad(:d, :t, :n)", {{"d", f.dataDoc}, {"t", f.tipDoc}, {"n", f.nrDoc}});
        });
        EXPECT_TRUE(waitsForLock(db(), otherPid, discharge.finished()));
        holder->execCommand("commit");
        EXPECT_FALSE(discharge.join());
        EXPECT_EQ(takes(f, 1), QStringList({"R1/1=4"}));
    }
    {
        // A receipt whose negative line takes from its own positive line: the
        // discharge locks that line as a lot while an editor holds it.
        SCOPED_TRACE(
            "the editor holds a line; the discharge waits for it; the editor's write is refused, not deadlocked");
        DocumentKey n = doc("NIR", d2, "N1", "S1", {{"B", "5"}, {"B", "-2"}});
        holder->execCommand("begin");
        holder->execCommand("select 1 from doc_poz where nr_doc = 'N1' and scv = 1 for no key update");
        SessionThread discharge([&] {
            other->exec("select o_stoc_scad(:d, :t, :n)", {{"d", n.dataDoc}, {"t", n.tipDoc}, {"n", n.nrDoc}});
        });
        ASSERT_TRUE(waitsForLock(db(), otherPid, discharge.finished()));
        QString state;
        EXPECT_EQ(refusal(*holder, "update doc_poz set pret = 11 where nr_doc = 'N1' and scv = 1", &state).value_or(""),
                  "Documentul este operat in stoc de alt operator in acest moment, reincercati!");
        EXPECT_EQ(state, "QR001");
        holder->execCommand("rollback");
        EXPECT_FALSE(discharge.join());
        EXPECT_NE(discharge.state(), "40P01");
        EXPECT_EQ(takes(n, 2), QStringList({"N1/1=2"}));
    }
    {
        SCOPED_TRACE("the discharge holds its transaction open; a quantity edit is refused at once");
        DocumentKey f = doc("FactCI", d2, "F2", "S1", {{"A", "1"}});
        holder->execCommand("begin");
        ASSERT_FALSE(scad(f, holder.get()));
        SessionThread edit([&] { other->execCommand("update doc_poz set cant = 6 where nr_doc = 'F2' and scv = 1"); });
        EXPECT_FALSE(waitsForLock(db(), otherPid, edit.finished()));
        holder->execCommand("commit"); // (an edit that waited would go on now)
        EXPECT_EQ(edit.join().value_or(""),
                  "Documentul este operat in stoc de alt operator in acest moment, reincercati!");
        EXPECT_EQ(refusal(*other, "update doc_poz set cant = 6 where nr_doc = 'F2' and scv = 1").value_or(""),
                  "Document operat in stoc! Anulati operarea in stoc inainte de modificarea pozitiilor.");
        EXPECT_EQ(takes(f, 1), QStringList({"R1/1=1"}));
    }
}

// Every direct write that would change what an operated document put in or
// took out of stock is refused, with the period's text in a locked period;
// what does not touch stock stays writable.
TEST_F(StockTest, OperatedDocumentRefusesStockWrites) {
    DocumentKey r = receipt(d2, "R1", "S1", {{"A", "5"}, {"B", "4"}});
    DocumentKey f = doc("FactCI", d3, "F1", "S1", {{"A", "3"}, {"B", "1"}});
    ASSERT_FALSE(scad(f));
    DocumentKey u = doc("FactCI", d3, "U1", "S1", {{"A", "1"}});
    const QString linii = "Document operat in stoc! Anulati operarea in stoc inainte de modificarea pozitiilor.";
    const QString antet = "Document operat in stoc! Anulati operarea in stoc inainte de modificare.";
    const QString stare = "Starea de stoc a documentului se schimba doar prin operarea in stoc sau anularea operarii";
    const QString anulare = "Document operat in stoc! Anulati operarea in stoc inainte de anularea documentului.";
    struct Case {
        const char* what;
        const char* sql;
        QString message;
    };
    const Case cases[] = {
        {"a taking document cancelled", "update doc set data_anulare = localtimestamp where nr_doc = 'F1'", anulare},
        {"a receipt cancelled", "update doc set data_anulare = localtimestamp, obs_txt = 'x' where nr_doc = 'R1'",
         anulare},
        {"lot quantity below what was taken", "update doc_poz set cant = 1 where nr_doc = 'R1' and scv = 1", linii},
        {"lot quantity raised", "update doc_poz set cant = 50 where nr_doc = 'R1' and scv = 1", linii},
        {"article of a taking line", "update doc_poz set articol = 'B' where nr_doc = 'F1' and scv = 1", linii},
        {"lot code", "update doc_poz set lot = 'L9' where nr_doc = 'R1' and scv = 2", linii},
        {"expiry date of a lot", "update doc_poz set data_expirare = '2027-06-30' where nr_doc = 'R1' and scv = 1",
         linii},
        {"expiry date of a taking line",
         "update doc_poz set data_expirare = '2027-06-30' where nr_doc = 'F1' and scv = 2", linii},
        {"line warehouse", "update doc_poz set magazie = 'S2' where nr_doc = 'R1' and scv = 2", linii},
        {"line number", "update doc_poz set scv = 9 where nr_doc = 'F1' and scv = 2", linii},
        {"line moved into an operated document", "update doc_poz set nr_doc = 'F1', scv = 7 where nr_doc = 'U1'",
         linii},
        {"line deleted", "delete from doc_poz where nr_doc = 'F1' and scv = 1", linii},
        {"line inserted",
         "insert into doc_poz (data_doc, tip_doc, nr_doc, articol, cant, pret) "
         "values ('2026-11-03', 'NIR', 'R1', 'A', 100, 1)",
         linii},
        {"source warehouse", "update doc set magazie_sursa = 'S2' where nr_doc = 'R1'", antet},
        {"destination warehouse", "update doc set magazie_dest = 'S2' where nr_doc = 'F1'", antet},
        {"kind", "update doc set tip_doc = 'BC' where nr_doc = 'F1'", antet},
        {"number", "update doc set nr_doc = 'F9' where nr_doc = 'F1'", antet},
        {"date", "update doc set data_doc = data_doc + 1 where nr_doc = 'R1'", antet},
        {"stock date cleared", "update doc set data_stoc = null where nr_doc = 'F1'", stare},
        {"stock date set by hand", "update doc set data_stoc = localtimestamp where nr_doc = 'U1'", stare},
        {"marked as not in full", "update doc set da_nu_scazut_total_stoc = false where nr_doc = 'F1'", stare},
    };
    auto state = [&] {
        return scalar(
            "select string_agg(concat_ws('|', d.nr_doc, d.data_doc, d.tip_doc, d.magazie_sursa, d.magazie_dest, "
            "d.data_stoc, d.da_nu_scazut_total_stoc, d.data_anulare, p.scv, p.articol, p.cant, p.lot, "
            "p.magazie, p.data_expirare), ';' "
            "order by d.nr_doc, p.scv) from doc d join doc_poz p using (data_doc, tip_doc, nr_doc) "
            "where d.nr_doc in ('R1', 'F1', 'U1')");
    };
    const QString before = state();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString sqlState;
        EXPECT_EQ(refusal(db(), c.sql, &sqlState).value_or("(accepted)"), c.message);
        EXPECT_EQ(sqlState, "QR001");
    }
    EXPECT_EQ(state(), before);
    // what does not touch stock stays writable (the price of a lot another
    // document took from is its value: see ATakenLotKeepsItsCost...)
    db().execCommand("update doc_poz set detaliu_articol = 'x' where nr_doc = 'R1' and scv = 1");
    db().execCommand("update doc_poz set pret = 11 where nr_doc = 'F1' and scv = 1");
    db().execCommand("update doc set obs_txt = 'nota' where nr_doc = 'F1'");
    EXPECT_EQ(scalar("select detaliu_articol || ' ' || trim_scale(pret) from doc_poz where nr_doc = 'R1' and scv = 1"),
              "x 10");
    EXPECT_EQ(scalar("select trim_scale(pret)::text from doc_poz where nr_doc = 'F1' and scv = 1"), "11");
    // a closed month: the same writes meet the period's text, as the stock functions do
    db().execCommand("update aplicatie set data_co = :d where aplicatie = 'Contabilitate'", {{"d", d3}});
    for (const Case& c : cases) {
        if (c.message == stare) continue; // the stock state has its own text in any period
        SCOPED_TRACE(c.what);
        EXPECT_EQ(refusal(db(), c.sql).value_or("(accepted)"), "Data document anterioara perioadei contabile!");
    }
    EXPECT_EQ(state(), before);
    EXPECT_EQ(anul(f).value_or(""), "Operatiune refuzata! Data operarii anterioara perioadei contabile");
}

// A document is cancelled only once its stock operation is cancelled: an
// operated note cancelled by its header field would keep its takes while its
// order counts it as gone. Unoperated documents stay free to cancel.
TEST_F(StockTest, CancellingAnOperatedDocumentWaitsForItsStockCancellation) {
    receipt(d1, "R1", "S1", {{"A", "5"}});
    DocumentKey f = doc("FactCI", d2, "F1", "S1", {{"A", "2"}});
    doc("FactCI", d2, "U1", "S1", {{"A", "1"}});
    ASSERT_FALSE(scad(f));
    const QString cancel = "update doc set data_anulare = localtimestamp where nr_doc = '%1'";
    EXPECT_EQ(refusal(db(), cancel.arg("F1")).value_or("(accepted)"),
              "Document operat in stoc! Anulati operarea in stoc inainte de anularea documentului.");
    EXPECT_EQ(scalar("select count(*) from doc where data_anulare is not null"), "0");
    EXPECT_EQ(refusal(db(), cancel.arg("U1")), std::nullopt);
    ASSERT_FALSE(anul(f));
    EXPECT_EQ(refusal(db(), cancel.arg("F1")), std::nullopt);
    EXPECT_EQ(takes(f, 1), QStringList());
    EXPECT_EQ(scalar("select trim_scale(sum(cant_sold))::text from view_stoc_lot where nr_doc = 'R1'"), "5");
    // a cancelled document is not operated again
    EXPECT_EQ(scad(f).value_or("(operated)"), "Document anulat, nu se opereaza in stoc");
}

// The guard looks at a statement's lines together: a statement over several
// documents or many lines is refused whole when one line would change an
// operated document's stock, and lets through what touches no stock.
TEST_F(StockTest, StatementsOverManyLinesAreGuardedWhole) {
    receipt(d1, "R1", "S1", {{"A", "10"}, {"B", "10"}});
    DocumentKey f = doc("FactCI", d2, "F1", "S1", {{"A", "1"}, {"B", "1"}, {"A", "2"}});
    ASSERT_FALSE(scad(f));
    doc("FactCI", d2, "U1", "S1", {{"A", "1"}, {"B", "1"}});
    const QString linii = "Document operat in stoc! Anulati operarea in stoc inainte de modificarea pozitiilor.";
    struct Case {
        const char* what;
        const char* sql;
        QString message;
    };
    const Case cases[] = {
        {"lines of two documents, one operated",
         "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret) "
         "values ('2026-11-03', 'FactCI', 'U1', 10, 'A', 1, 1), ('2026-11-03', 'FactCI', 'F1', 10, 'A', 1, 1)",
         linii},
        {"many lines into an operated document",
         "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret) "
         "select '2026-11-03', 'FactCI', 'F1', 10 + g, 'A', 1, 1 from generate_series(1, 50) g",
         linii},
        {"quantities of two documents, the operated one's last line",
         "update doc_poz set cant = cant + case when nr_doc = 'F1' and scv = 3 then 1 else 0 end "
         "where nr_doc in ('U1', 'F1')",
         linii},
        {"lot codes across documents", "update doc_poz set lot = 'L1' where nr_doc in ('U1', 'F1')", linii},
        {"lines renumbered in an operated document", "update doc_poz set scv = scv + 10 where nr_doc = 'F1'", linii},
        {"the origin of one line among many",
         "update doc_poz set scv_initial = case when scv = 2 then 1 end "
         "where nr_doc = 'F1'",
         linii},
        {"lines deleted across documents", "delete from doc_poz where nr_doc in ('U1', 'F1')", linii},
        {"prices across documents", "update doc_poz set pret = pret + 1 where nr_doc in ('U1', 'F1')", QString()},
        {"quantities rewritten unchanged", "update doc_poz set cant = cant, articol = articol where nr_doc = 'F1'",
         QString()},
        {"lines renumbered in a document not operated, unchanged in an operated one",
         "update doc_poz set scv = scv + case when nr_doc = 'U1' then 10 else 0 end where nr_doc in ('U1', 'F1')",
         QString()},
        {"many lines into a document not operated",
         "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret) "
         "select '2026-11-03', 'FactCI', 'U1', 10 + g, 'B', 1, 1 from generate_series(1, 50) g",
         QString()},
    };
    auto state = [&] {
        return scalar("select string_agg(concat_ws('|', p.nr_doc, p.scv, p.articol, p.cant, p.lot, p.scv_initial), ';' "
                      "order by p.nr_doc, p.scv) from doc_poz p where p.nr_doc = 'F1'");
    };
    const QString before = state();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db().execCommand("begin");
        QString sqlState;
        EXPECT_EQ(refusal(db(), c.sql, &sqlState).value_or(QString()), c.message);
        if (!c.message.isEmpty()) EXPECT_EQ(sqlState, "QR001");
        db().execCommand("rollback");
    }
    EXPECT_EQ(state(), before);
    EXPECT_EQ(takes(f, 3), QStringList({"R1/1=2"}));
    // a closed month: the operated document's lines meet the period's text
    db().execCommand("update aplicatie set data_co = :d where aplicatie = 'Contabilitate'", {{"d", d3}});
    EXPECT_EQ(refusal(db(), cases[0].sql).value_or("(accepted)"), "Data document anterioara perioadei contabile!");
    EXPECT_EQ(refusal(db(), cases[2].sql).value_or("(accepted)"), "Data document anterioara perioadei contabile!");
}

// Renaming a kind carries its operated documents along; their stock stays.
TEST_F(StockTest, RenamedKindKeepsItsOperatedDocuments) {
    receipt(d1, "R1", "S1", {{"A", "5"}});
    DocumentKey f = doc("FactCI", d2, "F1", "S1", {{"A", "2"}});
    ASSERT_FALSE(scad(f));
    db().execCommand("update tip_doc set tip_doc = 'NIRX' where tip_doc = 'NIR'");
    EXPECT_EQ(scalar("select tip_doc_i || '/' || trim_scale(cant)::text from doc_poz_stoc where nr_doc_e = 'F1'"),
              "NIRX/2");
    EXPECT_EQ(sold("R1", 1), "3");
}

// The offer's work table holds what a line holds: a lot code over 50
// characters and a quantity of 10^13.
TEST_F(StockTest, OfferWorkTableHasTheWidthsOfTheLines) {
    const QString lot = QString("LOT-%1").arg(QString(60, QChar('9')));
    doc("NIR", d1, "R1", "S1", {{"A", "10000000000000", "1"}});
    db().execCommand("update doc_poz set lot = :l where nr_doc = 'R1'", {{"l", lot}});
    ASSERT_FALSE(scad({d1, "NIR", "R1"}));
    DocumentKey f = doc("FactCI", d2, "F1", "S1", {{"A", "10000000000000"}});
    db().exec("select o_stoc_scad_oferta_stoc(:d, :t, :n)", {{"d", f.dataDoc}, {"t", f.tipDoc}, {"n", f.nrDoc}});
    EXPECT_EQ(scalar("select lot || ' ' || trim_scale(cant_propusa)::text from tmp_ofertafifo"),
              lot + " 10000000000000");
    db().exec("select o_stoc_scad_oferta()");
    EXPECT_EQ(takes(f, 1), QStringList({"R1/1=10000000000000"}));
    EXPECT_TRUE(total(f));
}

// Non-stockable lines are not stock; a return with nowhere to go becomes a
// lot at the article's stock price; a stock line without quantity is refused.
TEST_F(StockTest, NonStockableReturnPriceAndQuantityLessLines) {
    receipt(d1, "R1", "S1", {{"A", "5", "10"}, {"SRV", "3", "100"}});
    receipt(d2, "R2", "S1", {{"A", "5", "12"}});
    EXPECT_EQ(scalar("select string_agg(articol, ',' order by articol) from view_stoc_lot where nr_doc = 'R1'"), "A");
    EXPECT_EQ(scalar("select count(*) from view_stoc_curent_map where articol = 'SRV'"), "0");
    EXPECT_EQ(scalar("select o_stoc_lot_sold(data_doc, tip_doc, nr_doc, 2)::text from doc where nr_doc = 'R1'"), "0");

    // a return without origin, at a sale price of 30: its lot is worth the stock price (the newest lot, 12)
    DocumentKey ret = doc("FactCI", d3, "RT", "S1", {{"A", "-2", "30"}});
    ASSERT_FALSE(scad(ret));
    EXPECT_EQ(scalar("select trim_scale(pret)::text || ' x ' || trim_scale(cant_sold)::text from view_stoc_lot where "
                     "nr_doc = 'RT'"),
              "12 x 2");
    EXPECT_EQ(scalar("select trim_scale(pret)::text from view_stoc_curent_map where nr_doc = 'RT'"), "12");

    // a stock line without quantity: refused, nothing operated
    DocumentKey f = doc("FactCI", d3, "F1", "S1", {{"SRV", "1"}, {"A", "1"}});
    db().execCommand("update doc_poz set cant = null where nr_doc = 'F1' and scv = 2");
    EXPECT_EQ(scad(f).value_or(""), "Cantitate necompletata la pozitia 2 (A), nu se opereaza in stoc");
    EXPECT_FALSE(operated(f));
    db().execCommand("update doc_poz set cant = null where nr_doc = 'F1' and scv = 1");
    db().execCommand("update doc_poz set cant = 1 where nr_doc = 'F1' and scv = 2");
    ASSERT_FALSE(scad(f)); // a non-stockable line may have none
    EXPECT_TRUE(total(f));
}

// Cancelling a return gives back what it gave: its links go, to the lot it
// returned to and to the lot of its own.
TEST_F(StockTest, CancelledReturnLeavesNoLinks) {
    receipt(d1, "R1", "S1", {{"A", "5"}});
    DocumentKey f = doc("FactCI", d2, "F1", "S1", {{"A", "3"}});
    ASSERT_FALSE(scad(f));
    DocumentKey ret = doc("FactCI", d3, "RT", "S1", {{"A", "-2", "10", "F1", 1, "FactCI", d2}, {"A", "-1"}});
    ASSERT_FALSE(scad(ret));
    EXPECT_EQ(takes(ret, 1), QStringList({"R1/1=-2"}));
    EXPECT_EQ(takes(ret, 2), QStringList({"RT/2=-1"}));
    EXPECT_EQ(sold("R1", 1), "4");
    ASSERT_FALSE(anul(ret));
    EXPECT_EQ(scalar("select count(*) from doc_poz_stoc where nr_doc_e = 'RT' or nr_doc_i = 'RT'"), "0");
    EXPECT_EQ(sold("R1", 1), "2");
    EXPECT_FALSE(operated(ret));
    EXPECT_EQ(scalar("select count(*) from view_stoc_lot where nr_doc = 'RT'"), "0");
}

// The period locks on their boundary days: the accounting close includes its
// day; the client lock applies to the days before its date only.
TEST_F(StockTest, PeriodLocksOnTheirOwnDay) {
    receipt(d1, "R1", "S1", {{"A", "10"}});
    db().execCommand("update aplicatie set data_co = :d where aplicatie = 'Contabilitate'", {{"d", d1}});
    db().execCommand("update aplicatie set data_blocare = :d where aplicatie = 'Clienti'", {{"d", d3}});
    struct Case {
        const char* kind;
        QDate data;
        bool locked;
    };
    const Case cases[] = {
        {"FactCI", d2, true}, // a client document before the client lock
        {"FactCI", d3, false}, // on the client lock's own day
        {"BC", d2, false}, // not a client document: only the accounting close
        {"BC", d1, true}, // on the accounting close's own day
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.kind, c.data.toString(Qt::ISODate)).toStdString());
        DocumentKey k = doc(c.kind, c.data, QString("D%1").arg(++n), "S1", {{"A", "1"}});
        EXPECT_EQ(db().scalar("select o_stoc_perioada_blocata(:d, :t)", {{"d", c.data}, {"t", c.kind}}).asString(),
                  c.locked ? "true" : "false");
        EXPECT_EQ(scad(k).value_or("operat"), c.locked ? "Data document anterioara perioadei contabile!" : "operat");
    }
}

// A lot that fed another document keeps its cost, and the takes are written
// only by the stock functions: the price of a taken receipt line and a take
// of a valid document (its quantity, its lot price, its lot) are refused,
// naming the document, and nothing changes. The stock functions themselves
// still write the takes (a cancellation, then a discharge again), and a lot
// nobody took keeps an editable price.
TEST_F(StockTest, ATakenLotKeepsItsCostAndItsTakesAreWrittenByTheStockFunctionsOnly) {
    receipt(d1, "R1", "S1", {{"A", "10", "6"}, {"B", "5", "3"}});
    receipt(d1, "R2", "S1", {{"A", "10", "16"}});
    DocumentKey bc = doc("BC", d2, "BC1", "S1", {{"A", "4"}});
    ASSERT_FALSE(scad(bc));
    const QString taken = "Consumul din loturi al documentului BC nr BC1 din 03.11.2026 se modifica doar prin "
                          "operarea in stoc sau anularea operarii";
    struct Case {
        const char* sql;
        QString text;
    };
    for (const Case& k : std::vector<Case>{
             {"update doc_poz set pret = 16 where tip_doc = 'NIR' and nr_doc = 'R1' and scv = 1",
              "Pretul pozitiei 1 (A) nu se mai modifica: din lotul ei a consumat BC nr BC1 din 03.11.2026"},
             {"update doc_poz set pret = pret + 1 where tip_doc = 'NIR' and nr_doc = 'R1'",
              "Pretul pozitiei 1 (A) nu se mai modifica: din lotul ei a consumat BC nr BC1 din 03.11.2026"},
             {"update doc_poz_stoc set cant = 1 where nr_doc_e = 'BC1'", taken},
             {"update doc_poz_stoc set pret_lot = 16 where nr_doc_e = 'BC1'", taken},
             {"update doc_poz_stoc set nr_doc_i = 'R2' where nr_doc_e = 'BC1'", taken},
             {"delete from doc_poz_stoc where nr_doc_e = 'BC1'", taken},
             {"insert into doc_poz_stoc (data_doc_e, tip_doc_e, nr_doc_e, scv_e, data_doc_i, tip_doc_i, nr_doc_i, "
              "scv_i, cant) values ('2026-11-03', 'BC', 'BC1', 1, '2026-11-02', 'NIR', 'R2', 1, 2)",
              taken}}) {
        EXPECT_EQ(refusal(db(), k.sql).value_or("(accepted)"), k.text) << k.sql;
        EXPECT_EQ(takes(bc, 1), QStringList({"R1/1=4"})) << k.sql;
        EXPECT_EQ(scalar("select string_agg(trim_scale(pret)::text, ',' order by nr_doc, scv) from doc_poz "
                         "where tip_doc = 'NIR' and data_doc = '2026-11-02' and nr_doc in ('R1', 'R2')"),
                  QString("6,3,16"))
            << k.sql;
    }
    // in a locked period the refusal says so
    db().execCommand("update aplicatie set data_co = :d where aplicatie = 'Contabilitate'", {{"d", d3}});
    EXPECT_EQ(refusal(db(), "delete from doc_poz_stoc where nr_doc_e = 'BC1'").value_or("(accepted)"),
              "Data document anterioara perioadei contabile!");
    db().execCommand("update aplicatie set data_co = null where aplicatie = 'Contabilitate'");
    // a line nobody took keeps its price editable; the stock functions still write the takes
    EXPECT_EQ(refusal(db(), "update doc_poz set pret = 4 where tip_doc = 'NIR' and nr_doc = 'R1' and scv = 2"),
              std::nullopt);
    ASSERT_FALSE(anul(bc));
    EXPECT_TRUE(takes(bc, 1).isEmpty());
    EXPECT_EQ(refusal(db(), "update doc_poz set pret = 7 where tip_doc = 'NIR' and nr_doc = 'R1' and scv = 1"),
              std::nullopt);
    ASSERT_FALSE(scad(bc));
    EXPECT_EQ(takes(bc, 1), QStringList({"R1/1=4"}));
    // an operated voucher is not deleted; once its operation is cancelled it is
    EXPECT_EQ(refusal(db(), "delete from doc where tip_doc = 'BC' and nr_doc = 'BC1'").value_or("(accepted)"),
              "Document operat in stoc! Anulati operarea in stoc inainte de stergere.");
    ASSERT_FALSE(anul(bc));
    EXPECT_EQ(refusal(db(), "delete from doc where tip_doc = 'BC' and nr_doc = 'BC1'"), std::nullopt);
}

// A discharge holds the lot it takes from while a second operator changes
// that lot's price: the change waits for the discharge and, once it is
// committed, is refused naming it; the take keeps the lot's value.
TEST_F(StockTest, ALotsPriceChangeWaitsForADischargeTakingFromItAndIsRefused) {
    receipt(d1, "R1", "S1", {{"A", "10", "6"}});
    DocumentKey bc = doc("BC", d2, "BC1", "S1", {{"A", "4"}});
    auto holder = newConnection();
    auto other = newConnection();
    const int otherPid = backendPid(*other);
    holder->execCommand("begin");
    ASSERT_FALSE(scad(bc, holder.get()));
    SessionThread change([&] {
        other->execCommand("update doc_poz set pret = 16 where tip_doc = 'NIR' and nr_doc = 'R1' and scv = 1");
    });
    EXPECT_TRUE(waitsForLock(db(), otherPid, change.finished()));
    holder->execCommand("commit");
    EXPECT_EQ(change.join().value_or("(accepted)"),
              "Pretul pozitiei 1 (A) nu se mai modifica: din lotul ei a consumat BC nr BC1 din 03.11.2026");
    EXPECT_EQ(takes(bc, 1), QStringList({"R1/1=4"}));
    EXPECT_EQ(scalar("select trim_scale(pret)::text from doc_poz where tip_doc = 'NIR' and nr_doc = 'R1'"), "6");
}
