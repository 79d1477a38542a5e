// Every shared statement of the application area opens against the demo
// database, on the connection role it is used on.
#include "app/services/DataModule.h"
#include "core/SqlCatalog.h"
#include "support/TestDb.h"
#include "support/TestSession.h"
#include <gtest/gtest.h>

using namespace qir;

namespace {
class DataModuleDatasets : public test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        dm = std::make_unique<TdmQIR>(ts.session);
        DeploymentSettings d;
        d.roleUser = settings().user;
        d.rolePassword = settings().password;
        d.sslMode = settings().sslMode;
        dm->configure(settings().host, settings().port, settings().database, "QIR", d);
    }
    void TearDown() override {
        dm->closeAll();
        dm.reset();
        DbTest::TearDown();
    }
    static QString appSql(const char* name) {
        for (const SqlStatement& st : SqlCatalog::all())
            if (st.area == QLatin1String("app") && st.name == QLatin1String(name)) return st.sql;
        ADD_FAILURE() << "no statement " << name;
        return {};
    }
    test::TestSession ts;
    std::unique_ptr<TdmQIR> dm;
};
} // namespace

TEST_F(DataModuleDatasets, EverySharedDatasetOpens) {
    struct Case {
        const char* name;
        ConnectionRole role;
        QList<QPair<QString, Value>> params;
        int minRows; // rows the demo database has for it
    };
    const QList<Case> cases{
        {"dsEmitent", ConnectionRole::ConQIR, {{"emitent", Value("QIR")}}, 1},
        {"dsEmitentLang", ConnectionRole::ConQIR, {{"emitent", Value("QIR")}}, 0},
        {"dsEu", ConnectionRole::ConQIR, {}, 1},
        {"dsAplicatie", ConnectionRole::ConQIR, {}, 1},
        {"dsdata_list", ConnectionRole::ConQIR, {}, 1},
        {"dsRolForma",
         ConnectionRole::PgConn,
         {{"pemitent", Value("QIR")}, {"pforma_win", Value("TfrmTVA")}, {"ptabela", Value("tva")}},
         0},
        {"dsFanCourierIP", ConnectionRole::PgConn, {}, 0},
    };
    std::vector<std::unique_ptr<Dataset>> owned;
    for (const Case& c : cases)
        owned.push_back(std::make_unique<Dataset>(&ts.session.connection(c.role), appSql(c.name)));
    // the operator's row stays the data module's
    EXPECT_EQ(dm->dsEmitent.connection(), &ts.session.conQIR);
    for (int i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        Dataset* ds = owned[i].get();
        SCOPED_TRACE(c.name);
        for (const auto& p : c.params) ds->setParam(p.first, p.second);
        try {
            ds->open();
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.name << ": " << e.what();
            continue;
        }
        EXPECT_TRUE(ds->isActive());
        EXPECT_GE(ds->recordCount(), c.minRows);
        EXPECT_GT(ds->fieldCount(), 0);
        ds->close();
    }
}
// The staging table of the VAT-register answer: the shape every session
// reads before asking, and a session's own rows seen only by that session.
TEST_F(DataModuleDatasets, TempAnafCuiHoldsRowsOnlyInTheSessionThatMadeThem) {
    Dataset dsTempAnafCui(&ts.session.pgConn, "select * from temp_anaf_cui");
    dsTempAnafCui.open();
    EXPECT_EQ(dsTempAnafCui.recordCount(), 0);
    EXPECT_TRUE(dsTempAnafCui.hasField("nr_ins"));
    EXPECT_TRUE(dsTempAnafCui.hasField("denumire_fara_diacritice"));
    EXPECT_EQ(dsTempAnafCui.fieldCount(), 63);
    dsTempAnafCui.close();
    // the shared table itself never takes a row
    EXPECT_THROW(db().execCommand("insert into temp_anaf_cui (cui, nr_ins) values (1, 1)"), DbError);
    // a session's own staging table hides it there only
    dm->pgConn.execCommand("create temp table temp_anaf_cui (like public.temp_anaf_cui)");
    dm->pgConn.execCommand(
        "insert into temp_anaf_cui (cui, denumire_fara_diacritice, nr_ins) values (14399840, 'ALFA SRL', 1)");
    dsTempAnafCui.open();
    EXPECT_EQ(dsTempAnafCui.recordCount(), 1);
    EXPECT_EQ(dsTempAnafCui.asString("denumire_fara_diacritice"), "ALFA SRL");
    EXPECT_EQ(db().scalar("select count(*) from temp_anaf_cui").asInt(), 0);
}
