// The partner lists read on the central connection (the ISO countries, the
// public entities that mark budget-funded partners), the work points of all
// partners with their goods-reception hours, and the partner's codes for the
// own company.
#include "core/grid/GridView.h"
#include "masterdata/partners/FrmListeCentrale.h"
#include "masterdata/partners/PartnerListWindows.h"
#include "support/PickRoad.h"
#include "support/CodeListFixture.h"
#include "support/FakeDialogs.h"
#include <QDialog>
#include <QLabel>

using namespace qir;
using qir::test::FakeDialogs;

namespace {

class ListeCentrale : public qir::test::CodeListDbTest {
protected:
    FakeDialogs dlg;
    void SetUp() override {
        CodeListDbTest::SetUp();
        ts.session.pgConQirGen.configure(settings());
        ts.profile().gEmitent = "QIR";
        db().execScript(R"(
            insert into partener (partener, cod_cci, da_nu_bugetar) values
              ('Primaria Test', '4384206', false), ('Primaria Test RO', 'RO4384206', false),
              ('Scoala Test', '4317819', false), ('Firma Test', '14399840', false), ('Spital Test', '4270838', true);
            insert into anaf_entitati_publice (cif, denumire, data_publicare) values
              ('4384206', 'PRIMARIA TEST', '2026-12-01'), ('4317819', 'SCOALA TEST', '2026-12-01'),
              ('4270838', 'SPITAL TEST', '2026-12-01'), ('9000001', 'FARA PARTENER', '2026-12-01');
        )");
    }
    // The list shown modally is answered as the operator does: the row whose
    // `field` is `value` clicked in its grid, then its own "Ok".
    static void chooseRow(const QString& field, const Value& value) {
        Form::setModalHandler(test::chooseRow(field, value.asString()));
    }
    static bool pressButton(TCodeListWindow& w, const QString& column) {
        grid::GridColumn* c = w.grid().column(column);
        if (!c || !c->onButton) return false;
        c->onButton(w.grid(), w.grid().rowOfDatasetRow(w.ds().recNo()));
        return true;
    }
    bool bugetar(const QString& p) {
        return db().scalar("select da_nu_bugetar from partener where partener = :p", {{"p", Value(p)}}).asBool();
    }
};

TEST_F(ListeCentrale, PublicEntitiesMarkTheirPartnersBudgetFundedAndNeverClearTheFlag) {
    auto& w = form<TfrmEntitatiPublice>();
    w.showForm();
    EXPECT_EQ(w.label1()->text(), "Entitati publice la data 01.12.2026");
    // every entity, with the partner of exactly the same fiscal code
    EXPECT_EQ(shown(w, "cif"), (QStringList{"4270838", "4317819", "4384206", "9000001"}));
    EXPECT_EQ(shown(w, "partener"), (QStringList{"Spital Test", "Scoala Test", "Primaria Test", ""}));
    db().execScript("update partener set da_nu_bugetar = true where partener = 'Firma Test'");
    w.actualizareBugetar();
    EXPECT_EQ(dlg.messages, QStringList{"Partenerii au fost actualizati."});
    EXPECT_TRUE(bugetar("Primaria Test"));
    EXPECT_TRUE(bugetar("Scoala Test"));
    EXPECT_TRUE(bugetar("Spital Test"));
    EXPECT_FALSE(bugetar("Primaria Test RO")); // "RO" + the code is another code
    EXPECT_TRUE(bugetar("Firma Test")); // set elsewhere, kept
    EXPECT_EQ(shown(w, "da_nu_bugetar"), (QStringList{"true", "true", "true", ""}));
    w.close();

    // entities without a publication date: the list is closed and the heading says so
    db().execScript("update anaf_entitati_publice set data_publicare = null");
    w.showForm();
    EXPECT_EQ(w.label1()->text(), "Data publicare necompletata, contactati QIR.");
    EXPECT_FALSE(w.ds().isActive());
}

TEST_F(ListeCentrale, IsoCountriesAndTheWorkPointsOfAllPartnersWithTheirPickers) {
    auto& iso = form<TfrmIsoTara>();
    iso.showForm();
    EXPECT_EQ(iso.ds().connection(), &ts.session.pgConQirGen);
    ASSERT_TRUE(iso.ds().locate("cod_tara", Value("RO")));
    EXPECT_EQ(iso.ds().asString("tara"), "Romania");
    iso.close();

    db().execScript(R"(
        insert into partener (partener) values ('Beta PL'), ('Alfa PL');
        insert into partener_punct_lucru (partener, partener_punct_lucru, orar_receptie_marfa, discontinued) values
          ('Beta PL', 'Depozit', 'L-V 8-16', false), ('Alfa PL', 'Sediu', 'L-V 7-15', false),
          ('Alfa PL', 'Magazin', null, false);
        insert into localitate_judet_tara (localitate, judet, cod_postal_localitate, cod_iso_tara) values
          ('Codlea', 'Brasov', '505100', 'RO');
    )");
    auto& all = form<TfrmPartener_punct_lucru>();
    all.showForm();
    // this test's partners among every partner's work points, in the list's order
    QStringList mine;
    const QStringList partners = shown(all, "partener"), points = shown(all, "partener_punct_lucru"),
                      hours = shown(all, "orar_receptie_marfa");
    for (int i = 0; i < partners.size(); ++i)
        if (partners[i].endsWith(" PL")) mine << partners[i] + "/" + points[i] + "/" + hours[i];
    EXPECT_EQ(mine, (QStringList{"Alfa PL/Magazin/", "Alfa PL/Sediu/L-V 7-15", "Beta PL/Depozit/L-V 8-16"}));
    ASSERT_TRUE(all.grid().column("orar_receptie_marfa"));
    // the structured address takes the locality with its county and country codes; the ISO country its code
    ASSERT_TRUE(all.ds().locate("partener_punct_lucru", Value("Depozit")));
    chooseRow("localitate", Value("Codlea"));
    ASSERT_TRUE(pressButton(all, "adr_pl_localitate"));
    EXPECT_EQ(all.ds().asString("adr_pl_localitate"), "Codlea");
    EXPECT_EQ(all.ds().asString("adr_pl_judet"), "Brasov");
    EXPECT_EQ(all.ds().asString("adr_pl_cod_iso_tara"), "RO");
    EXPECT_EQ(all.ds().asString("adr_pl_cod_iso_judet"), "BV");
    chooseRow("cod_tara", Value("DE"));
    ASSERT_TRUE(pressButton(all, "adr_pl_cod_iso_tara"));
    EXPECT_EQ(all.ds().asString("adr_pl_cod_iso_tara"), "DE");
    all.ds().post();
    EXPECT_EQ(db().scalar("select adr_pl_judet || '/' || adr_pl_cod_iso_tara from partener_punct_lucru "
                          "where partener = 'Beta PL'")
                  .asString(),
              "Brasov/DE");
    all.close();

    // the contacts pick their work point from the list of all partners
    auto& contacts = form<TfrmPartenerContact>();
    contacts.openOnPartner(Value("Alfa PL"));
    contacts.showForm();
    contacts.ds().append();
    contacts.ds().setValue("persoana_contact", Value("Ana"));
    chooseRow("partener_punct_lucru", Value("Sediu"));
    ASSERT_TRUE(contacts.runPicker("partener_punct_lucru"));
    EXPECT_EQ(contacts.ds().asString("partener_punct_lucru"), "Sediu");
    contacts.ds().post();
}

TEST_F(ListeCentrale, ThePartnersCodesForTheOwnCompanyArePickedForOnePartner) {
    db().execScript(R"(
        insert into partener (partener) values ('Client Cod A'), ('Client Cod B');
        insert into partener_cod_eu (partener, cod_la_partener_eu) values
          ('Client Cod A', 'FURN-17'), ('Client Cod B', 'V-0042');
    )");
    auto& w = form<TfrmPartenerCodEu>();
    Form::setModalHandler([](Form& f) {
        auto& l = dynamic_cast<TfrmPartenerCodEu&>(f);
        // a new code belongs to the partner asked for
        l.ds().append();
        l.ds().setValue("cod_la_partener_eu", Value("FURN-18"));
        l.ds().post();
        return test::chooseRow("cod_la_partener_eu", "FURN-18")(f);
    });
    const std::optional<PickedRow> row = pick({win::TfrmPartenerCodEu, {.partener = Value("Client Cod A")}});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value("cod_la_partener_eu").asString(), "FURN-18");
    EXPECT_EQ(shown(w, "cod_la_partener_eu"), (QStringList{"FURN-17", "FURN-18"}));
    EXPECT_EQ(db().scalar("select string_agg(partener, ',' order by partener) from partener_cod_eu "
                          "where cod_la_partener_eu like 'FURN-%'")
                  .asString(),
              "Client Cod A,Client Cod A");
    Form::setModalHandler(test::closeWithoutChoosing());
    EXPECT_FALSE(pick({win::TfrmPartenerCodEu, {.partener = Value("Client Cod B")}}));
    EXPECT_EQ(shown(w, "cod_la_partener_eu"), QStringList{"V-0042"});
}

} // namespace
