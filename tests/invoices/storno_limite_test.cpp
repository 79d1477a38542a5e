// Storno links (doc_dimin) never reduce a client invoice by more than its
// value, and red copies never reverse its lines by more than their
// quantity: refused by the database for one operator, and for two at once
// (the reduced invoice is locked first, the second waits, then counts the
// first and is refused). Every test ends with the ledger check.
#include "documents/DocFixture.h"
#include "support/MoneyLedger.h"
#include "support/SessionWait.h"
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>

using namespace qir;
using namespace qir::test;

namespace {

class StornoLimitTest : public DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        // B1 of 119 (100 + 19 % VAT); red invoices R1 and R2 of -119, R3 of -59.5
        db().execScript(R"(
insert into partener (partener) values ('Client Storno') on conflict do nothing;
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs) values
  ('2026-11-02', 'FactCI', 'B1', 'QIR', 'QIR', 'Client Storno', 'Lei', 1),
  ('2026-11-03', 'FactCI', 'R1', 'QIR', 'QIR', 'Client Storno', 'Lei', 1),
  ('2026-11-03', 'FactCI', 'R2', 'QIR', 'QIR', 'Client Storno', 'Lei', 1),
  ('2026-11-03', 'FactCI', 'R3', 'QIR', 'QIR', 'Client Storno', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-11-02', 'FactCI', 'B1', 1, 'A', 'BUC', 2, 50, 19),
  ('2026-11-03', 'FactCI', 'R1', 1, 'A', 'BUC', -2, 50, 19),
  ('2026-11-03', 'FactCI', 'R2', 1, 'A', 'BUC', -2, 50, 19),
  ('2026-11-03', 'FactCI', 'R3', 1, 'A', 'BUC', -1, 50, 19);
)");
    }
    static QString linkSql(const QString& red, const QString& val) {
        return QStringLiteral("insert into doc_dimin (data_doc_rosu, tip_doc_rosu, nr_doc_rosu, data_doc_negru, "
                              "tip_doc_negru, nr_doc_negru, val_dimin) values ('2026-11-03', 'FactCI', '%1', "
                              "'2026-11-02', 'FactCI', 'B1', %2)")
            .arg(red, val);
    }
    // The refusal's text, or empty.
    QString run(const QString& sql) {
        try {
            db().exec(sql);
            return {};
        } catch (const DbError& e) {
            EXPECT_TRUE(e.sqlState().startsWith("QR")) << e.message().toStdString();
            return e.message();
        }
    }
    QString reduced() { return head("2026-11-02", "FactCI", "B1", "val_mon_dimin_negru"); }
    // A client invoice of one line (a negative quantity makes a red one),
    // dated 02.11 when black and 03.11 when red; cancelled when asked.
    void factura(const QString& nr, const QString& cant, const QString& pret, const QString& partener = "Client Storno",
                 const QString& moneda = "Lei", bool anulata = false) {
        const QString data = cant.startsWith('-') ? "2026-11-03" : "2026-11-02";
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs) "
                         "values (:d, 'FactCI', :n, 'QIR', 'QIR', :p, :m, :c::numeric)",
                         {{"d", Value(data)},
                          {"n", Value(nr)},
                          {"p", Value(partener)},
                          {"m", Value(moneda)},
                          {"c", Value(moneda == "Lei" ? "1" : "4.975")}});
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) "
                         "values (:d, 'FactCI', :n, 1, 'A', 'BUC', :c::numeric, :p::numeric, 19)",
                         {{"d", Value(data)}, {"n", Value(nr)}, {"c", Value(cant)}, {"p", Value(pret)}});
        if (anulata)
            db().execCommand("update doc set data_anulare = localtimestamp where tip_doc = 'FactCI' and nr_doc = :n",
                             {{"n", Value(nr)}});
    }
    static QString link(const QString& red, const QString& black, const QString& val) {
        return QStringLiteral("insert into doc_dimin (data_doc_rosu, tip_doc_rosu, nr_doc_rosu, data_doc_negru, "
                              "tip_doc_negru, nr_doc_negru, val_dimin) values ('2026-11-03', 'FactCI', '%1', "
                              "'2026-11-02', 'FactCI', '%2', %3)")
            .arg(red, black, val);
    }
    QString links() {
        return db()
            .scalar("select coalesce(string_agg(m.nr_doc_rosu || '>' || m.nr_doc_negru || '=' || trim_scale(m.val_dimin), "
                    "' ' order by m.nr_doc_rosu, m.nr_doc_negru), '') from doc_dimin m join doc r on (r.data_doc, "
                    "r.tip_doc, r.nr_doc) = (m.data_doc_rosu, m.tip_doc_rosu, m.nr_doc_rosu) "
                    "where r.partener = 'Client Storno'")
            .asString();
    }
};

TEST_F(StornoLimitTest, AnInvoiceIsNotReducedByMoreThanItsValue) {
    const char* over = "Factura FactCI B1 din 02.11.2026 ar fi diminuata cu 120, peste valoarea ei (119)!";
    const struct {
        QString sql;
        const char* refusal;
        const char* reduced;
    } steps[] = {
        {linkSql("R1", "100"), "", "100.0000"},
        {linkSql("R2", "19"), "", "119.0000"},
        // one more leu, by raising a link or by a third one
        {"update doc_dimin set val_dimin = 20 where nr_doc_rosu = 'R2'", over, "119.0000"},
        {linkSql("R3", "1"), over, "119.0000"},
        // lowering is always allowed, and frees what it gave back
        {"update doc_dimin set val_dimin = 90 where nr_doc_rosu = 'R1'", "", "109.0000"},
        {linkSql("R3", "10"), "", "119.0000"},
        {"update doc_dimin set val_dimin = -1 where nr_doc_rosu = 'R3'", "Valoarea diminuata trebuie sa fie pozitiva!",
         "119.0000"},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(run(s.sql), s.refusal) << s.sql.toStdString();
        EXPECT_EQ(reduced(), s.reduced) << s.sql.toStdString();
    }
}

// A link put on another invoice is checked as a new one, whatever its
// amount; a reduced invoice's lines are not lowered under what its links
// take; a renamed invoice keeps its links.
TEST_F(StornoLimitTest, ALinkMovedOrAReducedInvoiceLoweredStaysWithinTheValue) {
    // B2 of 23.80
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs) values
  ('2026-11-02', 'FactCI', 'B2', 'QIR', 'QIR', 'Client Storno', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-11-02', 'FactCI', 'B2', 1, 'A', 'BUC', 1, 20, 19);
)");
    const auto reducedOf = [&](const char* nr) { return head("2026-11-02", "FactCI", nr, "val_mon_dimin_negru"); };
    const struct {
        QString sql;
        const char* refusal;
        const char *b1, *b2;
    } steps[] = {
        {linkSql("R1", "95.20"), "", "95.2000", "0.0000"},
        // the same amount put on the smaller invoice
        {"update doc_dimin set nr_doc_negru = 'B2' where nr_doc_rosu = 'R1'",
         "Factura FactCI B2 din 02.11.2026 ar fi diminuata cu 95.2, peste valoarea ei (23.8)!", "95.2000", "0.0000"},
        // moved with a smaller amount: within B2's value
        {"update doc_dimin set nr_doc_negru = 'B2', val_dimin = 20 where nr_doc_rosu = 'R1'", "", "0.0000", "20.0000"},
        {"update doc_dimin set nr_doc_negru = 'B1' where nr_doc_rosu = 'R1'", "", "20.0000", "0.0000"},
        // B1's price lowered: to 23.80 still covers the 20 reduced, to 11.90 no longer
        {"update doc_poz set pret = 10 where tip_doc = 'FactCI' and nr_doc = 'B1'", "", "20.0000", "0.0000"},
        {"update doc_poz set pret = 5 where tip_doc = 'FactCI' and nr_doc = 'B1'",
         "Factura FactCI B1 din 02.11.2026 ar fi diminuata cu 20, peste valoarea ei (11.9)!", "20.0000", "0.0000"},
        {"delete from doc_poz where tip_doc = 'FactCI' and nr_doc = 'B1'",
         "Factura FactCI B1 din 02.11.2026 ar fi diminuata cu 20, peste valoarea ei (0)!", "20.0000", "0.0000"},
        // renamed and back: its links follow it
        {"update doc set nr_doc = 'B1X' where tip_doc = 'FactCI' and nr_doc = 'B1'", "", "", "0.0000"},
        {"update doc set nr_doc = 'B1' where tip_doc = 'FactCI' and nr_doc = 'B1X'", "", "20.0000", "0.0000"},
    };
    for (const auto& st : steps) {
        EXPECT_EQ(run(st.sql), st.refusal) << st.sql.toStdString();
        EXPECT_EQ(reducedOf("B1"), st.b1) << st.sql.toStdString();
        EXPECT_EQ(reducedOf("B2"), st.b2) << st.sql.toStdString();
    }
    EXPECT_EQ(head("2026-11-02", "FactCI", "B1", "val_mon"), "23.8000");
    EXPECT_EQ(count("select count(*) from doc_dimin where nr_doc_rosu = 'R1' and nr_doc_negru = 'B1'"), 1);
    EXPECT_EQ(ledgerViolations(db()), QStringList());
}

// Two operators link two red invoices to B1 at once, each within B1's value
// alone: the second waits for the first, then is refused.
TEST_F(StornoLimitTest, TwoOperatorsAtOnceGetOneLinkAndOneRefusal) {
    auto first = newConnection();
    auto second = newConnection();
    const int secondPid = backendPid(*second);
    first->execCommand("begin");
    first->execCommand(linkSql("R1", "100"));
    SessionThread other([&] { second->execCommand(linkSql("R2", "100")); });
    const bool waited = waitsForLock(db(), secondPid, other.finished());
    first->execCommand("commit");
    const std::optional<QString> refusal = other.join();
    EXPECT_TRUE(waited) << "the second link did not wait for the first";
    EXPECT_EQ(refusal, QString("Factura FactCI B1 din 02.11.2026 ar fi diminuata cu 200, peste valoarea ei (119)!"));
    EXPECT_TRUE(other.state().startsWith("QR")) << other.state().toStdString();
    EXPECT_EQ(count("select count(*) from doc_dimin where nr_doc_negru = 'B1'"), 1);
    EXPECT_EQ(reduced(), "100.0000");
}

// A red invoice gives through its links no more than its own value, and a
// link ties two invoices of one partner and one currency, neither of them
// cancelled: each refusal leaves the links as they were; the money ledger
// holds after every step.
TEST_F(StornoLimitTest, ARedInvoiceIsUsedForNoMoreThanItsOwnValue) {
    factura("B2", "1", "100"); // 119
    factura("BE", "1", "100", "Client Storno", "EUR");
    factura("RE", "-1", "2", "Client Storno", "EUR"); // -2.38 EUR
    factura("B3", "1", "100");
    db().execCommand("insert into partener (partener) values ('Alt Client') on conflict do nothing");
    factura("BP", "1", "100", "Alt Client");
    factura("BX", "1", "100", "Client Storno", "Lei", true);
    factura("RX", "-1", "100", "Client Storno", "Lei", true);
    const struct {
        QString sql;
        const char* refusal;
        const char* links;
    } steps[] = {
        // R3 is worth 59.50: it gives that much, to one invoice or to two, and no more
        {link("R3", "B1", "59.51"), "Factura in rosu FactCI R3 din 03.11.2026 ar diminua cu 59.51, peste valoarea ei "
                                    "(59.5)!", ""},
        {link("R3", "B1", "40"), "", "R3>B1=40"},
        {link("R3", "B2", "19.51"), "Factura in rosu FactCI R3 din 03.11.2026 ar diminua cu 59.51, peste valoarea ei "
                                    "(59.5)!", "R3>B1=40"},
        {link("R3", "B2", "19.5"), "", "R3>B1=40 R3>B2=19.5"},
        // raised, or a link of another red invoice moved onto it
        {"update doc_dimin set val_dimin = 20 where nr_doc_rosu = 'R3' and nr_doc_negru = 'B2'",
         "Factura in rosu FactCI R3 din 03.11.2026 ar diminua cu 60, peste valoarea ei (59.5)!", "R3>B1=40 R3>B2=19.5"},
        {link("R2", "B2", "10"), "", "R2>B2=10 R3>B1=40 R3>B2=19.5"},
        {"update doc_dimin set nr_doc_rosu = 'R3', nr_doc_negru = 'B3', val_dimin = 1 where nr_doc_rosu = 'R2'",
         "Factura in rosu FactCI R3 din 03.11.2026 ar diminua cu 60.5, peste valoarea ei (59.5)!",
         "R2>B2=10 R3>B1=40 R3>B2=19.5"},
        // its lines lowered under what its links give: refused when the transaction ends
        {"update doc_poz set cant = -0.5 where tip_doc = 'FactCI' and nr_doc = 'R3'",
         "Factura in rosu FactCI R3 din 03.11.2026 ar diminua cu 59.5, peste valoarea ei (29.75)!",
         "R2>B2=10 R3>B1=40 R3>B2=19.5"},
        // a EUR credit does not reduce a lei invoice, nor the other way round
        {link("RE", "B1", "2.38"), "Factura in rosu FactCI RE este in EUR, factura diminuata FactCI B1 in Lei: se "
                                   "diminueaza numai facturi in aceeasi moneda!",
         "R2>B2=10 R3>B1=40 R3>B2=19.5"},
        {link("R1", "BE", "10"), "Factura in rosu FactCI R1 este in Lei, factura diminuata FactCI BE in EUR: se "
                                 "diminueaza numai facturi in aceeasi moneda!",
         "R2>B2=10 R3>B1=40 R3>B2=19.5"},
        {link("RE", "BE", "2.38"), "", "R2>B2=10 R3>B1=40 R3>B2=19.5 RE>BE=2.38"},
        // another partner's invoice
        {link("R1", "BP", "10"), "Factura in rosu FactCI R1 este a partenerului Client Storno, factura diminuata "
                                 "FactCI BP a partenerului Alt Client: se diminueaza numai facturi ale aceluiasi "
                                 "partener!",
         "R2>B2=10 R3>B1=40 R3>B2=19.5 RE>BE=2.38"},
        // a cancelled invoice, on either side
        {link("R1", "BX", "10"), "Factura FactCI BX din 02.11.2026 este anulata: nu se mai diminueaza!",
         "R2>B2=10 R3>B1=40 R3>B2=19.5 RE>BE=2.38"},
        {link("RX", "B2", "10"), "Factura FactCI RX din 03.11.2026 este anulata: nu se mai diminueaza!",
         "R2>B2=10 R3>B1=40 R3>B2=19.5 RE>BE=2.38"},
        {"update doc_dimin set nr_doc_negru = 'BX' where nr_doc_rosu = 'R2'",
         "Factura FactCI BX din 02.11.2026 este anulata: nu se mai diminueaza!",
         "R2>B2=10 R3>B1=40 R3>B2=19.5 RE>BE=2.38"},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.sql.toStdString());
        EXPECT_EQ(run(st.sql), st.refusal);
        EXPECT_EQ(links(), st.links);
        EXPECT_EQ(moneyViolations(db()), QStringList());
        EXPECT_EQ(ledgerViolations(db()), QStringList());
    }
}

// Two operators at once: the second waits on the first (seen waiting on its
// lock), then is refused by what the first committed, or goes through when
// the first gave way: a red invoice linked by both, a currency changed or an
// invoice cancelled under a link, a link made under a cancellation.
TEST_F(StornoLimitTest, TwoOperatorsAtOnceNeverUseARedInvoiceTwiceNorLinkAcrossCurrenciesOrCancelledInvoices) {
    db().execCommand("insert into moneda (moneda) values ('EUR') on conflict do nothing");
    struct Case {
        const char* what;
        QString first, second;
        bool commit; // the first commits, else rolls back
        const char* refusal; // of the second; "" accepted
    };
    const std::vector<Case> cases{
        {"one red invoice linked twice", link("SR%1", "SB%1", "15"), link("SR%1", "SC%1", "15"), true,
         "Factura in rosu FactCI SR%1 din 03.11.2026 ar diminua cu 30, peste valoarea ei (23.8)!"},
        {"one red invoice linked twice, the first rolled back", link("SR%1", "SB%1", "15"), link("SR%1", "SC%1", "15"),
         false, ""},
        {"the invoice put in another currency", "update doc set moneda = 'EUR', curs = 4.975 where tip_doc = 'FactCI' and nr_doc = 'SC%1'",
         link("SR%1", "SC%1", "10"), true,
         "Factura in rosu FactCI SR%1 este in Lei, factura diminuata FactCI SC%1 in EUR: se diminueaza numai facturi in "
         "aceeasi moneda!"},
        {"the invoice cancelled", "update doc set data_anulare = localtimestamp where tip_doc = 'FactCI' and nr_doc = 'SC%1'",
         link("SR%1", "SC%1", "10"), true, "Factura FactCI SC%1 din 02.11.2026 este anulata: nu se mai diminueaza!"},
        {"the invoice cancelled, rolled back", "update doc set data_anulare = localtimestamp where tip_doc = 'FactCI' and nr_doc = 'SC%1'",
         link("SR%1", "SC%1", "10"), false, ""},
        {"a linked invoice cancelled", link("SR%1", "SC%1", "10"),
         "update doc set data_anulare = localtimestamp where tip_doc = 'FactCI' and nr_doc = 'SC%1'", true,
         "Operatiune nepermisa pe facturi incasate/compensate"},
        {"a linked red invoice cancelled", link("SR%1", "SC%1", "10"),
         "update doc set data_anulare = localtimestamp where tip_doc = 'FactCI' and nr_doc = 'SR%1'", true,
         "Operatiune nepermisa pe facturi incasate/compensate"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString k = QString::number(++n);
        factura("SB" + k, "1", "100"); // 119
        factura("SC" + k, "1", "100");
        factura("SR" + k, "-1", "20"); // -23.80
        auto first = newConnection();
        auto second = newConnection();
        const int secondPid = backendPid(*second);
        first->execCommand("begin");
        first->execCommand(c.first.arg(k));
        SessionThread other([&] { second->execCommand(c.second.arg(k)); });
        const bool waited = waitsForLock(db(), secondPid, other.finished());
        first->execCommand(c.commit ? "commit" : "rollback");
        const std::optional<QString> refusal = other.join();
        EXPECT_TRUE(waited) << "the second did not wait for the first";
        const QString want = QString(c.refusal).contains("%1") ? QString(c.refusal).arg(k) : QString(c.refusal);
        EXPECT_EQ(refusal.value_or(QString()), want);
        if (*c.refusal) EXPECT_TRUE(other.state().startsWith("QR")) << other.state().toStdString();
        EXPECT_EQ(moneyViolations(db()), QStringList());
        EXPECT_EQ(ledgerViolations(db()), QStringList());
    }
    // what each red invoice gives stays within its value
    EXPECT_EQ(count("select count(*) from doc r join doc_dimin m on (m.data_doc_rosu, m.tip_doc_rosu, m.nr_doc_rosu) "
                    "= (r.data_doc, r.tip_doc, r.nr_doc) where r.val_mon_dimin_rosu > abs(r.val_mon)"),
              0);
}

// The storno limit of a reduced (or red) invoice is checked when its
// transaction ends, not at each statement: its lines deleted and inserted
// again in one transaction commit; inserted again for less than its links
// take, the transaction is refused at its commit and nothing of it stays.
TEST_F(StornoLimitTest, TheLinesOfALinkedInvoiceReplacedInOneTransactionCommit) {
    ASSERT_EQ(run(linkSql("R1", "100")), "");
    const struct {
        const char *what, *nr, *data, *cant, *pret;
        const char* refusal;
    } cases[] = {
        {"reduced invoice, same lines", "B1", "2026-11-02", "2", "50", ""},
        {"red invoice, same lines", "R1", "2026-11-03", "-2", "50", ""},
        {"reduced invoice, lower", "B1", "2026-11-02", "1", "50",
         "Factura FactCI B1 din 02.11.2026 ar fi diminuata cu 100, peste valoarea ei (59.5)!"},
        {"red invoice, lower", "R1", "2026-11-03", "-1", "50",
         "Factura in rosu FactCI R1 din 03.11.2026 ar diminua cu 100, peste valoarea ei (59.5)!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = newConnection();
        s->execCommand("begin");
        const Params key{{"d", Value(QString(c.data))}, {"n", Value(QString(c.nr))}};
        s->execCommand("delete from doc_poz where data_doc = :d and tip_doc = 'FactCI' and nr_doc = :n", key);
        s->execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) "
                       "values (:d, 'FactCI', :n, 1, 'A', 'BUC', :c::numeric, :p::numeric, 19)",
                       {{"d", Value(QString(c.data))},
                        {"n", Value(QString(c.nr))},
                        {"c", Value(QString(c.cant))},
                        {"p", Value(QString(c.pret))}});
        QString got;
        try {
            s->execCommand("commit");
        } catch (const DbError& e) {
            got = e.message();
        }
        EXPECT_EQ(got, c.refusal);
        EXPECT_EQ(head("2026-11-02", "FactCI", "B1", "val_mon"), "119.0000");
        EXPECT_EQ(head("2026-11-03", "FactCI", "R1", "val_mon"), "-119.0000");
        EXPECT_EQ(reduced(), "100.0000");
        EXPECT_EQ(moneyViolations(db()), QStringList());
        EXPECT_EQ(ledgerViolations(db()), QStringList());
    }
}

// A reverse-charge invoice (1,815.00 of which VAT 315.00, which its client
// never owes) and its red copy reduce each other by what the client owes,
// 1,500.00, and never by the VAT; a link also leaves room for what the
// reduced invoice has collected already: after 1,500.00 collected nothing is
// left to reduce, after 1,185.00 exactly 315.00. Every refusal leaves the
// links as they were; the rests and the money ledger hold after every step.
TEST_F(StornoLimitTest, AReverseChargeCreditNoteReducesWhatItsClientOwes) {
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel) values
  ('2026-11-02', 'FactCI', 'TI1', 'QIR', 'QIR', 'Client Storno', 'Lei', 1, 'Taxare Inversa'),
  ('2026-11-02', 'FactCI', 'TI2', 'QIR', 'QIR', 'Client Storno', 'Lei', 1, 'Taxare Inversa'),
  ('2026-11-02', 'FactCI', 'TI3', 'QIR', 'QIR', 'Client Storno', 'Lei', 1, 'Taxare Inversa');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-11-02', 'FactCI', 'TI1', 1, 'A', 'BUC', 1, 1500, 21),
  ('2026-11-02', 'FactCI', 'TI2', 1, 'A', 'BUC', 1, 1500, 21),
  ('2026-11-02', 'FactCI', 'TI3', 1, 'A', 'BUC', 1, 1500, 21);
select o_fact_copiere_doc_rosu_negru('2026-11-03', 'FactCI', 'TR' || n, '2026-11-02', 'FactCI', 'TI' || n, 'QIR',
                                     null, true) from generate_series(1, 3) n;
insert into doc (data_doc, tip_doc, nr_doc, val_mon, moneda, curs, partener, emitent) values
  ('2026-11-04', 'Ch_INC', 'CI2', 1500, 'Lei', 1, 'Client Storno', 'QIR'),
  ('2026-11-04', 'Ch_INC', 'CI3', 1185, 'Lei', 1, 'Client Storno', 'QIR');
select o_incas_repartizeaza('2026-11-04', 'Ch_INC', 'CI2', '2026-11-02', 'FactCI', 'TI2', 1500, 1500, '2026-11-04'),
       o_incas_repartizeaza('2026-11-04', 'Ch_INC', 'CI3', '2026-11-02', 'FactCI', 'TI3', 1185, 1185, '2026-11-04');
)");
    ASSERT_EQ(head("2026-11-03", "FactCI", "TR1", "val_mon"), "-1815.0000");
    const auto rests = [&] {
        return db()
            .scalar("select string_agg(nr_doc || '=' || o_incas_rest_factura(data_doc, tip_doc, nr_doc), ' ' "
                    "order by nr_doc) from doc where tip_doc = 'FactCI' and nr_doc like 'T%'")
            .asString();
    };
    const struct {
        QString sql;
        const char *refusal, *links, *rests;
    } steps[] = {
        {link("TR1", "TI1", "1815"),
         "Factura FactCI TI1 din 02.11.2026 ar fi diminuata cu 1815, peste valoarea ei "
         "(1500)!",
         "", "TI1=1500.00 TI2=0.00 TI3=315.00 TR1=-1500.00 TR2=-1500.00 TR3=-1500.00"},
        {link("TR1", "TI1", "1500"), "", "TR1>TI1=1500",
         "TI1=0.00 TI2=0.00 TI3=315.00 TR1=0.00 TR2=-1500.00 TR3=-1500.00"},
        {"update doc_dimin set val_dimin = 1500.01 where nr_doc_rosu = 'TR1'",
         "Factura FactCI TI1 din 02.11.2026 ar fi diminuata cu 1500.01, peste valoarea ei (1500)!", "TR1>TI1=1500",
         "TI1=0.00 TI2=0.00 TI3=315.00 TR1=0.00 TR2=-1500.00 TR3=-1500.00"},
        // the red copy gives what its client owes, not its VAT
        {link("TR1", "TI3", "1"),
         "Factura in rosu FactCI TR1 din 03.11.2026 ar diminua cu 1501, peste valoarea ei "
         "(1500)!",
         "TR1>TI1=1500", "TI1=0.00 TI2=0.00 TI3=315.00 TR1=0.00 TR2=-1500.00 TR3=-1500.00"},
        // collected in full: nothing left to reduce
        {link("TR2", "TI2", "315"),
         "Factura FactCI TI2 din 02.11.2026 ar fi diminuata cu 315, peste valoarea ei "
         "(1500) din care s-au incasat deja 1500!",
         "TR1>TI1=1500", "TI1=0.00 TI2=0.00 TI3=315.00 TR1=0.00 TR2=-1500.00 TR3=-1500.00"},
        // 1,185.00 collected: 315.00 left, and no more
        {link("TR3", "TI3", "315.01"),
         "Factura FactCI TI3 din 02.11.2026 ar fi diminuata cu 315.01, peste valoarea "
         "ei (1500) din care s-au incasat deja 1185!",
         "TR1>TI1=1500", "TI1=0.00 TI2=0.00 TI3=315.00 TR1=0.00 TR2=-1500.00 TR3=-1500.00"},
        {link("TR3", "TI3", "315"), "", "TR1>TI1=1500 TR3>TI3=315",
         "TI1=0.00 TI2=0.00 TI3=0.00 TR1=0.00 TR2=-1500.00 TR3=-1185.00"},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.sql.toStdString());
        EXPECT_EQ(run(st.sql), st.refusal);
        EXPECT_EQ(links(), st.links);
        EXPECT_EQ(rests(), st.rests);
        EXPECT_EQ(moneyViolations(db()), QStringList());
    }
    EXPECT_EQ(ledgerViolations(db()), QStringList());
}

// A red invoice keeps reducing only while it is red: its line turned
// positive, or deleted, is refused when the transaction ends (it would go on
// reducing its black invoice while its own rest is positive); a link from
// an invoice that is not red is refused. Lowered further it stays red and
// goes through. Nothing of a refusal stays.
TEST_F(StornoLimitTest, ARedInvoiceTurnedPositiveNoLongerReduces) {
    ASSERT_EQ(run(link("R3", "B1", "40")), "");
    factura("B2", "1", "100");
    const struct {
        QString sql;
        const char* refusal;
        const char* r3; // R3's value after
    } steps[] = {
        {"update doc_poz set cant = 1 where tip_doc = 'FactCI' and nr_doc = 'R3'",
         "Factura FactCI R3 din 03.11.2026 nu este in rosu (valoarea ei 59.5): doar facturile in rosu diminueaza!",
         "-59.5000"},
        {"delete from doc_poz where tip_doc = 'FactCI' and nr_doc = 'R3'",
         "Factura FactCI R3 din 03.11.2026 nu este in rosu (valoarea ei 0): doar facturile in rosu diminueaza!",
         "-59.5000"},
        {"insert into doc_dimin (data_doc_rosu, tip_doc_rosu, nr_doc_rosu, data_doc_negru, tip_doc_negru, "
         "nr_doc_negru, val_dimin) values ('2026-11-02', 'FactCI', 'B1', '2026-11-02', 'FactCI', 'B2', 10)",
         "Factura FactCI B1 din 02.11.2026 nu este in rosu (valoarea ei 119): doar facturile in rosu diminueaza!",
         "-59.5000"},
        {"update doc_poz set cant = -2 where tip_doc = 'FactCI' and nr_doc = 'R3'", "", "-119.0000"},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.sql.toStdString());
        EXPECT_EQ(run(st.sql), st.refusal);
        EXPECT_EQ(head("2026-11-03", "FactCI", "R3", "val_mon"), st.r3);
        EXPECT_EQ(links(), "R3>B1=40");
        EXPECT_EQ(reduced(), "40.0000");
        EXPECT_EQ(moneyViolations(db()), QStringList());
    }
    EXPECT_EQ(ledgerViolations(db()), QStringList());
}

// A red invoice reduces in "Diminuari" only an invoice whose lines it
// credits, or, when it names no line, any invoice of its client: R4 credits
// B2's line, so it is not linked to B1 (it would be counted on both), nor
// moved there; R1, naming no line, is linked to B1, and once linked its
// line may name B1's line but not B3's (refused when the transaction
// ends). Each refusal leaves the links as they were.
TEST_F(StornoLimitTest, ARedInvoiceReducesOnlyTheInvoiceWhoseLinesItCredits) {
    factura("B2", "1", "100"); // 119
    factura("B3", "1", "100");
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs) values
  ('2026-11-03', 'FactCI', 'R4', 'QIR', 'QIR', 'Client Storno', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, data_doc_initial,
                     tip_doc_initial, nr_doc_initial, scv_initial) values
  ('2026-11-03', 'FactCI', 'R4', 1, 'A', 'BUC', -1, 100, 19, '2026-11-02', 'FactCI', 'B2', 1);
)");
    const auto names = [](const char* black) {
        return QStringLiteral("update doc_poz set data_doc_initial = '2026-11-02', tip_doc_initial = 'FactCI', "
                              "nr_doc_initial = '%1', scv_initial = 1 where tip_doc = 'FactCI' and nr_doc = 'R1'")
            .arg(QString::fromLatin1(black));
    };
    const char* r4 = "Factura in rosu FactCI R4 din 03.11.2026 storneaza pozitii ale facturii FactCI nr B2 din "
                     "02.11.2026, nu ale facturii FactCI B1 din 02.11.2026: diminueaza numai factura ale carei pozitii "
                     "le storneaza!";
    const struct {
        QString sql;
        const char* refusal;
        const char* links;
    } steps[] = {
        {link("R4", "B1", "50"), r4, ""},
        {link("R4", "B2", "119"), "", "R4>B2=119"},
        {"update doc_dimin set nr_doc_negru = 'B1', val_dimin = 50 where nr_doc_rosu = 'R4'", r4, "R4>B2=119"},
        {link("R1", "B1", "100"), "", "R1>B1=100 R4>B2=119"},
        {names("B3"),
         "Factura in rosu FactCI R1 din 03.11.2026 storneaza pozitii ale facturii FactCI nr B3 din 02.11.2026, nu ale "
         "facturii FactCI B1 din 02.11.2026: diminueaza numai factura ale carei pozitii le storneaza!",
         "R1>B1=100 R4>B2=119"},
        {names("B1"), "", "R1>B1=100 R4>B2=119"},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.sql.toStdString());
        EXPECT_EQ(run(st.sql), st.refusal);
        EXPECT_EQ(links(), st.links);
        EXPECT_EQ(moneyViolations(db()), QStringList());
    }
    EXPECT_EQ(ledgerViolations(db()), QStringList());
}

// A second red copy of an invoice would reverse its lines twice: refused,
// also when two operators make the copies at once; a cancelled copy
// reverses nothing.
TEST_F(StornoLimitTest, AnInvoiceIsReversedByRedCopiesOnce) {
    const char* twice = "Factura FactCI B1 din 02.11.2026 este deja stornata: pozitia 1 (A) ar fi stornata cu 4, "
                        "peste cantitatea ei (2): stornata deja prin FactCI nr C1 din 04.11.2026!";
    auto copy = [](const char* nr) {
        return QStringLiteral("select o_fact_copiere_doc_rosu_negru('2026-11-04', 'FactCI', '%1', '2026-11-02', "
                              "'FactCI', 'B1', 'QIR', null, true)")
            .arg(QString::fromLatin1(nr));
    };
    auto first = newConnection();
    auto second = newConnection();
    const int secondPid = backendPid(*second);
    first->execCommand("begin");
    first->exec(copy("C1"));
    SessionThread other([&] { second->exec(copy("C2")); });
    const bool waited = waitsForLock(db(), secondPid, other.finished());
    first->execCommand("commit");
    const std::optional<QString> refusal = other.join();
    EXPECT_TRUE(waited) << "the second copy did not wait for the first";
    EXPECT_EQ(refusal, QString(twice));
    EXPECT_EQ(count("select count(*) from doc where tip_doc = 'FactCI' and nr_doc in ('C1', 'C2')"), 1);
    // by one operator, later
    EXPECT_EQ(run(copy("C3")), twice);
    EXPECT_EQ(count("select count(*) from doc where tip_doc = 'FactCI' and nr_doc = 'C3'"), 0);
    // the first copy cancelled: one copy may be made again
    db().execCommand("update doc set data_anulare = '2026-11-05' where tip_doc = 'FactCI' and nr_doc = 'C1'");
    EXPECT_EQ(run(copy("C4")), "");
    EXPECT_EQ(count("select -sum(cant) from doc_poz where tip_doc = 'FactCI' and nr_doc = 'C4'"), 2);
}

// A red copy of an invoice partly reversed already (a first red copy lowered
// to part of a line) reverses only what is left: the line reversed in full
// is not copied, the other one takes its rest; operated in stock, it gives
// back to the invoice's lot what it took and no more. Once nothing is left,
// a further copy is refused with what it would reverse.
TEST_F(StornoLimitTest, ARedCopyOfAPartlyReversedInvoiceReversesWhatIsLeft) {
    db().execScript(R"(
insert into magazie (magazie, den_magazie) values ('SL1', 'Storno') on conflict do nothing;
insert into articol (articol, um, proc_tva, da_nu_stocabil) values ('Storno S', 'BUC', 19, true) on conflict do nothing;
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, moneda, curs) values
  ('2026-11-01', 'NIR', 'SN1', 'QIR', 'QIR', 'SL1', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-11-01', 'NIR', 'SN1', 1, 'Storno S', 'BUC', 20, 5, 19);
select o_stoc_scad('2026-11-01', 'NIR', 'SN1');
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, moneda, curs, tip_doc_fel)
values ('2026-11-02', 'FactCI', 'B6', 'QIR', 'QIR', 'Client Storno', 'SL1', 'Lei', 1, 'Intern');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-11-02', 'FactCI', 'B6', 1, 'Storno S', 'BUC', 6, 10, 19),
  ('2026-11-02', 'FactCI', 'B6', 2, 'Storno S', 'BUC', 3, 10, 19);
select o_stoc_scad('2026-11-02', 'FactCI', 'B6');
)");
    auto copy = [](const char* nr, const char* data) {
        return QStringLiteral("select o_fact_copiere_doc_rosu_negru('%2', 'FactCI', '%1', '2026-11-02', 'FactCI', "
                              "'B6', 'QIR', null, true)")
            .arg(QString::fromLatin1(nr), QString::fromLatin1(data));
    };
    auto lines = [this](const char* nr) {
        return db()
            .scalar(QStringLiteral("select string_agg(scv || ':' || trim_scale(cant) || '<' || scv_initial, ' ' "
                                   "order by scv) from doc_poz where tip_doc = 'FactCI' and nr_doc = '%1'")
                        .arg(QString::fromLatin1(nr)))
            .asString();
    };
    auto stock = [this] {
        return db()
            .scalar("select trim_scale(sum(cant_sold)) from view_stoc_lot where magazie_sursa = 'SL1' "
                    "and articol = 'Storno S'")
            .asString();
    };
    // the first red copy keeps 2 of line 1 and all of line 2
    ASSERT_EQ(run(copy("C1", "2026-11-03")), "");
    db().execCommand("update doc_poz set cant = -2 where tip_doc = 'FactCI' and nr_doc = 'C1' and scv = 1");
    ASSERT_EQ(run("select o_stoc_scad('2026-11-03', 'FactCI', 'C1')"), "");
    EXPECT_EQ(stock(), "16");
    // the second one proposes the rest: 4 of line 1
    ASSERT_EQ(run(copy("C2", "2026-11-04")), "");
    EXPECT_EQ(lines("C2"), "1:-4<1");
    EXPECT_EQ(head("2026-11-04", "FactCI", "C2", "val_mon"), "-47.6000");
    ASSERT_EQ(run("select o_stoc_scad('2026-11-04', 'FactCI', 'C2')"), "");
    EXPECT_EQ(stock(), "20");
    EXPECT_EQ(ledgerViolations(db()), QStringList());
    EXPECT_EQ(moneyViolations(db()), QStringList());
    // nothing left
    EXPECT_EQ(run(copy("C3", "2026-11-05")), "Factura FactCI B6 din 02.11.2026 este deja stornata: pozitia 1 "
                                             "(Storno S) ar fi stornata cu 12, peste cantitatea ei (6): stornata "
                                             "deja prin FactCI nr C1 din 03.11.2026!");
    EXPECT_EQ(count("select count(*) from doc where tip_doc = 'FactCI' and nr_doc = 'C3'"), 0);
}


// An advance invoice (1 x 1,000) deducted in parts by the final invoices
// (each a line of -1 at the part, naming the advance's line): each part
// lowers its value, not its goods, so three parts pass as long as together
// they stay within the 1,000 it billed; a part past it is refused naming
// the first deduction, and its twin for exactly the rest passes.
TEST_F(StornoLimitTest, AnAdvanceIsDeductedInPartsWithinItsValue) {
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel) values
  ('2026-11-02', 'FactCI', 'AV1', 'QIR', 'QIR', 'Client Storno', 'Lei', 1, 'Intern');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, da_nu_avans) values
  ('2026-11-02', 'FactCI', 'AV1', 1, 'A', 'BUC', 1, 1000, 19, true);
)");
    const auto deduction = [](const char* nr, const char* pret) {
        return QStringLiteral(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel) values
  ('2026-11-03', 'FactCI', '%1', 'QIR', 'QIR', 'Client Storno', 'Lei', 1, 'Intern');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, da_nu_avans, data_doc_initial,
                     tip_doc_initial, nr_doc_initial, scv_initial) values
  ('2026-11-03', 'FactCI', '%1', 1, 'A', 'BUC', -1, %2, 19, true, '2026-11-02', 'FactCI', 'AV1', 1);
)")
            .arg(QString::fromLatin1(nr), QString::fromLatin1(pret));
    };
    const char* past = "Pozitia 1 (A) a facturii FactCI nr AV1 din 02.11.2026 ar fi stornata cu valoarea 1001, peste "
                       "valoarea facturata (1000): stornata deja prin FactCI nr D1 din 03.11.2026!";
    const struct {
        QString sql;
        const char* refusal;
    } steps[] = {
        {deduction("D1", "300"), ""},
        {deduction("D2", "300"), ""},
        {deduction("D3", "401"), past},
        {deduction("D3", "400"), ""},
        {deduction("D4", "1"), past},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.sql.trimmed().toStdString());
        QString got;
        try {
            db().execScript(st.sql);
        } catch (const DbError& e) {
            got = e.message();
        }
        EXPECT_EQ(got, st.refusal);
        EXPECT_EQ(moneyViolations(db()), QStringList());
    }
    EXPECT_EQ(count("select count(*) from doc where tip_doc = 'FactCI' and nr_doc like 'D_'"), 3);
    EXPECT_EQ(ledgerViolations(db()), QStringList());
}

// A reverse-charge invoice (10 x 150, its client owes 1,500.00 and never the
// VAT) reduced by a red invoice naming no line (-4 x 150) linked to it for
// 600.00: the red copy proposes the 900.00 left, as 6 of its goods; posted
// for 7 it is refused in what the client owes, without VAT.
TEST_F(StornoLimitTest, AReverseChargeInvoiceIsReversedInWhatItsClientOwes) {
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel) values
  ('2026-11-02', 'FactCI', 'TI9', 'QIR', 'QIR', 'Client Storno', 'Lei', 1, 'Taxare Inversa'),
  ('2026-11-03', 'FactCI', 'TR9', 'QIR', 'QIR', 'Client Storno', 'Lei', 1, 'Taxare Inversa');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-11-02', 'FactCI', 'TI9', 1, 'A', 'BUC', 10, 150, 21),
  ('2026-11-03', 'FactCI', 'TR9', 1, 'A', 'BUC', -4, 150, 21);
insert into doc_dimin (data_doc_rosu, tip_doc_rosu, nr_doc_rosu, data_doc_negru, tip_doc_negru, nr_doc_negru, val_dimin)
values ('2026-11-03', 'FactCI', 'TR9', '2026-11-02', 'FactCI', 'TI9', 600);
)");
    ASSERT_EQ(run("select o_fact_copiere_doc_rosu_negru('2026-11-05', 'FactCI', 'TC9', '2026-11-02', 'FactCI', 'TI9', "
                  "'QIR', null, true)"),
              "");
    EXPECT_EQ(db().scalar("select string_agg(trim_scale(cant) || ' x ' || trim_scale(pret), ' ') from doc_poz "
                          "where tip_doc = 'FactCI' and nr_doc = 'TC9'")
                  .asString(),
              "-6 x 150");
    EXPECT_EQ(run("update doc_poz set cant = -7 where tip_doc = 'FactCI' and nr_doc = 'TC9'"),
              "Factura FactCI nr TI9 din 02.11.2026 ar fi stornata cu 1650, peste valoarea facturata (1500): stornata "
              "deja prin FactCI nr TR9 din 03.11.2026!");
    EXPECT_EQ(moneyViolations(db()), QStringList());
    EXPECT_EQ(ledgerViolations(db()), QStringList());
}

// The goods of an invoice made from delivery notes (RF: 10 at 50 + 21 %
// VAT, 605.00, from the note RA, or cumulated from RA and RB) are reversed
// once, whatever came first and however the credit names them: a red copy
// (RC), a return by lots of 4 from a note (RR) and the red invoice made from
// it (RI, -242.00, reducing RF), a red invoice typed against the invoice
// (RT), one typed naming no line and linked to it. The red copy proposes
// what is left; more is refused when it is posted, naming the document
// that reversed the goods first; each refusal beside its twin that passes.
// After every row the partner's invoices net to what the client kept, and
// the stock and money ledgers hold.
// The credit lines of k pieces worth a target to the cent (what a line still
// owes, with VAT at each rate we bill, and without it under reverse charge):
// their value and VAT, rounded as an invoice's lines are (the ledgers' own
// rounding, not the database's), add up to the target exactly, the pieces
// to k, for every target from 0.01 to 60.00 a few cents apart.
TEST_F(StornoLimitTest, CreditLinesLandOnTheirTargetToTheCent) {
    const QString worth = lineValueSql("l.cant", "l.pret") + " + case when f then 0 else " +
                          lineVatSql("l.cant", "l.pret", "r") + " end";
    const QString sql = QStringLiteral(R"(
select count(*) from (values (5), (9), (11), (19), (21)) v(r)
 cross join (values (false), (true)) w(f)
 cross join generate_series(1, 5) k
 cross join lateral (select g / 100.0 as t from generate_series(1, 6000, 37) g) x
 cross join lateral (select sum(%1) as s, sum(l.cant) as n, count(*) as c
                       from o_fact_credit_linii(k, t, r, f) l) y
 where y.s <> x.t or y.n <> k or y.c not in (1, 2))")
                            .arg(worth);
    EXPECT_EQ(db().scalar(sql).asInt(), 0);
}

class StornoReturTest : public StornoLimitTest {
protected:
    void SetUp() override {
        StornoLimitTest::SetUp();
        db().execScript(R"(
insert into partener (partener) values ('Client Retur') on conflict do nothing;
insert into magazie (magazie, den_magazie) values ('SR1', 'Retur') on conflict do nothing;
insert into articol (articol, um, proc_tva, da_nu_stocabil) values ('Retur A', 'BUC', 21, true) on conflict do nothing;
insert into articol (articol, um, proc_tva, da_nu_stocabil, da_nu_discount)
values ('Discount client TVA 21', 'BUC', 21, false, true) on conflict do nothing;
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, moneda, curs) values
  ('2026-11-01', 'NIR', 'RN1', 'QIR', 'QIR', 'SR1', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-11-01', 'NIR', 'RN1', 1, 'Retur A', 'BUC', 1000, 30, 21);
select o_stoc_scad('2026-11-01', 'NIR', 'RN1');
)");
    }
    // How RF<k> is made of the client's notes (10 at 50 in all).
    enum class Forma {
        Aviz, // from the note RA<k> of 10
        CumulatDouaAvize, // "cumulat" from RA<k> and RB<k> of 5 each: one line naming RA<k>'s
        CumulatDouaLinii, // "cumulat" from RA<k> of two lines of 5 (one article, one price): one line
        SeparatDouaAvize, // "separat" from RA<k> and RB<k>: a line of 5 from each
        ComandaCumulat, // the order's "Generare Factura din avize", "CumulatArticol", from RA<k> and RB<k>
    };
    // A discount of 10 % put on the note before the invoice is made from it.
    enum class DiscountOnNote {
        None,
        TypedLine, // a line of 50 typed on RA<k> (line 9)
        PerVatRate, // "Modificare Pret" on each note: a discount line per VAT rate of 10 %
    };
    // The notes of the form, discharged, and the invoice RF<k>; the goods at
    // pret a piece, with the note's discount when asked.
    void noteAndInvoice(const QString& k, Forma forma = Forma::Aviz, const char* pret = "50",
                        DiscountOnNote discountOnNote = DiscountOnNote::None) {
        const bool doua = forma == Forma::CumulatDouaAvize || forma == Forma::SeparatDouaAvize ||
                          forma == Forma::ComandaCumulat;
        const char* linii = forma == Forma::Aviz ? "(1, 10)" : forma == Forma::CumulatDouaLinii ? "(1, 5), (2, 5)" : "(1, 5)";
        db().execScript(QStringLiteral(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, moneda, curs, tip_doc_fel)
select '2026-11-02', 'AVZ_C', n, 'QIR', 'QIR', 'Client Retur', 'SR1', 'Lei', 1, 'Urmeaza factura'
  from unnest(array['RA%1'] || case when %3 then array['RB%1'] else array[]::text[] end) n;
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva)
select d.data_doc, d.tip_doc, d.nr_doc, l.scv, 'Retur A', 'BUC', l.cant, %4, 21
  from doc d cross join (values %2) l(scv, cant)
 where d.tip_doc = 'AVZ_C' and d.nr_doc in ('RA%1', 'RB%1');
%5
select o_stoc_scad_aviz('2026-11-02', 'AVZ_C', nr_doc, 'QIR') from doc where tip_doc = 'AVZ_C' and nr_doc in ('RA%1', 'RB%1');
)")
                            .arg(k, QString::fromLatin1(linii), doua ? "true" : "false", QString::fromLatin1(pret),
                                 discountOnNote == DiscountOnNote::TypedLine
                                     ? QStringLiteral("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, "
                                                      "cant, pret, proc_tva) values ('2026-11-02', 'AVZ_C', 'RA%1', 9, "
                                                      "'Discount client TVA 21', 'BUC', -1, 50, 21);")
                                           .arg(k)
                                 : discountOnNote == DiscountOnNote::PerVatRate
                                     ? QStringLiteral("select o_gen_discount_poz_separate('2026-11-02', 'AVZ_C', nr_doc, "
                                                      "10, 'QIR') from doc where tip_doc = 'AVZ_C' and nr_doc in "
                                                      "('RA%1', 'RB%1');")
                                           .arg(k)
                                     : QString()));
        const QString avize = QStringLiteral("[{\"data_doc\": \"2026-11-02\", \"tip_doc\": \"AVZ_C\", \"nr_doc\": \"RA%1\"}%2]")
                                  .arg(k, doua ? QStringLiteral(", {\"data_doc\": \"2026-11-02\", \"tip_doc\": "
                                                                "\"AVZ_C\", \"nr_doc\": \"RB%1\"}")
                                                     .arg(k)
                                               : QString());
        if (forma == Forma::ComandaCumulat) {
            const QString nr = db().scalar("select o_cmdc_fact_din_avize('QIR', :a::jsonb, 'CumulatArticol', "
                                           "'2026-11-03', 'FactCI', null, null)",
                                           {{"a", Value(avize)}})
                                   .asString();
            db().execCommand("update doc set nr_doc = :k where tip_doc = 'FactCI' and nr_doc = :n",
                             {{"k", Value("RF" + k)}, {"n", Value(nr)}});
            return;
        }
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, "
                         "tip_doc_fel) values ('2026-11-03', 'FactCI', :k, 'QIR', 'QIR', 'Client Retur', 'Lei', 1, "
                         "'Intern')",
                         {{"k", Value("RF" + k)}});
        if (forma == Forma::Aviz)
            db().exec("select o_gen_factci_din_avz_c('2026-11-03', 'FactCI', :k, '2026-11-02', 'AVZ_C', :a)",
                      {{"k", Value("RF" + k)}, {"a", Value("RA" + k)}});
        else
            db().exec("select o_gen_factura_din_surse('2026-11-03', 'FactCI', :k, :m, :a::jsonb)",
                      {{"k", Value("RF" + k)},
                       {"m", Value(forma == Forma::SeparatDouaAvize ? "separat" : "cumulat")},
                       {"a", Value(avize)}});
    }
    // The currency and rate of a header, as the values of its columns moneda, curs.
    static constexpr const char* kLei = "'Lei', 1";
    // "Generare Aviz de Retur pe Loturi": q (4; 0: all) of the line scv of the note <aviz><k> back into its lots,
    // by RR<k> (in the currency given).
    static QString retur(const char* aviz = "RA", int scv = 1, int q = 4, const char* moneda = kLei) {
        return QStringLiteral(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, moneda, curs) values
  ('2026-11-04', 'AVZ_C', 'RR%1', 'QIR', 'QIR', 'Client Retur', 'SR1', %5);
select o_aviz_retur_candidati('AVZ_C', 'Client Retur');
update temp_selectie_avize_retur set selectat = (nr_doc = '%2%1') where session_key = qir_session_key();
select o_aviz_retur_loturi();
update temp_genavzretur set cant_retur = %4 where session_key = qir_session_key() and scv = %3;
select o_aviz_retur_pe_loturi('2026-11-04', 'AVZ_C', 'RR%1');
)")
            .arg("%1", QString::fromLatin1(aviz), QString::number(scv), q ? QString::number(q) : QStringLiteral("cant"),
                 QString::fromLatin1(moneda));
    }
    // The red invoice RI<k> made from the return, reducing RF<k> by what it is worth (unless told not to), in
    // the currency given.
    static QString facturaRetur(bool diminueaza = true, const char* moneda = kLei) {
        return QStringLiteral(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel) values
  ('2026-11-04', 'FactCI', 'RI%1', 'QIR', 'QIR', 'Client Retur', %2, 'Intern');
select o_gen_factci_din_avz_c('2026-11-04', 'FactCI', 'RI%1', '2026-11-04', 'AVZ_C', 'RR%1');
)")
                   .arg("%1", QString::fromLatin1(moneda)) +
               (diminueaza ? leaga("RI") : QString());
    }
    // "Diminueaza": the red invoice <nr><k> reduces RF<k> by what it is worth.
    static QString leaga(const char* nr) {
        return QStringLiteral(R"(
insert into doc_dimin (data_doc_rosu, tip_doc_rosu, nr_doc_rosu, data_doc_negru, tip_doc_negru, nr_doc_negru, val_dimin)
select data_doc, tip_doc, nr_doc, '2026-11-03', 'FactCI', 'RF%1', -val_mon from doc
 where tip_doc = 'FactCI' and nr_doc = '%2%1';
)")
            .arg("%1", QString::fromLatin1(nr));
    }
    // A red invoice RT<k> typed by hand: -4 at 50, naming no line, reducing RF<k> by 242.00.
    static QString tastataFaraPozitie() {
        return QStringLiteral(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel) values
  ('2026-11-04', 'FactCI', 'RT%1', 'QIR', 'QIR', 'Client Retur', 'Lei', 1, 'Intern');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-11-04', 'FactCI', 'RT%1', 1, 'Retur A', 'BUC', -4, 50, 21);
)") + leaga("RT");
    }
    // "Copiere Factura Rosu" of RF<k> as <nr><k>.
    static QString copie(const char* nr = "RC") {
        return QStringLiteral("select o_fact_copiere_doc_rosu_negru('2026-11-05', 'FactCI', '%2%1', '2026-11-03', "
                              "'FactCI', 'RF%1', 'QIR', null, true)")
            .arg("%1", QString::fromLatin1(nr));
    }
    // The red copy's line posted with -q.
    static QString copieLa(const char* q) {
        return QStringLiteral("update doc_poz set cant = -%2 where tip_doc = 'FactCI' and nr_doc = 'RC%1'")
            .arg("%1", QString::fromLatin1(q));
    }
    // A red invoice RT<k> typed against RF<k>'s line: its line scv of -q at pret.
    static QString tastata(const char* q, const char* pret = "50", const char* scv = "1") {
        return QStringLiteral(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel) values
  ('2026-11-04', 'FactCI', 'RT%1', 'QIR', 'QIR', 'Client Retur', 'Lei', 1, 'Intern') on conflict do nothing;
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, data_doc_initial,
                     tip_doc_initial, nr_doc_initial, scv_initial) values
  ('2026-11-04', 'FactCI', 'RT%1', %4, 'Retur A', 'BUC', -%2, %3, 21, '2026-11-03', 'FactCI', 'RF%1', 1);
)")
            .arg("%1", QString::fromLatin1(q), QString::fromLatin1(pret), QString::fromLatin1(scv));
    }
    // An invoice RT<k> with a line naming RF<k>'s line 1, of quantity and price as given (signs included).
    static QString tastataLinie(const char* cant, const char* pret) {
        return QStringLiteral(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel) values
  ('2026-11-04', 'FactCI', 'RT%1', 'QIR', 'QIR', 'Client Retur', 'Lei', 1, 'Intern');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, data_doc_initial,
                     tip_doc_initial, nr_doc_initial, scv_initial) values
  ('2026-11-04', 'FactCI', 'RT%1', 1, 'Retur A', 'BUC', %2, %3, 21, '2026-11-03', 'FactCI', 'RF%1', 1);
)")
            .arg("%1", QString::fromLatin1(cant), QString::fromLatin1(pret));
    }
    // The red copy's line 1 (or RI's) retyped.
    static QString retype(const char* nr, const char* set) {
        return QStringLiteral("update doc_poz set %2 where tip_doc = 'FactCI' and nr_doc = '%1%3' and scv = 1")
            .arg(QString::fromLatin1(nr), QString::fromLatin1(set), "%1");
    }
    static QString withRow(const char* text, const QString& k) {
        const QString t = QString::fromLatin1(text);
        return t.contains("%1") ? t.arg(k) : t;
    }
    QString script(const QString& sql) {
        try {
            db().execScript(sql);
            return {};
        } catch (const DbError& e) {
            EXPECT_TRUE(e.sqlState().startsWith("QR")) << e.message().toStdString();
            return e.message();
        }
    }
    QString copyLines(const QString& k) {
        return db()
            .scalar(QStringLiteral("select coalesce(string_agg(scv || ':' || trim_scale(cant) || '<' || nr_doc_initial, "
                                   "' ' order by scv), '') from doc_poz where tip_doc = 'FactCI' and nr_doc = 'RC%1'")
                        .arg(k))
            .asString();
    }
    // What the client is billed, net, on the row's documents (valid client invoices).
    QString net(const QString& k) {
        return db()
            .scalar(QStringLiteral("select trim_scale(coalesce(sum(val_mon), 0)) from doc where tip_doc = 'FactCI' "
                                   "and data_anulare is null and nr_doc in ('RF%1', 'RI%1', 'RC%1', 'RT%1', 'RV%1')")
                        .arg(k))
            .asString();
    }
};

TEST_F(StornoReturTest, AnInvoicesGoodsAreReversedOnceWhateverCameFirst) {
    struct Step {
        QString sql;
        const char* refusal; // "" accepted; %1 is the row
    };
    struct Row {
        const char* what;
        std::vector<Step> steps;
        const char* copy; // the red copy's lines at the end
        const char* net; // what the client is billed, net, at the end
        Forma forma = Forma::Aviz; // how RF was made
        const char* copyValue = nullptr; // the red copy's value at the end, when checked
    };
    const char* overReturn = "Pozitia 1 (Retur A) a avizului AVZ_C nr RA%1 din 02.11.2026 ar fi stornata cu 14, peste "
                             "cantitatea facturata (10): stornata deja prin FactCI nr RI%1 din 04.11.2026!";
    // a line of two notes' lines: the invoice's line is named
    const char* overCumulated = "Pozitia 1 (Retur A) a facturii FactCI nr RF%1 din 03.11.2026 ar fi stornata cu 14, "
                                "peste cantitatea facturata (10): stornata deja prin FactCI nr RI%1 din 04.11.2026!";
    const char* overCumulatedCopy = "Pozitia 1 (Retur A) a facturii FactCI nr RF%1 din 03.11.2026 ar fi stornata cu "
                                    "14, peste cantitatea facturata (10): stornata deja prin FactCI nr RC%1 din "
                                    "05.11.2026!";
    // the invoice's lines no longer name the notes they were made from
    const char* clearSources = "update doc_poz set data_doc_initial = null, tip_doc_initial = null, nr_doc_initial = "
                               "null, scv_initial = null where tip_doc = 'FactCI' and nr_doc = 'RF%1'";
    // more than the invoice's value, with what a red invoice linked to it takes
    const char* overValueRT = "Factura FactCI nr RF%1 din 03.11.2026 ar fi stornata cu 847, peste valoarea facturata "
                              "(605): stornata deja prin FactCI nr RT%1 din 04.11.2026!";
    const char* overValueRI = "Factura FactCI nr RF%1 din 03.11.2026 ar fi stornata cu 847, peste valoarea facturata "
                              "(605): stornata deja prin FactCI nr RI%1 din 04.11.2026!";
    const std::vector<Row> rows{
        {"a return's red invoice, then the red copy: it proposes the rest, the whole is refused",
         {{retur(), ""}, {facturaRetur(), ""}, {copie(), ""}, {copieLa("10"), overReturn}},
         "1:-6<RF%1", "0"},
        {"twin: a partial return, then a red copy posted for exactly the rest",
         {{retur(), ""}, {facturaRetur(), ""}, {copie(), ""}, {copieLa("5"), ""}, {copieLa("6"), ""}},
         "1:-6<RF%1", "0"},
        {"a red copy, then a return of its goods: the goods come back, the return's red invoice is refused",
         {{copie(), ""},
          {retur(), ""},
          {facturaRetur(), "Pozitia 1 (Retur A) a avizului AVZ_C nr RA%1 din 02.11.2026 ar fi stornata cu 14, peste "
                           "cantitatea facturata (10): stornata deja prin FactCI nr RC%1 din 05.11.2026!"}},
         "1:-10<RF%1", "0"},
        {"twin: a red copy of 6, then a return of the 4 not reversed yet and its red invoice",
         {{copie(), ""}, {copieLa("6"), ""}, {retur(), ""}, {facturaRetur(), ""}},
         "1:-6<RF%1", "0"},
        {"a red invoice typed against the invoice (3), then the red copy: it proposes 7, 8 are refused",
         {{tastata("3"), ""},
          {copie(), ""},
          {copieLa("8"), "Pozitia 1 (Retur A) a facturii FactCI nr RF%1 din 03.11.2026 ar fi stornata cu 11, peste "
                         "cantitatea facturata (10): stornata deja prin FactCI nr RT%1 din 04.11.2026!"}},
         "1:-7<RF%1", "0"},
        {"a return's red invoice, then a red invoice typed for more than is left (7), then for the rest (6)",
         {{retur(), ""},
          {facturaRetur(), ""},
          {tastata("7"), "Pozitia 1 (Retur A) a avizului AVZ_C nr RA%1 din 02.11.2026 ar fi stornata cu 11, peste "
                         "cantitatea facturata (10): stornata deja prin FactCI nr RI%1 din 04.11.2026!"},
          {tastata("6"), ""}},
         "", "0"},
        {"a return's red invoice and a red copy of the rest: a second red copy counts both",
         {{retur(), ""},
          {facturaRetur(), ""},
          {copie(), ""},
          {copie("RD"), "Factura FactCI RF%1 din 03.11.2026 este deja stornata: pozitia 1 (Retur A) ar fi stornata cu "
                        "20, peste cantitatea ei (10): stornata deja prin FactCI nr RI%1 din 04.11.2026!"}},
         "1:-6<RF%1", "0"},
        {"nothing reversed: the red copy takes the whole invoice",
         {{copie(), ""}}, "1:-10<RF%1", "0"},
        {"twin: a return's red invoice, then a discount typed on the whole quantity (10 at 5): less than the goods",
         {{retur(), ""}, {facturaRetur(), ""}, {tastata("10", "5"), ""}},
         "", "302.5"},
        {"twin: the invoice's line lowered in price by two red lines (10 at 10, 10 at 20): less than the goods",
         {{tastata("10", "10"), ""}, {tastata("10", "20", "2"), ""}},
         "", "242"},
        {"twin: the return added to the invoice itself (10 and -4), then the red copy reverses both lines",
         {{retur(), ""},
          {"select o_gen_factura_din_surse('2026-11-03', 'FactCI', 'RF%1', 'separat', '[{\"data_doc\": "
           "\"2026-11-04\", \"tip_doc\": \"AVZ_C\", \"nr_doc\": \"RR%1\"}]')",
           ""},
          {copie(), ""}},
         "1:-10<RF%1 2:4<RF%1", "0"},

        // ---- cumulated from two notes of 5: the return of the second note counts against the one line
        {"cumulated from two notes: a return of 4 from the second and its red invoice, then the red copy: it "
         "proposes -363.00, the whole is refused",
         {{retur("RB"), ""}, {facturaRetur(), ""}, {copie(), ""}, {copieLa("10"), overCumulated}},
         "1:-6<RF%1", "0", Forma::CumulatDouaAvize, "-363.0000"},
        {"cumulated from two notes, the other order: the red copy, then the second note's return's red invoice is "
         "refused",
         {{copie(), ""}, {retur("RB"), ""}, {facturaRetur(), overCumulatedCopy}},
         "1:-10<RF%1", "0", Forma::CumulatDouaAvize, "-605.0000"},
        {"twin: cumulated from two notes, a red copy of 6, then the return of 4 from the second note and its red "
         "invoice",
         {{copie(), ""}, {copieLa("6"), ""}, {retur("RB"), ""}, {facturaRetur(), ""}},
         "1:-6<RF%1", "0", Forma::CumulatDouaAvize},
        {"cumulated from one note's two lines of one article at one price: a return from the second line, its red "
         "invoice, then the red copy proposes the rest, the whole is refused",
         {{retur("RA", 2), ""}, {facturaRetur(), ""}, {copie(), ""}, {copieLa("10"), overCumulated}},
         "1:-6<RF%1", "0", Forma::CumulatDouaLinii, "-363.0000"},
        {"cumulated from one note's two lines, the other order: the red copy, then the return's red invoice is refused",
         {{copie(), ""}, {retur("RA", 2), ""}, {facturaRetur(), overCumulatedCopy}},
         "1:-10<RF%1", "0", Forma::CumulatDouaLinii},
        {"cumulated by the order's \"Generare Factura din avize\": a return from the second note, its red invoice, "
         "then the red copy proposes the rest, the whole is refused",
         {{retur("RB"), ""}, {facturaRetur(), ""}, {copie(), ""}, {copieLa("10"), overCumulated}},
         "1:-6<RF%1", "0", Forma::ComandaCumulat, "-363.0000"},
        {"cumulated by the order, the other order: the red copy, then the return's red invoice is refused",
         {{copie(), ""}, {retur("RB"), ""}, {facturaRetur(), overCumulatedCopy}},
         "1:-10<RF%1", "0", Forma::ComandaCumulat},
        // ---- "separat": a line per note line, the second note's line credited by its return
        {"separate from two notes: a return of 4 from the second and its red invoice, then the red copy proposes "
         "-363.00, the second line posted whole is refused",
         {{retur("RB"), ""},
          {facturaRetur(), ""},
          {copie(), ""},
          {QStringLiteral("update doc_poz set cant = -5 where tip_doc = 'FactCI' and nr_doc = 'RC%1' and scv = 2"),
           "Pozitia 1 (Retur A) a avizului AVZ_C nr RB%1 din 02.11.2026 ar fi stornata cu 9, peste cantitatea facturata "
           "(5): stornata deja prin FactCI nr RI%1 din 04.11.2026!"}},
         "1:-5<RF%1 2:-1<RF%1", "0", Forma::SeparatDouaAvize, "-363.0000"},
        {"separate from two notes, the other order: the red copy, then the second note's return's red invoice is "
         "refused",
         {{copie(), ""},
          {retur("RB"), ""},
          {facturaRetur(), "Pozitia 1 (Retur A) a avizului AVZ_C nr RB%1 din 02.11.2026 ar fi stornata cu 9, peste "
                           "cantitatea facturata (5): stornata deja prin FactCI nr RC%1 din 05.11.2026!"}},
         "1:-5<RF%1 2:-5<RF%1", "0", Forma::SeparatDouaAvize},

        // ---- a price edited alone is checked
        {"the red copy's price lowered to 5 (a price correction), its quantity raised to -10, then its price put "
         "back to 50: refused",
         {{retur(), ""},
          {facturaRetur(), ""},
          {copie(), ""},
          {retype("RC", "pret = 5"), ""},
          {copieLa("10"), ""},
          {retype("RC", "pret = 50"), overReturn}},
         "1:-10<RF%1", "302.5"},
        // ---- the return's red invoice raised past the goods, or lowered
        {"a return's red invoice raised from -4 to -12: refused; lowered to -3: passes",
         {{retur(), ""},
          {facturaRetur(false), ""},
          {retype("RI", "cant = -12"), "Pozitia 1 (Retur A) a avizului AVZ_C nr RA%1 din 02.11.2026 ar fi stornata cu "
                                       "12, peste cantitatea facturata (10)!"},
          {retype("RI", "cant = -3"), ""}},
         "", "423.5"},
        // ---- a red invoice naming no line, linked to the invoice in "Diminuari"
        {"a red invoice typed by hand (-4 x 50) and linked to the invoice for 242.00, then the red copy: it "
         "proposes -363.00, the whole is refused",
         {{tastataFaraPozitie(), ""}, {copie(), ""}, {copieLa("10"), overValueRT}},
         "1:-6<RF%1", "0", Forma::Aviz, "-363.0000"},
        {"the other order: the red copy, then a red invoice typed by hand and linked to the invoice is refused",
         {{copie(), ""},
          {tastataFaraPozitie(),
           "Factura FactCI nr RF%1 din 03.11.2026 ar fi stornata cu 847, peste valoarea facturata (605): stornata "
           "deja prin FactCI nr RC%1 din 05.11.2026!"}},
         "1:-10<RF%1", "0"},
        {"the invoice line's source columns cleared after the return's red invoice (linked): the red copy proposes "
         "-363.00, the whole is refused",
         {{retur(), ""},
          {facturaRetur(), ""},
          {clearSources, ""},
          {copie(), ""},
          {copieLa("10"), overValueRI}},
         "1:-6<RF%1", "0", Forma::Aviz, "-363.0000"},
        {"twin: cumulated from two notes, the line's source columns cleared after the return's red invoice (linked): "
         "the red copy proposes the rest",
         {{retur("RB"), ""},
          {facturaRetur(), ""},
          {clearSources, ""},
          {copie(), ""}},
         "1:-6<RF%1", "0", Forma::CumulatDouaAvize, "-363.0000"},
        // ---- a red copy at a higher price, a credit with its signs swapped
        {"the red copy's price typed 60: -726.00 on 605.00, refused",
         {{copie(), ""},
          {retype("RC", "pret = 60"), "Pozitia 1 (Retur A) a facturii FactCI nr RF%1 din 03.11.2026 ar fi stornata cu "
                                      "valoarea 600, peste valoarea facturata (500)!"}},
         "1:-10<RF%1", "0"},
        {"the red copy's price typed 60 with its signs swapped (+10 x -60): refused as -10 x 60 is",
         {{copie(), ""},
          {retype("RC", "cant = 10, pret = -60"), "Pozitia 1 (Retur A) a facturii FactCI nr RF%1 din 03.11.2026 ar fi "
                                                  "stornata cu valoarea 600, peste valoarea facturata (500)!"}},
         "1:-10<RF%1", "0"},
        {"the red copy's -6 x 50 made +10 x -50 in one save: refused",
         {{retur(), ""}, {facturaRetur(), ""}, {copie(), ""}, {retype("RC", "cant = 10, pret = -50"), overReturn}},
         "1:-6<RF%1", "0"},
        {"a credit +10 x -50 naming the invoice's line, then the red copy: refused, nothing left",
         {{tastataLinie("10", "-50"), ""},
          {copie(), "Factura FactCI RF%1 din 03.11.2026 este deja stornata: pozitia 1 (Retur A) ar fi stornata cu 20, "
                    "peste cantitatea ei (10): stornata deja prin FactCI nr RT%1 din 04.11.2026!"}},
         "", "0"},
        // ---- a price correction and the red copy of the goods
        {"twin: a price correction (-10 x 5, -60.50) naming the invoice's line, then the red copy of the goods: it "
         "proposes what is left, 544.50",
         {{tastata("10", "5"), ""}, {copie(), ""}},
         "1:-10<RF%1", "0", Forma::Aviz, "-544.5000"},
        {"twin: a price correction reversed by its own red copy, then the red copy of the goods: the whole invoice",
         {{tastata("10", "5"), ""},
          {"select o_fact_copiere_doc_rosu_negru('2026-11-05', 'FactCI', 'RV%1', '2026-11-04', 'FactCI', 'RT%1', "
           "'QIR', null, true)",
           ""},
          {copie(), ""}},
         "1:-10<RF%1", "0", Forma::Aviz, "-605.0000"},
        {"a price correction linked to the invoice, then reversed by its own red copy: it credits nothing, the red "
         "copy of the goods takes the whole invoice",
         {{tastata("10", "5") + leaga("RT"), ""},
          {"select o_fact_copiere_doc_rosu_negru('2026-11-05', 'FactCI', 'RV%1', '2026-11-04', 'FactCI', 'RT%1', "
           "'QIR', null, true)",
           ""},
          {copie(), ""}},
         "1:-10<RF%1", "0", Forma::Aviz, "-605.0000"},
        {"a price correction (-10 x 5), then the red copy posted at the whole price: refused",
         {{tastata("10", "5"), ""},
          {copie(), ""},
          {retype("RC", "pret = 50"), "Pozitia 1 (Retur A) a facturii FactCI nr RF%1 din 03.11.2026 ar fi stornata cu "
                                      "valoarea 550, peste valoarea facturata (500): stornata deja prin FactCI nr RT%1 "
                                      "din 04.11.2026!"}},
         "1:-10<RF%1", "0", Forma::Aviz, "-544.5000"},
    };
    int n = 0, returns = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const QString k = QString::number(++n);
        noteAndInvoice(k, r.forma);
        ASSERT_EQ(head("2026-11-03", "FactCI", "RF" + k, "val_mon"), "605.0000");
        for (const Step& st : r.steps) {
            SCOPED_TRACE(st.sql.arg(k).trimmed().toStdString());
            const QString got = script(st.sql.arg(k));
            EXPECT_EQ(got, withRow(st.refusal, k));
            if (st.sql.contains("o_aviz_retur_pe_loturi") && got.isEmpty()) ++returns;
        }
        EXPECT_EQ(copyLines(k), withRow(r.copy, k));
        EXPECT_EQ(net(k), QString::fromLatin1(r.net));
        if (r.copyValue) EXPECT_EQ(head("2026-11-05", "FactCI", "RC" + k, "val_mon"), r.copyValue);
        EXPECT_EQ(moneyViolations(db()), QStringList());
        EXPECT_EQ(ledgerViolations(db()), QStringList());
    }
    // the returns brought their goods back at the lot's value
    EXPECT_EQ(db()
                  .scalar("select trim_scale(sum(cant_sold)) from view_stoc_lot where magazie_sursa = 'SR1' and "
                          "articol = 'Retur A'")
                  .asString(),
              QString::number(1000 - 10 * n + 4 * returns));
}

// An invoice of 10 x 50 at 21 % with a discount of 10 % (its client owes
// 544.50), whichever way the discount was given: a line per VAT rate
// ("Modificare Pret"), lines per line percentage, a discount line on the
// note before the invoice was made from it, or put in the price (10 x 45).
// Every credit road is held to what the client owes: the return's red
// invoice credits the goods at what the invoice billed for them, the red
// copy proposes exactly what is left (its discount-reversal line included);
// past it is refused at commit, beside the twin that passes. A lump credit
// (-1 x 100) lowers the value, not the goods. After every row the
// partner's invoices net to what the client kept; the ledgers hold.
TEST_F(StornoReturTest, ADiscountedInvoiceIsCreditedInWhatItsClientOwes) {
    enum class Way { None, PerVat, PerLine, OnNote, InPrice };
    struct Step {
        QString sql;
        const char* refusal;
    };
    struct Row {
        const char* what;
        std::vector<Way> ways;
        std::vector<Step> steps;
        const char* ri; // the return's red invoice's value at the end (nullptr: none)
        const char* rc; // the red copy's value at the end (nullptr: none)
        Forma forma = Forma::Aviz;
        const char* pret = "50";
    };
    const std::vector<Way> all{Way::PerVat, Way::PerLine, Way::OnNote, Way::InPrice};
    const std::vector<Way> lines{Way::PerVat, Way::PerLine, Way::OnNote};
    const char* overWhole = "Factura FactCI nr RF%1 din 03.11.2026 ar fi stornata cu 605, peste valoarea facturata "
                            "(544.5)!";
    const char* reversedAlready = "Factura FactCI RF%1 din 03.11.2026 este deja stornata: pozitia 1 (Retur A) ar fi "
                                  "stornata cu 20, peste cantitatea ei (10): stornata deja prin FactCI nr RI%1 din "
                                  "04.11.2026!";
    const std::vector<Row> rows{
        {"a full return's red invoice credits what the client owes; nothing is left for a red copy",
         all,
         {{retur("RA", 1, 10), ""}, {facturaRetur(), ""}, {copie(), reversedAlready}},
         "-544.5000", nullptr},
        {"the full return's red invoice, not linked, put back to the note's price (-605.00): refused at commit",
         lines,
         {{retur("RA", 1, 10), ""}, {facturaRetur(false), ""}, {retype("RI", "pret = 50"), overWhole}},
         "-544.5000", nullptr},
        {"a return of 4 and its red invoice, then the red copy proposes the rest: 544.50 in all",
         all,
         {{retur(), ""}, {facturaRetur(), ""}, {copie(), ""}},
         "-217.8000", "-326.7000"},
        {"the other order: the red copy, then a return of 4 and its red invoice: the goods come back, the red "
         "invoice is refused",
         all,
         {{copie(), ""},
          {retur(), ""},
          {facturaRetur(), "Pozitia 1 (Retur A) a avizului AVZ_C nr RA%1 din 02.11.2026 ar fi stornata cu 14, peste "
                           "cantitatea facturata (10): stornata deja prin FactCI nr RC%1 din 05.11.2026!"}},
         nullptr, "-544.5000"},
        {"cumulated from two notes: a return of the second note's 5 and its red invoice, then the red copy of the "
         "rest: 544.50 in all",
         {Way::PerVat, Way::PerLine, Way::InPrice},
         {{retur("RB", 1, 5), ""}, {facturaRetur(), ""}, {copie(), ""}},
         "-272.2500", "-272.2500", Forma::CumulatDouaAvize},
        {"the red copy proposes what the client owes, its discount-reversal line included",
         all, {{copie(), ""}}, nullptr, "-544.5000"},
        {"the red copy with its discount-reversal line deleted (-605.00): refused at commit",
         lines,
         {{copie(), ""},
          {"delete from doc_poz where tip_doc = 'FactCI' and nr_doc = 'RC%1' and articol = 'Discount client TVA 21'",
           overWhole}},
         nullptr, "-544.5000"},
        {"a red invoice typed against the line at -10 x 50 (-605.00): refused; its twin at -10 x 45 passes",
         lines, {{tastata("10", "50"), overWhole}, {tastata("10", "45"), ""}}, nullptr, nullptr},
        {"the discount in the price: a red invoice typed against the line at -10 x 50 is refused; at -10 x 45 it "
         "passes",
         {Way::InPrice},
         {{tastata("10", "50"), "Pozitia 1 (Retur A) a facturii FactCI nr RF%1 din 03.11.2026 ar fi stornata cu "
                                "valoarea 500, peste valoarea facturata (450)!"},
          {tastata("10", "45"), ""}},
         nullptr, nullptr},
        // ---- a lump credit is value, not goods
        {"no discount: a lump credit of -1 x 100 (121.00) against the line, then the full return's red invoice "
         "credits the 484.00 left",
         {Way::None},
         {{tastata("1", "100"), ""}, {retur("RA", 1, 10), ""}, {facturaRetur(), ""}},
         "-484.0000", nullptr},
        {"no discount: a lump credit of -1 x 100, then -10 x 50 typed against the line is refused; -10 x 40 passes",
         {Way::None},
         {{tastata("1", "100"), ""},
          {tastata("10", "50", "2"), "Pozitia 1 (Retur A) a facturii FactCI nr RF%1 din 03.11.2026 ar fi stornata cu "
                                     "valoarea 600, peste valoarea facturata (500)!"},
          {tastata("10", "40", "2"), ""}},
         nullptr, nullptr},
        // ---- a cumulated invoice at 0.50 a piece
        {"cumulated from two notes at 0.50: a return of 4 from the second and its red invoice, then the red copy "
         "proposes -6; the whole 10 is refused",
         {Way::None},
         {{retur("RB"), ""},
          {facturaRetur(), ""},
          {copie(), ""},
          {copieLa("10"), "Pozitia 1 (Retur A) a facturii FactCI nr RF%1 din 03.11.2026 ar fi stornata cu 14, peste "
                          "cantitatea facturata (10): stornata deja prin FactCI nr RI%1 din 04.11.2026!"}},
         "-2.4200", "-3.6300", Forma::CumulatDouaAvize, "0.5"},
    };
    int n = 0;
    for (const Row& r : rows) {
        for (const Way w : r.ways) {
            const QString k = QStringLiteral("D%1").arg(++n);
            SCOPED_TRACE(QStringLiteral("%1 (%2, way %3)").arg(QString::fromLatin1(r.what), k).arg(int(w)).toStdString());
            noteAndInvoice(k, r.forma, r.pret, w == Way::OnNote ? DiscountOnNote::TypedLine : DiscountOnNote::None);
            const Params key{{"k", Value("RF" + k)}};
            switch (w) {
            case Way::PerVat:
                db().exec("select o_gen_discount_poz_separate('2026-11-03', 'FactCI', :k, 10, 'QIR')", key);
                break;
            case Way::PerLine:
                db().execCommand("update doc_poz set proc_discont_emitent = 10 where tip_doc = 'FactCI' and nr_doc = :k",
                                 key);
                db().exec("select o_generare_pozitii_discount('2026-11-03', 'FactCI', :k)", key);
                break;
            case Way::InPrice:
                db().exec("select o_fact_aplicare_discount_pozitie('2026-11-03', 'FactCI', :k, 1, 10)", key);
                break;
            case Way::None:
            case Way::OnNote:
                break;
            }
            const QString billed = w == Way::None ? (QString(r.pret) == "50" ? "605.0000" : "6.0500") : "544.5000";
            ASSERT_EQ(head("2026-11-03", "FactCI", "RF" + k, "val_mon"), billed);
            for (const Step& st : r.steps) {
                SCOPED_TRACE(st.sql.arg(k).trimmed().toStdString());
                EXPECT_EQ(script(st.sql.arg(k)), withRow(st.refusal, k));
            }
            if (r.ri) EXPECT_EQ(head("2026-11-04", "FactCI", "RI" + k, "val_mon"), r.ri);
            if (r.rc) EXPECT_EQ(head("2026-11-05", "FactCI", "RC" + k, "val_mon"), r.rc);
            if (r.forma == Forma::CumulatDouaAvize && QString(r.pret) != "50")
                EXPECT_EQ(copyLines(k), withRow("1:-6<RF%1", k));
            // the client returned or was credited everything
            EXPECT_EQ(net(k), "0");
            EXPECT_EQ(moneyViolations(db()), QStringList());
            EXPECT_EQ(ledgerViolations(db()), QStringList());
        }
    }
}

// Twin of the discounted rows: a note not invoiced yet, returned in part,
// is credited at the note's own price (4 x 50 + VAT), its return's red
// invoice reducing nothing.
TEST_F(StornoReturTest, ANoteNotInvoicedYetIsCreditedAtItsOwnPrice) {
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, moneda, curs, tip_doc_fel)
values ('2026-11-02', 'AVZ_C', 'RAN1', 'QIR', 'QIR', 'Client Retur', 'SR1', 'Lei', 1, 'Urmeaza factura');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-11-02', 'AVZ_C', 'RAN1', 1, 'Retur A', 'BUC', 10, 50, 21),
  ('2026-11-02', 'AVZ_C', 'RAN1', 2, 'Discount client TVA 21', 'BUC', -1, 50, 21);
select o_stoc_scad_aviz('2026-11-02', 'AVZ_C', 'RAN1', 'QIR');
)");
    ASSERT_EQ(script(retur("RA").arg("N1")), "");
    ASSERT_EQ(script(facturaRetur(false).arg("N1")), "");
    EXPECT_EQ(db().scalar("select string_agg(trim_scale(cant) || ' x ' || trim_scale(pret), ' ') from doc_poz "
                          "where tip_doc = 'FactCI' and nr_doc = 'RIN1'")
                  .asString(),
              "-4 x 50");
    EXPECT_EQ(head("2026-11-04", "FactCI", "RIN1", "val_mon"), "-242.0000");
    EXPECT_EQ(moneyViolations(db()), QStringList());
    EXPECT_EQ(ledgerViolations(db()), QStringList());
}

// Two operators at once: a red copy of the invoice and the red invoice of
// a return of its note (of the second note, for an invoice cumulated from
// two). The copy locks the notes first; the return's red invoice waits on
// them when it is checked, then counts the copy and is refused; when the
// copy is rolled back it goes through (on a discounted invoice, for the
// billed price less the goods' share of the discount).
TEST_F(StornoReturTest, TwoOperatorsAtOnceCreditTheGoodsOnce) {
    const struct {
        const char* what;
        Forma forma;
        const char* aviz; // the note returned from
        bool commit;
        const char* refusal;
        const char* net;
        bool discounted = false; // a discount line per VAT rate of 10 %: the client owes 544.50
    } cases[] = {
        {"the copy committed", Forma::Aviz, "RA", true,
         "Pozitia 1 (Retur A) a avizului AVZ_C nr RA%1 din 02.11.2026 ar fi stornata cu 14, peste cantitatea facturata "
         "(10): stornata deja prin FactCI nr RC%1 din 05.11.2026!",
         "0"},
        {"the copy rolled back", Forma::Aviz, "RA", false, "", "363"},
        {"cumulated from two notes, the copy committed", Forma::CumulatDouaAvize, "RB", true,
         "Pozitia 1 (Retur A) a facturii FactCI nr RF%1 din 03.11.2026 ar fi stornata cu 14, peste cantitatea "
         "facturata (10): stornata deja prin FactCI nr RC%1 din 05.11.2026!",
         "0"},
        {"cumulated from two notes, the copy rolled back", Forma::CumulatDouaAvize, "RB", false, "", "363"},
        {"discounted, the copy committed", Forma::Aviz, "RA", true,
         "Pozitia 1 (Retur A) a avizului AVZ_C nr RA%1 din 02.11.2026 ar fi stornata cu 14, peste cantitatea facturata "
         "(10): stornata deja prin FactCI nr RC%1 din 05.11.2026!",
         "0", true},
        // the return's red invoice at the billed price less the goods' share of the discount: -217.80
        {"discounted, the copy rolled back", Forma::Aviz, "RA", false, "", "326.7", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString k = QStringLiteral("S%1").arg(++n);
        noteAndInvoice(k, c.forma);
        if (c.discounted)
            ASSERT_EQ(script(QStringLiteral("select o_gen_discount_poz_separate('2026-11-03', 'FactCI', 'RF%1', 10, "
                                            "'QIR')")
                                 .arg(k)),
                      "");
        ASSERT_EQ(script(retur(c.aviz).arg(k)), "");
        db().execCommand(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, "
                                        "moneda, curs, tip_doc_fel) values ('2026-11-04', 'FactCI', 'RI%1', 'QIR', "
                                        "'QIR', 'Client Retur', 'Lei', 1, 'Intern')")
                             .arg(k));
        auto first = newConnection();
        auto second = newConnection();
        const int secondPid = backendPid(*second);
        first->execCommand("begin");
        first->exec(copie().arg(k));
        SessionThread other([&] {
            second->exec(QStringLiteral("select o_gen_factci_din_avz_c('2026-11-04', 'FactCI', 'RI%1', '2026-11-04', "
                                        "'AVZ_C', 'RR%1')")
                             .arg(k));
        });
        const bool waited = waitsForLock(db(), secondPid, other.finished());
        try {
            first->execCommand(c.commit ? "commit" : "rollback");
        } catch (const DbError& e) {
            ADD_FAILURE() << "the copy was refused: " << e.message().toStdString();
        }
        const std::optional<QString> refusal = other.join();
        EXPECT_TRUE(waited) << "the return's red invoice did not wait for the copy";
        EXPECT_EQ(refusal.value_or(QString()), withRow(c.refusal, k));
        if (*c.refusal) EXPECT_TRUE(other.state().startsWith("QR")) << other.state().toStdString();
        // one credit: the copy's or the return's
        EXPECT_EQ(count(QStringLiteral("select count(distinct nr_doc) from doc_poz where tip_doc = 'FactCI' and "
                                       "nr_doc in ('RC%1', 'RI%1')")
                            .arg(k)),
                  1);
        EXPECT_EQ(net(k), QString::fromLatin1(c.net));
        EXPECT_EQ(moneyViolations(db()), QStringList());
        EXPECT_EQ(ledgerViolations(db()), QStringList());
    }
}

// A discounted invoice (RF: 10 at 50 + 21 % VAT from one note, or cumulated
// from two notes of 5, discounted 10 %: its client owes 544.50) is credited
// what its client owes, once, whichever command gave the discount: a line per
// VAT rate ("Modificare Pret" -> "Pozitii separate discount pentru fiecare
// proc_tva"), lines per line percentage, a line put on the note before the
// invoice was made from it, or the price itself (10 at 45). A return's red
// invoice credits the billed price less the goods' share of the discount
// (all 10: -544.50, linked in "Diminuari" or not, so no payment back can
// take 605.00; 4: -217.80); a return of 4 and the red copy of the rest give
// 544.50 in all; a red invoice typed at the whole price (-605.00), or the
// red copy without its discount's reversal, is refused, each beside the twin
// that passes; both orders, on one note and cumulated from two. Undiscounted:
// a lump credit of -1 x 100 is value, not a piece, so the full return's red
// invoice is -484.00, and after the full return the lump is refused in
// value. After every row the stock and money ledgers hold.
TEST_F(StornoReturTest, ADiscountedInvoiceIsCreditedWhatItsClientOwesOnce) {
    enum class Reducere { Niciuna, PeCota, PeLinie, PeAviz, InPret };
    struct Step {
        QString sql;
        const char* refusal; // "" accepted; %1 is the row
    };
    struct Row {
        QString what;
        Reducere reducere;
        Forma forma;
        std::vector<Step> steps;
        const char* net; // what the client is billed, net, at the end
        const char* redValue; // the return's red invoice RI's value at the end, when checked
    };
    const auto discount = [](Reducere r) -> QString {
        switch (r) {
        case Reducere::PeCota:
            return "select o_gen_discount_poz_separate('2026-11-03', 'FactCI', 'RF%1', 10, 'QIR')";
        case Reducere::PeLinie:
            return "update doc_poz set proc_discont_emitent = 10 where tip_doc = 'FactCI' and nr_doc = 'RF%1'; "
                   "select o_generare_pozitii_discount('2026-11-03', 'FactCI', 'RF%1')";
        case Reducere::InPret:
            return "update doc_poz set proc_discont_emitent = 10 where tip_doc = 'FactCI' and nr_doc = 'RF%1'; "
                   "select o_calc_pret_pozitii_discount('2026-11-03', 'FactCI', 'RF%1')";
        default:
            return {};
        }
    };
    const char* overWhole = "Factura FactCI nr RF%1 din 03.11.2026 ar fi stornata cu 605, peste valoarea facturata "
                            "(544.5)!";
    const char* overCopy = "Pozitia 1 (Retur A) a avizului AVZ_C nr RA%1 din 02.11.2026 ar fi stornata cu 14, peste "
                           "cantitatea facturata (10): stornata deja prin FactCI nr RC%1 din 05.11.2026!";
    const char* overCumulatedCopy = "Pozitia 1 (Retur A) a facturii FactCI nr RF%1 din 03.11.2026 ar fi stornata cu "
                                    "14, peste cantitatea facturata (10): stornata deja prin FactCI nr RC%1 din "
                                    "05.11.2026!";
    // the red copy's line giving the discount back, deleted in the editor
    const QString noDiscountBack = "delete from doc_poz where tip_doc = 'FactCI' and nr_doc = 'RC%1' and articol in "
                                   "(select articol from articol where da_nu_discount)";
    std::vector<Row> rows;
    for (const auto& [r, name] : {std::pair{Reducere::PeCota, "per VAT rate"}, {Reducere::PeLinie, "per line percentage"},
                                  {Reducere::PeAviz, "on the note"}, {Reducere::InPret, "in the price"}}) {
        const QString d = QStringLiteral(" (discount %1)").arg(QString::fromLatin1(name));
        const bool inPret = r == Reducere::InPret;
        rows.push_back({"a return of all 10, its red invoice linked: -544.50" + d, r, Forma::Aviz,
                        {{retur("RA", 1, 10), ""}, {facturaRetur(), ""}}, "0", "-544.5000"});
        rows.push_back({"a return of all 10, its red invoice not linked: -544.50, never the 605.00 a payment back "
                        "would take" + d,
                        r, Forma::Aviz, {{retur("RA", 1, 10), ""}, {facturaRetur(false), ""}}, "0", "-544.5000"});
        rows.push_back({"a return of 4, its red invoice linked (-217.80), then the red copy of the rest" + d, r,
                        Forma::Aviz, {{retur(), ""}, {facturaRetur(), ""}, {copie(), ""}}, "0", "-217.8000"});
        if (inPret) {
            rows.push_back({"a red invoice typed against the line at the note's price (-10 x 50): refused" + d, r,
                            Forma::Aviz,
                            {{tastata("10"), "Pozitia 1 (Retur A) a facturii FactCI nr RF%1 din 03.11.2026 ar fi "
                                             "stornata cu valoarea 500, peste valoarea facturata (450)!"}},
                            "544.5", nullptr});
            rows.push_back({"twin: typed at the billed price (-10 x 45)" + d, r, Forma::Aviz,
                            {{tastata("10", "45"), ""}}, "0", nullptr});
        } else {
            rows.push_back({"a red invoice typed against the line at -10 x 50 (-605.00): refused" + d, r, Forma::Aviz,
                            {{tastata("10"), overWhole}}, "544.5", nullptr});
            rows.push_back({"twin: typed at -9 x 50 (-544.50)" + d, r, Forma::Aviz, {{tastata("9"), ""}}, "0",
                            nullptr});
            rows.push_back({"the red copy without its discount's reversal (-605.00): refused" + d, r, Forma::Aviz,
                            {{copie(), ""}, {noDiscountBack, overWhole}}, "0", nullptr});
        }
        rows.push_back({"twin: the red copy as proposed" + d, r, Forma::Aviz, {{copie(), ""}}, "0", nullptr});
        // the line owes 544.50; typed at the note's price the 4 took 242.00 of it, so the 6 left owe 302.50 and
        // the return's 4 of them 201.67 (at the billed price, 217.80 of 326.70)
        rows.push_back({"credit first: 4 typed against the line, then a return of 4 and its red invoice (-201.67; "
                        "-217.80 typed at the billed price)" + d,
                        r, Forma::Aviz,
                        {{inPret ? tastata("4", "45") : tastata("4"), ""}, {retur(), ""}, {facturaRetur(), ""}},
                        inPret ? "108.9" : "100.83", inPret ? "-217.8000" : "-201.6700"});
        rows.push_back({"credit first: the red copy, then a return of 4: its red invoice refused" + d, r, Forma::Aviz,
                        {{copie(), ""}, {retur(), ""}, {facturaRetur(), overCopy}}, "0", nullptr});
        // cumulated from two notes of 5: the second note's returns
        rows.push_back({"cumulated: a return of 4 from the second note, its red invoice (-217.80), then the red copy "
                        "of the rest" + d,
                        r, Forma::CumulatDouaAvize, {{retur("RB"), ""}, {facturaRetur(), ""}, {copie(), ""}}, "0",
                        "-217.8000"});
        rows.push_back({"cumulated: a return of all 5 of the second note, its red invoice (-272.25), then the red "
                        "copy of the rest" + d,
                        r, Forma::CumulatDouaAvize,
                        {{retur("RB", 1, 5), ""}, {facturaRetur(), ""}, {copie(), ""}}, "0", "-272.2500"});
        rows.push_back({"cumulated, credit first: the red copy, then a return of 4 from the second note: its red "
                        "invoice refused" + d,
                        r, Forma::CumulatDouaAvize,
                        {{copie(), ""}, {retur("RB"), ""}, {facturaRetur(), overCumulatedCopy}}, "0", nullptr});
    }
    // undiscounted: a lump credit at another price lowers the value, not the goods
    rows.push_back({"a lump credit of -1 x 100 against the line, then a return of all 10: its red invoice -484.00",
                    Reducere::Niciuna, Forma::Aviz,
                    {{tastata("1", "100"), ""}, {retur("RA", 1, 10), ""}, {facturaRetur(), ""}}, "0", "-484.0000"});
    rows.push_back({"the other order: a return of all 10 and its red invoice, then the lump credit: refused in value",
                    Reducere::Niciuna, Forma::Aviz,
                    {{retur("RA", 1, 10), ""},
                     {facturaRetur(), ""},
                     {tastata("1", "100"), "Pozitia 1 (Retur A) a avizului AVZ_C nr RA%1 din 02.11.2026 ar fi stornata "
                                           "cu valoarea 600, peste valoarea facturata (500): stornata deja prin FactCI "
                                           "nr RI%1 din 04.11.2026!"}},
                    "0", "-605.0000"});
    rows.push_back({"twin: no lump credit, a return of all 10: its red invoice -605.00", Reducere::Niciuna,
                    Forma::Aviz, {{retur("RA", 1, 10), ""}, {facturaRetur(), ""}}, "0", "-605.0000"});
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what.toStdString());
        const QString k = QStringLiteral("D%1").arg(++n);
        noteAndInvoice(k, r.forma, "50",
                       r.reducere == Reducere::PeAviz ? DiscountOnNote::PerVatRate : DiscountOnNote::None);
        const QString disc = discount(r.reducere);
        if (!disc.isEmpty()) EXPECT_EQ(script(disc.arg(k)), "");
        if (head("2026-11-03", "FactCI", "RF" + k, "val_mon") !=
            (r.reducere == Reducere::Niciuna ? "605.0000" : "544.5000")) {
            ADD_FAILURE() << "the invoice is not what the row needs: " << head("2026-11-03", "FactCI", "RF" + k,
                                                                               "val_mon").toStdString();
            continue;
        }
        for (const Step& st : r.steps) {
            SCOPED_TRACE(st.sql.arg(k).trimmed().toStdString());
            EXPECT_EQ(script(st.sql.arg(k)), withRow(st.refusal, k));
        }
        EXPECT_EQ(net(k), QString::fromLatin1(r.net));
        if (r.redValue) EXPECT_EQ(head("2026-11-04", "FactCI", "RI" + k, "val_mon"), r.redValue);
        // the row's own documents (a row's fault is not shown again by the next ones)
        EXPECT_EQ(moneyViolations(db()).filter(QRegularExpression(QStringLiteral("[A-Z]%1\\b").arg(k))),
                  QStringList());
        EXPECT_EQ(ledgerViolations(db()), QStringList());
    }
}

// A discount given on some goods only stays with them. One note RA<k> of A
// (10 x 50 at 21 %, its line 1) and B (10 x 50 at 11 %, line 2), invoiced
// as RF<k>, or two notes RA<k> and RB<k> of 5 A and 5 B each, invoiced
// together ("cumulat": one line of each article; "separat": a line per note
// line); then one discount command, on A only where the command can say so.
// A return (RR<k>) of A, of B or of both, and its red invoice (RI<k>,
// linked), credit what the returned goods owe, by hand:
//   10 % on A's line (per line percentage, rebate, article group, a line
//     typed at 21 %, a line typed on the note): A 544.50 (605.00 - 60.50),
//     B 555.00;
//   50 % on A's line: A 302.50;
//   10 % per VAT rate: A 544.50, B 499.50 (555.00 - 55.50);
//   one line of 10 % of all goods at the last line's rate (11 %, 111.00),
//     spread by value: A 549.50 (605.00 - 55.50), B 499.50;
//   two notes, only the first given 10 % per VAT rate before invoicing: its
//     A 272.25 (302.50 - 30.25), its B 249.75 (277.50 - 27.75); the second
//     note's A 302.50; a discount given on the invoice is shared by the
//     parts of a cumulated line as by the lines of each note, by value
//     (10 % on A: the first note's A 272.25; the one line of 111.00: 27.75
//     on each part, its A 274.75); a line typed on the first note: its A
//     242.00 (302.50 - 60.50);
//   after a price correction of -10 x 5 on A (-60.50) A's full return is
//     credited the 484.00 left, after a lump credit of -1 x 100 (-121.00)
//     the 423.50 left.
// The red invoice put back to the note's price is refused on A's line, the
// invoice as a whole being within what its client owes; its twin as
// generated passes.
class StornoDouaCoteTest : public StornoReturTest {
protected:
    // The discount lines of the invoice FactCI nr of 03.11.2026 whose shares
    // over the goods do not add up to the line, in value and with VAT.
    int discountLinesNotSpreadExactly(const QString& nr) {
        return db().scalar("select count(*) from doc_poz p left join (select scv, sum(val) as v, sum(val_tva) as vt "
                           "from o_fact_discount_cote('2026-11-03', 'FactCI', :k) group by scv) c using (scv) "
                           "where p.tip_doc = 'FactCI' and p.nr_doc = :k and p.cant < 0 "
                           "and (c.v is distinct from abs(round(p.cant * p.pret, 2)) "
                           "or c.vt is distinct from abs(round(p.cant * p.pret, 2) + round(p.cant * p.pret * "
                           "p.proc_tva / 100, 2)))",
                           {{"k", Value(nr)}})
            .asInt();
    }

    void SetUp() override {
        StornoReturTest::SetUp();
        db().execScript(R"(
insert into articol (articol, um, proc_tva, da_nu_stocabil) values ('Retur B', 'BUC', 11, true) on conflict do nothing;
insert into articol (articol, um, proc_tva, da_nu_stocabil) values ('Retur C', 'BUC', 21, true) on conflict do nothing;
insert into articol (articol, um, proc_tva, da_nu_stocabil, da_nu_discount)
values ('Discount client TVA 11', 'BUC', 11, false, true) on conflict do nothing;
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, moneda, curs) values
  ('2026-11-01', 'NIR', 'RN2', 'QIR', 'QIR', 'SR1', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-11-01', 'NIR', 'RN2', 1, 'Retur B', 'BUC', 1000, 30, 11),
  ('2026-11-01', 'NIR', 'RN2', 2, 'Retur C', 'BUC', 1000, 30, 21);
select o_stoc_scad('2026-11-01', 'NIR', 'RN2');
)");
    }
    enum class Note { One, Cumulat, Separat };
    enum class Cmd { PerVat, PerLine, PerLineHalf, Rebate, Group, SingleVat, Typed, OnNote, OnFirstNotePerVat, OnBothNotes };
    // The notes of A and B (C, of A's VAT rate, in B's place when asked), discharged, the discount on the note
    // when asked, and RF<k> made from them.
    void notesAndInvoice(const QString& k, Note note, Cmd cmd, const char* aCant = nullptr, const char* aPret = nullptr,
                         bool cInPlaceOfB = false) {
        const bool two = note != Note::One;
        db().execScript(QStringLiteral(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, moneda, curs, tip_doc_fel)
select '2026-11-02', 'AVZ_C', n, 'QIR', 'QIR', 'Client Retur', 'SR1', 'Lei', 1, 'Urmeaza factura'
  from unnest(array['RA%1'] || case when %2 then array['RB%1'] else array[]::text[] end) n;
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva)
select d.data_doc, d.tip_doc, d.nr_doc, l.scv, l.articol, 'BUC', %3, 50, l.tva
  from doc d cross join (values (1, 'Retur A', 21), (2, %6)) l(scv, articol, tva)
 where d.tip_doc = 'AVZ_C' and d.nr_doc in ('RA%1', 'RB%1');
update doc_poz set cant = coalesce(%4, cant), pret = coalesce(%5, pret)
 where tip_doc = 'AVZ_C' and nr_doc = 'RA%1' and scv = 1;
)")
                            .arg(k, two ? "true" : "false", two ? "5" : "10", aCant ? aCant : "null",
                                 aPret ? aPret : "null", cInPlaceOfB ? "'Retur C', 21" : "'Retur B', 11"));
        if (cmd == Cmd::OnNote || cmd == Cmd::OnBothNotes)
            db().execScript(QStringLiteral("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, "
                                           "proc_tva) select '2026-11-02', 'AVZ_C', n, 9, 'Discount client TVA 21', "
                                           "'BUC', -1, 50, 21 from unnest(array['RA%1'] || case when %2 then "
                                           "array['RB%1'] else array[]::text[] end) n;")
                                .arg(k, cmd == Cmd::OnBothNotes && two ? "true" : "false"));
        if (cmd == Cmd::OnFirstNotePerVat)
            db().exec("select o_gen_discount_poz_separate('2026-11-02', 'AVZ_C', :n, 10, 'QIR')",
                      {{"n", Value("RA" + k)}});
        db().execScript(QStringLiteral("select o_stoc_scad_aviz('2026-11-02', 'AVZ_C', nr_doc, 'QIR') from doc "
                                       "where tip_doc = 'AVZ_C' and nr_doc in ('RA%1', 'RB%1');"
                                       "insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, "
                                       "curs, tip_doc_fel) values ('2026-11-03', 'FactCI', 'RF%1', 'QIR', 'QIR', "
                                       "'Client Retur', 'Lei', 1, 'Intern');")
                            .arg(k));
        const Params key{{"k", Value("RF" + k)}};
        if (!two)
            db().exec("select o_gen_factci_din_avz_c('2026-11-03', 'FactCI', :k, '2026-11-02', 'AVZ_C', :a)",
                      {{"k", Value("RF" + k)}, {"a", Value("RA" + k)}});
        else
            db().exec(QStringLiteral("select o_gen_factura_din_surse('2026-11-03', 'FactCI', :k, :m, '[{\"data_doc\": "
                                     "\"2026-11-02\", \"tip_doc\": \"AVZ_C\", \"nr_doc\": \"RA%1\"}, {\"data_doc\": "
                                     "\"2026-11-02\", \"tip_doc\": \"AVZ_C\", \"nr_doc\": \"RB%1\"}]'::jsonb)")
                          .arg(k),
                      {{"k", Value("RF" + k)}, {"m", Value(note == Note::Separat ? "separat" : "cumulat")}});
        const QString onA = "update doc_poz set proc_discont_emitent = 10 where tip_doc = 'FactCI' and nr_doc = :k "
                            "and articol = 'Retur A'";
        switch (cmd) {
        case Cmd::PerVat:
            db().exec("select o_gen_discount_poz_separate('2026-11-03', 'FactCI', :k, 10, 'QIR')", key);
            break;
        case Cmd::PerLine:
        case Cmd::PerLineHalf:
            db().execCommand(cmd == Cmd::PerLine ? onA : QString(onA).replace("= 10", "= 50"), key);
            db().exec("select o_generare_pozitii_discount('2026-11-03', 'FactCI', :k)", key);
            break;
        case Cmd::Rebate:
            db().execCommand(onA, key);
            db().exec("select o_generare_pozitii_rabat('2026-11-03', 'FactCI', :k)", key);
            break;
        case Cmd::Group:
            db().execScript(R"(
insert into gr_articol_pret (gr_articol_pret) values ('GR RETUR A') on conflict do nothing;
insert into gr_partener (gr_partener) values ('GR CLIENT RETUR') on conflict do nothing;
update articol set gr_articol_pret = 'GR RETUR A' where articol = 'Retur A';
update partener set gr_partener = 'GR CLIENT RETUR', politica_pret = 'pretdisc' where partener = 'Client Retur';
insert into gr_partener_discount (gr_partener, gr_articol_pret, proc_discount) values ('GR CLIENT RETUR', 'GR RETUR A', 10)
on conflict do nothing;
)");
            db().exec("select o_pol_pret_pretdisc_ins_discount('2026-11-03', 'FactCI', :k)", key);
            break;
        case Cmd::SingleVat:
            // "Pozitie separata de discount pentru proc_tva unic": 10 % of all goods, at the last line's rate
            db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva, "
                             "politica_pret_init) values ('2026-11-03', 'FactCI', :k, 'Discount client TVA 11', 'BUC', "
                             "-1, 100, 11, 'disc_unic')",
                             key);
            break;
        case Cmd::Typed:
            db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) values "
                             "('2026-11-03', 'FactCI', :k, 'Discount client TVA 21', 'BUC', -1, 50, 21)",
                             key);
            break;
        case Cmd::OnNote:
        case Cmd::OnFirstNotePerVat:
        case Cmd::OnBothNotes:
            break;
        }
    }
    // A return <rr><k> (RR<k>) of qa of A and qb of B from the note <aviz><k>.
    static QString returAB(const char* aviz, int qa, int qb, const char* rr = "RR") {
        return QStringLiteral(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, moneda, curs) values
  ('2026-11-04', 'AVZ_C', '%5%1', 'QIR', 'QIR', 'Client Retur', 'SR1', 'Lei', 1);
select o_aviz_retur_candidati('AVZ_C', 'Client Retur');
update temp_selectie_avize_retur set selectat = (nr_doc = '%2%1') where session_key = qir_session_key();
select o_aviz_retur_loturi();
update temp_genavzretur set cant_retur = case scv when 1 then %3 else %4 end where session_key = qir_session_key();
select o_aviz_retur_pe_loturi('2026-11-04', 'AVZ_C', '%5%1');
)")
            .arg("%1", QString::fromLatin1(aviz), QString::number(qa), QString::number(qb), QString::fromLatin1(rr));
    }
};

// The table below is long: it runs in quarters, each in a database of its
// own, every row keeping its key.
class StornoDouaCoteSferturiTest : public StornoDouaCoteTest, public ::testing::WithParamInterface<int> {};

TEST_P(StornoDouaCoteSferturiTest, ADiscountGivenOnSomeGoodsIsCreditedWithThemOnly) {
    struct Step {
        QString sql;
        const char* refusal; // "" accepted; %1 is the row
    };
    struct Row {
        const char* what;
        Cmd cmd;
        Note note;
        const char* billed; // RF's value
        std::vector<Step> steps;
        const char* ri; // the return's red invoice's value
        const char* net; // what the client is billed, net, at the end
        const char* aCant = nullptr; // A on the note, when not 10 x 50
        const char* aPret = nullptr;
        bool cInPlaceOfB = false; // the second article of A's VAT rate, outside A's article group
    };
    using C = Cmd;
    using N = Note;
    // one note: the return of A, of B and of both, for each command (what A and B owe, by hand)
    struct Amounts {
        const char* name;
        Cmd cmd;
        const char* billed;
        const char* a; // A's red invoice, and what is left billed (B)
        const char* netA;
        const char* b; // B's red invoice, and what is left billed (A)
        const char* netB;
        const char* ab; // both
        const char* netAB = "0";
    };
    const std::vector<Amounts> one{
        {"10 % per VAT rate", C::PerVat, "1044.0000", "-544.5000", "499.5", "-499.5000", "544.5", "-1044.0000"},
        {"10 % per line percentage on A", C::PerLine, "1099.5000", "-544.5000", "555", "-555.0000", "544.5",
         "-1099.5000"},
        {"50 % per line percentage on A", C::PerLineHalf, "857.5000", "-302.5000", "555", "-555.0000", "302.5",
         "-857.5000"},
        {"a rebate of 10 % on A's line", C::Rebate, "1099.5000", "-544.5000", "555", "-555.0000", "544.5",
         "-1099.5000"},
        {"10 % on A's article group", C::Group, "1099.5000", "-544.5000", "555", "-555.0000", "544.5", "-1099.5000"},
        {"one line of 10 % of all goods at 11 %", C::SingleVat, "1049.0000", "-549.5000", "499.5", "-499.5000",
         "549.5", "-1049.0000"},
        {"a discount line of 50 typed at 21 %", C::Typed, "1099.5000", "-544.5000", "555", "-555.0000", "544.5",
         "-1099.5000"},
        {"a discount line of 50 at 21 % typed on the note", C::OnNote, "1099.5000", "-544.5000", "555", "-555.0000",
         "544.5", "-1099.5000"},
    };
    std::vector<Row> rows;
    std::vector<QByteArray> texts; // the rows' names
    texts.reserve(64);
    const auto c = [&texts](const QString& s) {
        texts.push_back(s.toLatin1());
        return texts.back().constData();
    };
    for (const Amounts& m : one) {
        const QString name = QString::fromLatin1(m.name);
        rows.push_back({c(name + ": a return of all A"), m.cmd, N::One, m.billed,
                        {{returAB("RA", 10, 0), ""}, {facturaRetur(), ""}}, m.a, m.netA});
        rows.push_back({c(name + ": a return of all B"), m.cmd, N::One, m.billed,
                        {{returAB("RA", 0, 10), ""}, {facturaRetur(), ""}}, m.b, m.netB});
        rows.push_back({c(name + ": a return of both"), m.cmd, N::One, m.billed,
                        {{returAB("RA", 10, 10), ""}, {facturaRetur(), ""}}, m.ab, "0"});
    }
    // two notes of 5 A and 5 B each: the first note's A, B and both back (an invoice's discount is shared by the
    // parts of a cumulated line as by the lines of each note, by value)
    const std::vector<Amounts> two{
        {"10 % per VAT rate", C::PerVat, "1044.0000", "-272.2500", "771.75", "-249.7500", "794.25", "-522.0000",
         "522"},
        {"10 % per line percentage on A", C::PerLine, "1099.5000", "-272.2500", "827.25", "-277.5000", "822",
         "-549.7500", "549.75"},
        {"a rebate of 10 % on A's lines", C::Rebate, "1099.5000", "-272.2500", "827.25", "-277.5000", "822",
         "-549.7500", "549.75"},
        {"10 % on A's article group", C::Group, "1099.5000", "-272.2500", "827.25", "-277.5000", "822", "-549.7500",
         "549.75"},
        {"one line of 10 % of all goods at 11 %", C::SingleVat, "1049.0000", "-274.7500", "774.25", "-249.7500",
         "799.25", "-524.5000", "524.5"},
        {"a discount line of 50 typed at 21 %", C::Typed, "1099.5000", "-272.2500", "827.25", "-277.5000", "822",
         "-549.7500", "549.75"},
        {"a discount line of 50 at 21 % typed on the first note", C::OnNote, "1099.5000", "-242.0000", "857.5",
         "-277.5000", "822", "-519.5000", "580"},
        {"the first note only, 10 % per VAT rate on it", C::OnFirstNotePerVat, "1102.0000", "-272.2500", "829.75",
         "-249.7500", "852.25", "-522.0000", "580"},
        // each note's typed line discounts its own A (cumulat: the part of A that came from it), 60.50 each
        {"a discount line of 50 at 21 % typed on each note", C::OnBothNotes, "1039.0000", "-242.0000", "797",
         "-277.5000", "761.5", "-519.5000", "519.5"},
    };
    for (const N n : {N::Cumulat, N::Separat}) {
        const QString f = n == N::Cumulat ? "two notes cumulat, " : "two notes separat, ";
        for (const Amounts& m : two) {
            const QString name = f + QString::fromLatin1(m.name);
            rows.push_back({c(name + ": the first note's A back"), m.cmd, n, m.billed,
                            {{returAB("RA", 5, 0), ""}, {facturaRetur(), ""}}, m.a, m.netA});
            rows.push_back({c(name + ": the first note's B back"), m.cmd, n, m.billed,
                            {{returAB("RA", 0, 5), ""}, {facturaRetur(), ""}}, m.b, m.netB});
            rows.push_back({c(name + ": the first note's A and B back"), m.cmd, n, m.billed,
                            {{returAB("RA", 5, 5), ""}, {facturaRetur(), ""}}, m.ab, m.netAB});
        }
        rows.push_back({c(f + "the first note only discounted: the second's A back at its own price"),
                        C::OnFirstNotePerVat, n, "1102.0000", {{returAB("RB", 5, 0), ""}, {facturaRetur(), ""}},
                        "-302.5000", "799.5"});
    }
    // A 6 x 36.583 (219.50 + 46.09 VAT) less 10 % per VAT rate (21.95 + 4.61): 239.03, returned whole, to the cent
    rows.push_back({"6 x 36.583 at 21 % less 10 % per VAT rate: the full return of A", C::PerVat, N::One, "738.5300",
                    {{returAB("RA", 6, 0), ""}, {facturaRetur(), ""}}, "-239.0300", "499.5", "6", "36.583"});
    rows.push_back({"6 x 36.583 at 21 % less 10 % per VAT rate: 4 of A back (159.35), then the red copy of the rest "
                    "(A's 79.68 and B's 499.50): nothing left, not a cent",
                    C::PerVat, N::One, "738.5300", {{returAB("RA", 4, 0), ""}, {facturaRetur(), ""}, {copie(), ""}},
                    "-159.3500", "0", "6", "36.583"});
    // a credit before the return; the red invoice put back to the note's price
    const QString overA = "Pozitia 1 (Retur A) a facturii FactCI nr RF%1 din 03.11.2026 ar fi stornata cu valoarea "
                          "605, peste valoarea datorata (544.5)!";
    rows.push_back({"10 % on A: a price correction of -10 x 5 on A, then the full return of A: 484.00", C::PerLine,
                    N::One, "1099.5000", {{tastata("10", "5"), ""}, {returAB("RA", 10, 0), ""}, {facturaRetur(), ""}},
                    "-484.0000", "555"});
    rows.push_back({"10 % on A: a lump credit of -1 x 100 on A, then the full return of A: 423.50", C::PerLine, N::One,
                    "1099.5000", {{tastata("1", "100"), ""}, {returAB("RA", 10, 0), ""}, {facturaRetur(), ""}},
                    "-423.5000", "555"});
    rows.push_back({"10 % on A: the full return's red invoice put back to the note's price (-605.00) is refused on "
                    "A's line",
                    C::PerLine, N::One, "1099.5000",
                    {{returAB("RA", 10, 0), ""}, {facturaRetur(false), ""}, {retype("RI", "pret = 50"), c(overA)}},
                    "-544.5000", "555"});
    // two articles of one VAT rate, A in the discounted article group and C not: the group's discount is A's
    // alone (A owes 544.50, C 605.00; not 574.75 each, the discount spread over the rate)
    rows.push_back({"10 % on A's article group, C of A's VAT rate outside it: a return of all A", C::Group, N::One,
                    "1149.5000", {{returAB("RA", 10, 0), ""}, {facturaRetur(), ""}}, "-544.5000", "605", nullptr,
                    nullptr, true});
    rows.push_back({"10 % on A's article group, C of A's VAT rate outside it: a return of all C", C::Group, N::One,
                    "1149.5000", {{returAB("RA", 0, 10), ""}, {facturaRetur(), ""}}, "-605.0000", "544.5", nullptr,
                    nullptr, true});
    rows.push_back({"10 % on A's article group, C of A's VAT rate outside it: 4 of A back, then the red copy",
                    C::Group, N::One, "1149.5000", {{returAB("RA", 4, 0), ""}, {facturaRetur(), ""}, {copie(), ""}},
                    "-217.8000", "0", nullptr, nullptr, true});
    const size_t n = rows.size() / 4, from = size_t(GetParam()) * n, to = GetParam() == 3 ? rows.size() : from + n;
    for (size_t i = from; i < to; ++i) {
        const Row& r = rows[i];
        const QString key = QStringLiteral("T%1").arg(i + 1);
        SCOPED_TRACE(QStringLiteral("%1 (%2)").arg(QString::fromLatin1(r.what), key).toStdString());
        notesAndInvoice(key, r.note, r.cmd, r.aCant, r.aPret, r.cInPlaceOfB);
        ASSERT_EQ(head("2026-11-03", "FactCI", "RF" + key, "val_mon"), r.billed);
        // what the billed lines owe adds up to the invoice; each discount line's shares add up to it
        EXPECT_EQ(db().scalar("select trim_scale(sum(datorat))::text from o_fact_datorat('2026-11-03', 'FactCI', :k)",
                              {{"k", Value("RF" + key)}})
                      .asString(),
                  db().scalar("select trim_scale(val_mon)::text from doc where tip_doc = 'FactCI' and nr_doc = :k",
                              {{"k", Value("RF" + key)}})
                      .asString());
        EXPECT_EQ(discountLinesNotSpreadExactly("RF" + key), 0);
        for (const Step& st : r.steps) {
            SCOPED_TRACE(st.sql.arg(key).trimmed().toStdString());
            EXPECT_EQ(script(st.sql.arg(key)), withRow(st.refusal, key));
        }
        EXPECT_EQ(head("2026-11-04", "FactCI", "RI" + key, "val_mon"), r.ri);
        if (r.aCant && r.steps.size() > 2) EXPECT_EQ(head("2026-11-05", "FactCI", "RC" + key, "val_mon"), "-579.1800");
        EXPECT_EQ(net(key), r.net);
        EXPECT_EQ(moneyViolations(db()).filter(QRegularExpression(QStringLiteral("[A-Z]%1\\b").arg(key))),
                  QStringList());
        EXPECT_EQ(ledgerViolations(db()), QStringList());
    }
}

INSTANTIATE_TEST_SUITE_P(Sferturi, StornoDouaCoteSferturiTest, ::testing::Range(0, 4));

// A discount line spread over three lines of equal value (1 x 10 at 21 %
// each, a discount line of 1.00 typed at 21 %: 1.21 with VAT): its shares
// 0.34 / 0.33 / 0.33 without VAT and 0.41 / 0.40 / 0.40 with it, adding up
// to it, the cent left to the first line; the lines then owe 11.69, 11.70
// and 11.70. A credit of the second line's whole price passes what it owes
// and is refused; one of what it owes passes, and the red copy of the rest
// leaves nothing owed.
TEST_F(StornoDouaCoteTest, ADiscountSpreadOverThreeLinesOfEqualValueAddsUpToIt) {
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel) values
  ('2026-11-03', 'FactCI', 'RFE3', 'QIR', 'QIR', 'Client Retur', 'Lei', 1, 'Intern');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-11-03', 'FactCI', 'RFE3', 1, 'Retur A', 'BUC', 1, 10, 21),
  ('2026-11-03', 'FactCI', 'RFE3', 2, 'Retur A', 'BUC', 1, 10, 21),
  ('2026-11-03', 'FactCI', 'RFE3', 3, 'Retur A', 'BUC', 1, 10, 21),
  ('2026-11-03', 'FactCI', 'RFE3', 4, 'Discount client TVA 21', 'BUC', -1, 1, 21);
)");
    ASSERT_EQ(head("2026-11-03", "FactCI", "RFE3", "val_mon"), "35.0900");
    EXPECT_EQ(db().scalar("select string_agg(scv_tinta || ':' || trim_scale(val) || '/' || trim_scale(val_tva), ' ' "
                          "order by scv_tinta) from o_fact_discount_cote('2026-11-03', 'FactCI', 'RFE3')")
                  .asString(),
              "1:0.34/0.41 2:0.33/0.4 3:0.33/0.4");
    EXPECT_EQ(db().scalar("select string_agg(scv || ':' || trim_scale(datorat), ' ' order by scv) "
                          "from o_fact_datorat('2026-11-03', 'FactCI', 'RFE3')")
                  .asString(),
              "1:11.69 2:11.7 3:11.7");
    const QString credit = QStringLiteral(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel) values
  ('2026-11-04', 'FactCI', 'RTE3', 'QIR', 'QIR', 'Client Retur', 'Lei', 1, 'Intern');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, data_doc_initial,
                     tip_doc_initial, nr_doc_initial, scv_initial) values
  ('2026-11-04', 'FactCI', 'RTE3', 1, 'Retur A', 'BUC', -1, %1, 21, '2026-11-03', 'FactCI', 'RFE3', 2);
)");
    EXPECT_EQ(script(credit.arg("10")),
              "Pozitia 2 (Retur A) a facturii FactCI nr RFE3 din 03.11.2026 ar fi stornata cu valoarea 12.1, peste "
              "valoarea datorata (11.7)!");
    EXPECT_EQ(script(credit.arg("9.67") + leaga("RT").arg("E3")), "");
    EXPECT_EQ(script(copie().arg("E3") + ";" + leaga("RC").arg("E3")), "");
    EXPECT_EQ(net("E3"), "0");
    EXPECT_EQ(moneyViolations(db()), QStringList());
    EXPECT_EQ(ledgerViolations(db()), QStringList());
}

// A black copy ("Copiere Factura Negru") of an invoice whose discount was
// given on some goods of a VAT rate only (two notes "separat", 10 % on the
// first note's A line: 272.25, the second's A 302.50) owes line by line what
// its source owes: its discount lines discount the same goods, not every
// line of their VAT rate.
TEST_F(StornoDouaCoteTest, ABlackCopyOwesLineByLineWhatItsSourceOwes) {
    notesAndInvoice("B1", Note::Separat, Cmd::PerVat);
    db().execScript("select o_revenire_pret_initial('2026-11-03', 'FactCI', 'RFB1'); "
                    "update doc_poz set proc_discont_emitent = 10 where tip_doc = 'FactCI' and nr_doc = 'RFB1' "
                    "and articol = 'Retur A' and nr_doc_initial = 'RAB1'; "
                    "select o_generare_pozitii_discount('2026-11-03', 'FactCI', 'RFB1');");
    ASSERT_EQ(script("select o_fact_copiere_doc_rosu_negru('2026-11-05', 'FactCI', 'BC1', '2026-11-03', 'FactCI', "
                     "'RFB1', 'QIR', null, false)"),
              "");
    const QString owes = "select string_agg(scv || ':' || trim_scale(datorat), ' ' order by scv) "
                         "from o_fact_datorat(:d, 'FactCI', :n)";
    const QString source = db().scalar(owes, {{"d", Value(QDate(2026, 11, 3))}, {"n", Value("RFB1")}}).asString();
    EXPECT_TRUE(source.contains(":272.25") && source.contains(":302.5")) << source.toStdString();
    EXPECT_EQ(db().scalar(owes, {{"d", Value(QDate(2026, 11, 5))}, {"n", Value("BC1")}}).asString(), source);
    EXPECT_EQ(moneyViolations(db()), QStringList());
    EXPECT_EQ(ledgerViolations(db()), QStringList());
}

// A discount line typed by hand discounts the goods of its VAT rate (all
// the goods when none has it) as they are when its transaction ends,
// recorded as one rule row: RF of A 10 x 50 at 21 % and B 10 x 50 at 11 %
// with a discount line of 50 typed at 21 % (60.50 with VAT). A goods line
// changed afterwards, in a transaction of its own, keeps the discount it
// had: one added (or written under the number of one deleted) or re-rated
// into its rate is not discounted, one re-rated out of it still is, one
// deleted leaves it to the others (by hand: two lines of 605.00 share it as
// 30.25 each, 574.75 owed; 10 x 50 at 11 % then owes 524.75). What the lines
// owe adds up to the invoice, and the red copy of it (its discount line
// given back) leaves nothing owed, or after a credit of 4 pieces of A at
// what they owe (45 a piece: 217.80), the rest.
TEST_F(StornoDouaCoteTest, ATypedDiscountKeepsTheGoodsItWasTypedForWhateverChangesAfter) {
    db().execScript("insert into articol (articol, um, proc_tva, da_nu_stocabil) values ('Retur D', 'BUC', 9, true) "
                    "on conflict do nothing");
    struct Row {
        const char* what;
        const char* lines; // RF's lines besides A (1) and B (2), then the discount line (3) at rate %2
        const char* rate;
        const char* before; // what each line owes
        const char* after; // the change, in a transaction of its own
        const char* owed; // what each line owes then
        const char* credit = nullptr; // a price a piece of a credit of 4 of A before the red copy
    };
    const char* c = "('2026-11-03', 'FactCI', 'RF%1', 4, 'Retur C', 'BUC', 10, 50, 21), ";
    const char* addC = "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values "
                       "('2026-11-03', 'FactCI', 'RF%1', 4, 'Retur C', 'BUC', 10, 50, 21)";
    const std::vector<Row> rows{
        {"a goods line of its rate added", "", "21", "1:544.5 2:555", addC, "1:544.5 2:555 4:605"},
        {"a goods line of its rate added, then 4 of A credited and the red copy of the rest", "", "21",
         "1:544.5 2:555", addC, "1:544.5 2:555 4:605", "45"},
        {"a goods line of its rate deleted", c, "21", "1:574.75 2:555 4:574.75",
         "delete from doc_poz where tip_doc = 'FactCI' and nr_doc = 'RF%1' and scv = 4", "1:544.5 2:555"},
        {"a goods line deleted and another written under its number", c, "21", "1:574.75 2:555 4:574.75",
         "delete from doc_poz where tip_doc = 'FactCI' and nr_doc = 'RF%1' and scv = 4; "
         "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values "
         "('2026-11-03', 'FactCI', 'RF%1', 4, 'Retur C', 'BUC', 10, 50, 21)",
         "1:544.5 2:555 4:605"},
        {"a goods line re-rated into its rate", "", "21", "1:544.5 2:555",
         "update doc_poz set proc_tva = 21 where tip_doc = 'FactCI' and nr_doc = 'RF%1' and scv = 2",
         "1:544.5 2:605"},
        {"a goods line re-rated out of its rate", c, "21", "1:574.75 2:555 4:574.75",
         "update doc_poz set proc_tva = 11 where tip_doc = 'FactCI' and nr_doc = 'RF%1' and scv = 4",
         "1:574.75 2:555 4:524.75"},
        {"the last goods line of its rate re-rated", "", "21", "1:544.5 2:555",
         "update doc_poz set proc_tva = 11 where tip_doc = 'FactCI' and nr_doc = 'RF%1' and scv = 1",
         "1:494.5 2:555"},
        // 50 at 9 % (54.50) on A and B alike (27.25 each)
        {"a rate no goods have: all the goods, then goods of that rate added", "", "9", "1:577.75 2:527.75",
         "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values "
         "('2026-11-03', 'FactCI', 'RF%1', 4, 'Retur D', 'BUC', 10, 10, 9)",
         "1:577.75 2:527.75 4:109"},
    };
    const QString owes = "select string_agg(scv || ':' || trim_scale(datorat), ' ' order by scv) "
                         "from o_fact_datorat('2026-11-03', 'FactCI', :k)";
    const QString sums = "select trim_scale(sum(datorat)) = trim_scale(d.val_mon) from o_fact_datorat('2026-11-03', "
                         "'FactCI', :k), doc d where d.tip_doc = 'FactCI' and d.nr_doc = :k group by d.val_mon";
    int i = 0;
    for (const Row& r : rows) {
        const QString k = QStringLiteral("G%1").arg(++i);
        const Params key{{"k", Value("RF" + k)}};
        SCOPED_TRACE(QStringLiteral("%1 (%2)").arg(QString::fromLatin1(r.what), k).toStdString());
        db().execScript(QStringLiteral(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel) values
  ('2026-11-03', 'FactCI', 'RF%1', 'QIR', 'QIR', 'Client Retur', 'Lei', 1, 'Intern');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-11-03', 'FactCI', 'RF%1', 1, 'Retur A', 'BUC', 10, 50, 21),
  ('2026-11-03', 'FactCI', 'RF%1', 2, 'Retur B', 'BUC', 10, 50, 11), %3
  ('2026-11-03', 'FactCI', 'RF%1', 3, 'Discount client TVA 21', 'BUC', -1, 50, %2);
)")
                            .arg(k, QString::fromLatin1(r.rate), QString::fromLatin1(r.lines).arg(k)));
        // one row records the discount line's goods, whatever their number
        EXPECT_EQ(db().scalar("select count(*) from doc_poz_discount where tip_doc = 'FactCI' and nr_doc = :k", key)
                      .asInt(),
                  1);
        EXPECT_EQ(db().scalar(owes, key).asString(), QString::fromLatin1(r.before));
        EXPECT_EQ(script(QString::fromLatin1(r.after).arg(k)), "");
        EXPECT_EQ(db().scalar(owes, key).asString(), QString::fromLatin1(r.owed));
        EXPECT_TRUE(db().scalar(sums, key).asBool());
        if (r.credit) EXPECT_EQ(script(tastata("4", r.credit).arg(k)), "");
        EXPECT_EQ(script(copie().arg(k)), "");
        EXPECT_EQ(net(k), "0");
        EXPECT_EQ(moneyViolations(db()).filter(QRegularExpression(QStringLiteral("[A-Z]%1\\b").arg(k))),
                  QStringList());
    }
    EXPECT_EQ(moneyViolations(db()), QStringList());
    EXPECT_EQ(ledgerViolations(db()), QStringList());
}

// When the goods a discount line is spread over change (one of them
// deleted, its value lowered, the discount raised),
// the shares of the other lines move, and a line credited in full before
// would be credited past what it owes: refused, naming it and its credit.
// RF: A and C 10 x 50 at 21 % sharing a discount of 50 typed at 21 %, each
// owing 574.75, and B 10 x 50 at 11 %; A credited 574.75 (-1 x 475 naming
// it). Twin: A credited
// 544.50 (-1 x 450), what it owes once C's share is its own: every change
// passes.
TEST_F(StornoDouaCoteTest, ALineCreditedInFullIsNotLeftOwingLessWhenTheDiscountMovesOntoIt) {
    const QString refusal = "Pozitia 1 (Retur A) a facturii FactCI nr RF%1 din 03.11.2026 ar fi stornata cu valoarea "
                            "574.75, peste valoarea datorata (%2): stornata deja prin FactCI nr RT%1 din 04.11.2026!";
    struct Row {
        const char* what;
        const char* change;
        const char* owed; // what A owes after it
    };
    const std::vector<Row> rows{
        {"C deleted", "delete from doc_poz where tip_doc = 'FactCI' and nr_doc = 'RF%1' and scv = 4", "544.5"},
        {"C's price lowered to 10", "update doc_poz set pret = 10 where tip_doc = 'FactCI' and nr_doc = 'RF%1' and scv = 4",
         "554.58"},
        {"the discount raised to 60", "update doc_poz set pret = 60 where tip_doc = 'FactCI' and nr_doc = 'RF%1' and scv = 3",
         "568.7"},
    };
    int i = 0;
    for (const Row& r : rows) {
        for (const bool inFull : {true, false}) {
            const QString k = QStringLiteral("H%1%2").arg(++i).arg(inFull ? "F" : "P");
            SCOPED_TRACE(QStringLiteral("%1, A credited %2 (%3)")
                             .arg(QString::fromLatin1(r.what), inFull ? "574.75" : "544.50", k)
                             .toStdString());
            db().execScript(QStringLiteral(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel) values
  ('2026-11-03', 'FactCI', 'RF%1', 'QIR', 'QIR', 'Client Retur', 'Lei', 1, 'Intern');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-11-03', 'FactCI', 'RF%1', 1, 'Retur A', 'BUC', 10, 50, 21),
  ('2026-11-03', 'FactCI', 'RF%1', 2, 'Retur B', 'BUC', 10, 50, 11),
  ('2026-11-03', 'FactCI', 'RF%1', 3, 'Discount client TVA 21', 'BUC', -1, 50, 21),
  ('2026-11-03', 'FactCI', 'RF%1', 4, 'Retur C', 'BUC', 10, 50, 21);
)")
                                .arg(k));
            ASSERT_EQ(script(tastataLinie("-1", inFull ? "475" : "450").arg(k)), "");
            const QString change = QString::fromLatin1(r.change).arg(k);
            EXPECT_EQ(script(change), inFull ? refusal.arg(k, QString::fromLatin1(r.owed)) : QString());
            EXPECT_EQ(db().scalar("select trim_scale(datorat) from o_fact_datorat('2026-11-03', 'FactCI', :k, 1)",
                                  {{"k", Value("RF" + k)}})
                          .asString(),
                      inFull ? "574.75" : r.owed);
        }
    }
    EXPECT_EQ(moneyViolations(db()), QStringList());
    EXPECT_EQ(ledgerViolations(db()), QStringList());
}

// An invoice with a discount line typed every 50 lines (the shape of a long
// typed or imported invoice) records one row per discount line, not one per
// goods line of its rate: twice the lines, twice the rows (1,000 lines: 20;
// 2,000: 40). Its lines still owe what it bills, and each discount line's
// shares add up to it.
TEST_F(StornoDouaCoteTest, ADiscountTypedEveryFiftyLinesRecordsRowsInProportionToTheLines) {
    std::map<int, int> rows;
    for (const int n : {1000, 2000}) {
        const QString nr = QStringLiteral("RFP%1").arg(n);
        const Params p{{"k", Value(nr)}, {"n", Value(qint64(n))}};
        db().exec("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel) "
                  "values ('2026-11-03', 'FactCI', :k, 'QIR', 'QIR', 'Client Retur', 'Lei', 1, 'Intern')",
                  p);
        db().exec("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) "
                  "select '2026-11-03', 'FactCI', :k, i, case when i % 50 = 0 then 'Discount client TVA 21' "
                  "when i % 3 = 0 then 'Retur B' else 'Retur A' end, 'BUC', case when i % 50 = 0 then -1 else 1 + i % 9 end, "
                  "case when i % 50 = 0 then 2 + i % 7 else 10.125 + i % 7 end, "
                  "case when i % 50 = 0 then (array[21, 11])[i / 50 % 2 + 1] when i % 3 = 0 then 11 else 21 end "
                  "from generate_series(1, cast(:n as integer)) i",
                  p);
        rows[n] = db().scalar("select count(*) from doc_poz_discount where tip_doc = 'FactCI' and nr_doc = :k", p)
                      .asInt();
        EXPECT_EQ(db().scalar("select trim_scale(sum(datorat)) from o_fact_datorat('2026-11-03', 'FactCI', :k)", p)
                      .asString(),
                  db().scalar("select trim_scale(val_mon) from doc where tip_doc = 'FactCI' and nr_doc = :k", p)
                      .asString());
        EXPECT_EQ(discountLinesNotSpreadExactly(nr), 0);
    }
    EXPECT_EQ(rows[1000], 20);
    EXPECT_LE(rows[2000], 2 * rows[1000]);
    EXPECT_EQ(moneyViolations(db()), QStringList());
    EXPECT_EQ(ledgerViolations(db()), QStringList());
}

// Credits that once passed a planted fault, each beside its twin:
//   the red copy of a discounted invoice (RF: 10 x 50 less 10 % per VAT
//   rate, and a free line) whose goods were all returned and credited
//   (-544.50): worth 0.00, the free line at 0 and no discount line (a copy
//   giving back a discount no goods are left for would credit the client
//   again); its twin without the return: -544.50;
//   a note line invoiced in two parts, 5 at 50 (RF) and 5 at 40 (RG), then
//   a return of 4: credited from the first part, which has value left,
//   -4 x 50 + VAT = -242.00 (never at the last part's price);
//   a note line billed at 50 by RF and without a price by RG: the return of
//   5 is credited at 50 (-302.50); its red line raised to 50.50 a piece
//   passes RF's 250.00 and is refused (the line without a price bills
//   nothing to take it).
TEST_F(StornoReturTest, CreditsOfPartsAndLeftoversLandOnWhatEachLineOwes) {
    const QString discountLines = "select count(*) from doc_poz p join articol a using (articol) where a.da_nu_discount "
                                  "and p.tip_doc = 'FactCI' and p.nr_doc = :n";
    // the free line and the discount
    for (const bool returned : {true, false}) {
        const QString k = returned ? "P1" : "P2";
        SCOPED_TRACE(k.toStdString());
        noteAndInvoice(k);
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) "
                         "values ('2026-11-03', 'FactCI', :n, 5, 'Retur A', 'BUC', 1, 0, 21)",
                         {{"n", Value("RF" + k)}});
        db().exec("select o_gen_discount_poz_separate('2026-11-03', 'FactCI', :n, 10, 'QIR')", {{"n", Value("RF" + k)}});
        ASSERT_EQ(head("2026-11-03", "FactCI", "RF" + k, "val_mon"), "544.5000");
        if (returned) {
            EXPECT_EQ(script(retur("RA", 1, 10).arg(k)), "");
            EXPECT_EQ(script(facturaRetur().arg(k)), "");
            EXPECT_EQ(head("2026-11-04", "FactCI", "RI" + k, "val_mon"), "-544.5000");
        }
        EXPECT_EQ(script(copie().arg(k)), "");
        EXPECT_EQ(head("2026-11-05", "FactCI", "RC" + k, "val_mon"), returned ? "0.0000" : "-544.5000");
        EXPECT_EQ(db().scalar(discountLines, {{"n", Value("RC" + k)}}).asInt(), returned ? 0 : 1);
        EXPECT_EQ(net(k), "0");
        EXPECT_EQ(moneyViolations(db()), QStringList());
        EXPECT_EQ(ledgerViolations(db()), QStringList());
    }
    // a note line RA<k> of 10 at 50, billed 5 by RF<k> at 50 and 5 by RG<k> at the given price
    const auto twoParts = [this](const QString& k, const char* pretG) {
        db().execScript(QStringLiteral(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, moneda, curs, tip_doc_fel)
values ('2026-11-02', 'AVZ_C', 'RA%1', 'QIR', 'QIR', 'Client Retur', 'SR1', 'Lei', 1, 'Urmeaza factura');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-11-02', 'AVZ_C', 'RA%1', 1, 'Retur A', 'BUC', 10, 50, 21);
select o_stoc_scad_aviz('2026-11-02', 'AVZ_C', 'RA%1', 'QIR');
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel) values
  ('2026-11-03', 'FactCI', 'RF%1', 'QIR', 'QIR', 'Client Retur', 'Lei', 1, 'Intern'),
  ('2026-11-03', 'FactCI', 'RG%1', 'QIR', 'QIR', 'Client Retur', 'Lei', 1, 'Intern');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, data_doc_initial,
                     tip_doc_initial, nr_doc_initial, scv_initial) values
  ('2026-11-03', 'FactCI', 'RF%1', 1, 'Retur A', 'BUC', 5, 50, 21, '2026-11-02', 'AVZ_C', 'RA%1', 1),
  ('2026-11-03', 'FactCI', 'RG%1', 1, 'Retur A', 'BUC', 5, %2, 21, '2026-11-02', 'AVZ_C', 'RA%1', 1);
)")
                            .arg(k, QString::fromLatin1(pretG)));
    };
    {
        SCOPED_TRACE("5 at 50 and 5 at 40, a return of 4");
        twoParts("P3", "40");
        EXPECT_EQ(script(retur("RA", 1, 4).arg("P3")), "");
        EXPECT_EQ(script(facturaRetur().arg("P3")), "");
        EXPECT_EQ(db().scalar("select string_agg(trim_scale(cant) || ' x ' || trim_scale(pret), ' ') from doc_poz "
                              "where tip_doc = 'FactCI' and nr_doc = 'RIP3'")
                      .asString(),
                  "-4 x 50");
        EXPECT_EQ(head("2026-11-04", "FactCI", "RIP3", "val_mon"), "-242.0000");
        EXPECT_EQ(moneyViolations(db()), QStringList());
        EXPECT_EQ(ledgerViolations(db()), QStringList());
    }
    {
        SCOPED_TRACE("5 at 50 and 5 without a price, a return of 5");
        twoParts("P4", "null");
        EXPECT_EQ(script(retur("RA", 1, 5).arg("P4")), "");
        EXPECT_EQ(script(facturaRetur(false).arg("P4")), "");
        EXPECT_EQ(head("2026-11-04", "FactCI", "RIP4", "val_mon"), "-302.5000");
        EXPECT_EQ(script(retype("RI", "pret = 50.5").arg("P4")),
                  "Pozitia 1 (Retur A) a avizului AVZ_C nr RAP4 din 02.11.2026 ar fi stornata cu valoarea 252.5, peste "
                  "valoarea facturata (250)!");
        EXPECT_EQ(head("2026-11-04", "FactCI", "RIP4", "val_mon"), "-302.5000");
        EXPECT_EQ(moneyViolations(db()), QStringList());
        EXPECT_EQ(ledgerViolations(db()), QStringList());
    }
}

// The red copy of an invoice something credited already credits each line
// what it still owes at the price the line was billed at wherever that lands
// on it: A 6 x 36.583 at 21 % less 10 % on its line (239.03), B 7 x 12.345 at
// 11 % (95.93, nothing changed it); after 4 of A credited, B is copied at
// -7 x 12.345 (not at another price worth the same), A at what it has left,
// and nothing is owed.
TEST_F(StornoReturTest, TheRedCopyKeepsTheBilledPriceOfALineNothingChanged) {
    for (const bool creditedBefore : {true, false}) {
        const QString k = creditedBefore ? "BP1" : "BP2";
        SCOPED_TRACE(k.toStdString());
        db().execScript(QStringLiteral(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel) values
  ('2026-11-03', 'FactCI', 'RF%1', 'QIR', 'QIR', 'Client Retur', 'Lei', 1, 'Intern');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, proc_discont_emitent) values
  ('2026-11-03', 'FactCI', 'RF%1', 1, 'Retur A', 'BUC', 6, 36.583, 21, 10),
  ('2026-11-03', 'FactCI', 'RF%1', 2, 'Retur A', 'BUC', 7, 12.345, 11, null);
select o_generare_pozitii_discount('2026-11-03', 'FactCI', 'RF%1');
)")
                            .arg(k));
        ASSERT_EQ(head("2026-11-03", "FactCI", "RF" + k, "val_mon"), "334.9600");
        if (creditedBefore) {
            EXPECT_EQ(script(tastata("4", "30").arg(k) + leaga("RT").arg(k)), "");
        }
        EXPECT_EQ(script(copie().arg(k)), "");
        EXPECT_EQ(db().scalar("select trim_scale(cant) || ' x ' || trim_scale(pret) from doc_poz "
                              "where tip_doc = 'FactCI' and nr_doc = :n and scv = 2",
                              {{"n", Value("RC" + k)}})
                      .asString(),
                  "-7 x 12.345");
        EXPECT_EQ(script(leaga("RC").arg(k)), "");
        EXPECT_EQ(net(k), "0");
        EXPECT_EQ(db().scalar("select trim_scale(val_mon - val_mon_dimin_negru + val_mon_dimin_rosu - val_mon_inc + "
                              "val_mon_pl) from doc where tip_doc = 'FactCI' and nr_doc = :n",
                              {{"n", Value("RF" + k)}})
                      .asString(),
                  "0");
        EXPECT_EQ(moneyViolations(db()), QStringList());
        EXPECT_EQ(ledgerViolations(db()), QStringList());
    }
}

// Where a line's VAT rounds up and its parts' round down, every road that
// credits it (the return's red invoice, a typed credit naming the line, the
// red copy) lands on what the line owes, and the check at commit counts the
// same thing: a credit is written at the billed price wherever that lands
// within the rounding of what its pieces owe, the credit that ends the line
// takes exactly what is left (at a price of its own, of at most 4 decimals,
// or split off in two lines where no such price lands), its value without
// VAT passing its share by the cent its VAT's rounding moves, never what
// the line owes. Each row: the note RA<k> of one line invoiced by RF<k>,
// the steps (each credit linked to RF<k> in "Diminuari"), none refused, the
// credit lines of each document, and nothing left owed on any of them. The
// rows in EUR (the note and the invoice at 4.9763, the return and the
// credits of the next day at 4.9781, the red copy at its invoice's rate),
// each beside its twin in lei, end owing exactly 0.00 EUR, under the money
// ledger. A note line taken from two lots (4 and 6 of 10 x 3.33) returned
// whole: its red invoice is -40.29, its last lot's line landing on what is
// left. A value credit of -1 x 0.025 (-0.03) on 6 x 7.77: the red copy is
// at the billed price but its last piece, which takes exactly what is left.
TEST_F(StornoReturTest, ACreditLandsOnWhatTheLineOwesWhereVatRounds) {
    db().execScript(R"(
insert into articol (articol, um, proc_tva, da_nu_stocabil) values ('Retur B', 'BUC', 11, true),
  ('Retur D', 'BUC', 21, true) on conflict do nothing;
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, moneda, curs) values
  ('2026-11-01', 'NIR', 'RN2', 'QIR', 'QIR', 'SR1', 'Lei', 1),
  ('2026-11-01', 'NIR', 'RN3', 'QIR', 'QIR', 'SR1', 'Lei', 1),
  ('2026-11-01', 'NIR', 'RN4', 'QIR', 'QIR', 'SR1', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-11-01', 'NIR', 'RN2', 1, 'Retur A', 'BUC', 100000, 0.03, 21),
  ('2026-11-01', 'NIR', 'RN2', 2, 'Retur B', 'BUC', 1000, 10, 11),
  ('2026-11-01', 'NIR', 'RN3', 1, 'Retur D', 'BUC', 4, 2, 21),
  ('2026-11-01', 'NIR', 'RN4', 1, 'Retur D', 'BUC', 1000, 2.5, 21);
select o_stoc_scad('2026-11-01', 'NIR', nr_doc) from doc where tip_doc = 'NIR' and nr_doc in ('RN2', 'RN3', 'RN4');
)");
    // steps: "R q" a return of q (*: all) by lots and its red invoice RI; "T q p" a credit RT of -q at p naming
    // the line; "C" the red copy RC; each linked to RF
    const struct {
        const char* k;
        const char* articol;
        const char* cant;
        const char* pret;
        int cota;
        const char* invoice; // what RF<k> is worth
        std::vector<const char*> steps;
        const char* lines; // the credit lines, by document
        bool eur = false; // the note and the invoice at 4.9763 EUR, the return and the credits at 4.9781
    } rows[] = {
        {"V1", "Retur A", "2", "10.11", 21, "24.4700", {"R 1", "C"}, "RC: -1 x 10.116; RI: -1 x 10.11"},
        {"V2", "Retur B", "8", "16.348", 11, "145.1700", {"R 3", "C"}, "RC: -5 x 16.35; RI: -3 x 16.348"},
        {"V3", "Retur A", "4", "5.03", 21, "24.3500", {"T 4 0.04", "C"}, "RC: -4 x 4.992; RT: -4 x 0.04"},
        // the typed twin of the first: the rest typed at a price of its own landing on it
        {"V4", "Retur A", "2", "10.11", 21, "24.4700", {"R 1", "T 1 10.116"}, "RI: -1 x 10.11; RT: -1 x 10.116"},
        // no price of 4 decimals lands 20,000 pieces on what they owe: the red copy, as the return's red
        // invoice, splits a piece off
        {"V5", "Retur A", "20000", "0.05", 21, "1210.0000", {"T 1 0.99", "C"},
         "RC: -19999 x 0.049951, -1 x 0.04; RT: -1 x 0.99"},
        {"V6", "Retur A", "20000", "0.05", 21, "1210.0000", {"T 1 0.99", "R 20000"},
         "RI: -19999 x 0.04995, -1 x 0.06; RT: -1 x 0.99"},
        // nothing rounds: the credits at the billed price to the end
        {"V7", "Retur A", "10", "50", 21, "605.0000", {"R 4", "C"}, "RC: -6 x 50; RI: -4 x 50"},
        // a typed credit at the billed price, then the red copy
        {"V9", "Retur A", "10", "50", 21, "605.0000", {"T 4 50", "C"}, "RC: -6 x 50; RT: -4 x 50"},
        // the twins in EUR: a partial return, a value credit, a typed credit of the rest, at the billed price
        {"E1", "Retur A", "2", "10.11", 21, "24.4700", {"R 1", "C"}, "RC: -1 x 10.116; RI: -1 x 10.11", true},
        {"E3", "Retur A", "4", "5.03", 21, "24.3500", {"T 4 0.04", "C"}, "RC: -4 x 4.992; RT: -4 x 0.04", true},
        {"E4", "Retur A", "2", "10.11", 21, "24.4700", {"R 1", "T 1 10.116"}, "RI: -1 x 10.11; RT: -1 x 10.116",
         true},
        {"E7", "Retur A", "10", "50", 21, "605.0000", {"R 4", "C"}, "RC: -6 x 50; RI: -4 x 50", true},
        {"E9", "Retur A", "10", "50", 21, "605.0000", {"T 4 50", "C"}, "RC: -6 x 50; RT: -4 x 50", true},
        // a note line taken from two lots (4 and 6), returned whole: -40.29, the last lot's line landing on it
        {"V10", "Retur D", "10", "3.33", 21, "40.2900", {"R *"}, "RI: -4 x 3.33, -6 x 3.3292"},
        // a value credit of -0.03 on 6 x 7.77, then the red copy: at 7.77 but the piece that ends the line
        {"V11", "Retur A", "6", "7.77", 21, "56.4100", {"T 1 0.025", "C"}, "RC: -5 x 7.77, -1 x 7.74; RT: -1 x 0.025"},
    };
    for (const auto& row : rows) {
        const QString k = QString::fromLatin1(row.k);
        SCOPED_TRACE(k.toStdString());
        // the currency of the note and the invoice, and of the credits
        const char* moneda = row.eur ? "'EUR', 4.9763" : kLei;
        const char* monedaCredit = row.eur ? "'EUR', 4.9781" : kLei;
        db().execScript(QStringLiteral(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, moneda, curs, tip_doc_fel)
values ('2026-11-02', 'AVZ_C', 'RA%1', 'QIR', 'QIR', 'Client Retur', 'SR1', %6, 'Urmeaza factura');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-11-02', 'AVZ_C', 'RA%1', 1, '%2', 'BUC', %3, %4, %5);
select o_stoc_scad_aviz('2026-11-02', 'AVZ_C', 'RA%1', 'QIR');
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel) values
  ('2026-11-03', 'FactCI', 'RF%1', 'QIR', 'QIR', 'Client Retur', %6, 'Intern');
select o_gen_factci_din_avz_c('2026-11-03', 'FactCI', 'RF%1', '2026-11-02', 'AVZ_C', 'RA%1');
)")
                            .arg(k, QString::fromLatin1(row.articol), QString::fromLatin1(row.cant),
                                 QString::fromLatin1(row.pret), QString::number(row.cota),
                                 QString::fromLatin1(moneda)));
        ASSERT_EQ(head("2026-11-03", "FactCI", "RF" + k, "val_mon"), row.invoice);
        for (const char* step : row.steps) {
            SCOPED_TRACE(step);
            const QStringList w = QString::fromLatin1(step).split(' ');
            QString sql;
            if (w[0] == "R")
                sql = retur("RA", 1, w[1].toInt(), monedaCredit).arg(k) + facturaRetur(true, monedaCredit).arg(k);
            else if (w[0] == "T")
                sql = QStringLiteral(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel) values
  ('2026-11-04', 'FactCI', 'RT%1', 'QIR', 'QIR', 'Client Retur', %6, 'Intern');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, data_doc_initial,
                     tip_doc_initial, nr_doc_initial, scv_initial) values
  ('2026-11-04', 'FactCI', 'RT%1', 1, '%2', 'BUC', -%3, %4, %5, '2026-11-03', 'FactCI', 'RF%1', 1);
)")
                          .arg(k, QString::fromLatin1(row.articol), w[1], w[2], QString::number(row.cota),
                               QString::fromLatin1(monedaCredit)) +
                      leaga("RT").arg(k);
            else
                sql = copie().arg(k) + ";" + leaga("RC").arg(k);
            EXPECT_EQ(script(sql), "");
        }
        EXPECT_EQ(db().scalar("select string_agg(x.l, '; ' order by x.nr_doc) from (select left(nr_doc, 2) || ': ' "
                              "|| string_agg(trim_scale(cant) || ' x ' || trim_scale(pret), ', ' order by scv) as l, "
                              "nr_doc from doc_poz where tip_doc = 'FactCI' and nr_doc in ('RI' || :k, 'RT' || :k, "
                              "'RC' || :k) group by nr_doc) x",
                              {{"k", Value(k)}})
                      .asString(),
                  row.lines);
        EXPECT_EQ(net(k), "0");
        EXPECT_EQ(db().scalar("select string_agg(nr_doc || ' ' || (val_mon - val_mon_inc + val_mon_pl - "
                              "val_mon_dimin_negru + val_mon_dimin_rosu)::numeric(18,2), ', ' order by nr_doc) from doc "
                              "where tip_doc = 'FactCI' and nr_doc in ('RF' || :k, 'RI' || :k, 'RT' || :k, 'RC' || :k) "
                              "and (val_mon - val_mon_inc + val_mon_pl - val_mon_dimin_negru + val_mon_dimin_rosu) "
                              "<> 0",
                              {{"k", Value(k)}})
                      .asString(),
                  "");
        EXPECT_EQ(moneyViolations(db()), QStringList());
        EXPECT_EQ(ledgerViolations(db()), QStringList());
    }
    // the twin held to the cent: past what the line (here the invoice as a whole) owes by a cent, a credit is
    // refused
    EXPECT_EQ(script(QStringLiteral(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, moneda, curs, tip_doc_fel)
values ('2026-11-02', 'AVZ_C', 'RAV8', 'QIR', 'QIR', 'Client Retur', 'SR1', 'Lei', 1, 'Urmeaza factura');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-11-02', 'AVZ_C', 'RAV8', 1, 'Retur A', 'BUC', 2, 10.11, 21);
select o_stoc_scad_aviz('2026-11-02', 'AVZ_C', 'RAV8', 'QIR');
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel) values
  ('2026-11-03', 'FactCI', 'RFV8', 'QIR', 'QIR', 'Client Retur', 'Lei', 1, 'Intern');
select o_gen_factci_din_avz_c('2026-11-03', 'FactCI', 'RFV8', '2026-11-02', 'AVZ_C', 'RAV8');
)") + retur("RA", 1, 1).arg("V8") + facturaRetur().arg("V8")),
              "");
    EXPECT_EQ(script(tastata("1", "10.12").arg("V8")),
              "Factura FactCI nr RFV8 din 03.11.2026 ar fi stornata cu 24.48, peste valoarea facturata (24.47): "
              "stornata deja prin FactCI nr RIV8 din 04.11.2026!");
    EXPECT_EQ(moneyViolations(db()), QStringList());
    EXPECT_EQ(ledgerViolations(db()), QStringList());
}

// "Diminuari" proposes for a red invoice's link at most what its lines
// credit of the chosen invoice's lines, by the one count: RX credits 4 of
// RFLH's 10 at 50 (242.00) and 2 of RFLI's (121.00), so its link to RFLH is
// proposed 242.00, not the 363.00 of its whole value; a red invoice naming
// no line has no such bound (its rests say it).
TEST_F(StornoReturTest, TheDiminutionProposesWhatTheRedInvoiceCreditsOfTheInvoice) {
    noteAndInvoice("LH");
    noteAndInvoice("LI");
    db().execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel) values
  ('2026-11-04', 'FactCI', 'RX', 'QIR', 'QIR', 'Client Retur', 'Lei', 1, 'Intern');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, data_doc_initial,
                     tip_doc_initial, nr_doc_initial, scv_initial) values
  ('2026-11-04', 'FactCI', 'RX', 1, 'Retur A', 'BUC', -4, 50, 21, '2026-11-03', 'FactCI', 'RFLH', 1),
  ('2026-11-04', 'FactCI', 'RX', 2, 'Retur A', 'BUC', -2, 50, 21, '2026-11-03', 'FactCI', 'RFLI', 1);
)");
    ASSERT_EQ(script(tastataFaraPozitie().arg("LH")), "");
    const auto proposal = [this](const char* red, const char* black) {
        return db()
            .scalar("select coalesce(trim_scale(o_fact_dimin_propunere('2026-11-04', 'FactCI', :r, '2026-11-03', "
                    "'FactCI', :n))::text, '-')",
                    {{"r", Value(QString::fromLatin1(red))}, {"n", Value(QString::fromLatin1(black))}})
            .asString();
    };
    EXPECT_EQ(head("2026-11-04", "FactCI", "RX", "val_mon"), "-363.0000");
    EXPECT_EQ(proposal("RX", "RFLH"), "242");
    EXPECT_EQ(proposal("RX", "RFLI"), "121");
    EXPECT_EQ(proposal("RTLH", "RFLH"), "-");
    EXPECT_EQ(moneyViolations(db()), QStringList());
    EXPECT_EQ(ledgerViolations(db()), QStringList());
}

// A red invoice whose line names invoice G's line is linked in "Diminuari"
// only to G, never to another invoice F of the client (refused naming G);
// one naming no line is linked to F. The red copies then credit each
// invoice whole: 1,210.00 of the 1,210.00 billed.
TEST_F(StornoReturTest, ARedInvoiceIsLinkedOnlyToAnInvoiceWhoseLinesItCredits) {
    noteAndInvoice("LF");
    noteAndInvoice("LG");
    ASSERT_EQ(script(tastata("4").arg("LG")), "");
    const auto link = [](const char* rosu, const char* negru) {
        return QStringLiteral("insert into doc_dimin (data_doc_rosu, tip_doc_rosu, nr_doc_rosu, data_doc_negru, "
                              "tip_doc_negru, nr_doc_negru, val_dimin) values ('2026-11-04', 'FactCI', '%1', "
                              "'2026-11-03', 'FactCI', '%2', 242)")
            .arg(QString::fromLatin1(rosu), QString::fromLatin1(negru));
    };
    const QString wrong = script(link("RTLG", "RFLF"));
    EXPECT_TRUE(wrong.contains("RFLG")) << wrong.toStdString();
    EXPECT_EQ(count("select count(*) from doc_dimin where nr_doc_rosu = 'RTLG'"), 0);
    EXPECT_EQ(moneyViolations(db()), QStringList());
    db().execCommand("delete from doc_dimin where nr_doc_rosu = 'RTLG'"); // (had it passed, the rest goes on without it)
    EXPECT_EQ(script(link("RTLG", "RFLG")), "");
    // a red invoice naming no line reduces any invoice of its client
    EXPECT_EQ(script(tastataFaraPozitie().arg("LF")), "");
    EXPECT_EQ(moneyViolations(db()), QStringList());
    // the red copies credit what is left of each: 363.00 and 363.00, so 1,210.00 in all
    ASSERT_EQ(script(copie().arg("LF")), "");
    ASSERT_EQ(script(copie().arg("LG")), "");
    EXPECT_EQ(head("2026-11-05", "FactCI", "RCLF", "val_mon"), "-363.0000");
    EXPECT_EQ(head("2026-11-05", "FactCI", "RCLG", "val_mon"), "-363.0000");
    EXPECT_EQ(net("LF"), "0");
    EXPECT_EQ(net("LG"), "0");
    EXPECT_EQ(moneyViolations(db()), QStringList());
    EXPECT_EQ(ledgerViolations(db()), QStringList());
}

// The money ledger counts what reversed an invoice in its own SQL: it sees
// each way of reversing an invoice past what it billed, planted with the
// database's checks switched off, and is clean again on the planted case's
// twin within it: a red copy raised past what a return of the second note
// of a cumulated invoice left (per line, per invoice) and a red invoice
// naming no line linked to it (per invoice); a discounted invoice (544.50)
// credited 605.00, its discount given on the invoice or on the note it was
// made from, its twin a red invoice giving its discount share back; a lump
// credit at another price (value, not goods) beside the goods; a red
// invoice naming the note line; a price correction whose reversal is gone;
// a red invoice linked to an invoice whose lines it does not credit; a
// reverse-charge invoice, in what its client owes; a red line cumulated from
// the lines of two notes (doc_poz_surse) crediting each for its part, its
// parts moved so that one passes what its line billed. Per billed line, on an
// invoice of two articles at two VAT rates (10 x 50 at 21 % and at 11 %):
// a discount on one article's line spread over the whole invoice again (the
// other article, credited whole, then owes less than its credit); one
// article credited whole past its discounted value while the invoice as a
// whole is not; a discount line discounting nothing, or a line that is not
// there, or goods worth nothing (its shares add up to nothing). In EUR: an
// invoice credited a cent past what it owes in EUR by a credit of another
// day's rate (its twin, credited exactly, clean whatever the two rates).
TEST_F(StornoReturTest, TheMoneyLedgerSeesAnInvoiceReversedPastWhatItBilled) {
    // the lines, links and discount targets written with every check of the three tables off (the triggers
    // keeping the headers' totals and giving a line its article's revenue account stay on)
    const auto planted = [this](const QString& sql) {
        const QString checks = db()
                                   .scalar("select string_agg(format('alter table %I %%1 trigger %I', c.relname, "
                                           "t.tgname), ';') from pg_trigger t join pg_class c on c.oid = t.tgrelid "
                                           "where c.relname in ('doc_poz', 'doc_dimin', 'doc_poz_discount') and not t.tgisinternal "
                                           "and t.tgname not like '%totaluri%' "
                                           "and t.tgname <> 'doc_poz_cont_venit_articol'")
                                   .asString();
        db().execScript(checks.arg("disable"));
        db().execScript(sql);
        db().execScript(checks.arg("enable"));
    };
    const auto linked = [](const char* rosu, const char* negru, const char* val) {
        return QStringLiteral("insert into doc_dimin (data_doc_rosu, tip_doc_rosu, nr_doc_rosu, data_doc_negru, "
                              "tip_doc_negru, nr_doc_negru, val_dimin) select r.data_doc, r.tip_doc, r.nr_doc, "
                              "n.data_doc, n.tip_doc, n.nr_doc, %3 from doc r, doc n where r.tip_doc = 'FactCI' and "
                              "r.nr_doc = '%1' and n.tip_doc = 'FactCI' and n.nr_doc = '%2'")
            .arg(QString::fromLatin1(rosu), QString::fromLatin1(negru), QString::fromLatin1(val));
    };
    noteAndInvoice("M1", Forma::CumulatDouaAvize);
    ASSERT_EQ(script(retur("RB").arg("M1")), "");
    ASSERT_EQ(script(facturaRetur().arg("M1")), "");
    ASSERT_EQ(script(copie().arg("M1")), "");
    ASSERT_EQ(copyLines("M1"), "1:-6<RFM1");
    ASSERT_EQ(moneyViolations(db()), QStringList());
    planted("update doc_poz set cant = -10 where tip_doc = 'FactCI' and nr_doc = 'RCM1'");
    EXPECT_EQ(moneyViolations(db()),
              QStringList({"factura FactCI RFM1 pozitia 1 (Retur A): stornata 14 din 10 facturat, valoarea 700 din 500",
                           "factura FactCI RFM1: stornata 847 din 605 facturat",
                           "factura FactCI RFM1 pozitia 1 (Retur A): creditata 847, peste cat datoreaza (605)"}));
    planted("update doc_poz set cant = -6 where tip_doc = 'FactCI' and nr_doc = 'RCM1'");
    EXPECT_EQ(moneyViolations(db()), QStringList());
    // a red invoice naming no line, linked to the invoice whose goods are all reversed
    ASSERT_EQ(script(tastataFaraPozitie().arg("M1").remove(leaga("RT").arg("M1"))), "");
    planted(linked("RTM1", "RFM1", "242"));
    EXPECT_EQ(moneyViolations(db()),
              QStringList({"factura FactCI RFM1: stornata 847 din 605 facturat",
                           "factura FactCI RFM1 pozitia 1 (Retur A): creditata 847, peste cat datoreaza (605)"}));
    planted("delete from doc_dimin where tip_doc_rosu = 'FactCI' and nr_doc_rosu = 'RTM1'");
    EXPECT_EQ(moneyViolations(db()), QStringList());

    struct Case {
        const char* what;
        std::vector<const char*> invoices; // the rows whose note and invoice RF<k> are made first
        std::vector<QString> setup; // through the database's checks, each accepted
        QString plant, twin; // with the checks off
        QStringList seen; // what the ledger sees after the plant; clean after the twin
        bool discountOnNote = false; // the invoices made from notes discounted 10 %
        Forma forma = Forma::Aviz; // how the invoices are made from their notes
    };
    // A red line of -10 at 50 cumulated from the two notes' lines (doc_poz_surse: 5 of each), naming RA's.
    const char* cumulataDinDouaAvize = R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel) values
  ('2026-11-04', 'FactCI', 'RIM20', 'QIR', 'QIR', 'Client Retur', 'Lei', 1, 'Intern');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, data_doc_initial,
                     tip_doc_initial, nr_doc_initial, scv_initial) values
  ('2026-11-04', 'FactCI', 'RIM20', 1, 'Retur A', 'BUC', -10, 50, 21, '2026-11-02', 'AVZ_C', 'RAM20', 1);
insert into doc_poz_surse (data_doc, tip_doc, nr_doc, scv, data_doc_sursa, tip_doc_sursa, nr_doc_sursa, scv_sursa,
                           cant) values
  ('2026-11-04', 'FactCI', 'RIM20', 1, '2026-11-02', 'AVZ_C', 'RAM20', 1, -5),
  ('2026-11-04', 'FactCI', 'RIM20', 1, '2026-11-02', 'AVZ_C', 'RBM20', 1, -5);
)";
    // its parts moved with the check of doc_poz_surse off too
    const auto parti = [](const char* ra, const char* rb) {
        return QStringLiteral(R"(
alter table doc_poz_surse disable trigger doc_poz_surse_storno_verifica;
update doc_poz_surse set cant = case nr_doc_sursa when 'RAM20' then -%1 else -%2 end where nr_doc = 'RIM20';
alter table doc_poz_surse enable trigger doc_poz_surse_storno_verifica;
)")
            .arg(QString::fromLatin1(ra), QString::fromLatin1(rb));
    };
    // RF<k>: 10 x 50 of A at 21 % and 10 x 50 of B at 11 % (1,160.00), typed
    const auto douaCote = [](const char* k) {
        return QStringLiteral(R"(
insert into articol (articol, um, proc_tva, da_nu_stocabil) values ('Retur B', 'BUC', 11, true) on conflict do nothing;
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel) values
  ('2026-11-03', 'FactCI', 'RF%1', 'QIR', 'QIR', 'Client Retur', 'Lei', 1, 'Intern');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-11-03', 'FactCI', 'RF%1', 1, 'Retur A', 'BUC', 10, 50, 21),
  ('2026-11-03', 'FactCI', 'RF%1', 2, 'Retur B', 'BUC', 10, 50, 11);
)")
            .arg(QString::fromLatin1(k));
    };
    const char* reverseCharge = R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel) values
  ('2026-11-02', 'FactCI', 'TIM', 'QIR', 'QIR', 'Client Storno', 'Lei', 1, 'Taxare Inversa'),
  ('2026-11-03', 'FactCI', 'TCM', 'QIR', 'QIR', 'Client Storno', 'Lei', 1, 'Taxare Inversa'),
  ('2026-11-03', 'FactCI', 'TNM', 'QIR', 'QIR', 'Client Storno', 'Lei', 1, 'Taxare Inversa');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, data_doc_initial,
                     tip_doc_initial, nr_doc_initial, scv_initial) values
  ('2026-11-02', 'FactCI', 'TIM', 1, 'A', 'BUC', 10, 150, 21, null, null, null, null),
  ('2026-11-03', 'FactCI', 'TCM', 1, 'A', 'BUC', -8, 150, 21, '2026-11-02', 'FactCI', 'TIM', 1),
  ('2026-11-03', 'FactCI', 'TNM', 1, 'A', 'BUC', -3, 150, 21, null, null, null, null);
)";
    const std::vector<Case> cases{
        {"a discounted invoice (544.50 owed) credited 605.00 by a red invoice against its line; twin: 544.50",
         {"M2"},
         {"select o_gen_discount_poz_separate('2026-11-03', 'FactCI', 'RFM2', 10, 'QIR')"},
         tastata("10").arg("M2"),
         "update doc_poz set cant = -9 where tip_doc = 'FactCI' and nr_doc = 'RTM2'",
         {"factura FactCI RFM2: stornata 605 din 544.5 facturat",
          "factura FactCI RFM2 pozitia 1 (Retur A): creditata 605, peste cat datoreaza (544.5: 605 minus discount "
          "60.5)"}},
        {"an invoice made from a note discounted 10 % (544.50 owed) credited 605.00; twin: 544.50",
         {"M8"},
         {},
         tastata("10").arg("M8"),
         "update doc_poz set cant = -9 where tip_doc = 'FactCI' and nr_doc = 'RTM8'",
         {"factura FactCI RFM8: stornata 605 din 544.5 facturat",
          "factura FactCI RFM8 pozitia 1 (Retur A): creditata 605, peste cat datoreaza (544.5: 605 minus discount "
          "60.5)"},
         true},
        {"a discounted invoice credited -10 x 50; twin: the red invoice gives its discount share back (+1 x 50 of the "
         "discount article)",
         {"M9"},
         {"select o_gen_discount_poz_separate('2026-11-03', 'FactCI', 'RFM9', 10, 'QIR')"},
         tastata("10").arg("M9"),
         "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) select "
         "'2026-11-04', 'FactCI', 'RTM9', 2, articol, 'BUC', 1, 50, 21 from doc_poz where tip_doc = 'FactCI' and "
         "nr_doc = 'RFM9' and scv = 2",
         {"factura FactCI RFM9: stornata 605 din 544.5 facturat",
          "factura FactCI RFM9 pozitia 1 (Retur A): creditata 605, peste cat datoreaza (544.5: 605 minus discount "
          "60.5)"}},
        {"a lump credit of -1 x 100 and the goods at 50: value 600 of 500, not 11 pieces; twin: 8 at 50",
         {"M3"},
         {},
         tastata("1", "100").arg("M3") + tastata("10", "50", "2").arg("M3"),
         "update doc_poz set cant = -8 where tip_doc = 'FactCI' and nr_doc = 'RTM3' and scv = 2",
         {"factura FactCI RFM3 pozitia 1 (Retur A): stornata 10 din 10 facturat, valoarea 600 din 500",
          "factura FactCI RFM3: stornata 726 din 605 facturat",
          "factura FactCI RFM3 pozitia 1 (Retur A): creditata 726, peste cat datoreaza (605)"}},
        {"a red invoice naming the note's line, for 11 of the 10 billed; twin: 10",
         {"M4"},
         {},
         R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel) values
  ('2026-11-04', 'FactCI', 'RIM4', 'QIR', 'QIR', 'Client Retur', 'Lei', 1, 'Intern');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, data_doc_initial,
                     tip_doc_initial, nr_doc_initial, scv_initial) values
  ('2026-11-04', 'FactCI', 'RIM4', 1, 'Retur A', 'BUC', -11, 50, 21, '2026-11-02', 'AVZ_C', 'RAM4', 1);
)",
         "update doc_poz set cant = -10 where tip_doc = 'FactCI' and nr_doc = 'RIM4'",
         {"factura FactCI RFM4 pozitia 1 (Retur A): stornata 11 din 10 facturat, valoarea 550 din 500",
          "factura FactCI RFM4: stornata 665.5 din 605 facturat",
          "factura FactCI RFM4 pozitia 1 (Retur A): creditata 665.5, peste cat datoreaza (605)"}},
        {"a price correction (-10 x 5) reversed by its red copy, the whole red copy: the reversal gone; twin: 9",
         {"M5"},
         {tastata("10", "5").arg("M5"),
          "select o_fact_copiere_doc_rosu_negru('2026-11-05', 'FactCI', 'RVM5', '2026-11-04', 'FactCI', 'RTM5', "
          "'QIR', null, true)",
          copie().arg("M5")},
         "delete from doc_poz where tip_doc = 'FactCI' and nr_doc = 'RVM5'",
         "update doc_poz set cant = -9 where tip_doc = 'FactCI' and nr_doc = 'RCM5'",
         {"factura FactCI RFM5 pozitia 1 (Retur A): stornata 10 din 10 facturat, valoarea 550 din 500",
          "factura FactCI RFM5: stornata 665.5 din 605 facturat",
          "factura FactCI RFM5 pozitia 1 (Retur A): creditata 665.5, peste cat datoreaza (605)"}},
        {"a red invoice against RFM7's line linked to RFM6; twin: linked to RFM7",
         {"M6", "M7"},
         {tastata("4").arg("M7")},
         linked("RTM7", "RFM6", "242"),
         "update doc_dimin set nr_doc_negru = 'RFM7' where nr_doc_rosu = 'RTM7'",
         {"legatura FactCI RTM7 -> FactCI RFM6: pozitiile ei storneaza FactCI RFM7"}},
        {"a reverse-charge invoice (1,500.00 owed) credited 1,200.00 and linked for 350.00 more: without VAT; twin: "
         "300.00",
         {},
         {reverseCharge},
         linked("TNM", "TIM", "350"),
         "update doc_dimin set val_dimin = 300 where nr_doc_rosu = 'TNM'",
         {"factura FactCI TIM: stornata 1550 din 1500 facturat",
          "factura FactCI TIM pozitia 1 (A): creditata 1550, peste cat datoreaza (1500)"}},
        // ---- per billed line: an invoice of 10 x 50 at 21 % (A) and 10 x 50 at 11 % (B)
        {"a 10 % discount on A's line only (per line percentage), spread over B too; B credited whole (555.00) owes "
         "524.75; twin: the discount on A alone",
         {},
         {douaCote("M10"),
          "update doc_poz set proc_discont_emitent = 10 where tip_doc = 'FactCI' and nr_doc = 'RFM10' and scv = 1; "
          "select o_generare_pozitii_discount('2026-11-03', 'FactCI', 'RFM10')",
          R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel) values
  ('2026-11-04', 'FactCI', 'RTM10', 'QIR', 'QIR', 'Client Retur', 'Lei', 1, 'Intern');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, data_doc_initial,
                     tip_doc_initial, nr_doc_initial, scv_initial) values
  ('2026-11-04', 'FactCI', 'RTM10', 1, 'Retur B', 'BUC', -10, 50, 11, '2026-11-03', 'FactCI', 'RFM10', 2);
)"},
         "insert into doc_poz_discount (data_doc, tip_doc, nr_doc, scv, scv_tinta) select distinct data_doc, tip_doc, "
         "nr_doc, scv, 2 from doc_poz_discount where tip_doc = 'FactCI' and nr_doc = 'RFM10'",
         "delete from doc_poz_discount where tip_doc = 'FactCI' and nr_doc = 'RFM10' and scv_tinta = 2",
         {"factura FactCI RFM10 pozitia 2 (Retur B): creditata 555, peste cat datoreaza (524.75: 555 minus discount "
          "30.25)"}},
        {"a 10 % discount per VAT rate; A credited whole (605.00 of the 544.50 it owes), the invoice's 1,099.50 not "
         "passed; twin: 544.50",
         {},
         {douaCote("M11"), "select o_gen_discount_poz_separate('2026-11-03', 'FactCI', 'RFM11', 10, 'QIR')"},
         tastata("10").arg("M11"),
         "update doc_poz set cant = -9 where tip_doc = 'FactCI' and nr_doc = 'RTM11'",
         {"factura FactCI RFM11 pozitia 1 (Retur A): creditata 605, peste cat datoreaza (544.5: 605 minus discount "
          "60.5)"}},
        {"a discount line (per VAT rate, B's) discounting nothing; twin: B",
         {},
         {douaCote("M12"), "select o_gen_discount_poz_separate('2026-11-03', 'FactCI', 'RFM12', 10, 'QIR')"},
         "delete from doc_poz_discount where tip_doc = 'FactCI' and nr_doc = 'RFM12' and scv_tinta = 2",
         "insert into doc_poz_discount (data_doc, tip_doc, nr_doc, scv, scv_tinta) select data_doc, tip_doc, nr_doc, "
         "scv, 2 from doc_poz where tip_doc = 'FactCI' and nr_doc = 'RFM12' and articol = 'Discount client TVA 11'",
         {"factura FactCI RFM12 pozitia de discount %1 (Discount client TVA 11): nu discounteaza nicio pozitie"}},
        {"a discount line discounting a line that is not there (9); twin: B",
         {},
         {douaCote("M13"), "select o_gen_discount_poz_separate('2026-11-03', 'FactCI', 'RFM13', 10, 'QIR')"},
         "update doc_poz_discount set scv_tinta = 9 where tip_doc = 'FactCI' and nr_doc = 'RFM13' and scv_tinta = 2",
         "update doc_poz_discount set scv_tinta = 2 where tip_doc = 'FactCI' and nr_doc = 'RFM13' and scv_tinta = 9",
         {"factura FactCI RFM13 pozitia de discount %1 (Discount client TVA 11): discounteaza pozitii care nu exista: "
          "9"}},
        {"a discount line whose only goods are made free: its shares add up to nothing; twin: B at 50 again",
         {},
         {douaCote("M14"), "select o_gen_discount_poz_separate('2026-11-03', 'FactCI', 'RFM14', 10, 'QIR')"},
         "update doc_poz set pret = 0 where tip_doc = 'FactCI' and nr_doc = 'RFM14' and scv = 2",
         "update doc_poz set pret = 50 where tip_doc = 'FactCI' and nr_doc = 'RFM14' and scv = 2",
         {"factura FactCI RFM14 pozitia de discount %1 (Discount client TVA 11): cotele insumeaza ? / ? din 50 / "
          "55.5"}},
        {"an invoice of 24.47 EUR (at 4.9763) credited 24.48 EUR by a red invoice at another day's rate (4.9781); "
         "twin: 24.47 EUR",
         {},
         {R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel) values
  ('2026-11-03', 'FactCI', 'RFM15', 'QIR', 'QIR', 'Client Retur', 'EUR', 4.9763, 'Intern'),
  ('2026-11-04', 'FactCI', 'RTM15', 'QIR', 'QIR', 'Client Retur', 'EUR', 4.9781, 'Intern');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, data_doc_initial,
                     tip_doc_initial, nr_doc_initial, scv_initial) values
  ('2026-11-03', 'FactCI', 'RFM15', 1, 'Retur A', 'BUC', 2, 10.11, 21, null, null, null, null),
  ('2026-11-04', 'FactCI', 'RTM15', 1, 'Retur A', 'BUC', -2, 10.11, 21, '2026-11-03', 'FactCI', 'RFM15', 1);
)"},
         "update doc_poz set pret = 10.116 where tip_doc = 'FactCI' and nr_doc = 'RTM15'",
         "update doc_poz set pret = 10.11 where tip_doc = 'FactCI' and nr_doc = 'RTM15'",
         {"factura FactCI RFM15: stornata 24.48 din 24.47 facturat",
          "factura FactCI RFM15 pozitia 1 (Retur A): creditata 24.48, peste cat datoreaza (24.47)"}},
        {"a red line cumulated from the lines of two notes invoiced separat credits each for its part (5 + 5, "
         "clean, never all 10 against the first); planted: 8 + 2, the first line past what it billed; twin: 5 + 5",
         {"M20"},
         {cumulataDinDouaAvize},
         parti("8", "2"),
         parti("5", "5"),
         {"factura FactCI RFM20 pozitia 1 (Retur A): stornata 8 din 5 facturat, valoarea 400 din 250",
          "factura FactCI RFM20 pozitia 1 (Retur A): creditata 484, peste cat datoreaza (302.5)"},
         false,
         Forma::SeparatDouaAvize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* k : c.invoices)
            noteAndInvoice(QString::fromLatin1(k), c.forma, "50",
                           c.discountOnNote ? DiscountOnNote::PerVatRate : DiscountOnNote::None);
        for (const QString& sql : c.setup) ASSERT_EQ(script(sql), "") << sql.toStdString();
        ASSERT_EQ(moneyViolations(db()), QStringList());
        planted(c.plant);
        QStringList seen = c.seen;
        for (QString& t : seen) { // the number of the discount line, as the command wrote it
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("FactCI (\\S+) pozitia de discount %1 \\(([^)]+)\\)")).match(t);
            if (m.hasMatch())
                t = t.arg(db().scalar("select min(scv) from doc_poz where tip_doc = 'FactCI' and nr_doc = :n and "
                                      "articol = :a",
                                      {{"n", Value(m.captured(1))}, {"a", Value(m.captured(2))}})
                              .asString());
        }
        EXPECT_EQ(moneyViolations(db()), seen);
        planted(c.twin);
        EXPECT_EQ(moneyViolations(db()), QStringList());
    }
    // the same parts moved with the database's checks on: refused, naming the note line past what was billed of it
    EXPECT_EQ(script("update doc_poz_surse set cant = case nr_doc_sursa when 'RAM20' then -8 else -2 end "
                     "where nr_doc = 'RIM20'"),
              "Pozitia 1 (Retur A) a avizului AVZ_C nr RAM20 din 02.11.2026 ar fi stornata cu 8, peste cantitatea "
              "facturata (5)!");
    EXPECT_EQ(moneyViolations(db()), QStringList());
    EXPECT_EQ(ledgerViolations(db()), QStringList());
}

} // namespace
