// What is left of a client order or contract appended to an existing note or
// invoice (o_gen_generare_doc_poz_din_rest_doc_in_doc_baza): the rest of each
// base line (what valid notes and invoices took of it is gone), priced in the
// target's currency at the target's rate (4 decimals, half to even), the
// target's own lines kept, the base linked; nothing left, a base of another
// partner or of another kind and a conversion without a rate are refused
// and change nothing. Every test ends with the ledger check.
#include "documents/DocFixture.h"
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::test;

namespace {

class RestDocBazaTest : public DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        db().execScript(R"(
insert into moneda (moneda) values ('EUR') on conflict do nothing;
insert into partener (partener) values ('Client Rest'), ('Alt Client') on conflict do nothing;
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs) values
  ('2026-11-01', 'Cmd_C', 'OL', 'QIR', 'QIR', 'Client Rest', 'Lei', 1),
  ('2026-11-01', 'Cmd_C', 'OE', 'QIR', 'QIR', 'Client Rest', 'EUR', 4.9),
  ('2026-11-01', 'Contr_C', 'KE', 'QIR', 'QIR', 'Client Rest', 'EUR', 4.9),
  ('2026-11-01', 'Contr_C', 'KL', 'QIR', 'QIR', 'Client Rest', 'Lei', 1),
  ('2026-11-03', 'FactCE', 'E1', 'QIR', 'QIR', 'Client Rest', 'EUR', 2),
  ('2026-11-03', 'FactCE', 'E2', 'QIR', 'QIR', 'Client Rest', 'EUR', 5),
  ('2026-11-03', 'FactCI', 'I1', 'QIR', 'QIR', 'Client Rest', 'Lei', 1),
  ('2026-11-03', 'AVZ_C', 'N1', 'QIR', 'QIR', 'Client Rest', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values
  ('2026-11-01', 'Cmd_C', 'OL', 1, 'A', 'BUC', 3, 10.0001, 19),
  ('2026-11-01', 'Cmd_C', 'OL', 2, 'B', 'BUC', 2, 24.875, 19),
  ('2026-11-01', 'Cmd_C', 'OE', 1, 'A', 'BUC', 2, 2.5, 0),
  ('2026-11-01', 'Contr_C', 'KE', 1, 'C', 'BUC', 4, 6.25, 0),
  ('2026-11-01', 'Contr_C', 'KE', 2, 'D', 'BUC', 1, 3, 0),
  ('2026-11-01', 'Contr_C', 'KL', 1, 'A', 'BUC', 5, 7.5, 19);
)");
    }
    // The target's lines: "article quantity x price <- base".
    QStringList lines(const QString& tip, const QString& nr) {
        QStringList out;
        const Result r = db().exec("select articol || ' ' || trim_scale(cant) || ' x ' || trim_scale(pret) || "
                                   "coalesce(' <- ' || nr_doc_initial || '/' || scv_initial, '') from doc_poz "
                                   "where data_doc = '2026-11-03' and tip_doc = :t and nr_doc = :n order by scv",
                                   {{"t", Value(tip)}, {"n", Value(nr)}});
        for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asString();
        return out;
    }
    // Runs the generation; the refusal's text, or empty.
    QString generate(const QString& tipBaza, const QString& nrBaza, const QString& tip, const QString& nr) {
        try {
            db().exec("select o_gen_generare_doc_poz_din_rest_doc_in_doc_baza('2026-11-01', :tb, :nb, "
                      "'2026-11-03', :t, :n)",
                      {{"tb", Value(tipBaza)}, {"nb", Value(nrBaza)}, {"t", Value(tip)}, {"n", Value(nr)}});
            return {};
        } catch (const DbError& e) {
            EXPECT_TRUE(e.sqlState().startsWith("QR")) << e.message().toStdString();
            return e.message();
        }
    }
};

TEST_F(RestDocBazaTest, RestPricedInTheTargetsCurrencyAtItsRate) {
    struct Case {
        const char *tipBaza, *nrBaza, *tip, *nr;
        QStringList want;
    };
    const std::vector<Case> cases{
        // lei order into an invoice in euro at 2: 10.0001 / 2 = 5.00005 -> 5.0000 (half to even),
        // 24.875 / 2 = 12.4375
        {"Cmd_C", "OL", "FactCE", "E1", {"A 3 x 5 <- OL/1", "B 2 x 12.4375 <- OL/2"}},
        // euro order at 4.9 into a lei invoice
        {"Cmd_C", "OE", "FactCI", "I1", {"A 2 x 12.25 <- OE/1"}},
        // euro contract into a euro invoice at another rate: the price stays
        {"Contr_C", "KE", "FactCE", "E2", {"C 4 x 6.25 <- KE/1", "D 1 x 3 <- KE/2"}},
        // lei contract into a delivery note
        {"Contr_C", "KL", "AVZ_C", "N1", {"A 5 x 7.5 <- KL/1"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(generate(c.tipBaza, c.nrBaza, c.tip, c.nr), QString()) << c.nr;
        EXPECT_EQ(lines(c.tip, c.nr), c.want) << c.nr;
        EXPECT_EQ(count(QStringLiteral("select count(*) from doc_creare where tip_doc = '%1' and nr_doc = '%2' "
                                       "and tip_doc_sursa = '%3' and nr_doc_sursa = '%4'")
                            .arg(c.tip, c.nr, c.tipBaza, c.nrBaza)),
                  1)
            << c.nr;
    }
    // an invoice keeps its own base document; a note takes the base as its own
    EXPECT_EQ(head("2026-11-03", "FactCE", "E1", "nr_doc_baza"), QString());
    EXPECT_EQ(head("2026-11-03", "AVZ_C", "N1", "nr_doc_baza"), "KL");
}

// What was taken stays taken: a second generation into another target finds
// only what the first did not take; the target's own lines stay.
TEST_F(RestDocBazaTest, OnlyTheRestIsAppendedOnce) {
    db().execScript(R"(
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva,
                     data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial)
  values ('2026-11-03', 'FactCE', 'E2', 1, 'C', 'BUC', 1, 6.25, 0, '2026-11-01', 'Contr_C', 'KE', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva)
  values ('2026-11-03', 'FactCE', 'E1', 1, 'B', 'BUC', 1, 3, 0);
)");
    EXPECT_EQ(generate("Contr_C", "KE", "FactCE", "E1"), QString());
    EXPECT_EQ(lines("FactCE", "E1"), (QStringList{"B 1 x 3", "C 3 x 6.25 <- KE/1", "D 1 x 3 <- KE/2"}));
    EXPECT_EQ(generate("Contr_C", "KE", "FactCE", "E1"), "Nu exista pozitii nefacturate pentru documentul solicitat");
    EXPECT_EQ(generate("Cmd_C", "OL", "AVZ_C", "N1"), QString());
    EXPECT_EQ(generate("Cmd_C", "OL", "FactCI", "I1"), "Nu exista cantitati ramase de livrat!");
    EXPECT_EQ(lines("FactCE", "E1").size(), 3);
    EXPECT_TRUE(lines("FactCI", "I1").isEmpty());
}

TEST_F(RestDocBazaTest, RefusalsChangeNothing) {
    // (E3 as an invoice stored before its rate was required)
    storedBeforeTheRateRule(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, data_anulare) values
  ('2026-11-03', 'FactCE', 'E3', 'QIR', 'QIR', 'Client Rest', 'EUR', null, null),
  ('2026-11-03', 'FactCE', 'E4', 'QIR', 'QIR', 'Alt Client', 'EUR', 5, null),
  ('2026-11-01', 'Contr_C', 'KA', 'QIR', 'QIR', 'Client Rest', 'Lei', 1, null);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva)
  values ('2026-11-01', 'Contr_C', 'KA', 1, 'A', 'BUC', 1, 1, 0);
update doc set data_anulare = '2026-11-02' where tip_doc = 'Contr_C' and nr_doc = 'KA';
)");
    const struct {
        const char *tipBaza, *nrBaza, *nr, *text;
    } cases[] = {
        {"Cmd_C", "OL", "E3", "Completati cursul monedei EUR pe documentul FactCE E3 din 03.11.2026!"},
        {"Cmd_C", "OL", "E4", "Documentul de baza este al altui partener!"},
        {"Contr_C", "KA", "E2", "Documentul Contr_C KA din 01.11.2026 este anulat!"},
        {"AVZ_C", "N1", "E2", "Documentul de baza trebuie sa fie un contract sau o comanda client!"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(generate(c.tipBaza, c.nrBaza, "FactCE", c.nr), c.text) << c.nr;
        EXPECT_TRUE(lines("FactCE", c.nr).isEmpty()) << c.nr;
    }
    EXPECT_EQ(count("select count(*) from doc_creare where tip_doc = 'FactCE'"), 0);
}

} // namespace
