// The work plans in the database: the forward recomputation of the proposed
// dates over working days (weekends and the listed holidays skipped),
// predecessors and lags, as a table of cases; the refusals (a cycle, a line
// whose period has no working day, an end before the start, a second
// generation); the generation from the standard plan of the article's group;
// the two updatable views.
#include "support/SessionWait.h"
#include "support/TestDb.h"
#include "core/Connection.h"
#include "core/Params.h"
#include "core/Result.h"
#include <gtest/gtest.h>

namespace qir::test {
namespace {

// One operation of a plan: its number, duration, predecessor (0: none) and lag.
struct Op {
    // Also picks the operation's name: addOp writes "Op" plus this number, and SetUp registers Op1
    // to Op5 only, so a case that needs a sixth operation has to register it there first.
    int scv, zile;
    // A double because operation numbers may be fractional, as in the standard plan of the
    // generation test (0.5, 1.5, 2.5).
    double ant;
    int decalaj;
};

// Dates are ISO text. `start` must be given, since setLine parses it without a null check, while
// `sf` may be nullptr. When `refusal` is set, `expected` is not read and stays empty in the table.
struct ZileCase {
    const char* name;
    const char* start; // the line's data_incep
    const char* sf; // the line's data_sf (nullptr: none)
    QStringList holidays;
    QList<Op> ops;
    QStringList expected; // "start..end" per operation, in scv order
    const char* refusal = nullptr; // errcode when refused
};

class PlanMuncaDb : public DbTest {
protected:
    // Leaves one contract line, K1 number 1, without dates and without a plan. Its article belongs
    // to the group 'Mobila', which is the group the generation tests give their standard plan to.
    void SetUp() override {
        DbTest::SetUp();
        db().execScript(R"(
insert into grupa_articol (grupa_articol) values ('Mobila');
insert into articol (articol, um, grupa_articol) values ('Dulap D1', 'BUC', 'Mobila'), ('Fara grupa', 'BUC', null);
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, moneda, curs)
values ('2026-12-01', 'Contr_C', 'K1', 'QIR', 'QIR', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant)
values ('2026-12-01', 'Contr_C', 'K1', 1, 'Dulap D1', 'BUC', 1);
insert into up_activitate (activitate) values ('Proiectare'), ('Executie') on conflict do nothing;
insert into up_operatie (operatie) values ('Op1'), ('Op2'), ('Op3'), ('Op4'), ('Op5') on conflict do nothing;
)");
    }
    // Updates the one line made in SetUp, so it can be called again for each case. A missing end
    // is written as null, which also clears the end date a previous case may have left.
    void setLine(const char* start, const char* sf) {
        Params p;
        p.set("s", Value(QDate::fromString(start, Qt::ISODate)));
        p.set("f", sf ? Value(QDate::fromString(sf, Qt::ISODate)) : Value());
        db().exec("update doc_poz set data_incep = :s, data_sf = :f where nr_doc = 'K1' and scv = 1", p);
    }
    void addOp(const Op& o) {
        Params p;
        p.set("scv", o.scv);
        p.set("op", QString("Op%1").arg(o.scv));
        p.set("zile", o.zile);
        // 0 becomes null, meaning no predecessor. Any positive number is stored as it is, even
        // when no such operation exists, which is what the case with predecessor 9 relies on.
        p.set("ant", o.ant > 0 ? Value(o.ant) : Value());
        p.set("dec", o.decalaj);
        db().exec("insert into up_plan (data_doc, tip_doc, nr_doc, scv, activitate, operatie, scv_operatie, "
                  "durata_zile_operatie, scv_operatie_precedenta, zile_decalaj_operatie_precedenta) "
                  "values ('2026-12-01', 'Contr_C', 'K1', 1, 'Proiectare', :op, :scv, :zile, :ant, :dec)",
                  p);
    }
    // Reads the whole of up_plan without filtering by line, so it is meaningful only while a
    // single line has a plan. The order by scv_operatie is what lets the result be compared
    // directly with ZileCase::expected.
    QStringList dates() {
        QStringList out;
        const Result r = db().exec("select data_incep_propus, data_sf_propus from up_plan order by scv_operatie");
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.value(i, 0).asDate().toString(Qt::ISODate) + ".." + r.value(i, 1).asDate().toString(Qt::ISODate);
        return out;
    }
    // Returns the SQL state, a space and the message, or an empty string when the statement is
    // accepted. Callers can therefore test the code alone with startsWith or compare the whole
    // text. Exceptions other than DbError pass through and fail the test.
    QString refusalOf(const QString& sql) {
        try {
            db().exec(sql);
        } catch (const DbError& e) {
            return e.sqlState() + " " + e.message();
        }
        return {};
    }
};

// 2026-12-04 is a Friday; 2026-12-25 and 26 are the listed holidays where given.
const QList<ZileCase> kZile = {
    {"one operation starts on the line's first working day",
     "2026-12-05",
     nullptr,
     {},
     {{1, 3, 0, 0}},
     {"2026-12-07..2026-12-09"}},
    {"a duration runs over the weekend", "2026-12-04", nullptr, {}, {{1, 3, 0, 0}}, {"2026-12-04..2026-12-08"}},
    {"a chain with a lag of working days",
     "2026-12-03",
     nullptr,
     {},
     {{1, 2, 0, 0}, {2, 1, 1, 2}},
     {"2026-12-03..2026-12-04", "2026-12-09..2026-12-09"}},
    {"holidays are skipped",
     "2026-12-23",
     nullptr,
     {"2026-12-25", "2026-12-28"},
     {{1, 2, 0, 0}, {2, 2, 1, 0}},
     {"2026-12-23..2026-12-24", "2026-12-29..2026-12-30"}},
    {"a line starting on a holiday starts on the next working day",
     "2026-12-25",
     nullptr,
     {"2026-12-25"},
     {{1, 1, 0, 0}},
     {"2026-12-28..2026-12-28"}},
    {"a predecessor numbered after its follower is scheduled first",
     "2026-12-07",
     nullptr,
     {},
     {{1, 1, 3, 0}, {2, 1, 0, 0}, {3, 2, 2, 0}},
     {"2026-12-10..2026-12-10", "2026-12-07..2026-12-07", "2026-12-08..2026-12-09"}},
    {"two followers of one predecessor run in parallel",
     "2026-12-07",
     nullptr,
     {},
     {{1, 2, 0, 0}, {2, 3, 1, 0}, {3, 1, 1, 0}},
     {"2026-12-07..2026-12-08", "2026-12-09..2026-12-11", "2026-12-09..2026-12-09"}},
    {"a duration of 0 takes one day; a negative lag overlaps but not before the line",
     "2026-12-07",
     nullptr,
     {},
     {{1, 0, 0, 0}, {2, 2, 1, -5}},
     {"2026-12-07..2026-12-07", "2026-12-07..2026-12-08"}},
    {"a predecessor that is not in the plan is ignored",
     "2026-12-07",
     nullptr,
     {},
     {{1, 1, 9, 4}},
     {"2026-12-07..2026-12-07"}},
    {"a cycle is refused", "2026-12-07", nullptr, {}, {{1, 1, 3, 0}, {2, 1, 1, 0}, {3, 1, 2, 0}}, {}, "QR401"},
    {"an operation depending on itself is refused", "2026-12-07", nullptr, {}, {{1, 1, 1, 0}}, {}, "QR401"},
    {"a line over non-working days only is refused",
     "2026-12-25",
     "2026-12-27",
     {"2026-12-25"},
     {{1, 1, 0, 0}},
     {},
     "QR402"},
};

// Example with a lag: the line starts on Thursday 2026-12-03 and Op1 takes two days, the 3rd and
// 4th. The lag of 2 uses up Monday the 7th and Tuesday the 8th, so Op2 falls on the 9th. With
// holidays: Op1 ends on the 24th, the 25th and 28th are listed and the 26th and 27th are a
// weekend, so Op2 starts on the 29th.
TEST_F(PlanMuncaDb, ProposedDatesFollowWorkingDaysPredecessorsAndLags) {
    for (const ZileCase& c : kZile) {
        SCOPED_TRACE(c.name);
        // All cases run in one test on the same database, so the operations and holidays of the
        // previous case must go first; otherwise they would enter this case's computation.
        db().execScript("delete from up_plan; delete from up_zile_nelucratoare;");
        for (const QString& h : c.holidays)
            db().exec("insert into up_zile_nelucratoare (zi) values (:z)",
                      Params().set("z", QDate::fromString(h, Qt::ISODate)));
        setLine(c.start, c.sf);
        for (const Op& o : c.ops) addOp(o);
        const QString refused = refusalOf("select o_productie_up_zile('2026-12-01', 'Contr_C', 'K1', 1)");
        if (c.refusal) {
            EXPECT_TRUE(refused.startsWith(c.refusal)) << refused.toStdString();
            // addOp leaves the proposed dates unset, so a count of 0 shows that the refused run
            // wrote none of them, not even for operations that could be placed before the problem
            // was met.
            EXPECT_EQ(db().scalar("select count(*) from up_plan where data_incep_propus is not null").asInt(), 0);
        } else {
            EXPECT_EQ(refused, "");
            EXPECT_EQ(dates(), c.expected);
        }
    }
}

TEST_F(PlanMuncaDb, GenerationCopiesTheGroupsStandardPlanOnce) {
    // The rows are listed out of order and numbered with fractions on purpose. Sorted, 0.5, 1.5
    // and 2.5 become 1, 2 and 3, so Op2's predecessor 1.5 has to become 2, the new number of Op1.
    db().execScript(R"(
insert into locm (cod_locm, den_locm) values ('ATL', 'Atelier');
insert into up_plan_model (grupa_articol, activitate, operatie, scv_operatie, durata_zile_operatie, cod_locm_default,
                           scv_operatie_precedenta, zile_decalaj_operatie_precedenta) values
  ('Mobila', 'Proiectare', 'Op1', 1.5, 2, 'ATL', null, 0),
  ('Mobila', 'Executie', 'Op2', 2.5, 3, null, 1.5, 1),
  ('Mobila', 'Executie', 'Op3', 0.5, 1, null, null, 0);
update doc_poz set data_incep = '2026-12-07';
)");
    EXPECT_EQ(db().scalar("select o_productie_genereaza_up('2026-12-01', 'Contr_C', 'K1', 1, 'Dulap D1')").asInt(), 3);
    // The predecessor is cast to integer so that its text compares as plain "2", whatever decimals
    // the column carries.
    const Result r = db().exec("select scv_operatie, operatie, cod_locm, scv_operatie_precedenta::integer, "
                               "durata_zile_operatie from up_plan order by scv_operatie");
    // Nulls show up as empty text between the separators: "1 Op3   1" is an operation with neither
    // work place nor predecessor, and a duration of 1.
    QStringList rows;
    for (int i = 0; i < r.rowCount(); ++i)
        rows << QString("%1 %2 %3 %4 %5")
                    .arg(r.value(i, 0).asString(), r.value(i, 1).asString(), r.value(i, 2).asString(),
                         r.value(i, 3).asString(), r.value(i, 4).asString());
    // renumbered 1, 2, 3 in the model's order; the predecessor follows its operation
    EXPECT_EQ(rows, (QStringList{"1 Op3   1", "2 Op1 ATL  2", "3 Op2  2 3"}));
    // Op1 takes the 7th and 8th, the lag of 1 uses the 9th, and Op2's three days are the 10th, the
    // 11th and, after the weekend, Monday the 14th. Op3 has no predecessor and starts with the
    // line.
    db().exec("select o_productie_up_zile('2026-12-01', 'Contr_C', 'K1', 1)");
    EXPECT_EQ(dates(), (QStringList{"2026-12-07..2026-12-07", "2026-12-07..2026-12-08", "2026-12-10..2026-12-14"}));
    const QString again = refusalOf("select o_productie_genereaza_up('2026-12-01', 'Contr_C', 'K1', 1, 'Dulap D1')");
    EXPECT_EQ(again, "QR404 Aveti deja asociate activitati si operatii la acest produs");
    EXPECT_EQ(db().scalar("select count(*) from up_plan").asInt(), 3);
}

// Two operators generate the plan of one line at once: the second waits for
// the first on the line and is then refused; the operations are there once.
TEST_F(PlanMuncaDb, GenerationTwiceAtOnceGivesOnePlanAndOneRefusal) {
    db().execScript(R"(
insert into up_plan_model (grupa_articol, activitate, operatie, scv_operatie, durata_zile_operatie) values
  ('Mobila', 'Proiectare', 'Op1', 1, 2), ('Mobila', 'Executie', 'Op2', 2, 3);
)");
    const QString sql = "select o_productie_genereaza_up('2026-12-01', 'Contr_C', 'K1', 1, 'Dulap D1')";
    // Each operator needs a session of its own, and db() stays free as a third one to watch for
    // the lock while the other two are busy.
    auto holder = newConnection();
    auto other = newConnection();
    // Read before the thread starts, because from then on this connection is occupied by the
    // blocked call.
    const int otherPid = backendPid(*other);
    // The open transaction keeps the first generation uncommitted, and its locks held, until the
    // commit below.
    holder->execCommand("begin");
    holder->execCommand(sql);
    SessionThread second([&] { other->execCommand(sql); });
    // The commit may come only after the second session is seen waiting. Committed earlier, the
    // second call could simply run afterwards, and the test would repeat the plain second
    // generation instead of the concurrent one.
    EXPECT_TRUE(waitsForLock(db(), otherPid, second.finished()));
    holder->execCommand("commit");
    EXPECT_EQ(second.join().value_or("(accepted)"), "Aveti deja asociate activitati si operatii la acest produs");
    EXPECT_EQ(second.state(), "QR404");
    // Two is the number of rows in the standard plan; had both generations gone through, there
    // would be four.
    EXPECT_EQ(db().scalar("select count(*) from up_plan").asInt(), 2);
}

TEST_F(PlanMuncaDb, AnEndBeforeItsStartIsRefused) {
    addOp({1, 1, 0, 0});
    EXPECT_TRUE(refusalOf("update up_plan set data_incep_realizat = '2026-12-10', data_sf_realizat = '2026-12-09'")
                    .startsWith("QR403 Data de sfarsit este inaintea datei de inceput"));
    // The same rule holds for the line's own dates when they are written through the view.
    EXPECT_TRUE(
        refusalOf("update view_doc_poz_up set data_incep = '2026-12-10', data_sf = '2026-12-01'").startsWith("QR403"));
    // The limit case: an operation that starts and ends on the same day is accepted.
    EXPECT_EQ(refusalOf("update up_plan set data_incep_realizat = '2026-12-10', data_sf_realizat = '2026-12-10'"), "");
}

TEST_F(PlanMuncaDb, TheViewsWriteThroughToTheirTables) {
    // The employee inserted below is attached to this operation by its key, so the activity and
    // operation names there must match what addOp writes.
    addOp({1, 1, 0, 0});
    db().execScript(R"(
insert into angajat (marca, nume, prenume) values ('M1', 'Pop', 'Ion'), ('M2', 'Ene', 'Ana');
update view_doc_poz_up set data_incep = '2026-12-07', data_sf = '2026-12-31', com_int = null
 where nr_doc = 'K1' and scv = 1;
insert into view_up_plan_angajat (data_doc, tip_doc, nr_doc, scv, activitate, operatie, marca)
values ('2026-12-01', 'Contr_C', 'K1', 1, 'Proiectare', 'Op1', 'M1');
)");
    EXPECT_EQ(
        db().scalar("select data_incep::text || ' ' || data_sf::text from doc_poz where nr_doc = 'K1'").asString(),
        "2026-12-07 2026-12-31");
    // The insert gave only the marca; the name is looked up from angajat, so it also has to change
    // when the marca is updated next.
    EXPECT_EQ(db().scalar("select nume from view_up_plan_angajat").asString(), "Pop");
    db().exec("update view_up_plan_angajat set marca = 'M2' where marca = 'M1'");
    EXPECT_EQ(db().scalar("select marca || ' ' || nume from view_up_plan_angajat").asString(), "M2 Ene");
    db().exec("delete from view_up_plan_angajat where marca = 'M2'");
    // Counted in the table itself, since an empty view alone would not prove that the row was
    // deleted.
    EXPECT_EQ(db().scalar("select count(*) from up_plan_angajat").asInt(), 0);
}

} // namespace
} // namespace qir::test
