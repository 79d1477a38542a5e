// One line of an operated document operated again on the lots typed per lot:
// the invoice's re-operation (the line's quantity kept) and the delivery
// note's quantity correction (the line's quantity becomes the typed sum)
// share their checks and their write. Each check refuses alike in both and
// changes nothing; each succeeds with its own rule for the quantity. Ends
// with the ledger check.
#include "delivery/AvzFixture.h"

using namespace qir;
using namespace qir::test;

namespace {

class AvzReoperareLinieTest : public AvzTest {
protected:
    void SetUp() override {
        AvzTest::SetUp();
        receipt("R1", "S1", "A", "5", "12", "L1");
        receipt("R2", "S1", "A", "10", "15", "L2");
        receipt("R3", "S1", "B", "10", "3", "L3");
        note("N1", "Client Avz", {"A:3"});
        db().scalar("select o_stoc_scad_aviz(:d, 'AVZ_C', 'N1', 'QIR')", {{"d", kData}});
        note("N2", "Client Avz", {"A:3"});
    }
    // The session's lots of the note's line 1 with the quantities "R1=x,R2=y" typed.
    void typeLots(const QString& nr, const QString& typed) {
        db().scalar("select o_oferta_stoc_pe_lot_pregatire('S1', :d, 'AVZ_C', :n, 1, 'A')", {{"d", kData}, {"n", nr}});
        db().execCommand("update aoferta_stoc_pe_lot set cant_necesar = 0 where session_key = qir_session_key()");
        for (const QString& t : typed.split(',', Qt::SkipEmptyParts))
            db().execCommand("update aoferta_stoc_pe_lot set cant_necesar = :c::numeric "
                             "where session_key = qir_session_key() and nr_doc = :r",
                             {{"r", t.section('=', 0, 0)}, {"c", t.section('=', 1)}});
    }
    QString call(const QString& function, const QString& nr, int scv = 1) {
        try {
            db().scalar("select " + function + "(:d, 'AVZ_C', :n, :s)", {{"d", kData}, {"n", nr}, {"s", scv}});
        } catch (const DbError& e) {
            return e.message();
        }
        return {};
    }
    QString state() {
        return db()
            .scalar(
                "select (select string_agg(trim_scale(cant)::text, ',') from doc_poz where nr_doc = 'N1') || ' ' || "
                "coalesce((select string_agg(nr_doc_i || '=' || trim_scale(cant)::text, ',' order by nr_doc_i) "
                "from doc_poz_stoc where nr_doc_e = 'N1' and tip_doc_e = 'AVZ_C'), '')")
            .asString();
    }
};

TEST_F(AvzReoperareLinieTest, BothRefuseAlikeAndEachKeepsItsRuleForTheQuantity) {
    const QString reoperare = "o_oferta_stoc_pe_scv_lot_data_expirare";
    const QString corectare = "o_oferta_stoc_pe_scv_lot_data_expirare_corectare";
    ASSERT_EQ(state(), "3 R1=3");
    struct Case {
        const char* why;
        const char* nr;
        int scv;
        const char* typed;
        const char* refusal;
    };
    for (const Case& c : std::vector<Case>{
             {"no such line", "N1", 9, "R1=3", "Pozitia 9 nu exista"},
             {"not operated", "N2", 1, "R1=3", "Operatiune refuzata! Documentul nu este operat"},
             {"a negative quantity", "N1", 1, "R1=4,R2=-1", "Cantitatea pe lot nu poate fi negativa"},
         }) {
        for (const QString& f : {reoperare, corectare}) {
            SCOPED_TRACE(std::string(c.why) + " / " + f.toStdString());
            typeLots(c.nr, c.typed);
            EXPECT_EQ(call(f, c.nr, c.scv), c.refusal);
            EXPECT_EQ(state(), "3 R1=3");
        }
    }
    // a lot of another article slipped into the rows
    for (const QString& f : {reoperare, corectare}) {
        typeLots("N1", "R1=3");
        db().execCommand("update aoferta_stoc_pe_lot set cant_necesar = 1, nr_doc = 'R3', lot = 'L3' "
                         "where session_key = qir_session_key() and nr_doc = 'R2'");
        EXPECT_EQ(call(f, "N1"), "Lotul R3/1 nu este un lot al articolului A in magazia S1") << f.toStdString();
        EXPECT_EQ(state(), "3 R1=3");
    }
    // the quantities of the session's rows of another article are not the line's
    const auto otherArticle = [&] {
        db().execCommand("insert into aoferta_stoc_pe_lot (articol, cant_sold, cant_necesar, lot, data_doc, tip_doc, "
                         "nr_doc, scv) values ('B', 10, 7, 'L3', :d, 'NIR', 'R3', 1)",
                         {{"d", kIntrare}});
    };
    // the re-operation keeps the quantity: the lots must make it
    typeLots("N1", "R1=2,R2=1");
    otherArticle();
    EXPECT_EQ(call(reoperare, "N1"), "");
    EXPECT_EQ(state(), "3 R1=2,R2=1");
    typeLots("N1", "R1=1,R2=1");
    EXPECT_EQ(call(reoperare, "N1"), "Suma cantitatilor pe loturi difera de cantitatea pozitiei");
    typeLots("N1", "R1=1,R2=2");
    EXPECT_EQ(call(reoperare, "N1"), "");
    EXPECT_EQ(state(), "3 R1=1,R2=2");
    // the correction makes the quantity the lots' sum
    typeLots("N1", "R1=2,R2=2");
    otherArticle();
    EXPECT_EQ(call(corectare, "N1"), "");
    EXPECT_EQ(state(), "4 R1=2,R2=2");
    EXPECT_EQ(db().scalar("select count(*) from actiuni_doc where nr_doc = 'N1' and (ce like 'reoperare%' "
                          "or ce like 'corectare cantitate%')")
                  .asInt(),
              3);
}

} // namespace
