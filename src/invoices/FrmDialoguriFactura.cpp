/*
 * Sets up the lookup lists and the small intermediary form around a client invoice header, then
 * attaches them to the editor through its spec. A sub-kind pick brings in the document kind first;
 * the re-read binds it as the query parameter, and the end of the pick clears it again. The
 * intermediary form keeps a guarded pointer to the header it was opened on. Its boxes are filled
 * from that header on opening and go back to it on "Ok", so opening must come before confirming.
 */
#include "invoices/FrmDialoguriFactura.h"
#include "app/families/WindowDataset.h"
#include "app/families/DocEditorWindow.h"
#include "app/families/DocPickSources.h"
#include "app/door/WindowRegistry.h"
#include "app/door/keys/StockKeys.h"
#include "core/Dataset.h"
#include "core/DatasetShow.h"
#include "core/DbErrorTexts.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "invoices/InvoiceDialogsService.h"
#include <QComboBox>
#include <QFormLayout>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace qir {

namespace {
using S = QString;
} // namespace

// Each entry ties a database rule, by its name, to the message the operator reads. The first
// answers a payment mode entered twice, the second a code of the wrong shape, so a rule renamed in
// the database must be renamed here too.
QIR_DB_ERROR_TEXT(mod_plata_pkey, "Modul de plata exista deja!")
QIR_DB_ERROR_TEXT(mod_plata_cod_ue, "Codul mijlocului de plata are cel mult 3 cifre sau litere mari (UN/ECE 4461)!")

// ----------------------------------------------------------------- payment modes

static CodeListSpec modPlataSpec() {
    CodeListSpec s(S("frmModPlata"), S("Mod Plata"), S("ModPlata"), S("mod_plata"), {S("mod_plata")});
    s.sql = InvoiceDialogsService::modPlataSql();
    s.columns = {{S("mod_plata"), S("ModPlata"), 30}, {S("ue_cod_mijloc_plata"), S("CodMijlocPlataUE"), 6}};
    s.inactiv = InactivFilter::None;
    return s;
}

TfrmModPlata::TfrmModPlata(QWidget* parent) : TCodeListWindow(modPlataSpec(), parent) {}

// ----------------------------------------------------------------- document sub-kinds

static CodeListSpec tipDocFelSpec() {
    // The key has two columns although the grid shows one: the kind is fixed by the query
    // parameter, so repeating it on each row would tell the operator nothing.
    CodeListSpec s(S("frmTipDocFel"), S("Tip Doc Fel"), S("TipDocFel"), S("tip_doc_fel"),
                   {S("tip_doc"), S("tip_doc_fel")});
    s.sql = InvoiceDialogsService::tipDocFelSql();
    s.columns = {{S("tip_doc_fel"), S("TipDocFel"), 15}};
    s.readOnly = true;
    s.inactiv = InactivFilter::None; // the query lists the active ones only
    s.closing = ClosingCheck::None;
    return s;
}

static CodeListSpec tipDocFelOlderSpec() {
    CodeListSpec s(S("frmTip_doc_fel"), S("Tip document"), S("tip_doc_fel"), S("tip_doc_fel"),
                   {S("tip_doc"), S("tip_doc_fel")});
    s.sql = InvoiceDialogsService::tipDocFelOlderSql();
    s.role = ConnectionRole::ConQIR;
    s.columns = {{S("tip_doc"), S("tip_doc"), 7}, {S("tip_doc_fel"), S("tip_doc_fel"), 15}};
    s.readOnly = true;
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.okCaption = S("OK");
    return s;
}

TfrmTipDocFel::TfrmTipDocFel(QWidget* parent) : TfrmTipDocFel(tipDocFelSpec(), S("pTipDoc"), parent) {}

// Both sub-kind lists share this constructor because their queries name the kind parameter
// differently, "pTipDoc" in one and "tip_doc" in the other. The name passed here must match the
// one used in the spec's SQL, since reopen() binds by it.
TfrmTipDocFel::TfrmTipDocFel(CodeListSpec spec, QString parameter, QWidget* parent)
    : TCodeListWindow(std::move(spec), parent), m_parameter(std::move(parameter)) {}

// The parameter is set between close and open so that the new rows belong to the current kind.
// Without a kind, a null is bound rather than an empty string.
void TfrmTipDocFel::reopen() {
    if (ds().isActive()) ds().close();
    ds().setParam(m_parameter, m_tipDoc.isEmpty() ? Value() : Value(m_tipDoc));
    ds().open();
}

// A hidden window just remembers the kind, which the next reopen() binds; a visible one is still
// showing the rows of the previous kind and has to be read again at once.
void TfrmTipDocFel::applyPickParams(const PickParams& params) {
    m_tipDoc = params.tipDoc;
    if (isVisible()) reopen();
}

// Without this, a re-read after the pick would still be narrowed to the kind of the last caller.
void TfrmTipDocFel::endPick() { m_tipDoc.clear(); }

TfrmTip_doc_fel::TfrmTip_doc_fel(QWidget* parent) : TfrmTipDocFel(tipDocFelOlderSpec(), S("tip_doc"), parent) {
    // "Renunta" beside "OK": closes without a choice
    auto* cancel = new QPushButton(S("Renunta"), this);
    cancel->setObjectName(S("btnCancel"));
    // Push buttons in a dialog are auto-default in Qt, so Enter could otherwise press "Renunta"
    // while it has the focus.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // The base class builds the button row, so it is found by looking for the box layout that
    // holds the OK button; indexOf() gives -1 for the others. With OK at index 1, "Renunta" goes
    // in at index 2, directly after it.
    for (QBoxLayout* row : findChildren<QBoxLayout*>())
        if (row->indexOf(okButton()) >= 0) {
            row->insertWidget(row->indexOf(okButton()) + 1, cancel);
            break;
        }
}

// ----------------------------------------------------------------- sales intermediary

TfrmClientFactCIIntermediarVanzare::TfrmClientFactCIIntermediarVanzare(QWidget* parent)
    : Form(S("frmClientFactCIIntermediarVanzare"), parent) {
    setWindowTitle(S("Intermediar Vanzare"));
    m_list = windowDataset(*this, S("dsPartenerIntermVanz"), InvoiceDialogsService::intermediariSql());

    auto* root = new QVBoxLayout(this);
    auto* hint = new QLabel(S("Completati Id comanda si Intermediar Vanzari"), this);
    hint->setObjectName(S("cxLabel3"));
    root->addWidget(hint);
    auto* form = new QFormLayout;
    m_id = new QLineEdit(this);
    m_id->setObjectName(S("cxDBSpinEdit1"));
    // the outside system's order id: a whole number (bigint)
    m_id->setValidator(new QRegularExpressionValidator(QRegularExpression(S("^-?[0-9]{0,18}$")), m_id));
    form->addRow(S("ID COMANDA"), m_id);
    m_intermediar = new QComboBox(this);
    m_intermediar->setObjectName(S("cxDBLookupComboBox1"));
    form->addRow(S("INTERMEDIAR"), m_intermediar);
    root->addLayout(form);
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    m_ok = new QPushButton(S("Ok"), this);
    m_ok->setObjectName(S("cxButton1"));
    m_ok->setDefault(true);
    bar->addWidget(m_ok);
    root->addLayout(bar);
    connect(m_ok, &QPushButton::clicked, this, [this] { runGuarded([this] { pressOk(); }); });
}

// Clearing first keeps repeated openings from doubling the names. The blank entry takes index 0,
// so record r of the list stands at index r + 1.
void TfrmClientFactCIIntermediarVanzare::fillList() {
    openOrRefresh(*m_list);
    m_intermediar->clear();
    m_intermediar->addItem(QString()); // none
    for (int r = 0; r < m_list->recordCount(); ++r)
        m_intermediar->addItem(m_list->valueAt(r, S("partener")).asString());
}

// The list is filled before the header's intermediary is looked up, because findText() searches
// the entries already in the box.
void TfrmClientFactCIIntermediarVanzare::openOn(Dataset& header) {
    m_header = &header;
    fillList();
    const Value id = header.value(S("doc_id_ext"));
    m_id->setText(id.isNull() ? QString() : id.asString());
    const QString chosen = header.asString(S("deb_cred"));
    int at = m_intermediar->findText(chosen);
    if (at < 0 && !chosen.isEmpty()) {
        // an intermediary no longer listed stays shown as it is
        m_intermediar->addItem(chosen);
        // The added name is the last entry: with the blank one and three listed names it becomes
        // the fifth, at index 4.
        at = m_intermediar->count() - 1;
    }
    // A search without a match gives -1, which is raised to 0, the blank entry, so a header
    // without an intermediary shows as blank.
    m_intermediar->setCurrentIndex(std::max(at, 0));
    showForm();
    raise();
}

void TfrmClientFactCIIntermediarVanzare::pressOk() {
    // The window does not block the editor, so the invoice may be closed or emptied before "Ok" is
    // pressed. The guarded pointer turns null when the dataset is destroyed, and in these cases
    // the window closes without writing.
    if (!m_header || !m_header->isActive() || m_header->isEmpty()) {
        close();
        return;
    }
    const QString id = m_id->text().trimmed();
    const QString intermediar = m_intermediar->currentText().trimmed();
    if (!m_header->isEditing()) m_header->edit();
    // Blank boxes are stored as null, not as 0 or an empty text. The validator lets at most 18
    // digits be typed, which stays below the 64-bit limit of about 9.2e18, so the conversion
    // cannot overflow; a typed "00042" is stored as 42.
    m_header->setValue(S("doc_id_ext"), id.isEmpty() ? Value() : Value(id.toLongLong()));
    m_header->setValue(S("deb_cred"), intermediar.isEmpty() ? Value() : Value(intermediar));
    close();
}

// ----------------------------------------------------------------- the editor's commands

namespace invoices {

// The sub-kind picker is replaced in place, so the spec's pickers must already be filled in when
// this runs; on an empty list the loop changes nothing. Pickers of other fields or of other
// document parts keep their source.
void addDialogCommands(DocEditorSpec& s, FciGeneration g) {
    // the older editor picks the sub-kind from its own twin of the list
    if (g == FciGeneration::Older)
        for (DocPicker& p : s.pickers)
            if (p.part == DocPart::Header && p.field == QLatin1String("tip_doc_fel"))
                p = subKindPicker(win::TfrmTip_doc_fel);
    s.commands.append({S("Intermediar Vanzare"), false, [](TDocEditorWindow& w) {
                           if (!w.hasDocument()) return;
                           form<TfrmClientFactCIIntermediarVanzare>().openOn(w.header());
                       }});
    DocCommand provenienta = DocumentSideWindow::command(S("Provenienta"), win::TfrmDoc_creare);
    provenienta.guarded = true;
    s.menu.append(provenienta);
    s.menu.append(DocumentSideWindow::command(S("Alte contari"), win::TfrmDoc_contare));
}

} // namespace invoices

QIR_REGISTER_WINDOW(TfrmModPlata)
QIR_REGISTER_WINDOW(TfrmTipDocFel)
QIR_REGISTER_WINDOW(TfrmTip_doc_fel)
QIR_REGISTER_WINDOW(TfrmClientFactCIIntermediarVanzare)

} // namespace qir
