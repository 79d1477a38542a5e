/*
 * Carries the header steps shared by several invoice editors, from copying defaults and dates to
 * sending by e-mail. For a mail the order is readyToMail, then openMailLog, whose window
 * sendInvoiceMail writes to; the first two tell the operator what is missing and stop the sequence
 * with false or null. The remaining functions only write fields of the dataset and leave saving to
 * the caller.
 */
#include "invoices/InvoiceHeaderSteps.h"
#include "app/door/Pick.h"
#include "app/families/DocEditorWindow.h"
#include "app/families/PendingEdits.h"
#include "app/services/MailUtilities.h"
#include "core/Session.h"
#include "core/Dialogs.h"
#include "core/grid/GridWidget.h"
#include "invoices/InvoiceRules.h"

namespace qir::invoices {

bool readyToMail(TDocEditorWindow& w) {
    // Tested first, since the checks below read the header of an open document.
    if (!w.hasDocument()) return false;
    if (!noPendingEdit(w, QStringLiteral("Tastati Commit sau RollBack"), {.partner = true, .focusHeader = false})) return false;
    if (w.header().isNull(QStringLiteral("data_listare"))) {
        dialogs().message(QStringLiteral("Factura trebuie listata inainte de a fi transmisa prin e-mail"));
        return false;
    }
    return true;
}

TfrmMesajeTransmitereEmail* openMailLog(const QString& adresa) {
    if (adresa.isEmpty()) {
        dialogs().message(QStringLiteral("Completati e-mail-ul partenerului!"));
        return nullptr;
    }
    auto& log = form<TfrmMesajeTransmitereEmail>();
    if (!log.isVisible()) log.showForm();
    return &log;
}

bool sendInvoiceMail(TDocEditorWindow& w, TfrmMesajeTransmitereEmail& log, const QString& adresa,
                     const QString& subject, const QString& body, const QString& attachment) {
    const MailSettings s = mailSettingsOf(w.conn(), w.profile().gEmitent);
    TfrmMailUtilities& mail = mailUtilities();
    mail.SendMail_New(s.host, s.port, s.secure, s.password, s.user, s.from(), adresa, subject, body, attachment);
    // A false da_nu_transmis after the call means the mail failed; nothing is then recorded in
    // doc_email.
    if (!mail.da_nu_transmis) {
        log.addLine(QStringLiteral("Eroare"));
        for (const QString& l : mail.emailServerMessage) log.addLine(l);
        return false;
    }
    log.addLine(QStringLiteral("OK"));
    const DocumentKey k = w.key();
    mail.InsertDocEmail(w.conn(), k.dataDoc, k.tipDoc, k.nrDoc, w.header().asString(QStringLiteral("emitent")), adresa);
    return true;
}

void setDueDays(Dataset& h, int days) {
    // An empty dataset is still accepted while it is being edited, which lets a new, unsaved
    // invoice get its due date.
    if (!h.isActive() || (h.isEmpty() && !h.isEditing())) return;
    if (!h.isEditing()) h.edit();
    h.setValue(QStringLiteral("data_scadenta"), dueDate(h.asDate(QStringLiteral("data_doc")), days));
}

void copyPartnerDefaults(Dataset& h, const QHash<QString, Value>& defaults, const QStringList& whenSet,
                         const QStringList& always) {
    for (const QString& f : whenSet) {
        const Value v = defaults.value(f);
        if (!v.isNull()) h.setValue(f, v);
    }
    // Runs last, so a field named in both lists takes the default even when that is null.
    for (const QString& f : always) h.setValue(f, defaults.value(f));
}

void datedToday(Dataset& d, const QDate& today) {
    for (const char* f : {"data_doc", "data_scadenta", "data_emitere"}) d.setValue(QString::fromLatin1(f), today);
}

} // namespace qir::invoices
