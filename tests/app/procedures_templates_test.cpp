// Filling a combo box with the report server's templates of a kind.
#include "app/windows/FrmProcedures.h"
#include "support/TestDb.h"
#include "support/TestSession.h"

#include <QComboBox>
#include <gtest/gtest.h>

using namespace qir;

namespace {

// Seeds the raport_tipizate table before each test and checks which r_java_service names
// umpleComboBoxTipizate puts in a combo box, and in what order. The rows go in through the
// database handle that the tests also pass to TfrmProcedures. Each test then calls the method
// repeatedly on one combo box and reads it back with items(), so a call must replace what the
// previous one left.
class ProceduresTemplatesTest : public qir::test::DbTest {
protected:
    qir::test::TestSession ts;
    // An already existing table is kept as it is, so the delete is what guarantees that the
    // expected lists see only the rows inserted here.
    void SetUp() override {
        DbTest::SetUp();
        // The table belongs to the print-template area; made here when the
        // schema under test does not have it yet.
        db().execScript(
            "create table if not exists raport_tipizate (tipizat text, raport text, den_raport text,"
            " da_nu_valuta boolean default false, r_java_service text,"
            " da_nu_r_java_service boolean default false, da_nu_email boolean default false,"
            " da_nu_traducere boolean default false, discontinued boolean default false,"
            " cod_tipizat text, producator_tipizat text, lot_producator text, baza_legala text, data_ins date);"
            "delete from raport_tipizate;");
        struct Row {
            const char* tipizat;
            const char* den;
            bool valuta;
            const char* java;
            bool web;
            bool discontinued;
        };
        // The first five rows share one kind and differ in the flags, so each filter has a row to
        // drop. FactCI_EN and FACTCIX begin with that kind when case is ignored; AVZ_C must not
        // turn up in either test.
        const Row rows[] = {
            {"FactCI", "Factura standard", false, "FactCI_std", true, false},
            {"FactCI", "Factura A4 logo", false, "FactCI_logo", true, false},
            {"FactCI", "Factura veche", false, "FactCI_old", true, true}, // retired
            {"FactCI", "Factura locala", false, "FactCI_local", false, false}, // printed locally
            {"FactCI", "Factura valuta", true, "FactCI_val", true, false},
            {"FactCI_EN", "Invoice", false, "FactCI_en", true, false},
            {"FACTCIX", "Factura X", false, "FactCI_x", true, false},
            {"AVZ_C", "Aviz", false, "Aviz_std", true, false},
        };
        for (const Row& r : rows)
            db().execCommand(
                "insert into raport_tipizate (tipizat, den_raport, da_nu_valuta, r_java_service,"
                " da_nu_r_java_service, discontinued) values (:t, :d, :v, :j, :w, :x)",
                {{"t", r.tipizat}, {"d", r.den}, {"v", r.valuta}, {"j", r.java}, {"w", r.web}, {"x", r.discontinued}});
    }
    static QStringList items(const QComboBox& cb) {
        QStringList out;
        for (int i = 0; i < cb.count(); ++i) out << cb.itemText(i);
        return out;
    }
};

} // namespace

TEST_F(ProceduresTemplatesTest, StrictKindPatternKindAndNoMatch) {
    TfrmProcedures procs(ts.session, &db());
    QComboBox cb;
    // A leftover entry: the first case passes only if the call clears the box before filling it.
    cb.addItem("ramas din apelul trecut");
    struct Case {
        QString tipizat;
        bool strict, valuta;
        QStringList expected; // in den_raport order
    };
    // In the first case "Factura A4 logo" sorts before "Factura standard", so FactCI_logo comes
    // first although it was inserted second.
    const QList<Case> cases{
        {"FactCI", true, false, {"FactCI_logo", "FactCI_std"}},
        {"FactCI", true, true, {"FactCI_val"}},
        {"FactCI", false, false, {"FactCI_x", "FactCI_en"}}, // longer kinds only, any case
        {"factci", false, false, {"FactCI_x", "FactCI_en"}},
        {"factci", true, false, {}}, // the strict kind is compared exactly
        {"Cmd_C", true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tipizat.toStdString() + (c.strict ? " strict" : " like"));
        // Finding no template still returns true; only the empty box and index -1 show it.
        EXPECT_TRUE(procs.umpleComboBoxTipizate(&cb, c.tipizat, c.strict, c.valuta));
        EXPECT_EQ(items(cb), c.expected);
        EXPECT_EQ(cb.currentIndex(), c.expected.isEmpty() ? -1 : 0);
        EXPECT_FALSE(procs.dsRaportTipizate.isActive());
        EXPECT_FALSE(procs.dsRaportTipizateLike.isActive());
    }
}

// A kind holding a backslash is literal in the pattern search (no invalid
// LIKE pattern on the server).
TEST_F(ProceduresTemplatesTest, ABackslashInTheKindIsLiteral) {
    // After C++ and SQL unescaping the first kind is Dosar\1, with a single backslash; the second
    // is the same text without it.
    db().execCommand("insert into raport_tipizate (tipizat, den_raport, r_java_service, da_nu_r_java_service) "
                     "values (E'Dosar\\\\1', 'Dosar', 'Dosar_java', true), ('Dosar1', 'Altul', 'Altul_java', true)");
    TfrmProcedures procs(ts.session, &db());
    QComboBox cb;
    EXPECT_TRUE(procs.umpleComboBoxTipizate(&cb, "Dosar", false, false));
    EXPECT_EQ(items(cb), (QStringList{"Altul_java", "Dosar_java"})); // by den_raport
    EXPECT_TRUE(procs.umpleComboBoxTipizate(&cb, "Dosar\\", false, false));
    EXPECT_EQ(items(cb), QStringList{"Dosar_java"});
    EXPECT_TRUE(procs.umpleComboBoxTipizate(&cb, "Dosar", true, false));
    EXPECT_EQ(items(cb), QStringList{});
}
