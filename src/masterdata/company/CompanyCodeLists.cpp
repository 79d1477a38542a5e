/*
 * Builds the code lists about the own company: turnover and pro-rata histories, work points,
 * workplaces, bank accounts, warehouses and the nomenclatures of the employee register. A spec
 * function describes each list and the window's constructor passes it to the code-list base; code
 * is added only where a list needs more, as with the periods under the work points or the accounts
 * hidden per operator. The lists feed one another through pickers, which open a window by its key
 * and copy named fields into the current row.
 */
#include "masterdata/company/CompanyCodeLists.h"

#include "app/door/WindowRegistry.h"
#include "app/families/CodeListLinks.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/grid/GridWidget.h"
#include "masterdata/codelists/ListPickers.h"
#include "masterdata/partners/FrmPartener_Banca.h"
#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace qir {

// A list shown as the table holds it: no translation, no "Inactiv" filter, no closing check.
static CodeListSpec asStored(CodeListSpec s) {
    // Works on its own copy of the spec and overwrites these three settings whatever they were, so
    // the spec functions call it last, in their return statement.
    s.translate = false;
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    return s;
}

// ---------------------------------------------------------------- the own company's histories

static CodeListSpec euCifraAfaceriSpec() {
    // The date of change is the key, so a new turnover figure or VAT-on-collection flag is entered
    // as another dated row, and the earlier ones remain as history.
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
    // Given for its order, with the newest pro-rata date first. The list stays editable, as
    // nothing here makes it read only.
    s.sql = QStringLiteral("select * from eu_prorata order by data_prorata desc");
    s.columns = {{QStringLiteral("data_prorata"), QStringLiteral("DataProrata")},
                 {QStringLiteral("prorata"), QStringLiteral("Prorata")}};
    return asStored(s);
}

TfrmEuPRORATA::TfrmEuPRORATA(QWidget* parent) : TCodeListWindow(euProrataSpec(), parent) {}

// ---------------------------------------------------------------- work points and workplaces

static CodeListSpec euPunctLucruSpec() {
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
    // Declared for a list that is wider than most here: address, bank, settlement accounts and
    // processing point all sit in one row per work point.
    s.exportOpen = true;
    const auto conta = win::TfrmConta;
    // Shared by the pickers of both settlement columns. Whichever cell opens the account list,
    // both fields are copied from the same chosen row, so the pair cannot come from two different
    // accounts.
    const QList<PickCopy> decontari = {{QStringLiteral("conts"), QStringLiteral("conts_decontari")},
                                       {QStringLiteral("conta"), QStringLiteral("conta_decontari")}};
    // The bank picker fills two fields from one row of the own accounts, bank and account number.
    // The processing point is itself a work point, and it is chosen through the separate lookup
    // window, not through a second showing of this one.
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

// Adds a second grid to the list, with the special periods of the work point on the current row.
// The periods have their own dataset on the list's connection; the window is the parent of both
// dataset and grid, so Qt deletes them with it.
TfrmEu_punct_lucru::TfrmEu_punct_lucru(QWidget* parent) : TCodeListWindow(euPunctLucruSpec(), parent) {
    m_perioade = new Dataset(ds().connection(),
                             QStringLiteral("select * from eu_punct_lucru_perioade_covid "
                                            "where eu_punct_lucru = :eu_punct_lucru order by data_incep_covid"),
                             this);
    m_perioade->setObjectName(QStringLiteral("dsEu_punct_lucru_perioade_covid"));
    // Edits go to the periods table, where a row is identified by work point and start date
    // together.
    m_perioade->setUpdateTable(QStringLiteral("eu_punct_lucru_perioade_covid"),
                               {QStringLiteral("eu_punct_lucru"), QStringLiteral("data_incep_covid")});
    // Links the query's `:eu_punct_lucru` parameter to the field of the same name in the list,
    // making the list the master and the periods its detail.
    m_perioade->setMaster(&ds(), {{QStringLiteral("eu_punct_lucru"), QStringLiteral("eu_punct_lucru")}});
    // a new period belongs to the current work point and to the operator who enters it
    m_perioade->onNewRecord += [this](Dataset& d) {
        // The periods grid has no column for the work point and shows the operator as read only,
        // so neither can be typed and both must be set here. The work point is also part of the
        // key under which the row is saved.
        d.setValue(QStringLiteral("eu_punct_lucru"), ds().value(QStringLiteral("eu_punct_lucru")));
        d.setValue(QStringLiteral("emitent"), Value(profile().gEmitent));
    };

    m_gridPerioade = new grid::GridWidget(this);
    m_gridPerioade->setObjectName(QStringLiteral("gridEu_punct_lucru_perioade_covid"));
    m_gridPerioade->setDataset(m_perioade, false);
    grid::GridView& g = m_gridPerioade->grid();
    g.addColumn(QStringLiteral("data_incep_covid"), QStringLiteral("DataIncep"));
    g.addColumn(QStringLiteral("data_sf_covid"), QStringLiteral("DataSf"));
    g.addColumn(QStringLiteral("emitent"), QStringLiteral("Emitent")).readOnly = true;
    // Sent once, after the last column has been added.
    emit g.columnsChanged();
    // Places the label and the grid above the last item of the layout, the row of buttons. The
    // position is worked out anew for the second insert: with 3 items the label goes to index 2,
    // the count becomes 4, and the grid goes to index 3, which leaves the buttons at index 4. In a
    // layout that is not a box layout nothing is inserted.
    if (auto* root = qobject_cast<QBoxLayout*>(layout())) {
        root->insertWidget(root->count() - 1, new QLabel(QStringLiteral("Perioade speciale"), this));
        root->insertWidget(root->count() - 1, m_gridPerioade);
    }
}

// The base reads the work points first, because the periods are then read for whichever row is
// current afterwards.
void TfrmEu_punct_lucru::reopen() {
    TCodeListWindow::reopen();
    // A period still being entered is left as it is; setting the parameter and reading again would
    // put the pending row at risk.
    if (m_perioade->isEditing()) return;
    // With no work points the parameter is null, and since a comparison with null is never true in
    // SQL, the periods grid comes up empty.
    m_perioade->setParam(QStringLiteral("eu_punct_lucru"),
                         ds().isEmpty() ? Value() : ds().value(QStringLiteral("eu_punct_lucru")));
    if (m_perioade->isActive())
        m_perioade->refresh();
    else
        m_perioade->open();
}

static CodeListSpec tipPunctLucruSpec() {
    CodeListSpec s(QStringLiteral("frmTip_punct_lucru"), QStringLiteral("Tip punct lucru"),
                   QStringLiteral("Tip_punct_lucru"), QStringLiteral("tip_punct_lucru"),
                   {QStringLiteral("tip_punct_lucru")});
    s.columns = {{QStringLiteral("tip_punct_lucru"), QStringLiteral("TipPunctLucru"), 15},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    // Only the closing check is switched off; translation and the inactive filter keep the
    // defaults of the spec, unlike in the lists that go through asStored.
    s.closing = ClosingCheck::None;
    return s;
}

TfrmTip_punct_lucru::TfrmTip_punct_lucru(QWidget* parent) : TCodeListWindow(tipPunctLucruSpec(), parent) {}

// A cut-down view of the work points, with the name as its single column, for choosing one without
// opening the full editor.
static CodeListSpec punctLucruLookupSpec() {
    CodeListSpec s(QStringLiteral("frmEu_punct_lucru_lookup"), QStringLiteral("Puncte de lucru"),
                   QStringLiteral("Eu_punct_lucru_lookup"), QStringLiteral("eu_punct_lucru"),
                   {QStringLiteral("eu_punct_lucru")});
    s.sql = QStringLiteral("select * from eu_punct_lucru order by eu_punct_lucru");
    s.role = ConnectionRole::ConQIR;
    s.columns = {{QStringLiteral("eu_punct_lucru"), QStringLiteral("eu_punct_lucru"), 50}};
    s.helpLabel = false;
    s.okCaption = QStringLiteral("OK");
    // Because asStored removes the inactive filter and the grid has no column for the flag,
    // inactive work points are offered here and look the same as the others.
    return asStored(s);
}

// Adds a cancel button beside "OK" and gives the navigator buttons Romanian hints; the list itself
// comes from the spec.
TfrmEu_punct_lucru_lookup::TfrmEu_punct_lucru_lookup(QWidget* parent)
    : TCodeListWindow(punctLucruLookupSpec(), parent) {
    auto* cancel = new QPushButton(QStringLiteral("Renunta"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Push buttons in a Qt dialog are auto-default unless told otherwise, so without this the
    // Enter key could trigger "Renunta".
    cancel->setAutoDefault(false);
    // beside "OK", in the row of buttons under the grid
    auto* root = qobject_cast<QBoxLayout*>(layout());
    // Relies on the row of buttons being the last item of the window's layout. If that item is a
    // widget, its layout() is null, the cast gives null as well, and the button goes to the top
    // bar instead, so it is placed somewhere in either case.
    auto* buttons = root ? qobject_cast<QBoxLayout*>(root->itemAt(root->count() - 1)->layout()) : nullptr;
    if (buttons)
        buttons->addWidget(cancel);
    else
        topBar()->addWidget(cancel);
    // Closes with the Rejected result, so that leaving this way is not taken for a choice.
    connect(cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // Keyed by the navigator's button identifiers, the same values the buttons carry in their
    // `navButton` property. Being static, the table is built once and shared by later windows of
    // this class.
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
    // The search covers every tool button inside the grid widget, not only those of the navigator.
    // One without the property reads as 0, and a tooltip is replaced only when the value is found
    // in the table.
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
    // Spelled in lower case to match the caption given to the `discontinued` column just above.
    s.inactivCaption = QStringLiteral("inactiv");
    // The work point of a workplace is picked from the full work-point list, not from the short
    // lookup.
    s.pickers = {listPicker(QStringLiteral("eu_punct_lucru"), win::TfrmEu_punct_lucru,
                            {{QStringLiteral("eu_punct_lucru"), QStringLiteral("eu_punct_lucru")}})};
    return s;
}

TfrmLocm::TfrmLocm(QWidget* parent) : TCodeListWindow(locmSpec(), parent) {}

// ---------------------------------------------------------------- own bank accounts

bool dreptSchimbarePunctLucru(const OperatorProfile& profile) {
    // Answers whether the operator may change the work point, and on refusal shows the warning
    // itself, so a caller has only to respect the result. The account list below passes it to
    // withRight, where false means that the picked work point is not copied.
    if (profile.gDaNuSchimbarePL) return true;
    dialogs().message(QStringLiteral("Sunteti utilizator fara drept schimbare punct de lucru!"), MessageKind::Warning);
    return false;
}

static CodeListSpec euBancaSpec() {
    CodeListSpec s(QStringLiteral("frmEu_Banca"), QStringLiteral("Conturi bancare proprii"), QStringLiteral("Eu_Banca"),
                   QStringLiteral("eu_banca"), {QStringLiteral("banca"), QStringLiteral("cont_banca")});
    // Leaves out the accounts barred to the operator in `:puser`. The comparison is on bank and
    // account number together, so an entry for one bank does not hide the same number held at
    // another. An account barred to one operator still appears for the rest. The parameter is
    // filled in by reopen, before the query is run.
    s.sql = QStringLiteral(
        "select * from eu_banca where (banca,cont_banca) not in "
        "(select banca,cont_banca from emitent_eu_banca_interzis where emitent=:puser) order by banca, cont_banca");
    s.columns = {{QStringLiteral("banca"), QStringLiteral("Banca"), 30},
                 {QStringLiteral("cont_banca"), QStringLiteral("ContBanca"), 34},
                 {QStringLiteral("moneda"), QStringLiteral("Moneda"), 3},
                 {QStringLiteral("eu_punct_lucru"), QStringLiteral("EuPunctLucru"), 25},
                 {QStringLiteral("conts"), QStringLiteral("Conts"), 7},
                 {QStringLiteral("conta"), QStringLiteral("Conta"), 20},
                 {QStringLiteral("jurnal"), QStringLiteral("Jurnal"), 10},
                 {QStringLiteral("da_nu_implicit"), QStringLiteral("Implicit")},
                 {QStringLiteral("da_nu_implicit_pos"), QStringLiteral("ImplicitPOS")},
                 {QStringLiteral("nr_zile_medie_an_default"), QStringLiteral("NrZileAn")},
                 {QStringLiteral("zile_decalaj_dobinda_finala"), QStringLiteral("DecalajDobanda")},
                 {QStringLiteral("tip_cont_banca"), QStringLiteral("TipContBanca"), 10},
                 {QStringLiteral("partener_dividende"), QStringLiteral("PartenerDividende"), 25},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    s.filterRow = true;
    // The search box offers the two key fields, and the cursor starts there when the window is
    // shown, even though the grid has a filter row too.
    s.search = SearchBoxKind::DropDown;
    s.searchItems = {QStringLiteral("banca"), QStringLiteral("cont_banca")};
    s.focus = ShowFocus::SearchBox;
    s.exportOpen = true;
    const auto conta = win::TfrmConta;
    // As with the settlement accounts of the work points, both columns use the same pair, so
    // `conts` and `conta` are replaced together from one chosen row.
    const QList<PickCopy> pair = {{QStringLiteral("conts"), QStringLiteral("conts")},
                                  {QStringLiteral("conta"), QStringLiteral("conta")}};
    // Of these pickers only the work point is guarded by a right: its list opens for anyone, and
    // the check comes after a row has been chosen.
    s.pickers = {
        listPicker(QStringLiteral("banca"), win::TfrmBanca, {{QStringLiteral("banca"), QStringLiteral("banca")}}),
        listPicker(QStringLiteral("moneda"), win::TfrmMoneda, {{QStringLiteral("moneda"), QStringLiteral("moneda")}}),
        withRight(listPicker(QStringLiteral("eu_punct_lucru"), win::TfrmEu_punct_lucru,
                             {{QStringLiteral("eu_punct_lucru"), QStringLiteral("eu_punct_lucru")}}),
                  dreptSchimbarePunctLucru),
        listPicker(QStringLiteral("conts"), conta, pair), listPicker(QStringLiteral("conta"), conta, pair),
        listPicker(QStringLiteral("jurnal"), win::TfrmJurnal, {{QStringLiteral("jurnal"), QStringLiteral("jurnal")}}),
        listPicker(QStringLiteral("tip_cont_banca"), win::TfrmTip_cont_banca,
                   {{QStringLiteral("tip_cont_banca"), QStringLiteral("tip_cont_banca")}}),
        // the partner list: its "Ok" opens the partner card on the chosen row
        partnerPicker(QStringLiteral("partener_dividende"), QStringLiteral("partener_dividende"))};
    return s;
}

// Completes what the spec does not set: fixed choices for two columns, a starting work point for
// new accounts and the IBAN check.
TfrmEu_Banca::TfrmEu_Banca(QWidget* parent) : TCodeListWindow(euBancaSpec(), parent) {
    grid::GridView& g = grid();
    // The choices are offered as text. If the grid has no such column the lookup gives null and
    // the step is skipped.
    if (grid::GridColumn* c = g.column(QStringLiteral("nr_zile_medie_an_default"))) {
        c->kind = grid::ColumnKind::DropDown;
        c->items = {QStringLiteral("360"), QStringLiteral("365")};
    }
    // The offset can be none, one day forward or one day back.
    if (grid::GridColumn* c = g.column(QStringLiteral("zile_decalaj_dobinda_finala"))) {
        c->kind = grid::ColumnKind::DropDown;
        c->items = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("-1")};
    }
    emit g.columnsChanged();
    // A new account belongs to the operator's work point (empty when none).
    ds().onNewRecord += [this](Dataset& d) { d.setValue(QStringLiteral("eu_punct_lucru"), profile().gEuPunctLucru); };
    // The IBAN is checked as it is entered; a wrong one is only reported.
    ds().onFieldChange += [](Dataset& d, const QString& field) {
        // The handler is told of changes in any field, so all but the account number are passed
        // over here, with the letter case of the field name ignored.
        if (field.compare(QStringLiteral("cont_banca"), Qt::CaseInsensitive) != 0) return;
        verificaIban(*d.connection(), d.value(QStringLiteral("cont_banca")));
    };
}

// Replaces the base version completely, because the operator's parameter has to be set before the
// rows are read.
void TfrmEu_Banca::reopen() {
    if (ds().isEditing()) return; // a pending row survives a refused close
    // the operator's hidden accounts may have changed since the last showing
    const Value current = ds().isActive() && !ds().isEmpty() ? ds().value(QStringLiteral("cont_banca")) : Value();
    // The dataset is closed first so that open runs the query again with the present operator. The
    // current account number was saved beforehand, since the row is no longer at hand once the
    // dataset is closed.
    ds().close();
    ds().setParam(QStringLiteral("puser"), Value(profile().gEmitent));
    ds().open();
    // Goes back to the account that was current before. Nothing was saved if the list was closed
    // or empty, and an account barred in the meantime is no longer among the rows to be found.
    if (!current.isNull()) ds().locate(QStringLiteral("cont_banca"), current);
}

// ---------------------------------------------------------------- warehouses

static CodeListSpec tipMagSpec() {
    // The kind's text is the key, and it is this text that the warehouse list copies into its own
    // `tip_mag`.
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
    // The code is the key, with the name kept apart in `den_magazie`, so the name can be changed
    // without touching the key.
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
    // The warehouse keeper and the blocking operator are both chosen from the operators' list. The
    // same source field, `emitent`, is copied to `gestionar` by one picker and to
    // `operator_blocare` by the other, so the target decides which of them is changed.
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
    // Adds read-only to the settings of asStored. The three register lists below end with this
    // call, so a change here reaches all of them.
    s.readOnly = true;
    return asStored(s);
}

static CodeListSpec regesFormaOrganizareSpec() {
    CodeListSpec s(QStringLiteral("frmRegesFormaOrganizare"), QStringLiteral("Forma organizare REGES"),
                   QStringLiteral("RegesFormaOrganizare"), QStringLiteral("reges_forma_organizare"),
                   {QStringLiteral("reges_cod_forma_organizare")});
    // No order is asked for, so the rows come as the database returns them.
    s.sql = QStringLiteral("select * from reges_forma_organizare");
    // The register's own code is the key; the legal-form code and the short `cod_forma_organizare`
    // are shown beside it as plain columns.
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
    // Two codes stand in each row: `reges_cod_forma_proprietate`, which identifies it, and the
    // one-character-wide `cod_forma_proprietate`.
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
    // Laid out like the ownership list: the register's code as key, then the name, then the short
    // code.
    s.columns = {{QStringLiteral("reges_cod_tip_societate"), QStringLiteral("RegesCodTipSocietate"), 30},
                 {QStringLiteral("reges_tip_societate"), QStringLiteral("RegesTipSocietate")},
                 {QStringLiteral("cod_tip_societate"), QStringLiteral("CodTipSocietate"), 1}};
    return regesList(s);
}

TfrmRegesTipSocietate::TfrmRegesTipSocietate(QWidget* parent) : TCodeListWindow(regesTipSocietateSpec(), parent) {}

// Registers the windows that pickers reach by key, for instance the work points, which the
// workplace, account and warehouse lists all open. A window class added here needs a line of its
// own.
QIR_REGISTER_WINDOW(TfrmEuCifraAfaceri)
QIR_REGISTER_WINDOW(TfrmEuPRORATA)
QIR_REGISTER_WINDOW(TfrmEu_punct_lucru)
QIR_REGISTER_WINDOW(TfrmTip_punct_lucru)
QIR_REGISTER_WINDOW(TfrmEu_punct_lucru_lookup)
QIR_REGISTER_WINDOW(TfrmLocm)
QIR_REGISTER_WINDOW(TfrmEu_Banca)
QIR_REGISTER_WINDOW(TfrmTip_mag)
QIR_REGISTER_WINDOW(TfrmMagazie)
QIR_REGISTER_WINDOW(TfrmRegesFormaOrganizare)
QIR_REGISTER_WINDOW(TfrmRegesFormaProprietate)
QIR_REGISTER_WINDOW(TfrmRegesTipSocietate)

} // namespace qir
