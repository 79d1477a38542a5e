/*
 * Holds the windows around VAT treatment: the editable treatments with two pick lists that feed
 * them, two read-only views of split VAT, and the discount dialog in two names. The lists are
 * built from a spec handed to the code-list base. The split-VAT views share one path: a service
 * distributes the amounts of an invoice, then the window reads the rows of the current session and
 * is shown. The discount dialog stands apart from the lists and returns its result directly to the
 * caller.
 */
#include "masterdata/codelists/FrmTratareTva.h"
#include "masterdata/codelists/CodeListService.h"

#include "app/door/WindowRegistry.h"
#include "core/Connection.h"
#include "core/Dataset.h"
#include "core/Decimal.h"
#include "core/grid/GridView.h"
#include "masterdata/codelists/ListPickers.h"
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

using S = QString;

// ---------------------------------------------------------------- treatments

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
    // With no filter on the flag, discontinued treatments are listed among the others.
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.translate = false;
    s.refreshAfterPost = false;
    // Each pair names the picked list's field first and this row's field second. The superior
    // treatment therefore arrives as `tip_tratare_tva` and is stored in `tip_tratare_tva_sup`,
    // leaving the row's own key alone.
    s.pickers = {listPicker(S("vatex_code"), win::TfrmVatexEU, {{S("vatex_code"), S("vatex_code")}}),
                 listPicker(S("tip_tratare_tva_sup"), win::TfrmTipTratareTVAsup,
                            {{S("tip_tratare_tva"), S("tip_tratare_tva_sup")}})};
    return s;
}
TfrmTipTratareTVA::TfrmTipTratareTVA(QWidget* parent) : TCodeListWindow(tipTratareSpec(), parent) {}

static CodeListSpec tipTratareSupSpec() {
    CodeListSpec s(S("frmTipTratareTVAsup"), S("Tipuri tratare TVA superioare"), S("TipTratareTVAsup"), QString(),
                   {S("tip_tratare_tva")});
    // Reads the same table as the editable list, cut down to code, name and flag: a superior
    // treatment is just another row of `tip_tratare_tva`.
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
// Refreshing an open dataset, and not only opening a closed one, lets treatments entered since the
// last showing appear among the choices.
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
    // The codes are read through a different connection role from the other lists here, which is
    // why this window also closes its connection when it is dismissed.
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

// FormClose shuts the connection but not the dataset, so a second showing can find the dataset
// still active and take the refresh branch.
void TfrmVatexEU::reopen() {
    // the central connection is opened again by the first statement
    if (ds().isActive())
        ds().refresh();
    else
        ds().open();
}

// The rows read stay in the window.
void TfrmVatexEU::FormClose() {
    if (Connection* c = ds().connection()) c->close();
}

// ---------------------------------------------------------------- split VAT

namespace {
// Common path of both split-VAT views. The service must finish before the dataset is opened,
// because the rows shown are its result; closing first drops the rows of an invoice shown earlier.
// A null `conn` means the service runs on the window's own connection.
void runSplit(TCodeListWindow& w, Connection* conn, const Value& dataDoc, const Value& tipDoc, const Value& nrDoc,
              const Value& dataIncep) {
    Connection* c = conn ? conn : w.ds().connection();
    CodeListService(*c).distributeSplitVat(dataDoc, tipDoc, nrDoc, dataIncep);
    w.ds().close();
    w.ds().open();
    w.showForm();
}
} // namespace

static CodeListSpec splitSpec() {
    CodeListSpec s(S("frmSplitTVA"), S("TVA defalcat"), S("SplitTVA"), QString(), {S("proc_tva")});
    // The session key in the condition keeps the rows of other sessions out of this view.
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

// The footer totals just the two remainder columns, adding up the rows of all the VAT rates; the
// `val_poz_` columns get no total.
TfrmSplitTVA::TfrmSplitTVA(QWidget* parent) : TCodeListWindow(splitSpec(), parent) {
    grid().addFooterSummary(S("rest_plata_baza"), grid::SummaryKind::Sum);
    grid().addFooterSummary(S("rest_plata_tva"), grid::SummaryKind::Sum);
}

void TfrmSplitTVA::showSplitVat(Connection* conn, const Value& dataDoc, const Value& tipDoc, const Value& nrDoc,
                                const Value& dataIncep) {
    runSplit(*this, conn, dataDoc, tipDoc, nrDoc, dataIncep);
}
// The rows belong to one invoice, so they are dropped on closing; runSplit opens the dataset again
// for the next one.
void TfrmSplitTVA::FormClose() { ds().close(); }

static CodeListSpec platiSplitSpec() {
    CodeListSpec s(S("frmPlatiDetaliat_SplitTVA"), S("Plati detaliate TVA defalcat"), S("PlatiDetaliat_SplitTVA"),
                   QString(), {S("data_crono")});
    // Sorted by `data_crono` first and by rate second, so rows with the same `data_crono` stay
    // together, in descending order of rate.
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

TfrmPlatiDetaliat_SplitTVA::TfrmPlatiDetaliat_SplitTVA(QWidget* parent) : TCodeListWindow(platiSplitSpec(), parent) {
    // Base and VAT are summed twice: once for the whole list in the footer, and once per group for
    // when the rows are grouped.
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

// Passes its own name to the protected constructor, which builds the same dialog under it.
TfrmClientDiscount_pg::TfrmClientDiscount_pg(QWidget* parent) : TfrmClientDiscount(S("frmClientDiscount_pg"), parent) {}

// Builds the dialog for both classes. The name becomes the form's name as well as the window
// title, and nothing else differs between the two.
TfrmClientDiscount::TfrmClientDiscount(const QString& name, QWidget* parent) : Form(name, parent) {
    setWindowTitle(name);
    auto* root = new QVBoxLayout(this);
    auto* box = new QGroupBox(S("  Discount / Comision "), this);
    auto* f = new QFormLayout(box);
    edInitial = new QLineEdit(box);
    edInitial->setObjectName(S("edProcDiscountInitial"));
    // The initial percentage is there for comparison; editDiscount reads back the applied one
    // only.
    edInitial->setReadOnly(true);
    edAplicat = new QLineEdit(box);
    edAplicat->setObjectName(S("edProcDiscountAplicat"));
    f->addRow(S("Proc_initial"), edInitial);
    f->addRow(S("Proc_aplicat"), edAplicat);
    root->addWidget(box);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    root->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Fills both fields, runs the dialog and reads the applied percentage. Cancel gives nullopt, which
// the caller must keep apart from a discount of zero: a field left empty or holding only spaces
// gives 0, "5" gives 5, and "abc" raises the UserError. The text is parsed after the dialog has
// closed, so a wrong number ends the call and does not return the user to the field.
std::optional<Decimal> TfrmClientDiscount::editDiscount(const Value& procInitial, const Value& procAplicat) {
    edInitial->setText(procInitial.asString());
    edAplicat->setText(procAplicat.asString());
    if (showModal() != QDialog::Accepted) return std::nullopt;
    const QString typed = edAplicat->text().trimmed();
    if (typed.isEmpty()) return Decimal(0);
    const std::optional<Decimal> d = Decimal::tryParse(typed);
    if (!d) throw UserError(S("Procentul aplicat nu este un numar!"));
    return *d;
}

QIR_REGISTER_WINDOW(TfrmTipTratareTVA)
QIR_REGISTER_WINDOW(TfrmTipTratareTVAsup)
QIR_REGISTER_WINDOW(TfrmVatexEU)
QIR_REGISTER_WINDOW(TfrmSplitTVA)
QIR_REGISTER_WINDOW(TfrmPlatiDetaliat_SplitTVA)
QIR_REGISTER_WINDOW(TfrmClientDiscount)
QIR_REGISTER_WINDOW(TfrmClientDiscount_pg)

} // namespace qir
