/*
 * Defines the code lists behind an article's attributes and some company data: colours, VAT
 * treatment, customs tariff, brands, activities, CAEN codes, excise, central nomenclatures and the
 * green tax. Each window is built the same way: a spec describes the query, key, columns and
 * pickers, and the constructor passes it to TCodeListWindow. The colour, company CAEN, excise and
 * green tax windows go further and attach handlers to the dataset in their constructors, once the
 * base class has been built. The green tax window also keeps a second dataset of dated values that
 * follows the current row.
 */
#include "masterdata/codelists/FrmCoduriArticol.h"
#include "masterdata/codelists/CodeListService.h"
#include "masterdata/company/CompanyService.h"

#include "app/services/Utilities.h"
#include "app/door/WindowRegistry.h"
#include "core/DbErrorTexts.h"
#include "core/Dialogs.h"
#include "core/grid/GridWidget.h"
#include "masterdata/codelists/ListPickers.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>
#include <stdexcept>

namespace qir {

using S = QString;

// ---------------------------------------------------------------- colours

static CodeListSpec culoareSpec() {
    CodeListSpec s(S("frmCuloare"), S("Culori articol"), S("Culoare"), S("articol_culoare"), {S("cod_culoare")});
    s.sql = S("select * from articol_culoare");
    s.columns = {{S("cod_culoare"), S("CodCuloare"), 8},
                 {S("den_culoare"), S("DenumireCuloare"), 30},
                 {S("discontinued"), S("Inactiv")}};
    s.closing = ClosingCheck::None;
    s.search = SearchBoxKind::DropDown;
    // The first entry is the name, the second the code, so the drop-down offers both columns for
    // searching.
    s.searchItems = {S("den_culoare"), S("cod_culoare")};
    s.focus = ShowFocus::SearchBox;
    return s;
}

// Adds a colour sample to the top bar and repaints it from the current row.
TfrmCuloare::TfrmCuloare(QWidget* parent) : TCodeListWindow(culoareSpec(), parent) {
    m_panel = new QLabel(this);
    m_panel->setObjectName(S("pnlCuloare"));
    m_panel->setMinimumSize(60, 24);
    m_panel->setAutoFillBackground(true);
    topBar()->addWidget(m_panel);
    // Scrolling covers moves between rows; the open handler is needed as well so that the sample
    // is set again after a reopening, including one that returns no rows.
    ds().afterScroll += [this](Dataset&) { paintPanel(); };
    ds().afterOpen += [this](Dataset&) { paintPanel(); };
}

// Turns the current row's code into the sample's background and remembers the number in m_color.
// There are three outcomes: no code gives the neutral button colour, a valid code gives its own
// colour, and an invalid one shows the error and leaves both the sample and m_color as they were.
void TfrmCuloare::paintPanel() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor puts the cursor back on every way out, including the early return after a bad
    // code. Override cursors are stacked by Qt, so each set needs exactly one restore.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // A closed or empty list yields an empty code, and trimming makes a code of blanks count as
    // empty too.
    const QString code =
        ds().isActive() && ds().recordCount() > 0 ? ds().asString(S("cod_culoare")).trimmed() : QString();
    QPalette p = m_panel->palette();
    if (code.isEmpty()) {
        // -1 marks the absence of a colour; 0 could not do so because it is black.
        m_color = -1;
        p.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    } else {
        int c = 0;
        try {
            // The conversion reports a malformed code by throwing std::invalid_argument; catching
            // it here keeps the exception from leaving a dataset event handler.
            c = fncHexToColor(code);
        } catch (const std::invalid_argument& e) {
            dialogs().message(QString::fromStdString(e.what()), MessageKind::Error);
            return; // the panel keeps its colour
        }
        m_color = c;
        // Red sits in the lowest byte and blue in the third, the reverse of the usual RRGGBB
        // reading. For c = 0x804020 this gives red 0x20 (32), green 0x40 (64) and blue 0x80 (128).
        p.setColor(QPalette::Window, QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff));
    }
    m_panel->setPalette(p);
}

// ---------------------------------------------------------------- VAT, tariffs, brands

static CodeListSpec tipTratareTvaSpec() {
    CodeListSpec s(S("frmTip_tratare_tva"), S("Tip tratare TVA"), S("Tip_tratare_tva"), S("tip_tratare_tva"),
                   {S("tip_tratare_tva")});
    s.sql = S("select * from tip_tratare_tva order by tip_tratare_tva ;");
    s.readOnly = true;
    s.columns = {
        {S("tip_tratare_tva"), S("TipTratareTVA"), 10}, {S("den_tip_tratare_tva"), S("DenumireTipTratareTVA"), 40},
        {S("da_nu_jurnal_cump"), S("JurnalCump")},      {S("da_nu_jurnal_vanz"), S("JurnalVanz")},
        {S("da_nu_tva_mare"), S("TVA Mare")},           {S("da_nu_tva_mic"), S("TVA Mic")},
        {S("da_nu_tva_zero"), S("TVA Zero")},           {S("discontinued"), S("Inactiv")}};
    return s;
}
TfrmTip_tratare_tva::TfrmTip_tratare_tva(QWidget* parent) : TCodeListWindow(tipTratareTvaSpec(), parent) {}

static CodeListSpec tipDeductibilitateSpec() {
    CodeListSpec s(S("frmTip_deductibilitate"), S("Tip deductibilitate"), S("Tip_deductibilitate"),
                   S("tip_deductibilitate"), {S("tip_deductibilitate")});
    s.columns = {{S("tip_deductibilitate"), S("TipDeductibilitate"), 4},
                 {S("den_tip_deductibilitate"), S("DenumireTipDeductibilitate"), 40}};
    s.inactiv = InactivFilter::None;
    return s;
}
TfrmTip_deductibilitate::TfrmTip_deductibilitate(QWidget* parent) : TCodeListWindow(tipDeductibilitateSpec(), parent) {}

static CodeListSpec tarifVamalSpec() {
    CodeListSpec s(S("frmTarif_Vamal"), S("Tarif vamal"), S("Tarif_Vamal"), S("tarif_vamal"), {S("poz_tarifara")});
    s.columns = {{S("poz_tarifara"), S("PozTarifara"), 12},
                 {S("den_poz_tarifara"), S("DenumirePozTarifara"), 50},
                 {S("proc_taxa_vamala"), S("%TaxaVamala"), 8},
                 {S("saft_poz_tarifara"), S("SaftPozitieTarifara"), 15},
                 {S("discontinued"), S("Inactiv")}};
    // New positions start as active, with an explicit false instead of a null.
    s.newRow = {{S("discontinued"), Value(false)}};
    return s;
}
TfrmTarif_Vamal::TfrmTarif_Vamal(QWidget* parent) : TCodeListWindow(tarifVamalSpec(), parent) {}

static CodeListSpec comisSpec() {
    CodeListSpec s(S("frmComis_vandabilitate_articol"), S("Comision vandabilitate articol"),
                   S("Comis_vandabilitate_art"), S("comis_vandabilitate_art"), {S("comis_vandabilitate_art")});
    s.columns = {{S("comis_vandabilitate_art"), S("ComisVandabilitateArticol"), 25},
                 {S("proc_comis"), S("%Comis"), 8},
                 {S("discontinued"), S("Inactiv")}};
    s.newRow = {{S("discontinued"), Value(false)}};
    return s;
}
TfrmComis_vandabilitate_articol::TfrmComis_vandabilitate_articol(QWidget* parent)
    : TCodeListWindow(comisSpec(), parent) {}

static CodeListSpec brandSpec() {
    CodeListSpec s(S("frmBrand"), S("Brand"), S("Brand"), S("brand"), {S("brand")});
    s.columns = {{S("brand"), S("brand"), 40}, {S("discontinued"), S("inactiv")}};
    // This repeats the heading given to the discontinued column above; keep the two texts the same
    // when renaming it.
    s.inactivCaption = S("inactiv");
    s.inactiv = InactivFilter::None;
    return s;
}
TfrmBrand::TfrmBrand(QWidget* parent) : TCodeListWindow(brandSpec(), parent) {}

// ---------------------------------------------------------------- activities

static CodeListSpec activitateSpec() {
    CodeListSpec s(S("frmActivitate"), S("Activitate"), S("Activitate"), S("activitate"), {S("activitate")});
    // The query itself leaves out discontinued activities, which is why the spec asks for no
    // further filter on them.
    s.sql = S("select * from activitate where not discontinued order by activitate ;");
    s.columns = {{S("activitate"), S("Activitate"), 30}, {S("activitate_superioara"), S("ActivitateSuperioara"), 30}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::Shared;
    // The explicit false matters for the query above: in SQL, not null is null, so a row stored
    // with a null flag would not be listed.
    s.newRow = {{S("discontinued"), Value(false)}};
    // Each pair reads from the picked row to the edited row: the activitate chosen in the pick
    // list is written to activitate_superioara here.
    s.pickers = {listPicker(S("activitate_superioara"), win::TfrmActivitate_sup,
                            {{S("activitate"), S("activitate_superioara")}})};
    return s;
}
TfrmActivitate::TfrmActivitate(QWidget* parent) : TCodeListWindow(activitateSpec(), parent) {}

// Reads the same table as the activity list, but offers only the name, for choosing a parent
// activity.
static CodeListSpec activitateSupSpec() {
    CodeListSpec s(S("frmActivitate_sup"), S("Activitate superioara"), S("Activitate_sup"), QString(),
                   {S("activitate")});
    s.sql = S("select * from activitate where not discontinued order by activitate");
    s.role = ConnectionRole::ConQIR;
    s.readOnly = true;
    s.columns = {{S("activitate"), S("Activitate"), 30}};
    s.inactiv = InactivFilter::None;
    return s;
}
TfrmActivitate_sup::TfrmActivitate_sup(QWidget* parent) : TCodeListWindow(activitateSupSpec(), parent) {}

// ---------------------------------------------------------------- CAEN

static CodeListSpec caenSpec() {
    CodeListSpec s(S("frmcaen"), S("CAEN"), S("caen"), S("caen"), {S("cod_caen")});
    s.columns = {{S("cod_caen"), S("cod_caen"), 6}, {S("descriere"), S("descriere"), 60}, {S("tarif"), S("tarif"), 10}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.filterRow = true;
    return s;
}
Tfrmcaen::Tfrmcaen(QWidget* parent) : TCodeListWindow(caenSpec(), parent) {}

static CodeListSpec euCaenSpec() {
    // The key needs both columns, since the same CAEN code may stand under different cod_cci
    // values.
    CodeListSpec s(S("frmEu_caen"), S("CAEN societate"), S("Eu_caen"), S("eu_caen"), {S("cod_cci"), S("cod_caen")});
    // The left join keeps a company row whose code has no match in caen; its descriere is then
    // null.
    s.sql = S("select eu_caen.*,caen.descriere from eu_caen left join caen on eu_caen.cod_caen=caen.cod_caen order by "
              "eu_caen.cod_caen");
    s.columns = {{S("cod_cci"), S("cod_cci"), 14},
                 {S("cod_caen"), S("cod_caen"), 8},
                 {S("descriere"), S("descriere"), 60, true}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.pickers = {listPicker(S("cod_caen"), win::Tfrmcaen, {{S("cod_caen"), S("cod_caen")}})};
    return s;
}

// Ties the rows to the company's own fiscal code: a new row receives it, and any other value
// entered in cod_cci is put back with a warning.
TfrmEu_caen::TfrmEu_caen(QWidget* parent) : TCodeListWindow(euCaenSpec(), parent) {
    ds().onNewRecord += [this](Dataset& d) { d.setValue(S("cod_cci"), Value(ownCodCci())); };
    ds().onFieldChange += [this](Dataset& d, const QString& f) {
        if (f != QLatin1String("cod_cci")) return;
        const QString own = ownCodCci();
        // A matching value ends here without a message, so filling in a new row does not raise the
        // warning.
        if (d.asString(S("cod_cci")) == own) return;
        // The quiet setter is used because this runs inside the field-change handler for the same
        // field.
        d.setValueQuiet(S("cod_cci"), Value(own));
        dialogs().message(S("trebuie sa aveti cod_cci declarat in tabela eu"), MessageKind::Warning);
    };
}

// Looks the code up at each call instead of keeping a copy; without a connection the result is an
// empty string.
QString TfrmEu_caen::ownCodCci() {
    Connection* c = ds().connection();
    return c ? CompanyService(*c).ownFiscalCode() : QString();
}

// ---------------------------------------------------------------- excise

static CodeListSpec accizaSpec() {
    CodeListSpec s(S("frmAcciza"), S("Acciza"), S("Acciza"), S("acciza"), {S("acciza_id")});
    s.sql = S("select * from acciza order by acciza_id ;");
    s.columns = {{S("acciza_id"), S("acciza_id"), 8},
                 {S("den_acciza"), S("den_acciza"), 30},
                 {S("cod_acciza_ro"), S("cod_acciza_ro"), 12},
                 {S("val_acciza_um"), S("val_acciza_um"), 10},
                 {S("um"), S("um"), 5},
                 {S("saft_acciza"), S("saft_acciza"), 10},
                 {S("conts"), S("conts"), 8},
                 {S("conta"), S("conta"), 12},
                 {S("discontinued"), S("discontinued")}};
    s.inactivCaption = S("discontinued");
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.translate = false;
    s.newRow = {{S("discontinued"), Value(false)}};
    // The um picker copies a column of the same name, while the tax picker writes the chosen
    // cod_imp into saft_acciza.
    s.pickers = {listPicker(S("um"), win::TfrmUm, {{S("um"), S("um")}}),
                 listPicker(S("saft_acciza"), win::TfrmSaftTaxe, {{S("cod_imp"), S("saft_acciza")}}),
                 listPicker(S("conts"), win::TfrmConta, {{S("conts"), S("conts")}, {S("conta"), S("conta")}}),
                 listPicker(S("conta"), win::TfrmConta, {{S("conts"), S("conts")}, {S("conta"), S("conta")}})};
    return s;
}

// Proposes an identifier for each new excise row through CodeListService; without a connection the
// field is left alone.
TfrmAcciza::TfrmAcciza(QWidget* parent) : TCodeListWindow(accizaSpec(), parent) {
    ds().onNewRecord += [](Dataset& d) {
        Connection* c = d.connection();
        if (!c) return;
        // on an empty list the identifier stays empty
        d.setValue(S("acciza_id"), CodeListService(*c).nextExciseId());
    };
}

// ---------------------------------------------------------------- central nomenclatures

static CodeListSpec centralSpec(const char* name, const char* caption, const char* subject, const char* sql,
                                QList<CodeListColumn> columns) {
    // The key is taken from columns before the list is moved into the spec below; after the move
    // it could no longer be read.
    CodeListSpec s(S(name), S(caption), S(subject), QString(), {columns.first().field});
    s.sql = S(sql);
    s.role = ConnectionRole::PgConQirGen;
    s.readOnly = true;
    s.columns = std::move(columns);
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.filterRow = true;
    s.translate = false;
    return s;
}

// The spec is completed in a lambda because it must be ready before the base constructor runs, and
// this list needs exportOpen on top of the common settings.
TfrmSaftTaxe::TfrmSaftTaxe(QWidget* parent)
    : TCodeListWindow(
          [] {
              CodeListSpec s =
                  centralSpec("frmSaftTaxe", "Taxe SAF-T", "SaftTaxe", "select * from saft_taxe order by cod_imp ;",
                              {{S("cod_imp"), S("cod_imp"), 8},
                               {S("denumire"), S("denumire"), 40},
                               {S("tax_description"), S("tax_description"), 40},
                               {S("categorie_buget"), S("categorie_buget"), 20}});
              s.exportOpen = true;
              return s;
          }(),
          parent) {}

TfrmCodNC::TfrmCodNC(QWidget* parent)
    : TCodeListWindow(
          centralSpec("frmCodNC", "Nomenclatura combinata", "CodNC", "select * from nc order by cnkey ;",
                      {{S("cod_nc"), S("CodNC"), 12}, {S("dm_ro"), S("DmRo"), 50}, {S("dm_en"), S("DmEn"), 50}}),
          parent) {}

TfrmCodCPV::TfrmCodCPV(QWidget* parent)
    : TCodeListWindow(centralSpec("frmCodCPV", "Coduri CPV", "CodCPV", "select * from n_cpv order by cod_cpv ;",
                                  {{S("cod_cpv"), S("CodCPV"), 12}, {S("den_cpv_ro"), S("DenumireCPV RO"), 60}}),
                      parent) {}

// ---------------------------------------------------------------- green tax

static CodeListSpec taxaVerdeSpec() {
    CodeListSpec s(S("frmTaxa_verde"), S("Taxa verde"), S("Taxa_verde"), S("taxa_verde"), {S("taxa_verde")});
    s.columns = {{S("taxa_verde"), S("taxa_verde"), 20},
                 {S("den_taxa_verde"), S("den_taxa_verde"), 40},
                 {S("temei_legal"), S("temei_legal"), 30},
                 {S("um"), S("um"), 5},
                 {S("discontinued"), S("inactiv")}};
    s.inactivCaption = S("inactiv");
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.translate = false;
    s.pickers = {listPicker(S("um"), win::TfrmUm, {{S("um"), S("um")}})};
    return s;
}

// Adds a second grid with the values of the selected tax, keyed by tax and date of application, so
// one tax can have several values over time.
TfrmTaxa_verde::TfrmTaxa_verde(QWidget* parent) : TCodeListWindow(taxaVerdeSpec(), parent) {
    m_valori = new Dataset(
        ds().connection(),
        S("select * from taxa_verde_val where taxa_verde = :taxa_verde order by taxa_verde, data_aplicare"), this);
    m_valori->setObjectName(S("dsTaxa_verde_val"));
    m_valori->setUpdateTable(S("taxa_verde_val"), {S("taxa_verde"), S("data_aplicare")});
    // The pair links the detail rows to the current tax of the main list through the column both
    // tables share.
    m_valori->setMaster(&ds(), {{S("taxa_verde"), S("taxa_verde")}});
    // A new value row takes the tax of the main row, since its key is incomplete without it.
    m_valori->onNewRecord += [this](Dataset& d) { d.setValue(S("taxa_verde"), ds().value(S("taxa_verde"))); };
    auto* g = new grid::GridWidget(this);
    g->setObjectName(S("gridValori"));
    g->setDataset(m_valori);
    // The grid is placed under the existing content and stretches with the window; with another
    // kind of layout it would not be placed by it.
    if (auto* root = qobject_cast<QVBoxLayout*>(layout())) root->addWidget(g, 1);
}

// Rereads the main list first, so that the values are then read for the row that is current
// afterwards.
void TfrmTaxa_verde::reopen() {
    TCodeListWindow::reopen();
    // A value row still being edited stops the reread, leaving both the parameter and the unsaved
    // input untouched.
    if (m_valori->isEditing()) return;
    // With no tax listed the parameter is null; a comparison with null matches nothing in SQL, so
    // the value grid comes up empty.
    m_valori->setParam(S("taxa_verde"), ds().recordCount() > 0 ? ds().value(S("taxa_verde")) : Value());
    if (m_valori->isActive())
        m_valori->refresh();
    else
        m_valori->open();
}

// Each window class defined above has its line here; a new one needs its own to be registered.
QIR_REGISTER_WINDOW(TfrmCuloare)
QIR_REGISTER_WINDOW(TfrmTip_tratare_tva)
QIR_REGISTER_WINDOW(TfrmTip_deductibilitate)
QIR_REGISTER_WINDOW(TfrmTarif_Vamal)
QIR_REGISTER_WINDOW(TfrmComis_vandabilitate_articol)
QIR_REGISTER_WINDOW(TfrmBrand)
QIR_REGISTER_WINDOW(TfrmActivitate)
QIR_REGISTER_WINDOW(TfrmActivitate_sup)
QIR_REGISTER_WINDOW(Tfrmcaen)
QIR_REGISTER_WINDOW(TfrmEu_caen)
QIR_REGISTER_WINDOW(TfrmAcciza)
QIR_REGISTER_WINDOW(TfrmSaftTaxe)
QIR_REGISTER_WINDOW(TfrmCodNC)
QIR_REGISTER_WINDOW(TfrmCodCPV)
QIR_REGISTER_WINDOW(TfrmTaxa_verde)

QIR_DB_ERROR_TEXT(articol_culoare_cod_check, "Codul culorii trebuie sa aiba sase cifre hexazecimale (RRGGBB)!")
QIR_DB_ERROR_TEXT(eu_caen_cod_caen_fkey, "Codul CAEN nu exista in nomenclatorul CAEN!")

} // namespace qir
