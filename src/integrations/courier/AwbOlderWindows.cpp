/*
 * Runs the older Fan Courier flow over the session table temp_awb. The line window fills the table
 * and lets the operator tick rows, the note form proposes a shipment from the ticked rows, and the
 * courier's answer is recorded against the document. All of this has to go through one connection,
 * and a pending tick must be posted before the totals are read. A second group of windows lists a
 * document's recorded notes to print a label or to forget a note. Courier requests answer later
 * through callbacks, so the buttons follow the state of the request.
 */
#include "integrations/courier/AwbOlderWindows.h"
#include "app/families/CodeListWindow.h"
#include "app/door/WindowRegistry.h"
#include "integrations/courier/AwbLists.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/Result.h"
#include "core/SqlCatalog.h"
#include "core/grid/GridWidget.h"
#include "core/DocumentKeyParams.h"
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

namespace {

const QString kFillTempAwb = QStringLiteral("select o_awb_temp_awb(:pdata_doc, :ptip_doc, :pnr_doc)");
const QString kEmptyTempAwb = QStringLiteral("select o_awb_temp_awb(null, null, null)");
const QString kTempAwbValues =
    QStringLiteral("select greutate, continut, cost, ramburs_facturi, linii from o_awb_temp_awb_valori()");
// Two counts over the ticked, billable repair lines: first those whose invoice number is null or
// empty, then all of them. With five such lines, two of them not invoiced, the row is 2, 5.
// proceseaza() reads both by position.
const QString kBillableWithoutInvoice = QStringLiteral(
    "select count(*) filter (where coalesce(nr_fact, '') = ''), count(*) from temp_awb where tip_doc = 'RepServ' and "
    "facturabil and selectat");
const QString kRecordTempAwb = QStringLiteral(
    "select o_awb_inregistreaza_temp_awb(:pawb, :pfirma, :pdata_doc, :ptip_doc, :pnr_doc, :ptip, :ploc, :ptarif)");
const QString kNotesOfDoc = QStringLiteral(
    "select * from awb where data_doc = :pdata_doc and tip_doc = :ptip_doc and nr_doc = :pnr_doc order by awb");

QIR_SQL_STATEMENT("integrations", "courier/o_awb_temp_awb", kFillTempAwb)
QIR_SQL_STATEMENT("integrations", "courier/o_awb_temp_awb_valori", kTempAwbValues, "", kEmptyTempAwb)
QIR_SQL_STATEMENT("integrations", "courier/billableWithoutInvoice", kBillableWithoutInvoice, "", kEmptyTempAwb)
QIR_SQL_STATEMENT("integrations", "courier/o_awb_inregistreaza_temp_awb", kRecordTempAwb, "", kEmptyTempAwb)
QIR_SQL_STATEMENT("integrations", "courier/notesOfDoc", kNotesOfDoc)

QPushButton* button(QWidget* parent, const QString& caption, std::function<void()> action) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(caption);
    // The parent is the context object, so the connection ends with the window. runGuarded wraps
    // the action because an exception must not travel out of a Qt slot.
    QObject::connect(b, &QPushButton::clicked, parent, [action] { runGuarded(action); });
    return b;
}

struct TempAwbValues {
    QString greutate, continut, cost, rambursFacturi;
    int linii = 0;
};

TempAwbValues tempAwbValues(Connection& c) {
    // The columns are read by position, so the select list of kTempAwbValues and the order of the
    // fields here have to change together.
    const Result r = c.exec(kTempAwbValues);
    return {r.value(0, 0).asString(), r.value(0, 1).asString(), r.value(0, 2).asString(), r.value(0, 3).asString(),
            r.value(0, 4).asInt()};
}

// the legacy label of `awb` with the account of `profil`, stored and opened
void printLabel(Connection& c, FanCourierClient& client, const QString& awb, const QString& profil) {
    // One request at a time per client; a click during a running request does nothing, even when
    // the label is already stored.
    if (client.busy()) return;
    // A stored label is opened without asking the courier. The key used here (empty parcel, format
    // A4) must equal the one passed to storeLabel below, or the label would be fetched again at
    // each print.
    if (const QByteArray stored = AwbFlow::storedLabel(c, awb, kFanCourier, QString(), QStringLiteral("A4"));
        !stored.isEmpty())
        return openAwbLabel(awb, stored);
    const CourierAccount a = readCourierAccount(c, kFanCourier, profil);
    // The answer arrives after this function has returned: the note number is copied into the
    // callback, while the connection is held by reference and so has to outlive the request.
    client.label(a, awb, QStringLiteral("A4"), [&c, awb](const CourierOutcome& o) {
        if (!o.ok) {
            dialogs().message(o.message, MessageKind::Warning);
            return;
        }
        // The callback runs outside the button's own guard, so it needs one itself. Storing comes
        // first; if it fails, the label is not opened.
        runGuarded([&] {
            AwbFlow::storeLabel(c, awb, kFanCourier, QString(), QStringLiteral("A4"), o.pdf);
            openAwbLabel(awb, o.pdf);
        });
    });
}

} // namespace

// ------------------------------------------------------------- the lines

TfrmAWB_doc_select::TfrmAWB_doc_select(QWidget* parent) : Form(QStringLiteral("frmAWB_doc_select"), parent) {
    setWindowTitle(QStringLiteral("Selectie pozitii AWB"));
    dsTempAwb.setParent(this);
    dsTempAwb.setObjectName(QStringLiteral("dsTempAwb"));
    dsTempAwb.setSql(QStringLiteral("select * from temp_awb order by scv"));
    // The four key columns locate the row in temp_awb when a changed tick is posted.
    dsTempAwb.setUpdateTable(QStringLiteral("temp_awb"), {QStringLiteral("data_doc"), QStringLiteral("tip_doc"),
                                                          QStringLiteral("nr_doc"), QStringLiteral("scv")});
    auto* root = new QVBoxLayout(this);
    m_grid = new grid::GridWidget(this);
    m_grid->setDataset(&dsTempAwb, false);
    addAwbLineColumns(m_grid);
    root->addWidget(m_grid, 1);
    auto* bar = new QHBoxLayout;
    bar->addWidget(button(this, QStringLiteral("Proceseaza AWB Pentru Pozitiile Selectate"), [this] { proceseaza(); }));
    bar->addStretch();
    root->addLayout(bar);
    resize(760, 420);
}

// Can be called again for another document while the window exists: the dataset is closed, the
// table refilled and the rows read anew.
void TfrmAWB_doc_select::openOn(const DocumentLineRef& doc, bool invoiceColumns) {
    params.doc = doc;
    dsTempAwb.close();
    Connection& c = awbConnection(*this);
    // temp_awb belongs to the database session, so the fill has to run on the very connection the
    // dataset reads from afterwards.
    c.scalar(kFillTempAwb, keyParams(doc, kProcDocKeyNames));
    dsTempAwb.setConnection(&c);
    dsTempAwb.open();
    for (const char* f : {"facturabil", "data_fact", "nr_fact"})
        m_grid->grid().setColumnVisible(QString::fromLatin1(f), invoiceColumns);
    showForm();
}

void TfrmAWB_doc_select::FormClose() {
    // A tick still in edit mode would be lost by the close. The note form is not affected by
    // closing the dataset, since it reads the totals from temp_awb itself.
    if (dsTempAwb.isEditing()) dsTempAwb.post();
    dsTempAwb.close();
}

// Checks the selection, decides the service type and hands the note form everything its proposal
// needs. Each failed check returns before the note form is touched.
void TfrmAWB_doc_select::proceseaza() {
    if (!dsTempAwb.isActive() || dsTempAwb.isEmpty()) return;
    // The totals and counts below come from the table and not from the grid, so the last tick has
    // to be written first.
    if (dsTempAwb.isEditing()) dsTempAwb.post();
    Connection& c = awbConnection(*this);
    if (tempAwbValues(c).linii == 0) {
        dialogs().message(QStringLiteral("Selectati pozitiile ce vor fi transportate"));
        return;
    }
    QString tip = tipServiciu;
    // A repair sheet overrides the preset service type: one ticked billable line is enough for
    // "Cont Colector", none gives "Standard". Counts 0 and 3 open the form as "Cont Colector";
    // counts 1 and 3 stop here, because one billable line has no invoice yet.
    if (dsTempAwb.value(QStringLiteral("tip_doc")).asString() == QLatin1String("RepServ")) {
        const Result r = c.exec(kBillableWithoutInvoice);
        tip = r.value(0, 1).asInt() > 0 ? QStringLiteral("Cont Colector") : QStringLiteral("Standard");
        if (r.value(0, 0).asInt() > 0) {
            dialogs().message(
                QStringLiteral("Aveti selectate pozitii RepServ facturabile, dar fara factura generata.."));
            return;
        }
    }
    // Reads the row the cursor stands on; the document key and the recipient are taken from that
    // row, trimmed.
    const auto s = [this](const char* f) { return dsTempAwb.value(QString::fromLatin1(f)).asString().trimmed(); };
    auto& w = form<TfrmAWB>();
    w.params = {{dsTempAwb.value(QStringLiteral("data_doc")).asDate(), s("tip_doc"), s("nr_doc"), 0, {}},
                params.clientDen};
    w.row = {s("partener"),     s("partener_punct_lucru"),
             s("delegat_nume"), s("telefon"),
             s("email_adr"),    s("judet"),
             s("localit"),      s("adresa"),
             s("val_mon")};
    // Service type, profile, recipient and document must all be in place before showForm, because
    // FormShow runs propose(), which reads them.
    w.tipServiciu = tip;
    w.cbProfil->setCurrentIndex(profileIndex);
    // Has to be read before showForm, which makes the window visible in either case.
    const bool open = w.isVisible();
    w.showForm();
    if (open) w.propose(); // a form left open proposes the new selection
}

// ------------------------------------------------------------ the note form

TfrmAWB::TfrmAWB(QWidget* parent)
    : TAwbSendWindow(QStringLiteral("frmAWB"), QStringLiteral("AWB (Air Way Bill) Fan Courier"), parent) {
    // A cancelled pick returns no row and leaves the field as it was.
    const auto listValue = [this](KeyOf<PickList> list, const char* field, const QString& edit) {
        if (const std::optional<PickedRow> row = qir::pick({list}))
            setText(edit, row->value(QString::fromLatin1(field)).asString());
    };
    // The keys are the captions of fanCourierFields, and setText finds the edit by the same
    // caption; a caption renamed in one place must be renamed in all of them.
    const QMap<QString, std::function<void()>> pick = {
        {QStringLiteral("Judet"), [listValue] { listValue(win::TfrmJudet, "judet", QStringLiteral("Judet")); }},
        {QStringLiteral("Localitate"),
         [listValue] { listValue(win::TfrmLocalitate, "localit", QStringLiteral("Localitate")); }},
        {QStringLiteral("Tip serviciu"),
         [listValue] { listValue(win::Tfrmfc_tip_serviciu, "tip_serviciu", QStringLiteral("Tip serviciu")); }},
        {QStringLiteral("Plata expeditie"),
         [listValue] { listValue(win::Tfrmfc_tip_plata, "tip_plata", QStringLiteral("Plata expeditie")); }},
        {QStringLiteral("Plata transport ramburs"),
         [listValue] { listValue(win::Tfrmfc_tip_plata, "tip_plata", QStringLiteral("Plata transport ramburs")); }},
        {QStringLiteral("Observatii"), [this] {
             // The chosen remarks replace the text of the field, so A and B become "A;B". The
             // newer window appends to the text instead.
             setText(QStringLiteral("Observatii"), form<Tfrmfc_observatii>().chooseRemarks().join(QLatin1Char(';')));
         }}};
    addEdits(fanCourierFields(false), pick);
    btnListeaza = button(this, QStringLiteral("Listeaza AWB"), [this] { listeaza(); });
    // addButtons creates btnScrie and btnVizualizeaza, so the second one can be hidden only after
    // this call.
    addButtons({btnListeaza});
    btnVizualizeaza->hide(); // the older form lists the label itself
    // the older form names the profile by the department the operator works in
    if (auto* l = qobject_cast<QLabel*>(m_form->labelForField(cbProfil))) l->setText(QStringLiteral(" Compartiment "));
    resize(520, 680);
}

FanCourierShipment TfrmAWB::shipment() const {
    FanCourierShipment s;
    readInto(fanCourierFields(false), s);
    return s;
}

// Overwrites the fields with a fresh proposal from the ticked lines and the recipient row, then
// puts the buttons back to the state before a note is written.
void TfrmAWB::propose() {
    Connection& c = awbConnection(*this);
    const TempAwbValues v = tempAwbValues(c);
    // Any service type other than "Standard" counts as a collector shipment, which brings the bank
    // account, the declared value and the cash on delivery; a standard one leaves these empty.
    const bool collector = tipServiciu != QLatin1String("Standard");
    const AwbBankAccount b = collector ? AwbFlow::defaultBank(c) : AwbBankAccount{};
    FanCourierShipment p; // paid by the sender, one parcel
    p.nume = row.partener;
    p.persoanaContact = (row.partenerPunctLucru + QLatin1Char(' ') + row.delegatNume).trimmed();
    p.telefon = row.telefon;
    p.email = row.email;
    p.judet = row.judet;
    p.localitate = row.localit;
    p.adresa = row.adresa;
    p.tipServiciu = tipServiciu;
    p.banca = b.banca;
    p.iban = b.iban;
    p.nrPlicuri.clear();
    p.greutate = v.greutate;
    p.valoareDeclarata = collector ? v.cost : QString();
    // Three cases: no cash on delivery for a standard shipment, the amount the invoices ask for a
    // repair sheet, and the val_mon of the current row for any other document.
    p.ramburs = !collector ? QString() : params.doc.tipDoc == QLatin1String("RepServ") ? v.rambursFacturi : row.valMon;
    p.continut = v.continut;
    proposeShipment(fanCourierFields(false), p);
    // Forgets the note written before, so that "Listeaza AWB" cannot print it under the new
    // proposal.
    numar_awb.clear();
    btnScrie->setEnabled(true);
    btnListeaza->setEnabled(false);
}

// Issues the note over the legacy protocol. An account that cannot be read ends the call before
// the form has changed.
void TfrmAWB::send() {
    if (m_client.busy()) return;
    Connection& c = awbConnection(*this);
    const CourierAccount a = readCourierAccount(c, kFanCourier, profile());
    if (FanCourierClient::usesApi(a)) {
        dialogs().message(
            QStringLiteral("Contul Fan Courier (%1) lucreaza prin API; folositi \"AWB FanCourier - Trimite\"")
                .arg(profile()));
        return;
    }
    numar_awb.clear();
    // A copy of the form at the moment of sending: the service type recorded later is the one the
    // courier received, even if the field is edited while the request runs.
    const FanCourierShipment s = shipment();
    btnScrie->setEnabled(false);
    // The empty third argument is the place of the API body; API accounts were turned away above.
    m_client.issue(a, s, {}, [this, s](const CourierOutcome& o) {
        // An issued note leaves the button disabled, so the same proposal is not sent twice;
        // propose() enables it again. A refusal enables it at once for another try.
        btnScrie->setEnabled(!o.ok);
        if (!o.ok) {
            dialogs().message(o.message, MessageKind::Warning);
            return;
        }
        const bool recorded = runGuarded([&] {
            awbConnection(*this).scalar(kRecordTempAwb, {{QStringLiteral("pawb"), Value(o.awb)},
                                                         {QStringLiteral("pfirma"), Value(kFanCourier)},
                                                         {QStringLiteral("pdata_doc"), Value(params.doc.dataDoc)},
                                                         {QStringLiteral("ptip_doc"), Value(params.doc.tipDoc)},
                                                         {QStringLiteral("pnr_doc"), Value(params.doc.nrDoc)},
                                                         {QStringLiteral("ptip"), Value(s.tipServiciu)},
                                                         {QStringLiteral("ploc"), Value(profile())},
                                                         {QStringLiteral("ptarif"), Value(o.tariff)}});
        });
        // The number is taken over only once the note is recorded; otherwise numar_awb stays empty
        // and printing stays off.
        if (!recorded) return;
        numar_awb = o.awb;
        btnListeaza->setEnabled(true);
        dialogs().message(QStringLiteral("S-a scris nrAWB=") + o.awb + QStringLiteral(" ,tarif=") + o.tariff);
    });
}

void TfrmAWB::listeaza() {
    if (numar_awb.isEmpty()) return;
    printLabel(awbConnection(*this), m_client, numar_awb, profile());
}

// ------------------------------------------------------------ the lists

TAwbOlderList::TAwbOlderList(const QString& name, const QString& buttonCaption, QWidget* parent) : Form(name, parent) {
    setWindowTitle(QStringLiteral("AWB"));
    dsawb.setParent(this);
    dsawb.setObjectName(QStringLiteral("dsawb"));
    dsawb.setSql(kNotesOfDoc);
    auto* root = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    // Qualified because the member named button hides the helper function. run() is pure virtual
    // here, which is fine since it is first called by a click, after the derived window has been
    // built.
    button = qir::button(this, buttonCaption, [this] { run(); });
    bar->addWidget(button);
    bar->addStretch();
    root->addLayout(bar);
    auto* g = new grid::GridWidget(this);
    g->setDataset(&dsawb, false);
    g->setReadOnly(true);
    const QList<QPair<const char*, const char*>> cols = {{"awb", "AWB"},          {"firma_curier", "FirmaCurier"},
                                                         {"data_doc", "DataDoc"}, {"tip_doc", "TipDoc"},
                                                         {"nr_doc", "NrDoc"},     {"loc_emitere_awb", "LocEmitereAWB"}};
    for (const auto& [f, cap] : cols) g->grid().addColumn(QString::fromLatin1(f), QString::fromLatin1(cap));
    emit g->grid().columnsChanged();
    root->addWidget(g, 1);
    resize(720, 360);
}

void TAwbOlderList::openOn(const DocumentLineRef& doc) {
    // Closed first, because the connection and the parameters are about to change for the new
    // document.
    dsawb.close();
    dsawb.setConnection(&awbConnection(*this));
    dsawb.setParam(QStringLiteral("pdata_doc"), doc.dataDoc);
    dsawb.setParam(QStringLiteral("ptip_doc"), doc.tipDoc);
    dsawb.setParam(QStringLiteral("pnr_doc"), doc.nrDoc);
    dsawb.open();
    showForm();
}

void TAwbOlderList::FormClose() { dsawb.close(); }

void TAwbOlderList::printCurrent(const QString& none) {
    if (!dsawb.isActive() || dsawb.isEmpty()) {
        dialogs().message(none);
        return;
    }
    // The place of issue stored with the note serves as the profile, so the label is asked for
    // with the account the note was written under and not with the operator's current one.
    printLabel(awbConnection(*this), m_client, dsawb.value(QStringLiteral("awb")).asString(),
               dsawb.value(QStringLiteral("loc_emitere_awb")).asString());
}

TfrmAWBVizualizare::TfrmAWBVizualizare(QWidget* parent)
    : TAwbOlderList(QStringLiteral("frmAWBVizualizare"), QStringLiteral("Listeaza AWB"), parent) {}

void TfrmAWBVizualizare::run() { printCurrent(QStringLiteral("Nu aveti nici un AWB aferent acestei facturi!")); }

TfrmAWB_FC::TfrmAWB_FC(QWidget* parent)
    : TAwbOlderList(QStringLiteral("frmAWB_FC"), QStringLiteral("Print AWB curent"), parent) {}

void TfrmAWB_FC::run() {
    printCurrent(QStringLiteral("Nu aveti nici un awb aferent documentului curent(factura/FisaService"));
}

TfrmAWBStergere::TfrmAWBStergere(QWidget* parent)
    : TAwbOlderList(QStringLiteral("frmAWBStergere"), QStringLiteral("StergeAWBAsociat"), parent) {}

void TfrmAWBStergere::run() {
    if (!dsawb.isActive() || dsawb.isEmpty()) return;
    const QString awb = dsawb.value(QStringLiteral("awb")).asString();
    const QString firma = dsawb.value(QStringLiteral("firma_curier")).asString();
    if (!dialogs().question(
            QStringLiteral("Stergeti AWB %1 (%2) doar din baza de date? Curierul nu este anuntat.").arg(awb, firma)))
        return;
    // Only the database is touched, so neither the courier's account nor the client is needed.
    // Note number and courier together identify the note.
    AwbFlow::forget(awbConnection(*this), awb, firma);
    dsawb.refresh();
}

QIR_REGISTER_WINDOW(TfrmAWB_doc_select)
QIR_REGISTER_WINDOW(TfrmAWB)
QIR_REGISTER_WINDOW(TfrmAWBVizualizare)
QIR_REGISTER_WINDOW(TfrmAWB_FC)
QIR_REGISTER_WINDOW(TfrmAWBStergere)

} // namespace qir
