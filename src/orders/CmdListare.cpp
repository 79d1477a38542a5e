// The client order printed and sent through the report service: the groups
// " Comanda (WebService) " and " Proforma (WebService) " with their template
// lists, "Print" and "Mail", and the sales contract ("Anexa (Editabil)",
// "Contract Vanzari") of the companies of list 'Cmd_C_contract_vanzari'.
#include "orders/FrmCmd_C.h"
#include "app/families/WindowDataset.h"
#include "app/services/MailUtilities.h"
#include "app/windows/FrmAlegeTipizat.h"
#include "app/windows/FrmProcedures.h"
#include "app/families/PendingEdits.h"
#include "core/Dialogs.h"
#include "core/grid/GridWidget.h"
#include "core/Session.h"
#include "core/Shell.h"
#include "orders/OrderPrintService.h"
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qir {

namespace {

const QString kComit = QStringLiteral("Tastati Comit sau RollBack..");
const QString kFaraTipizat = QStringLiteral("Nu aveti nici un tipizat pentru raport!");

// The kind is the key under which TfrmAlegeTipizat::tipizate finds a group's templates. The lists
// and the mail both take it from here, so they look under the same kind.
QString groupKind(TfrmCmd_C::PrintGroup g) {
    return g == TfrmCmd_C::PrintGroup::Order ? QStringLiteral("Cmd_C") : QStringLiteral("Proforma");
}

QString shortDate(const QDate& d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }

// The print call answers with a text that is empty on success. Any other text becomes a UserError
// here, so the statements after a showFailure line run only when the print succeeded.
void showFailure(const QString& failure) {
    if (!failure.isEmpty()) throw UserError(failure);
}

} // namespace

// Builds one row holding the two service groups and the two contract buttons, then hands it to the
// print tab. The `group` lambda returns its combo box, which is kept in m_tplOrder or
// m_tplProforma because printing later reads the chosen template from it.
void TfrmCmd_C::buildPrintGroups() {
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    // The suffix makes the object names unique across the two groups: with "Comanda" the controls
    // are cbTipizateComanda, btnPrintComanda and btnMailComanda.
    auto group = [this, row, h](PrintGroup g, const QString& title, const QString& suffix) {
        auto* box = new QGroupBox(title, row);
        box->setObjectName(QStringLiteral("grpWebService") + suffix);
        auto* l = new QHBoxLayout(box);
        auto* list = new QComboBox(box);
        list->setObjectName(QStringLiteral("cbTipizate") + suffix);
        list->setMinimumContentsLength(20);
        l->addWidget(list, 1);
        auto button = [this, box, l](const QString& caption, const QString& name, std::function<void()> run) {
            auto* b = commandButton(box, caption, name, run);
            l->addWidget(b);
        };
        // The group is captured by value, so each button keeps its own group after this function
        // has returned.
        button(QStringLiteral("Print"), QStringLiteral("btnPrint") + suffix, [this, g] { printByService(g); });
        button(QStringLiteral("Mail"), QStringLiteral("btnMail") + suffix, [this, g] { mailByService(g); });
        h->addWidget(box);
        return list;
    };
    m_tplOrder = group(PrintGroup::Order, QStringLiteral(" Comanda (WebService) "), QStringLiteral("Comanda"));
    m_tplProforma = group(PrintGroup::Proforma, QStringLiteral(" Proforma (WebService) "), QStringLiteral("Proforma"));
    auto hidden = [this, row, h](const QString& caption, const QString& name, std::function<void()> run) {
        auto* b = new QPushButton(caption, row);
        b->setObjectName(name);
        // In a dialog, Qt lets Enter press an auto-default button; turning this off keeps Enter
        // from starting a contract by accident.
        b->setAutoDefault(false);
        b->hide(); // shown by FormShow for the companies of the list
        // The actions behind these buttons can throw UserError, and an exception must not leave a
        // Qt slot, so the click goes through runGuarded.
        connect(b, &QPushButton::clicked, this, [run] { runGuarded(run); });
        h->addWidget(b);
        return b;
    };
    m_annex =
        hidden(QStringLiteral("Anexa (Editabil)"), QStringLiteral("btnAnexaEditabil"), [this] { contractAnnex(); });
    m_contract =
        hidden(QStringLiteral("Contract Vanzari"), QStringLiteral("btnContractVanzari"), [this] { salesContract(); });
    h->addStretch(1);
    printPage()->addWidget(row);
}

// Printing and mail sit in a tab below the lines, beside the order's
// documents: the lines keep the window's height.
QVBoxLayout* TfrmCmd_C::printPage() {
    // The tab is created at the first call and reused afterwards, so whichever builder runs first
    // creates it and the other adds to the same layout.
    if (!m_printPage) {
        auto* page = new QWidget(m_tabs);
        page->setObjectName(QStringLiteral("tabListare"));
        m_printPage = new QVBoxLayout(page);
        m_tabs->addTab(page, QStringLiteral("Listare"));
    }
    return m_printPage;
}

// Rebuilds both lists from scratch, so calling it again leaves no duplicates. Only templates
// flagged for the report service are offered; when a group has none its list stays empty, and
// printByService then stops with the kFaraTipizat message.
void TfrmCmd_C::fillTemplateLists() {
    for (PrintGroup g : {PrintGroup::Order, PrintGroup::Proforma}) {
        QComboBox* list = templateList(g);
        list->clear();
        for (const TipizatAles& t : TfrmAlegeTipizat::tipizate(groupKind(g), false))
            if (t.da_nu_r_java_service) list->addItem(t.r_java_service);
    }
}

// True lets the print go on; on false printByService returns without calling the service.
bool TfrmCmd_C::printGuard() { return noPendingEdit(*this, kComit); }

// Prints the template now shown in the group's list. The checks go from the document to pending
// edits to the template, and the service is called only after all three pass.
void TfrmCmd_C::printByService(PrintGroup g) {
    if (!hasDocument()) return;
    BusyCursor busy;
    if (!printGuard()) return;
    const QString tpl = templateList(g)->currentText();
    if (tpl.isEmpty()) {
        dialogs().message(kFaraTipizat);
        return;
    }
    const DocumentKey k = key();
    // The template name is passed twice, as the report and as the name of the output;
    // mailByService gives a different output name in the second place.
    showFailure(ensureFrmProcedures(session()).printDocNume(k.dataDoc, k.tipDoc, k.nrDoc, g == PrintGroup::Proforma,
                                                            tpl, tpl, QStringLiteral("open"), 1));
    // The header is reread only after a proforma, and only with nothing pending, so the refresh
    // does not run over unsaved edits.
    if (g == PrintGroup::Proforma && !hasPendingEdits()) refreshHeader(); // the listing date shows at once
}

// Prints the template to a PDF, then sends that file through the mail server. Returns true only
// when the server took the message; a missing document, template or address returns false, and a
// failed print throws.
bool TfrmCmd_C::mailByService(PrintGroup g) {
    if (!hasDocument()) return false;
    BusyCursor busy;
    // the first template of the group in lei, whatever the list shows; the order as stored
    const QList<TipizatAles> t = TfrmAlegeTipizat::tipizate(groupKind(g), false);
    // A first template with a blank report name counts as no template, so the operator gets the
    // same message in both cases.
    if (t.isEmpty() || t.front().r_java_service.trimmed().isEmpty()) {
        dialogs().message(kFaraTipizat);
        return false;
    }
    const QString tpl = t.front().r_java_service;
    const DocumentKey k = key();
    OrderPrintService svc(conn());
    const QString adresa = svc.partnerEmail(header().value(QStringLiteral("partener")));
    if (adresa.isEmpty()) {
        dialogs().message(QStringLiteral("Completati e-mail-ul partenerului!"));
        return false;
    }
    // This name links the print to the attachment: the service is given it for its output, and the
    // path below is built from it again. With template T and order 15 it reads "T - nr. 15 din "
    // plus the date. Change it in one place only, or the mail will look for a file that was not
    // made.
    const QString name = tpl + QStringLiteral(" - nr. ") + k.nrDoc + QStringLiteral(" din ") + shortDate(k.dataDoc);
    showFailure(ensureFrmProcedures(session()).printDocNume(k.dataDoc, k.tipDoc, k.nrDoc, false, tpl, name, {}, 0));
    const MailSettings s = mailSettingsOf(conn(), profile().gEmitent);
    const bool order = g == PrintGroup::Order;
    const QString subject = order ? QStringLiteral("Comanda") : QStringLiteral("Proforma");
    const QString body = (order ? QStringLiteral("Atasat veti gasi Comanda nr. ")
                                : QStringLiteral("Atasat veti gasi Proforma pentru Comanda nr. ")) +
                         k.nrDoc + QStringLiteral(" din ") + shortDate(k.dataDoc);
    // cleanFileName is applied to the whole name before ".pdf" is added, so characters of the
    // order number that it replaces do not reach the path.
    const QString attachment =
        QDir(TfrmProcedures::tempFolder()).filePath(TfrmProcedures::cleanFileName(name) + QStringLiteral(".pdf"));
    TfrmMailUtilities& mail = mailUtilities();
    mail.SendMail(s.host, s.port, s.secure, s.password, s.user, s.user, adresa, subject, body, attachment);
    // The flag is read right after SendMail and tells whether the message went out. On failure the
    // log window is opened if it is not visible yet, and the server's lines are added under an
    // "Eroare" line.
    if (!mail.da_nu_transmis) {
        auto& log = form<TfrmMesajeTransmitereEmail>();
        if (!log.isVisible()) log.showForm();
        log.addLine(QStringLiteral("Eroare"));
        for (const QString& l : mail.emailServerMessage) log.addLine(l);
        return false;
    }
    dialogs().message(QStringLiteral("E-mail trimis catre ") + adresa + QLatin1Char('.'));
    return true;
}

// Writes the annex as an HTML file in the temporary folder and opens it with the system's program
// for that type. The annex is looked up by the order's number alone.
void TfrmCmd_C::contractAnnex() {
    if (!hasDocument()) return;
    const std::optional<Value> html = OrderPrintService(conn()).contractAnnexHtml(key().nrDoc);
    // Two empty answers are told apart: no value at all means there is no contract, while a null
    // or empty text means the contract exists but its HTML could not be made.
    if (!html) {
        dialogs().message(QStringLiteral("Contract inexistent"), MessageKind::Error);
        return;
    }
    const QString text = html->isNull() ? QString() : html->asString();
    if (text.isEmpty()) {
        dialogs().message(QStringLiteral("Eroare la crearea HTML. Contactati QIR..."));
        return;
    }
    const QString path = QDir(TfrmProcedures::tempFolder()).filePath(QStringLiteral("ContractVanzari.html"));
    QSaveFile out(path);
    // QSaveFile writes to a temporary file and replaces the target only at commit, so a failed
    // write leaves an earlier ContractVanzari.html as it was. The conditions run left to right and
    // the first failure throws with the file's error text.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text.toUtf8()) < 0 || !out.commit())
        throw UserError(QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(path, out.errorString()));
    // An empty answer text means there is nothing to tell; any other text is shown as an error,
    // with the file already written.
    if (const QString t = shellAnswerText(shell().execute(QStringLiteral("open"), path), path); !t.isEmpty())
        dialogs().message(t, MessageKind::Error);
}

// One fixed report serves as template and as output name, so this button depends on neither
// template list.
void TfrmCmd_C::salesContract() {
    if (!hasDocument()) return;
    BusyCursor busy;
    const DocumentKey k = key();
    const QString rpt = QStringLiteral("rCI_ContractVAnzari_Marevolanta");
    showFailure(ensureFrmProcedures(session()).printDocNume(k.dataDoc, k.tipDoc, k.nrDoc, true, rpt, rpt,
                                                            QStringLiteral("open"), 1));
}

} // namespace qir
