#include "masterdata/company/CompanyCodeLists.h"

#include "app/door/WindowRegistry.h"
#include "app/families/CodeListLinks.h"
#include "core/grid/GridWidget.h"
#include <QBoxLayout>
#include <QPushButton>
#include <QToolButton>

namespace qir {

// A list shown as the table holds it: no translation, no "Inactiv" filter, no closing check.
static CodeListSpec asStored(CodeListSpec s) {
    s.translate = false;
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    return s;
}

// ---------------------------------------------------------------- the own company's histories

static CodeListSpec euCifraAfaceriSpec() {
    CodeListSpec s(QStringLiteral("frmEuCifraAfaceri"), QStringLiteral("Cifra de afaceri"),
                   QStringLiteral("EuCifraAfaceri"), QStringLiteral("eu_cifra_afaceri"),
                   {QStringLiteral("data_schimbare_plafon")});
    s.columns = {{QStringLiteral("data_schimbare_plafon"), QStringLiteral("DataSchimbarePlafon")},
                 {QStringLiteral("da_nu_tva_la_incasare"), QStringLiteral("TvaLaIncasare")},
                 {QStringLiteral("cifra_afaceri"), QStringLiteral("CifraAfaceri")}};
    return asStored(s);
}

TfrmEuCifraAfaceri::TfrmEuCifraAfaceri(QWidget* parent) : TCodeListWindow(euCifraAfaceriSpec(), parent) {}

static CodeListSpec euProrataSpec() {
    CodeListSpec s(QStringLiteral("frmEuPRORATA"), QStringLiteral("PRORATA"), QStringLiteral("EuPRORATA"),
                   QStringLiteral("eu_prorata"), {QStringLiteral("data_prorata")});
    s.sql = QStringLiteral("select * from eu_prorata order by data_prorata desc");
    s.columns = {{QStringLiteral("data_prorata"), QStringLiteral("DataProrata")},
                 {QStringLiteral("prorata"), QStringLiteral("Prorata")}};
    return asStored(s);
}

TfrmEuPRORATA::TfrmEuPRORATA(QWidget* parent) : TCodeListWindow(euProrataSpec(), parent) {}

// ---------------------------------------------------------------- work points and workplaces

static CodeListSpec tipPunctLucruSpec() {
    CodeListSpec s(QStringLiteral("frmTip_punct_lucru"), QStringLiteral("Tip punct lucru"),
                   QStringLiteral("Tip_punct_lucru"), QStringLiteral("tip_punct_lucru"),
                   {QStringLiteral("tip_punct_lucru")});
    s.columns = {{QStringLiteral("tip_punct_lucru"), QStringLiteral("TipPunctLucru"), 15},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    s.closing = ClosingCheck::None;
    return s;
}

TfrmTip_punct_lucru::TfrmTip_punct_lucru(QWidget* parent) : TCodeListWindow(tipPunctLucruSpec(), parent) {}

static CodeListSpec punctLucruLookupSpec() {
    CodeListSpec s(QStringLiteral("frmEu_punct_lucru_lookup"), QStringLiteral("Puncte de lucru"),
                   QStringLiteral("Eu_punct_lucru_lookup"), QStringLiteral("eu_punct_lucru"),
                   {QStringLiteral("eu_punct_lucru")});
    s.sql = QStringLiteral("select * from eu_punct_lucru order by eu_punct_lucru");
    s.role = ConnectionRole::ConQIR;
    s.columns = {{QStringLiteral("eu_punct_lucru"), QStringLiteral("eu_punct_lucru"), 50}};
    s.helpLabel = false;
    s.okCaption = QStringLiteral("OK");
    return asStored(s);
}

TfrmEu_punct_lucru_lookup::TfrmEu_punct_lucru_lookup(QWidget* parent)
    : TCodeListWindow(punctLucruLookupSpec(), parent) {
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setAutoDefault(false);
    // beside "OK", in the row of buttons under the grid
    auto* root = qobject_cast<QBoxLayout*>(layout());
    auto* buttons = root ? qobject_cast<QBoxLayout*>(root->itemAt(root->count() - 1)->layout()) : nullptr;
    if (buttons)
        buttons->addWidget(cancel);
    else
        topBar()->addWidget(cancel);
    connect(cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    static const QHash<unsigned, QString> hints = {{grid::NavFirst, QStringLiteral("Prima inregistrare")},
                                                   {grid::NavPrior, QStringLiteral("Inregistrarea anterioara")},
                                                   {grid::NavNext, QStringLiteral("Inregistrarea urmatoare")},
                                                   {grid::NavLast, QStringLiteral("Ultima inregistrare")},
                                                   {grid::NavInsert, QStringLiteral("Adaugare")},
                                                   {grid::NavDelete, QStringLiteral("Stergere")},
                                                   {grid::NavEdit, QStringLiteral("Modificare")},
                                                   {grid::NavPost, QStringLiteral("Salvare")},
                                                   {grid::NavCancel, QStringLiteral("Anulare")},
                                                   {grid::NavRefresh, QStringLiteral("Refresh")}};
    for (QToolButton* b : gridWidget().findChildren<QToolButton*>()) {
        const unsigned nav = b->property("navButton").toUInt();
        if (hints.contains(nav)) b->setToolTip(hints.value(nav));
    }
}

static CodeListSpec locmSpec() {
    CodeListSpec s(QStringLiteral("frmLocm"), QStringLiteral("Locuri de munca"), QStringLiteral("Locm"),
                   QStringLiteral("locm"), {QStringLiteral("cod_locm")});
    s.columns = {{QStringLiteral("cod_locm"), QStringLiteral("CodLocM"), 10},
                 {QStringLiteral("den_locm"), QStringLiteral("DenLocM"), 40},
                 {QStringLiteral("eu_punct_lucru"), QStringLiteral("EuPunctLucru"), 30},
                 {QStringLiteral("da_nu_nota_co"), QStringLiteral("NotaCO")},
                 {QStringLiteral("discontinued"), QStringLiteral("inactiv")}};
    s.inactivCaption = QStringLiteral("inactiv");
    s.pickers = {listPicker(QStringLiteral("eu_punct_lucru"), win::TfrmEu_punct_lucru,
                            {{QStringLiteral("eu_punct_lucru"), QStringLiteral("eu_punct_lucru")}})};
    return s;
}

TfrmLocm::TfrmLocm(QWidget* parent) : TCodeListWindow(locmSpec(), parent) {}

// ---------------------------------------------------------------- warehouses

static CodeListSpec tipMagSpec() {
    CodeListSpec s(QStringLiteral("frmTip_mag"), QStringLiteral("Tip magazie"), QStringLiteral("Tip_mag"),
                   QStringLiteral("tip_mag"), {QStringLiteral("tip_mag")});
    s.columns = {{QStringLiteral("tip_mag"), QStringLiteral("TipMagazie"), 15},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    return s;
}

TfrmTip_mag::TfrmTip_mag(QWidget* parent) : TCodeListWindow(tipMagSpec(), parent) {}

static CodeListSpec magazieSpec() {
    CodeListSpec s(QStringLiteral("frmMagazie"), QStringLiteral("Magazii"), QStringLiteral("Magazie"),
                   QStringLiteral("magazie"), {QStringLiteral("magazie")});
    s.columns = {{QStringLiteral("magazie"), QStringLiteral("Magazie"), 5},
                 {QStringLiteral("den_magazie"), QStringLiteral("DenumireMagazie"), 30},
                 {QStringLiteral("eu_punct_lucru"), QStringLiteral("EuPunctLucru"), 25},
                 {QStringLiteral("gestionar"), QStringLiteral("Gestionar"), 25},
                 {QStringLiteral("localit"), QStringLiteral("Localitate"), 20},
                 {QStringLiteral("adresa"), QStringLiteral("Adresa"), 30},
                 {QStringLiteral("tip_mag"), QStringLiteral("TipMagazie"), 15},
                 {QStringLiteral("jurnal"), QStringLiteral("Jurnal"), 10},
                 {QStringLiteral("data_blocare"), QStringLiteral("DataBlocare")},
                 {QStringLiteral("operator_blocare"), QStringLiteral("OperatorBlocare"), 20},
                 {QStringLiteral("data_actiune"), QStringLiteral("DataActiune")},
                 {QStringLiteral("aq"), QStringLiteral("AQ")},
                 {QStringLiteral("da_nu_pos"), QStringLiteral("POS")},
                 {QStringLiteral("da_nu_modif_pret_pos"), QStringLiteral("ModifPretPOS")},
                 {QStringLiteral("da_nu_cod_bare"), QStringLiteral("CodBare")},
                 {QStringLiteral("magazie_sup"), QStringLiteral("MagazieSup"), 5},
                 {QStringLiteral("data_licitatie"), QStringLiteral("DataLicitatie")},
                 {QStringLiteral("da_nu_magazie_rezervare"), QStringLiteral("MagazieRezervare")},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    s.filterRow = true;
    s.pickers = {
        listPicker(QStringLiteral("eu_punct_lucru"), win::TfrmEu_punct_lucru,
                   {{QStringLiteral("eu_punct_lucru"), QStringLiteral("eu_punct_lucru")}}),
        listPicker(QStringLiteral("gestionar"), win::TfrmEmitenti,
                   {{QStringLiteral("emitent"), QStringLiteral("gestionar")}}),
        listPicker(QStringLiteral("localit"), win::TfrmLocalitate,
                   {{QStringLiteral("localit"), QStringLiteral("localit")}}),
        listPicker(QStringLiteral("tip_mag"), win::TfrmTip_mag,
                   {{QStringLiteral("tip_mag"), QStringLiteral("tip_mag")}}),
        listPicker(QStringLiteral("jurnal"), win::TfrmJurnal, {{QStringLiteral("jurnal"), QStringLiteral("jurnal")}}),
        listPicker(QStringLiteral("operator_blocare"), win::TfrmEmitenti,
                   {{QStringLiteral("emitent"), QStringLiteral("operator_blocare")}})};
    return s;
}

TfrmMagazie::TfrmMagazie(QWidget* parent) : TCodeListWindow(magazieSpec(), parent) {}

// ---------------------------------------------------------------- the employee register (REGES), browse only

// A nomenclature of the register as the database brings it: browsed, never edited.
static CodeListSpec regesList(CodeListSpec s) {
    s.readOnly = true;
    return asStored(s);
}

static CodeListSpec regesFormaOrganizareSpec() {
    CodeListSpec s(QStringLiteral("frmRegesFormaOrganizare"), QStringLiteral("Forma organizare REGES"),
                   QStringLiteral("RegesFormaOrganizare"), QStringLiteral("reges_forma_organizare"),
                   {QStringLiteral("reges_cod_forma_organizare")});
    s.sql = QStringLiteral("select * from reges_forma_organizare");
    s.columns = {{QStringLiteral("reges_cod_forma_organizare"), QStringLiteral("RegesCodFormaOrganizare"), 70},
                 {QStringLiteral("reges_forma_organizare"), QStringLiteral("RegesFormaOrganizare")},
                 {QStringLiteral("reges_cod_forma_juridica"), QStringLiteral("RegesCodFormaJuridica"), 48},
                 {QStringLiteral("cod_forma_organizare"), QStringLiteral("CodFormaOrganizare"), 2}};
    return regesList(s);
}

TfrmRegesFormaOrganizare::TfrmRegesFormaOrganizare(QWidget* parent)
    : TCodeListWindow(regesFormaOrganizareSpec(), parent) {}

static CodeListSpec regesFormaProprietateSpec() {
    CodeListSpec s(QStringLiteral("frmRegesFormaProprietate"), QStringLiteral("Forma proprietate REGES"),
                   QStringLiteral("RegesFormaProprietate"), QStringLiteral("reges_forma_proprietate"),
                   {QStringLiteral("reges_cod_forma_proprietate")});
    s.sql = QStringLiteral("select * from reges_forma_proprietate");
    s.columns = {{QStringLiteral("reges_cod_forma_proprietate"), QStringLiteral("RegesCodFormaProprietate"), 8},
                 {QStringLiteral("reges_forma_proprietate"), QStringLiteral("RegesFormaProprietate")},
                 {QStringLiteral("cod_forma_proprietate"), QStringLiteral("CodFormaProprietate"), 1}};
    return regesList(s);
}

TfrmRegesFormaProprietate::TfrmRegesFormaProprietate(QWidget* parent)
    : TCodeListWindow(regesFormaProprietateSpec(), parent) {}

static CodeListSpec regesTipSocietateSpec() {
    CodeListSpec s(QStringLiteral("frmRegesTipSocietate"), QStringLiteral("Tip societate REGES"),
                   QStringLiteral("RegesTipSocietate"), QStringLiteral("reges_tip_societate"),
                   {QStringLiteral("reges_cod_tip_societate")});
    s.sql = QStringLiteral("select * from reges_tip_societate");
    s.columns = {{QStringLiteral("reges_cod_tip_societate"), QStringLiteral("RegesCodTipSocietate"), 30},
                 {QStringLiteral("reges_tip_societate"), QStringLiteral("RegesTipSocietate")},
                 {QStringLiteral("cod_tip_societate"), QStringLiteral("CodTipSocietate"), 1}};
    return regesList(s);
}

TfrmRegesTipSocietate::TfrmRegesTipSocietate(QWidget* parent) : TCodeListWindow(regesTipSocietateSpec(), parent) {}

QIR_REGISTER_WINDOW(TfrmEuCifraAfaceri)
QIR_REGISTER_WINDOW(TfrmEuPRORATA)
QIR_REGISTER_WINDOW(TfrmTip_punct_lucru)
QIR_REGISTER_WINDOW(TfrmEu_punct_lucru_lookup)
QIR_REGISTER_WINDOW(TfrmLocm)
QIR_REGISTER_WINDOW(TfrmTip_mag)
QIR_REGISTER_WINDOW(TfrmMagazie)
QIR_REGISTER_WINDOW(TfrmRegesFormaOrganizare)
QIR_REGISTER_WINDOW(TfrmRegesFormaProprietate)
QIR_REGISTER_WINDOW(TfrmRegesTipSocietate)

} // namespace qir
