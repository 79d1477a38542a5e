#include "masterdata/articles/ArticleCodeLists.h"
#include "masterdata/articles/ArticleService.h"
#include "masterdata/codelists/ListPickers.h"

#include "app/door/WindowRegistry.h"
#include "core/DbErrorTexts.h"
#include "core/Decimal.h"
#include "core/NextNumber.h"
#include "core/Session.h"
#include <QDate>
#include <algorithm>
#include <QHBoxLayout>
#include <QPushButton>

namespace qir {

using S = QString;

// ---------------------------------------------------------------- the group tree

static CodeListSpec grupaSpec() {
    CodeListSpec s(S("frmGrupa_articol"), S("Grupa articol"), S("Grupa_articol"), S("grupa_articol"),
                   {S("grupa_articol")});
    // a group made inactive here is gone at the next refresh
    s.sql = S("select * from grupa_articol where not discontinued order by grupa_articol");
    s.columns = {{S("grupa_articol"), S("GrupaArticol"), 30},
                 {S("grupa_articol_sup"), S("GrupaArticolSup"), 30},
                 {S("den_grupa_articol"), S("DenumireGrupaArticol"), 50},
                 {S("discontinued"), S("Inactiv")}};
    s.newRow = {{S("discontinued"), Value(false)}};
    s.pickers = {
        listPicker(S("grupa_articol_sup"), win::TfrmGrupa_articol_sup, {{S("grupa_articol"), S("grupa_articol_sup")}})};
    s.filterRow = true;
    return s;
}
TfrmGrupa_articol::TfrmGrupa_articol(QWidget* parent) : TCodeListWindow(grupaSpec(), parent) {}

static CodeListSpec grupaSupSpec() {
    CodeListSpec s(S("frmGrupa_articol_sup"), S("Grupa articol superioara"), S("Grupa_articol"), S("grupa_articol"),
                   {S("grupa_articol")});
    s.columns = {{S("grupa_articol"), S("GrupaArticol"), 30}, {S("discontinued"), S("Inactiv")}};
    s.filterRow = true;
    return s;
}
TfrmGrupa_articol_sup::TfrmGrupa_articol_sup(QWidget* parent) : TCodeListWindow(grupaSupSpec(), parent) {}

static CodeListSpec grupaLookUpSpec() {
    CodeListSpec s(S("frmGrupa_articol_LookUp"), S("Grupe articol"), S("Grupa_articol_LookUp"), QString(),
                   {S("grupa_articol")});
    s.sql = S("select * from view_grupa_articol_nivele order by grupa_articol ;");
    s.readOnly = true;
    s.columns = {{S("grupa_articol"), S("grupa_articol"), 30},
                 {S("grupa_articol_sup"), S("grupa_articol_sup"), 30},
                 {S("den_grupa_articol"), S("den_grupa_articol"), 50},
                 {S("grupa_articol_sup_2"), S("grupa_articol_sup_2"), 30},
                 {S("discontinued"), S("inactiv")}};
    s.inactivCaption = S("inactiv");
    s.closing = ClosingCheck::None;
    return s;
}
TfrmGrupa_articol_LookUp::TfrmGrupa_articol_LookUp(QWidget* parent) : TCodeListWindow(grupaLookUpSpec(), parent) {
    auto* b = new QPushButton(S("Actualizari grupa_articol"), this);
    b->setObjectName(S("btnActualizari"));
    topBar()->addWidget(b);
    topBar()->addStretch();
    connect(b, &QPushButton::clicked, this, [this] { runGuarded([this] { actualizari(); }); });
}

void TfrmGrupa_articol_LookUp::actualizari() { form<TfrmGrupa_articol>().showModal(); }

// ---------------------------------------------------------------- groups at partners

static CodeListSpec grupaLaPartenerSpec() {
    CodeListSpec s(S("frmGrupaLaPartener"), S("Grupe articol la partener"), S("GrPart"), S("site_gr_art"),
                   {S("partener"), S("gr_art")});
    s.sql = S("select * from site_gr_art");
    s.columns = {{S("partener"), S("Partener"), 40}, {S("gr_art"), S("GrupaArticol"), 30}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.pickers = {partnerPicker(S("partener"), S("partener"))};
    return s;
}
TfrmGrupaLaPartener::TfrmGrupaLaPartener(QWidget* parent) : TCodeListWindow(grupaLaPartenerSpec(), parent) {}

static CodeListSpec articolGrupaLaPartenerSpec() {
    CodeListSpec s(S("frmArticolGrupaLaPartener"), S("Grupa articolului la parteneri"), S("ArtGrPart"),
                   S("articol_site_gr_art"), {S("articol"), S("partener")});
    s.sql = S("select * from articol_site_gr_art where articol = :articol order by partener");
    s.columns = {
        {S("partener"), S("Partener"), 40}, {S("gr_art"), S("GrupaArticol"), 30}, {S("articol"), S("Articol"), 40}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    // the partner's group fills both the partner and the group; the group
    // list is read afresh at its next showing
    CodeListPicker p = listPicker(S("partener"), win::TfrmGrupaLaPartener,
                                  {{S("partener"), S("partener")}, {S("gr_art"), S("gr_art")}});
    p.allowed = [](const OperatorProfile&) {
        form<TfrmGrupaLaPartener>().rereadAtNextShow();
        return true;
    };
    s.pickers = {p};
    return s;
}
TfrmArticolGrupaLaPartener::TfrmArticolGrupaLaPartener(QWidget* parent)
    : TCodeListWindow(articolGrupaLaPartenerSpec(), parent) {
    ds().onNewRecord += [](Dataset& d) { d.setValue(S("articol"), d.param(S("articol"))); };
}

void TfrmArticolGrupaLaPartener::openOnArticle(const Value& articol) {
    ds().close();
    ds().setParam(S("articol"), articol);
    ds().open();
}

void TfrmArticolGrupaLaPartener::FormClose() { ds().close(); }

// ---------------------------------------------------------------- price, accounting, 394

static CodeListSpec grArticolPretSpec() {
    CodeListSpec s(S("frmGrArticolPret"), S("Grupe articol pret"), S("GrArticolPret"), S("gr_articol_pret"),
                   {S("gr_articol_pret")});
    s.columns = {{S("gr_articol_pret"), S("gr_articol_pret"), 30},
                 {S("gr_articol_pret_sup"), S("gr_articol_pret_sup"), 30},
                 {S("proc_abatere_pret_raft"), S("proc_abatere"), 10},
                 {S("proc_adaos_preferat"), S("proc_adaos"), 10},
                 {S("discontinued"), S("inactiv")}};
    s.inactivCaption = S("inactiv");
    s.inactiv = InactivFilter::None;
    s.newRow = {{S("discontinued"), Value(false)}};
    s.closing = ClosingCheck::None;
    s.filterRow = true;
    return s;
}
TfrmGrArticolPret::TfrmGrArticolPret(QWidget* parent) : TCodeListWindow(grArticolPretSpec(), parent) {}

static CodeListSpec grArtContareSpec() {
    CodeListSpec s(S("frmGr_art_contare"), S("Grupe articol contare"), S("Gr_art_contare"), S("gr_art_contare"),
                   {S("gr_art_contare")});
    s.columns = {{S("gr_art_contare"), S("GrupaArticolContare"), 30},
                 {S("conts_cump"), S("conts_cump"), 9},
                 {S("conta_cump"), S("conta_cump"), 14},
                 {S("conts_chelt"), S("conts_chelt"), 9},
                 {S("conta_chelt"), S("conta_chelt"), 14},
                 {S("conts_vanz"), S("conts_vanz"), 9},
                 {S("conta_vanz"), S("conta_vanz"), 14},
                 {S("da_nu_stocabil"), S("da_nu_stocabil")},
                 {S("da_nu_produs"), S("da_nu_produs")}};
    s.inactiv = InactivFilter::None;
    for (const char* kind : {"cump", "chelt", "vanz"})
        s.pickers << listPicker(S("conts_") + kind, win::TfrmConta,
                                {{S("conts"), S("conts_") + kind}, {S("conta"), S("conta_") + kind}});
    return s;
}
TfrmGr_art_contare::TfrmGr_art_contare(QWidget* parent) : TCodeListWindow(grArtContareSpec(), parent) {}

static CodeListSpec grArticol394Spec() {
    CodeListSpec s(S("frmGr_articol_394"), S("Grupe articol 394"), S("Gr_articol_394"), S("gr_articol_394"),
                   {S("cod_gr_articol_394")});
    s.sql = S("select * from gr_articol_394 order by gr_articol_394");
    s.columns = {{S("cod_gr_articol_394"), S("cod_gr_articol_394"), 10},
                 {S("gr_articol_394"), S("gr_articol_394"), 50},
                 {S("discontinued"), S("discontinued")}};
    s.inactivCaption = S("discontinued");
    s.translate = false;
    s.filterRow = true;
    return s;
}
TfrmGr_articol_394::TfrmGr_articol_394(QWidget* parent) : TCodeListWindow(grArticol394Spec(), parent) {}

QIR_REGISTER_WINDOW(TfrmGrupa_articol)
QIR_REGISTER_WINDOW(TfrmGrupa_articol_sup)
QIR_REGISTER_WINDOW(TfrmGrupa_articol_LookUp)
QIR_REGISTER_WINDOW(TfrmGrupaLaPartener)
QIR_REGISTER_WINDOW(TfrmArticolGrupaLaPartener)
QIR_REGISTER_WINDOW(TfrmGrArticolPret)
QIR_REGISTER_WINDOW(TfrmGr_art_contare)
QIR_REGISTER_WINDOW(TfrmGr_articol_394)

QIR_DB_ERROR_TEXT(grupa_articol_grupa_articol_sup_fkey,
                  "Grupa superioara nu exista, sau grupa are subgrupe si nu poate fi stearsa!")
QIR_DB_ERROR_TEXT(grupa_articol_nu_e_propria_sup, "O grupa nu poate fi propria grupa superioara!")
QIR_DB_ERROR_TEXT(articol_site_gr_art_grupa_fkey, "Grupa nu este definita la acest partener!")


TArticolDetaliuWindow::TArticolDetaliuWindow(CodeListSpec spec, QWidget* parent)
    : TCodeListWindow(std::move(spec), parent) {
    ds().onNewRecord += [](Dataset& d) {
        if (d.hasField(S("articol"))) d.setValue(S("articol"), d.param(S("articol")));
    };
}

void TArticolDetaliuWindow::openOnArticle(const Value& a) {
    if (ds().isEditing()) ds().post();
    ds().close();
    ds().setParam(S("articol"), a);
    ds().open();
}

// ---------------------------------------------------------------- code lists

static CodeListSpec tipCheltPrSpec() {
    CodeListSpec s(S("frmTip_Chelt_Pr"), S("Tip cheltuieli productie"), S("Tip_Chelt_Pr"), S("tip_chelt_pr"),
                   {S("tip_chelt_pr")});
    s.columns = {{S("tip_chelt_pr"), S("TipCheltPr"), 15}, {S("discontinued"), S("Inactiv")}};
    s.newRow = {{S("discontinued"), Value(false)}};
    return s;
}
TfrmTip_Chelt_Pr::TfrmTip_Chelt_Pr(QWidget* parent) : TCodeListWindow(tipCheltPrSpec(), parent) {}

static CodeListSpec tipDealerSpec() {
    CodeListSpec s(S("frmTip_Dealer"), S("Tip dealer"), S("Tip_Dealer"), S("tip_dealer"), {S("tip_dealer")});
    s.columns = {{S("tip_dealer"), S("TipDealer"), 15},
                 {S("proc_dealer"), S("%Dealer"), 8},
                 {S("tip_politica_pret"), S("TipPoliticaPret"), 15},
                 {S("discontinued"), S("Inactiv")}};
    s.newRow = {{S("discontinued"), Value(false)}};
    return s;
}
TfrmTip_Dealer::TfrmTip_Dealer(QWidget* parent) : TCodeListWindow(tipDealerSpec(), parent) {}

static CodeListSpec langSpec() {
    CodeListSpec s(S("frmLang"), S("Limbi"), S("Lang"), S("lang"), {S("lang")});
    s.columns = {{S("lang"), S("lang"), 15}, {S("da_nu_traducere_articol"), S("da_nu_traducere_articol")}};
    s.inactiv = InactivFilter::None;
    return s;
}
TfrmLang::TfrmLang(QWidget* parent) : TCodeListWindow(langSpec(), parent) {}

static CodeListSpec categorieSpec() {
    CodeListSpec s(S("frmCategorie"), S("Categorii"), S("Categorie"), S("categorie"), {S("categorie")});
    s.columns = {{S("categorie"), S("categorie"), 40}};
    s.inactiv = InactivFilter::None;
    s.filterRow = true;
    s.translate = false;
    return s;
}
TfrmCategorie::TfrmCategorie(QWidget* parent) : TCodeListWindow(categorieSpec(), parent) {}

static CodeListSpec tipIesMifSpec() {
    CodeListSpec s(S("frmTip_ies_mif"), S("Tip Iesiri Mijloace Fixe"), S("Tip_ies_mif"), S("tip_ies_mif"),
                   {S("tip_ies_mif")});
    s.columns = {{S("tip_ies_mif"), S("tip_ies_mif"), 30}, {S("discontinued"), S("discontinued")}};
    s.inactivCaption = S("discontinued");
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.translate = false;
    s.okCaption = S("OK");
    return s;
}
TfrmTip_ies_mif::TfrmTip_ies_mif(QWidget* parent) : TCodeListWindow(tipIesMifSpec(), parent) {}

static CodeListSpec drepturiSpec() {
    CodeListSpec s(S("frmDrepturiAutorRegCalcul"), S("Reguli calcul drepturi de autor"), S("DrepturiAutorRegCalcul"),
                   S("drepturi_autor_reguli_calcul"), {S("regula_calcul")});
    s.sql = S("select * from drepturi_autor_reguli_calcul order by regula_calcul ;");
    s.readOnly = true;
    s.columns = {{S("regula_calcul"), S("RegulaCalcul"), 10},
                 {S("detalii_regula_calcul_drepturi_autor"), S("DetaliiRegulaCalculDrepturiAutor"), 50},
                 {S("discontinued"), S("Inactiv")}};
    s.inactivCaption = S("Inactiv");
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.filterRow = true;
    s.translate = false;
    return s;
}
TfrmDrepturiAutorRegCalcul::TfrmDrepturiAutorRegCalcul(QWidget* parent) : TCodeListWindow(drepturiSpec(), parent) {}

static CodeListSpec articolCSpec() {
    CodeListSpec s(S("frmArticolC"), S("Articole"), S("ArticolC"), S("articol"), {S("articol")});
    s.sql = S("select * from articol order by articol");
    s.columns = {{S("articol"), S("articol"), 40},
                 {S("pret_amanunt"), S("pret_cu_tva"), 12},
                 {S("cod_art"), S("cod_art"), 15},
                 {S("discontinued"), S("inactiv")}};
    s.inactivCaption = S("inactiv");
    s.closing = ClosingCheck::None;
    s.translate = false;
    return s;
}

TfrmArticolC::TfrmArticolC(QWidget* parent) : TCodeListWindow(articolCSpec(), parent) {
    // a new article takes these columns of the article whose components are edited
    ds().onNewRecord += [this](Dataset& d) {
        d.setValue(S("discontinued"), Value(false));
        if (m_model.isNull()) return;
        const QList<Value> values = ArticleService(*d.connection()).modelValues(m_model);
        for (int i = 0; i < values.size(); ++i) d.setValue(ArticleService::modelColumns()[i], values[i]);
    };
}

void TfrmArticolC::applyPickParams(const PickParams& params) { m_model = params.articol; }

void TfrmArticolC::endPick() { m_model = Value(); } // shown for itself, a new article copies no model

// ---------------------------------------------------------------- detail lists

static CodeListSpec cheltPrSpec() {
    CodeListSpec s(S("frmArticol_chelt_pr"), S("Cheltuieli"), S("Articol_chelt_pr"), S("articol_chelt_pr"),
                   {S("articol"), S("tip_chelt_pr")});
    s.sql = S("select * from articol_chelt_pr where articol = :articol order by tip_chelt_pr ;");
    s.columns = {{S("tip_chelt_pr"), S("tip_chelt_pr"), 15}, {S("proc_chelt_pr"), S("valoare"), 10}};
    s.inactiv = InactivFilter::None;
    s.pickers = {listPicker(S("tip_chelt_pr"), win::TfrmTip_Chelt_Pr, {{S("tip_chelt_pr"), S("tip_chelt_pr")}})};
    return s;
}
TfrmArticol_chelt_pr::TfrmArticol_chelt_pr(QWidget* parent) : TArticolDetaliuWindow(cheltPrSpec(), parent) {}

static CodeListSpec tipDealerArtSpec() {
    CodeListSpec s(S("frmArticol_Tip_Dealer"), S("Tip_Dealer"), S("Articol_tip_dealer"), S("articol_tip_dealer"),
                   {S("articol"), S("tip_dealer")});
    s.sql = S("select * from articol_tip_dealer where articol = :articol");
    s.columns = {{S("tip_dealer"), S("TipDealer"), 15}, {S("proc_dealer"), S("%Dealer"), 8}};
    s.inactiv = InactivFilter::None;
    s.pickers = {listPicker(S("tip_dealer"), win::TfrmTip_Dealer, {{S("tip_dealer"), S("tip_dealer")}})};
    return s;
}
TfrmArticol_Tip_Dealer::TfrmArticol_Tip_Dealer(QWidget* parent) : TArticolDetaliuWindow(tipDealerArtSpec(), parent) {}

static CodeListSpec articolLangSpec() {
    CodeListSpec s(S("frmArticol_lang"), S("Limba"), S("Articol_lang"), S("articol_lang"), {S("articol"), S("lang")});
    s.sql = S("select * from articol_lang where articol = :articol");
    s.columns = {{S("lang"), S("lang"), 15},
                 {S("articol_lang"), S("articol_lang"), 40},
                 {S("detaliu_articol_lang"), S("detaliu_articol_lang"), 40},
                 {S("um_lang"), S("um_lang"), 8}};
    s.inactiv = InactivFilter::None;
    s.pickers = {listPicker(S("lang"), win::TfrmLang, {{S("lang"), S("lang")}})};
    return s;
}
TfrmArticol_lang::TfrmArticol_lang(QWidget* parent) : TArticolDetaliuWindow(articolLangSpec(), parent) {}

static CodeListSpec componentSpec() {
    CodeListSpec s(S("frmArticol_component"), S("Componenta"), S("Articol_component"), S("articol_component"),
                   {S("articol"), S("scv")});
    s.sql = S("select * from articol_component where articol = :articol order by articol, scv ;");
    s.columns = {
        {S("scv"), S("Scv"), 5}, {S("articol_component"), S("ArticolComponent"), 40}, {S("cant"), S("Cant"), 10}};
    s.inactiv = InactivFilter::None;
    // the article list, told which article a new one copies its columns from
    CodeListPicker component =
        listPicker(S("articol_component"), win::TfrmArticolC, {{S("articol"), S("articol_component")}});
    component.request = [](TCodeListWindow& w) {
        return PickRequest{win::TfrmArticolC, {.articol = static_cast<TfrmArticol_component&>(w).articol()}};
    };
    s.pickers = {component};
    return s;
}
TfrmArticol_component::TfrmArticol_component(QWidget* parent) : TArticolDetaliuWindow(componentSpec(), parent) {
    ds().onNewRecord += [](Dataset& d) {
        d.setValue(S("scv"), Value(nextAfterLargest(d, S("scv"))));
        d.setValue(S("cant"), Value(Decimal(1)));
    };
}

static CodeListSpec codEanSpec() {
    CodeListSpec s(S("frmArticolCodEAN"), S("Articole Cod EAN"), S("ArticolCodEAN"), S("articol_cod_ean"),
                   {S("articol"), S("cod_ean")});
    s.sql = S("select * from articol_cod_ean where articol = :articol ;");
    s.columns = {{S("cod_ean"), S("cod_ean"), 20}, {S("detalii_cod_ean"), S("detalii_cod_ean"), 50}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.filterRow = true;
    s.translate = false;
    return s;
}
TfrmArticolCodEAN::TfrmArticolCodEAN(QWidget* parent) : TArticolDetaliuWindow(codEanSpec(), parent) {}
void TfrmArticolCodEAN::FormClose() { ds().close(); }

static CodeListSpec baxareSpec() {
    CodeListSpec s(S("frmArticol_baxare"), S("Baxare"), S("Articol_baxare"), S("articol_baxare"),
                   {S("articol"), S("lot")});
    s.sql = S("select * from articol_baxare where articol = :articol order by articol ;");
    s.inactiv = InactivFilter::None;
    s.translate = false;
    const char* fields[] = {"lot",
                            "greutate_neta_box",
                            "greutate_bruta_box",
                            "lungime_cm_box",
                            "adancime_cm_box",
                            "inaltime_cm_box",
                            "volum_box",
                            "uv_box",
                            "cod_ean_box",
                            "box_pe_rand_palet",
                            "randuri_pe_palet",
                            "uv_pe_strat_palet",
                            "uv_pe_palet",
                            "box_pe_palet",
                            "indicativ_h_strat_palet",
                            "inaltime_h_palet",
                            "volum_mc_palet",
                            "masa_bruta_palet",
                            "greutate_sticla",
                            "greutate_aluminiu",
                            "greutate_lemn",
                            "greutate_metal",
                            "greutate_plastic",
                            "greutate_pet",
                            "greutate_carton",
                            "pet",
                            "palet_lung",
                            "palet_lat",
                            "palet_h",
                            "palet_volum",
                            "palet_gross",
                            "package_type",
                            "lung_mm",
                            "lat_mm",
                            "h_mm",
                            "volum_ml",
                            "net_weight_in_kg",
                            "gross_weight_in_kg",
                            "box_lung",
                            "box_lat",
                            "box_h",
                            "box_net",
                            "box_gross",
                            "cases_layer",
                            "layers_pallet",
                            "casse_palet",
                            "units_palet",
                            "composite",
                            "cork"};
    for (const char* f : fields)
        s.columns << CodeListColumn{S(f), S(f) == QLatin1String("layers_pallet") ? S("layers_palet") : S(f), 0};
    return s;
}
TfrmArticol_baxare::TfrmArticol_baxare(QWidget* parent) : TArticolDetaliuWindow(baxareSpec(), parent) {}

static CodeListSpec autoriSpec() {
    CodeListSpec s(S("frmArtAutoriCarte"), S("Autori"), S("ArtAutoriCarte"), S("articol_autor_carte"),
                   {S("articol"), S("autor_carte")});
    s.sql = S("SELECT articol, autor_carte, drept_autor_pe_carte, proc_drept_autor_pret_net, tip_plata, obs, "
              "avans_autor, proc_deducere_editor, moneda, regula_calcul, tiraj_contractat FROM articol_autor_carte "
              "where articol = :articol order by articol, autor_carte ;");
    s.columns = {{S("autor_carte"), S("AutorCarte"), 30},
                 {S("regula_calcul"), S("RegCalc"), 10},
                 {S("proc_drept_autor_pret_net"), S("PondereDAcarte"), 10},
                 {S("avans_autor"), S("Avans"), 10},
                 {S("drept_autor_pe_carte"), S("SumaFixa"), 10},
                 {S("tiraj_contractat"), S("TirajContractat"), 10},
                 {S("moneda"), S("Mon"), 5},
                 {S("obs"), S("Obs"), 30}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.translate = false;
    // the chosen author also writes the row's article, even on a new row
    CodeListPicker autor = partnerPicker(S("autor_carte"), S("autor_carte"));
    s.pickers = {
        autor,
        listPicker(S("regula_calcul"), win::TfrmDrepturiAutorRegCalcul, {{S("regula_calcul"), S("regula_calcul")}}),
        listPicker(S("moneda"), win::TfrmMoneda, {{S("moneda"), S("moneda")}})};
    return s;
}
TfrmArtAutoriCarte::TfrmArtAutoriCarte(QWidget* parent) : TArticolDetaliuWindow(autoriSpec(), parent) {
    ds().onFieldChange += [](Dataset& d, const QString& f) {
        if (f == QLatin1String("autor_carte")) d.setValueQuiet(S("articol"), d.param(S("articol")));
    };
}
void TfrmArtAutoriCarte::FormClose() { ds().close(); }

static CodeListSpec comIntSpec() {
    CodeListSpec s(S("frmArticolComInt"), S("Articole comenzi interne tipografie"), S("ArticolComInt"), QString(),
                   {S("com_int")});
    s.sql = S("select com_int.data_emitere, com_int_tipografie.com_int, com_int_tipografie.tiraj from "
              "com_int_tipografie left outer join com_int on com_int_tipografie.com_int = com_int.com_int where "
              "articol = :articol order by com_int.data_emitere, com_int_tipografie.com_int ;");
    s.readOnly = true;
    s.columns = {
        {S("data_emitere"), S("data_emitere"), 10}, {S("com_int"), S("com_int"), 25}, {S("tiraj"), S("tiraj"), 10}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    return s;
}
TfrmArticolComInt::TfrmArticolComInt(QWidget* parent) : TArticolDetaliuWindow(comIntSpec(), parent) {}

QIR_REGISTER_WINDOW(TfrmTip_Chelt_Pr)
QIR_REGISTER_WINDOW(TfrmTip_Dealer)
QIR_REGISTER_WINDOW(TfrmLang)
QIR_REGISTER_WINDOW(TfrmCategorie)
QIR_REGISTER_WINDOW(TfrmTip_ies_mif)
QIR_REGISTER_WINDOW(TfrmDrepturiAutorRegCalcul)
QIR_REGISTER_WINDOW(TfrmArticolC)
QIR_REGISTER_WINDOW(TfrmArticol_chelt_pr)
QIR_REGISTER_WINDOW(TfrmArticol_Tip_Dealer)
QIR_REGISTER_WINDOW(TfrmArticol_lang)
QIR_REGISTER_WINDOW(TfrmArticol_component)
QIR_REGISTER_WINDOW(TfrmArticolCodEAN)
QIR_REGISTER_WINDOW(TfrmArticol_baxare)
QIR_REGISTER_WINDOW(TfrmArtAutoriCarte)
QIR_REGISTER_WINDOW(TfrmArticolComInt)

QIR_DB_ERROR_TEXT(articol_cod_ean_cifra_control, "Codul EAN nu este corect: cifra de control este gresita!")
QIR_DB_ERROR_TEXT(articol_cod_ean_pkey, "Codul EAN este deja trecut la acest articol!")
QIR_DB_ERROR_TEXT(articol_component_articol_component_fkey, "Articolul component nu exista!")

// ---------------------------------------------------------------- supplier prices

static CodeListSpec pretLaFurnSpec() {
    CodeListSpec s(S("frmArticolPretLaFurn"), S("Preturi la furnizori"), S("Partener_articol"), S("partener_articol"),
                   {S("partener"), S("articol"), S("moneda")});
    s.sql = S("select * from partener_articol where articol = :articol order by partener");
    s.columns = {{S("partener"), S("partener"), 30},
                 {S("cod_art_la_furnizor"), S("cod_art_la_furn"), 15},
                 {S("pret_la_furnizor"), S("pret_la_furn"), 12},
                 {S("pret_la_furnizor_lei"), S("pret_la_furn_lei"), 12},
                 {S("um_la_furnizor"), S("um_la_furn"), 6},
                 {S("coef_um_coresp_furn"), S("coef_um_coresp_furn"), 10},
                 {S("cod_bare"), S("cod2_art"), 15},
                 {S("moneda"), S("moneda"), 5},
                 {S("curs"), S("curs"), 10},
                 {S("data_pret"), S("data_pret"), 10},
                 {S("emitent"), S("emitent"), 10}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.translate = false;
    s.exportOpen = true;
    // the partner's default currency, when it has one, becomes the row's
    CodeListPicker furnizor = partnerPicker(S("partener"), S("partener"), S("furnizor"),
                                            {{S("moneda_default"), S("moneda"), CopyWhen::SourceNotEmpty}});
    s.pickers = {furnizor, listPicker(S("um_la_furnizor"), win::TfrmUm, {{S("um"), S("um_la_furnizor")}}),
                 listPicker(S("moneda"), win::TfrmMoneda, {{S("moneda"), S("moneda")}})};
    return s;
}

TfrmArticolPretLaFurn::TfrmArticolPretLaFurn(QWidget* parent) : TCodeListWindow(pretLaFurnSpec(), parent) {
    ds().onNewRecord += [this](Dataset& d) {
        d.setValue(S("emitent"), Value(profile().gEmitent));
        d.setValue(S("data_pret"), Value(QDate::currentDate()));
        d.setValue(S("articol"), d.param(S("articol")));
        d.setValue(S("moneda"), Value(S("Lei")));
        d.setValue(S("curs"), Value(Decimal(1)));
    };
    ds().onFieldChange += [](Dataset& d, const QString& f) {
        if (f != QLatin1String("pret_la_furnizor") && f != QLatin1String("curs")) return;
        if (d.isNull(S("pret_la_furnizor"))) {
            d.setValueQuiet(S("pret_la_furnizor_lei"), Value());
            return;
        }
        Decimal lei = d.asDecimal(S("pret_la_furnizor"));
        if (d.asString(S("moneda")) != QLatin1String("Lei"))
            lei = d.isNull(S("curs")) ? Decimal() : d.asDecimal(S("curs")) * lei;
        d.setValueQuiet(S("pret_la_furnizor_lei"), Value(lei.rounded(2, Decimal::Rounding::HalfEven)));
    };
}

void TfrmArticolPretLaFurn::openOnArticle(const Value& articol) {
    ds().close();
    ds().setParam(S("articol"), articol);
}

void TfrmArticolPretLaFurn::reopen() {
    if (ds().isEditing()) return;
    ds().close();
    ds().open();
}

static CodeListSpec catalogSpec() {
    CodeListSpec s(S("frmCatalog_pret_furn"), S("Catalog preturi furnizori"), S("Catalog_pret_furn"),
                   S("catalog_pret_furn"), {S("partener"), S("cod_art")});
    s.sql = S("select * from catalog_pret_furn order by partener, articol");
    for (const char* f : {"partener", "cod_art", "articol", "articol_romana", "detaliu_articol",
                          "detaliu_articol_romana", "um", "grupa_articol", "greutate_neta", "greutate_bruta", "pret",
                          "moneda", "producator", "discount", "cod_bare", "tip_cod_bare"})
        s.columns << CodeListColumn{S(f), S(f), 0};
    s.inactiv = InactivFilter::None;
    s.pickers = {partnerPicker(S("partener"), S("partener"))};
    return s;
}
TfrmCatalog_pret_furn::TfrmCatalog_pret_furn(QWidget* parent) : TCodeListWindow(catalogSpec(), parent) {}

QIR_REGISTER_WINDOW(TfrmArticolPretLaFurn)
QIR_REGISTER_WINDOW(TfrmCatalog_pret_furn)

QIR_DB_ERROR_TEXT(partener_articol_pkey, "Partenerul are deja pret pentru acest articol in aceasta moneda!")

} // namespace qir
