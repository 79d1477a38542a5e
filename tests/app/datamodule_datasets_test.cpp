// Every shared dataset of the data module opens against the demo database,
// on the connection it is defined on.
#include "app/DataModule.h"
#include "app/OperatorContext.h"
#include "support/TestDb.h"
#include <gtest/gtest.h>

using namespace qir;

namespace {
class DataModuleDatasets : public test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        resetOperatorContext();
        dm = std::make_unique<TdmQIR>();
        DeploymentSettings d;
        d.roleUser = settings().user;
        d.rolePassword = settings().password;
        d.sslMode = settings().sslMode;
        dm->configure(settings().host, settings().port, settings().database, "QIR", d);
    }
    void TearDown() override {
        dm->closeAll();
        dm.reset();
        resetOperatorContext();
        DbTest::TearDown();
    }
    std::unique_ptr<TdmQIR> dm;
};
} // namespace

TEST_F(DataModuleDatasets, EverySharedDatasetOpens) {
    struct Case {
        Dataset* ds;
        const char* name;
        QList<QPair<QString, Value>> params;
        int minRows; // rows the demo database has for it
    };
    const QList<Case> cases{
        {&dm->dsEmitent, "dsEmitent", {{"emitent", Value("QIR")}}, 1},
        {&dm->dsEmitentPg, "dsEmitentPg", {{"em", Value("QIR")}}, 1},
        {&dm->dsEmitentLang, "dsEmitentLang", {{"emitent", Value("QIR")}}, 0},
        {&dm->dsEu, "dsEu", {}, 1},
        {&dm->dsEuPg, "dsEuPg", {}, 1},
        {&dm->dsAplicatie, "dsAplicatie", {}, 1},
        {&dm->dsdata_list, "dsdata_list", {}, 1},
        {&dm->dsdata_listare, "dsdata_listare", {}, 1},
        {&dm->dsDataPostgreSQL, "dsDataPostgreSQL", {}, 1},
        {&dm->dsConfig_qir, "dsConfig_qir", {}, 0},
        {&dm->dsRolForma, "dsRolForma",
         {{"pemitent", Value("QIR")}, {"pforma_win", Value("TfrmTVA")}, {"ptabela", Value("tva")}}, 0},
        {&dm->dsTraducerePg, "dsTraducerePg", {}, 0},
        {&dm->dsFirmaServiciiWeb, "dsFirmaServiciiWeb", {{"firma", Value("Fan Courier")}, {"client_den", Value("Service")}}, 0},
        {&dm->dsFirmaServiciiWebExternalizare, "dsFirmaServiciiWebExternalizare", {{"pmagazie", Value("MP")}}, 0},
        {&dm->dsFanCourierIP, "dsFanCourierIP", {}, 0},
        {&dm->dsPartener_ftp_user, "dsPartener_ftp_user", {{"partener", Value("X")}}, 0},
        {&dm->dsTempAnafCui, "dsTempAnafCui", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& p : c.params) c.ds->setParam(p.first, p.second);
        try {
            c.ds->open();
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.name << ": " << e.what();
            continue;
        }
        EXPECT_TRUE(c.ds->isActive());
        EXPECT_GE(c.ds->recordCount(), c.minRows);
        EXPECT_GT(c.ds->fieldCount(), 0);
        c.ds->close();
    }
}

// The staging table of the VAT-register answer: the shape every session
// reads before asking, and a session's own rows seen only by that session.
TEST_F(DataModuleDatasets, TempAnafCuiHoldsRowsOnlyInTheSessionThatMadeThem) {
    dm->dsTempAnafCui.open();
    EXPECT_EQ(dm->dsTempAnafCui.recordCount(), 0);
    EXPECT_TRUE(dm->dsTempAnafCui.hasField("nr_ins"));
    EXPECT_TRUE(dm->dsTempAnafCui.hasField("denumire_fara_diacritice"));
    EXPECT_EQ(dm->dsTempAnafCui.fieldCount(), 63);
    dm->dsTempAnafCui.close();
    // the shared table itself never takes a row
    EXPECT_THROW(db().execCommand("insert into temp_anaf_cui (cui, nr_ins) values (1, 1)"), DbError);
    // a session's own staging table hides it there only
    dm->pgConn.execCommand("create temp table temp_anaf_cui (like public.temp_anaf_cui)");
    dm->pgConn.execCommand("insert into temp_anaf_cui (cui, denumire_fara_diacritice, nr_ins) values (14399840, 'ALFA SRL', 1)");
    dm->dsTempAnafCui.open();
    EXPECT_EQ(dm->dsTempAnafCui.recordCount(), 1);
    EXPECT_EQ(dm->dsTempAnafCui.asString("denumire_fara_diacritice"), "ALFA SRL");
    EXPECT_EQ(db().scalar("select count(*) from temp_anaf_cui").asInt(), 0);
}
