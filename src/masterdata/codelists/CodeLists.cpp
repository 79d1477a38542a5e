#include "masterdata/codelists/CodeLists.h"

#include "app/door/WindowRegistry.h"
#include "app/families/CodeListLinks.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/grid/GridWidget.h"
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace qir {

// A list without an "Inactiv" column and without a closing check.
static CodeListSpec plainList(CodeListSpec s) {
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    return s;
}

// ---------------------------------------------------------------- units of measure and VAT rates

static CodeListSpec umSpec() {
    CodeListSpec s(QStringLiteral("frmUm"), QStringLiteral("UM"), QStringLiteral("Um"), QStringLiteral("um"),
                   {QStringLiteral("um")});
    s.columns = {{QStringLiteral("um"), QStringLiteral("UM"), 5},
                 {QStringLiteral("um_inf"), QStringLiteral("UM inf"), 5},
                 {QStringLiteral("putere"), QStringLiteral("Putere")},
                 {QStringLiteral("da_nu_nr_etichete_cb"), QStringLiteral("NrEticheteCb")},
                 {QStringLiteral("da_nu_cant_intreg"), QStringLiteral("CantIntreg")},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    s.newRow = {{QStringLiteral("discontinued"), Value(false)}};
    s.filterRow = true;
    s.focus = ShowFocus::FilterRow;
    return s;
}

TfrmUm::TfrmUm(QWidget* parent) : TCodeListWindow(umSpec(), parent) {}

static CodeListSpec tvaSpec() {
    CodeListSpec s(QStringLiteral("frmTVA"), QStringLiteral("TVA"), QStringLiteral("TVA"), QStringLiteral("tva"),
                   {QStringLiteral("proc_tva")});
    s.columns = {{QStringLiteral("proc_tva"), QStringLiteral("Proc TVA")},
                 {QStringLiteral("gr_tva"), QStringLiteral("Grupa TVA")},
                 {QStringLiteral("data_aplicare"), QStringLiteral("Data aplicare")},
                 {QStringLiteral("data_sf_aplicare"), QStringLiteral("Data sf aplicare")},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    s.newRow = {{QStringLiteral("discontinued"), Value(false)}};
    return s;
}

TfrmTVA::TfrmTVA(QWidget* parent) : TCodeListWindow(tvaSpec(), parent) {}

// ---------------------------------------------------------------- occupations and job functions

static CodeListSpec corSpec() {
    CodeListSpec s(QStringLiteral("frmCor"), QStringLiteral("COR"), QStringLiteral("Cor"), QStringLiteral("cor"),
                   {QStringLiteral("cod_cor")});
    s.columns = {{QStringLiteral("cod_cor"), QStringLiteral("Cod COR"), 6},
                 {QStringLiteral("den_ocupatie"), QStringLiteral("Denumire ocupatie"), 50},
                 {QStringLiteral("tip_gr"), QStringLiteral("Tip gr"), 2}};
    // The nomenclature has no "Inactiv" column, and its rows are not re-read.
    s.inactiv = InactivFilter::None;
    s.refreshAfterPost = false;
    return s;
}

TfrmCor::TfrmCor(QWidget* parent) : TCodeListWindow(corSpec(), parent) {}

static CodeListSpec functieSupSpec() {
    CodeListSpec s(QStringLiteral("frmFunctie_sup"), QStringLiteral("Functie superioara"),
                   QStringLiteral("Functie_sup"), QStringLiteral("functie"), {QStringLiteral("functie")});
    s.columns = {{QStringLiteral("functie"), QStringLiteral("Functie"), 30},
                 {QStringLiteral("den_functie_cor"), QStringLiteral("Denumire functie COR"), 60},
                 {QStringLiteral("cod_cor"), QStringLiteral("Cod COR"), 6},
                 {QStringLiteral("scv"), QStringLiteral("Ordine")},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    s.pickers = {listPicker(QStringLiteral("den_functie_cor"), win::TfrmCor,
                            {{QStringLiteral("den_ocupatie"), QStringLiteral("den_functie_cor")}})};
    return s;
}

TfrmFunctie_sup::TfrmFunctie_sup(QWidget* parent) : TCodeListWindow(functieSupSpec(), parent) {}

static CodeListSpec functieSpec() {
    CodeListSpec s(QStringLiteral("frmFunctie"), QStringLiteral("Functii"), QStringLiteral("Functie"),
                   QStringLiteral("functie"), {QStringLiteral("functie")});
    s.columns = {{QStringLiteral("functie"), QStringLiteral("Functie"), 30},
                 {QStringLiteral("den_functie_cor"), QStringLiteral("Denumire functie COR"), 60},
                 {QStringLiteral("cod_cor"), QStringLiteral("Cod COR"), 6},
                 {QStringLiteral("scv"), QStringLiteral("Ordine")},
                 {QStringLiteral("functie_sup"), QStringLiteral("Functie superioara"), 30},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    const auto cor = win::TfrmCor;
    s.pickers = {
        listPicker(QStringLiteral("den_functie_cor"), cor,
                   {{QStringLiteral("den_ocupatie"), QStringLiteral("den_functie_cor")}}),
        listPicker(QStringLiteral("cod_cor"), cor, {{QStringLiteral("cod_cor"), QStringLiteral("cod_cor")}}),
        listPicker(QStringLiteral("functie_sup"), win::TfrmFunctie_sup,
                   {{QStringLiteral("functie"), QStringLiteral("functie_sup")}}),
    };
    return s;
}

TfrmFunctie::TfrmFunctie(QWidget* parent) : TCodeListWindow(functieSpec(), parent) {}

static CodeListSpec functieTipizatSpec() {
    CodeListSpec s(QStringLiteral("frmFunctie_tipizat"), QStringLiteral("Functii in firma"),
                   QStringLiteral("Functie_tipizat"), QStringLiteral("functie_tipizat"), {QStringLiteral("functie")});
    s.columns = {{QStringLiteral("functie"), QStringLiteral("Functie"), 40, true},
                 {QStringLiteral("nume_prenume"), QStringLiteral("NumePrenume"), 60}};
    return plainList(s);
}

TfrmFunctie_tipizat::TfrmFunctie_tipizat(QWidget* parent) : TCodeListWindow(functieTipizatSpec(), parent) {
    okButton()->hide();
    okButton()->setDefault(false);
    gridWidget().setNavigatorButtons(grid::NavAll & ~(grid::NavInsert | grid::NavDelete));
}

// ---------------------------------------------------------------- payroll

static CodeListSpec casaAsigSanatateSpec() {
    CodeListSpec s(QStringLiteral("frmCasa_asig_sanatate"), QStringLiteral("Casa asigurari sanatate"),
                   QStringLiteral("Casa_asig_sanatate"), QStringLiteral("casa_asig_sanatate"),
                   {QStringLiteral("casa_asig_sanatate")});
    s.columns = {{QStringLiteral("casa_asig_sanatate"), QStringLiteral("CasaAsigSanatate"), 2},
                 {QStringLiteral("den_casa_asig_sanatate"), QStringLiteral("Denumire"), 100}};
    return plainList(s);
}

TfrmCasa_asig_sanatate::TfrmCasa_asig_sanatate(QWidget* parent) : TCodeListWindow(casaAsigSanatateSpec(), parent) {}

static CodeListSpec formulaCalculAvansSpec() {
    CodeListSpec s(QStringLiteral("frmFormulaCalcul_Avans"), QStringLiteral("Formula calcul avans"),
                   QStringLiteral("FormulaCalcul_Avans"), QStringLiteral("formula_calcul_avans_q"),
                   {QStringLiteral("formula_calcul_avans_q")});
    s.sql = QStringLiteral("select * from formula_calcul_avans_q");
    s.columns = {{QStringLiteral("formula_calcul_avans_q"), QStringLiteral("FormulaCalculAvans"), 30},
                 {QStringLiteral("obs"), QStringLiteral("Obs"), 100}};
    s.readOnly = true;
    return plainList(s);
}

TfrmFormulaCalcul_Avans::TfrmFormulaCalcul_Avans(QWidget* parent) : TCodeListWindow(formulaCalculAvansSpec(), parent) {}

static CodeListSpec formulaCalculCoSpec() {
    CodeListSpec s(QStringLiteral("frmFormulaCalcul_CO"), QStringLiteral("Formula calcul CO"),
                   QStringLiteral("FormulaCalcul_CO"), QStringLiteral("formula_calcul_co"),
                   {QStringLiteral("formula_calcul_co")});
    s.sql = QStringLiteral("select * from formula_calcul_co");
    s.columns = {{QStringLiteral("formula_calcul_co"), QStringLiteral("FormulaCalculCO"), 30},
                 {QStringLiteral("obs"), QStringLiteral("Obs"), 100}};
    s.readOnly = true;
    return plainList(s);
}

TfrmFormulaCalcul_CO::TfrmFormulaCalcul_CO(QWidget* parent) : TCodeListWindow(formulaCalculCoSpec(), parent) {}

// ---------------------------------------------------------------- stock methods, guarantees and tax beneficiaries

static CodeListSpec metodaStocSpec() {
    CodeListSpec s(QStringLiteral("frmMetoda_Stoc"), QStringLiteral("Metoda stoc"), QStringLiteral("Metoda_Stoc"),
                   QStringLiteral("metoda_stoc"), {QStringLiteral("metoda_stoc")});
    s.sql = QStringLiteral("select * from metoda_stoc");
    s.columns = {{QStringLiteral("metoda_stoc"), QStringLiteral("MetodaStoc"), 4},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    s.closing = ClosingCheck::TastatiCommit3;
    return s;
}

TfrmMetoda_Stoc::TfrmMetoda_Stoc(QWidget* parent) : TCodeListWindow(metodaStocSpec(), parent) {}

static CodeListSpec tipGarantieSpec() {
    CodeListSpec s(QStringLiteral("frmTip_Garantie"), QStringLiteral("Tip garantie"), QStringLiteral("Tip_Garantie"),
                   QStringLiteral("tip_garantie"), {QStringLiteral("tip_garantie")});
    s.columns = {{QStringLiteral("tip_garantie"), QStringLiteral("Tip garantie"), 20},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    s.newRow = {{QStringLiteral("discontinued"), Value(false)}};
    return s;
}

TfrmTip_Garantie::TfrmTip_Garantie(QWidget* parent) : TCodeListWindow(tipGarantieSpec(), parent) {}

static CodeListSpec tipBenefTaxeSpec() {
    CodeListSpec s(QStringLiteral("frmTip_Benef_taxe"), QStringLiteral("Tip beneficiar taxe"),
                   QStringLiteral("Tip_Benef_taxe"), QStringLiteral("tip_benef_taxe"),
                   {QStringLiteral("tip_benef_taxe")});
    s.columns = {{QStringLiteral("tip_benef_taxe"), QStringLiteral("Tip beneficiar taxe"), 30},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    return s;
}

TfrmTip_Benef_taxe::TfrmTip_Benef_taxe(QWidget* parent) : TCodeListWindow(tipBenefTaxeSpec(), parent) {}

// ---------------------------------------------------------------- air tickets

static CodeListSpec bileteSpec() {
    CodeListSpec s(QStringLiteral("frmBilete"), QStringLiteral("Bilete"), QStringLiteral("Bilete"), QString(),
                   {QStringLiteral("ticket")});
    s.sql = QStringLiteral("select * from ticket where data_emitere>=:data_emitere");
    s.role = ConnectionRole::PgConnGrid;
    s.columns = {{QStringLiteral("ticket"), QStringLiteral("Bilet"), 20},
                 {QStringLiteral("nume_pasager"), QStringLiteral("Nume pasager"), 30},
                 {QStringLiteral("tara_destinatie"), QStringLiteral("Tara destinatie"), 15},
                 {QStringLiteral("oras_destinatie"), QStringLiteral("Oras destinatie"), 15},
                 {QStringLiteral("aeroport_destinatie"), QStringLiteral("Aeroport destinatie"), 10},
                 {QStringLiteral("companie_emitenta"), QStringLiteral("Companie emitenta"), 20},
                 {QStringLiteral("oras_plecare"), QStringLiteral("Oras plecare"), 15},
                 {QStringLiteral("aeroport_plecare"), QStringLiteral("Aeroport plecare"), 10},
                 {QStringLiteral("data_plecare"), QStringLiteral("Data plecare")},
                 {QStringLiteral("data_retur"), QStringLiteral("Data retur")},
                 {QStringLiteral("data_emitere"), QStringLiteral("Data emitere")},
                 {QStringLiteral("emitent"), QStringLiteral("Emitent"), 15},
                 {QStringLiteral("gr_ticket"), QStringLiteral("Grupa"), 10}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.readOnly = true;
    s.filterRow = true;
    s.footer = true;
    return s;
}

TfrmBilete::TfrmBilete(QWidget* parent) : TCodeListWindow(bileteSpec(), parent) {
    auto* lbl = new QLabel(QStringLiteral("De la data"), this);
    m_deLaData = new QDateEdit(this);
    m_deLaData->setObjectName(QStringLiteral("deLaData"));
    m_deLaData->setCalendarPopup(true);
    m_deLaData->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // without a closing date the list starts at the earliest date the box shows
    m_deLaData->setMinimumDate(QDate(1900, 1, 1));
    auto* btn = new QPushButton(QStringLiteral("Cauta"), this);
    btn->setObjectName(QStringLiteral("btnCauta"));
    btn->setAutoDefault(false);
    connect(btn, &QPushButton::clicked, this, [this] { runGuarded([this] { cauta(); }); });
    topBar()->insertWidget(0, lbl);
    topBar()->insertWidget(1, m_deLaData);
    topBar()->insertWidget(2, btn);
    grid().addFooterSummary(QStringLiteral("ticket"), grid::SummaryKind::Count);
}

void TfrmBilete::reopen() {
    // Reopened with the date of the box; the current ticket stays current
    // when it is still listed.
    const Value current = ds().isActive() && ds().recNo() >= 0 ? ds().value(QStringLiteral("ticket")) : Value();
    ds().setParam(QStringLiteral("data_emitere"), Value(m_deLaData->date()));
    ds().close();
    ds().open();
    if (!current.isNull()) ds().locate(QStringLiteral("ticket"), current);
}

void TfrmBilete::cauta() { reopen(); }

void TfrmBilete::FormShow() {
    // The list starts at the accounting closing date.
    const QDate d = profile().gDataCOContabilitate;
    m_deLaData->setDate(d.isValid() ? d : m_deLaData->minimumDate());
    TCodeListWindow::FormShow();
}

QIR_REGISTER_WINDOW(TfrmUm)
QIR_REGISTER_WINDOW(TfrmTVA)
QIR_REGISTER_WINDOW(TfrmCor)
QIR_REGISTER_WINDOW(TfrmFunctie_sup)
QIR_REGISTER_WINDOW(TfrmFunctie)
QIR_REGISTER_WINDOW(TfrmFunctie_tipizat)
QIR_REGISTER_WINDOW(TfrmCasa_asig_sanatate)
QIR_REGISTER_WINDOW(TfrmFormulaCalcul_Avans)
QIR_REGISTER_WINDOW(TfrmFormulaCalcul_CO)
QIR_REGISTER_WINDOW(TfrmMetoda_Stoc)
QIR_REGISTER_WINDOW(TfrmTip_Garantie)
QIR_REGISTER_WINDOW(TfrmTip_Benef_taxe)
QIR_REGISTER_WINDOW(TfrmBilete)

} // namespace qir
