// A client order closed ("Data Inchid") for a later day gives back, on that
// day and after it, what it still holds in its reservation warehouse to
// every road that takes stock or reads what is free: its own state read,
// a voucher, a typed delivery note, a transfer, the lot offer (its reading
// and its discharge), the stock check of a document. The order has reserved
// the whole stock of its article (10 of MP's 10 into REZ); a road of another
// document takes those 10 from MP. The database has no "today" of its own to
// set: the closing is typed for tomorrow (its trigger finds the order open),
// then moved to today or yesterday with that trigger switched off in the
// test's own database, as the order stands once the day has come. Beside
// each road its twin whose day has not come: the order keeps its 10 and the
// road is refused (or offered nothing). Every row ends with the ledger check.
#include "documents/DocFixture.h"
#include "support/SessionWait.h"
#include <gtest/gtest.h>
#include <optional>

using namespace qir;
using namespace qir::test;

namespace {

class ClosingComeTest : public DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        db().execScript(R"(
insert into magazie (magazie, den_magazie) values ('MP', 'Materii prime'), ('REZ', 'Rezervari'),
  ('DST', 'Destinatie') on conflict do nothing;
insert into partener (partener) values ('Client Inchis'), ('Client Altul') on conflict do nothing;
)");
    }
    QString text(const QString& sql, const Params& p = {}) { return db().scalar(sql, p).asString(); }
    std::optional<QString> refusal(const QString& sql, const Params& p = {}) {
        try {
            db().exec(sql, p);
            return std::nullopt;
        } catch (const DbError& e) {
            EXPECT_TRUE(e.sqlState().startsWith("QR")) << e.sqlState().toStdString();
            return e.message();
        }
    }
    // The article `art` with 10 at 5 in MP, reserved whole by the order `nr`
    // of 'Client Inchis' (MP -> REZ): MP holds nothing left.
    void reserved(const QString& art, const QString& nr) {
        db().execCommand("insert into articol (articol, um, proc_tva, da_nu_stocabil, conts_venit) "
                         "values (:a, 'BUC', 21, true, '707')",
                         {{"a", Value(art)}});
        const QString nir = insertDoc("2026-11-01", "NIR", {}, "MP");
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                         "values ('2026-11-01', 'NIR', :nr, :a, 'BUC', 10, 5, 21)",
                         {{"nr", Value(nir)}, {"a", Value(art)}});
        db().scalar("select o_stoc_scad('2026-11-01', 'NIR', :nr)", {{"nr", Value(nir)}});
        db().execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, "
                         "magazie_dest, moneda, curs) values ('2026-11-02', 'Cmd_C', :nr, 'QIR', 'QIR', "
                         "'Client Inchis', 'MP', 'REZ', 'Lei', 1)",
                         {{"nr", Value(nr)}});
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                         "values ('2026-11-02', 'Cmd_C', :nr, :a, 'BUC', 10, 100, 21)",
                         {{"nr", Value(nr)}, {"a", Value(art)}});
        ASSERT_EQ(refusal("select o_cmdc_rezervare('2026-11-02', 'Cmd_C', :nr, 'QIR')", {{"nr", Value(nr)}}),
                  std::nullopt);
        ASSERT_EQ(stock("MP", art), "0/0");
        ASSERT_EQ(stock("REZ", art), "10/50");
    }
    // "Data Inchid" typed for tomorrow (accepted: the order stays open), then
    // moved `days` from today (0: that day has come, -1: a day after it; 1:
    // left as typed) past the closing's trigger, as the order stands then.
    void closed(const QString& nr, int days) {
        ASSERT_EQ(refusal("update doc set data_inchidere = current_date + 1 where tip_doc = 'Cmd_C' and nr_doc = :n",
                          {{"n", Value(nr)}}),
                  std::nullopt);
        ASSERT_EQ(stamp(nr), "complet");
        if (days == 1) return;
        db().execCommand("begin");
        db().execCommand("alter table doc disable trigger doc_cmdc_inchidere_rezervare");
        db().execCommand("update doc set data_inchidere = current_date + :k where tip_doc = 'Cmd_C' and nr_doc = :n",
                         {{"k", Value(days)}, {"n", Value(nr)}});
        db().execCommand("alter table doc enable trigger doc_cmdc_inchidere_rezervare");
        db().execCommand("commit");
        // as stored: still stamped as holding its whole reservation
        ASSERT_EQ(stamp(nr), "complet");
    }
    // "quantity/value" of an article's lots in a warehouse.
    QString stock(const QString& mag, const QString& art) {
        return text("select coalesce(trim_scale(sum(cant_sold)), 0) || '/' || "
                    "coalesce(trim_scale(round(sum(cant_sold * pret), 4)), 0) from view_stoc_lot "
                    "where magazie_sursa = :m and articol = :a",
                    {{"m", Value(mag)}, {"a", Value(art)}});
    }
    // The order's stamp as stored (no function called).
    QString stamp(const QString& nr) {
        return text("select case when data_stoc is null then 'nerezervat' when da_nu_scazut_total_stoc then 'complet' "
                    "else 'partial' end from doc where tip_doc = 'Cmd_C' and nr_doc = :nr",
                    {{"nr", Value(nr)}});
    }
    // A document of kind `tip` (a note: of another partner) from MP taking `cant` of `art`.
    QString taker(const QString& tip, const QString& art, const QString& cant = "10") {
        const bool note = tip == QLatin1String("AVZ_C");
        const Result r = db().exec(
            "insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, magazie_sursa, magazie_dest, "
            "moneda, curs, tip_doc_fel) values (current_date, :t, null, 'QIR', 'QIR', :p, 'MP', :dest, 'Lei', 1, "
            ":fel) returning nr_doc",
            {{"t", Value(tip)},
             {"p", note ? Value(QStringLiteral("Client Altul")) : Value()},
             {"dest", tip == QLatin1String("BT") ? Value(QStringLiteral("DST")) : Value()},
             {"fel", note ? Value(QStringLiteral("Urmeaza factura")) : Value()}});
        const QString nr = r.value(0, 0).asString();
        db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                         "values (current_date, :t, :nr, :a, 'BUC', :q::numeric, 7, 21)",
                         {{"t", Value(tip)}, {"nr", Value(nr)}, {"a", Value(art)}, {"q", Value(cant)}});
        return nr;
    }
};

// Each road, on the day the closing has come, a day after it, and its twin
// whose day has not come. :a the article, :o the closed order, :n the
// road's own document (made by `kind`, none for the order's own state).
TEST_F(ClosingComeTest, OnTheDayAndAfterItEveryRoadFindsTheGoodsTheClosedOrderHeld) {
    struct Road {
        const char* what;
        const char* kind; // the road's document, or null
        const char* sql;
        const char* answer; // its answer (a text or a number), or the twin's refusal
    };
    const QString shortage = "Stoc insuficient la pozitia 1 (%1)";
    const Road roads[] = {
        {"the order's reservation state", nullptr, "select o_cmdc_rezervare_stare('2026-11-02', 'Cmd_C', :o)", nullptr},
        {"a voucher (BC)", "BC", "select o_stoc_scad(current_date, 'BC', :n)", nullptr},
        {"a typed delivery note", "AVZ_C", "select o_stoc_scad_aviz(current_date, 'AVZ_C', :n, 'QIR')", nullptr},
        {"a transfer (BT)", "BT", "select o_stoc_scad(current_date, 'BT', :n)", nullptr},
        {"the lot offer's reading", "BC",
         "select o_stoc_scad_oferta_stoc(current_date, 'BC', :n); "
         "select coalesce(trim_scale(sum(cant_propusa)), 0) || ' din ' || coalesce(string_agg(distinct "
         "magazie_sursa, ','), '-') from pg_temp.tmp_ofertafifo",
         nullptr},
        {"the lot offer's discharge", "BC",
         "select o_stoc_scad_oferta_stoc(current_date, 'BC', :n); select o_stoc_scad_oferta()", nullptr},
        {"the stock check of a document", "BC",
         "select coalesce(trim_scale(cant_disponibil), 0) || ' lipsa ' || coalesce(trim_scale(cant_lipsa), 0) "
         "from o_doc_verif_stoc(current_date, 'BC', :n)",
         nullptr},
    };
    // what each road answers, per day: come (today or yesterday), or not (tomorrow)
    auto answerCome = [](const Road& r) -> QString {
        const QString w = QString::fromLatin1(r.what);
        if (w.contains("state")) return "nerezervat";
        if (w.contains("reading")) return "10 din MP";
        if (w.contains("stock check")) return "10 lipsa 0";
        if (w.contains("note")) return "S-a operat scaderea stocului";
        return "true";
    };
    auto answerNotCome = [&](const Road& r, const QString& art) -> std::optional<QString> {
        const QString w = QString::fromLatin1(r.what);
        if (w.contains("state")) return QString("complet");
        if (w.contains("reading")) return QString("0 din -");
        if (w.contains("stock check")) return QString("0 lipsa 10");
        if (w.contains("discharge")) return QString("false"); // nothing to take: nothing written
        return shortage.arg(art);
    };
    int n = 0;
    for (const int days : {0, -1, 1}) {
        for (const Road& r : roads) {
            SCOPED_TRACE(QString("%1, closing at today %2 %3").arg(r.what).arg(days < 0 ? "-" : "+").arg(std::abs(days))
                             .toStdString());
            const QString k = QString::number(++n);
            const QString art = "Inchis Art " + k, order = "IO" + k;
            reserved(art, order);
            closed(order, days);
            const QString doc = r.kind ? taker(QString::fromLatin1(r.kind), art) : QString();
            const Params p{{"a", Value(art)}, {"o", Value(order)}, {"n", Value(doc)}};
            QString got;
            std::optional<QString> refused;
            try {
                const QStringList steps = QString::fromLatin1(r.sql).split("; ");
                for (const QString& s : steps) got = db().scalar(s, p).asString();
            } catch (const DbError& e) {
                EXPECT_TRUE(e.sqlState().startsWith("QR")) << e.sqlState().toStdString();
                refused = e.message();
            }
            const bool come = days <= 0;
            if (come) {
                EXPECT_EQ(refused.value_or("(accepted)"), "(accepted)");
                EXPECT_EQ(got, answerCome(r));
                // the closed order holds nothing: its 10 went back to MP, by a transfer and its receipt
                EXPECT_EQ(stamp(order), "nerezervat");
                EXPECT_EQ(stock("REZ", art), "0/0");
                const bool took = r.kind && !QString::fromLatin1(r.what).contains("reading") &&
                                  !QString::fromLatin1(r.what).contains("stock check");
                EXPECT_EQ(stock("MP", art), took ? "0/0" : "10/50");
                EXPECT_EQ(text("select count(*) from doc where tip_doc = 'BT' and tip_doc_baza = 'Cmd_C' and "
                               "nr_doc_baza = :o",
                               p),
                          "1");
                if (took)
                    EXPECT_EQ(text("select coalesce(trim_scale(sum(s.cant)), 0) from doc_poz_stoc s join doc d on "
                                   "(d.data_doc, d.tip_doc, d.nr_doc) = (s.data_doc_i, s.tip_doc_i, s.nr_doc_i) "
                                   "where s.tip_doc_e = :k and s.nr_doc_e = :n and d.magazie_sursa = 'MP'",
                                   {{"k", Value(QString::fromLatin1(r.kind))}, {"n", Value(doc)}}),
                              "10");
            } else {
                const std::optional<QString> want = answerNotCome(r, art);
                if (refused)
                    EXPECT_EQ(*refused, want.value_or(""));
                else
                    EXPECT_EQ(got, want.value_or(""));
                // the order keeps its reservation: nothing moved
                EXPECT_EQ(stamp(order), "complet");
                EXPECT_EQ(stock("REZ", art), "10/50");
                EXPECT_EQ(stock("MP", art), "0/0");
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
TEST_F(ClosingComeTest, ARoadFreesOnlyTheClosingsOfItsArticles) {
    reserved("Inchis Doi", "IO1");
    closed("IO1", 0);
    reserved("Inchis Alt", "IO2");
    // IO2's goods are all asked by its own note of its rest, from REZ, not operated yet
    ASSERT_EQ(refusal("select pnumere from o_gen_doc_din_rest_livr_cmdc('QIR', '2026-11-05', 'AVZ_C', 'Lei', "
                      "'2026-11-02', 'Cmd_C', 'IO2')"),
              std::nullopt);
    closed("IO2", 0);
    db().execCommand("insert into articol (articol, um, proc_tva, da_nu_stocabil) values ('Inchis Liber', 'BUC', 21, "
                     "true)");
    const QString nir = insertDoc("2026-11-01", "NIR", {}, "MP");
    db().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                     "values ('2026-11-01', 'NIR', :nr, 'Inchis Liber', 'BUC', 3, 2, 21)",
                     {{"nr", Value(nir)}});
    db().scalar("select o_stoc_scad('2026-11-01', 'NIR', :nr)", {{"nr", Value(nir)}});
    const QString bc = taker("BC", "Inchis Liber", "3");
    EXPECT_EQ(refusal("select o_stoc_scad(current_date, 'BC', :n)", {{"n", Value(bc)}}), std::nullopt);
    EXPECT_EQ(stock("REZ", "Inchis Doi"), "10/50");
    EXPECT_EQ(stamp("IO1"), "complet");
    // a voucher of IO1's article frees IO1; IO2's goods stay for its note
    const QString bc2 = taker("BC", "Inchis Doi", "4");
    EXPECT_EQ(refusal("select o_stoc_scad(current_date, 'BC', :n)", {{"n", Value(bc2)}}), std::nullopt);
    EXPECT_EQ(stock("MP", "Inchis Doi"), "6/30");
    EXPECT_EQ(stamp("IO1"), "nerezervat");
    const QString bc3 = taker("BC", "Inchis Alt", "1");
    EXPECT_EQ(refusal("select o_stoc_scad(current_date, 'BC', :n)", {{"n", Value(bc3)}}),
              "Stoc insuficient la pozitia 1 (Inchis Alt)");
    EXPECT_EQ(stock("REZ", "Inchis Alt"), "10/50");
    EXPECT_EQ(text("select count(*) from doc where tip_doc = 'BT' and nr_doc_baza = 'IO2'"), "0");
    EXPECT_EQ(ledgerViolations(db()), QStringList());
}

// Two sessions take the closed order's article on its day at once, 5 each:
// the first frees the order's 10 and holds it; the second waits for the
// order, then finds it freed and takes its 5 from what came back. The goods
// come back once (one transfer), both vouchers pass, MP ends empty.
TEST_F(ClosingComeTest, TwoRoadsAtOnceOnTheDayFreeTheGoodsOnce) {
    reserved("Inchis Doua", "IO1");
    closed("IO1", 0);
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
    EXPECT_EQ(stock("MP", "Inchis Doua"), "0/0");
    EXPECT_EQ(stock("REZ", "Inchis Doua"), "0/0");
    EXPECT_EQ(stamp("IO1"), "nerezervat");
    EXPECT_EQ(ledgerViolations(db()), QStringList());
}

} // namespace
