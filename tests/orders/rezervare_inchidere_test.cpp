// A client order closed ("Data Inchid") for a later day: while that day has
// not come it keeps what it reserved; once it has come, what it holds in its
// reservation warehouse goes back to the source as a closing on its own day
// sends it, at the first road that needs the goods or saves the order again.
// Every road that takes stock or reads what is free does so (its own state
// read, a voucher, a typed note, a transfer, the lot offer, a document's
// stock check), on that day and after it, for the articles it concerns.
// Every test ends with the ledger check (LedgerDbTest), which flags a closed
// order still holding its rest.
#include "documents/DocFixture.h"
#include "support/SessionWait.h"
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
insert into magazie (magazie, den_magazie) values ('IS1', 'Sursa'), ('IZ1', 'Rezervari'), ('ID1', 'Destinatie')
on conflict do nothing;
insert into partener (partener) values ('Client Inchis'), ('Client Altul') on conflict do nothing;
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
    // was typed and found it open), its date now today (`movedTo` days from
    // today: -1, a day after it).
    void closedForTomorrow(const QString& nr, bool dayCome, int movedTo = 0) {
        EXPECT_EQ(refusal("update doc set data_inchidere = current_date + 1 where tip_doc = 'Cmd_C' and nr_doc = :n",
                          {{"n", Value(nr)}})
                      .value_or("(accepted)"),
                  "(accepted)");
        if (!dayCome) return;
        db().execCommand("begin");
        db().execCommand("alter table doc disable trigger doc_cmdc_inchidere_rezervare");
        db().execCommand("update doc set data_inchidere = current_date + :k where tip_doc = 'Cmd_C' and nr_doc = :n",
                         {{"k", Value(movedTo)}, {"n", Value(nr)}});
        db().execCommand("alter table doc enable trigger doc_cmdc_inchidere_rezervare");
        db().execCommand("commit");
    }
    // The article `art` with 10 at 5 in IS1, reserved whole by the order
    // `nr` (IS1 -> IZ1): IS1 holds nothing left.
    void reserved(const QString& art, const QString& nr) {
        stocked(art);
        order(nr, art, 10);
        ASSERT_EQ(refusal("select o_cmdc_rezervare('2026-11-02', 'Cmd_C', :a, 'QIR')", {{"a", Value(nr)}}),
                  std::nullopt);
        ASSERT_EQ(stock("IS1", art), "0/0");
        ASSERT_EQ(stock("IZ1", art), "10/50");
    }
    // A document of kind `tip` (a note: of another partner, a transfer: into
    // ID1) dated today from IS1, taking `cant` of `art`; its number.
    QString taker(const QString& tip, const QString& art, const QString& cant = "10") {
        const bool note = tip == QLatin1String("AVZ_C");
        const Result r = db().exec(
            "insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, magazie_dest, "
            "moneda, curs, tip_doc_fel) values (current_date, :t, null, 'QIR', 'QIR', :p, 'IS1', :dest, 'Lei', 1, "
            ":fel) returning nr_doc",
            {{"t", Value(tip)},
             {"p", note ? Value(QStringLiteral("Client Altul")) : Value()},
             {"dest", tip == QLatin1String("BT") ? Value(QStringLiteral("ID1")) : Value()},
             {"fel", note ? Value(QStringLiteral("Urmeaza factura")) : Value()}});
        const QString nr = r.value(0, 0).asString();
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                         "values (current_date, :t, :nr, :a, 'BUC', :q::numeric, 7, 19)",
                         {{"t", Value(tip)}, {"nr", Value(nr)}, {"a", Value(art)}, {"q", Value(cant)}});
        return nr;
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

// Each road, on the day the closing has come, a day after it, and its twin
// whose day has not come: the order A (10 reserved of IS1's 10). :o the
// order, :n the road's own document (of `kind`, dated today, taking 10 of
// the article from IS1; none for the order's own state). Its statements run
// in turn, the last one's answer read; "%1" in an answer is the article.
TEST_F(ReservationClosingDayTest, OnTheDayAndAfterItEveryRoadFindsTheGoodsTheClosedOrderHeld) {
    struct Road {
        const char* what;
        const char* kind; // the road's document, or null
        QStringList sql;
        const char* come; // its answer once the day has come
        const char* notCome; // its answer, or its refusal, while it has not
        bool takes; // the road takes the 10 from IS1
    };
    const char* shortage = "Stoc insuficient la pozitia 1 (%1)";
    const QString offered = "select coalesce(trim_scale(sum(cant_propusa)), 0) || ' din ' || "
                            "coalesce(string_agg(distinct magazie_sursa, ','), '-') from pg_temp.tmp_ofertafifo";
    const QString offer = "select o_stoc_scad_oferta_stoc(current_date, 'BC', :n)";
    const Road roads[] = {
        {"the order's reservation state", nullptr, {"select o_cmdc_rezervare_stare('2026-11-02', 'Cmd_C', :o)"},
         "nerezervat", "complet", false},
        {"a voucher (BC)", "BC", {"select o_stoc_scad(current_date, 'BC', :n)"}, "true", shortage, true},
        {"a typed delivery note", "AVZ_C", {"select o_stoc_scad_aviz(current_date, 'AVZ_C', :n, 'QIR')"},
         "S-a operat scaderea stocului", shortage, true},
        {"a transfer (BT)", "BT", {"select o_stoc_scad(current_date, 'BT', :n)"}, "true", shortage, true},
        {"the lot offer's reading", "BC", {offer, offered}, "10 din IS1", "0 din -", false},
        // (the day not come: nothing to take, nothing written)
        {"the lot offer's discharge", "BC", {offer, "select o_stoc_scad_oferta()"}, "true", "false", true},
        {"the stock check of a document", "BC",
         {"select coalesce(trim_scale(cant_disponibil), 0) || ' lipsa ' || coalesce(trim_scale(cant_lipsa), 0) "
          "from o_doc_verif_stoc(current_date, 'BC', :n)"},
         "10 lipsa 0", "0 lipsa 10", false},
    };
    int n = 0;
    for (const int days : {0, -1, 1}) {
        const bool come = days <= 0;
        for (const Road& r : roads) {
            SCOPED_TRACE(QString("%1, closing today %2").arg(QString::fromLatin1(r.what)).arg(days, 0, 10)
                             .toStdString());
            const QString k = QString::number(++n);
            const QString art = "Inchis Art " + k, a = "IO" + k;
            reserved(art, a);
            closedForTomorrow(a, come, days);
            // as stored: still stamped as holding its whole reservation
            EXPECT_EQ(state(a), "complet");
            const QString doc = r.kind ? taker(QString::fromLatin1(r.kind), art) : QString();
            const Params p{{"o", Value(a)}, {"n", Value(doc)}};
            QString got;
            try {
                for (const QString& sql : r.sql) got = db().scalar(sql, p).asString();
            } catch (const DbError& e) {
                EXPECT_TRUE(e.sqlState().startsWith("QR")) << e.sqlState().toStdString();
                got = e.message();
            }
            QString want = QString::fromLatin1(come ? r.come : r.notCome);
            if (want.contains(QLatin1String("%1"))) want = want.arg(art);
            EXPECT_EQ(got, want);
            if (come) {
                // the closed order holds nothing: its 10 went back to IS1 by one transfer (and its receipt)
                EXPECT_EQ(state(a), "nerezervat");
                EXPECT_EQ(stock("IZ1", art), "0/0");
                EXPECT_EQ(stock("IS1", art), r.takes ? "0/0" : "10/50");
                EXPECT_EQ(text("select count(*) from doc where tip_doc = 'BT' and tip_doc_baza = 'Cmd_C' and "
                               "nr_doc_baza = :o",
                               p),
                          "1");
                if (r.takes)
                    EXPECT_EQ(text("select coalesce(trim_scale(sum(s.cant)), 0) from doc_poz_stoc s join doc d on "
                                   "(d.data_doc, d.tip_doc, d.nr_doc) = (s.data_doc_i, s.tip_doc_i, s.nr_doc_i) "
                                   "where s.tip_doc_e = :k and s.nr_doc_e = :n and d.magazie_sursa = 'IS1'",
                                   {{"k", Value(QString::fromLatin1(r.kind))}, {"n", Value(doc)}}),
                              "10");
            } else {
                // the order keeps its reservation: nothing moved
                EXPECT_EQ(state(a), "complet");
                EXPECT_EQ(stock("IZ1", art), "10/50");
                EXPECT_EQ(stock("IS1", art), "0/0");
                EXPECT_EQ(text("select count(*) from doc where tip_doc = 'BT' and nr_doc_baza = :o", p), "0");
            }
            EXPECT_EQ(ledgerViolations(db()), QStringList());
        }
    }
}

// Only the closings of the articles a road concerns are freed: a voucher of
// another article leaves the closed order's goods where they are (the next
// road of its article frees them), and an order closed for today whose
// goods are all asked by its own note not operated yet is passed by.
TEST_F(ReservationClosingDayTest, ARoadFreesOnlyTheClosingsOfItsArticles) {
    reserved("Inchis Doi", "IO1");
    closedForTomorrow("IO1", true);
    reserved("Inchis Alt", "IO2");
    // IO2's goods are all asked by its own note of its rest, from IZ1, not operated yet
    ASSERT_EQ(refusal("select pnumere from o_gen_doc_din_rest_livr_cmdc('QIR', '2026-11-05', 'AVZ_C', 'Lei', "
                      "'2026-11-02', 'Cmd_C', 'IO2')"),
              std::nullopt);
    closedForTomorrow("IO2", true);
    db().execCommand("insert into articol (articol, um, proc_tva, da_nu_stocabil) values ('Inchis Liber', 'BUC', 19, "
                     "true)");
    const QString nir = insertDoc("2026-11-01", "NIR", {}, "IS1");
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                     "values ('2026-11-01', 'NIR', :nr, 'Inchis Liber', 'BUC', 3, 2, 19)",
                     {{"nr", Value(nir)}});
    db().scalar("select o_stoc_scad('2026-11-01', 'NIR', :nr)", {{"nr", Value(nir)}});
    const QString bc = taker("BC", "Inchis Liber", "3");
    EXPECT_EQ(refusal("select o_stoc_scad(current_date, 'BC', :n)", {{"n", Value(bc)}}), std::nullopt);
    EXPECT_EQ(stock("IZ1", "Inchis Doi"), "10/50");
    EXPECT_EQ(state("IO1"), "complet");
    // a voucher of IO1's article frees IO1; IO2's goods stay for its note
    const QString bc2 = taker("BC", "Inchis Doi", "4");
    EXPECT_EQ(refusal("select o_stoc_scad(current_date, 'BC', :n)", {{"n", Value(bc2)}}), std::nullopt);
    EXPECT_EQ(stock("IS1", "Inchis Doi"), "6/30");
    EXPECT_EQ(state("IO1"), "nerezervat");
    const QString bc3 = taker("BC", "Inchis Alt", "1");
    EXPECT_EQ(refusal("select o_stoc_scad(current_date, 'BC', :n)", {{"n", Value(bc3)}}),
              "Stoc insuficient la pozitia 1 (Inchis Alt)");
    EXPECT_EQ(stock("IZ1", "Inchis Alt"), "10/50");
    EXPECT_EQ(text("select count(*) from doc where tip_doc = 'BT' and nr_doc_baza = 'IO2'"), "0");
    EXPECT_EQ(ledgerViolations(db()), QStringList());
}

// Two sessions take the closed order's article on its day at once, 5 each:
// the first frees the order's 10 and holds it; the second waits for the
// order, then finds it freed and takes its 5 from what came back. The goods
// come back once (one transfer), both vouchers pass, IS1 ends empty.
TEST_F(ReservationClosingDayTest, TwoRoadsAtOnceOnTheDayFreeTheGoodsOnce) {
    reserved("Inchis Doua", "IO1");
    closedForTomorrow("IO1", true);
    const QString first = taker("BC", "Inchis Doua", "5");
    const QString second = taker("BC", "Inchis Doua", "5");
    auto holder = newConnection();
    auto other = newConnection();
    const int otherPid = backendPid(*other);
    holder->execCommand("begin");
    holder->scalar("select o_stoc_scad(current_date, 'BC', :n)", {{"n", Value(first)}});
    SessionThread later([&] { other->scalar("select o_stoc_scad(current_date, 'BC', :n)", {{"n", Value(second)}}); });
    EXPECT_TRUE(waitsForLock(db(), otherPid, later.finished()));
    holder->execCommand("commit");
    EXPECT_EQ(later.join().value_or("(accepted)"), "(accepted)");
    EXPECT_EQ(text("select count(*) from doc where tip_doc = 'BT' and nr_doc_baza = 'IO1'"), "1");
    EXPECT_EQ(stock("IS1", "Inchis Doua"), "0/0");
    EXPECT_EQ(stock("IZ1", "Inchis Doua"), "0/0");
    EXPECT_EQ(state("IO1"), "nerezervat");
    EXPECT_EQ(ledgerViolations(db()), QStringList());
}

} // namespace
