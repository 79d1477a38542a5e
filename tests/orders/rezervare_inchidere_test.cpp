// A client order closed ("Data Inchid") for a later day: while that day has
// not come it keeps what it reserved; once it has come, what it holds in its
// reservation warehouse goes back to the source as a closing on its own day
// sends it, at the first road that needs the goods or saves the order again.
// Every test ends with the ledger check (LedgerDbTest), which flags a closed
// order still holding its rest.
#include "documents/DocFixture.h"
#include <gtest/gtest.h>
#include <optional>

using namespace qir;
using namespace qir::test;

namespace {

class ReservationClosingDayTest : public DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        db().execScript(R"(
insert into magazie (magazie, den_magazie) values ('IS1', 'Sursa'), ('IZ1', 'Rezervari') on conflict do nothing;
insert into partener (partener) values ('Client Inchis') on conflict do nothing;
)");
    }
    // The article `art` with 10 at 5 in IS1.
    void stocked(const QString& art) {
        db().execCommand("insert into articol (articol, um, proc_tva, da_nu_stocabil) values (:a, 'BUC', 19, true)",
                         {{"a", Value(art)}});
        const QString nr = insertDoc("2026-11-01", "NIR", {}, "IS1");
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                         "values ('2026-11-01', 'NIR', :nr, :a, 'BUC', 10, 5, 19)",
                         {{"nr", Value(nr)}, {"a", Value(art)}});
        db().scalar("select o_stoc_scad('2026-11-01', 'NIR', :nr)", {{"nr", Value(nr)}});
    }
    // An order of 'Client Inchis' from IS1 reserving into IZ1: q of `art`.
    void order(const QString& nr, const QString& art, int q) {
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, "
                         "magazie_dest, moneda, curs) values ('2026-11-02', 'Cmd_C', :nr, 'QIR', 'QIR', "
                         "'Client Inchis', 'IS1', 'IZ1', 'Lei', 1)",
                         {{"nr", Value(nr)}});
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                         "values ('2026-11-02', 'Cmd_C', :nr, :a, 'BUC', :q, 100, 19)",
                         {{"nr", Value(nr)}, {"a", Value(art)}, {"q", Value(q)}});
    }
    std::optional<QString> refusal(const QString& sql, const Params& p = {}) {
        try {
            db().exec(sql, p);
            return std::nullopt;
        } catch (const DbError& e) {
            EXPECT_TRUE(e.sqlState().startsWith("QR")) << e.sqlState().toStdString();
            return e.message();
        }
    }
    QString text(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).asString(); }
    // "quantity/value" of an article's lots in a warehouse.
    QString stock(const QString& mag, const QString& art) {
        return text("select coalesce(trim_scale(sum(cant_sold)), 0) || '/' || "
                    "coalesce(trim_scale(round(sum(cant_sold * pret), 4)), 0) from view_stoc_lot "
                    "where magazie_sursa = :m and articol = :a",
                    {{"m", Value(mag)}, {"a", Value(art)}});
    }
    QString state(const QString& nr) {
        return text("select case when data_stoc is null then 'nerezervat' when da_nu_scazut_total_stoc then 'complet' "
                    "else 'partial' end from doc where tip_doc = 'Cmd_C' and nr_doc = :nr",
                    {{"nr", Value(nr)}});
    }
    // "Data Inchid" typed for tomorrow; then, when asked, that day come: the
    // order as it is stored then (its closing's trigger ran on the day it
    // was typed and found it open), its date now today.
    void closedForTomorrow(const QString& nr, bool dayCome) {
        EXPECT_EQ(refusal("update doc set data_inchidere = current_date + 1 where tip_doc = 'Cmd_C' and nr_doc = :n",
                          {{"n", Value(nr)}})
                      .value_or("(accepted)"),
                  "(accepted)");
        if (!dayCome) return;
        db().execCommand("begin");
        db().execCommand("alter table doc disable trigger doc_cmdc_inchidere_rezervare");
        db().execCommand("update doc set data_inchidere = current_date where tip_doc = 'Cmd_C' and nr_doc = :n",
                         {{"n", Value(nr)}});
        db().execCommand("alter table doc enable trigger doc_cmdc_inchidere_rezervare");
        db().execCommand("commit");
    }
};

// The order A (10 reserved of IS1's 10) closed for tomorrow; on that day
// each road that needs the goods or saves the order again frees them into
// IS1 first; beside it the twin whose day has not come: A keeps its 10, and
// the note of another order's rest in the stock limit is refused.
TEST_F(ReservationClosingDayTest, AClosingTypedForALaterDayFreesWhatTheOrderHoldsOnThatDay) {
    const struct {
        const char* what;
        bool dayCome;
        const char* road; // :a the closed order, :b the other order (4 of the article, not reserved)
        const char* refusal;
        const char* stateA;
        const char* reserved; // IZ1
        const char* source; // IS1
    } cases[] = {
        {"that day: the note of another order's rest in the stock limit", true,
         "select pnumere from o_gen_doc_din_rest_livr_cmdc('QIR', '2026-11-05', 'AVZ_C', 'Lei', '2026-11-02', "
         "'Cmd_C', :b)",
         nullptr, "nerezervat", "0/0", "10/50"},
        {"that day: the closed order's header saved again", true,
         "update doc set obs_txt = 'salvat' where tip_doc = 'Cmd_C' and nr_doc = :a", nullptr, "nerezervat", "0/0",
         "10/50"},
        {"that day: a reservation of another order", true, "select o_cmdc_rezervare('2026-11-02', 'Cmd_C', :b, 'QIR')",
         nullptr, "nerezervat", "4/20", "6/30"},
        {"twin: the day not come, the note of another order's rest in the stock limit is refused", false,
         "select pnumere from o_gen_doc_din_rest_livr_cmdc('QIR', '2026-11-05', 'AVZ_C', 'Lei', '2026-11-02', "
         "'Cmd_C', :b)",
         "Nu exista cantitati de livrat in limita stocului!", "complet", "10/50", "0/0"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString k = QString::number(++n);
        const QString art = "Inch C" + k, a = "IA" + k, b = "IB" + k;
        stocked(art);
        order(a, art, 10);
        ASSERT_FALSE(refusal("select o_cmdc_rezervare('2026-11-02', 'Cmd_C', :a, 'QIR')", {{"a", Value(a)}}));
        ASSERT_EQ(stock("IZ1", art), "10/50");
        order(b, art, 4);
        closedForTomorrow(a, c.dayCome);
        EXPECT_EQ(refusal(QString::fromLatin1(c.road), {{"a", Value(a)}, {"b", Value(b)}}).value_or(QString()),
                  QString::fromLatin1(c.refusal ? c.refusal : ""));
        EXPECT_EQ(state(a), QString::fromLatin1(c.stateA));
        EXPECT_EQ(stock("IZ1", art), QString::fromLatin1(c.reserved));
        EXPECT_EQ(stock("IS1", art), QString::fromLatin1(c.source));
        if (QLatin1String(c.what).contains(QLatin1String("note of another order's rest")) && !c.refusal)
            EXPECT_EQ(text("select trim_scale(sum(p.cant)) from doc_poz p where p.tip_doc = 'AVZ_C' and "
                           "p.tip_doc_initial = 'Cmd_C' and p.nr_doc_initial = :b",
                           {{"b", Value(b)}}),
                      "4");
        EXPECT_EQ(ledgerViolations(db()), QStringList());
    }
}

} // namespace
