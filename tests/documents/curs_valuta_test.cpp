// A client document in a foreign currency always carries its rate: the
// database refuses a delivery note, client or export invoice or client order
// whose rate is missing, 0 or 1, on every road (a statement of its own, a
// generation, a copy), naming the document; its twins pass (a typed rate, a
// document in lei, a supplier's document, a header stored before the rule
// whose totals still follow its lines). The generations and black copies take
// the rate of the new document's date, a red copy the rate of what it
// credits. Over the demo's EUR rates (07.12.2026 5.0921 .. 11.12.2026
// 5.0937; none on 18.12.2026). Every test ends with both ledgers.
#include "DocFixture.h"
#include "support/MoneyLedger.h"
#include <QRegularExpression>

using namespace qir;
using namespace qir::test;

namespace {

const QString kFaraCurs = QStringLiteral("Completati cursul valutar al monedei la data documentului!");

// The refusal naming the document.
QString refusalOf(const QString& tip, const QString& nr, const QString& data, const QString& moneda) {
    return kFaraCurs + QStringLiteral(" (%1 %2 din %3, moneda %4)").arg(tip, nr, data, moneda);
}

class ForeignCurrencyRate : public DocDbTest {
protected:
    void TearDown() override {
        if (!HasFatalFailure()) EXPECT_EQ(moneyViolations(db()), QStringList());
        DocDbTest::TearDown();
    }
    // The refusal's text of a statement, empty when it passed.
    QString refusal(const QString& sql) {
        try {
            db().execScript(sql);
        } catch (const DbError& e) {
            return e.message();
        }
        return {};
    }
    QString curs(const QString& where) {
        return db().scalar("select trim_scale(curs)::text from doc where " + where).asString();
    }
    long long headers() { return db().scalar("select count(*) from doc").asInt64(); }
    // A client order of DUNA TRADE KFT dated 07.12.2026 in `moneda` at `curs`: 3 x 100 at 21 %.
    void order(const QString& nr, const QString& moneda, const QString& curs) {
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs) "
                         "values ('2026-12-07', 'Cmd_C', :n, 'QIR', 'DUNA TRADE KFT', :m, :c::numeric)",
                         {{"n", nr}, {"m", moneda}, {"c", curs}});
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) "
                         "values ('2026-12-07', 'Cmd_C', :n, 1, 'A', 'BUC', 3, 100, 21)",
                         {{"n", nr}});
    }
};

// Headers written by statements of their own: each refusal beside its twin.
TEST_F(ForeignCurrencyRate, AForeignCurrencyHeaderWithoutItsRateIsRefusedItsTwinsPass) {
    const QString head = "insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, curs) values ";
    struct Row {
        QString sql;
        QString refused; // the refusal, empty: the statement passes
        QString where; // passed: the header it wrote or changed, and its rate afterwards
        const char* curs;
    };
    const std::vector<Row> rows{
        {head + "('2026-12-18', 'AVZ_C', 'G1', 'DUNA TRADE KFT', 'EUR', null)",
         refusalOf("AVZ_C", "G1", "18.12.2026", "EUR")},
        {head + "('2026-12-18', 'FactCI', 'G2', 'DUNA TRADE KFT', 'EUR', 0)",
         refusalOf("FactCI", "G2", "18.12.2026", "EUR")},
        {head + "('2026-12-18', 'FactCE', 'G3', 'DUNA TRADE KFT', 'USD', 1)",
         refusalOf("FactCE", "G3", "18.12.2026", "USD")},
        // the rates table has the day's rate: a header without it is still refused, not filled silently
        {head + "('2026-12-11', 'Cmd_C', 'G4', 'DUNA TRADE KFT', 'EUR', null)",
         refusalOf("Cmd_C", "G4", "11.12.2026", "EUR")},
        // the twins: a rate typed (kept as typed), lei at 1 or without a currency, a supplier's invoice
        {head + "('2026-12-18', 'FactCI', 'T1', 'DUNA TRADE KFT', 'EUR', 4.9917)", {}, "nr_doc = 'T1'", "4.9917"},
        {head + "('2026-12-18', 'FactCI', 'T2', 'DUNA TRADE KFT', 'Lei', 1)", {}, "nr_doc = 'T2'", "1"},
        {head + "('2026-12-18', 'AVZ_C', 'T3', 'DUNA TRADE KFT', null, null)", {}, "nr_doc = 'T3'", ""},
        {head + "('2026-12-18', 'FactFI', 'T4', 'DUNA TRADE KFT', 'EUR', null)", {}, "nr_doc = 'T4'", ""},
        // a lei invoice turned into EUR keeps its rate 1: refused; with its rate it passes; emptied again: refused
        {"update doc set moneda = 'EUR' where nr_doc = 'T2'", refusalOf("FactCI", "T2", "18.12.2026", "EUR")},
        {"update doc set moneda = 'EUR', curs = 5.0937 where nr_doc = 'T2'", {}, "nr_doc = 'T2'", "5.0937"},
        {"update doc set curs = null where nr_doc = 'T2'", refusalOf("FactCI", "T2", "18.12.2026", "EUR")},
        // a supplier's invoice without a rate made a client invoice: refused; its other columns change freely
        {"update doc set tip_doc = 'FactCI' where nr_doc = 'T4'", refusalOf("FactCI", "T4", "18.12.2026", "EUR")},
        {"update doc set obs_txt = 'furnizor' where nr_doc = 'T4'", {}, "nr_doc = 'T4'", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.sql.toStdString());
        const long long before = headers();
        EXPECT_EQ(refusal(r.sql), r.refused);
        if (!r.refused.isEmpty()) {
            EXPECT_EQ(headers(), before);
            continue;
        }
        EXPECT_EQ(curs(r.where), QString::fromLatin1(r.curs));
    }
    // a note numbered by the database is named by the number it was given
    const QString numbered = refusal(head + "('2026-12-18', 'AVZ_C', '', 'DUNA TRADE KFT', 'EUR', null)");
    EXPECT_TRUE(QRegularExpression("^" + QRegularExpression::escape(kFaraCurs) +
                                   R"( \(AVZ_C \S+ din 18\.12\.2026, moneda EUR\)$)")
                    .match(numbered)
                    .hasMatch())
        << numbered.toStdString();
}

// A header stored before the rule without its rate keeps what it has: a new
// line still updates its totals, a column that is not its currency or rate
// changes (its date too); a change of its currency is refused; its rate
// typed in passes.
TEST_F(ForeignCurrencyRate, AnOldHeaderWithoutItsRateStillFollowsItsLines) {
    storedBeforeTheRateRule("insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, curs) "
                            "values ('2026-12-18', 'FactCI', 'V1', 'DUNA TRADE KFT', 'EUR', null)");
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) "
                     "values ('2026-12-18', 'FactCI', 'V1', 1, 'A', 'BUC', 3, 100, 21)");
    EXPECT_EQ(db().scalar("select trim_scale(val_mon)::text from doc where nr_doc = 'V1'").asString(), "363");
    db().execCommand("update doc_poz set cant = 4 where nr_doc = 'V1' and scv = 1");
    EXPECT_EQ(db().scalar("select trim_scale(val_mon)::text from doc where nr_doc = 'V1'").asString(), "484");
    EXPECT_EQ(refusal("update doc set obs_txt = 'vechi' where nr_doc = 'V1'"), QString());
    EXPECT_EQ(refusal("update doc set data_doc = '2026-12-17' where nr_doc = 'V1'"), QString());
    EXPECT_EQ(refusal("update doc set moneda = 'USD' where nr_doc = 'V1'"),
              refusalOf("FactCI", "V1", "17.12.2026", "USD"));
    EXPECT_EQ(refusal("update doc set curs = 4.9917 where nr_doc = 'V1'"), QString());
    EXPECT_EQ(curs("nr_doc = 'V1'"), "4.9917");
}

// The generations and copies: a new document in a foreign currency takes the
// rate of its own date (refused, writing nothing, on a day without one), its
// prices staying in the currency of its source; a credit keeps the rate of
// what it credits (a red copy its source's, the invoice of a return the rate
// of the invoice that billed the returned goods).
TEST_F(ForeignCurrencyRate, GenerationsTakeTheRateOfTheirDateCreditsTheRateOfWhatTheyCredit) {
    order("CV1", "EUR", "5.0921");
    order("CV2", "EUR", "5.0921");
    const QString note = "tip_doc = 'AVZ_C' and data_doc = '2026-12-11'";
    const QString invoice = "tip_doc = 'FactCI' and data_doc = '2026-12-11' and val_mon > 0";
    struct Row {
        QString sql;
        bool refused; // refused with the currency pick's text, nothing written
        QString where; // passed: the document written
        const char* curs;
        const char* pret; // its first line's price
    };
    auto genDoc = [](const char* nr, const char* data, const char* moneda) {
        return QString("select pnrdoc from o_gen_generare_doc_din_doc_conversie('QIR', '2026-12-07', 'Cmd_C', '%1', "
                       "null, '%2', 'AVZ_C', '%3', 'cursBNR', null)")
            .arg(nr, data, moneda);
    };
    auto genFact = [](const char* data) {
        return QString("select o_gen_fact_din_avizele_cmdc('QIR', '2026-12-07', 'Cmd_C', 'CV1', 'Necumulat', '%1', "
                       "'FactCI', null, null, null, null)")
            .arg(data);
    };
    // a copy `nr` dated `data` of the document of kind `tip` that `sursa` names
    auto copy = [](const char* tip, const char* nr, const char* data, const QString& sursa, bool red) {
        return QString("select o_fact_copiere_doc_rosu_negru('%3', '%1', '%2', s.data_doc, s.tip_doc, s.nr_doc, "
                       "'QIR', null, %4) from doc s where %5")
            .arg(tip, nr, data, red ? "true" : "false", sursa);
    };
    const std::vector<Row> rows{
        // a note of the EUR order: at the rate of its date, the order's prices in EUR as they are
        {genDoc("CV1", "2026-12-18", "EUR"), true},
        {genDoc("CV1", "2026-12-11", "EUR"), false, note, "5.0937", "100"},
        // in lei: at 1, the prices converted at the order's rate
        {genDoc("CV2", "2026-12-10", "Lei"), false, "tip_doc = 'AVZ_C' and data_doc = '2026-12-10'", "1", "509.21"},
        // the invoice of the note
        {genFact("2026-12-18"), true},
        {genFact("2026-12-11"), false, invoice, "5.0937", "100"},
        // a black copy of the invoice at the rate of its own date; a red one of that copy at the copy's
        {copy("FactCI", "CN1", "2026-12-18", invoice, false), true},
        {copy("FactCI", "CN2", "2026-12-09", invoice, false), false, "nr_doc = 'CN2'", "5.0929", "100"},
        {copy("FactCI", "CR1", "2026-12-18", "nr_doc = 'CN2'", true), false, "nr_doc = 'CR1'", "5.0929", "100"},
        // the note's red copy (its return) at the note's rate, and the invoice of that return at the rate of
        // the invoice that billed the returned goods
        {copy("AVZ_C", "NR1", "2026-12-18", note, true), false, "nr_doc = 'NR1'", "5.0937", "100"},
        {"select o_cmdc_fact_din_avize('QIR', '[{\"data_doc\": \"2026-12-18\", \"tip_doc\": \"AVZ_C\", "
         "\"nr_doc\": \"NR1\"}]', 'Necumulat', '2026-12-18', 'FactCI', null, null)",
         false, "tip_doc = 'FactCI' and data_doc = '2026-12-18' and nr_doc <> 'CR1'", "5.0937", "100"},
        // a copy of the order
        {"select o_gen_generare_document_negru('2026-12-07', 'Cmd_C', 'CV1', '2026-12-18', 'Cmd_C', 'CC1', 'QIR')",
         true},
        {"select o_gen_generare_document_negru('2026-12-07', 'Cmd_C', 'CV1', '2026-12-08', 'Cmd_C', 'CC2', 'QIR')",
         false, "nr_doc = 'CC2'", "5.0925", "100"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.sql.toStdString());
        const long long before = headers();
        const QString got = refusal(r.sql);
        if (r.refused) {
            EXPECT_EQ(got, kFaraCurs);
            EXPECT_EQ(headers(), before);
            continue;
        }
        ASSERT_EQ(got, QString());
        EXPECT_EQ(curs(r.where), QString::fromLatin1(r.curs));
        EXPECT_EQ(db().scalar("select trim_scale(pret)::text from doc_poz where (data_doc, tip_doc, nr_doc) = "
                              "(select data_doc, tip_doc, nr_doc from doc where " +
                              r.where + ") order by scv limit 1")
                      .asString(),
                  QString::fromLatin1(r.pret));
    }
}

} // namespace
