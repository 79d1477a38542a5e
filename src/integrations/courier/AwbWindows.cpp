/*
 * Takes a document from a menu entry to a recorded consignment note. runEntry finds the courier,
 * send() checks the refusals, shows the line selection and then one courier window, and the notes
 * window lists the result. The courier windows inherit their fields, busy check and recording from
 * TAwbSendWindow. Selection and flow meet in temp_awb_select_pozdoc, so both need the same
 * connection. Courier calls answer through callbacks; a note is recorded only after the courier
 * accepted it. Labels are stored when they arrive, and most couriers' labels are looked up there
 * first.
 */
#include "integrations/courier/AwbWindows.h"
#include "integrations/courier/AwbCourierWindows.h"
#include "integrations/courier/AwbOlderWindows.h"
#include "app/families/CodeListWindow.h"
#include "app/door/WindowRegistry.h"
#include "integrations/courier/AwbLists.h"
#include "integrations/courier/PostalCodes.h"
#include "app/services/HelpSite.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/Result.h"
#include "core/Session.h"
#include "core/Shell.h"
#include "core/grid/GridWidget.h"
#include "core/DocumentKeyParams.h"
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace qir {

namespace {

QString docLine(const DocumentLineRef& d) {
    return QStringLiteral("  ") + d.tipDoc + QStringLiteral(" nr. ") + d.nrDoc + QStringLiteral(" din ") +
           d.dataDoc.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("  ");
}

QPushButton* makeButton(QWidget* parent, const QString& caption, std::function<void()> action) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(caption);
    // Exceptions must not leave a slot, so the two kinds raised by this code end here as a
    // message. Button actions can therefore throw UserError or DbError freely; a courier callback
    // runs later, outside this guard, and has to catch them itself.
    QObject::connect(b, &QPushButton::clicked, parent, [action] {
        try {
            action();
        } catch (const UserError& e) {
            dialogs().message(e.text(), MessageKind::Error);
        } catch (const DbError& e) {
            dialogs().message(e.message(), MessageKind::Error);
        }
    });
    return b;
}

// One table serves both directions: the proposal writes the edits through it and shipment() reads
// them back. The caption is also the key for pickers, setText and text(), so a renamed caption has
// to change in those calls too. The service is not in the table; shipment() sets it from the LOCO
// choice.
const AwbFields<DpdShipment>& dpdFields() {
    using D = DpdShipment;
    static const AwbFields<D> fields = {{"Nume", &D::name1},
                                        {"Persoane de Contact", &D::name2},
                                        {"Adresa", &D::street},
                                        {"Strada", &D::strada},
                                        {"Localitate", &D::city},
                                        {"CodPostal", &D::pcode},
                                        {"Email", &D::email},
                                        {"Telefon", &D::phone},
                                        {"Observatii", &D::remark},
                                        {"Greutate", &D::weight},
                                        {"NumarColete", &D::numOfParcel},
                                        {"TipColete", &D::parcelType},
                                        {"Scop Cod", &D::codPurpose},
                                        {"Ramburs", &D::codAmount}};
    return fields;
}

QString clientDenOf(const Form& f) {
    // The result is used as the name of a courier account profile, so it must not be empty; an
    // operator without a department counts as "Service".
    const QString c = f.profile().gClientDen.trimmed();
    return c.isEmpty() ? QStringLiteral("Service") : c;
}

} // namespace

// Throws instead of returning null, so the callers can use the reference without a check of their
// own.
Connection& awbConnection(const Form& f) {
    Connection* c = f.roleConnection(ConnectionRole::PgConn);
    if (!c) throw UserError(QStringLiteral("Fereastra nu are conexiune la baza de date"));
    return *c;
}

void addAwbLineColumns(grid::GridWidget* g) {
    const QList<QPair<const char*, const char*>> cols = {{"scv", "Scv"},
                                                         {"articol", "Articol"},
                                                         {"detaliu_articol", "DetaliuArticol"},
                                                         {"um", "UM"},
                                                         {"pret", "Pret"},
                                                         {"cant", "Cant"},
                                                         {"facturabil", "Facturabil"},
                                                         {"data_fact", "DataFact"},
                                                         {"nr_fact", "NrFact"},
                                                         {"selectat", "Selectat"}};
    for (const auto& [f, cap] : cols) {
        grid::GridColumn& c = g->grid().addColumn(QString::fromLatin1(f), QString::fromLatin1(cap));
        // The other columns describe the document's line; the tick is the operator's one input,
        // and it is what later decides the weight, the cost and the marked lines.
        c.readOnly = QLatin1String(f) != QLatin1String("selectat");
    }
    // Announced once, after the last column, since the columns are added to the grid's model
    // directly.
    emit g->grid().columnsChanged();
}

void openAwbLabel(const QString& awb, const QByteArray& pdf) {
    // A slash in the number would be read as a folder: "12/3" becomes awb_12_3.pdf. The name
    // depends on the number alone, so printing the same note again overwrites the earlier file.
    const QString path = QDir::temp().filePath(
        QStringLiteral("awb_%1.pdf").arg(QString(awb).replace(QLatin1Char('/'), QLatin1Char('_'))));
    QFile f(path);
    // A short write counts as a failure too, so a truncated label is not handed to the viewer.
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size())
        throw UserError(QStringLiteral("Nu se poate scrie eticheta %1").arg(path));
    // Closing flushes the data; the viewer started next must find the complete file on disk.
    f.close();
    // An empty text from shellAnswerText means the file was opened; anything else is the reason to
    // show.
    const int answer = shell().execute(QStringLiteral("open"), path);
    if (const QString t = shellAnswerText(answer, path); !t.isEmpty()) dialogs().message(t, MessageKind::Error);
}

const AwbFields<FanCourierShipment>& fanCourierFields(bool postalCode) {
    using F = FanCourierShipment;
    // The order of the entries is the order of the rows in the window, and two captions start a
    // section there ("Nume" and "Nr.de plicuri").
    static const auto fields = [](bool withCode) {
        AwbFields<F> l = {{"Nume", &F::nume},
                          {"Persoana contact", &F::persoanaContact},
                          {"Telefon", &F::telefon},
                          {"Fax", &F::fax},
                          {"Email", &F::email},
                          {"Judet", &F::judet},
                          {"Localitate", &F::localitate},
                          {"Adresa", &F::adresa},
                          {"Tip serviciu", &F::tipServiciu},
                          {"Banca", &F::banca},
                          {"IBAN", &F::iban},
                          {"Nr.de plicuri", &F::nrPlicuri},
                          {"Nr.de colete", &F::nrColete},
                          {"Greutate totala", &F::greutate},
                          {"Plata expeditie", &F::plataExpeditie},
                          {"Ramburs", &F::ramburs},
                          {"Plata transport ramburs", &F::plataRamburs},
                          {"Valoare declarata", &F::valoareDeclarata},
                          {"Continut", &F::continut},
                          {"Observatii", &F::observatii}};
        // Index 8 lies right after "Adresa" (index 7) and before "Tip serviciu". A field inserted
        // earlier in the list shifts this position, so the number has to move with it.
        if (withCode) l.insert(8, {"Cod postal", &F::codPostal});
        return l;
    };
    // Both variants are built once and live until the program ends, so the returned reference
    // stays valid. The older window uses the one without the postal code.
    static const AwbFields<F> withCode = fields(true), without = fields(false);
    return postalCode ? withCode : without;
}

// ------------------------------------------------------------- the lines

TfrmAWB_Select_PozDoc::TfrmAWB_Select_PozDoc(QWidget* parent) : Form(QStringLiteral("frmAWB_Select_PozDoc"), parent) {
    setWindowTitle(QStringLiteral("Selectie pozitii AWB"));
    dsSelectie.setParent(this);
    dsSelectie.setObjectName(QStringLiteral("dsSelectie"));
    dsSelectie.setSql(QStringLiteral("select * from temp_awb_select_pozdoc order by scv"));
    // These four columns find the row when a tick is posted; the rest of the table is only read
    // through the grid.
    dsSelectie.setUpdateTable(
        QStringLiteral("temp_awb_select_pozdoc"),
        {QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc"), QStringLiteral("scv")});
    // Throwing before the post keeps the row from being written. All four conditions must hold: a
    // billable repair line without an invoice date is refused when ticked, while the same line not
    // ticked, or a line that is not billable, passes.
    dsSelectie.beforePost += [](Dataset& d) {
        if (d.value(QStringLiteral("tip_doc")).asString() == QLatin1String("RepServ") &&
            d.value(QStringLiteral("selectat")).asBool() && d.value(QStringLiteral("facturabil")).asBool() &&
            d.value(QStringLiteral("data_fact")).isNull())
            throw UserError(
                QStringLiteral("Nu se poate selectata pozitie RepServ facturabila, dar fara factura generata.."));
    };
    auto* root = new QVBoxLayout(this);
    m_caption = new QLabel(this);
    root->addWidget(m_caption);
    m_grid = new grid::GridWidget(this);
    m_grid->setDataset(&dsSelectie, false);
    addAwbLineColumns(m_grid);
    root->addWidget(m_grid, 1);
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    bar->addWidget(makeButton(this, QStringLiteral("OK"), [this] {
        // Posting the last edited row runs the check above as well. If it throws, accept() is not
        // reached and the window stays open with the message on top.
        if (dsSelectie.isEditing()) dsSelectie.post();
        accept();
    }));
    root->addLayout(bar);
    resize(760, 420);
}

void TfrmAWB_Select_PozDoc::FormShow() {
    m_caption->setText(QStringLiteral(" Selectati pozitiile ce vor fi transportate pentru ") + params.doc.tipDoc +
                       QStringLiteral(" nr. ") + params.doc.nrDoc + QStringLiteral(" din ") +
                       params.doc.dataDoc.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("  "));
    // fillSelection recreates the table, so the dataset must be closed before it and opened after
    // it. The fill and the dataset use the same connection, because the table lives in its
    // session.
    dsSelectie.close();
    dsSelectie.setConnection(&awbConnection(*this));
    AwbFlow(awbConnection(*this), params.doc).fillSelection();
    dsSelectie.open();
}

void TfrmAWB_Select_PozDoc::FormClose() {
    if (dsSelectie.isEditing()) dsSelectie.post();
    dsSelectie.close();
}

// Asks the table through a new AwbFlow and not the dataset, so the count is still available after
// the window has closed. send() of the notes window relies on that, as it does for
// billableSelected().
int TfrmAWB_Select_PozDoc::selectedCount() { return AwbFlow(awbConnection(*this), params.doc).values().linii; }
int TfrmAWB_Select_PozDoc::billableSelected() { return AwbFlow(awbConnection(*this), params.doc).values().facturabile; }

// ------------------------------------------------------- courier windows

TAwbSendWindow::TAwbSendWindow(const QString& name, const QString& title, QWidget* parent) : Form(name, parent) {
    // Builds just the title, the document line and the profile. A derived constructor then adds
    // its fields and calls addButtons last, which places the buttons below them.
    setWindowTitle(title);
    auto* root = new QVBoxLayout(this);
    auto* t = new QLabel(title, this);
    root->addWidget(t);
    m_docLine = new QLabel(this);
    root->addWidget(m_docLine);
    cbProfil = new QComboBox(this);
    cbProfil->setObjectName(QStringLiteral("LocRidicareColete"));
    // The order is part of the contract: callers set index 0 for "Vanzari" and 1 for "Service",
    // and profile() returns the text as the name of the courier account.
    cbProfil->addItems({QStringLiteral("Vanzari"), QStringLiteral("Service")});
    m_form = new QFormLayout;
    m_form->addRow(QStringLiteral("LocRidicareColete"), cbProfil);
    root->addLayout(m_form);
}

QLineEdit* TAwbSendWindow::addEdit(const QString& caption, std::function<void()> pick) {
    auto* e = new QLineEdit(this);
    e->setObjectName(caption);
    // Registered under its caption, which is how edit(), setText and text() find it again; two
    // fields of a window must not share a caption.
    m_edits.insert(caption, e);
    // An empty function means a plain field. Looking up a caption without a picker in a map yields
    // exactly that.
    if (!pick) {
        m_form->addRow(caption, e);
        return e;
    }
    auto* row = new QHBoxLayout;
    row->addWidget(e, 1);
    // The button goes through runPicker by caption and does not hold the function itself, so a
    // click and a call by caption take the same path. Its object name is derived from the field,
    // for example "Judet_alege".
    QPushButton* b = makeButton(this, QStringLiteral("..."), [this, caption] { runPicker(caption); });
    b->setObjectName(caption + QStringLiteral("_alege"));
    row->addWidget(b);
    m_form->addRow(caption, row);
    m_pickers.insert(caption, std::move(pick));
    return e;
}

// Returns false when the field has no picker; true says that a picker ran, not that something was
// chosen.
bool TAwbSendWindow::runPicker(const QString& caption) {
    const auto it = m_pickers.constFind(caption);
    if (it == m_pickers.constEnd()) return false;
    (*it)();
    return true;
}

void TAwbSendWindow::addButtons(const QList<QPushButton*>& extra) {
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : extra) bar->addWidget(b);
    btnScrie = makeButton(this, QStringLiteral("Scrie AWB"), [this] { send(); });
    // Accepting the dialog is the signal to send() of the notes window to list the document's
    // notes. The button is enabled once a note has been recorded.
    btnVizualizeaza = makeButton(this, QStringLiteral("Vizualizeaza AWB"), [this] { accept(); });
    bar->addWidget(btnScrie);
    bar->addWidget(btnVizualizeaza);
    bar->addStretch();
    // Relies on the root layout being the QVBoxLayout set in the constructor.
    static_cast<QVBoxLayout*>(layout())->addLayout(bar);
}

void TAwbSendWindow::setText(const QString& caption, const QString& v) {
    if (QLineEdit* e = edit(caption)) e->setText(v);
}

QString TAwbSendWindow::text(const QString& caption) const {
    const QLineEdit* e = edit(caption);
    // Trimmed, and empty for a caption without a field, so a missing field and a blank one look
    // the same to the caller.
    return e ? e->text().trimmed() : QString();
}

void TAwbSendWindow::setDocLine() { m_docLine->setText(docLine(params.doc)); }

// State before a note exists: writing allowed, viewing not, and no number. concluded() turns it
// around after success.
void TAwbSendWindow::startProposal() {
    setDocLine();
    btnScrie->setEnabled(true);
    btnVizualizeaza->setEnabled(false);
    numar_awb.clear();
}

// Index in the order of cbProfil. "Vanzari" gives 0; any other department, including the "Service"
// fallback of clientDenOf, gives 1.
int TAwbSendWindow::callerProfileIndex() const { return params.clientDen == QLatin1String("Vanzari") ? 0 : 1; }

// The common path of a send: busy check, refusal, account, request, answer. The courier's own call
// and the way to its account are passed in as functions, so the derived windows differ in these
// alone. Without a button of its own, a window uses btnScrie.
void TAwbSendWindow::issueNote(const QString& firma, const QString& refusal,
                               const std::function<CourierAccount()>& account, const AwbCall& call,
                               const QString& tipAwb, const QString& refusedPrefix, QPushButton* button) {
    if (courier().busy()) return;
    // the values are checked before the account is read
    if (!refusal.isEmpty()) {
        dialogs().message(refusal, MessageKind::Error);
        return;
    }
    // From here until a successful answer the window holds no number, so an earlier note cannot be
    // taken for the result of this request.
    numar_awb.clear();
    // Read while the button is still enabled: if the account cannot be read and this throws, the
    // operator can correct the set-up and press again.
    const CourierAccount a = account();
    QPushButton* used = button ? button : btnScrie;
    used->setEnabled(false);
    call(a, [this, used, firma, tipAwb, refusedPrefix](const CourierOutcome& o) {
        // An accepted note leaves the button disabled, so the same values are not sent a second
        // time; after a refusal it can be pressed again.
        used->setEnabled(!o.ok);
        concluded(firma, o, tipAwb, refusedPrefix);
    });
}

QString TAwbSendWindow::profile() const { return cbProfil->currentText(); }

void TAwbSendWindow::concluded(const QString& firma, const CourierOutcome& o, const QString& tipAwb,
                               const QString& refusedPrefix) {
    if (!o.ok) {
        dialogs().message(refusedPrefix + o.message, MessageKind::Warning);
        return;
    }
    try {
        // Recording comes before the number is shown. If the database refuses, numar_awb stays
        // empty and "Vizualizeaza AWB" stays disabled. The exception is caught here because the
        // callback runs outside the guard of makeButton.
        AwbFlow(awbConnection(*this), params.doc).record(firma, o, tipAwb, profile());
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
        return;
    }
    numar_awb = o.awb;
    btnVizualizeaza->setEnabled(true);
    // The wording follows the courier. For Fan Courier the detail of the answer takes precedence,
    // and number and tariff are put together only when it is empty; DPD falls into the last
    // branch.
    if (firma == kFanCourier)
        dialogs().message(o.detail.isEmpty()
                              ? QStringLiteral("S-a scris nrAWB=") + o.awb + QStringLiteral(" ,tarif=") + o.tariff
                              : o.detail);
    else if (firma == kMemex)
        dialogs().message(QStringLiteral("AWB: ") + o.awb);
    else if (firma == kUrgentCurier || firma == kNemoExpres)
        dialogs().message(QStringLiteral("S-a generat awb ") + o.awb);
    else
        dialogs().message(QStringLiteral("S-a scris AWB ") + o.awb);
}

TfrmAWB_FanCourier_Trimite::TfrmAWB_FanCourier_Trimite(QWidget* parent)
    : TAwbSendWindow(QStringLiteral("frmAWB_FanCourier_Trimite"), QStringLiteral("AWB (Air Way Bill) Fan Courier"),
                     parent) {
    const auto listValue = [this](KeyOf<PickList> list, const char* field, const QString& edit) {
        // No row means the pick was cancelled, and the field keeps its text.
        if (const auto row = qir::pick({list})) setText(edit, row->value(QString::fromLatin1(field)).asString());
    };
    // the locality picker sets both the locality and its county
    const auto locality = [this] {
        const auto row = qir::pick({win::Tfrmlocalitate_judet_tara});
        if (!row) return;
        setText(QStringLiteral("Localitate"), row->value(QStringLiteral("localitate")).asString());
        setText(QStringLiteral("Judet"), row->value(QStringLiteral("judet")).asString());
    };
    const QMap<QString, std::function<void()>> pick = {
        {QStringLiteral("Judet"), locality},
        {QStringLiteral("Localitate"), locality},
        {QStringLiteral("Tip serviciu"),
         [this, listValue] {
             listValue(win::Tfrmfc_tip_serviciu, "tip_serviciu", QStringLiteral("Tip serviciu"));
             bankForServiceType(); // whatever the answer
         }},
        {QStringLiteral("Banca"),
         [this] {
             const auto row = qir::pick({win::TfrmEu_Banca});
             if (!row) return;
             // Bank and IBAN are taken from the same row, so the two fields stay a pair.
             setText(QStringLiteral("Banca"), row->value(QStringLiteral("banca")).asString());
             setText(QStringLiteral("IBAN"), row->value(QStringLiteral("cont_banca")).asString());
         }},
        {QStringLiteral("Plata expeditie"),
         [listValue] { listValue(win::Tfrmfc_tip_plata, "tip_plata", QStringLiteral("Plata expeditie")); }},
        {QStringLiteral("Plata transport ramburs"),
         [listValue] { listValue(win::Tfrmfc_tip_plata, "tip_plata", QStringLiteral("Plata transport ramburs")); }},
        {QStringLiteral("Observatii"), [this] {
             // Starts from the text already typed and appends each remark: "X" with R1 and R2
             // chosen becomes "X;R1;R2". Cancelling yields no remarks and leaves the text
             // unchanged.
             QString obs = edit(QStringLiteral("Observatii"))->text();
             for (const QString& r : form<Tfrmfc_observatii>().chooseRemarks()) obs += QLatin1Char(';') + r;
             setText(QStringLiteral("Observatii"), obs);
         }}};
    const auto section = [this](const char* caption) {
        auto* l = new QLabel(QString::fromLatin1(caption), this);
        l->setObjectName(QString::fromLatin1(caption));
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        m_form->addRow(l);
    };
    for (const AwbField<FanCourierShipment>& f : fanCourierFields(true)) {
        // the recipient, then what is shipped
        const QString c = QString::fromLatin1(f.caption);
        if (c == QLatin1String("Nume")) section("Date destinatar");
        if (c == QLatin1String("Nr.de plicuri")) section("Continut expeditie");
        // A caption absent from the map gives an empty function, and addEdit then makes a plain
        // field.
        addEdit(c, pick.value(c));
    }
    btnScrieApi = makeButton(this, QStringLiteral("Scrie AWB (Api)"), [this] { sendApi(); });
    addButtons({btnScrieApi});
    resize(520, 700);
}

FanCourierShipment TfrmAWB_FanCourier_Trimite::shipment() const {
    FanCourierShipment s;
    readInto(fanCourierFields(true), s);
    return s;
}

void TfrmAWB_FanCourier_Trimite::FormShow() {
    // Does not use startProposal, because which write button is enabled depends on the account
    // read below.
    setDocLine();
    btnVizualizeaza->setEnabled(false);
    // tipServiciu and the profile index are set by the caller before the window is shown, since
    // both are needed here.
    FanCourierShipment s = AwbFlow(awbConnection(*this), params.doc).fanCourierProposal(tipServiciu);
    s.fax.clear();
    proposeShipment(fanCourierFields(true), s);
    // the protocol follows the account's address: the API host or the
    // self-service host; an account that cannot be read is a wrong set-up
    CourierAccount a;
    try {
        a = readCourierAccount(awbConnection(*this), kFanCourier, profile());
    } catch (const UserError&) {
        // Without a readable account neither protocol can be chosen, so both write buttons go off;
        // the proposal stays visible.
        btnScrieApi->setEnabled(false);
        btnScrie->setEnabled(false);
        dialogs().message(QStringLiteral("Configurare Fan Courier eronata"), MessageKind::Error);
        return;
    }
    // (an address other than the API host's is the self-service one)
    m_api = FanCourierClient::usesApi(a);
    // One button per protocol, and exactly one of them is enabled.
    btnScrieApi->setEnabled(m_api);
    btnScrie->setEnabled(!m_api);
}

bool TfrmAWB_FanCourier_Trimite::profileChosen() {
    // An index of -1 is Qt's value for no selection. The profile names the account, so nothing can
    // be sent without it.
    if (cbProfil->currentIndex() >= 0 && !profile().trimmed().isEmpty()) return true;
    dialogs().message(QStringLiteral("Selectati compartimentul de unde lucrati..."));
    numar_awb.clear();
    return false;
}

void TfrmAWB_FanCourier_Trimite::bankForServiceType() {
    // A collector shipment pays into the company's default account; any other type clears both
    // fields, so no account of an earlier type stays behind. It reads the field's text, which is
    // why it gives the right result after a cancelled pick too.
    const AwbBankAccount b = text(QStringLiteral("Tip serviciu")) == QLatin1String("Cont Colector")
                                 ? AwbFlow::defaultBank(awbConnection(*this))
                                 : AwbBankAccount{};
    setText(QStringLiteral("Banca"), b.banca);
    setText(QStringLiteral("IBAN"), b.iban);
}

void TfrmAWB_FanCourier_Trimite::send() {
    if (m_client.busy() || !profileChosen()) return;
    issue();
}

void TfrmAWB_FanCourier_Trimite::sendApi() {
    if (m_client.busy()) return;
    // the address of the chosen profile's account; without a profile, the one the window was shown with
    bool api = m_api;
    if (cbProfil->currentIndex() >= 0 && !profile().trimmed().isEmpty()) {
        try {
            api = FanCourierClient::usesApi(readCourierAccount(awbConnection(*this), kFanCourier, profile()));
        } catch (const UserError&) {
            // An account that cannot be read is treated like one without the API address, and the
            // message below names the host to configure.
            api = false;
        }
    }
    if (!api) {
        dialogs().message(QStringLiteral("IP FanCourier trebuie configurat pe \"") + FanCourierClient::apiHost() +
                          QLatin1Char('"'));
        return;
    }
    if (!profileChosen()) return;
    issue();
}

// Shared by both buttons. The account as it is now decides the protocol, not the button pressed:
// an API account gets a JSON body and btnScrieApi, a legacy one an empty body and btnScrie.
void TfrmAWB_FanCourier_Trimite::issue() {
    numar_awb.clear();
    const CourierAccount a = readCourierAccount(awbConnection(*this), kFanCourier, profile());
    // Read once, so the JSON body, the legacy request and the recorded service type all come from
    // the same values.
    const FanCourierShipment s = shipment();
    const QByteArray json =
        FanCourierClient::usesApi(a) ? AwbFlow(awbConnection(*this), params.doc).fanCourierApiJson(a, s) : QByteArray();
    issueNote(
        kFanCourier, QString(), [a] { return a; },
        [this, s, json](const CourierAccount& acc, const CourierClient::Done& done) {
            m_client.issue(acc, s, json, done);
        },
        s.tipServiciu, QString(), FanCourierClient::usesApi(a) ? btnScrieApi : btnScrie);
}

TfrmAWB_DPD_Trimite::TfrmAWB_DPD_Trimite(QWidget* parent)
    : TAwbSendWindow(QStringLiteral("frmAWB_DPD_Trimite"), QStringLiteral("AWB DPD"), parent) {
    const QMap<QString, std::function<void()>> pick = {
        {QStringLiteral("Localitate"),
         [this] {
             if (const auto row = qir::pick({win::TfrmLocalitate}))
                 setText(QStringLiteral("Localitate"), row->value(QStringLiteral("localit")).asString());
         }},
        {QStringLiteral("CodPostal"), [this] { cautaCodPostal(); }},
        {QStringLiteral("TipColete"), [this] {
             // The courier given here reaches the list through applyPickParams, so only the types
             // of DPD are offered.
             if (const auto row = qir::pick({win::TfrmTip_AWB, {.curier = kDpd}}))
                 setText(QStringLiteral("TipColete"), row->value(QStringLiteral("tip_awb")).asString());
         }}};
    addEdits(dpdFields(), pick);
    auto* posta = makeButton(this, QStringLiteral("CautaLaPostaRomana"), [this] { cautaLaPostaRomana(); });
    m_form->addRow(QString(), posta);
    cbLoco = new QComboBox(this);
    cbLoco->setObjectName(QStringLiteral("Trimitere LOCO"));
    // The first, blank entry stands for "not answered yet" and is refused by send(); index 1 is
    // "Da" and index 2 is "Nu". The code compares indexes, so the order must stay.
    cbLoco->addItems({QString(), QStringLiteral("Da"), QStringLiteral("Nu")});
    m_form->addRow(QStringLiteral("Trimitere LOCO"), cbLoco);
    auto* help = makeButton(this, QStringLiteral("help"),
                            [] { openHelpUrl(helpPageUrl(QStringLiteral("frmAWB_DPD_Trimite"))); });
    m_form->addRow(QString(), help);
    addButtons();
    resize(520, 580);
}

DpdShipment TfrmAWB_DPD_Trimite::shipment() const {
    DpdShipment s;
    readInto(dpdFields(), s);
    // Index 1 selects one service and every other index the second one. The blank entry would land
    // there too, but send() stops before shipment() is called.
    s.serviceId = cbLoco->currentIndex() == 1 ? QStringLiteral("2113") : QStringLiteral("2002");
    return s;
}

void TfrmAWB_DPD_Trimite::FormShow() {
    // Reset at each showing, so the operator has to answer the LOCO question again for every note.
    cbLoco->setCurrentIndex(0);
    // Must come before the proposal, which is made for profile().
    cbProfil->setCurrentIndex(callerProfileIndex());
    startProposal();
    DpdShipment s = AwbFlow(awbConnection(*this), params.doc).dpdProposal(profile());
    // Taken from the field before proposeShipment writes all fields again; without this line the
    // operator's earlier entry would be overwritten by the proposal.
    s.codPurpose = text(QStringLiteral("Scop Cod")); // the purpose is the operator's
    proposeShipment(dpdFields(), s);
}

void TfrmAWB_DPD_Trimite::cautaCodPostal() {
    const QString localitate = text(QStringLiteral("Localitate"));
    const QString strada = text(QStringLiteral("Strada"));
    // One of the two is enough to search by; with both blank there is nothing to look for.
    if (localitate.isEmpty() && strada.isEmpty()) {
        dialogs().message(QStringLiteral("Trebuie sa completati Localitate sau Strada!"));
        return;
    }
    // An empty optional means nothing was chosen, and the postal code already in the field stays.
    if (const auto cod = form<TfrmCautaCodPostalOPENAPI>().choose(QString(), localitate, strada))
        setText(QStringLiteral("CodPostal"), *cod);
}

void TfrmAWB_DPD_Trimite::cautaLaPostaRomana() {
    // The environment variable replaces the host part only; path and query are the same either
    // way.
    const QString base = qEnvironmentVariable("QIR_POSTA_ROMANA_URL", QStringLiteral("https://www.posta-romana.ro"));
    QUrl url(base + QStringLiteral("/posta-romana/servicii-online/Coduri-postale.html"));
    // Each value is encoded on its own, so a character with a meaning in a query cannot split it:
    // a street "A&B" is sent as "A%26B" and stays one parameter.
    url.setQuery(
        QStringLiteral("cploc=") + QString::fromLatin1(QUrl::toPercentEncoding(text(QStringLiteral("Localitate")))) +
        QStringLiteral("&cpstr=") + QString::fromLatin1(QUrl::toPercentEncoding(text(QStringLiteral("Strada")))));
    const int answer = shell().execute(QStringLiteral("open"), url.toString(QUrl::FullyEncoded));
    if (const QString t = shellAnswerText(answer); !t.isEmpty()) dialogs().message(t, MessageKind::Error);
}

void TfrmAWB_DPD_Trimite::send() {
    if (m_client.busy()) return;
    // Checked before the form is read, because the choice determines the service of the shipment.
    if (cbLoco->currentIndex() == 0) {
        dialogs().message(QStringLiteral("Selectati Trimitere LOCO!"));
        return;
    }
    const DpdShipment s = shipment();
    // The account is passed as a function, so issueNote reads it only after its own checks. The
    // parcel type is recorded as the type of the note.
    issueNote(
        kDpd, QString(), [this] { return readCourierAccount(awbConnection(*this), kDpd, profile()); },
        [this, s](const CourierAccount& a, const CourierClient::Done& done) { m_client.create(a, s, done); },
        s.parcelType, QString());
}

// ------------------------------------------------------------ the notes

TfrmAWB_Vizualizare_Gen::TfrmAWB_Vizualizare_Gen(QWidget* parent)
    : Form(QStringLiteral("frmAWB_Vizualizare_Gen"), parent) {
    setWindowTitle(QStringLiteral("AWB"));
    m_memex.logger = [this](const QString& actiune, const QByteArray& xml) {
        // The logger is called from inside the courier exchange; a failed log entry is shown here
        // and does not break off that exchange.
        try {
            logMemexMessage(awbConnection(*this), actiune, xml);
        } catch (const DbError& e) {
            dialogs().message(e.message(), MessageKind::Error);
        }
    };
    dsAwb.setParent(this);
    dsAwb.setObjectName(QStringLiteral("dsAwb"));
    dsAwb.setSql(QStringLiteral("select * from awb where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = "
                                ":nr_doc order by awb"));
    dsColete.setParent(this);
    dsColete.setObjectName(QStringLiteral("dsColete"));
    dsColete.setSql(
        QStringLiteral("select * from awb_colete where awb = :awb and firma_curier = :firma_curier order by "
                       "nr_colet"));
    // Keeps the parcels in step with the current note. They are closed first, so an empty list of
    // notes leaves no parcels of an earlier one on screen. A number is matched together with its
    // courier.
    dsAwb.afterScroll += [this](Dataset& d) {
        dsColete.close();
        if (d.isEmpty()) return;
        dsColete.setParam(QStringLiteral("awb"), d.value(QStringLiteral("awb")));
        dsColete.setParam(QStringLiteral("firma_curier"), d.value(QStringLiteral("firma_curier")));
        dsColete.open();
    };
    auto* root = new QVBoxLayout(this);
    m_caption = new QLabel(this);
    root->addWidget(m_caption);
    auto* bar = new QHBoxLayout;
    m_buttons = {makeButton(this, QStringLiteral("Print Colet"), [this] { printLabel(QStringLiteral("A4")); }),
                 makeButton(this, QStringLiteral("Print Colet A5"), [this] { printLabel(QStringLiteral("A5")); }),
                 makeButton(this, QStringLiteral("Print Colet A6"), [this] { printLabel(QStringLiteral("A6")); }),
                 makeButton(this, QStringLiteral("Sterge AWB"), [this] { deleteNote(); }),
                 makeButton(this, QStringLiteral("Confirmare Cereri de Transport"), [this] { confirmTransfer(); })};
    for (QPushButton* b : m_buttons) bar->addWidget(b);
    bar->addStretch();
    root->addLayout(bar);
    auto* g = new grid::GridWidget(this);
    g->setDataset(&dsAwb, false);
    g->setReadOnly(true);
    const QList<QPair<const char*, const char*>> cols = {{"awb", "AWB"},
                                                         {"firma_curier", "FirmaCurier"},
                                                         {"data_doc", "DataDoc"},
                                                         {"tip_doc", "TipDoc"},
                                                         {"nr_doc", "NrDoc"},
                                                         {"data_awb", "Data AWB"},
                                                         {"tip_flux_awb", "TipFlux AWB"},
                                                         {"tip_awb", "Tip AWB"},
                                                         {"loc_emitere_awb", "LocEmitere AWB"},
                                                         {"tarif", "Tarif"},
                                                         {"stare", "Stare"}};
    for (const auto& [f, cap] : cols) g->grid().addColumn(QString::fromLatin1(f), QString::fromLatin1(cap));
    emit g->grid().columnsChanged();
    root->addWidget(g, 2);
    auto* gc = new grid::GridWidget(this);
    gc->setDataset(&dsColete, false);
    gc->setReadOnly(true);
    gc->grid().addColumn(QStringLiteral("nr_colet"), QStringLiteral("Colet"));
    emit gc->grid().columnsChanged();
    root->addWidget(gc, 1);
    resize(900, 460);
}

// Finds a button by its caption and returns null for an unknown one. reload() uses the result
// without a check, so the captions for A5 and A6 have to be the same there and in the constructor.
QPushButton* TfrmAWB_Vizualizare_Gen::button(const QString& caption) const {
    for (QPushButton* b : m_buttons)
        if (b->text() == caption) return b;
    return nullptr;
}

void TfrmAWB_Vizualizare_Gen::FormShow() { reload(); }

void TfrmAWB_Vizualizare_Gen::FormClose() {
    dsColete.close();
    dsAwb.close();
}

// Reads the notes of params.doc again and adapts the buttons. It runs on showing, after a deletion
// and when a window left open gets another document.
void TfrmAWB_Vizualizare_Gen::reload() {
    m_caption->setText(docLine(params.doc));
    dsColete.close();
    dsAwb.close();
    dsAwb.setConnection(&awbConnection(*this));
    dsColete.setConnection(&awbConnection(*this));
    // The key is bound after the connection is set and while the dataset is closed, so the
    // following open reads the new document.
    bindDocumentKey(dsAwb, params.doc);
    dsAwb.open();
    const QString courier = dsAwb.isEmpty() ? QString() : dsAwb.value(QStringLiteral("firma_curier")).asString();
    // Printing, deleting and confirming all need a current note, so without one the whole row of
    // buttons disappears.
    for (QPushButton* b : m_buttons) b->setVisible(!courier.isEmpty());
    // The formats A5 and A6 are offered only for a Fan Courier note whose account uses the API. If
    // the account cannot be read, an empty one takes its place, so the list still opens instead of
    // failing.
    const bool fanApi = courier == kFanCourier && FanCourierClient::usesApi([&] {
                            try {
                                return readCourierAccount(awbConnection(*this), kFanCourier,
                                                          dsAwb.value(QStringLiteral("loc_emitere_awb")).asString());
                            } catch (const UserError&) {
                                return CourierAccount{};
                            }
                        }());
    button(QStringLiteral("Print Colet A5"))->setEnabled(fanApi);
    button(QStringLiteral("Print Colet A6"))->setEnabled(fanApi);
}

QString TfrmAWB_Vizualizare_Gen::courierOfEntry(const QString& caption) {
    static const QHash<QString, QString> couriers = {{QStringLiteral("AWB FanCourier - Trimite"), kFanCourier},
                                                     {QStringLiteral("AWB Fan Courier-Trimite"), kFanCourier},
                                                     {QStringLiteral("AWB DPD - Trimite"), kDpd},
                                                     {QStringLiteral("AWB URGENT - Trimite"), kUrgentCurier},
                                                     {QStringLiteral("AWB NEMO - Trimite"), kNemoExpres},
                                                     {QStringLiteral("AWB Memex - Trimite"), kMemex},
                                                     {QStringLiteral("AWB MEMEX - Trimite"), kMemex}};
    // An empty result tells runEntry that the caption is not a send entry. Two spellings each lead
    // to Fan Courier and to Memex.
    return couriers.value(caption);
}

// Dispatches a menu entry by its exact caption; some captions end in a space, which is part of the
// comparison. Send entries are tried first, and a caption that matches nothing shows the notes of
// the document.
void TfrmAWB_Vizualizare_Gen::runEntry(const QString& caption, const DocumentLineRef& doc) {
    if (const QString firma = courierOfEntry(caption); !firma.isEmpty()) return send(firma, doc);
    if (caption == QLatin1String("AWB DPD - Aducere Colet")) return collectFromClient(doc);
    // the older Fan Courier windows (legacy protocol)
    if (caption == QLatin1String("AWB Fan Courier-Transmitere AWB") ||
        caption == QLatin1String("AWB FanCurier -Trimite (Vechi)")) {
        // Checked before the older line window opens, since that window refills its table without
        // asking about refusals.
        if (const QString r = AwbFlow(awbConnection(*this), doc).refusal(true); !r.isEmpty()) {
            dialogs().message(r);
            return;
        }
        auto& sel = form<TfrmAWB_doc_select>();
        const bool sheet = doc.tipDoc == QLatin1String("RepServ");
        sel.params.clientDen = clientDenOf(*this);
        sel.profileIndex = sheet ? 1 : 0;
        // A preset only: for a repair sheet proceseaza() decides again from the ticked lines,
        // while for an invoice or a delivery note this value stands.
        sel.tipServiciu =
            doc.tipDoc == QLatin1String("FactCI") ? QStringLiteral("Cont Colector") : QStringLiteral("Standard");
        sel.openOn(doc, sheet);
        return;
    }
    if (caption == QLatin1String("AWB Fan Courier-Vizualizare AWB transmis "))
        return form<TfrmAWBVizualizare>().openOn(doc);
    if (caption == QLatin1String("AWB Fan Courier-Stergere AWB transmis ")) return form<TfrmAWBStergere>().openOn(doc);
    if (caption == QLatin1String("AWB FanCurier -Print")) return form<TfrmAWB_FC>().openOn(doc);
    params.doc = doc;
    params.clientDen = clientDenOf(*this);
    showForm();
    // Called in addition to showForm, so a window that was already open switches to the new
    // document.
    reload();
}

// The whole path of a new note: refusal, choice of lines, courier window, list. Leaving any step
// early ends the call, and the notes window is then not shown.
void TfrmAWB_Vizualizare_Gen::send(const QString& firma, const DocumentLineRef& doc) {
    AwbFlow flow(awbConnection(*this), doc);
    if (const QString r = flow.refusalFor(firma); !r.isEmpty()) {
        dialogs().message(r);
        return;
    }
    // a delivery note ships with DPD from the sales account
    const QString profil =
        firma == kDpd && doc.tipDoc == QLatin1String("AVZ_C") ? QStringLiteral("Vanzari") : clientDenOf(*this);
    auto& sel = form<TfrmAWB_Select_PozDoc>();
    sel.params = {doc, profil};
    // "OK" with nothing ticked ends the flow as cancelling does. The count is taken after the
    // dialog has closed, from the selection table.
    if (sel.showModal() != QDialog::Accepted || sel.selectedCount() == 0) return;
    TAwbSendWindow* w = nullptr;
    if (firma == kFanCourier) {
        // Profile and service type are set before showModal below, because FormShow builds the
        // proposal from them and picks the account by the profile.
        auto& fan = form<TfrmAWB_FanCourier_Trimite>();
        const bool sheet = doc.tipDoc == QLatin1String("RepServ");
        fan.cbProfil->setCurrentIndex(sheet ? 1 : 0);
        // an invoice ships into the collector account, a delivery note as a standard parcel,
        // a repair sheet into the collector account when a billable line goes
        fan.tipServiciu = doc.tipDoc == QLatin1String("AVZ_C")   ? QStringLiteral("Standard")
                          : !sheet || sel.billableSelected() > 0 ? QStringLiteral("Cont Colector")
                                                                 : QStringLiteral("Standard");
        w = &fan;
    } else if (firma == kUrgentCurier) {
        w = &form<TfrmAWB_URGENT_Trimite>();
    } else if (firma == kNemoExpres) {
        w = &form<TfrmAWB_NEMO_Trimite>();
    } else if (firma == kMemex) {
        w = &form<TfrmAWB_Memex_Trimite>();
    } else {
        // DPD is the remaining case: courierOfEntry knows five couriers, and the other four are
        // tested above.
        w = &form<TfrmAWB_DPD_Trimite>();
    }
    // Document and department must be handed over before the window is shown, since its proposal
    // depends on them.
    w->params = sel.params;
    if (w->showModal() != QDialog::Accepted) return;
    params = sel.params;
    showForm();
    reload();
}

void TfrmAWB_Vizualizare_Gen::collectFromClient(const DocumentLineRef& doc) {
    const std::optional<DpdCollection> party = AwbFlow::collectionParty(awbConnection(*this), doc);
    // No party means the document does not exist, and nothing is requested.
    if (!party) return;
    const DpdCollection c = *party;
    const QString profil = doc.tipDoc == QLatin1String("RepServ") ? clientDenOf(*this) : QStringLiteral("Vanzari");
    const CourierAccount a = readCourierAccount(awbConnection(*this), kDpd, profil);
    // Document and profile are copied into the callback, because params may belong to another
    // document by the time DPD answers.
    m_dpd.requestCollection(a, c, [this, doc, profil](const CourierOutcome& o) {
        if (!o.ok) {
            dialogs().message(o.message, MessageKind::Warning);
            return;
        }
        try {
            // The last argument marks a collection: the note is recorded, but the document's lines
            // are not marked as shipped.
            AwbFlow(awbConnection(*this), doc).record(kDpd, o, QString(), profil, true);
        } catch (const DbError& e) {
            dialogs().message(e.message(), MessageKind::Error);
            return;
        }
        // An accepted request may come back without a number; it is recorded all the same, only
        // without a message.
        if (!o.awb.isEmpty()) dialogs().message(QStringLiteral("awb=") + o.awb);
    });
}

// Prints the current note with the account it was issued under. NemoExpres opens a page, Memex
// delivers a set of labels, and the others go through the stored labels first and ask the courier
// only for what is not there.
void TfrmAWB_Vizualizare_Gen::printLabel(const QString& format) {
    if (!dsAwb.isActive() || dsAwb.isEmpty()) return;
    const QString awb = dsAwb.value(QStringLiteral("awb")).asString();
    const QString firma = dsAwb.value(QStringLiteral("firma_curier")).asString();
    const QString profil = dsAwb.value(QStringLiteral("loc_emitere_awb")).asString();
    if (firma == kNemoExpres) {
        // the courier's label page, opened in the browser (the address carries no key)
        const QString url = NemoExpresClient::labelUrl(readCourierAccount(awbConnection(*this), firma, profil), awb)
                                .toString(QUrl::FullyEncoded);
        const int answer = shell().execute(QStringLiteral("open"), url);
        if (const QString t = shellAnswerText(answer); !t.isEmpty()) dialogs().message(t, MessageKind::Error);
        return;
    }
    if (firma == kMemex) {
        if (m_memex.busy()) return;
        m_memex.label(readCourierAccount(awbConnection(*this), firma, profil), awb,
                      [this, awb, firma](const CourierOutcome& o) {
                          if (!o.ok) {
                              dialogs().message(o.message, MessageKind::Warning);
                              return;
                          }
                          try {
                              // One answer can hold several labels. Each is stored with its index
                              // as the parcel: two labels are kept as "0" and "1" and opened under
                              // the number followed by _0 and _1, so the files do not overwrite
                              // each other.
                              for (int i = 0; i < o.labels.size(); ++i) {
                                  AwbFlow::storeLabel(awbConnection(*this), awb, firma, QString::number(i),
                                                      QStringLiteral("A4"), o.labels[i]);
                                  openAwbLabel(awb + QLatin1Char('_') + QString::number(i), o.labels[i]);
                              }
                          } catch (const DbError& e) {
                              dialogs().message(e.message(), MessageKind::Error);
                          } catch (const UserError& e) {
                              dialogs().message(e.text(), MessageKind::Error);
                          }
                      });
        return;
    }
    // A single empty parcel name stands for a courier with one label per note; DPD replaces it
    // with the note's own parcels. A courier not known here prints nothing.
    QStringList parcels{QString()};
    if (firma == kDpd) {
        parcels.clear();
        parcels << AwbFlow::dpdParcels(awbConnection(*this), awb);
    } else if (firma != kFanCourier && firma != kUrgentCurier) {
        return;
    }
    const CourierAccount a = readCourierAccount(awbConnection(*this), firma, profil);
    // DPD labels are kept as A4 whichever button was pressed. Lookup and storage below both use
    // fmt, so they agree on the key.
    const QString fmt = firma == kDpd ? QStringLiteral("A4") : format;
    // Stored labels open at once. With parcels P1, P2 and P3 and only P1 stored, P1 opens, P2 is
    // requested and the loop ends; the next print opens P1 and P2 and requests P3.
    for (const QString& colet : parcels) {
        const QByteArray stored = AwbFlow::storedLabel(awbConnection(*this), awb, firma, colet, fmt);
        if (!stored.isEmpty()) {
            openAwbLabel(colet.isEmpty() ? awb : colet, stored);
            continue;
        }
        // Everything the answer needs is copied, since the loop variable is gone by then and the
        // operator may have moved to another note.
        const auto done = [this, awb, firma, colet, fmt](const CourierOutcome& o) {
            if (!o.ok) {
                dialogs().message(o.message, MessageKind::Warning);
                return;
            }
            try {
                AwbFlow::storeLabel(awbConnection(*this), awb, firma, colet, fmt, o.pdf);
                openAwbLabel(colet.isEmpty() ? awb : colet, o.pdf);
            } catch (const DbError& e) {
                dialogs().message(e.message(), MessageKind::Error);
            } catch (const UserError& e) {
                dialogs().message(e.text(), MessageKind::Error);
            }
        };
        if (firma == kDpd) {
            if (m_dpd.busy()) return;
            m_dpd.label(a, colet, done);
            return; // one request at a time; the next print takes the next parcel not yet stored
        }
        if (firma == kUrgentCurier) {
            if (!m_urgent.busy()) m_urgent.label(a, awb, done);
            return;
        }
        // Fan Courier has a single entry in parcels, so the loop ends after this request. The
        // format is part of the request here.
        if (m_fan.busy()) return;
        m_fan.label(a, awb, fmt, done);
    }
}

void TfrmAWB_Vizualizare_Gen::deleteNote() {
    if (!dsAwb.isActive() || dsAwb.isEmpty()) return;
    const QString awb = dsAwb.value(QStringLiteral("awb")).asString();
    const QString firma = dsAwb.value(QStringLiteral("firma_curier")).asString();
    if (firma == kMemex) {
        dialogs().message(QStringLiteral("Curierul Memex nu permite stergerea AWB"));
        return;
    }
    // An unknown courier is left out before the account is read.
    if (firma != kDpd && firma != kFanCourier && firma != kUrgentCurier && firma != kNemoExpres) return;
    const CourierAccount a =
        readCourierAccount(awbConnection(*this), firma, dsAwb.value(QStringLiteral("loc_emitere_awb")).asString());
    // Shared by the couriers below. The local note is forgotten only when the courier agreed;
    // otherwise it stays and its state records the refusal. The list is reloaded in both cases, so
    // it shows either the missing note or the new state.
    const auto done = [this, awb, firma](const CourierOutcome& o) {
        try {
            if (o.ok) {
                AwbFlow::forget(awbConnection(*this), awb, firma);
            } else {
                AwbFlow::deleteRefused(awbConnection(*this), awb, firma, o.message);
                dialogs().message(firma == kDpd ? QStringLiteral("Eroare stergere AWB = ") + o.message : o.message,
                                  MessageKind::Warning);
            }
        } catch (const DbError& e) {
            dialogs().message(e.message(), MessageKind::Error);
        }
        reload();
    };
    if (firma == kDpd) {
        // While a request is running a further click is dropped and nothing is queued; the same
        // holds for the other couriers.
        if (!m_dpd.busy()) m_dpd.cancel(a, awb, done);
    } else if (firma == kUrgentCurier) {
        if (!m_urgent.busy()) m_urgent.remove(a, awb, done);
    } else if (firma == kNemoExpres) {
        // only the status "AWB sters" is a cancellation; any other is shown and the note stays
        if (!m_nemo.busy())
            m_nemo.remove(a, awb, [done](const CourierOutcome& o) {
                // The answer is constant, so a copy is turned into a refusal. A request that
                // succeeded with another status leaves with ok false and that status as message,
                // which sends done() into its refusal branch.
                CourierOutcome out = o;
                if (o.ok && o.detail != NemoExpresClient::deletedStatus()) {
                    out.ok = false;
                    out.message = o.detail;
                }
                done(out);
            });
    } else if (!m_fan.busy()) {
        m_fan.remove(a, awb, done);
    }
}

void TfrmAWB_Vizualizare_Gen::confirmTransfer() {
    // Empty when no note is listed, which then counts as a courier without this function.
    const QString firma =
        dsAwb.isActive() && !dsAwb.isEmpty() ? dsAwb.value(QStringLiteral("firma_curier")).asString() : QString();
    if (firma != kDpd) {
        dialogs().message(QStringLiteral("Functie neimplementata pentru firma ") + firma);
        return;
    }
    if (m_dpd.busy()) return;
    // Works for the account as a whole: the call names the profile of the window and no single
    // note.
    m_dpd.confirmTransfer(readCourierAccount(awbConnection(*this), kDpd, params.clientDen),
                          [](const CourierOutcome& o) {
                              if (o.ok)
                                  dialogs().message(o.detail + QStringLiteral(" de cereri de transfer"));
                              else
                                  dialogs().message(QStringLiteral("Eroare confirmare transfer AWB = ") + o.message,
                                                    MessageKind::Warning);
                          });
}

QIR_REGISTER_WINDOW(TfrmAWB_Select_PozDoc)
QIR_REGISTER_WINDOW(TfrmAWB_FanCourier_Trimite)
QIR_REGISTER_WINDOW(TfrmAWB_DPD_Trimite)
QIR_REGISTER_WINDOW(TfrmAWB_Vizualizare_Gen)

} // namespace qir
