/*
 * Builds the windows of the small master-data lists. Nearly all follow one pattern: a function
 * fills a CodeListSpec with the key, the columns, the statement, the pickers and the checks, and
 * the window's constructor hands it to TCodeListWindow, which does the common work. A window adds
 * code of its own where the specification does not reach: another way of reopening, footer sums, a
 * date box, a link. The two split-VAT windows first let a database function fill work rows and
 * then read them. The discount window stands apart, a plain dialog without a dataset.
 */
#include "masterdata/codelists/CodeLists.h"

#include "app/door/NotAvailable.h"
#include "app/door/WindowRegistry.h"
#include "app/families/CodeListLinks.h"
#include "app/services/HelpSite.h"
#include "core/Connection.h"
#include "core/Dataset.h"
#include "core/DbErrorTexts.h"
#include "core/Decimal.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "masterdata/codelists/CodeListService.h"
#include "masterdata/codelists/ListPickers.h"
#include "masterdata/partners/FrmPartener.h"
#include <QDateEdit>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

using S = QString;

// A list without an "Inactiv" column and without a closing check.
static CodeListSpec plainList(CodeListSpec s) {
    // The specification is a copy, so the caller must return the result and not its own variable.
    // Both settings are overwritten, whatever the caller chose before; everything else in it, such
    // as readOnly or sql, passes through unchanged.
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    return s;
}

// ---------------------------------------------------------------- units of measure and VAT rates

static CodeListSpec umSpec() {
    // The arguments are, in order, the window's name, its caption, a short subject name, the table
    // and the key columns. The lists further down that pass an empty table bring their own
    // statement in s.sql and are read-only.
    CodeListSpec s(QStringLiteral("frmUm"), QStringLiteral("UM"), QStringLiteral("Um"), QStringLiteral("um"),
                   {QStringLiteral("um")});
    s.columns = {{QStringLiteral("um"), QStringLiteral("UM"), 5},
                 {QStringLiteral("um_inf"), QStringLiteral("UM inf"), 5},
                 {QStringLiteral("putere"), QStringLiteral("Putere")},
                 {QStringLiteral("da_nu_nr_etichete_cb"), QStringLiteral("NrEticheteCb")},
                 {QStringLiteral("da_nu_cant_intreg"), QStringLiteral("CantIntreg")},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    // An added row starts with the flag at false rather than empty, so it counts as in use without
    // the user touching the column.
    s.newRow = {{QStringLiteral("discontinued"), Value(false)}};
    s.filterRow = true;
    // The focus goes to the filter row at showing, so this line depends on filterRow being on;
    // switch the two together.
    s.focus = ShowFocus::FilterRow;
    return s;
}

TfrmUm::TfrmUm(QWidget* parent) : TCodeListWindow(umSpec(), parent) {}

// A row is identified by the rate alone. The group and the two dates are ordinary columns and do
// not tell two rows of the same rate apart.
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

// ---------------------------------------------------------------- VAT treatments

static CodeListSpec tipTratareSpec() {
    CodeListSpec s(S("frmTipTratareTVA"), S("Tipuri tratare TVA"), S("TipTratareTVA"), S("tip_tratare_tva"),
                   {S("tip_tratare_tva")});
    s.columns = {{S("tip_tratare_tva"), S("TipTratareTVA"), 10},
                 {S("vatex_code"), S("VatexCode"), 18},
                 {S("tip_tratare_tva_sup"), S("TipTratareTVAsup"), 10},
                 {S("den_tip_tratare_tva"), S("Denumire"), 40},
                 {S("da_nu_jurnal_cump"), S("JurnalCump")},
                 {S("da_nu_jurnal_vanz"), S("JurnalVanz")},
                 {S("da_nu_tva_mare"), S("TVAmare")},
                 {S("da_nu_tva_mic"), S("TVAmic")},
                 {S("da_nu_tva_zero"), S("TVAzero")},
                 {S("discontinued"), S("Discontinued")}};
    s.inactivCaption = S("Discontinued");
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.translate = false;
    // A saved row is not read back, so anything the database itself changes while saving is not
    // seen until the list is read again.
    s.refreshAfterPost = false;
    // A picker names the column that gets the button, the list it opens and the copies as pairs
    // (field of the picked row, field of this row). In the second picker the two differ: choosing
    // the row X there writes its tip_tratare_tva, X, into tip_tratare_tva_sup here and leaves this
    // row's own key alone.
    s.pickers = {listPicker(S("vatex_code"), win::TfrmVatexEU, {{S("vatex_code"), S("vatex_code")}}),
                 listPicker(S("tip_tratare_tva_sup"), win::TfrmTipTratareTVAsup,
                            {{S("tip_tratare_tva"), S("tip_tratare_tva_sup")}})};
    return s;
}
TfrmTipTratareTVA::TfrmTipTratareTVA(QWidget* parent) : TCodeListWindow(tipTratareSpec(), parent) {}

// The superior treatments are rows of the same table tip_tratare_tva, read a second time as a
// read-only choice for the list above. The statement does not leave out discontinued rows and the
// window's filter is off, so they are listed too and are recognised by their column.
static CodeListSpec tipTratareSupSpec() {
    CodeListSpec s(S("frmTipTratareTVAsup"), S("Tipuri tratare TVA superioare"), S("TipTratareTVAsup"), QString(),
                   {S("tip_tratare_tva")});
    // The picker in tipTratareSpec() copies tip_tratare_tva from this result, so that field must
    // stay among the selected ones.
    s.sql =
        S("select tip_tratare_tva, den_tip_tratare_tva, discontinued from tip_tratare_tva order by tip_tratare_tva");
    s.readOnly = true;
    s.columns = {{S("tip_tratare_tva"), S("TipTratareTVA"), 10},
                 {S("den_tip_tratare_tva"), S("Denumire"), 40},
                 {S("discontinued"), S("Discontinued")}};
    s.inactivCaption = S("Discontinued");
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.translate = false;
    return s;
}
TfrmTipTratareTVAsup::TfrmTipTratareTVAsup(QWidget* parent) : TCodeListWindow(tipTratareSupSpec(), parent) {}
// Reads the rows again whether or not the dataset is open: refresh() is kept for an active
// dataset, open() for the first use or after a close. A treatment saved meanwhile in the editable
// list over the same table therefore turns up here.
void TfrmTipTratareTVAsup::reopen() {
    if (ds().isActive())
        ds().refresh();
    else
        ds().open();
}

// ---------------------------------------------------------------- VATEX

static CodeListSpec vatexSpec() {
    CodeListSpec s(S("frmVatexEU"), S("Coduri VATEX UE"), S("VatexEU"), QString(), {S("vatex_code")});
    s.sql = S("select * from vatex_eu order by vatex_code");
    // The codes come over a connection role set just for this list, and FormClose() closes that
    // connection. Moving the list to a role shared with other windows would close the connection
    // under them too.
    s.role = ConnectionRole::PgConQirGen;
    s.readOnly = true;
    s.columns = {{S("vatex_code"), S("VatexCode"), 18},
                 {S("vatex_name_en"), S("VatexNameEn"), 50},
                 {S("vatex_name_ro"), S("VatexNameRo"), 50},
                 {S("vatex_categ_code"), S("VatexCategCode"), 4}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.filterRow = true;
    s.translate = false;
    return s;
}

// "Ok" hands the chosen row over before the window closes its connection
// (the family captures it).
TfrmVatexEU::TfrmVatexEU(QWidget* parent) : TCodeListWindow(vatexSpec(), parent) {}

// FormClose() closes the connection but not the dataset, so at a second showing the dataset can
// still be active while its connection is closed. That case takes the refresh() branch; the first
// showing takes open().
void TfrmVatexEU::reopen() {
    // the central connection is opened again by the first statement
    if (ds().isActive())
        ds().refresh();
    else
        ds().open();
}

// The rows read stay in the window.
void TfrmVatexEU::FormClose() {
    // The dataset may have no connection, hence the test. The dataset itself is left open on
    // purpose of the rows: closing it here would empty the window.
    if (Connection* c = ds().connection()) c->close();
}

// ---------------------------------------------------------------- split VAT

namespace {
// The common path of both split-VAT windows: the function writes the work rows, the dataset reads
// them, the window is shown. The order matters, because the dataset's statement takes no document
// parameters and shows whatever the function left. Both statements select by session_key =
// qir_session_key(), so a connection passed in must lead to the same key as the one the dataset
// reads on, or the new rows are not found.
void runSplit(TCodeListWindow& w, Connection* conn, const Value& dataDoc, const Value& tipDoc, const Value& nrDoc,
              const Value& dataIncep) {
    // A null conn means the window's own connection. The next line dereferences the choice, so one
    // of the two has to exist.
    Connection* c = conn ? conn : w.ds().connection();
    CodeListService(*c).distributeSplitVat(dataDoc, tipDoc, nrDoc, dataIncep);
    // Closing and opening runs the statement again after the function has written its rows. A
    // dataset still open from an earlier call would otherwise go on showing the previous document.
    w.ds().close();
    w.ds().open();
    w.showForm();
}
} // namespace

static CodeListSpec splitSpec() {
    CodeListSpec s(S("frmSplitTVA"), S("TVA defalcat"), S("SplitTVA"), QString(), {S("proc_tva")});
    // The table holds the work rows of several sessions, told apart by session_key, so the
    // condition has to stay: without it the rows of other users' documents would be mixed in. The
    // highest rate comes first.
    s.sql = S("select * from adoc_poz_tva where session_key = qir_session_key() order by proc_tva desc");
    s.readOnly = true;
    s.columns = {{S("moneda"), S("Moneda"), 5},
                 {S("proc_tva"), S("ProcTVA"), 8},
                 {S("val_poz_marfa"), S("ValPozMarfa"), 12},
                 {S("val_poz_tva"), S("ValPozTVA"), 12},
                 {S("rest_plata_baza"), S("RestPlataBaza"), 12},
                 {S("rest_plata_tva"), S("RestPlataTVA"), 12}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.filterRow = true;
    s.footer = true;
    s.translate = false;
    return s;
}

// The specification switches the footer on, and the sums shown in it are added here, once the base
// constructor has made the grid. The two rest_plata columns are totalled; the val_poz columns get
// no total.
TfrmSplitTVA::TfrmSplitTVA(QWidget* parent) : TCodeListWindow(splitSpec(), parent) {
    grid().addFooterSummary(S("rest_plata_baza"), grid::SummaryKind::Sum);
    grid().addFooterSummary(S("rest_plata_tva"), grid::SummaryKind::Sum);
}

void TfrmSplitTVA::showSplitVat(Connection* conn, const Value& dataDoc, const Value& tipDoc, const Value& nrDoc,
                                const Value& dataIncep) {
    runSplit(*this, conn, dataDoc, tipDoc, nrDoc, dataIncep);
}
// The rows belong to one document, so they are let go with the window. The next showSplitVat()
// fills and opens them anew.
void TfrmSplitTVA::FormClose() { ds().close(); }

static CodeListSpec platiSplitSpec() {
    CodeListSpec s(S("frmPlatiDetaliat_SplitTVA"), S("Plati detaliate TVA defalcat"), S("PlatiDetaliat_SplitTVA"),
                   QString(), {S("data_crono")});
    // Sorted by data_crono and, within the same value, by falling rate: two rows with one
    // data_crono and the rates 9 and 19 appear as 19, then 9. The session condition keeps out rows
    // written under other keys, as in splitSpec().
    s.sql = S("select * from plati_repartizate_split where session_key = qir_session_key() order by data_crono, "
              "cota_tva desc");
    s.readOnly = true;
    s.columns = {{S("data_doc"), S("data_doc"), 10},     {S("tip_doc"), S("tip_doc"), 7},
                 {S("nr_doc"), S("nr_doc"), 10},         {S("val_baza"), S("val_baza"), 12},
                 {S("val_tva"), S("val_tva"), 12},       {S("cota_tva"), S("cota_tva"), 8},
                 {S("cont_banca"), S("cont_banca"), 24}, {S("data_crono"), S("data_crono"), 16}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.filterRow = true;
    s.footer = true;
    s.translate = false;
    s.okCaption = S("OK");
    return s;
}

// The base and the VAT are summed twice, over the whole list in the footer and within a group when
// the rows are grouped. With 100 and 50 in one group and 30 in another, the groups show 150 and 30
// and the footer 180.
TfrmPlatiDetaliat_SplitTVA::TfrmPlatiDetaliat_SplitTVA(QWidget* parent) : TCodeListWindow(platiSplitSpec(), parent) {
    for (const char* f : {"val_baza", "val_tva"}) {
        grid().addFooterSummary(S(f), grid::SummaryKind::Sum);
        grid().addGroupSummary(S(f), grid::SummaryKind::Sum);
    }
}

void TfrmPlatiDetaliat_SplitTVA::showSplitVat(Connection* conn, const Value& dataDoc, const Value& tipDoc,
                                              const Value& nrDoc, const Value& dataIncep) {
    runSplit(*this, conn, dataDoc, tipDoc, nrDoc, dataIncep);
}
void TfrmPlatiDetaliat_SplitTVA::FormClose() { ds().close(); }

// ---------------------------------------------------------------- discount

TfrmClientDiscount::TfrmClientDiscount(QWidget* parent) : TfrmClientDiscount(S("frmClientDiscount"), parent) {}

// The same dialog under a second window name. The name passed on is the sole difference, so a
// change to the shared constructor or to editDiscount() reaches both windows.
TfrmClientDiscount_pg::TfrmClientDiscount_pg(QWidget* parent) : TfrmClientDiscount(S("frmClientDiscount_pg"), parent) {}

// Builds the fields and the buttons but fills in no values; editDiscount() does that before each
// showing, so one dialog object can be used again and again.
TfrmClientDiscount::TfrmClientDiscount(const QString& name, QWidget* parent) : Form(name, parent) {
    setWindowTitle(S("Discount"));
    auto* root = new QVBoxLayout(this);
    auto* box = new QGroupBox(S("  Discount / Comision "), this);
    auto* f = new QFormLayout(box);
    edInitial = new QLineEdit(box);
    edInitial->setObjectName(S("edProcDiscountInitial"));
    // The initial percentage is there for comparison. It cannot be typed over and is not read
    // back; editDiscount() returns the applied one.
    edInitial->setReadOnly(true);
    edAplicat = new QLineEdit(box);
    edAplicat->setObjectName(S("edProcDiscountAplicat"));
    f->addRow(S("Procent initial"), edInitial);
    f->addRow(S("Procent aplicat"), edAplicat);
    root->addWidget(box);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    root->addWidget(buttons);
    // The buttons do no more than end the modal showing with Accepted or Rejected. The text is
    // examined afterwards in editDiscount(), so the dialog is already closed when a wrong number
    // is reported, and the caller has to ask again.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Has three outcomes besides an error: nothing when the dialog is cancelled, zero when the field
// was left empty, and otherwise the typed number. The caller must keep the first two apart, since
// zero replaces the discount and nothing means that it stays as it was. Testing the number alone
// would turn a cancel into a discount of zero.
std::optional<Decimal> TfrmClientDiscount::editDiscount(const Value& procInitial, const Value& procAplicat) {
    edInitial->setText(procInitial.asString());
    edAplicat->setText(procAplicat.asString());
    if (showModal() != QDialog::Accepted) return std::nullopt;
    const QString typed = edAplicat->text().trimmed();
    // The text was trimmed first, so a field holding just spaces also counts as empty and gives
    // zero, and " 5 " is read as 5.
    if (typed.isEmpty()) return Decimal(0);
    const std::optional<Decimal> d = Decimal::tryParse(typed);
    // A text that is not a number must not pass for zero or for a cancel, so it ends the call with
    // a message for the user.
    if (!d) throw UserError(S("Procentul aplicat nu este un numar!"));
    return *d;
}

// Pickers and other windows name a list by its win:: key and not by its class, so a list has to be
// registered to be opened from a "..." button, as TfrmVatexEU and TfrmTipTratareTVAsup are from
// the treatment list.
QIR_REGISTER_WINDOW(TfrmTipTratareTVA)
QIR_REGISTER_WINDOW(TfrmTipTratareTVAsup)
QIR_REGISTER_WINDOW(TfrmVatexEU)
QIR_REGISTER_WINDOW(TfrmSplitTVA)
QIR_REGISTER_WINDOW(TfrmPlatiDetaliat_SplitTVA)
QIR_REGISTER_WINDOW(TfrmClientDiscount)
QIR_REGISTER_WINDOW(TfrmClientDiscount_pg)


// ---------------------------------------------------------------- occupations and job functions

static CodeListSpec corSpec() {
    // Besides being edited, this list feeds the job functions: their pickers copy den_ocupatie and
    // cod_cor from the chosen row. Renaming or dropping either column here breaks the pickers in
    // functieSupSpec() and functieSpec().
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

// A second window over the table functie, so that a function's superior can be picked out of the
// very table that frmFunctie is editing. Unlike the superior VAT treatments it is not set
// read-only, so a missing superior can be added on the spot.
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
    // Two buttons open the same occupation list, and each copies its own field: choosing at
    // den_functie_cor fills the name and leaves cod_cor as it was, and the reverse at cod_cor. The
    // third copies functie of the chosen row into functie_sup, so the row's own key is not
    // touched.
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

// This window is for filling in rows that already exist, not for choosing one or changing their
// number, so the constructor takes away what serves those uses.
TfrmFunctie_tipizat::TfrmFunctie_tipizat(QWidget* parent) : TCodeListWindow(functieTipizatSpec(), parent) {
    okButton()->hide();
    // A hidden button can still hold the role of the dialog's default, the one meant for the Enter
    // key, so that is given up separately.
    okButton()->setDefault(false);
    // Takes the insert and delete bits out of the full set and keeps the rest. If, say, the full
    // set were 1111 and the two bits together 0110, the inverted mask 1001 would leave the outer
    // two. Buttons added to NavAll later appear here by themselves.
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
    // The one name stands for both the relation and its key column. The statement asks for no
    // order, so the rows come in whatever order the database returns them.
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
    // plainList() touches just the filter and the closing check, so the statement and readOnly set
    // above survive it.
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
    // The parameter needs a value before the dataset is opened, which reopen() sees to. The
    // comparison includes the day itself: from 01.03 on, a ticket issued on 01.03 is listed. A
    // ticket without an issue date never matches, as null compares to nothing.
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

// Adds the starting date and the search button to the family's window. The date box is the sole
// source of the statement's parameter, read anew at every reopening, so changing the date has no
// effect until the list is reopened.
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
    // Qt makes push buttons in a dialog react to Enter by default; this keeps Enter in a field or
    // in the grid from starting a search.
    btn->setAutoDefault(false);
    // An exception must not leave a Qt slot, so the search, which can fail in the database, runs
    // inside runGuarded().
    connect(btn, &QPushButton::clicked, this, [this] { runGuarded([this] { cauta(); }); });
    // The positions 0, 1 and 2 put label, date and button in front of what the base constructor
    // has already placed in the bar. They must be inserted in this order.
    topBar()->insertWidget(0, lbl);
    topBar()->insertWidget(1, m_deLaData);
    topBar()->insertWidget(2, btn);
    grid().addFooterSummary(QStringLiteral("ticket"), grid::SummaryKind::Count);
}

// The current ticket is remembered before the close, while there is still a row to read it from.
// An inactive dataset or an empty list (recNo() below 0) gives null, and the search for the row is
// then left out.
void TfrmBilete::reopen() {
    // Reopened with the date of the box; the current ticket stays current
    // when it is still listed.
    const Value current = ds().isActive() && ds().recNo() >= 0 ? ds().value(QStringLiteral("ticket")) : Value();
    // Set before open(), which runs the statement with it. A ticket issued on 10.02 is no longer
    // found once the date is 01.03; locate() then has nothing to go to, and its result is not
    // needed.
    ds().setParam(QStringLiteral("data_emitere"), Value(m_deLaData->date()));
    ds().close();
    ds().open();
    if (!current.isNull()) ds().locate(QStringLiteral("ticket"), current);
}

// The button takes the same path as any other reopening, so a search keeps the current ticket too.
void TfrmBilete::cauta() { reopen(); }

// The box is filled before the base class shows the list, because reopen() takes the date from the
// box. In the other order the first reading would use the date left there before.
void TfrmBilete::FormShow() {
    // The list starts at the accounting closing date.
    const QDate d = profile().gDataCOContabilitate;
    // A missing closing date is an invalid QDate, and the box then gets its minimum, 01.01.1900.
    // With a closing date of 31.12.2023 the list begins with the tickets of that very day. This
    // happens at every showing, so a date the user chose earlier is not kept.
    m_deLaData->setDate(d.isValid() ? d : m_deLaData->minimumDate());
    TCodeListWindow::FormShow();
}

// The occupation and superior-function lists are opened by key from the pickers above, so their
// registrations matter beyond their own menu use.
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

// ---------------------------------------------------------------- standard remarks

static CodeListSpec obsSpec() {
    // The key is the code together with the document kind, so one code may stand once for each
    // kind: (A1, X) and (A1, Y) are two different remarks.
    CodeListSpec s(QStringLiteral("frmObs"), QStringLiteral("Observatii standard"), QStringLiteral("Obs"),
                   QStringLiteral("obs"), {QStringLiteral("cod_obs"), QStringLiteral("tip_doc")});
    s.columns = {{QStringLiteral("cod_obs"), QStringLiteral("CodObs"), 7},
                 {QStringLiteral("obs"), QStringLiteral("Observatie"), 80},
                 {QStringLiteral("tip_doc"), QStringLiteral("TipDoc"), 7},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    s.newRow = {{QStringLiteral("discontinued"), Value(false)}};
    s.closing = ClosingCheck::TastatiCommit3;
    s.okCaption = QStringLiteral("Ok");
    return s;
}

// The button on tip_doc is wired by hand here instead of through s.pickers, because it first asks
// whether the document-kind window is available at all.
TfrmObs::TfrmObs(QWidget* parent) : TCodeListWindow(obsSpec(), parent) {
    // the document kind is picked from the document-kind list
    grid::GridView& g = grid();
    // column() may find nothing, and the list then works without the button.
    if (grid::GridColumn* col = g.column(QStringLiteral("tip_doc"))) {
        col->kind = grid::ColumnKind::Button;
        // The pressed row is focused first, since the picked value goes into the dataset's current
        // row: with row 1 focused and the button of row 4 pressed, it would otherwise land in row
        // 1. If the window is not available or the user chooses nothing, the row stays unchanged.
        col->onButton = [this](grid::GridView& gv, int row) {
            gv.setFocusedRow(row);
            if (!windowOrNotAvailable(win::TfrmTip_doc, QStringLiteral("TipDoc"))) return;
            const std::optional<PickedRow> chosen = qir::pick({win::TfrmTip_doc});
            if (!chosen) return;
            copyPicked(*chosen, {{"tip_doc", "tip_doc"}}, ds());
        };
        // The column was changed through its pointer, which the grid does not notice by itself, so
        // the signal is sent from here.
        emit g.columnsChanged();
    }
}

QIR_REGISTER_WINDOW(TfrmObs)

// ---------------------------------------------------------------- geography: zones, counties, localities

static CodeListSpec zonaSpec() {
    // Zones, counties and localities form a chain: a county names a zone and a locality names a
    // county. The parent row has to exist before it can be referred to, and it cannot be deleted
    // while it is used; the constraint texts below tell the user so.
    CodeListSpec s(S("frmZona"), S("Zone"), S("Zona"), S("zona"), {S("zona")});
    s.sql = S("select * from zona order by zona");
    s.columns = {{S("zona"), S("Zona"), 15}, {S("discontinued"), S("Inactiv")}};
    s.closing = ClosingCheck::None;
    return s;
}
TfrmZona::TfrmZona(QWidget* parent) : TCodeListWindow(zonaSpec(), parent) {}

static CodeListSpec judetSpec() {
    CodeListSpec s(S("frmJudet"), S("Judet"), S("Judet"), S("judet"), {S("judet")});
    s.sql = S("select * from judet order by judet");
    s.columns = {{S("judet"), S("Judet"), 15},
                 {S("zona"), S("Zona"), 15},
                 {S("cod_judet"), S("CodJudet"), 4},
                 {S("cod_postal_judet"), S("CodPostalJudet"), 5},
                 {S("cod_numeric_judet"), S("cod_numeric_judet"), 4},
                 {S("reges_cod_judet"), S("reges_cod_judet"), 6},
                 {S("discontinued"), S("Inactiv")}};
    // The search box can look in either of the two fields listed, which must be among the list's
    // columns. The focus setting relies on the box being there, so the three lines go together.
    s.search = SearchBoxKind::DropDown;
    s.searchItems = {S("judet"), S("zona")};
    s.focus = ShowFocus::SearchBox;
    s.pickers = {listPicker(S("zona"), win::TfrmZona, {{S("zona"), S("zona")}})};
    return s;
}
TfrmJudet::TfrmJudet(QWidget* parent) : TCodeListWindow(judetSpec(), parent) {}

static CodeListSpec localitateSpec() {
    CodeListSpec s(S("frmLocalitate"), S("Localitate"), S("Localitate"), S("localit"), {S("localit")});
    s.sql = S("select * from localit order by localit");
    s.columns = {{S("localit"), S("Localitate"), 30}, {S("judet"), S("Judet"), 15}, {S("discontinued"), S("Inactiv")}};
    s.search = SearchBoxKind::DropDown;
    s.searchItems = {S("localit"), S("judet")};
    s.focus = ShowFocus::SearchBox;
    s.filterRow = true;
    // Picking can go two levels deep: the county list opened from here has its own picker for the
    // zone, so a missing county can be completed on the way.
    s.pickers = {listPicker(S("judet"), win::TfrmJudet, {{S("judet"), S("judet")}})};
    return s;
}
TfrmLocalitate::TfrmLocalitate(QWidget* parent) : TCodeListWindow(localitateSpec(), parent) {}

// ---------------------------------------------------------------- geography: countries

static CodeListSpec taraSpec() {
    CodeListSpec s(S("frmTara"), S("Tara"), S("Tara"), S("tara"), {S("tara")});
    s.sql = S("select * from  tara order by tara");
    // Three codes of one country stand side by side: tara, the key, with three letters, tara_2
    // with two, and the numeric cod_tara with three digits, for example ROU, RO and 642. The
    // constraint texts below cover a repeated two-letter code and a malformed numeric one.
    s.columns = {{S("tara"), S("Tara (3)"), 5},          {S("da_nu_ue"), S("    UE")},
                 {S("den_tara"), S("DenumireTara"), 40}, {S("tara_2"), S("Tara (2)"), 4},
                 {S("cod_tara"), S("CodTara"), 4},       {S("discontinued"), S("Inactiv")}};
    s.search = SearchBoxKind::DropDown;
    s.searchItems = {S("tara"), S("den_tara")};
    s.focus = ShowFocus::SearchBox;
    s.filterRow = true;
    s.closing = ClosingCheck::Shared;
    return s;
}

TfrmTara::TfrmTara(QWidget* parent) : TCodeListWindow(taraSpec(), parent) {
    // The label is made with this window as parent, so the window owns it and the captured pointer
    // stays valid as long as the label can be clicked.
    auto* iso = codeListLinkLabel(
        S(" Codificare ISO a tarilor "), [this] { openIsoReference(); }, this);
    iso->setObjectName(S("lblCodificareISO"));
    topBar()->addWidget(iso);
}

// The address is kept apart from the opening of it, so it can be read without starting anything.
QUrl TfrmTara::isoReferenceUrl() { return QUrl(S("https://www.iso.org/iso-3166-country-codes.html")); }

void TfrmTara::openIsoReference() { openHelpUrl(isoReferenceUrl()); }

// ---------------------------------------------------------------- geography: read-only registers

static CodeListSpec postalSpec() {
    // A register for looking up, read from a view and not from a table of its own, hence the empty
    // table name and readOnly. The statement names its fields one by one, so a new column needs to
    // be added both there and in s.columns.
    CodeListSpec s(S("frmlocalitate_judet_tara"), S("Localitati, judete, tari"), S("localitate_judet_tara"), QString(),
                   {S("localitate")});
    // the county code of one active county of the same name, whatever the case
    s.sql = S("select localitate, judet, cod_postal_localitate, cod_iso_tara, cod_judet from "
              "view_localitate_judet_tara order by localitate");
    s.readOnly = true;
    s.columns = {{S("localitate"), S("Localitate"), 30},
                 {S("judet"), S("Judet"), 15},
                 {S("cod_postal_localitate"), S("CodPostal"), 8},
                 {S("cod_iso_tara"), S("Cod ISO Tara"), 5},
                 {S("cod_judet"), S("CodJudet"), 4}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.filterRow = true;
    return s;
}
Tfrmlocalitate_judet_tara::Tfrmlocalitate_judet_tara(QWidget* parent) : TCodeListWindow(postalSpec(), parent) {}

// Localities can share a name. Sorting by name puts them next to each other, den_loc_sup and
// cod_judet help to tell them apart, and cod_siruta identifies the row; the search box therefore
// accepts the name or the code.
static CodeListSpec sirutaSpec() {
    CodeListSpec s(S("frmSIRUTA"), S("Coduri SIRUTA"), S("SIRUTA"), QString(), {S("cod_siruta")});
    s.sql = S("select * from siruta order by denumire_localitate");
    s.readOnly = true;
    s.columns = {{S("cod_siruta"), S("cod_siruta"), 7},
                 {S("denumire_localitate"), S("denumire_localitate"), 30},
                 {S("mediu"), S("mediu"), 6},
                 {S("cod_judet"), S("cod_judet"), 4},
                 {S("den_loc_sup"), S("den_loc_sup"), 30}};
    s.search = SearchBoxKind::DropDown;
    s.searchItems = {S("denumire_localitate"), S("cod_siruta")};
    s.focus = ShowFocus::SearchBox;
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.translate = false;
    return s;
}
TfrmSIRUTA::TfrmSIRUTA(QWidget* parent) : TCodeListWindow(sirutaSpec(), parent) {}

// The constraint texts after these registrations are tied to the database's constraint names and
// must follow them if they change. A foreign key can be broken from two sides, by saving a county
// with an unknown zone or by deleting a zone still in use, which is why one text speaks of both.
QIR_REGISTER_WINDOW(TfrmZona)
QIR_REGISTER_WINDOW(TfrmJudet)
QIR_REGISTER_WINDOW(TfrmLocalitate)
QIR_REGISTER_WINDOW(TfrmTara)
QIR_REGISTER_WINDOW(Tfrmlocalitate_judet_tara)
QIR_REGISTER_WINDOW(TfrmSIRUTA)

QIR_DB_ERROR_TEXT(judet_zona_fkey, "Zona nu exista, sau este folosita de judete si nu poate fi stearsa!")
QIR_DB_ERROR_TEXT(localit_judet_fkey, "Judetul nu exista, sau este folosit de localitati si nu poate fi sters!")
QIR_DB_ERROR_TEXT(tara_tara_2_key, "Codul de doua litere al tarii exista deja!")
QIR_DB_ERROR_TEXT(tara_cod_tara_check, "Codul numeric al tarii are trei cifre!")

// ---------------------------------------------------------------- cost-tracking objects

namespace {
// A group or subgroup list: the key and "inactiv", re-read at every showing.
CodeListSpec grupaSpec(const char* name, const char* caption, const char* subject, const char* table) {
    // One name serves as the table, its key column and that column's caption, so the helper fits
    // just those lists whose key column is called like the table, as tip_obiect_urm_chelt_grupa
    // is.
    CodeListSpec s(S(name), S(caption), S(subject), S(table), {S(table)});
    s.columns = {{S(table), S(table), 30}, {S("discontinued"), S("inactiv")}};
    s.inactiv = InactivFilter::OnEachShow;
    s.newRow = {{S("discontinued"), Value(false)}};
    return s;
}

CodeListSpec mifixSpec() {
    CodeListSpec s(S("frmMifix"), S("Mijloace fixe"), S("MiFix"), QString(), {S("nr_inv")});
    // Rows that have a data_doc_ies are left out, so such an asset can no longer be picked for an
    // object. A number copied into an object earlier is not affected by this.
    s.sql = S("select * from mifix where data_doc_ies is null order by nr_inv");
    s.role = ConnectionRole::ConQIR;
    s.readOnly = true;
    s.inactiv = InactivFilter::None;
    s.columns = {{S("nr_inv"), S("nr_inv")},
                 {S("den_mif"), S("den_mif"), 40},
                 {S("gr_mif"), S("gr_mif")},
                 {S("stare_mif"), S("stare_mif")},
                 {S("cod_locm"), S("cod_locm")},
                 {S("respons_mif"), S("respons_mif")},
                 {S("loc_chelt_postcalc"), S("loc_chelt_postcalc")},
                 {S("gr_chelt_ven_postc"), S("gr_chelt_ven_postc")},
                 {S("com_int"), S("com_int")},
                 {S("producator"), S("producator")}};
    return s;
}
// The last two columns before the flag are filled by the database on saving. The list therefore
// leaves refreshAfterPost as it is; switching it off, as some lists above do, would leave the old
// name and time on show after a save.
CodeListSpec tipSpec() {
    CodeListSpec s(S("frmTip_obiect_urm_chelt"), S("Clase obiecte urmarire cheltuieli"), S("Tip_Obiect"),
                   S("tip_obiect_urm_chelt"), {S("tip_obiect_urm_chelt")});
    s.columns = {{S("tip_obiect_urm_chelt"), S("TipObiectUrmChelt"), 25},
                 {S("den_tip_obiect_urm_chekt"), S("DenTipObiectUrmChelt"), 40},
                 {S("tarif"), S("Tarif")},
                 {S("moneda"), S("Moneda")},
                 {S("emitent_ultima_modif"), S("EmitentUltimaModif"), 20, true},
                 {S("data_ultima_modif"), S("DataUltimaModif"), 18, true},
                 {S("discontinued"), S("Inactiv")}};
    s.newRow = {{S("discontinued"), Value(false)}};
    s.pickers = {listPicker(S("moneda"), win::TfrmMoneda, {{"moneda", "moneda"}})};
    return s;
}

CodeListSpec obiectSpec() {
    CodeListSpec s(S("frmObiect_urm_chelt"), S("Obiecte urmarire cheltuieli"), S("Obiect"), S("obiect_urm_chelt"),
                   {S("nr_obiect")});
    s.columns = {{S("nr_obiect"), S("NrObiect"), 20},
                 {S("tip_obiect_urm_chelt"), S("Clasa"), 20},
                 {S("tarif"), S("Tarif")},
                 {S("tip_obiect_urm_chelt_grupa"), S("Grupa"), 20},
                 {S("tip_obiect_urm_chelt_subgrupa"), S("Subgrupa"), 20},
                 {S("magazie"), S("Magazie")},
                 {S("loc"), S("Loc")},
                 {S("com_int"), S("ComInt")},
                 {S("gr_chelt_ven_postc"), S("GrCheltVenPostc")},
                 {S("nr_inv"), S("NrInv")},
                 {S("den_obiect"), S("DenumireObiect"), 40},
                 {S("partener"), S("Proprietar"), 30},
                 {S("emitent"), S("Emitent"), 20},
                 {S("coordonata_left"), S("CoordonataLeft")},
                 {S("coordonata_top"), S("CoordonataTop")},
                 {S("discontinued"), S("Inactiv")}};
    s.filterRow = true;
    s.newRow = {{S("discontinued"), Value(false)}};
    // Each picker copies its own field and nothing more: choosing a class does not bring the
    // class's tarif along, which is entered in the object itself. The group and subgroup lists
    // have no class column, so they are offered whole, whatever class was chosen. The partner goes
    // through partnerPicker(), which takes field names and no window key.
    s.pickers = {
        listPicker(S("tip_obiect_urm_chelt"), win::TfrmTip_obiect_urm_chelt,
                   {{"tip_obiect_urm_chelt", "tip_obiect_urm_chelt"}}),
        listPicker(S("tip_obiect_urm_chelt_grupa"), win::TfrmTip_obiect_urm_chelt_grupa,
                   {{"tip_obiect_urm_chelt_grupa", "tip_obiect_urm_chelt_grupa"}}),
        listPicker(S("tip_obiect_urm_chelt_subgrupa"), win::TfrmTip_obiect_urm_chelt_subgrupa,
                   {{"tip_obiect_urm_chelt_subgrupa", "tip_obiect_urm_chelt_subgrupa"}}),
        listPicker(S("magazie"), win::TfrmMagazie, {{"magazie", "magazie"}}),
        listPicker(S("loc"), win::TfrmLoc, {{"loc", "loc"}}),
        listPicker(S("com_int"), win::TfrmCom_int, {{"com_int", "com_int"}}),
        listPicker(S("gr_chelt_ven_postc"), win::TfrmGr_Chelt_Ven_Postc,
                   {{"gr_chelt_ven_postc", "gr_chelt_ven_postc"}}),
        listPicker(S("nr_inv"), win::TfrmMifix, {{"nr_inv", "nr_inv"}}),
        partnerPicker(S("partener"), S("partener")),
        listPicker(S("emitent"), win::TfrmEmitent, {{"emitent", "emitent"}}),
    };
    return s;
}
} // namespace

// Who changed a class last and when is written by the database on every
// save (and read back after it).
TfrmTip_obiect_urm_chelt::TfrmTip_obiect_urm_chelt(QWidget* parent) : TCodeListWindow(tipSpec(), parent) {}

TfrmObiect_urm_chelt::TfrmObiect_urm_chelt(QWidget* parent) : TCodeListWindow(obiectSpec(), parent) {}

// The group and subgroup windows differ just in the names they give to grupaSpec(); a rule meant
// for both belongs there.
TfrmTip_obiect_urm_chelt_grupa::TfrmTip_obiect_urm_chelt_grupa(QWidget* parent)
    : TCodeListWindow(
          grupaSpec("frmTip_obiect_urm_chelt_grupa", "Grupe obiecte", "Tip_Obiect_grupa", "tip_obiect_urm_chelt_grupa"),
          parent) {}

TfrmTip_obiect_urm_chelt_subgrupa::TfrmTip_obiect_urm_chelt_subgrupa(QWidget* parent)
    : TCodeListWindow(grupaSpec("frmTip_obiect_urm_chelt_subgrupa", "Subgrupe obiecte", "Tip_Obiect_subgrupa",
                                "tip_obiect_urm_chelt_subgrupa"),
                      parent) {}

TfrmMifix::TfrmMifix(QWidget* parent) : TCodeListWindow(mifixSpec(), parent) {}

// The object list opens the other four of these by key from its pickers, so they have to be
// registered along with it.
QIR_REGISTER_WINDOW(TfrmTip_obiect_urm_chelt)
QIR_REGISTER_WINDOW(TfrmObiect_urm_chelt)
QIR_REGISTER_WINDOW(TfrmTip_obiect_urm_chelt_grupa)
QIR_REGISTER_WINDOW(TfrmTip_obiect_urm_chelt_subgrupa)
QIR_REGISTER_WINDOW(TfrmMifix)

} // namespace qir
