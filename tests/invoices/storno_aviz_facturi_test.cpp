// A delivery note's goods billed by more than one invoice, or one invoice
// billing more than one note, credited by returns by lots and their red
// invoices: "Diminuari" proposes a red invoice's link on the invoice the
// one count puts its credit on, never a link of nothing; two returns of the
// notes of one invoice at one instant take their locks in one order (the
// second waits for the first, then passes). Every test ends with the stock
// and money ledgers.
#include "documents/DocFixture.h"
#include "support/MoneyLedger.h"
#include "support/SessionWait.h"
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::test;

namespace {

class StornoAvizFacturiTest : public DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        // 1,000 pieces of "Retur N" in the lot RN (30 a piece) of the warehouse SN
        db().execScript(R"(
insert into partener (partener) values ('Client Note') on conflict do nothing;
insert into magazie (magazie, den_magazie) values ('SN', 'Note') on conflict do nothing;
insert into articol (articol, um, proc_tva, da_nu_stocabil) values ('Retur N', 'BUC', 21, true) on conflict do nothing;
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, moneda, curs) values
  ('2026-11-01', 'NIR', 'RN', 'QIR', 'QIR', 'SN', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-11-01', 'NIR', 'RN', 1, 'Retur N', 'BUC', 1000, 30, 21);
select o_stoc_scad('2026-11-01', 'NIR', 'RN');
)");
    }
    // The note <nr> of q pieces at 50 + 21 % VAT, discharged.
    void note(const QString& nr, int q) {
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, "
                         "moneda, curs, tip_doc_fel) values ('2026-11-02', 'AVZ_C', :n, 'QIR', 'QIR', 'Client Note', "
                         "'SN', 'Lei', 1, 'Urmeaza factura')",
                         {{"n", Value(nr)}});
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) "
                         "values ('2026-11-02', 'AVZ_C', :n, 1, 'Retur N', 'BUC', :q, 50, 21)",
                         {{"n", Value(nr)}, {"q", Value(q)}});
        db().exec("select o_stoc_scad_aviz('2026-11-02', 'AVZ_C', :n, 'QIR')", {{"n", Value(nr)}});
    }
    // An invoice header dated d.
    void invoiceHeader(const QString& nr, const char* d) {
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, "
                         "tip_doc_fel) values (:d::date, 'FactCI', :n, 'QIR', 'QIR', 'Client Note', 'Lei', 1, 'Intern')",
                         {{"d", Value(QString::fromLatin1(d))}, {"n", Value(nr)}});
    }
    // The invoice <nr> generated from the note <aviz> (what it has left to invoice), its line lowered to q
    // when given.
    void invoiceFromNote(const QString& nr, const QString& aviz, int q = 0) {
        invoiceHeader(nr, "2026-11-03");
        db().exec("select o_gen_factci_din_avz_c('2026-11-03', 'FactCI', :f, '2026-11-02', 'AVZ_C', :a)",
                  {{"f", Value(nr)}, {"a", Value(aviz)}});
        if (q)
            db().execCommand("update doc_poz set cant = :q where tip_doc = 'FactCI' and nr_doc = :f",
                             {{"q", Value(q)}, {"f", Value(nr)}});
    }
    // "Generare Aviz de Retur pe Loturi": q pieces of the note <aviz> back into its lot by the return
    // note <nr> (its header saved first), then its red invoice <red> generated from it; on the connection
    // c, in the transaction it is in.
    static void returnAndRedInvoice(Connection& c, const QString& aviz, const QString& nr, const QString& red,
                                    int q) {
        returnNote(c, aviz, nr, q);
        c.exec("select o_gen_factci_din_avz_c('2026-11-04', 'FactCI', :f, '2026-11-04', 'AVZ_C', :r)",
               {{"f", Value(red)}, {"r", Value(nr)}});
    }
    // The return alone (no red invoice).
    static void returnNote(Connection& c, const QString& aviz, const QString& nr, int q) {
        c.exec("select o_aviz_retur_candidati('AVZ_C', 'Client Note')");
        c.execCommand("update temp_selectie_avize_retur set selectat = (nr_doc = :a) where session_key = "
                      "qir_session_key()",
                      {{"a", Value(aviz)}});
        c.exec("select o_aviz_retur_loturi()");
        c.execCommand("update temp_genavzretur set cant_retur = :q where session_key = qir_session_key()",
                      {{"q", Value(q)}});
        c.exec("select o_aviz_retur_pe_loturi('2026-11-04', 'AVZ_C', :r)", {{"r", Value(nr)}});
    }
    // The headers of the return note and of its red invoice, saved before the return (the window's road).
    void returnHeaders(const QString& nr, const QString& red) {
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, "
                         "moneda, curs) values ('2026-11-04', 'AVZ_C', :n, 'QIR', 'QIR', 'Client Note', 'SN', 'Lei', 1)",
                         {{"n", Value(nr)}});
        invoiceHeader(red, "2026-11-04");
    }
    QString proposal(const QString& red, const QString& black) {
        return db()
            .scalar("select coalesce(trim_scale(o_fact_dimin_propunere('2026-11-04', 'FactCI', :r, '2026-11-03', "
                    "'FactCI', :n))::text, '-')",
                    {{"r", Value(red)}, {"n", Value(black)}})
            .asString();
    }
    // The refusal's text, or empty.
    QString refusal(const QString& sql) {
        try {
            db().execScript(sql);
            return {};
        } catch (const DbError& e) {
            EXPECT_TRUE(e.sqlState().startsWith("QR")) << e.message().toStdString();
            return e.message();
        }
    }
    static QString link(const QString& red, const QString& black, const char* val) {
        return QStringLiteral("insert into doc_dimin (data_doc_rosu, tip_doc_rosu, nr_doc_rosu, data_doc_negru, "
                              "tip_doc_negru, nr_doc_negru, val_dimin) values ('2026-11-04', 'FactCI', '%1', "
                              "'2026-11-03', 'FactCI', '%2', %3)")
            .arg(red, black, QString::fromLatin1(val));
    }
    // What is left of an invoice by its header's own columns.
    QString rest(const QString& nr) { return invoiceRestByHeader(db(), nr); }
    QString net(const QStringList& invoices) {
        return db()
            .scalar("select trim_scale(coalesce(sum(val_mon), 0)) from doc where tip_doc = 'FactCI' "
                    "and data_anulare is null and nr_doc = any (string_to_array(:n, ','))",
                    {{"n", Value(invoices.join(','))}})
            .asString();
    }
};

// A note of 10 at 50 + 21 % VAT invoiced as 6 (F1, 363.00), then the 4
// left (F2, 242.00); a return and its red invoice. The goods are billed by
// both invoices: the count puts a return's credit on the first invoice that
// still has goods of the note line left, the pieces beyond it on the next
// (a return of 8: 6 on the first, 2 on the second), and once a red invoice
// is linked, on the invoices its links name. The proposal follows the
// count, and the return's red invoice is priced so (8: -484.00, 10:
// -605.00), also while the database holds a "cumulat" invoice of other
// notes. Beside it the note invoiced once. A link of 0.00, typed or
// lowered to it, is refused; the proposals pass and the links take the red
// invoice's whole value; the red copy of either invoice then takes what it
// still owes, and once linked every invoice owes exactly 0.00. A red
// invoice linked to the second invoice, not where the count proposes it,
// credits the second: the red copies then take all of the first and the
// rest of the second.
TEST_F(StornoAvizFacturiTest, TheDiminutionOfANoteInvoicedInTwoInvoicesIsProposedWhereTheCountPutsIt) {
    const struct {
        const char* what;
        int first; // what the first invoice takes of the 10 (10: the note invoiced once)
        bool firstCopied; // the first reversed whole by its red copy before the return
        int returned;
        const char* red; // the red invoice's value
        const char* onFirst;
        const char* onSecond; // "-" without a second invoice
        const char* copyFirst = nullptr; // after the links: the first's red copy (linked to it), its value
        const char* copySecond = nullptr; // then the second's
        const char* linkedToSecond = nullptr; // the red invoice linked to the second invoice only, for this
        bool cumulatElsewhere = false; // a "cumulat" invoice of two other notes of the client made first
    } cases[] = {
        {"invoiced as 6 and 4, a return of 4", 6, false, 4, "-242.0000", "242", "0"},
        {"invoiced as 6 and 4, a return of 2", 6, false, 2, "-121.0000", "121", "0"},
        {"invoiced as 6 and 4, the first reversed by its red copy, then a return of 4", 6, true, 4, "-242.0000", "0",
         "242"},
        {"twin: invoiced once, a return of 4", 10, false, 4, "-242.0000", "242", "-"},
        {"invoiced as 6 and 4, a return of 4, linked, then the red copies of the first and of the second", 6, false,
         4, "-242.0000", "242", "0", "-121.0000", "-242.0000"},
        {"invoiced as 6 and 4, a return of 8, linked to both, then the red copy of the second", 6, false, 8,
         "-484.0000", "363", "121", nullptr, "-121.0000"},
        {"invoiced as 6 and 4, a return of 8 while a \"cumulat\" invoice of other notes exists, linked to both, "
         "then the red copy of the second",
         6, false, 8, "-484.0000", "363", "121", nullptr, "-121.0000", nullptr, true},
        {"invoiced as 6 and 4, a return of 2 linked to the second, then the red copies of the first and of the "
         "second",
         6, false, 2, "-121.0000", "121", "0", "-363.0000", "-121.0000", "121"},
        {"invoiced as 6 and 4, a return of all 10, linked to both", 6, false, 10, "-605.0000", "363", "242"},
        {"twin: invoiced once, a return of 4, linked, then its red copy", 10, false, 4, "-242.0000", "242", "-",
         "-363.0000"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString k = QString::number(++n);
        const QString aviz = "NA" + k, f1 = "NF" + k, f2 = "NG" + k, red = "NI" + k;
        const bool two = c.first < 10;
        if (c.cumulatElsewhere) {
            note("NX" + k, 5);
            note("NY" + k, 5);
            invoiceHeader("NU" + k, "2026-11-03");
            db().exec("select o_gen_factura_din_surse('2026-11-03', 'FactCI', :f, 'cumulat', :s::jsonb)",
                      {{"f", Value("NU" + k)},
                       {"s", Value(QStringLiteral("[{\"data_doc\": \"2026-11-02\", \"tip_doc\": \"AVZ_C\", \"nr_doc\": "
                                                  "\"NX%1\"}, {\"data_doc\": \"2026-11-02\", \"tip_doc\": \"AVZ_C\", "
                                                  "\"nr_doc\": \"NY%1\"}]")
                                       .arg(k))}});
            ASSERT_EQ(head("2026-11-03", "FactCI", "NU" + k, "val_mon"), "605.0000");
        }
        note(aviz, 10);
        invoiceFromNote(f1, aviz, c.first);
        if (two) invoiceFromNote(f2, aviz);
        if (c.firstCopied)
            db().exec("select o_fact_copiere_doc_rosu_negru('2026-11-05', 'FactCI', :c, '2026-11-03', 'FactCI', :f, "
                      "'QIR', null, true)",
                      {{"c", Value("NC" + k)}, {"f", Value(f1)}});
        returnHeaders("NR" + k, red);
        returnAndRedInvoice(db(), aviz, "NR" + k, red, c.returned);
        EXPECT_EQ(head("2026-11-04", "FactCI", red, "val_mon"), QString::fromLatin1(c.red));
        const QString onFirst = QString::fromLatin1(c.onFirst), onSecond = QString::fromLatin1(c.onSecond);
        EXPECT_EQ(proposal(red, f1), onFirst);
        if (two) EXPECT_EQ(proposal(red, f2), onSecond);
        const QString zeroOn = onFirst == "0" ? f1 : onSecond == "0" ? f2 : f1;
        // a link of nothing is refused, typed or lowered to it; the proposals pass
        EXPECT_EQ(refusal(link(red, zeroOn, "0")), "Valoarea diminuata trebuie sa fie pozitiva!");
        if (c.linkedToSecond) {
            EXPECT_EQ(refusal(link(red, f2, c.linkedToSecond)), "");
        } else {
            if (onFirst != "0") EXPECT_EQ(refusal(link(red, f1, onFirst.toLatin1().constData())), "");
            if (two && onSecond != "0") EXPECT_EQ(refusal(link(red, f2, onSecond.toLatin1().constData())), "");
        }
        EXPECT_EQ(refusal(QStringLiteral("update doc_dimin set val_dimin = 0 where nr_doc_rosu = '%1'").arg(red)),
                  "Valoarea diminuata trebuie sa fie pozitiva!");
        EXPECT_TRUE(db()
                        .scalar("select val_mon_dimin_rosu = -val_mon from doc where tip_doc = 'FactCI' and nr_doc = :r",
                                {{"r", Value(red)}})
                        .asBool());
        if (c.copyFirst || c.copySecond) {
            // the red copy of each invoice that still owes, linked to it for what it takes
            const std::pair<QString, const char*> copies[] = {{f1, c.copyFirst}, {f2, c.copySecond}};
            int m = 0;
            for (const auto& [black, want] : copies) {
                const QString copy = QStringLiteral("NK%1_%2").arg(k).arg(++m);
                if (!want) continue;
                EXPECT_EQ(refusal(QStringLiteral("select o_fact_copiere_doc_rosu_negru('2026-11-05', 'FactCI', '%1', "
                                                 "'2026-11-03', 'FactCI', '%2', 'QIR', null, true)")
                                      .arg(copy, black)),
                          "");
                EXPECT_EQ(head("2026-11-05", "FactCI", copy, "val_mon"), QString::fromLatin1(want));
                EXPECT_EQ(refusal(QStringLiteral("insert into doc_dimin (data_doc_rosu, tip_doc_rosu, nr_doc_rosu, "
                                                 "data_doc_negru, tip_doc_negru, nr_doc_negru, val_dimin) select "
                                                 "data_doc, tip_doc, nr_doc, '2026-11-03', 'FactCI', '%2', -val_mon "
                                                 "from doc where tip_doc = 'FactCI' and nr_doc = '%1'")
                                      .arg(copy, black)),
                          "");
                EXPECT_EQ(rest(copy), "0.00");
            }
        }
        if (c.copyFirst || c.copySecond || c.returned >= 8) {
            // every invoice owes exactly nothing
            EXPECT_EQ(rest(f1), "0.00");
            if (two) EXPECT_EQ(rest(f2), "0.00");
            EXPECT_EQ(rest(red), "0.00");
        }
        EXPECT_EQ(moneyViolations(db()), QStringList());
        EXPECT_EQ(ledgerViolations(db()), QStringList());
    }
}

// Two operators return at one instant the goods of the two notes (5 at 50
// + 21 % VAT each) of one invoice, each return by lots and its red invoice
// in one transaction, the first not committed yet when the second runs.
// "cumulat" (one line billing both notes): the second waits for the first
// (the notes billed together are locked in one order) and passes once the
// first commits; "separat" passes too. Never a deadlock: both pass, the
// invoice keeps 121.00 owed.
TEST_F(StornoAvizFacturiTest, TwoReturnsOfOneInvoicesNotesAtOnceBothPass) {
    const struct {
        const char* mode;
        bool waits;
    } cases[] = {{"cumulat", true}, {"separat", false}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const QString k = QString::number(++n);
        const QString a = "CA" + k, b = "CB" + k, f = "CF" + k;
        note(a, 5);
        note(b, 5);
        invoiceHeader(f, "2026-11-03");
        db().exec("select o_gen_factura_din_surse('2026-11-03', 'FactCI', :f, :m, :s::jsonb)",
                  {{"f", Value(f)},
                   {"m", Value(QString::fromLatin1(c.mode))},
                   {"s", Value(QStringLiteral("[{\"data_doc\": \"2026-11-02\", \"tip_doc\": \"AVZ_C\", \"nr_doc\": "
                                              "\"%1\"}, {\"data_doc\": \"2026-11-02\", \"tip_doc\": \"AVZ_C\", "
                                              "\"nr_doc\": \"%2\"}]")
                                   .arg(a, b))}});
        ASSERT_EQ(head("2026-11-03", "FactCI", f, "val_mon"), "605.0000");
        returnHeaders("CR" + k, "CI" + k);
        returnHeaders("CS" + k, "CJ" + k);
        auto first = newConnection();
        auto second = newConnection();
        // two operators: each its own work rows of the return
        first->exec("select set_config('qir.session_key', 'retur-1', false)");
        second->exec("select set_config('qir.session_key', 'retur-2', false)");
        const int secondPid = backendPid(*second);
        first->execCommand("begin");
        returnAndRedInvoice(*first, a, "CR" + k, "CI" + k, 4);
        SessionThread other([&] {
            second->execCommand("begin");
            returnAndRedInvoice(*second, b, "CS" + k, "CJ" + k, 4);
            second->execCommand("commit");
        });
        // (separat: the second may wait for the invoice's header the first holds, or not at all)
        const bool waited = waitsForLock(db(), secondPid, other.finished());
        try {
            first->execCommand("commit");
        } catch (const DbError& e) {
            ADD_FAILURE() << "the first return was refused: " << e.message().toStdString();
        }
        const std::optional<QString> e = other.join();
        EXPECT_EQ(e.value_or(QString()), QString()) << other.state().toStdString();
        if (c.waits) EXPECT_TRUE(waited) << "the second return did not wait for the first";
        EXPECT_EQ(head("2026-11-04", "FactCI", "CI" + k, "val_mon"), "-242.0000");
        EXPECT_EQ(head("2026-11-04", "FactCI", "CJ" + k, "val_mon"), "-242.0000");
        EXPECT_EQ(net({f, "CI" + k, "CJ" + k}), "121");
        EXPECT_EQ(moneyViolations(db()), QStringList());
        EXPECT_EQ(ledgerViolations(db()), QStringList());
    }
}

// Whether a billed line may have credits, which lets the check at commit
// pass over a line nothing credits, read on each of its roads: a line of
// one note (through its note's line), a "cumulat" line (through each of its
// notes' lines, the second one too), a line a credit names itself; never a
// line nothing credits, a line that is gone or a discount line.
TEST_F(StornoAvizFacturiTest, ABilledLineMayHaveCreditsOnEachOfItsRoads) {
    note("PA", 5);
    note("PB", 5);
    note("PC", 5);
    note("PD", 5);
    invoiceFromNote("PF1", "PA");
    invoiceFromNote("PF4", "PD");
    invoiceHeader("PF2", "2026-11-03");
    db().exec("select o_gen_factura_din_surse('2026-11-03', 'FactCI', 'PF2', 'cumulat', "
              "'[{\"data_doc\": \"2026-11-02\", \"tip_doc\": \"AVZ_C\", \"nr_doc\": \"PB\"}, "
              "{\"data_doc\": \"2026-11-02\", \"tip_doc\": \"AVZ_C\", \"nr_doc\": \"PC\"}]'::jsonb)");
    ASSERT_EQ(db().scalar("select count(*) from doc_poz_surse where nr_doc = 'PF2' and scv = 1").asInt64(), 2);
    // a discount line on the first invoice
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) "
                     "values ('2026-11-03', 'FactCI', 'PF1', 2, 'Retur N', 'BUC', -1, 5, 21)");
    auto may = [&](const char* nr, int scv) {
        return db()
            .scalar("select o_doc_poz_poate_fi_stornata('2026-11-03', 'FactCI', :n, :s)",
                    {{"n", Value(QString::fromLatin1(nr))}, {"s", Value(scv)}})
            .asBool();
    };
    enum Step { Nothing, SecondNote, SingleNote, TypedCredit };
    const struct {
        Step step;
        const char* after;
        bool single, cumulated, named;
    } steps[] = {
        {Nothing, "nothing credits them", false, false, false},
        {SecondNote, "a return of the cumulated line's second note", false, true, false},
        {SingleNote, "a return of the single note", true, true, false},
        {TypedCredit, "a typed credit naming the line", true, true, true},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.after);
        if (st.step == SecondNote) {
            returnHeaders("PRC", "PIC");
            returnNote(db(), "PC", "PRC", 2);
        }
        if (st.step == SingleNote) {
            returnHeaders("PRA", "PIA");
            returnNote(db(), "PA", "PRA", 1);
        }
        if (st.step == TypedCredit) {
            invoiceHeader("PF3", "2026-11-04");
            db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, "
                             "data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial) values ('2026-11-04', "
                             "'FactCI', 'PF3', 1, 'Retur N', 'BUC', -1, 50, 21, '2026-11-03', 'FactCI', 'PF4', 1)");
        }
        EXPECT_EQ(may("PF1", 1), st.single);
        EXPECT_EQ(may("PF2", 1), st.cumulated);
        EXPECT_EQ(may("PF4", 1), st.named);
        EXPECT_FALSE(may("PF2", 9)); // no such line
        EXPECT_FALSE(may("PF1", 2)); // its discount line
    }
    EXPECT_EQ(moneyViolations(db()), QStringList());
    EXPECT_EQ(ledgerViolations(db()), QStringList());
}

} // namespace
