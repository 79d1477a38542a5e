/*
 * Shows the work points in the list that TCodeListWindow builds and adds a second grid with the
 * periods of the current one. The constructor makes the period dataset on the connection of the
 * main dataset, ties it to the current work point and places its grid in the layout of the base
 * class. At each reopen() the work points are loaded first and the periods after them, because the
 * periods are selected by the work point that is current by then.
 */
#include "masterdata/company/FrmEu_punct_lucru.h"
#include "core/Session.h"
#include "app/families/CodeListLinks.h"
#include "app/door/WindowRegistry.h"
#include "core/grid/GridWidget.h"
#include "masterdata/accounts/FrmConta.h"
#include "masterdata/company/FrmEu_Banca.h"
#include "masterdata/company/CompanyCodeLists.h"
#include <QBoxLayout>
#include <QLabel>

namespace qir {

static CodeListSpec windowSpec() {
    CodeListSpec s(QStringLiteral("frmEuPunctLucru"), QStringLiteral("Puncte de lucru"),
                   QStringLiteral("Eu_punct_lucru"), QStringLiteral("eu_punct_lucru"),
                   {QStringLiteral("eu_punct_lucru")});
    s.columns = {{QStringLiteral("eu_punct_lucru"), QStringLiteral("EuPunctLucru"), 30},
                 {QStringLiteral("localit"), QStringLiteral("Localitate"), 20},
                 {QStringLiteral("da_nu_pret_pe_punct_lucru"), QStringLiteral("PretPePunctLucru"), 0, true},
                 {QStringLiteral("cod_fiscal_punct_lucru"), QStringLiteral("CUI PunctLucru"), 15},
                 {QStringLiteral("gln_pl"), QStringLiteral("GlnPunctLucru"), 13},
                 {QStringLiteral("adresa_punct_lucru"), QStringLiteral("Adresa"), 30},
                 {QStringLiteral("strada"), QStringLiteral("Strada"), 25},
                 {QStringLiteral("nr_strada"), QStringLiteral("Nr"), 6},
                 {QStringLiteral("bloc"), QStringLiteral("Bloc"), 6},
                 {QStringLiteral("scara"), QStringLiteral("Scara"), 5},
                 {QStringLiteral("etaj"), QStringLiteral("Etaj"), 3},
                 {QStringLiteral("apartament"), QStringLiteral("Ap"), 5},
                 {QStringLiteral("sector"), QStringLiteral("Sector"), 1},
                 {QStringLiteral("cod_postal"), QStringLiteral("CodPostal"), 6},
                 {QStringLiteral("tip_punct_lucru"), QStringLiteral("TipPunctLucru"), 15},
                 {QStringLiteral("banca_pl"), QStringLiteral("BancaPL"), 25},
                 {QStringLiteral("cont_banca_pl"), QStringLiteral("ContBancaPL"), 34},
                 {QStringLiteral("conts_decontari"), QStringLiteral("ContsDecontari"), 7},
                 {QStringLiteral("conta_decontari"), QStringLiteral("ContaDecontari"), 20},
                 {QStringLiteral("eu_punct_lucru_procesare"), QStringLiteral("PunctLucruProcesare"), 25},
                 {QStringLiteral("ora_modificare_pret_punct_lucru"), QStringLiteral("OraModificarePretPunctLucru")},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    s.exportOpen = true;
    const auto conta = win::TfrmConta;
    // The names differ on the two sides: `conts` and `conta` of the account list go into
    // `conts_decontari` and `conta_decontari`. Both fields share this pair, so a click on either
    // fills both.
    const QList<PickCopy> decontari = {{QStringLiteral("conts"), QStringLiteral("conts_decontari")},
                                       {QStringLiteral("conta"), QStringLiteral("conta_decontari")}};
    // One pick from the bank account list fills both `banca_pl` and `cont_banca_pl`, which keeps
    // the account with its bank; `cont_banca_pl` has no entry of its own. The processing work
    // point comes from the same table as this window, but is chosen in the separate lookup window.
    s.pickers = {listPicker(QStringLiteral("localit"), win::TfrmLocalitate,
                            {{QStringLiteral("localit"), QStringLiteral("localit")}}),
                 listPicker(QStringLiteral("tip_punct_lucru"), win::TfrmTip_punct_lucru,
                            {{QStringLiteral("tip_punct_lucru"), QStringLiteral("tip_punct_lucru")}}),
                 listPicker(QStringLiteral("banca_pl"), win::TfrmEu_Banca,
                            {{QStringLiteral("banca"), QStringLiteral("banca_pl")},
                             {QStringLiteral("cont_banca"), QStringLiteral("cont_banca_pl")}}),
                 listPicker(QStringLiteral("conts_decontari"), conta, decontari),
                 listPicker(QStringLiteral("conta_decontari"), conta, decontari),
                 listPicker(QStringLiteral("eu_punct_lucru_procesare"), win::TfrmEu_punct_lucru_lookup,
                            {{QStringLiteral("eu_punct_lucru"), QStringLiteral("eu_punct_lucru_procesare")}})};
    return s;
}

// The base constructor runs first, so ds() and the layout exist when the body uses them. The
// period dataset and its grid get this window as parent, which ends their life with it.
TfrmEu_punct_lucru::TfrmEu_punct_lucru(QWidget* parent) : TCodeListWindow(windowSpec(), parent) {
    m_perioade = new Dataset(ds().connection(),
                             QStringLiteral("select * from eu_punct_lucru_perioade_covid "
                                            "where eu_punct_lucru = :eu_punct_lucru order by data_incep_covid"),
                             this);
    m_perioade->setObjectName(QStringLiteral("dsEu_punct_lucru_perioade_covid"));
    // A period is identified by its work point and start date together, so two periods of one work
    // point are told apart by `data_incep_covid` alone.
    m_perioade->setUpdateTable(QStringLiteral("eu_punct_lucru_perioade_covid"),
                               {QStringLiteral("eu_punct_lucru"), QStringLiteral("data_incep_covid")});
    // The field name is the same in the master, in the periods and in the `:eu_punct_lucru`
    // parameter of the query; a rename has to reach all of them.
    m_perioade->setMaster(&ds(), {{QStringLiteral("eu_punct_lucru"), QStringLiteral("eu_punct_lucru")}});
    // a new period belongs to the current work point and to the operator who enters it
    m_perioade->onNewRecord += [this](Dataset& d) {
        // The work point is not a column of the period grid, so it cannot be typed there; without
        // this line a new row would lack part of its key.
        d.setValue(QStringLiteral("eu_punct_lucru"), ds().value(QStringLiteral("eu_punct_lucru")));
        d.setValue(QStringLiteral("emitent"), Value(profile().gEmitent));
    };

    m_gridPerioade = new grid::GridWidget(this);
    m_gridPerioade->setObjectName(QStringLiteral("gridEu_punct_lucru_perioade_covid"));
    m_gridPerioade->setDataset(m_perioade, false);
    grid::GridView& g = m_gridPerioade->grid();
    g.addColumn(QStringLiteral("data_incep_covid"), QStringLiteral("DataIncep"));
    g.addColumn(QStringLiteral("data_sf_covid"), QStringLiteral("DataSf"));
    // Read-only because the value is set when the row is created.
    g.addColumn(QStringLiteral("emitent"), QStringLiteral("Emitent")).readOnly = true;
    emit g.columnsChanged();
    // The last item of the base layout stays at the bottom, as each widget goes in just before it.
    // With three items the label is inserted at index 2 and the last item moves to 3; the count is
    // now four, so the grid goes in at 3, under the label.
    if (auto* root = qobject_cast<QBoxLayout*>(layout())) {
        root->insertWidget(root->count() - 1, new QLabel(QStringLiteral("Perioade speciale"), this));
        root->insertWidget(root->count() - 1, m_gridPerioade);
    }
}

// The base version goes first, because the parameter below is read from the row it leaves current.
void TfrmEu_punct_lucru::reopen() {
    TCodeListWindow::reopen();
    // A period still being edited is left as it is, so that a new showing does not reload over
    // unsaved input.
    if (m_perioade->isEditing()) return;
    // With no work points the parameter is null. A comparison with null matches no row, so the
    // second grid is empty instead of keeping the periods of an earlier work point.
    m_perioade->setParam(QStringLiteral("eu_punct_lucru"),
                         ds().isEmpty() ? Value() : ds().value(QStringLiteral("eu_punct_lucru")));
    // The first showing opens the dataset, later ones only read it again with the new parameter.
    if (m_perioade->isActive())
        m_perioade->refresh();
    else
        m_perioade->open();
}

QIR_REGISTER_WINDOW(TfrmEu_punct_lucru)

} // namespace qir
