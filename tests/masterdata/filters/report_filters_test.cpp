// The report filters: a report's statement completed with the rows ticked
// in the tick lists (shown in order, each answered by the operator), the
// report period written, the dataset opened; a cancelled list ends the
// build with the dataset closed.
#include "app/services/ReportFilters.h"
#include "core/Connection.h"
#include "core/Dataset.h"
#include "masterdata/filters/FrmSelectii.h"
#include "support/CodeListFixture.h"
#include "support/FakeDialogs.h"
#include "support/OperatorSteps.h"

using namespace qir;

namespace {

// What the operator does in each list, in the order the lists come: the
// codes to tick, or nullopt to close the list.
using Answers = QList<std::pair<QString, std::optional<QStringList>>>;

// Plays a whole report build: report() makes the statement, answer() stands in for the operator,
// and the test then reads the finished statement from ReportFilters and the rows from ds. Both
// work over ts.session, whose conQIR SetUp points at the test database.
class ReportFiltersTest : public qir::test::CodeListDbTest {
protected:
    void SetUp() override {
        CodeListDbTest::SetUp();
        ts.session.conQIR.configure(settings());
        ds = std::make_unique<Dataset>(&ts.session.conQIR);
    }
    void TearDown() override {
        // ds was built on the address of conQIR, so it is destroyed before the base class takes
        // its own part down.
        ds.reset();
        CodeListDbTest::TearDown();
    }
    // Answers the lists in order; records the window names met and what each list offered.
    void answer(Answers a) {
        // The handler uses the size of met as its place in the answers, so a second answer() in
        // the same test must start again from zero.
        met.clear();
        offered.clear();
        // The answers are copied into the handler, which runs after answer() has returned. A form
        // opened under it must be a TTickListWindow, because the cast does not check.
        Form::setModalHandler([this, a](Form& f) {
            auto& w = static_cast<TTickListWindow&>(f);
            const int i = met.size();
            met << f.objectName();
            QStringList shown;
            const int col = w.gridWidget().grid().columnIndex(w.tickSpec().key);
            for (int r = 0; r < w.gridWidget().grid().rowCount(); ++r)
                shown << w.gridWidget().grid().cell(r, col).asString();
            // Written before the answer is checked, so met and offered keep the same length:
            // offered[1] is what the list named in met[1] showed, even if that list was then
            // closed.
            offered << shown;
            // The size is tested first, so a[i] is not read past the end. An answer whose list
            // never comes is not noticed here; a test that cares must compare met.
            if (i >= a.size() || a[i].first != f.objectName()) {
                ADD_FAILURE() << "unexpected list " << f.objectName().toStdString();
                return int(QDialog::Rejected);
            }
            // No value means the operator closes the list; an empty QStringList goes on to Accepta
            // with nothing ticked, which the build treats differently.
            if (!a[i].second) {
                f.close();
                return int(QDialog::Rejected);
            }
            for (const QString& code : *a[i].second) {
                // The code is looked up among the rows shown now. A missing one is recorded as a
                // failure and skipped, so the window still gets its Accepta and the modal call
                // returns.
                const int row = test::shownRowOf(w.gridWidget(), w.tickSpec().key, code);
                EXPECT_GE(row, 0) << code.toStdString();
                if (row < 0) continue;
                w.gridWidget().model().setData(test::cellIndex(w.gridWidget(), row, "da_nu_listare"), int(Qt::Checked),
                                               Qt::CheckStateRole);
            }
            test::clickButton(w, "Accepta");
            return f.result();
        });
    }
    QStringList rows(const QString& field = "partener") {
        QStringList out;
        for (int r = 0; r < ds->recordCount(); ++r) out << ds->valueAt(r, field).asString();
        return out;
    }
    // WHERE and ORDER BY are kept apart from the select so that the build can put its conditions
    // between them. Those conditions name the alias v, so a test that replaces sql must keep it.
    ReportStatement report(const QString& name, const QString& where = {}) {
        ReportStatement r;
        r.report = name;
        r.view = "v";
        r.sql = "select v.partener, v.gr_partener from partener v";
        r.where = where;
        r.order = "order by v.partener";
        // The ranges are all the same year, so the end date read back from data_list is 2026-12-31
        // whichever of them is written.
        r.period = {QDate(2026, 1, 1),   QDate(2026, 12, 31), QDate(2026, 1, 1),
                    QDate(2026, 12, 31), QDate(2026, 1, 1),   QDate(2026, 12, 31)};
        return r;
    }
    std::unique_ptr<Dataset> ds;
    QStringList met;
    QList<QStringList> offered;
    test::FakeDialogs dlg;
};

TEST_F(ReportFiltersTest, WithoutTicksTheReportsOwnStatementOpensAndThePeriodIsWritten) {
    ReportFilters f(ts.session);
    ASSERT_TRUE(f.createSql(report("CLBalDGrup", "where v.da_nu_client"), {}, *ds));
    EXPECT_EQ(f.statement(),
              "select v.partener, v.gr_partener from partener v where v.da_nu_client order by v.partener");
    EXPECT_TRUE(ds->isActive());
    EXPECT_EQ(ts.session.work().gFiltruAplicat, "");
    EXPECT_EQ(ts.session.conQIR.scalar("select data_sf from data_list").asDate(), QDate(2026, 12, 31));
}

TEST_F(ReportFiltersTest, GroupsThenPartnersOfThoseGroupsNarrowTheReport) {
    ReportFilters f(ts.session);
    answer({{"frmGrupe_partener_select", QStringList{"CLIENTI"}},
            {"frmPartener_select", QStringList{"ALFA CONSTRUCT SRL", "CARPATI DISTRIBUTIE SRL"}}});
    // an empty WHERE: the condition starts it
    ASSERT_TRUE(f.createSql(report("CLBalDGrup"), {.partners = true, .partnerGroups = true}, *ds));
    EXPECT_EQ(met, QStringList({"frmGrupe_partener_select", "frmPartener_select"}));
    // the partner list offered the ticked group's partners and those without a group
    for (const QString& p : offered.value(1)) {
        const Value g =
            ts.session.conQIR.scalar("select gr_partener from partener where partener = :p", {{"p", Value(p)}});
        EXPECT_TRUE(g.isNull() || g.asString() == "CLIENTI") << p.toStdString();
    }
    // Once partners are ticked, only they stand inside these brackets; the group CLIENTI, which
    // narrowed their list, is not repeated there.
    EXPECT_TRUE(f.statement().contains("where v.partener in (select partener from partener where "
                                       "partener.partener in ('ALFA CONSTRUCT SRL','CARPATI DISTRIBUTIE SRL'))"))
        << f.statement().toStdString();
    EXPECT_EQ(rows(), QStringList({"ALFA CONSTRUCT SRL", "CARPATI DISTRIBUTIE SRL"}));
    EXPECT_EQ(ts.session.work().gFiltruAplicat, "(F)");

    // groups only, a report grouping by its own groups: the partners of the groups
    answer({{"frmGrupe_partener_select", QStringList{"FURNIZORI"}}});
    ASSERT_TRUE(f.createSql(report("CLBalDGrup", "where true"), {.partnerGroups = true}, *ds));
    EXPECT_TRUE(f.statement().contains("where true and v.partener in (select partener from partener where "
                                       "partener.gr_partener in ('FURNIZORI'))"))
        << f.statement().toStdString();
    // The loop also passes on an empty dataset, hence the count after it.
    for (int r = 0; r < ds->recordCount(); ++r) EXPECT_EQ(ds->valueAt(r, "gr_partener").asString(), "FURNIZORI");
    EXPECT_GT(ds->recordCount(), 0);
}

TEST_F(ReportFiltersTest, NothingTickedSelectsNothingAndACancelledListLeavesTheDatasetClosed) {
    ReportFilters f(ts.session);
    answer({{"frmPartener_select", QStringList{}}});
    ASSERT_TRUE(f.createSql(report("CLFactNeinc"), {.partners = true}, *ds));
    EXPECT_TRUE(ds->isActive());
    EXPECT_EQ(ds->recordCount(), 0);
    answer({{"frmPartener_select", std::nullopt}});
    // ds is still open from the build before, so a closed dataset here shows that the cancelled
    // build shut it and did not merely skip the opening.
    EXPECT_FALSE(f.createSql(report("CLFactNeinc"), {.partners = true}, *ds));
    EXPECT_FALSE(ds->isActive());
    // nothing staged is left behind
    EXPECT_EQ(ts.session.conQIR.scalar("select count(*) from pg_class where relname like 'temp_%listare'").asInt(), 0);
}

TEST_F(ReportFiltersTest, AgentsArticlesAndNonInvoicedDocumentsTakeTheirConditions) {
    ts.session.conQIR.exec("update emitent set este_comisionar = true where emitent = 'QIR'");
    ReportFilters f(ts.session);
    ReportStatement r = report("CLComisioane");
    r.sql = "select v.comisionar from (select emitent as comisionar from emitent) v";
    r.order = "";
    answer({{"frmComisionar_Select", QStringList{"QIR"}}});
    ASSERT_TRUE(f.createSqlComisionar(r, {.agents = true}, *ds));
    EXPECT_EQ(rows("comisionar"), QStringList{"QIR"});

    // Taken from the articles rather than from the group table, so at least one current article
    // carries the group and the report has a row to show.
    const QString grupa =
        ts.session.conQIR.scalar("select min(grupa_articol) from articol where not discontinued").asString();
    ReportStatement a = report("CLArticole");
    a.sql = "select v.articol, v.grupa_articol from articol v";
    a.order = "order by v.articol";
    answer({{"frmGrupe_articol_select", QStringList{grupa}}});
    ASSERT_TRUE(f.createSqlArticol(a, {.articleGroups = true}, *ds));
    EXPECT_GT(ds->recordCount(), 0);
    for (int i = 0; i < ds->recordCount(); ++i) EXPECT_EQ(ds->valueAt(i, "grupa_articol").asString(), grupa);

    // non-invoiced documents: the report's WHERE is replaced; a cancelled list adds nothing
    ts.session.conQIR.exec("insert into loc (loc) values ('L1'), ('L2')");
    ReportStatement n = report("CLAvExpNefacturate", "where ignored");
    // The location goes out under the name partener so that rows() can read it with its default
    // field.
    n.sql = "select v.loc as partener from loc v";
    n.order = "order by 1";
    // Closing the partner list does not end createSql1 as it ends createSql: the location list
    // still comes, and its tick alone makes the condition.
    answer({{"frmPartener_select", std::nullopt}, {"frmLoc_select", QStringList{"L2"}}});
    ASSERT_TRUE(f.createSql1(n, {.partners = true, .locations = true}, *ds));
    EXPECT_EQ(f.statement(), "select v.loc as partener from loc v where v.loc in ('L2')  order by 1");
    EXPECT_EQ(rows(), QStringList{"L2"});
}

} // namespace
