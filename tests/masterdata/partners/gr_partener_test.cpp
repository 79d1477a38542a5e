// Partner groups: the card's and the work points' pick, the parent-group
// pick of the group list, inactive groups hidden and readable refusals.
#include "app/door/WindowRegistry.h"
#include "masterdata/partners/FrmListePartener.h"
#include "masterdata/partners/FrmPartenerForma.h"
#include "masterdata/partners/PartnerListWindows.h"
#include "support/CodeListFixture.h"
#include "support/FakeDialogs.h"
#include "support/PickRoad.h"
#include "core/Connection.h"
#include "core/DbErrorTexts.h"

using namespace qir;
using qir::test::FakeDialogs;

namespace {

class GrPartener : public qir::test::CodeListDbTest {
protected:
    void SetUp() override {
        CodeListDbTest::SetUp();
        ts.profile().gEmitent = "QIR";
        ts.profile().gDaNuAdaugarePartener = true;
    }
    FakeDialogs dlg;
};

TEST_F(GrPartener, TheCardAndTheWorkPointsPickAnActiveGroup) {
    auto& card = form<TfrmPartenerForma>();
    card.openOn(Value("DELTA ASIGURARI SA"));
    card.showForm();
    Form* met = nullptr;
    Form::setModalHandler(test::chooseRow("gr_partener", "INSTITUTII", "Ok", &met));
    card.pick("gr_partener");
    ASSERT_TRUE(met);
    auto& list = static_cast<TfrmGr_Partener&>(*met);
    EXPECT_FALSE(shown(list, "gr_partener").contains("VECHI"));
    EXPECT_EQ(card.dsPartener.asString("gr_partener"), "INSTITUTII");
    card.salveaza();
    EXPECT_EQ(db().scalar("select gr_partener from partener where partener = 'DELTA ASIGURARI SA'").asString(),
              "INSTITUTII");

    auto& pl = form<TfrmPartener_Punct_Lucru_Partener>();
    pl.openOnPartner(Value("ALFA CONSTRUCT SRL"));
    pl.showForm();
    ASSERT_GT(pl.grid().rowCount(), 0);
    Form::setModalHandler(test::chooseRow("gr_partener", "CLIENTI"));
    ASSERT_TRUE(test::clickCellButton(pl.gridWidget(), 0, "gr_partener_pl"));
    pl.ds().post();
    EXPECT_EQ(pl.ds().asString("gr_partener_pl"), "CLIENTI");
    EXPECT_TRUE(dlg.messages.isEmpty()) << dlg.messages.join("|").toStdString();
}

TEST_F(GrPartener, AGroupTakesItsParentFromTheParentListAndRefusalsAreReadable) {
    auto& w = form<TfrmGr_Partener>();
    w.showForm();
    EXPECT_EQ(shown(w, "gr_partener"), QStringList({"CLIENTI", "FURNIZORI", "INSTITUTII", "TERTI"}));
    w.ds().append();
    w.ds().setValue("gr_partener", "EXPORT");
    w.ds().setValue("gr_partener_den", "Clienti externi");
    Form* met = nullptr;
    Form::setModalHandler(test::chooseRow("gr_partener", "CLIENTI", "Ok", &met));
    ASSERT_TRUE(test::clickCellButton(w.gridWidget(), w.grid().focusedRow(), "gr_partener_sup"));
    ASSERT_TRUE(met);
    EXPECT_EQ(QString(met->metaObject()->className()), "qir::TfrmGr_partener_sup");
    EXPECT_LT(static_cast<TfrmGr_partener_sup*>(met)->grid().columnIndex("gr_partener_sup"), 0);
    EXPECT_EQ(w.ds().asString("gr_partener_sup"), "CLIENTI");
    w.ds().post();
    EXPECT_EQ(db().scalar("select gr_partener_sup from gr_partener where gr_partener = 'EXPORT'").asString(),
              "CLIENTI");
    // a repeated code and an unknown parent: the operator's texts, nothing saved
    struct Case {
        const char* code;
        const char* parent;
        const char* text;
    };
    for (const Case& c : {Case{"EXPORT", nullptr, "Grupa de parteneri exista deja!"},
                          Case{"NOUA", "NU EXISTA", "Grupa superioara nu exista!"}}) {
        SCOPED_TRACE(c.code);
        w.ds().append();
        w.ds().setValue("gr_partener", c.code);
        if (c.parent) w.ds().setValue("gr_partener_sup", c.parent);
        try {
            w.ds().post();
            ADD_FAILURE() << "saved";
        } catch (const DbError& e) {
            EXPECT_EQ(DbErrorTexts::instance().operatorText(e), c.text);
        }
        w.ds().cancel();
    }
    EXPECT_EQ(db().scalar("select count(*) from gr_partener").asInt(), 6);
    // a parent with subgroups cannot go
    ASSERT_TRUE(w.ds().locate("gr_partener", Value("CLIENTI")));
    try {
        w.ds().remove();
        ADD_FAILURE() << "deleted";
    } catch (const DbError& e) {
        EXPECT_EQ(DbErrorTexts::instance().operatorText(e), "Grupa are subgrupe, nu se poate sterge!");
    }
}

} // namespace

// The partner's work points as a document picks them: the columns and
// captions in their order, the list of the partner only, its inactive points hidden.
TEST_F(GrPartener, ThePartnersWorkPointsWithTheirCaptions) {
    auto& pl = form<TfrmPartener_Punct_Lucru_Partener>();
    pl.openOnPartner(Value("ALFA CONSTRUCT SRL"));
    pl.showForm();
    QStringList captions;
    for (int i = 0; i < pl.grid().columnCount(); ++i)
        if (pl.grid().column(i).visible) captions << pl.grid().column(i).caption;
    EXPECT_EQ(captions, (QStringList{"PartenerPunctLucru",     "LocalitPunctLucru", "StradaPunctLucru",
                                     "NrStradaPunctLucru",     "AdresaPunctLucru",  "CodPostalPunctLucru",
                                     "CUI PartenerPunctLucru", "GLN PunctLucru",    "TelefonPunctLucru",
                                     "EmailPunctLucru",        "MagaziePunctLucru", "Comisionar",
                                     "Adr PL Localitate",      "Adr PL Judet",      "Adr PL CodIsoTara",
                                     "Adr PL CodIsoJudet",     "Adr PL Strada",     "Adr PL NrStrada",
                                     "Adr PL Adresa",          "GrPartenerPL",      "Inactiv"}));
    ASSERT_GT(pl.grid().rowCount(), 0);
    for (int r = 0; r < pl.grid().rowCount(); ++r)
        EXPECT_EQ(pl.ds().valueAt(pl.grid().datasetRow(r), "partener").asString(), "ALFA CONSTRUCT SRL");
    pl.close();
}
